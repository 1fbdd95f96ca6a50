/*
 * Keeps calendar reminders in two lists, those waiting for their time and those already due, and
 * notifies subscribers about them. A hidden window's timer drives the work:
 * UpdateDataFromProviders refills the waiting list from the open providers once per period, and
 * ProcessActiveReminders moves what is due to the active list. Between rebuilds, change notices
 * from the providers adjust both lists. Snooze and dismiss are stored through the provider first,
 * and the lists follow only when that succeeds. While storing, m_bSkipProcessingChanges makes
 * OnEventChanged ignore the manager's own changes. Start comes first, since it sets up the window,
 * the subscriptions and the period.
 */
#include "calendar/control/QKVCalendarRemindersManager.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"

#include <framework/WaitCursor.h>

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CQKVCalendarReminder, CCmdTarget)
IMPLEMENT_DYNAMIC(CQKVCalendarRemindersManager, CWnd)

namespace
{
namespace CUtils = CQKVCalendarUtils;
// Built straight from new, these pointers take over the reference the object is born with, so an
// early return releases it. Passing TRUE as the second argument adds a reference instead, as the
// CHold uses do.
typedef CQKVSmartPtrInternalT<CQKVCalendarReminder> CReminderPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarReminders> CRemindersPtr;

// The snooze time an event carries: a date on plain events, a number on generated occurrences.
BOOL GetSnoozedTime(CQKVCalendarEvent* pEvent, DATE& rdt)
{
    // On each failing path rdt is left as it was, so a caller may read it only after TRUE.
    if (!pEvent || !pEvent->HasCustomProperties())
        return FALSE;
    COleVariant var;
    if (!pEvent->GetCustomProperties()->GetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, var))
        return FALSE;
    VARIANT varDate;
    ::VariantInit(&varDate);
    // One conversion serves both forms: a date passes as it is, and a number such as 45000.5
    // becomes the date with that serial value, at noon. The result holds no allocated memory, so
    // varDate needs no clearing.
    if (FAILED(::VariantChangeType(&varDate, &var, 0, VT_DATE)))
        return FALSE;
    rdt = varDate.date;
    return TRUE;
}

// A null or invalid date still carries a number that would compare as if it were real, so the
// status is asked before the value is used.
BOOL IsValidDate(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

// Holds a reference on an object while a handler may reach subscribers that release it.
typedef CQKVSmartPtrInternalT<CCmdTarget> CHold;
} // namespace

// ------------------------------------------------------------------------------------------------
// One reminder

CQKVCalendarReminder::CQKVCalendarReminder(CQKVCalendarRemindersManager* pManager)
    : m_dtNextReminderTime(0.0), m_nMinutesBeforeStart(0), m_dtEventStartTime(0.0), m_pDataProvider(NULL),
      m_nKind(kindEvent), m_dwEventID(0), m_dtOccurrenceStartTime(0.0), m_dtOccurrenceEndTime(0.0),
      m_pManager(pManager)
{
}

CQKVCalendarReminder::~CQKVCalendarReminder()
{
    // Gives back the reference taken in SetEvent; a reminder that was never pointed at an event
    // has none.
    if (m_pDataProvider)
        m_pDataProvider->InternalRelease();
    m_pDataProvider = NULL;
}

void CQKVCalendarReminder::SetEvent(CQKVCalendarEvent* pEvent)
{
    // Without a pattern at hand, the full version retrieves it from the event when the event
    // belongs to a series.
    SetEvent(pEvent, NULL);
}

// Points the reminder at an event: a plain event by its ID, an occurrence or exception by its series'
// master ID and the occurrence's original times, so that the reminder still finds it after the occurrence
// was moved. The provider is held for as long as the reminder.
void CQKVCalendarReminder::SetEvent(CQKVCalendarEvent* pEvent, CQKVCalendarRecurrencePattern* pPattern)
{
    CQKVCalendarData* pProvider = pEvent ? pEvent->GetDataProvider() : NULL;
    // An event without a provider could not be found again later, so the reminder keeps whatever
    // it pointed at before.
    if (!pProvider)
        return;
    // The new provider is referenced before the old one is released: when both are the same
    // object, its count cannot drop to zero in between.
    pProvider->InternalAddRef();
    if (m_pDataProvider)
        m_pDataProvider->InternalRelease();
    m_pDataProvider = pProvider;
    m_dtEventStartTime = pEvent->GetStartTime();

    int nState = pEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceNotRecurring)
    {
        m_nKind = kindEvent;
        m_dwEventID = pEvent->GetEventID();
        return;
    }
    // A series' master has no single time to remind of. Its kind and ID are not taken over, though
    // provider and start time are already set by now.
    if (nState != qkvCalendarRecurrenceOccurrence && nState != qkvCalendarRecurrenceException)
        return;

    // Keeps a pattern retrieved here alive until the method ends; a pattern passed in is merely
    // borrowed from the caller.
    CQKVCalendarRecurrencePatternPtr ptrPattern;
    if (!pPattern)
    {
        ptrPattern = pEvent->RetrieveRecurrencePattern();
        pPattern = ptrPattern;
    }
    if (!pPattern)
        return;
    m_nKind = kindOccurrence;
    m_dwEventID = pPattern->GetMasterEventID();
    // An occurrence at 9:00 to 10:00 that was moved to 14:00 is recorded here as 9:00 to 10:00,
    // while m_dtEventStartTime above holds 14:00. The first pair identifies the occurrence, the
    // second is what the active list is sorted by.
    if (nState == qkvCalendarRecurrenceOccurrence)
    {
        m_dtOccurrenceStartTime = pEvent->GetStartTime();
        m_dtOccurrenceEndTime = pEvent->GetEndTime();
    }
    else
    {
        m_dtOccurrenceStartTime = pEvent->GetRExceptionStartTimeOrig();
        m_dtOccurrenceEndTime = pEvent->GetRExceptionEndTimeOrig();
    }
}

