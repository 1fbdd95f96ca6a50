// The appearance set base with its drawing utilities, and the property-page sets.
#include "tabmanager/QKVTabAppearanceSets.h"

#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabDrawing.h"
#include "tabmanager/QKVTabManagerItem.h"

#include "common/QKVDrawHelpers.h"

#include <algorithm>

using qkvtab::DrawFrame;

namespace
{
// A colour of (COLORREF)-1 stands for "no colour" in the drawing helpers here, so a colour set can
// switch off single edges without the callers testing for it.
void SetPixelIf(CDC* pDC, int x, int y, COLORREF clr)
{
    if (clr != (COLORREF)-1)
        pDC->SetPixelV(x, y, clr);
}
} // namespace

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSet

CQKVTabPaintManager::CAppearanceSet::CAppearanceSet()
    : m_rcHeaderMargin(0, 0, 0, 0), m_nRowMargin(-2), m_nButtonHeight(0), m_pPaintManager(NULL),
      m_bButtonsReverseZOrder(FALSE)
{
}

CQKVTabPaintManager::CAppearanceSet::~CAppearanceSet()
{
}

CQKVTabPaintManager::CColorSet* CQKVTabPaintManager::CAppearanceSet::GetColorSet() const
{
    // Asked from the paint manager on each call instead of being kept, so a changed colour set
    // takes effect at once. The pointer starts as NULL and must be set before this or any metric
    // is used.
    return m_pPaintManager->GetColorSet();
}

// Measures a space in the paint manager's font on a screen DC and adds 3 pixels, with 18 as the
// lower limit: a text height of 13 gives 18, 15 gives 18 and 16 gives 19. It has to run again
// after a font change, since GetButtonHeight builds on the stored value.
void CQKVTabPaintManager::CAppearanceSet::RefreshMetrics()
{
    CWindowDC dc(NULL);
    CQKVFontDC font(&dc, m_pPaintManager->GetFont());
    int nHeight = dc.GetTextExtent(_T(" "), 1).cy;
    m_nButtonHeight = nHeight >= 15 ? nHeight + 3 : 18;
}

// The result is the header's depth across the rows, so for tabs at the left or right it is a
// width. m_nRowMargin starts at -2 and makes rows overlap: three rows of 21 give 3 * 21 + 2 * -2 =
// 59, plus the top and bottom margins.
int CQKVTabPaintManager::CAppearanceSet::GetHeaderHeight(const CQKVTabManager* pTabManager)
{
    if (!m_pPaintManager->m_bHeaderVisible)
        return 0;
    CRect rcMargin = GetHeaderMargin();
    int nRows = pTabManager->GetRowCount();
    int nRowsPart = nRows * GetButtonHeight(pTabManager) + (nRows - 1) * m_nRowMargin;
    // Rotated buttons stand across the row, so the header must be at least as deep as the longest
    // button.
    if (m_pPaintManager->GetLayout() == qkvTabLayoutRotated)
    {
        for (int i = 0; i < pTabManager->GetItemCount(); i++)
            nRowsPart = std::max(nRowsPart, pTabManager->GetItem(i)->GetButtonLength());
    }
    return rcMargin.top + rcMargin.bottom + nRowsPart;
}

// Cuts a strip of the header's depth from the side where the tabs sit. For a rectangle (0, 0, 300,
// 200) and a depth of 24, bottom tabs get (0, 176, 300, 200) and left tabs (0, 0, 24, 200).
CRect CQKVTabPaintManager::CAppearanceSet::GetHeaderRect(CRect rc, CQKVTabManager* pTabManager)
{
    int nHeight = GetHeaderHeight(pTabManager);
    switch (pTabManager->GetPosition())
    {
    case qkvTabPositionLeft: return CRect(rc.left, rc.top, rc.left + nHeight, rc.bottom);
    case qkvTabPositionBottom: return CRect(rc.left, rc.bottom - nHeight, rc.right, rc.bottom);
    case qkvTabPositionRight: return CRect(rc.right - nHeight, rc.top, rc.right, rc.bottom);
    default: return CRect(rc.left, rc.top, rc.right, rc.top + nHeight);
    }
}

