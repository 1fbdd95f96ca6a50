// CDC: drawing into 32-bit DIB sections and checking pixels, the split between output and
// attribute DCs, mapping modes, clipping, object selection and the window DCs.
#include <framework/Gdi.h>
#include <framework/ModuleState.h>
#include <framework/Wnd.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// A memory CDC drawing into a top-down 32-bit DIB section filled with white.
struct DibDC
{
    CDC dc;
    HBITMAP hBitmap = nullptr;
    HGDIOBJ hOldBitmap = nullptr;
    DWORD* pBits = nullptr;
    int cx, cy;

    DibDC(int width, int height) : cx(width), cy(height)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* pv = nullptr;
        hBitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pv, nullptr, 0);
        pBits = static_cast<DWORD*>(pv);
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        hOldBitmap = ::SelectObject(dc.m_hDC, hBitmap);
        Fill(kWhite);
    }
    ~DibDC()
    {
        ::SelectObject(dc.m_hDC, hOldBitmap);
        dc.DeleteDC();
        ::DeleteObject(hBitmap);
    }
    void Fill(COLORREF clr)
    {
        ::GdiFlush();
        for (int i = 0; i < cx * cy; i++)
            pBits[i] = RGB(GetBValue(clr), GetGValue(clr), GetRValue(clr));  // memory order B, G, R
    }
    // Read straight from the bits, independent of the DC's mapping and clipping.
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        DWORD v = pBits[y * cx + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Compares every pixel with the expectation; reports the first few differences.
    ::testing::AssertionResult Matches(const std::function<COLORREF(int, int)>& expected) const
    {
        int nBad = 0;
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        std::string msg;
        for (int y = 0; y < cy; y++)
            for (int x = 0; x < cx; x++)
                if (At(x, y) != expected(x, y) && nBad++ < 5)
                {
                    char buf[96];
                    snprintf(buf, sizeof(buf), "(%d,%d) is %06lx, expected %06lx; ", x, y, At(x, y), expected(x, y));
                    msg += buf;
                }
        if (nBad == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << nBad << " pixels differ: " << msg;
    }
};

bool Inside(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}
} // namespace

TEST(CDCDraw, FillSolidRectFillsExactlyAndKeepsBkColor)
{
    DibDC d(20, 20);
    d.dc.SetBkColor(kBlue);
    d.dc.FillSolidRect(2, 3, 4, 5, kRed);
    EXPECT_TRUE(d.Matches([](int x, int y) { return Inside(x, y, 2, 3, 6, 8) ? kRed : kWhite; }));
    EXPECT_EQ(kBlue, d.dc.GetBkColor());

    CRect rc(10, 10, 13, 12);
    d.dc.FillSolidRect(&rc, kGreen);
    EXPECT_EQ(kGreen, d.At(10, 10));
    EXPECT_EQ(kGreen, d.At(12, 11));
    EXPECT_EQ(kWhite, d.At(13, 11));
    EXPECT_EQ(kWhite, d.At(12, 12));
    EXPECT_EQ(kBlue, d.dc.GetBkColor());
}

TEST(CDCDraw, Draw3dRectColoursEachSide)
{
    // Top and left edges in the first colour stop one pixel short; the top-right and bottom-left
    // corners belong to the bottom-right colour. Both forms draw the same frame.
    for (int form = 0; form < 2; form++)
    {
        DibDC d(16, 12);
        d.dc.SetBkColor(kGreen);
        if (form == 0)
            d.dc.Draw3dRect(2, 3, 8, 6, kRed, kBlue);
        else
        {
            CRect rc(2, 3, 10, 9);
            d.dc.Draw3dRect(&rc, kRed, kBlue);
        }
        EXPECT_TRUE(d.Matches([](int x, int y) {
            if (!Inside(x, y, 2, 3, 10, 9))
                return kWhite;
            if (x == 9 || y == 8)
                return kBlue;
            if (x == 2 || y == 3)
                return kRed;
            return kWhite;
        })) << "form " << form;
        EXPECT_EQ(kGreen, d.dc.GetBkColor());
    }
}

TEST(CDCDraw, MoveToLineToDrawsAndTracksPosition)
{
    DibDC d(16, 16);
    CPen pen(PS_SOLID, 1, kRed);
    CPen* pOld = d.dc.SelectObject(&pen);
    EXPECT_EQ(CPoint(0, 0), d.dc.MoveTo(1, 5));
    EXPECT_TRUE(d.dc.LineTo(10, 5));
    EXPECT_EQ(CPoint(10, 5), d.dc.GetCurrentPosition());
    EXPECT_EQ(CPoint(10, 5), d.dc.MoveTo(CPoint(3, 1)));
    d.dc.LineTo(CPoint(3, 4));
    d.dc.SelectObject(pOld);

    // Lines leave out their end point.
    EXPECT_TRUE(d.Matches([](int x, int y) {
        return (y == 5 && x >= 1 && x < 10) || (x == 3 && y >= 1 && y < 4) ? kRed : kWhite;
    }));
}

