// GDI+ drawing: the loader (loaded while contexts live, reloaded after the last one, absent when Wine is
// told not to load it), colours, translucency and the alpha byte, opaque rectangles left to GDI, the
// ellipse's inset outline, gradients with flat ends, the same markup drawn without GDI+, one graphics
// object per paint, and the layer that shapes are drawn into and blended from, several at a time.
#include "common/QKVImageManager.h"
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupGdiPlusDeviceContext.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The test program also runs with GDI+ switched off in Wine (a second CTest run).
BOOL IsGdiPlusExpected()
{
    const char* pszOverrides = getenv("WINEDLLOVERRIDES");
    return pszOverrides == NULL || strstr(pszOverrides, "gdiplus=") == NULL;
}

DWORD RawPixel(const wndtest::Dib& dib, int x, int y)
{
    ::GdiFlush();
    return dib.pBits[y * dib.cx + x];
}
} // namespace

TEST(MarkupGdiPlus, LoaderFollowsTheContexts)
{
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    int nBefore = pLoader->GetReferenceCount();
    ASSERT_EQ(0, nBefore) << "no context outlives its test";
    {
        CMarkupFixture f;
        EXPECT_EQ(1, pLoader->GetReferenceCount());
        EXPECT_EQ(IsGdiPlusExpected(), pLoader->IsAvailable());
        CMarkupFixture g;
        EXPECT_EQ(2, pLoader->GetReferenceCount());
        // A paint leaves its layer to the loader, which frees it with GDI+.
        CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(0x80, RGB(255, 0, 0)));
        wndtest::Dib dib(8, 8);
        CQKVMarkupGdiPlusDeviceContext(dib.dc, dib.dc).FillRectangle(0, 0, 4, 4, red);
        EXPECT_EQ(pLoader->IsAvailable(), pLoader->m_spareLayer.pBitmap != NULL);
        if (pLoader->IsAvailable())
        {
            EXPECT_TRUE(pLoader->GetProc(CQKVMarkupGdiPlusLoader::procFillPath) != NULL);
            EXPECT_EQ(pLoader->GetProc(CQKVMarkupGdiPlusLoader::procFillPath), pLoader->m_procs[CQKVMarkupGdiPlusLoader::procFillPath]);
        }
    }
    EXPECT_EQ(0, pLoader->GetReferenceCount());
    EXPECT_FALSE(pLoader->IsAvailable());
    EXPECT_EQ(NULL, pLoader->m_hModule);
    EXPECT_EQ(NULL, pLoader->m_spareLayer.pBitmap);
    EXPECT_EQ(NULL, pLoader->m_procs[CQKVMarkupGdiPlusLoader::procFillPath]);
    // A new first context loads it again.
    CMarkupFixture again;
    EXPECT_EQ(IsGdiPlusExpected(), pLoader->IsAvailable());
    EXPECT_STREQ("GdipFillPath", CQKVMarkupGdiPlusLoader::GetProcName(CQKVMarkupGdiPlusLoader::procFillPath));
    EXPECT_STREQ("GdiplusStartup", CQKVMarkupGdiPlusLoader::GetProcName(0));
    EXPECT_EQ(NULL, CQKVMarkupGdiPlusLoader::GetProcName(CQKVMarkupGdiPlusLoader::procCount));
}

TEST(MarkupGdiPlus, ColoursAndBrushes)
{
    InitMarkupTypes();
    EXPECT_EQ(0x80FF0000u, CQKVMarkupGdiPlusDeviceContext::ToArgb(0x800000FF));
    EXPECT_EQ(0xFF123456u, CQKVMarkupGdiPlusDeviceContext::ToArgb(0xFF563412));
    CMarkupRef<CQKVMarkupSolidColorBrush> opaque(new CQKVMarkupSolidColorBrush(RGB(1, 2, 3)));
    CMarkupRef<CQKVMarkupSolidColorBrush> translucent(new CQKVMarkupSolidColorBrush(0x80, RGB(1, 2, 3)));
    CMarkupRef<CQKVMarkupSolidColorBrush> empty(new CQKVMarkupSolidColorBrush());
    CMarkupRef<CQKVMarkupLinearGradientBrush> gradient(new CQKVMarkupLinearGradientBrush());
    EXPECT_TRUE(CQKVMarkupGdiPlusDeviceContext::IsOpaqueBrush(NULL));
    EXPECT_TRUE(CQKVMarkupGdiPlusDeviceContext::IsOpaqueBrush(opaque));
    EXPECT_TRUE(CQKVMarkupGdiPlusDeviceContext::IsOpaqueBrush(empty));
    EXPECT_FALSE(CQKVMarkupGdiPlusDeviceContext::IsOpaqueBrush(translucent));
    EXPECT_FALSE(CQKVMarkupGdiPlusDeviceContext::IsOpaqueBrush(gradient));
    POINT points[] = {{5, 9}, {-3, 4}, {7, 1}};
    EXPECT_EQ("-3,1,7,9", RectText(CQKVMarkupGdiPlusDeviceContext::GetPointsBounds(points, 3)));
    EXPECT_EQ("2147483647,2147483647,-2147483647,-2147483647",
              RectText(CQKVMarkupGdiPlusDeviceContext::GetPointsBounds(points, 0)));
}

