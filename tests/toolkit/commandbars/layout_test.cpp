// The saved layout of a frame's command bars: placement and dock rows in the profile, customised bars in
// the compressed stream (in the profile or, when large, in a hidden file), older and damaged streams,
// layouts saved on another screen size, and a toolbar resource that changed since saving.
#include <gtest/gtest.h>

#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/ThreadState.h>

#include "common/QKVPropExchangeArchive.h"
#include "common/QKVSavingFile.h"
#include "common/QKVZipMemFile.h"
#include "commandbars/state/QKVBarLayoutState.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"

using cbtest::CScopedProfile;

namespace
{
// The tests look up bars and context menus by these ids after a restart, when earlier pointers are
// dead. ID_USER_BAR + 1 is in use too, for a submenu in the test of popups that name their own
// bars.
const UINT ID_USER_BAR = 300;
const UINT ID_CONTEXT_MENU = 400;

// A frame with a menu bar and two tool bars from resources, able to customise.
class CLayoutFrame : public CQKVFrameWnd
{
public:
    // Set while WM_CREATE is handled and valid only as long as this frame lives. After a restart
    // they have to be read again through the fixture's pFrame.
    CQKVMenuBar* m_pMenuBar = NULL;
    CQKVToolBar* m_pStandard = NULL;
    CQKVToolBar* m_pLarge = NULL;

protected:
    // The extended styles keep the test frame above other windows without making it the active
    // one.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        cs.dwExStyle |= WS_EX_NOACTIVATE | WS_EX_TOPMOST;
        return CQKVFrameWnd::PreCreateWindow(cs);
    }
    // Builds the bars while the window is being created, so they are there when LoadFrame returns.
    // A result of -1 makes the creation fail, which the fixture sees as a failed LoadFrame.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_CREATE)
        {
            // The order of the tests matters: the base class must have handled the message and
            // accepted the window before InitCommandBars runs.
            if (!CQKVFrameWnd::OnWndMsg(message, wParam, lParam, pResult) || *pResult == -1 || !InitCommandBars())
            {
                *pResult = -1;
                return TRUE;
            }
            m_pCommandBars->SetCustomizeAvail(TRUE);
            // The order of creation fixes the numbers of the saved sections: the menu bar becomes
            // Bar0, Standard Bar1 and Large Bar2, and the tests read and overwrite the profile by
            // those numbers.
            m_pMenuBar = m_pCommandBars->SetMenu(_T("Menu Bar"), IDR_TEST_MENU);
            m_pStandard = m_pCommandBars->AddToolBar(_T("Standard"), qkvBarTop);
            m_pLarge = m_pCommandBars->AddToolBar(_T("Large"), qkvBarTop);
            *pResult = m_pMenuBar && m_pStandard->LoadToolBar(IDR_TEST_TOOLBAR) &&
                               m_pLarge->LoadToolBar(IDR_TEST_TOOLBAR24)
                           ? 0
                           : -1;
            return TRUE;
        }
        return CQKVFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
};

// Runs each test on a real frame and imitates the next program start by destroying the frame and
// making another. What should survive a restart must therefore be in the profile or in copies the
// test holds.
struct LayoutFixture : ::testing::Test
{
    CLayoutFrame* pFrame = NULL;
    CQKVCommandBars* pCommandBars = NULL;

    void SetUp() override { Create(); }
    void TearDown() override { Destroy(); }
    void Create()
    {
        pFrame = new CLayoutFrame();
        ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST_MENU, WS_POPUP | WS_CLIPCHILDREN));
        pFrame->SetWindowPos(&CWnd::wndTopMost, 30, 30, 640, 400, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        pFrame->RecalcLayout();
        pCommandBars = pFrame->GetCommandBars();
    }
    // DestroyWindow also deletes the frame object, as MFC frames do, so there is no delete here.
    // The pointer is cleared so that a second call does nothing.
    void Destroy()
    {
        if (pFrame)
            pFrame->DestroyWindow();
        pFrame = NULL;
    }
    // A new frame, as at the next start of the program.
    void Restart()
    {
        // After this, pointers to the old frame's bars, controls and options are dead. Captions to
        // be compared later are taken as strings beforehand.
        Destroy();
        Create();
    }
    // The default of -12345 is a value the tests never expect to be saved, so getting it back
    // shows that the key is absent.
    static int ReadInt(CScopedProfile& profile, LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault = -12345)
    {
        return (int)profile->GetProfileInt(lpszSection, lpszEntry, nDefault);
    }
    // Leaves temporary controls out, so the lists compare only the lasting controls of a bar, in
    // their order.
    static std::vector<CString> Captions(CQKVCommandBar* pBar)
    {
        std::vector<CString> v;
        for (int i = 0; i < pBar->GetControlCount(); i++)
            if (!pBar->GetControl(i)->IsTemporary())
                v.push_back(pBar->GetControl(i)->GetCaption());
        return v;
    }
};

// Stands in for another screen size.
int g_nScreenCx = 0, g_nScreenCy = 0;
// Only the two screen sizes are replaced. Other metrics, such as the icon size used when a bar is
// kept on the screen, remain the real ones.
int WINAPI ScreenMetrics(int nIndex)
{
    if (nIndex == SM_CXSCREEN)
        return g_nScreenCx;
    if (nIndex == SM_CYSCREEN)
        return g_nScreenCy;
    return ::GetSystemMetrics(nIndex);
}
// Changes the screen size seen by the layout code for the length of a block. Scopes must not be
// nested, because the end of the inner one brings back the real function and not the outer size.
struct ScreenScope
{
    ScreenScope(int cx, int cy)
    {
        g_nScreenCx = cx;
        g_nScreenCy = cy;
        CQKVBarLayoutState::s_pfnGetSystemMetrics = &ScreenMetrics;
    }
    ~ScreenScope() { CQKVBarLayoutState::s_pfnGetSystemMetrics = &::GetSystemMetrics; }
};

// Two monitors side by side whose work areas end at different heights.
BOOL WINAPI TwoMonitors(HDC, LPCRECT, MONITORENUMPROC pfnProc, LPARAM lParam)
{
    // The handles 1 and 2 are no real monitors. They mean something only to TwoMonitorsInfo, so
    // the two functions must be put in place together.
    pfnProc((HMONITOR)1, NULL, NULL, lParam);
    pfnProc((HMONITOR)2, NULL, NULL, lParam);
    return TRUE;
}
BOOL WINAPI TwoMonitorsInfo(HMONITOR hMonitor, LPMONITORINFO pInfo)
{
    // Both monitors are 1024 by 768. The work area ends at 728 on the left one and at 700 on the
    // right, so a bar's final height tells which monitor was chosen.
    BOOL bLeft = hMonitor == (HMONITOR)1;
    pInfo->rcMonitor = bLeft ? CRect(0, 0, 1024, 768) : CRect(1024, 0, 2048, 768);
    pInfo->rcWork = bLeft ? CRect(0, 0, 1024, 728) : CRect(1024, 0, 2048, 700);
    pInfo->dwFlags = bLeft ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

int g_nQuestions = 0;
int g_nAnswer = IDNO;
// Answers in place of the message box behind CQKVToolBar::s_pfnAskUpdate: it counts the question
// and gives back whatever the test has put in g_nAnswer.
int AFX_CDECL AnswerQuestion(LPCTSTR, UINT)
{
    g_nQuestions++;
    return g_nAnswer;
}
} // namespace

