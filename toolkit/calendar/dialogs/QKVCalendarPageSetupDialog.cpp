/*
 * Extends the system page setup dialog with a calendar view's print settings. The constructor puts
 * units, template and margins into m_psd before the dialog runs, and OnInitDialog binds the extra
 * controls and fills them from the options. OnOK checks the times and writes the settings back
 * while the controls still exist; DoModal adds the margins after the system dialog has returned
 * IDOK. m_pOptions is a plain pointer that must stay valid until DoModal returns, and it may be
 * NULL.
 */
#include "calendar/dialogs/QKVCalendarPageSetupDialog.h"

#include "calendar/control/QKVCalendarControlViewPrintOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"

#include <framework/FontDialog.h>
#include <framework/Gdi.h>

#include <dlgs.h>

#include <cmath>

namespace
{
// RegisterWindowMessage gives a number unique to this string across the system, so it can't
// collide with private messages of the system dialog.
const UINT WM_QKV_MARGINS_CAPTION = ::RegisterWindowMessage(_T("QKVCalendarPageSetupMarginsCaption"));
} // namespace

BEGIN_MESSAGE_MAP(CQKVCalendarPageSetupDialog, CPageSetupDialog)
    ON_REGISTERED_MESSAGE(WM_QKV_MARGINS_CAPTION, OnMarginsCaption)
    ON_BN_CLICKED(QKV_IDC_PRINT_DATEHEADER, OnPrintDateHeader)
    ON_BN_CLICKED(QKV_IDC_PRINT_DATEHEADER_FONT, OnDateHeaderFont)
    ON_BN_CLICKED(QKV_IDC_PRINT_HEADER_FORMAT, OnHeaderFormat)
    ON_BN_CLICKED(QKV_IDC_PRINT_FOOTER_FORMAT, OnFooterFormat)
END_MESSAGE_MAP()

CQKVCalendarPageSetupDialog::CQKVCalendarPageSetupDialog(CQKVCalendarControlViewPrintOptions* pOptions,
                                                         DWORD dwFlags, CWnd* pParentWnd)
    : CPageSetupDialog(dwFlags, pParentWnd), m_pOptions(pOptions)
{
    // The margins are plain integers, and this flag gives them their unit: 1000 is one inch in
    // thousandths of an inch but 10 mm in hundredths of a millimeter. UpdateMarginsCaption asks
    // the same method, so caption and numbers agree.
    if (m_pOptions)
        m_psd.Flags |= m_pOptions->IsMarginsMeasureInches() ? PSD_INTHOUSANDTHSOFINCHES
                                                             : PSD_INHUNDREDTHSOFMILLIMETERS;
    // The template is used in place of the system's own, so it has to carry the standard controls
    // as well; OnInitDialog looks up grp4, rad1 and rad2 among them.
    m_psd.Flags |= PSD_ENABLEPAGESETUPTEMPLATEHANDLE;
    m_psd.hPageSetupTemplate =
        QKVGetResourceManager()->LoadDialogTemplateResource(MAKEINTRESOURCE(QKV_IDD_CALENDAR_PRINT_PAGE_SETUP));
    m_nIDHelp = QKV_IDD_CALENDAR_PRINT_PAGE_SETUP;
    // The system dialog takes these as starting margins only under PSD_MARGINS. That is the
    // default of dwFlags, so a caller passing other flags has to include it.
    if (m_pOptions)
        m_psd.rtMargin = m_pOptions->m_rcMargins;
    // A valid starting font for the case without options; OnInitDialog replaces it when there are
    // some.
    GetIconLogFont(&m_lfDateHeader);
}

CQKVCalendarPageSetupDialog::~CQKVCalendarPageSetupDialog()
{
}

INT_PTR CQKVCalendarPageSetupDialog::DoModal()
{
    INT_PTR nResult = CPageSetupDialog::DoModal();
    // OnOK has already stored the other settings by now. The margins wait until here because they
    // are taken from m_psd after the system dialog has returned.
    if (nResult == IDOK && m_pOptions)
        m_pOptions->m_rcMargins = m_psd.rtMargin;
    return nResult;
}

