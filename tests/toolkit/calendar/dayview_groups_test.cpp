// Day-view days, groups and events: populating a group, working cells, the side-by-side columns of
// overlapping events, the rectangles, time-frame bar and hide-time flag of an event, the hit zones, the
// date under a point, and joining the pieces of multi-day events.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <vector>

using namespace calendar_test;

namespace
{
CString Subjects(CQKVCalendarDayViewGroup* pGroup)
{
    CString str;
    for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
        str += (i ? _T(",") : _T("")) + pGroup->GetViewEvent(i)->GetEvent()->GetSubject();
    return str;
}

std::string Text(const CString& str)
{
    return std::string(CStringA(str));
}

// Every view event of the view, in order.
std::vector<CQKVCalendarDayViewEvent*> ViewEvents(CQKVCalendarDayView* pView)
{
    std::vector<CQKVCalendarDayViewEvent*> arEvents;
    for (int d = 0; d < pView->GetViewDayCount(); d++)
    {
        for (int g = 0; g < pView->GetViewDay(d)->GetViewGroupsCount(); g++)
        {
            CQKVCalendarDayViewGroup* pGroup = pView->GetViewDay(d)->GetViewGroup(g);
            for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
                arEvents.push_back(pGroup->GetViewEvent(i));
        }
    }
    return arEvents;
}

std::string RectText(const CRect& rc)
{
    char sz[64];
    sprintf(sz, "(%ld,%ld,%ld,%ld)", rc.left, rc.top, rc.right, rc.bottom);
    return sz;
}

// What the layout left on each view event: subject, pieces, place, rectangles, time bar, hidden times.
std::string LayoutText(CQKVCalendarDayView* pView)
{
    std::string str;
    for (CQKVCalendarDayViewEvent* p : ViewEvents(pView))
    {
        str += Text(p->GetEvent()->GetSubject()) + " " + std::to_string(p->GetMultiDayEventFlags()) + " " +
               std::to_string(p->GetEventPlaceNumber()) + " " + RectText(p->GetEventRect()) +
               RectText(p->GetEventMaxRect()) + RectText(p->GetTextRect()) + RectText(p->GetStartTimeRect()) +
               RectText(p->GetEndTimeRect()) + RectText(p->GetMultiDayStartRect()) +
               RectText(p->GetMultiDayEndRect()) + RectText(p->GetTimeFrameRect()) +
               (p->IsHideTime() ? " hide" : " times") + (p->GetMasterEvent() ? " slave\n" : "\n");
    }
    return str;
}
} // namespace

// A group sorts its stored events into timed and multi-day ones once for all its layouts; a view event's
// own copy can change at any time, so from the copy on the events are sorted again at every layout.
TEST_F(DayViewModel, AGroupSortsItsEventsAgainOnceAViewEventShowsItsOwnCopy)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("nine"));
    Show(DT(2024, 3, 6), 1);
    ASSERT_EQ(1, Group()->GetViewEventsCount());
    CQKVCalendarDayViewEvent* pShown = Group()->GetViewEvent(0);
    ASSERT_TRUE(pShown->PeekEvent()->IsStoredObject());
    Layout();
    CQKVCalendarEvent* pOwn = pShown->GetEvent();
    for (BOOL bAllDay : {TRUE, FALSE, TRUE})
    {
        pOwn->SetAllDayEvent(bAllDay);
        Layout();
        EXPECT_EQ(bAllDay ? 1 : 0, m_ptrView->GetAllDayEventsMaxCount()) << bAllDay;
        CRect rcArea = bAllDay ? Group()->GetAllDayEventsRect() : Group()->GetTimedEventsRect();
        EXPECT_TRUE(rcArea.PtInRect(pShown->GetEventRect().CenterPoint())) << bAllDay;
    }
}

// A crowded cluster gives no rectangle to the columns past the group's width, and the drawing passes
// over those: each layout tells again which events have one, here once narrow and then wide enough.
TEST_F(DayViewModel, DrawingFollowsTheColumnsTheLastLayoutGaveRoomTo)
{
    const int nEvents = 12;
    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    for (int i = 0; i < nEvents; i++)
    {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 3, 6, 9));
        ptrEvent->SetEndTime(DT(2024, 3, 6, 11));
        ptrEvent->SetSubject(CString(_T("crowd ")) + (TCHAR)(_T('a') + i));
        ptrEvent->SetLabelID(1);
        pProvider->AddEvent(ptrEvent);
    }
    Show(DT(2024, 3, 6), 1, 60, 600);
    m_ptrView->SetTopRow(16);
    // Read without taking copies: the view keeps what it worked out from stored events.
    ASSERT_EQ(nEvents, Group()->GetViewEventsCount());
    CQKVCalendarDayViewEvent* pLast = Group()->GetViewEvent(nEvents - 1);
    ASSERT_TRUE(pLast->PeekEvent()->IsStoredObject());
    for (int cx : {60, 1000})
    {
        Layout(cx, 600);
        int nPlaced = 0;
        for (int i = 0; i < nEvents; i++)
            nPlaced += !Group()->GetViewEvent(i)->GetEventRect().IsRectEmpty();
        ASSERT_EQ(cx > 100, nPlaced == nEvents) << cx;
        ASSERT_EQ(cx > 100, !pLast->GetEventRect().IsRectEmpty()) << cx;
        CDib dib(cx, 600);
        m_ptrView->Draw(dib.DC());
        if (cx < 100)
            continue;
        CRect rc = pLast->GetEventRect();
        EXPECT_EQ(pLast->PeekEvent()->GetLabel()->m_clrColor, dib.Pixel(rc.right - 3, rc.bottom - 3));
    }
}

TEST_F(DayViewModel, GroupsShowEachStoredEventOnceAndEventsEndingAtMidnightTheDayBefore)
{
    Add(DT(2024, 3, 5, 23), DT(2024, 3, 6), _T("ends at midnight"));
    Add(DT(2024, 3, 5, 23), DT(2024, 3, 6, 0, 0, 1), _T("one second over"));
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("nine"));
    Show(DT(2024, 3, 6), 1);
    EXPECT_EQ("one second over,nine", Text(Subjects(Group())));

    // A group of two resources over one provider lists each event once; two providers with events of
    // the same id list both.
    CQKVCalendarDayViewDay* pDay = m_ptrView->GetViewDay(0);
    CQKVCalendarResource* pResource = m_control.GetResources()->GetAt(0);
    CQKVSmartPtrInternalT<CQKVCalendarDayViewGroup> ptrGroup(new CQKVCalendarDayViewGroup(pDay));
    ptrGroup->AddResource(pResource, TRUE);
    ptrGroup->AddResource(pResource, TRUE);
    ptrGroup->Populate(DT(2024, 3, 6));
    EXPECT_EQ("one second over,nine", Text(Subjects(ptrGroup)));

    CQKVSmartPtrInternalT<CQKVCalendarData> ptrOther(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrOther->Open());
    CQKVCalendarEventPtr ptrTwin = ptrOther->CreateNewEvent(Find(_T("nine"))->GetEvent()->GetEventID());
    ptrTwin->SetStartTime(DT(2024, 3, 6, 9));
    ptrTwin->SetEndTime(DT(2024, 3, 6, 10));
    ptrTwin->SetSubject(_T("nine"));
    ASSERT_TRUE(ptrOther->AddEvent(ptrTwin));
    ASSERT_TRUE(ptrTwin->IsEqualIDs(Find(_T("nine"))->GetEvent())) << "the same id in each provider";
    CQKVCalendarResource* pOther = new CQKVCalendarResource(&m_control);
    pOther->SetDataProvider(ptrOther, FALSE);
    CQKVSmartPtrInternalT<CQKVCalendarDayViewGroup> ptrTwoProviders(new CQKVCalendarDayViewGroup(pDay));
    ptrTwoProviders->AddResource(pResource, TRUE);
    ptrTwoProviders->AddResource(pOther, FALSE);
    ptrTwoProviders->Populate(DT(2024, 3, 6));
    EXPECT_EQ("one second over,nine,nine", Text(Subjects(ptrTwoProviders)));

    // No resources, no groups.
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrNone(new CQKVCalendarResources());
    m_ptrView->SetResources(ptrNone);
    m_ptrView->Populate();
    EXPECT_EQ(0, m_ptrView->GetViewDay(0)->GetViewGroupsCount());
    EXPECT_EQ(0, m_ptrView->GetTotalGroupsCount());
}

