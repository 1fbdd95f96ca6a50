// The date picker as a modal popup (its ends: a selection, Enter or a lost capture; Escape or a press
// outside; its destruction) and the drop-down month list, which follows the real mouse cursor.
#include "datepicker_test_support.h"

using namespace datepicker_test;

namespace
{
class PickerModal : public ::testing::Test
{
protected:
    PickerModal() : m_clock(2024, 3, 5, 10, 0), m_locale(LCID_EN_US)
    {
        m_pHost->m_arCodes.clear();
        m_size = RoomFor(m_picker, 1, 1, 4);
        // The popup hands the focus back to the host.
        m_pHost->SetFocus();
    }

    // A popup of the host, laid out at the size GoModal gives it, so that messages can be posted to it
    // first. (A child that GoModal turns into a popup costs Wine two seconds to destroy: only one test
    // takes that road.)
    void MakePopup(CTestPicker& picker)
    {
        picker.CreateEx(WS_EX_TOOLWINDOW, QKV_DATEPICKER_CLASSNAME, NULL, WS_POPUP, CRect(CPoint(40, 40), m_size),
                        m_pHost, 0);
    }
    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { m_picker.PostMessage(message, wParam, lParam); }
    void PostClick(CPoint pt, UINT nFlags = 0)
    {
        Post(WM_LBUTTONDOWN, MK_LBUTTON | nFlags, MAKELPARAM(pt.x, pt.y));
        Post(WM_LBUTTONUP, nFlags, MAKELPARAM(pt.x, pt.y));
    }
    BOOL GoModal(CWnd* pParent = NULL) { return m_picker.GoModal(CRect(CPoint(40, 40), m_size), pParent); }

    CNotifyHost* m_pHost = SharedHost();
    CClockScope m_clock;
    CLocaleScope m_locale;
    CTestPicker m_picker;
    CSize m_size;
};

// Delivers what is queued for this thread.
void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}
} // namespace

TEST_F(PickerModal, AClickOnADayClosesThePopupWithOkAfterTellingTheOwnerItOpened)
{
    CNotificationRecorder recorder(m_picker.GetConnection(), {QKV_NC_DATEPICKER_BEFORE_GO_MODAL});
    m_picker.Create(WS_CHILD, CRect(CPoint(0, 0), m_size), m_pHost, 0);
    PostClick(DayPoint(m_picker, DT(2024, 3, 14)));
    EXPECT_TRUE(GoModal(m_pHost));
    EXPECT_TRUE(m_pHost->GetSafeHwnd() == ::GetFocus()) << "the focus came back";
    ASSERT_FALSE(m_picker.m_arModalEnds.empty());
    EXPECT_EQ(IDOK, m_picker.m_arModalEnds.front());
    EXPECT_EQ(1, recorder.Count(QKV_NC_DATEPICKER_BEFORE_GO_MODAL));
    ASSERT_FALSE(m_pHost->m_arCodes.empty());
    EXPECT_EQ(QKV_NC_DATEPICKER_BEFORE_GO_MODAL, m_pHost->m_arCodes.front());
    COleDateTime dtDay;
    ASSERT_TRUE(m_picker.GetCurSel(dtDay));
    EXPECT_EQ(DT(2024, 3, 14), dtDay);
    EXPECT_FALSE(m_picker.GetSafeHwnd()) << "the popup is gone";
    EXPECT_FALSE(m_picker.IsModal());
}

