#include "markup/QKVMarkupGdiPlusDeviceContext.h"

#include "common/QKVImageManager.h"
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{
// GDI+ values.
const int c_nSmoothingHighSpeed = 1, c_nSmoothingHighQuality = 2;
const int c_nPixelOffsetDefault = 0, c_nPixelOffsetHalf = 4;
const int c_nUnitWorld = 0, c_nUnitPixel = 2;
const int c_nWrapTileFlipXY = 3;
const int c_nFillAlternate = 0;
const int c_nMatrixOrderPrepend = 0;
// 32 bits a pixel, alpha premultiplied: what ::AlphaBlend takes.
const int c_nFormat32bppPARGB = 0x000E200B;
// GetRandomRgn: the clip region together with the meta region.
const int c_nApiRegion = 3;
// The longest description of a shape kept with its pixels (a path of about 200 points), so that the
// descriptions the cache holds stay within a few megabytes.
const size_t c_cbMaxKey = 2 << 10;
// What a call answers when its entry point is missing ("GdiplusNotInitialized").
const int c_nNotInitialized = 18;

RECT Inflated(RECT rc, int n)
{
    ::InflateRect(&rc, n, n);
    return rc;
}

// How far past its points a stroke of this width can reach (mitred corners, anti-aliased edges).
int StrokeReach(int nThickness)
{
    return nThickness * 5 + 2;
}

struct CStartupInput
{
    UINT32 nVersion;
    void* pfnDebugEvent;
    BOOL bSuppressBackgroundThread;
    BOOL bSuppressExternalCodecs;
};

const LPCSTR c_procNames[CQKVMarkupGdiPlusLoader::procCount] = {
    "GdiplusStartup",      "GdiplusShutdown",   "GdipSetPixelOffsetMode", "GdipSetPageUnit",  "GdipSetSmoothingMode",
    "GdipSetLinePresetBlend", "GdipCreateFromHDC2", "GdipCreateFromHDC",   "GdipCreatePath2",  "GdipCreateSolidFill",
    "GdipCreateLineBrush", "GdipCreatePen1",    "GdipCreatePen2",         "GdipDeleteGraphics", "GdipDeleteBrush",
    "GdipDeletePen",       "GdipDeletePath",    "GdipDrawEllipse",        "GdipDrawLinesI",   "GdipDrawPolygonI",
    "GdipDrawPath",        "GdipDrawLineI",     "GdipFillEllipse",        "GdipFillPolygonI", "GdipFillRectangleI",
    "GdipFillPath",        "GdipResetWorldTransform", "GdipTranslateWorldTransform", "GdipCreateBitmapFromScan0",
    "GdipGetImageGraphicsContext", "GdipDisposeImage"};
} // namespace

// ---------------------------------------------------------------------------------------------
// Loader

CQKVMarkupGdiPlusLoader* AFX_CDECL QKVGetMarkupGdiPlusLoader()
{
    static CQKVMarkupGdiPlusLoader s_loader = {};
    return &s_loader;
}

LPCSTR AFX_CDECL CQKVMarkupGdiPlusLoader::GetProcName(int nProc)
{
    return nProc >= 0 && nProc < procCount ? c_procNames[nProc] : NULL;
}

FARPROC CQKVMarkupGdiPlusLoader::GetProc(int nProc)
{
    if (nProc < 0 || nProc >= procCount || m_hModule == NULL)
        return NULL;
    if (m_procs[nProc] == NULL)
        m_procs[nProc] = ::GetProcAddress(m_hModule, c_procNames[nProc]);
    return m_procs[nProc];
}

// Counts the users of GDI+: the first loads GdiPlus.dll and starts it up, the last shuts it down and
// unloads it. A library lacking any entry point used here is not started (IsAvailable then says no).
void CQKVMarkupGdiPlusLoader::Reference(BOOL bAdd)
{
    if (bAdd)
    {
        if (m_nRefs++ > 0)
            return;
        ZeroMemory(m_procs, sizeof(m_procs));
        m_nToken = 0;
        m_hModule = ::LoadLibraryA("GdiPlus.dll");
        if (m_hModule == NULL)
            return;
        // A library without every entry point these calls use is no GDI+ for the engine.
        for (int i = 0; i < procCount; i++)
        {
            if (::GetProcAddress(m_hModule, c_procNames[i]) == NULL)
                return;
        }
        typedef int(WINAPI * PFNSTARTUP)(ULONG_PTR*, const CStartupInput*, void*);
        CStartupInput input = {1, NULL, FALSE, FALSE};
        ULONG_PTR nToken = 0;
        ((PFNSTARTUP)GetProc(procStartup))(&nToken, &input, NULL);
        m_nToken = nToken;
        return;
    }
    if (m_nRefs <= 0 || --m_nRefs > 0)
        return;
    DestroyLayer(&m_spareLayer);
    if (m_hModule)
    {
        typedef void(WINAPI * PFNSHUTDOWN)(ULONG_PTR);
        PFNSHUTDOWN pfnShutdown = (PFNSHUTDOWN)GetProc(procShutdown);
        if (pfnShutdown && m_nToken)
            pfnShutdown(m_nToken);
        ::FreeLibrary(m_hModule);
    }
    ZeroMemory(m_procs, sizeof(m_procs));
    m_hModule = NULL;
    m_nToken = 0;
}

// Each wrapper resolves its entry point and forwards the arguments unchanged.
#define QKV_GDIPLUS_FORWARD(proc, params, args)                                                               \
    {                                                                                                          \
        typedef int(WINAPI * PFN) params;                                                                      \
        PFN pfn = (PFN)GetProc(proc);                                                                          \
        return pfn ? pfn args : c_nNotInitialized;                                                             \
    }

int CQKVMarkupGdiPlusLoader::SetPixelOffsetMode(QKVGpGraphics* g, int n)
    QKV_GDIPLUS_FORWARD(procSetPixelOffsetMode, (QKVGpGraphics*, int), (g, n))
int CQKVMarkupGdiPlusLoader::SetPageUnit(QKVGpGraphics* g, int n)
    QKV_GDIPLUS_FORWARD(procSetPageUnit, (QKVGpGraphics*, int), (g, n))
int CQKVMarkupGdiPlusLoader::SetSmoothingMode(QKVGpGraphics* g, int n)
    QKV_GDIPLUS_FORWARD(procSetSmoothingMode, (QKVGpGraphics*, int), (g, n))
int CQKVMarkupGdiPlusLoader::SetLinePresetBlend(QKVGpBrush* b, const DWORD* c, const float* p, int n)
    QKV_GDIPLUS_FORWARD(procSetLinePresetBlend, (QKVGpBrush*, const DWORD*, const float*, int), (b, c, p, n))
int CQKVMarkupGdiPlusLoader::CreateFromHDC2(HDC h, HANDLE d, QKVGpGraphics** g)
    QKV_GDIPLUS_FORWARD(procCreateFromHDC2, (HDC, HANDLE, QKVGpGraphics**), (h, d, g))
int CQKVMarkupGdiPlusLoader::CreateFromHDC(HDC h, QKVGpGraphics** g)
    QKV_GDIPLUS_FORWARD(procCreateFromHDC, (HDC, QKVGpGraphics**), (h, g))
int CQKVMarkupGdiPlusLoader::CreatePath2(const QKV_GP_POINTF* p, const BYTE* t, int n, int f, QKVGpPath** path)
    QKV_GDIPLUS_FORWARD(procCreatePath2, (const QKV_GP_POINTF*, const BYTE*, int, int, QKVGpPath**), (p, t, n, f, path))
int CQKVMarkupGdiPlusLoader::CreateSolidFill(DWORD c, QKVGpBrush** b)
    QKV_GDIPLUS_FORWARD(procCreateSolidFill, (DWORD, QKVGpBrush**), (c, b))
int CQKVMarkupGdiPlusLoader::CreateLineBrush(const QKV_GP_POINTF* p1, const QKV_GP_POINTF* p2, DWORD c1, DWORD c2,
                                             int w, QKVGpBrush** b)
    QKV_GDIPLUS_FORWARD(procCreateLineBrush,
                        (const QKV_GP_POINTF*, const QKV_GP_POINTF*, DWORD, DWORD, int, QKVGpBrush**),
                        (p1, p2, c1, c2, w, b))
int CQKVMarkupGdiPlusLoader::CreatePen1(DWORD c, float w, int u, QKVGpPen** p)
    QKV_GDIPLUS_FORWARD(procCreatePen1, (DWORD, float, int, QKVGpPen**), (c, w, u, p))
