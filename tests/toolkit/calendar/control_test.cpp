// The calendar control: its window, painting through the cached picture, update batches and redraw
// locks, view-changed scopes, timers, the reaction to its providers' notifications, the switch-view
// message, markup, system time changes, paint themes, connection strings and providers, and the option
// accessors.
#include "calendar_view_support.h"

#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "common/QKVTopLevelWndMsgNotifier.h"
#include "markup/QKVMarkupContext.h"

#include <framework/Controls.h>
#include <framework/File.h>
#include <framework/View.h>

using namespace calendar_test;

namespace
{
// The controls are children of one visible, never activated host: destroying a shown top-level window
// costs seconds under Wine, a child window nothing.
class ControlWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_pHost = new CHostWindow(400, 300); }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    ControlWindow() : m_clock(2024, 3, 5, 10, 0)
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), s_pHost, 1);
    }

    // The control's picture as WM_PRINTCLIENT gives it.
    void PrintClient(CDib& dib) { m_control.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.DC()->GetSafeHdc(), PRF_CLIENT); }
    // The timeline with the cursor resting on the bar of the event at 9:00 on the 5th until the tooltip timer
    // fires.
    void RestOnTheTimelineBar()
    {
        m_control.SwitchActiveView(qkvCalendarTimeLineView);
        m_control.Populate();
        CTestView* pView = m_control.TestView();
        ASSERT_EQ(qkvCalendarTimeLineView, pView->GetViewType());
        m_control.m_arTimers.clear();
        CPoint ptEvent(100, 20 + 5), ptScreen(ptEvent);
        m_control.ClientToScreen(&ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        pView->OnMouseMove(0, ptEvent);
        ASSERT_FALSE(m_control.m_arTimers.empty());
        Fire(&m_control, m_control.m_arTimers.back().uID);
    }
    void Paint()
    {
        m_control.RedrawControl(FALSE);
        m_control.UpdateWindow();
    }

    static CHostWindow* s_pHost;
    CClockScope m_clock;
    CTestControl m_control;
};

CHostWindow* ControlWindow::s_pHost = NULL;

class CCountingTheme : public CQKVCalendarTheme
{
public:
    void RefreshMetrics(BOOL bRefreshChildren) override
    {
        m_nRefreshes++;
        CQKVCalendarTheme::RefreshMetrics(bRefreshChildren);
    }
    int m_nRefreshes = 0;
};

CString TempFilePath(LPCTSTR pszFolder, LPCTSTR pszFile)
{
    TCHAR szTemp[MAX_PATH];
    ::GetTempPath(MAX_PATH, szTemp);
    CString strFolder = CString(szTemp) + pszFolder;
    ::CreateDirectory(strFolder, NULL);
    return strFolder + _T("\\") + pszFile;
}
} // namespace

TEST_F(ControlWindow, ANewControlIsAQKVCalendarWindowOnTodayWithAnEmptyCalendar)
{
    ASSERT_TRUE(m_control.GetSafeHwnd());
    TCHAR szClass[64];
    ::GetClassName(m_control.GetSafeHwnd(), szClass, 64);
    EXPECT_STREQ(_T("QKVCalendar"), szClass);
    EXPECT_EQ(11u, (UINT)::GetClassLongPtr(m_control.GetSafeHwnd(), GCL_STYLE));
    EXPECT_EQ(0u, (UINT_PTR)::GetClassLongPtr(m_control.GetSafeHwnd(), GCLP_HBRBACKGROUND));
    EXPECT_EQ(7, (int)m_control.SendMessage(WM_GETDLGCODE));

    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    ASSERT_TRUE(pProvider);
    EXPECT_EQ(qkvCalendarDataProviderMemory, pProvider->GetType());
    EXPECT_TRUE(pProvider->IsOpen());
    EXPECT_EQ(0, pProvider->GetAllEvents()->GetCount());

    ASSERT_TRUE(m_control.GetActiveView());
    EXPECT_EQ(qkvCalendarDayView, m_control.GetActiveView()->GetViewType());
    EXPECT_EQ(DT(2024, 3, 5), m_control.GetActiveView()->GetViewDayDate(0));
    EXPECT_TRUE(m_control.GetActiveView()->IsTodayVisible());
}

TEST_F(ControlWindow, AViewThatDrawsNothingShowsRedAndADisabledControlTwoGreys)
{
    Paint();
    ASSERT_GT(m_control.TestView()->m_nDraws, 0);
    CDib dib(400, 300, RGB(0, 0, 0));
    EXPECT_EQ(1, (int)m_control.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.DC()->GetSafeHdc(), PRF_CLIENT));
    EXPECT_EQ(400 * 300, dib.Count(CRect(0, 0, 400, 300), RGB(255, 0, 0)));

    // A clean picture is copied, not drawn again.
    int nDraws = m_control.TestView()->m_nDraws;
    m_control.Invalidate(FALSE);
    m_control.UpdateWindow();
    EXPECT_EQ(nDraws, m_control.TestView()->m_nDraws);

    m_control.EnableWindow(FALSE);
    m_control.UpdateWindow();
    CDib dibDisabled(400, 300, RGB(0, 0, 0));
    PrintClient(dibDisabled);
    // Red lies between the two greys by its brightness (0.299): 0x80 * 0.701 + 0xFA * 0.299.
    COLORREF clr = dibDisabled.Pixel(200, 150);
    EXPECT_EQ(RGB(164, 164, 164), clr);
    EXPECT_EQ(400 * 300, dibDisabled.Count(CRect(0, 0, 400, 300), clr));
    m_control.EnableWindow(TRUE);
}

