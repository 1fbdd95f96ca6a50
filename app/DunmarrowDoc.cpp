#include "DunmarrowDoc.h"

#include "DataProvidersOptions.h"
#include "DunmarrowApp.h"
#include "DunmarrowView.h"
#include "MainFrm.h"
#include "SampleData.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"
#include "calendar/views/QKVCalendarView.h"

#include <framework/RecentFileList.h>
#include <framework/WaitCursor.h>

#include <algorithm>
#include <vector>

namespace
{
// Opened files are saved with the encoding they were created with (UTF-8, which holds every character),
// so a file's declaration stays the same from one save to the next. Files declaring another encoding
// still read by their own declaration.
const TCHAR kMemFormat[] = _T("Provider=XML;Data Source='%s';");
const TCHAR kDBFormat[] = _T("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='%s';");
const TCHAR kMapi[] = _T("Provider=MAPI;");
// An opened message store names a personal-folders file of a shared folder; the MAPI provider goes by
// the profile, not by this name. Quoted, as the files are, so that the name ends before the ';'.
const TCHAR kMapiOpen[] = _T("Provider=MAPI;Data Source='\\\\calendar-server\\Shared\\Calendar.pst';");

BOOL IsMapiString(LPCTSTR lpszConnectionString)
{
    CString str(lpszConnectionString);
    str.MakeLower();
    return str.Find(_T("provider=mapi;")) >= 0;
}

// What the provider says of its last failure, when it says anything.
CString ProviderError(CQKVCalendarData* pData)
{
    CQKVCalendarMemoryDataProvider* pMemory = dynamic_cast<CQKVCalendarMemoryDataProvider*>(pData);
    return pMemory ? pMemory->GetLastErrorText() : CString();
}

// The kind of a calendar file from its first bytes: a database file starts with the SQLite header, an
// XML or binary calendar file is read by the memory provider. An empty or unreadable file goes by its
// extension.
CString UseDPFromFile(LPCTSTR lpszPath)
{
    static const char kDatabaseHeader[] = "SQLite format 3";
    char buffer[sizeof(kDatabaseHeader)] = {};
    DWORD dwRead = 0;
    HANDLE hFile = CreateFile(lpszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile != INVALID_HANDLE_VALUE)
    {
        ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL);
        CloseHandle(hFile);
    }
    if (dwRead >= sizeof(kDatabaseHeader))
        return memcmp(buffer, kDatabaseHeader, sizeof(kDatabaseHeader)) == 0 ? _T("DB") : _T("Mem");
    CString strPath(lpszPath);
    return strPath.GetLength() >= 4 && strPath.Right(4).CompareNoCase(_T(".mdb")) == 0 ? _T("DB") : _T("Mem");
}

// Moves an existing file aside while its replacement is made; Restore puts it back, Commit removes it.
class CFileAside
{
public:
    explicit CFileAside(const CString& strPath) : m_strPath(strPath), m_bMoved(FALSE), m_bFailed(FALSE)
    {
        if (m_strPath.IsEmpty() || !FileExists(m_strPath))
            return;
        for (int i = 0; i < 100 && !m_bMoved; i++)
        {
            m_strAside.Format(_T("%s.%d.old"), (LPCTSTR)m_strPath, i);
            if (GetFileAttributes(m_strAside) == INVALID_FILE_ATTRIBUTES)
                m_bMoved = MoveFile(m_strPath, m_strAside);
        }
        m_bFailed = !m_bMoved;
    }
    ~CFileAside() { Restore(); }
    // The file is there but could not be moved: making a new one would have to destroy it first.
    BOOL Failed() const { return m_bFailed; }
    void Commit()
    {
        if (m_bMoved)
        {
            SetFileAttributes(m_strAside, FILE_ATTRIBUTE_NORMAL);
            DeleteFile(m_strAside);
        }
        m_bMoved = FALSE;
    }
    void Restore()
    {
        if (!m_bMoved)
            return;
        // Whatever the failed attempt left at the path goes; the old file comes back.
        DeleteFile(m_strPath);
        MoveFile(m_strAside, m_strPath);
        m_bMoved = FALSE;
    }

private:
    CString m_strPath, m_strAside;
    BOOL m_bMoved, m_bFailed;
};

// A file that holds something: what does not open in it is the user's, and is never made anew over it.
BOOL HoldsBytes(const CString& strPath)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return !strPath.IsEmpty() && GetFileAttributesEx(strPath, GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.nFileSizeHigh || data.nFileSizeLow);
}

