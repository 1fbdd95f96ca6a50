/*
 * Paints bars, buttons, grippers and separators with gradients that follow the running Windows
 * colour scheme. RefreshMetrics has to run before any drawing: it sets the gradients, the indexed
 * colours, the m_bLunaTheme switch and the glyph image that the drawing methods then read. Dock
 * bars, flat tool bars and message bars share the dock bar gradient, and a docked bar computes it
 * in its parent's coordinates so that the pattern runs on unbroken. Several methods both measure
 * and draw: with bDraw FALSE they report a size or place the button, otherwise they paint. Cases
 * this style does not treat itself go to CQKVOfficeTheme.
 */
#include "commandbars/themes/QKVOffice2003Theme.h"

#include <framework/WinApp.h>

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVShadowManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVDialogBar.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/bars/QKVMessageBar.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVStatusBar.h"

IMPLEMENT_DYNAMIC(CQKVOffice2003Theme, CQKVOfficeTheme)

namespace
{
// DrawRectangle treats the values 2 and 3 apart from a plain 1: as a pressed value they give the
// pushed gradient even without selection, and as a selected value they highlight an item although
// it is disabled.
BOOL IsKeyboardState(int nState)
{
    return nState == 2 || nState == 3;
}

// Shades of the popup expand item's round background: 255 is the mask, else 0 dark .. 254 light.
const BYTE kGlyphShades[16][16] = {
    {255, 255, 255, 255, 234, 234, 234, 198, 198, 198, 198, 252, 255, 255, 255, 255},
    {255, 255, 255, 234, 252, 252, 234, 234, 198, 180, 144, 144, 198, 255, 255, 255},
    {255, 255, 234, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 180, 255, 255},
    {255, 234, 252, 252, 252, 252, 234, 234, 198, 180, 144, 126, 108, 108, 198, 255},
    {252, 234, 252, 252, 252, 252, 234, 198, 198, 180, 144, 126, 108, 90, 90, 252},
    {234, 234, 234, 234, 234, 234, 234, 198, 180, 180, 144, 126, 108, 90, 72, 180},
    {198, 234, 234, 234, 234, 234, 198, 198, 180, 144, 126, 108, 90, 90, 72, 108},
    {180, 198, 198, 198, 198, 198, 180, 180, 144, 126, 126, 108, 90, 72, 72, 72},
    {180, 180, 180, 180, 180, 180, 144, 144, 126, 126, 108, 90, 90, 72, 54, 54},
    {180, 144, 144, 144, 144, 144, 144, 126, 126, 108, 108, 90, 72, 54, 36, 90},
    {198, 126, 126, 126, 126, 126, 126, 126, 108, 90, 72, 54, 54, 36, 36, 126},
    {252, 126, 108, 108, 108, 108, 108, 72, 72, 54, 54, 36, 36, 18, 18, 234},
    {255, 198, 90, 90, 90, 72, 72, 54, 54, 36, 36, 18, 18, 0, 108, 255},
    {255, 255, 144, 54, 54, 54, 36, 36, 18, 18, 18, 0, 0, 54, 255, 255},
    {255, 255, 255, 126, 36, 36, 18, 18, 18, 0, 0, 0, 72, 255, 255, 255},
    {255, 255, 255, 255, 234, 90, 36, 18, 0, 0, 54, 180, 255, 255, 255, 255},
};
// Marks the pixels outside the round glyph. The image list makes this exact colour transparent, so
// a blended shade that came out as pure green would vanish too.
const COLORREF kGlyphMask = RGB(0, 255, 0);

struct GradientValue
{
    COLORREF clrLight, clrDark;
    float fFactor;
};

// The colours of one Windows colour scheme.
struct SchemeColors
{
    // The three tables below fill these members by position, so a member added, removed or moved
    // here needs the same change in each table.
    GradientValue dockBar, toolBar, expandButton, expandGlyph, expandedGripper, popupOpen;
    COLORREF clrBarShadow, clrPaneBorder, clrTearOff, clrFloatingCaption, clrShadow;
    GradientValue disabledIcon;
    // The number in a name is the colour index RefreshMetrics stores it under; clrFrame has no
    // number because it serves 32, 37 and 50 together.
    COLORREF clr12, clr51, clr52, clr53, clr56, clr30, clr31, clrFrame, clr33, clr36, clr38, clr39, clr40, clr41,
        clr43, clr47;
};

// Used for Royale and Aero as well as Luna blue, so a change here shows under all three.
const SchemeColors kBlue = {
    {RGB(158, 190, 245), RGB(196, 218, 250), 0.5f}, {RGB(221, 236, 254), RGB(129, 169, 226), 0.75f},
    {RGB(117, 166, 241), RGB(0, 53, 145), 0.75f},   {RGB(227, 239, 254), RGB(129, 169, 226), 0.5f},
    {RGB(203, 221, 246), RGB(121, 161, 220), 0.5f}, {RGB(227, 239, 255), RGB(147, 181, 231), 0.5f},
    RGB(59, 97, 156), RGB(211, 211, 211), RGB(169, 199, 240), RGB(42, 102, 201), RGB(22, 30, 54),
    {RGB(233, 236, 242), RGB(97, 122, 172), 0.5f},
    RGB(144, 153, 174), RGB(216, 231, 252), RGB(158, 190, 245), RGB(203, 225, 252), RGB(189, 211, 247),
    RGB(196, 219, 249), RGB(255, 238, 194), RGB(0, 0, 128), RGB(254, 128, 62), RGB(255, 192, 111),
    RGB(39, 65, 118), RGB(106, 140, 203), RGB(109, 150, 208), RGB(246, 246, 246), RGB(0, 45, 150), RGB(0, 0, 0)};

// The tool bar, expand button and expanded gripper use the factor 0.3 here, where the other two
// tables have 0.75 or 0.5.
const SchemeColors kOlive = {
    {RGB(217, 217, 167), RGB(242, 241, 228), 0.5f}, {RGB(244, 247, 222), RGB(183, 198, 145), 0.3f},
    {RGB(176, 194, 140), RGB(96, 119, 107), 0.3f},  {RGB(236, 240, 213), RGB(184, 198, 147), 0.5f},
    {RGB(230, 230, 209), RGB(164, 180, 120), 0.3f}, {RGB(236, 240, 213), RGB(194, 206, 159), 0.5f},
    RGB(96, 128, 88), RGB(211, 211, 211), RGB(197, 212, 159), RGB(116, 134, 94), RGB(31, 34, 25),
    {RGB(243, 244, 240), RGB(131, 144, 113), 0.5f},
    RGB(151, 160, 123), RGB(226, 231, 191), RGB(171, 192, 138), RGB(216, 227, 182), RGB(222, 227, 189),
    RGB(209, 222, 173), RGB(255, 238, 194), RGB(63, 93, 56), RGB(254, 128, 62), RGB(255, 192, 111),
    RGB(81, 94, 51), RGB(96, 128, 88), RGB(159, 174, 122), RGB(244, 244, 238), RGB(117, 141, 94), RGB(0, 0, 0)};

const SchemeColors kSilver = {
    {RGB(215, 215, 229), RGB(243, 243, 247), 0.5f}, {RGB(249, 249, 255), RGB(156, 155, 183), 0.75f},
    {RGB(179, 178, 200), RGB(118, 116, 146), 0.75f}, {RGB(232, 232, 241), RGB(176, 174, 197), 0.5f},
    {RGB(215, 215, 226), RGB(133, 131, 162), 0.5f},  {RGB(233, 231, 241), RGB(186, 185, 205), 0.5f},
    RGB(124, 124, 148), RGB(236, 234, 218), RGB(192, 192, 211), RGB(122, 121, 153), RGB(36, 32, 41),
    {RGB(247, 245, 249), RGB(122, 121, 153), 0.5f},
    RGB(155, 154, 179), RGB(223, 223, 234), RGB(177, 176, 195), RGB(214, 211, 231), RGB(214, 215, 231),
    RGB(219, 218, 228), RGB(255, 238, 194), RGB(75, 75, 111), RGB(254, 128, 62), RGB(255, 192, 111),
    RGB(84, 84, 117), RGB(110, 109, 143), RGB(168, 167, 190), RGB(253, 250, 255), RGB(124, 124, 148), RGB(0, 0, 0)};

void SetGradient(CQKVPaintManagerColorGradient& grc, const GradientValue& value)
{
    grc.SetStandardValue(value.clrLight, value.clrDark, value.fFactor);
}

COLORREF Blend(COLORREF clrA, COLORREF clrB, int nWeight)
{
    return CQKVColorManager::BlendColors(clrA, clrB, nWeight);
}
} // namespace

