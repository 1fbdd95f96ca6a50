// The Outlook recurrence bytes: vectors worked out by hand from the byte layout, each kind of pattern
// and end written and read back, exceptions, and damaged or mutated bytes, which must be refused or
// read without a crash or a hang.
#include "calendar/providers/QKVCalendarMAPI_Recurrence.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Builds recurring events in an in-memory calendar, turns their patterns into bytes and back, and
// checks both directions against fixed offsets and values. Data takes one path throughout:
// PatternToRcData fills a record from a master event, WriteRecurrenceBlob turns it into bytes,
// ReadRecurrenceBlob parses bytes into a record, and ApplyRecurrenceBlob sets bytes on a master.
// Tests step in at whichever stage they need, so some put hand-made exceptions into the record and
// others patch finished bytes. Events come from the fixture's provider, which is opened before
// each test body and closed after it.
typedef CQKVCalendarMAPI_Recurrence CRc;

namespace
{
// Short form for the many dates below. Seconds are fixed at zero, since the format counts whole
// minutes.
COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0)
{
    return COleDateTime(y, m, d, h, mi, 0);
}

// Reads four bytes with the lowest first, starting from the highest so that each shift makes room
// for the next: A0 05 00 00 gives 0x05A0, or 1440. All of nPos to nPos + 3 must lie inside the
// array.
DWORD Dword(const CByteArray& ar, int nPos)
{
    DWORD dw = 0;
    for (int i = 3; i >= 0; i--)
        dw = (dw << 8) | ar[nPos + i];
    return dw;
}

// Same byte order as Dword, for the two-byte fields. The bytes are widened to int before the
// shift, so the high byte is not lost, and the result is cast back.
WORD Word(const CByteArray& ar, int nPos)
{
    return (WORD)(ar[nPos] | (ar[nPos + 1] << 8));
}

// Replaces the content of ar and returns its address, so a call can stand inside an argument, as
// in Read(*Bytes(arOther, v)). The caller owns the array because a CByteArray cannot be copied or
// returned by value. An empty vector gives an array of size 0.
CByteArray* Bytes(CByteArray& ar, const std::vector<BYTE>& v)
{
    ar.SetSize((INT_PTR)v.size());
    for (size_t i = 0; i < v.size(); i++)
        ar[(INT_PTR)i] = v[i];
    return &ar;
}

// Copies into a vector, which can be compared with == and printed on failure, and which the tests
// can patch, cut and grow. An empty array gives an empty vector.
std::vector<BYTE> Vec(const CByteArray& ar)
{
    return std::vector<BYTE>(ar.GetData(), ar.GetData() + ar.GetSize());
}

// Gives each test its own provider and the steps shared by nearly all of them: Master makes a
// series, Write turns it into bytes, Read applies bytes to another new master.
class MAPIRecurrence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ptrProvider = new CQKVCalendarMemoryDataProvider();
        // A fatal failure here makes gtest skip the test body, so no test creates events from a
        // provider that did not open.
        ASSERT_TRUE(m_ptrProvider->Open());
    }
    void TearDown() override { m_ptrProvider->Close(); }

    // A master from 09:00 for nMinutes, with the given rule, starting dtStart and never ending.
    CQKVCalendarEventPtr Master(const QKV_CALENDAR_PATTERN_OPTIONS& options, COleDateTime dtStart, int nMinutes = 60)
    {
        CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
        ptrMaster->SetSubject(_T("Series"));
        ptrMaster->SetLocation(_T("Room"));
        // The event has to become a recurrence before its pattern is fetched and filled in on the
        // next lines.
        EXPECT_TRUE(ptrMaster->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        // 1899-12-30 is day zero of COleDateTime, so this value is a bare time of day: 09:00 is
        // 0.375. In the bytes it becomes 540 minutes after midnight.
        pPattern->SetStartTime(DT(1899, 12, 30, 9));
        pPattern->SetDurationMinutes(nMinutes);
        pPattern->SetRecurrenceOptions(options);
        pPattern->SetPatternStartDate(dtStart);
        pPattern->SetNoEndDate();
        // Comes last because it derives the event's own start and end from the finished pattern. A
        // test that changes the end of the pattern afterwards must call it again, as
        // EndTypesCarryTheirDateAndCount does.
        ptrMaster->UpdateStartEndFromPattern();
        return ptrMaster;
    }

    // Fills the caller's array and returns it, so the call can be nested in Vec(). The master is
    // passed besides its pattern because exceptions are written as differences from the master's
    // fields, and all-day masters get a different end offset.
    CByteArray& Write(CQKVCalendarEvent* pMaster, CByteArray& arBytes)
    {
        CRc::CQKVRcData rcData;
        EXPECT_TRUE(CRc::PatternToRcData(rcData, pMaster->GetRecurrencePattern(), pMaster));
        EXPECT_TRUE(CRc::WriteRecurrenceBlob(rcData, arBytes));
        return arBytes;
    }

    // A fresh master of this provider with the bytes applied; its pattern in rpPattern.
    CQKVCalendarEventPtr Read(const CByteArray& arBytes, BOOL bExpected = TRUE)
    {
        CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
        // Same texts as in Master, so an exception that carries no subject or location of its own
        // meets the same series texts on both sides.
        ptrMaster->SetSubject(_T("Series"));
        ptrMaster->SetLocation(_T("Room"));
        EXPECT_TRUE(ptrMaster->MakeEventAsRecurrence());
        // The result is checked here, so callers go straight on to inspect the pattern. The check
        // is not fatal: after a wrong result the test continues with whatever the master holds.
        EXPECT_EQ(bExpected, CRc::ApplyRecurrenceBlob(ptrMaster, arBytes));
        return ptrMaster;
    }

    // The event store of one test. gtest builds a new fixture object for each test, so no events
    // carry over.
    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> m_ptrProvider;
};
} // namespace

