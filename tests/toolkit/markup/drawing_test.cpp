// Brushes, path geometries, the drawing context and the GDI device: fills and gradients checked in
// pixels, outlines, rounded rectangles, clip save and restore, font selection, and the placement of
// text measured on another DC (printing).
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupDeviceContext.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup_test_support.h"

#include <cmath>

namespace
{
CQKVMarkupGradientStop* Stop(COLORREF clr, double dOffset)
{
    CQKVMarkupGradientStop* pStop = new CQKVMarkupGradientStop();
    pStop->SetValue(CQKVMarkupGradientStop::m_pColorProperty, new CQKVMarkupColor(clr));
    pStop->SetValue(CQKVMarkupGradientStop::m_pOffsetProperty, new CQKVMarkupDouble(dOffset));
    return pStop;
}

// A gradient from start to end (NULL points stay unset) through the stops, in the order given.
CQKVMarkupLinearGradientBrush* Gradient(const CQKVMarkupPoint* pStart, const CQKVMarkupPoint* pEnd,
                                        std::initializer_list<std::pair<COLORREF, double>> stops)
{
    CQKVMarkupLinearGradientBrush* pBrush = new CQKVMarkupLinearGradientBrush();
    if (pStart)
        pBrush->SetValue(CQKVMarkupLinearGradientBrush::m_pStartPointProperty, new CQKVMarkupPoint(pStart->x, pStart->y));
    if (pEnd)
        pBrush->SetValue(CQKVMarkupLinearGradientBrush::m_pEndPointProperty, new CQKVMarkupPoint(pEnd->x, pEnd->y));
    for (const auto& stop : stops)
        pBrush->GetGradientStops()->Add(Stop(stop.first, stop.second));
    return pBrush;
}

const COLORREF c_clrWhite = RGB(255, 255, 255);
const COLORREF c_clrRed = RGB(255, 0, 0);
const COLORREF c_clrBlue = RGB(0, 0, 255);
} // namespace

