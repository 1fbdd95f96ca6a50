/*
 * Shows the calendar's current options, reminders and theme in a dialog, and writes them back when
 * the user presses OK. One table pairs check boxes with option members, and both OnInitDialog and
 * OnOK walk it, so reading and writing stay in step. The theme is not edited in place: OnOK either
 * removes it or builds a new one from the controls. The colour list keeps each colour as item
 * data, draws it as a swatch and hands the chosen one to the new theme.
 */
#include "AdvancedOptionsDlg.h"

#include "resource.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"
#include "common/QKVImageManager.h"
#include "resources/QKVCalendarResource.h"

#include <framework/Gdi.h>

// ---------------------------------------------------------------------------------------------------------------
// CComboBoxColors

const COLORREF CComboBoxColors::kColors[kColorCount] = {
    RGB(93, 140, 201), RGB(114, 164, 90), RGB(190, 104, 134), RGB(90, 164, 164),  RGB(113, 113, 205),
    RGB(92, 166, 116), RGB(93, 105, 105), RGB(157, 157, 87),  RGB(140, 110, 200), RGB(169, 143, 93),
    RGB(90, 164, 140), RGB(97, 151, 177), RGB(139, 139, 139), RGB(255, 209, 81),  RGB(145, 153, 164)};

// Starts from an empty list, so it can be called again without doubling the colours. The first
// colour is left selected, which is what remains when SelectColor later finds no match.
void CComboBoxColors::FillColors()
{
    ResetContent();
    for (COLORREF clr : kColors)
    {
        // AddString returns the place the item was given, and the colour is attached to that
        // index. The text is empty because DrawItem paints only the colour.
        int nItem = AddString(_T(""));
        SetItemData(nItem, clr);
    }
    SetCurSel(0);
}

void CComboBoxColors::SelectColor(COLORREF clr)
{
    for (int i = 0; i < GetCount(); i++)
        if ((COLORREF)GetItemData(i) == clr)
        {
            SetCurSel(i);
            return;
        }
}

// With no selection the default index is used in its place: 0 gives RGB(93, 140, 201). An index
// outside the list, such as 15 with fifteen colours, gives -1.
COLORREF CComboBoxColors::GetSelectedColor(int nDefaultIndex)
{
    int nIndex = GetCurSel();
    if (nIndex < 0)
        nIndex = nDefaultIndex;
    if (nIndex < 0 || nIndex >= GetCount())
        return (COLORREF)-1;
    return (COLORREF)GetItemData(nIndex);
}

void CComboBoxColors::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // Windows sends an item id of -1 when there is no item to draw, as in an empty list, and the
    // item data then holds no colour.
    if ((int)lpDIS->itemID < 0)
        return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rc(lpDIS->rcItem);
    pDC->FillSolidRect(rc, (COLORREF)lpDIS->itemData);
    if (lpDIS->itemState & ODS_SELECTED)
    {
        CBrush brush(RGB(0, 0, 0));
        pDC->FrameRect(rc, &brush);
    }
}

void CComboBoxColors::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    lpMIS->itemHeight = 14;
}

