// A real frame window with command bars: the menu bar and two tool bars from resources in the frame's
// layout, the command states from the frame's handlers, accessibility, print preview, the options kept
// under the profile name, a frame without command bars, the keys and clicks of an active frame (and its
// floating bars), and an MDI frame (document templates and the menu controls each keeps, the buttons and
// system menu of a maximised child).
#include <gtest/gtest.h>

#include <framework/Controls.h>
#include <framework/DocTemplate.h>
#include <framework/MiniFrame.h>
#include <framework/OleDocument.h>
#include <framework/Document.h>
#include <framework/View.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/controls/QKVCommandBarEditCtrl.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/test_resource.h"

#include <oleacc.h>

#include <functional>

namespace
{
// A tool bar that answers the bar-wide update for one command.
class CWideUpdateBar : public CQKVToolBar
{
    // AddToolBar receives this class as a RUNTIME_CLASS, and CTestFrame::OnCreate casts the result
    // back with static_cast, so the run-time class must name this type exactly.
    DECLARE_DYNCREATE(CWideUpdateBar)
public:
    // Raised once for each control the bar is asked about. The resource gives the bar four
    // buttons, so one idle pass adds at least 4.
    int m_nWideCalls = 0;

protected:
    // Runs before the frame is asked about a command. Returning without ContinueRouting counts as
    // an answer and ends the routing, so Print stays enabled although the frame has no handler for
    // it. For the other ids ContinueRouting passes the question on; without that call the frame's
    // OnUpdateOpen would not be reached.
    afx_msg void OnUpdateAll(CCmdUI* pCmdUI)
    {
        m_nWideCalls++;
        if (pCmdUI->m_nID == ID_TEST_PRINT)
            pCmdUI->Enable(TRUE);   // no handler anywhere, enabled by the bar
        else
            pCmdUI->ContinueRouting();
    }
    DECLARE_MESSAGE_MAP()
};
// The map entry below is written out because no macro fits it: the high word of nCmdUIBarWide is
// matched as the message and the low word as the notification code, with 0 as both ends of the id
// range. AfxSigCmdUI makes the dispatcher pass a CCmdUI pointer, so the handler's signature must
// stay as it is.
IMPLEMENT_DYNCREATE(CWideUpdateBar, CQKVToolBar)
BEGIN_MESSAGE_MAP(CWideUpdateBar, CQKVToolBar)
    {HIWORD((UINT)CQKVCommandBar::nCmdUIBarWide), LOWORD((UINT)CQKVCommandBar::nCmdUIBarWide), 0, 0, AfxSigCmdUI,
     AFX_MSG_PFN(void (CCmdTarget::*)(CCmdUI*), &ThisClass::OnUpdateAll)},
END_MESSAGE_MAP()

class CTestFrame : public CQKVFrameWnd
{
public:
    CQKVMenuBar* m_pMenuBar = NULL;
    CWideUpdateBar* m_pStandard = NULL;
    CQKVToolBar* m_pSecond = NULL;
    // Raised by each ID_TEST_NEW command that reaches the frame. Tests either start from a fresh
    // frame or save the value first and compare with it plus 1.
    int m_nNew = 0;
    std::vector<UINT> m_editCommands;   // Cut, Copy and Paste that reached the frame
    // Handed to SetCheck as it stands: 1 checks Open and 0 unchecks it at the next update pass.
    // Changing it does nothing until such a pass runs.
    int m_nCheckOpen = 1;
    // Read in PreCreateWindow, so it has to be set between the constructor and LoadFrame; a later
    // change has no effect on the window.
    BOOL m_bNoActivate = TRUE;
    int m_nLayouts = 0;   // while the command bars do not hold their layout back
    // Counts just the calls with a null menu, those that leave the choice of menu to the frame. A
    // call that passes an alternative menu is not counted.
    int m_nFrameMenuUpdates = 0;
    // Runs inside the WM_CONTEXTMENU handler, so SendMessage returns to the test after it has
    // finished. While it is empty the message is swallowed without effect.
    std::function<void()> m_onContextMenu;

    // The frame can be laid out during its creation, before InitCommandBars has run, so the null
    // test must come before IsLayoutLocked. The base class is called in either case: the count
    // never changes what is laid out.
    virtual void RecalcLayout(BOOL bNotify = TRUE) override
    {
        // Layouts the frame does for itself while the bars are locked (its menu coming back) are not counted.
        if (!m_pCommandBars || !m_pCommandBars->IsLayoutLocked())
            m_nLayouts++;
        CQKVFrameWnd::RecalcLayout(bNotify);
    }

    virtual void OnUpdateFrameMenu(HMENU hMenuAlt) override
    {
        if (!hMenuAlt)
            m_nFrameMenuUpdates++;
        CQKVFrameWnd::OnUpdateFrameMenu(hMenuAlt);
    }

protected:
    // WS_EX_NOACTIVATE keeps a click from activating the frame, and WS_EX_TOPMOST keeps it above
    // other windows even though it is never brought forward. The styles are added before the base
    // class sees them, so it can still adjust the result.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        if (m_bNoActivate)
            cs.dwExStyle |= WS_EX_NOACTIVATE | WS_EX_TOPMOST;
        return CQKVFrameWnd::PreCreateWindow(cs);
    }
    // The order matters: the base class creates the frame, InitCommandBars makes m_pCommandBars,
    // and only then can bars be added. The menu bar comes first and the tool bars follow, which is
    // the order of rows the layout test expects. Returning -1 makes window creation fail, and
    // LoadFrame with it.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CQKVFrameWnd::OnCreate(lpcs) == -1 || !InitCommandBars())
            return -1;
        m_pMenuBar = m_pCommandBars->SetMenu(_T("Menu Bar"), IDR_TEST_MENU);
        m_pStandard = static_cast<CWideUpdateBar*>(
            m_pCommandBars->AddToolBar(_T("Standard"), qkvBarTop, RUNTIME_CLASS(CWideUpdateBar)));
        m_pSecond = m_pCommandBars->AddToolBar(_T("Large"), qkvBarTop);
        // The pointers are tested ahead of the LoadToolBar calls, so the short circuit keeps a bar
        // that could not be made from being used.
        if (!m_pMenuBar || !m_pStandard || !m_pSecond || !m_pStandard->LoadToolBar(IDR_TEST_TOOLBAR) ||
            !m_pSecond->LoadToolBar(IDR_TEST_TOOLBAR24))
            return -1;
        return 0;
    }
    afx_msg void OnNew() { m_nNew++; }
    // One handler serves the whole range from ID_EDIT_COPY to ID_EDIT_PASTE, which has ID_EDIT_CUT
    // between its ends. The id is stored in order of arrival, so a test can check the sequence as
    // well as the count.
    afx_msg void OnEditCommand(UINT nID) { m_editCommands.push_back(nID); }
    afx_msg void OnUpdateOpen(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_nCheckOpen); }
    // Empty, but needed: OnUpdateOpen sets the check mark and never calls Enable, so the framework
    // enables Open because it finds a command handler. Without this entry the idle update would
    // disable the button.
    afx_msg void OnOpen() {}
    afx_msg void OnContextMenu(CWnd*, CPoint)
    {
        if (m_onContextMenu)
            m_onContextMenu();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestFrame, CQKVFrameWnd)
    ON_WM_CREATE()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_TEST_NEW, OnNew)
    ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_PASTE, OnEditCommand)
    ON_COMMAND(ID_TEST_OPEN, OnOpen)
    ON_UPDATE_COMMAND_UI(ID_TEST_OPEN, OnUpdateOpen)
END_MESSAGE_MAP()

// A shown frame, activated only when asked (destroying an activated window is slow under Wine).
CTestFrame* CreateFrame(const CRect& rc, BOOL bActivate = FALSE)
{
    // Allocated with new because a frame deletes itself when its window is destroyed. Callers end
    // it with DestroyWindow and must not delete it or keep it on the stack.
    CTestFrame* pFrame = new CTestFrame();
    // A window made able to take activation (as a captioned frame is) takes seconds to destroy under Wine.
    pFrame->m_bNoActivate = !bActivate;
    DWORD dwStyle = bActivate ? WS_OVERLAPPEDWINDOW : WS_POPUP;
    if (!pFrame->LoadFrame(IDR_TEST_MENU, dwStyle | WS_CLIPCHILDREN))
        return NULL;   // the frame deleted itself
    // Shown without activation even when bActivate is set. A caller that wants an active frame has
    // to call SetForegroundWindow itself, as the ActiveFrame test does.
    pFrame->SetWindowPos(&CWnd::wndTopMost, rc.left, rc.top, rc.Width(), rc.Height(),
                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Lays out once more at the final size, so a test can measure the bars on return without
    // pumping messages.
    pFrame->RecalcLayout();
    return pFrame;
}

// Gives each test a new, inactive frame of 600 by 400 pixels with the three bars of CTestFrame. A
// test that closes the frame must set pFrame to NULL, because TearDown would otherwise call
// DestroyWindow on a deleted object.
struct FrameFixture : ::testing::Test
{
    CTestFrame* pFrame = NULL;
    CQKVCommandBars* pCommandBars = NULL;

    void SetUp() override
    {
        pFrame = CreateFrame(CRect(60, 60, 660, 460));
        // A fatal failure here leaves SetUp but TearDown still runs, which is why that method
        // tests pFrame.
        ASSERT_NE(nullptr, pFrame);
        pCommandBars = pFrame->GetCommandBars();
    }
    void TearDown() override
    {
        if (pFrame)
            pFrame->DestroyWindow();   // deletes the frame
    }
    // Converts to the frame's client coordinates, so the docked bars can be compared with (0, 0)
    // and with the client width wherever the frame lies on the screen.
    CRect InFrame(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        pFrame->ScreenToClient(&rc);
        return rc;
    }
};

// The accessibility object a window hands out for an object id.
IAccessible* AccessibleOf(HWND hWnd, LONG nObject)
{
    // ObjectFromLresult is looked up at run time, so the program needs no import library for
    // oleacc.dll. If the library or the function is missing, pfn is NULL and the caller gets NULL,
    // not a crash.
    typedef HRESULT(WINAPI * PFNOBJECTFROMLRESULT)(LRESULT, REFIID, WPARAM, void**);
    static HMODULE s_hOleAcc = ::LoadLibrary(_T("oleacc.dll"));
    PFNOBJECTFROMLRESULT pfn =
        s_hOleAcc ? (PFNOBJECTFROMLRESULT)(void*)::GetProcAddress(s_hOleAcc, "ObjectFromLresult") : NULL;
    // A window answers WM_GETOBJECT with a positive value that stands for its object, with 0 when
    // it has none and with a negative HRESULT on failure. So values up to 0 are rejected before
    // unmarshalling.
    LRESULT lResult = ::SendMessage(hWnd, WM_GETOBJECT, 0, nObject);
    IAccessible* pAccessible = NULL;
    if (!pfn || lResult <= 0 || FAILED(pfn(lResult, IID_IAccessible, 0, (void**)&pAccessible)))
        return NULL;
    // The reference goes to the caller, who has to call Release.
    return pAccessible;
}

// Builds a child id for the accessibility calls: 0 is the object itself (CHILDID_SELF) and the
// controls count from 1, so Child(2) means GetControl(1). A VT_I4 variant owns nothing and needs
// no VariantClear.
VARIANT Child(long nChild)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = nChild;
    return v;
}

