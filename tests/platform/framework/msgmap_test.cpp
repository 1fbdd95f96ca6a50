// Window message maps: handler arguments cracked from real messages, base-class chaining, ON_MESSAGE and
// ON_REGISTERED_MESSAGE, Default(), reflection of control notifications to the child (and when the parent still
// gets them), and WM_COMMAND routing with the update-UI check.
#include <framework/Exceptions.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>
#include <framework/Wnd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// This ID is a compile-time constant in the application range, so the map can name it directly in
// ON_MESSAGE.
const UINT WM_TEST_PLAIN = WM_APP + 1;
// The system hands this ID out at run time, so it needs ON_REGISTERED_MESSAGE instead of
// ON_MESSAGE. The call runs during static initialisation, before any test body sends the message.
const UINT WM_TEST_REGISTERED = ::RegisterWindowMessage(_T("FrameworkTestRegisteredMessage"));

// A hidden top-level window off the visible area.
BOOL CreateHidden(CWnd& wnd, LPCTSTR lpszClass = NULL)
{
    // There is no WS_VISIBLE and no parent, so nothing appears on screen. The title "test"
    // matters: the WM_SETTEXT check reads it back from a second window to show that its text was
    // left alone.
    return wnd.CreateEx(0, lpszClass, _T("test"), WS_POPUP | WS_CLIPCHILDREN, -3000, -3000, 300, 200, NULL, NULL);
}

// ---------------------------------------------------------------------------------------------------------------

class CBaseWnd : public CWnd
{
public:
    // Handlers of this class and of classes derived from it append to the same log, so its order
    // shows which map level ran first.
    std::vector<std::string> m_log;
    UINT m_nSizeType = 0;
    // The start value of -1 differs from a cracked size of 0, so a handler that never ran can be
    // told from one that received zeros.
    int m_cx = -1, m_cy = -1;
    UINT m_nKeyChar = 0, m_nKeyRep = 0, m_nKeyFlags = 0;

protected:
    // The arguments are stored without calling CWnd::OnSize; the tests look only at what was
    // cracked from the message.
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

// The second argument names the class whose map is searched when this one has no matching entry.
// CTestWnd and CSiteT reach these two entries that way.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CTestWnd : public CBaseWnd
{
public:
    std::vector<UINT> m_created;   // messages seen during creation, in order
    // Copied from m_hWnd inside OnCreate, to show that the object already owns its handle before
    // CreateEx returns.
    HWND m_hWndAtCreate = NULL;
    BOOL m_bFailCreate = FALSE;
    // Counts the calls so that the tests can require exactly one, both after a normal destroy and
    // after a failed creation.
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
    // Zero means that no timer has arrived yet; the timer test polls this field to leave its loop.
    UINT_PTR m_nTimer = 0;
    LRESULT m_lDefaultResult = 0;
    CWnd* m_pNested = NULL;   // sent a message to before Default()

    // The windows here are local objects, so this last notification only counts and must not
    // delete the object.
    void PostNcDestroy() override { ++m_nPostNcDestroy; }

protected:
    // The base result has to be passed on: answering FALSE to WM_NCCREATE would end the creation
    // before WM_CREATE is sent.
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpcs)
    {
        m_created.push_back(WM_NCCREATE);
        return CWnd::OnNcCreate(lpcs);
    }
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        m_created.push_back(WM_CREATE);
        m_hWndAtCreate = m_hWnd;
        // An answer of -1 to WM_CREATE makes the system destroy the half-made window and return no
        // handle, so CreateHidden yields FALSE. WM_CREATE is logged before this point, so the log
        // has it in both cases.
        if (m_bFailCreate)
            return -1;
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        // Logged before the base call, so the expected order is "derived:keydown", then
        // "base:keydown".
        m_log.push_back("derived:keydown");
        // The map search stops at the derived entry, so the base handler runs only because of this
        // explicit call. The log would otherwise hold one keydown line instead of two.
        CBaseWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        m_nWheelFlags = nFlags;
        m_zDelta = zDelta;
        m_ptWheel = pt;
        // The handler's TRUE travels back as the result of SendMessage, where the test compares
        // it.
        return TRUE;
    }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point)
    {
        m_nMoveFlags = nFlags;
        m_ptMove = point;
    }
    // The pointer is kept only to be compared with the address of a known window object; it is not
    // dereferenced later.
    afx_msg void OnSetFocus(CWnd* pOldWnd) { m_pFocusOld = pOldWnd; }
    afx_msg void OnCaptureChanged(CWnd* pWnd) { m_pCaptureNew = pWnd; }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        // Keeps the first ID only, since the timer goes on firing until the test kills it.
        if (m_nTimer == 0)
            m_nTimer = nIDEvent;
    }
    afx_msg LRESULT OnPlain(WPARAM wParam, LPARAM lParam)
    {
        m_wParam = wParam;
        m_lParam = lParam;
        // A value unlikely to come from default processing, so receiving it proves that this
        // handler answered.
        return 1234;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM)
    {
        // The result depends on the argument, so one check covers both directions: 21 goes in and
        // 42 comes back.
        return (LRESULT)wParam * 2;
    }
    // Neither parameter is used, because Default() takes the message and its arguments from what
    // the framework recorded for the current dispatch. The new title therefore reaches the system
    // only through that call.
    afx_msg LRESULT OnSetTextDefault(WPARAM, LPARAM)
    {
        // Default() passes the very message on (even after a nested send): the system stores the text.
        if (m_pNested != NULL)
            m_pNested->SendMessage(WM_TEST_PLAIN, 5, 6);
        // The nested send above runs a complete dispatch for another window. The recorded message
        // must be WM_SETTEXT again by now, or the title would not be stored.
        m_lDefaultResult = Default();
        return m_lDefaultResult;
    }
    DECLARE_MESSAGE_MAP()
};

// WM_KEYDOWN is mapped here and in CBaseWnd, and the entry found first wins. WM_SIZE has no entry
// here, so the search goes on to the CBaseWnd map.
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
    // This must be a fatal check, because the next two lines index the vector.
    ASSERT_GE(wnd.m_created.size(), 2u);
    EXPECT_EQ((UINT)WM_NCCREATE, wnd.m_created[0]);
    EXPECT_EQ((UINT)WM_CREATE, wnd.m_created[1]);
    // Equal handles show that m_hWnd was set before OnCreate ran and not only after CreateEx
    // returned.
    EXPECT_EQ(wnd.m_hWnd, wnd.m_hWndAtCreate);
    // The lookup must give back this very C++ object, not a temporary wrapper around the same
    // handle.
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    // The framework's own window procedure answers this query with 1, which shows that the
    // window's messages go through it.
    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_QUERYAFXWNDPROC, 0, 0));

    // DestroyWindow clears m_hWnd, so the handle is saved first to check that it also left the
    // handle map.
    HWND hWnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(NULL, wnd.m_hWnd);
    EXPECT_EQ(NULL, CWnd::FromHandlePermanent(hWnd));
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

