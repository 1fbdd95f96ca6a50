// Print preview of a two-page view: the frame swaps its view and bars for the preview; the pages are drawn
// into a 32-bit DIB section the way they will print (measured on the file printer, scaled to the screen); the
// zoom steps up to the printer's true size; closing brings everything back and ends printing once. The preview
// DC's text takes the place and the lines the printer gives it, not what the shrunken screen font would.
#include "shell_support.h"

#include <framework/Menu.h>
#include <framework/Preview.h>

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <test_printer.h>

using namespace shelltest;

namespace
{
// A 32-bit top-down DIB section selected into a memory DC.
class CDibCanvas
{
public:
    CDibCanvas(int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = cx;
        bi.bmiHeader.biHeight = -cy;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        m_dc.CreateCompatibleDC(NULL);
        m_hBitmap = ::CreateDIBSection(m_dc.m_hDC, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), NULL, 0);
        m_hOld = ::SelectObject(m_dc.m_hDC, m_hBitmap);
    }
    ~CDibCanvas()
    {
        ::SelectObject(m_dc.m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
    }
    COLORREF Pixel(int x, int y) const
    {
        ::GdiFlush();
        DWORD dw = m_pBits[y * m_cx + x];
        return RGB((dw >> 16) & 0xFF, (dw >> 8) & 0xFF, dw & 0xFF);
    }
    // The bounding box of the pixels of one colour (empty when there are none).
    CRect Find(COLORREF clr) const
    {
        CRect rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = 0; y < m_cy; y++) {
            for (int x = 0; x < m_cx; x++) {
                if (Pixel(x, y) == clr) {
                    rect.left = std::min((int)rect.left, x);
                    rect.top = std::min((int)rect.top, y);
                    rect.right = std::max((int)rect.right, x + 1);
                    rect.bottom = std::max((int)rect.bottom, y + 1);
                }
            }
        }
        return rect.left == INT_MAX ? CRect(0, 0, 0, 0) : rect;
    }

    CDC m_dc;

private:
    int m_cx, m_cy;
    DWORD* m_pBits = nullptr;
    HBITMAP m_hBitmap = NULL;
    HGDIOBJ m_hOld = NULL;
};

class PreviewTest : public SdiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dm_test::EnsureTestPrinter());
        SdiFixture::SetUp();
        SetClientSize(m_pFrame, 700, 500);
        m_pView->m_nPages = 2;
        m_hMenu = ::GetMenu(m_pFrame->m_hWnd);
        m_pFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
        m_pPreview = DYNAMIC_DOWNCAST(CPreviewView, m_pFrame->GetActiveView());
        ASSERT_NE(m_pPreview, nullptr);
    }

    // Draws the preview into a DIB of its client size.
    void Render(CDibCanvas& canvas) { m_pPreview->OnDraw(&canvas.m_dc); }
    CSize ClientSize()
    {
        CRect rect;
        m_pPreview->GetClientRect(&rect);
        return rect.Size();
    }

    // Where a block of the test view (left, top and size in 1/96 inch) lands on page nIndex of the screen.
    CRect ExpectedBlock(UINT nIndex, int x, int y)
    {
        CRect rectPage = m_pPreview->GetPageRect(nIndex);
        CSize sizePaper(m_pPreview->m_dcPrint.GetDeviceCaps(PHYSICALWIDTH),
                        m_pPreview->m_dcPrint.GetDeviceCaps(PHYSICALHEIGHT));
        int nDpi = m_pPreview->m_dcPrint.GetDeviceCaps(LOGPIXELSX);
        int nOffsetX = m_pPreview->m_dcPrint.GetDeviceCaps(PHYSICALOFFSETX);
        int nOffsetY = m_pPreview->m_dcPrint.GetDeviceCaps(PHYSICALOFFSETY);
        auto toScreenX = [&](int n96) {
            return rectPage.left + ::MulDiv(nOffsetX + ::MulDiv(n96, nDpi, 96), rectPage.Width(), sizePaper.cx);
        };
        auto toScreenY = [&](int n96) {
            return rectPage.top + ::MulDiv(nOffsetY + ::MulDiv(n96, nDpi, 96), rectPage.Height(), sizePaper.cy);
        };
        return CRect(toScreenX(x), toScreenY(y), toScreenX(x + 96), toScreenY(y + 48));
    }

    static void ExpectNear(const CRect& rectGot, const CRect& rectWanted)
    {
        EXPECT_NEAR(rectGot.left, rectWanted.left, 1);
        EXPECT_NEAR(rectGot.top, rectWanted.top, 1);
        EXPECT_NEAR(rectGot.right, rectWanted.right, 1);
        EXPECT_NEAR(rectGot.bottom, rectWanted.bottom, 1);
    }

    HMENU m_hMenu = NULL;
    CPreviewView* m_pPreview = nullptr;
};