// Returns an empty string both on failure and for a child without a name. The BSTR belongs to the
// caller and is freed here; SysFreeString accepts NULL, so the failing path needs no test.
CString NameOf(IAccessible* pAccessible, long nChild)
{
    BSTR bstr = NULL;
    CString str;
    if (SUCCEEDED(pAccessible->get_accName(Child(nChild), &bstr)) && bstr)
        str = bstr;
    ::SysFreeString(bstr);
    return str;
}

// Gives -1 when the call fails or the answer is not a number. No role constant is negative, so a
// test can use -1 to show that a child does not exist.
long RoleOf(IAccessible* pAccessible, long nChild)
{
    VARIANT v;
    ::VariantInit(&v);
    return SUCCEEDED(pAccessible->get_accRole(Child(nChild), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}
} // namespace

TEST_F(FrameFixture, MenuBarAndToolBarsFromResourcesTakePartInTheFrameLayout)
{
    EXPECT_EQ(NULL, ::GetMenu(pFrame->m_hWnd)) << "the menu bar took the frame's menu";
    EXPECT_NE((HMENU)NULL, pFrame->m_pMenuBar->GetSavedFrameMenu());
    EXPECT_EQ(3, pCommandBars->GetCount());
    EXPECT_EQ(4, pFrame->m_pMenuBar->GetControlCount());
    // The count includes the expand button, a control like the others: 4 + 1 = 5.
    EXPECT_EQ(5, pFrame->m_pStandard->GetControlCount()) << "four buttons (the separator starts a group) and the expand button";

    // The frame's own layout gives the top dock bar its rows: the menu bar alone, then one per tool bar.
    CQKVDockBar* pTop = pCommandBars->GetDockBar(qkvBarTop);
    CRect rcClient;
    pFrame->GetClientRect(&rcClient);
    CRect rcTop = InFrame(pTop), rcMenu = InFrame(pFrame->m_pMenuBar);
    CRect rcStandard = InFrame(pFrame->m_pStandard), rcSecond = InFrame(pFrame->m_pSecond);
    // The dock bar has to end exactly where the last tool bar ends. Together with the two
    // comparisons of bottom and top below, this shows rows that neither overlap nor leave a gap.
    EXPECT_EQ(CRect(0, 0, rcClient.right, rcSecond.bottom), rcTop);
    EXPECT_EQ(CRect(0, 0, rcClient.right, rcMenu.bottom), rcMenu) << "the menu bar fills its row";
    EXPECT_EQ(rcMenu.bottom, rcStandard.top);
    EXPECT_EQ(rcStandard.bottom, rcSecond.top);
    EXPECT_EQ(26, rcStandard.Height());
    EXPECT_EQ(34, rcSecond.Height()) << "24-pixel images";

    // A narrower frame lays out again through the frame.
    pFrame->SetWindowPos(NULL, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->GetClientRect(&rcClient);
    EXPECT_EQ(rcClient.right, InFrame(pTop).right);
    EXPECT_EQ(rcClient.right, InFrame(pFrame->m_pMenuBar).right);

    // Removing a bar relays the frame out at once.
    int nHeight = InFrame(pTop).Height();
    pCommandBars->Remove(pFrame->m_pSecond);
    // The removed bar may be gone, so the frame's pointer to it is cleared at once.
    pFrame->m_pSecond = NULL;
    EXPECT_EQ(nHeight - rcSecond.Height(), InFrame(pTop).Height());
}

TEST_F(FrameFixture, CommandStatesComeFromTheBarAndTheFrameHandlers)
{
    CWideUpdateBar* pBar = pFrame->m_pStandard;
    CQKVControl* pNew = pBar->GetControls()->FindControlById(ID_TEST_NEW);
    CQKVControl* pOpen = pBar->GetControls()->FindControlById(ID_TEST_OPEN);
    CQKVControl* pSave = pBar->GetControls()->FindControlById(ID_TEST_SAVE);
    CQKVControl* pPrint = pBar->GetControls()->FindControlById(ID_TEST_PRINT);
    ASSERT_TRUE(pNew && pOpen && pSave && pPrint);
    // Sends the message the framework sends when it is idle, directly, so no message loop is
    // needed. The TRUE in wParam asks for commands without a handler to be disabled, which the
    // check on Save relies on; the last two arguments reach nested windows and limit the walk to
    // windows that have a permanent object.
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_TRUE(pNew->GetEnabled()) << "a handler on the frame";
    EXPECT_TRUE(pOpen->GetEnabled());
    EXPECT_TRUE(pOpen->GetChecked()) << "the frame's update handler";
    EXPECT_FALSE(pSave->GetEnabled()) << "no handler: disabled";
    EXPECT_TRUE(pPrint->GetEnabled()) << "the bar-wide update answered first";
    EXPECT_GE(pBar->m_nWideCalls, 4);

    pFrame->m_nCheckOpen = 0;
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_FALSE(pOpen->GetChecked());

    // A control that updates itself is left alone; customise mode enables instead of asking.
    pSave->SetFlags(pSave->GetFlags() | qkvControlFlagManualUpdate);
    pSave->SetEnabled(TRUE);
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_TRUE(pSave->GetEnabled());
    pSave->SetFlags(pSave->GetFlags() & ~qkvControlFlagManualUpdate);
    pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    EXPECT_FALSE(pSave->GetEnabled());
    // Save ends the previous step disabled, so finding it enabled proves that customise mode
    // changed it. The mode is switched off again before a command is executed.
    pCommandBars->SetCustomizeMode(TRUE);
    pBar->OnUpdateCmdUI();
    EXPECT_TRUE(pSave->GetEnabled());
    pCommandBars->SetCustomizeMode(FALSE);

    // A command sent from the bar reaches the frame's handler.
    pNew->OnExecute();
    EXPECT_EQ(1, pFrame->m_nNew);
}

TEST_F(FrameFixture, BarsAndControlsAreAccessible)
{
    // CoInitialize also succeeds, with S_FALSE, when COM is already initialised on the thread, and
    // each success needs its own CoUninitialize. The scope object is declared after the assertion,
    // so a failed call is not balanced by mistake.
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(NULL))) << "accessibility objects travel through COM";
    struct ComScope
    {
        ~ComScope() { ::CoUninitialize(); }
    } com;
    IAccessible* pMenu = AccessibleOf(pFrame->m_pMenuBar->m_hWnd, OBJID_CLIENT);
    ASSERT_NE(nullptr, pMenu);
    EXPECT_EQ(ROLE_SYSTEM_MENUBAR, RoleOf(pMenu, CHILDID_SELF));
    EXPECT_EQ(ROLE_SYSTEM_MENUITEM, RoleOf(pMenu, 1));
    EXPECT_STREQ(_T("Menu Bar"), NameOf(pMenu, CHILDID_SELF));
    EXPECT_STREQ(_T("File"), NameOf(pMenu, 1));
    EXPECT_STREQ(_T("Format"), NameOf(pMenu, 3)) << "the mnemonic marker is left out";
    long nCount = 0;
    EXPECT_EQ(S_OK, pMenu->get_accChildCount(&nCount));
    EXPECT_EQ(4, nCount);
    // The menu bar has four controls, so 5 is the first id past the end.
    EXPECT_EQ(-1, RoleOf(pMenu, 5)) << "no such child";

    // Location and hit test in screen coordinates.
    CQKVControl* pEdit = pFrame->m_pMenuBar->GetControl(1);
    CRect rcBar;
    pFrame->m_pMenuBar->GetWindowRect(&rcBar);
    // GetRect is relative to the bar, so adding the bar's screen origin gives what accLocation
    // must report. That call returns a position and a size, hence x + cx and y + cy in the
    // comparison.
    CRect rcEdit = pEdit->GetRect() + rcBar.TopLeft();
    long x = 0, y = 0, cx = 0, cy = 0;
    EXPECT_EQ(S_OK, pMenu->accLocation(&x, &y, &cx, &cy, Child(2)));
    EXPECT_EQ(rcEdit, CRect(x, y, x + cx, y + cy));
    VARIANT vHit;
    ::VariantInit(&vHit);
    EXPECT_EQ(S_OK, pMenu->accHitTest(rcEdit.CenterPoint().x, rcEdit.CenterPoint().y, &vHit));
    // A VT_DISPATCH result holds a reference, which VariantClear releases. That must happen before
    // vHit is used for the next hit test, or the reference would leak.
    ASSERT_EQ(VT_DISPATCH, vHit.vt) << "a control is an object of its own";
    ::VariantClear(&vHit);
    // The point lies 5 pixels outside the bar's corner. A miss is reported by S_FALSE, which
    // SUCCEEDED would accept, so the exact code is compared.
    EXPECT_EQ(S_FALSE, pMenu->accHitTest(rcBar.left - 5, rcBar.top - 5, &vHit));

    // The selected control is focused and selected.
    VARIANT vState;
    // SetSelected takes the zero-based index, so this selects the control that Child(2) names. The
    // state is compared as a whole: a missing flag fails, and so does an extra one.
    pFrame->m_pMenuBar->SetSelected(1, FALSE);
    ASSERT_EQ(S_OK, pMenu->get_accState(Child(2), &vState));
    EXPECT_EQ(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED |
                  STATE_SYSTEM_SELECTED,
              vState.lVal);
    // Takes the selection away again, so that the menu bar is left as it was found.
    pFrame->m_pMenuBar->SetSelected(-1, FALSE);
    pMenu->Release();

    IAccessible* pTool = AccessibleOf(pFrame->m_pStandard->m_hWnd, OBJID_CLIENT);
    ASSERT_NE(nullptr, pTool);
    EXPECT_EQ(ROLE_SYSTEM_TOOLBAR, RoleOf(pTool, CHILDID_SELF));
    pTool->Release();
    // An object id names a control directly.
    IAccessible* pButton = AccessibleOf(pFrame->m_pStandard->m_hWnd, 1);
    ASSERT_NE(nullptr, pButton);
    pButton->Release();

    // A popup item's name carries its shortcut after a tab.
    CQKVControl* pFile = pFrame->m_pMenuBar->GetControl(0);
    ASSERT_TRUE(pFile->GetCommandBar() != NULL);
    // The popup's accessibility methods are called directly, without opening it. Child 0 is the
    // popup itself and child 1 its first item.
    CQKVCommandBar* pPopup = pFile->GetCommandBar();
    VARIANT vName = Child(1);
    BSTR bstr = NULL;
    ASSERT_EQ(S_OK, pPopup->GetAccessibleName(vName, &bstr));
    EXPECT_STREQ(_T("New\tCtrl+N"), bstr);
    ::SysFreeString(bstr);
    VARIANT vRole;
    ASSERT_EQ(S_OK, pPopup->GetAccessibleRole(Child(0), &vRole));
    EXPECT_EQ(ROLE_SYSTEM_MENUPOPUP, vRole.lVal);
}

