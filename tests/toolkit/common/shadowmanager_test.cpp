// Shadow manager: which shadow windows a popup gets and where, joining neighbouring shadows, growing with
// the popup, following it, cutting out clip rectangles and group popups, and the alpha pictures.
#include "common/QKVShadowManager.h"

#include "common/QKVColorManager.h"

#include "window_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Checks the shadow windows a manager puts beside real popups on the screen, by comparing their
// rectangles, styles, regions and pixels with worked-out values. Each test makes popups through
// the fixture, hands them to SetShadow and then looks up the resulting window by owner and kind.
// The fixture owns both the manager and the popups, and takes the shadows away before the popups
// and the manager go. The picture test at the end needs no popup: it reads the alpha bitmap
// straight from memory.
class ShadowManagerTest : public ::testing::Test
{
protected:
    CQKVShadowManager* manager = new CQKVShadowManager;
    // Owns every popup made by Popup, so a test may destroy the window but must not delete the
    // object.
    std::vector<CWnd*> popups;

    void SetUp() override
    {
        ASSERT_TRUE(manager->IsAlphaShadow());   // 24-bit screen with UpdateLayeredWindow
        manager->SetShadowOptions(QKV_SHADOW_ALWAYS);
    }
    void TearDown() override
    {
        // Shadows go before their popup's window, and the manager is released last because
        // RemoveShadow still needs it. A popup that a test has already destroyed passes through
        // here too, with no window left.
        for (CWnd* pPopup : popups)
        {
            manager->RemoveShadow(pPopup);
            pPopup->DestroyWindow();
            delete pPopup;
        }
        manager->InternalRelease();
    }
    CWnd* Popup(CRect rc)
    {
        CWnd* pPopup = new CWnd;
        EXPECT_TRUE(wndtest::CreateShownPopup(pPopup, rc));
        popups.push_back(pPopup);
        return pPopup;
    }
    // Gives nullptr when the owner has no shadow of that kind. Tests that use the result directly
    // rely on the shadow having been made, which a preceding count or null check often confirms.
    CQKVShadowManager::CShadowWnd* Shadow(CWnd* pOwner, int nKind)
    {
        for (POSITION pos = manager->GetShadows().GetHeadPosition(); pos != NULL;)
        {
            CQKVShadowManager::CShadowWnd* pShadow = manager->GetShadows().GetNext(pos);
            if (pShadow->m_pOwner == pOwner && pShadow->m_nKind == nKind)
                return pShadow;
        }
        return nullptr;
    }
    static CRect WindowRect(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc;
    }
};
} // namespace

TEST_F(ShadowManagerTest, APopupGetsRightAndBottomShadowsAndACornerForAComplexRegion)
{
    CWnd* pPlain = Popup(CRect(100, 100, 200, 300));
    manager->SetShadow(pPlain, CRect(0, 0, 0, 0));
    ASSERT_EQ(manager->GetShadows().GetCount(), 2);
    // Alpha shadows are 4 pixels thick. The right one starts at the popup's right edge, 200, and 4
    // below its top, 100 + 4 = 104. The bottom one starts 4 in from the left and runs 4 past the
    // right edge, so it also fills the square where the two meet.
    EXPECT_EQ(WindowRect(Shadow(pPlain, CQKVShadowManager::shadowRight)), CRect(200, 104, 204, 300));
    EXPECT_EQ(WindowRect(Shadow(pPlain, CQKVShadowManager::shadowBottom)), CRect(104, 300, 204, 304));
    EXPECT_TRUE(Shadow(pPlain, CQKVShadowManager::shadowRight)->GetExStyle() & WS_EX_LAYERED);
    EXPECT_TRUE(Shadow(pPlain, CQKVShadowManager::shadowRight)->IsWindowVisible());

    CWnd* pRound = Popup(CRect(400, 100, 500, 200));
    pRound->SetWindowRgn(::CreateRoundRectRgn(0, 0, 100, 100, 10, 10), FALSE);
    manager->SetShadow(pRound, CRect(0, 0, 0, 0));
    // Two shadows of the plain popup plus three of the rounded one.
    ASSERT_EQ(manager->GetShadows().GetCount(), 5);
    ASSERT_NE(Shadow(pRound, CQKVShadowManager::shadowCorner), nullptr);
    // The corner shadow is a single pixel inside the popup's bounding rectangle, at the bottom
    // right, where the rounded region leaves the popup's own window open.
    EXPECT_EQ(WindowRect(Shadow(pRound, CQKVShadowManager::shadowCorner)), CRect(499, 199, 500, 200));

    // Destroying the popup destroys its three shadows and unhooks it.
    HWND hWndShadow = Shadow(pRound, CQKVShadowManager::shadowCorner)->m_hWnd;
    // Both handles are kept in locals because the objects no longer give them once the windows are
    // destroyed.
    HWND hWndRound = pRound->m_hWnd;
    ASSERT_NE(QKVGetHookManager()->Lookup(hWndRound), nullptr);
    pRound->DestroyWindow();
    EXPECT_EQ(manager->GetShadows().GetCount(), 2);
    EXPECT_FALSE(::IsWindow(hWndShadow));
    EXPECT_EQ(QKVGetHookManager()->Lookup(hWndRound), nullptr);
}

