// Event lists: reference taking, lookups by id and by identity, the orders of the views, and cloning.
#include "calendar/model/QKVCalendarEvents.h"

#include "calendar/model/QKVCalendarEvent.h"

#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The time defaults to midnight, so Dt(2009, 3, 2) is the start of that day.
COleDateTime Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, mo, d, h, mi, s);
}

// Reports its destruction; clones itself unless told not to (no provider is needed for that here).
class CTestEvent : public CQKVCalendarEvent
{
public:
    // A new event carries one reference, which belongs to whoever created it. It has to be handed
    // to a list or smart pointer, or given back with InternalRelease.
    CTestEvent(UINT nID, int* pnDestroyed = NULL) : CQKVCalendarEvent(NULL), m_pnDestroyed(pnDestroyed)
    {
        SetEventID(nID);
    }
    ~CTestEvent() override
    {
        if (m_pnDestroyed)
            ++*m_pnDestroyed;
    }
    // An empty result makes CQKVCalendarEvents::CloneAll drop the element. The clone gets the same
    // destruction counter as its original, so a test sees the end of both in one number.
    CQKVSmartPtrInternalT<CQKVCalendarEvent> CloneEvent() override
    {
        if (!m_bCloneable)
            return CQKVSmartPtrInternalT<CQKVCalendarEvent>();
        CTestEvent* pClone = new CTestEvent(GetEventID(), m_pnDestroyed);
        pClone->CopyFrom(this);
        // Set after CopyFrom and only here, so the flag tells a clone from an original with the
        // same id.
        pClone->m_bIsClone = TRUE;
        return CQKVSmartPtrInternalT<CQKVCalendarEvent>(pClone);
    }
    DWORD RefCount() const { return (DWORD)m_dwRef; }

    BOOL m_bCloneable = TRUE;
    BOOL m_bIsClone = FALSE;

private:
    // Not owned and may be NULL. The int must outlive the event, which is why the tests declare
    // their counter before the list that holds the events.
    int* m_pnDestroyed;
};

// The caller receives the event's only reference. Passing the result straight to Add with its
// default second argument hands that reference over to the list.
CTestEvent* Make(UINT nID, COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject = L"", BOOL bAllDay = FALSE)
{
    CTestEvent* p = new CTestEvent(nID);
    p->SetEndTime(dtEnd);
    p->SetStartTime(dtStart);
    p->SetSubject(pszSubject);
    p->SetAllDayEvent(bAllDay);
    return p;
}

// A hole is reported as 0, so the tests give stored events ids from 1 upwards to keep the two
// apart.
std::vector<UINT> Ids(const CQKVCalendarEvents& events)
{
    std::vector<UINT> v;
    for (int i = 0; i < events.GetCount(); i++)
        v.push_back(events.GetAt(i) ? events.GetAt(i)->GetEventID() : 0);
    return v;
}

