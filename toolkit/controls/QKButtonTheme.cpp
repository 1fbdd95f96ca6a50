/*
 * Paints an owner-drawn push button in one of three looks and picks the look from a theme number.
 * A paint enters through DrawItem, which lays down the face, then the caption, the image and the
 * focus rectangle; each step is virtual, so the Office looks replace the faces, images and colours
 * they need and inherit the layout. Whether the button is disabled, pressed, hot or checked is
 * read afresh on each paint from the DRAWITEMSTRUCT and the button. The colours are shared members
 * that RefreshMetrics fills, since the constructors load none, so it has to run before the first
 * paint and again after system colours change.
 */
#include "controls/QKButtonTheme.h"

#include "controls/QKButton.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"

#include <vssym32.h>

#include <algorithm>

namespace
{
// Takes the colour manager's index, which may be a COLOR_ constant or one of the plain numbers the
// Office XP look passes.
COLORREF SysColor(int nIndex)
{
    return QKVGetColorManager()->GetColor(nIndex);
}

// The text of a window, its size in the theme's font (without mnemonics).
CSize CaptionExtent(CDC* pDC, CFont* pFont, const CString& strText)
{
    // The font stays selected while this object lives, so the text has to be measured inside the
    // same scope.
    CQKVFontDC font(pDC, pFont);
    return pDC->GetTextExtent(strText);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CQKButtonThemeFactory

IMPLEMENT_DYNCREATE(CQKButtonThemeFactory, CQKThemeManagerStyleFactory)

CQKThemeManagerStyle* CQKButtonThemeFactory::CreateStyle(int nTheme)
{
    CQKThemeManagerStyle* pTheme;
    if (nTheme == 1)
        pTheme = new CQKButtonThemeOfficeXP(FALSE);
    else if (nTheme == 2)
        pTheme = new CQKButtonThemeOffice2003(FALSE);
    else
        pTheme = new CQKButtonTheme();
    // The requested number is kept even when it has no look of its own: 7 gives the classic theme
    // with m_nTheme 7.
    pTheme->m_nTheme = nTheme;
    return pTheme;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKButtonTheme: classic

CQKButtonTheme::CQKButtonTheme() : m_bShowIcon(TRUE), m_bOffsetHiliteText(TRUE), m_pFont(NULL)
{
}

CQKButtonTheme::~CQKButtonTheme()
{
}

// Reloads the theme handle and the standard colours. Colours given through the setters go in by
// SetCustomValue instead, so this method writes none of them. Derived looks call it first and then
// overwrite what differs.
void CQKButtonTheme::RefreshMetrics()
{
    // Comes before the SysColor calls below, so that they read the manager's colours after the
    // refresh.
    QKVRefreshColors();
    // A theme handle opened before a change of Windows theme does not follow the change, so it is
    // closed and opened again.
    m_themeButton.CloseThemeData();
    m_themeButton.OpenThemeData(NULL, L"BUTTON");
    m_crBack.SetStandardValue(SysColor(COLOR_BTNFACE));
    m_crText.SetStandardValue(SysColor(COLOR_BTNTEXT));
    m_crTextDisabled.SetStandardValue(SysColor(COLOR_GRAYTEXT));
    m_crBorderHilite.SetStandardValue(SysColor(COLOR_BTNFACE));
    m_crBorderShadow.SetStandardValue(SysColor(COLOR_BTNSHADOW));
    m_crBorder3DHilite.SetStandardValue(SysColor(COLOR_BTNHIGHLIGHT));
    m_crBorder3DShadow.SetStandardValue(SysColor(COLOR_3DDKSHADOW));
}

// Checks the button's own wish first and the state of the system second. PaintFace, and the
// colours that go with it, come into play when this returns FALSE.
BOOL CQKButtonTheme::UsesVisualStyle(CQKButton* pButton)
{
    if (pButton == NULL || !(pButton->GetExtendedStyle() & qkvButtonVisualStyle))
        return FALSE;
    // RefreshMetrics opens the theme without a window. If that left no data, or has not run yet, a
    // second attempt is made with the button's window.
    if (!m_themeButton.HasThemeData())
        m_themeButton.OpenThemeData(pButton->m_hWnd, L"BUTTON");
    return m_themeButton.IsAppThemeReady() && m_themeButton.HasThemeData();
}

// PaintFocus uses the answer to choose its inset, because flat and themed faces have thinner edges
// than the classic 3-D one.
BOOL CQKButtonTheme::IsFlatOrThemed(CQKButton* pButton)
{
    return UsesVisualStyle(pButton) ||
           (pButton != NULL && (pButton->GetExtendedStyle() & (qkvButtonFlat | qkvButtonSemiFlat)) != 0);
}

CFont* CQKButtonTheme::GetCaptionFont(CQKButton* pButton)
{
    // The handle is tested as well as the pointer, so a font object whose GDI font has been
    // deleted falls back to the button's font.
    if (m_pFont != NULL && m_pFont->GetSafeHandle() != NULL)
        return m_pFont;
    return pButton != NULL ? pButton->GetFont() : NULL;
}

// Stores the pointer without taking ownership: the caller keeps the CFont alive as long as the
// theme may paint with it. NULL or a font without a handle is ignored, so the previous font stays
// in force.
void CQKButtonTheme::SetCaptionFont(CFont* pFont)
{
    if (pFont != NULL && pFont->GetSafeHandle() != NULL)
        m_pFont = pFont;
}

// Sets the four colours as custom values. Nothing is repainted here; the buttons show the change
// at their next paint.
void CQKButtonTheme::SetColors(COLORREF clrFace, COLORREF clrHighlightBorder, COLORREF clrShadowBorder,
                               COLORREF clrText)
{
    m_crBack.SetCustomValue(clrFace);
    m_crBorderHilite.SetCustomValue(clrHighlightBorder);
    m_crBorderShadow.SetCustomValue(clrShadowBorder);
    m_crText.SetCustomValue(clrText);
}

void CQKButtonTheme::SetFaceColor(COLORREF clrFace)
{
    m_crBack.SetCustomValue(clrFace);
}

COLORREF CQKButtonTheme::GetFaceColor()
{
    return m_crBack.GetColor();
}

// In the classic look this is the top and left of a raised edge, and the bottom and right of a
// sunken one. The Office looks draw the whole frame of a hot, pressed or checked button with it.
void CQKButtonTheme::SetHighlightBorderColor(COLORREF clr)
{
    m_crBorderHilite.SetCustomValue(clr);
}

// The counterpart of the highlight colour in classic edges. The Office looks use it for the frame
// of a button at rest, and only when m_bOfficeFace is set.
void CQKButtonTheme::SetShadowBorderColor(COLORREF clr)
{
    m_crBorderShadow.SetCustomValue(clr);
}

// Colours the caption in its normal state. When the visual style paints the button and supplies a
// text colour, that one wins in GetCaptionColor.
void CQKButtonTheme::SetLabelColor(COLORREF clr)
{
    m_crText.SetCustomValue(clr);
}

// A checked button looks pressed even when the mouse is not down on it. Code that must tell the
// two apart calls IsSelected.
BOOL AFX_CDECL CQKButtonTheme::IsPressedLook(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    return IsSelected(lpDIS) || (pButton != NULL && pButton->IsChecked());
}

// Holding the mouse capture counts as hot, so a button being pressed keeps its hot look while the
// pointer is dragged off it.
BOOL AFX_CDECL CQKButtonTheme::IsHot(CQKButton* pButton)
{
    return pButton != NULL && (pButton->IsHotFlag() || ::GetCapture() == pButton->m_hWnd);
}

// The first match wins, so the order is the priority: a disabled button that is checked gives
// PBS_DISABLED, and a checked one under the mouse gives PBS_PRESSED rather than PBS_HOT.
int AFX_CDECL CQKButtonTheme::GetVisualStyleState(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    if (IsDisabled(lpDIS))
        return PBS_DISABLED;
    if (IsPressedLook(lpDIS, pButton))
        return PBS_PRESSED;
    if (IsHot(pButton))
        return PBS_HOT;
    if (pButton != NULL && pButton->IsDefaultButton())
        return PBS_DEFAULTED;
    return PBS_NORMAL;
}

// Centres a box of cx by cy vertically, and horizontally only when the image sits above the text.
// Both callers here replace pt.x afterwards and keep just the y. In a client area 30 high, a box
// of 16 gets y = 7; one of 40 would get -5 and is held at 0.
void CQKButtonTheme::CentreInClient(CPoint& pt, int cx, int cy, CQKButton* pButton)
{
    CRect rcClient;
    pButton->GetClientRect(&rcClient);
    pt.x = (pButton->GetExtendedStyle() & qkvButtonImageAboveText) ? std::max(0, (rcClient.Width() - cx) / 2)
                                                                    : pButton->GetBorderGap();
    pt.y = std::max(0, (rcClient.Height() - cy) / 2);
}

// Finds the top left corner of the caption. Its arithmetic pairs with GetImagePos: with the image
// above the text, each moves from the centre by half the other's height plus half the gap, so a
// change in one needs the matching change in the other.
void CQKButtonTheme::GetCaptionPos(CPoint& pt, const CRect& rcItem, CSize szText, CQKButton* pButton)
{
    // Positions set on the button override the whole layout, alignment styles included.
    if (pButton->IsUserPositions())
    {
        pt = pButton->GetTextPoint();
        return;
    }
    CSize szIcon = pButton->GetImageSize();
    BOOL bAbove = (pButton->GetExtendedStyle() & qkvButtonImageAboveText) != 0;
    CentreInClient(pt, szText.cx, szText.cy, pButton);
    pt.x = pButton->GetBorderGap();
    // With a client height of 60, text 14, icon 32 and gap 4, the text goes from 23 to 41.
    // GetImagePos puts the icon at 14 - 9 = 5, so it ends at 37 and leaves exactly the gap of 4.
    if (bAbove)
        pt.y += szIcon.cy / 2 + pButton->GetImageGap() / 2;

    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask for both bits. Neither
    // bit or both bits set lead to the centring branch.
    DWORD dwAlign = pButton->GetStyle() & BS_CENTER;
    if (dwAlign == BS_LEFT)
    {
        if (!bAbove)
            pt.x += pButton->GetImageGap() + szIcon.cx;
    }
    else if (dwAlign == BS_RIGHT)
    {
        pt.x = rcItem.right - pButton->GetBorderGap() - szText.cx;
    }
    else
    {
        if (!bAbove)
            pt.x += szIcon.cx;
        // Adds half of the space left over beside the icon. With a right edge of 100, border gap
        // 4, icon 16 and text 40, x starts at 20 and gains (100 - 4 - 40 - 20) / 2 = 18, giving
        // 38.
        pt.x += (rcItem.right - pButton->GetBorderGap() - szText.cx - pt.x) / 2;
    }
}

COLORREF CQKButtonTheme::GetCaptionColor(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    if (UsesVisualStyle(pButton))
    {
        COLORREF clr;
        // A theme may define no text colour for the state; the call then fails and the theme's own
        // colours below are used.
        if (SUCCEEDED(m_themeButton.GetThemeColor(BP_PUSHBUTTON, GetVisualStyleState(lpDIS, pButton),
                                                  TMT_TEXTCOLOR, &clr)))
            return clr;
    }
    return IsDisabled(lpDIS) ? m_crTextDisabled.GetColor() : m_crText.GetColor();
}

// Measures, places and draws the caption. It relies on DrawItem having set the transparent
// background mode.
void CQKButtonTheme::PaintCaption(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CString strText = pButton->GetCaptionText(FALSE);
    if (strText.IsEmpty())
        return;
    // The text without mnemonics gives the width, as the ampersand marker takes no room on the
    // button.
    CString strStripped = pButton->GetCaptionText(TRUE);
    // Stays selected to the end of the method, so that measuring and drawing use the same font.
    CQKVFontDC font(pDC, GetCaptionFont(pButton));
    CSize szText = pDC->GetTextExtent(strStripped);
    CPoint pt;
    GetCaptionPos(pt, lpDIS->rcItem, szText, pButton);
    // The shift by one pixel follows the sunken edge. The Office looks have no such edge and clear
    // the flag.
    if (IsPressedLook(lpDIS, pButton) && m_bOffsetHiliteText)
        pt.Offset(1, 1);
    pDC->SetTextColor(GetCaptionColor(lpDIS, pButton));
    // ODS_NOACCEL asks for no underlined access key, which is met by drawing the text with its
    // marker removed.
    CString strDraw = (lpDIS->itemState & ODS_NOACCEL) ? strStripped : strText;
    // Zero is left, top and no use of the current position, so pt is taken as the top left corner
    // whatever alignment the DC came with.
    pDC->SetTextAlign(0);
    pDC->DrawState(pt, szText, strDraw, DST_PREFIXTEXT, TRUE, 0, (HBRUSH)NULL);
}

// Finds the top left corner of the image. The caption is measured on a client DC of its own,
// because callers pass no DC, and with the same font that PaintCaption selects so both agree on
// the height.
void CQKButtonTheme::GetImagePos(CPoint& pt, const CRect& rcItem, CQKButton* pButton)
{
    CString strText = pButton->GetCaptionText(TRUE);
    CSize szText(0, 0);
    if (!strText.IsEmpty())
    {
        CClientDC dc(pButton);
        szText = CaptionExtent(&dc, GetCaptionFont(pButton), strText);
    }
    if (pButton->IsUserPositions())
    {
        pt = pButton->GetImagePoint();
        return;
    }
    CSize szIcon = pButton->GetImageSize();
    CentreInClient(pt, szIcon.cx, szIcon.cy, pButton);
    pt.x = pButton->GetBorderGap();
    DWORD dwStyle = pButton->GetStyle();

    if (pButton->GetExtendedStyle() & qkvButtonImageAboveText)
    {
        // Moves the image up to make room for the caption, the opposite of the step down in
        // GetCaptionPos. Without a caption it stays centred.
        if (!strText.IsEmpty())
            pt.y -= pButton->GetImageGap() / 2 + szText.cy / 2;
        DWORD dwAlign = dwStyle & BS_CENTER;
        // Right alignment counts back from the right edge and left keeps the border gap. Otherwise
        // the image is centred, or starts at the left edge when it is wider than the item.
        if (dwAlign == BS_RIGHT)
            pt.x = rcItem.right - szIcon.cx - pButton->GetBorderGap();
        else if (dwAlign != BS_LEFT)
            pt.x = rcItem.Width() >= szIcon.cx ? rcItem.left + (rcItem.Width() - szIcon.cx) / 2 : rcItem.left;
    }
    else if (strText.IsEmpty())
    {
        // An image alone is centred across only when both bits of BS_CENTER are set; with neither,
        // it stays at the border gap. In an item 100 wide, a 16 wide icon then moves to x = 42.
        if ((dwStyle & BS_CENTER) == BS_CENTER && szIcon.cx <= rcItem.Width())
            pt.x = (rcItem.Width() - szIcon.cx) / 2;
        if ((dwStyle & BS_VCENTER) == BS_VCENTER && szIcon.cy <= rcItem.Height())
            pt.y = (rcItem.Height() - szIcon.cy) / 2;
    }
}

// The first step of the PaintImage methods. pt and sz are filled in only when an icon is returned,
// so callers must test the result before they use them.
CQKVImageManagerIcon* CQKButtonTheme::GetIconToPaint(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton, CPoint& pt,
                                                     CSize& sz)
{
    CQKVImageManagerIcon* pIcon = pButton != NULL ? pButton->GetIcon() : NULL;
    if (pIcon == NULL || !m_bShowIcon)
        return NULL;
    GetImagePos(pt, lpDIS->rcItem, pButton);
    sz = pButton->GetImageSize();
    return pIcon;
}

void CQKButtonTheme::PaintImage(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CPoint pt;
    CSize szIcon;
    CQKVImageManagerIcon* pIcon = GetIconToPaint(lpDIS, pButton, pt, szIcon);
    if (pIcon == NULL)
        return;
    BOOL bPressed = IsPressedLook(lpDIS, pButton);
    // The icon moves with the sunken face whatever m_bOffsetHiliteText says, as that flag governs
    // the caption alone.
    if (bPressed)
        pt.Offset(1, 1);
    CQKVImageManagerIconHandle* pImage;
    if (IsDisabled(lpDIS))
        pImage = &pIcon->GetDisabledIcon();
    else if (IsHot(pButton) || bPressed)
        pImage = pButton->IsChecked() ? &pIcon->GetCheckedIcon()
                 : IsSelected(lpDIS)  ? &pIcon->GetPressedIcon()
                                      : pButton->GetHotIcon();
    else
        pImage = &pIcon->GetIcon();
    pIcon->Draw(pDC, pt, *pImage, szIcon.cx, szIcon.cy);
}

// The entry point of a paint. The order matters, because the face fills the whole item and would
// cover anything drawn before it.
void CQKButtonTheme::DrawItem(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    if (lpDIS == NULL || pButton == NULL)
        return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    // The visual style gets the first try. If it is not in use or its drawing fails, the look's
    // own face is painted over the item.
    if (!PaintVisualStyleFace(pDC, lpDIS, pButton))
        PaintFace(pDC, lpDIS, pButton);
    // Keeps the caption from filling a box of background colour over the face. The old mode is put
    // back before the focus rectangle is drawn.
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    PaintCaption(pDC, lpDIS, pButton);
    PaintImage(pDC, lpDIS, pButton);
    pDC->SetBkMode(nOldMode);
    // Needs the button's style and the focus state, and respects ODS_NOFOCUSRECT, with which
    // Windows hides focus cues.
    if ((pButton->GetExtendedStyle() & qkvButtonShowFocus) && (lpDIS->itemState & ODS_FOCUS) &&
        !(lpDIS->itemState & ODS_NOFOCUSRECT))
        PaintFocus(pDC, lpDIS, pButton);
}

BOOL CQKButtonTheme::PaintVisualStyleFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    if (!UsesVisualStyle(pButton))
        return FALSE;
    CRect rc(lpDIS->rcItem);
    // A themed push button may leave its corners uncovered, so the area behind it is filled first
    // with the brush the parent supplies for its buttons. Without a parent or a brush the button
    // face colour stands in.
    HWND hWndParent = ::GetParent(pButton->m_hWnd);
    HBRUSH hBrush = hWndParent != NULL ? (HBRUSH)::SendMessage(hWndParent, WM_CTLCOLORBTN, (WPARAM)lpDIS->hDC,
                                                               (LPARAM)pButton->m_hWnd)
                                       : NULL;
    if (hBrush != NULL)
        ::FillRect(lpDIS->hDC, &rc, hBrush);
    else
        pDC->FillSolidRect(rc, SysColor(COLOR_BTNFACE));
    // Any result other than S_OK returns FALSE, which makes DrawItem paint the face itself.
    return m_themeButton.DrawThemeBackground(lpDIS->hDC, BP_PUSHBUTTON, GetVisualStyleState(lpDIS, pButton), &rc,
                                             NULL) == S_OK;
}

// Paints a button's face and edges: flat buttons show an edge only when hot or pressed, others always a
// raised or sunken 3D edge; a halftone fill marks a pressed button when the style asks.
void CQKButtonTheme::PaintFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CRect rc(lpDIS->rcItem);
    BOOL bPressed = IsPressedLook(lpDIS, pButton);
    DWORD dwxStyle = pButton->GetExtendedStyle();
    pDC->FillSolidRect(rc, m_crBack.GetColor());
    // Comes after the solid fill and before the edges, so the pattern covers the face while the
    // edges stay clear of it.
    if ((dwxStyle & qkvButtonHalftonePressed) && bPressed)
        FillHalftoneRect(pDC, rc);

    COLORREF clrHilite = m_crBorderHilite.GetColor(), clrShadow = m_crBorderShadow.GetColor();
    if (dwxStyle & qkvButtonFlat)
    {
        // Draw3dRect takes the top and left colour first. Shadow first reads as sunken, highlight
        // first as raised; the branches below swap the two in the same way.
        if (bPressed)
            pDC->Draw3dRect(rc, clrShadow, clrHilite);
        else if (IsHot(pButton))
            pDC->Draw3dRect(rc, clrHilite, clrShadow);
    }
    else if (dwxStyle & qkvButtonSemiFlat)
    {
        if (bPressed)
            pDC->Draw3dRect(rc, clrShadow, clrHilite);
        else
            pDC->Draw3dRect(rc, clrHilite, clrShadow);
    }
    else
    {
        COLORREF clr3DHilite = m_crBorder3DHilite.GetColor(), clr3DShadow = m_crBorder3DShadow.GetColor();
        if (pButton->IsDefaultButton())
        {
            // The default button gets one more dark ring outside, and the 3-D edge moves in by a
            // pixel. Its edges are thus three pixels deep, against two for other classic buttons.
            pDC->Draw3dRect(rc, clr3DShadow, clr3DShadow);
            rc.DeflateRect(1, 1);
        }
        if (bPressed)
            pDC->Draw3dRect(rc, clr3DShadow, clr3DHilite);
        else
            pDC->Draw3dRect(rc, clr3DHilite, clr3DShadow);
        rc.DeflateRect(1, 1);
        if (bPressed)
            pDC->Draw3dRect(rc, clrShadow, clrHilite);
        else
            pDC->Draw3dRect(rc, clrHilite, clrShadow);
    }
}

// GetCaptionColor and IsFlatOrThemed are virtual, so each look gets its own text colour and inset
// without drawing the rectangle itself.
void CQKButtonTheme::PaintFocus(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    COLORREF clrOld = pDC->SetTextColor(GetCaptionColor(lpDIS, pButton));
    CRect rc(lpDIS->rcItem);
    // Four pixels clear the classic edge, three deep on a default button. Two are enough for the
    // one pixel edge of a flat button.
    int nInset = IsFlatOrThemed(pButton) ? 2 : 4;
    rc.DeflateRect(nInset, nInset);
    pDC->DrawFocusRect(rc);
    pDC->SetTextColor(clrOld);
}

// ---------------------------------------------------------------------------------------------------------------
// Office XP

CQKButtonThemeOfficeXP::CQKButtonThemeOfficeXP(BOOL bUseOfficeFace)
    : m_bOfficeFace(bUseOfficeFace), m_bFadedIcon(TRUE), m_bShadowIcon(TRUE)
{
    // Pressed buttons change colour instead of sinking, so the caption stays where it is.
    m_bOffsetHiliteText = FALSE;
}

// The base class must load first, since it writes several of the same members. What is not set
// again here, such as the disabled text and the 3-D edges, keeps the classic value.
void CQKButtonThemeOfficeXP::RefreshMetrics()
{
    CQKButtonTheme::RefreshMetrics();
    m_crBack.SetStandardValue(SysColor(m_bOfficeFace ? 30 : COLOR_BTNFACE));
    m_crBackPushed.SetStandardValue(SysColor(33));
    m_crBackHot.SetStandardValue(SysColor(31));
    m_crBorderShadow.SetStandardValue(SysColor(COLOR_BTNSHADOW));
    m_crBorderHilite.SetStandardValue(SysColor(32));
    m_crText.SetStandardValue(SysColor(46));
    m_crTextHot.SetStandardValue(SysColor(45));
    m_crTextPushed.SetStandardValue(SysColor(47));
    m_crBackChecked.SetStandardValue(SysColor(36));
}

// Gives the focus rectangle the two pixel inset, which lies just inside the double frame of a
// default button.
BOOL CQKButtonThemeOfficeXP::IsFlatOrThemed(CQKButton*)
{
    return TRUE;
}

// The standard face colour depends on the flag, so the colours are loaded again. The call is
// virtual and reaches the Office 2003 version in that look. Repainting is left to the caller.
void CQKButtonThemeOfficeXP::SetOfficeFace(BOOL bUseOfficeFace)
{
    m_bOfficeFace = bUseOfficeFace;
    RefreshMetrics();
}

// Pressed wins over hot. A checked button is not tested for and keeps the normal or hot text
// colour. Without the visual style, disabled text comes straight from the colour manager, not from
// m_crTextDisabled.
COLORREF CQKButtonThemeOfficeXP::GetCaptionColor(LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    if (UsesVisualStyle(pButton))
        return CQKButtonTheme::GetCaptionColor(lpDIS, pButton);
    if (IsDisabled(lpDIS))
        return SysColor(COLOR_GRAYTEXT);
    if (IsSelected(lpDIS))
        return m_crTextPushed.GetColor();
    if (IsHot(pButton))
        return m_crTextHot.GetColor();
    return m_crText.GetColor();
}

void CQKButtonThemeOfficeXP::PaintImage(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CPoint pt;
    CSize sz;
    CQKVImageManagerIcon* pIcon = GetIconToPaint(lpDIS, pButton, pt, sz);
    if (pIcon == NULL)
        return;
    if (IsDisabled(lpDIS))
    {
        pIcon->Draw(pDC, pt, pIcon->GetDisabledIcon(), sz.cx, sz.cy);
    }
    else if (IsSelected(lpDIS))
    {
        pIcon->Draw(pDC, pt, pIcon->GetPressedIcon(), sz.cx, sz.cy);
    }
    else if (IsHot(pButton))
    {
        if (m_bShadowIcon)
        {
            // The shadow goes first because the icon overlaps it. For a position of (10, 7) the
            // shadow lands at (11, 8) and the icon at (9, 6), which makes the icon seem to lift.
            pIcon->Draw(pDC, pt + CPoint(1, 1), pIcon->GetShadowIcon(), sz.cx, sz.cy);
            pIcon->Draw(pDC, pt - CPoint(1, 1), *pButton->GetHotIcon(), sz.cx, sz.cy);
        }
        else
        {
            pIcon->Draw(pDC, pt, *pButton->GetHotIcon(), sz.cx, sz.cy);
        }
    }
    else
    {
        pIcon->Draw(pDC, pt, m_bFadedIcon ? pIcon->GetFadedIcon() : pIcon->GetIcon(), sz.cx, sz.cy);
    }
}

// rc is passed by value, so shrinking it for the inner ring leaves the caller's rectangle alone.
void CQKButtonThemeOfficeXP::PaintDefaultFrame(CDC* pDC, CRect rc, CQKButton* pButton)
{
    if (!m_bOfficeFace || !pButton->IsDefaultButton())
        return;
    COLORREF clr = SysColor(COLOR_HIGHLIGHT);
    pDC->Draw3dRect(rc, clr, clr);
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(rc, clr, clr);
}

void CQKButtonThemeOfficeXP::PaintFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CRect rc(lpDIS->rcItem);
    BOOL bSelected = IsSelected(lpDIS), bHot = IsHot(pButton), bChecked = pButton->IsChecked();
    COLORREF clrFace = m_crBack.GetColor();
    BOOL bHighlighted = TRUE;
    // Pressed comes first, then hot, then checked. A checked button under the mouse takes the
    // pushed colour, so it still differs from an unchecked hot one. bHighlighted is cleared only
    // for a button at rest and selects the frame below.
    if (bSelected)
        clrFace = m_crBackPushed.GetColor();
    else if (bHot)
        clrFace = bChecked ? m_crBackPushed.GetColor() : m_crBackHot.GetColor();
    else if (bChecked)
        clrFace = m_crBackChecked.GetColor();
    else
        bHighlighted = FALSE;