TEST(MarkupBrushes, ColoursEqualityAndConversions)
{
    InitMarkupTypes();
    CMarkupRef<CQKVMarkupSolidColorBrush> opaque(new CQKVMarkupSolidColorBrush(RGB(10, 20, 30)));
    CMarkupRef<CQKVMarkupSolidColorBrush> translucent(new CQKVMarkupSolidColorBrush(0x40, RGB(10, 20, 30)));
    CMarkupRef<CQKVMarkupSolidColorBrush> other(new CQKVMarkupSolidColorBrush(RGB(10, 20, 31)));
    CMarkupRef<CQKVMarkupSolidColorBrush> empty(new CQKVMarkupSolidColorBrush());
    EXPECT_EQ(RGB(10, 20, 30), translucent->GetColor());
    EXPECT_EQ(0x40, translucent->GetColorValue()->GetAlpha());
    EXPECT_EQ(0xFF, opaque->GetColorValue()->GetAlpha());
    EXPECT_TRUE(opaque->IsEqual(translucent));   // alpha is not compared
    EXPECT_FALSE(opaque->IsEqual(other));
    EXPECT_EQ(0u, empty->GetColor());

    // Brushes from text: "#AARRGGBB", names; anything else does not convert.
    CMarkupRef<CQKVMarkupBrush> probe(new CQKVMarkupBrush());
    struct
    {
        LPCWSTR lpszText;
        BOOL bConverts;
        BYTE bAlpha;
        COLORREF clr;
    } brushes[] = {{L"#80FF0000", TRUE, 0x80, c_clrRed}, {L"#00FF00", TRUE, 0xFF, RGB(0, 255, 0)},
                   {L"navy", TRUE, 0xFF, RGB(0, 0, 128)},  {L"Transparent", TRUE, 0, c_clrWhite},
                   {L"#F00", FALSE, 0, 0},                 {L"no colour", FALSE, 0, 0}};
    for (const auto& b : brushes)
    {
        CMarkupRef<CQKVMarkupString> text(MarkupText(b.lpszText));
        CMarkupRef<> result(probe->ConvertFrom(NULL, text));
        ASSERT_EQ(b.bConverts, result.get() != NULL) << b.lpszText;
        if (!b.bConverts)
            continue;
        CQKVMarkupSolidColorBrush* pBrush = QKVMarkupDynamicCastT<CQKVMarkupSolidColorBrush>(result);
        ASSERT_TRUE(pBrush != NULL);
        EXPECT_EQ(b.clr, pBrush->GetColor()) << b.lpszText;
        EXPECT_EQ(b.bAlpha, pBrush->GetColorValue()->GetAlpha()) << b.lpszText;
    }
    CMarkupRef<CQKVMarkupInt> number(new CQKVMarkupInt(5));
    EXPECT_EQ(NULL, CMarkupRef<>(probe->ConvertFrom(NULL, number)).get());

    // Points: two numbers with a comma between them.
    CMarkupRef<CQKVMarkupPoint> pointProbe(new CQKVMarkupPoint());
    struct
    {
        LPCWSTR lpszText;
        BOOL bConverts;
        double x, y;
    } points[] = {{L"0,0.5", TRUE, 0, 0.5}, {L" -1 , +2", TRUE, -1, 2}, {L".5,3.", TRUE, 0.5, 3},
                  {L"1,2,3", FALSE, 0, 0}, {L"1 2", FALSE, 0, 0},     {L"x,1", FALSE, 0, 0},
                  {L"1,", FALSE, 0, 0},    {L"1e3,0", FALSE, 0, 0}};
    for (const auto& p : points)
    {
        CMarkupRef<CQKVMarkupString> text(MarkupText(p.lpszText));
        CMarkupRef<> result(pointProbe->ConvertFrom(NULL, text));
        ASSERT_EQ(p.bConverts, result.get() != NULL) << p.lpszText;
        if (p.bConverts)
        {
            EXPECT_EQ(p.x, static_cast<CQKVMarkupPoint*>(result.get())->x) << p.lpszText;
            EXPECT_EQ(p.y, static_cast<CQKVMarkupPoint*>(result.get())->y) << p.lpszText;
        }
    }

    // A gradient's one colour is its first stop's; without stops black. The text colour follows it.
    CMarkupRef<CQKVMarkupLinearGradientBrush> gradient(Gradient(NULL, NULL, {{RGB(1, 2, 3), 0.7}, {c_clrRed, 0}}));
    CMarkupRef<CQKVMarkupLinearGradientBrush> noStops(Gradient(NULL, NULL, {}));
    EXPECT_EQ(RGB(1, 2, 3), gradient->GetColor());
    EXPECT_EQ(0u, noStops->GetColor());
    wndtest::Dib dib(4, 4);
    CQKVMarkupDrawingContext dc(dib.dc);
    dc.SetTextColor(gradient);
    EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(dib.dc));
    dc.SetTextColor(NULL);
    EXPECT_EQ(RGB(0, 0, 0), ::GetTextColor(dib.dc));
}

