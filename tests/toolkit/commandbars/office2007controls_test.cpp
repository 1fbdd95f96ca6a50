// The Office 2007 look of progress bars, sliders and galleries (the style's images in the states their
// parts are in, and the gallery's own colours) and of the MDI workspace.
#include <gtest/gtest.h>

#include "common/QKVOffice2007Images.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlGalleryItems.h"
#include "commandbars/controls/QKVControlProgress.h"
#include "commandbars/controls/QKVControlScrollBar.h"
#include "commandbars/themes/QKVOffice2007Theme.h"
#include "commandbars/commandbars_test_support.h"

namespace
{
const COLORREF kBack = RGB(1, 2, 3);
const COLORREF kKey = RGB(255, 0, 255);

CQKVOffice2007Image* Image(LPCTSTR lpszName)
{
    return QKVGetOffice2007Images()->GetImage(lpszName);
}

bool Same(const wndtest::Dib& a, const wndtest::Dib& b, CRect rc)
{
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

struct Office2007
{
    CQKVOffice2007Theme* p = new CQKVOffice2007Theme();
    Office2007() { p->RefreshMetrics(); }
    ~Office2007() { p->InternalRelease(); }
};

class CTestProgress : public CQKVProgressBase
{
public:
    explicit CTestProgress(CQKVProgressPaintManager* pPaintManager) : m_pPaintManager(pPaintManager) {}
    void GetProgressRect(RECT* pRect) override { *pRect = CRect(0, 0, 100, 14); }
    void RedrawProgress() override {}
    CQKVProgressPaintManager* GetProgressPaintManager() const override { return m_pPaintManager; }
    CQKVProgressPaintManager* m_pPaintManager;
};

class CTestScroll : public CQKVScrollBase
{
public:
    explicit CTestScroll(CQKVScrollBarPaintManager* pPaintManager) : m_pPaintManager(pPaintManager) {}
    BOOL IsScrollBarEnabled() const override { return TRUE; }
    CWnd* GetParentWindow() const override { return NULL; }
    void GetScrollBarRect(CRect& rc) override { rc = m_rc; }
    void GetScrollInfo(SCROLLINFO* psi) override { *psi = m_si; }
    void DoScroll(int, int) override {}
    void RedrawScrollBar() override {}
    CQKVScrollBarPaintManager* GetScrollBarPaintManager() const override { return m_pPaintManager; }
    // A press under way on part ht, the mouse still over it.
    void Press(int ht)
    {
        m_spi.ht = ht;
        if (!m_pSBTrack)
            m_pSBTrack = new QKV_SCROLLBAR_TRACKINFO();
        m_pSBTrack->fHitOld = TRUE;
    }
    void Set(CRect rc, BOOL bVert, int nMin, int nMax, int nPos, int nPage = 0)
    {
        m_rc = rc;
        m_spi.fVert = bVert;
        m_si = {sizeof(SCROLLINFO), SIF_ALL, nMin, nMax, (UINT)nPage, nPos, 0};
        RecalcScrollBarInfo();
    }
    CQKVScrollBarPaintManager* m_pPaintManager;
    CRect m_rc;
    SCROLLINFO m_si = {};
};
} // namespace

TEST(Office2007Progress, ChunkFillsThePositionWithASoftLeadingEdge)
{
    Office2007 theme;
    CQKVProgressPaintManager* pPM = theme.p->GetProgressPaintManager();
    CQKVOffice2007Image* pTrack = Image(_T("PROGRESSTRACK"));
    CQKVOffice2007Image* pChunk = Image(_T("PROGRESSCHUNK"));
    ASSERT_TRUE(pTrack && pChunk);
    CRect rcImage = pChunk->GetSourceRect(0, 1);
    struct Case
    {
        int nPos;
        int h;          // the filled width of the 96 pixels inside
        bool bEdge;
    } cases[] = {{0, 0, true}, {50, 48, true}, {99, 95, false}, {100, 96, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "position " << c.nPos);
        CTestProgress progress(pPM);
        progress.SetRange(0, 100);
        progress.SetPos(c.nPos);
        wndtest::Dib dib(100, 14, kBack), ref(100, 14, kBack);
        pPM->DrawProgress(&dib.dc, &progress);
        pTrack->DrawImageTransparent(&ref.dc, CRect(0, 0, 100, 14), pTrack->GetSourceRect(0, 1), CRect(2, 2, 2, 2), kKey);
        CRect rcBody(rcImage.left, rcImage.top, rcImage.right - 4, rcImage.bottom);
        if (c.h < rcBody.Width())
            rcBody.left = rcBody.right - c.h;
        if (c.h > 0)
            pChunk->DrawImageTransparent(&ref.dc, CRect(2, 2, 2 + c.h, 12), rcBody, CRect(2, 2, 2, 2), kKey);
        if (c.bEdge)
            pChunk->DrawImageTransparent(&ref.dc, CRect(2 + c.h, 2, 2 + c.h + 4, 12),
                                         CRect(rcImage.right - 4, rcImage.top, rcImage.right, rcImage.bottom),
                                         CRect(0, 2, 0, 2), kKey);
        ::GdiFlush();
        EXPECT_TRUE(Same(dib, ref, CRect(0, 0, 100, 14)));
    }
    // Without the edge piece the empty part shows the bare track.
    CTestProgress empty(pPM), full(pPM);
    full.SetPos(100);
    wndtest::Dib a(100, 14, kBack), b(100, 14, kBack);
    pPM->DrawProgress(&a.dc, &empty);
    pPM->DrawProgress(&b.dc, &full);
    ::GdiFlush();
    EXPECT_NE(a.Pixel(50, 7), b.Pixel(50, 7));
    EXPECT_NE(a.Pixel(3, 7), a.Pixel(50, 7)) << "the leading edge at the left of an empty bar";
}

TEST(Office2007Slider, ButtonsTrackTicksAndThumbFromTheStyle)
{
    Office2007 theme;
    CQKVSliderPaintManager* pSlider = theme.p->GetSliderPaintManager();
    pSlider->RefreshMetrics();
    EXPECT_EQ(18, pSlider->GetMetrics().cxHScroll) << "the button image's width";
    CTestScroll scroll(pSlider);

    // A vertical slider draws nothing.
    scroll.Set(CRect(0, 0, 18, 150), TRUE, 0, 100, 50);
    wndtest::Dib vertical(18, 150, kBack);
    pSlider->DrawScrollBar(&vertical.dc, &scroll);
    ::GdiFlush();
    EXPECT_EQ(0, vertical.Count(0, 0, 18, 150, [](COLORREF c) { return c != kBack; }));

    scroll.Set(CRect(0, 0, 200, 18), FALSE, 0, 100, 50);
    const QKV_SCROLLBAR_POSINFO& spi = *scroll.GetScrollBarPosInfo();
    struct Case
    {
        int nHot;
        int nUp, nDown, nThumb;
    } cases[] = {{0, 0, 0, 0}, {60, 1, 0, 0}, {61, 0, 1, 0}, {62, 0, 0, 1}, {64, 0, 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "hot " << c.nHot);
        scroll.GetScrollBarPosInfo()->ht = c.nHot;
        wndtest::Dib dib(200, 18, kBack), ref(200, 18, kBack);
        pSlider->DrawScrollBar(&dib.dc, &scroll);
        // Minus at the lower end, plus at the upper end.
        CQKVOffice2007Image* pUp = Image(_T("SLIDERDOWN"));
        CQKVOffice2007Image* pDown = Image(_T("SLIDERUP"));
        CQKVOffice2007Image* pThumb = Image(_T("SLIDERTHUMB"));
        ASSERT_TRUE(pUp && pDown && pThumb);
        CRect rcUp(spi.pxTop, 0, spi.pxUpArrow, 18), rcDown(spi.pxDownArrow, 0, spi.pxBottom, 18);
        pUp->DrawImageTransparent(&ref.dc, rcUp, pUp->GetSourceRect(c.nUp, 3), CRect(0, 0, 0, 0), kKey);
        pDown->DrawImageTransparent(&ref.dc, rcDown, pDown->GetSourceRect(c.nDown, 3), CRect(0, 0, 0, 0), kKey);
        CRect rcThumbSrc = pThumb->GetSourceRect(c.nThumb, 3);
        CPoint ptThumb((spi.pxThumbTop + spi.pxThumbBottom - rcThumbSrc.Width()) / 2, (18 - rcThumbSrc.Height()) / 2);
        CRect rcThumb(ptThumb, rcThumbSrc.Size());
        pThumb->DrawImageTransparent(&ref.dc, rcThumb, rcThumbSrc, CRect(0, 0, 0, 0), kKey);
        ::GdiFlush();
        EXPECT_TRUE(Same(dib, ref, rcUp));
        EXPECT_TRUE(Same(dib, ref, rcDown));
        EXPECT_TRUE(Same(dib, ref, rcThumb));
        // The track runs between the buttons; the one tick sits at its centre under the thumb.
        EXPECT_NE(kBack, dib.Pixel(spi.pxUpArrow + 10, 9));
        EXPECT_EQ(kBack, dib.Pixel(spi.pxUpArrow + 10, 2));
    }
}

namespace
{
struct Office2007GalleryFixture : ::testing::Test
{
    cbtest::CTestSite site;
    CQKVToolBar* pBar = NULL;
    CQKVControlGalleryItems* pItems = NULL;
    CQKVControlGallery* pGallery = NULL;

