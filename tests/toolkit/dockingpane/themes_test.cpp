// The docking themes: the class of each theme number, their caption colours (a Luna scheme forced through the
// paint manager's system theme where a theme follows it), the grips and outlines, the captions of every theme
// number as one golden picture, the side panels and floating frames of each theme, and the visual-style parts
// the native XP and Explorer themes draw (through a stand-in for the visual styles).
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"
#include "dockingpane/QKVDockingPaneThemes.h"

#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabPaintManager.h"

#include "../../support/golden_image.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVWinThemeWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace docktest;
using namespace QKVDockingPanePaintThemes;

namespace
{
// No visual style at all, for a scope.
class CNoStyleScope
{
public:
    CNoStyleScope() : m_hOld(QKVGetOffice2007Images()->GetHandle()) { QKVGetOffice2007Images()->SetHandle(NULL, NULL); }
    ~CNoStyleScope() { QKVGetOffice2007Images()->SetHandle(m_hOld); }

private:
    HMODULE m_hOld;
};

// The colour the themes' gradient fill puts at a point of a rectangle.
COLORREF GradientPixel(const CRect& rc, const CQKVPaintManagerColorGradient& grc, BOOL bHorz, CPoint pt)
{
    CDib dib(rc.right, rc.bottom);
    QKVGetDrawHelpers()->GradientFill(dib.DC(), rc, grc.clrLight.GetColor(), grc.clrDark.GetColor(), bHorz);
    return dib.Pixel(pt.x, pt.y);
}

// A floating frame's rectangle away from the origin of the DC it is drawn into, so that every edge is
// computed from the rectangle; a DIB of the rectangle's right and bottom holds it.
CRect FrameRect(CQKVDockingPaneMiniWnd* pFrame)
{
    CRect rc;
    pFrame->GetWindowRect(&rc);
    return CRect(CPoint(3, 4), rc.Size());
}

class ThemesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_frame.CreateHost());
        pPane = M().CreatePane(1, CRect(0, 0, 200, 100), qkvDockLeftOf);
        pPane->SetTitle(_T("Toolbox"));
        m_frame.RecalcLayout();
    }
    void TearDown() override { PumpMessages(); }
    CQKVDockingPaneManager& M() { return m_frame.m_manager; }
    CQKVDockingPanePaintManager* PM() { return M().GetPaintManager(); }
    CQKVDockingPaneTabbedContainer* Group() { return CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer()); }
    // The theme applied (with a Luna scheme when asked) and the group drawn into a DIB of its size.
    void Draw(int nTheme, CDib& dib, int nScheme = -1)
    {
        M().SetTheme((QKVDockingPaneTheme)nTheme);
        if (nScheme >= 0)
        {
            PM()->m_systemTheme = nScheme;
            PM()->RefreshMetrics();
        }
        m_frame.RecalcLayout();
        PumpMessages();
        Group()->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    }
    CRect GroupRect()
    {
        CRect rc;
        Group()->GetClientRect(&rc);
        return rc;
    }
    // The pane in a themed floating frame.
    CQKVDockingPaneMiniWnd* FloatThemed()
    {
        M().SetThemedFloatingFrames(TRUE);
        CQKVDockingPaneMiniWnd* pFrame =
            CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(pPane, CRect(100, 100, 400, 300)));
        PumpMessages();
        return pFrame;
    }
    // A new pane in a side panel at an edge.
    CQKVDockingPaneSidePanel* SidePanel(int nID, int direction, CRect rc)
    {
        CQKVDockingPane* pSide = M().CreatePane(nID, CRect(0, 0, 120, 80), qkvDockRightOf);
        pSide->SetTitle(_T("Output"));
        CQKVDockingPaneSidePanel* pPanel = CQKVDockingPaneSidePanel::FromNode(M().DockSidePanel(pSide, direction, rc));
        m_frame.RecalcLayout();
        PumpMessages();
        return pPanel;
    }
    // An inactive caption gradient between two colours far from the system's inactive caption colours, so
    // that a gradient tells from a solid fill in them (the two may be one).
    void SetDistinctInactiveGradient()
    {
        PM()->m_clrNormalCaption.SetStandardValue(RGB(250, 240, 10), RGB(200, 20, 120), 0.5f);
    }
    // Focuses a node's window, or the view to leave it inactive, and lets the node see it.
    template <class TNode>
    void SetActive(TNode* pNode, BOOL bActive)
    {
        if (bActive)
            pNode->SetFocus();
        else
            m_frame.m_wndView.SetFocus();
        pNode->OnFocusChanged();
    }

    CHostFrame m_frame;
    CQKVDockingPane* pPane = NULL;
};
}

TEST_F(ThemesTest, EachNumberMakesItsTheme)
{
    struct Case
    {
        int nTheme;
        const std::type_info& type;
    } cases[] = {
        {0, typeid(CQKVDockingPaneDefaultTheme)},
        {1, typeid(CQKVDockingPaneOfficeTheme)},
        {2, typeid(CQKVDockingPaneOffice2003Theme)},
        {3, typeid(CQKVDockingPaneNativeXPTheme)},
        {4, typeid(CQKVDockingPaneGripperedTheme)},
        {5, typeid(CQKVDockingPaneVisioTheme)},
        {6, typeid(CQKVDockingPaneWhidbeyTheme)},
        {7, typeid(CQKVDockingPaneShortcutBar2003Theme)},
        {8, typeid(CQKVDockingPaneExplorerTheme)},
        {9, typeid(CQKVDockingPaneVisualStudio2005Theme)},
        {10, typeid(CQKVDockingPaneOffice2007Theme)},
        {11, typeid(CQKVDockingPaneWord2007Theme)},
        {12, typeid(CQKVDockingPaneOutlook2007Theme)},
        {13, typeid(CQKVDockingPaneDefaultTheme)},
        {-1, typeid(CQKVDockingPaneDefaultTheme)},
    };
    for (const Case& c : cases)
    {
        M().SetTheme((QKVDockingPaneTheme)c.nTheme);
        EXPECT_EQ(typeid(*PM()), c.type) << c.nTheme;
        EXPECT_EQ(PM()->GetCurrentTheme(), c.nTheme);
    }
    EXPECT_EQ(M().GetStickerStyle(), 1) << "theme 9 switches the stickers";
    // Constructors run from the base down: the Visual Studio 2005 theme's sets replace its ancestors'.
    M().SetTheme(qkvPaneThemeVisualStudio2005);
    EXPECT_TRUE(PM()->GetTabPaintManager()->m_rcClientInset.top == 1);
    EXPECT_EQ(PM()->m_dwSplitterStyle, (DWORD)qkvPaneSplitterGradient);
    EXPECT_FALSE(PM()->m_bBoldCaptionFont);
}

TEST_F(ThemesTest, CaptionBackgroundsFollowEachTheme)
{
    CRect rc = GroupRect();
    // A point of the inactive caption away from its text and buttons, and the colour each theme puts there.
    CPoint pt(rc.Width() / 2 + 20, 5);
    struct Case
    {
        int nTheme;
        int nScheme;
        COLORREF (*expected)(CQKVDockingPanePaintManager*);
    } cases[] = {
        {0, -1, [](CQKVDockingPanePaintManager* p) { return p->GetColor(COLOR_INACTIVECAPTION); }},
        {4, -1, [](CQKVDockingPanePaintManager* p) { return p->GetColor(COLOR_BTNFACE); }},
        {1, -1, [](CQKVDockingPanePaintManager* p) { return p->GetColor(COLOR_BTNFACE); }},
        {9, 1, [](CQKVDockingPanePaintManager*) { return RGB(204, 199, 186); }},
        {9, 3, [](CQKVDockingPanePaintManager*) { return RGB(240, 240, 245); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nTheme);
        CDib dib(rc.Width(), rc.Height());
        Draw(c.nTheme, dib, c.nScheme);
        EXPECT_EQ(dib.Pixel(pt.x, pt.y), c.expected(PM()));
    }
}

namespace
{
// A visual style that knows only the classes it is given: it records the part, state and rectangles of each
// background it is asked to draw and fills it in a colour of that part and state.
struct FakeStyle
{
    struct Background
    {
        int nPart, nState;
        CRect rc, rcClip;
    };
    static inline std::vector<Background> s_draws;
    static inline std::vector<std::wstring> s_classes;
    static COLORREF PartColor(int nPart, int nState) { return RGB(10 + 8 * nPart, 200, 90 + 20 * nState); }
    static HTHEME WINAPI Open(HWND, LPCWSTR pszClassList)
    {
        for (size_t i = 0; i < s_classes.size(); i++)
            if (s_classes[i] == pszClassList)
                return (HTHEME)(UINT_PTR)(0x5E00 + i);
        return NULL;
    }
    static HRESULT WINAPI Close(HTHEME) { return S_OK; }
    static HRESULT WINAPI DrawBackground(HTHEME, HDC hDC, int nPart, int nState, const RECT* pRect, const RECT* pClip)
    {
        s_draws.push_back({nPart, nState, CRect(*pRect), pClip ? CRect(*pClip) : CRect(*pRect)});
        CRect rc;
        rc.IntersectRect(pRect, pClip ? pClip : pRect);
        ::SetBkColor(hDC, PartColor(nPart, nState));
        ::ExtTextOut(hDC, 0, 0, ETO_OPAQUE, &rc, NULL, 0, NULL);
        return S_OK;
    }

    CQKVWinThemeWrapper::CSharedData data{NULL, MAKELONG(0, 6)};
    CQKVWinThemeWrapper::CSharedData* pOld;
    explicit FakeStyle(std::vector<std::wstring> classes)
    {
        typedef CQKVWinThemeWrapper::CSharedData D;
        data.m_rgpfn[D::slotOpenThemeData] = (FARPROC)&Open;
        data.m_rgpfn[D::slotCloseThemeData] = (FARPROC)&Close;
        data.m_rgpfn[D::slotDrawThemeBackground] = (FARPROC)&DrawBackground;
        pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&data);
        s_classes = std::move(classes);
        s_draws.clear();
    }
    ~FakeStyle() { CQKVWinThemeWrapper::SetSharedDataOverride(pOld); }
};
}