CRect CQKVTabPaintManager::CAppearanceSet::GetHeaderClipBox(CDC* pDC, CQKVTabManager* pTabManager)
{
    CRect rcClip, rcResult;
    pDC->GetClipBox(rcClip);
    // The intersection is empty when the header lies wholly outside the area being painted.
    rcResult.IntersectRect(rcClip, pTabManager->GetHeaderRect());
    return rcResult;
}

CRect CQKVTabPaintManager::CAppearanceSet::GetClientRect(CRect rc, CQKVTabManager* pTabManager)
{
    if (!m_pPaintManager->m_bHeaderVisible)
        return rc;
    // Client and header share one pixel line, so that a tab can paint over the page's border. With
    // top tabs and a header from 0 to 24, the client starts at 23. A hidden header leaves rc
    // untouched.
    CRect rcHeader = GetHeaderRect(rc, pTabManager);
    switch (pTabManager->GetPosition())
    {
    case qkvTabPositionLeft: rc.left = rcHeader.right - 1; break;
    case qkvTabPositionBottom: rc.bottom = rcHeader.top + 1; break;
    case qkvTabPositionRight: rc.right = rcHeader.left + 1; break;
    default: rc.top = rcHeader.bottom - 1;
    }
    return rc;
}

CRect CQKVTabPaintManager::CAppearanceSet::GetHeaderMargin()
{
    return m_rcHeaderMargin;
}

CRect CQKVTabPaintManager::CAppearanceSet::GetClientMargin()
{
    return m_pPaintManager->m_rcClientInset;
}

// Measures through the same routine that draws icon and text, with FALSE to suppress the drawing,
// so the length and the later painting follow the same rules.
int CQKVTabPaintManager::CAppearanceSet::GetButtonLength(CDC* pDC, CQKVTabManagerItem* pItem)
{
    return m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, CRect(0, 0, 0, 0), FALSE);
}

// Takes the largest of three demands: text height plus insets, the minimum height from the item
// metrics and, if icons get room, the icon plus insets and 4 pixels. With insets of 1 and 1, a
// text height of 18 needs 20, but a 16 by 16 icon raises it to 22.
int CQKVTabPaintManager::CAppearanceSet::GetButtonHeight(const CQKVTabManager* pTabManager)
{
    const CRect& rcInset = m_pPaintManager->m_rcTabInset;
    CSize szMin(0, 0);
    pTabManager->GetItemMetrics(NULL, &szMin, NULL);
    int nHeight = std::max((int)(rcInset.top + rcInset.bottom + m_nButtonHeight), (int)szMin.cy);
    if (m_pPaintManager->m_bIconRoom)
    {
        CSize szIcon = m_pPaintManager->m_szIconExtent;
        pTabManager->DrawIcon(NULL, CPoint(0, 0), NULL, FALSE, szIcon);
        // The longer side of the icon counts, so one that is wider than high still gets enough
        // height.
        nHeight = std::max(nHeight, (int)(rcInset.top + rcInset.bottom + std::max(szIcon.cx, szIcon.cy) + 4));
    }
    return nHeight;
}

// The 2 extra pixels on each side cover the growth of a selected property-page tab, which is drawn
// larger than its item rectangle.
CRect CQKVTabPaintManager::CAppearanceSet::GetButtonDrawRect(const CQKVTabManagerItem* pItem)
{
    CRect rc = pItem->GetRect();
    rc.InflateRect(2, 2);
    return rc;
}

void CQKVTabPaintManager::CAppearanceSet::DrawTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl)
{
    m_pPaintManager->DrawTabControlDefault(pTabManager, pDC, rcControl);
}

