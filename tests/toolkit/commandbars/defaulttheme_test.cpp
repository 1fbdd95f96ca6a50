// The default (classic 3-D) look: control states, text colours, the dithered face, icons, bar borders,
// grippers and separators, drawn into 32-bit DIB sections.
#include <gtest/gtest.h>

#include "common/QKVImageManager.h"
#include "commandbars/themes/QKVDefaultTheme.h"
#include "commandbars/commandbars_test_support.h"

namespace
{
// Each test gets a fresh fixture and so a theme of its own, given back through InternalRelease
// instead of delete. The member initialiser creates the theme before the constructor body runs, so
// RefreshMetrics has an object to work on. Expected colours are asked of this same theme through
// C, which keeps the tests free of fixed system colours.
struct DefaultThemeFixture : ::testing::Test
{
    CQKVDefaultTheme* pTheme = new CQKVDefaultTheme();
    DefaultThemeFixture() { pTheme->RefreshMetrics(); }
    ~DefaultThemeFixture() { pTheme->InternalRelease(); }
    COLORREF C(int nIndex) const { return pTheme->GetColor(nIndex); }
};

const int kRaised = 1;
const int kSunken = 2;
} // namespace

// Every row is drawn on a new bitmap and judged from a few pixels: both side edges at row 5, a
// small group near (5, 5) for the checker, and the centre for the highlight fill.
TEST_F(DefaultThemeFixture, ControlStatesGiveRaisedSunkenDitheredOrHighlightedFaces)
{
    struct Case
    {
        // Typed BOOL but not limited to 0 and 1: the rows also pass 2 as bSelected and as
        // bPressed, and 2 gives another look than 1. Do not narrow these to bool.
        BOOL bSelected, bPressed, bEnabled, bChecked, bPopuped;
        int barType;
        int nFrame;      // 0 none, kRaised, kSunken
        BOOL bDither;    // a checker in the middle
        BOOL bHighlight; // filled with the highlight colour
    } cases[] = {
        {1, 0, 1, 0, 0, qkvBarTypeNormal, kRaised, FALSE, FALSE},   // hot
        {1, 1, 1, 0, 0, qkvBarTypeNormal, kSunken, FALSE, FALSE},   // pushed
        {0, 2, 1, 0, 0, qkvBarTypeNormal, kSunken, FALSE, FALSE},   // executed, shown pressed
        {0, 0, 1, 0, 1, qkvBarTypeNormal, kSunken, FALSE, FALSE},   // popup open
        {0, 0, 1, 1, 0, qkvBarTypeNormal, kSunken, TRUE, FALSE},    // checked
        {1, 0, 1, 1, 0, qkvBarTypeNormal, kSunken, FALSE, FALSE},   // checked and hot
        {0, 0, 1, 0, 0, qkvBarTypeNormal, 0, FALSE, FALSE},         // plain
        {0, 0, 0, 1, 0, qkvBarTypeNormal, kSunken, FALSE, FALSE},   // disabled, checked
        {2, 0, 0, 0, 0, qkvBarTypeNormal, kSunken, FALSE, FALSE},   // disabled, keyboard-selected
        {1, 0, 0, 0, 0, qkvBarTypeNormal, 0, FALSE, FALSE},         // disabled, hot by the mouse
        {1, 0, 1, 0, 0, qkvBarTypePopup, 0, FALSE, TRUE},           // menu item selected
        {1, 0, 0, 0, 0, qkvBarTypePopup, 0, FALSE, TRUE},           // ... even when disabled
        {0, 0, 1, 0, 0, qkvBarTypePopup, 0, FALSE, FALSE},
    };
    // An unusual colour, so that a pixel the theme left alone can be told from a painted one.
    const COLORREF clrBack = RGB(1, 2, 3);
    for (const Case& c : cases)
    {
        wndtest::Dib dib(20, 20, clrBack);
        pTheme->DrawRectangle(&dib.dc, CRect(0, 0, 20, 20), c.bSelected, c.bPressed, c.bEnabled, c.bChecked,
                              c.bPopuped, c.barType, qkvBarTop);
        ::GdiFlush();
        // The row number comes from the address of c inside the array, so the loop has to take c
        // by reference; a copy would give a meaningless index.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        if (c.nFrame == kRaised)
        {
            // The rectangle ends before x = 20, so the right edge is column 19. Raised means light
            // on the left and dark on the right; sunken swaps the two.
            EXPECT_EQ(C(COLOR_3DHIGHLIGHT), dib.Pixel(0, 5));
            EXPECT_EQ(C(COLOR_3DSHADOW), dib.Pixel(19, 5));
        }
        else if (c.nFrame == kSunken)
        {
            EXPECT_EQ(C(COLOR_3DSHADOW), dib.Pixel(0, 5));
            EXPECT_EQ(C(COLOR_3DHIGHLIGHT), dib.Pixel(19, 5));
        }
        else if (!c.bHighlight)
        {
            // Highlighted rows also have nFrame 0, but they are kept out of this branch because
            // they are expected to be filled.
            EXPECT_EQ(clrBack, dib.Pixel(0, 5));
            EXPECT_EQ(clrBack, dib.Pixel(19, 5));
        }
        // In a checker, side neighbours differ and diagonal ones match: (5, 5) against (6, 5),
        // then against (6, 6). A flat face fails the first half and so counts as not dithered.
        BOOL bDither = dib.Pixel(5, 5) != dib.Pixel(6, 5) && dib.Pixel(5, 5) == dib.Pixel(6, 6);
        EXPECT_EQ(c.bDither, bDither);
        EXPECT_EQ(c.bHighlight, dib.Pixel(10, 10) == C(COLOR_HIGHLIGHT));
    }
}