// The Explorer theme under a visual style draws each caption as a cut of one rebar band spanning the whole
// site (a floating frame: its own window), with property-page tabs that light up under the mouse; without
// visual styles it keeps flat captions and Visual Studio tabs.
TEST_F(ThemesTest, ExplorerCaptionsAreCutsOfOneRebarBand)
{
    CRect rc = GroupRect();
    CPoint pt(rc.Width() / 2 + 20, 5);
    {
        CQKVWinThemeWrapper::CSharedData noStyles(NULL, MAKELONG(0, 6));
        CQKVWinThemeWrapper::CSharedData* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&noStyles);
        CDib dib(rc.Width(), rc.Height());
        Draw(8, dib);
        CQKVWinThemeWrapper::SetSharedDataOverride(pOld);
        EXPECT_NE(dib.Pixel(pt.x, pt.y), FakeStyle::PartColor(0, 0));
        EXPECT_EQ(PM()->GetTabPaintManager()->GetAppearance(), qkvTabAppearanceVisualStudio);
        EXPECT_FALSE(PM()->GetTabPaintManager()->m_bHighlightHotTab);
    }

    FakeStyle style({L"REBAR"});
    CDib dib(rc.Width(), rc.Height());
    Draw(8, dib);
    EXPECT_EQ(PM()->GetTabPaintManager()->GetAppearance(), qkvTabAppearancePropertyPage);
    EXPECT_EQ(PM()->GetTabPaintManager()->GetColor(), qkvTabColorWinXP);
    EXPECT_TRUE(PM()->GetTabPaintManager()->m_bHighlightHotTab);
    ASSERT_FALSE(FakeStyle::s_draws.empty());
    // The group's client rectangle grown to the frame's edges, drawn only where the caption is.
    CRect rcGroup, rcSite;
    Group()->CWnd::GetWindowRect(&rcGroup);
    m_frame.GetWindowRect(&rcSite);
    const FakeStyle::Background& band = FakeStyle::s_draws.back();
    EXPECT_EQ(band.nPart, 0);
    EXPECT_EQ(band.nState, 0);
    EXPECT_EQ(band.rc, CRect(rcSite.left - rcGroup.left, rcSite.top - rcGroup.top,
                             rc.right + rcSite.right - rcGroup.right, rc.bottom + rcSite.bottom - rcGroup.bottom));
    EXPECT_GT(band.rc.right, rc.right);
    EXPECT_EQ(band.rcClip.top, 0);
    EXPECT_LT(band.rcClip.bottom, rc.Height() / 2);
    EXPECT_EQ(dib.Pixel(pt.x, pt.y), FakeStyle::PartColor(0, 0));
    EXPECT_NE(dib.Pixel(pt.x, band.rcClip.bottom + 10), FakeStyle::PartColor(0, 0));

    // A floating frame's caption is cut from a band of the frame's own size.
    CQKVDockingPaneMiniWnd* pFrame =
        CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(Group(), CRect(300, 200, 500, 350)));
    ASSERT_TRUE(pFrame);
    CRect rcFrame;
    pFrame->GetWindowRect(&rcFrame);
    CDib frame(rcFrame.Width(), rcFrame.Height());
    FakeStyle::s_draws.clear();
    PM()->DrawFloatingFrame(frame.DC(), pFrame, CRect(0, 0, rcFrame.Width(), rcFrame.Height()));
    ASSERT_EQ(FakeStyle::s_draws.size(), 1u);
    EXPECT_EQ(FakeStyle::s_draws[0].rc, CRect(0, 0, rcFrame.Width(), rcFrame.Height()));
    CPoint ptCaption = FakeStyle::s_draws[0].rcClip.CenterPoint() + CPoint(40, 0);
    EXPECT_EQ(frame.Pixel(ptCaption.x, ptCaption.y), FakeStyle::PartColor(0, 0));
}

TEST_F(ThemesTest, GripsAndOutlines)
{
    CRect rc = GroupRect();
    // Grippered: two raised bars from after the text to the buttons, around the caption's centre line.
    {
        CDib dib(rc.Width(), rc.Height());
        Draw(4, dib);
        int nTop = PM()->GetCaptionMargins().top;
        int m = nTop + (PM()->GetCaptionHeight() + 1) / 2;
        int x = rc.Width() / 2 + 20;
        int nHighlights = 0;
        for (int y = m - 4; y <= m + 4; y++)
            nHighlights += dib.Pixel(x, y) == PM()->GetColor(COLOR_BTNHIGHLIGHT);
        EXPECT_EQ(nHighlights, 2) << "the top line of each bar";
    }
    // Office, inactive: an outline in colour 52 without its corner pixels.
    {
        CDib dib(rc.Width(), rc.Height());
        dib.Fill(RGB(1, 2, 3));
        Draw(1, dib);
        COLORREF clrOutline = PM()->GetColor(52);
        int nTop = PM()->GetCaptionMargins().top;
        EXPECT_EQ(dib.Pixel(10, nTop), clrOutline);
        EXPECT_EQ(dib.Pixel(0, nTop + 5), clrOutline);
        EXPECT_NE(dib.Pixel(0, nTop), clrOutline) << "corner left out";
    }
    // Visio: the line across the top runs to both ends; with the caption shown the top corner dots sit one
    // pixel below it.
    {
        M().SetTheme(qkvPaneThemeVisio);
        m_frame.RecalcLayout();
        PumpMessages();
        ASSERT_TRUE(Group()->IsCaptionVisible());
        const int nCorner = 51;
        const COLORREF clrCorner = RGB(200, 0, 0), clrLine = PM()->m_clrSplitter.GetColor();
        PM()->SetColors(1, &nCorner, &clrCorner);
        CDib dib(rc.Width(), rc.Height());
        Group()->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
        for (int x : {0, (int)rc.right - 1})
        {
            EXPECT_EQ(dib.Pixel(x, 0), clrLine) << x;
            EXPECT_EQ(dib.Pixel(x, 1), clrCorner) << x;
            EXPECT_EQ(dib.Pixel(x, rc.bottom - 1), clrCorner) << x;
        }
    }
    // Visual Studio 2005: the outline is open at the far end of a horizontal caption's bottom.
    {
        CDib dib(rc.Width(), rc.Height());
        Draw(9, dib, 1);
        auto* pTheme = dynamic_cast<CQKVDockingPaneVisualStudio2005SecondTheme*>(PM());
        ASSERT_TRUE(pTheme);
        EXPECT_EQ(dib.Pixel(0, 4), pTheme->m_clrCaptionBorder);
    }
}

