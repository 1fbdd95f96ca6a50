#include "calendar/views/QKVCalendarViewOrderCache.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"

#include <cstring>

namespace
{
// Short lists sort quickly; a week of several resources needs a few dozen orders.
const int MIN_EVENTS = 16;
const size_t MAX_ORDERS = 64;
}   // namespace

CQKVCalendarViewOrderCache::~CQKVCalendarViewOrderCache()
{
    RemoveAll();
}

void CQKVCalendarViewOrderCache::Release(SOrder& order)
{
    for (CQKVCalendarEvent* pEvent : order.arIn)
        pEvent->InternalRelease();
    order.arIn.clear();
    order.arOut.clear();
}

void CQKVCalendarViewOrderCache::RemoveAll()
{
    for (SOrder& order : m_arOrders)
        Release(order);
    m_arOrders.clear();
}

// Sorts a day's events into view order, reusing the order found last time when the same events come in the
// same order: sorting a crowded day compares events that lie all over the store. Only stored events are
// cached (they hold a reference while cached); a day's new order replaces its old one.
void CQKVCalendarViewOrderCache::SortForView(CQKVCalendarEvents* pEvents, DATE dtDay, const void* pResource)
{
    if (!pEvents)
        return;
    int n = pEvents->GetCount();
    CQKVCalendarEvent** ppEvents = pEvents->GetData();
    if (n < MIN_EVENTS)
    {
        pEvents->Sort(CompareEventsForView);
        return;
    }
    for (const SOrder& order : m_arOrders)
    {
        if ((int)order.arIn.size() == n && memcmp(order.arIn.data(), ppEvents, n * sizeof(CQKVCalendarEvent*)) == 0)
        {
            memcpy(ppEvents, order.arOut.data(), n * sizeof(CQKVCalendarEvent*));
            return;
        }
    }

    SOrder order;
    order.dtDay = dtDay;
    order.pResource = pResource;
    order.arIn.assign(ppEvents, ppEvents + n);
    pEvents->Sort(CompareEventsForView);
    for (int i = 0; i < n; i++)
    {
        if (!ppEvents[i] || !ppEvents[i]->IsStoredObject())
            return;
    }
    order.arOut.assign(ppEvents, ppEvents + n);
    for (CQKVCalendarEvent* pEvent : order.arIn)
        pEvent->InternalAddRef();
    // The group's earlier order goes: it keeps events alive that may have left the store.
    for (size_t i = 0; i < m_arOrders.size(); i++)
    {
        if (m_arOrders[i].dtDay == dtDay && m_arOrders[i].pResource == pResource)
        {
            Release(m_arOrders[i]);
            m_arOrders.erase(m_arOrders.begin() + i);
            break;
        }
    }
    if (m_arOrders.size() >= MAX_ORDERS)
    {
        Release(m_arOrders.front());
        m_arOrders.erase(m_arOrders.begin());
    }
    m_arOrders.push_back(std::move(order));
}
