#include "calendar/views/QKVCalendarViewGroup.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "common/QKVPrefetch.h"

#include <algorithm>

CQKVCalendarViewGroup::CQKVCalendarViewGroup() : m_pResources(new CQKVCalendarResources())
{
}

CQKVCalendarViewGroup::~CQKVCalendarViewGroup()
{
    if (m_pResources)
        m_pResources->InternalRelease();
}

CQKVCalendarWMHandler* CQKVCalendarViewGroup::GetChildHandlerAt(int nIndex)
{
    return GetViewEvent_(nIndex);
}

CQKVCalendarData* CQKVCalendarViewGroup::GetDataProvider()
{
    if (!m_pResources || m_pResources->GetCount() == 0)
        return NULL;
    CQKVCalendarResource* pResource = m_pResources->GetAt(0);
    return pResource ? pResource->GetDataProvider() : NULL;
}

void CQKVCalendarViewGroup::AddResource(CQKVCalendarResource* pResource, BOOL bWeakRef)
{
    // The collection releases what it holds, so it always holds a counted reference.
    if (pResource && m_pResources)
        m_pResources->Add(pResource, bWeakRef);
}

void CQKVCalendarViewGroup::SetResources(CQKVCalendarResources* pResources)
{
    if (!m_pResources)
        return;
    if (pResources)
        m_pResources->ReplaceWith(pResources);
    else
        m_pResources->RemoveAll();
}

UINT CQKVCalendarViewGroup::GetScheduleID()
{
    if (!m_pResources || m_pResources->GetCount() == 0)
        return 0;
    CQKVCalendarResource* pResource = m_pResources->GetAt(0);
    CDWordArray* pIDs = pResource ? pResource->GetScheduleIDs() : NULL;
    return pIDs && pIDs->GetSize() > 0 ? (UINT)pIDs->GetAt(0) : 0;
}

void CQKVCalendarViewGroup::AdjustLayout(CDC* pDC, const CRect& rcGroup)
{
    m_rcGroup = rcGroup;
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        if (CQKVCalendarViewEvent* pViewEvent = GetViewEvent_(i))
            pViewEvent->AdjustLayout(pDC, rcGroup, i);
    }
}

void CQKVCalendarViewGroup::AdjustLayout2(CDC* pDC, const CRect& rcGroup)
{
    m_rcGroup = rcGroup;
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        if (CQKVCalendarViewEvent* pViewEvent = GetViewEvent_(i))
            pViewEvent->AdjustLayout2(pDC, rcGroup, i);
    }
}

void CQKVCalendarViewGroup::Draw(CDC* pDC)
{
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = GetViewEvent_(i);
        if (pViewEvent && pViewEvent->IsVisible())
            pViewEvent->Draw(pDC);
    }
}

int CQKVCalendarViewGroup::GetGroupIndex()
{
    CQKVCalendarViewDay* pDay = GetViewDay_();
    if (!pDay)
        return -1;
    for (int i = 0; i < pDay->GetViewGroupsCount(); i++)
    {
        if (pDay->GetViewGroup_(i) == this)
            return i;
    }
    return -1;
}

CString CQKVCalendarViewGroup::GetCaption()
{
    CString strCaption;
    if (!m_pResources)
        return strCaption;
    for (int i = 0; i < m_pResources->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = m_pResources->GetAt(i);
        if (!pResource)
            continue;
        // The separator depends only on the text built so far.
        if (!strCaption.IsEmpty())
            strCaption += _T(", ");
        strCaption += pResource->GetName();
    }
    CQKVCalendarViewDay* pDay = GetViewDay_();
    CQKVCalendarView* pView = pDay ? pDay->GetView_() : NULL;
    if (pView && pView->GetCalendarControl())
        pView->SendNotification(QKV_NC_CALENDAR_GET_GROUP_CAPTION, (WPARAM)this, (LPARAM)&strCaption);
    return strCaption;
}

CQKVCalendarViewEvent* CQKVCalendarViewGroup::FindViewEvent(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return NULL;
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = GetViewEvent_(i);
        CQKVCalendarEvent* pShown = pViewEvent ? pViewEvent->PeekEvent() : NULL;
        if (pShown && pEvent->IsEqualIDs(pShown) && pEvent->IsEqualStartEnd(pShown))
            return pViewEvent;
    }
    return NULL;
}

CQKVCalendarViewEvent* CQKVCalendarViewGroup::GetViewEventByPlace(int nPlace)
{
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = GetViewEvent_(i);
        if (pViewEvent && pViewEvent->GetEventPlaceNumber() == nPlace)
            return pViewEvent;
    }
    return NULL;
}

CQKVCalendarControl* CQKVCalendarViewGroup::GetCalendarControl()
{
    CQKVCalendarViewDay* pDay = GetViewDay_();
    return pDay ? pDay->GetCalendarControl() : NULL;
}

void CQKVCalendarViewGroup::ExchangeEventPlace(CQKVCalendarViewEvent* pViewEvent, int nNewPlace)
{
    if (!pViewEvent || pViewEvent->GetEventPlaceNumber() == nNewPlace)
        return;
    int nOldPlace = pViewEvent->GetEventPlaceNumber();
    if (CQKVCalendarViewEvent* pHolder = GetViewEventByPlace(nNewPlace))
        pHolder->SetEventPlaceNumber(nOldPlace);
    pViewEvent->SetEventPlaceNumber(nNewPlace);
}