TEST_F(MAPIRecurrence, DailyEveryTwoDaysMatchesTheHandWorkedBytes)
{
    // Type, then three numbers whose meaning depends on the type. For a daily series a first
    // number of 0 means every n days, with n in the second; a first number of 1 means every
    // weekday.
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 2, 0};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1));
    CByteArray arBytes;
    Write(ptrMaster, arBytes);

    // 2009-01-01 is day 149019 after 1601-01-01 (408 years, 99 leap days): odd, so the first period
    // starts one day in; the start date is 149019 * 1440 minutes.
    const std::vector<BYTE> expected = {
        0x04, 0x30, 0x04, 0x30,             // reader and writer version
        0x0A, 0x20, 0x00, 0x00, 0x00, 0x00, // daily, pattern type 0, calendar type 0
        0xA0, 0x05, 0x00, 0x00,             // first date-time 1440
        0x40, 0x0B, 0x00, 0x00,             // period 2880 minutes
        0x00, 0x00, 0x00, 0x00,             // sliding
        0x23, 0x20, 0x00, 0x00,             // no end
        0x00, 0x00, 0x00, 0x00,             // occurrence count
        0x00, 0x00, 0x00, 0x00,             // first day of week
        0x00, 0x00, 0x00, 0x00,             // deleted instances (at 34)
        0x00, 0x00, 0x00, 0x00,             // modified instances
        0xE0, 0x57, 0xCA, 0x0C,             // start date
        0xDF, 0x80, 0xE9, 0x5A,             // end date of a series without end
        0x06, 0x30, 0x00, 0x00, 0x06, 0x30, 0x00, 0x00,
        0x1C, 0x02, 0x00, 0x00,             // 09:00
        0x58, 0x02, 0x00, 0x00,             // 10:00
        0x00, 0x00,                         // no exception entries
    };
    // Comparing the whole array also pins the size, 68 bytes: a daily series has no fields of its
    // own between the sliding flag at 18 and the end type at 22, and both date lists are empty.
    EXPECT_EQ(expected, Vec(arBytes));

    CQKVCalendarEventPtr ptrRead = Read(arBytes);
    CQKVCalendarRecurrencePattern* pRead = ptrRead->GetRecurrencePattern();
    EXPECT_EQ(qkvCalendarRecurrenceDaily, pRead->GetRecurrenceOptions().m_nRecurrenceType);
    // 0 here tells an interval in days from the every-weekday form, which is also a daily type but
    // has 1.
    EXPECT_EQ(0, pRead->GetRecurrenceOptions().m_nData1);
    EXPECT_EQ(2, pRead->GetRecurrenceOptions().m_nData2);
    EXPECT_EQ(DT(2009, 1, 1), pRead->GetPatternStartDate());
    EXPECT_EQ(DT(1899, 12, 30, 9), pRead->GetStartTime());
    EXPECT_EQ(60, pRead->GetDurationMinutes());
    EXPECT_EQ(qkvCalendarPatternNoEndDate, pRead->GetUseEndMethod());
}

