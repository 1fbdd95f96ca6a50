// Device contexts and GDI objects: CDC with its separate output and attribute DCs, CPaintDC,
// CClientDC, CWindowDC, and the CGdiObject family (CPen, CBrush, CFont, CBitmap, CRgn, CPalette).
// FromHandle on a handle without a permanent object gives a temporary object that
// AfxDeleteTempMaps deletes at idle without destroying the handle.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/Geometry.h>
#include <framework/String.h>

// A bare declaration is enough because CWnd is used here through pointers, which lets this header
// stay independent of the window header.
class CWnd;
class CDC;

/////////////////////////////////////////////////////////////////////////////
// GDI objects

class CGdiObject : public CObject
{
    DECLARE_DYNCREATE(CGdiObject)
public:
    // Each derived class casts this one untyped handle to its own type without a check, so
    // attaching a brush handle to a CPen compiles and fails later, inside GDI.
    HGDIOBJ m_hObject;

    CGdiObject();
    virtual ~CGdiObject();

    operator HGDIOBJ() const { return this == nullptr ? nullptr : m_hObject; }
    HGDIOBJ GetSafeHandle() const;

    // Gives the object for a handle: the permanent one when attached, else a temporary one.
    static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
    static void PASCAL DeleteTempMap();

    BOOL Attach(HGDIOBJ hObject);
    // The returned handle is no longer tied to this object, so whoever receives it has to take it
    // out of its DCs and delete it.
    HGDIOBJ Detach();
    // GDI expects an object to be out of every DC before it is deleted, so select the previous
    // object back first.
    BOOL DeleteObject();

    // Returns the number of bytes stored, or zero on failure. With a null buffer GDI returns the
    // size needed, which matters for variable-length data such as an extended pen.
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    // The index has to suit the class it is called on, such as WHITE_BRUSH on a CBrush; it is a
    // plain int, so the compiler cannot catch a mismatch.
    BOOL CreateStockObject(int nIndex);
    BOOL UnrealizeObject();
    // Compares handles, not contents: two pens created separately with the same style, width and
    // colour are unequal, while two objects that both hold null are equal.
    BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }

private:
    // A copy would put one handle in two objects, with nothing to tell which of them should delete
    // it.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

class CPen : public CGdiObject
{
    DECLARE_DYNAMIC(CPen)
public:
    // First half of two-step creation: a Create call follows and reports failure through its BOOL,
    // where the other constructors throw.
    CPen() {}
    // The constructing forms throw a resource exception when the pen cannot be made.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    // The style array goes with PS_USERSTYLE and holds alternate dash and gap lengths, so a count
    // of 2 with lengths 10 and 5 gives dashes of 10 separated by gaps of 5.
    CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
         const DWORD* lpStyle = nullptr);

    // Hides the base version that takes an HGDIOBJ, so with STRICT handle types passing a brush
    // handle here is a compile error.
    static CPen* PASCAL FromHandle(HPEN hPen);
    operator HPEN() const { return (HPEN)(this == nullptr ? nullptr : m_hObject); }

    // The width is in logical units, and zero gives a one-pixel line whatever the mapping. GDI
    // draws the dashed and dotted styles solid when the pen is wider than one device unit.
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                   const DWORD* lpStyle = nullptr);
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
    // Another name for the LOGBRUSH form of CreatePen; a change to that overload changes both.
    BOOL ExtCreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                      const DWORD* lpStyle = nullptr)
    {
        return CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
    }
    int GetLogPen(LOGPEN* pLogPen) const;
    int GetExtLogPen(EXTLOGPEN* pLogPen) const;
};

class CBitmap;

class CBrush : public CGdiObject
{
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() {}
    // The constructing forms throw a resource exception when the brush cannot be made.
    explicit CBrush(COLORREF crColor);
    // The index is a hatch style such as HS_CROSS. The gaps between the lines follow the
    // background mode and colour of the DC at drawing time.
    CBrush(int nIndex, COLORREF crColor);
    // Deleting the brush leaves the bitmap alone, so the caller still has to free it. A monochrome
    // pattern takes its two colours from the DC's text and background colours.
    explicit CBrush(CBitmap* pBitmap);

