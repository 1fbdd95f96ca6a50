// Clock.h: the one place the program reads the wall clock and the tick count, so that tests can
// fix both. With a clock override the local time is the given one and UTC is derived from it
// through the current time zone; with a tick override both tick functions answer that value.
#pragma once

#include <framework/Core.h>

void AfxGetCurrentSystemTime(SYSTEMTIME* pst);   // UTC now
void AfxGetCurrentLocalTime(SYSTEMTIME* pst);    // local now
DWORD AfxGetTickCount();
ULONGLONG AfxGetTickCount64();

// Test control. nullptr gives the real clock / tick count back.
void AfxSetClockOverride(const SYSTEMTIME* pLocalNow);
void AfxSetTickCountOverride(const ULONGLONG* pTicks);