TEST_F(PreviewTest, TheFrameShowsThePreviewInsteadOfItsViewAndBars)
{
    EXPECT_TRUE(m_pFrame->IsPreviewMode());
    EXPECT_EQ(m_pPreview->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_FALSE(m_pView->IsWindowVisible());
    EXPECT_FALSE(m_pFrame->m_wndLeftBar.IsWindowVisible());
    EXPECT_FALSE(m_pFrame->m_wndTopBar.IsWindowVisible());
    EXPECT_FALSE(m_pFrame->m_wndStatusBar.IsWindowVisible());
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), nullptr);
    CWnd* pToolBar = m_pFrame->GetDlgItem(AFX_IDW_PREVIEW_BAR);
    ASSERT_NE(pToolBar, nullptr);
    EXPECT_TRUE(pToolBar->IsWindowVisible());
    // The preview fills what the toolbar leaves.
    CRect rectClient;
    m_pFrame->GetClientRect(&rectClient);
    EXPECT_EQ(RectInParent(m_pPreview).top, RectInParent(pToolBar).bottom);
    EXPECT_EQ(RectInParent(m_pPreview).bottom, rectClient.bottom);
    EXPECT_EQ(m_pView->m_nBeginPrinting, 1);

    // The toolbar's buttons follow the preview: two pages shown, so no next page and "One Page" offered.
    m_app.RunIdle();
    CWnd* pNext = pToolBar->GetDlgItem(AFX_ID_PREVIEW_NEXT);
    CWnd* pNumPage = pToolBar->GetDlgItem(AFX_ID_PREVIEW_NUMPAGE);
    ASSERT_NE(pNext, nullptr);
    ASSERT_NE(pNumPage, nullptr);
    EXPECT_FALSE(pNext->IsWindowEnabled());
    CString strText;
    pNumPage->GetWindowText(strText);
    EXPECT_STREQ(strText, _T("&One Page"));

    // Closing brings the frame back and ends printing once.
    m_pFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
    EXPECT_FALSE(m_pFrame->IsPreviewMode());
    EXPECT_EQ(m_pFrame->GetActiveView(), m_pView);
    EXPECT_EQ(m_pView->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_TRUE(m_pView->IsWindowVisible());
    EXPECT_TRUE(m_pFrame->m_wndLeftBar.IsWindowVisible());
    EXPECT_TRUE(m_pFrame->m_wndStatusBar.IsWindowVisible());
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), m_hMenu);
    EXPECT_EQ(m_pFrame->GetDlgItem(AFX_IDW_PREVIEW_BAR), nullptr);
    EXPECT_EQ(RectInParent(m_pView), CRect(RectInParent(&m_pFrame->m_wndLeftBar).right,
                                           RectInParent(&m_pFrame->m_wndTopBar).bottom, 700, 500 - 22));
}

