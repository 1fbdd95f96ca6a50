/*
 * Gives elements one interface to draw and measure through, and hands the work to a GDI+ device
 * that Init creates over the output and attribute DCs. What it adds is state: the selected font
 * with a reference on it, the background mode to put back, and the cached clip box. Calls that
 * move the origin or change the clip let the device act first and then refresh that box. A font
 * stays selected until SetFont changes it, so it is set before text is measured or drawn.
 */
#include "markup/QKVMarkupDrawingContext.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupDeviceContext.h"
#include "markup/QKVMarkupGdiPlusDeviceContext.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDrawingContext::CQKVMarkupDrawingContext(HDC hdcOutput, HDC hdcAttribute)
    : m_hdcOutput(hdcOutput), m_hdcAttribute(hdcAttribute ? hdcAttribute : hdcOutput), m_pFont(NULL),
      m_bOwnsDC(FALSE), m_pDeviceContext(NULL), m_nOldBkMode(0)
{
    Init();
}

CQKVMarkupDrawingContext::CQKVMarkupDrawingContext()
    : m_hdcOutput(NULL), m_hdcAttribute(NULL), m_pFont(NULL), m_bOwnsDC(FALSE), m_pDeviceContext(NULL), m_nOldBkMode(0)
{
    // When no memory DC can be made, both handles stay NULL and nothing is owned: SetFont then
    // does nothing and the clip box stays empty.
    m_hdcOutput = m_hdcAttribute = ::CreateCompatibleDC(NULL);
    m_bOwnsDC = m_hdcOutput != NULL;
    Init();
}

void CQKVMarkupDrawingContext::Init()
{
    m_pDeviceContext = new CQKVMarkupGdiPlusDeviceContext(m_hdcOutput, m_hdcAttribute);
    m_pFont = NULL;
    UpdateClipBox();
    // SetBkMode answers 0 on failure, so 0 here tells the destructor that there is no mode to put
    // back.
    m_nOldBkMode = m_hdcOutput ? ::SetBkMode(m_hdcOutput, TRANSPARENT) : 0;
}

CQKVMarkupDrawingContext::~CQKVMarkupDrawingContext()
{
    // Must come before the device is deleted: it selects the earlier font back through the device
    // and drops the reference to the last one.
    SetFont(NULL);
    delete m_pDeviceContext;
    if (m_bOwnsDC)
        ::DeleteDC(m_hdcOutput);
    else if (m_hdcOutput && m_nOldBkMode)
        ::SetBkMode(m_hdcOutput, m_nOldBkMode);   // the caller's DC as it was
}

BOOL CQKVMarkupDrawingContext::IsLayoutCacheDisabled() const
{
    return FALSE;
}

// The only writer of m_rcClipBox. A clip or origin changed directly on the DC or the device is not
// noticed until the next call of this method.
void CQKVMarkupDrawingContext::UpdateClipBox()
{
    if (m_hdcOutput)
        m_pDeviceContext->GetClipBox(&m_rcClipBox);
    else
        ::SetRectEmpty(&m_rcClipBox);
}

void CQKVMarkupDrawingContext::DrawTextLine(LPCWSTR lpszText, int nCount, LPCRECT lpRect, const int* pnDx)
{
    m_pDeviceContext->DrawString(lpszText, nCount, lpRect, pnDx);
}

void CQKVMarkupDrawingContext::FillRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                                             const CQKVMarkupCornerRadius* pRadius)
{
    // Only the pointer is tested: radii that are all 0 still take the rounded path.
    if (pRadius)
        m_pDeviceContext->FillRoundRectangle(nLeft, nTop, nRight, nBottom, pBrush, pRadius);
    else
        m_pDeviceContext->FillRectangle(nLeft, nTop, nRight, nBottom, pBrush);
}

void CQKVMarkupDrawingContext::DrawRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                                             const CQKVMarkupThickness* pThickness,
                                             const CQKVMarkupCornerRadius* pRadius)
{
    if (pBrush == NULL || pThickness == NULL)
        return;
    if (pRadius)
        m_pDeviceContext->DrawRoundRectangle(nLeft, nTop, nRight, nBottom, pBrush, pThickness, pRadius);
    else
        m_pDeviceContext->DrawRectangle(nLeft, nTop, nRight, nBottom, pBrush, pThickness);
}

