#include "DunmarrowApp.h"

#include "AboutDlg.h"
#include "CalendarInternalOptions.h"
#include "DataProvidersOptions.h"
#include "DunmarrowDoc.h"
#include "DunmarrowView.h"
#include "MainFrm.h"
#include "TestProbe.h"
#include "resource.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"
#include "common/QKVWinThemeWrapper.h"

#include <framework/CommandLineInfo.h>
#include <framework/DocTemplate.h>

BOOL g_bUseMemoryProvider = FALSE;
BOOL g_bAddSampleEvents = FALSE;
BOOL g_bAskForDataProvider = TRUE;

const TCHAR g_szDPSection[] = _T("Use DataProvider options");
const TCHAR g_szUseDP[] = _T("UseDP");
const TCHAR g_szMemFile[] = _T("DP_Mem_File");
const TCHAR g_szDBFile[] = _T("DP_DB_File");

CDunmarrowApp theApp;

BEGIN_MESSAGE_MAP(CDunmarrowApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_MULTISCHEDULES_SIMPLE, OnLoadMultiSchedulesSimple)
    ON_COMMAND(ID_MULTISCHEDULES_EXTENDED, OnLoadMultiSchedulesExtended)
    ON_COMMAND(ID_MULTISCHEDULES_CONFIG, OnMultiSchedulesConfiguration)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
END_MESSAGE_MAP()

BOOL AFXAPI FileExists(LPCTSTR lpszPath)
{
    DWORD dwAttributes = GetFileAttributes(lpszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString AFXAPI GetProviderStoreName(CQKVCalendarData* pData)
{
    if (!pData)
        return CString();
    CString strName = pData->GetDataSource();
    return strName.IsEmpty() ? pData->GetConnectionString() : strName;
}

CString AFXAPI GetProviderErrorText(CQKVCalendarData* pData, LPCTSTR lpszFallback)
{
    CQKVCalendarMemoryDataProvider* pMemory = DYNAMIC_DOWNCAST(CQKVCalendarMemoryDataProvider, pData);
    CString strText = pMemory ? pMemory->GetLastErrorText() : CString();
    return strText.IsEmpty() ? CString(lpszFallback) : strText;
}

namespace
{
// A file or database the settings name ("Mem" or "DB" and its file) in a user's words.
CString DescribeStore(const CString& strUseDP, const CString& strFile)
{
    CString strText;
    strText.Format(_T("Opening the calendar %s:\n%s"),
                   strUseDP.CompareNoCase(_T("DB")) == 0 ? _T("database") : _T("file"), (LPCTSTR)strFile);
    return strText;
}
}   // namespace

CDunmarrowApp::CDunmarrowApp()
    : m_bFirstOpen(TRUE), m_pResourcesManager(NULL), m_bResourcesManagerShown(FALSE), m_bCalendarCommand(FALSE),
      m_bClosing(FALSE), m_bCloseDeferred(FALSE)
{
}

CString AFX_CDECL CDunmarrowApp::GetModulePath()
{
    TCHAR szModule[MAX_PATH] = {};
    GetModuleFileName(NULL, szModule, MAX_PATH);
    CString strPath(szModule);
    return strPath.Left(strPath.ReverseFind(_T('\\')) + 1);
}

CDunmarrowView* CDunmarrowApp::GetDunmarrowView()
{
    POSITION pos = GetFirstDocTemplatePosition();
    CDocTemplate* pTemplate = pos ? GetNextDocTemplate(pos) : NULL;
    if (!pTemplate)
        return NULL;
    pos = pTemplate->GetFirstDocPosition();
    CDocument* pDoc = pos ? pTemplate->GetNextDoc(pos) : NULL;
    if (!pDoc)
        return NULL;
    pos = pDoc->GetFirstViewPosition();
    CView* pView = pos ? pDoc->GetNextView(pos) : NULL;
    return DYNAMIC_DOWNCAST(CDunmarrowView, pView);
}

// Starts the program: settings under the sample applications' registry key, one document template, and
// a first document that is an empty memory calendar. The posted File > Open then asks, once the window
// is up, whether to fill it with sample data or open a store.
BOOL CDunmarrowApp::InitInstance()
{
    DunmarrowTestProbe::Init();

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    OleInitialize(NULL);

    CQKVWinDwmWrapper().SetProcessDPIAware();

    SetRegistryKey(_T("Quorvane Software Sample Applications"));
    LoadStdProfileSettings(4);

    CSingleDocTemplate* pTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CDunmarrowDoc),
                                                           RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CDunmarrowView));
    AddDocTemplate(pTemplate);

    CCommandLineInfo cmdInfo;
    m_bFirstOpen = TRUE;
    g_bUseMemoryProvider = TRUE;
    ParseCommandLine(cmdInfo);
    BeginCalendarCommand();
    const BOOL bProcessed = ProcessShellCommand(cmdInfo);
    EndCalendarCommand();
    if (!bProcessed)
        return FALSE;

    if (m_pMainWnd)
    {
        m_pMainWnd->SetForegroundWindow();
        m_pMainWnd->PostMessage(WM_COMMAND, ID_FILE_OPEN, 0);
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
        m_pMainWnd->UpdateWindow();
    }
    return TRUE;
}

