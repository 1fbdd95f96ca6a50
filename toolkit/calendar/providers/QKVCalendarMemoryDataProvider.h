// The in-memory data provider: all events and patterns of a calendar held in maps, with an interval
// index over the events' days so that day requests do not scan every event. Without a file name it
// is a pure in-memory store (the day cache of the slower providers uses it that way).
//
// With a file name (the data source of the connection string) the whole calendar is read by Open
// and written by Save: XML with the root "Calendar" when the connection string says "provider=xml"
// and the XML engine exists, otherwise a binary archive. Save writes "<name>.saving" beside the file
// and puts it in place once complete, keeping the file it replaces as "<name>.bak"; a successful Open
// removes the saving files ("<name>.saving", "<name>.bak.saving") that an interrupted save left. A
// save with nothing changed since the same file was last read or written writes nothing, so that the
// backup is never replaced by the same calendar again.
// Split over QKVCalendarMemoryDataProvider.cpp, QKVCalendarMemoryDataProviderFile.cpp (files).
#pragma once

#include "calendar/providers/QKVCalendarData.h"

#include <string>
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
    //
    // Series (masters) span years, often without end: they would fill the upper nodes, so they are
    // kept in a list of their own, and where the tree would have put them is worked out when needed.
    // An answer lists its events in the order of a hash map from event id to event (67 buckets, a
    // new entry at the front of its bucket) filled while walking the nodes from the root, each node
    // giving its events in the order of a hash map from event pointer (17 buckets).
    class CDayIntervalTree
    {
    public:
        CDayIntervalTree();
        virtual ~CDayIntervalTree();

        void Insert(CQKVCalendarEvent* pEvent);
        // Insert with what it would read from the event already known (GetEventDays' days, the id,
        // whether it is a master), so that many events can be indexed without reading each again.
        void InsertKnown(CQKVCalendarEvent* pEvent, UINT uStart, UINT uEnd, UINT uID, BOOL bMaster);
        void Remove(CQKVCalendarEvent* pEvent);
        // The first and last day numbers the event touches; FALSE when it lies in no node.
        static BOOL GetEventDays(CQKVCalendarEvent* pEvent, UINT& ruStart, UINT& ruEnd);
        // Appends every indexed event that touches a day of [nFirstDay, nLastDay], once each, with a
        // reference of the list's own, series included.
        void Query(int nFirstDay, int nLastDay, CQKVCalendarEvents* pResult);
        void RemoveAll();

        // An event found by a query, with what decides its place in the answer.
        struct CFound
        {
            CQKVCalendarEvent* pEvent;
            UINT uIDBucket;     // bucket of its id in the answer's map
            UINT uNodeLo;       // the first node of the walk that gave it
            int nNodeLevel;
            UINT uPtrBucket;    // bucket of its pointer in that node's map
            UINT uSeq;          // when it was inserted: later ones come first within a bucket
        };
        // A stored series with its days.
        struct CSeries
        {
            CQKVCalendarEvent* pEvent;
            UINT uStart, uEnd;
            UINT uSeq;
            UINT uID;   // the event id, kept here so that placing it needs no look at the event
        };

        // Puts found events into the order of the answer.
        static void SortFound(std::vector<CFound>& arFound);
        // Appends the events other than series that touch day nDay (in no particular order).
        void CollectDay(int nDay, std::vector<CFound>& arFound) const;
        // The series as a query of [nFirstDay, nLastDay] finds it; FALSE when it does not.
        static BOOL FindSeries(const CSeries& series, UINT uFirstDay, UINT uLastDay, CFound& rFound);
        // The level of that node for a one-day query of a day of the series below 2^31.
        static int OneDayLevel(const CSeries& series, UINT uDay);
        const std::vector<CSeries>& GetSeries() const { return m_arSeries; }
        // Changes whenever a series is added or removed.
        UINT GetSeriesGeneration() const { return m_uSeriesGeneration; }

    protected:
        struct CEntry
        {
            CQKVCalendarEvent* pEvent;
            UINT uSeq;
            UINT uID;   // the event id (a stored event keeps its id)
        };
        struct CNode
        {
            CNode() : pLeft(NULL), pRight(NULL) {}
            CNode* pLeft;
            CNode* pRight;
            std::vector<CEntry> arEvents;
        };
        enum EWalk { walkInsert, walkRemove, walkQuery };

        void Walk(EWalk eWalk, CNode* pNode, int nLevel, UINT uLo, UINT uHi, UINT uStart, UINT uEnd,
                  const CEntry& entry, std::vector<CFound>* pFound);
        static void DeleteNode(CNode* pNode);
        static CFound MakeFound(const CEntry& entry, UINT uNodeLo, int nNodeLevel);

        CNode* m_pRoot;
        UINT m_uNextSeq;
        std::vector<CSeries> m_arSeries;
        std::unordered_map<CQKVCalendarEvent*, size_t> m_mapSeriesIndex;   // position in m_arSeries
        UINT m_uSeriesGeneration;

    private:
        CDayIntervalTree(const CDayIntervalTree&) = delete;
        CDayIntervalTree& operator=(const CDayIntervalTree&) = delete;
    };

    CQKVCalendarMemoryDataProvider();
    virtual ~CQKVCalendarMemoryDataProvider();

    virtual BOOL Open() override;
    // Writes an empty calendar; refused (FALSE) over an existing file that the last Open could not read.
    virtual BOOL Create() override;
    virtual BOOL Save() override;
    virtual void Close() override;
    virtual BOOL ReloadAllEvents() override { return TRUE; }

    // The stored events touching the days from dtStart to dtEnd, occurrences expanded between them;
    // copies, like every answer of this provider (under a shared-read scope, the shared copies).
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
    virtual BOOL DoRemoveAllEvents() override;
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

    // For the day cache of a slower store: stores pEvent itself, which the store has just read and the
    // caller gives up, where adding it under a cache-fill scope would store a copy of it (with its
    // pattern and exceptions, copied twice more) that equals it, and leaves the store as that adding
    // would. FALSE, with nothing stored, for any other event: the caller adds that one. The maps grow
    // with the events taken (the cache of a large store holds a great many).
    BOOL TakeEventIntoCache(CQKVCalendarEvent* pEvent);

    int GetStoredEventCount() const { return m_EventsMap.GetCount(); }
    BOOL HasStoredEvent(DWORD dwEventID) const { return m_EventsMap.Exists(dwEventID); }
    int GetStoredPatternCount() const { return m_PatternsMap.GetCount(); }

