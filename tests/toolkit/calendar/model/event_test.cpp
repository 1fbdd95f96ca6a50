// The calendar event: initial state, the time-ordering rule of the setters, the all-day duration
// rule, copies and identity, recurrence states, and the versioned record through the archive and XML
// back ends, older versions included.
#include "calendar/model/QKVCalendarEvent.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"
#include "calendar_series.h"

#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace
{
const double kSecond = 1.0 / 86400.0;

COleDateTime Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, mo, d, h, mi, s);
}

COleDateTime Plus(const COleDateTime& dt, double dSeconds)
{
    return COleDateTime((DATE)dt + dSeconds * kSecond);
}

typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> EventPtr;

// Makes an event that has no data provider. The end is set before the start: the new event starts
// at date zero, so the end moves up freely, and the start then lands before it without the
// setters' ordering rule moving anything. Left at their defaults, both times stay at date zero.
EventPtr NewEvent(UINT nID = 0, COleDateTime dtStart = COleDateTime(0.0), COleDateTime dtEnd = COleDateTime(0.0))
{
    EventPtr ptr(new CQKVCalendarEvent(NULL));
    ptr->SetEventID(nID);
    ptr->SetEndTime(dtEnd);
    ptr->SetStartTime(dtStart);
    return ptr;
}

TEST(CalendarEvent, InitialState)
{
    // SYSTEMTIME has the day of the week in third place: this is Monday, 2 March 2009, 8:15:30,
    // not the first of the month.
    SYSTEMTIME st = {2009, 3, 1, 2, 8, 15, 30, 0};
    AfxSetClockOverride(&st);
    EventPtr ptr(new CQKVCalendarEvent(NULL));
    // The override is lifted before the first check. A failing ASSERT leaves the test at once, and
    // the fixed clock would then stay in force for the tests that run after it.
    AfxSetClockOverride(NULL);

    EXPECT_EQ(1, ptr->GetImportance());
    EXPECT_EQ(15, ptr->GetReminderMinutesBeforeStart());
    EXPECT_EQ(0, ptr->GetRecurrenceState());
    EXPECT_EQ(0, ptr->GetBusyStatus());
    EXPECT_FALSE(ptr->IsReminder());
    EXPECT_FALSE(ptr->IsAllDayEvent());
    EXPECT_DOUBLE_EQ(0.0, (DATE)ptr->GetStartTime());
    EXPECT_DOUBLE_EQ(0.0, (DATE)ptr->GetEndTime());
    // Date zero counts as a real time here: a new event's start has the status valid, not null, so
    // callers cannot tell an unset time by its status.
    EXPECT_EQ(COleDateTime::valid, ptr->GetStartTime().GetStatus());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 8, 15, 30), (DATE)ptr->GetCreationTime());
    EXPECT_DOUBLE_EQ((DATE)ptr->GetCreationTime(), (DATE)ptr->GetLastModificationTime());
    // These getters do not return NULL even on an untouched event, because a set that is not there
    // yet is made when it is asked for. HasCustomProperties and PeekIdLists are the ways to look
    // without making one.
    ASSERT_TRUE(ptr->GetCustomProperties() != NULL);
    ASSERT_TRUE(ptr->GetIconIDs() != NULL);
    ASSERT_TRUE(ptr->GetCategories() != NULL);
    EXPECT_EQ(NULL, ptr->GetDataProvider());
    EXPECT_EQ(NULL, ptr->GetRecurrencePattern());
}

// The memory of dropped events is handed to the next ones: a new event in it starts afresh, and
// events of a larger derived class are not mixed with it.
TEST(CalendarEvent, ReusedMemoryStartsAsANewEvent)
{
    // Its 64 extra bytes are filled in the constructor. If it were given a block that a plain
    // event had left, the fill would run past the end of that block.
    struct CLargerEvent : public CQKVCalendarEvent
    {
        CLargerEvent() : CQKVCalendarEvent(NULL) { memset(m_abExtra, 0x5A, sizeof(m_abExtra)); }
        unsigned char m_abExtra[64];
    };
    // Both events are released at the end of a round, so the second and third rounds can be given
    // the memory of the ones before. The fields changed here are the ones checked after the loop:
    // subject, importance, custom properties, recurrence state and pattern id.
    for (int i = 0; i < 3; i++)
    {
        EventPtr ptr(new CQKVCalendarEvent(NULL));
        ptr->SetSubject(L"dropped");
        ptr->SetImportance(2);
        ptr->GetCustomProperties()->SetProperty(L"x", COleVariant(1L));
        ASSERT_TRUE(ptr->SetRecurrenceState(qkvCalendarRecurrenceException, 4));
        EventPtr ptrLarger(new CLargerEvent());
        // The last extra byte still holds its fill, so nothing done for the plain event that is
        // alive beside it has written into the larger one.
        EXPECT_EQ(0x5A, static_cast<CLargerEvent*>(ptrLarger.GetInterface())->m_abExtra[63]);
    }
    EventPtr ptrA(new CQKVCalendarEvent(NULL)), ptrB(new CQKVCalendarEvent(NULL));
    // Two events alive at the same time must not be given the same block.
    EXPECT_NE(ptrA.GetInterface(), ptrB.GetInterface());
    for (CQKVCalendarEvent* p : {ptrA.GetInterface(), ptrB.GetInterface()})
    {
        EXPECT_STREQ(L"", p->GetSubject());
        EXPECT_EQ(1, p->GetImportance());
        EXPECT_EQ(0, p->GetRecurrenceState());
        EXPECT_EQ(0u, p->GetRecurrencePatternID());
        EXPECT_FALSE(p->HasCustomProperties());
    }
    ptrA->SetSubject(L"a");
    EXPECT_STREQ(L"", ptrB->GetSubject());
}

// The rule has a tolerance of half a second: a start that comes that close to the end, or passes
// it, takes the end along, and an end does the same to the start. Otherwise the other time stays
// where it is.
TEST(CalendarEvent, SettersKeepEndAfterStart)
{
    const COleDateTime dtStart = Dt(2009, 3, 2, 10), dtEnd = Dt(2009, 3, 2, 11);
    static const struct
    {
        // Chooses the setter under test: TRUE moves the start, FALSE moves the end.
        BOOL bSetStart;
        double dOffsetSeconds;  // from the original start (bSetStart) or end
        double dExpectStartSec, dExpectEndSec;  // from the original start
    } cases[] = {
        {TRUE, 1800, 1800, 3600},       // inside: nothing else moves
        {TRUE, 7200, 7200, 7200},       // after the end: the end follows
        {TRUE, 3599.6, 3599.6, 3599.6}, // within half a second of the end: the end follows
        {TRUE, 3599.0, 3599.0, 3600},   // a second before the end: the end stays
        {FALSE, -7200, -3600, -3600},   // end before the start: the start follows
        {FALSE, -3599.6, 0.4, 0.4},     // end within half a second of the start
        {FALSE, -1800, 0, 1800},
    };
    // For example, -7200 from the end at 11:00 is 9:00, an hour before the start, so both times
    // are expected at -3600. With -3599.6 the end lands 0.4 seconds after the start, within the
    // half second, and the start moves to 0.4 as well.
    for (const auto& c : cases)
    {
        EventPtr ptr = NewEvent(1, dtStart, dtEnd);
        if (c.bSetStart)
            ptr->SetStartTime(Plus(dtStart, c.dOffsetSeconds));
        else
            ptr->SetEndTime(Plus(dtEnd, c.dOffsetSeconds));
        // A tolerance of 1e-9 days is about 0.09 milliseconds. It forgives the rounding of the
        // sums but still tells apart the cases, which differ by 0.4 seconds or more.
        EXPECT_NEAR((DATE)Plus(dtStart, c.dExpectStartSec), (DATE)ptr->GetStartTime(), 1e-9) << c.dOffsetSeconds;
        EXPECT_NEAR((DATE)Plus(dtStart, c.dExpectEndSec), (DATE)ptr->GetEndTime(), 1e-9) << c.dOffsetSeconds;
    }

    // An invalid end does not drag the start along.
    EventPtr ptr = NewEvent(1, dtStart, dtEnd);
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    ptr->SetEndTime(dtInvalid);
    // The new start lies long after the old end. Had its setter applied the ordering rule, the end
    // would have become 1 January 2010 with a valid status.
    ptr->SetStartTime(Dt(2010, 1, 1));
    EXPECT_EQ(COleDateTime::invalid, ptr->GetEndTime().GetStatus());
}

TEST(CalendarEvent, OccurrenceTimesCannotBeSet)
{
    EventPtr ptr = NewEvent(1, Dt(2009, 3, 2, 10), Dt(2009, 3, 2, 11));
    // The state is set after the times, because from state 2, an occurrence, the setters and
    // MoveEvent leave the times alone. They also report nothing: the calls below simply have no
    // effect.
    ASSERT_TRUE(ptr->SetRecurrenceState(2, 7));
    ptr->SetStartTime(Dt(2009, 3, 2, 9));
    ptr->SetEndTime(Dt(2009, 3, 2, 12));
    ptr->MoveEvent(Dt(2009, 3, 5, 9));
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 10), (DATE)ptr->GetStartTime());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 11), (DATE)ptr->GetEndTime());
    EXPECT_EQ(7u, ptr->GetRecurrencePatternID());
}

