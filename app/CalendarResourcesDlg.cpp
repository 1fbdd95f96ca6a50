/*
 * Edits the calendar resources, data providers and schedules held by a resources manager. Most
 * changes go straight into the manager as the user makes them; the check boxes of the resource
 * list are written by OnOK. OnInitDialog takes a snapshot first, so Revert can put the manager
 * back and delete files created meanwhile. The controls depend on each other in one direction: the
 * selected resource decides the provider, the provider decides the schedule list, and the checked
 * schedules decide the resource's id set and its automatic name. The lists hold raw pointers to
 * the manager's objects, so they are refilled after the manager changes.
 */
#include "CalendarResourcesDlg.h"

#include "DataProvidersOptions.h"
#include "DunmarrowApp.h"
#include "resource.h"

#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"

#include <framework/CtrlCommon.h>
#include <framework/WinApp.h>

#include <algorithm>

namespace
{
// Given to added and replacing providers alike, so both create a missing store and save and close
// it when they are destroyed.
const int kProviderFlags = qkvCalendarDPF_CreateIfNotExists | qkvCalendarDPF_SaveOnDestroy |
                           qkvCalendarDPF_CloseOnDestroy;
// "Change" is not among them: it keeps the state of the template.
const UINT kScheduleControls[] = {IDC_RES_SHOW_ALL, IDC_RES_SCHEDULES, IDC_RES_ADD_SCHEDULE, IDC_RES_REMOVE_SCHEDULE,
                                  IDC_RES_SCHEDULE_NAME};
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// CCheckListBox_withEvents

void CCheckListBox_withEvents::CheckAll(int nCheck)
{
    for (int i = 0; i < GetCount(); i++)
        SetCheck(i, nCheck);
}

// From here on the list puts every item back to nCheck after each click or key, until
// EndForcedCheck. A negative value forces nothing.
void CCheckListBox_withEvents::BeginForcedCheck(int nCheck)
{
    m_nForcedCheck = nCheck;
    if (nCheck >= 0)
        CheckAll(nCheck);
}

// Items are changed only if a forced state was really in effect and nCheck is not negative. Ending
// with -1 just releases the boxes and leaves them as they stand.
void CCheckListBox_withEvents::EndForcedCheck(int nCheck)
{
    BOOL bWasForced = m_nForcedCheck >= 0;
    m_nForcedCheck = -1;
    if (bWasForced && nCheck >= 0)
        CheckAll(nCheck);
}

LRESULT CCheckListBox_withEvents::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first because it toggles the check. Only then can the forced state
    // overrule the toggle, and only then does the owner read the final checks.
    LRESULT lResult = CCheckListBox::WindowProc(message, wParam, lParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN)
    {
        if (m_nForcedCheck >= 0)
            CheckAll(m_nForcedCheck);
        // Sent for any click or key, whether or not a check changed; RebuildScheduleIDs finds out
        // by comparing.
        if (m_pOwner)
            m_pOwner->OnSchedulesChanged();
    }
    return lResult;
}

// ---------------------------------------------------------------------------------------------------------------
// CCalendarResourcesDlg

CCalendarResourcesDlg* CCalendarResourcesDlg::s_pOpen = NULL;

BEGIN_MESSAGE_MAP(CCalendarResourcesDlg, CDialog)
    ON_BN_CLICKED(IDC_RES_ADD_PROVIDER, OnAddProvider)
    ON_BN_CLICKED(IDC_RES_CHANGE_PROVIDER, OnChangeProvider)
    ON_BN_CLICKED(IDC_RES_REMOVE_PROVIDER, OnRemoveProvider)
    ON_BN_CLICKED(IDC_RES_ADD_RESOURCE, OnAddResource)
    ON_BN_CLICKED(IDC_RES_REMOVE_RESOURCE, OnRemoveResource)
    ON_BN_CLICKED(IDC_RES_UP, OnMoveResourceUp)
    ON_BN_CLICKED(IDC_RES_DOWN, OnMoveResourceDown)
    ON_LBN_SELCHANGE(IDC_RES_RESOURCES, OnResourceSelChange)
    ON_EN_CHANGE(IDC_RES_NAME, OnNameChange)
    ON_BN_CLICKED(IDC_RES_AUTO, OnAutoName)
    ON_CBN_SELCHANGE(IDC_RES_PROVIDER, OnProviderSelChange)
    ON_BN_CLICKED(IDC_RES_SHOW_ALL, OnShowAll)
    ON_BN_CLICKED(IDC_RES_ADD_SCHEDULE, OnAddSchedule)
    ON_BN_CLICKED(IDC_RES_REMOVE_SCHEDULE, OnRemoveSchedule)
    ON_BN_CLICKED(IDC_RES_CHANGE_SCHEDULE, OnChangeSchedule)
