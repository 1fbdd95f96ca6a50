#include "calendar/themes/QKVCalendarThemeDayViewPlaceBuilder.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarDayViewDay.h"
#include "calendar/views/QKVCalendarDayViewEvent.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
const double kHalfSecond = 1.0 / 172800;

void SetPlaceNumber(CQKVCalendarDayViewEvent* pViewEvent, int nPlaceNumber)
{
    // No rectangle moves: the event is laid out with its place afterwards.
    pViewEvent->ChangeEventPlace(nPlaceNumber, 0, 0);
}

double Linear(const COleDateTime& dt)
{
    return COleDateTime::DateToLinear((DATE)dt);
}

// A view event of the group that is not a multi-day event and has a data event; its times as the view
// event read them for this layout pass.
BOOL IsTimedEvent(CQKVCalendarDayViewEvent* pViewEvent, COleDateTime& dtStart, COleDateTime& dtEnd)
{
    return pViewEvent && pViewEvent->PeekEvent() && !pViewEvent->IsMultidayEvent(dtStart, dtEnd);
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// The overlap set

CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::CViewEventsMap()
{
    InitHashTable(37);
}

namespace
{
// Calls fn with the place number of every member of the set.
template <class TFn>
void ForEachPlaceNumber(const CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap& map, TFn fn)
{
    POSITION pos = map.GetStartPosition();
    while (pos)
    {
        CQKVCalendarDayViewEvent* pMember = NULL;
        int nValue = 0;
        map.GetNextAssoc(pos, pMember, nValue);
        fn(pMember->GetEventPlaceNumber());
    }
}
}   // namespace

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::FindFreePlace() const
{
    // Of the places 0 .. count one is free: the members hold count places at most.
    const int nCount = (int)GetCount();
    std::vector<char> arTaken((size_t)nCount + 1, 0);
    ForEachPlaceNumber(*this, [&](int nPlaceNumber) {
        const int nPlace = QKVEventPlace(nPlaceNumber);
        if (nPlace != PLACE_NONE && nPlace <= nCount)
            arTaken[(size_t)nPlace] = 1;
    });
    return (int)(std::find(arTaken.begin(), arTaken.end(), 0) - arTaken.begin());
}

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::GetMaxPlace() const
{
    int nMax = 0;
    ForEachPlaceNumber(*this, [&](int nPlaceNumber) {
        const int nPlace = QKVEventPlace(nPlaceNumber);
        if (nPlace != PLACE_NONE)
            nMax = std::max(nMax, nPlace);
    });
    return nMax;
}

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::GetMaxPlacesCount() const
{
    int nMax = 1;
    ForEachPlaceNumber(*this, [&](int nPlaceNumber) { nMax = std::max(nMax, QKVEventPlacesCount(nPlaceNumber)); });
    return nMax;
}

// ------------------------------------------------------------------------------------------------
// The builder

CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder()
    : m_spInterval(0, 0, 30, 0), m_dtLastStart((DATE)0), m_pIndexedGroup(NULL), m_dLongest(0), m_bPlacing(FALSE)
{
    m_mapOverlaps.InitHashTable(37);
}

CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::~CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder() = default;

BOOL CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::GetSpan(CQKVCalendarDayViewEvent* pViewEvent,
                                                                  const COleDateTime& dtDay, COleDateTime& dtStart,
                                                                  COleDateTime& dtEnd)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pEvent)
        return FALSE;
    dtStart = pEvent->GetStartTime();
    dtEnd = pEvent->GetEndTime();
    if (dtStart < dtDay)
        dtStart = dtDay;
    if (dtEnd - dtStart < m_spInterval)
        dtEnd = dtStart + m_spInterval;
    if (dtStart > m_dtLastStart)
        dtStart = m_dtLastStart;
    return TRUE;
}

