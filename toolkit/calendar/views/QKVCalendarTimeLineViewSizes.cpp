/*
 * Measures timeline bars through the paint manager's part and remembers each size under the bar's
 * subject. BeginLayout must come before the CalcEventSize calls of a layout: it records what the
 * measure depends on, decides whether sizes may be kept and empties the map when that changed.
 * CalcEventSize then answers from the map or asks the part. The generation number tells holders of
 * sizes kept elsewhere whether theirs still hold.
 */
#include "calendar/views/QKVCalendarTimeLineViewSizes.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/views/QKVCalendarTimeLineViewGroup.h"
#include "common/QKVOffice2007Image.h"

namespace
{
CQKVCalendarPaintManager::CTimeLineViewPart* BarPart(CQKVCalendarTimeLineView* pView)
{
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager ? pPaintManager->m_pTimeLineViewPart : NULL;
}
} // namespace

bool CQKVCalendarTimeLineViewSizes::CONTEXT::operator==(const CONTEXT& other) const
{
    return pPart == other.pPart && pPartType == other.pPartType && hFont == other.hFont && szImage == other.szImage &&
           nMaxText == other.nMaxText && nDpiX == other.nDpiX && nDpiY == other.nDpiY && nMapMode == other.nMapMode &&
           bPrinting == other.bPrinting;
}

CQKVCalendarTimeLineViewSizes::CQKVCalendarTimeLineViewSizes() : m_context(), m_bKeep(FALSE), m_nMeasured(0), m_nGeneration(0) {}

// The map is also emptied when it outgrows the layout: with 1000 events the limit is 2 * 1000 +
// 4096 = 6096 subjects. That does not move the generation on, since the sizes dropped there were
// still right.
void CQKVCalendarTimeLineViewSizes::BeginLayout(CDC* pDC, CQKVCalendarTimeLineView* pView, int nEvents)
{
    CQKVCalendarPaintManager::CTimeLineViewPart* pPart = BarPart(pView);
    HDC hAttrib = pDC ? pDC->m_hAttribDC : NULL;
    // Stays all zero without a part or a device context, which makes m_bKeep FALSE below.
    CONTEXT context = {};
    if (pPart && hAttrib)
    {
        context.pPart = pPart;
        context.pPartType = &typeid(*pPart);
        CFont* pFont = pPart->GetTextFont();
        context.hFont = pFont ? pFont->GetSafeHandle() : NULL;
        context.szImage = pPart->GetEventImage() ? pPart->GetEventImage()->GetExtent() : CSize(0, 0);
        context.nMaxText = pView->GetMaxEventTextWidth(pView->GetTimeScaleID());
        context.nDpiX = ::GetDeviceCaps(hAttrib, LOGPIXELSX);
        context.nDpiY = ::GetDeviceCaps(hAttrib, LOGPIXELSY);
        context.nMapMode = ::GetMapMode(hAttrib);
        context.bPrinting = pDC->IsPrinting();
    }
    // The typeid test is exact: a class derived from the classic part fails it, and its bars are
    // measured anew each time.
    m_bKeep = context.pPart && context.hFont && *context.pPartType == typeid(CQKVCalendarPaintManager::CTimeLineViewPart);
    if (!m_bKeep || !(context == m_context))
    {
        m_mapSizes.clear();
        m_nGeneration++;
    }
    // Subjects scrolled far away are not kept for ever.
    if ((int)m_mapSizes.size() > 2 * nEvents + 4096)
        m_mapSizes.clear();
    m_context = context;
    // Subjects the program hands out may differ at every layout, though the sizes of texts do not.
    CQKVCalendarControl* pControl = pView ? pView->GetCalendarControl() : NULL;
    if (pControl && (pControl->GetAskItemTextFlags() & qkvCalendarItemTextSubject))
        m_nGeneration++;
}

CSize CQKVCalendarTimeLineViewSizes::CalcEventSize(CDC* pDC, CQKVCalendarTimeLineViewEvent* pViewEvent)
{
    CQKVCalendarPaintManager::CTimeLineViewPart* pPart = pViewEvent ? BarPart(pViewEvent->GetTimeLineView()) : NULL;
    if (!pPart)
        return CSize(0, 0);
    // The part is checked again here, as the bar's view may use another part than the one
    // BeginLayout saw.
    if (!m_bKeep || pPart != m_context.pPart)
    {
        m_nMeasured++;
        return pPart->CalcEventSize(pDC, pViewEvent);
    }
    CString strSubject = pViewEvent->GetItemTextSubject();
    auto it = m_mapSizes.find(strSubject);
    if (it != m_mapSizes.end())
        return it->second;
    m_nMeasured++;
    CSize sz = pPart->CalcEventSize(pDC, pViewEvent);
    m_mapSizes.emplace(strSubject, sz);
    return sz;
}
