// CPoint, CSize and CRect arithmetic and rectangle set operations.
#include <framework/Geometry.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
::testing::AssertionResult RectIs(const CRect& r, int l, int t, int rr, int b)
{
    // Compares edge by edge without normalizing, so inverted and empty rectangles must match
    // exactly too.
    if (r.left == l && r.top == t && r.right == rr && r.bottom == b)
        return ::testing::AssertionSuccess();
    // Prints both sets of edges, since a bare failed condition would not show which edge is off.
    return ::testing::AssertionFailure() << "got {" << r.left << "," << r.top << "," << r.right << ","
                                         << r.bottom << "}, want {" << l << "," << t << "," << rr << "," << b << "}";
}
} // namespace

// Checks which type an operation yields as well as its value: a point moved by a size stays a
// point, while the difference of two points is a size.
TEST(Geometry, PointAndSizeArithmetic)
{
    CPoint pt(3, -4);
    CSize sz(10, 20);
    EXPECT_EQ(CPoint(13, 16), pt + sz);
    EXPECT_EQ(CPoint(-7, -24), pt - sz);
    EXPECT_EQ(CSize(2, -5), pt - CPoint(1, 1));   // point - point is a size
    // Adding two points moves the first by the second's coordinates and gives a point, unlike the
    // subtraction above.
    EXPECT_EQ(CPoint(4, -3), pt + CPoint(1, 1));
    EXPECT_EQ(CPoint(-3, 4), -pt);
    EXPECT_EQ(CSize(-10, -20), -sz);
    EXPECT_EQ(CPoint(13, 16), sz + pt);
    pt += sz;
    pt -= CPoint(1, 2);
    pt.Offset(1, 1);
    // Traced from (3,-4): adding (10,20) gives (13,16), subtracting (1,2) gives (12,14), and the
    // offset of (1,1) gives (13,15).
    EXPECT_EQ(CPoint(13, 15), pt);
    EXPECT_TRUE(pt != CPoint(13, 16));
    sz += CSize(1, 1);
    sz -= CSize(2, 3);
    // (10,20) plus (1,1) is (11,21), and minus (2,3) is (9,18).
    EXPECT_EQ(CSize(9, 18), sz);

    // Packed coordinates are signed 16-bit halves.
    CPoint packed((LPARAM)MAKELONG(-5, 300));
    // The low word must be sign-extended: -5 is stored as 0xFFFB, and reading it as unsigned would
    // give 65531.
    EXPECT_EQ(CPoint(-5, 300), packed);
    EXPECT_EQ(CSize(-2, 7), CSize((DWORD)MAKELONG(-2, 7)));
}

// Covers the size queries, the corner references, the difference between null and empty, hit
// tests, and the constructors and conversions.
TEST(Geometry, RectAccessorsAndReferences)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(100, r.Width());
    EXPECT_EQ(50, r.Height());
    EXPECT_EQ(CSize(100, 50), r.Size());
    // The midpoint of each axis: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
    EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
    // TopLeft/BottomRight are views on the rectangle itself.
    r.TopLeft().x = 0;
    // Assigning through the returned reference changes right and bottom in place. Top stays at 20,
    // so the rectangle is now inverted, and nothing normalizes it.
    r.BottomRight() = CPoint(5, 6);
    EXPECT_TRUE(RectIs(r, 0, 20, 5, 6));
    // A const rectangle needs a form of TopLeft that can be called on it and still reads the
    // current corner.
    const CRect& cr = r;
    EXPECT_EQ(CPoint(0, 20), cr.TopLeft());

    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_TRUE(CRect().IsRectEmpty());
    // No width is enough to be empty, even with a height of 4.
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(CRect(9, 5, 5, 9).IsRectEmpty());   // inverted counts as empty
    // Null is stricter than empty: it needs all four edges to be zero, whereas this rectangle
    // merely has no width.
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
    EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());

    CRect hit(0, 0, 10, 10);
    EXPECT_TRUE(hit.PtInRect(CPoint(0, 0)));
    // (9,9) is the last point inside, because the edges at 10 are exclusive.
    EXPECT_TRUE(hit.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(hit.PtInRect(CPoint(10, 5)));   // right and bottom edges are outside
    EXPECT_FALSE(hit.PtInRect(CPoint(5, 10)));
    EXPECT_FALSE(hit.PtInRect(CPoint(-1, 5)));

    CRect fromPoints(CPoint(1, 2), CPoint(3, 4));
    EXPECT_TRUE(RectIs(fromPoints, 1, 2, 3, 4));
    CRect fromSize(CPoint(1, 2), CSize(3, 4));
    // The second argument is an extent here, not a corner: right is 1 + 3 = 4 and bottom is 2 + 4
    // = 6.
    EXPECT_TRUE(RectIs(fromSize, 1, 2, 4, 6));
    RECT raw = {7, 8, 9, 10};
    EXPECT_TRUE(RectIs(CRect(raw), 7, 8, 9, 10));
    EXPECT_TRUE(RectIs(CRect(&raw), 7, 8, 9, 10));
    // A null pointer gives a rectangle of zeros. The cast selects the constructor that takes a
    // pointer.
    EXPECT_TRUE(CRect((LPCRECT)NULL).IsRectNull());
    // The conversion yields the address of the rectangle itself, so whatever is written through
    // the pointer lands in fromSize.
    LPRECT pr = fromSize;
    EXPECT_EQ(&fromSize, pr);
}