END_MESSAGE_MAP()

CCalendarResourcesDlg::CCalendarResourcesDlg(CQKVCalendarResourcesManager* pManager, CWnd* pParent)
    : CDialog(IDD_CALENDAR_RESOURCES, pParent), m_pManager(pManager), m_bWritingName(FALSE), m_nRememberedAuto(-1),
      m_bChanged(FALSE)
{
}

CCalendarResourcesDlg::~CCalendarResourcesDlg()
{
    if (s_pOpen == this)
        s_pOpen = NULL;
}

CString AFX_CDECL CCalendarResourcesDlg::GetTypeText(CQKVCalendarData* pData)
{
    // A null provider counts as type 0 and gives "?", like any type not listed.
    switch (pData ? pData->GetType() : 0)
    {
    case 1:
        return _T("XML/Bin");
    case 2:
        return _T("DB");
    case 3:
        return _T("MAPI");
    }
    return _T("?");
}

BOOL CCalendarResourcesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    s_pOpen = this;
    m_wndProviders.SubclassDlgItem(IDC_RES_PROVIDERS, this);
    m_wndResources.SubclassDlgItem(IDC_RES_RESOURCES, this);
    m_wndProviderCombo.SubclassDlgItem(IDC_RES_PROVIDER, this);
    m_wndSchedules.SubclassDlgItem(IDC_RES_SCHEDULES, this);

    m_wndProviders.InsertColumn(0, _T(""), LVCFMT_LEFT, 25);
    m_wndProviders.InsertColumn(1, _T("Type"), LVCFMT_LEFT, 90);
    m_wndProviders.InsertColumn(2, _T("Data"), LVCFMT_LEFT, 280);
    ::SendMessage(m_wndProviders.m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);

    // Taken before any control can alter the manager, since Revert has nothing else to go back to.
    if (m_pManager)
        m_pManager->TakeSnapshot(m_snapshot);
    // The provider box must be filled before UpdateResourceControls chooses a row in it. With no
    // resource selected, the resource and schedule controls start greyed.
    FillProviders();
    FillResources();
    m_wndResources.SetCurSel(-1);
    UpdateResourceControls();
    m_wndSchedules.m_pOwner = this;
    return TRUE;
}

void CCalendarResourcesDlg::OnOK()
{
    // The enabled flags are collected from the check boxes here, while names, providers and
    // schedules were already stored as they were edited.
    for (int i = 0; i < m_wndResources.GetCount(); i++)
    {
        CQKVCalendarResourceDescription* pDescription = (CQKVCalendarResourceDescription*)m_wndResources.GetItemDataPtr(i);
        if (pDescription)
            pDescription->m_bEnabled = m_wndResources.GetCheck(i) != 0;
    }
    // The snapshot stays until the dialog goes: the caller may still take the changes back (Revert).
    CDialog::OnOK();
}

void CCalendarResourcesDlg::OnCancel()
{
    Revert();
    CDialog::OnCancel();
}

