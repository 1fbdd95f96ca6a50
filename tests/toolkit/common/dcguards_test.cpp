// Scoped DC guards: what each selects, and that the DC is exactly as before once the guard is gone.
#include "common/QKVDCGuards.h"

#include <framework/Wnd.h>

#include "window_test_support.h"

#include <gtest/gtest.h>

namespace
{
using wndtest::Dib;

// Returns (COLORREF)-1 when the handle cannot be read as a pen. RGB() leaves the top byte zero and
// so cannot produce that value, which means a failed query cannot pass for an expected colour.
COLORREF PenColor(HGDIOBJ hPen)
{
    LOGPEN lp;
    return ::GetObjectW(hPen, sizeof(lp), &lp) ? lp.lopnColor : (COLORREF)-1;
}

COLORREF BrushColor(HGDIOBJ hBrush)
{
    LOGBRUSH lb;
    return ::GetObjectW(hBrush, sizeof(lb), &lb) ? lb.lbColor : (COLORREF)-1;
}

// Owns a Tahoma font through its CFont member. The tests declare it outside the guard's block, so
// the guard is gone and has deselected the font before the font is deleted.
struct MakeFont
{
    CFont font;
    explicit MakeFont(int nHeight)
    {
        LOGFONT lf;
        ZeroMemory(&lf, sizeof(lf));
        // The tests pass negative heights, which GDI takes as character height instead of cell
        // height; -11 and -20 therefore give two clearly different fonts.
        lf.lfHeight = nHeight;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        font.CreateFontIndirect(&lf);
    }
};
} // namespace

TEST(FontDC, RestoresTheFirstFontAndColourItReplacedAfterSeveralChanges)
{
    Dib dib(8, 8);
    MakeFont a(-11), b(-20);
    HGDIOBJ hFontBefore = dib.Current(OBJ_FONT);
    // An unusual colour instead of the default black, so a guard that merely reset the DC to its
    // defaults would be noticed.
    dib.dc.SetTextColor(RGB(1, 2, 3));
    {
        CQKVFontDC guard(&dib.dc, &a.font, RGB(200, 0, 0));
        EXPECT_EQ((HGDIOBJ)a.font.m_hObject, dib.Current(OBJ_FONT));
        EXPECT_EQ(RGB(200, 0, 0), dib.dc.GetTextColor());

        // Later changes must not overwrite what is to be restored.
        guard.SetFontColor(&b.font, RGB(0, 200, 0));
        EXPECT_EQ((HGDIOBJ)b.font.m_hObject, dib.Current(OBJ_FONT));
        EXPECT_EQ(RGB(0, 200, 0), dib.dc.GetTextColor());
        // (COLORREF)-1 means "leave the colour alone", so the green set by SetFontColor has to
        // stay.
        guard.SetColor((COLORREF)-1);
        EXPECT_EQ(RGB(0, 200, 0), dib.dc.GetTextColor());
    }
    // Two fonts were selected in turn. Had the second change saved the current font again, a.font
    // would come back here instead of the original.
    EXPECT_EQ(hFontBefore, dib.Current(OBJ_FONT));
    EXPECT_EQ(RGB(1, 2, 3), dib.dc.GetTextColor());
}

TEST(FontDC, ReleaseRestoresEarlyAndTheNextChangeIsRememberedAnew)
{
    Dib dib(8, 8);
    MakeFont a(-11), b(-20);
    HGDIOBJ hFontBefore = dib.Current(OBJ_FONT);
    dib.dc.SetTextColor(RGB(9, 9, 9));
    {
        CQKVFontDC guard(&dib.dc, &a.font, RGB(50, 50, 50));
        // Each release puts its own half back while the guard is still alive, and leaves the guard
        // ready to save a new starting point.
        guard.ReleaseFont();
        guard.ReleaseColor();
        EXPECT_EQ(hFontBefore, dib.Current(OBJ_FONT));
        EXPECT_EQ(RGB(9, 9, 9), dib.dc.GetTextColor());

        // The DC now holds a font the guard did not choose; the guard must give that one back.
        ::SelectObject(dib.dc, b.font.m_hObject);
        // Nothing is saved at this moment, so SetFont has to record b.font, the current selection.
        // A guard still holding its first saved font would bring back hFontBefore at the end of
        // the block.
        guard.SetFont(&a.font);
        EXPECT_EQ((HGDIOBJ)a.font.m_hObject, dib.Current(OBJ_FONT));
    }
    // The last statement of the test reselects the original font because b is destroyed before
    // dib, and a font should not be deleted while a DC still holds it.
    EXPECT_EQ((HGDIOBJ)b.font.m_hObject, dib.Current(OBJ_FONT));
    EXPECT_EQ(RGB(9, 9, 9), dib.dc.GetTextColor());
    ::SelectObject(dib.dc, hFontBefore);
}

