#include "commandbars/bars/QKVCommandBarAnimation.h"

#include <framework/Gdi.h>

#include <algorithm>
#include <cstring>

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/themes/QKVPaintManager.h"

namespace
{
// A memory DC holding a bitmap for the length of a scope.
class CMemoryDC
{
public:
    CMemoryDC(HDC hRefDC, HBITMAP hBitmap) : m_hDC(::CreateCompatibleDC(hRefDC)), m_hOld(NULL)
    {
        if (m_hDC && hBitmap)
            m_hOld = ::SelectObject(m_hDC, hBitmap);
    }
    ~CMemoryDC()
    {
        if (!m_hDC)
            return;
        if (m_hOld)
            ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
    }
    HDC Get() const { return m_hDC; }

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

// The back buffer of the bars' double-buffered paints, kept for the thread with its memory DC: a bitmap made
// (fresh memory) and selected for each paint costs more under Wine than drawing a tool bar does. It grows to the
// largest paint asked for, up to a limit; a larger paint, a mirrored one or one nested in another gets a buffer
// of its own. Each paint's DC state is saved and restored, so nothing one paint selects reaches the next.
class CKeptPaintBuffer
{
public:
    ~CKeptPaintBuffer()
    {
        if (m_hDC)
        {
            ::SelectObject(m_hDC, m_hOld);
            ::DeleteDC(m_hDC);
        }
        if (m_hbm)
            ::DeleteObject(m_hbm);
    }
    HDC Acquire(HDC hRefDC, CSize sz)
    {
        if (m_bBusy || (LONGLONG)sz.cx * sz.cy > kMaxPixels || ::GetLayout(hRefDC) != 0)
            return NULL;
        if (!m_hDC)
        {
            m_hDC = ::CreateCompatibleDC(hRefDC);
            if (!m_hDC)
                return NULL;
        }
        if (!m_hbm || m_sz.cx < sz.cx || m_sz.cy < sz.cy)
        {
            CSize szNew(std::max(m_sz.cx, sz.cx), std::max(m_sz.cy, sz.cy));
            if ((LONGLONG)szNew.cx * szNew.cy > kMaxPixels)
                szNew = sz;
            HBITMAP hbm = ::CreateCompatibleBitmap(hRefDC, szNew.cx, szNew.cy);
            if (!hbm)
                return NULL;
            HGDIOBJ hPrevious = ::SelectObject(m_hDC, hbm);
            if (m_hbm)
                ::DeleteObject(m_hbm);
            else
                m_hOld = hPrevious;
            m_hbm = hbm;
            m_sz = szNew;
        }
        m_nSaved = ::SaveDC(m_hDC);
        if (!m_nSaved)
            return NULL;
        m_bBusy = TRUE;
        return m_hDC;
    }
    void Release()
    {
        ::RestoreDC(m_hDC, m_nSaved);
        m_bBusy = FALSE;
    }

private:
    static const LONGLONG kMaxPixels = 1024 * 1024;
    HDC m_hDC = NULL;
    HBITMAP m_hbm = NULL;
    HGDIOBJ m_hOld = NULL;
    CSize m_sz = CSize(0, 0);
    int m_nSaved = 0;
    BOOL m_bBusy = FALSE;
};
thread_local CKeptPaintBuffer t_paintBuffer;

// The paint rectangle drawn into the kept buffer (clipped to that rectangle) and copied to the window; no DC
// when the kept buffer cannot serve.
class CKeptBufferDC : public CDC
{
public:
    CKeptBufferDC(HDC hDestDC, const CRect& rcPaint) : m_hDestDC(hDestDC), m_rect(rcPaint)
    {
        HDC hDC = t_paintBuffer.Acquire(hDestDC, CSize(std::max<LONG>(1, rcPaint.right), std::max<LONG>(1, rcPaint.bottom)));
        if (!hDC)
            return;
        Attach(hDC);
        HRGN hRgn = ::CreateRectRgnIndirect(&m_rect);
        ::SelectClipRgn(m_hDC, hRgn);
        ::DeleteObject(hRgn);
    }
    ~CKeptBufferDC()
    {
        if (!m_hDC)
            return;
        ::BitBlt(m_hDestDC, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), m_hDC, m_rect.left, m_rect.top,
                 SRCCOPY);
        Detach();
        t_paintBuffer.Release();
    }

private:
    HDC m_hDestDC;
    CRect m_rect;
};

// The bar drawn into a DC, clipped to the rectangle.
void DrawBarInto(CQKVCommandBar* pBar, HDC hDC, const CRect& rc)
{
    ::IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
    CDC dc;
    dc.Attach(hDC);
    pBar->DrawCommandBar(&dc, rc);
    dc.Detach();
    ::SelectClipRgn(hDC, NULL);
}

HBITMAP CopyToDib(HDC hSourceDC, const CRect& rc, LPBYTE* ppBits)
{
    HBITMAP hbm = Create32BitDIBSection(hSourceDC, rc.Width(), rc.Height(), ppBits);
    if (!hbm)
        return NULL;
    CMemoryDC dc(hSourceDC, hbm);
    ::BitBlt(dc.Get(), 0, 0, rc.Width(), rc.Height(), hSourceDC, rc.left, rc.top, SRCCOPY);
    ::GdiFlush();
    return hbm;
}
} // namespace

