#include "calendar/views/QKVCalendarTextSizeCache.h"

#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/views/QKVCalendarViewPart.h"

#include <cstring>

BOOL CQKVCalendarTextSizeCache::ReadContext(HDC hDC, HFONT hFont, UINT nGeneration, SContext& context)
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

CSize CQKVCalendarTextSizeCache::GetTextExtent(CDC* pDC, CQKVCalendarViewPart* pPart, const CString& strText,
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
            return CQKVCalendarViewPart::GetTextExtentInFont(pDC, pFont, strText);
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
    m_strKey.assign((LPCTSTR)strText, strText.GetLength());
    auto it = m_sizes.find(m_strKey);
    if (it != m_sizes.end())
        return it->second;
    // The font may be selected already: the month and week days select it once for all their events.
    CSize sz = CQKVCalendarViewPart::GetTextExtentInFont(pDC, pFont, strText);
    if (m_sizes.size() >= m_nMaxSizes)
        m_sizes.clear();
    m_sizes.emplace(m_strKey, sz);
    return sz;
}

CSize CQKVCalendarTextSizeCache::GetEventTextExtent(CDC* pDC, CQKVCalendarPaintManager* pPaintManager,
                                                   const CString& strText)
{
    if (!pPaintManager || !pPaintManager->m_pDayViewEventPart)
        return CSize(0, 0);
    return GetTextExtent(pDC, pPaintManager->m_pDayViewEventPart, strText, m_nPass,
                         pPaintManager->GetMetricsGeneration());
}

CQKVCalendarTextSizeCache::CPass::CPass(CQKVCalendarTextSizeCache& cache) : m_cache(cache), m_nOuter(cache.m_nPass)
{
    static UINT s_nLastPass = 0;
    if (++s_nLastPass == 0)
        ++s_nLastPass;
    m_cache.m_nPass = s_nLastPass;
}

void CQKVCalendarTextSizeCache::RemoveAll()
{
    m_sizes.clear();
    m_bContext = FALSE;
    m_nCheckedPass = 0;
}