// The base version paints nothing and only reports the header rectangle stored in the manager; the
// sets that have a background override it.
CRect CQKVTabPaintManager::CAppearanceSet::FillTabControl(CQKVTabManager* pTabManager, CDC* /*pDC*/, CRect /*rc*/)
{
    return pTabManager->GetHeaderRect();
}

void CQKVTabPaintManager::CAppearanceSet::RepositionTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient)
{
    m_pPaintManager->RepositionTabControlDefault(pTabManager, pDC, rcClient);
}

void CQKVTabPaintManager::CAppearanceSet::AdjustClientRect(CQKVTabManager* pTabManager, CRect& rcClient)
{
    int nPosition = pTabManager->GetPosition();
    DeflateByPosition(rcClient, m_pPaintManager->m_rcControlInset, nPosition);
    rcClient = GetClientRect(rcClient, pTabManager);
    DeflateByPosition(rcClient, GetClientMargin(), nPosition);
    if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameBorder)
        DeflateByPosition(rcClient, CRect(2, 2, 2, 2), nPosition);
    else if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameSingleLine)
        DeflateByPosition(rcClient, CRect(0, 2, 0, 0), nPosition);
}

// Empty on purpose of the base class having no button shape of its own; derived sets draw the
// shape and the contents.
void CQKVTabPaintManager::CAppearanceSet::DrawSingleButton(CDC* /*pDC*/, CQKVTabManagerItem* /*pItem*/)
{
}

// One piece of the client frame for owners that draw it in pieces: 0 the whole frame, 1 the top
// adjustment of rc, 2 and 3 the right and bottom edges with their border line. Without an outer frame
// the edges are only filled with the header colour.
void CQKVTabPaintManager::CAppearanceSet::DrawFramePart(CDC* pDC, CRect& rc, int nPart)
{
    CColorSet* pColors = GetColorSet();
    if (!m_pPaintManager->m_bOuterFrame)
    {
        // Part 1 changes the caller's rectangle and draws nothing. Part 0 has no branch here, so
        // no frame appears.
        if (nPart == 1)
            rc.InflateRect(2, 2);
        else if (nPart == 2 || nPart == 3)
            pDC->FillSolidRect(rc, pColors->m_clrHeaderFill.clrLight);
        return;
    }
    switch (nPart)
    {
    case 0:
    {
        // The inner rectangle shares its top row with the outer one, which is drawn second and
        // replaces it there. For a frame 100 wide and 50 high, the face colour stays visible in
        // columns 1 and 98 and in row 48.
        COLORREF clrFace = CColorSet::GetSysColor(COLOR_BTNFACE);
        pDC->Draw3dRect(1, 0, rc.Width() - 2, rc.Height() - 1, clrFace, clrFace);
        pDC->Draw3dRect(0, 0, rc.Width(), rc.Height(), pColors->m_clrFrameBorder, pColors->m_clrFrameBorder);
        break;
    }
    case 1:
        rc.top -= 1;
        break;
    case 2:
        pDC->FillSolidRect(rc, pColors->m_clrControlFill);
        DrawVerticalLine(pDC, rc.right - 1, rc.top, rc.Height(), pColors->m_clrFrameBorder);
        break;
    case 3:
        pDC->FillSolidRect(rc, pColors->m_clrControlFill);
        DrawHorizontalLine(pDC, rc.left, rc.bottom - 1, rc.Width(), pColors->m_clrFrameBorder);
        break;
    }
}

int CQKVTabPaintManager::CAppearanceSet::GetSupportedColorSets()
{
    return 95;
}

int CQKVTabPaintManager::CAppearanceSet::GetDefaultColorSet()
{
    return qkvTabColorDefault;
}

