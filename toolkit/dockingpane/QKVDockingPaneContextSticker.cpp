// Docking stickers: shaped tool windows drawn from the sticker images (green keyed out), a cross of arrows over
// the container under the cursor and single arrows near the edges of the docking area.
#include "dockingpane/QKVDockingPaneContext.h"

#include "dockingpane/QKVDockingPaneManager.h"
#include "QKVDockingPaneResource.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace
{
const COLORREF kStickerKey = RGB(0, 255, 0);

struct StickerEntry
{
    int x, y;
    RECT rcSource;
};

// Where each picture goes in the sticker window and where it comes from in the image.
const StickerEntry kStyle0[] = {
    {25, 0, {0, 0, 43, 30}},     {0, 25, {30, 33, 60, 76}},  {25, 63, {43, 0, 86, 30}},  {63, 25, {0, 33, 30, 76}},
    {25, 0, {0, 76, 43, 106}},   {0, 25, {90, 33, 120, 76}}, {25, 63, {43, 76, 86, 106}}, {63, 25, {60, 33, 90, 76}},
    {30, 30, {86, 0, 119, 33}},  {30, 30, {86, 76, 119, 109}}, {25, 25, {0, 0, 43, 43}},
};
const StickerEntry kStyle1[] = {
    {30, 0, {61, 29, 90, 59}},    {0, 30, {90, 30, 120, 59}},  {30, 59, {91, 0, 120, 30}},  {60, 30, {62, 0, 92, 29}},
    {30, 0, {61, 90, 90, 120}},   {0, 30, {90, 91, 120, 120}}, {30, 59, {91, 61, 120, 91}}, {60, 30, {62, 61, 92, 90}},
    {30, 30, {120, 82, 148, 111}}, {24, 24, {120, 41, 161, 82}}, {24, 24, {120, 0, 161, 41}},
    {0, 0, {0, 29, 29, 61}},      {0, 0, {29, 32, 61, 61}},    {0, 0, {32, 0, 61, 32}},     {0, 0, {0, 0, 32, 29}},
    {0, 0, {0, 90, 29, 122}},     {0, 0, {29, 93, 61, 122}},   {0, 0, {32, 61, 61, 93}},    {0, 0, {0, 61, 32, 90}},
};

// The arrows in drawing order (top, left, bottom, right) with their normal table entries.
const UINT kArrowParts[4] = {qkvStickerTop, qkvStickerLeft, qkvStickerBottom, qkvStickerRight};

const StickerEntry& Entry(int nStyle, int nEntry) { return nStyle == 1 ? kStyle1[nEntry] : kStyle0[nEntry]; }

// One part of a sticker as the hit test and the region see it: its picture, its table entry, its place.
struct StickerPart
{
    UINT nPart;
    UINT nImage;
    int nEntry;
    BOOL bUseOffset;
};

// Loaded once: the pictures never change while the program runs.
HBITMAP StickerImage(UINT nID)
{
    static HBITMAP s_images[5] = {};
    if (nID < QKV_IDB_DOCKINGPANE_STICKER_CROSS || nID > QKV_IDB_DOCKINGPANE_STICKER_SQUARE)
        return NULL;
    HBITMAP& hBitmap = s_images[nID - QKV_IDB_DOCKINGPANE_STICKER_CROSS];
    if (hBitmap == NULL)
        hBitmap = LoadBitmapFromResource(MAKEINTRESOURCE(nID), NULL);
    return hBitmap;
}

// The pixels of a sticker picture (32 bits, top-down), read once: hit tests and window regions look at them
// directly instead of drawing the parts.
struct StickerPixels
{
    int cx = 0, cy = 0;
    std::vector<DWORD> bits;
};

const StickerPixels& GetStickerPixels(UINT nID)
{
    static StickerPixels s_pixels[5];
    static BOOL s_bRead[5] = {};
    int i = (int)nID - QKV_IDB_DOCKINGPANE_STICKER_CROSS;
    StickerPixels& pixels = s_pixels[i];
    if (!s_bRead[i])
    {
        s_bRead[i] = TRUE;
        BITMAP bm;
        HBITMAP hBitmap = StickerImage(nID);
        if (hBitmap && ::GetObject(hBitmap, sizeof(bm), &bm))
        {
            BITMAPINFO bmi = {};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = bm.bmWidth;
            bmi.bmiHeader.biHeight = -bm.bmHeight;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = 32;
            pixels.bits.resize((size_t)bm.bmWidth * bm.bmHeight);
            HDC hDC = ::GetDC(NULL);
            if (::GetDIBits(hDC, hBitmap, 0, bm.bmHeight, pixels.bits.data(), &bmi, DIB_RGB_COLORS))
            {
                pixels.cx = bm.bmWidth;
                pixels.cy = bm.bmHeight;
            }
            ::ReleaseDC(NULL, hDC);
        }
    }
    return pixels;
}

// One table entry cut from its picture into a one-image list masked by the key colour, made once per picture,
// style and entry: a sticker repaints on every highlight change during a drag.
HIMAGELIST StickerPartList(UINT nImage, int nStyle, int nEntry)
{
    static HIMAGELIST s_lists[2][5][19] = {};
    HBITMAP hImage = StickerImage(nImage);
    if (hImage == NULL || nStyle < 0 || nStyle > 1 || nEntry < 0 || nEntry >= (nStyle == 1 ? 19 : 11))
        return NULL;
    HIMAGELIST& hList = s_lists[nStyle][nImage - QKV_IDB_DOCKINGPANE_STICKER_CROSS][nEntry];
    if (hList)
        return hList;
    CRect rcSource(Entry(nStyle, nEntry).rcSource);
    HDC hScreen = ::GetDC(NULL);
    HDC hSrc = ::CreateCompatibleDC(hScreen);
    HDC hPart = ::CreateCompatibleDC(hScreen);
    HBITMAP hPartBitmap = ::CreateCompatibleBitmap(hScreen, rcSource.Width(), rcSource.Height());
    ::ReleaseDC(NULL, hScreen);
    HGDIOBJ hOldSrc = ::SelectObject(hSrc, hImage);
    HGDIOBJ hOldPart = ::SelectObject(hPart, hPartBitmap);
    ::BitBlt(hPart, 0, 0, rcSource.Width(), rcSource.Height(), hSrc, rcSource.left, rcSource.top, SRCCOPY);
    ::SelectObject(hPart, hOldPart);
    ::SelectObject(hSrc, hOldSrc);
    ::DeleteDC(hPart);
    ::DeleteDC(hSrc);
    hList = ImageList_Create(rcSource.Width(), rcSource.Height(), ILC_COLOR24 | ILC_MASK, 1, 0);
    if (hList)
        ImageList_AddMasked(hList, hPartBitmap, kStickerKey);
    ::DeleteObject(hPartBitmap);
    return hList;
}

UINT ColorImage()
{
    int nTheme = QKVGetColorManager()->GetCurrentSystemTheme();
    return nTheme == 2 ? QKV_IDB_DOCKINGPANE_STICKER_OLIVE
                       : nTheme == 3 ? QKV_IDB_DOCKINGPANE_STICKER_SILVER : QKV_IDB_DOCKINGPANE_STICKER_BLUE;
}
}

