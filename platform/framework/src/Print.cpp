// CPrintDialog and CPrintInfo; printer DCs from device handles.
#include <framework/Print.h>
#include <framework/ModuleState.h>

// Wraps the system print dialog and gives access to the printer it settles on. CPrintDialog keeps
// its state in m_pd: the constructor fills it, DoModal and GetDefaults hand it to PrintDlg, and
// the getters read the answers back from its flags, page numbers and global device handles. The
// device context in m_pd.hDC belongs to the dialog object, so a new one replaces and deletes the
// old. CPrintInfo owns a CPrintDialog and turns its page range into the limits of a print job.
HDC AFXAPI AfxCreateDC(HGLOBAL hDevNames, HGLOBAL hDevMode)
{
    if (hDevNames == NULL)
        return NULL;
    const DEVNAMES* pNames = static_cast<const DEVNAMES*>(::GlobalLock(hDevNames));
    if (pNames == NULL)
        return NULL;
    // A DEVMODE that is missing or cannot be locked goes on as NULL, which makes the driver use
    // its default settings.
    const DEVMODE* pMode = hDevMode != NULL ? static_cast<const DEVMODE*>(::GlobalLock(hDevMode)) : NULL;
    LPCTSTR pBase = reinterpret_cast<LPCTSTR>(pNames);
    // The offsets in DEVNAMES count characters, not bytes, from the start of the structure, so
    // they are added to a TCHAR pointer.
    HDC hDC = ::CreateDC(pBase + pNames->wDriverOffset, pBase + pNames->wDeviceOffset,
                         pBase + pNames->wOutputOffset, pMode);
    if (pMode != NULL)
        ::GlobalUnlock(hDevMode);
    ::GlobalUnlock(hDevNames);
    return hDC;
}

// ---------------------------------------------------------------------------------------------------------------
// CPrintDialog

IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    memset(&m_pd, 0, sizeof(m_pd));
    m_pd.lStructSize = sizeof(m_pd);
    m_pd.Flags = dwFlags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
    m_pd.lpfnPrintHook = reinterpret_cast<LPPRINTHOOKPROC>(&AfxCommDlgProc);
    m_pd.lpfnSetupHook = reinterpret_cast<LPSETUPHOOKPROC>(&AfxCommDlgProc);
    // PrintDlg is asked for a DC only when the full print dialog is shown, not for setup alone.
    if (bPrintSetupOnly)
        m_pd.Flags |= PD_PRINTSETUP;
    else
        m_pd.Flags |= PD_RETURNDC;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDC != NULL)
        ::DeleteDC(m_pd.hDC);
}