// With m_bPlainSeparators FALSE, a separator lying across a row gets its light companion line;
// setting it leaves just the dark line.
CQKVOffice2003Theme::CQKVOffice2003Theme() : m_bLunaTheme(FALSE), m_bPlainSeparators(FALSE)
{
    // These three highlight gradients are the same under blue, olive and silver, so they are set
    // once here and have no entry in the scheme tables.
    m_grcLunaChecked.SetStandardValue(RGB(255, 213, 140), RGB(255, 173, 85));
    m_grcLunaPushed.SetStandardValue(RGB(254, 142, 75), RGB(255, 207, 139));
    m_grcLunaSelected.SetStandardValue(RGB(255, 242, 200), RGB(255, 212, 151));
    m_bUseFadedIcons = FALSE;
    m_bIconsWithShadow = FALSE;
}

CQKVOffice2003Theme::~CQKVOffice2003Theme()
{
    m_ilGlyph.DeleteImageList();
}

// ---------------------------------------------------------------------------------------------------------------
// Colours

// Builds the style's colours: first blends of the system colours (flat ones on low-colour screens), then,
// when the system runs one of the Luna or Aero schemes, that scheme's own table over them. Only a known
// scheme counts as Luna (a few entries then turn grey), and the menu gripper follows the tool bar's gradient.
void CQKVOffice2003Theme::RefreshMetrics()
{
    // The base class goes first so that the values set below replace its own and are the ones that
    // stay.
    CQKVOfficeTheme::RefreshMetrics();
    // The style's size gripper is drawn whatever the themed-status-bar option says, for the main window;
    // without one (no thread, or before it exists) the gripper is the line fan.
    CWnd* pMainWnd = AfxGetMainWnd();
    HWND hMainWnd = pMainWnd ? pMainWnd->GetSafeHwnd() : NULL;
    if (hMainWnd)
        m_themeStatusBar.OpenThemeData(hMainWnd, L"STATUS");
    else
        m_themeStatusBar.CloseThemeData();

    // The blends read the indexed colours as they stand at this moment. They have to come before
    // the scheme's SetColors call, which replaces 30, 41 and 51 among others; moved below it, they
    // would mix scheme colours instead of system ones.
    auto C = [this](int nIndex) { return GetColor(nIndex); };
    m_grcMenuExpandedGripper.SetStandardValue(Blend(C(COLOR_WINDOW), C(42), 55), C(42));
    m_grcToolBar.SetStandardValue(Blend(C(COLOR_3DFACE), C(COLOR_WINDOW), 205), C(COLOR_3DFACE));
    m_grcDockBar.SetStandardValue(C(COLOR_3DFACE), Blend(C(COLOR_3DFACE), C(COLOR_WINDOW), 205));
    m_clrTearOffGripper.SetStandardValue(C(30));
    m_clrCommandBarShadow.SetStandardValue(C(30));
    m_clrFloatingGripper.SetStandardValue(C(COLOR_3DSHADOW));
    m_grcPopupOpen.SetStandardValue(C(41), Blend(C(COLOR_WINDOW), C(COLOR_3DFACE), 55));
    m_grcExpandButton.SetStandardValue(Blend(C(51), C(COLOR_3DSHADOW), 51), C(COLOR_3DSHADOW));
    m_grcExpandGlyph.SetStandardValue(C(41), Blend(C(COLOR_WINDOW), C(COLOR_3DFACE), 55));
    m_clrStatusPane.SetStandardValue(Blend(C(COLOR_3DFACE), C(COLOR_WINDOW), 70));
    // Index 55 comes from the colour manager under every scheme: neither the scheme's index list
    // nor the grey list below contains it.
    const int n55 = 55;
    const COLORREF clr55 = QKVGetColorManager()->grcGradient2.clrDark.GetColor();
    SetColors(1, &n55, &clr55);
    // Cleared on every refresh, because the user may have left a known scheme since the last one;
    // DrawRectangle would otherwise keep using the Luna gradients.
    m_bLunaTheme = FALSE;

    // A low-colour screen gets four plain face-coloured surfaces in place of gradients. A known
    // scheme is applied after this and puts its own gradients back.
    if (CQKVColorManager::IsLowResolution())
    {
        m_grcToolBar.SetStandardValueSolid(C(COLOR_3DFACE));
        m_grcDockBar.SetStandardValueSolid(C(COLOR_3DFACE));
        m_grcPopupOpen.SetStandardValueSolid(C(COLOR_3DFACE));
        m_grcExpandButton.SetStandardValueSolid(C(COLOR_3DFACE));
    }

    const SchemeColors* pScheme = NULL;
    // A system theme not listed leaves pScheme NULL, and the blends made above remain in force.
    switch (GetCurrentSystemTheme())
    {
    case qkvWinThemeLunaBlue:
    case qkvWinThemeRoyale:
    case qkvWinThemeAero:
        pScheme = &kBlue;
        break;
    case qkvWinThemeLunaOlive:
        pScheme = &kOlive;
        break;
    case qkvWinThemeLunaSilver:
        pScheme = &kSilver;
        break;
    }
    if (pScheme)
    {
        SetGradient(m_grcDockBar, pScheme->dockBar);
        SetGradient(m_grcToolBar, pScheme->toolBar);
        SetGradient(m_grcExpandButton, pScheme->expandButton);
        SetGradient(m_grcExpandGlyph, pScheme->expandGlyph);
        SetGradient(m_grcMenuExpandedGripper, pScheme->expandedGripper);
        SetGradient(m_grcPopupOpen, pScheme->popupOpen);
        m_clrCommandBarShadow.SetStandardValue(pScheme->clrBarShadow);
        m_clrStatusPane.SetStandardValue(pScheme->clrPaneBorder);
        m_clrTearOffGripper.SetStandardValue(pScheme->clrTearOff);
        m_clrFloatingGripper.SetStandardValue(pScheme->clrFloatingCaption);
        m_pShadowManager->SetShadowColor(pScheme->clrShadow);
        SetGradient(m_clrDisabledIcon, pScheme->disabledIcon);
        // Entry n of kColors belongs to entry n of kIndices, and the count is taken from kIndices
        // alone, so both lists must stay equally long (18 now). Indices 32, 37 and 50 are the
        // eighth to tenth entries and all receive clrFrame, which gives the highlight frames one
        // colour.
        const int kIndices[] = {12, 51, 52, 53, 56, 30, 31, 32, 37, 50, 33, 36, 38, 39, 40, 41, 43, 47};
        const COLORREF kColors[] = {pScheme->clr12,    pScheme->clr51,    pScheme->clr52, pScheme->clr53,
                                    pScheme->clr56,    pScheme->clr30,    pScheme->clr31, pScheme->clrFrame,
                                    pScheme->clrFrame, pScheme->clrFrame, pScheme->clr33, pScheme->clr36,
                                    pScheme->clr38,    pScheme->clr39,    pScheme->clr40, pScheme->clr41,
                                    pScheme->clr43,    pScheme->clr47};
        SetColors(_countof(kIndices), kIndices, kColors);
        m_bLunaTheme = TRUE;
    }
    if (m_bLunaTheme)
    {
        // Index 61 copies the floating gripper colour, so this block has to follow the scheme's
        // assignment of m_clrFloatingGripper.
        const int kGrey[] = {35, 58, 60, 61};
        const COLORREF clrGrey = RGB(141, 141, 141);
        const COLORREF kColors[] = {clrGrey, clrGrey, clrGrey, m_clrFloatingGripper.GetColor()};
        SetColors(_countof(kGrey), kGrey, kColors);
    }
    // Both steps stand last because they derive from finished values: the menu gripper copies the
    // tool bar gradient after the low-colour and scheme changes, and the glyph is tinted with the
    // final m_grcExpandGlyph.
    m_grcMenuGripper.SetStandardValueFrom(m_grcToolBar);
    CreateGlyphImage();
}

