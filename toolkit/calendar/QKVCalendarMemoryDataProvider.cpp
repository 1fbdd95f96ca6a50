/*
 * Keeps a calendar in memory: events and recurrence patterns in maps by id, and beside them a
 * binary tree over day numbers that finds the events touching a period without a full scan. Writes
 * store a clone and reads hand out clones, so a caller's later edits reach the store only through
 * another write. A period query goes through the tree, drops series known to have nothing there,
 * expands the remaining ones, filters and then copies. The tree and the cache of series days hold
 * bare pointers, so they must be kept in step with the maps on every change.
 */
#include "calendar/QKVCalendarMemoryDataProvider.h"

#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarRecurrencePattern.h"
#include "calendar/QKVCalendarReminderForOccurrence.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CQKVCalendarMemoryDataProvider, CQKVCalendarData)

static const UINT QKV_DAYTREE_END = 0x80000000u;   // the root covers [0, 2^31)

// ------------------------------------------------------------------------------------------------
// Interval index

CQKVCalendarMemoryDataProvider::CDayIntervalTree::CDayIntervalTree() : m_pRoot(new CNode()), m_mapResult(64)
{
    m_mapResult.InitHashTable(67, FALSE);
}

CQKVCalendarMemoryDataProvider::CDayIntervalTree::~CDayIntervalTree()
{
    DeleteNode(m_pRoot);
}

