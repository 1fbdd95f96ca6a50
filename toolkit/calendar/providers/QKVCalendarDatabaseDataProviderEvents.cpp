// The database provider's events and recurrence patterns: rows to objects, objects to parameters, and
// the storage operations over them.
#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarDatabaseStatements.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVNotifyConnection.h"

#include <framework/Exceptions.h>

#include <algorithm>
#include <unordered_map>

using namespace ADODB;

namespace
{
// A view shows up to six weeks: a day not cached yet brings that many days around it.
const int kPrefetchDays = 42;
// Days from the year 100 to the year 9999.
const int kFirstDay = -657434, kLastDay = 2958465;
// Stands for a missing original time of an exception.
const DATE kNoDate = 2147483647.0;

const wchar_t kIconsProperty[] = L"*qkv*CustomIcons";
const wchar_t kCategoriesProperty[] = L"*qkv*Categories";

COleVariant LongVariant(long n)
{
    return COleVariant(n);
}

// A column that must hold a value: NULL or a value that does not convert fails the row.
COleVariant RequiredField(Recordset* pRecordset, LPCWSTR pszName, VARTYPE vt)
{
    COleVariant value = pRecordset->GetFields().GetItem(pszName).GetValue();
    if (value.vt == VT_NULL || FAILED(VariantChangeType(&value, &value, 0, vt)))
        throw Exception(DISP_E_TYPEMISMATCH, CString(L"The column ") + pszName + L" holds no usable value.");
    return value;
}

LONG RequiredLong(Recordset* pRecordset, LPCWSTR pszName)
{
    long nValue;
    if (pRecordset->GetFields().GetItem(pszName).GetIfLong(nValue))
        return nValue;
    return RequiredField(pRecordset, pszName, VT_I4).lVal;
}

DATE RequiredDate(Recordset* pRecordset, LPCWSTR pszName)
{
    double dValue;
    if (pRecordset->GetFields().GetItem(pszName).GetIfDouble(dValue))
        return dValue;
    return RequiredField(pRecordset, pszName, VT_R8).dblVal;
}

// Readers of the field at a column index found before (-1: no such column), as the readers by name
// read: the default for a missing column, NULL or a value that does not convert; never a throw.
LONG LongAt(Recordset* pRecordset, long nIndex, LONG nDefault)
{
    long nValue;
    if (pRecordset->GetLongAt(nIndex, nValue))
        return nValue;
    if (nIndex < 0)
        return nDefault;
    try
    {
        Field field = pRecordset->GetFields().GetItem(nIndex);
        if (field.GetIfLong(nValue))
            return nValue;
        if (field.IsNull())
            return nDefault;
        COleVariant value = field.GetValue();
        return SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)) ? value.lVal : nDefault;
    }
    catch (const Exception&)
    {
        return nDefault;
    }
}

DATE DateAt(Recordset* pRecordset, long nIndex, DATE dtDefault)
{
    double dValue;
    if (pRecordset->GetDoubleAt(nIndex, dValue))
        return dValue;
    if (nIndex < 0)
        return dtDefault;
    try
    {
        Field field = pRecordset->GetFields().GetItem(nIndex);
        if (field.GetIfDouble(dValue))
            return dValue;
        if (field.IsNull())
            return dtDefault;
        COleVariant value = field.GetValue();
        return SUCCEEDED(VariantChangeType(&value, &value, 0, VT_R8)) ? value.dblVal : dtDefault;
    }
    catch (const Exception&)
    {
        return dtDefault;
    }
}

// The text in the row itself (valid until the record set moves), or one converted into strKept, or
// the empty text.
LPCWSTR TextAt(Recordset* pRecordset, long nIndex, CString& strKept)
{
    LPCWSTR pszText;
    int nLength;
    if (pRecordset->GetTextInRowAt(nIndex, pszText, nLength))
        return pszText;
    if (nIndex < 0)
        return L"";
    try
    {
        Field field = pRecordset->GetFields().GetItem(nIndex);
        if (field.GetIfTextInRow(pszText, nLength))
            return pszText;
        if (field.IsNull())
            return L"";
        strKept = CQKVCalendarDatabaseDataProvider::VariantToString(field.GetValue(), L"");
        return strKept;
    }
    catch (const Exception&)
    {
        return L"";
    }
}

// A column that must hold a value, at an index found before.
LONG RequiredLongAt(Recordset* pRecordset, long nIndex, LPCWSTR pszName)
{
    long nValue;
    if (pRecordset->GetLongAt(nIndex, nValue))
        return nValue;
    if (nIndex < 0)
        throw Exception(adErrItemNotFound, CString(L"The record set has no field \"") + pszName + L"\".");
    if (pRecordset->GetFields().GetItem(nIndex).GetIfLong(nValue))
        return nValue;
    return RequiredField(pRecordset, pszName, VT_I4).lVal;
}

DATE RequiredDateAt(Recordset* pRecordset, long nIndex, LPCWSTR pszName)
{
    double dValue;
    if (pRecordset->GetDoubleAt(nIndex, dValue))
        return dValue;
    if (nIndex < 0)
        throw Exception(adErrItemNotFound, CString(L"The record set has no field \"") + pszName + L"\".");
    if (pRecordset->GetFields().GetItem(nIndex).GetIfDouble(dValue))
        return dValue;
    return RequiredField(pRecordset, pszName, VT_R8).dblVal;
}

// Moves an id list folded into the custom properties back into its list.
void TakeIdList(CQKVCalendarCustomProperties* pProperties, LPCWSTR pszName, CQKVCalendarUIntArray* pList)
{
    COleVariant value;
    if (!pProperties->GetProperty(pszName, value))
        return;
    pProperties->RemoveProperty(pszName);
    pList->LoadFromString(CQKVCalendarDatabaseDataProvider::VariantToString(value, L""));
}

