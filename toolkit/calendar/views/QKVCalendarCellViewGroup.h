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

#include <algorithm>
#include <utility>
#include <vector>

template <class TDay, class TEvent, class THitTest, class TGroup>
class CQKVCalendarCellViewGroupT : public CQKVCalendarViewGroupT<TDay, TEvent, THitTest, TGroup>
{
public:
    void Populate(COleDateTime dtDayDate) override { Populate(dtDayDate, NULL); }

    // What a month or week day (pDay, its groups arGroups) does to populate: nothing while its group
    // keeps what it read; else the day's events are read again into its one group (made when missing),
    // the view events let go of refilled from the spares (pSpares may be NULL). An application asked
    // before each day (10665) finds the day without groups, as it always did.
    static void PopulateDay(TDay* pDay, CQKVCalendarPtrCollectionT<TGroup>& arGroups, const COleDateTime& dtDay,
                            CQKVCalendarSpareViewEventsT<TEvent>* pSpares)
    {
        TGroup* pGroup = arGroups.GetCount() == 1 ? arGroups.GetAt(0) : NULL;
        if (pGroup && pGroup->KeepsEventsOf(dtDay, pDay->GetResources()))
            return;
        CQKVCalendarView* pView = pDay->GetView_();
        if (!pView || pView->IsAskedBeforeEachDay())
            pGroup = NULL;
        if (!pGroup)
            LetGroupsGo(pView, arGroups, pSpares);
        if (!pView)
            return;
        pDay->OnPrePopulateDay();
        CQKVCalendarResources* pResources = pDay->GetResources();
        if (!pResources)
        {
            LetGroupsGo(pView, arGroups, pSpares);
            return;
        }
        if (!pGroup)
        {
            pGroup = new TGroup(pDay->GetThisDay());
            arGroups.Add(pGroup, FALSE);
        }
        pGroup->SetResources(pResources);
        pGroup->Populate(dtDay, pSpares);
    }

    // Reads the day's events. The same events in the same order as it shows (a provider hands out the
    // same copies of what did not change) leave its view events as they stand, places and all; else it
    // lets go of them, refilling the spares' view events (pSpares may be NULL) before making new ones.
    void Populate(COleDateTime dtDayDate, CQKVCalendarSpareViewEventsT<TEvent>* pSpares)
    {
        CQKVCalendarView* pView = this->m_pViewDay ? this->m_pViewDay->GetView_() : NULL;
        m_readKey.Begin(this->m_pResources, dtDayDate, pView && pView->CanKeepCellEvents());
        CQKVCalendarEventsPtr ptrEvents = this->RetrieveGroupDayEvents(dtDayDate);
        m_readKey.End();
        const int nCount = ptrEvents ? ptrEvents->GetCount() : 0;
        CQKVCalendarEvent** ppEvents = nCount ? ptrEvents->GetData() : NULL;
        if (!m_bHandedOut && this->m_arEvents.GetCount() == nCount && m_arShown.size() == (size_t)nCount &&
            std::equal(m_arShown.begin(), m_arShown.end(), ppEvents))
            return;
        if (pView)
            pView->NoteEventsChanged();
        if (pSpares)
        {
            pSpares->BeginDay();
            RetireEvents(*pSpares);
        }
        else
        {
            UnwatchEvents();
            this->m_arEvents.RemoveAll();
        }
        m_bHandedOut = FALSE;
        m_arShown.assign(ppEvents, ppEvents + nCount);
        // Sized once: a crowded day's list grown step by step would be copied again and again.
        this->m_arEvents.SetSize(nCount);
        // The list is let go of as its events are taken (unless someone else holds it too): each
        // release waits for its event, which lies anywhere on the heap, so the event a few turns
        // ahead is asked for meanwhile.
        const BOOL bOwnList = ptrEvents && ptrEvents->m_dwRef == 1;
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
        m_bHandedOut = TRUE;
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

    // Draws the visible view events in index order, as every group does. Which are visible is found once
    // for each layout that places them (and set of events): a crowded cell shows a few of thousands.
    void Draw(CDC* pDC) override
    {
        TDay* pDay = this->m_pViewDay;
        auto* pView = pDay ? pDay->GetView() : NULL;
        if (!pView)
        {
            CQKVCalendarViewGroupT<TDay, TEvent, THitTest, TGroup>::Draw(pDC);
            return;
        }
        const std::pair<UINT, UINT> state(pView->GetCellsLayoutsCount(), pView->GetEventsGeneration());
        if (!m_bVisibleKnown || state != m_visibleState)
        {
            m_arVisible.clear();
            for (int i = 0; i < this->m_arEvents.GetCount(); i++)
            {
                TEvent* pViewEvent = this->m_arEvents.GetAt(i);
                if (pViewEvent && pViewEvent->IsVisible())
                    m_arVisible.push_back(i);
            }
            m_bVisibleKnown = TRUE;
            m_visibleState = state;
        }
        for (int i : m_arVisible)
        {
            TEvent* pViewEvent = this->GetViewEvent(i);
            if (pViewEvent && pViewEvent->IsVisible())
                pViewEvent->Draw(pDC);
        }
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
    // The day's groups go, their view events into the spares (pSpares may be NULL).
    static void LetGroupsGo(CQKVCalendarView* pView, CQKVCalendarPtrCollectionT<TGroup>& arGroups,
                            CQKVCalendarSpareViewEventsT<TEvent>* pSpares)
    {
        if (arGroups.GetCount() == 0)
            return;
        if (pSpares)
            pSpares->RetireDay(arGroups);
        arGroups.RemoveAll();
        if (pView)
            pView->NoteEventsChanged();
    }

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
    // The events its view events were filled with, in order; whether one was handed out since.
    std::vector<CQKVCalendarEvent*> m_arShown;
    BOOL m_bHandedOut = FALSE;
    // The visible view events as Draw last found them, with the view's layouts count and events generation then.
    std::vector<int> m_arVisible;
    std::pair<UINT, UINT> m_visibleState;
    BOOL m_bVisibleKnown = FALSE;
};