TEST_F(ControlWindow, ThreeEventsGiveThreeForwardsAndOnePopulateAfterTheLast)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_EVENT_ADDED});
    int nPopulates = m_control.TestView()->m_nPopulates;
    m_control.m_arTimers.clear();
    for (int i = 0; i < 3; i++)
        AddEvent(&m_control, DT(2024, 3, 5, 9 + i), DT(2024, 3, 5, 10 + i));

    EXPECT_EQ(3, recorder.Count(QKV_NC_CALENDAR_EVENT_ADDED));
    ASSERT_EQ(3u, m_control.m_arTimers.size()) << "each change restarts the request";
    for (const CTestControl::TIMER& timer : m_control.m_arTimers)
        EXPECT_EQ(200u, timer.uTimeOut);
    EXPECT_EQ(m_control.m_arTimers.back().uID, m_control.GetPopulateTimerID());
    EXPECT_EQ(nPopulates, m_control.TestView()->m_nPopulates) << "nothing before the timer";

    Fire(&m_control, m_control.m_arTimers[0].uID);   // a timer that was restarted is no request any more
    EXPECT_EQ(nPopulates, m_control.TestView()->m_nPopulates);
    Fire(&m_control, m_control.GetPopulateTimerID());
    EXPECT_EQ(nPopulates + 1, m_control.TestView()->m_nPopulates);
    EXPECT_EQ(0u, m_control.GetPopulateTimerID());
    EXPECT_EQ(3, m_control.TestView()->GetViewDay(0)->GetViewGroup(0)->GetViewEventsCount());
}

// A data change on the shown days ends a subject being edited in place, without storing what was typed, and
// drops a drag copy that is held; a change on a day the view does not show leaves both alone.
TEST_F(ControlWindow, AChangeOnTheShownDaysEndsTheSubjectEditAndDropsTheDragCopy)
{
    const struct
    {
        BOOL bEdit;
        COleDateTime dtChange;
        BOOL bEnds;
    } cases[] = {{TRUE, DT(2024, 3, 5, 14), TRUE},
                 {FALSE, DT(2024, 3, 5, 14), TRUE},
                 {TRUE, DT(2024, 3, 20, 14), FALSE},
                 {FALSE, DT(2024, 3, 20, 14), FALSE}};
    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.bEdit ? "editing" : "dragging") << ", change on the "
                                        << c.dtChange.GetDay());
        CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("Planning"));
        m_control.Populate();
        CTestView* pView = m_control.TestView();
        CTestEvent* pViewEvent = pView->GetViewDay(0)->GetViewGroup(0)->GetViewEvent(0);
        ASSERT_TRUE(pViewEvent);
        pViewEvent->SetRects(CRect(10, 20, 200, 40));
        if (c.bEdit)
        {
            pView->StartEditSubject(pViewEvent);
            ASSERT_TRUE(pView->IsEditingSubject());
            pView->GetSubjectEditor()->SetWindowText(_T("Typed"));
        }
        else
            ASSERT_TRUE(pView->SetDraggingEvent(ptrEvent));
        ASSERT_TRUE(pView->GetDraggingEventNew());

        CQKVCalendarEventPtr ptrOther = AddEvent(&m_control, c.dtChange, c.dtChange + COleDateTimeSpan(0, 1, 0, 0));
        EXPECT_EQ(!c.bEnds, pView->GetDraggingEventNew() != NULL);
        EXPECT_EQ(c.bEdit && !c.bEnds, pView->IsEditingSubject());
        EXPECT_EQ(c.bEdit && !c.bEnds ? 5 : 0, pView->GetDraggingMode());
        EXPECT_STREQ(_T("Planning"), pProvider->GetEvent(ptrEvent->GetEventID())->GetSubject());

        pView->EndEditSubject(2, FALSE);
        pView->ClearDraggingEvent();
        pProvider->DeleteEvent(ptrOther);
        pProvider->DeleteEvent(ptrEvent);
    }
}

TEST_F(ControlWindow, WithoutReactingToDataChangesNotificationsAreOnlyForwarded)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_EVENT_ADDED});
    m_control.m_arTimers.clear();
    m_control.SetReactOnDataChanges(FALSE);
    AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10));
    m_control.SetReactOnDataChanges(TRUE);
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_EVENT_ADDED));
    EXPECT_TRUE(m_control.m_arTimers.empty());
    EXPECT_EQ(0u, m_control.GetPopulateTimerID());

    // The control's own deletion is told to the application but starts no re-populate of its own.
    m_control.Populate();
    CNotificationRecorder deleted(m_control.GetConnection(), {QKV_NC_CALENDAR_EVENT_DELETED});
    CQKVCalendarViewEvent* pViewEvent = m_control.TestView()->GetViewDay(0)->GetViewGroup(0)->GetViewEvent(0);
    ASSERT_TRUE(pViewEvent);
    EXPECT_TRUE(m_control.DeleteEvent(pViewEvent));
    EXPECT_EQ(1, deleted.Count(QKV_NC_CALENDAR_EVENT_DELETED));
    EXPECT_TRUE(m_control.m_arTimers.empty());
    EXPECT_TRUE(m_control.IsReactOnDataChanges()) << "and reacts again afterwards";
}

TEST_F(ControlWindow, OptionChangesRefreshOnceAQuarterSecondLaterAndTimeZonesOnlyWithReloads)
{
    CCountingTheme* pTheme = new CCountingTheme();
    m_control.SetTheme(pTheme);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_OPTIONS_CHANGED});
    int nRefreshes = pTheme->m_nRefreshes;
    m_control.GetCalendarOptions()->OnOptionsChanged();
    m_control.GetCalendarOptions()->OnOptionsChanged();
    EXPECT_EQ(2, recorder.Count(QKV_NC_CALENDAR_OPTIONS_CHANGED)) << "forwarded from the provider";
    EXPECT_EQ(nRefreshes, pTheme->m_nRefreshes);
    Fire(&m_control, CQKVCalendarControl::TIMERID_REFRESH);
    EXPECT_EQ(nRefreshes + 1, pTheme->m_nRefreshes);
    m_control.SetTheme(NULL);

    // A time-zone change populates again after a provider reloaded its events (a memory provider
    // does), and leaves the views alone when none could (a custom provider cannot).
    const UINT uTimeZoneChanged = CQKVTopLevelWndMsgNotifier::GetTimeZoneChangedMessage();
    int nPopulates = m_control.TestView()->m_nPopulates;
    m_control.SendMessage(uTimeZoneChanged);
    EXPECT_EQ(nPopulates + 1, m_control.TestView()->m_nPopulates);
    m_control.SetDataProviderByType(qkvCalendarDataProviderCustom);
    m_control.SendMessage(uTimeZoneChanged);
    EXPECT_EQ(nPopulates + 1, m_control.TestView()->m_nPopulates);
}

