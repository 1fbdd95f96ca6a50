#include "calendar/themes/QKVCalendarThemeDayViewPlaceBuilder.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarDayViewDay.h"
#include "calendar/views/QKVCalendarDayViewEvent.h"

#include <algorithm>
#include <set>

namespace
{
const double kHalfSecond = 1.0 / 172800;

void SetPlaceNumber(CQKVCalendarDayViewEvent* pViewEvent, int nPlaceNumber)
{
    // No rectangle moves: the event is laid out with its place afterwards.
    pViewEvent->ChangeEventPlace(nPlaceNumber, 0, 0);
}

void SetPlaceNumber(CQKVCalendarDayViewEvent* pViewEvent, int nPlace, int nCount)
{
    SetPlaceNumber(pViewEvent, QKVMakeEventPlaceNumber(nPlace, nCount));
}

double Linear(const COleDateTime& dt)
{
    return COleDateTime::DateToLinear((DATE)dt);
}

// Largest value over the ranks, raised one rank at a time and read over a range of ranks.
class CRangeMax
{
public:
    explicit CRangeMax(int n) : m_n(n), m_ar(2 * (size_t)n, 0) {}
    void Raise(int nRank, int nValue)
    {
        for (int i = nRank + m_n; i > 0; i >>= 1)
            m_ar[i] = std::max(m_ar[i], nValue);
    }
    int Max(int nFrom, int nTo) const
    {
        int nMax = 0;
        for (int l = nFrom + m_n, r = nTo + m_n; l < r; l >>= 1, r >>= 1)
        {
            if (l & 1)
                nMax = std::max(nMax, m_ar[l++]);
            if (r & 1)
                nMax = std::max(nMax, m_ar[--r]);
        }
        return nMax;
    }

private:
    int m_n;
    std::vector<int> m_ar;
};

// Largest value over the ranges of ranks that cover a rank, raised a range at a time. Values only
// grow, so a range's value is kept in the nodes that make it up.
class CCoverMax
{
public:
    explicit CCoverMax(int n) : m_n(n), m_ar(2 * (size_t)n, 0) {}
    void Raise(int nFrom, int nTo, int nValue)
    {
        for (int l = nFrom + m_n, r = nTo + m_n; l < r; l >>= 1, r >>= 1)
        {
            if (l & 1)
                m_ar[l] = std::max(m_ar[l], nValue), l++;
            if (r & 1)
                --r, m_ar[r] = std::max(m_ar[r], nValue);
        }
    }
    int Max(int nRank) const
    {
        int nMax = 0;
        for (int i = nRank + m_n; i > 0; i >>= 1)
            nMax = std::max(nMax, m_ar[i]);
        return nMax;
    }

private:
    int m_n;
    std::vector<int> m_ar;
};
}   // namespace

// The largest value among the items an item overlaps (itself included): those starting with or after it
// hold ranks in its own run, those before it have runs that reach its rank.
struct CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::COverlapMax
{
    explicit COverlapMax(int n) : later(n), earlier(n) {}
    void Raise(const SItem& item, int nValue)
    {
        later.Raise(item.nRank, nValue);
        earlier.Raise(item.nRank, item.nRankEnd, nValue);
    }
    int Max(const SItem& item) const { return std::max(later.Max(item.nRank, item.nRankEnd), earlier.Max(item.nRank)); }
    CRangeMax later;
    CCoverMax earlier;
};

// The places of the set's members are in the places' rank sets: a place is free when no item of it lies
// in the item's run, and the item before the run in that place does not reach into it.
int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::FindFreePlace() const
{
    const CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder* b = m_pBuilder;
    if (!b || m_nItem < 0)
        return 0;
    const SItem& item = b->m_arItems[m_nItem];
    int nPlace = 0;
    for (; nPlace < (int)b->m_arPlaceRanks.size(); nPlace++)
    {
        const std::set<int>& setRanks = b->m_arPlaceRanks[nPlace];
        auto it = setRanks.lower_bound(item.nRank);
        if (it != setRanks.end() && *it < item.nRankEnd)
            continue;
        if (it != setRanks.begin() && b->m_arItems[b->m_arByStart[*std::prev(it)]].nRankEnd > item.nRank)
            continue;
        break;
    }
    return nPlace;
}

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::GetMaxPlace() const
{
    const CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder* b = m_pBuilder;
    return b && m_nItem >= 0 && b->m_pPlaces ? b->m_pPlaces->Max(b->m_arItems[m_nItem]) : 0;
}

int CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap::GetMaxPlacesCount() const
{
    const CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder* b = m_pBuilder;
    return std::max(b && m_nItem >= 0 && b->m_pCounts ? b->m_pCounts->Max(b->m_arItems[m_nItem]) : 0, 1);
}

CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder()
    : m_spInterval(0, 0, 30, 0), m_dtLastStart((DATE)0)
{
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
    if (it == m_mapAnswers.end() || it->second.nPasses != nPasses || it->second.arSpans.size() != m_arItems.size())
        return NULL;
    const std::vector<std::pair<double, double>>& arSpans = it->second.arSpans;
    for (size_t i = 0; i < m_arItems.size(); i++)
    {
        if (arSpans[i].first != m_arItems[i].dStart || arSpans[i].second != m_arItems[i].dEnd)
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
    answer.arSpans.resize(m_arItems.size());
    answer.arNumbers.resize(m_arItems.size());
    for (size_t i = 0; i < m_arItems.size(); i++)
    {
        answer.arSpans[i] = std::make_pair(m_arItems[i].dStart, m_arItems[i].dEnd);
        answer.arNumbers[i] = QKVMakeEventPlaceNumber(m_arItems[i].nPlace, m_arItems[i].nCount);
    }
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::Clear()
{
    m_arItems.clear();
    m_mapItems.clear();
    m_arByStart.clear();
    m_arPlaceRanks.clear();
    m_pPlaces.reset();
    m_pCounts.reset();
}

void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AddEvent(CQKVCalendarDayViewEvent* pViewEvent,
                                                                   CQKVCalendarDayViewGroup* pGroup)
{
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    // The times as the view event read them for its own answer: the data events are spread over the
    // whole store, their view events lie together.
    COleDateTime dtStart, dtEnd;
    if (!pViewEvent || !pDay || pViewEvent->IsMultidayEvent(dtStart, dtEnd))
        return;
    double dStart = 0, dEnd = 0;
    if (!GetLinearSpan(pViewEvent, pDay->GetDayDate(), dtStart, dtEnd, dStart, dEnd))
        return;
    int nItem = (int)m_arItems.size();
    m_arItems.push_back({pViewEvent, dStart, dEnd, 0, 0, 0, 1, CViewEventsMap()});
    m_arItems.back().overlaps.m_pBuilder = this;
    m_arItems.back().overlaps.m_nItem = nItem;
}

CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap*
CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::GetOverlapMap(CQKVCalendarDayViewEvent* pViewEvent)
{
    // Indexed on the first question only: a group whose kept answer serves asks none.
    if (m_mapItems.size() != m_arItems.size())
    {
        m_mapItems.clear();
        for (size_t i = 0; i < m_arItems.size(); i++)
            m_mapItems.emplace(m_arItems[i].pViewEvent, (int)i);
    }
    auto it = m_mapItems.find(pViewEvent);
    return it == m_mapItems.end() ? NULL : &m_arItems[(size_t)it->second].overlaps;
}

// Every item lasts at least one time-scale cell, far longer than the half second that touching events
// may share, so an item overlaps one starting no earlier exactly when that one starts more than half a
// second before the item ends: the items a start-order sweep finds overlapping are a run of ranks.
void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::RankBySpans()
{
    int n = (int)m_arItems.size();
    m_arByStart.resize(n);
    for (int i = 0; i < n; i++)
        m_arByStart[i] = i;
    std::stable_sort(m_arByStart.begin(), m_arByStart.end(),
                     [this](int a, int b) { return m_arItems[a].dStart < m_arItems[b].dStart; });
    for (int r = 0; r < n; r++)
    {
        m_arItems[m_arByStart[r]].nRank = r;
        m_arItems[m_arByStart[r]].nRankEnd = r + 1;
    }
    for (SItem& item : m_arItems)
    {
        auto itEnd = std::partition_point(m_arByStart.begin() + item.nRank, m_arByStart.end(),
                                          [&](int j) { return item.dEnd - m_arItems[j].dStart > kHalfSecond; });
        int nLast = (int)(itEnd - m_arByStart.begin()) - 1;
        if (nLast > item.nRank)
            AddOverlap(item.pViewEvent, m_arItems[m_arByStart[nLast]].pViewEvent);
    }
}

// The earlier event's run grows to reach the other: every event that starts between the two starts before
// the earlier one ends, so it overlaps that one too.
void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AddOverlap(CQKVCalendarDayViewEvent* pViewEvent,
                                                                     CQKVCalendarDayViewEvent* pOther)
{
    CViewEventsMap* pSet = GetOverlapMap(pViewEvent);
    CViewEventsMap* pOtherSet = GetOverlapMap(pOther);
    if (!pSet || !pOtherSet)
        return;
    SItem* pFirst = &m_arItems[(size_t)pSet->m_nItem];
    SItem* pSecond = &m_arItems[(size_t)pOtherSet->m_nItem];
    if (pSecond->nRank < pFirst->nRank)
        std::swap(pFirst, pSecond);
    pFirst->nRankEnd = std::max(pFirst->nRankEnd, pSecond->nRank + 1);
}

// Three passes in group order: the lowest place no partner holds yet; one more than the highest place
// among the partners; then, a bounded number of times, the widest count among them, so that the events
// of a cluster share it. Each pass sees what it changed earlier in the same pass.
void CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AssignPlaces(CQKVCalendarDayViewGroup* pGroup)
{
    if (!pGroup)
        return;
    RankBySpans();
    int n = (int)m_arItems.size();
    std::vector<CViewEventsMap*> arSets;
    arSets.reserve((size_t)n);
    for (const SItem& item : m_arItems)
        arSets.push_back(GetOverlapMap(item.pViewEvent));

    for (int i = 0; i < n; i++)
    {
        SItem& item = m_arItems[(size_t)i];
        item.nPlace = arSets[(size_t)i]->FindFreePlace();
        if (item.nPlace == (int)m_arPlaceRanks.size())
            m_arPlaceRanks.emplace_back();
        m_arPlaceRanks[(size_t)item.nPlace].insert(item.nRank);
    }

    m_pPlaces.reset(new COverlapMax(n));
    for (const SItem& item : m_arItems)
        m_pPlaces->Raise(item, item.nPlace);
    for (int i = 0; i < n; i++)
        m_arItems[(size_t)i].nCount = arSets[(size_t)i]->GetMaxPlace() + 1;

    m_pCounts.reset(new COverlapMax(n));
    for (const SItem& item : m_arItems)
        m_pCounts->Raise(item, item.nCount);
    for (int nPasses = std::min(pGroup->GetViewEventsCount(), 3); nPasses > 0; nPasses--)
    {
        for (int i = 0; i < n; i++)
        {
            SItem& item = m_arItems[(size_t)i];
            int nCount = arSets[(size_t)i]->GetMaxPlacesCount();
            if (nCount > item.nCount)
            {
                item.nCount = nCount;
                m_pCounts->Raise(item, nCount);
            }
        }
    }
    for (const SItem& item : m_arItems)
        SetPlaceNumber(item.pViewEvent, item.nPlace, item.nCount);
}

// Gives each single-day event of the group its column (place) and the number of columns its overlaps need.
// The events are ranked by start so that the events each one overlaps are found by bisection, not pairwise;
// the answer is kept per day and group and reused while that day's events keep their times.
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
    int nCount = pGroup->GetViewEventsCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        if (!pViewEvent || pViewEvent->IsMultidayEvent())
            continue;
        SetPlaceNumber(pViewEvent, PLACE_NONE, 1);
        // Without a day nothing overlaps: every event sits alone in the first place.
        if (!pDay && pViewEvent->PeekEvent())
            SetPlaceNumber(pViewEvent, 0, 1);
        AddEvent(pViewEvent, pGroup);
    }

    int nPasses = std::min(nCount, 3);
    int nGroup = pGroup->GetGroupIndex();
    if (const SAnswer* pAnswer = pDay ? FindAnswer((DATE)dtDay, nGroup, nPasses) : NULL)
    {
        for (size_t i = 0; i < m_arItems.size(); i++)
            SetPlaceNumber(m_arItems[i].pViewEvent, pAnswer->arNumbers[i]);
    }
    else
    {
        AssignPlaces(pGroup);
        if (pDay && !m_arItems.empty())
            KeepAnswer((DATE)dtDay, nGroup, nPasses);
    }
    Clear();
}