namespace
{
// A memory store that counts the days it was asked for.
class CCountingProvider : public CQKVCalendarMemoryDataProvider
{
public:
    CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay) override
    {
        m_nAsked++;
        return CQKVCalendarMemoryDataProvider::DoRetrieveDayEvents(dtDay);
    }
    int m_nAsked = 0;
};

// A resource that answers every day with its own list: its provider's, without "b". (The provider's
// order of a day's events is its own affair: the event is found by its subject.)
class COwnAnswerResource : public CQKVCalendarResource
{
public:
    using CQKVCalendarResource::CQKVCalendarResource;
    CQKVCalendarEventsPtr RetrieveDayEvents(COleDateTime dtDay) override
    {
        m_nAsked++;
        CQKVCalendarEventsPtr ptrEvents = CQKVCalendarResource::RetrieveDayEvents(dtDay);
        for (int i = ptrEvents->GetCount() - 1; i >= 0; i--)
            if (ptrEvents->GetAt(i)->GetSubject() == _T("b"))
                ptrEvents->RemoveAt(i);
        return ptrEvents;
    }
    int m_nAsked = 0;
};

// A counting store with "a" and "c" of schedule 1 and "b" of schedule 2 on Wednesday 6 March 2024.
CQKVSmartPtrInternalT<CCountingProvider> MakeThreeEventProvider()
{
    CQKVSmartPtrInternalT<CCountingProvider> ptrProvider(new CCountingProvider());
    EXPECT_TRUE(ptrProvider->Open());
    const struct
    {
        LPCTSTR pszSubject;
        UINT uSchedule;
    } events[] = {{_T("a"), 1}, {_T("b"), 2}, {_T("c"), 1}};
    for (const auto& e : events)
    {
        CQKVCalendarEventPtr ptrEvent = ptrProvider->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 3, 6, 9));
        ptrEvent->SetEndTime(DT(2024, 3, 6, 10));
        ptrEvent->SetSubject(e.pszSubject);
        ptrEvent->SetScheduleID(e.uSchedule);
        EXPECT_TRUE(ptrProvider->AddEvent(ptrEvent));
    }
    return ptrProvider;
}

// Resources of the provider, one for each list of schedules (an empty list: every schedule).
CQKVSmartPtrInternalT<CQKVCalendarResources> ResourcesOf(CQKVCalendarControl* pControl, CQKVCalendarData* pProvider,
                                                         std::initializer_list<std::initializer_list<DWORD>> schedules)
{
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    for (const auto& ids : schedules)
    {
        CQKVCalendarResource* pResource = new CQKVCalendarResource(pControl);
        pResource->SetDataProvider(pProvider, FALSE);
        for (DWORD dwID : ids)
            pResource->GetScheduleIDs()->Add(dwID);
        ptrResources->Add(pResource, FALSE);
    }
    return ptrResources;
}
} // namespace

TEST_F(DayViewModel, ResourcesOfOneProviderReadEachDayOnceAndShareNoEventObjects)
{
    CQKVSmartPtrInternalT<CCountingProvider> ptrProvider = MakeThreeEventProvider();
    // Schedule 1, schedule 2, every schedule, and one of a derived class answering in its own way.
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources = ResourcesOf(&m_control, ptrProvider, {{1}, {2}, {}});
    COwnAnswerResource* pOwn = new COwnAnswerResource(&m_control);
    pOwn->SetDataProvider(ptrProvider, FALSE);
    ptrResources->Add(pOwn, FALSE);
    m_ptrView->SetResources(ptrResources);

    ptrProvider->m_nAsked = 0;
    Show(DT(2024, 3, 6), 2);
    // One read a day for the three plain resources, and the derived one's own two.
    EXPECT_EQ(2 + 2, ptrProvider->m_nAsked);
    EXPECT_EQ(2, pOwn->m_nAsked);
    EXPECT_EQ("a,c", Text(Subjects(Group(0, 0))));
    EXPECT_EQ("b", Text(Subjects(Group(0, 1))));
    EXPECT_EQ("a,b,c", Text(Subjects(Group(0, 2))));
    EXPECT_EQ("a,c", Text(Subjects(Group(0, 3))));
    EXPECT_EQ("", Text(Subjects(Group(1, 2))));

    // Each group holds event objects of its own, as when every resource read the day itself.
    std::set<CQKVCalendarEvent*> setSeen;
    int nViewEvents = 0;
    for (int g = 0; g < 4; g++)
    {
        for (int i = 0; i < Group(0, g)->GetViewEventsCount(); i++, nViewEvents++)
            setSeen.insert(Group(0, g)->GetViewEvent(i)->GetEvent());
    }
    EXPECT_EQ(8, nViewEvents);
    EXPECT_EQ((size_t)nViewEvents, setSeen.size());

    // Outside a population each resource reads the day itself again.
    ptrProvider->m_nAsked = 0;
    CQKVCalendarEventsPtr ptrDay = m_ptrView->RetrieveDayEvents(ptrResources->GetAt(2), DT(2024, 3, 6));
    EXPECT_EQ(3, ptrDay->GetCount());
    ptrDay = m_ptrView->RetrieveDayEvents(ptrResources->GetAt(0), DT(2024, 3, 6));
    EXPECT_EQ(2, ptrDay->GetCount());
    EXPECT_EQ(2, ptrProvider->m_nAsked);
}

// A resource of every schedule that asks first takes the day's list whole; one after it gets copies of
// its events from the day read again, so that no two groups share an event object.
TEST_F(DayViewModel, AResourceOfEveryScheduleFirstTakesTheDayAndTheOnesAfterItGetCopies)
{
    CQKVSmartPtrInternalT<CCountingProvider> ptrProvider = MakeThreeEventProvider();
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources = ResourcesOf(&m_control, ptrProvider, {{}, {1}, {}});
    m_ptrView->SetResources(ptrResources);

    ptrProvider->m_nAsked = 0;
    Show(DT(2024, 3, 6), 1);
    EXPECT_EQ("a,b,c", Text(Subjects(Group(0, 0))));
    EXPECT_EQ("a,c", Text(Subjects(Group(0, 1))));
    EXPECT_EQ("a,b,c", Text(Subjects(Group(0, 2))));
    EXPECT_EQ(2, ptrProvider->m_nAsked) << "read again once for the resources after the first";
    std::set<CQKVCalendarEvent*> setSeen;
    for (int g = 0; g < 3; g++)
    {
        for (int i = 0; i < Group(0, g)->GetViewEventsCount(); i++)
            EXPECT_TRUE(setSeen.insert(Group(0, g)->GetViewEvent(i)->GetEvent()).second) << g << " " << i;
    }
    EXPECT_EQ(8u, setSeen.size());
}

