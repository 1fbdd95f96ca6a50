/*
 * Runs the choice of a calendar store from preset to recorded result. OnInitDialog loads the
 * preset from the settings or from the caller's connection string, and SelectGroup keeps the radio
 * buttons and the enabled controls in step. Nothing the user clicks or types reaches the result
 * members until OnOK, which passes a file kind through AcceptFile and handles MAPI itself. The
 * change flags compare the result with the same preset source that was loaded, so m_bReadRegistry
 * must keep its value while the dialog runs. WriteSettings can run inside OnOK or be called later,
 * since it works from members alone.
 */
#include "DataProvidersOptions.h"

#include "DunmarrowApp.h"
#include "resource.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/providers/QKVCalendarData.h"

#include <framework/FileDialog.h>

namespace
{
// The single quotes around %s belong to the format, so a path must go in through
// MakeConnectionString, which prepares it to stand between them.
const TCHAR kMemFormat[] = _T("Provider=XML;Data Source='%s';");
const TCHAR kDBFormat[] = _T("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='%s';");

// The controls of each group, radio button first.
const int kMemoryControls[] = {IDC_DP_MEMORY_GROUP, IDC_DP_MEMORY_LABEL, IDC_DP_MEMORY_FILE, IDC_DP_MEMORY_BROWSE,
                               IDC_DP_MEMORY_NOTE};
const int kDatabaseControls[] = {IDC_DP_DATABASE_GROUP, IDC_DP_DATABASE_LABEL, IDC_DP_DATABASE_FILE,
                                 IDC_DP_DATABASE_BROWSE, IDC_DP_DATABASE_NOTE};
const int kMapiControls[] = {IDC_DP_MAPI_GROUP, IDC_DP_MAPI_NOTE};

// For "plan.MDB" and ".mdb" the last four characters are compared and match; "db" is shorter than
// the tail and fails at the length test.
BOOL EndsWithNoCase(const CString& str, LPCTSTR lpszTail)
{
    int nTail = lstrlen(lpszTail);
    return str.GetLength() >= nTail && str.Right(nTail).CompareNoCase(lpszTail) == 0;
}
}   // namespace

BEGIN_MESSAGE_MAP(CDataProvidersOptions, CDialog)
    ON_BN_CLICKED(IDC_DP_USE_MEMORY, OnUseMemory)
    ON_BN_CLICKED(IDC_DP_USE_DATABASE, OnUseDatabase)
    ON_BN_CLICKED(IDC_DP_USE_MAPI, OnUseMapi)
    ON_BN_CLICKED(IDC_DP_MEMORY_BROWSE, OnBrowseMemoryFile)
    ON_BN_CLICKED(IDC_DP_DATABASE_BROWSE, OnBrowseDatabaseFile)
END_MESSAGE_MAP()

CDataProvidersOptions::CDataProvidersOptions(CWnd* pParent)
    : CDialog(IDD_DATAPROVIDERS, pParent), m_strCaption(_T("Select data provider and data file")),
      m_bReadRegistry(TRUE), m_bWriteRegistry(TRUE), m_nAllowedProviders(allowAll), m_bConfirmOverwrite(FALSE),
      m_bOpenFileBrowsing(FALSE), m_bTypeChanged(FALSE), m_bFileChanged(FALSE)
{
}

CString AFX_CDECL CDataProvidersOptions::MakeConnectionString(LPCTSTR lpszFormat, LPCTSTR lpszPath)
{
    CString str;
    // The path is an argument, not part of the format, so a percent sign in it stays literal. The
    // cast is needed because Format takes variable arguments and %s expects a character pointer.
    str.Format(lpszFormat, (LPCTSTR)CQKVCalendarData::QuoteConnectionStringValue(lpszPath));
    return str;
}

