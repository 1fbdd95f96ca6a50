// Edit fields and combo boxes in the ribbon look: the field's frame and background by state, the style's
// drop-down button state and the spin buttons.
#include <gtest/gtest.h>

#include "common/QKVOffice2007Images.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/themes/QKVRibbonTheme.h"
#include "commandbars/commandbars_test_support.h"

namespace
{
// A real site window with one tool bar under theme 6. Each test changes the state of a field,
// calls Relayout, takes a picture of the bar and compares single pixels with the live theme's
// colours and images.
struct RibbonFieldsFixture : ::testing::Test
{
    cbtest::CTestSite site;
    CQKVToolBar* pBar = NULL;
    CQKVControlComboBox* pCombo = NULL;
    CQKVControlEdit* pEdit = NULL;

    void SetUp() override
    {
        // The theme is process-wide: it is chosen before the site and its controls exist, and
        // TearDown puts theme 0 back for the tests that follow.
        CQKVPaintManager::SetTheme(6);
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 620, 420)));
        pBar = site.m_pCommandBars->AddToolBar(_T("Fields"), qkvBarTop);
        pCombo = dynamic_cast<CQKVControlComboBox*>(pBar->GetControls()->Add(qkvControlTypeComboBox, 3200));
        pEdit = dynamic_cast<CQKVControlEdit*>(pBar->GetControls()->Add(qkvControlTypeEdit, 3100));
        // Add returns the base type, so a control of another class would leave a null here; the
        // assertion stops before it is used.
        ASSERT_TRUE(pCombo && pEdit);
        pCombo->SetWidth(120);
        pEdit->SetWidth(100);
        pEdit->SetShowSpinButtons(TRUE);
        Relayout();
    }
    void TearDown() override { CQKVPaintManager::SetTheme(0); }
    void Relayout()
    {
        // Call this after each change of state and before the picture. The layout runs first and
        // the hiding last, so that an edit window the layout brings up is hidden too. The checks
        // allow for a field without an edit window.
        site.Layout();
        pBar->OnRecalcLayout();
        // The edit windows are hidden for the pictures: what the bar draws under them shows.
        if (pEdit->GetEditCtrl() && pEdit->GetEditCtrl()->GetSafeHwnd())
            pEdit->GetEditCtrl()->ShowWindow(SW_HIDE);
        if (pCombo->GetEditCtrl() && pCombo->GetEditCtrl()->GetSafeHwnd())
            pCombo->GetEditCtrl()->ShowWindow(SW_HIDE);
    }
    CQKVRibbonTheme* Theme() const { return dynamic_cast<CQKVRibbonTheme*>(CQKVPaintManager::GetGlobal()); }
};

// True when the corners of rc (one pixel in) show state nState of nCount of the image stretched into rc over
// the field's fill (the images are partly translucent).
bool ShowsImageState(cbtest::BarPicture& pic, LPCTSTR lpszImage, CRect rc, int nState, int nCount, COLORREF clrUnder)
{
    // A missing image makes the comparison fail rather than pass for want of something to compare.
    CQKVOffice2007Image* pImage = QKVGetOffice2007Images()->GetImage(lpszImage);
    if (!pImage)
        return false;
    // The reference has the size of the whole picture, so rc means the same place in both.
    wndtest::Dib ref(pic.cx, pic.cy, RGB(1, 2, 3));
    // The fill has to come before the image, because translucent pixels mix with what lies under
    // them.
    ref.dc.FillSolidRect(rc, clrUnder);
    pImage->DrawImageTransparent(&ref.dc, rc, pImage->GetSourceRect(nState, nCount), CRect(2, 2, 2, 2),
                                 RGB(255, 0, 255));
    ::GdiFlush();
    // Right and bottom are exclusive: for a rectangle from 100 to 115 the probed columns are 101
    // and 113.
    for (CPoint pt : {CPoint(rc.left + 1, rc.top + 1), CPoint(rc.right - 2, rc.top + 1),
                      CPoint(rc.left + 1, rc.bottom - 2), CPoint(rc.right - 2, rc.bottom - 2)})
        if (ref.Pixel(pt.x, pt.y) != pic.Pixel(pt.x, pt.y))
            return false;
    return true;
}
} // namespace