TEST_F(ThemesTest, GoldenCaptionsOfEveryThemeNumber)
{
    CRect rc = GroupRect();
    const int nStrip = 26;
    CDib dib(rc.Width(), 13 * nStrip);
    dm_test::GoldenTolerance tolerance;
    for (int nTheme = 0; nTheme <= 12; nTheme++)
    {
        CDib one(rc.Width(), rc.Height());
        // Luna blue for the themes that follow a scheme.
        Draw(nTheme, one, 1);
        ::BitBlt(dib.GetSafeHdc(), 0, nTheme * nStrip, rc.Width(), nStrip, one.GetSafeHdc(), 0, 0, SRCCOPY);
        // The text is free to differ in its glyphs.
        tolerance.arTextAreas.push_back(CRect(0, nTheme * nStrip, rc.Width() / 2, (nTheme + 1) * nStrip));
    }
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), rc.Width(), 13 * nStrip,
                                       "toolkit/dockingpane/golden/captions_themes", tolerance));
}

TEST_F(ThemesTest, Office2003TablesFollowTheScheme)
{
    struct Case
    {
        int nScheme;
        COLORREF clrCaptionLight, clrSplitter, clr38;
    } cases[] = {
        {1, RGB(221, 236, 254), RGB(216, 231, 252), RGB(39, 65, 118)},
        {4, RGB(221, 236, 254), RGB(216, 231, 252), RGB(39, 65, 118)},   // royale takes the blue table
        {5, RGB(221, 236, 254), RGB(216, 231, 252), RGB(39, 65, 118)},   // and so does aero
        {2, RGB(244, 247, 222), RGB(226, 231, 191), RGB(81, 94, 51)},
        {3, RGB(249, 249, 255), RGB(223, 223, 234), RGB(84, 84, 117)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nScheme);
        M().SetTheme(qkvPaneThemeOffice2003);
        COLORREF clrGripBefore = PM()->GetColor(38);
        PM()->m_systemTheme = c.nScheme;
        PM()->RefreshMetrics();
        EXPECT_EQ(PM()->m_clrNormalCaption.clrLight.GetColor(), c.clrCaptionLight);
        EXPECT_EQ(PM()->m_clrSplitter.GetColor(), c.clrSplitter);
        EXPECT_EQ(PM()->GetColor(38), c.clr38);
        EXPECT_EQ(PM()->GetColor(47), RGB(0, 0, 0));
        EXPECT_TRUE(PM()->m_bLunaCaptionButtons);
        EXPECT_EQ(PM()->m_clrActiveCaption.clrLight.GetColor(), RGB(255, 213, 140));
        (void)clrGripBefore;
    }
    // Outside the schemes the classic colours stay, without Luna buttons.
    M().SetTheme(qkvPaneThemeOffice2003);
    PM()->m_systemTheme = 0;
    PM()->RefreshMetrics();
    EXPECT_FALSE(PM()->m_bLunaCaptionButtons);
    EXPECT_EQ(PM()->m_clrNormalCaption.clrDark.GetColor(), PM()->GetColor(COLOR_BTNFACE));

    // Only theme 2 draws the grip dots (colour 38 at the start of the caption).
    CRect rc = GroupRect();
    for (int nTheme : {2, 7, 10, 11, 12})
    {
        SCOPED_TRACE(nTheme);
        CDib dib(rc.Width(), rc.Height());
        Draw(nTheme, dib, 1);
        int nDots = dib.Count(PM()->GetColor(38), CRect(4, 4, 8, PM()->GetCaptionHeight()));
        if (nTheme == 2)
            EXPECT_GT(nDots, 4);
        else
            EXPECT_EQ(nDots, 0);
    }
}

TEST_F(ThemesTest, Office2007ColoursComeFromTheStyleOrItsBlueFallback)
{
    // The program's blue style gives the INI's values; without any style the built-in blue ones, which for
    // the gripper and the popup border differ from the style's.
    if (QKVGetOffice2007Images()->IsValid())
    {
        M().SetTheme(qkvPaneThemeOffice2007);
        EXPECT_EQ(PM()->GetColor(38), RGB(111, 157, 217));
        EXPECT_EQ(PM()->GetColor(43), RGB(101, 147, 207));
        EXPECT_EQ(PM()->GetColor(54), QKVGetOffice2007Images()->GetImageColor(_T("Window"), _T("WindowFrame")));
        EXPECT_EQ(PM()->m_clrNormalCaptionText.GetColor(),
                  QKVGetOffice2007Images()->GetImageColor(_T("DockingPane"), _T("NormalCaptionText")));
    }
    {
        CNoStyleScope noStyle;
        M().SetTheme(qkvPaneThemeOffice2007);
        EXPECT_EQ(PM()->GetColor(38), RGB(39, 65, 118));
        EXPECT_EQ(PM()->GetColor(43), RGB(0, 45, 150));
        EXPECT_EQ(PM()->GetColor(54), RGB(101, 147, 207));
        EXPECT_EQ(PM()->m_clrNormalCaption.clrLight.GetColor(), RGB(227, 239, 255));
        EXPECT_EQ(PM()->m_clrActiveCaptionText.GetColor(), RGB(8, 55, 114));
        EXPECT_TRUE(PM()->m_bLunaCaptionButtons);
        // Word 2007, whose lookups would all answer no colour, takes the same built-in blue values.
        M().SetTheme(qkvPaneThemeWord2007);
        EXPECT_EQ(PM()->GetColor(54), RGB(101, 147, 207));
        EXPECT_EQ(PM()->GetColor(38), RGB(39, 65, 118));
        EXPECT_EQ(PM()->m_clrNormalCaption.clrLight.GetColor(), RGB(227, 239, 255));
        EXPECT_EQ(PM()->m_clrActiveCaptionText.GetColor(), RGB(8, 55, 114));
        M().SetTheme(qkvPaneThemeDefault);
    }
}

TEST_F(ThemesTest, ShortcutBarAndOutlookCaptionFontsAreBuiltOnce)
{
    auto Face = [this](LOGFONT& lf) {
        PM()->GetCaptionFont()->GetLogFont(&lf);
        return CString(lf.lfFaceName);
    };
    LOGFONT lf;
    struct Case
    {
        int nTheme;
        LPCTSTR lpszMissingCaptionFace;   // NULL: the paint manager's own ("Tahoma")
        LPCTSTR lpszFace;
    } cases[] = {
        {7, NULL, _T("Arial")},
        // Outlook 2007 reads whether the caption face is installed (Tahoma is, with Wine's fonts).
        {12, NULL, FontExists(_T("Tahoma")) ? _T("Segoe UI") : _T("Arial")},
        {12, _T("No Such Face"), _T("Arial")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nTheme);
        M().SetTheme((QKVDockingPaneTheme)c.nTheme);
        if (c.lpszMissingCaptionFace)
        {
            PM()->m_strCaptionFontFace = c.lpszMissingCaptionFace;
            PM()->m_bUseSystemFont = TRUE;
            PM()->RefreshMetrics();
        }
        EXPECT_EQ(Face(lf), CString(c.lpszFace));
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_FALSE(PM()->m_bUseSystemFont) << "built once";
        // A later refresh keeps it.
        PM()->m_strCaptionFontFace = _T("Tahoma");
        PM()->RefreshMetrics();
        EXPECT_EQ(Face(lf), CString(c.lpszFace));
    }
    M().SetTheme(qkvPaneThemeDefault);
}

TEST_F(ThemesTest, AFloatingFramesCloseButtonShowsTheFramesActiveState)
{
    FakeStyle style({L"EXPLORERBAR", L"WINDOW"});
    M().SetThemedFloatingFrames(TRUE);
    CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(pPane, CRect(100, 100, 400, 300)));
    ASSERT_TRUE(pFrame);
    PumpMessages();
    PM()->RefreshMetrics();   // opens the parts of the style above
    PM()->m_bHighlightActiveCaption = TRUE;
    CQKVDockingPaneCaptionButton* pClose = pFrame->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
    ASSERT_TRUE(pClose);
    struct Case
    {
        int nStyle, nPart;
        BOOL bActive;
        int nState;
    } cases[] = {
        {3, 2, FALSE, 1}, {3, 2, TRUE, 2},   // explorer bar: normal, or hot as the active caption
        {6, 19, FALSE, 5}, {6, 19, TRUE, 1}, // window: inactive, or normal
    };
    for (const Case& c : cases)
    {
        if (c.bActive)
            pFrame->SetFocus();
        else
            m_frame.m_wndView.SetFocus();
        pFrame->OnFocusChanged();
        ASSERT_EQ(c.bActive, pFrame->IsActive()) << c.nStyle;
        PM()->m_nCaptionButtonStyle = c.nStyle;
        FakeStyle::s_draws.clear();
        CDib dib(40, 40);
        PM()->DrawCaptionButton(dib.DC(), pClose, RGB(0, 0, 0));
        ASSERT_EQ(1u, FakeStyle::s_draws.size()) << c.nStyle;
        EXPECT_EQ(std::make_pair(c.nPart, c.nState),
                  std::make_pair(FakeStyle::s_draws[0].nPart, FakeStyle::s_draws[0].nState))
            << c.nStyle << " " << c.bActive;
    }
}

