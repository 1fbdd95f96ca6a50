#include "common/QKVColorManager.h"

#include "common/QKVWinThemeWrapper.h"

#include <math.h>
#include <wchar.h>

namespace
{
// -1: ask the display; 0/1: the answer IsLowResolution(NULL) gives.
int g_nLowResolutionOverride = -1;
// The BITSPIXEL of the display's DCs, asked of the first one; 0 until then, and again after a refresh.
int g_nDisplayBitsPixel = 0;

// A colour in the weighted space whose axes span 0-195 (red), 0-390 (green) and 0-65 (blue), so that
// distances follow how different two colours look rather than how their bytes differ.
struct WeightedColor
{
    double r, g, b;
};

const double kAxisR = 195.0, kAxisG = 390.0, kAxisB = 65.0;

WeightedColor ToWeighted(COLORREF clr)
{
    WeightedColor w;
    w.r = GetRValue(clr) * kAxisR / 255.0;
    w.g = GetGValue(clr) * kAxisG / 255.0;
    w.b = GetBValue(clr) * kAxisB / 255.0;
    return w;
}

double Clamp(double d, double dMax)
{
    return d < 0.0 ? 0.0 : (d > dMax ? dMax : d);
}

int ToChannel(double d, double dAxis)
{
    int n = (int)(Clamp(d, dAxis) * 255.0 / dAxis + 0.5);
    return n < 0 ? 0 : (n > 255 ? 255 : n);
}

COLORREF FromWeighted(const WeightedColor& w)
{
    return RGB(ToChannel(w.r, kAxisR), ToChannel(w.g, kAxisG), ToChannel(w.b, kAxisB));
}

double Dot(const WeightedColor& a, const WeightedColor& b)
{
    return a.r * b.r + a.g * b.g + a.b * b.b;
}

double Length(const WeightedColor& w)
{
    return sqrt(Dot(w, w));
}

WeightedColor Reflect(const WeightedColor& w)
{
    WeightedColor m = {kAxisR - w.r, kAxisG - w.g, kAxisB - w.b};
    return m;
}

double DistanceSquared(COLORREF clrA, COLORREF clrB)
{
    WeightedColor a = ToWeighted(clrA), b = ToWeighted(clrB);
    double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// A tolerance for a reference colour: dark references need up to twice the distance to read as
// different.
double ScaleTolerance(double dTolerance, COLORREF clrReference)
{
    int nBrightness = (int)Length(ToWeighted(clrReference));
    int nTolerance = (int)dTolerance;
    double dBrightness = nBrightness < 220 ? nBrightness : 220;
    return (2.0 - dBrightness / 220.0) * nTolerance;
}

BYTE MaxChannel(COLORREF clr)
{
    BYTE m = GetRValue(clr);
    if (GetGValue(clr) > m)
        m = GetGValue(clr);
    if (GetBValue(clr) > m)
        m = GetBValue(clr);
    return m;
}

COLORREF ScaleChannels(COLORREF clr, int nNumerator, int nDenominator)
{
    return RGB(GetRValue(clr) * nNumerator / nDenominator, GetGValue(clr) * nNumerator / nDenominator,
               GetBValue(clr) * nNumerator / nDenominator);
}

// The Luna colours: index, then the blue, olive and silver values.
struct LunaEntry
{
    int nIndex;
    COLORREF clr[3];
};

const LunaEntry g_rgLuna[] = {
    {38, {0x764127, 0x335E51, 0x755454}}, {39, {0xCB8C6A, 0x588060, 0x8F6D6E}},
    {40, {0xD0966D, 0x7AAE9F, 0xBEA7A8}}, {41, {0xF6F6F6, 0xEEF4F4, 0xFFFAFD}},
    {43, {0x962D00, 0x5E8D75, 0x947C7C}}, {31, {0xC2EEFF, 0xC2EEFF, 0xC2EEFF}},
    {32, {0x800000, 0x385D3F, 0x6F4B4B}}, {50, {0x800000, 0x385D3F, 0x6F4B4B}},
    {37, {0x800000, 0x385D3F, 0x6F4B4B}}, {33, {0x3E80FE, 0x3E80FE, 0x3E80FE}},
    {36, {0x6FC0FF, 0x6FC0FF, 0x6FC0FF}}, {30, {0xF5BE9E, 0xA7D9D9, 0xE5D7D7}},
    {47, {0x000000, 0x000000, 0x000000}}, {59, {0x361E16, 0x19221F, 0x292024}},
};

// The column of the Luna and gradient tables for a theme; -1 for the classic formulas.
int LunaColumn(int nTheme)
{
    switch (nTheme)
    {
    case qkvWinThemeLunaBlue:
    case qkvWinThemeRoyale:
    case qkvWinThemeAero:
        return 0;
    case qkvWinThemeLunaOlive:
        return 1;
    case qkvWinThemeLunaSilver:
        return 2;
    default:
        return -1;
    }
}

// One themed gradient row: light, dark, factor for blue, olive, silver.
struct GradientRow
{
    COLORREF clrLight, clrDark;
    float fFactor;
};

const GradientRow g_rgGradients[7][3] = {
    {{0xD68759, 0x962D00, 0.5f}, {0x82C0AF, 0x447A63, 0.5f}, {0xBFA7A8, 0x916F70, 0.5f}},
    {{0xF5BE9E, 0xFADAC4, 0.5f}, {0xA7D9D9, 0xE4F1F2, 0.5f}, {0xE5D7D7, 0xF7F3F3, 0.5f}},
    {{0xD68759, 0x962D00, 0.5f}, {0x6F8E78, 0x435B49, 0.5f}, {0xBFA7A8, 0x977677, 0.5f}},
    {{0xFEECDD, 0xE2A981, 0.75f}, {0xDEF7F4, 0x91C6B7, 0.3f}, {0xFFF9F9, 0xB79B9C, 0.75f}},
    {{0xFFEFE3, 0xE4AD87, 0.5f}, {0xEDFFFF, 0x92C7B8, 0.3f}, {0xFFF9F9, 0xB99D9F, 0.75f}},
    {{0xF6DDCB, 0xDCA179, 0.5f}, {0xD1E6E6, 0x78B4A4, 0.3f}, {0xE2D7D7, 0x9E7E80, 0.75f}},
    {{0xFFEFE3, 0xE7B593, 0.5f}, {0xD5F0EC, 0x9FCEC2, 0.5f}, {0xF1E7E9, 0xCDB9BA, 0.5f}},
};

const COLORREF g_rgIndex54[3] = {0x962D00, 0x588060, 0x947C7C};

const int kBorderColorProperty = 3801;  // TMT_BORDERCOLOR

void LowerInto(LPCWSTR psz, WCHAR* pszOut, size_t cchOut)
{
    size_t i = 0;
    for (; psz != NULL && psz[i] != 0 && i + 1 < cchOut; i++)
        pszOut[i] = (WCHAR)towlower(psz[i]);
    pszOut[i] = 0;
}
} // namespace

CQKVColorManager::CQKVColorManager()
    : m_bDetectRoyaleTheme(TRUE), m_bDetectAeroTheme(TRUE), m_bLunaColorsDisabled(FALSE), m_pfnGetSysColor(NULL),
      m_systemTheme(qkvWinThemeDetected), m_winThemeWrapperTheme(qkvWinThemeClassic)
{
    for (int i = 0; i < QKV_COLOR_COUNT; i++)
    {
        m_arrStandardColor[i] = 0;
        m_arrCustomColor[i] = (COLORREF)-1;
        m_arrLunaColor[i] = (COLORREF)-1;
    }

    RefreshColors();

    grcHighlightChecked.SetStandardValue(0x8CD5FF, 0x55ADFF);
    grcHighlightPushed.SetStandardValue(0x4B8EFE, 0x8BCFFF);
    grcHighlightHot.SetStandardValue(0xC8F2FF, 0x97D4FF);
}

CQKVColorManager::~CQKVColorManager()
{
}

COLORREF CQKVColorManager::GetStandardColor(int nIndex) const
{
    return nIndex >= 0 && nIndex < QKV_COLOR_COUNT ? m_arrStandardColor[nIndex] : (COLORREF)-1;
}

COLORREF CQKVColorManager::GetLunaColor(int nIndex) const
{
    return nIndex >= 0 && nIndex < QKV_COLOR_COUNT ? m_arrLunaColor[nIndex] : (COLORREF)-1;
}

void CQKVColorManager::SetColor(int nIndex, COLORREF clr)
{
    if (nIndex >= 0 && nIndex < QKV_COLOR_COUNT)
        m_arrCustomColor[nIndex] = clr;
}

void CQKVColorManager::SetColors(int cElements, const int* pIndices, const COLORREF* pColors)
{
    if (pIndices == NULL || pColors == NULL)
        return;
    for (int i = 0; i < cElements; i++)
        SetColor(pIndices[i], pColors[i]);
}

void CQKVColorManager::ResetCustomColors()
{
    for (int i = 0; i < QKV_COLOR_COUNT; i++)
        m_arrCustomColor[i] = (COLORREF)-1;
}

int CQKVColorManager::GetCurrentSystemTheme() const
{
    if (m_systemTheme == qkvWinThemeDetected || m_systemTheme == qkvWinThemeSystem)
        return m_winThemeWrapperTheme;
    return m_systemTheme;
}

// ---------------------------------------------------------------------------------------------------------------
// Colour arithmetic

COLORREF CQKVColorManager::BlendColors(COLORREF clrA, COLORREF clrB, int nWeight)
{
    int d = nWeight < 100 ? 100 : 1000;
    int r = (GetRValue(clrA) * nWeight + GetRValue(clrB) * (d - nWeight) + d / 2) / d;
    int g = (GetGValue(clrA) * nWeight + GetGValue(clrB) * (d - nWeight) + d / 2) / d;
    int b = (GetBValue(clrA) * nWeight + GetBValue(clrB) * (d - nWeight) + d / 2) / d;
    return RGB(r, g, b);
}

BOOL CQKVColorManager::IsLowResolution(HDC hDC)
{
    // A test's display of that depth; its memory DCs answer for it as well.
    if (g_nLowResolutionOverride >= 0)
        return g_nLowResolutionOverride != 0;
    if (hDC != NULL)
    {
        // Asking a DC of the display for BITSPIXEL costs a round trip to the display under Wine (some fifty
        // microseconds), and drawing asks for every fill; every DC of the display, its memory DCs included,
        // answers with the display's depth, which is asked once. Other devices (printers) are asked each time.
        int nBits;
        if (::GetDeviceCaps(hDC, TECHNOLOGY) == DT_RASDISPLAY)
        {
            if (g_nDisplayBitsPixel == 0)
                g_nDisplayBitsPixel = ::GetDeviceCaps(hDC, BITSPIXEL);
            nBits = g_nDisplayBitsPixel;
        }
        else
        {
            nBits = ::GetDeviceCaps(hDC, BITSPIXEL);
        }
        return nBits >= 1 && nBits <= 8;
    }

    HWND hWndDesktop = ::GetDesktopWindow();
    HDC hDCDesktop = ::GetDC(hWndDesktop);
    if (hDCDesktop == NULL)
        return FALSE;
    int nBits = ::GetDeviceCaps(hDCDesktop, BITSPIXEL);
    ::ReleaseDC(hWndDesktop, hDCDesktop);
    return nBits >= 1 && nBits <= 8;
}

void CQKVColorManager::SetLowResolutionOverride(int nOverride)
{
    g_nLowResolutionOverride = nOverride;
}

float CQKVColorManager::ColorDistance(COLORREF clrA, COLORREF clrB)
{
    return (float)sqrt(DistanceSquared(clrA, clrB));
}

BOOL CQKVColorManager::IsColorDistanceGreater(COLORREF clrA, COLORREF clrB, BOOL bRelative, double dTolerance)
{
    if (bRelative)
        dTolerance = ScaleTolerance(dTolerance, clrA);
    return DistanceSquared(clrA, clrB) > dTolerance * dTolerance;
}

COLORREF CQKVColorManager::MoveColorAway(COLORREF clrA, COLORREF clrB, double dTolerance)
{
    double d = ScaleTolerance(dTolerance, clrA);
    WeightedColor a = ToWeighted(clrA), b = ToWeighted(clrB);
    double dBrightA = Length(a), dBrightB = Length(b);

    // Push towards black when there is room below a, else towards white (by reflecting the space).
    BOOL bFromBlack = (dBrightA < dBrightB ? 442.0 - d : d) < dBrightA;
    if (!bFromBlack)
    {
        a = Reflect(a);
        b = Reflect(b);
    }

    double u = Length(b);
    if (u < 0.001)
        u = 0.001;
    double p = Dot(a, b) / u;        // projection of a on the ray through b
    double e2 = Dot(a, a) - p * p;   // squared distance of a from that ray
    if (e2 < 0.0)
        e2 = 0.0;
    double dRoot = d * d - e2;
    // When the ray never comes within d of a, the nearest point on it is the best there is.
    double s = p - (dRoot > 0.0 ? sqrt(dRoot) : 0.0);

    WeightedColor n = {b.r * s / u, b.g * s / u, b.b * s / u};
    if (!bFromBlack)
        n = Reflect(n);
    return FromWeighted(n);
}

COLORREF CQKVColorManager::MoveColorTowards(COLORREF clrA, COLORREF clrB, double dTolerance)
{
    double k = ScaleTolerance(dTolerance, clrA);
    WeightedColor a = ToWeighted(clrA), b = ToWeighted(clrB);
    double dDistance = sqrt(DistanceSquared(clrA, clrB));
    if (dDistance <= 0.0)
        return clrB;
    double f = (dDistance - k) / dDistance;
    WeightedColor n = {b.r + (a.r - b.r) * f, b.g + (a.g - b.g) * f, b.b + (a.b - b.b) * f};
    return FromWeighted(n);
}

// ---------------------------------------------------------------------------------------------------------------
// Theme detection

int CQKVColorManager::GetThemeFromNames(LPCWSTR lpszThemeFile, LPCWSTR lpszColorScheme) const
{
    WCHAR szFile[MAX_PATH], szScheme[MAX_PATH];
    LowerInto(lpszThemeFile, szFile, MAX_PATH);
    LowerInto(lpszColorScheme, szScheme, MAX_PATH);

    if (wcsstr(szFile, L"luna.msstyles") != NULL || wcsstr(szFile, L"winxp.luna.vzstyles") != NULL)
    {
        if (wcscmp(szScheme, L"normalcolor") == 0)
            return qkvWinThemeLunaBlue;
        if (wcscmp(szScheme, L"homestead") == 0)
            return qkvWinThemeLunaOlive;
        if (wcscmp(szScheme, L"metallic") == 0)
            return qkvWinThemeLunaSilver;
    }
    if (m_bDetectRoyaleTheme &&
        (wcsstr(szFile, L"royale.msstyles") != NULL || wcsstr(szFile, L"winxp.royale.vzstyles") != NULL))
        return qkvWinThemeRoyale;
    if (m_bDetectAeroTheme && wcsstr(szFile, L"aero.msstyles") != NULL)
        return qkvWinThemeAero;
    return qkvWinThemeClassic;
}

int CQKVColorManager::DetectWinTheme(BOOL bLowResolution) const
{
    CQKVWinThemeWrapper wrapper;
    if (bLowResolution || !wrapper.IsThemeActive())
        return qkvWinThemeClassic;

    WCHAR szFile[MAX_PATH], szScheme[MAX_PATH];
    szFile[0] = szScheme[0] = 0;
    if (FAILED(wrapper.GetCurrentThemeName(szFile, MAX_PATH, szScheme, MAX_PATH, NULL, 0)))
        return qkvWinThemeClassic;
    szFile[MAX_PATH - 1] = szScheme[MAX_PATH - 1] = 0;
    return GetThemeFromNames(szFile, szScheme);
}

// ---------------------------------------------------------------------------------------------------------------
// Refresh

void CQKVColorManager::RefreshLunaColors()
{
    int nTheme = m_bLunaColorsDisabled ? qkvWinThemeClassic : GetCurrentSystemTheme();
    int nColumn = LunaColumn(nTheme);

    for (int i = 0; i < QKV_COLOR_COUNT; i++)
        m_arrLunaColor[i] = (COLORREF)-1;
    if (nColumn < 0)
        return;
    for (const LunaEntry& entry : g_rgLuna)
        m_arrLunaColor[entry.nIndex] = entry.clr[nColumn];
}

// The shared gradients: from the Luna (or Aero) table for the current scheme, else blends of the system's
// face, shadow and window colours. On a low-colour display the two light gradients are plain face colour,
// since their subtle steps would dither.
void CQKVColorManager::RefreshGradientColors(BOOL bLowResolution)
{
    int nTheme = m_bLunaColorsDisabled ? qkvWinThemeClassic : GetCurrentSystemTheme();
    int nColumn = LunaColumn(nTheme);

    COLORREF clrFace = GetColor(COLOR_BTNFACE);
    COLORREF clrShadow = GetColor(COLOR_BTNSHADOW);
    COLORREF clrWindow = GetColor(COLOR_WINDOW);

    CQKVPaintManagerColorGradient* rgGradients[7] = {&grcGradient1, &grcGradient2, &grcGradient3, &grcGradient4,
                                                     &grcGradient5, &grcGradient6, &grcGradient7};
    if (nColumn >= 0)
    {
        for (int i = 0; i < 7; i++)
        {
            const GradientRow& row = g_rgGradients[i][nColumn];
            rgGradients[i]->SetStandardValue(row.clrLight, row.clrDark, row.fFactor);
        }
        m_arrStandardColor[54] = g_rgIndex54[nColumn];
    }
    else
    {
        grcGradient1.SetStandardValue(clrShadow, clrShadow);
        grcGradient2.SetStandardValue(clrFace, BlendColors(clrFace, clrWindow, 215));
        grcGradient3.SetStandardValue(clrFace, clrShadow);
        grcGradient4.SetStandardValue(BlendColors(clrFace, clrWindow, 205), clrFace);
        grcGradient5.SetStandardValue(BlendColors(clrFace, clrWindow, 145), BlendColors(clrFace, clrWindow, 93));
        grcGradient6.SetStandardValue(BlendColors(clrFace, clrWindow, 40), BlendColors(clrFace, clrShadow, 95));
        grcGradient7.SetStandardValue(BlendColors(clrFace, clrWindow, 165), BlendColors(clrFace, clrWindow, 42));
    }

    if (bLowResolution)
    {
        grcGradient2.SetStandardValueSolid(clrFace);
        grcGradient4.SetStandardValueSolid(clrFace);
    }
}

// Rebuilds the whole colour table from the system colours: the system entries first, then the toolkit's
// derived shades (faces, borders, highlights) blended from them. Low-colour displays stop at the plain
// defaults; otherwise colours too close to their background are pushed away from it, and the tree
// border comes from the visual style where there is one.
void CQKVColorManager::RefreshColors()
{
    COLORREF* arr = m_arrStandardColor;
    // The display may have changed its depth since it was asked.
    g_nDisplayBitsPixel = 0;

    BOOL bLowResolution = IsLowResolution();
    m_winThemeWrapperTheme = DetectWinTheme(bLowResolution);

    // System colours.
    arr[0] = 0;
    for (int i = 1; i <= COLOR_MENUHILIGHT; i++)
        arr[i] = m_pfnGetSysColor != NULL ? m_pfnGetSysColor(i) : ::GetSysColor(i);

    const COLORREF clrWindow = GetColor(COLOR_WINDOW);
    const COLORREF clrHighlight = GetColor(COLOR_HIGHLIGHT);
    const COLORREF clrHighlightText = GetColor(COLOR_HIGHLIGHTTEXT);
    const COLORREF clrFace = GetColor(COLOR_BTNFACE);
    const COLORREF clrShadow = GetColor(COLOR_BTNSHADOW);
    const COLORREF clrGrayText = GetColor(COLOR_GRAYTEXT);
    const COLORREF clrButtonText = GetColor(COLOR_BTNTEXT);

    // Derived defaults.
    arr[30] = clrFace;
    arr[31] = clrWindow;
    arr[32] = clrHighlight;
    arr[33] = clrHighlight;
    arr[34] = clrShadow;
    arr[35] = clrGrayText;
    arr[36] = clrWindow;
    arr[37] = clrHighlight;
    arr[38] = arr[39] = arr[40] = clrShadow;
    arr[41] = clrWindow;
    arr[42] = arr[43] = clrShadow;
    arr[44] = GetColor(COLOR_WINDOWTEXT);
    arr[45] = GetColor(COLOR_MENUTEXT);
    arr[46] = clrButtonText;
    arr[47] = clrHighlightText;
    arr[48] = clrShadow;
    arr[49] = clrHighlightText;
    arr[50] = clrHighlight;
    arr[51] = clrFace;
    arr[52] = clrShadow;
    arr[53] = clrFace;
    arr[54] = clrShadow;
    arr[55] = arr[56] = clrFace;
    arr[57] = clrShadow;
    arr[58] = clrGrayText;
    arr[59] = GetColor(0);
    arr[60] = arr[61] = clrShadow;

    RefreshLunaColors();

    if (bLowResolution)
    {
        RefreshGradientColors(TRUE);
        return;
    }

    BOOL bHighContrast = (clrFace == RGB(0, 0, 0) && clrButtonText == RGB(255, 255, 255)) ||
                         (clrFace == RGB(255, 255, 255) && clrButtonText == RGB(0, 0, 0));
    if (bHighContrast)
    {
        arr[31] = arr[36] = arr[50] = clrHighlight;
        arr[45] = clrHighlightText;
        arr[32] = arr[37] = arr[38] = arr[43] = clrButtonText;
    }
    else
    {
        arr[30] = BlendColors(clrWindow, clrFace, 165);
        arr[31] = BlendColors(clrHighlight, clrWindow, 30);
        arr[33] = BlendColors(clrHighlight, clrWindow, 50);
        arr[41] = BlendColors(clrFace, clrWindow, 143);
        arr[35] = BlendColors(clrGrayText, clrWindow, 70);
        arr[38] = BlendColors(clrShadow, clrWindow, 75);
        arr[39] = BlendColors(clrShadow, clrWindow, 70);
        arr[43] = BlendColors(GetColor(46), clrShadow, 20);
        arr[61] = BlendColors(GetColor(46), clrShadow, 15);
        arr[40] = BlendColors(clrShadow, clrWindow, 90);
        arr[42] = BlendColors(clrFace, clrShadow, 90);
    }

    // Keep the face blend close to the real button face.
    if (IsColorDistanceGreater(clrFace, GetColor(30), TRUE, 35))
        arr[30] = MoveColorTowards(clrFace, GetColor(30), 35);

    // Push colours that would be hard to tell from their background away from it.
    struct Separation
    {
        int nTarget, nReference, nColor, nTolerance;
    };
    static const Separation s_rgSeparation[] = {
        {31, 30, 31, 50},  {32, 30, COLOR_HIGHLIGHT, 100}, {33, 30, 33, 30},   {35, 41, 35, 80},
        {37, 33, 37, 100}, {38, 30, 38, 85},               {39, 30, 39, 50},   {43, 41, 43, 100},
        {61, 30, 61, 100}, {40, 30, 40, 80},               {44, 41, 44, 180},  {45, 31, 45, 180},
        {46, 30, 46, 180}, {47, 33, 47, 180},
    };
    for (const Separation& sep : s_rgSeparation)
    {
        COLORREF clrReference = GetColor(sep.nReference);
        COLORREF clrColor = GetColor(sep.nColor);
        if (!IsColorDistanceGreater(clrReference, clrColor, TRUE, sep.nTolerance))
            arr[sep.nTarget] = MoveColorAway(clrReference, clrColor, sep.nTolerance);
    }

    if (IsColorDistanceGreater(GetColor(41), GetColor(35), TRUE, 145))
        arr[35] = MoveColorTowards(GetColor(41), GetColor(35), 145);

    if (!bHighContrast)
    {
        COLORREF clr30 = GetColor(30);
        arr[36] = RGB(GetRValue(clr30) * 50 / 100 + GetRValue(clrWindow) * 40 / 100 + GetRValue(clrHighlight) * 10 / 100,
                      GetGValue(clr30) * 50 / 100 + GetGValue(clrWindow) * 40 / 100 + GetGValue(clrHighlight) * 10 / 100,
                      GetBValue(clr30) * 50 / 100 + GetBValue(clrWindow) * 40 / 100 + GetBValue(clrHighlight) * 10 / 100);
    }

    // A lighter button face.
    {
        int m = MaxChannel(clrFace);
        if (m == 0)
            arr[48] = RGB(0x23, 0x23, 0x23);
        else
            arr[48] = ScaleChannels(clrFace, m + (35 < 255 - m ? 35 : 255 - m), m);
    }

    // A darker button shadow.
    if (clrFace == RGB(0, 0, 0))
        arr[49] = RGB(0x7F, 0x7F, 0x7F);
    else
    {
        int m = MaxChannel(clrShadow);
        arr[49] = m == 0 ? RGB(0, 0, 0) : ScaleChannels(clrShadow, m - 43 > 0 ? m - 43 : 0, m);
    }

    arr[34] = ScaleChannels(GetColor(31), 3, 4);

    arr[22] = RGB(GetRValue(clrFace) + 15 > 255 ? 255 : GetRValue(clrFace) + 15,
                  GetGValue(clrFace) + 15 > 255 ? 255 : GetGValue(clrFace) + 15,
                  GetBValue(clrFace) + 15 > 255 ? 255 : GetBValue(clrFace) + 15);

    arr[53] = GetColor(30);
    arr[58] = GetColor(40);
    arr[60] = arr[40];

    RefreshGradientColors(FALSE);

    // The tree view's border, when visual styles give one.
    CQKVWinThemeWrapper wrapper;
    if (wrapper.OpenThemeData(NULL, L"TREEVIEW") != NULL && wrapper.IsAppThemed())
    {
        COLORREF clrBorder = 0;
        if (SUCCEEDED(wrapper.GetThemeColor(0, 0, kBorderColorProperty, &clrBorder)))
            arr[57] = clrBorder;
    }
}

// ---------------------------------------------------------------------------------------------------------------

CQKVColorManager* AFXAPI QKVGetColorManager()
{
    static CQKVColorManager s_colorManager;
    return &s_colorManager;
}

void AFXAPI QKVRefreshColors()
{
    QKVGetColorManager()->RefreshColors();
}
