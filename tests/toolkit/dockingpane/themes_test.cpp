// The docking themes: the class of each theme number, their caption colours (a Luna scheme forced through the
// paint manager's system theme where a theme follows it), the grips and outlines, and the captions of every
// theme number as one golden picture.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "dockingpane/QKVDockingPaneThemes.h"

#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabPaintManager.h"

#include "../../support/golden_image.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVWinThemeWrapper.h"

#include <gtest/gtest.h>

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
// A visual style that knows the rebar alone: it records each band it is asked to draw and fills it.
struct RebarStyle
{
    static constexpr COLORREF kBand = RGB(10, 200, 90);
    struct Band
    {
        int nPart, nState;
        CRect rc, rcClip;
    };
    static std::vector<Band> s_bands;
    static HTHEME WINAPI Open(HWND, LPCWSTR pszClassList)
    {
        return wcscmp(pszClassList, L"REBAR") == 0 ? (HTHEME)(UINT_PTR)0x5EBA : NULL;
    }
    static HRESULT WINAPI Close(HTHEME) { return S_OK; }
    static HRESULT WINAPI Draw(HTHEME, HDC hDC, int nPart, int nState, const RECT* pRect, const RECT* pClip)
    {
        s_bands.push_back({nPart, nState, CRect(*pRect), pClip ? CRect(*pClip) : CRect(*pRect)});
        CRect rc;
        rc.IntersectRect(pRect, pClip ? pClip : pRect);
        ::SetBkColor(hDC, kBand);
        ::ExtTextOut(hDC, 0, 0, ETO_OPAQUE, &rc, NULL, 0, NULL);
        return S_OK;
    }

    CQKVWinThemeWrapper::CSharedData data{NULL, MAKELONG(0, 6)};
    CQKVWinThemeWrapper::CSharedData* pOld;
    RebarStyle()
    {
        typedef CQKVWinThemeWrapper::CSharedData D;
        data.m_rgpfn[D::slotOpenThemeData] = (FARPROC)&Open;
        data.m_rgpfn[D::slotCloseThemeData] = (FARPROC)&Close;
        data.m_rgpfn[D::slotDrawThemeBackground] = (FARPROC)&Draw;
        pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&data);
        s_bands.clear();
    }
    ~RebarStyle() { CQKVWinThemeWrapper::SetSharedDataOverride(pOld); }
};
std::vector<RebarStyle::Band> RebarStyle::s_bands;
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
        EXPECT_NE(dib.Pixel(pt.x, pt.y), RebarStyle::kBand);
        EXPECT_EQ(PM()->GetTabPaintManager()->GetAppearance(), qkvTabAppearanceVisualStudio);
        EXPECT_FALSE(PM()->GetTabPaintManager()->m_bHighlightHotTab);
    }

    RebarStyle style;
    CDib dib(rc.Width(), rc.Height());
    Draw(8, dib);
    EXPECT_EQ(PM()->GetTabPaintManager()->GetAppearance(), qkvTabAppearancePropertyPage);
    EXPECT_EQ(PM()->GetTabPaintManager()->GetColor(), qkvTabColorWinXP);
    EXPECT_TRUE(PM()->GetTabPaintManager()->m_bHighlightHotTab);
    ASSERT_FALSE(RebarStyle::s_bands.empty());
    // The group's client rectangle grown to the frame's edges, drawn only where the caption is.
    CRect rcGroup, rcSite;
    Group()->CWnd::GetWindowRect(&rcGroup);
    m_frame.GetWindowRect(&rcSite);
    const RebarStyle::Band& band = RebarStyle::s_bands.back();
    EXPECT_EQ(band.nPart, 0);
    EXPECT_EQ(band.nState, 0);
    EXPECT_EQ(band.rc, CRect(rcSite.left - rcGroup.left, rcSite.top - rcGroup.top,
                             rc.right + rcSite.right - rcGroup.right, rc.bottom + rcSite.bottom - rcGroup.bottom));
    EXPECT_GT(band.rc.right, rc.right);
    EXPECT_EQ(band.rcClip.top, 0);
    EXPECT_LT(band.rcClip.bottom, rc.Height() / 2);
    EXPECT_EQ(dib.Pixel(pt.x, pt.y), RebarStyle::kBand);
    EXPECT_NE(dib.Pixel(pt.x, band.rcClip.bottom + 10), RebarStyle::kBand);

    // A floating frame's caption is cut from a band of the frame's own size.
    CQKVDockingPaneMiniWnd* pFrame =
        CQKVDockingPaneMiniWnd::FromNode(M().FloatPane(Group(), CRect(300, 200, 500, 350)));
    ASSERT_TRUE(pFrame);
    CRect rcFrame;
    pFrame->GetWindowRect(&rcFrame);
    CDib frame(rcFrame.Width(), rcFrame.Height());
    RebarStyle::s_bands.clear();
    PM()->DrawFloatingFrame(frame.DC(), pFrame, CRect(0, 0, rcFrame.Width(), rcFrame.Height()));
    ASSERT_EQ(RebarStyle::s_bands.size(), 1u);
    EXPECT_EQ(RebarStyle::s_bands[0].rc, CRect(0, 0, rcFrame.Width(), rcFrame.Height()));
    CPoint ptCaption = RebarStyle::s_bands[0].rcClip.CenterPoint() + CPoint(40, 0);
    EXPECT_EQ(frame.Pixel(ptCaption.x, ptCaption.y), RebarStyle::kBand);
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

namespace
{
// A visual style with the explorer bar and window parts: records the part and state of each background.
struct CaptionButtonStyle
{
    static std::vector<std::pair<int, int>> s_draws;
    static HTHEME WINAPI Open(HWND, LPCWSTR pszClassList)
    {
        return wcscmp(pszClassList, L"EXPLORERBAR") == 0 || wcscmp(pszClassList, L"WINDOW") == 0
                   ? (HTHEME)(UINT_PTR)0xB077
                   : NULL;
    }
    static HRESULT WINAPI Close(HTHEME) { return S_OK; }
    static HRESULT WINAPI Draw(HTHEME, HDC, int nPart, int nState, const RECT*, const RECT*)
    {
        s_draws.push_back({nPart, nState});
        return S_OK;
    }

    CQKVWinThemeWrapper::CSharedData data{NULL, MAKELONG(0, 6)};
    CQKVWinThemeWrapper::CSharedData* pOld;
    CaptionButtonStyle()
    {
        typedef CQKVWinThemeWrapper::CSharedData D;
        data.m_rgpfn[D::slotOpenThemeData] = (FARPROC)&Open;
        data.m_rgpfn[D::slotCloseThemeData] = (FARPROC)&Close;
        data.m_rgpfn[D::slotDrawThemeBackground] = (FARPROC)&Draw;
        pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&data);
    }
    ~CaptionButtonStyle() { CQKVWinThemeWrapper::SetSharedDataOverride(pOld); }
};
std::vector<std::pair<int, int>> CaptionButtonStyle::s_draws;
} // namespace

TEST_F(ThemesTest, AFloatingFramesCloseButtonShowsTheFramesActiveState)
{
    CaptionButtonStyle style;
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
        CaptionButtonStyle::s_draws.clear();
        CDib dib(40, 40);
        PM()->DrawCaptionButton(dib.DC(), pClose, RGB(0, 0, 0));
        ASSERT_EQ(1u, CaptionButtonStyle::s_draws.size()) << c.nStyle;
        EXPECT_EQ(std::make_pair(c.nPart, c.nState), CaptionButtonStyle::s_draws[0]) << c.nStyle << " " << c.bActive;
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