namespace
{
// The parts of a sticker in hit-test order (top, left, bottom, right, centre), each with its normal picture:
// the blue arrows (or the square style's) and the cross background for the centre.
int GetStickerParts(int nStyle, UINT nParts, StickerPart arParts[5])
{
    BOOL bCross = (nParts & qkvStickerCross) != 0;
    UINT nArrows = nStyle == 1 ? QKV_IDB_DOCKINGPANE_STICKER_SQUARE : QKV_IDB_DOCKINGPANE_STICKER_BLUE;
    int n = 0;
    for (int i = 0; i < 4; i++)
        if (nParts & kArrowParts[i])
            arParts[n++] = {kArrowParts[i], nArrows, nStyle == 1 && !bCross ? 11 + i : i, bCross};
    if (nParts & qkvStickerCenter)
        arParts[n++] = {qkvStickerCenter, nStyle == 1 ? nArrows : QKV_IDB_DOCKINGPANE_STICKER_CROSS, 10, TRUE};
    return n;
}

// TRUE when the part's picture leaves a visible (not keyed-out, not black) pixel at a point of the sticker.
// What the sticker shows with nothing highlighted: the cross background, the arrows and the centre button.
int GetDrawnParts(int nStyle, UINT nParts, StickerPart arParts[6])
{
    BOOL bCross = (nParts & qkvStickerCross) != 0;
    UINT nArrows = nStyle == 1 ? QKV_IDB_DOCKINGPANE_STICKER_SQUARE : ColorImage();
    int n = 0;
    if (bCross)
        arParts[n++] = {qkvStickerCross, nStyle == 1 ? nArrows : QKV_IDB_DOCKINGPANE_STICKER_CROSS, 10, TRUE};
    for (int i = 0; i < 4; i++)
        if (nParts & kArrowParts[i])
            arParts[n++] = {kArrowParts[i], nArrows, nStyle == 1 && !bCross ? 11 + i : i, bCross};
    if (nParts & qkvStickerCenter)
        arParts[n++] = {qkvStickerCenter, nArrows, 8, TRUE};
    return n;
}

BOOL PartCovers(int nStyle, const StickerPart& part, int x, int y)
{
    const StickerEntry& e = Entry(nStyle, part.nEntry);
    int sx = x - (part.bUseOffset ? e.x : 0) + e.rcSource.left;
    int sy = y - (part.bUseOffset ? e.y : 0) + e.rcSource.top;
    if (sx < e.rcSource.left || sx >= e.rcSource.right || sy < e.rcSource.top || sy >= e.rcSource.bottom)
        return FALSE;
    const StickerPixels& pixels = GetStickerPixels(part.nImage);
    if (sx >= pixels.cx || sy >= pixels.cy)
        return FALSE;
    DWORD dw = pixels.bits[(size_t)sy * pixels.cx + sx] & 0xFFFFFF;
    return dw != 0 && dw != 0x00FF00;
}
}

