// One image of a visual style and its nine-grid drawing.
//
// The pixels are kept as 32-bit words (blue, green, red, alpha), rows bottom-up; alpha images carry
// premultiplied colours and are blended, the others are copied. An image usually stacks several
// states of equal height (state 0 on top): GetSourceRect picks one, DrawImage stretches it into a
// destination keeping the sizing margins (the corners as drawn, the edges stretched one way, the
// centre both ways). Every draw borrows the owning set's 512 x 512 drawing bitmap, DC and lock
// (CQKVOffice2007Images), so images larger than that are not drawn.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>

class CQKVOffice2007Images;

class CQKVOffice2007Image : public CCmdTarget
{
public:
    explicit CQKVOffice2007Image(CQKVOffice2007Images* pImages);
    virtual ~CQKVOffice2007Image();

    // A "PNG" resource, else a 32-bit or ordinary bitmap resource. FALSE for a null module or when
    // nothing loads (the image then has no pixels).
    BOOL LoadFromResource(HMODULE hModule, LPCTSTR lpszBitmapFileName);
    // Takes the bitmap's size and pixels and deletes the bitmap (not when its size cannot be read).
    // bAlpha: a 32-bit bitmap with premultiplied alpha, kept and blended as such.
    void SetBitmap(HBITMAP hBitmap, BOOL bAlpha);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CSize GetExtent() const { return CSize(m_nWidth, m_nHeight); }
    BOOL IsAlphaImage() const { return m_bAlpha; }
    BOOL IsMirrored() const { return m_bMirrored; }

    // The raw 32-bit pixel at column x, row y from the top (alpha in the high byte).
    BOOL GetPixel(int x, int y, COLORREF& clrPixel) const;

    // State nState of nCount stacked vertically; empty for a null image.
    CRect GetSourceRect(int nState, int nCount) const;

    // Nine-grid drawing of rcSrc into rcDest; rcSizingMargins holds the left, top, right and bottom
    // margins in source pixels.
    void DrawImage(CDC* pDC, const CRect& rcDest, CRect rcSrc, CRect rcSizingMargins);
    void DrawImageNoMargins(CDC* pDC, const CRect& rcDest, CRect rcSrc);
    // As DrawImage; a non-alpha image leaves pixels of clrTransparent out (-1: none).
    void DrawImageTransparent(CDC* pDC, const CRect& rcDest, const CRect& rcSrc, const CRect& rcSizingMargins,
                              COLORREF clrTransparent);
    // With bAlpha a non-alpha image is blended: clrTransparent pixels fully transparent, all others
    // opaque (for composited captions); without, as DrawImageTransparent.
    void DrawImageTransparentAlpha(CDC* pDC, const CRect& rcDest, const CRect& rcSrc,
                                   const CRect& rcSizingMargins, COLORREF clrTransparent, BOOL bAlpha);

public:
    // Set by users of images that must appear mirrored on right-to-left DCs (alpha images only):
    // such an image is mirrored lazily by the first draw in the other direction.
    BOOL m_bMirrorRTL;

protected:
    void ConvertToBits(HBITMAP hBitmap);
    void MirrorImage();
    void DrawPart(CDC* pDC, CDC& dcSrc, const CRect& rcDest, const CRect& rcSrc);
    // Copies the rows of rcSrc into the top of the owner's drawing bitmap (rows outside the image
    // and columns beyond it come out empty).
    void CopyBandToDrawBitmap(const CRect& rcSrc);
    void FreeBits();

    LPDWORD m_pBits;
    BOOL m_bAlpha;
    BOOL m_bMirrored;
    int m_nWidth;
    int m_nHeight;
    CQKVOffice2007Images* m_pImages;
};