TEST_F(FrameFixture, PreviewHidesTheBarsAndBringsThemBack)
{
    // The same state object must be passed when preview starts and when it ends: the frame records
    // in it what it has hidden, and reads it to bring that back.
    CPrintPreviewState state;
    pFrame->OnSetPreviewMode(TRUE, &state);
    EXPECT_FALSE(pFrame->m_pMenuBar->IsWindowVisible());
    EXPECT_FALSE(pFrame->m_pStandard->IsWindowVisible());
    EXPECT_TRUE(pCommandBars->GetShortcutManager()->IsPreviewMode());
    // Reset after entering, so that the count covers just the way out of preview.
    pFrame->m_nFrameMenuUpdates = 0;
    pFrame->OnSetPreviewMode(FALSE, &state);
    EXPECT_EQ(1, pFrame->m_nFrameMenuUpdates) << "the menu bar has the frame choose its menu again";
    pFrame->RecalcLayout();
    EXPECT_TRUE(pFrame->m_pMenuBar->IsWindowVisible());
    EXPECT_TRUE(pFrame->m_pStandard->IsWindowVisible());
    EXPECT_FALSE(pCommandBars->GetShortcutManager()->IsPreviewMode());
    EXPECT_EQ(NULL, ::GetMenu(pFrame->m_hWnd)) << "the frame's menu stays with the menu bar";
}

TEST_F(FrameFixture, TheFrameStaysOpenWhileTheCustomiseDialogIs)
{
    // No window is created for the sheet; that one is set is enough to hold the frame open.
    CWnd sheet;
    // Kept apart from pFrame because a successful WM_CLOSE deletes the frame object, after which
    // just the handle can be tested.
    HWND hFrame = pFrame->m_hWnd;
    pCommandBars->GetDropSource()->SetSheet(&sheet);
    pFrame->SendMessage(WM_CLOSE);
    if (!::IsWindow(hFrame))
    {
        // Must come before FAIL, which returns at once and lets TearDown run.
        pFrame = NULL;   // closed, and deleted with its window
        FAIL() << "closed under the customise dialog";
    }
    pCommandBars->GetDropSource()->SetSheet(NULL);
    pFrame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hFrame)) << "closes once the dialog is gone";
    // The frame has closed as expected, so TearDown has nothing left to destroy.
    pFrame = NULL;
}

TEST_F(FrameFixture, RemovingEveryBarLaysTheFrameOutOnce)
{
    ASSERT_GE(pCommandBars->GetCount(), 3);
    // Creating and sizing the frame has already counted layouts, so the counter starts again here.
    // RecalcLayout leaves out calls made while the bars are locked; the expected 1 is the layout
    // after the lock is released, not one for each removed bar.
    pFrame->m_nLayouts = 0;
    pCommandBars->RemoveAll();
    EXPECT_EQ(0, pCommandBars->GetCount());
    EXPECT_EQ(1, pFrame->m_nLayouts);
    EXPECT_FALSE(pCommandBars->IsLayoutLocked());
}

TEST_F(FrameFixture, APopupWithNothingInItIsNeverAnUnusedOne)
{
    // With the option on, a popup is hidden when its commands are all in m_mapHiddenCommands. An
    // empty popup has none, so a plain search for a used command would wrongly call it unused; the
    // first expectation guards that case, the second the normal one.
    pCommandBars->GetCommandBarsOptions()->bAutoHideUnusedPopups = TRUE;
    CQKVToolBar* pBar = pFrame->m_pSecond;
    CQKVControl* pPopup = pBar->GetControls()->Add(qkvControlTypePopup, 0);
    ASSERT_NE(nullptr, pPopup->GetCommandBar());
    EXPECT_FALSE(pCommandBars->IsControlHidden(pPopup)) << "empty";
    // The id just has to be the same as the one put into the map below, so that the popup's sole
    // item counts as unused.
    pPopup->GetCommandBar()->GetControls()->Add(qkvControlTypeButton, 2100);
    pCommandBars->GetCommandBarsOptions()->m_mapHiddenCommands.SetAt(2100, TRUE);
    EXPECT_TRUE(pCommandBars->IsControlHidden(pPopup)) << "everything in it unused";
    pCommandBars->GetCommandBarsOptions()->m_mapHiddenCommands.RemoveAll();
}

namespace
{
// Stands in for SystemParametersInfoW and answers one question: the system hides keyboard cues.
// The result does not depend on the settings of the machine then. Other requests go on to the real
// function unchanged.
BOOL WINAPI HideKeyboardCues(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni)
{
    if (uiAction != SPI_GETKEYBOARDCUES)
        return ::SystemParametersInfoW(uiAction, uiParam, pvParam, fWinIni);
    *(BOOL*)pvParam = FALSE;
    return TRUE;
}

// Globals, because a timer procedure has no parameter through which a test could pass its own
// data.
CQKVCommandBars* s_pCuesBars = NULL;
// Starts at -1, which is neither TRUE nor FALSE, so a timer that never ran cannot pass for an
// answer.
int s_nCuesSeen = -1;

// Runs while the context menu is being tracked. The timer is killed first so that it fires once;
// the cues are read while the popup is still open, and closing the popup is what lets
// TrackPopupBar return.
void CALLBACK SeeCuesAndClose(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(NULL, idEvent);
    s_nCuesSeen = s_pCuesBars->IsKeyboardCuesVisible();
    s_pCuesBars->ClosePopups();
}
} // namespace

TEST_F(FrameFixture, AContextMenuFromTheKeyboardShowsTheCuesAtOnceOneFromTheMouseDoesNot)
{
    // The replacement is in place just while the option is set and is taken out at once, so
    // nothing else in the program sees the false answer. The assertion below confirms that the
    // cues now follow Alt.
    QKVSystemParametersInfo = &HideKeyboardCues;
    pCommandBars->GetCommandBarsOptions()->ShowKeyboardCues(2);
    QKVSystemParametersInfo = &::SystemParametersInfoW;
    ASSERT_TRUE(pCommandBars->IsKeyboardCuesFollowAlt());
    s_pCuesBars = pCommandBars;
    // Captures by reference, which holds because the lambda runs inside the SendMessage calls of
    // this test.
    pFrame->m_onContextMenu = [&] {
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
        pPopup->GetControls()->Add(qkvControlTypeButton, ID_TEST_NEW)->SetCaption(_T("&New"));
        ::SetTimer(NULL, 0, 50, &SeeCuesAndClose);
        pCommandBars->TrackPopupBar(pPopup, 0, 200, 200);
        // Gives up the reference from CreatePopupBar. It must come after tracking, which still
        // uses the popup.
        pPopup->InternalRelease();
    };
    struct Case
    {
        // An lParam of -1 is how Windows marks a context menu asked for by keyboard; other values
        // are the screen position of the mouse.
        LPARAM lParam;
        int nCues;
    } cases[] = {{(LPARAM)-1, TRUE}, {MAKELPARAM(200, 200), FALSE}};
    for (const Case& c : cases)
    {
        // Both values are reset in each round. Otherwise the cues shown by the keyboard case would
        // still be on in the mouse case.
        pCommandBars->ShowKeyboardCues(FALSE);
        s_nCuesSeen = -1;
        pFrame->SendMessage(WM_CONTEXTMENU, (WPARAM)pFrame->m_hWnd, c.lParam);
        EXPECT_EQ(c.nCues, s_nCuesSeen) << c.lParam;
    }
    pCommandBars->GetCommandBarsOptions()->ShowKeyboardCues(0);
}

using cbtest::CScopedApp;