TEST(MarkupGdiPlus, PixelsWithAndWithoutGdiPlus)
{
    CMarkupFixture f;
    BOOL bGdiPlus = QKVGetMarkupGdiPlusLoader()->IsAvailable();
    ASSERT_EQ(IsGdiPlusExpected(), bGdiPlus);
    CQKVMarkupUIElement* pRoot = f.Parse(
        "<Canvas>"
        "<Border Width='20' Height='20' Background='#80FF0000'/>"
        "<Border Canvas.Left='20' Width='20' Height='20' Background='#FF0000'/>"
        "<Ellipse Canvas.Top='20' Width='100' Height='50' Stroke='#0000FF' StrokeThickness='4'/>"
        "<Border Canvas.Left='40' Width='100' Height='10'><Border.Background><LinearGradientBrush EndPoint='1,0'>"
        "<GradientStop Color='#000000' Offset='0.2'/><GradientStop Color='#FFFFFF' Offset='0.8'/>"
        "</LinearGradientBrush></Border.Background></Border>"
        "<Border Canvas.Left='100' Canvas.Top='20' Width='30' Height='30' BorderThickness='5' "
        "BorderBrush='#8000FF00'/>"
        "</Canvas>");
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    wndtest::Dib dib(150, 80);
    RECT rc = Rect(0, 0, 150, 80);
    QKVMarkupRenderElement(pRoot, dib.dc, &rc);
    SavePicture(dib, bGdiPlus ? "gdiplus" : "gdiplus_absent");

    // Translucent red over white blends through GDI+, which writes alpha too (half over none); GDI
    // draws it opaque and leaves alpha 0.
    EXPECT_EQ(bGdiPlus ? RGB(255, 127, 127) : RGB(255, 0, 0), dib.Pixel(10, 10));
    EXPECT_EQ(bGdiPlus ? 0x80u : 0u, RawPixel(dib, 10, 10) >> 24);
    // An opaque rectangle is GDI's either way: alpha stays 0.
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(30, 10));
    EXPECT_EQ(0u, RawPixel(dib, 30, 10) >> 24);

    // The ellipse's 4-pixel outline stays inside its 100 x 50 box: drawn at (2, 2), 96 x 46.
    int nTop = -1, nLeft = -1;
    for (int y = 20; y < 70 && nTop < 0; y++)
        if (dib.Pixel(50, y) != RGB(255, 255, 255))
            nTop = y - 20;
    for (int x = 0; x < 100 && nLeft < 0; x++)
        if (dib.Pixel(x, 45) != RGB(255, 255, 255))
            nLeft = x;
    EXPECT_GE(nTop, 0);
    EXPECT_LE(nTop, 1);
    EXPECT_GE(nLeft, 0);
    EXPECT_LE(nLeft, 1);
    for (int x = 0; bGdiPlus && x < 100; x++)
        EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(x, 70)) << x;   // nothing below the box (GDI's pen spills)
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(50, 20 + nTop));
    EXPECT_EQ(bGdiPlus ? 0xFFu : 0u, RawPixel(dib, 50, 20 + nTop) >> 24);
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(50, 45));   // not filled
    // No partly covered pixels under Wine's GDI+ either: every outline pixel is the stroke or white.
    for (int x = 0; x < 100; x++)
        for (int y = 20; y < 70; y++)
        {
            COLORREF clr = dib.Pixel(x, y);
            ASSERT_TRUE(clr == RGB(0, 0, 255) || clr == RGB(255, 255, 255)) << x << "," << y;
        }

    // The gradient is flat before its first stop and after its last; it rises in between.
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(40 + 5, 5));
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(40 + 18, 5));
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(40 + 85, 5));
    EXPECT_GT(GetRValue(dib.Pixel(40 + 60, 5)), GetRValue(dib.Pixel(40 + 40, 5)));

    // A translucent border: its strips do not overlap, so its corners are no darker than its sides.
    COLORREF clrSide = dib.Pixel(102, 35), clrCorner = dib.Pixel(102, 22);
    EXPECT_EQ(clrSide, clrCorner);
    EXPECT_EQ(bGdiPlus ? RGB(127, 255, 127) : RGB(0, 255, 0), clrSide);
}

namespace
{
typedef int(WINAPI* PFNCREATEFROMHDC)(HDC, QKVGpGraphics**);
typedef int(WINAPI* PFNGETIMAGEGRAPHICS)(QKVGpBitmap*, QKVGpGraphics**);
PFNCREATEFROMHDC g_pfnRealCreateFromHDC = NULL;
PFNGETIMAGEGRAPHICS g_pfnRealGetImageGraphics = NULL;
int g_nGraphicsMade = 0;

int WINAPI CountingCreateFromHDC(HDC hDC, QKVGpGraphics** ppGraphics)
{
    g_nGraphicsMade++;
    return g_pfnRealCreateFromHDC(hDC, ppGraphics);
}

int WINAPI CountingGetImageGraphics(QKVGpBitmap* pBitmap, QKVGpGraphics** ppGraphics)
{
    g_nGraphicsMade++;
    return g_pfnRealGetImageGraphics(pBitmap, ppGraphics);
}

// Counts the graphics objects made (on a DC or on a bitmap) while it lives.
class CGraphicsCounter
{
public:
    explicit CGraphicsCounter(CQKVMarkupGdiPlusLoader* pLoader) : m_pLoader(pLoader)
    {
        m_pfnSaved[0] = Hook(CQKVMarkupGdiPlusLoader::procCreateFromHDC, (FARPROC)&CountingCreateFromHDC);
        m_pfnSaved[1] = Hook(CQKVMarkupGdiPlusLoader::procGetImageGraphicsContext, (FARPROC)&CountingGetImageGraphics);
        g_pfnRealCreateFromHDC = reinterpret_cast<PFNCREATEFROMHDC>(reinterpret_cast<void (*)()>(m_pfnSaved[0]));
        g_pfnRealGetImageGraphics = reinterpret_cast<PFNGETIMAGEGRAPHICS>(reinterpret_cast<void (*)()>(m_pfnSaved[1]));
        g_nGraphicsMade = 0;
    }
    ~CGraphicsCounter()
    {
        m_pLoader->m_procs[CQKVMarkupGdiPlusLoader::procCreateFromHDC] = m_pfnSaved[0];
        m_pLoader->m_procs[CQKVMarkupGdiPlusLoader::procGetImageGraphicsContext] = m_pfnSaved[1];
    }

private:
    FARPROC Hook(int nProc, FARPROC pfn)
    {
        FARPROC pfnReal = m_pLoader->GetProc(nProc);
        m_pLoader->m_procs[nProc] = pfn;
        return pfnReal;
    }
    CQKVMarkupGdiPlusLoader* m_pLoader;
    FARPROC m_pfnSaved[2];
};
} // namespace