TEST_F(LayoutFixture, PlacementAndDockRowsRoundTrip)
{
    // Reads the saved top dock bar as a list of ids in which 0 stands for the break between two
    // rows. A missing section counts as no bars and gives an empty list.
    auto dockRow = [&](CScopedProfile& profile) {
        std::vector<int> ids;
        int nBars = ReadInt(profile, _T("Layout-DockBar0"), _T("Bars"), 0);
        CString strEntry;
        for (int i = 0; i < nBars; i++)
        {
            strEntry.Format(_T("Bar#%d"), i);
            ids.push_back(ReadInt(profile, _T("Layout-DockBar0"), strEntry));
        }
        return ids;
    };
    // The same list taken from the live dock bar, with the empty entries that mark row breaks left
    // out.
    auto topBars = [&]() {
        std::vector<int> ids;
        const CArray<CQKVToolBar*, CQKVToolBar*>& entries = pCommandBars->GetDockBar(qkvBarTop)->GetEntries();
        for (int i = 0; i < entries.GetSize(); i++)
            if (entries[i])
                ids.push_back((int)entries[i]->GetBarID());
        return ids;
    };
    // One store: the stream test runs through both (a floating bar costs seconds to show under Wine).
    {
        CScopedProfile profile(TRUE);
        // The three bars now cover three states: the menu bar docked and visible, Standard
        // floating and Large docked but hidden.
        pFrame->m_pLarge->SetVisible(FALSE);
        ASSERT_TRUE(pCommandBars->FloatCommandBar(pFrame->m_pStandard));
        pFrame->m_pStandard->SetWindowPos(NULL, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(pCommandBars->SaveBarState(_T("Layout")));

        EXPECT_EQ(3, ReadInt(profile, _T("Layout-Summary"), _T("Bars")));
        EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), ReadInt(profile, _T("Layout-Summary"), _T("ScreenCX")));
        // Bar 0 is the menu bar: visible and docked write neither key.
        EXPECT_EQ(QKV_ID_MENUBAR, ReadInt(profile, _T("Layout-Bar0"), _T("BarID")));
        EXPECT_EQ(-12345, ReadInt(profile, _T("Layout-Bar0"), _T("Visible")));
        EXPECT_EQ(-12345, ReadInt(profile, _T("Layout-Bar0"), _T("Floating")));
        EXPECT_EQ(1, ReadInt(profile, _T("Layout-Bar1"), _T("Floating")));
        EXPECT_EQ(300, ReadInt(profile, _T("Layout-Bar1"), _T("XPos")));
        EXPECT_EQ(0, ReadInt(profile, _T("Layout-Bar2"), _T("Visible")));
        // The top row holds the menu bar and the hidden bar, never two breaks in a row; empty dock bars
        // write nothing.
        std::vector<int> row = dockRow(profile);
        std::vector<int> bars;
        for (size_t i = 0; i < row.size(); i++)
        {
            if (row[i])
                bars.push_back(row[i]);
            EXPECT_FALSE(i > 0 && row[i] == 0 && row[i - 1] == 0) << i;
        }
        // The saved order has to match the live one. Standard is missing from both because it
        // floats.
        EXPECT_EQ(topBars(), bars);
        EXPECT_EQ(std::vector<int>({QKV_ID_MENUBAR, IDR_TEST_TOOLBAR24}), bars);
        EXPECT_EQ(-12345, ReadInt(profile, _T("Layout-DockBar2"), _T("Bars")));
        EXPECT_EQ(-12345, ReadInt(profile, _T("Layout"), _T("StatusBar"))) << "no status bar: no key";

        // Back as it was; the load then floats, places and hides the bars again.
        ASSERT_TRUE(pCommandBars->DockCommandBar(pFrame->m_pStandard, qkvBarTop));
        pFrame->m_pLarge->SetVisible(TRUE);
        // Carries out the layout still pending from docking and showing, so that the load starts
        // from a settled frame.
        pCommandBars->FlushDelayedLayout();
        ASSERT_TRUE(pCommandBars->LoadBarState(_T("Layout")));
        pCommandBars->FlushDelayedLayout();
        EXPECT_EQ(qkvBarFloating, pFrame->m_pStandard->GetPosition());
        CRect rc;
        pFrame->m_pStandard->GetWindowRect(&rc);
        EXPECT_EQ(CPoint(300, 200), rc.TopLeft());
        EXPECT_FALSE(pFrame->m_pLarge->IsVisible());
        EXPECT_FALSE(pFrame->m_pLarge->IsWindowVisible());
        EXPECT_TRUE(pFrame->m_pMenuBar->IsVisible());
        EXPECT_EQ(qkvBarTop, pFrame->m_pMenuBar->GetPosition());
        EXPECT_EQ(bars, topBars());
        ASSERT_TRUE(pCommandBars->DockCommandBar(pFrame->m_pStandard, qkvBarTop));
        pFrame->m_pLarge->SetVisible(TRUE);
    }
    // Profile names that leave no room for the section suffixes are refused.
    CScopedProfile profile(FALSE);
    // The limit is tested on both sides: a name of 241 characters is refused and one of 240 is
    // accepted.
    EXPECT_FALSE(pCommandBars->SaveBarState(CString(_T('x'), 241)));
    EXPECT_FALSE(pCommandBars->LoadBarState(CString(_T('x'), 241)));
    EXPECT_TRUE(pCommandBars->SaveBarState(CString(_T('y'), 240)));
    EXPECT_FALSE(pCommandBars->SaveBarState(NULL));
}

namespace
{
// A control that writes down the parameters record its exchange carries as context data.
class CParamsProbe : public CQKVControlButton
{
    // The probe must be a serial class, because loading creates it again by its class name from
    // the stream.
    DECLARE_SERIAL(CParamsProbe)

public:
    // Holds copies of the records, since the record itself need not outlive the exchange. It is
    // static because the instance that loads is made by the stream and is out of the test's reach
    // until then.
    static std::vector<QKVBarStateParams> s_seen;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override
    {
        // Runs the normal exchange first, so the probe is saved and loaded like an ordinary
        // button. If there is no context data, an all-zero record is noted and the check of
        // pCommandBars fails.
        CQKVControlButton::DoPropExchange(pPX);
        const QKVBarStateParams* pParams = (const QKVBarStateParams*)pPX->GetContextData();
        s_seen.push_back(pParams ? *pParams : QKVBarStateParams{});
    }
};
IMPLEMENT_SERIAL(CParamsProbe, CQKVControlButton, QKV_CONTROL_SCHEMA)
std::vector<QKVBarStateParams> CParamsProbe::s_seen;
} // namespace