// The recursion is at most 32 nodes deep. The node's map holds bare pointers, so deleting it
// releases no event.
void CQKVCalendarMemoryDataProvider::CDayIntervalTree::DeleteNode(CNode* pNode)
{
    if (!pNode)
        return;
    DeleteNode(pNode->pLeft);
    DeleteNode(pNode->pRight);
    delete pNode->pEvents;
    delete pNode;
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::RemoveAll()
{
    DeleteNode(m_pRoot);
    // Walk uses the root without a NULL test, so a cleared tree gets a fresh one at once.
    m_pRoot = new CNode();
}

BOOL CQKVCalendarMemoryDataProvider::CDayIntervalTree::GetEventDays(CQKVCalendarEvent* pEvent, UINT& ruStart,
                                                                     UINT& ruEnd)
{
    if (!pEvent)
        return FALSE;
    // Compared unsigned: a day before 1899-12-30 becomes huge and lands in no node.
    ruStart = (UINT)QKVCalendarGetDayNumber(pEvent->GetStartTime());
    ruEnd = (UINT)QKVCalendarGetDayNumber(pEvent->GetEndTime());
    // The end day is inclusive. An event from day -2 to day 3 has the start 0xFFFFFFFE, which is
    // above 3, so it is refused and Insert and Remove both skip it.
    return ruStart <= ruEnd && ruStart < QKV_DAYTREE_END;
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Insert(CQKVCalendarEvent* pEvent)
{
    UINT uStart, uEnd;
    if (GetEventDays(pEvent, uStart, uEnd))
        Walk(walkInsert, m_pRoot, 30, 0, QKV_DAYTREE_END, uStart, uEnd, pEvent);
}

// Finds the nodes again from the event's present days, so it must run before its times change.
// Otherwise the walk goes to other nodes and the old entries stay behind as pointers to an event
// that may be gone.
void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Remove(CQKVCalendarEvent* pEvent)
{
    UINT uStart, uEnd;
    if (GetEventDays(pEvent, uStart, uEnd))
        Walk(walkRemove, m_pRoot, 30, 0, QKV_DAYTREE_END, uStart, uEnd, pEvent);
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Query(int nFirstDay, int nLastDay, CQKVCalendarEvents* pResult)
{
    // Results are gathered by event id, because one event may sit in several nodes and must come
    // out once. They leave in the order of the hash map, not by time. The map is shared by all
    // queries on this tree and is emptied again at the end.
    m_mapResult.RemoveAll();
    Walk(walkQuery, m_pRoot, 30, 0, QKV_DAYTREE_END, (UINT)nFirstDay, (UINT)nLastDay, NULL);
    if (pResult)
    {
        POSITION pos = m_mapResult.GetStartPosition();
        while (pos)
        {
            DWORD dwID;
            CQKVCalendarEvent* pEvent;
            m_mapResult.GetNextAssoc(pos, dwID, pEvent);
            pResult->Add(pEvent, TRUE);
        }
    }
    m_mapResult.RemoveAll();
}

// A node stands for the days [uLo, uHi) and its children for the two halves, down to single days
// at level -1. An event is stored in the highest nodes it covers completely. Within [0, 8), days 4
// to 6 go into the nodes [4, 6) and [6, 7); a query for day 5 passes [4, 6) on its way down and
// finds the event there.
void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Walk(EWalk eWalk, CNode* pNode, int nLevel, UINT uLo,
                                                            UINT uHi, UINT uStart, UINT uEnd,
                                                            CQKVCalendarEvent* pEvent)
{
    // A single-day node has no halves, and shifting by -1 would be undefined. uMid is then not
    // used, since the walk ends before the children.
    UINT uMid = nLevel >= 0 ? uLo + (1u << nLevel) : uLo;

    if (eWalk != walkQuery)
    {
        // uHi is exclusive, so the last day of the node is uHi - 1. Once a node is covered the
        // walk stops, which keeps a long event out of all the nodes below.
        if (uStart <= uLo && uEnd >= uHi - 1)
        {
            if (eWalk == walkInsert)
            {
                if (!pNode->pEvents)
                    pNode->pEvents = new CMap<void*, void*, int, int>(10);
                // The map serves as a set: the value 1 is not read, and inserting an event twice
                // leaves one entry.
                pNode->pEvents->SetAt(pEvent, 1);
            }
            else if (pNode->pEvents)
            {
                pNode->pEvents->RemoveKey(pEvent);
            }
            return;
        }
    }
    else if (uEnd >= uLo && uStart < uHi && pNode->pEvents)
    {
        // The overlap test above is needed because the descent is one day generous: when uStart
        // equals uMid it also enters the left half, whose last day is uMid - 1.
        POSITION pos = pNode->pEvents->GetStartPosition();
        while (pos)
        {
            void* pKey;
            int nValue;
            pNode->pEvents->GetNextAssoc(pos, pKey, nValue);
            CQKVCalendarEvent* pFound = (CQKVCalendarEvent*)pKey;
            m_mapResult.SetAt(pFound->GetEventID(), pFound);
        }
    }

    if (nLevel < 0)
        return;

    if (uStart <= uMid)
    {
        // Only an insertion creates nodes. For removal and query a missing child means that
        // nothing is stored there.
        if (!pNode->pLeft && eWalk == walkInsert)
            pNode->pLeft = new CNode();
        if (pNode->pLeft)
            Walk(eWalk, pNode->pLeft, nLevel - 1, uLo, uMid, uStart, uEnd, pEvent);
    }
    if (uEnd >= uMid)
    {
        if (!pNode->pRight && eWalk == walkInsert)
            pNode->pRight = new CNode();
        if (pNode->pRight)
            Walk(eWalk, pNode->pRight, nLevel - 1, uMid, uHi, uStart, uEnd, pEvent);
    }
}

// ------------------------------------------------------------------------------------------------
// The provider

CQKVCalendarMemoryDataProvider::CQKVCalendarMemoryDataProvider() : m_EventsMap(4001), m_PatternsMap(1021)
{
    m_typeProvider = qkvCalendarDataProviderMemory;
}

CQKVCalendarMemoryDataProvider::~CQKVCalendarMemoryDataProvider()
{
    // The tree goes first, while the events its nodes point to are still held by the map.
    m_tree.RemoveAll();
    m_EventsMap.RemoveAll();
    m_PatternsMap.RemoveAll();
}

BOOL CQKVCalendarMemoryDataProvider::Create()
{
    m_bOpened = TRUE;
    return Save();
}

void CQKVCalendarMemoryDataProvider::Close()
{
    // The provider counts as open while it is being emptied, even if it was not open before; the
    // flag falls only after the cache is reset.
    m_bOpened = TRUE;
    RemoveAllEvents();
    m_cache.Reset();
    m_bOpened = FALSE;
}

void CQKVCalendarMemoryDataProvider::Serialize(CArchive& ar)
{
    CQKVPropExchangeArchive px(ar);
    DoPropExchange(&px);
}

void CQKVCalendarMemoryDataProvider::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    if (pPX->IsLoading())
        LoadFromPropExchange(pPX);
    else
        SaveToPropExchange(pPX);
}

// A requested id of 0 asks for a temporary one. A taken id is replaced rather than refused, so
// callers must use rdwNewID; on failure it is left unchanged.
template <class TObject>
BOOL CQKVCalendarMemoryDataProvider::GetNewID(const EventsMapByID_T<TObject>& map, DWORD dwRequestedID,
                                              DWORD& rdwNewID)
{
    DWORD dwID = dwRequestedID ? dwRequestedID : QKVCalendarGetNextTempID();
    // Temporary ids are all different, so more tries than stored objects always find a free one;
    // a stored object is never overwritten.
    INT_PTR nTries = (INT_PTR)map.GetCount() + 1;
    while (map.Exists(dwID))
    {
        if (nTries-- <= 0)
            return FALSE;
        dwID = QKVCalendarGetNextTempID();
    }
    rdwNewID = dwID;
    return TRUE;
}
// The file reader stores the events it reads with it too.
template BOOL CQKVCalendarMemoryDataProvider::GetNewID(const EventsMapByID_T<CQKVCalendarEvent>&, DWORD, DWORD&);
template BOOL CQKVCalendarMemoryDataProvider::GetNewID(const EventsMapByID_T<CQKVCalendarRecurrencePattern>&, DWORD,
                                                       DWORD&);

BOOL CQKVCalendarMemoryDataProvider::DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID)
{
    if (!pEvent)
        return FALSE;

    DWORD dwNewID = 0;
    if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceException)
    {
        // Stored inside its pattern; only the id is handed out here.
        if (!GetNewID(m_EventsMap, pEvent->GetEventID(), dwNewID))
            return FALSE;
        rdwNewEventID = dwNewID;
        return TRUE;
    }

    // The clone is what gets stored; the caller's object stays the caller's and only receives the
    // ids.
    CQKVCalendarEventPtr ptrClone = pEvent->CloneEvent();
    if (!ptrClone)
        return FALSE;
    if (!GetNewID(m_EventsMap, pEvent->GetEventID(), dwNewID))
        return FALSE;

    DWORD dwNewPatternID = 0;
    CQKVCalendarRecurrencePattern* pClonePattern =
        ptrClone->GetRecurrenceState() == qkvCalendarRecurrenceMaster ? ptrClone->GetRecurrencePattern() : NULL;
    // The last step that can fail. Both ids are known before the maps or the tree change, so a
    // failed creation leaves the store as it was.
    if (pClonePattern && !GetNewID(m_PatternsMap, pEvent->GetRecurrencePatternID(), dwNewPatternID))
        return FALSE;

    ptrClone->SetEventID(dwNewID);
    pEvent->SetEventID(dwNewID);
    if (pClonePattern)
    {
        ForgetSeriesDays(dwNewPatternID);
        ptrClone->SetRecurrencePatternID(dwNewPatternID);
        pEvent->SetRecurrencePatternID(dwNewPatternID);
        // The map gets the pattern that belongs to the stored clone, so a later change through
        // m_PatternsMap also reaches the stored master event.
        m_PatternsMap.SetAt(dwNewPatternID, pClonePattern);
    }
    m_EventsMap.SetAt(dwNewID, ptrClone);
    m_tree.Insert(ptrClone);

    rdwNewEventID = dwNewID;
    return TRUE;
}

