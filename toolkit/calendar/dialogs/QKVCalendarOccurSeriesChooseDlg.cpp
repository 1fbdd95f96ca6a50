/*
 * Asks in a modal dialog, by two radio buttons, whether one occurrence or the series is meant, and
 * hands the answer back in m_bOccur. The constructor loads the template, the icon and a first set
 * of texts; a caller with an event calls SetEvent before DoModal, because OnInitDialog alone
 * copies the strings into the controls. OnOK reads the radio button back, so after a cancel
 * m_bOccur still holds the preselected value.
 */
#include "calendar/dialogs/QKVCalendarOccurSeriesChooseDlg.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "common/QKVDCGuards.h"
#include "common/QKVResourceManager.h"

#include <framework/Gdi.h>
#include <framework/ModuleState.h>
#include <framework/WinApp.h>

CQKVCalendarOccurSeriesChooseDlg::CQKVCalendarOccurSeriesChooseDlg(CWnd* pParent, UINT nIDResourceLabels,
                                                                   LPCTSTR lpszResourceIcon, UINT nIDTemplate)
    : m_bOccur(TRUE), m_nIDResourceLabels(nIDResourceLabels), m_hIcon(NULL)
{
    InitModalIndirect(QKVGetResourceManager()->LoadDialogTemplate(nIDTemplate), pParent);

    if (lpszResourceIcon)
    {
        HINSTANCE hResources = QKVGetToolkitResourceHandle() ? QKVGetToolkitResourceHandle() : AfxGetResourceHandle();
        m_hIcon = ::LoadIcon(hResources, lpszResourceIcon);
        if (!m_hIcon)
            m_hIcon = ::LoadIcon(NULL, lpszResourceIcon);
    }
    // A virtual call from a constructor reaches this class's own SetEvent, so an override in a
    // derived class takes effect only when SetEvent is called again later.
    SetEvent(NULL);
}

CQKVCalendarOccurSeriesChooseDlg::~CQKVCalendarOccurSeriesChooseDlg()
{
}

void CQKVCalendarOccurSeriesChooseDlg::SetEvent(CQKVCalendarEvent* pEvent)
{
    CString strFormat;
    QKVGetResourceManager()->LoadStringInto(&strFormat, m_nIDResourceLabels);

    // Caption, occurrence label and series label, each taken off the front with its line feed.
    CString* arParts[] = {&m_strCaption, &m_strOccur, &m_strSeries};
    // With "A\nB\nC\nOpen %s?" the parts become A, B and C, and "Open %s?" is left as the message
    // format. When the line feeds run out early, the current part takes the rest: "A\nB" gives
    // caption A, occurrence label B, and an empty series label and message.
    for (CString* pPart : arParts)
    {
        int nPos = strFormat.Find(_T('\n'));
        if (nPos < 0)
        {
            *pPart = strFormat;
            strFormat.Empty();
        }
        else
        {
            *pPart = strFormat.Left(nPos);
            strFormat = strFormat.Mid(nPos + 1);
        }
    }
    m_strMessage.Format(strFormat, pEvent ? (LPCTSTR)pEvent->GetSubject() : _T(""));
}

void CQKVCalendarOccurSeriesChooseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, QKV_IDC_OCCSER_MESSAGE, m_ctrlMessage);
    DDX_Control(pDX, QKV_IDC_OCCSER_OCCURRENCE, m_ctrlOccur);
    DDX_Control(pDX, QKV_IDC_OCCSER_SERIES, m_ctrlSeries);
    DDX_Control(pDX, QKV_IDC_OCCSER_ICON, m_ctrlIcon);
}

// Sets the "this occurrence or the whole series" dialog's texts and icon, and makes it taller when the
// message needs more lines than its static holds, moving the radio buttons and the buttons down by as much.
BOOL CQKVCalendarOccurSeriesChooseDlg::OnInitDialog()
{
    // The base call comes first because it binds the m_ctrl members used below.
    CDialog::OnInitDialog();
    CheckRadioButton(QKV_IDC_OCCSER_OCCURRENCE, QKV_IDC_OCCSER_SERIES,
                     m_bOccur ? QKV_IDC_OCCSER_OCCURRENCE : QKV_IDC_OCCSER_SERIES);

    // An empty text or a missing icon leaves what the template shows.
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    if (!m_strMessage.IsEmpty())
        m_ctrlMessage.SetWindowText(m_strMessage);
    if (!m_strOccur.IsEmpty())
        m_ctrlOccur.SetWindowText(m_strOccur);
    if (!m_strSeries.IsEmpty())
        m_ctrlSeries.SetWindowText(m_strSeries);
    if (m_hIcon)
        m_ctrlIcon.SetIcon(m_hIcon);

    // A message longer than the static holds makes the dialog taller by what is missing.
    CRect rcMessage;
    m_ctrlMessage.GetWindowRect(&rcMessage);
    CRect rcText(0, 0, rcMessage.Width(), 0);
    {
        CClientDC dc(&m_ctrlMessage);
        // A fresh DC has the system font selected, so the static's own font is needed for a true
        // measurement. DT_CALCRECT then keeps the width and sets only the height of rcText.
        CQKVFontDC fontDC(&dc, m_ctrlMessage.GetFont());
        CString strText;
        m_ctrlMessage.GetWindowText(strText);
        dc.DrawText(strText, rcText, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    // For example, a static 26 pixels high whose text needs 39 gives 13: dialog and static become
    // 13 taller, and a radio button at 60 moves to 73. Zero or less changes nothing.
    int nGrow = rcText.Height() - rcMessage.Height();
    if (nGrow > 0)
    {
        CRect rcDialog;
        GetWindowRect(&rcDialog);
        SetWindowPos(NULL, 0, 0, rcDialog.Width(), rcDialog.Height() + nGrow,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ScreenToClient(&rcMessage);
        m_ctrlMessage.SetWindowPos(NULL, 0, 0, rcMessage.Width(), rcMessage.Height() + nGrow,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const int arMoved[] = {QKV_IDC_OCCSER_OCCURRENCE, QKV_IDC_OCCSER_SERIES, IDOK, IDCANCEL};
        for (int nID : arMoved)
        {
            CWnd* pItem = GetDlgItem(nID);
            if (!pItem)
                continue;
            CRect rcItem;
            pItem->GetWindowRect(&rcItem);
            ScreenToClient(&rcItem);
            pItem->SetWindowPos(NULL, rcItem.left, rcItem.top + nGrow, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return TRUE;
}

void CQKVCalendarOccurSeriesChooseDlg::OnOK()
{
    // Read before the base call, which ends the dialog.
    m_bOccur = m_ctrlOccur.GetCheck() == BST_CHECKED;
    CDialog::OnOK();
}
