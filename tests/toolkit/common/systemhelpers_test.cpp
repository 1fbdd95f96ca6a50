// System helpers: the OS version tests, module handles and their versions, the lock guard, the monitor
// helper and the accessibility mix-in.
#include <gtest/gtest.h>

#include "common/QKVAccessible.h"
#include "common/QKVLockGuard.h"
#include "common/QKVModuleHandle.h"
#include "common/QKVMonitorHelper.h"
#include "common/QKVOsVersionInfo.h"

#include <framework/Wnd.h>

#include <process.h>

// ---------------------------------------------------------------------------------------------------------------
// Operating-system version

TEST(OsVersionInfo, VersionTestsFollowTheRecord)
{
    const DWORD NT = VER_PLATFORM_WIN32_NT, W9X = VER_PLATFORM_WIN32_WINDOWS;
    struct
    {
        DWORD dwPlatform, dwMajor, dwMinor;
        bool bWin95, bWin9x, bWin2K, bWinXP;
    } cases[] = {
        {W9X, 4, 0, true, true, false, false},      // Windows 95
        {W9X, 4, 10, false, true, false, false},    // Windows 98
        {NT, 4, 0, false, false, false, false},     // NT 4
        {NT, 5, 0, false, false, true, false},      // 2000
        {NT, 5, 1, false, false, true, true},       // XP
        {NT, 6, 0, false, false, true, true},       // Vista: a higher major with a lower minor
        {NT, 10, 0, false, false, true, true},
        {W9X, 5, 1, false, true, false, false},     // version numbers alone do not make an NT system
    };
    for (auto& c : cases)
    {
        // The fields are overwritten after construction, so the answers below must come from the
        // record and not from the system the test runs on.
        CQKVOsVersionInfo info;
        info.dwPlatformId = c.dwPlatform;
        info.dwMajorVersion = c.dwMajor;
        info.dwMinorVersion = c.dwMinor;
        SCOPED_TRACE(testing::Message() << c.dwPlatform << " " << c.dwMajor << "." << c.dwMinor);
        EXPECT_EQ(c.bWin95, !!info.IsWin95());
        EXPECT_EQ(c.bWin9x, !!info.IsWin9x());
        EXPECT_EQ(c.bWin2K, !!info.IsWin2KOrGreater());
        EXPECT_EQ(c.bWinXP, !!info.IsWinXPOrGreater());
        EXPECT_EQ(c.bWinXP, !!info.IsClearTypeTextQualitySupported());
        // Checked in one direction only: for the older systems the test says nothing about
        // right-to-left layout.
        if (c.bWin2K)
        {
            EXPECT_TRUE(info.IsLayoutRTLSupported());
        }
    }

    // The major number decides first and the minor only on a tie. Against 6.1, version 5.2 is
    // reached although its minor is higher, and 7.0 is not although its minor is lower.
    CQKVOsVersionInfo info;
    info.dwMajorVersion = 6;
    info.dwMinorVersion = 1;
    EXPECT_TRUE(info.IsWinVersionOrGreater(6, 1));
    EXPECT_TRUE(info.IsWinVersionOrGreater(6, 0));
    EXPECT_TRUE(info.IsWinVersionOrGreater(5, 2));
    EXPECT_FALSE(info.IsWinVersionOrGreater(6, 2));
    EXPECT_FALSE(info.IsWinVersionOrGreater(7, 0));
}

