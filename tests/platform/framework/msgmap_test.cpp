// Window message maps: handler arguments cracked from real messages, base-class chaining, ON_MESSAGE and
// ON_REGISTERED_MESSAGE, Default(), reflection of control notifications to the child (and when the parent still
// gets them), and WM_COMMAND routing with the update-UI check.
#include <framework/Gdi.h>
#include <framework/Wnd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const UINT WM_TEST_PLAIN = WM_APP + 1;
const UINT WM_TEST_REGISTERED = ::RegisterWindowMessage(_T("FrameworkTestRegisteredMessage"));

// A hidden top-level window off the visible area.
BOOL CreateHidden(CWnd& wnd, LPCTSTR lpszClass = NULL)
{
    return wnd.CreateEx(0, lpszClass, _T("test"), WS_POPUP | WS_CLIPCHILDREN, -3000, -3000, 300, 200, NULL, NULL);
}

// ---------------------------------------------------------------------------------------------------------------

class CBaseWnd : public CWnd
{
public:
    std::vector<std::string> m_log;
    UINT m_nSizeType = 0;
    int m_cx = -1, m_cy = -1;
    UINT m_nKeyChar = 0, m_nKeyRep = 0, m_nKeyFlags = 0;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        m_log.push_back("base:size");
        m_nSizeType = nType;
        m_cx = cx;
        m_cy = cy;
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        m_log.push_back("base:keydown");
        m_nKeyChar = nChar;
        m_nKeyRep = nRepCnt;
        m_nKeyFlags = nFlags;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CTestWnd : public CBaseWnd
{
public:
    std::vector<UINT> m_created;   // messages seen during creation, in order
    HWND m_hWndAtCreate = NULL;
    BOOL m_bFailCreate = FALSE;
    int m_nPostNcDestroy = 0;
    UINT m_nWheelFlags = 0;
    short m_zDelta = 0;
    CPoint m_ptWheel;
    CPoint m_ptMove;
    UINT m_nMoveFlags = 0;
    WPARAM m_wParam = 0;
    LPARAM m_lParam = 0;
    CWnd* m_pFocusOld = NULL;
    CWnd* m_pCaptureNew = NULL;
    UINT_PTR m_nTimer = 0;
    LRESULT m_lDefaultResult = 0;

    void PostNcDestroy() override { ++m_nPostNcDestroy; }

protected:
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpcs)
    {
        m_created.push_back(WM_NCCREATE);
        return CWnd::OnNcCreate(lpcs);
    }
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        m_created.push_back(WM_CREATE);
        m_hWndAtCreate = m_hWnd;
        if (m_bFailCreate)
            return -1;
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        m_log.push_back("derived:keydown");
        CBaseWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        m_nWheelFlags = nFlags;
        m_zDelta = zDelta;
        m_ptWheel = pt;
        return TRUE;
    }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point)
    {
        m_nMoveFlags = nFlags;
        m_ptMove = point;
    }
    afx_msg void OnSetFocus(CWnd* pOldWnd) { m_pFocusOld = pOldWnd; }
    afx_msg void OnCaptureChanged(CWnd* pWnd) { m_pCaptureNew = pWnd; }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        if (m_nTimer == 0)
            m_nTimer = nIDEvent;
    }
    afx_msg LRESULT OnPlain(WPARAM wParam, LPARAM lParam)
    {
        m_wParam = wParam;
        m_lParam = lParam;
        return 1234;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM)
    {
        return (LRESULT)wParam * 2;
    }
    afx_msg LRESULT OnSetTextDefault(WPARAM, LPARAM)
    {
        // Default() passes the very message on: the system stores the text.
        m_lDefaultResult = Default();
        return m_lDefaultResult;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestWnd, CBaseWnd)
    ON_WM_NCCREATE()
    ON_WM_CREATE()
    ON_WM_KEYDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSEMOVE()
    ON_WM_SETFOCUS()
    ON_WM_CAPTURECHANGED()
    ON_WM_TIMER()
    ON_MESSAGE(WM_TEST_PLAIN, OnPlain)
    ON_REGISTERED_MESSAGE(WM_TEST_REGISTERED, OnRegistered)
    ON_MESSAGE(WM_SETTEXT, OnSetTextDefault)
END_MESSAGE_MAP()