TEST_F(ControlWindow, NestedViewChangedScopesNotifyOnce)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_VIEW_CHANGED});
    {
        CQKVCalendarControl::CViewChangedContext outer(&m_control, 2);
        m_control.SwitchActiveView(qkvCalendarWeekView);
        m_control.SwitchActiveView(qkvCalendarDayView);
        EXPECT_EQ(0, recorder.Count(QKV_NC_CALENDAR_VIEW_CHANGED));
    }
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_VIEW_CHANGED));
    {
        CQKVCalendarControl::CViewChangedContext onlyNesting(&m_control, 2);
    }
    CQKVCalendarControl::CViewChangedContext inert((CQKVCalendarView*)NULL);
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_VIEW_CHANGED));
}

TEST_F(ControlWindow, OnlyTheOutermostUpdateLaysOutAndLocksDelayTheRepaint)
{
    CTestView* pView = m_control.TestView();
    int nLayouts = pView->m_nLayouts;
    m_control.BeginUpdate(0);
    m_control.BeginUpdate(0);
    m_control.EndUpdate(0);
    EXPECT_EQ(nLayouts, pView->m_nLayouts);
    m_control.EndUpdate(0);
    EXPECT_EQ(nLayouts + 1, pView->m_nLayouts);

    Paint();
    int nDraws = pView->m_nDraws;
    m_control.LockRedraw();
    m_control.LockRedraw();
    m_control.RedrawControl(FALSE);
    m_control.UnlockRedraw();
    m_control.UpdateWindow();
    EXPECT_EQ(nDraws, pView->m_nDraws) << "still locked";
    m_control.UnlockRedraw();
    m_control.UpdateWindow();
    EXPECT_EQ(nDraws + 1, pView->m_nDraws);

    // Nothing flagged: unlocking repaints nothing.
    m_control.LockRedraw();
    m_control.UnlockRedraw();
    m_control.UpdateWindow();
    EXPECT_EQ(nDraws + 1, pView->m_nDraws);

    // A forced redraw paints at once, lock or not.
    CQKVCalendarControl::CUpdateContext lock(&m_control, 4);
    m_control.RedrawControl(TRUE);
    EXPECT_EQ(nDraws + 2, pView->m_nDraws);
}

// A populate lays the view out once; the scroll bars lay it out again only where they move it.
TEST_F(ControlWindow, APopulateLaysOutOnceAndAgainOnlyWhenTheScrollBarsMoveTheView)
{
    // A vertical range of 100 rows, 10 to a page; each layout records the position it saw.
    class CScrollingView : public CTestView
    {
    public:
        using CTestView::CTestView;
        BOOL GetScrollBarInfoV(SCROLLINFO* pSI) override
        {
            pSI->nMin = 0;
            pSI->nMax = 99;
            pSI->nPage = 10;
            pSI->nPos = m_nPos;
            return TRUE;
        }
        void ScrollV(int nPos, int /*nPosRequested*/) override { m_nPos = nPos; }
        void AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout) override
        {
            m_arLayoutPositions.push_back(m_nPos);
            CTestView::AdjustLayout(pDC, rcView, bCallPostAdjustLayout);
        }
        int m_nPos = 0;
        std::vector<int> m_arLayoutPositions;
    };
    CQKVCalendarView* pOldView = m_control.GetActiveView();
    CQKVSmartPtrInternalT<CScrollingView> ptrView(new CScrollingView(&m_control, qkvCalendarDayView));
    m_control.SetActiveView(ptrView);
    ptrView->ShowDay(DT(2024, 3, 5), FALSE);
    m_control.Populate();   // the scroll bar appears

    ptrView->m_nPos = 40;
    ptrView->m_arLayoutPositions.clear();
    m_control.Populate();
    EXPECT_EQ(std::vector<int>({40}), ptrView->m_arLayoutPositions) << "in range: one layout";

    // Past the last page the scroll bar pulls the view back to 90, and the view is laid out there.
    ptrView->m_nPos = 95;
    ptrView->m_arLayoutPositions.clear();
    m_control.Populate();
    EXPECT_EQ(std::vector<int>({95, 90}), ptrView->m_arLayoutPositions);

    // Adjusting the scroll bars on their own still lays the view out.
    ptrView->m_arLayoutPositions.clear();
    m_control.AdjustScrollBars(-1);
    EXPECT_EQ(std::vector<int>({90}), ptrView->m_arLayoutPositions);
    m_control.SetActiveView(pOldView);
}

