// The placement of command bars in the application's profile: one record per bar (visible, floating,
// position, the remembered docking data) in "%s-Bar%d", their count and the screen size in "%s-Summary".
// Layouts saved on another screen size are scaled and kept inside the work area when read.
#pragma once

#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/String.h>
#include <framework/WinApp.h>

class CQKVToolBar;
class CQKVBarLayoutState;
class CWinApp;

// The placement of one bar.
struct CQKVToolBarInfo
{
    CQKVToolBarInfo();

    // "%s-Bar%d" (deleted first); FALSE when the profile cannot be written.
    BOOL SaveState(LPCTSTR lpszProfileName, int nIndex) const;
    // The record's keys, their defaults when missing; points scaled and limited through the state.
    void LoadState(LPCTSTR lpszProfileName, int nIndex, CQKVBarLayoutState* pState);

    UINT nBarID;
    BOOL bVisible;
    BOOL bFloating;
    CPoint ptPos;
    int nMRUWidth;
    int uMRUDockID;
    CRect rectMRUDockPos;
    CPoint ptMRUFloatPos;
    CQKVToolBar* pBar;
    BOOL bDialogBar;
    CSize szDialogBarDocking;
    CSize szDialogBarFloating;
};

class CQKVBarLayoutState
{
public:
    CQKVBarLayoutState();
    ~CQKVBarLayoutState();

    // Every record, then "%s-Summary" with their count and the screen size.
    BOOL SaveState(LPCTSTR lpszProfileName);
    // The summary and each record of it.
    void LoadState(LPCTSTR lpszProfileName);

    // Scales a saved point to the current screen, then keeps it an icon's size inside the work area.
    void AdjustPoint(CPoint& pt) const;
    // Moves the rectangle to its scaled top-left and back onto the work area (size kept).
    void AdjustRect(CRect& rc) const;

    int GetCount() const { return (int)m_arrBarInfo.GetSize(); }
    CQKVToolBarInfo* GetAt(int nIndex) const { return m_arrBarInfo[nIndex]; }
    // Takes ownership.
    void Add(CQKVToolBarInfo* pInfo) { m_arrBarInfo.Add(pInfo); }
    void RemoveAll();

    // The screen size now; tests stand in other screens.
    typedef int(WINAPI* PFNGETSYSTEMMETRICS)(int);
    static PFNGETSYSTEMMETRICS s_pfnGetSystemMetrics;

public:
    CArray<CQKVToolBarInfo*, CQKVToolBarInfo*> m_arrBarInfo;
    int m_nVersion;
    CSize m_sizeSavedScreen;
    CSize m_sizeCurrentScreen;
    BOOL m_bScaling;

private:
    CPoint ScalePoint(CPoint pt) const;
    CQKVBarLayoutState(const CQKVBarLayoutState&) = delete;
    CQKVBarLayoutState& operator=(const CQKVBarLayoutState&) = delete;
};

// One section of the application's profile. In the registry its key is opened once for all its entries:
// opening it again for each of them costs about a millisecond under Wine.
class CQKVProfileSection
{
public:
    CQKVProfileSection(CWinApp* pApp, LPCTSTR lpszSection, BOOL bWrite)
        : m_pApp(pApp), m_strSection(lpszSection), m_hKey(NULL)
    {
        if (!pApp->m_pszRegistryKey)
            return;
        if (bWrite)
        {
            m_hKey = pApp->GetSectionKey(lpszSection);
            return;
        }
        HKEY hAppKey = pApp->GetAppRegistryKey();
        if (hAppKey && ::RegOpenKeyEx(hAppKey, lpszSection, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS)
            m_hKey = NULL;
        if (hAppKey)
            ::RegCloseKey(hAppKey);
    }
    ~CQKVProfileSection()
    {
        if (m_hKey)
            ::RegCloseKey(m_hKey);
    }
    int GetInt(LPCTSTR lpszEntry, int nDefault) const
    {
        if (!m_pApp->m_pszRegistryKey)
            return (int)m_pApp->GetProfileInt(m_strSection, lpszEntry, nDefault);
        DWORD dwValue = 0, dwType = 0, dwCount = sizeof(dwValue);
        if (m_hKey && ::RegQueryValueEx(m_hKey, lpszEntry, NULL, &dwType, (LPBYTE)&dwValue, &dwCount) == ERROR_SUCCESS &&
            dwType == REG_DWORD)
            return (int)dwValue;
        return nDefault;
    }
    BOOL WriteInt(LPCTSTR lpszEntry, int nValue) const
    {
        if (!m_pApp->m_pszRegistryKey)
            return m_pApp->WriteProfileInt(m_strSection, lpszEntry, nValue);
        DWORD dwValue = (DWORD)nValue;
        return m_hKey && ::RegSetValueEx(m_hKey, lpszEntry, 0, REG_DWORD, (const BYTE*)&dwValue, sizeof(dwValue)) ==
                             ERROR_SUCCESS;
    }
    // An entry written only when it differs from what reading assumes.
    BOOL WriteUnlessDefault(LPCTSTR lpszEntry, int nValue, int nDefault) const
    {
        return nValue == nDefault || WriteInt(lpszEntry, nValue);
    }

private:
    CWinApp* m_pApp;
    CString m_strSection;
    HKEY m_hKey;
};