TEST_F(MAPIRecurrence, EachKindIsWrittenAtItsOffsetsAndReadBack)
{
    // One series with the positions its fields must take. Day mask and day number are present only
    // for some pattern types, and each moves what follows by four bytes: the deleted count sits at
    // 34 with neither, at 38 with one and at 42 with both. In a mask Sunday is bit 0, so Monday to
    // Friday is 0x3E and Monday, Wednesday, Friday is 0x2A.
    struct Case
    {
        const char* what;
        QKV_CALENDAR_PATTERN_OPTIONS options;
        COleDateTime dtStart;
        WORD wFrequency;
        BYTE ucPatternType;
        DWORD dwFirstDateTime, dwPeriod;
        int nDaysPos;      // -1: none
        DWORD dwDays;
        int nDayPos;       // -1: none
        BYTE ucDay;
        int nDeletedPos;   // where the variable part begins
        QKV_CALENDAR_PATTERN_OPTIONS readBack;
    } cases[] = {
        // 149019 + 1 rounded down to weeks, less one, modulo 7: 6 days.
        {"every weekday", {1, 1, 1, 0}, DT(2009, 1, 1), 0x200A, 1, 6 * 1440, 1, 22, 0x3E, -1, 0, 38, {1, 1, 1, 0}},
        // Monday 2009-01-05, day 149023: (149024 / 7 * 7 - 1) mod 14 = 6.
        {"weekly, two weeks, Mon Wed Fri", {2, 2, 0x2A, 0}, DT(2009, 1, 5), 0x200B, 1, 6 * 1440, 2, 22, 0x2A, -1, 0, 38,
         {2, 2, 0x2A, 0}},
        // February is month 4897 since January 1601: 4897 mod 3 = 1 month in, 31 days.
        {"monthly, every 3 months on the 15th", {3, 3, 15, 0}, DT(2009, 2, 15), 0x200C, 2, 31 * 1440, 3, -1, 0, 22, 15,
         38, {3, 3, 15, 0}},
        {"second Tuesday monthly", {4, 1, 2, 0x04}, DT(2009, 1, 13), 0x200C, 3, 0, 1, 22, 0x04, 26, 2, 42,
         {4, 1, 2, 0x04}},
        {"yearly in March", {5, 3, 10, 0}, DT(2009, 3, 10), 0x200D, 2, 59 * 1440, 12, -1, 0, 22, 10, 38, {5, 3, 10, 0}},
        // November: the first ten months of a common year, 304 days.
        {"last Friday of November", {6, 5, 0x20, 11}, DT(2009, 11, 27), 0x200D, 3, 304 * 1440, 12, 22, 0x20, 26, 5, 42,
         {6, 5, 0x20, 11}},
        // A yearly series started in another month: the first date-time names the series' month, the
        // only place the bytes keep it.
        {"yearly in March, from January", {5, 3, 10, 0}, DT(2009, 1, 1), 0x200D, 2, 59 * 1440, 12, -1, 0, 22, 10, 38,
         {5, 3, 10, 0}},
        {"last Friday of November, from May", {6, 5, 0x20, 11}, DT(2009, 5, 4), 0x200D, 3, 304 * 1440, 12, 22, 0x20, 26, 5,
         42, {6, 5, 0x20, 11}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CQKVCalendarEventPtr ptrMaster = Master(c.options, c.dtStart);
        CByteArray arBytes;
        Write(ptrMaster, arBytes);
        // From the deleted count on, a series without exceptions always takes 34 bytes: eight
        // DWORDs and the two-byte exception count. The check is fatal because the reads below
        // index by these positions.
        ASSERT_EQ(c.nDeletedPos + 34, (int)arBytes.GetSize());
        EXPECT_EQ(c.wFrequency, Word(arBytes, 4));
        EXPECT_EQ(c.ucPatternType, Word(arBytes, 6));
        EXPECT_EQ(c.dwFirstDateTime, Dword(arBytes, 10));
        EXPECT_EQ(c.dwPeriod, Dword(arBytes, 14));
        if (c.nDaysPos >= 0)
        {
            EXPECT_EQ(c.dwDays, Dword(arBytes, c.nDaysPos));
        }
        if (c.nDayPos >= 0)
        {
            EXPECT_EQ((DWORD)c.ucDay, Dword(arBytes, c.nDayPos));
        }
        // The end type stands three DWORDs before the deleted count: end type, occurrence count,
        // first day of the week.
        EXPECT_EQ((DWORD)QKV_MAPI_RC_END_NEVER, Dword(arBytes, c.nDeletedPos - 12));
        // With both date lists empty, the start date follows directly after the two counts. It
        // holds the day the pattern starts, even where the first real occurrence is later, as with
        // March from January.
        EXPECT_EQ(CRc::DateTimeToMinutes(c.dtStart), Dword(arBytes, c.nDeletedPos + 8));

        CQKVCalendarEventPtr ptrRead = Read(arBytes);
        // The reference points into the pattern, so ptrRead must stay alive while the four numbers
        // are compared.
        const QKV_CALENDAR_PATTERN_OPTIONS& opt = ptrRead->GetRecurrencePattern()->GetRecurrenceOptions();
        EXPECT_EQ(c.readBack.m_nRecurrenceType, opt.m_nRecurrenceType);
        EXPECT_EQ(c.readBack.m_nData1, opt.m_nData1);
        EXPECT_EQ(c.readBack.m_nData2, opt.m_nData2);
        EXPECT_EQ(c.readBack.m_nData3, opt.m_nData3);
    }
}

TEST_F(MAPIRecurrence, EndTypesCarryTheirDateAndCount)
{
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};

    CQKVCalendarEventPtr ptrAfter = Master(options, DT(2009, 1, 1));
    ptrAfter->GetRecurrencePattern()->SetEndAfterOccurrences(10);
    // Master derived the event's end from a series without end, so it is computed again after the
    // change. The stored end date is compared with this value below.
    ptrAfter->UpdateStartEndFromPattern();
    CByteArray arAfter;
    Write(ptrAfter, arAfter);
    EXPECT_EQ((DWORD)QKV_MAPI_RC_END_AFTER, Dword(arAfter, 22));
    EXPECT_EQ(10u, Dword(arAfter, 26));
    EXPECT_EQ(CRc::DateTimeToMinutes(ptrAfter->GetEndTime()), Dword(arAfter, 46));
    CQKVCalendarEventPtr ptrAfterRead = Read(arAfter);
    EXPECT_EQ(qkvCalendarPatternEndAfterOccurrences, ptrAfterRead->GetRecurrencePattern()->GetUseEndMethod());
    EXPECT_EQ(10, ptrAfterRead->GetRecurrencePattern()->GetEndAfterOccurrences());
    EXPECT_EQ(ptrAfter->GetEndTime(), ptrAfterRead->GetEndTime());

    CQKVCalendarEventPtr ptrByDate = Master(options, DT(2009, 1, 1));
    ptrByDate->GetRecurrencePattern()->SetPatternEndDate(DT(2009, 1, 20));
    ptrByDate->UpdateStartEndFromPattern();
    CByteArray arByDate;
    Write(ptrByDate, arByDate);
    EXPECT_EQ((DWORD)QKV_MAPI_RC_END_DATE, Dword(arByDate, 22));
    // The format stores a count beside the end date, even when the date decides. Daily from the
    // 1st to the 20th, both included, makes 20.
    EXPECT_EQ(20u, Dword(arByDate, 26));
    EXPECT_EQ(CRc::DateTimeToMinutes(DT(2009, 1, 20)), Dword(arByDate, 46));
    CQKVCalendarEventPtr ptrByDateRead = Read(arByDate);
    EXPECT_EQ(qkvCalendarPatternEndDate, ptrByDateRead->GetRecurrencePattern()->GetUseEndMethod());
    EXPECT_EQ(DT(2009, 1, 20), ptrByDateRead->GetRecurrencePattern()->GetPatternEndDate());
}

TEST_F(MAPIRecurrence, AllDayMastersReachWholeDays)
{
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    const struct
    {
        int nMinutes;
        DWORD dwEndOffset;
    } cases[] = {{0, 540 + 1440}, {90, 540 + 1440}, {1440, 540 + 1440}, {1500, 540 + 2880}};
    // The end offset is the start, 540, plus the length rounded up to whole days, with at least
    // one: 0, 90 and 1440 minutes all give 1440, and 1500 gives 2880. The rounding is checked only
    // in the bytes, at offset 62 of a daily series.
    for (const auto& c : cases)
    {
        CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1), c.nMinutes);
        ptrMaster->SetAllDayEvent(TRUE);
        CByteArray arBytes;
        Write(ptrMaster, arBytes);
        EXPECT_EQ(c.dwEndOffset, Dword(arBytes, 62)) << c.nMinutes;
    }
}

