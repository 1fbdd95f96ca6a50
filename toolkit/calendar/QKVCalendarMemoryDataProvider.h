// The in-memory data provider: all events and patterns of a calendar held in maps, with an interval
// index over the events' days so that day requests do not scan every event. Without a file name it
// is a pure in-memory store (the day cache of the slower providers uses it that way).
//
// With a file name (the data source of the connection string) the whole calendar is read by Open
// and written by Save: XML with the root "Calendar" when the connection string says "provider=xml"
// and the XML engine exists, otherwise a binary archive.
#pragma once

#include "calendar/QKVCalendarData.h"

#include <unordered_map>
#include <vector>

class CArchive;
class CQKVPropExchange;

class CQKVCalendarMemoryDataProvider : public CQKVCalendarData
{
    DECLARE_DYNAMIC(CQKVCalendarMemoryDataProvider)

public:
    // Which stored events touch which days: a binary tree over day numbers 0 to 2^31 - 1. A node at
    // bit level n covering [lo, hi) splits at lo + 2^n; an event lies in the highest nodes whose
    // whole range its days cover, so it sits in at most about two nodes per level.
    class CDayIntervalTree
    {
    public:
        CDayIntervalTree();
        virtual ~CDayIntervalTree();

        void Insert(CQKVCalendarEvent* pEvent);
        void Remove(CQKVCalendarEvent* pEvent);
        // Appends every indexed event that touches a day of [nFirstDay, nLastDay], once each, with a
        // reference of the list's own.
        void Query(int nFirstDay, int nLastDay, CQKVCalendarEvents* pResult);
        void RemoveAll();

    protected:
        struct CNode
        {
            CNode() : pLeft(NULL), pRight(NULL), pEvents(NULL) {}
            CNode* pLeft;
            CNode* pRight;
            CMap<void*, void*, int, int>* pEvents;
        };
        enum EWalk { walkInsert, walkRemove, walkQuery };

        void Walk(EWalk eWalk, CNode* pNode, int nLevel, UINT uLo, UINT uHi, UINT uStart, UINT uEnd,
                  CQKVCalendarEvent* pEvent);
        static void DeleteNode(CNode* pNode);
        static BOOL GetEventDays(CQKVCalendarEvent* pEvent, UINT& ruStart, UINT& ruEnd);

        CNode* m_pRoot;
        CMap<DWORD, DWORD, CQKVCalendarEvent*, CQKVCalendarEvent*> m_mapResult;

    private:
        CDayIntervalTree(const CDayIntervalTree&) = delete;
        CDayIntervalTree& operator=(const CDayIntervalTree&) = delete;
    };

    CQKVCalendarMemoryDataProvider();
    virtual ~CQKVCalendarMemoryDataProvider();

    virtual BOOL Open() override;
    virtual BOOL Create() override;
    virtual BOOL Save() override;
    virtual void Close() override;
    virtual BOOL ReloadAllEvents() override { return TRUE; }

    // The stored events touching the days from dtStart to dtEnd, occurrences expanded between them;
    // copies, like every answer of this provider.
    virtual CQKVCalendarEventsPtr RetrievePeriodEvents(COleDateTime dtStart, COleDateTime dtEnd);
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    // The calendar record: "Version" 1, "Locale", "Options", "Events" (items "Event" with a master's
    // "Pattern" and its "Exception" items), "EventsSchedules". A failed load leaves no events stored.
    virtual BOOL LoadFromPropExchange(CQKVPropExchange* pPX);
    virtual BOOL SaveToPropExchange(CQKVPropExchange* pPX);
    virtual void Serialize(CArchive& ar) override;

    // TRUE when the connection string asks for XML and the XML engine can be created.
    virtual BOOL IsProviderXML();
    // The value after "encoding=" in the connection string (case kept, up to ";"), else "UTF-8".
    virtual CString GetXMLEncoding();
    // Why the last Open or Save failed; empty after a success.
    CString GetLastErrorText() const { return m_strLastError; }

    virtual CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay) override;
    virtual void DoRemoveAllEvents() override;
    virtual CQKVCalendarEventPtr DoReadEvent(DWORD dwEventID) override;
    virtual CQKVCalendarRecurrencePatternPtr DoReadRecurrencePattern(DWORD dwPatternID) override;
    virtual BOOL DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID) override;
    virtual BOOL DoUpdateEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DoDeleteEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern, DWORD& rdwNewPatternID) override;
    virtual BOOL DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual BOOL DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual CQKVCalendarEventsPtr DoGetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod) override;
    virtual CQKVCalendarEventsPtr DoGetAllEvents() override;

    int GetStoredEventCount() const { return m_EventsMap.GetCount(); }
    int GetStoredPatternCount() const { return m_PatternsMap.GetCount(); }

protected:
    // A free id for a new object: 0 becomes a temporary id, and an id in use is replaced by further
    // temporary ids until one is free. FALSE (no id) only if none can be found.
    template <class TObject>
    static BOOL GetNewID(const EventsMapByID_T<TObject>& map, DWORD dwRequestedID, DWORD& rdwNewID);

    // The stored pattern of pPattern's id takes over pPattern's contents.
    void CopyIntoStoredPattern(CQKVCalendarRecurrencePattern* pPattern);

    BOOL OpenXML(const CString& strFile);
    BOOL OpenBinary(const CString& strFile);
    BOOL SaveXML(const CString& strFile);
    BOOL SaveBinary(const CString& strFile);
    class CDayIndexBatch;
    // Reads one "Event" item and stores it; ids given out are entered in rdwMinTempID.
    BOOL LoadEventItem(CQKVPropExchange* pItem, DWORD& rdwMinTempID, CDayIndexBatch& rToIndex);
    void SaveEventItem(CQKVPropExchange* pItem, CQKVCalendarEvent* pEvent);
    // Whether an event just read may go into the store as it is rather than through AddEvent, and
    // that storing (the day index takes it with the rest at the end); both leave the store as
    // AddEvent would.
    BOOL CanStoreAsRead(CQKVCalendarEvent* pEvent);
    BOOL StoreAsRead(CQKVCalendarEvent* pEvent, CDayIndexBatch& rToIndex);

    // The start days of a series' occurrences over a window of days, so that a request for days on
    // which the series has none can leave it out without expanding it.
    struct CSeriesDays
    {
        CQKVCalendarRecurrencePattern* pPattern = NULL;   // the stored pattern the days were made from
        int nSpanDays = -1;                                // days an occurrence may reach past its start day
        int nFirstDay = 0, nLastDay = -1;                  // the window
        std::vector<int> arDays;                           // ascending
    };
    // TRUE only when the stored series pMaster surely adds nothing to the days nFirstDay..nLastDay.
    BOOL HasNoOccurrenceIn(CQKVCalendarEvent* pMaster, int nFirstDay, int nLastDay);
    // Every change to a stored series or its pattern calls this, so no stale days are ever used.
    void ForgetSeriesDays(DWORD dwPatternID) { m_mapSeriesDays.erase(dwPatternID); }

    CString m_strLastError;

    EventsMapByID_T<CQKVCalendarEvent> m_EventsMap;
    EventsMapByID_T<CQKVCalendarRecurrencePattern> m_PatternsMap;
    CDayIntervalTree m_tree;
    std::unordered_map<DWORD, CSeriesDays> m_mapSeriesDays;   // by pattern id
};
