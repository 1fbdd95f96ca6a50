// Small drawing helpers shared by the tab paint manager and its sets.
#pragma once

#include <framework/Gdi.h>

namespace qkvtab
{
// Keeps a DC's clip region across a block that narrows it.
class CClipSaver
{
public:
    explicit CClipSaver(CDC* pDC) : m_hDC(pDC->GetSafeHdc())
    {
        m_rgn.CreateRectRgn(0, 0, 0, 0);
        m_nHadClip = ::GetClipRgn(m_hDC, m_rgn);
    }
    ~CClipSaver() { ::SelectClipRgn(m_hDC, m_nHadClip == 1 ? (HRGN)m_rgn : NULL); }

private:
    HDC m_hDC;
    CRgn m_rgn;
    int m_nHadClip;
};

// A one-pixel frame; sides of colour -1 are left out.
inline void DrawFrame(CDC* pDC, const CRect& rc, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    auto Fill = [pDC](int x, int y, int cx, int cy, COLORREF clr) {
        if (clr != (COLORREF)-1 && cx > 0 && cy > 0)
            pDC->FillSolidRect(x, y, cx, cy, clr);
    };
    Fill(rc.left, rc.top, rc.Width() - 1, 1, clrTopLeft);
    Fill(rc.left, rc.top, 1, rc.Height() - 1, clrTopLeft);
    Fill(rc.left, rc.bottom - 1, rc.Width(), 1, clrBottomRight);
    Fill(rc.right - 1, rc.top, 1, rc.Height(), clrBottomRight);
}

// A direction of the top orientation turned to a position (see CQKVTabPaintManager::DrawTurned).
inline CPoint TurnOffset(int nPosition, int dx, int dy)
{
    switch (nPosition)
    {
    case 1: return CPoint(dy, dx);
    case 2: return CPoint(dx, -dy);
    case 3: return CPoint(-dy, dx);
    default: return CPoint(dx, dy);
    }
}
} // namespace qkvtab
