/*
 * Paints scroll bars and a horizontal slider from geometry the scroll object has already worked
 * out; nothing here computes positions or keeps drawing state between calls. A draw call reads the
 * position info, the enabled state and the pressed and hot parts, then takes the themed or the
 * plain path. Both paths cut the bar into the same pieces first, so arrows, tracks and thumb lie
 * in the same places in either look. The slider reuses the position info and hit codes but does
 * its own painting. RefreshMetrics opens the theme handle that the themed path draws with, so it
 * has to run before that path is used.
 */
#include "commandbars/themes/QKVScrollBarPaintManager.h"

#include <framework/Gdi.h>
#include <framework/Wnd.h>

#include "commandbars/controls/QKVControlScrollBar.h"
#include "commandbars/themes/QKVPaintManager.h"

#include <vssym32.h>

#include <algorithm>

namespace
{
// The pieces of a bar along its axis, as rectangles.
struct CScrollBarPieces
{
    // On a horizontal bar "Up" means the left end and "Down" the right end.
    CRect rcArrowUp, rcTrackUp, rcThumb, rcTrackDown, rcArrowDown;
    // When FALSE, rcTrackUp covers the whole track and the thumb and second track piece are empty.
    BOOL bThumb;

    CScrollBarPieces(const QKV_SCROLLBAR_POSINFO& spi, BOOL bEnabled)
    {
        rcArrowUp = Piece(spi, spi.pxTop, spi.pxUpArrow);
        rcArrowDown = Piece(spi, spi.pxDownArrow, spi.pxBottom);
        // A disabled bar, or one whose thumb would pass the second arrow, has one track piece. A bar with
        // nothing to scroll starts its thumb a pixel before the track, over the first arrow's edge.
        bThumb = bEnabled && spi.pxThumbBottom <= spi.pxDownArrow;
        // With arrows ending at 17 and starting at 83 and a thumb from 30 to 50, the pieces are
        // track 17-30, thumb 30-50 and track 50-83. Neighbours share their edge values, so no gap
        // is left between them.
        if (bThumb)
        {
            rcTrackUp = Piece(spi, spi.pxUpArrow, spi.pxThumbTop);
            rcThumb = Piece(spi, spi.pxThumbTop, spi.pxThumbBottom);
            rcTrackDown = Piece(spi, spi.pxThumbBottom, spi.pxDownArrow);
        }
        else
        {
            rcTrackUp = Piece(spi, spi.pxUpArrow, spi.pxDownArrow);
            rcThumb.SetRectEmpty();
            rcTrackDown.SetRectEmpty();
        }
    }
    // pxStart and pxEnd run along the bar, while pxLeft and pxRight always bound its thickness, so
    // for a horizontal bar they become top and bottom. With a thickness of 0-17 and a piece from
    // 17 to 30, a vertical bar gives (0, 17, 17, 30) and a horizontal one (17, 0, 30, 17).
    static CRect Piece(const QKV_SCROLLBAR_POSINFO& spi, int pxStart, int pxEnd)
    {
        return spi.fVert ? CRect(spi.pxLeft, pxStart, spi.pxRight, pxEnd) : CRect(pxStart, spi.pxLeft, pxEnd, spi.pxRight);
    }
};

// The result matches the order of the theme's state numbers: 1 normal, 2 hot, 3 pressed, 4
// disabled. Disabled overrides the rest, and pressed wins over hot when the mouse is on the part
// it holds down.
int PartState(BOOL bEnabled, int nPart, int nPressed, int nHot)
{
    if (!bEnabled)
        return 4;
    return nPart == nPressed ? 3 : nPart == nHot ? 2 : 1;
}
} // namespace

// The paint manager is only referred to, not deleted here. The slider calls it to draw its
// circles, so the pointer must be valid whenever a slider is painted.
CQKVScrollBarPaintManager::CQKVScrollBarPaintManager(CQKVPaintManager* pPaintManager) : m_pPaintManager(pPaintManager)
{
    // The metrics stay zero until RefreshMetrics runs; the constructor neither measures nor opens
    // the theme.
    ZeroMemory(&m_metrics, sizeof(m_metrics));
}

CQKVScrollBarPaintManager::~CQKVScrollBarPaintManager()
{
    m_themeScrollBar.CloseThemeData();
}

