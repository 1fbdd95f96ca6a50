#include "calendar/providers/QKVCalendarMAPI_Recurrence.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"

#include <algorithm>
#include <cstring>
#include <vector>

typedef CQKVCalendarMAPI_Recurrence CRc;

namespace
{
const WORD kReaderVersion = 0x3004;
const DWORD kReaderVersion2 = 0x3006;
const ULONGLONG kFileTimePerMinute = 600000000ULL;
const DWORD kMinutesPerDay = 1440;
// An exception entry without any of its optional fields: start, end, original start, flags.
const DWORD kMinEntrySize = 14;

const int kCommonYearMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Where the fixed fields of each pattern type stand; -1 where the type has none.
struct CFixedLayout
{
    int nDaysOfWeek, nDay, nEndType, nOccurrenceCount, nFirstDayOfWeek, nDeletedCount;
};
const CFixedLayout kLayouts[4] = {
    {-1, -1, 22, 26, 30, 34},
    {22, -1, 26, 30, 34, 38},
    {-1, 22, 26, 30, 34, 38},
    {22, 26, 30, 34, 38, 42},
};

void PutWord(CByteArray& ar, INT_PTR nPos, WORD w)
{
    ar[nPos] = (BYTE)w;
    ar[nPos + 1] = (BYTE)(w >> 8);
}

void PutDword(CByteArray& ar, INT_PTR nPos, DWORD dw)
{
    for (int i = 0; i < 4; i++)
        ar[nPos + i] = (BYTE)(dw >> (8 * i));
}

void AppendWord(CByteArray& ar, WORD w)
{
    INT_PTR nPos = ar.GetSize();
    ar.SetSize(nPos + 2);
    PutWord(ar, nPos, w);
}

void AppendDword(CByteArray& ar, DWORD dw)
{
    INT_PTR nPos = ar.GetSize();
    ar.SetSize(nPos + 4);
    PutDword(ar, nPos, dw);
}

// Length + 1, length, then the characters in the ANSI code page (at most what the length words hold).
void AppendText(CByteArray& ar, const CString& str)
{
    CStringA strText(str);
    int nLength = std::min(strText.GetLength(), 0xFFFE);
    AppendWord(ar, (WORD)(nLength + 1));
    AppendWord(ar, (WORD)nLength);
    INT_PTR nPos = ar.GetSize();
    ar.SetSize(nPos + nLength);
    if (nLength > 0)
        memcpy(ar.GetData() + nPos, strText.GetString(), (size_t)nLength);
}

// Reads little-endian fields; a field that does not fit reads as 0 and leaves the position alone.
class CBlobReader
{
public:
    CBlobReader(const BYTE* pData, size_t nSize) : m_pData(pData), m_nSize(pData ? nSize : 0), m_nPos(0) {}

    size_t GetPos() const { return m_nPos; }
    void SetPos(size_t nPos) { m_nPos = std::min(nPos, m_nSize); }
    size_t GetLeft() const { return m_nSize - m_nPos; }
    BOOL Fits(size_t nBytes) const { return nBytes <= GetLeft(); }

    DWORD Read(size_t nBytes)
    {
        if (!Fits(nBytes))
            return 0;
        DWORD dw = 0;
        for (size_t i = 0; i < nBytes; i++)
            dw |= (DWORD)m_pData[m_nPos + i] << (8 * i);
        m_nPos += nBytes;
        return dw;
    }
    DWORD PeekAt(size_t nPos, size_t nBytes) const
    {
        DWORD dw = 0;
        for (size_t i = 0; i < nBytes && nPos + i < m_nSize; i++)
            dw |= (DWORD)m_pData[nPos + i] << (8 * i);
        return dw;
    }
    void Skip(size_t nBytes) { m_nPos += std::min(nBytes, GetLeft()); }