TEST(MarkupGdiPlus, OneGraphicsObjectPerPaint)
{
    // Each element draws at an origin of its own; the graphics object follows the origin instead of being
    // made again for every shape.
    CMarkupFixture f;
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    if (!pLoader->IsAvailable())
        GTEST_SKIP() << "GDI+ is not loaded in this run";
    std::string strText = "<WrapPanel>";
    for (int i = 0; i < 2000; i++)
        strText += i % 2 ? "<Ellipse Width='6' Height='6' Fill='#800000FF'/>" : "<Border Width='6' Height='6' Background='#80FF0000'/>";
    strText += "</WrapPanel>";
    CQKVMarkupUIElement* pRoot = f.Parse(strText.c_str());
    ASSERT_TRUE(pRoot != NULL) << f.Error();

    // Elements that clip what they draw, each within a border of its own.
    std::string strClipped = "<WrapPanel>";
    for (int i = 0; i < 200; i++)
        strClipped += "<Border ClipToBounds='True' Width='6' Height='6' Margin='0,0,4,0'><Ellipse Width='8' Height='8' Fill='#800000FF'/></Border>";
    strClipped += "</WrapPanel>";
    CQKVMarkupUIElement* pClipped = f.Parse(strClipped.c_str());
    ASSERT_TRUE(pClipped != NULL) << f.Error();

    CGraphicsCounter counter(pLoader);
    wndtest::Dib dib(600, 150);
    RECT rc = Rect(0, 0, 600, 150);
    QKVMarkupRenderElement(pRoot, dib.dc, &rc);
    int nFirstPaint = g_nGraphicsMade;
    // Every shape is there: the last row starts with a translucent red square over white.
    EXPECT_EQ(RGB(255, 127, 127), dib.Pixel(3, 3));
    EXPECT_EQ(RGB(255, 127, 127), dib.Pixel(600 / 6 * 6 - 9, 3)) << "the last square of the first row";
    // A clipped paint makes it again after the clip changes, not per shape.
    g_nGraphicsMade = 0;
    ::IntersectClipRect(dib.dc, 0, 0, 300, 150);
    QKVMarkupRenderElement(pRoot, dib.dc, &rc);
    int nClippedPaint = g_nGraphicsMade;
    // So does a paint in which every element changes the clip region.
    g_nGraphicsMade = 0;
    wndtest::Dib dibClipped(600, 150);
    QKVMarkupRenderElement(pClipped, dibClipped.dc, &rc);
    int nElementsClippedPaint = g_nGraphicsMade;
    EXPECT_EQ(RGB(127, 127, 255), dibClipped.Pixel(3, 3));
    EXPECT_EQ(RGB(255, 255, 255), dibClipped.Pixel(7, 3)) << "the ellipse is clipped to its border";
    // The layer's, and its scratch layer's, where the shapes repeat.
    EXPECT_EQ(2, nFirstPaint);
    EXPECT_TRUE(pLoader->m_spareLayer.pScratch != NULL);
    // The layer of the first paint, kept aside, serves the later ones.
    EXPECT_EQ(0, nClippedPaint);
    EXPECT_EQ(0, nElementsClippedPaint);
}

TEST(MarkupGdiPlus, LayerFollowsTheOriginClipAndShapeSize)
{
    // Shapes drawn into a layer of premultiplied pixels and blended onto the DC land where the DC's
    // origin puts them, only inside its clip region, whatever their size, and blend as on the DC.
    CMarkupFixture f;
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    if (!pLoader->IsAvailable())
        GTEST_SKIP() << "GDI+ is not loaded in this run";
    CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(0x80, RGB(255, 0, 0)));
    struct
    {
        int nMapMode;   // MM_ANISOTROPIC: 1:1 extents but not plain pixels, so GDI+ draws on the DC itself
        BOOL bWindow;   // a shown window's DC instead of a memory DC's 32-bit section
        BOOL bLayered;
    } cases[] = {{MM_TEXT, FALSE, TRUE}, {MM_ANISOTROPIC, FALSE, FALSE}, {MM_TEXT, TRUE, TRUE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        wndtest::Dib dib(200, 100);
        CWnd host;
        HDC hDC = dib.dc;
        if (c.bWindow)
        {
            ASSERT_TRUE(wndtest::CreateShownPopup(&host, CRect(100, 100, 300, 200)));
            wndtest::Pump(100);
            hDC = ::GetDC(host);
            RECT rcAll = {0, 0, 200, 100};
            ::FillRect(hDC, &rcAll, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        }
        int nSaved = ::SaveDC(hDC);
        ::SetMapMode(hDC, c.nMapMode);
        ::SetViewportOrgEx(hDC, 10, 5, NULL);
        ::IntersectClipRect(hDC, 0, 0, 150, 80);   // logical: device 10..160 x 5..85
        {
            CQKVMarkupGdiPlusDeviceContext dc(hDC, hDC);
            dc.FillRectangle(0, 0, 4, 4, red);          // a small shape first: the layer grows for the next
            POINT pt = {20, 10};
            dc.OffsetViewportOrg(pt);                   // device origin now (30, 15)
            dc.FillRectangle(-40, -20, 180, 90, red);   // far past the clip on every side
            EXPECT_EQ(c.bLayered, dc.IsLayered());
        }
        ::RestoreDC(hDC, nSaved);
        if (c.bWindow)
        {
            ::ReleaseDC(host, hDC);
            wndtest::CaptureWindow(host, dib);
            host.DestroyWindow();
        }
        EXPECT_EQ(RGB(255, 63, 63), dib.Pixel(10, 5)) << "the small square under the large one";
        EXPECT_EQ(RGB(255, 63, 63), dib.Pixel(13, 8));
        EXPECT_EQ(RGB(255, 127, 127), dib.Pixel(14, 9)) << "the large one alone";
        EXPECT_EQ(RGB(255, 127, 127), dib.Pixel(159, 84));
        if (!c.bWindow)
        {
            EXPECT_EQ(0x80u, dib.pBits[84 * dib.cx + 159] >> 24) << "alpha over alpha 0, as GDI+ writes it on a DC";
        }
        for (POINT pt : {POINT{9, 50}, POINT{160, 50}, POINT{80, 4}, POINT{80, 85}})
            EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y << " is outside the clip";
    }
}

namespace
{
// Top to bottom, each colour with its alpha.
CQKVMarkupLinearGradientBrush* VerticalGradient(BYTE bTop, COLORREF clrTop, BYTE bBottom, COLORREF clrBottom)
{
    CQKVMarkupLinearGradientBrush* pBrush = new CQKVMarkupLinearGradientBrush();
    pBrush->SetValue(CQKVMarkupLinearGradientBrush::m_pStartPointProperty, new CQKVMarkupPoint(0, 0));
    pBrush->SetValue(CQKVMarkupLinearGradientBrush::m_pEndPointProperty, new CQKVMarkupPoint(0, 1));
    for (int i = 0; i < 2; i++)
    {
        CQKVMarkupGradientStop* pStop = new CQKVMarkupGradientStop();
        pStop->SetValue(CQKVMarkupGradientStop::m_pColorProperty, new CQKVMarkupColor(i ? bBottom : bTop, i ? clrBottom : clrTop));
        pStop->SetValue(CQKVMarkupGradientStop::m_pOffsetProperty, new CQKVMarkupDouble(i));
        pBrush->GetGradientStops()->Add(pStop);
    }
    return pBrush;
}
} // namespace

namespace
{
// A white 32-bit section whose rows are stored bottom row first, in a memory DC.
struct CBottomUpSection
{
    HDC hdc;
    HBITMAP hBitmap;
    HGDIOBJ hOld;
    DWORD* pBits;
    CBottomUpSection(int cx, int cy)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = cx;
        bmi.bmiHeader.biHeight = cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, (void**)&pBits, NULL, 0);
        hdc = ::CreateCompatibleDC(NULL);
        hOld = ::SelectObject(hdc, hBitmap);
        RECT rc = {0, 0, cx, cy};
        ::SetBkColor(hdc, RGB(255, 255, 255));
        ::ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &rc, NULL, 0, NULL);
    }
    ~CBottomUpSection()
    {
        ::SelectObject(hdc, hOld);
        ::DeleteDC(hdc);
        ::DeleteObject(hBitmap);
    }
};
} // namespace

