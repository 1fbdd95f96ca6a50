// The group of a month- or week-view day cell: the day's events of the group's resources, each in an
// on-screen event of the view's own kind; a hit on it is the day's hit with the group filled in.
#pragma once

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarCellMemo.h"
#include "calendar/views/QKVCalendarSpareViewEvents.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVPrefetch.h"

template <class TDay, class TEvent, class THitTest, class TGroup>
class CQKVCalendarCellViewGroupT : public CQKVCalendarViewGroupT<TDay, TEvent, THitTest, TGroup>
{
public:
    void Populate(COleDateTime dtDayDate) override { Populate(dtDayDate, NULL); }

    // Refills the spares' view events (pSpares may be NULL) before making new ones.
    void Populate(COleDateTime dtDayDate, CQKVCalendarSpareViewEventsT<TEvent>* pSpares)
    {
        this->m_arEvents.RemoveAll();
        CQKVCalendarView* pView = this->m_pViewDay ? this->m_pViewDay->GetView_() : NULL;
        if (pView)
            pView->NoteEventsChanged();
        m_readKey.Begin(this->m_pResources, dtDayDate, pView && pView->CanKeepCellEvents());
        CQKVCalendarEventsPtr ptrEvents = this->RetrieveGroupDayEvents(dtDayDate);
        m_readKey.End();
        // Sized once: a crowded day's list grown step by step would be copied again and again.
        int nCount = ptrEvents ? ptrEvents->GetCount() : 0;
        this->m_arEvents.SetSize(nCount);
        // The list is let go of as its events are taken (unless someone else holds it too): each
        // release waits for its event, which lies anywhere on the heap, so the event a few turns
        // ahead is asked for meanwhile.
        const BOOL bOwnList = ptrEvents && ptrEvents->m_dwRef == 1;
        CQKVCalendarEvent** ppEvents = nCount ? ptrEvents->GetData() : NULL;
        for (int i = 0; i < nCount; i++)
        {
            CQKVCalendarEvent* pEvent = ppEvents[i];
            TEvent* pViewEvent = pSpares ? pSpares->Take(pEvent) : NULL;
            if (pViewEvent)
                pViewEvent->Recycle(pEvent, this->GetThisGroup());
            else
                pViewEvent = new TEvent(pEvent, this->GetThisGroup());
            pViewEvent->SetWatchedByGroup(TRUE);
            this->m_arEvents.SetAt(i, pViewEvent);
            if (!bOwnList)
                continue;
            if (i + kReleaseAhead < nCount)
                QKVPrefetchBytes(ppEvents[i + kReleaseAhead], sizeof(CCmdTarget), true);
            if (pEvent)
                pEvent->InternalRelease();
            ppEvents[i] = NULL;
        }
    }

    // Whether the group holds what a populate of the day with these resources would read: nothing it
    // was read from has changed, and none of its events was handed out to be changed since.
    BOOL KeepsEventsOf(const COleDateTime& dtDay, CQKVCalendarResources* pResources)
    {
        CQKVCalendarView* pView = this->m_pViewDay ? this->m_pViewDay->GetView_() : NULL;
        return pView && pView->CanKeepCellEvents() && m_readKey.IsReadOf(pResources, dtDay);
    }
    void OnEventHandedOut() override
    {
        m_readKey.Forget();
        CQKVCalendarViewGroupT<TDay, TEvent, THitTest, TGroup>::OnEventHandedOut();
    }

    // Lets go of the view events, keeping in the spares those nobody else holds.
    void RetireEvents(CQKVCalendarSpareViewEventsT<TEvent>& spares)
    {
        for (int i = 0; i < this->m_arEvents.GetCount(); i++)
        {
            TEvent* pViewEvent = this->m_arEvents.GetAt(i);
            if (pViewEvent)
                pViewEvent->SetWatchedByGroup(FALSE);
            spares.Retire(pViewEvent);
        }
        this->m_arEvents.RemoveAll();
    }
    ~CQKVCalendarCellViewGroupT() { UnwatchEvents(); }

    void FillHitTestEx(THitTest* pHitTest) override
    {
        if (!pHitTest)
            return;
        if (this->m_pViewDay)
            this->m_pViewDay->FillHitTestEx(pHitTest);
        pHitTest->pViewGroup = this->GetThisGroup();
    }

private:
    // Those that outlive the group (held elsewhere) no longer tell it of anything.
    void UnwatchEvents()
    {
        for (int i = 0; i < this->m_arEvents.GetCount(); i++)
        {
            if (TEvent* pViewEvent = this->m_arEvents.GetAt(i))
                pViewEvent->SetWatchedByGroup(FALSE);
        }
    }

    // How many events ahead of its release Populate asks for an event.
    static const int kReleaseAhead = 16;
    CQKVCalendarCellReadKey m_readKey;
};