TEST_F(ShadowManagerTest, NothingWithoutTheSystemSettingUnlessAlwaysAsked)
{
    // Starts as TRUE so that a failed query skips the test instead of running it on an unknown
    // setting.
    BOOL bDropShadow = TRUE;
    ::SystemParametersInfo(SPI_GETDROPSHADOW, 0, &bDropShadow, 0);
    if (bDropShadow)
        GTEST_SKIP() << "the system's drop-shadow setting is on";
    manager->SetShadowOptions(0);
    manager->SetShadow(Popup(CRect(100, 100, 200, 200)), CRect(0, 0, 0, 0));
    EXPECT_EQ(manager->GetShadows().GetCount(), 0);

    // Shadows for a rectangle need both option bits.
    manager->SetShadowOptions(QKV_SHADOW_ALWAYS);
    // The four numbers are edges in screen coordinates, not a size and not relative to the popup
    // at (100, 100): the right shadow expected below starts at x = 50 and ends at y = 50.
    manager->SetShadowForRect(10, 10, 50, 50, popups[0]);
    EXPECT_EQ(manager->GetShadows().GetCount(), 0);
    manager->SetShadowOptions(QKV_SHADOW_ALWAYS | QKV_SHADOW_CLIPPED);
    manager->SetShadowForRect(10, 10, 50, 50, popups[0]);
    ASSERT_EQ(manager->GetShadows().GetCount(), 2);
    EXPECT_TRUE(Shadow(popups[0], CQKVShadowManager::shadowRight)->m_bForRect);
    EXPECT_EQ(WindowRect(Shadow(popups[0], CQKVShadowManager::shadowRight)), CRect(50, 14, 54, 50));
}

TEST_F(ShadowManagerTest, PlainStripsAreTwoPixelsThick)
{
    // Switched off before SetShadow, so that the windows it creates are the plain kind: not
    // layered, and 2 pixels thick instead of 4. The top inset shrinks with the thickness, 100 + 2
    // = 102.
    manager->m_bAlphaShadow = FALSE;
    CWnd* pPopup = Popup(CRect(100, 100, 200, 200));
    manager->SetShadow(pPopup, CRect(0, 0, 0, 0));
    CQKVShadowManager::CShadowWnd* pRight = Shadow(pPopup, CQKVShadowManager::shadowRight);
    ASSERT_NE(pRight, nullptr);
    EXPECT_EQ(WindowRect(pRight), CRect(200, 102, 202, 200));
    EXPECT_FALSE(pRight->GetExStyle() & WS_EX_LAYERED);

    // Painted in the colour manager's button shadow, an application's override included.
    const COLORREF clrShadow = RGB(10, 200, 30);
    QKVGetColorManager()->SetColor(COLOR_BTNSHADOW, clrShadow);
    pRight->Invalidate();
    pRight->UpdateWindow();
    // Reads what is really on the screen, so the strip must be visible and painted, not just have
    // the right colour stored.
    auto ScreenPixel = [](int x, int y) {
        HDC hDC = ::GetDC(NULL);
        COLORREF clr = ::GetPixel(hDC, x, y);
        ::ReleaseDC(NULL, hDC);
        return clr;
    };
    // The result of the wait is not used; if the colour never appears, the pixel checks below
    // fail.
    wndtest::Pump(10000, [&] { return ScreenPixel(201, 150) == clrShadow; });
    // The colour manager is shared beyond this fixture, so the override is taken back before the
    // test ends.
    QKVGetColorManager()->SetColor(COLOR_BTNSHADOW, (COLORREF)-1);
    // The two probes lie in different columns of the strip, 200 and 201, and the second is in its
    // last row, 199, since the bottom edge 200 is exclusive.
    EXPECT_EQ(clrShadow, ScreenPixel(200, 150));
    EXPECT_EQ(clrShadow, ScreenPixel(201, 199));
}

