// Resources: the schedule filter on a day's events, the list gathering all resources, provider
// ownership, and the notifying list forwarding its providers' notifications (one inner resource per
// provider, event notifications of other schedules dropped, flags passed on).
#include "calendar/model/QKVCalendarResources.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const COleDateTime kDay(2024, 5, 14, 0, 0, 0);

// An open in-memory provider, held by the test with one reference.
struct Provider
{
    Provider() : p(new CQKVCalendarMemoryDataProvider())
    {
        p->SetConnectionString(L"");
        EXPECT_TRUE(p->Open());
    }
    ~Provider() { p->InternalRelease(); }

    // Adds an event of kDay in the schedule; the stored event is returned (lent).
    CQKVCalendarEventPtr AddEvent(UINT uScheduleID, LPCTSTR pszSubject)
    {
        CQKVCalendarEventPtr ptrEvent = p->CreateNewEvent();
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetScheduleID(uScheduleID);
        ptrEvent->SetStartTime(kDay + COleDateTimeSpan(0, 9, 0, 0));
        ptrEvent->SetEndTime(kDay + COleDateTimeSpan(0, 10, 0, 0));
        EXPECT_TRUE(p->AddEvent(ptrEvent));
        return ptrEvent;
    }

    CQKVCalendarMemoryDataProvider* p;
};

CString Subjects(CQKVCalendarEvents* pEvents)
{
    if (!pEvents)
        return L"(none)";
    CString str;
    for (int i = 0; i < pEvents->GetCount(); i++)
        str += pEvents->GetAt(i)->GetSubject() + L";";
    return str;
}

CQKVCalendarResource* MakeResource(CQKVCalendarData* pData, std::initializer_list<DWORD> ids,
                                   BOOL bCloseWhenDestroy = FALSE)
{
    CQKVCalendarResource* pResource = new CQKVCalendarResource(NULL);
    pResource->SetDataProvider(pData, bCloseWhenDestroy);
    for (DWORD dwID : ids)
        pResource->GetScheduleIDs()->Add(dwID);
    return pResource;
}

CString Ids(CQKVCalendarResource* pResource)
{
    CString str;
    CDWordArray* pIDs = pResource->GetScheduleIDs();
    for (INT_PTR i = 0; i < pIDs->GetSize(); i++)
    {
        CString strID;
        strID.Format(L"%u,", pIDs->GetAt(i));
        str += strID;
    }
    return str;
}

TEST(CalendarResource, ShowsOnlyTheEventsOfItsSchedules)
{
    Provider provider;
    provider.AddEvent(1, L"a");
    provider.AddEvent(2, L"b");
    provider.AddEvent(3, L"c");

    struct
    {
        std::initializer_list<DWORD> ids;
        LPCTSTR pszExpected;
    } cases[] = {
        {{}, L"a;b;c;"},
        {{2}, L"b;"},
        {{3, 1}, L"a;c;"},
        {{9}, L""},
    };
    for (auto& c : cases)
    {
        CQKVSmartPtrInternalT<CQKVCalendarResource> ptrResource(MakeResource(provider.p, c.ids));
        // Any time of the day asks for the whole day.
        CQKVCalendarEventsPtr ptrEvents = ptrResource->RetrieveDayEvents(kDay + COleDateTimeSpan(0, 17, 0, 0));
        ASSERT_TRUE(ptrEvents);
        ptrEvents->Sort(CompareEventsForView);
        // Sorting by view order puts equal times by subject.
        EXPECT_STREQ(c.pszExpected, Subjects(ptrEvents)) << (LPCTSTR)Ids(ptrResource);
    }

    // No provider, or a closed one: an empty list, not none.
    CQKVCalendarResource bare(NULL);
    CQKVCalendarEventsPtr ptrNone = bare.RetrieveDayEvents(kDay);
    ASSERT_TRUE(ptrNone);
    EXPECT_EQ(0, ptrNone->GetCount());
}

TEST(CalendarResource, ScheduleSetAndName)
{
    CQKVCalendarResource resource(NULL);
    EXPECT_TRUE(resource.IsSchedulesSetEmpty());
    EXPECT_TRUE(resource.ExistsScheduleID(5, TRUE));
    EXPECT_FALSE(resource.ExistsScheduleID(5, FALSE));
    resource.GetScheduleIDs()->Add(5);
    EXPECT_FALSE(resource.IsSchedulesSetEmpty());
    EXPECT_TRUE(resource.ExistsScheduleID(5, FALSE));
    EXPECT_FALSE(resource.ExistsScheduleID(6, TRUE));

    resource.SetName(L"Room 1");
    resource.SetName(NULL);
    EXPECT_STREQ(L"Room 1", resource.GetName());
}