TEST(MsgMap, CreateRoutesFirstMessagesToTheObject)
{
    CTestWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    ASSERT_GE(wnd.m_created.size(), 2u);
    EXPECT_EQ((UINT)WM_NCCREATE, wnd.m_created[0]);
    EXPECT_EQ((UINT)WM_CREATE, wnd.m_created[1]);
    EXPECT_EQ(wnd.m_hWnd, wnd.m_hWndAtCreate);
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_QUERYAFXWNDPROC, 0, 0));

    HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(NULL, wnd.m_hWnd);
    EXPECT_EQ(NULL, CWnd::FromHandlePermanent(hWnd));
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

TEST(MsgMap, FailedOnCreateFailsCreateAndCleansUp)
{
    CTestWnd wnd;
    wnd.m_bFailCreate = TRUE;
    EXPECT_FALSE(CreateHidden(wnd));
    EXPECT_EQ(NULL, wnd.m_hWnd);
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

TEST(MsgMap, HandlersGetCrackedArgumentsThroughTheChain)
{
    CTestWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    wnd.m_log.clear();

    // Inherited from the base map.
    ::SendMessage(wnd.m_hWnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    EXPECT_EQ((UINT)SIZE_MAXIMIZED, wnd.m_nSizeType);
    EXPECT_EQ(640, wnd.m_cx);
    EXPECT_EQ(480, wnd.m_cy);

    // Overridden in the derived map (which then calls the base handler itself).
    ::SendMessage(wnd.m_hWnd, WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x4041));
    EXPECT_EQ((std::vector<std::string>{"base:size", "derived:keydown", "base:keydown"}), wnd.m_log);
    EXPECT_EQ((UINT)VK_F5, wnd.m_nKeyChar);
    EXPECT_EQ(3u, wnd.m_nKeyRep);
    EXPECT_EQ(0x4041u, wnd.m_nKeyFlags);

    // Wheel: flags in the low word, signed delta in the high word, a signed screen point.
    EXPECT_EQ((LRESULT)TRUE, ::SendMessage(wnd.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)(short)-240),
                                           MAKELPARAM((WORD)(short)-15, 700)));
    EXPECT_EQ((UINT)MK_CONTROL, wnd.m_nWheelFlags);
    EXPECT_EQ(-240, wnd.m_zDelta);
    EXPECT_EQ(CPoint(-15, 700), wnd.m_ptWheel);

    ::SendMessage(wnd.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM((WORD)(short)-2, 33));
    EXPECT_EQ((UINT)(MK_LBUTTON | MK_SHIFT), wnd.m_nMoveFlags);
    EXPECT_EQ(CPoint(-2, 33), wnd.m_ptMove);

    // Window arguments become objects: the permanent one for framework windows.
    CTestWnd other;
    ASSERT_TRUE(CreateHidden(other));
    ::SendMessage(wnd.m_hWnd, WM_SETFOCUS, (WPARAM)other.m_hWnd, 0);
    EXPECT_EQ(&other, wnd.m_pFocusOld);
    ::SendMessage(wnd.m_hWnd, WM_CAPTURECHANGED, 0, (LPARAM)other.m_hWnd);   // the new window is in lParam
    EXPECT_EQ(&other, wnd.m_pCaptureNew);

    EXPECT_EQ((LRESULT)1234, ::SendMessage(wnd.m_hWnd, WM_TEST_PLAIN, 7, 9));
    EXPECT_EQ((WPARAM)7, wnd.m_wParam);
    EXPECT_EQ((LPARAM)9, wnd.m_lParam);
    EXPECT_EQ((LRESULT)42, ::SendMessage(wnd.m_hWnd, WM_TEST_REGISTERED, 21, 0));

    EXPECT_TRUE(::SetWindowText(wnd.m_hWnd, _T("stored by Default")));
    EXPECT_EQ((LRESULT)TRUE, wnd.m_lDefaultResult);
    CString strText;
    wnd.GetWindowText(strText);
    EXPECT_STREQ(_T("stored by Default"), (LPCTSTR)strText);
}