// Tints the shade table with the expand glyph gradient and keeps the result as a one-image masked
// list. The old list is dropped first, since this runs again on each refresh. If the bitmap cannot
// be created the list stays empty, which DrawSpecialControl checks for before drawing.
void CQKVOffice2003Theme::CreateGlyphImage()
{
    m_ilGlyph.DeleteImageList();
    COLORREF clrLight = m_grcExpandGlyph.clrLight.GetColor();
    COLORREF clrDark = m_grcExpandGlyph.clrDark.GetColor();
    CWindowDC dcScreen(NULL);
    CBitmap bmp;
    if (!bmp.CreateCompatibleBitmap(&dcScreen, 16, 16))
        return;
    {
        CDC dc;
        dc.CreateCompatibleDC(&dcScreen);
        CBitmap* pOld = dc.SelectObject(&bmp);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
            {
                int s = kGlyphShades[y][x];
                COLORREF clr = kGlyphMask;
                if (s != 255)
                {
                    // Mixes one channel from dark (s = 0) towards light. With the blue scheme's
                    // red values, light 227 and dark 129, a shade of 126 gives 129 + 98 * 126 /
                    // 255 = 177, and 254 gives 226, one short of the light end.
                    auto channel = [s](int nLight, int nDark) { return nDark - (nDark - nLight) * s / 255; };
                    clr = RGB(channel(GetRValue(clrLight), GetRValue(clrDark)),
                              channel(GetGValue(clrLight), GetGValue(clrDark)),
                              channel(GetBValue(clrLight), GetBValue(clrDark)));
                }
                dc.SetPixel(x, y, clr);
            }
        // The bitmap has to leave the memory DC before the image list can use it; the block then
        // ends and frees the DC ahead of the Add call.
        dc.SelectObject(pOld);
    }
    if (m_ilGlyph.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1))
        m_ilGlyph.Add(&bmp, kGlyphMask);
}

// ---------------------------------------------------------------------------------------------------------------
// States