TEST(CDCDraw, ShapesUseSelectedPenAndBrush)
{
    DibDC d(20, 20);
    CPen pen(PS_SOLID, 1, kBlue);
    CBrush brush(kGreen);
    CPen* pOldPen = d.dc.SelectObject(&pen);
    CBrush* pOldBrush = d.dc.SelectObject(&brush);
    d.dc.Rectangle(2, 2, 8, 7);
    POINT tri[3] = {{10, 2}, {18, 2}, {10, 10}};
    d.dc.Polygon(tri, 3);
    d.dc.SelectObject(pOldPen);
    d.dc.SelectObject(pOldBrush);
    // The rectangle: a one-pixel pen frame around the brush (right and bottom exclusive).
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 10; x++)
        {
            COLORREF expected = kWhite;
            if (Inside(x, y, 2, 2, 8, 7))
                expected = x == 2 || x == 7 || y == 2 || y == 6 ? kBlue : kGreen;
            ASSERT_EQ(expected, d.At(x, y)) << x << "," << y;
        }
    EXPECT_EQ(kGreen, d.At(12, 4));  // inside the triangle
    EXPECT_EQ(kBlue, d.At(14, 2));   // its top edge
    EXPECT_EQ(kWhite, d.At(17, 9));  // beyond the hypotenuse
}

TEST(CDCDraw, RectAndRegionFills)
{
    CBrush green(kGreen), blue(kBlue);
    CRgn rgn;
    rgn.CreateRectRgn(2, 2, 6, 5);
    struct Case
    {
        const char* name;
        std::function<void(CDC&)> draw;
        std::function<COLORREF(int, int)> expected;
    };
    auto inRect = [](int x, int y) { return Inside(x, y, 2, 2, 6, 5); };
    auto onFrame = [](int x, int y) { return Inside(x, y, 2, 2, 6, 5) && !Inside(x, y, 3, 3, 5, 4); };
    const CRect rc(2, 2, 6, 5);
    const Case cases[] = {
        {"FillRect", [&](CDC& dc) { dc.FillRect(&rc, &green); },
         [&](int x, int y) { return inRect(x, y) ? kGreen : kWhite; }},
        {"FrameRect", [&](CDC& dc) { dc.FrameRect(&rc, &green); },
         [&](int x, int y) { return onFrame(x, y) ? kGreen : kWhite; }},
        {"InvertRect", [&](CDC& dc) { dc.InvertRect(&rc); },
         [&](int x, int y) { return inRect(x, y) ? RGB(0, 0, 0) : kWhite; }},
        {"FillRgn", [&](CDC& dc) { dc.FillRgn(&rgn, &blue); },
         [&](int x, int y) { return inRect(x, y) ? kBlue : kWhite; }},
        {"FrameRgn", [&](CDC& dc) { dc.FrameRgn(&rgn, &blue, 1, 1); },
         [&](int x, int y) { return onFrame(x, y) ? kBlue : kWhite; }},
        {"InvertRgn", [&](CDC& dc) { dc.InvertRgn(&rgn); },
         [&](int x, int y) { return inRect(x, y) ? RGB(0, 0, 0) : kWhite; }},
        {"PaintRgn", [&](CDC& dc) {
             CBrush* pOld = dc.SelectObject(&green);
             dc.PaintRgn(&rgn);
             dc.SelectObject(pOld);
         },
         [&](int x, int y) { return inRect(x, y) ? kGreen : kWhite; }},
    };
    for (const Case& c : cases)
    {
        DibDC d(8, 8);
        c.draw(d.dc);
        EXPECT_TRUE(d.Matches(c.expected)) << c.name;
    }
}

TEST(CDCDraw, ClippingIntersectExcludeAndRegion)
{
    DibDC d(20, 20);
    EXPECT_EQ(SIMPLEREGION, d.dc.IntersectClipRect(5, 5, 15, 15));
    EXPECT_EQ(COMPLEXREGION, d.dc.ExcludeClipRect(8, 8, 10, 10));
    CRect box;
    EXPECT_EQ(COMPLEXREGION, d.dc.GetClipBox(&box));
    EXPECT_EQ(CRect(5, 5, 15, 15), box);
    EXPECT_TRUE(d.dc.PtVisible(6, 6));
    EXPECT_FALSE(d.dc.PtVisible(9, 9));
    EXPECT_FALSE(d.dc.PtVisible(CPoint(4, 6)));
    CRect outside(0, 0, 5, 5), overlapping(0, 0, 6, 6);
    EXPECT_FALSE(d.dc.RectVisible(&outside));
    EXPECT_TRUE(d.dc.RectVisible(&overlapping));

    d.dc.FillSolidRect(0, 0, 20, 20, kRed);
    EXPECT_TRUE(d.Matches([](int x, int y) {
        return Inside(x, y, 5, 5, 15, 15) && !Inside(x, y, 8, 8, 10, 10) ? kRed : kWhite;
    }));

    // A region replaces the clip; RGN_AND with another narrows it; NULL removes it.
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 4, 20);
    EXPECT_EQ(SIMPLEREGION, d.dc.SelectClipRgn(&rgn));
    CRgn band;
    band.CreateRectRgn(0, 10, 20, 12);
    EXPECT_EQ(SIMPLEREGION, d.dc.SelectClipRgn(&band, RGN_AND));
    d.Fill(kWhite);
    d.dc.FillSolidRect(0, 0, 20, 20, kBlue);
    EXPECT_TRUE(d.Matches([](int x, int y) { return Inside(x, y, 0, 10, 4, 12) ? kBlue : kWhite; }));

    d.dc.SelectClipRgn(nullptr);
    d.dc.OffsetClipRgn(3, 3);  // no clip region: nothing to move, everything stays visible
    EXPECT_TRUE(d.dc.PtVisible(19, 19));
    d.dc.IntersectClipRect(0, 0, 2, 2);
    EXPECT_EQ(SIMPLEREGION, d.dc.OffsetClipRgn(10, 10));
    EXPECT_TRUE(d.dc.PtVisible(11, 11));
    EXPECT_FALSE(d.dc.PtVisible(1, 1));
}

