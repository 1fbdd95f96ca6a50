// The database data provider (type 2): events, recurrence patterns, schedules and the calendar
// options in a database file of four tables ("Event", "RecurrencePattern", "Schedules", "Options"),
// reached through the ADO-like layer of platform/db with Jet SQL statements.
//
// The connection string names the file ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='path';");
// the forms "provider=access" and "provider=ado" open nothing and wait for the application's own
// connection (OpenWithConnection). Opening adds the tables a file lacks and prepares the statements
// once; every operation then only sets parameter values and executes. A failing database call never
// leaves the provider: each operation ends with its failure value (FALSE or nothing), and a write
// that failed is never reported as done.
//
// Days are read through the day cache: a day not cached yet brings the days around it that are not
// cached either, so a view walking day after day queries the file once per stretch of days.
//
// As a calendar file's events do, an event read counts as changed at the opening when its stored
// change is older (so a series reminds from the opening on, not of each day the calendar lay closed);
// that time lives in the events read only, never in the file, where each write stores its own time.
// Split over QKVCalendarDatabaseDataProvider.cpp, QKVCalendarDatabaseDataProviderEvents.cpp (rows).
#pragma once

#include "calendar/providers/QKVCalendarData.h"

#include <db/Ado.h>

#include <framework/CollClasses.h>

#include <functional>
#include <vector>

namespace ADOX
{
class Catalog;
}
class CQKVCalendarSchedule;
class CQKVCalendarSchedules;
struct QKV_CALENDAR_PATTERN_OPTIONS;

typedef CQKVSmartPtrInternalT<CQKVCalendarSchedules> CQKVCalendarSchedulesPtr;

class CQKVCalendarDatabaseDataProvider : public CQKVCalendarData
{
    DECLARE_DYNAMIC(CQKVCalendarDatabaseDataProvider)

public:
    // One statement bound to the connection, with named parameters created once and executed many
    // times. No operation throws: a failure shows as a missing parameter, an unchanged value or no
    // record set.
    class CADOCommand : public CCmdTarget
    {
    public:
        CADOCommand(const ADODB::ConnectionPtr& pConnection, LPCWSTR pszText);
        virtual ~CADOCommand();

        void SetCommandText(LPCWSTR pszText);
        void CreateParameter(LPCWSTR pszName, ADODB::DataTypeEnum eType, ADODB::ParameterDirectionEnum eDirection,
                             long nSize, const VARIANT& value);
        // An unknown name changes nothing.
        void SetParameterValue(LPCWSTR pszName, const VARIANT& value);
        // The same without a variant: a value of a row written among many.
        void SetParameterLong(LPCWSTR pszName, long nValue);
        void SetParameterDate(LPCWSTR pszName, DATE dtValue);
        void SetParameterText(LPCWSTR pszName, const CString& strValue);
        // The same by the parameter's place (an index outside them changes nothing).
        void SetParameterLongAt(long nIndex, long nValue);
        void SetParameterDateAt(long nIndex, DATE dtValue);
        void SetParameterTextAt(long nIndex, LPCWSTR pszText, int nLength);
        // The rows (a closed record set for a statement without rows), or NULL when it failed.
        ADODB::RecordsetPtr Execute();

    protected:
        ADODB::CommandPtr m_pCommand;
        ADODB::ConnectionPtr m_pConnection;
    };

    CQKVCalendarDatabaseDataProvider();
    virtual ~CQKVCalendarDatabaseDataProvider();

    virtual BOOL Open() override;
    // Makes the database file with its four tables and opens it; refuses a file that exists. A
    // failure removes the file it made.
    virtual BOOL Create() override;
    // Writes the schedules back, then the options; FALSE when either could not be written.
    virtual BOOL Save() override;
    virtual void Close() override;

    virtual CQKVCalendarEventsPtr RetrieveDayEvents(COleDateTime dtDay) override;
    // Every event, its series' patterns read in the same read transaction.
    virtual CQKVCalendarEventsPtr GetAllEvents() override;