// Pressed value 1 sinks the command part only while the control is also selected; without
// selection the part stays raised. Values 2 and 3 sink it even with nothing selected, in both
// styles.
TEST_F(DefaultThemeFixture, SplitButtonCommandPartKeepsThePressedLookWhileItsCommandRuns)
{
    CQKVToolBar* pToolBar = new CQKVToolBar();
    CQKVControl* pSplit = pToolBar->GetControls()->Add(qkvControlTypeSplitPopup, 1);
    // No layout runs here, so the rectangle is set by hand and matches the 40 x 60 bitmap and the
    // frame passed below.
    pSplit->SetRect(CRect(0, 0, 40, 60));
    struct Case
    {
        int nStyle, nSelected, nPressed;
        int nFrame;   // of the command part
    } cases[] = {
        {qkvStyleAutomatic, 1, 0, kRaised},       {qkvStyleAutomatic, 1, 1, kSunken},
        {qkvStyleAutomatic, 0, 2, kSunken},       {qkvStyleAutomatic, 0, 3, kSunken},
        {qkvStyleAutomatic, 0, 1, kRaised},       {qkvStyleIconAboveCaption, 1, 0, kRaised},
        {qkvStyleIconAboveCaption, 0, 2, kSunken}, {qkvStyleIconAboveCaption, 0, 3, kSunken},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // One control serves all the rows, so style, selection and pressed state are all set each
        // time; leaving one out would carry over the value of the row before.
        pSplit->SetStyle(c.nStyle);
        pSplit->SetSelected(c.nSelected);
        pSplit->SetPressed(c.nPressed);
        wndtest::Dib dib(40, 60, RGB(1, 2, 3));
        pTheme->DrawSplitButtonFrame(&dib.dc, pSplit, CRect(0, 0, 40, 60));
        ::GdiFlush();
        // The command part's left and top edges.
        COLORREF clrEdge = C(c.nFrame == kSunken ? COLOR_3DSHADOW : COLOR_3DHIGHLIGHT);
        EXPECT_EQ(clrEdge, dib.Pixel(0, 5));
        EXPECT_EQ(clrEdge, dib.Pixel(5, 0));
    }
    pToolBar->InternalRelease();
}