TEST_F(ShadowManagerTest, ShadowsOfNeighbouringPopupsJoin)
{
    // A bottom shadow starting just inside a right shadow that spans it grows left across it.
    CWnd* pMenu = Popup(CRect(100, 100, 200, 300));
    manager->SetShadow(pMenu, CRect(0, 0, 0, 0), 1);
    CWnd* pSubMenu = Popup(CRect(199, 120, 300, 200));
    manager->SetShadow(pSubMenu, CRect(0, 0, 0, 0), 2);
    // Alone, this shadow would start at 199 + 4 = 203, within the menu's right shadow, which
    // covers x 200 to 204 and y 104 to 300. It is therefore extended 9 pixels left, to 194.
    EXPECT_EQ(WindowRect(Shadow(pSubMenu, CQKVShadowManager::shadowBottom)), CRect(203 - 9, 200, 304, 204));

    // A right shadow starting just inside a bottom shadow that spans it grows up across it.
    CWnd* pBar = Popup(CRect(400, 100, 500, 200));
    manager->SetShadow(pBar, CRect(0, 0, 0, 0), 3);
    CWnd* pBelow = Popup(CRect(350, 199, 450, 300));
    manager->SetShadow(pBelow, CRect(0, 0, 0, 0), 4);
    // Alone, this one would start at 199 + 4 = 203, within the bar's bottom shadow at y 200 to
    // 204, which spans x 404 to 504. It moves up 8 pixels to 195, one less than the 9 used
    // sideways.
    EXPECT_EQ(WindowRect(Shadow(pBelow, CQKVShadowManager::shadowRight)), CRect(450, 203 - 8, 454, 300));
}

TEST_F(ShadowManagerTest, OffsetShadowFollowsAGrowingPopup)
{
    CWnd* pPopup = Popup(CRect(100, 100, 200, 200));
    pPopup->SetWindowRgn(::CreateRoundRectRgn(0, 0, 100, 100, 10, 10), FALSE);
    manager->SetShadow(pPopup, CRect(0, 0, 0, 0));
    // Only the shadows are told of the growth; the popup keeps its size here, so the new places
    // come from the old ones plus the offsets. The right shadow moves 10 and gets 5 longer, the
    // bottom one moves 5 and gets 10 wider, and the corner moves by both.
    manager->OffsetShadow(pPopup, 10, 5);
    EXPECT_EQ(WindowRect(Shadow(pPopup, CQKVShadowManager::shadowRight)), CRect(210, 104, 214, 205));
    EXPECT_EQ(WindowRect(Shadow(pPopup, CQKVShadowManager::shadowBottom)), CRect(104, 205, 214, 209));
    EXPECT_EQ(WindowRect(Shadow(pPopup, CQKVShadowManager::shadowCorner)), CRect(209, 204, 210, 205));

    // Right to left: the bottom shadow widens to the left and the right one only grows.
    CWnd* pRtl = Popup(CRect(400, 100, 500, 200));
    pRtl->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    manager->SetShadow(pRtl, CRect(0, 0, 0, 0));
    manager->OffsetShadow(pRtl, 10, 5);
    EXPECT_EQ(WindowRect(Shadow(pRtl, CQKVShadowManager::shadowRight)), CRect(500, 104, 504, 205));
    // The left edge goes from 404 to 394 while the right edge stays at 504, because the popup
    // grows away from its fixed right side.
    EXPECT_EQ(WindowRect(Shadow(pRtl, CQKVShadowManager::shadowBottom)), CRect(394, 205, 504, 209));
}

