// CWnd: handle maps (permanent and temporary), PreCreateWindow, subclassing of system controls, the NULL-safe
// accessors, window classes, the modal loop, command update of child controls, pre-translation through the
// parent chain, and the tooltip hit test.
#include <framework/ModuleState.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>
#include <framework/Wnd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Checks CWnd against real Win32 windows by comparing what an object holds with what the system
// reports for the same handle. Each test creates its own windows, through CreateHidden or raw
// CreateWindowEx calls, and drives them with sent, posted or hand-built messages. Small CWnd
// subclasses record what reaches them through message maps and virtual calls, so order and counts
// can be compared afterwards. The tests run on one thread's state: its temporary handle map,
// message queue and tooltip. Tests that depend on an empty map or queue therefore clear it first.
BOOL CreateHidden(CWnd& wnd, DWORD dwStyle = WS_POPUP)
{
    // The position lies far off screen, and the default style has neither WS_VISIBLE nor a border.
    // Tests rely on the size: centring subtracts its halves, 150 and 100, and the layout test
    // needs the client area to be the full 300 x 200.
    return wnd.CreateEx(0, NULL, _T("test"), dwStyle, -3000, -3000, 300, 200, NULL, NULL);
}

// Empties the queue without waiting, since PeekMessage returns FALSE once nothing is left.
// Messages left by earlier tests would otherwise be counted or logged by the next one.
void PumpPending()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

size_t TempMapSize()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // The map pointer can be null, which counts as empty.
    return pState->m_pmapHWNDTemp != NULL ? pState->m_pmapHWNDTemp->size() : 0;
}