TEST(MarkupDeviceContext, LinearGradientsInPixels)
{
    InitMarkupTypes();
    CQKVMarkupPoint origin(0, 0), right(1, 0), down(0, 1);

    // Horizontal, red to blue over 100 x 20: every row alike, p = x / 100.
    {
        wndtest::Dib dib(100, 20);
        CMarkupRef<CQKVMarkupLinearGradientBrush> brush(Gradient(&origin, &right, {{c_clrRed, 0}, {c_clrBlue, 1}}));
        CQKVMarkupDrawingContext dc(dib.dc);
        dc.FillRectangle(0, 0, 100, 20, brush);
        SavePicture(dib, "gradient_horizontal");
        EXPECT_EQ(c_clrRed, dib.Pixel(0, 0));
        EXPECT_EQ(RGB(3, 0, 252), dib.Pixel(99, 7));   // p = 0.99
        EXPECT_EQ(RGB(128, 0, 128), dib.Pixel(50, 19));
        EXPECT_EQ(dib.Pixel(37, 0), dib.Pixel(37, 19));
    }
    // Vertical over 20 rows: the top row already has p = 1 / 20, the bottom row p = 1.
    {
        wndtest::Dib dib(10, 20);
        CMarkupRef<CQKVMarkupLinearGradientBrush> brush(Gradient(&origin, &down, {{c_clrRed, 0}, {c_clrBlue, 1}}));
        CQKVMarkupDrawingContext dc(dib.dc);
        dc.FillRectangle(0, 0, 10, 20, brush);
        EXPECT_EQ(RGB(242, 0, 13), dib.Pixel(0, 0));
        EXPECT_EQ(c_clrBlue, dib.Pixel(9, 19));
    }
    // Stops out of order give the same picture; two stops at one offset make a hard edge; the
    // default points run corner to corner.
    {
        wndtest::Dib inOrder(40, 10), reversed(40, 10), edge(40, 10);
        CMarkupRef<CQKVMarkupLinearGradientBrush> a(Gradient(NULL, NULL, {{c_clrRed, 0}, {c_clrBlue, 1}}));
        CMarkupRef<CQKVMarkupLinearGradientBrush> b(Gradient(NULL, NULL, {{c_clrBlue, 1}, {c_clrRed, 0}}));
        CMarkupRef<CQKVMarkupLinearGradientBrush> c(
            Gradient(&origin, &right, {{c_clrRed, 0}, {c_clrRed, 0.5}, {c_clrBlue, 0.5}, {c_clrBlue, 1}}));
        CQKVMarkupDrawingContext(inOrder.dc).FillRectangle(0, 0, 40, 10, a);
        CQKVMarkupDrawingContext(reversed.dc).FillRectangle(0, 0, 40, 10, b);
        CQKVMarkupDrawingContext(edge.dc).FillRectangle(0, 0, 40, 10, c);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 40; x++)
                ASSERT_EQ(inOrder.Pixel(x, y), reversed.Pixel(x, y)) << x << "," << y;
        EXPECT_NE(inOrder.Pixel(0, 9), inOrder.Pixel(39, 0));   // diagonal by default
        EXPECT_EQ(c_clrRed, edge.Pixel(19, 5));
        EXPECT_EQ(c_clrBlue, edge.Pixel(20, 5));
    }
    // One stop fills solid; equal start and end points fill nothing.
    {
        wndtest::Dib dib(20, 10);
        CMarkupRef<CQKVMarkupLinearGradientBrush> single(Gradient(&origin, &right, {{RGB(0, 128, 0), 0.3}}));
        CMarkupRef<CQKVMarkupLinearGradientBrush> point(Gradient(&right, &right, {{c_clrRed, 0}, {c_clrBlue, 1}}));
        CQKVMarkupDrawingContext dc(dib.dc);
        dc.FillRectangle(0, 0, 10, 10, single);
        dc.FillRectangle(10, 0, 20, 10, point);
        EXPECT_EQ(100, dib.Count(0, 0, 10, 10, [](COLORREF c) { return c == RGB(0, 128, 0); }));
        EXPECT_EQ(100, dib.Count(10, 0, 20, 10, [](COLORREF c) { return c == c_clrWhite; }));
    }
    // Only the visible part is computed, in the place it has in the whole rectangle.
    {
        wndtest::Dib dib(100, 20);
        CMarkupRef<CQKVMarkupLinearGradientBrush> brush(Gradient(&origin, &right, {{c_clrRed, 0}, {c_clrBlue, 1}}));
        CQKVMarkupDrawingContext dc(dib.dc);
        RECT rcClip = {50, 5, 100, 15};
        dc.IntersectClipRect(&rcClip);
        dc.FillRectangle(0, 0, 100, 20, brush);
        EXPECT_EQ(RGB(128, 0, 128), dib.Pixel(50, 5));
        EXPECT_EQ(RGB(3, 0, 252), dib.Pixel(99, 14));
        EXPECT_EQ(c_clrWhite, dib.Pixel(49, 10));
        EXPECT_EQ(c_clrWhite, dib.Pixel(60, 4));
    }
    // A translucent solid brush is drawn opaque.
    {
        wndtest::Dib dib(4, 4);
        CMarkupRef<CQKVMarkupSolidColorBrush> brush(new CQKVMarkupSolidColorBrush(0x20, c_clrBlue));
        CQKVMarkupDrawingContext(dib.dc).FillRectangle(0, 0, 4, 4, brush);
        EXPECT_EQ(c_clrBlue, dib.Pixel(3, 3));
    }
}

