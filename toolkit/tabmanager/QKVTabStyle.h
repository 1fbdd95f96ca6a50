// The visual-style file as the tab sets use it: whether one is loaded, its colours, and its images
// drawn by state with sizing margins.
#pragma once

#include <framework/Gdi.h>

namespace qkvtab
{
// TRUE when a visual-style file is loaded.
BOOL IsStyleLoaded();
// The colour of a key ("red green blue"), or -1 when missing.
COLORREF GetStyleColor(LPCTSTR lpszSection, LPCTSTR lpszKey);
// Draws state nState of the nStates stacked in an image into rcDest, nine-grid stretched over the
// sizing margins, with clrTransparent keyed out (-1 for none). FALSE when the image is missing.
BOOL DrawStyleImage(CDC* pDC, LPCTSTR lpszImage, const CRect& rcDest, int nState, int nStates, const CRect& rcSizing,
                    COLORREF clrTransparent);
} // namespace qkvtab