TEST(OsVersionInfo, ProcessRecordDescribesTheRunningSystem)
{
    CQKVOsVersionInfo* pInfo = QKVGetOsVersionInfo();
    ASSERT_TRUE(pInfo != NULL);
    // Every caller shares one record, so changing a field through this pointer would be seen by
    // later tests.
    EXPECT_EQ(pInfo, QKVGetOsVersionInfo());
    // The ANSI layout of the structure: five DWORDs make 20 bytes, and the 128 one-byte characters
    // of the service pack text bring it to 148.
    EXPECT_EQ(148u, pInfo->dwOSVersionInfoSize);
    EXPECT_EQ((DWORD)VER_PLATFORM_WIN32_NT, pInfo->dwPlatformId);
    EXPECT_TRUE(pInfo->IsWinXPOrGreater());   // the program requires Windows 7 at least
    EXPECT_TRUE(pInfo->IsLayoutRTLSupported());

    int nOem = QKVGetOemMaxCharSize();
    EXPECT_GE(nOem, 1);
    EXPECT_LE(nOem, 4);
    EXPECT_EQ(nOem, QKVGetOemMaxCharSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Module handles

namespace
{
// A library nothing else in this program loads.
const TCHAR szSpareLibrary[] = _T("oledlg.dll");
} // namespace

TEST(ModuleHandle, FreesOnlyWhatItLoaded)
{
    // Must hold first: were the library already loaded, the handle would only find it, and the
    // checks on loading and freeing would mean nothing.
    ASSERT_EQ(NULL, ::GetModuleHandle(szSpareLibrary)) << "the spare library is already loaded";

    // Loaded by the handle: freed with it.
    {
        CQKVModuleHandle module(szSpareLibrary);
        EXPECT_EQ(CQKVModuleHandle::xModuleLoaded, module.GetModuleState());
        EXPECT_TRUE(module.GetHandle() != NULL);
        EXPECT_STREQ(szSpareLibrary, module.GetName());
        EXPECT_TRUE(::GetModuleHandle(szSpareLibrary) != NULL);
    }
    EXPECT_EQ(NULL, ::GetModuleHandle(szSpareLibrary));

    // Found already loaded: left loaded.
    HMODULE hOwn = ::LoadLibrary(szSpareLibrary);
    // The test now holds a reference of its own, which makes the next handle take the "found" path
    // instead of loading.
    ASSERT_TRUE(hOwn != NULL);
    {
        CQKVModuleHandle module(szSpareLibrary);
        EXPECT_EQ(CQKVModuleHandle::xModuleFound, module.GetModuleState());
        EXPECT_EQ(hOwn, module.GetHandle());
        // Succeeds although the library stays mapped. For a found module it only forgets the
        // handle, the state and the name.
        EXPECT_TRUE(module.FreeLibrary());
        EXPECT_EQ(NULL, module.GetHandle());
        EXPECT_EQ(CQKVModuleHandle::xModuleNotLoaded, module.GetModuleState());
        EXPECT_TRUE(module.GetName().IsEmpty());
    }
    EXPECT_EQ(hOwn, ::GetModuleHandle(szSpareLibrary));
    ::FreeLibrary(hOwn);
    // The test's single reference was the last one. Had the handle added a reference without
    // giving it back, the library would still be here.
    EXPECT_EQ(NULL, ::GetModuleHandle(szSpareLibrary));

    // Switching modules releases the previous one.
    CQKVModuleHandle module;
    EXPECT_TRUE(module.IsKindOf(RUNTIME_CLASS(CQKVModuleHandle)));
    EXPECT_TRUE(module.LoadLibrary(szSpareLibrary));
    // The handle owns the spare library at this point, so this call has to free it before taking
    // over kernel32. Having found kernel32 already loaded, it does not own that one.
    EXPECT_TRUE(module.GetModuleHandle(_T("kernel32.dll")));
    EXPECT_EQ(CQKVModuleHandle::xModuleFound, module.GetModuleState());
    EXPECT_EQ(NULL, ::GetModuleHandle(szSpareLibrary));
}

TEST(ModuleHandle, MissingModules)
{
    CQKVModuleHandle module(_T("no_such_library_here.dll"));
    EXPECT_EQ(NULL, module.GetHandle());
    EXPECT_EQ(CQKVModuleHandle::xModuleNotLoaded, module.GetModuleState());
    // Unlike LoadLibrary, this only looks among the modules already in the process.
    EXPECT_FALSE(module.GetModuleHandle(szSpareLibrary));   // not loaded, and this does not load it
    EXPECT_FALSE(module.Init(NULL));
    EXPECT_EQ(0u, module.GetDllVersion());
    FARPROC pfn = reinterpret_cast<FARPROC>(&::GetTickCount);
    EXPECT_FALSE(module.GetProcAddress(&pfn, "DllGetVersion"));
    // Freeing with nothing held counts as success, so callers need not check the state first.
    EXPECT_TRUE(module.FreeLibrary());
}

TEST(ModuleHandle, EntriesOfModulesTooOldAreRefused)
{
    CQKVModuleHandle comctl(_T("comctl32.dll"));
    ASSERT_TRUE(comctl.GetHandle() != NULL);
    DWORD dwVersion = comctl.GetDllVersion();
    // Versions are packed with the major number in the high word and the minor in the low word, so
    // plain number comparison orders them: 5.82 is 0x00050052 and lies below 6.0, 0x00060000.
    ASSERT_GE(dwVersion, MAKELONG(0, 4));

    // The version the module reports itself.
    DLLVERSIONINFO dvi = {sizeof(dvi)};
    DLLGETVERSIONPROC pfnGetVersion =
        reinterpret_cast<DLLGETVERSIONPROC>(::GetProcAddress(comctl.GetHandle(), "DllGetVersion"));
    ASSERT_TRUE(pfnGetVersion != NULL);
    ASSERT_EQ(S_OK, pfnGetVersion(&dvi));
    EXPECT_EQ(MAKELONG(dvi.dwMinorVersion, dvi.dwMajorVersion), dwVersion);
    EXPECT_EQ(dwVersion, QKVGetComCtlVersion());

    // The limits are built from the version found at run time, so the cases hold for whichever
    // comctl32 is loaded. With 5.82 they ask for 5.82, 5.0, 5.83 and 6.0.
    struct
    {
        LPCSTR lpszProc;
        DWORD dwMinVer;
        bool bFound;
    } cases[] = {
        {"InitCommonControlsEx", 0, true},
        {"InitCommonControlsEx", dwVersion, true},                                // exactly the version
        {"InitCommonControlsEx", MAKELONG(0, HIWORD(dwVersion)), true},          // lower minor
        {"InitCommonControlsEx", dwVersion + 1, false},                           // higher minor
        {"InitCommonControlsEx", MAKELONG(0, HIWORD(dwVersion) + 1), false},      // higher major, lower minor
        {"NoSuchEntryPoint", 0, false},
    };
    for (auto& c : cases)
    {
        FARPROC pfn = reinterpret_cast<FARPROC>(&::GetTickCount);   // must be overwritten
        EXPECT_EQ(c.bFound, !!comctl.GetProcAddress(&pfn, c.lpszProc, c.dwMinVer)) << c.lpszProc << " " << c.dwMinVer;
        // A refused entry must come back as NULL, not as the pointer the variable held before;
        // callers can then test the pointer alone.
        FARPROC pfnExpected = c.bFound ? ::GetProcAddress(comctl.GetHandle(), c.lpszProc) : NULL;
        EXPECT_EQ(pfnExpected, pfn);
    }

    // A module without a version is older than any version asked for.
    CQKVModuleHandle kernel(_T("kernel32.dll"));
    EXPECT_EQ(0u, kernel.GetDllVersion());
    FARPROC pfn = NULL;
    EXPECT_TRUE(kernel.GetProcAddress(&pfn, "GetTickCount"));
    // The lowest limit with a major number, 1.0, is 0x00010000 and so above the 0 of an
    // unversioned module. The call before left pfn set, so the NULL below shows that the refusal
    // cleared it.
    EXPECT_FALSE(kernel.GetProcAddress(&pfn, "GetTickCount", MAKELONG(0, 1)));
    EXPECT_EQ(NULL, pfn);
}

// ---------------------------------------------------------------------------------------------------------------
// Lock guard

namespace
{
// Exit code 1 means the section was free. It is left again at once, on this same thread, because
// only the owning thread may leave a critical section.
unsigned __stdcall TryEnterProc(void* pParam)
{
    CRITICAL_SECTION* pcs = static_cast<CRITICAL_SECTION*>(pParam);
    if (!::TryEnterCriticalSection(pcs))
        return 0;
    ::LeaveCriticalSection(pcs);
    return 1;
}

// Asks from a second thread, because a critical section always lets its owner in again and a try
// on the calling thread would succeed even while it is held.
bool OtherThreadCanEnter(CRITICAL_SECTION* pcs)
{
    HANDLE hThread = (HANDLE)_beginthreadex(NULL, 0, TryEnterProc, pcs, 0, NULL);
    ::WaitForSingleObject(hThread, 5000);
    DWORD dwExit = 0;
    ::GetExitCodeThread(hThread, &dwExit);
    ::CloseHandle(hThread);
    // A thread still running after the 5 seconds reports STILL_ACTIVE, 259, and so counts as not
    // having entered.
    return dwExit == 1;
}
} // namespace

TEST(LockGuard, HoldsTheSectionForItsScope)
{
    CRITICAL_SECTION cs;
    ::InitializeCriticalSection(&cs);
    {
        CQKVLockGuard guard(&cs);
        EXPECT_FALSE(OtherThreadCanEnter(&cs));
        // Destroyed before guard, in reverse order of construction. The section is entered twice
        // here, so the check after the block passes only if both guards leave it.
        CQKVLockGuard nested(&cs);   // re-entrant on its own thread
    }
    EXPECT_TRUE(OtherThreadCanEnter(&cs));
    {
        // With no section both the constructor and the destructor must do nothing.
        CQKVLockGuard none(NULL);
    }
    ::DeleteCriticalSection(&cs);
}

// ---------------------------------------------------------------------------------------------------------------
// Monitor helper

namespace
{
// Not a real monitor. The fakes only hand it out and compare it, so it must not reach the system's
// own monitor functions.
const HMONITOR hFakeMonitor = reinterpret_cast<HMONITOR>(0x5150);
// Starts at a value that is none of the MONITOR_DEFAULTTO flags. MONITOR_DEFAULTTONULL is 0, so
// with a start of 0 the checks would pass even if no fake had been called.
DWORD g_dwLastFlags = 0xFFFF;
DWORD g_cbLastInfo = 0;

// Places the fake monitor at x = 5000 and beyond: x = 5500 finds it, x = 100 gets NULL and drives
// the helper into its fallback.
HMONITOR WINAPI FakeMonitorFromPoint(POINT pt, DWORD dwFlags)
{
    g_dwLastFlags = dwFlags;
    return pt.x >= 5000 ? hFakeMonitor : NULL;
}
HMONITOR WINAPI FakeMonitorFromRect(LPCRECT, DWORD dwFlags)
{
    g_dwLastFlags = dwFlags;
    return hFakeMonitor;
}
HMONITOR WINAPI FakeMonitorFromWindow(HWND, DWORD dwFlags)
{
    g_dwLastFlags = dwFlags;
    return hFakeMonitor;
}
// Reports a work area that differs from the monitor's full area at top and bottom, so a helper
// that mixed up the two would be noticed.
BOOL WINAPI FakeGetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO pInfo)
{
    g_cbLastInfo = pInfo->cbSize;
    if (hMonitor != hFakeMonitor)
        return FALSE;
    ::SetRect(&pInfo->rcMonitor, 5000, 0, 6024, 768);
    ::SetRect(&pInfo->rcWork, 5000, 30, 6024, 740);
    return TRUE;
}

// Asks the system directly, independent of the helper, for the desktop of the primary monitor
// without the taskbar.
CRect PrimaryWorkArea()
{
    CRect rc;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
}
// The primary monitor has its top left corner at 0, 0 in screen coordinates, so its size alone
// gives the rectangle.
CRect PrimaryScreen()
{
    return CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
}
} // namespace

TEST(MonitorHelper, AreasOfTheRealScreen)
{
    CQKVMonitorHelper* pHelper = QKVGetMonitorHelper();
    ASSERT_TRUE(pHelper != NULL);
    EXPECT_EQ(pHelper, QKVGetMonitorHelper());
    // Without these functions the helper answers every query with the primary screen, and the
    // checks below would pass without a monitor ever being asked for.
    ASSERT_TRUE(pHelper->m_pfnGetMonitorInfo != NULL);
    ASSERT_TRUE(pHelper->m_pfnMonitorFromPoint != NULL);

    EXPECT_EQ(PrimaryWorkArea(), pHelper->GetWorkAreaFromPoint(CPoint(10, 10)));
    EXPECT_EQ(PrimaryScreen(), pHelper->GetScreenAreaFromPoint(CPoint(10, 10)));
    CRect rcInside(5, 5, 50, 50);
    EXPECT_EQ(PrimaryWorkArea(), pHelper->GetWorkAreaFromRect(&rcInside));
    EXPECT_EQ(PrimaryScreen(), pHelper->GetScreenAreaFromRect(&rcInside));

    // Outside every monitor: the primary screen.
    EXPECT_EQ(PrimaryWorkArea(), pHelper->GetWorkAreaFromPoint(CPoint(-100000, -100000)));
    EXPECT_EQ(PrimaryScreen(), pHelper->GetScreenAreaFromPoint(CPoint(-100000, -100000)));
    CRect rcFar(-90000, -90000, -89000, -89000);
    EXPECT_EQ(PrimaryWorkArea(), pHelper->GetWorkAreaFromRect(&rcFar));
    // The expected area presumes that the cursor is on the primary monitor while the test runs.
    EXPECT_EQ(PrimaryWorkArea(), pHelper->GetWorkAreaFromCursor());

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, _T("STATIC"), _T(""), WS_POPUP, 20, 20, 50, 50, NULL, NULL));
    EXPECT_EQ(PrimaryWorkArea(), pHelper->GetWorkAreaFromWnd(&wnd));
    // The cast picks the overload that takes a CWnd pointer; there is also one for a window
    // handle, used further down.
    EXPECT_EQ(PrimaryWorkArea(), pHelper->GetWorkAreaFromWnd((CWnd*)NULL));
    wnd.DestroyWindow();
}

