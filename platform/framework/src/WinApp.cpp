// CWinThread (message loop, idle processing, pre-translation) and CWinApp (settings, resources, message boxes,
// the program's entry through AfxWinMain).
#include <framework/WinApp.h>
#include <framework/DocTemplate.h>
#include <framework/Exceptions.h>
#include <framework/Frame.h>
#include <framework/FrameworkRes.h>
#include <framework/RecentFileList.h>
#include <framework/ModuleState.h>
#include <framework/ThreadState.h>

#include <cstdlib>

static CWinApp* g_pApp = NULL;

CWinApp* AFXAPI AfxGetApp()
{
    return g_pApp;
}

CWinThread* AFXAPI AfxGetThread()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    return pState->m_pCurrentWinThread;
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread != NULL ? pThread->GetMainWnd() : NULL;
}

LPCTSTR AFXAPI AfxGetAppName()
{
    return g_pApp != NULL ? g_pApp->m_pszAppName : NULL;
}

void AFXAPI AfxPostQuitMessage(int nExitCode)
{
    ::PostQuitMessage(nExitCode);
}

// ---------------------------------------------------------------------------------------------------------------
// The loop's pieces

BOOL AFXAPI AfxInternalIsIdleMessage(MSG* pMsg)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE)
    {
        // A mouse move that did not move is not worth an idle pass.
        if (pState->m_ptCursorLast.x == pMsg->pt.x && pState->m_ptCursorLast.y == pMsg->pt.y &&
            pMsg->message == pState->m_nMsgLast)
            return FALSE;
        pState->m_ptCursorLast = pMsg->pt;
        pState->m_nMsgLast = pMsg->message;
        return TRUE;
    }
    // Painting and the caret-blink timer come too often.
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL AFXAPI AfxInternalPreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd == NULL)
    {
        CWinThread* pThread = AfxGetThread();
        if (pThread != NULL && pThread->DispatchThreadMessageEx(pMsg))
            return TRUE;
    }

    // From the message's window up through its parents, stopping at the main window.
    CWnd* pMainWnd = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), pMsg))
        return TRUE;

    // A modeless window outside the main window's tree still gets the main window's accelerators.
    if (pMainWnd != NULL && pMsg->hwnd != NULL)
    {
        CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
        if (pWnd->GetTopLevelParent() != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

static BOOL PreTranslateThroughThread(MSG* pMsg)
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL)
        return pThread->PreTranslateMessage(pMsg);
    return AfxInternalPreTranslateMessage(pMsg);
}

BOOL AFXAPI AfxInternalPumpMessage()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (!::GetMessage(&pState->m_msgCur, NULL, 0, 0))
        return FALSE;
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL)
        pThread->m_msgCur = pState->m_msgCur;
    if (pState->m_msgCur.message != WM_KICKIDLE && !PreTranslateThroughThread(&pState->m_msgCur))
    {
        ::TranslateMessage(&pState->m_msgCur);
        ::DispatchMessage(&pState->m_msgCur);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread()
    : m_pMainWnd(NULL), m_pActiveWnd(NULL), m_bAutoDelete(TRUE), m_hThread(NULL), m_nThreadID(0), m_msgCur()
{
}

CWinThread::~CWinThread()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_pCurrentWinThread == this)
        pState->m_pCurrentWinThread = NULL;
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd != NULL)
        return m_pActiveWnd;
    return m_pMainWnd;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

namespace
{
// The code of the WM_QUIT that ended the thread; 0 when none did (an InitInstance that did its work and
// returned FALSE): the last message pumped or peeked on the way is no exit code.
int QuitCode()
{
    const MSG& msg = AfxGetThreadState()->m_msgCur;
    return msg.message == WM_QUIT ? (int)msg.wParam : 0;
}
} // namespace

int CWinThread::ExitInstance()
{
    return QuitCode();
}