TEST(MsgMap, TimersReachOnTimer)
{
    CTestWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    ASSERT_EQ((UINT_PTR)77, wnd.SetTimer(77, 10));
    DWORD dwStart = ::GetTickCount();
    MSG msg;
    while (wnd.m_nTimer == 0 && ::GetTickCount() - dwStart < 3000) {
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        ::Sleep(5);
    }
    EXPECT_TRUE(wnd.KillTimer(77));
    EXPECT_EQ((UINT_PTR)77, wnd.m_nTimer);
}

// ---------------------------------------------------------------------------------------------------------------
// Reflection

const UINT IDC_CHILD = 1001;

class CReflectChild : public CWnd
{
public:
    std::vector<std::string>* m_pLog = NULL;
    BOOL m_bClickResult = TRUE;   // the _EX reflect handlers: TRUE eats the notification
    HBRUSH m_hbrReflect = NULL;

protected:
    afx_msg BOOL OnReflectClicked()
    {
        m_pLog->push_back("child:clicked");
        return m_bClickResult;
    }
    afx_msg void OnReflectChange() { m_pLog->push_back("child:change"); }
    afx_msg BOOL OnReflectNotify(NMHDR* pNMHDR, LRESULT* pResult)
    {
        m_pLog->push_back("child:notify" + std::to_string(pNMHDR->idFrom));
        *pResult = 11;
        return m_bClickResult;
    }
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        m_pLog->push_back("child:ctlcolor" + std::to_string(nCtlColor) + (pDC != NULL ? "dc" : ""));
        return m_hbrReflect;
    }
    afx_msg void HScroll(UINT nSBCode, UINT nPos)
    {
        m_pLog->push_back("child:hscroll" + std::to_string(nSBCode) + "/" + std::to_string(nPos));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectChild, CWnd)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectClicked)
    ON_EN_CHANGE_REFLECT(OnReflectChange)
    ON_NOTIFY_REFLECT_EX(NM_CLICK, OnReflectNotify)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

class CReflectParent : public CWnd
{
public:
    std::vector<std::string> m_log;
    BOOL m_bOwnCtlColor = FALSE;
    HBRUSH m_hbrParent = NULL;

protected:
    afx_msg void OnChildClicked() { m_log.push_back("parent:clicked"); }
    afx_msg void OnChildChange() { m_log.push_back("parent:change"); }
    afx_msg void OnChildNotifyClick(NMHDR*, LRESULT* pResult)
    {
        m_log.push_back("parent:notify");
        *pResult = 22;
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        if (!m_bOwnCtlColor)
            return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
        m_log.push_back("parent:ctlcolor");
        return m_hbrParent;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectParent, CWnd)
    ON_BN_CLICKED(IDC_CHILD, OnChildClicked)
    ON_EN_CHANGE(IDC_CHILD, OnChildChange)
    ON_NOTIFY(NM_CLICK, IDC_CHILD, OnChildNotifyClick)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

struct ReflectFixture : public ::testing::Test {
    CReflectParent parent;
    CReflectChild child;
    void SetUp() override
    {
        ASSERT_TRUE(CreateHidden(parent));
        ASSERT_TRUE(child.Create(NULL, _T("child"), WS_VISIBLE, CRect(0, 0, 50, 20), &parent, IDC_CHILD));
        child.m_pLog = &parent.m_log;
        parent.m_log.clear();
    }
    LRESULT SendCommand(WORD wCode)
    {
        return ::SendMessage(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHILD, wCode), (LPARAM)child.m_hWnd);
    }
    LRESULT SendNotify(int nCode)
    {
        NMHDR hdr = {child.m_hWnd, IDC_CHILD, (UINT)nCode};
        return ::SendMessage(parent.m_hWnd, WM_NOTIFY, IDC_CHILD, (LPARAM)&hdr);
    }
};

TEST_F(ReflectFixture, CommandNotificationsGoToTheChildFirst)
{
    // A plain reflect handler eats the notification.
    SendCommand(EN_CHANGE);
    EXPECT_EQ((std::vector<std::string>{"child:change"}), parent.m_log);

    // An _EX reflect handler answering FALSE lets the parent's handler run as well.
    parent.m_log.clear();
    child.m_bClickResult = FALSE;
    SendCommand(BN_CLICKED);
    EXPECT_EQ((std::vector<std::string>{"child:clicked", "parent:clicked"}), parent.m_log);

    parent.m_log.clear();
    child.m_bClickResult = TRUE;
    SendCommand(BN_CLICKED);
    EXPECT_EQ((std::vector<std::string>{"child:clicked"}), parent.m_log);
}