// Fills a button of free shape by clipping to its outline and letting the colour set fill the
// bounding box. The returned fill colour lets a caller draw matching lines; with fewer than three
// points it is (COLORREF)-1, which the line helpers ignore.
COLORREF CQKVTabPaintManager::CAppearanceSet::FillPolygonButton(CDC* pDC, CQKVTabManagerItem* pItem,
                                                                const POINT* pts, int nCount, BOOL bAbsolute)
{
    if (nCount < 3)
        return (COLORREF)-1;
    std::vector<POINT> arrPoints(pts, pts + nCount);
    // Relative points are steps from the point before, and only the first is a position. (10, 20),
    // (5, 0), (0, 8) becomes (10, 20), (15, 20), (15, 28).
    if (!bAbsolute)
    {
        for (int i = 1; i < nCount; i++)
        {
            arrPoints[i].x += arrPoints[i - 1].x;
            arrPoints[i].y += arrPoints[i - 1].y;
        }
    }
    // Right and bottom of a rectangle are exclusive, hence the 1 added to the largest coordinates:
    // the three points above give the box (10, 20, 16, 29).
    CRect rcBox(arrPoints[0].x, arrPoints[0].y, arrPoints[0].x, arrPoints[0].y);
    for (const POINT& pt : arrPoints)
    {
        rcBox.left = std::min(rcBox.left, pt.x);
        rcBox.top = std::min(rcBox.top, pt.y);
        rcBox.right = std::max(rcBox.right, pt.x + 1);
        rcBox.bottom = std::max(rcBox.bottom, pt.y + 1);
    }

    // The fill follows the outline through the clip; the caller's clip comes back afterwards.
    HDC hDC = pDC->GetSafeHdc();
    // Clip regions are in device units while the fill takes logical ones, so the copy is converted
    // and arrPoints stays as it is.
    std::vector<POINT> arrDevice = arrPoints;
    ::LPtoDP(hDC, arrDevice.data(), nCount);
    // The saver must exist before the clip is narrowed. RGN_AND keeps the caller's own clip in
    // force, so the fill cannot spread beyond it.
    qkvtab::CClipSaver clip(pDC);
    CRgn rgnPolygon;
    rgnPolygon.CreatePolygonRgn(arrDevice.data(), nCount, WINDING);
    ::ExtSelectClipRgn(hDC, rgnPolygon, RGN_AND);
    return GetColorSet()->FillPropertyButton(pDC, rcBox, pItem);
}

// LineTo leaves out its end point. Each joint is painted by the segment that starts there, and
// only the very last point stays unpainted, so an outline that has to include it needs one more
// pixel.
void AFX_CDECL CQKVTabPaintManager::CAppearanceSet::DrawPolyline(CDC* pDC, COLORREF clr, const POINT* pts, int nCount)
{
    if (clr == (COLORREF)-1 || nCount < 2)
        return;
    CQKVPenDC pen(pDC, clr);
    pDC->MoveTo(pts[0]);
    for (int i = 1; i < nCount; i++)
        pDC->LineTo(pts[i]);
}