TEST(WndMaps, ForeignWindowsGetTemporaryObjectsFreedAtIdle)
{
    HWND hWnd = ::CreateWindowEx(0, _T("STATIC"), _T("foreign"), WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(hWnd != NULL);
    // Starts from an empty map, so the count of 1 below can only come from this test's handle.
    AfxDeleteTempMaps();
    ASSERT_EQ(0u, TempMapSize());

    CWnd* pTemp = CWnd::FromHandle(hWnd);
    ASSERT_TRUE(pTemp != NULL);
    EXPECT_EQ(hWnd, pTemp->m_hWnd);
    EXPECT_EQ(pTemp, CWnd::FromHandle(hWnd));   // the same object until idle
    EXPECT_EQ(NULL, CWnd::FromHandlePermanent(hWnd));
    EXPECT_EQ(NULL, CWnd::FromHandle(NULL));
    EXPECT_EQ(1u, TempMapSize());

    // The idle pass of a thread's loop frees them, and the window survives.
    CWinThread thread;
    // The first idle pass returns TRUE to ask for another and leaves the temporary objects alone;
    // the pass with count 1 frees them.
    EXPECT_TRUE(thread.OnIdle(0));
    EXPECT_EQ(1u, TempMapSize());
    // pTemp dangles after this call, so only the handle is used from here on.
    EXPECT_FALSE(thread.OnIdle(1));
    EXPECT_EQ(0u, TempMapSize());
    EXPECT_TRUE(::IsWindow(hWnd));

    // Attaching makes the object permanent; detaching gives the handle back untouched.
    CWnd wnd;
    EXPECT_TRUE(wnd.Attach(hWnd));
    EXPECT_EQ(&wnd, CWnd::FromHandle(hWnd));
    CWnd other;
    EXPECT_FALSE(other.Attach(hWnd));   // one owner per window
    // Detach has to come before wnd goes out of scope, because a CWnd that still holds a handle
    // destroys the window in its destructor. The window is then destroyed by hand.
    EXPECT_EQ(hWnd, wnd.Detach());
    EXPECT_EQ(NULL, CWnd::FromHandlePermanent(hWnd));
    EXPECT_TRUE(::IsWindow(hWnd));
    ::DestroyWindow(hWnd);
    AfxDeleteTempMaps();
}

TEST(WndMaps, AccessorsAreSafeThroughNull)
{
    // The volatile pointer is loaded anew for each call, so the compiler cannot work with a known
    // null. These accessors must stay non-virtual: a virtual call would read the vtable through
    // the null pointer before any check could run.
    CWnd* volatile pNull = NULL;
    EXPECT_EQ(NULL, pNull->GetSafeHwnd());
    EXPECT_EQ(NULL, (HWND)*pNull);
    EXPECT_FALSE(pNull->IsWindow());
    EXPECT_EQ(NULL, pNull->GetTopLevelParent());
    EXPECT_EQ(NULL, pNull->GetParentFrame());
}

TEST(WndMaps, DeletingAnObjectDestroysItsWindow)
{
    CWnd* pWnd = new CWnd;
    ASSERT_TRUE(CreateHidden(*pWnd));
    // The handle is copied because the object cannot be asked for it after the delete.
    HWND hWnd = pWnd->m_hWnd;
    delete pWnd;
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(NULL, CWnd::FromHandlePermanent(hWnd));
}

TEST(WndRelatives, DescendantsAndSafeOwners)
{
    CWnd top;
    ASSERT_TRUE(CreateHidden(top));
    CWnd child;
    ASSERT_TRUE(child.Create(NULL, NULL, 0, CRect(0, 0, 50, 50), &top, 5));
    HWND hWndGrand = ::CreateWindowEx(0, _T("STATIC"), NULL, WS_CHILD, 0, 0, 5, 5, child.m_hWnd, (HMENU)9, NULL,
                                      NULL);
    // Id 9 belongs to a child of the child, so the search has to go below the direct children. The
    // window was created without a CWnd, so a temporary object comes back.
    CWnd* pGrand = top.GetDescendantWindow(9);
    ASSERT_TRUE(pGrand != NULL);
    EXPECT_EQ(hWndGrand, pGrand->m_hWnd);
    EXPECT_EQ(NULL, top.GetDescendantWindow(9, TRUE));   // no object of its own
    EXPECT_EQ(&child, top.GetDescendantWindow(5, TRUE));
    // The climb starts at a temporary object, yet ends at the permanent object of the top window.
    EXPECT_EQ(&top, pGrand->GetTopLevelParent());

    // A child cannot own a popup: its top-level window does, and is not disabled for itself.
    HWND hWndTop = reinterpret_cast<HWND>(1);
    EXPECT_EQ(&top, CWnd::GetSafeOwner(&child, &hWndTop));
    EXPECT_EQ(NULL, hWndTop);
    EXPECT_TRUE(top.IsWindowEnabled());

    // An owned popup owns further popups itself; its top-level owner is disabled for the caller.
    CWnd popup;
    // The last argument but one makes top the owner of this popup, not its parent, as the window
    // has no WS_CHILD style.
    ASSERT_TRUE(popup.CreateEx(0, NULL, NULL, WS_POPUP, 0, 0, 10, 10, top.m_hWnd, NULL));
    EXPECT_EQ(&popup, CWnd::GetSafeOwner(&popup, &hWndTop));
    EXPECT_EQ(top.m_hWnd, hWndTop);
    EXPECT_FALSE(top.IsWindowEnabled());
    // GetSafeOwner leaves the window it reports disabled; enabling it again is up to the caller.
    top.EnableWindow(TRUE);
}

// Stands in for a dialog: a plain window that answers WM_INITDIALOG and, on request, moves itself
// while doing so. The difference in position shows CWnd whether it still has to centre the window
// after the handler has run.
class CInitDialogWnd : public CWnd
{
public:
    BOOL m_bPlaceItself = FALSE;

protected:
    afx_msg LRESULT OnInitDialog(WPARAM, LPARAM)
    {
        // SWP_NOSIZE makes the zero width and height ignored, so only the position changes.
        if (m_bPlaceItself)
            SetWindowPos(NULL, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CInitDialogWnd, CWnd)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
END_MESSAGE_MAP()

TEST(WndCreate, UnplacedHiddenDialogsAreCentredAfterInit)
{
    // The first member is cbSize, which GetMonitorInfo needs filled in before the call.
    MONITORINFO mi = {sizeof(mi)};
    ::GetMonitorInfo(::MonitorFromWindow(NULL, MONITOR_DEFAULTTOPRIMARY), &mi);
    CRect rcWork(mi.rcWork);

    CInitDialogWnd centred;
    ASSERT_TRUE(CreateHidden(centred));
    // Sent directly, so handler and centring are both finished when the call returns and the
    // rectangle can be read at once.
    centred.SendMessage(WM_INITDIALOG);
    CRect rc;
    centred.GetWindowRect(&rc);
    // The window is 300 wide, so its left edge lies 150 before the middle of the work area. With a
    // work area from 0 to 1920 that gives 960 - 150 = 810.
    EXPECT_EQ((rcWork.left + rcWork.right) / 2 - 150, rc.left);
    EXPECT_EQ((rcWork.top + rcWork.bottom) / 2 - 100, rc.top);

    CInitDialogWnd placed;
    placed.m_bPlaceItself = TRUE;
    ASSERT_TRUE(CreateHidden(placed));
    placed.SendMessage(WM_INITDIALOG);
    placed.GetWindowRect(&rc);
    // The handler moved the window away from -3000, -3000, so it stays where the handler put it.
    EXPECT_EQ(CPoint(5, 6), rc.TopLeft());
}

// A bar that takes a strip off the top or bottom of what the parent has left.
class CStripBar : public CWnd
{
public:
    int m_nHeight = 0;
    BOOL m_bBottom = FALSE;

protected:
    // Cuts this bar's strip off pLayout->rect and leaves the rest there for the next bar. From (0,
    // 0, 300, 200), a top bar of 20 leaves 20 to 200, and a bottom bar of 10 then takes 190 to
    // 200. The order in which the bars are asked decides who gets the outer strip on a shared
    // side.
    afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam)
    {
        AFX_SIZEPARENTPARAMS* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        // A copy of the space left so far, which is then narrowed to the strip; it must be taken
        // before pLayout->rect is changed.
        CRect rc(pLayout->rect);
        if (m_bBottom) {
            rc.top = rc.bottom - m_nHeight;
            pLayout->rect.bottom -= m_nHeight;
        } else {
            rc.bottom = rc.top + m_nHeight;
            pLayout->rect.top += m_nHeight;
        }
        pLayout->sizeTotal.cx = rc.Width();
        // Heights add up over the bars while the width is simply set, so bars of 30 and 10 report
        // a total of 300 x 40.
        pLayout->sizeTotal.cy += m_nHeight;
        // The move goes through the layout structure and not straight to the window, so a
        // measuring pass can run the same handler without moving the bar.
        AfxRepositionWindow(pLayout, m_hWnd, &rc);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStripBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

TEST(WndLayout, RepositionBarsGivesBarsTheirStripsAndThePaneTheRest)
{
    CWnd frame;
    ASSERT_TRUE(CreateHidden(frame));
    CRect rcClient;
    frame.GetClientRect(&rcClient);
    ASSERT_EQ(CRect(0, 0, 300, 200), rcClient);
    CStripBar top, bottom;
    top.m_nHeight = 20;
    bottom.m_nHeight = 10;
    bottom.m_bBottom = TRUE;
    ASSERT_TRUE(top.Create(NULL, NULL, WS_VISIBLE, CRect(0, 0, 1, 1), &frame, AFX_IDW_CONTROLBAR_FIRST + 1));
    ASSERT_TRUE(bottom.Create(NULL, NULL, WS_VISIBLE, CRect(0, 0, 1, 1), &frame, AFX_IDW_CONTROLBAR_FIRST + 2));
    auto child = [&](UINT nID) {
        return ::CreateWindowEx(0, _T("STATIC"), NULL, WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, frame.m_hWnd,
                                (HMENU)(UINT_PTR)nID, NULL, NULL);
    };
    HWND hWndForeign = child(AFX_IDW_CONTROLBAR_FIRST + 3);   // no object: not part of the layout
    HWND hWndPane = child(AFX_IDW_PANE_FIRST);
    // Gives a window's rectangle in the frame's client coordinates, the ones the layout works in.
    auto rectOf = [&](HWND hWnd) {
        CRect rc;
        ::GetWindowRect(hWnd, &rc);
        frame.ScreenToClient(&rc);
        return rc;
    };

    frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
    EXPECT_EQ(CRect(0, 0, 300, 20), rectOf(top.m_hWnd));
    EXPECT_EQ(CRect(0, 190, 300, 200), rectOf(bottom.m_hWnd));
    EXPECT_EQ(CRect(0, 20, 300, 190), rectOf(hWndPane));
    EXPECT_EQ(CRect(0, 0, 1, 1), rectOf(hWndForeign));

    // Measuring moves nothing.
    top.m_nHeight = 30;
    CRect rcQuery;
    // The query reports what the bars would leave: the top bar now wants 30, so the rest runs from
    // 30 to 190. The bar itself still has its old height of 20, as the check further down shows.
    frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &rcQuery);
    EXPECT_EQ(CRect(0, 30, 300, 190), rcQuery);
    // The final FALSE asks for the space the bars take, starting at 0, 0, in place of the
    // rectangle they leave.
    frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposQuery, &rcQuery,
                         NULL, FALSE);
    EXPECT_EQ(CRect(0, 0, 300, 40), rcQuery);   // the bars' total size
    EXPECT_EQ(CRect(0, 0, 300, 20), rectOf(top.m_hWnd));

    // Extra borders around the left-over pane.
    CRect rcBorders(5, 5, 5, 5);
    // This call does move windows, so the top bar gets its new height of 30. The remaining (0, 30,
    // 300, 190) is then drawn in by 5 on each side, which gives (5, 35, 295, 185).
    frame.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, reposExtra,
                         &rcBorders);
    EXPECT_EQ(CRect(0, 0, 300, 30), rectOf(top.m_hWnd));
    EXPECT_EQ(CRect(5, 35, 295, 185), rectOf(hWndPane));
}

TEST(WndScroll, LimitAccountsForThePage)
{
    CWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd, WS_POPUP | WS_VSCROLL));
    SCROLLINFO si = {};
    // cbSize stays zero here, so SetScrollInfo has to supply it before the system will accept the
    // structure.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 100;
    si.nPage = 10;
    si.nPos = 50;
    EXPECT_TRUE(wnd.SetScrollInfo(SB_VERT, &si));
    // The last position is the one where the page still ends at nMax: 100 - (10 - 1) = 91.
    EXPECT_EQ(91, wnd.GetScrollLimit(SB_VERT));
    SCROLLINFO got = {};
    ASSERT_TRUE(wnd.GetScrollInfo(SB_VERT, &got, SIF_POS | SIF_PAGE));
    EXPECT_EQ(50, got.nPos);
    EXPECT_EQ(10u, got.nPage);
    // The bar comes from the WS_VSCROLL style and is part of the window's frame, so there is no
    // control to return.
    EXPECT_EQ(NULL, wnd.GetScrollBarCtrl(SB_VERT));
}

