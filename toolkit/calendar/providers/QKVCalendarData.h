// The data-provider interface of the calendar and the common implementation under every provider.
//
// The public operations (retrieve a day, get, add, change and delete events) do the recurrence
// bookkeeping, keep the day cache in step and send the data notifications; a concrete provider
// implements only the storage operations (Do...) over its own store. Providers never throw: failure
// is a FALSE result or an empty smart pointer, and a closed provider fails at once.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

#include "common/QKVSmartPtr.h"

class CQKVNotifyConnection;
class CQKVCalendarEvent;
class CQKVCalendarEvents;
class CQKVCalendarRecurrencePattern;
class CQKVCalendarEventLabels;
class CQKVCalendarEventCategories;
class CQKVCalendarCustomProperties;
class CQKVCalendarSchedules;
class CQKVCalendarOptions;
class CQKVCalendarMemoryDataProvider;

typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> CQKVCalendarEventPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarEvents> CQKVCalendarEventsPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> CQKVCalendarRecurrencePatternPtr;

// Data notifications (wParam: event or pattern id; lParam: the event, or 0 for patterns).
#define QKV_NC_CALENDAR_EVENT_ADDED     10625
#define QKV_NC_CALENDAR_EVENT_DELETED   10626
#define QKV_NC_CALENDAR_EVENT_CHANGED   10627
#define QKV_NC_CALENDAR_PATTERN_ADDED   10628
#define QKV_NC_CALENDAR_PATTERN_DELETED 10629
#define QKV_NC_CALENDAR_PATTERN_CHANGED 10630

// Provider types.
enum QKVCalendarDataProvider
{
    qkvCalendarDataProviderUnknown = 0,
    qkvCalendarDataProviderMemory = 1,
    qkvCalendarDataProviderDatabase = 2,
    qkvCalendarDataProviderMAPI = 3,
    qkvCalendarDataProviderCustom = 4,
};

// Day-cache modes.
enum QKVCalendarDataCacheMode
{
    qkvCalendarDPCacheModeOff = 0,
    qkvCalendarDPCacheModeOnRepeat = 1,   // changes are repeated in the cache
    qkvCalendarDPCacheModeOnClear = 2,    // the cache is emptied after every change
};

// The next temporary id (-1, -2, ... as 32-bit values), shared by all providers.
DWORD AFXAPI QKVCalendarGetNextTempID();
// Restarts the temporary ids so that the next one handed out is dwNext (the memory provider does
// this after loading a file).
void AFXAPI QKVCalendarResetTempID(DWORD dwNext = (DWORD)-1);

// The day number of a date-time: the date value rounded by half a second, truncated toward zero.
int AFXAPI QKVCalendarGetDayNumber(const COleDateTime& dt);

class CQKVCalendarData : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarData)