// Bars and controls of the stream find their command bars through the parameters record the exchange
// carries: the caller's customised-only flag when saving, its silent flag when loading.
TEST_F(LayoutFixture, TheStreamCarriesTheParametersRecord)
{
    CScopedProfile profile(FALSE);
    CQKVToolBar* pUser = pCommandBars->AddCustomBar(_T("Probe"), ID_USER_BAR);
    ASSERT_NE(nullptr, pUser);
    pUser->GetControls()->AddControl(new CParamsProbe());
    // Emptied directly before the save, so the expected size of 1 means one exchange during that
    // save.
    CParamsProbe::s_seen.clear();
    ASSERT_TRUE(pCommandBars->SaveBarState(_T("Params"), FALSE));
    ASSERT_EQ(1u, CParamsProbe::s_seen.size());
    EXPECT_EQ(pCommandBars, CParamsProbe::s_seen[0].pCommandBars);
    EXPECT_FALSE(CParamsProbe::s_seen[0].bSaveOnlyCustomized);
    EXPECT_TRUE(CParamsProbe::s_seen[0].bSaveOriginalControls);

    Restart();
    CParamsProbe::s_seen.clear();
    ASSERT_TRUE(pCommandBars->LoadBarState(_T("Params"), TRUE));
    ASSERT_EQ(1u, CParamsProbe::s_seen.size());
    EXPECT_EQ(pCommandBars, CParamsProbe::s_seen[0].pCommandBars);
    EXPECT_TRUE(CParamsProbe::s_seen[0].bLoadSilent);
    // The bar was saved with this flag FALSE, yet the record seen while loading has TRUE: the flag
    // belongs to the running operation and is not read back from the stream.
    EXPECT_TRUE(CParamsProbe::s_seen[0].bSaveOnlyCustomized);
    ASSERT_NE(nullptr, pCommandBars->FindCommandBar(ID_USER_BAR));
    EXPECT_NE(nullptr, dynamic_cast<CParamsProbe*>(pCommandBars->FindCommandBar(ID_USER_BAR)->GetControl(0)));
}

// A loaded tool bar the manager lacks is created docked in the site; the dock rows and the placement
// records of the saved layout then put it in its place.
TEST_F(LayoutFixture, ALoadedBarTheManagerLacksIsCreatedInTheSite)
{
    // Makes the bar as loading from an archive does, from its runtime class, so it has neither a
    // window nor command bars yet.
    CQKVToolBar* pLoaded = dynamic_cast<CQKVToolBar*>(RUNTIME_CLASS(CQKVToolBar)->CreateObject());
    ASSERT_NE(nullptr, pLoaded);
    pLoaded->SetBarID(ID_USER_BAR);
    pLoaded->SetTitle(_T("Loaded"));
    pLoaded->SetBarPosition(qkvBarLeft);
    pLoaded->GetControls()->Add(qkvControlTypeButton, ID_TEST_COPY);
    {
        // The list is destroyed at the end of this block, so the checks after it also show that
        // the bar lives on without the list.
        CQKVCommandBarList list(pCommandBars);
        list.Add(pLoaded);
        pCommandBars->RestoreCommandBarList(&list, TRUE);
    }
    ASSERT_EQ(pLoaded, pCommandBars->FindCommandBar(ID_USER_BAR));
    ASSERT_NE(nullptr, pLoaded->GetSafeHwnd());
    EXPECT_EQ(pFrame->m_hWnd, ::GetParent(pLoaded->m_hWnd));
    EXPECT_EQ((DWORD)WS_CHILD, pLoaded->GetStyle() & (WS_CHILD | WS_POPUP));
    // The bar was given the left position before the restore, but that alone does not place it in
    // the left dock bar. It stays a plain child of the frame until something docks it.
    EXPECT_EQ(nullptr, pLoaded->GetDockBar());
    EXPECT_FALSE(pCommandBars->GetDockBar(qkvBarLeft)->GetBarCount() > 0) << "no dock bar took it";

    // Saved on the left beside another bar, it comes back there at the next start.
    CScopedProfile profile(FALSE);
    ASSERT_TRUE(pCommandBars->DockCommandBar(pLoaded, qkvBarLeft));
    ASSERT_TRUE(pCommandBars->DockCommandBar(pFrame->m_pLarge, qkvBarLeft));
    ASSERT_TRUE(pCommandBars->SaveBarState(_T("Loaded"), FALSE));
    Restart();
    ASSERT_TRUE(pCommandBars->LoadBarState(_T("Loaded")));
    CQKVToolBar* pBack = pCommandBars->FindCommandBar(ID_USER_BAR);
    ASSERT_NE(nullptr, pBack);
    EXPECT_EQ(pCommandBars->GetDockBar(qkvBarLeft), pBack->GetDockBar());
    EXPECT_EQ(qkvBarLeft, pBack->GetPosition());
    // This time the window's parent is the dock bar and not the frame, so the bar has really been
    // docked and does not merely report the left position.
    EXPECT_EQ(pCommandBars->GetDockBar(qkvBarLeft)->m_hWnd, ::GetParent(pBack->m_hWnd));
}

namespace
{
// Cancels every message box as it is made, and notes the window that owns it.
struct CMessageBoxCanceller
{
    // The members are static because a hook procedure receives no object, so only one canceller
    // may be in use at a time.
    static HWND s_hOwner;
    static int s_nBoxes;
    HHOOK m_hHook;
    // Clears what an earlier canceller noted and hooks only the current thread, so message boxes
    // of other threads are left alone.
    CMessageBoxCanceller()
    {
        s_hOwner = NULL;
        s_nBoxes = 0;
        m_hHook = ::SetWindowsHookEx(WH_CBT, &Hook, NULL, ::GetCurrentThreadId());
    }
    ~CMessageBoxCanceller() { ::UnhookWindowsHookEx(m_hHook); }
    static LRESULT CALLBACK Hook(int nCode, WPARAM wParam, LPARAM lParam)
    {
        if (nCode == HCBT_CREATEWND)
        {
            LPCREATESTRUCT lpcs = ((CBT_CREATEWND*)lParam)->lpcs;
            // The class may come as an atom or as a string. The atom must be compared as a number,
            // because treating it as a string pointer would read from an invalid address.
            BOOL bDialog = IS_INTRESOURCE(lpcs->lpszClass) ? (ULONG_PTR)lpcs->lpszClass == 32770
                                                            : lstrcmp(lpcs->lpszClass, _T("#32770")) == 0;
            if (bDialog && !(lpcs->style & WS_CHILD))
            {
                s_nBoxes++;
                s_hOwner = lpcs->hwndParent;
                // Changing the create structure in the hook moves the box far off the screen
                // before it appears. The cancel is posted and not sent, because the dialog is not
                // built yet; its own message loop finds the command later.
                lpcs->x = lpcs->y = -30000;
                ::PostMessage((HWND)wParam, WM_COMMAND, IDCANCEL, 0);
            }
        }
        // Passing the call on and returning its result leaves the creation of the window
        // undisturbed; the box is closed afterwards and not blocked.
        return ::CallNextHookEx(NULL, nCode, wParam, lParam);
    }
};
HWND CMessageBoxCanceller::s_hOwner = NULL;
int CMessageBoxCanceller::s_nBoxes = 0;
} // namespace

// The question before a reset belongs to the bar's own frame, also when another window is the main one.
TEST_F(LayoutFixture, TheResetQuestionBelongsToTheBarsFrame)
{
    cbtest::CScopedMainWnd main;
    CQKVToolBar* pBar = pFrame->m_pStandard;
    // Taking a control away makes the bar differ from its originals, so that there is something
    // for the reset to undo and for Cancel to keep.
    pBar->GetControls()->RemoveAt(0);
    ASSERT_TRUE(pBar->IsCustomized());
    {
        CMessageBoxCanceller canceller;
        pBar->Reset(TRUE);
        EXPECT_EQ(1, CMessageBoxCanceller::s_nBoxes);
        EXPECT_EQ(pFrame->m_hWnd, CMessageBoxCanceller::s_hOwner);
    }
    EXPECT_TRUE(pBar->IsCustomized()) << "Cancel keeps the bar as it is";
    EXPECT_EQ(nullptr, AfxGetThreadState()->m_pRoutingFrame) << "the routing frame is given back";
}