TEST(MonitorHelper, QueriesAskForNoDefaultMonitorAndUseItsInfo)
{
    // A helper of its own, so the replaced function pointers do not leak into the process-wide one
    // that other code shares.
    CQKVMonitorHelper helper;
    helper.m_pfnMonitorFromPoint = FakeMonitorFromPoint;
    helper.m_pfnMonitorFromRect = FakeMonitorFromRect;
    helper.m_pfnMonitorFromWindow = FakeMonitorFromWindow;
    helper.m_pfnGetMonitorInfo = FakeGetMonitorInfo;

    EXPECT_EQ(CRect(5000, 30, 6024, 740), helper.GetWorkAreaFromPoint(CPoint(5500, 100)));
    // The helper has to ask for NULL when nothing matches. With the nearest-monitor flag, a point
    // outside all monitors would get the nearest one instead of falling back to the primary
    // screen.
    EXPECT_EQ((DWORD)MONITOR_DEFAULTTONULL, g_dwLastFlags);
    // The size of MONITORINFO: 4 bytes for the size member, 16 for each of the two rectangles and
    // 4 for the flags. GetMonitorInfo needs it filled in beforehand.
    EXPECT_EQ(40u, g_cbLastInfo);
    EXPECT_EQ(CRect(5000, 0, 6024, 768), helper.GetScreenAreaFromPoint(CPoint(5500, 100)));
    // Reset before each kind of query; otherwise the flag left by the query before would satisfy
    // the next check.
    g_dwLastFlags = 0xFFFF;
    CRect rc(5100, 10, 5200, 20);
    EXPECT_EQ(CRect(5000, 30, 6024, 740), helper.GetWorkAreaFromRect(&rc));
    EXPECT_EQ((DWORD)MONITOR_DEFAULTTONULL, g_dwLastFlags);
    EXPECT_EQ(CRect(5000, 0, 6024, 768), helper.GetScreenAreaFromRect(&rc));
    g_dwLastFlags = 0xFFFF;
    // Any valid window will do, since the fake ignores which one it is given.
    EXPECT_EQ(CRect(5000, 30, 6024, 740), helper.GetWorkAreaFromWnd(::GetDesktopWindow()));
    EXPECT_EQ((DWORD)MONITOR_DEFAULTTONULL, g_dwLastFlags);

    // No monitor there: the primary screen.
    EXPECT_EQ(PrimaryWorkArea(), helper.GetWorkAreaFromPoint(CPoint(100, 100)));
    EXPECT_EQ(PrimaryScreen(), helper.GetScreenAreaFromPoint(CPoint(100, 100)));

    // Without the monitor functions every query answers for the primary screen.
    helper.m_pfnMonitorFromPoint = NULL;
    helper.m_pfnMonitorFromRect = NULL;
    helper.m_pfnMonitorFromWindow = NULL;
    helper.m_pfnGetMonitorInfo = NULL;
    EXPECT_EQ(PrimaryWorkArea(), helper.GetWorkAreaFromPoint(CPoint(5500, 100)));
    EXPECT_EQ(PrimaryScreen(), helper.GetScreenAreaFromRect(&rc));
    EXPECT_EQ(PrimaryWorkArea(), helper.GetWorkAreaFromWnd(::GetDesktopWindow()));
    // A monitor handle alone is not enough: without the info function its area cannot be read, so
    // the primary screen answers here as well.
    EXPECT_EQ(PrimaryWorkArea(), helper.GetWorkArea(hFakeMonitor));
}

