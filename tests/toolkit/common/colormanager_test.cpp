// The colour manager: index lookups, blending and contrast arithmetic, the derived colour table for
// fixed system colour schemes, theme detection and the theme-dependent Luna colours and gradients.
//
// Expected colours are worked out from the blend and contrast formulas for the fixed schemes below
// (an independent calculation, copied here as literals); a few are derived in the comments.
#include "common/QKVColorManager.h"
#include "common/QKVWinThemeWrapper.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// System colours 0-29 of a scheme (index 0 unused).
struct Scheme
{
    const char* pszName;
    // Indexed directly by the COLOR_ constants, so the order of the literals matters: entry 15 is
    // COLOR_BTNFACE and entry 13 COLOR_HIGHLIGHT. A COLORREF is 0x00BBGGRR, so the beige scheme's
    // selection 0xC56A31 has red 0x31, green 0x6A and blue 0xC5.
    COLORREF clr[30];
};

// Windows Standard: grey faces, navy selection.
const Scheme kClassic = {"classic",
                         {0,        0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
                          0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0,
                          0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
                          0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000}};
// Beige faces and a blue selection: the separation pass has to move several colours.
const Scheme kBeige = {"beige",
                       {0,        0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
                        0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0xC56A31, 0xFFFFFF, 0xD8E9EC,
                        0x99A8AC, 0xACA899, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xF1EFE2, 0x000000,
                        0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000}};
// High contrast: black face, white button text, black window.
const Scheme kHighContrast = {"high contrast",
                              {0,        0x808000, 0x800000, 0x808080, 0xC0C0C0, 0x000000, 0x000000, 0xFFFFFF,
                               0xFFFFFF, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800080, 0xFFFFFF, 0x000000,
                               0x808080, 0x00FF00, 0xFFFFFF, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
                               0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000}};

// Near-black faces on a white window: the face blend (0x454545) is too far from the face and is
// pulled back towards it, and most references are of middle brightness.
const Scheme kDark = {"dark",
                      {0,        0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xE0E0E0,
                       0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0xFF8000, 0xFFFFFF, 0x202020,
                       0x101010, 0x606060, 0xE0E0E0, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
                       0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000}};

// The system colour callback gets an index and no context, so the scheme it answers from has to be
// global. UseScheme points it elsewhere and SetUp puts it back to classic, which keeps the tests
// independent of their order.
const Scheme* g_pScheme = &kClassic;

// Takes the place of GetSysColor in the managers under test. The index is used as it comes, so it
// must lie in 0 to 29; derived indices from 30 up have no entry here.
COLORREF AFX_CDECL SchemeSysColor(int nIndex)
{
    return g_pScheme->clr[nIndex];
}

// What the fake visual-style library reports.
struct FakeStyle
{
    // One switch for three answers: whether a theme is active, whether the application is themed,
    // and whether OpenThemeData yields a handle. FALSE, the default, leads to the classic theme.
    BOOL bActive = FALSE;
    BOOL bNameFails = FALSE;
    std::wstring strFile, strScheme;
    std::wstring strOpenedClass;
    // These start at -1 because the expected part and state are 0: a 0 found after a refresh
    // proves that the colour was really asked for.
    int nPart = -1, nState = -1, nProp = -1;
};
// Carries answers from a test to the fakes and the recorded arguments back. A test sets it before
// the refresh that should see it; SetUp replaces it as a whole, so nothing leaks into the next
// test.
FakeStyle g_style;

BOOL WINAPI FakeIsThemeActive()
{
    return g_style.bActive;
}

BOOL WINAPI FakeIsAppThemed()
{
    return g_style.bActive;
}

HRESULT WINAPI FakeGetCurrentThemeName(LPWSTR pszFile, int cchFile, LPWSTR pszColor, int cchColor, LPWSTR, int)
{
    if (g_style.bNameFails)
        return E_FAIL;
    // lstrcpynW copies at most cchFile - 1 characters and ends with a null, so a long path is cut
    // rather than written past the caller's buffer.
    lstrcpynW(pszFile, g_style.strFile.c_str(), cchFile);
    lstrcpynW(pszColor, g_style.strScheme.c_str(), cchColor);
    return S_OK;
}

HTHEME WINAPI FakeOpenThemeData(HWND, LPCWSTR pszClassList)
{
    g_style.strOpenedClass = pszClassList;
    // The handle only has to differ from NULL; the other fakes ignore it, so it never has to point
    // at anything.
    return g_style.bActive ? (HTHEME)(INT_PTR)0x777 : NULL;
}

HRESULT WINAPI FakeCloseThemeData(HTHEME)
{
    return S_OK;
}

// Notes which colour was requested and answers with one fixed value that appears in none of the
// schemes, so finding it at index 57 shows that it came from the style.
HRESULT WINAPI FakeGetThemeColor(HTHEME, int iPartId, int iStateId, int iPropId, COLORREF* pColor)
{
    g_style.nPart = iPartId;
    g_style.nState = iStateId;
    g_style.nProp = iPropId;
    *pColor = 0x00ABCDEF;
    return S_OK;
}

// The table holds FARPROC, while the fakes have signatures of their own. Casting through void
// (*)() keeps compilers that warn about casts between unlike function types quiet. The pointer may
// be called only after it is cast back to its real signature.
template <class TPfn>
FARPROC AsProc(TPfn pfn)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfn));
}

