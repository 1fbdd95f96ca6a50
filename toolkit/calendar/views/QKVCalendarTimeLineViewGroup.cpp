#include "calendar/views/QKVCalendarTimeLineViewGroup.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "common/QKVDCGuards.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
const int ROW_HEIGHT = 26;
const double MAX_PIXELS = 1e9;

// Pixels from the start date, cut towards zero and kept within what a coordinate can hold.
int PixelsOf(double dDays, double dDaysPerPixel)
{
    double x = std::trunc(dDays / dDaysPerPixel);
    return (int)std::max(-MAX_PIXELS, std::min(MAX_PIXELS, x));
}

// Row numbers below CAPACITY, the lowest found in three steps: a bit per row, a bit per word of
// those that holds any, and a word of bits for those.
class CFreeRows
{
public:
    static const int CAPACITY = 64 * 64 * 64;

    CFreeRows() : m_arRows(CAPACITY / 64, 0), m_arWords(CAPACITY / 64 / 64, 0), m_nGroups(0) {}
    void Add(int nRow)
    {
        m_arRows[(size_t)(nRow >> 6)] |= 1ull << (nRow & 63);
        m_arWords[(size_t)(nRow >> 12)] |= 1ull << ((nRow >> 6) & 63);
        m_nGroups |= 1ull << (nRow >> 12);
    }
    // Takes the lowest row out; -1 when there is none.
    int TakeLowest()
    {
        if (!m_nGroups)
            return -1;
        int nGroup = __builtin_ctzll(m_nGroups);
        int nWord = nGroup * 64 + __builtin_ctzll(m_arWords[(size_t)nGroup]);
        unsigned long long& nBits = m_arRows[(size_t)nWord];
        int nRow = nWord * 64 + __builtin_ctzll(nBits);
        nBits &= nBits - 1;
        if (!nBits)
        {
            m_arWords[(size_t)nGroup] &= ~(1ull << (nWord & 63));
            if (!m_arWords[(size_t)nGroup])
                m_nGroups &= ~(1ull << nGroup);
        }
        return nRow;
    }

private:
    std::vector<unsigned long long> m_arRows, m_arWords;
    unsigned long long m_nGroups;
};
} // namespace

// ------------------------------------------------------------------------------------------------
// Event

CQKVCalendarTimeLineViewEvent::CQKVCalendarTimeLineViewEvent(CQKVCalendarEvent* pEvent,
                                                             CQKVCalendarTimeLineViewGroup* pGroup)
    : CQKVCalendarViewEvent(pEvent), m_pTimeLineGroup(pGroup), m_nTimeLength(0)
{
}

CQKVCalendarViewGroup* CQKVCalendarTimeLineViewEvent::GetViewGroup_()
{
    return m_pTimeLineGroup;
}

CQKVCalendarTimeLineView* CQKVCalendarTimeLineViewEvent::GetTimeLineView() const
{
    return m_pTimeLineGroup ? m_pTimeLineGroup->GetTimeLineView() : NULL;
}

CQKVCalendarPaintManager::CTimeLineViewPart* CQKVCalendarTimeLineViewEvent::GetTimeLinePart()
{
    CQKVCalendarTimeLineView* pView = GetTimeLineView();
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager ? pPaintManager->m_pTimeLineViewPart : NULL;
}

BOOL CQKVCalendarTimeLineViewEvent::IsSelected()
{
    CQKVCalendarTimeLineView* pView = GetTimeLineView();
    CQKVCalendarViewEvents* pSelected = pView ? pView->GetSelectedViewEvents() : NULL;
    return pSelected && m_pEvent && pSelected->Find(m_pEvent) >= 0;
}

void CQKVCalendarTimeLineViewEvent::AdjustLayout(CDC* pDC, const CRect& /*rcEventMax*/, int /*nEventPlaceNumber*/)
{
    if (!GetTimeLineView() || !m_pEvent)
        return;
    CQKVCalendarPaintManager::CTimeLineViewPart* pPart = GetTimeLinePart();
    AdjustLayout(pPart ? pPart->CalcEventSize(pDC, this) : CSize(0, 0));
}

void CQKVCalendarTimeLineViewEvent::AdjustLayout(const CSize& szText)
{
    CQKVCalendarTimeLineView* pView = GetTimeLineView();
    if (!pView || !m_pEvent)
        return;
    CRect rcView = pView->GetViewRect();
    CRect rcGroup = m_pTimeLineGroup->GetRect();
    CRect rc(rcView.left, rcGroup.top + 2, rcGroup.right, rcGroup.bottom);
    m_nEventPlaceNumber = m_nEventTimelinePlaceNumber = 0;
    m_nTimeLength = 0;

    // A scale without a length (no count, an unknown unit) places nothing: the bar stays collapsed.
    CQKVCalendarTLV_TimeScaleParams* pParams = pView->GetTimeScale() ? pView->GetTimeScale()->GetTimeScaleParams() : NULL;
    COleDateTimeSpan spPerPixel = pParams ? pParams->GetTimePerPixel() : COleDateTimeSpan(0.0);
    double dPerPixel = (double)spPerPixel;
    if (spPerPixel.GetStatus() != COleDateTimeSpan::valid || dPerPixel <= 0)
    {
        m_rcEvent = m_rcEventMax = m_rcText = CRect(rc.left, rc.top, rc.left, rc.top);
        return;
    }
    COleDateTime dtStart = pView->GetStartViewDate();
    int x1 = PixelsOf((double)(m_pEvent->GetStartTime() - dtStart), dPerPixel);
    int x2 = PixelsOf((double)(m_pEvent->GetEndTime() - dtStart), dPerPixel);

    rc.left = rcView.left + x1;
    rc.right = rcView.left + x2;
    m_nTimeLength = std::max(0, (int)(rc.right - rc.left));
    rc.right = std::max(rc.right + 2, rc.left + szText.cx);
    rc.bottom = rc.top + szText.cy;
    m_rcEvent = m_rcEventMax = m_rcText = rc;
}