TEST_F(LayoutFixture, CustomisedBarsRoundTripThroughTheStream)
{
    // Captures by reference, so each call works on the frame that is current then. A failed ASSERT
    // inside leaves only the lambda and not the test.
    auto customise = [&]() {
        // A customised built-in bar: a control gone, a caption and a check box added.
        CQKVControls* pControls = pFrame->m_pStandard->GetControls();
        pControls->RemoveAt(0);
        CQKVControl* pCheck = pControls->Add(qkvControlTypeCheckBox, ID_TEST_FIND);
        pCheck->SetCaption(_T("Find &all"));
        pCheck->SetBeginGroup(TRUE);
        pCheck->SetTooltip(_T("Finds every match"));
        pCheck->SetStyle(2);
        // A user bar with a popup holding a label and a radio button.
        CQKVToolBar* pUser = pCommandBars->AddCustomBar(_T("My Bar"), ID_USER_BAR);
        ASSERT_NE(nullptr, pUser);
        CQKVControl* pPopup = pUser->GetControls()->Add(qkvControlTypePopup, 0);
        pPopup->SetCaption(_T("More"));
        // Adding a popup control has already given it a bar of its own; the label and the radio
        // button go into that.
        CQKVCommandBar* pSub = pPopup->GetCommandBar();
        ASSERT_NE(nullptr, pSub);
        pSub->GetControls()->Add(qkvControlTypeLabel, 0)->SetCaption(_T("Heading"));
        pSub->GetControls()->Add(qkvControlTypeRadioButton, ID_TEST_PASTE)->SetDescription(_T("Pastes"));
        pUser->GetControls()->Add(qkvControlTypeButton, ID_TEST_SAVE)->SetParameter(_T("param"));
        auto* pCombo = dynamic_cast<CQKVControlComboBox*>(pUser->GetControls()->Add(qkvControlTypeComboBox, ID_TEST_FORMAT));
        ASSERT_NE(nullptr, pCombo);
        pCombo->SetDropDownItemCount(7);
        pCombo->SetEditHint(_T("Font name"));
        auto* pEdit = dynamic_cast<CQKVControlEdit*>(pUser->GetControls()->Add(qkvControlTypeEdit, ID_TEST_ONE));
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetEditHint(_T("Search"));
        // A context menu.
        CQKVPopupBar* pContext = CQKVPopupBar::CreatePopupBar(pCommandBars);
        pContext->SetBarID(ID_CONTEXT_MENU);
        pContext->GetControls()->Add(qkvControlTypeButton, ID_TEST_COPY)->SetCaption(_T("Copy"));
        pContext->GetControls()->Add(qkvControlTypeButton, ID_TEST_PASTE)->SetCaption(_T("Paste"));
        pCommandBars->GetContextMenus()->Add(pContext);
        // The originals are recorded while Copy is still in the menu. Removing it afterwards is
        // therefore a difference from them, and the loaded menu must hold Paste alone.
        pContext->GetControls()->CreateOriginalControls();
        pContext->GetControls()->RemoveAt(0);
        // Two document menus of the menu bar.
        for (UINT nMenu : {(UINT)IDR_TEST_MENU_SECOND, (UINT)IDR_TEST_ACCEL})
        {
            CQKVMenuBarMDIMenuInfo* pInfo = new CQKVMenuBarMDIMenuInfo(pCommandBars, nMenu);
            CString strCaption;
            strCaption.Format(_T("Doc %u"), nMenu);
            pInfo->m_pControls->Add(qkvControlTypeButton, (int)nMenu)->SetCaption(strCaption);
            pFrame->m_pMenuBar->GetMDIMenus()->SetAt(nMenu, pInfo);
        }
    };

    // Runs the whole round trip once for each kind of profile store. The Restart at the end of the
    // loop gives the second pass uncustomised bars to work on.
    for (BOOL bRegistry : {FALSE, TRUE})
    {
        CScopedProfile profile(bRegistry);
        SCOPED_TRACE(profile.Name());
        customise();
        // Taken as strings, because the bar they come from is destroyed by the restart.
        std::vector<CString> standard = Captions(pFrame->m_pStandard);
        ASSERT_TRUE(pCommandBars->SaveBarState(_T("Custom")));
        EXPECT_EQ(0, ReadInt(profile, _T("Custom-Controls"), _T("LoadFromFile")));

        Restart();
        // The new frame starts without the user bar, so finding it after the load proves that it
        // came from the stream.
        EXPECT_EQ(nullptr, pCommandBars->FindCommandBar(ID_USER_BAR));
        ASSERT_TRUE(pCommandBars->LoadBarState(_T("Custom")));
        EXPECT_EQ(standard, Captions(pFrame->m_pStandard));
        CQKVControl* pCheck = pFrame->m_pStandard->GetControls()->FindControlById(ID_TEST_FIND);
        ASSERT_NE(nullptr, pCheck);
        EXPECT_EQ(qkvControlTypeCheckBox, pCheck->GetType());
        EXPECT_TRUE(pCheck->GetBeginGroup());
        EXPECT_STREQ(_T("Finds every match"), (LPCTSTR)pCheck->GetTooltip());
        EXPECT_EQ(2, pCheck->GetStyle());
        EXPECT_NE(nullptr, pFrame->m_pStandard->GetControls()->GetOriginalControls()) << "the built-in originals stay";

        CQKVToolBar* pUser = pCommandBars->FindCommandBar(ID_USER_BAR);
        ASSERT_NE(nullptr, pUser);
        EXPECT_STREQ(_T("My Bar"), (LPCTSTR)pUser->GetTitle());
        EXPECT_FALSE(pUser->IsBuiltIn());
        // In the order they were added: popup 0, button 1, combo box 2 and edit 3. The checks
        // below rely on these positions.
        ASSERT_EQ(4, pUser->GetControlCount());
        auto* pCombo = dynamic_cast<CQKVControlComboBox*>(pUser->GetControl(2));
        ASSERT_NE(nullptr, pCombo);
        EXPECT_EQ(7, pCombo->GetDropDownItemCount());
        EXPECT_STREQ(_T("Font name"), (LPCTSTR)pCombo->GetEditHint());
        EXPECT_NE(nullptr, pCombo->GetCommandBar()) << "the drop-down came back with the combo box";
        auto* pEdit = dynamic_cast<CQKVControlEdit*>(pUser->GetControl(3));
        ASSERT_NE(nullptr, pEdit);
        EXPECT_STREQ(_T("Search"), (LPCTSTR)pEdit->GetEditHint());
        CQKVCommandBar* pSub = pUser->GetControl(0)->GetCommandBar();
        ASSERT_NE(nullptr, pSub) << "the popup found its bar again";
        ASSERT_EQ(2, pSub->GetControlCount());
        EXPECT_EQ(qkvControlTypeLabel, pSub->GetControl(0)->GetType());
        EXPECT_STREQ(_T("Pastes"), (LPCTSTR)pSub->GetControl(1)->GetDescription());
        EXPECT_EQ(qkvControlTypeRadioButton, pSub->GetControl(1)->GetType());
        EXPECT_STREQ(_T("param"), (LPCTSTR)pUser->GetControl(1)->GetParameter());

        CQKVCommandBar* pContext = pCommandBars->GetContextMenus()->FindById(ID_CONTEXT_MENU);
        ASSERT_NE(nullptr, pContext);
        EXPECT_EQ(std::vector<CString>({_T("Paste")}), Captions(pContext));

        CQKVMenuBarMDIMenus* pMenus = pFrame->m_pMenuBar->GetMDIMenus();
        // The two document menus must come back under the same keys, each with its own single
        // button and not with that of the other.
        for (UINT nMenu : {(UINT)IDR_TEST_MENU_SECOND, (UINT)IDR_TEST_ACCEL})
        {
            CQKVMenuBarMDIMenuInfo* pInfo = pMenus->Lookup(nMenu);
            ASSERT_NE(nullptr, pInfo) << nMenu;
            ASSERT_EQ(1, pInfo->m_pControls->GetCount());
            EXPECT_EQ((int)nMenu, pInfo->m_pControls->GetAt(0)->GetID());
        }
        Restart();
    }
}

