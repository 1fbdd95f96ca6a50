// CDC: device contexts with a separate output DC (m_hDC) and attribute DC (m_hAttribDC).
#include <framework/Gdi.h>
#include <framework/ModuleState.h>

#include "GdiHandleMap.h"

#include <stdlib.h>
#include <vector>

namespace
{
// Wraps a DC owned by someone else. Both fields get the same handle, so drawing and queries go to
// one DC and SetOnBoth calls its setter once. The fields are set directly, not through Attach,
// which would register the wrapper as the permanent object.
CDC* CreateTempDC(HDC h)
{
    CDC* p = new CDC;
    p->m_hDC = h;
    p->m_hAttribDC = h;
    return p;
}

// Must empty a temporary wrapper before it is destroyed: ~CDC calls ::DeleteDC on whatever m_hDC
// still holds, and this DC is not the wrapper's to delete.
void ClearTempDC(CDC* p)
{
    p->m_hDC = nullptr;
    p->m_hAttribDC = nullptr;
}

typedef CGdiHandleMapT<CDC, HDC> CDCMap;

// Like the map for GDI objects, this one is kept per thread: a CDC attached on one thread is not
// found as the permanent object by FromHandle on another.
CDCMap& DCMap()
{
    return AfxGetThreadHandleMap<CDC, HDC>(&CreateTempDC, &ClearTempDC, &CDC::DeleteTempMap);
}

// A HIMETRIC unit is a hundredth of a millimetre, and 25.4 mm make an inch: 25.4 * 100 = 2540.
const int HIMETRIC_INCH = 2540;  // HIMETRIC units per inch

// Applies a setter (or a selection) to the output DC (when it is a different DC) and to the
// attribute DC; the attribute DC's answer wins.
template <class TResult, class TSet>
TResult SetOnBoth(HDC hDC, HDC hAttribDC, TResult failed, TSet set)
{
    // With neither DC present the set function never runs, and the caller gets the value that the
    // wrapped GDI call uses for failure.
    TResult result = failed;
    // Calling twice on one DC would spoil the result. A second ::SelectObject would answer the
    // object just selected instead of the previous one, and OffsetViewportOrg by 10 would move the
    // origin by 20.
    if (hDC != nullptr && hDC != hAttribDC)
        result = set(hDC);
    // Runs second on purpose: its result replaces the output DC's, and a point or size that the
    // lambda fills through a reference is overwritten in the same way. If there is no attribute
    // DC, the output DC's answer stands.
    if (hAttribDC != nullptr)
        result = set(hAttribDC);
    return result;
}
} // namespace

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE)
{
}

// Deletes the output DC still held. A different attribute DC put in by SetAttribDC is merely
// forgotten, so whoever set it must dispose of it. DCs that need ::ReleaseDC instead must be
// detached before the CDC is destroyed.
CDC::~CDC()
{
    if (m_hDC != nullptr)
        ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const
{
    return this == nullptr ? nullptr : m_hDC;
}

// Answers the CDC attached to this handle on the current thread, or a temporary wrapper. The
// temporary one lasts until DeleteTempMap, so it should not be stored.
CDC* PASCAL CDC::FromHandle(HDC hDC)
{
    return DCMap().FromHandle(hDC);
}

void PASCAL CDC::DeleteTempMap()
{
    DCMap().DeleteTemp();
}

// Takes the handle over and uses it for both roles. Both fields must be empty, so an attribute DC
// can be set apart only after attaching. A null handle answers FALSE with nothing changed, which
// is how the Create methods report failure.
BOOL CDC::Attach(HDC hDC)
{
    ASSERT(m_hDC == nullptr);
    ASSERT(m_hAttribDC == nullptr);
    if (hDC == nullptr)
        return FALSE;
    m_hDC = hDC;
    DCMap().SetPermanent(hDC, this);
    // The attribute DC starts out the same as the output DC; a later SetAttribDC makes them
    // differ.
    SetAttribDC(m_hDC);
    return TRUE;
}

// Hands the output DC to the caller and empties both fields. The map entry goes first, while m_hDC
// still names it. A separate attribute DC is dropped without being returned, so the caller needs
// its own copy of that handle.
HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    if (hDC != nullptr)
        DCMap().RemoveHandle(hDC, this);
    ReleaseAttribDC();
    ReleaseOutputDC();
    return hDC;
}

// Replaces the handle without deleting the old one or touching the map. Settings made earlier are
// not copied over: colours, fonts and mapping reach a new attribute DC only through setters called
// after this.
void CDC::SetAttribDC(HDC hDC)
{
    m_hAttribDC = hDC;
}

// Redirects the drawing only. The previous handle is neither deleted nor taken out of the map, so
// a caller that swaps DCs must keep the old one itself.
void CDC::SetOutputDC(HDC hDC)
{
    m_hDC = hDC;
}

void CDC::ReleaseAttribDC()
{
    m_hAttribDC = nullptr;
}

void CDC::ReleaseOutputDC()
{
    m_hDC = nullptr;
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateDC(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODE*)lpInitData));
}

// An information context answers queries about a device but cannot be drawn on, which makes it
// cheaper than a full DC when just metrics are wanted.
BOOL CDC::CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateIC(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODE*)lpInitData));
}

// Compatibility is taken from pDC's output DC. The new memory DC becomes both output and attribute
// DC of this object, and needs a bitmap selected into it before drawing has a useful surface.
BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    return Attach(::CreateCompatibleDC(pDC->GetSafeHdc()));
}

// Detaches first, so both fields are empty and the map entry is gone whatever ::DeleteDC answers.
// Use it for DCs that were created, not for ones obtained through ::GetDC.
BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    return ::DeleteDC(Detach());
}

int CDC::SaveDC()
{
    int nRetVal = 0;
    if (m_hAttribDC != nullptr)
        nRetVal = ::SaveDC(m_hAttribDC);
    // Two DCs saved together can only be restored together through -1 (the latest state).
    if (m_hDC != nullptr && m_hDC != m_hAttribDC && ::SaveDC(m_hDC) != 0)
        nRetVal = -1;
    return nRetVal;
}

// Passes the same number to both DCs, so after SaveDC answered -1 that is the value to give back.
// If the attribute DC is at level 3 and the output DC at level 1, no positive number would mean
// the same state on both.
BOOL CDC::RestoreDC(int nSavedDC)
{
    BOOL bRetVal = TRUE;
    if (m_hDC != nullptr && m_hDC != m_hAttribDC)
        bRetVal = ::RestoreDC(m_hDC, nSavedDC);
    // The call stands to the left of &&, so the attribute DC is restored even when the output DC
    // failed. The result is TRUE only if no restore failed.
    if (m_hAttribDC != nullptr)
        bRetVal = ::RestoreDC(m_hAttribDC, nSavedDC) && bRetVal;
    return bRetVal;
}

// Asks the attribute DC, so with two DCs the resolution and page size are those of the device
// measured against, not of the surface drawn on.
int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hAttribDC, nIndex);
}

UINT CDC::SetBoundsRect(LPCRECT lpRectBounds, UINT flags)
{
    return ::SetBoundsRect(m_hDC, lpRectBounds, flags);
}

UINT CDC::GetBoundsRect(LPRECT lpRectBounds, UINT flags)
{
    return ::GetBoundsRect(m_hAttribDC, lpRectBounds, flags);
}