TEST(FontDC, NullFontNullDCAndNoColourChangeNothing)
{
    Dib dib(8, 8);
    MakeFont a(-11);
    HGDIOBJ hFontBefore = dib.Current(OBJ_FONT);
    dib.dc.SetTextColor(RGB(4, 5, 6));
    {
        CQKVFontDC guard(&dib.dc, NULL, (COLORREF)-1);
        EXPECT_EQ(hFontBefore, dib.Current(OBJ_FONT));
        EXPECT_EQ(RGB(4, 5, 6), dib.dc.GetTextColor());
        // Something else changes the DC meanwhile: a guard that changed nothing restores nothing.
        dib.dc.SetTextColor(RGB(7, 7, 7));
    }
    // Had the constructor saved the text colour and the destructor restored it regardless, RGB(4,
    // 5, 6) would be back here.
    EXPECT_EQ(RGB(7, 7, 7), dib.dc.GetTextColor());
    EXPECT_EQ(hFontBefore, dib.Current(OBJ_FONT));
    {
        // There is nothing to compare without a DC. The test passes if the constructor, SetFont
        // and the destructor all get through with a null pointer.
        CQKVFontDC guard(NULL, &a.font, RGB(1, 1, 1));
        guard.SetFont(&a.font);
    }
}

TEST(PenDC, OwnPenIsSelectedRecolouredThenRestoredAndDeleted)
{
    Dib dib(10, 10);
    HGDIOBJ hPenBefore = dib.Current(OBJ_PEN);
    // Declared outside the block so the handles can still be queried once the guard is gone.
    HGDIOBJ hOwn1, hOwn2;
    {
        CQKVPenDC pen(dib.dc.GetSafeHdc(), RGB(255, 0, 0));
        hOwn1 = dib.Current(OBJ_PEN);
        EXPECT_EQ(RGB(255, 0, 0), PenColor(hOwn1));
        pen.SetColor(RGB(0, 0, 255));
        hOwn2 = dib.Current(OBJ_PEN);
        EXPECT_EQ(RGB(0, 0, 255), PenColor(hOwn2));
        EXPECT_EQ(RGB(0, 0, 255), pen.GetColor());
        // LineTo leaves out its end point, so the line covers x from 0 to 9 on row 5 and the
        // sample at (4, 5) lies well inside it.
        dib.dc.MoveTo(0, 5);
        dib.dc.LineTo(10, 5);
        EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(4, 5));
        // GetObjectType gives 0 for a handle that no longer names a GDI object. That makes it the
        // test for deletion here, and for survival where a type is expected.
        EXPECT_EQ(0u, ::GetObjectType(hOwn1)) << "the replaced pen is deleted";
    }
    EXPECT_EQ(hPenBefore, dib.Current(OBJ_PEN));
    EXPECT_EQ(0u, ::GetObjectType(hOwn2));
}

