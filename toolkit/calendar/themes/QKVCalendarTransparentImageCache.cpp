#include "calendar/themes/QKVCalendarTransparentImageCache.h"

#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Image.h"

namespace
{
// Few image parts are drawn this way; a bound keeps odd callers (many sizes) from piling up bitmaps.
const size_t MAX_ENTRIES = 16;
}   // namespace

CQKVCalendarTransparentImageCache::~CQKVCalendarTransparentImageCache()
{
    RemoveAll();
}

void CQKVCalendarTransparentImageCache::Free(CEntry& entry)
{
    if (entry.hdcImage)
    {
        ::SelectObject(entry.hdcImage, entry.hOldImage);
        ::DeleteDC(entry.hdcImage);
    }
    if (entry.hdcMask)
    {
        ::SelectObject(entry.hdcMask, entry.hOldMask);
        ::DeleteDC(entry.hdcMask);
    }
    if (entry.hbmImage)
        ::DeleteObject(entry.hbmImage);
    if (entry.hbmMask)
        ::DeleteObject(entry.hbmMask);
    if (entry.pImage)
        entry.pImage->InternalRelease();
}

void CQKVCalendarTransparentImageCache::RemoveAll()
{
    for (CEntry& entry : m_arEntries)
        Free(entry);
    m_arEntries.clear();
}

BOOL CQKVCalendarTransparentImageCache::CanDrawCached(CDC* pDC)
{
    HDC hDC = pDC->GetSafeHdc();
    if (!hDC || pDC->IsPrinting() || ::GetLayout(hDC) != 0 || ::GetMapMode(hDC) != MM_TEXT ||
        ::GetGraphicsMode(hDC) != GM_COMPATIBLE)
        return FALSE;
    BITMAP bm;
    HGDIOBJ hBitmap = ::GetCurrentObject(hDC, OBJ_BITMAP);
    return hBitmap && ::GetObject(hBitmap, sizeof(bm), &bm) == sizeof(bm) && bm.bmBitsPixel == 32;
}

// Returns the cached transparent rendering of an image part at a size, making it on first use: the image
// drawn over its key colour, plus a mask of that colour, so that each later draw is two blits instead of
// stretching the image again. A full cache gives NULL and the caller draws the slow way.
const CQKVCalendarTransparentImageCache::CEntry* CQKVCalendarTransparentImageCache::Find(
    CQKVOffice2007Image* pImage, const CRect& rcSrc, CSize szDest, COLORREF clrTransparent)
{
    for (const CEntry& entry : m_arEntries)
    {
        if (entry.pImage == pImage && entry.rcSrc == rcSrc && entry.szDest == szDest &&
            entry.clrTransparent == clrTransparent)
            return &entry;
    }
    if (m_arEntries.size() >= MAX_ENTRIES)
        return NULL;

    // The buffer the image's own path would fill: the key colour, then the image part over it.
    CEntry entry = {};
    entry.pImage = pImage;
    entry.rcSrc = rcSrc;
    entry.szDest = szDest;
    entry.clrTransparent = clrTransparent;
    LPBYTE pBits = NULL;
    entry.hbmImage = Create32BitDIBSection(NULL, szDest.cx, szDest.cy, &pBits);
    entry.hbmMask = ::CreateBitmap(szDest.cx, szDest.cy, 1, 1, NULL);
    entry.hdcImage = ::CreateCompatibleDC(NULL);
    entry.hdcMask = ::CreateCompatibleDC(NULL);
    if (!entry.hbmImage || !pBits || !entry.hbmMask || !entry.hdcImage || !entry.hdcMask)
    {
        entry.pImage = NULL;
        Free(entry);
        return NULL;
    }
    pImage->InternalAddRef();
    entry.hOldImage = ::SelectObject(entry.hdcImage, entry.hbmImage);
    entry.hOldMask = ::SelectObject(entry.hdcMask, entry.hbmMask);
    CRect rcBuffer(0, 0, szDest.cx, szDest.cy);
    {
        CDC dc;
        dc.Attach(entry.hdcImage);
        dc.FillSolidRect(rcBuffer, clrTransparent);
        pImage->DrawImage(&dc, rcBuffer, rcSrc, CRect(0, 0, 0, 0));
        dc.Detach();
    }
    // The mask as a transparent blit makes it (pixels of the key colour white), then those pixels
    // black in the image, so that AND with the mask and OR with the image compose the result.
    COLORREF clrOldBk = ::SetBkColor(entry.hdcImage, clrTransparent);
    ::BitBlt(entry.hdcMask, 0, 0, szDest.cx, szDest.cy, entry.hdcImage, 0, 0, SRCCOPY);
    ::SetBkColor(entry.hdcImage, RGB(255, 255, 255));
    COLORREF clrOldText = ::SetTextColor(entry.hdcImage, RGB(0, 0, 0));
    ::BitBlt(entry.hdcImage, 0, 0, szDest.cx, szDest.cy, entry.hdcMask, 0, 0, 0x220326);   // DSna
    ::SetBkColor(entry.hdcImage, clrOldBk);
    ::SetTextColor(entry.hdcImage, clrOldText);
    m_arEntries.push_back(entry);
    return &m_arEntries.back();
}

void CQKVCalendarTransparentImageCache::Draw(CDC* pDC, CQKVOffice2007Image* pImage, const CRect& rcDest,
                                             const CRect& rcSrc, COLORREF clrTransparent)
{
    if (!pImage || !pDC)
        return;
    const CEntry* pEntry = NULL;
    if (clrTransparent != (COLORREF)-1 && !pImage->IsAlphaImage() && rcDest.Width() > 0 && rcDest.Height() > 0 &&
        CanDrawCached(pDC))
        pEntry = Find(pImage, rcSrc, rcDest.Size(), clrTransparent);
    if (!pEntry)
    {
        pImage->DrawImageTransparent(pDC, rcDest, rcSrc, CRect(0, 0, 0, 0), clrTransparent);
        return;
    }
    HDC hDC = pDC->GetSafeHdc();
    COLORREF clrOldBk = ::SetBkColor(hDC, RGB(255, 255, 255));
    COLORREF clrOldText = ::SetTextColor(hDC, RGB(0, 0, 0));
    ::BitBlt(hDC, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), pEntry->hdcMask, 0, 0, SRCAND);
    ::BitBlt(hDC, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), pEntry->hdcImage, 0, 0, SRCPAINT);
    ::SetBkColor(hDC, clrOldBk);
    ::SetTextColor(hDC, clrOldText);
}