BOOL CDC::ResetDC(const DEVMODE* lpDevMode)
{
    return ::ResetDC(m_hAttribDC, lpDevMode) != nullptr;
}

/////////////////////////////////////////////////////////////////////////////
// Drawing tools

CPoint CDC::GetBrushOrg() const
{
    POINT pt = {0, 0};
    ::GetBrushOrgEx(m_hDC, &pt);
    return CPoint(pt.x, pt.y);
}

// Touches the output DC alone, since that is where brushes paint. The former origin is returned so
// that callers can put it back.
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT pt = {0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &pt);
    return CPoint(pt.x, pt.y);
}

CPoint CDC::SetBrushOrg(POINT point)
{
    return SetBrushOrg(point.x, point.y);
}

int CDC::EnumObjects(int nObjectType, int (CALLBACK* lpfn)(LPVOID, LPARAM), LPARAM lpData)
{
    return ::EnumObjects(m_hAttribDC, nObjectType, (GOBJENUMPROC)lpfn, lpData);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    // A bitmap can live in one DC only: the output DC. Pens, brushes and fonts go to both DCs;
    // the attribute DC's previous object is the answer.
    if (hObject != nullptr && ::GetObjectType(hObject) == OBJ_BITMAP)
        return m_hDC != nullptr ? ::SelectObject(m_hDC, hObject) : nullptr;
    // A region handle comes this way as well. The value returned is then a region kind cast to a
    // handle, and must not be wrapped or selected back.
    return SetOnBoth<HGDIOBJ>(m_hDC, m_hAttribDC, nullptr, [=](HDC h) { return ::SelectObject(h, hObject); });
}

// Stock objects are a usual way to push one's own pen, brush or font out of a DC before deleting
// it. An index that GDI does not know answers null and leaves the selection alone.
CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ hObject = ::GetStockObject(nIndex);
    if (hObject == nullptr)
        return nullptr;
    return CGdiObject::FromHandle(SelectObject(hObject));
}

// Goes through the handle overload and so reaches both DCs. Keep the returned pen and select it
// back before pPen is deleted; it can be a temporary wrapper, so do not hold on to it beyond the
// drawing at hand.
CPen* CDC::SelectObject(CPen* pPen)
{
    return static_cast<CPen*>(CGdiObject::FromHandle(SelectObject(pPen->GetSafeHandle())));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return static_cast<CBrush*>(CGdiObject::FromHandle(SelectObject(pBrush->GetSafeHandle())));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return static_cast<CFont*>(CGdiObject::FromHandle(SelectObject(pFont->GetSafeHandle())));
}

// Talks to the output DC directly, because one bitmap cannot be selected into two DCs at once. The
// bitmap must not be selected anywhere else at the time.
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return static_cast<CBitmap*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pBitmap->GetSafeHandle())));
}

int CDC::SelectObject(CRgn* pRgn)
{
    // Selecting a region sets the clipping region and answers its complexity.
    const HGDIOBJ hRgn = pRgn->GetSafeHandle();
    // GDI answers a region selection with a small integer in the type of a handle, hence the
    // double cast. The region is copied into the DC, so pRgn may be changed or deleted afterwards.
    return SetOnBoth<int>(m_hDC, m_hAttribDC, ERROR, [=](HDC h) { return (int)(INT_PTR)::SelectObject(h, hRgn); });
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    // Selecting a region answers a region kind, not an object: there is no previous object.
    if (pObject != nullptr && pObject->GetObjectType() == OBJ_REGION)
    {
        // The answer is dropped because a value such as SIMPLEREGION, looked up in the handle map,
        // would produce a wrapper for a handle that does not exist.
        SelectObject(pObject->m_hObject);
        return nullptr;
    }
    return CGdiObject::FromHandle(SelectObject(pObject->GetSafeHandle()));
}

COLORREF CDC::GetNearestColor(COLORREF crColor) const
{
    return ::GetNearestColor(m_hAttribDC, crColor);
}

// Selects into the output DC alone, where RealizePalette then maps the colours. The previous
// palette is returned, to be selected back later.
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    return static_cast<CPalette*>(
        CGdiObject::FromHandle(::SelectPalette(m_hDC, (HPALETTE)pPalette->GetSafeHandle(), bForceBackground)));
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

void CDC::UpdateColors()
{
    ::UpdateColors(m_hDC);
}

// Reads the output DC, as do the four getters that follow, whereas SelectObject for pens, brushes
// and fonts answers from the attribute DC. Both report the same object as long as selections were
// made through this class with both DCs in place.
CPen* CDC::GetCurrentPen() const
{
    return static_cast<CPen*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return static_cast<CBrush*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CPalette* CDC::GetCurrentPalette() const
{
    return static_cast<CPalette*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_PAL)));
}

CFont* CDC::GetCurrentFont() const
{
    return static_cast<CFont*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return static_cast<CBitmap*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

/////////////////////////////////////////////////////////////////////////////
// Attributes: setters reach both DCs (SetOnBoth), getters read the attribute DC.

COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hAttribDC); }
int CDC::GetROP2() const { return ::GetROP2(m_hAttribDC); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hAttribDC); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    // CLR_INVALID is what ::SetBkColor itself answers on failure, so a caller can test for it
    // whether or not there was a DC.
    return SetOnBoth<COLORREF>(m_hDC, m_hAttribDC, CLR_INVALID, [=](HDC h) { return ::SetBkColor(h, crColor); });
}

int CDC::SetBkMode(int nBkMode)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0, [=](HDC h) { return ::SetBkMode(h, nBkMode); });
}

int CDC::SetPolyFillMode(int nPolyFillMode)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0, [=](HDC h) { return ::SetPolyFillMode(h, nPolyFillMode); });
}

int CDC::SetROP2(int nDrawMode)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0, [=](HDC h) { return ::SetROP2(h, nDrawMode); });
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0, [=](HDC h) { return ::SetStretchBltMode(h, nStretchMode); });
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return SetOnBoth<COLORREF>(m_hDC, m_hAttribDC, CLR_INVALID, [=](HDC h) { return ::SetTextColor(h, crColor); });
}

// Reads the output DC, unlike the attribute getters above.
DWORD CDC::GetLayout() const
{
    return ::GetLayout(m_hDC);
}

DWORD CDC::SetLayout(DWORD dwLayout)
{
    // The layout decides the direction of the x axis, so both DCs need the same one; otherwise
    // positions measured on the attribute DC would be mirrored on the output DC.
    return SetOnBoth<DWORD>(m_hDC, m_hAttribDC, GDI_ERROR, [=](HDC h) { return ::SetLayout(h, dwLayout); });
}

/////////////////////////////////////////////////////////////////////////////
// Mapping

int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hAttribDC);
}

// Both DCs change together, since text extents and converted points come from the attribute DC and
// are then used in coordinates for the output DC. Answers the former mode, or 0 without a DC.
int CDC::SetMapMode(int nMapMode)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0, [=](HDC h) { return ::SetMapMode(h, nMapMode); });
}

CPoint CDC::GetViewportOrg() const
{
    POINT pt = {0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &pt);
    return CPoint(pt.x, pt.y);
}