    static CBrush* PASCAL FromHandle(HBRUSH hBrush);
    operator HBRUSH() const { return (HBRUSH)(this == nullptr ? nullptr : m_hObject); }

    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    // A packed DIB is a BITMAPINFO with the pixel data directly after it; nUsage tells whether its
    // colour table holds RGB values or palette indices.
    BOOL CreateDIBPatternBrush(HGLOBAL hPackedDIB, UINT nUsage);
    // HGLOBAL is itself a void pointer, so overload resolution sends a pointer to non-const data
    // to the handle version above. Pass a pointer to const to reach this one.
    BOOL CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage);
    // Takes a COLOR_ index such as COLOR_WINDOW, not a COLORREF.
    BOOL CreateSysColorBrush(int nIndex);
    int GetLogBrush(LOGBRUSH* pLogBrush) const;
};

class CFont : public CGdiObject
{
    DECLARE_DYNAMIC(CFont)
public:
    CFont() {}

    static CFont* PASCAL FromHandle(HFONT hFont);
    operator HFONT() const { return (HFONT)(this == nullptr ? nullptr : m_hObject); }

    // A negative lfHeight asks for character height, a positive one for cell height including
    // internal leading. GDI picks the real font when this one is selected, so success here does
    // not mean the face exists.
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    // Escapement and orientation are in tenths of a degree, so 900 runs the text straight up.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                    BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // Sizes in tenths of a point, converted through the DC's attribute DC (the screen when null).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // Here lfHeight carries the point size instead of logical units: 120 means 12 points, which on
    // a 96 dpi device is 120 * 96 / 720 = 16 pixels.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const;
};

class CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() {}

    static CBitmap* PASCAL FromHandle(HBITMAP hBitmap);
    operator HBITMAP() const { return (HBITMAP)(this == nullptr ? nullptr : m_hObject); }

    // Resources come from the module AfxFindResourceHandle names for RT_BITMAP.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource);
    // Takes an OBM_ number for one of the system's predefined bitmaps, not a resource of a program
    // module.
    BOOL LoadOEMBitmap(UINT nIDBitmap);
    // The colours are replaced while loading, so a bitmap mapped to system colours has to be
    // loaded again after those colours change. nMapSize counts the entries in lpColorMap.
    BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, LPCOLORMAP lpColorMap = nullptr,
                          int nMapSize = 0);
    // Scan lines in lpBits are padded to 16 bits: a monochrome bitmap 10 pixels wide takes 2 bytes
    // a line, and so does one 8 wide. With null bits the contents are undefined.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
    // A new memory DC holds a 1 x 1 monochrome bitmap, so passing one here gives a monochrome
    // result. Pass the window or screen DC to get a colour bitmap.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);

    int GetBitmap(BITMAP* pBitMap) const;
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
    // Stores a size in tenths of a millimetre for the program's own use; GDI does not draw with
    // it. The pixel size comes from GetBitmap.
    CSize SetBitmapDimension(int nWidth, int nHeight);
    CSize GetBitmapDimension() const;
};

// Select a palette with CDC::SelectPalette. A CPalette pointer also compiles with SelectObject,
// through the CGdiObject overload, but GDI does not select palettes that way.
class CPalette : public CGdiObject
{
    DECLARE_DYNAMIC(CPalette)
public:
    CPalette() {}

    static CPalette* PASCAL FromHandle(HPALETTE hPalette);
    operator HPALETTE() const { return (HPALETTE)(this == nullptr ? nullptr : m_hObject); }

    BOOL CreatePalette(LPLOGPALETTE lpLogPalette);
    BOOL CreateHalftonePalette(CDC* pDC);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const;
    UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
    // Affects entries created with the PC_RESERVED flag; other entries keep their colours.
    void AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
    UINT GetNearestPaletteIndex(COLORREF crColor) const;
    BOOL ResizePalette(UINT nNumEntries);
};

class CRgn : public CGdiObject
{
    DECLARE_DYNAMIC(CRgn)
public:
    CRgn() {}