    // The provider base's operations, each in one transaction: a master with its pattern, or an
    // occurrence with its pattern and master, reaches the file whole or not at all. The events of a
    // list go in one transaction (one write to the disk), those that could be stored kept. Inside a
    // transaction already open on the connection they join it.
    virtual BOOL AddEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL AddEvents(CQKVCalendarEvents* pEvents) override;
    virtual BOOL ChangeEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DeleteEvent(CQKVCalendarEvent* pEvent) override;

    virtual CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay) override;
    // Both tables in one transaction: FALSE, with nothing removed, when the commit fails.
    virtual BOOL DoRemoveAllEvents() override;
    virtual CQKVCalendarEventPtr DoReadEvent(DWORD dwEventID) override;
    virtual CQKVCalendarRecurrencePatternPtr DoReadRecurrencePattern(DWORD dwPatternID) override;
    virtual BOOL DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID) override;
    virtual BOOL DoUpdateEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DoDeleteEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern, DWORD& rdwNewPatternID) override;
    virtual BOOL DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual BOOL DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual CQKVCalendarEventsPtr DoGetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod) override;
    virtual CQKVCalendarEventsPtr DoGetAllEvents() override;

    // Opens on a connection of the application's, which the provider then neither opens nor closes.
    // NULL leaves the provider without a connection (it cannot open again).
    virtual BOOL OpenWithConnection(const ADODB::ConnectionPtr& pConnection);
    // The event of the current row; NULL when a required column is NULL or does not convert. Without
    // bException the row's recurrence state and pattern id travel in the custom properties
    // "process_RecurrenceState" and "process_RecurrencePatternID" to the provider base.
    virtual CQKVCalendarEventPtr ReadEventFromRecordset(ADODB::Recordset* pRecordset, BOOL bException);
    // Attaches the pattern's exception rows; FALSE when they could not be read to their end.
    virtual BOOL ReadRecurrenceExceptions(CQKVCalendarRecurrencePattern* pPattern);
    // The type and option words of a pattern row; FALSE for a type outside 1 to 6 or a value that
    // does not convert (the words read before stay written).
    virtual BOOL ReadRecurrenceOptions(ADODB::Recordset* pRecordset, QKV_CALENDAR_PATTERN_OPTIONS& rOptions);
    // Makes the text the one row of "Options", in one transaction: FALSE keeps the old row.
    virtual BOOL SaveOptionsXML(LPCWSTR pszXml);
    // Loads the attached calendar options from the latest options row. Lets a database error pass
    // (the opening operation handles it).
    virtual BOOL LoadOptions();
    virtual CQKVCalendarSchedulesPtr LoadSchedules();
    // Writes the provider's schedules over the stored ones: new ones added, changed ones updated,
    // missing ones deleted. FALSE, with nothing written, when the stored ones cannot be read.
    virtual BOOL SaveSchedules();
    // Each schedule is stored under its own id. When another row holds that id, the schedule takes the
    // id of a new row and its stored events move along, in one transaction; one that failed keeps its id.
    virtual void AddSchedules(CQKVCalendarSchedules* pSchedules);
    // Rewrites the schedules whose name or custom properties differ from the stored ones.
    virtual void UpdateSchedules(CQKVCalendarSchedules* pSchedules, CQKVCalendarSchedules* pStoredSchedules);
    virtual void DeleteSchedules(const CUIntArray& arIDs);
    // A new schedule (one reference for the caller), or NULL.
    virtual CQKVCalendarSchedule* ReadScheduleFromRecordset(ADODB::Recordset* pRecordset);
    virtual BOOL BindRecurrenceOptions(CADOCommand* pCommand, CQKVCalendarRecurrencePattern* pPattern);

    // Field readers: the default for a missing column, NULL, no current row or a value that does
    // not convert.
    static LONG AFX_CDECL GetFieldLong(ADODB::Recordset* pRecordset, LPCWSTR pszName, LONG nDefault);
    static DATE AFX_CDECL GetFieldDate(ADODB::Recordset* pRecordset, LPCWSTR pszName, DATE dtDefault);
    static CString AFX_CDECL GetFieldString(ADODB::Recordset* pRecordset, LPCWSTR pszName, LPCWSTR pszDefault);
    static CString AFX_CDECL VariantToString(COleVariant value, LPCWSTR pszDefault);
    static COleVariant AFX_CDECL MakeTextVariant(const CString& str);