TEST_F(LayoutFixture, LargeStreamsGoToAHiddenFileWrittenBesideTheOld)
{
    CScopedProfile profile(TRUE);
    TCHAR szDir[MAX_PATH];
    ::GetTempPath(MAX_PATH, szDir);
    CString strFile;
    // The process id in the name keeps test runs that go on at the same time from using the same
    // file.
    strFile.Format(_T("%sqkvcb-%lu.bin"), szDir, ::GetCurrentProcessId());
    pCommandBars->SetCustomizationFileName(strFile);

    // One byte more than the profile takes, so the same buffer serves both sides of the limit of
    // 16000.
    std::vector<BYTE> block(16001);
    // Gives a changing pattern, 1, 8, 15 and so on modulo 256, so that shifted or missing bytes
    // show up when the block is compared.
    for (size_t i = 0; i < block.size(); i++)
        block[i] = (BYTE)(i * 7 + 1);
    // Exactly 16000 bytes stay in the profile.
    ASSERT_TRUE(pCommandBars->WriteControlsBlock(_T("Big"), block.data(), 16000));
    EXPECT_EQ(0, ReadInt(profile, _T("Big-Controls"), _T("LoadFromFile")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(strFile));
    CQKVZipMemFile read;
    ASSERT_TRUE(pCommandBars->ReadControlsBlock(_T("Big"), read));
    EXPECT_EQ(16000u, (UINT)read.GetLength());

    // 16001 go to the file, which is hidden.
    ASSERT_TRUE(pCommandBars->WriteControlsBlock(_T("Big"), block.data(), 16001));
    EXPECT_EQ(1, ReadInt(profile, _T("Big-Controls"), _T("LoadFromFile")));
    // When LoadFromFile is 1, the "Controls" entry holds the path of the file in place of the
    // data.
    EXPECT_STREQ((LPCTSTR)strFile, (LPCTSTR)profile->GetProfileString(_T("Big-Controls"), _T("Controls")));
    DWORD dwAttributes = ::GetFileAttributes(strFile);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, dwAttributes);
    EXPECT_TRUE(dwAttributes & FILE_ATTRIBUTE_HIDDEN);
    CQKVZipMemFile fromFile;
    ASSERT_TRUE(pCommandBars->ReadControlsBlock(_T("Big"), fromFile));
    ASSERT_EQ(16001u, (UINT)fromFile.GetLength());
    std::vector<BYTE> back(16001);
    fromFile.Read(back.data(), 16001);
    EXPECT_EQ(block, back);

    // When the new file cannot be written the old one stays whole and the profile keeps the new block.
    const CString strSaving = QKVGetSavingFileName(strFile);
    // A directory under the name used for saving stops the new file from being created there,
    // which brings about the write failure.
    ASSERT_TRUE(::CreateDirectory(strSaving, NULL));
    std::vector<BYTE> other(20000, 0x5A);
    // At 20000 bytes the block would belong in the file. The write still reports success because
    // the block goes into the profile instead, and LoadFromFile returns to 0 so that the old file
    // is not read.
    EXPECT_TRUE(pCommandBars->WriteControlsBlock(_T("Big"), other.data(), (DWORD)other.size()));
    EXPECT_EQ(0, ReadInt(profile, _T("Big-Controls"), _T("LoadFromFile")));
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(strFile, status));
    EXPECT_EQ(16001, (int)status.m_size) << "the old file is untouched";
    CQKVZipMemFile fromProfile;
    ASSERT_TRUE(pCommandBars->ReadControlsBlock(_T("Big"), fromProfile));
    EXPECT_EQ(20000u, (UINT)fromProfile.GetLength());
    ::RemoveDirectory(strSaving);

    // Until the complete new file takes its place, the old one is still there whole.
    static CString s_strWatched;
    // Static, as is the watched name, because the hook takes a plain function and a lambda that
    // captures could not be passed.
    static LONGLONG s_nSizeAtSwap;
    s_strWatched = strFile;
    // Stays at -1 if the hook is never called, and becomes -1 if the old file is missing at that
    // moment; both fail the check for 16001.
    s_nSizeAtSwap = -1;
    QKVSetSavingFileHook([](LPCTSTR) {
        CFileStatus st;
        s_nSizeAtSwap = CFile::GetStatus(s_strWatched, st) ? (LONGLONG)st.m_size : -1;
    });
    EXPECT_TRUE(pCommandBars->WriteControlsBlock(_T("Big"), other.data(), (DWORD)other.size()));
    // The hook is global, so it is removed before the results are checked.
    QKVSetSavingFileHook(NULL);
    EXPECT_EQ(16001, s_nSizeAtSwap);
    EXPECT_EQ(1, ReadInt(profile, _T("Big-Controls"), _T("LoadFromFile")));
    ASSERT_TRUE(CFile::GetStatus(strFile, status));
    EXPECT_EQ(20000, (int)status.m_size);
    // The name used for saving no longer exists, so the new file was moved into place and not
    // copied.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(strSaving));
    ::SetFileAttributes(strFile, FILE_ATTRIBUTE_NORMAL);
    ::DeleteFile(strFile);
}

TEST_F(LayoutFixture, DamagedStreamsRestoreNoBarButKeepThePlacement)
{
    CScopedProfile profile(FALSE);
    ASSERT_NE(nullptr, pCommandBars->AddCustomBar(_T("My Bar"), ID_USER_BAR));
    // Serves as a mark: a hidden Large bar after a load shows that the placement was applied even
    // though the stream was refused.
    pFrame->m_pLarge->SetVisible(FALSE);
    ASSERT_TRUE(pCommandBars->SaveBarState(_T("Damaged")));
    LPBYTE pData = NULL;
    UINT nSize = 0;
    ASSERT_TRUE(profile->GetProfileBinary(_T("Damaged-Controls"), _T("Controls"), &pData, &nSize));
    CQKVZipMemFile good;
    // FALSE leaves the buffer with the test, which frees it once the data has been read out. It
    // must not be freed before that.
    ASSERT_TRUE(good.AttachCompressedBuffer(pData, nSize, FALSE));
    // Holds the uncompressed stream, so that it can be cut and altered at chosen places.
    std::vector<BYTE> plain((size_t)good.GetLength());
    good.Read(plain.data(), (UINT)plain.size());
    delete[] pData;
    // Makes sure there is a real stream to damage; cutting an empty one in half would test
    // nothing.
    ASSERT_GT(plain.size(), 40u);

    std::vector<std::vector<BYTE>> damaged = {
        std::vector<BYTE>(plain.begin(), plain.begin() + plain.size() / 2),   // cut short
        {'Z', 'I', 'P', '!', 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},   // a count asking for billions of bars
    };
    std::vector<BYTE> wrongClass = plain;
    // The bound keeps the comparison of 11 bytes inside the buffer. Changing the fifth letter
    // gives CQKVXoolBar, a name of the same length, so the rest of the stream keeps its places.
    for (size_t i = 0; i + 11 <= wrongClass.size(); i++)
        if (memcmp(&wrongClass[i], "CQKVToolBar", 11) == 0)
            wrongClass[i + 4] = 'X';   // a class no one registered
    damaged.push_back(wrongClass);

    for (size_t n = 0; n < damaged.size(); n++)
    {
        SCOPED_TRACE(n);
        profile->WriteProfileBinary(_T("Damaged-Controls"), _T("Controls"), damaged[n].data(),
                                    (UINT)damaged[n].size());
        Restart();
        // The bar is shown first so that its being hidden afterwards can only come from the load.
        pFrame->m_pLarge->SetVisible(TRUE);
        EXPECT_TRUE(pCommandBars->LoadBarState(_T("Damaged")));
        EXPECT_EQ(nullptr, pCommandBars->FindCommandBar(ID_USER_BAR));
        EXPECT_FALSE(pFrame->m_pLarge->IsVisible()) << "the placement still applies";
        // The menu bar and the two tool bars of the frame remain; no half-read bar has been added.
        EXPECT_EQ(3, pCommandBars->GetCount());
    }
    // A stream whose file vanished is no stream either.
    profile->WriteProfileInt(_T("Damaged-Controls"), _T("LoadFromFile"), 1);
    profile->WriteProfileString(_T("Damaged-Controls"), _T("Controls"), _T("C:\\no\\such\\file.bin"));
    Restart();
    EXPECT_TRUE(pCommandBars->LoadBarState(_T("Damaged")));
    EXPECT_EQ(3, pCommandBars->GetCount());
}