TEST_F(DefaultThemeFixture, DitherIsACheckerOfFaceAndHighlight)
{
    wndtest::Dib dib(16, 16);
    pTheme->FillDitherRect(&dib.dc, CRect(0, 0, 16, 16));
    ::GdiFlush();
    // Each pixel must equal one of the first two in the top row, chosen by whether x + y is odd:
    // (3, 2) gives 5 and is compared with (1, 0). ASSERT stops at the first mismatch instead of
    // reporting up to 256.
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            ASSERT_EQ((x + y) % 2 ? dib.Pixel(1, 0) : dib.Pixel(0, 0), dib.Pixel(x, y)) << x << "," << y;
    // Without this check a single flat colour would pass the loop above.
    EXPECT_NE(dib.Pixel(0, 0), dib.Pixel(1, 0));
    // Either colour may start at the corner; only the pair of colours is fixed.
    EXPECT_TRUE((dib.Pixel(0, 0) == C(COLOR_3DFACE) && dib.Pixel(1, 0) == C(COLOR_3DHIGHLIGHT)) ||
                (dib.Pixel(1, 0) == C(COLOR_3DFACE) && dib.Pixel(0, 0) == C(COLOR_3DHIGHLIGHT)));
}

// Highlighted text needs a popup bar type with the item selected, enabled and not checked. The
// third row shows a check mark bringing back the button text colour, and the last shows that a
// popup position alone does not give highlighted text when the bar type is normal.
TEST_F(DefaultThemeFixture, TextColoursByBarAndState)
{
    struct Case
    {
        BOOL bSelected, bEnabled, bChecked;
        int barType, barPosition;
        // A system colour index, turned into a colour by C when it is compared.
        int nColor;
    } cases[] = {
        {0, 1, 0, qkvBarTypePopup, qkvBarPopup, COLOR_BTNTEXT},
        {1, 1, 0, qkvBarTypePopup, qkvBarPopup, COLOR_HIGHLIGHTTEXT},
        {1, 1, 1, qkvBarTypePopup, qkvBarPopup, COLOR_BTNTEXT},
        {1, 0, 0, qkvBarTypePopup, qkvBarPopup, COLOR_GRAYTEXT},
        {1, 1, 0, qkvBarTypeNormal, qkvBarTop, COLOR_BTNTEXT},
        {0, 0, 0, qkvBarTypeMenuBar, qkvBarTop, COLOR_GRAYTEXT},
        {1, 1, 0, qkvBarTypeNormal, qkvBarPopup, COLOR_BTNTEXT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C(c.nColor), pTheme->GetRectangleTextColor(c.bSelected, FALSE, c.bEnabled, c.bChecked, FALSE,
                                                            c.barType, c.barPosition))
            << (&c - cases);
}

TEST_F(DefaultThemeFixture, DisabledIconsAreEmbossedAndPushedIconsMove)
{
    // A 16 x 16 image: a black square on a key colour.
    CBitmap bmp;
    {
        wndtest::Dib dib(16, 16, RGB(255, 0, 255));
        // The last two numbers are width and height, so the square covers pixels 4 to 11 both
        // ways; 12 is the first one outside. The pixel checks below rest on this.
        dib.dc.FillSolidRect(4, 4, 8, 8, RGB(0, 0, 0));
        bmp.Attach(::CreateCompatibleBitmap(::GetDC(NULL), 16, 16));
        CDC dcMem;
        dcMem.CreateCompatibleDC(NULL);
        CBitmap* pOld = dcMem.SelectObject(&bmp);
        dcMem.BitBlt(0, 0, 16, 16, &dib.dc, 0, 0, SRCCOPY);
        // The bitmap is taken out of the memory DC before the image manager gets it, since GDI
        // lets a bitmap be selected into only one DC at a time.
        dcMem.SelectObject(pOld);
    }
    CQKVImageManager* pImages = new CQKVImageManager();
    UINT nId = 500;
    ASSERT_TRUE(pImages->SetIconsFromBitmap(bmp, &nId, 1, 16, 16, qkvImageNormal, FALSE));
    CQKVImageManagerIcon* pIcon = pImages->GetImage(500, 16);
    ASSERT_NE(nullptr, pIcon);

    const COLORREF clrBack = RGB(90, 90, 90);
    {
        wndtest::Dib dib(20, 20, clrBack);
        // The third flag is the enabled state: this call and the last one in the test differ in
        // nothing else.
        pTheme->DrawImage(&dib.dc, CPoint(0, 0), CSize(16, 16), pIcon, FALSE, FALSE, FALSE, FALSE, FALSE);
        ::GdiFlush();
        // The shadow copy covers 4 to 11 and the light copy 5 to 12, so (4, 4) can only be shadow
        // and (12, 12) only light. Pixel (2, 2) lies in the key colour and has to stay
        // transparent.
        EXPECT_EQ(C(COLOR_3DSHADOW), dib.Pixel(4, 4)) << "the shadow copy on top";
        EXPECT_EQ(C(COLOR_3DHIGHLIGHT), dib.Pixel(12, 12)) << "the light copy one pixel down and right";
        EXPECT_EQ(clrBack, dib.Pixel(2, 2));
    }
    {
        wndtest::Dib dib(20, 20, clrBack);
        pTheme->DrawImage(&dib.dc, CPoint(0, 0), CSize(16, 16), pIcon, TRUE, TRUE, TRUE, FALSE, FALSE);
        ::GdiFlush();
        // Moved by one, the square covers 5 to 12, so pixel 4 is background again and 12 is black.
        EXPECT_EQ(clrBack, dib.Pixel(4, 4));
        EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(5, 5)) << "pushed: one pixel down and right";
        EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(12, 12));
    }
    {
        wndtest::Dib dib(20, 20, clrBack);
        pTheme->DrawImage(&dib.dc, CPoint(0, 0), CSize(16, 16), pIcon, FALSE, FALSE, TRUE, FALSE, FALSE);
        ::GdiFlush();
        EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(4, 4));
        EXPECT_EQ(clrBack, dib.Pixel(12, 12));
    }
    pImages->InternalRelease();
}

