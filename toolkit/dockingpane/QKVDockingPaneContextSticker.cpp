// Docking stickers: shaped tool windows drawn from the sticker images (green keyed out), a cross of arrows over
// the container under the cursor and single arrows near the edges of the docking area.
#include "dockingpane/QKVDockingPaneContext.h"

#include "dockingpane/QKVDockingPaneManager.h"
#include "QKVDockingPaneResource.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"

#include <commctrl.h>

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

UINT HitTestParts(int nStyle, UINT nParts, CPoint pt)
{
    StickerPart arParts[5];
    int n = GetStickerParts(nStyle, nParts, arParts);
    for (int i = 0; i < n; i++)
        if (PartCovers(nStyle, arParts[i], pt.x, pt.y))
            return arParts[i].nPart;
    return 0;
}
}

CQKVDockingPaneContextStickerWnd::CQKVDockingPaneContextStickerWnd(CQKVDockingPaneContext* pContext)
    : m_nParts(0), m_nHighlighted(0), m_nPainted((UINT)-1), m_bCleared(FALSE), m_pContext(pContext)
{
}

int CQKVDockingPaneContextStickerWnd::GetStyle() const { return m_pContext->GetStickerStyle(); }

void CQKVDockingPaneContextStickerWnd::DrawStickerPart(CDC* pDC, UINT nImage, int nEntry, BOOL bUseOffset)
{
    int nStyle = GetStyle();
    if (HIMAGELIST hList = StickerPartList(nImage, nStyle, nEntry))
    {
        const StickerEntry& e = Entry(nStyle, nEntry);
        ImageList_Draw(hList, 0, pDC->GetSafeHdc(), bUseOffset ? e.x : 0, bUseOffset ? e.y : 0, ILD_TRANSPARENT);
    }
}

void CQKVDockingPaneContextStickerWnd::DrawSticker(CDC* pDC)
{
    int nStyle = GetStyle();
    BOOL bCross = (m_nParts & qkvStickerCross) != 0;
    UINT nArrows = nStyle == 1 ? QKV_IDB_DOCKINGPANE_STICKER_SQUARE : ColorImage();
    if (bCross)
    {
        if (nStyle == 1)
            DrawStickerPart(pDC, nArrows, m_nHighlighted == qkvStickerCenter ? 9 : 10, TRUE);
        else
            DrawStickerPart(pDC, QKV_IDB_DOCKINGPANE_STICKER_CROSS, 10, TRUE);
    }
    for (int i = 0; i < 4; i++)
    {
        if (!(m_nParts & kArrowParts[i]))
            continue;
        BOOL bHighlighted = m_nHighlighted == kArrowParts[i];
        int nEntry = (bCross || nStyle == 0) ? (bHighlighted ? 4 + i : i) : (bHighlighted ? 15 + i : 11 + i);
        DrawStickerPart(pDC, nArrows, nEntry, bCross);
    }
    if (m_nParts & qkvStickerCenter)
    {
        int nEntry = nStyle == 1 ? 8 : m_nHighlighted == qkvStickerCenter ? 9 : 8;
        DrawStickerPart(pDC, nArrows, nEntry, TRUE);
    }
}

UINT CQKVDockingPaneContextStickerWnd::HitTest(CPoint pt)
{
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(pt))
        return 0;
    return HitTestParts(GetStyle(), m_nParts, pt);
}

LRESULT CQKVDockingPaneContextStickerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        CPaintDC dcPaint(this);
        CRect rc;
        GetClientRect(&rc);
        m_nPainted = (m_nParts & 0xFF) | (m_nHighlighted & 0xFF) << 8;
        if (HDC hPicture = m_pContext->GetStickerPicture(this))
        {
            ::BitBlt(dcPaint.GetSafeHdc(), 0, 0, rc.Width(), rc.Height(), hPicture, 0, 0, SRCCOPY);
            return 0;
        }
        CQKVBufferDC dc(dcPaint.GetSafeHdc(), rc);
        DrawSticker(&dc);
        return 0;
    }
    }
    return CWnd::WindowProc(message, wParam, lParam);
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