TEST_F(LayoutFixture, StreamsWhosePopupsNameTheirOwnBarsRestoreNothing)
{
    // Each stream is saved from a layout whose innermost submenu carries the id of a bar it lies in: the
    // popup's saved "CommandBarId" then names that bar.
    enum Owner
    {
        contextMenu,   // the context menu itself
        toolBar,       // the tool bar the popup lies on
        outerSubmenu,  // the submenu one level up
    };
    CScopedProfile profile(FALSE);
    for (Owner owner : {contextMenu, toolBar, outerSubmenu})
    {
        SCOPED_TRACE(owner);
        // The outermost bar of the saved layout: a tool bar for the toolBar case and a context
        // menu for the other two.
        CQKVCommandBar* pTop = NULL;
        if (owner == toolBar)
        {
            pTop = pCommandBars->AddCustomBar(_T("My Bar"), ID_USER_BAR);
            ASSERT_NE(nullptr, pTop);
        }
        else
        {
            CQKVPopupBar* pContext = CQKVPopupBar::CreatePopupBar(pCommandBars);
            pContext->SetBarID(ID_CONTEXT_MENU);
            pCommandBars->GetContextMenus()->Add(pContext);
            pTop = pContext;
        }
        pTop->GetControls()->Add(qkvControlTypeButton, ID_TEST_COPY)->SetCaption(_T("Copy"));
        CQKVCommandBar* pOuter = pTop->GetControls()->Add(qkvControlTypePopup, 0)->GetCommandBar();
        ASSERT_NE(nullptr, pOuter);
        // Gives the outer submenu an id of its own, 301, so that in the first two cases it is not
        // confused with the top bar.
        pOuter->SetBarID(ID_USER_BAR + 1);
        CQKVCommandBar* pInner = pOuter->GetControls()->Add(qkvControlTypePopup, 0)->GetCommandBar();
        ASSERT_NE(nullptr, pInner);
        pInner->GetControls()->Add(qkvControlTypeButton, ID_TEST_PASTE);
        // The inner submenu borrows the id of a bar around it: 400 for the context menu, 300 for
        // the tool bar and 301 for the outer submenu. Resolving that id on loading would make a
        // bar contain itself.
        pInner->SetBarID(owner == outerSubmenu ? pOuter->GetBarID() : pTop->GetBarID());
        pFrame->m_pLarge->SetVisible(FALSE);
        ASSERT_TRUE(pCommandBars->SaveBarState(_T("Cycle")));

        Restart();
        // Set after the restart, because the options belong to the new frame's command bars. It
        // matters for the IsControlHidden calls below, as a walk through submenus would not end in
        // a bar that contains itself.
        pCommandBars->GetCommandBarsOptions()->bAutoHideUnusedPopups = TRUE;
        EXPECT_TRUE(pCommandBars->LoadBarState(_T("Cycle")));
        EXPECT_EQ(nullptr, pCommandBars->FindCommandBar(ID_USER_BAR));
        EXPECT_EQ(nullptr, pCommandBars->GetContextMenus()->FindById(ID_CONTEXT_MENU));
        EXPECT_EQ(3, pCommandBars->GetCount());
        EXPECT_FALSE(pFrame->m_pLarge->IsVisible()) << "the placement still applies";
        // Personalised menus walk every submenu.
        for (int i = 0; i < pCommandBars->GetCount(); i++)
            for (int j = 0; j < pCommandBars->GetAt(i)->GetControlCount(); j++)
                EXPECT_FALSE(pCommandBars->IsControlHidden(pCommandBars->GetAt(i)->GetControl(j)));
        Restart();
    }
}

TEST_F(LayoutFixture, StreamsThatWouldExpandPastAnyRealLayoutRestoreNothing)
{
    // Ten popups on each of six levels share one bar per level: a recursive copy would make a million
    // controls from a stream of a few kilobytes.
    CScopedProfile profile(FALSE);
    CQKVPopupBar* pContext = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pContext->SetBarID(ID_CONTEXT_MENU);
    pCommandBars->GetContextMenus()->Add(pContext);
    CQKVCommandBar* pLevel = pContext;
    // Each round makes one bar, hangs it under ten popups of the current level and moves down to
    // it. After six rounds there are 60 popups, but 10 to the power of 6 ways to reach the last
    // button.
    for (int nLevel = 0; nLevel < 6; nLevel++)
    {
        CQKVCommandBar* pShared = CQKVPopupBar::CreatePopupBar(pCommandBars);
        for (int i = 0; i < 10; i++)
            dynamic_cast<CQKVControlPopup*>(pLevel->GetControls()->Add(qkvControlTypePopup, 0))->SetCommandBar(pShared);
        // Gives up the test's own reference; the ten popups keep the bar alive, and it is filled
        // further in the next round.
        pShared->InternalRelease();
        pLevel = pShared;
    }
    pLevel->GetControls()->Add(qkvControlTypeButton, ID_TEST_PASTE);
    ASSERT_TRUE(pCommandBars->SaveBarState(_T("Wide")));
    Restart();
    // Subtracting tick counts as unsigned numbers gives the right duration even if the counter
    // wraps in between.
    DWORD dwStart = ::GetTickCount();
    EXPECT_TRUE(pCommandBars->LoadBarState(_T("Wide")));
    EXPECT_LT(::GetTickCount() - dwStart, 5000u);
    EXPECT_EQ(nullptr, pCommandBars->GetContextMenus()->FindById(ID_CONTEXT_MENU));
}

