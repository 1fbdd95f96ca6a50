// The docking paint manager and its default theme: caption metrics and fonts, colour indices, the caption
// buttons' layout and glyphs, splitter faces and grips, gradients across a parent, and whole frames against
// golden images.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSplitterWnd.h"
#include "dockingpane/QKVDockingPaneThemes.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"

#include "../../support/golden_image.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace docktest;

namespace
{
class DockingPaintTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_frame.CreateHost()); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    CQKVDockingPanePaintManager* PM() { return M().GetPaintManager(); }
    CQKVDockingPaneTabbedContainer* Group(int nPaneID)
    {
        return CQKVDockingPaneTabbedContainer::FromNode(M().FindPane(nPaneID)->GetContainer());
    }

    CHostFrame m_frame;
};

int TextHeight(const LOGFONT& lf)
{
    HFONT hFont = ::CreateFontIndirect(&lf);
    HDC hDC = ::GetDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDC, hFont);
    SIZE sz;
    ::GetTextExtentPoint32W(hDC, L" ", 1, &sz);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(NULL, hDC);
    ::DeleteObject(hFont);
    return sz.cy;
}
}

TEST_F(DockingPaintTest, CaptionMetricsComeFromTheSmallCaptionFont)
{
    // The manager's constructor selects the default theme and refreshes it.
    EXPECT_NE(dynamic_cast<QKVDockingPanePaintThemes::CQKVDockingPaneDefaultTheme*>(PM()),
              (QKVDockingPanePaintThemes::CQKVDockingPaneDefaultTheme*)NULL);
    NONCLIENTMETRICSW ncm = {sizeof(ncm)};
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    EXPECT_EQ(PM()->GetCaptionHeight(), std::max(13, TextHeight(ncm.lfSmCaptionFont)) + 5);
    EXPECT_EQ(PM()->GetCaptionMargins(), CRect(0, 2, 0, 1));

    // A tiny font still gives 13 + 5; its vertical twin is raised to -11 and turned downwards.
    LOGFONT lf = ncm.lfSmCaptionFont;
    lf.lfHeight = -5;
    PM()->SetCaptionFontIndirect(&lf, FALSE);
    EXPECT_EQ(PM()->GetCaptionHeight(), 18);
    LOGFONT lfVert;
    ASSERT_TRUE(PM()->GetCaptionFont(TRUE)->GetLogFont(&lfVert));
    EXPECT_EQ(lfVert.lfHeight, -11);
    EXPECT_EQ(lfVert.lfEscapement, 2700);
    // The caller's own font survives a refresh; the system's font comes back when asked for.
    PM()->RefreshMetrics();
    EXPECT_EQ(PM()->GetCaptionHeight(), 18);
    PM()->SetCaptionFontIndirect(&ncm.lfSmCaptionFont, TRUE);
    PM()->RefreshMetrics();
    EXPECT_EQ(PM()->GetCaptionHeight(), std::max(13, TextHeight(ncm.lfSmCaptionFont)) + 5);
}