// A window whose WM_NCDESTROY handler forgets the base class.
class CForgetfulWnd : public CWnd
{
public:
    int m_nNcDestroy = 0;

protected:
    // Does not call CWnd::OnNcDestroy, so clearing m_hWnd and the map entry cannot depend on that
    // handler being reached.
    afx_msg void OnNcDestroy() { ++m_nNcDestroy; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CForgetfulWnd, CWnd)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(WndMaps, DestroyedWindowsNeverStayMapped)
{
    CWnd parent;
    ASSERT_TRUE(CreateHidden(parent));
    CForgetfulWnd child;
    ASSERT_TRUE(child.Create(NULL, NULL, 0, CRect(0, 0, 10, 10), &parent, 3));
    // Copied while the window lives, because m_hWnd is null after the destruction.
    HWND hWndChild = child.m_hWnd;
    ::DestroyWindow(parent.m_hWnd);   // the child goes with it, behind the objects' backs
    EXPECT_EQ(1, child.m_nNcDestroy);
    EXPECT_EQ(NULL, child.m_hWnd);
    EXPECT_EQ(NULL, parent.m_hWnd);
    EXPECT_EQ(NULL, CWnd::FromHandlePermanent(hWndChild));

    // An object deleted while attached takes its window along and leaves no mapping behind.
    CForgetfulWnd* pWnd = new CForgetfulWnd;
    ASSERT_TRUE(CreateHidden(*pWnd));
    HWND hWnd = pWnd->m_hWnd;
    // CForgetfulWnd has no destructor of its own, so the window is destroyed from the base
    // destructor, when the derived part is already gone.
    delete pWnd;
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(NULL, CWnd::FromHandlePermanent(hWnd));
}

// ---------------------------------------------------------------------------------------------------------------
// Creation and subclassing

class CStyledWnd : public CWnd
{
public:
    // Starts as a value that is not null, so a NULL found later proves that PreCreateWindow ran
    // and was given no class.
    LPCTSTR m_lpszClassSeen = reinterpret_cast<LPCTSTR>(1);
    // Notes the class name before calling the base, which may put the default class in its place.
    // The style bits added to cs take effect because the window is created from the changed
    // structure.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        m_lpszClassSeen = cs.lpszClass;
        cs.style |= WS_BORDER;
        cs.dwExStyle |= WS_EX_TOOLWINDOW;
        return CWnd::PreCreateWindow(cs);
    }
};