// Looks the event up anew on each call, so the result reflects what the provider holds now. It is
// empty when there is no manager or provider, when the event is gone, or when the master no longer
// has a recurrence pattern.
CQKVCalendarEventPtr CQKVCalendarReminder::GetEvent()
{
    if (!m_pManager || !m_pDataProvider)
        return CQKVCalendarEventPtr();
    if (m_nKind != kindOccurrence)
        return m_pDataProvider->GetEvent(m_dwEventID);

    CQKVCalendarEventPtr ptrMaster = m_pDataProvider->GetEvent(m_dwEventID);
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster ? ptrMaster->GetRecurrencePattern() : NULL;
    if (!pPattern)
        return CQKVCalendarEventPtr();
    // An exception takes precedence over the generated occurrence, since it holds the changed
    // times and reminder. The caller gets a clone, not the object the pattern keeps.
    if (CQKVCalendarEvent* pException = pPattern->FindException(m_dtOccurrenceStartTime, m_dtOccurrenceEndTime))
        return pException->CloneEvent();
    CQKVCalendarEventPtr ptrOccurrence =
        ptrMaster->CloneForOccurrence(m_dtOccurrenceStartTime, m_dtOccurrenceEndTime, 0);
    // As the expansion makes it: with the occurrence's own snooze and dismissal.
    if (ptrOccurrence)
        pPattern->GetOccReminders().ApplyToOccurrence(ptrOccurrence, pPattern);
    return ptrOccurrence;
}

BOOL CQKVCalendarReminder::Snooze(int nMinutes)
{
    // The manager does the work because the reminder has to change lists as well; a reminder
    // without a manager reports failure.
    return m_pManager ? m_pManager->Snooze(this, nMinutes) : FALSE;
}

BOOL CQKVCalendarReminder::Dismiss()
{
    return m_pManager ? m_pManager->Dismiss(this) : FALSE;
}

// Two reminders are equal when they stand for the same event or occurrence in the same provider.
// The reminder time and the lead time are left out, so a snoozed reminder still matches its event.
BOOL CQKVCalendarReminder::IsEqual(CQKVCalendarReminder* pOther)
{
    if (!pOther || pOther->m_pDataProvider != m_pDataProvider || pOther->m_nKind != m_nKind ||
        pOther->m_dwEventID != m_dwEventID)
        return FALSE;
    if (m_nKind != kindOccurrence)
        return TRUE;
    // Occurrences of a series share the master's ID, so their original times tell them apart. The
    // times are floating-point dates that may have been computed in different ways, hence the
    // helper instead of a plain comparison.
    return CUtils::IsEqualDateTime(m_dtOccurrenceStartTime, pOther->m_dtOccurrenceStartTime) &&
           CUtils::IsEqualDateTime(m_dtOccurrenceEndTime, pOther->m_dtOccurrenceEndTime);
}

// ------------------------------------------------------------------------------------------------
// Lists of reminders

int CQKVCalendarReminders::FindByEventID(UINT dwEventID, CQKVCalendarData* pDataProvider)
{
    // Reminders of occurrences are stored under the master's ID, so for a series this yields the
    // first of possibly many. A NULL provider matches every provider.
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVCalendarReminder* pReminder = GetAt(i);
        if (pReminder && pReminder->GetEventID() == dwEventID &&
            (pDataProvider == NULL || pReminder->GetDataProvider() == pDataProvider))
            return i;
    }
    return -1;
}

int CQKVCalendarReminders::FindReminder(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return -1;
    // The probe goes through SetEvent like a real reminder, so a moved occurrence is looked up by
    // its original times here too.
    CReminderPtr ptrProbe(new CQKVCalendarReminder());
    ptrProbe->SetEvent(pEvent);
    return Find(ptrProbe);
}

int CQKVCalendarReminders::Find(CQKVCalendarReminder* pReminder)
{
    if (!pReminder)
        return -1;
    // Compares with IsEqual, so a different object for the same occurrence is found. Snooze names
    // the base collection's Find explicitly to get around this version.
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVCalendarReminder* pOther = GetAt(i);
        if (pOther && pOther->IsEqual(pReminder))
            return i;
    }
    return -1;
}

BOOL CQKVCalendarReminders::RemoveEventReminders(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return FALSE;
    BOOL bRemoved = FALSE;
    // A master is no reminder target itself, so FindReminder could not match it; the reminders of
    // its occurrences are removed by the master's ID instead.
    if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
    {
        bRemoved = RemoveMasterReminders(pEvent);
    }
    else
    {
        // Needed besides the loop below: an occurrence's reminder is stored under the ID of the
        // pattern's master, which the probe works out, while the loop searches for the ID of the
        // event itself.
        int nIndex = FindReminder(pEvent);
        if (nIndex >= 0)
        {
            RemoveAt(nIndex);
            bRemoved = TRUE;
        }
    }
    // Every reminder under the event's id: a series that became a plain event leaves the reminders
    // of all its occurrences.
    for (int nIndex; (nIndex = FindByEventID(pEvent->GetEventID(), pEvent->GetDataProvider())) >= 0;)
    {
        // Removing shifts the later entries, so the search starts over each time and ends once
        // FindByEventID returns -1.
        RemoveAt(nIndex);
        bRemoved = TRUE;
    }
    return bRemoved;
}

BOOL CQKVCalendarReminders::RemoveMasterReminders(CQKVCalendarEvent* pMaster)
{
    if (!pMaster || pMaster->GetRecurrenceState() != qkvCalendarRecurrenceMaster)
        return FALSE;
    BOOL bRemoved = FALSE;
    // Runs backwards so that RemoveAt shifts only entries that were already looked at.
    for (int i = GetCount() - 1; i >= 0; i--)
    {
        CQKVCalendarReminder* pReminder = GetAt(i);
        // A reminder of kind event under the same ID is left alone here; RemoveEventReminders
        // picks it up in its own loop.
        if (pReminder && pReminder->GetKind() == CQKVCalendarReminder::kindOccurrence &&
            pReminder->GetEventID() == pMaster->GetEventID() &&
            pReminder->GetDataProvider() == pMaster->GetDataProvider())
        {
            RemoveAt(i);
            bRemoved = TRUE;
        }
    }
    return bRemoved;
}

void CQKVCalendarReminders::SortByStartTime()
{
    // A stable sort: thousands of overdue reminders may become active at once.
    std::vector<CQKVCalendarReminder*> arReminders((size_t)GetCount());
    // Detach moves the pointers out together with their references, so sorting them touches no
    // reference counts. Until the last loop puts them back, the list's slots are empty and nothing
    // may read the list.
    for (int i = 0; i < GetCount(); i++)
        arReminders[i] = m_arElements[i].Detach();
    // Empty entries go to the end. Two empty entries compare as equal, which the sort needs for a
    // consistent order. The key is the event's start, not the time of the reminder.
    std::stable_sort(arReminders.begin(), arReminders.end(), [](CQKVCalendarReminder* p1, CQKVCalendarReminder* p2) {
        if (!p1 || !p2)
            return p1 != NULL && p2 == NULL;
        return p1->GetEventStartTime() < p2->GetEventStartTime();
    });
    for (int i = 0; i < GetCount(); i++)
        m_arElements[i] = arReminders[i];
}

