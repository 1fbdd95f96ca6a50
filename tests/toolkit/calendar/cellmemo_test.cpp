// What the month and week views keep while nothing changed: a cell keeps the events it read while its
// providers' stamps, resources, schedules and day stay, and the cells keep their layout while nothing it
// hangs on changes. Every change outside those (a resource's schedules or provider, an event handed out
// and changed, a drag, the application taking part in populating, the options, fonts, size and looks)
// still shows as a new control shows it.
#include "dayview_support.h"

#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarWeekView.h"

#include "fixed_calendar.h"

#include <cstring>
#include <memory>

using namespace calendar_test;

namespace
{
const int VIEW_CX = 900, VIEW_CY = 640;
// Whether the application's receiver of 10660 empties the lists it is given.
BOOL s_bEmptyTheLists = FALSE;

// A control showing the fixed calendar, with a crowded Wednesday, in the month or the week view.
class CShownControl
{
public:
    CShownControl(CWnd* pHost, int nViewType, const std::function<void(CQKVCalendarControl*)>& fnBefore = nullptr)
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, VIEW_CX, VIEW_CY), pHost, 1);
        if (fnBefore)
            fnBefore(&m_control);
        EXPECT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        CQKVCalendarData* pProvider = m_control.GetDataProvider();
        for (int i = 0; i < 9; i++)
        {
            CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
            ptrEvent->SetStartTime(DT(2024, 3, 6, 8 + i));
            ptrEvent->SetEndTime(DT(2024, 3, 6, 9 + i));
            CString strSubject;
            strSubject.Format(_T("Crowd %d of the Wednesday"), i);
            ptrEvent->SetSubject(strSubject);
            ptrEvent->SetScheduleID(i % 2 ? dm_test::FIXED_SCHEDULE_BEN : dm_test::FIXED_SCHEDULE_ANNA);
            EXPECT_TRUE(pProvider->AddEvent(ptrEvent));
        }
        m_control.SwitchActiveView(nViewType);
        m_control.GetActiveView()->ShowDay(DT(2024, 3, 6), FALSE);
        Refresh();
    }
    ~CShownControl() { m_control.DestroyWindow(); }

    void Refresh()
    {
        m_control.Populate();
        m_control.AdjustLayout();
    }
    // The picture the control paints, through WM_PRINTCLIENT.
    std::vector<DWORD> Picture()
    {
        CDib dib(VIEW_CX, VIEW_CY);
        m_control.RedrawControl(TRUE);
        m_control.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.DC()->GetSafeHdc(), PRF_CLIENT);
        const DWORD* pBits = dib.Bits();
        return std::vector<DWORD>(pBits, pBits + VIEW_CX * VIEW_CY);
    }
    CQKVCalendarView* View() { return m_control.GetActiveView(); }
    // Every view event of the view, in order.
    std::vector<CQKVCalendarViewEvent*> ViewEvents()
    {
        std::vector<CQKVCalendarViewEvent*> ar;
        for (int d = 0; d < View()->GetViewDayCount(); d++)
        {
            CQKVCalendarViewGroup* pGroup = View()->GetViewDay_(d)->GetViewGroup_(0);
            for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
                ar.push_back(pGroup->GetViewEvent_(e));
        }
        return ar;
    }
    CQKVCalendarViewEvent* Find(LPCTSTR pszSubject)
    {
        for (CQKVCalendarViewEvent* pViewEvent : ViewEvents())
        {
            if (pViewEvent->PeekEvent()->GetSubject() == pszSubject)
                return pViewEvent;
        }
        return NULL;
    }

    CQKVCalendarControl m_control;
};

class CellMemo : public DayViewControl, public ::testing::WithParamInterface<int>
{
protected:
    std::unique_ptr<CShownControl> Shown(const std::function<void(CQKVCalendarControl*)>& fnBefore = nullptr)
    {
        return std::unique_ptr<CShownControl>(new CShownControl(s_pHost, GetParam(), fnBefore));
    }
    // The picture and view events of a control shown afresh (fnBefore, then the calendar); the view events
    // are compared by what they show once painted (the paint places their icons).
    void ExpectShowsAsNew(CShownControl& shown, const std::function<void(CQKVCalendarControl*)>& fnBefore = nullptr)
    {
        std::unique_ptr<CShownControl> ptrNew = Shown(fnBefore);
        EXPECT_TRUE(ptrNew->Picture() == shown.Picture()) << "the pictures differ";
        EXPECT_EQ(ShownEvents(ptrNew->View()), ShownEvents(shown.View()));
    }
};
} // namespace

