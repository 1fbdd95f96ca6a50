// GDI+ drawing for markup: a process-wide loader of "GdiPlus.dll" (loaded at run time, never linked) and
// a device context that draws shapes, translucent and gradient rectangles and paths through it,
// anti-aliased and with alpha. Without GDI+, or where it cannot draw on a DC, every operation is the
// GDI one of CQKVMarkupDeviceContext with the same arguments.
#pragma once

#include <framework/Core.h>

#include "markup/QKVMarkupDeviceContext.h"

// The handful of GDI+ flat-interface types these calls need: objects stay opaque.
struct QKVGpGraphics;
struct QKVGpBrush;
struct QKVGpPen;
struct QKVGpPath;
struct QKVGpBitmap;
struct QKV_GP_POINTF
{
    float X;
    float Y;
};

class CQKVMarkupGdiPlusLoader
{
public:
    // The entry points, in table order.
    enum
    {
        procStartup,
        procShutdown,
        procSetPixelOffsetMode,
        procSetPageUnit,
        procSetSmoothingMode,
        procSetLinePresetBlend,
        procCreateFromHDC2,
        procCreateFromHDC,
        procCreatePath2,
        procCreateSolidFill,
        procCreateLineBrush,
        procCreatePen1,
        procCreatePen2,
        procDeleteGraphics,
        procDeleteBrush,
        procDeletePen,
        procDeletePath,
        procDrawEllipse,
        procDrawLinesI,
        procDrawPolygonI,
        procDrawPath,
        procDrawLineI,
        procFillEllipse,
        procFillPolygonI,
        procFillRectangleI,
        procFillPath,
        procResetWorldTransform,
        procTranslateWorldTransform,
        procCreateBitmapFromScan0,
        procGetImageGraphicsContext,
        procDisposeImage,
        procCount
    };

    // TRUE adds a holder (the first loads the library and starts GDI+), FALSE drops one (the last shuts
    // GDI+ down and frees the library).
    void Reference(BOOL bAdd);
    // GDI+ is started and every entry point exists.
    BOOL IsAvailable() const { return m_nToken != 0; }
    int GetReferenceCount() const { return m_nRefs; }
    // The address of an entry point, looked up on first use; NULL when the library lacks it.
    FARPROC GetProc(int nProc);
    static LPCSTR AFX_CDECL GetProcName(int nProc);

    // The calls, forwarding to the flat interface (status 0 is success; any other a failure).
    int SetPixelOffsetMode(QKVGpGraphics* pGraphics, int nMode);
    int SetPageUnit(QKVGpGraphics* pGraphics, int nUnit);
    int SetSmoothingMode(QKVGpGraphics* pGraphics, int nMode);
    int SetLinePresetBlend(QKVGpBrush* pBrush, const DWORD* pColors, const float* pPositions, int nCount);
    int CreateFromHDC2(HDC hDC, HANDLE hDevice, QKVGpGraphics** ppGraphics);
    int CreateFromHDC(HDC hDC, QKVGpGraphics** ppGraphics);
    int CreatePath2(const QKV_GP_POINTF* pPoints, const BYTE* pTypes, int nCount, int nFillMode, QKVGpPath** ppPath);
    int CreateSolidFill(DWORD clrArgb, QKVGpBrush** ppBrush);
    int CreateLineBrush(const QKV_GP_POINTF* pt1, const QKV_GP_POINTF* pt2, DWORD clr1, DWORD clr2, int nWrap,
                        QKVGpBrush** ppBrush);
    int CreatePen1(DWORD clrArgb, float fWidth, int nUnit, QKVGpPen** ppPen);
    int CreatePen2(QKVGpBrush* pBrush, float fWidth, int nUnit, QKVGpPen** ppPen);
    int DeleteGraphics(QKVGpGraphics* pGraphics);
    int DeleteBrush(QKVGpBrush* pBrush);
    int DeletePen(QKVGpPen* pPen);
    int DeletePath(QKVGpPath* pPath);
    int DrawEllipse(QKVGpGraphics* pGraphics, QKVGpPen* pPen, float x, float y, float cx, float cy);
    int DrawLinesI(QKVGpGraphics* pGraphics, QKVGpPen* pPen, const POINT* pPoints, int nCount);
    int DrawPolygonI(QKVGpGraphics* pGraphics, QKVGpPen* pPen, const POINT* pPoints, int nCount);
    int DrawPath(QKVGpGraphics* pGraphics, QKVGpPen* pPen, QKVGpPath* pPath);
    int DrawLineI(QKVGpGraphics* pGraphics, QKVGpPen* pPen, int x1, int y1, int x2, int y2);
    int FillEllipse(QKVGpGraphics* pGraphics, QKVGpBrush* pBrush, float x, float y, float cx, float cy);
    int FillPolygonI(QKVGpGraphics* pGraphics, QKVGpBrush* pBrush, const POINT* pPoints, int nCount, int nFillMode);
    int FillRectangleI(QKVGpGraphics* pGraphics, QKVGpBrush* pBrush, int x, int y, int cx, int cy);
    int FillPath(QKVGpGraphics* pGraphics, QKVGpBrush* pBrush, QKVGpPath* pPath);
    int ResetWorldTransform(QKVGpGraphics* pGraphics);
    int TranslateWorldTransform(QKVGpGraphics* pGraphics, float dx, float dy);
    int CreateBitmapFromScan0(int cx, int cy, int nStride, int nFormat, BYTE* pScan0, QKVGpBitmap** ppBitmap);
    int GetImageGraphicsContext(QKVGpBitmap* pBitmap, QKVGpGraphics** ppGraphics);
    int DisposeImage(QKVGpBitmap* pBitmap);