// What the control shows while another store is tried: its resources themselves are held, so that the
// providers they close when let go stay open, and are put back as they were when the store does not open.
class CShownCalendar
{
public:
    explicit CShownCalendar(CQKVCalendarControl* pControl)
        : m_pControl(pControl), m_bManagerShown(GetDunmarrowApp()->m_bResourcesManagerShown)
    {
        CQKVCalendarResources* pResources = pControl->GetResources();
        for (int i = 0; pResources && i < pResources->GetCount(); i++)
            m_resources.Add(pResources->GetAt(i), TRUE);
    }
    CQKVCalendarData* GetDataProvider() const
    {
        CQKVCalendarResource* pFirst = m_resources.GetCount() > 0 ? m_resources.GetAt(0) : NULL;
        return pFirst ? pFirst->GetDataProvider() : NULL;
    }
    void Restore()
    {
        m_pControl->SetResources(&m_resources);
        GetDunmarrowApp()->m_bResourcesManagerShown = m_bManagerShown;
        m_pControl->Populate();
    }
    // The new store opened: the calendar shown before is closed (one the resources manager holds stays
    // open for it), and its resources go with this object.
    void LetGo()
    {
        CQKVCalendarData* pData = GetDataProvider();
        if (pData && pData->IsOpen() && !GetDunmarrowApp()->IsManagerProvider(pData))
            pData->Close();
    }

private:
    CQKVCalendarControl* m_pControl;
    BOOL m_bManagerShown;
    CQKVCalendarResources m_resources;
};
}   // namespace

CString AFXAPI GetDataProviderName(int nType)
{
    switch (nType)
    {
    case 1:
        return _T("Memory Data Provider");
    case 2:
        return _T("Database Data Provider");
    case 3:
        return _T("MAPI Data Provider");
    }
    return _T("Data Provider");
}

int AFXAPI GetDataProviderType(CQKVCalendarData* pData)
{
    return pData ? pData->GetType() : 0;
}

IMPLEMENT_DYNCREATE(CDunmarrowDoc, CDocument)

CDunmarrowDoc::CDunmarrowDoc()
    : m_pCalendar(NULL), m_bProviderOpened(FALSE), m_bSavedForClose(FALSE)
{
}

void CDunmarrowDoc::SetTitle(LPCTSTR /*lpszTitle*/)
{
    CQKVCalendarData* pData = m_pCalendar ? m_pCalendar->GetDataProvider() : NULL;
    CString strSource = pData ? pData->GetDataSource() : CString();
    // A file is named as the file system spells it, as the recent-file list shows it, whatever letters it
    // was given in. A message store's source names a server, which is not asked: an unreachable one would
    // stall the window.
    TCHAR szFull[MAX_PATH];
    if (!strSource.IsEmpty() && GetDataProviderType(pData) != 3 &&
        ::GetFileAttributes(strSource) != INVALID_FILE_ATTRIBUTES && AfxFullPath(szFull, strSource))
        strSource = szFull;
    CString strTitle;
    strTitle.Format(_T("%s [%s]"), (LPCTSTR)GetDataProviderName(GetDataProviderType(pData)), (LPCTSTR)strSource);
    CDocument::SetTitle(strTitle);
}

void CDunmarrowDoc::SetDocumentFile(LPCTSTR lpszPath)
{
    if (lpszPath && *lpszPath)
        SetPathName(lpszPath, TRUE);
    else
        ClearPathName();
    SetTitle(NULL);
}

void CDunmarrowDoc::ApplyRemindersSetting()
{
    if (!m_pCalendar)
        return;
    m_pCalendar->EnableReminders(AfxGetApp()->GetProfileInt(_T("Options"), _T("RemindersEnabled"), 1) > 0);
}

namespace
{
// A memory provider without a file: what it holds lives only as long as the program.
BOOL IsMemoryOnly(CQKVCalendarData* pData)
{
    return GetDataProviderType(pData) == 1 && pData->GetDataSource().IsEmpty();
}
}   // namespace

void CDunmarrowDoc::OnCalendarDataChanged()
{
    if (m_pCalendar && IsMemoryOnly(m_pCalendar->GetDataProvider()))
        SetModifiedFlag();
}

BOOL CDunmarrowDoc::SaveModified()
{
    return SaveModified(TRUE);
}