CQKVDockingPaneContextStickerWnd::CQKVDockingPaneContextStickerWnd(CQKVDockingPaneContext* pContext)
    : m_nParts(0), m_nOuterParts(0), m_nHighlighted(0), m_ptCross(0, 0), m_bCleared(FALSE), m_pContext(pContext),
      m_rcChanged(0, 0, 0, 0), m_nPaintedCross((UINT)-1), m_ptPaintedCross(0, 0), m_nPaintedOuter((UINT)-1)
{
    for (CPoint& pt : m_ptArrows)
        pt = CPoint(0, 0);
}

int CQKVDockingPaneContextStickerWnd::GetStyle() const { return m_pContext->GetStickerStyle(); }

CPoint CQKVDockingPaneContextStickerWnd::GetArrowOrigin(UINT nPart) const
{
    for (int i = 0; i < 4; i++)
        if (kArrowParts[i] == nPart)
            return m_ptArrows[i];
    return CPoint(0, 0);
}

CRect CQKVDockingPaneContextStickerWnd::GetPartRect(UINT nHit) const
{
    if (nHit & qkvStickerCross)
    {
        UINT nPart = nHit & ~qkvStickerCross;
        if (m_nParts == 0 || (m_nParts & nPart) != nPart)
            return CRect(0, 0, 0, 0);
        return CRect(m_ptCross, m_pContext->GetStickerSize(m_nParts));
    }
    if (nHit == 0 || (m_nOuterParts & nHit) != nHit)
        return CRect(0, 0, 0, 0);
    return CRect(GetArrowOrigin(nHit), m_pContext->GetStickerSize(nHit));
}

void CQKVDockingPaneContextStickerWnd::InvalidatePart(UINT nHit)
{
    // The stickers lie far apart in their window: a new highlight repaints (and sends the display) one box.
    // Nothing while the window shows nothing: what differs is painted once it shows again.
    CRect rc = GetPartRect(nHit);
    if (GetSafeHwnd() && !m_bCleared && !rc.IsRectEmpty())
        m_rcChanged = m_rcChanged.IsRectEmpty() ? rc : (m_rcChanged | rc);
}

void CQKVDockingPaneContextStickerWnd::DrawChanges()
{
    CRect rc = m_rcChanged;
    m_rcChanged.SetRectEmpty();
    if (GetSafeHwnd() == NULL || m_bCleared || rc.IsRectEmpty())
        return;
    HDC hDC = ::GetDC(m_hWnd);
    if (hDC == NULL)
    {
        InvalidateRect(&rc, FALSE);
        return;
    }
    // The window's own device context (its class has one: getting it again asks the display nothing while the
    // window keeps its shape) keeps what is selected into it, so the clip goes back as it was.
    int nSaved = ::SaveDC(hDC);
    ::IntersectClipRect(hDC, rc.left, rc.top, rc.right, rc.bottom);
    PaintArea(hDC, rc);
    ::RestoreDC(hDC, nSaved);
    ::ReleaseDC(m_hWnd, hDC);
}

