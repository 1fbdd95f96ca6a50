// Reminders: which events of the calendar's resources are due to be reminded of, and when.
//
// The manager watches the providers of the resources it is started over and keeps two lists: the
// waiting reminders (due within the look-ahead period, overdue ones included) and the active ones
// (due now, shown until snoozed or dismissed). A hidden window gives it its timers: every 3 seconds
// the due reminders move from waiting to active, and the lists are rebuilt from the providers once the
// period has passed or the system clock changed. Snoozes and dismissals are stored in the events (an
// occurrence's in its series' pattern), so they survive a restart. Subscribers hear of it through
// notification 10646 on the manager's connection.
#pragma once

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVNotifyConnection.h"

#include <framework/OleDateTime.h>
#include <framework/Wnd.h>

class CQKVCalendarEvent;
class CQKVCalendarEvents;
class CQKVCalendarRecurrencePattern;
class CQKVCalendarResource;
class CQKVCalendarResources;
class CQKVCalendarResourcesNf;
class CQKVCalendarRemindersManager;

// wParam: one of QKVCalendarRemindersAction; lParam: the reminder for 4 and 5, else 0.
#define QKV_NC_CALENDAR_REMINDERS 10646

enum QKVCalendarRemindersAction
{
    qkvCalendarRemindersMonitoringStarted = 1,
    qkvCalendarRemindersMonitoringStopped = 2,
    qkvCalendarRemindersFire = 3,          // the lists changed
    qkvCalendarReminderSnoozed = 4,
    qkvCalendarReminderDismissed = 5,
    qkvCalendarReminderDismissedAll = 6,
};

// Snoozes are limited to this many minutes (1000 years).
#define QKV_CALENDAR_REMINDER_MAX_SNOOZE_MINUTES 525600000

class CQKVCalendarReminder : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarReminder)

public:
    // Kinds: a plain event found by its id, or an occurrence (or exception) of a series found by the
    // master's id and the occurrence's times.
    enum { kindEvent = 1, kindOccurrence = 2 };

    explicit CQKVCalendarReminder(CQKVCalendarRemindersManager* pManager = NULL);
    virtual ~CQKVCalendarReminder();

    // The event as its provider has it now; NULL when it (or, for an occurrence, the master or its
    // pattern) is gone, or without a manager or provider.
    virtual CQKVCalendarEventPtr GetEvent();
    virtual COleDateTime GetNextReminderTime() { return m_dtNextReminderTime; }
    virtual int GetMinutesBeforeStart() { return m_nMinutesBeforeStart; }
    // Through the manager; FALSE without one.
    virtual BOOL Snooze(int nMinutes);
    virtual BOOL Dismiss();
    // Same provider and kind; the same id, and for occurrences the same times within half a second.
    virtual BOOL IsEqual(CQKVCalendarReminder* pOther);
    // Takes the event's provider, start and identity; nothing for an event without a provider.
    virtual void SetEvent(CQKVCalendarEvent* pEvent);

    COleDateTime GetEventStartTime() const { return m_dtEventStartTime; }
    CQKVCalendarData* GetDataProvider() const { return m_pDataProvider; }
    int GetKind() const { return m_nKind; }
    UINT GetEventID() const { return m_dwEventID; }
    COleDateTime GetOccurrenceStartTime() const { return m_dtOccurrenceStartTime; }
    COleDateTime GetOccurrenceEndTime() const { return m_dtOccurrenceEndTime; }

protected:
    friend class CQKVCalendarRemindersManager;

    // SetEvent with the series' pattern at hand for an occurrence or exception (NULL: the event's
    // provider is asked for it).
    void SetEvent(CQKVCalendarEvent* pEvent, CQKVCalendarRecurrencePattern* pPattern);

    COleDateTime m_dtNextReminderTime;
    int m_nMinutesBeforeStart;
    COleDateTime m_dtEventStartTime;
    CQKVCalendarData* m_pDataProvider;   // one reference, or NULL
    int m_nKind;
    UINT m_dwEventID;
    COleDateTime m_dtOccurrenceStartTime;
    COleDateTime m_dtOccurrenceEndTime;
    CQKVCalendarRemindersManager* m_pManager;   // not owned