void CQKVOffice2003Theme::GradientFill(CDC* pDC, CRect rc, const CQKVPaintManagerColorGradient& grc, BOOL bHorz,
                                       LPCRECT lpClip)
{
    // rc sets how far the colours stretch and lpClip names the part wanted, so a caller can paint
    // one piece of a larger gradient.
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rc, grc, bHorz, lpClip);
}

// The 2003 look's highlights for docked and floating bars under a Luna scheme: gradients for hot, pushed
// and checked states (vertical on side bars) with a frame. Menus, other schemes and other places use the
// Office look's flat highlights; an open popup's button always takes the open gradient.
void CQKVOffice2003Theme::DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled,
                                        BOOL bChecked, BOOL bPopuped, int barType, int barPosition)
{
    if (bPopuped)
    {
        GradientFill(pDC, rc, m_grcPopupOpen, FALSE);
        Draw3dRect(pDC, rc, 43, 43);
        return;
    }
    // The position test is a numeric range, so it depends on the docked positions and
    // qkvBarFloating lying together in the enumeration, with qkvBarTop lowest and qkvBarFloating
    // highest.
    if (!m_bLunaTheme || barType == qkvBarTypePopup || barPosition < qkvBarTop || barPosition > qkvBarFloating)
    {
        CQKVOfficeTheme::DrawRectangle(pDC, rc, bSelected, bPressed, bEnabled, bChecked, bPopuped, barType,
                                       barPosition);
        return;
    }
    // Each branch below must either set a frame together with a gradient or bSolid51, or return.
    // One that did neither would reach the fill with a NULL gradient and a frame index of -1.
    const CQKVPaintManagerColorGradient* pGradient = NULL;
    int nFrame = -1;
    BOOL bSolid51 = FALSE;
    if (bEnabled)
    {
        // The order of these tests settles the overlaps. An item with checked 1 and pressed 1 but
        // not selected fails the first three for being pressed, fails the fourth because 1 is not
        // a keyboard state, and so gets the selected gradient with frame 32. If it is selected
        // too, the fourth test gives it the pushed gradient.
        if (bChecked == 2 && !bSelected && !bPressed)
            bSolid51 = TRUE, nFrame = 50;
        else if (bChecked && bSelected && !bPressed)
            pGradient = &m_grcLunaPushed, nFrame = 50;
        else if (bChecked == 1 && !bSelected && !bPressed)
            pGradient = &m_grcLunaChecked, nFrame = 37;
        else if (IsKeyboardState(bPressed) || (bSelected && bPressed))
            pGradient = &m_grcLunaPushed, nFrame = 50;
        else if (bSelected || bPressed == 1)
            pGradient = &m_grcLunaSelected, nFrame = 32;
        else
            return;
    }
    else if (IsKeyboardState(bSelected))
    {
        // A disabled item shows a highlight when its selected value is 2 or 3. With a selected
        // value of 1 it falls through to the next tests and looks as it does unselected.
        pGradient = bChecked ? &m_grcLunaPushed : &m_grcLunaSelected;
        nFrame = 50;
    }
    else if (bChecked)
    {
        pGradient = &m_grcLunaChecked;
        nFrame = 58;
    }
    else
    {
        // Nothing is painted for a plain disabled item, so the bar's background shows through, as
        // it does for an enabled item without any state.
        return;
    }
    if (bSolid51)
        pDC->FillSolidRect(rc, GetColor(51));
    else
        GradientFill(pDC, rc, *pGradient, barPosition == qkvBarLeft || barPosition == qkvBarRight);
    Draw3dRect(pDC, rc, nFrame, nFrame);
}

// ---------------------------------------------------------------------------------------------------------------
// Bars

void CQKVOffice2003Theme::FillDockBarGradient(CDC* pDC, CRect rc, LPCRECT lpClip)
{
    // The gradient spans at least half the full-screen width, so narrow bars show its beginning
    // and not a squeezed copy. With a full-screen width of 1920, a bar 200 wide is painted with
    // the first 200 pixels of a 960 pixel gradient. The rectangle may therefore reach past the
    // bar, and callers pass lpClip to hold it in.
    CRect rcGradient = rc;
    rcGradient.right = rc.left + QKVMax(rc.Width(), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2);
    GradientFill(pDC, rcGradient, m_grcDockBar, TRUE, lpClip);
}

// Paints the piece of the dock bar's gradient that lies behind pBar, limited to rc. The parent's
// client rectangle is mapped into the bar's coordinates: for a bar 100 pixels from the parent's
// left edge it starts at -100, so the bar begins with the colour found 100 pixels into the
// gradient. A bar without a parent is left unpainted, which is why callers test for one first.
void CQKVOffice2003Theme::FillParentDockBarGradient(CDC* pDC, CQKVCommandBar* pBar, CRect rc)
{
    HWND hParent = ::GetParent(pBar->GetSafeHwnd());
    if (!hParent)
        return;
    // The lookup finds window objects already attached to the handle and creates none. A parent
    // that is no CQKVDockBar gives NULL here and takes the gradient path.
    CQKVDockBar* pDockBar = dynamic_cast<CQKVDockBar*>(CWnd::FromHandlePermanent(hParent));
    if (pDockBar && pDockBar->GetPosition() == qkvBarRight)
    {
        pDC->FillSolidRect(rc, m_grcDockBar.clrDark.GetColor());
        return;
    }
    CRect rcParent;
    ::GetClientRect(hParent, &rcParent);
    ::MapWindowPoints(hParent, pBar->GetSafeHwnd(), (LPPOINT)&rcParent, 2);
    FillDockBarGradient(pDC, rcParent, rc);
}

BOOL CQKVOffice2003Theme::IsGradientFloatingBar(CQKVCommandBar* pBar)
{
    // One bit of qkvFlagAlignAny is enough. A floating bar with none of them goes on to the Office
    // look in FillCommandBarEntry.
    return !IsFlatToolBar(pBar) && (pBar->GetFlags() & qkvFlagAlignAny) != 0;
}