TEST_F(ReflectFixture, NotifyReflectsWithTheChildsResult)
{
    EXPECT_EQ((LRESULT)11, SendNotify(NM_CLICK));
    EXPECT_EQ((std::vector<std::string>{"child:notify1001"}), parent.m_log);

    parent.m_log.clear();
    child.m_bClickResult = FALSE;
    EXPECT_EQ((LRESULT)22, SendNotify(NM_CLICK));
    EXPECT_EQ((std::vector<std::string>{"child:notify1001", "parent:notify"}), parent.m_log);

    // A notification nobody maps is left to the system.
    parent.m_log.clear();
    EXPECT_EQ((LRESULT)0, SendNotify(NM_RETURN));
    EXPECT_TRUE(parent.m_log.empty());
}

TEST_F(ReflectFixture, ParentColorHandlerWinsOverReflection)
{
    HBRUSH hbrChild = (HBRUSH)::GetStockObject(GRAY_BRUSH);
    HBRUSH hbrParent = (HBRUSH)::GetStockObject(BLACK_BRUSH);
    child.m_hbrReflect = hbrChild;
    parent.m_hbrParent = hbrParent;
    HDC hDC = ::GetDC(child.m_hWnd);

    // The parent's handler passes on to the base: reflected to the child, with the colour type.
    EXPECT_EQ((LRESULT)hbrChild, ::SendMessage(parent.m_hWnd, WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)child.m_hWnd));
    EXPECT_EQ((std::vector<std::string>{"child:ctlcolor6dc"}), parent.m_log);

    // A parent answering itself is never overridden by the child.
    parent.m_log.clear();
    parent.m_bOwnCtlColor = TRUE;
    EXPECT_EQ((LRESULT)hbrParent, ::SendMessage(parent.m_hWnd, WM_CTLCOLOREDIT, (WPARAM)hDC, (LPARAM)child.m_hWnd));
    EXPECT_EQ((std::vector<std::string>{"parent:ctlcolor"}), parent.m_log);

    // A child answering NULL leaves the colour to the system default.
    parent.m_log.clear();
    parent.m_bOwnCtlColor = FALSE;
    child.m_hbrReflect = NULL;
    LRESULT lDefault = ::DefWindowProc(parent.m_hWnd, WM_CTLCOLORBTN, (WPARAM)hDC, (LPARAM)child.m_hWnd);
    EXPECT_EQ(lDefault, ::SendMessage(parent.m_hWnd, WM_CTLCOLORBTN, (WPARAM)hDC, (LPARAM)child.m_hWnd));
    EXPECT_EQ((std::vector<std::string>{"child:ctlcolor3dc"}), parent.m_log);
    ::ReleaseDC(child.m_hWnd, hDC);
}

TEST_F(ReflectFixture, ScrollFromAControlIsReflected)
{
    ::SendMessage(parent.m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 17), (LPARAM)child.m_hWnd);
    EXPECT_EQ((std::vector<std::string>{"child:hscroll5/17"}), parent.m_log);
}

// ---------------------------------------------------------------------------------------------------------------
// WM_COMMAND from menus and accelerators

class CCommandWnd : public CWnd
{
public:
    std::vector<std::string> m_log;
    BOOL m_bEnableSave = TRUE;

protected:
    afx_msg void OnSave() { m_log.push_back("save"); }
    afx_msg void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnableSave); }
    afx_msg void OnRange(UINT nID) { m_log.push_back("range" + std::to_string(nID)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_COMMAND(2001, OnSave)
    ON_UPDATE_COMMAND_UI(2001, OnUpdateSave)
    ON_COMMAND_RANGE(2100, 2102, OnRange)
END_MESSAGE_MAP()

TEST(MsgMapCommands, MenuCommandsRouteUnlessDisabled)
{
    CCommandWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));

    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2001, 0), 0));
    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2102, 1), 0));   // accelerator
    EXPECT_EQ((LRESULT)0, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2103, 0), 0));

    // A command its update handler disables is swallowed, not executed.
    wnd.m_bEnableSave = FALSE;
    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2001, 0), 0));
    EXPECT_EQ((std::vector<std::string>{"save", "range2102"}), wnd.m_log);
}

} // namespace