    pDC->FillSolidRect(rc, clrFace);
    if (bHighlighted)
        pDC->Draw3dRect(rc, m_crBorderHilite.GetColor(), m_crBorderHilite.GetColor());
    else if (m_bOfficeFace)
        pDC->Draw3dRect(rc, m_crBorderShadow.GetColor(), m_crBorderShadow.GetColor());
    // Drawn last, as its outer ring covers the frame just painted.
    PaintDefaultFrame(pDC, rc, pButton);
}

void CQKButtonThemeOfficeXP::PaintFocus(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CQKButtonTheme::PaintFocus(pDC, lpDIS, pButton);
}

// ---------------------------------------------------------------------------------------------------------------
// Office 2003

CQKButtonThemeOffice2003::CQKButtonThemeOffice2003(BOOL bUseOfficeFace) : CQKButtonThemeOfficeXP(FALSE)
{
    // Set here rather than through SetOfficeFace, which would also load the colours.
    m_bOfficeFace = bUseOfficeFace;
    m_bOffsetHiliteText = FALSE;
    // This look's PaintImage chooses its icons without reading the two icon flags.
    m_bFadedIcon = FALSE;
    m_bShadowIcon = FALSE;
}

void CQKButtonThemeOffice2003::RefreshMetrics()
{
    CQKButtonThemeOfficeXP::RefreshMetrics();
    m_crBack.SetStandardValue(SysColor(COLOR_BTNFACE));
    int nTheme = QKVGetColorManager()->GetCurrentSystemTheme();
    // On the classic Windows theme the hot, pushed and checked faces and the normal text keep
    // their Office XP values from the call above.
    if (nTheme != qkvWinThemeClassic)
    {
        // These values are in COLORREF order, blue, green, red from the high byte down: 0xC2EEFF
        // is red 255, green 238, blue 194, a pale orange.
        m_crBackHot.SetStandardValue(0xC2EEFF);
        m_crBackPushed.SetStandardValue(0x3E80FE);
        m_crBackChecked.SetStandardValue(0x6FC0FF);
        m_crText.SetStandardValue(0);
    }
    m_crTextHot.SetStandardValue(0);
    m_crTextPushed.SetStandardValue(0);
    // A theme with no case here keeps the Office XP border colours and the button face.
    switch (nTheme)
    {
    case qkvWinThemeLunaBlue:
    case qkvWinThemeRoyale:
    case qkvWinThemeAero:
        m_crBack.SetStandardValue(0xF0C7A9);
        m_crBorderShadow.SetStandardValue(0xB99D7F);
        m_crBorderHilite.SetStandardValue(0x800000);
        break;
    case qkvWinThemeLunaOlive:
        m_crBack.SetStandardValue(0x9FD4C5);
        m_crBorderShadow.SetStandardValue(0x7FB9A4);
        m_crBorderHilite.SetStandardValue(0x385D3F);
        break;
    case qkvWinThemeLunaSilver:
        m_crBack.SetStandardValue(0xD3C0C0);
        m_crBorderShadow.SetStandardValue(0xB2ACA5);
        m_crBorderHilite.SetStandardValue(0x0B4B4B);
        break;
    }
    // Undoes the face colour chosen in the switch when the Office face is off; the border colours
    // from the switch stay.
    if (!m_bOfficeFace)
        m_crBack.SetStandardValue(SysColor(COLOR_BTNFACE));
}