// Presets the choice either from the saved settings or from the connection string the caller passed in,
// then narrows it when only one kind of provider is allowed here, whatever the preset said.
BOOL CDataProvidersOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);

    int nRadio = IDC_DP_USE_MEMORY;
    // Both file boxes are filled whichever kind was saved, so switching kinds shows that kind's
    // remembered file. A missing or unknown kind leaves the memory choice set above.
    if (m_bReadRegistry)
    {
        CWinApp* pApp = AfxGetApp();
        m_strPresetUseDP = pApp->GetProfileString(g_szDPSection, g_szUseDP, _T(""));
        m_strPresetMemFile = pApp->GetProfileString(g_szDPSection, g_szMemFile, _T(""));
        m_strPresetDBFile = pApp->GetProfileString(g_szDPSection, g_szDBFile, _T(""));
        SetDlgItemText(IDC_DP_MEMORY_FILE, m_strPresetMemFile);
        SetDlgItemText(IDC_DP_DATABASE_FILE, m_strPresetDBFile);
        if (m_strPresetUseDP.CompareNoCase(_T("DB")) == 0)
            nRadio = IDC_DP_USE_DATABASE;
        else if (m_strPresetUseDP.CompareNoCase(_T("MAPI")) == 0)
            nRadio = IDC_DP_USE_MAPI;
    }
    else
    {
        CString strSource = CQKVCalendarData::GetDataSourceFromConnectionString(m_strConnectionString);
        // The type numbers are 1 for memory, 2 for database and 3 for MAPI. Any other result, such
        // as the 0 passed as second argument, matches no case and leaves memory chosen with its
        // box unfilled.
        switch (GetDataProviderTypeFromConnectionString(m_strConnectionString, 0))
        {
        case 1:
            SetDlgItemText(IDC_DP_MEMORY_FILE, strSource);
            break;
        case 2:
            SetDlgItemText(IDC_DP_DATABASE_FILE, strSource);
            nRadio = IDC_DP_USE_DATABASE;
            break;
        case 3:
            nRadio = IDC_DP_USE_MAPI;
            break;
        }
    }

    if (m_nAllowedProviders == allowMemoryOnly || m_nAllowedProviders == allowDatabaseOnly)
    {
        BOOL bMemory = m_nAllowedProviders == allowMemoryOnly;
        GetDlgItem(IDC_DP_USE_MEMORY)->EnableWindow(bMemory);
        GetDlgItem(IDC_DP_USE_DATABASE)->EnableWindow(!bMemory);
        GetDlgItem(IDC_DP_USE_MAPI)->EnableWindow(FALSE);
        // The one kind allowed is the one chosen, whatever kind the settings name.
        nRadio = bMemory ? IDC_DP_USE_MEMORY : IDC_DP_USE_DATABASE;
    }
    // This must follow the narrowing above, because it enables the controls of whichever button
    // nRadio finally names.
    SelectGroup(nRadio);
    CenterWindow();
    return TRUE;
}

void CDataProvidersOptions::SelectGroup(int nRadio)
{
    CheckRadioButton(IDC_DP_USE_MEMORY, IDC_DP_USE_MAPI, 0);
    for (int nID : {IDC_DP_USE_MEMORY, IDC_DP_USE_DATABASE, IDC_DP_USE_MAPI})
        CheckDlgButton(nID, nID == nRadio ? BST_CHECKED : BST_UNCHECKED);
    // These lists hold none of the three IDC_DP_USE buttons, so disabling a group still leaves the
    // other kinds selectable.
    for (int nID : kMemoryControls)
        GetDlgItem(nID)->EnableWindow(nRadio == IDC_DP_USE_MEMORY);
    for (int nID : kDatabaseControls)
        GetDlgItem(nID)->EnableWindow(nRadio == IDC_DP_USE_DATABASE);
    for (int nID : kMapiControls)
        GetDlgItem(nID)->EnableWindow(nRadio == IDC_DP_USE_MAPI);
}

void CDataProvidersOptions::OnUseMemory() { SelectGroup(IDC_DP_USE_MEMORY); }
void CDataProvidersOptions::OnUseDatabase() { SelectGroup(IDC_DP_USE_DATABASE); }
void CDataProvidersOptions::OnUseMapi() { SelectGroup(IDC_DP_USE_MAPI); }

// Starts from the name already in the box and writes back only on IDOK, so cancelling keeps what
// was typed. OFN_PATHMUSTEXIST demands an existing folder, not an existing file, and no overwrite
// prompt is requested here: that question belongs to ConfirmOverwrite when OK is pressed.
void CDataProvidersOptions::Browse(int nEdit, LPCTSTR lpszFilter, LPCTSTR lpszDefExt)
{
    CString strFile;
    GetDlgItemText(nEdit, strFile);
    CFileDialog dlg(m_bOpenFileBrowsing, lpszDefExt, strFile, OFN_PATHMUSTEXIST | OFN_ENABLESIZING, lpszFilter, this);
    dlg.m_ofn.lpstrTitle = _T("Select file");
    if (dlg.DoModal() == IDOK)
        SetDlgItemText(nEdit, dlg.GetPathName());
}

void CDataProvidersOptions::OnBrowseMemoryFile()
{
    Browse(IDC_DP_MEMORY_FILE, _T("Calendar binary files(*.qkv_cal)|*.qkv_cal|All Files (*.*)|*.*||"), _T("qkv_cal"));
}

void CDataProvidersOptions::OnBrowseDatabaseFile()
{
    Browse(IDC_DP_DATABASE_FILE, _T("Calendar DB(*.mdb)|*.mdb|All Files (*.*)|*.*||"), _T("mdb"));
}

BOOL CDataProvidersOptions::ConfirmOverwrite(LPCTSTR lpszFile)
{
    if (!m_bConfirmOverwrite || GetFileAttributes(lpszFile) == INVALID_FILE_ATTRIBUTES)
        return TRUE;
    // Replacing a file is never what Enter alone does.
    return AfxMessageBox(_T("The spesified file is exist.\n Wold You like to overwrite it?"), MB_YESNO | MB_DEFBUTTON2) ==
           IDYES;
}