    static CRgn* PASCAL FromHandle(HRGN hRgn);
    operator HRGN() const { return (HRGN)(this == nullptr ? nullptr : m_hObject); }

    // The right and bottom edges are excluded: (0, 0, 10, 10) covers pixels 0 to 9 both ways, 100
    // in total.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
    BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode);
    // The points of the polygons follow one another in a single array: counts of 3 and 4 use seven
    // points, the second polygon starting at index 3.
    BOOL CreatePolyPolygonRgn(const POINT* lpPoints, const INT* lpPolyCounts, int nCount, int nPolyFillMode);
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
    // The DC must hold a path finished with EndPath. GDI discards that path once it is converted,
    // and the region is in device coordinates.
    BOOL CreateFromPath(CDC* pDC);
    // Rebuilds a region from what GetRegionData stored. nCount is the size in bytes, and a null
    // transform means identity.
    BOOL CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData);

    // Reshapes the region already held here, so one must have been created first; it saves
    // deleting and recreating the handle.
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT lpRect);
    // Both sources may be the same object; pRgn2 is ignored for RGN_COPY.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    // GDI writes the result into an existing region, so create one first, an empty rectangle being
    // enough. The result is a region type: ERROR is 0, but NULLREGION is a successful empty
    // result.
    int CopyRgn(const CRgn* pRgnSrc);
    BOOL EqualRgn(const CRgn* pRgn) const;
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT point);
    int GetRgnBox(LPRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;
    BOOL RectInRegion(LPCRECT lpRect) const;
    // Call with a null buffer to learn the size in bytes, then again with a buffer of that size.
    int GetRegionData(LPRGNDATA lpRgnData, int nCount) const;
};

/////////////////////////////////////////////////////////////////////////////
// CDC
//
// Drawing goes to m_hDC (the output DC); measurement and attribute queries read m_hAttribDC.
// Attribute setters apply to both when they differ, so a preview can draw on the screen while
// laying text out with a printer's metrics. Attach sets both to the same handle.

class CDC : public CObject
{
    DECLARE_DYNCREATE(CDC)
public:
    HDC m_hDC;        // output
    HDC m_hAttribDC;  // attributes and measurement
    BOOL m_bPrinting;

    CDC();
    virtual ~CDC();

    operator HDC() const { return this == nullptr ? nullptr : m_hDC; }
    HDC GetSafeHdc() const;
    CWnd* GetWindow() const;