// Undoes the dialog's changes, both for Cancel and for a caller after OK. If nothing was changed
// the manager is not touched. A partly failed restore is reported to the user, and the clean-up
// still runs.
void CCalendarResourcesDlg::Revert()
{
    if (m_bChanged && m_pManager)
    {
        // The lists carry the manager's descriptions and providers: emptied before those change.
        if (m_wndResources.GetSafeHwnd())
            m_wndResources.ResetContent();
        if (m_wndProviderCombo.GetSafeHwnd())
            m_wndProviderCombo.ResetContent();
        if (!m_pManager->RestoreSnapshot(m_snapshot))
        {
            CString strMessage;
            strMessage.Format(_T("Not every calendar could be put back as it was:\n%s"),
                              (LPCTSTR)m_pManager->GetLastErrorText());
            AfxMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // The snapshot is let go before the files are deleted. The deletion must also come after the
    // restore, because it asks the manager which files its providers still use.
    m_snapshot = CQKVCalendarResourcesManager::CSnapshot();
    DeleteCreatedFiles();
}

// The files that providers added or changed by the dialog created; the manager as it was uses none of them.
void CCalendarResourcesDlg::DeleteCreatedFiles()
{
    for (const CString& strFile : m_createdFiles)
    {
        BOOL bUsed = FALSE;
        for (int i = 0; m_pManager && i < m_pManager->GetDataProvidersCount() && !bUsed; i++)
        {
            CQKVCalendarData* pData = m_pManager->GetDataProvider(i);
            // Windows file names ignore case, so the comparison does too. A file that some
            // provider still names, for example after a restore that partly failed, is not
            // deleted.
            bUsed = pData && pData->GetDataSource().CompareNoCase(strFile) == 0;
        }
        if (!bUsed)
            DeleteFile(strFile);
    }
    m_createdFiles.clear();
}

// --- providers ---

int CCalendarResourcesDlg::GetFocusedProvider() const
{
    // Change and Remove act on the focused row rather than on a selected one; -1 means there is
    // none, or no list window yet.
    return m_wndProviders.GetSafeHwnd() ? m_wndProviders.GetNextItem(-1, LVNI_FOCUSED) : -1;
}

// Lists the manager's providers again, in the list and in the resource's provider box, keeping the focus
// on the same row where it still exists and choosing the selected resource's provider in the box; its
// schedules are then listed again too.
void CCalendarResourcesDlg::FillProviders()
{
    if (!m_pManager)
        return;
    // Read before the list is emptied, since the focus goes with the rows.
    int nFocused = GetFocusedProvider();
    m_wndProviders.DeleteAllItems();
    m_wndProviderCombo.ResetContent();
    int nCount = m_pManager->GetDataProvidersCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarData* pData = m_pManager->GetDataProvider(i);
        CString strIndex, strSource = pData ? pData->GetDataSource() : CString();
        strIndex.Format(_T("%d"), i);
        m_wndProviders.InsertItem(i, strIndex);
        m_wndProviders.SetItemText(i, 1, GetTypeText(pData));
        m_wndProviders.SetItemText(i, 2, strSource);

        CString strItem;
        strItem.Format(_T("%d - (%s) %s"), i, (LPCTSTR)GetTypeText(pData), (LPCTSTR)strSource);
        int nItem = m_wndProviderCombo.AddString(strItem);
        // The box stores the manager's own pointer, so it has to be refilled whenever a provider
        // is added, replaced or removed. OnProviderSelChange would otherwise hand a stale pointer
        // to a resource.
        m_wndProviderCombo.SetItemDataPtr(nItem, pData);
    }
    if (nFocused >= 0 && nCount > 0)
    {
        // If the last of three rows had the focus and was removed, the row 2 is cut down to 1, the
        // new last row.
        nFocused = std::min(nFocused, nCount - 1);
        m_wndProviders.SetItemState(nFocused, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    }
    // The resource's provider is chosen again in the refilled box.
    CQKVCalendarResource* pResource = GetSelectedResourceObject();
    int nProvider = -1;
    // The provider is found by its connection string. Row i of the box stands for provider i of
    // the manager, so the index can be selected directly; -1 clears the choice.
    if (pResource && pResource->GetDataProvider())
        m_pManager->FindDataProvider(pResource->GetDataProvider()->GetConnectionString(), &nProvider);
    m_wndProviderCombo.SetCurSel(nProvider);
    FillSchedules();
}

void CCalendarResourcesDlg::OnAddProvider()
{
    if (!m_pManager)
        return;
    CDataProvidersOptions dlg(this);
    dlg.m_bReadRegistry = FALSE;
    dlg.m_bWriteRegistry = FALSE;
    if (dlg.DoModal() != IDOK || dlg.m_strConnectionString.IsEmpty())
        return;
    // An index of -1 asks InstallProvider to append instead of replacing.
    InstallProvider(-1, dlg.m_strConnectionString);
}

void CCalendarResourcesDlg::OnChangeProvider()
{
    int nIndex = GetFocusedProvider();
    if (!m_pManager || nIndex < 0)
        return;
    CDataProvidersOptions dlg(this);
    dlg.m_bReadRegistry = FALSE;
    dlg.m_bWriteRegistry = FALSE;
    dlg.m_strConnectionString = m_pManager->GetDataProviderConnectionString(nIndex);
    // An empty connection string is treated like Cancel, so the provider in place is not
    // disturbed.
    if (dlg.DoModal() != IDOK || dlg.m_strConnectionString.IsEmpty())
        return;
    InstallProvider(nIndex, dlg.m_strConnectionString);
}

// Adds a provider when nIndex is negative, otherwise replaces the one at nIndex. It saves the old
// provider, installs the new one, notes a newly created file, reports a failure, moves resources
// over from the old provider and refills the lists. A failed opening does not end it early,
// because the closed provider may still have been put in the list.
void CCalendarResourcesDlg::InstallProvider(int nIndex, const CString& strConnection)
{
    // The provider in place writes its edits before it goes.
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrOld(m_pManager->GetDataProvider(nIndex), TRUE);
    // The smart pointer above keeps the old provider alive through the replacement, so the
    // comparisons with ptrOld further down stay valid.
    if (ptrOld && !SaveBeforeLettingGo(ptrOld, _T("Replace it without saving?")))
        return;
    m_bChanged = TRUE;
    CString strFile = CQKVCalendarData::GetDataSourceFromConnectionString(strConnection);
    // Must be asked before the installation, which may create the file. Only a file that was
    // missing before and exists afterwards is recorded for deletion by Revert.
    BOOL bNewFile = !strFile.IsEmpty() && GetFileAttributes(strFile) == INVALID_FILE_ATTRIBUTES;
    // The new provider is saved and closed like the others, so its edits are not lost. One that does not
    // open is kept all the same, closed: the configuration names it, and it shows once it opens again.
    const int nCountBefore = m_pManager->GetDataProvidersCount();
    const BOOL bInstalled = nIndex < 0 ? m_pManager->AddDataProvider(strConnection, kProviderFlags)
                                       : m_pManager->SetDataProvider(nIndex, strConnection, kProviderFlags);
    if (bNewFile && GetFileAttributes(strFile) != INVALID_FILE_ATTRIBUTES)
        m_createdFiles.push_back(strFile);
    // An added provider is looked for at the old count: with two providers before and three after,
    // its index is 2. If the count did not grow nothing was added, and -1 stands for that.
    if (nIndex < 0)
        nIndex = m_pManager->GetDataProvidersCount() > nCountBefore ? nCountBefore : -1;
    CQKVCalendarData* pNew = m_pManager->GetDataProvider(nIndex);
    if (!bInstalled)
    {
        CString strMessage;
        strMessage.Format(_T("The calendar '%s' could not be opened or created:\n%s\n\n%s"),
                          (LPCTSTR)(strFile.IsEmpty() ? strConnection : strFile),
                          (LPCTSTR)m_pManager->GetLastErrorText(),
                          pNew == ptrOld ? _T("Nothing is changed.")
                                         : _T("It is kept in the list, closed, and shows nothing until it opens."));
        AfxMessageBox(strMessage, MB_OK | MB_ICONEXCLAMATION);
    }
    // The resources that showed the replaced provider show the new one: the old one is closed and no longer
    // the manager's, so the saved configuration could not name it.
    for (int i = 0; ptrOld && pNew && pNew != ptrOld && i < m_pManager->GetResourcesCount(); i++)
    {
        CQKVCalendarResource* pResource = ResourceOf(m_pManager->GetResource(i));
        // Reached only when an old provider existed and a different one took its place; after an
        // addition, or a replacement that left the old one there, the loop does not run.
        if (pResource && pResource->GetDataProvider() == ptrOld)
            pResource->SetDataProvider(pNew, FALSE);
    }
    FillProviders();
}

// Returns TRUE when the caller may go on: the provider was closed already, its save succeeded, or
// the user accepted the loss. FALSE means the user wants to keep it, and the caller must change
// nothing.
BOOL CCalendarResourcesDlg::SaveBeforeLettingGo(CQKVCalendarData* pData, LPCTSTR lpszQuestion)
{
    if (!pData->IsOpen() || pData->Save())
        return TRUE;
    CString strMessage;
    strMessage.Format(_T("The calendar '%s' could not be saved:\n%s\n\n%s Its changes since it was last saved ")
                      _T("will be lost."),
                      (LPCTSTR)GetProviderStoreName(pData),
                      (LPCTSTR)GetProviderErrorText(pData, _T("The data provider cannot save its data.")),
                      lpszQuestion);
    if (AfxMessageBox(strMessage, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return FALSE;
    // Closing already alters a provider of the manager, so the change is noted here, before the
    // caller replaces or removes anything.
    m_bChanged = TRUE;
    pData->Close();
    return TRUE;
}

void CCalendarResourcesDlg::OnRemoveProvider()
{
    int nIndex = GetFocusedProvider();
    if (!m_pManager || nIndex < 0)
        return;
    // Removing closes the provider without its flags: its edits are written first.
    CQKVCalendarData* pData = m_pManager->GetDataProvider(nIndex);
    // On refusal the function leaves before the change flag is set, and the provider stays open
    // with its edits.
    if (pData && !SaveBeforeLettingGo(pData, _T("Remove it without saving?")))
        return;
    m_bChanged = TRUE;
    m_pManager->RemoveDataProvider(nIndex);
    FillProviders();
}

// --- resources ---

CQKVCalendarResourceDescription* CCalendarResourcesDlg::GetSelectedResource() const
{
    if (!m_wndResources.GetSafeHwnd())
        return NULL;
    int nSel = m_wndResources.GetCurSel();
    // The item data is the manager's description, put there by FillResources, and not a copy.
    return nSel < 0 ? NULL : (CQKVCalendarResourceDescription*)m_wndResources.GetItemDataPtr(nSel);
}

CQKVCalendarResource* AFX_CDECL CCalendarResourcesDlg::ResourceOf(CQKVCalendarResourceDescription* pDescription)
{
    // Passes null through, so callers can chain it to a selection that may be missing and test
    // only the result.
    return pDescription ? (CQKVCalendarResource*)pDescription->m_ptrResource : NULL;
}

CQKVCalendarResource* CCalendarResourcesDlg::GetSelectedResourceObject() const
{
    return ResourceOf(GetSelectedResource());
}

CQKVCalendarSchedules* CCalendarResourcesDlg::GetSelectedSchedules() const
{
    // Any missing link, be it resource, provider or schedules, gives null, and the callers treat
    // all three cases as "no schedules".
    CQKVCalendarResource* pResource = GetSelectedResourceObject();
    CQKVCalendarData* pData = pResource ? pResource->GetDataProvider() : NULL;
    return pData ? pData->GetSchedules() : NULL;
}

void CCalendarResourcesDlg::FillResources()
{
    if (!m_pManager)
        return;
    // The selection is read before the list is emptied and set again by position, not by resource.
    // MoveResource relies on this by selecting the target row first.
    int nSel = m_wndResources.GetCurSel();
    m_wndResources.ResetContent();
    for (int i = 0; i < m_pManager->GetResourcesCount(); i++)
    {
        CQKVCalendarResourceDescription* pDescription = m_pManager->GetResource(i);
        CQKVCalendarResource* pResource = ResourceOf(pDescription);
        if (!pResource)
            continue;
        int nItem = m_wndResources.AddString(pResource->GetName());
        m_wndResources.SetCheck(nItem, pDescription->m_bEnabled ? 1 : 0);
        m_wndResources.SetItemDataPtr(nItem, pDescription);
    }
    int nCount = m_wndResources.GetCount();
    // Cut down to the last row, so removing the last resource selects the one before it. With no
    // earlier selection none is made.
    if (nSel >= 0 && nCount > 0)
        m_wndResources.SetCurSel(std::min(nSel, nCount - 1));
}

// Brings the name, automatic, provider and schedule controls in line with the selected resource.
// It has to be called after each selection made from code, because SetCurSel sends no selection
// notification.
void CCalendarResourcesDlg::UpdateResourceControls()
{
    CQKVCalendarResourceDescription* pDescription = GetSelectedResource();
    CQKVCalendarResource* pResource = ResourceOf(pDescription);
    for (UINT nID : {IDC_RES_NAME, IDC_RES_AUTO, IDC_RES_PROVIDER})
        GetDlgItem(nID)->EnableWindow(pResource != NULL);
    EnableScheduleControls(pResource != NULL);
    if (!pResource)
        return;

    // Setting the text raises EN_CHANGE at once. The flag makes OnNameChange ignore it, so merely
    // showing a resource neither renames it nor marks the dialog as changed.
    m_bWritingName = TRUE;
    SetDlgItemText(IDC_RES_NAME, pResource->GetName());
    m_bWritingName = FALSE;
    CheckDlgButton(IDC_RES_AUTO, pDescription->m_bGenerateName ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_RES_NAME)->EnableWindow(!pDescription->m_bGenerateName);

    int nProvider = -1;
    if (m_pManager && pResource->GetDataProvider())
        m_pManager->FindDataProvider(pResource->GetDataProvider()->GetConnectionString(), &nProvider);
    m_wndProviderCombo.SetCurSel(nProvider < m_wndProviderCombo.GetCount() ? nProvider : -1);

    // Cleared first because FillSchedules sets this box only when the provider has schedules;
    // otherwise the previous resource's state would remain.
    CheckDlgButton(IDC_RES_SHOW_ALL, BST_UNCHECKED);
    FillSchedules();
    UpdateAutoName();
}

void CCalendarResourcesDlg::OnResourceSelChange()
{
    // The remembered state belongs to the resource that was selected before and must not switch on
    // the automatic name of another.
    m_nRememberedAuto = -1;
    UpdateResourceControls();
}

void CCalendarResourcesDlg::OnAddResource()
{
    if (!m_pManager)
        return;
    m_bChanged = TRUE;
    m_pManager->AddResource(_T("new resource"), TRUE);
    FillResources();
    // Selects the last row, where the new resource is expected, so its name can be edited at once.
    m_wndResources.SetCurSel(m_wndResources.GetCount() - 1);
    UpdateResourceControls();
}

void CCalendarResourcesDlg::OnRemoveResource()
{
    int nSel = m_wndResources.GetCurSel();
    if (!m_pManager || nSel < 0)
        return;
    m_bChanged = TRUE;
    m_pManager->RemoveResource(nSel);
    FillResources();
    UpdateResourceControls();
}

void CCalendarResourcesDlg::MoveResource(int nDelta)
{
    int nSel = m_wndResources.GetCurSel();
    int nTo = nSel + nDelta;
    // Stops at both ends: moving row 0 up gives -1, and moving the last of three down gives 3, and
    // both are ignored.
    if (!m_pManager || nSel < 0 || nTo < 0 || nTo >= m_pManager->GetResourcesCount())
        return;
    m_bChanged = TRUE;
    m_pManager->MoveResource(nSel, nTo);
    // Selected before the refill, because FillResources restores whatever row is selected when it
    // starts.
    m_wndResources.SetCurSel(nTo);
    FillResources();
    UpdateResourceControls();
}

void CCalendarResourcesDlg::OnMoveResourceUp() { MoveResource(-1); }
void CCalendarResourcesDlg::OnMoveResourceDown() { MoveResource(1); }

// Stores the text of the name box in the resource and its list row. It runs for typing and also
// when UpdateAutoName sets the text, which is how an automatic name reaches the resource.
void CCalendarResourcesDlg::OnNameChange()
{
    if (m_bWritingName)
        return;
    // A new name ends the memory of an earlier automatic state, so a typed name is not replaced
    // when a single schedule is chosen later.
    m_nRememberedAuto = -1;
    int nSel = m_wndResources.GetCurSel();
    CQKVCalendarResourceDescription* pDescription = GetSelectedResource();
    CQKVCalendarResource* pResource = ResourceOf(pDescription);
    if (!pResource)
        return;
    m_bChanged = TRUE;
    CString strName;
    GetDlgItemText(IDC_RES_NAME, strName);
    pResource->SetName(strName);
    int nCheck = m_wndResources.GetCheck(nSel);
    // A list box cannot change an item's text, so the row is deleted and inserted again at the
    // same place. The check, the description pointer and the selection are lost with the old row
    // and have to be put back.
    m_wndResources.DeleteString(nSel);
    m_wndResources.InsertString(nSel, strName);
    m_wndResources.SetCheck(nSel, nCheck);
    m_wndResources.SetItemDataPtr(nSel, pDescription);
    m_wndResources.SetCurSel(nSel);
    m_wndResources.Invalidate();
}

void CCalendarResourcesDlg::OnAutoName()
{
    CQKVCalendarResourceDescription* pDescription = GetSelectedResource();
    if (!pDescription)
        return;
    m_bChanged = TRUE;
    pDescription->m_bGenerateName = IsDlgButtonChecked(IDC_RES_AUTO) == BST_CHECKED;
    GetDlgItem(IDC_RES_NAME)->EnableWindow(!pDescription->m_bGenerateName);
    // Turning the box on takes over the name of the single chosen schedule at once.
    UpdateAutoName();
}

void CCalendarResourcesDlg::OnProviderSelChange()
{
    CQKVCalendarResource* pResource = GetSelectedResourceObject();
    if (!pResource)
    {
        UpdateResourceControls();
        return;
    }
    m_bChanged = TRUE;
    int nSel = m_wndProviderCombo.GetCurSel();
    // No row chosen gives a null provider. The resource then has no schedules, and FillSchedules
    // greys their controls.
    CQKVCalendarData* pData = nSel >= 0 ? (CQKVCalendarData*)m_wndProviderCombo.GetItemDataPtr(nSel) : NULL;
    pResource->SetDataProvider(pData, FALSE);
    FillSchedules();
}

// --- schedules ---

void CCalendarResourcesDlg::EnableScheduleControls(BOOL bEnable)
{
    for (UINT nID : kScheduleControls)
        GetDlgItem(nID)->EnableWindow(bEnable);
}

// Lists the schedules of the selected resource's provider, with checks taken from the resource's
// id set. It also clears the schedule name box, so a caller that needs the typed name must read it
// first.
void CCalendarResourcesDlg::FillSchedules()
{
    int nSel = m_wndSchedules.GetCurSel();
    m_wndSchedules.ResetContent();
    SetDlgItemText(IDC_RES_SCHEDULE_NAME, _T(""));
    CQKVCalendarResource* pResource = GetSelectedResourceObject();
    CQKVCalendarSchedules* pSchedules = GetSelectedSchedules();
    // Schedules are reached through the resource, so past this test pResource is not null either.
    if (!pSchedules)
    {
        EnableScheduleControls(FALSE);
        return;
    }
    EnableScheduleControls(TRUE);
    for (int i = 0; i < pSchedules->GetCount(); i++)
    {
        CQKVCalendarSchedule* pSchedule = pSchedules->GetAt(i);
        if (!pSchedule)
            continue;
        int nItem = m_wndSchedules.AddString(pSchedule->GetName());
        // The id is kept with the row because null schedules are skipped and a row number need not
        // match the schedule's position.
        m_wndSchedules.SetItemData(nItem, pSchedule->GetID());
        m_wndSchedules.SetCheck(nItem, pResource->ExistsScheduleID(pSchedule->GetID(), FALSE) ? 1 : 0);
    }
    int nCount = m_wndSchedules.GetCount();
    if (nSel >= 0 && nCount > 0)
        m_wndSchedules.SetCurSel(std::min(nSel, nCount - 1));
    // An empty id set means that all schedules are shown, so "Show All" is derived from it and not
    // stored separately. Checking no schedule at all therefore appears as "Show All" at the next
    // refill.
    CheckDlgButton(IDC_RES_SHOW_ALL, pResource->IsSchedulesSetEmpty() ? BST_CHECKED : BST_UNCHECKED);
    ApplyShowAll();
}

// "Show All" holds every schedule check clear while it is checked.
void CCalendarResourcesDlg::ApplyShowAll()
{
    if (IsDlgButtonChecked(IDC_RES_SHOW_ALL) == BST_CHECKED)
        m_wndSchedules.BeginForcedCheck(0);
    else
        m_wndSchedules.EndForcedCheck(-1);
}

// The schedule-id set follows, and the auto name; a name typed into the schedule name box stays.
void CCalendarResourcesDlg::OnShowAll()
{
    ApplyShowAll();
    if (!RebuildScheduleIDs())
        return;
    UpdateAutoName();
}

// Called by the schedule list after a click or key has been handled. The id set is renewed first,
// then the automatic name, and last the name box shows the selected row.
void CCalendarResourcesDlg::OnSchedulesChanged()
{
    if (!RebuildScheduleIDs())
        return;
    UpdateAutoName();
    int nSel = m_wndSchedules.GetCurSel();
    CString strName;
    if (nSel >= 0)
        m_wndSchedules.GetText(nSel, strName);
    SetDlgItemText(IDC_RES_SCHEDULE_NAME, strName);
}

// Writes the checked schedules into the resource's id set, leaving it empty for "Show All".
// Returns FALSE only when no resource is selected; whether anything changed goes into m_bChanged.
BOOL CCalendarResourcesDlg::RebuildScheduleIDs()
{
    CQKVCalendarResource* pResource = GetSelectedResourceObject();
    if (!pResource)
        return FALSE;
    CDWordArray* pIDs = pResource->GetScheduleIDs();
    CDWordArray oldIDs;
    // The set is edited in place, so the old ids are copied before it is emptied.
    oldIDs.Copy(*pIDs);
    pIDs->RemoveAll();
    if (IsDlgButtonChecked(IDC_RES_SHOW_ALL) != BST_CHECKED)
        for (int i = 0; i < m_wndSchedules.GetCount(); i++)
            if (m_wndSchedules.GetCheck(i))
                pIDs->Add((DWORD)m_wndSchedules.GetItemData(i));
    if (oldIDs.GetSize() != pIDs->GetSize())
        m_bChanged = TRUE;
    // Runs only for sets of equal size, since a difference in size has already set the flag, so
    // oldIDs is not read past its end. For {3, 5} against {3, 7} it stops after index 1. A flag
    // that is already set stays set.
    for (INT_PTR i = 0; i < pIDs->GetSize() && !m_bChanged; i++)
        m_bChanged = oldIDs[i] != pIDs->GetAt(i);
    return TRUE;
}

// Gives the name of the one checked schedule. "Show All", no check, or two and more checks give an
// empty text, which UpdateAutoName takes as "no automatic name possible".
CString CCalendarResourcesDlg::GetAutoName()
{
    if (IsDlgButtonChecked(IDC_RES_SHOW_ALL) == BST_CHECKED)
        return CString();
    int nChecked = 0, nLast = -1;
    for (int i = 0; i < m_wndSchedules.GetCount(); i++)
        if (m_wndSchedules.GetCheck(i))
        {
            nChecked++;
            nLast = i;
        }
    CString strName;
    if (nChecked == 1)
        m_wndSchedules.GetText(nLast, strName);
    return strName;
}

// Keeps the selected resource's automatic name in step with its schedules: the name follows the one chosen
// schedule while "automatic" is on. When no single schedule is chosen the box is cleared but its state is
// remembered, so choosing one schedule again turns it back on only if it was on before.
void CCalendarResourcesDlg::UpdateAutoName()
{
    CQKVCalendarResourceDescription* pDescription = GetSelectedResource();
    CQKVCalendarResource* pResource = ResourceOf(pDescription);
    if (!pResource)
        return;
    CWnd* pAuto = GetDlgItem(IDC_RES_AUTO);
    CQKVCalendarData* pData = pResource->GetDataProvider();
    // Without schedules there is nothing to take a name from: automatic naming goes off, its box
    // is greyed and the name is left to the user.
    if (!pData || !pData->GetSchedules())
    {
        CheckDlgButton(IDC_RES_AUTO, BST_UNCHECKED);
        pDescription->m_bGenerateName = FALSE;
        GetDlgItem(IDC_RES_NAME)->EnableWindow(TRUE);
        pAuto->EnableWindow(FALSE);
        return;
    }
    CString strAuto = GetAutoName();
    pAuto->EnableWindow(!strAuto.IsEmpty());
    BOOL bChecked = IsDlgButtonChecked(IDC_RES_AUTO) == BST_CHECKED;
    if (strAuto.IsEmpty())
    {
        // Only the first call without a single schedule records the state, as the box is cleared
        // right after. With the box on, checking a second schedule stores 1; clearing both keeps
        // the 1, where reading the box again would give 0. Choosing one schedule then turns it
        // back on.
        if (m_nRememberedAuto == -1)
            m_nRememberedAuto = bChecked ? 1 : 0;
        CheckDlgButton(IDC_RES_AUTO, BST_UNCHECKED);
        pDescription->m_bGenerateName = FALSE;
        GetDlgItem(IDC_RES_NAME)->EnableWindow(TRUE);
        return;
    }
    // A name the user typed stays; one that was automatic follows the single chosen schedule again.
    if (!bChecked && m_nRememberedAuto != 1)
        return;
    // The memory has served its purpose, and the next loss of the single schedule records the
    // state afresh.
    m_nRememberedAuto = -1;
    if (!bChecked)
    {
        CheckDlgButton(IDC_RES_AUTO, BST_CHECKED);
        pDescription->m_bGenerateName = TRUE;
        GetDlgItem(IDC_RES_NAME)->EnableWindow(FALSE);
    }
    CString strName;
    GetDlgItemText(IDC_RES_NAME, strName);
    // Setting the text raises EN_CHANGE, and OnNameChange then renames the resource. An equal name
    // is left alone, so no change is recorded without need.
    if (strName != strAuto)
        SetDlgItemText(IDC_RES_NAME, strAuto);
}

void CCalendarResourcesDlg::OnAddSchedule()
{
    CString strName;
    GetDlgItemText(IDC_RES_SCHEDULE_NAME, strName);
    CQKVCalendarSchedules* pSchedules = GetSelectedSchedules();
    // An empty name, a resource without schedules, or a refusal by AddNewSchedule ends here with
    // nothing marked as changed.
    if (strName.IsEmpty() || !pSchedules || !pSchedules->AddNewSchedule(strName))
        return;
    m_bChanged = TRUE;
    // FillSchedules enables all the schedule controls, so the earlier state of "Show All" is kept
    // and put back after it.
    BOOL bShowAllEnabled = GetDlgItem(IDC_RES_SHOW_ALL)->IsWindowEnabled();
    FillSchedules();
    GetDlgItem(IDC_RES_SHOW_ALL)->EnableWindow(bShowAllEnabled);
    // The new schedule is taken to be the last row. It is selected, and its name is written again
    // because FillSchedules cleared the box.
    int nLast = m_wndSchedules.GetCount() - 1;
    m_wndSchedules.SetCurSel(nLast);
    CString strLast;
    if (nLast >= 0)
        m_wndSchedules.GetText(nLast, strLast);
    SetDlgItemText(IDC_RES_SCHEDULE_NAME, strLast);
    UpdateAutoName();
}

void CCalendarResourcesDlg::OnRemoveSchedule()
{
    int nSel = m_wndSchedules.GetCurSel();
    CQKVCalendarSchedules* pSchedules = GetSelectedSchedules();
    if (nSel < 0 || !pSchedules)
        return;
    m_bChanged = TRUE;
    // The id is read from the row before the refill discards it. The automatic name is updated
    // afterwards, because the removed schedule may have been the one it came from.
    pSchedules->RemoveSchedule((UINT)m_wndSchedules.GetItemData(nSel));
    FillSchedules();
    UpdateAutoName();
}

void CCalendarResourcesDlg::OnChangeSchedule()
{
    int nSel = m_wndSchedules.GetCurSel();
    CQKVCalendarSchedules* pSchedules = GetSelectedSchedules();
    if (nSel < 0 || !pSchedules)
        return;
    m_bChanged = TRUE;
    CString strName;
    // Read before FillSchedules clears the box. If the renamed schedule is the single checked one
    // and automatic naming is on, UpdateAutoName passes the new name on to the resource.
    GetDlgItemText(IDC_RES_SCHEDULE_NAME, strName);
    pSchedules->SetScheduleName((UINT)m_wndSchedules.GetItemData(nSel), strName);
    FillSchedules();
    UpdateAutoName();
}