// A populate and layout of what did not change keep every view event; each change the providers' stamps
// do not tell of still shows at the next populate.
TEST_P(CellMemo, ChangesTheStampsDoNotTellOfShowAtTheNextPopulate)
{
    std::unique_ptr<CShownControl> ptrShown = Shown();
    CShownControl& shown = *ptrShown;
    const std::vector<CQKVCalendarViewEvent*> arBefore = shown.ViewEvents();
    const std::vector<DWORD> picture = shown.Picture();
    shown.Refresh();
    ASSERT_EQ(arBefore, shown.ViewEvents()) << "nothing changed: the cells keep their view events";
    EXPECT_TRUE(picture == shown.Picture());

    CQKVCalendarResources* pResources = shown.m_control.GetResources();
    ASSERT_EQ(2, pResources->GetCount());
    CQKVCalendarResource* pAnna = pResources->GetAt(0);

    // Anna's resource shows Ben's schedule, changed in place: Anna's events go.
    pAnna->GetScheduleIDs()->SetAt(0, dm_test::FIXED_SCHEDULE_BEN);
    shown.Refresh();
    EXPECT_FALSE(shown.Find(_T("Team meeting")));
    EXPECT_TRUE(shown.Find(_T("Lunch")));
    pAnna->GetScheduleIDs()->SetAt(0, dm_test::FIXED_SCHEDULE_ANNA);
    shown.Refresh();
    ExpectShowsAsNew(shown);

    // Anna's resource reads another store, whose one event shows in place of hers.
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrOther(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrOther->Open());
    CQKVCalendarEventPtr ptrElsewhere = ptrOther->CreateNewEvent();
    ptrElsewhere->SetStartTime(DT(2024, 3, 5, 9));
    ptrElsewhere->SetEndTime(DT(2024, 3, 5, 10));
    ptrElsewhere->SetSubject(_T("Elsewhere"));
    ptrElsewhere->SetScheduleID(dm_test::FIXED_SCHEDULE_ANNA);
    ASSERT_TRUE(ptrOther->AddEvent(ptrElsewhere));
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrFixed(pAnna->GetDataProvider(), TRUE);
    pAnna->SetDataProvider(ptrOther, FALSE);
    shown.Refresh();
    EXPECT_TRUE(shown.Find(_T("Elsewhere")));
    EXPECT_FALSE(shown.Find(_T("Team meeting")));
    pAnna->SetDataProvider(ptrFixed, FALSE);
    shown.Refresh();
    ExpectShowsAsNew(shown);

    // An event handed out and changed behind the store's back shows the store's event again.
    CQKVCalendarViewEvent* pLunch = shown.Find(_T("Lunch"));
    ASSERT_TRUE(pLunch);
    pLunch->GetEvent()->SetSubject(_T("Changed by hand"));
    shown.Refresh();
    EXPECT_TRUE(shown.Find(_T("Lunch")));
    EXPECT_FALSE(shown.Find(_T("Changed by hand")));
    ExpectShowsAsNew(shown);

    // The copy of a dragged event shows in place of its source while the drag runs, and goes with it.
    CQKVCalendarView* pView = shown.View();
    CQKVCalendarViewEvent* pDentist = shown.Find(_T("Dentist"));
    ASSERT_TRUE(pDentist && pView->SetDraggingEvent(pDentist->GetEvent()));
    pView->GetDraggingEventNew()->MoveEvent(DT(2024, 3, 7, 15));
    pView->GetDraggingEventNew()->SetSubject(_T("Dragged"));
    shown.Refresh();
    EXPECT_TRUE(shown.Find(_T("Dragged")));
    EXPECT_FALSE(shown.Find(_T("Dentist")));
    pView->ClearDraggingEvent();
    shown.Refresh();
    EXPECT_FALSE(shown.Find(_T("Dragged")));
    ExpectShowsAsNew(shown);
}

