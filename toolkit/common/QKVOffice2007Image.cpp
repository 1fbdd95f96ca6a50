/*
 * Keeps a style image as a 32-bit pixel buffer and paints parts of it, stretched in up to nine
 * pieces. Loading finds a bitmap, SetBitmap records its size, and ConvertToBits copies the pixels
 * into m_pBits. A draw copies the wanted band of rows into the draw bitmap of the
 * CQKVOffice2007Images object, under that object's lock, and blits or blends from there. The
 * buffer is read bottom-up, so image row y lies at m_nHeight - 1 - y. The transparent variants
 * render through DrawImage into a temporary bitmap first. While m_pBits is NULL nothing is drawn.
 */
#include "common/QKVOffice2007Image.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVFindResource.h"
#include "common/QKVGraphicBitmapPng.h"
#include "common/QKVImageManager.h"
#include "common/QKVLockGuard.h"

#include <stdlib.h>
#include <string.h>

namespace
{
// The shared draw buffer is indexed as 512 by 512 pixels of 4 bytes. Its allocation must agree
// with this number, and an image larger on either side is not drawn.
const int DRAW_BITMAP_SIZE = 512;
// Larger pixel buffers are refused (a style image is a few kilobytes).
const size_t MAX_IMAGE_PIXELS = 64u * 1024u * 1024u;

inline int Min(int a, int b)
{
    return a < b ? a : b;
}

inline int Max(int a, int b)
{
    return a > b ? a : b;
}
}   // namespace

CQKVOffice2007Image::CQKVOffice2007Image(CQKVOffice2007Images* pImages)
    : m_bMirrorRTL(FALSE), m_pBits(NULL), m_bAlpha(FALSE), m_bMirrored(FALSE), m_nWidth(0), m_nHeight(0),
      m_pImages(pImages)
{
}

CQKVOffice2007Image::~CQKVOffice2007Image()
{
    FreeBits();
}

// Clearing the pointer makes a second call harmless and marks the image as having no pixels, which
// the drawing methods test.
void CQKVOffice2007Image::FreeBits()
{
    free(m_pBits);
    m_pBits = NULL;
}

BOOL CQKVOffice2007Image::LoadFromResource(HMODULE hModule, LPCTSTR lpszBitmapFileName)
{
    // The old pixels go before anything can fail, so after a failed load the image draws nothing
    // instead of its previous picture.
    m_bAlpha = FALSE;
    m_bMirrored = FALSE;
    FreeBits();
    if (!hModule)
        return FALSE;
    // A PNG resource is found here, past the system's lookup where that misses it; anything else
    // (a bitmap, or a "PNG" resource that is no PNG) goes the ordinary way.
    BOOL bAlpha = FALSE;
    HBITMAP hBitmap = NULL;
    CQKVGraphicBitmapPng png;
    HRSRC hPng = QKVFindResource(hModule, lpszBitmapFileName, _T("PNG"));
    if (hPng && png.LoadFromResource(hModule, hPng))
    {
        bAlpha = png.IsAlpha();
        // Detach hands the bitmap over, because SetBitmap deletes it once the pixels are copied.
        hBitmap = (HBITMAP)png.Detach();
    }
    else
    {
        hBitmap = LoadBitmapFromModule(hModule, lpszBitmapFileName, &bAlpha);
    }
    if (!hBitmap)
        return FALSE;
    // TRUE means that a bitmap was found. Whether its pixels could be kept shows only in m_pBits.
    SetBitmap(hBitmap, bAlpha);
    return TRUE;
}

void CQKVOffice2007Image::SetBitmap(HBITMAP hBitmap, BOOL bAlpha)
{
    // The flag and the size must be set before ConvertToBits, which chooses its way of copying by
    // the one and its buffer size by the other.
    m_bAlpha = bAlpha;
    m_bMirrored = FALSE;
    BITMAP bm = {};
    if (!hBitmap || ::GetObject(hBitmap, sizeof(bm), &bm) != sizeof(bm))
        return;
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    ConvertToBits(hBitmap);
    ::DeleteObject(hBitmap);
}