public:
    // Stored objects by id, each held with one reference.
    template <class TObject>
    class EventsMapByID_T
    {
    public:
        explicit EventsMapByID_T(UINT nHashTableSize) : m_map(10) { m_map.InitHashTable(nHashTableSize, FALSE); }
        virtual ~EventsMapByID_T() { RemoveAll(); }

        TObject* Find(DWORD dwID) const
        {
            const typename TMap::CPair* pPair = m_map.PLookup(dwID);
            return pPair ? static_cast<TObject*>(pPair->value.GetInterface(FALSE)) : NULL;
        }
        BOOL Exists(DWORD dwID) const { return m_map.PLookup(dwID) != NULL; }
        void SetAt(DWORD dwID, TObject* pObject) { m_map.SetAt(dwID, CQKVSmartPtrInternalT<CCmdTarget>(pObject, TRUE)); }
        BOOL RemoveKey(DWORD dwID) { return m_map.RemoveKey(dwID); }
        void RemoveAll() { m_map.RemoveAll(); }
        int GetCount() const { return (int)m_map.GetCount(); }
        UINT GetHashTableSize() const { return m_map.GetHashTableSize(); }
        // The stored objects are hashed anew, and iterated in another order afterwards.
        void SetHashTableSize(UINT nHashTableSize) { m_map.InitHashTable(nHashTableSize, TRUE); }

        POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
        void GetNextAssoc(POSITION& rPos, DWORD& rID, TObject*& rObject) const
        {
            CQKVSmartPtrInternalT<CCmdTarget> ptr;
            m_map.GetNextAssoc(rPos, rID, ptr);
            rObject = static_cast<TObject*>(ptr.GetInterface(FALSE));
        }

    protected:
        typedef CMap<DWORD, DWORD, CQKVSmartPtrInternalT<CCmdTarget>, const CQKVSmartPtrInternalT<CCmdTarget>&> TMap;
        TMap m_map;

    private:
        EventsMapByID_T(const EventsMapByID_T&) = delete;
        EventsMapByID_T& operator=(const EventsMapByID_T&) = delete;
    };

    // The days already read from a slow store, kept in an in-memory provider.
    class CQKVDPCache
    {
    public:
        CQKVDPCache();
        virtual ~CQKVDPCache();

        virtual BOOL IsDayInCache(COleDateTime dtDay);
        virtual void SetDayInCache(COleDateTime dtDay, BOOL bSet);
        virtual BOOL IsEventInCache(CQKVCalendarEvent* pEvent);
        virtual void AddDayToCache(CQKVCalendarEvents* pEvents, COleDateTime dtDay);
        virtual void AddEventToCache(CQKVCalendarEvent* pEvent);
        // TRUE when a day the event's times reach (give or take a day) is cached: the cache must hold
        // the event. One that reaches no cached day is read from the store with its days.
        BOOL HoldsDayOf(CQKVCalendarEvent* pEvent);
        virtual void AddPatternToCache(CQKVCalendarRecurrencePattern* pPattern);

        // After the store changed or deleted the event: the cached copy follows it in the repeat
        // mode; in the clear mode the whole cache goes.
        void OnEventStored(CQKVCalendarEvent* pEvent, BOOL bDeleted);
        // After the store refused a change, or took part of it: the cache forgets all it holds.
        void OnStoreFailed();
        // Empties the cache provider and forgets the days read.
        void Clear();
        // Closes and releases the cache provider and switches the cache off.
        void Reset();

        BOOL IsOn() const { return (m_eCacheMode & 0x0F) != 0; }

        CQKVCalendarMemoryDataProvider* m_pCacheDP;   // one reference, or NULL
        CQKVCalendarData* m_pOwner;                   // told of every clear and failed store
        int m_eCacheMode;
        CMap<int, int, BOOL, BOOL> m_mapIsDayInCache;

    private:
        CQKVDPCache(const CQKVDPCache&) = delete;
        CQKVDPCache& operator=(const CQKVDPCache&) = delete;
    };

    CQKVCalendarData();
    virtual ~CQKVCalendarData();

    // Events and patterns hold the provider they belong to through these, so that it knows which of
    // its references are theirs. What it stores holds it back that way: once every other holder has
    // let go, nothing outside can reach the store, and the provider lets go of it
    // (OnOutsideHoldersGone); it is freed when the last of its events held elsewhere goes.
    void AddEventReference();
    void ReleaseEventReference();
    // Hides CCmdTarget's: its holders release it through its own class.
    DWORD InternalRelease();

    // --- the provider ------------------------------------------------------------------------
    virtual BOOL Open();
    virtual BOOL Create();
    // Writes whatever the provider holds back; the base holds nothing back: TRUE.
    virtual BOOL Save();
    virtual void Close();
    virtual BOOL IsOpen() { return m_bOpened; }
    virtual int GetType() { return m_typeProvider; }

    // The events of one day with the recurring events' occurrences of that day.
    virtual CQKVCalendarEventsPtr RetrieveDayEvents(COleDateTime dtDay);

    virtual CQKVCalendarEventPtr CreateNewEvent(DWORD dwEventID = 0);
    virtual CQKVCalendarRecurrencePatternPtr CreateNewRecurrencePattern(DWORD dwPatternID = 0);

    // A normal or master event by id (never an occurrence or exception).
    virtual CQKVCalendarEventPtr GetEvent(DWORD dwEventID);
    virtual CQKVCalendarRecurrencePatternPtr GetRecurrencePattern(DWORD dwPatternID);

    virtual BOOL AddEvent(CQKVCalendarEvent* pEvent);
    // Every event is tried; TRUE only when all were added.
    virtual BOOL AddEvents(CQKVCalendarEvents* pEvents);
    // FALSE when the store could not be emptied.
    virtual BOOL RemoveAllEvents();
    virtual BOOL DeleteEvent(CQKVCalendarEvent* pEvent);
    virtual BOOL ChangeEvent(CQKVCalendarEvent* pEvent);

    virtual CQKVNotifyConnection* GetConnection() { return m_pConnection; }
    virtual CQKVCalendarCustomProperties* GetCustomProperties() { return m_pCustomProperties; }
    virtual CQKVCalendarEventLabels* GetLabelList() { return m_pLabelList; }
    virtual CQKVCalendarEventCategories* GetEventCategories() { return m_pEventCategories; }
    virtual void SetLabelList(CQKVCalendarEventLabels* pLabelList);
    virtual CQKVCalendarSchedules* GetSchedules() { return m_pSchedules; }

    virtual void SetConnectionString(LPCTSTR pszConnectionString);
    virtual CString GetConnectionString() { return m_strConnectionString; }
    virtual CString GetDataSource();

    virtual int GetCacheMode() { return m_cache.m_eCacheMode; }
    // Mode 0 switches the cache off; other modes switch it on, empty, with pCacheDP (taken over) or
    // a provider of its own.
    virtual void SetCacheMode(int eCacheMode, CQKVCalendarMemoryDataProvider* pCacheDP = NULL);
    virtual void ClearCache();

    virtual CQKVCalendarEventsPtr GetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod);
    virtual CQKVCalendarEventsPtr GetAllEvents();

    // --- storage, implemented by each provider ---------------------------------------------------
    virtual CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay);
    virtual BOOL DoRemoveAllEvents();
    virtual CQKVCalendarEventPtr DoReadEvent(DWORD dwEventID);
    virtual CQKVCalendarRecurrencePatternPtr DoReadRecurrencePattern(DWORD dwPatternID);
    // The base has no store, so every write fails.
    virtual BOOL DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID);
    virtual BOOL DoUpdateEvent(CQKVCalendarEvent* pEvent);
    virtual BOOL DoDeleteEvent(CQKVCalendarEvent* pEvent);
    virtual BOOL DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern, DWORD& rdwNewPatternID);
    virtual BOOL DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern);
    virtual BOOL DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern);
    virtual CQKVCalendarEventsPtr DoGetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod);
    virtual CQKVCalendarEventsPtr DoGetAllEvents();

    // --- bookkeeping -------------------------------------------------------------------------------
    virtual void SendNotification(DWORD dwCode, WPARAM wParam, LPARAM lParam);
    virtual BOOL ReloadAllEvents();
    virtual BOOL AddRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern);
    virtual BOOL RemoveRecurrenceExceptions(CQKVCalendarRecurrencePattern* pPattern);
    virtual BOOL ChangeRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern);
    virtual BOOL ChangeRecurrenceOccurrence(CQKVCalendarEvent* pEvent, BOOL bDeleted);
    virtual void ExpandDayOccurrences(COleDateTime dtDay, CQKVCalendarEvents* pEvents);
    virtual void ExpandRecurrenceOccurrences(COleDateTime dtStart, COleDateTime dtEnd, CQKVCalendarEvents* pEvents);
    virtual void ProcessRecurrenceProperties(CQKVCalendarEvents* pEvents);
    virtual BOOL ProcessEventRecurrenceProperties(CQKVCalendarEvent* pEvent);
    virtual void FilterDayEvents(COleDateTime dtDay, CQKVCalendarEvents* pEvents);
    virtual CQKVCalendarRecurrencePatternPtr ReadRecurrencePattern(DWORD dwPatternID);
    // What reading a pattern does after the store's own reading: its occurrence reminders move from
    // its custom properties into their list (none when one does not convert).
    static void AFX_CDECL TakeOccurrenceReminders(CQKVCalendarRecurrencePattern* pPattern);
    virtual CQKVCalendarEventPtr ReadEvent(DWORD dwEventID);

    // Called by the options object when it attaches to this provider; keeps a counted reference.
    void SetCalendarOptions(CQKVCalendarOptions* pOptions);
    CQKVCalendarOptions* GetCalendarOptions() const { return m_pCalendarOptions; }

    // A number that moves on with every change the base takes part in: an event added, changed or
    // deleted, a pattern or its exceptions changed, everything removed, the provider opened or
    // closed, its day cache switched or cleared, a store that failed, and every notification sent
    // (a provider that asks the application for its data, or hears of changes made elsewhere, sends
    // one). No two providers of the process ever show the same number, so a list kept with the
    // provider's number is still the provider's answer while the number stays.
    ULONGLONG GetChangeStamp() const { return m_nChangeStamp; }
    // Moves the number on; for a provider that changes its data behind the base's back.
    void MarkChanged();

    // While TRUE no data notification is sent (the data still changes).
    void SetNotificationsSendingDisabled(BOOL bDisable) { m_bDisableNotificationsSending = bDisable; }
    BOOL IsNotificationsSendingDisabled() const { return m_bDisableNotificationsSending; }

    // The data source of a connection string: the text after "data source=" (the key in any letter
    // case), unquoted, in the spelling it was given.
    static CString AFX_CDECL GetDataSourceFromConnectionString(LPCTSTR pszConnectionString);
    // A value to go between single quotes in a connection string ("Data Source='%s'"): each quote is
    // doubled, and GetDataSourceFromConnectionString reads it back as one.
    static CString AFX_CDECL QuoteConnectionStringValue(LPCTSTR pszValue);