TEST_F(MAPIRecurrence, ChangedAndDeletedOccurrencesTravelInTheirLists)
{
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1));
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();

    // Changed: the 5th moves to 14:00-15:30 with its own subject and location. Deleted: the 3rd.
    CQKVCalendarEventPtr ptrChanged = ptrMaster->CloneForOccurrence(DT(2009, 1, 5, 9), DT(2009, 1, 5, 10));
    // The clone is marked as an exception while it still has its slot in the series. The 09:00 of
    // that slot must outlast the move to 14:00, because it is written as the original start and
    // later ties the exception to its occurrence.
    ptrChanged->MakeAsRException();
    ptrChanged->SetStartTime(DT(2009, 1, 5, 14));
    ptrChanged->SetEndTime(DT(2009, 1, 5, 15, 30));
    ptrChanged->SetSubject(_T("Moved caf\u00e9"));
    ptrChanged->SetLocation(_T("Hall"));
    pPattern->SetException(ptrChanged);
    CQKVCalendarEventPtr ptrDeleted = ptrMaster->CloneForOccurrence(DT(2009, 1, 3, 9), DT(2009, 1, 3, 10));
    ptrDeleted->MakeAsRException();
    ptrDeleted->SetRExceptionDeleted(TRUE);
    // The deleted day is set after the changed one although it is earlier. The lists checked below
    // must still come out in date order.
    pPattern->SetException(ptrDeleted);

    CByteArray arBytes;
    Write(ptrMaster, arBytes);
    const DWORD dwJan3 = CRc::DateTimeToMinutes(DT(2009, 1, 3)), dwJan5 = CRc::DateTimeToMinutes(DT(2009, 1, 5));
    ASSERT_EQ(2u, Dword(arBytes, 34));      // both are deleted instances, by their midnights
    EXPECT_EQ(dwJan3, Dword(arBytes, 38));
    EXPECT_EQ(dwJan5, Dword(arBytes, 42));
    ASSERT_EQ(1u, Dword(arBytes, 46));      // only the changed one is modified
    EXPECT_EQ(dwJan5, Dword(arBytes, 50));
    // Two deleted dates and one modified date add 12 bytes to the 68 of a plain daily series, so
    // the exception count moves from 66 to 78 and the first entry begins at 80. A deleted day gets
    // no entry.
    EXPECT_EQ(1, Word(arBytes, 78));
    EXPECT_EQ(dwJan5 + 14 * 60, Dword(arBytes, 80));
    EXPECT_EQ(dwJan5 + 15 * 60 + 30, Dword(arBytes, 84));
    EXPECT_EQ(dwJan5 + 9 * 60, Dword(arBytes, 88));
    EXPECT_EQ(QKV_MAPI_RC_OVR_SUBJECT | QKV_MAPI_RC_OVR_LOCATION, Word(arBytes, 92));
    // Each text is preceded by two lengths, the number of characters plus one and then the number
    // itself: 11 and 10 for this subject. The characters follow, one byte each, without a
    // terminating zero.
    EXPECT_EQ(11, Word(arBytes, 94));
    EXPECT_EQ(10, Word(arBytes, 96));
    EXPECT_EQ(0xE9, arBytes[107]);          // the e acute in the ANSI code page
    // The subject takes bytes 98 to 107, so the location's two lengths stand at 108 and 110. Its
    // four characters end the array at 116, with nothing after the last entry.
    EXPECT_EQ(4, Word(arBytes, 110));
    EXPECT_EQ(116, (int)arBytes.GetSize());

    CQKVCalendarEventPtr ptrRead = Read(arBytes);
    CQKVCalendarEventsPtr ptrExceptions = ptrRead->GetRecurrencePattern()->GetExceptions();
    ASSERT_EQ(2, ptrExceptions->GetCount());
    // The exceptions are told apart by their state and counted, so the test does not depend on the
    // order in which the pattern returns them.
    int nDeleted = 0, nChanged = 0;
    for (int i = 0; i < ptrExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = ptrExceptions->GetAt(i);
        EXPECT_EQ(qkvCalendarRecurrenceException, pException->GetRecurrenceState());
        if (pException->IsRExceptionDeleted())
        {
            nDeleted++;
            // The deleted list holds only the midnight of the 3rd. The 09:00 comes from the start
            // offset of the series, added when reading.
            EXPECT_EQ(DT(2009, 1, 3, 9), pException->GetRExceptionStartTimeOrig());
        }
        else
        {
            nChanged++;
            EXPECT_EQ(DT(2009, 1, 5, 9), pException->GetRExceptionStartTimeOrig());
            EXPECT_EQ(DT(2009, 1, 5, 14), pException->GetStartTime());
            EXPECT_EQ(DT(2009, 1, 5, 15, 30), pException->GetEndTime());
            EXPECT_STREQ(_T("Moved caf\u00e9"), pException->GetSubject());
            EXPECT_STREQ(_T("Hall"), pException->GetLocation());
        }
    }
    EXPECT_EQ(1, nDeleted);
    EXPECT_EQ(1, nChanged);
}