// Moves the due reminders to pDue in a single pass and closes the gaps as it goes. Of five entries
// with the second and fourth due, the first, third and fifth end up in slots 0, 1 and 2, the size
// becomes 3 and 2 is returned. Both lists keep their relative order. pDue must be a different
// list.
int CQKVCalendarReminders::MoveDue(const COleDateTime& dtNow, CQKVCalendarReminders* pDue)
{
    int nCount = GetCount();
    int nKept = 0;
    int nMoved = 0;
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarReminder* pReminder = m_arElements[i].Detach();
        // Within half a second counts as due: a lead time subtracted from a start may land a hair
        // after the very minute it names.
        if (pReminder && (pReminder->GetNextReminderTime() <= dtNow ||
                          CUtils::IsEqualDateTime(pReminder->GetNextReminderTime(), dtNow)))
        {
            // FALSE hands over the reference that Detach took out of this list; adding another
            // would leak the reminder.
            pDue->Add(pReminder, FALSE);
            nMoved++;
        }
        else
        {
            // nKept never passes i, so the slot written to has already been emptied by Detach.
            // Empty entries are kept as well.
            m_arElements[nKept++] = pReminder;
        }
    }
    m_arElements.SetSize(nKept);
    return nMoved;
}

// ------------------------------------------------------------------------------------------------
// The manager

BEGIN_MESSAGE_MAP(CQKVCalendarRemindersManager, CWnd)
    ON_WM_TIMER()
    ON_WM_TIMECHANGE()
END_MESSAGE_MAP()

CQKVCalendarRemindersManager::CQKVCalendarRemindersManager()
    : m_pConnection(new CQKVNotifyConnection()), m_pResourcesNf(new CQKVCalendarResourcesNf()),
      m_spPeriod(0.0), m_dtLastUpdateTime(0.0), m_pWaitingReminders(new CQKVCalendarReminders()),
      m_pActiveReminders(new CQKVCalendarReminders()), m_pSkippedResources(new CQKVCalendarResources()),
      m_bActive(FALSE), m_bSkipProcessingChanges(FALSE)
{
}

CQKVCalendarRemindersManager::~CQKVCalendarRemindersManager()
{
    // Unsubscribed before anything is released, so that no provider notice can reach a handler
    // while the lists are going away.
    m_Sink.UnadviseAll();
    if (GetSafeHwnd())
        DestroyWindow();
    CCmdTarget* arOwned[] = {m_pWaitingReminders, m_pActiveReminders, m_pSkippedResources, m_pResourcesNf,
                             m_pConnection};
    for (CCmdTarget* pOwned : arOwned)
    {
        if (pOwned)
            pOwned->InternalRelease();
    }
    // The members are cleared because SendNotification and HasResources test them for NULL.
    m_pWaitingReminders = m_pActiveReminders = NULL;
    m_pSkippedResources = NULL;
    m_pResourcesNf = NULL;
    m_pConnection = NULL;
}

void CQKVCalendarRemindersManager::OnFinalRelease()
{
    // Held while it stops: the references its handlers take must not end it a second time.
    InternalAddRef();
    // The count is 1 here, so the hold inside Stop takes it to 2 and back to 1 instead of down to
    // 0. Stop also sends a notice and therefore has to run while the connection exists.
    if (m_bActive)
        Stop();
    if (GetSafeHwnd())
        DestroyWindow();
    delete this;
}

BOOL CQKVCalendarRemindersManager::Create()
{
    // Never shown: it exists for its timers.
    return CreateEx(0, AfxRegisterWndClass(0), _T("QKVCalendarRemindersManagerWnd"), WS_POPUP, CRect(0, 0, 0, 0),
                    NULL, 0);
}

BOOL CQKVCalendarRemindersManager::HasResources()
{
    return m_pResourcesNf && m_pResourcesNf->GetCount() > 0;
}

// Starts afresh whatever the state before: a running manager is stopped first, with its notice,
// and everything collected is dropped. With NULL resources it ends there and returns FALSE,
// leaving the manager stopped. The window is created on first use and kept for later starts.
BOOL CQKVCalendarRemindersManager::Start(CQKVCalendarResources* pResources, COleDateTimeSpan spPeriod)
{
    if (!GetSafeHwnd() && !Create())
        return FALSE;
    CHold hold(this, TRUE);
    if (m_bActive)
        Stop();
    // Repeated here although Stop clears the same lists, because Stop runs only for an active
    // manager.
    RemoveAllReminders();
    m_pSkippedResources->RemoveAll();
    m_Sink.UnadviseAll();
    m_pResourcesNf->RemoveAll();
    m_pResourcesNf->RebuildNotifications();   // drops the subscriptions to the providers
    if (!pResources)
        return FALSE;

    m_pResourcesNf->Append(pResources);
    m_spPeriod = spPeriod;
    // The loop counts through the codes from added to changed, so these must stay one unbroken
    // range. Any other code within it would end in the default branch of OnEventChanged.
    CQKVNotifyConnection* pConnection = m_pResourcesNf->GetConnection();
    for (QKV_NOTIFY_CODE dwCode = QKV_NC_CALENDAR_EVENT_ADDED; dwCode <= QKV_NC_CALENDAR_EVENT_CHANGED; dwCode++)
        m_Sink.Advise(pConnection, dwCode, &CQKVCalendarRemindersManager::OnEventChanged);
    m_pResourcesNf->RebuildNotifications();

    // This fills the waiting list only. Reminders already overdue become active at the first timer
    // tick, or sooner when a change to a shown event runs ProcessActiveReminders. The result is
    // not needed: a failed read leaves the update time at zero, which makes the next tick try
    // again.
    UpdateDataFromProviders(CUtils::GetCurrentDateTime(), m_spPeriod);
    SetTimer(TIMERID_UPDATE, UPDATE_INTERVAL, NULL);
    m_bActive = TRUE;
    SendNotification(qkvCalendarRemindersMonitoringStarted, 0);
    return TRUE;
}