protected:
    // Every holder but its own events and patterns let go: drops what the provider stores and caches
    // for them. The base holds nothing of the kind.
    virtual void OnOutsideHoldersGone();
    // While RetrieveDayEvents asks DoRetrieveDayEvents for a day, a store whose answer is complete
    // already (occurrences expanded, each event's custom properties processed, the day filtered) says so,
    // and the base's passes over the answer leave it as it is: on a crowded day each pass read every
    // event again, from further out in the caches the larger the store. Outside that, nothing.
    void MarkDayAnswerComplete(const CQKVCalendarEvents* pEvents)
    {
        if (m_bAskingDay)
            m_pCompleteDayAnswer = pEvents;
    }
    BOOL IsCompleteDayAnswer(const CQKVCalendarEvents* pEvents) const
    {
        return pEvents && pEvents == m_pCompleteDayAnswer;
    }

private:
    BOOL m_bAskingDay = FALSE;   // inside RetrieveDayEvents' call of DoRetrieveDayEvents
    const CQKVCalendarEvents* m_pCompleteDayAnswer = NULL;   // compared only
    volatile LONG m_nEventReferences = 0;   // the references its events and patterns hold
    BOOL m_bLettingGo = FALSE;              // inside OnOutsideHoldersGone
    int m_nEventCopies = 0;   // live CEventCopyScope objects
    ULONGLONG m_nChangeStamp = 0;
    int m_nSharedReads = 0;   // live CSharedReadScope objects
    int m_nCacheFills = 0;    // live CCacheFillScope objects