// Runs the in-place modifiers from one table, with the starting rectangle set inside each entry
// next to the operation.
TEST(Geometry, RectModifiers)
{
    struct Case
    {
        const char* pszName;
        // A plain function pointer is enough, because the lambdas capture nothing and work solely
        // on the rectangle passed in.
        void (*pfn)(CRect&);
        int l, t, r, b;
    };
    // Sides move separately when four values are given: inflating (10,10)-(20,20) by 1,2,3,4 gives
    // 9,8,23,24. Deflating 0..4 by 3 gives 3..1, an inverted result that is not clamped. In the
    // last entry 41 * 3 / 2 = 61.5 is rounded to 62, not cut to 61.
    const Case cases[] = {
        {"normalize both", [](CRect& r) { r.SetRect(10, 20, 0, 5); r.NormalizeRect(); }, 0, 5, 10, 20},
        {"normalize x", [](CRect& r) { r.SetRect(10, 0, 0, 5); r.NormalizeRect(); }, 0, 0, 10, 5},
        {"normalize done", [](CRect& r) { r.SetRect(0, 0, 10, 5); r.NormalizeRect(); }, 0, 0, 10, 5},
        {"inflate xy", [](CRect& r) { r.SetRect(10, 10, 20, 20); r.InflateRect(2, 3); }, 8, 7, 22, 23},
        {"inflate size", [](CRect& r) { r.SetRect(10, 10, 20, 20); r.InflateRect(CSize(1, 2)); }, 9, 8, 21, 22},
        {"inflate rect", [](CRect& r) { r.SetRect(10, 10, 20, 20); CRect d(1, 2, 3, 4); r.InflateRect(&d); }, 9, 8, 23, 24},
        {"inflate ltrb", [](CRect& r) { r.SetRect(10, 10, 20, 20); r.InflateRect(1, 2, 3, 4); }, 9, 8, 23, 24},
        {"deflate xy", [](CRect& r) { r.SetRect(10, 10, 20, 20); r.DeflateRect(2, 3); }, 12, 13, 18, 17},
        {"deflate size", [](CRect& r) { r.SetRect(10, 10, 20, 20); r.DeflateRect(CSize(1, 2)); }, 11, 12, 19, 18},
        {"deflate rect", [](CRect& r) { r.SetRect(10, 10, 20, 20); CRect d(1, 2, 3, 4); r.DeflateRect(&d); }, 11, 12, 17, 16},
        {"deflate ltrb", [](CRect& r) { r.SetRect(10, 10, 20, 20); r.DeflateRect(1, 2, 3, 4); }, 11, 12, 17, 16},
        {"deflate past zero", [](CRect& r) { r.SetRect(0, 0, 4, 4); r.DeflateRect(3, 3); }, 3, 3, 1, 1},
        {"offset", [](CRect& r) { r.SetRect(0, 0, 4, 4); r.OffsetRect(-2, 5); }, -2, 5, 2, 9},
        {"offset point", [](CRect& r) { r.SetRect(0, 0, 4, 4); r.OffsetRect(CPoint(1, 1)); }, 1, 1, 5, 5},
        {"move x", [](CRect& r) { r.SetRect(10, 10, 14, 16); r.MoveToX(0); }, 0, 10, 4, 16},
        {"move y", [](CRect& r) { r.SetRect(10, 10, 14, 16); r.MoveToY(-1); }, 10, -1, 14, 5},
        {"move xy", [](CRect& r) { r.SetRect(10, 10, 14, 16); r.MoveToXY(CPoint(1, 2)); }, 1, 2, 5, 8},
        {"swap", [](CRect& r) { r.SetRect(1, 2, 3, 4); r.SwapLeftRight(); }, 3, 2, 1, 4},
        {"empty", [](CRect& r) { r.SetRect(1, 2, 3, 4); r.SetRectEmpty(); }, 0, 0, 0, 0},
        {"+= point", [](CRect& r) { r.SetRect(1, 2, 3, 4); r += CPoint(1, 1); }, 2, 3, 4, 5},
        {"-= size", [](CRect& r) { r.SetRect(1, 2, 3, 4); r -= CSize(1, 1); }, 0, 1, 2, 3},
        {"+= rect", [](CRect& r) { r.SetRect(10, 10, 20, 20); CRect d(1, 2, 3, 4); r += &d; }, 9, 8, 23, 24},
        {"-= rect", [](CRect& r) { r.SetRect(10, 10, 20, 20); CRect d(1, 2, 3, 4); r -= &d; }, 11, 12, 17, 16},
        {"&=", [](CRect& r) { r.SetRect(0, 0, 10, 10); r &= CRect(5, 5, 15, 15); }, 5, 5, 10, 10},
        {"|=", [](CRect& r) { r.SetRect(0, 0, 10, 10); r |= CRect(5, 5, 15, 15); }, 0, 0, 15, 15},
        {"muldiv", [](CRect& r) { r = CRect(10, 20, 30, 41).MulDiv(3, 2); }, 15, 30, 45, 62},
    };
    for (const Case& c : cases)
    {
        // The filler of 99s differs from every expected result, so an operation that writes
        // nothing cannot pass by chance.
        CRect r(99, 99, 99, 99);
        c.pfn(r);
        EXPECT_TRUE(RectIs(r, c.l, c.t, c.r, c.b)) << c.pszName;
    }
}