TEST(CalendarEvent, DurationsAndPeriodDays)
{
    static const struct
    {
        COleDateTime dtStart, dtEnd;
        BOOL bAllDay;
        // What GetDuration gives: plain end minus start, with no regard to the all-day flag. The
        // all-day event from the 2nd to the 3rd is 1.0 here although its minutes cover two days.
        double dDurationDays;
        // For an all-day event the minutes run to 23:59:59 of the end's date and are cut to whole
        // ones: 2 March to 3 March is 48 hours less a second, so 2879, and a single day gives
        // 1439. Other events give the plain difference.
        int nMinutes;
        // The calendar days an event touches, at least 1. An end at midnight sharp does not count
        // the day it begins: 27 February 12:00 to 2 March 0:00 touches the 27th, the 28th and the
        // 1st, so 3, while 22:00 to 1:00 the next day touches 2.
        int nPeriodDays;
    } cases[] = {
        // All-day events count whole days: to the last second of the end's date.
        {Dt(2009, 3, 2), Dt(2009, 3, 3), TRUE, 1.0, 2879, 1},
        {Dt(2009, 3, 2), Dt(2009, 3, 2), TRUE, 0.0, 1439, 1},
        {Dt(2009, 3, 2, 10), Dt(2009, 3, 2, 11), FALSE, 1.0 / 24, 60, 1},
        {Dt(2009, 3, 2), Dt(2009, 3, 3), FALSE, 1.0, 1440, 1},            // Monday to Tuesday midnight
        {Dt(2009, 3, 2, 22), Dt(2009, 3, 3, 1), FALSE, 3.0 / 24, 180, 2},
        {Dt(2009, 2, 27, 12), Dt(2009, 3, 2, 0, 0, 0), FALSE, 2.5, 3600, 3},
        {Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 9), FALSE, 0.0, 0, 1},
    };
    for (const auto& c : cases)
    {
        EventPtr ptr = NewEvent(1, c.dtStart, c.dtEnd);
        ptr->SetAllDayEvent(c.bAllDay);
        EXPECT_NEAR(c.dDurationDays, (double)ptr->GetDuration(), 1e-9) << c.nMinutes;
        EXPECT_EQ(c.nMinutes, ptr->GetDurationMinutes());
        EXPECT_EQ(c.nPeriodDays, ptr->GetEventPeriodDays()) << c.nMinutes;
    }
}

TEST(CalendarEvent, SetDurationAndMove)
{
    EventPtr ptr = NewEvent(1, Dt(2009, 3, 2, 10), Dt(2009, 3, 2, 11));
    // The second argument says which time stays. With TRUE the start is kept and the end moves,
    // from 10:00 plus two hours to 12:00.
    ptr->SetDuration(COleDateTimeSpan(0, 2, 0, 0), TRUE);
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 12), (DATE)ptr->GetEndTime());
    // With FALSE the end is kept and the start moves: 12:00 less 30 minutes is 11:30.
    ptr->SetDuration(COleDateTimeSpan(0, 0, 30, 0), FALSE);
    EXPECT_NEAR((DATE)Dt(2009, 3, 2, 11, 30), (DATE)ptr->GetStartTime(), 1e-9);
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 12), (DATE)ptr->GetEndTime());

    // Moving forward past the old end keeps the length.
    ptr->MoveEvent(Dt(2009, 3, 4, 8));
    EXPECT_NEAR((DATE)Dt(2009, 3, 4, 8), (DATE)ptr->GetStartTime(), 1e-9);
    EXPECT_NEAR((DATE)Dt(2009, 3, 4, 8, 30), (DATE)ptr->GetEndTime(), 1e-9);
    // Back beyond the old start: here too the end has to come along, or the event would stretch
    // from 1 March to 4 March.
    ptr->MoveEvent(Dt(2009, 3, 1, 8));
    EXPECT_NEAR((DATE)Dt(2009, 3, 1, 8, 30), (DATE)ptr->GetEndTime(), 1e-9);
}

// Gives the event contents that differ from the defaults, such as importance 0 instead of 1 and 45
// minutes instead of 15, so that a field forgotten by a copy or a load shows up. Start, end, event
// id and recurrence state are left to the caller.
void Fill(CQKVCalendarEvent* p)
{
    p->SetScheduleID(4);
    p->SetSubject(L"Review");
    p->SetLocation(L"Room 2");
    p->SetLabelID(3);
    p->SetAllDayEvent(TRUE);
    p->SetReminder(TRUE);
    p->SetReminderMinutesBeforeStart(45);
    p->SetReminderSoundFile(L"c:\\ding.wav");
    p->SetBody(L"line 1\r\nline 2");
    p->SetBusyStatus(2);
    p->SetImportance(0);
    p->SetCreationTime(Dt(2008, 1, 1, 1));
    p->SetLastModificationTime(Dt(2008, 1, 2, 2));
    p->SetMeeting(TRUE);
    p->SetPrivate(TRUE);
    // The three exception fields are filled whatever the event's state is. CopyFrom carries them
    // over in any case, while a record holds them for state 3 alone, and the tests rely on this
    // difference.
    p->SetRExceptionDeleted(TRUE);
    p->SetRExceptionStartTimeOrig(Dt(2009, 3, 9, 10));
    p->SetRExceptionEndTimeOrig(Dt(2009, 3, 9, 11));
    p->GetCustomProperties()->SetProperty(L"owner", COleVariant(L"ann"));
    p->GetIconIDs()->Add(11);
    p->GetCategories()->Add(2);
    p->GetCategories()->Add(5);
}

// Compares what a copy and a record have in common. The event id, recurrence state, pattern id and
// exception fields are left out, because they differ by the way the event was made; callers check
// them on their own.
void ExpectSameContents(CQKVCalendarEvent* pExpected, CQKVCalendarEvent* pActual)
{
    EXPECT_EQ(pExpected->GetScheduleID(), pActual->GetScheduleID());
    EXPECT_STREQ(pExpected->GetSubject(), pActual->GetSubject());
    EXPECT_STREQ(pExpected->GetLocation(), pActual->GetLocation());
    EXPECT_EQ(pExpected->GetLabelID(), pActual->GetLabelID());
    EXPECT_EQ(pExpected->IsAllDayEvent(), pActual->IsAllDayEvent());
    EXPECT_NEAR((DATE)pExpected->GetStartTime(), (DATE)pActual->GetStartTime(), kSecond / 2);
    EXPECT_NEAR((DATE)pExpected->GetEndTime(), (DATE)pActual->GetEndTime(), kSecond / 2);
    EXPECT_EQ(pExpected->IsReminder(), pActual->IsReminder());
    EXPECT_EQ(pExpected->GetReminderMinutesBeforeStart(), pActual->GetReminderMinutesBeforeStart());
    EXPECT_STREQ(pExpected->GetReminderSoundFile(), pActual->GetReminderSoundFile());
    EXPECT_STREQ(pExpected->GetBody(), pActual->GetBody());
    EXPECT_EQ(pExpected->GetBusyStatus(), pActual->GetBusyStatus());
    EXPECT_EQ(pExpected->GetImportance(), pActual->GetImportance());
    EXPECT_NEAR((DATE)pExpected->GetCreationTime(), (DATE)pActual->GetCreationTime(), kSecond / 2);
    EXPECT_NEAR((DATE)pExpected->GetLastModificationTime(), (DATE)pActual->GetLastModificationTime(), kSecond / 2);
    EXPECT_EQ(pExpected->IsMeeting(), pActual->IsMeeting());
    EXPECT_EQ(pExpected->IsPrivate(), pActual->IsPrivate());
    // Comparing the lists as strings covers the order of the ids as well as which ids there are.
    EXPECT_STREQ(pExpected->GetIconIDs()->SaveToString(), pActual->GetIconIDs()->SaveToString());
    EXPECT_STREQ(pExpected->GetCategories()->SaveToString(), pActual->GetCategories()->SaveToString());
    // Custom properties are compared by count and by the value of "owner". A count that is too
    // high reveals a leftover property of the target. When the expected event has no "owner", the
    // value is not looked at.
    EXPECT_EQ(pExpected->GetCustomProperties()->GetCount(), pActual->GetCustomProperties()->GetCount());
    COleVariant value;
    if (pExpected->GetCustomProperties()->GetProperty(L"owner", value))
    {
        COleVariant actual;
        // ASSERT leaves this helper, not the test that called it, which goes on with its next
        // check.
        ASSERT_TRUE(pActual->GetCustomProperties()->GetProperty(L"owner", actual));
        EXPECT_TRUE(value == actual);
    }
}

TEST(CalendarEvent, CopyFromTakesContentsButNotIdentity)
{
    EventPtr ptrSource = NewEvent(10, Dt(2009, 3, 2), Dt(2009, 3, 3));
    Fill(ptrSource);

    // A target lying entirely after the source: copying through the setters would move the end first.
    EventPtr ptrTarget = NewEvent(20, Dt(2010, 5, 5, 9), Dt(2010, 5, 5, 10));
    // As an occurrence the target ignores its time setters, yet CopyFrom must still give it the
    // source's times. The state and pattern id 77 are set to differ from the source's 0, so that
    // keeping them can be seen.
    ASSERT_TRUE(ptrTarget->SetRecurrenceState(2, 77));
    // The stale property and icon must be gone after the copy: the sets are replaced, not merged.
    // The comparison would otherwise find two properties instead of one and the icon 99 beside 11.
    ptrTarget->GetCustomProperties()->SetProperty(L"stale", COleVariant(1L));
    ptrTarget->GetIconIDs()->Add(99);

    ASSERT_TRUE(ptrTarget->CopyFrom(ptrSource));
    ExpectSameContents(ptrSource, ptrTarget);
    EXPECT_TRUE(ptrTarget->IsRExceptionDeleted());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 9, 10), (DATE)ptrTarget->GetRExceptionStartTimeOrig());
    // The target is still event 20 and still an occurrence of pattern 77, now with the contents of
    // the source.
    EXPECT_EQ(20u, ptrTarget->GetEventID());
    EXPECT_EQ(2, ptrTarget->GetRecurrenceState());
    EXPECT_EQ(77u, ptrTarget->GetRecurrencePatternID());

    // The copies are independent.
    ptrSource->GetCategories()->RemoveAll();
    EXPECT_EQ(2, ptrTarget->GetCategories()->GetCount());
    // Copying an event onto itself is accepted and reported as success, whereas a missing source
    // is refused.
    EXPECT_TRUE(ptrTarget->CopyFrom(ptrTarget));
    EXPECT_FALSE(ptrTarget->CopyFrom(NULL));
}