// Copies the image's pixels into our own 32-bit buffer, keeping the alpha channel of images that have one.
// Images past the pixel limit are not copied, so a damaged size cannot make a huge allocation.
void CQKVOffice2007Image::ConvertToBits(HBITMAP hBitmap)
{
    FreeBits();
    if (m_nWidth <= 0 || m_nHeight <= 0 || (size_t)m_nWidth * (size_t)m_nHeight > MAX_IMAGE_PIXELS)
        return;
    // Rows of 32-bit pixels need no padding, so the product is exact: 100 by 60 pixels take 24000
    // bytes.
    size_t nBytes = (size_t)m_nWidth * m_nHeight * 4;

    HDC hScreen = ::GetDC(NULL);
    HDC hDC = ::CreateCompatibleDC(hScreen);
    ::ReleaseDC(NULL, hScreen);
    if (!hDC)
        return;

    if (m_bAlpha)
    {
        // Room for the colour masks that the header query may fill in.
        struct
        {
            BITMAPINFOHEADER bmiHeader;
            RGBQUAD bmiColors[256];
        } bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        // With a zero bit count and no buffer, GetDIBits only fills in the header, which tells the
        // bitmap's depth. If that is not 32 bits, m_pBits stays NULL.
        if (::GetDIBits(hDC, hBitmap, 0, 0, NULL, (BITMAPINFO*)&bmi, DIB_RGB_COLORS) &&
            bmi.bmiHeader.biBitCount == 32)
        {
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bi.bmiHeader.biWidth = m_nWidth;
            bi.bmiHeader.biHeight = m_nHeight;   // bottom-up
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            // A copy that returns fewer lines than asked is thrown away, so the buffer is either
            // complete or NULL.
            m_pBits = (LPDWORD)malloc(nBytes);
            if (m_pBits && ::GetDIBits(hDC, hBitmap, 0, m_nHeight, m_pBits, &bi, DIB_RGB_COLORS) != m_nHeight)
                FreeBits();
        }
    }
    else
    {
        // Drawing into a 32-bit section lets GDI convert other colour depths. GdiFlush must finish
        // that drawing before the bits are read directly.
        LPBYTE pDibBits = NULL;
        HBITMAP hDib = Create32BitDIBSection(hDC, m_nWidth, m_nHeight, &pDibBits);
        if (hDib && pDibBits)
        {
            HGDIOBJ hOld = ::SelectObject(hDC, hDib);
            ::DrawState(hDC, NULL, NULL, (LPARAM)hBitmap, 0, 0, 0, m_nWidth, m_nHeight, DST_BITMAP);
            ::SelectObject(hDC, hOld);
            ::GdiFlush();
            m_pBits = (LPDWORD)malloc(nBytes);
            if (m_pBits)
            {
                memcpy(m_pBits, pDibBits, nBytes);
                // No alpha here: a stray alpha byte would make the pixel differ from its colour
                // where keyed drawing compares whole pixels.
                for (size_t i = 0; i < nBytes / 4; ++i)
                    m_pBits[i] &= 0x00FFFFFF;
            }
        }
        if (hDib)
            ::DeleteObject(hDib);
    }
    ::DeleteDC(hDC);
}

BOOL CQKVOffice2007Image::GetPixel(int x, int y, COLORREF& clrPixel) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return FALSE;
    // In an image 10 pixels high, y = 0 reads buffer row 9.
    clrPixel = m_pBits[(size_t)(m_nHeight - 1 - y) * m_nWidth + x];
    return TRUE;
}

void CQKVOffice2007Image::MirrorImage()
{
    if (!m_bAlpha || !m_pBits)
        return;
    // Rows are reversed into a second buffer and the flag flips only after the swap, so a failed
    // allocation leaves pixels and m_bMirrored in agreement. A second call restores the first
    // order.
    LPDWORD pMirrored = (LPDWORD)malloc((size_t)m_nWidth * m_nHeight * 4);
    if (!pMirrored)
        return;
    for (int y = 0; y < m_nHeight; ++y)
    {
        const DWORD* pRow = m_pBits + (size_t)y * m_nWidth;
        LPDWORD pOut = pMirrored + (size_t)y * m_nWidth;
        for (int x = 0; x < m_nWidth; ++x)
            pOut[x] = pRow[m_nWidth - 1 - x];
    }
    free(m_pBits);
    m_pBits = pMirrored;
    m_bMirrored = !m_bMirrored;
}