BOOL CQKVCalendarMemoryDataProvider::DoUpdateEvent(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return FALSE;
    int nState = pEvent->GetRecurrenceState();
    // These two live inside their pattern and have no entry of their own here, so there is nothing
    // to replace.
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
        return TRUE;

    CQKVCalendarEvent* pStored = m_EventsMap.Find(pEvent->GetEventID());
    if (!pStored)
        return FALSE;
    // The stored event, not pEvent, goes to the tree, because its old days lead to the nodes that
    // hold it. This must precede RemoveKey, which may drop the last reference.
    m_tree.Remove(pStored);
    if (pStored->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
    {
        ForgetSeriesDays(pStored->GetRecurrencePatternID());
        m_PatternsMap.RemoveKey(pStored->GetRecurrencePatternID());
    }
    m_EventsMap.RemoveKey(pEvent->GetEventID());

    DWORD dwID = pEvent->GetEventID();
    // The event and pattern ids were freed just above, so GetNewID finds them unused and the
    // replacement keeps them.
    return DoCreateEvent(pEvent, dwID);
}

BOOL CQKVCalendarMemoryDataProvider::DoDeleteEvent(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return FALSE;
    int nState = pEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
        return TRUE;

    // The added reference keeps the event alive after RemoveKey, since the tree still needs its
    // days and the series cache its pattern id.
    CQKVCalendarEventPtr ptrStored(m_EventsMap.Find(pEvent->GetEventID()), TRUE);
    if (!ptrStored || !m_EventsMap.RemoveKey(pEvent->GetEventID()))
        return FALSE;
    if (ptrStored->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
        ForgetSeriesDays(ptrStored->GetRecurrencePatternID());
    m_tree.Remove(ptrStored);
    return TRUE;
}

void CQKVCalendarMemoryDataProvider::CopyIntoStoredPattern(CQKVCalendarRecurrencePattern* pPattern)
{
    // Done before the early return, because a stored pattern edited in place has new days too.
    ForgetSeriesDays(pPattern->GetPatternID());
    CQKVCalendarRecurrencePattern* pStored = m_PatternsMap.Find(pPattern->GetPatternID());
    if (!pStored || pStored == pPattern)
        return;
    // The contents are copied into the existing object, so the pointer shared with the stored
    // master stays valid.
    pStored->CopyFrom(pPattern);
    // The stored pattern keeps its occurrence reminders as such; the property form exists only for
    // stores that keep patterns as flat records.
    RemoveOccurrenceReminderProperties(pStored->GetCustomProperties());
}

BOOL CQKVCalendarMemoryDataProvider::DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern,
                                                               DWORD& rdwNewPatternID)
{
    if (!pPattern)
        return FALSE;
    // Adds no new entry: a pattern enters the map with its master event in DoCreateEvent. If it is
    // already there its contents are refreshed; if not, the call still succeeds with the id the
    // pattern has.
    rdwNewPatternID = pPattern->GetPatternID();
    CopyIntoStoredPattern(pPattern);
    return TRUE;
}

BOOL CQKVCalendarMemoryDataProvider::DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pPattern)
        return FALSE;
    CopyIntoStoredPattern(pPattern);
    return TRUE;
}