TEST(MsgMap, FailedOnCreateFailsCreateAndCleansUp)
{
    CTestWnd wnd;
    // Has to be set before CreateHidden, because OnCreate runs inside that call.
    wnd.m_bFailCreate = TRUE;
    EXPECT_FALSE(CreateHidden(wnd));
    EXPECT_EQ(NULL, wnd.m_hWnd);
    // The object was attached to the window before OnCreate refused it, so the destruction that
    // follows still ends in one PostNcDestroy call.
    EXPECT_EQ(1, wnd.m_nPostNcDestroy);
}

// Its OnCreate leaves by an exception instead of returning -1, the second way in which a handler
// can make creation fail.
class CThrowingWnd : public CWnd
{
protected:
    afx_msg int OnCreate(LPCREATESTRUCT)
    {
        // Control leaves the handler here; the return below only satisfies the function's int
        // signature.
        AfxThrowResourceException();
        return -1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThrowingWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(MsgMap, ExceptionInAHandlerFailsCreationWithoutEscaping)
{
    CThrowingWnd wnd;
    // The exception is raised within the system's creation call and has to be turned into a failed
    // creation there. If it escaped, this expression would throw instead of giving FALSE.
    EXPECT_FALSE(CreateHidden(wnd));
    EXPECT_EQ(NULL, wnd.m_hWnd);
}

TEST(MsgMap, HandlersGetCrackedArgumentsThroughTheChain)
{
    CTestWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    // Creation sends size messages of its own, and the log comparison further down expects just
    // the entries made from here on.
    wnd.m_log.clear();

    // Inherited from the base map.
    ::SendMessage(wnd.m_hWnd, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    EXPECT_EQ((UINT)SIZE_MAXIMIZED, wnd.m_nSizeType);
    // The width is the low word of lParam and the height the high word, so MAKELPARAM(640, 480)
    // gives cx 640 and cy 480.
    EXPECT_EQ(640, wnd.m_cx);
    EXPECT_EQ(480, wnd.m_cy);

    // Overridden in the derived map (which then calls the base handler itself).
    ::SendMessage(wnd.m_hWnd, WM_KEYDOWN, VK_F5, MAKELPARAM(3, 0x4041));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. "base:size" is still there from the WM_SIZE sent above.
    EXPECT_EQ((std::vector<std::string>{"base:size", "derived:keydown", "base:keydown"}), wnd.m_log);
    EXPECT_EQ((UINT)VK_F5, wnd.m_nKeyChar);
    EXPECT_EQ(3u, wnd.m_nKeyRep);
    // lParam is 0x40410003 here: the low word gives the repeat count 3 and the whole high word
    // arrives as the flags 0x4041.
    EXPECT_EQ(0x4041u, wnd.m_nKeyFlags);

    // Wheel: flags in the low word, signed delta in the high word, a signed screen point.
    EXPECT_EQ((LRESULT)TRUE, ::SendMessage(wnd.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, (WORD)(short)-240),
                                           MAKELPARAM((WORD)(short)-15, 700)));
    EXPECT_EQ((UINT)MK_CONTROL, wnd.m_nWheelFlags);
    // As a WORD, -240 is 0xFF10. Only reading the high word as a signed short gives -240 again;
    // unsigned it would be 65296.
    EXPECT_EQ(-240, wnd.m_zDelta);
    // The coordinates need the same sign handling: -15 is sent as 0xFFF1 and would turn into 65521
    // without it. Negative values are normal for screens to the left of the primary one.
    EXPECT_EQ(CPoint(-15, 700), wnd.m_ptWheel);

    ::SendMessage(wnd.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM((WORD)(short)-2, 33));
    EXPECT_EQ((UINT)(MK_LBUTTON | MK_SHIFT), wnd.m_nMoveFlags);
    EXPECT_EQ(CPoint(-2, 33), wnd.m_ptMove);

    // Window arguments become objects: the permanent one for framework windows.
    CTestWnd other;
    ASSERT_TRUE(CreateHidden(other));
    ::SendMessage(wnd.m_hWnd, WM_SETFOCUS, (WPARAM)other.m_hWnd, 0);
    // The message is sent by hand, so the real focus does not move. Comparing addresses shows that
    // the handle was looked up and resolved to the existing object.
    EXPECT_EQ(&other, wnd.m_pFocusOld);
    ::SendMessage(wnd.m_hWnd, WM_CAPTURECHANGED, 0, (LPARAM)other.m_hWnd);   // the new window is in lParam
    EXPECT_EQ(&other, wnd.m_pCaptureNew);

    EXPECT_EQ((LRESULT)1234, ::SendMessage(wnd.m_hWnd, WM_TEST_PLAIN, 7, 9));
    EXPECT_EQ((WPARAM)7, wnd.m_wParam);
    EXPECT_EQ((LPARAM)9, wnd.m_lParam);
    // The registered ID goes through the same dispatch as the plain one, with wParam doubled: 21 *
    // 2 = 42.
    EXPECT_EQ((LRESULT)42, ::SendMessage(wnd.m_hWnd, WM_TEST_REGISTERED, 21, 0));

    // From here on, WM_SETTEXT to wnd first sends WM_TEST_PLAIN to the other window, and only then
    // calls Default().
    wnd.m_pNested = &other;
    EXPECT_TRUE(::SetWindowText(wnd.m_hWnd, _T("stored by Default")));
    // This is what Default() returned inside the handler, so the system's answer to WM_SETTEXT
    // came back through it.
    EXPECT_EQ((LRESULT)TRUE, wnd.m_lDefaultResult);
    // Proves that the nested message really arrived in between; without that, the text checks
    // below would say nothing about nesting.
    EXPECT_EQ((WPARAM)5, other.m_wParam);
    CString strText;
    wnd.GetWindowText(strText);
    EXPECT_STREQ(_T("stored by Default"), (LPCTSTR)strText);
    other.GetWindowText(strText);
    // The other window keeps its creation title, so Default() acted on the window whose handler
    // called it and not on the one that was dispatched last.
    EXPECT_STREQ(_T("test"), (LPCTSTR)strText);
}

// A message map on a class template over its window base (as site classes mixed into frames have).
template <class TBase>
class CSiteT : public TBase
{
public:
    // Counts the calls at the template level, apart from the "base:size" entries logged by the
    // base class.
    int m_nSized = 0;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        ++m_nSized;
        // Both levels map WM_SIZE, so the base handler must be called by hand. TBase must
        // therefore supply an OnSize with this signature that is accessible to derived classes.
        TBase::OnSize(nType, cx, cy);
    }
    DECLARE_MESSAGE_MAP()
};

// The second argument is the template's parameter name and the third is the base whose map comes
// next. The parameter is itself the base here, so TBase stands in both places.
BEGIN_TEMPLATE_MESSAGE_MAP(CSiteT, TBase, TBase)
    ON_WM_SIZE()
END_MESSAGE_MAP()

TEST(MsgMap, TemplateMapsChainToTheirBase)
{
    CSiteT<CBaseWnd> wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    wnd.m_log.clear();   // creation itself sizes the window
    wnd.m_nSized = 0;
    ::SendMessage(wnd.m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 20));
    ::SendMessage(wnd.m_hWnd, WM_KEYDOWN, 'K', 1);
    EXPECT_EQ(1, wnd.m_nSized);
    // The two entries arrive by different ways: "base:size" through the explicit call in
    // CSiteT::OnSize, "base:keydown" through the map chain, as CSiteT has no entry for that key
    // message.
    EXPECT_EQ((std::vector<std::string>{"base:size", "base:keydown"}), wnd.m_log);
    EXPECT_EQ(10, wnd.m_cx);
}