void CQKVDockingPaneContextStickerWnd::DrawStickerPart(CDC* pDC, UINT nImage, int nEntry, BOOL bUseOffset,
                                                       CPoint ptOrigin)
{
    int nStyle = GetStyle();
    if (HIMAGELIST hList = StickerPartList(nImage, nStyle, nEntry))
    {
        const StickerEntry& e = Entry(nStyle, nEntry);
        ImageList_Draw(hList, 0, pDC->GetSafeHdc(), ptOrigin.x + (bUseOffset ? e.x : 0),
                       ptOrigin.y + (bUseOffset ? e.y : 0), ILD_TRANSPARENT);
    }
}

void CQKVDockingPaneContextStickerWnd::DrawSticker(CDC* pDC)
{
    int nStyle = GetStyle();
    UINT nArrows = nStyle == 1 ? QKV_IDB_DOCKINGPANE_STICKER_SQUARE : ColorImage();
    if (m_nParts & qkvStickerCross)
    {
        UINT nLit = (m_nHighlighted & qkvStickerCross) ? m_nHighlighted & ~qkvStickerCross : 0;
        if (nStyle == 1)
            DrawStickerPart(pDC, nArrows, nLit == qkvStickerCenter ? 9 : 10, TRUE, m_ptCross);
        else
            DrawStickerPart(pDC, QKV_IDB_DOCKINGPANE_STICKER_CROSS, 10, TRUE, m_ptCross);
        for (int i = 0; i < 4; i++)
            if (m_nParts & kArrowParts[i])
                DrawStickerPart(pDC, nArrows, nLit == kArrowParts[i] ? 4 + i : i, TRUE, m_ptCross);
        if (m_nParts & qkvStickerCenter)
            DrawStickerPart(pDC, nArrows, nStyle == 1 ? 8 : nLit == qkvStickerCenter ? 9 : 8, TRUE, m_ptCross);
    }
    for (int i = 0; i < 4; i++)
    {
        if (!(m_nOuterParts & kArrowParts[i]))
            continue;
        BOOL bLit = m_nHighlighted == kArrowParts[i];
        int nEntry = nStyle == 0 ? (bLit ? 4 + i : i) : (bLit ? 15 + i : 11 + i);
        DrawStickerPart(pDC, nArrows, nEntry, FALSE, m_ptArrows[i]);
    }
}

UINT CQKVDockingPaneContextStickerWnd::HitTest(CPoint pt)
{
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(pt))
        return 0;
    int nStyle = GetStyle();
    StickerPart arParts[5];
    int n = GetStickerParts(nStyle, m_nOuterParts & ~(qkvStickerCross | qkvStickerCenter), arParts);
    for (int i = 0; i < n; i++)
    {
        CPoint ptPart = pt - GetArrowOrigin(arParts[i].nPart);
        if (PartCovers(nStyle, arParts[i], ptPart.x, ptPart.y))
            return arParts[i].nPart;
    }
    if (m_nParts & qkvStickerCross)
    {
        n = GetStickerParts(nStyle, m_nParts, arParts);
        CPoint ptCross = pt - m_ptCross;
        for (int i = 0; i < n; i++)
            if (PartCovers(nStyle, arParts[i], ptCross.x, ptCross.y))
                return qkvStickerCross | arParts[i].nPart;
    }
    return 0;
}

void CQKVDockingPaneContextStickerWnd::PaintPiece(HDC hDC, HDC hPicture, CRect rc, UINT nShape)
{
    // Within its own shape: a piece's box holds black where another piece may show (the cross under an arrow).
    HRGN hShape = m_pContext->CreateStickerShape(nShape, rc.TopLeft());
    int nSaved = ::SaveDC(hDC);
    ::ExtSelectClipRgn(hDC, hShape, RGN_AND);
    ::BitBlt(hDC, rc.left, rc.top, rc.Width(), rc.Height(), hPicture, 0, 0, SRCCOPY);
    ::RestoreDC(hDC, nSaved);
    ::DeleteObject(hShape);
}

