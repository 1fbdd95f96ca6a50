// The placement of command bars in the application's profile: one record per bar (visible, floating,
// position, the remembered docking data) in "%s-Bar%d", their count and the screen size in "%s-Summary".
// Layouts saved on another screen size are scaled and kept inside the work area when read.
#pragma once

#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/String.h>
#include <framework/WinApp.h>

#include <vector>

class CQKVCommandBar;
class CQKVToolBar;
class CQKVBarLayoutState;
class CQKVProfileKey;
class CWinApp;

// The placement of one bar.
struct CQKVToolBarInfo
{
    CQKVToolBarInfo();

    // "%s-Bar%d" (deleted first); FALSE when the profile cannot be written.
    BOOL SaveState(const CQKVProfileKey& profile, LPCTSTR lpszProfileName, int nIndex) const;
    // The record's keys, their defaults when missing; points scaled and limited through the state.
    // FALSE (nothing read) when the profile has no section of the index.
    BOOL LoadState(const CQKVProfileKey& profile, LPCTSTR lpszProfileName, int nIndex, CQKVBarLayoutState* pState);

    UINT nBarID;
    BOOL bVisible;
    BOOL bFloating;
    CPoint ptPos;
    int nMRUWidth;
    int uMRUDockID;
    CRect rectMRUDockPos;
    CPoint ptMRUFloatPos;
    CQKVCommandBar* pBar;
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
    // The monitors and their work areas; tests stand in several monitors.
    typedef BOOL(WINAPI* PFNENUMDISPLAYMONITORS)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
    typedef BOOL(WINAPI* PFNGETMONITORINFO)(HMONITOR, LPMONITORINFO);
    static PFNENUMDISPLAYMONITORS s_pfnEnumDisplayMonitors;
    static PFNGETMONITORINFO s_pfnGetMonitorInfo;

public:
    CArray<CQKVToolBarInfo*, CQKVToolBarInfo*> m_arrBarInfo;
    int m_nVersion;
    CSize m_sizeSavedScreen;
    CSize m_sizeCurrentScreen;
    BOOL m_bScaling;

private:
    struct MonitorAreas
    {
        CRect rcMonitor;
        CRect rcWork;
    };
    CPoint ScalePoint(CPoint pt) const;
    // The work area of the monitor nearest to the point.
    CRect GetWorkAreaFromPoint(CPoint pt) const;
    static BOOL CALLBACK AddMonitor(HMONITOR hMonitor, HDC hDC, LPRECT lpRect, LPARAM lParam);

    mutable BOOL m_bMonitorsListed;
    mutable std::vector<MonitorAreas> m_arrMonitors;
    CQKVBarLayoutState(const CQKVBarLayoutState&) = delete;
    CQKVBarLayoutState& operator=(const CQKVBarLayoutState&) = delete;
};

// The application's profile for the length of a save or a load. In the registry the application's key is
// opened once: under Wine every registry call is a round trip to the server, opening the application's key
// takes five of them, and a layout of 30 bars reads or writes some 40 sections.
class CQKVProfileKey
{
public:
    explicit CQKVProfileKey(CWinApp* pApp)
        : m_pApp(pApp), m_hAppKey(pApp && pApp->m_pszRegistryKey ? pApp->GetAppRegistryKey() : NULL)
    {
    }
    ~CQKVProfileKey()
    {
        if (m_hAppKey)
            ::RegCloseKey(m_hAppKey);
    }
    CWinApp* GetApp() const { return m_pApp; }
    BOOL IsRegistry() const { return m_pApp && m_pApp->m_pszRegistryKey; }
    HKEY GetAppKey() const { return m_hAppKey; }
    // Removes the section with all its entries; TRUE also when there was none.
    BOOL DeleteSection(LPCTSTR lpszSection) const;

private:
    CWinApp* m_pApp;
    HKEY m_hAppKey;
    CQKVProfileKey(const CQKVProfileKey&) = delete;
    CQKVProfileKey& operator=(const CQKVProfileKey&) = delete;
};

// One section of the application's profile. In the registry its key is opened once for all its entries.
class CQKVProfileSection
{
public:
    CQKVProfileSection(const CQKVProfileKey& profile, LPCTSTR lpszSection, BOOL bWrite)
        : m_pApp(profile.GetApp()), m_strSection(lpszSection), m_hKey(NULL)
    {
        HKEY hAppKey = profile.GetAppKey();
        if (!hAppKey)
            return;
        LONG lResult = bWrite ? ::RegCreateKeyEx(hAppKey, lpszSection, 0, NULL, REG_OPTION_NON_VOLATILE,
                                                 KEY_WRITE | KEY_READ, NULL, &m_hKey, NULL)
                              : ::RegOpenKeyEx(hAppKey, lpszSection, 0, KEY_READ, &m_hKey);
        if (lResult != ERROR_SUCCESS)
            m_hKey = NULL;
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
