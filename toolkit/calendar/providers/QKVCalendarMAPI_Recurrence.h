// The recurrence of an appointment in the binary form that Outlook keeps in the appointment's
// recurrence property: a calendar pattern with its exception events turned into that byte string and
// back, through a record whose fields are the fields of the bytes.
//
// All times in the bytes and in the record are whole minutes since 1601-01-01 00:00 in the calendar's
// local time, unsigned 32-bit, little-endian. The bytes are written in the short form that stops after
// the last exception entry; longer forms are read, with whatever follows the last entry skipped.
// Exception subjects and locations are 8-bit texts in the ANSI code page.
//
// The bytes come from a message store that other programs write too: reading checks every count
// against the bytes left and refuses bytes that end inside the fixed fields or hold times no sound
// series has, so damaged bytes give FALSE and the master keeps the pattern it has (the provider then
// shows the appointment alone and keeps its bytes).
#pragma once

#include <framework/Collections.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

class CQKVCalendarEvent;
class CQKVCalendarRecurrencePattern;

// Frequencies.
#define QKV_MAPI_RC_FREQ_DAILY   0x200A
#define QKV_MAPI_RC_FREQ_WEEKLY  0x200B
#define QKV_MAPI_RC_FREQ_MONTHLY 0x200C
#define QKV_MAPI_RC_FREQ_YEARLY  0x200D

// Pattern types.
#define QKV_MAPI_RC_PATTERN_DAY      0
#define QKV_MAPI_RC_PATTERN_WEEK     1
#define QKV_MAPI_RC_PATTERN_MONTH    2
#define QKV_MAPI_RC_PATTERN_MONTHNTH 3

// End types.
#define QKV_MAPI_RC_END_DATE   0x2021
#define QKV_MAPI_RC_END_AFTER  0x2022
#define QKV_MAPI_RC_END_NEVER  0x2023
// The end date written for a series that ends after no date.
#define QKV_MAPI_RC_NO_END_DATE 0x5AE980DF

// Which fields of a changed occurrence are set.
#define QKV_MAPI_RC_OVR_SUBJECT     0x0001
#define QKV_MAPI_RC_OVR_MEETING     0x0002
#define QKV_MAPI_RC_OVR_REMINDERMIN 0x0004
#define QKV_MAPI_RC_OVR_REMINDERSET 0x0008
#define QKV_MAPI_RC_OVR_LOCATION    0x0010
#define QKV_MAPI_RC_OVR_BUSYSTATUS  0x0020
#define QKV_MAPI_RC_OVR_ATTACHMENT  0x0040   // no field here; its 4 bytes are skipped when read
#define QKV_MAPI_RC_OVR_ALLDAY      0x0080
#define QKV_MAPI_RC_OVR_LABEL       0x0100

class CQKVCalendarMAPI_Recurrence
{
public:
    // One changed or deleted occurrence.
    class CQKVRcException
    {
    public:
        CQKVRcException();
        virtual ~CQKVRcException() {}

        DWORD dwStartDateTime;
        DWORD dwEndDateTime;
        DWORD dwOrigStartDate;
        BOOL bDeleted;
        DWORD dwOverrideFlags;
        CString strSubject;
        BOOL bIsMeeting;
        LONG nReminderTime;
        BOOL bReminderSet;
        CString strLocation;
        LONG nBusyStatus;
        BOOL bAllDayEvent;
        LONG nLabel;
    };

    class CQKVRcExceptions : public CArray<CQKVRcException, const CQKVRcException&>
    {
    public:
        virtual ~CQKVRcExceptions() {}
    };

    class CQKVRcData
    {
    public:
        CQKVRcData();
        virtual ~CQKVRcData() {}

        WORD wFrequency;
        BYTE ucPatternType;
        DWORD dwFirstDateTime;
        DWORD dwPeriod;
        DWORD dwDaysOfWeekMask;
        BYTE ucDay;
        DWORD dwEndType;
        DWORD dwOccurrenceCount;
        DWORD dwEndDate;
        DWORD dwStartDate;
        DWORD dwStartTimeOffset;
        DWORD dwEndTimeOffset;
        CQKVRcExceptions arExceptions;

    private:
        CQKVRcData(const CQKVRcData&) = delete;
        CQKVRcData& operator=(const CQKVRcData&) = delete;
    };

    // FALSE for a pattern type above 3. Sorts the record's exceptions.
    static BOOL AFX_CDECL WriteRecurrenceBlob(CQKVRcData& rcData, CByteArray& arBytes);
    // FALSE for an unknown frequency or pattern type, for bytes that end inside the fixed fields, for
    // counts that claim more than the bytes hold, and for damaged times: an end offset before the start
    // offset, a start offset of a day or more, a daily step of no whole day.
    static BOOL AFX_CDECL ReadRecurrenceBlob(CQKVRcData& rcData, const CByteArray& arBytes);
    static BOOL AFX_CDECL ReadRecurrenceBlob(CQKVRcData& rcData, const BYTE* pBytes, size_t nSize);

    // FALSE for a missing pattern or master, a recurrence type without a stored form, a pattern
    // without a valid start time, with a negative duration or a daily step under a day: such a record
    // would not read back as the pattern.
    static BOOL AFX_CDECL PatternToRcData(CQKVRcData& rcData, CQKVCalendarRecurrencePattern* pPattern,
                                          CQKVCalendarEvent* pMasterEvent);
    static void AFX_CDECL RcDataToPattern(CQKVCalendarRecurrencePattern* pPattern, const CQKVRcData& rcData);
    // Makes the master's exception events of the record's entries and gives them to the pattern.
    static void AFX_CDECL RcExceptionsToPattern(CQKVCalendarEvent* pMasterEvent, CQKVCalendarRecurrencePattern* pPattern,
                                                const CQKVRcData& rcData);
    // The master takes over the recurrence of the bytes; FALSE (the master unchanged) when they cannot
    // be read or the master has no pattern.
    static BOOL AFX_CDECL ApplyRecurrenceBlob(CQKVCalendarEvent* pMasterEvent, const CByteArray& arBytes);

    static DWORD AFX_CDECL CalcFirstDateTime(CQKVCalendarRecurrencePattern* pPattern);
    static void AFX_CDECL BuildException(CQKVRcException& rcException, CQKVCalendarEvent* pException,
                                         CQKVCalendarEvent* pMasterEvent);

    // 0 for an invalid date-time or one before 1601.
    static DWORD AFX_CDECL DateTimeToMinutes(const COleDateTime& dt);
    // Every 32-bit count of minutes is a date-time before the year 9999.
    static COleDateTime AFX_CDECL MinutesToDateTime(DWORD dwMinutes);

private:
    CQKVCalendarMAPI_Recurrence() = delete;
};
