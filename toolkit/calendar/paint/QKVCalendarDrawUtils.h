// Measuring helpers of the calendar's drawing code (themes, paint managers and the date picker's look).
#pragma once

#include <framework/Collections.h>
#include <framework/Gdi.h>

// The tallest of the fonts: measured by the extent of "Aq" on pDC, or from the LOGFONT without one.
// Fonts without a handle are skipped; NULL when none is left. The first of equal height wins.
CFont* GetTallestFont(const CArray<CFont*, CFont*>& arFonts, CDC* pDC = NULL, int* pnHeight = NULL);
CFont* GetTallestFont(CFont* const* ppFonts, int nCount, CDC* pDC = NULL, int* pnHeight = NULL);

// The same under the name older callers qualify it with.
namespace CQKVCalendarDrawUtils
{
using ::GetTallestFont;
} // namespace CQKVCalendarDrawUtils
