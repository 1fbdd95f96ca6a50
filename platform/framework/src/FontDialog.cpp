// CFontDialog: the font dialog.
#include <framework/FontDialog.h>
#include <framework/Gdi.h>
#include <framework/ModuleState.h>

// Wraps the system ChooseFont dialog: the constructor fills a CHOOSEFONT that points into the
// object's own buffers, DoModal runs it, and GetCurrentFont reads the selection.
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
{
    memset(&m_cf, 0, sizeof(m_cf));
    memset(&m_lf, 0, sizeof(m_lf));
    m_szStyleName[0] = 0;
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpszStyle = m_szStyleName;
    m_cf.Flags = dwFlags | CF_ENABLEHOOK;
    m_cf.lpfnHook = reinterpret_cast<LPCFHOOKPROC>(&AfxCommDlgProc);
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial != NULL)
    {
        m_lf = *lplfInitial;
        // Without this flag ChooseFont ignores what m_lf holds when it opens.
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (pdcPrinter != NULL)
    {
        m_cf.hDC = pdcPrinter->m_hDC;
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

CFontDialog::~CFontDialog()
{
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hInstance = AfxGetResourceHandle();
    // Both pointers are set again on each run, so results land in this object's members.
    m_cf.lpLogFont = &m_lf;
    m_cf.lpszStyle = m_szStyleName;
    m_cf.hwndOwner = BeginSystemModal();
    BOOL bResult = ::ChooseFont(&m_cf);
    EndSystemModal();
    // ChooseFont returns FALSE for a cancel and for an error alike; both give IDCANCEL.
    return bResult ? IDOK : IDCANCEL;
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf)
{
    // While the dialog window exists, it is asked for its current selection, which m_lf does not
    // yet hold.
    if (m_hWnd != NULL)
        SendMessage(WM_CHOOSEFONT_GETLOGFONT, 0, (LPARAM)lplf);
    else
        *lplf = m_lf;
}