void CDunmarrowDoc::CommitSubjectEdit()
{
    // Stored as Enter would store it, before anything asks whether the calendar has changes to keep.
    if (CQKVCalendarView* pView = m_pCalendar ? m_pCalendar->GetActiveView() : NULL)
        pView->EndEditSubject(1, TRUE);
}

BOOL CDunmarrowDoc::SaveModified(BOOL bRecordFile)
{
    CommitSubjectEdit();
    CQKVCalendarData* pData = m_pCalendar ? m_pCalendar->GetDataProvider() : NULL;
    if (!IsModified() || !IsMemoryOnly(pData))
        return TRUE;
    int nAnswer = AfxMessageBox(_T("The calendar's changes are kept in memory only.\n")
                                _T("Would You like to save them to a file?"),
                                MB_YESNOCANCEL | MB_ICONQUESTION);
    if (nAnswer == IDNO)
        return TRUE;
    if (nAnswer != IDYES)
        return FALSE;
    // Saved when a file was chosen and written; otherwise the user stays with the calendar.
    POSITION pos = GetFirstViewPosition();
    CDunmarrowView* pView = pos ? DYNAMIC_DOWNCAST(CDunmarrowView, GetNextView(pos)) : NULL;
    return pView && pView->SaveCalendarAs(bRecordFile);
}

