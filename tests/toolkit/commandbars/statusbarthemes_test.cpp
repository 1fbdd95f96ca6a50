// The status bar and the message bar as each look draws them: background, pane edges, group separators,
// size gripper, switch buttons and pane content, and the message area with its buttons.
#include <gtest/gtest.h>

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVWinThemeWrapper.h"
#include "commandbars/bars/QKVMessageBar.h"
#include "commandbars/themes/QKVOffice2007Theme.h"
#include "commandbars/themes/QKVRibbonTheme.h"
#include "commandbars/bars/QKVStatusBar.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"
#include "golden_image.h"

#include <algorithm>
#include <memory>

namespace
{
// The tests clear each bitmap to this colour and read a pixel that still has it as not painted. A
// look that really drew RGB(1, 2, 3) would therefore count as having drawn nothing.
const COLORREF kBack = RGB(1, 2, 3);
const COLORREF kWhite = RGB(255, 255, 255);

// Holds the reference that CreateTheme returns and gives it back at the end of the scope. The
// metrics are refreshed in the constructor, so a style override or a main window that should
// influence the look must be in place before a ThemeRef is made.
struct ThemeRef
{
    CQKVPaintManager* p;
    explicit ThemeRef(int nTheme) : p(CQKVPaintManager::CreateTheme(nTheme)) { p->RefreshMetrics(); }
    ~ThemeRef() { p->InternalRelease(); }
    CQKVPaintManager* operator->() const { return p; }
    COLORREF C(int nIndex) const { return p->GetColor(nIndex); }
};

// A status bar 300 x 22 drawn with a paint manager of its own.
struct StatusBarSetup
{
    cbtest::CTestSite site;
    CQKVCommandBars* pCommandBars;
    CQKVStatusBar bar;