TEST(MarkupDeviceContext, OutlinesAreStripsAndLinesNeedAThickness)
{
    InitMarkupTypes();
    wndtest::Dib dib(100, 60);
    CQKVMarkupDrawingContext dc(dib.dc);
    CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(c_clrRed));
    CQKVMarkupThickness leftOnly(2, 0, 0, 0), all(3, 3, 3, 3);

    dc.DrawRectangle(0, 0, 20, 20, red, &leftOnly);
    EXPECT_EQ(40, dib.Count(0, 0, 20, 20, [](COLORREF c) { return c == c_clrRed; }));
    EXPECT_EQ(c_clrRed, dib.Pixel(1, 19));
    dc.DrawRectangle(20, 0, 40, 20, NULL, &all);
    dc.DrawRectangle(20, 0, 40, 20, red, NULL);
    dc.DrawLine(20, 10, 40, 10, 0, red);
    EXPECT_EQ(400, dib.Count(20, 0, 40, 20, [](COLORREF c) { return c == c_clrWhite; }));
    dc.DrawLine(20, 10, 40, 10, 1, red);
    EXPECT_EQ(c_clrRed, dib.Pixel(30, 10));
    dc.DrawFrame(40, 0, 60, 20, red);
    EXPECT_EQ(76, dib.Count(40, 0, 60, 20, [](COLORREF c) { return c == c_clrRed; }));

    // A gradient outline restarts across each strip.
    CQKVMarkupPoint origin(0, 0), right(1, 0);
    CMarkupRef<CQKVMarkupLinearGradientBrush> gradient(Gradient(&origin, &right, {{c_clrRed, 0}, {c_clrBlue, 1}}));
    CQKVMarkupThickness wideLeft(10, 0, 0, 0);
    dc.DrawRectangle(0, 30, 100, 60, gradient, &wideLeft);
    EXPECT_EQ(c_clrRed, dib.Pixel(0, 40));
    EXPECT_EQ(RGB(25, 0, 230), dib.Pixel(9, 40));   // p = 0.9 of the strip, not of the rectangle
    EXPECT_EQ(c_clrWhite, dib.Pixel(10, 40));
}

TEST(MarkupDeviceContext, RoundedRectanglesFollowTheCornerRadii)
{
    InitMarkupTypes();
    CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(c_clrRed));
    auto IsRed = [](COLORREF c) { return c == c_clrRed; };

    // A fill with only the top-left corner rounded.
    wndtest::Dib dib(140, 60);
    CQKVMarkupDrawingContext dc(dib.dc);
    CQKVMarkupCornerRadius topLeft(10, 0, 0, 0);
    dc.FillRectangle(10, 10, 60, 50, red, &topLeft);
    EXPECT_EQ(c_clrWhite, dib.Pixel(10, 10));
    EXPECT_EQ(c_clrWhite, dib.Pixel(12, 12));
    EXPECT_TRUE(IsRed(dib.Pixel(58, 11)));   // the square corners
    EXPECT_TRUE(IsRed(dib.Pixel(11, 48)));
    EXPECT_TRUE(IsRed(dib.Pixel(35, 30)));
    EXPECT_EQ(c_clrWhite, dib.Pixel(61, 30));

    // An outline of width 4 with all corners rounded stays inside its rectangle and fills nothing.
    CQKVMarkupCornerRadius all(8, 8, 8, 8);
    CQKVMarkupThickness four(4, 1, 1, 1);   // only the left width counts
    dc.DrawRectangle(80, 10, 130, 50, red, &four, &all);
    SavePicture(dib, "rounded");
    EXPECT_EQ(c_clrWhite, dib.Pixel(105, 30));
    EXPECT_TRUE(IsRed(dib.Pixel(81, 30)));
    EXPECT_TRUE(IsRed(dib.Pixel(105, 12)));
    EXPECT_TRUE(IsRed(dib.Pixel(128, 30)));
    EXPECT_EQ(0, dib.Count(70, 0, 80, 60, IsRed) + dib.Count(130, 0, 140, 60, IsRed));
    EXPECT_EQ(0, dib.Count(80, 0, 130, 10, IsRed) + dib.Count(80, 50, 130, 60, IsRed));
    EXPECT_EQ(c_clrWhite, dib.Pixel(80, 10));

    // Radii shrink but never below 0.
    CQKVMarkupCornerRadius radii(4, 1, 4, 4);
    radii.Reduce(2);
    EXPECT_EQ(2, radii.m_dRadii[0]);
    EXPECT_EQ(0, radii.m_dRadii[2]);
    EXPECT_FALSE(radii.IsZero());
}