// The custom properties of an event as stored: its icon and category ids folded in for the time of
// writing. Empty for an event with none of the three.
CString EventPropertiesXml(CQKVCalendarEvent* pEvent)
{
    // Lists never made are empty: they are not made here only to be asked so (unless a derived
    // event's getters answer for them).
    CQKVCalendarIconIDs* pIcons = NULL;
    CQKVCalendarEventCategoryIDs* pCategories = NULL;
    if (!pEvent->PeekIdLists(pIcons, pCategories))
    {
        pIcons = pEvent->GetIconIDs();
        pCategories = pEvent->GetCategories();
    }
    BOOL bIcons = pIcons && pIcons->GetCount() > 0;
    BOOL bCategories = pCategories && pCategories->GetCount() > 0;
    if (!bIcons && !bCategories && !pEvent->HasCustomProperties())
        return CString();
    CQKVCalendarCustomProperties* pProperties = pEvent->GetCustomProperties();
    pProperties->RemoveProperty(kIconsProperty);
    if (bIcons)
        pProperties->SetProperty(kIconsProperty, COleVariant(pIcons->SaveToString()));
    pProperties->RemoveProperty(kCategoriesProperty);
    if (bCategories)
        pProperties->SetProperty(kCategoriesProperty, COleVariant(pCategories->SaveToString()));
    CString strXml;
    pProperties->SaveToXml(strXml);
    pProperties->RemoveProperty(kIconsProperty);
    pProperties->RemoveProperty(kCategoriesProperty);
    return strXml;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Rows to events and patterns

CQKVCalendarDatabaseDataProvider::CEventColumns::CEventColumns(Recordset* pRecordset)
{
    Fields fields = pRecordset->GetFields();
    nEventID = fields.Find(L"EventID");
    nStart = fields.Find(L"StartDateTime");
    nEnd = fields.Find(L"EndDateTime");
    nState = fields.Find(L"RecurrenceState");
    nAllDay = fields.Find(L"IsAllDayEvent");
    nSubject = fields.Find(L"Subject");
    nLocation = fields.Find(L"Location");
    nBody = fields.Find(L"Body");
    nSoundFile = fields.Find(L"RemainderSoundFile");
    nBusyStatus = fields.Find(L"BusyStatus");
    nImportance = fields.Find(L"ImportanceLevel");
    nLabelID = fields.Find(L"LabelID");
    nScheduleID = fields.Find(L"ScheduleID");
    nCreated = fields.Find(L"Created");
    nModified = fields.Find(L"Modified");
    nMeeting = fields.Find(L"IsMeeting");
    nPrivate = fields.Find(L"IsPrivate");
    nReminder = fields.Find(L"IsReminder");
    nMinutes = fields.Find(L"ReminderMinutesBeforeStart");
    nProperties = fields.Find(L"CustomPropertiesXMLData");
    nPatternID = fields.Find(L"RecurrencePatternID");
    nDeleted = fields.Find(L"IsRecurrenceExceptionDeleted");
    nStartOrig = fields.Find(L"RExceptionStartTimeOrig");
    nEndOrig = fields.Find(L"RExceptionEndTimeOrig");
}

// Makes an event of the current database record. ID and times are required, the other fields take their
// defaults when missing; icons and categories come out of the custom properties XML. For a master or plain
// event the recurrence state and pattern ID ride along as process properties, for the caller to resolve.
CQKVCalendarEventPtr CQKVCalendarDatabaseDataProvider::ReadEventFromRecordset(Recordset* pRecordset, BOOL bException)
{
    if (!IsOpen() || !pRecordset)
        return CQKVCalendarEventPtr();
    try
    {
        return ReadEventFromRow(pRecordset, CEventColumns(pRecordset), bException);
    }
    QKV_DB_CATCH_ALL
    return CQKVCalendarEventPtr();
}

CQKVCalendarEventPtr CQKVCalendarDatabaseDataProvider::ReadEventFromRow(Recordset* pRecordset,
                                                                        const CEventColumns& columns, BOOL bException)
{
    if (!IsOpen() || !pRecordset)
        return CQKVCalendarEventPtr();
    try
    {
        LONG nID = RequiredLongAt(pRecordset, columns.nEventID, L"EventID");
        DATE dtEnd = RequiredDateAt(pRecordset, columns.nEnd, L"EndDateTime");
        DATE dtStart = RequiredDateAt(pRecordset, columns.nStart, L"StartDateTime");
        // Every field, the times of creation and change included, comes from the row: the new event
        // need not read the clock for them.
        CQKVCalendarEventPtr ptrEvent;
        {
            CEventCopyScope fromRow(this);
            ptrEvent = CreateNewEvent((DWORD)nID);
        }
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetAllDayEvent(LongAt(pRecordset, columns.nAllDay, 0) != 0);
        // The texts straight from the row, in one block (a new event has none: the empty ones are left
        // as they are). Each is read before the next: a text converted is kept in a string of its own.
        CString astrKept[4];
        LPCWSTR apszTexts[4];
        const long anIndexes[4] = {columns.nSubject, columns.nLocation, columns.nBody, columns.nSoundFile};
        for (int i = 0; i < 4; i++)
        {
            apszTexts[i] = TextAt(pRecordset, anIndexes[i], astrKept[i]);
            if (!*apszTexts[i])
                apszTexts[i] = NULL;
        }
        ptrEvent->SetTextFields(apszTexts[0], apszTexts[1], apszTexts[2], apszTexts[3]);
        ptrEvent->SetBusyStatus(LongAt(pRecordset, columns.nBusyStatus, 0));
        ptrEvent->SetImportance(LongAt(pRecordset, columns.nImportance, 0));
        ptrEvent->SetLabelID(LongAt(pRecordset, columns.nLabelID, 0));
        ptrEvent->SetScheduleID((UINT)LongAt(pRecordset, columns.nScheduleID, 0));
        ptrEvent->SetCreationTime(DateAt(pRecordset, columns.nCreated, 0.0));
        // A change stored before the opening counts as made at the opening (a series then reminds from
        // there on, not of each day the calendar was closed); one made since keeps its own time.
        COleDateTime dtModified(DateAt(pRecordset, columns.nModified, 0.0));
        if (dtModified.GetStatus() != COleDateTime::valid || dtModified < m_dtOpened)
            dtModified = m_dtOpened;
        ptrEvent->SetLastModificationTime(dtModified);
        ptrEvent->SetMeeting(LongAt(pRecordset, columns.nMeeting, 0) != 0);
        ptrEvent->SetPrivate(LongAt(pRecordset, columns.nPrivate, 0) != 0);
        ptrEvent->SetReminder(LongAt(pRecordset, columns.nReminder, 0) != 0);
        ptrEvent->SetReminderMinutesBeforeStart(LongAt(pRecordset, columns.nMinutes, 0));

        CString strKept;
        LPCWSTR pszXml = TextAt(pRecordset, columns.nProperties, strKept);
        if (*pszXml)
        {
            CQKVCalendarCustomProperties* pProperties = ptrEvent->GetCustomProperties();
            pProperties->LoadFromXml(pszXml);
            TakeIdList(pProperties, kIconsProperty, ptrEvent->GetIconIDs());
            TakeIdList(pProperties, kCategoriesProperty, ptrEvent->GetCategories());
        }

        if (!bException)
        {
            CQKVCalendarCustomProperties* pProperties = ptrEvent->GetCustomProperties();
            pProperties->SetProperty(L"process_RecurrenceState", LongVariant(LongAt(pRecordset, columns.nState, 0)));
            pProperties->SetProperty(L"process_RecurrencePatternID", LongVariant(LongAt(pRecordset, columns.nPatternID, 0)));
        }
        return ptrEvent;
    }
    QKV_DB_CATCH_ALL
    return CQKVCalendarEventPtr();
}

// Reads a pattern's options from the columns its recurrence type uses; an unknown type or a missing column
// gives FALSE, so that the pattern is not read with wrong options.
BOOL CQKVCalendarDatabaseDataProvider::ReadRecurrenceOptions(Recordset* pRecordset, QKV_CALENDAR_PATTERN_OPTIONS& rOptions)
{
    try
    {
        rOptions.m_nRecurrenceType = RequiredLong(pRecordset, L"RecurrenceTypeID");
        switch (rOptions.m_nRecurrenceType)
        {
        case qkvCalendarRecurrenceDaily:
            rOptions.m_nData1 = RequiredLong(pRecordset, L"IsEveryWeekDay") > 0 ? 1 : 0;
            rOptions.m_nData2 = rOptions.m_nData1 ? 1 : RequiredLong(pRecordset, L"OccurrenceInterval");
            return TRUE;
        case qkvCalendarRecurrenceWeekly:
            rOptions.m_nData1 = RequiredLong(pRecordset, L"OccurrenceInterval");
            rOptions.m_nData2 = RequiredLong(pRecordset, L"DayOfWeekMask");
            return TRUE;
        case qkvCalendarRecurrenceMonthly:
            rOptions.m_nData1 = RequiredLong(pRecordset, L"OccurrenceInterval");
            rOptions.m_nData2 = RequiredLong(pRecordset, L"DayOfMonth");
            return TRUE;
        case qkvCalendarRecurrenceMonthNth:
            rOptions.m_nData1 = RequiredLong(pRecordset, L"OccurrenceInterval");
            rOptions.m_nData2 = RequiredLong(pRecordset, L"DayOccurrenceTypeID");
            rOptions.m_nData3 = RequiredLong(pRecordset, L"DayMask");
            return TRUE;
        case qkvCalendarRecurrenceYearly:
            rOptions.m_nData1 = RequiredLong(pRecordset, L"MonthOfYear");
            rOptions.m_nData2 = RequiredLong(pRecordset, L"DayOfMonth");
            return TRUE;
        case qkvCalendarRecurrenceYearNth:
            rOptions.m_nData1 = RequiredLong(pRecordset, L"DayOccurrenceTypeID");
            rOptions.m_nData2 = RequiredLong(pRecordset, L"DayMask");
            rOptions.m_nData3 = RequiredLong(pRecordset, L"MonthOfYear");
            return TRUE;
        default:
            return FALSE;
        }
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Reading

void CQKVCalendarDatabaseDataProvider::ReadEventRows(Recordset* pRecordset, CQKVCalendarEvents* pEvents,
                                                     BOOL bSkipCached, std::vector<CSeriesRow>* pSeries)
{
    CQKVCalendarMemoryDataProvider* pCache = bSkipCached ? m_cache.m_pCacheDP : NULL;
    const CEventColumns columns(pRecordset);
    while (!pRecordset->GetEOF())
    {
        if (!pSeries)
        {
            CQKVCalendarEventPtr ptrEvent = ReadEventFromRow(pRecordset, columns, FALSE);
            if (ptrEvent)
                pEvents->Add(ptrEvent, TRUE);
        }
        else if (LongAt(pRecordset, columns.nState, 0) != qkvCalendarRecurrenceMaster)
        {
            // The caller reads the series itself: a normal row's state and pattern id would only be
            // taken off again (a set of properties made and emptied for each event).
            CQKVCalendarEventPtr ptrEvent = ReadEventFromRow(pRecordset, columns, TRUE);
            if (ptrEvent)
                pEvents->Add(ptrEvent, TRUE);
        }
        else if (!pCache || !pCache->HasStoredEvent((DWORD)LongAt(pRecordset, columns.nEventID, 0)))
        {
            // A series the cache holds already needs no second reading.
            CQKVCalendarEventPtr ptrEvent = ReadEventFromRow(pRecordset, columns, TRUE);
            if (ptrEvent)
            {
                pSeries->push_back({(int)pEvents->GetCount(), (DWORD)LongAt(pRecordset, columns.nPatternID, 0)});
                pEvents->Add(ptrEvent, TRUE);
            }
        }
        pRecordset->MoveNext();
    }
    pRecordset->Close();
}

void CQKVCalendarDatabaseDataProvider::ReadResolvedEventRows(Recordset* pRecordset, CQKVCalendarEvents* pEvents)
{
    std::vector<CSeriesRow> series;
    ReadEventRows(pRecordset, pEvents, FALSE, &series);
    ReadSeries(pEvents, series);
}

CQKVCalendarEventsPtr CQKVCalendarDatabaseDataProvider::RetrieveDayEvents(COleDateTime dtDay)
{
    const int nDay = QKVCalendarGetDayNumber(dtDay);
    if (IsOpen() && m_cache.IsOn() && m_cache.m_pCacheDP && !m_cache.IsDayInCache(COleDateTime((DATE)nDay)))
        PrefetchDays(nDay);
    return CQKVCalendarData::RetrieveDayEvents(dtDay);
}

CQKVCalendarEventsPtr CQKVCalendarDatabaseDataProvider::GetAllEvents()
{
    CReadTransaction reading(this);
    return CQKVCalendarData::GetAllEvents();
}

void CQKVCalendarDatabaseDataProvider::PrefetchDays(int nDay)
{
    if (!m_pcmdGetPeriodEvents || nDay < kFirstDay || nDay > kLastDay)
        return;
    auto isCached = [this](int nOther) { return m_cache.IsDayInCache(COleDateTime((DATE)nOther)); };
    int nFirst = nDay, nLast = nDay;
    while (nLast - nFirst + 1 < kPrefetchDays && nLast < kLastDay && !isCached(nLast + 1))
        nLast++;
    while (nLast - nFirst + 1 < kPrefetchDays && nFirst > kFirstDay && !isCached(nFirst - 1))
        nFirst--;
    // A series touching a cached day next to the stretch was read with that day and is in the cache:
    // one that reaches the stretch from before it covers the day before it too, and likewise after.
    // The query leaves those out (at a million events about 12,000 series cover any day of the year,
    // and each stretch would return them all again).
    int nSeriesFrom = nFirst > kFirstDay && isCached(nFirst - 1) ? nFirst : kFirstDay - 1;
    int nSeriesTo = nLast < kLastDay && isCached(nLast + 1) ? nLast : kLastDay + 1;
    CReadTransaction reading(this);   // the rows and the patterns of their series
    try
    {
        m_pcmdGetPeriodEvents->SetParameterDate(L"prm_FirstDay", (DATE)nFirst);
        m_pcmdGetPeriodEvents->SetParameterDate(L"prm_LastDay", (DATE)nLast);
        m_pcmdGetPeriodEvents->SetParameterDate(L"prm_SeriesFrom", (DATE)nSeriesFrom);
        m_pcmdGetPeriodEvents->SetParameterDate(L"prm_SeriesTo", (DATE)nSeriesTo);
        RecordsetPtr pRecordset = m_pcmdGetPeriodEvents->Execute();
        if (!pRecordset)
            return;
        CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
        std::vector<CSeriesRow> series;
        ReadEventRows(pRecordset.get(), ptrEvents, TRUE, &series);
        ReadSeries(ptrEvents, series);
        // The events read are the cache's own: nothing else holds them.
        for (int i = 0; i < ptrEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i, FALSE);
            if (!m_cache.m_pCacheDP->TakeEventIntoCache(pEvent))
                m_cache.AddEventToCache(pEvent);
        }
        for (int d = nFirst; d <= nLast; d++)
            m_cache.SetDayInCache(COleDateTime((DATE)d), TRUE);
    }
    QKV_DB_CATCH_ALL
}

CQKVCalendarEventsPtr CQKVCalendarDatabaseDataProvider::DoRetrieveDayEvents(COleDateTime dtDay)
{
    if (!IsOpen() || !m_pcmdGetDayEvents)
        return CQKVCalendarEventsPtr();
    try
    {
        CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
        // Half a second before midnight counts as the next day.
        m_pcmdGetDayEvents->SetParameterDate(L"prm_DayDate", (DATE)QKVCalendarGetDayNumber(dtDay));
        RecordsetPtr pRecordset = m_pcmdGetDayEvents->Execute();
        if (!pRecordset)
            return CQKVCalendarEventsPtr();
        ReadEventRows(pRecordset.get(), ptrEvents, FALSE);
        return ptrEvents;
    }
    QKV_DB_CATCH_ALL
    return CQKVCalendarEventsPtr();
}

CQKVCalendarEventsPtr CQKVCalendarDatabaseDataProvider::DoGetAllEvents()
{
    if (!IsOpen())
        return CQKVCalendarEventsPtr();
    try
    {
        CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
        RecordsetPtr pRecordset = MakeCommand(QKVCalendarDatabaseStatements::AllEventsText())->Execute();
        if (!pRecordset)
            return CQKVCalendarEventsPtr();
        ReadResolvedEventRows(pRecordset.get(), ptrEvents);
        return ptrEvents;
    }
    QKV_DB_CATCH_ALL
    return CQKVCalendarEventsPtr();
}

CQKVCalendarEventPtr CQKVCalendarDatabaseDataProvider::DoReadEvent(DWORD dwEventID)
{
    if (!IsOpen() || !m_pcmdGetEvent)
        return CQKVCalendarEventPtr();
    try
    {
        m_pcmdGetEvent->SetParameterLong(L"EventID", (long)dwEventID);
        RecordsetPtr pRecordset = m_pcmdGetEvent->Execute();
        if (!pRecordset || pRecordset->GetEOF())
            return CQKVCalendarEventPtr();
        CQKVCalendarEventPtr ptrEvent = ReadEventFromRecordset(pRecordset.get(), FALSE);
        pRecordset->Close();
        return ptrEvent;
    }
    QKV_DB_CATCH_ALL
    return CQKVCalendarEventPtr();
}

// Reads a pattern with its end, its options, custom properties and exceptions from the database, all in one
// read transaction so that pattern and exceptions come from the same moment. Missing required fields or
// unreadable options give no pattern at all rather than a wrong one.
CQKVCalendarRecurrencePatternPtr CQKVCalendarDatabaseDataProvider::DoReadRecurrencePattern(DWORD dwPatternID)
{
    if (!IsOpen() || !m_pcmdGetPattern)
        return CQKVCalendarRecurrencePatternPtr();
    CReadTransaction reading(this);   // the pattern and its exceptions as of one moment
    try
    {
        m_pcmdGetPattern->SetParameterLong(L"RecurrencePatternID", (long)dwPatternID);
        RecordsetPtr pRecordset = m_pcmdGetPattern->Execute();
        if (!pRecordset || pRecordset->GetEOF())
            return CQKVCalendarRecurrencePatternPtr();
        CQKVCalendarRecurrencePatternPtr ptrPattern = ReadPatternFromRow(pRecordset.get(), dwPatternID);
        pRecordset->Close();
        if (!ptrPattern || !ReadRecurrenceExceptions(ptrPattern))
            return CQKVCalendarRecurrencePatternPtr();
        return ptrPattern;
    }
    QKV_DB_CATCH_ALL
    return CQKVCalendarRecurrencePatternPtr();
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarDatabaseDataProvider::ReadPatternFromRow(Recordset* pRS, DWORD dwPatternID)
{
    CQKVCalendarRecurrencePatternPtr ptrPattern = CreateNewRecurrencePattern(dwPatternID);
    ptrPattern->SetMasterEventID((UINT)RequiredLong(pRS, L"MasterEventID"));
    ptrPattern->SetStartTime(RequiredDate(pRS, L"StartDateTime"));
    ptrPattern->SetDurationMinutes(RequiredLong(pRS, L"Duration"));
    ptrPattern->SetPatternStartDate(RequiredDate(pRS, L"PatternStartDateTime"));
    switch (GetFieldLong(pRS, L"UseEnd", qkvCalendarPatternNoEndDate))
    {
    case qkvCalendarPatternEndDate:
        ptrPattern->SetPatternEndDate(GetFieldDate(pRS, L"PatternEndDateTime", 0.0));
        break;
    case qkvCalendarPatternEndAfterOccurrences:
        ptrPattern->SetEndAfterOccurrences(GetFieldLong(pRS, L"EndAfterOccurrence", 1));
        break;
    case qkvCalendarPatternNoEndDate:
        ptrPattern->SetNoEndDate();
        break;
    }
    QKV_CALENDAR_PATTERN_OPTIONS options = {};
    if (!ReadRecurrenceOptions(pRS, options))
        return CQKVCalendarRecurrencePatternPtr();
    ptrPattern->SetRecurrenceOptions(options);
    CString strXml = GetFieldString(pRS, L"CustomPropertiesXMLData", L"");
    if (!strXml.IsEmpty())
        ptrPattern->GetCustomProperties()->LoadFromXml(strXml);
    return ptrPattern;
}

BOOL CQKVCalendarDatabaseDataProvider::ReadRecurrenceExceptions(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pPattern || !m_pcmdGetRExceptions)
        return FALSE;
    try
    {
        m_pcmdGetRExceptions->SetParameterLong(L"PatternID", (long)pPattern->GetPatternID());
        RecordsetPtr pRecordset = m_pcmdGetRExceptions->Execute();
        if (!pRecordset)
            return FALSE;
        Recordset* pRS = pRecordset.get();
        const CEventColumns columns(pRS);
        for (; !pRS->GetEOF(); pRS->MoveNext())
            ReadExceptionRow(pRS, columns, pPattern);
        pRS->Close();
        return TRUE;
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

void CQKVCalendarDatabaseDataProvider::ReadExceptionRow(Recordset* pRS, const CEventColumns& columns,
                                                        CQKVCalendarRecurrencePattern* pPattern)
{
    CQKVCalendarEventPtr ptrException = ReadEventFromRow(pRS, columns, TRUE);
    if (!ptrException || LongAt(pRS, columns.nState, 0) != qkvCalendarRecurrenceException)
        return;
    if (!ptrException->MakeAsRException(pPattern->GetPatternID()))
        return;
    // A NULL flag reads as a deleted occurrence; an exception without its original times
    // cannot be placed and stays out.
    ptrException->SetRExceptionDeleted(LongAt(pRS, columns.nDeleted, 1) != 0);
    DATE dtStartOrig = DateAt(pRS, columns.nStartOrig, kNoDate);
    DATE dtEndOrig = DateAt(pRS, columns.nEndOrig, kNoDate);
    if (dtStartOrig == kNoDate || dtEndOrig == kNoDate)
        return;
    ptrException->SetRExceptionStartTimeOrig(dtStartOrig);
    ptrException->SetRExceptionEndTimeOrig(dtEndOrig);
    pPattern->TakeException(ptrException);
}

void CQKVCalendarDatabaseDataProvider::ReadSeries(CQKVCalendarEvents* pEvents, const std::vector<CSeriesRow>& series)
{
    if (series.empty())
        return;
    // Each series gets a pattern object of its own: a pattern id named by two masters (a damaged file)
    // is read for the second one alone, as before, and so is the id 0 (a pattern read under it would
    // get a new id); without the statements of many patterns, every one is.
    std::unordered_map<DWORD, CQKVCalendarRecurrencePatternPtr> mapPatterns;
    std::vector<DWORD> arIDs;
    std::vector<size_t> arAlone;
    arIDs.reserve(series.size());
    const BOOL bTogether = m_pcmdGetPatterns && m_pcmdGetPatternsExceptions;
    for (size_t i = 0; i < series.size(); i++)
    {
        if (bTogether && series[i].dwPatternID != 0 &&
            mapPatterns.emplace(series[i].dwPatternID, CQKVCalendarRecurrencePatternPtr()).second)
            arIDs.push_back(series[i].dwPatternID);
        else
            arAlone.push_back(i);
    }

    using QKVCalendarDatabaseStatements::kPatternBatch;
    for (size_t nFirst = 0; nFirst < arIDs.size(); nFirst += kPatternBatch)
    {
        const size_t nCount = std::min(arIDs.size() - nFirst, (size_t)kPatternBatch);
        std::vector<std::pair<DWORD, CQKVCalendarRecurrencePatternPtr>> arRead;
        try
        {
            // Markers past the batch's ids repeat its last one, which finds nothing more.
            static const std::vector<CString> s_arNames = [] {
                std::vector<CString> arNames(kPatternBatch);
                for (int i = 0; i < kPatternBatch; i++)
                    arNames[i].Format(L"PatternID%d", i);
                return arNames;
            }();
            for (int i = 0; i < kPatternBatch; i++)
            {
                long nID = (long)arIDs[nFirst + std::min((size_t)i, nCount - 1)];
                m_pcmdGetPatterns->SetParameterLong(s_arNames[i], nID);
                m_pcmdGetPatternsExceptions->SetParameterLong(s_arNames[i], nID);
            }
            RecordsetPtr pRecordset = m_pcmdGetPatterns->Execute();
            if (!pRecordset)
                continue;
            Recordset* pRS = pRecordset.get();
            for (; !pRS->GetEOF(); pRS->MoveNext())
            {
                DWORD dwID = (DWORD)GetFieldLong(pRS, L"RecurrencePatternID", 0);
                auto it = mapPatterns.find(dwID);
                if (it == mapPatterns.end() || it->second)
                    continue;
                // A row that does not read leaves its series as reading it alone would: without a pattern.
                try
                {
                    CQKVCalendarRecurrencePatternPtr ptrPattern = ReadPatternFromRow(pRS, dwID);
                    if (ptrPattern)
                        arRead.emplace_back(dwID, ptrPattern);
                }
                QKV_DB_CATCH_ALL
            }
            pRS->Close();

            // The exceptions, pattern by pattern, each pattern's in the order reading it alone gives.
            std::unordered_map<DWORD, CQKVCalendarRecurrencePattern*> mapRead;
            for (auto& read : arRead)
                mapRead[read.first] = read.second;
            pRecordset = m_pcmdGetPatternsExceptions->Execute();
            if (!pRecordset)
                continue;
            pRS = pRecordset.get();
            const CEventColumns columns(pRS);
            for (; !pRS->GetEOF(); pRS->MoveNext())
            {
                auto it = mapRead.find((DWORD)LongAt(pRS, columns.nPatternID, 0));
                if (it != mapRead.end())
                    ReadExceptionRow(pRS, columns, it->second);
            }
            pRS->Close();
        }
        catch (const Exception& e)
        {
            // The batch's series stay without patterns, as each would whose reading failed.
            TraceComError(e);
            continue;
        }
        for (auto& read : arRead)
            mapPatterns[read.first] = read.second;
    }

    for (size_t i = 0, nAlone = 0; i < series.size(); i++)
    {
        CQKVCalendarEvent* pEvent = pEvents->GetAt(series[i].nIndex, FALSE);
        CQKVCalendarRecurrencePatternPtr ptrPattern;
        if (nAlone < arAlone.size() && arAlone[nAlone] == i)
        {
            nAlone++;
            ptrPattern = ReadRecurrencePattern(series[i].dwPatternID);
        }
        else
        {
            ptrPattern = mapPatterns[series[i].dwPatternID];
            if (ptrPattern)
                TakeOccurrenceReminders(ptrPattern);
        }
        // The pattern read becomes the series' own (resolving the row would copy it into a new one).
        if (ptrPattern && pEvent)
            pEvent->AttachRecurrencePattern(ptrPattern);
    }
}

// ------------------------------------------------------------------------------------------------
// Objects to parameters

void CQKVCalendarDatabaseDataProvider::BindEventParameters(CADOCommand* pCommand, CQKVCalendarEvent* pEvent)
{
    // By the parameters' places, and the texts straight from the event where it lends them (each row
    // of a calendar written event by event would otherwise look every name up and copy every text
    // twice).
    using namespace QKVCalendarDatabaseStatements;
    pCommand->SetParameterDateAt(eventStart, pEvent->GetStartTime());
    pCommand->SetParameterDateAt(eventEnd, pEvent->GetEndTime());
    pCommand->SetParameterLongAt(eventState, pEvent->GetRecurrenceState());
    pCommand->SetParameterLongAt(eventAllDay, pEvent->IsAllDayEvent() ? 1 : 0);
    // Subject, location, body and sound file: lent by the event, or (a derived event) as its getters answer.
    LPCWSTR apszTexts[4];
    int anLengths[4];
    CString astrDerived[4];
    if (!pEvent->PeekTextFields(apszTexts, anLengths))
    {
        astrDerived[0] = pEvent->GetSubject();
        astrDerived[1] = pEvent->GetLocation();
        astrDerived[2] = pEvent->GetBody();
        astrDerived[3] = pEvent->GetReminderSoundFile();
        for (int i = 0; i < 4; i++)
        {
            apszTexts[i] = astrDerived[i];
            anLengths[i] = astrDerived[i].GetLength();
        }
    }
    const long anPlaces[4] = {eventSubject, eventLocation, eventBody, eventSoundFile};
    for (int i = 0; i < 4; i++)
        pCommand->SetParameterTextAt(anPlaces[i], apszTexts[i], anLengths[i]);
    pCommand->SetParameterDateAt(eventCreated, pEvent->GetCreationTime());
    pCommand->SetParameterDateAt(eventModified, pEvent->GetLastModificationTime());
    pCommand->SetParameterLongAt(eventBusyStatus, pEvent->GetBusyStatus());
    pCommand->SetParameterLongAt(eventImportance, pEvent->GetImportance());
    pCommand->SetParameterLongAt(eventLabelID, pEvent->GetLabelID());
    pCommand->SetParameterLongAt(eventPatternID, (long)pEvent->GetRecurrencePatternID());
    pCommand->SetParameterLongAt(eventScheduleID, (long)pEvent->GetScheduleID());
    pCommand->SetParameterLongAt(eventDeleted, pEvent->IsRExceptionDeleted() ? 1 : 0);
    pCommand->SetParameterDateAt(eventStartOrig, pEvent->GetRExceptionStartTimeOrig());
    pCommand->SetParameterDateAt(eventEndOrig, pEvent->GetRExceptionEndTimeOrig());
    pCommand->SetParameterLongAt(eventMeeting, pEvent->IsMeeting() ? 1 : 0);
    pCommand->SetParameterLongAt(eventPrivate, pEvent->IsPrivate() ? 1 : 0);
    pCommand->SetParameterLongAt(eventReminder, pEvent->IsReminder() ? 1 : 0);
    pCommand->SetParameterLongAt(eventMinutes, pEvent->GetReminderMinutesBeforeStart());
    const CString strXml = EventPropertiesXml(pEvent);
    pCommand->SetParameterTextAt(eventProperties, strXml, strXml.GetLength());
}

BOOL CQKVCalendarDatabaseDataProvider::BindRecurrenceOptions(CADOCommand* pCommand,
                                                             CQKVCalendarRecurrencePattern* pPattern)
{
    const QKV_CALENDAR_PATTERN_OPTIONS& options = pPattern->GetRecurrenceOptions();
    pCommand->SetParameterLong(L"prm_RecurrenceTypeID", options.m_nRecurrenceType);
    switch (options.m_nRecurrenceType)
    {
    case qkvCalendarRecurrenceDaily:
        pCommand->SetParameterLong(L"prm_IsEveryWeekDay", options.m_nData1 ? 1 : 0);
        pCommand->SetParameterLong(L"prm_OccurrenceInterval", options.m_nData1 ? 0 : options.m_nData2);
        return TRUE;
    case qkvCalendarRecurrenceWeekly:
        pCommand->SetParameterLong(L"prm_OccurrenceInterval", options.m_nData1);
        pCommand->SetParameterLong(L"prm_DayOfWeekMask", options.m_nData2);
        return TRUE;
    case qkvCalendarRecurrenceMonthly:
        pCommand->SetParameterLong(L"prm_OccurrenceInterval", options.m_nData1);
        pCommand->SetParameterLong(L"prm_DayOfMonth", options.m_nData2);
        return TRUE;
    case qkvCalendarRecurrenceMonthNth:
        pCommand->SetParameterLong(L"prm_OccurrenceInterval", options.m_nData1);
        pCommand->SetParameterLong(L"prm_DayOccurrenceType", options.m_nData2);
        pCommand->SetParameterLong(L"prm_DayMask", options.m_nData3);
        return TRUE;
    case qkvCalendarRecurrenceYearly:
        pCommand->SetParameterLong(L"prm_MonthOfYear", options.m_nData1);
        pCommand->SetParameterLong(L"prm_DayOfMonth", options.m_nData2);
        return TRUE;
    case qkvCalendarRecurrenceYearNth:
        pCommand->SetParameterLong(L"prm_DayOccurrenceType", options.m_nData1);
        pCommand->SetParameterLong(L"prm_DayMask", options.m_nData2);
        pCommand->SetParameterLong(L"prm_MonthOfYear", options.m_nData3);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CQKVCalendarDatabaseDataProvider::BindPatternParameters(CADOCommand* pCommand, CQKVCalendarRecurrencePattern* pPattern)
{
    int nUseEnd = pPattern->GetUseEndMethod();
    pCommand->SetParameterLong(L"prm_MasterEventID", (long)pPattern->GetMasterEventID());
    pCommand->SetParameterDate(L"prm_PatternStartDateTime", pPattern->GetPatternStartDate());
    pCommand->SetParameterDate(L"prm_StartDateTime", pPattern->GetStartTime());
    pCommand->SetParameterLong(L"prm_Duration", pPattern->GetDurationMinutes());
    pCommand->SetParameterLong(L"prm_UseEnd", nUseEnd);
    pCommand->SetParameterDate(L"prm_PatternEndDateTime",
                               nUseEnd == qkvCalendarPatternEndDate ? (DATE)pPattern->GetPatternEndDate() : 0.0);
    pCommand->SetParameterLong(L"prm_EndAfterOccurrences", pPattern->GetEndAfterOccurrences());
    BOOL bOptions = BindRecurrenceOptions(pCommand, pPattern);
    // A pattern without custom properties, or with nothing but an empty list of occurrence reminders
    // (which reads back as no list), stores no text: an XML document for nothing is dear.
    CQKVCalendarCustomProperties* pProperties = pPattern->GetCustomProperties();
    COleVariant varReminders;
    BOOL bNothing = pProperties->GetCount() == 0 ||
                    (pProperties->GetCount() == 1 && pProperties->GetProperty(QKV_CALENDAR_PROP_OCCRMD_COUNT, varReminders) &&
                     SUCCEEDED(VariantChangeType(&varReminders, &varReminders, 0, VT_I4)) && varReminders.lVal == 0);
    CString strXml;
    if (!bNothing)
        pProperties->SaveToXml(strXml);
    pCommand->SetParameterText(L"prm_CustomPropertiesXMLData", strXml);
    return bOptions;
}

BOOL CQKVCalendarDatabaseDataProvider::ReadInsertedID(DWORD& rdwID)
{
    // The connection's own last row, whatever the table (asked straight: a statement for it cost a
    // good part of each insert).
    long long nID = m_pConnection ? m_pConnection->GetLastInsertedID() : 0;
    if (nID <= 0 || nID > LONG_MAX)
        return FALSE;
    rdwID = (DWORD)nID;
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Writing: a statement that failed is a failed operation.

BOOL CQKVCalendarDatabaseDataProvider::DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID)
{
    if (!IsOpen() || !pEvent || !m_pcmdAddEvent)
        return FALSE;
    try
    {
        pEvent->SetLastModificationTime(CQKVCalendarUtils::GetCurrentDateTime());
        BindEventParameters(m_pcmdAddEvent, pEvent);
        // The id of the row just inserted by this connection, never another's.
        DWORD dwID = 0;
        if (!m_pcmdAddEvent->Execute() || !ReadInsertedID(dwID))
            return FALSE;
        rdwNewEventID = dwID;
        return TRUE;
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

BOOL CQKVCalendarDatabaseDataProvider::DoUpdateEvent(CQKVCalendarEvent* pEvent)
{
    if (!IsOpen() || !pEvent || !m_pcmdUpdateEvent)
        return FALSE;
    try
    {
        pEvent->SetLastModificationTime(CQKVCalendarUtils::GetCurrentDateTime());
        BindEventParameters(m_pcmdUpdateEvent, pEvent);
        m_pcmdUpdateEvent->SetParameterLongAt(QKVCalendarDatabaseStatements::eventKey, (long)pEvent->GetEventID());
        return m_pcmdUpdateEvent->Execute() != NULL;
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

BOOL CQKVCalendarDatabaseDataProvider::DoDeleteEvent(CQKVCalendarEvent* pEvent)
{
    if (!IsOpen() || !pEvent || !m_pcmdDeleteEvent)
        return FALSE;
    m_pcmdDeleteEvent->SetParameterLong(L"EventID", (long)pEvent->GetEventID());
    return m_pcmdDeleteEvent->Execute() != NULL;
}

BOOL CQKVCalendarDatabaseDataProvider::DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern,
                                                                 DWORD& rdwNewPatternID)
{
    if (!IsOpen() || !pPattern || !m_pcmdAddPattern)
        return FALSE;
    try
    {
        BindPatternParameters(m_pcmdAddPattern, pPattern);
        DWORD dwID = 0;
        if (!m_pcmdAddPattern->Execute() || !ReadInsertedID(dwID))
            return FALSE;
        rdwNewPatternID = dwID;
        return TRUE;
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

BOOL CQKVCalendarDatabaseDataProvider::DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!IsOpen() || !pPattern || !m_pcmdUpdatePattern)
        return FALSE;
    try
    {
        if (!BindPatternParameters(m_pcmdUpdatePattern, pPattern))
            return FALSE;
        m_pcmdUpdatePattern->SetParameterLong(L"prm_RecurrencePatternID", (long)pPattern->GetPatternID());
        return m_pcmdUpdatePattern->Execute() != NULL;
    }
    QKV_DB_CATCH_ALL
    return FALSE;
}

BOOL CQKVCalendarDatabaseDataProvider::DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!IsOpen() || !pPattern || !m_pcmdDeletePattern)
        return FALSE;
    m_pcmdDeletePattern->SetParameterLong(L"RecurrencePatternID", (long)pPattern->GetPatternID());
    if (!m_pcmdDeletePattern->Execute())
        return FALSE;
    // Sent even while the provider's notifications are suspended.
    if (GetConnection())
        GetConnection()->SendEvent(QKV_NC_CALENDAR_PATTERN_DELETED, (WPARAM)pPattern->GetPatternID(), 0);
    return TRUE;
}

BOOL CQKVCalendarDatabaseDataProvider::DoRemoveAllEvents()
{
    if (!IsOpen() || !m_pcmdDeleteAllEvents || !m_pcmdDeleteAllPatterns)
        return FALSE;
    // Both tables or neither.
    return WriteInTransaction([this] { return m_pcmdDeleteAllEvents->Execute() && m_pcmdDeleteAllPatterns->Execute(); });
}