CQKVCommandBarAnimation::CAnimateInfo::~CAnimateInfo()
{
    if (hbmNew)
        ::DeleteObject(hbmNew);
    if (hbmOld)
        ::DeleteObject(hbmOld);
}

CQKVCommandBarAnimation::CQKVCommandBarAnimation(CQKVCommandBar* pCommandBar)
    : m_pCommandBar(pCommandBar), m_hbmCache(NULL), m_bCacheDirty(FALSE), m_bTimer(FALSE), m_bAnimation(FALSE),
      m_bPaintCache(FALSE)
{
}

CQKVCommandBarAnimation::~CQKVCommandBarAnimation()
{
    StopAll();
    DeleteCache();
}

BOOL CQKVCommandBarAnimation::IsCachingOn() const
{
    if (m_bAnimation)
        return TRUE;
    CQKVPaintManager* pPaintManager = m_pCommandBar->GetPaintManager();
    return pPaintManager && pPaintManager->m_bEnableAnimation;
}

const CQKVCommandBarAnimation::CAnimateInfo* CQKVCommandBarAnimation::GetAnimationAt(int nIndex) const
{
    POSITION pos = m_lstAnimation.GetHeadPosition();
    for (int i = 0; pos; i++)
    {
        CAnimateInfo* pInfo = m_lstAnimation.GetNext(pos);
        if (i == nIndex)
            return pInfo;
    }
    return NULL;
}

CSize CQKVCommandBarAnimation::GetClientSize() const
{
    CRect rc(0, 0, 0, 0);
    if (m_pCommandBar->GetSafeHwnd())
        ::GetClientRect(m_pCommandBar->GetSafeHwnd(), &rc);
    return rc.Size();
}

void CQKVCommandBarAnimation::DeleteCache()
{
    if (m_hbmCache)
        ::DeleteObject(m_hbmCache);
    m_hbmCache = NULL;
}

void CQKVCommandBarAnimation::StopAll()
{
    while (!m_lstAnimation.IsEmpty())
        delete m_lstAnimation.RemoveHead();
    if (m_bTimer && m_pCommandBar->GetSafeHwnd())
        ::KillTimer(m_pCommandBar->GetSafeHwnd(), QKV_TID_ANIMATION);
    m_bTimer = FALSE;
}

void CQKVCommandBarAnimation::OnDestroy()
{
    DeleteCache();
    StopAll();
}

void CQKVCommandBarAnimation::DropCovered(const CRect& rc, BOOL bExclude)
{
    POSITION pos = m_lstAnimation.GetHeadPosition();
    while (pos)
    {
        POSITION posThis = pos;
        CAnimateInfo* pInfo = m_lstAnimation.GetNext(pos);
        CRect rcUnion;
        rcUnion.UnionRect(rc, pInfo->rc);
        if (rcUnion == rc)
        {
            m_lstAnimation.RemoveAt(posThis);
            delete pInfo;
            continue;
        }
        CRect rcMeet;
        if (bExclude && rcMeet.IntersectRect(rc, pInfo->rc))
            pInfo->arrExclude.Add(rc);
    }
}

