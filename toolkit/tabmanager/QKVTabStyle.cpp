/*
 * Forwards each style query to the object QKVGetOffice2007Images() returns, fetched anew on every
 * call, so nothing is cached here.
 */
#include "tabmanager/QKVTabStyle.h"

#include "common/QKVOffice2007Images.h"

namespace qkvtab
{
BOOL IsStyleLoaded()
{
    return QKVGetOffice2007Images()->IsValid();
}

COLORREF GetStyleColor(LPCTSTR lpszSection, LPCTSTR lpszKey)
{
    return QKVGetOffice2007Images()->GetImageColor(lpszSection, lpszKey);
}

BOOL DrawStyleImage(CDC* pDC, LPCTSTR lpszImage, const CRect& rcDest, int nState, int nStates, const CRect& rcSizing,
                    COLORREF clrTransparent)
{
    CQKVOffice2007Image* pImage = QKVGetOffice2007Images()->GetImage(lpszImage);
    // Nothing is drawn yet, so on FALSE the caller can still paint rcDest another way.
    if (pImage == NULL)
        return FALSE;
    pImage->DrawImageTransparent(pDC, rcDest, pImage->GetSourceRect(nState, nStates), rcSizing, clrTransparent);
    return TRUE;
}
} // namespace qkvtab
