// What the toolkit needs to know about the Windows version it runs on.
//
// QKVGetOsVersionInfo gives one process-wide record, filled on first use; its tests decide which
// system features the toolkit may rely on (right-to-left layout, ClearType text ...).
#pragma once

#include <framework/Core.h>

class CQKVOsVersionInfo : public OSVERSIONINFOA
{
public:
    // Filled from the running system.
    CQKVOsVersionInfo();

    BOOL IsWin95() const;
    BOOL IsWin9x() const;
    BOOL IsWin2KOrGreater() const;
    BOOL IsWinXPOrGreater() const;
    // TRUE when the system's version is major.minor or later.
    BOOL IsWinVersionOrGreater(DWORD dwMajor, DWORD dwMinor) const;
    BOOL IsLayoutRTLSupported() const;
    BOOL IsClearTypeTextQualitySupported() const;
};

// The process-wide version record.
CQKVOsVersionInfo* AFXAPI QKVGetOsVersionInfo();

// The longest character of the OEM code page, in bytes.
int AFXAPI QKVGetOemMaxCharSize();
