// The rule of a recurring series and its exceptions.
//
// A pattern says when the occurrences start in the day, how long they last, how they repeat, from
// which date and until when. It keeps the series' exceptions (changed or deleted occurrences, events
// in the exception state), the reminder state of single occurrences and its own custom properties.
// A data provider creates it and stores it under its pattern id; the master event of the series
// holds it. The expansion of the rule into dates and occurrence events lives in
// QKVCalendarRecurrenceExpansion.cpp.
// Split over QKVCalendarRecurrencePattern.cpp, QKVCalendarRecurrenceExpansion.cpp (occurrences).
#pragma once

#include <framework/CmdTarget.h>
#include <framework/OleDateTime.h>
#include <framework/Collections.h>

#include "common/QKVSmartPtr.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"

#include <vector>

class CQKVPropExchange;
class CQKVCalendarData;
class CQKVCalendarEvent;
class CQKVCalendarEvents;
class CQKVCalendarCustomProperties;

// Kinds of recurrence (the options' type).
enum QKVCalendarRecurrenceType
{
    qkvCalendarRecurrenceNone = 0,
    qkvCalendarRecurrenceDaily = 1,          // Data1 every-weekday flag, Data2 interval in days
    qkvCalendarRecurrenceWeekly = 2,         // Data1 interval in weeks, Data2 day-of-week mask
    qkvCalendarRecurrenceMonthly = 3,        // Data1 interval in months, Data2 day of month
    qkvCalendarRecurrenceMonthNth = 4,       // Data1 interval in months, Data2 which (1-4, 5 last), Data3 mask
    qkvCalendarRecurrenceYearly = 5,         // Data1 month, Data2 day of month
    qkvCalendarRecurrenceYearNth = 6,        // Data1 which (1-4, 5 last), Data2 mask, Data3 month
};

// Day-of-week mask bits: bit (w - 1) for day of week w, 1 = Sunday.
enum QKVCalendarWeekDayMask
{
    qkvCalendarDaySunday = 0x01,
    qkvCalendarDayMonday = 0x02,
    qkvCalendarDayTuesday = 0x04,
    qkvCalendarDayWednesday = 0x08,
    qkvCalendarDayThursday = 0x10,
    qkvCalendarDayFriday = 0x20,
    qkvCalendarDaySaturday = 0x40,
    qkvCalendarDayAllWeek = 0x7F,
};

// Which matching day of the month for the n-th kinds; 1 to 4 count from the start.
#define QKV_CALENDAR_NTH_LAST 5

// Ways a series ends.
enum QKVCalendarPatternEndMethod
{
    qkvCalendarPatternEndDate = 0,
    qkvCalendarPatternEndAfterOccurrences = 1,
    qkvCalendarPatternNoEndDate = 2,
};

// Masters ending after this many occurrences or more are not expanded to find their last date.
#define QKV_CALENDAR_MAX_EXPANDED_OCCURRENCES 4000

struct QKV_CALENDAR_PATTERN_OPTIONS
{
    int m_nRecurrenceType;
    int m_nData1;
    int m_nData2;
    int m_nData3;
};

struct QKV_CALENDAR_PATTERN_END
{
    QKV_CALENDAR_PATTERN_END();
    virtual ~QKV_CALENDAR_PATTERN_END() {}

    int m_nUseEnd;                 // QKVCalendarPatternEndMethod
    COleDateTime m_dtPatternEndDate;
    int m_nEndAfterOccurrences;
};

typedef CArray<COleDateTime, const COleDateTime&> CQKVCalendarDatesArray;

class CQKVCalendarRecurrencePattern : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarRecurrencePattern)