// Checks the member functions and the operators & and | against one table of expected results.
TEST(Geometry, RectSetOperations)
{
    struct Case
    {
        const char* pszName;
        CRect a, b;
        BOOL bIntersects;
        CRect inter;
        BOOL bUnion;
        CRect uni;
    };
    // Touching rectangles share the edge x = 10 but no area, so they do not intersect. A union is
    // the bounding box and may cover space in neither source, as (0,0)-(30,30) does for the
    // disjoint pair. With two empty sources the union fails and the result is all zeros.
    const Case cases[] = {
        {"overlap", CRect(0, 0, 10, 10), CRect(5, 5, 15, 15), TRUE, CRect(5, 5, 10, 10), TRUE, CRect(0, 0, 15, 15)},
        {"contained", CRect(0, 0, 10, 10), CRect(2, 2, 4, 4), TRUE, CRect(2, 2, 4, 4), TRUE, CRect(0, 0, 10, 10)},
        {"disjoint", CRect(0, 0, 10, 10), CRect(20, 20, 30, 30), FALSE, CRect(), TRUE, CRect(0, 0, 30, 30)},
        {"touching", CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), FALSE, CRect(), TRUE, CRect(0, 0, 20, 10)},
        // An empty rectangle takes no part in a union.
        {"empty b", CRect(0, 0, 10, 10), CRect(50, 50, 50, 60), FALSE, CRect(), TRUE, CRect(0, 0, 10, 10)},
        {"both empty", CRect(1, 1, 1, 1), CRect(5, 5, 2, 2), FALSE, CRect(), FALSE, CRect()},
    };
    for (const Case& c : cases)
    {
        // Starts with non-zero edges, so a failed intersection must actively write zeros to pass.
        CRect r(1, 2, 3, 4);
        EXPECT_EQ(c.bIntersects, r.IntersectRect(&c.a, &c.b)) << c.pszName;
        EXPECT_TRUE(r == c.inter) << c.pszName;
        EXPECT_TRUE((c.a & c.b) == c.inter) << c.pszName;
        // The same r is used again and still holds the intersection, which the union has to
        // overwrite completely.
        EXPECT_EQ(c.bUnion, r.UnionRect(&c.a, &c.b)) << c.pszName;
        EXPECT_TRUE(r == c.uni) << c.pszName;
        EXPECT_TRUE((c.a | c.b) == c.uni) << c.pszName;
    }
}