// Paints a bar's background in the Office 2003 look: popups a flat face with their border; flat tool
// bars the dock bar's gradient so they blend in; docked tool bars a rounded body with the gradient
// across their first row (at the top or bottom the dark colour beyond it), and a shadow line; floating
// bars the gradient again for each of their rows. Anything else falls back to the Office XP look.
void CQKVOffice2003Theme::FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    int nPosition = pBar->GetPosition();
    if (nPosition == qkvBarPopup)
    {
        Rectangle(pDC, rc, 43, 41);
        if (pBar->IsPopupBar())
            FillPopupBorderGap(pDC, (CQKVPopupBar*)pBar, 41);
        return;
    }
    BOOL bDocked = nPosition >= qkvBarTop && nPosition <= qkvBarRight;
    // This test has to precede the docked branch, which would give a flat tool bar the rounded
    // body and shadow line.
    if (IsFlatToolBar(pBar))
    {
        if (bDocked && ::GetParent(pBar->GetSafeHwnd()))
            FillParentDockBarGradient(pDC, pBar, rc);
        else
            FillDockBarGradient(pDC, rc, rc);
        // The frame goes over the gradient, so it has to be drawn after the fill.
        if (nPosition == qkvBarFloating)
            DrawFloatingBarFrame(pDC, rc);
        return;
    }
    CQKVControls* pControls = pBar->GetControls();
    // The first control found tells how far the first row or column reaches. Without controls
    // nFirst is -1, pFirst is NULL, and the gradient covers the whole bar.
    int nFirst = pControls ? pControls->GetNext(-1, 1) : -1;
    CQKVControl* pFirst = nFirst >= 0 ? pControls->GetAt(nFirst) : NULL;
    if (nPosition == qkvBarTop || nPosition == qkvBarBottom || nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        BOOL bHorz = nPosition == qkvBarTop || nPosition == qkvBarBottom;
        // This face colour remains visible on a bar that has no parent window; with a parent, the
        // dock bar's background covers it.
        pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
        if (::GetParent(pBar->GetSafeHwnd()))
            FillParentDockBarGradient(pDC, pBar, rc);
        // The exclusions below shape the body. They are undone by RestoreDC before returning,
        // since anything drawn afterwards on the same DC would otherwise be cut by them.
        int nSaved = pDC->SaveDC();
        // The bar's body has rounded corners and leaves its first three columns (rows) to the dock bar.
        if (bHorz)
        {
            pDC->ExcludeClipRect(rc.left, rc.top, rc.left + 3, rc.bottom);
            QKVGetDrawHelpers()->ExcludeCorners(pDC, CRect(rc.left + 3, rc.top + 1, rc.right, rc.bottom - 1));
            int nEnd = pFirst ? pFirst->GetRowRect().bottom + 1 : rc.bottom;
            GradientFill(pDC, CRect(rc.left, rc.top + 1, rc.right, nEnd), m_grcToolBar, FALSE);
            if (nEnd < rc.bottom - 1)
                pDC->FillSolidRect(rc.left, nEnd, rc.Width(), rc.bottom - 1 - nEnd, m_grcToolBar.clrDark.GetColor());
            // The line begins 5 pixels in and ends 2 before the right edge, from 5 to 198 on a bar
            // 200 wide, which keeps it clear of the rounded corners.
            HorizontalLine(pDC, rc.left + 5, rc.bottom - 1, rc.left + 5 + rc.Width() - 7,
                           m_clrCommandBarShadow.GetColor());
        }
        else
        {
            pDC->ExcludeClipRect(rc.left, rc.top, rc.right, rc.top + 3);
            QKVGetDrawHelpers()->ExcludeCorners(pDC, CRect(rc.left + 1, rc.top + 3, rc.right - 1, rc.bottom));
            int nEnd = pFirst ? pFirst->GetRowRect().right + 1 : rc.right;
            // Past the first column the dock bar shows through: only bars lying across have the dark end.
            GradientFill(pDC, CRect(rc.left + 1, rc.top, nEnd, rc.bottom), m_grcToolBar, TRUE);
            // The side-bar counterpart of the shadow line, on the last column and with the same
            // insets of 5 and 2 pixels at its ends.
            VerticalLine(pDC, rc.right - 1, rc.top + 5, rc.top + 5 + rc.Height() - 7,
                         m_clrCommandBarShadow.GetColor());
        }
        pDC->RestoreDC(nSaved);
        return;
    }
    if (nPosition == qkvBarFloating && IsGradientFloatingBar(pBar))
    {
        // The whole window takes this colour first; what the frame and the body gradients leave
        // uncovered, such as the caption area, keeps it.
        pDC->FillSolidRect(rc, GetColor(30));
        DrawFloatingBarFrame(pDC, rc);
        // The space's height in the small caption font decides the caption height. The inner block
        // releases the font guard and then the window DC before painting goes on.
        int nSpace;
        {
            CWindowDC dc(NULL);
            CQKVFontDC font(&dc, &m_fontSmCaption);
            nSpace = dc.GetTextExtent(_T(" "), 1).cy;
        }
        // A space less than 15 high gives a caption of 17, otherwise its height plus 2: 14 gives
        // 17, 16 gives 18. The body starts one pixel below that.
        int nCaption = nSpace < 15 ? 17 : nSpace + 2;
        CRect rcBody(rc.left + 3, rc.top + 1 + nCaption, rc.right - 3, rc.bottom - 3);
        int nTop = rcBody.top;
        // Each row of controls gets a gradient of its own.
        for (int i = 0; pControls && i < pControls->GetCount(); i++)
        {
            CQKVControl* pControl = pControls->GetAt(i);
            // A visible control with the wrap flag marks a new row: its top closes the current
            // band and opens the next. A top not below nTop is skipped, so no empty band is
            // painted. With a body from 18 to 70 and a wrapped control at 44, the bands are 18 to
            // 44 and 44 to 70.
            if (!pControl->IsVisible() || !pControl->GetWrap() || pControl->GetRect().top <= nTop)
                continue;
            GradientFill(pDC, CRect(rcBody.left, nTop, rcBody.right, pControl->GetRect().top), m_grcToolBar, FALSE);
            nTop = pControl->GetRect().top;
        }
        // Fills the last row, which no wrapped control closes; for a bar without controls or with
        // a single row, this one band is the whole body.
        GradientFill(pDC, CRect(rcBody.left, nTop, rcBody.right, rcBody.bottom), m_grcToolBar, FALSE);
        return;
    }
    CQKVOfficeTheme::FillCommandBarEntry(pDC, pBar);
}