TEST(MarkupGdiPlus, ShapesBlendedTogetherGiveThePixelsOfGdiPlusOnTheDC)
{
    // Each scene is drawn twice: into the layer, where shapes wait to be blended several at a time, and
    // by GDI+ on the DC itself (a DC whose units are not plain pixels, at one to one). Every byte must
    // agree: translucent shapes over waiting ones, text and GDI fills between shapes, clip changes, the
    // DC handed out, and outlines far from the DC's origin. (A translucent outline over its own translucent
    // fill is composed in the layer first, as it always was, and rounds differently from GDI+ on the DC.)
    CMarkupFixture f;
    if (!QKVGetMarkupGdiPlusLoader()->IsAvailable())
        GTEST_SKIP() << "GDI+ is not loaded in this run";
    CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(0x80, RGB(255, 0, 0)));
    CMarkupRef<CQKVMarkupSolidColorBrush> green(new CQKVMarkupSolidColorBrush(0x60, RGB(0, 160, 0)));
    CMarkupRef<CQKVMarkupSolidColorBrush> navy(new CQKVMarkupSolidColorBrush(RGB(0, 0, 128)));
    CMarkupRef<CQKVMarkupSolidColorBrush> teal(new CQKVMarkupSolidColorBrush(RGB(0, 128, 128)));
    CMarkupRef<CQKVMarkupLinearGradientBrush> fade(VerticalGradient(0xFF, RGB(0xF4, 0xF8, 0xFF), 0xC0, RGB(0xD0, 0xE4, 0xF8)));
    typedef void (*PFNSCENE)(CQKVMarkupGdiPlusDeviceContext&, CQKVMarkupBrush* const*);
    struct
    {
        const char* pszName;
        PFNSCENE pfnDraw;
    } scenes[] = {
        {"translucent over translucent",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             dc.FillRectangle(0, 0, 40, 30, b[0]);
             dc.FillRectangle(20, 10, 70, 50, b[1]);
             dc.FillRectangle(30, 0, 50, 60, b[0]);
         }},
        {"opaque shapes over a translucent gradient, a translucent one over both",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             CQKVMarkupCornerRadius radius(5, 5, 5, 5);
             dc.FillRoundRectangle(2, 2, 110, 70, b[4], &radius);
             CQKVMarkupThickness one(1, 1, 1, 1);
             dc.DrawRoundRectangle(2, 2, 110, 70, b[2], &one, &radius);
             dc.DrawEllipse(6, 6, 16, 16, 1, b[2], b[3]);
             POINT triangle[] = {{10, 40}, {30, 20}, {50, 40}};
             dc.Polygon(triangle, 3, 1, b[2], b[3]);
             dc.DrawLine(60, 20, 90, 35, 2, b[2]);
             dc.DrawEllipse(40, 10, 80, 50, 3, b[2], b[0]);
         }},
        {"text between shapes",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             dc.FillRectangle(0, 0, 60, 20, b[0]);
             dc.FillRectangle(70, 0, 100, 20, b[1]);
             RECT rcText = {4, 2, 90, 18};
             dc.DrawString(L"Wyjg text", 9, &rcText);
             dc.FillRectangle(40, 8, 80, 30, b[1]);
         }},
        {"GDI fills and the DC handed out between shapes",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             dc.FillRectangle(0, 0, 50, 40, b[0]);
             dc.FillRectangle(60, 0, 90, 40, b[1]);
             dc.FillRectangle(20, 10, 70, 20, b[3]);   // opaque: GDI's
             dc.FillRectangle(30, 5, 40, 50, b[1]);
             HDC hDC = dc.GetDC();
             RECT rc = {10, 30, 80, 35};
             ::FillRect(hDC, &rc, (HBRUSH)::GetStockObject(BLACK_BRUSH));
             dc.ReleaseDC(hDC);
             dc.DrawEllipse(5, 25, 45, 45, 2, b[2], b[1]);
         }},
        {"a shape while the DC is handed out, GDI over it",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             HDC hDC = dc.GetDC();
             dc.FillRectangle(0, 0, 80, 40, b[4]);
             RECT rc = {0, 18, 80, 20};
             ::FillRect(hDC, &rc, (HBRUSH)::GetStockObject(BLACK_BRUSH));
             dc.ReleaseDC(hDC);
         }},
        {"clip changes between shapes",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             dc.FillRectangle(0, 0, 100, 20, b[0]);
             HRGN hSaved = dc.SaveClipRegion();
             RECT rcClip = {10, 10, 50, 50};
             dc.IntersectClipRect(&rcClip);
             dc.FillRectangle(0, 5, 100, 60, b[1]);
             dc.DrawEllipse(30, 30, 70, 70, 1, b[2], b[0]);
             dc.RestoreClipRegion(hSaved);
             dc.FillRectangle(40, 0, 60, 70, b[0]);
         }},
        {"a clip region that is not a rectangle",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             HDC hDC = dc.GetDC();
             HRGN hRgn = ::CreateRectRgn(20, 10, 60, 80), hFoot = ::CreateRectRgn(20, 60, 150, 80);
             ::CombineRgn(hRgn, hRgn, hFoot, RGN_OR);
             ::ExtSelectClipRgn(hDC, hRgn, RGN_AND);
             ::DeleteObject(hRgn);
             ::DeleteObject(hFoot);
             dc.ReleaseDC(hDC);
             dc.FillRectangle(0, 0, 160, 90, b[0]);
             dc.DrawEllipse(30, 20, 120, 90, 2, b[2], b[1]);
         }},
        {"outlines far from the origin",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b) {
             // The first shape falls in a clip box far from the DC's origin, where GDI+ places the
             // outline's points a little differently from near it.
             RECT rcClip = {60, 800, 200, 890};
             dc.IntersectClipRect(&rcClip);
             POINT ptStart = {44, 790};
             dc.OffsetViewportOrg(ptStart);
             for (int i = 0; i < 8; i++)
             {
                 POINT pt = {17, 11};
                 dc.OffsetViewportOrg(pt);
                 dc.DrawEllipse(0, 0, 10, 10, 1, b[2], b[3]);
             }
         }},
    };
    CQKVMarkupBrush* const brushes[] = {red, green, navy, teal, fade};
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE(scene.pszName);
        // Into a top-down section and a bottom-up one (rows stored the other way round), and on the DC.
        wndtest::Dib layered(220, 900), onDC(220, 900);
        CBottomUpSection upwards(220, 900);
        for (HDC hDC : {(HDC)layered.dc, upwards.hdc, (HDC)onDC.dc})
        {
            if (hDC == onDC.dc)
                ::SetMapMode(hDC, MM_ANISOTROPIC);   // extents stay 1:1
            ::SetViewportOrgEx(hDC, 13, 7, NULL);
            ::IntersectClipRect(hDC, -5, -3, 200, 890);
            CQKVMarkupGdiPlusDeviceContext dc(hDC, hDC);
            ::SetBkMode(hDC, TRANSPARENT);
            scene.pfnDraw(dc, brushes);
            EXPECT_EQ(hDC != onDC.dc, dc.IsLayered());
        }
        ::GdiFlush();
        int nDiffering = 0;
        for (int i = 0; i < 220 * 900; i++)
        {
            int x = i % 220, y = i / 220;
            DWORD upward = upwards.pBits[(899 - y) * 220 + x];
            if ((layered.pBits[i] != onDC.pBits[i] || upward != onDC.pBits[i]) && nDiffering++ < 5)
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << layered.pBits[i] << " in the layer ("
                              << upward << " over a bottom-up section), " << onDC.pBits[i] << " on the DC";
        }
        EXPECT_EQ(0, nDiffering);
        EXPECT_GT(layered.Count(0, 0, 220, 900, [](COLORREF c) { return c != RGB(255, 255, 255); }), 50)
            << "the scene drew";
    }
}