int CQKVMarkupGdiPlusLoader::CreatePen2(QKVGpBrush* b, float w, int u, QKVGpPen** p)
    QKV_GDIPLUS_FORWARD(procCreatePen2, (QKVGpBrush*, float, int, QKVGpPen**), (b, w, u, p))
int CQKVMarkupGdiPlusLoader::DeleteGraphics(QKVGpGraphics* g)
    QKV_GDIPLUS_FORWARD(procDeleteGraphics, (QKVGpGraphics*), (g))
int CQKVMarkupGdiPlusLoader::DeleteBrush(QKVGpBrush* b)
    QKV_GDIPLUS_FORWARD(procDeleteBrush, (QKVGpBrush*), (b))
int CQKVMarkupGdiPlusLoader::DeletePen(QKVGpPen* p)
    QKV_GDIPLUS_FORWARD(procDeletePen, (QKVGpPen*), (p))
int CQKVMarkupGdiPlusLoader::DeletePath(QKVGpPath* p)
    QKV_GDIPLUS_FORWARD(procDeletePath, (QKVGpPath*), (p))
int CQKVMarkupGdiPlusLoader::DrawEllipse(QKVGpGraphics* g, QKVGpPen* p, float x, float y, float cx, float cy)
    QKV_GDIPLUS_FORWARD(procDrawEllipse, (QKVGpGraphics*, QKVGpPen*, float, float, float, float), (g, p, x, y, cx, cy))
int CQKVMarkupGdiPlusLoader::DrawLinesI(QKVGpGraphics* g, QKVGpPen* p, const POINT* pts, int n)
    QKV_GDIPLUS_FORWARD(procDrawLinesI, (QKVGpGraphics*, QKVGpPen*, const POINT*, int), (g, p, pts, n))
int CQKVMarkupGdiPlusLoader::DrawPolygonI(QKVGpGraphics* g, QKVGpPen* p, const POINT* pts, int n)
    QKV_GDIPLUS_FORWARD(procDrawPolygonI, (QKVGpGraphics*, QKVGpPen*, const POINT*, int), (g, p, pts, n))
int CQKVMarkupGdiPlusLoader::DrawPath(QKVGpGraphics* g, QKVGpPen* p, QKVGpPath* path)
    QKV_GDIPLUS_FORWARD(procDrawPath, (QKVGpGraphics*, QKVGpPen*, QKVGpPath*), (g, p, path))
int CQKVMarkupGdiPlusLoader::DrawLineI(QKVGpGraphics* g, QKVGpPen* p, int x1, int y1, int x2, int y2)
    QKV_GDIPLUS_FORWARD(procDrawLineI, (QKVGpGraphics*, QKVGpPen*, int, int, int, int), (g, p, x1, y1, x2, y2))
int CQKVMarkupGdiPlusLoader::FillEllipse(QKVGpGraphics* g, QKVGpBrush* b, float x, float y, float cx, float cy)
    QKV_GDIPLUS_FORWARD(procFillEllipse, (QKVGpGraphics*, QKVGpBrush*, float, float, float, float), (g, b, x, y, cx, cy))
int CQKVMarkupGdiPlusLoader::FillPolygonI(QKVGpGraphics* g, QKVGpBrush* b, const POINT* pts, int n, int f)
    QKV_GDIPLUS_FORWARD(procFillPolygonI, (QKVGpGraphics*, QKVGpBrush*, const POINT*, int, int), (g, b, pts, n, f))
int CQKVMarkupGdiPlusLoader::FillRectangleI(QKVGpGraphics* g, QKVGpBrush* b, int x, int y, int cx, int cy)
    QKV_GDIPLUS_FORWARD(procFillRectangleI, (QKVGpGraphics*, QKVGpBrush*, int, int, int, int), (g, b, x, y, cx, cy))
int CQKVMarkupGdiPlusLoader::FillPath(QKVGpGraphics* g, QKVGpBrush* b, QKVGpPath* p)
    QKV_GDIPLUS_FORWARD(procFillPath, (QKVGpGraphics*, QKVGpBrush*, QKVGpPath*), (g, b, p))

int CQKVMarkupGdiPlusLoader::ResetWorldTransform(QKVGpGraphics* g)
    QKV_GDIPLUS_FORWARD(procResetWorldTransform, (QKVGpGraphics*), (g))
int CQKVMarkupGdiPlusLoader::TranslateWorldTransform(QKVGpGraphics* g, float dx, float dy)
    QKV_GDIPLUS_FORWARD(procTranslateWorldTransform, (QKVGpGraphics*, float, float, int), (g, dx, dy, c_nMatrixOrderPrepend))

int CQKVMarkupGdiPlusLoader::CreateBitmapFromScan0(int cx, int cy, int n, int f, BYTE* p, QKVGpBitmap** b)
    QKV_GDIPLUS_FORWARD(procCreateBitmapFromScan0, (int, int, int, int, BYTE*, QKVGpBitmap**), (cx, cy, n, f, p, b))
int CQKVMarkupGdiPlusLoader::GetImageGraphicsContext(QKVGpBitmap* b, QKVGpGraphics** g)
    QKV_GDIPLUS_FORWARD(procGetImageGraphicsContext, (QKVGpBitmap*, QKVGpGraphics**), (b, g))
int CQKVMarkupGdiPlusLoader::DisposeImage(QKVGpBitmap* b)
    QKV_GDIPLUS_FORWARD(procDisposeImage, (QKVGpBitmap*), (b))
#undef QKV_GDIPLUS_FORWARD

// ---------------------------------------------------------------------------------------------
// Layers

BOOL CQKVMarkupGdiPlusLoader::TakeLayer(int cx, int cy, CQKVMarkupGdiPlusLayer* pLayer)
{
    ZeroMemory(pLayer, sizeof(*pLayer));
    if (m_spareLayer.pBitmap && m_spareLayer.sz.cx >= cx && m_spareLayer.sz.cy >= cy)
    {
        *pLayer = m_spareLayer;
        ZeroMemory(&m_spareLayer, sizeof(m_spareLayer));
        return TRUE;
    }
    // Never smaller than the one kept aside, which it replaces.
    cx = std::max(cx, (int)m_spareLayer.sz.cx);
    cy = std::max(cy, (int)m_spareLayer.sz.cy);
    DestroyLayer(&m_spareLayer);
    return CreateLayer(cx, cy, pLayer);
}

BOOL CQKVMarkupGdiPlusLoader::CreateLayer(int cx, int cy, CQKVMarkupGdiPlusLayer* pLayer)
{
    ZeroMemory(pLayer, sizeof(*pLayer));
    if (!IsAvailable() || cx <= 0 || cy <= 0)
        return FALSE;
    LPBYTE pBits = NULL;
    pLayer->hBitmap = Create32BitDIBSection(NULL, cx, cy, &pBits);
    pLayer->hdc = pLayer->hBitmap ? ::CreateCompatibleDC(NULL) : NULL;
    pLayer->pBits = (DWORD*)pBits;
    // The section's rows run upwards: GDI+ starts at the top one and steps back.
    if (pLayer->hdc == NULL || pBits == NULL ||
        CreateBitmapFromScan0(cx, cy, -cx * 4, c_nFormat32bppPARGB, pBits + (size_t)(cy - 1) * cx * 4,
                              &pLayer->pBitmap) != 0 ||
        pLayer->pBitmap == NULL || GetImageGraphicsContext(pLayer->pBitmap, &pLayer->pGraphics) != 0 ||
        pLayer->pGraphics == NULL)
    {
        pLayer->pGraphics = NULL;
        DestroyLayer(pLayer);
        return FALSE;
    }
    pLayer->hOld = ::SelectObject(pLayer->hdc, pLayer->hBitmap);
    pLayer->sz.cx = cx;
    pLayer->sz.cy = cy;
    SetPageUnit(pLayer->pGraphics, c_nUnitPixel);
    return TRUE;
}

void CQKVMarkupGdiPlusLoader::KeepLayer(CQKVMarkupGdiPlusLayer* pLayer)
{
    if (pLayer->pBitmap == NULL)
        return;
    if (m_spareLayer.pBitmap == NULL ||
        (LONGLONG)pLayer->sz.cx * pLayer->sz.cy > (LONGLONG)m_spareLayer.sz.cx * m_spareLayer.sz.cy)
    {
        DestroyLayer(&m_spareLayer);
        m_spareLayer = *pLayer;
        ZeroMemory(pLayer, sizeof(*pLayer));
        return;
    }
    DestroyLayer(pLayer);
}