    HMODULE m_hModule;
    ULONG_PTR m_nToken;
    int m_nRefs;
    FARPROC m_procs[procCount];
};

// The process-wide loader (user-interface thread only).
CQKVMarkupGdiPlusLoader* AFX_CDECL QKVGetMarkupGdiPlusLoader();

// One GDI+ graphics object serves a whole paint (the life of the device context): made at the first call
// that needs it and released at the end. A move of the origin becomes a translation of the graphics; a
// change of the clip region, or the DC handed out for drawing of its own, makes it again at the next call.
// Where the DC maps logical units to pixels one to one, the graphics draws into a layer of its own (a 32-bit
// bitmap of premultiplied pixels) and each shape's area of the layer is then blended onto the DC with
// ::AlphaBlend, under the DC's origin and clip region. That is what GDI+ on a DC does itself, but a call of
// GDI+ on a DC costs several times more (Wine's: 0.3-0.6 ms a shape against 0.05-0.1 ms on a bitmap).
class CQKVMarkupGdiPlusDeviceContext : public CQKVMarkupDeviceContext
{
public:
    CQKVMarkupGdiPlusDeviceContext(HDC hdcOutput, HDC hdcAttribute);
    virtual ~CQKVMarkupGdiPlusDeviceContext();

    virtual void OffsetViewportOrg(POINT pt) override;
    virtual void IntersectClipRect(LPCRECT lpRect) override;
    virtual void RestoreClipRegion(HRGN hRgn) override;
    virtual HDC GetDC() override;

    virtual void DrawEllipse(int nLeft, int nTop, int nRight, int nBottom, int nThickness, CQKVMarkupBrush* pStroke,
                             CQKVMarkupBrush* pFill) override;
    virtual void DrawRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush,
                               const CQKVMarkupThickness* pThickness) override;
    // Opaque solid colours stay GDI; gradients and translucent colours go through GDI+.
    virtual void FillRectangle(int nLeft, int nTop, int nRight, int nBottom, CQKVMarkupBrush* pBrush) override;
    virtual void DrawLine(int x1, int y1, int x2, int y2, int nThickness, CQKVMarkupBrush* pStroke) override;
    virtual void Polyline(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke) override;
    virtual void Polygon(const POINT* pPoints, int nCount, int nThickness, CQKVMarkupBrush* pStroke,
                         CQKVMarkupBrush* pFill) override;
    virtual void DrawPath(const CQKVMarkupPathGeometry* pGeometry, int nThickness, CQKVMarkupBrush* pStroke,
                          CQKVMarkupBrush* pFill) override;

    // Gets GDI+ ready for a shape that stays inside rcBounds (logical units): *ppGraphics gets the paint's
    // graphics (pixel units, high quality, half-pixel offset), NULL where GDI+ cannot draw (the caller
    // draws with GDI). FALSE when nothing of the shape can show. A shape drawn ends with EndShape.
    BOOL BeginShape(const RECT& rcBounds, QKVGpGraphics** ppGraphics);
    void EndShape();
    // Releases the graphics and its layer; the next BeginShape makes a new one for the DC as it is then.
    void DropGraphics();
    // The graphics draws into a layer blended onto the DC rather than through the DC.
    BOOL IsLayered() const { return m_pLayer != NULL; }
    // NULL, a solid brush without colour, or one of alpha 255.
    static BOOL AFX_CDECL IsOpaqueBrush(CQKVMarkupBrush* pBrush);
    static RECT AFX_CDECL GetPointsBounds(const POINT* pPoints, int nCount);
    // A solid or gradient brush spanning the rectangle, NULL for anything else.
    QKVGpBrush* CreateGdiPlusBrush(CQKVMarkupBrush* pBrush, const RECT& rc);
    QKVGpPen* CreateGdiPlusPen(int nThickness, CQKVMarkupBrush* pBrush, const RECT& rc);
    // 0xAABBGGRR to 0xAARRGGBB.
    static DWORD AFX_CDECL ToArgb(DWORD clr);

protected:
    // A graphics on a layer of cx by cy pixels; FALSE where the DC needs GDI+ on the DC itself.
    BOOL CreateLayer(int cx, int cy);
    void DropLayer();

    CQKVMarkupGdiPlusLoader* m_pLoader;
    QKVGpGraphics* m_pGraphics;
    BOOL m_bOnDC;             // the graphics draws through the DC (no layer for it)
    QKVGpBitmap* m_pLayer;    // the GDI+ bitmap over m_pLayerBits that m_pGraphics draws into
    HDC m_hdcLayer;
    HBITMAP m_hLayerBitmap;
    HGDIOBJ m_hLayerOld;
    DWORD* m_pLayerBits;      // bottom-up rows of m_szLayer.cx pixels
    SIZE m_szLayer;
    RECT m_rcShape;           // the layer's area (logical units of the DC) of the shape being drawn
    POINT m_ptMoved;     // the origin's move since the graphics was made, in logical units
    POINT m_ptApplied;   // the translation the graphics has
};
