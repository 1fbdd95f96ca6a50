// Popup rows and edit fields of the classic and the Office XP looks, pixel by pixel: the check cell, where a
// row's highlight starts, the split line, the submenu arrow, and edit, combo and spin fields in their states.
#include <gtest/gtest.h>

#include "commandbars/commandbars_test_support.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/themes/QKVDefaultTheme.h"
#include "commandbars/themes/QKVOfficeTheme.h"

#include <vector>

namespace
{
// Draws single controls into small bitmaps through two themes and compares chosen pixels with
// expected colours. Each test holds a table of cases, a case being a theme, a control state and a
// list of probes. Its loop puts the state on a control, draws the control over a kBack bitmap and
// hands the result to ExpectProbes. Probe colours are looked up in the theme that drew, so a probe
// checks which colour index lands at a point, not the RGB value behind that index.
const COLORREF kBack = RGB(1, 2, 3);
const int kNone = -1;     // the background shows
const int kDither = -2;   // the classic checker of colours 15 and 20

// An expected colour at a point: a paint-manager colour index, kNone or kDither.
struct Probe
{
    int x, y;
    // COLOR_* constants and the bare numbers in the tables are all passed to GetColor as indices.
    // The two special values are negative so that they cannot collide with an index; 0 is already
    // taken by COLOR_SCROLLBAR.
    int nColor;
};

// The checks are non-fatal, so one wrong pixel does not hide the remaining probes. A kDither probe
// also reads the neighbours to the right and diagonally below: (2, 2) needs (3, 2) and (3, 3) as
// well, so it must stay one pixel clear of the bitmap's right and bottom edges.
void ExpectProbes(CQKVPaintManager* pTheme, const wndtest::Dib& dib, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
        if (p.nColor == kDither)
        {
            COLORREF a = dib.Pixel(p.x, p.y), b = dib.Pixel(p.x + 1, p.y);
            EXPECT_NE(a, b);
            EXPECT_EQ(a, dib.Pixel(p.x + 1, p.y + 1));
            // Either colour may fall on the probed pixel, because that depends on how the pattern
            // is aligned; only the pairing of the two colours is fixed.
            EXPECT_TRUE((a == pTheme->GetColor(COLOR_3DFACE) && b == pTheme->GetColor(COLOR_3DHIGHLIGHT)) ||
                        (b == pTheme->GetColor(COLOR_3DFACE) && a == pTheme->GetColor(COLOR_3DHIGHLIGHT)));
        }
        else
        {
            // A kNone probe passes when the pixel still has the colour the bitmap was filled with,
            // which shows that the drawing left this point alone.
            COLORREF clr = p.nColor == kNone ? kBack : pTheme->GetColor(p.nColor);
            EXPECT_EQ(clr, dib.Pixel(p.x, p.y)) << std::hex << clr << " " << dib.Pixel(p.x, p.y);
        }
    }
}

// A combo box whose list a test opens and closes.
class CDroppableCombo : public CQKVControlComboBox
{
public:
    void SetDropped(BOOL bDropped) { m_bPopup = bDropped; }
};

// Holds one theme for the length of a test. The metrics are refreshed on construction because the
// popup test computes probe positions from them. A copy of the holder would release the same theme
// a second time, so keep it as a plain local.
template <class TTheme> struct Theme
{
    TTheme* p = new TTheme();
    Theme() { p->RefreshMetrics(); }
    ~Theme() { p->InternalRelease(); }
};
} // namespace