TEST_F(FrameFixture, OptionsRoundTripUnderTheProfileName)
{
    TCHAR szDir[MAX_PATH], szFile[MAX_PATH];
    ASSERT_NE(0u, ::GetTempPath(MAX_PATH, szDir));
    // With 0 as the number, GetTempFileName picks a unique name and creates the file. Each round
    // deletes it before writing, so no old value can be read back.
    ASSERT_NE(0u, ::GetTempFileName(szDir, _T("cbo"), 0, szFile));
    CString strCompany;
    // The process id keeps test programs that run at the same time out of each other's registry
    // keys.
    strCompany.Format(_T("QKVCbTest-%lu"), ::GetCurrentProcessId());
    for (int nStore = 0; nStore < 2; nStore++)   // the profile file, then the registry
    {
        SCOPED_TRACE(nStore ? "registry" : "profile file");
        ::DeleteFile(szFile);
        // A new application object for each round, so the choice of store made in one round does
        // not carry over to the next.
        CScopedApp app;
        if (nStore == 0)
        {
            // The application owns this string as heap memory. The old one is freed, and a copy
            // made by _tcsdup takes its place, because a pointer to the local array would later be
            // passed to free.
            free((void*)app->m_pszProfileName);
            app->m_pszProfileName = _tcsdup(szFile);
        }
        else
        {
            // After this call the profile functions use the registry key of the company name in
            // place of a file, while the code that saves and loads stays the same.
            app->SetRegistryKey(strCompany);
        }
        CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
        pOptions->bAlwaysShowFullMenus = FALSE;
        pOptions->bLargeIcons = TRUE;
        pOptions->animationType = 2;
        pOptions->m_mapUsedCommands.SetAt(ID_TEST_SAVE, TRUE);
        pOptions->m_mapUsedCommands.SetAt(ID_TEST_PRINT, TRUE);
        // Set by hand so that the check after saving shows that SaveCommandBars clears it.
        pOptions->bDirtyState = TRUE;
        pFrame->SaveCommandBars(_T("Layout"));
        EXPECT_FALSE(pOptions->bDirtyState);
        // Reads the store without the toolkit's own loader, so a mistake shared by saving and
        // loading cannot hide. The default of 0 makes a missing section or value fail.
        if (nStore == 0)
            EXPECT_EQ(34u, ::GetPrivateProfileInt(_T("Layout-Options"), _T("Schema"), 0, szFile));
        else
            EXPECT_EQ(34u, app->GetProfileInt(_T("Layout-Options"), _T("Schema"), 0));

        // Each option gets a value other than the saved one, and the map gets a key that was not
        // saved. If loading did nothing or merged the maps, the checks below would fail.
        pOptions->bAlwaysShowFullMenus = TRUE;
        pOptions->bLargeIcons = FALSE;
        pOptions->animationType = 0;
        pOptions->m_mapUsedCommands.RemoveAll();
        pOptions->m_mapUsedCommands.SetAt(ID_TEST_NEW, TRUE);
        pFrame->LoadCommandBars(_T("Layout"));
        EXPECT_FALSE(pOptions->bAlwaysShowFullMenus);
        EXPECT_TRUE(pOptions->bLargeIcons);
        EXPECT_EQ(2, (int)pOptions->animationType);
        EXPECT_EQ(2, (int)pOptions->m_mapUsedCommands.GetCount());
        EXPECT_TRUE(pOptions->m_mapUsedCommands.Contains(ID_TEST_SAVE));
        EXPECT_FALSE(pOptions->m_mapUsedCommands.Contains(ID_TEST_NEW)) << "loading replaces the map";

        // Names that leave no room for the suffix are refused and nothing is written.
        CString strLong(_T('x'), 248), strLongest(_T('y'), 247);
        EXPECT_FALSE(pCommandBars->SaveOptions(strLong));
        EXPECT_FALSE(pCommandBars->LoadOptions(strLong));
        EXPECT_TRUE(pCommandBars->SaveOptions(strLongest));
        EXPECT_FALSE(pCommandBars->SaveOptions(NULL));
        // Set to the opposite of what was just saved under the longest name, so that the
        // successful load has something to prove.
        pOptions->bLargeIcons = FALSE;
        EXPECT_TRUE(pCommandBars->LoadOptions(strLongest));
        EXPECT_TRUE(pOptions->bLargeIcons);
        pOptions->m_mapUsedCommands.RemoveAll();
    }
    ::DeleteFile(szFile);
    // Everything the registry round wrote lies under this key, so removing it leaves the user's
    // registry as it was.
    CString strKey = _T("Software\\") + strCompany;
    ::RegDeleteTree(HKEY_CURRENT_USER, strKey);
    ::RegDeleteKey(HKEY_CURRENT_USER, strKey);
}

TEST(FrameWithoutCommandBars, BehavesAsThePlainFrame)
{
    // A frame whose command bars cannot be made stays without; every operation leaves it alone.
    CQKVFrameWnd* pFrame = new CQKVFrameWnd();
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST_MENU, WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(pFrame->InitCommandBars(RUNTIME_CLASS(CQKVDockBar))) << "not a command-bars class";
    EXPECT_FALSE(pFrame->InitCommandBars(NULL));
    EXPECT_EQ(nullptr, pFrame->GetCommandBars());
    EXPECT_NE((HMENU)NULL, ::GetMenu(pFrame->m_hWnd)) << "the frame keeps its menu";
    pFrame->SaveCommandBars(_T("Nothing"));
    pFrame->LoadCommandBars(_T("Nothing"));
    // Bit 29 of lParam (0x20000000) says that Alt is held, so this is Alt+F as the system would
    // deliver it. Without command bars the frame must leave the message untranslated.
    MSG msg = {pFrame->m_hWnd, WM_SYSKEYDOWN, 'F', 0x20000000};
    EXPECT_FALSE(pFrame->PreTranslateMessage(&msg));
    CPrintPreviewState state;
    pFrame->OnSetPreviewMode(TRUE, &state);
    EXPECT_EQ(NULL, ::GetMenu(pFrame->m_hWnd));
    pFrame->OnSetPreviewMode(FALSE, &state);
    EXPECT_NE((HMENU)NULL, ::GetMenu(pFrame->m_hWnd));

    // Made later, they take the menu.
    ASSERT_TRUE(pFrame->InitCommandBars());
    // It still reports success, so a caller can ask for command bars without testing whether they
    // exist.
    EXPECT_TRUE(pFrame->InitCommandBars()) << "a second call keeps the first";
    ASSERT_NE(nullptr, pFrame->GetCommandBars()->SetMenu(_T("Menu"), IDR_TEST_MENU));
    EXPECT_EQ(NULL, ::GetMenu(pFrame->m_hWnd));
    pFrame->DestroyWindow();
}