private:
    CQKVCalendarReminder(const CQKVCalendarReminder&) = delete;
    CQKVCalendarReminder& operator=(const CQKVCalendarReminder&) = delete;
};

class CQKVCalendarReminders : public CQKVCalendarPtrCollectionT<CQKVCalendarReminder>
{
public:
    CQKVCalendarReminders() {}

    // The first reminder of either kind with that id (the master's id for occurrences) and, unless
    // pDataProvider is NULL, that provider; -1 when none.
    virtual int FindByEventID(UINT dwEventID, CQKVCalendarData* pDataProvider);
    // The reminder of the event; -1 for NULL or when there is none.
    virtual int FindReminder(CQKVCalendarEvent* pEvent);
    // The first reminder equal to pReminder; -1 for NULL or when there is none.
    virtual int Find(CQKVCalendarReminder* pReminder);
    // A master's reminders go with it; for any other event its own reminder and every reminder with
    // its id (those of a series it no longer is). TRUE when something was removed.
    virtual BOOL RemoveEventReminders(CQKVCalendarEvent* pEvent);
    // By the events' start times, ascending; reminders of one start keep their order.
    virtual void SortByStartTime();
    // Every occurrence reminder of the master; TRUE when something was removed.
    virtual BOOL RemoveMasterReminders(CQKVCalendarEvent* pMaster);

    using CQKVCalendarPtrCollectionT<CQKVCalendarReminder>::Find;

    // Moves every reminder due at dtNow to pDue (in list order) in one pass; the number moved.
    int MoveDue(const COleDateTime& dtNow, CQKVCalendarReminders* pDue);
};

class CQKVCalendarRemindersManager : public CWnd
{
    DECLARE_DYNAMIC(CQKVCalendarRemindersManager)

public:
    enum { TIMERID_UPDATE = 1, TIMERID_NOTIFY = 2 };
    enum { UPDATE_INTERVAL = 3000, NOTIFY_DELAY = 500 };

    CQKVCalendarRemindersManager();
    virtual ~CQKVCalendarRemindersManager();

    virtual int GetActiveRemindersCount();
    // Empties pReminders and gives it the active reminders.
    virtual void GetActiveReminders(CQKVCalendarReminders* pReminders);
    // Due again in nMinutes (1 .. 525600000); FALSE when the reminder or its event is missing or the
    // provider refuses the change, which then changes nothing.
    virtual BOOL Snooze(CQKVCalendarReminder* pReminder, int nMinutes);
    // The event's (or occurrence's) reminder switched off; FALSE as for Snooze.
    virtual BOOL Dismiss(CQKVCalendarReminder* pReminder);
    // Dismisses every active reminder; TRUE when there were some and all were dismissed.
    virtual BOOL DismissAll();
    virtual CQKVNotifyConnection* GetConnection() { return m_pConnection; }
    // Watches the resources (the same resource objects) with the look-ahead period.
    virtual BOOL Start(CQKVCalendarResources* pResources, COleDateTimeSpan spPeriod);
    virtual BOOL Stop();
    virtual BOOL IsActive() { return m_bActive; }
    virtual void SendNotification(WPARAM wParam, LPARAM lParam);
    // 10646 with wParam 3 half a second later, once for any number of calls meanwhile.
    virtual void PostNotifyRemindersChanged();
    virtual void RemoveAllReminders();