void CQKVCalendarTimeLineViewEvent::PlaceInRow(int nViewLeft, int nGroupTop, const COleDateTime& dtStart,
                                               double dDaysPerPixel, const CSize& szText, int nRow, int nRowHeight)
{
    int x1 = PixelsOf((double)(m_pEvent->GetStartTime() - dtStart), dDaysPerPixel);
    int x2 = PixelsOf((double)(m_pEvent->GetEndTime() - dtStart), dDaysPerPixel);
    CRect rc(nViewLeft + x1, nGroupTop + nRowHeight * nRow + 2, 0, 0);
    rc.right = nViewLeft + x2;
    m_nTimeLength = std::max(0, (int)(rc.right - rc.left));
    rc.right = std::max(rc.right + 2, rc.left + szText.cx);
    rc.bottom = rc.top + nRowHeight;
    m_rcEvent = m_rcEventMax = m_rcText = rc;
    m_nEventPlaceNumber = 0;
    m_nEventTimelinePlaceNumber = nRow;
}

void CQKVCalendarTimeLineViewEvent::GetPlaceFrom(const COleDateTime& dtFrom, double dDaysPerPixel, const CSize& szText,
                                                 int& nLeft, int& nRight) const
{
    GetPlaceFrom(m_pEvent->GetStartTime(), m_pEvent->GetEndTime(), dtFrom, dDaysPerPixel, szText, nLeft, nRight);
}

void CQKVCalendarTimeLineViewEvent::GetPlaceFrom(const COleDateTime& dtStart, const COleDateTime& dtEnd,
                                                 const COleDateTime& dtFrom, double dDaysPerPixel, const CSize& szText,
                                                 int& nLeft, int& nRight)
{
    nLeft = PixelsOf((double)(dtStart - dtFrom), dDaysPerPixel);
    nRight = PixelsOf((double)(dtEnd - dtFrom), dDaysPerPixel);
    nRight = std::max(nRight + 2, nLeft + (int)szText.cx);
}

void CQKVCalendarTimeLineViewEvent::Recycle(CQKVCalendarEvent* pEvent, CQKVCalendarTimeLineViewGroup* pGroup)
{
    CQKVCalendarViewEvent::Recycle(pEvent);
    m_pTimeLineGroup = pGroup;
    m_nTimeLength = 0;
    m_nPlacedStamp = 0;
}

void CQKVCalendarTimeLineViewEvent::SetEventPlaceNumber(int nRow)
{
    int nTop = m_pTimeLineGroup ? m_pTimeLineGroup->GetRect().top : 0;
    int nRowHeight = m_pTimeLineGroup ? m_pTimeLineGroup->GetRowHeight() : ROW_HEIGHT;
    m_rcEvent.top = nTop + nRowHeight * nRow + 2;
    m_rcEvent.bottom = m_rcEvent.top + nRowHeight;
    m_rcEventMax.top = m_rcText.top = m_rcEvent.top;
    m_rcEventMax.bottom = m_rcText.bottom = m_rcEvent.bottom;
    m_nEventTimelinePlaceNumber = nRow;
}

// ------------------------------------------------------------------------------------------------
// Group

void CQKVCalendarTimeLineViewEvents::DetachAll(std::vector<CQKVCalendarTimeLineViewEvent*>& arOut)
{
    INT_PTR n = m_arElements.GetSize();
    arOut.resize((size_t)n);
    TPtr* pElements = m_arElements.GetData();
    for (INT_PTR i = 0; i < n; i++)
        arOut[(size_t)i] = pElements[i].Detach();
}

CQKVCalendarTimeLineViewGroup::CQKVCalendarTimeLineViewGroup(CQKVCalendarTimeLineView* pView, int nGroup)
    : m_pView(pView), m_nGroup(nGroup), m_nRowHeight(ROW_HEIGHT)
{
}

CQKVCalendarTimeLineViewGroup::~CQKVCalendarTimeLineViewGroup()
{
    m_arEvents.RemoveAll();
}

CQKVCalendarControl* CQKVCalendarTimeLineViewGroup::GetCalendarControl()
{
    return m_pView ? m_pView->GetCalendarControl() : NULL;
}

CQKVCalendarTimeLineViewEvent* CQKVCalendarTimeLineViewGroup::GetViewEvent(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arEvents.GetCount())
        AfxThrowInvalidArgException();
    // Placing on demand finishes what the last layout left for later: the group stays as it was.
    return const_cast<CQKVCalendarTimeLineViewGroup*>(this)->Resolve(nIndex);
}