BOOL CDunmarrowDoc::SettleChanges(BOOL bRecordFile)
{
    if (!SaveModified(bRecordFile))
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDunmarrowDoc::SaveProvidersOrAsk(BOOL bWithManager, BOOL bMayLeaveUnsaved)
{
    // A provider that never opened holds nothing of its store: saving it could only overwrite the store.
    // One kept only in memory has no store; SaveModified offers it a file.
    CommitSubjectEdit();
    std::vector<CQKVCalendarData*> providers;
    auto add = [&providers](CQKVCalendarData* pData) {
        if (pData && pData->IsOpen() && !IsMemoryOnly(pData) &&
            std::find(providers.begin(), providers.end(), pData) == providers.end())
            providers.push_back(pData);
    };
    if (m_pCalendar)
    {
        add(m_pCalendar->GetDataProvider());
        CQKVCalendarResources* pResources = m_pCalendar->GetResources();
        for (int i = 0; pResources && i < pResources->GetCount(); i++)
            add(pResources->GetAt(i) ? pResources->GetAt(i)->GetDataProvider() : NULL);
    }
    CQKVCalendarResourcesManager* pManager = bWithManager ? GetDunmarrowApp()->m_pResourcesManager : NULL;
    for (int i = 0; pManager && i < pManager->GetDataProvidersCount(); i++)
        add(pManager->GetDataProvider(i));

    for (CQKVCalendarData* pData : providers)
        if (!SaveProviderOrAsk(pData, bMayLeaveUnsaved))
            return FALSE;
    return TRUE;
}

BOOL CDunmarrowDoc::SaveProviderOrAsk(CQKVCalendarData* pData, BOOL bMayLeaveUnsaved)
{
    for (;;)
    {
        if (pData->Save())
            return TRUE;
        CString strText;
        strText.Format(_T("%s cannot save document"), (LPCTSTR)GetDataProviderName(pData->GetType()));
        CString strSource = pData->GetDataSource();
        if (!strSource.IsEmpty())
            strText += _T(":\n") + strSource;
        CString strError = ProviderError(pData);
        if (!strError.IsEmpty())
            strText += _T("\n") + strError;
        if (!bMayLeaveUnsaved)
        {
            if (AfxMessageBox(strText, MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
                return FALSE;
            continue;
        }
        // A store that cannot be written (its folder gone, the file read-only) must not keep the user from
        // closing the program: nothing saves this one later once the answer is Continue.
        strText += _T("\n\nTry Again to save it once more, Continue to close without saving it (its changes ")
                   _T("since it was last saved will be lost), or Cancel to stay.");
        const int nAnswer = AfxMessageBox(strText, MB_CANCELTRYCONTINUE | MB_ICONEXCLAMATION);
        if (nAnswer == IDCONTINUE)
            return TRUE;
        if (nAnswer != IDTRYAGAIN)
            return FALSE;
    }
}

BOOL CDunmarrowDoc::LeaveProvider()
{
    if (!SaveProvidersOrAsk(FALSE))
        return FALSE;
    // The resources manager outlives the document's providers: the next sample shows this one again.
    CQKVCalendarData* pData = m_pCalendar ? m_pCalendar->GetDataProvider() : NULL;
    if (pData && pData->IsOpen() && !GetDunmarrowApp()->IsManagerProvider(pData))
        pData->Close();
    return TRUE;
}

void CDunmarrowDoc::InstallProvider(CQKVCalendarData* pData)
{
    m_pCalendar->SetDataProvider(pData, TRUE);
    m_pCalendar->AdviseToDataProvider();
    GetDunmarrowApp()->m_bResourcesManagerShown = FALSE;
}

void CDunmarrowDoc::InstallFallbackProvider()
{
    m_pCalendar->SetDataProviderByConnectionString(_T(""));
    GetDunmarrowApp()->m_bResourcesManagerShown = FALSE;
    // The file shown before is not the document's any more: opening it again must read it.
    ClearPathName();
    CQKVCalendarData* pData = m_pCalendar->GetDataProvider();
    if (pData && !pData->IsOpen())
        pData->Open();
    m_pCalendar->Populate();
}

// Creates a new store for the connection string in place of the current provider, offering the sample
// events for a file. An existing file is set aside rather than overwritten, and put back if the new one
// cannot be made; then the fallback provider keeps the calendar usable. The store is made, and the question
// asked, before it takes the calendar's place: until the answer the calendar and the date picker show the
// calendar before, which has been saved and closed.
BOOL CDunmarrowDoc::CreateDataProvider(LPCTSTR lpszConnectionString)
{
    const BOOL bMapi = IsMapiString(lpszConnectionString);
    if (!m_pCalendar || !LeaveProvider())
        return FALSE;
    // The calendar before is closed: its reminders go with it.
    if (CQKVCalendarRemindersManager* pReminders = m_pCalendar->GetRemindersManager())
        pReminders->Stop();
    CQKVCalendarData* pData = CreateDataProviderFromConnectionString(lpszConnectionString);
    if (!pData)
        return FALSE;
    // The new store is written with the calendar's options, as once it is in place.
    if (CQKVCalendarOptions* pOptions = m_pCalendar->GetCalendarOptions())
        pOptions->SetDataProvider(pData);

    CWaitCursor wait;
    // The old file stays until the new store exists.
    CFileAside aside(bMapi ? CString() : pData->GetDataSource());
    BOOL bCreated = !aside.Failed() && pData->Create();
    if (bCreated)
    {
        aside.Commit();
        const BOOL bSamples =
            !bMapi && AfxMessageBox(_T("Would You like to add default test events set?"), MB_YESNO) == IDYES;
        InstallProvider(pData);
        if (bSamples)
        {
            AddSampleEvents(pData, COleDateTimeSpan(0, 0, 0, 0), 0);
            if (!pData->Save())
            {
                CString strText;
                strText.Format(_T("%s cannot save document"), (LPCTSTR)GetDataProviderName(pData->GetType()));
                AfxMessageBox(strText, MB_OK);
            }
        }
        pData->InternalRelease();
        ApplyRemindersSetting();
        return TRUE;
    }

    aside.Restore();
    CString strText;
    if (bMapi)
        strText = _T("Cannot open MAPI provider.");
    else
        strText.Format(_T("%s cannot create file: \n%s\nProbably MDAC is not installed."),
                       (LPCTSTR)GetDataProviderName(pData->GetType()), (LPCTSTR)pData->GetDataSource());
    if (CQKVCalendarOptions* pOptions = m_pCalendar->GetCalendarOptions())
        pOptions->SetDataProvider(NULL);
    pData->InternalRelease();
    AfxMessageBox(strText, MB_OK);
    InstallFallbackProvider();
    return FALSE;
}

// Opens an existing store in place of the current provider. What the calendar shows is saved first (the
// store may be its own file) and stays shown until the new store has opened: a store that does not open
// changes nothing. A file that holds bytes and does not open (damaged, cut short, no calendar) is named
// and left as it is; only an empty one may be made anew (with sample events), if the user says so.
BOOL CDunmarrowDoc::OpenDataProvider(LPCTSTR lpszConnectionString)
{
    if (!lpszConnectionString || !*lpszConnectionString || !m_pCalendar)
        return FALSE;
    const BOOL bMapi = IsMapiString(lpszConnectionString);
    if (!SaveProvidersOrAsk(FALSE))
        return FALSE;
    CShownCalendar shown(m_pCalendar);
    m_pCalendar->SetDataProviderByConnectionString(lpszConnectionString);
    CQKVCalendarData* pData = m_pCalendar->GetDataProvider();
    if (!pData || pData == shown.GetDataProvider())
        return FALSE;
    GetDunmarrowApp()->m_bResourcesManagerShown = FALSE;

    // Reminders are switched on while the store is still closed: the manager then lists the store's
    // reminders at its first tick, after the calendar has been shown, and not every event of a large
    // calendar before it (its first tick is also when due reminders would have come up).
    ApplyRemindersSetting();
    if (pData->Open())
    {
        shown.LetGo();
        return TRUE;
    }

    const CString strSource = pData->GetDataSource(), strError = ProviderError(pData);
    shown.Restore();
    if (bMapi)
    {
        AfxMessageBox(_T("Cannot open MAPI provider."), MB_OK);
        return FALSE;
    }
    CString strText;
    if (HoldsBytes(strSource))
    {
        strText.Format(_T("The events data file is corrupted or is not a calendar file:\n'%s'"), (LPCTSTR)strSource);
        if (!strError.IsEmpty())
            strText += _T("\n") + strError;
        strText += _T("\n\nThe file is left as it is.");
        AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    strText.Format(_T("The events data file is empty or corrupted: \n'%s'"), (LPCTSTR)strSource);
    strText += _T("\n\nWould You like to recreate it and \nadd default test events set?");
    if (AfxMessageBox(strText, MB_YESNO | MB_DEFBUTTON2) == IDYES)
        return CreateDataProvider(lpszConnectionString);
    return FALSE;
}

// File > New. When a fresh memory calendar was asked for (first start, or sample data) it gets one with no
// file, with the sample events if wanted. Otherwise the user picks a provider (unless the caller already
// did) and the one in the settings is created. A cancelled pick keeps the open calendar and answers TRUE.
BOOL CDunmarrowDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument() || !m_pCalendar)
        return FALSE;

    if (g_bUseMemoryProvider)
    {
        if (!LeaveProvider())
            return FALSE;
        m_pCalendar->SetDataProviderByType(1, NULL);
        GetDunmarrowApp()->m_bResourcesManagerShown = FALSE;
        g_bUseMemoryProvider = FALSE;
        SetDocumentFile(NULL);
        if (g_bAddSampleEvents)
            AddSampleEvents(m_pCalendar->GetDataProvider(), COleDateTimeSpan(0, 0, 0, 0), 0);
        g_bAddSampleEvents = FALSE;
        // A calendar kept in memory reminds as a file does.
        ApplyRemindersSetting();
        SetModifiedFlag(FALSE);
        m_pCalendar->Populate();
        m_bProviderOpened = TRUE;
        return TRUE;
    }

    if (g_bAskForDataProvider)
    {
        CDataProvidersOptions dlg(AfxGetMainWnd());
        dlg.m_strCaption = _T("Create new file");
        dlg.m_bOpenFileBrowsing = FALSE;
        dlg.m_nAllowedProviders = CDataProvidersOptions::allowAll;
        dlg.m_bConfirmOverwrite = TRUE;
        if (dlg.DoModal() != IDOK)
        {
            // Nothing changes: the path the framework cleared and the title come back.
            SetTitle(NULL);
            return TRUE;
        }
    }
    g_bAskForDataProvider = TRUE;

    CWinApp* pApp = AfxGetApp();
    CString strUseDP = pApp->GetProfileString(g_szDPSection, g_szUseDP, _T(""));
    CString strFile, strConnection;
    if (strUseDP.CompareNoCase(_T("Mem")) == 0)
    {
        strFile = pApp->GetProfileString(g_szDPSection, g_szMemFile, _T(""));
        strConnection = CDataProvidersOptions::MakeConnectionString(kMemFormat, strFile);
    }
    else if (strUseDP.CompareNoCase(_T("DB")) == 0)
    {
        strFile = pApp->GetProfileString(g_szDPSection, g_szDBFile, _T(""));
        strConnection = CDataProvidersOptions::MakeConnectionString(kDBFormat, strFile);
    }
    else if (strUseDP.CompareNoCase(_T("MAPI")) == 0)
    {
        strConnection = kMapi;
    }

    if (!strConnection.IsEmpty() && CreateDataProvider(strConnection))
    {
        SetDocumentFile(strFile);
        m_pCalendar->Populate();
        m_bProviderOpened = TRUE;
        return TRUE;
    }
    SetTitle(NULL);
    return FALSE;
}

// Opens a calendar: with no path, the provider and file saved in the settings; with a path, the kind of
// provider is taken from the file itself. A read-only file is made writable only if the user agrees,
// since the providers save back into the file they opened.
BOOL CDunmarrowDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    CString strPath(lpszPathName ? lpszPathName : _T(""));
    CWinApp* pApp = AfxGetApp();
    CString strUseDP = pApp->GetProfileString(g_szDPSection, g_szUseDP, _T(""));
    if (strPath.IsEmpty())
    {
        if (strUseDP.CompareNoCase(_T("Mem")) == 0)
            strPath = pApp->GetProfileString(g_szDPSection, g_szMemFile, _T(""));
        else if (strUseDP.CompareNoCase(_T("DB")) == 0)
            strPath = pApp->GetProfileString(g_szDPSection, g_szDBFile, _T(""));
        else if (strUseDP.CompareNoCase(_T("MAPI")) != 0)
            return FALSE;
    }
    else
    {
        // A file named on the command line or in the recent list is read as what it is.
        strUseDP = UseDPFromFile(strPath);
    }

    const BOOL bMapi = strUseDP.CompareNoCase(_T("MAPI")) == 0;
    // A store that does not open leaves the calendar shown before, named as before.
    const CString strPathBefore = GetPathName(), strTitleBefore = GetTitle();
    if (bMapi ? !CDocument::OnNewDocument() : !CDocument::OnOpenDocument(strPath))
        return FALSE;

    if (!bMapi)
    {
        DWORD dwAttributes = GetFileAttributes(strPath);
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY))
        {
            CString strText;
            strText.Format(_T("The file '%s' is read-only.\nWould You like to make it writable and open it?"),
                           (LPCTSTR)strPath);
            if (AfxMessageBox(strText, MB_YESNO | MB_ICONQUESTION) != IDYES)
                return FALSE;
            SetFileAttributes(strPath, dwAttributes & ~FILE_ATTRIBUTE_READONLY);
        }
    }

    CString strConnection;
    if (strUseDP.CompareNoCase(_T("Mem")) == 0)
        strConnection = CDataProvidersOptions::MakeConnectionString(kMemFormat, strPath);
    else if (strUseDP.CompareNoCase(_T("DB")) == 0)
        strConnection = CDataProvidersOptions::MakeConnectionString(kDBFormat, strPath);
    else if (bMapi)
        strConnection = kMapiOpen;
    else
        return FALSE;

    if (!OpenDataProvider(strConnection))
    {
        if (strPathBefore.IsEmpty())
            ClearPathName();
        else
            SetPathName(strPathBefore, FALSE);
        CDocument::SetTitle(strTitleBefore);
        return FALSE;
    }
    // Not filled here: the document template's first update of the view, which follows every open, shows the
    // month view (or the timeline) anew and fills it then.
    m_bProviderOpened = TRUE;
    // A file's path, set by the framework once this returns, names the document; a message store has none.
    if (bMapi)
        SetTitle(NULL);
    return TRUE;
}

