// Collections.h: all collections of the framework: the templates CArray, CList and CMap with
// their element helpers (CollTempl.h), the classic non-template arrays, lists and maps such as
// CStringArray, CPtrArray, CObList and CMapStringToPtr (CollClasses.h), and the typed pointer
// wrappers CTypedPtrArray, CTypedPtrList and CTypedPtrMap (CollTyped.h).
//
// Serialize needs <framework/Archive.h> where it is called; this header does not pull it in.
#pragma once

#include <framework/CollTempl.h>
#include <framework/CollClasses.h>
#include <framework/CollTyped.h>