BOOL CQKVCalendarMemoryDataProvider::DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pPattern)
        return FALSE;
    ForgetSeriesDays(pPattern->GetPatternID());
    return m_PatternsMap.RemoveKey(pPattern->GetPatternID());
}

CQKVCalendarEventPtr CQKVCalendarMemoryDataProvider::DoReadEvent(DWORD dwEventID)
{
    CQKVCalendarEvent* pStored = m_EventsMap.Find(dwEventID);
    return pStored ? pStored->CloneEvent() : CQKVCalendarEventPtr();
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarMemoryDataProvider::DoReadRecurrencePattern(DWORD dwPatternID)
{
    CQKVCalendarRecurrencePattern* pStored = m_PatternsMap.Find(dwPatternID);
    if (!pStored)
        return CQKVCalendarRecurrencePatternPtr();
    CQKVCalendarRecurrencePatternPtr ptrClone = pStored->ClonePattern();
    // Only the copy gets the reminders in property form. When it is written back,
    // CopyIntoStoredPattern strips them again.
    if (ptrClone)
        pStored->GetOccReminders().SaveToCustomProperties(ptrClone->GetCustomProperties(), pStored);
    return ptrClone;
}

void CQKVCalendarMemoryDataProvider::DoRemoveAllEvents()
{
    m_EventsMap.RemoveAll();
    m_PatternsMap.RemoveAll();
    m_tree.RemoveAll();
    // The cached days are recognised by pattern id and address, and both could recur after the
    // maps are cleared.
    m_mapSeriesDays.clear();
}

CQKVCalendarEventsPtr CQKVCalendarMemoryDataProvider::DoGetAllEvents()
{
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    POSITION pos = m_EventsMap.GetStartPosition();
    while (pos)
    {
        DWORD dwID;
        CQKVCalendarEvent* pEvent;
        m_EventsMap.GetNextAssoc(pos, dwID, pEvent);
        ptrEvents->Add(pEvent, TRUE);
    }
    // The list first shares the stored events, then swaps them for clones. Series stay as master
    // events and are not expanded.
    ptrEvents->CloneAll();
    return ptrEvents;
}

CQKVCalendarEventsPtr CQKVCalendarMemoryDataProvider::DoGetUpcomingEvents(COleDateTime, COleDateTimeSpan)
{
    // Both arguments are ignored: the answer is every stored event, and narrowing it to a period
    // is left to the caller.
    return DoGetAllEvents();
}

CQKVCalendarEventsPtr CQKVCalendarMemoryDataProvider::DoRetrieveDayEvents(COleDateTime dtDay)
{
    return RetrievePeriodEvents(dtDay, dtDay);
}

CQKVCalendarEventsPtr CQKVCalendarMemoryDataProvider::RetrievePeriodEvents(COleDateTime dtStart, COleDateTime dtEnd)
{
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    int nFirstDay = QKVCalendarGetDayNumber(dtStart), nLastDay = QKVCalendarGetDayNumber(dtEnd);
    m_tree.Query(nFirstDay, nLastDay, ptrEvents);
    // A series that surely has nothing on these days would add nothing: leaving it out spares its
    // expansion and changes neither the answer nor its order.
    for (int i = ptrEvents->GetCount() - 1; i >= 0; i--)
    {
        // Walks backwards, so a removal does not shift the entries still to be visited.
        CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i, FALSE);
        if (pEvent && pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster &&
            HasNoOccurrenceIn(pEvent, nFirstDay, nLastDay))
            ptrEvents->RemoveAt(i);
    }
    ExpandRecurrenceOccurrences(dtStart, dtEnd, ptrEvents);
    FilterDayEvents(dtStart, ptrEvents);
    // Callers get copies: the stored objects change only through the provider. Occurrences were just
    // made for this answer and are nobody else's, so they need no second copy.
    for (int i = ptrEvents->GetCount() - 1; i >= 0; i--)
    {
        CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i);
        if (!pEvent || pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
            continue;
        CQKVCalendarEventPtr ptrCopy = pEvent->CloneEvent();
        if (ptrCopy)
            ptrEvents->SetAt(i, ptrCopy.Detach());
        else
            ptrEvents->RemoveAt(i);
    }
    return ptrEvents;
}