HDC CQKVDockingPaneContext::GetStickerPicture(CQKVDockingPaneContextStickerWnd* pSticker)
{
    UINT nKey = (pSticker->m_nParts & 0xFF) | (pSticker->m_nHighlighted & 0xFF) << 8;
    CQKVDockingStickerPicture* pPicture = NULL;
    if (m_mapPictures.Lookup(nKey, pPicture))
        return pPicture->m_dc.GetSafeHdc();
    // Drawn as a paint would draw it: the parts over black, which the window region leaves out.
    CSize sz = GetStickerSize(pSticker->m_nParts);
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
    pSticker->DrawSticker(&pPicture->m_dc);
    m_mapPictures.SetAt(nKey, pPicture);
    return pPicture->m_dc.GetSafeHdc();
}

CQKVDockingPaneContextStickerWnd* CQKVDockingPaneContext::CreateSticker(CRect rc, UINT nParts)
{
    if (nParts == 0 || nParts == qkvStickerCross)
        return NULL;
    // A hidden sticker of the same parts keeps its region; any other hidden one takes a new region.
    CQKVDockingPaneContextStickerWnd* pSticker = NULL;
    POSITION posSpare = NULL;
    for (POSITION pos = m_lstSpareStickers.GetHeadPosition(); pos;)
    {
        POSITION posThis = pos;
        CQKVDockingPaneContextStickerWnd* p = m_lstSpareStickers.GetNext(pos);
        if (posSpare == NULL || p->m_nParts == nParts)
            posSpare = posThis;
        if (p->m_nParts == nParts)
            break;
    }
    if (posSpare)
    {
        pSticker = m_lstSpareStickers.GetAt(posSpare);
        m_lstSpareStickers.RemoveAt(posSpare);
    }
    else
    {
        pSticker = new CQKVDockingPaneContextStickerWnd(this);
        CWnd* pSite = m_pManager->GetSite();
        // Made in its place and size: only the showing is left to do.
        if (!pSticker->CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)), NULL,
                                WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(),
                                pSite ? pSite->GetSafeHwnd() : NULL, NULL))
        {
            delete pSticker;
            return NULL;
        }
    }
    m_lstStickers.AddTail(pSticker);
    PlaceSticker(pSticker, rc, nParts);
    return pSticker;
}

void CQKVDockingPaneContext::PlaceSticker(CQKVDockingPaneContextStickerWnd* pSticker, CRect rc, UINT nParts)
{
    pSticker->m_nHighlighted = 0;
    if (pSticker->m_nParts != nParts || pSticker->m_bCleared)
    {
        pSticker->m_nParts = nParts;
        pSticker->m_bCleared = FALSE;
        CRgn* pRgn = GetStickerRegion(nParts);
        HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(hRgn, (HRGN)pRgn->GetSafeHandle(), NULL, RGN_COPY);
        ::SetWindowRgn(pSticker->GetSafeHwnd(), hRgn, FALSE);
    }
    // Each move, show or resize of a top-level window costs the display a round trip: one call does what is
    // left to do, and none when the sticker is shown in its place already.
    UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW;
    CRect rcOld;
    pSticker->GetWindowRect(&rcOld);
    if (rcOld.TopLeft() == rc.TopLeft())
        nFlags |= SWP_NOMOVE;
    if (rcOld.Size() == rc.Size())
        nFlags |= SWP_NOSIZE;
    if ((nFlags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) || !pSticker->IsWindowVisible())
    {
        ShowWindowAt(*pSticker, rc, nFlags);
        // A window shown, or moved, keeps no picture of its last place.
        pSticker->m_nPainted = (UINT)-1;
    }
    // One that stayed in its place (cleared in between, perhaps) still holds its picture: painted only when
    // another one is wanted.
    if (pSticker->m_nPainted != (nParts & 0xFF))
        pSticker->Invalidate(FALSE);
}

void CQKVDockingPaneContext::HideSticker(CQKVDockingPaneContextStickerWnd* pSticker)
{
    // An empty region rather than hiding: the window keeps its surface and picture, so that showing it again in
    // its place is one call without a paint, where a hidden top-level window shown again makes the display build
    // it a new surface, and then it paints.
    if (!pSticker->m_bCleared)
    {
        ::SetWindowRgn(pSticker->GetSafeHwnd(), ::CreateRectRgn(0, 0, 0, 0), FALSE);
        pSticker->m_bCleared = TRUE;
    }
    m_lstSpareStickers.AddTail(pSticker);
}