TEST_F(PickerModal, WithCtrlHeldThePopupStaysUntilEscapeWhichCancels)
{
    CKeysDown keys({VK_CONTROL});
    MakePopup(m_picker);
    PostClick(DayPoint(m_picker, DT(2024, 3, 14)), MK_CONTROL);
    PostClick(DayPoint(m_picker, DT(2024, 3, 16)), MK_CONTROL);
    Post(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(GoModal());
    ASSERT_FALSE(m_picker.m_arModalEnds.empty());
    EXPECT_EQ(IDCANCEL, m_picker.m_arModalEnds.front());
    EXPECT_EQ(2, m_picker.GetSelectedDays()->GetSelectedDaysCount());
}

TEST_F(PickerModal, EveryOtherEndOfTheModalLoop)
{
    struct
    {
        const char* pszWhat;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int nEnd;
        BOOL bResult;
    } cases[] = {
        {"Enter", WM_KEYDOWN, VK_RETURN, 1, IDOK, TRUE},
        {"a press outside", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5), IDCANCEL, FALSE},
        {"a lost capture", WM_CANCELMODE, 0, 0, IDOK, TRUE},
        {"the window's end", WM_CLOSE, 0, 0, 3, FALSE},
        {"the Today button", 0, 0, 0, IDOK, TRUE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CTestPicker picker;
        MakePopup(picker);
        if (c.message)
            picker.PostMessage(c.message, c.wParam, c.lParam);
        else
        {
            CPoint pt = picker.GetButton(0)->m_rcButton.CenterPoint();
            picker.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
            picker.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        }
        EXPECT_EQ(c.bResult, picker.GoModal(CRect(CPoint(40, 40), m_size), NULL));
        ASSERT_FALSE(picker.m_arModalEnds.empty());
        EXPECT_EQ(c.nEnd, picker.m_arModalEnds.front());
    }
}

// The month list follows the real cursor: these tests move it.
TEST_F(PickerModal, TheMonthListScrollsFasterTheFurtherTheCursorIsAndStopsAtTheMinimum)
{
    // Low enough on the screen for the cursor to go above the list.
    m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(100, 300), m_size), m_pHost, 0);
    CQKVDatePickerItemMonth* pMonth = m_picker.GetMonth(0);
    CPoint ptTitle = pMonth->m_rcHeader.CenterPoint();
    Press(m_picker, ptTitle);
    ASSERT_EQ((int)CQKVDatePickerControl::mouseTrackingHeaderList, m_picker.GetMouseMode());
    EXPECT_EQ((UINT_PTR)CQKVDatePickerControl::TIMERID_SCROLL, m_picker.GetTimerID());
    CQKVDatePickerList* pList = m_picker.GetList();
    ASSERT_TRUE(pList && pList->GetSafeHwnd());
    EXPECT_TRUE(pList->IsWindowVisible());
    // The list is centred on the title, seven items high.
    CRect rcList, rcTitle = pMonth->m_rcHeader;
    pList->GetWindowRect(&rcList);
    m_picker.ClientToScreen(&rcTitle);
    EXPECT_LE(abs(rcList.CenterPoint().x - rcTitle.CenterPoint().x), 2);
    EXPECT_EQ(7 * pList->GetItemHeight() + 2, rcList.Height());
    EXPECT_EQ(DT(2023, 12, 1), pList->GetFirstItemMonth());
    m_picker.KillTimer(CQKVDatePickerControl::TIMERID_SCROLL);   // the test ticks it itself

    // Three item heights above the list: four months per tick.
    CRect rcClient;
    pList->GetClientRect(&rcClient);
    pList->ClientToScreen(&rcClient);
    ::SetCursorPos(rcClient.CenterPoint().x, rcClient.top - 3 * pList->GetItemHeight());
    Post(WM_TIMER, CQKVDatePickerControl::TIMERID_SCROLL);
    Pump();
    EXPECT_EQ(DT(2023, 11, 1), pList->GetMiddleMonth());
    // Below it, one item height: two months on.
    ::SetCursorPos(rcClient.CenterPoint().x, rcClient.bottom + pList->GetItemHeight());
    Post(WM_TIMER, CQKVDatePickerControl::TIMERID_SCROLL);
    Pump();
    EXPECT_EQ(DT(2024, 1, 1), pList->GetMiddleMonth());

    // Released outside the list: the months stay.
    Release(m_picker, CPoint(-50, -50));
    EXPECT_FALSE(m_picker.GetList());
    EXPECT_EQ(DT(2024, 3, 1), m_picker.GetFirstShownMonth());
    EXPECT_EQ((int)CQKVDatePickerControl::mouseNothing, m_picker.GetMouseMode());

    // With a minimum the top item never shows a month before it.
    COleDateTime dtMin = DT(2024, 2, 10);
    m_picker.SetRange(&dtMin, NULL);
    Press(m_picker, m_picker.GetMonth(0)->m_rcHeader.CenterPoint());
    pList = m_picker.GetList();
    ASSERT_TRUE(pList);
    m_picker.KillTimer(CQKVDatePickerControl::TIMERID_SCROLL);
    ::SetCursorPos(rcClient.CenterPoint().x, 0);
    Post(WM_TIMER, CQKVDatePickerControl::TIMERID_SCROLL);
    Pump();
    EXPECT_EQ(DT(2024, 2, 1), pList->GetFirstItemMonth());
    Release(m_picker, CPoint(-50, -50));
}

TEST_F(PickerModal, ReleasingOverAnItemOfTheListScrollsToThatMonth)
{
    // Low enough on the screen for the cursor to go above the list.
    m_picker.Create(WS_CHILD | WS_VISIBLE, CRect(CPoint(100, 300), m_size), m_pHost, 0);
    Press(m_picker, m_picker.GetMonth(0)->m_rcHeader.CenterPoint());
    CQKVDatePickerList* pList = m_picker.GetList();
    ASSERT_TRUE(pList);
    m_picker.KillTimer(CQKVDatePickerControl::TIMERID_SCROLL);
    // The item two below the middle: May.
    CRect rcClient;
    pList->GetClientRect(&rcClient);
    CPoint pt(rcClient.CenterPoint().x, 5 * pList->GetItemHeight() + pList->GetItemHeight() / 2);
    pList->ClientToScreen(&pt);
    ::SetCursorPos(pt.x, pt.y);
    CPoint ptClient = pt;
    m_picker.ScreenToClient(&ptClient);
    Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ptClient.x, ptClient.y));
    Pump();
    pList->UpdateWindow();
    EXPECT_EQ(2, pList->GetSelMonthDelta());
    Release(m_picker, ptClient);
    EXPECT_EQ(DT(2024, 5, 1), m_picker.GetFirstShownMonth());
}
