// The multiple-schedules configuration dialog: the data providers of a resources manager, its resources
// (named columns of the calendar, each bound to one provider and showing all or some of its schedules) and
// the schedules of the selected resource's provider.
//
// Edits reach the manager and the providers at once; Cancel puts back what the dialog changed: the
// schedules of the providers it started with, the manager's providers and resources as they were (the same
// objects, with what they hold in memory), and no file that a provider it added made. A provider that does
// not open is listed closed, and one that cannot be saved is let go of only when the user says so.
#pragma once

#include "calendar/providers/QKVCalendarResourcesManager.h"

#include <framework/Controls.h>
#include <framework/Dialog.h>

#include <vector>

class CCalendarResourcesDlg;

// A check list box that tells its dialog whenever a check may have changed; a forced state keeps every
// item at that check while it is set.
class CCheckListBox_withEvents : public CCheckListBox
{
public:
    CCheckListBox_withEvents() : m_nForcedCheck(-1), m_pOwner(NULL) {}

    void CheckAll(int nCheck);
    void BeginForcedCheck(int nCheck);
    void EndForcedCheck(int nCheck);
    int GetForcedCheck() const { return m_nForcedCheck; }

    int m_nForcedCheck;
    CCalendarResourcesDlg* m_pOwner;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CCalendarResourcesDlg : public CDialog
{
public:
    CCalendarResourcesDlg(CQKVCalendarResourcesManager* pManager, CWnd* pParent = NULL);
    ~CCalendarResourcesDlg() override;

    // The dialog on screen, if any (the tests read its state).
    static CCalendarResourcesDlg* AFX_CDECL GetOpen() { return s_pOpen; }

    static CString AFX_CDECL GetTypeText(CQKVCalendarData* pData);
    void OnSchedulesChanged();
    // The dialog changed the manager, its resources or its providers.
    BOOL HasChanged() const { return m_bChanged; }
    // What Cancel does, also after OK: the manager, its providers' schedules and files as they were. A
    // provider that cannot be opened again or saved is named to the user; the rest is put back all the same.
    void Revert();

    CListCtrl m_wndProviders;
    CCheckListBox m_wndResources;
    CComboBox m_wndProviderCombo;
    CCheckListBox_withEvents m_wndSchedules;
    CQKVCalendarResourcesManager* m_pManager;
    BOOL m_bWritingName;        // the dialog writes the name edit itself
    int m_nRememberedAuto;      // the "Auto" check before an empty auto name cleared it; -1 nothing remembered

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnAddProvider();
    afx_msg void OnChangeProvider();
    afx_msg void OnRemoveProvider();
    afx_msg void OnAddResource();
    afx_msg void OnRemoveResource();
    afx_msg void OnMoveResourceUp();
    afx_msg void OnMoveResourceDown();
    afx_msg void OnResourceSelChange();
    afx_msg void OnNameChange();
    afx_msg void OnAutoName();
    afx_msg void OnProviderSelChange();
    afx_msg void OnShowAll();
    afx_msg void OnAddSchedule();
    afx_msg void OnRemoveSchedule();
    afx_msg void OnChangeSchedule();
    DECLARE_MESSAGE_MAP()

    void FillProviders();
    void FillResources();
    void FillSchedules();
    void UpdateResourceControls();
    void UpdateAutoName();
    CString GetAutoName();
    void ApplyShowAll();
    // The selected resource's schedule-id set from the checks (empty under "Show All"); FALSE without a
    // selected resource.
    BOOL RebuildScheduleIDs();
    void EnableScheduleControls(BOOL bEnable);
    int GetFocusedProvider() const;
    CQKVCalendarResourceDescription* GetSelectedResource() const;
    static CQKVCalendarResource* AFX_CDECL ResourceOf(CQKVCalendarResourceDescription* pDescription);
    CQKVCalendarResource* GetSelectedResourceObject() const;
    // The schedules of the selected resource's provider; NULL without them.
    CQKVCalendarSchedules* GetSelectedSchedules() const;
    void MoveResource(int nDelta);
    // Adds (index -1) or replaces a provider made from the connection string; one that does not open or
    // cannot be created is named to the user with the reason, and listed closed.
    void InstallProvider(int nIndex, const CString& strConnection);
    // Saves an open provider before the dialog lets go of it. When that fails the user is told which and
    // why, and may let it go unsaved (it is closed) or keep it: FALSE.
    BOOL SaveBeforeLettingGo(CQKVCalendarData* pData, LPCTSTR lpszQuestion);

private:
    void DeleteCreatedFiles();

    CQKVCalendarResourcesManager::CSnapshot m_snapshot;   // what Cancel puts back
    std::vector<CString> m_createdFiles;
    BOOL m_bChanged;
    static CCalendarResourcesDlg* s_pOpen;
};