TEST(WndCreate, PreCreateWindowChangesStyleAndNullClassGetsTheDefault)
{
    CStyledWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    EXPECT_EQ(NULL, wnd.m_lpszClassSeen);
    EXPECT_TRUE(wnd.GetStyle() & WS_BORDER);
    EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOOLWINDOW);
    TCHAR szClass[64];
    ::GetClassName(wnd.m_hWnd, szClass, 64);
    EXPECT_STREQ(AfxGetDefaultWndClass(), szClass);

    // The first argument holds the bits to remove, the second those to add. The result tells
    // whether the style changed, and IsWindowEnabled reads the WS_DISABLED bit set here.
    EXPECT_TRUE(wnd.ModifyStyle(WS_BORDER, WS_DISABLED));
    EXPECT_FALSE(wnd.GetStyle() & WS_BORDER);
    EXPECT_FALSE(wnd.IsWindowEnabled());
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_DISABLED));   // nothing changed
}

// Subclassed edit control: upper-cases typed characters and passes them on with Default().
class CUpperEdit : public CWnd
{
public:
    int m_nPreSubclass = 0;
    UINT m_nLastChar = 0;
    void PreSubclassWindow() override { ++m_nPreSubclass; }

protected:
    // Lower-case letters go to the control's own procedure with a changed code, 'a' becoming 97 -
    // 97 + 65 = 65, which is 'A'. Other characters pass through Default() as they came.
    afx_msg void OnChar(UINT nChar, UINT, UINT)
    {
        // Keeps the character as typed, before any change of case.
        m_nLastChar = nChar;
        // The handler's arguments split lParam into repeat count and flags; the current message
        // still has it whole for passing on.
        const MSG* pMsg = GetCurrentMessage();
        // Default() re-sends the message as it arrived, so change the character by sending anew.
        if (nChar >= 'a' && nChar <= 'z')
            DefWindowProc(WM_CHAR, nChar - 'a' + 'A', pMsg->lParam);
        else
            Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpperEdit, CWnd)
    ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(WndSubclass, SystemControlKeepsItsProcedureBehindTheMap)
{
    HWND hWndEdit = ::CreateWindowEx(0, _T("EDIT"), _T(""), WS_POPUP, 0, 0, 100, 20, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(hWndEdit != NULL);
    // Read before subclassing, as the reference for m_pfnSuper and for the procedure put back
    // later.
    WNDPROC pfnEdit = (WNDPROC)::GetWindowLongPtr(hWndEdit, GWLP_WNDPROC);

    CUpperEdit edit;
    ASSERT_TRUE(edit.SubclassWindow(hWndEdit));
    EXPECT_EQ(1, edit.m_nPreSubclass);
    EXPECT_EQ(pfnEdit, edit.m_pfnSuper);
    EXPECT_EQ(AfxGetAfxWndProc(), (WNDPROC)::GetWindowLongPtr(hWndEdit, GWLP_WNDPROC));

    ::SendMessage(hWndEdit, WM_CHAR, 'a', 1);
    ::SendMessage(hWndEdit, WM_CHAR, '1', 1);
    EXPECT_EQ((UINT)'1', edit.m_nLastChar);
    CString strText;
    edit.GetWindowText(strText);
    EXPECT_STREQ(_T("A1"), (LPCTSTR)strText);   // the edit control itself stored the text

    // From here on the object no longer owns the control: characters bypass the message map, so
    // 'b' stays lower-case, and the window has to be destroyed by hand.
    EXPECT_EQ(hWndEdit, edit.UnsubclassWindow());
    EXPECT_EQ(pfnEdit, (WNDPROC)::GetWindowLongPtr(hWndEdit, GWLP_WNDPROC));
    EXPECT_EQ(NULL, edit.m_hWnd);
    ::SendMessage(hWndEdit, WM_CHAR, 'b', 1);
    ::GetWindowText(hWndEdit, strText.GetBuffer(16), 16);
    // Sets the string's length from the text the API wrote straight into the buffer; the string
    // must not be used before this.
    strText.ReleaseBuffer();
    EXPECT_STREQ(_T("A1b"), (LPCTSTR)strText);
    ::DestroyWindow(hWndEdit);
}

TEST(WndSubclass, DlgItemIsFoundAndDestroyRestoresTheProcedure)
{
    CWnd parent;
    ASSERT_TRUE(CreateHidden(parent));
    HWND hWndButton = ::CreateWindowEx(0, _T("BUTTON"), _T("b"), WS_CHILD | BS_PUSHBUTTON, 0, 0, 50, 20,
                                       parent.m_hWnd, (HMENU)55, NULL, NULL);
    CWnd button;
    // A missing id fails without attaching anything, so the same object can be used for the next
    // attempt.
    EXPECT_FALSE(button.SubclassDlgItem(56, &parent));
    ASSERT_TRUE(button.SubclassDlgItem(55, &parent));
    EXPECT_EQ(55, button.GetDlgCtrlID());
    // The lookup finds the permanent object for the control and does not make a temporary one.
    EXPECT_EQ(&button, parent.GetDlgItem(55));
    EXPECT_EQ(&parent, button.GetParent());
    parent.DestroyWindow();
    EXPECT_FALSE(::IsWindow(hWndButton));
    EXPECT_EQ(NULL, button.m_hWnd);   // detached on WM_NCDESTROY
}

// ---------------------------------------------------------------------------------------------------------------

TEST(WndClasses, RegisteredNamesAreStablePerArguments)
{
    HCURSOR hCursor = ::LoadCursor(NULL, IDC_ARROW);
    HBRUSH hbr = (HBRUSH)::GetStockObject(WHITE_BRUSH);
    LPCTSTR lpszA = AfxRegisterWndClass(CS_DBLCLKS);
    LPCTSTR lpszB = AfxRegisterWndClass(CS_DBLCLKS, hCursor, hbr);
    // These are copies of the text. If the returned pointers led to a buffer that later calls
    // overwrite, lpszA would no longer match strA in the last comparison.
    CString strA = lpszA, strB = lpszB;

    EXPECT_EQ(0, _tcsncmp(lpszA, _T("Afx:"), 4));
    EXPECT_NE(strA, strB);
    EXPECT_STREQ(lpszA, AfxRegisterWndClass(CS_DBLCLKS));
    EXPECT_STREQ(lpszB, AfxRegisterWndClass(CS_DBLCLKS, hCursor, hbr));
    // The same style and cursor without the brush must give another name, or two different classes
    // would share one.
    EXPECT_STRNE(lpszB, AfxRegisterWndClass(CS_DBLCLKS, hCursor));
    EXPECT_STREQ((LPCTSTR)strA, lpszA);   // earlier names stay valid

    WNDCLASS wc = {};
    // A class is looked up by module as well as by name, so the instance handle must be the one
    // used for registering.
    ASSERT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), lpszB, &wc));
    EXPECT_EQ((UINT)CS_DBLCLKS, wc.style);
    EXPECT_EQ(hbr, wc.hbrBackground);

    CWnd wnd;
    EXPECT_TRUE(wnd.CreateEx(0, lpszB, _T("x"), WS_POPUP, 0, 0, 10, 10, NULL, NULL));
}