    explicit StatusBarSetup(int nTheme) : pCommandBars(new CQKVCommandBars())
    {
        // The new paint manager is handed straight over: this struct keeps no reference to it and
        // releases none. PM() asks the command bars for it each time.
        pCommandBars->SetPaintManager(CQKVPaintManager::CreateTheme(nTheme));
        // The Office looks follow the scheme: the blue one, whatever the prefix's style says.
        if (nTheme <= 2)
            pCommandBars->GetPaintManager()->SetCurrentSystemTheme(qkvWinThemeLunaBlue);
        // Comes after the scheme choice, so that the refreshed metrics belong to the scheme the
        // test compares against.
        pCommandBars->GetPaintManager()->RefreshMetrics();
        // Icons of its own, whatever other tests put in the global image manager.
        CQKVImageManager* pImages = new CQKVImageManager();
        const UINT icons[] = {ID_TEST_NEW, ID_TEST_OPEN, ID_TEST_SAVE, ID_TEST_PRINT};
        // EXPECT and not ASSERT, here and below: the fatal macros return from the function, which
        // a constructor does not allow. A failed setup is reported, but the test body still runs.
        EXPECT_TRUE(pImages->SetIcons(IDR_TEST_TOOLBAR, icons, 4, 16, 16));
        pCommandBars->SetImageManager(pImages);
        bar.SetCommandBars(pCommandBars);
        EXPECT_TRUE(site.CreateSite(CRect(0, 0, 400, 200), FALSE));
        EXPECT_TRUE(bar.Create(&site, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
        bar.MoveWindow(0, 0, 300, 22);
    }
    // The window goes first, while the command bars and the parent site still exist. Only then is
    // the reference from the constructor's new released. The handle is checked because a failed
    // Create does not stop the test.
    ~StatusBarSetup()
    {
        if (bar.GetSafeHwnd())
            bar.DestroyWindow();
        pCommandBars->InternalRelease();
    }
    CQKVPaintManager* PM() const { return pCommandBars->GetPaintManager(); }
};

// Looks the image up by name in the global Office 2007 image store. The callers check the result
// for null before they use it.
CQKVOffice2007Image* StyleImage(LPCTSTR lpszName)
{
    return QKVGetOffice2007Images()->GetImage(lpszName);
}

// The picture of state nState of nCount of an image drawn into rc, for comparing.
void DrawReference(wndtest::Dib& dib, LPCTSTR lpszName, CRect rc, int nState, int nCount, CRect rcMargins,
                   COLORREF clrKey)
{
    CQKVOffice2007Image* pImage = StyleImage(lpszName);
    // A fatal failure leaves only this helper, not the calling test. The caller goes on with a
    // reference that lacks this piece.
    ASSERT_NE(nullptr, pImage) << "style image";
    // The flush after the drawing matters: GDI may batch its calls, and the memory of a DIB
    // section can be out of date until GdiFlush. The tests flush before they read pixels for the
    // same reason.
    pImage->DrawImageTransparent(&dib.dc, rc, pImage->GetSourceRect(nState, nCount), rcMargins, clrKey);
    ::GdiFlush();
}

// Compares exact colours with the right and bottom edges excluded, so an empty rectangle counts as
// equal. There is no clipping here: rc has to lie inside both bitmaps.
bool SameArea(const wndtest::Dib& a, const wndtest::Dib& b, CRect rc)
{
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}
} // namespace

TEST(StatusBarThemes, PaneEdgesAndGroupSeparatorsOfEachLook)
{
    // Visual styles off: the plain looks draw their own edges.
    CQKVWinThemeWrapper::CSharedData noStyles(NULL, MAKELONG(0, 5));
    // The override points at a local object, so the old pointer has to be put back before the test
    // ends. The checks in between are all EXPECTs, which do not leave the function early.
    CQKVWinThemeWrapper::CSharedData* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&noStyles);
    // A pane that belongs to no bar is enough for these looks. It is created with one reference,
    // which the test releases at its end.
    CQKVStatusBarPane* pPane = new CQKVStatusBarPane();
    const CRect rcPane(20, 2, 60, 20);
    struct Case
    {
        int nTheme;
        // For the pane 20..60 the three columns probed are 20, 59 and 60: the left edge, the last
        // column inside and the first column outside.
        int nLeft, nRightInner, nRightOuter;   // colour indices at the pane's edges (-1: untouched)
        int nGroupLine;                        // colour index of the separator at left - 2
    } cases[] = {
        {0, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT, -1, COLOR_3DSHADOW},
        {1, COLOR_3DSHADOW, COLOR_3DSHADOW, -1, 39},
        {5, -1, 39, 100, 39},   // 100: white
    };
    // Each look draws on a fresh bitmap, so an edge left by the look before cannot satisfy a
    // check.
    for (const Case& c : cases)
    {
        ThemeRef theme(c.nTheme);
        SCOPED_TRACE(::testing::Message() << "theme " << c.nTheme);
        wndtest::Dib dib(80, 22, kBack);
        theme->DrawStatusBarPaneBorder(&dib.dc, rcPane, pPane, FALSE);
        theme->DrawStatusBarPaneSeparator(&dib.dc, CRect(70, 2, 78, 20), pPane);
        ::GdiFlush();
        // Turns a table entry into the expected colour. For theme 5 the left entry -1 means column
        // 20 keeps the background, 39 is looked up in the theme for column 59, and 100 gives plain
        // white for column 60 without a lookup.
        auto expect = [&](int nIndex) { return nIndex == -1 ? kBack : nIndex == 100 ? kWhite : theme.C(nIndex); };
        EXPECT_EQ(expect(c.nLeft), dib.Pixel(rcPane.left, 10));
        EXPECT_EQ(expect(c.nRightInner), dib.Pixel(rcPane.right - 1, 10));
        EXPECT_EQ(expect(c.nRightOuter), dib.Pixel(rcPane.right, 10));
        // The separator call got a pane starting at x = 70, so its line is expected at 70 - 2 =
        // 68.
        EXPECT_EQ(expect(c.nGroupLine), dib.Pixel(68, 10));
        EXPECT_EQ(kBack, dib.Pixel(40, 10)) << "the inside stays";
    }
    {
        // Office 2003: frames in its pane-border colour; Office 2007: no edge beside the gripper.
        ThemeRef theme(2);
        wndtest::Dib dib(80, 22, kBack);
        theme->DrawStatusBarPaneBorder(&dib.dc, rcPane, pPane, FALSE);
        ::GdiFlush();
        COLORREF clrPane = dynamic_cast<CQKVOffice2003Theme*>(theme.p)->m_clrStatusPane.GetColor();
        EXPECT_EQ(clrPane, dib.Pixel(rcPane.left, 10));
        EXPECT_EQ(clrPane, dib.Pixel(rcPane.right - 1, 10));
        ThemeRef theme5(5);
        wndtest::Dib dib5(80, 22, kBack);
        // The last argument is TRUE here and FALSE in the calls above. With it the 2007 look must
        // leave the whole bitmap alone, not just the edge columns, hence the count over all 80 x
        // 22 pixels.
        theme5->DrawStatusBarPaneBorder(&dib5.dc, rcPane, pPane, TRUE);
        ::GdiFlush();
        EXPECT_EQ(0, dib5.Count(0, 0, 80, 22, [](COLORREF c) { return c != kBack; }));
    }
    pPane->InternalRelease();
    CQKVWinThemeWrapper::SetSharedDataOverride(pOld);
}

TEST(StatusBarThemes, SizeGrippers)
{
    CQKVWinThemeWrapper::CSharedData noStyles(NULL, MAKELONG(0, 5));
    CQKVWinThemeWrapper::CSharedData* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&noStyles);
    const CRect rcClient(0, 0, 40, 22);
    {
        // Classic: ridges of two shadow lines and a highlight, the outermost from (W - 3, H - 2).
        ThemeRef theme(0);
        wndtest::Dib dib(40, 22, kBack);
        theme->DrawStatusBarGripper(&dib.dc, rcClient);
        ::GdiFlush();
        // With W = 40 and H = 22 the outermost ridge crosses row 20 at x = 37 and 36 (shadow) and
        // 35 (highlight). Ridges are 4 pixels apart, so the third starts at 37 - 2 * 4 = 29.
        EXPECT_EQ(theme.C(COLOR_3DSHADOW), dib.Pixel(37, 20));
        EXPECT_EQ(theme.C(COLOR_3DSHADOW), dib.Pixel(36, 20));
        EXPECT_EQ(theme.C(COLOR_3DHIGHLIGHT), dib.Pixel(35, 20));
        EXPECT_EQ(theme.C(COLOR_3DSHADOW), dib.Pixel(29, 20)) << "third ridge";
        EXPECT_EQ(kBack, dib.Pixel(20, 20));
        EXPECT_EQ(kBack, dib.Pixel(38, 21)) << "the bottom row stays";
    }
    {
        // Office 2003 without the style: ridges reaching the bottom row.
        ThemeRef theme(2);
        wndtest::Dib dib(40, 22, kBack);
        theme->DrawStatusBarGripper(&dib.dc, rcClient);
        ::GdiFlush();
        // Here the distance d is counted from the right edge: d = 2 gives x = 38, and the third
        // ridge at d = 10 gives x = 30, both on the bottom row 21.
        EXPECT_EQ(theme.C(COLOR_3DSHADOW), dib.Pixel(38, 21));
        EXPECT_EQ(theme.C(COLOR_3DHIGHLIGHT), dib.Pixel(37, 21));
        EXPECT_EQ(theme.C(COLOR_3DSHADOW), dib.Pixel(30, 21)) << "third ridge at d = 10";
    }
    {
        // Office 2007: six dots in a triangle, each over a white shadow.
        ThemeRef theme(5);
        wndtest::Dib dib(40, 22, kBack);
        theme->DrawStatusBarGripper(&dib.dc, rcClient);
        ::GdiFlush();
        COLORREF clrDot = theme.C(39);
        struct
        {
            int x, y;
            // Columns 37, 33 and 29 and rows 19, 15 and 11 form a 4-pixel grid with 3, 2 and 1
            // dots from the bottom up. The two false entries are the empty places of the top row,
            // where neither a dot nor a shadow may appear.
            bool bDot;
        } dots[] = {{37, 19, true}, {33, 19, true}, {29, 19, true}, {37, 15, true},
                    {33, 15, true}, {37, 11, true}, {29, 11, false}, {33, 11, false}};
        for (auto& d : dots)
        {
            EXPECT_EQ(d.bDot ? clrDot : kBack, dib.Pixel(d.x, d.y)) << d.x << "," << d.y;
            // The white shadow is probed two pixels right and down. For the corner dot at (37, 19)
            // that is (39, 21), the last pixel of the bitmap.
            EXPECT_EQ(d.bDot ? kWhite : kBack, dib.Pixel(d.x + 2, d.y + 2)) << d.x << "," << d.y;
        }
    }
    // Restored here and not at the end of the test, because the next part needs the real visual
    // style. It also means that the ASSERT below cannot leave the override behind.
    CQKVWinThemeWrapper::SetSharedDataOverride(pOld);