int CDunmarrowApp::ExitInstance()
{
    if (m_pResourcesManager)
    {
        m_pResourcesManager->InternalRelease();
        m_pResourcesManager = NULL;
    }
    int nResult = CWinApp::ExitInstance();
    OleUninitialize();
    return nResult;
}

BOOL CDunmarrowApp::IsManagerProvider(CQKVCalendarData* pData) const
{
    for (int i = 0; pData && m_pResourcesManager && i < m_pResourcesManager->GetDataProvidersCount(); i++)
        if (m_pResourcesManager->GetDataProvider(i) == pData)
            return TRUE;
    return FALSE;
}

void CDunmarrowApp::KeepManagerFromSavingAtExit()
{
    for (int i = 0; m_pResourcesManager && i < m_pResourcesManager->GetDataProvidersCount(); i++)
    {
        CQKVCalendarData* pData = m_pResourcesManager->GetDataProvider(i);
        if (CQKVCalendarCustomProperties* pProperties = pData ? pData->GetCustomProperties() : NULL)
            pProperties->SetProperty(QKV_CALENDAR_PROP_DPF_SAVE_ON_DESTROY, COleVariant((long)0));
    }
}

BOOL CDunmarrowApp::BeginCalendarCommand(BOOL bClose)
{
    // A box or dialog owned by the frame keeps it disabled while it is up.
    if (m_bCalendarCommand || (m_pMainWnd && m_pMainWnd->GetSafeHwnd() && !m_pMainWnd->IsWindowEnabled()))
        return FALSE;
    m_bCalendarCommand = TRUE;
    m_bClosing = bClose;
    return TRUE;
}

void CDunmarrowApp::EndCalendarCommand()
{
    m_bCalendarCommand = m_bClosing = FALSE;
    PostDeferredClose();
}

void CDunmarrowApp::DeferClose()
{
    if (!m_bClosing)
        m_bCloseDeferred = TRUE;
}

void CDunmarrowApp::PostDeferredClose()
{
    if (!m_bCloseDeferred || m_bCalendarCommand || !m_pMainWnd || !m_pMainWnd->GetSafeHwnd() ||
        !m_pMainWnd->IsWindowEnabled())
        return;
    m_bCloseDeferred = FALSE;
    m_pMainWnd->PostMessage(WM_CLOSE);
}

void CDunmarrowApp::RunNewCommand()
{
    OnFileNew();
    g_bUseMemoryProvider = FALSE;
    g_bAddSampleEvents = FALSE;
    g_bAskForDataProvider = TRUE;
}