public:
    // Takes a reference to the provider when one is given.
    explicit CQKVCalendarRecurrencePattern(CQKVCalendarData* pDataProvider);
    virtual ~CQKVCalendarRecurrencePattern();

    // Also gives the id to every stored exception.
    void SetPatternID(UINT dwPatternID);
    // Start and end of the occurrence on the date of dtDate.
    void GetOccurrenceStartEnd(COleDateTime dtDate, COleDateTime& rdtStart, COleDateTime& rdtEnd);
    // Never NULL.
    CQKVCalendarCustomProperties* GetCustomProperties() const { return m_pCustomProperties; }
    CQKVCalendarData* GetDataProvider() const { return m_pDataProvider; }
    // The stored exceptions themselves (deleted ones included), no reference added; never NULL.
    // For readers such as the master widening its range; changes go through SetException.
    CQKVCalendarEvents* GetStoredExceptions() const { return m_pExceptions; }

    CQKVCalendarReminderForOccurrenceArray& GetOccReminders() { return m_arOccReminders; }
    const CQKVCalendarReminderForOccurrenceArray& GetOccReminders() const { return m_arOccReminders; }
    // Dismiss, snooze or reset the reminder of one occurrence (the markers leave a value unchanged);
    // the change is applied to pOcc at once.
    void SetOccurrenceReminder(CQKVCalendarEvent* pOcc, int nbIsReminder = QKV_CALENDAR_OCCREMINDER_KEEP,
                               DATE dtNextReminderTime_Snoozed = QKV_CALENDAR_OCCREMINDER_TIME_KEEP);

    virtual UINT GetPatternID() const;

    // Only the time of day of the start time is used.
    virtual COleDateTime GetStartTime() const;
    virtual void SetStartTime(COleDateTime dtStartTime);
    virtual int GetDurationMinutes() const;
    virtual void SetDurationMinutes(int nMinutes);
    virtual COleDateTimeSpan GetDuration() const;

    virtual COleDateTime GetOccurrenceStartTime(COleDateTime dtDate) const;
    virtual COleDateTime GetOccurrenceEndTime(COleDateTime dtDate) const;

    virtual int GetRecurrenceType() const;
    virtual const QKV_CALENDAR_PATTERN_OPTIONS& GetRecurrenceOptions() const;
    // Daily every weekday forces the interval to 1.
    virtual BOOL SetRecurrenceOptions(const QKV_CALENDAR_PATTERN_OPTIONS& options);

    virtual COleDateTime GetPatternStartDate() const;
    // Keeps the end date from lying before the new start date.
    virtual void SetPatternStartDate(COleDateTime dtStart);
    virtual COleDateTime GetPatternEndDate() const;
    // Ends the series by date; moves the start date back when it lies after the end.
    virtual void SetPatternEndDate(COleDateTime dtEnd);
    virtual int GetEndAfterOccurrences() const;
    virtual void SetEndAfterOccurrences(int nOccurrences);
    virtual BOOL IsNoEndDate() const;
    virtual void SetNoEndDate();
    virtual int GetUseEndMethod() const;
    virtual const QKV_CALENDAR_PATTERN_END& GetPatternEnd() const;
    virtual void SetPatternEnd(const QKV_CALENDAR_PATTERN_END& patternEnd);

    // Appends the dates (00:00) of the occurrences whose day lies in the period, in ascending order.
    virtual void GetOccurrencesDates(CQKVCalendarDatesArray& rArDates, COleDateTime dtPeriodStart,
                                     COleDateTime dtPeriodEnd);
    // Adds the occurrences of the period (made from pMasterEvent, never stored) and the exceptions
    // that touch it. A one-day query also finds occurrences that began on earlier days.
    virtual BOOL GetOccurrences(CQKVCalendarEvents* pEvents, COleDateTime dtPeriodStart, COleDateTime dtPeriodEnd,
                                CQKVCalendarEvent* pMasterEvent);
    // GetOccurrences of this class for a caller that knows that no exception of the series (deleted
    // ones included) lies near the period: neither its original times nor its own days within two
    // days of it, counting the days an occurrence lasts. The exceptions are then neither read nor
    // looked for, and the answer is the same.
    BOOL GetOccurrencesAwayFromExceptions(CQKVCalendarEvents* pEvents, const COleDateTime& dtPeriodStart,
                                          const COleDateTime& dtPeriodEnd, CQKVCalendarEvent* pMasterEvent);
    // TRUE for a pattern of this very class whose occurrences start and end on the same day, both
    // more than two seconds from a midnight: a one-day request then finds only the occurrence that
    // starts on that day.
    BOOL IsOneDayOccurrence() const;
    // For such a pattern, GetOccurrencesAwayFromExceptions of the day nDay when the caller knows that
    // an occurrence starts that day: that one occurrence, made without looking for the day's others.
    BOOL AddOccurrenceStartingOn(CQKVCalendarEvents* pEvents, int nDay, CQKVCalendarEvent* pMasterEvent);

    // The day numbers of the occurrences on the period's days, ascending, as [rpFirst, rpLast) (valid
    // until the pattern is used again), from the days this pattern keeps for short periods; FALSE
    // when the period is not one that is kept (long, or near the calendar's ends). The dates that
    // GetOccurrencesDates gives for such a period in this class.
    BOOL FindOccurrenceDays(const COleDateTime& dtPeriodStart, const COleDateTime& dtPeriodEnd, const int*& rpFirst,
                            const int*& rpLast);

    // The first and last occurrence dates from dtFrom to dtTo (rbFound FALSE when there is none) as
    // KeepFirstAndLastDates kept them for that period, while the rule is still the one they were worked
    // out from: a master works them out for its range each time it is copied, and a series of many
    // occurrences is expanded in full for that. FALSE when none are kept for it, or for a pattern of a
    // derived class (which may make its dates its own way).
    BOOL FindKeptFirstAndLastDates(const COleDateTime& dtFrom, const COleDateTime& dtTo, BOOL& rbFound,
                                   COleDateTime& rdtFirst, COleDateTime& rdtLast) const;
    void KeepFirstAndLastDates(const COleDateTime& dtFrom, const COleDateTime& dtTo, BOOL bFound,
                               const COleDateTime& dtFirst, const COleDateTime& dtLast);

    // Asks the memory for what expanding the pattern for a day reads (a hint only), in steps: step 0
    // the pattern itself, 1 its lists (read from the pattern), 2 the exceptions' list (read from the
    // list object), 3 the exceptions (read from the list). A caller expanding many series asks each
    // step of all of them before the next step, so that their reads from memory overlap. Without
    // bExceptions, only what GetOccurrencesAwayFromExceptions reads.
    enum { EXPANSION_PREFETCH_STEPS = 4 };
    void PrefetchForExpansion(int nStep, BOOL bExceptions = TRUE) const;
    // Step 0 for AddOccurrenceStartingOn alone: the start of the pattern up to its times, which is all
    // of it that a day's one occurrence reads besides the reminders' list; the rules and the kept days
    // further on are left out of the caches.
    void PrefetchForOneOccurrence() const;

    // A copy bound to the same provider, with the same pattern id and master id; empty without a
    // provider.
    virtual CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> ClonePattern();
    // Copies the rule, the exceptions, the custom properties and the occurrence reminders; keeps
    // this pattern's ids and provider.
    virtual BOOL CopyFrom(CQKVCalendarRecurrencePattern* pSource);

    virtual UINT GetMasterEventID() const;
    virtual void SetMasterEventID(UINT dwEventID);
    // The provider's event with the master id; empty without a provider.
    virtual CQKVSmartPtrInternalT<CQKVCalendarEvent> GetMasterEvent();

    // Stores a copy of the exception, replacing the one with the same id or the same original times;
    // pMasterEvent (optional) widens its range to cover it.
    virtual BOOL SetException(CQKVCalendarEvent* pException, CQKVCalendarEvent* pMasterEvent = NULL);
    // SetException for an exception just read, which nothing else holds: where the copy SetException
    // would store equals it (a new exception of this very pattern class, the event of the event class
    // itself with its provider and at most one custom property, whose order within a hash bucket a copy
    // reverses), the pattern keeps the event itself.
    BOOL TakeException(CQKVCalendarEvent* pException);
    // Takes back the exception of an occurrence (or of an exception); FALSE when there is none.
    virtual BOOL RemoveException(CQKVCalendarEvent* pEvent, CQKVCalendarEvent* pMasterEvent = NULL);
    // Also forgets the occurrence reminders.
    virtual void RemoveAllExceptions();
    // Copies of the stored exceptions: changing them does not change the pattern.
    virtual CQKVSmartPtrInternalT<CQKVCalendarEvents> GetExceptions();

    virtual void DoPropExchange(CQKVPropExchange* pPX);

    // By the original times of the occurrence replaced, each within half a second.
    virtual int FindExceptionIndex(COleDateTime dtStartOrig, COleDateTime dtEndOrig) const;
    // The stored exception itself, no reference added.
    virtual CQKVCalendarEvent* FindException(COleDateTime dtStartOrig, COleDateTime dtEndOrig) const;

    // Adds the stored exceptions (not copies) whose days overlap the period, deleted ones left out.
    virtual BOOL AddExceptionsInPeriod(CQKVCalendarEvents* pEvents, COleDateTime dtPeriodStart,
                                       COleDateTime dtPeriodEnd);

    // Date helpers of the yearly kinds.
    // The first day of the date's month n years later, 00:00; FALSE (date unchanged) when dt is
    // invalid or the result cannot be formed.
    static BOOL AFXAPI ShiftDateYears(COleDateTime& dt, int nYears);
    // ShiftDateYears, then day nDay of that month (beyond its length: its last day).
    static BOOL AFXAPI ShiftDateYearsToDay(COleDateTime& dt, int nYears, int nDay);