// The lambda fills pt on each call, so with two DCs the attribute DC's former origin is what
// remains and is returned. The other origin and extent setters below work in the same way. A
// failure leaves (0, 0), which cannot be told from a real origin.
CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT pt = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [&](HDC h) { return ::SetViewportOrgEx(h, x, y, &pt); });
    return CPoint(pt.x, pt.y);
}

CPoint CDC::SetViewportOrg(POINT point)
{
    return SetViewportOrg(point.x, point.y);
}

// Moves relative to each DC's own present origin, so two DCs whose origins differed keep that
// difference.
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT pt = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [&](HDC h) { return ::OffsetViewportOrgEx(h, nWidth, nHeight, &pt); });
    return CPoint(pt.x, pt.y);
}

// Leaves (0, 0) when GDI gives no answer; the size conversions below test for that before they
// divide.
CSize CDC::GetViewportExt() const
{
    SIZE size = {0, 0};
    ::GetViewportExtEx(m_hAttribDC, &size);
    return CSize(size.cx, size.cy);
}

// GDI ignores this in the fixed mapping modes: choose MM_ISOTROPIC or MM_ANISOTROPIC first. For
// MM_ISOTROPIC set the window extent before the viewport extent, because GDI adjusts the viewport
// to keep both axes to the same scale.
CSize CDC::SetViewportExt(int cx, int cy)
{
    SIZE size = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [&](HDC h) { return ::SetViewportExtEx(h, cx, cy, &size); });
    return CSize(size.cx, size.cy);
}

CSize CDC::SetViewportExt(SIZE size)
{
    return SetViewportExt(size.cx, size.cy);
}

// Multiplies the current extent by xNum / xDenom and yNum / yDenom, so 3 and 2 zoom a viewport
// extent of 100 to 150. Neither factor may be zero.
CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    SIZE size = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE,
                    [&](HDC h) { return ::ScaleViewportExtEx(h, xNum, xDenom, yNum, yDenom, &size); });
    return CSize(size.cx, size.cy);
}

CPoint CDC::GetWindowOrg() const
{
    POINT pt = {0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &pt);
    return CPoint(pt.x, pt.y);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT pt = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [&](HDC h) { return ::SetWindowOrgEx(h, x, y, &pt); });
    return CPoint(pt.x, pt.y);
}

CPoint CDC::SetWindowOrg(POINT point)
{
    return SetWindowOrg(point.x, point.y);
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    POINT pt = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [&](HDC h) { return ::OffsetWindowOrgEx(h, nWidth, nHeight, &pt); });
    return CPoint(pt.x, pt.y);
}

CSize CDC::GetWindowExt() const
{
    SIZE size = {0, 0};
    ::GetWindowExtEx(m_hAttribDC, &size);
    return CSize(size.cx, size.cy);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    SIZE size = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [&](HDC h) { return ::SetWindowExtEx(h, cx, cy, &size); });
    return CSize(size.cx, size.cy);
}

CSize CDC::SetWindowExt(SIZE size)
{
    return SetWindowExt(size.cx, size.cy);
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    SIZE size = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE,
                    [&](HDC h) { return ::ScaleWindowExtEx(h, xNum, xDenom, yNum, yDenom, &size); });
    return CSize(size.cx, size.cy);
}

// Converts in place by the attribute DC's mapping, origins included. Use the LPSIZE overload for
// distances, which must not be shifted by an origin.
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    ::DPtoLP(m_hAttribDC, lpPoints, nCount);
}

// A RECT has the layout of two POINTs, top-left and bottom-right, hence the cast and the count of
// 2. Where the logical y axis points up, top comes out greater than bottom, and the rectangle is
// not normalised here.
void CDC::DPtoLP(LPRECT lpRect) const
{
    ::DPtoLP(m_hAttribDC, (LPPOINT)lpRect, 2);
}

void CDC::DPtoLP(LPSIZE lpSize) const
{
    // Sizes scale by the extents only; the origins do not move a distance.
    CSize sizeWinExt = GetWindowExt();
    // Logical size is device size times window extent over viewport extent: with extents of 200
    // and 100, a width of 50 device units becomes 50 * 200 / 100 = 100.
    CSize sizeVpExt = GetViewportExt();
    // Avoids dividing by zero; the caller's size then stays unconverted.
    if (sizeVpExt.cx == 0 || sizeVpExt.cy == 0)
        return;
    // The extents lose their signs here, so an axis that runs the other way does not turn a width
    // or height negative. MulDiv keeps a 64-bit product and rounds to the nearest unit.
    lpSize->cx = ::MulDiv(lpSize->cx, abs(sizeWinExt.cx), abs(sizeVpExt.cx));
    lpSize->cy = ::MulDiv(lpSize->cy, abs(sizeWinExt.cy), abs(sizeVpExt.cy));
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    ::LPtoDP(m_hAttribDC, lpPoints, nCount);
}

void CDC::LPtoDP(LPRECT lpRect) const
{
    ::LPtoDP(m_hAttribDC, (LPPOINT)lpRect, 2);
}

// The reverse of the DPtoLP for sizes: times viewport extent, over window extent. Here the window
// extent is the divisor, so that is the one tested for zero. With extents of 200 and 100, 100
// logical units become 50 device units.
void CDC::LPtoDP(LPSIZE lpSize) const
{
    CSize sizeWinExt = GetWindowExt();
    CSize sizeVpExt = GetViewportExt();
    if (sizeWinExt.cx == 0 || sizeWinExt.cy == 0)
        return;
    lpSize->cx = ::MulDiv(lpSize->cx, abs(sizeVpExt.cx), abs(sizeWinExt.cx));
    lpSize->cy = ::MulDiv(lpSize->cy, abs(sizeVpExt.cy), abs(sizeWinExt.cy));
}

