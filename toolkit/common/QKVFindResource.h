// Finding a resource by name even where the system's lookup misses it.
//
// Wine (8.0) looks named resources up by a binary search that compares names in lower case, while
// the resource compiler sorts them in upper case, so a name with '_' where another has a letter
// ("..._BMP" against "...SEPARATOR_BMP") can be missed. QKVFindResource asks FindResource first and,
// when that fails for a string name or type, walks the module's resource directory itself.
#pragma once

#include <framework/Core.h>

// The resource of that name and type in a loaded module (first language), or NULL. The result is
// what FindResource gives, for LoadResource and SizeofResource.
HRSRC AFXAPI QKVFindResource(HMODULE hModule, LPCTSTR lpszName, LPCTSTR lpszType);

// The walk itself, over a resource directory of nSize bytes at pRoot (its offsets count from there):
// the first-language data entry of that name and type, or NULL; never reads outside the bytes.
HRSRC AFXAPI QKVFindResourceInDirectory(const BYTE* pRoot, DWORD nSize, LPCTSTR lpszName, LPCTSTR lpszType);