protected:
    // Up to m_nDurationMinutes, what a day's one occurrence reads (PrefetchForOneOccurrence): keep
    // what it needs in that head.
    UINT m_dwPatternID;
    UINT m_dwMasterEventID;
    CQKVCalendarReminderForOccurrenceArray m_arOccReminders;
    CQKVCalendarEvents* m_pExceptions;      // owned; holds the only reference of every exception
    CQKVCalendarData* m_pDataProvider;      // counted reference
    COleDateTime m_dtStartTime;
    int m_nDurationMinutes;
    QKV_CALENDAR_PATTERN_OPTIONS m_Options;
    COleDateTime m_dtPatternStartDate;
    QKV_CALENDAR_PATTERN_END m_PatternEnd;
    CQKVCalendarCustomProperties* m_pCustomProperties;

private:
    // The occurrence days of a window of days around the short periods asked for lately (every
    // view asks for one day after another), with the rule they were made from. The rule is compared
    // on every use, so a change made in any way is seen at once.
    struct COccurrenceDays
    {
        BOOL bValid = FALSE;
        BOOL bUsable = FALSE;   // the rule gave dates that are whole days inside the window
        QKV_CALENDAR_PATTERN_OPTIONS options = {};
        DATE dtStart = 0, dtEnd = 0;
        int nStartStatus = 0, nEndStatus = 0, nUseEnd = 0, nEndAfter = 0;
        int nFirstDay = 0, nLastDay = -1;
        std::vector<int> arDays;   // ascending
        size_t nHint = 0;          // where the last search ended
    };

    // The expansion proper: appends the occurrence dates of the period to pDates, or their day
    // numbers to pDays; FALSE when a date for pDays was not a whole day from 1899-12-30 on.
    BOOL ComputeOccurrences(CQKVCalendarDatesArray* pDates, std::vector<int>* pDays, COleDateTime dtPeriodStart,
                            COleDateTime dtPeriodEnd);

    // Adds the occurrence of the given times made from pMasterEvent, with its reminder as the series
    // and the occurrence reminders give it.
    void AddOccurrence(CQKVCalendarEvents* pEvents, const COleDateTime& dtStart, const COleDateTime& dtEnd,
                       CQKVCalendarEvent* pMasterEvent, const COleDateTime& dtMasterModified);
    // Whether the times of this very class's occurrences are the day plus sums (time of day, duration).
    bool HasDaySums() const;
    // For such a pattern whose occurrences start and end more than two seconds from a midnight, the
    // number of days an occurrence reaches; false otherwise (the days are then worked out in full).
    bool GetDaysReachedBySums(long long& rnDays) const;
    // GetOccurrences, looking for the stored exceptions only with bExceptions.
    BOOL ExpandOccurrences(CQKVCalendarEvents* pEvents, const COleDateTime& dtPeriodStart,
                           const COleDateTime& dtPeriodEnd, CQKVCalendarEvent* pMasterEvent, BOOL bExceptions);

    COccurrenceDays m_occurrenceDays;

    // What the occurrence dates depend on, compared on every use of what was worked out from it.
    struct CRule
    {
        QKV_CALENDAR_PATTERN_OPTIONS options = {};
        DATE dtStart = 0, dtEnd = 0;
        int nStartStatus = 0, nEndStatus = 0, nUseEnd = 0, nEndAfter = 0;
        bool operator==(const CRule& other) const;
    };
    CRule GetRule() const;
    // The first and last dates of a period (FindKeptFirstAndLastDates); copied with the rule.
    struct CFirstAndLast
    {
        BOOL bValid = FALSE;
        CRule rule;
        DATE dtFrom = 0, dtTo = 0;
        int nFromStatus = 0, nToStatus = 0;
        BOOL bFound = FALSE;
        COleDateTime dtFirst, dtLast;
    };
    CFirstAndLast m_firstAndLast;

    CQKVCalendarRecurrencePattern(const CQKVCalendarRecurrencePattern&) = delete;
    CQKVCalendarRecurrencePattern& operator=(const CQKVCalendarRecurrencePattern&) = delete;
};

typedef CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> CQKVCalendarRecurrencePatternPtr;