namespace
{
// Puts the key into the system's input queue, from where it goes to the foreground window. It
// therefore has no effect until messages are pumped, and a key pressed here stays down for the
// whole system until it is sent with bUp set.
void SendKey(WORD vk, BOOL bUp)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = bUp ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// Takes screen coordinates. The button events carry no position and act where the cursor is, so
// the cursor is moved first. Press and release go in one call, so other input cannot come between
// them.
void Click(CPoint pt)
{
    ::SetCursorPos(pt.x, pt.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

using cbtest::PumpFrame;
} // namespace

// The one test of this program that activates a window (Alt, F10 and hover need an active frame).
TEST(ActiveFrame, KeysClicksAndAnEditOnATooBar)
{
    CTestFrame* pFrame = CreateFrame(CRect(80, 80, 680, 480), TRUE);
    ASSERT_NE(nullptr, pFrame);
    pFrame->SetForegroundWindow();
    // SendInput goes to whatever window is in front, so the test stops here if the frame has not
    // become the foreground window; the keys would otherwise go to another program.
    PumpFrame(pFrame, 10000, [&] { return ::GetForegroundWindow() == pFrame->m_hWnd; });
    ASSERT_EQ(pFrame->m_hWnd, ::GetForegroundWindow());
    CQKVMenuBar* pMenuBar = pFrame->m_pMenuBar;
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();

    // F10 alone: the menu bar tracks with its first item selected; Escape leaves.
    SendKey(VK_F10, FALSE);
    SendKey(VK_F10, TRUE);
    PumpFrame(pFrame, 10000, [&] { return pMenuBar->IsTrackingMode() != FALSE; });
    EXPECT_TRUE(pMenuBar->IsTrackingMode());
    EXPECT_EQ(0, pMenuBar->GetSelectedIndex());
    SendKey(VK_ESCAPE, FALSE);
    SendKey(VK_ESCAPE, TRUE);
    PumpFrame(pFrame, 10000, [&] { return !pMenuBar->IsTrackingMode(); });
    EXPECT_FALSE(pMenuBar->IsTrackingMode());

    // Alt+E opens "&Edit"; a click outside the bars and the popup closes it.
    SendKey(VK_MENU, FALSE);
    SendKey('E', FALSE);
    CQKVControl* pEdit = pMenuBar->GetControl(1);
    SendKey('E', TRUE);
    SendKey(VK_MENU, TRUE);
    PumpFrame(pFrame, 10000, [&] { return pEdit->IsPopupOpen() != FALSE; });
    EXPECT_TRUE(pEdit->IsPopupOpen());
    EXPECT_EQ(1, pMenuBar->GetSelectedIndex());
    CRect rcFrame;
    pFrame->GetWindowRect(&rcFrame);
    // 20 pixels inside the lower right corner: still on the frame, but away from the bars at its
    // top and the popup that hangs from them.
    Click(CPoint(rcFrame.right - 20, rcFrame.bottom - 20));
    PumpFrame(pFrame, 10000, [&] { return !pEdit->IsPopupOpen() && !pMenuBar->IsTrackingMode(); });
    EXPECT_FALSE(pEdit->IsPopupOpen());
    EXPECT_FALSE(pMenuBar->IsTrackingMode());

    // Key tips: F10 shows the menu bar's, E opens Edit with its own, Escape goes back, a click ends them.
    pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = TRUE;
    // The tips must belong to the given bar, exist and be visible. The count is tested before
    // GetKeyboardTip(0) because there is no tip 0 when the list is empty.
    auto tipsShownFor = [&](CQKVCommandBar* pBar) {
        return pCommandBars->GetKeyboardTipsBar() == pBar && pCommandBars->GetKeyboardTipCount() > 0 &&
               pCommandBars->GetKeyboardTip(0)->IsWindowVisible();
    };
    SendKey(VK_F10, FALSE);
    SendKey(VK_F10, TRUE);
    PumpFrame(pFrame, 10000, [&] { return tipsShownFor(pMenuBar); });
    EXPECT_TRUE(tipsShownFor(pMenuBar));
    SendKey('E', FALSE);
    SendKey('E', TRUE);
    // Taken before waiting, because the condition has to tell the popup's own tips from those of
    // the menu bar that were shown a moment earlier.
    CQKVCommandBar* pEditPopup = pEdit->GetCommandBar();
    PumpFrame(pFrame, 10000, [&] { return tipsShownFor(pEditPopup); });
    EXPECT_TRUE(pEdit->IsPopupOpen());
    EXPECT_TRUE(tipsShownFor(pEditPopup));
    EXPECT_EQ(pFrame->m_hWnd, ::GetForegroundWindow()) << "tips take no activation";
    SendKey(VK_ESCAPE, FALSE);
    SendKey(VK_ESCAPE, TRUE);
    PumpFrame(pFrame, 10000, [&] { return tipsShownFor(pMenuBar); });
    EXPECT_FALSE(pEdit->IsPopupOpen());
    EXPECT_TRUE(tipsShownFor(pMenuBar));
    Click(CPoint(rcFrame.right - 20, rcFrame.bottom - 20));
    PumpFrame(pFrame, 10000, [&] { return pCommandBars->GetKeyboardTipCount() == 0; });
    EXPECT_EQ(0, pCommandBars->GetKeyboardTipCount());
    EXPECT_FALSE(pMenuBar->IsTrackingMode());
    pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips = FALSE;

    // Ctrl+Shift+N typed through the system's input runs the shortcut's command; Shift+N alone does not.
    CQKVShortcutManagerAccel accel = {};
    accel.cmd = ID_TEST_NEW;
    accel.key[0].fVirt = FVIRTKEY | FCONTROL | FSHIFT;
    accel.key[0].key = 'N';
    pCommandBars->GetShortcutManager()->GetAccelerators()->Add(accel);
    // Both rounds compare with this same start. Ctrl+Shift+N raises the count to nNew + 1, and in
    // the second round it must still be nNew + 1, because Shift+N alone does not match the
    // shortcut.
    int nNew = pFrame->m_nNew;
    for (BOOL bCtrl : {TRUE, FALSE})
    {
        if (bCtrl)
            SendKey(VK_CONTROL, FALSE);
        SendKey(VK_SHIFT, FALSE);
        SendKey('N', FALSE);
        SendKey('N', TRUE);
        SendKey(VK_SHIFT, TRUE);
        if (bCtrl)
            SendKey(VK_CONTROL, TRUE);
        PumpFrame(pFrame, 10000, [&] { return pFrame->m_nNew == nNew + 1; });
        EXPECT_EQ(nNew + 1, pFrame->m_nNew) << (bCtrl ? "Ctrl+Shift+N" : "Shift+N");
    }

    // Alt while a menu is open closes it and goes no further; Alt held down repeats past the hook and opens
    // nothing again.
    static int s_nAltDowns;
    // Counts the presses of Alt that the thread takes from its queue. PM_REMOVE is required
    // because the hook also sees messages that are merely peeked at, and the same press could then
    // be counted twice.
    struct AltCounter
    {
        static LRESULT CALLBACK Proc(int nCode, WPARAM wParam, LPARAM lParam)
        {
            const MSG* pMsg = (const MSG*)lParam;
            if (nCode == HC_ACTION && wParam == PM_REMOVE && pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_MENU)
                s_nAltDowns++;
            return ::CallNextHookEx(NULL, nCode, wParam, lParam);
        }
    };
    SendKey(VK_MENU, FALSE);
    SendKey('E', FALSE);
    SendKey('E', TRUE);
    SendKey(VK_MENU, TRUE);
    PumpFrame(pFrame, 10000, [&] { return pEdit->IsPopupOpen() != FALSE; });
    ASSERT_TRUE(pEdit->IsPopupOpen());
    s_nAltDowns = 0;
    // The counter is cleared and the hook set after Alt+E has opened the menu, so the Alt press
    // used for that is not counted. The hook is limited to this thread.
    HHOOK hCounter = ::SetWindowsHookEx(WH_GETMESSAGE, &AltCounter::Proc, NULL, ::GetCurrentThreadId());
    SendKey(VK_MENU, FALSE);
    PumpFrame(pFrame, 10000, [&] { return !pEdit->IsPopupOpen(); });
    EXPECT_FALSE(pEdit->IsPopupOpen());
    EXPECT_EQ(0, s_nAltDowns) << "eaten";
    SendKey(VK_MENU, FALSE);   // the key is still down: a repeat
    PumpFrame(pFrame, 10000, [&] { return s_nAltDowns == 1; });
    EXPECT_EQ(1, s_nAltDowns) << "the repeat goes through";
    EXPECT_FALSE(pEdit->IsPopupOpen());
    ::UnhookWindowsHookEx(hCounter);
    SendKey(VK_MENU, TRUE);
    // The condition never holds, so this just pumps messages for the 300 given, time enough for
    // the release of Alt to take effect.
    PumpFrame(pFrame, 300, [&] { return false; });
    // Letting go of Alt may have put the menu bar into tracking. The steps that follow move the
    // focus and need it out of that mode, so Escape is sent if necessary.
    if (pMenuBar->IsTrackingMode())
    {
        SendKey(VK_ESCAPE, FALSE);
        SendKey(VK_ESCAPE, TRUE);
        PumpFrame(pFrame, 10000, [&] { return !pMenuBar->IsTrackingMode(); });
    }
    EXPECT_FALSE(pMenuBar->IsTrackingMode());


    // A bar's own edit field gets its keys untranslated (Tab, Return and Escape go on as usual), wherever it
    // lies; the hosted window of a custom control and the frame leave every key to the frame's shortcuts.
    CQKVCommandBarEditCtrl barEdit, frameEdit;
    ASSERT_TRUE(barEdit.CreateEdit(WS_CHILD | WS_VISIBLE, pFrame->m_pStandard));
    ASSERT_TRUE(frameEdit.CreateEdit(WS_CHILD | WS_VISIBLE, pFrame));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(200, 2, 260, 20), pFrame->m_pStandard, 4711));
    // bForEdit says whether the key belongs to a bar's edit field when one has the focus. Tab,
    // Return, Escape and mouse messages do not, whatever has the focus.
    struct Case
    {
        UINT nMessage;
        WPARAM wParam;
        BOOL bForEdit;
    } cases[] = {
        {WM_KEYDOWN, 'A', TRUE},        {WM_CHAR, 'a', TRUE},           {WM_SYSKEYDOWN, 'F', TRUE},
        {WM_KEYDOWN, 'S', TRUE},        {WM_KEYDOWN, VK_F5, TRUE},      {WM_KEYDOWN, VK_TAB, FALSE},
        {WM_KEYDOWN, VK_RETURN, FALSE}, {WM_KEYDOWN, VK_ESCAPE, FALSE}, {WM_MOUSEMOVE, 0, FALSE},
    };
    // bBarEdit is set by the class of the focused window, not by its place: the edit on the frame
    // itself counts, while the plain CEdit on the tool bar does not.
    struct Focus
    {
        CWnd* pWnd;
        BOOL bBarEdit;
    } focuses[] = {{&barEdit, TRUE}, {&frameEdit, TRUE}, {&edit, FALSE}, {pFrame, FALSE}};
    for (const Focus& f : focuses)
    {
        f.pWnd->SetFocus();
        ASSERT_EQ(f.pWnd->m_hWnd, ::GetFocus());
        for (const Case& c : cases)
        {
            // The message is built by hand and never posted, so the check has no side effects. The
            // expected value is the AND of both tables: 'A' in barEdit gives TRUE, 'A' in the
            // plain edit or Tab in barEdit gives FALSE.
            MSG msg = {f.pWnd->m_hWnd, c.nMessage, c.wParam, 0};
            EXPECT_EQ(c.bForEdit && f.bBarEdit, QKVIsKeyForBarFocusWindow(&msg))
                << (&f - focuses) << ": " << c.nMessage << " " << c.wParam;
        }
    }
    // Edit › Cut, Copy and Paste reach a focused bar field; with the focus elsewhere the frame's handlers
    // take them.
    auto clipboardText = [] {
        CString str;
        if (::OpenClipboard(NULL))
        {
            HANDLE hData = ::GetClipboardData(CF_UNICODETEXT);
            if (LPCWSTR psz = hData ? (LPCWSTR)::GlobalLock(hData) : NULL)
            {
                str = psz;
                ::GlobalUnlock(hData);
            }
            ::CloseClipboard();
        }
        return str;
    };
    barEdit.SetFocus();
    barEdit.SetWindowText(_T("field text"));
    // Characters 0 to 4 of "field text" are "field". The cut below takes one more, the space, so
    // "text" remains and the clipboard holds "field "; pasting that into the emptied field gives
    // it back.
    barEdit.SetSel(0, 5);
    pFrame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    EXPECT_STREQ(_T("field"), (LPCTSTR)clipboardText());
    barEdit.SetSel(0, 6);
    pFrame->SendMessage(WM_COMMAND, ID_EDIT_CUT);
    EXPECT_STREQ(_T("text"), (LPCTSTR)barEdit.GetText());
    EXPECT_STREQ(_T("field "), (LPCTSTR)clipboardText());
    barEdit.SetWindowText(_T(""));
    pFrame->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_STREQ(_T("field "), (LPCTSTR)barEdit.GetText());
    // The three commands were sent to the frame's window, so an empty list shows that the field
    // took them before the frame's own handlers.
    EXPECT_TRUE(pFrame->m_editCommands.empty());
    pFrame->SetFocus();
    for (UINT nID : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE})
        pFrame->SendMessage(WM_COMMAND, nID);
    EXPECT_EQ(std::vector<UINT>({ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE}), pFrame->m_editCommands);
    // The field still holds its text, so the commands went to the frame alone once the focus had
    // left the field.
    EXPECT_STREQ(_T("field "), (LPCTSTR)barEdit.GetText());

    barEdit.SetFocus();
    MSG msgAlt = {barEdit.m_hWnd, WM_SYSKEYDOWN, 'F', 0x20000000};
    EXPECT_FALSE(pFrame->PreTranslateMessage(&msgAlt)) << "Alt+F does not open the File menu from the edit";
    EXPECT_FALSE(pMenuBar->IsTrackingMode());
    pFrame->SetFocus();
    // The edits are destroyed here because their objects are locals, and because the tool bar is
    // used again below without them on it.
    barEdit.DestroyWindow();
    frameEdit.DestroyWindow();
    edit.DestroyWindow();

    // With the focus in a floating pane (a mini frame of the frame), a click on a docked tool-bar button
    // runs its command and leaves the focus in the pane.
    CMiniFrameWnd* pPane = new CMiniFrameWnd();   // deletes itself with its window
    ASSERT_TRUE(pPane->CreateEx(0, NULL, _T("Pane"), WS_POPUP | WS_VISIBLE | WS_CAPTION, CRect(700, 100, 900, 300),
                                pFrame, 0));
    CEdit paneEdit;
    ASSERT_TRUE(paneEdit.Create(WS_CHILD | WS_VISIBLE, CRect(5, 5, 150, 30), pPane, 1));
    pPane->SetForegroundWindow();
    paneEdit.SetFocus();
    PumpFrame(pFrame, 10000, [&] { return ::GetFocus() == paneEdit.m_hWnd; });
    ASSERT_EQ(paneEdit.m_hWnd, ::GetFocus());
    // For WM_MOUSEACTIVATE the low word of lParam is the hit-test code and the high word the mouse
    // message. Sending it by hand shows the bar's answer before the real click depends on it.
    LPARAM lClick = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
    EXPECT_EQ(MA_NOACTIVATE, pFrame->m_pStandard->SendMessage(WM_MOUSEACTIVATE, (WPARAM)pFrame->m_hWnd, lClick));
    CQKVControl* pNewButton = pFrame->m_pStandard->GetControls()->FindControlById(ID_TEST_NEW);
    ASSERT_NE(nullptr, pNewButton);
    CRect rcButton = pNewButton->GetRect();
    pFrame->m_pStandard->ClientToScreen(&rcButton);
    int nNewBefore = pFrame->m_nNew;
    // The button's rectangle was turned into screen coordinates above, which is what Click
    // expects.
    Click(rcButton.CenterPoint());
    PumpFrame(pFrame, 10000, [&] { return pFrame->m_nNew > nNewBefore; });
    EXPECT_EQ(nNewBefore + 1, pFrame->m_nNew);
    EXPECT_EQ(paneEdit.m_hWnd, ::GetFocus()) << "the pane keeps the focus";
    pPane->DestroyWindow();
    pFrame->SetForegroundWindow();
    pFrame->SetFocus();
    PumpFrame(pFrame, 10000, [&] { return ::GetFocus() == pFrame->m_hWnd; });
    // The same message as before with the focus moved to the frame. The answer must now differ, so
    // the bar refuses activation for the sake of the pane's focus, not in general.
    EXPECT_NE(MA_NOACTIVATE, pFrame->m_pStandard->SendMessage(WM_MOUSEACTIVATE, (WPARAM)pFrame->m_hWnd, lClick))
        << "the focus in the frame itself";

    // A floating bar follows the application: with "SyncFloatingBars" the frame's deactivation hides it while
    // another program's window is active, and its activation shows it again once the frame is; without the
    // option it stays. Show, hide, enable and disable from the frame apply either way.
    CQKVToolBar* pFloating = pFrame->m_pSecond;
    pCommandBars->FloatCommandBar(pFloating);
    ASSERT_EQ(qkvBarFloating, pFloating->GetPosition());
    // Floating changes the bar's window, so its layout is run by hand before its visibility is
    // checked.
    pFloating->OnRecalcLayout();
    ASSERT_TRUE(pFloating->IsWindowVisible());
    EXPECT_TRUE(pFloating->SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE)) << "a palette that follows its frame";
    // A top-level window without an owner, so bringing it to the front takes the foreground from
    // the frame, as another program's window would.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), _T("Other"), WS_POPUP | WS_VISIBLE,
                               CRect(700, 400, 800, 500), NULL, 0));
    // Windows may refuse SetForegroundWindow, so it is tried up to three times. The return value
    // is what GetForegroundWindow reports at the end, not whether a request was made.
    auto makeForeground = [&](CWnd* pWnd) {
        for (int nTry = 0; nTry < 3 && ::GetForegroundWindow() != pWnd->m_hWnd; nTry++)
        {
            pWnd->SetForegroundWindow();
            PumpFrame(pFrame, 10000, [&] { return ::GetForegroundWindow() == pWnd->m_hWnd; });
        }
        return ::GetForegroundWindow() == pWnd->m_hWnd;
    };
    // A reference to the option itself, so that each assignment below takes effect for the next
    // message.
    BOOL& bSync = pCommandBars->GetCommandBarsOptions()->bSyncFloatingBars;
    ASSERT_TRUE(makeForeground(pFrame));
    pFloating->SendMessage(WM_FLOATSTATUS, FS_DEACTIVATE);
    EXPECT_TRUE(pFloating->IsWindowVisible()) << "the frame still active";

    ASSERT_TRUE(makeForeground(&other));
    bSync = FALSE;
    pFloating->SendMessage(WM_FLOATSTATUS, FS_DEACTIVATE);
    EXPECT_TRUE(pFloating->IsWindowVisible()) << "another program active, the option off";
    bSync = TRUE;
    pFloating->SendMessage(WM_FLOATSTATUS, FS_DEACTIVATE);
    EXPECT_FALSE(pFloating->IsWindowVisible()) << "another program active, the option on";
    // IsWindowVisible tells whether the window can be seen now, IsVisible whether the bar is meant
    // to be shown. The two must stay apart, or the bar would not come back with the frame.
    EXPECT_TRUE(pFloating->IsVisible()) << "still a shown bar";
    pFloating->SendMessage(WM_FLOATSTATUS, FS_ACTIVATE);
    EXPECT_FALSE(pFloating->IsWindowVisible()) << "not while the frame is inactive";
    // These four requests must act the same with the option off and on. The loop ends with the
    // option on and the bar hidden by FS_HIDE, so it is FS_ACTIVATE that shows it again below.
    for (BOOL bSyncOption : {FALSE, TRUE})
    {
        bSync = bSyncOption;
        pFloating->SendMessage(WM_FLOATSTATUS, FS_SHOW);
        EXPECT_TRUE(pFloating->IsWindowVisible()) << bSyncOption;
        pFloating->SendMessage(WM_FLOATSTATUS, FS_HIDE);
        EXPECT_FALSE(pFloating->IsWindowVisible()) << bSyncOption;
        pFloating->SendMessage(WM_FLOATSTATUS, FS_DISABLE);
        EXPECT_FALSE(pFloating->IsWindowEnabled()) << bSyncOption;
        pFloating->SendMessage(WM_FLOATSTATUS, FS_ENABLE);
        EXPECT_TRUE(pFloating->IsWindowEnabled()) << bSyncOption;
    }

    ASSERT_TRUE(makeForeground(pFrame));
    pFloating->SendMessage(WM_FLOATSTATUS, FS_ACTIVATE);
    EXPECT_TRUE(pFloating->IsWindowVisible()) << "the frame active again";
    other.DestroyWindow();
    // A docked bar is no palette: nothing hides it.
    pFrame->m_pStandard->SendMessage(WM_FLOATSTATUS, FS_HIDE);
    EXPECT_TRUE(pFrame->m_pStandard->IsWindowVisible());

    pCommandBars->ClosePopups();
    pFrame->DestroyWindow();
}