BOOL CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::GetLinearSpan(CQKVCalendarDayViewEvent* pViewEvent,
                                                                        const COleDateTime& dtDay,
                                                                        const COleDateTime& dtStart,
                                                                        const COleDateTime& dtEnd, double& dStart,
                                                                        double& dEnd)
{
    if (!pViewEvent || !pViewEvent->PeekEvent())
        return FALSE;
    // Valid dates from 1899 to 9998 are their own linear form, and so are the sums below: the same
    // numbers GetSpan's date arithmetic gives, without its status and range steps.
    const DATE dMax = 2958000;
    DATE d0 = dtStart, d1 = dtEnd, dDay = dtDay, dLast = m_dtLastStart, dInterval = (double)m_spInterval;
    if (dtStart.GetStatus() == COleDateTime::valid && dtEnd.GetStatus() == COleDateTime::valid &&
        dtDay.GetStatus() == COleDateTime::valid && m_dtLastStart.GetStatus() == COleDateTime::valid &&
        m_spInterval.GetStatus() == COleDateTimeSpan::valid && d0 >= 0 && d1 >= 0 && dDay >= 0 && dLast >= 0 &&
        d0 < dMax && d1 < dMax && dDay < dMax && dLast < dMax && dInterval >= 0 && dInterval < 1)
    {
        if (d0 < dDay)
            d0 = dDay;
        if (d1 - d0 < dInterval)
            d1 = d0 + dInterval;
        if (d0 > dLast)
            d0 = dLast;
        dStart = d0;
        dEnd = d1;
        return TRUE;
    }
    COleDateTime dtSpanStart, dtSpanEnd;
    if (!GetSpan(pViewEvent, dtDay, dtSpanStart, dtSpanEnd))
        return FALSE;
    dStart = Linear(dtSpanStart);
    dEnd = Linear(dtSpanEnd);
    return TRUE;
}

const CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::SAnswer*
CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::FindAnswer(DATE dtDay, int nGroup, int nPasses) const
{
    auto it = m_mapAnswers.find(std::make_pair(dtDay, nGroup));
    if (it == m_mapAnswers.end() || it->second.nPasses != nPasses || it->second.arSpans.size() != m_arSpans.size())
        return NULL;
    const std::vector<std::pair<double, double>>& arSpans = it->second.arSpans;
    for (size_t i = 0; i < m_arSpans.size(); i++)
    {
        if (arSpans[i].first != m_arSpans[i].dStart || arSpans[i].second != m_arSpans[i].dEnd)
            return NULL;
    }
    return &it->second;
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::KeepAnswer(DATE dtDay, int nGroup, int nPasses)
{
    // A week of a few resources needs a few dozen; more are days long out of sight.
    const size_t nMaxAnswers = 128;
    std::pair<DATE, int> key(dtDay, nGroup);
    if (m_mapAnswers.size() >= nMaxAnswers && m_mapAnswers.find(key) == m_mapAnswers.end())
        m_mapAnswers.clear();
    SAnswer& answer = m_mapAnswers[key];
    answer.nPasses = nPasses;
    answer.arSpans.resize(m_arSpans.size());
    answer.arNumbers.resize(m_arSpans.size());
    for (size_t i = 0; i < m_arSpans.size(); i++)
    {
        answer.arSpans[i] = std::make_pair(m_arSpans[i].dStart, m_arSpans[i].dEnd);
        answer.arNumbers[i] = m_arSpans[i].pViewEvent->GetEventPlaceNumber();
    }
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::IndexSpans(CQKVCalendarDayViewGroup* pGroup)
{
    m_pIndexedGroup = pGroup;
    int nCount = pGroup ? pGroup->GetViewEventsCount() : 0;
    m_arSpans.clear();
    m_arByStart.clear();
    m_dLongest = 0;
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    COleDateTime dtDay = pDay ? pDay->GetDayDate() : COleDateTime((DATE)0);
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        COleDateTime dtStart, dtEnd;
        double dStart = 0, dEnd = 0;
        if (!IsTimedEvent(pViewEvent, dtStart, dtEnd) || !GetLinearSpan(pViewEvent, dtDay, dtStart, dtEnd, dStart, dEnd))
            continue;
        m_arSpans.push_back({pViewEvent, dStart, dEnd});
        m_dLongest = std::max(m_dLongest, dEnd - dStart);
    }
    m_arByStart.resize(m_arSpans.size());
    for (size_t i = 0; i < m_arByStart.size(); i++)
        m_arByStart[i] = (int)i;
    std::stable_sort(m_arByStart.begin(), m_arByStart.end(),
                     [this](int a, int b) { return m_arSpans[(size_t)a].dStart < m_arSpans[(size_t)b].dStart; });
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::Clear()
{
    m_mapOverlaps.RemoveAll();
    m_pIndexedGroup = NULL;
    m_arSpans.clear();
    m_arByStart.clear();
    m_dLongest = 0;
}

// Every timed event of the group whose span is not apart from the event's: not ending before it starts,
// not starting after it ends, and not merely touching it (within half a second at either end). The events
// are looked at in start order from the first that could still reach the event's start, as far as the
// event's end; the ones skipped could not overlap.
void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AddEvent(CQKVCalendarDayViewEvent* pViewEvent,
                                                                   CQKVCalendarDayViewGroup* pGroup)
{
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    if (!pViewEvent || !pDay)
        return;
    COleDateTime dtStart, dtEnd;
    pViewEvent->IsMultidayEvent(dtStart, dtEnd);
    double S = 0, E = 0;
    if (!GetLinearSpan(pViewEvent, pDay->GetDayDate(), dtStart, dtEnd, S, E))
        return;
    // While BuildPlaces adds the group's events their spans stay as indexed; a caller's own call reads
    // them afresh.
    if (!m_bPlacing || pGroup != m_pIndexedGroup)
        IndexSpans(pGroup);
    const double dFrom = S - m_dLongest - 1e-6;
    auto itFrom = std::lower_bound(m_arByStart.begin(), m_arByStart.end(), dFrom,
                                   [this](int i, double d) { return m_arSpans[(size_t)i].dStart < d; });
    auto itTo = std::upper_bound(itFrom, m_arByStart.end(), E,
                                 [this](double d, int i) { return d < m_arSpans[(size_t)i].dStart; });
    for (auto it = itFrom; it != itTo; ++it)
    {
        const SSpan& other = m_arSpans[(size_t)*it];
        if (other.dEnd < S || std::fabs(other.dEnd - S) <= kHalfSecond || std::fabs(other.dStart - E) <= kHalfSecond)
            continue;
        AddOverlap(pViewEvent, other.pViewEvent);
    }
}

CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap*
CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::GetOverlapMap(CQKVCalendarDayViewEvent* pViewEvent)
{
    if (!pViewEvent)
        return NULL;
    CObject* pValue = NULL;
    if (m_mapOverlaps.Lookup(pViewEvent, pValue))
    {
        if (CViewEventsMap* pSet = dynamic_cast<CViewEventsMap*>(pValue))
            return pSet;
        m_mapOverlaps.RemoveKey(pViewEvent);
        delete pValue;
    }
    CViewEventsMap* pSet = new (std::nothrow) CViewEventsMap();
    if (pSet)
        m_mapOverlaps.SetAt(pViewEvent, pSet);
    return pSet;
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AddOverlap(CQKVCalendarDayViewEvent* pViewEvent,
                                                                     CQKVCalendarDayViewEvent* pOther)
{
    if (!pOther)
        return;
    if (CViewEventsMap* pSet = GetOverlapMap(pViewEvent))
        pSet->SetAt(pOther, 0);
}

// Three passes in group order over the group's timed events, each seeing what it changed earlier in the
// same pass: the lowest place no partner holds, for the events still unplaced; one more than the highest
// place among the partners; then, a bounded number of times, the widest count among them, so that the
// events of a cluster share it.
void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AssignPlaces(CQKVCalendarDayViewGroup* pGroup)
{
    if (!pGroup)
        return;
    std::vector<std::pair<CQKVCalendarDayViewEvent*, CViewEventsMap*>> arTimed;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        COleDateTime dtStart, dtEnd;
        if (!IsTimedEvent(pViewEvent, dtStart, dtEnd))
            continue;
        if (CViewEventsMap* pSet = GetOverlapMap(pViewEvent))
            arTimed.push_back(std::make_pair(pViewEvent, pSet));
    }

    for (const auto& timed : arTimed)
    {
        int nNumber = timed.first->GetEventPlaceNumber();
        if (QKVEventPlace(nNumber) == PLACE_NONE)
            SetPlaceNumber(timed.first, QKVMakeEventPlaceNumber(timed.second->FindFreePlace(), QKVEventPlacesCount(nNumber)));
    }
    auto SetCount = [](CQKVCalendarDayViewEvent* pViewEvent, int nCount) {
        int nPlace = QKVEventPlace(pViewEvent->GetEventPlaceNumber());
        if (nPlace != PLACE_NONE)
            SetPlaceNumber(pViewEvent, QKVMakeEventPlaceNumber(nPlace, nCount));
    };
    for (const auto& timed : arTimed)
        SetCount(timed.first, timed.second->GetMaxPlace() + 1);
    for (int nPasses = std::min(pGroup->GetViewEventsCount(), 3); nPasses > 0; nPasses--)
    {
        for (const auto& timed : arTimed)
            SetCount(timed.first, timed.second->GetMaxPlacesCount());
    }
}

// Gives each single-day event of the group its column (place) and the number of columns its overlaps need.
// The answer is kept per day and group and given again while that day's events keep their times.
void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::BuildPlaces(CQKVCalendarDayViewGroup* pGroup)
{
    if (!pGroup)
        return;
    CQKVCalendarDayViewDay* pDay = pGroup->GetViewDay();
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    m_spInterval = pView ? pView->GetTimeScaleInterval() : COleDateTimeSpan(0.0);
    if ((double)m_spInterval <= kHalfSecond)
        m_spInterval = COleDateTimeSpan(0, 0, 30, 0);
    COleDateTime dtDay = pDay ? pDay->GetDayDate() : COleDateTime((DATE)0);
    m_dtLastStart = dtDay + COleDateTimeSpan(1, 0, 0, 1) - m_spInterval;

    Clear();
    IndexSpans(pGroup);
    if (m_arSpans.size() > m_mapOverlaps.GetHashTableSize())
        m_mapOverlaps.InitHashTable((UINT)m_arSpans.size() | 1);
    int nCount = pGroup->GetViewEventsCount();
    int nPasses = std::min(nCount, 3);
    int nGroup = pGroup->GetGroupIndex();
    const SAnswer* pAnswer = pDay ? FindAnswer((DATE)dtDay, nGroup, nPasses) : NULL;
    m_bPlacing = TRUE;
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        if (!pViewEvent || pViewEvent->IsMultidayEvent())
            continue;
        SetPlaceNumber(pViewEvent, QKVMakeEventPlaceNumber(PLACE_NONE, 1));
        if (!pAnswer)
            AddEvent(pViewEvent, pGroup);
    }
    m_bPlacing = FALSE;
    if (pAnswer)
    {
        for (size_t i = 0; i < m_arSpans.size(); i++)
            SetPlaceNumber(m_arSpans[i].pViewEvent, pAnswer->arNumbers[i]);
    }
    else
    {
        AssignPlaces(pGroup);
        if (m_pIndexedGroup != pGroup)
            IndexSpans(pGroup);   // a subclass's step looked at another group
        if (pDay && !m_arSpans.empty())
            KeepAnswer((DATE)dtDay, nGroup, nPasses);
    }
    Clear();
}