TEST_F(DayViewModel, ApplicationChangesTheListBeforeViewEventsAreMade)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("nine"));
    Add(DT(2024, 3, 6, 11), DT(2024, 3, 6, 12), _T("eleven"));
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_PREPOPULATE, QKV_NC_CALENDAR_PREPOPULATE_DAY});
    recorder.m_pfnOnEvent = [](DWORD dwCode, WPARAM, LPARAM lParam) {
        if (dwCode == QKV_NC_CALENDAR_PREPOPULATE)
            ((CQKVCalendarEvents*)lParam)->RemoveAt(0);
    };
    Show(DT(2024, 3, 6), 1);
    EXPECT_EQ("eleven", Text(Subjects(Group())));
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_PREPOPULATE_DAY));
}

// Views read a memory provider's stored events without copying them, but whoever asks a view event for
// its event gets the view's own copy, and an application that takes the events before they show gets
// copies: nothing changes the store behind the provider's back.
TEST_F(DayViewModel, ViewEventsShowStoredEventsAndGiveTheirCallersCopies)
{
    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    DWORD dwID = Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("nine"))->GetEventID();
    Show(DT(2024, 3, 6), 1);
    auto Shown = [this]() { return Group()->GetViewEventsCount() == 1 ? Group()->GetViewEvent(0) : NULL; };
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(Shown()->PeekEvent()->IsStoredObject());

    CQKVCalendarEvent* pOwn = Shown()->GetEvent();
    ASSERT_TRUE(pOwn);
    EXPECT_FALSE(pOwn->IsStoredObject());
    EXPECT_EQ(pOwn, Shown()->PeekEvent()) << "the view shows its own copy from then on";
    pOwn->SetSubject(_T("scribbled"));
    pOwn->MoveEvent(DT(2024, 3, 7, 15));
    EXPECT_STREQ(_T("nine"), pProvider->GetEvent(dwID)->GetSubject());
    m_ptrView->Populate();
    ASSERT_TRUE(Shown()) << "the day still lists it";
    EXPECT_STREQ(_T("nine"), Shown()->PeekEvent()->GetSubject());
    EXPECT_DT(DT(2024, 3, 6, 9), Shown()->PeekEvent()->GetStartTime());

    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_PREPOPULATE});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM lParam) {
        CQKVCalendarEvents* pEvents = (CQKVCalendarEvents*)lParam;
        for (int i = 0; i < pEvents->GetCount(); i++)
            pEvents->GetAt(i)->SetSubject(_T("renamed"));
    };
    m_ptrView->Populate();
    ASSERT_TRUE(Shown());
    EXPECT_STREQ(_T("renamed"), Shown()->PeekEvent()->GetSubject());
    EXPECT_STREQ(_T("nine"), pProvider->GetEvent(dwID)->GetSubject());
}

TEST_F(DayViewModel, WorkingCellsFollowTheWeekAndTheHours)
{
    Show(DT(2024, 3, 6), 1);
    m_control.SetWorkDayStartTime(8, 0, 0);
    m_control.SetWorkDayEndTime(17, 0, 0);
    CQKVCalendarDayViewGroup* pGroup = Group();
    const COleDateTimeSpan ONE_SECOND(0, 0, 0, 1);
    struct
    {
        COleDateTime dt;
        BOOL bWork;
    } cases[] = {
        {DT(2024, 3, 6, 8) + ONE_SECOND, TRUE},         // the 08:00 cell
        {DT(2024, 3, 6, 7, 30) + ONE_SECOND, FALSE},
        {DT(2024, 3, 6, 16, 30) + ONE_SECOND, TRUE},    // the 16:30 cell works
        {DT(2024, 3, 6, 17) + ONE_SECOND, FALSE},       // the 17:00 cell does not
        {DT(2024, 3, 9, 10), FALSE},                    // Saturday
        {DT(2024, 3, 10, 10), FALSE},                   // Sunday
        {DT(2024, 3, 8, 10), TRUE},                     // Friday
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.bWork, pGroup->IsWorkDateTime(c.dt)) << DateTimeText(c.dt);
        CQKVCalendarPaintManager* pPM = m_control.GetPaintManager();
        EXPECT_EQ(c.bWork ? (CQKVCalendarPaintManager::CDayViewCellPart*)pPM->m_pDayViewWorkCellPart
                          : (CQKVCalendarPaintManager::CDayViewCellPart*)pPM->m_pDayViewNonworkCellPart,
                  pGroup->GetCellPart(c.dt));
    }
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(pGroup->IsWorkDateTime(dtInvalid));
}

TEST_F(DayViewModel, OverlappingEventsShareTheWidthInColumns)
{
    // A 09:00-10:00, B 09:30-10:30 and C 10:00-11:00 make one cluster of two columns: A and C on the
    // left, B on the right. D 11:00-11:30 starts a cluster of its own.
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("A"));
    Add(DT(2024, 3, 6, 9, 30), DT(2024, 3, 6, 10, 30), _T("B"));
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 11), _T("C"));
    Add(DT(2024, 3, 6, 11), DT(2024, 3, 6, 11, 30), _T("D"));
    Show(DT(2024, 3, 6), 1);
    struct
    {
        LPCTSTR pszSubject;
        int nColumn, nColumns;
    } places[] = {{_T("A"), 0, 2}, {_T("B"), 1, 2}, {_T("C"), 0, 2}, {_T("D"), 0, 1}};
    CRect rcTimed = Group()->GetTimedEventsRect();
    int w = rcTimed.Width() / 2;
    for (const auto& p : places)
    {
        CQKVCalendarDayViewEvent* pViewEvent = Find(p.pszSubject);
        ASSERT_TRUE(pViewEvent) << Text(p.pszSubject);
        int nPlace = pViewEvent->GetEventPlaceNumber();
        EXPECT_EQ(p.nColumn, QKV_DAYVIEW_PLACE_COLUMN(nPlace)) << Text(p.pszSubject);
        EXPECT_EQ(p.nColumns, (int)QKV_DAYVIEW_PLACE_COLUMNS(nPlace)) << Text(p.pszSubject);
        int nWidth = rcTimed.Width() / p.nColumns;
        CRect rc = pViewEvent->GetEventRect();
        EXPECT_EQ(rcTimed.left + nWidth * p.nColumn, rc.left) << Text(p.pszSubject);
        EXPECT_EQ(rc.left + nWidth - 5, rc.right) << "a 5-pixel gap right of " << Text(p.pszSubject);
    }
    EXPECT_EQ(rcTimed.left + w, Find(_T("B"))->GetEventRect().left);
    // From the row of the start to the row of the end.
    EXPECT_EQ(Group()->GetCellRect(18).top - 1, Find(_T("A"))->GetEventRect().top);
    EXPECT_EQ(Group()->GetCellRect(19).bottom - 2, Find(_T("A"))->GetEventRect().bottom);
}