// An application that takes part in populating (10660, 10665) hears of every populate, and what it does
// to the lists shows.
TEST_P(CellMemo, AnApplicationThatTakesPartInPopulatingHearsOfEveryPopulate)
{
    std::unique_ptr<CShownControl> ptrShown = Shown();
    CShownControl& shown = *ptrShown;
    CNotificationRecorder recorder(shown.m_control.GetConnection(),
                                   {QKV_NC_CALENDAR_PREPOPULATE, QKV_NC_CALENDAR_PREPOPULATE_DAY});
    s_bEmptyTheLists = TRUE;
    recorder.m_pfnOnEvent = [](DWORD dwCode, WPARAM, LPARAM lParam) {
        if (dwCode == QKV_NC_CALENDAR_PREPOPULATE && s_bEmptyTheLists)
            ((CQKVCalendarEvents*)lParam)->RemoveAll();
    };
    const int nDays = shown.View()->GetViewDayCount();
    shown.Refresh();
    EXPECT_EQ(nDays, recorder.Count(QKV_NC_CALENDAR_PREPOPULATE));
    EXPECT_EQ(nDays, recorder.Count(QKV_NC_CALENDAR_PREPOPULATE_DAY));
    EXPECT_TRUE(shown.ViewEvents().empty());
    s_bEmptyTheLists = FALSE;
    shown.Refresh();
    EXPECT_EQ(2 * nDays, recorder.Count(QKV_NC_CALENDAR_PREPOPULATE));
    EXPECT_TRUE(shown.Find(_T("Lunch")));
}

// Each change of what the layout of the cells hangs on, made to a shown control, shows as on a control
// shown with it from the start.
TEST_P(CellMemo, ChangesOfWhatTheLayoutHangsOnShowAsOnANewControl)
{
    const BOOL bMonth = GetParam() == qkvCalendarMonthView;
    const struct
    {
        const char* pszChange;
        std::function<void(CQKVCalendarControl*)> fnChange;
    } arCases[] = {
        {"end times", [=](CQKVCalendarControl* p) {
             bMonth ? p->SetMonthViewShowEndDate(TRUE) : p->SetWeekViewShowEndDate(TRUE);
         }},
        {"times as clocks", [=](CQKVCalendarControl* p) {
             bMonth ? p->SetMonthViewShowTimeAsClocks(TRUE) : p->SetWeekViewShowTimeAsClocks(TRUE);
         }},
        {"compressed weekend", [](CQKVCalendarControl* p) { p->SetMonthViewCompressWeekendDays(TRUE); }},
        {"additional options", [](CQKVCalendarControl* p) { p->GetCalendarOptions()->m_dwAdditionalOptions = 0xF; }},
        {"Sunday first", [](CQKVCalendarControl* p) { p->SetFirstDayOfWeek(1); }},
        {"larger event font", [](CQKVCalendarControl* p) { SetLargeEventFont(p->GetPaintManager()->m_pDayViewEventPart); }},
        {"another look", [](CQKVCalendarControl* p) { p->SetPaintTheme(p->GetPaintTheme() == 2 ? 0 : 2); }},
    };
    for (const auto& c : arCases)
    {
        SCOPED_TRACE(c.pszChange);
        std::unique_ptr<CShownControl> ptrShown = Shown();
        ptrShown->Picture();
        c.fnChange(&ptrShown->m_control);
        ptrShown->Refresh();
        ExpectShowsAsNew(*ptrShown, c.fnChange);
    }

    // A window made taller shows the rows that come into sight, made shorter again hides them.
    auto Shorter = [](CQKVCalendarControl* p) { p->MoveWindow(0, 0, VIEW_CX, VIEW_CY / 3); };
    std::unique_ptr<CShownControl> ptrShown = Shown(Shorter);
    ptrShown->Picture();
    ptrShown->m_control.MoveWindow(0, 0, VIEW_CX, VIEW_CY);
    ptrShown->Refresh();
    ExpectShowsAsNew(*ptrShown);
    Shorter(&ptrShown->m_control);
    ptrShown->Refresh();
    ExpectShowsAsNew(*ptrShown, Shorter);
}

INSTANTIATE_TEST_SUITE_P(MonthAndWeek, CellMemo, ::testing::Values((int)qkvCalendarMonthView, (int)qkvCalendarWeekView));
