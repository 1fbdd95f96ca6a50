// The group of a month- or week-view day cell: the day's events of the group's resources, each in an
// on-screen event of the view's own kind; a hit on it is the day's hit with the group filled in.
#pragma once

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarSpareViewEvents.h"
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
        CQKVCalendarEventsPtr ptrEvents = this->RetrieveGroupDayEvents(dtDayDate);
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

    // Lets go of the view events, keeping in the spares those nobody else holds.
    void RetireEvents(CQKVCalendarSpareViewEventsT<TEvent>& spares)
    {
        for (int i = 0; i < this->m_arEvents.GetCount(); i++)
            spares.Retire(this->m_arEvents.GetAt(i));
        this->m_arEvents.RemoveAll();
    }

    void FillHitTestEx(THitTest* pHitTest) override
    {
        if (!pHitTest)
            return;
        if (this->m_pViewDay)
            this->m_pViewDay->FillHitTestEx(pHitTest);
        pHitTest->pViewGroup = this->GetThisGroup();
    }

private:
    // How many events ahead of its release Populate asks for an event.
    static const int kReleaseAhead = 16;
};
