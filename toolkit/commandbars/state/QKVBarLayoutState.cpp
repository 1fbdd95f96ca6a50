/*
 * Saves the placement of a set of toolbars to the application's profile, registry or INI file, and
 * reads it back fitted to the present screen. CQKVBarLayoutState owns a list of CQKVToolBarInfo
 * records. Each record writes and reads its own numbered section, while the state keeps a summary
 * section with the bar count and the screen size. Loading takes the summary first, because the
 * records call back into the state to scale and limit their coordinates as they are read. Those
 * adjustments work from a list of monitors taken at the first query and reused afterwards.
 */
#include "commandbars/state/QKVBarLayoutState.h"

#include <framework/WinApp.h>

#include <shlwapi.h>

#include "common/QKVMonitorHelper.h"

#include <algorithm>
#include <climits>

// The screen size is read through the first pointer in the constructor, so a replacement has to be
// in place before a state object is made.
CQKVBarLayoutState::PFNGETSYSTEMMETRICS CQKVBarLayoutState::s_pfnGetSystemMetrics = &::GetSystemMetrics;
CQKVBarLayoutState::PFNENUMDISPLAYMONITORS CQKVBarLayoutState::s_pfnEnumDisplayMonitors = &::EnumDisplayMonitors;
CQKVBarLayoutState::PFNGETMONITORINFO CQKVBarLayoutState::s_pfnGetMonitorInfo = &::GetMonitorInfoW;

namespace
{
// Each of these two values is at once the constructor's start value, the value SaveState leaves
// out and the default LoadState puts back. The three uses must agree: changing a constant also
// changes what sections already stored without the entry mean.
const int c_nNoPos = -1;
const int c_nNoWidth = 32767;

} // namespace

// The 200 by 200 dialog sizes also serve as load defaults, since LoadState passes the current
// member as the fallback. bVisible starts FALSE here, yet a stored section without a Visible entry
// loads as TRUE.
CQKVToolBarInfo::CQKVToolBarInfo()
    : nBarID(0), bVisible(FALSE), bFloating(FALSE), ptPos(c_nNoPos, c_nNoPos), nMRUWidth(c_nNoWidth), uMRUDockID(0),
      rectMRUDockPos(0, 0, 0, 0), ptMRUFloatPos(0, 0), pBar(NULL), bDialogBar(FALSE), szDialogBarDocking(200, 200),
      szDialogBarFloating(200, 200)
{
}

BOOL CQKVProfileKey::DeleteSection(LPCTSTR lpszSection) const
{
    if (!m_pApp)
        return FALSE;
    // With a NULL entry name, WriteProfileString removes the whole section.
    if (!IsRegistry())
        return m_pApp->WriteProfileString(lpszSection, NULL, NULL);
    if (!m_hAppKey)
        return FALSE;
    // A section has no subkeys of its own: the plain delete is one call; anything else takes the tree.
    LONG lResult = ::RegDeleteKey(m_hAppKey, lpszSection);
    // A key that does not exist counts as deleted, so the first save under a new profile name is
    // no failure.
    if (lResult == ERROR_SUCCESS || lResult == ERROR_FILE_NOT_FOUND)
        return TRUE;
    lResult = ::SHDeleteKey(m_hAppKey, lpszSection);
    return lResult == ERROR_SUCCESS || lResult == ERROR_FILE_NOT_FOUND;
}