// The explorer-bar button style falls back to the raised style 1 when its class is not open, also where the
// button class is: only a failed explorer-bar draw takes the button theme.
TEST_F(ThemesTest, ExplorerBarButtonsWithoutTheirClassAreRaised)
{
    FakeStyle style({L"BUTTON"});
    PM()->RefreshMetrics();
    PM()->m_nCaptionButtonStyle = 3;
    const int arIndices[] = {COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT};
    const COLORREF arColors[] = {RGB(1, 1, 1), RGB(250, 250, 250)};
    PM()->SetColors(2, arIndices, arColors);
    for (int nID : {QKV_IDS_DOCKINGPANE_CLOSE, QKV_IDS_DOCKINGPANE_MAXIMIZE})
    {
        SCOPED_TRACE(nID);
        CQKVDockingPaneCaptionButton button(nID, Group());
        button.SetRect(CRect(0, 0, 14, 14));
        button.SetHighlighted(TRUE);
        FakeStyle::s_draws.clear();
        CDib dib(14, 14);
        PM()->DrawCaptionButton(dib.DC(), &button, RGB(200, 0, 0));
        EXPECT_TRUE(FakeStyle::s_draws.empty());
        EXPECT_EQ(dib.Pixel(0, 0), RGB(250, 250, 250)) << "a hot raised face";
        EXPECT_EQ(dib.Pixel(13, 13), RGB(1, 1, 1));
    }
}

// A pane whose client is disabled greys its caption's title, not its buttons' glyphs, which still work; only a
// pane whose actions are disabled greys the glyphs.
TEST_F(ThemesTest, ADisabledClientGreysTheTitleButNotTheButtonGlyphs)
{
    CRect rc = GroupRect();
    auto Count = [](CDib& dib, const CRect& rcArea, COLORREF clr) {
        int n = 0;
        for (int y = rcArea.top; y < rcArea.bottom; y++)
            for (int x = rcArea.left; x < rcArea.right; x++)
                n += dib.Pixel(x, y) == clr;
        return n;
    };
    for (QKVDockingPaneTheme nTheme : {qkvPaneThemeGrippered, qkvPaneThemeExplorer, qkvPaneThemeOffice,
                                       qkvPaneThemeNativeXP, qkvPaneThemeWhidbey, qkvPaneThemeVisualStudio2005,
                                       qkvPaneThemeOffice2003, qkvPaneThemeWord2007})
    {
        SCOPED_TRACE(nTheme);
        struct Case
        {
            DWORD dwEnabled;
            bool bGreyGlyph;
            int nGreyInTitle;
        } cases[] = {{qkvPaneEnableActions, false, 0}, {qkvPaneEnableClient, true, 0}};
        for (Case& c : cases)
        {
            pPane->SetEnabled(c.dwEnabled);
            CDib dib(rc.Width(), rc.Height());
            Draw(nTheme, dib);
            const COLORREF clrGrey = PM()->m_clrDisabledCaptionText.GetColor();
            const COLORREF clrGlyph = PM()->m_clrNormalCaptionText.GetColor();
            ASSERT_NE(clrGrey, clrGlyph);
            CQKVDockingPaneCaptionButton* pClose = Group()->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE);
            ASSERT_TRUE(pClose);
            CRect rcButton = pClose->GetRect();
            ASSERT_FALSE(rcButton.IsRectEmpty());
            EXPECT_EQ(Count(dib, rcButton, clrGrey) > 0, c.bGreyGlyph) << "enabled " << c.dwEnabled;
            if (!c.bGreyGlyph)
            {
                EXPECT_GT(Count(dib, rcButton, clrGlyph), 0) << "enabled " << c.dwEnabled;
            }
            // The title, left of the buttons (where grips or lines may take the grey too).
            c.nGreyInTitle = Count(dib, CRect(0, rcButton.top, rcButton.left - 2, rcButton.bottom), clrGrey);
        }
        EXPECT_GT(cases[0].nGreyInTitle, cases[1].nGreyInTitle) << "the title is grey while the client is disabled";
    }
    pPane->SetEnabled(qkvPaneEnableClient | qkvPaneEnableActions);
}

namespace
{
// A node's picture: a floating frame's window drawn by the paint manager, or a docked group printed.
std::vector<DWORD> FramePicture(CQKVDockingPanePaintManager* pPM, CQKVDockingPaneMiniWnd* pFrame)
{
    CRect rc;
    pFrame->GetWindowRect(&rc);
    rc.OffsetRect(-rc.TopLeft());
    CDib dib(rc.Width(), rc.Height());
    pPM->DrawFloatingFrame(dib.DC(), pFrame, rc);
    ::GdiFlush();
    return std::vector<DWORD>(dib.Bits(), dib.Bits() + rc.Width() * rc.Height());
}
std::vector<DWORD> GroupPicture(CQKVDockingPaneTabbedContainer* pGroup)
{
    CRect rc;
    pGroup->GetClientRect(&rc);
    CDib dib(rc.Width(), rc.Height());
    pGroup->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    ::GdiFlush();
    return std::vector<DWORD>(dib.Bits(), dib.Bits() + rc.Width() * rc.Height());
}
} // namespace

// With active captions not highlighted, the focus changes no caption: a floating frame's (and a Visio group's)
// looks the same focused or not.
TEST_F(ThemesTest, WithoutActiveCaptionHighlightingTheFocusChangesNoCaption)
{
    CQKVDockingPane* pDocked = M().CreatePane(2, CRect(0, 0, 200, 100), qkvDockRightOf);
    pDocked->SetTitle(_T("Output"));
    M().SetThemedFloatingFrames(TRUE);
    CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(pPane, CRect(100, 100, 400, 300)));
    ASSERT_TRUE(pFrame);
    m_frame.RecalcLayout();
    PumpMessages();
    CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pDocked->GetContainer());
    ASSERT_TRUE(pGroup);
    auto Focus = [&](CWnd* pWnd) {
        pWnd->SetFocus();
        pFrame->OnFocusChanged();
        pGroup->OnFocusChanged();
    };
    for (QKVDockingPaneTheme nTheme : {qkvPaneThemeDefault, qkvPaneThemeNativeXP, qkvPaneThemeVisio,
                                       qkvPaneThemeOffice2003, qkvPaneThemeShortcutBar2003, qkvPaneThemeOffice2007,
                                       qkvPaneThemeWord2007, qkvPaneThemeOutlook2007})
    {
        SCOPED_TRACE(nTheme);
        M().SetTheme(nTheme);
        m_frame.RecalcLayout();
        PumpMessages();
        for (BOOL bHighlight : {TRUE, FALSE})
        {
            PM()->m_bHighlightActiveCaption = bHighlight;
            Focus(&m_frame.m_wndView);
            ASSERT_FALSE(pFrame->IsActive());
            std::vector<DWORD> frameIdle = FramePicture(PM(), pFrame), groupIdle = GroupPicture(pGroup);
            Focus(pFrame);
            ASSERT_TRUE(pFrame->IsActive());
            // Highlighting on, the focused frame's caption differs: the case would tell nothing otherwise.
            EXPECT_EQ(!bHighlight, FramePicture(PM(), pFrame) == frameIdle) << "highlight " << bHighlight;
            if (nTheme == qkvPaneThemeVisio)
            {
                Focus(pGroup);
                ASSERT_TRUE(pGroup->IsActive());
                EXPECT_EQ(!bHighlight, GroupPicture(pGroup) == groupIdle) << "highlight " << bHighlight;
            }
        }
    }
}

namespace
{
// The records an enhanced metafile holds, with the place each draws, by type.
struct MetafileRecords
{
    std::vector<std::pair<DWORD, CRect>> records;