// File > Open. The first time it offers sample data (or a fresh calendar) instead of a store; after
// that the data provider dialog picks a store, and its choice is saved once the calendar's unsaved
// changes are settled (Cancel there changes nothing). A memory or database file that exists is opened;
// a missing one may be created, else the dialog comes back; a message store or no choice starts a new
// calendar on that provider.
void CDunmarrowApp::OnFileOpen()
{
    const BOOL bWasFirstOpen = m_bFirstOpen;
    CDataProvidersOptions dlg(m_pMainWnd);
    if (m_bFirstOpen)
    {
        m_bFirstOpen = FALSE;
        int nAnswer = AfxMessageBox(_T("Would you like to populate the calendar with sample data? \n")
                                    _T("Select No to open an existing data provider."),
                                    MB_YESNOCANCEL | MB_ICONQUESTION);
        if (nAnswer == IDYES || nAnswer == IDCANCEL)
        {
            g_bUseMemoryProvider = TRUE;
            g_bAddSampleEvents = nAnswer == IDYES;
            RunNewCommand();
            return;
        }
        g_bUseMemoryProvider = FALSE;
    }
    else
    {
        dlg.m_strCaption = _T("Open file");
        dlg.m_bOpenFileBrowsing = TRUE;
        dlg.m_nAllowedProviders = CDataProvidersOptions::allowAll;
        dlg.m_bWriteRegistry = FALSE;
        if (dlg.DoModal() != IDOK)
            return;
        // The choice, as information: whether it opens tells the next box or the calendar. A file or a
        // database is named in words, the message store by the connection string built for it.
        if (dlg.m_strUseDP.CompareNoCase(_T("MAPI")) == 0)
            AfxMessageBox(dlg.m_strConnectionString, MB_OK);
        else
            AfxMessageBox(DescribeStore(dlg.m_strUseDP, dlg.m_strFile), MB_OK | MB_ICONINFORMATION);
    }

    // Changes kept only in memory are saved (or let go) before the settings below are read and acted on:
    // a file chosen there is not recorded, so it cannot become the store that is created or opened next.
    // Cancel leaves the calendar and the settings as they were.
    CDunmarrowView* pView = GetDunmarrowView();
    CDunmarrowDoc* pDoc = pView ? pView->GetDocument() : NULL;
    if (pDoc && !pDoc->SettleChanges(FALSE))
        return;
    // A file that does not open leaves the calendar shown, and the settings name it still.
    const CString strUseDPBefore = GetProfileString(g_szDPSection, g_szUseDP, NULL),
                  strMemFileBefore = GetProfileString(g_szDPSection, g_szMemFile, NULL),
                  strDBFileBefore = GetProfileString(g_szDPSection, g_szDBFile, NULL);
    if (!bWasFirstOpen)
        dlg.WriteSettings();

    CString strUseDP = GetProfileString(g_szDPSection, g_szUseDP, _T(""));
    CString strFile;
    if (strUseDP.CompareNoCase(_T("Mem")) == 0)
        strFile = GetProfileString(g_szDPSection, g_szMemFile, _T(""));
    else if (strUseDP.CompareNoCase(_T("DB")) == 0)
        strFile = GetProfileString(g_szDPSection, g_szDBFile, _T(""));
    else if (strUseDP.CompareNoCase(_T("MAPI")) == 0)
    {
        g_bAskForDataProvider = bWasFirstOpen;
        RunNewCommand();
        return;
    }
    else if (strUseDP.IsEmpty())
    {
        RunNewCommand();
        return;
    }
    else
    {
        return;
    }

    if (FileExists(strFile))
    {
        DunmarrowTestProbe::NoteOpenStarted();
        if (!OpenDocumentFile(strFile) && !bWasFirstOpen)
        {
            WriteProfileString(g_szDPSection, g_szUseDP, strUseDPBefore);
            WriteProfileString(g_szDPSection, g_szMemFile, strMemFileBefore);
            WriteProfileString(g_szDPSection, g_szDBFile, strDBFileBefore);
        }
        return;
    }
    if (AfxMessageBox(_T("The events data file is not exist.\nWould You like to create it?"), MB_YESNO) == IDYES)
    {
        g_bAskForDataProvider = FALSE;
        RunNewCommand();
    }
    else
    {
        OnFileOpen();
    }
}

BOOL CDunmarrowApp::OnOpenRecentFile(UINT nID)
{
    if (!CWinApp::OnOpenRecentFile(nID))
        return FALSE;
    // The file opened from the list is the one the next start opens, as if it had been chosen in "Open file".
    CDunmarrowView* pView = GetDunmarrowView();
    CDunmarrowDoc* pDoc = pView ? pView->GetDocument() : NULL;
    CQKVCalendarData* pData = pView ? pView->GetCustomCalendar().GetDataProvider() : NULL;
    if (!pDoc || pDoc->GetPathName().IsEmpty() || !pData || !pData->IsOpen())
        return TRUE;
    const int nType = pData->GetType();
    if (nType == 1 || nType == 2)
    {
        WriteProfileString(g_szDPSection, g_szUseDP, nType == 1 ? _T("Mem") : _T("DB"));
        WriteProfileString(g_szDPSection, nType == 1 ? g_szMemFile : g_szDBFile, pDoc->GetPathName());
    }
    return TRUE;
}

void CDunmarrowApp::OnAppAbout()
{
    CDunmarrowView* pView = GetDunmarrowView();
    if (GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0 && pView)
    {
        CCalendarInternalOptions dlg(pView->GetCustomCalendar().GetDataProvider(), m_pMainWnd);
        dlg.DoModal();
        return;
    }
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
