/*
 * Each guard here remembers what its first selection displaced in a DC, and its destructor puts
 * that back before deleting any GDI object the guard created. The font guard selects through the
 * CDC, while the pen, brush and bitmap guards keep the raw HDC and call GDI directly. A null old
 * handle, or -1 for the colour, means there is nothing to restore, so a refused or failed
 * selection leaves the destructor nothing to undo. Guards on one DC must end in reverse order of
 * creation and before the DC itself does. The two memory DC classes own their DC as well, and the
 * buffer class copies its picture out as it ends.
 */
#include "common/QKVDCGuards.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------------------------
// CQKVFontDC

CQKVFontDC::CQKVFontDC(CDC* pDC, CFont* pFont)
    : m_pDC(pDC), m_hOldFont(NULL), m_clrOldTextColor((COLORREF)-1)
{
    SetFont(pFont);
}

CQKVFontDC::CQKVFontDC(CDC* pDC, CFont* pFont, COLORREF clrTextColor)
    : m_pDC(pDC), m_hOldFont(NULL), m_clrOldTextColor((COLORREF)-1)
{
    SetFont(pFont);
    SetColor(clrTextColor);
}

CQKVFontDC::~CQKVFontDC()
{
    ReleaseFont();
    ReleaseColor();
}

void CQKVFontDC::SetFont(CFont* pFont)
{
    if (m_pDC == NULL || m_pDC->GetSafeHdc() == NULL || pFont == NULL || pFont->GetSafeHandle() == NULL)
        return;
    // Through the CDC's virtual, so that a preview DC selects into both of its DCs.
    CFont* pOld = m_pDC->SelectObject(pFont);
    // The first displaced font is the one kept. With font A in the DC, SetFont(B) followed by
    // SetFont(C) still remembers A, so releasing skips B.
    if (m_hOldFont == NULL && pOld != NULL)
        m_hOldFont = (HFONT)pOld->GetSafeHandle();
}

void CQKVFontDC::SetColor(COLORREF clrTextColor)
{
    // The value -1 means "no colour" as an argument and "nothing remembered" in m_clrOldTextColor,
    // so it can't be set as a real colour.
    if (m_pDC == NULL || m_pDC->GetSafeHdc() == NULL || clrTextColor == (COLORREF)-1)
        return;
    COLORREF clrOld = m_pDC->SetTextColor(clrTextColor);
    if (m_clrOldTextColor == (COLORREF)-1)
        m_clrOldTextColor = clrOld;
}

void CQKVFontDC::SetFontColor(CFont* pFont, COLORREF clrTextColor)
{
    SetFont(pFont);
    SetColor(clrTextColor);
}

void CQKVFontDC::ReleaseFont()
{
    if (m_hOldFont == NULL)
        return;
    // The virtual takes a CFont pointer, so the bare handle is wrapped by FromHandle first.
    if (m_pDC != NULL && m_pDC->GetSafeHdc() != NULL)
        m_pDC->SelectObject(CFont::FromHandle(m_hOldFont));
    // Forgetting the handle makes a second release, or the destructor after a release, do nothing,
    // and lets a later SetFont remember afresh.
    m_hOldFont = NULL;
}