TEST_F(DockingPaintTest, ColourIndicesAndLiteralColours)
{
    EXPECT_EQ(PM()->GetColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PM()->GetColor(62), QKVGetColorManager()->GetColor(62));
    EXPECT_EQ(PM()->GetColor(63), (COLORREF)63);
    EXPECT_EQ(PM()->GetColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    const int arIndices[] = {5, 70};
    const COLORREF arColors[] = {RGB(9, 8, 7), RGB(1, 1, 1)};
    PM()->SetColors(2, arIndices, arColors);
    EXPECT_EQ(PM()->GetColor(5), RGB(9, 8, 7));
    EXPECT_EQ(PM()->GetColor(70), (COLORREF)70) << "indices outside the table are ignored";
}

TEST_F(DockingPaintTest, CaptionButtonsLayOutFromTheFarEnd)
{
    CQKVDockingPane* pPane = M().CreatePane(1, CRect(0, 0, 120, 100), qkvDockLeftOf);
    CQKVDockingPaneTabbedContainer* pGroup = Group(1);
    CQKVDockingPaneCaptionButtons* pButtons = pGroup->GetCaptionButtons();
    CDib dib(200, 40);

    struct Case
    {
        DWORD dwOptions;
        BOOL bVertical;
        CRect rcAfter;
        int nVisible;
    } cases[] = {
        // Close and pin (docked groups show the pin), 14 pixels each with no gap, from the right edge.
        {0, FALSE, CRect(10, 5, 172, 25), 2},
        // Close, pin and menu.
        {qkvPaneMenuButton, FALSE, CRect(10, 5, 158, 25), 3},
        // Vertical captions stack from the bottom.
        {0, TRUE, CRect(10, 5, 200, -3), 2},
        // Nothing to show: the caption keeps its room and no button can be hit.
        {qkvPaneNoClose | qkvPaneNoAutoHide, FALSE, CRect(10, 5, 200, 25), 0},
    };
    for (const Case& c : cases)
    {
        pPane->SetOptions(c.dwOptions);
        pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE)->SetState(1);
        CRect rc(10, 5, 200, 25);
        PM()->DrawCaptionButtons(dib.DC(), pButtons, rc, 0, 14, 0, c.bVertical);
        EXPECT_EQ(rc, c.rcAfter) << c.dwOptions << " " << c.bVertical;
        int nVisible = 0;
        for (INT_PTR i = 0; i < pButtons->GetSize(); i++)
        {
            CRect rcButton = pButtons->GetAt(i)->GetRect();
            if (rcButton.IsRectEmpty())
                continue;
            nVisible++;
            EXPECT_EQ(rcButton.Size(), CSize(14, 14));
        }
        EXPECT_EQ(nVisible, c.nVisible);
    }
    pPane->SetOptions(0);
    CRect rc(10, 5, 200, 25);
    PM()->DrawCaptionButtons(dib.DC(), pButtons, rc, 0, 14, 0, FALSE);
    EXPECT_EQ(pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE)->GetRect(), CRect(186, 8, 200, 22));
    EXPECT_EQ(pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE)->GetRect(), CRect(172, 8, 186, 22));
}

TEST_F(DockingPaintTest, GlyphsAndTheDisabledColour)
{
    CQKVDockingPane* pPane = M().CreatePane(1, CRect(0, 0, 120, 100), qkvDockLeftOf);
    pPane->SetOptions(qkvPaneNoAutoHide);
    CQKVDockingPaneCaptionButton* pClose = Group(1)->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    const COLORREF clrGlyph = RGB(200, 0, 0);

    // The close cross: two doubled diagonals whose end points are left out.
    CDib dib(40, 40);
    PM()->DrawCaptionButtonGlyph(dib.DC(), pClose, CPoint(20, 20), clrGlyph);
    const POINT arSet[] = {{16, 16}, {17, 16}, {22, 22}, {23, 22}, {16, 22}, {23, 16}};
    const POINT arClear[] = {{23, 23}, {24, 23}, {20, 25}, {15, 15}};
    for (POINT pt : arSet)
        EXPECT_EQ(dib.Pixel(pt.x, pt.y), clrGlyph) << pt.x << "," << pt.y;
    for (POINT pt : arClear)
        EXPECT_EQ(dib.Pixel(pt.x, pt.y), RGB(255, 255, 255)) << pt.x << "," << pt.y;

    // A pane whose actions are disabled greys every glyph of the row, and its buttons do not highlight.
    dib.Fill(RGB(255, 255, 255));
    pPane->SetEnabled(qkvPaneEnableClient);
    CRect rc(0, 10, 40, 30);
    PM()->DrawCaptionButtons(dib.DC(), Group(1)->GetCaptionButtons(), rc, clrGlyph, 14, 0, FALSE);
    EXPECT_EQ(dib.Count(clrGlyph, CRect(0, 0, 40, 40)), 0);
    CRect rcGlyph = pClose->GetRect();
    rcGlyph.DeflateRect(3, 3);
    EXPECT_GT(dib.Count(PM()->GetColor(COLOR_GRAYTEXT), rcGlyph), 20);
    EXPECT_FALSE(pClose->OnMouseMove(pClose->GetRect().CenterPoint()));
    EXPECT_FALSE(pClose->IsHighlighted());
    pPane->SetEnabled(qkvPaneEnableClient | qkvPaneEnableActions);
    EXPECT_TRUE(pClose->OnMouseMove(pClose->GetRect().CenterPoint()));
    EXPECT_FALSE(pClose->OnMouseMove(pClose->GetRect().CenterPoint())) << "already hot";
    EXPECT_FALSE(pClose->OnMouseMove(CPoint(-1, -1)));
    EXPECT_FALSE(pClose->IsHighlighted());
}