CString CQKVCalendarPageSetupDialog::FormatFontDescription(const LOGFONT& lf)
{
    // lfHeight is negative when it means the character height, hence the absolute value. At 96 dpi
    // a height of -24 gives 24 * 72 / 96 = 18 points, and -13 gives 9.75, rounded to 10. Without a
    // window the resolution comes from the screen's DC.
    int nLogPixelsY = 96;
    if (GetSafeHwnd())
    {
        CClientDC dc(this);
        nLogPixelsY = dc.GetDeviceCaps(LOGPIXELSY);
    }
    else
    {
        CWindowDC dc(NULL);
        nLogPixelsY = dc.GetDeviceCaps(LOGPIXELSY);
    }
    int nPoints = (int)(std::abs((int)lf.lfHeight) * 72.0 / nLogPixelsY + 0.5);

    CString strText, strStyle;
    strText.Format(_T(" %d pt. %s"), nPoints, lf.lfFaceName);
    // Bold starts at weight 700, so a semibold font of 600 gets no style text.
    if (lf.lfWeight >= FW_BOLD)
        strStyle = _T(" Bold");
    if (lf.lfItalic)
        strStyle += strStyle.IsEmpty() ? _T(" Italic") : _T(", Italic");
    if (!strStyle.IsEmpty())
        strText += _T("\n") + strStyle;
    return strText;
}