// Paints the sticker window from the drag's prepared pictures: the cross, then each outer arrow, with the
// part under the mouse highlighted. While cleared nothing is painted, so its pixels stay as they were.
LRESULT CQKVDockingPaneContextStickerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        CPaintDC dcPaint(this);
        // With an empty region nothing is drawn: the pixels keep what they held, which decides what is painted
        // once the stickers show again.
        if (!m_bCleared)
            PaintArea(dcPaint.GetSafeHdc(), CRect(dcPaint.m_ps.rcPaint));
        return 0;
    }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CQKVDockingPaneContextStickerWnd::PaintArea(HDC hDC, const CRect& rcArea)
{
    CRect rc;
    GetClientRect(&rc);
    // Copied from the drag's pictures: the cross, then each outer arrow (hit first, so drawn over it).
    struct Piece
    {
        UINT nShape;
        UINT nLit;
        CRect rc;
    } arPieces[5];
    int nPieces = 0;
    if (m_nParts & qkvStickerCross)
        arPieces[nPieces++] = {m_nParts,
                               (m_nHighlighted & qkvStickerCross) ? m_nHighlighted & ~qkvStickerCross : 0,
                               GetPartRect(qkvStickerCross)};
    for (UINT nPart : kArrowParts)
        if (m_nOuterParts & nPart)
            arPieces[nPieces++] = {nPart, m_nHighlighted == nPart ? nPart : 0, GetPartRect(nPart)};
    HDC arPictures[5];
    BOOL bAll = TRUE;
    for (int i = 0; i < nPieces; i++)
    {
        arPictures[i] = m_pContext->GetStickerPicture(arPieces[i].nShape, arPieces[i].nLit);
        bAll = bAll && arPictures[i] != NULL;
    }
    UINT nCrossLit = (m_nHighlighted & qkvStickerCross) ? m_nHighlighted : 0;
    m_nPaintedCross = (m_nParts & 0xFF) | (nCrossLit & 0xFF) << 8;
    m_ptPaintedCross = m_ptCross;
    m_nPaintedOuter = (m_nOuterParts & 0xFF) | ((m_nHighlighted & ~nCrossLit) & 0xFF) << 8;
    if (bAll)
    {
        for (int i = 0; i < nPieces; i++)
        {
            CRect rcPiece;
            if (rcPiece.IntersectRect(arPieces[i].rc, &rcArea))
                PaintPiece(hDC, arPictures[i], arPieces[i].rc, arPieces[i].nShape);
        }
        return;
    }
    CQKVBufferDC dc(hDC, rc);
    dc.FillSolidRect(rc, RGB(0, 0, 0));
    DrawSticker(&dc);
}

int CQKVDockingPaneContext::GetStickerStyle() const { return m_pManager ? m_pManager->GetStickerStyle() : 0; }

CSize CQKVDockingPaneContext::GetStickerSize(UINT nParts) const
{
    BOOL bSquare = GetStickerStyle() == 1;
    if (nParts == qkvStickerLeft || nParts == qkvStickerRight)
        return bSquare ? CSize(32, 29) : CSize(30, 43);
    if (nParts == qkvStickerTop || nParts == qkvStickerBottom)
        return bSquare ? CSize(29, 32) : CSize(43, 30);
    return bSquare ? CSize(89, 89) : CSize(93, 93);
}

// Returns the window region of a sticker with the given parts, built once from the sticker's visible
// pixels (one rectangle per run of a row, made into one region at once) and cached per set of parts.
CRgn* CQKVDockingPaneContext::GetStickerRegion(UINT nParts)
{
    CRgn* pRgn = NULL;
    if (!m_mapRegions.Lookup(nParts, pRgn))
    {
        pRgn = new CRgn();
        m_mapRegions.SetAt(nParts, pRgn);
    }
    if (pRgn->GetSafeHandle())
        return pRgn;

    // Built from the sticker's visible pixels, one run of a row at a time.
    CSize sz = GetStickerSize(nParts);
    int nStyle = GetStickerStyle();
    StickerPart arParts[6];
    int nCount = GetDrawnParts(nStyle, nParts, arParts);
    std::vector<RECT> runs;
    for (int y = 0; y < sz.cy; y++)
    {
        for (int x = 0; x < sz.cx;)
        {
            auto Covered = [&](int px) {
                for (int i = 0; i < nCount; i++)
                    if (PartCovers(nStyle, arParts[i], px, y))
                        return TRUE;
                return FALSE;
            };
            if (!Covered(x))
            {
                x++;
                continue;
            }
            int nStart = x;
            while (x < sz.cx && Covered(x))
                x++;
            runs.push_back(RECT{nStart, y, x, y + 1});
        }
    }
    pRgn->CreateRectRgn(0, 0, 0, 0);
    // One region from all runs at once; the union is the same as adding them one by one.
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    RGNDATA* pData = (RGNDATA*)data.data();
    pData->rdh.dwSize = sizeof(RGNDATAHEADER);
    pData->rdh.iType = RDH_RECTANGLES;
    pData->rdh.nCount = (DWORD)runs.size();
    pData->rdh.nRgnSize = (DWORD)(runs.size() * sizeof(RECT));
    pData->rdh.rcBound = RECT{0, 0, sz.cx, sz.cy};
    if (!runs.empty())
        memcpy(pData->Buffer, runs.data(), runs.size() * sizeof(RECT));
    if (HRGN hRgn = ::ExtCreateRegion(NULL, (DWORD)data.size(), pData))
    {
        pRgn->DeleteObject();
        pRgn->Attach(hRgn);
    }
    return pRgn;
}