void CDataProvidersOptions::WriteSettings() const
{
    // The kind is empty until a choice has been accepted, so a call after a cancelled first run
    // writes nothing.
    if (m_strUseDP.IsEmpty())
        return;
    CWinApp* pApp = AfxGetApp();
    pApp->WriteProfileString(g_szDPSection, g_szUseDP, m_strUseDP);
    // Only the chosen kind's file entry is replaced. Choosing MAPI writes the kind alone, and the
    // remembered memory and database files stay.
    if (m_strUseDP == _T("Mem"))
        pApp->WriteProfileString(g_szDPSection, g_szMemFile, m_strFile);
    else if (m_strUseDP == _T("DB"))
        pApp->WriteProfileString(g_szDPSection, g_szDBFile, m_strFile);
}

// Checks the file named in a provider's box before the dialog closes: it must be given, may get the usual
// extension if the user wants, and when creating, an existing file is replaced only when confirmed. Then
// the choice and whether it differs from the preset are recorded.
BOOL CDataProvidersOptions::AcceptFile(int nEdit, LPCTSTR lpszExt, LPCTSTR lpszFormat, LPCTSTR lpszUseDP,
                                       const CString& strPresetFile)
{
    CString strFile;
    GetDlgItemText(nEdit, strFile);
    if (strFile.IsEmpty())
    {
        AfxMessageBox(_T("Please enter Data file name."), MB_OK);
        GotoDlgCtrl(GetDlgItem(nEdit));
        return FALSE;
    }
    // Answering No keeps the name as typed, so other extensions are accepted. With Yes, "plan"
    // becomes "plan.mdb" in the box too, and stays so if a later check fails.
    if (!EndsWithNoCase(strFile, lpszExt))
    {
        CString strQuestion;
        strQuestion.Format(IDS_ADD_EXTENSION, lpszExt);
        if (AfxMessageBox(strQuestion, MB_YESNO) == IDYES)
        {
            strFile += lpszExt;
            SetDlgItemText(nEdit, strFile);
        }
    }
    // Asked after the extension step, so that the name tested is the one that will be used.
    if (!ConfirmOverwrite(strFile))
    {
        GotoDlgCtrl(GetDlgItem(nEdit));
        return FALSE;
    }
    // Members change only once every check has passed. A refused attempt therefore leaves
    // m_strConnectionString as the preset, which OnOK reads again on the next try.
    m_strConnectionString = MakeConnectionString(lpszFormat, strFile);
    m_strUseDP = lpszUseDP;
    m_strFile = strFile;
    m_bTypeChanged = m_strPresetUseDP.CompareNoCase(lpszUseDP) != 0;
    // This compares text without regard to case: "C:\Plan.mdb" and "c:\plan.mdb" count as the same
    // file, but a relative and a full path to one file count as different.
    m_bFileChanged = strPresetFile.CompareNoCase(strFile) != 0;
    return TRUE;
}

// Takes the chosen provider (a file kind only with a usable file, else the dialog stays open), saves it
// to the settings when asked to, and notes whether the kind or file changed from the preset, so that the
// caller knows whether anything must be reopened.
void CDataProvidersOptions::OnOK()
{
    // Copied first, because accepting a choice overwrites the member that held the preset.
    CString strPreset = m_strConnectionString;
    if (IsDlgButtonChecked(IDC_DP_USE_MEMORY) == BST_CHECKED)
    {
        if (!AcceptFile(IDC_DP_MEMORY_FILE, _T(".qkv_cal"), kMemFormat, _T("Mem"), m_strPresetMemFile))
            return;
    }
    else if (IsDlgButtonChecked(IDC_DP_USE_DATABASE) == BST_CHECKED)
    {
        if (!AcceptFile(IDC_DP_DATABASE_FILE, _T(".mdb"), kDBFormat, _T("DB"), m_strPresetDBFile))
            return;
    }
    else if (IsDlgButtonChecked(IDC_DP_USE_MAPI) == BST_CHECKED)
    {
        m_strConnectionString = _T("Provider=MAPI;");
        m_strUseDP = _T("MAPI");
        m_strFile.Empty();
        m_bTypeChanged = m_strPresetUseDP.CompareNoCase(_T("MAPI")) != 0;
    }
    else
    {
        return;
    }
    if (m_bWriteRegistry)
        WriteSettings();
    // Without the registry the preset came in as a connection string, so the flags set above from
    // the m_strPreset members are replaced by comparing the old and new strings, by type and by
    // data source.
    if (!m_bReadRegistry)
    {
        m_bTypeChanged = GetDataProviderTypeFromConnectionString(m_strConnectionString, 0) !=
                         GetDataProviderTypeFromConnectionString(strPreset, 0);
        m_bFileChanged = CQKVCalendarData::GetDataSourceFromConnectionString(m_strConnectionString)
                             .CompareNoCase(CQKVCalendarData::GetDataSourceFromConnectionString(strPreset)) != 0;
    }
    EndDialog(IDOK);
}