TEST(CalendarEvent, IdentityOfEventsAndOccurrences)
{
    const COleDateTime dtStart = Dt(2009, 3, 9, 10), dtEnd = Dt(2009, 3, 9, 11);

    // Normal events: ids only.
    EventPtr ptrA = NewEvent(5, dtStart, dtEnd), ptrB = NewEvent(5, Dt(2011, 1, 1), Dt(2011, 1, 2));
    EXPECT_TRUE(ptrA->IsEqualIDs(ptrB));
    EXPECT_FALSE(ptrA->IsEqualStartEnd(ptrB));
    ptrB->SetEventID(6);
    EXPECT_FALSE(ptrA->IsEqualIDs(ptrB));
    EXPECT_FALSE(ptrA->IsEqualIDs(NULL));

    // An exception moved elsewhere still matches the occurrence it replaces, by its original times.
    static const struct
    {
        // Offsets in seconds of the exception's original start and end from those of the
        // occurrence. Up to 0.99 seconds either way still match, 1.6 seconds at either end do not,
        // and a different pattern id rules out a match even when the times are equal.
        double dStartOffset, dEndOffset;
        UINT nPatternID;
        BOOL bEqual;
    } cases[] = {
        {0, 0, 3, TRUE}, {0.99, -0.99, 3, TRUE}, {-0.9, 0.9, 3, TRUE},
        {1.6, 0, 3, FALSE}, {0, -1.6, 3, FALSE}, {0, 0, 4, FALSE},
    };
    for (const auto& c : cases)
    {
        EventPtr ptrException = NewEvent(100, Plus(dtStart, c.dStartOffset), Plus(dtEnd, c.dEndOffset));
        // Besides setting state 3 and pattern 3, this notes the present start and end as the
        // original times. It therefore has to come before the event is moved to the next day.
        ASSERT_TRUE(ptrException->MakeAsRException(3));
        EXPECT_DOUBLE_EQ((DATE)ptrException->GetStartTime(), (DATE)ptrException->GetRExceptionStartTimeOrig());
        ptrException->SetStartTime(Dt(2009, 3, 10, 15));
        ptrException->SetEndTime(Dt(2009, 3, 10, 16));

        EventPtr ptrOccurrence = NewEvent(200, dtStart, dtEnd);
        // The event ids, 100 and 200, differ in each case and are not compared here: an occurrence
        // is known by its pattern and its times.
        ASSERT_TRUE(ptrOccurrence->SetRecurrenceState(2, c.nPatternID));
        // The comparison has to give the same answer from both sides, although one side brings its
        // own times and the other its original ones.
        EXPECT_EQ(c.bEqual, ptrOccurrence->IsEqualIDs(ptrException)) << c.dStartOffset << " " << c.dEndOffset;
        EXPECT_EQ(c.bEqual, ptrException->IsEqualIDs(ptrOccurrence)) << c.dStartOffset << " " << c.dEndOffset;
    }

    // IsEqualStartEnd allows the same kind of slack: 0.99 and 0.9 seconds pass, 1.2 seconds do
    // not. The differing ids 1 and 2 play no part in it.
    EventPtr ptrC = NewEvent(1, dtStart, dtEnd), ptrD = NewEvent(2, Plus(dtStart, 0.99), Plus(dtEnd, -0.9));
    EXPECT_TRUE(ptrC->IsEqualStartEnd(ptrD));
    ptrD->SetEndTime(Plus(dtEnd, 1.2));
    EXPECT_FALSE(ptrC->IsEqualStartEnd(ptrD));
}

TEST(CalendarEvent, RecurrenceStatesWithoutProviderOrPattern)
{
    EventPtr ptr = NewEvent(1, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    // Becoming a master needs a provider to create the pattern.
    EXPECT_FALSE(ptr->MakeEventAsRecurrence());
    EXPECT_FALSE(ptr->AttachRecurrencePattern(NULL));
    EXPECT_FALSE(ptr->UpdateRecurrence(NULL));
    EXPECT_FALSE(ptr->UpdateStartEndFromPattern());
    EXPECT_EQ(0, ptr->GetRecurrenceState());
    EXPECT_TRUE(ptr->CloneForOccurrence(Dt(2009, 3, 3, 9), Dt(2009, 3, 3, 10), 0).IsNull());
    EXPECT_TRUE(ptr->CloneEvent().IsNull());
    EXPECT_FALSE(ptr->CopyEventTo(NewEvent(2)));
    EXPECT_EQ(NULL, ptr->GetLabel());

    // Occurrence, then exception, then back to normal.
    ASSERT_TRUE(ptr->SetRecurrenceState(2, 8));
    // A pattern id of 0 means keep the one the event has, so the exception still belongs to
    // pattern 8.
    ASSERT_TRUE(ptr->MakeAsRException(0));
    EXPECT_EQ(3, ptr->GetRecurrenceState());
    EXPECT_EQ(8u, ptr->GetRecurrencePatternID());
    // The pattern id is cleared but remembered as the previous one. A later MakeEventAsRecurrence
    // can then take it up again.
    ASSERT_TRUE(ptr->ResetRecurrence());
    EXPECT_EQ(0, ptr->GetRecurrenceState());
    EXPECT_EQ(0u, ptr->GetRecurrencePatternID());
    EXPECT_EQ(8u, ptr->GetPreviousPatternID());
    // On an event that is no longer part of a series this succeeds and changes nothing, so the
    // times are still those it was made with.
    EXPECT_TRUE(ptr->RemoveRecurrence());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 9), (DATE)ptr->GetStartTime());

    // Storing forgets the previous pattern and a snooze of a reminder that is off.
    ptr->GetCustomProperties()->SetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, COleVariant(1.0, VT_DATE));
    // The two rounds differ in the reminder flag alone. While the reminder is on, PrepareForStore
    // keeps the snooze and drops just the previous pattern id; once it is off, the snooze goes
    // too.
    ptr->SetReminder(TRUE);
    ptr->PrepareForStore();
    EXPECT_EQ(0u, ptr->GetPreviousPatternID());
    EXPECT_EQ(1, ptr->GetCustomProperties()->GetCount());
    ptr->SetReminder(FALSE);
    ptr->PrepareForStore();
    EXPECT_EQ(0, ptr->GetCustomProperties()->GetCount());
}

// ---------------------------------------------------------------------------------------------
// With a provider: labels, clones and the master of a series.

class CalendarEventWithProvider : public ::testing::Test
{
protected:
    // A new fixture is built for each test, so every test starts with an empty provider of its
    // own.
    CalendarEventWithProvider() : m_ptrDP(new CQKVCalendarData()) {}

    // Works like NewEvent, with the end set first, but the event comes from the provider. That
    // link is what labels, clones and recurrence patterns need.
    EventPtr NewProviderEvent(UINT nID, COleDateTime dtStart, COleDateTime dtEnd)
    {
        EventPtr ptr = m_ptrDP->CreateNewEvent(nID);
        ptr->SetEndTime(dtEnd);
        ptr->SetStartTime(dtStart);
        return ptr;
    }

    // A master of a daily series from 2 March 2009, 9:00 for 30 minutes, ending as given.
    EventPtr NewMaster(UINT nID, int nOccurrences)
    {
        EventPtr ptr = NewProviderEvent(nID, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 9, 30));
        // A count of 0 asks for a series without an end, and a negative one is treated alike. The
        // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(dm_test::MakeDailySeries(ptr, Dt(2009, 3, 2), 9, 30, nOccurrences > 0 ? nOccurrences : 0));
        return ptr;
    }

    // The events are locals of the test bodies, so their pointers are released before the fixture
    // lets go of the provider.
    CQKVSmartPtrInternalT<CQKVCalendarData> m_ptrDP;
};

