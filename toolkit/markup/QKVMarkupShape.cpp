/*
 * Defines the drawable figures of the markup tree and turns their property values into a measured
 * size, drawing calls and hit tests. The static property pointers start as NULL and get their
 * objects in the RegisterMarkupClass functions, which therefore have to run before a shape reads
 * its values. Layout enters through MeasureOverride, which asks the virtual MeasureShape for the
 * figure's own size and then applies stretching. Rendering and hit testing read the properties
 * again and, when stretched, fit the figure to m_szRenderSize, so they depend on layout having set
 * that size. Point lists come from text through ConvertFrom and carry their bounds with them for
 * measuring and scaling.
 */
#include "markup/QKVMarkupShape.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup/QKVMarkupDeviceContext.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <climits>
#include <cmath>

CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pFillProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pStrokeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pStrokeThicknessProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pStretchProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupPolygon::m_pPointsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupPolyline::m_pPointsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRectangle::m_pRadiusXProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRectangle::m_pRadiusYProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pX1Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pY1Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pX2Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pY2Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupPath::m_pDataProperty = NULL;

namespace
{
CQKVMarkupDependencyProperty* RegisterWithFlags(LPCWSTR lpszName, CQKVMarkupType* pPropertyType,
                                                CQKVMarkupType* pOwnerType, int nFlags,
                                                CQKVMarkupObject* pDefault = NULL)
{
    // Covers the properties that need flags and perhaps a default, but no converter function in
    // their metadata.
    return CQKVMarkupDependencyProperty::Register(lpszName, pPropertyType, pOwnerType,
                                                  new CQKVMarkupPropertyMetadata(pDefault, nFlags));
}

// The corner radii and line ends are 0 when unset, also for a trigger comparing them.
CQKVMarkupDependencyProperty* RegisterInt0(LPCWSTR lpszName, CQKVMarkupType* pOwnerType, int nFlags)
{
    return RegisterWithFlags(lpszName, CQKVMarkupInt::GetMarkupType(), pOwnerType, nFlags, new CQKVMarkupInt(0));
}
} // namespace

void AFX_CDECL CQKVMarkupShape::RegisterMarkupClass()
{
    // StrokeThickness gets no default object here. GetStrokeThickness supplies the 1 when the
    // property has no value, so the two have to be kept in step.
    m_pFillProperty =
        RegisterWithFlags(L"Fill", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsRender);
    m_pStrokeProperty =
        RegisterWithFlags(L"Stroke", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsRender);
    m_pStrokeThicknessProperty = RegisterWithFlags(L"StrokeThickness", CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
                                                   qkvMarkupPropertyAffectsRender);
    // Registered directly because its metadata also carries a converter. The default enum value 0
    // is the one IsStretched treats as not stretched.
    m_pStretchProperty = CQKVMarkupDependencyProperty::Register(
        L"Stretch", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0), &QKVMarkupConvertStretch,
                                       qkvMarkupPropertyAffectsRender));
}

void AFX_CDECL CQKVMarkupPolygon::RegisterMarkupClass()
{
    // The points decide the measured size through their bounds, so a change has to reach layout
    // and not just drawing.
    m_pPointsProperty = RegisterWithFlags(L"Points", CQKVMarkupPointCollection::GetMarkupType(), GetMarkupType(),
                                          qkvMarkupPropertyAffectsMeasure);
}

void AFX_CDECL CQKVMarkupPolyline::RegisterMarkupClass()
{
    m_pPointsProperty = RegisterWithFlags(L"Points", CQKVMarkupPointCollection::GetMarkupType(), GetMarkupType(),
                                          qkvMarkupPropertyAffectsMeasure);
}

void AFX_CDECL CQKVMarkupRectangle::RegisterMarkupClass()
{
    // The radii are read in OnRender alone and do not enter the size, so a change asks for a
    // redraw without a new measure.
    m_pRadiusXProperty = RegisterInt0(L"RadiusX", GetMarkupType(), qkvMarkupPropertyAffectsRender);
    m_pRadiusYProperty = RegisterInt0(L"RadiusY", GetMarkupType(), qkvMarkupPropertyAffectsRender);
}

