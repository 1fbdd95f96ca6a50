#include "calendar/views/QKVCalendarDayViewTextSizeCache.h"

#include "calendar/views/QKVCalendarViewPart.h"

#include <cstring>

namespace
{
// A few weeks' worth of pieces; more are texts no longer shown.
const size_t MAX_SIZES = 4096;
} // namespace

BOOL CQKVCalendarDayViewTextSizeCache::ReadContext(HDC hDC, HFONT hFont, UINT nGeneration, SContext& context)
{
    memset(&context, 0, sizeof(context));
    if (!hDC || !hFont || ::GetObject(hFont, sizeof(LOGFONT), &context.lf) != sizeof(LOGFONT))
        return FALSE;
    // A printer's fonts are its own; a scaled mapping or a world transform changes every size.
    context.nTechnology = ::GetDeviceCaps(hDC, TECHNOLOGY);
    if (context.nTechnology != DT_RASDISPLAY || ::GetMapMode(hDC) != MM_TEXT || ::GetGraphicsMode(hDC) != GM_COMPATIBLE)
        return FALSE;
    // A window DC has the screen's depth for good (asking a window DC for it is slow: it asks the
    // display server), a memory DC its bitmap's.
    context.dwObjectType = ::GetObjectType(hDC);
    context.nLogPixelsX = ::GetDeviceCaps(hDC, LOGPIXELSX);
    context.nLogPixelsY = ::GetDeviceCaps(hDC, LOGPIXELSY);
    context.nCharExtra = ::GetTextCharacterExtra(hDC);
    // Text on a bitmap of few colours is not smoothed, and its glyphs may be hinted to other widths.
    if (context.dwObjectType == OBJ_MEMDC)
    {
        BITMAP bm = {};
        if (::GetObject(::GetCurrentObject(hDC, OBJ_BITMAP), sizeof(bm), &bm))
            context.nBitmapBits = bm.bmBitsPixel;
    }
    context.nGeneration = nGeneration;
    return TRUE;
}

CSize CQKVCalendarDayViewTextSizeCache::GetTextExtent(CDC* pDC, CQKVCalendarViewPart* pPart, const CString& strText,
                                                      UINT nPass, UINT nGeneration)
{
    if (!pDC || !pPart)
        return CSize(0, 0);
    CFont* pFont = pPart->GetTextFont();
    HFONT hFont = pFont ? (HFONT)pFont->GetSafeHandle() : NULL;
    HDC hDC = pDC->m_hAttribDC;
    if (!(nPass && nPass == m_nCheckedPass && hDC == m_hCheckedDC && hFont == m_hCheckedFont &&
          nGeneration == m_context.nGeneration))
    {
        m_nCheckedPass = 0;
        SContext context;
        if (!ReadContext(hDC, hFont, nGeneration, context))
            return pPart->GetTextExtent(pDC, strText);
        if (!m_bContext || memcmp(&context, &m_context, sizeof(context)) != 0)
        {
            m_sizes.clear();
            memcpy(&m_context, &context, sizeof(context));   // the padding too: contexts are compared bytewise
            m_bContext = TRUE;
        }
        m_nCheckedPass = nPass;
        m_hCheckedDC = hDC;
        m_hCheckedFont = hFont;
    }
    std::basic_string<TCHAR> strKey((LPCTSTR)strText, strText.GetLength());
    auto it = m_sizes.find(strKey);
    if (it != m_sizes.end())
        return it->second;
    CSize sz = pPart->GetTextExtent(pDC, strText);
    if (m_sizes.size() >= MAX_SIZES)
        m_sizes.clear();
    m_sizes.emplace(std::move(strKey), sz);
    return sz;
}

void CQKVCalendarDayViewTextSizeCache::RemoveAll()
{
    m_sizes.clear();
    m_bContext = FALSE;
    m_nCheckedPass = 0;
}