    static int CALLBACK OnRecord(HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam)
    {
        MetafileRecords* pThis = (MetafileRecords*)lParam;
        CRect rc(0, 0, 0, 0);
        switch (pRecord->iType)
        {
        case EMR_BITBLT:
        {
            const EMRBITBLT* p = (const EMRBITBLT*)pRecord;
            rc = CRect(CPoint(p->xDest, p->yDest), CSize(p->cxDest, p->cyDest));
            break;
        }
        case EMR_SETPIXELV:
        {
            const EMRSETPIXELV* p = (const EMRSETPIXELV*)pRecord;
            rc = CRect(CPoint(p->ptlPixel.x, p->ptlPixel.y), CSize(1, 1));
            break;
        }
        default:
            // Text, fills and lines report their bounds in the record's first rectangle.
            if (pRecord->nSize >= sizeof(EMR) + sizeof(RECTL))
            {
                const RECTL* p = (const RECTL*)(pRecord->dParm);
                rc = CRect(p->left, p->top, p->right, p->bottom);
            }
            break;
        }
        pThis->records.emplace_back(pRecord->iType, rc);
        return 1;
    }
    int Count(DWORD dwType, const CRect& rcInside) const
    {
        int n = 0;
        for (const auto& r : records)
        {
            CRect rcCommon;
            if (r.first == dwType && rcCommon.IntersectRect(r.second, rcInside))
                n++;
        }
        return n;
    }
};
} // namespace

// A floating frame's caption strip is drawn off screen and copied once, so that a non-client paint does not
// flicker through the fill, the buttons and the title.
TEST_F(ThemesTest, FloatingCaptionStripsAreCopiedOnceFromABuffer)
{
    M().SetThemedFloatingFrames(TRUE);
    CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(pPane, CRect(100, 100, 400, 300)));
    ASSERT_TRUE(pFrame);
    PumpMessages();
    for (QKVDockingPaneTheme nTheme : {qkvPaneThemeDefault, qkvPaneThemeNativeXP, qkvPaneThemeOffice2003})
    {
        SCOPED_TRACE(nTheme);
        M().SetTheme(nTheme);
        PumpMessages();
        CRect rc(0, 0, 300, 200);
        HDC hScreen = ::GetDC(NULL);
        HDC hMeta = ::CreateEnhMetaFileW(hScreen, NULL, NULL, NULL);
        ::ReleaseDC(NULL, hScreen);
        ASSERT_TRUE(hMeta);
        PM()->DrawFloatingFrame(CDC::FromHandle(hMeta), pFrame, rc);
        HENHMETAFILE hEmf = ::CloseEnhMetaFile(hMeta);
        ASSERT_TRUE(hEmf);
        MetafileRecords rec;
        ::EnumEnhMetaFile(NULL, hEmf, &MetafileRecords::OnRecord, &rec, NULL);
        ::DeleteEnhMetaFile(hEmf);
        // The strip's inside, clear of the frame lines around it.
        CRect rcStrip(rc.left + 4, rc.top + 4, rc.right - 4, rc.top + 2 + PM()->GetCaptionHeight() + 3);
        EXPECT_EQ(rec.Count(EMR_BITBLT, rcStrip), 1);
        for (DWORD dwType : {(DWORD)EMR_EXTTEXTOUTW, (DWORD)EMR_POLYPOLYLINE16, (DWORD)EMR_POLYLINE16,
                             (DWORD)EMR_GRADIENTFILL, (DWORD)EMR_FILLRGN})
            EXPECT_EQ(rec.Count(dwType, rcStrip), 0) << "record " << dwType;
    }
}

TEST_F(ThemesTest, WhidbeyTabColoursFollowTheColourManagersScheme)
{
    // The tab colour sets of the Whidbey family read the colour manager's scheme, although the themes turn
    // the Office 2003 set's own Luna colours off.
    struct Case
    {
        const char* name;
        int nTheme, nScheme;
        BOOL bLunaDisabled;
        COLORREF clrHeaderLight, clrTabText;   // CLR_NONE: the classic value
    } cases[] = {
        {"Whidbey, blue", 6, qkvWinThemeLunaBlue, FALSE, RGB(229, 229, 215), CLR_NONE},
        {"Whidbey, silver", 6, qkvWinThemeLunaSilver, FALSE, RGB(215, 215, 229), CLR_NONE},
        {"Whidbey, Luna colours disabled", 6, qkvWinThemeLunaBlue, TRUE, CLR_NONE, CLR_NONE},
        {"Visual Studio 2005, olive", 9, qkvWinThemeLunaOlive, FALSE, RGB(229, 229, 215), RGB(113, 111, 100)},
        {"Visual Studio 2005, classic", 9, qkvWinThemeClassic, FALSE, CLR_NONE, CLR_NONE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QKVGetColorManager()->SetCurrentSystemTheme(c.nScheme);
        QKVGetColorManager()->SetLunaColorsDisabled(c.bLunaDisabled);
        M().SetTheme((QKVDockingPaneTheme)c.nTheme);
        CQKVTabPaintManager::CColorSet* pSet = PM()->GetTabPaintManager()->GetColorSet();
        COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), c.clrHeaderLight == CLR_NONE ? clrFace : c.clrHeaderLight);
        EXPECT_EQ(pSet->m_clrTabText.GetColor(),
                  c.clrTabText == CLR_NONE ? ::GetSysColor(COLOR_3DDKSHADOW) : c.clrTabText);
        EXPECT_EQ(PM()->GetPanelPaintManager()->GetColorSet()->m_clrHeaderFill.clrLight.GetColor(),
                  c.clrHeaderLight == CLR_NONE ? clrFace : c.clrHeaderLight);
    }
    QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected);
    QKVGetColorManager()->SetLunaColorsDisabled(FALSE);
    M().SetTheme(qkvPaneThemeDefault);
}

// Under a visual style the native XP theme draws from the WINDOW class: part 2 for group captions and the
// floating caption strip (state 1 active, 2 inactive), parts 10, 11 and 12 for a floating frame's left, right
// and bottom edges, with nothing painted over them but buttons and titles. Side panels keep the caption
// gradient.
TEST_F(ThemesTest, NativeXPDrawsCaptionsAndFloatingFramesFromTheWindowParts)
{
    FakeStyle style({L"WINDOW"});
    M().SetTheme(qkvPaneThemeNativeXP);
    PM()->m_bHighlightActiveCaption = TRUE;
    // The window parts bring the system's caption text colours (the Office theme's inactive one is colour 18).
    ASSERT_NE(PM()->GetColor(COLOR_INACTIVECAPTIONTEXT), PM()->GetColor(COLOR_BTNTEXT));
    EXPECT_EQ(PM()->m_clrNormalCaptionText.GetColor(), PM()->GetColor(COLOR_INACTIVECAPTIONTEXT));
    EXPECT_EQ(PM()->m_clrActiveCaptionText.GetColor(), PM()->GetColor(COLOR_CAPTIONTEXT));
    const int c = PM()->GetCaptionHeight();

    struct Case
    {
        BOOL bVertical, bActive;
    } cases[] = {{FALSE, FALSE}, {FALSE, TRUE}, {TRUE, FALSE}, {TRUE, TRUE}};
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(::testing::Message() << "vertical " << cs.bVertical << ", active " << cs.bActive);
        M().SetCaptionDirection(cs.bVertical ? 1 : 0);
        m_frame.RecalcLayout();
        PumpMessages();
        SetActive(Group(), cs.bActive);
        ASSERT_EQ(Group()->IsActive(), cs.bActive);
        CRect rc = GroupRect();
        CDib dib(rc.Width(), rc.Height());
        FakeStyle::s_draws.clear();
        Group()->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
        const int nState = cs.bActive ? 1 : 2;
        ASSERT_EQ(FakeStyle::s_draws.size(), 1u);
        EXPECT_EQ(FakeStyle::s_draws[0].nPart, 2);
        EXPECT_EQ(FakeStyle::s_draws[0].nState, nState);
        EXPECT_EQ(FakeStyle::s_draws[0].rc,
                  cs.bVertical ? CRect(0, 0, c + 1, rc.bottom) : CRect(0, 0, rc.right, c + 1));
        CPoint pt = cs.bVertical ? CPoint(1, rc.Height() / 2) : CPoint(rc.Width() / 2, 1);
        EXPECT_EQ(dib.Pixel(pt.x, pt.y), FakeStyle::PartColor(2, nState)) << "no gradient over the part";
        if (!cs.bVertical)
        {
            // Buttons of 16 pixels, 3 apart, from 2 pixels before the caption's end, centred across the part.
            CRect rcClose = Group()->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE)->GetRect();
            EXPECT_EQ(rcClose, CRect(CPoint(rc.right - 2 - 16, (c + 1) / 2 - 8), CSize(16, 16)));
            EXPECT_EQ(Group()->FindCaptionButton(QKV_IDS_DOCKINGPANE_AUTOHIDE)->GetRect(), rcClose - CPoint(19, 0));
        }
    }

    CQKVDockingPaneMiniWnd* pFrame = FloatThemed();
    ASSERT_TRUE(pFrame);
    for (BOOL bActive : {FALSE, TRUE})
    {
        SCOPED_TRACE(bActive);
        SetActive(pFrame, bActive);
        ASSERT_EQ(pFrame->IsActive(), bActive);
        CRect rc = FrameRect(pFrame);
        CDib dib(rc.right, rc.bottom);
        FakeStyle::s_draws.clear();
        PM()->DrawFloatingFrame(dib.DC(), pFrame, rc);
        const int nState = bActive ? 1 : 2;
        struct Part
        {
            int nPart;
            CRect rc;
            CPoint pt; // where it shows
        } parts[] = {
            {10, CRect(rc.left, rc.top, rc.left + 3, rc.bottom), CPoint(rc.left + 1, rc.bottom - 20)},
            {11, CRect(rc.right - 3, rc.top, rc.right, rc.bottom), CPoint(rc.right - 2, rc.bottom - 20)},
            {12, CRect(rc.left, rc.bottom - 3, rc.right, rc.bottom), CPoint(rc.CenterPoint().x, rc.bottom - 2)},
            {2, CRect(rc.left, rc.top, rc.right, rc.top + c + 5), CPoint(rc.CenterPoint().x, rc.top + 1)},
        };
        ASSERT_EQ(FakeStyle::s_draws.size(), 4u);
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(FakeStyle::s_draws[i].nPart, parts[i].nPart);
            EXPECT_EQ(FakeStyle::s_draws[i].nState, nState) << parts[i].nPart;
            EXPECT_EQ(FakeStyle::s_draws[i].rc, parts[i].rc) << parts[i].nPart;
            EXPECT_EQ(dib.Pixel(parts[i].pt.x, parts[i].pt.y), FakeStyle::PartColor(parts[i].nPart, nState))
                << parts[i].nPart;
        }
    }

    CQKVDockingPaneSidePanel* pPanel = SidePanel(2, qkvDockLeftOf, CRect(0, 20, 120, 220));
    ASSERT_TRUE(pPanel);
    SetActive(pPanel, FALSE);
    SetDistinctInactiveGradient();
    CRect rc;
    pPanel->GetClientRect(&rc);
    CDib dib(rc.Width(), rc.Height());
    FakeStyle::s_draws.clear();
    pPanel->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
    EXPECT_TRUE(FakeStyle::s_draws.empty());
    CPoint pt(2, rc.Height() / 2);
    EXPECT_EQ(dib.Pixel(pt.x, pt.y),
              GradientPixel(CRect(1, 1, 1 + c, rc.bottom - 1), PM()->m_clrNormalCaption, FALSE, pt));
}