BOOL CQKVCalendarRemindersManager::Stop()
{
    // Subscribers reached by the notice below may release the manager, and members are still used
    // up to that point.
    CHold hold(this, TRUE);
    if (GetSafeHwnd())
    {
        KillTimer(TIMERID_UPDATE);
        // A change notice still pending from PostNotifyRemindersChanged is dropped too, so it
        // cannot follow the stopped notice.
        KillTimer(TIMERID_NOTIFY);
    }
    m_Sink.UnadviseAll();
    RemoveAllReminders();
    // The resources go as well: a resource the control has let go of closes its provider only once
    // nobody holds it.
    m_pSkippedResources->RemoveAll();
    m_pResourcesNf->RemoveAll();
    m_pResourcesNf->RebuildNotifications();
    // Cleared before the notice goes out, so a subscriber that calls Start from its handler is not
    // sent through Stop again.
    m_bActive = FALSE;
    SendNotification(qkvCalendarRemindersMonitoringStopped, 0);
    return TRUE;
}

// For a snoozed or dismissed reminder lParam carries the reminder's pointer, otherwise 0. The
// callers hold a reference during the call; a subscriber that wants to keep the reminder longer
// must take its own.
void CQKVCalendarRemindersManager::SendNotification(WPARAM wParam, LPARAM lParam)
{
    if (m_pConnection)
        m_pConnection->SendEvent(QKV_NC_CALENDAR_REMINDERS, wParam, lParam, 0);
}

void CQKVCalendarRemindersManager::PostNotifyRemindersChanged()
{
    // Setting a timer that is already running restarts it. Fifty events changed in quick
    // succession therefore lead to one notice, NOTIFY_DELAY after the last of them.
    if (GetSafeHwnd())
        SetTimer(TIMERID_NOTIFY, NOTIFY_DELAY, NULL);
}

void CQKVCalendarRemindersManager::RemoveAllReminders()
{
    m_pWaitingReminders->RemoveAll();
    m_pActiveReminders->RemoveAll();
}

int CQKVCalendarRemindersManager::GetActiveRemindersCount()
{
    return m_pActiveReminders->GetCount();
}

void CQKVCalendarRemindersManager::GetActiveReminders(CQKVCalendarReminders* pReminders)
{
    if (!pReminders)
        return;
    // The caller's list is emptied first, so it ends up with the active reminders of this moment
    // and is not affected when the manager later changes its own list.
    pReminders->RemoveAll();
    pReminders->Append(m_pActiveReminders);
}

// ------------------------------------------------------------------------------------------------
// Building the lists

BOOL CQKVCalendarRemindersManager::UpdateDataFromProviders(COleDateTime dtNow, COleDateTimeSpan spPeriod)
{
    if (!HasResources())
    {
        // Zero marks the lists as not built, so OnTimer rebuilds at the next tick instead of
        // waiting for the period to run out.
        m_dtLastUpdateTime = COleDateTime(0.0);
        return FALSE;
    }
    CWaitCursor waitCursor;
    // Remembered before the lists are emptied: when a rebuild finds nothing where reminders were
    // before, that is a change to report as well.
    BOOL bHadReminders = m_pWaitingReminders->GetCount() > 0 || m_pActiveReminders->GetCount() > 0;
    // Active reminders go too. Those still overdue return through the waiting list, and OnTimer
    // calls ProcessActiveReminders right after the rebuild to make them active again.
    RemoveAllReminders();
    m_pSkippedResources->RemoveAll();

    CQKVCalendarEventsPtr ptrEvents;
    if (!GetUpcomingEvents(dtNow, spPeriod, ptrEvents))
    {
        m_dtLastUpdateTime = COleDateTime(0.0);
        return FALSE;
    }
    // ptrEvents stays NULL when no open provider had events to give; that counts as a successful,
    // empty rebuild.
    for (int i = 0; ptrEvents && i < ptrEvents->GetCount(); i++)
        AddEventReminders(ptrEvents->GetAt(i), dtNow, spPeriod);
    // Set only after a complete pass. It is the start of the window that OnEventChanged and
    // RetrySkippedProviders go on using until the next rebuild.
    m_dtLastUpdateTime = dtNow;
    return bHadReminders || m_pWaitingReminders->GetCount() > 0;
}

// Collects the events of all open providers into one list. TRUE with a NULL spEvents means that
// there were none; FALSE means that there is no resource list to ask.
BOOL CQKVCalendarRemindersManager::GetUpcomingEvents(COleDateTime dtNow, COleDateTimeSpan spPeriod,
                                                     CQKVCalendarEventsPtr& spEvents)
{
    spEvents = NULL;
    CQKVCalendarResources* pInner = m_pResourcesNf ? m_pResourcesNf->GetResources() : NULL;
    if (!pInner)
        return FALSE;
    for (int i = 0; i < pInner->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = pInner->GetAt(i);
        CQKVCalendarData* pProvider = pResource ? pResource->GetDataProvider() : NULL;
        if (!pProvider)
            continue;
        // A calendar that is not open leaves the others' reminders alone; it is asked again later.
        if (!pProvider->IsOpen())
        {
            m_pSkippedResources->Add(pResource, TRUE);
            continue;
        }
        CQKVCalendarEventsPtr ptrEvents = pProvider->GetUpcomingEvents(dtNow, spPeriod);
        if (!ptrEvents)
            continue;
        pResource->FilterEventsByScheduleIDs(ptrEvents);
        // The first list obtained becomes the result, and those of later resources are appended to
        // it.
        if (!spEvents)
            spEvents = ptrEvents;
        else
            spEvents->Append(ptrEvents);
    }
    return TRUE;
}

// Adds one resource's reminders to the waiting list without clearing anything. The provider must
// exist: RetrySkippedProviders passes resources from the skipped list, which GetUpcomingEvents
// fills only with resources that have one.
BOOL CQKVCalendarRemindersManager::AddResourceReminders(CQKVCalendarResource* pResource, const COleDateTime& dtNow,
                                                        const COleDateTimeSpan& spPeriod)
{
    CQKVCalendarData* pProvider = pResource->GetDataProvider();
    CQKVCalendarEventsPtr ptrEvents = pProvider->GetUpcomingEvents(dtNow, spPeriod);
    if (!ptrEvents)
        return FALSE;
    pResource->FilterEventsByScheduleIDs(ptrEvents);
    int nWaiting = m_pWaitingReminders->GetCount();
    for (int i = 0; i < ptrEvents->GetCount(); i++)
        AddEventReminders(ptrEvents->GetAt(i), dtNow, spPeriod);
    return m_pWaitingReminders->GetCount() != nWaiting;
}