// The document, view and frames of the MDI test are made by name through their run-time classes.
class CCbMdiDoc : public CDocument
{
    DECLARE_DYNCREATE(CCbMdiDoc)
};
IMPLEMENT_DYNCREATE(CCbMdiDoc, CDocument)

class CCbOleDoc : public COleDocument
{
    DECLARE_DYNCREATE(CCbOleDoc)
};
IMPLEMENT_DYNCREATE(CCbOleDoc, COleDocument)

class CCbMdiView : public CView
{
    DECLARE_DYNCREATE(CCbMdiView)
public:
    // CView declares OnDraw as pure virtual, so the class could not be created without this
    // override.
    virtual void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CCbMdiView, CView)

// A child that may answer the menu bar's question for its icon.
class CCbIconChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CCbIconChild)
public:
    // Static, because the document template creates the child and a test sets the answer without
    // touching the instance. NULL means that the child has no icon to offer, and the menu bar then
    // has to find another.
    static HICON s_hIcon;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == QKVWM_GETCHILDICON)
            return (LRESULT)s_hIcon;
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(CCbIconChild, CMDIChildWnd)
HICON CCbIconChild::s_hIcon = NULL;

// Unlike CTestFrame it has no OnCreate of its own: MakeMdiFrame adds the command bars after
// LoadFrame. The caption styles are replaced by WS_POPUP, so the window is not one that takes
// activation.
class CCbMdiFrame : public CQKVMDIFrameWnd
{
public:
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_NOACTIVATE | WS_EX_TOPMOST;
        cs.style = (cs.style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP;
        return CQKVMDIFrameWnd::PreCreateWindow(cs);
    }
};

// The frame of the MDI tests, the application's main window with its command bars and menu bar, and the
// template of the documents (menu IDR_TEST_MENU_SECOND), whose children are of the class given.
void MakeMdiFrame(CScopedApp& app, CRuntimeClass* pChildClass, CCbMdiFrame*& pFrame, CQKVMenuBar*& pMenuBar)
{
    // The application owns its document templates and deletes them. This is a void function
    // because the fatal assertions need one; callers wrap it in ASSERT_NO_FATAL_FAILURE, since a
    // failure here would otherwise not stop the test.
    app->AddDocTemplate(new CMultiDocTemplate(IDR_TEST_MENU_SECOND, RUNTIME_CLASS(CCbMdiDoc), pChildClass,
                                              RUNTIME_CLASS(CCbMdiView)));
    pFrame = new CCbMdiFrame();
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST_MENU));
    app->m_pMainWnd = pFrame;
    pFrame->SetWindowPos(NULL, 100, 100, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(pFrame->InitCommandBars());
    pMenuBar = pFrame->GetCommandBars()->SetMenu(_T("Menu Bar"), IDR_TEST_MENU);
    ASSERT_NE(nullptr, pMenuBar);
}