TEST(MsgMap, TimersReachOnTimer)
{
    CTestWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    // The timer belongs to the window, so it keeps the requested ID 77 and fires about every 10
    // ms. A fatal check avoids waiting for a timer that does not exist.
    ASSERT_EQ((UINT_PTR)77, wnd.SetTimer(77, 10));
    DWORD dwStart = ::GetTickCount();
    MSG msg;
    // Subtracting unsigned tick counts stays correct when the counter wraps round to zero. The 30
    // second limit ends the loop if no timer message comes.
    while (wnd.m_nTimer == 0 && ::GetTickCount() - dwStart < 30000) {
        // WM_TIMER is delivered only to a thread that reads its queue. PeekMessage returns at once
        // when the queue is empty, where GetMessage would block and keep the time limit from being
        // tested.
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        ::Sleep(5);
    }
    // Stopping the timer succeeds only if it still exists under this ID, so this also confirms
    // that it was running.
    EXPECT_TRUE(wnd.KillTimer(77));
    EXPECT_EQ((UINT_PTR)77, wnd.m_nTimer);
}

// ---------------------------------------------------------------------------------------------------------------
// Reflection

const UINT IDC_CHILD = 1001;

// A control whose map holds reflect entries: notifications sent to the parent come back here
// first. Each handler writes its arguments into the log, and most entries carry the numbers to
// compare.
class CReflectChild : public CWnd
{
public:
    // Points at the parent's log so that entries of both windows share one order. The handlers use
    // it unchecked, so it must be set before the first reflected message arrives.
    std::vector<std::string>* m_pLog = NULL;
    BOOL m_bClickResult = TRUE;   // the _EX reflect handlers: TRUE eats the notification
    // The brush returned to the parent's colour message; NULL means that the child gives no
    // answer.
    HBRUSH m_hbrReflect = NULL;

protected:
    afx_msg BOOL OnReflectClicked()
    {
        m_pLog->push_back("child:clicked");
        // TRUE ends the routing at the child, while FALSE lets it go on to the parent's own
        // ON_BN_CLICKED entry.
        return m_bClickResult;
    }
    // The plain form has no return value, so it cannot pass the notification on: the parent's
    // OnChildChange stays silent when this runs.
    afx_msg void OnReflectChange() { m_pLog->push_back("child:change"); }
    afx_msg BOOL OnReflectNotify(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // The ID comes out of the NMHDR, not from the window, so an entry such as
        // "child:notify1001" also shows that the structure came through intact.
        m_pLog->push_back("child:notify" + std::to_string(pNMHDR->idFrom));
        *pResult = 11;
        // The value 11 is written above in both cases. It is the final result only when this
        // returns TRUE; otherwise the parent's handler overwrites it.
        return m_bClickResult;
    }
    // The reflect macro takes no arguments and binds to this exact name, which has no "On" prefix.
    // The same holds for VKeyToItem and HScroll below.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        // The type is a small number derived from the message, such as 6 for WM_CTLCOLORSTATIC.
        // The suffix "dc" is added only when a device context object was passed.
        m_pLog->push_back("child:ctlcolor" + std::to_string(nCtlColor) + (pDC != NULL ? "dc" : ""));
        return m_hbrReflect;
    }
    afx_msg int VKeyToItem(UINT nKey, UINT nIndex)
    {
        m_pLog->push_back("child:vkey" + std::to_string(nKey) + "/" + std::to_string(nIndex));
        // A negative answer that the test expects to see unchanged as the result of the message
        // sent to the parent.
        return -2;
    }
    // There is no scroll bar argument as in an OnHScroll handler, because the control concerned is
    // this object.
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
    ON_WM_VKEYTOITEM_REFLECT()
END_MESSAGE_MAP()

class CReflectParent : public CWnd
{
public:
    // Shared with the child, whose m_pLog points here; this is what lets one comparison check the
    // order across both windows.
    std::vector<std::string> m_log;
    BOOL m_bOwnCtlColor = FALSE;
    HBRUSH m_hbrParent = NULL;

protected:
    afx_msg void OnChildClicked() { m_log.push_back("parent:clicked"); }
    afx_msg void OnChildChange() { m_log.push_back("parent:change"); }
    afx_msg void OnChildNotifyClick(NMHDR*, LRESULT* pResult)
    {
        // The result 22 set below differs from the child's 11, so the value that SendNotify
        // returns tells whose answer won.
        m_log.push_back("parent:notify");
        *pResult = 22;
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        // Reflection of colour messages happens in the base handler, so the child is asked only if
        // this call is made.
        if (!m_bOwnCtlColor)
            return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
        m_log.push_back("parent:ctlcolor");
        return m_hbrParent;
    }
    DECLARE_MESSAGE_MAP()
};

// The entries match on notification code and control ID together, so they answer only for
// IDC_CHILD. The colour entry has no ID and serves every control.
BEGIN_MESSAGE_MAP(CReflectParent, CWnd)
    ON_BN_CLICKED(IDC_CHILD, OnChildClicked)
    ON_EN_CHANGE(IDC_CHILD, OnChildChange)
    ON_NOTIFY(NM_CLICK, IDC_CHILD, OnChildNotifyClick)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

struct ReflectFixture : public ::testing::Test {
    // The parent is declared before the child, so the child is destroyed first and its m_pLog
    // never outlives the log it points to.
    CReflectParent parent;
    CReflectChild child;
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // both windows.
        ASSERT_TRUE(CreateHidden(parent));
        ASSERT_TRUE(child.Create(NULL, _T("child"), WS_VISIBLE, CRect(0, 0, 50, 20), &parent, IDC_CHILD));
        // Set before any test sends a notification, as the child's handlers write through this
        // pointer without checking it.
        child.m_pLog = &parent.m_log;
        // The tests compare the whole log, so anything recorded while the windows were being
        // created has to go.
        parent.m_log.clear();
    }
    LRESULT SendCommand(WORD wCode)
    {
        // The ID is the low word and the code the high word. The child's handle in lParam marks
        // this as a control notification; a menu command has zero there.
        return ::SendMessage(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHILD, wCode), (LPARAM)child.m_hWnd);
    }
    LRESULT SendNotify(int nCode)
    {
        // The common control codes are negative, but the structure's field is unsigned, hence the
        // cast. The structure may live on the stack because SendMessage returns only after the
        // handlers have finished.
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
    // BN_CLICKED is 0, so wParam is just 1001, the same as for a menu command with that ID. Only
    // the child's handle in lParam tells the two apart.
    SendCommand(BN_CLICKED);
    EXPECT_EQ((std::vector<std::string>{"child:clicked", "parent:clicked"}), parent.m_log);

    parent.m_log.clear();
    child.m_bClickResult = TRUE;
    SendCommand(BN_CLICKED);
    EXPECT_EQ((std::vector<std::string>{"child:clicked"}), parent.m_log);
}