TEST_F(LayoutFixture, ACustomisedSubmenuOutlivesRestartsAndResetBringsItsOriginalBack)
{
    CScopedProfile profile(FALSE);
    // Looks the submenu up anew on each call, because a restart replaces it and Reset may do so as
    // well.
    auto fileMenu = [&]() { return pFrame->m_pMenuBar->GetControl(0)->GetCommandBar(); };
    ASSERT_NE(nullptr, fileMenu());
    std::vector<CString> original = Captions(fileMenu());
    fileMenu()->GetControls()->RemoveAt(1);
    std::vector<CString> customised = Captions(fileMenu());
    ASSERT_NE(original, customised);
    // Each round saves what the previous one loaded, so a loss that shows only on a second or
    // third saving is caught. The originals must survive too, for the Reset at the end to have
    // something to restore.
    for (int nStart = 1; nStart <= 3; nStart++)
    {
        SCOPED_TRACE(nStart);
        ASSERT_TRUE(pCommandBars->SaveBarState(_T("Sub")));
        Restart();
        ASSERT_TRUE(pCommandBars->LoadBarState(_T("Sub")));
        ASSERT_NE(nullptr, fileMenu());
        EXPECT_EQ(customised, Captions(fileMenu()));
        EXPECT_TRUE(pFrame->m_pMenuBar->IsCustomized());
    }
    // FALSE resets without asking first, so no message box has to be answered here.
    pFrame->m_pMenuBar->Reset(FALSE);
    ASSERT_NE(nullptr, fileMenu()) << "the menu opens a submenu after Reset";
    EXPECT_EQ(original, Captions(fileMenu()));
    for (int i = 0; i < pFrame->m_pMenuBar->GetControlCount(); i++)
        EXPECT_NE(nullptr, pFrame->m_pMenuBar->GetControl(i)->GetCommandBar()) << i;
}

TEST_F(LayoutFixture, DamagedPlacementSectionsLoadWithOneEntryPerBar)
{
    // Each bar exactly once over the four dock bars (or floating), whatever the sections claim.
    auto entriesPerBar = [&]() {
        std::vector<int> counts;
        for (int i = 0; i < pCommandBars->GetCount(); i++)
        {
            CQKVToolBar* pBar = pCommandBars->GetAt(i);
            // A floating bar stands in no dock bar and counts as 1 from the start. A docked one is
            // counted over the four dock bars, so a lost bar gives 0 and one listed twice gives 2.
            int n = pBar->GetPosition() == qkvBarFloating ? 1 : 0;
            for (int nDock = qkvBarTop; nDock <= qkvBarRight; nDock++)
            {
                const CArray<CQKVToolBar*, CQKVToolBar*>& entries = pCommandBars->GetDockBar(nDock)->GetEntries();
                for (int j = 0; j < entries.GetSize(); j++)
                    n += entries[j] == pBar ? 1 : 0;
            }
            counts.push_back(n);
        }
        return counts;
    };
    const int nStandard = IDR_TEST_TOOLBAR, nLarge = IDR_TEST_TOOLBAR24;
    struct Entry
    {
        LPCTSTR lpszSection;
        LPCTSTR lpszKey;
        int nValue;
    };
    // The cases are a summary claiming 100000 bars, a top row that lists Standard twice, a second
    // dock bar claiming Standard and Large as well as the top one, and dock ids outside the range
    // of dock bars.
    const std::vector<std::vector<Entry>> cases = {
        {{_T("Damaged-Summary"), _T("Bars"), 100000}},
        {{_T("Damaged-DockBar0"), _T("Bars"), 5}, {_T("Damaged-DockBar0"), _T("Bar#0"), QKV_ID_MENUBAR},
         {_T("Damaged-DockBar0"), _T("Bar#1"), nStandard}, {_T("Damaged-DockBar0"), _T("Bar#2"), 0},
         {_T("Damaged-DockBar0"), _T("Bar#3"), nStandard}, {_T("Damaged-DockBar0"), _T("Bar#4"), nLarge}},
        {{_T("Damaged-DockBar2"), _T("Bars"), 3}, {_T("Damaged-DockBar2"), _T("Bar#0"), nStandard},
         {_T("Damaged-DockBar2"), _T("Bar#1"), 0}, {_T("Damaged-DockBar2"), _T("Bar#2"), nLarge}},
        {{_T("Damaged-Bar1"), _T("MRUDockID"), 7}, {_T("Damaged-Bar2"), _T("MRUDockID"), -1}},
    };
    for (BOOL bRegistry : {FALSE, TRUE})
    {
        CScopedProfile profile(bRegistry);
        for (size_t n = 0; n < cases.size(); n++)
        {
            SCOPED_TRACE(testing::Message() << profile.Name() << " case " << n);
            // The layout is saved intact first and then overwritten key by key, so the only damage
            // is what the case lists.
            ASSERT_TRUE(pCommandBars->SaveBarState(_T("Damaged")));
            for (const Entry& e : cases[n])
                profile->WriteProfileInt(e.lpszSection, e.lpszKey, e.nValue);
            Restart();
            // The time limit is aimed at the first case: trying to read a section for each of the
            // 100000 claimed bars would take far longer.
            DWORD dwStart = ::GetTickCount();
            EXPECT_TRUE(pCommandBars->LoadBarState(_T("Damaged")));
            EXPECT_LT(::GetTickCount() - dwStart, 3000u) << "no reading of sections that are not there";
            EXPECT_EQ(std::vector<int>(3, 1), entriesPerBar());
            Restart();
        }
    }
}

TEST_F(LayoutFixture, OlderStreamsLoadWithTheirSchema)
{
    // A tool bar written as by a build of schema 7 and of schema 16: no "ContextMenuPresent" in the first,
    // no "CustomizeDialogPresent" in either (its controls would carry their own older class tags).
    for (int nSchema : {7, 16})
    {
        SCOPED_TRACE(nSchema);
        // Works on a copy, so the registered class keeps its current schema and only the tag
        // written below carries the old number.
        CRuntimeClass older = *RUNTIME_CLASS(CQKVToolBar);
        older.m_wSchema = (UINT)(VERSIONABLE_SCHEMA | nSchema);
        CQKVToolBar* pSource = pCommandBars->AddCustomBar(_T("Old Bar"), ID_USER_BAR);
        ASSERT_NE(nullptr, pSource);
        // FALSE differs from the default, which makes the missing property visible: schema 16
        // brings FALSE back, while schema 7 does not contain it and leaves the loaded bar at TRUE.
        pSource->SetContextMenuPresent(FALSE);
        pSource->SetCloseable(FALSE);
        CMemFile file;
        {
            // The archive writes out its buffer when the block ends, which must happen before the
            // file is rewound and read.
            CArchive ar(&file, CArchive::store);
            CQKVPropExchangeArchive px(ar);
            QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, pCommandBars};   // as a stream of bars carries it
            px.SetContextData(&layoutParams);
            px.WriteCount(1);   // the bar enumerator
            // Writes the class tag with the old schema number by hand, in place of WriteObject,
            // which would use the bar's real class.
            ar.WriteClass(&older);
            // Has to match the tag just written, because the exchange leaves out newer properties
            // by this number and the reader expects just those of the schema in the tag.
            px.SetSchema(nSchema);
            pSource->DoPropExchange(&px);
        }
        // Frees the id, which the next round uses again for its own bar.
        pCommandBars->Remove(pSource);
        file.SeekToBegin();
        CQKVCommandBarList list(pCommandBars);
        ASSERT_TRUE(pCommandBars->LoadCommandBarsFromArchive(&file, &list, TRUE));
        ASSERT_EQ(1, list.GetCount());
        CQKVToolBar* pLoaded = dynamic_cast<CQKVToolBar*>(list.GetAt(0));
        ASSERT_NE(nullptr, pLoaded);
        EXPECT_TRUE(pLoaded->IsContextMenuPresent() == (nSchema == 7)) << "schema 7 keeps the default";
        EXPECT_FALSE(pLoaded->IsCloseable());
        EXPECT_STREQ(_T("Old Bar"), (LPCTSTR)pLoaded->GetTitle());
    }
}