CQKVCalendarTimeLineViewEvent* CQKVCalendarTimeLineViewGroup::Resolve(int nIndex)
{
    CQKVCalendarTimeLineViewEvent* pViewEvent = m_arEvents.GetAt(nIndex);
    if (!pViewEvent || pViewEvent->m_nPlacedStamp == m_nPlaceStamp)
        return pViewEvent;
    // Held by somebody else since before the last populate: left to its holder.
    if (pViewEvent->m_nPlacedStamp < m_nRefreshStamp && !pViewEvent->IsRecyclable() && m_ptrSource &&
        nIndex < m_ptrSource->GetCount())
    {
        pViewEvent = new CQKVCalendarTimeLineViewEvent(m_ptrSource->GetAt(nIndex), this);
        m_arEvents.SetAt(nIndex, pViewEvent);
    }
    if (m_bPlaceOnDemand && m_ptrPlaces && nIndex < (int)m_ptrPlaces->arRows.size())
    {
        if (pViewEvent->PeekEvent())
            pViewEvent->PlaceInRow(m_nPlaceViewLeft, m_nPlaceTop, m_dtPlaceStart, m_dPlacePerPixel,
                                   m_ptrPlaces->arSizes[nIndex], m_ptrPlaces->arRows[nIndex], m_nRowHeight);
        pViewEvent->OnPostAdjustLayout();
    }
    pViewEvent->m_nPlacedStamp = m_nPlaceStamp;
    return pViewEvent;
}

void CQKVCalendarTimeLineViewGroup::ForEachViewEventAcross(
    int nLeft, int nRight, const std::function<BOOL(int, CQKVCalendarTimeLineViewEvent*)>& fn)
{
    int n = m_arEvents.GetCount();
    if (!m_bPlaceOnDemand || !m_ptrPlaces || (int)m_ptrPlaces->arRows.size() != n)
    {
        for (int i = 0; i < m_arEvents.GetCount(); i++)
            if (fn(i, Resolve(i)))
                return;
        return;
    }
    // A bar's edges from the view's start differ from those from the anchor, less the start's
    // shift, by a pixel's rounding either way.
    const double MARGIN = 3;
    double dFrom = nLeft - m_nPlaceViewLeft + m_dPlaceShift - MARGIN;
    double dTo = nRight - m_nPlaceViewLeft + m_dPlaceShift + MARGIN;
    // Held for the walk: what fn does may lay the group out again.
    std::shared_ptr<const CQKVCalendarTimeLineViewRows::PLACES> ptrPlaces = m_ptrPlaces;
    ptrPlaces->ForEachAcross(dFrom, dTo, [&](int i) -> bool {
        return i >= m_arEvents.GetCount() || ptrPlaces != m_ptrPlaces || fn(i, Resolve(i)) != FALSE;
    });
}

void CQKVCalendarTimeLineViewGroup::Populate(CQKVCalendarEvents* pEvents)
{
    Populate(pEvents, NULL);
}

void CQKVCalendarTimeLineViewGroup::Populate(CQKVCalendarEvents* pEvents, CQKVCalendarTimeLineViewGroup* pPrevious)
{
    // Each spare comes with a reference of its own, which the list takes over.
    std::vector<CQKVCalendarTimeLineViewEvent*> arSpare;
    for (int i = 0; pPrevious && pPrevious != this && i < pPrevious->m_arEvents.GetCount(); i++)
    {
        CQKVCalendarTimeLineViewEvent* pViewEvent = pPrevious->m_arEvents.GetAt(i);
        if (pViewEvent && pViewEvent->IsRecyclable())
        {
            pViewEvent->InternalAddRef();
            arSpare.push_back(pViewEvent);
        }
    }
    m_arEvents.RemoveAll();
    m_bPlacedFromRows = FALSE;
    m_bPlaceOnDemand = FALSE;
    m_ptrPlaces.reset();
    m_ptrCarriedFrom = NULL;
    m_arCarriedFrom.clear();
    m_ptrSource = CQKVCalendarEventsPtr(pEvents, TRUE);
    // Sized once: growing a list of thousands step by step copies it again and again.
    int n = pEvents ? pEvents->GetCount() : 0;
    m_arEvents.SetSize(n);
    for (int i = 0; i < n; i++)
    {
        CQKVCalendarTimeLineViewEvent* pViewEvent = NULL;
        if (!arSpare.empty())
        {
            pViewEvent = arSpare.back();
            arSpare.pop_back();
            pViewEvent->Recycle(pEvents->GetAt(i), this);
        }
        else
        {
            pViewEvent = new CQKVCalendarTimeLineViewEvent(pEvents->GetAt(i), this);
        }
        m_arEvents.SetAt(i, pViewEvent);
    }
    for (CQKVCalendarTimeLineViewEvent* pViewEvent : arSpare)
        pViewEvent->InternalRelease();
}