// The result must remain one rectangle, so a cut has an effect only if it spans the source fully
// in one direction and reaches a side.
TEST(Geometry, RectSubtractOnlyRemovesWholeSides)
{
    struct Case
    {
        const char* pszName;
        CRect src, cut;
        BOOL bNonEmpty;
        CRect result;
    };
    // In the first case the cut runs from -1 to 11 and so covers the full height 0..10, which lets
    // the right edge move from 10 to 5. The cut in the middle would leave a hole, which a
    // rectangle cannot express, so the source comes back whole.
    const Case cases[] = {
        {"cut right part", CRect(0, 0, 10, 10), CRect(5, -1, 20, 11), TRUE, CRect(0, 0, 5, 10)},
        {"cut top part", CRect(0, 0, 10, 10), CRect(-5, -5, 15, 3), TRUE, CRect(0, 3, 10, 10)},
        {"cut middle", CRect(0, 0, 10, 10), CRect(2, 2, 4, 4), TRUE, CRect(0, 0, 10, 10)},
        {"cut all", CRect(0, 0, 10, 10), CRect(-1, -1, 11, 11), FALSE, CRect()},
        {"cut nothing", CRect(0, 0, 10, 10), CRect(20, 20, 30, 30), TRUE, CRect(0, 0, 10, 10)},
    };
    for (const Case& c : cases)
    {
        CRect r;
        // The return value says whether something is left: it is TRUE even when nothing was cut,
        // and FALSE when the source is covered entirely.
        EXPECT_EQ(c.bNonEmpty, r.SubtractRect(&c.src, &c.cut)) << c.pszName;
        EXPECT_TRUE(RectIs(r, c.result.left, c.result.top, c.result.right, c.result.bottom)) << c.pszName;
    }
}

TEST(Geometry, RectOperatorsReturnNewRects)
{
    // Being const, r can be used only with operators that leave it alone.
    const CRect r(10, 10, 20, 20);
    EXPECT_TRUE(RectIs(r + CPoint(1, 2), 11, 12, 21, 22));
    EXPECT_TRUE(RectIs(r - CPoint(1, 2), 9, 8, 19, 18));
    EXPECT_TRUE(RectIs(r + CSize(1, 2), 11, 12, 21, 22));
    EXPECT_TRUE(RectIs(r - CSize(1, 2), 9, 8, 19, 18));
    CRect d(1, 2, 3, 4);
    // Adding a rectangle by pointer inflates side by side, and subtracting deflates. This differs
    // from adding a point or size, which moves the whole rectangle.
    EXPECT_TRUE(RectIs(r + &d, 9, 8, 23, 24));
    EXPECT_TRUE(RectIs(r - &d, 11, 12, 17, 16));
    // Works with the point on the left as well, and moves the rectangle just as r + point does.
    EXPECT_TRUE(RectIs(CPoint(1, 1) + &r, 11, 11, 21, 21));
    EXPECT_TRUE(RectIs(r, 10, 10, 20, 20));  // the operand is untouched
    EXPECT_TRUE(r == CRect(10, 10, 20, 20));
    EXPECT_TRUE(r != CRect(10, 10, 20, 21));
    EXPECT_TRUE(r.EqualRect(CRect(10, 10, 20, 20)));
    CRect copy;
    copy.CopyRect(&r);
    EXPECT_TRUE(copy == r);
}

