/*
 * Turns redraw requests into plain window invalidations, and answers the paint message by having
 * the bar draw into a buffer for the clip rectangle alone. The bar is held as a bare pointer that
 * is not checked for NULL, so it must exist whenever a redraw or paint arrives.
 */
#include "commandbars/QKVCommandBarAnimation.h"

#include <framework/Gdi.h>

#include "common/QKVDCGuards.h"
#include "commandbars/QKVCommandBar.h"

CQKVCommandBarAnimation::CQKVCommandBarAnimation(CQKVCommandBar* pCommandBar)
    : m_pCommandBar(pCommandBar), m_bAnimation(FALSE), m_bPaintCache(FALSE)
{
}

CQKVCommandBarAnimation::~CQKVCommandBarAnimation()
{
}

void CQKVCommandBarAnimation::RedrawRect(LPCRECT lpRect, BOOL bAnimate)
{
    (void)bAnimate;
    HWND hWnd = m_pCommandBar->GetSafeHwnd();
    // A bar without a window is skipped, so a redraw may be requested before creation or after
    // destruction.
    if (hWnd)
        ::InvalidateRect(hWnd, lpRect, FALSE);
}

void CQKVCommandBarAnimation::OnPaint(CPaintDC& paintDC)
{
    CRect rcClip = paintDC.m_ps.rcPaint;
    if (rcClip.IsRectEmpty())
        return;
    CQKVBufferDC dc(paintDC);
    m_pCommandBar->DrawCommandBar(&dc, rcClip);
}

void CQKVCommandBarAnimation::OnDestroy()
{
    StopAll();
}