TEST(PenDC, CallersPenIsSelectedAndRestoredButNotDeleted)
{
    Dib dib(10, 10);
    CPen pen(PS_SOLID, 1, RGB(0, 128, 0));
    HGDIOBJ hPenBefore = dib.Current(OBJ_PEN);
    {
        CQKVPenDC guard(&dib.dc, &pen);
        EXPECT_EQ((HGDIOBJ)pen.m_hObject, dib.Current(OBJ_PEN));
    }
    EXPECT_EQ(hPenBefore, dib.Current(OBJ_PEN));
    // Still a live pen: the guard deletes pens it made from a colour, but one passed in stays with
    // the caller.
    EXPECT_EQ((DWORD)OBJ_PEN, ::GetObjectType(pen.m_hObject));
    {
        // No pen: nothing selected, nothing to restore.
        CQKVPenDC guard(&dib.dc, (CPen*)NULL);
        // The cast to CPen* above picks the pen overload, since a bare NULL could also match a
        // constructor taking another type.
        EXPECT_EQ(hPenBefore, dib.Current(OBJ_PEN));
    }
}

TEST(BrushAndBitmapDC, SelectOnConstructionAndRestoreOnDestruction)
{
    Dib dib(10, 10);
    HGDIOBJ hBrushBefore = dib.Current(OBJ_BRUSH);
    HGDIOBJ hOwn;
    {
        CQKVBrushDC brush(&dib.dc, RGB(10, 20, 30));
        hOwn = dib.Current(OBJ_BRUSH);
        EXPECT_EQ(RGB(10, 20, 30), BrushColor(hOwn));
        // PATCOPY paints with the brush selected in the DC, so the pixel shows that the guard's
        // brush really draws, beyond being the current object.
        dib.dc.PatBlt(0, 0, 10, 10, PATCOPY);
        EXPECT_EQ(RGB(10, 20, 30), dib.Pixel(3, 3));
    }
    EXPECT_EQ(hBrushBefore, dib.Current(OBJ_BRUSH));
    EXPECT_EQ(0u, ::GetObjectType(hOwn));

    // A bitmap guard on a second memory DC: afterwards the caller's bitmap is free again.
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 4, 1, 32, NULL));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&dib.dc));
    // A new memory DC starts with a small default bitmap; the guard has to put that one back to
    // free the caller's.
    HGDIOBJ hBitmapBefore = ::GetCurrentObject(mem, OBJ_BITMAP);
    {
        CQKVBitmapDC guard(&mem, &bitmap);
        EXPECT_EQ((HGDIOBJ)bitmap.m_hObject, ::GetCurrentObject(mem, OBJ_BITMAP));
    }
    EXPECT_EQ(hBitmapBefore, ::GetCurrentObject(mem, OBJ_BITMAP));
    EXPECT_EQ((DWORD)OBJ_BITMAP, ::GetObjectType(bitmap.m_hObject));
}

TEST(CompatibleDC, DrawsIntoTheCallersBitmapAndLetsItGo)
{
    Dib dib(8, 8);
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dib.dc, 6, 6));
    {
        CQKVCompatibleDC mem(&dib.dc, &bitmap);
        ASSERT_NE((HDC)NULL, mem.GetSafeHdc());
        EXPECT_EQ((HGDIOBJ)bitmap.m_hObject, ::GetCurrentObject(mem, OBJ_BITMAP));
        mem.FillSolidRect(0, 0, 6, 6, RGB(0, 90, 180));
    }
    // The bitmap survives and is no longer selected anywhere: another DC can take it.
    CQKVCompatibleDC reader(NULL, (HBITMAP)bitmap.m_hObject);
    // GDI allows a bitmap in one memory DC at a time. If mem still held it, selecting it here
    // would fail and reader would keep its default bitmap.
    EXPECT_EQ((HGDIOBJ)bitmap.m_hObject, ::GetCurrentObject(reader, OBJ_BITMAP));
    EXPECT_EQ(RGB(0, 90, 180), reader.GetPixel(2, 2));
}