TEST_F(CalendarEventWithProvider, LabelComesFromTheProvidersList)
{
    EventPtr ptr = NewProviderEvent(1, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    EXPECT_EQ(m_ptrDP.GetInterface(), ptr->GetDataProvider());
    ptr->SetLabelID(4);
    // The label is found by its id in the provider's list. Id 4 is there under the name
    // "Vacation"; id 42 is accepted by the setter but finds no label, so callers must expect NULL.
    ASSERT_TRUE(ptr->GetLabel() != NULL);
    EXPECT_STREQ(L"Vacation", ptr->GetLabel()->m_strName);
    ptr->SetLabelID(42);
    EXPECT_EQ(NULL, ptr->GetLabel());
}

TEST_F(CalendarEventWithProvider, CloneAndCopyKeepRecurrenceState)
{
    EventPtr ptrException = NewProviderEvent(5, Dt(2009, 3, 9, 10), Dt(2009, 3, 9, 11));
    Fill(ptrException);
    // This overwrites the original times that Fill has set with the event's own, 10:00 and 11:00.
    // That is why they are set again afterwards, to 8:00 and 9:00: a clone that worked them out
    // anew instead of copying them would then be noticed.
    ASSERT_TRUE(ptrException->MakeAsRException(3));
    ptrException->SetRExceptionStartTimeOrig(Dt(2009, 3, 9, 8));
    ptrException->SetRExceptionEndTimeOrig(Dt(2009, 3, 9, 9));

    EventPtr ptrClone = ptrException->CloneEvent();
    ASSERT_FALSE(ptrClone.IsNull());
    EXPECT_NE(ptrException.GetInterface(), ptrClone.GetInterface());
    // Unlike CopyFrom, CloneEvent takes over the identity too: event id, recurrence state and
    // pattern id.
    EXPECT_EQ(5u, ptrClone->GetEventID());
    ExpectSameContents(ptrException, ptrClone);
    EXPECT_EQ(3, ptrClone->GetRecurrenceState());
    EXPECT_EQ(3u, ptrClone->GetRecurrencePatternID());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 9, 8), (DATE)ptrClone->GetRExceptionStartTimeOrig());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 9, 9), (DATE)ptrClone->GetRExceptionEndTimeOrig());
    EXPECT_TRUE(ptrClone->IsEqualIDs(ptrException));

    // Copying onto an event that was something else first clears it.
    EventPtr ptrTarget = NewProviderEvent(6, Dt(2010, 1, 1), Dt(2010, 1, 2));
    ptrTarget->SetSubject(L"other");
    ASSERT_TRUE(ptrTarget->SetRecurrenceState(2, 9));
    EventPtr ptrNormal = NewProviderEvent(7, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    // CopyEventTo is between the two: the target takes the recurrence state of the original, here
    // from 2 and pattern 9 back to 0, but keeps its own id 6. Its subject "other" is replaced by
    // the original's empty one.
    ASSERT_TRUE(ptrNormal->CopyEventTo(ptrTarget));
    EXPECT_EQ(0, ptrTarget->GetRecurrenceState());
    EXPECT_EQ(0u, ptrTarget->GetRecurrencePatternID());
    EXPECT_STREQ(L"", ptrTarget->GetSubject());
    EXPECT_EQ(6u, ptrTarget->GetEventID());
    EXPECT_FALSE(ptrNormal->CopyEventTo(NULL));

    // ClearEventData: everything but the id back to the start.
    ptrClone->ClearEventData();
    EXPECT_EQ(5u, ptrClone->GetEventID());
    EXPECT_EQ(0, ptrClone->GetRecurrenceState());
    EXPECT_STREQ(L"", ptrClone->GetSubject());
    EXPECT_EQ(15, ptrClone->GetReminderMinutesBeforeStart());
    EXPECT_EQ(0, ptrClone->GetCustomProperties()->GetCount());
    EXPECT_EQ(0, ptrClone->GetCategories()->GetCount());
}

