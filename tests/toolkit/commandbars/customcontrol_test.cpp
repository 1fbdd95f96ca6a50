// The custom control: a window of the application's hosted on a tool bar (parenting, placement, borders),
// the vertical options, removal, enabling, the mouse relayed to the bar, and re-hosting by control id after
// a saved layout is loaded.
#include <gtest/gtest.h>

#include <framework/Archive.h>
#include <framework/File.h>

#include "common/QKVPropExchangeArchive.h"
#include "commandbars/controls/QKVControlCustom.h"
#include "commandbars/commandbars_test_support.h"

#include <vector>

namespace
{
// The command id on the bar and the child id of the window differ, so a lookup by one cannot
// succeed through the other.
const int ID_CUSTOM = 5000;
const int ID_HOSTED_EDIT = 4321;

// Puts a plain button and then the custom control on a top-docked bar, with an EDIT window as the
// hosted one. The tests compare what the control reports with what Windows reports about that
// EDIT.
class CustomControlFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CQKVPaintManager::SetTheme(0);
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
        pBar = site.m_pCommandBars->AddToolBar(_T("Custom"), qkvBarTop);
        ASSERT_TRUE(pBar != NULL);
        pBar->GetControls()->Add(qkvControlTypeButton, 5001)->SetCaption(_T("Before"));
        pCustom = dynamic_cast<CQKVControlCustom*>(pBar->GetControls()->Add(qkvControlTypeCustom, ID_CUSTOM));
        ASSERT_TRUE(pCustom != NULL);
        pCustom->SetCaption(_T("Find"));
        // The window starts as a child of the site, not of the bar, so finding the bar as its
        // parent later shows that hosting moved it.
        hEdit = ::CreateWindowEx(0, _T("EDIT"), _T("text"), WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 80, 20, site.m_hWnd,
                                 (HMENU)(INT_PTR)ID_HOSTED_EDIT, NULL, NULL);
        ASSERT_TRUE(hEdit != NULL);
        pCustom->SetControl(hEdit);
        pCustom->SetSize(CSize(80, 20));
        // The rectangle holds four margins, not a place: left 3, top 1, right 2, bottom 1. Around
        // an 80 by 20 window they make a control of 85 by 22.
        pCustom->SetBorders(CRect(3, 1, 2, 1));
        site.Layout();
    }
    void TearDown() override
    {
        // A test may end with the window already gone, or SetUp may stop before creating it and
        // leave the handle NULL; IsWindow covers both.
        if (::IsWindow(hEdit))
            ::DestroyWindow(hEdit);
    }
    CRect EditRectInBar() const
    {
        CRect rc;
        ::GetWindowRect(hEdit, &rc);
        // Control rectangles are in the bar's client coordinates, while GetWindowRect answers in
        // screen coordinates, so the two compare only after this conversion.
        pBar->ScreenToClient(&rc);
        return rc;
    }
    // Reads the window's own style bit. IsWindowVisible would also depend on the parents being
    // visible and would mix two conditions.
    BOOL EditShown() const { return (::GetWindowLong(hEdit, GWL_STYLE) & WS_VISIBLE) != 0; }

    cbtest::CTestSite site;
    CQKVToolBar* pBar = NULL;
    CQKVControlCustom* pCustom = NULL;
    HWND hEdit = NULL;
};
} // namespace

TEST_F(CustomControlFixture, HostsTheWindowInItsRectangleLessTheBorders)
{
    EXPECT_EQ(qkvControlTypeButton, pCustom->GetType()) << "made for type 7, a button to the bar";
    EXPECT_EQ(pBar->m_hWnd, ::GetParent(hEdit));
    EXPECT_TRUE(::GetWindowLong(hEdit, GWL_STYLE) & WS_CHILD);
    // Width 80 + 3 + 2 = 85 and height 20 + 1 + 1 = 22. No device context is passed, as this size
    // comes from the numbers set in SetUp and not from measured text.
    EXPECT_EQ(CSize(85, 22), pCustom->GetSize(NULL));
    CRect rc = pCustom->GetRect();
    EXPECT_EQ(85, rc.Width());
    EXPECT_EQ(CRect(rc.left + 3, rc.top + 1, rc.right - 2, rc.bottom - 1), EditRectInBar());
    EXPECT_TRUE(EditShown());

    pCustom->SetEnabled(FALSE);
    EXPECT_FALSE(::IsWindowEnabled(hEdit));
    pCustom->SetEnabled(TRUE);
    EXPECT_TRUE(::IsWindowEnabled(hEdit));

    // Customising drags may drop it only into popups.
    EXPECT_FALSE(pCustom->IsCustomizeDragOverAvail(pBar));
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    EXPECT_TRUE(pCustom->IsCustomizeDragOverAvail(pPopup));
    // The popup was created here and is on no bar, so the test gives up its own reference.
    pPopup->InternalRelease();
}