// ---------------------------------------------------------------------------------------------------------------
// Modal loop

class CModalWnd : public CWnd
{
public:
    LONG m_nKicks = 0;
    int m_nEndCode = 0;

protected:
    // Counts the kicks and, on the third (count 2), posts the request that ends the loop. The
    // posted message makes the queue non-empty, so no fourth kick comes.
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM lCount)
    {
        ++m_nKicks;
        if (lCount == 2)
            PostMessage(WM_APP + 7);
        // TRUE asks for more idle kicks. With FALSE they would stop after count 0, the end request
        // would never be posted, and the loop would go on waiting.
        return TRUE;
    }
    afx_msg LRESULT OnEnd(WPARAM, LPARAM)
    {
        EndModalLoop(m_nEndCode);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalWnd, CWnd)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_MESSAGE(WM_APP + 7, OnEnd)
END_MESSAGE_MAP()

TEST(WndModal, RunModalLoopReturnsTheEndCode)
{
    // A message left in the queue could interrupt the idle phase and change the number of kicks.
    PumpPending();
    CModalWnd wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    wnd.m_nEndCode = 42;
    EXPECT_FALSE(wnd.IsWindowVisible());
    EXPECT_EQ(42, wnd.RunModalLoop(MLF_SHOWONIDLE));
    EXPECT_TRUE(wnd.IsWindowVisible());   // shown when the queue first went idle
    EXPECT_EQ(3, wnd.m_nKicks);           // kick counts 0, 1, 2, then the ending message
    EXPECT_FALSE(wnd.ContinueModal());
    // Both flags must be clear again, since the same window runs a second loop below.
    EXPECT_EQ(0u, wnd.m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL));

    // Without kick-idle messages the loop still ends on a posted request.
    wnd.m_nKicks = 0;
    wnd.m_nEndCode = -5;
    // Has to be posted before the loop starts: with MLF_NOKICKIDLE, OnKickIdle is not called and
    // nothing else would end the loop.
    wnd.PostMessage(WM_APP + 7);
    EXPECT_EQ(-5, wnd.RunModalLoop(MLF_NOKICKIDLE));
    EXPECT_EQ(0, wnd.m_nKicks);
}

