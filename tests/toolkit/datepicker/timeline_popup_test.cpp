// The timeline's date picker: which releases on the time scale open it, the release that closed it,
// where the popup goes, and the picked day becoming the timeline's start.
#include "datepicker_test_support.h"

#include "calendar/views/QKVCalendarTimeLineView.h"
#include "datepicker/QKVCalendarTimeLineDatePicker.h"

using namespace datepicker_test;
using calendar_test::CHostWindow;

namespace
{
// What the popup was asked, and what it answers.
struct PopupCall
{
    COleDateTime dtDate;
    CPoint ptScreen;
    int nScaleBottom;
};
std::vector<PopupCall> s_arCalls;
COleDateTime s_dtAnswer;
BOOL s_bLeaveCalendar = FALSE;   // the user closes the picker with the cursor outside the calendar

BOOL AFX_CDECL FakePopup(CQKVCalendarTimeLineView* /*pView*/, const COleDateTime& dtDate, CPoint ptScreen,
                         int nScaleBottom, COleDateTime& dtPicked)
{
    s_arCalls.push_back({dtDate, ptScreen, nScaleBottom});
    dtPicked = s_dtAnswer;
    if (s_bLeaveCalendar)
        ::SetCursorPos(ptScreen.x, ptScreen.y + 1000);
    return s_dtAnswer.GetStatus() == COleDateTime::valid;
}

class TimeLinePopup : public ::testing::Test
{
protected:
    TimeLinePopup() : m_clock(2024, 3, 6, 10, 0), m_locale(LCID_EN_US), m_host(800, 500, TRUE)
    {
        s_arCalls.clear();
        s_dtAnswer = DT(2024, 4, 10);
        s_bLeaveCalendar = FALSE;
        CQKVCalendarTimeLineView::DatePickerSuppressed() = FALSE;
        m_pfnLibraryPopup = CQKVCalendarTimeLineView::GetDatePickerPopup();
        CQKVCalendarTimeLineView::SetDatePickerPopup(&FakePopup);
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 500), &m_host, 1);
        m_control.ToggleTimelineMode();
        m_control.AdjustLayout();
        m_pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, m_control.GetActiveView());
    }
    ~TimeLinePopup() { CQKVCalendarTimeLineView::SetDatePickerPopup(m_pfnLibraryPopup); }

    CPoint ScreenPoint(CPoint pt)
    {
        m_control.ClientToScreen(&pt);
        return pt;
    }
    // A click released at the point (client coordinates) with the cursor there.
    void Click(CPoint pt)
    {
        CPoint ptScreen = ScreenPoint(pt);
        ::SetCursorPos(ptScreen.x, ptScreen.y);
        m_control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }
    int ScaleBottom() { return m_pView->GetTimeScale()->GetRect().bottom; }

    CClockScope m_clock;
    CLocaleScope m_locale;
    CHostWindow m_host;
    CQKVCalendarControl m_control;
    CQKVCalendarTimeLineView* m_pView = NULL;
    QKV_TIMELINE_DATEPICKER_POPUP m_pfnLibraryPopup = NULL;   // the popup the program had before the test
};
} // namespace

TEST_F(TimeLinePopup, OnlyTheUpperPartOfTheScaleOpensItAndThePickedDayStartsTheView)
{
    ASSERT_TRUE(m_pView);
    CRect rcScale = m_pView->GetTimeScale()->GetRect();
    ASSERT_GT(rcScale.Height(), 40);

    Click(CPoint(200, ScaleBottom() - 10));
    EXPECT_TRUE(s_arCalls.empty()) << "the lowest 31 pixels open nothing";
    Click(CPoint(200, ScaleBottom() + 50));
    EXPECT_TRUE(s_arCalls.empty()) << "nor does the area below the scale";

    QKV_CALENDAR_HITTESTINFO hit;
    m_pView->HitTestEx(CPoint(200, ScaleBottom() - 40), &hit);
    Click(CPoint(200, ScaleBottom() - 40));
    ASSERT_EQ(1u, s_arCalls.size());
    EXPECT_EQ(ScreenPoint(CPoint(200, ScaleBottom() - 40)), s_arCalls[0].ptScreen);
    EXPECT_EQ(ScreenPoint(CPoint(0, ScaleBottom())).y, s_arCalls[0].nScaleBottom);
    EXPECT_EQ(hit.dt, s_arCalls[0].dtDate) << "the date under the click";
    EXPECT_EQ(DT(2024, 4, 10), m_pView->GetStartViewDate());
    SCROLLINFO si = {sizeof(si)};
    m_pView->GetScrollBarInfoH(&si);
    EXPECT_EQ(si.nMin + (int)si.nPage, m_pView->GetHScrollPos()) << "the slider went back into its band";

    // The cursor stayed in the calendar: the release of the click that closed the picker opens none...
    Click(CPoint(220, ScaleBottom() - 40));
    EXPECT_EQ(1u, s_arCalls.size());
    // ...a later click does.
    Click(CPoint(220, ScaleBottom() - 40));
    EXPECT_EQ(2u, s_arCalls.size());

    // A cancelled picker leaves the start; with the cursor outside the calendar the flag is cleared.
    s_dtAnswer = COleDateTime();
    s_dtAnswer.SetStatus(COleDateTime::invalid);
    Click(CPoint(240, ScaleBottom() - 40));
    EXPECT_EQ(2u, s_arCalls.size());
    s_bLeaveCalendar = TRUE;
    Click(CPoint(240, ScaleBottom() - 40));
    EXPECT_EQ(3u, s_arCalls.size());
    EXPECT_EQ(DT(2024, 4, 10), m_pView->GetStartViewDate());
    EXPECT_FALSE(CQKVCalendarTimeLineView::DatePickerSuppressed());
    Click(CPoint(240, ScaleBottom() - 40));
    EXPECT_EQ(4u, s_arCalls.size());
}

