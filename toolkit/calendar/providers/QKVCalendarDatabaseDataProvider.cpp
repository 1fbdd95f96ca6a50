/*
 * Keeps a calendar's events, recurrence patterns, schedules and options in a database reached
 * through ADO. Opening checks the tables, adds missing ones, builds a set of reusable commands on
 * one connection, and then loads the options and schedules. Writes of events wrap the base class's
 * operation in a transaction, so the rows and the day cache stay in step. The commands are shared
 * state: their parameters keep their values between runs, so callers set what differs before
 * executing. Database errors are mostly traced and turned into FALSE or an empty pointer, which
 * callers must test.
 */
#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarDatabaseStatements.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <db/Adox.h>

#include <framework/Exceptions.h>

IMPLEMENT_DYNAMIC(CQKVCalendarDatabaseDataProvider, CQKVCalendarData)

using namespace ADODB;
using namespace QKVCalendarDatabaseStatements;

// ------------------------------------------------------------------------------------------------
// Commands

CQKVCalendarDatabaseDataProvider::CADOCommand::CADOCommand(const ConnectionPtr& pConnection, LPCWSTR pszText)
    : m_pCommand(std::make_shared<Command>()), m_pConnection(pConnection)
{
    // An error while the connection or text is set is traced and the object still comes into
    // being. The trouble then shows when the command is run, as an empty result from Execute.
    try
    {
        m_pCommand->PutRefActiveConnection(pConnection);
        m_pCommand->PutCommandText(pszText);
    }
    QKV_DB_CATCH_TRACED
}

// Gives up this command's share of the connection without closing it. Closing is left to the
// provider, which knows whether the connection is its own.
CQKVCalendarDatabaseDataProvider::CADOCommand::~CADOCommand()
{
    m_pConnection.reset();
    m_pCommand.reset();
}

void CQKVCalendarDatabaseDataProvider::CADOCommand::SetCommandText(LPCWSTR pszText)
{
    // Unlike the parameter methods below, this one has no handler of its own, so an exception
    // raised by the new text reaches the caller.
    m_pCommand->PutCommandText(pszText);
}

// Appends a parameter at the end of the command's list. Question mark markers are bound by
// position, not by name, so the calls must come in the order of the markers in the statement. The
// callers here pass size -1 for numbers and dates and 0 for text.
void CQKVCalendarDatabaseDataProvider::CADOCommand::CreateParameter(LPCWSTR pszName, DataTypeEnum eType,
                                                                    ParameterDirectionEnum eDirection, long nSize,
                                                                    const VARIANT& value)
{
    try
    {
        m_pCommand->GetParameters().Append(m_pCommand->CreateParameter(pszName, eType, eDirection, nSize, value));
    }
    QKV_DB_CATCH_TRACED
}

// Replaces the value of a parameter that CreateParameter has already appended. The value stays
// until it is set again: AddSchedules relies on this when it runs its insert a second time with
// nothing but the id changed.
void CQKVCalendarDatabaseDataProvider::CADOCommand::SetParameterValue(LPCWSTR pszName, const VARIANT& value)
{
    try
    {
        m_pCommand->GetParameters().GetItem(pszName).PutValue(value);
    }
    QKV_DB_CATCH_TRACED
}

// The typed setters hand the plain value to the parameter and so avoid building a variant for each
// call. Like SetParameterValue they trace an error and return nothing.
void CQKVCalendarDatabaseDataProvider::CADOCommand::SetParameterLong(LPCWSTR pszName, long nValue)
{
    try
    {
        m_pCommand->GetParameters().GetItem(pszName).PutLong(nValue);
    }
    QKV_DB_CATCH_TRACED
}

void CQKVCalendarDatabaseDataProvider::CADOCommand::SetParameterDate(LPCWSTR pszName, DATE dtValue)
{
    try
    {
        m_pCommand->GetParameters().GetItem(pszName).PutDate(dtValue);
    }
    QKV_DB_CATCH_TRACED
}

void CQKVCalendarDatabaseDataProvider::CADOCommand::SetParameterText(LPCWSTR pszName, const CString& strValue)
{
    try
    {
        m_pCommand->GetParameters().GetItem(pszName).PutText(strValue, strValue.GetLength());
    }
    QKV_DB_CATCH_TRACED
}

// The setters ending in At find the parameter by its zero-based position instead of its name.
// Their callers therefore depend on the order of the CreateParameter calls: inserting a parameter
// in the middle shifts the index of those behind it.
void CQKVCalendarDatabaseDataProvider::CADOCommand::SetParameterLongAt(long nIndex, long nValue)
{
    try
    {
        m_pCommand->GetParameters().GetItem(nIndex).PutLong(nValue);
    }
    QKV_DB_CATCH_TRACED
}

void CQKVCalendarDatabaseDataProvider::CADOCommand::SetParameterDateAt(long nIndex, DATE dtValue)
{
    try
    {
        m_pCommand->GetParameters().GetItem(nIndex).PutDate(dtValue);
    }
    QKV_DB_CATCH_TRACED
}

void CQKVCalendarDatabaseDataProvider::CADOCommand::SetParameterTextAt(long nIndex, LPCWSTR pszText, int nLength)
{
    try
    {
        m_pCommand->GetParameters().GetItem(nIndex).PutText(pszText, nLength);
    }
    QKV_DB_CATCH_TRACED
}

// Runs the command as SQL text. An empty pointer means that it failed; a statement that returns no
// rows, such as a DELETE, must still give a non-empty pointer on success, because callers such as
// SaveOptionsXML use that as their test.
RecordsetPtr CQKVCalendarDatabaseDataProvider::CADOCommand::Execute()
{
    try
    {
        return m_pCommand->Execute(NULL, adCmdText);
    }
    QKV_DB_CATCH_TRACED
    return RecordsetPtr();
}

void AFX_CDECL CQKVCalendarDatabaseDataProvider::TraceConnectionErrors(Connection* pConnection)
{
    if (!pConnection)
        return;
    Errors& errors = pConnection->GetErrors();
    for (long i = 0; i < errors.GetCount(); i++)
        OutputDebugStringW(L"Calendar database: " + errors.GetItem(i).Description + L"\n");
}

void AFX_CDECL CQKVCalendarDatabaseDataProvider::TraceComError(const Exception& e)
{
    CString str;
    str.Format(L"Calendar database error 0x%08lX: %s\n", (unsigned long)e.Error(), (LPCWSTR)e.Description());
    OutputDebugStringW(str);
}

// Makes a command for a single use, released with the last smart pointer to it. The commands kept
// in members are plain pointers instead and are released by ReleaseCommands.
CQKVSmartPtrInternalT<CQKVCalendarDatabaseDataProvider::CADOCommand>
CQKVCalendarDatabaseDataProvider::MakeCommand(LPCWSTR pszText)
{
    return CQKVSmartPtrInternalT<CADOCommand>(new CADOCommand(m_pConnection, pszText));
}

