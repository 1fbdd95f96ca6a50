// Path data text, path geometry bounds and scaling, point lists, and the shapes: their sizes, the
// drawing calls they make, their pixels and their hit geometry.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup/QKVMarkupShape.h"
#include "markup_test_support.h"

#include <climits>

namespace
{
// "x,y/type" for each point of the geometry, the type in hexadecimal.
std::string GeometryText(const CQKVMarkupPathGeometry* pGeometry)
{
    // The type digits follow the GDI+ point types: 0 starts a figure, 1 is a line, 3 a Bezier
    // point, and 80 is the flag that closes the figure. A line point that also closes its figure
    // therefore reads 81.
    std::string str;
    for (int i = 0; i < pGeometry->GetPointCount(); i++)
    {
        // Each %g takes at most 13 characters, as in -1.23457e+308, so two coordinates, the
        // separators and the type fit with room to spare.
        char sz[64];
        sprintf(sz, "%s%g,%g/%x", i ? " " : "", pGeometry->GetPoints()[i].x, pGeometry->GetPoints()[i].y,
                pGeometry->GetTypes()[i]);
        str += sz;
    }
    return str;
}

// ConvertFrom is an instance method, so a throwaway geometry is made just to call it. The callers
// hold the result in a CMarkupRef. With a builder, bad text is reported through that builder; with
// NULL it ends in a CMemoryException.
CQKVMarkupPathGeometry* ParsePathData(CQKVMarkupBuilder* pBuilder, LPCWSTR lpszText)
{
    CMarkupRef<CQKVMarkupPathGeometry> probe(new CQKVMarkupPathGeometry());
    CMarkupRef<CQKVMarkupString> text(MarkupText(lpszText));
    return static_cast<CQKVMarkupPathGeometry*>(probe->ConvertFrom(pBuilder, text));
}
} // namespace