protected:
    BOOL CompleteOpen();
    // Adds the tables the database lacks (never changes an existing one) and the indexes of the
    // day queries.
    BOOL EnsureTables(const ADODB::ConnectionPtr& pConnection);
    // FALSE for a damaged file: some of the calendar's tables without the others, or a table without
    // a column the statements use. (Either would open as an emptier calendar, or fail each save.)
    static BOOL AFX_CDECL CheckTables(const ADODB::ConnectionPtr& pConnection);
    static BOOL AFX_CDECL TableExists(ADOX::Catalog& catalog, LPCWSTR pszTable);
    static void AFX_CDECL CreateEventTable(ADOX::Catalog& catalog);
    static void AFX_CDECL CreateRecurrencePatternTable(ADOX::Catalog& catalog);
    static void AFX_CDECL CreateSchedulesTable(ADOX::Catalog& catalog);
    static void AFX_CDECL CreateOptionsTable(ADOX::Catalog& catalog);
    void ReleaseCommands();
    static void AFX_CDECL TraceConnectionErrors(ADODB::Connection* pConnection);
    static void AFX_CDECL TraceComError(const ADODB::Exception& e);

    // The events of the cached-day-free stretch around nDay go into the day cache at once.
    void PrefetchDays(int nDay);
    // Where the columns of an event row are in a record set (-1 where one is missing), found once for
    // all its rows instead of by name for each field of each row.
    struct CEventColumns
    {
        explicit CEventColumns(ADODB::Recordset* pRecordset);
        long nEventID, nStart, nEnd, nState, nAllDay, nSubject, nLocation, nBody, nSoundFile, nBusyStatus,
            nImportance, nLabelID, nScheduleID, nCreated, nModified, nMeeting, nPrivate, nReminder, nMinutes,
            nProperties, nPatternID, nDeleted, nStartOrig, nEndOrig;
    };
    // ReadEventFromRecordset with the columns found already.
    CQKVCalendarEventPtr ReadEventFromRow(ADODB::Recordset* pRecordset, const CEventColumns& columns, BOOL bException);
    // A master row read for ReadSeries: where its event is in the list read, and its pattern's id.
    struct CSeriesRow
    {
        int nIndex;
        DWORD dwPatternID;
    };
    // The events of the rows of pRecordset (normal and master rows); closes the record set. Without
    // pSeries each carries its recurrence state for the base to resolve. With pSeries (the caller
    // resolves the rows at once) none does: master rows are read as normal events and listed there, for
    // ReadSeries; with bSkipCached too (rows for the day cache) the series the cache holds already are
    // left out.
    void ReadEventRows(ADODB::Recordset* pRecordset, CQKVCalendarEvents* pEvents, BOOL bSkipCached,
                       std::vector<CSeriesRow>* pSeries = NULL);
    // The events of the rows of pRecordset with their series resolved (ReadEventRows and ReadSeries), as
    // the base would resolve them, but with the patterns and exceptions of many series read by one
    // statement each instead of two statements per series; closes the record set.
    void ReadResolvedEventRows(ADODB::Recordset* pRecordset, CQKVCalendarEvents* pEvents);
    // Makes the listed masters series, as resolving the rows' recurrence state one by one would, but
    // reading the patterns and exceptions of many series with one statement each. A master whose
    // pattern could not be read stays a normal event, as it would there.
    void ReadSeries(CQKVCalendarEvents* pEvents, const std::vector<CSeriesRow>& series);
    // The pattern of the current row of a pattern record set, without its exceptions; NULL when a
    // required column holds no usable value or the options do not read. Lets a database error pass.
    CQKVCalendarRecurrencePatternPtr ReadPatternFromRow(ADODB::Recordset* pRecordset, DWORD dwPatternID);
    // Sets the exception of the current row of an exceptions record set into pPattern, unless the row
    // is no exception or lacks its original times.
    void ReadExceptionRow(ADODB::Recordset* pRecordset, const CEventColumns& columns,
                          CQKVCalendarRecurrencePattern* pPattern);
    void BindEventParameters(CADOCommand* pCommand, CQKVCalendarEvent* pEvent);
    // FALSE when the recurrence options could not be bound.
    BOOL BindPatternParameters(CADOCommand* pCommand, CQKVCalendarRecurrencePattern* pPattern);
    // The id of the row this connection inserted last, read into rdwID; FALSE when there is none.
    BOOL ReadInsertedID(DWORD& rdwID);
    // Runs the writes of fnWrite (FALSE or a database error: failed) in one transaction, committed
    // only when all were written; FALSE when anything failed, the commit included.
    BOOL WriteInTransaction(const std::function<BOOL()>& fnWrite);
    // A store operation in one transaction (or in the one open), rolled back when it failed unless
    // bKeepPartial; a failed commit fails it and empties the cache, which may hold what it stored.
    BOOL StoreInTransaction(const std::function<BOOL()>& fnStore, BOOL bKeepPartial = FALSE);
    // The reads of one operation in one read transaction of the file (unless one is open): a statement
    // outside a transaction locks and unlocks the file and looks for a journal left by a crash, several
    // calls to the file system each, and an operation may run a thousand statements.
    class CReadTransaction
    {
    public:
        explicit CReadTransaction(CQKVCalendarDatabaseDataProvider* pProvider);
        ~CReadTransaction();

    private:
        ADODB::Connection* m_pConnection;
    };
    // A short-lived command of the provider's connection.
    CQKVSmartPtrInternalT<CADOCommand> MakeCommand(LPCWSTR pszText);

    ADODB::ConnectionPtr m_pConnection;
    BOOL m_bCloseConnection;
    // When the provider last opened. An event read carries it as its last change when it was stored
    // before: as with a calendar file, what the calendar missed while it was closed is not reminded.
    // It lives in the events read alone; every write stores the time of that write.
    COleDateTime m_dtOpened;

    CADOCommand* m_pcmdAddEvent;
    CADOCommand* m_pcmdDeleteEvent;
    CADOCommand* m_pcmdUpdateEvent;
    CADOCommand* m_pcmdGetDayEvents;
    CADOCommand* m_pcmdGetRExceptions;
    CADOCommand* m_pcmdGetEvent;
    CADOCommand* m_pcmdAddPattern;
    CADOCommand* m_pcmdDeletePattern;
    CADOCommand* m_pcmdUpdatePattern;
    CADOCommand* m_pcmdGetPattern;
    CADOCommand* m_pcmdDeleteAllEvents;
    CADOCommand* m_pcmdDeleteAllPatterns;
    CADOCommand* m_pcmdDeleteAllOptions;
    CADOCommand* m_pcmdGetOptions;
    CADOCommand* m_pcmdAddOptions;
    CADOCommand* m_pcmdAddSchedule;
    CADOCommand* m_pcmdUpdateSchedule;
    CADOCommand* m_pcmdGetPeriodEvents;   // the day query over a stretch of days, for the day cache
    CADOCommand* m_pcmdGetPatterns;       // the patterns of many series at once
    CADOCommand* m_pcmdGetPatternsExceptions;
};