TEST_F(CustomControlFixture, VerticalOptionsOnALeftDockedBar)
{
    // Supplies a device context for measuring text; nothing is drawn, so one pixel is enough.
    wndtest::Dib measure(1, 1);
    struct Case
    {
        int nOption;
        BOOL bControlVisible;
        BOOL bWindowShown;
    } cases[] = {
        {CQKVControlCustom::qkvVerticalHide, FALSE, FALSE},
        {CQKVControlCustom::qkvVerticalShowControl, TRUE, TRUE},
        {CQKVControlCustom::qkvVerticalShowButton, TRUE, FALSE},
    };
    for (const Case& c : cases)
    {
        // The option is set while the bar is still at the top, so docking it left is what has to
        // apply it. Each round ends back at the top and the next starts from the same state.
        pCustom->SetVerticalOptions(c.nOption);
        ASSERT_TRUE(pBar->SetPosition(qkvBarLeft));
        site.Layout();
        EXPECT_EQ(c.bControlVisible, pCustom->IsVisible()) << c.nOption;
        // The docking hide flag belongs to the hide option alone; the comparison relies on
        // qkvVerticalHide having the value 0.
        EXPECT_EQ(c.nOption == 0, (pCustom->GetHideFlags() & qkvHideDockingPosition) != 0) << c.nOption;
        EXPECT_EQ(c.bWindowShown, EditShown()) << c.nOption;
        if (c.nOption == CQKVControlCustom::qkvVerticalShowButton)
        {
            EXPECT_NE(CSize(85, 22), pCustom->GetSize(&measure.dc));
            // The qualified name bypasses the override and measures as the base class does, which
            // gives the size that the button option must match.
            EXPECT_EQ(pCustom->CQKVControlButton::GetSize(&measure.dc), pCustom->GetSize(&measure.dc))
                << "measured as a button";
        }
        // Back at the top the window shows again.
        ASSERT_TRUE(pBar->SetPosition(qkvBarTop));
        site.Layout();
        EXPECT_TRUE(pCustom->IsVisible()) << c.nOption;
        EXPECT_TRUE(EditShown()) << c.nOption;
    }
}

TEST_F(CustomControlFixture, MouseOverTheWindowReachesTheBarsHotTracking)
{
    // What the bar's window receives, watched through the hook manager as well.
    struct CMoveRecorder : CQKVHookManagerHookAble
    {
        std::vector<CPoint> moves;
        int OnHookMessage(HWND, UINT nMessage, WPARAM&, LPARAM& lParam, LRESULT&) override
        {
            // The message packs two signed 16-bit coordinates. The casts to short keep the sign
            // for a point left of or above the client area.
            if (nMessage == WM_MOUSEMOVE)
                moves.push_back(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
            return FALSE;
        }
    } recorder;
    // The hook sits on the bar's window while the message goes to the edit, so a recorded move
    // must have been relayed.
    QKVGetHookManager()->SetHook(pBar->m_hWnd, &recorder);
    ::SendMessage(hEdit, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    // The recorder is a local object, so it has to leave the hook manager before it goes out of
    // scope.
    QKVGetHookManager()->RemoveAllHooks(&recorder);
    ASSERT_EQ(1u, recorder.moves.size());
    CRect rcEdit = EditRectInBar();
    EXPECT_EQ(rcEdit.TopLeft() + CPoint(5, 6), recorder.moves[0]) << "in the bar's client coordinates";
}

TEST_F(CustomControlFixture, RemovalHidesTheWindowWithoutDestroyingIt)
{
    // pCustom is not used after this. The window stays the application's, and TearDown destroys
    // it.
    pBar->GetControls()->Remove(pCustom);
    EXPECT_TRUE(::IsWindow(hEdit));
    EXPECT_FALSE(EditShown());
}

TEST_F(CustomControlFixture, ASavedLayoutFindsItsWindowAgainByControlId)
{
    // A window handle has no meaning in a stored layout, so the child id is what a loaded control
    // searches by.
    pCustom->SetControlId(ID_HOSTED_EDIT);
    pCustom->SetVerticalOptions(CQKVControlCustom::qkvVerticalShowButton);
    CMemFile file;
    {
        // The inner block ends the archive's life before the file is read; its destructor writes
        // out what is still buffered.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        px.SetSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA);
        pCustom->DoPropExchange(&px);
    }
    // Found as a child of the bar now; and found under the site before the bar took it.
    EXPECT_EQ(hEdit, CQKVControlCustom::FindControlWindow(site.m_pCommandBars, ID_HOSTED_EDIT));
    EXPECT_EQ(NULL, CQKVControlCustom::FindControlWindow(site.m_pCommandBars, 999));
    EXPECT_EQ(NULL, CQKVControlCustom::FindControlWindow(NULL, ID_HOSTED_EDIT));

    // Loaded as a layout is, with the command bars as the exchange's context.
    auto load = [&]() {
        // Storing leaves the file position at the end, as does an earlier load, and this lambda
        // runs twice.
        file.SeekToBegin();
        CQKVControlCustom* pControl = new CQKVControlCustom();
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        px.SetSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA);
        // The last member names the command bars under which the window is searched. The structure
        // has to live until DoPropExchange returns, since the exchange is given its address.
        QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, site.m_pCommandBars};   // as a stream of bars carries it
        px.SetContextData(&layoutParams);
        pControl->DoPropExchange(&px);
        return pControl;
    };
    CQKVControlCustom* pLoaded = load();
    EXPECT_EQ(hEdit, pLoaded->GetControl());
    EXPECT_EQ(CRect(3, 1, 2, 1), pLoaded->GetBorders());
    EXPECT_EQ(CSize(80, 20), pLoaded->GetControlSize());
    EXPECT_EQ(CQKVControlCustom::qkvVerticalShowButton, pLoaded->GetVerticalOptions());
    pLoaded->InternalRelease();

    // A window that cannot be found leaves a button.
    ::SetWindowLongPtr(hEdit, GWLP_ID, 77);
    // The stored id is still 4321 while the window now answers to 77, so the search finds nothing
    // and the control falls back to button measurement.
    CQKVControlCustom* pOrphan = load();
    EXPECT_EQ(NULL, pOrphan->GetControl());
    wndtest::Dib measure(1, 1);
    EXPECT_EQ(pOrphan->CQKVControlButton::GetSize(&measure.dc), pOrphan->GetSize(&measure.dc));
    pOrphan->InternalRelease();
}