// The message loop: idle work (OnIdle, counted up until it says it is done) runs while the queue is
// empty, and starts again after any message that counts as input (IsIdleMessage). WM_QUIT ends the loop
// through ExitInstance, whose answer is the thread's exit code.
int CWinThread::Run()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // The loop belongs to this object while it runs (a thread object may run on a thread it did not start).
    CWinThread* pPrevious = pState->m_pCurrentWinThread;
    pState->m_pCurrentWinThread = this;

    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    int nResult = 0;
    for (;;)
    {
        while (bIdle && !::PeekMessage(&pState->m_msgCur, NULL, 0, 0, PM_NOREMOVE))
        {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        BOOL bQuit = FALSE;
        do
        {
            if (!PumpMessage())
            {
                bQuit = TRUE;
                break;
            }
            if (IsIdleMessage(&pState->m_msgCur))
            {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&pState->m_msgCur, NULL, 0, 0, PM_NOREMOVE));
        if (bQuit)
        {
            m_msgCur = pState->m_msgCur;
            nResult = ExitInstance();
            break;
        }
    }
    pState->m_pCurrentWinThread = pPrevious;
    return nResult;
}

BOOL CWinThread::PumpMessage()
{
    return AfxInternalPumpMessage();
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    return AfxInternalPreTranslateMessage(pMsg);
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    return AfxInternalIsIdleMessage(pMsg);
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0)
    {
        // First pass: the main window and its framework windows update their commands.
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd != NULL && pMainWnd->m_hWnd != NULL && pMainWnd->IsWindowVisible())
        {
            AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0, TRUE, TRUE);
        }
        // Frames outside the main window's tree (floating bars' mini frames, other top-level frames) too.
        for (CFrameWnd* pFrame = AfxGetFirstFrameWnd(); pFrame != NULL; pFrame = pFrame->m_pNextFrameWnd)
        {
            HWND hWndFrame = pFrame->m_hWnd;
            if (hWndFrame == NULL || pFrame == pMainWnd || !::IsWindowVisible(hWndFrame))
                continue;
            if (pMainWnd != NULL && ::IsChild(pMainWnd->m_hWnd, hWndFrame))
                continue;
            AfxCallWndProc(pFrame, hWndFrame, WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0);
            pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0, TRUE, TRUE);
        }
    }
    else
    {
        // Later passes: free the temporary handle wrappers.
        AfxDeleteTempMaps();
    }
    // Two passes: command update, then cleanup.
    return lCount < 1;
}

BOOL CWinThread::ProcessMessageFilter(int code, LPMSG lpMsg)
{
    (void)code;
    (void)lpMsg;
    return FALSE;
}

LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg)
{
    LRESULT lResult = 0;
    if (pMsg->message == WM_CREATE)
        lResult = -1;   // creation fails
    else if (pMsg->message == WM_PAINT)
        ::ValidateRect(pMsg->hwnd, NULL);   // do not paint (and throw) again at once
    e->ReportError(MB_ICONEXCLAMATION);
    e->Delete();
    return lResult;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != NULL;
         pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL) {
        for (const AFX_MSGMAP_ENTRY* lpEntry = pMap->lpEntries; lpEntry->nSig != AfxSig_end; ++lpEntry)
        {
            BOOL bMatch;
            if (lpEntry->nMessage == 0xC000)
                bMatch = pMsg->message >= 0xC000 && *reinterpret_cast<const UINT*>(lpEntry->nSig) == pMsg->message;
            else
                bMatch = lpEntry->nMessage == pMsg->message && lpEntry->nSig == AfxSig_v_w_l;
            if (bMatch)
            {
                (this->*reinterpret_cast<void (CCmdTarget::*)(WPARAM, LPARAM)>(lpEntry->pfn))(pMsg->wParam,
                                                                                                pMsg->lParam);
                return TRUE;
            }
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Wait cursor

void AFXAPI AfxDoWaitCursor(int nCode)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
    {
        pApp->DoWaitCursor(nCode);
        return;
    }
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    pState->m_nWaitCursorCount += nCode;
    if (pState->m_nWaitCursorCount > 0)
    {
        HCURSOR hcurPrev = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        if (nCode > 0 && pState->m_nWaitCursorCount == 1)
            pState->m_hcurWaitCursorRestore = hcurPrev;
    }
    else
    {
        pState->m_nWaitCursorCount = 0;
        ::SetCursor(pState->m_hcurWaitCursorRestore);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

static HHOOK g_hHookMsgFilter = NULL;

static LRESULT CALLBACK AfxMsgFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    CWinThread* pThread = AfxGetThread();
    if (code < 0 || pThread == NULL)
        return ::CallNextHookEx(g_hHookMsgFilter, code, wParam, lParam);
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_bInMsgFilter)
        return ::CallNextHookEx(g_hHookMsgFilter, code, wParam, lParam);
    pState->m_bInMsgFilter = TRUE;
    BOOL bResult = pThread->ProcessMessageFilter(code, (LPMSG)lParam);
    pState->m_bInMsgFilter = FALSE;
    return bResult ? TRUE : ::CallNextHookEx(g_hHookMsgFilter, code, wParam, lParam);
}

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(lpszAppName != NULL ? _tcsdup(lpszAppName) : NULL), m_pszExeName(NULL),
      m_pszRegistryKey(NULL), m_pszProfileName(NULL), m_pszHelpFilePath(NULL), m_hInstance(NULL),
      m_lpCmdLine(NULL), m_nCmdShow(SW_SHOWNORMAL), m_hPrevInstance(NULL), m_nMaxMRU(0), m_pRecentFileList(NULL),
      m_pDocManager(NULL), m_pCmdInfo(NULL), m_hDevMode(NULL), m_hDevNames(NULL), m_nNumPreviewPages(0)
{
    ASSERT(g_pApp == NULL);   // one application object per program
    g_pApp = this;
    m_hThread = ::GetCurrentThread();
    m_nThreadID = ::GetCurrentThreadId();
    AfxGetThreadState()->m_pCurrentWinThread = this;
}

CWinApp::~CWinApp()
{
    delete m_pDocManager;
    delete m_pRecentFileList;
    if (m_hDevMode != NULL)
        ::GlobalFree(m_hDevMode);
    if (m_hDevNames != NULL)
        ::GlobalFree(m_hDevNames);
    free((void*)m_pszAppName);
    free((void*)m_pszExeName);
    free((void*)m_pszRegistryKey);
    free((void*)m_pszProfileName);
    free((void*)m_pszHelpFilePath);
    if (g_pApp == this)
        g_pApp = NULL;
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return QuitCode();
}

int CWinApp::Run()
{
    // Nothing to run without a main window: leave at once.
    if (m_pMainWnd == NULL)
        AfxPostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0)
        CWinThread::OnIdle(lCount);
    else if (lCount == 1)
        CWinThread::OnIdle(lCount);
    return lCount < 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    ASSERT(lpszRegistryKey != NULL);
    free((void*)m_pszRegistryKey);
    m_pszRegistryKey = _tcsdup(lpszRegistryKey);
    // Under a registry key the profile name is the application's sub-key.
    free((void*)m_pszProfileName);
    m_pszProfileName = _tcsdup(m_pszAppName != NULL ? m_pszAppName : _T(""));
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString strKey;
    VERIFY(strKey.LoadString(nIDRegistryKey));
    SetRegistryKey((LPCTSTR)strKey);
}