// The columns come from what the group's GetRowEvents answers for each row: a group that puts every
// event on every row makes one cluster of events that never meet.
TEST_F(DayViewModel, ColumnsFollowWhatTheGroupsRowsAnswer)
{
    class CEveryRowGroup : public CQKVCalendarDayViewGroup
    {
    public:
        using CQKVCalendarDayViewGroup::CQKVCalendarDayViewGroup;
        void GetRowEvents(int nRow, CQKVCalendarPtrCollectionT<CQKVCalendarDayViewEvent>* pEvents,
                          COleDateTime* pdtMinStart, COleDateTime* pdtMaxEnd) override
        {
            CQKVCalendarDayViewGroup::GetRowEvents(nRow, pEvents, pdtMinStart, pdtMaxEnd);
            pEvents->RemoveAll();
            for (int i = 0; i < GetViewEventsCount(); i++)
                pEvents->Add(GetViewEvent(i), TRUE);
            *pdtMinStart = COleDateTime(2024, 3, 6, 0, 0, 0);
            *pdtMaxEnd = COleDateTime(2024, 3, 7, 0, 0, 0);
        }
    };
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 9, 30), _T("A"));
    Add(DT(2024, 3, 6, 11), DT(2024, 3, 6, 11, 30), _T("B"));
    Show(DT(2024, 3, 6), 1);
    EXPECT_EQ(1, (int)QKV_DAYVIEW_PLACE_COLUMNS(Find(_T("A"))->GetEventPlaceNumber()));

    CQKVSmartPtrInternalT<CEveryRowGroup> ptrGroup(new CEveryRowGroup(m_ptrView->GetViewDay(0)));
    ptrGroup->AddResource(m_control.GetResources()->GetAt(0), TRUE);
    ptrGroup->Populate(DT(2024, 3, 6));
    m_ptrView->GetPlaceCache().RemoveAll();   // the day's own group placed the same times
    ptrGroup->AdjustLayout(m_dib.DC(), Group()->GetRect());
    ASSERT_EQ(2, ptrGroup->GetViewEventsCount());
    for (int i = 0; i < 2; i++)
    {
        int nPlace = ptrGroup->GetViewEvent(i)->GetEventPlaceNumber();
        EXPECT_EQ(i, (int)QKV_DAYVIEW_PLACE_COLUMN(nPlace)) << i;
        EXPECT_EQ(2, (int)QKV_DAYVIEW_PLACE_COLUMNS(nPlace)) << i;
    }
}

TEST_F(DayViewModel, ColumnsShrinkUntilTheyAreWiderThanFivePixels)
{
    // Equal times sort by subject: columns 0, 1 and 2.
    for (LPCTSTR psz : {_T("c0"), _T("c1"), _T("c2")})
        Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), psz);
    Show(DT(2024, 3, 6), 1);
    CQKVCalendarDayViewDay* pDay = m_ptrView->GetViewDay(0);
    // 30 pixels: three columns of 10.
    pDay->AdjustLayout(m_dib.DC(), CRect(100, 0, 130, 1000));
    EXPECT_EQ(100, Find(_T("c0"))->GetEventRect().left);
    EXPECT_EQ(110, Find(_T("c1"))->GetEventRect().left);
    EXPECT_EQ(120, Find(_T("c2"))->GetEventRect().left);
    EXPECT_EQ(5, Find(_T("c2"))->GetEventRect().Width());

    // 15 pixels: three columns would be 5 wide, so two of 7; the third event does not fit and is
    // neither drawn nor hit.
    pDay->AdjustLayout(m_dib.DC(), CRect(100, 0, 115, 1000));
    EXPECT_EQ(100, Find(_T("c0"))->GetEventRect().left);
    EXPECT_EQ(107, Find(_T("c1"))->GetEventRect().left);
    CQKVCalendarDayViewEvent* pThird = Find(_T("c2"));
    EXPECT_TRUE(pThird->GetEventRect().IsRectEmpty());
    EXPECT_TRUE(pThird->GetEventMaxRect().IsRectEmpty());
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
    CPoint pt(108, Find(_T("c1"))->GetEventRect().CenterPoint().y);
    ASSERT_TRUE(Group()->HitTestEx(pt, &hitTest));
    EXPECT_EQ(Find(_T("c1")), hitTest.pViewEvent);
}

TEST_F(DayViewModel, TimeFrameBarAndHideTime)
{
    // 1000 pixels for 50 rows: rows of 20 pixels, 90 seconds each.
    Add(DT(2024, 3, 6, 9, 10), DT(2024, 3, 6, 9, 40), _T("frame"));
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 10, 30), _T("whole cell"));
    Add(DT(2024, 3, 6, 10, 5), DT(2024, 3, 6, 10, 30), _T("late start"));
    Add(DT(2024, 3, 6, 12), DT(2024, 3, 6, 12), _T("zero"));
    Show(DT(2024, 3, 6), 1);
    ASSERT_EQ(20, m_ptrView->GetRowHeight());

    CQKVCalendarDayViewEvent* pFrame = Find(_T("frame"));
    CRect rcEvent = pFrame->GetEventRect(), rcFrame = pFrame->GetTimeFrameRect();
    EXPECT_EQ(rcEvent.top + 6, rcFrame.top) << "600 s after 09:00";
    EXPECT_EQ(rcEvent.bottom - 13, rcFrame.bottom) << "1200 s before 10:00";
    EXPECT_EQ(rcEvent.left + 1, rcFrame.left);
    EXPECT_EQ(rcEvent.left + 5, rcFrame.right);
    EXPECT_FALSE(pFrame->IsHideTime());

    EXPECT_TRUE(Find(_T("whole cell"))->IsHideTime());
    EXPECT_FALSE(Find(_T("late start"))->IsHideTime());

    // A zero-length event lies in its own row only and has no bar.
    CQKVCalendarDayViewEvent* pZero = Find(_T("zero"));
    EXPECT_EQ(INT_MAX, pZero->GetTimeFrameRect().top);
    EXPECT_EQ(INT_MAX, pZero->GetTimeFrameRect().bottom);
    EXPECT_EQ(Group()->GetCellRect(24).top - 1, pZero->GetEventRect().top);
    CQKVCalendarPtrCollectionT<CQKVCalendarDayViewEvent> arRow;
    COleDateTime dtMin, dtMax;
    Group()->GetRowEvents(24, &arRow, &dtMin, &dtMax);
    EXPECT_EQ(1, arRow.GetCount());
    Group()->GetRowEvents(23, &arRow, &dtMin, &dtMax);
    EXPECT_EQ(0, arRow.GetCount());
}

TEST_F(DayViewModel, TimeFrameBarWithRowsTallerThanTheirSecondsOrWithoutAnInterval)
{
    // One-minute rows of 62 pixels: under a second per pixel.
    m_control.GetCalendarOptions()->m_nDayView_ScaleInterval = 1;
    m_ptrView->SetScaleMinTime(DT(2024, 1, 1, 9, 0));
    m_ptrView->SetScaleMaxTime(DT(2024, 1, 1, 10, 0));
    Add(DT(2024, 3, 6, 9, 0, 20), DT(2024, 3, 6, 9, 1, 40), _T("ninety seconds"));
    Show(DT(2024, 3, 6), 1, 400, 62 * 62);
    ASSERT_EQ(62, m_ptrView->GetRowHeight());
    CQKVCalendarDayViewEvent* pEvent = Find(_T("ninety seconds"));
    CRect rcEvent = pEvent->GetEventRect(), rcFrame = pEvent->GetTimeFrameRect();
    EXPECT_EQ(rcEvent.top + 20, rcFrame.top) << "20 s at 60/62 s per pixel";
    EXPECT_EQ(rcEvent.bottom - 20, rcFrame.bottom);

    // An interval of nothing (a stored option the setter refuses; every row then starts at 09:00, so
    // only a direct layout reaches the event) gives no bar.
    m_control.GetCalendarOptions()->m_nDayView_ScaleInterval = 0;
    Layout(400, 1000);
    pEvent->AdjustLayout(m_dib.DC(), Group()->GetTimedEventsRect(), QKV_DAYVIEW_PLACE(0, 1));
    EXPECT_EQ(INT_MAX, pEvent->GetTimeFrameRect().top);
    EXPECT_EQ(INT_MAX, pEvent->GetTimeFrameRect().bottom);
}

