// The recurrence pattern: its rule and range, its exceptions, copies, record, and the occurrence
// events it makes for a master.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVPropExchangeXMLNode.h"

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> PatternPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> EventPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarEvents> EventsPtr;

COleDateTime Dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

std::string Text(const COleDateTime& dt)
{
    char sz[40];
    snprintf(sz, sizeof(sz), "%04d-%02d-%02d %02d:%02d", dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(),
             dt.GetMinute());
    return sz;
}

// A provider that knows its one stored master, so that a pattern can find it by id.
class CTestProvider : public CQKVCalendarData
{
public:
    CQKVCalendarEvent* m_pMaster = NULL;   // no reference

    CQKVSmartPtrInternalT<CQKVCalendarEvent> GetEvent(DWORD dwEventID) override
    {
        if (m_pMaster && m_pMaster->GetEventID() == dwEventID)
            return EventPtr(m_pMaster, TRUE);
        return EventPtr();
    }
};

// A master event of a provider with a pattern of the given rule, 09:00 for 60 minutes unless set.
class RecurrenceSeries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ptrProvider = new CTestProvider();
        m_ptrMaster = m_ptrProvider->CreateNewEvent(100);
        m_ptrMaster->SetSubject(L"Stand-up");
        m_ptrMaster->SetStartTime(Dt(2009, 3, 2, 9, 0));
        m_ptrMaster->SetEndTime(Dt(2009, 3, 2, 10, 0));
        m_ptrMaster->SetLastModificationTime(Dt(2000, 1, 1));
        ASSERT_TRUE(m_ptrMaster->MakeEventAsRecurrence());
        m_ptrProvider->m_pMaster = m_ptrMaster.GetInterface();
    }
    void TearDown() override { m_ptrProvider->m_pMaster = NULL; }

    // Gives the master a new rule the way an editor does: on a copy that is handed back.
    void SetRule(int nType, int nData1, int nData2, int nData3, const COleDateTime& dtStart, int nEndAfter = 0,
                 int nStartHour = 9, int nDurationMinutes = 60)
    {
        PatternPtr ptr = m_ptrMaster->RetrieveRecurrencePattern();
        ASSERT_TRUE(ptr.GetInterface());
        QKV_CALENDAR_PATTERN_OPTIONS opt = {nType, nData1, nData2, nData3};
        ptr->SetRecurrenceOptions(opt);
        ptr->SetPatternStartDate(dtStart);
        ptr->SetStartTime(Dt(1899, 12, 30, nStartHour, 0));
        ptr->SetDurationMinutes(nDurationMinutes);
        if (nEndAfter)
            ptr->SetEndAfterOccurrences(nEndAfter);
        else
            ptr->SetNoEndDate();
        ASSERT_TRUE(m_ptrMaster->UpdateRecurrence(ptr.GetInterface()));
    }

    CQKVCalendarRecurrencePattern* Pattern() { return m_ptrMaster->GetRecurrencePattern(); }

    EventsPtr Occurrences(const COleDateTime& dtFrom, const COleDateTime& dtTo)
    {
        EventsPtr ptrList(new CQKVCalendarEvents());
        EXPECT_TRUE(Pattern()->GetOccurrences(ptrList.GetInterface(), dtFrom, dtTo, m_ptrMaster.GetInterface()));
        return ptrList;
    }

    std::vector<std::string> Starts(const COleDateTime& dtFrom, const COleDateTime& dtTo)
    {
        EventsPtr ptrList = Occurrences(dtFrom, dtTo);
        std::vector<std::string> v;
        for (int i = 0; i < ptrList->GetCount(); i++)
            v.push_back(Text(ptrList->GetAt(i)->GetStartTime()));
        return v;
    }

    // The occurrence of a day turned into an exception (not yet stored in the pattern).
    EventPtr MakeException(const COleDateTime& dtDay)
    {
        COleDateTime dtStart, dtEnd;
        Pattern()->GetOccurrenceStartEnd(dtDay, dtStart, dtEnd);
        EventPtr ptrExc = m_ptrMaster->CloneForOccurrence(dtStart, dtEnd);
        EXPECT_TRUE(ptrExc.GetInterface() != NULL);
        if (ptrExc.GetInterface())
        {
            EXPECT_TRUE(ptrExc->MakeAsRException(Pattern()->GetPatternID()));
        }
        return ptrExc;
    }

    CQKVSmartPtrInternalT<CTestProvider> m_ptrProvider;
    EventPtr m_ptrMaster;
};

typedef std::vector<std::string> Strings;

// --- the rule and its range ---------------------------------------------------------------------

