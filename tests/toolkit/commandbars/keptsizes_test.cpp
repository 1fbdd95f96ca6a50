// What a bar keeps between layouts and paints: control sizes measured once and measured again when the
// control, its picture, the font or the theme changes; the kept paint buffer shows what printing draws.
#include <gtest/gtest.h>

#include "common/QKVImageManager.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/themes/QKVDefaultTheme.h"
#include "commandbars/commandbars_test_support.h"

using cbtest::CTestSite;

namespace
{
// The default look, counting the controls it measures on tool bars.
class CCountingTheme : public CQKVDefaultTheme
{
public:
    int m_nMeasured = 0;
    virtual CSize DrawControlToolbarParent(CDC* pDC, CQKVControl* pControl, BOOL bDraw) override
    {
        if (!bDraw)
            m_nMeasured++;
        return CQKVDefaultTheme::DrawControlToolbarParent(pDC, pControl, bDraw);
    }
};

CCountingTheme* MakeTheme()
{
    CCountingTheme* pTheme = new CCountingTheme();
    pTheme->RefreshMetrics();
    return pTheme;
}

// A sixteen-pixel picture for the command.
void AddPicture(CQKVImageManager* pImages, UINT nId)
{
    CClientDC dcScreen(NULL);
    CDC dc;
    dc.CreateCompatibleDC(&dcScreen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dcScreen, 16, 16);
    CBitmap* pOld = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 16, 16, RGB(255, 0, 255));
    dc.FillSolidRect(2, 2, 12, 12, RGB(0, 90, 160));
    dc.SelectObject(pOld);
    ASSERT_TRUE(pImages->SetIconsFromBitmap(bmp, &nId, 1, 16, 16, qkvImageNormal, FALSE));
}

struct KeptSizesFixture : ::testing::Test
{
    CTestSite site;
    CQKVCommandBars* pCommandBars = NULL;
    CQKVImageManager* pImages = NULL;
    CCountingTheme* pTheme = NULL;
    CQKVToolBar* pBar = NULL;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 220)));
        pCommandBars = site.m_pCommandBars;
        pImages = new CQKVImageManager();
        pCommandBars->SetImageManager(pImages);
        pTheme = MakeTheme();
        pCommandBars->SetPaintManager(pTheme);
        pBar = pCommandBars->AddToolBar(_T("Kept"), qkvBarTop);
        ASSERT_NE(nullptr, pBar);
        pBar->GetControls()->Add(qkvControlTypeButton, 500)->SetCaption(_T("Open"));
        AddPicture(pImages, 501);
        pBar->GetControls()->Add(qkvControlTypeButton, 501)->SetCaption(_T("Save"));
        pBar->GetControls()->Add(qkvControlTypePopup, 502)->SetCaption(_T("&Insert"));
        pBar->GetControls()->Add(qkvControlTypeButton, 503)->SetCaption(_T("Print preview"));
        site.Layout();
    }

    // Each laid-out control of the test as wide as the paint manager measures it now (the bar's expand
    // button is placed, not measured).
    void ExpectFreshWidths()
    {
        CClientDC dc(pBar);
        for (int i = 0; i < pBar->GetControlCount(); i++)
        {
            CQKVControl* pControl = pBar->GetControl(i);
            if (!pControl->IsVisible() || pControl->GetID() < 500 || pControl->GetID() >= 600)
                continue;
            CSize szFresh = pCommandBars->GetPaintManager()->DrawControl(&dc, pControl, FALSE);
            EXPECT_EQ(szFresh.cx, pControl->GetRect().Width()) << "control " << i;
        }
    }
    // The number of controls measured by a layout of the site at this width.
    int MeasuredByLayout(int nWidth)
    {
        CCountingTheme* pCounting = dynamic_cast<CCountingTheme*>(pCommandBars->GetPaintManager());
        if (pCounting)
            pCounting->m_nMeasured = 0;
        site.SetWindowPos(NULL, 0, 0, nWidth, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        site.Layout();
        return pCounting ? pCounting->m_nMeasured : -1;
    }
};
} // namespace