TEST(CalendarEvents, ReferenceTaking)
{
    int nDestroyed = 0;
    CTestEvent* pOwned = new CTestEvent(1, &nDestroyed);
    CTestEvent* pShared = new CTestEvent(2, &nDestroyed);
    {
        CQKVCalendarEvents events;
        // FALSE hands the caller's reference to the list, so pOwned stays at one. TRUE on the next
        // line makes the list take its own, which brings pShared to two and leaves the test with
        // one to release.
        events.Add(pOwned, FALSE);
        events.Add(pShared, TRUE);
        events.Add(NULL);
        EXPECT_EQ(2u, pShared->RefCount());

        // TRUE adds a reference for the caller, which must be released again. Otherwise the
        // RemoveAt below would not destroy the event.
        CQKVCalendarEvent* pLent = events.GetAt(0, TRUE);
        EXPECT_EQ(2u, pOwned->RefCount());
        pLent->InternalRelease();

        events.RemoveAt(0);
        EXPECT_EQ(1, nDestroyed);

        events.Append(&events);  // doubles, with references of its own
        EXPECT_EQ((std::vector<UINT>{2, 0, 2, 0}), Ids(events));
        // One reference is the test's own and one stands for each of the two places in the list.
        EXPECT_EQ(3u, pShared->RefCount());

        // Replacing an element releases the one that was there: pShared falls from three to two
        // and the list reads 2, 0, 5, 0.
        events.SetAt(2, new CTestEvent(5, &nDestroyed));
        EXPECT_EQ(2u, pShared->RefCount());
        events.InsertAt(1, pShared, TRUE);
        // The list holds five elements here, so inserting at 9 leaves the new holes at 5 to 8 and
        // makes the count ten.
        events.InsertAt(9, new CTestEvent(6, &nDestroyed));  // past the end: the gap is empty
        EXPECT_EQ((std::vector<UINT>{2, 2, 0, 5, 0, 0, 0, 0, 0, 6}), Ids(events));

        // Valid indexes are 0 to 9, so these are the nearest bad ones on either side. InsertAt
        // accepts an index past the end, which leaves only the negative one to refuse.
        for (int nBad : {-1, 10})
        {
            EXPECT_THROW(events.GetAt(nBad), CInvalidArgException*);
            EXPECT_THROW(events.SetAt(nBad, NULL), CInvalidArgException*);
            EXPECT_THROW(events.RemoveAt(nBad), CInvalidArgException*);
        }
        EXPECT_THROW(events.InsertAt(-1, NULL), CInvalidArgException*);
    }
    // The list's references are gone with it; the caller's own remains.
    EXPECT_EQ(3, nDestroyed);
    EXPECT_EQ(1u, pShared->RefCount());
    // The three destroyed so far are events 1, 5 and 6. This gives back the reference from the
    // creation of event 2, its last.
    pShared->InternalRelease();
    EXPECT_EQ(4, nDestroyed);
}