void CQKVCalendarTimeLineViewGroup::Populate(CQKVCalendarEvents* pEvents, const std::vector<int>& arFrom)
{
    int n = pEvents ? pEvents->GetCount() : 0;
    if (!pEvents || (int)arFrom.size() != n || !m_ptrSource)
    {
        Populate(pEvents, this);
        return;
    }
    // Each view event comes with the list's reference, which the new list takes over.
    std::vector<CQKVCalendarTimeLineViewEvent*>& arBefore = m_arDetached;
    m_arEvents.DetachAll(arBefore);
    int nBefore = (int)arBefore.size();
    std::vector<bool>& arStays = m_arStays;
    arStays.assign((size_t)nBefore, false);
    for (int nFrom : arFrom)
        if (nFrom >= 0 && nFrom < nBefore)
            arStays[(size_t)nFrom] = true;
    std::vector<CQKVCalendarTimeLineViewEvent*> arSpare;
    for (int i = 0; i < nBefore; i++)
    {
        CQKVCalendarTimeLineViewEvent* pViewEvent = arBefore[(size_t)i];
        if (!pViewEvent || arStays[(size_t)i])
            continue;
        if (pViewEvent->IsRecyclable())
            arSpare.push_back(pViewEvent);
        else
            pViewEvent->InternalRelease();
    }
    m_ptrCarriedFrom = m_ptrSource;
    m_arCarriedFrom.assign(arFrom.begin(), arFrom.end());
    m_ptrSource = CQKVCalendarEventsPtr(pEvents, TRUE);
    m_arEvents.SetSize(n);
    for (int i = 0; i < n; i++)
    {
        int nFrom = arFrom[(size_t)i];
        // The element at nFrom in the list before is the same event: its view event moves along.
        CQKVCalendarTimeLineViewEvent* pViewEvent = nFrom >= 0 && nFrom < nBefore ? arBefore[(size_t)nFrom] : NULL;
        if (!pViewEvent && !arSpare.empty())
        {
            pViewEvent = arSpare.back();
            arSpare.pop_back();
            pViewEvent->Recycle(pEvents->GetAt(i), this);
        }
        else if (!pViewEvent)
            pViewEvent = new CQKVCalendarTimeLineViewEvent(pEvents->GetAt(i), this);
        m_arEvents.SetAt(i, pViewEvent);
    }
    for (CQKVCalendarTimeLineViewEvent* pViewEvent : arSpare)
        pViewEvent->InternalRelease();
    m_bPlacedFromRows = FALSE;
    m_bPlaceOnDemand = FALSE;
    m_ptrPlaces.reset();
    // The view events that moved along are looked at again as they are next asked for, as after a
    // populate from the same list: those held by somebody else give way.
    m_nRefreshStamp = ++m_nPlaceStamp;
}

void CQKVCalendarTimeLineViewGroup::OnPostAdjustLayout()
{
    if (!m_bPlacedFromRows)
        CQKVCalendarViewGroup::OnPostAdjustLayout();
}

void CQKVCalendarTimeLineViewGroup::Repopulate()
{
    m_bPlacedFromRows = FALSE;
    // Every bar is looked at again as it is next asked for (a long timeline's bars are many).
    m_nRefreshStamp = ++m_nPlaceStamp;
}

// What the steps of one layout share: the options and sizes it works with, the key its rows are kept
// under, and each bar's size, edges and row as they are worked out.
struct CQKVCalendarTimeLineViewGroup::CLayoutPass
{
    int n;
    BOOL bCompact;
    CQKVCalendarTimeLineViewSizes* pSizes;
    COleDateTimeSpan spPerPixel;
    COleDateTime dtAnchor;
    BOOL bAnchored;
    CQKVCalendarTimeLineViewRows* pRows;
    CQKVCalendarTimeLineViewRows::KEY key;
    std::vector<CSize> arSizes;
    std::vector<int> arLeft, arRight, arRows;
    std::vector<DATE> arStart, arEnd;
    std::vector<bool> arMoved;
    BOOL bSorted;
};

// Lays out the group's bars in the timeline: every event first gets a row of its own, then, with compact
// events, each row takes the next events that start after the previous one ends, and the rows below
// close up. The events normally come sorted by start, which lets the packing use bisection and counts
// kept per index instead of the pairwise pass (a long timeline holds thousands of events); the
// pairwise pass stays for events out of order. The group's height follows its lowest row.
void CQKVCalendarTimeLineViewGroup::AdjustLayout(CDC* pDC, const CRect& rcGroup)
{
    m_rcGroup = rcGroup;
    // The events measure their subjects in the bar part's font: selected once for all of them.
    CQKVCalendarPaintManager* pPaintManager = m_pView ? m_pView->GetPaintManager() : NULL;
    CQKVFontDC fontDC(pDC, pPaintManager && pPaintManager->m_pTimeLineViewPart
                               ? pPaintManager->m_pTimeLineViewPart->GetTextFont() : NULL);
    CLayoutPass pass;
    BeginLayoutPass(pDC, pass);
    if (ReuseKeptRows(pass, rcGroup))
        return;
    BOOL bCarried = CarryKeptSizes(pDC, pass);
    if (!bCarried)
    {
        MeasureBars(pDC, rcGroup, pass);
        FindBarEdges(pass);
    }
    if (pass.bSorted)
    {
        if (!bCarried || !PackRowsFirstFit(pass))
            PackSortedRows(pass);
        if (KeepRows(pass, rcGroup))
            return;
        for (int i = 0; i < pass.n; i++)
            m_arEvents.GetAt(i)->SetEventPlaceNumber(pass.arRows[i]);
    }
    else
        PackRowsPairwise(pass);
    FinishBars(pass, rcGroup);
}