// Visio insets a group's client rectangle by 3 on each side but the caption's, by 3 more at the top without a
// caption, and by 1 more where the tab paint manager frames a group without tabs.
TEST_F(ThemesTest, VisioInsetsTheGroupsInsideByThreeBesideTheCaption)
{
    M().SetTheme(qkvPaneThemeVisio);
    m_frame.RecalcLayout();
    PumpMessages();
    const int n = PM()->GetCaptionHeight() + PM()->GetCaptionMargins().top + PM()->GetCaptionMargins().bottom;
    struct Case
    {
        const char* name;
        BOOL bCaption, bVertical, bTabs;
        int nClientFrame;
        CRect expected; // of (10, 20, 210, 320)
    } cases[] = {
        {"caption on top", TRUE, FALSE, FALSE, 1, CRect(14, 21 + n, 206, 316)},
        {"caption at the left", TRUE, TRUE, FALSE, 1, CRect(11 + n, 24, 206, 316)},
        {"no caption", FALSE, FALSE, FALSE, 1, CRect(14, 24, 206, 316)},
        {"no caption, vertical captions", FALSE, TRUE, FALSE, 1, CRect(11, 27, 206, 316)},
        {"tabs", TRUE, FALSE, TRUE, 1, CRect(13, 20 + n, 207, 317)},
        {"no client frame", TRUE, FALSE, FALSE, 2, CRect(13, 20 + n, 207, 317)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Group()->SetShowCaption(c.bCaption);
        M().SetCaptionDirection(c.bVertical ? 1 : 0);
        PM()->AlwaysShowTabs(c.bTabs);
        PM()->GetTabPaintManager()->m_nClientBorderStyle = c.nClientFrame;
        ASSERT_EQ(Group()->IsCaptionVisible(), c.bCaption);
        ASSERT_EQ(Group()->IsTabsVisible(), c.bTabs);
        CRect rc(10, 20, 210, 320);
        PM()->AdjustCaptionRect(Group(), rc);
        EXPECT_EQ(rc, c.expected);
    }
}

// A Visio floating frame: colour 31 when active, else 30, in the outer and inner frame and the caption strip,
// raised between them; the grip of four lines runs from 14 pixels after the title to 4 before the buttons.
TEST_F(ThemesTest, VisioFloatingFramesTakeColour31WhenActiveAnd30Otherwise)
{
    M().SetTheme(qkvPaneThemeVisio);
    PM()->m_bHighlightActiveCaption = TRUE;
    CQKVDockingPaneMiniWnd* pFrame = FloatThemed();
    ASSERT_TRUE(pFrame);
    ASSERT_NE(PM()->GetColor(30), PM()->GetColor(31));
    struct Case
    {
        BOOL bActive;
        int nFace, nGrip;
    } cases[] = {{FALSE, 30, 38}, {TRUE, 31, COLOR_BTNTEXT}};
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.bActive);
        SetActive(pFrame, cs.bActive);
        ASSERT_EQ(pFrame->IsActive(), cs.bActive);
        CRect rc = FrameRect(pFrame);
        CDib dib(rc.right, rc.bottom);
        PM()->DrawFloatingFrame(dib.DC(), pFrame, rc);
        const COLORREF b = PM()->GetColor(cs.nFace), clrGrip = PM()->GetColor(cs.nGrip);
        ASSERT_NE(b, clrGrip);
        // Across the left and right edges below the caption, and down the top and bottom ones.
        const int y = rc.bottom - 20, x = rc.CenterPoint().x;
        const COLORREF clrBlack = RGB(0, 0, 0), clrLight = PM()->GetColor(COLOR_BTNHIGHLIGHT),
                       clrShadow = PM()->GetColor(COLOR_BTNSHADOW);
        EXPECT_EQ(dib.Pixel(rc.left, y), b);
        EXPECT_EQ(dib.Pixel(rc.left + 1, y), clrLight);
        EXPECT_EQ(dib.Pixel(rc.left + 2, y), b);
        EXPECT_EQ(dib.Pixel(rc.right - 1, y), clrBlack);
        EXPECT_EQ(dib.Pixel(rc.right - 2, y), clrShadow);
        EXPECT_EQ(dib.Pixel(rc.right - 3, y), b);
        EXPECT_EQ(dib.Pixel(x, rc.top), b);
        EXPECT_EQ(dib.Pixel(x, rc.top + 1), clrLight);
        EXPECT_EQ(dib.Pixel(x, rc.bottom - 1), clrBlack);
        EXPECT_EQ(dib.Pixel(x, rc.bottom - 2), clrShadow);
        EXPECT_EQ(dib.Pixel(x, rc.bottom - 3), b);

        const CRect rcStrip(rc.left + 2, rc.top + 2, rc.right - 2, rc.top + 2 + PM()->GetCaptionHeight() + 3);
        CString strTitle;
        pFrame->GetWindowText(strTitle);
        CDib measure(1, 1);
        CFont* pOld = measure.DC()->SelectObject(PM()->GetCaptionFont());
        const int nStart = rcStrip.left + measure.DC()->GetTextExtent(strTitle).cx + 14;
        measure.DC()->SelectObject(pOld);
        int nButtons = rcStrip.right;
        CQKVDockingPaneCaptionButtons* pButtons = pFrame->GetCaptionButtons();
        for (INT_PTR i = 0; i < pButtons->GetSize(); i++)
            if (!pButtons->GetAt(i)->GetRect().IsRectEmpty())
                nButtons = std::min(nButtons, (int)pButtons->GetAt(i)->GetRect().left);
        const int nEnd = nButtons - 4, m = rcStrip.CenterPoint().y;
        ASSERT_LT(nStart + 4, nEnd);
        for (int d = -4; d <= 4; d++)
        {
            const bool bLine = d == -3 || d == -1 || d == 1 || d == 3;
            for (int xGrip : {nStart, (nStart + nEnd) / 2, nEnd - 1})
                EXPECT_EQ(dib.Pixel(xGrip, m + d), bLine ? clrGrip : b) << xGrip << ", " << d;
            EXPECT_EQ(dib.Pixel(nStart - 1, m + d), b) << d;
            EXPECT_EQ(dib.Pixel(nEnd, m + d), b) << d;
        }
    }
}