TEST(CDCDraw, BitBltAndStretchBltBetweenDCs)
{
    DibDC src(8, 8), dst(20, 20);
    src.dc.FillSolidRect(0, 0, 4, 8, kRed);
    src.dc.FillSolidRect(4, 0, 4, 8, kBlue);
    EXPECT_TRUE(dst.dc.BitBlt(10, 2, 6, 3, &src.dc, 1, 0, SRCCOPY));
    EXPECT_TRUE(dst.Matches([](int x, int y) {
        if (!Inside(x, y, 10, 2, 16, 5))
            return kWhite;
        return x < 13 ? kRed : kBlue;  // source columns 1..3 red, 4..6 blue
    }));

    dst.Fill(kWhite);
    EXPECT_TRUE(dst.dc.StretchBlt(0, 0, 16, 4, &src.dc, 0, 0, 8, 2, SRCCOPY));
    EXPECT_EQ(kRed, dst.At(7, 3));
    EXPECT_EQ(kBlue, dst.At(8, 0));
    EXPECT_EQ(kWhite, dst.At(8, 4));

    // PatBlt with the selected brush, and a source-less BitBlt of a pattern operation.
    CBrush brush(kGreen);
    CBrush* pOld = dst.dc.SelectObject(&brush);
    dst.dc.PatBlt(0, 10, 2, 2, PATCOPY);
    dst.dc.BitBlt(2, 10, 2, 2, nullptr, 0, 0, PATCOPY);
    dst.dc.SelectObject(pOld);
    EXPECT_EQ(kGreen, dst.At(0, 10));
    EXPECT_EQ(kGreen, dst.At(3, 11));
    EXPECT_EQ(kWhite, dst.At(4, 11));
}