TEST_F(ControlWindow, TimerIdsStartAtTenAndWrapToTen)
{
    UINT uFirst = m_control.SetTimer(10000);
    EXPECT_GE(uFirst, 10u);
    m_control.SetNextTimerID(0xFFFFFFFF);
    EXPECT_EQ(0xFFFFFFFFu, m_control.SetTimer(10000));
    EXPECT_EQ(10u, m_control.SetTimer(10000));
    for (UINT uID : {uFirst, 0xFFFFFFFFu, 10u})
        m_control.KillTimer(uID);

    CTestControl noWindow;
    EXPECT_EQ(0u, noWindow.SetTimer(100));

    // A timer the system refuses uses up no id.
    struct CRefusingControl : CTestControl
    {
        UINT_PTR SetSystemTimer(UINT_PTR uID, UINT uTimeOut) override
        {
            return m_nRefusals-- > 0 ? 0 : CTestControl::SetSystemTimer(uID, uTimeOut);
        }
        int m_nRefusals = 1;
    } refusing;
    ASSERT_TRUE(refusing.Create(WS_CHILD, CRect(0, 0, 100, 100), s_pHost, 2));
    refusing.SetNextTimerID(50);
    EXPECT_EQ(0u, refusing.SetTimer(10000));
    EXPECT_EQ(50u, refusing.SetTimer(10000));
    EXPECT_EQ(51u, refusing.SetTimer(10000));
    refusing.DestroyWindow();
}

TEST_F(ControlWindow, TheSwitchViewMessageTakesASignedDayInTheCalendarRange)
{
    m_control.SwitchActiveView(qkvCalendarWeekView);
    // 1899-12-29 is day -1: posted through the queue as any program could.
    m_control.QueueDayViewSwitch(DT(1899, 12, 29));
    MSG msg;
    while (::PeekMessage(&msg, m_control.GetSafeHwnd(), 0, 0, PM_REMOVE))
        ::DispatchMessage(&msg);
    ASSERT_EQ(qkvCalendarDayView, m_control.GetActiveView()->GetViewType());
    EXPECT_EQ(DT(1899, 12, 29), m_control.GetActiveView()->GetViewDayDate(0));

    // Days outside 100-01-01..9999-12-31 are ignored.
    m_control.SwitchActiveView(qkvCalendarWeekView);
    m_control.SendMessage(QKV_WM_CALENDAR_SWITCHVIEW, (WPARAM)3000000, 0);
    m_control.SendMessage(QKV_WM_CALENDAR_SWITCHVIEW, (WPARAM)(INT_PTR)-700000, 0);
    EXPECT_EQ(qkvCalendarWeekView, m_control.GetActiveView()->GetViewType());
}

TEST_F(ControlWindow, SwitchingViewsKeepsTheSelection)
{
    CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 6, 9), DT(2024, 3, 6, 10));
    m_control.SwitchActiveView(qkvCalendarWeekView);
    CTestView* pWeek = m_control.TestView();
    ASSERT_EQ(qkvCalendarWeekView, pWeek->GetViewType());
    pWeek->SelectEvent(ptrEvent, TRUE);
    ASSERT_TRUE(pWeek->HasSelectedViewEvent());

    // The day view opens on the selected event's day, with it still selected and one row selected.
    m_control.SwitchActiveView(qkvCalendarDayView);
    CTestView* pDay = m_control.TestView();
    EXPECT_EQ(DT(2024, 3, 6), pDay->GetViewDayDate(0));
    EXPECT_TRUE(pDay->HasSelectedViewEvent());
    COleDateTime dtBegin;
    BOOL bAllDay = TRUE;
    ASSERT_TRUE(pDay->GetSelection(&dtBegin, NULL, &bAllDay));
    EXPECT_EQ(DT(2024, 3, 6), dtBegin);

    // An unknown type leaves the active view as it is.
    m_control.SwitchActiveView(17);
    EXPECT_EQ(pDay, m_control.GetActiveView());
    EXPECT_EQ(17, m_control.GetViewType());
}

TEST_F(ControlWindow, PaintThemesAndThemes)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_THEME_CHANGED});
    EXPECT_EQ(2, m_control.GetPaintTheme());
    m_control.SetPaintTheme(2);
    EXPECT_EQ(0, recorder.Count(QKV_NC_CALENDAR_THEME_CHANGED)) << "the value in use changes nothing";
    m_control.SetPaintTheme(1);
    EXPECT_EQ(1, m_control.GetPaintTheme());
    m_control.SetPaintTheme(5);
    EXPECT_EQ(2, m_control.GetPaintManager()->GetPaintTheme());

    int nBefore = recorder.Count(QKV_NC_CALENDAR_THEME_CHANGED);
    CCountingTheme* pTheme = new CCountingTheme();
    m_control.SetTheme(pTheme);
    EXPECT_EQ(&m_control, pTheme->GetControl());
    EXPECT_EQ(1, pTheme->m_nRefreshes);
    EXPECT_EQ(pTheme->GetPaintTheme(), m_control.GetPaintTheme());
    m_control.SetPaintTheme(3);
    EXPECT_EQ(pTheme, m_control.GetTheme()) << "an installed theme stays";
    EXPECT_EQ(nBefore + 2, recorder.Count(QKV_NC_CALENDAR_THEME_CHANGED));

    m_control.SetPaintTheme(0);
    EXPECT_EQ(NULL, m_control.GetTheme());
    EXPECT_EQ(0, m_control.GetPaintTheme());
}

// Event texts written as markup hold elements of the context: the views are filled again without markup
// while the old context still lives, and only then does the control let it go.
TEST_F(ControlWindow, TurningMarkupOffPopulatesBeforeTheContextGoes)
{
    m_control.EnableMarkup(TRUE);
    CQKVMarkupContext* pContext = m_control.GetMarkupContext();
    ASSERT_TRUE(pContext);
    pContext->AddRef();
    CTestView* pView = m_control.TestView();
    int nPopulates = pView->m_nPopulates;
    CQKVMarkupContext* pSeenContext = pContext;
    DWORD dwSeenRefs = 0;
    pView->m_fnPopulating = [&]() {
        pSeenContext = m_control.GetMarkupContext();
        dwSeenRefs = pContext->GetRefCount();
    };
    m_control.EnableMarkup(FALSE);
    pView->m_fnPopulating = nullptr;

    EXPECT_EQ(nPopulates + 1, pView->m_nPopulates);
    EXPECT_EQ(NULL, pSeenContext) << "the views no longer find the context";
    EXPECT_EQ(2u, dwSeenRefs) << "the control still held its reference";
    EXPECT_EQ(1u, pContext->GetRefCount());
    pContext->Release();
}