UINT CQKVCalendarViewGroup::SetTimer(UINT uElapse)
{
    CQKVCalendarViewDay* pDay = GetViewDay_();
    return pDay ? pDay->SetTimer(uElapse) : 0;
}

void CQKVCalendarViewGroup::KillTimer(UINT nIDEvent)
{
    if (CQKVCalendarViewDay* pDay = GetViewDay_())
        pDay->KillTimer(nIDEvent);
}

LRESULT CQKVCalendarViewGroup::OnPrePopulate(CQKVCalendarEvents* pEvents)
{
    CQKVCalendarViewDay* pDay = GetViewDay_();
    CQKVCalendarView* pView = pDay ? pDay->GetView_() : NULL;
    if (!pView || !pView->GetCalendarControl())
        return 0;
    return pView->SendNotification(QKV_NC_CALENDAR_PREPOPULATE, (WPARAM)this, (LPARAM)pEvents);
}

void CQKVCalendarViewGroup::OnEventHandedOut()
{
    CQKVCalendarViewDay* pDay = GetViewDay_();
    if (CQKVCalendarView* pView = pDay ? pDay->GetView_() : NULL)
        pView->NoteEventsChanged();
}

int CQKVCalendarViewGroup::GetBusyStatus(COleDateTime dtTime)
{
    int nStatus = -1;
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = GetViewEvent_(i);
        CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
        // The cheap time test first: a row is asked about for every event of the group.
        if (!pEvent || !(pEvent->IsAllDayEvent() || (pEvent->GetStartTime() <= dtTime && dtTime <= pEvent->GetEndTime())))
            continue;
        if (pViewEvent->IsMultidayEvent())
            nStatus = std::max(nStatus, pEvent->GetBusyStatus());
    }
    return nStatus;
}

namespace
{
// How far ahead the passes over a day's events ask for them, and how much of each they read (the
// object's head: its type, ids and times).
const int kAskAhead = 16;
const size_t kEventBytesRead = 96;
} // namespace

// Collects the events of one day for the group from all its resources, in view order. The same stored event
// reached through two resources shows once, an event being created by drag comes first, and an event that
// ends exactly at this day's midnight is left to the day before.
CQKVCalendarEventsPtr CQKVCalendarViewGroup::RetrieveGroupDayEvents(COleDateTime dtDayDate)
{
    COleDateTime dtDay = CQKVCalendarUtils::ResetTime(dtDayDate);
    CQKVCalendarViewDay* pDay = GetViewDay_();
    CQKVCalendarView* pView = pDay ? pDay->GetView_() : NULL;
    if (!m_pResources || !pView)
        return CQKVCalendarEventsPtr();
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    CQKVCalendarSharedDayFetch::CScope share(pView->GetSharedDayFetch());
    for (int i = 0; i < m_pResources->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = m_pResources->GetAt(i);
        if (!pResource)
            continue;
        CQKVCalendarEventsPtr ptrDay = pView->RetrieveDayEvents(pResource, dtDay);
        // The first list, when nobody else holds it, is taken whole: appending it would add and drop
        // a reference on each of a crowded day's events, which lie all over the store.
        if (ptrDay && ptrEvents->GetCount() == 0 && ptrDay->m_dwRef == 1)
            ptrEvents = ptrDay;
        else if (ptrDay)
            ptrEvents->Append(ptrDay);
    }
    pView->GetViewOrderCache().SortForView(ptrEvents, (DATE)dtDay,
                                           m_pResources->GetCount() > 0 ? m_pResources->GetAt(0) : NULL);

    // Two copies of one stored event show once; the copy being dragged always shows.
    CQKVCalendarEvent* pDragged = pView->GetDraggingEventNew();
    for (int i = ptrEvents->GetCount() - 2; i >= 0; i--)
    {
        // A crowded day's events lie all over the heap: each is asked for a few turns ahead.
        if (i >= kAskAhead)
            QKVPrefetchBytes(ptrEvents->GetAt(i - kAskAhead), kEventBytesRead);
        CQKVCalendarEvent* pEarlier = ptrEvents->GetAt(i);
        CQKVCalendarEvent* pLater = ptrEvents->GetAt(i + 1);
        if (!pEarlier || !pLater || pEarlier == pDragged || pLater == pDragged)
            continue;
        if (pEarlier->GetDataProvider() == pLater->GetDataProvider() && pEarlier->IsEqualIDs(pLater))
            ptrEvents->RemoveAt(i + 1);
    }
    if (pDragged && !pView->GetDraggingEventOrig())
    {
        for (int i = 1; i < ptrEvents->GetCount(); i++)
        {
            if (ptrEvents->GetAt(i) == pDragged)
            {
                ptrEvents->InsertAt(0, pDragged, TRUE);
                ptrEvents->RemoveAt(i + 1);
                break;
            }
        }
    }

    OnPrePopulate(ptrEvents);

    // An event ending exactly at this day's midnight belongs to the day before.
    for (int i = ptrEvents->GetCount() - 1; i >= 0; i--)
    {
        if (i >= kAskAhead)
            QKVPrefetchBytes(ptrEvents->GetAt(i - kAskAhead), kEventBytesRead);
        CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i);
        if (!pEvent || (pEvent->GetStartTime() < dtDay && CQKVCalendarUtils::IsEqualDateTime(pEvent->GetEndTime(), dtDay)))
            ptrEvents->RemoveAt(i);
    }
    return ptrEvents;
}