TEST_F(DockingPaintTest, PushButtonCaptionButtonsShowThePress)
{
    CQKVDockingPane* pPane = M().CreatePane(1, CRect(0, 0, 120, 100), qkvDockLeftOf);
    pPane->SetOptions(qkvPaneNoAutoHide);
    CQKVDockingPaneCaptionButton* pClose = Group(1)->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    pClose->SetRect(CRect(0, 0, 14, 14));
    CDib up(14, 14), down(14, 14);
    PM()->DrawCaptionButton(up.DC(), pClose, RGB(200, 0, 0));
    pClose->SetPressed(TRUE);
    PM()->DrawCaptionButton(down.DC(), pClose, RGB(200, 0, 0));
    pClose->SetPressed(FALSE);
    // Raised: light top-left edge; pushed: dark edge, and the glyph one pixel further right and down.
    EXPECT_NE(up.Pixel(0, 0), down.Pixel(0, 0));
    EXPECT_EQ(up.Pixel(3, 3), RGB(200, 0, 0));
    EXPECT_EQ(down.Pixel(4, 4), RGB(200, 0, 0));
    EXPECT_NE(down.Pixel(3, 3), RGB(200, 0, 0));
}

TEST_F(DockingPaintTest, FlatCaptionButtonStylesShowHotAndPressedFaces)
{
    CQKVDockingPane* pPane = M().CreatePane(1, CRect(0, 0, 120, 100), qkvDockLeftOf);
    pPane->SetOptions(qkvPaneNoAutoHide);
    CQKVDockingPaneCaptionButton* pClose = Group(1)->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    pClose->SetRect(CRect(0, 0, 14, 14));
    // Distinct colours for the entries the faces use.
    const int arIndices[] = {COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT, 31, 32, 33, 45, 47};
    const COLORREF arColors[] = {RGB(1, 1, 1),     RGB(250, 250, 250), RGB(0, 0, 200), RGB(0, 200, 0),
                                 RGB(200, 200, 0), RGB(0, 100, 100),   RGB(100, 0, 100)};
    PM()->SetColors(7, arIndices, arColors);
    const COLORREF clrGiven = RGB(200, 0, 0), clrBlack = RGB(0, 0, 0);
    struct Case
    {
        const char* name;
        int nStyle;
        BOOL bLuna, bHot, bPressed;
        COLORREF clrCorner, clrFace;   // at (0, 0) and (1, 1); the face near the top of a gradient
        CPoint ptGlyph;                // the cross's first pixel, moved when a raised face is pressed
        COLORREF clrGlyph;
    } cases[] = {
        {"raised, hot", 1, FALSE, TRUE, FALSE, RGB(250, 250, 250), RGB(255, 255, 255), CPoint(3, 3), clrGiven},
        {"raised, pressed", 1, FALSE, TRUE, TRUE, RGB(1, 1, 1), RGB(255, 255, 255), CPoint(4, 4), clrGiven},
        {"flat, hot", 2, FALSE, TRUE, FALSE, RGB(0, 200, 0), RGB(0, 0, 200), CPoint(3, 3), RGB(0, 100, 100)},
        {"flat, pressed", 2, FALSE, TRUE, TRUE, RGB(0, 200, 0), RGB(200, 200, 0), CPoint(3, 3), RGB(100, 0, 100)},
        {"Luna, hot", 2, TRUE, TRUE, FALSE, RGB(0, 200, 0), RGB(255, 242, 200), CPoint(3, 3), clrBlack},
        {"Luna, pressed", 2, TRUE, TRUE, TRUE, RGB(0, 200, 0), RGB(254, 142, 75), CPoint(3, 3), clrBlack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PM()->m_nCaptionButtonStyle = c.nStyle;
        PM()->m_bLunaCaptionButtons = c.bLuna;
        pClose->SetHighlighted(c.bHot);
        pClose->SetPressed(c.bPressed);
        CDib dib(14, 14);
        PM()->DrawCaptionButton(dib.DC(), pClose, clrGiven);
        EXPECT_EQ(dib.Pixel(0, 0), c.clrCorner);
        COLORREF clrFace = dib.Pixel(1, 1);
        EXPECT_NEAR(GetRValue(clrFace), GetRValue(c.clrFace), 6);
        EXPECT_NEAR(GetGValue(clrFace), GetGValue(c.clrFace), 6);
        EXPECT_NEAR(GetBValue(clrFace), GetBValue(c.clrFace), 6);
        EXPECT_EQ(dib.Pixel(c.ptGlyph.x, c.ptGlyph.y), c.clrGlyph);
    }
    pClose->SetPressed(FALSE);
    pClose->SetHighlighted(FALSE);
}

TEST_F(DockingPaintTest, SplitterFacesAndGrips)
{
    CQKVDockingPaneSplitterWnd wndBar;
    ASSERT_TRUE(wndBar.Create(&M(), TRUE));
    const COLORREF clrGrip = PM()->m_clrSplitterGripper, clrFace = PM()->m_clrSplitter;
    ASSERT_NE(clrGrip, clrFace);

    // The dotted grip: 2 x 2 dots every 4 pixels, n = min(length / 2 - 10, 32) on each side of the centre.
    struct Case
    {
        int nLength;
        int nDots;
    } cases[] = {{100, 16}, {30, 3}};
    PM()->m_dwSplitterStyle = qkvPaneSplitterDots;
    for (const Case& c : cases)
    {
        wndBar.MoveWindow(0, 0, c.nLength, 6);
        CDib dib(c.nLength, 6);
        PM()->DrawSplitter(dib.DC(), &wndBar);
        EXPECT_EQ(dib.Count(clrGrip, CRect(0, 0, c.nLength, 6)), 4 * c.nDots) << c.nLength;
        EXPECT_EQ(dib.Pixel(0, 0), clrFace);
    }

    // The flat face: highlight on the top line, then shadow lines at the bottom.
    PM()->m_dwSplitterStyle = qkvPaneSplitterFlat;
    wndBar.MoveWindow(0, 0, 50, 6);
    CDib dib(50, 6);
    PM()->DrawSplitter(dib.DC(), &wndBar);
    EXPECT_EQ(dib.Pixel(10, 0), PM()->GetColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(dib.Pixel(10, 2), clrFace);
    EXPECT_EQ(dib.Pixel(10, 4), PM()->GetColor(52));
    EXPECT_EQ(dib.Pixel(10, 5), PM()->GetColor(COLOR_BTNTEXT));
}

TEST_F(DockingPaintTest, GradientBarsShowSlicesOfOneGradient)
{
    // Two bars at the same horizontal place of one parent get the same colours; each end is the blend at its
    // share of the span (at least half the screen wide).
    PM()->m_dwSplitterStyle = qkvPaneSplitterGradient;
    PM()->m_clrSplitterGradient.SetStandardValue(RGB(250, 250, 250), RGB(0, 0, 0));
    CQKVDockingPaneSplitterWnd wndTop, wndBottom;
    ASSERT_TRUE(wndTop.Create(&M(), TRUE));
    ASSERT_TRUE(wndBottom.Create(&M(), TRUE));
    wndTop.MoveWindow(100, 10, 200, 4);
    wndBottom.MoveWindow(100, 300, 200, 4);
    CDib dibTop(200, 4), dibBottom(200, 4);
    PM()->DrawSplitter(dibTop.DC(), &wndTop);
    PM()->DrawSplitter(dibBottom.DC(), &wndBottom);
    for (int x : {0, 100, 199})
        EXPECT_EQ(dibTop.Pixel(x, 1), dibBottom.Pixel(x, 1)) << x;

    int nSpan = std::max(600, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
    COLORREF clrLeft = BlendColors(RGB(0, 0, 0), RGB(250, 250, 250), 100.0 / nSpan);
    EXPECT_NEAR(GetRValue(dibTop.Pixel(0, 1)), GetRValue(clrLeft), 1);
    EXPECT_LT(GetRValue(dibTop.Pixel(199, 1)), GetRValue(dibTop.Pixel(0, 1)));

    // Without a parent nothing is drawn.
    CDib dib(20, 4);
    FillGradientByParent(dib.DC(), CRect(0, 0, 20, 4), wndTop.GetSafeHwnd(), NULL, PM()->m_clrSplitterGradient, TRUE);
    EXPECT_EQ(dib.Count(RGB(255, 255, 255), CRect(0, 0, 20, 4)), 80);
}

TEST_F(DockingPaintTest, GoldenThreeDockedGroups)
{
    // A left group of two tabbed panes, a bottom group and a right group around the view.
    CQKVDockingPane* p1 = M().CreatePane(1, CRect(0, 0, 130, 100), qkvDockLeftOf);
    p1->SetTitle(_T("Solution Explorer\nSolution"));
    CQKVDockingPane* p2 = M().CreatePane(2, CRect(0, 0, 130, 100), qkvDockLeftOf);
    p2->SetTitle(_T("Class View\nClasses"));
    M().AttachPane(p2, p1);
    CQKVDockingPane* p3 = M().CreatePane(3, CRect(0, 0, 100, 90), qkvDockBottomOf);
    p3->SetTitle(_T("Output"));
    CQKVDockingPane* p4 = M().CreatePane(4, CRect(0, 0, 110, 100), qkvDockRightOf);
    p4->SetTitle(_T("Properties"));
    p4->SetOptions(qkvPaneMenuButton);
    m_frame.RecalcLayout();

    CDib dib(600, 400);
    PrintChildren(m_frame.GetSafeHwnd(), m_frame.GetSafeHwnd(), dib);

    // Captions and tab rows hold text; everything else must match.
    dm_test::GoldenTolerance tolerance;
    for (int nID : {1, 3, 4})
    {
        CRect rcGroup = M().FindPane(nID)->GetContainer()->GetPaneWindowRect();
        tolerance.arTextAreas.push_back(
            CRect(rcGroup.left, rcGroup.top, rcGroup.right, rcGroup.top + PM()->GetCaptionHeight() + 3));
    }
    CRect rcLeft = Group(1)->GetPaneWindowRect();
    tolerance.arTextAreas.push_back(CRect(rcLeft.left, rcLeft.bottom - 30, rcLeft.right, rcLeft.bottom));
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 600, 400, "toolkit/dockingpane/golden/three_groups_default",
                                       tolerance));

    // The caption of the left group: its text colour, and the colours of the default theme.
    CRect rcCaption(rcLeft.left, rcLeft.top + 2, rcLeft.right, rcLeft.top + 2 + PM()->GetCaptionHeight() - 1);
    EXPECT_EQ(dib.Pixel(rcCaption.left + 1, rcCaption.top + 1), PM()->GetColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(dib.Pixel(rcLeft.left + 1, rcLeft.top), PM()->GetColor(COLOR_BTNFACE));
}

TEST_F(DockingPaintTest, VerticalCaptionsRunDownTheLeftEdge)
{
    CQKVDockingPane* pPane = M().CreatePane(1, CRect(0, 0, 150, 100), qkvDockLeftOf);
    pPane->SetTitle(_T("Tall caption"));
    M().SetCaptionDirection(1);
    m_frame.RecalcLayout();
    CQKVDockingPaneTabbedContainer* pGroup = Group(1);
    ASSERT_TRUE(pGroup->IsCaptionVertical());
    CRect rcClient;
    pGroup->GetClientRect(&rcClient);
    int nStrip = PM()->GetCaptionHeight() + 3;
    EXPECT_EQ(pGroup->HitTest(CPoint(nStrip - 1, rcClient.Height() / 2)), -2);
    EXPECT_EQ(pGroup->HitTest(CPoint(nStrip + 1, 5)), -1);
    EXPECT_EQ(pPane->GetPaneWindowRect().left, pGroup->GetPaneWindowRect().left + nStrip);

    CDib dib(rcClient.Width(), rcClient.Height());
    pGroup->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    // The strip is filled from x = 2; the buttons stack at its bottom, the text starts at its top.
    const COLORREF clrCaption = PM()->GetColor(COLOR_INACTIVECAPTION);
    EXPECT_EQ(dib.Pixel(3, 3), clrCaption);
    EXPECT_EQ(dib.Pixel(nStrip + 2, 3), PM()->GetColor(COLOR_BTNFACE));
    CQKVDockingPaneCaptionButton* pClose = pGroup->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    EXPECT_EQ(pClose->GetRect().bottom, rcClient.bottom - 2);
    // Text pixels lie in the strip's upper part, inside its width.
    int nText = 0;
    const COLORREF clrText = PM()->GetColor(COLOR_INACTIVECAPTIONTEXT);
    for (int y = 4; y < 80; y++)
        for (int x = 2; x < nStrip - 1; x++)
            nText += dib.Pixel(x, y) != clrCaption;
    EXPECT_GT(nText, 20);
    EXPECT_NE(clrText, clrCaption);
}