TEST_F(DayViewModel, EventsAcrossMidnight)
{
    Add(DT(2024, 3, 6, 22), DT(2024, 3, 7, 2), _T("night"));
    Add(DT(2024, 3, 6, 23), DT(2024, 3, 7), _T("to midnight"));
    Show(DT(2024, 3, 6), 2);
    m_ptrView->SetTopRow(0);
    Layout();
    struct
    {
        LPCTSTR pszSubject;
        int nDay, nFirstRow, nLastRow;
    } cases[] = {{_T("night"), 0, 44, 47}, {_T("night"), 1, 0, 3}, {_T("to midnight"), 0, 46, 47}};
    for (const auto& c : cases)
    {
        CQKVCalendarDayViewEvent* pEvent = Find(c.pszSubject, c.nDay);
        ASSERT_TRUE(pEvent) << Text(c.pszSubject) << " on day " << c.nDay;
        EXPECT_EQ(Group(c.nDay)->GetCellRect(c.nFirstRow).top - 1, pEvent->GetEventRect().top) << Text(c.pszSubject);
        EXPECT_EQ(Group(c.nDay)->GetCellRect(c.nLastRow).bottom - 2, pEvent->GetEventRect().bottom)
            << Text(c.pszSubject);
    }
    EXPECT_EQ(NULL, Find(_T("to midnight"), 1));
    EXPECT_TRUE(Find(_T("to midnight"))->IsHideTime()) << "23:00 to the end of the day fills its rows";
}

// The all-day area takes what lasts a whole day or more, even across one midnight only; anything shorter is
// timed however many dates it touches. The editor of a bar is one line, that of a timed event wraps.
TEST_F(DayViewModel, TwentyFourHoursMakeAMultiDayEvent)
{
    Add(DT(2024, 3, 6, 12), DT(2024, 3, 7, 11, 59), _T("one minute short"));
    Add(DT(2024, 3, 6, 12), DT(2024, 3, 7, 12), _T("a whole day"));
    Add(DT(2024, 3, 6), DT(2024, 3, 6), _T("all day"), TRUE);
    Show(DT(2024, 3, 6), 1);
    struct
    {
        LPCTSTR pszSubject;
        BOOL bMultiDay;
        DWORD dwEditorStyles;
    } cases[] = {{_T("one minute short"), FALSE, ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE},
                 {_T("a whole day"), TRUE, ES_NOHIDESEL | ES_AUTOHSCROLL},
                 {_T("all day"), TRUE, ES_NOHIDESEL | ES_AUTOHSCROLL}};
    for (const auto& c : cases)
    {
        CQKVCalendarDayViewEvent* pEvent = Find(c.pszSubject);
        ASSERT_TRUE(pEvent) << Text(c.pszSubject);
        EXPECT_EQ(c.bMultiDay, pEvent->IsMultidayEvent()) << Text(c.pszSubject);
        EXPECT_EQ(c.dwEditorStyles, pEvent->GetSubjectEditorStyles()) << Text(c.pszSubject);
        CRect rcArea = c.bMultiDay ? Group()->GetAllDayEventsRect() : Group()->GetTimedEventsRect();
        EXPECT_EQ(rcArea, pEvent->GetEventsAreaRect()) << Text(c.pszSubject);
    }
}

TEST_F(DayViewModel, HitZonesOfATimedEventWithAndWithoutSelection)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 11), _T("event"));
    Show(DT(2024, 3, 6), 1);
    m_ptrView->SetTopRow(14);
    Layout();
    CQKVCalendarDayViewEvent* pEvent = Find(_T("event"));
    CRect E = pEvent->GetEventRect();
    int x = E.left + 20, yMid = E.CenterPoint().y;
    struct
    {
        CPoint pt;
        BOOL bSelected;
        UINT uZone;   // 0: not on the event
    } cases[] = {
        {CPoint(E.left + 2, E.top + 2), FALSE, qkvCalendarHitTestEventDragArea}, // the corner moves
        {CPoint(E.left + 5, yMid), FALSE, qkvCalendarHitTestEventDragArea},      // over the time-frame bar
        {CPoint(x, E.top + 3), FALSE, 0x500},
        {CPoint(x, E.bottom - 2), FALSE, 0x900},
        {CPoint(x, yMid), FALSE, qkvCalendarHitTestEventTextArea},
        {CPoint(x, E.top - 3), FALSE, 0},
        {CPoint(x, E.top - 3), TRUE, 0x500}, // handles of a selected event
        {CPoint(x, E.bottom + 3), TRUE, 0x900},
        {CPoint(x, yMid), TRUE, qkvCalendarHitTestEventTextArea},
        {CPoint(E.right + 2, yMid), FALSE, 0}, // the gap right of it
    };
    for (const auto& c : cases)
    {
        m_ptrView->UnselectAllEvents();
        if (c.bSelected)
            m_ptrView->SelectEvent(pEvent->GetEvent(), TRUE);
        QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
        ASSERT_TRUE(m_ptrView->HitTestEx(c.pt, &hitTest));
        EXPECT_EQ(c.uZone, hitTest.uHitCode & qkvCalendarHitEventAreaMask)
            << c.pt.x << "," << c.pt.y << " " << c.bSelected;
        EXPECT_EQ(c.uZone ? pEvent : NULL, hitTest.pViewEvent);
        EXPECT_TRUE(hitTest.uHitCode & qkvCalendarHitTestDayViewCell);
        EXPECT_TRUE(hitTest.bTimePartValid);
        EXPECT_EQ(0, hitTest.nDay);
        EXPECT_EQ(0, hitTest.nGroup);
    }
}