TEST_F(MAPIRecurrence, OnlyFieldsThatDifferFromTheMasterAreFlagged)
{
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1));
    // Reminder on and busy status 2 give the cases below something to differ from: turning the
    // reminder off or choosing status 3 is then a real change.
    ptrMaster->SetReminder(TRUE);
    ptrMaster->SetBusyStatus(2);

    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*fnChange)(CQKVCalendarEvent*);
        DWORD dwFlags;
    } cases[] = {
        {"nothing", [](CQKVCalendarEvent*) {}, 0},
        {"same subject", [](CQKVCalendarEvent* p) { p->SetSubject(_T("Series")); }, 0},
        {"subject in other case", [](CQKVCalendarEvent* p) { p->SetSubject(_T("series")); }, QKV_MAPI_RC_OVR_SUBJECT},
        {"meeting", [](CQKVCalendarEvent* p) { p->SetMeeting(TRUE); }, QKV_MAPI_RC_OVR_MEETING},
        {"reminder minutes", [](CQKVCalendarEvent* p) { p->SetReminderMinutesBeforeStart(5); }, QKV_MAPI_RC_OVR_REMINDERMIN},
        {"reminder off", [](CQKVCalendarEvent* p) { p->SetReminder(FALSE); }, QKV_MAPI_RC_OVR_REMINDERSET},
        {"busy", [](CQKVCalendarEvent* p) { p->SetBusyStatus(3); }, QKV_MAPI_RC_OVR_BUSYSTATUS},
        {"all day", [](CQKVCalendarEvent* p) { p->SetAllDayEvent(TRUE); }, QKV_MAPI_RC_OVR_ALLDAY},
        {"label", [](CQKVCalendarEvent* p) { p->SetLabelID(4); }, QKV_MAPI_RC_OVR_LABEL},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a new clone, so no change leaks into the next. The clone takes
        // over the master's fields, which is why the case "nothing" expects no flag at all.
        CQKVCalendarEventPtr ptrException = ptrMaster->CloneForOccurrence(DT(2009, 1, 2, 9), DT(2009, 1, 2, 10));
        ptrException->MakeAsRException();
        c.fnChange(ptrException);
        CRc::CQKVRcException rcException;
        CRc::BuildException(rcException, ptrException, ptrMaster);
        // Flags come from comparing values, not from whether a setter was called: the same subject
        // set again gives 0, while "series" against "Series" counts as a change.
        EXPECT_EQ(c.dwFlags, rcException.dwOverrideFlags) << c.what;
        EXPECT_EQ(CRc::DateTimeToMinutes(DT(2009, 1, 2, 9)), rcException.dwOrigStartDate) << c.what;
    }

    // Every flagged field comes back as written.
    CRc::CQKVRcData rcData;
    ASSERT_TRUE(CRc::PatternToRcData(rcData, ptrMaster->GetRecurrencePattern(), ptrMaster));
    CRc::CQKVRcException rcAll;
    rcAll.dwOrigStartDate = rcAll.dwStartDateTime = CRc::DateTimeToMinutes(DT(2009, 1, 2, 9));
    rcAll.dwEndDateTime = rcAll.dwStartDateTime + 60;
    // Eight bits for the eight fields filled in below. Writer and reader must walk the flagged
    // fields in the same order, since the bytes carry no field names; a field skipped on one side
    // would shift the values after it.
    rcAll.dwOverrideFlags = 0x01BF;
    rcAll.strSubject = _T("s");
    rcAll.bIsMeeting = TRUE;
    rcAll.nReminderTime = 30;
    rcAll.bReminderSet = FALSE;
    rcAll.strLocation = _T("l");
    // Unlike the master's 2, as the reminder is also unlike the master's, so a value that was
    // merely inherited would fail the checks below.
    rcAll.nBusyStatus = 1;
    rcAll.bAllDayEvent = TRUE;
    rcAll.nLabel = 7;
    rcData.arExceptions.Add(rcAll);
    CByteArray arBytes;
    ASSERT_TRUE(CRc::WriteRecurrenceBlob(rcData, arBytes));
    CQKVCalendarEventPtr ptrRead = Read(arBytes);
    CQKVCalendarEventsPtr ptrExceptions = ptrRead->GetRecurrencePattern()->GetExceptions();
    // Fatal, because GetAt(0) below needs an entry.
    ASSERT_EQ(1, ptrExceptions->GetCount());
    CQKVCalendarEvent* pRead = ptrExceptions->GetAt(0);
    EXPECT_STREQ(_T("s"), pRead->GetSubject());
    EXPECT_TRUE(pRead->IsMeeting());
    EXPECT_EQ(30, pRead->GetReminderMinutesBeforeStart());
    EXPECT_FALSE(pRead->IsReminder());
    EXPECT_STREQ(_T("l"), pRead->GetLocation());
    EXPECT_EQ(1, pRead->GetBusyStatus());
    EXPECT_TRUE(pRead->IsAllDayEvent());
    EXPECT_EQ(7, pRead->GetLabelID());
}

TEST_F(MAPIRecurrence, AChangedOccurrenceStandsForItsWholeDay)
{
    // The series now starts at 09:00; the occurrence was changed when it still started at 08:00.
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1));
    CRc::CQKVRcData rcData;
    ASSERT_TRUE(CRc::PatternToRcData(rcData, ptrMaster->GetRecurrencePattern(), ptrMaster));
    CRc::CQKVRcException rcChanged;
    // 08:00, although the series starts at 09:00. The day lists hold midnights only, so a reader
    // that compared full start times would take the 2nd for a deleted occurrence at 09:00 in
    // addition to the changed one. It has to match by day.
    rcChanged.dwOrigStartDate = CRc::DateTimeToMinutes(DT(2009, 1, 2, 8));
    rcChanged.dwStartDateTime = CRc::DateTimeToMinutes(DT(2009, 1, 2, 12));
    rcChanged.dwEndDateTime = rcChanged.dwStartDateTime + 60;
    rcData.arExceptions.Add(rcChanged);
    CRc::CQKVRcException rcDeleted;
    rcDeleted.bDeleted = TRUE;
    rcDeleted.dwOrigStartDate = CRc::DateTimeToMinutes(DT(2009, 1, 3, 9));
    rcData.arExceptions.Add(rcDeleted);
    CByteArray arBytes;
    ASSERT_TRUE(CRc::WriteRecurrenceBlob(rcData, arBytes));

    // Its day is not deleted besides; the deleted day is, at the series' time.
    CRc::CQKVRcData rcRead;
    ASSERT_TRUE(CRc::ReadRecurrenceBlob(rcRead, arBytes));
    ASSERT_EQ(2, (int)rcRead.arExceptions.GetSize());
    // In the record read back, changed occurrences come before deleted ones. Here the 2nd is the
    // changed one and the 3rd the deleted one.
    EXPECT_FALSE(rcRead.arExceptions[0].bDeleted);
    EXPECT_EQ(rcChanged.dwOrigStartDate, rcRead.arExceptions[0].dwOrigStartDate);
    EXPECT_TRUE(rcRead.arExceptions[1].bDeleted);
    EXPECT_EQ(rcDeleted.dwOrigStartDate, rcRead.arExceptions[1].dwOrigStartDate);

    // Read and written again, the bytes stay the same.
    CByteArray arAgain;
    ASSERT_TRUE(CRc::WriteRecurrenceBlob(rcRead, arAgain));
    // A stable result matters because a series is read and written many times: a small shift in
    // each pass would add up.
    EXPECT_EQ(Vec(arBytes), Vec(arAgain));
}

