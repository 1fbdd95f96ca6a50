// Converters from attribute text to property values, and the tables behind them: enumeration words,
// cursor names, size units, the named colours and the system colour names; plus the colour and number
// grammars the value classes use.
//
// Word matching is case-insensitive and exact: a text with a blank before or after a word matches
// nothing. Every converter answers NULL for a value that is not a string and for a text it cannot read;
// the builder then tries the property type's own conversion or reports the failure.
#pragma once

#include "markup/QKVMarkupObject.h"

// Enumeration converters (CQKVMarkupEnum results).
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertVisibility(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertOrientation(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertHorizontalAlignment(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertVerticalAlignment(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextAlignment(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextWrapping(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextTrimming(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertBaselineAlignment(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertFontStyle(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertFontWeight(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertFontQuality(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextDecorations(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertScrollBarVisibility(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertStretch(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTabNavigation(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
// The dock panel's "Dock": "Left" 0, "Top" 1, "Right" 2, "Bottom" 3.
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertDock(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
// A toggle button's "IsChecked": "False" 0, "True" 1, the empty text 2 (indeterminate).
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertIsChecked(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);

// A system cursor id for LoadCursor (CQKVMarkupInt): a cursor name, else the leading integer.
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertCursor(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
// A length in pixels (CQKVMarkupInt): "Auto" is 2147483647 (unbounded); otherwise the leading integer
// with an optional unit in the last two characters ("pt", "in", "cm"; anything else is pixels).
// Saturates at the int range, so a size too large to hold is unbounded.
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertSize(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);
// A string becomes a new text block holding one run with that text.
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertContent(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue);

// The colour grammar: "#RRGGBB" (opaque), "#AARRGGBB", or a colour name. The result is
// alpha << 24 | blue << 16 | green << 8 | red. FALSE for anything else.
BOOL AFX_CDECL QKVMarkupParseColor(LPCWSTR lpszValue, DWORD* pclrValue);
// The CSS colour keywords (gray spellings only) and "Transparent" (white, alpha 0), in any letter case.
BOOL AFX_CDECL QKVMarkupParseNamedColor(LPCWSTR lpszName, DWORD* pclrValue);

// The GetSysColor index of a system colour name (or of the first table entry the name begins), or -1.
// nLength -1 reads up to the terminating NUL.
int AFX_CDECL QKVMarkupFindSystemColor(LPCWSTR lpszName, int nLength = -1);

// The number grammar: spaces (character 32 only) and a sign, digits with at most one ".", no exponent.
// chSeparator (0 for none) or a space ends the number. With bWholeText everything after the number but
// trailing spaces fails; otherwise *ppszEnd gets where reading stopped (after one separator).
BOOL AFX_CDECL QKVMarkupParseNumber(LPCWSTR lpsz, double* pdValue, WCHAR chSeparator = 0, BOOL bWholeText = TRUE,
                                    LPCWSTR* ppszEnd = NULL);

// Case-insensitive comparison of ASCII letters; other characters must be equal.
BOOL AFX_CDECL QKVMarkupEqualNoCase(LPCWSTR lpsz1, LPCWSTR lpsz2, int nLength);