namespace
{
// Device units to HIMETRIC (bToHimetric) or back; pDC may be NULL. A fixed mapping mode measures
// against the physical inch, through the DC's own HIMETRIC mapping; otherwise the logical inch
// counts (the screen's without a DC).
void ConvertHimetric(const CDC* pDC, LPSIZE lpSize, bool bToHimetric)
{
    // Without a DC the mode counts as MM_TEXT, which leads to the screen's resolution below.
    int nMapMode = pDC != nullptr ? pDC->GetMapMode() : MM_TEXT;
    // The modes between MM_TEXT and MM_ISOTROPIC are the fixed metric, English and twips ones.
    // They define their own extents, so setting the mode again brings the mapping back.
    // MM_ISOTROPIC and MM_ANISOTROPIC carry extents chosen by the caller, which a detour through
    // MM_HIMETRIC would overwrite.
    if (pDC != nullptr && nMapMode < MM_ISOTROPIC && nMapMode != MM_TEXT)
    {
        // The const is cast away for a change that is undone before returning.
        CDC* pThis = const_cast<CDC*>(pDC);
        // While this mode is set one logical unit is one HIMETRIC unit, so the ordinary size
        // conversions of CDC do the work.
        pThis->SetMapMode(MM_HIMETRIC);
        if (bToHimetric)
            pDC->DPtoLP(lpSize);
        else
            pDC->LPtoDP(lpSize);
        // Must run before returning, or the caller would go on drawing in MM_HIMETRIC.
        pThis->SetMapMode(nMapMode);
        return;
    }
    int cxPerInch, cyPerInch;
    if (pDC != nullptr)
    {
        // CDC::GetDeviceCaps reads the attribute DC, the same one that supplied the mapping mode.
        cxPerInch = pDC->GetDeviceCaps(LOGPIXELSX);
        cyPerInch = pDC->GetDeviceCaps(LOGPIXELSY);
    }
    else
    {
        // A null window gives a DC for the whole screen, which is released as soon as both
        // resolutions are read.
        HDC hScreen = ::GetDC(nullptr);
        cxPerInch = ::GetDeviceCaps(hScreen, LOGPIXELSX);
        cyPerInch = ::GetDeviceCaps(hScreen, LOGPIXELSY);
        ::ReleaseDC(nullptr, hScreen);
    }
    if (bToHimetric)
    {
        // At 96 pixels per inch, 96 pixels become 96 * 2540 / 96 = 2540 units, one inch. Each axis
        // uses its own resolution, as they can differ on printers.
        lpSize->cx = ::MulDiv(lpSize->cx, HIMETRIC_INCH, cxPerInch);
        lpSize->cy = ::MulDiv(lpSize->cy, HIMETRIC_INCH, cyPerInch);
    }
    else
    {
        // The same ratio turned round: 1270 units at 96 pixels per inch are 1270 * 96 / 2540 = 48
        // pixels.
        lpSize->cx = ::MulDiv(lpSize->cx, cxPerInch, HIMETRIC_INCH);
        lpSize->cy = ::MulDiv(lpSize->cy, cyPerInch, HIMETRIC_INCH);
    }
}
} // namespace

void CDC::DPtoHIMETRIC(LPSIZE lpSize) const
{
    ConvertHimetric(this, lpSize, true);
}

void CDC::HIMETRICtoDP(LPSIZE lpSize) const
{
    ConvertHimetric(this, lpSize, false);
}

// Goes through device units, converting in place twice. The size is rounded to whole device units
// in between, so a trip there and back need not give exactly the same number.
void CDC::LPtoHIMETRIC(LPSIZE lpSize) const
{
    LPtoDP(lpSize);
    DPtoHIMETRIC(lpSize);
}

// Takes the two steps of LPtoHIMETRIC backwards, again by way of whole device units.
void CDC::HIMETRICtoLP(LPSIZE lpSize) const
{
    HIMETRICtoDP(lpSize);
    DPtoLP(lpSize);
}

/////////////////////////////////////////////////////////////////////////////
// Regions and clipping

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    return ::FillRgn(m_hDC, (HRGN)pRgn->GetSafeHandle(), (HBRUSH)pBrush->GetSafeHandle());
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
    return ::FrameRgn(m_hDC, (HRGN)pRgn->GetSafeHandle(), (HBRUSH)pBrush->GetSafeHandle(), nWidth, nHeight);
}

BOOL CDC::InvertRgn(CRgn* pRgn)
{
    return ::InvertRgn(m_hDC, (HRGN)pRgn->GetSafeHandle());
}

BOOL CDC::PaintRgn(CRgn* pRgn)
{
    return ::PaintRgn(m_hDC, (HRGN)pRgn->GetSafeHandle());
}

// Reports the bounds of what can be painted on the output DC, in logical units; DrawDragRect
// relies on that to know how much to fill.
int CDC::GetClipBox(LPRECT lpRect) const
{
    return ::GetClipBox(m_hDC, lpRect);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}

BOOL CDC::PtVisible(POINT point) const
{
    return PtVisible(point.x, point.y);
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    return ::RectVisible(m_hDC, lpRect);
}

// GDI reads the region in device units and stores a copy, so pRgn stays with the caller and can be
// deleted afterwards. Both DCs are clipped alike, and the answer is the kind of the attribute DC's
// new region.
int CDC::SelectClipRgn(CRgn* pRgn)
{
    HRGN hRgn = (HRGN)pRgn->GetSafeHandle();
    return SetOnBoth<int>(m_hDC, m_hAttribDC, ERROR, [=](HDC h) { return ::SelectClipRgn(h, hRgn); });
}

// Combines the region with the present clip by nMode instead of replacing it; RGN_AND, for
// example, narrows the clip to the overlap.
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    HRGN hRgn = (HRGN)pRgn->GetSafeHandle();
    return SetOnBoth<int>(m_hDC, m_hAttribDC, ERROR, [=](HDC h) { return ::ExtSelectClipRgn(h, hRgn, nMode); });
}

// Takes logical coordinates, unlike SelectClipRgn, so each DC converts them by its own mapping.
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, ERROR, [=](HDC h) { return ::ExcludeClipRect(h, x1, y1, x2, y2); });
}

int CDC::ExcludeClipRect(LPCRECT lpRect)
{
    return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, ERROR, [=](HDC h) { return ::IntersectClipRect(h, x1, y1, x2, y2); });
}

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::OffsetClipRgn(int x, int y)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, ERROR, [=](HDC h) { return ::OffsetClipRgn(h, x, y); });
}

int CDC::OffsetClipRgn(SIZE size)
{
    return OffsetClipRgn(size.cx, size.cy);
}

/////////////////////////////////////////////////////////////////////////////
// Lines: the current position lives on both DCs so that GetCurrentPosition (attribute DC)
// follows what was drawn on the output DC.

CPoint CDC::GetCurrentPosition() const
{
    POINT pt = {0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &pt);
    return CPoint(pt.x, pt.y);
}

// Moves both DCs so that a later LineTo starts in the right place and GetCurrentPosition agrees
// with it. The former position is returned from the attribute DC.
CPoint CDC::MoveTo(int x, int y)
{
    POINT pt = {0, 0};
    SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [&](HDC h) { return ::MoveToEx(h, x, y, &pt); });
    return CPoint(pt.x, pt.y);
}

CPoint CDC::MoveTo(POINT point)
{
    return MoveTo(point.x, point.y);
}

// After a call that moved the output DC's current position, carries it over to the attribute DC.
static void SyncCurrentPosition(HDC hDC, HDC hAttribDC)
{
    // With a single DC there is nothing to carry over, as GDI has already moved the position.
    if (hAttribDC != nullptr && hAttribDC != hDC)
    {
        POINT pt;
        // If the position cannot be read, pt is not set, so the attribute DC is left where it was.
        // The point is in logical units and means the same place on both DCs only while their
        // mappings agree.
        if (::GetCurrentPositionEx(hDC, &pt))
            ::MoveToEx(hAttribDC, pt.x, pt.y, nullptr);
    }
}

// The end point is known beforehand, so the attribute DC is simply moved there, without reading
// the position back. The line itself is drawn on the output DC alone.
BOOL CDC::LineTo(int x, int y)
{
    if (m_hAttribDC != nullptr && m_hAttribDC != m_hDC)
        ::MoveToEx(m_hAttribDC, x, y, nullptr);
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::LineTo(POINT point)
{
    return LineTo(point.x, point.y);
}

// Neither uses nor moves the current position, so no synchronising follows; ArcTo is the variant
// that does both.
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return Arc(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    return ::Polyline(m_hDC, lpPoints, nCount);
}

BOOL CDC::PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount)
{
    return ::PolyPolyline(m_hDC, lpPoints, lpPolyPoints, nCount);
}

BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount)
{
    return ::PolyBezier(m_hDC, lpPoints, nCount);
}

// Starts at the current position and leaves it at the last point, so the attribute DC must be
// brought up to date afterwards. PolyBezier above takes its start from the array and needs no such
// step.
BOOL CDC::PolyBezierTo(const POINT* lpPoints, int nCount)
{
    BOOL bResult = ::PolyBezierTo(m_hDC, lpPoints, nCount);
    SyncCurrentPosition(m_hDC, m_hAttribDC);
    return bResult;
}

BOOL CDC::PolylineTo(const POINT* lpPoints, int nCount)
{
    BOOL bResult = ::PolylineTo(m_hDC, lpPoints, nCount);
    SyncCurrentPosition(m_hDC, m_hAttribDC);
    return bResult;
}

/////////////////////////////////////////////////////////////////////////////
// Simple drawing

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FillRect(m_hDC, lpRect, (HBRUSH)pBrush->GetSafeHandle());
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FrameRect(m_hDC, lpRect, (HBRUSH)pBrush->GetSafeHandle());
}

void CDC::InvertRect(LPCRECT lpRect)
{
    ::InvertRect(m_hDC, lpRect);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

BOOL CDC::DrawIcon(POINT point, HICON hIcon)
{
    return ::DrawIcon(m_hDC, point.x, point.y, hIcon);
}

// The kind of image is added by each DrawState overload, so callers pass only the state flags,
// such as DSS_DISABLED. The brush matters just for the state that paints in one colour, DSS_MONO.
BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush)
{
    return ::DrawState(m_hDC, hBrush, nullptr, (LPARAM)hBitmap, 0, pt.x, pt.y, size.cx, size.cy,
                       nFlags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush)
{
    return DrawState(pt, size, (HBITMAP)pBitmap->GetSafeHandle(), nFlags, (HBRUSH)pBrush->GetSafeHandle());
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush)
{
    return ::DrawState(m_hDC, hBrush, nullptr, (LPARAM)hIcon, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_ICON);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, CBrush* pBrush)
{
    return DrawState(pt, size, hIcon, nFlags, (HBRUSH)pBrush->GetSafeHandle());
}

// bPrefixText chooses whether an ampersand underlines the next character or is drawn as it stands.
// A length of 0 tells GDI that the text is null-terminated and to count it itself.
BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    HBRUSH hBrush)
{
    return ::DrawState(m_hDC, hBrush, nullptr, (LPARAM)lpszText, (WPARAM)nTextLen, pt.x, pt.y, size.cx, size.cy,
                       nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    CBrush* pBrush)
{
    return DrawState(pt, size, lpszText, nFlags, bPrefixText, nTextLen, (HBRUSH)pBrush->GetSafeHandle());
}

// With DST_COMPLEX the image is painted by lpDrawProc, which gets lData, and GDI then applies the
// state effect to what it drew.
BOOL CDC::DrawState(CPoint pt, CSize size, DRAWSTATEPROC lpDrawProc, LPARAM lData, UINT nFlags, HBRUSH hBrush)
{
    return ::DrawState(m_hDC, hBrush, lpDrawProc, lData, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_COMPLEX);
}

BOOL CDC::DrawState(CPoint pt, CSize size, DRAWSTATEPROC lpDrawProc, LPARAM lData, UINT nFlags, CBrush* pBrush)
{
    return DrawState(pt, size, lpDrawProc, lData, nFlags, (HBRUSH)pBrush->GetSafeHandle());
}

/////////////////////////////////////////////////////////////////////////////
// Ellipses and polygons

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Chord(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return Chord(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    ::DrawFocusRect(m_hDC, lpRect);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Ellipse(LPCRECT lpRect)
{
    return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return Pie(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    return ::Polygon(m_hDC, lpPoints, nCount);
}

BOOL CDC::PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount)
{
    return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}

BOOL CDC::RoundRect(LPCRECT lpRect, POINT point)
{
    return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
}

/////////////////////////////////////////////////////////////////////////////
// Bitmaps

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}

// The pixels come from pSrcDC's output DC, the one that holds its bitmap. Source coordinates are
// in the source's logical units and the rest in this DC's.
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, nSrcWidth, nSrcHeight,
                        dwRop);
}

// The mask must be a monochrome bitmap. Where it is 1 the foreground half of dwRop applies and
// where it is 0 the background half, as combined by MAKEROP4.
BOOL CDC::MaskBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, CBitmap& maskBitmap,
                  int xMask, int yMask, DWORD dwRop)
{
    return ::MaskBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, (HBITMAP)maskBitmap.m_hObject,
                     xMask, yMask, dwRop);
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, UINT clrTransparent)
{
    return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc,
                            nSrcWidth, nSrcHeight, clrTransparent);
}

BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc, int ySrc,
                     int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
{
    return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, nSrcWidth,
                        nSrcHeight, blend);
}

BOOL CDC::GradientFill(TRIVERTEX* pVertices, ULONG nVertices, void* pMesh, ULONG nMeshElements, DWORD dwMode)
{
    return ::GradientFill(m_hDC, pVertices, nVertices, pMesh, nMeshElements, dwMode);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::GetPixel(POINT point) const
{
    return ::GetPixel(m_hDC, point.x, point.y);
}

// Answers the colour really painted, which can differ from crColor on a device with fewer colours.
// SetPixelV skips that and reports just success.
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    return ::SetPixel(m_hDC, x, y, crColor);
}

COLORREF CDC::SetPixel(POINT point, COLORREF crColor)
{
    return ::SetPixel(m_hDC, point.x, point.y, crColor);
}

BOOL CDC::SetPixelV(int x, int y, COLORREF crColor)
{
    return ::SetPixelV(m_hDC, x, y, crColor);
}

BOOL CDC::SetPixelV(POINT point, COLORREF crColor)
{
    return ::SetPixelV(m_hDC, point.x, point.y, crColor);
}

BOOL CDC::FloodFill(int x, int y, COLORREF crColor)
{
    return ::FloodFill(m_hDC, x, y, crColor);
}

BOOL CDC::ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType)
{
    return ::ExtFloodFill(m_hDC, x, y, crColor, nFillType);
}

/////////////////////////////////////////////////////////////////////////////
// Text: drawn on the output DC, measured on the attribute DC

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    return ::TextOut(m_hDC, x, y, lpszString, nCount);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return TextOut(x, y, (LPCTSTR)str, str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                     LPINT lpDxWidths)
{
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
{
    return ExtTextOut(x, y, nOptions, lpRect, (LPCTSTR)str, (UINT)str.GetLength(), lpDxWidths);
}

// GDI packs the drawn size into one value, width in the low word and height in the high word:
// 0x00100050 gives a width of 80 and a height of 16. Each part is therefore limited to 16 bits.
CSize CDC::TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions,
                         LPINT lpnTabStopPositions, int nTabOrigin)
{
    LONG l = ::TabbedTextOut(m_hDC, x, y, lpszString, nCount, nTabPositions, lpnTabStopPositions, nTabOrigin);
    return CSize(LOWORD(l), HIWORD(l));
}

