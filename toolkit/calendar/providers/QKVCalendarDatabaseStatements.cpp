/*
 * Holds the column layouts and indexes of a calendar database and builds the SQL texts that read
 * and write its events and recurrence patterns. One parameter list per written table drives the
 * PARAMETERS clause, the UPDATE text and the ADO parameters, so their order agrees; the INSERT
 * column lists are written out by hand and have to follow it. Reading is split: day and period
 * queries give normal and master rows, while patterns and exceptions are fetched by pattern
 * number. Nothing here runs a statement or keeps changing state: the functions return a new
 * CString or add parameters to the command passed in.
 */
#include "calendar/providers/QKVCalendarDatabaseStatements.h"

#include "calendar/model/QKVCalendarEvent.h"

using namespace ADODB;

namespace QKVCalendarDatabaseStatements
{
// EventID is the one column here that kEventParameters leaves out, so 24 columns face 23
// parameters. ISRecurrenceExceptionDeleted differs from the spelling in the statements only in
// case, which SQL ignores in unquoted names.
const CTableColumn kEventTable[24] = {
    {L"EventID", adInteger, 0, -1, false, NULL},
    {L"StartDateTime", adDate, 0, 1, false, NULL},
    {L"EndDateTime", adDate, 0, 1, false, NULL},
    {L"RecurrenceState", adInteger, 0, 0, true, L"normal - 0, master 1, exception 3"},
    {L"IsAllDayEvent", adInteger, 0, 1, true, L"all day event 1, 0 - otherwise"},
    {L"Subject", adLongVarWChar, 0, 1, false, NULL},
    {L"Location", adLongVarWChar, 0, 1, false, NULL},
    {L"RemainderSoundFile", adVarWChar, 255, 1, false, NULL},
    {L"Body", adLongVarWChar, 0, 1, false, NULL},
    {L"Created", adDate, 0, 1, false, NULL},
    {L"Modified", adDate, 0, 1, false, NULL},
    {L"BusyStatus", adInteger, 0, 1, true, NULL},
    {L"ImportanceLevel", adInteger, 0, 1, true, NULL},
    {L"LabelID", adInteger, 0, 1, true, NULL},
    {L"RecurrencePatternID", adInteger, 0, 1, true, NULL},
    {L"ScheduleID", adInteger, 0, 1, true, NULL},
    {L"ISRecurrenceExceptionDeleted", adInteger, 0, 1, true, NULL},
    {L"RExceptionStartTimeOrig", adDate, 0, 1, false, NULL},
    {L"RExceptionEndTimeOrig", adDate, 0, 1, false, NULL},
    {L"IsMeeting", adInteger, 0, 1, true, NULL},
    {L"IsPrivate", adInteger, 0, 1, true, NULL},
    {L"IsReminder", adInteger, 0, 1, true, NULL},
    {L"ReminderMinutesBeforeStart", adInteger, 0, 1, true, NULL},
    {L"CustomPropertiesXMLData", adLongVarWChar, 0, -1, false, NULL},
};

// Event and pattern rows point at each other: MasterEventID names the master event, and
// RecurrencePatternID in Event names the pattern. The insert texts supply no key, so whichever row
// is inserted first cannot yet hold the number of the other.
const CTableColumn kPatternTable[17] = {
    {L"RecurrencePatternID", adInteger, 0, -1, false, NULL},
    {L"PatternStartDateTime", adDate, 0, 1, false, NULL},
    {L"PatternEndDateTime", adDate, 0, 1, false, NULL},
    {L"StartDateTime", adDate, 0, 1, false, NULL},
    {L"Duration", adInteger, 0, 1, true, NULL},
    {L"EndAfterOccurrence", adInteger, 0, 1, true, NULL},
    {L"UseEnd", adInteger, 0, 1, true, NULL},
    {L"RecurrenceTypeID", adInteger, 0, 1, true, L"QKVCalendarEventRecurrenceType"},
    {L"OccurrenceInterval", adInteger, 0, 1, true, L"occurs evere Nth (day, week, month)"},
    {L"DayOfWeekMask", adInteger, 0, 1, true, L"stores weeks day (for  weeks, month) in packed form"},
    {L"DayOfMonth", adInteger, 0, 1, true, L"day of month number (for monthly, yearly)"},
    {L"MonthOfYear", adInteger, 0, 1, true, L"for yearly: (month number mapped to month name)"},
    {L"IsEveryWeekDay", adInteger, 0, 1, true, L"For daily: is occured each weekday"},
    {L"DayOccurrenceTypeID", adInteger, 0, 1, true,
     L"Day occurrence:  first, second, third, fourth or last occurrence of day  ( WhichDay)"},
    {L"DayMask", adInteger, 0, 1, true, NULL},
    {L"MasterEventID", adInteger, 0, 1, true, L"EventID of master event"},
    {L"CustomPropertiesXMLData", adLongVarWChar, 0, -1, false, NULL},
};

const CTableColumn kSchedulesTable[4] = {
    {L"ScheduleID", adInteger, 0, -1, false, NULL},
    {L"Name", adVarWChar, 255, 1, false, NULL},
    {L"CustomPropertiesXMLData", adLongVarWChar, 0, 1, false, NULL},
    {L"Modified", adDate, 0, 1, false, NULL},
};

const CTableColumn kOptionsTable[3] = {
    {L"OptionsID", adInteger, 0, -1, false, NULL},
    {L"SaveDateTime", adDate, 0, 1, false, NULL},
    {L"XMLData", adLongVarWChar, 0, -1, false, NULL},
};

// Days by state and start (the end beside them, so rows outside the day are passed over in the index);
// the longest span per state bounds how far back a start may lie; exceptions by pattern.
const LPCWSTR kIndexes[3] = {
    L"CREATE INDEX IF NOT EXISTS EventDays ON Event (RecurrenceState, StartDateTime, EndDateTime)",
    L"CREATE INDEX IF NOT EXISTS EventSpans ON Event (RecurrenceState, (EndDateTime - StartDateTime))",
    L"CREATE INDEX IF NOT EXISTS EventPatterns ON Event (RecurrencePatternID, RecurrenceState)",
};

// Initial value of the text parameters in CreateParameters; it only gives them a string variant to
// start from and is 37 characters long.
const LPCWSTR kTextPlaceholder = L"abcdefghabcdefghabcdefghabcdefghabcde";

namespace
{
// The values index the name array in KindName, so a kind added or moved here needs the same change
// there. CreateParameters treats anything other than a date or an integer as a string.
enum EKind
{
    kindDate,
    kindInteger,
    kindText,
    kindCharacter
};

struct CParameter
{
    // Serves twice: as the column name in UPDATE and, with "prm_" in front, as the parameter name
    // in the SQL text.
    LPCWSTR pszColumn;
    EKind eKind;
    LPCWSTR pszAdoName;   // the command's name where it is not "prm_" and the column
};

// The order is binding: the PARAMETERS clause, the ADO parameters, the column and value lists in
// EventInsertText and the EEventParameter indexes all rely on it. The key is not listed because an
// insert does not supply it; an update appends it as the 24th parameter.
const CParameter kEventParameters[] = {
    {L"StartDateTime", kindDate, NULL},
    {L"EndDateTime", kindDate, NULL},
    {L"RecurrenceState", kindInteger, NULL},
    {L"IsAllDayEvent", kindInteger, NULL},
    {L"Subject", kindText, NULL},
    {L"Location", kindText, NULL},
    {L"RemainderSoundFile", kindCharacter, NULL},
    {L"Body", kindText, NULL},
    {L"Created", kindDate, NULL},
    {L"Modified", kindDate, NULL},
    {L"BusyStatus", kindInteger, NULL},
    {L"ImportanceLevel", kindInteger, NULL},
    {L"LabelID", kindInteger, NULL},
    {L"RecurrencePatternID", kindInteger, NULL},
    {L"ScheduleID", kindInteger, NULL},
    {L"IsRecurrenceExceptionDeleted", kindInteger, NULL},
    {L"RExceptionStartTimeOrig", kindDate, NULL},
    {L"RExceptionEndTimeOrig", kindDate, NULL},
    {L"IsMeeting", kindInteger, NULL},
    {L"IsPrivate", kindInteger, NULL},
    {L"IsReminder", kindInteger, NULL},
    {L"ReminderMinutesBeforeStart", kindInteger, NULL},
    {L"CustomPropertiesXMLData", kindText, NULL},
};

// Compares the counts only. Two entries swapped here, or in the enumeration, still compile and
// would put values into the wrong columns.
static_assert(_countof(kEventParameters) == eventParameterCount, "EEventParameter follows kEventParameters");

// Two names on the command's side differ from the clause's; the place in the clause decides.
const CParameter kPatternParameters[] = {
    {L"PatternStartDateTime", kindDate, NULL},
    {L"PatternEndDateTime", kindDate, NULL},
    {L"StartDateTime", kindDate, NULL},
    {L"Duration", kindInteger, NULL},
    {L"EndAfterOccurrence", kindInteger, L"prm_EndAfterOccurrences"},
    {L"UseEnd", kindInteger, NULL},
    {L"RecurrenceTypeID", kindInteger, NULL},
    {L"OccurrenceInterval", kindInteger, NULL},
    {L"DayOfWeekMask", kindInteger, NULL},
    {L"DayOfMonth", kindInteger, NULL},
    {L"MonthOfYear", kindInteger, NULL},
    {L"IsEveryWeekDay", kindInteger, NULL},
    {L"DayOccurrenceTypeID", kindInteger, L"prm_DayOccurrenceType"},
    {L"DayMask", kindInteger, NULL},
    {L"MasterEventID", kindInteger, NULL},
    {L"CustomPropertiesXMLData", kindText, NULL},
};

// Gives the type word for the PARAMETERS clause. There is no range check, so eKind must be one of
// the four enumerators.
LPCWSTR KindName(EKind eKind)
{
    static const LPCWSTR s_apsz[] = {L"DateTime", L"Integer", L"TEXT", L"CHARACTER"};
    return s_apsz[eKind];
}

// Declares the parameters in array order and puts the key, if any, last. With pszKey L"EventID"
// the event clause runs from "PARAMETERS prm_StartDateTime DateTime, prm_EndDateTime DateTime" to
// "prm_EventID Integer;". A NULL key, as the inserts pass, leaves that last entry out. Names come
// from pszColumn, not pszAdoName, because the statement body uses the same names.
template <size_t N>
CString ParametersClause(const CParameter (&params)[N], LPCWSTR pszKey)
{
    CString str = L"PARAMETERS ";
    for (size_t i = 0; i < N; i++)
        str += (i ? L", prm_" : L"prm_") + CString(params[i].pszColumn) + L" " + KindName(params[i].eKind);
    if (pszKey)
        str += CString(L", prm_") + pszKey + L" Integer";
    return str + L";";
}

// Builds clause, SET list and WHERE from one array, so a column added to the array reaches the
// update without further work. pszKey must not be NULL here, since the WHERE condition that limits
// the update to one row is made from it.
template <size_t N>
CString UpdateText(LPCWSTR pszTable, const CParameter (&params)[N], LPCWSTR pszKey)
{
    CString strSet;
    for (size_t i = 0; i < N; i++)
        strSet += (i ? L", " : L"") + CString(params[i].pszColumn) + L" = prm_" + params[i].pszColumn;
    return ParametersClause(params, pszKey) + L" UPDATE " + pszTable + L" SET " + strSet + L" WHERE " + pszKey +
           L" = prm_" + pszKey;
}

// Adds the parameters in the order in which ParametersClause declares them, the key last. The
// order has to match because values are paired by place: the fifth pattern parameter is
// prm_EndAfterOccurrences here but prm_EndAfterOccurrence in the text.
template <size_t N>
void CreateParameters(CQKVCalendarDatabaseDataProvider::CADOCommand* pCommand, const CParameter (&params)[N],
                      LPCWSTR pszKey)
{
    for (size_t i = 0; i < N; i++)
    {
        CString strName = params[i].pszAdoName ? CString(params[i].pszAdoName) : L"prm_" + CString(params[i].pszColumn);
        switch (params[i].eKind)
        {
        case kindDate:
            // Dates start from the same integer zero as the numbers; the declared type adDate
            // makes the parameter a date.
            pCommand->CreateParameter(strName, adDate, adParamInput, -1, COleVariant(0L));
            break;
        case kindInteger:
            pCommand->CreateParameter(strName, adInteger, adParamInput, -1, COleVariant(0L));
            break;
        default:
            // Text and character kinds both end up as adBSTR. Only the sound file gets a size,
            // 255, equal to the width of its column in kEventTable; the test is by name, so
            // renaming that column means changing this line too.
            pCommand->CreateParameter(strName, adBSTR, adParamInput, strName == L"prm_RemainderSoundFile" ? 255 : 0,
                                      COleVariant(kTextPlaceholder));
            break;
        }
    }
    // Must stay after the loop: the clause declares the key last, and an earlier place would shift
    // the values that follow.
    if (pszKey)
        pCommand->CreateParameter(L"prm_" + CString(pszKey), adInteger, adParamInput, -1, COleVariant(0L));
}

// Includes the FROM, so callers append only a WHERE. The two original-time columns of exceptions
// are missing, which puts IsMeeting at position 17 counted from 0, against 19 in
// kExceptionColumns; code reading by position cannot share one set of numbers for both.
const wchar_t kDayColumns[] =
    L"EventID, StartDateTime, EndDateTime, RecurrenceState, IsAllDayEvent, Subject, Location, RemainderSoundFile, "
    L"Body, Created, Modified, BusyStatus, ImportanceLevel, LabelID, RecurrencePatternID, ScheduleID, "
    L"IsRecurrenceExceptionDeleted, IsMeeting, IsPrivate, IsReminder, ReminderMinutesBeforeStart, "
    L"CustomPropertiesXMLData FROM Event";

// The normal and master rows touching the days from pszFirst to pszLast (parameter names). The
// conditions after the first three change no result: a row found by them starts before the day
// after the last and ends after the day before the first, so it starts no longer before the first
// day than the longest span of its state; they only let the day index find it. With pszSeriesFrom
// and pszSeriesTo, master rows are left out unless they start on or after the first and end on or
// before the second (days): the series the reader holds already. Their start bounds the index range
// too (a start on that day or later is past the day before it).
CString DayConditions(LPCWSTR pszFirst, LPCWSTR pszLast, LPCWSTR pszSeriesFrom = NULL, LPCWSTR pszSeriesTo = NULL)
{
    // Whole days are compared, so an event touching a day at any hour counts. With first and last
    // day both 100, an event from 97.6 to 100.1 is found, since 97 <= 100 and 100 <= 100.
    CString str;
    str.Format(L"WHERE DateValue(StartDateTime) <= DateValue(%s) AND DateValue(%s) <= DateValue(EndDateTime) AND "
               L"(RecurrenceState = %d OR RecurrenceState = %d)",
               pszLast, pszFirst, qkvCalendarRecurrenceNotRecurring, qkvCalendarRecurrenceMaster);
    CString strRanges;
    // One range per state, because the longest span is looked up per state. A single limit would
    // let one long series widen the search among normal events.
    for (int nState : {(int)qkvCalendarRecurrenceNotRecurring, (int)qkvCalendarRecurrenceMaster})
    {
        CString strLowest;
        // With first day 100 and a longest span of 2.5 the limit is 96.5, which still admits the
        // event starting at 97.6. If no row has this state, MAX gives NULL and the range matches
        // nothing, which loses no row.
        strLowest.Format(L"DateValue(%s) - 1 - (SELECT MAX(EndDateTime - StartDateTime) FROM Event WHERE "
                         L"RecurrenceState = %d)",
                         pszFirst, nState);
        CString strHeld;
        // Normal rows are never cut by the series bounds. Only pszSeriesFrom is tested, so
        // pszSeriesTo must be given along with it.
        if (nState == qkvCalendarRecurrenceMaster && pszSeriesFrom)
        {
            // The later of the two limits wins: with series from day 90, first day 100 and a
            // longest span of 30, MAX(89, 69) gives 89. The inner text is passed as a separate
            // CString because Format rewrites strLowest while it reads its arguments.
            strLowest.Format(L"MAX(%s - 1, %s)", pszSeriesFrom, (LPCWSTR)CString(strLowest));
            // With series bounds 90 and 120, a series from 95 to 110 is returned, while one from
            // 80 to 200 is left out.
            strHeld.Format(L" AND DateValue(StartDateTime) >= %s AND DateValue(EndDateTime) <= %s", pszSeriesFrom,
                           pszSeriesTo);
        }
        CString strRange;
        // The upper limit is the midnight after the last day, exclusive, so a start late on the
        // last day still falls inside.
        strRange.Format(L"(RecurrenceState = %d AND StartDateTime < DateValue(%s) + 1 AND StartDateTime > %s%s)", nState,
                        pszLast, (LPCWSTR)strLowest, (LPCWSTR)strHeld);
        strRanges += (strRanges.IsEmpty() ? L"" : L" OR ") + strRange;
    }
    // The outer parentheses are needed because AND binds tighter than OR; without them the second
    // range would bypass the day conditions.
    return str + L" AND (" + strRanges + L")";
}
} // namespace

// The two insert texts are the fixed wire texts, spaced as they always were (no blank before "Body",
// none after "RecurrencePattern" and "VALUES"); their columns are those of the parameters, in order.
CString EventInsertText()
{
    // A new column has to be added at the same place in three lists: kEventParameters, the column
    // names and the VALUES names. The clause has no key, so the matching command comes from
    // CreateEventParameters with bUpdate FALSE.
    return ParametersClause(kEventParameters, NULL) +
           L" INSERT INTO Event ( StartDateTime, EndDateTime, RecurrenceState, IsAllDayEvent, Subject, Location, "
           L"RemainderSoundFile,Body, Created, Modified, BusyStatus, ImportanceLevel, LabelID, RecurrencePatternID, "
           L"ScheduleID, IsRecurrenceExceptionDeleted, RExceptionStartTimeOrig, RExceptionEndTimeOrig, IsMeeting, "
           L"IsPrivate, IsReminder, ReminderMinutesBeforeStart, CustomPropertiesXMLData)"
           L" VALUES ( prm_StartDateTime, prm_EndDateTime, prm_RecurrenceState, prm_IsAllDayEvent, prm_Subject, "
           L"prm_Location, prm_RemainderSoundFile, prm_Body, prm_Created, prm_Modified, prm_BusyStatus, "
           L"prm_ImportanceLevel, prm_LabelID, prm_RecurrencePatternID, prm_ScheduleID, "
           L"prm_IsRecurrenceExceptionDeleted, prm_RExceptionStartTimeOrig, prm_RExceptionEndTimeOrig, "
           L"prm_IsMeeting, prm_IsPrivate, prm_IsReminder, prm_ReminderMinutesBeforeStart, "
           L"prm_CustomPropertiesXMLData)";
}

// Writes all 23 listed columns, changed or not, so the command must carry the full set of values
// and not just the altered ones.
CString EventUpdateText()
{
    return UpdateText(L"Event", kEventParameters, L"EventID");
}

// The values use the clause names, among them prm_EndAfterOccurrence and prm_DayOccurrenceTypeID,
// which the command knows under other names. Correct values therefore depend on the same order in
// both.
CString PatternInsertText()
{
    return ParametersClause(kPatternParameters, NULL) +
           L" INSERT INTO RecurrencePattern( PatternStartDateTime, PatternEndDateTime, StartDateTime, Duration, "
           L"EndAfterOccurrence, UseEnd, RecurrenceTypeID, OccurrenceInterval, DayOfWeekMask, DayOfMonth, "
           L"MonthOfYear, IsEveryWeekDay, DayOccurrenceTypeID, DayMask, MasterEventID, CustomPropertiesXMLData )"
           L" VALUES( prm_PatternStartDateTime, prm_PatternEndDateTime, prm_StartDateTime, prm_Duration, "
           L"prm_EndAfterOccurrence, prm_UseEnd, prm_RecurrenceTypeID, prm_OccurrenceInterval, prm_DayOfWeekMask, "
           L"prm_DayOfMonth, prm_MonthOfYear, prm_IsEveryWeekDay, prm_DayOccurrenceTypeID, prm_DayMask, "
           L"prm_MasterEventID, prm_CustomPropertiesXMLData )";
}

// Takes 17 parameters: the 16 of kPatternParameters, then RecurrencePatternID for the WHERE.
CString PatternUpdateText()
{
    return UpdateText(L"RecurrencePattern", kPatternParameters, L"RecurrencePatternID");
}

// bUpdate must agree with the text in use: TRUE for EventUpdateText, which needs the trailing
// EventID, and FALSE for EventInsertText, which has no place for it.
void CreateEventParameters(CQKVCalendarDatabaseDataProvider::CADOCommand* pCommand, BOOL bUpdate)
{
    CreateParameters(pCommand, kEventParameters, bUpdate ? L"EventID" : NULL);
}

void CreatePatternParameters(CQKVCalendarDatabaseDataProvider::CADOCommand* pCommand, BOOL bUpdate)
{
    CreateParameters(pCommand, kPatternParameters, bUpdate ? L"RecurrencePatternID" : NULL);
}

// The single day serves as both first and last day. No series bounds are passed, so every master
// row touching the day is returned, with its pattern number but without its occurrences worked
// out.
CString DayEventsText()
{
    return CString(L"PARAMETERS prm_DayDate DateTime; SELECT ") + kDayColumns + L" " +
           DayConditions(L"prm_DayDate", L"prm_DayDate");
}

// Values go in clause order: first day, last day, series from, series to. The WHERE mentions
// prm_LastDay before prm_FirstDay, so the order of use there is no guide.
CString PeriodEventsText()
{
    return CString(L"PARAMETERS prm_FirstDay DateTime, prm_LastDay DateTime, prm_SeriesFrom DateTime, prm_SeriesTo "
                   L"DateTime; SELECT ") +
           kDayColumns + L" " + DayConditions(L"prm_FirstDay", L"prm_LastDay", L"prm_SeriesFrom", L"prm_SeriesTo");
}

// There is no condition on the state, so an exception row can be returned too, but without its
// original start and end times.
CString EventByIdText()
{
    return CString(L"SELECT ") + kDayColumns + L" WHERE EventID = ?";
}

namespace
{
const wchar_t kExceptionColumns[] =
    L"EventID, StartDateTime, EndDateTime, RecurrenceState, IsAllDayEvent, Subject, Location, RemainderSoundFile, "
    L"Body, Created, Modified, BusyStatus, ImportanceLevel, LabelID, RecurrencePatternID, ScheduleID, "
    L"IsRecurrenceExceptionDeleted, RExceptionStartTimeOrig, RExceptionEndTimeOrig, IsMeeting, IsPrivate, IsReminder, "
    L"ReminderMinutesBeforeStart, CustomPropertiesXMLData FROM Event";

// The key comes first, then the columns in the order of kPatternParameters, so a parameter at
// index i is read back at position i + 1.
const wchar_t kPatternColumns[] =
    L"RecurrencePatternID, PatternStartDateTime, PatternEndDateTime, StartDateTime, Duration, EndAfterOccurrence, "
    L"UseEnd, RecurrenceTypeID, OccurrenceInterval, DayOfWeekMask, DayOfMonth, MonthOfYear, IsEveryWeekDay, "
    L"DayOccurrenceTypeID, DayMask, MasterEventID, CustomPropertiesXMLData FROM RecurrencePattern";

// "( ?, ?, ... )" with kPatternBatch markers.
CString PatternIdList()
{
    CString str = L"(";
    for (int i = 0; i < kPatternBatch; i++)
        str += i ? L", ?" : L" ?";
    return str + L" )";
}
} // namespace

// Deleted exceptions are not filtered out: they carry IsRecurrenceExceptionDeleted, and the reader
// needs them to know which occurrences to drop.
CString ExceptionsText()
{
    CString str;
    str.Format(L"SELECT %s WHERE RecurrencePatternID = ? AND RecurrenceState = %d", kExceptionColumns,
               qkvCalendarRecurrenceException);
    return str;
}

CString ExceptionsOfPatternsText()
{
    // The order of one pattern's exceptions is that of the query of a single pattern (its index gives
    // them by event id): a later exception of the same occurrence replaces an earlier one.
    CString str;
    // Sorting by pattern first keeps the rows of one pattern together: events 12 and 40 of pattern
    // 5 come before event 7 of pattern 9, so a reader can work through them group by group.
    str.Format(L"SELECT %s WHERE RecurrenceState = %d AND RecurrencePatternID IN %s ORDER BY RecurrencePatternID, "
               L"EventID",
               kExceptionColumns, qkvCalendarRecurrenceException, (LPCWSTR)PatternIdList());
    return str;
}

// No order is requested and an id without a pattern gives no row, so results have to be matched by
// the RecurrencePatternID in the first column, not by their place in the batch.
CString PatternsByIdsText()
{
    return CString(L"SELECT ") + kPatternColumns + L" WHERE RecurrencePatternID IN " + PatternIdList();
}

// Exceptions are left out and have to be read through their pattern. The star returns columns in
// the order of the stored table, which is not that of kDayColumns.
CString AllEventsText()
{
    CString str;
    str.Format(L"SELECT * FROM Event WHERE RecurrenceState = %d OR RecurrenceState = %d",
               qkvCalendarRecurrenceNotRecurring, qkvCalendarRecurrenceMaster);
    return str;
}

CString PatternByIdText()
{
    return CString(L"SELECT ") + kPatternColumns + L" WHERE RecurrencePatternID = ?";
}

// A row qualifies once its start less its reminder minutes is not after prm_WindowEnd: a 10:00
// start with 15 minutes gives 09:45, which passes for a window ending at 09:50 but not at 09:40.
// There is no lower limit, so past events with a reminder also come back. A master whose own
// reminder is off is still taken if an exception of its pattern has one due; the final time
// condition applies to the master row as well.
CString UpcomingText()
{
    CString str = L"PARAMETERS prm_WindowEnd DateTime; "
                  L"SELECT * FROM Event WHERE (RecurrenceState = $normal$ OR RecurrenceState = $master$ ) AND "
                  L"( IsReminder <> 0 OR ( RecurrenceState = $master$ AND RecurrencePatternID IN ( SELECT "
                  L"RecurrencePatternID FROM Event WHERE RecurrenceState = $exception$ And IsReminder <> 0 AND "
                  L"DATEADD(\"n\", -1 * ReminderMinutesBeforeStart, StartDateTime) <= prm_WindowEnd ) ) ) AND "
                  L"DATEADD(\"n\", -1 * ReminderMinutesBeforeStart, StartDateTime) <= prm_WindowEnd";
    CString strState;
    strState.Format(L"%d", qkvCalendarRecurrenceNotRecurring);
    // Replace changes all occurrences, which matters for $master$, used twice in the text; Format
    // would need an argument for each use, in the right order.
    str.Replace(L"$normal$", strState);
    strState.Format(L"%d", qkvCalendarRecurrenceMaster);
    str.Replace(L"$master$", strState);
    strState.Format(L"%d", qkvCalendarRecurrenceException);
    str.Replace(L"$exception$", strState);
    return str;
}
} // namespace QKVCalendarDatabaseStatements