    // Both length words, then the characters the second one counts; characters that do not fit give
    // an empty text.
    CString ReadText()
    {
        Read(2);
        DWORD dwLength = Read(2);
        if (!Fits(dwLength))
            return CString();
        CString str(CStringA((LPCSTR)(m_pData + m_nPos), (int)dwLength));
        m_nPos += dwLength;
        return str;
    }

private:
    const BYTE* m_pData;
    size_t m_nSize;
    size_t m_nPos;
};

// A count of items of nItemSize bytes each that the bytes left can hold.
BOOL ReadCount(CBlobReader& reader, size_t nCountSize, size_t nItemSize, DWORD& rdwCount)
{
    if (!reader.Fits(nCountSize))
        return FALSE;
    rdwCount = reader.Read(nCountSize);
    return rdwCount <= reader.GetLeft() / nItemSize;
}

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

// The occurrences of a series ending by a date, counted a window of days at a time: one list of every
// date of a daily series that runs for centuries would be copied over and over as it grows.
DWORD CountOccurrences(CQKVCalendarRecurrencePattern* pPattern)
{
    COleDateTime dtStart = pPattern->GetPatternStartDate(), dtEnd = pPattern->GetPatternEndDate();
    if (!IsValid(dtStart) || !IsValid(dtEnd))
        return 0;
    const double dWindow = 4096;
    double dLastDay = (DATE)CQKVCalendarUtils::ResetTime(dtEnd);
    DWORD dwCount = 0;
    CQKVCalendarDatesArray arDates;
    for (double dLo = (DATE)CQKVCalendarUtils::ResetTime(dtStart); dLo <= dLastDay; dLo += dWindow)
    {
        arDates.RemoveAll();
        pPattern->GetOccurrencesDates(arDates, COleDateTime(dLo), COleDateTime(std::min(dLo + dWindow - 1, dLastDay)));
        dwCount += (DWORD)arDates.GetSize();
    }
    return dwCount;
}

void SortExceptions(CRc::CQKVRcExceptions& arExceptions, bool bByOriginalStart)
{
    std::vector<CRc::CQKVRcException> arSorted(arExceptions.GetData(), arExceptions.GetData() + arExceptions.GetSize());
    std::stable_sort(arSorted.begin(), arSorted.end(), [bByOriginalStart](const CRc::CQKVRcException& a, const CRc::CQKVRcException& b) {
        return bByOriginalStart ? a.dwOrigStartDate < b.dwOrigStartDate : a.dwStartDateTime < b.dwStartDateTime;
    });
    for (size_t i = 0; i < arSorted.size(); i++)
        arExceptions[(INT_PTR)i] = arSorted[i];
}
} // namespace

CRc::CQKVRcException::CQKVRcException()
    : dwStartDateTime(0), dwEndDateTime(0), dwOrigStartDate(0), bDeleted(FALSE), dwOverrideFlags(0), bIsMeeting(FALSE),
      nReminderTime(0), bReminderSet(FALSE), nBusyStatus(0), bAllDayEvent(FALSE), nLabel(0)
{
}

CRc::CQKVRcData::CQKVRcData()
    : wFrequency(0), ucPatternType(0), dwFirstDateTime(0), dwPeriod(0), dwDaysOfWeekMask(0), ucDay(0), dwEndType(0),
      dwOccurrenceCount(0), dwEndDate(0), dwStartDate(0), dwStartTimeOffset(0), dwEndTimeOffset(0)
{
}

// ------------------------------------------------------------------------------------------------
// Minutes

DWORD AFX_CDECL CRc::DateTimeToMinutes(const COleDateTime& dt)
{
    SYSTEMTIME st;
    FILETIME ft;
    if (!IsValid(dt) || !dt.GetAsSystemTime(st) || !::SystemTimeToFileTime(&st, &ft))
        return 0;
    ULONGLONG ull = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    return (DWORD)(ull / kFileTimePerMinute);
}

COleDateTime AFX_CDECL CRc::MinutesToDateTime(DWORD dwMinutes)
{
    ULONGLONG ull = (ULONGLONG)dwMinutes * kFileTimePerMinute;
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)ull;
    ft.dwHighDateTime = (DWORD)(ull >> 32);
    SYSTEMTIME st;
    if (!::FileTimeToSystemTime(&ft, &st))
        return COleDateTime(0.0);
    return COleDateTime(st);   // marked invalid when it does not convert
}

// ------------------------------------------------------------------------------------------------
// Pattern to record

// The recurrence record's first date-time value: where the pattern's start (a yearly series: its month)
// falls within one period (its step of days, weeks or months) when the periods are counted from 1 January
// 1601, in minutes. A reader aligns the occurrences with it, so it has to match exactly.
DWORD AFX_CDECL CRc::CalcFirstDateTime(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pPattern)
        return 0;
    COleDateTime dtStart = pPattern->GetPatternStartDate();
    double dDays = (DATE)dtStart - (DATE)COleDateTime(1601, 1, 1, 0, 0, 0);
    long long nDays = (long long)(dDays >= 0 ? dDays + QKV_CALENDAR_HALF_SECOND : dDays - QKV_CALENDAR_HALF_SECOND);
    auto positiveMod = [](long long a, long long b) { return ((a % b) + b) % b; };

    const QKV_CALENDAR_PATTERN_OPTIONS& opt = pPattern->GetRecurrenceOptions();
    long long nWeeks = 0, nMonths = 0;
    int nMonth = dtStart.GetMonth();
    switch (opt.m_nRecurrenceType)
    {
    case qkvCalendarRecurrenceDaily:
        if (!opt.m_nData1)
            return (DWORD)(positiveMod(nDays, std::max(1, opt.m_nData2)) * kMinutesPerDay);
        nWeeks = 1;
        break;
    case qkvCalendarRecurrenceWeekly:
        nWeeks = std::max(1, opt.m_nData1);
        break;
    case qkvCalendarRecurrenceMonthly:
    case qkvCalendarRecurrenceMonthNth:
        nMonths = std::max(1, opt.m_nData1);
        break;
    case qkvCalendarRecurrenceYearly:
    case qkvCalendarRecurrenceYearNth:
    {
        // The bytes keep a yearly series' month only here: it is the series' month, which the start
        // date need not lie in (the first occurrence does).
        nMonths = 12;
        int nSeriesMonth = opt.m_nRecurrenceType == qkvCalendarRecurrenceYearly ? opt.m_nData1 : opt.m_nData3;
        if (nSeriesMonth >= 1 && nSeriesMonth <= 12)
            nMonth = nSeriesMonth;
        break;
    }
    default:
        return 0;
    }

    if (nWeeks)
        return (DWORD)(positiveMod((nDays + 1) / 7 * 7 - 1, 7 * nWeeks) * kMinutesPerDay);

    long long k = positiveMod((long long)dtStart.GetYear() * 12 + nMonth - 19213, nMonths);
    DWORD dwDays = 0;
    for (long long i = 0; i < k; i++)
        dwDays += (DWORD)kCommonYearMonthDays[i % 12];
    return dwDays * kMinutesPerDay;
}