BOOL CQKVToolBarInfo::SaveState(const CQKVProfileKey& profile, LPCTSTR lpszProfileName, int nIndex) const
{
    if (!profile.GetApp())
        return FALSE;
    CString strSection;
    strSection.Format(_T("%s-Bar%d"), lpszProfileName, nIndex);
    // The old section has to go first: entries equal to their default are not written below, and a
    // stale Visible=0 or XPos from an earlier save would otherwise be read back.
    profile.DeleteSection(strSection);
    CQKVProfileSection section(profile, strSection, TRUE);

    // Results are gathered with &=, so one failed write does not keep the later entries from being
    // written.
    BOOL bOk = section.WriteInt(_T("BarID"), (int)nBarID);
    // Visible is stored only when 0 and Floating only when 1; LoadState's defaults, TRUE and
    // FALSE, supply the other case.
    if (!bVisible)
        bOk &= section.WriteInt(_T("Visible"), 0);
    if (bFloating)
        bOk &= section.WriteInt(_T("Floating"), 1);
    bOk &= section.WriteUnlessDefault(_T("XPos"), ptPos.x, c_nNoPos);
    bOk &= section.WriteUnlessDefault(_T("YPos"), ptPos.y, c_nNoPos);
    bOk &= section.WriteUnlessDefault(_T("MRUWidth"), nMRUWidth, c_nNoWidth);
    bOk &= section.WriteInt(_T("MRUDockID"), uMRUDockID);
    bOk &= section.WriteInt(_T("MRUDockLeftPos"), rectMRUDockPos.left);
    bOk &= section.WriteInt(_T("MRUDockTopPos"), rectMRUDockPos.top);
    bOk &= section.WriteInt(_T("MRUDockRightPos"), rectMRUDockPos.right);
    bOk &= section.WriteInt(_T("MRUDockBottomPos"), rectMRUDockPos.bottom);
    bOk &= section.WriteInt(_T("MRUFloatXPos"), ptMRUFloatPos.x);
    bOk &= section.WriteInt(_T("MRUFloatYPos"), ptMRUFloatPos.y);
    bOk &= section.WriteInt(_T("DialogBar"), bDialogBar);
    if (bDialogBar)
    {
        bOk &= section.WriteInt(_T("DialogBarDockingClientCx"), szDialogBarDocking.cx);
        bOk &= section.WriteInt(_T("DialogBarDockingClientCy"), szDialogBarDocking.cy);
        bOk &= section.WriteInt(_T("DialogBarFloatingClientCx"), szDialogBarFloating.cx);
        bOk &= section.WriteInt(_T("DialogBarFloatingClientCy"), szDialogBarFloating.cy);
    }
    return bOk;
}