TEST(MarkupPathGeometry, BuilderTypesBoundsAndScaledCopies)
{
    InitMarkupTypes();
    CQKVMarkupPathBuilder builder;
    builder.CloseFigure();   // nothing to close yet
    builder.BeginFigure(0.5f, -1.25f);
    builder.AddLine(10, 0);
    builder.AddCurveTo(12.2f, 3, 10, 10.1f);
    builder.CloseFigure();
    CMarkupRef<CQKVMarkupPathGeometry> geometry(builder.CreateGeometry());
    ASSERT_EQ(5, geometry->GetPointCount());
    const BYTE types[] = {0, 1, 3, 3, 3 | 0x80};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(types[i], geometry->GetTypes()[i]) << i;
    EXPECT_EQ(10.0f, geometry->GetPoints()[4].x);   // the curve ends at its second control point
    RECT rcExpected = {0, -2, 13, 11};
    EXPECT_TRUE(::EqualRect(&rcExpected, &geometry->GetBounds()));

    CMarkupRef<CQKVMarkupPathGeometry> empty(new CQKVMarkupPathGeometry());
    EXPECT_TRUE(::IsRectEmpty(&empty->GetBounds()));

    // Scaling maps the bounds onto the size; a flat axis keeps its values.
    CQKVMarkupPathBuilder flat;
    flat.BeginFigure(2, 5);
    flat.AddLine(6, 5);
    CMarkupRef<CQKVMarkupPathGeometry> line(flat.CreateGeometry());
    line->SetFlags(7);
    CMarkupRef<CQKVMarkupPathGeometry> scaled(line->GetScaledCopy(100, 50));
    EXPECT_EQ(0.0f, scaled->GetPoints()[0].x);
    EXPECT_EQ(100.0f, scaled->GetPoints()[1].x);
    EXPECT_EQ(5.0f, scaled->GetPoints()[1].y);
    EXPECT_EQ(7, scaled->GetFlags());
    EXPECT_EQ(1, scaled->GetTypes()[1]);
}

TEST(MarkupDeviceContext, ClipRegionsAreSavedAndRestored)
{
    InitMarkupTypes();
    wndtest::Dib dib(100, 100);
    CQKVMarkupDrawingContext dc(dib.dc);
    RECT rcAll = {0, 0, 100, 100}, rcBox;

    // No clip region: the marker; restoring it removes any clip set in between.
    HRGN hSaved = dc.SaveClipRegion();
    EXPECT_EQ(QKV_MARKUP_NO_CLIP_REGION, hSaved);
    RECT rcNarrow = {10, 10, 50, 50};
    dc.IntersectClipRect(&rcNarrow);
    EXPECT_TRUE(::EqualRect(&rcNarrow, &dc.GetClipBox()));
    dc.RestoreClipRegion(hSaved);
    EXPECT_TRUE(::EqualRect(&rcAll, &dc.GetClipBox()));
    ::GetClipBox(dib.dc, &rcBox);
    EXPECT_TRUE(::EqualRect(&rcAll, &rcBox));

    // A clip region comes back as it was; NULL restores nothing.
    dc.IntersectClipRect(&rcNarrow);
    hSaved = dc.SaveClipRegion();
    ASSERT_TRUE(hSaved != NULL && hSaved != QKV_MARKUP_NO_CLIP_REGION);
    RECT rcSmaller = {20, 20, 30, 30};
    dc.IntersectClipRect(&rcSmaller);
    dc.RestoreClipRegion(NULL);
    EXPECT_TRUE(::EqualRect(&rcSmaller, &dc.GetClipBox()));
    dc.RestoreClipRegion(hSaved);
    EXPECT_TRUE(::EqualRect(&rcNarrow, &dc.GetClipBox()));

    // Moving the origin moves the cached clip box with it.
    POINT pt = {5, 7};
    dc.OffsetViewport(pt);
    RECT rcMoved = {5, 3, 45, 43};
    EXPECT_TRUE(::EqualRect(&rcMoved, &dc.GetClipBox()));

    // In pixels: a fill after the restore reaches everything again.
    wndtest::Dib pixels(40, 40);
    CQKVMarkupDrawingContext pixelDC(pixels.dc);
    hSaved = pixelDC.SaveClipRegion();
    RECT rcCorner = {0, 0, 10, 10};
    pixelDC.IntersectClipRect(&rcCorner);
    pixelDC.FillSolidRect(0, 0, 40, 40, c_clrRed);
    EXPECT_EQ(100, pixels.Count(0, 0, 40, 40, [](COLORREF c) { return c == c_clrRed; }));
    pixelDC.RestoreClipRegion(hSaved);
    pixelDC.FillSolidRect(0, 0, 40, 40, c_clrBlue);
    EXPECT_EQ(1600, pixels.Count(0, 0, 40, 40, [](COLORREF c) { return c == c_clrBlue; }));

    // The origin moves in logical units, scaled to the device by the mapping.
    wndtest::Dib scaled(10, 10);
    ::SetMapMode(scaled.dc, MM_ANISOTROPIC);
    ::SetWindowExtEx(scaled.dc, 2, 2, NULL);
    ::SetViewportExtEx(scaled.dc, 1, 1, NULL);
    CQKVMarkupDrawingContext scaledDC(scaled.dc);
    POINT ptLogical = {10, 20};
    scaledDC.OffsetViewport(ptLogical);
    POINT ptOrigin;
    ::GetViewportOrgEx(scaled.dc, &ptOrigin);
    EXPECT_EQ(5, ptOrigin.x);
    EXPECT_EQ(10, ptOrigin.y);
}