    // The reminders not yet due (lent).
    CQKVCalendarReminders* GetWaitingReminders() { return m_pWaitingReminders; }
    COleDateTime GetLastUpdateTime() const { return m_dtLastUpdateTime; }
    COleDateTimeSpan GetPeriod() const { return m_spPeriod; }

protected:
    virtual BOOL ProcessDismiss(CQKVCalendarReminder* pReminder);
    // Rebuilds the lists from the providers that are open; the closed ones are asked again on later
    // ticks. TRUE when reminders were there before or are waiting now.
    virtual BOOL UpdateDataFromProviders(COleDateTime dtNow, COleDateTimeSpan spPeriod);
    // The upcoming events of the open providers, each provider's filtered by the schedules its
    // resources show; the resources of providers that are not open are kept to be asked again. FALSE
    // without resources.
    virtual BOOL GetUpcomingEvents(COleDateTime dtNow, COleDateTimeSpan spPeriod, CQKVCalendarEventsPtr& spEvents);
    // Moves the due reminders to the active list; TRUE when some moved.
    virtual BOOL ProcessActiveReminders(COleDateTime dtNow);
    virtual void OnEventChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual BOOL AddEventReminders(CQKVCalendarEvent* pEvent, COleDateTime dtNow, COleDateTimeSpan spPeriod);
    // The event's reminders made anew; TRUE when it had reminders or has some now.
    virtual BOOL UpdateEventReminders(CQKVCalendarEvent* pEvent);
    virtual BOOL AddReminderForEvent(CQKVCalendarEvent* pEvent, COleDateTime dtNow, COleDateTimeSpan spPeriod);
    virtual BOOL AddRemindersForRecurringEvent(CQKVCalendarEvent* pMaster, COleDateTime dtNow,
                                               COleDateTimeSpan spPeriod);
    // The longest lead time among the pattern's exceptions with a reminder; FALSE when none has one.
    virtual BOOL GetMaxExceptionReminderMinutes(CQKVCalendarRecurrencePattern* pPattern, int* pnMinutes);
    // Takes a reminder's stored snooze time off its event once it fell due.
    virtual BOOL ClearSnooze(CQKVCalendarReminder* pReminder);
    virtual BOOL Create();

    void OnFinalRelease() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnTimeChange();
    DECLARE_MESSAGE_MAP()

    // The occurrences of the master that can raise a reminder up to dtEnd.
    void GetReminderOccurrences(CQKVCalendarEvent* pMaster, CQKVCalendarRecurrencePattern* pPattern,
                                const COleDateTime& dtEnd, CQKVCalendarEvents* pOccurrences);
    // AddReminderForEvent with the pattern of an occurrence at hand (NULL: asked of the provider).
    BOOL AddReminder(CQKVCalendarEvent* pEvent, CQKVCalendarRecurrencePattern* pPattern, const COleDateTime& dtNow,
                     const COleDateTimeSpan& spPeriod);
    // Asks the providers that were closed at the last rebuild again; TRUE when reminders were added.
    BOOL RetrySkippedProviders();
    // Adds the reminders of the upcoming events of one inner resource.
    BOOL AddResourceReminders(CQKVCalendarResource* pResource, const COleDateTime& dtNow,
                              const COleDateTimeSpan& spPeriod);
    // Stores the reminder state of a reminder's occurrence in its series' pattern (through the master)
    // or a changed event, with the busy flag set.
    BOOL StoreOccurrenceReminder(CQKVCalendarReminder* pReminder, CQKVCalendarEvent* pOccurrence, int nbIsReminder,
                                 DATE dtSnoozed);
    BOOL StoreEvent(CQKVCalendarEvent* pEvent);
    BOOL HasResources();

    QKV_DECLARE_NOTIFY_SINK(CQKVCalendarRemindersManager, m_Sink);
    CQKVNotifyConnection* m_pConnection;             // one reference
    CQKVCalendarResourcesNf* m_pResourcesNf;         // one reference
    COleDateTimeSpan m_spPeriod;
    COleDateTime m_dtLastUpdateTime;                 // 0.0: never
    CQKVCalendarReminders* m_pWaitingReminders;      // one reference
    CQKVCalendarReminders* m_pActiveReminders;       // one reference
    CQKVCalendarResources* m_pSkippedResources;      // inner resources whose provider was closed
    BOOL m_bActive;
    BOOL m_bSkipProcessingChanges;                   // the manager is storing changes of its own
};