// A child window hears of a new system time only through the top-level notifier; a destroyed control
// leaves it.
TEST_F(ControlWindow, SystemTimeChangesReachTheControlThroughTheTopLevelNotifier)
{
    CQKVTopLevelWndMsgNotifier* pNotifier = QKVGetTopLevelWndMsgNotifier();
    ASSERT_TRUE(pNotifier->GetSafeHwnd());
    int nLayouts = m_control.TestView()->m_nLayouts;
    pNotifier->SendMessage(WM_TIMECHANGE);
    EXPECT_GT(m_control.TestView()->m_nLayouts, nLayouts) << "the current date may have moved";

    CTestControl* pGone = new CTestControl();
    EXPECT_GE(pNotifier->GetClients().FindClient(pGone, 0), 0);
    delete pGone;
    EXPECT_LT(pNotifier->GetClients().FindClient(pGone, 0), 0);
}

TEST_F(ControlWindow, TheAddAppointmentTooltipShowsOverFreeRowsOnly)
{
    CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10));
    m_control.Populate();
    CTestView* pView = m_control.TestView();
    m_control.m_arTimers.clear();

    // Row 3 of the group is free; row 0 holds the event.
    CPoint ptFree(100, 20 + 3 * 20 + 5), ptEvent(100, 20 + 5);
    CPoint ptScreen(ptFree);
    m_control.ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    pView->OnMouseMove(0, ptFree);
    ASSERT_FALSE(m_control.m_arTimers.empty());
    EXPECT_EQ(1400u, m_control.m_arTimers.back().uTimeOut);
    Fire(&m_control, m_control.m_arTimers.back().uID);
    ASSERT_TRUE(m_control.IsToolTipVisible());
    EXPECT_STREQ(_T("Click to add appointment"), m_control.GetToolTipWindow()->GetTooltipText());
    EXPECT_TRUE(m_control.GetToolTipWindow()->IsAdvancedMode());
    EXPECT_EQ(m_control.GetPaintManager()->m_pDayViewEventPart->GetTextFont(), m_control.GetToolTipWindow()->GetFont());

    pView->ShowToolTip(FALSE);
    EXPECT_FALSE(m_control.IsToolTipVisible());
    ptScreen = ptEvent;
    m_control.ClientToScreen(&ptScreen);
    ::SetCursorPos(ptScreen.x, ptScreen.y);
    m_control.m_arTimers.clear();
    pView->OnMouseMove(0, ptEvent);
    ASSERT_FALSE(m_control.m_arTimers.empty());
    Fire(&m_control, m_control.m_arTimers.back().uID);
    EXPECT_FALSE(m_control.IsToolTipVisible()) << "never over an event";
}

