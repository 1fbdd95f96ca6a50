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
// Device context

CQKVMarkupGdiPlusDeviceContext::CQKVMarkupGdiPlusDeviceContext(HDC hdcOutput, HDC hdcAttribute)
    : CQKVMarkupDeviceContext(hdcOutput, hdcAttribute), m_pLoader(QKVGetMarkupGdiPlusLoader()), m_pGraphics(NULL),
      m_bOnDC(FALSE), m_pLayer(NULL), m_hdcLayer(NULL), m_hLayerBitmap(NULL), m_hLayerOld(NULL), m_pLayerBits(NULL),
      m_szLayer{0, 0}, m_rcShape{0, 0, 0, 0}, m_ptMoved{0, 0}, m_ptApplied{0, 0}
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
    // layer is blended at the DC's origin whatever it is.
    if (!IsLayered() && (m_szWindowExt.cx != m_szViewportExt.cx || m_szWindowExt.cy != m_szViewportExt.cy))
        DropGraphics();
    m_ptMoved.x += pt.x;
    m_ptMoved.y += pt.y;
}

void CQKVMarkupGdiPlusDeviceContext::IntersectClipRect(LPCRECT lpRect)
{
    CQKVMarkupDeviceContext::IntersectClipRect(lpRect);
    if (!IsLayered())
        DropGraphics();
}

void CQKVMarkupGdiPlusDeviceContext::RestoreClipRegion(HRGN hRgn)
{
    CQKVMarkupDeviceContext::RestoreClipRegion(hRgn);
    if (hRgn != NULL && !IsLayered())
        DropGraphics();
}

HDC CQKVMarkupGdiPlusDeviceContext::GetDC()
{
    if (!IsLayered())
        DropGraphics();
    return CQKVMarkupDeviceContext::GetDC();
}

DWORD AFX_CDECL CQKVMarkupGdiPlusDeviceContext::ToArgb(DWORD clr)
{
    return (clr & 0xFF00FF00) | ((clr & 0xFF) << 16) | ((clr >> 16) & 0xFF);
}

BOOL CQKVMarkupGdiPlusDeviceContext::CreateLayer(int cx, int cy)
{
    // Printers, metafiles, mirrored DCs and DCs whose units are not pixels keep GDI+ on the DC.
    if (m_hdcOutput != m_hdcAttribute || ::GetDeviceCaps(m_hdcOutput, TECHNOLOGY) != DT_RASDISPLAY ||
        ::GetMapMode(m_hdcOutput) != MM_TEXT || ::GetGraphicsMode(m_hdcOutput) != GM_COMPATIBLE ||
        ::GetLayout(m_hdcOutput) != 0)
        return FALSE;
    LPBYTE pBits = NULL;
    m_hLayerBitmap = Create32BitDIBSection(NULL, cx, cy, &pBits);
    m_hdcLayer = m_hLayerBitmap ? ::CreateCompatibleDC(m_hdcOutput) : NULL;
    // The section's rows run upwards: GDI+ starts at the top one and steps back.
    m_pLayerBits = (DWORD*)pBits;
    BYTE* pTopRow = pBits + (size_t)(cy - 1) * cx * 4;
    if (m_hdcLayer == NULL || pBits == NULL ||
        m_pLoader->CreateBitmapFromScan0(cx, cy, -cx * 4, c_nFormat32bppPARGB, pTopRow, &m_pLayer) != 0 ||
        m_pLayer == NULL || m_pLoader->GetImageGraphicsContext(m_pLayer, &m_pGraphics) != 0 || m_pGraphics == NULL)
    {
        m_pGraphics = NULL;
        DropLayer();
        return FALSE;
    }
    m_hLayerOld = ::SelectObject(m_hdcLayer, m_hLayerBitmap);
    m_szLayer.cx = cx;
    m_szLayer.cy = cy;
    m_pLoader->SetPageUnit(m_pGraphics, c_nUnitPixel);
    return TRUE;
}

void CQKVMarkupGdiPlusDeviceContext::DropLayer()
{
    if (m_pLayer)
        m_pLoader->DisposeImage(m_pLayer);
    if (m_hdcLayer)
    {
        if (m_hLayerOld)
            ::SelectObject(m_hdcLayer, m_hLayerOld);
        ::DeleteDC(m_hdcLayer);
    }
    if (m_hLayerBitmap)
        ::DeleteObject(m_hLayerBitmap);
    m_pLayer = NULL;
    m_hdcLayer = NULL;
    m_hLayerBitmap = NULL;
    m_hLayerOld = NULL;
    m_pLayerBits = NULL;
    m_szLayer.cx = m_szLayer.cy = 0;
}

