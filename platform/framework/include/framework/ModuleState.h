// ModuleState.h: the program's module handles (the instance, and the module that resources such
// as strings, dialogs and menus are loaded from) and the registry of temporary-map cleanups that
// idle processing runs.
#pragma once

#include <framework/Core.h>

// The program's instance: the one set by the application, else the executable's module.
HINSTANCE AFXAPI AfxGetInstanceHandle();
void AFXAPI AfxSetInstanceHandle(HINSTANCE hInstance);

// The module resources are loaded from: the one set, else the instance.
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);

// The module that holds the resource: the resource module when it has it, else the instance when
// that has it, else the resource module.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);

// Temporary handle maps (windows, GDI objects ...) register a routine that empties them; idle
// processing calls AfxDeleteTempMaps, which runs every registered routine once, in order of
// registration. Registering the same routine twice has no further effect.
void AFXAPI AfxRegisterTempMapCleanup(void (*pfnCleanup)());
void AFXAPI AfxDeleteTempMaps();