void CQKVCalendarTimeLineViewGroup::BeginLayoutPass(CDC* pDC, CLayoutPass& pass)
{
    int n = pass.n = m_arEvents.GetCount();
    CQKVCalendarControl* pControl = GetCalendarControl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    pass.bCompact = pOptions ? pOptions->m_bTimelineCompactEvents : TRUE;
    CQKVCalendarTimeLineViewSizes* pSizes = pass.pSizes = m_pView ? &m_pView->GetBarSizes() : NULL;
    if (pSizes)
        pSizes->BeginLayout(pDC, m_pView, n);

    // The rows are packed by the bars' places counted from the first day fetched, which a scroll
    // step keeps: the rows worked out for the same list, scale and sizes serve again.
    CQKVCalendarTLV_TimeScaleParams* pParams =
        m_pView && m_pView->GetTimeScale() ? m_pView->GetTimeScale()->GetTimeScaleParams() : NULL;
    pass.spPerPixel = pParams ? pParams->GetTimePerPixel() : COleDateTimeSpan(0.0);
    pass.dtAnchor = m_pView ? m_pView->GetFetchedFrom() : COleDateTime();
    pass.bAnchored = pSizes && pass.spPerPixel.GetStatus() == COleDateTimeSpan::valid &&
                     (double)pass.spPerPixel > 0 && pass.dtAnchor.GetStatus() == COleDateTime::valid;
    pass.pRows = pass.bAnchored && m_ptrSource && m_ptrSource->GetCount() == n ? &m_pView->GetBarRows() : NULL;
    pass.key = {m_ptrSource.GetInterface(FALSE), (DATE)pass.dtAnchor, (double)pass.spPerPixel,
                pSizes ? pSizes->GetGeneration() : 0, pass.bCompact};
    pass.bSorted = TRUE;
}

// Rows kept for the same key serve again; a layout with nothing else changed is not repeated at all.
BOOL CQKVCalendarTimeLineViewGroup::ReuseKeptRows(const CLayoutPass& pass, const CRect& rcGroup)
{
    if (!pass.pRows || !pass.pRows->Matches(pass.key))
        return FALSE;
    std::shared_ptr<const CQKVCalendarTimeLineViewRows::PLACES> ptrPlaces = pass.pRows->GetPlaces();
    m_nRowHeight = ptrPlaces->nRowHeight;
    int nViewLeft = m_pView->GetViewRect().left;
    COleDateTime dtStart = m_pView->GetStartViewDate();
    if (m_bPlacedFromRows && m_placedKey == pass.key && m_rcPlaced == rcGroup && m_nPlacedViewLeft == nViewLeft &&
        m_dtPlacedStart.GetStatus() == dtStart.GetStatus() && (DATE)m_dtPlacedStart == (DATE)dtStart)
    {
        m_rcGroup.bottom = m_nPlacedBottom;
        return TRUE;
    }
    PlaceFromRows(pass.key, std::move(ptrPlaces), rcGroup, pass.dtAnchor);
    return TRUE;
}

// After a populate from a list made from the one before: the sizes and times of the events that
// stayed come from the rows kept for that list, when they were worked out with the same measure and
// scale; only the new events are measured and read. The edges follow from the times as FindBarEdges
// finds them. FALSE leaves everything to the full measure.
BOOL CQKVCalendarTimeLineViewGroup::CarryKeptSizes(CDC* pDC, CLayoutPass& pass)
{
    CQKVCalendarEventsPtr ptrFrom = m_ptrCarriedFrom;
    m_ptrCarriedFrom = NULL;
    // Used once; its room serves the next step.
    struct CEmptyOnExit
    {
        std::vector<int>& ar;
        ~CEmptyOnExit() { ar.clear(); }
    } emptyOnExit{m_arCarriedFrom};
    const std::vector<int>& arFrom = m_arCarriedFrom;
    const int n = pass.n;
    if (!pass.pRows || !ptrFrom || (int)arFrom.size() != n)
        return FALSE;
    const CQKVCalendarTimeLineViewRows::KEY& kept = pass.pRows->GetKey();
    std::shared_ptr<const CQKVCalendarTimeLineViewRows::PLACES> ptrKept = pass.pRows->GetPlaces();
    if (!ptrKept || kept.pList != ptrFrom.GetInterface(FALSE) || !pass.pRows->Matches(kept) ||
        kept.dPerPixel != pass.key.dPerPixel || kept.nSizesGeneration != pass.key.nSizesGeneration ||
        kept.bCompact != pass.key.bCompact)
        return FALSE;
    const CQKVCalendarTimeLineViewRows::PLACES& before = *ptrKept;
    const int nBefore = (int)before.arSizes.size();
    if ((int)before.arStart.size() != nBefore || (int)before.arEnd.size() != nBefore)
        return FALSE;

    m_bPlacedFromRows = FALSE;
    m_bPlaceOnDemand = FALSE;
    m_ptrPlaces.reset();
    m_nRowHeight = ROW_HEIGHT;
    if (m_ptrSparePlaces)
    {
        pass.arSizes.swap(m_ptrSparePlaces->arSizes);
        pass.arStart.swap(m_ptrSparePlaces->arStart);
        pass.arEnd.swap(m_ptrSparePlaces->arEnd);
        pass.arLeft.swap(m_ptrSparePlaces->arLeft);
        pass.arRight.swap(m_ptrSparePlaces->arRight);
        pass.arRows.swap(m_ptrSparePlaces->arRows);
    }
    pass.arSizes.resize(n);
    pass.arStart.resize(n);
    pass.arEnd.resize(n);
    for (int i = 0; i < n; i++)
    {
        int nFrom = arFrom[(size_t)i];
        if (nFrom >= 0 && nFrom < nBefore)
        {
            pass.arSizes[i] = before.arSizes[nFrom];
            pass.arStart[i] = before.arStart[nFrom];
            pass.arEnd[i] = before.arEnd[nFrom];
        }
        else
        {
            CQKVCalendarTimeLineViewEvent* pViewEvent = Resolve(i);
            CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
            if (!pEvent)
                return FALSE;
            COleDateTime dtStart = pEvent->GetStartTime(), dtEnd = pEvent->GetEndTime();
            if (dtStart.GetStatus() != COleDateTime::valid || dtEnd.GetStatus() != COleDateTime::valid)
                return FALSE;
            pass.arSizes[i] = pass.pSizes->CalcEventSize(pDC, pViewEvent);
            pass.arStart[i] = (DATE)dtStart;
            pass.arEnd[i] = (DATE)dtEnd;
        }
        m_nRowHeight = std::max<int>(m_nRowHeight, pass.arSizes[i].cy);
    }
    pass.arLeft.resize(n);
    pass.arRight.resize(n);
    pass.arMoved.assign(n, false);
    for (int i = 0; i < n; i++)
    {
        CQKVCalendarTimeLineViewEvent::GetPlaceFrom(COleDateTime(pass.arStart[i]), COleDateTime(pass.arEnd[i]), pass.dtAnchor,
                                                    (double)pass.spPerPixel, pass.arSizes[i], pass.arLeft[i],
                                                    pass.arRight[i]);
        // Out of order (times before the calendar's zero day): the full measure packs them.
        if (i > 0 && pass.arLeft[i] < pass.arLeft[i - 1])
            return FALSE;
    }
    return TRUE;
}