// A list that shares another's elements holds one reference on that list instead of one on each
// element, and takes its own on the first change; the other list may go before it.
TEST(CalendarEvents, SharedElementsAreKeptByTheirListUntilTheFirstChange)
{
    // Each row is one way of changing a sharing list. The ids are those expected in that list
    // afterwards, starting from 3, 1, 2. Event 4 has no counter, so it does not show in
    // nDestroyed.
    const struct
    {
        const char* pszName;
        void (*fnChange)(CQKVCalendarEvents& events);
        std::vector<UINT> arIds;
        int nDestroyed;   // the three, and the clones
    } arChanges[] = {
        {"add", [](CQKVCalendarEvents& e) { e.Add(new CTestEvent(4)); }, {3, 1, 2, 4}, 3},
        {"insert", [](CQKVCalendarEvents& e) { e.InsertAt(0, NULL); }, {0, 3, 1, 2}, 3},
        {"set", [](CQKVCalendarEvents& e) { e.SetAt(1, NULL); }, {3, 0, 2}, 3},
        {"remove", [](CQKVCalendarEvents& e) { e.RemoveAt(0); }, {1, 2}, 3},
        {"sort", [](CQKVCalendarEvents& e) { e.Sort(CompareEventsByID); }, {1, 2, 3}, 3},
        {"elements in place", [](CQKVCalendarEvents& e) { std::swap(e.GetData()[0], e.GetData()[2]); }, {2, 1, 3}, 3},
        {"append", [](CQKVCalendarEvents& e) { e.Append(&e); }, {3, 1, 2, 3, 1, 2}, 3},
        {"clone", [](CQKVCalendarEvents& e) { e.CloneAll(); }, {3, 1, 2}, 6},
    };
    for (const auto& change : arChanges)
    {
        SCOPED_TRACE(change.pszName);
        int nDestroyed = 0;
        CTestEvent* apEvents[] = {new CTestEvent(3, &nDestroyed), new CTestEvent(1, &nDestroyed),
                                  new CTestEvent(2, &nDestroyed)};
        CQKVCalendarEvents* pKeeper = new CQKVCalendarEvents();
        for (CTestEvent* pEvent : apEvents)
            pKeeper->Add(pEvent);
        {
            CQKVCalendarEvents shared;
            shared.ShareElementsOf(pKeeper);
            EXPECT_EQ((std::vector<UINT>{3, 1, 2}), Ids(shared));
            EXPECT_TRUE(shared.SharesElementsOf(pKeeper));
            // One reference from the creation of the keeper and one from the sharing list. The
            // elements stay at one each, as sharing does not touch them.
            EXPECT_EQ(2, (LONG)pKeeper->m_dwRef);
            for (CTestEvent* pEvent : apEvents)
                EXPECT_EQ(1u, pEvent->RefCount());

            // Asking for writable elements with GetData counts as a change too, even before
            // anything is written through the pointer.
            change.fnChange(shared);
            EXPECT_EQ(change.arIds, Ids(shared));
            EXPECT_FALSE(shared.SharesElementsOf(pKeeper));
            EXPECT_EQ(1, (LONG)pKeeper->m_dwRef);
            EXPECT_EQ((std::vector<UINT>{3, 1, 2}), Ids(*pKeeper));
            for (CTestEvent* pEvent : apEvents)
            {
                // Counts the places this very object has in the changed list, by address and not
                // by id. Each place must hold one reference besides the keeper's: appending the
                // list to itself gives 1 + 2 = 3, while cloning gives 1 + 0, since only the copies
                // remain there.
                DWORD nIn = 0;
                for (int i = 0; i < shared.GetCount(); i++)
                    nIn += shared.GetAt(i) == pEvent;
                EXPECT_EQ(1 + nIn, pEvent->RefCount()) << pEvent->GetEventID();
            }
            // The keeper goes first on purpose: what the changed list still holds must survive
            // until the end of this block, and the total is checked only after it.
            pKeeper->InternalRelease();
        }
        EXPECT_EQ(change.nDestroyed, nDestroyed);
    }

    // Unchanged, it keeps the elements alive after their list has gone, and passes its list on.
    int nDestroyed = 0;
    CQKVCalendarEvents* pKeeper = new CQKVCalendarEvents();
    pKeeper->Add(new CTestEvent(7, &nDestroyed));
    CQKVCalendarEvents* pShared = new CQKVCalendarEvents();
    pShared->ShareElementsOf(pKeeper);
    pKeeper->InternalRelease();
    EXPECT_EQ(0, nDestroyed);
    {
        CQKVCalendarEvents again;
        // The source is itself a borrower here. The new list must end up holding the list that
        // really has the elements, or releasing pShared would take event 7 with it.
        again.ShareElementsOf(pShared);
        EXPECT_TRUE(again.SharesElementsOf(pShared));
        pShared->InternalRelease();
        EXPECT_EQ(0, nDestroyed);
        EXPECT_EQ((std::vector<UINT>{7}), Ids(again));
        // Emptying the list also lets go of the borrowed one. That was its last reference, so the
        // event is destroyed here and not at the end of the block.
        again.RemoveAll();
        EXPECT_EQ(1, nDestroyed);
    }
    CQKVCalendarEvents full, other;
    full.Add(new CTestEvent(8));
    // Only an empty list may start sharing, and it needs a list to share from.
    EXPECT_THROW(full.ShareElementsOf(&other), CInvalidArgException*);
    EXPECT_THROW(other.ShareElementsOf(NULL), CInvalidArgException*);
}

// Room reserved for an empty list is taken once: filling it up to that many does not move the
// elements; past it the list grows as usual, and a list that holds anything is left as it is.
TEST(CalendarEvents, ReserveTakesRoomOnceForAnEmptyList)
{
    CQKVCalendarEvents events;
    events.Reserve(40);
    EXPECT_EQ(0, events.GetCount());
    events.Add(new CTestEvent(1));
    // The address of the storage is taken after the first Add and compared after the fortieth. An
    // equal address shows that nothing was moved in between.
    CQKVCalendarEvent** pData = events.GetData();
    for (UINT i = 2; i <= 40; i++)
        events.Add(new CTestEvent(i));
    EXPECT_EQ(pData, events.GetData());
    // Growing past the reserved room may move the storage, so pData must not be used from here on.
    // The ids checked below show that the contents and their order survive.
    for (UINT i = 41; i <= 600; i++)
        events.Add(new CTestEvent(i));
    ASSERT_EQ(600, events.GetCount());
    for (int i = 0; i < 600; i++)
        EXPECT_EQ((UINT)i + 1, events.GetAt(i)->GetEventID());

    events.Reserve(5000);
    EXPECT_EQ(600, events.GetCount());
    EXPECT_EQ(600u, events.GetAt(599)->GetEventID());
}