TEST(CDCDraw, TransparentBltAlphaBlendAndGradientFill)
{
    DibDC src(4, 4), dst(8, 8);
    src.dc.FillSolidRect(0, 0, 4, 4, kRed);
    src.dc.SetPixel(1, 1, kGreen);  // green is the transparent colour below
    dst.dc.FillSolidRect(0, 0, 8, 8, kBlue);
    EXPECT_TRUE(dst.dc.TransparentBlt(0, 0, 4, 4, &src.dc, 0, 0, 4, 4, kGreen));
    EXPECT_EQ(kRed, dst.At(0, 0));
    EXPECT_EQ(kBlue, dst.At(1, 1));

    BLENDFUNCTION half = {AC_SRC_OVER, 0, 128, 0};
    dst.Fill(kBlue);
    EXPECT_TRUE(dst.dc.AlphaBlend(4, 4, 4, 4, &src.dc, 0, 0, 4, 4, half));
    COLORREF mixed = dst.At(6, 6);  // from a red source pixel
    EXPECT_NEAR(128, GetRValue(mixed), 2);
    EXPECT_NEAR(127, GetBValue(mixed), 2);
    EXPECT_EQ(kBlue, dst.At(3, 3));

    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {8, 1, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT gr = {0, 1};
    EXPECT_TRUE(dst.dc.GradientFill(v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_GT(GetRValue(dst.At(0, 0)), 200);
    EXPECT_GT(GetBValue(dst.At(7, 0)), 200);
}

TEST(CDCDraw, HalftoneBrushAndDragRect)
{
    DibDC d(16, 16);
    CBrush* pHalftone = CDC::GetHalftoneBrush();
    ASSERT_NE(nullptr, pHalftone);
    EXPECT_EQ(pHalftone, CDC::GetHalftoneBrush());
    d.dc.SetTextColor(kRed);
    d.dc.SetBkColor(kBlue);
    CBrush* pOld = d.dc.SelectObject(pHalftone);
    d.dc.PatBlt(0, 0, 16, 16, PATCOPY);
    d.dc.SelectObject(pOld);
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++)
        {
            ASSERT_TRUE(d.At(x, y) == kRed || d.At(x, y) == kBlue) << x << "," << y;
            ASSERT_NE(d.At(x, y), d.At(x + 1, y)) << x << "," << y;
            ASSERT_EQ(d.At(x, y), d.At(x + 1, y + 1)) << x << "," << y;
        }

    // Moving a drag frame erases the old one: the result is the new frame alone.
    CBrush solid(RGB(255, 0, 255));  // white XOR magenta = green
    DibDC moved(24, 24), fresh(24, 24);
    CRect first(2, 2, 12, 10), second(6, 5, 20, 18);
    CSize thick(2, 3);
    moved.dc.DrawDragRect(&first, thick, nullptr, thick, &solid);
    EXPECT_EQ(kGreen, moved.At(2, 2));
    EXPECT_EQ(kGreen, moved.At(11, 9));
    EXPECT_EQ(kWhite, moved.At(4, 5));  // inside the frame
    moved.dc.DrawDragRect(&second, thick, &first, thick, &solid);
    fresh.dc.DrawDragRect(&second, thick, nullptr, thick, &solid);
    EXPECT_TRUE(moved.Matches([&](int x, int y) { return fresh.At(x, y); }));
    EXPECT_TRUE(fresh.Matches([&](int x, int y) {
        bool inFrame = second.PtInRect(CPoint(x, y)) && !CRect(8, 8, 18, 15).PtInRect(CPoint(x, y));
        return inFrame ? kGreen : kWhite;
    }));
    // Different brushes: the old frame is erased with its own brush.
    CBrush other(RGB(255, 255, 0));  // white XOR yellow = blue
    moved.dc.DrawDragRect(&first, thick, &second, thick, &other, &solid);
    EXPECT_TRUE(moved.Matches([&](int x, int y) {
        bool inFrame = first.PtInRect(CPoint(x, y)) && !CRect(4, 5, 10, 7).PtInRect(CPoint(x, y));
        return inFrame ? kBlue : kWhite;
    }));
    // The clip is left open.
    EXPECT_TRUE(moved.dc.PtVisible(23, 23));
}

TEST(CDCDraw, TextOutDrawTextAndMeasurement)
{
    DibDC d(120, 40);
    d.dc.SetTextColor(kRed);
    d.dc.SetBkMode(TRANSPARENT);
    CString text(L"Wide text");
    EXPECT_TRUE(d.dc.TextOut(2, 2, text));
    CSize ext = d.dc.GetTextExtent(text);
    EXPECT_GT(ext.cx, 20);
    EXPECT_EQ(ext, d.dc.GetTextExtent(L"Wide text!", 9));
    int nRed = 0;
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 120; x++)
            if (d.At(x, y) == kRed)
            {
                nRed++;
                EXPECT_TRUE(Inside(x, y, 2, 2, 2 + ext.cx, 2 + ext.cy)) << x << "," << y;
            }
    EXPECT_GT(nRed, 10);

    // DrawText answers the height and, with DT_CALCRECT, sizes the rectangle without drawing.
    d.Fill(kWhite);
    CRect rc(0, 0, 200, 0);
    int nHeight = d.dc.DrawText(text, &rc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(ext.cy, nHeight);
    EXPECT_EQ(ext.cx, rc.Width());
    EXPECT_TRUE(d.Matches([](int, int) { return kWhite; }));
    CRect rcTwo(0, 0, 200, 0);
    EXPECT_EQ(2 * ext.cy, d.dc.DrawText(L"a\nb", -1, &rcTwo, DT_CALCRECT));

    // A modifiable copy is used for DT_MODIFYSTRING, so the caller's text stays as it was.
    CRect rcNarrow(0, 0, ext.cx / 2, ext.cy);
    d.dc.DrawText(text, &rcNarrow, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_STREQ(L"Wide text", (LPCTSTR)text);

    TEXTMETRIC tm = {};
    EXPECT_TRUE(d.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, ext.cy);
    CString face;
    EXPECT_GT(d.dc.GetTextFace(face), 0);
    EXPECT_FALSE(face.IsEmpty());
    int tabs[1] = {50};
    CSize tabbed = d.dc.GetTabbedTextExtent(L"a\tb", 3, 1, tabs);
    EXPECT_GT(tabbed.cx, 50);
}

TEST(CDCSelect, SelectObjectReturnsPreviousAndRestores)
{
    DibDC d(4, 4);
    HGDIOBJ hStockPen = ::GetStockObject(BLACK_PEN);
    CPen pen1(PS_SOLID, 1, kRed), pen2(PS_DOT, 1, kBlue);

    CPen* pOld = d.dc.SelectObject(&pen1);
    ASSERT_NE(nullptr, pOld);
    EXPECT_EQ(hStockPen, pOld->m_hObject);
    EXPECT_TRUE(pOld->IsKindOf(RUNTIME_CLASS(CPen)));
    EXPECT_EQ(&pen1, d.dc.SelectObject(&pen2));  // the permanent object, not a wrapper
    EXPECT_EQ(&pen2, d.dc.GetCurrentPen());
    EXPECT_EQ(&pen2, d.dc.SelectObject(pOld));
    EXPECT_EQ(hStockPen, ::GetCurrentObject(d.dc.m_hDC, OBJ_PEN));

    CBrush brush(kGreen);
    CBrush* pOldBrush = d.dc.SelectObject(&brush);
    EXPECT_EQ(::GetStockObject(WHITE_BRUSH), pOldBrush->m_hObject);
    CGdiObject* pStock = d.dc.SelectStockObject(NULL_BRUSH);
    EXPECT_EQ(&brush, pStock);
    EXPECT_EQ(::GetStockObject(NULL_BRUSH), d.dc.GetCurrentBrush()->m_hObject);
    CGdiObject* pGeneric = d.dc.SelectObject(static_cast<CGdiObject*>(pOldBrush));
    EXPECT_EQ(::GetStockObject(NULL_BRUSH), pGeneric->m_hObject);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(200, L"Arial", &d.dc));
    CFont* pOldFont = d.dc.SelectObject(&font);
    EXPECT_EQ(&font, d.dc.GetCurrentFont());
    d.dc.SelectObject(pOldFont);
    EXPECT_EQ(pOldFont, d.dc.GetCurrentFont());

    // Bitmaps: the DIB the fixture selected comes back, and goes in again.
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&d.dc, 2, 2);
    CBitmap* pOldBmp = d.dc.SelectObject(&bmp);
    EXPECT_EQ((HGDIOBJ)d.hBitmap, pOldBmp->m_hObject);
    EXPECT_EQ(&bmp, d.dc.GetCurrentBitmap());
    d.dc.SelectObject(pOldBmp);
    EXPECT_EQ((HGDIOBJ)d.hBitmap, ::GetCurrentObject(d.dc.m_hDC, OBJ_BITMAP));

    // A region selects the clip and answers its kind.
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 2, 2);
    EXPECT_EQ(SIMPLEREGION, d.dc.SelectObject(&rgn));
    EXPECT_FALSE(d.dc.PtVisible(3, 3));
    // Through the generic overload a region still clips, and there is no previous object.
    CRgn wider;
    wider.CreateRectRgn(0, 0, 4, 4);
    EXPECT_EQ(nullptr, d.dc.SelectObject(static_cast<CGdiObject*>(&wider)));
    EXPECT_TRUE(d.dc.PtVisible(3, 3));
}