// Every wrapper in the process sees the fake style library, the display is not low-resolution and
// the system colours come from g_pScheme; all restored afterwards.
class ColorManagerTest : public ::testing::Test
{
protected:
    // The fakes must be in place before a test creates its manager, since the first theme query
    // may come as early as the constructor. The table is therefore filled before it is installed,
    // and both globals are reset first.
    void SetUp() override
    {
        typedef CQKVWinThemeWrapper::CSharedData T;
        g_style = FakeStyle();
        g_pScheme = &kClassic;
        m_table.m_rgpfn[T::slotIsThemeActive] = AsProc(&FakeIsThemeActive);
        m_table.m_rgpfn[T::slotIsAppThemed] = AsProc(&FakeIsAppThemed);
        m_table.m_rgpfn[T::slotGetCurrentThemeName] = AsProc(&FakeGetCurrentThemeName);
        m_table.m_rgpfn[T::slotOpenThemeData] = AsProc(&FakeOpenThemeData);
        m_table.m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
        m_table.m_rgpfn[T::slotGetThemeColor] = AsProc(&FakeGetThemeColor);
        m_pOldTable = CQKVWinThemeWrapper::SetSharedDataOverride(&m_table);
        CQKVColorManager::SetLowResolutionOverride(FALSE);
    }
    void TearDown() override
    {
        // m_table is a member of the fixture and dies with it, so the override has to be withdrawn
        // here; otherwise the wrappers would go on using a destroyed table.
        CQKVWinThemeWrapper::SetSharedDataOverride(m_pOldTable);
        // -1 is neither TRUE nor FALSE: it ends the forcing, and the display itself decides again.
        CQKVColorManager::SetLowResolutionOverride(-1);
    }

    // A manager over a scheme.
    static void UseScheme(CQKVColorManager& mgr, const Scheme& scheme)
    {
        // The scheme has to be chosen before the refresh, because the derived table is computed
        // from what SchemeSysColor returns at that moment. Tests that need an override or a
        // selected theme from the start set it before calling UseScheme, so that this refresh
        // takes it in.
        g_pScheme = &scheme;
        mgr.SetGetSysColorPtr(&SchemeSysColor);
        mgr.RefreshColors();
    }

    static void ExpectGradient(const CQKVPaintManagerColorGradient& grc, COLORREF clrLight, COLORREF clrDark,
                               float fFactor, const char* pszWhat)
    {
        EXPECT_EQ(clrLight, (COLORREF)grc.clrLight) << pszWhat;
        EXPECT_EQ(clrDark, (COLORREF)grc.clrDark) << pszWhat;
        EXPECT_FLOAT_EQ(fFactor, grc.fGradientFactor) << pszWhat;
    }

    // Row i of pExpected holds the light and dark end of gradient i + 1, so both arrays need seven
    // entries. pFactors may be NULL, which stands for 0.5 throughout.
    static void ExpectGradients(const CQKVColorManager& mgr, const COLORREF (*pExpected)[2], const float* pFactors)
    {
        const CQKVPaintManagerColorGradient* grc[7] = {&mgr.grcGradient1, &mgr.grcGradient2, &mgr.grcGradient3,
                                                       &mgr.grcGradient4, &mgr.grcGradient5, &mgr.grcGradient6,
                                                       &mgr.grcGradient7};
        for (int i = 0; i < 7; i++)
            ExpectGradient(*grc[i], pExpected[i][0], pExpected[i][1], pFactors ? pFactors[i] : 0.5f,
                           ("gradient " + std::to_string(i + 1)).c_str());
    }

    CQKVWinThemeWrapper::CSharedData m_table{NULL, MAKELONG(0, 6)};
    CQKVWinThemeWrapper::CSharedData* m_pOldTable = NULL;
};

const float kClassicFactors[7] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Arithmetic

TEST(ColorManagerArithmetic, BlendWeightsArePercentBelow100AndPerMilleAbove)
{
    struct Case
    {
        COLORREF a, b;
        // The weight of a; b gets the rest. The scale changes at 100, so a step from 99 to 100
        // drops a from 99% to 10%, which is why both sides of the limit are tested. At 1000
        // nothing of b is left and a comes back unchanged.
        int p;
        COLORREF expected;
    } cases[] = {
        // (255 * 30 + 0 * 70 + 50) / 100 = 77 = 0x4D
        {0xFFFFFF, 0x000000, 30, 0x4D4D4D},
        // (255 * 165 + 500) / 1000 = 42 = 0x2A
        {0xFFFFFF, 0x000000, 165, 0x2A2A2A},
        // 99 is still a percentage: (0x10 * 99 + 0xF0 + 50) / 100 = 18 = 0x12 ...
        {0x102030, 0xF0E0D0, 99, 0x122232},
        // ... 100 is per mille: (0x10 * 100 + 0xF0 * 900 + 500) / 1000 = 218 = 0xDA
        {0x102030, 0xF0E0D0, 100, 0xDACDC0},
        // halves round up: (255 * 50 + 50) / 100 = 128
        {0x0000FF, 0xFF0000, 50, 0x800080},
        {0x123456, 0x654321, 1000, 0x123456},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CQKVColorManager::BlendColors(c.a, c.b, c.p)) << c.p;
}