TEST_F(DayViewModel, TheDateUnderAPoint)
{
    Add(DT(2024, 3, 6), DT(2024, 3, 7), _T("all day"), TRUE);
    Show(DT(2024, 3, 6), 2);
    m_ptrView->SetTopRow(14);
    Layout();
    CQKVCalendarDayViewGroup* pGroup = Group(1);
    // The 10:00 row is the seventh below the top row 14 (07:00).
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
    ASSERT_TRUE(m_ptrView->HitTestEx(pGroup->GetCellRect(20).CenterPoint(), &hitTest));
    EXPECT_EQ((UINT)(qkvCalendarHitTestDayViewCell | qkvCalendarHitTestDayArea), hitTest.uHitCode);
    EXPECT_DT(DT(2024, 3, 7, 10), hitTest.dt);
    EXPECT_TRUE(hitTest.bTimePartValid);
    EXPECT_EQ(1, hitTest.nDay);
    EXPECT_EQ(pGroup, hitTest.pViewGroup);

    // The all-day area: the date alone.
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW allDay;
    ASSERT_TRUE(m_ptrView->HitTestEx(pGroup->GetAllDayEventsRect().CenterPoint(), &allDay));
    EXPECT_TRUE(allDay.uHitCode & qkvCalendarHitTestDayViewAllDayEvent);
    EXPECT_DT(DT(2024, 3, 7), allDay.dt);
    EXPECT_FALSE(allDay.bTimePartValid);

    // The time scale: the row's time of day, in any group.
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW scale;
    CRect rcRows = m_ptrView->GetTimeScale(1)->GetLayout().m_rcHeader;
    ASSERT_TRUE(m_ptrView->HitTestEx(CPoint(rcRows.left + 2, pGroup->GetCellRect(20).CenterPoint().y), &scale));
    EXPECT_EQ((UINT)qkvCalendarHitTestDayViewTimeScale, scale.uHitCode);
    EXPECT_DT(DT(1899, 12, 30, 10), scale.dt);
    EXPECT_EQ(NULL, scale.pViewDay);
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW caption;
    EXPECT_FALSE(m_ptrView->GetTimeScale(1)->HitTest(&caption)) << "the caption above the rows";

    // A multi-day event's all-day piece is text in its middle and resizes at its ends.
    CQKVCalendarDayViewEvent* pAllDay = Find(_T("all day"));
    ASSERT_TRUE(pAllDay);
    CRect E = pAllDay->GetEventRect();
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW piece;
    ASSERT_TRUE(m_ptrView->HitTestEx(CPoint(E.left + 1, E.CenterPoint().y), &piece));
    EXPECT_EQ(0x600u, piece.uHitCode & qkvCalendarHitEventAreaMask);
    ASSERT_TRUE(m_ptrView->HitTestEx(CPoint(E.right - 2, E.CenterPoint().y), &piece));
    EXPECT_EQ(0xA00u, piece.uHitCode & qkvCalendarHitEventAreaMask);
    ASSERT_TRUE(m_ptrView->HitTestEx(E.CenterPoint(), &piece));
    EXPECT_EQ((UINT)qkvCalendarHitTestEventTextArea, piece.uHitCode & qkvCalendarHitEventAreaMask);
    EXPECT_TRUE(piece.uHitCode & qkvCalendarHitTestDayViewAllDayEvent);
}

TEST_F(DayViewModel, PiecesOfAMultiDayEventJoinWithOneResource)
{
    // Tuesday 10:00 to Thursday 15:00: a first, a middle and a last piece, joined into one bar.
    Add(DT(2024, 3, 5, 10), DT(2024, 3, 7, 15), _T("trip"));
    Show(DT(2024, 3, 4), 5);
    CQKVCalendarDayViewEvent* pFirst = Find(_T("trip"), 1);
    CQKVCalendarDayViewEvent* pMiddle = Find(_T("trip"), 2);
    CQKVCalendarDayViewEvent* pLast = Find(_T("trip"), 3);
    ASSERT_TRUE(pFirst && pMiddle && pLast);
    EXPECT_EQ(NULL, Find(_T("trip"), 0));
    EXPECT_TRUE(pFirst->GetMultiDayEventFlags() & qkvCalendarMultiDayMaster);
    EXPECT_TRUE(pMiddle->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave);
    EXPECT_TRUE(pLast->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave);
    EXPECT_EQ(pLast->GetEventRect().right, pFirst->GetEventRect().right);
    EXPECT_TRUE(pFirst->GetMultiDayEventFlags() & qkvCalendarMultiDayLast);
    // The end clock: the event ends at 15:00, not at a day's closing midnight.
    EXPECT_GT(pFirst->GetMultiDayEndRect().Width(), 0);
    EXPECT_EQ(1, m_ptrView->GetAllDayEventsMaxCount());
    // A middle piece is only text.
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
    ASSERT_TRUE(pMiddle->HitTestEx(pMiddle->GetEventRect().TopLeft() + CPoint(1, 2), &hitTest));
    EXPECT_EQ((UINT)qkvCalendarHitTestEventTextArea, hitTest.uHitCode & qkvCalendarHitEventAreaMask);

    // Two resources: never joined.
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrTwo(new CQKVCalendarResources());
    for (int i = 0; i < 2; i++)
    {
        CQKVCalendarResource* pResource = new CQKVCalendarResource(&m_control);
        pResource->SetDataProvider(m_control.GetDataProvider(), FALSE);
        ptrTwo->Add(pResource, FALSE);
    }
    m_ptrView->SetResources(ptrTwo);
    m_ptrView->Populate();
    Layout();
    EXPECT_FALSE(Find(_T("trip"), 1)->GetMultiDayEventFlags() & qkvCalendarMultiDayMaster);
    EXPECT_FALSE(Find(_T("trip"), 2)->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave);
}

// More all-day rows than the area shows: the rows in sight look as they would with room for all, also
// where joining the pieces of a multi-day event moved another event into sight. On Monday twelve
// events from Sunday come before "long" (Monday to Wednesday); on Tuesday "long" comes first and
// joining swaps it with the event in its Monday row.
TEST_F(DayViewModel, AllDayRowsOutOfSightLeaveTheShownOnesAsTheyWere)
{
    auto AddAllDay = [this](LPCTSTR pszSubject, COleDateTime dtStart, int nDays) {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(nDays, 0, 0, 0));
        ptrEvent->SetAllDayEvent(TRUE);
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetReminder(TRUE);
        EXPECT_TRUE(m_control.GetDataProvider()->AddEvent(ptrEvent));
    };
    for (int i = 0; i < 12; i++)
    {
        CString strSubject;
        strSubject.Format(_T("from sunday %d %s"), i, (LPCTSTR)CString(_T('w'), i % 4 * 5));
        AddAllDay(strSubject, DT(2024, 3, 3), 2);
        strSubject.Format(_T("tuesday %d %s"), i, (LPCTSTR)CString(_T('w'), i % 5 * 4));
        AddAllDay(strSubject, DT(2024, 3, 5), 1);
    }
    AddAllDay(_T("long"), DT(2024, 3, 4), 3);
    Show(DT(2024, 3, 4), 3, 900, 420);
    Layout(900, 420);   // the time scale's width follows the rows of the layout before
    struct SHOWN
    {
        int nDay;
        CString strSubject;
        CRect rcEvent, rcText, rcReminder;
    };
    std::vector<SHOWN> arShown;
    int nHidden = 0;
    for (int d = 0; d < 3; d++)
        for (int i = 0; i < Group(d)->GetViewEventsCount(); i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = Group(d)->GetViewEvent(i);
            if (!pViewEvent->IsVisible())
                nHidden++;
            else if (!(pViewEvent->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave))
                arShown.push_back({d, pViewEvent->PeekEvent()->GetSubject(), pViewEvent->GetEventRect(),
                                   pViewEvent->GetTextRect(), pViewEvent->GetReminderIconRect()});
        }
    ASSERT_GT(nHidden, 0);
    ASSERT_GT(arShown.size(), 4u);
    CQKVCalendarViewEvent* pFirstRow = Group(1)->GetViewEventByPlace(0);
    ASSERT_TRUE(pFirstRow && pFirstRow->PeekEvent()->GetSubject().Left(8) == _T("tuesday ")) << "joined and swapped";

    // A taller view shows them all, in the same places.
    Layout(900, 1000);
    for (const SHOWN& shown : arShown)
    {
        CQKVCalendarDayViewEvent* pViewEvent = Find(shown.strSubject, shown.nDay);
        ASSERT_TRUE(pViewEvent && pViewEvent->IsVisible()) << CT2A(shown.strSubject);
        EXPECT_EQ(RectText(shown.rcEvent), RectText(pViewEvent->GetEventRect())) << CT2A(shown.strSubject);
        EXPECT_EQ(RectText(shown.rcText), RectText(pViewEvent->GetTextRect())) << CT2A(shown.strSubject);
        EXPECT_EQ(RectText(shown.rcReminder), RectText(pViewEvent->GetReminderIconRect())) << CT2A(shown.strSubject);
    }
}