CSize CDC::TabbedTextOut(int x, int y, const CString& str, int nTabPositions, LPINT lpnTabStopPositions,
                         int nTabOrigin)
{
    return TabbedTextOut(x, y, (LPCTSTR)str, str.GetLength(), nTabPositions, lpnTabStopPositions, nTabOrigin);
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    if (nFormat & DT_MODIFYSTRING)
    {
        // The caller's text is const: let DrawText modify a copy.
        int nLen = nCount < 0 ? lstrlen(lpszString) : nCount;
        std::vector<TCHAR> buffer(lpszString, lpszString + nLen);
        // GDI may append up to four characters when it shortens the text with an ellipsis, and a
        // terminator makes five: for a text of 10 the buffer holds 15. The added places are filled
        // with zeros.
        buffer.resize(nLen + 5, 0);
        // The shortened text disappears with the buffer; the caller gets back the height and the
        // changes to lpRect, but not the modified string.
        return ::DrawText(m_hDC, buffer.data(), nLen, lpRect, nFormat);
    }
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}

// Uses the overload above, so with DT_MODIFYSTRING the string's own buffer is protected by the
// copy.
int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText((LPCTSTR)str, str.GetLength(), lpRect, nFormat);
}

int CDC::DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams)
{
    return ::DrawTextEx(m_hDC, lpszString, nCount, lpRect, nFormat, lpDTParams);
}

int CDC::DrawTextEx(const CString& str, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams)
{
    // DrawTextEx may write to the text (DT_MODIFYSTRING): give it a copy with room for an ellipsis.
    int nLen = str.GetLength();
    std::vector<TCHAR> buffer((LPCTSTR)str, (LPCTSTR)str + nLen);
    buffer.resize(nLen + 5, 0);
    return DrawTextEx(buffer.data(), nLen, lpRect, nFormat & ~DT_MODIFYSTRING, lpDTParams);
}

BOOL CDC::GrayString(CBrush* pBrush, BOOL (CALLBACK* lpfnOutput)(HDC, LPARAM, int), LPARAM lpData, int nCount,
                     int x, int y, int nWidth, int nHeight)
{
    return ::GrayString(m_hDC, (HBRUSH)pBrush->GetSafeHandle(), (GRAYSTRINGPROC)lpfnOutput, lpData, nCount, x, y,
                        nWidth, nHeight);
}

// Measures with the font of the attribute DC, which is the right one for laying out text for that
// device. nCount must be the real length, as GDI does not count here. A failure gives (0, 0).
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32(m_hAttribDC, lpszString, nCount, &size);
    return CSize(size.cx, size.cy);
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent((LPCTSTR)str, str.GetLength());
}

// The counterpart of GetTextExtent for the output DC. The two differ when the DCs belong to
// different devices, because each realises the font at its own resolution.
CSize CDC::GetOutputTextExtent(LPCTSTR lpszString, int nCount) const
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &size);
    return CSize(size.cx, size.cy);
}

CSize CDC::GetOutputTextExtent(const CString& str) const
{
    return GetOutputTextExtent((LPCTSTR)str, str.GetLength());
}

// Unpacks the size as TabbedTextOut does, width from the low word and height from the high word,
// but draws nothing and reads the attribute DC.
CSize CDC::GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const
{
    DWORD dw = ::GetTabbedTextExtent(m_hAttribDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
    return CSize(LOWORD(dw), HIWORD(dw));
}

CSize CDC::GetTabbedTextExtent(const CString& str, int nTabPositions, LPINT lpnTabStopPositions) const
{
    return GetTabbedTextExtent((LPCTSTR)str, str.GetLength(), nTabPositions, lpnTabStopPositions);
}

CSize CDC::GetOutputTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions,
                                     LPINT lpnTabStopPositions) const
{
    DWORD dw = ::GetTabbedTextExtent(m_hDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
    return CSize(LOWORD(dw), HIWORD(dw));
}

UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hAttribDC);
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return SetOnBoth<UINT>(m_hDC, m_hAttribDC, GDI_ERROR, [=](HDC h) { return ::SetTextAlign(h, nFlags); });
}

int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const
{
    return ::GetTextFace(m_hAttribDC, nCount, lpszFacename);
}

int CDC::GetTextFace(CString& rString) const
{
    // Zero-filled, so rString comes out empty if GDI writes nothing. LF_FACESIZE is 32, which
    // gives 33 characters here.
    TCHAR szFace[LF_FACESIZE + 1] = {};
    int nResult = ::GetTextFace(m_hAttribDC, _countof(szFace), szFace);
    rString = szFace;
    return nResult;
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    return ::GetTextMetrics(m_hAttribDC, lpMetrics);
}

BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    return ::GetTextMetrics(m_hDC, lpMetrics);
}

// Spreads nBreakExtra over nBreakCount break characters in the text drawn next. Both DCs get it,
// so that measured widths include the same extra space. Reset it with zeros after the line, or GDI
// carries it on.
int CDC::SetTextJustification(int nBreakExtra, int nBreakCount)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0,
                          [=](HDC h) { return ::SetTextJustification(h, nBreakExtra, nBreakCount); });
}

int CDC::GetTextCharacterExtra() const
{
    return ::GetTextCharacterExtra(m_hAttribDC);
}

int CDC::SetTextCharacterExtra(int nCharExtra)
{
    // 0x80000000 is the failure value of ::SetTextCharacterExtra; 0 would not do, as it is an
    // ordinary former spacing.
    return SetOnBoth<int>(m_hDC, m_hAttribDC, (int)0x80000000,
                          [=](HDC h) { return ::SetTextCharacterExtra(h, nCharExtra); });
}

BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
{
    return ::GetCharWidth32(m_hAttribDC, nFirstChar, nLastChar, lpBuffer);
}

BOOL CDC::GetOutputCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
{
    return ::GetCharWidth32(m_hDC, nFirstChar, nLastChar, lpBuffer);
}

DWORD CDC::SetMapperFlags(DWORD dwFlag)
{
    return SetOnBoth<DWORD>(m_hDC, m_hAttribDC, GDI_ERROR, [=](HDC h) { return ::SetMapperFlags(h, dwFlag); });
}

/////////////////////////////////////////////////////////////////////////////
// Frames

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The top and left edges stop one pixel short, so the top-right and bottom-left corners take
    // the bottom-right colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    // For x = 10, y = 10, cx = 20, cy = 10 the top edge covers columns 10 to 28 and this one rows
    // 10 to 18, leaving columns 29 and row 19 to the other colour.
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // A width of -1 counts back from the far edge: the rectangle runs from x = 30 to 29, which is
    // pixel column 29, the last one inside. The bottom edge uses a height of -1 in the same way
    // for row 19.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

// Fills without creating or selecting a brush: an opaque text call with no characters paints the
// rectangle in the background colour.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // The global function is used, so just the output DC changes and the attribute DC's colour is
    // not disturbed. The old colour is kept for putting back, and if it cannot be had nothing is
    // painted.
    COLORREF clrOld = ::SetBkColor(m_hDC, clr);
    if (clrOld == CLR_INVALID)
        return;
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, clrOld);
}

// cx and cy may be negative, in which case the rectangle extends to the left of x or above y;
// Draw3dRect uses this for its right and bottom edges.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT rect = {x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
}

BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState)
{
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
}

/////////////////////////////////////////////////////////////////////////////
// Printing and escapes