TEST(ColorManagerArithmetic, DistanceAndRelativeTolerance)
{
    // White is sqrt(195^2 + 390^2 + 65^2) = 440.85 away from black.
    EXPECT_NEAR(440.85, CQKVColorManager::ColorDistance(0xFFFFFF, 0x000000), 0.01);
    // 0x404040: 64/255 of that, 110.65.
    EXPECT_NEAR(110.65, CQKVColorManager::ColorDistance(0x000000, 0x404040), 0.01);
    EXPECT_FLOAT_EQ(0.0f, CQKVColorManager::ColorDistance(0x123456, 0x123456));
    // Only the weighted green axis differs by 1 step: 390/255.
    EXPECT_NEAR(390.0 / 255.0, CQKVColorManager::ColorDistance(0x000000, 0x000100), 1e-4);

    // Absolute: 110.65 > 70. Relative to black the tolerance doubles to 140.
    EXPECT_TRUE(CQKVColorManager::IsColorDistanceGreater(0x000000, 0x404040, FALSE, 70));
    EXPECT_FALSE(CQKVColorManager::IsColorDistanceGreater(0x000000, 0x404040, TRUE, 70));
    // Relative to a bright reference (brightness >= 220) it stays: white to 0xC0C0C0 is 108.9.
    EXPECT_TRUE(CQKVColorManager::IsColorDistanceGreater(0xFFFFFF, 0xC0C0C0, TRUE, 100));
    EXPECT_FALSE(CQKVColorManager::IsColorDistanceGreater(0xFFFFFF, 0xC0C0C0, TRUE, 110));
    // In between the factor is continuous: 0x404040 (brightness 110) turns 60 into (2 - 110/220) * 60 = 90,
    // and black lies 110.65 from it.
    EXPECT_TRUE(CQKVColorManager::IsColorDistanceGreater(0x404040, 0x000000, TRUE, 60));
    // The other side of the limit: the factor is 2 - 110.65 / 220 = 1.497, and 1.497 * 74 = 110.8
    // is just above the distance of 110.65, so the answer turns to FALSE.
    EXPECT_FALSE(CQKVColorManager::IsColorDistanceGreater(0x404040, 0x000000, TRUE, 74));
    // Strictly greater.
    EXPECT_FALSE(CQKVColorManager::IsColorDistanceGreater(0x000000, 0x000000, FALSE, 0));
}

// In both functions the first argument is the fixed reference, the second the colour that moves
// and the third the distance to reach. For 0xFFE0C0 the point on the line to black that lies 100
// from white is at about 0.909 of the colour, which turns 255, 224 and 192 into 232, 204 and 175,
// or 0xE8CCAF.
TEST(ColorManagerArithmetic, MoveColorAwayAndTowards)
{
    // Greys lie on one ray. From white (brightness 440.85, tolerance 50 unscaled) 0xF0F0F0 moves
    // towards black to brightness 390.85: 255 * 390.85 / 440.85 = 226.1 -> 0xE2E2E2.
    EXPECT_EQ(0xE2E2E2u, CQKVColorManager::MoveColorAway(0xFFFFFF, 0xF0F0F0, 50));
    // From black the tolerance doubles to 100 and there is no room below: the work is done from
    // white, ending 100 above black: 255 * 100 / 440.85 = 57.8 -> 0x3A3A3A.
    EXPECT_EQ(0x3A3A3Au, CQKVColorManager::MoveColorAway(0x000000, 0x101010, 50));
    // Off the grey axis the colour keeps its direction from the working origin.
    EXPECT_EQ(0xE8CCAFu, CQKVColorManager::MoveColorAway(0xFFFFFF, 0xFFE0C0, 100));
    // A colour of brightness 0 does not divide by zero.
    COLORREF clr = CQKVColorManager::MoveColorAway(0x000000, 0x000000, 50);
    // The tolerance of 50 doubles to 100 for a black reference. The check asks for 90 only, as
    // rounding each channel to a whole step can cost a little distance.
    EXPECT_GE(CQKVColorManager::ColorDistance(0x000000, clr), 90.0f);

    // 0xC0C0C0 has brightness 331.9; black moves up the line until it is 35 from it:
    // 192 * (1 - 35 / 331.9) = 171.8 -> 0xACACAC.
    EXPECT_EQ(0xACACACu, CQKVColorManager::MoveColorTowards(0xC0C0C0, 0x000000, 35));
    // From 0xC0 to 0xAC are 20 grey steps of 440.85 / 255 = 1.73 each, so the distance is 34.6;
    // whole steps cannot hit 35 exactly, hence the tolerance of 1.0.
    EXPECT_NEAR(35.0, CQKVColorManager::ColorDistance(0xC0C0C0, 0xACACAC), 1.0);
    EXPECT_EQ(0x123456u, CQKVColorManager::MoveColorTowards(0x123456, 0x123456, 35));
}

// ---------------------------------------------------------------------------------------------------------------
// Colour table

