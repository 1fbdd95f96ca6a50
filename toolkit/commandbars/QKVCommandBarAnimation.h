// Every repaint of a command bar goes through its animation object. This is its plain path: a redraw
// invalidates the changed rectangle, and WM_PAINT draws the bar into an off-screen buffer and copies it,
// so a bar never flickers and never erases its background. The switches for animated fades and the paint
// cache are kept here for the bars that ask for them.
#pragma once

#include <framework/Core.h>
#include <framework/Geometry.h>

class CDC;
class CPaintDC;
class CQKVCommandBar;

class CQKVCommandBarAnimation
{
public:
    explicit CQKVCommandBarAnimation(CQKVCommandBar* pCommandBar);
    virtual ~CQKVCommandBarAnimation();

    // Invalidates the rectangle (the whole client area for NULL) without erasing.
    virtual void RedrawRect(LPCRECT lpRect, BOOL bAnimate);
    // Draws the paint rectangle of the bar through a buffer.
    virtual void OnPaint(CPaintDC& paintDC);
    virtual void OnDestroy();
    virtual void OnTimer() {}
    void StopAll() {}

    void SetAnimation(BOOL bAnimate) { m_bAnimation = bAnimate; }
    BOOL GetAnimation() const { return m_bAnimation; }
    void SetPaintCache(BOOL bPaintCache) { m_bPaintCache = bPaintCache; }
    BOOL GetPaintCache() const { return m_bPaintCache; }

protected:
    CQKVCommandBar* m_pCommandBar;
    BOOL m_bAnimation;
    BOOL m_bPaintCache;
};
