// Keeps a calendar control and a date picker in step, both ways: days picked in the picker choose the
// calendar's view and days; switching or scrolling the calendar selects the shown days in the picker.
// It also draws the picker's busy days bold. Whether a day has events costs a day query per provider,
// so the answers come from a cache that a windowless timer fills a few days per tick, newest requests
// first, redrawing the picker at most twice a second while it fills.
//
// It lives here rather than beside the calendar control because it needs both libraries and the
// date-picker library is the one that links the calendar's.
#pragma once

#include "calendar/control/QKVCalendarControl.h"
#include "common/QKVNotifyConnection.h"

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/OleDateTime.h>

#include <vector>

class CQKVCalendarEvent;
class CQKVCalendarResourcesNf;
class CQKVDatePickerControl;

class CQKVCalendarController : public CCmdTarget
{
    DECLARE_DYNCREATE(CQKVCalendarController)

public:
    // The day-information cache: day number -> has events, and a queue of days still to ask about.
    class CQKVDayInfoCache
    {
    public:
        struct QKVDayInfo
        {
            int bHasEvent;
            COleDateTime dtLastAccessTime;
        };

        explicit CQKVDayInfoCache(CQKVCalendarController* pOwner = NULL);
        virtual ~CQKVDayInfoCache();

        // A known day's answer (its last access becomes now); an unknown day is queued and answers FALSE.
        BOOL HasEvent(COleDateTime dtDay);
        // Queues every day of the range with the version and starts the timer.
        void RequestToRefreshDays(COleDateTime dtDay1, COleDateTime dtDay2, int nVersion);
        // Queues the range again with a newer version, so that it is asked about first.
        void UpdateDayInfo(COleDateTime dtDay1, COleDateTime dtDay2);
        // Forgets the range: the next lookups queue those days again.
        void ClearDays(COleDateTime dtDay1, COleDateTime dtDay2);
        // Knows the range as busy at once (its days hold an event just added).
        void SetDaysBusy(COleDateTime dtDay1, COleDateTime dtDay2);
        void Clear();
        // Drops the entries untouched for an hour, at most once every five minutes.
        void RemoveOld();
        // One timer tick: the owner's days-per-tick days taken from the queue.
        void OnTimer();

        void RaiseDataVersion() { m_nDataVersion++; }
        int GetDataVersion() const { return m_nDataVersion; }
        int GetQueuedCount() const { return (int)m_mapQueue.GetCount(); }
        int GetKnownCount() const { return (int)m_mapDaysInfo.GetCount(); }
        BOOL IsQueued(COleDateTime dtDay) const;
        UINT_PTR GetTimerID() const { return m_uTimerID; }
        void SetOwner(CQKVCalendarController* pOwner) { m_pOwner = pOwner; }

    protected:
        void StartTimer();
        void KillTimer();
        // The queued day with the highest version, the smallest day among equals; FALSE when none.
        BOOL PopNext(int& nDay);
        static void CALLBACK OnTimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

        CMap<int, int, QKVDayInfo, QKVDayInfo&> m_mapDaysInfo;
        CMap<int, int, int, int> m_mapQueue;
        CQKVCalendarController* m_pOwner;   // not counted
        UINT_PTR m_uTimerID;
        DWORD m_dwLastRedrawTime;
        DWORD m_dwLastSelfClearTime;
        DWORD m_dwWaitingDataBeginTime;
        int m_nDataVersion;

        friend class CQKVCalendarController;
    };

    // The mark in LPARAM of a view change that came from the picker itself: the picker does not scroll.
    enum { QKV_CALENDAR_CONTROLLER_SELF_CHANGE = 1234567890 };

    CQKVCalendarController();
    virtual ~CQKVCalendarController();