TEST(MDIFrame, ControlsFollowTheActiveTemplateAndAMaximisedChildShowsItsButtons)
{
    CScopedApp app;
    CCbMdiFrame* pFrame = NULL;
    CQKVMenuBar* pMenuBar = NULL;
    ASSERT_NO_FATAL_FAILURE(MakeMdiFrame(app, RUNTIME_CLASS(CCbIconChild), pFrame, pMenuBar));
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Standard"), qkvBarTop);
    ASSERT_TRUE(pBar->LoadToolBar(IDR_TEST_TOOLBAR));
    // Save belongs to the documents' menu only, Print to every menu but theirs.
    CQKVControl* pSave = pBar->GetControls()->FindControlById(ID_TEST_SAVE);
    CQKVControl* pPrint = pBar->GetControls()->FindControlById(ID_TEST_PRINT);
    // The two lists work in opposite ways: an assigned template limits the control to that
    // template, an excluded one hides it there and shows it elsewhere. Each check below therefore
    // looks at both controls.
    pSave->GetDocTemplatesAssigned().SetAt(IDR_TEST_MENU_SECOND, TRUE);
    pPrint->GetDocTemplatesExcluded().SetAt(IDR_TEST_MENU_SECOND, TRUE);

    // No child: the default menu's id.
    EXPECT_EQ((UINT)IDR_TEST_MENU, pCommandBars->GetActiveDocTemplate());
    pBar->OnIdleUpdateCmdUI(TRUE, 0);
    EXPECT_TRUE(pSave->GetHideFlags() & qkvHideDocTemplate);
    EXPECT_FALSE(pPrint->GetHideFlags() & qkvHideDocTemplate);

    // A document's child: the template whose shared menu it shows.
    app->OnFileNew();
    CMDIChildWnd* pChild = pFrame->MDIGetActive();
    ASSERT_NE(nullptr, pChild);
    ASSERT_NE(nullptr, pChild->GetActiveDocument());
    EXPECT_EQ((UINT)IDR_TEST_MENU_SECOND, pCommandBars->GetActiveDocTemplate());
    pBar->OnIdleUpdateCmdUI(TRUE, 0);
    EXPECT_FALSE(pSave->GetHideFlags() & qkvHideDocTemplate);
    EXPECT_TRUE(pPrint->GetHideFlags() & qkvHideDocTemplate);

    // A maximised child puts its minimise, restore and close buttons (Marlett glyphs) on the menu bar.
    auto hasButton = [&](UINT nId) { return pMenuBar->GetControls()->FindControlById(nId) != NULL; };
    pFrame->MDIMaximize(pChild);
    cbtest::Pump(10000, [&] { return hasButton(QKV_ID_MENUBAR_CLOSE); });
    ASSERT_TRUE(hasButton(QKV_ID_MENUBAR_CLOSE));
    ASSERT_TRUE(hasButton(QKV_ID_MENUBAR_RESTORE));
    ASSERT_TRUE(hasButton(QKV_ID_MENUBAR_MINIMIZE));
    EXPECT_STREQ(_T("r"), pMenuBar->GetControls()->FindControlById(QKV_ID_MENUBAR_CLOSE)->GetCaption());
    EXPECT_STREQ(_T("2"), pMenuBar->GetControls()->FindControlById(QKV_ID_MENUBAR_RESTORE)->GetCaption());
    EXPECT_STREQ(_T("0"), pMenuBar->GetControls()->FindControlById(QKV_ID_MENUBAR_MINIMIZE)->GetCaption());
    // Bar flags 0x100, 0x200 and 0x1000 leave out one button each.
    struct FlagCase
    {
        DWORD dwFlag;
        int nLeftOut;
    } flagCases[] = {{qkvFlagHideMinimizeBox, QKV_ID_MENUBAR_MINIMIZE},
                     {qkvFlagHideMaximizeBox, QKV_ID_MENUBAR_RESTORE},
                     {qkvFlagHideClose, QKV_ID_MENUBAR_CLOSE}};
    for (const FlagCase& c : flagCases)
    {
        // The first argument of SetFlags adds flags and the second removes them. Each case removes
        // its own flag before the next, so exactly one button is missing at a time.
        pMenuBar->SetFlags(c.dwFlag);
        pMenuBar->UpdateMDIButtons();
        for (int nId : {QKV_ID_MENUBAR_MINIMIZE, QKV_ID_MENUBAR_RESTORE, QKV_ID_MENUBAR_CLOSE})
            EXPECT_EQ(nId != c.nLeftOut, hasButton(nId)) << c.dwFlag << " " << nId;
        pMenuBar->SetFlags(0, c.dwFlag);
        pMenuBar->UpdateMDIButtons();
    }
    pFrame->MDIRestore(pChild);
    cbtest::Pump(10000, [&] { return !hasButton(QKV_ID_MENUBAR_CLOSE); });
    EXPECT_FALSE(hasButton(QKV_ID_MENUBAR_CLOSE)) << "restored: the buttons go";
    EXPECT_FALSE(hasButton(QKV_ID_MENUBAR_RESTORE));
    EXPECT_FALSE(hasButton(QKV_ID_MENUBAR_MINIMIZE));

    // The menu information of the documents' menu names them, their file type and their icon.
    CQKVMenuBarMDIMenuInfo info(pCommandBars, IDR_TEST_MENU_SECOND);
    EXPECT_STREQ(_T("Memo"), (LPCTSTR)info.m_strTitle);
    EXPECT_STREQ(_T("Memo File"), (LPCTSTR)info.m_strDescription);
    // GetIconInfo hands out copies of the icon's two bitmaps, and the caller has to delete both.
    ICONINFO iconInfo = {};
    ASSERT_TRUE(info.m_hIcon && ::GetIconInfo(info.m_hIcon, &iconInfo));
    BITMAP bm = {};
    ::GetObject(iconInfo.hbmMask, sizeof(bm), &bm);
    EXPECT_EQ(::GetSystemMetrics(SM_CXICON), bm.bmWidth) << "the module's icon of the menu id";
    ::DeleteObject(iconInfo.hbmMask);
    ::DeleteObject(iconInfo.hbmColor);
    // This id names neither document strings nor an icon, so all three members must stay empty.
    CQKVMenuBarMDIMenuInfo none(pCommandBars, IDR_TEST_ACCEL);
    EXPECT_TRUE(none.m_strTitle.IsEmpty() && none.m_strDescription.IsEmpty() && none.m_hIcon == NULL);

    // The bar follows the active child, but not one that shows an in-place active document object.
    pMenuBar->RefreshMDI();
    EXPECT_EQ(pChild->m_hWnd, pMenuBar->GetHookedChild());
    // It shares the menu id of the first template, so switching between the children changes the
    // document type but not the menu.
    CMultiDocTemplate* pOleTemplate = new CMultiDocTemplate(IDR_TEST_MENU_SECOND, RUNTIME_CLASS(CCbOleDoc),
                                                            RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CCbMdiView));
    app->AddDocTemplate(pOleTemplate);
    for (BOOL bDocObject : {FALSE, TRUE})
    {
        CCbOleDoc* pOleDoc = dynamic_cast<CCbOleDoc*>(pOleTemplate->OpenDocumentFile(NULL));
        ASSERT_NE(nullptr, pOleDoc);
        CMDIChildWnd* pOleChild = pFrame->MDIGetActive();
        ASSERT_NE(pChild, pOleChild);
        COleClientItem* pItem = bDocObject ? new COleDocObjectItem() : new COleClientItem();
        pOleDoc->AddItem(pItem);
        pItem->SetInPlaceActive(pOleChild->GetActiveView());
        // The first child is hooked before each check. For a document object the expected result
        // is that nothing changes, and this makes sure that the old value is the first child's
        // window.
        pFrame->MDIActivate(pChild);
        pMenuBar->RefreshMDI();
        ASSERT_EQ(pChild->m_hWnd, pMenuBar->GetHookedChild());
        pFrame->MDIActivate(pOleChild);
        pMenuBar->RefreshMDI();
        EXPECT_EQ(bDocObject ? pChild->m_hWnd : pOleChild->m_hWnd, pMenuBar->GetHookedChild()) << bDocObject;
        pOleChild->DestroyWindow();
        pFrame->MDIActivate(pChild);
        pMenuBar->RefreshMDI();
    }

    // With bar flag 0x2000 a maximised child's icon (the one it answers, when it does) comes first; it opens
    // the child's system menu, whose Close closes the child.
    std::vector<DWORD> greenBits(16 * 16, 0x0000C800);
    std::vector<BYTE> opaque(16 * 2, 0);
    ICONINFO greenInfo = {TRUE, 0, 0, ::CreateBitmap(16, 16, 1, 1, opaque.data()),
                          ::CreateBitmap(16, 16, 1, 32, greenBits.data())};
    // CreateIconIndirect copies the bitmaps, so both can be deleted at once; the icon itself lives
    // until DestroyIcon at the end.
    HICON hGreen = ::CreateIconIndirect(&greenInfo);
    ::DeleteObject(greenInfo.hbmMask);
    ::DeleteObject(greenInfo.hbmColor);
    ASSERT_NE((HICON)NULL, hGreen);
    // The order matters: the NULL round restores the child so that it can be maximised again,
    // while the second round closes it for good.
    for (HICON hAnswer : {(HICON)NULL, hGreen})
    {
        CCbIconChild::s_hIcon = hAnswer;
        pMenuBar->SetFlags(0, qkvFlagAddMDISysPopup);
        pMenuBar->UpdateMDIButtons();
        pFrame->MDIMaximize(pChild);
        cbtest::Pump(10000, [&] { return hasButton(QKV_ID_MENUBAR_CLOSE); });
        EXPECT_FALSE(hasButton(QKV_ID_MENUBAR_SYSMENU)) << "not without the flag";
        pMenuBar->SetFlags(qkvFlagAddMDISysPopup);
        pMenuBar->UpdateMDIButtons();
        auto* pSysMenu = dynamic_cast<CQKVMenuBar::CControlMDISysMenuPopup*>(pMenuBar->GetControl(0));
        ASSERT_NE(nullptr, pSysMenu);
        EXPECT_EQ(QKV_ID_MENUBAR_SYSMENU, pSysMenu->GetID());
        EXPECT_TRUE(pSysMenu->IsTemporary());
        // A white background makes any drawing visible. The pixel in the middle is green just when
        // the child's own icon was used, and it must not be white in either round.
        wndtest::Dib icon(16, 16, RGB(255, 255, 255));
        ::DrawIconEx(icon.dc, 0, 0, pSysMenu->GetIcon(), 16, 16, 0, NULL, DI_NORMAL);
        EXPECT_EQ(hAnswer == hGreen, icon.Pixel(8, 8) == RGB(0, 200, 0)) << "the answered icon";
        EXPECT_NE(RGB(255, 255, 255), icon.Pixel(8, 8)) << "an icon in every case";
        CQKVCommandBar* pSysBar = pSysMenu->GetCommandBar();
        ASSERT_NE(nullptr, pSysBar);
        EXPECT_FALSE(pSysBar->IsCustomizable());
        CQKVControl* pRestore = pSysBar->GetControls()->FindControlById(SC_RESTORE);
        CQKVControl* pClose = pSysBar->GetControls()->FindControlById(SC_CLOSE);
        ASSERT_TRUE(pRestore && pClose);
        EXPECT_TRUE(pRestore->GetEnabled());
        EXPECT_FALSE(pClose->GetCaption().IsEmpty());
        if (hAnswer)
        {
            // Close deletes the child object, so the handle is saved first and is what the wait
            // and the check use.
            HWND hChild = pChild->m_hWnd;
            pClose->OnExecute();
            cbtest::Pump(10000, [&] { return !::IsWindow(hChild); });
            EXPECT_FALSE(::IsWindow(hChild)) << "Close closes the child";
            pMenuBar->UpdateMDIButtons();
            EXPECT_FALSE(hasButton(QKV_ID_MENUBAR_SYSMENU)) << "no maximised child";
        }
        else
        {
            pFrame->MDIRestore(pChild);
            pMenuBar->UpdateMDIButtons();
            EXPECT_FALSE(hasButton(QKV_ID_MENUBAR_SYSMENU)) << "restored";
        }
    }
    CCbIconChild::s_hIcon = NULL;
    ::DestroyIcon(hGreen);

    // A child without a document: its own resource id.
    CMDIChildWnd* pBare = new CMDIChildWnd();
    ASSERT_TRUE(pBare->Create(NULL, _T("Bare"), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                              pFrame));
    // Create, unlike LoadFrame, sets no resource id, so one is given by hand for
    // GetActiveDocTemplate to find.
    pBare->m_nIDHelp = 4321;
    pFrame->MDIActivate(pBare);
    ASSERT_EQ(pBare, pFrame->MDIGetActive());
    EXPECT_EQ(4321u, pCommandBars->GetActiveDocTemplate());

    // Any other site has no document templates.
    cbtest::CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 100, 100)));
    EXPECT_EQ(0u, site.m_pCommandBars->GetActiveDocTemplate());

    pBare->DestroyWindow();
    app->CloseAllDocuments(FALSE);
    pFrame->DestroyWindow();
}