    // Office 2003 under the prefix's visual style: the style's gripper (part 3 in the last 18 pixels) opened for
    // the main window; refreshed without one, the line fan.
    CQKVWinThemeWrapper style;
    style.OpenThemeData(NULL, L"STATUS");
    ASSERT_TRUE(style.IsAppThemed());
    wndtest::Dib part(40, 22, kBack);
    // The reference picture: the style's part drawn directly into x = 22 to 40, which is 40 - 18
    // to the right edge, with the rest left as background.
    style.DrawThemeBackground(part.dc.GetSafeHdc(), 3, 0, CRect(22, 0, 40, 22), NULL);
    ::GdiFlush();
    for (bool bMainWnd : {false, true})
    {
        SCOPED_TRACE(bMainWnd ? "with a main window" : "without a main window");
        // Has to exist before the ThemeRef below, whose constructor refreshes the metrics. Being
        // declared first, it is also destroyed last, after the theme has been released.
        std::unique_ptr<cbtest::CScopedMainWnd> pMain(bMainWnd ? new cbtest::CScopedMainWnd() : nullptr);
        ThemeRef theme(2);
        wndtest::Dib dib(40, 22, kBack);
        theme->DrawStatusBarGripper(&dib.dc, rcClient);
        ::GdiFlush();
        // Checked both ways: with a main window the picture must equal the style's part, and
        // without one it must differ from it.
        EXPECT_EQ(bMainWnd, SameArea(dib, part, rcClient));
        if (!bMainWnd)
            EXPECT_EQ(theme.C(COLOR_3DSHADOW), dib.Pixel(38, 21)) << "the line fan";
    }
}

TEST(StatusBarThemes, Office2007BackgroundIsAShadowLineOverTwoGradients)
{
    StatusBarSetup s(5);
    CQKVStatusBar& bar = s.bar;
    auto PM = [&s] { return s.PM(); };
    CQKVOffice2007Theme* pTheme = dynamic_cast<CQKVOffice2007Theme*>(PM());
    wndtest::Dib dib(300, 22, kBack);
    pTheme->FillStatusBar(&dib.dc, &bar);
    ::GdiFlush();
    CRect rc;
    bar.GetClientRect(&rc);
    // Row 0 is the shadow line, row 1 the first row of the upper gradient and row 9 the first row
    // of the lower one, so each gradient is probed where it still has its light start colour.
    EXPECT_EQ(pTheme->m_clrStatusBarShadow, dib.Pixel(150, 0));
    EXPECT_EQ(pTheme->m_grcStatusBarTop.clrLight.GetColor(), dib.Pixel(150, 1));
    EXPECT_EQ(pTheme->m_grcStatusBarBottom.clrLight.GetColor(), dib.Pixel(150, 9));
    EXPECT_EQ(dib.Pixel(10, 15), dib.Pixel(290, 15)) << "vertical gradients";
    // No pixel of the client area may keep the background, which would show a gap between the
    // shadow line and the two gradients.
    EXPECT_EQ(0, dib.Count(0, 0, rc.right, rc.bottom, [](COLORREF c) { return c == kBack; }));
}