void CQKVMarkupDrawingContext::DrawFrame(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush)
{
    // Lives on the stack, so it is valid only for the length of this call.
    CQKVMarkupThickness one(1, 1, 1, 1);
    DrawRectangle(nLeft, nTop, nRight, nBottom, pBrush, &one);
}

void CQKVMarkupDrawingContext::FillSolidRect(int nLeft, int nTop, int nRight, int nBottom, COLORREF clr)
{
    CQKVMarkupSolidColorBrush* pBrush = new CQKVMarkupSolidColorBrush(clr);
    FillRectangle(nLeft, nTop, nRight, nBottom, pBrush);
    pBrush->Release();
}

void CQKVMarkupDrawingContext::DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke)
{
    if (pStroke == NULL || nThickness < 1)
        return;
    m_pDeviceContext->DrawLine(x1, y1, x2, y2, nThickness, pStroke);
}

// Unlike DrawLine, this tests nothing: a NULL stroke or a thickness of 0 reaches the device as
// given.
void CQKVMarkupDrawingContext::Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke)
{
    m_pDeviceContext->Polyline(pPoints, nCount, nThickness, pStroke);
}

void CQKVMarkupDrawingContext::Polygon(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke,
                                       CQKVMarkupBrush* pFill)
{
    m_pDeviceContext->Polygon(pPoints, nCount, nThickness, pStroke, pFill);
}

void CQKVMarkupDrawingContext::DrawEllipse(int nLeft, int nTop, int nRight, int nBottom, int nThickness,
                                           CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    m_pDeviceContext->DrawEllipse(nLeft, nTop, nRight, nBottom, nThickness, pStroke, pFill);
}

void CQKVMarkupDrawingContext::DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness,
                                        CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    m_pDeviceContext->DrawPath(pGeometry, nThickness, pStroke, pFill);
}

SIZE CQKVMarkupDrawingContext::GetTextExtent(LPCWSTR lpszText, int nCount)
{
    return m_pDeviceContext->MeasureString(lpszText, nCount);
}

BOOL CQKVMarkupDrawingContext::GetTextExtents(LPCWSTR lpszText, int nCount, int* pnExtents)
{
    return m_pDeviceContext->MeasureStringExtents(lpszText, nCount, pnExtents);
}

void CQKVMarkupDrawingContext::SetFont(CQKVMarkupFont* pFont)
{
    if (m_hdcOutput == NULL || pFont == m_pFont)
        return;
    // The new font is selected before the old one is released, so the old one is no longer in use
    // when its last reference may go.
    m_pDeviceContext->SetTextFont(pFont);
    if (pFont)
        pFont->AddRef();
    if (m_pFont)
        m_pFont->Release();
    m_pFont = pFont;
}

void CQKVMarkupDrawingContext::SetTextColor(CQKVMarkupBrush* pBrush)
{
    m_pDeviceContext->SetTextColor(pBrush);
}

void CQKVMarkupDrawingContext::OffsetViewport(POINT pt)
{
    m_pDeviceContext->OffsetViewportOrg(pt);
    // The box is in logical coordinates, so moving the origin changes it although the clipped area
    // on the device stays put.
    UpdateClipBox();
}

void CQKVMarkupDrawingContext::IntersectClipRect(LPCRECT lpRect)
{
    m_pDeviceContext->IntersectClipRect(lpRect);
    UpdateClipBox();
}

HRGN CQKVMarkupDrawingContext::SaveClipRegion()
{
    return m_pDeviceContext->SaveClipRegion();
}

void CQKVMarkupDrawingContext::RestoreClipRegion(HRGN hRgn)
{
    // NULL means that saving failed, so the current clip stays. QKV_MARKUP_NO_CLIP_REGION is not
    // NULL and does reach the device.
    if (hRgn == NULL)
        return;
    m_pDeviceContext->RestoreClipRegion(hRgn);
    UpdateClipBox();
}

HDC CQKVMarkupDrawingContext::GetDC()
{
    return m_pDeviceContext->GetDC();
}

void CQKVMarkupDrawingContext::ReleaseDC(HDC hDC)
{
    m_pDeviceContext->ReleaseDC(hDC);
}