// Picks up calendars that have opened since the last rebuild. With a rebuild at 8:00 and a period
// of two hours, a calendar opened at 8:30 is read for 8:00 to 10:00, and from 10:00 on the regular
// rebuild covers it along with the others.
BOOL CQKVCalendarRemindersManager::RetrySkippedProviders()
{
    BOOL bAdded = FALSE;
    for (int i = m_pSkippedResources->GetCount() - 1; i >= 0; i--)
    {
        // Takes a reference of its own, because RemoveAt below drops the one held by the list
        // while the resource is still needed.
        CQKVSmartPtrInternalT<CQKVCalendarResource> ptrResource(m_pSkippedResources->GetAt(i), TRUE);
        if (!ptrResource->GetDataProvider()->IsOpen())
            continue;
        m_pSkippedResources->RemoveAt(i);
        // Within the window of the last rebuild, as the other providers' reminders are.
        if (AddResourceReminders(ptrResource, m_dtLastUpdateTime, m_spPeriod))
            bAdded = TRUE;
    }
    return bAdded;
}

BOOL CQKVCalendarRemindersManager::AddEventReminders(CQKVCalendarEvent* pEvent, COleDateTime dtNow,
                                                     COleDateTimeSpan spPeriod)
{
    if (!pEvent)
        return FALSE;
    // A series is expanded into its occurrences first, since AddReminder turns a master away.
    if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster)
        return AddRemindersForRecurringEvent(pEvent, dtNow, spPeriod);
    return AddReminderForEvent(pEvent, dtNow, spPeriod);
}

BOOL CQKVCalendarRemindersManager::AddReminderForEvent(CQKVCalendarEvent* pEvent, COleDateTime dtNow,
                                                       COleDateTimeSpan spPeriod)
{
    return AddReminder(pEvent, NULL, dtNow, spPeriod);
}

// Queues one reminder if it falls due before the window ends. With a start at 10:00 and a lead of
// 15 minutes it is due at 9:45; a stored snooze until 10:05 replaces that time. Seen from 8:00
// with a period of two hours the limit is 10:00, so the first is queued and the snoozed one is
// left for a later rebuild.
BOOL CQKVCalendarRemindersManager::AddReminder(CQKVCalendarEvent* pEvent, CQKVCalendarRecurrencePattern* pPattern,
                                               const COleDateTime& dtNow, const COleDateTimeSpan& spPeriod)
{
    if (!pEvent || pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster || !pEvent->IsReminder())
        return FALSE;
    int nMinutes = pEvent->GetReminderMinutesBeforeStart();
    COleDateTime dtReminder = pEvent->GetStartTime() - CUtils::MinutesToSpan(nMinutes);
    DATE dtSnoozed = 0;
    if (GetSnoozedTime(pEvent, dtSnoozed))
        dtReminder = COleDateTime(dtSnoozed);
    // No lower bound: overdue reminders wait to be shown as well.
    if (dtReminder > dtNow + spPeriod)
        return FALSE;

    CQKVCalendarReminder* pReminder = new CQKVCalendarReminder(this);
    // Passing the pattern along spares SetEvent from retrieving it again for each occurrence of a
    // series.
    pReminder->SetEvent(pEvent, pPattern);
    pReminder->m_dtNextReminderTime = dtReminder;
    pReminder->m_nMinutesBeforeStart = nMinutes;
    // FALSE lets the list take over the reference from new. Overdue reminders enter the waiting
    // list as well; only ProcessActiveReminders makes them active.
    m_pWaitingReminders->Add(pReminder, FALSE);
    return TRUE;
}

// TRUE means that the series was expanded, not that a reminder was added. The callers that need to
// know compare the size of the waiting list before and after.
BOOL CQKVCalendarRemindersManager::AddRemindersForRecurringEvent(CQKVCalendarEvent* pMaster, COleDateTime dtNow,
                                                                 COleDateTimeSpan spPeriod)
{
    CQKVCalendarRecurrencePattern* pPattern = NULL;
    if (!pMaster || pMaster->GetRecurrenceState() != qkvCalendarRecurrenceMaster ||
        !(pPattern = pMaster->GetRecurrencePattern()))
        return FALSE;

    int nMinutes = 0;
    // An exception may have a reminder although the series itself has none, so a master without
    // one is given up only when no exception has one either.
    BOOL bExceptionReminders = GetMaxExceptionReminderMinutes(pPattern, &nMinutes);
    if (pMaster->IsReminder())
    {
        // The longest lead time decides how far to expand. With 15 minutes on the series and 1440
        // on one exception, a window ending Monday 10:00 is expanded to Tuesday 10:00. Occurrences
        // with a shorter lead that this lets in are sorted out by AddReminder.
        if (pMaster->GetReminderMinutesBeforeStart() >= nMinutes)
            nMinutes = pMaster->GetReminderMinutesBeforeStart();
    }
    else if (!bExceptionReminders)
    {
        return FALSE;
    }

    // Occurrences up to the last one whose reminder can fall within the period.
    COleDateTime dtEnd = dtNow + spPeriod + CUtils::MinutesToSpan(nMinutes);
    CQKVCalendarEventsPtr ptrOccurrences(new CQKVCalendarEvents());
    GetReminderOccurrences(pMaster, pPattern, dtEnd, ptrOccurrences);
    for (int i = 0; i < ptrOccurrences->GetCount(); i++)
        AddReminder(ptrOccurrences->GetAt(i), pPattern, dtNow, spPeriod);
    return TRUE;
}