    static CDC* PASCAL FromHandle(HDC hDC);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HDC hDC);
    // The caller must dispose of the handle in the way that matches its origin: ReleaseDC after
    // GetDC, DeleteDC after CreateDC, EndPaint after BeginPaint.
    HDC Detach();

    // This and the next three work on one of the two handles at a time, unlike Attach, and so let
    // the output and attribute DCs differ.
    virtual void SetAttribDC(HDC hDC);
    virtual void SetOutputDC(HDC hDC);
    virtual void ReleaseAttribDC();
    virtual void ReleaseOutputDC();

    BOOL IsPrinting() const { return m_bPrinting; }

    BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
    // An information context answers queries about the device but cannot be drawn on.
    BOOL CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
    // A null pDC means compatible with the screen. The new DC has a 1 x 1 monochrome bitmap, so
    // select a bitmap of the wanted size before drawing.
    BOOL CreateCompatibleDC(CDC* pDC);
    // For DCs that were created; one obtained from a window goes back through ReleaseDC.
    BOOL DeleteDC();

    int SaveDC();
    // A level of -1 undoes the latest SaveDC. A positive level also discards the later ones: after
    // saves 1, 2 and 3, restoring 1 empties the stack.
    BOOL RestoreDC(int nSavedDC);
    int GetDeviceCaps(int nIndex) const;
    UINT SetBoundsRect(LPCRECT lpRectBounds, UINT flags);
    UINT GetBoundsRect(LPRECT lpRectBounds, UINT flags);
    BOOL ResetDC(const DEVMODE* lpDevMode);

    // Drawing tools
    CPoint GetBrushOrg() const;
    // Shifts where brush patterns start, in device units. For an 8-pixel pattern, offsets 3 and 11
    // look the same.
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT point);
    int EnumObjects(int nObjectType, int (CALLBACK* lpfn)(LPVOID, LPARAM), LPARAM lpData);

    virtual CGdiObject* SelectStockObject(int nIndex);
    // Returns the pen selected before, to be selected back before the new one is deleted. It may
    // be a temporary object, so do not keep the pointer past idle.
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    // The one virtual SelectObject, so an override sees fonts passed as CFont pointers but not
    // those selected through the CGdiObject or HGDIOBJ overloads.
    virtual CFont* SelectObject(CFont* pFont);
    // GDI accepts a bitmap in memory DCs, and in one of them at a time.
    CBitmap* SelectObject(CBitmap* pBitmap);
    // Returns the region's complexity instead of a previous object. GDI clips with a copy, so the
    // caller may delete the region straight away.
    int SelectObject(CRgn* pRgn);
    CGdiObject* SelectObject(CGdiObject* pObject);
    HGDIOBJ SelectObject(HGDIOBJ hObject);

    COLORREF GetNearestColor(COLORREF crColor) const;
    CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
    // Call after SelectPalette and before drawing; until then the system palette does not reflect
    // the new selection.
    UINT RealizePalette();
    void UpdateColors();

    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CPalette* GetCurrentPalette() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes
    COLORREF GetBkColor() const;
    int GetBkMode() const;
    int GetPolyFillMode() const;
    int GetROP2() const;
    int GetStretchBltMode() const;
    COLORREF GetTextColor() const;

    virtual COLORREF SetBkColor(COLORREF crColor);
    int SetBkMode(int nBkMode);
    int SetPolyFillMode(int nPolyFillMode);
    int SetROP2(int nDrawMode);
    int SetStretchBltMode(int nStretchMode);
    virtual COLORREF SetTextColor(COLORREF crColor);

    DWORD GetLayout() const;
    DWORD SetLayout(DWORD dwLayout);

    // Mapping
    int GetMapMode() const;
    CPoint GetViewportOrg() const;
    // Choose MM_ISOTROPIC or MM_ANISOTROPIC before setting extents, since the other modes ignore
    // extent changes. For MM_ISOTROPIC set the window extent before the viewport extent.
    virtual int SetMapMode(int nMapMode);
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point);
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
    CSize GetViewportExt() const;
    virtual CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE size);
    // Multiplies, then divides: an extent of 200 with 3 and 2 becomes 300. The divisors must not
    // be zero.
    virtual CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    CPoint GetWindowOrg() const;
    virtual CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point);
    virtual CPoint OffsetWindowOrg(int nWidth, int nHeight);
    CSize GetWindowExt() const;
    // With the viewport values, this gives device = (logical - window origin) * viewport extent /
    // window extent + viewport origin. With window origin 100 and extent 1000, viewport origin 20
    // and extent 500, logical 300 becomes 120.
    virtual CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE size);
    virtual CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);

    // Coordinate conversion through the attribute DC
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
    // In a mode whose y axis points up, such as MM_LOMETRIC, the result has top greater than
    // bottom; normalise it before testing points or intersecting.
    void DPtoLP(LPRECT lpRect) const;
    void DPtoLP(LPSIZE lpSize) const;
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    void LPtoDP(LPRECT lpRect) const;
    void LPtoDP(LPSIZE lpSize) const;
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch, so 96 pixels at 96 dpi
    // become 2540.
    void DPtoHIMETRIC(LPSIZE lpSize) const;
    void HIMETRICtoDP(LPSIZE lpSize) const;
    void LPtoHIMETRIC(LPSIZE lpSize) const;
    void HIMETRICtoLP(LPSIZE lpSize) const;

    // Regions
    BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
    BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
    BOOL InvertRgn(CRgn* pRgn);
    BOOL PaintRgn(CRgn* pRgn);

    // Clipping
    virtual int GetClipBox(LPRECT lpRect) const;
    virtual BOOL PtVisible(int x, int y) const;
    BOOL PtVisible(POINT point) const;
    virtual BOOL RectVisible(LPCRECT lpRect) const;
    // Takes the region in device coordinates; null removes the clipping region.
    virtual int SelectClipRgn(CRgn* pRgn);
    virtual int SelectClipRgn(CRgn* pRgn, int nMode);
    virtual int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT lpRect);
    // Keeps drawing out of the window's invalid area, which the coming WM_PAINT will draw, and so
    // avoids flicker.
    int ExcludeUpdateRgn(CWnd* pWnd);
    // Can shrink the clipping area but not enlarge it. Bracket it with SaveDC and RestoreDC to get
    // the old area back.
    virtual int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect);
    virtual int OffsetClipRgn(int x, int y);
    int OffsetClipRgn(SIZE size);

    // Lines
    CPoint GetCurrentPosition() const;
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point);
    // The end point itself is not drawn: from x = 0 to x = 10 it covers 0 to 9. The current
    // position still moves to 10.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point);
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
    BOOL Polyline(const POINT* lpPoints, int nCount);
    BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount);
    // Needs one start point plus three points a curve, so 7 points make two curves.
    BOOL PolyBezier(const POINT* lpPoints, int nCount);
    // Starts at the current position and so needs three points a curve, 6 for two; it leaves the
    // position at the last end point.
    BOOL PolyBezierTo(const POINT* lpPoints, int nCount);
    BOOL PolylineTo(const POINT* lpPoints, int nCount);
    BOOL ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL ArcTo(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
    BOOL AngleArc(int x, int y, int nRadius, float fStartAngle, float fSweepAngle);
    BOOL PolyDraw(const POINT* lpPoints, const BYTE* lpTypes, int nCount);
    int GetArcDirection() const;
    int SetArcDirection(int nArcDirection);

    // Simple drawing
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    // The border is one logical unit thick and is drawn with the brush, not the current pen.
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void InvertRect(LPCRECT lpRect);
    // Inverts the frame of lpRect (size.cx by size.cy thick) with PATINVERT, first erasing the
    // frame last drawn at lpRectLast; only the difference is touched when the brushes agree.
    // The brushes default to the halftone brush.
    void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush = nullptr,
                      CBrush* pBrushLast = nullptr);
    // A process-wide 50% checker brush (8 x 8, alternate pixels).
    static CBrush* PASCAL GetHalftoneBrush();
    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(POINT point, HICON hIcon);
    BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush = nullptr);
    // Has no default brush because the HICON overload above has one; two defaults would make a
    // call without a brush ambiguous.
    BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, CBrush* pBrush);
    // A zero nTextLen means the string is null-terminated and its length is measured. With
    // bPrefixText an ampersand underlines the next character.
    BOOL DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText = TRUE,
                   int nTextLen = 0, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText,
                   int nTextLen, CBrush* pBrush);
    BOOL DrawState(CPoint pt, CSize size, DRAWSTATEPROC lpDrawProc, LPARAM lData, UINT nFlags,
                   HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, DRAWSTATEPROC lpDrawProc, LPARAM lData, UINT nFlags,
                   CBrush* pBrush);

    // Ellipses and polygons
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Chord(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
    // Drawn with XOR, so the same call again erases it. Erase it before scrolling the area.
    void DrawFocusRect(LPCRECT lpRect);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect);
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
    BOOL Polygon(const POINT* lpPoints, int nCount);
    BOOL PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    // x3 and y3 are the full width and height of the corner ellipse, so 10 gives a radius of 5.
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL RoundRect(LPCRECT lpRect, POINT point);

    // Bitmaps
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    // Width or height of opposite sign in source and destination mirrors the image. After choosing
    // the HALFTONE stretch mode, call SetBrushOrg to keep the pattern aligned.
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop);
    // The mask is monochrome: 1 bits use the foreground operation and 0 bits the background one,
    // both packed into dwRop by MAKEROP4.
    BOOL MaskBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 CBitmap& maskBitmap, int xMask, int yMask, DWORD dwRop);
    BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                        int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, UINT clrTransparent);
    // With AC_SRC_ALPHA the source must be 32-bit with colours already multiplied by alpha: red
    // 200 at alpha 128 is stored as 200 * 128 / 255, about 100.
    BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC,
                    int xSrc, int ySrc, int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend);
    // Vertex colours are 16 bits a channel, so an 8-bit 255 is passed as 255 * 256 = 65280. dwMode
    // decides whether pMesh holds rectangles or triangles.
    BOOL GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const;
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(POINT point, COLORREF crColor);
    // Does not report the colour actually set, which lets it run faster than SetPixel.
    BOOL SetPixelV(int x, int y, COLORREF crColor);
    BOOL SetPixelV(POINT point, COLORREF crColor);
    BOOL FloodFill(int x, int y, COLORREF crColor);
    BOOL ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType);

    // Text
    virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str);
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString,
                            UINT nCount, LPINT lpDxWidths);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths);
    // nTabOrigin is the x position tabs are measured from; passing the same value for several
    // pieces of one line keeps their columns aligned.
    virtual CSize TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions,
                                LPINT lpnTabStopPositions, int nTabOrigin);
    CSize TabbedTextOut(int x, int y, const CString& str, int nTabPositions,
                        LPINT lpnTabStopPositions, int nTabOrigin);
    // Returns the height of the text, as DrawText does.
    virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    // With DT_CALCRECT nothing is drawn and the rectangle is resized to fit the text, which is why
    // it is not const.
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    // The string is writable because DT_MODIFYSTRING stores the shortened text with its ellipsis;
    // GDI may add up to four characters, so leave room for them.
    virtual int DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat,
                           LPDRAWTEXTPARAMS lpDTParams);
    int DrawTextEx(const CString& str, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams);
    virtual BOOL GrayString(CBrush* pBrush, BOOL (CALLBACK* lpfnOutput)(HDC, LPARAM, int),
                            LPARAM lpData, int nCount, int x, int y, int nWidth, int nHeight);

    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const;
    // Measures on the output DC. Use it for placement on the real surface, and GetTextExtent for
    // layout with the attribute DC's metrics.
    CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetOutputTextExtent(const CString& str) const;
    CSize GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions,
                              LPINT lpnTabStopPositions) const;
    CSize GetTabbedTextExtent(const CString& str, int nTabPositions, LPINT lpnTabStopPositions) const;
    CSize GetOutputTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions,
                                    LPINT lpnTabStopPositions) const;
    UINT GetTextAlign() const;
    // With TA_UPDATECP text output starts at the current position and moves it, ignoring the x and
    // y passed in.
    UINT SetTextAlign(UINT nFlags);
    int GetTextFace(int nCount, LPTSTR lpszFacename) const;
    int GetTextFace(CString& rString) const;
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const;
    // Spreads nBreakExtra over nBreakCount break characters in later output and carries the
    // rounding error along. Call it with zeros before measuring a new line.
    int SetTextJustification(int nBreakExtra, int nBreakCount);
    int GetTextCharacterExtra() const;
    int SetTextCharacterExtra(int nCharExtra);
    // The buffer needs nLastChar - nFirstChar + 1 entries, 26 for A to Z.
    BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const;
    BOOL GetOutputCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const;
    DWORD SetMapperFlags(DWORD dwFlag);
    BOOL GetCharABCWidths(UINT nFirstChar, UINT nLastChar, LPABC lpabc) const;
    UINT GetOutlineTextMetrics(UINT cbData, LPOUTLINETEXTMETRIC lpotm) const;
    DWORD GetFontData(DWORD dwTable, DWORD dwOffset, LPVOID lpData, DWORD cbData) const;
    DWORD GetGlyphOutline(UINT nChar, UINT nFormat, LPGLYPHMETRICS lpgm, DWORD cbBuffer, LPVOID lpBuffer,
                          const MAT2* lpmat2) const;
    int GetKerningPairs(int nPairs, LPKERNINGPAIR lpkrnpair) const;
    // lpnFit receives how many characters fit in nMaxExtent; lpnDx receives running widths from
    // the start of the string, not single character widths.
    BOOL GetTextExtentExPoint(LPCTSTR lpszString, int nCount, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                              LPSIZE lpSize) const;

    // World transforms (GM_ADVANCED), applied to both DCs like the mapping
    int GetGraphicsMode() const;
    // GM_ADVANCED must be set before a world transform is accepted, and the transform must be
    // identity again before returning to GM_COMPATIBLE.
    int SetGraphicsMode(int iMode);
    BOOL GetWorldTransform(XFORM* pXform) const;
    BOOL SetWorldTransform(const XFORM* pXform);
    BOOL ModifyWorldTransform(const XFORM* pXform, DWORD iMode);

    BOOL PlayMetaFile(HMETAFILE hMF);
    BOOL PlayMetaFile(HENHMETAFILE hEnhMetaFile, LPCRECT lpBounds);

    // Frames and controls
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // Fills through ExtTextOut ETO_OPAQUE; the background colour is left as it was.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    // BF_ADJUST shrinks the rectangle to the area inside the edge, so it is an in-out argument.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState);

    // Printing and escapes: thin pass-throughs on the output DC
    virtual int Escape(int nEscape, int nCount, LPCSTR lpszInData, LPVOID lpOutData);
    int Escape(int nEscape, int nInputSize, LPCSTR lpszInputData, int nOutputSize, LPSTR lpszOutputData);
    // Pages go between StartDoc and EndDoc, each inside StartPage and EndPage. Test for a result
    // greater than zero, as the error value is negative and would pass as true.
    int StartDoc(LPDOCINFO lpDocInfo);
    int StartDoc(LPCTSTR lpszDocName);
    int StartPage();
    int EndPage();
    // Install it before StartDoc. The callback returns FALSE to cancel the job.
    int SetAbortProc(BOOL (CALLBACK* lpfn)(HDC, int));
    int AbortDoc();
    int EndDoc();

    // Paths
    BOOL BeginPath();
    // Closes the bracket opened by BeginPath; the fill, stroke, clip and region calls need a
    // finished path.
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL FillPath();
    BOOL StrokePath();
    // Needed as one call because FillPath and StrokePath each discard the path, leaving nothing
    // for the second.
    BOOL StrokeAndFillPath();
    BOOL SelectClipPath(int nMode);
    BOOL FlattenPath();
    BOOL WidenPath();
    // With nCount zero it returns the number of points, so both arrays can be sized before a
    // second call.
    int GetPath(LPPOINT lpPoints, LPBYTE lpTypes, int nCount) const;
    float GetMiterLimit() const;
    BOOL SetMiterLimit(float fMiterLimit);

