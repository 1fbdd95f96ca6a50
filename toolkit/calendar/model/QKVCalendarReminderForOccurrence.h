// Reminder state of single occurrences of a recurring series.
//
// Occurrences are generated on demand and never stored, yet the user can dismiss or snooze the
// reminder of one of them. The pattern keeps a small table of such states keyed by the occurrence's
// start and end; the table is applied to each occurrence when it is generated and travels with the
// pattern through its custom properties ("*qkv*OccRMD_...") when the pattern is stored.
#pragma once

#include <framework/Core.h>
#include <framework/String.h>
#include <framework/Collections.h>

class CQKVCalendarEvent;
class CQKVCalendarRecurrencePattern;
class CQKVCalendarCustomProperties;

// Unset values: the master's reminder flag applies, no snooze time.
#define QKV_CALENDAR_OCCREMINDER_UNSET 2147483647
#define QKV_CALENDAR_OCCREMINDER_TIME_UNSET 2147483647.0
// Argument markers only: leave the stored value as it is.
#define QKV_CALENDAR_OCCREMINDER_KEEP (-2147483647 - 1)
#define QKV_CALENDAR_OCCREMINDER_TIME_KEEP (-2147483648.0)

// Custom-property names of the stored table (the indexed ones get "[i]" appended).
#define QKV_CALENDAR_PROP_OCCRMD_COUNT _T("*qkv*OccRMD_Count")
#define QKV_CALENDAR_PROP_OCCRMD_START _T("*qkv*OccRMD_Start")
#define QKV_CALENDAR_PROP_OCCRMD_END _T("*qkv*OccRMD_End")
#define QKV_CALENDAR_PROP_OCCRMD_ISREMINDER _T("*qkv*OccRMD_IsReminder")
#define QKV_CALENDAR_PROP_OCCRMD_SNOOZED _T("*qkv*OccRMD_NextReminderTime_Snoozed")

class CQKVCalendarReminderForOccurrence
{
public:
    CQKVCalendarReminderForOccurrence();
    CQKVCalendarReminderForOccurrence(DATE dtStart, DATE dtEnd);
    CQKVCalendarReminderForOccurrence(const CQKVCalendarReminderForOccurrence& rSrc) = default;
    CQKVCalendarReminderForOccurrence& operator=(const CQKVCalendarReminderForOccurrence& rSrc) = default;
    virtual ~CQKVCalendarReminderForOccurrence() {}

    // Both values unset: the entry says nothing the master does not.
    BOOL IsEmpty() const;

    DATE m_dtOccurrenceStartTime;
    DATE m_dtOccurrenceEndTime;
    int m_nbIsReminder;               // 0/1 overrides the master's flag; QKV_CALENDAR_OCCREMINDER_UNSET
    DATE m_dtNextReminderTime_Snoozed; // QKV_CALENDAR_OCCREMINDER_TIME_UNSET for none
};

class CQKVCalendarReminderForOccurrenceArray
    : public CArray<CQKVCalendarReminderForOccurrence, const CQKVCalendarReminderForOccurrence&>
{
public:
    CQKVCalendarReminderForOccurrenceArray() {}
    CQKVCalendarReminderForOccurrenceArray(const CQKVCalendarReminderForOccurrenceArray& rSrc);
    CQKVCalendarReminderForOccurrenceArray& operator=(const CQKVCalendarReminderForOccurrenceArray& rSrc);

    // Index of the first entry whose start and end each lie within half a second of the arguments,
    // or -1.
    int Find(DATE dtStart, DATE dtEnd) const;
    int FindByEvent(CQKVCalendarEvent* pEvent) const;

    // Applies the matching entry to a freshly generated occurrence; FALSE when none matches.
    BOOL ApplyToOccurrence(CQKVCalendarEvent* pOcc, CQKVCalendarRecurrencePattern* pPattern) const;

    // The stored form in a pattern's custom properties. Loading empties the table first; saving
    // first removes a previous save and, given the pattern, drops entries whose occurrence has
    // become an exception meanwhile.
    BOOL LoadFromCustomProperties(CQKVCalendarCustomProperties* pProps);
    BOOL SaveToCustomProperties(CQKVCalendarCustomProperties* pProps, CQKVCalendarRecurrencePattern* pPattern);
};

// Gives the entry's reminder flag (or the master's, for an unset entry) and snooze time to pOcc.
BOOL AFXAPI ApplyEntry(CQKVCalendarEvent* pOcc, const CQKVCalendarReminderForOccurrence& rEntry,
                       CQKVCalendarRecurrencePattern* pPattern);
// Removes every property a save put into pProps.
void AFXAPI RemoveOccurrenceReminderProperties(CQKVCalendarCustomProperties* pProps);
// "base[i]".
void AFXAPI MakeIndexedPropertyName(LPCTSTR pszBase, int nIndex, CString& rstrName);