// Starts drawing one shape with GDI+: on a device context directly, or into the shared off-screen layer
// cut to the visible part of the shape, which is grown in steps so one paint makes few layers. Returns
// FALSE when nothing of the shape is visible.
BOOL CQKVMarkupGdiPlusDeviceContext::BeginShape(const RECT& rcBounds, QKVGpGraphics** ppGraphics)
{
    *ppGraphics = NULL;
    if (!m_pLoader->IsAvailable() || m_hdcOutput == NULL)
        return TRUE;
    ::SetRectEmpty(&m_rcShape);
    if (!m_bOnDC)
    {
        // Only the visible part of the shape is drawn and blended.
        RECT rcClip;
        if (::GetClipBox(m_hdcOutput, &rcClip) == ERROR || !::IntersectRect(&m_rcShape, &rcBounds, &rcClip))
            return FALSE;
        int cx = m_rcShape.right - m_rcShape.left, cy = m_rcShape.bottom - m_rcShape.top;
        if (m_pLayer == NULL || cx > m_szLayer.cx || cy > m_szLayer.cy)
        {
            // Grown in steps, so that a paint of growing shapes makes few layers.
            cx = std::max(cx, (int)m_szLayer.cx) + 64;
            cy = std::max(cy, (int)m_szLayer.cy) + 64;
            DropGraphics();
            if (!CreateLayer(cx, cy))
                m_bOnDC = TRUE;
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
    }
    if (m_pLayer)
    {
        // A clear (transparent) area with the shape's top-left corner at the layer's.
        int cx = m_rcShape.right - m_rcShape.left;
        for (int y = 0; y < m_rcShape.bottom - m_rcShape.top; y++)
            memset(m_pLayerBits + (size_t)(m_szLayer.cy - 1 - y) * m_szLayer.cx, 0, (size_t)cx * 4);
        m_pLoader->ResetWorldTransform(m_pGraphics);
        m_pLoader->TranslateWorldTransform(m_pGraphics, (float)-m_rcShape.left, (float)-m_rcShape.top);
    }
    else if (m_ptMoved.x != m_ptApplied.x || m_ptMoved.y != m_ptApplied.y)
    {
        m_pLoader->ResetWorldTransform(m_pGraphics);
        m_pLoader->TranslateWorldTransform(m_pGraphics, (float)m_ptMoved.x, (float)m_ptMoved.y);
        m_ptApplied = m_ptMoved;
    }
    // Each call starts from the same modes, whatever the call before set.
    m_pLoader->SetSmoothingMode(m_pGraphics, c_nSmoothingHighQuality);
    m_pLoader->SetPixelOffsetMode(m_pGraphics, c_nPixelOffsetHalf);
    *ppGraphics = m_pGraphics;
    return TRUE;
}

void CQKVMarkupGdiPlusDeviceContext::EndShape()
{
    if (m_pLayer == NULL || ::IsRectEmpty(&m_rcShape))
        return;
    int cx = m_rcShape.right - m_rcShape.left, cy = m_rcShape.bottom - m_rcShape.top;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(m_hdcOutput, m_rcShape.left, m_rcShape.top, cx, cy, m_hdcLayer, 0, 0, cx, cy, blend);
}

void CQKVMarkupGdiPlusDeviceContext::DropGraphics()
{
    if (m_pGraphics)
        m_pLoader->DeleteGraphics(m_pGraphics);
    m_pGraphics = NULL;
    DropLayer();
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
    struct CStop
    {
        DWORD clr;
        double dOffset;
        int nIndex;
    };
    std::vector<CStop> stops((size_t)nStops);
    for (int i = 0; i < nStops; i++)
        stops[i] = {ToArgb(pStops->GetItem(i)->GetColor()), pStops->GetItem(i)->GetOffset(), i};
    std::sort(stops.begin(), stops.end(), [](const CStop& a, const CStop& b) {
        return a.dOffset != b.dOffset ? a.dOffset < b.dOffset : a.nIndex < b.nIndex;
    });
    CQKVMarkupPoint* pStart = pGradient->GetStartPoint();
    CQKVMarkupPoint* pEnd = pGradient->GetEndPoint();
    float w = (float)rc.right - (float)rc.left, h = (float)rc.bottom - (float)rc.top;
    QKV_GP_POINTF pt1 = {(float)rc.left + w * (float)(pStart ? pStart->x : 0.0),
                         (float)rc.top + h * (float)(pStart ? pStart->y : 0.0)};
    QKV_GP_POINTF pt2 = {(float)rc.left + w * (float)(pEnd ? pEnd->x : 1.0),
                         (float)rc.top + h * (float)(pEnd ? pEnd->y : 1.0)};
    if (m_pLoader->CreateLineBrush(&pt1, &pt2, stops.front().clr, stops.back().clr, c_nWrapTileFlipXY, &pResult) != 0)
        return NULL;
    // Flat in the first colour before the first stop and in the last after the last.
    std::vector<DWORD> colors;
    std::vector<float> positions;
    colors.push_back(stops.front().clr);
    positions.push_back(0.0f);
    for (const CStop& stop : stops)
    {
        colors.push_back(stop.clr);
        positions.push_back((float)stop.dOffset);
    }
    colors.push_back(stops.back().clr);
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

void CQKVMarkupGdiPlusDeviceContext::FillRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush)
{
    RECT rc = {nLeft, nTop, nRight, nBottom};
    QKVGpGraphics* pGraphics = NULL;
    if (!IsOpaqueBrush(pBrush) && !BeginShape(rc, &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::FillRectangle(nLeft, nTop, nRight, nBottom, pBrush);
        return;
    }
    QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pBrush, rc);
    if (pGpBrush)
    {
        m_pLoader->SetSmoothingMode(pGraphics, c_nSmoothingHighSpeed);
        m_pLoader->SetPixelOffsetMode(pGraphics, c_nPixelOffsetHalf);
        m_pLoader->FillRectangleI(pGraphics, pGpBrush, nLeft, nTop, nRight - nLeft, nBottom - nTop);
        m_pLoader->DeleteBrush(pGpBrush);
    }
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
        CQKVMarkupDeviceContext::DrawRectangle(nLeft, nTop, nRight, nBottom, pBrush, pThickness);
        return;
    }
    m_pLoader->SetSmoothingMode(pGraphics, c_nSmoothingHighSpeed);
    QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pBrush, rc);
    if (pGpBrush)
    {
        // Strips that do not overlap: translucent corners are not darker, one gradient spans them all.
        int l = pThickness->left, t = pThickness->top, r = pThickness->right, b = pThickness->bottom;
        int w = nRight - nLeft, h = nBottom - nTop;
        if (l > 0)
            m_pLoader->FillRectangleI(pGraphics, pGpBrush, nLeft, nTop, l, h);
        if (r > 0)
            m_pLoader->FillRectangleI(pGraphics, pGpBrush, nRight - r, nTop, r, h);
        if (t > 0)
            m_pLoader->FillRectangleI(pGraphics, pGpBrush, nLeft + l, nTop, w - l - r, t);
        if (b > 0)
            m_pLoader->FillRectangleI(pGraphics, pGpBrush, nLeft + l, nBottom - b, w - l - r, b);
        m_pLoader->DeleteBrush(pGpBrush);
    }
    EndShape();
}

