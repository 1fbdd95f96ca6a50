// The question whether an action on an event of a recurring series applies to this occurrence only or
// to the whole series. Every text comes from one string resource split at line feeds (caption,
// occurrence label, series label, then the message with one "%s" for the subject), so one dialog asks
// both "delete" and "open"; the dialog grows when the message needs more lines.
#pragma once

#include <framework/Controls.h>
#include <framework/Dialog.h>
#include <framework/String.h>

#include "QKVResource.h"

class CQKVCalendarEvent;

class CQKVCalendarOccurSeriesChooseDlg : public CDialog
{
public:
    // The icon (a name or MAKEINTRESOURCE id) is looked up in the resource module first, then among
    // the system's icons. The texts are prepared at once for no event.
    CQKVCalendarOccurSeriesChooseDlg(CWnd* pParent, UINT nIDResourceLabels, LPCTSTR lpszResourceIcon = IDI_EXCLAMATION,
                                     UINT nIDTemplate = QKV_IDD_CALENDAR_OCCURSERIES_CHOOSE);
    virtual ~CQKVCalendarOccurSeriesChooseDlg();

    // Prepares the texts for the event (its subject fills the message; none gives an empty subject).
    virtual void SetEvent(CQKVCalendarEvent* pEvent);

    CString GetCaption() const { return m_strCaption; }
    CString GetMessage() const { return m_strMessage; }

    // TRUE this occurrence, FALSE the series: preselects the answer and holds it after IDOK.
    BOOL m_bOccur;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CStatic m_ctrlMessage;
    CStatic m_ctrlIcon;
    CButton m_ctrlOccur;
    CButton m_ctrlSeries;

    CString m_strCaption;
    CString m_strMessage;
    CString m_strOccur;
    CString m_strSeries;

    UINT m_nIDResourceLabels;
    HICON m_hIcon;
};