// The drawing methods get a NULL DC here and are checked by the size they return, so no window or
// bitmap is needed.
TEST_F(DefaultThemeFixture, MeasuresOfBordersGrippersSeparatorsAndSpecialButtons)
{
    CQKVToolBar* pToolBar = new CQKVToolBar();
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    // The CRect holds four border widths, not a position.
    EXPECT_EQ(CRect(2, 2, 2, 2), pTheme->GetCommandBarBorders(pToolBar));
    EXPECT_EQ(CRect(3, 3, 3, 3), pTheme->GetCommandBarBorders(pPopup));
    EXPECT_EQ(CSize(6, 6), pTheme->DrawCommandBarSeparator(NULL, pToolBar, NULL, FALSE));
    EXPECT_EQ(CSize(8, 8), pTheme->DrawCommandBarSeparator(NULL, pPopup, NULL, FALSE));
    EXPECT_EQ(CSize(0, 8), pTheme->DrawTearOffGripper(NULL, CRect(0, 0, 50, 8), FALSE, FALSE));
    pToolBar->SetBarPosition(qkvBarTop);
    // The gripper takes up width on a horizontal bar and height on a vertical one, and the other
    // dimension comes back as 0. The position must therefore be set before each call.
    EXPECT_EQ(CSize(6, 0), pTheme->DrawCommandBarGripper(NULL, pToolBar, FALSE));
    pToolBar->SetBarPosition(qkvBarLeft);
    EXPECT_EQ(CSize(0, 8), pTheme->DrawCommandBarGripper(NULL, pToolBar, FALSE));
    EXPECT_EQ(CSize(0, 12), pTheme->DrawSpecialControl(NULL, 1, NULL, pPopup, FALSE, NULL)) << "the expand item";

    // The expand button of a docked bar is placed inside the bar's size.
    CQKVControl* pButton = pToolBar->GetControls()->Add(qkvControlTypeButton, 1);
    CSize szBar(100, 26);
    pToolBar->SetBarPosition(qkvBarTop);
    pTheme->DrawSpecialControl(NULL, 0, pButton, pToolBar, FALSE, &szBar);
    // Right is 100 - 2 = 98, left is 98 - 11 = 87, and the height runs from 2 to 26 - 2 = 24.
    EXPECT_EQ(CRect(87, 2, 98, 24), pButton->GetRect()) << "11 pixels wide with 2-pixel margins";
    CSize szVertical(26, 100);
    pToolBar->SetBarPosition(qkvBarLeft);
    pTheme->DrawSpecialControl(NULL, 0, pButton, pToolBar, FALSE, &szVertical);
    // The same sums with the axes exchanged: bottom 100 - 2 = 98, top 98 - 11 = 87.
    EXPECT_EQ(CRect(2, 87, 24, 98), pButton->GetRect());
    pPopup->InternalRelease();
    pToolBar->InternalRelease();
}