// Redraws part of an animated bar: the part is drawn into a fresh picture and either faded in from the
// cached one (only when the pixels differ) or copied straight to the cache and the window. Without a cache
// or a rectangle the bar is simply invalidated and the cache rebuilt at the next paint.
void CQKVCommandBarAnimation::Redraw(LPCRECT lpRect, BOOL bAnimate)
{
    HWND hWnd = m_pCommandBar->GetSafeHwnd();
    if (!hWnd)
        return;
    if (!lpRect)
        DeleteCache();
    if (lpRect && m_hbmCache && IsCachingOn())
    {
        CRect rc(lpRect);
        CRect rcClient(CPoint(0, 0), GetClientSize());
        if (!rc.IntersectRect(rc, rcClient))
            return;
        HDC hWindowDC = ::GetDC(hWnd);
        HBITMAP hbmFresh = ::CreateCompatibleBitmap(hWindowDC, rcClient.Width(), rcClient.Height());
        {
            CMemoryDC dcFresh(hWindowDC, hbmFresh);
            CMemoryDC dcCache(hWindowDC, m_hbmCache);
            DrawBarInto(m_pCommandBar, dcFresh.Get(), rc);
            if (bAnimate)
            {
                CAnimateInfo* pInfo = new CAnimateInfo();
                pInfo->rc = rc;
                pInfo->hbmNew = CopyToDib(dcFresh.Get(), rc, &pInfo->pNewBits);
                pInfo->hbmOld = CopyToDib(dcCache.Get(), rc, &pInfo->pOldBits);
                ::BitBlt(dcCache.Get(), rc.left, rc.top, rc.Width(), rc.Height(), dcFresh.Get(), rc.left, rc.top,
                         SRCCOPY);
                BOOL bSame = !pInfo->pNewBits || !pInfo->pOldBits ||
                             memcmp(pInfo->pNewBits, pInfo->pOldBits, (size_t)rc.Width() * rc.Height() * 4) == 0;
                if (bSame)
                {
                    // Nothing to fade (or no memory for it): the picture is shown as it is.
                    if (!pInfo->pNewBits || !pInfo->pOldBits)
                        ::BitBlt(hWindowDC, rc.left, rc.top, rc.Width(), rc.Height(), dcFresh.Get(), rc.left,
                                 rc.top, SRCCOPY);
                    delete pInfo;
                }
                else
                {
                    AddAnimation(pInfo);
                }
            }
            else
            {
                DropCovered(rc, TRUE);
                ::BitBlt(dcCache.Get(), rc.left, rc.top, rc.Width(), rc.Height(), dcFresh.Get(), rc.left, rc.top,
                         SRCCOPY);
                ::BitBlt(hWindowDC, rc.left, rc.top, rc.Width(), rc.Height(), dcFresh.Get(), rc.left, rc.top,
                         SRCCOPY);
            }
        }
        ::DeleteObject(hbmFresh);
        ::ReleaseDC(hWnd, hWindowDC);
        return;
    }
    m_bCacheDirty = TRUE;
    ::InvalidateRect(hWnd, lpRect, FALSE);
}

void CQKVCommandBarAnimation::AddAnimation(CAnimateInfo* pInfo)
{
    DropCovered(pInfo->rc, FALSE);
    m_lstAnimation.AddTail(pInfo);
    HWND hWnd = m_pCommandBar->GetSafeHwnd();
    if (!m_bTimer)
    {
        ::SetTimer(hWnd, QKV_TID_ANIMATION, 50, NULL);
        m_bTimer = TRUE;
    }
    HDC hDC = ::GetDC(hWnd);
    DrawStep(pInfo, hDC);
    ::ReleaseDC(hWnd, hDC);
}

void CQKVCommandBarAnimation::Blend(LPBYTE pOut, const BYTE* pOld, int nWidth, int nHeight, const BYTE* pNew,
                                   int nAlpha)
{
    size_t nBytes = (size_t)nWidth * nHeight * 4;
    for (size_t i = 0; i < nBytes; i++)
        pOut[i] = (BYTE)((pNew[i] * nAlpha + pOld[i] * (255 - nAlpha)) >> 8);
}