TEST_F(MAPIRecurrence, AttachmentFieldAndTrailingBytesAreSkipped)
{
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1));
    CRc::CQKVRcData rcData;
    ASSERT_TRUE(CRc::PatternToRcData(rcData, ptrMaster->GetRecurrencePattern(), ptrMaster));
    CRc::CQKVRcException rcBusy;
    rcBusy.dwOrigStartDate = rcBusy.dwStartDateTime = CRc::DateTimeToMinutes(DT(2009, 1, 2, 9));
    rcBusy.dwEndDateTime = rcBusy.dwStartDateTime + 60;
    rcBusy.dwOverrideFlags = QKV_MAPI_RC_OVR_BUSYSTATUS | QKV_MAPI_RC_OVR_LABEL;
    rcBusy.nBusyStatus = 3;
    rcBusy.nLabel = 6;
    rcData.arExceptions.Add(rcBusy);
    CByteArray arBytes;
    ASSERT_TRUE(CRc::WriteRecurrenceBlob(rcData, arBytes));

    // As another writer would store it: the attachment flag with its four bytes between the busy
    // status and the label, and more fields after the last entry.
    std::vector<BYTE> v = Vec(arBytes);
    // A plain daily series is 68 bytes, and one date in each list adds 8, so the entry begins at
    // 76. Its start, end and original start take 12 bytes and put the flags at 88.
    const size_t nFlagsPos = 76 + 12;   // the entry after the lists of one date each
    ASSERT_EQ(rcBusy.dwOverrideFlags, Word(arBytes, (int)nFlagsPos));
    v[nFlagsPos] |= QKV_MAPI_RC_OVR_ATTACHMENT;
    // Two bytes of flags and four of busy status lead to the place between status and label. There
    // are no texts, so the status follows the flags directly. A reader that ignored the flag would
    // take AA BB CC DD for the label.
    v.insert(v.begin() + nFlagsPos + 2 + 4, {0xAA, 0xBB, 0xCC, 0xDD});
    v.insert(v.end(), {0x07, 0x30, 0, 0, 0x07, 0x30, 0, 0, 1, 2, 3});
    CByteArray arOther;
    CQKVCalendarEventPtr ptrRead = Read(*Bytes(arOther, v));
    CQKVCalendarEventsPtr ptrExceptions = ptrRead->GetRecurrencePattern()->GetExceptions();
    ASSERT_EQ(1, ptrExceptions->GetCount());
    EXPECT_EQ(3, ptrExceptions->GetAt(0)->GetBusyStatus());
    EXPECT_EQ(6, ptrExceptions->GetAt(0)->GetLabelID());

    // Written again, the flag that has no field here is not claimed.
    CRc::CQKVRcData rcRead;
    ASSERT_TRUE(CRc::ReadRecurrenceBlob(rcRead, arOther));
    CByteArray arAgain;
    ASSERT_TRUE(CRc::WriteRecurrenceBlob(rcRead, arAgain));
    // Equal to the bytes before the patch: neither the attachment field nor the trailing bytes are
    // carried over.
    EXPECT_EQ(Vec(arBytes), Vec(arAgain));
}

TEST_F(MAPIRecurrence, RecordsThatCannotBeWrittenOrReadBackAreRefused)
{
    CRc::CQKVRcData rcData;
    rcData.ucPatternType = 4;
    CByteArray arBytes;
    // The only thing set in this record is a pattern type beyond the four that are written, 0 to
    // 3, and the writer reports it instead of producing bytes.
    EXPECT_FALSE(CRc::WriteRecurrenceBlob(rcData, arBytes));

    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1));
    CRc::CQKVRcData rcInvalidStart;
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    // This master cannot be used again after this, so the later cases make their own.
    ptrMaster->GetRecurrencePattern()->SetStartTime(dtInvalid);
    EXPECT_FALSE(CRc::PatternToRcData(rcInvalidStart, ptrMaster->GetRecurrencePattern(), ptrMaster));

    CQKVCalendarEventPtr ptrNone = Master({0, 0, 0, 0}, DT(2009, 1, 1));
    CRc::CQKVRcData rcNone;
    EXPECT_FALSE(CRc::PatternToRcData(rcNone, ptrNone->GetRecurrencePattern(), ptrNone));
    EXPECT_FALSE(CRc::PatternToRcData(rcNone, NULL, ptrNone));

    // Records whose bytes would be refused as damaged when read back.
    CQKVCalendarEventPtr ptrBackwards = Master(options, DT(2009, 1, 1), -10);
    // Makes sure the setter kept the negative length. Had it been corrected to something valid,
    // the refusal below would test nothing.
    ASSERT_EQ(-10, ptrBackwards->GetRecurrencePattern()->GetDurationMinutes());
    CQKVCalendarEventPtr ptrNoStep = Master({qkvCalendarRecurrenceDaily, 0, 0, 0}, DT(2009, 1, 1));
    // Raw pointers, which stay valid because the two smart pointers live until the end of the
    // test. One series would end before it starts, the other has a step of 0 days.
    for (CQKVCalendarEvent* pMaster : {ptrBackwards.GetInterface(FALSE), ptrNoStep.GetInterface(FALSE)})
    {
        CRc::CQKVRcData rcDamaged;
        EXPECT_FALSE(CRc::PatternToRcData(rcDamaged, pMaster->GetRecurrencePattern(), pMaster));
    }
}