void CQKVMarkupGdiPlusLoader::DestroyLayer(CQKVMarkupGdiPlusLayer* pLayer)
{
    delete pLayer->pShapes;
    if (pLayer->pScratch)
    {
        DestroyLayer(pLayer->pScratch);
        delete pLayer->pScratch;
    }
    if (pLayer->pGraphics)
        DeleteGraphics(pLayer->pGraphics);
    if (pLayer->pBitmap)
        DisposeImage(pLayer->pBitmap);
    if (pLayer->hdc)
    {
        if (pLayer->hOld)
            ::SelectObject(pLayer->hdc, pLayer->hOld);
        ::DeleteDC(pLayer->hdc);
    }
    if (pLayer->hBitmap)
        ::DeleteObject(pLayer->hBitmap);
    ZeroMemory(pLayer, sizeof(*pLayer));
}

// ---------------------------------------------------------------------------------------------
// Device context

CQKVMarkupGdiPlusDeviceContext::CQKVMarkupGdiPlusDeviceContext(HDC hdcOutput, HDC hdcAttribute)
    : CQKVMarkupDeviceContext(hdcOutput, hdcAttribute), m_pLoader(QKVGetMarkupGdiPlusLoader()), m_pGraphics(NULL),
      m_bOnDC(FALSE), m_layer{}, m_ptLayerOrg{0, 0}, m_ptOrigin{0, 0}, m_bOriginKnown(FALSE), m_rcClip{0, 0, 0, 0},
      m_bClipKnown(FALSE), m_bClipRectsKnown(FALSE), m_hSection(NULL), m_bSectionTopDown(FALSE), m_rcPending{0, 0, 0, 0}, m_nPendingRects(0), m_rcTouched{0, 0, 0, 0}, m_ptMoved{0, 0}, m_ptApplied{0, 0},
      m_nSmoothing(-1), m_nPixelOffset(-1), m_pScratchGraphics(NULL), m_ptScratchApplied{INT_MIN, INT_MIN},
      m_nScratchSmoothing(-1), m_nScratchPixelOffset(-1), m_nDCsOut(0)
{
}

CQKVMarkupGdiPlusDeviceContext::~CQKVMarkupGdiPlusDeviceContext()
{
    DropGraphics();
}

void CQKVMarkupGdiPlusDeviceContext::OffsetViewportOrg(POINT pt)
{
    CQKVMarkupDeviceContext::OffsetViewportOrg(pt);
    // A graphics on the DC takes the DC's origin when it is made; later moves are followed by translating it.
    // Where logical units are not pixels, the move is left to a new graphics, which rounds as GDI does. A
    // layer follows the origin at the next shape, and blends in device units whatever the origin is then.
    if (!IsLayered() && (m_szWindowExt.cx != m_szViewportExt.cx || m_szWindowExt.cy != m_szViewportExt.cy))
        DropGraphics();
    m_ptMoved.x += pt.x;
    m_ptMoved.y += pt.y;
    m_ptOrigin.x += pt.x;
    m_ptOrigin.y += pt.y;
}

void CQKVMarkupGdiPlusDeviceContext::IntersectClipRect(LPCRECT lpRect)
{
    // What the layer holds was drawn under the clip region as it is now.
    Flush();
    CQKVMarkupDeviceContext::IntersectClipRect(lpRect);
    m_bClipKnown = m_bClipRectsKnown = FALSE;
    if (!IsLayered())
        DropGraphics();
}

void CQKVMarkupGdiPlusDeviceContext::RestoreClipRegion(HRGN hRgn)
{
    if (hRgn != NULL)
        Flush();
    CQKVMarkupDeviceContext::RestoreClipRegion(hRgn);
    m_bClipKnown = m_bClipRectsKnown = FALSE;
    if (hRgn != NULL && !IsLayered())
        DropGraphics();
}

HDC CQKVMarkupGdiPlusDeviceContext::GetDC()
{
    // Whoever draws on the DC finds every shape on it, and may change its origin and clip region.
    Flush();
    m_bOriginKnown = m_bClipKnown = m_bClipRectsKnown = FALSE;
    m_hSection = NULL;
    if (!IsLayered())
        DropGraphics();
    m_nDCsOut++;
    return CQKVMarkupDeviceContext::GetDC();
}

void CQKVMarkupGdiPlusDeviceContext::ReleaseDC(HDC hDC)
{
    if (m_nDCsOut > 0)
        m_nDCsOut--;
    CQKVMarkupDeviceContext::ReleaseDC(hDC);
}

void CQKVMarkupGdiPlusDeviceContext::DrawString(LPCWSTR lpszText, int nCount, LPCRECT lpRect, const int* pnDx)
{
    // Text is drawn by GDI at the rectangle's top-left corner; its glyphs may lean out of the rectangle (an
    // italic's overhang, a letter's bearing), and a text alignment of the DC's own may move it anywhere.
    if (!::IsRectEmpty(&m_rcPending))
    {
        int h = lpRect->bottom - lpRect->top;
        RECT rc = *lpRect;
        ::InflateRect(&rc, std::max(4, h / 2), std::max(2, h / 4));
        if (::GetTextAlign(m_hdcOutput) != (TA_LEFT | TA_TOP | TA_NOUPDATECP) || h <= 0 || rc.right <= rc.left)
            Flush();
        else
            FlushUnder(rc);
    }
    CQKVMarkupDeviceContext::DrawString(lpszText, nCount, lpRect, pnDx);
}

DWORD AFX_CDECL CQKVMarkupGdiPlusDeviceContext::ToArgb(DWORD clr)
{
    return (clr & 0xFF00FF00) | ((clr & 0xFF) << 16) | ((clr >> 16) & 0xFF);
}

// Takes a layer over the DC's visible area rcDevice (device units) the first time, and again, blending what
// the old one held, when a shape falls outside it.
BOOL CQKVMarkupGdiPlusDeviceContext::PrepareLayer(const RECT& rcDevice)
{
    if (!IsLayered())
    {
        // Printers, metafiles, mirrored DCs and DCs whose units are not pixels keep GDI+ on the DC.
        if (m_hdcOutput != m_hdcAttribute || ::GetDeviceCaps(m_hdcOutput, TECHNOLOGY) != DT_RASDISPLAY ||
            ::GetMapMode(m_hdcOutput) != MM_TEXT || ::GetGraphicsMode(m_hdcOutput) != GM_COMPATIBLE ||
            ::GetLayout(m_hdcOutput) != 0)
            return FALSE;
    }
    // The layer's pixels lie on the DC's own where it can (a shape then lands on the same coordinates as
    // on the DC, where Wine's GDI+ places outlines a little differently at other ones).
    POINT ptOrg = {0, 0};
    if (rcDevice.left < 0 || rcDevice.top < 0)
        ptOrg = {rcDevice.left, rcDevice.top};
    int cx = rcDevice.right - ptOrg.x, cy = rcDevice.bottom - ptOrg.y;
    if (IsLayered() && cx <= m_layer.sz.cx && cy <= m_layer.sz.cy)
    {
        Flush();
        m_ptLayerOrg = ptOrg;
        return TRUE;
    }
    DropGraphics();
    // Grown in steps, so that a paint of growing areas makes few layers.
    if (!m_pLoader->TakeLayer((cx + 63) / 64 * 64, (cy + 63) / 64 * 64, &m_layer))
        return FALSE;
    m_pGraphics = m_layer.pGraphics;
    m_nSmoothing = m_nPixelOffset = -1;
    m_ptApplied.x = m_ptApplied.y = INT_MIN;
    m_pScratchGraphics = NULL;
    m_nScratchSmoothing = m_nScratchPixelOffset = -1;
    m_ptScratchApplied.x = m_ptScratchApplied.y = INT_MIN;
    m_ptLayerOrg = ptOrg;
    return TRUE;
}