TEST(CalendarResource, ClosesItsProviderOnlyWhenAsked)
{
    for (BOOL bClose : {TRUE, FALSE})
    {
        Provider provider;
        CQKVCalendarResource* pResource = MakeResource(provider.p, {}, bClose);
        EXPECT_EQ(3, provider.p->InternalAddRef());   // the test, the resource, this call
        provider.p->InternalRelease();
        pResource->InternalRelease();
        EXPECT_EQ(!bClose, provider.p->IsOpen());
        EXPECT_EQ(2, provider.p->InternalAddRef());   // the resource let its reference go
        provider.p->InternalRelease();
    }

    // Replacing the provider releases the old one without closing it; setting the same one again
    // keeps it alive.
    Provider first, second;
    CQKVCalendarResource resource(NULL);
    resource.SetDataProvider(first.p, TRUE);
    resource.SetDataProvider(first.p, TRUE);
    resource.SetDataProvider(second.p, FALSE);
    EXPECT_TRUE(first.p->IsOpen());
    EXPECT_EQ(2, first.p->InternalAddRef());
    first.p->InternalRelease();
    EXPECT_EQ(second.p, resource.GetDataProvider());
    EXPECT_FALSE(resource.IsCloseDataProviderWhenDestroy());
}

TEST(CalendarResources, GathersEveryResourceAndFindsTheOneShowingAnEvent)
{
    Provider one, two;
    CQKVCalendarEventPtr ptrA = one.AddEvent(1, L"a");
    CQKVCalendarEventPtr ptrB = one.AddEvent(2, L"b");
    CQKVCalendarEventPtr ptrC = two.AddEvent(1, L"c");

    CQKVCalendarResources list;
    EXPECT_TRUE(list.RetrieveDayEvents(kDay).IsNull());

    list.Add(MakeResource(one.p, {2}));
    list.Add(MakeResource(two.p, {}));
    list.Add(MakeResource(one.p, {1}));
    EXPECT_STREQ(L"b;c;a;", Subjects(list.RetrieveDayEvents(kDay)));

    EXPECT_EQ(list.GetAt(2), list.FindResource(ptrA));
    EXPECT_EQ(list.GetAt(0), list.FindResource(ptrB));
    EXPECT_EQ(list.GetAt(1), list.FindResource(ptrC));
    EXPECT_EQ(NULL, list.FindResource(NULL));
    CQKVCalendarEvent orphan(NULL);
    EXPECT_EQ(NULL, list.FindResource(&orphan));

    EXPECT_EQ(list.GetAt(0), list.FindResourceByDataProvider(one.p));
    EXPECT_EQ(list.GetAt(1), list.FindResourceByDataProvider(two.p));
    Provider three;
    EXPECT_EQ(NULL, list.FindResourceByDataProvider(three.p));
}

// Records what reaches the notifying list's connection.
struct Received
{
    DWORD dwCode;
    WPARAM wParam;
    LPARAM lParam;
    DWORD dwFlags;
};

class RecordingSink : public CQKVNotifySink
{
public:
    void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam, DWORD dwFlags) override
    {
        m_received.push_back({dwCode, wParam, lParam, dwFlags});
    }
    std::vector<Received> m_received;
};

TEST(CalendarResourcesNf, GroupsResourcesByProvider)
{
    Provider one, two;
    CQKVCalendarResourcesNf list;
    list.Add(MakeResource(one.p, {1, 4}));
    list.Add(MakeResource(two.p, {3}));
    list.Add(MakeResource(one.p, {2, 1}));
    list.Add(new CQKVCalendarResource(NULL));   // no provider: left out
    list.RebuildNotifications();

    CQKVCalendarResources* pInner = list.GetResources();
    ASSERT_EQ(2, pInner->GetCount());
    EXPECT_EQ(one.p, pInner->GetAt(0)->GetDataProvider());
    EXPECT_STREQ(L"1,4,2,", Ids(pInner->GetAt(0)));
    EXPECT_EQ(two.p, pInner->GetAt(1)->GetDataProvider());
    EXPECT_STREQ(L"3,", Ids(pInner->GetAt(1)));
    EXPECT_FALSE(pInner->GetAt(0)->IsCloseDataProviderWhenDestroy());

    // A resource that shows every schedule of a provider keeps the inner resource unrestricted, even
    // next to a resource of that provider that lists ids.
    list.Add(MakeResource(two.p, {}));
    list.RebuildNotifications();
    ASSERT_EQ(2, pInner->GetCount());
    EXPECT_TRUE(pInner->GetAt(1)->IsSchedulesSetEmpty());

    // Rebuilding replaces the inner resources; the old ones never close their provider.
    list.RemoveAll();
    list.RebuildNotifications();
    EXPECT_EQ(0, pInner->GetCount());
    EXPECT_TRUE(one.p->IsOpen());
    EXPECT_TRUE(two.p->IsOpen());
}