CRect CQKVOffice2007Image::GetSourceRect(int nState, int nCount) const
{
    if (this == NULL)
        return CRect(0, 0, 0, 0);
    // States are stacked from top to bottom in equal bands, and rows left over by the division
    // belong to none. With a height of 67 and 3 states each band is 22 high, so state 1 covers
    // rows 22 to 44. A count of 0 is treated as 1.
    int nHeight = m_nHeight / Max(nCount, 1);
    return CRect(0, nState * nHeight, m_nWidth, nState * nHeight + nHeight);
}

void CQKVOffice2007Image::DrawImageNoMargins(CDC* pDC, const CRect& rcDest, CRect rcSrc)
{
    DrawImage(pDC, rcDest, rcSrc, CRect(0, 0, 0, 0));
}

void CQKVOffice2007Image::CopyBandToDrawBitmap(const CRect& rcSrc)
{
    // The caller must hold the lock and have checked that the image fits the draw bitmap. For a
    // 66-row image and a band from 22 to 44, buffer rows 43 down to 22 go to draw rows 511 down to
    // 490, the top of the draw bitmap.
    LPDWORD pDraw = (LPDWORD)m_pImages->m_pDrawBits;
    int nRows = Min(rcSrc.Height(), DRAW_BITMAP_SIZE);
    int nColumns = Min(Max(rcSrc.right, m_nWidth), DRAW_BITMAP_SIZE);
    for (int k = 0; k < nRows; ++k)
    {
        LPDWORD pRow = pDraw + (size_t)(DRAW_BITMAP_SIZE - 1 - k) * DRAW_BITMAP_SIZE;
        int y = rcSrc.top + k;
        int nCopied = 0;
        if (y >= 0 && y < m_nHeight)
        {
            memcpy(pRow, m_pBits + (size_t)(m_nHeight - 1 - y) * m_nWidth, (size_t)m_nWidth * 4);
            nCopied = m_nWidth;
        }
        // What lies outside the image is drawn empty, never from an earlier draw or from past the buffer.
        if (nColumns > nCopied)
            memset(pRow + nCopied, 0, (size_t)(nColumns - nCopied) * 4);
    }
}