BOOL CDunmarrowDoc::CanCloseFrame(CFrameWnd* pFrame)
{
    if (!CDocument::CanCloseFrame(pFrame))
        return FALSE;
    if (!m_bProviderOpened)
        return TRUE;
    // A save that fails lets the user stay (and try Save As) instead of losing the calendar; every store
    // is written here, while the user can still be told, and not again once the frame is gone.
    if (!SaveProvidersOrAsk(TRUE, TRUE))
        return FALSE;
    m_bSavedForClose = TRUE;
    GetDunmarrowApp()->KeepManagerFromSavingAtExit();
    return TRUE;
}

void CDunmarrowDoc::OnCloseDocument()
{
    if (m_bProviderOpened)
    {
        CMainFrame* pFrame = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
        if (pFrame)
            pFrame->GetOptionsBar().UnadviseCalendar();
        if (m_pCalendar)
        {
            CQKVCalendarData* pData = m_pCalendar->GetDataProvider();
            if (!m_bSavedForClose && pData && pData->IsOpen() && !pData->Save())
            {
                CString strText;
                strText.Format(_T("%s cannot save document"), (LPCTSTR)GetDataProviderName(pData->GetType()));
                AfxMessageBox(strText, MB_OK);
            }
            AfxGetApp()->WriteProfileInt(_T("Options"), _T("RemindersEnabled"), m_pCalendar->IsRemindersEnabled() ? 1 : 0);
        }
    }
    CDocument::OnCloseDocument();
}