// ---------------------------------------------------------------------------------------------------------------
// Accessibility mix-in

namespace
{
// A toolkit object that exposes IAccessible and names itself.
class CAccessibleThing : public CCmdTarget, public CQKVAccessible
{
public:
    // Links the mix-in to its owner. Reference counting and interface lookup on the embedded
    // IAccessible go through this target; with the base's NULL they have nothing to work on.
    CCmdTarget* GetAccessibleCmdTarget() override { return this; }
    // Index 0 stands for the object itself and any other for a part of it. The string is allocated
    // here and belongs to the caller, who must free it with SysFreeString.
    HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override
    {
        m_nLastChild = GetChildIndex(&varChild);
        *pszName = ::SysAllocString(m_nLastChild == 0 ? L"Thing" : L"Part");
        return S_OK;
    }
    // Four different values, so that swapped arguments would show.
    HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) override
    {
        m_nLastChild = GetChildIndex(&varChild);
        *pxLeft = 1, *pyTop = 2, *pcxWidth = 3, *pcyHeight = 4;
        return S_OK;
    }
    // The index from the latest call. GetChildIndex uses -1 for variants it cannot read, so -2
    // marks that no call has come through yet.
    long m_nLastChild = -2;
    DECLARE_INTERFACE_MAP()
};