// Starts drawing one shape with GDI+: on a device context directly, or into the layer over the DC's
// pixels, where only its visible part will be blended. Returns FALSE when nothing of the shape is visible.
BOOL CQKVMarkupGdiPlusDeviceContext::BeginShape(const RECT& rcBounds, QKVGpGraphics** ppGraphics, BOOL bOpaque)
{
    *ppGraphics = NULL;
    if (!m_pLoader->IsAvailable() || m_hdcOutput == NULL)
        return TRUE;
    if (!m_bOnDC)
    {
        if (!m_bOriginKnown)
        {
            POINT ptViewport = {0, 0}, ptWindow = {0, 0};
            ::GetViewportOrgEx(m_hdcOutput, &ptViewport);
            ::GetWindowOrgEx(m_hdcOutput, &ptWindow);
            m_ptOrigin.x = ptViewport.x - ptWindow.x;
            m_ptOrigin.y = ptViewport.y - ptWindow.y;
            m_bOriginKnown = TRUE;
        }
        if (!m_bClipKnown)
        {
            if (::GetClipBox(m_hdcOutput, &m_rcClip) == ERROR)
                ::SetRectEmpty(&m_rcClip);
            ::OffsetRect(&m_rcClip, m_ptOrigin.x, m_ptOrigin.y);
            m_bClipKnown = TRUE;
        }
        // Only the visible part of the shape is blended.
        RECT rcDevice = rcBounds, rcShape;
        ::OffsetRect(&rcDevice, m_ptOrigin.x, m_ptOrigin.y);
        if (!::IntersectRect(&rcShape, &rcDevice, &m_rcClip))
            return FALSE;
        RECT rcLayer = {m_ptLayerOrg.x, m_ptLayerOrg.y, m_ptLayerOrg.x + m_layer.sz.cx, m_ptLayerOrg.y + m_layer.sz.cy};
        RECT rcInside;
        if (!IsLayered() || !::IntersectRect(&rcInside, &rcShape, &rcLayer) || !::EqualRect(&rcInside, &rcShape))
        {
            if (!PrepareLayer(m_rcClip))
                m_bOnDC = TRUE;
            rcLayer = {m_ptLayerOrg.x, m_ptLayerOrg.y, m_ptLayerOrg.x + m_layer.sz.cx, m_ptLayerOrg.y + m_layer.sz.cy};
        }
        if (IsLayered())
        {
            // A translucent shape over shapes not yet blended would blend with them in the layer first,
            // rounding differently from one blend after the other.
            if (!bOpaque && IsPending(rcShape))
                Flush();
            AddPending(rcShape);
            // The layer is cleared after blending wherever the shape may have drawn.
            RECT rcTouched;
            if (::IntersectRect(&rcTouched, &rcDevice, &rcLayer))
            {
                ::OffsetRect(&rcTouched, -m_ptLayerOrg.x, -m_ptLayerOrg.y);
                ::UnionRect(&m_rcTouched, &m_rcTouched, &rcTouched);
            }
            POINT ptShift = {m_ptOrigin.x - m_ptLayerOrg.x, m_ptOrigin.y - m_ptLayerOrg.y};
            if (ptShift.x != m_ptApplied.x || ptShift.y != m_ptApplied.y)
            {
                m_pLoader->ResetWorldTransform(m_pGraphics);
                m_pLoader->TranslateWorldTransform(m_pGraphics, (float)ptShift.x, (float)ptShift.y);
                m_ptApplied = ptShift;
            }
        }
    }
    if (m_bOnDC && m_pGraphics == NULL)
    {
        QKVGpGraphics* pGraphics = NULL;
        int nStatus = m_hdcOutput == m_hdcAttribute ? m_pLoader->CreateFromHDC(m_hdcOutput, &pGraphics)
                                                    : m_pLoader->CreateFromHDC2(m_hdcOutput, m_hdcAttribute, &pGraphics);
        if (nStatus != 0 || pGraphics == NULL)
            return TRUE;
        m_pGraphics = pGraphics;
        m_pLoader->SetPageUnit(m_pGraphics, c_nUnitPixel);
        m_ptMoved.x = m_ptMoved.y = m_ptApplied.x = m_ptApplied.y = 0;
        m_nSmoothing = m_nPixelOffset = -1;
    }
    if (m_bOnDC && (m_ptMoved.x != m_ptApplied.x || m_ptMoved.y != m_ptApplied.y))
    {
        m_pLoader->ResetWorldTransform(m_pGraphics);
        m_pLoader->TranslateWorldTransform(m_pGraphics, (float)m_ptMoved.x, (float)m_ptMoved.y);
        m_ptApplied = m_ptMoved;
    }
    *ppGraphics = m_pGraphics;
    return TRUE;
}

void CQKVMarkupGdiPlusDeviceContext::EndShape()
{
    // Shapes in the layer wait for the next blend, unless the DC is out: its holder may draw over the
    // shape next (a button's edges over its background), and may move the DC's origin or clip it.
    if (m_nDCsOut > 0 && IsLayered())
    {
        Flush();
        m_bOriginKnown = m_bClipKnown = m_bClipRectsKnown = FALSE;
        m_hSection = NULL;
    }
}

void CQKVMarkupGdiPlusDeviceContext::SetModes(int nSmoothing, int nPixelOffset)
{
    if (nSmoothing != m_nSmoothing)
        m_pLoader->SetSmoothingMode(m_pGraphics, nSmoothing);
    if (nPixelOffset != m_nPixelOffset)
        m_pLoader->SetPixelOffsetMode(m_pGraphics, nPixelOffset);
    m_nSmoothing = nSmoothing;
    m_nPixelOffset = nPixelOffset;
}

// The pending area is kept as a few rectangles that do not overlap (so that no pixel is blended twice),
// rather than one around them all, most of which would be transparent.
BOOL CQKVMarkupGdiPlusDeviceContext::IsPending(const RECT& rc) const
{
    RECT rcOverlap;
    if (!::IntersectRect(&rcOverlap, &rc, &m_rcPending))
        return FALSE;
    for (int i = 0; i < m_nPendingRects; i++)
    {
        if (::IntersectRect(&rcOverlap, &rc, &m_pendingRects[i]))
            return TRUE;
    }
    return FALSE;
}

void CQKVMarkupGdiPlusDeviceContext::AddPending(const RECT& rc)
{
    ::UnionRect(&m_rcPending, &m_rcPending, &rc);
    RECT rcNew = rc;
    for (int i = 0; i < m_nPendingRects;)
    {
        RECT rcOverlap;
        if (::IntersectRect(&rcOverlap, &rcNew, &m_pendingRects[i]))
        {
            // Merged into the new one, which may now overlap others met before.
            ::UnionRect(&rcNew, &rcNew, &m_pendingRects[i]);
            m_pendingRects[i] = m_pendingRects[--m_nPendingRects];
            i = 0;
            continue;
        }
        i++;
    }
    if (m_nPendingRects == c_nMaxPendingRects)
    {
        m_pendingRects[0] = m_rcPending;
        m_nPendingRects = 1;
        return;
    }
    m_pendingRects[m_nPendingRects++] = rcNew;
}

void CQKVMarkupGdiPlusDeviceContext::FlushUnder(const RECT& rc)
{
    if (::IsRectEmpty(&m_rcPending))
        return;
    RECT rcDevice = rc;
    ::OffsetRect(&rcDevice, m_ptOrigin.x, m_ptOrigin.y);
    if (!m_bOriginKnown || IsPending(rcDevice))
        Flush();
}

void CQKVMarkupGdiPlusDeviceContext::Flush()
{
    if (!IsLayered() || ::IsRectEmpty(&m_rcPending))
        return;
    if (!BlendOntoSection())
    {
        for (int i = 0; i < m_nPendingRects; i++)
        {
            const RECT& rc = m_pendingRects[i];
            int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ::AlphaBlend(m_hdcOutput, rc.left - m_ptOrigin.x, rc.top - m_ptOrigin.y, cx, cy, m_layer.hdc,
                         rc.left - m_ptLayerOrg.x, rc.top - m_ptLayerOrg.y, cx, cy, blend);
        }
    }
    // Transparent again wherever a shape may have drawn.
    ::GdiFlush();
    int nWidth = m_rcTouched.right - m_rcTouched.left;
    for (int y = m_rcTouched.top; y < m_rcTouched.bottom; y++)
        memset(m_layer.pBits + (size_t)(m_layer.sz.cy - 1 - y) * m_layer.sz.cx + m_rcTouched.left, 0,
               (size_t)nWidth * 4);
    ::SetRectEmpty(&m_rcPending);
    m_nPendingRects = 0;
    ::SetRectEmpty(&m_rcTouched);
}