TEST_F(LayoutFixture, LayoutsOfAnotherScreenAreScaledIntoTheWorkArea)
{
    CScopedProfile profile(FALSE);
    CRect rcWork;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
    ASSERT_TRUE(pCommandBars->FloatCommandBar(pFrame->m_pStandard));
    ASSERT_TRUE(pCommandBars->FloatCommandBar(pFrame->m_pLarge));
    // The first bar is placed so that its doubled position still fits, the second so that it
    // should land beyond the work area.
    pFrame->m_pStandard->SetWindowPos(NULL, 150, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->m_pLarge->SetWindowPos(NULL, 1000, 700, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    {
        // Only the recorded screen size is false here; the windows themselves stand on the real
        // screen.
        ScreenScope screen(1024, 768);
        ASSERT_TRUE(pCommandBars->SaveBarState(_T("Screen")));
    }
    EXPECT_EQ(1024, ReadInt(profile, _T("Screen-Summary"), _T("ScreenCX")));
    // Moves both bars away so that their final places can come only from the load.
    pFrame->m_pStandard->SetWindowPos(NULL, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->m_pLarge->SetWindowPos(NULL, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    {
        // Twice the saved width and height, so positions are doubled: (150, 100) becomes (300,
        // 200), and (1000, 700) becomes (2000, 1400) before it is pulled back into the work area.
        ScreenScope screen(2048, 1536);
        ASSERT_TRUE(pCommandBars->LoadBarState(_T("Screen")));
    }
    CRect rc;
    pFrame->m_pStandard->GetWindowRect(&rc);
    EXPECT_EQ(CPoint(300, 200), rc.TopLeft()) << "doubled";
    pFrame->m_pLarge->GetWindowRect(&rc);
    EXPECT_EQ(CPoint(rcWork.right - ::GetSystemMetrics(SM_CXICON), rcWork.bottom - ::GetSystemMetrics(SM_CYICON)),
              rc.TopLeft())
        << "doubled, then kept an icon's size inside the work area";
    // Docked again, the bars' windows go as quickly as children do.
    pCommandBars->DockCommandBar(pFrame->m_pStandard, qkvBarTop);
    pCommandBars->DockCommandBar(pFrame->m_pLarge, qkvBarTop);
}

TEST_F(LayoutFixture, FloatingBarsOffTheScreenComeBackIntoTheNearestMonitorsWorkArea)
{
    CScopedProfile profile(FALSE);
    // Stays in force for both saving and loading, so the sizes agree and no scaling mixes with the
    // correction being tested.
    ScreenScope screen(2048, 768);
    ASSERT_TRUE(pCommandBars->FloatCommandBar(pFrame->m_pStandard));
    ASSERT_TRUE(pCommandBars->FloatCommandBar(pFrame->m_pLarge));
    // Places the first bar below the left monitor and, with the next line, the second one below
    // and to the right of the right monitor.
    pFrame->m_pStandard->SetWindowPos(NULL, 500, 900, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->m_pLarge->SetWindowPos(NULL, 2500, 900, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(pCommandBars->SaveBarState(_T("Monitors")));
    CQKVBarLayoutState::s_pfnEnumDisplayMonitors = &TwoMonitors;
    CQKVBarLayoutState::s_pfnGetMonitorInfo = &TwoMonitorsInfo;
    BOOL bLoaded = pCommandBars->LoadBarState(_T("Monitors"));
    // The real functions return before the result is asserted, since a failing ASSERT leaves the
    // test and would keep the false monitors for those that follow.
    CQKVBarLayoutState::s_pfnEnumDisplayMonitors = &::EnumDisplayMonitors;
    CQKVBarLayoutState::s_pfnGetMonitorInfo = &::GetMonitorInfoW;
    ASSERT_TRUE(bLoaded);
    int cxIcon = ::GetSystemMetrics(SM_CXICON), cyIcon = ::GetSystemMetrics(SM_CYICON);
    CRect rc;
    pFrame->m_pStandard->GetWindowRect(&rc);
    // Only the height changes: 500 is within the left monitor, and with icons of 32 pixels the top
    // moves from 900 to 696.
    EXPECT_EQ(CPoint(500, 728 - cyIcon), rc.TopLeft()) << "below the left monitor: its work area";
    pFrame->m_pLarge->GetWindowRect(&rc);
    // Both coordinates are pulled in here: with icons of 32 pixels, (2500, 900) becomes (2016,
    // 668).
    EXPECT_EQ(CPoint(2048 - cxIcon, 700 - cyIcon), rc.TopLeft()) << "beyond the right monitor: its work area";
    pCommandBars->DockCommandBar(pFrame->m_pStandard, qkvBarTop);
    pCommandBars->DockCommandBar(pFrame->m_pLarge, qkvBarTop);
}

TEST_F(LayoutFixture, AChangedToolbarResourceAsksOnlyForACustomisedBar)
{
    // The saved bar's originals differ from the bar's now: the resource changed since saving.
    CScopedProfile profile(FALSE);
    auto pfnAsk = CQKVToolBar::s_pfnAskUpdate;
    CQKVToolBar::s_pfnAskUpdate = &AnswerQuestion;
    // A customised bar leads to one question: No keeps the saved bar and Yes takes the resource. A
    // silent load of the same bar takes the resource without asking, and so does the load of a bar
    // that was not customised.
    struct Case
    {
        bool bCustomised;
        BOOL bSilent;
        int nAnswer;
        int nQuestions;
        bool bKeepsUserBar;
    } cases[] = {{true, FALSE, IDNO, 1, true}, {true, FALSE, IDYES, 1, false}, {true, TRUE, IDNO, 0, false},
                 {false, FALSE, IDNO, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bCustomised << c.bSilent << c.nAnswer);
        CQKVControls* pControls = pFrame->m_pStandard->GetControls();
        // As saved by an older build: its resource had one more button.
        pControls->GetOriginalControls()->Add(qkvControlTypeButton, ID_TEST_HELP)->SetCaption(_T("Old"));
        // Both branches save originals with the extra button. Taking a control away makes the bar
        // differ from them, while adding the same button to the bar makes the two agree, so that
        // bar counts as not customised.
        if (c.bCustomised)
            pControls->RemoveAt(0);
        else
            pControls->Add(qkvControlTypeButton, ID_TEST_HELP)->SetCaption(_T("Old"));
        std::vector<CString> saved = Captions(pFrame->m_pStandard);
        // FALSE saves bars that are not customised too, which the last case needs for its bar to
        // be in the stream at all.
        ASSERT_TRUE(pCommandBars->SaveBarState(_T("Update"), FALSE));

        Restart();
        // What the resource gives today, without the button named Old. This is the expected result
        // wherever the saved bar is not kept.
        std::vector<CString> fresh = Captions(pFrame->m_pStandard);
        // Cleared after the restart, so that only questions asked by the load are counted.
        g_nQuestions = 0;
        g_nAnswer = c.nAnswer;
        ASSERT_TRUE(pCommandBars->LoadBarState(_T("Update"), c.bSilent));
        EXPECT_EQ(c.nQuestions, g_nQuestions);
        EXPECT_EQ(c.bKeepsUserBar ? saved : fresh, Captions(pFrame->m_pStandard));
        Restart();
    }
    CQKVToolBar::s_pfnAskUpdate = pfnAsk;
}