    // Each takes a reference to the new object, releases the old one and subscribes again; with both
    // present, the picker selects the calendar's days.
    virtual void SetCalendar(CQKVCalendarControl* pCalendarCtrl);
    virtual void SetDatePicker(CQKVDatePickerControl* pDatePickerCtrl);
    virtual CQKVCalendarControl* GetCalendar() const { return m_pCalendarCtrl; }
    virtual CQKVDatePickerControl* GetDatePicker() const { return m_pDatePickerCtrl; }
    virtual BOOL IsBoldDaysWithEvents() const { return m_bBoldDaysWithEvents; }
    virtual void SetBoldDaysWithEvents(BOOL bBold);
    virtual BOOL IsUseDayInfoCache() const { return m_bUseDayInfoCache; }
    virtual void SetUseDayInfoCache(BOOL bUseCache);
    virtual int GetDaysPerTick() const { return m_nDaysPerTick; }
    virtual int GetTickPeriod() const { return m_nTickPeriod; }
    virtual void SetDaysPerTick(int nDays) { m_nDaysPerTick = nDays; }
    virtual void SetTickPeriod(int nMilliseconds) { m_nTickPeriod = nMilliseconds; }

    virtual void AdviseToNotifications();
    // The picker takes the calendar's first day of the week; its selection moves by the difference.
    virtual void SyncFirstDayOfWeek();
    virtual void OnCalendarViewChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnOptionsChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnDataProviderChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnThemeChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnDatePickerNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnDayMetricsRequest(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnDataProviderEventChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);

    // Take the resources to search from the active view rather than the control.
    void SetUseActiveViewResources(BOOL bUse) { m_bUseActiveViewResources = bUse; }
    BOOL IsUseActiveViewResources() const { return m_bUseActiveViewResources; }
    CQKVDayInfoCache* GetDayInfoCache() { return &m_DayInfoCache; }
    // The private resources searched for busy days (NULL until the picker first asks).
    CQKVCalendarResourcesNf* GetSearchResources() const { return m_pResourcesNf; }
    // Asks the providers now: TRUE when any resource has an event on the day.
    BOOL HasEvents(COleDateTime dtDay);

protected:
    void OnSelectionChanged();
    // Marks busy the days from dtFirst to dtLast on which the event, or an occurrence of its series, lies.
    void SetEventDaysBusy(CQKVCalendarEvent* pEvent, COleDateTime dtFirst, COleDateTime dtLast);
    void ReleaseSearchResources();
    void UnadviseEvents();
    BOOL IsReady() const { return m_pCalendarCtrl && m_pDatePickerCtrl; }
    // The resources whose days the picker is to show: the control's, or its active view's.
    CQKVCalendarResources* GetSourceResources() const;
    // A provider change is looked at when the picker next asks (or the cache next ticks): resources that
    // show the same providers and schedules as the searched ones (the calendar shown before, put back when
    // another store did not open) keep what is known; any others drop it.
    void TakeProviderChange();

    QKV_DECLARE_NOTIFY_SINK(CQKVCalendarController, m_Sink);
    CQKVCalendarControl* m_pCalendarCtrl;         // one reference
    CQKVDatePickerControl* m_pDatePickerCtrl;     // one reference
    BOOL m_bBoldDaysWithEvents;
    BOOL m_bUseActiveViewResources;
    BOOL m_bUseDayInfoCache;
    int m_nDaysPerTick;
    int m_nTickPeriod;
    BOOL m_bAdjustingView;
    CQKVCalendarResourcesNf* m_pResourcesNf;     // one reference
    // What m_pResourcesNf showed when it was made: each resource's provider and schedules.
    struct SEARCHED_RESOURCE
    {
        CQKVCalendarData* pData;
        std::vector<DWORD> arScheduleIDs;
        bool operator==(const SEARCHED_RESOURCE& other) const
        {
            return pData == other.pData && arScheduleIDs == other.arScheduleIDs;
        }
    };
    std::vector<SEARCHED_RESOURCE> m_arSearched;
    BOOL m_bProviderChangePending;
    int m_eLastActiveView;
    DWORD m_dwEventAddedConnID;
    DWORD m_dwEventChangedConnID;
    DWORD m_dwEventDeletedConnID;
    CQKVDayInfoCache m_DayInfoCache;

private:
    CQKVCalendarController(const CQKVCalendarController&) = delete;
    CQKVCalendarController& operator=(const CQKVCalendarController&) = delete;
};