    void SetUp() override
    {
        CQKVPaintManager::SetTheme(5);
        ASSERT_TRUE(site.CreateSite(CRect(0, 0, 200, 200)));
        pBar = new CQKVToolBar();
        pBar->SetCommandBars(site.m_pCommandBars);
        pItems = CQKVControlGalleryItems::CreateItems(site.m_pCommandBars, 3000);
        pItems->SetItemSize(CSize(50, 20));
        pGallery = dynamic_cast<CQKVControlGallery*>(pBar->GetControls()->Add(qkvControlTypeGallery, 3000));
        ASSERT_TRUE(pGallery != NULL);
        pItems->AddItem(1, _T("Alpha"));
        pItems->AddLabel(_T("Group"));
        for (int i = 2; i < 12; i++)
            pItems->AddItem(i, _T("Item"));
    }
    void TearDown() override
    {
        pBar->InternalRelease();
        CQKVPaintManager::SetTheme(0);
    }
    CQKVControlGalleryOffice2007Theme* PM() const
    {
        return dynamic_cast<CQKVControlGalleryOffice2007Theme*>(CQKVPaintManager::GetGlobal()->GetGalleryPaintManager());
    }
};
} // namespace

TEST_F(Office2007GalleryFixture, Office2007FillLabelAndPopupButtons)
{
    ASSERT_NE(nullptr, PM());
    pGallery->ShowBorders(TRUE);
    pGallery->ShowScrollBar(FALSE);
    pGallery->SetRect(CRect(0, 0, 150, 80));
    wndtest::Dib dib(150, 80, kBack);
    pGallery->Draw(&dib.dc);
    ::GdiFlush();
    EXPECT_EQ(PM()->m_clrBorder, dib.Pixel(0, 40)) << "the frame";
    EXPECT_EQ(PM()->m_clrItemNormal, dib.Pixel(148, 70)) << "the fill of a gallery on a tool bar";
    // The label row under the first item: its band and the grey line at its foot.
    CRect rcLabel = pGallery->GetItemPosition(1).rcItem;
    EXPECT_EQ(CQKVPaintManager::GetGlobal()->GetColor(56), dib.Pixel(rcLabel.right - 3, rcLabel.top + 2));
    EXPECT_EQ(RGB(197, 197, 197), dib.Pixel(rcLabel.right - 3, rcLabel.bottom - 1));

    // On a popup bar the fill is colour 41.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    CQKVControlGallery* pPopupGallery =
        dynamic_cast<CQKVControlGallery*>(pPopup->GetControls()->Add(qkvControlTypeGallery, 3000));
    ASSERT_NE(nullptr, pPopupGallery);
    wndtest::Dib fill(20, 20, kBack);
    PM()->FillControl(&fill.dc, pPopupGallery, CRect(0, 0, 20, 20));
    ::GdiFlush();
    EXPECT_EQ(CQKVPaintManager::GetGlobal()->GetColor(41), fill.Pixel(10, 10));

    // A gallery with a popup of its own: the column of style buttons; the up button cannot scroll yet.
    pGallery->SetCommandBar(pPopup);
    pPopup->InternalRelease();
    pGallery->ShowBorders(FALSE);
    pGallery->ShowScrollBar(TRUE);
    pGallery->SetRect(CRect(0, 0, 116, 60));
    wndtest::Dib popup(116, 60, kBack), ref(116, 60, kBack);
    pGallery->Draw(&popup.dc);
    const QKV_SCROLLBAR_POSINFO& spi = *pGallery->GetScrollBarPosInfo();
    int x = spi.rc.right - 15;
    struct Button
    {
        LPCTSTR lpszImage;
        CRect rc;
        int nState;
    } buttons[] = {{_T("CONTROLGALLERYUP"), CRect(x, spi.pxTop, x + 15, spi.pxUpArrow), 4},
                   {_T("CONTROLGALLERYDOWN"), CRect(x, spi.pxDownArrow, x + 15, spi.pxPopup), 0},
                   {_T("CONTROLGALLERYPOPUP"), CRect(x, spi.pxPopup, x + 15, spi.pxBottom), 0}};
    for (const Button& b : buttons)
    {
        CQKVOffice2007Image* pImage = Image(b.lpszImage);
        ASSERT_NE(nullptr, pImage);
        ref.dc.FillSolidRect(b.rc, PM()->m_clrItemNormal);   // the images are translucent
        pImage->DrawImageTransparent(&ref.dc, b.rc, pImage->GetSourceRect(b.nState, 5), CRect(3, 3, 3, 3), kKey);
    }
    ::GdiFlush();
    // The column alone, drawn over the gallery's fill.
    wndtest::Dib column(116, 60, kBack);
    for (const Button& b : buttons)
        column.dc.FillSolidRect(b.rc, PM()->m_clrItemNormal);
    PM()->DrawPopupScrollBar(&column.dc, pGallery);
    ::GdiFlush();
    for (const Button& b : buttons)
    {
        EXPECT_TRUE(Same(popup, ref, b.rc)) << b.lpszImage;
        EXPECT_TRUE(Same(column, ref, b.rc)) << b.lpszImage;
    }
}

TEST(Office2007GalleryScrollBar, LightBarsFromTheStyleOtherStylesPlain)
{
    Office2007 theme;
    CQKVControlGalleryPaintManager* pPM = theme.p->GetGalleryPaintManager();
    CTestScroll scroll(pPM);
    scroll.Set(CRect(0, 0, 17, 120), TRUE, 0, 99, 0, 20);
    EXPECT_EQ(5, scroll.GetScrollBarStyle()) << "the light bar is the look's own";
    const QKV_SCROLLBAR_POSINFO& spi = *scroll.GetScrollBarPosInfo();
    CRect rcUp(1, spi.pxTop, 16, spi.pxUpArrow), rcDown(1, spi.pxDownArrow, 16, spi.pxBottom);
    CQKVOffice2007Image* pBack = Image(_T("CONTROLGALLERYSCROLLVERTICALLIGHT"));
    CQKVOffice2007Image* pArrows = Image(_T("CONTROLGALLERYSCROLLARROWSVERTICALLIGHT"));
    CQKVOffice2007Image* pThumb = Image(_T("CONTROLGALLERYSCROLLTHUMBVERTICAL"));
    ASSERT_TRUE(pBack && pArrows && pThumb);
    struct Case
    {
        int nHot;
        int nUp, nDown, nThumb;   // -1: no button face
    } cases[] = {{0, -1, -1, 0}, {61, 1, 2, 0}, {64, 1, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "hot " << c.nHot);
        scroll.GetScrollBarPosInfo()->ht = c.nHot;
        wndtest::Dib dib(17, 120, kBack), ref(17, 120, kBack);
        pPM->DrawScrollBar(&dib.dc, &scroll);
        pBack->DrawImageTransparent(&ref.dc, CRect(0, 0, 17, 120), pBack->GetSourceRect(0, 2), CRect(1, 0, 1, 0), kKey);
        if (c.nUp >= 0)
            pArrows->DrawImageTransparent(&ref.dc, rcUp, pArrows->GetSourceRect(c.nUp, 4), CRect(3, 3, 3, 3), kKey);
        if (c.nDown >= 0)
            pArrows->DrawImageTransparent(&ref.dc, rcDown, pArrows->GetSourceRect(c.nDown, 4), CRect(3, 3, 3, 3), kKey);
        CRect rcThumb(0, spi.pxThumbTop, 17, spi.pxThumbBottom);
        pThumb->DrawImageTransparent(&ref.dc, rcThumb, pThumb->GetSourceRect(c.nThumb, 3), CRect(5, 5, 5, 5), kKey);
        ::GdiFlush();
        // Button faces away from the glyphs in the middle, and the thumb's ends.
        for (CPoint pt : {CPoint(2, rcUp.top + 1), CPoint(14, rcDown.bottom - 2), CPoint(8, rcThumb.top + 1),
                          CPoint(8, rcThumb.bottom - 2), CPoint(8, (spi.pxThumbBottom + spi.pxDownArrow) / 2)})
            EXPECT_EQ(ref.Pixel(pt.x, pt.y), dib.Pixel(pt.x, pt.y)) << pt.x << "," << pt.y;
    }

    // A plain style is the base's drawing; a bar with nothing to scroll has no thumb.
    wndtest::Dib light(17, 120, kBack), plain(17, 120, kBack);
    scroll.GetScrollBarPosInfo()->ht = 0;
    pPM->DrawScrollBar(&light.dc, &scroll);
    scroll.SetScrollBarStyle(2);
    pPM->DrawScrollBar(&plain.dc, &scroll);
    ::GdiFlush();
    EXPECT_FALSE(Same(light, plain, CRect(0, 0, 17, 120)));
    scroll.SetScrollBarStyle(5);
    scroll.Set(CRect(0, 0, 17, 120), TRUE, 0, 99, 0, 100);
    wndtest::Dib idle(17, 120, kBack), bare(17, 120, kBack);
    pPM->DrawScrollBar(&idle.dc, &scroll);
    pBack->DrawImageTransparent(&bare.dc, CRect(0, 0, 17, 120), pBack->GetSourceRect(0, 2), CRect(1, 0, 1, 0), kKey);
    ::GdiFlush();
    EXPECT_TRUE(Same(idle, bare, CRect(0, 30, 17, 90))) << "only the background between the buttons";
}

TEST(Office2007GalleryScrollBar, APressedPageShowsWithOrWithoutTheThumb)
{
    Office2007 theme;
    CQKVControlGalleryPaintManager* pPM = theme.p->GetGalleryPaintManager();
    CQKVOffice2007Image* pBack = Image(_T("CONTROLGALLERYSCROLLVERTICALLIGHT"));
    ASSERT_NE(nullptr, pBack);
    struct Case
    {
        const char* pszName;
        int nPos;
        BOOL bThumb;
    } cases[] = {{"thumb between the buttons", 40, TRUE},
                 {"thumb reaching past the down button", 95, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CTestScroll scroll(pPM);
        scroll.Set(CRect(0, 0, 17, 60), TRUE, 0, 99, c.nPos, 20);
        const QKV_SCROLLBAR_POSINFO& spi = *scroll.GetScrollBarPosInfo();
        ASSERT_EQ(c.bThumb, spi.pxThumbBottom <= spi.pxDownArrow);
        ASSERT_GT(spi.pxThumbTop, spi.pxUpArrow + 2);
        scroll.Press(qkvScrollBarHitTrackUp);
        wndtest::Dib dib(17, 60, kBack), ref(17, 60, kBack);
        pPM->DrawScrollBar(&dib.dc, &scroll);
        CRect rcPage(0, spi.pxUpArrow, 17, QKVMin(spi.pxThumbTop, spi.pxDownArrow));
        pBack->DrawImageTransparent(&ref.dc, CRect(0, 0, 17, 60), pBack->GetSourceRect(0, 2), CRect(1, 0, 1, 0), kKey);
        pBack->DrawImageTransparent(&ref.dc, rcPage, pBack->GetSourceRect(1, 2), CRect(1, 0, 1, 0), kKey);
        ::GdiFlush();
        EXPECT_TRUE(Same(dib, ref, rcPage)) << "background state 1 over the page-up area";
        EXPECT_EQ(!c.bThumb, Same(dib, ref, CRect(0, spi.pxThumbTop, 17, spi.pxDownArrow)))
            << "the thumb shows only where it fits";
    }
    // The pressed and idle backgrounds differ, or the rows above could not tell.
    wndtest::Dib idle(17, 10, kBack), pressed(17, 10, kBack);
    pBack->DrawImageTransparent(&idle.dc, CRect(0, 0, 17, 10), pBack->GetSourceRect(0, 2), CRect(1, 0, 1, 0), kKey);
    pBack->DrawImageTransparent(&pressed.dc, CRect(0, 0, 17, 10), pBack->GetSourceRect(1, 2), CRect(1, 0, 1, 0), kKey);
    ::GdiFlush();
    EXPECT_FALSE(Same(idle, pressed, CRect(0, 0, 17, 10)));
}

TEST(Office2007Workspace, KeepsTheCallersClipRegion)
{
    Office2007 theme;
    ASSERT_NE(nullptr, Image(_T("WORKSPACETOPLEFT")));
    wndtest::Dib dib(200, 400, kBack);
    // The caller paints only the left half (an update region).
    CRgn rgnCaller;
    rgnCaller.CreateRectRgn(0, 0, 100, 400);
    dib.dc.SelectClipRgn(&rgnCaller);
    theme.p->FillWorkspace(&dib.dc, CRect(0, 0, 200, 400), CRect(20, 20, 40, 40));
    ::GdiFlush();
    EXPECT_EQ(0, dib.Count(100, 0, 200, 400, [](COLORREF c) { return c != kBack; })) << "outside the caller's clip";
    EXPECT_EQ(0, dib.Count(20, 20, 40, 40, [](COLORREF c) { return c != kBack; })) << "the excluded rectangle";
    EXPECT_NE(kBack, dib.Pixel(50, 10));
    EXPECT_NE(kBack, dib.Pixel(50, 390));
    HRGN hAfter = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(1, ::GetClipRgn(dib.dc.GetSafeHdc(), hAfter));
    EXPECT_TRUE(::EqualRgn(hAfter, (HRGN)rgnCaller.GetSafeHandle()));
    ::DeleteObject(hAfter);
}