TEST(MarkupGdiPlus, ShapesWaitInTheLayerUntilSomethingElseDraws)
{
    // What is pending after each step: shapes apart, or opaque ones over others, gather; a translucent one
    // over them, text over them, a clip change and the end of the paint blend them. A layer given back
    // for the next paint is transparent.
    CMarkupFixture f;
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    if (!pLoader->IsAvailable())
        GTEST_SKIP() << "GDI+ is not loaded in this run";
    CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(0x80, RGB(255, 0, 0)));
    CMarkupRef<CQKVMarkupSolidColorBrush> navy(new CQKVMarkupSolidColorBrush(RGB(0, 0, 128)));
    wndtest::Dib dib(200, 100);
    ::SetViewportOrgEx(dib.dc, 10, 20, NULL);
    {
        CQKVMarkupGdiPlusDeviceContext dc(dib.dc, dib.dc);
        dc.FillRectangle(0, 0, 10, 10, red);
        EXPECT_EQ("10,20,20,30", RectText(dc.GetPendingRect()));
        dc.FillRectangle(30, 0, 40, 10, red);   // apart: both wait
        EXPECT_EQ("10,20,50,30", RectText(dc.GetPendingRect()));
        EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(15, 25)) << "not blended yet";
        dc.DrawEllipse(5, 5, 15, 15, 1, navy, navy);   // opaque over a waiting one: waits too
        EXPECT_EQ("10,20,50,36", RectText(dc.GetPendingRect()));
        dc.FillRectangle(8, 8, 12, 12, red);   // translucent over waiting ones: those are blended first
        EXPECT_EQ("18,28,22,32", RectText(dc.GetPendingRect()));
        EXPECT_EQ(RGB(255, 127, 127), dib.Pixel(11, 21));
        RECT rcFar = {100, 50, 150, 70};
        dc.DrawString(L"apart", 5, &rcFar);   // text elsewhere does not blend them
        EXPECT_EQ("18,28,22,32", RectText(dc.GetPendingRect()));
        RECT rcOver = {0, 0, 30, 16};
        dc.DrawString(L"over", 4, &rcOver);
        EXPECT_TRUE(::IsRectEmpty(&dc.GetPendingRect()));
        dc.FillRectangle(50, 0, 60, 10, red);
        RECT rcClip = {0, 0, 100, 100};
        dc.IntersectClipRect(&rcClip);
        EXPECT_TRUE(::IsRectEmpty(&dc.GetPendingRect()));
        dc.FillRectangle(70, 0, 80, 10, red);
    }
    EXPECT_EQ(RGB(255, 127, 127), dib.Pixel(85, 25)) << "blended at the end of the paint";
    ASSERT_TRUE(pLoader->m_spareLayer.pBits != NULL);
    ::GdiFlush();
    int nLeft = 0;
    for (int i = 0; i < pLoader->m_spareLayer.sz.cx * pLoader->m_spareLayer.sz.cy; i++)
        nLeft += pLoader->m_spareLayer.pBits[i] != 0;
    EXPECT_EQ(0, nLeft) << "pixels left in the layer kept for the next paint";
}