CQKVDockingStickerPicture::~CQKVDockingStickerPicture()
{
    if (m_hOldBitmap)
        m_dc.SelectObject(m_hOldBitmap);
}

// A memory DC holding the docking sticker drawn with the given parts and highlight, kept for the rest of
// the drag: the stickers change with every mouse move, and blitting a ready picture is much cheaper than
// drawing the sticker each time. NULL when the bitmap cannot be made.
HDC CQKVDockingPaneContext::GetStickerPicture(UINT nParts, UINT nHighlighted)
{
    UINT nKey = (nParts & 0xFF) | (nHighlighted & 0xFF) << 8;
    CQKVDockingStickerPicture* pPicture = NULL;
    if (m_mapPictures.Lookup(nKey, pPicture))
        return pPicture->m_dc.GetSafeHdc();
    // Drawn as a paint would draw it: the parts over black, which the window region leaves out.
    CSize sz = GetStickerSize(nParts);
    pPicture = new CQKVDockingStickerPicture();
    {
        CWindowDC dcScreen(NULL);
        if (!pPicture->m_dc.CreateCompatibleDC(&dcScreen) ||
            !pPicture->m_bitmap.CreateCompatibleBitmap(&dcScreen, sz.cx, sz.cy))
        {
            delete pPicture;
            return NULL;
        }
    }
    pPicture->m_hOldBitmap = pPicture->m_dc.SelectObject((HGDIOBJ)pPicture->m_bitmap.GetSafeHandle());
    pPicture->m_dc.FillSolidRect(0, 0, sz.cx, sz.cy, RGB(0, 0, 0));
    CQKVDockingPaneContextStickerWnd sticker(this);
    if (nParts & qkvStickerCross)
    {
        sticker.m_nParts = nParts;
        sticker.m_nHighlighted = nHighlighted ? qkvStickerCross | nHighlighted : 0;
    }
    else
    {
        sticker.m_nOuterParts = nParts;
        sticker.m_nHighlighted = nHighlighted;
    }
    sticker.DrawSticker(&pPicture->m_dc);
    m_mapPictures.SetAt(nKey, pPicture);
    return pPicture->m_dc.GetSafeHdc();
}

HRGN CQKVDockingPaneContext::CreateStickerShape(UINT nParts, CPoint pt)
{
    HRGN hShape = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hShape, (HRGN)GetStickerRegion(nParts)->GetSafeHandle(), NULL, RGN_COPY);
    ::OffsetRgn(hShape, pt.x, pt.y);
    return hShape;
}

HRGN CQKVDockingPaneContext::CreateStickerWindowRegion(CQKVDockingPaneContextStickerWnd* pSticker)
{
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    auto Add = [&](UINT nShape, CPoint pt) {
        HRGN hPart = CreateStickerShape(nShape, pt);
        ::CombineRgn(hRgn, hRgn, hPart, RGN_OR);
        ::DeleteObject(hPart);
    };
    if (pSticker->m_nParts & qkvStickerCross)
        Add(pSticker->m_nParts, pSticker->m_ptCross);
    for (UINT nPart : kArrowParts)
        if (pSticker->m_nOuterParts & nPart)
            Add(nPart, pSticker->GetArrowOrigin(nPart));
    return hRgn;
}