TEST_F(ColorManagerTest, GetColorTakesIndicesAndPassesColoursThrough)
{
    CQKVColorManager mgr;
    UseScheme(mgr, kClassic);
    EXPECT_EQ(0u, mgr.GetColor(0));
    EXPECT_EQ(0xC0C0C0u, mgr.GetColor(COLOR_BTNFACE));
    // The table has QKV_COLOR_COUNT = 63 entries, so 62 is the last index and 63 the first value
    // taken for a colour. The two ranges share one argument: the darkest reds, 1 to 62, can
    // therefore not be passed as colours.
    EXPECT_EQ(0u, mgr.GetColor(62));
    EXPECT_EQ(63u, mgr.GetColor(63));
    EXPECT_EQ((COLORREF)-1, mgr.GetColor((DWORD)-1));
    EXPECT_EQ(0x00ABCDEFu, mgr.GetColor(0x00ABCDEF));

    // An override takes effect at once, without a refresh, and hides the table entry instead of
    // replacing it. GetStandardColor still reads that entry, and so -1 further down can bring the
    // old colour back.
    mgr.SetColor(COLOR_BTNFACE, 0x112233);
    EXPECT_EQ(0x112233u, mgr.GetColor(COLOR_BTNFACE));
    EXPECT_EQ(0xC0C0C0u, mgr.GetStandardColor(COLOR_BTNFACE));
    mgr.SetColor(COLOR_BTNFACE, (COLORREF)-1);
    EXPECT_EQ(0xC0C0C0u, mgr.GetColor(COLOR_BTNFACE));
    mgr.SetColor(63, 0x445566);  // out of range: ignored
    EXPECT_EQ(63u, mgr.GetColor(63));
}

TEST_F(ColorManagerTest, DerivedTableForFixedSchemes)
{
    struct Case
    {
        const Scheme* pScheme;
        // Indexed like GetColor: 0 to 29 are the scheme's own colours except 22, which is
        // lightened, and the rest is derived. For beige, 22 is the face 0xD8E9EC plus 15 per
        // channel, 0xE7F8FB.
        COLORREF expected[QKV_COLOR_COUNT];
        // Light end first, dark end second. The names give positions and not brightness: the
        // classic gradient 2 runs from 0xC0C0C0 to 0xF1F1F1.
        COLORREF gradients[7][2];
    } cases[] = {
        // classic: 30 = (0xFF * 165 + 0xC0 * 835 + 500) / 1000 = 202 = 0xCA; 22 = 0xC0 + 15 = 0xCF;
        // 48 = 0xC0 * (192 + 35) / 192 = 0xE3; 49 = 0x80 * (128 - 43) / 128 = 0x55; 34 = 31 * 3/4.
        {&kClassic,
         {0x000000, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
          0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0xC0C0C0,
          0xFFFFFF, 0x000000, 0xCFCFCF, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000,
          0xCACACA, 0xD1ADAD, 0x800000, 0xC08080, 0x9C8181, 0xA6A6A6, 0xD7CBCB, 0x800000, 0x999999, 0xA6A6A6,
          0x8D8D8D, 0xF6F6F6, 0xBABABA, 0x666666, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xE3E3E3, 0x555555,
          0x800000, 0xC0C0C0, 0x808080, 0xCACACA, 0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x8D8D8D, 0x000000,
          0x8D8D8D, 0x6D6D6D, 0x000000},
         {{0x808080, 0x808080},
          {0xC0C0C0, 0xF1F1F1},
          {0xC0C0C0, 0x808080},
          {0xF2F2F2, 0xC0C0C0},
          {0xF6F6F6, 0xC4C4C4},
          {0xE6E6E6, 0xBDBDBD},
          {0xF5F5F5, 0xE5E5E5}}},
        // beige: among others the white highlight text (47) is too close to the blend behind
        // selected items (33) and is pushed down to 0x494949.
        {&kBeige,
         {0x000000, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
          0xC0C0C0, 0xC0C0C0, 0x808080, 0xC56A31, 0xFFFFFF, 0xD8E9EC, 0x99A8AC, 0xACA899, 0x000000, 0xC0C0C0,
          0xFFFFFF, 0x000000, 0xE7F8FB, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000,
          0xDEEDEF, 0xEED2C1, 0xC56A31, 0xE2B598, 0xB29D90, 0xC5C2B8, 0xE8E6E1, 0xC56A31, 0xB1BCBF, 0xB8C2C5,
          0xA3B1B4, 0xF9FCFC, 0xD2E3E6, 0x7A868A, 0x000000, 0x000000, 0x000000, 0x494949, 0xE9FBFF, 0x727E81,
          0xC56A31, 0xD8E9EC, 0x99A8AC, 0xDEEDEF, 0x99A8AC, 0xD8E9EC, 0xD8E9EC, 0x99A8AC, 0xA3B1B4, 0x000000,
          0xA3B1B4, 0x828F92, 0x000000},
         {{0x99A8AC, 0x99A8AC},
          {0xD8E9EC, 0xF7FAFB},
          {0xD8E9EC, 0x99A8AC},
          {0xF7FAFB, 0xD8E9EC},
          {0xF9FCFC, 0xDBEBED},
          {0xEFF6F7, 0xD5E6E9},
          {0xF9FBFC, 0xEFF6F7}}},
        {&kDark,
         {0x000000, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xE0E0E0, 0x000000, 0xFFFFFF,
          0xC0C0C0, 0xC0C0C0, 0x808080, 0xFF8000, 0xFFFFFF, 0x202020, 0x101010, 0x606060, 0xE0E0E0, 0xC0C0C0,
          0xFFFFFF, 0x000000, 0x2F2F2F, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000,
          0x434343, 0xFFD9B3, 0xFF9E3D, 0xFFC080, 0xBFA286, 0x909090, 0xA09387, 0xFF8000, 0x8C8C8C, 0x6E6E6E,
          0x878787, 0xDFDFDF, 0x1E1E1E, 0x3A3A3A, 0x000000, 0x6C6C6C, 0xE0E0E0, 0x505050, 0x434343, 0x000000,
          0xFF8000, 0x202020, 0x101010, 0x434343, 0x101010, 0x202020, 0x202020, 0x101010, 0x878787, 0x000000,
          0x878787, 0x989898, 0x000000},
         {{0x101010, 0x101010},
          {0x202020, 0xCFCFCF},
          {0x202020, 0x101010},
          {0xD1D1D1, 0x202020},
          {0xDFDFDF, 0x303030},
          {0xA6A6A6, 0x1F1F1F},
          {0xDADADA, 0xA1A1A1}}},
        // high contrast: no blends and no mix; 36 and 50 stay highlight, 48 = 0x232323 for a black
        // face, 49 = 0x7F7F7F; 31, 32, 37, 38, 43 enter the separation pass as highlight or button text.
        {&kHighContrast,
         {0x000000, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
          0xC0C0C0, 0xC0C0C0, 0x808080, 0x800080, 0xFFFFFF, 0x000000, 0x808080, 0x00FF00, 0xFFFFFF, 0xC0C0C0,
          0xFFFFFF, 0x000000, 0x0F0F0F, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000,
          0x000000, 0x800080, 0xAE5DAE, 0x800080, 0x600060, 0x00BE00, 0x800080, 0xFFFFFF, 0xFFFFFF, 0x808080,
          0x808080, 0x000000, 0x808080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x232323, 0x7F7F7F,
          0x800080, 0x000000, 0x808080, 0x000000, 0x808080, 0x000000, 0x000000, 0x808080, 0x808080, 0x000000,
          0x808080, 0x808080, 0x000000},
         {{0x808080, 0x808080},
          {0x000000, 0x000000},
          {0x000000, 0x808080},
          {0x000000, 0x000000},
          {0x000000, 0x000000},
          {0x000000, 0x060606},
          {0x000000, 0x000000}}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pScheme->pszName);
        CQKVColorManager mgr;
        UseScheme(mgr, *c.pScheme);
        EXPECT_EQ(qkvWinThemeClassic, mgr.GetWinThemeWrapperTheme());
        for (int i = 0; i < QKV_COLOR_COUNT; i++)
            EXPECT_EQ(c.expected[i], mgr.GetColor(i)) << "index " << i;
        ExpectGradients(mgr, c.gradients, kClassicFactors);
        // -1 marks an index for which the theme supplies no colour; the classic theme supplies
        // none.
        for (int i = 0; i < QKV_COLOR_COUNT; i++)
            EXPECT_EQ((COLORREF)-1, mgr.GetLunaColor(i)) << "luna " << i;
    }
}