TEST(MarkupDeviceContext, EllipsesLinesPolygonsAndPaths)
{
    InitMarkupTypes();
    wndtest::Dib dib(200, 60);
    CQKVMarkupDrawingContext dc(dib.dc);
    CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(c_clrRed));
    CMarkupRef<CQKVMarkupSolidColorBrush> blue(new CQKVMarkupSolidColorBrush(c_clrBlue));
    auto Is = [](COLORREF clr) { return [clr](COLORREF c) { return c == clr; }; };

    // An ellipse filled blue inside a red outline of 3; without a thickness, no outline.
    dc.DrawEllipse(0, 0, 40, 40, 3, red, blue);
    EXPECT_EQ(c_clrBlue, dib.Pixel(20, 20));
    EXPECT_EQ(c_clrRed, dib.Pixel(1, 20));
    EXPECT_EQ(c_clrWhite, dib.Pixel(1, 1));
    dc.DrawEllipse(40, 0, 80, 40, 0, red, blue);
    EXPECT_EQ(0, dib.Count(42, 0, 80, 40, Is(c_clrRed)));   // beyond the first one's wide outline

    // A polyline strokes only; a polygon fills and strokes.
    POINT line[] = {{85, 5}, {115, 5}, {115, 35}};
    dc.Polyline(line, 3, 1, red);
    EXPECT_EQ(c_clrRed, dib.Pixel(100, 5));
    EXPECT_EQ(c_clrWhite, dib.Pixel(105, 15));
    POINT triangle[] = {{120, 40}, {160, 40}, {140, 0}};
    dc.Polygon(triangle, 3, 1, red, blue);
    EXPECT_EQ(c_clrBlue, dib.Pixel(140, 30));
    EXPECT_EQ(c_clrRed, dib.Pixel(140, 40));

    // A path with a stroke and a fill, and coordinates truncated toward zero.
    CQKVMarkupPathBuilder builder;
    builder.BeginFigure(165.9f, 5.9f);
    builder.AddLine(195.9f, 5.9f);
    builder.AddLine(195.9f, 35.9f);
    builder.AddLine(165.9f, 35.9f);
    builder.CloseFigure();
    CMarkupRef<CQKVMarkupPathGeometry> square(builder.CreateGeometry());
    dc.DrawPath(square, 1, red, blue);
    EXPECT_EQ(c_clrBlue, dib.Pixel(180, 20));
    EXPECT_EQ(c_clrRed, dib.Pixel(165, 20));
    EXPECT_EQ(c_clrWhite, dib.Pixel(164, 20));
    SavePicture(dib, "shapes");
}