void AFX_CDECL CQKVMarkupLine::RegisterMarkupClass()
{
    m_pX1Property = RegisterInt0(L"X1", GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
    m_pY1Property = RegisterInt0(L"Y1", GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
    m_pX2Property = RegisterInt0(L"X2", GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
    m_pY2Property = RegisterInt0(L"Y2", GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
}

void AFX_CDECL CQKVMarkupPath::RegisterMarkupClass()
{
    m_pDataProperty = RegisterWithFlags(L"Data", CQKVMarkupPathGeometry::GetMarkupType(), GetMarkupType(),
                                        qkvMarkupPropertyAffectsMeasure);
}

// ---------------------------------------------------------------------------------------------
// Point collection

CQKVMarkupPointCollection::CQKVMarkupPointCollection()
{
    ::SetRectEmpty(&m_rcBounds);
}

CQKVMarkupPointCollection::CQKVMarkupPointCollection(const POINT* pPoints, int nCount)
{
    ::SetRectEmpty(&m_rcBounds);
    for (int i = 0; i < nCount; i++)
    {
        m_arrPoints.Add(pPoints[i]);
        // The first point seeds the bounds. Growing them from the empty rectangle would pull in
        // the origin: (5,5) and (10,8) must give 5,5,10,8 and not 0,0,10,8.
        if (i == 0)
            ::SetRect(&m_rcBounds, pPoints[i].x, pPoints[i].y, pPoints[i].x, pPoints[i].y);
        m_rcBounds.left = std::min(m_rcBounds.left, pPoints[i].x);
        m_rcBounds.top = std::min(m_rcBounds.top, pPoints[i].y);
        m_rcBounds.right = std::max(m_rcBounds.right, pPoints[i].x);
        m_rcBounds.bottom = std::max(m_rcBounds.bottom, pPoints[i].y);
    }
}

namespace
{
int Saturate(long long n)
{
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
}

// (n - nFrom) * nSize / nExtent without overflow, truncated toward zero.
int ScaleCoordinate(int n, int nFrom, int nSize, long long nExtent)
{
    // nExtent must not be 0; GetScaledPoints tests each axis before calling. For n = 15, nFrom =
    // 10, nSize = 100 and nExtent = 20 the offset is 5 and the result 5 * 100 / 20 = 25.
    long long nOffset = (long long)n - nFrom;
    // |offset| and |size| are below 2^32, so their product fits in 64 bits.
    return Saturate(nOffset * nSize / nExtent);
}

// One number of a point list: an optional '-', then digits, ended by a space or a comma (consumed) or
// by the end. FALSE for anything else.
BOOL ReadListNumber(LPCWSTR& p, LPCWSTR pEnd, int& nValue)
{
    // Spaces are skipped before a number but not before a comma. In "10, 5" the comma is consumed
    // with the 10 and the space is skipped here, while in "10 ,5" the space ends the 10 and the
    // comma then fails as a number without digits.
    while (p < pEnd && *p == L' ')
        p++;
    BOOL bNegative = p < pEnd && *p == L'-';
    if (bNegative)
        p++;
    long long n = 0;
    int nDigits = 0;
    while (p < pEnd && *p >= L'0' && *p <= L'9')
    {
        // The cap keeps a long run of digits from overflowing the 64-bit value. It is one above
        // INT_MAX so that "-2147483648" still comes out exactly; a positive value at the cap is
        // brought down to INT_MAX by Saturate.
        n = std::min(n * 10 + (*p++ - L'0'), (long long)INT_MAX + 1);
        nDigits++;
    }
    // Catches an empty remainder, a lone '-' and any character that cannot start a number.
    if (nDigits == 0)
        return FALSE;
    if (p < pEnd)
    {
        if (*p != L' ' && *p != L',')
            return FALSE;
        // Exactly one separator is consumed, so a second comma in a row is left for the next call,
        // which rejects it.
        p++;
    }
    nValue = Saturate(bNegative ? -n : n);
    return TRUE;
}
} // namespace

void CQKVMarkupPointCollection::GetScaledPoints(CArray<POINT, const POINT&>& arrPoints, int cx, int cy) const
{
    // The output starts as a copy, so an axis that is not scaled already holds its original
    // values.
    arrPoints.RemoveAll();
    arrPoints.Append(m_arrPoints);
    const RECT& rc = m_rcBounds;
    // True for an empty collection, a single point and points that all coincide. There is nothing
    // to scale, and the copy is returned as it is.
    if (rc.left == rc.right && rc.top == rc.bottom)
        return;
    for (INT_PTR i = 0; i < arrPoints.GetSize(); i++)
    {
        // The test also guards the division in ScaleCoordinate, since the extent would be 0. A
        // vertical row of points at x = 10 keeps x = 10 whatever cx is.
        if (rc.left != rc.right)
            arrPoints[i].x = ScaleCoordinate(arrPoints[i].x, rc.left, cx, (long long)rc.right - rc.left);
        if (rc.top != rc.bottom)
            arrPoints[i].y = ScaleCoordinate(arrPoints[i].y, rc.top, cy, (long long)rc.bottom - rc.top);
    }
}

CQKVMarkupObject* CQKVMarkupPointCollection::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    int nLength = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pObject, &nLength);
    if (lpsz == NULL)
        return NULL;
    CArray<POINT, const POINT&> arrPoints;
    LPCWSTR p = lpsz, pEnd = lpsz + nLength;
    while (p < pEnd)
    {
        int x = 0, y = 0;
        // A failure anywhere discards the whole list, including a missing second coordinate: "1 2
        // 3" reads the pair 1,2 and then fails because 3 has no partner. A single trailing comma,
        // as in "1,2,", is accepted because it is consumed with the 2.
        if (!ReadListNumber(p, pEnd, x) || !ReadListNumber(p, pEnd, y))
            return NULL;
        // Skipping trailing spaces lets the loop end at the end of the text instead of trying to
        // read another pair.
        while (p < pEnd && *p == L' ')
            p++;
        POINT pt = {x, y};
        arrPoints.Add(pt);
    }
    return new CQKVMarkupPointCollection(arrPoints.GetData(), (int)arrPoints.GetSize());
}

// ---------------------------------------------------------------------------------------------
// Shapes

CQKVMarkupBrush* CQKVMarkupShape::GetFill() const
{
    return static_cast<CQKVMarkupBrush*>(GetValue(m_pFillProperty));
}

CQKVMarkupBrush* CQKVMarkupShape::GetStroke() const
{
    return static_cast<CQKVMarkupBrush*>(GetValue(m_pStrokeProperty));
}

int CQKVMarkupShape::GetStrokeThickness() const
{
    CQKVMarkupInt* pValue = static_cast<CQKVMarkupInt*>(GetValue(m_pStrokeThicknessProperty));
    return pValue ? pValue->GetValue() : 1;
}

BOOL CQKVMarkupShape::IsStretched() const
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(GetValue(m_pStretchProperty));
    // A missing value counts as not stretched.
    return pValue && pValue->GetValue() != 0;
}

SIZE CQKVMarkupShape::MeasureOverride(CQKVMarkupDrawingContext*, int cxAvailable, int cyAvailable)
{
    SIZE sz = MeasureShape();
    if (IsStretched())
    {
        // INT_MAX stands for an unbounded axis, where the figure keeps its own size. A 30 by 20
        // figure offered 100 by INT_MAX measures 100 by 20.
        if (cxAvailable != INT_MAX)
            sz.cx = cxAvailable;
        if (cyAvailable != INT_MAX)
            sz.cy = cyAvailable;
    }
    return sz;
}

namespace
{
// The polygon's measure from bounds: the larger of the far edge and the extent on each axis.
SIZE SizeFromBounds(const RECT& rc)
{
    // The gap between the origin and the figure counts as part of the size, so left 10 and right
    // 30 give 30. With left -10 and right 30 the extent is larger and gives 40. The subtraction is
    // done in 64 bits because a negative left edge could overflow an int.
    SIZE sz = {std::max((int)rc.right, Saturate((long long)rc.right - rc.left)),
               std::max((int)rc.bottom, Saturate((long long)rc.bottom - rc.top))};
    return sz;
}
} // namespace

SIZE CQKVMarkupPolygon::MeasureShape()
{
    CQKVMarkupPointCollection* pPoints = static_cast<CQKVMarkupPointCollection*>(GetValue(m_pPointsProperty));
    SIZE sz = {0, 0};
    return pPoints ? SizeFromBounds(pPoints->GetBounds()) : sz;
}

void CQKVMarkupPolygon::OnRender(CQKVMarkupDrawingContext* pDC)
{
    CQKVMarkupPointCollection* pPoints = static_cast<CQKVMarkupPointCollection*>(GetValue(m_pPointsProperty));
    if (pPoints == NULL || (GetStroke() == NULL && GetFill() == NULL))
        return;
    CArray<POINT, const POINT&> arrPoints;
    if (IsStretched())
        pPoints->GetScaledPoints(arrPoints, m_szRenderSize.cx, m_szRenderSize.cy);
    // Without stretching the collection's own array is drawn and nothing is copied. The scaled
    // array is a local that has to stay alive until the draw call returns.
    const POINT* pDraw = IsStretched() ? arrPoints.GetData() : pPoints->GetPoints();
    pDC->Polygon(pDraw, pPoints->GetCount(), GetDrawnThickness(), GetStroke(), GetFill());
}

SIZE CQKVMarkupPolyline::MeasureShape()
{
    CQKVMarkupPointCollection* pPoints = static_cast<CQKVMarkupPointCollection*>(GetValue(m_pPointsProperty));
    SIZE sz = {0, 0};
    if (pPoints == NULL)
        return sz;
    sz = SizeFromBounds(pPoints->GetBounds());
    if (GetStroke())
    {
        // Half the thickness, rounded up, gives a flat figure on the axis some room for its
        // stroke. Points (0,0) and (0,50) with thickness 3 measure 2 by 50. A vertical row at x =
        // 10 already measures 10 wide and is left alone.
        int nHalf = (GetStrokeThickness() + 1) / 2;
        if (sz.cx == 0)
            sz.cx = nHalf;
        if (sz.cy == 0)
            sz.cy = nHalf;
    }
    return sz;
}

void CQKVMarkupPolyline::OnRender(CQKVMarkupDrawingContext* pDC)
{
    CQKVMarkupPointCollection* pPoints = static_cast<CQKVMarkupPointCollection*>(GetValue(m_pPointsProperty));
    // A polyline has no interior here, so a fill without a stroke draws nothing.
    if (pPoints == NULL || GetStroke() == NULL)
        return;
    CArray<POINT, const POINT&> arrPoints;
    if (IsStretched())
        pPoints->GetScaledPoints(arrPoints, m_szRenderSize.cx, m_szRenderSize.cy);
    const POINT* pDraw = IsStretched() ? arrPoints.GetData() : pPoints->GetPoints();
    pDC->Polyline(pDraw, pPoints->GetCount(), GetStrokeThickness(), GetStroke());
}

void CQKVMarkupRectangle::OnRender(CQKVMarkupDrawingContext* pDC)
{
    int w = m_szRenderSize.cx, h = m_szRenderSize.cy;
    CQKVMarkupBrush* pStroke = GetStroke();
    CQKVMarkupBrush* pFill = GetFill();
    if ((pStroke == NULL && pFill == NULL) || w == 0 || h == 0)
        return;
    int T = GetDrawnThickness();
    CQKVMarkupInt* pRadiusX = static_cast<CQKVMarkupInt*>(GetValue(m_pRadiusXProperty));
    CQKVMarkupInt* pRadiusY = static_cast<CQKVMarkupInt*>(GetValue(m_pRadiusYProperty));
    // Each radius is limited to half of what the stroke leaves on its axis: with w = 100 and T =
    // 10 it is at most 45. If the stroke is as wide as the element the limit is 0 or less, and the
    // corners become square.
    double rx = std::min(pRadiusX ? (double)pRadiusX->GetValue() : 0.0, ((double)w - T) / 2);
    double ry = std::min(pRadiusY ? (double)pRadiusY->GetValue() : 0.0, ((double)h - T) / 2);
    CQKVMarkupCornerRadius radius;
    // Both radii must be positive, so setting just one of them leaves the corners square.
    BOOL bRounded = rx > 0 && ry > 0;
    if (bRounded)
    {
        // Clockwise from the top of the left edge: vertical, horizontal, horizontal, vertical, ...
        const double radii[8] = {ry, rx, rx, ry, ry, rx, rx, ry};
        std::copy(radii, radii + 8, radius.m_dRadii);
    }
    if (pFill)
    {
        // The fill is pulled in by half the stroke, rounded down, so T = 5 gives an inset of 2. It
        // is drawn before the stroke so that the stroke lies on top where the two meet. Without a
        // stroke T is 0 and the fill covers the whole element.
        int nInset = T / 2;
        pDC->FillRectangle(nInset, nInset, w - nInset, h - nInset, pFill, bRounded ? &radius : NULL);
    }
    if (pStroke && T > 0)
    {
        CQKVMarkupThickness thickness(T, T, T, T);
        pDC->DrawRectangle(0, 0, w, h, pStroke, &thickness, bRounded ? &radius : NULL);
    }
}

void CQKVMarkupEllipse::OnRender(CQKVMarkupDrawingContext* pDC)
{
    if (GetStroke() == NULL && GetFill() == NULL)
        return;
    pDC->DrawEllipse(0, 0, m_szRenderSize.cx, m_szRenderSize.cy, GetDrawnThickness(), GetStroke(), GetFill());
}

CQKVMarkupInputElement* CQKVMarkupEllipse::InputHitTestOverride(int x, int y)
{
    int w = m_szRenderSize.cx, h = m_szRenderSize.cy;
    if (w < 1 || h < 1)
        return this;
    // The halves use integer division, so a width of 101 gives 50. A width or height of 1 gives 0,
    // which the next test catches before it can become a divisor.
    double a = w / 2, b = h / 2;
    if (a == 0 || b == 0)
        return this;
    double dx = x - a, dy = y - b;
    // The ellipse equation relative to the centre. In a 100 by 50 element the point (90,25) gives
    // 1600 / 2500 = 0.64 and hits, while the corner (0,0) gives 1 + 1 = 2 and misses.
    return dx * dx / (a * a) + dy * dy / (b * b) <= 1 ? this : NULL;
}

namespace
{
int IntProperty(const CQKVMarkupObject* pObject, CQKVMarkupDependencyProperty* pProperty)
{
    CQKVMarkupInt* pValue = static_cast<CQKVMarkupInt*>(pObject->GetValue(pProperty));
    return pValue ? pValue->GetValue() : 0;
}
} // namespace

void CQKVMarkupLine::GetLinePoints(int& x1, int& y1, int& x2, int& y2) const
{
    x1 = IntProperty(this, m_pX1Property);
    y1 = IntProperty(this, m_pY1Property);
    x2 = IntProperty(this, m_pX2Property);
    y2 = IntProperty(this, m_pY2Property);
    if (!IsStretched())
        return;
    int w = m_szRenderSize.cx, h = m_szRenderSize.cy;
    // Stretching keeps just the direction of the line on each axis and centres an axis on which
    // the ends agree. X1 = 30, X2 = 10 and Y1 = Y2 = 0 in a 200 by 50 element give a line from
    // (200,25) to (0,25).
    if (x1 == x2)
        x1 = x2 = w / 2;
    else if (x1 > x2)
        x1 = w, x2 = 0;
    else
        x1 = 0, x2 = w;
    if (y1 == y2)
        y1 = y2 = h / 2;
    else if (y1 > y2)
        y1 = h, y2 = 0;
    else
        y1 = 0, y2 = h;
}

SIZE CQKVMarkupLine::MeasureShape()
{
    int x1 = IntProperty(this, m_pX1Property), y1 = IntProperty(this, m_pY1Property);
    int x2 = IntProperty(this, m_pX2Property), y2 = IntProperty(this, m_pY2Property);
    // The size reaches from the origin to the farther end, so X1 = 10 and X2 = 30 need 30 and not
    // 20.
    SIZE sz = {std::max(x1, x2), std::max(y1, y2)};
    if (GetStroke())
    {
        int nHalf = (GetStrokeThickness() + 1) / 2;
        // A vertical line needs room for the half of its stroke beyond x: at x = 10 with thickness
        // 3 the width is 10 + 2 = 12. The saturated addition keeps a huge coordinate from
        // wrapping.
        if (x1 == x2)
            sz.cx = QKVMarkupAddSaturated(sz.cx, nHalf);
        if (y1 == y2)
            sz.cy = QKVMarkupAddSaturated(sz.cy, nHalf);
    }
    return sz;
}

void CQKVMarkupLine::OnRender(CQKVMarkupDrawingContext* pDC)
{
    if (GetStroke() == NULL)
        return;
    // Four zeros count as no line. The raw properties are tested rather than the result of
    // GetLinePoints, because stretching would move both ends to the centre and hide this case.
    if (!IntProperty(this, m_pX1Property) && !IntProperty(this, m_pY1Property) && !IntProperty(this, m_pX2Property) &&
        !IntProperty(this, m_pY2Property))
        return;
    int t = GetStrokeThickness();
    if (t == 0)
        return;
    int x1, y1, x2, y2;
    GetLinePoints(x1, y1, x2, y2);
    pDC->DrawLine(x1, y1, x2, y2, t, GetStroke());
}

CQKVMarkupInputElement* CQKVMarkupLine::InputHitTestOverride(int x, int y)
{
    int t = GetStrokeThickness();
    if (GetStroke() == NULL || t == 0)
        return NULL;
    int x1, y1, x2, y2;
    GetLinePoints(x1, y1, x2, y2);
    double half = t * 0.5;
    double dx = (double)x2 - x1, dy = (double)y2 - y1;
    // From here on positions are relative to the first end, so the line runs from (0,0) to
    // (dx,dy).
    double rx = (double)x - x1, ry = (double)y - y1;
    // Rejects points outside the line's bounding box grown by half the thickness. The slope test
    // below treats the line as endless, so this is what limits hits near the two ends.
    if (rx + half < std::min(dx, 0.0) || rx - half > std::max(dx, 0.0) || ry + half < std::min(dy, 0.0) ||
        ry - half > std::max(dy, 0.0))
        return NULL;
    // A vertical line has no slope, and dividing by dx below would fail, so the horizontal
    // distance is compared directly.
    if (dx == 0)
        return fabs(rx) <= half ? this : NULL;
    // Compares the vertical gap to the line at rx with half the thickness divided by the cosine of
    // the slope angle, which is that half measured vertically. For a line from (0,0) to (100,100)
    // with thickness 2 the limit is about 1.41, so (50,51) hits with a gap of 1 and (50,52) misses
    // with 2.
    return fabs(dy * rx / dx - ry) <= fabs(half / cos(atan(dy / dx))) ? this : NULL;
}

SIZE CQKVMarkupPath::MeasureShape()
{
    CQKVMarkupPathGeometry* pData = static_cast<CQKVMarkupPathGeometry*>(GetValue(m_pDataProperty));
    SIZE sz = {0, 0};
    return pData ? SizeFromBounds(pData->GetBounds()) : sz;
}

void CQKVMarkupPath::OnRender(CQKVMarkupDrawingContext* pDC)
{
    CQKVMarkupPathGeometry* pData = static_cast<CQKVMarkupPathGeometry*>(GetValue(m_pDataProperty));
    if (pData == NULL || (GetStroke() == NULL && GetFill() == NULL))
        return;
    if (IsStretched())
    {
        // The scaled copy is made for this one draw call and has to be released after it; the
        // geometry held by the property is not released here.
        CQKVMarkupPathGeometry* pScaled = pData->GetScaledCopy(m_szRenderSize.cx, m_szRenderSize.cy);
        pDC->DrawPath(pScaled, GetDrawnThickness(), GetStroke(), GetFill());
        pScaled->Release();
    }
    else
        pDC->DrawPath(pData, GetDrawnThickness(), GetStroke(), GetFill());
}