void CQKVScrollBarPaintManager::RefreshMetrics()
{
    m_metrics.cxHScroll = ::GetSystemMetrics(SM_CXHSCROLL);
    m_metrics.cyHScroll = ::GetSystemMetrics(SM_CYHSCROLL);
    m_metrics.cyVScroll = ::GetSystemMetrics(SM_CYVSCROLL);
    m_metrics.cxVScroll = ::GetSystemMetrics(SM_CXVSCROLL);
    m_metrics.cThumb = 0;
    // The previous handle is closed before a new one is opened, so this method can run repeatedly,
    // for example after a theme change.
    m_themeScrollBar.CloseThemeData();
    m_themeScrollBar.OpenThemeData(NULL, L"SCROLLBAR");
}

void CQKVScrollBarPaintManager::DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll)
{
    const QKV_SCROLLBAR_POSINFO& spi = *pScroll->GetScrollBarPosInfo();
    if (spi.pxRight - spi.pxLeft < 1)
        return;
    // A page one larger than the distance from posMin to posMax leaves nothing to scroll. For 0 to
    // 100, page 100 gives 0 and counts as enabled, while page 101 gives -1 and the bar is drawn
    // disabled.
    BOOL bEnabled = spi.posMax - spi.page - spi.posMin >= 0 && pScroll->IsScrollBarEnabled();
    int nPressed, nHot;
    pScroll->GetPartStates(nPressed, nHot);
    // Style 3 falls back to the classic look when the application is not themed. Style 2 is the
    // flat look, and the remaining styles are classic.
    int nStyle = pScroll->GetScrollBarStyle();
    // The Office 2007 looks (styles 5 and 6) belong to the themed paint managers; here they are classic.
    if (nStyle == 3 && m_themeScrollBar.IsAppThemed())
        DrawThemedScrollBar(pDC, pScroll, bEnabled, nPressed, nHot);
    else
        DrawPlainScrollBar(pDC, pScroll, bEnabled, nPressed, nHot, nStyle == 2);
}

void CQKVScrollBarPaintManager::DrawThemedScrollBar(CDC* pDC, CQKVScrollBase* pScroll, BOOL bEnabled, int nPressed,
                                                    int nHot)
{
    const QKV_SCROLLBAR_POSINFO& spi = *pScroll->GetScrollBarPosInfo();
    CScrollBarPieces pieces(spi, bEnabled);
    HDC hDC = pDC->GetSafeHdc();
    // Arrow-button states come in groups of four: up, down, left, right.
    int nFirstGroup = spi.fVert ? ABS_UPNORMAL : ABS_LEFTNORMAL;
    // PartState counts from 1, so the group's first state minus 1 is the base. A hot down arrow
    // gives 5 - 1 + 2 = 6, which is ABS_DOWNHOT.
    int nSecondGroup = spi.fVert ? ABS_DOWNNORMAL : ABS_RIGHTNORMAL;
    m_themeScrollBar.DrawThemeBackground(hDC, SBP_ARROWBTN,
                                         nFirstGroup - 1 + PartState(bEnabled, qkvScrollBarHitUpArrow, nPressed, nHot),
                                         pieces.rcArrowUp, NULL);
    m_themeScrollBar.DrawThemeBackground(hDC, SBP_ARROWBTN,
                                         nSecondGroup - 1 + PartState(bEnabled, qkvScrollBarHitDownArrow, nPressed, nHot),
                                         pieces.rcArrowDown, NULL);
    // A bar too short for any track between its arrows shows the arrows alone.
    if (spi.pxDownArrow - spi.pxUpArrow <= 0)
        return;
    int nLower = spi.fVert ? SBP_LOWERTRACKVERT : SBP_LOWERTRACKHORZ;
    int nUpper = spi.fVert ? SBP_UPPERTRACKVERT : SBP_UPPERTRACKHORZ;
    if (!pieces.rcTrackUp.IsRectEmpty())
        m_themeScrollBar.DrawThemeBackground(hDC, nLower, PartState(bEnabled, qkvScrollBarHitTrackUp, nPressed, nHot),
                                             pieces.rcTrackUp, NULL);
    // Without a thumb the first track piece has already covered everything between the arrows.
    if (!pieces.bThumb)
        return;
    if (!pieces.rcTrackDown.IsRectEmpty())
        m_themeScrollBar.DrawThemeBackground(hDC, nUpper, PartState(bEnabled, qkvScrollBarHitTrackDown, nPressed, nHot),
                                             pieces.rcTrackDown, NULL);
    int nThumbState = PartState(bEnabled, qkvScrollBarHitThumb, nPressed, nHot);
    m_themeScrollBar.DrawThemeBackground(hDC, spi.fVert ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ, nThumbState,
                                         pieces.rcThumb, NULL);
    // The gripper is left out on short thumbs: a length of 13 gets none, 14 does. It shares the
    // thumb's state and is drawn after it, since the thumb would otherwise cover it.
    if (spi.cpxThumb > 13)
        m_themeScrollBar.DrawThemeBackground(hDC, spi.fVert ? SBP_GRIPPERVERT : SBP_GRIPPERHORZ, nThumbState,
                                             pieces.rcThumb, NULL);
}

