// Every repaint of a command bar goes through its animation object. Without animation or cache a redraw
// invalidates the changed rectangle and WM_PAINT draws through an off-screen buffer, so a bar never
// flickers and never erases its background. With caching on it keeps the bar's last picture: a changed
// rectangle is drawn afresh and either copied at once or faded from the old picture to the new one in six
// 50 ms steps (hot-tracking a button fades its highlight in and out).
#pragma once

#include <framework/Collections.h>
#include <framework/Core.h>
#include <framework/Geometry.h>

#include <windows.h>

class CDC;
class CPaintDC;
class CQKVCommandBar;

class CQKVCommandBarAnimation
{
public:
    // One running fade of a rectangle: both pictures as 32-bit bottom-up DIB sections of its size.
    class CAnimateInfo
    {
    public:
        CAnimateInfo() : hbmNew(NULL), pNewBits(NULL), hbmOld(NULL), pOldBits(NULL), rc(0, 0, 0, 0), nStep(1) {}
        ~CAnimateInfo();

        HBITMAP hbmNew;
        LPBYTE pNewBits;
        HBITMAP hbmOld;
        LPBYTE pOldBits;
        CRect rc;
        int nStep;
        // Parts repainted later by another route, which the fade must not overwrite.
        CArray<CRect, const CRect&> arrExclude;

    private:
        CAnimateInfo(const CAnimateInfo&) = delete;
        CAnimateInfo& operator=(const CAnimateInfo&) = delete;
    };

    enum { nSteps = 6 };

    explicit CQKVCommandBarAnimation(CQKVCommandBar* pCommandBar);
    virtual ~CQKVCommandBarAnimation();

    // The rectangle (the whole bar for NULL) changed: repaint it from the cache, faded or at once, or
    // invalidate it without erasing when there is nothing cached.
    virtual void Redraw(LPCRECT lpRect, BOOL bAnimate);
    virtual void OnPaint(CPaintDC& paintDC);
    virtual void OnDestroy();
    // One step of every running fade (the bar's WM_TIMER 707907).
    virtual void OnTimer();
    void StopAll();
    BOOL IsCachingOn() const;

    void SetAnimation(BOOL bAnimate) { m_bAnimation = bAnimate; }
    BOOL GetAnimation() const { return m_bAnimation; }
    void SetPaintCache(BOOL bPaintCache) { m_bPaintCache = bPaintCache; }
    BOOL GetPaintCache() const { return m_bPaintCache; }

    // What tests and the paint managers may look at.
    HBITMAP GetCache() const { return m_hbmCache; }
    BOOL IsCacheDirty() const { return m_bCacheDirty; }
    BOOL IsTimerRunning() const { return m_bTimer; }
    int GetAnimationCount() const { return (int)m_lstAnimation.GetCount(); }
    const CAnimateInfo* GetAnimationAt(int nIndex) const;

    // out = (new * alpha + old * (255 - alpha)) >> 8 for each byte of nWidth x nHeight pixels.
    static void AFX_CDECL Blend(LPBYTE pOut, const BYTE* pOld, int nWidth, int nHeight, const BYTE* pNew, int nAlpha);

protected:
    void DeleteCache();
    void AddAnimation(CAnimateInfo* pInfo);
    void DrawStep(CAnimateInfo* pInfo, HDC hDC);
    // Drops the fades lying wholly inside the rectangle; with bExclude the others that meet it keep off it.
    void DropCovered(const CRect& rc, BOOL bExclude);
    CSize GetClientSize() const;

    CQKVCommandBar* m_pCommandBar;
    HBITMAP m_hbmCache;
    BOOL m_bCacheDirty;
    BOOL m_bTimer;
    BOOL m_bAnimation;
    BOOL m_bPaintCache;
    CList<CAnimateInfo*, CAnimateInfo*> m_lstAnimation;

private:
    CQKVCommandBarAnimation(const CQKVCommandBarAnimation&) = delete;
    CQKVCommandBarAnimation& operator=(const CQKVCommandBarAnimation&) = delete;
};
