#include "tabmanager/QKVTabStyle.h"

#if __has_include("common/QKVOffice2007Images.h")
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
    if (pImage == NULL)
        return FALSE;
    CRect rcSrc = pImage->GetSourceRect(nState, nStates);
    CRect rcMargins = rcSizing;
    pImage->DrawImageTransparent(pDC, rcDest, rcSrc, rcMargins, clrTransparent);
    return TRUE;
}
} // namespace qkvtab

#else
// Until the visual-style images are part of the foundation no style is loaded: the Office 2007
// sets then use their built-in colours and draw no images.
namespace qkvtab
{
BOOL IsStyleLoaded()
{
    return FALSE;
}

COLORREF GetStyleColor(LPCTSTR, LPCTSTR)
{
    return (COLORREF)-1;
}

BOOL DrawStyleImage(CDC*, LPCTSTR, const CRect&, int, int, const CRect&, COLORREF)
{
    return FALSE;
}
} // namespace qkvtab
#endif