public:
    // Counts itself in one of the provider's counters while it lives.
    template <int CQKVCalendarData::*pnCounter>
    class CCountingScope
    {
    public:
        explicit CCountingScope(CQKVCalendarData* pProvider) : m_pProvider(pProvider) { (m_pProvider->*pnCounter)++; }
        ~CCountingScope() { (m_pProvider->*pnCounter)--; }

    private:
        CQKVCalendarData* m_pProvider;
        CCountingScope(const CCountingScope&) = delete;
        CCountingScope& operator=(const CCountingScope&) = delete;
    };

    // While one lives, the events this provider creates are about to take every field of another
    // event, creation time included, so they need not read the clock (a costly call, made for every
    // copy and occurrence handed out).
    typedef CCountingScope<&CQKVCalendarData::m_nEventCopies> CEventCopyScope;
    BOOL IsCreatingEventCopy() const { return m_nEventCopies > 0; }

    // While one lives, day requests of a view that only reads what it gets may be answered with the
    // stored events themselves instead of copies (a provider that keeps its events in memory saves
    // copying thousands of them for every frame). Whatever changes an event works on a copy of it.
    typedef CCountingScope<&CQKVCalendarData::m_nSharedReads> CSharedReadScope;
    BOOL IsSharingReads() const { return m_nSharedReads > 0; }

    // While one lives on a day cache's provider, the events it is given are copies of stored ones
    // entering the cache: they are added as they are, their time of change not stamped again (taking
    // an event into a cache is no change of it).
    typedef CCountingScope<&CQKVCalendarData::m_nCacheFills> CCacheFillScope;
    BOOL IsFillingCache() const { return m_nCacheFills > 0; }

protected:
    BOOL m_bOpened;
    CQKVNotifyConnection* m_pConnection;
    BOOL m_bDisableNotificationsSending;
    CQKVCalendarEventLabels* m_pLabelList;
    CQKVCalendarSchedules* m_pSchedules;
    CQKVCalendarEventCategories* m_pEventCategories;
    CQKVCalendarCustomProperties* m_pCustomProperties;
    CString m_strConnectionString;
    int m_typeProvider;
    CQKVDPCache m_cache;
    CQKVCalendarOptions* m_pCalendarOptions;
};