// Each case draws one row of a popup bar. Positions that depend on the font are computed from the
// theme's metrics before the table is built, so the probes follow the text height instead of
// assuming one.
TEST(PopupRows, CheckCellHighlightSplitLineAndArrowOfTheClassicAndOfficeLooks)
{
    Theme<CQKVDefaultTheme> classic;
    Theme<CQKVOfficeTheme> office;
    CQKVPopupBar* pPopup = new CQKVPopupBar();
    // Rows of 200 x 22 without icons; the split line lies 20 pixels from the right, the arrow 11.
    const int xSplit = 180, xArrow = 189, y = 11;
    // The classic check cell is the row's first W pixels; the highlight then starts at W + 1.
    const int W = QKVMax(16 + 4, classic.p->m_nTextHeight);
    // The Office check frame (20 x 20) is centred in a cell of max(20, text height + 4), moved right by half the
    // text gap when the bar shows no gripper.
    int xCell = pPopup->IsShowGripper() ? 0 : office.p->m_nPopupBarTextPadding / 2;
    // The left edge of the frame is the cell's centre less half of 20. With xCell 4 and a text
    // height of 18 the cell is 22 wide, its centre is (8 + 22) / 2 = 15 and x0 is 5.
    const int x0 = (2 * xCell + QKVMax(20, office.p->m_nTextHeight + 4)) / 2 - 10;
    // Check marks pass through (centre - 2, top + 11) of their 20 x 20 square; radio dots fill its centre.
    const int xMarkClassic = W / 2 - 2, xMarkOffice = x0 + 8;
    struct Case
    {
        const char* pszName;
        CQKVPaintManager* pTheme;
        // Applied to the classic theme before every case, the Office ones included, so a TRUE
        // never carries over into the next case.
        BOOL bFullRow;
        // The initialisers follow this order: type, checked, selected, enabled. The edit test
        // below lists enabled first, so rows cannot be copied between the two tables unchanged.
        int nType, nChecked, nSelected, nEnabled;
        // Probes at y = 11 cross the middle of the row. The check marks are probed at y = 12,
        // since a 20-pixel square centred in a 22-pixel row starts at 1 and the mark passes 11
        // below its top.
        std::vector<Probe> probes;
    } cases[] = {
        {"classic hot item", classic.p, FALSE, qkvControlTypeButton, 0, 1, 1,
         {{0, y, COLOR_HIGHLIGHT}, {W + 1, y, COLOR_HIGHLIGHT}}},
        {"classic checked item", classic.p, FALSE, qkvControlTypeButton, 1, 0, 1,
         {{0, y, COLOR_3DSHADOW}, {W - 1, y, COLOR_3DHIGHLIGHT}, {2, 2, kDither}, {xMarkClassic, 12, COLOR_BTNTEXT},
          {W + 1, y, kNone}}},
        {"classic checked hot item: the highlight starts after the cell", classic.p, FALSE, qkvControlTypeButton, 1, 1,
         1, {{0, y, COLOR_3DSHADOW}, {2, 2, kNone}, {W, y, kNone}, {W + 1, y, COLOR_HIGHLIGHT}}},
        {"classic checked, disabled and hot: still highlighted", classic.p, FALSE, qkvControlTypeButton, 1, 1, 0,
         {{0, y, COLOR_3DSHADOW}, {xMarkClassic, 12, COLOR_GRAYTEXT}, {W + 1, y, COLOR_HIGHLIGHT}}},
        {"classic full-row: a checked hot item keeps its dithered cell", classic.p, TRUE, qkvControlTypeButton, 1, 1, 1,
         {{0, y, COLOR_3DSHADOW}, {2, 2, kDither}, {W + 1, y, COLOR_HIGHLIGHT}}},
        {"classic full-row: also when disabled", classic.p, TRUE, qkvControlTypeButton, 1, 0, 0,
         {{0, y, COLOR_3DSHADOW}, {2, 2, kDither}, {W + 1, y, kNone}}},
        {"classic checked radio", classic.p, FALSE, qkvControlTypeRadioButton, 1, 0, 1,
         {{0, y, COLOR_3DSHADOW}, {W / 2, y, COLOR_BTNTEXT}}},
        {"classic hot split item", classic.p, FALSE, qkvControlTypeSplitPopup, 0, 1, 1,
         {{0, y, COLOR_HIGHLIGHT}, {xSplit, y, COLOR_3DSHADOW}, {xArrow, y, COLOR_HIGHLIGHTTEXT}}},
        {"classic split item", classic.p, FALSE, qkvControlTypeSplitPopup, 0, 0, 1,
         {{0, y, kNone}, {xSplit, y, COLOR_BTNTEXT}, {xArrow, y, COLOR_BTNTEXT}}},
        {"classic disabled split item", classic.p, FALSE, qkvControlTypeSplitPopup, 0, 0, 0,
         {{xSplit, y, COLOR_GRAYTEXT}, {xArrow, y, COLOR_GRAYTEXT}}},
        {"classic hot submenu", classic.p, FALSE, qkvControlTypePopup, 0, 1, 1,
         {{0, y, COLOR_HIGHLIGHT}, {xSplit, y, COLOR_HIGHLIGHT}, {xArrow, y, COLOR_HIGHLIGHTTEXT}}},
        {"office hot item", office.p, FALSE, qkvControlTypeButton, 0, 1, 1, {{0, y, 32}, {1, y, 31}, {x0, y, 31}}},
        {"office checked item", office.p, FALSE, qkvControlTypeButton, 1, 0, 1,
         {{0, y, kNone}, {x0, y, 37}, {x0 + 2, 4, 36}}},
        {"office checked hot item", office.p, FALSE, qkvControlTypeButton, 1, 1, 1,
         {{0, y, 32}, {x0, y, 50}, {x0 + 2, 4, 33}, {x0 + 21, y, 31}}},
        {"office checked disabled item: a frame without fill", office.p, FALSE, qkvControlTypeButton, 1, 0, 0,
         {{x0, y, 58}, {x0 + 2, 4, kNone}, {xMarkOffice, 12, 40}}},
        {"office checked radio", office.p, FALSE, qkvControlTypeRadioButton, 1, 0, 1, {{x0, y, 37}, {x0 + 2, 4, 36}}},
        {"office hot split item", office.p, FALSE, qkvControlTypeSplitPopup, 0, 1, 1,
         {{0, y, 32}, {xSplit, y, 32}, {xArrow, y, 45}}},
        {"office split item", office.p, FALSE, qkvControlTypeSplitPopup, 0, 0, 1,
         {{0, y, kNone}, {xSplit, y, COLOR_3DSHADOW}, {xArrow, y, 44}}},
        {"office disabled split item", office.p, FALSE, qkvControlTypeSplitPopup, 0, 0, 0,
         {{xSplit, y, 35}, {xArrow, y, 35}}},
        {"office hot submenu", office.p, FALSE, qkvControlTypePopup, 0, 1, 1,
         {{0, y, 32}, {xSplit, y, 31}, {xArrow, y, 45}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        classic.p->m_bFullRowPopupHighlight = c.bFullRow;
        // Every case gets a new control and removes it after the probes, so no state survives from
        // one case to the next.
        CQKVControl* pControl = pPopup->GetControls()->Add(c.nType, 5000);
        // The row has the size of the bitmap and starts at 0, 0, so probe coordinates are both row
        // and bitmap coordinates.
        pControl->SetRect(CRect(0, 0, 200, 22));
        pControl->SetChecked(c.nChecked);
        pControl->SetEnabled(c.nEnabled);
        pControl->SetSelected(c.nSelected);
        wndtest::Dib dib(200, 22, kBack);
        c.pTheme->DrawControlPopupParent(&dib.dc, pControl, TRUE);
        ::GdiFlush();
        // The flush before this completes any drawing GDI still holds in its batch; without it the
        // probes could read old pixels.
        ExpectProbes(c.pTheme, dib, c.probes);
        pPopup->GetControls()->Remove(pControl);
    }
    // The Office check mark is black on the light checked fill.
    {
        CQKVControl* pControl = pPopup->GetControls()->Add(qkvControlTypeButton, 5000);
        pControl->SetRect(CRect(0, 0, 200, 22));
        pControl->SetChecked(1);
        wndtest::Dib dib(200, 22, kBack);
        office.p->DrawControlPopupParent(&dib.dc, pControl, TRUE);
        ::GdiFlush();
        // Compared with literal black instead of a colour index, so this fails if the theme's mark
        // colour changes, which an index probe would not notice.
        EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(xMarkOffice, 12));
    }
    // The themes are released by their holders when the test returns, after the popup bar.
    pPopup->InternalRelease();
}

// One edit and one combo serve all cases. The geometry is measured and asserted first, because the
// probe tables use fixed coordinates that mean nothing if the fields are laid out differently.
TEST(EditFields, EditComboAndSpinOfTheClassicAndOfficeLooks)
{
    Theme<CQKVDefaultTheme> classic;
    Theme<CQKVOfficeTheme> office;
    CQKVToolBar* pBar = new CQKVToolBar();
    CQKVControlEdit* pEdit = dynamic_cast<CQKVControlEdit*>(pBar->GetControls()->Add(qkvControlTypeEdit, 1));
    ASSERT_NE(nullptr, pEdit);
    // Created here and handed over with AddControl, because Add takes only a control type and
    // could not produce this test's subclass.
    CDroppableCombo* pCombo = new CDroppableCombo();
    pBar->GetControls()->AddControl(pCombo, 2);
    pEdit->SetShowSpinButtons(TRUE);
    const CRect rc(0, 0, 80, 22);
    pEdit->SetRect(rc);
    pCombo->SetRect(rc);
    wndtest::Dib measure(1, 1);
    // These passes with FALSE come before the label, thumb and spin button sizes are read below.
    // What they might paint does not matter, so a 1 x 1 bitmap is enough.
    classic.p->DrawControl(&measure.dc, pEdit, FALSE);
    classic.p->DrawControl(&measure.dc, pCombo, FALSE);
    // The probes count from the control's left edge, so a label would shift the field away from
    // points such as (5, 11).
    ASSERT_EQ(0, pEdit->GetLabelWidth());
    // With a thumb of 15 the button starts at 65, which keeps the probes at xb + 1, xb + 2 and 77
    // inside it.
    ASSERT_GE(pCombo->GetThumbWidth(), 15);
    // The spin buttons: (62, 1, 79, 21) split at y = 11; the combo's button: xb to the right edge.
    ASSERT_EQ(CRect(62, 1, 79, 21), pEdit->GetSpinButtonsRect());
    // Taken once after the classic measuring pass and used for the probes of both looks. A thumb
    // of 17 gives xb = 63.
    const int xb = rc.right - pCombo->GetThumbWidth();
    const int kEdit = 0, kCombo = 1;
    struct Case
    {
        const char* pszName;
        CQKVPaintManager* pTheme;
        // In the cases with a pressed spin button nSelected carries the same 4 or 5 as nPressed;
        // elsewhere it is 0 or 1.
        int nControl, nEnabled, nSelected, nPressed;   // nPressed: 4 or 5 for a spin half; 1 drops a combo
        int nArrow;                                     // colour of the combo's arrow (-1 for edits)
        // Pressing swaps the two sides of a classic relief: the up half has COLOR_WINDOW at x = 63
        // and COLOR_3DSHADOW at x = 77 when raised, and the reverse when pressed.
        std::vector<Probe> probes;
    } cases[] = {
        // Classic: the up half at (63, 2, 78, 11), the down half at (63, 11, 78, 20); arrows with apexes at
        // (70, 5) and (70, 16), bases two rows away.
        {"classic selected edit", classic.p, kEdit, 1, 1, 0, -1,
         {{0, 11, COLOR_3DSHADOW}, {1, 11, COLOR_3DFACE}, {5, 11, COLOR_WINDOW}, {63, 5, COLOR_WINDOW},
          {77, 5, COLOR_3DSHADOW}, {63, 15, COLOR_WINDOW}, {65, 4, COLOR_3DFACE}, {70, 5, COLOR_BTNTEXT},
          {70, 4, COLOR_3DFACE}, {68, 7, COLOR_BTNTEXT}, {70, 16, COLOR_BTNTEXT}, {68, 14, COLOR_BTNTEXT}}},
        {"classic up button pressed", classic.p, kEdit, 1, 4, 4, -1,
         {{63, 5, COLOR_3DSHADOW}, {77, 5, COLOR_WINDOW}, {63, 15, COLOR_WINDOW}}},
        {"classic down button pressed", classic.p, kEdit, 1, 5, 5, -1,
         {{63, 5, COLOR_WINDOW}, {63, 15, COLOR_3DSHADOW}, {77, 15, COLOR_WINDOW}}},
        {"classic edit", classic.p, kEdit, 1, 0, 0, -1,
         {{0, 11, kNone}, {1, 11, COLOR_3DFACE}, {63, 5, COLOR_WINDOW}, {65, 4, COLOR_3DFACE}}},
        {"classic disabled edit", classic.p, kEdit, 0, 0, 0, -1,
         {{1, 11, COLOR_3DHIGHLIGHT}, {5, 11, kNone}, {68, 7, COLOR_GRAYTEXT}}},
        // Office: the halves at (62, 1, 79, 11) and (62, 11, 79, 21), apexes at the centres (70, 6) and (70, 16).
        {"office edit, up button pressed", office.p, kEdit, 1, 4, 4, -1,
         {{0, 11, 32}, {5, 11, COLOR_WINDOW}, {62, 5, 32}, {66, 11, 32}, {66, 4, 33}, {66, 18, 31},
          {70, 6, COLOR_BTNTEXT}, {70, 5, 33}, {68, 8, COLOR_BTNTEXT}, {70, 16, COLOR_BTNTEXT}, {70, 17, 31},
          {68, 14, COLOR_BTNTEXT}}},
        {"office edit, down button pressed", office.p, kEdit, 1, 5, 5, -1,
         {{66, 4, 31}, {66, 18, 33}, {70, 16, COLOR_BTNTEXT}, {70, 17, 33}}},
        {"office edit", office.p, kEdit, 1, 0, 0, -1, {{0, 11, kNone}, {5, 11, COLOR_WINDOW}, {62, 5, COLOR_WINDOW},
                                                      {66, 4, kNone}, {70, 6, COLOR_BTNTEXT}}},
        {"office disabled edit", office.p, kEdit, 0, 0, 0, -1,
         {{1, 11, 40}, {5, 11, COLOR_3DFACE}, {68, 8, COLOR_GRAYTEXT}}},
        {"classic combo", classic.p, kCombo, 1, 0, 0, COLOR_BTNTEXT,
         {{5, 11, COLOR_WINDOW}, {1, 11, COLOR_3DFACE}, {xb + 1, 11, COLOR_3DHIGHLIGHT}, {77, 11, COLOR_3DHIGHLIGHT}}},
        {"classic selected combo", classic.p, kCombo, 1, 1, 0, COLOR_BTNTEXT,
         {{0, 11, COLOR_3DSHADOW}, {xb, 11, COLOR_3DFACE}, {xb + 1, 11, COLOR_3DHIGHLIGHT}, {77, 11, COLOR_3DSHADOW}}},
        {"classic dropped combo", classic.p, kCombo, 1, 1, 1, COLOR_BTNTEXT,
         {{xb + 1, 11, COLOR_3DSHADOW}, {77, 11, COLOR_3DHIGHLIGHT}}},
        {"classic disabled combo", classic.p, kCombo, 0, 0, 0, COLOR_BTNTEXT, {{1, 11, COLOR_3DHIGHLIGHT}, {5, 11, kNone}}},
        {"office combo", office.p, kCombo, 1, 0, 0, 46, {{0, 11, kNone}, {5, 11, COLOR_WINDOW}, {xb + 1, 11, COLOR_WINDOW}}},
        {"office selected combo", office.p, kCombo, 1, 1, 0, 45, {{0, 11, 32}, {xb, 11, 32}, {xb + 2, 11, 31}}},
        {"office dropped combo", office.p, kCombo, 1, 1, 1, 47, {{xb, 11, 50}, {xb + 2, 11, 33}}},
        {"office disabled combo", office.p, kCombo, 0, 0, 0, 40, {{1, 11, 40}, {5, 11, COLOR_3DFACE}}},
    };
    // The controls are reused, so every case must set the enabled, selected and pressed or dropped
    // state again, even where it is 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CQKVControl* pControl = c.nControl == kEdit ? (CQKVControl*)pEdit : (CQKVControl*)pCombo;
        pControl->SetEnabled(c.nEnabled);
        pControl->SetSelected(c.nSelected);
        if (c.nControl == kEdit)
            pEdit->SetPressed(c.nPressed);
        else
            pCombo->SetDropped(c.nPressed == 1);
        wndtest::Dib dib(80, 22, kBack);
        c.pTheme->DrawControl(&dib.dc, pControl, TRUE);
        ::GdiFlush();
        ExpectProbes(c.pTheme, dib, c.probes);
        if (c.nArrow >= 0)
        {
            COLORREF clrArrow = c.pTheme->GetColor(c.nArrow);
            // The arrow is counted over the whole button instead of probed, so its exact place and
            // shape may vary as long as five pixels have its colour.
            EXPECT_GE(dib.Count(xb, 0, 80, 22, [&](COLORREF clr) { return clr == clrArrow; }), 5) << "the arrow";
        }
    }
    // The last case already leaves the combo closed; this keeps it closed before the bar is
    // released, whatever the order of the cases.
    pCombo->SetDropped(FALSE);
    pBar->InternalRelease();
}