// Copies take the original's sets of custom properties, icons and categories only when it has
// any, and their times from it instead of the clock; none of this may leak into the original, a
// later copy or an event created afterwards.
TEST_F(CalendarEventWithProvider, CopiesOwnTheirSetsAndTakeTheOriginalsTimes)
{
    SYSTEMTIME stFirst = {2009, 3, 1, 2, 8, 0, 0, 0}, stLater = {2010, 6, 2, 9, 12, 30, 0, 0};
    // The originals are made under the first clock and the copies under the later one. A copy that
    // asked the clock for its times would show the year 2010.
    AfxSetClockOverride(&stFirst);
    EventPtr ptrPlain = NewProviderEvent(1, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    EventPtr ptrMaster = NewMaster(2, 0);
    ptrMaster->GetCustomProperties()->SetProperty(L"owner", COleVariant(L"ann"));
    AfxSetClockOverride(&stLater);

    EventPtr ptrClone = ptrPlain->CloneEvent();
    EventPtr ptrOcc = ptrMaster->CloneForOccurrence(Dt(2009, 3, 3, 9), Dt(2009, 3, 3, 9, 30));
    EventPtr ptrNew = m_ptrDP->CreateNewEvent(3);
    // Back to the real clock before the first ASSERT, which could otherwise end the test with the
    // override still in force.
    AfxSetClockOverride(NULL);
    ASSERT_FALSE(ptrClone.IsNull());
    ASSERT_FALSE(ptrOcc.IsNull());
    for (CQKVCalendarEvent* pCopy : {ptrClone.GetInterface(), ptrOcc.GetInterface()})
    {
        EXPECT_DOUBLE_EQ((DATE)COleDateTime(stFirst), (DATE)pCopy->GetCreationTime());
        EXPECT_DOUBLE_EQ((DATE)COleDateTime(stFirst), (DATE)pCopy->GetLastModificationTime());
    }
    // The counterpart to the loop above: an event that is really new does take the later clock, so
    // the override was working while the copies were made.
    EXPECT_DOUBLE_EQ((DATE)COleDateTime(stLater), (DATE)ptrNew->GetCreationTime());

    // Sets given to a copy are its own.
    ptrClone->GetCustomProperties()->SetProperty(L"note", COleVariant(1L));
    ptrClone->GetIconIDs()->Add(4);
    ptrClone->GetCategories()->Add(5);
    // The plain event had no sets when it was cloned. If the clone had been handed one shared
    // empty set, these additions would show up here, or in the second clone taken below.
    EXPECT_FALSE(ptrPlain->HasCustomProperties());
    EXPECT_EQ(0, ptrPlain->GetIconIDs()->GetCount());
    EXPECT_EQ(0, ptrPlain->GetCategories()->GetCount());
    EXPECT_EQ(0, ptrPlain->CloneEvent()->GetCategories()->GetCount());
    COleVariant value;
    ASSERT_TRUE(ptrOcc->GetCustomProperties()->GetProperty(L"owner", value));
    // The occurrence begins with the master's "owner" property. Emptying its set must not empty
    // the master's.
    ptrOcc->GetCustomProperties()->RemoveAll();
    EXPECT_TRUE(ptrMaster->HasCustomProperties());

    // Copying an original without sets empties the target's.
    ASSERT_TRUE(ptrClone->CopyFrom(ptrPlain));
    EXPECT_FALSE(ptrClone->HasCustomProperties());
    EXPECT_EQ(0, ptrClone->GetIconIDs()->GetCount());
    EXPECT_EQ(0, ptrClone->GetCategories()->GetCount());
}

// Copies and occurrences hold their original's texts without copies of their own, yet a text
// changed on any one of them (or on the original) stays with that one event.
TEST_F(CalendarEventWithProvider, CopiesShareTextsUntilOneChangesThem)
{
    // Names one of the four texts by its getter and setter, so that the same steps can be run for
    // each of them. The setters' pointers still go through the virtual functions of the event.
    struct CTextField
    {
        CString (CQKVCalendarEvent::*pfnGet)() const;
        void (CQKVCalendarEvent::*pfnSet)(LPCTSTR);
        LPCWSTR pszOriginal;
    };
    const CTextField fields[] = {
        {&CQKVCalendarEvent::GetSubject, &CQKVCalendarEvent::SetSubject, L"Review"},
        {&CQKVCalendarEvent::GetLocation, &CQKVCalendarEvent::SetLocation, L"Room 2"},
        {&CQKVCalendarEvent::GetBody, &CQKVCalendarEvent::SetBody, L"line 1\r\nline 2"},
        {&CQKVCalendarEvent::GetReminderSoundFile, &CQKVCalendarEvent::SetReminderSoundFile, L"c:\\ding.wav"},
    };
    for (const CTextField& field : fields)
    {
        for (int nChanged = 0; nChanged < 3; nChanged++)   // the master, a copy, an occurrence
        {
            // Each of the 12 rounds, four texts times three events, needs a new master, because
            // the change made in a round ends the sharing for good. All four texts are set before
            // the copies are taken, so there is something to share.
            EventPtr ptrMaster = NewMaster(2, 0);
            for (const CTextField& f : fields)
                (ptrMaster->*f.pfnSet)(f.pszOriginal);
            EventPtr ptrCopy = ptrMaster->CloneEvent();
            EventPtr ptrOcc = ptrMaster->CloneForOccurrence(Dt(2009, 3, 3, 9), Dt(2009, 3, 3, 9, 30));
            ASSERT_FALSE(ptrCopy.IsNull());
            ASSERT_FALSE(ptrOcc.IsNull());
            EXPECT_TRUE(ptrCopy->SharesTextsWith(ptrMaster));
            EXPECT_TRUE(ptrOcc->SharesTextsWith(ptrMaster));

            CQKVCalendarEvent* apEvents[] = {ptrMaster.GetInterface(), ptrCopy.GetInterface(), ptrOcc.GetInterface()};
            (apEvents[nChanged]->*field.pfnSet)(L"changed");
            for (int i = 0; i < 3; i++)
            {
                EXPECT_STREQ(i == nChanged ? L"changed" : field.pszOriginal, (apEvents[i]->*field.pfnGet)())
                    << "event " << i << " after a change of event " << nChanged;
                // The other texts of the changed one stay as they were.
                for (const CTextField& f : fields)
                {
                    // The addresses can be compared because both loops run over the same array by
                    // reference.
                    if (&f != &field)
                    {
                        EXPECT_STREQ(f.pszOriginal, (apEvents[i]->*f.pfnGet)());
                    }
                }
            }
            // The changed event stands alone while the other two still share. If event 2 is the
            // changed one, (2 + 1) % 3 is 0 and (2 + 2) % 3 is 1, so 2 is checked against 0 and
            // then 0 against 1.
            EXPECT_FALSE(apEvents[nChanged]->SharesTextsWith(apEvents[(nChanged + 1) % 3]));
            EXPECT_TRUE(apEvents[(nChanged + 1) % 3]->SharesTextsWith(apEvents[(nChanged + 2) % 3]));
        }
    }

    // Clearing every text leaves the event with none and its copy with all of them.
    EventPtr ptrEvent = NewProviderEvent(1, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    ptrEvent->SetSubject(L"only");
    EventPtr ptrCopy = ptrEvent->CloneEvent();
    // For a single setter NULL clears the text, unlike in SetTextFields, where NULL keeps it.
    ptrEvent->SetSubject(NULL);
    EXPECT_STREQ(L"", ptrEvent->GetSubject());
    EXPECT_STREQ(L"only", ptrCopy->GetSubject());
    EXPECT_FALSE(ptrEvent->SharesTextsWith(ptrCopy));
}

// The four texts set at once are what the four setters give (NULL keeps a text, an empty one clears
// it), in one block: a copy then shares it whole. An event of a derived class gets them through its
// own setters.
TEST(CalendarEvent, TextFieldsSetAtOnceAreTheSettersTexts)
{
    // Counts the calls of two overridden setters and marks the subject with "~". If SetTextFields
    // wrote a derived event's texts directly, both the count and the mark would be missing.
    struct CCountingEvent : public CQKVCalendarEvent
    {
        CCountingEvent() : CQKVCalendarEvent(NULL) {}
        void SetSubject(LPCTSTR psz) override
        {
            nSet++;
            CQKVCalendarEvent::SetSubject(CString(L"~") + psz);
        }
        void SetBody(LPCTSTR psz) override
        {
            nSet++;
            CQKVCalendarEvent::SetBody(psz);
        }
        int nSet = 0;
    };
    static const struct
    {
        LPCWSTR apszSet[4];   // subject, location, body, sound file; NULL keeps
        LPCWSTR apszPlain[4]; // then read back from a plain event that held "s", "l", "b", "f"
    } cases[] = {
        {{L"Review", L"Room 2", L"line 1\r\nline 2", L"c:\\ding.wav"}, {L"Review", L"Room 2", L"line 1\r\nline 2", L"c:\\ding.wav"}},
        {{NULL, L"Room 2", NULL, NULL}, {L"s", L"Room 2", L"b", L"f"}},
        {{L"", NULL, L"", NULL}, {L"", L"l", L"", L"f"}},
        {{NULL, NULL, NULL, NULL}, {L"s", L"l", L"b", L"f"}},
        {{L"", L"", L"", L""}, {L"", L"", L"", L""}},
    };
    for (const auto& c : cases)
    {
        EventPtr ptrPlain = NewEvent(1);
        ptrPlain->SetSubject(L"s");
        ptrPlain->SetLocation(L"l");
        ptrPlain->SetBody(L"b");
        ptrPlain->SetReminderSoundFile(L"f");
        ptrPlain->SetTextFields(c.apszSet[0], c.apszSet[1], c.apszSet[2], c.apszSet[3]);
        // The getters return strings by value, so the copies are kept in an array until they have
        // been compared.
        const CString astrRead[4] = {ptrPlain->GetSubject(), ptrPlain->GetLocation(), ptrPlain->GetBody(),
                                     ptrPlain->GetReminderSoundFile()};
        for (int i = 0; i < 4; i++)
        {
            EXPECT_STREQ(c.apszPlain[i], astrRead[i]) << i;
        }

        // The derived event starts with empty texts, not with "s", "l", "b" and "f", so a text
        // that is kept reads back as empty here.
        EventPtr ptrDerived(new CCountingEvent());
        ptrDerived->SetTextFields(c.apszSet[0], c.apszSet[1], c.apszSet[2], c.apszSet[3]);
        // One call is expected for each text given among subject and body, an empty one included:
        // 2 for the first row, 0 for the second, where both are NULL, and 2 for the third. The
        // subject of the third row then reads "~", the mark before an empty text.
        EXPECT_EQ((c.apszSet[0] ? 1 : 0) + (c.apszSet[2] ? 1 : 0),
                  static_cast<CCountingEvent*>(ptrDerived.GetInterface())->nSet);
        EXPECT_STREQ(c.apszSet[0] ? (LPCWSTR)(CString(L"~") + c.apszSet[0]) : L"", ptrDerived->GetSubject());
        EXPECT_STREQ(c.apszSet[1] ? c.apszSet[1] : L"", ptrDerived->GetLocation());
    }
}

TEST(CalendarEvent, TextsAndListsLentToAWriterAreTheGettersOwn)
{
    EventPtr ptrPlain = NewEvent(1);
    LPCWSTR apszTexts[4] = {};
    int anLengths[4] = {};
    // The order is subject, location, body, sound file. A text that was never set is lent as an
    // empty string of length 0, not as NULL, so a writer needs no test for it.
    ASSERT_TRUE(ptrPlain->PeekTextFields(apszTexts, anLengths));
    for (int i = 0; i < 4; i++)
    {
        EXPECT_STREQ(L"", apszTexts[i]) << i;
        EXPECT_EQ(0, anLengths[i]) << i;
    }
    // No list was made, and none is made by asking.
    CQKVCalendarIconIDs* pIcons = reinterpret_cast<CQKVCalendarIconIDs*>(1);
    CQKVCalendarEventCategoryIDs* pCategories = reinterpret_cast<CQKVCalendarEventCategoryIDs*>(1);
    ASSERT_TRUE(ptrPlain->PeekIdLists(pIcons, pCategories));
    EXPECT_EQ(NULL, pIcons);
    EXPECT_EQ(NULL, pCategories);
    // Asked a second time because the first call might itself have made the lists, as the getters
    // do.
    ASSERT_TRUE(ptrPlain->PeekIdLists(pIcons, pCategories));
    EXPECT_EQ(NULL, pIcons);

    // The texts as they were set, each of its length.
    ptrPlain->SetTextFields(L"Review", L"Room 2", L"", L"c:\\ding.wav");
    // The body is empty after the line above and is set separately, so the texts that are lent
    // come from both ways of setting them.
    ptrPlain->SetBody(L"line 1\r\nline 2");
    ASSERT_TRUE(ptrPlain->PeekTextFields(apszTexts, anLengths));
    const CString astrGot[4] = {ptrPlain->GetSubject(), ptrPlain->GetLocation(), ptrPlain->GetBody(),
                                ptrPlain->GetReminderSoundFile()};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(astrGot[i].GetLength(), anLengths[i]) << i;
        // Built from the pointer and the length, this checks that they fit together. The
        // comparison of the body below it also needs the text to end with a zero.
        EXPECT_EQ(CString(apszTexts[i], anLengths[i]), astrGot[i]) << i;
    }
    EXPECT_STREQ(L"line 1\r\nline 2", apszTexts[2]);
    ptrPlain->GetIconIDs()->Add(7);
    ASSERT_TRUE(ptrPlain->PeekIdLists(pIcons, pCategories));
    // The list that is lent is the event's own object, not a copy. The icon list exists since the
    // line above asked for it, while the categories, still not asked for, remain NULL.
    EXPECT_EQ(ptrPlain->GetIconIDs(), pIcons);
    EXPECT_EQ(NULL, pCategories);

    // A derived event's getters may answer otherwise: it lends nothing.
    struct CDerivedEvent : public CQKVCalendarEvent
    {
        // One overridden getter is enough for the event to refuse both the texts and the lists.
        // The caller then has to use the getters.
        CDerivedEvent() : CQKVCalendarEvent(NULL) {}
        CString GetSubject() const override { return L"derived"; }
    };
    EventPtr ptrDerived(new CDerivedEvent());
    EXPECT_FALSE(ptrDerived->PeekTextFields(apszTexts, anLengths));
    EXPECT_FALSE(ptrDerived->PeekIdLists(pIcons, pCategories));
}

TEST_F(CalendarEventWithProvider, MasterSpansItsSeries)
{
    static const struct
    {
        // A daily series of n occurrences from 2 March ends n - 1 days later: 5 give 6 March, and
        // 3999 give the date 3998 days on. With 4000 the master gets the same far date, 1 January
        // 9999, as a series without an end.
        int nOccurrences;  // 0: no end
        COleDateTime dtEnd;
    } cases[] = {
        {5, Dt(2009, 3, 6)},
        {1, Dt(2009, 3, 2)},
        {3999, Dt(2009, 3, 2) + COleDateTimeSpan(3998.0)},
        {4000, Dt(9999, 1, 1)},
        {0, Dt(9999, 1, 1)},
    };
    for (const auto& c : cases)
    {
        EventPtr ptrMaster = NewMaster(20, c.nOccurrences);
        EXPECT_EQ(1, ptrMaster->GetRecurrenceState());
        // The range made from the pattern consists of whole dates: it starts at midnight of 2
        // March, not at 9:00 when the first occurrence begins.
        EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2), (DATE)ptrMaster->GetStartTime()) << c.nOccurrences;
        EXPECT_DOUBLE_EQ((DATE)c.dtEnd, (DATE)ptrMaster->GetEndTime()) << c.nOccurrences;
    }

    EventPtr ptrMaster = NewMaster(21, 5);
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    ASSERT_TRUE(pPattern != NULL);
    EXPECT_EQ(pPattern->GetPatternID(), ptrMaster->GetRecurrencePatternID());
    EXPECT_EQ(21u, pPattern->GetMasterEventID());
    // A change of the master's id is passed on to its pattern, which refers back to the master by
    // that id.
    ptrMaster->SetEventID(22);
    EXPECT_EQ(22u, pPattern->GetMasterEventID());

    // A master's times come from its pattern only; it cannot take another pattern or state.
    ptrMaster->SetStartTime(Dt(2009, 1, 1));
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2), (DATE)ptrMaster->GetStartTime());
    // The other pattern is a proper one from the same provider, so the refusal is due to the event
    // being a master already. RemoveRecurrence is the way out of that state.
    CQKVCalendarRecurrencePatternPtr ptrOther = m_ptrDP->CreateNewRecurrencePattern(0);
    EXPECT_FALSE(ptrMaster->AttachRecurrencePattern(ptrOther));
    EXPECT_FALSE(ptrMaster->SetRecurrenceState(2, 5));
    EXPECT_FALSE(ptrMaster->MakeAsRException(5));
    EXPECT_FALSE(ptrMaster->MakeEventAsRecurrence());

    // Its occurrences are made from it.
    EventPtr ptrOcc = ptrMaster->CloneForOccurrence(Dt(2009, 3, 4, 9), Dt(2009, 3, 4, 9, 30), 0);
    ASSERT_FALSE(ptrOcc.IsNull());
    EXPECT_EQ(2, ptrOcc->GetRecurrenceState());
    EXPECT_EQ(ptrMaster->GetRecurrencePatternID(), ptrOcc->GetRecurrencePatternID());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 4, 9), (DATE)ptrOcc->GetStartTime());
    EXPECT_FALSE(ptrOcc->IsRExceptionDeleted());

    // An exception moved beyond the series widens the master's range.
    EventPtr ptrMoved = ptrMaster->CloneForOccurrence(Dt(2009, 3, 6, 9), Dt(2009, 3, 6, 9, 30), 0);
    // It has to become an exception before it is moved, since an occurrence ignores its time
    // setters. The id 0 keeps the pattern it already has.
    ASSERT_TRUE(ptrMoved->MakeAsRException(0));
    ptrMoved->SetStartTime(Dt(2009, 3, 10, 9));
    ptrMoved->SetEndTime(Dt(2009, 3, 10, 11));
    ASSERT_TRUE(pPattern->SetException(ptrMoved));
    // The result says whether the range has changed. The exception ends on 10 March at 11:00,
    // after 6 March, so the first call widens the range and returns TRUE; the second finds nothing
    // to do and returns FALSE.
    EXPECT_TRUE(ptrMaster->UpdateStartEndFromExceptions());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 10, 11), (DATE)ptrMaster->GetEndTime());
    EXPECT_FALSE(ptrMaster->UpdateStartEndFromExceptions());
    // Working the range out again from the pattern takes the exceptions into account as well; it
    // does not fall back to 6 March.
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 10, 11), (DATE)ptrMaster->GetEndTime());

    // Storing a master whose reminder is off drops the reminders of single occurrences.
    pPattern->GetOccReminders().Add(CQKVCalendarReminderForOccurrence(Dt(2009, 3, 3, 9), Dt(2009, 3, 3, 9, 30)));
    // As with the snooze of a plain event, storing with the reminder on keeps the occurrence's
    // reminder, and only the second round, with it off, removes it.
    ptrMaster->SetReminder(TRUE);
    ptrMaster->PrepareForStore();
    EXPECT_EQ(1, pPattern->GetOccReminders().GetSize());
    ptrMaster->SetReminder(FALSE);
    ptrMaster->PrepareForStore();
    EXPECT_EQ(0, pPattern->GetOccReminders().GetSize());

    // A clone of the master gets a pattern of its own with the same id.
    EventPtr ptrClone = ptrMaster->CloneEvent();
    ASSERT_FALSE(ptrClone.IsNull());
    EXPECT_EQ(1, ptrClone->GetRecurrenceState());
    ASSERT_TRUE(ptrClone->GetRecurrencePattern() != NULL);
    // The clone needs a pattern object of its own, or a change to the clone's series would alter
    // the original's. The equal id marks them as the same series.
    EXPECT_NE(pPattern, ptrClone->GetRecurrencePattern());
    EXPECT_EQ(pPattern->GetPatternID(), ptrClone->GetRecurrencePatternID());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 10, 11), (DATE)ptrClone->GetEndTime());
}