// A tip the pointer's rest brings shows only while no other window lies over the calendar at the pointer: a window
// of the program that came up there (the reminders window under a resting pointer) would have the tip over it,
// and a click on it would be lost. Both the add-appointment hint and an event's tip.
TEST_F(ControlWindow, ARestingPointerBringsNoTipWhenAnotherWindowCoversTheCalendarThere)
{
    CQKVCalendarEventPtr ptrEvent = AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10));
    m_control.Populate();
    m_control.SetFocus();
    CTestView* pView = m_control.TestView();
    const struct
    {
        const char* pszName;
        int nRow;   // 0 holds the event, the others are free
        bool bCovered;
    } cases[] = {{"hint, covered", 3, true}, {"hint", 4, false}, {"event, covered", 0, true}, {"event", 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const CPoint pt(100, 20 + c.nRow * 20 + 5);
        CPoint ptScreen(pt);
        m_control.ClientToScreen(&ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        // A window of the program's own over the place, shown without taking the activation.
        CHostWindow cover(60, 40, FALSE);
        if (c.bCovered)
            cover.SetWindowPos(&CWnd::wndTop, ptScreen.x - 30, ptScreen.y - 20, 60, 40, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // From outside the days: a new place to rest on.
        pView->OnMouseMove(0, CPoint(-50, -50));
        m_control.m_arTimers.clear();
        QKV_CALENDAR_HITTESTINFO hit;
        ASSERT_TRUE(pView->HitTestEx(pt, &hit));
        if (hit.pViewEvent)
            hit.pViewEvent->OnMouseMove(0, pt);
        else
            pView->OnMouseMove(0, pt);
        ASSERT_FALSE(m_control.m_arTimers.empty());
        Fire(&m_control, m_control.m_arTimers.back().uID);
        EXPECT_EQ(!c.bCovered, m_control.IsToolTipVisible() != FALSE);
        if (hit.pViewEvent)
            hit.pViewEvent->HideToolTip();
        pView->ShowToolTip(FALSE);
    }
}

// The hint needs both the hint option and in-place creation, and shows the text the options give.
TEST_F(ControlWindow, TheAddAppointmentTooltipFollowsTheOptions)
{
    m_control.Populate();
    CTestView* pView = m_control.TestView();
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    const struct
    {
        BOOL bHint, bCreate;
        LPCTSTR pszText;
        BOOL bShown;
    } arCases[] = {
        {TRUE, TRUE, _T("New meeting here"), TRUE},
        {FALSE, TRUE, _T("Click to add appointment"), FALSE},
        {TRUE, FALSE, _T("Click to add appointment"), FALSE},
    };
    int nRow = 2;
    for (const auto& c : arCases)
    {
        pOptions->m_bEnableAddNewTooltip = c.bHint;
        pOptions->m_bEnableInPlaceCreateEvent = c.bCreate;
        pOptions->m_strTooltipAddNewText = c.pszText;
        // From outside the days to a row of its own each time: a new place to rest on.
        CPoint pt(100, 20 + nRow++ * 20 + 5), ptScreen(pt);
        m_control.ClientToScreen(&ptScreen);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        pView->OnMouseMove(0, CPoint(-50, -50));
        m_control.m_arTimers.clear();
        pView->OnMouseMove(0, pt);
        ASSERT_FALSE(m_control.m_arTimers.empty());
        Fire(&m_control, m_control.m_arTimers.back().uID);
        EXPECT_EQ(c.bShown, m_control.IsToolTipVisible()) << c.bHint << c.bCreate;
        if (c.bShown)
            EXPECT_STREQ(c.pszText, m_control.GetToolTipWindow()->GetTooltipText());
        pView->ShowToolTip(FALSE);
    }
}

// The timeline's own tooltip names the event under the pointer.
TEST_F(ControlWindow, TheTimelineTooltipShowsTheSubjectOfTheEvent)
{
    AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("Dentist"));
    RestOnTheTimelineBar();
    ASSERT_TRUE(m_control.IsToolTipVisible());
    EXPECT_STREQ(_T("Dentist"), m_control.GetToolTipWindow()->GetTooltipText());
    m_control.TestView()->ShowToolTip(FALSE);
}

// A tip is shown only for a text: an empty one shows nothing and takes away a tip that is shown; resting on a
// timeline bar without a subject shows none.
TEST_F(ControlWindow, AnEmptyTooltipTextShowsNoTip)
{
    CFont* pFont = m_control.GetPaintManager()->m_pDayViewEventPart->GetTextFont();
    const struct
    {
        LPCTSTR pszShownBefore, pszText;
        BOOL bVisible;
    } cases[] = {{NULL, _T("Text"), TRUE}, {NULL, _T(""), FALSE}, {_T("Text"), _T(""), FALSE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "before " << (c.pszShownBefore ? "shown" : "hidden") << ", text '"
                                        << CStringA(c.pszText).GetString() << "'");
        m_control.HideToolTip();
        if (c.pszShownBefore)
        {
            m_control.ShowToolTip(c.pszShownBefore, CRect(10, 10, 150, 30), pFont, FALSE);
            ASSERT_TRUE(m_control.IsToolTipVisible());
        }
        m_control.ShowToolTip(c.pszText, CRect(10, 10, 150, 30), pFont, TRUE);
        EXPECT_EQ(c.bVisible, m_control.IsToolTipVisible());
    }
    m_control.HideToolTip();

    AddEvent(&m_control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T(""));
    RestOnTheTimelineBar();
    EXPECT_FALSE(m_control.IsToolTipVisible());
    m_control.TestView()->ShowToolTip(FALSE);
}

TEST_F(ControlWindow, TheTooltipGoesWithTheKeyboardFocusButStaysOnARightPress)
{
    // A dialog opened from the keyboard takes the focus and must not have the tip drawn over it. The right
    // button is the application's alone: the views hear nothing of it, and a shown tip stays.
    const struct
    {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
        BOOL bStays;
    } cases[] = {{WM_KILLFOCUS, 0, 0, FALSE}, {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 40), TRUE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nMsg);
        m_control.ShowToolTip(_T("Click to add appointment"), CRect(10, 10, 150, 30),
                              m_control.GetPaintManager()->m_pDayViewEventPart->GetTextFont(), TRUE);
        ASSERT_TRUE(m_control.IsToolTipVisible());
        m_control.SendMessage(c.nMsg, c.wParam, c.lParam);
        EXPECT_EQ(c.bStays, m_control.IsToolTipVisible());
        m_control.HideToolTip();
    }
}

// A tooltip sits 7 pixels right of its place at the size of its text; the add-appointment hint covers its
// place but for 7 pixels at the right; one that would leave the desktop on the right goes left of its place.
TEST_F(ControlWindow, TheTooltipSitsBesideItsPlaceOrOverTheHintAndStaysOnTheDesktop)
{
    CRect rcDesktop;
    ::GetWindowRect(::GetDesktopWindow(), &rcDesktop);
    CPoint ptOrigin(0, 0);
    m_control.ClientToScreen(&ptOrigin);
    CFont* pFont = m_control.GetPaintManager()->m_pDayViewEventPart->GetTextFont();
    m_control.ShowToolTip(_T("Lunch"), CRect(10, 10, 150, 30), pFont, FALSE);
    CSize szText = m_control.GetToolTipWindow()->CalcTipSize(TRUE);
    int nWide = rcDesktop.right - ptOrigin.x + 200;   // ends beyond the desktop
    struct
    {
        CRect rcPlace;
        BOOL bAdvanced;
        CRect rcShown;   // client coordinates
    } cases[] = {
        {CRect(10, 10, 150, 30), FALSE, CRect(17, 10, 17 + szText.cx, 10 + szText.cy)},
        {CRect(10, 10, 150, 30), TRUE, CRect(10, 10, 143, 30)},
        {CRect(300, 10, nWide, 30), TRUE, CRect(300 - (nWide - 7 - 300), 10, 300, 30)},
    };
    for (const auto& c : cases)
    {
        m_control.ShowToolTip(_T("Lunch"), c.rcPlace, pFont, c.bAdvanced);
        ASSERT_TRUE(m_control.IsToolTipVisible());
        CRect rcTip;
        m_control.GetToolTipWindow()->GetWindowRect(&rcTip);
        rcTip.OffsetRect(-ptOrigin);
        EXPECT_EQ(c.rcShown, rcTip) << c.rcPlace.left << " " << c.bAdvanced;
        m_control.HideToolTip();
    }
}

