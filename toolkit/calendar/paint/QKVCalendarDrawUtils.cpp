// Measuring helpers of the calendar's drawing code.
#include "calendar/paint/QKVCalendarDrawUtils.h"

#include "common/QKVDCGuards.h"

#include <cstdlib>

CFont* GetTallestFont(const CArray<CFont*, CFont*>& arFonts, CDC* pDC, int* pnHeight)
{
    return GetTallestFont(arFonts.GetData(), (int)arFonts.GetSize(), pDC, pnHeight);
}

CFont* GetTallestFont(CFont* const* ppFonts, int nCount, CDC* pDC, int* pnHeight)
{
    CFont* pTallest = NULL;
    int nTallest = 0;
    // A null array ends the loop at once, so the result is NULL with a height of 0.
    for (int i = 0; i < nCount && ppFonts; i++)
    {
        CFont* pFont = ppFonts[i];
        if (pFont == NULL || pFont->GetSafeHandle() == NULL)
            continue;

        int nHeight = 0;
        if (pDC && pDC->GetSafeHdc())
        {
            CQKVFontDC fontDC(pDC, pFont);
            nHeight = pDC->GetTextExtent(_T("Aq"), 2).cy;
        }
        else
        {
            LOGFONT lf = {};
            if (!pFont->GetLogFont(&lf))
                continue;
            // lfHeight is negative for a character height and positive for a cell height, so the
            // sign is dropped. The extra 1 ranks bold above regular: -12 bold counts as 13, -12
            // regular as 12.
            nHeight = std::abs(lf.lfHeight) + (lf.lfWeight >= FW_BOLD ? 1 : 0);
        }

        // The NULL test accepts the first usable font even when it measured 0.
        if (pTallest == NULL || nHeight > nTallest)
        {
            pTallest = pFont;
            nTallest = nHeight;
        }
    }
    if (pnHeight)
        *pnHeight = nTallest;
    return pTallest;
}