// An antialiased ellipse filling the rectangle, fill first and outline over it, both inset by half the
// stroke so that the outline stays inside. Falls back to the GDI drawing when GDI+ gives no graphics.
void CQKVMarkupGdiPlusDeviceContext::DrawEllipse(int nLeft, int nTop, int nRight, int nBottom, int nThickness,
                                                 CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    RECT rc = {nLeft, nTop, nRight, nBottom};
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(Inflated(rc, 1), &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::DrawEllipse(nLeft, nTop, nRight, nBottom, nThickness, pStroke, pFill);
        return;
    }
    int T = pStroke ? nThickness : 0;
    m_pLoader->SetSmoothingMode(pGraphics, c_nSmoothingHighQuality);
    m_pLoader->SetPixelOffsetMode(pGraphics, c_nPixelOffsetHalf);
    // Inset by half the stroke, so that the outline stays inside the rectangle.
    float x = nLeft + T / 2.0f, y = nTop + T / 2.0f;
    float cx = (float)(nRight - nLeft) - T, cy = (float)(nBottom - nTop) - T;
    if (pFill)
    {
        QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pFill, rc);
        if (pGpBrush)
        {
            m_pLoader->FillEllipse(pGraphics, pGpBrush, x, y, cx, cy);
            m_pLoader->DeleteBrush(pGpBrush);
        }
    }
    if (T > 0)
    {
        QKVGpPen* pPen = CreateGdiPlusPen(T, pStroke, rc);
        if (pPen)
        {
            m_pLoader->DrawEllipse(pGraphics, pPen, x, y, cx, cy);
            m_pLoader->DeletePen(pPen);
        }
    }
    EndShape();
}

void CQKVMarkupGdiPlusDeviceContext::DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke)
{
    POINT points[] = {{x1, y1}, {x2, y2}};
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(Inflated(GetPointsBounds(points, 2), StrokeReach(nThickness)), &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::DrawLine(x1, y1, x2, y2, nThickness, pStroke);
        return;
    }
    // Straight lines on whole pixels, slanted ones anti-aliased; odd widths centred on pixels.
    m_pLoader->SetSmoothingMode(pGraphics, x1 == x2 || y1 == y2 ? c_nSmoothingHighSpeed : c_nSmoothingHighQuality);
    m_pLoader->SetPixelOffsetMode(pGraphics, nThickness % 2 == 0 ? c_nPixelOffsetHalf : c_nPixelOffsetDefault);
    RECT rc = {x1, y1, x2, y2};
    QKVGpPen* pPen = CreateGdiPlusPen(nThickness, pStroke, rc);
    if (pPen)
    {
        m_pLoader->DrawLineI(pGraphics, pPen, x1, y1, x2, y2);
        m_pLoader->DeletePen(pPen);
    }
    EndShape();
}