TEST(CalendarResourcesNf, ForwardsItsProvidersNotificationsWithTheirFlags)
{
    Provider one, two;
    CQKVCalendarResourcesNf list;
    list.Add(MakeResource(one.p, {1}));
    list.Add(MakeResource(one.p, {2}));
    list.Add(MakeResource(two.p, {}));

    RecordingSink sink;
    for (DWORD dwCode : {QKV_NC_CALENDAR_EVENT_ADDED, QKV_NC_CALENDAR_EVENT_CHANGED, QKV_NC_CALENDAR_PATTERN_CHANGED})
        ASSERT_NE(0u, sink.Advise(list.GetConnection(), dwCode));
    list.RebuildNotifications();

    // Schedules 1 and 2 of the first provider are shown, 3 is not; the second shows every schedule.
    CQKVCalendarEventPtr ptr2 = one.AddEvent(2, L"shown");
    one.AddEvent(3, L"hidden");
    CQKVCalendarEventPtr ptrOther = two.AddEvent(3, L"other");
    ASSERT_EQ(2u, sink.m_received.size());
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_EVENT_ADDED, sink.m_received[0].dwCode);
    EXPECT_EQ((WPARAM)ptr2->GetEventID(), sink.m_received[0].wParam);
    EXPECT_STREQ(L"shown", ((CQKVCalendarEvent*)sink.m_received[0].lParam)->GetSubject());
    EXPECT_STREQ(L"other", ((CQKVCalendarEvent*)sink.m_received[1].lParam)->GetSubject());
    sink.m_received.clear();

    // The flags a provider's connection carries come out unchanged; codes other than the event ones
    // pass without a filter; a null event is dropped.
    CQKVCalendarEvent* pHidden3 = one.p->CreateNewEvent().Detach();
    pHidden3->SetScheduleID(3);
    one.p->GetConnection()->SendEvent(QKV_NC_CALENDAR_EVENT_CHANGED, 7, (LPARAM)ptr2.GetInterface(), 0x55);
    one.p->GetConnection()->SendEvent(QKV_NC_CALENDAR_EVENT_CHANGED, 8, (LPARAM)pHidden3, 0x66);
    one.p->GetConnection()->SendEvent(QKV_NC_CALENDAR_EVENT_CHANGED, 9, 0, 0x77);
    two.p->GetConnection()->SendEvent(QKV_NC_CALENDAR_PATTERN_CHANGED, 12, 0, 0x99);
    pHidden3->InternalRelease();
    ASSERT_EQ(2u, sink.m_received.size());
    EXPECT_EQ(7u, sink.m_received[0].wParam);
    EXPECT_EQ(0x55u, sink.m_received[0].dwFlags);
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_PATTERN_CHANGED, sink.m_received[1].dwCode);
    EXPECT_EQ(12u, sink.m_received[1].wParam);
    EXPECT_EQ(0x99u, sink.m_received[1].dwFlags);
    sink.m_received.clear();

    // A code subscribed to after the rebuild is not forwarded until the next rebuild; a code nobody
    // subscribed to never is.
    ASSERT_NE(0u, sink.Advise(list.GetConnection(), QKV_NC_CALENDAR_EVENT_DELETED));
    EXPECT_TRUE(one.p->DeleteEvent(ptr2));
    EXPECT_TRUE(sink.m_received.empty());
    one.p->GetConnection()->SendEvent(QKV_NC_CALENDAR_PATTERN_ADDED, 1, 0, 0);
    list.RebuildNotifications();
    EXPECT_TRUE(two.p->DeleteEvent(ptrOther));
    one.p->GetConnection()->SendEvent(QKV_NC_CALENDAR_PATTERN_ADDED, 1, 0, 0);
    ASSERT_EQ(1u, sink.m_received.size());
    EXPECT_EQ((DWORD)QKV_NC_CALENDAR_EVENT_DELETED, sink.m_received[0].dwCode);
    sink.m_received.clear();

    // Rebuilding twice does not subscribe twice; once the list is gone nothing is forwarded.
    list.RebuildNotifications();
    one.AddEvent(1, L"once");
    EXPECT_EQ(1u, sink.m_received.size());
    list.RemoveAll();
    list.RebuildNotifications();
    one.AddEvent(1, L"after");
    EXPECT_EQ(1u, sink.m_received.size());
}

TEST(CalendarResourcesNf, StopsForwardingWhenDestroyed)
{
    Provider one;
    RecordingSink sink;
    {
        CQKVCalendarResourcesNf* pList = new CQKVCalendarResourcesNf();
        pList->Add(MakeResource(one.p, {}));
        sink.Advise(pList->GetConnection(), QKV_NC_CALENDAR_EVENT_ADDED);
        pList->RebuildNotifications();
        one.AddEvent(1, L"x");
        EXPECT_EQ(1u, sink.m_received.size());
        pList->InternalRelease();
    }
    // The provider no longer calls into the destroyed list (the sink's subscription was cancelled).
    one.AddEvent(1, L"y");
    EXPECT_EQ(1u, sink.m_received.size());
    EXPECT_TRUE(one.p->IsOpen());
}
} // namespace
