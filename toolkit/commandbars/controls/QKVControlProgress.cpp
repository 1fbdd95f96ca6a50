/*
 * Holds a range and a position for a progress bar and shows them as a command bar control. Changes
 * pass through SetRange and SetPos, which ask for a repaint only on a real change; painting is
 * left to the progress paint manager.
 */
#include "commandbars/controls/QKVControlProgress.h"

#include <framework/Archive.h>

#include "common/QKVPropExchange.h"
#include "commandbars/themes/QKVPaintManager.h"

IMPLEMENT_SERIAL(CQKVControlProgress, CQKVControl, QKV_CONTROL_SCHEMA)

void CQKVProgressBase::SetRange(int nLower, int nUpper)
{
    if (nLower == m_nLower && nUpper == m_nUpper)
        return;
    m_nLower = nLower;
    m_nUpper = nUpper;
    RedrawProgress();
}

void CQKVProgressBase::SetPos(int nPos)
{
    // With a range of 0 to 100 a position of 130 becomes 100, and if it was 100 already nothing is
    // repainted.
    if (nPos < m_nLower)
        nPos = m_nLower;
    if (nPos > m_nUpper)
        nPos = m_nUpper;
    if (nPos == m_nPos)
        return;
    m_nPos = nPos;
    RedrawProgress();
}

CQKVControlProgress::CQKVControlProgress()
{
    m_nWidth = 100;
}

void CQKVControlProgress::GetProgressRect(RECT* pRect)
{
    *pRect = m_rcControl;
}

void CQKVControlProgress::RedrawProgress()
{
    RedrawParent(FALSE);
}

CQKVProgressPaintManager* CQKVControlProgress::GetProgressPaintManager() const
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    return pPaintManager ? pPaintManager->GetProgressPaintManager() : NULL;
}

CSize CQKVControlProgress::GetSize(CDC* pDC)
{
    (void)pDC;
    int nHeight = m_nHeight;
    CQKVProgressPaintManager* pPaintManager = GetProgressPaintManager();
    // A height of 0 or less means none was set.
    if (nHeight <= 0 && pPaintManager)
        nHeight = pPaintManager->m_cyProgress;
    return CSize(m_nWidth, nHeight);
}

void CQKVControlProgress::Draw(CDC* pDC)
{
    CQKVProgressPaintManager* pPaintManager = GetProgressPaintManager();
    if (pPaintManager)
        pPaintManager->DrawProgress(pDC, this);
}

void CQKVControlProgress::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControl::DoPropExchange(pPX);
    // The defaults match the values a new progress bar starts with.
    QKVExchangeLong(pPX, _T("Min"), m_nLower, 0);
    QKVExchangeLong(pPX, _T("Max"), m_nUpper, 100);
    QKVExchangeLong(pPX, _T("Pos"), m_nPos, 0);
}

void CQKVControlProgress::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControl::Copy(pControl, bRecursive);
    CQKVControlProgress* pProgress = dynamic_cast<CQKVControlProgress*>(pControl);
    if (!pProgress || pProgress == this)
        return;
    // The range must come first because SetPos clamps into it: copying position 300 of 0 to 500
    // into a new bar would otherwise stop at 100.
    SetRange(pProgress->m_nLower, pProgress->m_nUpper);
    SetPos(pProgress->m_nPos);
}