// ---------------------------------------------------------------------------------------------------------------
// UpdateDialogControls

class CBarTarget : public CCmdTarget
{
public:
    void OnUpdateFirst(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // The body is empty on purpose; its entry in the message map is enough to keep control 101
    // enabled.
    void OnSecond() {}
    void OnUpdateText(CCmdUI* pCmdUI) { pCmdUI->SetText(_T("updated")); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBarTarget, CCmdTarget)
    ON_UPDATE_COMMAND_UI(100, OnUpdateFirst)
    ON_COMMAND(101, OnSecond)
    ON_UPDATE_COMMAND_UI(104, OnUpdateText)
END_MESSAGE_MAP()

// A control updating itself (reflected update handler) is not asked through the target.
class CSelfUpdatingButton : public CWnd
{
public:
    void OnUpdateSelf(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfUpdatingButton, CWnd)
    ON_UPDATE_COMMAND_UI_REFLECT(OnUpdateSelf)
END_MESSAGE_MAP()

TEST(WndUpdate, DialogControlsFollowTheTargetsHandlers)
{
    CWnd bar;
    ASSERT_TRUE(CreateHidden(bar));
    auto make = [&](int nID, DWORD dwStyle, LPCTSTR lpszClass = _T("BUTTON")) {
        return ::CreateWindowEx(0, lpszClass, _T("c"), WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 40, 20, bar.m_hWnd,
                                (HMENU)(INT_PTR)nID, NULL, NULL);
    };
    HWND h100 = make(100, BS_PUSHBUTTON);
    HWND h101 = make(101, BS_PUSHBUTTON);
    HWND h102 = make(102, BS_PUSHBUTTON);         // no handler anywhere
    HWND h103 = make(103, BS_AUTOCHECKBOX);       // works without a handler
    HWND h104 = make(104, 0, _T("STATIC"));       // not a button: never disabled, text from the handler
    HWND h105 = make(105, BS_AUTOCHECKBOX);
    CSelfUpdatingButton self;
    // The control needs a permanent object, because the reflected handler lives in that object's
    // message map.
    ASSERT_TRUE(self.SubclassWindow(h105));

    CBarTarget target;
    // TRUE asks for push buttons without any handler to be disabled. So 100 is disabled by its
    // handler, 101 stays enabled thanks to its command handler, and 102 is disabled because it has
    // neither.
    bar.UpdateDialogControls(&target, TRUE);
    EXPECT_FALSE(::IsWindowEnabled(h100));
    EXPECT_TRUE(::IsWindowEnabled(h101));
    EXPECT_FALSE(::IsWindowEnabled(h102));
    EXPECT_TRUE(::IsWindowEnabled(h103));
    EXPECT_TRUE(::IsWindowEnabled(h104));
    TCHAR sz[32];
    ::GetWindowText(h104, sz, 32);
    EXPECT_STREQ(_T("updated"), sz);
    EXPECT_EQ((LRESULT)BST_CHECKED, ::SendMessage(h105, BM_GETCHECK, 0, 0));

    // Without automatic disabling, controls without handlers are left alone; handlers still decide.
    ::EnableWindow(h100, TRUE);
    ::EnableWindow(h102, TRUE);
    // Both 100 and 102 were enabled by hand just before, so a disabled 100 shows that its update
    // handler ran again.
    bar.UpdateDialogControls(&target, FALSE);
    EXPECT_FALSE(::IsWindowEnabled(h100));
    EXPECT_TRUE(::IsWindowEnabled(h102));
}

// ---------------------------------------------------------------------------------------------------------------
// Pre-translation through the parent chain

class CPreWnd : public CWnd
{
public:
    // Must be set before the window can get a key message, as both methods use it without a null
    // check.
    std::vector<std::string>* m_pLog = NULL;
    std::string m_strName;
    // When TRUE, every message that comes by is claimed as handled, not only key presses.
    BOOL m_bEat = FALSE;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Only key presses are logged, so other messages that pass through the pump, such as a
        // WM_CHAR made from the key, do not disturb the expected lists.
        if (pMsg->message == WM_KEYDOWN)
            m_pLog->push_back(m_strName + ":pre");
        return m_bEat;
    }

protected:
    afx_msg void OnKeyDown(UINT, UINT, UINT) { m_pLog->push_back(m_strName + ":keydown"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPreWnd, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(WndPreTranslate, WalksFromTheTargetUpThroughItsParents)
{
    PumpPending();
    std::vector<std::string> log;
    CPreWnd top, middle, leaf;
    // One log for all three windows, so the entries show the order between them.
    top.m_pLog = middle.m_pLog = leaf.m_pLog = &log;
    top.m_strName = "top";
    middle.m_strName = "middle";
    leaf.m_strName = "leaf";
    ASSERT_TRUE(CreateHidden(top));
    ASSERT_TRUE(middle.Create(NULL, NULL, WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
    ASSERT_TRUE(leaf.Create(NULL, NULL, WS_VISIBLE, CRect(0, 0, 50, 50), &middle, 2));

    // Through the framework's pump (not a plain DispatchMessage).
    auto pump = [] {
        MSG msg;
        // PM_NOREMOVE only looks, leaving the message for AfxInternalPumpMessage to fetch. The
        // check also keeps the pump from being called on an empty queue, where it would block.
        while (::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE))
            ASSERT_TRUE(AfxInternalPumpMessage());
    };
    leaf.PostMessage(WM_KEYDOWN, 'A', 1);
    pump();
    EXPECT_EQ((std::vector<std::string>{"leaf:pre", "middle:pre", "top:pre", "leaf:keydown"}), log);

    // A window that handles the message in PreTranslateMessage ends the walk and the dispatch.
    log.clear();
    middle.m_bEat = TRUE;
    leaf.PostMessage(WM_KEYDOWN, 'A', 1);
    pump();
    // No "top:pre" and no "leaf:keydown": the TRUE from middle stops both the climb and the
    // delivery to leaf.
    EXPECT_EQ((std::vector<std::string>{"leaf:pre", "middle:pre"}), log);
}

// ---------------------------------------------------------------------------------------------------------------

TEST(WndToolTips, HitTestNamesTheChildControlUnderThePoint)
{
    CWnd parent;
    ASSERT_TRUE(CreateHidden(parent));
    HWND hWndChild = ::CreateWindowEx(0, _T("STATIC"), _T("s"), WS_CHILD | WS_VISIBLE, 10, 10, 40, 20,
                                      parent.m_hWnd, (HMENU)77, NULL, NULL);
    ::CreateWindowEx(0, _T("STATIC"), _T("hidden"), WS_CHILD, 60, 10, 40, 20, parent.m_hWnd, (HMENU)78, NULL,
                     NULL);

    TOOLINFO ti = {};
    ti.cbSize = sizeof(TOOLINFO);
    // The child covers 10 to 50 across and 10 to 30 down, so 15, 15 lies inside it, and the result
    // is its control id.
    EXPECT_EQ(77, parent.OnToolHitTest(CPoint(15, 15), &ti));
    EXPECT_EQ(parent.m_hWnd, ti.hwnd);
    // With TTF_IDISHWND the tool's id is the child's window handle, while hwnd names the parent,
    // which is asked for the text.
    EXPECT_EQ((UINT_PTR)hWndChild, ti.uId);
    EXPECT_TRUE(ti.uFlags & TTF_IDISHWND);
    EXPECT_EQ(LPSTR_TEXTCALLBACK, ti.lpszText);
    // The point lies within the hidden control, which covers 60 to 100 across. This also shows
    // that the TOOLINFO pointer may be null when only the id is wanted.
    EXPECT_EQ(-1, parent.OnToolHitTest(CPoint(65, 15), NULL));   // invisible controls are no tools
    EXPECT_EQ(-1, parent.OnToolHitTest(CPoint(200, 150), NULL));

    EXPECT_TRUE(parent.EnableToolTips(TRUE));
    EXPECT_TRUE(parent.m_nFlags & WF_TOOLTIPS);
    parent.EnableToolTips(FALSE);
    EXPECT_FALSE(parent.m_nFlags & WF_TOOLTIPS);

    // Tracking tooltips have their own flag: turning one kind off leaves the other on.
    EXPECT_TRUE(parent.EnableTrackingToolTips(TRUE));
    EXPECT_TRUE(parent.EnableToolTips(TRUE));
    // The result reports success and not the new state, so turning the tips off also gives TRUE.
    EXPECT_TRUE(parent.EnableToolTips(FALSE));
    EXPECT_FALSE(parent.m_nFlags & WF_TOOLTIPS);
    EXPECT_TRUE(parent.m_nFlags & WF_TRACKINGTOOLTIPS);
    EXPECT_TRUE(parent.EnableTrackingToolTips(FALSE));
    EXPECT_FALSE(parent.m_nFlags & WF_TRACKINGTOOLTIPS);
}

TEST(WndToolTips, MouseMovesRegisterTheToolUnderTheMouse)
{
    CWnd parent;
    ASSERT_TRUE(CreateHidden(parent));
    HWND hWndChild = ::CreateWindowEx(0, _T("STATIC"), _T("s"), WS_CHILD | WS_VISIBLE, 10, 10, 40, 20,
                                      parent.m_hWnd, (HMENU)77, NULL, NULL);
    parent.EnableToolTips(TRUE);
    _AFX_THREAD_STATE* pState = AfxGetThreadState();

    // Builds a mouse message by hand and runs only the pre-translation on it, so the result does
    // not depend on the real mouse or the queue.
    auto relay = [&](HWND hWnd, UINT message, int x, int y) {
        MSG msg = {};
        msg.hwnd = hWnd;
        msg.message = message;
        msg.pt = CPoint(x, y);
        // Queued messages have pt in screen coordinates, so the client point has to be converted
        // to look like one.
        parent.ClientToScreen(&msg.pt);
        // As the thread's pre-translation does: from the target window up its parents.
        return CWnd::WalkPreTranslateTree(parent.m_hWnd, &msg);
    };

    // FALSE means the move was only observed; it must still reach the child as usual.
    EXPECT_FALSE(relay(hWndChild, WM_MOUSEMOVE, 15, 15));
    HWND hWndTip = pState->m_hWndToolTip;
    ASSERT_TRUE(hWndTip != NULL);
    // The owner matters for the end of the test: the system destroys an owned window together with
    // its owner.
    EXPECT_EQ(parent.m_hWnd, ::GetWindow(hWndTip, GW_OWNER));
    EXPECT_EQ(77, pState->m_nLastHit);
    EXPECT_EQ(&parent, pState->m_pLastHit);
    EXPECT_EQ((LRESULT)2, ::SendMessage(hWndTip, TTM_GETTOOLCOUNT, 0, 0));   // the window's own area + the child

    // Off the child: the child's tool goes, the window's own area stays.
    relay(parent.m_hWnd, WM_MOUSEMOVE, 200, 150);
    EXPECT_EQ(-1, pState->m_nLastHit);
    EXPECT_EQ(NULL, pState->m_pLastHit);
    EXPECT_EQ((LRESULT)1, ::SendMessage(hWndTip, TTM_GETTOOLCOUNT, 0, 0));

    relay(hWndChild, WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(77, pState->m_nLastHit);
    // Done while the child's tool is registered, so there is a last hit to forget.
    parent.DestroyWindow();   // forgets its tools
    EXPECT_EQ(NULL, pState->m_pLastHit);
    EXPECT_EQ(-1, pState->m_nLastHit);

    // The tooltip died with its owner: the thread forgets the handle rather than message a stranger.
    EXPECT_FALSE(::IsWindow(hWndTip));
    // pState still holds the dead handle here; this call has to notice that and clear it.
    CWnd::CancelToolTips();
    EXPECT_EQ(NULL, pState->m_hWndToolTip);
}

// A window whose hit test names the window itself (as a control with its own tips does): that tool takes the
// place of the window's dead-area tool, which has the same ids and no text and would be the one the tooltip
// finds, so the tip never showed. Off the tool the dead area comes back.
TEST(WndToolTips, AToolThatIsTheWindowItselfReplacesItsDeadArea)
{
    class CSelfTool : public CWnd
    {
    public:
        // The left part of the window, up to x = 50, is one tool with id 5; beyond it nothing is
        // hit. pTI is filled only when given, as a caller may want just the id.
        INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override
        {
            if (point.x > 50)
                return -1;
            if (pTI != NULL) {
                pTI->hwnd = m_hWnd;
                pTI->uId = (UINT_PTR)m_hWnd;
                // Adds the flag to whatever the caller has already set.
                pTI->uFlags |= TTF_IDISHWND;
                pTI->lpszText = _tcsdup(_T("the tip"));   // the framework frees it
            }
            return 5;
        }
    } wnd;
    ASSERT_TRUE(CreateHidden(wnd));
    wnd.EnableToolTips(TRUE);
    auto move = [&](int x) {
        MSG msg = {};
        msg.hwnd = wnd.m_hWnd;
        msg.message = WM_MOUSEMOVE;
        msg.pt = CPoint(x, 10);
        wnd.ClientToScreen(&msg.pt);
        CWnd::WalkPreTranslateTree(wnd.m_hWnd, &msg);
    };
    // Asks the tooltip for the text of the tool with this window as both hwnd and id. The window's
    // own area has the same pair, so the text tells which of the two is registered; the zeroed
    // buffer reads as empty when there is none.
    auto toolText = [&]() {
        TCHAR szText[80] = {};
        TOOLINFO ti = {};
        ti.cbSize = sizeof(TOOLINFO);
        ti.hwnd = wnd.m_hWnd;
        ti.uId = (UINT_PTR)wnd.m_hWnd;
        ti.lpszText = szText;
        ::SendMessage(AfxGetThreadState()->m_hWndToolTip, TTM_GETTEXT, _countof(szText), (LPARAM)&ti);
        return std::basic_string<TCHAR>(szText);
    };

    move(10);
    HWND hWndTip = AfxGetThreadState()->m_hWndToolTip;
    ASSERT_TRUE(hWndTip != NULL);
    // One tool and not two, unlike a child control's tool, which stands beside the window's own
    // area.
    EXPECT_EQ((LRESULT)1, ::SendMessage(hWndTip, TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_EQ(_T("the tip"), toolText());

    move(100);
    // A second move off the tool must not register the window's area again, so the count stays at
    // one.
    move(110);
    EXPECT_EQ((LRESULT)1, ::SendMessage(hWndTip, TTM_GETTOOLCOUNT, 0, 0));
    EXPECT_EQ(_T(""), toolText());
    wnd.DestroyWindow();
}

} // namespace