// TRUE is a firm statement that the series adds nothing to these days; FALSE also covers every
// doubtful case. A needless FALSE costs one expansion, while a wrong TRUE would lose events.
BOOL CQKVCalendarMemoryDataProvider::HasNoOccurrenceIn(CQKVCalendarEvent* pMaster, int nFirstDay, int nLastDay)
{
    // Half a year either side: a calendar view asks for neighbouring days, so one expansion serves many.
    const int nMargin = 183;
    CQKVCalendarRecurrencePattern* pPattern = pMaster ? pMaster->GetRecurrencePattern() : NULL;
    if (!pPattern || nFirstDay > nLastDay)
        return FALSE;
    // Exceptions may be moved to any day: looked at as they are now, never cached. Each one that is
    // not deleted is added wherever its days touch the request.
    CQKVCalendarEvents* pExceptions = pPattern->GetStoredExceptions();
    for (int i = 0; pExceptions && i < pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = pExceptions->GetAt(i, FALSE);
        if (!pException || pException->IsRExceptionDeleted())
            continue;
        COleDateTime dtExcStart = pException->GetStartTime(), dtExcEnd = pException->GetEndTime();
        if (dtExcStart.GetStatus() != COleDateTime::valid || dtExcEnd.GetStatus() != COleDateTime::valid)
            return FALSE;
        // One day of slack on either side: an exception on day 100 forces FALSE for a request on
        // day 101, but not for day 102.
        if (QKVCalendarGetDayNumber(dtExcStart) - 1 <= nLastDay && nFirstDay <= QKVCalendarGetDayNumber(dtExcEnd) + 1)
            return FALSE;
    }

    CSeriesDays& rDays = m_mapSeriesDays[pPattern->GetPatternID()];
    // A different pattern object under the same id makes the entry worthless, so it is built anew.
    if (rDays.pPattern != pPattern)
    {
        rDays = CSeriesDays();
        rDays.pPattern = pPattern;
        COleDateTime dtS, dtE;
        pPattern->GetOccurrenceStartEnd(pPattern->GetPatternStartDate(), dtS, dtE);
        if (dtS.GetStatus() == COleDateTime::valid && dtE.GetStatus() == COleDateTime::valid && dtS <= dtE)
        {
            // Counts both end days: an occurrence from 22:00 to 02:00 the next day gives 2. A span
            // of 183 days or more is not recorded, and such a series is always left to the
            // expansion.
            int nSpan = QKVCalendarGetDayNumber(dtE) - QKVCalendarGetDayNumber(dtS) + 1;
            if (nSpan >= 0 && nSpan < nMargin)
                rDays.nSpanDays = nSpan;
        }
    }
    if (rDays.nSpanDays < 0)
        return FALSE;

    // The occurrences that could reach these days start from nFrom on.
    int nFrom = nFirstDay - rDays.nSpanDays;
    // The widened range must begin at day 1 or later, so 184 is the lowest nFrom accepted; outside
    // the limits the question is left open.
    if (nFrom - nMargin < 1 || nLastDay > 2000000 - nMargin)
        return FALSE;
    // Day 45000 with a span of 2 gives nFrom 44998 and caches 44815 to 45183. A later request for
    // day 45100 needs 45098 to 45100 and is answered without a new expansion.
    if (nFrom < rDays.nFirstDay || nLastDay > rDays.nLastDay)
    {
        rDays.nFirstDay = nFrom - nMargin;
        rDays.nLastDay = nLastDay + nMargin;
        rDays.arDays.clear();
        CQKVCalendarDatesArray arDates;
        pPattern->GetOccurrencesDates(arDates, COleDateTime((DATE)rDays.nFirstDay), COleDateTime((DATE)rDays.nLastDay));
        rDays.arDays.reserve((size_t)arDates.GetSize());
        for (INT_PTR i = 0; i < arDates.GetSize(); i++)
            rDays.arDays.push_back(QKVCalendarGetDayNumber(arDates[i]));
        // The binary search below needs ascending days, whatever order the pattern delivers them
        // in.
        std::sort(rDays.arDays.begin(), rDays.arDays.end());
    }
    std::vector<int>::const_iterator it = std::lower_bound(rDays.arDays.begin(), rDays.arDays.end(), nFrom);
    // The first start at or after nFrom decides. With starts on 44990 and 45004, nFrom 44998 and
    // nLastDay 45000, it is 45004, which is too late, so the answer is TRUE.
    return it == rDays.arDays.end() || *it > nLastDay;
}