// Every theme's side panel and floating frame, without visual styles, inactive, shows the theme's own look
// at a point where the default theme's would differ.
TEST_F(ThemesTest, SidePanelsAndFloatingFramesOfEachThemeHaveTheirOwnLook)
{
    FakeStyle noStyles({});
    CQKVDockingPaneSidePanel* pPanel = SidePanel(2, qkvDockLeftOf, CRect(0, 20, 120, 220));
    CQKVDockingPaneMiniWnd* pFrame = FloatThemed();
    ASSERT_TRUE(pPanel && pFrame);
    CQKVDockingPaneDefaultTheme def;
    def.RefreshMetrics();
    enum
    {
        kGradient = -1,      // the inactive caption gradient
        kCaptionBorder = -2, // the Visual Studio 2005 caption frame colour
        kMiddle = -1,
    };
    struct Case
    {
        int nTheme;
        CPoint ptFrame;  // from the frame's top-left corner; kMiddle: the middle
        int nFrame;      // colour index, kGradient across the caption or kCaptionBorder
        int nPanel;      // at (1, middle), in a left panel's caption strip: colour index or kGradient
        int nPanelStrip; // the panel's caption strip: caption height + this wide
        BOOL bPanelHorz; // its gradient left to right
    } cases[] = {
        {1, CPoint(kMiddle, 4), 52, COLOR_BTNFACE, 0, FALSE},            // Office: an outline, a side panel's left out
        {2, CPoint(0, kMiddle), 43, kGradient, 2, TRUE},                 // Office 2003
        {3, CPoint(kMiddle, 5), kGradient, kGradient, 0, FALSE},         // native XP: the Office look with gradients
        {4, CPoint(kMiddle, 5), COLOR_BTNFACE, COLOR_BTNFACE, 0, FALSE}, // grippered: no caption fill
        {5, CPoint(kMiddle, 5), 30, COLOR_BTNFACE, 0, FALSE},            // Visio
        {6, CPoint(kMiddle, 5), kGradient, kGradient, 0, FALSE},         // Whidbey
        {7, CPoint(0, kMiddle), 43, kGradient, 2, TRUE},                 // shortcut bar 2003
        {8, CPoint(kMiddle, 5), COLOR_BTNFACE, COLOR_BTNFACE, 0, FALSE}, // Explorer without the rebar
        {9, CPoint(kMiddle, 4), kCaptionBorder, kGradient, 0, TRUE},     // Visual Studio 2005
        {10, CPoint(0, kMiddle), 43, kGradient, 2, TRUE},                // Office 2007
        {11, CPoint(0, kMiddle), 43, kGradient, 2, TRUE},                // Word 2007
        {12, CPoint(0, kMiddle), 43, kGradient, 2, TRUE},                // Outlook 2007
    };
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.nTheme);
        M().SetTheme((QKVDockingPaneTheme)cs.nTheme);
        PM()->m_systemTheme = qkvWinThemeLunaBlue;
        PM()->RefreshMetrics();
        m_frame.RecalcLayout();
        PumpMessages();
        SetActive(pFrame, FALSE);
        SetActive(pPanel, FALSE);
        SetDistinctInactiveGradient();
        const int c = PM()->GetCaptionHeight();
        auto Expected = [&](int nColor, const CRect& rcGradient, BOOL bHorz, CPoint pt)
        {
            if (nColor == kGradient)
                return GradientPixel(rcGradient, PM()->m_clrNormalCaption, bHorz, pt);
            if (nColor == kCaptionBorder)
                return dynamic_cast<CQKVDockingPaneVisualStudio2005SecondTheme&>(*PM()).m_clrCaptionBorder;
            return PM()->GetColor(nColor);
        };

        CRect rc = FrameRect(pFrame);
        CDib dib(rc.right, rc.bottom), dibDefault(rc.right, rc.bottom);
        PM()->DrawFloatingFrame(dib.DC(), pFrame, rc);
        def.DrawFloatingFrame(dibDefault.DC(), pFrame, rc);
        CPoint pt(cs.ptFrame.x == kMiddle ? rc.CenterPoint().x : rc.left + cs.ptFrame.x,
                  cs.ptFrame.y == kMiddle ? rc.CenterPoint().y : rc.top + cs.ptFrame.y);
        // A gradient caption fills the default's caption part, inside the strip.
        COLORREF clr = Expected(cs.nFrame, CRect(rc.left + 3, rc.top + 4, rc.right - 3, rc.top + c + 3), TRUE, pt);
        EXPECT_EQ(dib.Pixel(pt.x, pt.y), clr) << "frame";
        EXPECT_NE(dibDefault.Pixel(pt.x, pt.y), clr) << "the default frame looks the same there";

        pPanel->GetClientRect(&rc);
        CDib panel(rc.Width(), rc.Height()), panelDefault(rc.Width(), rc.Height());
        pPanel->SendMessage(WM_PRINTCLIENT, (WPARAM)panel.GetSafeHdc(), PRF_CLIENT);
        def.DrawSidePanel(panelDefault.DC(), pPanel, rc);
        pt = CPoint(1, rc.Height() / 2);
        clr = Expected(cs.nPanel, CRect(1, 1, 1 + c + cs.nPanelStrip, rc.bottom - 1), cs.bPanelHorz, pt);
        EXPECT_EQ(panel.Pixel(pt.x, pt.y), clr) << "side panel";
        EXPECT_NE(panelDefault.Pixel(pt.x, pt.y), clr) << "the default side panel looks the same there";
    }
}

// Office 2003 floating frames: three frames of colour 43, the innermost painted again in the inactive caption's
// dark colour but for its corners; the caption strip over it in the active or inactive gradient from top to
// bottom, and below the strip's two ends a pixel of that dark colour, set on the frame's own DC.
TEST_F(ThemesTest, Office2003FloatingFramesHaveThreeBorderFramesAndAGradientStrip)
{
    M().SetTheme(qkvPaneThemeOffice2003);
    PM()->m_systemTheme = qkvWinThemeLunaBlue;
    PM()->RefreshMetrics();
    PM()->m_bHighlightActiveCaption = TRUE;
    CQKVDockingPaneMiniWnd* pFrame = FloatThemed();
    ASSERT_TRUE(pFrame);
    const COLORREF clrBorder = PM()->GetColor(43), clrDark = PM()->m_clrNormalCaption.clrDark.GetColor();
    ASSERT_NE(clrBorder, clrDark);
    for (BOOL bActive : {FALSE, TRUE})
    {
        SCOPED_TRACE(bActive);
        SetActive(pFrame, bActive);
        ASSERT_EQ(pFrame->IsActive(), bActive);
        CRect rc = FrameRect(pFrame);
        CDib dib(rc.right, rc.bottom);
        PM()->DrawFloatingFrame(dib.DC(), pFrame, rc);
        // Inwards from the left, right and bottom edges below the caption.
        struct Edge
        {
            CPoint pt;
            CSize step;
        } edges[] = {{CPoint(rc.left, rc.bottom - 20), CSize(1, 0)},
                     {CPoint(rc.right - 1, rc.bottom - 20), CSize(-1, 0)},
                     {CPoint(rc.CenterPoint().x, rc.bottom - 1), CSize(0, -1)}};
        for (const Edge& e : edges)
            for (int i = 0; i < 3; i++)
            {
                CPoint pt = e.pt + CSize(e.step.cx * i, e.step.cy * i);
                EXPECT_EQ(dib.Pixel(pt.x, pt.y), i < 2 ? clrBorder : clrDark) << pt.x << ", " << pt.y;
            }
        EXPECT_EQ(dib.Pixel(rc.left + 2, rc.bottom - 3), clrBorder) << "corner";
        EXPECT_EQ(dib.Pixel(rc.right - 3, rc.bottom - 3), clrBorder) << "corner";

        const CRect rcStrip(rc.left + 2, rc.top + 2, rc.right - 2, rc.top + 2 + PM()->GetCaptionHeight() + 3);
        const CQKVPaintManagerColorGradient& grc = bActive ? PM()->m_clrActiveCaption : PM()->m_clrNormalCaption;
        for (CPoint pt : {CPoint(rcStrip.CenterPoint().x, rcStrip.top), CPoint(rcStrip.left, rcStrip.bottom - 1),
                          CPoint(rcStrip.right - 1, rcStrip.top + 1)})
            EXPECT_EQ(dib.Pixel(pt.x, pt.y), GradientPixel(rcStrip, grc, FALSE, pt)) << pt.x << ", " << pt.y;
        EXPECT_EQ(dib.Pixel(rcStrip.left, rcStrip.bottom), clrDark);
        EXPECT_EQ(dib.Pixel(rcStrip.right - 1, rcStrip.bottom), clrDark);

        if (!bActive)
        {
            HDC hScreen = ::GetDC(NULL);
            HDC hMeta = ::CreateEnhMetaFileW(hScreen, NULL, NULL, NULL);
            ::ReleaseDC(NULL, hScreen);
            ASSERT_TRUE(hMeta);
            PM()->DrawFloatingFrame(CDC::FromHandle(hMeta), pFrame, rc);
            HENHMETAFILE hEmf = ::CloseEnhMetaFile(hMeta);
            MetafileRecords rec;
            ::EnumEnhMetaFile(NULL, hEmf, &MetafileRecords::OnRecord, &rec, NULL);
            ::DeleteEnhMetaFile(hEmf);
            for (CPoint pt : {CPoint(rcStrip.left, rcStrip.bottom), CPoint(rcStrip.right - 1, rcStrip.bottom)})
                EXPECT_EQ(rec.Count(EMR_SETPIXELV, CRect(pt, CSize(1, 1))), 1) << pt.x;
        }
    }
}