void CQKVDockingPaneContext::HideStickers()
{
    while (!m_lstStickers.IsEmpty())
        HideSticker(m_lstStickers.RemoveHead());
}

void CQKVDockingPaneContext::DestroyStickers()
{
    m_lstSpareStickers.AddTail(&m_lstStickers);
    m_lstStickers.RemoveAll();
    while (!m_lstSpareStickers.IsEmpty())
    {
        CQKVDockingPaneContextStickerWnd* pSticker = m_lstSpareStickers.RemoveHead();
        if (pSticker->GetSafeHwnd())
            pSticker->DestroyWindow();
        delete pSticker;
    }
}

void CQKVDockingPaneContext::UpdateStickers()
{
    if (m_rcSticker.IsRectEmpty())
    {
        m_pLastStickerTarget = NULL;
        HideStickers();
        return;
    }
    CSize szCross = GetStickerSize(qkvStickerCross);
    CPoint ptCenter((m_rcSticker.left + m_rcSticker.right) / 2, (m_rcSticker.top + m_rcSticker.bottom) / 2);
    CRect rcCross(CPoint(ptCenter.x - szCross.cx / 2, ptCenter.y - szCross.cy / 2), szCross);
    if (m_pStickerTarget == m_pLastStickerTarget && !m_lstStickers.IsEmpty())
        return;
    // The outer stickers depend on the docking area alone: they stay while only the cross changes. The cross
    // moves to its new target (one window call, where hiding and showing it again take two) or goes; it stays
    // at the head of the list, hit-tested last.
    BOOL bOuterShown = FALSE;
    CQKVDockingPaneContextStickerWnd* pOldCross = NULL;
    POSITION pos = m_lstStickers.GetHeadPosition();
    while (pos)
    {
        POSITION posThis = pos;
        CQKVDockingPaneContextStickerWnd* pSticker = m_lstStickers.GetNext(pos);
        if (pSticker->m_nParts & qkvStickerCross)
        {
            m_lstStickers.RemoveAt(posThis);
            if (pOldCross)
                HideSticker(pOldCross);
            pOldCross = pSticker;
        }
        else
        {
            bOuterShown = TRUE;
        }
    }

    if (m_pStickerTarget)
    {
        UINT nParts = 0;
        if (CanDock(m_pStickerTarget, qkvDockLeftOf))
            nParts |= qkvStickerLeft;
        if (CanDock(m_pStickerTarget, qkvDockRightOf))
            nParts |= qkvStickerRight;
        if (CanDock(m_pStickerTarget, qkvDockBottomOf))
            nParts |= qkvStickerBottom;
        if (CanDock(m_pStickerTarget, qkvDockTopOf))
            nParts |= qkvStickerTop;
        if (m_pStickerTarget == m_pManager->GetClientPane())
            nParts |= qkvStickerCross;
        else
            nParts |= CanAttach(m_pStickerTarget) ? qkvStickerCross | qkvStickerCenter : qkvStickerCross;
        if (pOldCross)
        {
            m_lstStickers.AddHead(pOldCross);
            PlaceSticker(pOldCross, rcCross, nParts);
            pOldCross = NULL;
        }
        else if (CQKVDockingPaneContextStickerWnd* pCross = CreateSticker(rcCross, nParts))
        {
            m_lstStickers.RemoveTail();
            m_lstStickers.AddHead(pCross);
        }
    }
    if (pOldCross)
        HideSticker(pOldCross);

    CQKVDockingPaneBase* pTop = m_pManager->GetTopContainer();
    if (pTop && !bOuterShown)
    {
        CRect r = pTop->GetWindowRect();
        struct Outer
        {
            int direction;
            UINT nPart;
        } outers[4] = {{qkvDockTopOf, qkvStickerTop},
                       {qkvDockLeftOf, qkvStickerLeft},
                       {qkvDockBottomOf, qkvStickerBottom},
                       {qkvDockRightOf, qkvStickerRight}};
        for (const Outer& o : outers)
        {
            if (!CanDock(pTop, o.direction))
                continue;
            CSize sz = GetStickerSize(o.nPart);
            CPoint pt;
            switch (o.direction)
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
            CreateSticker(CRect(pt, sz), o.nPart);
        }
    }
    m_pLastStickerTarget = m_pStickerTarget;
}