TEST(StatusBarThemes, RibbonBackgroundSplitsAfterTheDividerPane)
{
    StatusBarSetup s(6);
    CQKVStatusBar& bar = s.bar;
    auto PM = [&s] { return s.PM(); };
    for (int i = 0; i < 3; i++)
        bar.AddIndicator((UINT)(2000 + i))->SetWidth(40);
    // The pane rectangles are read right below to work out the expected split, so the layout has
    // to be up to date first.
    bar.RecalcLayout();
    CRect rc;
    bar.GetClientRect(&rc);
    struct Case
    {
        int nDivider;
        // The light part ends 3 pixels before the pane that follows the divider pane. The last
        // pane has no follower, so the end is counted from the right: with a border of 1, a scroll
        // bar of 17 and a bar 300 wide it is 300 - 2 - 17 - 3 = 278.
        int nEnd;   // where the light part ends
    } cases[] = {{0, bar.GetPane(1)->GetRect().left - 3},
                 {1, bar.GetPane(2)->GetRect().left - 3},
                 {2, rc.Width() - 2 * ::GetSystemMetrics(SM_CXBORDER) - ::GetSystemMetrics(SM_CXVSCROLL) - 3}};
    for (const Case& c : cases)
    {
        bar.SetRibbonDividerIndex(c.nDivider);
        wndtest::Dib dib(rc.Width(), rc.Height(), kBack), ref(rc.Width(), rc.Height(), kBack);
        PM()->FillStatusBar(&dib.dc, &bar);
        ::GdiFlush();
        DrawReference(ref, _T("STATUSBARLIGHT"), CRect(0, 0, c.nEnd, rc.bottom), 0, 1, CRect(0, 0, 0, 0), (COLORREF)-1);
        CQKVOffice2007Image* pDivider = StyleImage(_T("STATUSBARDEVIDER"));
        ASSERT_NE(nullptr, pDivider);
        // The divider keeps the width of its image, so the dark part starts at nEnd + cxDivider
        // and runs to the right end of the bar.
        int cxDivider = pDivider->GetSourceRect(0, 1).Width();
        DrawReference(ref, _T("STATUSBARDEVIDER"), CRect(c.nEnd, 0, c.nEnd + cxDivider, rc.bottom), 0, 1,
                      CRect(0, 0, 0, 0), (COLORREF)-1);
        DrawReference(ref, _T("STATUSBARDARK"), CRect(c.nEnd + cxDivider, 0, rc.right, rc.bottom), 0, 1,
                      CRect(0, 0, 0, 0), (COLORREF)-1);
        EXPECT_TRUE(SameArea(dib, ref, rc)) << "divider " << c.nDivider;
        // Without this the comparison above would also pass if the light and the dark image looked
        // the same.
        EXPECT_NE(dib.Pixel(c.nEnd - 1, 12), dib.Pixel(c.nEnd + cxDivider + 1, 12)) << "light, then dark";

        // Pane edges only left of the divider, separators up to it.
        wndtest::Dib edges(rc.Width(), rc.Height(), kBack);
        // All three panes are drawn before any pixel is checked, on a bitmap without the bar's
        // background, so that whatever is not kBack comes from an edge or a separator.
        for (int i = 0; i < 3; i++)
        {
            PM()->DrawStatusBarPaneBorder(&edges.dc, bar.GetPane(i)->GetRect(), bar.GetPane(i), FALSE);
            PM()->DrawStatusBarPaneSeparator(&edges.dc, bar.GetPane(i)->GetRect(), bar.GetPane(i));
        }
        ::GdiFlush();
        for (int i = 0; i < 3; i++)
        {
            CRect rcPane = bar.GetPane(i)->GetRect();
            // With divider 1 only pane 0 has a right edge, while panes 0 and 1 have separators and
            // pane 2 has neither. Hence i < nDivider here and i <= nDivider for the separators.
            EXPECT_EQ(i < c.nDivider, edges.Pixel(rcPane.right - 1, 10) != kBack) << "edge " << i;
            if (rcPane.left >= 2)   // the first pane's separator lies left of the bar
            {
                EXPECT_EQ(i <= c.nDivider, edges.Pixel(rcPane.left - 1, 10) != kBack) << "separator " << i;
            }
        }
    }
}