void CQKVCommandBarAnimation::DrawStep(CAnimateInfo* pInfo, HDC hDC)
{
    const CRect& rc = pInfo->rc;
    if (pInfo->nStep >= nSteps)
    {
        if (m_hbmCache)
        {
            CMemoryDC dcCache(hDC, m_hbmCache);
            ::BitBlt(hDC, rc.left, rc.top, rc.Width(), rc.Height(), dcCache.Get(), rc.left, rc.top, SRCCOPY);
        }
    }
    else
    {
        LPBYTE pBits = NULL;
        HBITMAP hbmStep = Create32BitDIBSection(hDC, rc.Width(), rc.Height(), &pBits);
        if (hbmStep)
        {
            Blend(pBits, pInfo->pOldBits, rc.Width(), rc.Height(), pInfo->pNewBits, pInfo->nStep * 255 / nSteps);
            CMemoryDC dcStep(hDC, hbmStep);
            ::BitBlt(hDC, rc.left, rc.top, rc.Width(), rc.Height(), dcStep.Get(), 0, 0, SRCCOPY);
        }
        if (hbmStep)
            ::DeleteObject(hbmStep);
    }
    pInfo->nStep++;
}

void CQKVCommandBarAnimation::OnTimer()
{
    HWND hWnd = m_pCommandBar->GetSafeHwnd();
    if (!hWnd)
        return;
    HDC hDC = ::GetDC(hWnd);
    POSITION pos = m_lstAnimation.GetHeadPosition();
    while (pos)
    {
        POSITION posThis = pos;
        CAnimateInfo* pInfo = m_lstAnimation.GetNext(pos);
        for (int i = 0; i < pInfo->arrExclude.GetSize(); i++)
        {
            const CRect& rcExclude = pInfo->arrExclude[i];
            ::ExcludeClipRect(hDC, rcExclude.left, rcExclude.top, rcExclude.right, rcExclude.bottom);
        }
        DrawStep(pInfo, hDC);
        ::SelectClipRgn(hDC, NULL);
        if (pInfo->nStep > nSteps)
        {
            m_lstAnimation.RemoveAt(posThis);
            delete pInfo;
        }
    }
    ::ReleaseDC(hWnd, hDC);
    if (m_lstAnimation.IsEmpty())
        StopAll();
}

// Paints an animated bar: without caching, straight through a buffer (running animations stop); with it,
// the cached picture is redrawn where it is out of date (made anew when the size changed) and copied to
// the window, so animation steps only have to blend into the cache.
void CQKVCommandBarAnimation::OnPaint(CPaintDC& paintDC)
{
    CSize szClient = GetClientSize();
    if (m_hbmCache)
    {
        BITMAP bm = {};
        if (!::GetObject(m_hbmCache, sizeof(bm), &bm) || bm.bmWidth != szClient.cx || bm.bmHeight != szClient.cy)
            DeleteCache();
    }
    CRect rcPaint = paintDC.m_ps.rcPaint;
    HDC hPaintDC = paintDC.GetSafeHdc();
    if (!m_bPaintCache && !IsCachingOn())
    {
        DeleteCache();
        if (!rcPaint.IsRectEmpty())
        {
            CKeptBufferDC dcKept(hPaintDC, rcPaint);
            if (dcKept.GetSafeHdc())
            {
                m_pCommandBar->DrawCommandBar(&dcKept, rcPaint);
            }
            else
            {
                CQKVBufferDC dc(paintDC);
                m_pCommandBar->DrawCommandBar(&dc, rcPaint);
            }
        }
        StopAll();
    }
    else if (m_bCacheDirty || !m_hbmCache)
    {
        if (!m_hbmCache && szClient.cx > 0 && szClient.cy > 0)
        {
            m_hbmCache = ::CreateCompatibleBitmap(hPaintDC, szClient.cx, szClient.cy);
            rcPaint = CRect(CPoint(0, 0), szClient);
        }
        if (m_hbmCache)
        {
            CMemoryDC dcCache(hPaintDC, m_hbmCache);
            DrawBarInto(m_pCommandBar, dcCache.Get(), rcPaint);
            ::BitBlt(hPaintDC, rcPaint.left, rcPaint.top, rcPaint.Width(), rcPaint.Height(), dcCache.Get(),
                     rcPaint.left, rcPaint.top, SRCCOPY);
        }
        StopAll();
    }
    else
    {
        CMemoryDC dcCache(hPaintDC, m_hbmCache);
        ::BitBlt(hPaintDC, 0, 0, szClient.cx, szClient.cy, dcCache.Get(), 0, 0, SRCCOPY);
    }
    m_bCacheDirty = FALSE;
}