// CRect works its operations out itself; every answer and result is user32's, for rectangles of every
// kind (inverted and empty among them) and with the rectangle itself as a source.
TEST(Geometry, RectOperationsAnswerAsUser32)
{
    // Besides ordinary rectangles there are ones without width or height, ones inverted in x or in
    // y, an all-zero one and ones with negative coordinates. The pairs below combine each of them
    // with all, itself included.
    const RECT rects[] = {{0, 0, 10, 10},  {5, 5, 15, 15},   {2, 2, 4, 4},   {10, 0, 20, 10}, {20, 20, 30, 30},
                          {5, 5, 5, 9},    {9, 5, 5, 9},     {0, 0, 0, 0},   {-8, -6, -2, 3}, {-5, 4, 7, 4},
                          {3, 12, 8, 1}};
    // Several points sit on or next to edges of the rectangles above: for (0,0)-(10,10), (9,9) is
    // just inside while (10,5) and (5,10) are just outside.
    const POINT points[] = {{0, 0}, {9, 9}, {10, 5}, {5, 10}, {-1, 5}, {5, 4}, {-3, 0}};
    // Compares raw edges, so two empty results with different coordinates count as different.
    auto Same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    for (const RECT& a : rects)
    {
        const CRect ra(a);
        // A BOOL may be any non-zero value for true. The double negation reduces both sides to
        // plain true or false before they are compared.
        EXPECT_EQ(!!::IsRectEmpty(&a), !!ra.IsRectEmpty()) << a.left << "," << a.top;
        for (const POINT& pt : points)
            EXPECT_EQ(!!::PtInRect(&a, pt), !!ra.PtInRect(pt)) << a.left << "," << a.top << " " << pt.x << "," << pt.y;
        // Separate copies, since the user32 calls change their argument in place. The amounts mix
        // signs, so one axis grows while the other shrinks.
        RECT moved = a, grown = a, shrunk = a;
        ::OffsetRect(&moved, -3, 7);
        ::InflateRect(&grown, 2, -1);
        ::InflateRect(&shrunk, -4, 3);
        CRect rMoved(a), rGrown(a), rShrunk(a);
        rMoved.OffsetRect(-3, 7);
        rGrown.InflateRect(2, -1);
        // Deflating by (4,-3) must equal inflating by (-4,3), which is what user32 was asked to do
        // above.
        rShrunk.DeflateRect(4, -3);
        EXPECT_TRUE(Same(moved, rMoved) && Same(grown, rGrown) && Same(shrunk, rShrunk)) << a.left << "," << a.top;
        for (const RECT& b : rects)
        {
            // Names both rectangles in full, as some share their left and top edges and the
            // shorter label would not tell them apart.
            const std::string strCase = std::to_string(a.left) + "," + std::to_string(a.top) + "," +
                                        std::to_string(a.right) + "," + std::to_string(a.bottom) + " with " +
                                        std::to_string(b.left) + "," + std::to_string(b.top) + "," +
                                        std::to_string(b.right) + "," + std::to_string(b.bottom);
            // Both sides start from the same filler, so a result that one of them leaves unwritten
            // shows up as a difference.
            RECT inter = {1, 2, 3, 4}, uni = {1, 2, 3, 4};
            const BOOL bInter = ::IntersectRect(&inter, &a, &b), bUnion = ::UnionRect(&uni, &a, &b);
            CRect rInter(1, 2, 3, 4), rUnion(1, 2, 3, 4);
            EXPECT_EQ(!!bInter, !!rInter.IntersectRect(&a, &b)) << strCase;
            EXPECT_EQ(!!bUnion, !!rUnion.UnionRect(&a, &b)) << strCase;
            EXPECT_TRUE(Same(inter, rInter) && Same(uni, rUnion)) << strCase;
            // The rectangle as one of its own sources.
            CRect rAnd(a), rOr(a);
            // Target and first source are the same object here. An implementation that stored one
            // edge before it had read those it still needs would compute the rest from changed
            // values.
            rAnd &= b;
            rOr |= b;
            EXPECT_TRUE(Same(inter, rAnd) && Same(uni, rOr)) << strCase;
            EXPECT_EQ(!!::EqualRect(&a, &b), !!ra.EqualRect(&b)) << strCase;
            EXPECT_EQ(!!::EqualRect(&a, &b), ra == b) << strCase;
        }
    }
}