void CQKVMarkupGdiPlusDeviceContext::Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke)
{
    RECT rcBounds = GetPointsBounds(pPoints, nCount);
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(Inflated(rcBounds, StrokeReach(nThickness)), &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::Polyline(pPoints, nCount, nThickness, pStroke);
        return;
    }
    m_pLoader->SetSmoothingMode(pGraphics, c_nSmoothingHighQuality);
    m_pLoader->SetPixelOffsetMode(pGraphics, nThickness % 2 == 0 ? c_nPixelOffsetHalf : c_nPixelOffsetDefault);
    QKVGpPen* pPen = CreateGdiPlusPen(nThickness, pStroke, rcBounds);
    if (pPen)
    {
        m_pLoader->DrawLinesI(pGraphics, pPen, pPoints, nCount);
        m_pLoader->DeletePen(pPen);
    }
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
    QKVGpGraphics* pGraphics = NULL;
    if (!BeginShape(Inflated(rcBounds, StrokeReach(T)), &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::Polygon(pPoints, nCount, nThickness, pStroke, pFill);
        return;
    }
    m_pLoader->SetSmoothingMode(pGraphics, c_nSmoothingHighQuality);
    if (pFill)
    {
        QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pFill, rcBounds);
        if (pGpBrush)
        {
            m_pLoader->SetPixelOffsetMode(pGraphics, c_nPixelOffsetHalf);
            m_pLoader->FillPolygonI(pGraphics, pGpBrush, pPoints, nCount, c_nFillAlternate);
            m_pLoader->DeleteBrush(pGpBrush);
        }
    }
    if (T > 0)
    {
        QKVGpPen* pPen = CreateGdiPlusPen(T, pStroke, rcBounds);
        if (pPen)
        {
            m_pLoader->SetPixelOffsetMode(pGraphics, T % 2 == 0 ? c_nPixelOffsetHalf : c_nPixelOffsetDefault);
            m_pLoader->DrawPolygonI(pGraphics, pPen, pPoints, nCount);
            m_pLoader->DeletePen(pPen);
        }
    }
    EndShape();
}

// Draws a path with GDI+ (anti-aliased, filled then stroked), or with plain GDI where GDI+ is missing.
void CQKVMarkupGdiPlusDeviceContext::DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness,
                                              CQKVMarkupBrush* pStroke, CQKVMarkupBrush* pFill)
{
    int T = pStroke ? nThickness : 0;
    QKVGpGraphics* pGraphics = NULL;
    if (pGeometry && !BeginShape(Inflated(pGeometry->GetBounds(), StrokeReach(T)), &pGraphics))
        return;
    if (pGraphics == NULL)
    {
        CQKVMarkupDeviceContext::DrawPath(pGeometry, nThickness, pStroke, pFill);
        return;
    }
    m_pLoader->SetSmoothingMode(pGraphics, c_nSmoothingHighQuality);
    QKVGpPath* pPath = NULL;
    if (pGeometry->GetPointCount() > 0)
        m_pLoader->CreatePath2((const QKV_GP_POINTF*)pGeometry->GetPoints(), pGeometry->GetTypes(),
                               pGeometry->GetPointCount(), c_nFillAlternate, &pPath);
    if (pPath)
    {
        const RECT& rcBounds = pGeometry->GetBounds();
        if (pFill)
        {
            m_pLoader->SetPixelOffsetMode(pGraphics, c_nPixelOffsetHalf);
            QKVGpBrush* pGpBrush = CreateGdiPlusBrush(pFill, rcBounds);
            if (pGpBrush)
            {
                m_pLoader->FillPath(pGraphics, pGpBrush, pPath);
                m_pLoader->DeleteBrush(pGpBrush);
            }
        }
        if (nThickness > 0 && pStroke)
        {
            int nHint = pGeometry->GetDrawingHint();
            m_pLoader->SetPixelOffsetMode(pGraphics, nHint ? nHint : c_nPixelOffsetHalf);
            QKVGpPen* pPen = CreateGdiPlusPen(nThickness, pStroke, rcBounds);
            if (pPen)
            {
                m_pLoader->DrawPath(pGraphics, pPen, pPath);
                m_pLoader->DeletePen(pPen);
            }
        }
        m_pLoader->DeletePath(pPath);
    }
    EndShape();
}