HKEY CWinApp::GetAppRegistryKey()
{
    ASSERT(m_pszRegistryKey != NULL);
    ASSERT(m_pszProfileName != NULL);
    if (m_pszRegistryKey == NULL || m_pszProfileName == NULL)
        return NULL;
    HKEY hAppKey = NULL, hSoftKey = NULL, hCompanyKey = NULL;
    DWORD dw;
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, _T("software"), 0, KEY_WRITE | KEY_READ, &hSoftKey) == ERROR_SUCCESS)
    {
        if (::RegCreateKeyEx(hSoftKey, m_pszRegistryKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                             NULL, &hCompanyKey, &dw) == ERROR_SUCCESS) {
            ::RegCreateKeyEx(hCompanyKey, m_pszProfileName, 0, NULL, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE | KEY_READ, NULL, &hAppKey, &dw);
        }
    }
    if (hSoftKey != NULL)
        ::RegCloseKey(hSoftKey);
    if (hCompanyKey != NULL)
        ::RegCloseKey(hCompanyKey);
    return hAppKey;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    ASSERT(lpszSection != NULL);
    HKEY hSectionKey = NULL;
    HKEY hAppKey = GetAppRegistryKey();
    if (hAppKey == NULL)
        return NULL;
    DWORD dw;
    ::RegCreateKeyEx(hAppKey, lpszSection, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, NULL,
                     &hSectionKey, &dw);
    ::RegCloseKey(hAppKey);
    return hSectionKey;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey != NULL)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return (UINT)nDefault;
        DWORD dwValue = 0, dwType = 0, dwCount = sizeof(DWORD);
        LONG lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, (LPBYTE)&dwValue, &dwCount);
        ::RegCloseKey(hSecKey);
        if (lResult == ERROR_SUCCESS && dwType == REG_DWORD && dwCount == sizeof(DWORD))
            return (UINT)dwValue;
        return (UINT)nDefault;
    }
    return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

// Reads a text setting from the application's registry key, or from its INI file when it has none; the
// default (empty for NULL) when the entry is missing or, in the registry, is not a string.
CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    if (lpszDefault == NULL)
        lpszDefault = _T("");
    if (m_pszRegistryKey != NULL)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return lpszDefault;
        CString strValue;
        DWORD dwType = 0, dwCount = 0;
        LONG lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, NULL, &dwCount);
        if (lResult == ERROR_SUCCESS && dwType == REG_SZ)
        {
            DWORD nChars = dwCount / sizeof(TCHAR);
            LPTSTR psz = strValue.GetBuffer((int)nChars + 1);
            lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, (LPBYTE)psz, &dwCount);
            psz[nChars] = 0;
            strValue.ReleaseBuffer();
        }
        ::RegCloseKey(hSecKey);
        if (lResult == ERROR_SUCCESS && dwType == REG_SZ)
            return strValue;
        return lpszDefault;
    }
    // The INI API truncates silently: grow until the value fits.
    CString strValue;
    for (DWORD nSize = 256;; nSize *= 2)
    {
        DWORD nLen = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, strValue.GetBuffer((int)nSize),
                                               nSize, m_pszProfileName);
        strValue.ReleaseBuffer((int)nLen);
        if (nLen < nSize - 1)
            break;
    }
    return strValue;
}