// Every bar's size, and the row height that fits the tallest.
void CQKVCalendarTimeLineViewGroup::MeasureBars(CDC* pDC, const CRect& rcGroup, CLayoutPass& pass)
{
    const int n = pass.n;
    m_bPlacedFromRows = FALSE;
    // Every bar is laid out below: those held since the last populate give way first.
    m_bPlaceOnDemand = FALSE;
    m_ptrPlaces.reset();
    for (int i = 0; i < n; i++)
        Resolve(i);

    // Rows are 26 pixels, or as tall as the tallest bar where large fonts make the bars taller.
    m_nRowHeight = ROW_HEIGHT;
    pass.arSizes.assign(pass.pSizes ? n : 0, CSize());
    // Packed for keeping, a bar's edges come from its event and size, and a bar with an event is as
    // tall as its size: the bars are placed later, from the rows, unless they come out of order.
    for (int i = 0; i < n; i++)
    {
        CQKVCalendarTimeLineViewEvent* pViewEvent = m_arEvents.GetAt(i);
        if (pass.pRows && pViewEvent->PeekEvent())
        {
            pass.arSizes[i] = pass.pSizes->CalcEventSize(pDC, pViewEvent);
            m_nRowHeight = std::max<int>(m_nRowHeight, pass.arSizes[i].cy);
            continue;
        }
        if (pass.pSizes)
            pViewEvent->AdjustLayout(pass.arSizes[i] = pass.pSizes->CalcEventSize(pDC, pViewEvent));
        else
            pViewEvent->AdjustLayout(pDC, rcGroup, 0);
        m_nRowHeight = std::max<int>(m_nRowHeight, pViewEvent->GetEventRect().Height());
    }
}

// Each bar's left and right edges, and whether the lefts come in order.
void CQKVCalendarTimeLineViewGroup::FindBarEdges(CLayoutPass& pass)
{
    const int n = pass.n;
    pass.arLeft.assign(n, 0);
    pass.arRight.assign(n, 0);
    pass.arMoved.assign(n, false);
    // Kept with the rows, for a step that moves the anchor.
    BOOL bTimes = pass.pRows != NULL;
    pass.arStart.assign(bTimes ? n : 0, 0);
    pass.arEnd.assign(bTimes ? n : 0, 0);
    for (int i = 0; i < n; i++)
    {
        CQKVCalendarTimeLineViewEvent* pViewEvent = m_arEvents.GetAt(i);
        CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
        if (bTimes && pEvent)
        {
            COleDateTime dtStart = pEvent->GetStartTime(), dtEnd = pEvent->GetEndTime();
            bTimes = dtStart.GetStatus() == COleDateTime::valid && dtEnd.GetStatus() == COleDateTime::valid;
            pass.arStart[i] = (DATE)dtStart;
            pass.arEnd[i] = (DATE)dtEnd;
            if (!bTimes)
            {
                pass.arStart.clear();
                pass.arEnd.clear();
            }
        }
        if (pass.bAnchored && pEvent)
            pViewEvent->GetPlaceFrom(pass.dtAnchor, (double)pass.spPerPixel, pass.arSizes[i], pass.arLeft[i],
                                     pass.arRight[i]);
        else
        {
            pass.arLeft[i] = pViewEvent->GetEventRect().left;
            pass.arRight[i] = pViewEvent->GetEventRect().right;
        }
        pass.bSorted = pass.bSorted && (i == 0 || pass.arLeft[i] >= pass.arLeft[i - 1]);
    }
}