TEST_F(KeptSizesFixture, LayoutsAtAnyWidthUseTheKeptSizes)
{
    ExpectFreshWidths();
    EXPECT_EQ(0, MeasuredByLayout(600));
    EXPECT_EQ(0, MeasuredByLayout(150));   // narrow enough that controls are hidden
    EXPECT_EQ(0, MeasuredByLayout(600));
    ExpectFreshWidths();
}

TEST_F(KeptSizesFixture, WhatAControlIsMeasuredForChangingMeasuresItAgain)
{
    struct Case
    {
        const char* pszName;
        std::function<void(KeptSizesFixture&)> change;
        int nMeasuredAtLeast;
    };
    const Case cases[] = {
        {"caption", [](KeptSizesFixture& f) { f.pBar->GetControl(0)->SetCaption(_T("Open a much longer file")); }, 1},
        {"picture", [](KeptSizesFixture& f) { AddPicture(f.pImages, 500); }, 1},
        {"style", [](KeptSizesFixture& f) { f.pBar->GetControl(1)->SetStyle(qkvStyleIconCaption); }, 1},
        {"width", [](KeptSizesFixture& f) { f.pBar->GetControl(3)->SetWidth(90); }, 1},
        {"font",
         [](KeptSizesFixture& f) {
             LOGFONT lf = {};
             f.pCommandBars->GetPaintManager()->GetRegularFont()->GetLogFont(&lf);
             lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight * 2 : -24;
             f.pCommandBars->GetPaintManager()->SetCommandBarsFontIndirect(&lf);
         },
         4},
        {"theme", [](KeptSizesFixture& f) { f.pCommandBars->SetPaintManager(MakeTheme()); }, 4},
        {"metrics", [](KeptSizesFixture& f) { f.pCommandBars->GetPaintManager()->RefreshMetrics(); }, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(0, MeasuredByLayout(600));
        c.change(*this);
        EXPECT_GE(MeasuredByLayout(600), c.nMeasuredAtLeast);
        ExpectFreshWidths();
    }
    // A changed caption and a new picture reach the layout, not only the count.
    EXPECT_EQ(pBar->GetControl(0)->GetRect().Width(), pBar->GetButtonSize().cx);
    EXPECT_EQ(90, pBar->GetControl(3)->GetRect().Width());
}

TEST_F(KeptSizesFixture, ControlsThatMeasureThemselvesAreNotKept)
{
    // A class of its own may measure from its own state, here after the plain measure: it is asked every time.
    struct CGrowingButton : public CQKVControlButton
    {
        int m_nOwnWidth = 0;
        virtual CSize GetSize(CDC* pDC) override
        {
            return m_nOwnWidth ? CSize(m_nOwnWidth, 22) : CQKVControlButton::GetSize(pDC);
        }
    };
    CGrowingButton* pGrowing = new CGrowingButton();
    pBar->GetControls()->AddControl(pGrowing, 504);
    pGrowing->SetCaption(_T("Grow"));
    site.Layout();
    ExpectFreshWidths();
    pGrowing->m_nOwnWidth = 70;
    site.Layout();
    EXPECT_EQ(70, pGrowing->GetRect().Width());
}

TEST_F(KeptSizesFixture, PaintedBarsShowWhatPrintingDraws)
{
    // Bars of different sizes painted one after the other through the kept buffer, which grows for the
    // second; each shows on the screen exactly what WM_PRINTCLIENT draws.
    CQKVToolBar* pTall = pCommandBars->AddToolBar(_T("Tall"), qkvBarLeft);
    for (int i = 0; i < 6; i++)
        pTall->GetControls()->Add(qkvControlTypeButton, 510 + i)->SetCaption(_T("Left"));
    site.Layout();
    for (CQKVToolBar* pPainted : {pBar, pTall, pBar})
    {
        pPainted->Invalidate();
        pPainted->UpdateWindow();
        cbtest::BarPicture printed(pPainted);
        wndtest::Dib shown(printed.cx, printed.cy, RGB(1, 2, 3));
        wndtest::CaptureWindow(pPainted->m_hWnd, shown);
        int nDifferent = 0;
        for (int y = 0; y < shown.cy; y++)
            for (int x = 0; x < shown.cx; x++)
                nDifferent += shown.Pixel(x, y) != printed.Pixel(x, y) ? 1 : 0;
        EXPECT_EQ(0, nDifferent) << pPainted->GetTitle().GetString();
    }
}