TEST(RecurrencePattern, NewPatternAndRangeRules)
{
    PatternPtr ptr(new CQKVCalendarRecurrencePattern(NULL));
    EXPECT_EQ(0, ptr->GetRecurrenceType());
    EXPECT_TRUE(ptr->IsNoEndDate());
    EXPECT_EQ(qkvCalendarPatternNoEndDate, ptr->GetUseEndMethod());
    EXPECT_EQ(1, ptr->GetEndAfterOccurrences());
    EXPECT_EQ(0, ptr->GetDurationMinutes());
    ASSERT_TRUE(ptr->GetCustomProperties() != NULL);
    // Without a provider there is nothing to clone into and no master to find.
    EXPECT_EQ(NULL, ptr->ClonePattern().GetInterface());
    EXPECT_EQ(NULL, ptr->GetMasterEvent().GetInterface());

    // Every weekday means every day that is one: the interval is forced to 1.
    QKV_CALENDAR_PATTERN_OPTIONS opt = {qkvCalendarRecurrenceDaily, TRUE, 3, 0};
    EXPECT_TRUE(ptr->SetRecurrenceOptions(opt));
    EXPECT_EQ(1, ptr->GetRecurrenceOptions().m_nData2);
    opt.m_nData1 = FALSE;
    ptr->SetRecurrenceOptions(opt);
    EXPECT_EQ(3, ptr->GetRecurrenceOptions().m_nData2);

    // Start and end keep their order whichever is set last; both keep dates only.
    ptr->SetPatternStartDate(Dt(2009, 3, 10, 15, 0));
    EXPECT_EQ("2009-03-10 00:00", Text(ptr->GetPatternStartDate()));
    ptr->SetPatternEndDate(Dt(2009, 3, 5, 10, 0));
    EXPECT_EQ(qkvCalendarPatternEndDate, ptr->GetUseEndMethod());
    EXPECT_EQ("2009-03-05 00:00", Text(ptr->GetPatternEndDate()));
    EXPECT_EQ("2009-03-05 00:00", Text(ptr->GetPatternStartDate()));
    ptr->SetPatternStartDate(Dt(2009, 3, 25));
    EXPECT_EQ("2009-03-25 00:00", Text(ptr->GetPatternEndDate()));

    ptr->SetEndAfterOccurrences(7);
    EXPECT_EQ(qkvCalendarPatternEndAfterOccurrences, ptr->GetUseEndMethod());
    EXPECT_EQ(7, ptr->GetEndAfterOccurrences());

    // A whole end description: its time is cut off and the start follows it back.
    QKV_CALENDAR_PATTERN_END end;
    end.m_nUseEnd = qkvCalendarPatternEndDate;
    end.m_dtPatternEndDate = Dt(2009, 3, 1, 18, 0);
    end.m_nEndAfterOccurrences = 3;
    ptr->SetPatternEnd(end);
    EXPECT_EQ("2009-03-01 00:00", Text(ptr->GetPatternEndDate()));
    EXPECT_EQ("2009-03-01 00:00", Text(ptr->GetPatternStartDate()));
    EXPECT_EQ(3, ptr->GetPatternEnd().m_nEndAfterOccurrences);
    // An invalid end date passes on only its status.
    end.m_nUseEnd = qkvCalendarPatternNoEndDate;
    end.m_dtPatternEndDate.SetStatus(COleDateTime::invalid);
    ptr->SetPatternEnd(end);
    EXPECT_EQ(COleDateTime::invalid, ptr->GetPatternEndDate().GetStatus());
    EXPECT_TRUE(ptr->IsNoEndDate());
}

TEST(RecurrencePattern, OccurrenceTimes)
{
    PatternPtr ptr(new CQKVCalendarRecurrencePattern(NULL));
    ptr->SetStartTime(Dt(2001, 7, 7, 21, 30));   // only the time of day counts
    ptr->SetDurationMinutes(180);
    // A date a moment before midnight belongs to the next day.
    COleDateTime dtDay = Dt(2009, 3, 2, 23, 59, 59) + COleDateTimeSpan(0.8 / 86400.0);
    COleDateTime dtStart, dtEnd;
    ptr->GetOccurrenceStartEnd(dtDay, dtStart, dtEnd);
    EXPECT_EQ("2009-03-03 21:30", Text(dtStart));
    EXPECT_EQ("2009-03-04 00:30", Text(dtEnd));
    EXPECT_EQ(Text(dtStart), Text(ptr->GetOccurrenceStartTime(dtDay)));
    EXPECT_EQ(Text(dtEnd), Text(ptr->GetOccurrenceEndTime(dtDay)));
    EXPECT_DOUBLE_EQ(0.125, (double)ptr->GetDuration());

    // Whole days are reckoned directly: the very values of the start and end getters, for times
    // with seconds, a start within half a second of midnight, and lengths of none to several days.
    const struct { COleDateTime dtStartTime; int nMinutes; } cases[] = {
        {Dt(1899, 12, 30, 9, 15, 7), 45}, {Dt(1899, 12, 30, 0, 0, 0), 0}, {Dt(1899, 12, 30, 23, 59, 59), 1},
        {COleDateTime(1.0 - 0.4 / 86400.0), 60}, {Dt(1899, 12, 30, 22, 0, 0), 3 * 1440 + 17},
    };
    for (const auto& c : cases)
    {
        ptr->SetStartTime(c.dtStartTime);
        ptr->SetDurationMinutes(c.nMinutes);
        for (COleDateTime dtDate : {Dt(1899, 12, 30), Dt(2009, 3, 2), Dt(9998, 12, 1), Dt(1850, 6, 1)})
        {
            ptr->GetOccurrenceStartEnd(dtDate, dtStart, dtEnd);
            COleDateTime dtWantStart = ptr->GetOccurrenceStartTime(dtDate);
            COleDateTime dtWantEnd = dtWantStart + ptr->GetDuration();
            EXPECT_EQ((DATE)dtWantStart, (DATE)dtStart) << Text(dtDate) << " " << c.nMinutes;
            EXPECT_EQ((DATE)dtWantEnd, (DATE)dtEnd) << Text(dtDate) << " " << c.nMinutes;
            EXPECT_EQ(COleDateTime::valid, dtStart.GetStatus());
            EXPECT_EQ(dtWantEnd.GetStatus(), dtEnd.GetStatus());
        }
    }
}

// --- occurrences and exceptions -----------------------------------------------------------------