// The end point is not painted: a line from (0, 5) to (10, 5) covers x from 0 to 9.
// DrawHorizontalLine, by contrast, takes a length and covers exactly that many pixels.
void AFX_CDECL CQKVTabPaintManager::CAppearanceSet::DrawLine(CDC* pDC, COLORREF clr, int x1, int y1, int x2, int y2)
{
    if (clr == (COLORREF)-1)
        return;
    CQKVPenDC pen(pDC, clr);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// Draws one edge of rc, the one on the side named by nPosition. Left and top use clr1, bottom and
// right use clr2, so callers can pass a light and a dark colour without testing the position.
void AFX_CDECL CQKVTabPaintManager::CAppearanceSet::DrawEdgeLine(CDC* pDC, CRect rc, int nPosition, COLORREF clr1,
                                                                 COLORREF clr2)
{
    switch (nPosition)
    {
    case qkvTabPositionLeft: DrawVerticalLine(pDC, rc.left, rc.top, rc.Height(), clr1); break;
    case qkvTabPositionBottom: DrawHorizontalLine(pDC, rc.left, rc.bottom - 1, rc.Width(), clr2); break;
    case qkvTabPositionRight: DrawVerticalLine(pDC, rc.right - 1, rc.top, rc.Height(), clr2); break;
    default: DrawHorizontalLine(pDC, rc.left, rc.top, rc.Width(), clr1);
    }
}

// A length of zero or less draws nothing, which lets callers subtract corner pixels from small
// rectangles without checking the result.
void AFX_CDECL CQKVTabPaintManager::CAppearanceSet::DrawVerticalLine(CDC* pDC, int x, int y, int nLength, COLORREF clr)
{
    if (clr != (COLORREF)-1 && nLength > 0)
        pDC->FillSolidRect(x, y, 1, nLength, clr);
}

void AFX_CDECL CQKVTabPaintManager::CAppearanceSet::DrawHorizontalLine(CDC* pDC, int x, int y, int nLength,
                                                                       COLORREF clr)
{
    if (clr != (COLORREF)-1 && nLength > 0)
        pDC->FillSolidRect(x, y, nLength, 1, clr);
}

// Only the full frame style fills the client area. The single line style draws just the edge at
// the tabs, and with other styles the client is not painted here at all.
void CQKVTabPaintManager::CAppearanceSet::FillClientFramed(CDC* pDC, const CRect& rcClient, CQKVTabManager* pTabManager,
                                                           COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameBorder)
    {
        GetColorSet()->FillClient(pDC, rcClient, pTabManager);
        DrawFrame(pDC, rcClient, clrTopLeft, clrBottomRight);
    }
    else if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameSingleLine)
    {
        DrawEdgeLine(pDC, rcClient, pTabManager->GetPosition(), clrTopLeft, clrBottomRight);
    }
}

// The header is filled first because the client overlaps it by one pixel; the frame line drawn
// afterwards then ends up on top.
CRect CQKVTabPaintManager::CAppearanceSet::FillHeaderAndClient(CQKVTabManager* pTabManager, CDC* pDC,
                                                               const CRect& rcControl, COLORREF clrTopLeft,
                                                               COLORREF clrBottomRight)
{
    CRect rcHeader = GetHeaderRect(rcControl, pTabManager);
    GetColorSet()->FillHeader(pDC, rcHeader, pTabManager);
    FillClientFramed(pDC, GetClientRect(rcControl, pTabManager), pTabManager, clrTopLeft, clrBottomRight);
    return rcHeader;
}

// Widens the painted area of tabs whose shape leans over their neighbours in the row. The
// qualified call starts from the base rectangle even if a derived set overrides GetButtonDrawRect,
// so an override may call this method without recursion.
CRect CQKVTabPaintManager::CAppearanceSet::ReachAlongRow(const CQKVTabManagerItem* pItem, int nBefore, int nAfter)
{
    CRect rc = CAppearanceSet::GetButtonDrawRect(pItem);
    InflateByPosition(rc, CRect(nBefore, 0, nAfter, 0), m_pPaintManager->GetPosition());
    return rc;
}

// The extent across the row: the height for tabs at the top or bottom, the width for those at the
// sides.
int CQKVTabPaintManager::CAppearanceSet::GetThickness(const CQKVTabManagerItem* pItem) const
{
    CRect rc = pItem->GetRect();
    return IsHorizontal(m_pPaintManager->GetPosition()) ? rc.Height() : rc.Width();
}