void AFX_CDECL CQKVMarkupGdiPlusDeviceContext::BlendRow(const DWORD* pSource, DWORD* pDest, int nCount)
{
    for (int i = 0; i < nCount; i++)
    {
        DWORD src = pSource[i];
        DWORD a = src >> 24;
        if (a == 0)
            continue;
        if (a == 255)
        {
            pDest[i] = src;
            continue;
        }
        // Each byte: s + d * (255 - a) / 255, rounded to the nearest; two bytes at a time, 16 bits apart
        // (d * (255 - a) + 128 and the rounding step stay below 65,536). A premultiplied channel is at
        // most its alpha, so the sum stays a byte; one that is not is clamped on its own.
        DWORD dst = pDest[i], inv = 255 - a;
        if ((src & 0xFF) > a || ((src >> 8) & 0xFF) > a || ((src >> 16) & 0xFF) > a)
        {
            DWORD result = 0;
            for (int nShift = 0; nShift < 32; nShift += 8)
            {
                DWORD t = ((dst >> nShift) & 0xFF) * inv + 128;
                DWORD v = ((src >> nShift) & 0xFF) + ((t + (t >> 8)) >> 8);
                result |= (v > 255 ? 255 : v) << nShift;
            }
            pDest[i] = result;
            continue;
        }
        DWORD rb = (dst & 0x00FF00FF) * inv + 0x00800080;
        DWORD ag = ((dst >> 8) & 0x00FF00FF) * inv + 0x00800080;
        rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        ag = ((ag + ((ag >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        pDest[i] = src + (rb | (ag << 8));
    }
}

// Blends the pending pixels straight into the DC's bitmap when it is a 32-bit section of plain pixels,
// inside the DC's clip region: ::AlphaBlend's own arithmetic, but it walks every pixel of the rectangle,
// while most of a rectangle of several shapes is transparent. FALSE leaves it to ::AlphaBlend.
BOOL CQKVMarkupGdiPlusDeviceContext::BlendOntoSection()
{
    DIBSECTION ds;
    HGDIOBJ hBitmap = ::GetCurrentObject(m_hdcOutput, OBJ_BITMAP);
    if (hBitmap == NULL || ::GetObject(hBitmap, sizeof(ds), &ds) != (int)sizeof(ds) || ds.dsBm.bmBits == NULL ||
        ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biCompression != BI_RGB || ds.dsBm.bmWidthBytes != ds.dsBm.bmWidth * 4)
        return FALSE;
    if (!m_bClipRectsKnown)
    {
        // The clip region as the application set it (with the meta region), in device units; none
        // means the whole bitmap, which bounds it in any case.
        m_clipRects.clear();
        RECT rcAll = {0, 0, ds.dsBm.bmWidth, ds.dsBm.bmHeight};
        HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
        int nResult = hRgn ? ::GetRandomRgn(m_hdcOutput, hRgn, c_nApiRegion) : -1;
        if (nResult == 0)
            m_clipRects.push_back(rcAll);
        else if (nResult == 1)
        {
            DWORD cbData = ::GetRegionData(hRgn, 0, NULL);
            std::vector<BYTE> data(cbData);
            RGNDATA* pData = (RGNDATA*)data.data();
            if (cbData >= sizeof(RGNDATAHEADER) && ::GetRegionData(hRgn, cbData, pData) == cbData)
            {
                const RECT* pRects = (const RECT*)pData->Buffer;
                for (DWORD i = 0; i < pData->rdh.nCount; i++)
                {
                    RECT rc;
                    if (::IntersectRect(&rc, &pRects[i], &rcAll))
                        m_clipRects.push_back(rc);
                }
            }
            else
                nResult = -1;
        }
        if (hRgn)
            ::DeleteObject(hRgn);
        if (nResult != 0 && nResult != 1)
            return FALSE;
        m_bClipRectsKnown = TRUE;
    }
    ::GdiFlush();
    if (hBitmap != m_hSection && !FindRowOrder(ds))
        return FALSE;
    m_hSection = hBitmap;
    BYTE* pDestBits = (BYTE*)ds.dsBm.bmBits;
    BOOL bBottomUp = !m_bSectionTopDown;
    for (const RECT& rcClip : m_clipRects)
    {
        RECT rc;
        for (int i = 0; i < m_nPendingRects; i++)
        {
            if (!::IntersectRect(&rc, &rcClip, &m_pendingRects[i]))
                continue;
            for (int y = rc.top; y < rc.bottom; y++)
            {
                int yDest = bBottomUp ? ds.dsBm.bmHeight - 1 - y : y;
                int ySource = m_layer.sz.cy - 1 - (y - m_ptLayerOrg.y);
                BlendRow(m_layer.pBits + (size_t)ySource * m_layer.sz.cx + (rc.left - m_ptLayerOrg.x),
                         (DWORD*)(pDestBits + (size_t)yDest * ds.dsBm.bmWidthBytes) + rc.left, rc.right - rc.left);
            }
        }
    }
    return TRUE;
}

// Which way the section's rows run: a section says so by the sign of its height when made, but what
// GetObject answers may have lost the sign. So one pixel inside the clip region is inverted twice through
// GDI and the row that changed in between tells. FALSE when no pixel can tell.
BOOL CQKVMarkupGdiPlusDeviceContext::FindRowOrder(const DIBSECTION& ds)
{
    if (ds.dsBmih.biHeight < 0 || ds.dsBm.bmHeight == 1)
    {
        m_bSectionTopDown = TRUE;
        return TRUE;
    }
    int h = ds.dsBm.bmHeight;
    for (const RECT& rc : m_clipRects)
    {
        for (int y = rc.top; y < rc.bottom && y < rc.top + 2; y++)
        {
            if (2 * y == h - 1 || rc.left >= rc.right)
                continue;
            DWORD* pTop = (DWORD*)ds.dsBm.bmBits + (size_t)y * ds.dsBm.bmWidth + rc.left;
            DWORD* pBottom = (DWORD*)ds.dsBm.bmBits + (size_t)(h - 1 - y) * ds.dsBm.bmWidth + rc.left;
            DWORD top = *pTop, bottom = *pBottom;
            int x = rc.left - m_ptOrigin.x, yLogical = y - m_ptOrigin.y;
            ::PatBlt(m_hdcOutput, x, yLogical, 1, 1, DSTINVERT);
            ::GdiFlush();
            BOOL bTopChanged = *pTop != top, bBottomChanged = *pBottom != bottom;
            ::PatBlt(m_hdcOutput, x, yLogical, 1, 1, DSTINVERT);
            ::GdiFlush();
            if (bTopChanged == bBottomChanged)
                return FALSE;
            m_bSectionTopDown = bTopChanged;
            return TRUE;
        }
    }
    return FALSE;
}

void CQKVMarkupGdiPlusDeviceContext::DropGraphics()
{
    if (IsLayered())
    {
        Flush();
        m_pLoader->KeepLayer(&m_layer);
    }
    else if (m_pGraphics)
        m_pLoader->DeleteGraphics(m_pGraphics);
    m_pGraphics = NULL;
    m_pScratchGraphics = NULL;
    ::SetRectEmpty(&m_rcPending);
    m_nPendingRects = 0;
    ::SetRectEmpty(&m_rcTouched);
}

BOOL AFX_CDECL CQKVMarkupGdiPlusDeviceContext::IsOpaqueBrush(CQKVMarkupBrush* pBrush)
{
    if (pBrush == NULL)
        return TRUE;
    if (!pBrush->IsKindOf(CQKVMarkupSolidColorBrush::GetMarkupType()))
        return FALSE;
    CQKVMarkupColor* pColor = static_cast<CQKVMarkupSolidColorBrush*>(pBrush)->GetColorValue();
    return pColor == NULL || pColor->GetAlpha() == 255;
}

RECT AFX_CDECL CQKVMarkupGdiPlusDeviceContext::GetPointsBounds(const POINT* pPoints, int nCount)
{
    RECT rc = {INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    for (int i = 0; i < nCount; i++)
    {
        rc.left = std::min(rc.left, pPoints[i].x);
        rc.top = std::min(rc.top, pPoints[i].y);
        rc.right = std::max(rc.right, pPoints[i].x);
        rc.bottom = std::max(rc.bottom, pPoints[i].y);
    }
    return rc;
}

// Makes a GDI+ brush for a markup brush over rc: solid colours directly, linear gradients with their stops
// as a preset blend along the line between the start and end points. Other brushes give NULL.
QKVGpBrush* CQKVMarkupGdiPlusDeviceContext::CreateGdiPlusBrush(CQKVMarkupBrush* pBrush, const RECT& rc)
{
    QKVGpBrush* pResult = NULL;
    if (pBrush == NULL)
        return NULL;
    if (pBrush->IsKindOf(CQKVMarkupSolidColorBrush::GetMarkupType()))
    {
        CQKVMarkupColor* pColor = static_cast<CQKVMarkupSolidColorBrush*>(pBrush)->GetColorValue();
        if (pColor)
            m_pLoader->CreateSolidFill(ToArgb(pColor->GetValue()), &pResult);
        return pResult;
    }
    if (!pBrush->IsKindOf(CQKVMarkupLinearGradientBrush::GetMarkupType()))
        return NULL;
    CQKVMarkupLinearGradientBrush* pGradient = static_cast<CQKVMarkupLinearGradientBrush*>(pBrush);
    CQKVMarkupGradientStops* pStops = pGradient->GetGradientStops();
    int nStops = pStops ? pStops->GetCount() : 0;
    if (nStops == 0)
        return NULL;
    std::vector<CGradientEntry> stops((size_t)nStops);
    for (int i = 0; i < nStops; i++)
        stops[i] = {ToArgb(pStops->GetItem(i)->GetColor()), pStops->GetItem(i)->GetOffset(), i, 0};
    std::sort(stops.begin(), stops.end(), CompareGradientStops);
    CQKVMarkupPoint* pStart = pGradient->GetStartPoint();
    CQKVMarkupPoint* pEnd = pGradient->GetEndPoint();
    float w = (float)rc.right - (float)rc.left, h = (float)rc.bottom - (float)rc.top;
    QKV_GP_POINTF pt1 = {(float)rc.left + w * (float)(pStart ? pStart->x : 0.0),
                         (float)rc.top + h * (float)(pStart ? pStart->y : 0.0)};
    QKV_GP_POINTF pt2 = {(float)rc.left + w * (float)(pEnd ? pEnd->x : 1.0),
                         (float)rc.top + h * (float)(pEnd ? pEnd->y : 1.0)};
    if (m_pLoader->CreateLineBrush(&pt1, &pt2, stops.front().dwColor, stops.back().dwColor, c_nWrapTileFlipXY, &pResult) != 0)
        return NULL;
    // Two stops at the ends are the brush's own two colours: the same pixels, filled faster without a blend.
    if (nStops == 2 && stops.front().dOffset == 0 && stops.back().dOffset == 1)
        return pResult;
    // Flat in the first colour before the first stop and in the last after the last.
    std::vector<DWORD> colors;
    std::vector<float> positions;
    colors.push_back(stops.front().dwColor);
    positions.push_back(0.0f);
    for (const CGradientEntry& stop : stops)
    {
        colors.push_back(stop.dwColor);
        positions.push_back((float)stop.dOffset);
    }
    colors.push_back(stops.back().dwColor);
    positions.push_back(1.0f);
    m_pLoader->SetLinePresetBlend(pResult, colors.data(), positions.data(), (int)colors.size());
    return pResult;
}

QKVGpPen* CQKVMarkupGdiPlusDeviceContext::CreateGdiPlusPen(int nThickness, CQKVMarkupBrush* pBrush, const RECT& rc)
{
    QKVGpPen* pPen = NULL;
    if (pBrush == NULL)
        return NULL;
    if (pBrush->IsKindOf(CQKVMarkupSolidColorBrush::GetMarkupType()))
    {
        CQKVMarkupColor* pColor = static_cast<CQKVMarkupSolidColorBrush*>(pBrush)->GetColorValue();
        if (pColor)
            m_pLoader->CreatePen1(ToArgb(pColor->GetValue()), (float)nThickness, c_nUnitWorld, &pPen);
        return pPen;
    }
    QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pBrush, rc);
    if (pGpBrush == NULL)
        return NULL;
    m_pLoader->CreatePen2(pGpBrush, (float)nThickness, c_nUnitWorld, &pPen);
    m_pLoader->DeleteBrush(pGpBrush);
    return pPen;
}

// ---------------------------------------------------------------------------------------------
// Shapes kept as tiles

BOOL AFX_CDECL CQKVMarkupGdiPlusDeviceContext::AppendBrushKey(std::string& strKey, CQKVMarkupBrush* pBrush)
{
    typedef CQKVMarkupGdiPlusShapeCache C;
    if (pBrush == NULL)
    {
        C::Append(strKey, 'N');
        return TRUE;
    }
    if (pBrush->IsKindOf(CQKVMarkupSolidColorBrush::GetMarkupType()))
    {
        CQKVMarkupColor* pColor = static_cast<CQKVMarkupSolidColorBrush*>(pBrush)->GetColorValue();
        C::Append(strKey, 'S');
        C::Append(strKey, pColor ? (ULONGLONG)pColor->GetValue() : ~(ULONGLONG)0);
        return TRUE;
    }
    if (!pBrush->IsKindOf(CQKVMarkupLinearGradientBrush::GetMarkupType()))
        return FALSE;
    CQKVMarkupLinearGradientBrush* pGradient = static_cast<CQKVMarkupLinearGradientBrush*>(pBrush);
    CQKVMarkupGradientStops* pStops = pGradient->GetGradientStops();
    int nStops = pStops ? pStops->GetCount() : 0;
    C::Append(strKey, 'G');
    C::Append(strKey, nStops);
    for (int i = 0; i < nStops; i++)
    {
        C::Append(strKey, (DWORD)pStops->GetItem(i)->GetColor());
        C::Append(strKey, (double)pStops->GetItem(i)->GetOffset());
    }
    for (CQKVMarkupPoint* pPoint : {pGradient->GetStartPoint(), pGradient->GetEndPoint()})
    {
        C::Append(strKey, pPoint != NULL);
        if (pPoint)
        {
            C::Append(strKey, (double)pPoint->x);
            C::Append(strKey, (double)pPoint->y);
        }
    }
    return TRUE;
}

void AFX_CDECL CQKVMarkupGdiPlusDeviceContext::AppendPlaces(std::string& strKey, int nFrom, int nTo, int nShift)
{
    // The power of two at or below the start, then every one inside the span, relative to the shift: two
    // spans that agree lie in the same binades at the same places, where floating-point values moved by
    // whole numbers round alike.
    int nPower = 1;
    while (nPower <= nFrom / 2)
        nPower *= 2;
    CQKVMarkupGdiPlusShapeCache::Append(strKey, nPower);
    for (LONGLONG n = (LONGLONG)nPower * 2; n <= nTo; n *= 2)
        CQKVMarkupGdiPlusShapeCache::Append(strKey, (int)(n - nShift));
}

void CQKVMarkupGdiPlusDeviceContext::SwapScratch()
{
    if (m_pScratchGraphics == NULL)
        m_pScratchGraphics = m_layer.pScratch->pGraphics;
    std::swap(m_pGraphics, m_pScratchGraphics);
    std::swap(m_ptApplied, m_ptScratchApplied);
    std::swap(m_nSmoothing, m_nScratchSmoothing);
    std::swap(m_nPixelOffset, m_nScratchPixelOffset);
}

// The first time a shape is met its key is noted and it is drawn into the layer. The second time it is
// drawn into the scratch layer, at the same place (so with the same coordinates as in the layer), its
// pixels there kept as a tile and cleared, and the tile copied into the layer. From then on the tile is
// copied. Wherever the copy would not give GDI+'s own pixels (a translucent pixel over one not
// transparent), or the shape does not lie inside the layer clear of its edges, GDI+ draws it.
template <class F>
void CQKVMarkupGdiPlusDeviceContext::DrawShape(std::string& strKey, const RECT& rcReach, BOOL bOpaque, F draw)
{
    if (strKey.empty() || strKey.size() > c_cbMaxKey || m_bOnDC || !IsLayered() || m_pLoader->m_bNoShapeTiles)
    {
        draw(m_pGraphics);
        return;
    }
    POINT ptShift = {m_ptOrigin.x - m_ptLayerOrg.x, m_ptOrigin.y - m_ptLayerOrg.y};
    RECT rc = rcReach;
    ::OffsetRect(&rc, ptShift.x, ptShift.y);
    // A tile larger than the cache keeps is never made: such a shape is drawn, never twice.
    if (rc.left < 1 || rc.top < 1 || rc.right > m_layer.sz.cx || rc.bottom > m_layer.sz.cy || rc.right <= rc.left ||
        rc.bottom <= rc.top ||
        (size_t)(rc.right - rc.left) * (rc.bottom - rc.top) * 4 > CQKVMarkupGdiPlusShapeCache::c_cbMaxTile)
    {
        draw(m_pGraphics);
        return;
    }
    AppendPlaces(strKey, rc.left, rc.right, ptShift.x);
    AppendPlaces(strKey, rc.top, rc.bottom, ptShift.y);
    if (m_layer.pShapes == NULL)
        m_layer.pShapes = new CQKVMarkupGdiPlusShapeCache();
    CQKVMarkupGdiPlusShapeCache* pCache = m_layer.pShapes;
    CQKVMarkupGdiPlusShapeCache::CTile* pTile = pCache->Find(strKey);
    if (pTile == NULL)
    {
        pCache->Add(strKey);
        draw(m_pGraphics);
        return;
    }
    const int cx = m_layer.sz.cx, cy = m_layer.sz.cy;
    if (pTile->pixels.empty())
    {
        if (m_layer.pScratch == NULL)
        {
            m_layer.pScratch = new CQKVMarkupGdiPlusLayer();
            if (!m_pLoader->CreateLayer(cx, cy, m_layer.pScratch))
            {
                delete m_layer.pScratch;
                m_layer.pScratch = NULL;
            }
            m_pScratchGraphics = NULL;
            m_nScratchSmoothing = m_nScratchPixelOffset = -1;
            m_ptScratchApplied.x = m_ptScratchApplied.y = INT_MIN;
        }
        if (m_layer.pScratch == NULL)
        {
            draw(m_pGraphics);
            return;
        }
        SwapScratch();
        if (ptShift.x != m_ptApplied.x || ptShift.y != m_ptApplied.y)
        {
            m_pLoader->ResetWorldTransform(m_pGraphics);
            m_pLoader->TranslateWorldTransform(m_pGraphics, (float)ptShift.x, (float)ptShift.y);
            m_ptApplied = ptShift;
        }
        draw(m_pGraphics);
        SwapScratch();
        DWORD* pScratch = m_layer.pScratch->pBits;
        BOOL bStored = pCache->Store(strKey, pTile, pScratch, cx, cy, rc, bOpaque);
        for (int y = rc.top; y < rc.bottom; y++)
            memset(pScratch + (size_t)(cy - 1 - y) * cx + rc.left, 0, (size_t)(rc.right - rc.left) * 4);
        if (!bStored)
        {
            draw(m_pGraphics);
            return;
        }
    }
    if (!CQKVMarkupGdiPlusShapeCache::CanCopy(*pTile, m_layer.pBits, cx, cy, rc))
    {
        draw(m_pGraphics);
        return;
    }
    CQKVMarkupGdiPlusShapeCache::Copy(*pTile, m_layer.pBits, cx, cy, rc);
    pCache->m_nCopied++;
}

namespace
{
typedef CQKVMarkupGdiPlusShapeCache CShapes;

// A key that starts with the kind of drawing and the brushes; empty when a brush is not one GDI+ fills.
std::string ShapeKey(int nKind, CQKVMarkupBrush* pFirst, CQKVMarkupBrush* pSecond = NULL)
{
    std::string strKey;
    CShapes::Append(strKey, nKind);
    if (!CQKVMarkupGdiPlusDeviceContext::AppendBrushKey(strKey, pFirst) ||
        !CQKVMarkupGdiPlusDeviceContext::AppendBrushKey(strKey, pSecond))
        strKey.clear();
    return strKey;
}

void AppendPoints(std::string& strKey, const POINT* pPoints, int nCount)
{
    CShapes::Append(strKey, nCount);
    strKey.append((const char*)pPoints, sizeof(POINT) * (size_t)nCount);
}
} // namespace

void CQKVMarkupGdiPlusDeviceContext::FillRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush)
{
    RECT rc = {nLeft, nTop, nRight, nBottom};
    QKVGpGraphics* pGraphics = NULL;
    if (!IsOpaqueBrush(pBrush) && !BeginShape(rc, &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        FlushUnder(rc);
        CQKVMarkupDeviceContext::FillRectangle(nLeft, nTop, nRight, nBottom, pBrush);
        return;
    }
    std::string strKey = ShapeKey(CShapes::kindFillRectangle, pBrush);
    CShapes::Append(strKey, rc);
    DrawShape(strKey, rc, FALSE, [&](QKVGpGraphics* pTarget) {
        QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pBrush, rc);
        if (pGpBrush)
        {
            SetModes(c_nSmoothingHighSpeed, c_nPixelOffsetHalf);
            m_pLoader->FillRectangleI(pTarget, pGpBrush, nLeft, nTop, nRight - nLeft, nBottom - nTop);
            m_pLoader->DeleteBrush(pGpBrush);
        }
    });
    EndShape();
}

void CQKVMarkupGdiPlusDeviceContext::DrawRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                                                   const CQKVMarkupThickness* pThickness)
{
    if (pThickness == NULL)
        return;
    RECT rc = {nLeft, nTop, nRight, nBottom};
    QKVGpGraphics* pGraphics = NULL;
    if (!IsOpaqueBrush(pBrush) && !BeginShape(rc, &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        FlushUnder(rc);
        CQKVMarkupDeviceContext::DrawRectangle(nLeft, nTop, nRight, nBottom, pBrush, pThickness);
        return;
    }
    // Strips that do not overlap: translucent corners are not darker, one gradient spans them all.
    int l = pThickness->left, t = pThickness->top, r = pThickness->right, b = pThickness->bottom;
    std::string strKey = ShapeKey(CShapes::kindDrawRectangle, pBrush);
    CShapes::Append(strKey, rc);
    for (int n : {l, t, r, b})
        CShapes::Append(strKey, n);
    DrawShape(strKey, rc, FALSE, [&](QKVGpGraphics* pTarget) {
        SetModes(c_nSmoothingHighSpeed, c_nPixelOffsetHalf);
        QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pBrush, rc);
        if (pGpBrush == NULL)
            return;
        int w = nRight - nLeft, h = nBottom - nTop;
        if (l > 0)
            m_pLoader->FillRectangleI(pTarget, pGpBrush, nLeft, nTop, l, h);
        if (r > 0)
            m_pLoader->FillRectangleI(pTarget, pGpBrush, nRight - r, nTop, r, h);
        if (t > 0)
            m_pLoader->FillRectangleI(pTarget, pGpBrush, nLeft + l, nTop, w - l - r, t);
        if (b > 0)
            m_pLoader->FillRectangleI(pTarget, pGpBrush, nLeft + l, nBottom - b, w - l - r, b);
        m_pLoader->DeleteBrush(pGpBrush);
    });
    EndShape();
}

// An antialiased ellipse filling the rectangle, fill first and outline over it, both inset by half the
// stroke so that the outline stays inside. Falls back to the GDI drawing when GDI+ gives no graphics.
void CQKVMarkupGdiPlusDeviceContext::DrawEllipse(int nLeft, int nTop, int nRight, int nBottom, int nThickness,
                                                 CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    RECT rc = {nLeft, nTop, nRight, nBottom};
    RECT rcReach = Inflated(rc, 1);
    BOOL bOpaque = IsOpaqueBrush(pFill) && IsOpaqueBrush(pStroke);
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(rcReach, &pGraphics, bOpaque))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::DrawEllipse(nLeft, nTop, nRight, nBottom, nThickness, pStroke, pFill);
        return;
    }
    int T = pStroke ? nThickness : 0;
    std::string strKey = ShapeKey(CShapes::kindEllipse, pStroke, pFill);
    CShapes::Append(strKey, rc);
    CShapes::Append(strKey, T);
    DrawShape(strKey, rcReach, bOpaque, [&](QKVGpGraphics* pTarget) {
        SetModes(c_nSmoothingHighQuality, c_nPixelOffsetHalf);
        // Inset by half the stroke, so that the outline stays inside the rectangle.
        float x = nLeft + T / 2.0f, y = nTop + T / 2.0f;
        float cx = (float)(nRight - nLeft) - T, cy = (float)(nBottom - nTop) - T;
        if (pFill)
        {
            QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pFill, rc);
            if (pGpBrush)
            {
                m_pLoader->FillEllipse(pTarget, pGpBrush, x, y, cx, cy);
                m_pLoader->DeleteBrush(pGpBrush);
            }
        }
        if (T > 0)
        {
            QKVGpPen* pPen = CreateGdiPlusPen(T, pStroke, rc);
            if (pPen)
            {
                m_pLoader->DrawEllipse(pTarget, pPen, x, y, cx, cy);
                m_pLoader->DeletePen(pPen);
            }
        }
    });
    EndShape();
}