// ------------------------------------------------------------------------------------------------
// Field readers

namespace
{
// The value of a column of the current row; FALSE for a missing column, NULL or no current row.
BOOL ReadField(Recordset* pRecordset, LPCWSTR pszName, COleVariant& rValue)
{
    try
    {
        rValue = pRecordset->GetFields().GetItem(pszName).GetValue();
    }
    catch (const Exception&)
    {
        return FALSE;
    }
    // A field can be present and still hold nothing usable, so the variant's type decides. Callers
    // then fall back on their default instead of converting NULL to a number or text.
    return rValue.vt != VT_EMPTY && rValue.vt != VT_NULL && rValue.vt != VT_ERROR;
}

// The column's value read straight when it holds it in its usual form (rows are read by the thousand,
// and a variant each, with a text copied twice, made a good part of a row's cost); false when the
// value must go through a variant, or the column is missing or NULL (bNull then set).
template <class T, class Read>
bool ReadFieldDirect(Recordset* pRecordset, LPCWSTR pszName, T& rValue, bool& rbNull, Read read)
{
    rbNull = false;
    try
    {
        Field field = pRecordset->GetFields().GetItem(pszName);
        // The caller passes the Field method to try, such as GetIfLong, which fills rValue and
        // returns true if the field holds that form. One template thus serves numbers, dates and
        // text.
        if ((field.*read)(rValue))
            return true;
        rbNull = field.IsNull();
    }
    catch (const Exception&)
    {
        // A missing column is reported as NULL, so that the caller goes straight to its default
        // and does not look the column up again through ReadField just to raise the same exception
        // twice.
        rbNull = true;
    }
    return false;
}
} // namespace

// Tries three ways in order of cost: the direct read, the variant as it is, and a conversion. A
// text column holding 12 comes back as the number 12 through the conversion, while one holding abc
// cannot be converted and gives nDefault.
LONG AFX_CDECL CQKVCalendarDatabaseDataProvider::GetFieldLong(Recordset* pRecordset, LPCWSTR pszName, LONG nDefault)
{
    long nValue = 0;
    bool bNull = false;
    if (ReadFieldDirect(pRecordset, pszName, nValue, bNull, &Field::GetIfLong))
        return nValue;
    COleVariant value;
    if (bNull || !ReadField(pRecordset, pszName, value))
        return nDefault;
    if (value.vt == VT_I4)
        return value.lVal;
    return SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)) ? value.lVal : nDefault;
}

DATE AFX_CDECL CQKVCalendarDatabaseDataProvider::GetFieldDate(Recordset* pRecordset, LPCWSTR pszName, DATE dtDefault)
{
    double dValue = 0;
    bool bNull = false;
    if (ReadFieldDirect(pRecordset, pszName, dValue, bNull, &Field::GetIfDouble))
        return dValue;
    COleVariant value;
    if (bNull || !ReadField(pRecordset, pszName, value))
        return dtDefault;
    // A variant keeps a date and a double in the same eight bytes, so dblVal is right for both
    // types. The value counts days, with the time as the fraction: 2.25 is day 2 at 06:00.
    if (value.vt == VT_DATE || value.vt == VT_R8)
        return value.dblVal;
    return SUCCEEDED(VariantChangeType(&value, &value, 0, VT_R8)) ? value.dblVal : dtDefault;
}

// NULL or a missing column gives pszDefault, but a stored empty text is a value and is returned as
// empty. The two differ whenever the caller's default is not empty.
CString AFX_CDECL CQKVCalendarDatabaseDataProvider::GetFieldString(Recordset* pRecordset, LPCWSTR pszName,
                                                                   LPCWSTR pszDefault)
{
    CString strValue;
    bool bNull = false;
    if (ReadFieldDirect(pRecordset, pszName, strValue, bNull, &Field::GetIfText))
        return strValue;
    COleVariant value;
    if (bNull || !ReadField(pRecordset, pszName, value))
        return pszDefault;
    return VariantToString(value, pszDefault);
}

// Takes the variant by value because the conversion overwrites it in place; the caller's variant
// keeps its type.
CString AFX_CDECL CQKVCalendarDatabaseDataProvider::VariantToString(COleVariant value, LPCWSTR pszDefault)
{
    if (value.vt != VT_BSTR && FAILED(VariantChangeType(&value, &value, 0, VT_BSTR)))
        return pszDefault;
    // The length comes from the BSTR itself and not from a search for the terminator, so text with
    // embedded null characters is kept whole. A null BSTR counts as length 0.
    return CString(value.bstrVal, (int)SysStringLen(value.bstrVal));
}

COleVariant AFX_CDECL CQKVCalendarDatabaseDataProvider::MakeTextVariant(const CString& str)
{
    return COleVariant(str);
}

// Puts a group of reads inside one transaction for as long as the object lives. With the provider
// closed, or a transaction already running, it does nothing and m_pConnection stays NULL, which
// tells the destructor that there is nothing to end. It holds a plain pointer, so the provider's
// connection must outlive it.
CQKVCalendarDatabaseDataProvider::CReadTransaction::CReadTransaction(CQKVCalendarDatabaseDataProvider* pProvider)
    : m_pConnection(NULL)
{
    Connection* pConnection = pProvider->IsOpen() ? pProvider->m_pConnection.get() : NULL;
    if (!pConnection || pConnection->GetTransactionLevel() > 0)
        return;
    try
    {
        pConnection->BeginTrans();
        // Remembered only once BeginTrans has succeeded; otherwise the destructor could commit a
        // transaction that this object did not start.
        m_pConnection = pConnection;
    }
    catch (const Exception& e)
    {
        TraceComError(e);   // the reads go on, each on its own
    }
}

