// The view order of a group's day events, kept from one populate to the next. Every redraw of an
// unchanged week asks for the same days again, and sorting a crowded day reads the keys of each of
// its events from all over the store. When the same events come back in the same order and all of
// them are a provider's stored events, the order found last time is used again: a stored event
// never changes (a change replaces it with a new one), and the cache holds a reference to each event
// it keeps, so that no other event can take a kept one's address. Any other list is sorted anew.
#pragma once

#include <framework/OleDateTime.h>

#include <vector>

class CQKVCalendarEvent;
class CQKVCalendarEvents;

class CQKVCalendarViewOrderCache
{
public:
    CQKVCalendarViewOrderCache() = default;
    ~CQKVCalendarViewOrderCache();
    CQKVCalendarViewOrderCache(const CQKVCalendarViewOrderCache&) = delete;
    CQKVCalendarViewOrderCache& operator=(const CQKVCalendarViewOrderCache&) = delete;

    // pEvents in the order of CompareEventsForView. The day and its first resource name the order
    // kept for the group: a new one replaces it (the events are compared, not the names).
    void SortForView(CQKVCalendarEvents* pEvents, DATE dtDay, const void* pResource);
    void RemoveAll();
    int GetCount() const { return (int)m_arOrders.size(); }

private:
    struct SOrder
    {
        DATE dtDay;
        const void* pResource;
        std::vector<CQKVCalendarEvent*> arIn;    // as asked, one reference each
        std::vector<CQKVCalendarEvent*> arOut;   // the same events in view order
    };
    static void Release(SOrder& order);

    std::vector<SOrder> m_arOrders;   // the oldest first
};