TEST(MarkupGdiPlus, LayerBlendsAsAlphaBlendDoes)
{
    // Where the DC holds a 32-bit section, the layer is blended into its pixels directly: every source
    // alpha, every premultiplied channel up to it, over every destination value, byte for byte as
    // ::AlphaBlend gives it (alpha included).
    HDC hdcSource = ::CreateCompatibleDC(NULL), hdcDest = ::CreateCompatibleDC(NULL);
    LPBYTE pSourceBits = NULL, pDestBits = NULL;
    HBITMAP hSource = Create32BitDIBSection(NULL, 256, 256, &pSourceBits);
    HBITMAP hDest = Create32BitDIBSection(NULL, 256, 256, &pDestBits);
    ASSERT_TRUE(hSource && hDest);
    HGDIOBJ hOldSource = ::SelectObject(hdcSource, hSource), hOldDest = ::SelectObject(hdcDest, hDest);
    DWORD* pSource = (DWORD*)pSourceBits;
    DWORD* pDest = (DWORD*)pDestBits;
    std::vector<DWORD> expected(256 * 256), source(256 * 256);
    int nDiffering = 0;
    for (DWORD a = 0; a < 256; a++)
    {
        // Row s, column d: each channel its own mix of s (at most a) and d.
        for (DWORD s = 0; s < 256; s++)
            for (DWORD d = 0; d < 256; d++)
            {
                DWORD sv = std::min(s, a);
                source[s * 256 + d] = pSource[s * 256 + d] = (a << 24) | (sv << 16) | ((a - sv) << 8) | (sv / 2);
                pDest[s * 256 + d] = (d << 24) | (d << 16) | ((255 - d) << 8) | ((d * 7) & 0xFF);
            }
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::GdiFlush();
        ::AlphaBlend(hdcDest, 0, 0, 256, 256, hdcSource, 0, 0, 256, 256, blend);
        ::GdiFlush();
        memcpy(expected.data(), pDest, 256 * 256 * 4);
        for (DWORD s = 0; s < 256; s++)
            for (DWORD d = 0; d < 256; d++)
                pDest[s * 256 + d] = (d << 24) | (d << 16) | ((255 - d) << 8) | ((d * 7) & 0xFF);
        CQKVMarkupGdiPlusDeviceContext::BlendRow(source.data(), pDest, 256 * 256);
        for (int i = 0; i < 256 * 256; i++)
            if (pDest[i] != expected[i] && nDiffering++ < 5)
                ADD_FAILURE() << "alpha " << a << ", source " << std::hex << source[i] << ": " << pDest[i]
                              << " against " << expected[i];
    }
    EXPECT_EQ(0, nDiffering);
    ::SelectObject(hdcSource, hOldSource);
    ::SelectObject(hdcDest, hOldDest);
    ::DeleteDC(hdcSource);
    ::DeleteDC(hdcDest);
    ::DeleteObject(hSource);
    ::DeleteObject(hDest);
}