// The map decides what QueryInterface hands out. Only IID_IAccessible is listed, which is why a
// query for IDispatch is refused although IAccessible derives from it.
BEGIN_INTERFACE_MAP(CAccessibleThing, CCmdTarget)
    INTERFACE_PART(CAccessibleThing, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

VARIANT ChildVariant(long nChild)
{
    VARIANT v;
    ::VariantInit(&v);
    // Accessibility calls pass the child as a 32-bit integer, with 0, CHILDID_SELF, for the object
    // itself.
    v.vt = VT_I4;
    v.lVal = nChild;
    return v;
}
} // namespace

TEST(Accessible, BaseSupportsNothing)
{
    CQKVAccessible base;
    IAccessible* pAcc = &base.m_xAccessible;
    VARIANT self = ChildVariant(0), out;
    ::VariantInit(&out);
    BSTR bstr = NULL;
    IDispatch* pDisp = NULL;
    long n = 0;

    // The calls run while the table is being filled; the loop afterwards only compares. Focus and
    // selection answer S_FALSE, meaning that there is none, where the other operations report that
    // they are not implemented.
    struct
    {
        const char* pszName;
        HRESULT hr, hrExpected;
    } cases[] = {
        {"get_accParent", pAcc->get_accParent(&pDisp), E_NOTIMPL},
        {"get_accChildCount", pAcc->get_accChildCount(&n), E_NOTIMPL},
        {"get_accChild", pAcc->get_accChild(self, &pDisp), E_NOTIMPL},
        {"get_accName", pAcc->get_accName(self, &bstr), E_NOTIMPL},
        {"get_accValue", pAcc->get_accValue(self, &bstr), E_NOTIMPL},
        {"get_accDescription", pAcc->get_accDescription(self, &bstr), E_NOTIMPL},
        {"get_accRole", pAcc->get_accRole(self, &out), E_NOTIMPL},
        {"get_accState", pAcc->get_accState(self, &out), E_NOTIMPL},
        {"get_accHelp", pAcc->get_accHelp(self, &bstr), E_NOTIMPL},
        {"get_accHelpTopic", pAcc->get_accHelpTopic(&bstr, self, &n), E_NOTIMPL},
        {"get_accKeyboardShortcut", pAcc->get_accKeyboardShortcut(self, &bstr), E_NOTIMPL},
        {"get_accFocus", pAcc->get_accFocus(&out), S_FALSE},
        {"get_accSelection", pAcc->get_accSelection(&out), S_FALSE},
        {"get_accDefaultAction", pAcc->get_accDefaultAction(self, &bstr), E_NOTIMPL},
        {"accSelect", pAcc->accSelect(SELFLAG_TAKEFOCUS, self), E_NOTIMPL},
        {"accLocation", pAcc->accLocation(&n, &n, &n, &n, self), E_NOTIMPL},
        {"accNavigate", pAcc->accNavigate(NAVDIR_NEXT, self, &out), E_NOTIMPL},
        {"accHitTest", pAcc->accHitTest(1, 1, &out), E_NOTIMPL},
        {"accDoDefaultAction", pAcc->accDoDefaultAction(self), E_NOTIMPL},
        {"put_accName", pAcc->put_accName(self, NULL), E_NOTIMPL},
        {"put_accValue", pAcc->put_accValue(self, NULL), E_NOTIMPL},
        {"GetTypeInfoCount", pAcc->GetTypeInfoCount(NULL), E_NOTIMPL},
        {"Invoke", pAcc->Invoke(0, IID_NULL, 0, 0, NULL, NULL, NULL, NULL), E_NOTIMPL},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.hrExpected, c.hr) << c.pszName;

    // Without a command target there is no reference count and no interface to hand out.
    EXPECT_EQ(NULL, base.GetAccessibleCmdTarget());
    EXPECT_EQ(0u, pAcc->AddRef());
    // Starts non-NULL so the check below shows that a failed query clears the caller's pointer.
    void* pv = &base;
    EXPECT_EQ(E_NOINTERFACE, pAcc->QueryInterface(IID_IAccessible, &pv));
    EXPECT_EQ(NULL, pv);
}

