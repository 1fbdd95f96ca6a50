// GDI+ drawing: the loader (loaded while contexts live, reloaded after the last one, absent when Wine is
// told not to load it), colours, translucency and the alpha byte, opaque rectangles left to GDI, the
// ellipse's inset outline, gradients with flat ends, the same markup drawn without GDI+, one graphics
// object per paint, and the layer that shapes are drawn into and blended from.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupGdiPlusDeviceContext.h"
#include "markup_test_support.h"

#include <cstdlib>
#include <cstring>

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
        if (pLoader->IsAvailable())
        {
            EXPECT_TRUE(pLoader->GetProc(CQKVMarkupGdiPlusLoader::procFillPath) != NULL);
            EXPECT_EQ(pLoader->GetProc(CQKVMarkupGdiPlusLoader::procFillPath), pLoader->m_procs[CQKVMarkupGdiPlusLoader::procFillPath]);
        }
    }
    EXPECT_EQ(0, pLoader->GetReferenceCount());
    EXPECT_FALSE(pLoader->IsAvailable());
    EXPECT_EQ(NULL, pLoader->m_hModule);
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
    EXPECT_EQ(1, nFirstPaint);
    EXPECT_LE(nClippedPaint, 2);
    EXPECT_EQ(1, nElementsClippedPaint);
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
