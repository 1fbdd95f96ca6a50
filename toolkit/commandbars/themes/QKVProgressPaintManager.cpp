#include "commandbars/themes/QKVProgressPaintManager.h"

#include <framework/Gdi.h>

#include "commandbars/controls/QKVControlProgress.h"
#include "commandbars/themes/QKVPaintManager.h"

#include <vssym32.h>

#include <algorithm>

CQKVProgressPaintManager::CQKVProgressPaintManager(CQKVPaintManager* pPaintManager)
    : m_cyProgress(16), m_cxChunk(0), m_pPaintManager(pPaintManager)
{
}

CQKVProgressPaintManager::~CQKVProgressPaintManager()
{
    m_themeProgress.CloseThemeData();
}

void CQKVProgressPaintManager::RefreshMetrics()
{
    m_themeProgress.CloseThemeData();
    m_themeProgress.OpenThemeData(NULL, L"PROGRESS");
}

int CQKVProgressPaintManager::GetFilledWidth(int nInnerWidth, int nLower, int nUpper, int nPos)
{
    // Equal bounds, or a position left outside a range narrowed after it was set, must neither leave the bar
    // nor go below nothing.
    if (nInnerWidth <= 0 || nUpper == nLower)
        return 0;
    int cx = ::MulDiv(nInnerWidth, nPos - nLower, nUpper - nLower);
    return std::max(0, std::min(cx, nInnerWidth));
}

// Draws a progress bar: with the system's visual style as chunks of the style's size and spacing, the last
// one cut at the end; in the classic looks, or without a style, as a flat frame filled in the highlight
// colour.
void CQKVProgressPaintManager::DrawProgress(CDC* pDC, CQKVProgressBase* pProgress)
{
    CRect rc;
    pProgress->GetProgressRect(&rc);
    int nLower, nUpper;
    pProgress->GetRange(nLower, nUpper);
    int nTheme = m_pPaintManager ? m_pPaintManager->GetCurrentTheme() : 0;
    BOOL bThemed = nTheme != 0 && nTheme != 1 && m_themeProgress.IsAppThemed();

    CRect rcInner(rc);
    if (bThemed)
        rcInner.DeflateRect(4, 3);
    else
        rcInner.DeflateRect(2, 2);
    int cxFilled = GetFilledWidth(rcInner.Width(), nLower, nUpper, pProgress->GetPos());

    if (!bThemed)
    {
        pDC->FillSolidRect(rc, ::GetSysColor(COLOR_BTNFACE));
        COLORREF clrFrame = ::GetSysColor(COLOR_BTNSHADOW);
        pDC->Draw3dRect(rc, clrFrame, clrFrame);
        if (rcInner.Width() >= 2 && cxFilled > 0)
            pDC->FillSolidRect(rcInner.left, rcInner.top, cxFilled, rcInner.Height(), ::GetSysColor(COLOR_HIGHLIGHT));
        return;
    }

    HDC hDC = pDC->GetSafeHdc();
    m_themeProgress.DrawThemeBackground(hDC, PP_BAR, 0, rc, NULL);
    int cxChunk = rcInner.Height() * 2 / 3, cxSpace = 2;
    int nValue;
    if (SUCCEEDED(m_themeProgress.GetThemeInt(0, 0, TMT_PROGRESSCHUNKSIZE, &nValue)))
        cxChunk = nValue;
    if (SUCCEEDED(m_themeProgress.GetThemeInt(0, 0, TMT_PROGRESSSPACESIZE, &nValue)))
        cxSpace = nValue;
    if (cxChunk <= 0)
        cxChunk = 1;
    int nStep = cxChunk + cxSpace;
    int nChunks = nStep > 0 ? (cxFilled + nStep - 1) / nStep : 0;
    int x = rcInner.left;
    for (int i = 0; i < nChunks && x < rcInner.right; i++, x += nStep)
    {
        CRect rcChunk(x, rcInner.top, x + cxChunk, rcInner.bottom);
        BOOL bLast = rcChunk.right >= rcInner.right;
        if (bLast)
            rcChunk.right = rcInner.right - 1;
        if (rcChunk.right > rcChunk.left)
            m_themeProgress.DrawThemeBackground(hDC, PP_CHUNK, 0, rcChunk, NULL);
        if (bLast)
            break;
    }
}
