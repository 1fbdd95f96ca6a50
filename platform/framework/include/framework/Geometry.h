// Geometry.h: CPoint, CSize and CRect, thin value classes over POINT, SIZE and RECT with the usual
// operators. A rectangle's operations answer as user32's do (an empty intersection or union is all
// zeros), worked out here: rectangles are set, moved and compared all the time while drawing.
#pragma once

#include <framework/Core.h>

// Does integer arithmetic on points, sizes and rectangles inside the Win32 structures themselves,
// so an object can be handed straight to the API. The operand's type selects the operation: a
// point or size moves a rectangle, while a RECT pointer grows or shrinks it edge by edge. The
// operators hold little logic of their own on rectangles; they forward to the offset, inflate,
// deflate, intersect and union methods. Copies from a RECT and tests for emptiness each go through
// one private helper. Edges are stored as given, so an inverted rectangle stays inverted, and
// counts as empty, until NormalizeRect is called.
class CPoint;
class CRect;

class CSize : public tagSIZE
{
public:
    CSize() noexcept { cx = cy = 0; }
    CSize(int initCX, int initCY) noexcept { cx = initCX; cy = initCY; }
    CSize(SIZE initSize) noexcept { cx = initSize.cx; cy = initSize.cy; }
    CSize(POINT initPt) noexcept { cx = initPt.x; cy = initPt.y; }
    // Low word is cx, high word cy, both signed 16-bit.
    explicit CSize(DWORD dwSize) noexcept { cx = (short)LOWORD(dwSize); cy = (short)HIWORD(dwSize); }

    BOOL operator==(SIZE size) const noexcept { return cx == size.cx && cy == size.cy; }
    BOOL operator!=(SIZE size) const noexcept { return cx != size.cx || cy != size.cy; }
    void operator+=(SIZE size) noexcept { cx += size.cx; cy += size.cy; }
    void operator-=(SIZE size) noexcept { cx -= size.cx; cy -= size.cy; }
    void SetSize(int CX, int CY) noexcept { cx = CX; cy = CY; }