// Describes one exception of a series for the MAPI recurrence record: deleted, or its new times and each
// field in which it differs from the master, each flagged as an override; fields equal to the master's are
// left out, since a reader takes them from the master.
void AFX_CDECL CRc::BuildException(CQKVRcException& rcException, CQKVCalendarEvent* pException,
                                   CQKVCalendarEvent* pMasterEvent)
{
    if (!pException || !pMasterEvent)
        return;
    rcException.bDeleted = pException->IsRExceptionDeleted();
    rcException.dwOrigStartDate = DateTimeToMinutes(pException->GetRExceptionStartTimeOrig());
    if (rcException.bDeleted)
        return;

    rcException.dwStartDateTime = DateTimeToMinutes(pException->GetStartTime());
    rcException.dwEndDateTime = DateTimeToMinutes(pException->GetEndTime());
    DWORD& rdwFlags = rcException.dwOverrideFlags;
    if (pException->GetSubject() != pMasterEvent->GetSubject())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_SUBJECT;
        rcException.strSubject = pException->GetSubject();
    }
    if (!pException->IsMeeting() != !pMasterEvent->IsMeeting())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_MEETING;
        rcException.bIsMeeting = pException->IsMeeting();
    }
    if (pException->GetReminderMinutesBeforeStart() != pMasterEvent->GetReminderMinutesBeforeStart())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_REMINDERMIN;
        rcException.nReminderTime = pException->GetReminderMinutesBeforeStart();
    }
    if (!pException->IsReminder() != !pMasterEvent->IsReminder())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_REMINDERSET;
        rcException.bReminderSet = pException->IsReminder();
    }
    if (pException->GetLocation() != pMasterEvent->GetLocation())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_LOCATION;
        rcException.strLocation = pException->GetLocation();
    }
    if (pException->GetBusyStatus() != pMasterEvent->GetBusyStatus())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_BUSYSTATUS;
        rcException.nBusyStatus = pException->GetBusyStatus();
    }
    if (!pException->IsAllDayEvent() != !pMasterEvent->IsAllDayEvent())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_ALLDAY;
        rcException.bAllDayEvent = pException->IsAllDayEvent();
    }
    if (pException->GetLabelID() != pMasterEvent->GetLabelID())
    {
        rdwFlags |= QKV_MAPI_RC_OVR_LABEL;
        rcException.nLabel = pException->GetLabelID();
    }
}

