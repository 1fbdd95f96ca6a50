// GDI+ drawing for markup: a process-wide loader of "GdiPlus.dll" (loaded at run time, never linked) and
// a device context that draws shapes, translucent and gradient rectangles and paths through it,
// anti-aliased and with alpha. Without GDI+, or where it cannot draw on a DC, every operation is the
// GDI one of CQKVMarkupDeviceContext with the same arguments.
#pragma once

#include <framework/Core.h>

#include "markup/QKVMarkupDeviceContext.h"
#include "markup/QKVMarkupGdiPlusShapeCache.h"

#include <string>
#include <vector>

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

// An off-screen layer: a 32-bit section of premultiplied pixels (rows bottom-up), a memory DC holding it,
// the GDI+ bitmap over the same pixels and a graphics drawing into it. All zero when there is none. A
// layer that shapes are drawn into may own the pixels of shapes drawn before (pShapes) and a second layer
// of its size (pScratch) that a shape is drawn into, on its own, for them; both go with it.
struct CQKVMarkupGdiPlusLayer
{
    CQKVMarkupGdiPlusShapeCache* pShapes;
    CQKVMarkupGdiPlusLayer* pScratch;
    QKVGpBitmap* pBitmap;
    QKVGpGraphics* pGraphics;
    HDC hdc;
    HBITMAP hBitmap;
    HGDIOBJ hOld;
    DWORD* pBits;
    SIZE sz;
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

    // Layers outlive the paint that made them: one kept aside is handed to the next paint that fits in it,
    // so that a paint neither makes a section nor touches fresh memory. A layer given back is transparent.
    // TakeLayer answers FALSE (and an empty layer) when none can be made.
    BOOL TakeLayer(int cx, int cy, CQKVMarkupGdiPlusLayer* pLayer);
    // A new transparent layer of that size; FALSE (and an empty layer) when none can be made.
    BOOL CreateLayer(int cx, int cy, CQKVMarkupGdiPlusLayer* pLayer);
    void KeepLayer(CQKVMarkupGdiPlusLayer* pLayer);
    void DestroyLayer(CQKVMarkupGdiPlusLayer* pLayer);

    HMODULE m_hModule;
    ULONG_PTR m_nToken;
    int m_nRefs;
    FARPROC m_procs[procCount];
    CQKVMarkupGdiPlusLayer m_spareLayer;
    // Every shape is drawn by GDI+, none copied from the pixels of one drawn before (for comparisons).
    BOOL m_bNoShapeTiles;
};

// The process-wide loader (user-interface thread only).
CQKVMarkupGdiPlusLoader* AFX_CDECL QKVGetMarkupGdiPlusLoader();

// One GDI+ graphics object serves a whole paint (the life of the device context): made at the first call
// that needs it and released at the end. A move of the origin becomes a translation of the graphics; a
// change of the clip region, or the DC handed out for drawing of its own, makes it again at the next call.
// Where the DC maps logical units to pixels one to one, the graphics draws into a layer instead (a 32-bit
// bitmap of premultiplied pixels laid over the DC's pixels) and what was drawn there is blended onto the DC
// under its clip region, with ::AlphaBlend or, into a 32-bit section, with its arithmetic by hand. That is
// what GDI+ on a DC does itself, but a call of GDI+ on a DC costs several times more (Wine's: 0.3-0.6 ms a
// shape against 0.05-0.1 ms on a bitmap). Shapes gather in the layer and are blended together
// (premultiplied source-over composes): before the clip region changes, before GDI draws over them (text,
// opaque rectangles, the DC handed out), before a translucent shape over them (blending it in the layer
// would round differently) and at the end of the paint; while the DC is handed out, each at once. A shape drawn a second time the same way, moved by
// whole pixels to where the same floating-point steps give the same pixels, is drawn on its own into a
// scratch layer and its pixels kept with the layer; from then on it is copied, not drawn.
class CQKVMarkupGdiPlusDeviceContext : public CQKVMarkupDeviceContext
{
public:
    CQKVMarkupGdiPlusDeviceContext(HDC hdcOutput, HDC hdcAttribute);
    virtual ~CQKVMarkupGdiPlusDeviceContext();

    virtual void OffsetViewportOrg(POINT pt) override;
    virtual void IntersectClipRect(LPCRECT lpRect) override;
    virtual void RestoreClipRegion(HRGN hRgn) override;
    // While the DC is handed out, its holder draws on it between shapes: each shape is blended as soon as
    // it is drawn, so that everything lands in the order it was asked for.
    virtual HDC GetDC() override;
    virtual void ReleaseDC(HDC hDC) override;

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
    virtual void DrawString(LPCWSTR lpszText, int nCount, LPCRECT lpRect, const int* pnDx = NULL) override;