// Draws a scroll bar without pictures: the track in the parent's scroll bar brush (a pressed page area
// inverted), arrow buttons as the system draws them or flat, and the thumb. Used when the style has no
// pictures or a plain bar is asked for.
void CQKVScrollBarPaintManager::DrawPlainScrollBar(CDC* pDC, CQKVScrollBase* pScroll, BOOL bEnabled, int nPressed,
                                                   int nHot, BOOL bFlat)
{
    (void)nHot;
    const QKV_SCROLLBAR_POSINFO& spi = *pScroll->GetScrollBarPosInfo();
    CScrollBarPieces pieces(spi, bEnabled);

    // The whole track in the parent's scroll-bar brush; the system colour where the parent gives none.
    CRect rcTrack = CScrollBarPieces::Piece(spi, spi.pxUpArrow, spi.pxDownArrow);
    CWnd* pParent = pScroll->GetParentWindow();
    // Default processing is called directly, so the parent's own WM_CTLCOLORSCROLLBAR handler is
    // not asked. The brush is not deleted here, as the system owns it.
    HBRUSH hBrush = NULL;
    if (pParent && pParent->GetSafeHwnd())
        hBrush = (HBRUSH)::DefWindowProc(pParent->GetSafeHwnd(), WM_CTLCOLORSCROLLBAR, (WPARAM)pDC->GetSafeHdc(),
                                         (LPARAM)pParent->GetSafeHwnd());
    if (!rcTrack.IsRectEmpty())
        ::FillRect(pDC->GetSafeHdc(), rcTrack, hBrush ? hBrush : ::GetSysColorBrush(COLOR_SCROLLBAR));
    // Inverting works on the pixels just filled, so it must follow the track fill and come before
    // the thumb.
    if (nPressed == qkvScrollBarHitTrackUp && !pieces.rcTrackUp.IsRectEmpty())
        pDC->InvertRect(pieces.rcTrackUp);
    if (nPressed == qkvScrollBarHitTrackDown && !pieces.rcTrackDown.IsRectEmpty())
        pDC->InvertRect(pieces.rcTrackDown);

    const CRect* apArrows[2] = {&pieces.rcArrowUp, &pieces.rcArrowDown};
    for (int i = 0; i < 2; i++)
    {
        CRect rc = *apArrows[i];
        if (rc.IsRectEmpty())
            continue;
        BOOL bPressed = nPressed == (i == 0 ? qkvScrollBarHitUpArrow : qkvScrollBarHitDownArrow);
        if (bFlat)
        {
            pDC->FillSolidRect(rc, ::GetSysColor(COLOR_BTNFACE));
            COLORREF clrLight = ::GetSysColor(COLOR_BTNHIGHLIGHT), clrDark = ::GetSysColor(COLOR_BTNSHADOW);
            // Swapping the light and dark edges makes the pressed button look sunken.
            pDC->Draw3dRect(rc, bPressed ? clrDark : clrLight, bPressed ? clrLight : clrDark);
            DrawArrowGlyph(pDC, rc, !spi.fVert, i == 0, bEnabled);
        }
        else
        {
            UINT nState = spi.fVert ? (i == 0 ? DFCS_SCROLLUP : DFCS_SCROLLDOWN)
                                    : (i == 0 ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT);
            if (bPressed)
                nState |= DFCS_PUSHED;
            if (!bEnabled)
                nState |= DFCS_INACTIVE;
            ::DrawFrameControl(pDC->GetSafeHdc(), rc, DFC_SCROLL, nState);
        }
    }

    if (!pieces.bThumb || pieces.rcThumb.IsRectEmpty())
        return;
    // DrawEdge with BF_ADJUST shrinks the rectangle it is given, so it works on a copy.
    CRect rcThumb = pieces.rcThumb;
    pDC->FillSolidRect(rcThumb, ::GetSysColor(COLOR_BTNFACE));
    if (bFlat)
        pDC->Draw3dRect(rcThumb, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    else
        ::DrawEdge(pDC->GetSafeHdc(), rcThumb, EDGE_RAISED, BF_RECT | BF_ADJUST);
}

void CQKVScrollBarPaintManager::DrawArrowGlyph(CDC* pDC, CRect rc, BOOL bHorz, BOOL bUpArrow, BOOL bEnabled)
{
    int nSize = std::min(rc.Width(), rc.Height());
    if (nSize < 6)
        return;
    // The glyph is 4 pixels smaller than the shorter side. A 17 x 17 button gives a height of 13
    // and a text origin (17 - 13) / 2 + 2 = 4 pixels in from the left and top.
    nSize -= 4;
    CFont font;
    LOGFONT lf = {};
    lf.lfHeight = nSize;
    lf.lfWeight = FW_NORMAL;
    // Marlett is a symbol font; with another character set the font mapper may choose a different
    // face and show digits.
    lf.lfCharSet = SYMBOL_CHARSET;
    lstrcpy(lf.lfFaceName, _T("MARLETT"));
    font.CreateFontIndirect(&lf);
    CFont* pOldFont = pDC->SelectObject(&font);
    COLORREF clrOld = pDC->SetTextColor(bEnabled ? RGB(0, 0, 0) : ::GetSysColor(COLOR_BTNSHADOW));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    LPCTSTR lpszGlyph = bHorz ? (bUpArrow ? _T("3") : _T("4")) : (bUpArrow ? _T("5") : _T("6"));
    pDC->TextOut(rc.left + (rc.Width() - nSize) / 2 + 2, rc.top + (rc.Height() - nSize) / 2 + 2, lpszGlyph, 1);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
    // The local font must be out of the device context before its destructor deletes it.
    pDC->SelectObject(pOldFont);
}

// ---------------------------------------------------------------------------------------------------------------
// Slider

void CQKVSliderPaintManager::RefreshMetrics()
{
    // The base goes first because it writes these same fields and would overwrite the slider's
    // fixed values. The vertical metrics keep their system values.
    CQKVScrollBarPaintManager::RefreshMetrics();
    m_metrics.cxHScroll = 16;
    m_metrics.cyHScroll = 16;
    m_metrics.cThumb = 11;
}

// Draws a horizontal slider control in the system colours: a groove with tick marks (at the control's
// ticks, or one in the middle without any), round minus and plus buttons at the ends, and a pentagon
// thumb pointing down, lit when hot and flat when pressed. Vertical sliders are not drawn; a disabled
// slider shows no thumb.
void CQKVSliderPaintManager::DrawScrollBar(CDC* pDC, CQKVScrollBase* pScroll)
{
    const QKV_SCROLLBAR_POSINFO& spi = *pScroll->GetScrollBarPosInfo();
    if (spi.fVert)
        return;
    BOOL bEnabled = spi.posMax - spi.page - spi.posMin >= 0 && pScroll->IsScrollBarEnabled();
    int nPressed, nHot;
    pScroll->GetPartStates(nPressed, nHot);
    COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE), clrShadow = ::GetSysColor(COLOR_BTNSHADOW),
             clrLight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    CRect rc(spi.rc);

    // The groove between the buttons.
    int yGroove = (rc.top + rc.bottom - 2) / 2;
    // A dark row above a light one makes the groove look engraved. For a rectangle from 0 to 16
    // they are rows 7 and 8.
    pDC->FillSolidRect(spi.pxUpArrow, yGroove, spi.pxDownArrow - spi.pxUpArrow, 1, clrShadow);
    pDC->FillSolidRect(spi.pxUpArrow, yGroove + 1, spi.pxDownArrow - spi.pxUpArrow, 1, clrLight);

    // Ticks over the groove inset by 6 on both sides; one at its centre without a list.
    int xStart = spi.pxUpArrow + 6, cxGroove = spi.pxDownArrow - 6 - xStart;
    // A tick is a dark column at x - 1 beside a light one at x. The dark column skips row yGroove
    // + 1, so the groove's light line shows through there.
    auto drawTick = [&](int x) {
        int y = yGroove - 3;
        pDC->FillSolidRect(x - 1, y, 1, 4, clrShadow);
        pDC->FillSolidRect(x - 1, y + 5, 1, 2, clrShadow);
        pDC->FillSolidRect(x, y + 1, 1, 7, clrLight);
    };
    // The range test also keeps the division below from dividing by zero; an empty range gets the
    // single middle tick.
    if (pScroll->GetTicks() && spi.posMin < spi.posMax)
    {
        for (int i = 0; i < pScroll->GetTickCount(); i++)
        {
            double t = pScroll->GetTicks()[i];
            if (t < spi.posMin || t > spi.posMax)
                continue;
            // With a range of 0 to 200, xStart 22 and cxGroove 100, a tick at 50 lands at 22 + 25
            // = 47. Fractions are cut off.
            drawTick(xStart + (int)(cxGroove * (t - spi.posMin) / (spi.posMax - spi.posMin)));
        }
    }
    else
    {
        drawTick(xStart + cxGroove / 2);
    }

    // The minus and plus buttons: circles inscribed in their squares.
    for (int i = 0; i < 2; i++)
    {
        CRect rcButton = i == 0 ? CRect(spi.pxTop, rc.top, spi.pxUpArrow, rc.bottom)
                                : CRect(spi.pxDownArrow, rc.top, spi.pxBottom, rc.bottom);
        int nSide = std::min(rcButton.Width(), rcButton.Height());
        if (nSide <= 0)
            continue;
        // The circle is centred along the longer side: a 16 x 20 button gets a 16-pixel circle
        // starting 2 pixels down.
        CRect rcCircle(CPoint(rcButton.left + (rcButton.Width() - nSide) / 2, rcButton.top + (rcButton.Height() - nSide) / 2),
                       CSize(nSide, nSide));
        int nPart = i == 0 ? qkvScrollBarHitUpArrow : qkvScrollBarHitDownArrow;
        COLORREF clrFill = nHot == nPart ? clrLight : clrFace;
        m_pPaintManager->DrawAntialiasedCircle(pDC, rcCircle, clrShadow, clrFill);
        // The light inner ring gives the raised look, so a pressed button goes without it. At a
        // side of 2 the deflated rectangle would be empty.
        if (nPressed != nPart && nSide > 2)
        {
            CRect rcInner(rcCircle);
            rcInner.DeflateRect(1, 1);
            m_pPaintManager->DrawAntialiasedCircle(pDC, rcInner, clrLight, clrFill);
        }
        CPoint ptCentre = rcCircle.CenterPoint();
        pDC->FillSolidRect(ptCentre.x - 4, ptCentre.y - 1, 8, 2, RGB(0, 0, 0));
        // Both buttons have the horizontal bar; the second adds a vertical one, turning the minus
        // into a plus.
        if (i == 1)
            pDC->FillSolidRect(ptCentre.x - 1, ptCentre.y - 4, 2, 8, RGB(0, 0, 0));
    }

    if (!bEnabled)
        return;
    // The thumb: a pentagon 8 wide and 13 high pointing down.
    int x0 = (spi.pxThumbTop + spi.pxThumbBottom) / 2 - 4, y0 = (rc.top + rc.bottom) / 2 - 6;
    // For a thumb from 50 to 61 in a rectangle from 0 to 16, x0 is 55 - 4 = 51 and y0 is 8 - 6 =
    // 2, which puts the tip at (55, 15).
    POINT pts[5] = {{x0, y0}, {x0 + 8, y0}, {x0 + 8, y0 + 9}, {x0 + 4, y0 + 13}, {x0, y0 + 9}};
    COLORREF clrFill = nHot == qkvScrollBarHitThumb ? clrLight : clrFace;
    CBrush brush(clrFill);
    CPen penFill(PS_SOLID, 1, clrFill), penShadow(PS_SOLID, 1, clrShadow), penLight(PS_SOLID, 1, clrLight);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen* pOldPen = pDC->SelectObject(&penFill);
    pDC->Polygon(pts, 5);
    // The outlines that follow use an empty brush, so they do not paint over the filled body.
    pDC->SelectObject(::GetStockObject(NULL_BRUSH));
    pDC->SelectObject(&penShadow);
    pDC->Polygon(pts, 5);
    if (nPressed != qkvScrollBarHitThumb)
    {
        POINT inner[5] = {{x0 + 1, y0 + 1}, {x0 + 7, y0 + 1}, {x0 + 7, y0 + 9}, {x0 + 4, y0 + 12}, {x0 + 1, y0 + 9}};
        pDC->SelectObject(&penLight);
        pDC->Polygon(inner, 5);
    }
    // The old pen and brush go back before the local ones are destroyed, since a selected GDI
    // object cannot be deleted properly.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}