TEST(Accessible, InterfaceServesTheOwner)
{
    CAccessibleThing* pThing = new CAccessibleThing;   // count 1
    IAccessible* pAcc = NULL;
    // The query adds a second reference to the creator's, which is why AddRef below reports 3 and
    // Release goes back to 2.
    ASSERT_EQ(S_OK, (HRESULT)pThing->ExternalQueryInterface(&IID_IAccessible, (void**)&pAcc));
    // The interface is a member of the object, not a separate allocation, so it is valid only as
    // long as the owner lives.
    ASSERT_EQ(&pThing->m_xAccessible, pAcc);
    EXPECT_EQ(3u, pAcc->AddRef());
    EXPECT_EQ(2u, pAcc->Release());

    IUnknown* pUnk = NULL;
    EXPECT_EQ(S_OK, pAcc->QueryInterface(IID_IUnknown, (void**)&pUnk));
    EXPECT_TRUE(pUnk != NULL);
    if (pUnk)
        pUnk->Release();
    IDispatch* pDisp = NULL;
    EXPECT_EQ(E_NOINTERFACE, pAcc->QueryInterface(IID_IDispatch, (void**)&pDisp));   // not in the map

    // Calls reach the owner's operations with their arguments unchanged.
    BSTR bstr = NULL;
    EXPECT_EQ(S_OK, pAcc->get_accName(ChildVariant(0), &bstr));
    EXPECT_STREQ(L"Thing", bstr);
    ::SysFreeString(bstr);
    EXPECT_EQ(S_OK, pAcc->get_accName(ChildVariant(7), &bstr));
    EXPECT_STREQ(L"Part", bstr);
    EXPECT_EQ(7, pThing->m_nLastChild);
    ::SysFreeString(bstr);
    long x = 0, y = 0, cx = 0, cy = 0;
    EXPECT_EQ(S_OK, pAcc->accLocation(&x, &y, &cx, &cy, ChildVariant(3)));
    EXPECT_EQ(1, x);
    EXPECT_EQ(4, cy);
    EXPECT_EQ(3, pThing->m_nLastChild);
    VARIANT out;
    ::VariantInit(&out);
    EXPECT_EQ(S_FALSE, pAcc->get_accFocus(&out));   // not overridden: the base's answer

    // Gives back the reference from ExternalQueryInterface and leaves the creator's. After the
    // next line pAcc dangles together with its owner.
    EXPECT_EQ(1u, pAcc->Release());
    pThing->InternalRelease();   // the creator's reference deletes it
}