TEST_F(ShadowManagerTest, ShadowsHideAndShowWithTheirPopup)
{
    CWnd* pPopup = Popup(CRect(100, 100, 200, 200));
    manager->SetShadow(pPopup, CRect(0, 0, 0, 0));
    CQKVShadowManager::CShadowWnd* pBottom = Shadow(pPopup, CQKVShadowManager::shadowBottom);
    ASSERT_TRUE(pBottom->IsWindowVisible());
    // Nothing is said to the manager here: it has to notice the change through its hook on the
    // popup's window.
    pPopup->ShowWindow(SW_HIDE);
    EXPECT_FALSE(pBottom->IsWindowVisible());
    pPopup->ShowWindow(SW_SHOWNA);
    EXPECT_TRUE(pBottom->IsWindowVisible());
    manager->RemoveShadow(pPopup);
    EXPECT_EQ(manager->GetShadows().GetCount(), 0);
    // The popup is still alive, so the hook must go with the shadows and not wait for the window's
    // destruction.
    EXPECT_EQ(QKVGetHookManager()->Lookup(pPopup->m_hWnd), nullptr);
}

TEST_F(ShadowManagerTest, ShadowsLeaveOutTheClipRectangleAndThePopupsOfTheirGroup)
{
    manager->SetShadowOptions(QKV_SHADOW_ALWAYS | QKV_SHADOW_CLIPPED);
    CWnd* pFirst = Popup(CRect(100, 100, 200, 200));
    // The clip rectangle is in screen coordinates and ends at y = 202, halfway down the bottom
    // shadow at (104, 200)-(204, 204), so only its upper two rows are cut.
    manager->SetShadow(pFirst, CRect(150, 150, 300, 202), 7);
    // GetWindowRgn copies into an existing region, hence the empty one; it serves both checks and
    // is deleted at the end.
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    CQKVShadowManager::CShadowWnd* pBottom = Shadow(pFirst, CQKVShadowManager::shadowBottom);
    ASSERT_NE(pBottom->GetWindowRgn(hRgn), ERROR);
    // Window regions are relative to the window, so 104 and 200 are taken off the screen position.
    EXPECT_TRUE(::PtInRegion(hRgn, 10, 3));     // screen (114, 203)
    EXPECT_FALSE(::PtInRegion(hRgn, 60, 1));    // screen (164, 201), clipped
    EXPECT_TRUE(::PtInRegion(hRgn, 60, 3));     // below the clip rectangle

    // A popup of the same group under the second popup's bottom shadow is cut out of it; one of another
    // group is not.
    CWnd* pSecond = Popup(CRect(300, 100, 400, 200));
    manager->SetShadow(pSecond, CRect(0, 0, 0, 0), 7);
    CWnd* pOther = Popup(CRect(320, 201, 340, 260));
    manager->SetShadow(pOther, CRect(0, 0, 0, 0), 8);
    CWnd* pGroup = Popup(CRect(360, 202, 380, 260));
    manager->SetShadow(pGroup, CRect(0, 0, 0, 0), 7);
    // The second popup got its shadows before the other two existed. Removing and setting them
    // again makes the region take those popups into account.
    manager->RemoveShadow(pSecond);
    manager->SetShadow(pSecond, CRect(0, 0, 0, 0), 7);
    pBottom = Shadow(pSecond, CQKVShadowManager::shadowBottom);   // (304, 200)-(404, 204)
    ASSERT_NE(pBottom->GetWindowRgn(hRgn), ERROR);
    // Screen (330, 202) lies under the popup of group 8 and stays in the shadow. (370, 202) lies
    // under the one of group 7 and is cut out, while (370, 201) is just above that popup's top and
    // stays.
    EXPECT_TRUE(::PtInRegion(hRgn, 330 - 304, 2));
    EXPECT_FALSE(::PtInRegion(hRgn, 370 - 304, 2));
    EXPECT_TRUE(::PtInRegion(hRgn, 370 - 304, 1));
    ::DeleteObject(hRgn);
}