// Shows the docking stickers (the cross over the target and the outer arrows) in one top-most window with a
// region. The window spans every place a sticker may show, so moving between targets changes only the
// region and repaints only what differs, rather than moving or rebuilding a window.
void CQKVDockingPaneContext::ShowStickers(UINT nCross, CRect rcCross, UINT nOuter, const CRect* arOuter)
{
    if (!(nCross & qkvStickerCross) || nCross == qkvStickerCross)
        nCross = 0;
    if (nCross == 0 && nOuter == 0)
    {
        HideStickers();
        return;
    }
    // The window spans what it may show: the cross wherever it goes on the monitor and every outer arrow's
    // place, wanted or not (a veto that changes leaves it where it is).
    CRect rcWanted(0, 0, 0, 0);
    for (int i = 0; i < 4; i++)
        rcWanted = i == 0 ? arOuter[i] : (rcWanted | arOuter[i]);
    if (nCross)
        rcWanted |= rcCross;
    CQKVDockingPaneContextStickerWnd*& pSticker = m_pStickerWnd;
    CRect rcWindow;
    BOOL bPlace = GetFeedbackWindowPlace(pSticker, rcWanted, rcWindow);
    if (pSticker == NULL && (pSticker = CreateSticker(rcWindow)) == NULL)
        return;
    CPoint ptCross = rcCross.TopLeft() - rcWindow.TopLeft();
    CPoint arArrows[4];
    for (int i = 0; i < 4; i++)
        arArrows[i] = arOuter[i].TopLeft() - rcWindow.TopLeft();
    BOOL bNewShape = pSticker->m_bCleared || pSticker->m_nParts != nCross || pSticker->m_nOuterParts != nOuter ||
                     (nCross && pSticker->m_ptCross != ptCross) ||
                     !std::equal(arArrows, arArrows + 4, pSticker->m_ptArrows);
    pSticker->m_nParts = nCross;
    pSticker->m_nOuterParts = nOuter;
    pSticker->m_nHighlighted = 0;
    pSticker->m_bCleared = FALSE;
    if (nCross)
        pSticker->m_ptCross = ptCross;
    if (!std::equal(arArrows, arArrows + 4, pSticker->m_ptArrows))
    {
        std::copy(arArrows, arArrows + 4, pSticker->m_ptArrows);
        pSticker->m_nPaintedOuter = (UINT)-1;
    }
    // Each new shape, move, show or resize of a top-level window costs the display a round trip: one call for
    // whatever the stickers show now, and a move of the window only when that leaves it.
    if (bNewShape)
        ::SetWindowRgn(pSticker->GetSafeHwnd(), CreateStickerWindowRegion(pSticker), FALSE);
    if (bPlace)
    {
        CRect rcOld;
        pSticker->GetWindowRect(&rcOld);
        if (rcOld != rcWindow || !pSticker->IsWindowVisible())
        {
            ShowWindowAt(*pSticker, rcWindow, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            pSticker->m_nPaintedCross = pSticker->m_nPaintedOuter = (UINT)-1;
            pSticker->m_rcChanged.SetRectEmpty();
            pSticker->Invalidate(FALSE);
            return;
        }
    }
    // The window keeps its pixels (cleared in between, perhaps): only a piece that differs from what it holds is
    // painted again.
    if (nCross && (pSticker->m_nPaintedCross != nCross || pSticker->m_ptPaintedCross != ptCross))
        pSticker->InvalidatePart(qkvStickerCross);
    if ((pSticker->m_nPaintedOuter & 0xFF) != nOuter)
    {
        for (UINT nPart : kArrowParts)
            pSticker->InvalidatePart(nPart);
    }
    else
    {
        pSticker->InvalidatePart((pSticker->m_nPaintedOuter >> 8) & 0xFF);
    }
}

CQKVDockingPaneContextStickerWnd* CQKVDockingPaneContext::CreateSticker(CRect rc)
{
    CQKVDockingPaneContextStickerWnd* pSticker = new CQKVDockingPaneContextStickerWnd(this);
    CWnd* pSite = m_pManager->GetSite();
    // Made in its place and size: only the showing is left to do. Top-most, over the preview (made before it,
    // see Move). A device context of its own: drawing a change asks the display for nothing while the shape
    // stays.
    LPCTSTR pszClass = AfxRegisterWndClass(CS_OWNDC, ::LoadCursor(NULL, IDC_ARROW));
    if (!pSticker->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, pszClass, NULL, WS_POPUP, rc.left, rc.top, rc.Width(),
                            rc.Height(), pSite ? pSite->GetSafeHwnd() : NULL, NULL))
    {
        delete pSticker;
        return NULL;
    }
    return pSticker;
}