// A hot button shows its normal icon, and no state moves the image: the gradient behind it carries
// the change.
void CQKButtonThemeOffice2003::PaintImage(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CPoint pt;
    CSize sz;
    CQKVImageManagerIcon* pIcon = GetIconToPaint(lpDIS, pButton, pt, sz);
    if (pIcon == NULL)
        return;
    CQKVImageManagerIconHandle& hImage = IsDisabled(lpDIS)   ? pIcon->GetDisabledIcon()
                                         : IsSelected(lpDIS) ? pIcon->GetPressedIcon()
                                                             : pIcon->GetIcon();
    pIcon->Draw(pDC, pt, hImage, sz.cx, sz.cy);
}

void CQKButtonThemeOffice2003::PaintFace(CDC* pDC, LPDRAWITEMSTRUCT lpDIS, CQKButton* pButton)
{
    CRect rc(lpDIS->rcItem);
    CQKVColorManager* pColors = QKVGetColorManager();
    const CQKVPaintManagerColorGradient* pGradient = NULL;
    // The gradients belong to the colour manager and are only pointed to. Hot comes before
    // checked, so a checked button under the mouse shows the hot gradient, where Office XP would
    // show the pushed colour.
    if (IsSelected(lpDIS))
        pGradient = &pColors->grcHighlightPushed;
    else if (IsHot(pButton))
        pGradient = &pColors->grcHighlightHot;
    else if (pButton->IsChecked())
        pGradient = &pColors->grcHighlightChecked;

    if (pGradient != NULL)
    {
        QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rc, *pGradient, FALSE);
        pDC->Draw3dRect(rc, m_crBorderHilite.GetColor(), m_crBorderHilite.GetColor());
    }
    else
    {
        pDC->FillSolidRect(rc, m_crBack.GetColor());
        if (m_bOfficeFace)
            pDC->Draw3dRect(rc, m_crBorderShadow.GetColor(), m_crBorderShadow.GetColor());
    }
    PaintDefaultFrame(pDC, rc, pButton);
}
