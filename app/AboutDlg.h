// The about box: the sample's name, the toolkit's version in bold, a rights notice and two links.
#pragma once

#include "controls/QKButton.h"
#include "controls/QKHyperLink.h"

#include <framework/Dialog.h>

class CAboutDlg : public CDialog
{
public:
    explicit CAboutDlg(CWnd* pParent = NULL);

    // The box on screen, if any (the tests read its links).
    static CAboutDlg* AFX_CDECL GetOpen() { return s_pOpen; }

    CQKButton m_btnOK;
    CQKHyperLink m_wndWebSite;
    CQKHyperLink m_wndMail;
    CFont m_fontBold;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static CAboutDlg* s_pOpen;
};