TEST_F(DayViewModel, ExpandFlagsBusyStatusAndFirstAndLastEvents)
{
    Add(DT(2024, 3, 6, 1), DT(2024, 3, 6, 2), _T("early"));
    Add(DT(2024, 3, 6, 22), DT(2024, 3, 6, 23), _T("late"));
    Add(DT(2024, 3, 6, 22), DT(2024, 3, 6, 22, 30), _T("late too"));
    Show(DT(2024, 3, 6), 1, 400, 500);
    m_ptrView->SetTopRow(16);
    Layout(400, 500);
    CQKVCalendarDayViewGroup* pGroup = Group();
    EXPECT_TRUE(pGroup->IsExpandUp());
    EXPECT_TRUE(pGroup->IsExpandDown());
    EXPECT_TRUE(m_ptrView->IsExpandUp());
    // The tooltip of an event above the rows stays in the rows: on their top edge, 10 pixels high.
    CRect rcTimed = pGroup->GetTimedEventsRect();
    EXPECT_EQ(CRect(rcTimed.left, rcTimed.top, Find(_T("early"))->GetEventRect().right, rcTimed.top + 10),
              Find(_T("early"))->GetToolTipRectRef());
    m_ptrView->SetTopRow(0);
    Layout(400, 500);
    EXPECT_FALSE(m_ptrView->IsExpandUp());

    CQKVCalendarDayViewEvent *pFirst = NULL, *pLast = NULL;
    pGroup->FindFirstAndLastEvents(&pFirst, &pLast);
    EXPECT_EQ(Find(_T("early")), pFirst);
    EXPECT_EQ(Find(_T("late")), pLast) << "a tie keeps the earlier";

    EXPECT_EQ(-1, pGroup->GetBusyStatus(DT(2024, 3, 6, 10)));
    CQKVCalendarEventPtr ptrAllDay = Add(DT(2024, 3, 6), DT(2024, 3, 7), _T("off"), TRUE);
    m_ptrView->Populate();
    EXPECT_EQ(ptrAllDay->GetBusyStatus(), Group()->GetBusyStatus(DT(2024, 3, 6, 23, 59)));

    // A group without timed events leaves both NULL.
    CQKVSmartPtrInternalT<CQKVCalendarDayViewGroup> ptrEmpty(new CQKVCalendarDayViewGroup(m_ptrView->GetViewDay(0)));
    pFirst = pLast = Find(_T("early"));
    ptrEmpty->FindFirstAndLastEvents(&pFirst, &pLast);
    EXPECT_EQ(NULL, pFirst);
    EXPECT_EQ(NULL, pLast);
}

TEST_F(DayViewModel, ScrollButtonsAndDayCaptionsAskTheApplication)
{
    Show(DT(2024, 3, 6), 1);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_USER_ACTION, QKV_NC_CALENDAR_GET_ITEM_TEXT});
    static QKV_CALENDAR_USER_ACTION_PARAMS s_seen;
    recorder.m_pfnOnEvent = [](DWORD dwCode, WPARAM wParam, LPARAM lParam) {
        if (dwCode == QKV_NC_CALENDAR_USER_ACTION)
        {
            s_seen = *(QKV_CALENDAR_USER_ACTION_PARAMS*)wParam;
            *(int*)lParam = 1;
        }
        else if (((QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam)->nItem == qkvCalendarItemTextDayViewDayHeader)
            *((QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam)->pstrText = _T("Mid-week");
    };
    EXPECT_TRUE(Group()->OnUserActionScrollButton(0x20000));
    EXPECT_EQ(qkvCalendarUserActionScrollButton, s_seen.nAction);
    EXPECT_EQ(0x20000, s_seen.nButton);
    EXPECT_EQ((void*)Group(), s_seen.pDayOrGroup);

    CString strCaption = m_ptrView->GetViewDay(0)->GetCaption();
    EXPECT_NE(_T("Mid-week"), strCaption) << "not asked without the flag";
    EXPECT_NE(-1, strCaption.Find(_T("6")));
    m_control.GetPaintManager()->SetDynamicTextFlags(qkvCalendarItemTextDayViewDayHeader);
    EXPECT_STREQ(_T("Mid-week"), m_ptrView->GetViewDay(0)->GetCaption());
}

TEST_F(DayViewModel, APopulateRefillsTheViewEventsNothingElseHolds)
{
    Add(DT(2024, 3, 5, 10), DT(2024, 3, 7, 15), _T("trip"));
    Add(DT(2024, 3, 4), DT(2024, 3, 5), _T("holiday"), TRUE);
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 11), _T("nine"));
    Add(DT(2024, 3, 6, 10), DT(2024, 3, 6, 10, 30), _T("ten"));
    Add(DT(2024, 3, 8, 14), DT(2024, 3, 8, 14), _T("moment"));
    Show(DT(2024, 3, 4), 5);
    Layout();   // compared with later layouts, not with the view's very first one
    const std::string strLayout = LayoutText(m_ptrView);
    std::vector<CQKVCalendarDayViewEvent*> arFirst = ViewEvents(m_ptrView);
    ASSERT_EQ(7u, arFirst.size());

    // The same events again: the same objects, laid out as new ones were.
    m_ptrView->Populate();
    Layout();
    std::vector<CQKVCalendarDayViewEvent*> arSecond = ViewEvents(m_ptrView);
    EXPECT_EQ(std::set<CQKVCalendarDayViewEvent*>(arFirst.begin(), arFirst.end()),
              std::set<CQKVCalendarDayViewEvent*>(arSecond.begin(), arSecond.end()));
    EXPECT_EQ(strLayout, LayoutText(m_ptrView));

    // One held elsewhere keeps its event and rectangles; the rest are refilled, one is new.
    CQKVSmartPtrInternalT<CQKVCalendarDayViewEvent> ptrHeld(Find(_T("nine"), 2), TRUE);
    const CRect rcHeld = ptrHeld->GetEventRect();
    m_ptrView->Populate();
    Layout();
    std::vector<CQKVCalendarDayViewEvent*> arThird = ViewEvents(m_ptrView);
    std::set<CQKVCalendarDayViewEvent*> setSecond(arSecond.begin(), arSecond.end());
    EXPECT_EQ(6, (int)std::count_if(arThird.begin(), arThird.end(), [&](CQKVCalendarDayViewEvent* p) {
                  return setSecond.count(p) != 0;
              }));
    EXPECT_EQ(arThird.end(), std::find(arThird.begin(), arThird.end(), ptrHeld.GetInterface(FALSE)));
    EXPECT_EQ(_T("nine"), ptrHeld->GetEvent()->GetSubject());
    EXPECT_EQ(rcHeld, ptrHeld->GetEventRect());
    EXPECT_EQ(strLayout, LayoutText(m_ptrView));

    // Fewer events, the pieces of the joined one refilled as others: laid out as in a view made anew.
    m_control.GetDataProvider()->DeleteEvent(Find(_T("trip"), 1)->GetEvent());
    m_ptrView->Populate();
    Layout();
    EXPECT_EQ(4u, ViewEvents(m_ptrView).size());
    CDayViewPtr ptrFresh(new CQKVCalendarDayView(&m_control));
    ptrFresh->ShowDays(DT(2024, 3, 4), DT(2024, 3, 8));
    for (int i = 0; i < 2; i++)
        ptrFresh->AdjustLayout(m_dib.DC(), CRect(0, 0, 400, 1000), TRUE);
    EXPECT_EQ(LayoutText(ptrFresh), LayoutText(m_ptrView));
}