// Draws part of a themed image into rcDest, stretching it in nine pieces so that the sizing margins keep
// their size and only the middle stretches; margins are dropped along an axis that keeps its size.
// Right-to-left device contexts are drawn mirrored.
void CQKVOffice2007Image::DrawImage(CDC* pDC, const CRect& rcDest, CRect rcSrc, CRect rcSizingMargins)
{
    if (this == NULL || !m_pBits || !m_pImages || !pDC)
        return;
    if (rcSrc.Height() < rcSizingMargins.top + rcSizingMargins.bottom)
        return;

    // The draw bitmap and m_dc are shared through m_pImages, so the lock is held from filling them
    // to the last blit.
    CQKVLockGuard lock(m_pImages->m_cs);

    if (rcDest.Width() == rcSrc.Width())
        rcSizingMargins.left = rcSizingMargins.right = 0;
    if (rcDest.Height() == rcSrc.Height())
        rcSizingMargins.top = rcSizingMargins.bottom = 0;

    // COLORONCOLOR drops or repeats pixels instead of mixing them, so a transparent colour still
    // matches exactly after stretching.
    HDC hDC = pDC->GetSafeHdc();
    ::SetStretchBltMode(hDC, COLORONCOLOR);
    if (rcDest.left >= rcDest.right || rcDest.top >= rcDest.bottom)
        return;

    BOOL bRTL = IsContextRTL(pDC);
    // The buffer is flipped only when its direction differs from that of the device context, and a
    // later left-to-right draw flips it back.
    if (m_bAlpha && m_bMirrorRTL && bRTL != m_bMirrored)
        MirrorImage();

    if (m_nWidth > DRAW_BITMAP_SIZE || m_nHeight > DRAW_BITMAP_SIZE || !m_pImages->m_dc.GetSafeHdc() ||
        !m_pImages->m_hbmDraw || !m_pImages->m_pDrawBits)
        return;

    ::GdiFlush();
    CopyBandToDrawBitmap(rcSrc);
    // The band now sits at the top of the draw bitmap, so the source rectangle moves up with it;
    // its columns stay.
    rcSrc.OffsetRect(0, -rcSrc.top);
    CDC& dcSrc = m_pImages->m_dc;
    m_pImages->m_dc.SetBitmap(m_pImages->m_hbmDraw);

    const CRect& m = rcSizingMargins;
    int L = m.left, R = m.right, T = m.top, B = m.bottom;
    int nDestHeight = rcDest.Height(), nDestWidth = rcDest.Width();
    int nVertical = m.top + m.bottom, nHorizontal = m.left + m.right;
    // When the margins do not fit, or the source has no middle, the height is shared in
    // proportion. Margins 4 and 6 in a height of 5 give T = 2 and B = 3, and B grows to 4 to be
    // even like its margin. The middle row then has a negative height, and DrawPart skips it.
    if (nVertical > 0 && (nDestHeight <= nVertical || rcSrc.Height() == nVertical))
    {
        T = ::MulDiv(nDestHeight, m.top, nVertical);
        B = nDestHeight - T;
        if (B > 0 && (B & 1) != (m.bottom & 1))
            B++;
    }
    // The same sharing for the width, without the parity step: margins 3 and 3 in a width of 5
    // give L = 2 and R = 3.
    if (nHorizontal > 0 && (nDestWidth <= nHorizontal || rcSrc.Width() == nHorizontal))
    {
        L = nDestWidth * m.left / nHorizontal;
        R = nDestWidth - L;
    }

    if (m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0)
    {
        DrawPart(pDC, dcSrc, rcDest, rcSrc);
    }
    else
    {
        int srcX[4] = {rcSrc.left, rcSrc.left + m.left, rcSrc.right - m.right, rcSrc.right};
        int srcY[4] = {rcSrc.top, rcSrc.top + m.top, rcSrc.bottom - m.bottom, rcSrc.bottom};
        int dstY[4] = {rcDest.top, rcDest.top + T, rcDest.bottom - B, rcDest.bottom};
        // Destination columns per source column; an alpha image on a right-to-left DC swaps them.
        int dstX[3][2] = {{rcDest.left, rcDest.left + L},
                          {rcDest.left + L, rcDest.right - R},
                          {rcDest.right - R, rcDest.right}};
        if (bRTL && m_bAlpha)
        {
            // For a destination from 0 to 100 with L = 10 and R = 20, source column 0 goes to
            // 90..100, column 1 to 20..90 and column 2 to 0..20.
            int rtl[3][2] = {{rcDest.right - L, rcDest.right},
                             {rcDest.left + R, rcDest.right - L},
                             {rcDest.left, rcDest.left + R}};
            memcpy(dstX, rtl, sizeof(dstX));
        }
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                DrawPart(pDC, dcSrc, CRect(dstX[col][0], dstY[row], dstX[col][1], dstY[row + 1]),
                         CRect(srcX[col], srcY[row], srcX[col + 1], srcY[row + 1]));
    }

    // Done while the lock is still held, so the next draw finds m_dc as this one did.
    m_pImages->m_dc.SetBitmap(NULL);
}

void CQKVOffice2007Image::DrawPart(CDC* pDC, CDC& dcSrc, const CRect& rcDest, const CRect& rcSrc)
{
    // Margins of zero and squeezed middles produce empty or inverted pieces, which end here.
    if (rcDest.Width() <= 0 || rcDest.Height() <= 0 || rcSrc.Width() <= 0 || rcSrc.Height() <= 0)
        return;
    HDC hDC = pDC->GetSafeHdc();
    if (m_bAlpha)
        CQKVImageManager::AlphaBlend(hDC, rcDest, dcSrc.GetSafeHdc(), rcSrc);
    else if (rcDest.Size() == rcSrc.Size())
        ::BitBlt(hDC, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), dcSrc.GetSafeHdc(), rcSrc.left,
                 rcSrc.top, SRCCOPY);
    else
        ::StretchBlt(hDC, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), dcSrc.GetSafeHdc(), rcSrc.left,
                     rcSrc.top, rcSrc.Width(), rcSrc.Height(), SRCCOPY);
}