namespace
{
// Finds the picker the runner opens and picks the day after the selected one with the keys.
HHOOK s_hHook = NULL;
HWND s_hPicker = NULL;
CRect s_rcPicker;

void CALLBACK PickNextDay(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(NULL, idEvent);
    ::GetWindowRect(s_hPicker, &s_rcPicker);
    ::PostMessage(s_hPicker, WM_KEYDOWN, VK_RIGHT, 1);
    ::PostMessage(s_hPicker, WM_KEYDOWN, VK_RETURN, 1);
}

LRESULT CALLBACK CbtHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND)
    {
        TCHAR szClass[64] = {};
        ::GetClassName((HWND)wParam, szClass, 64);
        if (lstrcmp(szClass, QKV_DATEPICKER_CLASSNAME) == 0)
        {
            s_hPicker = (HWND)wParam;
            ::SetTimer(NULL, 0, 30, &PickNextDay);
        }
    }
    return ::CallNextHookEx(s_hHook, nCode, wParam, lParam);
}
} // namespace

// No controller is made here: the date-picker library gave the timeline its picker by itself.
TEST_F(TimeLinePopup, TheRealPickerOpensAtTheClickOverTheScalesLowerBandAndAnswersThePickedDay)
{
    ASSERT_TRUE(m_pView);
    ASSERT_EQ(&QKVRunTimeLineDatePicker, m_pfnLibraryPopup);
    CQKVCalendarTimeLineView::SetDatePickerPopup(m_pfnLibraryPopup);
    CRect rcDesktop;
    ::GetWindowRect(::GetDesktopWindow(), &rcDesktop);
    CQKVDatePickerControl measure;
    measure.SetButtonsVisible(TRUE, FALSE);
    measure.SetShowWeekNumbers(FALSE);
    measure.SetBorderStyle(2);
    CRect rcMonth;
    measure.GetMinReqRect(&rcMonth);

    // (Each run costs Wine seconds to take the focused popup down: one run, a click 5 pixels from the
    // desktop's right edge.)
    m_host.SetWindowPos(NULL, rcDesktop.right - 800, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CPoint ptClick(795, ScaleBottom() - 40);
    QKV_CALENDAR_HITTESTINFO hit;
    ASSERT_TRUE(m_pView->HitTestEx(ptClick, &hit));
    s_hPicker = NULL;
    s_hHook = ::SetWindowsHookEx(WH_CBT, &CbtHook, NULL, ::GetCurrentThreadId());
    Click(ptClick);
    ::UnhookWindowsHookEx(s_hHook);
    ASSERT_TRUE(s_hPicker) << "the click opened the picker";
    int x = ScreenPoint(ptClick).x, yBand = ScreenPoint(CPoint(0, ScaleBottom())).y - 31;
    EXPECT_EQ(rcDesktop.right - 5, x);
    EXPECT_EQ(CRect(x - rcMonth.Width(), yBand, x, yBand + rcMonth.Height()), s_rcPicker)
        << "to the left of the click, over the scale's lowest 31 pixels";
    EXPECT_EQ(CQKVCalendarUtils::ResetTime(hit.dt) + COleDateTimeSpan(1, 0, 0, 0), m_pView->GetStartViewDate())
        << "the day after the clicked one was picked";
}