TEST_F(PreviewTest, BothPagesAreDrawnAsTheyWillPrintAndZoomToTrueSize)
{
    CSize size = ClientSize();
    ASSERT_EQ(m_pPreview->m_nPages, 2u);
    {
        CDibCanvas canvas(size.cx, size.cy);
        Render(canvas);
        // Two sheets side by side, the paper's shape.
        CRect rectPage1 = m_pPreview->GetPageRect(0);
        CRect rectPage2 = m_pPreview->GetPageRect(1);
        EXPECT_LT(rectPage1.right, rectPage2.left);
        EXPECT_NEAR(rectPage1.Height() * 2550, rectPage1.Width() * 3300, rectPage1.Height() * 2550 / 100);
        EXPECT_EQ(canvas.Pixel(rectPage1.left + 2, rectPage1.bottom - 3), RGB(255, 255, 255));

        // Page 1 has its red block, page 2 its blue one, where the printer would put them.
        CRect rectRed = canvas.Find(RGB(255, 0, 0));
        CRect rectBlue = canvas.Find(RGB(0, 0, 255));
        ExpectNear(rectRed, ExpectedBlock(0, 10, 10));
        ExpectNear(rectBlue, ExpectedBlock(1, 50, 50));
        EXPECT_TRUE(rectPage1.PtInRect(rectRed.CenterPoint()));
        EXPECT_TRUE(rectPage2.PtInRect(rectBlue.CenterPoint()));
    }
    // The preview measured on the printer: the drawing rectangle is the printer's page in 1/96 inch.
    EXPECT_EQ(m_pPreview->m_pPreviewInfo->m_rectDraw, CRect(0, 0, 768, 1008));

    // Zoomed in all the way: one page at its true size on this screen.
    m_pFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    EXPECT_EQ(m_pPreview->GetZoomState(), (UINT)CPreviewView::ZOOM_MIDDLE);
    m_pFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
    EXPECT_EQ(m_pPreview->GetZoomState(), (UINT)CPreviewView::ZOOM_IN);
    EXPECT_EQ(m_pPreview->m_nPages, 1u);
    HDC hdcScreen = ::GetDC(NULL);
    int nScreenDpi = ::GetDeviceCaps(hdcScreen, LOGPIXELSX);
    ::ReleaseDC(NULL, hdcScreen);
    EXPECT_EQ(m_pPreview->GetPageRect(0).Width(), ::MulDiv(2550, nScreenDpi, 300));
    {
        CDibCanvas canvas(size.cx, size.cy);
        Render(canvas);
        CRect rectRed = canvas.Find(RGB(255, 0, 0));
        EXPECT_NEAR(rectRed.Width(), nScreenDpi, 1);   // one inch is one inch
        ExpectNear(rectRed, ExpectedBlock(0, 10, 10));
        EXPECT_TRUE(canvas.Find(RGB(0, 0, 255)).IsRectEmpty());
    }

    // Back out: two pages again.
    m_pFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
    m_pFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
    EXPECT_EQ(m_pPreview->m_nPages, 2u);

    m_pFrame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
    EXPECT_EQ(m_pView->m_nBeginPrinting, 1);
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
}

TEST_F(PreviewTest, ClosingTheFrameClosesOnlyThePreview)
{
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(m_pFrame->m_hWnd));
    EXPECT_FALSE(m_pFrame->IsPreviewMode());
    EXPECT_EQ(m_pFrame->GetActiveView(), m_pView);
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
}

// The preview DC alone, over a white canvas at 60 pixels per inch (a page zoomed out to fit a window) and the
// test printer at 300, with the mapping and the 8-point font the calendar prints with (96 logical units per
// inch): drawn by the screen alone, that font comes out a fifth wider than the printer measures it.
class PreviewTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dm_test::EnsureTestPrinter());
        m_hPrinter = ::CreateDC(_T("WINSPOOL"), dm_test::TestPrinterName(), NULL, NULL);
        ASSERT_NE(m_hPrinter, nullptr);
        ASSERT_EQ(::GetDeviceCaps(m_hPrinter, LOGPIXELSX), 300);
        m_canvas.m_dc.FillSolidRect(0, 0, 510, 300, RGB(255, 255, 255));
        m_dc.SetAttribDC(m_hPrinter);
        m_dc.SetOutputDC(m_canvas.m_dc.m_hDC);
        m_dc.SetScaleRatio(CSize(1, 1), CSize(5, 5));
        m_dc.SetMapMode(MM_ANISOTROPIC);
        m_dc.SetWindowExt(96, 96);
        m_dc.SetViewportExt(300, 300);
        m_font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, _T("Tahoma"));
        m_pOldFont = m_dc.SelectObject(&m_font);
        m_dc.SetTextColor(RGB(0, 0, 0));
        m_dc.SetBkMode(TRANSPARENT);
    }
    void TearDown() override
    {
        if (m_hPrinter != NULL)
        {
            m_dc.SelectObject(m_pOldFont);
            m_dc.ReleaseOutputDC();
            m_dc.ReleaseAttribDC();
            ::DeleteDC(m_hPrinter);
        }
    }
    // Where a logical x lands on the canvas.
    int ScreenX(int x)
    {
        POINT pt = {x, 0};
        ::LPtoDP(m_canvas.m_dc.m_hDC, &pt, 1);
        return pt.x;
    }

    HDC m_hPrinter = NULL;
    CDibCanvas m_canvas{510, 300};
    CPreviewDC m_dc;
    CFont m_font;
    CFont* m_pOldFont = nullptr;
};

