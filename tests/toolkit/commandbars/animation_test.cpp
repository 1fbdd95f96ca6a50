// The bars' paint cache and fades: the blend, the six steps read back from the window, what is not
// animated, fades dropped or kept off a newer change, and the cache dropped on resizing or when unused.
#include <gtest/gtest.h>

#include "commandbars/bars/QKVCommandBarAnimation.h"
#include "commandbars/commandbars_test_support.h"

using cbtest::CTestSite;

namespace
{
// Each test gets a fresh site with one top bar of four caption buttons. A test paints once to fill
// the cache, changes the selection or redraws a rectangle, and then inspects the animation object
// and the pixels on screen. Ticks are made by calling OnTimer directly and no messages are pumped,
// so the real timer cannot add steps of its own.
struct AnimationFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    CQKVToolBar* pBar = NULL;
    CQKVCommandBarAnimation* pAnimation = NULL;

    void SetUp() override
    {
        // A failed assertion here ends SetUp, and gtest then skips the test body, so the tests can
        // use the pointers below without checking them.
        ASSERT_TRUE(site.CreateSite(CRect(30, 30, 530, 330)));
        pCommandBars = site.m_pCommandBars;
        pBar = pCommandBars->AddToolBar(_T("Bar"), qkvBarTop);
        for (UINT nID = 1; nID <= 4; nID++)
        {
            CQKVControl* pControl = pBar->GetControls()->Add(qkvControlTypeButton, nID);
            pControl->SetCaption(_T("Command"));
            pControl->SetStyle(qkvStyleCaptionOnly);
        }
        site.Layout();
        pAnimation = pBar->GetAnimation();
    }
    // Paints what is invalid now (the first paint fills the cache).
    void PaintNow() { pBar->UpdateWindow(); }
    // The window's pixel, read back from the screen.
    COLORREF ScreenPixel(CPoint pt)
    {
        HDC hDC = ::GetDC(pBar->m_hWnd);
        // GetPixel returns CLR_INVALID for a point outside the clipping region, so the bar has to
        // be visible on screen for the comparisons to mean anything.
        COLORREF clr = ::GetPixel(hDC, pt.x, pt.y);
        ::ReleaseDC(pBar->m_hWnd, hDC);
        return clr;
    }
    // Reads one pixel of a 32-bit picture, with pt counted from the top left. With cy = 20, the
    // row y = 0 is stored as row 19. Four bytes a pixel leave no padding between rows, and the
    // bytes lie as blue, green, red.
    static COLORREF DibPixel(const BYTE* pBits, int cx, int cy, CPoint pt)
    {
        const BYTE* p = pBits + ((size_t)(cy - 1 - pt.y) * cx + pt.x) * 4;   // bottom-up rows
        return RGB(p[2], p[1], p[0]);
    }
};
} // namespace

// The expected values fit (old * (255 - alpha) + now * alpha) / 256, cut to a whole number: 200 to
// 100 at 85 is 42500 / 256 = 166. Since the weights add up to 255 and not 256, even two equal
// pictures come out one darker, as 10 and 10 at 0 give 9.
TEST(CommandBarAnimation, BlendWeighsTheNewPictureByAlpha)
{
    struct Case
    {
        BYTE old, now;
        int nAlpha;
        BYTE out;
    } cases[] = {
        {0, 255, 42, 41}, {0, 255, 127, 126}, {0, 255, 212, 211}, {200, 100, 85, 166}, {255, 255, 255, 254},
        {10, 10, 0, 9},
    };
    for (const Case& c : cases)
    {
        BYTE old[4] = {c.old, c.old, c.old, c.old}, now[4] = {c.now, c.now, c.now, c.now}, out[4] = {};
        CQKVCommandBarAnimation::Blend(out, old, 1, 1, now, c.nAlpha);
        EXPECT_EQ(c.out, out[0]) << (int)c.old << "->" << (int)c.now << " at " << c.nAlpha;
        // The fourth byte of the pixel is blended like the colour bytes.
        EXPECT_EQ(c.out, out[3]);
    }
}