// Adds the calendar's own print fields to the page setup dialog and fills them from the print options: the
// from/to times in half hours in the locale's format, the date header and its font, header and footer
// formats, black and white printing and the neighbouring months.
BOOL CQKVCalendarPageSetupDialog::OnInitDialog()
{
    CPageSetupDialog::OnInitDialog();

    // This class has no DoDataExchange, so the members are bound by hand. Calls through them are
    // valid only after this block.
    m_ctrlPrintFrom.SubclassDlgItem(QKV_IDC_PRINT_FROM, this);
    m_ctrlPrintTo.SubclassDlgItem(QKV_IDC_PRINT_TO, this);
    m_ctrlPrintRange.SubclassDlgItem(QKV_IDC_PRINT_RANGE, this);
    m_ctrlPrintDateHeader.SubclassDlgItem(QKV_IDC_PRINT_DATEHEADER, this);
    m_ctrlDateHeaderFontLabel.SubclassDlgItem(QKV_IDC_PRINT_DATEHEADER_FONT_LABEL, this);
    m_ctrlDateHeaderFont.SubclassDlgItem(QKV_IDC_PRINT_DATEHEADER_FONT_TEXT, this);
    m_ctrlDateHeaderFontButton.SubclassDlgItem(QKV_IDC_PRINT_DATEHEADER_FONT, this);
    m_ctrlBlackWhitePrinting.SubclassDlgItem(QKV_IDC_PRINT_BLACK_WHITE, this);
    // The one control a template may lack. Later uses test GetSafeHwnd for that reason.
    if (GetDlgItem(QKV_IDC_PRINT_NEIGHBOUR_MONTHS))
        m_ctrlShowNeighbourMonths.SubclassDlgItem(QKV_IDC_PRINT_NEIGHBOUR_MONTHS, this);
    m_ctrlHeaderFormat.SubclassDlgItem(QKV_IDC_PRINT_HEADER, this);
    m_ctrlFooterFormat.SubclassDlgItem(QKV_IDC_PRINT_FOOTER, this);
    m_ctrlHeaderFormatButton.SubclassDlgItem(QKV_IDC_PRINT_HEADER_FORMAT, this);
    m_ctrlFooterFormatButton.SubclassDlgItem(QKV_IDC_PRINT_FOOTER_FORMAT, this);

    CString strTimeFormat = CQKVCalendarUtils::GetLocaleShortTimeFormat();
    // Index 17 gives 8 and 30, so 8:30; the last, 47, gives 23:30. Both lists get the same
    // entries.
    for (int i = 0; i < 48; i++)
    {
        CString strTime = CQKVCalendarUtils::FormatTimeOfDay(i / 2, (i % 2) * 30, strTimeFormat);
        m_ctrlPrintFrom.AddString(strTime);
        m_ctrlPrintTo.AddString(strTime);
    }

    if (m_pOptions)
    {
        // The text is set directly, not picked from the list, because a stored time need not fall
        // on a half hour.
        m_ctrlPrintFrom.SetWindowText(CQKVCalendarUtils::FormatTimeOfDay(
            m_pOptions->m_dtPrintFrom.GetHour(), m_pOptions->m_dtPrintFrom.GetMinute(), strTimeFormat));
        m_ctrlPrintTo.SetWindowText(CQKVCalendarUtils::FormatTimeOfDay(
            m_pOptions->m_dtPrintTo.GetHour(), m_pOptions->m_dtPrintTo.GetMinute(), strTimeFormat));
        m_ctrlPrintRange.SetCheck(m_pOptions->m_bPrintFromToExactly ? BST_CHECKED : BST_UNCHECKED);
        m_ctrlPrintDateHeader.SetCheck(m_pOptions->m_bPrintDateHeader ? BST_CHECKED : BST_UNCHECKED);
        m_ctrlBlackWhitePrinting.SetCheck(m_pOptions->m_bBlackWhitePrinting ? BST_CHECKED : BST_UNCHECKED);
        if (m_ctrlShowNeighbourMonths.GetSafeHwnd())
            m_ctrlShowNeighbourMonths.SetCheck(m_pOptions->m_bShowNeighbourMonths ? BST_CHECKED : BST_UNCHECKED);
        // Works on a copy, so a font chosen before a cancel never reaches the options.
        m_lfDateHeader = m_pOptions->m_lfDateHeaderFont;
        m_ctrlDateHeaderFont.SetWindowText(FormatFontDescription(m_lfDateHeader));
        if (m_pOptions->GetPageHeader())
            m_ctrlHeaderFormat.SetWindowText(m_pOptions->GetPageHeader()->m_strFormatString);
        if (m_pOptions->GetPageFooter())
            m_ctrlFooterFormat.SetWindowText(m_pOptions->GetPageFooter()->m_strFormatString);
        // SetCheck sends no click notification, so the handler is called directly to enable or
        // disable the font controls.
        OnPrintDateHeader();
    }

    const int arOrientation[] = {rad1, rad2};
    // The orientation buttons are enabled whatever state the system dialog left them in.
    for (int nID : arOrientation)
        if (CWnd* pRadio = GetDlgItem(nID))
            pRadio->EnableWindow(TRUE);

    UpdateMarginsCaption();
    // Wine's dialog writes its own caption into the group after this initialisation: once more later.
    PostMessage(WM_QKV_MARGINS_CAPTION);
    return FALSE;
}

void CQKVCalendarPageSetupDialog::UpdateMarginsCaption()
{
    CWnd* pMargins = GetDlgItem(grp4);
    CString strMargins;
    if (pMargins)
        pMargins->GetWindowText(strMargins);
    // Also covers a missing group box, as strMargins then stays empty; the pointer is used only
    // past this point.
    if (strMargins.IsEmpty())
        return;
    BOOL bInches = m_pOptions ? m_pOptions->IsMarginsMeasureInches() : FALSE;
    CString strCaption;
    QKVGetResourceManager()->LoadStringInto(&strCaption,
                                            bInches ? QKV_IDS_CALENDAR_MARGINS_INCH : QKV_IDS_CALENDAR_MARGINS_MM);
    pMargins->SetWindowText(strCaption);
}

LRESULT CQKVCalendarPageSetupDialog::OnMarginsCaption(WPARAM, LPARAM)
{
    UpdateMarginsCaption();
    return 0;
}