void CQKVMarkupGdiPlusDeviceContext::DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke)
{
    POINT points[] = {{x1, y1}, {x2, y2}};
    RECT rcReach = Inflated(GetPointsBounds(points, 2), StrokeReach(nThickness));
    BOOL bOpaque = IsOpaqueBrush(pStroke);
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(rcReach, &pGraphics, bOpaque))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::DrawLine(x1, y1, x2, y2, nThickness, pStroke);
        return;
    }
    std::string strKey = ShapeKey(CShapes::kindLine, pStroke);
    AppendPoints(strKey, points, 2);
    CShapes::Append(strKey, nThickness);
    DrawShape(strKey, rcReach, bOpaque, [&](QKVGpGraphics* pTarget) {
        // Straight lines on whole pixels, slanted ones anti-aliased; odd widths centred on pixels.
        SetModes(x1 == x2 || y1 == y2 ? c_nSmoothingHighSpeed : c_nSmoothingHighQuality,
                 nThickness % 2 == 0 ? c_nPixelOffsetHalf : c_nPixelOffsetDefault);
        RECT rc = {x1, y1, x2, y2};
        QKVGpPen* pPen = CreateGdiPlusPen(nThickness, pStroke, rc);
        if (pPen)
        {
            m_pLoader->DrawLineI(pTarget, pPen, x1, y1, x2, y2);
            m_pLoader->DeletePen(pPen);
        }
    });
    EndShape();
}