// Turns a pattern and its master into the message store's recurrence record: frequency and pattern
// kind, period, days, the range's end, the times of day as minute offsets, and the exceptions.
// Refuses (FALSE) what the record cannot hold in a form its own reader would take back as the same
// series: an unknown kind, a daily step of no whole day, a start that is not a time of day, an end
// before the start. An all-day series is given whole days.
BOOL AFX_CDECL CRc::PatternToRcData(CQKVRcData& rcData, CQKVCalendarRecurrencePattern* pPattern,
                                    CQKVCalendarEvent* pMasterEvent)
{
    if (!pPattern || !pMasterEvent)
        return FALSE;

    const QKV_CALENDAR_PATTERN_OPTIONS& opt = pPattern->GetRecurrenceOptions();
    switch (opt.m_nRecurrenceType)
    {
    case qkvCalendarRecurrenceDaily:
        rcData.wFrequency = QKV_MAPI_RC_FREQ_DAILY;
        if (opt.m_nData1)
        {
            rcData.ucPatternType = QKV_MAPI_RC_PATTERN_WEEK;
            rcData.dwPeriod = 1;
            rcData.dwDaysOfWeekMask = 0x3E;
        }
        else
        {
            // Read back, a step of no whole day would be refused as damaged.
            if (opt.m_nData2 < 1 || (DWORD)opt.m_nData2 > 0xFFFFFFFF / kMinutesPerDay)
                return FALSE;
            rcData.ucPatternType = QKV_MAPI_RC_PATTERN_DAY;
            rcData.dwPeriod = (DWORD)opt.m_nData2 * kMinutesPerDay;
        }
        break;
    case qkvCalendarRecurrenceWeekly:
        rcData.wFrequency = QKV_MAPI_RC_FREQ_WEEKLY;
        rcData.ucPatternType = QKV_MAPI_RC_PATTERN_WEEK;
        rcData.dwPeriod = (DWORD)opt.m_nData1;
        rcData.dwDaysOfWeekMask = (DWORD)opt.m_nData2;
        break;
    case qkvCalendarRecurrenceMonthly:
        rcData.wFrequency = QKV_MAPI_RC_FREQ_MONTHLY;
        rcData.ucPatternType = QKV_MAPI_RC_PATTERN_MONTH;
        rcData.dwPeriod = (DWORD)opt.m_nData1;
        rcData.ucDay = (BYTE)opt.m_nData2;
        break;
    case qkvCalendarRecurrenceMonthNth:
        rcData.wFrequency = QKV_MAPI_RC_FREQ_MONTHLY;
        rcData.ucPatternType = QKV_MAPI_RC_PATTERN_MONTHNTH;
        rcData.dwPeriod = (DWORD)opt.m_nData1;
        rcData.ucDay = (BYTE)opt.m_nData2;
        rcData.dwDaysOfWeekMask = (DWORD)opt.m_nData3;
        break;
    case qkvCalendarRecurrenceYearly:
        rcData.wFrequency = QKV_MAPI_RC_FREQ_YEARLY;
        rcData.ucPatternType = QKV_MAPI_RC_PATTERN_MONTH;
        rcData.dwPeriod = 12;
        rcData.ucDay = (BYTE)opt.m_nData2;
        break;
    case qkvCalendarRecurrenceYearNth:
        rcData.wFrequency = QKV_MAPI_RC_FREQ_YEARLY;
        rcData.ucPatternType = QKV_MAPI_RC_PATTERN_MONTHNTH;
        rcData.dwPeriod = 12;
        rcData.ucDay = (BYTE)opt.m_nData1;
        rcData.dwDaysOfWeekMask = (DWORD)opt.m_nData2;
        break;
    default:
        return FALSE;
    }

    // A start time that is not a time of day would be written as minutes before midnight, which no
    // reader turns back into this pattern.
    COleDateTime dtStartTime = pPattern->GetStartTime();
    if (!IsValid(dtStartTime))
        return FALSE;

    rcData.dwFirstDateTime = CalcFirstDateTime(pPattern);
    rcData.dwStartDate = DateTimeToMinutes(pPattern->GetPatternStartDate());

    switch (pPattern->GetUseEndMethod())
    {
    case qkvCalendarPatternEndDate:
    {
        rcData.dwEndType = QKV_MAPI_RC_END_DATE;
        rcData.dwEndDate = DateTimeToMinutes(pPattern->GetPatternEndDate());
        rcData.dwOccurrenceCount = CountOccurrences(pPattern);
        break;
    }
    case qkvCalendarPatternEndAfterOccurrences:
        rcData.dwEndType = QKV_MAPI_RC_END_AFTER;
        rcData.dwOccurrenceCount = (DWORD)pPattern->GetEndAfterOccurrences();
        rcData.dwEndDate = DateTimeToMinutes(pMasterEvent->GetEndTime());
        break;
    default:
        rcData.dwEndType = QKV_MAPI_RC_END_NEVER;
        break;
    }

    rcData.dwStartTimeOffset = (DWORD)(dtStartTime.GetHour() * 60 + dtStartTime.GetMinute());
    int nDuration = pPattern->GetDurationMinutes();
    if (nDuration < 0)
        return FALSE;   // an end before the start, refused as damaged when read back
    if (pMasterEvent->IsAllDayEvent() && (nDuration == 0 || nDuration % (int)kMinutesPerDay != 0))
        nDuration = (nDuration / (int)kMinutesPerDay) * (int)kMinutesPerDay + (int)kMinutesPerDay;
    rcData.dwEndTimeOffset = rcData.dwStartTimeOffset + (DWORD)nDuration;

    CQKVCalendarEventsPtr ptrExceptions = pPattern->GetExceptions();
    for (int i = 0; ptrExceptions && i < ptrExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = ptrExceptions->GetAt(i, FALSE);
        if (!pException)
            continue;
        CQKVRcException rcException;
        BuildException(rcException, pException, pMasterEvent);
        rcData.arExceptions.Add(rcException);
    }
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Bytes

// Writes the recurrence record in the store's byte layout: the fixed part for the pattern kind, the
// deleted days (every changed or deleted occurrence's original day, sorted) and the changed days, the
// range and times, then each changed occurrence with only the fields it overrides. Other clients read
// this record, so the layout and the sort orders are theirs.
BOOL AFX_CDECL CRc::WriteRecurrenceBlob(CQKVRcData& rcData, CByteArray& arBytes)
{
    if (rcData.ucPatternType > QKV_MAPI_RC_PATTERN_MONTHNTH)
        return FALSE;
    const CFixedLayout& layout = kLayouts[rcData.ucPatternType];

    arBytes.RemoveAll();
    arBytes.SetSize(layout.nDeletedCount);
    memset(arBytes.GetData(), 0, (size_t)arBytes.GetSize());
    PutWord(arBytes, 0, kReaderVersion);
    PutWord(arBytes, 2, kReaderVersion);
    PutWord(arBytes, 4, rcData.wFrequency);
    PutWord(arBytes, 6, rcData.ucPatternType);
    PutDword(arBytes, 10, rcData.dwFirstDateTime);
    PutDword(arBytes, 14, rcData.dwPeriod);
    if (layout.nDaysOfWeek >= 0)
        PutDword(arBytes, layout.nDaysOfWeek, rcData.dwDaysOfWeekMask);
    if (layout.nDay >= 0)
        PutDword(arBytes, layout.nDay, rcData.ucDay);
    PutDword(arBytes, layout.nEndType, rcData.dwEndType);
    PutDword(arBytes, layout.nOccurrenceCount, rcData.dwOccurrenceCount);

    CQKVRcExceptions& arExceptions = rcData.arExceptions;
    SortExceptions(arExceptions, true);
    AppendDword(arBytes, (DWORD)arExceptions.GetSize());
    for (INT_PTR i = 0; i < arExceptions.GetSize(); i++)
        AppendDword(arBytes, arExceptions[i].dwOrigStartDate / kMinutesPerDay * kMinutesPerDay);

    SortExceptions(arExceptions, false);
    INT_PTR nModifiedCountPos = arBytes.GetSize();
    AppendDword(arBytes, 0);
    DWORD dwModified = 0;
    for (INT_PTR i = 0; i < arExceptions.GetSize(); i++)
    {
        if (arExceptions[i].bDeleted)
            continue;
        AppendDword(arBytes, arExceptions[i].dwStartDateTime / kMinutesPerDay * kMinutesPerDay);
        dwModified++;
    }
    PutDword(arBytes, nModifiedCountPos, dwModified);

    BOOL bHasEndDate = rcData.dwEndType == QKV_MAPI_RC_END_DATE || rcData.dwEndType == QKV_MAPI_RC_END_AFTER;
    AppendDword(arBytes, rcData.dwStartDate);
    AppendDword(arBytes, bHasEndDate ? rcData.dwEndDate : QKV_MAPI_RC_NO_END_DATE);
    AppendDword(arBytes, kReaderVersion2);
    AppendDword(arBytes, kReaderVersion2);
    AppendDword(arBytes, rcData.dwStartTimeOffset);
    AppendDword(arBytes, rcData.dwEndTimeOffset);
    AppendWord(arBytes, (WORD)dwModified);

    for (INT_PTR i = 0; i < arExceptions.GetSize(); i++)
    {
        const CQKVRcException& rcException = arExceptions[i];
        if (rcException.bDeleted)
            continue;
        // The attachment flag has no field here, so it is never claimed.
        DWORD dwFlags = rcException.dwOverrideFlags & 0xFFFF & ~(DWORD)QKV_MAPI_RC_OVR_ATTACHMENT;
        AppendDword(arBytes, rcException.dwStartDateTime);
        AppendDword(arBytes, rcException.dwEndDateTime);
        AppendDword(arBytes, rcException.dwOrigStartDate);
        AppendWord(arBytes, (WORD)dwFlags);
        if (dwFlags & QKV_MAPI_RC_OVR_SUBJECT)
            AppendText(arBytes, rcException.strSubject);
        if (dwFlags & QKV_MAPI_RC_OVR_MEETING)
            AppendDword(arBytes, rcException.bIsMeeting ? 1 : 0);
        if (dwFlags & QKV_MAPI_RC_OVR_REMINDERMIN)
            AppendDword(arBytes, (DWORD)rcException.nReminderTime);
        if (dwFlags & QKV_MAPI_RC_OVR_REMINDERSET)
            AppendDword(arBytes, (DWORD)rcException.bReminderSet);
        if (dwFlags & QKV_MAPI_RC_OVR_LOCATION)
            AppendText(arBytes, rcException.strLocation);
        if (dwFlags & QKV_MAPI_RC_OVR_BUSYSTATUS)
            AppendDword(arBytes, (DWORD)rcException.nBusyStatus);
        if (dwFlags & QKV_MAPI_RC_OVR_ALLDAY)
            AppendDword(arBytes, (DWORD)rcException.bAllDayEvent);
        if (dwFlags & QKV_MAPI_RC_OVR_LABEL)
            AppendDword(arBytes, (DWORD)rcException.nLabel);
    }
    return TRUE;
}

BOOL AFX_CDECL CRc::ReadRecurrenceBlob(CQKVRcData& rcData, const CByteArray& arBytes)
{
    return ReadRecurrenceBlob(rcData, arBytes.GetData(), (size_t)arBytes.GetSize());
}

// Reads a recurrence record from the message store. The record comes from outside, so every count and
// field is checked against what is left before it is used, and a record no sound writer makes is
// refused (FALSE) rather than read into a series that would shift at every save. Deleted days that no
// changed occurrence covers become deleted exceptions.
BOOL AFX_CDECL CRc::ReadRecurrenceBlob(CQKVRcData& rcData, const BYTE* pBytes, size_t nSize)
{
    CBlobReader reader(pBytes, nSize);
    if (reader.GetLeft() < 8)
        return FALSE;
    WORD wFrequency = (WORD)reader.PeekAt(4, 2);
    BYTE ucPatternType = (BYTE)reader.PeekAt(6, 1);
    if (wFrequency < QKV_MAPI_RC_FREQ_DAILY || wFrequency > QKV_MAPI_RC_FREQ_YEARLY ||
        ucPatternType > QKV_MAPI_RC_PATTERN_MONTHNTH)
        return FALSE;
    const CFixedLayout& layout = kLayouts[ucPatternType];

    // The fixed fields before the variable part must all be there.
    reader.SetPos((size_t)layout.nDeletedCount);
    DWORD dwDeleted = 0, dwModified = 0, dwExceptions = 0;
    if (!ReadCount(reader, 4, 4, dwDeleted))
        return FALSE;
    size_t nDeletedDatesPos = reader.GetPos();
    reader.Skip((size_t)dwDeleted * 4);
    if (!ReadCount(reader, 4, 4, dwModified))
        return FALSE;
    reader.Skip((size_t)dwModified * 4);
    if (!reader.Fits(6 * 4))
        return FALSE;

    rcData.wFrequency = wFrequency;
    rcData.ucPatternType = ucPatternType;
    rcData.dwFirstDateTime = reader.PeekAt(10, 4);
    rcData.dwPeriod = reader.PeekAt(14, 4);
    if (layout.nDaysOfWeek >= 0)
        rcData.dwDaysOfWeekMask = reader.PeekAt((size_t)layout.nDaysOfWeek, 4);
    if (layout.nDay >= 0)
        rcData.ucDay = (BYTE)reader.PeekAt((size_t)layout.nDay, 1);
    rcData.dwEndType = reader.PeekAt((size_t)layout.nEndType, 4);
    rcData.dwOccurrenceCount = reader.PeekAt((size_t)layout.nOccurrenceCount, 4);

    rcData.dwStartDate = reader.Read(4);
    rcData.dwEndDate = reader.Read(4);
    reader.Skip(8);   // the second pair of versions
    rcData.dwStartTimeOffset = reader.Read(4);
    rcData.dwEndTimeOffset = reader.Read(4);
    // No writer of a sound series leaves an end before the start, a start past the day or a daily
    // step of no whole day; taken as they are, changed and deleted occurrences would drift away from
    // their days at every save.
    if (rcData.dwEndTimeOffset < rcData.dwStartTimeOffset || rcData.dwStartTimeOffset >= kMinutesPerDay ||
        (wFrequency == QKV_MAPI_RC_FREQ_DAILY && ucPatternType == QKV_MAPI_RC_PATTERN_DAY &&
         (rcData.dwPeriod == 0 || rcData.dwPeriod % kMinutesPerDay != 0)))
        return FALSE;
    if (!ReadCount(reader, 2, kMinEntrySize, dwExceptions))
        return FALSE;

    rcData.arExceptions.RemoveAll();
    for (DWORD i = 0; i < dwExceptions; i++)
    {
        CQKVRcException rcException;
        rcException.dwStartDateTime = reader.Read(4);
        rcException.dwEndDateTime = reader.Read(4);
        rcException.dwOrigStartDate = reader.Read(4);
        DWORD dwFlags = rcException.dwOverrideFlags = reader.Read(2);
        if (dwFlags & QKV_MAPI_RC_OVR_SUBJECT)
            rcException.strSubject = reader.ReadText();
        if (dwFlags & QKV_MAPI_RC_OVR_MEETING)
            rcException.bIsMeeting = reader.Read(4) != 0;
        if (dwFlags & QKV_MAPI_RC_OVR_REMINDERMIN)
            rcException.nReminderTime = (LONG)reader.Read(4);
        if (dwFlags & QKV_MAPI_RC_OVR_REMINDERSET)
            rcException.bReminderSet = reader.Read(4) != 0;
        if (dwFlags & QKV_MAPI_RC_OVR_LOCATION)
            rcException.strLocation = reader.ReadText();
        if (dwFlags & QKV_MAPI_RC_OVR_BUSYSTATUS)
            rcException.nBusyStatus = (LONG)reader.Read(4);
        if (dwFlags & QKV_MAPI_RC_OVR_ATTACHMENT)
            reader.Read(4);
        if (dwFlags & QKV_MAPI_RC_OVR_ALLDAY)
            rcException.bAllDayEvent = reader.Read(4) != 0;
        if (dwFlags & QKV_MAPI_RC_OVR_LABEL)
            rcException.nLabel = (LONG)reader.Read(4);
        rcData.arExceptions.Add(rcException);
    }

    // A deleted occurrence is a day listed as deleted that no entry changes. Days are compared, as
    // they are written: an entry whose original start is not the day's start time (the series' time
    // was changed after it) still stands for its day's occurrence.
    reader.SetPos(nDeletedDatesPos);
    for (DWORD i = 0; i < dwDeleted; i++)
    {
        DWORD dwDay = reader.Read(4) / kMinutesPerDay * kMinutesPerDay;
        DWORD dwOrigStart = dwDay + rcData.dwStartTimeOffset % kMinutesPerDay;
        BOOL bKnown = FALSE;
        for (INT_PTR j = 0; j < rcData.arExceptions.GetSize() && !bKnown; j++)
            bKnown = rcData.arExceptions[j].dwOrigStartDate / kMinutesPerDay == dwDay / kMinutesPerDay;
        if (!bKnown)
        {
            // On the last day a count can hold, the series' start time may lie past its last minute:
            // the sum would wrap round to 1601 and stand for another day.
            if (dwOrigStart < dwDay)
                return FALSE;
            CQKVRcException rcDeleted;
            rcDeleted.bDeleted = TRUE;
            rcDeleted.dwOrigStartDate = dwOrigStart;
            rcData.arExceptions.Add(rcDeleted);
        }
    }
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Record to pattern

// Sets a pattern from a recurrence record read from the store: the rule by frequency and pattern kind
// (a yearly rule's month worked out from its first date), the range's end and the times of day. The
// record was checked when it was read, so every value here is one the pattern can take.
void AFX_CDECL CRc::RcDataToPattern(CQKVCalendarRecurrencePattern* pPattern, const CQKVRcData& rcData)
{
    if (!pPattern)
        return;

    // The month of the yearly kinds is the one the first date-time points into.
    int nMonth = 1;
    {
        DWORD dwMonthStart = 0;
        for (int m = 1; m <= 12; m++)
        {
            if (dwMonthStart >= rcData.dwFirstDateTime)
            {
                nMonth = m;
                break;
            }
            dwMonthStart += (DWORD)kCommonYearMonthDays[m - 1] * kMinutesPerDay;
        }
    }

    QKV_CALENDAR_PATTERN_OPTIONS opt = {0, 0, 0, 0};
    switch (rcData.wFrequency)
    {
    case QKV_MAPI_RC_FREQ_DAILY:
        opt.m_nRecurrenceType = qkvCalendarRecurrenceDaily;
        if (rcData.ucPatternType == QKV_MAPI_RC_PATTERN_WEEK)
        {
            opt.m_nData1 = 1;
            opt.m_nData2 = 1;
        }
        else
        {
            opt.m_nData2 = (int)(rcData.dwPeriod / kMinutesPerDay);
        }
        break;
    case QKV_MAPI_RC_FREQ_WEEKLY:
        opt.m_nRecurrenceType = qkvCalendarRecurrenceWeekly;
        opt.m_nData1 = (int)rcData.dwPeriod;
        opt.m_nData2 = (int)rcData.dwDaysOfWeekMask;
        break;
    case QKV_MAPI_RC_FREQ_MONTHLY:
        if (rcData.ucPatternType == QKV_MAPI_RC_PATTERN_MONTH)
            opt = {qkvCalendarRecurrenceMonthly, (int)rcData.dwPeriod, rcData.ucDay, 0};
        else if (rcData.ucPatternType == QKV_MAPI_RC_PATTERN_MONTHNTH)
            opt = {qkvCalendarRecurrenceMonthNth, (int)rcData.dwPeriod, rcData.ucDay, (int)rcData.dwDaysOfWeekMask};
        break;
    case QKV_MAPI_RC_FREQ_YEARLY:
        if (rcData.ucPatternType == QKV_MAPI_RC_PATTERN_MONTH)
            opt = {qkvCalendarRecurrenceYearly, nMonth, rcData.ucDay, 0};
        else if (rcData.ucPatternType == QKV_MAPI_RC_PATTERN_MONTHNTH)
            opt = {qkvCalendarRecurrenceYearNth, rcData.ucDay, (int)rcData.dwDaysOfWeekMask, nMonth};
        break;
    }
    pPattern->SetRecurrenceOptions(opt);

    pPattern->SetPatternStartDate(MinutesToDateTime(rcData.dwStartDate));
    if (rcData.dwEndType == QKV_MAPI_RC_END_DATE)
    {
        QKV_CALENDAR_PATTERN_END end = pPattern->GetPatternEnd();
        end.m_nUseEnd = qkvCalendarPatternEndDate;
        end.m_dtPatternEndDate = MinutesToDateTime(rcData.dwEndDate);
        pPattern->SetPatternEnd(end);
    }
    else if (rcData.dwEndType == QKV_MAPI_RC_END_AFTER)
    {
        pPattern->SetEndAfterOccurrences((int)rcData.dwOccurrenceCount);
    }
    else
    {
        QKV_CALENDAR_PATTERN_END end;
        end.m_nUseEnd = qkvCalendarPatternNoEndDate;
        end.m_dtPatternEndDate = COleDateTime(0.0);
        end.m_nEndAfterOccurrences = 1;
        pPattern->SetPatternEnd(end);
    }

    // Only the time of day of the start counts; an offset of a day or more stays a valid date-time.
    pPattern->SetStartTime(COleDateTime((double)rcData.dwStartTimeOffset / kMinutesPerDay));
    pPattern->SetDurationMinutes((int)(rcData.dwEndTimeOffset - rcData.dwStartTimeOffset));
}

// Turns the exceptions of a MAPI recurrence record into exceptions of the pattern: each a clone of the
// master at its original time, deleted or with its new times and the fields the record overrides. A busy
// status out of range is ignored.
void AFX_CDECL CRc::RcExceptionsToPattern(CQKVCalendarEvent* pMasterEvent, CQKVCalendarRecurrencePattern* pPattern,
                                          const CQKVRcData& rcData)
{
    if (!pMasterEvent || !pPattern)
        return;
    for (INT_PTR i = 0; i < rcData.arExceptions.GetSize(); i++)
    {
        const CQKVRcException& rcException = rcData.arExceptions[i];
        COleDateTime dtOrigStart = MinutesToDateTime(rcException.dwOrigStartDate);
        COleDateTime dtOrigEnd = dtOrigStart + pPattern->GetDuration();

        CQKVCalendarEventPtr ptrException = pMasterEvent->CloneForOccurrence(dtOrigStart, dtOrigEnd, 0);
        if (!ptrException)
            return;
        ptrException->MakeAsRException();

        if (rcException.bDeleted)
        {
            ptrException->SetRExceptionDeleted(TRUE);
        }
        else
        {
            ptrException->SetStartTime(rcException.dwStartDateTime ? MinutesToDateTime(rcException.dwStartDateTime)
                                                                    : dtOrigStart);
            ptrException->SetEndTime(rcException.dwEndDateTime ? MinutesToDateTime(rcException.dwEndDateTime) : dtOrigEnd);
            DWORD dwFlags = rcException.dwOverrideFlags;
            if (dwFlags & QKV_MAPI_RC_OVR_SUBJECT)
                ptrException->SetSubject(rcException.strSubject);
            if (dwFlags & QKV_MAPI_RC_OVR_MEETING)
                ptrException->SetMeeting(rcException.bIsMeeting);
            if (dwFlags & QKV_MAPI_RC_OVR_REMINDERMIN)
                ptrException->SetReminderMinutesBeforeStart(rcException.nReminderTime);
            if (dwFlags & QKV_MAPI_RC_OVR_REMINDERSET)
                ptrException->SetReminder(rcException.bReminderSet);
            if (dwFlags & QKV_MAPI_RC_OVR_LOCATION)
                ptrException->SetLocation(rcException.strLocation);
            if ((dwFlags & QKV_MAPI_RC_OVR_BUSYSTATUS) && rcException.nBusyStatus >= 0 && rcException.nBusyStatus <= 3)
                ptrException->SetBusyStatus(rcException.nBusyStatus);
            if (dwFlags & QKV_MAPI_RC_OVR_ALLDAY)
                ptrException->SetAllDayEvent(rcException.bAllDayEvent);
            if (dwFlags & QKV_MAPI_RC_OVR_LABEL)
                ptrException->SetLabelID(rcException.nLabel);
        }
        pPattern->SetException(ptrException);
    }
}

BOOL AFX_CDECL CRc::ApplyRecurrenceBlob(CQKVCalendarEvent* pMasterEvent, const CByteArray& arBytes)
{
    if (!pMasterEvent)
        return FALSE;
    CQKVCalendarRecurrencePatternPtr ptrPattern = pMasterEvent->RetrieveRecurrencePattern();
    if (!ptrPattern)
        return FALSE;
    CQKVRcData rcData;
    if (!ReadRecurrenceBlob(rcData, arBytes))
        return FALSE;
    RcDataToPattern(ptrPattern, rcData);
    // An all-day series lasts whole days: occurrences of part of a day (another writer's, or damage) are
    // read as the whole days a save writes for them, so that the series reads the same after it.
    int nDuration = ptrPattern->GetDurationMinutes();
    if (pMasterEvent->IsAllDayEvent() && (nDuration == 0 || nDuration % (int)kMinutesPerDay != 0))
        ptrPattern->SetDurationMinutes((nDuration / (int)kMinutesPerDay) * (int)kMinutesPerDay + (int)kMinutesPerDay);
    RcExceptionsToPattern(pMasterEvent, ptrPattern, rcData);
    return pMasterEvent->UpdateRecurrence(ptrPattern);
}