TEST_F(CalendarEventWithProvider, MasterEndingByDateSpansItsFirstToItsLastOccurrence)
{
    static const struct
    {
        const char* what;
        // For a yearly rule the second and third numbers are the month and the day; for a daily
        // one the third is the step in days.
        QKV_CALENDAR_PATTERN_OPTIONS options;
        // The start and end date put into the pattern, then the first and last occurrence
        // expected. For February 29th the series starts on 1 March 2001, so the first is 28
        // February 2002; the end, 27 February 2103, falls a day short of that year's, which leaves
        // 28 February 2102. Every 1000 days, the third step lands in May 2017 and a fourth would
        // pass the end. With no occurrence at all, both fall on the start date.
        COleDateTime dtStart, dtEndDate, dtFirst, dtLast;
    } cases[] = {
        // A year passes between occurrences, at both ends of the series; common years have theirs on
        // the 28th.
        {"February 29th", {qkvCalendarRecurrenceYearly, 2, 29, 0}, Dt(2001, 3, 1), Dt(2103, 2, 27), Dt(2002, 2, 28),
         Dt(2102, 2, 28)},
        {"a daily series over seven thousand years", {qkvCalendarRecurrenceDaily, 0, 1, 0}, Dt(2009, 3, 2),
         Dt(9000, 6, 30), Dt(2009, 3, 2), Dt(9000, 6, 30)},
        {"every 1000 days", {qkvCalendarRecurrenceDaily, 0, 1000, 0}, Dt(2009, 3, 2), Dt(2020, 1, 1), Dt(2009, 3, 2),
         Dt(2009, 3, 2) + COleDateTimeSpan(3000.0)},
        {"nothing before the end", {qkvCalendarRecurrenceYearly, 2, 29, 0}, Dt(2001, 3, 1), Dt(2001, 12, 31),
         Dt(2001, 3, 1), Dt(2001, 3, 1)},
    };
    for (const auto& c : cases)
    {
        EventPtr ptrMaster = NewMaster(30, 0);
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        // NewMaster gave a daily series without an end. The options and both dates replace that,
        // and UpdateStartEndFromPattern then works out the master's range from them.
        pPattern->SetRecurrenceOptions(c.options);
        pPattern->SetPatternStartDate(c.dtStart);
        pPattern->SetPatternEndDate(c.dtEndDate);
        ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
        EXPECT_DOUBLE_EQ((DATE)c.dtFirst, (DATE)ptrMaster->GetStartTime()) << c.what;
        EXPECT_DOUBLE_EQ((DATE)c.dtLast, (DATE)ptrMaster->GetEndTime()) << c.what;
    }
}

TEST_F(CalendarEventWithProvider, RemoveRecurrenceLeavesTheFirstOccurrence)
{
    EventPtr ptrMaster = NewMaster(30, 0);
    UINT dwPatternID = ptrMaster->GetRecurrencePatternID();
    // Holds on to the pattern while the event lets go of it, so that its master id can still be
    // read after the removal.
    CQKVCalendarRecurrencePatternPtr ptrPattern(ptrMaster->GetRecurrencePattern(), TRUE);

    ASSERT_TRUE(ptrMaster->RemoveRecurrence());
    EXPECT_EQ(0, ptrMaster->GetRecurrenceState());
    EXPECT_EQ(NULL, ptrMaster->GetRecurrencePattern());
    EXPECT_EQ(0u, ptrPattern->GetMasterEventID());
    // The event gets the times of the first occurrence, 9:00 to 9:30, in place of the whole-date
    // range it had as a master.
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 9), (DATE)ptrMaster->GetStartTime());
    EXPECT_NEAR((DATE)Dt(2009, 3, 2, 9, 30), (DATE)ptrMaster->GetEndTime(), kSecond / 2);
    EXPECT_EQ(dwPatternID, ptrMaster->GetPreviousPatternID());

    // Becoming a series again keeps the old pattern id.
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    EXPECT_EQ(dwPatternID, ptrMaster->GetRecurrencePatternID());
    ptrMaster->PrepareForStore();
    EXPECT_EQ(0u, ptrMaster->GetPreviousPatternID());
}

// ---------------------------------------------------------------------------------------------
// The record.

class CalendarEventRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SUCCEEDED also accepts the answer that COM was already set up on this thread. That call
        // counts too, and CoUninitialize in TearDown balances it.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        CQKVPropExchange::SetExchangeLocale(-1);
    }
    void TearDown() override { CoUninitialize(); }

    // An event with state 0, 2 or 3 and pattern 12. Fill turns the all-day flag on and it is
    // turned off again here, so the times are those of an ordinary event. The state comes last,
    // since times can no longer be set once it is 2.
    static EventPtr Sample(int nState)
    {
        EventPtr ptr = NewEvent(31, Dt(2009, 3, 2, 9, 30), Dt(2009, 3, 2, 10, 45));
        Fill(ptr);
        ptr->SetAllDayEvent(FALSE);
        if (nState)
        {
            EXPECT_TRUE(ptr->SetRecurrenceState(nState, 12));
        }
        return ptr;
    }

    static std::vector<BYTE> SaveToArchive(CQKVCalendarEvent* pEvent)
    {
        // The inner block ends the exchange and the archive before the file is read. Close writes
        // out what the archive still has in its buffer; without it the length taken below could be
        // too small.
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            CQKVPropExchangeArchive px(ar);
            pEvent->DoPropExchange(&px);
            ar.Close();
        }
        std::vector<BYTE> bytes((size_t)file.GetLength());
        file.SeekToBegin();
        file.Read(bytes.data(), (UINT)bytes.size());
        return bytes;
    }

    static void LoadFromArchive(CQKVCalendarEvent* pEvent, std::vector<BYTE>& bytes)
    {
        // The file works directly on the vector's memory without owning it, and the grow size 0
        // keeps it from being enlarged. The bytes must therefore stay in place until the load is
        // done.
        CMemFile file(bytes.data(), (UINT)bytes.size(), 0);
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        pEvent->DoPropExchange(&px);
        ar.Close();
        // After Close the position is where the reading stopped. A field that one side writes and
        // the other does not read would leave it short of the end.
        EXPECT_EQ(file.GetLength(), file.GetPosition()) << "record not read to its end";
    }

    static CString SaveToXml(CQKVCalendarEvent* pEvent)
    {
        // FALSE opens the exchange for saving, TRUE, as in LoadFromXml, for loading. The event's
        // DoPropExchange is the same for both directions.
        CQKVPropExchangeXMLNode px(FALSE, NULL, L"Event");
        pEvent->DoPropExchange(&px);
        return px.GetXML(FALSE);
    }

    static void LoadFromXml(CQKVCalendarEvent* pEvent, LPCTSTR pszXml)
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, L"Event");
        ASSERT_TRUE(px.LoadFromString(pszXml));
        pEvent->DoPropExchange(&px);
    }
};