TEST_F(RibbonFieldsFixture, ComboFieldAndDropDownButtonFollowTheState)
{
    struct Case
    {
        BOOL bEnabled;
        int nSelected;
        BOOL bDropDown;   // with an edit part
        int nButtonState;
        COLORREF clrInside;   // 0: the idle edit colour
    } cases[] = {
        {TRUE, 0, FALSE, 0, 0},
        {TRUE, 1, FALSE, 2, RGB(255, 255, 255)},
        {TRUE, 1, TRUE, 1, RGB(255, 255, 255)},    // an edit part without the focus looks lighter
        {FALSE, 0, FALSE, 4, 1},                   // 1: colour 15
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        pCombo->SetDropDown(c.bDropDown);
        pCombo->SetEnabled(c.bEnabled);
        pCombo->SetSelected(c.nSelected);
        Relayout();
        cbtest::BarPicture pic(pBar);
        CRect rc = pCombo->GetRect();
        // The label takes the left part of the control. The field is the rest, and the button is
        // the last GetThumbWidth pixels of the field.
        CRect rcField(rc.left + pCombo->GetLabelWidth(), rc.top, rc.right, rc.bottom);
        CRect rcButton(rcField.right - pCombo->GetThumbWidth(), rc.top, rcField.right, rc.bottom);
        // The table's colours are markers, not expected values: 0 picks the idle edit colour, 1
        // the face colour, and white falls through to the theme's window colour, whatever that is
        // on this system.
        COLORREF clrInside = c.clrInside == 0   ? Theme()->m_clrEditTextNormal
                             : c.clrInside == 1 ? Theme()->GetColor(COLOR_3DFACE)
                                                : Theme()->GetColor(COLOR_WINDOW);
        EXPECT_EQ(Theme()->GetColor(53), pic.Pixel(rcField.left, rcField.CenterPoint().y)) << "frame";
        // Two pixels in from the corner is past the frame and still left of the text.
        EXPECT_EQ(clrInside, pic.Pixel(rcField.left + 2, rcField.top + 2));
        EXPECT_TRUE(ShowsImageState(pic, _T("TOOLBARBUTTONSCOMBODROPDOWN"), rcButton, c.nButtonState, 5, clrInside));
    }
}

TEST_F(RibbonFieldsFixture, EditFieldAndSpinButtons)
{
    // One image holds ten states, 0 to 4 for the upper arrow and 5 to 9 for the lower. The lower
    // button's state is its own state plus 5: pressed is 3, so 8 is expected, and disabled is 4,
    // so 9.
    struct Case
    {
        BOOL bEnabled;
        int nSelected, nPressed;
        int nUp, nDown;
    } cases[] = {
        {TRUE, 0, 0, 0, 5},
        {TRUE, 1, 0, 1, 6},
        {TRUE, 4, 0, 2, 6},   // the mouse over the upper button
        {TRUE, 5, 5, 1, 8},   // the lower button pressed
        {FALSE, 0, 0, 4, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        pEdit->SetEnabled(c.bEnabled);
        pEdit->SetSelected(c.nSelected);
        pEdit->SetPressed(c.nPressed);
        Relayout();
        cbtest::BarPicture pic(pBar);
        CRect rc = pEdit->GetRect();
        CRect rcField(rc.left + pEdit->GetLabelWidth(), rc.top, rc.right, rc.bottom);
        // The two buttons meet at the middle and leave the frame's pixel free on the outside. With
        // a top of 0 and a bottom of 22 the middle is 11, and the buttons cover rows 1 to 10 and
        // 11 to 20.
        int nMid = (rc.top + rc.bottom) / 2;
        // A selection of 4 or 5 names the button under the mouse, yet the field counts as hot all
        // the same, so a nonzero value is enough for the window colour.
        COLORREF clrInside = !c.bEnabled ? Theme()->GetColor(COLOR_3DFACE)
                             : c.nSelected ? Theme()->GetColor(COLOR_WINDOW)
                                           : Theme()->m_clrEditTextNormal;
        EXPECT_TRUE(ShowsImageState(pic, _T("TOOLBARBUTTONSPINARROWSVERTICAL"),
                                    CRect(rc.right - 18, rc.top + 1, rc.right - 1, nMid), c.nUp, 10, clrInside));
        EXPECT_TRUE(ShowsImageState(pic, _T("TOOLBARBUTTONSPINARROWSVERTICAL"),
                                    CRect(rc.right - 18, nMid, rc.right - 1, rc.bottom - 1), c.nDown, 10, clrInside));
        EXPECT_EQ(clrInside, pic.Pixel(rcField.left + 3, rcField.top + 2));
        EXPECT_EQ(Theme()->GetColor(53), pic.Pixel(rcField.right - 1, rcField.top)) << "frame";
    }
    pEdit->SetPressed(0);
}