void CQKVDockingPaneContext::HideStickers()
{
    // An empty region rather than hiding: the window keeps its surface and pixels, so that showing it again is
    // one call, where a hidden top-level window shown again makes the display build it a new surface, and then
    // it paints.
    if (m_pStickerWnd && m_pStickerWnd->GetSafeHwnd() && !m_pStickerWnd->m_bCleared)
    {
        ::SetWindowRgn(m_pStickerWnd->GetSafeHwnd(), ::CreateRectRgn(0, 0, 0, 0), FALSE);
        m_pStickerWnd->m_bCleared = TRUE;
    }
}

void CQKVDockingPaneContext::DestroyStickers()
{
    if (m_pStickerWnd && m_pStickerWnd->GetSafeHwnd())
        m_pStickerWnd->DestroyWindow();
    delete m_pStickerWnd;
    m_pStickerWnd = NULL;
}

// Decides which stickers a drag shows: the cross over the current target with the directions it takes,
// and the outer arrows for the site's edges. The owner is asked about every arrow at each change of target:
// its answers may change during the drag.
void CQKVDockingPaneContext::UpdateStickers()
{
    if (m_rcSticker.IsRectEmpty())
    {
        m_pLastStickerTarget = NULL;
        HideStickers();
        return;
    }
    if (m_pStickerTarget == m_pLastStickerTarget && AreStickersShown())
        return;
    UINT nCross = 0;
    CRect rcCross(0, 0, 0, 0);
    if (m_pStickerTarget)
    {
        if (CanDock(m_pStickerTarget, qkvDockLeftOf))
            nCross |= qkvStickerLeft;
        if (CanDock(m_pStickerTarget, qkvDockRightOf))
            nCross |= qkvStickerRight;
        if (CanDock(m_pStickerTarget, qkvDockBottomOf))
            nCross |= qkvStickerBottom;
        if (CanDock(m_pStickerTarget, qkvDockTopOf))
            nCross |= qkvStickerTop;
        if (m_pStickerTarget == m_pManager->GetClientPane())
            nCross |= qkvStickerCross;
        else
            nCross |= CanAttach(m_pStickerTarget) ? qkvStickerCross | qkvStickerCenter : qkvStickerCross;
        CSize szCross = GetStickerSize(qkvStickerCross);
        CPoint ptCenter((m_rcSticker.left + m_rcSticker.right) / 2, (m_rcSticker.top + m_rcSticker.bottom) / 2);
        rcCross = CRect(CPoint(ptCenter.x - szCross.cx / 2, ptCenter.y - szCross.cy / 2), szCross);
    }

    CRect arOuter[4];
    UINT nOuter = 0;
    CQKVDockingPaneBase* pTop = m_pManager->GetTopContainer();
    CRect r = pTop ? pTop->GetWindowRect() : CRect(0, 0, 0, 0);
    const int arDirections[4] = {qkvDockTopOf, qkvDockLeftOf, qkvDockBottomOf, qkvDockRightOf};
    for (int i = 0; i < 4; i++)
    {
        CSize sz = GetStickerSize(kArrowParts[i]);
        CPoint pt;
        switch (arDirections[i])
        {
        case qkvDockTopOf:
            pt = CPoint((r.left + r.right) / 2 - sz.cx / 2, r.top + 16);
            break;
        case qkvDockLeftOf:
            pt = CPoint(r.left + 16, (r.top + r.bottom) / 2 - sz.cy / 2);
            break;
        case qkvDockBottomOf:
            pt = CPoint((r.left + r.right) / 2 - sz.cx / 2, r.bottom - sz.cy - 16);
            break;
        default:
            pt = CPoint(r.right - sz.cx - 16, (r.top + r.bottom) / 2 - sz.cy / 2);
            break;
        }
        arOuter[i] = CRect(pt, sz);
        if (pTop && CanDock(pTop, arDirections[i]))
            nOuter |= kArrowParts[i];
    }
    ShowStickers(nCross, rcCross, nOuter, arOuter);
    m_pLastStickerTarget = m_pStickerTarget;
}