TEST(StatusBarThemes, SwitchPanesMeasureAndDrawTheirButtons)
{
    for (int nTheme : {0, 6})
    {
        SCOPED_TRACE(::testing::Message() << "theme " << nTheme);
        StatusBarSetup s(nTheme);
        CQKVStatusBar& bar = s.bar;
        auto PM = [&s] { return s.PM(); };
        CQKVStatusBarSwitchPane* pSwitches = new CQKVStatusBarSwitchPane();
        bar.AddIndicator(pSwitches, 3000);
        for (UINT nID : {ID_TEST_NEW, ID_TEST_OPEN, ID_TEST_SAVE})
            pSwitches->AddSwitch(nID);
        bool bRibbon = nTheme == 6;
        // Without a DC the call only measures: it stores the width of each switch and returns the
        // sum, 19 + 18 + 19 = 56 in the ribbon look and 3 * 18 = 54 in the classic one. With a DC
        // it draws and returns 0, as checked below.
        EXPECT_EQ(bRibbon ? 19 + 18 + 19 : 3 * 18, PM()->DrawStatusBarSwitchPane(NULL, CRect(), pSwitches));
        EXPECT_EQ(bRibbon ? 19 : 18, pSwitches->GetSwitch(0)->nWidth);
        EXPECT_EQ(18, pSwitches->GetSwitch(1)->nWidth);
        // Checked by command ID. ID_TEST_OPEN was added second, so the checked switch is index 1,
        // the middle one of three.
        pSwitches->SetChecked(ID_TEST_OPEN);
        bar.RecalcLayout();
        CRect rcPane = pSwitches->GetRect();
        wndtest::Dib dib(300, 22, kBack);
        CRect rcInside(rcPane);
        rcInside.DeflateRect(1, 1);   // inside the pane's edge, as the pane draws it
        EXPECT_EQ(0, PM()->DrawStatusBarSwitchPane(&dib.dc, rcInside, pSwitches));
        ::GdiFlush();
        CRect rcChecked = pSwitches->GetSwitchRect(1);
        // Each switch shows its command's icon in its middle.
        for (int i = 0; i < 3; i++)
        {
            CPoint c = pSwitches->GetSwitchRect(i).CenterPoint();
            // The box is 16 x 16, or 256 pixels, and more than 40 of them must be painted. The
            // loose limit tells a drawn icon from an empty place without depending on its shape.
            EXPECT_GT(dib.Count(c.x - 8, c.y - 8, c.x + 8, c.y + 8, [](COLORREF x) { return x != kBack; }), 40);
        }
        if (bRibbon)
        {
            // Segment 1 (a middle switch) of state 3 (checked) of the six stacked states.
            CQKVOffice2007Image* pImage = StyleImage(_T("STATUSBARSWITCHES"));
            ASSERT_NE(nullptr, pImage);
            wndtest::Dib ref(300, 22, kBack);
            CRect rcSrc = pImage->GetSourceRect(3, 6);
            // Each state row holds four segments side by side. The middle switch uses the second
            // one, so its source runs from cx to 2 * cx.
            int cx = rcSrc.Width() / 4;
            EXPECT_EQ(19, rcChecked.left - pSwitches->GetSwitchRect(0).left);
            pImage->DrawImageTransparent(&ref.dc, rcChecked,
                                         CRect(rcSrc.left + cx, rcSrc.top, rcSrc.left + 2 * cx, rcSrc.bottom),
                                         CRect(2, 2, 2, 2), RGB(255, 0, 255));
            ::GdiFlush();
            // Only two corners are compared, one pixel in from the edges, because the icon covers
            // the middle of the face and the reference has no icon.
            for (CPoint pt : {CPoint(rcChecked.left + 1, rcChecked.top + 1), CPoint(rcChecked.right - 2, rcChecked.bottom - 2)})
                EXPECT_EQ(ref.Pixel(pt.x, pt.y), dib.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
        }
        else
        {
            // The checked switch is sunken; the others are flat.
            EXPECT_EQ(PM()->GetColor(COLOR_3DSHADOW), dib.Pixel(rcChecked.left, rcChecked.CenterPoint().y));
            // Flat means that no edge is drawn: the left column of the first switch still shows
            // the background, where the checked one has its shadow.
            CRect rcFirst = pSwitches->GetSwitchRect(0);
            EXPECT_EQ(kBack, dib.Pixel(rcFirst.left, rcFirst.CenterPoint().y));
        }
    }
}

TEST(StatusBarThemes, RightToLeftSwitchesAreMirrored)
{
    // Ribbon look: a right-to-left bar painted into a right-to-left DC shows the same switches mirrored: the
    // first (checked) one at the right end, the row over the mirrored columns. (The faces' one-pixel
    // separators belong to their segments, so the pictures are not exact mirrors.)
    for (int nSwitches : {1, 3})
    {
        SCOPED_TRACE(::testing::Message() << nSwitches << " switches");
        // Declared outside the inner loop, as each pass fills one of the two and they are compared
        // after both passes.
        wndtest::Dib ltr(120, 22, kBack), rtl(120, 22, kBack);
        std::vector<int> arWidths;
        for (BOOL bRTL : {FALSE, TRUE})
        {
            StatusBarSetup s(6);
            if (bRTL)
                s.bar.ModifyStyleEx(0, WS_EX_LAYOUTRTL);
            CQKVStatusBarSwitchPane* pSwitches = new CQKVStatusBarSwitchPane();
            s.bar.AddIndicator(pSwitches, 3000);
            for (int i = 0; i < nSwitches; i++)
                pSwitches->AddSwitch(9000 + i);   // no icons: only the faces
            // One switch is checked and the others highlighted, so that with three switches a row
            // drawn in the wrong order can show in the colours.
            pSwitches->GetSwitch(0)->bChecked = TRUE;
            for (int i = 1; i < nSwitches; i++)
                pSwitches->GetSwitch(i)->bHighlighted = TRUE;
            // The measuring call has to come first, because it sets the widths that are collected
            // below.
            s.PM()->DrawStatusBarSwitchPane(NULL, CRect(), pSwitches);
            arWidths.clear();
            for (int i = 0; i < nSwitches; i++)
                arWidths.push_back(pSwitches->GetSwitch(i)->nWidth);
            wndtest::Dib& dib = bRTL ? rtl : ltr;
            // Set before the drawing, so that GDI itself mirrors the coordinates: logical x lands
            // in column 119 - x of the 120-pixel bitmap.
            if (bRTL)
                ::SetLayout(dib.dc.GetSafeHdc(), LAYOUT_RTL);
            // The rectangle 10..110 leaves 10 pixels free on both sides, so its mirror image
            // covers the same columns.
            s.PM()->DrawStatusBarSwitchPane(&dib.dc, CRect(10, 2, 110, 20), pSwitches);
            ::GdiFlush();
        }
        int nExtentDiffers = 0;
        // Compares only which pixels were painted, not their colours: each pixel is held against
        // its mirror partner, column 0 against 119 and so on.
        for (int y = 0; y < 22; y++)
            for (int x = 0; x < 120; x++)
                nExtentDiffers += (ltr.Pixel(x, y) == kBack) != (rtl.Pixel(119 - x, y) == kBack);
        EXPECT_EQ(0, nExtentDiffers);
        int x = 10;
        for (int i = 0; i < nSwitches; i++)
        {
            // Walks the switches in left-to-right coordinates. With widths 19, 18 and 19 the
            // centres are 19, 38 and 56, and their partners in the mirrored picture are 100, 81
            // and 63.
            int xCentre = x + arWidths[i] / 2;
            x += arWidths[i];
            EXPECT_EQ(ltr.Pixel(xCentre, 11), rtl.Pixel(119 - xCentre, 11)) << "switch " << i;
        }
    }
}

TEST(StatusBarThemes, PaneContentAlignmentAndTextColours)
{
    StatusBarSetup s(0);
    CQKVStatusBar& bar = s.bar;
    auto PM = [&s] { return s.PM(); };
    CQKVStatusBarPane* pPane = bar.AddIndicator(2000);
    pPane->SetWidth(120);
    pPane->SetText(_T("WW"));
    bar.RecalcLayout();
    CRect rcPane = pPane->GetRect();
    // Draws the pane on white and finds the leftmost and rightmost pixel of exactly the given
    // colour. Smoothed glyph edges are blends and do not match, so the span can be a little
    // narrower than the text.
    auto textSpan = [&](COLORREF clrText, int& nLeft, int& nRight) {
        wndtest::Dib dib(300, 22, kWhite);
        PM()->DrawStatusBarPaneEntry(&dib.dc, rcPane, pPane);
        ::GdiFlush();
        // The start values lie outside the 300-pixel bitmap. If no pixel matches, nRight stays -1,
        // which the checks below take as "no text in this colour".
        nLeft = 1000, nRight = -1;
        for (int y = 0; y < 22; y++)
            for (int x = 0; x < 300; x++)
                if (dib.Pixel(x, y) == clrText)
                    nLeft = std::min(nLeft, x), nRight = std::max(nRight, x);
    };
    COLORREF clrText = PM()->m_clrStatusTextColor;
    int nLeft, nRight;
    textSpan(clrText, nLeft, nRight);
    ASSERT_GE(nRight, 0) << "text in the status text colour";
    EXPECT_LE(nLeft - rcPane.left, 5) << "left aligned after the padding";
    pPane->SetTextAlignment(2);
    int nLeft2, nRight2;
    textSpan(clrText, nLeft2, nRight2);
    // Right-aligned text ends 3 pixels before the pane's right edge, with up to 2 more for the
    // side of the last glyph. For a right edge at 124 the last text pixel must lie between 119 and
    // 121.
    EXPECT_GE(nRight2, rcPane.right - 3 - 2);
    EXPECT_LE(nRight2, rcPane.right - 3);
    pPane->SetTextAlignment(1);
    textSpan(clrText, nLeft2, nRight2);
    EXPECT_LE(abs((nLeft2 + nRight2) / 2 - rcPane.CenterPoint().x), 2) << "centred";

    // Too wide for the pane: it stays at the left, whatever the alignment.
    pPane->SetTextAlignment(2);
    pPane->SetText(_T("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    textSpan(clrText, nLeft2, nRight2);
    // Compared with the left-aligned "WW" measured first. Both texts begin with the same letter,
    // so the same start position gives the same first pixel.
    EXPECT_EQ(nLeft, nLeft2);

    // Own colour, and grey when disabled.
    pPane->SetTextAlignment(0);
    pPane->SetText(_T("WW"));
    pPane->SetTextColor(RGB(200, 0, 0));
    textSpan(RGB(200, 0, 0), nLeft2, nRight2);
    EXPECT_GE(nRight2, 0);
    pPane->SetEnabled(FALSE);
    textSpan(PM()->GetColor(COLOR_GRAYTEXT), nLeft2, nRight2);
    EXPECT_GE(nRight2, 0);
    // The disabled grey must replace the pane's own colour completely: no red pixel may be left.
    textSpan(RGB(200, 0, 0), nLeft2, nRight2);
    EXPECT_EQ(-1, nRight2);
}

TEST(MessageBarThemes, MessageAreaAndButtonsOfEachLook)
{
    CQKVMessageBar bar;
    // A popup without WS_VISIBLE, placed off the screen. The test only needs a window with a
    // client area of 300 x 30.
    ASSERT_TRUE(bar.CreateEx(0, AfxRegisterWndClass(0), _T(""), WS_POPUP, -400, -100, 300, 30, NULL, NULL));
    bar.SetMargins(4, 3, 60, 3);
    // The margins are left, top, right and bottom: 300 - 60 = 240 and 30 - 3 = 27.
    EXPECT_EQ(CRect(4, 3, 240, 27), bar.GetMessageRect());
    CQKVMessageBarButton* pOk = bar.AddButton(IDOK, _T("OK"), CRect(244, 5, 270, 25));
    CQKVMessageBarButton* pClose = bar.AddButton(CQKVMessageBar::closeButtonId, _T(""), CRect(278, 7, 294, 23));
    // The ID is written as a number here, so the check fails if the value of closeButtonId
    // changes. An ID that no button has gives null.
    EXPECT_EQ(pClose, bar.FindButton(61536));
    EXPECT_EQ(nullptr, bar.FindButton(12345));
    // The right margin of 60 still counts. The close button takes another 18 pixels, so the right
    // edge moves from 240 to 222, which the OK button did not cause by itself in this check.
    EXPECT_EQ(CRect(4, 3, 222, 27), bar.GetMessageRect()) << "room for the close button";

    struct Case
    {
        int nTheme;
    } cases[] = {{0}, {2}, {5}};
    for (const Case& c : cases)
    {
        ThemeRef theme(c.nTheme);
        SCOPED_TRACE(::testing::Message() << "theme " << c.nTheme);
        wndtest::Dib dib(300, 30, kBack);
        theme->FillMessageBar(&dib.dc, &bar);
        // Has to be reset for each look, because the end of the pass before leaves both buttons
        // pressed.
        pOk->m_bHot = pOk->m_bPressed = pClose->m_bHot = pClose->m_bPressed = FALSE;
        theme->DrawMessageBarButton(&dib.dc, pOk);
        theme->DrawMessageBarButton(&dib.dc, pClose);
        ::GdiFlush();
        EXPECT_EQ(0, dib.Count(0, 0, 300, 30, [](COLORREF x) { return x == kBack; }));
        COLORREF clrFrame, clrInside, clrFace, clrButton, clrButtonFrame;
        if (c.nTheme == 5)
        {
            CQKVOffice2007Theme* p = dynamic_cast<CQKVOffice2007Theme*>(theme.p);
            clrFrame = p->m_clrMessageBarFrame;
            clrInside = p->m_grcMessageBar.clrLight.GetColor();
            clrFace = p->m_clrMessageBarFace;
            clrButton = kWhite;
            clrButtonFrame = p->m_clrMessageBarFrame;
        }
        else if (c.nTheme == 2)
        {
            // This look mixes its sources: the frame and the bar's face are its own colours, while
            // the message area and the buttons use system colours.
            CQKVOffice2003Theme* p = dynamic_cast<CQKVOffice2003Theme*>(theme.p);
            clrFrame = p->m_clrCommandBarShadow.GetColor();
            clrInside = theme.C(COLOR_INFOBK);
            clrFace = p->m_grcDockBar.clrLight.GetColor();
            clrButton = theme.C(COLOR_3DFACE);
            clrButtonFrame = theme.C(COLOR_3DSHADOW);
        }
        else
        {
            clrFrame = theme.C(COLOR_3DSHADOW);
            clrInside = theme.C(COLOR_INFOBK);
            clrFace = theme.C(COLOR_3DFACE);
            clrButton = theme.C(COLOR_3DFACE);
            clrButtonFrame = theme.C(COLOR_3DSHADOW);
        }
        // The probes follow from the message rectangle (4, 3, 222, 27): x = 1 lies outside it on
        // the bar's face, x = 4 is its left frame and y = 26 its bottom frame. Row 4 is the first
        // row inside the top frame.
        EXPECT_EQ(clrFace, dib.Pixel(1, 15));
        EXPECT_EQ(clrFrame, dib.Pixel(4, 15));
        EXPECT_EQ(clrFrame, dib.Pixel(100, 26));
        EXPECT_EQ(clrInside, dib.Pixel(100, 4)) << "inside, one pixel in";
        EXPECT_EQ(clrButtonFrame, dib.Pixel(244, 15)) << "idle button";
        EXPECT_EQ(clrButton, dib.Pixel(250, 8));
        EXPECT_NE(clrButtonFrame, dib.Pixel(278, 15)) << "an idle close button has no frame";

        // Pressed close button without the mouse over it: still pressed; a pressed button off the mouse: idle.
        pClose->m_bPressed = TRUE;
        pOk->m_bPressed = TRUE;
        // The bar itself is not drawn on this bitmap, so a pixel that differs from kBack was
        // painted by a button.
        wndtest::Dib pressed(300, 30, kBack);
        theme->DrawMessageBarButton(&pressed.dc, pOk);
        theme->DrawMessageBarButton(&pressed.dc, pClose);
        ::GdiFlush();
        if (c.nTheme == 5)
        {
            // The close button starts at (278, 7), so x = 278 is its frame and (279, 8) the first
            // pixel inside it.
            EXPECT_EQ(theme.C(50), pressed.Pixel(278, 15));
            EXPECT_EQ(theme.C(33), pressed.Pixel(279, 8));
            EXPECT_EQ(kWhite, pressed.Pixel(250, 8)) << "pressed but not hot looks idle";
        }
        else
        {
            EXPECT_NE(kBack, pressed.Pixel(278, 15)) << "the pressed close button gets a face";
        }
    }
}

// The parameter is the theme number. It selects the paint manager and is also part of the name of
// the reference picture.
class StatusBarGolden : public ::testing::TestWithParam<int>
{
};

TEST_P(StatusBarGolden, PanesGroupsSwitchesAndGripper)
{
    // Fonts are the prefix's; the pictures were drawn with Wine's Tahoma.
    int nTheme = GetParam();
    // In a program with its main window, where Office 2003 takes the style's gripper.
    cbtest::CScopedMainWnd main;
    // Created after the main window, since its constructor refreshes the metrics, and so destroyed
    // before it.
    StatusBarSetup s(nTheme);
    CQKVStatusBar& bar = s.bar;
    const UINT ids[] = {0, ID_TEST_PANE_CAPS, ID_TEST_PANE_NUM};
    ASSERT_TRUE(bar.SetIndicators(ids, 3));
    bar.SetPaneText(0, _T("Ready"));
    bar.GetPane(2)->SetBeginGroup(TRUE);
    bar.GetPane(2)->SetStyle(SBPS_NOBORDERS);
    CQKVStatusBarSwitchPane* pSwitches = new CQKVStatusBarSwitchPane();
    bar.AddIndicator(pSwitches, 3000);
    for (UINT nID : {ID_TEST_NEW, ID_TEST_OPEN, ID_TEST_SAVE})
        pSwitches->AddSwitch(nID);
    pSwitches->SetChecked(ID_TEST_OPEN);
    // Room for the size gripper at the end.
    CQKVStatusBarPane* pEnd = bar.AddIndicator(3001);
    pEnd->SetStyle(SBPS_NOBORDERS);
    pEnd->SetWidth(14);
    bar.SetRibbonDividerIndex(1);
    bar.RecalcLayout();
    CRect rc;
    bar.GetClientRect(&rc);
    wndtest::Dib dib(rc.Width(), rc.Height(), kBack);
    // Lets the bar paint its client area into the bitmap without needing the screen. The gripper
    // is drawn by a call of its own afterwards, so it ends up on top of the empty end pane.
    bar.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    s.PM()->DrawStatusBarGripper(&dib.dc, rc);
    dm_test::GoldenTolerance tolerance;
    // Glyphs can differ between font renderers, so the three text panes are handed over as areas
    // with their own tolerance.
    for (int i = 0; i < 3; i++)
        tolerance.arTextAreas.push_back(bar.GetPane(i)->GetRect());
    tolerance.dMaxOutside = 0.03;
    char szName[80];
    // The fixed part of the name has 42 characters, so even the longest int and the closing zero
    // fit into the 80.
    sprintf(szName, "toolkit/commandbars/golden/statusbar_theme%d", nTheme);
    EXPECT_TRUE(dm_test::MatchesGolden(dib.pBits, dib.cx, dib.cy, szName, tolerance));
}

// Each value needs its own reference picture named after it. Theme 3 is not in the list: its
// drawing depends on the active visual style, which the test below covers.
INSTANTIATE_TEST_SUITE_P(CommandBarThemes, StatusBarGolden, ::testing::Values(0, 1, 2, 5, 6));

TEST(StatusBarThemes, NativeLookFollowsTheVisualStyleAndFallsBackWithoutIt)
{
    const CRect rcClient(0, 0, 40, 22);
    // Builds a new theme for each call, so that it takes up the visual style or the override in
    // force at that moment.
    auto gripper = [&](int nTheme, wndtest::Dib& dib) {
        ThemeRef theme(nTheme);
        theme->DrawStatusBarGripper(&dib.dc, rcClient);
        ::GdiFlush();
    };
    {
        // The prefix's style is active: the native look draws its gripper part in the last 18 pixels.
        CQKVWinThemeWrapper style;
        style.OpenThemeData(NULL, L"STATUS");
        // The skip leaves the test at once. That is harmless here because the override is
        // installed only further down.
        if (!style.IsAppThemed())
            GTEST_SKIP() << "no visual style with a status-bar class";
        wndtest::Dib native(40, 22, kBack), ref(40, 22, kBack);
        gripper(3, native);
        style.DrawThemeBackground(ref.dc.GetSafeHdc(), 3, 0, CRect(22, 0, 40, 22), NULL);
        ::GdiFlush();
        EXPECT_TRUE(SameArea(native, ref, rcClient));
    }
    CQKVWinThemeWrapper::CSharedData noStyles(NULL, MAKELONG(0, 5));
    CQKVWinThemeWrapper::CSharedData* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&noStyles);
    wndtest::Dib native(40, 22, kBack), classic(40, 22, kBack);
    gripper(3, native);
    gripper(0, classic);
    EXPECT_TRUE(SameArea(native, classic, rcClient)) << "styles off: the classic ridges";
    // Two empty bitmaps would also be equal, so this makes sure that the ridges were drawn at all.
    EXPECT_NE(kBack, classic.Pixel(37, 20));
    CQKVWinThemeWrapper::SetSharedDataOverride(pOld);
}