// Each row takes the first not yet placed event that starts strictly after its right edge, then
// the next one after that; the rows below close up. The events come sorted by start, so the lefts
// never decrease: the next candidate is found by bisection, and an event's row is its index less
// the events moved before it (the rows of a scanned event and its chain never change again).
void CQKVCalendarTimeLineViewGroup::PackSortedRows(CLayoutPass& pass)
{
    const int n = pass.n;
    const std::vector<int>& arLeft = pass.arLeft;
    std::vector<bool>& arMoved = pass.arMoved;
    std::vector<int> arRow(n, -1);
    std::vector<int> arNext(n + 1);   // the first not moved index at or after i (with path halving)
    for (int i = 0; i <= n; i++)
        arNext[i] = i;
    auto fnNextUnmoved = [&arNext](int i) {
        while (arNext[i] != i)
            i = arNext[i] = arNext[arNext[i]];
        return i;
    };
    std::vector<int> arFenwick(n + 1, 0);   // moved events counted by index
    auto fnMovedBefore = [&arFenwick](int i) {
        int nCount = 0;
        for (; i > 0; i -= i & -i)
            nCount += arFenwick[i];
        return nCount;
    };
    auto fnMove = [&](int i, int nRow) {
        arMoved[i] = true;
        arRow[i] = nRow;
        arNext[i] = i + 1;
        for (int k = i + 1; k <= n; k += k & -k)
            arFenwick[k]++;
    };
    for (int r = 0; r < n; r++)
    {
        if (arMoved[r])
            continue;
        int nRow = r - fnMovedBefore(r);
        int nRight = pass.arRight[r];
        for (;;)
        {
            int nFirst = (int)(std::upper_bound(arLeft.begin() + 1, arLeft.end(), nRight) - arLeft.begin());
            int s = fnNextUnmoved(std::min(nFirst, n));
            if (s >= n)
                break;
            if (pass.bCompact)
                fnMove(s, nRow);
            nRight = pass.arRight[s];
        }
    }
    pass.arRows.assign(n, 0);
    for (int i = 0; i < n; i++)
        pass.arRows[i] = arMoved[i] ? arRow[i] : i - fnMovedBefore(i);
}

// PackSortedRows's rows for bars none of which ends left of its start (FALSE otherwise): each bar
// takes the lowest row whose last bar ends before its left, which is the bar a row's chain takes
// next, and a bar no row takes starts a row of its own. Within a span of pixels not much wider than
// the list is long, the bars wait in buckets by their right edges until the lefts pass them and
// their rows come free into a set of bits (a walk in step with the lefts, over memory kept from one
// step to the next); wider, or with very many rows, the rows' right edges are kept in a tree of
// minimums.
BOOL CQKVCalendarTimeLineViewGroup::PackRowsFirstFit(CLayoutPass& pass)
{
    const int n = pass.n;
    pass.arRows.resize(n);
    int nMaxRight = INT_MIN;
    for (int i = 0; i < n; i++)
    {
        if (pass.arRight[i] < pass.arLeft[i])
            return FALSE;
        pass.arRows[i] = i;
        nMaxRight = std::max(nMaxRight, pass.arRight[i]);
    }
    if (!pass.bCompact || n == 0)
        return TRUE;
    const int nBase = pass.arLeft[0];
    const long long nSpan = (long long)nMaxRight - nBase + 1;
    if (nSpan <= 8LL * n + (1 << 20))
    {
        std::vector<int>& arHeads = m_arPackHeads;   // by right edge: the last bar that ends there
        std::vector<int>& arNext = m_arPackNext;     // the bar before it in its bucket
        arHeads.assign((size_t)nSpan, -1);
        arNext.resize((size_t)n);
        CFreeRows freeRows;
        int nRows = 0, nPassed = 0, i = 0;
        for (; i < n && nRows < CFreeRows::CAPACITY; i++)
        {
            // Rows whose bar ends left of this one's left come free.
            const int nLeft = pass.arLeft[i] - nBase;
            for (; nPassed < nLeft; nPassed++)
                for (int b = arHeads[(size_t)nPassed]; b >= 0; b = arNext[(size_t)b])
                    freeRows.Add(pass.arRows[b]);
            int nRow = freeRows.TakeLowest();
            if (nRow < 0)
                nRow = nRows++;
            pass.arRows[i] = nRow;
            const int nBucket = pass.arRight[i] - nBase;
            arNext[(size_t)i] = arHeads[(size_t)nBucket];
            arHeads[(size_t)nBucket] = i;
        }
        if (i == n)
            return TRUE;
    }
    std::vector<int> arTree(2, INT_MAX);   // leaves from nLeaves on, unused ones INT_MAX
    int nLeaves = 1, nRows = 0;
    for (int i = 0; i < n; i++)
    {
        int nLeft = pass.arLeft[i];
        int nRow;
        if (nRows > 0 && arTree[1] < nLeft)
        {
            int k = 1;
            while (k < nLeaves)
                k = arTree[2 * k] < nLeft ? 2 * k : 2 * k + 1;
            nRow = k - nLeaves;
        }
        else
        {
            nRow = nRows++;
            if (nRow >= nLeaves)
            {
                std::vector<int> arGrown(4 * (size_t)nLeaves, INT_MAX);
                std::copy(arTree.begin() + nLeaves, arTree.end(), arGrown.begin() + 2 * nLeaves);
                nLeaves *= 2;
                for (int k = nLeaves - 1; k >= 1; k--)
                    arGrown[k] = std::min(arGrown[2 * k], arGrown[2 * k + 1]);
                arTree.swap(arGrown);
            }
        }
        pass.arRows[i] = nRow;
        int k = nLeaves + nRow;
        arTree[k] = pass.arRight[i];
        for (k /= 2; k >= 1; k /= 2)
            arTree[k] = std::min(arTree[2 * k], arTree[2 * k + 1]);
    }
    return TRUE;
}