// The list is sorted, yet the colours keep the order they were added in: the item being inserted (the
// one without an index) comes after every item already there. Answering "equal" for all would not do
// that, since the list searches its insertion place by halving and stops at the first "equal".
int CComboBoxColors::CompareItem(LPCOMPAREITEMSTRUCT lpCIS)
{
    // With three colours present, the new item compares greater than each of 0, 1 and 2, so the
    // search ends behind item 2. The new item may be passed on either side, hence the two mirrored
    // tests.
    if (lpCIS->itemID1 == (UINT)-1)
        return 1;
    if (lpCIS->itemID2 == (UINT)-1)
        return -1;
    return lpCIS->itemID1 < lpCIS->itemID2 ? -1 : lpCIS->itemID1 > lpCIS->itemID2 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// CAdvancedCalendarOptionsDlg

CAdvancedCalendarOptionsDlg* CAdvancedCalendarOptionsDlg::s_pOpen = NULL;

namespace
{
// The check boxes of the options, and the options they stand for.
struct OPTIONCHECK
{
    UINT nID;
    // A pointer to member lets one loop serve all rows: a further plain on/off option needs only a
    // row here and its check box in the template.
    BOOL CQKVCalendarOptions::*pOption;
};
const OPTIONCHECK kOptionChecks[] = {
    {IDC_ADV_EDIT_BY_CLICK, &CQKVCalendarOptions::m_bEnableInPlaceEditEventSubject_ByMouseClick},
    {IDC_ADV_EDIT_AFTER_RESIZE, &CQKVCalendarOptions::m_bEnableInPlaceEditEventSubject_AfterEventResize},
    {IDC_ADV_EDIT_BY_F2, &CQKVCalendarOptions::m_bEnableInPlaceEditEventSubject_ByF2},
    {IDC_ADV_EDIT_BY_TAB, &CQKVCalendarOptions::m_bEnableInPlaceEditEventSubject_ByTab},
    {IDC_ADV_INPLACE_CREATE, &CQKVCalendarOptions::m_bEnableInPlaceCreateEvent},
    {IDC_ADV_OUTLOOK_GLYPHS, &CQKVCalendarOptions::m_bUseOutlookFontGlyphs},
    {IDC_ADV_SHOW_MINUTES, &CQKVCalendarOptions::m_bDayView_TimeScaleShowMinutes},
};
}   // namespace

BEGIN_MESSAGE_MAP(CAdvancedCalendarOptionsDlg, CDialog)
    ON_BN_CLICKED(IDC_ADV_ENABLE_THEMES, OnEnableThemes)
END_MESSAGE_MAP()

CAdvancedCalendarOptionsDlg::CAdvancedCalendarOptionsDlg(CQKVCalendarControl* pControl, CWnd* pParent)
    : CDialog(IDD_ADVANCED_OPTIONS, pParent), m_pControl(pControl)
{
}

LRESULT CAdvancedCalendarOptionsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY && s_pOpen == this)
        s_pOpen = NULL;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CAdvancedCalendarOptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_wndColors.SubclassDlgItem(IDC_ADV_BASE_COLOR, this);
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    // Without a control or its options nothing is filled in, and GetOpen does not report this
    // dialog.
    if (!pOptions)
        return FALSE;
    s_pOpen = this;

    CheckDlgButton(IDC_ADV_REMINDERS, m_pControl->IsRemindersEnabled() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ADV_MARKUP, m_pControl->GetMarkupContext() ? BST_CHECKED : BST_UNCHECKED);
    for (const OPTIONCHECK& check : kOptionChecks)
        CheckDlgButton(check.nID, pOptions->*check.pOption ? BST_CHECKED : BST_UNCHECKED);

    CQKVCalendarTheme* pTheme = m_pControl->GetTheme();
    CheckDlgButton(IDC_ADV_ENABLE_THEMES, pTheme ? BST_CHECKED : BST_UNCHECKED);
    m_wndColors.FillColors();
    // Setting a check box from code sends no click notification, so the handler is called by hand
    // to enable or grey the theme controls. FillColors comes first so that SelectColor below has
    // items to search.
    OnEnableThemes();
    if (pTheme)
    {
        COLORREF clrCustom = pTheme->m_clrBase.GetCustomColor();
        // A custom colour of -1 means none is set, and the standard colour is looked up instead. A
        // colour outside the fifteen leaves the first one selected.
        m_wndColors.SelectColor(clrCustom != (COLORREF)-1 ? clrCustom : pTheme->m_clrBase.GetStandardColor());
        CheckDlgButton(IDC_ADV_DYNAMIC_TEXT, pTheme->GetDynamicTextFlags() != 0 ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

// The 2003 choice is cleared and greyed at each call, and the 2007 choice is checked even while
// themes are off. OnOK therefore has to test the enable box before it looks at the 2007 button.
void CAdvancedCalendarOptionsDlg::OnEnableThemes()
{
    CheckDlgButton(IDC_ADV_THEME_2003, BST_UNCHECKED);
    GetDlgItem(IDC_ADV_THEME_2003)->EnableWindow(FALSE);
    BOOL bThemes = IsDlgButtonChecked(IDC_ADV_ENABLE_THEMES) == BST_CHECKED;
    for (UINT nID : {IDC_ADV_THEME_2007, IDC_ADV_BASE_COLOR, IDC_ADV_BASE_COLOR_LABEL, IDC_ADV_MARKUP,
                     IDC_ADV_DYNAMIC_TEXT})
        GetDlgItem(nID)->EnableWindow(bThemes);
    CheckDlgButton(IDC_ADV_THEME_2007, BST_CHECKED);
}

// Applies the advanced options to the calendar: the option boxes and reminders, then the theme. The
// Office 2007 theme is made new each time with the chosen base colour and the event glyphs, the
// application's flag and star icons among them.
void CAdvancedCalendarOptionsDlg::OnOK()
{
    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    if (!pOptions)
        return;
    for (const OPTIONCHECK& check : kOptionChecks)
        pOptions->*check.pOption = IsDlgButtonChecked(check.nID) == BST_CHECKED;
    // Called once after the whole table is written, so whatever reacts to the change finds all the
    // new values together.
    pOptions->OnOptionsChanged();
    m_pControl->EnableReminders(IsDlgButtonChecked(IDC_ADV_REMINDERS) == BST_CHECKED);

    if (IsDlgButtonChecked(IDC_ADV_ENABLE_THEMES) != BST_CHECKED)
    {
        m_pControl->SetTheme(NULL);
    }
    else if (IsDlgButtonChecked(IDC_ADV_THEME_2007) == BST_CHECKED)
    {
        CQKVCalendarThemeOffice2007* pTheme = new CQKVCalendarThemeOffice2007();
        pTheme->m_clrBase.SetCustomValue(m_wndColors.GetSelectedColor(0));
        // The dialog does not delete the theme after handing it over, and goes on using the
        // pointer below to set it up.
        m_pControl->SetTheme(pTheme);
        if (CQKVImageManager* pImages = pTheme->GetImageManager())
        {
            static const UINT kGlyphs[] = {(UINT)-1, (UINT)-2, (UINT)-3, (UINT)-4, (UINT)-5};
            pImages->SetIcons(QKV_IDB_CALENDAR_EVENTGLYPHS, kGlyphs, _countof(kGlyphs), 16, 11);
            // The strip above covers the ids -1 to -5. The flag and the star are set for -4 and -5
            // after it, because in the opposite order the strip would come last for those two ids.
            pImages->SetIcon(IDI_EVENT_FLAG, (UINT)-4, 16, 16);
            pImages->SetIcon(IDI_EVENT_STAR, (UINT)-5, 16, 16);
        }
        // Markup and dynamic texts are applied only together with the theme, which matches
        // OnEnableThemes greying both boxes when themes are off.
        m_pControl->EnableMarkup(IsDlgButtonChecked(IDC_ADV_MARKUP) == BST_CHECKED);
        // -1 sets every flag bit. OnInitDialog shows the box checked for any nonzero value, so a
        // theme with only some bits set gets all of them after OK.
        pTheme->SetDynamicTextFlags(IsDlgButtonChecked(IDC_ADV_DYNAMIC_TEXT) == BST_CHECKED ? -1 : 0);
    }
    m_pControl->Populate();
    CDialog::OnOK();
}