// Lets a shape be described once, as if the tabs were on top: x runs along the row and y from the
// outer edge toward the page. In an item (10, 20, 60, 40), the point (3, 0) becomes (13, 20) for
// top, (13, 39) for bottom, (10, 23) for left and (59, 23) for right. The 1 subtracted keeps the
// point inside the exclusive edges.
CPoint AFX_CDECL CQKVTabPaintManager::CAppearanceSet::TurnPoint(const CRect& rcItem, int nPosition, int x, int y)
{
    switch (nPosition)
    {
    case qkvTabPositionLeft: return CPoint(rcItem.left + y, rcItem.top + x);
    case qkvTabPositionBottom: return CPoint(rcItem.left + x, rcItem.bottom - 1 - y);
    case qkvTabPositionRight: return CPoint(rcItem.right - 1 - y, rcItem.top + x);
    default: return CPoint(rcItem.left + x, rcItem.top + y);
    }
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetPropertyPage

CQKVTabPaintManager::CAppearanceSetPropertyPage::CAppearanceSetPropertyPage()
{
    // A selected tab grows by 2 pixels to the left and outward, and the margins of 2 and 3 on
    // those sides leave room for that.
    m_rcHeaderMargin.SetRect(2, 3, 6, 0);
}

CRect CQKVTabPaintManager::CAppearanceSetPropertyPage::GetHeaderClipBox(CDC* pDC, CQKVTabManager* pTabManager)
{
    // Bottom and right tabs need one pixel more on the page's side, where the frame's inner shadow
    // line runs. With a bottom header starting at 176, the client ends at 177, the dark line is at
    // 176 and the shadow at 175, so a merging tab must be allowed to paint from 175 on.
    CRect rcHeader = pTabManager->GetHeaderRect();
    if (pTabManager->GetPosition() == qkvTabPositionBottom)
        rcHeader.top -= 1;
    else if (pTabManager->GetPosition() == qkvTabPositionRight)
        rcHeader.left -= 1;
    CRect rcClip, rcResult;
    pDC->GetClipBox(rcClip);
    rcResult.IntersectRect(rcClip, rcHeader);
    return rcResult;
}

// The extra is added to a copy of the base margin, so the paint manager's own inset does not grow
// from call to call.
CRect CQKVTabPaintManager::CAppearanceSetPropertyPage::GetClientMargin()
{
    CRect rc = CAppearanceSet::GetClientMargin();
    // The system's tab pane frames itself more thickly on its far sides.
    if (GetColorSet()->IsAppThemed() && m_pPaintManager->m_nClientBorderStyle == qkvTabFrameBorder)
    {
        int nPosition = m_pPaintManager->GetPosition();
        rc.right += 2;
        if (nPosition == qkvTabPositionTop || nPosition == qkvTabPositionLeft)
            rc.bottom += 2;
    }
    return rc;
}

// Fills the header and draws the page's 3D frame for the property-page appearance, open on the side of
// the tabs. Returns the page's client rectangle.
CRect CQKVTabPaintManager::CAppearanceSetPropertyPage::FillTabControl(CQKVTabManager* pTabManager, CDC* pDC,
                                                                      CRect rcControl)
{
    CColorSet* pColors = GetColorSet();
    int nPosition = pTabManager->GetPosition();

    CRect rcHeader = GetHeaderRect(rcControl, pTabManager);
    // The fill reaches one pixel into the page, beyond the normal header. It must come before the
    // client is painted, or it would cover the frame line there.
    switch (nPosition)
    {
    case qkvTabPositionLeft: rcHeader.right += 1; break;
    case qkvTabPositionBottom: rcHeader.top -= 1; break;
    case qkvTabPositionRight: rcHeader.left -= 1; break;
    default: rcHeader.bottom += 1;
    }
    pColors->FillHeader(pDC, rcHeader, pTabManager);

    CRect rcClient = GetClientRect(rcControl, pTabManager);
    COLORREF clrHighlight = pColors->m_clrHighlight3D, clrShadow = pColors->m_clrShadow3D,
             clrDark = pColors->m_clrDarkShadow3D;
    // The shadow lines lie one pixel inside the dark edges and stop short of the outer frame: for
    // a client from 0 to 100 the lower one covers 1 to 98.
    if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameBorder)
    {
        pColors->FillClient(pDC, rcClient, pTabManager);
        DrawFrame(pDC, rcClient, clrHighlight, clrDark);
        DrawHorizontalLine(pDC, rcClient.left + 1, rcClient.bottom - 2, rcClient.Width() - 2, clrShadow);
        DrawVerticalLine(pDC, rcClient.right - 2, rcClient.top + 1, rcClient.Height() - 2, clrShadow);
    }
    else if (m_pPaintManager->m_nClientBorderStyle == qkvTabFrameSingleLine)
    {
        // At the bottom and right the page's edge faces away from the light and gets a dark line
        // with a shadow inside it; at the top and left one highlight line is enough.
        switch (nPosition)
        {
        case qkvTabPositionBottom:
            DrawHorizontalLine(pDC, rcClient.left, rcClient.bottom - 1, rcClient.Width(), clrDark);
            DrawHorizontalLine(pDC, rcClient.left, rcClient.bottom - 2, rcClient.Width(), clrShadow);
            break;
        case qkvTabPositionRight:
            DrawVerticalLine(pDC, rcClient.right - 1, rcClient.top, rcClient.Height(), clrDark);
            DrawVerticalLine(pDC, rcClient.right - 2, rcClient.top, rcClient.Height(), clrShadow);
            break;
        default:
            DrawEdgeLine(pDC, rcClient, nPosition, clrHighlight, clrHighlight);
        }
    }
    // The caller receives the header rectangle, including the extra pixel; the client rectangle is
    // used only for painting here.
    return rcHeader;
}