TEST_F(CalendarEventRecord, RoundTripThroughArchiveAndXml)
{
    // State 1 is missing because a master needs a provider; its record has a test of its own
    // further down.
    for (int nState : {0, 2, 3})
    {
        EventPtr ptrSaved = Sample(nState);
        ptrSaved->SetRExceptionDeleted(TRUE);

        std::vector<BYTE> bytes = SaveToArchive(ptrSaved);
        // Loaded into a blank event with id 0, so the id 31, the state and the pattern id can have
        // come from the record alone.
        EventPtr ptrFromArchive = NewEvent();
        LoadFromArchive(ptrFromArchive, bytes);

        CString strXml = SaveToXml(ptrSaved);
        EventPtr ptrFromXml = NewEvent();
        LoadFromXml(ptrFromXml, strXml);

        for (CQKVCalendarEvent* pLoaded : {ptrFromArchive.GetInterface(), ptrFromXml.GetInterface()})
        {
            ExpectSameContents(ptrSaved, pLoaded);
            EXPECT_EQ(31u, pLoaded->GetEventID());
            EXPECT_EQ(nState, pLoaded->GetRecurrenceState());
            EXPECT_EQ(nState ? 12u : 0u, pLoaded->GetRecurrencePatternID());
            // The exception's own keys travel with state 3 only.
            EXPECT_EQ(nState == 3, pLoaded->IsRExceptionDeleted()) << nState;
            if (nState == 3)
            {
                EXPECT_NEAR((DATE)ptrSaved->GetRExceptionStartTimeOrig(), (DATE)pLoaded->GetRExceptionStartTimeOrig(),
                            kSecond / 2);
                EXPECT_NEAR((DATE)ptrSaved->GetRExceptionEndTimeOrig(), (DATE)pLoaded->GetRExceptionEndTimeOrig(),
                            kSecond / 2);
            }
        }
        if (nState == 3)
            EXPECT_NE(-1, strXml.Find(L"RException_StartTimeOrig=")) << (LPCTSTR)strXml;
        else
            EXPECT_EQ(-1, strXml.Find(L"RException")) << (LPCTSTR)strXml;
    }
}

// A text read from a file keeps all it holds, a zero inside it too, and is written back the same.
TEST_F(CalendarEventRecord, TextsWithAZeroInsideComeBackWhole)
{
    EventPtr ptrSaved = Sample(0);
    ptrSaved->SetSubject(L"ab#cd");
    ptrSaved->SetBody(L"x#y");
    // The subject and body are saved with a mark where the zero is wanted and changed in the bytes
    // afterwards. Their lengths stay the same, so the lengths noted in the record still fit.
    std::vector<BYTE> bytes = SaveToArchive(ptrSaved);
    // The marks become zeros in the stored texts.
    for (LPCWSTR pszStored : {L"ab#cd", L"x#y"})
    {
        const BYTE* pText = reinterpret_cast<const BYTE*>(pszStored);
        const size_t nBytes = wcslen(pszStored) * sizeof(WCHAR);
        std::vector<BYTE>::iterator it = std::search(bytes.begin(), bytes.end(), pText, pText + nBytes);
        ASSERT_TRUE(it != bytes.end());
        it[(wcschr(pszStored, L'#') - pszStored) * sizeof(WCHAR)] = 0;   // its low byte; the high one is 0
    }

    EventPtr ptrLoaded = NewEvent();
    LoadFromArchive(ptrLoaded, bytes);
    EXPECT_EQ(5, ptrLoaded->GetSubject().GetLength());
    // Compared as memory, since a string comparison would stop at the zero after "ab" and miss a
    // lost "cd".
    EXPECT_EQ(0, memcmp(L"ab\0cd", (LPCTSTR)ptrLoaded->GetSubject(), 5 * sizeof(WCHAR)));
    EXPECT_EQ(3, ptrLoaded->GetBody().GetLength());
    // A text that is read short would put the reading of what follows it out of place, so a field
    // beyond the changed ones is checked as well.
    EXPECT_STREQ(L"Room 2", ptrLoaded->GetLocation());
    EXPECT_TRUE(bytes == SaveToArchive(ptrLoaded));
    // So does a copy, which shares them.
    EventPtr ptrCopy = NewEvent(ptrLoaded->GetEventID());
    ASSERT_TRUE(ptrCopy->CopyFrom(ptrLoaded));
    EXPECT_TRUE(bytes == SaveToArchive(ptrCopy));
}

TEST_F(CalendarEventRecord, SetsMadeOnlyWhenNeededExchangeAsAlways)
{
    // Never asked for, or made and left empty: the same record.
    EventPtr ptrUntouched = NewEvent(5, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    EventPtr ptrMade = NewEvent(5, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    // Each event takes its times from the clock when it is made. They are set equal so that a tick
    // between the two does not make the records differ.
    ptrMade->SetCreationTime(ptrUntouched->GetCreationTime());
    ptrMade->SetLastModificationTime(ptrUntouched->GetLastModificationTime());
    // Calling the getters is the point here: it makes the three sets, and the sum of 0 confirms
    // that they are still empty.
    EXPECT_EQ(0, ptrMade->GetCustomProperties()->GetCount() + ptrMade->GetIconIDs()->GetCount() +
                     ptrMade->GetCategories()->GetCount());
    EXPECT_TRUE(SaveToArchive(ptrUntouched) == SaveToArchive(ptrMade));
    EXPECT_STREQ(SaveToXml(ptrMade), SaveToXml(ptrUntouched));

    // A record read into an event without sets keeps what it holds in the order that reading into
    // made sets gives (many names, so that some share a hash bucket); one without any makes none.
    EventPtr ptrRich = Sample(0);
    for (int i = 0; i < 300; i++)
    {
        CString strName;
        strName.Format(L"name%d", i);
        ptrRich->GetCustomProperties()->SetProperty(strName, COleVariant((long)i));
    }
    for (CQKVCalendarEvent* pSaved : {ptrRich.GetInterface(), ptrUntouched.GetInterface()})
    {
        std::vector<BYTE> bytes = SaveToArchive(pSaved);
        EventPtr ptrIntoMade = NewEvent();
        // Asking for the sets makes them before the load, while the second event has none when its
        // record arrives. Saving both again and comparing the bytes brings out a difference in
        // order that a comparison of counts would miss.
        ptrIntoMade->GetCustomProperties();
        ptrIntoMade->GetIconIDs();
        ptrIntoMade->GetCategories();
        LoadFromArchive(ptrIntoMade, bytes);
        EventPtr ptrIntoNone = NewEvent();
        LoadFromArchive(ptrIntoNone, bytes);
        EXPECT_TRUE(SaveToArchive(ptrIntoMade) == SaveToArchive(ptrIntoNone));
        EXPECT_EQ(pSaved == ptrRich, ptrIntoNone->HasCustomProperties());
        EXPECT_STREQ(pSaved->GetIconIDs()->SaveToString(), ptrIntoNone->GetIconIDs()->SaveToString());
        EXPECT_STREQ(pSaved->GetCategories()->SaveToString(), ptrIntoNone->GetCategories()->SaveToString());
    }
}

TEST_F(CalendarEventRecord, XmlOmitsDefaultsAndRestoresThem)
{
    EventPtr ptrDefault = NewEvent(0, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    CString strXml = SaveToXml(ptrDefault);
    // The equals sign makes this a search for an attribute by its full name, so that a longer name
    // beginning in the same way is not taken for it.
    for (LPCTSTR pszKey : {L"Importance", L"ReminderMinutesBeforeStart", L"Subject", L"IsReminder", L"LabelID"})
        EXPECT_EQ(-1, strXml.Find(CString(pszKey) + L"=")) << (LPCTSTR)pszKey << " in " << (LPCTSTR)strXml;
    // The date is written with the day before the month: 2 March 2009 becomes 2009-02-03. The
    // records written out in the tests below use the same order.
    EXPECT_NE(-1, strXml.Find(L"StartTime=\"2009-02-03T09:00:00\"")) << (LPCTSTR)strXml;

    EventPtr ptrLoaded = NewEvent();
    // Loading goes into an event full of other values. A missing attribute must put the default
    // back, not leave what was there.
    Fill(ptrLoaded);
    LoadFromXml(ptrLoaded, strXml);
    EXPECT_EQ(1, ptrLoaded->GetImportance());
    EXPECT_EQ(15, ptrLoaded->GetReminderMinutesBeforeStart());
    EXPECT_STREQ(L"", ptrLoaded->GetSubject());
    EXPECT_FALSE(ptrLoaded->IsReminder());
    EXPECT_EQ(0, ptrLoaded->GetCustomProperties()->GetCount());
    EXPECT_EQ(0, ptrLoaded->GetCategories()->GetCount());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 9), (DATE)ptrLoaded->GetStartTime());
}

TEST_F(CalendarEventRecord, OlderVersionsInXml)
{
    // Version 1: the body is the description, there is no reminder flag and no category.
    EventPtr ptr = NewEvent();
    // The flag and the category are set beforehand, and the record carries both as well. A version
    // 1 load must ignore what is in the record and also clear what the event had.
    ptr->SetReminder(TRUE);
    ptr->GetCategories()->Add(4);
    LoadFromXml(ptr, L"<Event CompactMode=\"1\" Version=\"1\" EventID=\"8\" Description=\"old body\" Body=\"ignored\" IsReminder=\"1\" "
                     L"StartTime=\"2009-02-03T09:00:00\" EndTime=\"2009-02-03T10:00:00\">"
                     L"<EventCategories><CategoryID Value=\"2\"/></EventCategories></Event>");
    EXPECT_EQ(8u, ptr->GetEventID());
    EXPECT_STREQ(L"old body", ptr->GetBody());
    EXPECT_FALSE(ptr->IsReminder());
    EXPECT_EQ(0, ptr->GetCategories()->GetCount());
    EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 9), (DATE)ptr->GetStartTime());

    // Version 2: body and reminder, still no categories.
    EventPtr ptr2 = NewEvent();
    // The same two texts with the roles exchanged: from version 2 the body is read from "Body",
    // and "Description" is passed over. The reminder flag now counts, the categories still do not.
    LoadFromXml(ptr2, L"<Event CompactMode=\"1\" Version=\"2\" Body=\"new body\" Description=\"ignored\" IsReminder=\"1\">"
                      L"<CustomIcons><IconID Value=\"3\"/></CustomIcons>"
                      L"<EventCategories><CategoryID Value=\"2\"/></EventCategories></Event>");
    EXPECT_STREQ(L"new body", ptr2->GetBody());
    EXPECT_TRUE(ptr2->IsReminder());
    EXPECT_STREQ(L"3", ptr2->GetIconIDs()->SaveToString());
    EXPECT_EQ(0, ptr2->GetCategories()->GetCount());

    // No version at all counts as the current one.
    EventPtr ptr3 = NewEvent();
    LoadFromXml(ptr3, L"<Event CompactMode=\"1\" Body=\"b\"><EventCategories><CategoryID Value=\"2\"/></EventCategories></Event>");
    EXPECT_STREQ(L"b", ptr3->GetBody());
    EXPECT_STREQ(L"2", ptr3->GetCategories()->SaveToString());
}