    // Gets GDI+ ready for a shape that stays inside rcBounds (logical units): *ppGraphics gets the paint's
    // graphics (pixel units), NULL where GDI+ cannot draw (the caller draws with GDI). FALSE when nothing of
    // the shape can show. bOpaque: every brush of the shape is opaque, so it may go over shapes not yet
    // blended. A shape drawn ends with EndShape.
    BOOL BeginShape(const RECT& rcBounds, QKVGpGraphics** ppGraphics, BOOL bOpaque = FALSE);
    void EndShape();
    // Blends what the layer holds onto the DC and clears it.
    void Flush();
    // Releases the graphics and its layer (after blending what it holds); the next BeginShape makes a new
    // one for the DC as it is then.
    void DropGraphics();
    // The graphics draws into a layer blended onto the DC rather than through the DC.
    BOOL IsLayered() const { return m_layer.pBitmap != NULL; }
    // Shapes drawn into the layer and not yet blended: the rectangle around their visible area, in device
    // units.
    const RECT& GetPendingRect() const { return m_rcPending; }
    // NULL, a solid brush without colour, or one of alpha 255.
    static BOOL AFX_CDECL IsOpaqueBrush(CQKVMarkupBrush* pBrush);
    static RECT AFX_CDECL GetPointsBounds(const POINT* pPoints, int nCount);
    // A solid or gradient brush spanning the rectangle, NULL for anything else.
    QKVGpBrush* CreateGdiPlusBrush(CQKVMarkupBrush* pBrush, const RECT& rc);
    QKVGpPen* CreateGdiPlusPen(int nThickness, CQKVMarkupBrush* pBrush, const RECT& rc);
    // Appends a brush as CreateGdiPlusBrush reads it; FALSE for a brush it does not know.
    static BOOL AFX_CDECL AppendBrushKey(std::string& strKey, CQKVMarkupBrush* pBrush);
    // 0xAABBGGRR to 0xAARRGGBB.
    static DWORD AFX_CDECL ToArgb(DWORD clr);
    // Premultiplied source pixels over the destination's (source over), as ::AlphaBlend blends them.
    static void AFX_CDECL BlendRow(const DWORD* pSource, DWORD* pDest, int nCount);

protected:
    // A layer covering the DC's visible area; FALSE where the DC needs GDI+ on the DC itself.
    BOOL PrepareLayer(const RECT& rcDevice);
    // Blends first when the rectangle (logical units) may overlap shapes not yet blended.
    void FlushUnder(const RECT& rc);
    // The modes, set only when they change.
    void SetModes(int nSmoothing, int nPixelOffset);
    // The pending rectangles blended into the DC's 32-bit section; FALSE where the DC holds none.
    BOOL BlendOntoSection();
    // The rectangle (device units) meets shapes not yet blended.
    BOOL IsPending(const RECT& rc) const;
    void AddPending(const RECT& rc);
    // Sets m_bSectionTopDown for the DC's section; FALSE when it cannot tell.
    BOOL FindRowOrder(const DIBSECTION& ds);
    // Draws a shape begun with BeginShape (draw(pGraphics) makes its GDI+ calls), or copies its pixels
    // from a tile when the same drawing (strKey) was kept; rcReach bounds what it draws, in logical units.
    // An empty key draws it.
    template <class F>
    void DrawShape(std::string& strKey, const RECT& rcReach, BOOL bOpaque, F draw);
    // Exchanges the graphics of the layer and of its scratch layer, with the modes each has.
    void SwapScratch();
    // Appends where the span [nFrom, nTo] of layer coordinates lies among the powers of two (shift: the
    // translation of the logical origin): spans that agree get the same floating-point rounding.
    static void AFX_CDECL AppendPlaces(std::string& strKey, int nFrom, int nTo, int nShift);

    CQKVMarkupGdiPlusLoader* m_pLoader;
    QKVGpGraphics* m_pGraphics;
    BOOL m_bOnDC;             // the graphics draws through the DC (no layer for it)
    CQKVMarkupGdiPlusLayer m_layer;
    POINT m_ptLayerOrg;       // the device point under the layer's top-left pixel
    POINT m_ptOrigin;         // the device point of the logical origin (layered: units are pixels)
    BOOL m_bOriginKnown;
    RECT m_rcClip;            // the DC's clip box, device units
    BOOL m_bClipKnown;
    std::vector<RECT> m_clipRects;   // the DC's clip region, device units (when m_bClipRectsKnown)
    BOOL m_bClipRectsKnown;
    HGDIOBJ m_hSection;       // the DC's section whose row order m_bSectionTopDown holds
    BOOL m_bSectionTopDown;
    RECT m_rcPending;         // the layer's pixels to blend (device units): around all of m_pendingRects
    enum { c_nMaxPendingRects = 8 };
    RECT m_pendingRects[c_nMaxPendingRects];   // apart from one another
    int m_nPendingRects;
    RECT m_rcTouched;         // the layer's pixels that shapes may have drawn on (layer units)
    POINT m_ptMoved;     // the origin's move since the graphics was made, in logical units
    POINT m_ptApplied;   // the translation the graphics has
    int m_nSmoothing;    // the modes the graphics has, -1 when not known
    int m_nPixelOffset;
    // The same for the scratch layer's graphics (exchanged with those above while a shape is drawn there).
    QKVGpGraphics* m_pScratchGraphics;
    POINT m_ptScratchApplied;
    int m_nScratchSmoothing;
    int m_nScratchPixelOffset;
    int m_nDCsOut;   // GetDC calls not yet matched by ReleaseDC
};