int CDC::Escape(int nEscape, int nCount, LPCSTR lpszInData, LPVOID lpOutData)
{
    return ::Escape(m_hDC, nEscape, nCount, lpszInData, lpOutData);
}

// The overload with an output size calls ::ExtEscape, which takes both buffer lengths, whereas the
// one above calls the older ::Escape.
int CDC::Escape(int nEscape, int nInputSize, LPCSTR lpszInputData, int nOutputSize, LPSTR lpszOutputData)
{
    return ::ExtEscape(m_hDC, nEscape, nInputSize, lpszInputData, nOutputSize, lpszOutputData);
}

int CDC::StartDoc(LPDOCINFO lpDocInfo)
{
    return ::StartDoc(m_hDC, lpDocInfo);
}

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    // The zeroed structure leaves the output file name null, so the job goes to the device of the
    // DC rather than to a named file.
    DOCINFO di = {};
    di.cbSize = sizeof(di);
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

int CDC::StartPage()
{
    return ::StartPage(m_hDC);
}

int CDC::EndPage()
{
    return ::EndPage(m_hDC);
}

// Register the procedure before StartDoc. GDI calls it during the print job, and a FALSE from it
// cancels the job.
int CDC::SetAbortProc(BOOL (CALLBACK* lpfn)(HDC, int))
{
    return ::SetAbortProc(m_hDC, (ABORTPROC)lpfn);
}

int CDC::AbortDoc()
{
    return ::AbortDoc(m_hDC);
}

int CDC::EndDoc()
{
    return ::EndDoc(m_hDC);
}

/////////////////////////////////////////////////////////////////////////////
// Paths: the output DC holds the path

BOOL CDC::BeginPath() { return ::BeginPath(m_hDC); }
// Ends the recording that BeginPath started. Filling, stroking, widening, clipping and
// CRgn::CreateFromPath need a path closed off in this way; drawing calls made in between are
// recorded rather than painted.
BOOL CDC::EndPath() { return ::EndPath(m_hDC); }
BOOL CDC::AbortPath() { return ::AbortPath(m_hDC); }
BOOL CDC::CloseFigure() { return ::CloseFigure(m_hDC); }
BOOL CDC::FillPath() { return ::FillPath(m_hDC); }
BOOL CDC::StrokePath() { return ::StrokePath(m_hDC); }
BOOL CDC::StrokeAndFillPath() { return ::StrokeAndFillPath(m_hDC); }

// The path exists on the output DC alone, so the attribute DC cannot run the same call. It is
// given the finished clip region instead. TRUE means that both DCs now have the clip.
BOOL CDC::SelectClipPath(int nMode)
{
    if (!::SelectClipPath(m_hDC, nMode))
        return FALSE;
    // Carry the resulting clip region over to the attribute DC.
    BOOL bResult = TRUE;
    if (m_hAttribDC != nullptr && m_hAttribDC != m_hDC)
    {
        // ::GetClipRgn writes into a region that already exists, so an empty one is made to
        // receive it.
        HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
        // A negative answer means that the region could not be fetched, and the attribute DC's
        // clip is then left alone. ::SelectClipRgn stores a copy, so the region is deleted in both
        // cases.
        if (::GetClipRgn(m_hDC, hRgn) < 0 || ::SelectClipRgn(m_hAttribDC, hRgn) == ERROR)
            bResult = FALSE;
        ::DeleteObject(hRgn);
    }
    return bResult;
}

BOOL CDC::FlattenPath() { return ::FlattenPath(m_hDC); }
BOOL CDC::WidenPath() { return ::WidenPath(m_hDC); }

// With nCount 0 GDI answers the number of points and writes nothing, which tells the caller how
// large both arrays must be.
int CDC::GetPath(LPPOINT lpPoints, LPBYTE lpTypes, int nCount) const
{
    return ::GetPath(m_hDC, lpPoints, lpTypes, nCount);
}

float CDC::GetMiterLimit() const
{
    FLOAT fLimit = 0;
    ::GetMiterLimit(m_hDC, &fLimit);
    return fLimit;
}

BOOL CDC::SetMiterLimit(float fMiterLimit)
{
    return SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [=](HDC h) { return ::SetMiterLimit(h, fMiterLimit, nullptr); });
}

/////////////////////////////////////////////////////////////////////////////
// More lines and curves

BOOL CDC::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    // Draws a line from the current position to the start of the arc and leaves the position at
    // its end. That end is computed by GDI, so it is read back from the output DC.
    BOOL bResult = ::ArcTo(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
    SyncCurrentPosition(m_hDC, m_hAttribDC);
    return bResult;
}

BOOL CDC::ArcTo(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return ArcTo(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}

BOOL CDC::AngleArc(int x, int y, int nRadius, float fStartAngle, float fSweepAngle)
{
    // The angles are in degrees, counted counterclockwise from the x axis. The position ends on
    // the arc's last point, which the next line carries over.
    BOOL bResult = ::AngleArc(m_hDC, x, y, nRadius, fStartAngle, fSweepAngle);
    SyncCurrentPosition(m_hDC, m_hAttribDC);
    return bResult;
}

BOOL CDC::PolyDraw(const POINT* lpPoints, const BYTE* lpTypes, int nCount)
{
    BOOL bResult = ::PolyDraw(m_hDC, lpPoints, lpTypes, nCount);
    SyncCurrentPosition(m_hDC, m_hAttribDC);
    return bResult;
}

int CDC::GetArcDirection() const
{
    return ::GetArcDirection(m_hAttribDC);
}

// The direction is kept on both DCs so that GetArcDirection, which asks the attribute DC, reports
// the one the output DC draws with.
int CDC::SetArcDirection(int nArcDirection)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0, [=](HDC h) { return ::SetArcDirection(h, nArcDirection); });
}

/////////////////////////////////////////////////////////////////////////////
// Drag rectangles and the halftone brush

CBrush* PASCAL CDC::GetHalftoneBrush()
{
    // Made once and kept for the process: callers select it freely from any thread.
    static CBrush* const s_pBrush = [] {
        // One WORD per row, as ::CreateBitmap expects each scan line padded to 16 bits; an 8-pixel
        // row uses one byte of it.
        WORD pattern[8];
        // Even rows get 0x5555 and odd rows 0x5555 << 1 = 0xAAAA. The bits alternate along a row
        // and shift by one from row to row, which gives a checkerboard.
        for (int i = 0; i < 8; i++)
            pattern[i] = (WORD)(0x5555 << (i & 1));
        CBrush* pBrush = new CBrush;
        HBITMAP hBitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
        if (hBitmap != nullptr)
        {
            pBrush->Attach(::CreatePatternBrush(hBitmap));
            ::DeleteObject(hBitmap);  // the brush keeps its own copy
        }
        // The wrapper is returned even if no bitmap could be made, in which case it holds no
        // handle. It is shared by later callers, who must neither delete it nor detach its handle.
        return pBrush;
    }();
    return s_pBrush;
}