void CQKVCalendarPageSetupDialog::OnPrintDateHeader()
{
    BOOL bEnable = m_ctrlPrintDateHeader.GetCheck() == BST_CHECKED;
    m_ctrlDateHeaderFontLabel.EnableWindow(bEnable);
    m_ctrlDateHeaderFont.EnableWindow(bEnable);
    m_ctrlDateHeaderFontButton.EnableWindow(bEnable);
}

void CQKVCalendarPageSetupDialog::OnDateHeaderFont()
{
    // The dialog gets a local copy, so m_lfDateHeader changes only after IDOK. OnOK passes it on
    // to the options.
    LOGFONT lf = m_lfDateHeader;
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS, NULL, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_lfDateHeader = dlg.m_lf;
    m_ctrlDateHeaderFont.SetWindowText(FormatFontDescription(m_lfDateHeader));
}

void CQKVCalendarPageSetupDialog::OnHeaderFormat()
{
    ShowHeaderFooterFormatMenu(this, &m_ctrlHeaderFormat, &m_ctrlHeaderFormatButton);
}

void CQKVCalendarPageSetupDialog::OnFooterFormat()
{
    ShowHeaderFooterFormatMenu(this, &m_ctrlFooterFormat, &m_ctrlFooterFormatButton);
}

int CQKVCalendarPageSetupDialog::ReadTime(CComboBox& combo)
{
    CString strText;
    combo.GetWindowText(strText);
    int nMinutes = CQKVCalendarUtils::ParseTimeOfDay(strText);
    if (nMinutes < 0)
    {
        combo.SetFocus();
        QKVGetResourceManager()->ShowMessageBoxById(QKV_IDS_CALENDAR_WRONG_VALUE, MB_OK);
    }
    return nMinutes;
}

void CQKVCalendarPageSetupDialog::OnOK()
{
    if (!m_pOptions)
    {
        CPageSetupDialog::OnOK();
        return;
    }
    // A time that is no time is refused, never stored as an invalid time.
    int nFrom = ReadTime(m_ctrlPrintFrom);
    // Both times are read before the first option is written. A wrong second time therefore leaves
    // the options untouched, and the dialog stays open because the base OnOK isn't reached.
    if (nFrom < 0)
        return;
    int nTo = ReadTime(m_ctrlPrintTo);
    if (nTo < 0)
        return;

    // 30 December 1899 is day zero of an OLE date, so the value is a pure time of day. 1050
    // minutes become 17:30, and the remainder by 24 turns 1440 into 0:00 instead of an invalid
    // hour.
    m_pOptions->m_dtPrintFrom.SetDateTime(1899, 12, 30, (nFrom / 60) % 24, nFrom % 60, 0);
    m_pOptions->m_dtPrintTo.SetDateTime(1899, 12, 30, (nTo / 60) % 24, nTo % 60, 0);
    m_pOptions->m_bPrintFromToExactly = m_ctrlPrintRange.GetCheck() == BST_CHECKED;
    m_pOptions->m_bBlackWhitePrinting = m_ctrlBlackWhitePrinting.GetCheck() == BST_CHECKED;
    if (m_ctrlShowNeighbourMonths.GetSafeHwnd())
        m_pOptions->m_bShowNeighbourMonths = m_ctrlShowNeighbourMonths.GetCheck() == BST_CHECKED;
    m_pOptions->m_bPrintDateHeader = m_ctrlPrintDateHeader.GetCheck() == BST_CHECKED;
    // With the date header switched off, a newly chosen font is dropped and the options keep their
    // old one.
    if (m_pOptions->m_bPrintDateHeader)
        m_pOptions->m_lfDateHeaderFont = m_lfDateHeader;

    if (m_pOptions->GetPageHeader())
        m_ctrlHeaderFormat.GetWindowText(m_pOptions->GetPageHeader()->m_strFormatString);
    if (m_pOptions->GetPageFooter())
        m_ctrlFooterFormat.GetWindowText(m_pOptions->GetPageFooter()->m_strFormatString);

    // Comes last because it ends the dialog, and the controls above must still be readable.
    CPageSetupDialog::OnOK();
}