// The occurrences of a series up to dtEnd that may still have a reminder. When the series was changed after
// its start, only the occurrences from the day of that change are expanded; before it, only those with a
// reminder state kept by the pattern, and the changed occurrences (exceptions), which carry their own.
void CQKVCalendarRemindersManager::GetReminderOccurrences(CQKVCalendarEvent* pMaster,
                                                          CQKVCalendarRecurrencePattern* pPattern,
                                                          const COleDateTime& dtEnd, CQKVCalendarEvents* pOccurrences)
{
    COleDateTime dtFirst = pPattern->GetPatternStartDate();
    COleDateTime dtModified = pMaster->GetLastModificationTime();
    COleDateTime dtModifiedDay = CUtils::ResetTime(dtModified);
    const QKV_CALENDAR_PATTERN_OPTIONS& options = pPattern->GetRecurrenceOptions();
    // The expansion switches off the reminders of the occurrences that began before the series was
    // last changed, unless the pattern keeps a reminder state of their own: a series begun years ago
    // need not be walked from its start, only from the day of that change. (Yearly series ending
    // after a number of occurrences count them from the period asked for, so they are walked whole.)
    BOOL bFromChange = IsValidDate(dtModified) && dtModifiedDay > CUtils::ResetTime(dtFirst) &&
                       (pPattern->GetUseEndMethod() != qkvCalendarPatternEndAfterOccurrences ||
                        options.m_nRecurrenceType <= qkvCalendarRecurrenceMonthNth);
    // A daily series begun on the 1st and last changed on the 10th at 14:00 is expanded from the
    // 10th at 0:00 and not from the 1st. A series not changed after its first day, or one without
    // a valid change time, takes this branch and is expanded from its start.
    if (!bFromChange)
    {
        pPattern->GetOccurrences(pOccurrences, dtFirst, dtEnd, pMaster);
        return;
    }
    if (dtModifiedDay <= dtEnd)
        pPattern->GetOccurrences(pOccurrences, dtModifiedDay, dtEnd, pMaster);

    // Before that day: the occurrences that the pattern keeps a reminder state for ...
    COleDateTime dtLastDay = CUtils::ResetTime(dtEnd);
    CQKVCalendarDatesArray arDates;
    const CQKVCalendarReminderForOccurrenceArray& arStates = pPattern->GetOccReminders();
    for (INT_PTR i = 0; i < arStates.GetSize(); i++)
    {
        const CQKVCalendarReminderForOccurrence& state = arStates[i];
        COleDateTime dtDay = CUtils::ResetTime(COleDateTime(state.m_dtOccurrenceStartTime));
        // Days from the change onwards were covered by the expansion above, and days after dtEnd
        // are outside the window.
        if (dtDay >= dtModifiedDay || dtDay > dtLastDay)
            continue;
        arDates.RemoveAll();
        // The pattern is asked about this single day. A state can outlast a change of the pattern,
        // so no date means that the series no longer falls on that day.
        pPattern->GetOccurrencesDates(arDates, dtDay, dtDay);
        if (arDates.GetSize() == 0)
            continue;
        COleDateTime dtStart, dtFinish;
        pPattern->GetOccurrenceStartEnd(arDates[0], dtStart, dtFinish);
        // The times must match too: a state kept for 9:00 does not apply once the series takes
        // place at 10:00. Occurrences that became exceptions are left to the last part of the
        // method.
        if (!CUtils::IsEqualDateTime(dtStart, COleDateTime(state.m_dtOccurrenceStartTime)) ||
            !CUtils::IsEqualDateTime(dtFinish, COleDateTime(state.m_dtOccurrenceEndTime)) ||
            pPattern->FindException(dtStart, dtFinish))
            continue;
        CQKVCalendarEventPtr ptrOccurrence = pMaster->CloneForOccurrence(dtStart, dtFinish, 0);
        if (!ptrOccurrence)
            continue;
        // Off first, then the kept state on top, as in the expansion. In the reverse order a
        // reminder the state had switched on would be lost.
        if (ptrOccurrence->GetStartTime() < dtModified)
            ptrOccurrence->SetReminder(FALSE);
        arStates.ApplyToOccurrence(ptrOccurrence, pPattern);
        // Detach and FALSE together pass the single reference on to the list.
        pOccurrences->Add(ptrOccurrence.Detach(), FALSE);
    }

    // ... and the changed occurrences, which keep reminders of their own.
    CQKVCalendarEventsPtr ptrExceptions(new CQKVCalendarEvents());
    // Asked for from the start of the series, because an exception from before the change keeps
    // its reminder. The range overlaps the expansion above, so exceptions already listed there are
    // skipped by comparing pointers; otherwise they would get two reminders.
    pPattern->AddExceptionsInPeriod(ptrExceptions, dtFirst, dtEnd);
    for (int i = 0; i < ptrExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = ptrExceptions->GetAt(i);
        BOOL bListed = FALSE;
        for (int j = 0; j < pOccurrences->GetCount() && !bListed; j++)
            bListed = pOccurrences->GetAt(j) == pException;
        // TRUE adds a reference, as ptrExceptions releases its own at the end of the method.
        if (!bListed)
            pOccurrences->Add(pException, TRUE);
    }
}

// Finds the longest lead time among the exceptions that have a reminder. The return value is
// needed besides the minutes: an exception reminding exactly at its start gives TRUE with 0, while
// none at all gives FALSE with 0.
BOOL CQKVCalendarRemindersManager::GetMaxExceptionReminderMinutes(CQKVCalendarRecurrencePattern* pPattern,
                                                                  int* pnMinutes)
{
    if (!pPattern || !pnMinutes)
        return FALSE;
    *pnMinutes = 0;
    BOOL bFound = FALSE;
    CQKVCalendarEvents* pExceptions = pPattern->GetStoredExceptions();
    for (int i = 0; i < pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = pExceptions->GetAt(i);
        if (!pException || !pException->IsReminder())
            continue;
        if (!bFound || pException->GetReminderMinutesBeforeStart() > *pnMinutes)
            *pnMinutes = pException->GetReminderMinutesBeforeStart();
        bFound = TRUE;
    }
    return bFound;
}