TEST(ControlInView, AHostingViewLendsItsScrollBars)
{
    class CLendingView : public CView
    {
    public:
        CScrollBar* GetScrollBarCtrl(int nBar) const override { return nBar == SB_VERT ? m_pBar : NULL; }
        CScrollBar* m_pBar = NULL;

    protected:
        void OnDraw(CDC*) override {}
    };
    CHostWindow host(300, 200, FALSE);
    CLendingView* pView = new CLendingView();
    ASSERT_TRUE(pView->Create(NULL, _T("view"), WS_CHILD, CRect(0, 0, 300, 200), &host, 1));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_VERT | WS_CHILD, CRect(280, 0, 300, 200), pView, 2));
    pView->m_pBar = &bar;

    CTestControl inView, inPlainWindow;
    ASSERT_TRUE(inView.Create(WS_CHILD, CRect(0, 0, 280, 200), pView, 3));
    ASSERT_TRUE(inPlainWindow.Create(WS_CHILD, CRect(0, 0, 280, 200), &host, 4));
    EXPECT_EQ(&bar, inView.GetScrollBarCtrl(SB_VERT));
    EXPECT_EQ(NULL, inView.GetScrollBarCtrl(SB_HORZ));
    EXPECT_EQ(NULL, inPlainWindow.GetScrollBarCtrl(SB_VERT));
    inView.DestroyWindow();
    bar.DestroyWindow();
    pView->DestroyWindow();
}

TEST(ControlNoWindow, AccessorsThroughANullControl)
{
    CQKVCalendarControl* volatile pNone = NULL;
    EXPECT_EQ(NULL, pNone->GetConnection());
    EXPECT_EQ(NULL, pNone->GetResources());
    EXPECT_EQ(0, pNone->GetAskItemTextFlags());
    EXPECT_EQ(NULL, CQKVCalendarControl::GetDataProvider(NULL));
}

TEST(ControlNoWindow, OptionAccessors)
{
    CTestControl control;
    CNotificationRecorder recorder(control.GetConnection(), {QKV_NC_CALENDAR_OPTIONS_CHANGED});
    EXPECT_EQ(62, control.GetWorkWeekMask());
    control.SetWorkWeekMask(0);
    EXPECT_EQ(62, control.GetWorkWeekMask()) << "a mask of 0 is ignored";
    control.SetWorkWeekMask(0x41);
    EXPECT_EQ(0x41, control.GetWorkWeekMask());

    EXPECT_EQ(2, control.GetFirstDayOfWeek());
    control.SetFirstDayOfWeek(8);
    control.SetFirstDayOfWeek(0);
    EXPECT_EQ(2, control.GetFirstDayOfWeek());
    control.GetCalendarOptions()->m_nFirstDayOfTheWeek = 12;
    EXPECT_EQ(7, control.GetFirstDayOfWeek()) << "kept to 1..7";
    control.SetFirstDayOfWeek(1);
    EXPECT_EQ(1, control.GetFirstDayOfWeek());

    // Weekends are compressed only while the week starts on Monday.
    control.SetMonthViewCompressWeekendDays(TRUE);
    EXPECT_FALSE(control.IsMonthViewCompressWeekendDays());
    control.SetFirstDayOfWeek(2);
    EXPECT_TRUE(control.IsMonthViewCompressWeekendDays());

    COleDateTime dtStart;
    control.GetWorkDayStartTime(dtStart);
    EXPECT_EQ(DT(1899, 12, 30, 8), dtStart);
    control.SetWorkDayEndTime(18, 30, 0);
    int h = 0, m = 0, s = 0;
    control.GetWorkDayEndTime(h, m, s);
    EXPECT_EQ(18, h);
    EXPECT_EQ(30, m);
    control.GetCalendarOptions()->m_dtWorkDayStartTime.SetStatus(COleDateTime::invalid);
    control.GetWorkDayStartTime(h, m, s);
    EXPECT_EQ(-1, h);
    EXPECT_EQ(-1, s);

    control.SetMonthViewShowEndDate(TRUE);
    control.SetMonthViewShowTimeAsClocks(TRUE);
    control.SetWeekViewShowEndDate(TRUE);
    control.SetWeekViewShowTimeAsClocks(TRUE);
    EXPECT_TRUE(control.IsMonthViewShowEndDate() && control.IsMonthViewShowTimeAsClocks());
    EXPECT_TRUE(control.IsWeekViewShowEndDate() && control.IsWeekViewShowTimeAsClocks());
    EXPECT_TRUE(control.GetDayViewAutoResetBusyFlag());

    // Each change names the view type it belongs to (-1: all); the refused ones sent nothing.
    std::vector<WPARAM> arExpected = {(WPARAM)-1, (WPARAM)-1, 3, (WPARAM)-1, 0, 3, 3, 2, 2};
    EXPECT_EQ(arExpected, recorder.WParams(QKV_NC_CALENDAR_OPTIONS_CHANGED));

    control.SetMonthViewDayHeaderFormatLong(_T("MMMM d"));
    control.SetMonthViewDayHeaderFormatShort(NULL);
    ASSERT_TRUE(control.GetMonthView());
    EXPECT_STREQ(_T("MMMM d"), control.GetMonthView()->m_strMonthDayHeaderFormatLong);
    EXPECT_STREQ(_T(""), control.GetMonthView()->m_strMonthDayHeaderFormatShort);
}