TEST(CDCMapping, ViewportOriginAndConversions)
{
    DibDC d(40, 40);
    EXPECT_EQ(MM_TEXT, d.dc.SetMapMode(MM_TEXT));
    EXPECT_EQ(CPoint(0, 0), d.dc.SetViewportOrg(10, 20));
    EXPECT_EQ(CPoint(10, 20), d.dc.GetViewportOrg());
    EXPECT_EQ(CPoint(10, 20), d.dc.OffsetViewportOrg(1, 2));
    EXPECT_EQ(CPoint(11, 22), d.dc.GetViewportOrg());

    // Logical (0,0) lands at device (11,22).
    d.dc.FillSolidRect(0, 0, 2, 2, kRed);
    EXPECT_TRUE(d.Matches([](int x, int y) { return Inside(x, y, 11, 22, 13, 24) ? kRed : kWhite; }));

    CPoint pt(5, 7);
    d.dc.LPtoDP(&pt);
    EXPECT_EQ(CPoint(16, 29), pt);
    d.dc.DPtoLP(&pt);
    EXPECT_EQ(CPoint(5, 7), pt);

    // Anisotropic: two device pixels per logical unit, y upwards, window origin moved.
    EXPECT_EQ(MM_TEXT, d.dc.SetMapMode(MM_ANISOTROPIC));
    d.dc.SetWindowExt(1, 1);
    d.dc.SetViewportExt(2, -2);
    d.dc.SetWindowOrg(3, 0);
    EXPECT_EQ(CSize(2, -2), d.dc.GetViewportExt());
    EXPECT_EQ(CPoint(3, 0), d.dc.GetWindowOrg());
    CRect rc(3, 0, 8, -4);
    CRect rcOrig = rc;
    d.dc.LPtoDP(&rc);
    EXPECT_EQ(CRect(11, 22, 21, 30), rc);
    d.dc.DPtoLP(&rc);
    EXPECT_EQ(rcOrig, rc);
    CSize size(10, 6);
    d.dc.DPtoLP(&size);  // sizes scale by the extents and stay positive
    EXPECT_EQ(CSize(5, 3), size);
    d.dc.LPtoDP(&size);
    EXPECT_EQ(CSize(10, 6), size);
    POINT pts[2] = {{3, 0}, {4, -1}};
    d.dc.LPtoDP(pts, 2);
    EXPECT_EQ(CPoint(11, 22), CPoint(pts[0]));
    EXPECT_EQ(CPoint(13, 24), CPoint(pts[1]));
}

