// Resources: what the calendar shows side by side. A resource names one data provider and the ids of
// that provider's schedules it shows (none listed: every schedule). The control keeps its resources in
// a CQKVCalendarResourcesNf, which also gathers the data notifications of all their providers into one
// connection, dropping the event notifications of schedules that no resource shows.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVNotifyConnection.h"

class CQKVCalendarControl;
class CQKVCalendarEvent;
class CQKVCalendarEvents;

class CQKVCalendarResource : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarResource)

public:
    // The control the resource belongs to (may be NULL); no name, no provider, every schedule.
    explicit CQKVCalendarResource(CQKVCalendarControl* pControl = NULL);
    // Closes an open provider when asked to at SetDataProvider, then releases it.
    virtual ~CQKVCalendarResource();

    // The day's events of the provider (a new empty list without one), without the events of schedules
    // that the resource does not show.
    virtual CQKVCalendarEventsPtr RetrieveDayEvents(COleDateTime dtDay);
    // The id set itself; callers may change it.
    virtual CDWordArray* GetScheduleIDs();
    // Whether the id is in the set; bReturnIfEmpty when the set is empty.
    virtual BOOL ExistsScheduleID(UINT uScheduleID, BOOL bReturnIfEmpty);
    virtual BOOL IsSchedulesSetEmpty();
    virtual CString GetName();
    // A NULL name leaves the name as it is.
    virtual void SetName(LPCTSTR pszName);

    // Holds a reference to the new provider (NULL allowed) and releases the old one.
    void SetDataProvider(CQKVCalendarData* pDataProvider, BOOL bCloseDataProviderWhenDestroy = TRUE);
    CQKVCalendarData* GetDataProvider() const { return m_pDataProvider; }
    BOOL IsCloseDataProviderWhenDestroy() const { return m_bCloseDataProviderWhenDestroy; }
    CQKVCalendarControl* GetCalendarControl() const { return m_pCalendarControl; }

    // Removes every event of a schedule the resource does not show; nothing when it shows them all.
    void FilterEventsByScheduleIDs(CQKVCalendarEvents* pEvents);

protected:
    CString m_strName;
    CQKVCalendarControl* m_pCalendarControl;
    CQKVCalendarData* m_pDataProvider;   // one reference, or NULL
    CDWordArray m_arScheduleIDs;
    BOOL m_bCloseDataProviderWhenDestroy;

private:
    CQKVCalendarResource(const CQKVCalendarResource&) = delete;
    CQKVCalendarResource& operator=(const CQKVCalendarResource&) = delete;
};

class CQKVCalendarResources : public CQKVCalendarPtrCollectionT<CQKVCalendarResource>
{
    DECLARE_DYNAMIC(CQKVCalendarResources)

public:
    CQKVCalendarResources();
    virtual ~CQKVCalendarResources();

    // Every resource's events of the day in one list (the first resource's list, the others' events
    // appended); empty (no list) without resources.
    CQKVCalendarEventsPtr RetrieveDayEvents(COleDateTime dtDay);
    // The first resource that has the event's provider and shows its schedule; NULL when none does or
    // the event or its provider is missing.
    CQKVCalendarResource* FindResource(CQKVCalendarEvent* pEvent);
    // The first resource with that provider, or NULL.
    CQKVCalendarResource* FindResourceByDataProvider(CQKVCalendarData* pDataProvider);
    // The resources of pOther (shared, each with a reference of its own) in place of these; the list
    // itself may be passed.
    void ReplaceWith(CQKVCalendarPtrCollectionT<CQKVCalendarResource>* pOther);

private:
    CQKVCalendarResources(const CQKVCalendarResources&) = delete;
    CQKVCalendarResources& operator=(const CQKVCalendarResources&) = delete;
};

class CQKVCalendarResourcesNf : public CQKVCalendarResources, public CQKVNotifySink
{
    DECLARE_DYNAMIC(CQKVCalendarResourcesNf)

public:
    class CQKVNotifyConnection_internal : public CQKVNotifyConnection
    {
    public:
        // The distinct codes subscribed to, in subscription order.
        void GetAdvisedCodes(CDWordArray& arCodes);
    };

    CQKVCalendarResourcesNf();
    virtual ~CQKVCalendarResourcesNf();

    // Where the providers' notifications come out; subscribe here before RebuildNotifications.
    virtual CQKVNotifyConnection* GetConnection();
    // Groups the installed resources by provider (one inner resource per provider, showing the union of
    // their schedules) and subscribes to every provider for each code that is subscribed to on the own
    // connection. Call it again after changing the resources or the subscriptions.
    virtual void RebuildNotifications();
    // The inner list: one resource per distinct provider.
    virtual CQKVCalendarResources* GetResources();

    // Passes a provider's notification on, flags included; event notifications of schedules that no
    // resource shows are dropped.
    virtual void OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD dwFlags) override;

protected:
    CQKVCalendarResources* m_pResourcesGroupedByDP;   // one reference
    CQKVNotifyConnection_internal* m_pConnection;     // one reference
};