BOOL CQKVToolBarInfo::LoadState(const CQKVProfileKey& profile, LPCTSTR lpszProfileName, int nIndex,
                                CQKVBarLayoutState* pState)
{
    if (!profile.GetApp())
        return FALSE;
    CString strSection;
    strSection.Format(_T("%s-Bar%d"), lpszProfileName, nIndex);
    CQKVProfileSection section(profile, strSection, FALSE);
    auto read = [&](LPCTSTR lpszEntry, int nDefault) { return section.GetInt(lpszEntry, nDefault); };

    // Every written section has its bar id (each value read is a call to the registry: it is read once).
    const int nReadID = read(_T("BarID"), INT_MIN);
    // INT_MIN stands for a missing id. The record is left untouched then, and the FALSE result
    // ends the caller's loop over the bars.
    if (nReadID == INT_MIN)
        return FALSE;
    nBarID = (UINT)nReadID;
    bVisible = read(_T("Visible"), TRUE);
    bFloating = read(_T("Floating"), FALSE);
    ptPos.x = read(_T("XPos"), c_nNoPos);
    ptPos.y = read(_T("YPos"), c_nNoPos);
    nMRUWidth = read(_T("MRUWidth"), c_nNoWidth);
    uMRUDockID = read(_T("MRUDockID"), 0);
    rectMRUDockPos.SetRect(read(_T("MRUDockLeftPos"), 0), read(_T("MRUDockTopPos"), 0),
                           read(_T("MRUDockRightPos"), 0), read(_T("MRUDockBottomPos"), 0));
    ptMRUFloatPos.x = read(_T("MRUFloatXPos"), 0);
    ptMRUFloatPos.y = read(_T("MRUFloatYPos"), 0);
    bDialogBar = read(_T("DialogBar"), FALSE);
    if (bDialogBar)
    {
        szDialogBarDocking.cx = read(_T("DialogBarDockingClientCx"), szDialogBarDocking.cx);
        szDialogBarDocking.cy = read(_T("DialogBarDockingClientCy"), szDialogBarDocking.cy);
        szDialogBarFloating.cx = read(_T("DialogBarFloatingClientCx"), szDialogBarFloating.cx);
        szDialogBarFloating.cy = read(_T("DialogBarFloatingClientCy"), szDialogBarFloating.cy);
    }
    // The state's saved screen size and scaling flag must already be set here. Without a state the
    // coordinates stay as stored.
    if (pState)
    {
        pState->AdjustPoint(ptPos);
        pState->AdjustPoint(ptMRUFloatPos);
        pState->AdjustRect(rectMRUDockPos);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------

CQKVBarLayoutState::CQKVBarLayoutState()
    : m_nVersion(34), m_sizeSavedScreen(0, 0),
      m_sizeCurrentScreen(s_pfnGetSystemMetrics(SM_CXSCREEN), s_pfnGetSystemMetrics(SM_CYSCREEN)), m_bScaling(FALSE),
      m_bMonitorsListed(FALSE)
{
}

CQKVBarLayoutState::~CQKVBarLayoutState()
{
    RemoveAll();
}

void CQKVBarLayoutState::RemoveAll()
{
    // The list owns its records, so they are deleted before the pointers are dropped.
    for (int i = 0; i < GetCount(); i++)
        delete m_arrBarInfo[i];
    m_arrBarInfo.RemoveAll();
}

BOOL CQKVBarLayoutState::SaveState(LPCTSTR lpszProfileName)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    CQKVProfileKey profile(pApp);
    BOOL bOk = TRUE;
    for (int i = 0; i < GetCount(); i++)
        bOk &= m_arrBarInfo[i]->SaveState(profile, lpszProfileName, i);
    CString strSection;
    strSection.Format(_T("%s-Summary"), lpszProfileName);
    CQKVProfileSection section(profile, strSection, TRUE);
    // LoadState reads no section whose index is at or above this count.
    bOk &= section.WriteInt(_T("Bars"), GetCount());
    bOk &= section.WriteInt(_T("ScreenCX"), m_sizeCurrentScreen.cx);
    bOk &= section.WriteInt(_T("ScreenCY"), m_sizeCurrentScreen.cy);
    return bOk;
}

void CQKVBarLayoutState::LoadState(LPCTSTR lpszProfileName)
{
    // The old records go before anything can fail, so without an application object the list ends
    // up empty.
    RemoveAll();
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    CQKVProfileKey profile(pApp);
    CString strSection;
    strSection.Format(_T("%s-Summary"), lpszProfileName);
    int nBars = 0;
    {
        CQKVProfileSection section(profile, strSection, FALSE);
        nBars = section.GetInt(_T("Bars"), 0);
        m_sizeSavedScreen.cx = section.GetInt(_T("ScreenCX"), 0);
        m_sizeSavedScreen.cy = section.GetInt(_T("ScreenCY"), 0);
    }
    // Scaling needs both saved dimensions, which are 0 when the summary is missing; this also
    // keeps a zero divisor out of ScalePoint. It must be settled before the loop, as each record
    // adjusts its coordinates while loading.
    m_bScaling = m_sizeSavedScreen.cx != 0 && m_sizeSavedScreen.cy != 0 && m_sizeSavedScreen != m_sizeCurrentScreen;
    // A count far above the sections written is damage: the sections end at the first one missing.
    for (int i = 0; i < nBars && i < 0x10000; i++)
    {
        CQKVToolBarInfo* pInfo = new CQKVToolBarInfo();
        if (!pInfo->LoadState(profile, lpszProfileName, i, this))
        {
            delete pInfo;
            break;
        }
        Add(pInfo);
    }
}

CPoint CQKVBarLayoutState::ScalePoint(CPoint pt) const
{
    if (!m_bScaling)
        return pt;
    // Saved at 1280x1024 and loaded at 1920x1080, the point (640, 512) becomes (640*1920/1280,
    // 512*1080/1024) = (960, 540). MulDiv keeps the product in 64 bits and rounds to the nearest
    // integer.
    return CPoint(::MulDiv(pt.x, m_sizeCurrentScreen.cx, m_sizeSavedScreen.cx),
                  ::MulDiv(pt.y, m_sizeCurrentScreen.cy, m_sizeSavedScreen.cy));
}

void CQKVBarLayoutState::AdjustPoint(CPoint& pt) const
{
    pt = ScalePoint(pt);
    CRect rcWork = GetWorkAreaFromPoint(pt);
    // Leaves room for one icon at the right and bottom: with a work area ending at (1920, 1040)
    // and 32-pixel icons, x is at most 1888 and y at most 1008. Smaller coordinates, negative ones
    // included, pass unchanged.
    pt.x = std::min<LONG>(pt.x, rcWork.right - s_pfnGetSystemMetrics(SM_CXICON));
    pt.y = std::min<LONG>(pt.y, rcWork.bottom - s_pfnGetSystemMetrics(SM_CYICON));
}

void CQKVBarLayoutState::AdjustRect(CRect& rc) const
{
    CPoint pt = ScalePoint(rc.TopLeft());
    // Only the top-left corner is scaled and the rectangle moves with it, keeping its width and
    // height. With the screens 1280x1024 and 1920x1080, (640, 512, 840, 552) becomes (960, 540,
    // 1160, 580).
    rc.OffsetRect(pt - rc.TopLeft());
    CRect rcWork = GetWorkAreaFromPoint(pt);
    if (rc.left > rcWork.right)
        rc.OffsetRect(rcWork.right - rc.left, 0);
    if (rc.top > rcWork.bottom)
        rc.OffsetRect(0, rcWork.bottom - rc.top);
}

BOOL CALLBACK CQKVBarLayoutState::AddMonitor(HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam)
{
    // GetMonitorInfo requires the structure's size to be filled in before the call.
    MONITORINFO mi = {sizeof(mi)};
    if (s_pfnGetMonitorInfo(hMonitor, &mi))
        ((CQKVBarLayoutState*)lParam)->m_arrMonitors.push_back({CRect(mi.rcMonitor), CRect(mi.rcWork)});
    // TRUE continues the enumeration, so a monitor whose query failed is merely left out of the
    // list.
    return TRUE;
}

CRect CQKVBarLayoutState::GetWorkAreaFromPoint(CPoint pt) const
{
    // Each monitor query costs a quarter of a millisecond under Wine, and a layout asks three per bar: the
    // monitors are listed once, the nearest one answers as the system would.
    if (!m_bMonitorsListed)
    {
        // Set before the enumeration and whatever its result, so an empty list is not asked for
        // again. Monitor changes after the first query are not noticed here.
        m_bMonitorsListed = TRUE;
        s_pfnEnumDisplayMonitors(NULL, NULL, &AddMonitor, (LPARAM)this);
    }
    const MonitorAreas* pNearest = NULL;
    long long nNearest = 0;
    for (const MonitorAreas& monitor : m_arrMonitors)
    {
        const CRect& rc = monitor.rcMonitor;
        // The right and bottom edges lie outside a monitor, hence the + 1: for one spanning 0 to
        // 1920, x = 1919 gives 0 and x = 1920 gives 1.
        long long dx = pt.x < rc.left ? rc.left - pt.x : (pt.x >= rc.right ? pt.x - rc.right + 1 : 0);
        long long dy = pt.y < rc.top ? rc.top - pt.y : (pt.y >= rc.bottom ? pt.y - rc.bottom + 1 : 0);
        // The squares need 64 bits, as a 32-bit one overflows from 46341 pixels on. Comparing
        // squared distances picks the same monitor as true distances would.
        long long nDistance = dx * dx + dy * dy;
        // The strict comparison keeps the monitor listed first when two are equally near.
        if (!pNearest || nDistance < nNearest)
        {
            pNearest = &monitor;
            nNearest = nDistance;
        }
    }
    // Distance is measured to the full monitor, but the answer is its work area. The helper is
    // asked only when no monitor could be listed.
    return pNearest ? pNearest->rcWork : QKVGetMonitorHelper()->GetWorkAreaFromPoint(pt);
}