TEST_F(MAPIRecurrence, DamagedBytesAreRefusedAndTheMasterKeepsItsPattern)
{
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceMonthNth, 1, 2, 0x04};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 13));
    CQKVCalendarEventPtr ptrDeleted = ptrMaster->CloneForOccurrence(DT(2009, 2, 10, 9), DT(2009, 2, 10, 10));
    ptrDeleted->MakeAsRException();
    ptrDeleted->SetRExceptionDeleted(TRUE);
    ptrMaster->GetRecurrencePattern()->SetException(ptrDeleted);
    CByteArray arGood;
    Write(ptrMaster, arGood);
    const std::vector<BYTE> good = Vec(arGood);
    // Pins the layout that the patches below rely on: deleted count at 42 with its one day at 46,
    // modified count at 50, start date at 54, start and end offsets at 70 and 74, exception count
    // at 78. A changed size would send the patches to other fields.
    ASSERT_EQ(80u, good.size());

    // Returns a changed copy, so good itself stays whole for the other cases. The patch overwrites
    // and does not insert; it must end within the 80 bytes.
    auto with = [&good](size_t nPos, std::vector<BYTE> patch) {
        std::vector<BYTE> v = good;
        for (size_t i = 0; i < patch.size(); i++)
            v[nPos + i] = patch[i];
        return v;
    };
    // Each case damages one thing. 0x7FFFFFFF deleted days would need about 8 GB, so the count has
    // to be checked against the remaining bytes before anything is reserved. A deleted day of
    // 0xFFFFFFFF plus the 540 minutes of the start would wrap round 32 bits. In the last case the
    // end still follows the start, so only the limit of one day can refuse it.
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than the frequency", std::vector<BYTE>(good.begin(), good.begin() + 7)},
        {"unknown frequency", with(4, {0x09, 0x20})},
        {"frequency past yearly", with(4, {0x0E, 0x20})},
        {"pattern type 4", with(6, {4})},
        {"ending inside the fixed fields", std::vector<BYTE>(good.begin(), good.begin() + 40)},
        {"ending before the exception count", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"deleted count beyond the bytes", with(42, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"modified count beyond the bytes", with(50, {0x10, 0, 0, 0})},
        {"exception count beyond the bytes", with(78, {0xFF, 0xFF})},
        {"one entry too many", with(78, {1, 0})},
        {"a deleted day whose start time is past the last minute", with(46, {0xFF, 0xFF, 0xFF, 0xFF})},
        // Offsets no sound series has: read, exceptions and deleted days drift at every save.
        {"an end before the start", with(74, {0x12, 0x02, 0, 0})},
        {"a start a day or more after midnight", with(70, {0xE0, 0xD9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases)
    {
        CByteArray arBytes;
        Bytes(arBytes, c.bytes);
        CRc::CQKVRcData rcData;
        EXPECT_FALSE(CRc::ReadRecurrenceBlob(rcData, arBytes)) << c.what;

        // The master keeps the rule it had.
        CQKVCalendarEventPtr ptrKeeps = Master({qkvCalendarRecurrenceDaily, 0, 3, 0}, DT(2010, 5, 5));
        EXPECT_FALSE(CRc::ApplyRecurrenceBlob(ptrKeeps, arBytes)) << c.what;
        // Step 3 and the year 2010 differ from what the damaged bytes hold, a 2 and January 2009,
        // so a pattern applied in part before the refusal would show.
        EXPECT_EQ(3, ptrKeeps->GetRecurrencePattern()->GetRecurrenceOptions().m_nData2) << c.what;
        EXPECT_EQ(DT(2010, 5, 5), ptrKeeps->GetRecurrencePattern()->GetPatternStartDate()) << c.what;
    }

    // Every shorter prefix of the fixed fields is refused; the whole is read.
    for (size_t n = 0; n < good.size(); n++)
    {
        CByteArray arPrefix;
        Bytes(arPrefix, std::vector<BYTE>(good.begin(), good.begin() + n));
        CRc::CQKVRcData rcData;
        EXPECT_FALSE(CRc::ReadRecurrenceBlob(rcData, arPrefix)) << n;
    }
    CRc::CQKVRcData rcGood;
    EXPECT_TRUE(CRc::ReadRecurrenceBlob(rcGood, arGood));
}

TEST_F(MAPIRecurrence, TextsPastTheEndReadEmpty)
{
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    CQKVCalendarEventPtr ptrMaster = Master(options, DT(2009, 1, 1));
    CRc::CQKVRcData rcData;
    ASSERT_TRUE(CRc::PatternToRcData(rcData, ptrMaster->GetRecurrencePattern(), ptrMaster));
    CRc::CQKVRcException rcException;
    rcException.dwOrigStartDate = rcException.dwStartDateTime = CRc::DateTimeToMinutes(DT(2009, 1, 2, 9));
    rcException.dwEndDateTime = rcException.dwStartDateTime + 60;
    rcException.dwOverrideFlags = QKV_MAPI_RC_OVR_SUBJECT;
    rcException.strSubject = _T("abc");
    rcData.arExceptions.Add(rcException);
    CByteArray arBytes;
    ASSERT_TRUE(CRc::WriteRecurrenceBlob(rcData, arBytes));

    // The subject claims 200 characters where three are left.
    std::vector<BYTE> v = Vec(arBytes);
    v[v.size() - 5] = 201;
    v[v.size() - 3] = 200;
    CByteArray arLong;
    CRc::CQKVRcData rcRead;
    // Reading succeeds although a text is unusable: only that text is dropped, and the times read
    // before it are kept. This is milder than for counts and fixed fields, where bytes that run
    // out refuse the whole array.
    ASSERT_TRUE(CRc::ReadRecurrenceBlob(rcRead, *Bytes(arLong, v)));
    ASSERT_EQ(1, (int)rcRead.arExceptions.GetSize());
    EXPECT_TRUE(rcRead.arExceptions[0].strSubject.IsEmpty());
    EXPECT_EQ(rcException.dwStartDateTime, rcRead.arExceptions[0].dwStartDateTime);
}

TEST_F(MAPIRecurrence, MutatedBytesNeverCrashOrHang)
{
    // Valid bytes of every pattern type with a deleted and a changed occurrence each.
    const QKV_CALENDAR_PATTERN_OPTIONS kinds[] = {
        {1, 0, 2, 0}, {1, 1, 1, 0}, {2, 1, 0x22, 0}, {3, 2, 31, 0}, {4, 1, 5, 0x3E}, {5, 2, 29, 0}, {6, 1, 0x41, 6}};
    std::vector<std::vector<BYTE>> seeds;
    for (const QKV_CALENDAR_PATTERN_OPTIONS& kind : kinds)
    {
        CQKVCalendarEventPtr ptrMaster = Master(kind, DT(2012, 1, 1));
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        CQKVCalendarDatesArray arDates;
        // The window runs to the end of 2016 so that the yearly 29 February also yields two dates,
        // in 2012 and 2016.
        pPattern->GetOccurrencesDates(arDates, DT(2012, 1, 1), DT(2016, 12, 31));
        // Fatal, because the first two dates are used by index below, one to delete and one to
        // change.
        ASSERT_GE(arDates.GetSize(), 2);
        // Nine and ten hours are added to the date to give the 09:00 to 10:00 slot that Master
        // sets up.
        CQKVCalendarEventPtr ptrDeleted = ptrMaster->CloneForOccurrence(arDates[0] + COleDateTimeSpan(0, 9, 0, 0),
                                                                        arDates[0] + COleDateTimeSpan(0, 10, 0, 0));
        ptrDeleted->MakeAsRException();
        ptrDeleted->SetRExceptionDeleted(TRUE);
        pPattern->SetException(ptrDeleted);
        CQKVCalendarEventPtr ptrChanged = ptrMaster->CloneForOccurrence(arDates[1] + COleDateTimeSpan(0, 9, 0, 0),
                                                                        arDates[1] + COleDateTimeSpan(0, 10, 0, 0));
        ptrChanged->MakeAsRException();
        ptrChanged->SetSubject(_T("changed"));
        ptrChanged->SetLocation(_T("elsewhere"));
        ptrChanged->SetBusyStatus(3);
        pPattern->SetException(ptrChanged);
        CByteArray arBytes;
        seeds.push_back(Vec(Write(ptrMaster, arBytes)));
    }

    // A fixed seed makes each run of a build try the same mutations, so a failure can be repeated.
    std::mt19937 rng(20090101);
    // Counts the accepted arrays. Without the bounds at the end, a reader that refused everything
    // would pass this test and leave the expansion and rewriting below untried.
    int nRead = 0;
    for (int nRound = 0; nRound < 3000; nRound++)
    {
        // Works on a copy and takes the seeds in turn, so each of the seven kinds gets 428 or 429
        // of the 3000 rounds.
        std::vector<BYTE> v = seeds[(size_t)nRound % seeds.size()];
        int nMutations = 1 + (int)(rng() % 4);
        for (int m = 0; m < nMutations; m++)
        {
            switch (rng() % 4)
            {
            case 0:   // a random byte
                v[rng() % v.size()] = (BYTE)rng();
                break;
            case 1:   // an extreme byte, where counts and lengths do the most harm
                v[rng() % v.size()] = (rng() & 1) ? 0xFF : 0x00;
                break;
            case 2:   // cut
                // The new length can be anything from 0 to the full size, so an array may also
                // stay uncut.
                v.resize(rng() % (v.size() + 1));
                break;
            default:  // grow
                v.push_back((BYTE)rng());
                break;
            }
            // A cut can leave nothing, and the next mutation would then take a remainder by a size
            // of 0. One zero byte keeps the array usable.
            if (v.empty())
                v.push_back(0);
        }
        CByteArray arBytes;
        Bytes(arBytes, v);
        // A new master for each round, so nothing applied earlier can influence what is read now.
        CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
        ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
        if (CRc::ApplyRecurrenceBlob(ptrMaster, arBytes))
        {
            nRead++;
            // What was read can be expanded and written again.
            CQKVCalendarDatesArray arDates;
            // Expansion is where a bad step or date would show as an endless loop. The window is
            // three months, which keeps 3000 rounds short.
            ptrMaster->GetRecurrencePattern()->GetOccurrencesDates(arDates, DT(2012, 1, 1), DT(2012, 3, 31));
            CRc::CQKVRcData rcData;
            if (CRc::PatternToRcData(rcData, ptrMaster->GetRecurrencePattern(), ptrMaster))
            {
                CByteArray arAgain;
                // The result is not checked: mutated values may be refused here, and what counts
                // is that the call returns.
                CRc::WriteRecurrenceBlob(rcData, arAgain);
            }
        }
    }
    // Mutations that leave the structure whole are read; the rest are refused.
    EXPECT_GT(nRead, 300);
    EXPECT_LT(nRead, 3000);
}

// Needs no provider, so it is a plain TEST. It has a suite name of its own because gtest does not
// allow TEST and TEST_F to share one.
TEST(MAPIRecurrenceMinutes, ConvertWholeMinutesSince1601)
{
    EXPECT_EQ(0u, CRc::DateTimeToMinutes(COleDateTime(1601, 1, 1, 0, 0, 0)));
    // 214587360 is 149019 days of 1440 minutes, the same start date as in the hand-worked bytes;
    // 9:30 adds 570.
    EXPECT_EQ(214587360u + 9 * 60 + 30, CRc::DateTimeToMinutes(DT(2009, 1, 1, 9, 30)));
    EXPECT_EQ(DT(2009, 1, 1, 9, 30), CRc::MinutesToDateTime(214587360u + 9 * 60 + 30));

    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    // An invalid date and one before 1601 both give 0, which is also the value of 1601-01-01
    // itself. The result alone does not tell a caller that a date could not be converted.
    EXPECT_EQ(0u, CRc::DateTimeToMinutes(dtInvalid));
    EXPECT_EQ(0u, CRc::DateTimeToMinutes(COleDateTime(1600, 12, 31, 0, 0, 0)));
    // Every 32-bit count of minutes is a date before 9999.
    EXPECT_EQ(0xFFFFFFFFu, CRc::DateTimeToMinutes(CRc::MinutesToDateTime(0xFFFFFFFF)));
}