// A day header: the text drawn takes on the screen the width the printer measured for it, however it is put
// there. Drawn by the screen font alone it ran past that width, and the cell cut its last characters.
TEST_F(PreviewTextTest, TextTakesTheWidthThePrinterMeasured)
{
    const CString strText = _T("Monday, December 14");
    const int nWidth = m_dc.GetTextExtent(strText).cx;
    const int nHeight = m_dc.GetTextExtent(strText).cy;
    struct Case
    {
        const char* pszName;
        std::function<void(const CRect&)> draw;
    };
    const Case cases[] = {
        {"DrawText left", [&](const CRect& rc) { m_dc.DrawText(strText, CRect(rc), DT_SINGLELINE | DT_NOCLIP); }},
        {"DrawText right", [&](const CRect& rc) {
             CRect rcWide(rc.left - 200, rc.top, rc.right, rc.bottom);
             m_dc.DrawText(strText, rcWide, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
         }},
        {"DrawTextEx", [&](const CRect& rc) { m_dc.DrawTextEx(strText, CRect(rc), DT_SINGLELINE, NULL); }},
        {"TextOut", [&](const CRect& rc) { m_dc.TextOut(rc.left, rc.top, strText); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_canvas.m_dc.FillSolidRect(0, 0, 510, 300, RGB(255, 255, 255));
        // The ink may fall a pixel short of the text's box at either end (the letters' side bearings).
        CRect rect(230, 20, 230 + nWidth, 20 + nHeight);
        c.draw(rect);
        CRect rectInk = m_canvas.Find(RGB(0, 0, 0));
        ASSERT_FALSE(rectInk.IsRectEmpty());
        EXPECT_NEAR(rectInk.left, ScreenX(rect.left), 1);
        EXPECT_NEAR(rectInk.right, ScreenX(rect.right), 1);
    }
}

// Lines, breaks and ellipses are the printer's: what the preview reports for a text is what the paper gets.
TEST_F(PreviewTextTest, LayoutIsThePrintersLayout)
{
    struct Case
    {
        LPCTSTR pszText;
        UINT nFormat;
        int nWidth;
    };
    const Case cases[] = {
        {_T("Monday, December 14"), DT_SINGLELINE | DT_NOPREFIX, 400},
        {_T("Monday, December 14"), DT_WORDBREAK | DT_NOPREFIX, 100},
        {_T("Lunch with the team at the usual place"), DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX, 90},
        {_T("Lunch with  the team   at the usual place"), DT_WORDBREAK | DT_NOPREFIX, 90},
        {_T("Supercalifragilistic day"), DT_WORDBREAK | DT_NOPREFIX, 60},
        {_T("Supercalifragilistic day"), DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX, 60},
        {_T("First line\r\nSecond, longer line"), DT_NOPREFIX, 400},
        {_T("Save &As && close"), DT_SINGLELINE, 400},
        {_T(""), DT_SINGLELINE, 400},
        {_T(""), DT_WORDBREAK, 400},
        {_T("Wednesday, December 16"), DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, 80},
        {_T("Recurrence event - lunch"), DT_WORD_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX, 70},
        {_T("Recurrence event - lunch in town"), DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX, 70},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszText) + " " + std::to_string(c.nFormat).c_str());
        CRect rectPreview(10, 10, 10 + c.nWidth, 200);
        int nPreview = m_dc.DrawText(c.pszText, -1, rectPreview, c.nFormat | DT_CALCRECT);
        CRect rectPaper(10, 10, 10 + c.nWidth, 200);
        int nPaper = ::DrawText(m_hPrinter, c.pszText, -1, rectPaper, c.nFormat | DT_CALCRECT);
        EXPECT_EQ(nPreview, nPaper);
        EXPECT_EQ(rectPreview, rectPaper) << rectPreview.left << "," << rectPreview.top << "," << rectPreview.right
                                          << "," << rectPreview.bottom << " vs " << rectPaper.left << ","
                                          << rectPaper.top << "," << rectPaper.right << "," << rectPaper.bottom;
    }
}
} // namespace