TEST(MarkupGdiPlus, GradientBetweenTwoEndStopsAsWithMoreStops)
{
    // A gradient of two stops at 0 and 1 is filled with the brush's own two colours, one with more stops
    // through a blend of them: a third stop repeating the last changes nothing, so both give one picture.
    CMarkupFixture f;
    if (!QKVGetMarkupGdiPlusLoader()->IsAvailable())
        GTEST_SKIP() << "GDI+ is not loaded in this run";
    struct
    {
        BYTE bFrom;
        COLORREF clrFrom;
        BYTE bTo;
        COLORREF clrTo;
        double x, y;   // the end point; the start is the top-left corner
    } cases[] = {{0xFF, RGB(0xF4, 0xF8, 0xFF), 0xC0, RGB(0xD0, 0xE4, 0xF8), 0, 1},
                 {0xFF, RGB(0, 0, 0), 0xFF, RGB(255, 255, 255), 1, 0},
                 {0x80, RGB(255, 0, 0), 0x20, RGB(0, 0, 255), 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        wndtest::Dib two(120, 80), three(120, 80);
        for (wndtest::Dib* pDib : {&two, &three})
        {
            CMarkupRef<CQKVMarkupLinearGradientBrush> brush(new CQKVMarkupLinearGradientBrush());
            brush->SetValue(CQKVMarkupLinearGradientBrush::m_pEndPointProperty, new CQKVMarkupPoint(c.x, c.y));
            for (int i = 0; i < (pDib == &two ? 2 : 3); i++)
            {
                CQKVMarkupGradientStop* pStop = new CQKVMarkupGradientStop();
                pStop->SetValue(CQKVMarkupGradientStop::m_pColorProperty,
                                i ? new CQKVMarkupColor(c.bTo, c.clrTo) : new CQKVMarkupColor(c.bFrom, c.clrFrom));
                pStop->SetValue(CQKVMarkupGradientStop::m_pOffsetProperty, new CQKVMarkupDouble(i ? 1 : 0));
                brush->GetGradientStops()->Add(pStop);
            }
            CQKVMarkupGdiPlusDeviceContext dc(pDib->dc, pDib->dc);
            dc.FillRectangle(5, 5, 115, 75, brush);
            CQKVMarkupCornerRadius radius(6, 6, 6, 6);
            dc.FillRoundRectangle(20, 20, 100, 60, brush, &radius);
        }
        ::GdiFlush();
        EXPECT_EQ(0, memcmp(two.pBits, three.pBits, 120 * 80 * 4));
        EXPECT_NE(two.pBits[10 * 120 + 10], two.pBits[70 * 120 + 110]) << "a gradient";
    }
}

namespace
{
// A path of one figure: a triangle with a side curved towards (fControlX, 12); the same bounds whatever it is.
CQKVMarkupPathGeometry* CurvedTriangle(float fControlX)
{
    CQKVMarkupPathBuilder builder;
    builder.BeginFigure(0.5f, 0.5f);
    builder.AddLine(12.5f, 5);
    builder.AddCurveTo(fControlX, 12, 0.5f, 10.5f);
    builder.CloseFigure();
    return builder.CreateGeometry();
}
} // namespace

TEST(MarkupGdiPlus, RepeatedShapesCopiedFromTilesGiveGdiPlusPixels)
{
    // Each scene draws its shapes again and again at other origins: near the bitmap's corner, one pixel
    // apart (odd and even), across and beyond powers of two, far from the corner, cut by a clip. Drawn with
    // repeats copied from tiles, and with every shape drawn by GDI+, every byte must agree; and repeats
    // must have been copied. The last scenes draw shapes that differ in one value each (a colour, a
    // gradient stop, its end point, a width, a point half a pixel away) in turns: a key that missed that
    // value would copy the other's pixels.
    CMarkupFixture f;
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    if (!pLoader->IsAvailable())
        GTEST_SKIP() << "GDI+ is not loaded in this run";
    CMarkupRef<CQKVMarkupSolidColorBrush> red(new CQKVMarkupSolidColorBrush(0x80, RGB(255, 0, 0)));
    CMarkupRef<CQKVMarkupSolidColorBrush> green(new CQKVMarkupSolidColorBrush(0x80, RGB(0, 160, 0)));
    CMarkupRef<CQKVMarkupSolidColorBrush> navy(new CQKVMarkupSolidColorBrush(RGB(0, 0, 128)));
    CMarkupRef<CQKVMarkupSolidColorBrush> teal(new CQKVMarkupSolidColorBrush(RGB(0, 128, 128)));
    CMarkupRef<CQKVMarkupLinearGradientBrush> fade(VerticalGradient(0xFF, RGB(0xF4, 0xF8, 0xFF), 0xC0, RGB(0xD0, 0xE4, 0xF8)));
    CMarkupRef<CQKVMarkupLinearGradientBrush> fadeOther(VerticalGradient(0xFF, RGB(0xF4, 0xF8, 0xFF), 0xC0, RGB(0xD0, 0xE4, 0xF0)));
    CMarkupRef<CQKVMarkupLinearGradientBrush> fadeAcross(VerticalGradient(0xFF, RGB(0xF4, 0xF8, 0xFF), 0xC0, RGB(0xD0, 0xE4, 0xF8)));
    fadeAcross->SetValue(CQKVMarkupLinearGradientBrush::m_pEndPointProperty, new CQKVMarkupPoint(1, 1));
    CMarkupRef<CQKVMarkupPathGeometry> path(CurvedTriangle(6)), pathMoved(CurvedTriangle(9.3f));
    typedef void (*PFNSHAPE)(CQKVMarkupGdiPlusDeviceContext&, CQKVMarkupBrush* const*, const CQKVMarkupPathGeometry* const*);
    struct
    {
        const char* pszName;
        PFNSHAPE pfnDraw;
    } scenes[] = {
        {"gradient card with its border",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b, const CQKVMarkupPathGeometry* const*) {
             CQKVMarkupCornerRadius radius(5, 5, 5, 5);
             CQKVMarkupThickness one(1, 1, 1, 1);
             dc.FillRoundRectangle(0, 0, 90, 60, b[4], &radius);
             dc.DrawRoundRectangle(0, 0, 90, 60, b[2], &one, &radius);
         }},
        {"translucent rectangle and frame",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b, const CQKVMarkupPathGeometry* const*) {
             dc.FillRectangle(0, 0, 30, 20, b[0]);
             CQKVMarkupThickness frame(1, 2, 3, 1);
             dc.DrawRectangle(40, 0, 70, 20, b[4], &frame);
         }},
        {"ellipse outlines, filled and not",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b, const CQKVMarkupPathGeometry* const*) {
             dc.DrawEllipse(0, 0, 10, 10, 1, b[2], NULL);
             dc.DrawEllipse(14, 0, 24, 10, 1, b[2], b[3]);
             dc.DrawEllipse(28, 0, 45, 13, 2, b[0], b[1]);
         }},
        {"lines, polyline, polygon and path",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b, const CQKVMarkupPathGeometry* const* p) {
             dc.DrawLine(0, 0, 12, 6, 2, b[2]);
             dc.DrawLine(0, 10, 12, 10, 1, b[0]);
             POINT zigzag[] = {{20, 0}, {25, 8}, {30, 0}, {35, 8}};
             dc.Polyline(zigzag, 4, 1, b[3]);
             POINT triangle[] = {{40, 6}, {46, 0}, {52, 6}};
             dc.Polygon(triangle, 3, 1, b[2], b[3]);
             dc.DrawPath(p[0], 1, b[2], b[0]);
         }},
        {"cut by a clip",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b, const CQKVMarkupPathGeometry* const*) {
             HRGN hSaved = dc.SaveClipRegion();
             RECT rcClip = {7, 5, 40, 200};
             dc.IntersectClipRect(&rcClip);
             CQKVMarkupCornerRadius radius(5, 5, 5, 5);
             dc.FillRoundRectangle(0, 0, 60, 30, b[4], &radius);
             dc.DrawEllipse(2, 2, 14, 14, 1, b[2], b[3]);
             dc.RestoreClipRegion(hSaved);
         }},
        {"colours, gradient stops and end points in turns",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b, const CQKVMarkupPathGeometry* const*) {
             // The same shape with another brush, each 40 pixels below the one before.
             CQKVMarkupCornerRadius radius(4, 4, 4, 4);
             for (int i = 0; i < 5; i++)
             {
                 static const int c_brushes[] = {4, 5, 6, 0, 1};
                 dc.FillRoundRectangle(0, 0, 40, 30, b[c_brushes[i]], &radius);
                 dc.DrawEllipse(50, 0, 62, 12, 1, b[c_brushes[i]], NULL);
                 dc.OffsetViewportOrg(POINT{0, 40});
             }
             dc.OffsetViewportOrg(POINT{0, -200});
         }},
        {"widths and points in turns",
         [](CQKVMarkupGdiPlusDeviceContext& dc, CQKVMarkupBrush* const* b, const CQKVMarkupPathGeometry* const* p) {
             dc.DrawEllipse(0, 0, 16, 16, 1, b[2], NULL);
             dc.DrawPath(p[0], 0, NULL, b[3]);
             dc.DrawLine(20, 0, 32, 6, 2, b[2]);
             dc.OffsetViewportOrg(POINT{0, 30});
             dc.DrawEllipse(0, 0, 16, 16, 2, b[2], NULL);
             dc.DrawPath(p[1], 0, NULL, b[3]);
             dc.DrawLine(20, 0, 32, 6, 3, b[2]);
             dc.OffsetViewportOrg(POINT{0, -30});
         }},
    };
    CQKVMarkupBrush* const brushes[] = {red, green, navy, teal, fade, fadeOther, fadeAcross};
    const CQKVMarkupPathGeometry* const paths[] = {path, pathMoved};
    // Origins near the corner, odd and even, across 256 and 512, and beyond 1024; three each where the
    // shapes stay between the same powers of two.
    const POINT origins[] = {{0, 0},     {2, 3},     {3, 3},     {2, 4},     {131, 70},   {250, 250},
                             {251, 251}, {256, 300}, {300, 300}, {257, 400}, {301, 301}, {310, 330},
                             {500, 500}, {600, 600}, {520, 700}, {601, 641}, {521, 1030}, {640, 1101},
                             {660, 900}, {3, 3}};
    const int cx = 760, cy = 1240;
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE(scene.pszName);
        wndtest::Dib copied(cx, cy), drawn(cx, cy);
        int nCopied = 0;
        for (wndtest::Dib* pDib : {&copied, &drawn})
        {
            pLoader->DestroyLayer(&pLoader->m_spareLayer);
            pLoader->m_bNoShapeTiles = pDib == &drawn;
            {
                CQKVMarkupGdiPlusDeviceContext dc(pDib->dc, pDib->dc);
                // A layer over the whole bitmap from the start, whatever the scene's clip.
                dc.FillRectangle(cx - 2, cy - 2, cx, cy, brushes[0]);
                for (POINT pt : origins)
                {
                    dc.OffsetViewportOrg(pt);
                    scene.pfnDraw(dc, brushes, paths);
                    dc.OffsetViewportOrg(POINT{-pt.x, -pt.y});
                    // A clip change between repeats blends what waits.
                    RECT rcAll = {-100, -100, cx + 100, cy + 100};
                    dc.IntersectClipRect(&rcAll);
                }
            }
            if (pDib == &copied && pLoader->m_spareLayer.pShapes)
            {
                nCopied = pLoader->m_spareLayer.pShapes->m_nCopied;
                // The scratch layer is left transparent.
                ASSERT_TRUE(pLoader->m_spareLayer.pScratch != NULL);
                const CQKVMarkupGdiPlusLayer& scratch = *pLoader->m_spareLayer.pScratch;
                int nLeft = 0;
                for (int i = 0; i < scratch.sz.cx * scratch.sz.cy; i++)
                    nLeft += scratch.pBits[i] != 0;
                EXPECT_EQ(0, nLeft) << "pixels left in the scratch layer";
            }
        }
        pLoader->m_bNoShapeTiles = FALSE;
        ::GdiFlush();
        int nDiffering = 0;
        for (int i = 0; i < cx * cy; i++)
        {
            if (copied.pBits[i] != drawn.pBits[i] && nDiffering++ < 5)
                ADD_FAILURE() << "at " << i % cx << "," << i / cx << ": " << std::hex << copied.pBits[i]
                              << " with copies, " << drawn.pBits[i] << " drawn";
        }
        EXPECT_EQ(0, nDiffering);
        EXPECT_GE(nCopied, 8) << "repeats were copied";
        EXPECT_GT(drawn.Count(0, 0, cx, cy, [](COLORREF c) { return c != RGB(255, 255, 255); }), 500)
            << "the scene drew";
    }
}