TEST(MarkupDeviceContext, FontsAreSelectedAndTheOriginalComesBack)
{
    CMarkupFixture f;
    LOGFONTW lf = f.Context()->GetDefaultFont();
    CMarkupRef<CQKVMarkupFont> a(f.Context()->GetFont(&lf));
    lf.lfHeight = -30;
    CMarkupRef<CQKVMarkupFont> b(f.Context()->GetFont(&lf));
    wndtest::Dib dib(10, 10);
    HGDIOBJ hOriginal = ::GetCurrentObject(dib.dc, OBJ_FONT);
    {
        CQKVMarkupDrawingContext dc(dib.dc);
        dc.SetFont(a);
        EXPECT_EQ((HGDIOBJ)a->GetHandle(), ::GetCurrentObject(dib.dc, OBJ_FONT));
        dc.SetFont(b);
        EXPECT_EQ(b.get(), dc.GetFont());
        EXPECT_EQ(2u, b->GetRefCount());
        EXPECT_EQ(1u, a->GetRefCount());
    }
    EXPECT_EQ(hOriginal, ::GetCurrentObject(dib.dc, OBJ_FONT));
    EXPECT_EQ(1u, b->GetRefCount());

    // A measuring context has a DC of its own, with the screen's metrics.
    CQKVMarkupDrawingContext measuring;
    measuring.SetFont(b);
    SIZE szOwn = measuring.GetTextExtent(L"Measure me", 10);
    HDC hdcScreen = ::GetDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hdcScreen, b->GetHandle());
    SIZE szScreen;
    ::GetTextExtentPoint32W(hdcScreen, L"Measure me", 10, &szScreen);
    ::SelectObject(hdcScreen, hOld);
    ::ReleaseDC(NULL, hdcScreen);
    EXPECT_EQ(szScreen.cx, szOwn.cx);
    EXPECT_EQ(szScreen.cy, szOwn.cy);
}

TEST(MarkupDeviceContext, TextForAnotherDeviceKeepsTheAttributeWidths)
{
    // The attribute DC measures with a small font, the output DC (a printer, say) has a large one.
    CMarkupFixture f;
    LOGFONTW lf = f.Context()->GetDefaultFont();
    lf.lfHeight = -12;
    CMarkupRef<CQKVMarkupFont> small(f.Context()->GetFont(&lf));
    wndtest::Dib output(300, 60), attribute(10, 10);
    HFONT hLarge = ::CreateFontW(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, lf.lfFaceName);
    HGDIOBJ hOldLarge = ::SelectObject(output.dc, hLarge);
    ::SelectObject(attribute.dc, small->GetHandle());

    CQKVMarkupDeviceContext device(output.dc, attribute.dc);
    SIZE szAttribute;
    ::GetTextExtentPoint32W(attribute.dc, L"ab cd", 5, &szAttribute);
    WCHAR szOut[8];
    int dx[8];
    int x = 10;
    int nOut = device.ComputeDeltas(&x, L"ab cd", 5, FALSE, 0, NULL, 0, szOut, dx);
    ASSERT_EQ(4, nOut);   // the space is not output: its width goes into the "b"
    EXPECT_EQ(0, wcsncmp(szOut, L"abcd", 4));
    EXPECT_EQ(10, x);
    EXPECT_EQ(szAttribute.cx, dx[0] + dx[1] + dx[2] + dx[3]);

    // Leading blanks move the start instead.
    x = 10;
    nOut = device.ComputeDeltas(&x, L"  ab", 4, FALSE, 0, NULL, 0, szOut, dx);
    SIZE szBlanks;
    ::GetTextExtentPoint32W(attribute.dc, L"  ", 2, &szBlanks);
    EXPECT_EQ(2, nOut);
    EXPECT_EQ(10 + szBlanks.cx, x);

    // Drawn, the large text spans the small text's width, not its own.
    RECT rc = {10, 10, 300, 60};
    ::SetBkMode(output.dc, TRANSPARENT);
    device.DrawString(L"ab cd ab cd", 11, &rc);
    SIZE szLarge, szSmall;
    ::GetTextExtentPoint32W(output.dc, L"ab cd ab cd", 11, &szLarge);
    ::GetTextExtentPoint32W(attribute.dc, L"ab cd ab cd", 11, &szSmall);
    int nRight = 0;
    for (int xi = 0; xi < 300; xi++)
        if (output.Count(xi, 0, xi + 1, 60, wndtest::IsDark))
            nRight = xi;
    SavePicture(output, "printer_text");
    EXPECT_LT(nRight, 10 + szSmall.cx + 24);
    EXPECT_LT(10 + szSmall.cx + 24, 10 + szLarge.cx);
    ::SelectObject(output.dc, hOldLarge);
    ::DeleteObject(hLarge);
}