// A document of another template switches the menu bar to that template's controls; what the user changed
// in either set stays with it when the documents come and go, and the frame never shows a menu of its own.
TEST(MDIFrame, EachDocumentTemplateKeepsItsOwnMenuControls)
{
    CScopedApp app;
    CCbMdiFrame* pFrame = NULL;
    CQKVMenuBar* pMenuBar = NULL;
    ASSERT_NO_FATAL_FAILURE(MakeMdiFrame(app, RUNTIME_CLASS(CMDIChildWnd), pFrame, pMenuBar));
    pFrame->GetCommandBars()->SetCustomizeAvail(TRUE);
    // Leaves out temporary controls, which the bar adds and removes by itself, so the list holds
    // the menu's own items and what the user added.
    auto captions = [pMenuBar] {
        std::vector<CString> v;
        for (int i = 0; i < pMenuBar->GetControlCount(); i++)
            if (!pMenuBar->GetControl(i)->IsTemporary())
                v.push_back(pMenuBar->GetControl(i)->GetCaption());
        return v;
    };
    // Plays the user's part: it adds one button to whichever set of controls the menu bar shows at
    // that moment.
    auto customise = [pMenuBar](LPCTSTR lpszCaption) {
        pMenuBar->GetControls()->Add(qkvControlTypeButton, ID_TEST_FIND)->SetCaption(lpszCaption);
    };
    std::vector<CString> frameMenu = captions();
    ASSERT_FALSE(frameMenu.empty());
    EXPECT_STREQ(_T("&File"), frameMenu[0]);
    customise(_T("Frame's own"));
    frameMenu.push_back(_T("Frame's own"));

    const std::vector<CString> documentMenu = {_T("&Window"), _T("Document's own")};
    // The change to the document's menu is made in the first round alone. In the second a new
    // document must bring it back, although all documents were closed in between.
    for (int nRound = 0; nRound < 2; nRound++)
    {
        SCOPED_TRACE(nRound);
        app->OnFileNew();
        ASSERT_NE(nullptr, pFrame->MDIGetActive());
        EXPECT_EQ((UINT)IDR_TEST_MENU_SECOND, pMenuBar->GetCurrentMenuId());
        if (nRound == 0)
        {
            EXPECT_EQ(std::vector<CString>{_T("&Window")}, captions()) << "the template's menu";
            customise(_T("Document's own"));
        }
        EXPECT_EQ(documentMenu, captions());
        EXPECT_EQ(NULL, ::GetMenu(pFrame->m_hWnd)) << "the document's menu stays with the bar";

        app->CloseAllDocuments(FALSE);
        EXPECT_EQ((UINT)IDR_TEST_MENU, pMenuBar->GetCurrentMenuId());
        EXPECT_EQ(frameMenu, captions()) << "the frame's menu as the user left it";
        EXPECT_EQ(NULL, ::GetMenu(pFrame->m_hWnd));
    }
    pFrame->DestroyWindow();
}

// A child that grays Move in its window menu whenever that menu is about to show.
class CCbGrayMoveChild : public CMDIChildWnd
{
    DECLARE_DYNCREATE(CCbGrayMoveChild)
public:
    static BOOL s_bGrayMove;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A nonzero high word of lParam marks the window menu, so other popups are left alone. The
        // item is changed before the base class runs, and is therefore in its final state when the
        // message returns.
        if (message == WM_INITMENUPOPUP && HIWORD(lParam))
            ::EnableMenuItem((HMENU)wParam, SC_MOVE, MF_BYCOMMAND | (s_bGrayMove ? MF_GRAYED : MF_ENABLED));
        return CMDIChildWnd::WindowProc(message, wParam, lParam);
    }
};
IMPLEMENT_DYNCREATE(CCbGrayMoveChild, CMDIChildWnd)
BOOL CCbGrayMoveChild::s_bGrayMove = FALSE;

TEST(MDIFrame, TheMaximisedChildsSystemMenuTakesItsItemsStatesEachTimeItOpens)
{
    CScopedApp app;
    CCbMdiFrame* pFrame = NULL;
    CQKVMenuBar* pMenuBar = NULL;
    ASSERT_NO_FATAL_FAILURE(MakeMdiFrame(app, RUNTIME_CLASS(CCbGrayMoveChild), pFrame, pMenuBar));
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    pMenuBar->SetFlags(qkvFlagAddMDISysPopup);
    app->OnFileNew();
    CMDIChildWnd* pChild = pFrame->MDIGetActive();
    ASSERT_NE(nullptr, pChild);
    pFrame->MDIMaximize(pChild);
    pMenuBar->UpdateMDIButtons();
    auto* pSysMenu = dynamic_cast<CQKVMenuBar::CControlMDISysMenuPopup*>(pMenuBar->GetControl(0));
    ASSERT_NE(nullptr, pSysMenu);
    // With FALSE this returns the child's own copy of the system menu, which the program may
    // change; TRUE would reset it to the default.
    HMENU hSysMenu = ::GetSystemMenu(pChild->m_hWnd, FALSE);

    // Changes made after the popup was built: by the program at any time, or by the child as the menu opens.
    struct Case
    {
        // Each item is grayed alone once, and the last case grays neither. Going back to enabled
        // shows that the states are read anew each time and not just switched off once.
        BOOL bCloseGrayed, bMoveGrayed;
    } cases[] = {{TRUE, FALSE}, {FALSE, TRUE}, {FALSE, FALSE}};
    for (const Case& c : cases)
    {
        ::EnableMenuItem(hSysMenu, SC_CLOSE, MF_BYCOMMAND | (c.bCloseGrayed ? MF_GRAYED : MF_ENABLED));
        CCbGrayMoveChild::s_bGrayMove = c.bMoveGrayed;
        // The menu bar must be tracking before SetPopuped opens item 0, the system menu. Both are
        // undone at the end of the round, so the next one opens the popup again and fetches the
        // states afresh.
        pMenuBar->SetTrackingMode(TRUE, FALSE, TRUE);
        ASSERT_TRUE(pMenuBar->SetPopuped(0, TRUE));
        CQKVCommandBar* pSysBar = pSysMenu->GetCommandBar();
        ASSERT_TRUE(pSysBar && pSysBar->IsWindowVisible());
        CQKVControl* pClose = pSysBar->GetControls()->FindControlById(SC_CLOSE);
        CQKVControl* pMove = pSysBar->GetControls()->FindControlById(SC_MOVE);
        ASSERT_TRUE(pClose && pMove);
        EXPECT_EQ(!c.bCloseGrayed, pClose->GetEnabled()) << c.bCloseGrayed << c.bMoveGrayed;
        EXPECT_EQ(!c.bMoveGrayed, pMove->GetEnabled()) << c.bCloseGrayed << c.bMoveGrayed;
        pCommandBars->ClosePopups();
        pMenuBar->SetTrackingMode(FALSE);
    }
    EXPECT_FALSE(pSysMenu->GetCommandBar()->IsCustomizable());

    app->CloseAllDocuments(FALSE);
    pFrame->DestroyWindow();
}

TEST_F(FrameFixture, InContextHelpModeSubmenusWithoutAnIdAreMenuHits)
{
    CQKVMenuBar* pMenuBar = pFrame->m_pMenuBar;
    ASSERT_GT(pMenuBar->GetControlCount(), 0);
    CQKVControl* pMenu = pMenuBar->GetControl(0);
    ASSERT_EQ(qkvControlTypePopup, pMenu->GetType());
    // The case depends on this popup having no command id. If the resource gave it one, the
    // expected HTMENU would no longer apply.
    ASSERT_LE(pMenu->GetID(), 0);
    CQKVControl* pButton = pFrame->m_pSecond->GetControls()->Add(qkvControlTypeButton, ID_TEST_NEW);
    CQKVControl* pMenuWithId = pFrame->m_pSecond->GetControls()->Add(qkvControlTypePopup, ID_TEST_OPEN);
    // The two controls were just added, and their rectangles are used for the hit points below, so
    // the layout has to run first.
    pFrame->RecalcLayout();
    struct Case
    {
        CQKVControl* pControl;
        BOOL bHelpMode;
        LRESULT nHit;
    } cases[] = {{pMenu, TRUE, HTMENU},   {pButton, TRUE, HTCLIENT}, {pMenuWithId, TRUE, HTCLIENT},
                 {pMenu, FALSE, HTCLIENT}};
    for (const Case& c : cases)
    {
        pFrame->m_bHelpMode = c.bHelpMode;
        // GetRect is relative to the bar, while WM_NCHITTEST carries screen coordinates, hence the
        // conversion through the control's own parent bar.
        CPoint pt = c.pControl->GetRect().CenterPoint();
        c.pControl->GetParent()->ClientToScreen(&pt);
        EXPECT_EQ(c.nHit, c.pControl->GetParent()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)))
            << c.pControl->GetID() << " " << c.bHelpMode;
    }
    pFrame->m_bHelpMode = FALSE;
}