TEST(CDCMapping, HimetricConversions)
{
    DibDC d(4, 4);
    int dpiX = d.dc.GetDeviceCaps(LOGPIXELSX), dpiY = d.dc.GetDeviceCaps(LOGPIXELSY);
    CSize size(dpiX, dpiY);  // one logical inch
    d.dc.DPtoHIMETRIC(&size);
    EXPECT_EQ(CSize(2540, 2540), size);
    d.dc.HIMETRICtoDP(&size);
    EXPECT_EQ(CSize(dpiX, dpiY), size);

    // In a fixed mapping mode the conversion goes through MM_HIMETRIC and keeps the mode.
    // The trip goes through whole device pixels, so allow one pixel of rounding.
    d.dc.SetMapMode(MM_LOMETRIC);
    CSize himetric(2540, 1270);
    d.dc.HIMETRICtoLP(&himetric);
    EXPECT_NEAR(254, himetric.cx, 3);
    EXPECT_NEAR(127, himetric.cy, 3);
    EXPECT_EQ(MM_LOMETRIC, d.dc.GetMapMode());
    d.dc.LPtoHIMETRIC(&himetric);
    EXPECT_NEAR(2540, himetric.cx, 30);
    EXPECT_NEAR(1270, himetric.cy, 30);

    // Through a NULL DC the screen's logical inch is used.
    CDC* volatile pNull = nullptr;
    HDC hScreen = ::GetDC(nullptr);
    int screenDpi = ::GetDeviceCaps(hScreen, LOGPIXELSX);
    ::ReleaseDC(nullptr, hScreen);
    CSize screenInch(screenDpi, screenDpi);
    pNull->DPtoHIMETRIC(&screenInch);
    EXPECT_EQ(2540, screenInch.cx);
    pNull->HIMETRICtoDP(&screenInch);
    EXPECT_EQ(screenDpi, screenInch.cx);
}

TEST(CDCState, SaveRestoreAndAttributeSetters)
{
    DibDC d(4, 4);
    int nSaved = d.dc.SaveDC();
    EXPECT_GT(nSaved, 0);
    d.dc.SetTextColor(kRed);
    d.dc.SetBkMode(TRANSPARENT);
    d.dc.SetROP2(R2_XORPEN);
    d.dc.SetPolyFillMode(WINDING);
    d.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    d.dc.SetStretchBltMode(HALFTONE);
    EXPECT_EQ(kRed, d.dc.GetTextColor());
    EXPECT_EQ(TRANSPARENT, d.dc.GetBkMode());
    EXPECT_EQ(R2_XORPEN, d.dc.GetROP2());
    EXPECT_EQ(WINDING, d.dc.GetPolyFillMode());
    EXPECT_EQ((UINT)(TA_RIGHT | TA_BOTTOM), d.dc.GetTextAlign());
    EXPECT_EQ(HALFTONE, d.dc.GetStretchBltMode());
    EXPECT_TRUE(d.dc.RestoreDC(nSaved));
    EXPECT_EQ(RGB(0, 0, 0), d.dc.GetTextColor());
    EXPECT_EQ(OPAQUE, d.dc.GetBkMode());
    EXPECT_EQ(R2_COPYPEN, d.dc.GetROP2());
    EXPECT_EQ((UINT)TA_TOP, d.dc.GetTextAlign());

    EXPECT_EQ(CPoint(0, 0), d.dc.SetBrushOrg(3, 4));
    EXPECT_EQ(CPoint(3, 4), d.dc.GetBrushOrg());
    EXPECT_EQ(0, d.dc.SetTextCharacterExtra(2));
    EXPECT_EQ(2, d.dc.GetTextCharacterExtra());
    EXPECT_EQ(0u, d.dc.SetLayout(LAYOUT_RTL));
    EXPECT_EQ((DWORD)LAYOUT_RTL, d.dc.GetLayout());
}