TEST(ShadowPicture, FadesAndAlphaValues)
{
    CQKVShadowManager* pManager = new CQKVShadowManager;
    pManager->SetShadowColor(RGB(100, 200, 40));
    struct
    {
        int nKind, cx, cy, nOptions;
        int x, yFromTop;
        // Full strength is 120, or 60 with QKV_SHADOW_ALWAYS. Over 4 rows it falls by quarters, so
        // row 3 has 30; the ends fade in fifths, so x = 3 has 120 * 4 / 5 = 96 and x = 0 in row 3
        // has 30 / 5 = 6.
        BYTE nAlpha;
        // The colour is scaled by the same share as the fade: at 30 of 120 it is a quarter,
        // RGB(25, 50, 10). The option halves the alpha but not the colour.
        COLORREF clr;
    } cases[] = {
        // Bottom shadow: the row next to the popup is the darkest, both ends fade.
        {CQKVShadowManager::shadowBottom, 100, 4, 0, 50, 0, 120, RGB(100, 200, 40)},
        {CQKVShadowManager::shadowBottom, 100, 4, 0, 50, 3, 30, RGB(25, 50, 10)},
        {CQKVShadowManager::shadowBottom, 100, 4, 0, 3, 0, 96, RGB(80, 160, 32)},
        {CQKVShadowManager::shadowBottom, 100, 4, 0, 96, 0, 96, RGB(80, 160, 32)},
        {CQKVShadowManager::shadowBottom, 100, 4, 0, 0, 3, 6, RGB(5, 10, 2)},
        {CQKVShadowManager::shadowBottom, 100, 4, QKV_SHADOW_ALWAYS, 50, 0, 60, RGB(100, 200, 40)},
        {CQKVShadowManager::shadowBottom, 100, 4, QKV_SHADOW_ALWAYS, 3, 0, 48, RGB(80, 160, 32)},
        // Right shadow: the column next to the popup is the darkest, the top fades in.
        {CQKVShadowManager::shadowRight, 4, 50, 0, 0, 20, 120, RGB(100, 200, 40)},
        {CQKVShadowManager::shadowRight, 4, 50, 0, 3, 20, 30, RGB(25, 50, 10)},
        {CQKVShadowManager::shadowRight, 4, 50, 0, 3, 0, 6, RGB(5, 10, 2)},
        {CQKVShadowManager::shadowRight, 4, 50, 0, 0, 3, 96, RGB(80, 160, 32)},
        {CQKVShadowManager::shadowCorner, 1, 1, 0, 0, 0, 120, RGB(100, 200, 40)},
        {CQKVShadowManager::shadowCorner, 1, 1, QKV_SHADOW_ALWAYS, 0, 0, 60, RGB(100, 200, 40)},
        // Too small for the fades: everything stays inside the picture.
        {CQKVShadowManager::shadowBottom, 3, 4, 0, 1, 0, 48, RGB(40, 80, 16)},
        {CQKVShadowManager::shadowRight, 4, 2, 0, 3, 0, 6, RGB(5, 10, 2)},
    };
    for (const auto& c : cases)
    {
        pManager->SetShadowOptions(c.nOptions);
        CQKVShadowManager::CShadowWnd shadow(pManager);
        shadow.m_nKind = c.nKind;
        HBITMAP hBitmap = shadow.CreateShadowPicture(c.cx, c.cy);
        ASSERT_NE(hBitmap, nullptr);
        DIBSECTION ds;
        // The full DIBSECTION size comes back only for a DIB section, which is what makes the bits
        // pointer below usable.
        ASSERT_EQ(::GetObject(hBitmap, sizeof(ds), &ds), (int)sizeof(ds));
        EXPECT_GT(ds.dsBmih.biHeight, 0);   // bottom-up
        const DWORD* pBits = (const DWORD*)ds.dsBm.bmBits;
        // Rows are stored from the bottom, so with cy = 4 the top row is the last in memory: x =
        // 50 there is word 3 * 100 + 50 = 350.
        DWORD v = pBits[(c.cy - 1 - c.yFromTop) * c.cx + c.x];
        SCOPED_TRACE(testing::Message() << c.nKind << " at " << c.x << "," << c.yFromTop);
        EXPECT_EQ(v >> 24, c.nAlpha);
        // A pixel word holds alpha, red, green, blue from the high byte down, whereas COLORREF has
        // red lowest, so the channels are taken apart and reordered.
        EXPECT_EQ(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF), c.clr);
        ::DeleteObject(hBitmap);
    }
    pManager->InternalRelease();
}