TEST(CalendarEvents, LookupsSkipHolesAndMatchOccurrencesToExceptions)
{
    CQKVCalendarEvents events;
    events.Add(NULL);
    events.Add(Make(7, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10)));

    // A stored exception moved to the afternoon, replacing the 9:00 occurrence of pattern 4.
    CTestEvent* pException = Make(8, Dt(2009, 3, 3, 9), Dt(2009, 3, 3, 10));
    // This must come before the move to 15:00: the exception is later matched by the 9:00 to 10:00
    // it had at this point, not by its current times.
    ASSERT_TRUE(pException->MakeAsRException(4));
    pException->SetStartTime(Dt(2009, 3, 3, 15));
    pException->SetEndTime(Dt(2009, 3, 3, 16));
    events.Add(pException);

    EXPECT_EQ(1, events.FindIndexByID(7));
    // The hole at index 0 must not pass for an event with id 0.
    EXPECT_EQ(-1, events.FindIndexByID(0));
    EXPECT_EQ(pException, events.FindByID(8));
    EXPECT_EQ(NULL, events.FindByID(99));

    // A DATE counts days, so 0.9 / 86400 is 0.9 seconds. The occurrence starts that much late and
    // ends that much early, and must still match: differences below a second do not count.
    CQKVSmartPtrInternalT<CTestEvent> ptrOccurrence(Make(0, COleDateTime((DATE)Dt(2009, 3, 3, 9) + 0.9 / 86400), COleDateTime((DATE)Dt(2009, 3, 3, 10) - 0.9 / 86400)));
    ASSERT_TRUE(ptrOccurrence->SetRecurrenceState(2, 4));
    EXPECT_EQ(2, events.Find(ptrOccurrence));
    EXPECT_EQ(pException, events.FindEvent(ptrOccurrence));

    // Same pattern but the next day, so the pattern id alone is not enough for a match.
    CQKVSmartPtrInternalT<CTestEvent> ptrOther(Make(0, Dt(2009, 3, 4, 9), Dt(2009, 3, 4, 10)));
    ASSERT_TRUE(ptrOther->SetRecurrenceState(2, 4));
    EXPECT_EQ(-1, events.Find(ptrOther));
    EXPECT_EQ(NULL, events.FindEvent(NULL));
}

TEST(CalendarEvents, SortForViews)
{
    const COleDateTime d = Dt(2009, 3, 2);
    CQKVCalendarEvents events;
    // Added in the reverse of the expected order.
    events.Add(Make(9, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10), L"b"));   // equal to 8 but for the id
    events.Add(Make(8, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10), L"b"));
    events.Add(Make(7, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10), L"B"));   // capitals before small letters
    events.Add(Make(6, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 11), L"z"));   // same start, longer
    events.Add(Make(5, Dt(2009, 3, 2, 8), Dt(2009, 3, 2, 8, 30)));      // earlier start wins over length
    events.Add(Make(4, d, d, L"", TRUE));                               // all-day, later id
    events.Add(Make(3, d, d, L"", TRUE));
    // Only six hours long, but it touches two dates. Days are counted by the calendar, which puts
    // it ahead of the all-day events of a single day.
    events.Add(Make(2, Dt(2009, 3, 2, 20), Dt(2009, 3, 3, 2)));         // two days
    events.Add(Make(1, Dt(2009, 3, 1, 20), Dt(2009, 3, 2, 2)));         // two days, earlier start
    events.Add(NULL);

    events.Sort(CompareEventsForView);
    EXPECT_EQ((std::vector<UINT>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), Ids(events));

    // Two all-day events of different lengths: start decides before length.
    CQKVCalendarEvents allDay;
    // This one covers more days, yet comes second: between two all-day events the number of days
    // does not go before the start.
    allDay.Add(Make(2, Dt(2009, 3, 3), Dt(2009, 3, 6), L"", TRUE));
    allDay.Add(Make(1, Dt(2009, 3, 2), Dt(2009, 3, 2), L"", TRUE));
    allDay.Sort(CompareEventsForView);
    EXPECT_EQ((std::vector<UINT>{1, 2}), Ids(allDay));

    // A one-day timed event against a multi-day one: more days first, whatever the start.
    CQKVCalendarEvents mixed;
    mixed.Add(Make(2, Dt(2009, 3, 1, 9), Dt(2009, 3, 1, 10)));
    mixed.Add(Make(1, Dt(2009, 3, 1, 12), Dt(2009, 3, 3, 10)));
    mixed.Sort(CompareEventsForView);
    EXPECT_EQ((std::vector<UINT>{1, 2}), Ids(mixed));
}