void CQKVMarkupGdiPlusDeviceContext::Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke)
{
    RECT rcBounds = GetPointsBounds(pPoints, nCount);
    RECT rcReach = Inflated(rcBounds, StrokeReach(nThickness));
    BOOL bOpaque = IsOpaqueBrush(pStroke);
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(rcReach, &pGraphics, bOpaque))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::Polyline(pPoints, nCount, nThickness, pStroke);
        return;
    }
    std::string strKey = ShapeKey(CShapes::kindPolyline, pStroke);
    AppendPoints(strKey, pPoints, nCount);
    CShapes::Append(strKey, nThickness);
    DrawShape(strKey, rcReach, bOpaque, [&](QKVGpGraphics* pTarget) {
        SetModes(c_nSmoothingHighQuality, nThickness % 2 == 0 ? c_nPixelOffsetHalf : c_nPixelOffsetDefault);
        QKVGpPen* pPen = CreateGdiPlusPen(nThickness, pStroke, rcBounds);
        if (pPen)
        {
            m_pLoader->DrawLinesI(pTarget, pPen, pPoints, nCount);
            m_pLoader->DeletePen(pPen);
        }
    });
    EndShape();
}

// An antialiased polygon: filled (alternate rule) on half-pixel offsets, then outlined with the offset
// that keeps an odd-width pen on whole pixels, so thin edges stay sharp. GDI draws it when GDI+ gives
// no graphics.
void CQKVMarkupGdiPlusDeviceContext::Polygon(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke,
                                             CQKVMarkupBrush* pFill)
{
    int T = pStroke ? nThickness : 0;
    RECT rcBounds = GetPointsBounds(pPoints, nCount);
    RECT rcReach = Inflated(rcBounds, StrokeReach(T));
    BOOL bOpaque = IsOpaqueBrush(pFill) && IsOpaqueBrush(pStroke);
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(rcReach, &pGraphics, bOpaque))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::Polygon(pPoints, nCount, nThickness, pStroke, pFill);
        return;
    }
    std::string strKey = ShapeKey(CShapes::kindPolygon, pStroke, pFill);
    AppendPoints(strKey, pPoints, nCount);
    CShapes::Append(strKey, T);
    DrawShape(strKey, rcReach, bOpaque, [&](QKVGpGraphics* pTarget) {
        if (pFill)
        {
            QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pFill, rcBounds);
            if (pGpBrush)
            {
                SetModes(c_nSmoothingHighQuality, c_nPixelOffsetHalf);
                m_pLoader->FillPolygonI(pTarget, pGpBrush, pPoints, nCount, c_nFillAlternate);
                m_pLoader->DeleteBrush(pGpBrush);
            }
        }
        if (T > 0)
        {
            QKVGpPen* pPen = CreateGdiPlusPen(T, pStroke, rcBounds);
            if (pPen)
            {
                SetModes(c_nSmoothingHighQuality, T % 2 == 0 ? c_nPixelOffsetHalf : c_nPixelOffsetDefault);
                m_pLoader->DrawPolygonI(pTarget, pPen, pPoints, nCount);
                m_pLoader->DeletePen(pPen);
            }
        }
    });
    EndShape();
}