// Sorted rows of the view's list are kept for the steps to come, and placed from there like them, bar
// by bar as asked for.
BOOL CQKVCalendarTimeLineViewGroup::KeepRows(CLayoutPass& pass, const CRect& rcGroup)
{
    if (!pass.pRows)
        return FALSE;
    std::shared_ptr<CQKVCalendarTimeLineViewRows::PLACES> ptrPlaces = std::move(m_ptrSparePlaces);
    if (!ptrPlaces)
        ptrPlaces = std::make_shared<CQKVCalendarTimeLineViewRows::PLACES>();
    // The rows before go; their room serves the next step when nobody else holds them.
    std::shared_ptr<const CQKVCalendarTimeLineViewRows::PLACES> ptrBefore = pass.pRows->GetPlaces();
    ptrPlaces->arSizes = std::move(pass.arSizes);
    ptrPlaces->arRows = std::move(pass.arRows);
    ptrPlaces->arLeft = std::move(pass.arLeft);
    ptrPlaces->arRight = std::move(pass.arRight);
    ptrPlaces->arStart = std::move(pass.arStart);
    ptrPlaces->arEnd = std::move(pass.arEnd);
    ptrPlaces->nRowHeight = m_nRowHeight;
    ptrPlaces->Prepare();
    pass.pRows->Keep(pass.key, ptrPlaces);
    PlaceFromRows(pass.key, std::move(ptrPlaces), rcGroup, pass.dtAnchor);
    if (ptrBefore && ptrBefore.use_count() == 1)
        m_ptrSparePlaces = std::const_pointer_cast<CQKVCalendarTimeLineViewRows::PLACES>(ptrBefore);
    return TRUE;
}

// Events out of order (not from the view's sorted list): each in a row of its own, then the same
// packing, one pair at a time.
void CQKVCalendarTimeLineViewGroup::PackRowsPairwise(CLayoutPass& pass)
{
    const int n = pass.n;
    std::vector<bool>& arMoved = pass.arMoved;
    for (int i = 0; i < n; i++)
    {
        CQKVCalendarTimeLineViewEvent* pViewEvent = m_arEvents.GetAt(i);
        if (pass.pRows && pViewEvent->PeekEvent())
            pViewEvent->AdjustLayout(pass.arSizes[i]);
        pViewEvent->SetEventPlaceNumber(i);
    }
    for (int r = 0; r < n; r++)
    {
        if (r > 0 && arMoved[r])
            continue;
        CQKVCalendarTimeLineViewEvent* pRow = m_arEvents.GetAt(r);
        int nRight = pRow->GetEventRect().right;
        int nRow = pRow->GetTimelinePlaceNumber();
        for (int s = 1; s < n; s++)
        {
            CQKVCalendarTimeLineViewEvent* pNext = m_arEvents.GetAt(s);
            if (arMoved[s] || nRight >= pNext->GetEventRect().left)
                continue;
            if (pass.bCompact)
            {
                pNext->SetEventPlaceNumber(nRow);
                arMoved[s] = true;
                for (int t = s + 1; t < n; t++)
                {
                    if (!arMoved[t])
                        m_arEvents.GetAt(t)->SetEventPlaceNumber(m_arEvents.GetAt(t)->GetTimelinePlaceNumber() - 1);
                }
            }
            nRight = pNext->GetEventRect().right;
        }
    }
}

// The group ends below its lowest row; each bar takes its finishing touches (its tooltip's and
// editor's rectangles), as one placed from rows does.
void CQKVCalendarTimeLineViewGroup::FinishBars(const CLayoutPass& pass, const CRect& rcGroup)
{
    const int n = pass.n;
    int nBottom = rcGroup.top;
    for (int i = 0; i < n; i++)
    {
        if (!pass.arMoved[i])
            nBottom = std::max<int>(nBottom, m_arEvents.GetAt(i)->GetEventRect().bottom);
    }
    m_rcGroup.bottom = nBottom + 1;
    for (int i = 0; i < n; i++)
        m_arEvents.GetAt(i)->OnPostAdjustLayout();
}

void CQKVCalendarTimeLineViewGroup::PlaceFromRows(const CQKVCalendarTimeLineViewRows::KEY& key,
                                                  std::shared_ptr<const CQKVCalendarTimeLineViewRows::PLACES> ptrPlaces,
                                                  const CRect& rcGroup, const COleDateTime& dtAnchor)
{
    // Each bar is placed (and takes its finishing touches) when it is asked for.
    int n = m_arEvents.GetCount();
    m_nRowHeight = ptrPlaces->nRowHeight;
    m_bPlaceOnDemand = TRUE;
    m_nPlaceStamp++;
    m_nPlaceViewLeft = m_pView->GetViewRect().left;
    m_nPlaceTop = rcGroup.top;
    m_dtPlaceStart = m_pView->GetStartViewDate();
    m_dPlacePerPixel = key.dPerPixel;
    m_dPlaceShift = (double)(m_dtPlaceStart - dtAnchor) / key.dPerPixel;
    int nLowest = ptrPlaces->nLowestRow;
    m_ptrPlaces = std::move(ptrPlaces);
    m_rcGroup.bottom = (n > 0 ? rcGroup.top + m_nRowHeight * (nLowest + 1) + 2 : rcGroup.top) + 1;
    m_bPlacedFromRows = TRUE;
    m_placedKey = key;
    m_rcPlaced = rcGroup;
    m_nPlacedBottom = m_rcGroup.bottom;
    m_nPlacedViewLeft = m_nPlaceViewLeft;
    m_dtPlacedStart = m_dtPlaceStart;
}

void CQKVCalendarTimeLineViewGroup::DrawGroup(CDC* pDC, int nOffsetY)
{
    CQKVCalendarPaintManager* pPaintManager = m_pView ? m_pView->GetPaintManager() : NULL;
    if (!pPaintManager || !pPaintManager->m_pTimeLineViewPart)
        return;
    CRect rc(m_rcGroup);
    rc.OffsetRect(0, nOffsetY);
    pPaintManager->m_pTimeLineViewPart->DrawGroup(pDC, rc, this);
}
