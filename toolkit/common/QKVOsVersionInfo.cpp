/*
 * Reads the Windows version once into a shared record and answers feature questions by comparing
 * its platform, major and minor numbers.
 */
#include "common/QKVOsVersionInfo.h"

CQKVOsVersionInfo::CQKVOsVersionInfo()
{
    ZeroMemory(static_cast<OSVERSIONINFOA*>(this), sizeof(OSVERSIONINFOA));
    // GetVersionExA needs the size filled in beforehand. If the call fails, the zeroed fields make
    // the version tests answer FALSE.
    dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExA(this);
#pragma GCC diagnostic pop
}

BOOL CQKVOsVersionInfo::IsWin95() const
{
    return dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && dwMajorVersion == 4 && dwMinorVersion < 10;
}

BOOL CQKVOsVersionInfo::IsWin9x() const
{
    return dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

BOOL CQKVOsVersionInfo::IsWin2KOrGreater() const
{
    return dwPlatformId >= VER_PLATFORM_WIN32_NT && dwMajorVersion >= 5;
}

BOOL CQKVOsVersionInfo::IsWinXPOrGreater() const
{
    return dwPlatformId >= VER_PLATFORM_WIN32_NT && IsWinVersionOrGreater(5, 1);
}

BOOL CQKVOsVersionInfo::IsWinVersionOrGreater(DWORD dwMajor, DWORD dwMinor) const
{
    // The minor number counts only when the major ones are equal: 6.0 passes a test for 5.1, while
    // 5.0 does not.
    return dwMajorVersion > dwMajor || (dwMajorVersion == dwMajor && dwMinorVersion >= dwMinor);
}

BOOL CQKVOsVersionInfo::IsLayoutRTLSupported() const
{
    return IsWin2KOrGreater() || ::GetSystemMetrics(SM_MIDEASTENABLED) != 0;
}

BOOL CQKVOsVersionInfo::IsClearTypeTextQualitySupported() const
{
    return IsWinXPOrGreater();
}

CQKVOsVersionInfo* AFXAPI QKVGetOsVersionInfo()
{
    static CQKVOsVersionInfo s_info;
    return &s_info;
}

int AFXAPI QKVGetOemMaxCharSize()
{
    // -1 means not asked yet; a failed query is stored as 1, so it is not repeated.
    static int s_nMaxCharSize = -1;
    if (s_nMaxCharSize == -1)
    {
        CPINFO info = {};
        s_nMaxCharSize = ::GetCPInfo(::GetOEMCP(), &info) ? (int)info.MaxCharSize : 1;
    }
    return s_nMaxCharSize;
}