protected:
    virtual void OnOutsideHoldersGone() override;

    // A free id for a new object: 0 becomes a temporary id, and an id in use is replaced by further
    // temporary ids until one is free. FALSE (no id) only if none can be found.
    template <class TObject>
    static BOOL GetNewID(const EventsMapByID_T<TObject>& map, DWORD dwRequestedID, DWORD& rdwNewID);
    // Before one more event (and pattern, if bPattern) is stored: the maps by id get more buckets as
    // they fill, so that a look-up stays a short walk however many events the store holds.
    void GrowMapsForOneMore(BOOL bPattern);

    // The stored pattern of pPattern's id takes over pPattern's contents.
    void CopyIntoStoredPattern(CQKVCalendarRecurrencePattern* pPattern);

    BOOL OpenXML(const CString& strFile);
    BOOL OpenBinary(const CString& strFile);
    BOOL SaveXML(const CString& strFile);
    BOOL SaveBinary(const CString& strFile);
    class CDayIndexBatch;
    // Reads one "Event" item and stores it; ids given out are entered in rdwMinTempID.
    BOOL LoadEventItem(CQKVPropExchange* pItem, DWORD& rdwMinTempID, CDayIndexBatch& rToIndex,
                       const COleDateTime& dtRead);
    // FALSE, with the error text naming what the file holds that no writer writes.
    BOOL Damaged(LPCTSTR pszWhat);
    void SaveEventItem(CQKVPropExchange* pItem, CQKVCalendarEvent* pEvent);
    // Whether an event just read may go into the store as it is rather than through AddEvent, and
    // that storing (the day index takes it with the rest at the end); both leave the store as
    // AddEvent would.
    BOOL CanStoreAsRead(CQKVCalendarEvent* pEvent);
    BOOL StoreAsRead(CQKVCalendarEvent* pEvent, CDayIndexBatch& rToIndex);

    // A stored event with its place in a day's answer (smaller first); a series' entry in a block
    // also carries, in the top two bits, how the day expands it (ESeriesWay).
    typedef std::pair<unsigned long long, CQKVCalendarEvent*> COrder;
    // For a block of days, the series that may add something to each of its days: an occurrence
    // that starts or lasts into the day, or an exception on it. Made when a day of the block is first
    // asked for, together with the next block unless that one is known; all blocks are dropped when
    // any series, pattern or exception changes.
    struct CSeriesBlock
    {
        std::vector<int> arDayStart;    // per day of the block, where its series begin in arSeries
        // The series of each day with their places in its answer, worked out with the block so that
        // a day reads neither the tree's list of series nor reckons where each goes.
        std::vector<COrder> arSeries;
    };
    enum { SERIES_BLOCK_DAYS = 256 };
    const CSeriesBlock& GetSeriesBlock(int nDay);
    class CSeriesBlockMaker;   // GetSeriesBlock's steps and what they share
    // Every change to a stored series, its pattern or its exceptions calls this.
    void ForgetSeriesDays();
    // What a reader sharing its reads gets for a stored event (or exception): a copy, made once and
    // kept until the stored one is replaced or removed, so that a crowded view is not copied anew for
    // every frame. Whatever a reader does to it never reaches the store, nor a later reader: a copy
    // found changed is left to the reader that has it, and the next reader gets a new one.
    CQKVCalendarEventPtr GetSharedCopy(CQKVCalendarEvent* pStored);
    // What the caller of a read gets for a stored event: the shared copy or a copy of its own.
    CQKVCalendarEventPtr CopyForAnswer(CQKVCalendarEvent* pStored);
    // From nFrom on, every element of an answer that is not an occurrence made for it is replaced by
    // its copy (CopyForAnswer), or dropped when no copy could be made.
    void CopyStoredFrom(CQKVCalendarEvents* pEvents, int nFrom);
    // A one-day request in two steps. First the day's stored events in the order of the index query
    // (series included, but only those that may add something to the day), lent without references
    // until the next request; then the answer made from them: copies, occurrences and exceptions.
    void CollectDayEvents(int nDay);
    const std::vector<CQKVCalendarEvent*>& GetCollectedDayEvents() const { return m_arDayEvents; }
    // How a day expands a series it lists: whole, or away from the series' exceptions (none lies near
    // the day), or as the one occurrence starting that day (the series' occurrences keep to their day).
    enum ESeriesWay
    {
        seriesWhole,
        seriesAwayFromExceptions,
        seriesOneOccurrence
    };
    // For each of them, its ESeriesWay (of no meaning for events other than series).
    const std::vector<unsigned char>& GetCollectedDaySeriesWays() const { return m_arDaySeriesWays; }
    void AnswerCollectedDay(const COleDateTime& dtDay, CQKVCalendarEvents* pResult);

    // The options, schedules and exchange locale as a save writes them besides the events, as bytes to
    // compare; FALSE when they could not be had.
    BOOL GetSettingsImage(std::string& rImage);
    // After the file was read or written whole: it holds the calendar as it is now.
    void RememberFileState(const CString& strFile);
    // TRUE when the file is the one last read or written, named by the same connection string, still
    // there, and nothing it holds has changed since: events by the change stamp, the rest by its image.
    BOOL IsFileUpToDate(const CString& strFile);

    CString m_strLastError;
    CString m_strUnreadFile;   // the data source the last Open failed to read
    // What the calendar file was last read or written with (connection string empty: nothing yet).
    struct CFileState
    {
        CString strConnection;
        CString strFullPath;
        ULONGLONG nChangeStamp = 0;
        std::string settings;
    } m_fileState;
    // While a binary file is read: records that no writer writes (ids shared, occurrences not naming
    // their series) refuse the file, since positional records read at a wrong place give them.
    BOOL m_bCheckRecords = FALSE;
    // Meanwhile, the series named by occurrences read outside any series: each must be one the file
    // holds.
    std::vector<DWORD> m_arLooseSeriesIDs;

    EventsMapByID_T<CQKVCalendarEvent> m_EventsMap;
    EventsMapByID_T<CQKVCalendarRecurrencePattern> m_PatternsMap;
    CDayIntervalTree m_tree;
    UINT m_uSeriesGeneration = 0;                              // changes of patterns and exceptions
    UINT m_uBlocksGeneration = 0, m_uBlocksTreeGeneration = 0; // what the blocks were made from
    std::unordered_map<int, CSeriesBlock> m_mapSeriesBlocks;   // by the block's first day
    size_t m_nBlockEntries = 0;                                // series named by the kept blocks
    std::vector<CSeriesBlock> m_arSpareBlocks;                 // dropped blocks, their memory kept
    // A series that may add something to a day of the block being made.
    struct CBlockMark
    {
        int nDay;                   // counted from the block's first day
        int nSeries;                // in the tree's list of series
        ESeriesWay eWay;
    };
    std::vector<CBlockMark> m_arBlockMarks;                    // scratch of the block being made
    std::vector<size_t> m_arBlockSeries;                       // the same
    std::vector<int> m_arSeriesReach;                          // per series, 0 until the blocks need it
    std::vector<CDayIntervalTree::CFound> m_arFound;           // scratch of the day requests
    std::vector<COrder> m_arDayOrder;                          // the same
    std::vector<std::pair<const CQKVCalendarRecurrencePattern*, ESeriesWay>> m_arDayPatterns;   // the same
    std::vector<CQKVCalendarEvent*> m_arDayEvents;                 // what CollectDayEvents found
    std::vector<unsigned char> m_arDaySeriesWays;                  // the same: each one's ESeriesWay
};