TEST_F(RecurrenceSeries, OccurrencesAreMadeOnDemand)
{
    SetRule(qkvCalendarRecurrenceDaily, 0, 2, 0, Dt(2009, 3, 2), 4);
    EventsPtr ptrList = Occurrences(Dt(2009, 3, 1), Dt(2009, 3, 31));
    ASSERT_EQ(4, ptrList->GetCount());
    for (int i = 0; i < 4; i++)
    {
        CQKVCalendarEvent* pOcc = ptrList->GetAt(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(qkvCalendarRecurrenceOccurrence, pOcc->GetRecurrenceState());
        EXPECT_EQ(Pattern()->GetPatternID(), pOcc->GetRecurrencePatternID());
        EXPECT_EQ(Text(Dt(2009, 3, 2 + 2 * i, 9, 0)), Text(pOcc->GetStartTime()));
        EXPECT_EQ(Text(Dt(2009, 3, 2 + 2 * i, 10, 0)), Text(pOcc->GetEndTime()));
        EXPECT_EQ(CString(L"Stand-up"), pOcc->GetSubject());
        EXPECT_NE(m_ptrMaster->GetEventID(), pOcc->GetEventID());
        EXPECT_EQ(1, (int)pOcc->m_dwRef) << "the list and nothing else holds an occurrence";
    }
    // Nothing was stored: the pattern still has no exceptions, and a second query makes new objects.
    EXPECT_EQ(0, Pattern()->GetStoredExceptions()->GetCount());
    EventsPtr ptrAgain = Occurrences(Dt(2009, 3, 2), Dt(2009, 3, 2));
    ASSERT_EQ(1, ptrAgain->GetCount());
    EXPECT_NE(ptrList->GetAt(0), ptrAgain->GetAt(0));

    EXPECT_FALSE(Pattern()->GetOccurrences(NULL, Dt(2009, 3, 1), Dt(2009, 3, 1), m_ptrMaster.GetInterface()));
    EXPECT_FALSE(Pattern()->GetOccurrences(ptrList.GetInterface(), Dt(2009, 3, 1), Dt(2009, 3, 1), NULL));
}

// A day is expanded with the day as both ends of the period: occurrences that began on earlier days
// and last into it belong to it too.
TEST_F(RecurrenceSeries, OneDayQueryFindsOccurrenceBegunTheDayBefore)
{
    SetRule(qkvCalendarRecurrenceWeekly, 1, qkvCalendarDayMonday, 0, Dt(2009, 3, 2), 0, 20, 26 * 60);
    EXPECT_EQ((Strings{"2009-03-02 20:00"}), Starts(Dt(2009, 3, 3), Dt(2009, 3, 3)));
    EXPECT_EQ(Strings(), Starts(Dt(2009, 3, 4), Dt(2009, 3, 4)));
    // A longer period asks from its own start only.
    EXPECT_EQ(Strings(), Starts(Dt(2009, 3, 3), Dt(2009, 3, 8)));
}

TEST_F(RecurrenceSeries, ReminderOffForOccurrencesBegunBeforeTheSeriesWasChanged)
{
    SetRule(qkvCalendarRecurrenceDaily, 0, 1, 0, Dt(2009, 3, 2), 5);
    m_ptrMaster->SetReminder(TRUE);
    m_ptrMaster->SetLastModificationTime(Dt(2009, 3, 4, 12, 0));
    EventsPtr ptrList = Occurrences(Dt(2009, 3, 1), Dt(2009, 3, 31));
    ASSERT_EQ(5, ptrList->GetCount());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(i >= 3, ptrList->GetAt(i)->IsReminder()) << i;
}

TEST_F(RecurrenceSeries, ExceptionsReplaceOccurrencesAndCountTowardsTheEnd)
{
    SetRule(qkvCalendarRecurrenceDaily, 0, 1, 0, Dt(2009, 3, 2), 5);

    // The 3rd occurrence moves to another day, the 4th is deleted.
    EventPtr ptrMoved = MakeException(Dt(2009, 3, 4));
    ASSERT_TRUE(ptrMoved.GetInterface());
    ptrMoved->SetSubject(L"Moved");
    ptrMoved->MoveEvent(Dt(2009, 3, 20, 14, 0));
    EXPECT_TRUE(Pattern()->SetException(ptrMoved.GetInterface(), m_ptrMaster.GetInterface()));
    EventPtr ptrDeleted = MakeException(Dt(2009, 3, 5));
    ptrDeleted->SetRExceptionDeleted(TRUE);
    EXPECT_TRUE(Pattern()->SetException(ptrDeleted.GetInterface(), m_ptrMaster.GetInterface()));
    EXPECT_EQ(2, Pattern()->GetStoredExceptions()->GetCount());

    // The exceptions keep their places in the count: the series still ends on the 5th occurrence.
    EXPECT_EQ((Strings{"2009-03-02 09:00", "2009-03-03 09:00", "2009-03-06 09:00"}),
              Starts(Dt(2009, 3, 1), Dt(2009, 3, 19)));
    EXPECT_EQ((Strings{"2009-03-06 09:00"}), Starts(Dt(2009, 3, 6), Dt(2009, 3, 6)));
    EXPECT_EQ(Strings(), Starts(Dt(2009, 3, 4), Dt(2009, 3, 5)));

    // The moved one shows on its new day, as the stored exception itself.
    EventsPtr ptrDay = Occurrences(Dt(2009, 3, 20), Dt(2009, 3, 20));
    ASSERT_EQ(1, ptrDay->GetCount());
    EXPECT_EQ(CString(L"Moved"), ptrDay->GetAt(0)->GetSubject());
    EXPECT_EQ(qkvCalendarRecurrenceException, ptrDay->GetAt(0)->GetRecurrenceState());
    EXPECT_EQ(Pattern()->FindException(Dt(2009, 3, 4, 9, 0), Dt(2009, 3, 4, 10, 0)), ptrDay->GetAt(0));

    // The master's range has grown to cover it.
    EXPECT_EQ("2009-03-20 15:00", Text(m_ptrMaster->GetEndTime()));

    // Taking the change back restores the occurrence and the master's range.
    EXPECT_TRUE(Pattern()->RemoveException(ptrDay->GetAt(0), m_ptrMaster.GetInterface()));
    EXPECT_EQ((Strings{"2009-03-04 09:00"}), Starts(Dt(2009, 3, 4), Dt(2009, 3, 4)));
    EXPECT_EQ(Strings(), Starts(Dt(2009, 3, 20), Dt(2009, 3, 20)));
    EXPECT_EQ("2009-03-06 00:00", Text(m_ptrMaster->GetEndTime()));
    // A deleted occurrence is taken back through an occurrence of its times too.
    EventPtr ptrOcc = m_ptrMaster->CloneForOccurrence(Dt(2009, 3, 5, 9, 0), Dt(2009, 3, 5, 10, 0));
    EXPECT_TRUE(Pattern()->RemoveException(ptrOcc.GetInterface(), NULL));
    EXPECT_FALSE(Pattern()->RemoveException(ptrOcc.GetInterface(), NULL));
    EXPECT_EQ(0, Pattern()->GetStoredExceptions()->GetCount());
    // Normal events and masters are never exceptions.
    EXPECT_FALSE(Pattern()->RemoveException(m_ptrMaster.GetInterface(), NULL));
    EventPtr ptrNormal = m_ptrProvider->CreateNewEvent(7);
    EXPECT_FALSE(Pattern()->RemoveException(ptrNormal.GetInterface(), NULL));
    EXPECT_FALSE(Pattern()->RemoveException(NULL, NULL));
}

TEST_F(RecurrenceSeries, SetExceptionReplacesByIdOrByOriginalTimes)
{
    SetRule(qkvCalendarRecurrenceDaily, 0, 1, 0, Dt(2009, 3, 2));
    EventPtr ptrFirst = MakeException(Dt(2009, 3, 3));
    ptrFirst->SetEventID(500);
    ptrFirst->SetSubject(L"first");
    EXPECT_TRUE(Pattern()->SetException(ptrFirst.GetInterface()));
    CQKVCalendarEvent* pStored = Pattern()->GetStoredExceptions()->GetAt(0);
    EXPECT_NE(ptrFirst.GetInterface(), pStored) << "the pattern keeps a copy";

    // Same id: the stored exception takes the new contents.
    ptrFirst->SetSubject(L"second");
    EXPECT_TRUE(Pattern()->SetException(ptrFirst.GetInterface()));
    ASSERT_EQ(1, Pattern()->GetStoredExceptions()->GetCount());
    EXPECT_EQ(CString(L"second"), pStored->GetSubject());

    // Another id but the same original occurrence: still replaced, and the new id is taken over.
    EventPtr ptrOther = MakeException(Dt(2009, 3, 3));
    ptrOther->SetEventID(501);
    ptrOther->SetSubject(L"third");
    EXPECT_TRUE(Pattern()->SetException(ptrOther.GetInterface()));
    ASSERT_EQ(1, Pattern()->GetStoredExceptions()->GetCount());
    EXPECT_EQ(501u, pStored->GetEventID());
    EXPECT_EQ(CString(L"third"), pStored->GetSubject());
    EXPECT_FALSE(Pattern()->SetException(NULL));

    // Original times match within half a second, not beyond.
    const double dSecond = 1.0 / 86400.0;
    EXPECT_EQ(0, Pattern()->FindExceptionIndex(Dt(2009, 3, 3, 9, 0) + COleDateTimeSpan(0.4 * dSecond),
                                               Dt(2009, 3, 3, 10, 0) - COleDateTimeSpan(0.4 * dSecond)));
    EXPECT_EQ(-1, Pattern()->FindExceptionIndex(Dt(2009, 3, 3, 9, 0) + COleDateTimeSpan(0.6 * dSecond),
                                                Dt(2009, 3, 3, 10, 0)));
    EXPECT_EQ(NULL, Pattern()->FindException(Dt(2009, 3, 4, 9, 0), Dt(2009, 3, 4, 10, 0)));

    // A new pattern id reaches the stored exceptions.
    Pattern()->SetPatternID(77);
    EXPECT_EQ(77u, pStored->GetRecurrencePatternID());
}

// An exception just read is kept itself where the copy SetException stores would equal it; otherwise
// (two custom properties, whose order a copy may change; no id; an exception stored already for its
// id or occurrence) it goes the way of SetException. Either way the pattern then holds the same
// contents, with the pattern's id.
TEST_F(RecurrenceSeries, TakeExceptionKeepsTheEventWhereACopyWouldEqualIt)
{
    static const struct
    {
        int nProperties;
        UINT nID;
        bool bStoredBefore;   // an exception of the same id is stored first
        bool bKept;
    } cases[] = {
        {0, 500, false, true}, {1, 500, false, true}, {2, 500, false, false}, {0, 0, false, false}, {0, 500, true, false},
    };
    for (const auto& c : cases)
    {
        SetRule(qkvCalendarRecurrenceDaily, 0, 1, 0, Dt(2009, 3, 2));
        Pattern()->RemoveAllExceptions();
        if (c.bStoredBefore)
        {
            EventPtr ptrBefore = MakeException(Dt(2009, 3, 5));
            ptrBefore->SetEventID(c.nID);
            ASSERT_TRUE(Pattern()->SetException(ptrBefore.GetInterface()));
        }
        EventPtr ptrRead = MakeException(Dt(2009, 3, 3));
        ptrRead->SetEventID(c.nID);
        ptrRead->SetSubject(L"moved");
        ptrRead->SetStartTime(Dt(2009, 3, 3, 14, 0));
        ptrRead->SetEndTime(Dt(2009, 3, 3, 15, 0));
        ptrRead->SetRecurrencePatternID(Pattern()->GetPatternID() + 1);
        for (int i = 0; i < c.nProperties; i++)
            ptrRead->GetCustomProperties()->SetProperty(i ? L"b" : L"a", COleVariant((long)i));

        EXPECT_TRUE(Pattern()->TakeException(ptrRead.GetInterface()));
        CQKVCalendarEvents* pStored = Pattern()->GetStoredExceptions();
        ASSERT_EQ(1, pStored->GetCount()) << c.nProperties << " " << c.nID;
        CQKVCalendarEvent* pKept = pStored->GetAt(0);
        EXPECT_EQ(c.bKept, pKept == ptrRead.GetInterface()) << c.nProperties << " " << c.nID;
        if (c.nID)   // a copy of an event without one gets an id of the provider's
        {
            EXPECT_EQ(c.nID, pKept->GetEventID());
        }
        EXPECT_EQ(CString(L"moved"), pKept->GetSubject());
        EXPECT_EQ(Text(Dt(2009, 3, 3, 14, 0)), Text(pKept->GetStartTime()));
        EXPECT_EQ(Text(Dt(2009, 3, 3, 9, 0)), Text(pKept->GetRExceptionStartTimeOrig()));
        EXPECT_EQ(Pattern()->GetPatternID(), pKept->GetRecurrencePatternID());
        EXPECT_EQ(c.nProperties, pKept->HasCustomProperties() ? pKept->GetCustomProperties()->GetCount() : 0);
    }
    EXPECT_FALSE(Pattern()->TakeException(NULL));
}

TEST_F(RecurrenceSeries, ExceptionListsHandedOutAreCopies)
{
    SetRule(qkvCalendarRecurrenceDaily, 0, 1, 0, Dt(2009, 3, 2));
    EventPtr ptrExc = MakeException(Dt(2009, 3, 3));
    ptrExc->SetSubject(L"kept");
    Pattern()->SetException(ptrExc.GetInterface());

    EventsPtr ptrCopies = Pattern()->GetExceptions();
    ASSERT_EQ(1, ptrCopies->GetCount());
    EXPECT_EQ(qkvCalendarRecurrenceException, ptrCopies->GetAt(0)->GetRecurrenceState());
    EXPECT_EQ(CString(L"kept"), ptrCopies->GetAt(0)->GetSubject());
    ptrCopies->GetAt(0)->SetSubject(L"changed");
    ptrCopies->RemoveAll();
    ASSERT_EQ(1, Pattern()->GetStoredExceptions()->GetCount());
    EXPECT_EQ(CString(L"kept"), Pattern()->GetStoredExceptions()->GetAt(0)->GetSubject());

    // Removing all exceptions also forgets the occurrences' reminder states.
    EventPtr ptrOcc = m_ptrMaster->CloneForOccurrence(Dt(2009, 3, 9, 9, 0), Dt(2009, 3, 9, 10, 0));
    Pattern()->SetOccurrenceReminder(ptrOcc.GetInterface(), FALSE);
    ASSERT_EQ(1, Pattern()->GetOccReminders().GetSize());
    Pattern()->RemoveAllExceptions();
    EXPECT_EQ(0, Pattern()->GetStoredExceptions()->GetCount());
    EXPECT_EQ(0, Pattern()->GetOccReminders().GetSize());
}

TEST_F(RecurrenceSeries, CopyAndClone)
{
    SetRule(qkvCalendarRecurrenceMonthNth, 2, 5, qkvCalendarDayFriday, Dt(2009, 1, 1), 6, 8, 45);
    EventPtr ptrExc = MakeException(Dt(2009, 1, 30));
    ptrExc->SetSubject(L"moved");
    Pattern()->SetException(ptrExc.GetInterface());
    Pattern()->GetCustomProperties()->SetProperty(L"Colour", COleVariant(7L));
    EventPtr ptrOcc = m_ptrMaster->CloneForOccurrence(Dt(2009, 3, 27, 8, 0), Dt(2009, 3, 27, 8, 45));
    Pattern()->SetOccurrenceReminder(ptrOcc.GetInterface(), FALSE);

    PatternPtr ptrClone = Pattern()->ClonePattern();
    ASSERT_TRUE(ptrClone.GetInterface());
    EXPECT_EQ(Pattern()->GetPatternID(), ptrClone->GetPatternID());
    EXPECT_EQ(m_ptrMaster->GetEventID(), ptrClone->GetMasterEventID());
    EXPECT_EQ(m_ptrProvider.GetInterface(), ptrClone->GetDataProvider());

    // The copy expands alike, and owns its own exceptions and reminder states.
    CQKVCalendarDatesArray arOriginal, arClone;
    Pattern()->GetOccurrencesDates(arOriginal, Dt(2009, 1, 1), Dt(2010, 12, 31));
    ptrClone->GetOccurrencesDates(arClone, Dt(2009, 1, 1), Dt(2010, 12, 31));
    ASSERT_EQ(6, arOriginal.GetSize());
    ASSERT_EQ(arOriginal.GetSize(), arClone.GetSize());
    for (INT_PTR i = 0; i < arOriginal.GetSize(); i++)
        EXPECT_EQ((DATE)arOriginal[i], (DATE)arClone[i]);
    CQKVCalendarEvent* pCloneExc = ptrClone->FindException(Dt(2009, 1, 30, 8, 0), Dt(2009, 1, 30, 8, 45));
    ASSERT_TRUE(pCloneExc != NULL);
    EXPECT_NE(Pattern()->GetStoredExceptions()->GetAt(0), pCloneExc);
    EXPECT_EQ(CString(L"moved"), pCloneExc->GetSubject());
    EXPECT_EQ(1, ptrClone->GetOccReminders().GetSize());
    COleVariant var;
    EXPECT_TRUE(ptrClone->GetCustomProperties()->GetProperty(L"colour", var));

    // Copying into another pattern keeps that pattern's own ids.
    PatternPtr ptrOther = m_ptrProvider->CreateNewRecurrencePattern(900);
    ptrOther->SetMasterEventID(901);
    EXPECT_TRUE(ptrOther->CopyFrom(Pattern()));
    EXPECT_EQ(900u, ptrOther->GetPatternID());
    EXPECT_EQ(901u, ptrOther->GetMasterEventID());
    EXPECT_EQ(900u, ptrOther->GetStoredExceptions()->GetAt(0)->GetRecurrencePatternID());
    EXPECT_EQ(8 * 60 + 45, (int)(ptrOther->GetOccurrenceEndTime(Dt(2009, 5, 1)) - Dt(2009, 5, 1)).GetTotalMinutes());
    EXPECT_TRUE(ptrOther->CopyFrom(ptrOther.GetInterface()));
    EXPECT_EQ(1, ptrOther->GetStoredExceptions()->GetCount());
}

TEST_F(RecurrenceSeries, MasterSpansItsOccurrences)
{
    // Occurrences from 22:00 to 02:00 touch two days each.
    SetRule(qkvCalendarRecurrenceDaily, 0, 2, 0, Dt(2009, 3, 2), 3, 22, 240);
    EXPECT_EQ("2009-03-02 00:00", Text(m_ptrMaster->GetStartTime()));
    EXPECT_EQ("2009-03-07 00:00", Text(m_ptrMaster->GetEndTime()));
    // Endless series, and series too long to list, span to the end of the calendar.
    SetRule(qkvCalendarRecurrenceDaily, 0, 2, 0, Dt(2009, 3, 2), QKV_CALENDAR_MAX_EXPANDED_OCCURRENCES);
    EXPECT_EQ("9999-01-01 00:00", Text(m_ptrMaster->GetEndTime()));
    SetRule(qkvCalendarRecurrenceDaily, 0, 2, 0, Dt(2009, 3, 2));
    EXPECT_EQ("9999-01-01 00:00", Text(m_ptrMaster->GetEndTime()));
}

namespace
{
// Counts the dates it lists.
class CCountingPattern : public CQKVCalendarRecurrencePattern
{
public:
    CCountingPattern() : CQKVCalendarRecurrencePattern(NULL) {}
    void GetOccurrencesDates(CQKVCalendarDatesArray& rArDates, COleDateTime dtPeriodStart, COleDateTime dtPeriodEnd) override
    {
        CQKVCalendarRecurrencePattern::GetOccurrencesDates(rArDates, dtPeriodStart, dtPeriodEnd);
        m_nListed += rArDates.GetSize();
    }
    INT_PTR m_nListed = 0;
};
} // namespace

// A series may end at any date up to 9999, which a file may name: finding where its master begins and
// ends lists the occurrences near its two ends only (listing the millions between took minutes).
TEST(RecurrencePattern, MasterOfASeriesEndingFarAwayListsOnlyItsEnds)
{
    const QKV_CALENDAR_PATTERN_OPTIONS rules[] = {
        {qkvCalendarRecurrenceDaily, 0, 1, 0},
        {qkvCalendarRecurrenceWeekly, 1, 0x2A, 0},
        {qkvCalendarRecurrenceMonthly, 7, 31, 0},
        {qkvCalendarRecurrenceYearly, 2, 29, 0},
    };
    for (const auto& rule : rules)
    {
        for (int nEndYear : {9998, 2425})
        {
            SCOPED_TRACE(testing::Message() << rule.m_nRecurrenceType << " until " << nEndYear);
            CQKVSmartPtrInternalT<CCountingPattern> ptrPattern(new CCountingPattern());
            ptrPattern->SetRecurrenceOptions(rule);
            ptrPattern->SetPatternStartDate(Dt(2009, 3, 2));
            ptrPattern->SetPatternEndDate(Dt(nEndYear, 12, 31));
            CQKVCalendarEventPtr ptrMaster(new CQKVCalendarEvent(NULL));
            ASSERT_TRUE(ptrMaster->AttachRecurrencePattern(ptrPattern));
            EXPECT_LT(ptrPattern->m_nListed, 10000);

            CQKVCalendarDatesArray arFirst, arLast;
            ptrPattern->CQKVCalendarRecurrencePattern::GetOccurrencesDates(arFirst, Dt(2009, 3, 2), Dt(2013, 3, 2));
            ptrPattern->CQKVCalendarRecurrencePattern::GetOccurrencesDates(arLast, Dt(nEndYear - 4, 12, 31),
                                                                           Dt(nEndYear, 12, 31));
            ASSERT_FALSE(arFirst.IsEmpty());
            ASSERT_FALSE(arLast.IsEmpty());
            EXPECT_EQ(Text(arFirst[0]), Text(ptrMaster->GetStartTime()));
            EXPECT_EQ(Text(arLast[arLast.GetSize() - 1]), Text(ptrMaster->GetEndTime()));
        }
    }
}

// A master works out its first and last dates each time it is copied: the pattern keeps them with the
// rule they came from, its copies take them along, and any change of the rule (or another period, or a
// derived pattern, which may make its dates its own way) has them worked out again.
TEST(RecurrencePattern, FirstAndLastDatesAreKeptWithTheirRule)
{
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrDP(new CQKVCalendarData());
    PatternPtr ptrPattern = ptrDP->CreateNewRecurrencePattern(0);
    const QKV_CALENDAR_PATTERN_OPTIONS everyOtherDay = {qkvCalendarRecurrenceDaily, 0, 2, 0};
    ptrPattern->SetRecurrenceOptions(everyOtherDay);
    ptrPattern->SetPatternStartDate(Dt(2009, 3, 2));
    ptrPattern->SetEndAfterOccurrences(10);
    CQKVCalendarEventPtr ptrMaster = ptrDP->CreateNewEvent(0);
    ASSERT_TRUE(ptrMaster->AttachRecurrencePattern(ptrPattern));
    EXPECT_EQ("2009-03-02 00:00", Text(ptrMaster->GetStartTime()));
    EXPECT_EQ("2009-03-20 00:00", Text(ptrMaster->GetEndTime()));

    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    const COleDateTime dtFrom = Dt(2009, 3, 2), dtTo = Dt(9999, 1, 1);
    BOOL bFound = FALSE;
    COleDateTime dtFirst, dtLast;
    ASSERT_TRUE(pPattern->FindKeptFirstAndLastDates(dtFrom, dtTo, bFound, dtFirst, dtLast));
    EXPECT_TRUE(bFound);
    EXPECT_EQ("2009-03-02 00:00", Text(dtFirst));
    EXPECT_EQ("2009-03-20 00:00", Text(dtLast));
    EXPECT_FALSE(pPattern->FindKeptFirstAndLastDates(dtFrom, Dt(2010, 1, 1), bFound, dtFirst, dtLast));

    // A copy of the master has them from its pattern's copy, and gives the same range.
    CQKVCalendarEventPtr ptrCopy = ptrMaster->CloneEvent();
    ASSERT_TRUE(ptrCopy && ptrCopy->GetRecurrencePattern());
    EXPECT_TRUE(ptrCopy->GetRecurrencePattern()->FindKeptFirstAndLastDates(dtFrom, dtTo, bFound, dtFirst, dtLast));
    EXPECT_EQ(Text(ptrMaster->GetStartTime()), Text(ptrCopy->GetStartTime()));
    EXPECT_EQ(Text(ptrMaster->GetEndTime()), Text(ptrCopy->GetEndTime()));

    // Each part of the rule changed: nothing kept answers for it, and the range follows the new rule.
    pPattern->SetEndAfterOccurrences(3);
    EXPECT_FALSE(pPattern->FindKeptFirstAndLastDates(dtFrom, dtTo, bFound, dtFirst, dtLast));
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_EQ("2009-03-06 00:00", Text(ptrMaster->GetEndTime()));
    const QKV_CALENDAR_PATTERN_OPTIONS everyThirdDay = {qkvCalendarRecurrenceDaily, 0, 3, 0};
    pPattern->SetRecurrenceOptions(everyThirdDay);
    EXPECT_FALSE(pPattern->FindKeptFirstAndLastDates(dtFrom, dtTo, bFound, dtFirst, dtLast));
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_EQ("2009-03-08 00:00", Text(ptrMaster->GetEndTime()));
    pPattern->SetPatternEndDate(Dt(2009, 3, 16));
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_EQ("2009-03-14 00:00", Text(ptrMaster->GetEndTime()));
    pPattern->SetPatternStartDate(Dt(2009, 3, 3));
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_EQ("2009-03-03 00:00", Text(ptrMaster->GetStartTime()));
    EXPECT_EQ("2009-03-15 00:00", Text(ptrMaster->GetEndTime()));
    // Back to a rule worked out before: worked out again, the same.
    pPattern->SetPatternStartDate(Dt(2009, 3, 2));
    pPattern->SetRecurrenceOptions(everyOtherDay);
    pPattern->SetEndAfterOccurrences(10);
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_EQ("2009-03-02 00:00", Text(ptrMaster->GetStartTime()));
    EXPECT_EQ("2009-03-20 00:00", Text(ptrMaster->GetEndTime()));
    // The copy kept its own.
    EXPECT_EQ("2009-03-20 00:00", Text(ptrCopy->GetEndTime()));

    // A series without occurrences is kept as one: February 29th between two of them.
    const QKV_CALENDAR_PATTERN_OPTIONS leapDay = {qkvCalendarRecurrenceYearly, 2, 29, 0};
    pPattern->SetRecurrenceOptions(leapDay);
    pPattern->SetPatternStartDate(Dt(2001, 3, 1));
    pPattern->SetPatternEndDate(Dt(2001, 12, 31));
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_EQ("2001-03-01 00:00", Text(ptrMaster->GetEndTime()));
    ASSERT_TRUE(pPattern->FindKeptFirstAndLastDates(Dt(2001, 3, 1), dtTo, bFound, dtFirst, dtLast));
    EXPECT_FALSE(bFound);
    ASSERT_TRUE(ptrMaster->UpdateStartEndFromPattern());
    EXPECT_EQ("2001-03-01 00:00", Text(ptrMaster->GetStartTime()));
    EXPECT_EQ("2001-03-01 00:00", Text(ptrMaster->GetEndTime()));

    // A derived pattern keeps nothing.
    CQKVSmartPtrInternalT<CCountingPattern> ptrDerived(new CCountingPattern());
    ptrDerived->KeepFirstAndLastDates(dtFrom, dtTo, TRUE, dtFrom, dtFrom);
    EXPECT_FALSE(ptrDerived->FindKeptFirstAndLastDates(dtFrom, dtTo, bFound, dtFirst, dtLast));
}

// A start date outside the years 100 to 9999, as a damaged file gives one, stays invalid when the pattern
// takes its day: made a date, the search for the first occurrence of a series ending by date stepped
// from -1e308 by days that no longer changed the value, for ever.
TEST(RecurrencePattern, StartDateOutsideTheYearsStaysInvalid)
{
    for (double dFar : {-1e308, -657436.0})
    {
        SCOPED_TRACE(dFar);
        COleDateTime dtFar;
        dtFar.m_dt = dFar;
        dtFar.SetStatus(COleDateTime::invalid);   // as reading a stored date outside the years leaves it
        CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> ptrPattern(new CQKVCalendarRecurrencePattern(NULL));
        ptrPattern->SetRecurrenceOptions({qkvCalendarRecurrenceWeekly, 1, 0x2A, 0});
        ptrPattern->SetPatternStartDate(dtFar);
        ptrPattern->SetPatternEndDate(Dt(2025, 1, 1));
        EXPECT_EQ(COleDateTime::invalid, ptrPattern->GetPatternStartDate().GetStatus());

        CQKVCalendarEventPtr ptrMaster(new CQKVCalendarEvent(NULL));
        ASSERT_TRUE(ptrMaster->AttachRecurrencePattern(ptrPattern));
        EXPECT_EQ(COleDateTime::invalid, ptrMaster->GetStartTime().GetStatus());
        CQKVCalendarDatesArray arDates;
        ptrPattern->GetOccurrencesDates(arDates, Dt(2024, 1, 1), Dt(2024, 12, 31));
        EXPECT_EQ(0, arDates.GetSize());
    }
}

namespace
{
// The plain pattern in all but its class: expanded the general way, without the kept days or the
// sums the plain class makes for whole days.
class CGeneralPattern : public CQKVCalendarRecurrencePattern
{
public:
    CGeneralPattern() : CQKVCalendarRecurrencePattern(NULL) {}
};
} // namespace

// A one-day request also gives the occurrences begun on the days before that last into the day,
// however close to a midnight they start or end: the plain pattern answers as the general way does.
TEST(RecurrencePattern, OneDayOccurrencesNearMidnightAsTheGeneralWayGives)
{
    const struct
    {
        int nStartSecond;   // of the day
        int nMinutes;
    } cases[] = {
        {9 * 3600, 60},          {22 * 3600, 120},         {22 * 3600 + 1, 120},     {22 * 3600 + 2, 120},
        {22 * 3600 + 3, 120},    {22 * 3600 - 1, 120},     {22 * 3600 - 3, 120},     {0, 1440},
        {1, 1440},               {2, 2 * 1440},            {3, 2 * 1440 + 1},        {86399, 0},
        {86398, 1},              {86397, 60},              {12 * 3600, 3 * 1440 + 30}, {23 * 3600 + 59 * 60, 1},
        {6 * 3600, 366 * 1440},  {30, 1439},
    };
    CQKVSmartPtrInternalT<CTestProvider> ptrProvider(new CTestProvider());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start second " << c.nStartSecond << ", " << c.nMinutes << " minutes");
        std::vector<std::string> answers[2];
        for (int k = 0; k < 2; k++)
        {
            PatternPtr ptrPattern(k == 0 ? new CQKVCalendarRecurrencePattern(NULL) : new CGeneralPattern());
            ptrPattern->SetRecurrenceOptions({qkvCalendarRecurrenceDaily, 0, 1, 0});
            ptrPattern->SetStartTime(Dt(1899, 12, 30, c.nStartSecond / 3600, c.nStartSecond / 60 % 60, c.nStartSecond % 60));
            ptrPattern->SetDurationMinutes(c.nMinutes);
            ptrPattern->SetPatternStartDate(Dt(2024, 1, 1));
            ptrPattern->SetNoEndDate();
            EventPtr ptrMaster = ptrProvider->CreateNewEvent(1);
            ASSERT_TRUE(ptrMaster->AttachRecurrencePattern(ptrPattern));
            for (int nDay = 0; nDay < 3; nDay++)
            {
                EventsPtr ptrList(new CQKVCalendarEvents());
                COleDateTime dtDay = Dt(2024, 3, 1) + COleDateTimeSpan((double)nDay);
                ASSERT_TRUE(ptrPattern->GetOccurrences(ptrList, dtDay, dtDay, ptrMaster));
                for (int i = 0; i < ptrList->GetCount(); i++)
                {
                    char sz[80];
                    snprintf(sz, sizeof(sz), "day %d: %.9f %.9f", nDay, (DATE)ptrList->GetAt(i)->GetStartTime(),
                             (DATE)ptrList->GetAt(i)->GetEndTime());
                    answers[k].push_back(sz);
                }
            }
        }
        EXPECT_FALSE(answers[0].empty());
        EXPECT_EQ(answers[1], answers[0]);
    }
}