TEST_F(ReflectFixture, NotifyReflectsWithTheChildsResult)
{
    // The 11 that the child stored through pResult becomes the return value of WM_NOTIFY, and the
    // parent's handler is not called.
    EXPECT_EQ((LRESULT)11, SendNotify(NM_CLICK));
    EXPECT_EQ((std::vector<std::string>{"child:notify1001"}), parent.m_log);

    parent.m_log.clear();
    child.m_bClickResult = FALSE;
    // Both handlers write the result in turn, 11 and then 22, and the last one counts.
    EXPECT_EQ((LRESULT)22, SendNotify(NM_CLICK));
    EXPECT_EQ((std::vector<std::string>{"child:notify1001", "parent:notify"}), parent.m_log);

    // A notification nobody maps is left to the system.
    parent.m_log.clear();
    EXPECT_EQ((LRESULT)0, SendNotify(NM_RETURN));
    EXPECT_TRUE(parent.m_log.empty());
}

TEST_F(ReflectFixture, ParentColorHandlerWinsOverReflection)
{
    // Two different stock brushes, so the returned handle identifies who answered. Stock objects
    // need no deleting.
    HBRUSH hbrChild = (HBRUSH)::GetStockObject(GRAY_BRUSH);
    HBRUSH hbrParent = (HBRUSH)::GetStockObject(BLACK_BRUSH);
    child.m_hbrReflect = hbrChild;
    parent.m_hbrParent = hbrParent;
    HDC hDC = ::GetDC(child.m_hWnd);

    // The parent's handler passes on to the base: reflected to the child, with the colour type.
    EXPECT_EQ((LRESULT)hbrChild, ::SendMessage(parent.m_hWnd, WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)child.m_hWnd));
    // The 6 is the distance of WM_CTLCOLORSTATIC from the first colour message: 0x138 - 0x132. The
    // parent logs nothing, as its handler goes straight to the base.
    EXPECT_EQ((std::vector<std::string>{"child:ctlcolor6dc"}), parent.m_log);

    // A parent answering itself is never overridden by the child.
    parent.m_log.clear();
    parent.m_bOwnCtlColor = TRUE;
    EXPECT_EQ((LRESULT)hbrParent, ::SendMessage(parent.m_hWnd, WM_CTLCOLOREDIT, (WPARAM)hDC, (LPARAM)child.m_hWnd));
    // Once the parent does not call its base, no reflection takes place, so no "child:" entry
    // appears.
    EXPECT_EQ((std::vector<std::string>{"parent:ctlcolor"}), parent.m_log);

    // A child answering NULL leaves the colour to the system default.
    parent.m_log.clear();
    parent.m_bOwnCtlColor = FALSE;
    child.m_hbrReflect = NULL;
    // The default brush depends on the system, so it is fetched with the same arguments instead of
    // being written down. This direct call bypasses the framework, which is why the log below has
    // one entry and not two.
    LRESULT lDefault = ::DefWindowProc(parent.m_hWnd, WM_CTLCOLORBTN, (WPARAM)hDC, (LPARAM)child.m_hWnd);
    EXPECT_EQ(lDefault, ::SendMessage(parent.m_hWnd, WM_CTLCOLORBTN, (WPARAM)hDC, (LPARAM)child.m_hWnd));
    EXPECT_EQ((std::vector<std::string>{"child:ctlcolor3dc"}), parent.m_log);
    ::ReleaseDC(child.m_hWnd, hDC);
}

TEST_F(ReflectFixture, ScrollAndListKeysFromAControlAreReflected)
{
    ::SendMessage(parent.m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 17), (LPARAM)child.m_hWnd);
    EXPECT_EQ((LRESULT)-2, ::SendMessage(parent.m_hWnd, WM_VKEYTOITEM, MAKEWPARAM(VK_HOME, 4), (LPARAM)child.m_hWnd));
    // The numbers are SB_THUMBTRACK as 5 with position 17, then VK_HOME as 36 with index 4. In
    // both messages the first value is the low word of wParam and the second the high word.
    EXPECT_EQ((std::vector<std::string>{"child:hscroll5/17", "child:vkey36/4"}), parent.m_log);
}

// ---------------------------------------------------------------------------------------------------------------
// WM_COMMAND from menus and accelerators

class CCommandWnd : public CWnd
{
public:
    std::vector<std::string> m_log;
    // Read by OnUpdateSave, so changing it switches command 2001 on or off for the next message.
    BOOL m_bEnableSave = TRUE;

protected:
    afx_msg void OnSave() { m_log.push_back("save"); }
    // Routing a command asks this handler for the state first, so it decides whether OnSave runs
    // and does not only affect how a menu looks.
    afx_msg void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnableSave); }
    // One handler serves all IDs of the range and can tell them apart only by its argument.
    afx_msg void OnRange(UINT nID) { m_log.push_back("range" + std::to_string(nID)); }
    DECLARE_MESSAGE_MAP()
};

// Only 2001 has an update entry; the commands of the range run without one. Both ends of the
// range, 2100 and 2102, belong to it.
BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_COMMAND(2001, OnSave)
    ON_UPDATE_COMMAND_UI(2001, OnUpdateSave)
    ON_COMMAND_RANGE(2100, 2102, OnRange)
END_MESSAGE_MAP()

TEST(MsgMapCommands, MenuCommandsRouteUnlessDisabled)
{
    CCommandWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));

    // With lParam zero the message does not come from a control. A result of 1 means that the
    // command was handled.
    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2001, 0), 0));
    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2102, 1), 0));   // accelerator
    // 2103 lies one past the end of the range and has no entry, so the result 0 reports it as not
    // handled.
    EXPECT_EQ((LRESULT)0, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2103, 0), 0));

    // A command its update handler disables is swallowed, not executed.
    wnd.m_bEnableSave = FALSE;
    // The result is still 1, as for a command that ran, so only the log shows that OnSave was not
    // called.
    EXPECT_EQ((LRESULT)1, ::SendMessage(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(2001, 0), 0));
    EXPECT_EQ((std::vector<std::string>{"save", "range2102"}), wnd.m_log);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Every ON_WM_* entry: the macro compiles against the handler signature, and the dispatcher cracks the message
// into the documented arguments.

namespace
{

std::string Hex(UINT_PTR v)
{
    char sz[32];
    // Widening to 64 bits lets one format fit both pointer sizes; 16 digits and the terminator fit
    // easily into 32 characters. The output is lower case without a prefix, so 0xC039 becomes
    // "c039".
    snprintf(sz, sizeof(sz), "%llx", (unsigned long long)v);
    return sz;
}

std::string Pt(CPoint pt)
{
    // Coordinates are printed signed, so a point that lost its sign would show up as 65529 instead
    // of -7.
    return std::to_string(pt.x) + "," + std::to_string(pt.y);
}

// Each handler turns its arguments into one line of text in m_last, so a table of expected strings
// can check many different signatures. The handlers do not call their base versions, which keeps
// the window unchanged while the table runs.
class CAllWnd : public CWnd
{
public:
    std::string m_last;
    // These three handles are filled in by the test after creation, and the helpers below compare
    // against them. Messages during creation may run handlers before they are set.
    HWND m_hWndOther = NULL;
    HMENU m_hMenu = NULL;
    HDC m_hDC = NULL;