TEST_F(AnimationFixture, AFadeRunsSixStepsFromTheOldPictureToTheNew)
{
    pBar->EnableAnimation(TRUE);
    PaintNow();
    ASSERT_NE((HBITMAP)NULL, pAnimation->GetCache()) << "the first paint fills the cache";

    // Hot-tracking shows at once; leaving fades out.
    pBar->SetSelected(1);
    EXPECT_EQ(0, pAnimation->GetAnimationCount());
    pBar->SetSelected(-1);
    ASSERT_EQ(1, pAnimation->GetAnimationCount());
    EXPECT_TRUE(pAnimation->IsTimerRunning());
    const CQKVCommandBarAnimation::CAnimateInfo* pInfo = pAnimation->GetAnimationAt(0);
    // The rectangle and later both colours are copied while the fade exists; the last tick empties
    // the list, and pInfo is not read after that.
    CRect rc = pInfo->rc;
    EXPECT_EQ(pBar->GetControl(1)->GetRect(), rc);
    // nStep is the step to draw next: step 1 was drawn when the fade started, so it already stands
    // at 2.
    EXPECT_EQ(2, pInfo->nStep) << "the first step is drawn at once";

    // A pixel where the highlighted and the plain button differ.
    CPoint ptIn(-1, -1);
    for (int y = 0; y < rc.Height() && ptIn.x < 0; y++)
        for (int x = 0; x < rc.Width() && ptIn.x < 0; x++)
            if (DibPixel(pInfo->pOldBits, rc.Width(), rc.Height(), CPoint(x, y)) !=
                DibPixel(pInfo->pNewBits, rc.Width(), rc.Height(), CPoint(x, y)))
                ptIn = CPoint(x, y);
    // Without a differing pixel every step would show nearly the same colour and the checks below
    // would prove nothing.
    ASSERT_GE(ptIn.x, 0);
    COLORREF clrOld = DibPixel(pInfo->pOldBits, rc.Width(), rc.Height(), ptIn);
    COLORREF clrNew = DibPixel(pInfo->pNewBits, rc.Width(), rc.Height(), ptIn);
    // Runs the real Blend on a one-pixel picture, so the rounding matches what is drawn. The bytes
    // go in as blue, green, red and are turned back into a COLORREF.
    auto expected = [&](int nAlpha) {
        BYTE o[4] = {GetBValue(clrOld), GetGValue(clrOld), GetRValue(clrOld), 0};
        BYTE n[4] = {GetBValue(clrNew), GetGValue(clrNew), GetRValue(clrNew), 0};
        BYTE out[4];
        CQKVCommandBarAnimation::Blend(out, o, 1, 1, n, nAlpha);
        return RGB(out[2], out[1], out[0]);
    };
    // The bits start at the corner of the faded rectangle, while the screen is read in the bar's
    // client coordinates.
    CPoint ptWindow = rc.TopLeft() + ptIn;
    EXPECT_EQ(expected(42), ScreenPixel(ptWindow)) << "step 1";
    // The alphas are step * 255 / 6 cut to a whole number: step 2 gives 85, step 3 gives 127 and
    // step 5 gives 212.
    int arAlpha[] = {85, 127, 170, 212};
    for (int i = 0; i < 4; i++)
    {
        pAnimation->OnTimer();
        EXPECT_EQ(expected(arAlpha[i]), ScreenPixel(ptWindow)) << "step " << i + 2;
    }
    // The sixth step must give the new colour exactly. A blend at 255 would leave each non-zero
    // channel one too low.
    pAnimation->OnTimer();
    EXPECT_EQ(clrNew, ScreenPixel(ptWindow)) << "the last step shows the new picture";
    EXPECT_EQ(0, pAnimation->GetAnimationCount());
    EXPECT_FALSE(pAnimation->IsTimerRunning()) << "six ticks and the timer stops";
}

TEST_F(AnimationFixture, IdenticalPicturesAreNotAnimatedAndNewerChangesDropOrClipFades)
{
    pBar->EnableAnimation(TRUE);
    PaintNow();
    CRect rc1 = pBar->GetControl(1)->GetRect();
    pBar->Redraw(rc1, TRUE);
    EXPECT_EQ(0, pAnimation->GetAnimationCount()) << "nothing changed";
    EXPECT_FALSE(pAnimation->IsTimerRunning());

    pBar->SetSelected(1);
    pBar->SetSelected(-1);
    ASSERT_EQ(1, pAnimation->GetAnimationCount());
    // Partly covered by a change shown at once: the fade keeps off it.
    CRect rcPart(rc1.left, rc1.top, rc1.CenterPoint().x, rc1.bottom);
    // FALSE asks for the change without a fade. Its rectangle covers the left half of the running
    // fade, so it is added to that fade's excluded rectangles and the right half goes on.
    pBar->Redraw(rcPart, FALSE);
    ASSERT_EQ(1, pAnimation->GetAnimationCount());
    ASSERT_EQ(1, pAnimation->GetAnimationAt(0)->arrExclude.GetSize());
    EXPECT_EQ(rcPart, pAnimation->GetAnimationAt(0)->arrExclude[0]);
    // Wholly covered: dropped.
    CRect rcAll = rc1;
    rcAll.InflateRect(1, 1);
    pBar->Redraw(rcAll, FALSE);
    EXPECT_EQ(0, pAnimation->GetAnimationCount());
    pAnimation->StopAll();
}

TEST_F(AnimationFixture, ResizingDropsTheCacheAndWithoutCachingNothingIsKept)
{
    pBar->EnableAnimation(TRUE);
    PaintNow();
    ASSERT_NE((HBITMAP)NULL, pAnimation->GetCache());
    // The new size differs from the first layout, so a cache kept from the first paint would fail
    // the size checks below.
    pBar->SetWindowPos(NULL, 0, 0, 300, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pBar->Invalidate(FALSE);
    PaintNow();
    BITMAP bm = {};
    ASSERT_TRUE(::GetObject(pAnimation->GetCache(), sizeof(bm), &bm));
    EXPECT_EQ(300, bm.bmWidth);
    EXPECT_EQ(40, bm.bmHeight);

    // A redraw of the whole bar drops the cache; with animation and cache off none comes back.
    pBar->EnableAnimation(FALSE);
    EXPECT_EQ((HBITMAP)NULL, pAnimation->GetCache());
    PaintNow();
    EXPECT_EQ((HBITMAP)NULL, pAnimation->GetCache());
    EXPECT_FALSE(pAnimation->IsCachingOn());
    pBar->EnablePaintCache(TRUE);
    // Switching the paint cache on is followed by a full redraw and a paint, as the picture is
    // made while painting.
    pBar->Redraw();
    PaintNow();
    EXPECT_NE((HBITMAP)NULL, pAnimation->GetCache()) << "the paint cache is kept on its own";
    EXPECT_FALSE(pAnimation->IsCacheDirty());
}
