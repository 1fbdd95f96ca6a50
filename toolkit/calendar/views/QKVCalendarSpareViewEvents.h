// The view events a month or week view's days let go of while the view populates again, kept to be
// refilled instead of freed and made anew: a crowded view shows some hundred thousand of them, and a
// heap block, a constructor and a destructor each was most of a populate.
//
// They are handed out in the order they were let go of, each still holding the event it showed: a day
// that gets its own events back in the same order (the common case, as the providers hand out the
// same shared copies again) refills each view event with the event it already holds, touching
// neither the event's count nor what the view event knows of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

class CQKVCalendarEvent;

template <class TEvent>
class CQKVCalendarSpareViewEventsT
{
public:
    CQKVCalendarSpareViewEventsT() {}
    ~CQKVCalendarSpareViewEventsT() { Drop(); }

    // Starts the spares of the next day: those it lets go of are handed out first, in their order,
    // and the spares left over from the days before after them.
    void BeginDay()
    {
        m_arLeft.insert(m_arLeft.end(), m_arOwn.begin() + m_nNext, m_arOwn.end());
        m_arOwn.clear();
        m_nNext = 0;
    }

    // Starts the next day with the view events its groups (a list of them) let go of.
    template <class TGroups>
    void RetireDay(TGroups& arGroups)
    {
        BeginDay();
        for (int i = 0; i < arGroups.GetCount(); i++)
        {
            if (arGroups.GetAt(i))
                arGroups.GetAt(i)->RetireEvents(*this);
        }
    }

    // Keeps the view event, with a reference of the spares' own, when only its group's list holds it.
    // A slave's master, which its own group let go of before and only the slaves hold, is kept once its
    // last slave lets go of it.
    void Retire(TEvent* pViewEvent)
    {
        if (!pViewEvent)
            return;
        if (!pViewEvent->IsRecyclable())
        {
            // Held elsewhere, it may be let go of after its group is gone: its tooltip timer, which reaches
            // the control through the group, ends while the group lives.
            if (pViewEvent->m_dwRef > 1 && !pViewEvent->IsEditingSubject())
                pViewEvent->StopToolTipOfGroup();
            return;
        }
        TEvent* pMaster = dynamic_cast<TEvent*>(pViewEvent->GetMasterEvent());
        if (pMaster)
            pMaster->InternalAddRef();
        pViewEvent->Recycle(pViewEvent->PeekEvent(), NULL);
        pViewEvent->InternalAddRef();
        m_arOwn.push_back(pViewEvent);
        if (pMaster && pMaster->IsRecyclable())
        {
            pMaster->Recycle(pMaster->PeekEvent(), NULL);
            m_arOwn.push_back(pMaster);   // our reference becomes the spare's
        }
        else if (pMaster)
            pMaster->InternalRelease();
    }

    // A spare to refill with pEvent (the caller's reference), or NULL when none is left: the next of
    // the day's own when it holds pEvent or one of the few after it does, else one that cannot hold it.
    // The day's list is out of step with its events where the pieces of multi-day events are: a master
    // its slaves still hold is missing from it (a master is let go of after its last slave, into the
    // list of a later day), and a master let go of there stands in it. Without a look a few places
    // ahead every event after the first such place would go to a view event that held another, which
    // then reads its new event's facts again: a crowded day's events, all over the store.
    TEvent* Take(const CQKVCalendarEvent* pEvent)
    {
        const size_t nAhead = std::min(m_nNext + kLookAhead, m_arOwn.size());
        for (size_t i = m_nNext; i < nAhead; i++)
        {
            if (m_arOwn[i]->PeekEvent() != pEvent)
                continue;
            // Those passed over go with the days' before, for events that have no spare of their own.
            m_arLeft.insert(m_arLeft.end(), m_arOwn.begin() + m_nNext, m_arOwn.begin() + i);
            m_nNext = i + 1;
            return m_arOwn[i];
        }
        if (!m_arLeft.empty())
        {
            TEvent* pViewEvent = m_arLeft.back();
            m_arLeft.pop_back();
            return pViewEvent;
        }
        // The last of the day's own, which the day's last event would take: the others stay in step.
        if (m_nNext < m_arOwn.size())
        {
            TEvent* pViewEvent = m_arOwn.back();
            m_arOwn.pop_back();
            return pViewEvent;
        }
        return NULL;
    }

    // Frees the spares not taken, and the events they still hold.
    void Drop()
    {
        BeginDay();
        std::vector<TEvent*> arLeft;
        arLeft.swap(m_arLeft);
        for (TEvent* pViewEvent : arLeft)
            pViewEvent->InternalRelease();
    }

private:
    // How far past the next spare Take looks for one holding the event: a day's list is out of step by
    // a master or two at a place.
    static const size_t kLookAhead = 4;

    CQKVCalendarSpareViewEventsT(const CQKVCalendarSpareViewEventsT&) = delete;
    CQKVCalendarSpareViewEventsT& operator=(const CQKVCalendarSpareViewEventsT&) = delete;

    // One reference each: m_arOwn's from m_nNext on, the day's; m_arLeft's, the days' before.
    std::vector<TEvent*> m_arOwn;
    size_t m_nNext = 0;
    std::vector<TEvent*> m_arLeft;
};
