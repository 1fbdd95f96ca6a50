// The database provider's tables and statements: the columns of the four tables as they are created,
// and the Jet SQL texts with their parameters, in the order in which the parameters bind; and the
// provider's catch clauses.
#pragma once

#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"

namespace QKVCalendarDatabaseStatements
{
// One column of a table as it is created (the first column of each table is its counter and key).
struct CTableColumn
{
    LPCWSTR pszName;
    ADODB::DataTypeEnum eType;
    long nDefinedSize;
    int nNullable;          // -1 not set, else the value of "Nullable"
    bool bDefaultZero;      // "Default" 0
    LPCWSTR pszDescription; // NULL: not set
};

extern const CTableColumn kEventTable[24];
extern const CTableColumn kPatternTable[17];
extern const CTableColumn kSchedulesTable[4];
extern const CTableColumn kOptionsTable[3];
// The indexes of the day queries and of the look-ups by pattern (made when missing).
extern const LPCWSTR kIndexes[3];

// The initial value of every text parameter (each operation sets its texts before it executes).
extern const LPCWSTR kTextPlaceholder;

CString EventInsertText();
CString EventUpdateText();
// The normal and master events of a day (parameter "prm_DayDate"), or of the days from
// "prm_FirstDay" to "prm_LastDay" less the series that do not lie within the days "prm_SeriesFrom" to
// "prm_SeriesTo" (those the day cache holds already).
CString DayEventsText();
CString PeriodEventsText();
CString EventByIdText();
CString ExceptionsText();
CString AllEventsText();
CString PatternInsertText();
CString PatternUpdateText();
CString PatternByIdText();
// The patterns, and the exceptions ordered by pattern and event id, of up to kPatternBatch patterns
// at once: that many "?" markers, each bound to a pattern id (repeat one to ask for fewer).
const int kPatternBatch = 64;
CString PatternsByIdsText();
CString ExceptionsOfPatternsText();
// The normal and master events whose reminders fall due up to "prm_WindowEnd".
CString UpcomingText();

// The places of the event parameters in the insert and the update (the update's key after them), as
// CreateEventParameters makes them: a writer of many rows sets them by place, not by name.
enum EEventParameter
{
    eventStart,
    eventEnd,
    eventState,
    eventAllDay,
    eventSubject,
    eventLocation,
    eventSoundFile,
    eventBody,
    eventCreated,
    eventModified,
    eventBusyStatus,
    eventImportance,
    eventLabelID,
    eventPatternID,
    eventScheduleID,
    eventDeleted,
    eventStartOrig,
    eventEndOrig,
    eventMeeting,
    eventPrivate,
    eventReminder,
    eventMinutes,
    eventProperties,
    eventParameterCount,
    eventKey = eventParameterCount
};

// The 23 event parameters (and "prm_EventID" for the update), the 16 pattern parameters (and
// "prm_RecurrencePatternID").
void CreateEventParameters(CQKVCalendarDatabaseDataProvider::CADOCommand* pCommand, BOOL bUpdate);
void CreatePatternParameters(CQKVCalendarDatabaseDataProvider::CADOCommand* pCommand, BOOL bUpdate);
} // namespace QKVCalendarDatabaseStatements

// The provider's catch clauses, for members whose m_pConnection is the connection in use. An error of
// the database layer is traced with the connection's errors; with _ALL a framework exception is also
// stopped there. Either way the member goes on after the try, to its failure value: no error leaves the
// provider.
#define QKV_DB_CATCH_TRACED                                                                                         \
    catch (const ADODB::Exception& e)                                                                               \
    {                                                                                                               \
        TraceConnectionErrors(m_pConnection.get());                                                                 \
        TraceComError(e);                                                                                           \
    }
#define QKV_DB_CATCH_ALL                                                                                            \
    QKV_DB_CATCH_TRACED                                                                                             \
    catch (CException * pException)                                                                                 \
    {                                                                                                               \
        pException->Delete();                                                                                       \
    }
