// The drag cursors: both come from the toolkit through the resource manager, 32 x 32 with the hot
// spot at the arrow's tip, and only the copy cursor carries the plus.
#include "common/QKVResourceManager.h"

#include "QKVResource.h"

#include <gtest/gtest.h>

namespace
{
const COLORREF kGround = RGB(0, 128, 255);

// Draws the cursor into a 32-bit top-down DIB filled with kGround and reads pixels from it.
class CursorImage
{
public:
    explicit CursorImage(HCURSOR hCursor)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = 32;
        bmi.bmiHeader.biHeight = -32;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        m_hDC = ::CreateCompatibleDC(NULL);
        m_hBitmap = ::CreateDIBSection(m_hDC, &bmi, DIB_RGB_COLORS, (void**)&m_pBits, NULL, 0);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        HBRUSH hBrush = ::CreateSolidBrush(kGround);
        RECT rc = {0, 0, 32, 32};
        ::FillRect(m_hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
        m_bDrawn = ::DrawIconEx(m_hDC, 0, 0, hCursor, 32, 32, 0, NULL, DI_NORMAL) != FALSE;
    }
    ~CursorImage()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_hDC);
    }
    bool Drawn() const { return m_bDrawn; }
    COLORREF Pixel(int x, int y) const
    {
        DWORD dw = m_pBits[y * 32 + x];
        return RGB((dw >> 16) & 0xFF, (dw >> 8) & 0xFF, dw & 0xFF);
    }

private:
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    DWORD* m_pBits = nullptr;
    bool m_bDrawn = false;
};
}   // namespace

TEST(CalendarDragCursors, LoadWithTheirSizeAndHotSpot)
{
    struct
    {
        UINT nID;
        bool bCopy;
    } cases[] = {{QKV_IDC_CALENDAR_DRAGMOVE, false}, {QKV_IDC_CALENDAR_DRAGCOPY, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nID);
        HCURSOR hCursor = QKVGetResourceManager()->LoadCursor(c.nID);
        ASSERT_TRUE(hCursor != NULL);

        ICONINFO ii = {};
        ASSERT_TRUE(::GetIconInfo(hCursor, &ii));
        EXPECT_FALSE(ii.fIcon);
        EXPECT_EQ(0u, ii.xHotspot);
        EXPECT_EQ(0u, ii.yHotspot);
        // A cursor without a colour bitmap keeps its AND and XOR masks stacked in one bitmap.
        BITMAP bm = {};
        ASSERT_TRUE(::GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm));
        EXPECT_EQ(32, bm.bmWidth);
        EXPECT_EQ(32, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
        if (ii.hbmColor)
            ::DeleteObject(ii.hbmColor);
        if (ii.hbmMask)
            ::DeleteObject(ii.hbmMask);

        CursorImage image(hCursor);
        ASSERT_TRUE(image.Drawn());
        EXPECT_EQ(RGB(0, 0, 0), image.Pixel(0, 0));              // the tip at the hot spot
        EXPECT_EQ(RGB(255, 255, 255), image.Pixel(2, 5));        // the arrow's body
        EXPECT_EQ(kGround, image.Pixel(20, 4));                  // clear beside it
        EXPECT_EQ(RGB(255, 255, 255), image.Pixel(12, 22));      // the carried box
        EXPECT_EQ(c.bCopy ? RGB(0, 0, 0) : kGround, image.Pixel(24, 29));   // the plus, below the box
    }
}
