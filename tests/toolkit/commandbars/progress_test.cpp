// The progress control: range and position rules, the filled width (never outside the bar), the classic and
// themed looks in a DIB, sizes, copies and the saved form.
#include <gtest/gtest.h>

#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/Gdi.h>

#include "common/QKVPropExchangeArchive.h"
#include "commandbars/controls/QKVControlProgress.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/commandbars_test_support.h"

#include <vssym32.h>

namespace
{
// The least a progress needs to be drawn: it hands the base class a rectangle, a redraw and a
// paint manager, so the range and position rules run without a window. Redraws are counted instead
// of performed.
class CCountingProgress : public CQKVProgressBase
{
public:
    void GetProgressRect(RECT* pRect) override { *pRect = m_rc; }
    void RedrawProgress() override { m_nRedraws++; }
    CQKVProgressPaintManager* GetProgressPaintManager() const override { return m_pPaintManager; }

    CRect m_rc = CRect(0, 0, 100, 16);
    int m_nRedraws = 0;
    CQKVProgressPaintManager* m_pPaintManager = NULL;
};

// A progress drawn by a paint manager of the given theme into a DIB.
struct ProgressPicture : wndtest::Dib
{
    // The position is set before the range on purpose. SetPos clamps to the range in force, still
    // 0 to 100 here, and SetRange leaves the position alone; that is how a picture of position 50
    // in the range 0 to 10 comes about.
    ProgressPicture(int nTheme, int nLower, int nUpper, int nPos) : Dib(100, 16, RGB(1, 2, 3))
    {
        CQKVPaintManager* pPaintManager = CQKVPaintManager::CreateTheme(nTheme);
        pPaintManager->RefreshMetrics();
        CCountingProgress progress;
        progress.m_pPaintManager = pPaintManager->GetProgressPaintManager();
        progress.SetPos(nPos);
        progress.SetRange(nLower, nUpper);
        // Read while the paint manager is alive. It is released at the end of this constructor,
        // and the picture outlives it.
        bThemed = pPaintManager->GetProgressPaintManager()->GetProgressTheme()->IsAppThemed();
        pPaintManager->GetProgressPaintManager()->DrawProgress(&dc, &progress);
        ::GdiFlush();
        pPaintManager->InternalRelease();
    }
    BOOL bThemed;
};
} // namespace

TEST(ProgressBase, PositionsAreClampedAndOnlyChangesRedraw)
{
    CCountingProgress progress;
    // A new progress runs from 0 to 100, so 150 becomes 100, and the change costs one redraw.
    progress.SetPos(150);
    EXPECT_EQ(100, progress.GetPos());
    EXPECT_EQ(1, progress.m_nRedraws);
    progress.SetPos(120);   // clamps to the same value
    EXPECT_EQ(1, progress.m_nRedraws);
    progress.SetPos(-3);
    EXPECT_EQ(0, progress.GetPos());
    EXPECT_EQ(2, progress.m_nRedraws);
    progress.SetRange(0, 100);
    EXPECT_EQ(2, progress.m_nRedraws) << "the same range redraws nothing";
    progress.SetPos(80);
    // 80 was valid in 0 to 100 and lies outside 10 to 50, so a clamp in SetRange would show up as
    // 50.
    progress.SetRange(10, 50);
    EXPECT_EQ(80, progress.GetPos()) << "a new range leaves the position as it is";
    int nLower, nUpper;
    progress.GetRange(nLower, nUpper);
    EXPECT_EQ(10, nLower);
    EXPECT_EQ(50, nUpper);
}

