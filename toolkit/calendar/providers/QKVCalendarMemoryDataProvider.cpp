#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVPrefetch.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_set>

IMPLEMENT_DYNAMIC(CQKVCalendarMemoryDataProvider, CQKVCalendarData)

static const UINT QKV_DAYTREE_END = 0x80000000u;   // the root covers [0, 2^31)

// ------------------------------------------------------------------------------------------------
// Interval index

namespace
{
const UINT kResultBuckets = 67;   // the answer's map
const UINT kNodeBuckets = 17;     // a node's map

inline UINT NodeHi(UINT uLo, int nLevel)
{
    return nLevel >= 0 ? uLo + (2u << nLevel) : uLo + 1;
}
} // namespace

CQKVCalendarMemoryDataProvider::CDayIntervalTree::CDayIntervalTree()
    : m_pRoot(new CNode()), m_uNextSeq(0), m_uSeriesGeneration(0)
{
}

CQKVCalendarMemoryDataProvider::CDayIntervalTree::~CDayIntervalTree()
{
    DeleteNode(m_pRoot);
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::DeleteNode(CNode* pNode)
{
    if (!pNode)
        return;
    DeleteNode(pNode->pLeft);
    DeleteNode(pNode->pRight);
    delete pNode;
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::RemoveAll()
{
    // The new root first: a failed allocation leaves the tree whole.
    CNode* pRoot = new CNode();
    DeleteNode(m_pRoot);
    m_pRoot = pRoot;
    m_arSeries.clear();
    m_mapSeriesIndex.clear();
    m_uSeriesGeneration++;
}

BOOL CQKVCalendarMemoryDataProvider::CDayIntervalTree::GetEventDays(CQKVCalendarEvent* pEvent, UINT& ruStart,
                                                                     UINT& ruEnd)
{
    if (!pEvent)
        return FALSE;
    // Compared unsigned: a day before 1899-12-30 becomes huge and lands in no node.
    ruStart = (UINT)QKVCalendarGetDayNumber(pEvent->GetStartTime());
    ruEnd = (UINT)QKVCalendarGetDayNumber(pEvent->GetEndTime());
    return ruStart <= ruEnd && ruStart < QKV_DAYTREE_END;
}

CQKVCalendarMemoryDataProvider::CDayIntervalTree::CFound
CQKVCalendarMemoryDataProvider::CDayIntervalTree::MakeFound(const CEntry& entry, UINT uNodeLo, int nNodeLevel)
{
    CFound found;
    found.pEvent = entry.pEvent;
    found.uIDBucket = (UINT)((UINT_PTR)entry.uID >> 4) % kResultBuckets;
    found.uNodeLo = uNodeLo;
    found.nNodeLevel = nNodeLevel;
    found.uPtrBucket = (UINT)((UINT_PTR)entry.pEvent >> 4) % kNodeBuckets;
    found.uSeq = entry.uSeq;
    return found;
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Insert(CQKVCalendarEvent* pEvent)
{
    UINT uStart, uEnd;
    if (!GetEventDays(pEvent, uStart, uEnd))
        return;
    InsertKnown(pEvent, uStart, uEnd, pEvent->GetEventID(), pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster);
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::InsertKnown(CQKVCalendarEvent* pEvent, UINT uStart, UINT uEnd,
                                                                   UINT uID, BOOL bMaster)
{
    CEntry entry = {pEvent, m_uNextSeq++, uID};
    if (bMaster)
    {
        if (m_mapSeriesIndex.count(pEvent))
            return;
        m_mapSeriesIndex[pEvent] = m_arSeries.size();
        m_arSeries.push_back(CSeries{pEvent, uStart, uEnd, entry.uSeq, entry.uID});
        m_uSeriesGeneration++;
        return;
    }
    Walk(walkInsert, m_pRoot, 30, 0, QKV_DAYTREE_END, uStart, uEnd, entry, NULL);
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Remove(CQKVCalendarEvent* pEvent)
{
    std::unordered_map<CQKVCalendarEvent*, size_t>::iterator it = m_mapSeriesIndex.find(pEvent);
    if (it != m_mapSeriesIndex.end())
    {
        size_t nIndex = it->second;
        m_mapSeriesIndex.erase(it);
        if (nIndex + 1 != m_arSeries.size())
        {
            m_arSeries[nIndex] = m_arSeries.back();
            m_mapSeriesIndex[m_arSeries[nIndex].pEvent] = nIndex;
        }
        m_arSeries.pop_back();
        m_uSeriesGeneration++;
        return;
    }
    UINT uStart, uEnd;
    if (GetEventDays(pEvent, uStart, uEnd))
    {
        CEntry entry = {pEvent, 0, 0};
        Walk(walkRemove, m_pRoot, 30, 0, QKV_DAYTREE_END, uStart, uEnd, entry, NULL);
    }
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::SortFound(std::vector<CFound>& arFound)
{
    // The answer's map lists its buckets in turn, each newest entry first. The walk puts in the
    // nodes from the root down and from left to right (a node with a lower start, or the same start
    // and a higher level, comes earlier), and each node its events bucket by bucket, newest first.
    std::sort(arFound.begin(), arFound.end(), [](const CFound& a, const CFound& b) {
        if (a.uIDBucket != b.uIDBucket)
            return a.uIDBucket < b.uIDBucket;
        if (a.uNodeLo != b.uNodeLo)
            return a.uNodeLo > b.uNodeLo;
        if (a.nNodeLevel != b.nNodeLevel)
            return a.nNodeLevel < b.nNodeLevel;
        if (a.uPtrBucket != b.uPtrBucket)
            return a.uPtrBucket > b.uPtrBucket;
        return a.uSeq < b.uSeq;
    });
}

int CQKVCalendarMemoryDataProvider::CDayIntervalTree::OneDayLevel(const CSeries& series, UINT uDay)
{
    // The node of level n on the path covers the 2^k days (k = n + 1) around the day that share its
    // bits from k up; the series covers it whole while clearing the day's k low bits stays at or
    // after the start and setting them stays at or before the end. Clearing keeps the day above
    // uStart - 1 exactly while k is at most the highest bit where the two differ, and setting keeps
    // it below uEnd + 1 likewise, so the highest level is read off those two bits (no search over
    // the levels, whose branches the processor cannot foresee).
    int nMaxK = 31;
    if (series.uStart > 0)
        nMaxK = std::min(nMaxK, 31 - __builtin_clz(uDay ^ (series.uStart - 1)));
    nMaxK = std::min(nMaxK, 63 - __builtin_clzll((unsigned long long)uDay ^ ((unsigned long long)series.uEnd + 1)));
    return nMaxK - 1;
}

// Finds the node of the day tree at which a query of [uFirstDay, uLastDay] meets the given series, the
// node that places it among the query's results; lets a query take the long series without walking them.
// A one-day query has a closed answer (OneDayLevel); longer ones retrace the insertion.
BOOL CQKVCalendarMemoryDataProvider::CDayIntervalTree::FindSeries(const CSeries& series, UINT uFirstDay,
                                                                  UINT uLastDay, CFound& rFound)
{
    if (uFirstDay == uLastDay)
    {
        // One day: the highest node on the day's path that the series covers whole.
        UINT uDay = uFirstDay;
        if (uDay >= QKV_DAYTREE_END || series.uStart > uDay || series.uEnd < uDay)
            return FALSE;
        const int nLow = OneDayLevel(series, uDay);
        UINT uSize = 1u << (nLow + 1);
        CEntry entry = {series.pEvent, series.uSeq, series.uID};
        rFound = MakeFound(entry, uDay & ~(uSize - 1), nLow);
        return TRUE;
    }
    // Follows the insertion of the series' days from the root, left before right, keeping only the
    // nodes a query of [uFirstDay, uLastDay] reaches; the first node holding it that the query
    // collects from is where the query finds it.
    struct CStep
    {
        UINT uLo;
        int nLevel;
    };
    CStep stack[70];
    int nTop = 0;
    stack[nTop++] = CStep{0, 30};
    while (nTop > 0)
    {
        CStep step = stack[--nTop];
        UINT uHi = NodeHi(step.uLo, step.nLevel);
        if (series.uStart <= step.uLo && series.uEnd >= uHi - 1)
        {
            if (uLastDay >= step.uLo && uFirstDay < uHi)
            {
                CEntry entry = {series.pEvent, series.uSeq, series.uID};
                rFound = MakeFound(entry, step.uLo, step.nLevel);
                return TRUE;
            }
            continue;
        }
        if (step.nLevel < 0)
            continue;
        UINT uMid = step.uLo + (1u << step.nLevel);
        // Right first onto the stack, so that the left is taken first; each only where both the
        // insertion and the query go.
        if (series.uEnd >= uMid && uLastDay >= uMid)
            stack[nTop++] = CStep{uMid, step.nLevel - 1};
        if (series.uStart <= uMid && uFirstDay <= uMid)
            stack[nTop++] = CStep{step.uLo, step.nLevel - 1};
    }
    return FALSE;
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::CollectDay(int nDay, std::vector<CFound>& arFound) const
{
    UINT uDay = (UINT)nDay;
    if (uDay >= QKV_DAYTREE_END)
        return;
    // Only the nodes on the day's own path hold events touching it.
    const CNode* pNode = m_pRoot;
    UINT uLo = 0;
    for (int nLevel = 30; pNode; nLevel--)
    {
        for (const CEntry& entry : pNode->arEvents)
            arFound.push_back(MakeFound(entry, uLo, nLevel));
        if (nLevel < 0)
            break;
        UINT uMid = uLo + (1u << nLevel);
        if (uDay < uMid)
        {
            pNode = pNode->pLeft;
        }
        else
        {
            pNode = pNode->pRight;
            uLo = uMid;
        }
    }
}

void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Query(int nFirstDay, int nLastDay, CQKVCalendarEvents* pResult)
{
    std::vector<CFound> arFound;
    CEntry none = {NULL, 0, 0};
    UINT uFirst = (UINT)nFirstDay, uLast = (UINT)nLastDay;
    Walk(walkQuery, m_pRoot, 30, 0, QKV_DAYTREE_END, uFirst, uLast, none, &arFound);
    if (uFirst != uLast)
    {
        // An event met again in a later node keeps its first place.
        std::unordered_set<CQKVCalendarEvent*> setSeen;
        size_t nKept = 0;
        for (size_t i = 0; i < arFound.size(); i++)
            if (setSeen.insert(arFound[i].pEvent).second)
                arFound[nKept++] = arFound[i];
        arFound.resize(nKept);
    }
    for (const CSeries& series : m_arSeries)
    {
        CFound found;
        if (FindSeries(series, uFirst, uLast, found))
            arFound.push_back(found);
    }
    SortFound(arFound);
    if (pResult)
        for (const CFound& found : arFound)
            pResult->Add(found.pEvent, TRUE);
}

// The one walk of the day tree for inserting, removing and querying: an entry lives in the highest nodes
// whose whole day range its days cover, so an insertion or removal stops there, while a query collects the
// entries of every node its range touches on the way down.
void CQKVCalendarMemoryDataProvider::CDayIntervalTree::Walk(EWalk eWalk, CNode* pNode, int nLevel, UINT uLo,
                                                            UINT uHi, UINT uStart, UINT uEnd, const CEntry& entry,
                                                            std::vector<CFound>* pFound)
{
    UINT uMid = nLevel >= 0 ? uLo + (1u << nLevel) : uLo;

    if (eWalk != walkQuery)
    {
        if (uStart <= uLo && uEnd >= uHi - 1)
        {
            std::vector<CEntry>& arEvents = pNode->arEvents;
            std::vector<CEntry>::iterator it =
                std::find_if(arEvents.begin(), arEvents.end(), [&entry](const CEntry& e) { return e.pEvent == entry.pEvent; });
            if (eWalk == walkInsert)
            {
                if (it == arEvents.end())
                    arEvents.push_back(entry);
            }
            else if (it != arEvents.end())
            {
                *it = arEvents.back();
                arEvents.pop_back();
            }
            return;
        }
    }
    else if (uEnd >= uLo && uStart < uHi)
    {
        for (const CEntry& e : pNode->arEvents)
            pFound->push_back(MakeFound(e, uLo, nLevel));
    }

    if (nLevel < 0)
        return;

    if (uStart <= uMid)
    {
        if (!pNode->pLeft && eWalk == walkInsert)
            pNode->pLeft = new CNode();
        if (pNode->pLeft)
            Walk(eWalk, pNode->pLeft, nLevel - 1, uLo, uMid, uStart, uEnd, entry, pFound);
    }
    if (uEnd >= uMid)
    {
        if (!pNode->pRight && eWalk == walkInsert)
            pNode->pRight = new CNode();
        if (pNode->pRight)
            Walk(eWalk, pNode->pRight, nLevel - 1, uMid, uHi, uStart, uEnd, entry, pFound);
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
    m_tree.RemoveAll();
    m_EventsMap.RemoveAll();
    m_PatternsMap.RemoveAll();
}

BOOL CQKVCalendarMemoryDataProvider::Create()
{
    // A file that the last Open could not read is a calendar all the same (damaged, or written by a
    // newer version): an empty one is not put in its place.
    const CString strFile = GetDataSource();
    if (!m_strUnreadFile.IsEmpty() && m_strUnreadFile.CompareNoCase(strFile) == 0 &&
        GetFileAttributes(strFile) != INVALID_FILE_ATTRIBUTES)
    {
        m_strLastError = _T("The calendar file exists but could not be read; no new calendar is made in its place.");
        return FALSE;
    }
    // Open only once the new file is written: a calendar with no store to save to would be kept, edited
    // and then fail at every later save, the last one at exit.
    const BOOL bWasOpened = m_bOpened;
    m_bOpened = TRUE;
    if (Save())
        return TRUE;
    m_bOpened = bWasOpened;
    return FALSE;
}

// What Close lets go of, without a word to anyone: nobody is left to hear it.
void CQKVCalendarMemoryDataProvider::OnOutsideHoldersGone()
{
    m_tree.RemoveAll();
    m_EventsMap.RemoveAll();
    m_PatternsMap.RemoveAll();
    ForgetSeriesDays();
    m_cache.Reset();
}

void CQKVCalendarMemoryDataProvider::Close()
{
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
    {
        // Events read this way are stored as they are read, without the change steps that move the
        // change stamp: what a save would write has changed all the same.
        MarkChanged();
        LoadFromPropExchange(pPX);
        MarkChanged();
    }
    else
    {
        SaveToPropExchange(pPX);
    }
}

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

namespace
{
// A map keeps its number of buckets: one that holds four times as many entries gets eight times as
// many buckets (odd, as the hash of an id is the id / 16, and ids of the same day are often near).
template <class TMap>
void GrowForMore(TMap& map)
{
    if ((UINT)map.GetCount() >= 4 * map.GetHashTableSize() && map.GetHashTableSize() < (1u << 24))
        map.SetHashTableSize(8 * map.GetHashTableSize() + 1);
}
} // namespace

void CQKVCalendarMemoryDataProvider::GrowMapsForOneMore(BOOL bPattern)
{
    GrowForMore(m_EventsMap);
    if (bPattern)
        GrowForMore(m_PatternsMap);
}

// Stores a copy of the event under a new ID (and its pattern under a new pattern ID), telling the caller's
// event the IDs it got, and enters the copy in the day tree. An exception is kept inside its pattern: it
// only gets an ID here. A new series drops the cached series days.
BOOL CQKVCalendarMemoryDataProvider::DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID)
{
    if (!pEvent)
        return FALSE;
    // The store's own steps are public too: whoever calls them changes what the next save writes.
    MarkChanged();

    DWORD dwNewID = 0;
    if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceException)
    {
        // Stored inside its pattern; only the id is handed out here.
        if (!GetNewID(m_EventsMap, pEvent->GetEventID(), dwNewID))
            return FALSE;
        rdwNewEventID = dwNewID;
        return TRUE;
    }

    CQKVCalendarEventPtr ptrClone = pEvent->CloneEvent();
    if (!ptrClone)
        return FALSE;
    DWORD dwNewPatternID = 0;
    CQKVCalendarRecurrencePattern* pClonePattern =
        ptrClone->GetRecurrenceState() == qkvCalendarRecurrenceMaster ? ptrClone->GetRecurrencePattern() : NULL;
    GrowMapsForOneMore(pClonePattern != NULL);
    if (!GetNewID(m_EventsMap, pEvent->GetEventID(), dwNewID))
        return FALSE;
    if (pClonePattern && !GetNewID(m_PatternsMap, pEvent->GetRecurrencePatternID(), dwNewPatternID))
        return FALSE;

    ptrClone->SetEventID(dwNewID);
    pEvent->SetEventID(dwNewID);
    if (pClonePattern)
    {
        ForgetSeriesDays();
        ptrClone->SetRecurrencePatternID(dwNewPatternID);
        pEvent->SetRecurrencePatternID(dwNewPatternID);
        m_PatternsMap.SetAt(dwNewPatternID, pClonePattern);
    }
    ptrClone->SetStoredObject(TRUE);
    m_EventsMap.SetAt(dwNewID, ptrClone);
    m_tree.Insert(ptrClone);

    rdwNewEventID = dwNewID;
    return TRUE;
}

BOOL CQKVCalendarMemoryDataProvider::TakeEventIntoCache(CQKVCalendarEvent* pEvent)
{
    // Adding would copy it exactly and send nothing that is heard (a store of this very class without a
    // day cache of its own), give it its own ids, and copy its fields directly: an event of this very
    // class with no two custom properties, whose order within a hash bucket a copy reverses (twice for
    // a pattern, so its own pattern may have them).
    if (!m_bOpened || !pEvent || typeid(*this) != typeid(CQKVCalendarMemoryDataProvider) || m_cache.m_eCacheMode != 0 ||
        typeid(*pEvent) != typeid(CQKVCalendarEvent))
        return FALSE;
    const DWORD dwID = pEvent->GetEventID();
    if (dwID == 0 || m_EventsMap.Exists(dwID) || (pEvent->HasCustomProperties() && pEvent->GetCustomProperties()->GetCount() > 1))
        return FALSE;
    const int nState = pEvent->GetRecurrenceState();
    CQKVCalendarRecurrencePattern* pPattern = NULL;
    if (nState == qkvCalendarRecurrenceMaster)
    {
        pPattern = pEvent->GetRecurrencePattern();
        if (!pPattern || pEvent->GetRecurrencePatternID() == 0 || m_PatternsMap.Exists(pEvent->GetRecurrencePatternID()))
            return FALSE;
    }
    else if (nState != qkvCalendarRecurrenceNotRecurring)
    {
        return FALSE;
    }

    MarkChanged();
    GrowMapsForOneMore(pPattern != NULL);
    if (pPattern)
    {
        ForgetSeriesDays();
        pPattern->SetMasterEventID(dwID);
        m_PatternsMap.SetAt(pEvent->GetRecurrencePatternID(), pPattern);
        // Adding hands the occurrence reminders over in the custom properties and takes those off again.
        if (pPattern->GetOccReminders().GetSize() > 0)
            pPattern->GetOccReminders().SaveToCustomProperties(pPattern->GetCustomProperties(), pPattern);
        RemoveOccurrenceReminderProperties(pPattern->GetCustomProperties());
    }
    pEvent->SetStoredObject(TRUE);
    m_EventsMap.SetAt(dwID, pEvent);
    m_tree.Insert(pEvent);

    SendNotification(QKV_NC_CALENDAR_EVENT_ADDED, (WPARAM)dwID, (LPARAM)pEvent);
    if (pPattern)
        SendNotification(QKV_NC_CALENDAR_PATTERN_ADDED, (WPARAM)pEvent->GetRecurrencePatternID(), 0);
    MarkChanged();
    return TRUE;
}

BOOL CQKVCalendarMemoryDataProvider::DoUpdateEvent(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return FALSE;
    MarkChanged();
    int nState = pEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
        return TRUE;

    CQKVCalendarEvent* pStored = m_EventsMap.Find(pEvent->GetEventID());
    if (!pStored)
        return FALSE;
    pStored->SetSharedCopy(NULL);
    m_tree.Remove(pStored);
    if (pStored->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
    {
        ForgetSeriesDays();
        m_PatternsMap.RemoveKey(pStored->GetRecurrencePatternID());
    }
    m_EventsMap.RemoveKey(pEvent->GetEventID());

    DWORD dwID = pEvent->GetEventID();
    return DoCreateEvent(pEvent, dwID);
}

BOOL CQKVCalendarMemoryDataProvider::DoDeleteEvent(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return FALSE;
    MarkChanged();
    int nState = pEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
        return TRUE;

    CQKVCalendarEventPtr ptrStored(m_EventsMap.Find(pEvent->GetEventID()), TRUE);
    if (!ptrStored || !m_EventsMap.RemoveKey(pEvent->GetEventID()))
        return FALSE;
    ptrStored->SetSharedCopy(NULL);
    if (ptrStored->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
        ForgetSeriesDays();
    m_tree.Remove(ptrStored);
    return TRUE;
}

void CQKVCalendarMemoryDataProvider::CopyIntoStoredPattern(CQKVCalendarRecurrencePattern* pPattern)
{
    MarkChanged();
    ForgetSeriesDays();
    CQKVCalendarRecurrencePattern* pStored = m_PatternsMap.Find(pPattern->GetPatternID());
    if (!pStored || pStored == pPattern)
        return;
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
    MarkChanged();
    ForgetSeriesDays();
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
    if (ptrClone)
        pStored->GetOccReminders().SaveToCustomProperties(ptrClone->GetCustomProperties(), pStored);
    return ptrClone;
}

BOOL CQKVCalendarMemoryDataProvider::DoRemoveAllEvents()
{
    MarkChanged();
    m_EventsMap.RemoveAll();
    m_PatternsMap.RemoveAll();
    m_tree.RemoveAll();
    ForgetSeriesDays();
    return TRUE;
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
    ptrEvents->CloneAll();
    return ptrEvents;
}

CQKVCalendarEventsPtr CQKVCalendarMemoryDataProvider::DoGetUpcomingEvents(COleDateTime, COleDateTimeSpan)
{
    return DoGetAllEvents();
}

CQKVCalendarEventsPtr CQKVCalendarMemoryDataProvider::DoRetrieveDayEvents(COleDateTime dtDay)
{
    return RetrievePeriodEvents(dtDay, dtDay);
}

// Up to this many events a day's stored events are asked of the memory all at once: what the nearer
// caches cannot hold of them waits in the last-level cache for its turn. Beyond it they would push each
// other out of that too, and are asked for a few at a time ahead of their turn. (Measured: a day of
// 28,600 events is answered sooner all at once, one of 143,000 a few at a time.)
static const size_t kPrefetchDayAtOnce = 65536;

CQKVCalendarEventsPtr CQKVCalendarMemoryDataProvider::RetrievePeriodEvents(COleDateTime dtStart, COleDateTime dtEnd)
{
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    int nFirstDay = QKVCalendarGetDayNumber(dtStart), nLastDay = QKVCalendarGetDayNumber(dtEnd);
    // A single whole day (the views' request) looks only at the series that may have something on
    // it: the others would be expanded to nothing, so the answer and its order stay the same.
    DATE dStart = (DATE)dtStart;
    if (dStart == (DATE)dtEnd && dtStart.GetStatus() == dtEnd.GetStatus() && dtStart.GetStatus() == COleDateTime::valid &&
        dStart >= 0 && dStart == (DATE)nFirstDay && (UINT)nFirstDay < QKV_DAYTREE_END)
    {
        CollectDayEvents(nFirstDay);
        AnswerCollectedDay(dtStart, ptrEvents);
        return ptrEvents;
    }
    m_tree.Query(nFirstDay, nLastDay, ptrEvents);
    ExpandRecurrenceOccurrences(dtStart, dtEnd, ptrEvents);
    FilterDayEvents(dtStart, ptrEvents);
    CopyStoredFrom(ptrEvents, 0);
    return ptrEvents;
}

// Callers get copies: the stored objects change only through the provider. Occurrences were just
// made for this answer and are nobody else's, so they need no second copy.
void CQKVCalendarMemoryDataProvider::CopyStoredFrom(CQKVCalendarEvents* pEvents, int nFrom)
{
    for (int i = pEvents->GetCount() - 1; i >= nFrom; i--)
    {
        CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
        if (!pEvent || pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
            continue;
        CQKVCalendarEventPtr ptrCopy = CopyForAnswer(pEvent);
        if (ptrCopy)
            pEvents->SetAt(i, ptrCopy.Detach());
        else
            pEvents->RemoveAt(i);
    }
}

CQKVCalendarEventPtr CQKVCalendarMemoryDataProvider::CopyForAnswer(CQKVCalendarEvent* pStored)
{
    // A reader that only shows the events gets the shared copies, except of events with custom
    // properties, which reading a day may rewrite.
    return IsSharingReads() && !pStored->HasCustomProperties() ? GetSharedCopy(pStored) : pStored->CloneEvent();
}

// The answer of the day whose stored events CollectDayEvents ordered, as the expansion of the listed
// series and the filter of the base would leave that list, with copies in place of the stored events:
// the events other than series in their order, then each series' occurrences and exceptions, the last
// series first. The stored events are never put into a list: their counts are not touched, which on
// a crowded day was a locked increment and decrement on each of some hundred lines just fetched.
void CQKVCalendarMemoryDataProvider::AnswerCollectedDay(const COleDateTime& dtDay, CQKVCalendarEvents* pResult)
{
    // Taken out of the member for the while: a provider of a derived class asked for a day by what
    // this calls would otherwise overwrite the list being walked.
    std::vector<CQKVCalendarEvent*> arStored;
    arStored.swap(m_arDayEvents);
    std::vector<unsigned char> arWays;
    arWays.swap(m_arDaySeriesWays);
    // Series mostly give one occurrence or exception each in their place, and a few give more.
    pResult->Reserve((int)arStored.size() + 16);
    // The stored events lie all over the store. A day of a size the caches hold had them all asked of
    // the memory at once (CollectDayEvents); the events of a larger day would push each other out of
    // the caches before their turn, so each is asked for some events ahead of its turn. What the answer
    // reads next of each (its shared copy, which the answer compares and counts, or the texts a new copy
    // takes) is asked for a few events ahead, once the event itself is likely in.
    const size_t nStored = arStored.size();
    const size_t kAhead = nStored > kPrefetchDayAtOnce ? 16 : 0;
    const size_t kNextAhead = kAhead ? kAhead / 2 : 8;
    const BOOL bSharing = IsSharingReads();
    auto AskNext = [&](size_t j) {
        if (j >= nStored)
            return;
        const CQKVCalendarEvent* pStored = arStored[j];
        if (const CQKVCalendarEvent* pShared = bSharing ? pStored->PeekSharedCopy() : NULL)
            QKVPrefetchObject(pShared, true);
        else
            pStored->PrefetchTexts();
    };
    for (size_t j = 0; j < kAhead && j < nStored; j++)
        QKVPrefetchObject(arStored[j]);
    for (size_t j = 0; j < kNextAhead; j++)
        AskNext(j);
    std::vector<size_t> arMasters;
    BOOL bCustomProperties = FALSE;   // an event of the answer has custom properties
    for (size_t i = 0; i < nStored; i++)
    {
        if (kAhead && i + kAhead < nStored)
            QKVPrefetchObject(arStored[i + kAhead]);
        AskNext(i + kNextAhead);
        CQKVCalendarEvent* pStored = arStored[i];
        if (pStored->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
        {
            arMasters.push_back(i);
            continue;
        }
        CQKVCalendarEventPtr ptrCopy = CopyForAnswer(pStored);
        if (!ptrCopy)
            continue;
        // A shared copy has none; a copy of its own may have some.
        if (!bCustomProperties && ptrCopy != pStored->PeekSharedCopy())
            bCustomProperties = ptrCopy->HasCustomProperties();
        pResult->Add(ptrCopy.Detach());
    }
    const int nSingles = pResult->GetCount();
    for (size_t m = arMasters.size(); m-- > 0;)
    {
        const size_t i = arMasters[m];
        CQKVCalendarEvent* pMaster = arStored[i];
        CQKVCalendarRecurrencePattern* pPattern = pMaster->GetRecurrencePattern();
        if (!pPattern)
            continue;
        if (arWays[i] == seriesOneOccurrence)
        {
            pPattern->AddOccurrenceStartingOn(pResult, QKVCalendarGetDayNumber(dtDay), pMaster);
            continue;
        }
        if (arWays[i] == seriesAwayFromExceptions)
        {
            pPattern->GetOccurrencesAwayFromExceptions(pResult, dtDay, dtDay, pMaster);
            continue;
        }
        int nFrom = pResult->GetCount();
        pPattern->GetOccurrences(pResult, dtDay, dtDay, pMaster);
        // What the series added of its own (its exceptions) is handed out as copies too.
        CopyStoredFrom(pResult, nFrom);
    }
    for (int i = nSingles; i < pResult->GetCount() && !bCustomProperties; i++)
        bCustomProperties = pResult->GetAt(i, FALSE)->HasCustomProperties();
    // The copies have the times of their originals: filtered after copying, the list is the same.
    FilterDayEvents(dtDay, pResult);
    // The base's passes would find no series left to expand and nothing to filter, nor, without
    // custom properties, anything to process.
    if (!bCustomProperties)
        MarkDayAnswerComplete(pResult);
    arStored.clear();
    m_arDayEvents.swap(arStored);   // its room is kept for the next day
    arWays.clear();
    m_arDaySeriesWays.swap(arWays);
}

void CQKVCalendarMemoryDataProvider::ForgetSeriesDays()
{
    m_uSeriesGeneration++;
}

// A stored event holds its shared copy itself: a stored event that goes (replaced, removed, or an
// exception of a pattern that changed) takes its copy with it, so no copy outlives its original.
CQKVCalendarEventPtr CQKVCalendarMemoryDataProvider::GetSharedCopy(CQKVCalendarEvent* pStored)
{
    if (CQKVCalendarEvent* pShared = pStored->PeekSharedCopy())
    {
        // Copy on write: a reader that changed the copy it was handed keeps it as its own, and later
        // readers get a new one.
        if (pShared->IsUnchangedCopyOf(pStored))
            return CQKVCalendarEventPtr(pShared, TRUE);
        pStored->SetSharedCopy(NULL);
    }
    CQKVCalendarEventPtr ptrCopy = pStored->CloneEvent();
    if (!ptrCopy)
        return ptrCopy;
    // Views take it for an object that never changes: a change of the stored event makes a new copy.
    ptrCopy->SetStoredObject(TRUE);
    pStored->SetSharedCopy(ptrCopy);
    return ptrCopy;
}

// On one day's path a node's level alone tells it apart, so the place of an event in a day's answer
// (see SortFound) fits in one number: id bucket, level, pointer bucket reversed, insertion.
static unsigned long long DayOrderKey(const CQKVCalendarMemoryDataProvider::CDayIntervalTree::CFound& found)
{
    return ((unsigned long long)found.uIDBucket << 48) | ((unsigned long long)(found.nNodeLevel + 1) << 40) |
           ((unsigned long long)(16 - found.uPtrBucket) << 32) | found.uSeq;
}

// A block's entry of a series carries, above its place, how the day expands the series (a ESeriesWay);
// it takes no part in the order.
static const int kWayShift = 62;
static const unsigned long long kWayMask = 3ull << kWayShift;

static inline UINT OrderBucket(unsigned long long uKey)
{
    return (UINT)((uKey & ~kWayMask) >> 48);
}

// The events of one day from the day tree, plus the long series kept per block of days, in the store's
// answer order. The order is packed into one number per event (DayOrderKey) so that plain comparisons
// do it; the events are prefetched first, as they lie all over memory and each is read several times.
void CQKVCalendarMemoryDataProvider::CollectDayEvents(int nDay)
{
    m_arDayEvents.clear();
    if ((UINT)nDay >= QKV_DAYTREE_END)
        return;
    std::vector<CDayIntervalTree::CFound>& arFound = m_arFound;
    arFound.clear();
    m_tree.CollectDay(nDay, arFound);
    // The day's series come from its block with their places already worked out.
    const CSeriesBlock& block = GetSeriesBlock(nDay);
    const int nIndex = nDay % SERIES_BLOCK_DAYS;
    const COrder* const pSeriesFirst = block.arSeries.data() + block.arDayStart[nIndex];
    const COrder* const pSeriesLast = block.arSeries.data() + block.arDayStart[nIndex + 1];
    // The stored events are spread over the whole store and each is read several times below and in
    // the answer: asking for all of them at once lets the memory fetch them side by side instead of
    // one after another. A day larger than the caches hold has its events other than series asked
    // for while the answer is made (AnswerCollectedDay).
    const bool bAllAtOnce = arFound.size() + (pSeriesLast - pSeriesFirst) <= kPrefetchDayAtOnce;
    if (bAllAtOnce)
    {
        for (const CDayIntervalTree::CFound& found : arFound)
            QKVPrefetchObject(found.pEvent);
    }
    for (const COrder* p = pSeriesFirst; p != pSeriesLast; p++)
        QKVPrefetchObject(p->second);
    // Placed by id bucket first (a day has about one event per bucket), then put in order within
    // each bucket: cheaper than a general sort of the day.
    std::vector<COrder>& arOrder = m_arDayOrder;
    arOrder.resize(arFound.size() + (pSeriesLast - pSeriesFirst));
    size_t anBucketStart[kResultBuckets + 1] = {};
    for (const CDayIntervalTree::CFound& found : arFound)
        anBucketStart[found.uIDBucket + 1]++;
    for (const COrder* p = pSeriesFirst; p != pSeriesLast; p++)
        anBucketStart[OrderBucket(p->first) + 1]++;
    for (UINT b = 0; b < kResultBuckets; b++)
        anBucketStart[b + 1] += anBucketStart[b];
    for (const CDayIntervalTree::CFound& found : arFound)
        arOrder[anBucketStart[found.uIDBucket]++] = COrder(DayOrderKey(found), found.pEvent);
    for (const COrder* p = pSeriesFirst; p != pSeriesLast; p++)
        arOrder[anBucketStart[OrderBucket(p->first)]++] = *p;
    // Each bucket now ends where the next begins. A bucket mostly holds one or two events; a sort
    // per bucket keeps a day that crowds one bucket (ids 67 * 16 apart) from costing the square.
    for (size_t b = 0, nFrom = 0; b < kResultBuckets; nFrom = anBucketStart[b++])
        if (anBucketStart[b] - nFrom > 1)
            std::sort(arOrder.begin() + nFrom, arOrder.begin() + anBucketStart[b],
                      [](const COrder& x, const COrder& y) {
                          return (x.first & ~kWayMask) < (y.first & ~kWayMask);
                      });
    m_arDayEvents.reserve(arOrder.size());
    m_arDaySeriesWays.clear();
    m_arDaySeriesWays.reserve(arOrder.size());
    for (const COrder& order : arOrder)
    {
        m_arDayEvents.push_back(order.second);
        m_arDaySeriesWays.push_back((unsigned char)(order.first >> kWayShift));
    }
    // Then for their texts, which every copy and occurrence takes, and for what the expansion of the
    // series reads: each step's addresses are read from what the step before asked for, and taking
    // a step for all series before the next lets their reads overlap instead of waiting one by one.
    if (bAllAtOnce)
    {
        for (const COrder& order : arOrder)
            order.second->PrefetchTexts();
    }
    else
    {
        for (const COrder* p = pSeriesFirst; p != pSeriesLast; p++)
            p->second->PrefetchTexts();
    }
    // The patterns are read off their masters once; the steps that reach the exceptions are taken
    // only for the series near one, and a series giving the one occurrence starting on the day (most
    // series on most days) needs only its pattern's head: at a million events every line asked for
    // waits for memory, and the rest of the pattern would be some three lines more per series.
    std::vector<std::pair<const CQKVCalendarRecurrencePattern*, ESeriesWay>>& arPatterns = m_arDayPatterns;
    arPatterns.clear();
    for (const COrder* p = pSeriesFirst; p != pSeriesLast; p++)
        if (const CQKVCalendarRecurrencePattern* pPattern = p->second->GetRecurrencePattern())
        {
            const ESeriesWay eWay = (ESeriesWay)(p->first >> kWayShift);
            if (eWay == seriesOneOccurrence)
                pPattern->PrefetchForOneOccurrence();
            else
                pPattern->PrefetchForExpansion(0);
            arPatterns.push_back(std::make_pair(pPattern, eWay));
        }
    for (int nStep = 1; nStep < CQKVCalendarRecurrencePattern::EXPANSION_PREFETCH_STEPS; nStep++)
        for (const std::pair<const CQKVCalendarRecurrencePattern*, ESeriesWay>& pattern : arPatterns)
            if (pattern.second == seriesWhole || (nStep == 1 && pattern.second == seriesAwayFromExceptions))
                pattern.first->PrefetchForExpansion(nStep, pattern.second == seriesWhole);
    arFound.clear();
}

// The steps of GetSeriesBlock and what they share: the days worked out (the block asked for, and the
// next one with it), and the marks made so far, each a series that may add something to a day.
class CQKVCalendarMemoryDataProvider::CSeriesBlockMaker
{
public:
    CSeriesBlockMaker(CQKVCalendarMemoryDataProvider& provider, int nFirst);
    static void DropStaleBlocks(CQKVCalendarMemoryDataProvider& provider);
    void MarkSeriesOfSpan();
    CSeriesBlock& KeepBlocks();

private:
    void PrefetchSeriesAhead(size_t nIndex);
    void MarkSeries(size_t nSeries);
    int SeriesReach(size_t nSeries, CQKVCalendarRecurrencePattern* pPattern);
    void MarkExceptions(CQKVCalendarRecurrencePattern* pPattern, int nReach);
    void MarkOccurrences(CQKVCalendarRecurrencePattern* pPattern, int nReach);
    void Mark(int nDayFrom, int nDayTo);
    void MarkNear(int nDayFrom, int nDayTo);
    CSeriesBlock& TakeBlock(int nBlockFirst);
    void GroupMarksByDay(CSeriesBlock& block, int nBlock);

    CQKVCalendarMemoryDataProvider& m_provider;
    const std::vector<CDayIntervalTree::CSeries>& m_arSeries;
    std::vector<CBlockMark>& m_arMarks;
    const int m_nFirst;
    int m_nBlocks;
    int m_nSpanDays;
    int m_nLast;
    CQKVCalendarDatesArray m_arDates;
    // The series being marked: its own days within the span, and how its days are expanded.
    int m_nSeries = 0;
    int m_nFrom = 0, m_nTo = 0;
    bool m_bOneOccurrence = false;
    // Occurrences close together, and exceptions, name a day more than once: once is enough.
    bool m_abMarked[2 * SERIES_BLOCK_DAYS];
    bool m_abNearException[2 * SERIES_BLOCK_DAYS];
};

// Blocks made before a change are of no use any more; many blocks are not kept for ever either, nor
// more than some 64 MB of them (a block of a million events names some 160,000 series).
void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::DropStaleBlocks(CQKVCalendarMemoryDataProvider& provider)
{
    const size_t nMaxBlocks = 256, nMaxEntries = (size_t)1 << 22;
    if (provider.m_uBlocksGeneration == provider.m_uSeriesGeneration &&
        provider.m_uBlocksTreeGeneration == provider.m_tree.GetSeriesGeneration() &&
        provider.m_mapSeriesBlocks.size() < nMaxBlocks && provider.m_nBlockEntries < nMaxEntries)
        return;
    // The memory of a few is kept for the next blocks: blocks are worked out again after every
    // change, and fresh blocks of this size cost the heap a mapping and page faults each time.
    const size_t nMaxSpare = 16;
    for (std::pair<const int, CSeriesBlock>& kept : provider.m_mapSeriesBlocks)
        if (provider.m_arSpareBlocks.size() < nMaxSpare)
            provider.m_arSpareBlocks.push_back(std::move(kept.second));
    provider.m_mapSeriesBlocks.clear();
    provider.m_nBlockEntries = 0;
    provider.m_arSeriesReach.assign(provider.m_tree.GetSeries().size(), 0);
    provider.m_uBlocksGeneration = provider.m_uSeriesGeneration;
    provider.m_uBlocksTreeGeneration = provider.m_tree.GetSeriesGeneration();
}

// The next block is worked out with the one asked for, unless it is known already or lies past the
// last date: views mostly move on to later days, and what a block reads of every series it names
// (master, pattern, exceptions, spread over the whole store) is what the next one reads again. Read
// once, two blocks cost little more than one.
CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::CSeriesBlockMaker(CQKVCalendarMemoryDataProvider& provider,
                                                                     int nFirst)
    : m_provider(provider), m_arSeries(provider.m_tree.GetSeries()), m_arMarks(provider.m_arBlockMarks),
      m_nFirst(nFirst)
{
    const int nLastDate = 2958465;   // 9999-12-31
    m_nBlocks = nFirst <= nLastDate - 2 * SERIES_BLOCK_DAYS + 1 &&
                        !provider.m_mapSeriesBlocks.count(nFirst + SERIES_BLOCK_DAYS)
                    ? 2
                    : 1;
    m_nSpanDays = m_nBlocks * SERIES_BLOCK_DAYS;
    m_nLast = nFirst + m_nSpanDays - 1;
}

// Which series may add something to which day of the blocks, as (day, series) pairs in the order of
// the series: a superset is enough, the expansion itself decides.
void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::MarkSeriesOfSpan()
{
    m_arMarks.clear();
    std::vector<size_t>& arInBlock = m_provider.m_arBlockSeries;
    arInBlock.clear();
    for (size_t nSeries = 0; nSeries < m_arSeries.size(); nSeries++)
        if (m_arSeries[nSeries].uStart <= (UINT)m_nLast && m_arSeries[nSeries].uEnd >= (UINT)m_nFirst)
            arInBlock.push_back(nSeries);
    for (size_t nIndex = 0; nIndex < arInBlock.size(); nIndex++)
    {
        PrefetchSeriesAhead(nIndex);
        MarkSeries(arInBlock[nIndex]);
    }
}

// The series are spread over the whole store: ask the memory for those a few steps ahead, first the
// masters, then, once a master is there, its pattern.
void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::PrefetchSeriesAhead(size_t nIndex)
{
    const std::vector<size_t>& arInBlock = m_provider.m_arBlockSeries;
    const size_t nAhead = 8;
    if (nIndex + 2 * nAhead < arInBlock.size())
        __builtin_prefetch(m_arSeries[arInBlock[nIndex + 2 * nAhead]].pEvent);
    if (nIndex + nAhead < arInBlock.size())
        QKVPrefetchObject(m_arSeries[arInBlock[nIndex + nAhead]].pEvent->GetRecurrencePattern());
}

void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::MarkSeries(size_t nSeries)
{
    const CDayIntervalTree::CSeries& series = m_arSeries[nSeries];
    CQKVCalendarRecurrencePattern* pPattern = series.pEvent->GetRecurrencePattern();
    if (!pPattern)
        return;   // a series without its pattern adds nothing
    m_nSeries = (int)nSeries;
    // The series is listed only on its own days, as the index would list it.
    m_nFrom = std::max(m_nFirst, (int)series.uStart);
    m_nTo = (int)std::min((UINT)m_nLast, series.uEnd);
    memset(m_abMarked, 0, m_nSpanDays * sizeof(m_abMarked[0]));
    m_bOneOccurrence = false;   // set below, before the first mark

    const int nReach = SeriesReach(nSeries, pPattern);
    // Where an exception may replace an occurrence or show itself, the day's expansion looks for the
    // exceptions; elsewhere it need not read them. Near an exception means within two days of its own
    // days or of the days of the occurrence it replaces (deleted ones too, which hide theirs): more
    // than the rounding of any time to its day.
    const bool bPlainPattern = typeid(*pPattern) == typeid(CQKVCalendarRecurrencePattern);
    // Then, when every occurrence keeps to its day, a day's mark away from the exceptions can only
    // come from the occurrence that starts on it, which is all its expansion gives.
    m_bOneOccurrence = bPlainPattern && nReach == 1 && pPattern->IsOneDayOccurrence();
    memset(m_abNearException, !bPlainPattern || nReach < 1 || nReach > 366, m_nSpanDays * sizeof(m_abNearException[0]));
    MarkExceptions(pPattern, nReach);
    MarkOccurrences(pPattern, nReach);
}

// How many days an occurrence reaches, as the expansion of a day counts them: the same for every day,
// unless an end within a second of midnight rounds one way on one day and the other way on another, so
// such an end counts one day more. Worked out once per series until the blocks are dropped.
int CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::SeriesReach(size_t nSeries,
                                                                   CQKVCalendarRecurrencePattern* pPattern)
{
    int& rnReach = m_provider.m_arSeriesReach[nSeries];
    if (rnReach != 0)
        return rnReach;
    COleDateTime dtS, dtE;
    pPattern->GetOccurrenceStartEnd(COleDateTime((DATE)m_nFirst), dtS, dtE);
    rnReach = -1;
    if (dtS.GetStatus() == COleDateTime::valid && dtE.GetStatus() == COleDateTime::valid)
    {
        COleDateTimeSpan spDays = CQKVCalendarUtils::GetEventLastDay(dtS, dtE) - CQKVCalendarUtils::ResetTime(dtS);
        rnReach = std::max(1, CQKVCalendarUtils::GetSpanTotalDays(spDays) + 1);
        double dEnd = CQKVCalendarUtils::GetTimeOfDay(dtS) + (DATE)dtE - (DATE)dtS;
        double dFraction = dEnd - std::floor(dEnd);
        if (dFraction < 2.0 / 86400 || dFraction > 1 - 2.0 / 86400)
            rnReach++;
    }
    return rnReach;
}

// Exceptions may lie anywhere; a day either side covers the rounding of their times.
void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::MarkExceptions(CQKVCalendarRecurrencePattern* pPattern,
                                                                       int nReach)
{
    CQKVCalendarEvents* pExceptions = pPattern->GetStoredExceptions();
    for (int i = 0; pExceptions && i < pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = pExceptions->GetAt(i, FALSE);
        if (!pException)
            continue;
        const DATE dOrigStart = (DATE)pException->GetRExceptionStartTimeOrig();
        if (dOrigStart >= 0 && dOrigStart <= 2958465.0)   // up to 9999-12-31
            MarkNear((int)dOrigStart - 2, (int)dOrigStart + std::max(nReach, 1) + 2);
        else
            MarkNear(m_nFirst, m_nLast);
        if (pException->IsRExceptionDeleted())
            continue;
        COleDateTime dtExcStart = pException->GetStartTime(), dtExcEnd = pException->GetEndTime();
        if (dtExcStart.GetStatus() != COleDateTime::valid || dtExcEnd.GetStatus() != COleDateTime::valid)
        {
            MarkNear(m_nFirst, m_nLast);
            Mark(m_nFirst, m_nLast);
        }
        else
        {
            const int nExcFirst = QKVCalendarGetDayNumber(dtExcStart), nExcLast = QKVCalendarGetDayNumber(dtExcEnd);
            MarkNear(nExcFirst - 2, nExcLast + 2);
            Mark(nExcFirst - 1, nExcLast + 1);
        }
    }
}

// Every day an occurrence starting in or reaching into the span covers; all days when the reach is
// unknown or longer than a year.
void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::MarkOccurrences(CQKVCalendarRecurrencePattern* pPattern,
                                                                        int nReach)
{
    if (nReach < 1 || nReach > 366)
    {
        Mark(m_nFirst, m_nLast);
        return;
    }
    // Block by block: the pattern keeps the days of periods this long (the first block's window
    // reaches over the second).
    for (int nBlock = 0; nBlock < m_nBlocks; nBlock++)
    {
        const int nBlockFirst = m_nFirst + nBlock * SERIES_BLOCK_DAYS;
        if (nBlockFirst > m_nTo)
            break;
        COleDateTime dtFrom((DATE)(nBlockFirst - nReach + 1)), dtTo((DATE)(nBlockFirst + SERIES_BLOCK_DAYS - 1));
        const int* pFirstDay = NULL;
        const int* pLastDay = NULL;
        if (typeid(*pPattern) == typeid(CQKVCalendarRecurrencePattern) &&
            pPattern->FindOccurrenceDays(dtFrom, dtTo, pFirstDay, pLastDay))
        {
            for (const int* p = pFirstDay; p != pLastDay; p++)
                Mark(*p, *p + nReach - 1);
        }
        else
        {
            m_arDates.RemoveAll();
            pPattern->GetOccurrencesDates(m_arDates, dtFrom, dtTo);
            for (INT_PTR i = 0; i < m_arDates.GetSize(); i++)
            {
                int nStart = QKVCalendarGetDayNumber(m_arDates[i]);
                Mark(nStart, nStart + nReach - 1);
            }
        }
    }
}

// Lists the series on the days of [nDayFrom, nDayTo] that are its own, once each, with the way those
// days expand it.
inline void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::Mark(int nDayFrom, int nDayTo)
{
    for (int d = std::max(nDayFrom, m_nFrom); d <= std::min(nDayTo, m_nTo); d++)
        if (!m_abMarked[d - m_nFirst])
        {
            m_abMarked[d - m_nFirst] = true;
            m_arMarks.push_back(CBlockMark{d - m_nFirst, m_nSeries,
                                           m_abNearException[d - m_nFirst] ? seriesWhole
                                           : m_bOneOccurrence              ? seriesOneOccurrence
                                                                           : seriesAwayFromExceptions});
        }
}

inline void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::MarkNear(int nDayFrom, int nDayTo)
{
    for (int d = std::max(nDayFrom, m_nFirst); d <= std::min(nDayTo, m_nLast); d++)
        m_abNearException[d - m_nFirst] = true;
}

// Each block grouped by day, each day's series in their order; the one asked for is answered.
CQKVCalendarMemoryDataProvider::CSeriesBlock& CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::KeepBlocks()
{
    CSeriesBlock* pAsked = NULL;
    for (int nBlock = 0; nBlock < m_nBlocks; nBlock++)
    {
        CSeriesBlock& block = TakeBlock(m_nFirst + nBlock * SERIES_BLOCK_DAYS);
        GroupMarksByDay(block, nBlock);
        m_provider.m_nBlockEntries += block.arSeries.size();
        if (nBlock == 0)
            pAsked = &block;
    }
    return *pAsked;
}

// The kept block of that first day, in the memory of a dropped one where there is one.
CQKVCalendarMemoryDataProvider::CSeriesBlock& CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::TakeBlock(int nBlockFirst)
{
    CSeriesBlock& block = m_provider.m_mapSeriesBlocks[nBlockFirst];
    if (!m_provider.m_arSpareBlocks.empty())
    {
        block = std::move(m_provider.m_arSpareBlocks.back());
        m_provider.m_arSpareBlocks.pop_back();
    }
    return block;
}

void CQKVCalendarMemoryDataProvider::CSeriesBlockMaker::GroupMarksByDay(CSeriesBlock& block, int nBlock)
{
    const int nBlockFrom = nBlock * SERIES_BLOCK_DAYS, nBlockTo = nBlockFrom + SERIES_BLOCK_DAYS;
    block.arDayStart.assign(SERIES_BLOCK_DAYS + 1, 0);
    for (const CBlockMark& mark : m_arMarks)
        if (mark.nDay >= nBlockFrom && mark.nDay < nBlockTo)
            block.arDayStart[mark.nDay - nBlockFrom + 1]++;
    for (int d = 0; d < SERIES_BLOCK_DAYS; d++)
        block.arDayStart[d + 1] += block.arDayStart[d];
    block.arSeries.resize(block.arDayStart[SERIES_BLOCK_DAYS]);
    int arNext[SERIES_BLOCK_DAYS];
    std::copy(block.arDayStart.begin(), block.arDayStart.end() - 1, arNext);
    int nKeySeries = -1;
    CDayIntervalTree::CFound keyFound = {};
    for (const CBlockMark& mark : m_arMarks)
        if (mark.nDay >= nBlockFrom && mark.nDay < nBlockTo)
        {
            // Where a one-day request meets the series (always, on the series' own days): the marks
            // come series by series, and of a series' place only the level moves by day.
            if (mark.nSeries != nKeySeries)
            {
                nKeySeries = mark.nSeries;
                CDayIntervalTree::FindSeries(m_arSeries[nKeySeries], m_arSeries[nKeySeries].uStart,
                                             m_arSeries[nKeySeries].uStart, keyFound);
            }
            const UINT uDay = (UINT)(m_nFirst + mark.nDay);
            keyFound.nNodeLevel = CDayIntervalTree::OneDayLevel(m_arSeries[nKeySeries], uDay);
            block.arSeries[arNext[mark.nDay - nBlockFrom]++] =
                COrder(DayOrderKey(keyFound) | ((unsigned long long)mark.eWay << kWayShift),
                       m_arSeries[nKeySeries].pEvent);
        }
}

// Answers, for the block of days holding nDay, which series may have an occurrence (or an exception) on
// each of its days. Expanding every series for every day asked for is what made large calendars slow;
// a block is worked out once from the patterns' occurrence days and each occurrence's reach, and kept
// until a series changes. It may list a series on a day it turns out to miss (the day's expansion
// decides), never the other way round.
const CQKVCalendarMemoryDataProvider::CSeriesBlock& CQKVCalendarMemoryDataProvider::GetSeriesBlock(int nDay)
{
    CSeriesBlockMaker::DropStaleBlocks(*this);
    const int nFirst = nDay - nDay % SERIES_BLOCK_DAYS;
    std::unordered_map<int, CSeriesBlock>::iterator itBlock = m_mapSeriesBlocks.find(nFirst);
    if (itBlock != m_mapSeriesBlocks.end())
        return itBlock->second;
    CSeriesBlockMaker maker(*this, nFirst);
    maker.MarkSeriesOfSpan();
    return maker.KeepBlocks();
}