// The output DC receives the drawing; the attribute DC answers measurements and queries; setters
// reach both. This is how a preview draws on the screen with a printer's layout.
TEST(CDCSplit, OutputAndAttributeDCs)
{
    DibDC out(100, 40), attr(100, 40);
    CFont bigFont;
    ASSERT_TRUE(bigFont.CreateFont(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
    HGDIOBJ hOldAttrFont = ::SelectObject(attr.dc.m_hDC, bigFont.m_hObject);

    CDC dc;
    dc.SetOutputDC(out.dc.m_hDC);
    dc.SetAttribDC(attr.dc.m_hDC);
    EXPECT_FALSE(dc.IsPrinting());
    dc.m_bPrinting = TRUE;
    EXPECT_TRUE(dc.IsPrinting());

    SIZE onAttr, onOut;
    ::GetTextExtentPoint32(attr.dc.m_hDC, L"Hello", 5, &onAttr);
    ::GetTextExtentPoint32(out.dc.m_hDC, L"Hello", 5, &onOut);
    ASSERT_NE(onAttr.cy, onOut.cy);
    EXPECT_EQ(CSize(onAttr), dc.GetTextExtent(L"Hello", 5));
    EXPECT_EQ(CSize(onOut), dc.GetOutputTextExtent(CString(L"Hello")));
    TEXTMETRIC tmAttr = {}, tmOut = {};
    dc.GetTextMetrics(&tmAttr);
    dc.GetOutputTextMetrics(&tmOut);
    EXPECT_EQ(onAttr.cy, tmAttr.tmHeight);
    EXPECT_EQ(onOut.cy, tmOut.tmHeight);

    // Queries read the attribute DC.
    ::SetMapMode(attr.dc.m_hDC, MM_TWIPS);
    EXPECT_EQ(MM_TWIPS, dc.GetMapMode());
    ::SetMapMode(attr.dc.m_hDC, MM_TEXT);

    // Setters go to both DCs.
    EXPECT_EQ(MM_TEXT, dc.SetMapMode(MM_LOMETRIC));
    EXPECT_EQ(MM_LOMETRIC, ::GetMapMode(out.dc.m_hDC));
    EXPECT_EQ(MM_LOMETRIC, ::GetMapMode(attr.dc.m_hDC));
    dc.SetMapMode(MM_TEXT);
    dc.SetTextColor(kBlue);
    dc.SetBkColor(kGreen);
    EXPECT_EQ(kBlue, ::GetTextColor(out.dc.m_hDC));
    EXPECT_EQ(kBlue, ::GetTextColor(attr.dc.m_hDC));
    EXPECT_EQ(kGreen, ::GetBkColor(out.dc.m_hDC));
    EXPECT_EQ(kGreen, ::GetBkColor(attr.dc.m_hDC));
    dc.SetViewportOrg(5, 6);
    POINT org;
    ::GetViewportOrgEx(out.dc.m_hDC, &org);
    EXPECT_EQ(CPoint(5, 6), CPoint(org));
    ::GetViewportOrgEx(attr.dc.m_hDC, &org);
    EXPECT_EQ(CPoint(5, 6), CPoint(org));
    dc.SetViewportOrg(0, 0);

    // Selecting a font reaches both; the answer is the attribute DC's previous font.
    CFont smallFont;
    smallFont.CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
    CFont* pPrev = dc.SelectObject(&smallFont);
    EXPECT_EQ(&bigFont, pPrev);
    EXPECT_EQ(smallFont.m_hObject, ::GetCurrentObject(out.dc.m_hDC, OBJ_FONT));
    EXPECT_EQ(smallFont.m_hObject, ::GetCurrentObject(attr.dc.m_hDC, OBJ_FONT));
    dc.SelectObject(pPrev);

    // A bitmap can be in one DC only: it goes to the output DC, whichever overload is used.
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&out.dc, 4, 4);
    CGdiObject* pOldBmp = dc.SelectObject(static_cast<CGdiObject*>(&bmp));
    ASSERT_NE(nullptr, pOldBmp);
    EXPECT_EQ((HGDIOBJ)out.hBitmap, pOldBmp->m_hObject);
    EXPECT_EQ((HGDIOBJ)attr.hBitmap, ::GetCurrentObject(attr.dc.m_hDC, OBJ_BITMAP));
    EXPECT_EQ(&bmp, dc.SelectObject(pOldBmp));
    EXPECT_EQ((HGDIOBJ)out.hBitmap, ::GetCurrentObject(out.dc.m_hDC, OBJ_BITMAP));

    // The current position follows lines drawn on the output DC.
    dc.MoveTo(1, 1);
    dc.LineTo(20, 1);
    EXPECT_EQ(CPoint(20, 1), dc.GetCurrentPosition());

    // Clipping applies to both.
    dc.IntersectClipRect(0, 0, 10, 10);
    EXPECT_FALSE(::PtVisible(attr.dc.m_hDC, 20, 20));
    EXPECT_FALSE(::PtVisible(out.dc.m_hDC, 20, 20));
    dc.SelectClipRgn(nullptr);

    // Saving both DCs can be undone only as "the latest", -1.
    EXPECT_EQ(-1, dc.SaveDC());
    dc.SetTextColor(kRed);
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(kBlue, ::GetTextColor(out.dc.m_hDC));
    EXPECT_EQ(kBlue, ::GetTextColor(attr.dc.m_hDC));

    // Drawing lands on the output DC only.
    out.Fill(kWhite);
    attr.Fill(kWhite);
    dc.FillSolidRect(0, 0, 5, 5, kRed);
    dc.TextOut(10, 10, L"Hello", 5);
    EXPECT_EQ(kRed, out.At(2, 2));
    EXPECT_TRUE(attr.Matches([](int, int) { return kWhite; }));

    // Releasing both leaves the DCs to their owners.
    dc.ReleaseOutputDC();
    dc.ReleaseAttribDC();
    EXPECT_EQ(nullptr, dc.m_hDC);
    EXPECT_EQ(nullptr, dc.m_hAttribDC);
    ::SelectObject(attr.dc.m_hDC, hOldAttrFont);
    EXPECT_EQ((DWORD)OBJ_MEMDC, ::GetObjectType(out.dc.m_hDC));
}

TEST(CDCHandles, NullSafeAccessorsAndAttach)
{
    CDC* volatile pNullDC = nullptr;
    EXPECT_EQ(nullptr, pNullDC->GetSafeHdc());
    EXPECT_EQ(nullptr, (HDC)*pNullDC);

    CDC empty;
    EXPECT_EQ(nullptr, empty.GetSafeHdc());
    EXPECT_FALSE(empty.DeleteDC());
    EXPECT_FALSE(empty.Attach(nullptr));

    HDC hDC = ::CreateCompatibleDC(nullptr);
    {
        CDC dc;
        ASSERT_TRUE(dc.Attach(hDC));
        EXPECT_EQ(hDC, dc.m_hAttribDC);
        EXPECT_EQ(&dc, CDC::FromHandle(hDC));  // attached objects are permanent
        AfxDeleteTempMaps();
        EXPECT_EQ(&dc, CDC::FromHandle(hDC));
        EXPECT_EQ(hDC, dc.Detach());
        EXPECT_EQ(nullptr, dc.m_hAttribDC);
    }
    // Detached: the destructor left it alone.
    EXPECT_EQ((DWORD)OBJ_MEMDC, ::GetObjectType(hDC));
    {
        CDC dc;
        dc.Attach(hDC);
    }
    // Attached: the destructor deleted it.
    EXPECT_EQ(0u, ::GetObjectType(hDC));
}

TEST(CDCHandles, TemporaryObjectsLeaveTheHandleAlive)
{
    HDC hDC = ::CreateCompatibleDC(nullptr);
    CDC* pTemp = CDC::FromHandle(hDC);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_EQ(hDC, pTemp->m_hDC);
    EXPECT_EQ(hDC, pTemp->m_hAttribDC);
    EXPECT_EQ(pTemp, CDC::FromHandle(hDC));
    EXPECT_EQ(nullptr, CDC::FromHandle(nullptr));
    pTemp->SetTextColor(kRed);
    pTemp->m_bPrinting = TRUE;  // marks this wrapper: a fresh one starts without it

    AfxDeleteTempMaps();
    EXPECT_EQ((DWORD)OBJ_MEMDC, ::GetObjectType(hDC));
    EXPECT_EQ(kRed, ::GetTextColor(hDC));

    // A fresh wrapper after the clean-up still answers for the handle; an attach wins over it.
    CDC* pAgain = CDC::FromHandle(hDC);
    ASSERT_NE(nullptr, pAgain);
    EXPECT_EQ(hDC, pAgain->m_hDC);
    EXPECT_FALSE(pAgain->m_bPrinting) << "the idle clean-up kept the old wrapper";
    CDC owner;
    owner.Attach(hDC);
    EXPECT_EQ(&owner, CDC::FromHandle(hDC));
    AfxDeleteTempMaps();
    EXPECT_EQ(hDC, owner.m_hDC);
    EXPECT_EQ((DWORD)OBJ_MEMDC, ::GetObjectType(hDC));
}

namespace
{
struct TestWindow
{
    HWND hWnd;
    CWnd wnd;
    TestWindow()
    {
        WNDCLASS wc = {};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = ::GetModuleHandle(nullptr);
        wc.lpszClassName = L"GdiTestWindow";
        ::RegisterClass(&wc);
        // Shown without activation: destroying an active window costs seconds under Wine.
        hWnd = ::CreateWindowEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"GdiTestWindow", L"", WS_POPUP, 0, 0, 60, 40,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
        wnd.Attach(hWnd);
    }
    ~TestWindow()
    {
        wnd.Detach();
        ::DestroyWindow(hWnd);
    }
};
} // namespace

TEST(CDCWindow, ClientWindowAndPaintDCs)
{
    TestWindow w;
    ASSERT_NE(nullptr, w.hWnd);
    {
        CClientDC dc(&w.wnd);
        ASSERT_NE(nullptr, dc.m_hDC);
        EXPECT_EQ(w.hWnd, ::WindowFromDC(dc.m_hDC));
        EXPECT_EQ(w.hWnd, dc.GetWindow()->GetSafeHwnd());
        CRect clip;
        dc.GetClipBox(&clip);
        EXPECT_EQ(CRect(0, 0, 60, 40), clip);
    }
    {
        CWindowDC dc(&w.wnd);
        EXPECT_EQ(w.hWnd, ::WindowFromDC(dc.m_hDC));
    }
    {
        CClientDC screen(nullptr);  // the screen
        ASSERT_NE(nullptr, screen.m_hDC);
        EXPECT_GT(screen.GetDeviceCaps(HORZRES), 0);
    }

    // A paint DC covers the invalid area and validates it when it goes.
    CRect dirty(5, 6, 20, 18);
    ::ValidateRect(w.hWnd, nullptr);
    ::InvalidateRect(w.hWnd, &dirty, FALSE);
    {
        CPaintDC dc(&w.wnd);
        ASSERT_NE(nullptr, dc.m_hDC);
        EXPECT_EQ(dirty, CRect(dc.m_ps.rcPaint));
    }
    EXPECT_FALSE(::GetUpdateRect(w.hWnd, nullptr, FALSE));
}