TEST(Accessible, ChildIndexOfVariants)
{
    short sValue = 12;
    long lValue = 34;
    VARIANT inner = ChildVariant(56);
    // The first entry stays VT_EMPTY as VariantInit leaves it, and is expected to count as 0, the
    // object itself.
    VARIANT cases[8];
    for (VARIANT& v : cases)
        ::VariantInit(&v);
    cases[1].vt = VT_I2, cases[1].iVal = 5;
    cases[2].vt = VT_I4, cases[2].lVal = 9;
    cases[3].vt = VT_I2 | VT_BYREF, cases[3].piVal = &sValue;
    cases[4].vt = VT_I4 | VT_BYREF, cases[4].plVal = &lValue;
    cases[5].vt = VT_VARIANT | VT_BYREF, cases[5].pvarVal = &inner;
    // References are followed to their target, here through a variant to the 56 inside it.
    cases[6].vt = VT_BSTR, cases[6].bstrVal = NULL;
    cases[7].vt = VT_I4 | VT_BYREF, cases[7].plVal = NULL;
    // The last two are the failures: a type that holds no index, and a reference that points
    // nowhere. Both give -1, which keeps them apart from the valid index 0.
    const long expected[8] = {0, 5, 9, 12, 34, 56, -1, -1};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(expected[i], CQKVAccessible::GetChildIndex(&cases[i])) << i;
    EXPECT_EQ(-1, CQKVAccessible::GetChildIndex(NULL));

    VARIANT loop;   // a reference to itself must not hang
    loop.vt = VT_VARIANT | VT_BYREF;
    loop.pvarVal = &loop;
    EXPECT_EQ(-1, CQKVAccessible::GetChildIndex(&loop));
}

namespace
{
int g_nNameChanges = 0;
HWND g_hwndEvent = NULL;
// Counts name changes of the watched window alone; other windows of the process can raise the same
// event. An out-of-context hook calls back on the thread that set it, while that thread fetches
// messages, so the counter needs no lock.
void CALLBACK WinEventProc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD)
{
    if (event == EVENT_OBJECT_NAMECHANGE && hwnd == g_hwndEvent)
        g_nNameChanges++;
}
} // namespace