    // Compares handles, not object addresses, so it also accepts a temporary wrapper for the other
    // window. "null" is kept apart from "?", which marks an unexpected window.
    std::string W(CWnd* pWnd) const { return pWnd == NULL ? "null" : pWnd->m_hWnd == m_hWndOther ? "other" : "?"; }
    std::string M(CMenu* pMenu) const { return pMenu != NULL && pMenu->m_hMenu == m_hMenu ? "menu" : "?"; }
    std::string D(CDC* pDC) const { return pDC != NULL && pDC->m_hDC == m_hDC ? "dc" : "?"; }
    void Set(const std::string& s) { m_last = s; }

protected:
    // Since CWnd::OnClose is not called, the window survives the WM_CLOSE row and can serve the
    // rows after it.
    afx_msg void OnClose() { Set("Close"); }
    afx_msg void OnMove(int x, int y) { Set("Move " + std::to_string(x) + " " + std::to_string(y)); }
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect) { Set("Sizing " + std::to_string(fwSide) + " " + std::to_string(pRect->right)); }
    afx_msg void OnMoving(UINT fwSide, LPRECT pRect) { Set("Moving " + std::to_string(fwSide) + " " + std::to_string(pRect->left)); }
    afx_msg void OnEnterSizeMove() { Set("EnterSizeMove"); }
    afx_msg void OnExitSizeMove() { Set("ExitSizeMove"); }
    afx_msg void OnWindowPosChanging(WINDOWPOS* p) { Set("PosChanging " + std::to_string(p->cx)); }
    afx_msg void OnWindowPosChanged(WINDOWPOS* p) { Set("PosChanged " + std::to_string(p->cy)); }
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* p) { Set("MinMax " + std::to_string(p->ptMaxSize.x)); }
    // The index arrives as a WPARAM and must become a signed int again, so that GWL_STYLE reads as
    // -16. This one prints styleNew and the next one styleOld, so swapped fields would be noticed.
    afx_msg void OnStyleChanging(int n, LPSTYLESTRUCT p) { Set("StyleChanging " + std::to_string(n) + " " + Hex(p->styleNew)); }
    afx_msg void OnStyleChanged(int n, LPSTYLESTRUCT p) { Set("StyleChanged " + std::to_string(n) + " " + Hex(p->styleOld)); }
    afx_msg void OnPaint() { Set("Paint"); }
    // A BOOL result of 77 instead of TRUE shows that the dispatcher passes the number on
    // unchanged. OnNcActivate returns 5 for the same purpose.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC) { Set("Erase " + D(pDC)); return 77; }
    afx_msg void OnNcCalcSize(BOOL b, NCCALCSIZE_PARAMS* p) { Set("NcCalc " + std::to_string(b) + " " + std::to_string(p->rgrc[0].bottom)); }
    afx_msg void OnNcPaint() { Set("NcPaint"); }
    afx_msg LRESULT OnNcHitTest(CPoint pt) { Set("NcHit " + Pt(pt)); return HTCAPTION; }
    afx_msg BOOL OnNcActivate(BOOL b) { Set("NcActivate " + std::to_string(b)); return 5; }
    afx_msg void OnNcMouseMove(UINT n, CPoint pt) { Set("NcMouseMove " + std::to_string(n) + " " + Pt(pt)); }
    afx_msg void OnNcLButtonDown(UINT n, CPoint pt) { Set("NcLDown " + std::to_string(n) + " " + Pt(pt)); }
    afx_msg void OnNcLButtonUp(UINT n, CPoint) { Set("NcLUp " + std::to_string(n)); }
    afx_msg void OnNcLButtonDblClk(UINT n, CPoint) { Set("NcLDbl " + std::to_string(n)); }
    afx_msg void OnNcRButtonDown(UINT n, CPoint) { Set("NcRDown " + std::to_string(n)); }
    afx_msg void OnNcRButtonUp(UINT n, CPoint) { Set("NcRUp " + std::to_string(n)); }
    afx_msg void OnNcRButtonDblClk(UINT n, CPoint) { Set("NcRDbl " + std::to_string(n)); }
    afx_msg void OnNcMButtonDown(UINT n, CPoint) { Set("NcMDown " + std::to_string(n)); }
    afx_msg void OnNcMButtonUp(UINT n, CPoint) { Set("NcMUp " + std::to_string(n)); }
    afx_msg void OnNcMButtonDblClk(UINT n, CPoint) { Set("NcMDbl " + std::to_string(n)); }
    afx_msg void OnNcMouseHover(UINT n, CPoint pt) { Set("NcHover " + std::to_string(n) + " " + Pt(pt)); }
    afx_msg void OnNcMouseLeave() { Set("NcLeave"); }
    afx_msg void OnKillFocus(CWnd* p) { Set("KillFocus " + W(p)); }
    afx_msg void OnLButtonDown(UINT n, CPoint pt) { Set("LDown " + std::to_string(n) + " " + Pt(pt)); }
    afx_msg void OnLButtonUp(UINT n, CPoint pt) { Set("LUp " + std::to_string(n) + " " + Pt(pt)); }
    afx_msg void OnLButtonDblClk(UINT n, CPoint) { Set("LDbl " + std::to_string(n)); }
    afx_msg void OnRButtonDown(UINT n, CPoint) { Set("RDown " + std::to_string(n)); }
    afx_msg void OnRButtonUp(UINT n, CPoint) { Set("RUp " + std::to_string(n)); }
    afx_msg void OnRButtonDblClk(UINT n, CPoint) { Set("RDbl " + std::to_string(n)); }
    afx_msg void OnMButtonDown(UINT n, CPoint) { Set("MDown " + std::to_string(n)); }
    afx_msg void OnMButtonUp(UINT n, CPoint) { Set("MUp " + std::to_string(n)); }
    afx_msg void OnMButtonDblClk(UINT n, CPoint) { Set("MDbl " + std::to_string(n)); }
    // The dispatcher splits wParam in two: key flags from the low word, button number from the
    // high word. The handler is void, yet the table expects TRUE, which the dispatcher has to
    // supply.
    afx_msg void OnXButtonDown(UINT n, UINT b, CPoint pt) { Set("XDown " + std::to_string(n) + " " + std::to_string(b) + " " + Pt(pt)); }
    afx_msg void OnXButtonUp(UINT n, UINT b, CPoint) { Set("XUp " + std::to_string(n) + " " + std::to_string(b)); }
    afx_msg void OnXButtonDblClk(UINT n, UINT b, CPoint) { Set("XDbl " + std::to_string(n) + " " + std::to_string(b)); }
    afx_msg void OnMouseHWheel(UINT n, short z, CPoint pt) { Set("HWheel " + std::to_string(n) + " " + std::to_string(z) + " " + Pt(pt)); }
    afx_msg void OnMouseHover(UINT n, CPoint pt) { Set("Hover " + std::to_string(n) + " " + Pt(pt)); }
    afx_msg void OnMouseLeave() { Set("Leave"); }
    // The message number is printed in hexadecimal: WM_LBUTTONDOWN in the high word of lParam
    // appears as "201".
    afx_msg int OnMouseActivate(CWnd* p, UINT nHit, UINT msg) { Set("MouseActivate " + W(p) + " " + std::to_string(nHit) + " " + Hex(msg)); return MA_NOACTIVATE; }
    afx_msg BOOL OnSetCursor(CWnd* p, UINT nHit, UINT msg) { Set("SetCursor " + W(p) + " " + std::to_string(nHit) + " " + Hex(msg)); return TRUE; }
    afx_msg void OnContextMenu(CWnd* p, CPoint pt) { Set("ContextMenu " + W(p) + " " + Pt(pt)); }
    afx_msg void OnKeyUp(UINT c, UINT r, UINT f) { Set("KeyUp " + std::to_string(c) + " " + std::to_string(r) + " " + Hex(f)); }
    afx_msg void OnChar(UINT c, UINT r, UINT f) { Set("Char " + std::to_string(c) + " " + std::to_string(r) + " " + Hex(f)); }
    afx_msg void OnDeadChar(UINT c, UINT, UINT) { Set("DeadChar " + std::to_string(c)); }
    afx_msg void OnSysKeyDown(UINT c, UINT, UINT f) { Set("SysKeyDown " + std::to_string(c) + " " + Hex(f)); }
    afx_msg void OnSysKeyUp(UINT c, UINT, UINT) { Set("SysKeyUp " + std::to_string(c)); }
    afx_msg void OnSysChar(UINT c, UINT, UINT) { Set("SysChar " + std::to_string(c)); }
    afx_msg void OnSysDeadChar(UINT c, UINT, UINT) { Set("SysDeadChar " + std::to_string(c)); }
    afx_msg UINT OnGetDlgCode() { Set("GetDlgCode"); return DLGC_WANTALLKEYS; }
    // The pointer is tested for NULL only. A zero lParam means the window's own scroll bar, and a
    // handle there means a separate control.
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* p) { Set("VScroll " + std::to_string(code) + " " + std::to_string(pos) + " " + (p == NULL ? "null" : "bar")); }
    // One entry receives the whole family of colour messages and tells them apart by number: 2 for
    // the list box row and 4 for the dialog row.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* p, UINT n) { Set("CtlColor " + D(pDC) + " " + W(p) + " " + std::to_string(n)); return (HBRUSH)::GetStockObject(WHITE_BRUSH); }
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT p) { Set("DrawItem " + std::to_string(id) + " " + std::to_string(p->itemID)); }
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT p) { Set("MeasureItem " + std::to_string(id)); p->itemHeight = 21; }
    afx_msg int OnCompareItem(int id, LPCOMPAREITEMSTRUCT) { Set("CompareItem " + std::to_string(id)); return -1; }
    afx_msg void OnDeleteItem(int id, LPDELETEITEMSTRUCT p) { Set("DeleteItem " + std::to_string(id) + " " + std::to_string(p->itemID)); }
    afx_msg void OnParentNotify(UINT msg, LPARAM l) { Set("ParentNotify " + Hex(msg) + " " + Hex(l)); }
    // The cast lets W() read m_hWnd through a CListBox pointer. It relies on the CWnd part lying
    // at the start of that object.
    afx_msg int OnVKeyToItem(UINT k, CListBox* p, UINT i) { Set("VKeyToItem " + std::to_string(k) + " " + W(reinterpret_cast<CWnd*>(p)) + " " + std::to_string(i)); return -2; }
    afx_msg int OnCharToItem(UINT c, CListBox* p, UINT i) { Set("CharToItem " + std::to_string(c) + " " + W(reinterpret_cast<CWnd*>(p)) + " " + std::to_string(i)); return 4; }
    afx_msg void OnEnterIdle(UINT n, CWnd* p) { Set("EnterIdle " + std::to_string(n) + " " + W(p)); }
    // Looking at the first character only works for both narrow and wide text, and still shows
    // that lParam arrived as a string pointer.
    afx_msg void OnSettingChange(UINT f, LPCTSTR s) { Set("SettingChange " + std::to_string(f) + " " + (s != NULL && s[0] == 'W' ? "W" : "?")); }
    afx_msg void OnSysColorChange() { Set("SysColorChange"); }
    afx_msg void OnTimeChange() { Set("TimeChange"); }
    afx_msg LRESULT OnThemeChanged() { Set("ThemeChanged"); return 3; }
    afx_msg void OnCancelMode() { Set("CancelMode"); }
    afx_msg void OnEnable(BOOL b) { Set("Enable " + std::to_string(b)); }
    afx_msg void OnActivate(UINT n, CWnd* p, BOOL bMin) { Set("Activate " + std::to_string(n) + " " + W(p) + " " + std::to_string(bMin)); }
    afx_msg void OnActivateApp(BOOL b, DWORD tid) { Set("ActivateApp " + std::to_string(b) + " " + std::to_string(tid)); }
    afx_msg void OnShowWindow(BOOL b, UINT n) { Set("ShowWindow " + std::to_string(b) + " " + std::to_string(n)); }
    // Without a call to the base, the SC_CLOSE row only records its arguments and does not close
    // the window.
    afx_msg void OnSysCommand(UINT id, LPARAM l) { Set("SysCommand " + Hex(id) + " " + Hex(l)); }
    afx_msg void OnInitMenu(CMenu* p) { Set("InitMenu " + M(p)); }
    afx_msg void OnInitMenuPopup(CMenu* p, UINT n, BOOL bSys) { Set("InitMenuPopup " + M(p) + " " + std::to_string(n) + " " + std::to_string(bSys)); }
    afx_msg void OnMenuSelect(UINT id, UINT f, HMENU h) { Set("MenuSelect " + std::to_string(id) + " " + Hex(f) + " " + (h == m_hMenu ? "menu" : "?")); }
    // Both halves of the answer are set, so the table can check that the full LRESULT comes back
    // and not just its low word.
    afx_msg LRESULT OnMenuChar(UINT c, UINT f, CMenu* p) { Set("MenuChar " + std::to_string(c) + " " + Hex(f) + " " + M(p)); return MAKELRESULT(2, MNC_EXECUTE); }
    afx_msg BOOL OnHelpInfo(HELPINFO* p) { Set("HelpInfo " + std::to_string(p->iCtrlId)); return TRUE; }
    afx_msg void OnDropFiles(HDROP h) { Set("DropFiles " + Hex((UINT_PTR)h)); }
    afx_msg BOOL OnQueryEndSession() { Set("QueryEndSession"); return TRUE; }
    afx_msg void OnEndSession(BOOL b) { Set("EndSession " + std::to_string(b)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAllWnd, CWnd)
    ON_WM_CLOSE()
    ON_WM_MOVE()
    ON_WM_SIZING()
    ON_WM_MOVING()
    ON_WM_ENTERSIZEMOVE()
    ON_WM_EXITSIZEMOVE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_GETMINMAXINFO()
    ON_WM_STYLECHANGING()
    ON_WM_STYLECHANGED()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCHITTEST()
    ON_WM_NCACTIVATE()
    ON_WM_NCMOUSEMOVE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONUP()
    ON_WM_NCLBUTTONDBLCLK()
    ON_WM_NCRBUTTONDOWN()
    ON_WM_NCRBUTTONUP()
    ON_WM_NCRBUTTONDBLCLK()
    ON_WM_NCMBUTTONDOWN()
    ON_WM_NCMBUTTONUP()
    ON_WM_NCMBUTTONDBLCLK()
    ON_WM_NCMOUSEHOVER()
    ON_WM_NCMOUSELEAVE()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MBUTTONDBLCLK()
    ON_WM_XBUTTONDOWN()
    ON_WM_XBUTTONUP()
    ON_WM_XBUTTONDBLCLK()
    ON_WM_MOUSEHWHEEL()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_SETCURSOR()
    ON_WM_CONTEXTMENU()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_DEADCHAR()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSKEYUP()
    ON_WM_SYSCHAR()
    ON_WM_SYSDEADCHAR()
    ON_WM_GETDLGCODE()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_PARENTNOTIFY()
    ON_WM_VKEYTOITEM()
    ON_WM_CHARTOITEM()
    ON_WM_ENTERIDLE()
    ON_WM_SETTINGCHANGE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_TIMECHANGE()
    ON_WM_THEMECHANGED()
    ON_WM_CANCELMODE()
    ON_WM_ENABLE()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_SHOWWINDOW()
    ON_WM_SYSCOMMAND()
    ON_WM_INITMENU()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_MENUCHAR()
    ON_WM_HELPINFO()
    ON_WM_DROPFILES()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
END_MESSAGE_MAP()

TEST(MsgMapSignatures, EveryEntryCracksItsMessage)
{
    CAllWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    CWnd other;
    ASSERT_TRUE(CreateHidden(other));
    // The handles exist only after creation, and they must be stored before the table is built,
    // because its rows copy m_hMenu and m_hDC.
    wnd.m_hWndOther = other.m_hWnd;
    wnd.m_hMenu = ::CreatePopupMenu();
    wnd.m_hDC = ::GetDC(wnd.m_hWnd);

    // All four sides differ, so printing one of them shows whether the right field was read: right
    // is 30 and left is 1.
    RECT rc = {1, 2, 30, 40};
    WINDOWPOS wp = {};
    wp.cx = 55;
    wp.cy = 66;
    MINMAXINFO mmi = {};
    mmi.ptMaxSize.x = 800;
    // The old style comes first in this structure, so WM_STYLECHANGING must show 20 and
    // WM_STYLECHANGED must show 10.
    STYLESTRUCT ss = {0x10, 0x20};
    NCCALCSIZE_PARAMS ncp = {};
    ncp.rgrc[0].bottom = 99;
    DRAWITEMSTRUCT dis = {};
    dis.itemID = 4;
    MEASUREITEMSTRUCT mis = {};
    COMPAREITEMSTRUCT cis = {};
    DELETEITEMSTRUCT delis = {};
    delis.itemID = 8;
    HELPINFO hi = {};
    hi.cbSize = sizeof(hi);
    hi.iCtrlId = 12;
    LPARAM lOther = (LPARAM)other.m_hWnd;
    WPARAM wOther = (WPARAM)other.m_hWnd;
    // The low word is 0xFFF9 and the high word 9. Rows that use it expect "-7 9" or "-7,9", which
    // needs sign extension of each half.
    LPARAM lNeg = MAKELPARAM((WORD)(short)-7, 9);

    // A row gives a message, the text its handler must build and the result. For example,
    // MAKEWPARAM(MK_XBUTTON1, XBUTTON1) with lNeg gives "XDown 32 1 -7,9", and MAKELPARAM(1, 2)
    // printed whole gives "20001".
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        const char* pszExpected;
        LRESULT lExpected;   // checked when not -99
    } cases[] = {
        {WM_CLOSE, 0, 0, "Close", 0},
        {WM_MOVE, 0, lNeg, "Move -7 9", 0},
        {WM_SIZING, WMSZ_RIGHT, (LPARAM)&rc, "Sizing 2 30", TRUE},
        {WM_MOVING, WMSZ_LEFT, (LPARAM)&rc, "Moving 1 1", TRUE},
        {WM_ENTERSIZEMOVE, 0, 0, "EnterSizeMove", 0},
        {WM_EXITSIZEMOVE, 0, 0, "ExitSizeMove", 0},
        {WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp, "PosChanging 55", 0},
        {WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp, "PosChanged 66", 0},
        {WM_GETMINMAXINFO, 0, (LPARAM)&mmi, "MinMax 800", 0},
        {WM_STYLECHANGING, (WPARAM)GWL_STYLE, (LPARAM)&ss, "StyleChanging -16 20", 0},
        {WM_STYLECHANGED, (WPARAM)GWL_EXSTYLE, (LPARAM)&ss, "StyleChanged -20 10", 0},
        {WM_PAINT, 0, 0, "Paint", 0},
        {WM_ERASEBKGND, (WPARAM)wnd.m_hDC, 0, "Erase dc", 77},
        {WM_NCCALCSIZE, TRUE, (LPARAM)&ncp, "NcCalc 1 99", 0},
        {WM_NCPAINT, 1, 0, "NcPaint", 0},
        {WM_NCHITTEST, 0, lNeg, "NcHit -7,9", HTCAPTION},
        {WM_NCACTIVATE, TRUE, 0, "NcActivate 1", 5},
        {WM_NCMOUSEMOVE, HTCAPTION, lNeg, "NcMouseMove 2 -7,9", 0},
        {WM_NCLBUTTONDOWN, HTLEFT, lNeg, "NcLDown 10 -7,9", 0},
        {WM_NCLBUTTONUP, HTRIGHT, 0, "NcLUp 11", 0},
        {WM_NCLBUTTONDBLCLK, HTTOP, 0, "NcLDbl 12", 0},
        {WM_NCRBUTTONDOWN, HTBOTTOM, 0, "NcRDown 15", 0},
        {WM_NCRBUTTONUP, HTCLIENT, 0, "NcRUp 1", 0},
        {WM_NCRBUTTONDBLCLK, HTMENU, 0, "NcRDbl 5", 0},
        {WM_NCMBUTTONDOWN, HTSYSMENU, 0, "NcMDown 3", 0},
        {WM_NCMBUTTONUP, HTVSCROLL, 0, "NcMUp 7", 0},
        {WM_NCMBUTTONDBLCLK, HTHSCROLL, 0, "NcMDbl 6", 0},
        {WM_NCMOUSEHOVER, HTCAPTION, lNeg, "NcHover 2 -7,9", 0},
        {WM_NCMOUSELEAVE, 0, 0, "NcLeave", 0},
        {WM_KILLFOCUS, wOther, 0, "KillFocus other", 0},
        {WM_KILLFOCUS, 0, 0, "KillFocus null", 0},
        {WM_LBUTTONDOWN, MK_LBUTTON, lNeg, "LDown 1 -7,9", 0},
        {WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(3, 4), "LUp 4 3,4", 0},
        {WM_LBUTTONDBLCLK, MK_CONTROL, 0, "LDbl 8", 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, 0, "RDown 2", 0},
        {WM_RBUTTONUP, 0, 0, "RUp 0", 0},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, 0, "RDbl 2", 0},
        {WM_MBUTTONDOWN, MK_MBUTTON, 0, "MDown 16", 0},
        {WM_MBUTTONUP, 0, 0, "MUp 0", 0},
        {WM_MBUTTONDBLCLK, MK_MBUTTON, 0, "MDbl 16", 0},
        {WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), lNeg, "XDown 32 1 -7,9", TRUE},
        {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), 0, "XUp 0 2", TRUE},
        {WM_XBUTTONDBLCLK, MAKEWPARAM(MK_XBUTTON2, XBUTTON2), 0, "XDbl 64 2", TRUE},
        {WM_MOUSEHWHEEL, MAKEWPARAM(MK_SHIFT, (WORD)(short)-120), lNeg, "HWheel 4 -120 -7,9", 0},
        {WM_MOUSEHOVER, MK_LBUTTON, MAKELPARAM(5, 6), "Hover 1 5,6", 0},
        {WM_MOUSELEAVE, 0, 0, "Leave", 0},
        {WM_MOUSEACTIVATE, wOther, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "MouseActivate other 1 201", MA_NOACTIVATE},
        {WM_SETCURSOR, wOther, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE), "SetCursor other 2 200", TRUE},
        {WM_CONTEXTMENU, wOther, lNeg, "ContextMenu other -7,9", 0},
        {WM_KEYUP, VK_SPACE, MAKELPARAM(1, 0xC039), "KeyUp 32 1 c039", 0},
        {WM_CHAR, 'x', MAKELPARAM(2, 0x2D), "Char 120 2 2d", 0},
        {WM_DEADCHAR, '^', 0, "DeadChar 94", 0},
        {WM_SYSKEYDOWN, VK_MENU, MAKELPARAM(1, 0x2038), "SysKeyDown 18 2038", 0},
        {WM_SYSKEYUP, VK_F10, 0, "SysKeyUp 121", 0},
        {WM_SYSCHAR, 'f', 0, "SysChar 102", 0},
        {WM_SYSDEADCHAR, '`', 0, "SysDeadChar 96", 0},
        {WM_GETDLGCODE, 0, 0, "GetDlgCode", DLGC_WANTALLKEYS},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), 0, "VScroll 4 300 null", 0},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), lOther, "VScroll 1 0 bar", 0},
        {WM_CTLCOLORLISTBOX, (WPARAM)wnd.m_hDC, lOther, "CtlColor dc other 2", (LRESULT)::GetStockObject(WHITE_BRUSH)},
        {WM_CTLCOLORDLG, (WPARAM)wnd.m_hDC, lOther, "CtlColor dc other 4", (LRESULT)::GetStockObject(WHITE_BRUSH)},
        {WM_DRAWITEM, 31, (LPARAM)&dis, "DrawItem 31 4", TRUE},
        {WM_MEASUREITEM, 32, (LPARAM)&mis, "MeasureItem 32", TRUE},
        {WM_COMPAREITEM, 33, (LPARAM)&cis, "CompareItem 33", -1},
        {WM_DELETEITEM, 34, (LPARAM)&delis, "DeleteItem 34 8", TRUE},
        {WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 0), MAKELPARAM(1, 2), "ParentNotify 201 20001", 0},
        {WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 3), lOther, "VKeyToItem 40 other 3", -2},
        {WM_CHARTOITEM, MAKEWPARAM('q', 1), lOther, "CharToItem 113 other 1", 4},
        {WM_ENTERIDLE, MSGF_MENU, lOther, "EnterIdle 2 other", 0},
        {WM_SETTINGCHANGE, SPI_SETWORKAREA, (LPARAM)_T("WindowMetrics"), "SettingChange 47 W", 0},
        {WM_SYSCOLORCHANGE, 0, 0, "SysColorChange", 0},
        {WM_TIMECHANGE, 0, 0, "TimeChange", 0},
        {WM_THEMECHANGED, 0, 0, "ThemeChanged", 3},
        {WM_CANCELMODE, 0, 0, "CancelMode", 0},
        {WM_ENABLE, FALSE, 0, "Enable 0", 0},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), lOther, "Activate 2 other 1", 0},
        {WM_ACTIVATEAPP, TRUE, 1234, "ActivateApp 1 1234", 0},
        {WM_SHOWWINDOW, TRUE, SW_PARENTOPENING, "ShowWindow 1 3", 0},
        {WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(1, 2), "SysCommand f060 20001", 0},
        {WM_INITMENU, (WPARAM)wnd.m_hMenu, 0, "InitMenu menu", 0},
        {WM_INITMENUPOPUP, (WPARAM)wnd.m_hMenu, MAKELPARAM(3, 1), "InitMenuPopup menu 3 1", 0},
        {WM_MENUSELECT, MAKEWPARAM(500, MF_POPUP), (LPARAM)wnd.m_hMenu, "MenuSelect 500 10 menu", 0},
        {WM_MENUCHAR, MAKEWPARAM('a', MF_POPUP), (LPARAM)wnd.m_hMenu, "MenuChar 97 10 menu", MAKELRESULT(2, MNC_EXECUTE)},
        {WM_HELP, 0, (LPARAM)&hi, "HelpInfo 12", TRUE},
        {WM_DROPFILES, 0xABC, 0, "DropFiles abc", 0},
        {WM_QUERYENDSESSION, 0, 0, "QueryEndSession", TRUE},
        {WM_ENDSESSION, TRUE, 0, "EndSession 1", 0},
    };
    for (const Case& c : cases) {
        // All rows share one window, so the text of the row before must go; otherwise a handler
        // that was not called could seem to pass.
        wnd.m_last.clear();
        // No row expects -99, so a dispatcher that forgets to store a result fails the last check.
        // Rows for void handlers therefore expect a written value too, mostly 0.
        LRESULT lResult = -99;
        // Calling OnWndMsg directly skips the system's default processing and gives the handled
        // flag and the result separately. The check is not fatal, so later rows still run, and the
        // message number in hexadecimal identifies the row.
        EXPECT_TRUE(wnd.OnWndMsg(c.msg, c.wParam, c.lParam, &lResult)) << std::hex << c.msg;
        // One side is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(c.pszExpected, wnd.m_last) << std::hex << c.msg;
        EXPECT_EQ(c.lExpected, lResult) << std::hex << c.msg;
    }

    // Messages without entries are not handled by the map.
    LRESULT lResult = -99;
    EXPECT_FALSE(wnd.OnWndMsg(WM_USER + 77, 0, 0, &lResult));
    // An unhandled message must leave the caller's result variable untouched.
    EXPECT_EQ(-99, lResult);

    ::ReleaseDC(wnd.m_hWnd, wnd.m_hDC);
    ::DestroyMenu(wnd.m_hMenu);
}

} // namespace