TEST(BufferDC, CopiesOnlyItsRectangleAndOnlyWhenItGoes)
{
    Dib target(20, 20, RGB(255, 255, 255));
    {
        CQKVBufferDC buffer(target.dc.GetSafeHdc(), CRect(5, 5, 15, 15));
        ASSERT_NE((HDC)NULL, buffer.GetSafeHdc());
        BITMAP bm;
        ASSERT_TRUE(::GetObjectW(::GetCurrentObject(buffer, OBJ_BITMAP), sizeof(bm), &bm));
        // The size is 15, not the rectangle's width of 10: the bitmap reaches from the target's
        // origin to the rectangle's right and bottom edges, so drawing code can use the target's
        // own coordinates.
        EXPECT_EQ(15, bm.bmWidth);
        EXPECT_EQ(15, bm.bmHeight);
        buffer.FillSolidRect(0, 0, 15, 15, RGB(255, 0, 0));
        EXPECT_EQ(RGB(255, 255, 255), target.Pixel(10, 10)) << "nothing reaches the target before the end";
    }
    // Right and bottom edges are exclusive, so 14 is the last copied pixel and 15 stays white.
    // Pixel (4, 10) was filled red in the buffer too, but lies left of the rectangle and is not
    // copied.
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(5, 5));
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(14, 14));
    EXPECT_EQ(RGB(255, 255, 255), target.Pixel(4, 10));
    EXPECT_EQ(RGB(255, 255, 255), target.Pixel(15, 15));

    {
        CQKVBufferDC buffer(target.dc.GetSafeHdc(), CRect(0, 0, 20, 20));
        buffer.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 255));
        buffer.Discard();
    }
    // Red from the first block, not blue: Discard cancels the copy that the destructor would have
    // made.
    EXPECT_EQ(RGB(255, 0, 0), target.Pixel(10, 10));

    {
        // No memory DC for a dead target: nothing to draw into, nothing copied, nothing leaked.
        HDC hDead = ::CreateCompatibleDC(NULL);
        ::DeleteDC(hDead);
        CQKVBufferDC buffer(hDead, CRect(0, 0, 10, 10));
        EXPECT_EQ((HDC)NULL, buffer.GetSafeHdc());
    }
}

namespace
{
// Paints through a buffer and records what the buffer looked like during WM_PAINT, because both
// DCs are gone by the time the test can look.
class CBufferedPaintWnd : public CWnd
{
public:
    CRect m_rcPaint, m_rcClipBox;
    CSize m_szBitmap;
    int m_nPaints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
        {
            CPaintDC dc(this);
            // Declared after the paint DC and therefore destroyed before it, so the final copy
            // goes out while the paint DC is still valid.
            CQKVBufferDC buffer(dc);
            m_rcPaint = dc.m_ps.rcPaint;
            buffer.GetClipBox(&m_rcClipBox);
            BITMAP bm;
            ::GetObjectW(::GetCurrentObject(buffer, OBJ_BITMAP), sizeof(bm), &bm);
            m_szBitmap = CSize(bm.bmWidth, bm.bmHeight);
            m_nPaints++;
            return 0;
        }
        // Claims the erase as done, which keeps default background painting out of the test.
        if (message == WM_ERASEBKGND)
            return TRUE;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(BufferDC, OverAPaintDCClipsToThePaintRectangle)
{
    CBufferedPaintWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, NULL, _T("buffer"), WS_POPUP, 0, 0, 60, 40, NULL,
                             NULL));
    wnd.ShowWindow(SW_SHOWNOACTIVATE);
    // Forces the first full paint now. Otherwise the whole window would still be invalid and the
    // small rectangle below would merge into it.
    wnd.UpdateWindow();
    int nPaintsBefore = wnd.m_nPaints;
    CRect rcInvalid(10, 5, 30, 25);
    wnd.InvalidateRect(&rcInvalid, FALSE);
    wnd.UpdateWindow();
    // Compares with the earlier count instead of a fixed number, since the system may ask for more
    // paints than the test does.
    ASSERT_GT(wnd.m_nPaints, nPaintsBefore);
    EXPECT_EQ(rcInvalid, wnd.m_rcPaint);
    EXPECT_EQ(rcInvalid, wnd.m_rcClipBox);
    // The right and bottom edges of the invalid rectangle, 30 and 25, not its size of 20 by 20:
    // the buffer again starts at the window's origin.
    EXPECT_EQ(CSize(30, 25), wnd.m_szBitmap);
    wnd.DestroyWindow();
}