private:
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
};

/////////////////////////////////////////////////////////////////////////////
// Window DCs: each throws a resource exception when the DC cannot be had.

class CPaintDC : public CDC
{
    DECLARE_DYNAMIC(CPaintDC)
public:
    // Meant for WM_PAINT handling: BeginPaint validates the update region, so create one even when
    // there is nothing to draw, or the message keeps coming.
    explicit CPaintDC(CWnd* pWnd);
    virtual ~CPaintDC();

    // Holds rcPaint, the area needing paint. EndPaint has to get the structure BeginPaint filled,
    // so leave its other fields alone.
    PAINTSTRUCT m_ps;
protected:
    HWND m_hWnd;
};

class CClientDC : public CDC
{
    DECLARE_DYNAMIC(CClientDC)
public:
    // A null window gives the screen's DC.
    explicit CClientDC(CWnd* pWnd);
    virtual ~CClientDC();
protected:
    // ReleaseDC needs the window handle as well as the DC, so it is kept for the lifetime of the
    // object.
    HWND m_hWnd;
};

// Covers the whole window with title bar, borders and scroll bars; its origin is the window's
// top-left corner, not that of the client area.
class CWindowDC : public CDC
{
    DECLARE_DYNAMIC(CWindowDC)
public:
    // A null window gives the screen's DC.
    explicit CWindowDC(CWnd* pWnd);
    virtual ~CWindowDC();
protected:
    HWND m_hWnd;
};