TEST_F(CalendarEventRecord, VersionOneArchiveRecord)
{
    // A record as the first version wrote it: no reminder flag, "Description", no category section.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        // The values differ from the defaults passed below wherever that matters, such as
        // importance 2 against 1 and 30 minutes against 15.
        long nVersion = 1, nSchedule = 2, nID = 9, nLabel = 4, nBusy = 1, nImportance = 2, nMinutes = 30, nZero = 0;
        BOOL bFalse = FALSE, bTrue = TRUE;
        COleDateTime dtStart = Dt(2009, 3, 2, 9), dtEnd = Dt(2009, 3, 2, 10), dtCreated = Dt(2009, 1, 1);
        CString strSubject = L"Old", strLocation = L"", strBody = L"old body", strSound = L"";
        // The order of these calls is the layout of the record: the archive is read back in the
        // same sequence, so moving, adding or leaving out one would shift everything after it. The
        // 3 is the default for a missing version, while the 1 is what gets written.
        QKVExchangeLong(&px, L"Version", nVersion, 3);
        QKVExchangeLong(&px, L"ScheduleID", nSchedule, 0);
        QKVExchangeLong(&px, L"EventID", nID, 0);
        QKVExchangeDateTime(&px, L"StartTime", dtStart);
        QKVExchangeDateTime(&px, L"EndTime", dtEnd);
        QKVExchangeString(&px, L"Subject", strSubject, L"");
        QKVExchangeString(&px, L"Location", strLocation, L"");
        QKVExchangeString(&px, L"Description", strBody, L"");
        QKVExchangeBool(&px, L"AllDayEvent", bTrue, FALSE);
        QKVExchangeLong(&px, L"LabelID", nLabel, 0);
        QKVExchangeLong(&px, L"BusyStatus", nBusy, 0);
        QKVExchangeLong(&px, L"Importance", nImportance, 1);
        QKVExchangeLong(&px, L"ReminderMinutesBeforeStart", nMinutes, 15);
        QKVExchangeString(&px, L"ReminderSoundFile", strSound, L"");
        QKVExchangeDateTime(&px, L"CreationTime", dtCreated);
        QKVExchangeDateTime(&px, L"LastModificationTime", dtCreated);
        QKVExchangeBool(&px, L"IsMeeting", bTrue, FALSE);
        QKVExchangeBool(&px, L"IsPrivate", bFalse, FALSE);
        QKVExchangeLong(&px, L"RecurrenceState", nZero, 0);
        QKVExchangeLong(&px, L"RecurrencePatternID", nZero, 0);
        CQKVCalendarCustomProperties props(TRUE);
        props.SetProperty(L"k", COleVariant(7L));
        props.DoPropExchange(&px);
        CQKVCalendarIconIDs icons;
        icons.Add(6);
        icons.DoPropExchange(&px);
        ar.Close();
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());

    EventPtr ptr = NewEvent();
    // The record has no reminder flag, so the load must set it to off by itself; otherwise this
    // TRUE would remain.
    ptr->SetReminder(TRUE);
    // This also checks that the load ends exactly at the end of the record, so it must not look
    // for a category section in a version 1 record.
    LoadFromArchive(ptr, bytes);
    EXPECT_EQ(9u, ptr->GetEventID());
    EXPECT_EQ(2u, ptr->GetScheduleID());
    EXPECT_STREQ(L"Old", ptr->GetSubject());
    EXPECT_STREQ(L"old body", ptr->GetBody());
    EXPECT_TRUE(ptr->IsAllDayEvent());
    EXPECT_EQ(4, ptr->GetLabelID());
    EXPECT_EQ(2, ptr->GetImportance());
    EXPECT_EQ(30, ptr->GetReminderMinutesBeforeStart());
    EXPECT_FALSE(ptr->IsReminder());
    EXPECT_TRUE(ptr->IsMeeting());
    EXPECT_STREQ(L"6", ptr->GetIconIDs()->SaveToString());
    COleVariant value;
    ASSERT_TRUE(ptr->GetCustomProperties()->GetProperty(L"k", value));
    // The property keeps its type as well as its value: COleVariant(7L) is a VT_I4 and comes back
    // as one.
    EXPECT_EQ(VT_I4, value.vt);
    EXPECT_EQ(7, value.lVal);
}

TEST_F(CalendarEventRecord, MasterRecordKeepsTheArchiveInStep)
{
    // A master saved by its provider, then a plain event, in one stream.
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrDP(new CQKVCalendarData());
    EventPtr ptrMaster = ptrDP->CreateNewEvent(40);
    ptrMaster->SetSubject(L"series");
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    ptrMaster->GetCustomProperties()->SetProperty(L"a", COleVariant(1L));
    ptrMaster->GetCategories()->Add(3);
    // The second event is there to be read after the master: if the load of the master stopped too
    // early or went too far, this event would come out garbled.
    EventPtr ptrNext = NewEvent(41, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10));
    ptrNext->SetSubject(L"next");

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        ptrMaster->DoPropExchange(&px);
        ptrNext->DoPropExchange(&px);
        ar.Close();
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());

    // Read back with a provider the master is a master again; without one it stays a normal event,
    // and either way the record after it comes out whole.
    for (BOOL bWithProvider : {TRUE, FALSE})
    {
        // The event without a provider cannot hold a pattern, but it still has to read past the
        // pattern's part of the record to reach the properties and categories behind it.
        EventPtr ptrLoaded = bWithProvider ? ptrDP->CreateNewEvent(1) : NewEvent();
        EventPtr ptrLoadedNext = NewEvent();
        CMemFile fileIn(bytes.data(), (UINT)bytes.size(), 0);
        CArchive ar(&fileIn, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        ptrLoaded->DoPropExchange(&px);
        ptrLoadedNext->DoPropExchange(&px);
        ar.Close();
        // Both events together have used up the stream to its last byte, with a provider and
        // without.
        EXPECT_EQ(fileIn.GetLength(), fileIn.GetPosition());

        EXPECT_EQ(bWithProvider ? 1 : 0, ptrLoaded->GetRecurrenceState());
        EXPECT_STREQ(L"series", ptrLoaded->GetSubject());
        EXPECT_EQ(1, ptrLoaded->GetCustomProperties()->GetCount());
        EXPECT_STREQ(L"3", ptrLoaded->GetCategories()->SaveToString());
        EXPECT_EQ(41u, ptrLoadedNext->GetEventID());
        EXPECT_STREQ(L"next", ptrLoadedNext->GetSubject());
        EXPECT_DOUBLE_EQ((DATE)Dt(2009, 3, 2, 10), (DATE)ptrLoadedNext->GetEndTime());
    }
}
} // namespace