BOOL CQKVCalendarRemindersManager::ProcessActiveReminders(COleDateTime dtNow)
{
    // Restores the flag's earlier value on each way out instead of simply clearing it. The stores
    // made by ClearSnooze do the same inside this scope, so the flag stays raised until the
    // outermost user is done.
    CQKVAutoResetValue<BOOL> busy(m_bSkipProcessingChanges, m_bSkipProcessingChanges);
    m_bSkipProcessingChanges = TRUE;

    CRemindersPtr ptrDue(new CQKVCalendarReminders());
    if (m_pWaitingReminders->MoveDue(dtNow, ptrDue) == 0)
        return FALSE;
    m_pActiveReminders->Append(ptrDue);
    // A snooze that has run its course is removed from the stored event. The result is ignored on
    // purpose: the reminder is due and stays active even if the provider refuses the change.
    for (int i = 0; i < ptrDue->GetCount(); i++)
        ClearSnooze(ptrDue->GetAt(i));
    // Newly due reminders were appended at the end, so the whole active list is put in order
    // again.
    m_pActiveReminders->SortByStartTime();
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Snooze and dismiss

BOOL CQKVCalendarRemindersManager::StoreEvent(CQKVCalendarEvent* pEvent)
{
    CQKVCalendarData* pProvider = pEvent->GetDataProvider();
    if (!pProvider)
        return FALSE;
    // Changing the event may bring a notice back to OnEventChanged, which would remove the very
    // reminder being handled and build a new one. The flag makes it return at once.
    CQKVAutoResetValue<BOOL> busy(m_bSkipProcessingChanges, m_bSkipProcessingChanges);
    m_bSkipProcessingChanges = TRUE;
    return pProvider->ChangeEvent(pEvent);
}

// A generated occurrence has no stored event of its own, so its reminder state goes into the
// series' pattern and the master is what gets stored. Both state arguments have special values for
// leaving a part as it is or for unsetting it, so that a snooze need not know the on/off state and
// a dismissal need not know the snooze time.
BOOL CQKVCalendarRemindersManager::StoreOccurrenceReminder(CQKVCalendarReminder* pReminder,
                                                           CQKVCalendarEvent* pOccurrence, int nbIsReminder,
                                                           DATE dtSnoozed)
{
    CQKVCalendarData* pProvider = pReminder->GetDataProvider();
    CQKVCalendarEventPtr ptrMaster = pProvider ? pProvider->GetEvent(pReminder->GetEventID()) : CQKVCalendarEventPtr();
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster ? ptrMaster->GetRecurrencePattern() : NULL;
    if (!pPattern)
        return FALSE;
    pPattern->SetOccurrenceReminder(pOccurrence, nbIsReminder, dtSnoozed);
    CQKVAutoResetValue<BOOL> busy(m_bSkipProcessingChanges, m_bSkipProcessingChanges);
    m_bSkipProcessingChanges = TRUE;
    return pProvider->ChangeEvent(ptrMaster);
}

BOOL CQKVCalendarRemindersManager::ClearSnooze(CQKVCalendarReminder* pReminder)
{
    CQKVCalendarEventPtr ptrEvent = pReminder ? pReminder->GetEvent() : CQKVCalendarEventPtr();
    DATE dtSnoozed = 0;
    // Without a stored snooze nothing is written, so an ordinary reminder falling due costs no
    // change at the provider. An event that can no longer be found ends here as well.
    if (!GetSnoozedTime(ptrEvent, dtSnoozed))
        return FALSE;
    // For an occurrence starting at 9:00, a snooze that ends at 9:10 finds it already begun and
    // stores 1. One that ends at 8:50 finds it still ahead, and the state goes back to unset,
    // leaving the series' own setting in force.
    if (ptrEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
    {
        // Storing the series makes it newer than an occurrence that has begun, and the next rebuild
        // switches off the reminders of such occurrences: one still shown keeps its own "on".
        int nbIsReminder = ptrEvent->GetStartTime() <= CUtils::GetCurrentDateTime() ? 1 : QKV_CALENDAR_OCCREMINDER_UNSET;
        return StoreOccurrenceReminder(pReminder, ptrEvent, nbIsReminder, QKV_CALENDAR_OCCREMINDER_TIME_UNSET);
    }
    // Plain events and exceptions carry the snooze in their own properties, so the event itself is
    // changed and stored.
    ptrEvent->GetCustomProperties()->RemoveProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED);
    return StoreEvent(ptrEvent);
}

BOOL CQKVCalendarRemindersManager::Snooze(CQKVCalendarReminder* pReminder, int nMinutes)
{
    // Zero and negative values become one minute, since a snooze that ended at once would bring
    // the reminder straight back; larger values are cut to the maximum.
    nMinutes = std::max(1, std::min(nMinutes, QKV_CALENDAR_REMINDER_MAX_SNOOZE_MINUTES));
    CQKVCalendarEventPtr ptrEvent = pReminder ? pReminder->GetEvent() : CQKVCalendarEventPtr();
    if (!ptrEvent)
        return FALSE;
    // Taking the reminder out of the active list may release the last reference, yet it is still
    // added to the waiting list and passed to subscribers below.
    CHold hold(pReminder, TRUE);
    // Counted from now, not from the event's start or the previous reminder time: five minutes
    // chosen at 9:50 means 9:55.
    COleDateTime dtNext = CUtils::GetCurrentDateTime() + CUtils::MinutesToSpan(nMinutes);

    // Stored first: a snooze the provider refuses leaves the reminder where it was.
    BOOL bStored;
    if (ptrEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
    {
        bStored = StoreOccurrenceReminder(pReminder, ptrEvent, QKV_CALENDAR_OCCREMINDER_KEEP, (DATE)dtNext);
    }
    else
    {
        ptrEvent->GetCustomProperties()->SetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, COleVariant(dtNext));
        bStored = StoreEvent(ptrEvent);
    }
    if (!bStored)
        return FALSE;

    // The time is changed before the reminder joins the waiting list, where MoveDue compares it
    // with the clock.
    pReminder->m_dtNextReminderTime = dtNext;
    m_pActiveReminders->Remove(pReminder);
    // A reminder that was still waiting can be snoozed too; it is already in this list and must
    // not be added a second time.
    if (m_pWaitingReminders->CQKVCalendarPtrCollectionT<CQKVCalendarReminder>::Find(pReminder) < 0)
        m_pWaitingReminders->Add(pReminder, TRUE);
    SendNotification(qkvCalendarReminderSnoozed, (LPARAM)pReminder);
    return TRUE;
}

// Records the dismissal at the provider and leaves both lists alone, so that Dismiss and
// DismissAll can each update them and send notices in their own way. A reminder whose event is
// gone gives FALSE.
BOOL CQKVCalendarRemindersManager::ProcessDismiss(CQKVCalendarReminder* pReminder)
{
    CQKVCalendarEventPtr ptrEvent = pReminder ? pReminder->GetEvent() : CQKVCalendarEventPtr();
    if (!ptrEvent)
        return FALSE;
    // Only the on/off state of this one occurrence changes; the rest of the series goes on
    // reminding.
    if (ptrEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
        return StoreOccurrenceReminder(pReminder, ptrEvent, 0, QKV_CALENDAR_OCCREMINDER_TIME_KEEP);
    ptrEvent->SetReminder(FALSE);
    return StoreEvent(ptrEvent);
}

BOOL CQKVCalendarRemindersManager::Dismiss(CQKVCalendarReminder* pReminder)
{
    if (!pReminder)
        return FALSE;
    CHold hold(pReminder, TRUE);
    // A dismissal the provider refuses leaves the reminder shown.
    if (!ProcessDismiss(pReminder))
        return FALSE;
    // Removed from both lists, because a reminder may be dismissed before it has become active.
    m_pActiveReminders->Remove(pReminder);
    m_pWaitingReminders->Remove(pReminder);
    SendNotification(qkvCalendarReminderDismissed, (LPARAM)pReminder);
    return TRUE;
}

BOOL CQKVCalendarRemindersManager::DismissAll()
{
    if (m_pActiveReminders->GetCount() == 0)
        return FALSE;
    // The loop runs over a copy, since m_pActiveReminders shrinks with each reminder dismissed.
    CRemindersPtr ptrActive(new CQKVCalendarReminders());
    ptrActive->Append(m_pActiveReminders);
    CRemindersPtr ptrDismissed(new CQKVCalendarReminders());
    for (int i = 0; i < ptrActive->GetCount(); i++)
    {
        CQKVCalendarReminder* pReminder = ptrActive->GetAt(i);
        if (!ProcessDismiss(pReminder))
            continue;
        m_pActiveReminders->Remove(pReminder);
        // Keeps the dismissed reminders alive for the notices below, after the active list has let
        // them go.
        ptrDismissed->Add(pReminder, TRUE);
    }
    // With four reminders active, four dismissals give one common notice and TRUE; three give
    // three single notices and FALSE. Notices go out only after the loop, when the active list is
    // final.
    if (ptrDismissed->GetCount() == ptrActive->GetCount())
    {
        SendNotification(qkvCalendarReminderDismissedAll, 0);
        return TRUE;
    }
    // Those the provider refused stay shown; the others are told one by one.
    for (int i = 0; i < ptrDismissed->GetCount(); i++)
        SendNotification(qkvCalendarReminderDismissed, (LPARAM)ptrDismissed->GetAt(i));
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Changes, timers and the clock

BOOL CQKVCalendarRemindersManager::UpdateEventReminders(CQKVCalendarEvent* pEvent)
{
    // The old reminders are removed before new ones are made, because start, lead time or
    // recurrence may have changed. A reminder that was active goes back to waiting here, and the
    // caller's ProcessActiveReminders makes it active again if it is still due.
    BOOL bRemoved = m_pWaitingReminders->RemoveEventReminders(pEvent);
    if (m_pActiveReminders->RemoveEventReminders(pEvent))
        bRemoved = TRUE;
    // Counted after the removal, so that the comparison below shows just what was added.
    int nWaiting = m_pWaitingReminders->GetCount();
    // Uses the window of the last rebuild, like the rest of the list. A reminder beyond its end is
    // not lost: the next rebuild reads it from the provider.
    AddEventReminders(pEvent, m_dtLastUpdateTime, m_spPeriod);
    return bRemoved || m_pWaitingReminders->GetCount() != nWaiting;
}

// Keeps the reminders in step with added, changed and deleted events of the shown resources, and
// re-checks which are due now; the reminders-changed notice is posted only when the lists changed.
void CQKVCalendarRemindersManager::OnEventChanged(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM lParam)
{
    CQKVCalendarEvent* pEvent = (CQKVCalendarEvent*)lParam;
    if (m_bSkipProcessingChanges || !HasResources() || !pEvent)
        return;
    // Only events that the resources show (a resource listing no schedules shows them all).
    if (!m_pResourcesNf->FindResource(pEvent))
        return;

    CHold hold(this, TRUE);
    BOOL bChanged = FALSE;
    switch (dwCode)
    {
    case QKV_NC_CALENDAR_EVENT_ADDED:
    {
        int nWaiting = m_pWaitingReminders->GetCount();
        // An event outside the current window adds nothing, and then no notice is posted unless
        // another reminder has fallen due meanwhile.
        AddEventReminders(pEvent, m_dtLastUpdateTime, m_spPeriod);
        bChanged = m_pWaitingReminders->GetCount() != nWaiting;
        // An event added with its reminder time already past becomes active right away instead of
        // at the next tick.
        if (ProcessActiveReminders(CUtils::GetCurrentDateTime()))
            bChanged = TRUE;
        break;
    }
    case QKV_NC_CALENDAR_EVENT_DELETED:
        bChanged = m_pWaitingReminders->RemoveEventReminders(pEvent);
        // A separate statement rather than one joined condition: a series may have reminders in
        // both lists, and both have to be cleared.
        if (m_pActiveReminders->RemoveEventReminders(pEvent))
            bChanged = TRUE;
        break;
    case QKV_NC_CALENDAR_EVENT_CHANGED:
        bChanged = UpdateEventReminders(pEvent);
        if (ProcessActiveReminders(CUtils::GetCurrentDateTime()))
            bChanged = TRUE;
        break;
    default:
        break;
    }
    if (bChanged)
        PostNotifyRemindersChanged();
}

// Serves two timers: the short one delivers a posted change notice, the regular one rebuilds the
// lists when needed and looks for due reminders.
void CQKVCalendarRemindersManager::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMERID_UPDATE && nIDEvent != TIMERID_NOTIFY)
    {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    if (!HasResources())
        return;
    CHold hold(this, TRUE);
    if (nIDEvent == TIMERID_NOTIFY)
    {
        // A window timer repeats until it is killed, and this notice is to be sent once.
        KillTimer(TIMERID_NOTIFY);
        SendNotification(qkvCalendarRemindersFire, 0);
        return;
    }

    COleDateTime dtNow = CUtils::GetCurrentDateTime();
    BOOL bChanged = FALSE;
    // Rebuilds when the lists were never built or their window has run out: built at 8:00 with a
    // period of two hours, they are rebuilt from 10:00 on. In between, skipped calendars are
    // retried separately, since a rebuild asks every resource anyway.
    if ((DATE)m_dtLastUpdateTime == 0.0 || m_dtLastUpdateTime + m_spPeriod <= dtNow)
        bChanged = UpdateDataFromProviders(dtNow, m_spPeriod);
    else if (m_pSkippedResources->GetCount() > 0)
        bChanged = RetrySkippedProviders();
    // Comes after the rebuild, so that overdue reminders just read become active in the same tick
    // and the single notice below covers both steps.
    if (ProcessActiveReminders(dtNow))
        bChanged = TRUE;
    if (bChanged)
        SendNotification(qkvCalendarRemindersFire, 0);
}

void CQKVCalendarRemindersManager::OnTimeChange()
{
    // The next tick rebuilds the lists against the new time.
    m_dtLastUpdateTime = COleDateTime(0.0);
    if (m_bActive)
    {
        // Restarting the timer makes the next tick come a full UPDATE_INTERVAL after the clock
        // change, and a series of such changes leads to one rebuild.
        KillTimer(TIMERID_UPDATE);
        SetTimer(TIMERID_UPDATE, UPDATE_INTERVAL, NULL);
    }
    Default();
}