// FillParentDockBarGradient repeats this choice for the bars lying on the dock bar, including the
// solid dark colour on the right-hand side. The two must change together, or docked bars would
// stand out from the surface around them.
void CQKVOffice2003Theme::FillDockBar(CDC* pDC, CQKVDockBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    if (pBar->GetPosition() == qkvBarRight)
        pDC->FillSolidRect(rc, m_grcDockBar.clrDark.GetColor());
    else
        FillDockBarGradient(pDC, rc, rc);
}

void CQKVOffice2003Theme::FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded)
{
    GradientFill(pDC, CRect(x, y, x + cx, y + cy), bExpanded ? m_grcMenuExpandedGripper : m_grcMenuGripper, TRUE);
}

CRect CQKVOffice2003Theme::GetCommandBarBorders(CQKVCommandBar* pBar)
{
    // The left border of 4 clears the three columns that FillCommandBarEntry leaves to the dock
    // bar. A NULL pBar is allowed and gets the base class's borders.
    if (pBar && (pBar->GetPosition() == qkvBarTop || pBar->GetPosition() == qkvBarBottom))
        return CRect(4, 2, 2, 2);
    return CQKVOfficeTheme::GetCommandBarBorders(pBar);
}

// ---------------------------------------------------------------------------------------------------------------
// Grippers and separators

CSize CQKVOffice2003Theme::DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    // The height follows the text but is at least 25: a text height of 13 gives 25, and 20 gives
    // 26. The drawing pass uses the same value, so the painted strip matches the measured one.
    CSize sz(8, QKVMax(m_nTextHeight + 6, 25));
    if (!bDraw || !pDC)
        return sz;
    CRect rc;
    pBar->GetClientRect(&rc);
    rc.DeflateRect(3, 3);
    rc.bottom = rc.top + sz.cy;
    // The strip lights up while the bar holds the keyboard focus.
    CQKVDialogBar* pDialogBar = dynamic_cast<CQKVDialogBar*>(pBar);
    // A bar that is not a CQKVDialogBar makes the cast NULL and is drawn as inactive.
    if (!pDialogBar || !pDialogBar->IsActive())
        GradientFill(pDC, rc, m_grcToolBar, FALSE);
    else if (m_bLunaTheme)
        GradientFill(pDC, rc, m_grcLunaChecked, FALSE);
    else
        pDC->FillSolidRect(rc, GetColor(36));
    // Each dot is a light square with a dark one over it, shifted one pixel up and left, so the
    // light square must be drawn first. A strip 25 high runs from 3 to 28 and gets four dots, at
    // 7, 11, 15 and 19.
    for (int y = rc.top + 4; y < rc.bottom - 5; y += 4)
    {
        pDC->FillSolidRect(6, y + 1, 2, 2, GetColor(COLOR_WINDOW));
        pDC->FillSolidRect(5, y, 2, 2, GetColor(38));
    }
    return CSize(0, 0);
}

// Measuring reports 6 pixels of width for a bar at the top or bottom and 9 of height for one at a
// side; painting returns a zero size. A missing DC counts as measuring on docked bars.
CSize CQKVOffice2003Theme::DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    if (pBar->IsDialogBar())
        return DrawGripperStrip(pDC, pBar, bDraw);
    int nPosition = pBar->GetPosition();
    BOOL bPaint = pDC && bDraw;
    CRect rc;
    pBar->GetClientRect(&rc);
    COLORREF clrLight = GetColor(COLOR_WINDOW), clrDark = GetColor(38);
    if (nPosition == qkvBarTop || nPosition == qkvBarBottom)
    {
        if (!bPaint)
            return CSize(6, 0);
        // Dots sit every 4 pixels and stop before the last 7. In a bar 26 high they start at 5, 9,
        // 13 and 17.
        for (int y = 5; y < rc.Height() - 7; y += 4)
        {
            pDC->FillSolidRect(7, y + 1, 2, 2, clrLight);
            pDC->FillSolidRect(6, y, 2, 2, clrDark);
        }
        return CSize(0, 0);
    }
    if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        if (!bPaint)
            return CSize(0, 9);
        for (int x = 5; x < rc.Width() - 7; x += 4)
        {
            pDC->FillSolidRect(x + 1, 7, 2, 2, clrLight);
            pDC->FillSolidRect(x, 6, 2, 2, clrDark);
        }
        return CSize(0, 0);
    }
    if (nPosition == qkvBarFloating || (nPosition == qkvBarPopup && pBar->GetType() == qkvBarTypePopup))
        return CQKVOfficeTheme::DrawCommandBarGripper(pDC, pBar, bDraw);
    return CSize(0, 0);
}

// Draws a separator on a docked or floating bar in the 2003 look: a short line with a light line beside
// it across the row, or along the row where the group starts a new row. Menus use the Office look's.
CSize CQKVOffice2003Theme::DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl, BOOL bDraw)
{
    // Without a bar the separator is treated as one on a bar docked at the top.
    int nPosition = pBar ? pBar->GetPosition() : qkvBarTop;
    BOOL bPopup = pBar && pBar->GetType() == qkvBarTypePopup;
    if (bPopup || nPosition > qkvBarFloating)
        return CQKVOfficeTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
    // Docked bars reserve 6 pixels both ways, as the line may lie across a row or along it. A
    // floating bar reserves width alone, which is why a group that starts a new row there gets no
    // line below.
    if (!bDraw)
        return nPosition == qkvBarFloating ? CSize(6, 0) : CSize(6, 6);
    if (!pDC || !pControl)
        return CSize(0, 0);
    CRect rc = pControl->GetRect();
    CRect rcRow = pControl->GetRowRect();
    BOOL bWrap = pControl->GetWrap();
    COLORREF clrLine = GetColor(39), clrLight = GetColor(COLOR_BTNHIGHLIGHT);
    if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        if (bWrap)
        {
            VerticalLine(pDC, rcRow.right + 2, rcRow.top + 4, rcRow.bottom, clrLine);
            VerticalLine(pDC, rcRow.right + 3, rcRow.top + 5, rcRow.bottom, clrLight);
        }
        else
        {
            // The lines lie inside the 6 pixels measured ahead of the control: for a control at
            // top 50 the dark line is at 46 and the light one at 47.
            HorizontalLine(pDC, rcRow.left + 4, rc.top - 4, rcRow.right - 4, clrLine);
            if (!m_bPlainSeparators)
                HorizontalLine(pDC, rcRow.left + 5, rc.top - 3, rcRow.right - 3, clrLight);
        }
        return CSize(0, 0);
    }
    if (!bWrap)
    {
        VerticalLine(pDC, rc.left - 4, rcRow.top + 4, rcRow.bottom - 4, clrLine);
        if (!m_bPlainSeparators)
            VerticalLine(pDC, rc.left - 3, rcRow.top + 5, rcRow.bottom - 3, clrLight);
    }
    else if (nPosition != qkvBarFloating)
    {
        // Along a row the light line is drawn whatever m_bPlainSeparators says; the flag affects
        // separators that lie across a row.
        HorizontalLine(pDC, rcRow.left + 4, rcRow.top - 4, rcRow.right, clrLine);
        HorizontalLine(pDC, rcRow.left + 5, rcRow.top - 3, rcRow.right, clrLight);
    }
    return CSize(0, 0);
}