void CQKVOffice2007Image::DrawImageTransparent(CDC* pDC, const CRect& rcDest, const CRect& rcSrc,
                                               const CRect& rcSizingMargins, COLORREF clrTransparent)
{
    if (this == NULL || !m_pBits || !pDC || rcSrc.Height() < rcSizingMargins.top + rcSizingMargins.bottom)
        return;
    // An alpha image carries its own transparency, and -1 stands for no transparent colour, so
    // neither needs the buffer.
    if (clrTransparent == (COLORREF)-1 || m_bAlpha)
    {
        DrawImage(pDC, rcDest, rcSrc, rcSizingMargins);
        return;
    }
    if (rcDest.Width() <= 0 || rcDest.Height() <= 0)
        return;
    CRect rcBuffer(0, 0, rcDest.Width(), rcDest.Height());
    CBitmap bmp;
    if (!bmp.CreateCompatibleBitmap(pDC, rcBuffer.Width(), rcBuffer.Height()))
        return;
    CQKVCompatibleDC dc(pDC, &bmp);
    // Pixels that DrawImage leaves unpainted keep the transparent colour and so stay invisible.
    dc.FillSolidRect(rcBuffer, clrTransparent);
    DrawImage(&dc, rcBuffer, rcSrc, rcSizingMargins);
    CQKVImageManager::TransparentBlt(pDC->GetSafeHdc(), rcDest, dc.GetSafeHdc(), rcBuffer, clrTransparent);
}

// Draws an image that has no alpha channel with alpha blending: the part is drawn into a 32-bit buffer,
// the transparent colour becomes fully clear and every other pixel opaque, and the buffer is blended.
void CQKVOffice2007Image::DrawImageTransparentAlpha(CDC* pDC, const CRect& rcDest, const CRect& rcSrc,
                                                    const CRect& rcSizingMargins, COLORREF clrTransparent,
                                                    BOOL bAlpha)
{
    if (this == NULL || !m_pBits || !pDC || rcSrc.Height() < rcSizingMargins.top + rcSizingMargins.bottom)
        return;
    if (!bAlpha)
    {
        DrawImageTransparent(pDC, rcDest, rcSrc, rcSizingMargins, clrTransparent);
        return;
    }
    if (m_bAlpha)
    {
        DrawImage(pDC, rcDest, rcSrc, rcSizingMargins);
        return;
    }
    if (rcDest.Width() <= 0 || rcDest.Height() <= 0)
        return;

    CRect rcBuffer(0, 0, rcDest.Width(), rcDest.Height());
    LPBYTE pBits = NULL;
    // The buffer has the destination's size, so stretching is finished before the pixels are
    // sorted into clear and opaque.
    HBITMAP hDib = Create32BitDIBSection(pDC->GetSafeHdc(), rcBuffer.Width(), rcBuffer.Height(), &pBits);
    if (!hDib || !pBits)
    {
        if (hDib)
            ::DeleteObject(hDib);
        return;
    }
    {
        // The inner block ends the life of dc before hDib is deleted, as GDI does not delete a
        // bitmap still selected into a device context.
        CQKVCompatibleDC dc(pDC, hDib);
        if (clrTransparent != (COLORREF)-1)
            dc.FillSolidRect(rcBuffer, clrTransparent);
        DrawImage(&dc, rcBuffer, rcSrc, rcSizingMargins);
        ::GdiFlush();

        // The colour part of a pixel is blue, green, red from the low byte up; COLORREF is red first.
        DWORD dwTransparent = RGB(GetBValue(clrTransparent), GetGValue(clrTransparent), GetRValue(clrTransparent));
        LPDWORD p = (LPDWORD)pBits;
        size_t nPixels = (size_t)rcBuffer.Width() * rcBuffer.Height();
        // RGB(255, 0, 128) is 0x008000FF as a COLORREF but 0x00FF0080 in the buffer, the form
        // compared here.
        for (size_t i = 0; i < nPixels; ++i)
        {
            // The mask leaves the alpha byte out of the comparison. A clear pixel is zeroed whole,
            // colour included, since blending with premultiplied alpha would still add a leftover
            // colour.
            if (clrTransparent != (COLORREF)-1 && (p[i] & 0xFFFFFF) == dwTransparent)
                p[i] = 0;
            else
                p[i] |= 0xFF000000;
        }
        CQKVImageManager::AlphaBlend(pDC->GetSafeHdc(), rcDest, dc.GetSafeHdc(), rcBuffer);
    }
    ::DeleteObject(hDib);
}