// Reads a binary setting into a new[] block the caller deletes: a REG_BINARY value under the registry key,
// or with an INI file the text form WriteProfileBinary writes. Anything else answers FALSE and no block.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    ASSERT(ppData != NULL && pBytes != NULL);
    *ppData = NULL;
    *pBytes = 0;
    if (m_pszRegistryKey != NULL)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return FALSE;
        DWORD dwType = 0, dwCount = 0;
        LONG lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, NULL, &dwCount);
        if (lResult == ERROR_SUCCESS && dwType == REG_BINARY)
        {
            *ppData = new BYTE[dwCount > 0 ? dwCount : 1];
            lResult = ::RegQueryValueEx(hSecKey, lpszEntry, NULL, &dwType, *ppData, &dwCount);
        }
        ::RegCloseKey(hSecKey);
        if (lResult == ERROR_SUCCESS && dwType == REG_BINARY)
        {
            *pBytes = dwCount;
            return TRUE;
        }
        delete[] *ppData;
        *ppData = NULL;
        return FALSE;
    }
    // INI form: two letters per byte, 'A' + low nibble then 'A' + high nibble.
    CString str = GetProfileString(lpszSection, lpszEntry, NULL);
    if (str.IsEmpty())
        return FALSE;
    int nLen = str.GetLength();
    *pBytes = (UINT)(nLen / 2);
    *ppData = new BYTE[*pBytes > 0 ? *pBytes : 1];
    for (int i = 0; i < nLen / 2; i++)
        (*ppData)[i] = (BYTE)(((str[i * 2 + 1] - 'A') << 4) + (str[i * 2] - 'A'));
    return TRUE;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    ASSERT(lpszSection != NULL && lpszEntry != NULL);
    if (m_pszRegistryKey != NULL)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return FALSE;
        DWORD dwValue = (DWORD)nValue;
        LONG lResult = ::RegSetValueEx(hSecKey, lpszEntry, 0, REG_DWORD, (const BYTE*)&dwValue, sizeof(dwValue));
        ::RegCloseKey(hSecKey);
        return lResult == ERROR_SUCCESS;
    }
    TCHAR szT[16];
    _stprintf(szT, _T("%d"), nValue);
    return ::WritePrivateProfileString(lpszSection, lpszEntry, szT, m_pszProfileName);
}

// Writes a text setting to the registry key or the INI file. As with the INI API, a NULL entry removes
// the whole section and a NULL value removes the entry.
BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    ASSERT(lpszSection != NULL);
    if (m_pszRegistryKey != NULL)
    {
        LONG lResult;
        if (lpszEntry == NULL)
        {
            // Remove the whole section.
            HKEY hAppKey = GetAppRegistryKey();
            if (hAppKey == NULL)
                return FALSE;
            lResult = ::SHDeleteKey(hAppKey, lpszSection);
            ::RegCloseKey(hAppKey);
        }
        else if (lpszValue == NULL)
        {
            HKEY hSecKey = GetSectionKey(lpszSection);
            if (hSecKey == NULL)
                return FALSE;
            lResult = ::RegDeleteValue(hSecKey, lpszEntry);
            ::RegCloseKey(hSecKey);
        }
        else
        {
            HKEY hSecKey = GetSectionKey(lpszSection);
            if (hSecKey == NULL)
                return FALSE;
            lResult = ::RegSetValueEx(hSecKey, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue,
                                      (DWORD)((lstrlen(lpszValue) + 1) * sizeof(TCHAR)));
            ::RegCloseKey(hSecKey);
        }
        return lResult == ERROR_SUCCESS;
    }
    return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    ASSERT(lpszSection != NULL);
    if (m_pszRegistryKey != NULL)
    {
        HKEY hSecKey = GetSectionKey(lpszSection);
        if (hSecKey == NULL)
            return FALSE;
        LONG lResult = ::RegSetValueEx(hSecKey, lpszEntry, 0, REG_BINARY, pData, nBytes);
        ::RegCloseKey(hSecKey);
        return lResult == ERROR_SUCCESS;
    }
    CString str;
    LPTSTR psz = str.GetBuffer((int)nBytes * 2 + 1);
    for (UINT i = 0; i < nBytes; i++)
    {
        psz[i * 2] = (TCHAR)((pData[i] & 0x0F) + 'A');
        psz[i * 2 + 1] = (TCHAR)(((pData[i] >> 4) & 0x0F) + 'A');
    }
    psz[nBytes * 2] = 0;
    str.ReleaseBuffer((int)nBytes * 2);
    return WriteProfileString(lpszSection, lpszEntry, str);
}

BOOL CWinApp::DelRegTree(HKEY hParentKey, const CString& strKeyName)
{
    return ::SHDeleteKey(hParentKey, strKeyName) == ERROR_SUCCESS;
}