CQKVCalendarDatabaseDataProvider::CReadTransaction::~CReadTransaction()
{
    // Nothing was written: ending it cannot lose anything.
    if (m_pConnection && m_pConnection->GetTransactionLevel() > 0)
    {
        try
        {
            m_pConnection->CommitTrans();
        }
        catch (const Exception& e)
        {
            TraceComError(e);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Construction and the connection

CQKVCalendarDatabaseDataProvider::CQKVCalendarDatabaseDataProvider()
    : m_pConnection(std::make_shared<Connection>()),
      m_bCloseConnection(TRUE),
      m_pcmdAddEvent(NULL),
      m_pcmdDeleteEvent(NULL),
      m_pcmdUpdateEvent(NULL),
      m_pcmdGetDayEvents(NULL),
      m_pcmdGetRExceptions(NULL),
      m_pcmdGetEvent(NULL),
      m_pcmdAddPattern(NULL),
      m_pcmdDeletePattern(NULL),
      m_pcmdUpdatePattern(NULL),
      m_pcmdGetPattern(NULL),
      m_pcmdDeleteAllEvents(NULL),
      m_pcmdDeleteAllPatterns(NULL),
      m_pcmdDeleteAllOptions(NULL),
      m_pcmdGetOptions(NULL),
      m_pcmdAddOptions(NULL),
      m_pcmdAddSchedule(NULL),
      m_pcmdUpdateSchedule(NULL),
      m_pcmdGetPeriodEvents(NULL),
      m_pcmdGetPatterns(NULL),
      m_pcmdGetPatternsExceptions(NULL)
{
    m_typeProvider = qkvCalendarDataProviderDatabase;
    // The day cache is on from the start, in the mode that repeats changes in the cache, so a
    // change does not throw away the days already read.
    SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
}

CQKVCalendarDatabaseDataProvider::~CQKVCalendarDatabaseDataProvider()
{
    // Close skips its work on a provider that is not open, so the commands are released here
    // first; that also covers an opening that stopped after making some of them. Close is called
    // from this destructor because the base class's destructor can no longer reach this class's
    // version.
    ReleaseCommands();
    Close();
    m_pConnection.reset();
}

// TRUE does not always mean that the provider is open. For the provider=access and provider=ado
// forms it returns TRUE with nothing opened, and IsOpen stays FALSE until OpenWithConnection
// supplies the connection.
BOOL CQKVCalendarDatabaseDataProvider::Open()
{
    if (m_strConnectionString.IsEmpty())
        return FALSE;
    if (IsOpen())
        return TRUE;
    if (!m_pConnection)
        return FALSE;

    // These forms wait for the application's connection.
    CString strLower = m_strConnectionString;
    // Only this copy is lowered for the comparison; the connection below gets the string in its
    // own spelling. The name counts with a semicolon behind it or as the whole string, so a longer
    // name that merely begins with access does not match.
    strLower.MakeLower();
    if (strLower.Find(L"provider=access;") >= 0 || strLower == L"provider=access" ||
        strLower.Find(L"provider=ado;") >= 0 || strLower == L"provider=ado")
        return TRUE;

    try
    {
        // The provider opens this connection itself, so Close and a refused table check must also
        // close it.
        m_bCloseConnection = TRUE;
        m_pConnection->Open(m_strConnectionString, L"", L"", adConnectUnspecified);
        return CompleteOpen();
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

// Opens the provider on a connection that the application has already opened. The provider shares
// it, and Close leaves it open.
BOOL CQKVCalendarDatabaseDataProvider::OpenWithConnection(const ConnectionPtr& pConnection)
{
    if (IsOpen())
        return TRUE;
    if (!m_pConnection)
        return FALSE;
    // Must be in place before CompleteOpen, because each command made there copies this pointer
    // and keeps using that connection.
    m_pConnection = pConnection;
    m_bCloseConnection = FALSE;
    try
    {
        return CompleteOpen();
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

// Finishes opening on a connection that is open: refuses a file whose calendar tables or columns are
// missing (and leaves it untouched), adds the indexes, prepares every statement once with its
// parameters (all calendar text goes through parameters, never into the SQL), then loads the options
// and schedules. A failure while loading closes the provider again, so it is never left half open.
BOOL CQKVCalendarDatabaseDataProvider::CompleteOpen()
{
    // A connection that is not open would leave every statement failing behind an open provider.
    if (!m_pConnection || m_pConnection->GetState() != adStateOpen)
        return FALSE;
    // The check comes before EnsureTables, so a database that holds only part of a calendar is
    // refused before anything is added to it.
    if (!CheckTables(m_pConnection))
    {
        if (m_bCloseConnection)
            m_pConnection->Close();
        return FALSE;
    }
    EnsureTables(m_pConnection);
    m_dtOpened = CQKVCalendarUtils::GetCurrentDateTime();

    // Each command made here starts with one reference, which belongs to the member it is assigned
    // to until ReleaseCommands gives it up.
    auto make = [this](LPCWSTR pszText) { return new CADOCommand(m_pConnection, pszText); };
    m_pcmdAddEvent = make(EventInsertText());
    CreateEventParameters(m_pcmdAddEvent, FALSE);
    m_pcmdDeleteEvent = make(L"DELETE FROM Event WHERE EventID = ?");
    m_pcmdDeleteEvent->CreateParameter(L"EventID", adInteger, adParamInput, -1, COleVariant(0L));
    m_pcmdUpdateEvent = make(EventUpdateText());
    CreateEventParameters(m_pcmdUpdateEvent, TRUE);
    m_pcmdGetDayEvents = make(DayEventsText());
    m_pcmdGetDayEvents->CreateParameter(L"prm_DayDate", adDate, adParamInput, -1, COleVariant(0L));
    m_pcmdAddPattern = make(PatternInsertText());
    CreatePatternParameters(m_pcmdAddPattern, FALSE);
    m_pcmdDeletePattern = make(L"DELETE FROM RecurrencePattern WHERE RecurrencePatternID = ?");
    m_pcmdDeletePattern->CreateParameter(L"RecurrencePatternID", adInteger, adParamInput, -1, COleVariant(0L));
    m_pcmdUpdatePattern = make(PatternUpdateText());
    CreatePatternParameters(m_pcmdUpdatePattern, TRUE);
    m_pcmdGetPattern = make(PatternByIdText());
    m_pcmdGetPattern->CreateParameter(L"RecurrencePatternID", adInteger, adParamInput, -1, COleVariant(0L));
    m_pcmdGetRExceptions = make(ExceptionsText());
    m_pcmdGetRExceptions->CreateParameter(L"PatternID", adInteger, adParamInput, -1, COleVariant(0L));
    m_pcmdGetEvent = make(EventByIdText());
    m_pcmdGetEvent->CreateParameter(L"EventID", adInteger, adParamInput, -1, COleVariant(0L));
    m_pcmdDeleteAllEvents = make(L"DELETE FROM Event");
    m_pcmdDeleteAllPatterns = make(L"DELETE FROM RecurrencePattern");
    m_pcmdDeleteAllOptions = make(L"DELETE FROM Options");
    // Takes the row with the highest OptionsID, so the latest one is read if the table holds
    // several. SaveOptionsXML normally leaves a single row.
    m_pcmdGetOptions = make(L"SELECT TOP 1 OptionsID, SaveDateTime, XMLData FROM Options ORDER BY OptionsID DESC;");
    m_pcmdAddOptions = make(L"PARAMETERS prm_SaveDateTime DateTime, prm_XMLData TEXT; INSERT INTO Options "
                            L"(SaveDateTime, XMLData) VALUES (prm_SaveDateTime, prm_XMLData)");
    m_pcmdAddOptions->CreateParameter(L"prm_SaveDateTime", adDate, adParamInput, -1, COleVariant(0L));
    m_pcmdAddOptions->CreateParameter(L"prm_XMLData", adBSTR, adParamInput, 0, COleVariant(kTextPlaceholder));
    m_pcmdAddSchedule = make(L"PARAMETERS prm_ScheduleID Integer, prm_Name CHARACTER, prm_CustomPropertiesXMLData TEXT, "
                             L"prm_Modified DateTime; INSERT INTO Schedules ( ScheduleID, Name, CustomPropertiesXMLData, "
                             L"Modified) VALUES ( prm_ScheduleID, prm_Name, prm_CustomPropertiesXMLData, prm_Modified)");
    m_pcmdAddSchedule->CreateParameter(L"prm_ScheduleID", adInteger, adParamInput, -1, COleVariant(0L));
    m_pcmdAddSchedule->CreateParameter(L"prm_Name", adBSTR, adParamInput, 0, COleVariant(kTextPlaceholder));
    m_pcmdAddSchedule->CreateParameter(L"prm_CustomPropertiesXMLData", adBSTR, adParamInput, 0, COleVariant(kTextPlaceholder));
    m_pcmdAddSchedule->CreateParameter(L"prm_Modified", adDate, adParamInput, -1, COleVariant(0L));
    // The parameters follow the order of the PARAMETERS clause, not the order of use:
    // prm_ScheduleID is declared first although the WHERE clause that uses it comes last. Changing
    // the clause means changing the CreateParameter calls below in the same way.
    m_pcmdUpdateSchedule = make(L"PARAMETERS prm_ScheduleID Integer, prm_Name CHARACTER, prm_CustomPropertiesXMLData "
                                L"TEXT, prm_Modified DateTime; UPDATE Schedules SET Name = prm_Name, "
                                L"CustomPropertiesXMLData = prm_CustomPropertiesXMLData, Modified = prm_Modified WHERE "
                                L"ScheduleID = prm_ScheduleID");
    m_pcmdUpdateSchedule->CreateParameter(L"prm_ScheduleID", adInteger, adParamInput, -1, COleVariant(0L));
    m_pcmdUpdateSchedule->CreateParameter(L"prm_Name", adBSTR, adParamInput, 0, COleVariant(kTextPlaceholder));
    m_pcmdUpdateSchedule->CreateParameter(L"prm_CustomPropertiesXMLData", adBSTR, adParamInput, 0, COleVariant(kTextPlaceholder));
    m_pcmdUpdateSchedule->CreateParameter(L"prm_Modified", adDate, adParamInput, -1, COleVariant(0L));
    m_pcmdGetPeriodEvents = make(PeriodEventsText());
    m_pcmdGetPeriodEvents->CreateParameter(L"prm_FirstDay", adDate, adParamInput, -1, COleVariant(0L));
    m_pcmdGetPeriodEvents->CreateParameter(L"prm_LastDay", adDate, adParamInput, -1, COleVariant(0L));
    m_pcmdGetPeriodEvents->CreateParameter(L"prm_SeriesFrom", adDate, adParamInput, -1, COleVariant(0L));
    m_pcmdGetPeriodEvents->CreateParameter(L"prm_SeriesTo", adDate, adParamInput, -1, COleVariant(0L));
    m_pcmdGetPatterns = make(PatternsByIdsText());
    m_pcmdGetPatternsExceptions = make(ExceptionsOfPatternsText());
    // Both batch statements take a fixed number of ids, named PatternID0 up to kPatternBatch - 1,
    // so one command serves batch after batch. A shorter batch still sends the remaining
    // parameters with whatever they hold, so the caller has to fill those too.
    for (int i = 0; i < kPatternBatch; i++)
    {
        CString strName;
        strName.Format(L"PatternID%d", i);
        m_pcmdGetPatterns->CreateParameter(strName, adInteger, adParamInput, -1, COleVariant(0L));
        m_pcmdGetPatternsExceptions->CreateParameter(strName, adInteger, adParamInput, -1, COleVariant(0L));
    }

    // Must be set before the loading below: LoadSchedules returns nothing for a closed provider,
    // and the Close in the handler would do nothing and leave the commands and the connection
    // behind.
    m_bOpened = TRUE;
    try
    {
        LoadOptions();
    }
    catch (...)
    {
        // Half open is no state to leave a provider in.
        Close();
        // Passed on to the handler in Open or OpenWithConnection, which makes the opening return
        // FALSE.
        throw;
    }
    CQKVCalendarSchedulesPtr ptrSchedules = LoadSchedules();
    if (ptrSchedules)
    {
        CQKVCalendarSchedules* pOld = m_pSchedules;
        // The smart pointer drops its own reference at the end of this method, so the member takes
        // an additional one. The old list is released only after the new one is in place.
        m_pSchedules = ptrSchedules.GetInterface(TRUE);
        if (pOld)
            pOld->InternalRelease();
    }
    else if (m_pSchedules)
    {
        // The stored list could not be read. The list object stays, since others may hold it, but
        // it is emptied so that schedules from before this opening do not pass for those of this
        // database.
        m_pSchedules->RemoveAll();
    }
    return IsOpen();
}

void CQKVCalendarDatabaseDataProvider::ReleaseCommands()
{
    // Holds the addresses of the members, so that each can be set to NULL after its release and a
    // second call does nothing. A new command member must be added here as well as in the
    // constructor, or its reference is lost at closing.
    CADOCommand** const apCommands[] = {
        &m_pcmdAddEvent, &m_pcmdDeleteEvent, &m_pcmdUpdateEvent, &m_pcmdGetDayEvents,
        &m_pcmdGetRExceptions, &m_pcmdGetEvent, &m_pcmdAddPattern, &m_pcmdDeletePattern, &m_pcmdUpdatePattern,
        &m_pcmdGetPattern, &m_pcmdDeleteAllEvents, &m_pcmdDeleteAllPatterns, &m_pcmdDeleteAllOptions,
        &m_pcmdGetOptions, &m_pcmdAddOptions, &m_pcmdAddSchedule, &m_pcmdUpdateSchedule, &m_pcmdGetPeriodEvents,
        &m_pcmdGetPatterns, &m_pcmdGetPatternsExceptions};
    for (CADOCommand** ppCommand : apCommands)
    {
        if (*ppCommand)
            (*ppCommand)->InternalRelease();
        *ppCommand = NULL;
    }
}

// Saves nothing: a caller that wants the options and schedules stored must call Save first. The
// connection object itself is kept, so a later Open can use it again.
void CQKVCalendarDatabaseDataProvider::Close()
{
    if (!IsOpen())
        return;
    // The cache mode chosen stays for the next open; what the cache holds may be stale by then.
    m_cache.Clear();
    m_bOpened = FALSE;
    // The commands go before the connection is closed, as each of them is bound to it and holds a
    // share of it.
    ReleaseCommands();
    if (m_bCloseConnection && m_pConnection)
        m_pConnection->Close();
}

// ------------------------------------------------------------------------------------------------
// Creating the database

BOOL CQKVCalendarDatabaseDataProvider::Create()
{
    CString strFile;
    try
    {
        {
            // The inner block destroys the catalog before Open connects to the same file, so no
            // second holder of the new database is left.
            ADOX::Catalog catalog;
            catalog.Create(m_strConnectionString);
            // Set only after the catalog has created the file. If creating fails, for instance
            // because the file already exists, the name stays empty and the clean-up at the end
            // deletes nothing.
            strFile = catalog.GetActiveConnection()->GetDataSource();
            CreateEventTable(catalog);
            CreateRecurrencePatternTable(catalog);
            CreateSchedulesTable(catalog);
            CreateOptionsTable(catalog);
            catalog.GetActiveConnection()->Close();
        }
        if (Open())
            return TRUE;
    }
    catch (const Exception& e)
    {
        TraceComError(e);
    }
    // Nothing half made stays behind.
    if (!strFile.IsEmpty())
        DeleteFileW(strFile);
    return FALSE;
}

namespace
{
// The table of that name, or null when the catalog raises an error for it.
ADOX::TablePtr FindTable(ADOX::Catalog& catalog, LPCWSTR pszTable)
{
    try
    {
        return catalog.GetTables().GetItem(pszTable);
    }
    catch (const Exception&)
    {
        return ADOX::TablePtr();
    }
}
} // namespace

BOOL AFX_CDECL CQKVCalendarDatabaseDataProvider::TableExists(ADOX::Catalog& catalog, LPCWSTR pszTable)
{
    return FindTable(catalog, pszTable) != NULL;
}

// Tells whether a database can be used as a calendar: either it has none of the tables (a new file) or all
// the required ones with every column; an older file without the Schedules table is accepted too, the
// missing tables being made later.
BOOL AFX_CDECL CQKVCalendarDatabaseDataProvider::CheckTables(const ConnectionPtr& pConnection)
{
    // A new file has none of the tables; one from before schedules has no Schedules table. Both are
    // brought up to date by EnsureTables.
    const struct
    {
        LPCWSTR pszName;
        const CTableColumn* pColumns;
        int nColumns;
        bool bRequired;
    } tables[] = {
        {L"Event", kEventTable, _countof(kEventTable), true},
        {L"RecurrencePattern", kPatternTable, _countof(kPatternTable), true},
        {L"Options", kOptionsTable, _countof(kOptionsTable), true},
        {L"Schedules", kSchedulesTable, _countof(kSchedulesTable), false},
    };
    try
    {
        ADOX::Catalog catalog;
        catalog.PutRefActiveConnection(pConnection);
        int nFound = 0, nRequiredFound = 0, nRequired = 0;
        for (const auto& table : tables)
        {
            // The flag adds 1 or 0, so nRequired ends at 3 with the four entries above.
            nRequired += table.bRequired;
            ADOX::TablePtr pTable = FindTable(catalog, table.pszName);
            if (!pTable)
                continue;
            nFound++;
            nRequiredFound += table.bRequired;
            // A table that is present must have its full set of columns even when the table itself
            // is optional. The exception for a missing column ends in the FALSE below.
            for (int i = 0; i < table.nColumns; i++)
                pTable->GetColumns().GetItem(table.pColumns[i].pszName);   // throws when missing
        }
        // No table at all gives 0 found and is accepted as new. Event, RecurrencePattern and
        // Options without Schedules give 3 of 3 and are accepted. Event alone gives 1 of 3, and
        // Schedules alone 0 of 3 with one table found; both are refused.
        return nFound == 0 || nRequiredFound == nRequired;
    }
    catch (const Exception&)
    {
        return FALSE;
    }
}

BOOL CQKVCalendarDatabaseDataProvider::EnsureTables(const ConnectionPtr& pConnection)
{
    try
    {
        ADOX::Catalog catalog;
        catalog.PutRefActiveConnection(pConnection);
        if (!TableExists(catalog, L"Event"))
            CreateEventTable(catalog);
        if (!TableExists(catalog, L"RecurrencePattern"))
            CreateRecurrencePatternTable(catalog);
        if (!TableExists(catalog, L"Options"))
            CreateOptionsTable(catalog);
        if (!TableExists(catalog, L"Schedules"))
            CreateSchedulesTable(catalog);
    }
    catch (const Exception&)
    {
        return FALSE;
    }
    // The indexes of the day queries and of the pattern look-ups; a file that cannot take them
    // (read-only) is still read, only slower.
    for (LPCWSTR pszIndex : kIndexes)
    {
        CQKVSmartPtrInternalT<CADOCommand> ptrCommand(new CADOCommand(pConnection, pszIndex));
        // The result is not looked at, so a statement that fails, as creating an index that
        // already exists does, is traced and the next one is tried. That lets the list run at each
        // opening.
        ptrCommand->Execute();
    }
    return TRUE;
}

namespace
{
// Builds a table from its column list. The first entry must be the id column: it becomes the
// self-numbering primary key, and its nullable, default and description settings are not used.
void CreateTable(ADOX::Catalog& catalog, LPCWSTR pszName, const CTableColumn* pColumns, int nColumns)
{
    ADOX::TablePtr pTable = std::make_shared<ADOX::Table>(pszName);
    for (int i = 0; i < nColumns; i++)
    {
        const CTableColumn& col = pColumns[i];
        ADOX::ColumnPtr pColumn = std::make_shared<ADOX::Column>(col.pszName);
        if (i == 0)
        {
            pColumn->PutProperty(L"AutoIncrement", COleVariant((short)VARIANT_TRUE, VT_BOOL));
        }
        else
        {
            // The setting has three states: negative leaves the database's own default alone, 0
            // forbids NULL, and a positive value allows it.
            if (col.nNullable >= 0)
                pColumn->PutProperty(L"Nullable", COleVariant((short)(col.nNullable ? VARIANT_TRUE : VARIANT_FALSE), VT_BOOL));
            if (col.bDefaultZero)
                pColumn->PutProperty(L"Default", COleVariant(0L));
            if (col.pszDescription)
                pColumn->PutProperty(L"Description", COleVariant(col.pszDescription));
        }
        pTable->GetColumns().Append(pColumn, col.eType, col.nDefinedSize);
    }
    pTable->GetKeys().Append(L"PK", ADOX::adKeyPrimary, pColumns[0].pszName, L"", L"");
    // The table is appended last, with its columns and key complete, since this is the step that
    // creates it in the database.
    catalog.GetTables().Append(pTable);
}
} // namespace

void AFX_CDECL CQKVCalendarDatabaseDataProvider::CreateEventTable(ADOX::Catalog& catalog)
{
    CreateTable(catalog, L"Event", kEventTable, _countof(kEventTable));
}

void AFX_CDECL CQKVCalendarDatabaseDataProvider::CreateRecurrencePatternTable(ADOX::Catalog& catalog)
{
    CreateTable(catalog, L"RecurrencePattern", kPatternTable, _countof(kPatternTable));
}

void AFX_CDECL CQKVCalendarDatabaseDataProvider::CreateSchedulesTable(ADOX::Catalog& catalog)
{
    CreateTable(catalog, L"Schedules", kSchedulesTable, _countof(kSchedulesTable));
}

void AFX_CDECL CQKVCalendarDatabaseDataProvider::CreateOptionsTable(ADOX::Catalog& catalog)
{
    CreateTable(catalog, L"Options", kOptionsTable, _countof(kOptionsTable));
}

// ------------------------------------------------------------------------------------------------
// Options

BOOL CQKVCalendarDatabaseDataProvider::Save()
{
    // Schedules that could not be written leave the options still to be saved, but the save has failed.
    const BOOL bSchedulesSaved = SaveSchedules();

    CString strXml;
    {
        // FALSE makes the exchange write, and LoadOptions passes TRUE to read. The same
        // DoPropExchange serves both, so the section names and the order, locale first and then
        // options, must stay the same in the two methods.
        CQKVPropExchangeXMLNode px(FALSE, NULL, L"Calendar");
        px.ExchangeLocale();
        CQKVPropExchangeSection secOptions(px.GetSection(L"Options"));
        secOptions->EmptySection();
        if (m_pCalendarOptions)
            m_pCalendarOptions->DoPropExchange(secOptions);
        strXml = px.GetXML(FALSE);
    }
    // SaveOptionsXML stands on the left so that it runs even when the schedules failed; the other
    // way round the && would skip it.
    return SaveOptionsXML(strXml) && bSchedulesSaved;
}

// Runs fnWrite between a begin and a commit, and rolls back if it returns FALSE or throws. TRUE
// means that the commit went through as well. The callers check that the provider is open first,
// because the connection is used here without a test.
BOOL CQKVCalendarDatabaseDataProvider::WriteInTransaction(const std::function<BOOL()>& fnWrite)
{
    try
    {
        m_pConnection->BeginTrans();
    }
    catch (const Exception& e)
    {
        TraceConnectionErrors(m_pConnection.get());
        TraceComError(e);
        // Without a transaction fnWrite is not run at all, so nothing is written that could not be
        // taken back.
        return FALSE;
    }
    BOOL bWritten = FALSE;
    try
    {
        bWritten = fnWrite();
    }
    QKV_DB_CATCH_TRACED
    // A commit or rollback that fails has undone its transaction all the same: nothing is left open
    // for later writes to join.
    try
    {
        if (bWritten)
            m_pConnection->CommitTrans();
        else
            m_pConnection->RollbackTrans();
        // Reached only when the commit or rollback did not throw; a commit that fails leaves
        // through the handler and gives FALSE although fnWrite had succeeded.
        return bWritten;
    }
    QKV_DB_CATCH_TRACED
    return FALSE;
}

BOOL CQKVCalendarDatabaseDataProvider::StoreInTransaction(const std::function<BOOL()>& fnStore, BOOL bKeepPartial)
{
    // Closed, the operation fails by itself without touching the connection. Inside a transaction
    // (the application's, or a list's) it joins that one, whose owner commits or rolls back: a
    // savepoint of its own for each operation would make every write several times dearer.
    if (!IsOpen() || m_pConnection->GetTransactionLevel() > 0)
        return fnStore();
    // Kept apart from the transaction's own result, because with bKeepPartial the operation may
    // fail while its transaction is still committed.
    BOOL bStored = FALSE;
    BOOL bCommitted = WriteInTransaction([&] {
        bStored = fnStore();
        // If one of five events is refused in AddEvents, the operation returns FALSE but this
        // returns TRUE: the four others are committed, and the caller still gets FALSE because
        // bStored is FALSE. Without bKeepPartial the same FALSE rolls everything back.
        return bStored || bKeepPartial;
    });
    // The operation may already have put its changes into the day cache, and the database has now
    // dropped them. Emptying the cache makes the next read take the days from the database again.
    if (!bCommitted && (bStored || bKeepPartial))
        m_cache.OnStoreFailed();
    return bCommitted && bStored;
}

BOOL CQKVCalendarDatabaseDataProvider::AddEvent(CQKVCalendarEvent* pEvent)
{
    // The qualified name runs the base class's work inside the transaction; an unqualified call
    // would come back to this override without end. Capturing by reference is sound because the
    // function runs before this method returns.
    return StoreInTransaction([&] { return CQKVCalendarData::AddEvent(pEvent); });
}

BOOL CQKVCalendarDatabaseDataProvider::AddEvents(CQKVCalendarEvents* pEvents)
{
    // TRUE keeps the events that were stored when others fail. An AddEvent made while the list is
    // being stored finds the transaction open and joins it, so the whole list costs one commit.
    return StoreInTransaction([&] { return CQKVCalendarData::AddEvents(pEvents); }, TRUE);
}

BOOL CQKVCalendarDatabaseDataProvider::ChangeEvent(CQKVCalendarEvent* pEvent)
{
    return StoreInTransaction([&] { return CQKVCalendarData::ChangeEvent(pEvent); });
}

BOOL CQKVCalendarDatabaseDataProvider::DeleteEvent(CQKVCalendarEvent* pEvent)
{
    // The rows that the base operation removes or changes for this event are committed together or
    // not at all.
    return StoreInTransaction([&] { return CQKVCalendarData::DeleteEvent(pEvent); });
}

BOOL CQKVCalendarDatabaseDataProvider::SaveOptionsXML(LPCWSTR pszXml)
{
    if (!IsOpen() || !m_pcmdAddOptions || !m_pcmdDeleteAllOptions)
        return FALSE;
    // The old row goes only with the new one in place.
    return WriteInTransaction([this, pszXml] {
        if (!m_pcmdDeleteAllOptions->Execute())
            return FALSE;
        COleVariant varNow;
        varNow.vt = VT_DATE;
        varNow.date = CQKVCalendarUtils::GetCurrentDateTime();
        m_pcmdAddOptions->SetParameterValue(L"prm_SaveDateTime", varNow);
        m_pcmdAddOptions->SetParameterValue(L"prm_XMLData", MakeTextVariant(pszXml ? pszXml : L""));
        // The cast gives this return the same type as the return FALSE above, which a lambda
        // without a declared return type requires.
        return (BOOL)(m_pcmdAddOptions->Execute() != NULL);
    });
}

// FALSE covers a missing options object, an empty table and unreadable text, and leaves the
// options as they were. CompleteOpen ignores this result, so a new database opens normally; only
// an exception stops the opening.
BOOL CQKVCalendarDatabaseDataProvider::LoadOptions()
{
    if (!m_pCalendarOptions || !m_pcmdGetOptions)
        return FALSE;
    RecordsetPtr pRecordset = m_pcmdGetOptions->Execute();
    if (!pRecordset || pRecordset->GetEOF())
        return FALSE;
    // The text is copied out before the recordset is closed, after which its fields can no longer
    // be read.
    CString strXml = GetFieldString(pRecordset.get(), L"XMLData", L"");
    pRecordset->Close();

    CQKVPropExchangeXMLNode px(TRUE, NULL, L"Calendar");
    if (strXml.IsEmpty() || !px.LoadFromString(strXml))
        return FALSE;
    px.ExchangeLocale();
    CQKVPropExchangeSection secOptions(px.GetSection(L"Options"));
    m_pCalendarOptions->DoPropExchange(secOptions);
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Schedules

CQKVCalendarSchedulesPtr CQKVCalendarDatabaseDataProvider::LoadSchedules()
{
    // An empty pointer means that the list could not be read, while an empty list means that no
    // schedules are stored. SaveSchedules acts differently on the two, so they must not be merged.
    if (!IsOpen())
        return CQKVCalendarSchedulesPtr();
    try
    {
        CQKVCalendarSchedulesPtr ptrSchedules(new CQKVCalendarSchedules());
        RecordsetPtr pRecordset = MakeCommand(L"SELECT * FROM Schedules")->Execute();
        if (!pRecordset)
            return CQKVCalendarSchedulesPtr();
        while (!pRecordset->GetEOF())
        {
            CQKVCalendarSchedule* pSchedule = ReadScheduleFromRecordset(pRecordset.get());
            // FALSE hands over the reference that the new schedule was created with. SaveSchedules
            // passes TRUE for schedules that another list goes on holding.
            if (pSchedule)
                ptrSchedules->Add(pSchedule, FALSE);
            pRecordset->MoveNext();
        }
        pRecordset->Close();
        return ptrSchedules;
    }
    QKV_DB_CATCH_TRACED
    return CQKVCalendarSchedulesPtr();
}

CQKVCalendarSchedule* CQKVCalendarDatabaseDataProvider::ReadScheduleFromRecordset(Recordset* pRecordset)
{
    if (!pRecordset)
        return NULL;
    COleVariant varID;
    // The id is read without a default, since a default value could not be told from a real id. A
    // row without a usable id gives NULL, and LoadSchedules passes over it.
    if (!ReadField(pRecordset, L"ScheduleID", varID) || FAILED(VariantChangeType(&varID, &varID, 0, VT_I4)))
        return NULL;
    // The cast undoes the one made when storing: an id of 4294967295 is written as -1 in the
    // signed column and comes back here as 4294967295.
    CQKVCalendarSchedule* pSchedule =
        new CQKVCalendarSchedule((UINT)varID.lVal, GetFieldString(pRecordset, L"Name", L""));
    pSchedule->GetCustomProperties()->LoadFromXml(GetFieldString(pRecordset, L"CustomPropertiesXMLData", L""));
    return pSchedule;
}

namespace
{
// Gives the custom properties in the form they are stored in. UpdateSchedules also compares two
// schedules by this text, so what is compared is exactly what would be written.
CString ScheduleXml(CQKVCalendarSchedule* pSchedule)
{
    CString strXml;
    pSchedule->GetCustomProperties()->SaveToXml(strXml);
    return strXml;
}

COleVariant DateVariant(DATE dt)
{
    COleVariant value;
    // The type is set by hand because a plain double would make a number variant, not a date.
    value.vt = VT_DATE;
    value.date = dt;
    return value;
}
} // namespace

// Adds the schedules to the database, each under the ID it already has, since its events may be stored
// with it. When another row holds that ID, the schedule is renumbered together with its events in one
// transaction; one that fails there keeps its ID.
void CQKVCalendarDatabaseDataProvider::AddSchedules(CQKVCalendarSchedules* pSchedules)
{
    if (!IsOpen() || !pSchedules || !m_pcmdAddSchedule)
        return;
    COleVariant varNow = DateVariant(CQKVCalendarUtils::GetCurrentDateTime());
    COleVariant varNewID;
    varNewID.vt = VT_NULL;   // the table numbers the row
    for (int i = 0; i < pSchedules->GetCount(); i++)
    {
        CQKVCalendarSchedule* pSchedule = pSchedules->GetAt(i);
        if (!pSchedule)
            continue;
        m_pcmdAddSchedule->SetParameterValue(L"prm_Name", MakeTextVariant(pSchedule->GetName()));
        m_pcmdAddSchedule->SetParameterValue(L"prm_Modified", varNow);
        m_pcmdAddSchedule->SetParameterValue(L"prm_CustomPropertiesXMLData", MakeTextVariant(ScheduleXml(pSchedule)));
        // The row keeps the schedule's id: its events may be stored with it already.
        const DWORD dwOldID = pSchedule->GetID();
        m_pcmdAddSchedule->SetParameterValue(L"prm_ScheduleID", COleVariant((long)dwOldID));
        if (m_pcmdAddSchedule->Execute())
            continue;
        // Another row holds that id: the schedule takes a new one, and its stored events go with it.
        // One that fails here keeps its id.
        DWORD dwNewID = 0;
        BOOL bRenumbered = WriteInTransaction([&] {
            // Only the id changes for the second try; name, time and properties are still in the
            // command from the first. ReadInsertedID must follow the insert directly, before
            // another insert on this connection gives out a number.
            m_pcmdAddSchedule->SetParameterValue(L"prm_ScheduleID", varNewID);
            if (!m_pcmdAddSchedule->Execute() || !ReadInsertedID(dwNewID))
                return FALSE;
            CQKVSmartPtrInternalT<CADOCommand> ptrMove = MakeCommand(L"UPDATE Event SET ScheduleID = ? WHERE ScheduleID = ?");
            // The new id is appended first because its marker stands in the SET part, ahead of the
            // old id in the WHERE part. Swapped, the statement would look for events under the new
            // id.
            ptrMove->CreateParameter(L"NewID", adInteger, adParamInput, -1, COleVariant((long)dwNewID));
            ptrMove->CreateParameter(L"OldID", adInteger, adParamInput, -1, COleVariant((long)dwOldID));
            return (BOOL)(ptrMove->Execute() != NULL);
        });
        if (bRenumbered)
        {
            // The schedule in memory changes only after the commit, so a rollback leaves it
            // matching its events. The cached events still carry the old schedule id, and the
            // cache is therefore emptied.
            pSchedule->SetID(dwNewID);
            m_cache.Clear();
        }
    }
}

// Writes the schedules that differ from the stored list. With pStoredSchedules NULL there is
// nothing to compare with, and each schedule is written.
void CQKVCalendarDatabaseDataProvider::UpdateSchedules(CQKVCalendarSchedules* pSchedules,
                                                       CQKVCalendarSchedules* pStoredSchedules)
{
    if (!IsOpen() || !pSchedules || !m_pcmdUpdateSchedule)
        return;
    COleVariant varNow = DateVariant(CQKVCalendarUtils::GetCurrentDateTime());
    for (int i = 0; i < pSchedules->GetCount(); i++)
    {
        CQKVCalendarSchedule* pSchedule = pSchedules->GetAt(i);
        if (!pSchedule)
            continue;
        CString strXml = ScheduleXml(pSchedule);
        if (pStoredSchedules)
        {
            int nStored = pStoredSchedules->FindIndex(pSchedule->GetID());
            CQKVCalendarSchedule* pStored = nStored >= 0 ? pStoredSchedules->GetAt(nStored) : NULL;
            // Skipping an unchanged schedule saves a write and also keeps its Modified time at the
            // last real change.
            if (pStored && pStored->GetName() == pSchedule->GetName() && ScheduleXml(pStored) == strXml)
                continue;
        }
        m_pcmdUpdateSchedule->SetParameterValue(L"prm_ScheduleID", COleVariant((long)pSchedule->GetID()));
        m_pcmdUpdateSchedule->SetParameterValue(L"prm_Name", MakeTextVariant(pSchedule->GetName()));
        m_pcmdUpdateSchedule->SetParameterValue(L"prm_Modified", varNow);
        m_pcmdUpdateSchedule->SetParameterValue(L"prm_CustomPropertiesXMLData", MakeTextVariant(strXml));
        m_pcmdUpdateSchedule->Execute();
    }
}

void CQKVCalendarDatabaseDataProvider::DeleteSchedules(const CUIntArray& arIDs)
{
    // An empty list must stop here, as it would build an IN clause with nothing between the
    // brackets, which is not valid SQL.
    if (!IsOpen() || arIDs.GetSize() == 0)
        return;
    // The ids go in as values, one marker each.
    CString strSql = L"DELETE FROM Schedules WHERE ScheduleID IN ( ";
    // Three ids give the text IN ( ?,?,? ). The loop below must append its parameters in the same
    // number and order, and the names it makes serve just to tell them apart.
    for (INT_PTR i = 0; i < arIDs.GetSize(); i++)
        strSql += i ? L",?" : L"?";
    strSql += L" )";
    CQKVSmartPtrInternalT<CADOCommand> ptrCommand = MakeCommand(strSql);
    for (INT_PTR i = 0; i < arIDs.GetSize(); i++)
    {
        CString strName;
        strName.Format(L"ScheduleID%d", (int)i);
        ptrCommand->CreateParameter(strName, adInteger, adParamInput, -1, COleVariant((long)arIDs[i]));
    }
    ptrCommand->Execute();
}

// Saves the schedule list by comparing it with the stored one: new schedules are added, kept ones updated
// and the missing ones deleted. Nothing is written when the stored list cannot be read, as every schedule
// would then look new: FALSE, the schedules unsaved.
BOOL CQKVCalendarDatabaseDataProvider::SaveSchedules()
{
    // Having no schedule list is not a failure: nothing needs saving, and the stored rows are left
    // alone.
    if (!m_pSchedules)
        return TRUE;
    // Without the stored list nothing can be compared: every schedule would look new and be added a
    // second time.
    CQKVCalendarSchedulesPtr ptrStored = LoadSchedules();
    if (!ptrStored)
        return FALSE;
    if (ptrStored->GetCount() == 0)
    {
        AddSchedules(m_pSchedules);
        return TRUE;
    }
    // The two lists are sorted by id. With 1, 2 and 3 stored and 2, 3 and 4 in the calendar, 4 is
    // added, 2 and 3 are compared for changes, and 1 is removed.
    CQKVCalendarSchedulesPtr ptrAdded(new CQKVCalendarSchedules());
    CQKVCalendarSchedulesPtr ptrKept(new CQKVCalendarSchedules());
    CUIntArray arRemoved;
    for (int i = 0; i < m_pSchedules->GetCount(); i++)
    {
        CQKVCalendarSchedule* pSchedule = m_pSchedules->GetAt(i);
        if (!pSchedule)
            continue;
        if (ptrStored->FindIndex(pSchedule->GetID()) < 0)
            ptrAdded->Add(pSchedule, TRUE);
        else
            ptrKept->Add(pSchedule, TRUE);
    }
    for (int i = 0; i < ptrStored->GetCount(); i++)
    {
        CQKVCalendarSchedule* pStored = ptrStored->GetAt(i);
        if (pStored && m_pSchedules->FindIndex(pStored->GetID()) < 0)
            arRemoved.Add(pStored->GetID());
    }
    // The three groups are settled before the first write. AddSchedules may give a schedule a new
    // id, and looking up removed ids after that would compare against a list that has changed.
    AddSchedules(ptrAdded);
    UpdateSchedules(ptrKept, ptrStored);
    DeleteSchedules(arRemoved);
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Upcoming reminders

CQKVCalendarEventsPtr CQKVCalendarDatabaseDataProvider::DoGetUpcomingEvents(COleDateTime dtFrom,
                                                                            COleDateTimeSpan spPeriod)
{
    if (!IsOpen())
        return CQKVCalendarEventsPtr();
    // A period of zero means no limit, so the request is answered with all events instead of a
    // window without length.
    if ((double)spPeriod == 0)
        return DoGetAllEvents();
    try
    {
        CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
        // The end of the window goes in as a value.
        CQKVSmartPtrInternalT<CADOCommand> ptrCommand = MakeCommand(UpcomingText());
        // Only the end of the window is passed to the statement: a start of 10.5 with a period of
        // 0.25 days gives 10.75. The date type is set explicitly so that the database compares
        // dates with a date.
        ptrCommand->CreateParameter(L"prm_WindowEnd", adDate, adParamInput, -1, DateVariant(dtFrom + spPeriod));
        RecordsetPtr pRecordset = ptrCommand->Execute();
        // A failed query gives an empty pointer, whereas a query that finds no events gives an
        // empty list, so the caller can tell the two apart.
        if (!pRecordset)
            return CQKVCalendarEventsPtr();
        ReadResolvedEventRows(pRecordset.get(), ptrEvents);
        return ptrEvents;
    }
    QKV_DB_CATCH_TRACED
    return CQKVCalendarEventsPtr();
}