// Measures 9 pixels high whether or not it draws. Painting starts at 1,1 and takes just the right
// edge and the height from rcGripper, not its position.
CSize CQKVOffice2003Theme::DrawTearOffGripper(CDC* pDC, CRect rcGripper, BOOL bSelected, BOOL bDraw)
{
    if (bDraw && pDC)
    {
        CRect rc(1, 1, rcGripper.right + 1, rcGripper.bottom - rcGripper.top + 1);
        pDC->FillSolidRect(rc, GetColor(41));
        rc.DeflateRect(1, 1);
        int nHalf = rc.Width() / 2;
        // L is half the length of the dotted row: 32 when half the width exceeds 42, otherwise
        // that half less 10, so a narrow menu keeps a margin. With rcGripper.right at 120, the
        // inner width is 118, half of it 59 and the centre 61: dots start at 29 and stop before
        // 93, sixteen in all.
        int L = nHalf > 42 ? 32 : nHalf - 10;
        int c = rc.CenterPoint().x;
        if (bSelected)
            Rectangle(pDC, rc, 32, 31);
        else
            pDC->FillSolidRect(rc, m_clrTearOffGripper.GetColor());
        for (int x = c - L + 3; x - 3 < c + L; x += 4)
        {
            pDC->FillSolidRect(x - 2, 5, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
            pDC->FillSolidRect(x - 3, 4, 2, 2, GetColor(38));
        }
    }
    return CSize(0, 9);
}

// ---------------------------------------------------------------------------------------------------------------
// Expand buttons

void CQKVOffice2003Theme::DrawExpandButtonGlyph(CDC* pDC, CRect rc, BOOL bVert, BOOL bHidden, COLORREF clrGlyph)
{
    // The line and the large triangle are placed from the button's far end, the bottom or the
    // right edge. The bHidden marks are two small triangles 4 pixels apart, placed from the near
    // end.
    int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    // A light copy one pixel right and down under the glyph.
    for (int nPass = 0; nPass < 2; nPass++)
    {
        // The shifted light pass has to come first, so that the glyph itself covers it where the
        // two overlap.
        int d = nPass == 0 ? 1 : 0;
        COLORREF clr = nPass == 0 ? GetColor(COLOR_BTNHIGHLIGHT) : clrGlyph;
        if (!bVert)
        {
            int c = rc.CenterPoint().x + d;
            HorizontalLine(pDC, c - 2, b - 10 + d, c + 3, clr);
            DrawTriangle(pDC, CPoint(c - 2, b - 7 + d), CPoint(c + 2, b - 7 + d), CPoint(c, b - 5 + d), clr);
            if (bHidden)
            {
                DrawTriangle(pDC, CPoint(l + 3 + d, t + 5 + d), CPoint(l + 4 + d, t + 6 + d),
                             CPoint(l + 3 + d, t + 7 + d), clr);
                DrawTriangle(pDC, CPoint(l + 7 + d, t + 5 + d), CPoint(l + 8 + d, t + 6 + d),
                             CPoint(l + 7 + d, t + 7 + d), clr);
            }
        }
        else
        {
            int m = rc.CenterPoint().y + d;
            VerticalLine(pDC, r - 10 + d, m - 2, m + 3, clr);
            DrawTriangle(pDC, CPoint(r - 5 + d, m), CPoint(r - 7 + d, m - 2), CPoint(r - 7 + d, m + 2), clr);
            if (bHidden)
            {
                DrawTriangle(pDC, CPoint(l + 5 + d, t + 3 + d), CPoint(l + 6 + d, t + 4 + d),
                             CPoint(l + 7 + d, t + 3 + d), clr);
                DrawTriangle(pDC, CPoint(l + 5 + d, t + 7 + d), CPoint(l + 6 + d, t + 8 + d),
                             CPoint(l + 7 + d, t + 7 + d), clr);
            }
        }
    }
}

// The 2003 look's expand button (kind 0), placed in the last 12 pixels of the bar when measuring and drawn
// with the bar's corners clipped off so it rounds the bar's end, and its menu expand row (kind 1) with a
// double chevron; other kinds are the Office look's.
CSize CQKVOffice2003Theme::DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar,
                                              BOOL bDraw, LPVOID lpParam)
{
    if (nKind == 0)
    {
        BOOL bVert = pBar && IsVerticalBarPosition(pBar->GetPosition());
        if (!bDraw)
        {
            // While measuring, lpParam points to the bar's CSize, and NULL counts as 0 by 0. A
            // horizontal bar of 200 by 26 puts the button at 188,1 to 200,26; a vertical one of 26
            // by 200 at 0,188 to 26,200. The position goes straight into pButton, so the returned
            // size is zero.
            CSize szBar = lpParam ? *(CSize*)lpParam : CSize(0, 0);
            pButton->SetRect(bVert ? CRect(0, szBar.cy - 12, szBar.cx, szBar.cy)
                                   : CRect(szBar.cx - 12, 1, szBar.cx, szBar.cy));
            return CSize(0, 0);
        }
        if (!pDC)
            return CSize(0, 0);
        // While drawing, the same lpParam points to a BOOL and not to a CSize, so a caller must
        // match the pointer to bDraw. NULL means no hidden items are marked.
        BOOL bHidden = lpParam ? *(BOOL*)lpParam : FALSE;
        CRect rc = pButton->GetRect();
        int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
        int nSaved = pDC->SaveDC();
        // The button rounds off the bar's far end; its first row (or column) is the bar's own.
        if (bVert)
        {
            pDC->ExcludeClipRect(l, b - 1, l + 1, b);
            pDC->ExcludeClipRect(r - 1, b - 1, r, b);
            pDC->ExcludeClipRect(l, t, r, t + 1);
        }
        else
        {
            pDC->ExcludeClipRect(r - 1, t, r, t + 1);
            pDC->ExcludeClipRect(r - 1, b - 1, r, b);
            pDC->ExcludeClipRect(l, t, l + 1, b);
        }
        // An open popup outranks the hot state in the fill and in the glyph: colour 45 is used
        // when the button is selected but not open.
        BOOL bOpen = pButton->IsPopupOpen();
        BOOL bSelected = pButton->GetSelected() != 0;
        if (bOpen && m_bLunaTheme)
            GradientFill(pDC, rc, m_grcLunaPushed, bVert);
        else if (bOpen)
            pDC->FillSolidRect(rc, GetColor(36));
        else if (!bSelected)
            GradientFill(pDC, rc, m_grcExpandButton, bVert);
        else if (m_bLunaTheme)
            GradientFill(pDC, rc, m_grcLunaSelected, bVert);
        else
            pDC->FillSolidRect(rc, GetColor(31));
        // The clipping is lifted before the glyph is drawn, so the cut-off corners and edge affect
        // the button's fill alone.
        pDC->RestoreDC(nSaved);

        DrawExpandButtonGlyph(pDC, rc, bVert, bHidden, GetColor(bOpen ? 46 : bSelected ? 45 : 46));
        return CSize(0, 0);
    }
    if (nKind == 1)
    {
        if (bDraw && pDC && pButton)
        {
            // The ordinary control drawing has to come first, as the round image and the chevrons
            // are laid over it.
            DrawControlEntry(pDC, pButton);
            CRect rc = pButton->GetRect();
            int c = rc.CenterPoint().x;
            // The list is empty if CreateGlyphImage failed; the chevrons are then drawn without
            // the round background.
            if (m_ilGlyph.GetSafeHandle())
                m_ilGlyph.Draw(pDC, 0, CPoint(c - 7, rc.top + 1), ILD_NORMAL);
            CQKVPenDC pen(pDC, RGB(0, 0, 0));
            // d places the two chevrons 4 pixels apart, and k draws each twice, one pixel lower,
            // to make it thicker. GDI leaves out a line's last point, so the end at c + 3 shows up
            // to c + 2, level with the start at c - 2.
            for (int d = 0; d <= 4; d += 4)
                for (int k = 0; k < 2; k++)
                {
                    POINT pts[3] = {{c - 2, rc.top + 5 + d + k}, {c, rc.top + 7 + d + k}, {c + 3, rc.top + 4 + d + k}};
                    pDC->Polyline(pts, 3);
                }
        }
        // The row's height is returned when measuring and when drawing alike, and pButton may be
        // missing if nothing is to be drawn.
        return CSize(0, 18);
    }
    return CQKVOfficeTheme::DrawSpecialControl(pDC, nKind, pButton, pBar, bDraw, lpParam);
}

