// The control's reminders: a reminders manager over the control's resources, whose notification the
// control passes on to the application.
#include "calendar/control/QKVCalendarControl.h"

#include "calendar/control/QKVCalendarRemindersManager.h"
#include "calendar/model/QKVCalendarResources.h"

// Creates the reminders manager on demand, subscribes the control to it and starts it over the
// control's resources; its notifications then go out through SendNotification.
// AdviseToRemindersManager also runs when the control subscribes to its data provider, so
// reminders enabled before there are resources start then. Disabling stops, unsubscribes and
// releases the manager, in that order.
void CQKVCalendarControl::EnableReminders(BOOL bEnable)
{
    if (bEnable)
    {
        if (m_pRemindersManager)
            return;
        m_pRemindersManager = new CQKVCalendarRemindersManager();
        AdviseToRemindersManager();
        return;
    }
    if (!m_pRemindersManager)
        return;
    // Stopped while still subscribed, so that the application hears of it.
    m_pRemindersManager->Stop();
    if (m_dwRemindersConnectionID)
        m_Sink_DP.Unadvise(m_dwRemindersConnectionID);
    m_dwRemindersConnectionID = 0;
    CQKVCalendarRemindersManager* pManager = m_pRemindersManager;
    // Cleared before the release, so that GetRemindersManager no longer hands out a manager that
    // may be going away.
    m_pRemindersManager = NULL;
    pManager->InternalRelease();
}

CQKVCalendarRemindersManager* CQKVCalendarControl::GetRemindersManager() const
{
    const CQKVCalendarControl* pThis = this;
    return pThis ? m_pRemindersManager : NULL;
}

void CQKVCalendarControl::AdviseToRemindersManager()
{
    CQKVNotifyConnection* pConnection = m_pRemindersManager ? m_pRemindersManager->GetConnection() : NULL;
    if (!pConnection || !m_pResourcesNf)
        return;
    // The old subscription goes first, or a repeated call would deliver each notification twice.
    if (m_dwRemindersConnectionID)
        m_Sink_DP.Unadvise(m_dwRemindersConnectionID);
    m_dwRemindersConnectionID =
        m_Sink_DP.Advise(pConnection, QKV_NC_CALENDAR_REMINDERS, &CQKVCalendarControl::OnRemindersNotification);
    m_pRemindersManager->Start(m_pResourcesNf, m_spRemindersUpdatePeriod);
}

void CQKVCalendarControl::OnRemindersNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam)
{
    // Keeps the control referenced while the application's handler runs.
    CHoldReference hold(this);
    SendNotification(dwCode, wParam, lParam);
}