// Office 2003 side panels: the inactive caption's dark colour inside a frame of colour 6, and along the
// panel's side a caption strip 2 pixels thicker than the caption, in the gradient across it, holding the
// caption with its buttons at the far end.
TEST_F(ThemesTest, Office2003SidePanelsHaveAThickerGradientStripOnTheirSide)
{
    M().SetTheme(qkvPaneThemeOffice2003);
    PM()->m_systemTheme = qkvWinThemeLunaBlue;
    PM()->RefreshMetrics();
    struct Case
    {
        int direction;
        CRect rcPlace;
    } cases[] = {
        {qkvDockLeftOf, CRect(0, 20, 120, 220)},
        {qkvDockRightOf, CRect(50, 30, 150, 230)},
        {qkvDockTopOf, CRect(40, 0, 280, 90)},
        {qkvDockBottomOf, CRect(10, 90, 250, 160)},
    };
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.direction);
        CQKVDockingPaneSidePanel* pPanel = SidePanel(2 + cs.direction, cs.direction, cs.rcPlace);
        ASSERT_TRUE(pPanel);
        SetActive(pPanel, FALSE);
        CRect rc;
        pPanel->GetClientRect(&rc);
        CDib dib(rc.Width(), rc.Height());
        pPanel->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
        const CPoint ptMid = rc.CenterPoint();
        for (CPoint pt :
             {CPoint(0, ptMid.y), CPoint(rc.right - 1, ptMid.y), CPoint(ptMid.x, 0), CPoint(ptMid.x, rc.bottom - 1)})
            EXPECT_EQ(dib.Pixel(pt.x, pt.y), PM()->GetColor(COLOR_WINDOWFRAME)) << pt.x << ", " << pt.y;

        const int nStrip = PM()->GetCaptionHeight() + 2;
        const CRect rcInner(1, 1, rc.right - 1, rc.bottom - 1);
        CRect rcStrip(rcInner);
        CPoint ptFace; // at the inner edge opposite the strip
        switch (cs.direction)
        {
        case qkvDockLeftOf:
            rcStrip.right = rcStrip.left + nStrip;
            ptFace = CPoint(rcInner.right - 1, ptMid.y);
            break;
        case qkvDockRightOf:
            rcStrip.left = rcStrip.right - nStrip;
            ptFace = CPoint(rcInner.left, ptMid.y);
            break;
        case qkvDockTopOf:
            rcStrip.bottom = rcStrip.top + nStrip;
            ptFace = CPoint(ptMid.x, rcInner.bottom - 1);
            break;
        default:
            rcStrip.top = rcStrip.bottom - nStrip;
            ptFace = CPoint(ptMid.x, rcInner.top);
            break;
        }
        EXPECT_EQ(PM()->GetSidePanelCaptionRect(pPanel), rcStrip);
        EXPECT_EQ(dib.Pixel(ptFace.x, ptFace.y), PM()->m_clrNormalCaption.clrDark.GetColor());
        const BOOL bVertical = cs.direction == qkvDockLeftOf || cs.direction == qkvDockRightOf;
        CPoint ptStrip = bVertical ? CPoint(rcStrip.left + 1, rcStrip.CenterPoint().y)
                                   : CPoint(rcStrip.CenterPoint().x, rcStrip.top + 1);
        EXPECT_EQ(dib.Pixel(ptStrip.x, ptStrip.y),
                  GradientPixel(rcStrip, PM()->m_clrNormalCaption, bVertical, ptStrip));
        // The caption's far end, 4 pixels in: the bottom of a vertical caption, else the right.
        CRect rcClose = pPanel->FindCaptionButton(QKV_IDS_DOCKINGPANE_CLOSE)->GetRect();
        const CPoint ptCentre = rcStrip.CenterPoint();
        EXPECT_EQ(rcClose, bVertical ? CRect(CPoint(ptCentre.x - 8, rcStrip.bottom - 4 - 16), CSize(16, 16))
                                     : CRect(CPoint(rcStrip.right - 4 - 16, ptCentre.y - 8), CSize(16, 16)));
    }
}

// Outlook 2007 captions: the gradient strip framed by one-pixel lines, colour 54 across the top and down the
// far side (across the bottom of a vertical caption), colour 20 just inside along the top and down the left.
TEST_F(ThemesTest, Outlook2007CaptionsAreFramedInColours54And20)
{
    M().SetTheme(qkvPaneThemeOutlook2007);
    const COLORREF clrFrame = PM()->GetColor(54), clrLight = PM()->GetColor(COLOR_BTNHIGHLIGHT);
    ASSERT_NE(clrFrame, clrLight);
    enum
    {
        kStrip = -1,    // the strip's gradient
        kMiddle = 1000, // coordinates: from the strip's start, negative from its end (-1 the last), or its middle
    };
    struct Probes
    {
        BOOL bVertical;
        int nColor;
        std::vector<CPoint> points;
    } probes[] = {
        // Across the top and down the right; just inside, along the top and down the left; the strip elsewhere.
        {FALSE, 54, {{0, 0}, {kMiddle, 0}, {-1, 0}, {-1, 1}, {-1, kMiddle}, {-1, -1}}},
        {FALSE, 20, {{1, 1}, {kMiddle, 1}, {-2, 1}, {1, kMiddle}, {1, -1}}},
        {FALSE, kStrip, {{0, kMiddle}, {-2, kMiddle}, {kMiddle, -1}}},
        // Across the top and the bottom; just inside, along the top and down the left; the strip elsewhere.
        {TRUE, 54, {{kMiddle, 0}, {-1, 0}, {0, -1}, {1, -1}, {kMiddle, -1}, {-1, -1}}},
        {TRUE, 20, {{1, 1}, {-1, 1}, {1, kMiddle}, {1, -2}}},
        {TRUE, kStrip, {{0, kMiddle}, {-1, kMiddle}, {kMiddle, -2}}},
    };
    for (BOOL bVertical : {FALSE, TRUE})
    {
        SCOPED_TRACE(bVertical);
        M().SetCaptionDirection(bVertical ? 1 : 0);
        m_frame.RecalcLayout();
        PumpMessages();
        CRect rc = GroupRect();
        CDib dib(rc.Width(), rc.Height());
        Group()->SendMessage(WM_PRINTCLIENT, (WPARAM)dib.GetSafeHdc(), PRF_CLIENT);
        const int nStrip = PM()->GetCaptionHeight() + 3;
        const CRect rcStrip = bVertical ? CRect(0, 0, nStrip, rc.bottom) : CRect(0, 0, rc.right, nStrip);
        auto At = [](int v, int nSize) { return v == kMiddle ? nSize / 2 : v < 0 ? nSize + v : v; };
        for (const Probes& p : probes)
        {
            if (p.bVertical != bVertical)
                continue;
            for (CPoint ptAt : p.points)
            {
                CPoint pt(At(ptAt.x, rcStrip.Width()), At(ptAt.y, rcStrip.Height()));
                COLORREF clr = p.nColor == kStrip ? GradientPixel(rcStrip, PM()->m_clrNormalCaption, bVertical, pt)
                                                  : PM()->GetColor(p.nColor);
                EXPECT_EQ(dib.Pixel(pt.x, pt.y), clr) << pt.x << ", " << pt.y;
            }
        }
    }
}