TEST(CalendarEvents, SortsOfBothViewOrdersAgreeWithTheirComparisons)
{
    // Crowded days: many equal starts, lengths and subjects, multi-day and all-day events, holes.
    const struct
    {
        const char* pszName;
        PFNQKVCOMPAREEVENTS pfnCompare;
    } orders[] = {{"view", CompareEventsForView}, {"timeline", CompareEventsForTimeLineView}};
    for (const auto& order : orders)
    {
        unsigned nSeed = 12345;
        // A small generator with a fixed seed, so each run and each order starts from the same
        // sequence. It yields 0 to n - 1 from the upper bits, as the low bits of such a generator
        // repeat quickly. The unsigned product wraps by definition.
        auto Next = [&nSeed](int n) {
            nSeed = nSeed * 1103515245u + 12345u;
            return (int)((nSeed >> 16) % (unsigned)n);
        };
        CQKVCalendarEvents events;
        for (int i = 0; i < 300; i++)
        {
            if (Next(25) == 0)
            {
                events.Add(NULL);
                continue;
            }
            // Only 3 * 3 * 2 = 18 different starts for some 290 events, which forces ties. The
            // checks below hold for whatever data comes out, so the order in which the arguments
            // call Next does not matter.
            COleDateTime dtStart = Dt(2009, 3, 1 + Next(3), 8 + Next(3), Next(2) * 30);
            COleDateTime dtEnd = dtStart + COleDateTimeSpan(Next(4) == 0 ? Next(3) : 0, Next(3), Next(2) * 30, 0);
            const LPCTSTR apszSubjects[] = {L"a", L"B", L"b"};
            // With 40 ids for all these events, duplicates are certain, so even the last tie-break
            // can come out equal.
            events.Add(Make(1 + Next(40), dtStart, dtEnd, apszSubjects[Next(3)], Next(10) == 0));
        }
        std::vector<CQKVCalendarEvent*> arBefore;
        for (int i = 0; i < events.GetCount(); i++)
            arBefore.push_back(events.GetAt(i));

        events.Sort(order.pfnCompare);
        std::vector<CQKVCalendarEvent*> arAfter;
        for (int i = 0; i < events.GetCount(); i++)
        {
            arAfter.push_back(events.GetAt(i));
            if (i > 0)
            {
                CQKVCalendarEvent* pair[] = {events.GetAt(i - 1), events.GetAt(i)};
                // Neighbours may compare equal but never the wrong way round. The comparisons take
                // the addresses of elements, and either element may be a hole.
                ASSERT_LE(order.pfnCompare(&pair[0], &pair[1]), 0) << order.pszName << " at " << i;
            }
        }
        // Both copies are put in address order, so they are equal only if sorting lost no element
        // and doubled none, holes included.
        std::sort(arBefore.begin(), arBefore.end());
        std::sort(arAfter.begin(), arAfter.end());
        EXPECT_EQ(arBefore, arAfter) << order.pszName << ": the same elements";
    }
}