TEST(ProgressPaintManager, FilledWidthStaysWithinTheBar)
{
    // The width is nInner * (nPos - nLower) / (nUpper - nLower), held within 0 and nInner.
    // Position 50 in 0 to 10 would give 480 and is cut to 96; the reversed range gives 96 * -75 /
    // -100 = 72. Equal bounds have no span to divide by and give 0, as does a negative inner
    // width.
    struct Case
    {
        const char* name;
        int nInner, nLower, nUpper, nPos;
        int cxFilled;
    } cases[] = {
        {"half", 96, 0, 100, 50, 48},
        {"rounded", 96, 0, 3, 1, 32},
        {"full", 96, 0, 100, 100, 96},
        {"empty", 96, 0, 100, 0, 0},
        {"offset range", 96, 100, 200, 150, 48},
        {"equal bounds", 96, 5, 5, 5, 0},
        {"position beyond a narrowed range", 96, 0, 10, 50, 96},
        {"position below a raised range", 96, 20, 100, 0, 0},
        {"reversed range", 96, 100, 0, 25, 72},
        {"no room", -2, 0, 100, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cxFilled, CQKVProgressPaintManager::GetFilledWidth(c.nInner, c.nLower, c.nUpper, c.nPos)) << c.name;
}

TEST(ProgressPaintManager, ClassicLookFillsTheInnerBarInTheHighlight)
{
    COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE), clrShadow = ::GetSysColor(COLOR_BTNSHADOW),
             clrFill = ::GetSysColor(COLOR_HIGHLIGHT);
    // Across the 100 pixels lie a shadow line at 0 and 99, a face line at 1 and 98, and the inner
    // bar from 2 to 97, which is 96 wide. Half of it is 48 pixels, so the fill ends at column 49.
    ProgressPicture half(0, 0, 100, 50);
    EXPECT_EQ(clrShadow, half.Pixel(0, 8));
    EXPECT_EQ(clrShadow, half.Pixel(50, 0));
    EXPECT_EQ(clrFace, half.Pixel(1, 8));
    EXPECT_EQ(clrFill, half.Pixel(2, 2));
    EXPECT_EQ(clrFill, half.Pixel(49, 13));
    EXPECT_EQ(clrFace, half.Pixel(50, 8)) << "48 of 96 inner pixels";

    // A position left beyond a narrowed range fills the inner bar and no more.
    ProgressPicture beyond(1, 0, 10, 50);
    EXPECT_EQ(clrFill, beyond.Pixel(97, 8));
    EXPECT_EQ(clrFace, beyond.Pixel(98, 8));
    EXPECT_EQ(clrShadow, beyond.Pixel(99, 8));
    ProgressPicture equal(0, 30, 30, 30);
    EXPECT_EQ(0, equal.Count(0, 0, 100, 16, [&](COLORREF clr) { return clr == clrFill; }));
}

TEST(ProgressPaintManager, ThemedLookDrawsChunksOnlyForTheFilledPart)
{
    // The empty bar is the reference: the same theme and size without a filled part, so a pixel
    // that differs from it belongs to a chunk.
    ProgressPicture empty(2, 0, 100, 0);
    ASSERT_TRUE(empty.bThemed) << "the prefix's visual style has the progress class";
    ProgressPicture half(2, 0, 100, 50);
    // Columns 50 to 53 belong to neither count, so the exact edge of the last chunk doesn't
    // matter.
    int nLeft = 0, nRight = 0;
    for (int y = 0; y < 16; y++)
    {
        for (int x = 4; x < 50; x++)
            nLeft += half.Pixel(x, y) != empty.Pixel(x, y) ? 1 : 0;
        for (int x = 54; x < 100; x++)
            nRight += half.Pixel(x, y) != empty.Pixel(x, y) ? 1 : 0;
    }
    EXPECT_GT(nLeft, 100) << "chunks over the first half";
    EXPECT_EQ(0, nRight) << "nothing beyond the filled width";
    EXPECT_NE(RGB(1, 2, 3), empty.Pixel(50, 1)) << "the bar's background is drawn even without chunks";

    // Themes 0 and 1 always draw the classic look.
    ProgressPicture classic(1, 0, 100, 50);
    EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), classic.Pixel(10, 8));
}

TEST(ControlProgress, SizeCopyAndSavedForm)
{
    // The theme is set first because the control's default height comes from the process-wide
    // paint manager.
    CQKVPaintManager::SetTheme(0);
    CQKVControlProgress* pProgress = new CQKVControlProgress();
    EXPECT_EQ(CSize(100, 16), pProgress->GetSize(NULL)) << "the paint manager's default height";
    pProgress->SetHeight(20);
    EXPECT_EQ(CSize(100, 20), pProgress->GetSize(NULL));
    pProgress->SetRange(10, 40);
    pProgress->SetPos(25);

    // Clone returns the base type, so the cast shows that the copy kept its class. The copy has
    // its own reference and is released separately below.
    CQKVControl* pClone = pProgress->Clone();
    CQKVControlProgress* pCopy = dynamic_cast<CQKVControlProgress*>(pClone);
    ASSERT_TRUE(pCopy != NULL);
    int nLower, nUpper;
    pCopy->GetRange(nLower, nUpper);
    EXPECT_EQ(10, nLower);
    EXPECT_EQ(40, nUpper);
    EXPECT_EQ(25, pCopy->GetPos());

    CMemFile file;
    {
        // The inner block ends the archive before the file is rewound, so that what it still
        // buffers reaches the file.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        px.SetSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA);
        pProgress->DoPropExchange(&px);
    }
    file.SeekToBegin();
    // A fresh control starts with the range 0 to 100, so the bounds 10 and 40 can only come from
    // the file. Both directions set the same schema, since it decides which form is written and
    // expected.
    CQKVControlProgress* pLoaded = new CQKVControlProgress();
    {
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        px.SetSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA);
        pLoaded->DoPropExchange(&px);
    }
    pLoaded->GetRange(nLower, nUpper);
    EXPECT_EQ(10, nLower);
    EXPECT_EQ(40, nUpper);
    EXPECT_EQ(25, pLoaded->GetPos());
    pLoaded->InternalRelease();
    pClone->InternalRelease();
    pProgress->InternalRelease();
}