// --- the record ---------------------------------------------------------------------------------

class RecurrencePatternRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        CQKVPropExchange::SetExchangeLocale(-1);
    }
    void TearDown() override { CoUninitialize(); }

    static CString Save(CQKVCalendarRecurrencePattern* pPattern)
    {
        CQKVPropExchangeXMLNode px(FALSE, NULL, L"Pattern");
        pPattern->DoPropExchange(&px);
        return px.GetXML(FALSE);
    }
    static void Load(CQKVCalendarRecurrencePattern* pPattern, const CString& strXml)
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, L"Pattern");
        ASSERT_TRUE(px.LoadFromString(strXml));
        pPattern->DoPropExchange(&px);
    }
};

TEST_F(RecurrencePatternRecord, RoundTripByEndMethod)
{
    for (int nEnd : {0, 1, 2})
    {
        SCOPED_TRACE(nEnd);
        PatternPtr ptr(new CQKVCalendarRecurrencePattern(NULL));
        ptr->SetPatternID(41);
        ptr->SetMasterEventID(42);
        ptr->SetStartTime(Dt(1899, 12, 30, 7, 15));
        ptr->SetDurationMinutes(95);
        QKV_CALENDAR_PATTERN_OPTIONS opt = {qkvCalendarRecurrenceYearNth, 5, 0x41, 11};
        ptr->SetRecurrenceOptions(opt);
        ptr->SetPatternStartDate(Dt(2009, 3, 2));
        if (nEnd == 0)
            ptr->SetPatternEndDate(Dt(2012, 6, 30));
        else if (nEnd == 1)
            ptr->SetEndAfterOccurrences(12);
        ptr->GetCustomProperties()->SetProperty(L"owner", COleVariant(L"me"));

        CString strXml = Save(ptr.GetInterface());
        EXPECT_EQ(nEnd == 0, strXml.Find(L"PatternEndDate") >= 0) << (LPCTSTR)strXml;
        EXPECT_EQ(nEnd == 1, strXml.Find(L"EndAfterOccurrences") >= 0) << (LPCTSTR)strXml;

        PatternPtr ptrLoaded(new CQKVCalendarRecurrencePattern(NULL));
        Load(ptrLoaded.GetInterface(), strXml);
        EXPECT_EQ(41u, ptrLoaded->GetPatternID());
        EXPECT_EQ(42u, ptrLoaded->GetMasterEventID());
        EXPECT_EQ(95, ptrLoaded->GetDurationMinutes());
        EXPECT_EQ("1899-12-30 07:15", Text(ptrLoaded->GetStartTime()));
        const QKV_CALENDAR_PATTERN_OPTIONS& loaded = ptrLoaded->GetRecurrenceOptions();
        EXPECT_EQ(6, loaded.m_nRecurrenceType);
        EXPECT_EQ(5, loaded.m_nData1);
        EXPECT_EQ(0x41, loaded.m_nData2);
        EXPECT_EQ(11, loaded.m_nData3);
        EXPECT_EQ("2009-03-02 00:00", Text(ptrLoaded->GetPatternStartDate()));
        EXPECT_EQ(nEnd, ptrLoaded->GetUseEndMethod());
        if (nEnd == 0)
        {
            EXPECT_EQ("2012-06-30 00:00", Text(ptrLoaded->GetPatternEndDate()));
        }
        if (nEnd == 1)
        {
            EXPECT_EQ(12, ptrLoaded->GetEndAfterOccurrences());
        }
        COleVariant var;
        EXPECT_TRUE(ptrLoaded->GetCustomProperties()->GetProperty(L"owner", var));
        EXPECT_EQ(1, ptrLoaded->GetCustomProperties()->GetCount());
    }
}
} // namespace