void CQKVTabPaintManager::CAppearanceSetPropertyPage::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    DrawPropertyPageShape(pDC, pItem);
}

// Draws one property-page tab with its 3D edges: the selected tab is raised a little and, in the row next
// to the page, merges into the page's frame. Each side of the control has its own edges.
void CQKVTabPaintManager::CAppearanceSetPropertyPage::DrawPropertyPageShape(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CColorSet* pColors = GetColorSet();
    COLORREF H = pColors->m_clrHighlight3D, S = pColors->m_clrShadow3D, D = pColors->m_clrDarkShadow3D;
    BOOL bSelected = pItem->IsSelected();
    // Row 0 is the one beside the page. A selected tab in another row is still enlarged, but keeps
    // a closed edge, as there is no page border next to it to open.
    BOOL bMerge = bSelected && pItem->GetRow() == 0;
    int nPosition = m_pPaintManager->GetPosition();

    CRect rc = pItem->GetRect();
    if (bSelected)
    {
        switch (nPosition)
        {
        // Left and top tabs do not grow toward the page, because their last pixel line already
        // lies on the page's border.
        case qkvTabPositionLeft: rc.InflateRect(2, 2, 0, 2); break;
        case qkvTabPositionBottom:
        case qkvTabPositionRight: rc.InflateRect(2, 2); break;
        default: rc.InflateRect(2, 2, 2, 0);
        }
    }

    // The face is filled before the edges, since the shadow lines and corner pixels fall inside
    // the filled area. The returned colour is kept for the merge line, which has to match the face
    // to hide the border.
    COLORREF clrFill = pColors->FillPropertyButton(pDC, CRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1), pItem);
    switch (nPosition)
    {
    case qkvTabPositionLeft:
        DrawHorizontalLine(pDC, rc.left + 2, rc.top, rc.Width() - 2, H);
        SetPixelIf(pDC, rc.left + 1, rc.top + 1, H);
        DrawVerticalLine(pDC, rc.left, rc.top + 2, rc.Height() - 4, H);
        DrawHorizontalLine(pDC, rc.left + 1, rc.bottom - 2, rc.Width() - 1, S);
        DrawHorizontalLine(pDC, rc.left + 2, rc.bottom - 1, rc.Width() - 2, D);
        SetPixelIf(pDC, rc.left + 2, rc.bottom - 2, D);
        SetPixelIf(pDC, rc.left + 2, rc.bottom - 1, S);
        if (bMerge)
            DrawVerticalLine(pDC, rc.right - 1, rc.top + 1, rc.Height() - 3, clrFill);
        break;
    case qkvTabPositionBottom:
        DrawVerticalLine(pDC, rc.left, rc.top + 1, rc.Height() - 2, H);
        SetPixelIf(pDC, rc.left + 1, rc.bottom - 1, H);
        DrawHorizontalLine(pDC, rc.left + 2, rc.bottom - 1, rc.Width() - 4, S);
        DrawHorizontalLine(pDC, rc.left + 2, rc.bottom, rc.Width() - 4, D);
        SetPixelIf(pDC, rc.right - 2, rc.bottom - 1, D);
        DrawVerticalLine(pDC, rc.right - 1, rc.top + 1, rc.Height() - 2, D);
        DrawVerticalLine(pDC, rc.right - 2, rc.top + 1, rc.Height() - 2, S);
        if (bMerge)
        {
            // Paints the face colour over the frame's inner shadow line, which lies one pixel
            // above the item for a bottom tab in row 0.
            DrawHorizontalLine(pDC, rc.left + 1, rc.top + 1, rc.Width() - 3, clrFill);
            // All edges are drawn by now, so the larger rectangle affects only where icon and text
            // are placed.
            rc.bottom += 2;
        }
        break;
    case qkvTabPositionRight:
        DrawHorizontalLine(pDC, rc.left + 1, rc.top, rc.Width() - 2, H);
        SetPixelIf(pDC, rc.right - 1, rc.top + 1, H);
        DrawVerticalLine(pDC, rc.right - 1, rc.top + 2, rc.Height() - 4, S);
        DrawVerticalLine(pDC, rc.right, rc.top + 2, rc.Height() - 4, D);
        SetPixelIf(pDC, rc.right - 1, rc.bottom - 2, D);
        DrawHorizontalLine(pDC, rc.left + 1, rc.bottom - 2, rc.Width() - 2, S);
        DrawHorizontalLine(pDC, rc.left + 1, rc.bottom - 1, rc.Width() - 2, D);
        if (bMerge)
        {
            // The same opening as for bottom tabs, turned: the line lies one pixel to the left of
            // the item and covers the page's shadow line.
            DrawVerticalLine(pDC, rc.left + 1, rc.top + 1, rc.Height() - 3, clrFill);
            rc.right += 2;
        }
        break;
    default:
        // The sides start 2 pixels below the top, and a single pixel set inward at each corner
        // joins them to the top line, which gives the corner its cut look.
        DrawVerticalLine(pDC, rc.left, rc.top + 2, rc.Height() - 2, H);
        SetPixelIf(pDC, rc.left + 1, rc.top + 1, H);
        DrawHorizontalLine(pDC, rc.left + 2, rc.top, rc.Width() - 4, H);
        SetPixelIf(pDC, rc.right - 2, rc.top + 1, D);
        DrawVerticalLine(pDC, rc.right - 1, rc.top + 2, rc.Height() - 2, D);
        DrawVerticalLine(pDC, rc.right - 2, rc.top + 2, rc.Height() - 2, S);
        // Opens the page's border below the tab. If the item ends at 24, the client starts at 23
        // and this line is drawn at 23. For a tab from 0 to 60 it covers 1 to 57, leaving column 0
        // to the highlight and 58 and 59 to the shadow and dark edges.
        if (bMerge)
            DrawHorizontalLine(pDC, rc.left + 1, rc.bottom - 1, rc.Width() - 3, clrFill);
    }

    // Contents come last, over the finished face, and use the enlarged rectangle, so they move
    // with a selected tab.
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, rc, TRUE);
}

/////////////////////////////////////////////////////////////////////////////
// CAppearanceSetPropertyPageSelected

void CQKVTabPaintManager::CAppearanceSetPropertyPageSelected::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    // A highlighted tab gets the same edges as a selected one but is neither enlarged nor merged,
    // because the shape tests for selection itself. Other tabs show only icon and text on the
    // header's background.
    if (pItem->IsSelected() || pItem->IsHighlighted())
        DrawPropertyPageShape(pDC, pItem);
    else
        m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}
