// The advanced options of the calendar control: in-place editing and creation, the Outlook glyphs, minutes
// on the time scale, the reminders manager and the drawing (the classic look, or the Office 2007 theme
// with a base colour, markup and dynamic texts). CComboBoxColors offers the fifteen base colours.
#pragma once

#include <framework/Controls.h>
#include <framework/Dialog.h>

class CQKVCalendarControl;

// An owner-drawn, sorted list of colour swatches; the colours are the item data, kept in insertion order.
class CComboBoxColors : public CComboBox
{
public:
    static const int kColorCount = 15;
    static const COLORREF kColors[kColorCount];

    void FillColors();
    // Selects the first item of that colour; no change when none has it.
    void SelectColor(COLORREF clr);
    // The selected colour; without a selection the colour of the default index, -1 when there is none.
    COLORREF GetSelectedColor(int nDefaultIndex);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct) override;
};

class CAdvancedCalendarOptionsDlg : public CDialog
{
public:
    CAdvancedCalendarOptionsDlg(CQKVCalendarControl* pControl, CWnd* pParent = NULL);

    // The dialog on screen, if any (the tests read its colour list).
    static CAdvancedCalendarOptionsDlg* AFX_CDECL GetOpen() { return s_pOpen; }

    CQKVCalendarControl* m_pControl;
    CComboBoxColors m_wndColors;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnEnableThemes();
    DECLARE_MESSAGE_MAP()

    static CAdvancedCalendarOptionsDlg* s_pOpen;
};