// Draws a path with GDI+ (anti-aliased, filled then stroked), or with plain GDI where GDI+ is missing.
void CQKVMarkupGdiPlusDeviceContext::DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness,
                                              CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    int T = pStroke ? nThickness : 0;
    BOOL bOpaque = IsOpaqueBrush(pFill) && IsOpaqueBrush(pStroke);
    RECT rcReach = pGeometry ? Inflated(pGeometry->GetBounds(), StrokeReach(T)) : RECT{0, 0, 0, 0};
    QKVGpGraphics* pGraphics = NULL;
    if (pGeometry && !BeginShape(rcReach, &pGraphics, bOpaque))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::DrawPath(pGeometry, nThickness, pStroke, pFill);
        return;
    }
    if (pGeometry->GetPointCount() <= 0)
    {
        EndShape();
        return;
    }
    const RECT& rcBounds = pGeometry->GetBounds();
    std::string strKey = ShapeKey(CShapes::kindPath, pStroke, pFill);
    CShapes::Append(strKey, nThickness);
    CShapes::Append(strKey, pGeometry->GetDrawingHint());
    CShapes::Append(strKey, rcBounds);
    CShapes::Append(strKey, pGeometry->GetPointCount());
    strKey.append((const char*)pGeometry->GetPoints(), sizeof(MARKUP_POINTF) * (size_t)pGeometry->GetPointCount());
    strKey.append((const char*)pGeometry->GetTypes(), (size_t)pGeometry->GetPointCount());
    DrawShape(strKey, rcReach, bOpaque, [&](QKVGpGraphics* pTarget) {
        QKVGpPath* pPath = NULL;
        m_pLoader->CreatePath2((const QKV_GP_POINTF*)pGeometry->GetPoints(), pGeometry->GetTypes(),
                               pGeometry->GetPointCount(), c_nFillAlternate, &pPath);
        if (pPath == NULL)
            return;
        if (pFill)
        {
            SetModes(c_nSmoothingHighQuality, c_nPixelOffsetHalf);
            QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pFill, rcBounds);
            if (pGpBrush)
            {
                m_pLoader->FillPath(pTarget, pGpBrush, pPath);
                m_pLoader->DeleteBrush(pGpBrush);
            }
        }
        if (nThickness > 0 && pStroke)
        {
            int nHint = pGeometry->GetDrawingHint();
            int nPixelOffset = nHint ? nHint : c_nPixelOffsetHalf;
            // Where a unit is a pixel, the half-pixel offset is made a translation by half a unit, which
            // gives the same pixels: Wine's GDI+ ignores the mode, and there a 1-pixel outline on half-pixel
            // coordinates (a rounded border's) lands one pixel right of and below its place.
            BOOL bHalf = nPixelOffset == c_nPixelOffsetHalf && m_szWindowExt.cx == m_szViewportExt.cx &&
                         m_szWindowExt.cy == m_szViewportExt.cy;
            SetModes(c_nSmoothingHighQuality, bHalf ? c_nPixelOffsetDefault : nPixelOffset);
            QKVGpPen* pPen = CreateGdiPlusPen(nThickness, pStroke, rcBounds);
            if (pPen)
            {
                if (bHalf)
                    m_pLoader->TranslateWorldTransform(pTarget, -0.5f, -0.5f);
                m_pLoader->DrawPath(pTarget, pPen, pPath);
                if (bHalf)
                    m_pLoader->TranslateWorldTransform(pTarget, 0.5f, 0.5f);
                m_pLoader->DeletePen(pPen);
            }
        }
        m_pLoader->DeletePath(pPath);
    });
    EndShape();
}
