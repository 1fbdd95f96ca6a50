// Small images drawn with a key colour left out, as CQKVOffice2007Image::DrawImageTransparent draws
// them, for parts that draw the same image part many times a frame (the all-day arrows of a busy
// week). Each draw of the image's own path builds a buffer, a DC and a mask; the cache builds the
// masked pair once per image part and size and then only copies it: two blits a draw.
//
// Only 32-bit targets in plain device units take the cached path (what the key colour matches there
// is what it matches in the cache's 32-bit buffer); others, printers and alpha images draw as before.
// The cache holds a reference to each image it keeps, so that a key is never a freed image; RemoveAll
// drops everything (the owner calls it when its images change).
#pragma once

#include <framework/Gdi.h>

#include <vector>

class CQKVOffice2007Image;

class CQKVCalendarTransparentImageCache
{
public:
    CQKVCalendarTransparentImageCache() = default;
    ~CQKVCalendarTransparentImageCache();
    CQKVCalendarTransparentImageCache(const CQKVCalendarTransparentImageCache&) = delete;
    CQKVCalendarTransparentImageCache& operator=(const CQKVCalendarTransparentImageCache&) = delete;

    // pImage->DrawImageTransparent(pDC, rcDest, rcSrc, no margins, clrTransparent), pixel for pixel.
    void Draw(CDC* pDC, CQKVOffice2007Image* pImage, const CRect& rcDest, const CRect& rcSrc,
              COLORREF clrTransparent);
    void RemoveAll();
    int GetCount() const { return (int)m_arEntries.size(); }

private:
    struct CEntry
    {
        CQKVOffice2007Image* pImage;
        CRect rcSrc;
        CSize szDest;
        COLORREF clrTransparent;
        HDC hdcImage;      // the image part with its transparent pixels black
        HDC hdcMask;       // transparent pixels white
        HBITMAP hbmImage, hbmMask;
        HGDIOBJ hOldImage, hOldMask;
    };

    static BOOL CanDrawCached(CDC* pDC);
    const CEntry* Find(CQKVOffice2007Image* pImage, const CRect& rcSrc, CSize szDest, COLORREF clrTransparent);
    static void Free(CEntry& entry);

    std::vector<CEntry> m_arEntries;
};