    CSize operator+(SIZE size) const noexcept { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const noexcept { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
    // Only declared here, because CPoint and CRect are still incomplete types at this point; the
    // bodies follow CRect at the end of the header.
    CPoint operator+(POINT point) const noexcept;
    CPoint operator-(POINT point) const noexcept;
    // The rectangle is what moves: size (5, 5) plus {0, 0, 10, 10} gives {5, 5, 15, 15}. The minus
    // form moves it the opposite way; it does not take the rectangle away from the size.
    CRect operator+(const RECT* lpRect) const noexcept;
    CRect operator-(const RECT* lpRect) const noexcept;
};

class CPoint : public tagPOINT
{
public:
    CPoint() noexcept { x = y = 0; }
    CPoint(int initX, int initY) noexcept { x = initX; y = initY; }
    CPoint(POINT initPt) noexcept { x = initPt.x; y = initPt.y; }
    CPoint(SIZE initSize) noexcept { x = initSize.cx; y = initSize.cy; }
    // Low word is x, high word y, both signed 16-bit (as in a mouse message's lParam).
    explicit CPoint(LPARAM dwPoint) noexcept { x = (short)LOWORD(dwPoint); y = (short)HIWORD(dwPoint); }

    void Offset(int xOffset, int yOffset) noexcept { x += xOffset; y += yOffset; }
    void Offset(POINT point) noexcept { x += point.x; y += point.y; }
    void Offset(SIZE size) noexcept { x += size.cx; y += size.cy; }
    void SetPoint(int X, int Y) noexcept { x = X; y = Y; }

    BOOL operator==(POINT point) const noexcept { return x == point.x && y == point.y; }
    BOOL operator!=(POINT point) const noexcept { return x != point.x || y != point.y; }
    void operator+=(SIZE size) noexcept { x += size.cx; y += size.cy; }
    void operator-=(SIZE size) noexcept { x -= size.cx; y -= size.cy; }
    void operator+=(POINT point) noexcept { x += point.x; y += point.y; }
    void operator-=(POINT point) noexcept { x -= point.x; y -= point.y; }

    CPoint operator+(SIZE size) const noexcept { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const noexcept { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
    CPoint operator+(POINT point) const noexcept { return CPoint(x + point.x, y + point.y); }
    // The difference of two positions is a distance, hence the CSize result: (10, 10) minus (4, 3)
    // gives cx 6, cy 7. Subtracting a SIZE instead keeps the result a point.
    CSize operator-(POINT point) const noexcept { return CSize(x - point.x, y - point.y); }
    CRect operator+(const RECT* lpRect) const noexcept;
    CRect operator-(const RECT* lpRect) const noexcept;
};

class CRect : public tagRECT
{
public:
    CRect() noexcept { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) noexcept { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& srcRect) noexcept { Assign(&srcRect); }
    CRect(LPCRECT lpSrcRect) noexcept { Assign(lpSrcRect); }
    // The second argument is an extent: (10, 20) with size (30, 40) gives {10, 20, 40, 60}. The
    // two-point constructor below takes the same numbers as the far corner and gives {10, 20, 30,
    // 40}.
    CRect(POINT point, SIZE size) noexcept
    {
        right = (left = point.x) + size.cx;
        bottom = (top = point.y) + size.cy;
    }
    CRect(POINT topLeft, POINT bottomRight) noexcept
    {
        left = topLeft.x; top = topLeft.y;
        right = bottomRight.x; bottom = bottomRight.y;
    }

    // Negative for an inverted rectangle: left 10 and right 4 give -6. Call NormalizeRect first
    // where a true extent is needed.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(right - left, bottom - top); }
    // Views the first two LONGs of the RECT as a point, so writing through the reference moves
    // that corner and leaves the opposite one where it is. This relies on RECT being laid out as
    // left, top, right, bottom and on CPoint adding no fields or virtual functions to POINT.
    CPoint& TopLeft() noexcept { return *((CPoint*)this); }
    // Adding 1 steps over one whole CPoint, from left and top to right and bottom.
    CPoint& BottomRight() noexcept { return *((CPoint*)this + 1); }
    const CPoint& TopLeft() const noexcept { return *((const CPoint*)this); }
    const CPoint& BottomRight() const noexcept { return *((const CPoint*)this + 1); }
    // Integer division drops the fraction towards zero, so edges 0 and 5 give 2, and -5 and 0 give
    // -2.
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }
    void SwapLeftRight() noexcept { SwapLeftRight(this); }
    // Swaps unconditionally, unlike NormalizeRect, so a second call restores the first state.
    // Being static, it also serves a plain RECT.
    static void WINAPI SwapLeftRight(LPRECT lpRect) noexcept
    {
        LONG temp = lpRect->left;
        lpRect->left = lpRect->right;
        lpRect->right = temp;
    }

    // The pointer refers to this object's own storage: an API that writes through it changes the
    // rectangle, and it is valid only as long as the object lives.
    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // Empty: no area (width or height <= 0). Null: all four coordinates are 0.
    BOOL IsRectEmpty() const noexcept { return IsEmpty(this); }
    BOOL IsRectNull() const noexcept { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Left and top edges are inside, right and bottom edges outside.
    BOOL PtInRect(POINT point) const noexcept
    {
        // With left 0 and right 10, x = 9 is inside and x = 10 is not, so adjoining rectangles
        // never both claim a point. An empty or inverted rectangle contains no point.
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    void SetRect(int x1, int y1, int x2, int y2) noexcept
    {
        left = x1; top = y1;
        right = x2; bottom = y2;
    }
    void SetRect(POINT topLeft, POINT bottomRight) noexcept
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() noexcept { left = top = right = bottom = 0; }
    void CopyRect(LPCRECT lpSrcRect) noexcept { Assign(lpSrcRect); }
    // Compares coordinates, not areas, so two empty rectangles at different places are unequal. A
    // NULL argument gives FALSE.
    BOOL EqualRect(LPCRECT lpRect) const noexcept
    {
        return lpRect && left == lpRect->left && top == lpRect->top && right == lpRect->right &&
               bottom == lpRect->bottom;
    }

    // The amounts apply to both sides, so the width grows by 2 * x: edges 10 and 20 inflated by 3
    // become 7 and 23.
    void InflateRect(int x, int y) noexcept { InflateRect(x, y, x, y); }
    void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy, size.cx, size.cy); }
    // The RECT here is four separate amounts, one for each edge, and not an area. It is read
    // without a NULL check, so the caller must pass a real one.
    void InflateRect(LPCRECT lpRect) noexcept
    {
        left -= lpRect->left; top -= lpRect->top;
        right += lpRect->right; bottom += lpRect->bottom;
    }
    void InflateRect(int l, int t, int r, int b) noexcept
    {
        left -= l; top -= t;
        right += r; bottom += b;
    }
    // Deflating by more than half the extent inverts the rectangle, as nothing is clamped: edges 0
    // and 10 deflated by 6 become 6 and 4.
    void DeflateRect(int x, int y) noexcept { DeflateRect(x, y, x, y); }
    void DeflateRect(SIZE size) noexcept { DeflateRect(size.cx, size.cy, size.cx, size.cy); }
    void DeflateRect(LPCRECT lpRect) noexcept
    {
        left += lpRect->left; top += lpRect->top;
        right -= lpRect->right; bottom -= lpRect->bottom;
    }
    void DeflateRect(int l, int t, int r, int b) noexcept
    {
        left += l; top += t;
        right -= r; bottom -= b;
    }

    void OffsetRect(int x, int y) noexcept
    {
        left += x; right += x;
        top += y; bottom += y;
    }
    void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
    // Makes width and height non-negative by swapping edges.
    void NormalizeRect() noexcept
    {
        LONG t;
        if (left > right) { t = left; left = right; right = t; }
        if (top > bottom) { t = top; top = bottom; bottom = t; }
    }

    // The far edge must be set first, since Height() still needs the old top. With top 10 and
    // bottom 30, moving to 5 sets bottom to 25 and then top to 5; the reverse order would leave
    // bottom at 30.
    void MoveToY(int y) noexcept { bottom = Height() + y; top = y; }
    void MoveToX(int x) noexcept { right = Width() + x; left = x; }
    void MoveToXY(int x, int y) noexcept { MoveToX(x); MoveToY(y); }
    void MoveToXY(POINT point) noexcept { MoveToX(point.x); MoveToY(point.y); }

    // Set operations; each answers whether the result is non-empty.
    // As user32's: no overlap (or an empty side) leaves the null rectangle; either source may be this one.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
    {
        // A NULL source returns before anything is written, so this rectangle keeps its old value,
        // unlike the no-overlap case below.
        if (!lpRect1 || !lpRect2)
            return FALSE;
        // The result is built in locals because this object may be one of the sources, as in
        // operator&=; writing edges directly would spoil later comparisons.
        const LONG l = lpRect1->left > lpRect2->left ? lpRect1->left : lpRect2->left;
        const LONG t = lpRect1->top > lpRect2->top ? lpRect1->top : lpRect2->top;
        const LONG r = lpRect1->right < lpRect2->right ? lpRect1->right : lpRect2->right;
        const LONG b = lpRect1->bottom < lpRect2->bottom ? lpRect1->bottom : lpRect2->bottom;
        // Rectangles that merely touch do not overlap: spans 0 to 10 and 10 to 20 give l = 10 and
        // r = 10.
        if (IsEmpty(lpRect1) || IsEmpty(lpRect2) || l >= r || t >= b)
        {
            SetRectEmpty();
            return FALSE;
        }
        SetRect(l, t, r, b);
        return TRUE;
    }
    // As user32's: an empty source takes no part; two empty ones leave the null rectangle.
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept
    {
        // A NULL source counts as empty here. The short-circuit test matters, because IsEmpty
        // reads through its pointer unchecked.
        const bool bEmpty1 = !lpRect1 || IsEmpty(lpRect1), bEmpty2 = !lpRect2 || IsEmpty(lpRect2);
        if (bEmpty1 && bEmpty2)
        {
            SetRectEmpty();
            return FALSE;
        }
        if (bEmpty1 || bEmpty2)
        {
            Assign(bEmpty1 ? lpRect2 : lpRect1);
            return TRUE;
        }
        // The result is the bounding box, which may cover area in neither source: {0, 0, 10, 10}
        // and {20, 20, 30, 30} give {0, 0, 30, 30}. The arguments are all worked out before
        // SetRect writes, so a source may be this object.
        SetRect(lpRect1->left < lpRect2->left ? lpRect1->left : lpRect2->left,
                lpRect1->top < lpRect2->top ? lpRect1->top : lpRect2->top,
                lpRect1->right > lpRect2->right ? lpRect1->right : lpRect2->right,
                lpRect1->bottom > lpRect2->bottom ? lpRect1->bottom : lpRect2->bottom);
        return TRUE;
    }
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) noexcept
    {
        // The :: is needed to reach the user32 function, since the member of the same name hides
        // it.
        return ::SubtractRect(this, lpRectSrc1, lpRectSrc2);
    }

    void operator=(const RECT& srcRect) noexcept { Assign(&srcRect); }
    BOOL operator==(const RECT& rect) const noexcept { return EqualRect(&rect); }
    BOOL operator!=(const RECT& rect) const noexcept { return !EqualRect(&rect); }
    void operator+=(POINT point) noexcept { OffsetRect(point.x, point.y); }
    void operator+=(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }
    // Grows the rectangle by four edge amounts, where the point and size overloads above move it.
    void operator+=(LPCRECT lpRect) noexcept { InflateRect(lpRect); }
    void operator-=(POINT point) noexcept { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) noexcept { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) noexcept { DeflateRect(lpRect); }
    // Drops the BOOL answer; use IsRectEmpty afterwards to learn whether any overlap was left.
    void operator&=(const RECT& rect) noexcept { IntersectRect(this, &rect); }
    void operator|=(const RECT& rect) noexcept { UnionRect(this, &rect); }

    CRect operator+(POINT pt) const noexcept { CRect r(*this); r.OffsetRect(pt.x, pt.y); return r; }
    CRect operator-(POINT pt) const noexcept { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
    CRect operator+(SIZE size) const noexcept { CRect r(*this); r.OffsetRect(size.cx, size.cy); return r; }
    CRect operator-(SIZE size) const noexcept { CRect r(*this); r.OffsetRect(-size.cx, -size.cy); return r; }
    CRect operator+(LPCRECT lpRect) const noexcept { CRect r(this); r.InflateRect(lpRect); return r; }
    CRect operator-(LPCRECT lpRect) const noexcept { CRect r(this); r.DeflateRect(lpRect); return r; }
    CRect operator&(const RECT& rect2) const noexcept { CRect r; r.IntersectRect(this, &rect2); return r; }
    CRect operator|(const RECT& rect2) const noexcept { CRect r; r.UnionRect(this, &rect2); return r; }

    // Scales every coordinate by nMultiplier / nDivisor (rounded as MulDiv does).
    CRect MulDiv(int nMultiplier, int nDivisor) const noexcept
    {
        // Edges are rounded separately, so the width may not equal the scaled width: edges 1 and 2
        // at 1/2 both become 1, leaving no area. A zero divisor makes ::MulDiv return -1 for each
        // coordinate.
        return CRect(::MulDiv(left, nMultiplier, nDivisor), ::MulDiv(top, nMultiplier, nDivisor),
                     ::MulDiv(right, nMultiplier, nDivisor), ::MulDiv(bottom, nMultiplier, nDivisor));
    }

private:
    // Inverted edges count as empty along with equal ones. The pointer must not be NULL; callers
    // check that first.
    static bool IsEmpty(LPCRECT lpRect) noexcept
    {
        return lpRect->left >= lpRect->right || lpRect->top >= lpRect->bottom;
    }
    // Copying is done here rather than through ::CopyRect: rectangles are copied all the time while
    // drawing. A NULL source gives the null rectangle.
    void Assign(LPCRECT lpSrc) noexcept
    {
        if (lpSrc == NULL)
        {
            left = top = right = bottom = 0;
            return;
        }
        left = lpSrc->left; top = lpSrc->top;
        right = lpSrc->right; bottom = lpSrc->bottom;
    }
};

// These must stay inline, as the header may be included by several source files and would
// otherwise define them more than once.
inline CPoint CSize::operator+(POINT point) const noexcept { return CPoint(cx + point.x, cy + point.y); }
inline CPoint CSize::operator-(POINT point) const noexcept { return CPoint(cx - point.x, cy - point.y); }
inline CRect CSize::operator+(const RECT* lpRect) const noexcept { return CRect(lpRect) + *this; }
inline CRect CSize::operator-(const RECT* lpRect) const noexcept { return CRect(lpRect) - *this; }
inline CRect CPoint::operator+(const RECT* lpRect) const noexcept { return CRect(lpRect) + *this; }
inline CRect CPoint::operator-(const RECT* lpRect) const noexcept { return CRect(lpRect) - *this; }