TEST(ControlProviders, ConnectionStrings)
{
    struct CASE
    {
        LPCTSTR pszConnection;
        int nType;
        LPCTSTR pszSource;
    } cases[] = {
        {_T("Provider=XML;Data Source='C:\\Cal\\My.xml';Encoding=iso-8859-1;"), 1, _T("C:\\Cal\\My.xml")},
        {_T("provider=custom;Provider=MAPI;"), 4, _T("provider=custom;Provider=MAPI;")},
        {_T("Provider=MAPI;"), 3, _T("Provider=MAPI;")},
        {_T("DSN=Calendar"), 2, _T("DSN=Calendar")},
        {_T("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='d:\\db.mdb';"), 2, _T("d:\\db.mdb")},
        {_T("C:\\Data\\Plain.qkv_cal"), 1, _T("C:\\Data\\Plain.qkv_cal")},
        {_T("Data Source=''"), 1, _T("''")},   // two quotes only: kept
        {_T("DATA SOURCE='C:\\O''Neil\\Cal.xml';"), 1, _T("C:\\O'Neil\\Cal.xml")},
        {_T("Data Source=\"a\"\"b.xml\" x"), 1, _T("a\"b.xml")},
    };
    for (const CASE& c : cases)
    {
        EXPECT_EQ(c.nType, GetDataProviderTypeFromConnectionString(c.pszConnection, 1)) << CStringA(c.pszConnection).GetString();
        EXPECT_STREQ(c.pszSource, GetDataSourceFromConnectionString(c.pszConnection)) << CStringA(c.pszConnection).GetString();
    }
    EXPECT_EQ(7, GetDataProviderTypeFromConnectionString(NULL, 7));
    EXPECT_STREQ(_T(""), GetDataSourceFromConnectionString(NULL));
    EXPECT_STREQ(_T("C:\\O''Neil\\x.xml"), QuoteConnectionStringValue(_T("C:\\O'Neil\\x.xml")));

    // The factory: memory, database, MAPI and custom providers; none for the types it does not know.
    for (int nType : {0, 5})
        EXPECT_EQ(NULL, CreateDataProvider(nType)) << nType;
    for (int nType : {1, 2, 3, 4})
    {
        CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(CreateDataProvider(nType));
        ASSERT_TRUE(ptrProvider) << nType;
        EXPECT_EQ(nType, ptrProvider->GetType());
    }
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrCustom(CreateDataProviderFromConnectionString(_T("Provider=Custom")));
    ASSERT_TRUE(ptrCustom);
    EXPECT_EQ(qkvCalendarDataProviderCustom, ptrCustom->GetType());
    EXPECT_STREQ(_T("Provider=Custom"), ptrCustom->GetConnectionString()) << "case kept";
    EXPECT_EQ(NULL, CreateDataProviderFromConnectionString(NULL));
}

TEST(ControlProviders, AQuotedPathWithAnApostropheOpensAndSavesThatFile)
{
    CString strPath = TempFilePath(_T("dm O'Neil"), _T("cal.xml"));
    ::DeleteFile(strPath);
    CString strConnection = _T("Provider=XML;Data Source='") + QuoteConnectionStringValue(strPath) + _T("';");
    {
        CTestControl control;
        control.SetDataProviderByConnectionString(strConnection);
        CQKVCalendarData* pProvider = control.GetDataProvider();
        ASSERT_TRUE(pProvider);
        ASSERT_TRUE(pProvider->Create());
        AddEvent(&control, DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("Kept"));
        ASSERT_TRUE(pProvider->Save());
        pProvider->Close();
    }
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(strPath)) << "saved under the real name";
    CTestControl control;
    control.SetDataProviderByConnectionString(strConnection);
    ASSERT_TRUE(control.GetDataProvider()->Open());
    CQKVCalendarEventsPtr ptrEvents = control.GetDataProvider()->GetAllEvents();
    ASSERT_EQ(1, ptrEvents->GetCount());
    EXPECT_STREQ(_T("Kept"), ptrEvents->GetAt(0)->GetSubject());
    control.GetDataProvider()->Close();
    ::DeleteFile(strPath);
}

TEST(ControlProviders, ProvidersAndResources)
{
    CTestControl control;
    CNotificationRecorder recorder(control.GetConnection(), {QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED});
    CQKVCalendarData* pFirst = control.GetDataProvider();

    // A type without a provider leaves the resources but still re-subscribes.
    control.SetDataProviderByType(qkvCalendarDataProviderUnknown);
    EXPECT_EQ(pFirst, control.GetDataProvider());
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED));
    control.SetDataProviderByConnectionString(NULL);
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED));

    // Two providers side by side; the options go with the first.
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrA(new CQKVCalendarMemoryDataProvider());
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrB(new CQKVCalendarMemoryDataProvider());
    ptrA->Open();
    ptrB->Open();
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    CQKVCalendarResource* pA = new CQKVCalendarResource(&control);
    pA->SetDataProvider(ptrA, FALSE);
    CQKVCalendarResource* pB = new CQKVCalendarResource(&control);
    pB->SetDataProvider(ptrB, FALSE);
    ptrResources->Add(pA, FALSE);
    ptrResources->Add(pB, FALSE);
    // Views that had resources of their own follow the control's again.
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrOwn(new CQKVCalendarResources());
    ptrOwn->Add(new CQKVCalendarResource(&control), FALSE);
    CQKVCalendarView* arViews[] = {control.GetDayView(), control.GetWeekView(), control.GetMonthView()};
    for (CQKVCalendarView* pView : arViews)
        pView->SetResources(ptrOwn);
    control.SetResources(ptrResources);
    EXPECT_EQ(2, control.GetResources()->GetCount());
    for (CQKVCalendarView* pView : arViews)
        EXPECT_EQ(control.GetResources(), pView->GetResources()) << pView->GetViewType();
    EXPECT_EQ(ptrA.GetInterface(), control.GetDataProvider());
    EXPECT_EQ(ptrA.GetInterface(), control.GetCalendarOptions()->GetDataProvider());

    // Both providers' changes reach the application through the control.
    CNotificationRecorder added(control.GetConnection(), {QKV_NC_CALENDAR_EVENT_ADDED});
    for (CQKVCalendarData* pProvider : {ptrA.GetInterface(), ptrB.GetInterface()})
    {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 3, 5, 9));
        ptrEvent->SetEndTime(DT(2024, 3, 5, 10));
        pProvider->AddEvent(ptrEvent);
    }
    EXPECT_EQ(2, added.Count(QKV_NC_CALENDAR_EVENT_ADDED));

    control.SetResources(NULL);
    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrEmpty(new CQKVCalendarResources());
    control.SetResources(ptrEmpty);   // empty: nothing
    EXPECT_EQ(2, control.GetResources()->GetCount());
}
