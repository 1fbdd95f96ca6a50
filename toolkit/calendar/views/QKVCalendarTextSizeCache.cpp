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

BOOL CQKVCalendarTextSizeCache::IsContextOf(HDC hDC, HFONT hFont, UINT nPass, UINT nGeneration)
{
    if (nPass && nPass == m_nCheckedPass && hDC == m_hCheckedDC && hFont == m_hCheckedFont &&
        nGeneration == m_context.nGeneration)
        return TRUE;
    m_nCheckedPass = 0;
    SContext context;
    if (!ReadContext(hDC, hFont, nGeneration, context))
        return FALSE;
    if (!m_bContext || memcmp(&context, &m_context, sizeof(context)) != 0)
    {
        m_sizes.clear();
        DropLater();
        memcpy(&m_context, &context, sizeof(context));   // the padding too: contexts are compared bytewise
        m_bContext = TRUE;
        // Numbered over every cache: a view event keeps a size with the number it was measured under.
        static UINT s_nLastContext = 0;
        if (++s_nLastContext == 0)
            ++s_nLastContext;
        m_nContextNumber = s_nLastContext;
    }
    m_nCheckedPass = nPass;
    m_hCheckedDC = hDC;
    m_hCheckedFont = hFont;
    return TRUE;
}

CSize CQKVCalendarTextSizeCache::GetTextExtent(CDC* pDC, CQKVCalendarViewPart* pPart, const CString& strText,
                                                      UINT nPass, UINT nGeneration)
{
    if (!pDC || !pPart)
        return CSize(0, 0);
    CFont* pFont = pPart->GetTextFont();
    HFONT hFont = pFont ? (HFONT)pFont->GetSafeHandle() : NULL;
    if (!IsContextOf(pDC->m_hAttribDC, hFont, nPass, nGeneration))
        return CQKVCalendarViewPart::GetTextExtentInFont(pDC, pFont, strText);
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

UINT CQKVCalendarTextSizeCache::GetEventTextContext(CDC* pDC, CQKVCalendarPaintManager* pPaintManager)
{
    return IsEventContextOf(pDC, pPaintManager) ? m_nContextNumber : 0;
}

BOOL CQKVCalendarTextSizeCache::IsEventContextOf(CDC* pDC, CQKVCalendarPaintManager* pPaintManager)
{
    if (!pDC || !pPaintManager || !pPaintManager->m_pDayViewEventPart)
        return FALSE;
    CFont* pFont = pPaintManager->m_pDayViewEventPart->GetTextFont();
    HFONT hFont = pFont ? (HFONT)pFont->GetSafeHandle() : NULL;
    return IsContextOf(pDC->m_hAttribDC, hFont, m_nPass, pPaintManager->GetMetricsGeneration());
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
    DropLater();
    m_bContext = FALSE;
    m_nCheckedPass = 0;
}

// ------------------------------------------------------------------------------------------------
// Measures after the layout

CQKVCalendarTextSizeCache::CLater* CQKVCalendarTextSizeCache::GetLater(CDC* pDC, CQKVCalendarPaintManager* pPaintManager)
{
    // Only a pass vouches that the DC keeps its state until the layout is done.
    if (!m_nPass || !IsEventContextOf(pDC, pPaintManager))
        return NULL;
    if (!m_bLaterTried)
    {
        m_bLaterTried = TRUE;
        m_pLater = MakeLater();
    }
    if (m_pLater)
        m_pLater->AddRef();
    return m_pLater;
}

CQKVCalendarTextSizeCache::CLater* CQKVCalendarTextSizeCache::MakeLater() const
{
    // A window DC measures as a DC compatible with the screen does, a memory DC as one on a bitmap of
    // its depth.
    CLater* pLater = new CLater();
    HDC hScreen = ::GetDC(NULL);
    pLater->m_hDC = hScreen ? ::CreateCompatibleDC(hScreen) : NULL;
    if (pLater->m_hDC && m_context.dwObjectType == OBJ_MEMDC && m_context.nBitmapBits > 1)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = bmi.bmiHeader.biHeight = 1;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = (WORD)m_context.nBitmapBits;
        bmi.bmiHeader.biCompression = BI_RGB;
        void* pBits = NULL;
        pLater->m_hBitmap = ::CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    }
    else if (pLater->m_hDC && m_context.dwObjectType != OBJ_MEMDC)
        pLater->m_hBitmap = ::CreateCompatibleBitmap(hScreen, 1, 1);
    if (hScreen)
        ::ReleaseDC(NULL, hScreen);
    if (pLater->m_hDC && pLater->m_hBitmap)
        pLater->m_hOldBitmap = (HBITMAP)::SelectObject(pLater->m_hDC, pLater->m_hBitmap);
    pLater->m_hFont = pLater->m_hDC ? ::CreateFontIndirect(&m_context.lf) : NULL;
    if (pLater->m_hFont)
    {
        pLater->m_hOldFont = (HFONT)::SelectObject(pLater->m_hDC, pLater->m_hFont);
        ::SetTextCharacterExtra(pLater->m_hDC, m_context.nCharExtra);
    }
    // Only a DC that reads as the layout's measures as it did.
    SContext context;
    BOOL bSame = pLater->m_hFont && ReadContext(pLater->m_hDC, pLater->m_hFont, m_context.nGeneration, context) &&
                 memcmp(&context.lf, &m_context.lf, sizeof(LOGFONT)) == 0 &&
                 context.nTechnology == m_context.nTechnology && context.nLogPixelsX == m_context.nLogPixelsX &&
                 context.nLogPixelsY == m_context.nLogPixelsY && context.nCharExtra == m_context.nCharExtra &&
                 (m_context.dwObjectType != OBJ_MEMDC || context.nBitmapBits == m_context.nBitmapBits);
    if (!bSame)
    {
        pLater->Release();
        return NULL;
    }
    return pLater;
}

void CQKVCalendarTextSizeCache::DropLater()
{
    if (m_pLater)
        m_pLater->Release();
    m_pLater = NULL;
    m_bLaterTried = FALSE;
}

CQKVCalendarTextSizeCache::CLater::~CLater()
{
    if (m_hOldFont)
        ::SelectObject(m_hDC, m_hOldFont);
    if (m_hOldBitmap)
        ::SelectObject(m_hDC, m_hOldBitmap);
    if (m_hFont)
        ::DeleteObject(m_hFont);
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    if (m_hDC)
        ::DeleteDC(m_hDC);
}

void CQKVCalendarTextSizeCache::CLater::Release()
{
    if (--m_nRefs == 0)
        delete this;
}

CSize CQKVCalendarTextSizeCache::CLater::GetTextExtent(const CString& strText)
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32(m_hDC, strText, strText.GetLength(), &size);
    return CSize(size.cx, size.cy);
}