static const TCHAR s_szFileSection[] = _T("Recent File List");
static const TCHAR s_szFileEntry[] = _T("File%d");
static const TCHAR s_szPreviewSection[] = _T("Settings");
static const TCHAR s_szPreviewEntry[] = _T("PreviewPages");

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    m_nMaxMRU = nMaxMRU;
    delete m_pRecentFileList;
    m_pRecentFileList = NULL;
    if (nMaxMRU != 0)
    {
        m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, s_szFileSection, s_szFileEntry, (int)nMaxMRU);
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = (int)GetProfileInt(s_szPreviewSection, s_szPreviewEntry, 0);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList != NULL)
        m_pRecentFileList->WriteList();
    if (m_nNumPreviewPages != 0)
        WriteProfileInt(s_szPreviewSection, s_szPreviewEntry, m_nNumPreviewPages);
}

// ---------------------------------------------------------------------------------------------------------------
// Resources

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
    return ::LoadCursor(AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR), lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
    return LoadCursor(MAKEINTRESOURCE(nIDResource));
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
    return ::LoadCursor(NULL, lpszCursorName);
}

HCURSOR CWinApp::LoadOEMCursor(UINT nIDCursor) const
{
    return ::LoadCursor(NULL, MAKEINTRESOURCE(nIDCursor));
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const
{
    return ::LoadIcon(AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON), lpszResourceName);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const
{
    return LoadIcon(MAKEINTRESOURCE(nIDResource));
}

HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const
{
    return ::LoadIcon(NULL, lpszIconName);
}

HICON CWinApp::LoadOEMIcon(UINT nIDIcon) const
{
    return ::LoadIcon(NULL, MAKEINTRESOURCE(nIDIcon));
}

// ---------------------------------------------------------------------------------------------------------------
// Message boxes

// The application's message box: owned by the last active popup of the top window (while it is shown and
// enabled; else by the top window itself), with the usual icon for its buttons when none is given
// (exclamation for OK, question for Yes/No), and tool tips put away first so none stays over the box.
static int ShowMessageBox(LPCTSTR lpszPrompt, UINT nType, LPCTSTR lpszTitle)
{
    // Owned by the active popup of the frame routing the current command, else of the main window (or the
    // active window), so the box is modal to the window that asks.
    CFrameWnd* pRoutingFrame = AfxGetThreadState()->m_pRoutingFrame;
    HWND hWndOwner = pRoutingFrame ? pRoutingFrame->GetSafeHwnd() : AfxGetMainWnd()->GetSafeHwnd();
    if (hWndOwner == NULL)
        hWndOwner = ::GetActiveWindow();
    HWND hWndTop = hWndOwner;
    if (hWndOwner != NULL)
    {
        HWND hWndT;
        while ((hWndT = AfxGetParentOwner(hWndTop)) != NULL)
            hWndTop = hWndT;
        hWndOwner = AfxGetShownLastActivePopup(hWndTop);
    }

    if ((nType & MB_ICONMASK) == 0)
    {
        switch (nType & MB_TYPEMASK)
        {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    CWnd::CancelToolTips(TRUE);
    // A box held by a popup of the top window disables that popup only: the top window is disabled too while
    // the box is up, as under a dialog.
    HWND hWndDisabled = NULL;
    if (hWndTop != NULL && hWndTop != hWndOwner && ::IsWindowEnabled(hWndTop))
    {
        hWndDisabled = hWndTop;
        ::EnableWindow(hWndTop, FALSE);
    }
    const int nResult = ::MessageBox(hWndOwner, lpszPrompt, lpszTitle, nType);
    if (hWndDisabled != NULL)
        ::EnableWindow(hWndDisabled, TRUE);
    return nResult;
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    return ShowMessageBox(lpszPrompt, nType, m_pszAppName);
}

void CWinApp::DoWaitCursor(int nCode)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    pState->m_nWaitCursorCount += nCode;
    if (pState->m_nWaitCursorCount > 0)
    {
        HCURSOR hcurPrev = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        if (nCode > 0 && pState->m_nWaitCursorCount == 1)
            pState->m_hcurWaitCursorRestore = hcurPrev;
    }
    else
    {
        pState->m_nWaitCursorCount = 0;
        ::SetCursor(pState->m_hcurWaitCursorRestore);
    }
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    TCHAR szExe[MAX_PATH] = _T("");
    ::GetModuleFileName(NULL, szExe, MAX_PATH);
    LPCTSTR lpszTitle = ::PathFindFileName(szExe);
    return ShowMessageBox(lpszText, nType, lpszTitle);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString strPrompt;
    if (!strPrompt.LoadString(nIDPrompt))
        strPrompt.Format(_T("%u"), nIDPrompt);   // still tell the user something
    if (nIDHelp == (UINT)-1)
        nIDHelp = nIDPrompt;
    return AfxMessageBox((LPCTSTR)strPrompt, nType, nIDHelp);
}

// ---------------------------------------------------------------------------------------------------------------
// Entry point

// Start-up before InitInstance: the application object learns its instance, command line and show state,
// and gets its names (exe, title, profile) unless it set them itself. The message filter hook hands the
// messages of the system's own modal loops (menus, message boxes) to ProcessMessageFilter.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    (void)hPrevInstance;
    AfxSetInstanceHandle(hInstance);

    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL)
    {
        pApp->m_hInstance = hInstance;
        pApp->m_hPrevInstance = NULL;
        pApp->m_lpCmdLine = lpCmdLine;
        pApp->m_nCmdShow = nCmdShow;

        TCHAR szPath[MAX_PATH] = _T("");
        ::GetModuleFileName(hInstance, szPath, MAX_PATH);
        LPTSTR lpszExe = ::PathFindFileName(szPath);
        ::PathRemoveExtension(lpszExe);
        if (pApp->m_pszExeName == NULL)
            pApp->m_pszExeName = _tcsdup(lpszExe);
        if (pApp->m_pszAppName == NULL)
        {
            CString strTitle;
            if (strTitle.LoadString(AFX_IDS_APP_TITLE))
                pApp->m_pszAppName = _tcsdup(strTitle);
            else
                pApp->m_pszAppName = _tcsdup(pApp->m_pszExeName);
        }
        if (pApp->m_pszProfileName == NULL)
        {
            // Without a registry key settings go to <exe>.INI in the Windows directory.
            CString strIni = pApp->m_pszExeName;
            strIni += _T(".INI");
            pApp->m_pszProfileName = _tcsdup(strIni);
        }
        if (g_hHookMsgFilter == NULL)
            g_hHookMsgFilter = ::SetWindowsHookEx(WH_MSGFILTER, AfxMsgFilterHook, NULL, ::GetCurrentThreadId());
    }
    return TRUE;
}

static void AfxWinTerm()
{
    if (g_hHookMsgFilter != NULL)
    {
        ::UnhookWindowsHookEx(g_hHookMsgFilter);
        g_hHookMsgFilter = NULL;
    }
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow)
{
    int nReturnCode = -1;
    CWinApp* pApp = AfxGetApp();
    CWinThread* pThread = AfxGetThread();
    if (pThread == NULL)
        pThread = pApp;

    if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) || pThread == NULL)
    {
        AfxWinTerm();
        return nReturnCode;
    }
    if (pApp != NULL && !pApp->InitApplication())
    {
        AfxWinTerm();
        return nReturnCode;
    }
    if (!pThread->InitInstance())
    {
        if (pThread->m_pMainWnd != NULL)
            pThread->m_pMainWnd->DestroyWindow();
        nReturnCode = pThread->ExitInstance();
    }
    else
    {
        nReturnCode = pThread->Run();
    }
    AfxWinTerm();
    return nReturnCode;
}