TEST(CalendarEvents, SortForTimeLineStartsFirst)
{
    CQKVCalendarEvents events;
    events.Add(Make(4, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10), L"a"));
    events.Add(Make(3, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 11)));
    // With equal starts the longer event goes first: two days, then two hours, then one.
    events.Add(Make(2, Dt(2009, 3, 2, 9), Dt(2009, 3, 4, 9)));
    events.Add(Make(1, Dt(2009, 3, 2, 8), Dt(2009, 3, 2, 8, 15)));   // a short early one before the long one
    events.Sort(CompareEventsForTimeLineView);
    EXPECT_EQ((std::vector<UINT>{1, 2, 3, 4}), Ids(events));

    // Same start and length: the subject decides, then the id.
    CQKVCalendarEvents ties;
    ties.Add(Make(7, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10), L"b"));
    ties.Add(Make(6, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10), L"b"));
    ties.Add(Make(5, Dt(2009, 3, 2, 9), Dt(2009, 3, 2, 10), L"B"));
    ties.Sort(CompareEventsForTimeLineView);
    EXPECT_EQ((std::vector<UINT>{5, 6, 7}), Ids(ties));

    // These two never enter a list, so the test releases them itself below.
    CTestEvent* p1 = Make(1, Dt(2009, 3, 2), Dt(2009, 3, 2));
    CTestEvent* p2 = Make(2, Dt(2009, 3, 2), Dt(2009, 3, 2));
    CQKVCalendarEvent* pair[] = {p1, p2};
    EXPECT_EQ(-1, CompareEventsByID(&pair[0], &pair[1]));
    EXPECT_EQ(1, CompareEventsByID(&pair[1], &pair[0]));
    EXPECT_EQ(0, CompareEventsByID(&pair[0], &pair[0]));
    EXPECT_EQ(0, CompareEventsForView(&pair[0], &pair[0]));
    p1->InternalRelease();
    p2->InternalRelease();

    // Characters are compared by code, not alphabetically: B is 66 and a is 97. In the next line
    // the string that is a prefix of the other comes first.
    EXPECT_EQ(-1, CompareStrings(L"B", L"a"));
    EXPECT_EQ(1, CompareStrings(L"ab", L"a"));
    EXPECT_EQ(0, CompareStrings(L"\x00e9", L"\x00e9"));
}

TEST(CalendarEvents, CloneAllReplacesAndDropsUncloneable)
{
    int nDestroyed = 0;
    CQKVCalendarEvents events;
    CTestEvent* pFirst = new CTestEvent(1, &nDestroyed);
    CTestEvent* pSecond = new CTestEvent(2, &nDestroyed);
    pSecond->m_bCloneable = FALSE;
    CTestEvent* pThird = new CTestEvent(3, &nDestroyed);
    pFirst->SetSubject(L"first");
    events.Add(pFirst);
    events.Add(pSecond);
    events.Add(NULL);
    events.Add(pThird);

    // The three pointers above must not be used after this call, as the list held the only
    // reference to each event. The hole disappears along with the uncloneable event, leaving two
    // elements.
    events.CloneAll();
    ASSERT_EQ((std::vector<UINT>{1, 3}), Ids(events));
    EXPECT_EQ(3, nDestroyed);  // both originals replaced, the uncloneable one removed
    for (int i = 0; i < 2; i++)
    {
        CTestEvent* pClone = dynamic_cast<CTestEvent*>(events.GetAt(i));
        ASSERT_TRUE(pClone != NULL);
        EXPECT_TRUE(pClone->m_bIsClone);
        // The list is the sole owner of each clone; the smart pointer returned by CloneEvent has
        // left no reference behind.
        EXPECT_EQ(1u, pClone->RefCount());
    }
    EXPECT_STREQ(L"first", events.GetAt(0)->GetSubject());

    // The two clones report to the same counter as the originals: 3 + 2 = 5.
    events.RemoveAll();
    EXPECT_EQ(5, nDestroyed);
}
} // namespace