TEST_F(ColorManagerTest, OverridesFeedTheDerivedColoursAndSurviveRefresh)
{
    CQKVColorManager mgr;
    // Set before the first refresh over the scheme, so that the derived colours are computed from
    // the override and not from the scheme's 0xC0C0C0.
    mgr.SetColor(COLOR_BTNFACE, 0xD8E9EC);
    UseScheme(mgr, kClassic);
    // The face override is what the blends read: 30 = B(window, 0xD8E9EC, 165) moved close to the
    // face, 41 = B(face, window, 143), 22 = face + 15, 48 = the lighter face.
    EXPECT_EQ(0xD8E9ECu, mgr.GetColor(COLOR_BTNFACE));
    EXPECT_EQ(0xC0C0C0u, mgr.GetStandardColor(COLOR_BTNFACE));
    // Blue channel: (255 * 165 + 216 * 835 + 500) / 1000 = 222 = 0xDE. The distance to the face is
    // small enough here, so the blend stays as computed.
    EXPECT_EQ(0xDEEDEFu, mgr.GetColor(30));
    EXPECT_EQ(0xF9FCFCu, mgr.GetColor(41));
    // The scheme's shadow 0x808080 still takes part, so this differs from the beige table's
    // 0xD2E3E6: nine parts face and one part shadow give (216 * 90 + 128 * 10 + 50) / 100 = 207 =
    // 0xCF for blue.
    EXPECT_EQ(0xCFDFE1u, mgr.GetColor(42));
    EXPECT_EQ(0xE7F8FBu, mgr.GetColor(22));
    // Red, the brightest channel at 236, can only rise to 255, and the others are scaled by the
    // same 255 / 236 to keep the hue: 216 becomes 233 = 0xE9 and 233 becomes 251 = 0xFB.
    EXPECT_EQ(0xE9FBFFu, mgr.GetColor(48));
    ExpectGradient(mgr.grcGradient2, 0xD8E9EC, 0xF7FAFB, 0.5f, "gradient 2");

    const int rgIndices[] = {40, 44};
    const COLORREF rgColors[] = {0x010101, 0x020202};
    mgr.SetColors(2, rgIndices, rgColors);
    mgr.RefreshColors();
    EXPECT_EQ(0x010101u, mgr.GetColor(40));
    EXPECT_EQ(0x020202u, mgr.GetColor(44));
    // 58 copies the effective 40, 60 its computed entry.
    EXPECT_EQ(0x010101u, mgr.GetColor(58));
    EXPECT_EQ(mgr.GetStandardColor(40), mgr.GetColor(60));
    EXPECT_NE(0x010101u, mgr.GetColor(60));
    mgr.ResetCustomColors();
    EXPECT_EQ(0xC0C0C0u, mgr.GetColor(COLOR_BTNFACE));
}