TEST(Accessible, LibraryLoadedOnFirstUseAndFreedWithTheObject)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, _T("STATIC"), _T("probe"), WS_POPUP, -3000, -3000, 50, 50, NULL, NULL));
    // Taken before the object exists. If something else already holds the library, it stays loaded
    // afterwards, and the last check is skipped.
    HMODULE hBefore = ::GetModuleHandle(_T("oleacc.dll"));
    {
        CQKVAccessible acc;
        IAccessible* pStd = NULL;
        EXPECT_EQ(S_OK, acc.CallAccessibleObjectFromWindow(wnd.m_hWnd, (DWORD)OBJID_CLIENT, IID_IAccessible,
                                                           (void**)&pStd));
        ASSERT_TRUE(pStd != NULL);
        long nRole = 0;
        VARIANT role;
        ::VariantInit(&role);
        EXPECT_EQ(S_OK, pStd->get_accRole(ChildVariant(0), &role));
        nRole = role.vt == VT_I4 ? role.lVal : 0;
        EXPECT_EQ(ROLE_SYSTEM_CLIENT, nRole);
        // Must come before acc goes out of scope: the standard object's code lives in oleacc.dll,
        // which may be unloaded together with acc.
        pStd->Release();
        EXPECT_TRUE(::GetModuleHandle(_T("oleacc.dll")) != NULL);
    }
    // The reference the object took goes with it.
    if (hBefore == NULL)
    {
        EXPECT_EQ(NULL, ::GetModuleHandle(_T("oleacc.dll")));
    }
    wnd.DestroyWindow();
}

TEST(Accessible, ObjectsTravelThroughLresultAndEventsReachClients)
{
    ::CoInitialize(NULL);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, _T("STATIC"), _T("probe"), WS_POPUP, -3000, -3000, 50, 50, NULL, NULL));
    {
        CQKVAccessible acc;
        CAccessibleThing* pThing = new CAccessibleThing;
        LRESULT lResult = acc.CallLresultFromObject(IID_IAccessible, 0, &pThing->m_xAccessible);
        // A positive result is the token for the object; error codes are negative when read as an
        // LRESULT.
        EXPECT_GT(lResult, 0);
        // Take the object back out so the marshalled reference is released.
        typedef HRESULT(WINAPI * PFNOBJECTFROMLRESULT)(LRESULT, REFIID, WPARAM, void**);
        // Looked up in the module that acc loaded during the call above, so acc has to stay alive
        // while this pointer is used.
        PFNOBJECTFROMLRESULT pfnObjectFromLresult = reinterpret_cast<PFNOBJECTFROMLRESULT>(
            ::GetProcAddress(::GetModuleHandle(_T("oleacc.dll")), "ObjectFromLresult"));
        if (lResult > 0 && pfnObjectFromLresult)
        {
            IAccessible* pBack = NULL;
            // A token may be turned back into an object only once. This call uses it up, and
            // releasing pBack then gives up the reference it carried.
            EXPECT_EQ(S_OK, pfnObjectFromLresult(lResult, IID_IAccessible, 0, (void**)&pBack));
            if (pBack)
            {
                BSTR bstr = NULL;
                EXPECT_EQ(S_OK, pBack->get_accName(ChildVariant(0), &bstr));
                EXPECT_STREQ(L"Thing", bstr);
                ::SysFreeString(bstr);
                pBack->Release();
            }
        }
        pThing->InternalRelease();

        // Events reach accessibility clients.
        g_hwndEvent = wnd.m_hWnd;
        // Window and counter are set before the hook is installed, since the callback compares
        // against them.
        g_nNameChanges = 0;
        // Limited to this one event and this process. Out of context means that the event arrives
        // through the message queue, so nothing is counted until the loop below runs.
        HWINEVENTHOOK hHook = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, NULL,
                                                WinEventProc, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
        ASSERT_TRUE(hHook != NULL);
        acc.CallNotifyWinEvent(EVENT_OBJECT_NAMECHANGE, wnd.m_hWnd, OBJID_CLIENT, CHILDID_SELF);
        MSG msg;
        // Waits for at most 20 rounds of 10 ms, about 200 ms in all, and stops at the first event.
        // Without the dispatching in between the callback would never run.
        for (int i = 0; i < 20 && g_nNameChanges == 0; i++)
        {
            while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
                ::DispatchMessage(&msg);
            if (g_nNameChanges == 0)
                ::MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
        }
        ::UnhookWinEvent(hHook);
        // Exactly one: the hook must see the single notification sent through acc, neither lost
        // nor doubled.
        EXPECT_EQ(1, g_nNameChanges);
    }

    // The inner block has ended by now, so acc and the objects it worked with are gone before COM
    // is shut down on this thread.
    wnd.DestroyWindow();
    ::CoUninitialize();
}