void CQKVFontDC::ReleaseColor()
{
    if (m_clrOldTextColor == (COLORREF)-1)
        return;
    if (m_pDC != NULL && m_pDC->GetSafeHdc() != NULL)
        m_pDC->SetTextColor(m_clrOldTextColor);
    m_clrOldTextColor = (COLORREF)-1;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVPenDC

CQKVPenDC::CQKVPenDC(CDC* pDC, CPen* pPen) : m_hDC(NULL), m_hOldPen(NULL)
{
    // On this return both handles stay null, so the destructor restores nothing and SetColor does
    // nothing either.
    if (pDC == NULL || pDC->GetSafeHdc() == NULL || pPen == NULL || pPen->GetSafeHandle() == NULL)
        return;
    m_hDC = pDC->GetSafeHdc();
    m_hOldPen = (HPEN)::SelectObject(m_hDC, pPen->GetSafeHandle());
}

CQKVPenDC::CQKVPenDC(HDC hDC, COLORREF clrColor) : m_hDC(NULL), m_hOldPen(NULL)
{
    Init(hDC, clrColor);
}

CQKVPenDC::CQKVPenDC(CDC* pDC, COLORREF clrColor) : m_hDC(NULL), m_hOldPen(NULL)
{
    Init(pDC->GetSafeHdc(), clrColor);
}

void CQKVPenDC::Init(HDC hDC, COLORREF clrColor)
{
    if (hDC == NULL)
        return;
    m_hDC = hDC;
    // If the pen can't be created, the DC keeps its current pen but m_hDC is already set, so a
    // later SetColor can try again.
    if (m_pen.CreatePen(PS_SOLID, 1, clrColor))
        m_hOldPen = (HPEN)::SelectObject(m_hDC, m_pen.GetSafeHandle());
}

CQKVPenDC::~CQKVPenDC()
{
    // The old pen goes back first because GDI won't delete a pen that is still selected in a DC. A
    // caller's pen is not in m_pen, so it is deselected but not deleted.
    if (m_hDC != NULL && m_hOldPen != NULL)
        ::SelectObject(m_hDC, m_hOldPen);
    m_pen.DeleteObject();
}

void CQKVPenDC::SetColor(COLORREF clrColor)
{
    if (m_hDC == NULL)
        return;
    // The first pen goes back before ours is deleted; the remembered pen stays the one from before
    // the guard.
    if (m_hOldPen != NULL)
        ::SelectObject(m_hDC, m_hOldPen);
    m_pen.DeleteObject();
    if (m_pen.CreatePen(PS_SOLID, 1, clrColor))
    {
        HPEN hPrev = (HPEN)::SelectObject(m_hDC, m_pen.GetSafeHandle());
        // m_hOldPen is null here if no earlier selection succeeded; the pen displaced now is then
        // the one to restore.
        if (m_hOldPen == NULL)
            m_hOldPen = hPrev;
    }
}

COLORREF CQKVPenDC::GetColor() const
{
    LOGPEN lp;
    // A caller's pen isn't held in m_pen, so for such a guard the answer is -1 and not the
    // caller's colour.
    if (m_pen.GetSafeHandle() == NULL || m_pen.GetLogPen(&lp) == 0)
        return (COLORREF)-1;
    return lp.lopnColor;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVBrushDC

CQKVBrushDC::CQKVBrushDC(HDC hDC, COLORREF clrColor) : m_hDC(NULL), m_hOldBrush(NULL)
{
    Init(hDC, clrColor);
}

CQKVBrushDC::CQKVBrushDC(CDC* pDC, COLORREF clrColor) : m_hDC(NULL), m_hOldBrush(NULL)
{
    Init(pDC->GetSafeHdc(), clrColor);
}

void CQKVBrushDC::Init(HDC hDC, COLORREF clrColor)
{
    if (hDC == NULL)
        return;
    m_hDC = hDC;
    if (m_brush.CreateSolidBrush(clrColor))
        m_hOldBrush = (HBRUSH)::SelectObject(m_hDC, m_brush.GetSafeHandle());
}

CQKVBrushDC::~CQKVBrushDC()
{
    // Same order as for pens: the brush must leave the DC before it can be deleted.
    if (m_hDC != NULL && m_hOldBrush != NULL)
        ::SelectObject(m_hDC, m_hOldBrush);
    m_brush.DeleteObject();
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVBitmapDC

CQKVBitmapDC::CQKVBitmapDC(CDC* pDC, CBitmap* pBitmap) : m_hDC(NULL), m_hOldBitmap(NULL)
{
    if (pDC == NULL || pDC->GetSafeHdc() == NULL || pBitmap == NULL || pBitmap->GetSafeHandle() == NULL)
        return;
    m_hDC = pDC->GetSafeHdc();
    // GDI selects a bitmap into memory DCs only, and into one at a time. When it refuses, the old
    // handle is null and the destructor leaves the DC alone.
    m_hOldBitmap = (HBITMAP)::SelectObject(m_hDC, pBitmap->GetSafeHandle());
}

CQKVBitmapDC::~CQKVBitmapDC()
{
    if (m_hDC != NULL && m_hOldBitmap != NULL)
        ::SelectObject(m_hDC, m_hOldBitmap);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVCompatibleDC

CQKVCompatibleDC::CQKVCompatibleDC(CDC* pDC, CBitmap* pBitmap) : m_hOldBitmap(NULL)
{
    Init(pDC, pBitmap != NULL ? (HBITMAP)pBitmap->GetSafeHandle() : NULL);
}

CQKVCompatibleDC::CQKVCompatibleDC(CDC* pDC, HBITMAP hBitmap) : m_hOldBitmap(NULL)
{
    Init(pDC, hBitmap);
}

void CQKVCompatibleDC::Init(CDC* pDC, HBITMAP hBitmap)
{
    if (!CreateCompatibleDC(pDC != NULL && pDC->GetSafeHdc() != NULL ? pDC : NULL))
        return;
    // A fresh memory DC holds a 1 by 1 monochrome bitmap; that is what gets remembered here and
    // put back before the DC is deleted.
    if (hBitmap != NULL)
        m_hOldBitmap = (HBITMAP)::SelectObject(m_hDC, hBitmap);
}

CQKVCompatibleDC::~CQKVCompatibleDC()
{
    if (m_hDC != NULL)
    {
        // Deselecting frees the caller's bitmap for use in another DC. It is not deleted, since it
        // still belongs to the caller.
        if (m_hOldBitmap != NULL)
            ::SelectObject(m_hDC, m_hOldBitmap);
        DeleteDC();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVBufferDC

CQKVBufferDC::CQKVBufferDC(HDC hDestDC, const CRect& rcPaint)
    : m_hDestDC(hDestDC), m_rect(rcPaint), m_hOldBitmap(NULL)
{
    if (!Attach(::CreateCompatibleDC(hDestDC)))
        return;
    // The bitmap measures right by bottom, not width by height: for (100, 50)-(300, 150) it is 300
    // by 150, and the copy back moves 200 by 100 pixels from (100, 50) to (100, 50). It is made
    // compatible with the target, because a new memory DC is monochrome and would yield a
    // monochrome bitmap.
    if (m_bitmap.Attach(::CreateCompatibleBitmap(hDestDC, m_rect.right, m_rect.bottom)))
        m_hOldBitmap = (HBITMAP)::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
}

CQKVBufferDC::CQKVBufferDC(CPaintDC& paintDC)
    : m_hDestDC(paintDC.m_hDC), m_rect(paintDC.m_ps.rcPaint), m_hOldBitmap(NULL)
{
    if (!Attach(::CreateCompatibleDC(m_hDestDC)))
        return;
    // The paint rectangle can be empty, so both sizes are raised to at least 1.
    if (m_bitmap.Attach(::CreateCompatibleBitmap(m_hDestDC, std::max<LONG>(1, m_rect.right), std::max<LONG>(1, m_rect.bottom))))
        m_hOldBitmap = (HBITMAP)::SelectObject(m_hDC, m_bitmap.GetSafeHandle());
    // Drawing outside the invalid area would be wasted: the copy back covers only the paint rectangle.
    HRGN hRgn = ::CreateRectRgnIndirect(&m_rect);
    ::SelectClipRgn(m_hDC, hRgn);
    ::DeleteObject(hRgn);
}

CQKVBufferDC::~CQKVBufferDC()
{
    if (m_hDC == NULL)
        return;
    // The copy must run while the bitmap is still selected, and it is skipped after Discard or
    // when no bitmap was selected. A buffer built on a CPaintDC has to end before that object
    // does, as painting to the target is over afterwards.
    if (m_hDestDC != NULL && m_hOldBitmap != NULL)
        ::BitBlt(m_hDestDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left,
                 m_rect.top, SRCCOPY);
    if (m_hOldBitmap != NULL)
        ::SelectObject(m_hDC, m_hOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}