// Good texts are checked by their points and bounds, bad ones by the position the error names,
// first with a builder, then without one, and at last through a parsed attribute.
TEST(MarkupPathData, Geometries)
{
    InitMarkupTypes();
    CQKVMarkupBuilder builder;
    struct
    {
        LPCWSTR lpszText;
        // A smooth curve's first control point is the previous second one mirrored in the current
        // point. In the fourth case 10,10 mirrored in 10,0 gives 10,-10, which no number in the
        // text spells out.
        const char* pszPoints;
        // Bounds are whole numbers with left and top rounded down: the start .5,-.5 gives 0 and
        // -1. They enclose the control points too, not just the curve: the first curve of the
        // fourth case reaches only y = 7.5, yet the bottom is 10.
        RECT rcBounds;
    } cases[] = {
        {L"M 0,0 L 10,0 10,10 Z", "0,0/0 10,0/1 10,10/81", {0, 0, 10, 10}},
        {L"M0 0 10 0 10 10z", "0,0/0 10,0/1 10,10/81", {0, 0, 10, 10}},
        {L"m 5,5 l 10,0 0,10", "5,5/0 15,5/1 15,15/1", {5, 5, 15, 15}},
        {L"M0,0 C 0,10 10,10 10,0 S 20,-10 20,0", "0,0/0 0,10/3 10,10/3 10,0/3 10,-10/3 20,-10/3 20,0/3",
         {0, -10, 20, 10}},
        // Relative curve points count from the point where their segment began, also in repeated groups.
        {L"m 10,10 c 0,10 10,10 10,0 s 10,-10 10,0 10,10 10,0",
         "10,10/0 10,20/3 20,20/3 20,10/3 20,0/3 30,0/3 30,10/3 30,20/3 40,20/3 40,10/3", {10, 0, 40, 20}},
        // A smooth curve after a line takes the current point as its first control point.
        {L"M0,0 L5,0 S 10,5 10,0", "0,0/0 5,0/1 5,0/3 10,5/3 10,0/3", {0, 0, 10, 5}},
        {L"F1 M0,0 L1,1", "0,0/0 1,1/1", {0, 0, 1, 1}},
        {L"M .5,-.5 L +3.,0", "0.5,-0.5/0 3,0/1", {0, -1, 3, 0}},
        {L"M 1 2 H 5 v 3 h -1 V 0", "1,2/0 5,2/1 5,5/1 4,5/1 4,0/1", {1, 0, 5, 5}},
        // Drawing goes on after a close from the closed figure's start.
        {L"M 1,1 L 2,1 Z L 3,3", "1,1/0 2,1/81 1,1/0 3,3/1", {1, 1, 3, 3}},
        {L"", "", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<CQKVMarkupPathGeometry> geometry(ParsePathData(&builder, c.lpszText));
        // The loop reads through the geometry right after this, so a failed conversion has to stop
        // the test here.
        ASSERT_TRUE(geometry.get() != NULL) << (const char*)CStringA(c.lpszText);
        EXPECT_EQ(c.pszPoints, GeometryText(geometry)) << (const char*)CStringA(c.lpszText);
        EXPECT_EQ(RectText(c.rcBounds), RectText(geometry->GetBounds())) << (const char*)CStringA(c.lpszText);
    }

    struct
    {
        LPCWSTR lpszText;
        // Zero-based index of the character that could not be accepted. In "M 0,,0" the second
        // comma is at 4; in "M 1e3,0" the e is at 3, as exponents are not part of a number here.
        // Text that ends too early reports its length: "M 0,0 L 1," has ten characters and gives
        // 10.
        int nPosition;
    } errors[] = {
        {L"L 10,10", 0},
        {L"M 0,,0", 4},
        {L"M 0,0 ,L 1,1", 7},
        {L"M 1e3,0", 3},
        {L"M 0,0 F1", 6},     // a fill rule only before the first move
        {L"F2 M0,0", 1},
        {L"M 0,0 X 1", 6},
        {L"M 0,0 L 1,", 10},
        {L"M 0", 3},
        {L"M,0 0", 1},
    };
    for (const auto& e : errors)
    {
        std::wstring strMessage = BuilderErrorOf([&] { ParsePathData(&builder, e.lpszText); });
        EXPECT_EQ(L"Unexpected token encountered at position '" + std::to_wstring(e.nPosition) + L"'", strMessage)
            << (const char*)CStringA(e.lpszText);
        // Without a builder the error is the class library's memory exception.
        bool bMemoryException = false;
        // The same text must fail without a builder as well; the flag tells a conversion that
        // returned quietly from one that threw.
        try
        {
            ParsePathData(NULL, e.lpszText);
        }
        catch (CMemoryException* pException)
        {
            // MFC throws its exceptions as pointers, and whoever catches one without rethrowing it
            // has to call Delete on it.
            pException->Delete();
            bMemoryException = true;
        }
        EXPECT_TRUE(bMemoryException) << (const char*)CStringA(e.lpszText);
    }
    CMarkupRef<CQKVMarkupPathGeometry> probe(new CQKVMarkupPathGeometry());
    CMarkupRef<CQKVMarkupInt> number(new CQKVMarkupInt(1));
    // A value that is not a string is simply not converted: the result is NULL and nothing is
    // thrown, even with a builder at hand.
    EXPECT_EQ(NULL, probe->ConvertFrom(&builder, number));

    // Markup reports the error with the attribute's place.
    CMarkupFixture f;
    EXPECT_EQ(NULL, f.Parse("<Path Data='M 0 0 L 1'/>"));
    // Position 9 is the length of "M 0 0 L 1": the line's y is missing, so the error is at the end
    // of the text.
    EXPECT_NE(std::wstring::npos, f.Error().find(L"Unexpected token encountered at position '9'"));
}

TEST(MarkupPathData, BoundsAndScaling)
{
    InitMarkupTypes();
    CQKVMarkupBuilder builder;
    // Coordinates beyond the int range saturate in the bounds.
    CMarkupRef<CQKVMarkupPathGeometry> huge(
        ParsePathData(&builder, L"M -99999999999999999999999,0 L 99999999999999999999999999999999999999999999999,1"));
    ASSERT_TRUE(huge.get() != NULL);
    // Casting a floating-point value that does not fit into an int is undefined in C++, so the
    // bounds must be clamped before they are converted. The y values are in range and come through
    // unchanged.
    EXPECT_EQ(INT_MIN, huge->GetBounds().left);
    EXPECT_EQ(INT_MAX, huge->GetBounds().right);
    EXPECT_EQ(1, huge->GetBounds().bottom);

    // A path on one horizontal line scales x only.
    CMarkupRef<CQKVMarkupPathGeometry> flat(ParsePathData(&builder, L"M 10,5 L 20,5 30,5"));
    // The x range 10 to 30 is moved to 0 and stretched to 100, a factor of 5, so 20 becomes (20 -
    // 10) * 5 = 50. The height is 0 and gives no factor to divide by, so y stays 5 and is not
    // moved to 0 either.
    CMarkupRef<CQKVMarkupPathGeometry> scaled(flat->GetScaledCopy(100, 40));
    EXPECT_EQ("0,5/0 50,5/1 100,5/1", GeometryText(scaled));
    EXPECT_EQ("0,5,100,5", RectText(scaled->GetBounds()));
}

TEST(MarkupShapes, PointLists)
{
    InitMarkupTypes();
    CMarkupRef<CQKVMarkupPointCollection> probe(new CQKVMarkupPointCollection());
    // The grammar is narrower than that of path data: whole numbers only, no plus sign, a comma
    // directly after its number, and an even count of numbers. Spaces around the list do no harm.
    struct
    {
        LPCWSTR lpszText;
        const char* pszPoints;   // NULL: no conversion
    } cases[] = {
        {L"0,0 10,5 0,10", "0,0 10,5 0,10"},
        {L"0 0 10 5 0 10", "0,0 10,5 0,10"},
        {L"  -3,4   5 6  ", "-3,4 5,6"},
        {L"", ""},
        {L"1.5,2", NULL},
        {L"+1,2", NULL},
        {L"1 ,2", NULL},
        {L"1,,2", NULL},
        {L"1,2 3", NULL},
        {L"-,2", NULL},
        {L"1;2", NULL},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<CQKVMarkupString> text(MarkupText(c.lpszText));
        // Unlike path data, a bad list yields NULL rather than an exception when there is no
        // builder.
        CMarkupRef<CQKVMarkupPointCollection> points(
            static_cast<CQKVMarkupPointCollection*>(probe->ConvertFrom(NULL, text)));
        ASSERT_EQ(c.pszPoints != NULL, points.get() != NULL) << (const char*)CStringA(c.lpszText);
        // A refused text has no points to compare, and its pszPoints is NULL.
        if (!points.get())
            continue;
        std::string str;
        for (int i = 0; i < points->GetCount(); i++)
            str += (i ? " " : "") + std::to_string(points->GetPoints()[i].x) + "," + std::to_string(points->GetPoints()[i].y);
        EXPECT_EQ(c.pszPoints, str);
    }

    // Scaling multiplies in 64 bits: far-apart points land exactly at the edges.
    POINT distant[] = {{0, 0}, {2000000000, 10}, {1000000000, 5}};
    CMarkupRef<CQKVMarkupPointCollection> wide(new CQKVMarkupPointCollection(distant, 3));
    // Bounds run from the smallest to the largest coordinate, so the width used for scaling is
    // 2000000000 and the height 10.
    EXPECT_EQ("0,0,2000000000,10", RectText(wide->GetBounds()));
    CArray<POINT, const POINT&> scaled;
    wide->GetScaledPoints(scaled, 100, 20);
    ASSERT_EQ(3, scaled.GetSize());
    // 2000000000 * 100 would overflow 32 bits before the division by the width brings it back to
    // 100. The middle point gives 1000000000 * 100 / 2000000000 = 50.
    EXPECT_EQ(100, scaled[1].x);
    EXPECT_EQ(20, scaled[1].y);
    EXPECT_EQ(50, scaled[2].x);
    // The width of this list is 4294967295, more than an int can hold, so the difference needs 64
    // bits as well. Multiplied by INT_MAX it still just fits a signed 64-bit value.
    POINT extreme[] = {{INT_MIN, 0}, {INT_MAX, 0}};
    CMarkupRef<CQKVMarkupPointCollection> widest(new CQKVMarkupPointCollection(extreme, 2));
    // The array still holds the three points of the call before; the new result replaces them.
    widest->GetScaledPoints(scaled, INT_MAX, 20);
    EXPECT_EQ(INT_MAX, scaled[1].x);
    EXPECT_EQ(0, scaled[1].y);   // no height: kept
}

TEST(MarkupShapes, Sizes)
{
    CMarkupFixture f;
    // Sizes count from the origin, not from the shape's own left and top: the polygon from 10,10
    // to 20,20 asks for 20 by 20. Negative coordinates add to it: -10 to 10 is 20 wide. A stroke
    // adds half its thickness, rounded up, only across a flat line: the line at y = 10 with
    // thickness 3 needs 10 + 2 = 12 in height, but no more than 100 in width.
    struct
    {
        const char* pszText;
        // INT_MAX stands for unlimited space. A stretched rectangle cannot fill that, so it asks
        // for 0 in that direction and still takes the 60 of the other.
        int cxAvailable, cyAvailable;
        int cx, cy;
    } cases[] = {
        {"<Rectangle Fill='Red'/>", 100, 100, 0, 0},
        {"<Ellipse Fill='Red' Stretch='None'/>", 100, 100, 0, 0},
        {"<Ellipse Fill='Red' Stretch='Uniform'/>", 100, 60, 100, 60},
        {"<Rectangle Fill='Red' Stretch='UniformToFill'/>", INT_MAX, 60, 0, 60},
        {"<Line X1='0' Y1='10' X2='100' Y2='10' Stroke='Black' StrokeThickness='3'/>", 200, 200, 100, 12},
        {"<Line X1='0' Y1='10' X2='100' Y2='10'/>", 200, 200, 100, 10},
        {"<Line X1='5' Y1='0' X2='5' Y2='30' Stroke='Black'/>", 200, 200, 6, 30},
        {"<Polygon Points='10,10 20,10 20,20'/>", 200, 200, 20, 20},
        {"<Polygon Points='-10,-10 10,-5'/>", 200, 200, 20, 5},
        {"<Polygon/>", 200, 200, 0, 0},
        {"<Polyline Points='0,0 50,0' Stroke='Black'/>", 200, 200, 50, 1},
        {"<Polyline Points='0,0 50,0' Stroke='Black' StrokeThickness='4'/>", 200, 200, 50, 2},
        {"<Polyline Points='0,0 50,0'/>", 200, 200, 50, 0},
        {"<Path Data='M 5,5 L 30,20'/>", 200, 200, 30, 20},
        {"<Path Data='M 5,5 L 30,20' Stretch='Fill'/>", 70, 40, 70, 40},
        {"<Path/>", 200, 200, 0, 0},
    };
    for (const auto& c : cases)
    {
        CQKVMarkupShape* pShape = f.ParseAs<CQKVMarkupShape>(c.pszText);
        ASSERT_TRUE(pShape != NULL) << c.pszText;
        // MeasureOverride is called directly, so the result is what the shape itself asks for;
        // these shapes need no drawing context for it.
        SIZE sz = pShape->MeasureOverride(NULL, c.cxAvailable, c.cyAvailable);
        EXPECT_EQ(c.cx, sz.cx) << c.pszText;
        EXPECT_EQ(c.cy, sz.cy) << c.pszText;
    }
    EXPECT_EQ(NULL, f.Parse("<Polygon Points='1.5,2'/>"));
    // A point list reports only that the attribute could not be converted; it has no position to
    // name as path data has.
    EXPECT_NE(std::wstring::npos, f.Error().find(L"Cannot convert string in attribute 'Points'"));
}

TEST(MarkupShapes, DrawingCalls)
{
    CMarkupFixture f;
    // The number after t is the stroke thickness, t0 meaning no outline. A rectangle's fill is
    // inset by half the stroke, rounded down: thickness 5 gives 2, so 60 by 30 is filled from 2,2
    // to 58,28. Stretched points are moved to 0,0 and scaled to the arranged size: in the 40 by 60
    // polygon, x = 20 becomes (20 - 10) * 40 / 10 = 40. A line keeps its direction: one running
    // from right to left still does after stretching.
    struct
    {
        const char* pszText;
        int cx, cy;   // arranged size
        std::vector<std::string> calls;
    } cases[] = {
        // Radii cut to half the size less the stroke: (100 - 2) / 2 = 49.
        {"<Rectangle RadiusX='60' RadiusY='10' Stroke='Black' StrokeThickness='2' Fill='Red'/>", 100, 40,
         {"roundfill 1,1,99,39 r49,10", "roundframe 0,0,100,40 r49,10"}},
        {"<Rectangle Fill='Red' Stroke='Black' StrokeThickness='5'/>", 60, 30, {"fill 2,2,58,28", "frame 0,0,60,30"}},
        {"<Rectangle RadiusX='5' Fill='Red'/>", 60, 30, {"fill 0,0,60,30"}},   // one radius alone: square
        {"<Rectangle Stroke='Black' StrokeThickness='0'/>", 60, 30, {}},
        {"<Ellipse Fill='Red'/>", 60, 30, {"ellipse 0,0,60,30 t0"}},
        {"<Ellipse Stroke='Red' StrokeThickness='3'/>", 60, 30, {"ellipse 0,0,60,30 t3"}},
        {"<Ellipse/>", 60, 30, {}},
        {"<Line X1='0' Y1='10' X2='100' Y2='10' Stroke='Black' StrokeThickness='3' Stretch='Fill'/>", 200, 20,
         {"line 0,10,200,10 t3"}},
        {"<Line X1='30' Y1='0' X2='0' Y2='40' Stroke='Black' Stretch='Fill'/>", 60, 20, {"line 60,0,0,20 t1"}},
        {"<Line X1='0' Y1='0' X2='0' Y2='0' Stroke='Black'/>", 60, 20, {}},
        {"<Line X1='0' Y1='0' X2='9' Y2='9'/>", 60, 20, {}},
        {"<Polygon Points='10,10 20,10 20,20' Fill='Red' Stretch='Fill'/>", 40, 60, {"polygon 0,0 40,0 40,60 t0"}},
        {"<Polygon Points='10,10 20,10 20,20' Stroke='Red'/>", 40, 60, {"polygon 10,10 20,10 20,20 t1"}},
        {"<Polyline Points='0,0 10,5' Fill='Red'/>", 40, 60, {}},   // never filled, and no stroke
        {"<Polyline Points='0,0 10,5' Stroke='Red' Stretch='Fill'/>", 40, 60, {"polyline 0,0 40,60 t1"}},
        {"<Path Data='M 5,5 L 30,20' Stroke='Black' Stretch='Fill'/>", 50, 10, {"path 0,0,50,10 t1"}},
        {"<Path Data='M 5,5 L 30,20' Fill='Black'/>", 50, 10, {"path 5,5,30,20 t0"}},
    };
    for (const auto& c : cases)
    {
        CQKVMarkupShape* pShape = f.ParseAs<CQKVMarkupShape>(c.pszText);
        ASSERT_TRUE(pShape != NULL) << c.pszText;
        CQKVMarkupDrawingContext dc;
        pShape->Measure(&dc, c.cx, c.cy);
        // The stretched cases draw to the arranged size, so both layout steps have to come before
        // the calls are recorded.
        pShape->Arrange(Rect(0, 0, c.cx, c.cy));
        EXPECT_EQ(c.calls, RenderCalls(pShape)) << c.pszText;
    }
}

TEST(MarkupShapes, HitGeometryAndPixels)
{
    CMarkupFixture f;
    CQKVMarkupShape* pEllipse = f.ParseAs<CQKVMarkupShape>("<Ellipse Fill='Red'/>");
    CQKVMarkupShape* pLine = f.ParseAs<CQKVMarkupShape>("<Line X1='0' Y1='0' X2='100' Y2='50' Stroke='Blue' StrokeThickness='4'/>");
    CQKVMarkupShape* pBare = f.ParseAs<CQKVMarkupShape>("<Line X1='0' Y1='0' X2='100' Y2='50'/>");
    CQKVMarkupShape* pRectangle = f.ParseAs<CQKVMarkupShape>("<Rectangle/>");
    ASSERT_TRUE(pEllipse && pLine && pBare && pRectangle);
    // All four shapes get the same 100 by 50 area, so the points below can be read as the shape's
    // own coordinates.
    for (CQKVMarkupShape* pShape : {pEllipse, pLine, pBare, pRectangle})
    {
        CQKVMarkupDrawingContext dc;
        pShape->Measure(&dc, 100, 50);
        pShape->Arrange(Rect(0, 0, 100, 50));
    }
    // The ellipse is tested by its equation around 50,25 with radii 50 and 25: 2,2 gives about
    // 0.92 + 0.85, more than 1, a miss, while 0,25 gives exactly 1 and counts as a hit. The line
    // is hit within half its thickness: 50,27 is about 1.8 pixels from it, under 2, but 50,30 is
    // about 4.5 away. Without a stroke a line is not hit, whereas a rectangle is hit even with no
    // fill.
    struct
    {
        CQKVMarkupShape* pShape;
        int x, y;
        BOOL bHit;
    } cases[] = {
        {pEllipse, 50, 25, TRUE}, {pEllipse, 2, 2, FALSE},  {pEllipse, 97, 47, FALSE}, {pEllipse, 0, 25, TRUE},
        {pEllipse, 50, 1, TRUE},  {pLine, 50, 25, TRUE},    {pLine, 50, 27, TRUE},     {pLine, 50, 30, FALSE},
        {pLine, 0, 0, TRUE},      {pLine, 99, 5, FALSE},    {pBare, 50, 25, FALSE},    {pRectangle, 1, 1, TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bHit, c.pShape->InputHitTest(c.x, c.y) == c.pShape) << c.x << "," << c.y;

    // An ellipse without extent is hit anywhere it is asked.
    CQKVMarkupShape* pFlat = f.ParseAs<CQKVMarkupShape>("<Ellipse Fill='Red'/>");
    ASSERT_TRUE(pFlat != NULL);
    // This ellipse was never measured or arranged, so its radii are 0 and the ellipse equation
    // would divide by zero. The override is asked directly.
    EXPECT_EQ(pFlat, pFlat->InputHitTestOverride(5, 5));

    // In pixels: a filled ellipse covers its centre and leaves the corners; a polygon fills inside.
    CQKVMarkupUIElement* pCanvas = f.Parse(
        "<Canvas Background='White'>"
        "<Ellipse Width='60' Height='40' Fill='#FF0000' Stroke='#000080' StrokeThickness='2'/>"
        "<Polygon Canvas.Left='70' Points='0,0 40,0 0,40' Fill='#00FF00'/>"
        "<Path Canvas.Top='50' Data='M 0,0 L 40,0 40,20 Z' Fill='#0000FF'/>"
        "<Line Canvas.Left='70' Canvas.Top='50' X1='0' Y1='0' X2='40' Y2='0' Stroke='Black' StrokeThickness='4'/>"
        "</Canvas>");
    ASSERT_TRUE(pCanvas != NULL);
    wndtest::Dib dib(120, 80);
    RECT rc = Rect(0, 0, 120, 80);
    // No Measure or Arrange comes before this: rendering into the rectangle lays the tree out as
    // well.
    QKVMarkupRenderElement(pCanvas, dib.dc, &rc);
    SavePicture(dib, "shape-elements");
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(30, 20));
    // The corner of the ellipse's box: (28/30)² + (18/20)² is about 1.68, outside the outline, so
    // the canvas shows.
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(2, 2));
    // The outline at the top: GDI draws it from the edge, GDI+ inset by half its width.
    EXPECT_TRUE(dib.Pixel(30, 0) == RGB(0, 0, 128) || dib.Pixel(30, 1) == RGB(0, 0, 128));
    // The polygon starts at x = 70, so this is its point 5,5, inside the edge where x + y = 40.
    // The next check, 105,35, is its point 35,35, well beyond that edge.
    EXPECT_EQ(RGB(0, 255, 0), dib.Pixel(75, 5));
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(105, 35));
    // With the path moved down by 50 this is its point 35,5, above the slanted edge y = x / 2,
    // which is at 17.5 there. The next one, 5,65, is its point 5,15 and lies below that edge, at
    // 2.5.
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(35, 55));
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(5, 65));
    // The line runs along y = 50 and is 4 thick, so its middle row is solid black whichever way
    // the thickness is split around it.
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(90, 50));
}
