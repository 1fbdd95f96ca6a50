// The system page setup dialog with the calendar's own print settings above it: the hours a day view
// prints, the exact-range switch, the date header and its font, black and white, and the page header
// and footer texts. It edits a calendar view's print options in place; without them it is a plain page
// setup. Margins are exchanged in the units of the options' locale.
#pragma once

#include <framework/Controls.h>
#include <framework/PageSetupDialog.h>

#include "QKVResource.h"

class CQKVCalendarControlViewPrintOptions;

class CQKVCalendarPageSetupDialog : public CPageSetupDialog
{
public:
    CQKVCalendarPageSetupDialog(CQKVCalendarControlViewPrintOptions* pOptions, DWORD dwFlags = PSD_MARGINS,
                                CWnd* pParentWnd = NULL);
    virtual ~CQKVCalendarPageSetupDialog();

    // On OK the options also take the margins the system dialog read from its controls.
    INT_PTR DoModal() override;

    // " 18 pt. Tahoma", then a line with " Bold", " Italic" or " Bold, Italic" when the font has a style.
    virtual CString FormatFontDescription(const LOGFONT& lf);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnPrintDateHeader();
    afx_msg void OnDateHeaderFont();
    afx_msg void OnHeaderFormat();
    afx_msg void OnFooterFormat();
    afx_msg LRESULT OnMarginsCaption(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // "Margins (inches)" or "Margins (millimeters)" in the margins group, when it has a caption.
    void UpdateMarginsCaption();

    // Minutes since midnight of a time list's text; -1 (after "Wrong value!" with the focus on it) when
    // the text is no time.
    int ReadTime(CComboBox& combo);

    CQKVCalendarControlViewPrintOptions* m_pOptions;

    CComboBox m_ctrlPrintFrom;
    CComboBox m_ctrlPrintTo;
    CButton m_ctrlPrintRange;
    CButton m_ctrlPrintDateHeader;
    CStatic m_ctrlDateHeaderFontLabel;
    CStatic m_ctrlDateHeaderFont;
    CButton m_ctrlDateHeaderFontButton;
    CButton m_ctrlBlackWhitePrinting;
    CButton m_ctrlShowNeighbourMonths;   // only when the template has it
    CEdit m_ctrlHeaderFormat;
    CEdit m_ctrlFooterFormat;
    CButton m_ctrlHeaderFormatButton;
    CButton m_ctrlFooterFormatButton;

    LOGFONT m_lfDateHeader;
};