INT_PTR CPrintDialog::DoModal()
{
    m_pd.hInstance = AfxGetResourceHandle();
    m_pd.hwndOwner = BeginSystemModal();
    // A DC the system returns replaces the one held.
    HDC hOldDC = m_pd.hDC;
    // Cleared first, so that a non-NULL value after the call can only be a DC this call made;
    // otherwise the old one is put back.
    m_pd.hDC = NULL;
    BOOL bResult = ::PrintDlg(&m_pd);
    EndSystemModal();
    if (m_pd.hDC == NULL)
        m_pd.hDC = hOldDC;
    else if (hOldDC != NULL)
        ::DeleteDC(hOldDC);
    return bResult ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults()
{
    DWORD dwFlags = m_pd.Flags;
    HDC hOldDC = m_pd.hDC;
    m_pd.hDC = NULL;
    m_pd.Flags |= PD_RETURNDEFAULT;
    m_pd.Flags &= ~(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK);   // nothing is shown
    BOOL bResult = ::PrintDlg(&m_pd);
    // The saved flags go back whatever the result, so a later DoModal shows the dialog with its
    // hooks again.
    m_pd.Flags = dwFlags;
    if (m_pd.hDC == NULL)
        m_pd.hDC = hOldDC;
    else if (hOldDC != NULL)
        ::DeleteDC(hOldDC);
    return bResult;
}

HDC CPrintDialog::CreatePrinterDC()
{
    HDC hDC = AfxCreateDC(m_pd.hDevNames, m_pd.hDevMode);
    if (hDC == NULL)
        return NULL;
    // The old DC is deleted only once the new one exists, so a failure leaves it in place. The
    // returned handle stays owned by this object, whose destructor deletes it.
    if (m_pd.hDC != NULL)
        ::DeleteDC(m_pd.hDC);
    m_pd.hDC = hDC;
    return hDC;
}

int CPrintDialog::GetCopies() const
{
    // With PD_USEDEVMODECOPIES the printer keeps the count (and the dialog answers 1).
    if (m_pd.Flags & PD_USEDEVMODECOPIES)
    {
        LPDEVMODE pMode = GetDevMode();
        if (pMode != NULL && (pMode->dmFields & DM_COPIES))
            return pMode->dmCopies;
    }
    return m_pd.nCopies;
}

BOOL CPrintDialog::PrintCollate() const
{
    return (m_pd.Flags & PD_COLLATE) != 0;
}

BOOL CPrintDialog::PrintSelection() const
{
    return (m_pd.Flags & PD_SELECTION) != 0;
}

BOOL CPrintDialog::PrintRange() const
{
    return (m_pd.Flags & PD_PAGENUMS) != 0;
}

BOOL CPrintDialog::PrintAll() const
{
    return !PrintRange() && !PrintSelection();
}

BOOL CPrintDialog::PrintToFile() const
{
    return (m_pd.Flags & PD_PRINTTOFILE) != 0;
}

// Answers -1 when no page range was chosen; CPrintInfo::GetFromPage falls back to the minimum page
// in that case.
int CPrintDialog::GetFromPage() const
{
    return PrintRange() ? m_pd.nFromPage : -1;
}

int CPrintDialog::GetToPage() const
{
    return PrintRange() ? m_pd.nToPage : -1;
}

LPDEVMODE CPrintDialog::GetDevMode() const
{
    if (m_pd.hDevMode == NULL)
        return NULL;
    return static_cast<LPDEVMODE>(::GlobalLock(m_pd.hDevMode));
}

// The member pointer selects which of the DEVNAMES offsets to follow. A NULL or unlockable handle
// gives an empty string.
CString AFXAPI AfxGetDevNamesField(HGLOBAL hDevNames, WORD DEVNAMES::*pOffset)
{
    CString str;
    if (hDevNames == NULL)
        return str;
    const DEVNAMES* pNames = static_cast<const DEVNAMES*>(::GlobalLock(hDevNames));
    if (pNames != NULL)
    {
        // The text is copied into str before the unlock, after which the pointer must not be used.
        str = reinterpret_cast<LPCTSTR>(pNames) + (pNames->*pOffset);
        ::GlobalUnlock(hDevNames);
    }
    return str;
}

CString CPrintDialog::GetDriverName() const
{
    return AfxGetDevNamesField(m_pd.hDevNames, &DEVNAMES::wDriverOffset);
}

CString CPrintDialog::GetDeviceName() const
{
    return AfxGetDevNamesField(m_pd.hDevNames, &DEVNAMES::wDeviceOffset);
}

CString CPrintDialog::GetPortName() const
{
    return AfxGetDevNamesField(m_pd.hDevNames, &DEVNAMES::wOutputOffset);
}

// ---------------------------------------------------------------------------------------------------------------
// CPrintInfo

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)), m_bDirect(FALSE),
      m_bPreview(FALSE), m_bContinuePrinting(TRUE), m_nCurPage(1), m_nNumPreviewPages(1), m_lpUserData(NULL),
      m_nJobNumber(SP_ERROR)
{
    m_strPageDesc = _T("Page %u\nPages %u-%u\n");
}

CPrintInfo::~CPrintInfo()
{
    delete m_pPD;
}

UINT CPrintInfo::GetFromPage() const
{
    return m_pPD->PrintRange() ? m_pPD->m_pd.nFromPage : GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    return m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : GetMaxPage();
}