// ---------------------------------------------------------------------------------------------------------------
// Status bar and message bar

void CQKVOffice2003Theme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CQKVStatusBarPane* pPane, BOOL bGripperPane)
{
    if (IsStatusBarThemed())
    {
        // Calls CQKVPaintManager by name, so an override in a class between it and this one is
        // passed over.
        CQKVPaintManager::DrawStatusBarPaneBorder(pDC, rc, pPane, bGripperPane);
        return;
    }
    COLORREF clr = m_clrStatusPane.GetColor();
    pDC->Draw3dRect(rc, clr, clr);
}

// Uses the theme data that RefreshMetrics opened for the main window, and draws the line fan when
// there is none. The fan takes the width and height as coordinates, so rcClient has to start at
// 0,0.
void CQKVOffice2003Theme::DrawStatusBarGripper(CDC* pDC, CRect rcClient)
{
    // The style's gripper is drawn whatever the themed-status-bar option says.
    if (m_themeStatusBar.IsAppThemed())
    {
        CRect rc(rcClient.right - 18, rcClient.top, rcClient.right, rcClient.bottom);
        m_themeStatusBar.DrawThemeBackground(pDC->GetSafeHdc(), 3, 0, rc, NULL);
        return;
    }
    int W = rcClient.Width(), H = rcClient.Height();
    // Draws three ridges, each made of three shadow lines and a highlight. In a bar 300 by 20, the
    // ridge for d = 5 has shadow lines from 295, 294 and 293 on the bottom row up to heights 14,
    // 13 and 12 at the right edge, and its highlight from 292 to 11.
    for (int d = 0; d <= 10; d += 5)
    {
        for (int k = 0; k < 3; k++)
            DrawLine(pDC, W - d - k, H - 1, W, H - d - 1 - k, COLOR_3DSHADOW);
        DrawLine(pDC, W - d - 3, H - 1, W, H - d - 4, COLOR_3DHIGHLIGHT);
    }
}

void CQKVOffice2003Theme::FillMessageBar(CDC* pDC, CQKVMessageBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    FillDockBarGradient(pDC, rc, rc);
    CRect rcMessage = pBar->GetMessageRect();
    COLORREF clrFrame = m_clrCommandBarShadow.GetColor();
    pDC->Draw3dRect(rcMessage, clrFrame, clrFrame);
    // Shrinking by one pixel keeps the fill from covering the frame just drawn.
    rcMessage.DeflateRect(1, 1);
    pDC->FillSolidRect(rcMessage, GetColor(COLOR_INFOBK));
}