// The frame of a rectangle as a region: the rectangle minus its inside shrunk by the thickness.
static HRGN CreateFrameRgn(LPCRECT lpRect, SIZE size)
{
    // A rectangle of 0, 0, 100, 50 with a thickness of 2 gives the inside 2, 2, 98, 48. If the
    // thickness is too great, say 60, the sides cross, the intersection is empty and the frame
    // becomes the whole rectangle.
    RECT inside = *lpRect;
    ::InflateRect(&inside, -size.cx, -size.cy);
    ::IntersectRect(&inside, &inside, lpRect);
    HRGN hOutside = ::CreateRectRgnIndirect(lpRect);
    HRGN hInside = ::CreateRectRgnIndirect(&inside);
    // ::CombineRgn needs an existing region for its result. The inside lies within the outside, so
    // XOR removes just the inside. The caller owns the region returned.
    HRGN hFrame = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(hFrame, hOutside, hInside, RGN_XOR);
    ::DeleteObject(hOutside);
    ::DeleteObject(hInside);
    return hFrame;
}

// The XOR-drawn frame of a drag: moves it from lpRectLast to lpRect (or draws it the first time), in the
// halftone brush by default. Drawing the same frame twice erases it, so the caller ends a drag by drawing
// the last one again.
void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast)
{
    if (pBrush == nullptr)
        pBrush = GetHalftoneBrush();
    // Without a brush for the old frame, the new one is assumed to have drawn it, which leads to
    // the single-paint branch below.
    if (pBrushLast == nullptr)
        pBrushLast = pBrush;

    // The wrappers own the regions attached to them and delete them on return. On the first call
    // of a drag rgnLast stays empty and is not used.
    CRgn rgnNew, rgnLast;
    rgnNew.Attach(CreateFrameRgn(lpRect, size));
    if (lpRectLast != nullptr)
        rgnLast.Attach(CreateFrameRgn(lpRectLast, sizeLast));

    // Paints a region with PATINVERT, which undoes itself when painted twice.
    auto invert = [this](CRgn* pRgn, CBrush* pWith) {
        // The clip shapes the painting, so that a plain rectangle fill touches the frame's pixels
        // alone. Region coordinates are device units here, so lpRect and lpRectLast must be in
        // device units too.
        SelectClipRgn(pRgn);
        RECT box;
        // The box comes back in logical units, the ones that PatBlt takes, so the fill covers the
        // region in whatever mapping mode is set.
        GetClipBox(&box);
        CBrush* pOld = SelectObject(pWith);
        PatBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
        // The former brush goes back at once, so that the DC does not keep a brush that the caller
        // may delete.
        SelectObject(pOld);
    };

    // Compares the handles, not the pointers, since two CBrush objects can stand for the same GDI
    // brush.
    if (lpRectLast != nullptr && pBrush->m_hObject == pBrushLast->m_hObject)
    {
        // Same brush: inverting the symmetric difference erases the old frame and draws the new.
        CRgn rgnUpdate;
        // Gives CombineRgn an existing region to write to.
        rgnUpdate.CreateRectRgn(0, 0, 0, 0);
        // Pixels in both frames would be inverted twice and end up as they were, so they are left
        // out, which also avoids flicker. If the frame did not move, the region is empty and
        // nothing is painted.
        rgnUpdate.CombineRgn(&rgnLast, &rgnNew, RGN_XOR);
        invert(&rgnUpdate, pBrush);
    }
    else
    {
        // With different brushes the overlap does not cancel out, so the old frame is erased first
        // with the brush that drew it, and then the new one is drawn.
        if (lpRectLast != nullptr)
            invert(&rgnLast, pBrushLast);
        invert(&rgnNew, pBrush);
    }
    SelectClipRgn(nullptr);
}

/////////////////////////////////////////////////////////////////////////////
// More text metrics (attribute DC)

BOOL CDC::GetCharABCWidths(UINT nFirstChar, UINT nLastChar, LPABC lpabc) const
{
    return ::GetCharABCWidths(m_hAttribDC, nFirstChar, nLastChar, lpabc);
}

// The structure is followed by strings of varying length. Call it first with a null buffer to
// learn the size, then again with that much memory.
UINT CDC::GetOutlineTextMetrics(UINT cbData, LPOUTLINETEXTMETRIC lpotm) const
{
    return ::GetOutlineTextMetrics(m_hAttribDC, cbData, lpotm);
}

DWORD CDC::GetFontData(DWORD dwTable, DWORD dwOffset, LPVOID lpData, DWORD cbData) const
{
    return ::GetFontData(m_hAttribDC, dwTable, dwOffset, lpData, cbData);
}

// lpmat2 must point to a transformation, the identity matrix for an unchanged glyph. A size of 0
// with a null buffer asks how many bytes the outline needs.
DWORD CDC::GetGlyphOutline(UINT nChar, UINT nFormat, LPGLYPHMETRICS lpgm, DWORD cbBuffer, LPVOID lpBuffer,
                           const MAT2* lpmat2) const
{
    return ::GetGlyphOutline(m_hAttribDC, nChar, nFormat, lpgm, cbBuffer, lpBuffer, lpmat2);
}

int CDC::GetKerningPairs(int nPairs, LPKERNINGPAIR lpkrnpair) const
{
    return (int)::GetKerningPairs(m_hAttribDC, nPairs, lpkrnpair);
}

// lpnFit receives how many characters fit into nMaxExtent and lpnDx the running widths, which
// makes this the call for finding where to break a line. lpSize covers the whole string, whatever
// the limit.
BOOL CDC::GetTextExtentExPoint(LPCTSTR lpszString, int nCount, int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                               LPSIZE lpSize) const
{
    return ::GetTextExtentExPoint(m_hAttribDC, lpszString, nCount, nMaxExtent, lpnFit, lpnDx, lpSize);
}

/////////////////////////////////////////////////////////////////////////////
// World transforms and metafiles

int CDC::GetGraphicsMode() const
{
    return ::GetGraphicsMode(m_hAttribDC);
}

// Must be set to GM_ADVANCED before SetWorldTransform or ModifyWorldTransform, which fail in the
// default mode.
int CDC::SetGraphicsMode(int iMode)
{
    return SetOnBoth<int>(m_hDC, m_hAttribDC, 0, [=](HDC h) { return ::SetGraphicsMode(h, iMode); });
}

BOOL CDC::GetWorldTransform(XFORM* pXform) const
{
    return ::GetWorldTransform(m_hAttribDC, pXform);
}

BOOL CDC::SetWorldTransform(const XFORM* pXform)
{
    return SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [=](HDC h) { return ::SetWorldTransform(h, pXform); });
}

// iMode decides whether pXform is multiplied from the left or the right, or whether the transform
// goes back to identity. Each DC combines it with its own present transform, so they stay alike
// only if they were alike before.
BOOL CDC::ModifyWorldTransform(const XFORM* pXform, DWORD iMode)
{
    return SetOnBoth<BOOL>(m_hDC, m_hAttribDC, FALSE, [=](HDC h) { return ::ModifyWorldTransform(h, pXform, iMode); });
}

BOOL CDC::PlayMetaFile(HMETAFILE hMF)
{
    return ::PlayMetaFile(m_hDC, hMF);
}

// An enhanced metafile is scaled to fit lpBounds, given in logical units, whereas the older format
// above has no rectangle and follows the DC's mapping.
BOOL CDC::PlayMetaFile(HENHMETAFILE hEnhMetaFile, LPCRECT lpBounds)
{
    return ::PlayEnhMetaFile(m_hDC, hEnhMetaFile, lpBounds);
}