TEST_F(ColorManagerTest, LowResolutionDisplayStopsAfterTheDefaults)
{
    // Even with a recognised style, an 8-bit display is classic: no blends, 22 stays the system's,
    // gradients 2 and 4 are solid button face.
    g_style.bActive = TRUE;
    g_style.strFile = L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";
    g_style.strScheme = L"NormalColor";
    CQKVColorManager::SetLowResolutionOverride(TRUE);
    CQKVColorManager mgr;
    UseScheme(mgr, kBeige);
    EXPECT_EQ(qkvWinThemeClassic, mgr.GetWinThemeWrapperTheme());
    EXPECT_EQ(qkvWinThemeClassic, mgr.GetCurrentSystemTheme());
    // Where the full beige table has blends, plain colours are expected: 30 is the face itself
    // instead of 0xDEEDEF, and 22 is 0xF1EFE2 instead of 0xE7F8FB.
    const COLORREF expected[QKV_COLOR_COUNT] = {
        0x000000, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
        0xC0C0C0, 0xC0C0C0, 0x808080, 0xC56A31, 0xFFFFFF, 0xD8E9EC, 0x99A8AC, 0xACA899, 0x000000, 0xC0C0C0,
        0xFFFFFF, 0x000000, 0xF1EFE2, 0x000000, 0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x800000,
        0xD8E9EC, 0xFFFFFF, 0xC56A31, 0xC56A31, 0x99A8AC, 0xACA899, 0xFFFFFF, 0xC56A31, 0x99A8AC, 0x99A8AC,
        0x99A8AC, 0xFFFFFF, 0x99A8AC, 0x99A8AC, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x99A8AC, 0xFFFFFF,
        0xC56A31, 0xD8E9EC, 0x99A8AC, 0xD8E9EC, 0x99A8AC, 0xD8E9EC, 0xD8E9EC, 0x99A8AC, 0xACA899, 0x000000,
        0x99A8AC, 0x99A8AC, 0x000000};
    for (int i = 0; i < QKV_COLOR_COUNT; i++)
        EXPECT_EQ(expected[i], mgr.GetColor(i)) << "index " << i;
    // Only the dark end of gradient 2 and the light end of gradient 4 differ from the full beige
    // table; gradients 5 to 7 are blended here as well.
    const COLORREF gradients[7][2] = {{0x99A8AC, 0x99A8AC}, {0xD8E9EC, 0xD8E9EC}, {0xD8E9EC, 0x99A8AC},
                                      {0xD8E9EC, 0xD8E9EC}, {0xF9FCFC, 0xDBEBED}, {0xEFF6F7, 0xD5E6E9},
                                      {0xF9FBFC, 0xEFF6F7}};
    ExpectGradients(mgr, gradients, kClassicFactors);
}

// ---------------------------------------------------------------------------------------------------------------
// Themes