TEST_F(DayViewModel, AKeptPlacingServesOnlyTheSameTimesAndRows)
{
    // A crowded morning on a grid of 15 minutes (many events start together or touch), and pairs
    // whose columns follow a change of time or of rows: A and B touch until A is made longer; C and
    // D share a half-hour row but not a ten-minute one.
    const COleDateTime dtDay = DT(2024, 3, 6);
    unsigned nSeed = 12345;
    auto Next = [&nSeed](int n) {
        nSeed = nSeed * 1103515245u + 12345u;
        return (int)((nSeed >> 16) % (unsigned)n);
    };
    for (int i = 0; i < 40; i++)
    {
        COleDateTime dtStart = dtDay + COleDateTimeSpan(0, 0, 7 * 60 + 15 * Next(16), 0);
        CString strSubject;
        strSubject.Format(_T("m%02d"), i);
        Add(dtStart, dtStart + COleDateTimeSpan(0, 0, 15 * (1 + Next(6)), 0), strSubject);
    }
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 6, 14), DT(2024, 3, 6, 15), _T("A"));
    Add(DT(2024, 3, 6, 15), DT(2024, 3, 6, 16), _T("B"));
    Add(DT(2024, 3, 6, 17), DT(2024, 3, 6, 17, 10), _T("C"));
    Add(DT(2024, 3, 6, 17, 20), DT(2024, 3, 6, 17, 30), _T("D"));
    m_control.GetCalendarOptions()->m_nDayView_ScaleInterval = 30;
    Show(dtDay, 1);

    // Each time, laid out after a populate (which leaves every event without its rectangles) as the
    // view lays it out again once it has forgotten every placing. Twice, as the time scale's width
    // settles in the second layout after a change of rows.
    auto PopulateAndLayOut = [&]() {
        m_ptrView->Populate();
        for (int i = 0; i < 2; i++)
            Layout();
        return LayoutText(m_ptrView);
    };
    auto ExpectPlacedAnew = [&](const char* pszWhen) {
        const std::string strLayout = PopulateAndLayOut();
        m_ptrView->GetPlaceCache().RemoveAll();
        EXPECT_EQ(PopulateAndLayOut(), strLayout) << pszWhen;
    };
    auto Columns = [&](LPCTSTR pszSubject) {
        return (int)QKV_DAYVIEW_PLACE_COLUMNS(Find(pszSubject)->GetEventPlaceNumber());
    };
    ExpectPlacedAnew("unchanged");
    EXPECT_EQ(1, m_ptrView->GetPlaceCache().GetCount()) << "one day of one group kept";
    EXPECT_EQ(1, Columns(_T("A")));
    EXPECT_EQ(2, Columns(_T("C")));

    ptrA->SetEndTime(DT(2024, 3, 6, 15, 30));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrA));
    ExpectPlacedAnew("A longer");
    EXPECT_EQ(2, Columns(_T("A")));

    m_control.GetCalendarOptions()->m_nDayView_ScaleInterval = 10;
    ExpectPlacedAnew("ten-minute rows");
    EXPECT_EQ(1, Columns(_T("C")));
    EXPECT_EQ(1, m_ptrView->GetPlaceCache().GetCount()) << "the day's new placing replaces the old";
}

TEST_F(DayViewModel, AllDayTextSizesFollowTheFontAndTheDC)
{
    CQKVCalendarEventPtr ptrOffsite = m_control.GetDataProvider()->CreateNewEvent();
    ptrOffsite->SetStartTime(DT(2024, 3, 6));
    ptrOffsite->SetEndTime(DT(2024, 3, 7));
    ptrOffsite->SetAllDayEvent(TRUE);
    ptrOffsite->SetSubject(_T("Offsite"));
    ptrOffsite->SetLocation(_T("Oslo"));
    m_control.GetDataProvider()->AddEvent(ptrOffsite);
    Show(DT(2024, 3, 6), 1);
    CQKVCalendarPaintManager::CDayViewEventPart* pPart = m_control.GetPaintManager()->m_pDayViewEventPart;
    CDC* pDC = m_dib.DC();
    // What the piece's text measures anew, in the part's font on the DC as it is now.
    auto Measured = [&]() {
        CSize sz = pPart->GetTextExtent(pDC, CString(_T("Offsite (Oslo)")));
        EXPECT_GT(sz.cx, 0);
        return sz;
    };
    auto Kept = [&]() {
        Layout();
        return Find(_T("Offsite"))->GetTextSize();
    };
    const CSize szPlain = Measured();
    EXPECT_EQ(szPlain, Kept());
    EXPECT_EQ(szPlain, Kept()) << "measured again or kept";
    EXPECT_EQ(1, m_ptrView->GetTextSizeCache().GetCount());

    // Each change makes the text another size; the last undoes them all.
    LOGFONT lf = {};
    lf.lfHeight = -32;
    lstrcpy(lf.lfFaceName, _T("Tahoma"));
    const struct
    {
        const char* pszWhen;
        std::function<void()> fnChange;
    } aCases[] = {
        {"a larger custom font", [&]() { pPart->m_fntText.m_fntCustom.CreateFontIndirect(&lf); }},
        {"another custom font in its place",
         [&]() {
             pPart->m_fntText.m_fntCustom.DeleteObject();
             lf.lfHeight = -20;
             pPart->m_fntText.m_fntCustom.CreateFontIndirect(&lf);
         }},
        {"spacing between letters", [&]() { ::SetTextCharacterExtra(*pDC, 3); }},
        {"a scaled mapping",
         [&]() {
             ::SetMapMode(*pDC, MM_ANISOTROPIC);
             ::SetWindowExtEx(*pDC, 2, 2, NULL);
             ::SetViewportExtEx(*pDC, 1, 1, NULL);
         }},
        {"everything as before",
         [&]() {
             ::SetMapMode(*pDC, MM_TEXT);
             ::SetTextCharacterExtra(*pDC, 0);
             pPart->m_fntText.m_fntCustom.DeleteObject();
         }},
    };
    CSize szBefore = szPlain;
    for (const auto& c : aCases)
    {
        c.fnChange();
        const CSize szNow = Measured();
        EXPECT_NE(szBefore, szNow) << c.pszWhen << ": the case changes nothing";
        EXPECT_EQ(szNow, Kept()) << c.pszWhen;
        szBefore = szNow;
    }
    EXPECT_EQ(szPlain, szBefore);

    // A refresh of the metrics (the system's fonts or their smoothing changed) drops every kept size.
    Add(DT(2024, 3, 6), DT(2024, 3, 7), _T("Review"), TRUE);
    m_ptrView->Populate();
    Layout();
    EXPECT_EQ(2, m_ptrView->GetTextSizeCache().GetCount());
    m_control.GetPaintManager()->RefreshMetrics();
    EXPECT_GT(m_ptrView->GetTextSizeCache()
                  .GetTextExtent(pDC, pPart, CString(_T("Review")), 0, m_control.GetPaintManager()->GetMetricsGeneration())
                  .cx,
              0);
    EXPECT_EQ(1, m_ptrView->GetTextSizeCache().GetCount());
}