TEST(MarkupGdiPlus, ShapeTilesStayWithinTheirBounds)
{
    // Entries and pixel bytes never pass the cache's bounds: the least recently used go first, and a tile
    // used again stays.
    CQKVMarkupGdiPlusShapeCache cache;
    const int cx = 256, cy = 256;   // 256 KB a tile
    std::vector<DWORD> layer((size_t)cx * cy, 0xFF102030);
    RECT rc = {0, 0, cx, cy};
    const int nFit = CQKVMarkupGdiPlusShapeCache::c_cbMaxPixels / (cx * cy * 4);
    for (int i = 0; i < nFit * 3; i++)
    {
        std::string strKey = "tile" + std::to_string(i);
        ASSERT_TRUE(cache.Store(strKey, cache.Add(strKey), layer.data(), cx, cy, rc, TRUE));
        ASSERT_TRUE(cache.Find("tile0") != NULL) << "used at every step, kept (step " << i << ")";
        EXPECT_LE(cache.GetPixelBytes(), (size_t)CQKVMarkupGdiPlusShapeCache::c_cbMaxPixels);
    }
    EXPECT_EQ((size_t)nFit * cx * cy * 4, cache.GetPixelBytes());
    EXPECT_TRUE(cache.Find("tile1") == NULL) << "the least recently used went";
    EXPECT_TRUE(cache.Find("tile" + std::to_string(nFit * 3 - 1)) != NULL);
    for (int i = 0; i < CQKVMarkupGdiPlusShapeCache::c_nMaxEntries * 2; i++)
    {
        cache.Add("seen" + std::to_string(i));
        EXPECT_LE(cache.GetCount(), (int)CQKVMarkupGdiPlusShapeCache::c_nMaxEntries);
    }
    EXPECT_TRUE(cache.Find("seen" + std::to_string(CQKVMarkupGdiPlusShapeCache::c_nMaxEntries * 2 - 1)) != NULL);
}

TEST(MarkupGdiPlus, TilesCopyOnlyWhereGdiPlusWouldGiveTheirPixels)
{
    // A tile's opaque pixels of an opaque shape replace what lies under them; any other pixel it drew goes
    // only onto a transparent one (over anything else GDI+ would blend it, so the shape is drawn instead);
    // where it drew nothing, the layer keeps its pixel.
    const DWORD c_clear = 0, c_under = 0xFF336699, c_opaque = 0xFF102030, c_half = 0x80400000;
    struct
    {
        BOOL bOpaqueShape;
        DWORD tilePixel, layerPixel;
        BOOL bCopies;
        DWORD result;
    } cases[] = {
        {TRUE, c_opaque, c_under, TRUE, c_opaque},    {TRUE, c_opaque, c_clear, TRUE, c_opaque},
        {TRUE, c_clear, c_under, TRUE, c_under},      {TRUE, c_half, c_clear, TRUE, c_half},
        {TRUE, c_half, c_under, FALSE, 0},            {FALSE, c_opaque, c_under, FALSE, 0},
        {FALSE, c_opaque, c_clear, TRUE, c_opaque},   {FALSE, c_half, c_clear, TRUE, c_half},
        {FALSE, c_clear, c_under, TRUE, c_under},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        // A 3 x 2 layer (rows bottom-up); the tile covers its right two columns of the top row, the
        // pixel tried at its left, an opaque one over a transparent pixel at its right.
        std::vector<DWORD> layer(6, 0xFF999999);
        layer[3 + 1] = c.layerPixel;
        layer[3 + 2] = c_clear;
        CQKVMarkupGdiPlusShapeCache cache;
        std::vector<DWORD> source(6, 0);
        source[3 + 1] = c.tilePixel;
        source[3 + 2] = c_opaque;
        RECT rc = {1, 0, 3, 1};
        CQKVMarkupGdiPlusShapeCache::CTile* pTile = cache.Add("shape");
        ASSERT_TRUE(cache.Store("shape", pTile, source.data(), 3, 2, rc, c.bOpaqueShape));
        EXPECT_EQ(c.bCopies, CQKVMarkupGdiPlusShapeCache::CanCopy(*pTile, layer.data(), 3, 2, rc));
        if (!c.bCopies)
            continue;
        CQKVMarkupGdiPlusShapeCache::Copy(*pTile, layer.data(), 3, 2, rc);
        EXPECT_EQ(c.result, layer[3 + 1]);
        EXPECT_EQ(c_opaque, layer[3 + 2]);
        EXPECT_EQ(0xFF999999, layer[3]) << "outside the tile";
        EXPECT_EQ(0xFF999999, layer[1]) << "the row below";
    }
}