TEST_F(ColorManagerTest, DetectionFromTheStyleFileAndColourScheme)
{
    struct Case
    {
        BOOL bActive;
        const wchar_t* pszFile;
        const wchar_t* pszScheme;
        BOOL bRoyale, bAero;
        // The qkvWinTheme values as plain numbers: 0 is classic, 1 Luna blue. File and scheme are
        // matched without regard to case, and a Luna file with an unknown scheme such as Teal
        // falls back to 0.
        int nExpected;
    } cases[] = {
        {TRUE, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor", TRUE, TRUE, 1},
        {TRUE, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"HomeStead", TRUE, TRUE, 2},
        {TRUE, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"Metallic", TRUE, TRUE, 3},
        {TRUE, L"c:\\styles\\WinXP.Luna.vzstyles", L"metallic", TRUE, TRUE, 3},
        {TRUE, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"Teal", TRUE, TRUE, 0},
        {TRUE, L"C:\\WINDOWS\\Resources\\Themes\\Royale\\Royale.msstyles", L"NormalColor", TRUE, TRUE, 4},
        {TRUE, L"c:\\styles\\winxp.royale.vzstyles", L"NormalColor", TRUE, TRUE, 4},
        {TRUE, L"C:\\WINDOWS\\Resources\\Themes\\Royale\\Royale.msstyles", L"NormalColor", FALSE, TRUE, 0},
        {TRUE, L"C:\\Windows\\Resources\\Themes\\Aero\\Aero.msstyles", L"NormalColor", TRUE, TRUE, 5},
        {TRUE, L"C:\\Windows\\Resources\\Themes\\Aero\\Aero.msstyles", L"NormalColor", TRUE, FALSE, 0},
        {TRUE, L"C:\\windows\\resources\\themes\\light\\light.msstyles", L"Blue", TRUE, TRUE, 0},
        {FALSE, L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor", TRUE, TRUE, 0},
    };
    for (const Case& c : cases)
    {
        g_style.bActive = c.bActive;
        g_style.strFile = c.pszFile;
        g_style.strScheme = c.pszScheme;
        CQKVColorManager mgr;
        mgr.EnableRoyaleDetection(c.bRoyale);
        mgr.EnableAeroDetection(c.bAero);
        mgr.RefreshColors();
        EXPECT_EQ(c.nExpected, mgr.GetWinThemeWrapperTheme()) << c.pszFile << " " << c.pszScheme;
        EXPECT_EQ(c.nExpected, mgr.GetCurrentSystemTheme());
        // GetThemeFromNames is given names only. The inactive row has the names of Luna blue, so
        // there its answer need not be the 0 that the manager reports.
        if (c.bActive)
        {
            EXPECT_EQ(c.nExpected, mgr.GetThemeFromNames(c.pszFile, c.pszScheme));
        }
    }

    // A failing name query is classic too.
    g_style.bActive = TRUE;
    // The names would match Luna blue, so classic can only come from the failed query.
    g_style.bNameFails = TRUE;
    g_style.strFile = L"Luna.msstyles";
    g_style.strScheme = L"NormalColor";
    CQKVColorManager mgr;
    EXPECT_EQ(qkvWinThemeClassic, mgr.GetWinThemeWrapperTheme());
}

TEST_F(ColorManagerTest, LunaBlueGivesItsTableGradientsAndTreeBorder)
{
    g_style.bActive = TRUE;
    g_style.strFile = L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";
    g_style.strScheme = L"NormalColor";
    CQKVColorManager mgr;
    UseScheme(mgr, kClassic);
    ASSERT_EQ(qkvWinThemeLunaBlue, mgr.GetCurrentSystemTheme());

    const struct
    {
        int nIndex;
        COLORREF clr;
    } luna[] = {{38, 0x764127}, {39, 0xCB8C6A}, {40, 0xD0966D}, {41, 0xF6F6F6}, {43, 0x962D00},
                {31, 0xC2EEFF}, {32, 0x800000}, {50, 0x800000}, {37, 0x800000}, {33, 0x3E80FE},
                {36, 0x6FC0FF}, {30, 0xF5BE9E}, {47, 0x000000}, {59, 0x361E16}};
    // Counting the entries that are not -1 catches a colour set at an index outside the list.
    // Black, as at 47, counts as set.
    int nSet = 0;
    for (const auto& e : luna)
        EXPECT_EQ(e.clr, mgr.GetLunaColor(e.nIndex)) << e.nIndex;
    for (int i = 0; i < QKV_COLOR_COUNT; i++)
        nSet += mgr.GetLunaColor(i) != (COLORREF)-1;
    EXPECT_EQ(14, nSet);

    const COLORREF gradients[7][2] = {{0xD68759, 0x962D00}, {0xF5BE9E, 0xFADAC4}, {0xD68759, 0x962D00},
                                      {0xFEECDD, 0xE2A981}, {0xFFEFE3, 0xE4AD87}, {0xF6DDCB, 0xDCA179},
                                      {0xFFEFE3, 0xE7B593}};
    const float factors[7] = {0.5f, 0.5f, 0.5f, 0.75f, 0.5f, 0.5f, 0.5f};
    ExpectGradients(mgr, gradients, factors);
    // Under the classic theme 54 is the button shadow 0x808080; here it takes a theme colour, the
    // same 0x962D00 as Luna index 43.
    EXPECT_EQ(0x962D00u, mgr.GetColor(54));

    // The derived colours do not depend on the style.
    EXPECT_EQ(0xCACACAu, mgr.GetColor(30));
    // 57 is the tree view's border colour from the style.
    EXPECT_EQ(L"TREEVIEW", g_style.strOpenedClass);
    EXPECT_EQ(0, g_style.nPart);
    EXPECT_EQ(0, g_style.nState);
    EXPECT_EQ(3801, g_style.nProp);
    EXPECT_EQ(0x00ABCDEFu, mgr.GetColor(57));

    // The highlight gradients are the constructor's, whatever the style.
    ExpectGradient(mgr.grcHighlightChecked, 0x8CD5FF, 0x55ADFF, 0.5f, "checked");
    ExpectGradient(mgr.grcHighlightPushed, 0x4B8EFE, 0x8BCFFF, 0.5f, "pushed");
    ExpectGradient(mgr.grcHighlightHot, 0xC8F2FF, 0x97D4FF, 0.5f, "hot");
}

TEST_F(ColorManagerTest, SelectedThemesUseTheirColumns)
{
    struct Case
    {
        int nSelection;
        COLORREF clrLuna30, clrGradient1Light, clrGradient4Dark, clr54;
        // Helps to tell the tables apart: olive has 0.3 and silver 0.75. The Royale and Aero rows
        // repeat Luna blue's figures from the test above, so the three themes share these values.
        float fGradient5Factor;
    } cases[] = {
        {qkvWinThemeLunaOlive, 0xA7D9D9, 0x82C0AF, 0x91C6B7, 0x588060, 0.3f},
        {qkvWinThemeLunaSilver, 0xE5D7D7, 0xBFA7A8, 0xB79B9C, 0x947C7C, 0.75f},
        {qkvWinThemeRoyale, 0xF5BE9E, 0xD68759, 0xE2A981, 0x962D00, 0.5f},
        {qkvWinThemeAero, 0xF5BE9E, 0xD68759, 0xE2A981, 0x962D00, 0.5f},
    };
    for (const Case& c : cases)
    {
        CQKVColorManager mgr;  // the style library reports no style
        mgr.SetCurrentSystemTheme(c.nSelection);
        UseScheme(mgr, kClassic);
        // Selection and detection are kept apart: the wrapper's theme stays what the style library
        // reports, while GetCurrentSystemTheme returns the choice.
        EXPECT_EQ(qkvWinThemeClassic, mgr.GetWinThemeWrapperTheme());
        EXPECT_EQ(c.nSelection, mgr.GetCurrentSystemTheme());
        EXPECT_EQ(c.clrLuna30, mgr.GetLunaColor(30)) << c.nSelection;
        EXPECT_EQ(c.clrGradient1Light, (COLORREF)mgr.grcGradient1.clrLight) << c.nSelection;
        EXPECT_EQ(c.clrGradient4Dark, (COLORREF)mgr.grcGradient4.clrDark) << c.nSelection;
        EXPECT_FLOAT_EQ(c.fGradient5Factor, mgr.grcGradient5.fGradientFactor) << c.nSelection;
        EXPECT_EQ(c.clr54, mgr.GetColor(54)) << c.nSelection;
        // No style library answer: the tree border stays button shadow.
        EXPECT_EQ(0x808080u, mgr.GetColor(57));
    }

    // Selecting "system" follows the detected theme again.
    CQKVColorManager mgr;
    // This value is a request and not a theme of its own: the getter answers with the detected
    // theme, classic here, and not with qkvWinThemeSystem.
    mgr.SetCurrentSystemTheme(qkvWinThemeSystem);
    EXPECT_EQ(qkvWinThemeClassic, mgr.GetCurrentSystemTheme());
}

TEST_F(ColorManagerTest, LunaColoursOffKeepsClassicGradientsButReportsTheTheme)
{
    g_style.bActive = TRUE;
    g_style.strFile = L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";
    g_style.strScheme = L"NormalColor";
    CQKVColorManager mgr;
    // Set before UseScheme, so that its refresh already leaves out the theme's colours.
    mgr.SetLunaColorsDisabled(TRUE);
    UseScheme(mgr, kClassic);
    EXPECT_TRUE(mgr.IsLunaColorsDisabled());
    EXPECT_EQ(qkvWinThemeLunaBlue, mgr.GetCurrentSystemTheme());
    for (int i = 0; i < QKV_COLOR_COUNT; i++)
        EXPECT_EQ((COLORREF)-1, mgr.GetLunaColor(i)) << i;
    const COLORREF gradients[7][2] = {{0x808080, 0x808080}, {0xC0C0C0, 0xF1F1F1}, {0xC0C0C0, 0x808080},
                                      {0xF2F2F2, 0xC0C0C0}, {0xF6F6F6, 0xC4C4C4}, {0xE6E6E6, 0xBDBDBD},
                                      {0xF5F5F5, 0xE5E5E5}};
    ExpectGradients(mgr, gradients, kClassicFactors);
    EXPECT_EQ(0x808080u, mgr.GetColor(54));
}

// ---------------------------------------------------------------------------------------------------------------
// The process-wide manager on the real system

TEST(ColorManagerSystem, ProcessWideManagerUsesTheSystemColours)
{
    // No fixture here: the real system is the source, as TearDown withdrew the fakes after each
    // earlier test. The manager is one shared object, so this test changes none of its settings.
    CQKVColorManager* pMgr = QKVGetColorManager();
    ASSERT_NE(nullptr, pMgr);
    EXPECT_EQ(pMgr, QKVGetColorManager());
    QKVRefreshColors();

    // The desktop's style (if any) is none of the named ones.
    EXPECT_EQ(qkvWinThemeClassic, pMgr->GetWinThemeWrapperTheme());
    EXPECT_EQ(qkvWinThemeClassic, pMgr->GetCurrentSystemTheme());
    EXPECT_EQ(0u, pMgr->GetColor(0));
    BOOL bLowResolution = CQKVColorManager::IsLowResolution();
    // COLOR_MENUHILIGHT is 29, the last system colour. Index 0 is left out because the manager
    // answers 0 for it, whatever the system has there.
    for (int i = 1; i <= COLOR_MENUHILIGHT; i++)
    {
        // Index 22 is replaced by the lightened face, which is checked separately below; a
        // low-resolution display keeps the system's value, so there it takes part in the
        // comparison.
        if (i != COLOR_3DLIGHT || bLowResolution)
        {
            EXPECT_EQ(::GetSysColor(i), pMgr->GetColor(i)) << i;
        }
    }
    if (!bLowResolution)
    {
        COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE);
        // c + 15 is computed as int, so it does not wrap: 0xF8 gives 263, which is cut to 255.
        auto lighter = [](BYTE c) { return c + 15 > 255 ? 255 : c + 15; };
        EXPECT_EQ(RGB(lighter(GetRValue(clrFace)), lighter(GetGValue(clrFace)), lighter(GetBValue(clrFace))),
                  pMgr->GetColor(COLOR_3DLIGHT));
    }
    // With the classic theme gradient 1 starts from the shadow and gradient 3 from the face; both
    // hold at low resolution too, so no case distinction is needed.
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), (COLORREF)pMgr->grcGradient1.clrLight);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), (COLORREF)pMgr->grcGradient3.clrLight);
    EXPECT_EQ(0x8CD5FFu, (COLORREF)pMgr->grcHighlightChecked.clrLight);
}
