// Event lists and the event orderings of the views.
#include "calendar/QKVCalendarEvents.h"

#include <framework/Exceptions.h>

#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarUtils.h"

#include <cstdlib>
#include <cwchar>

// Holds a list of reference-counted event pointers and supplies the orderings by which views sort
// it. A filled slot owns one reference: adding with bAddRef takes a new one, adding without it
// takes over the caller's, and removing or overwriting the slot releases it. Slots may be NULL,
// and the searches, releases and comparisons allow for that. Sort passes a callback to qsort; the
// callback unwraps the two slots, settles NULL ones itself and sends real events through a chain
// of keys that ends with the event id.
IMPLEMENT_DYNAMIC(CQKVCalendarEvents, CCmdTarget)

CQKVCalendarEvents::CQKVCalendarEvents()
{
}

CQKVCalendarEvents::~CQKVCalendarEvents()
{
    RemoveAll();
}

// Throws instead of returning a result, so callers run it before they touch a slot or a reference
// count.
void CQKVCalendarEvents::CheckIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        AfxThrowInvalidArgException();
}

CQKVCalendarEvent* CQKVCalendarEvents::GetAtChecked(int nIndex, BOOL bAddRef) const
{
    CheckIndex(nIndex);
    CQKVCalendarEvent* pEvent = m_arEvents[nIndex];
    if (bAddRef && pEvent)
        pEvent->InternalAddRef();
    return pEvent;
}

void CQKVCalendarEvents::SetAt(int nIndex, CQKVCalendarEvent* pEvent, BOOL bAddRef)
{
    CheckIndex(nIndex);
    // The new reference is taken before the old one is released. Storing an event into the slot it
    // already occupies takes its count from 1 to 2 and back to 1, where the opposite order would
    // destroy it.
    if (bAddRef && pEvent)
        pEvent->InternalAddRef();
    CQKVCalendarEvent* pOld = m_arEvents[nIndex];
    m_arEvents[nIndex] = pEvent;
    if (pOld)
        pOld->InternalRelease();
}

void CQKVCalendarEvents::InsertAt(int nIndex, CQKVCalendarEvent* pEvent, BOOL bAddRef)
{
    if (nIndex < 0)
        AfxThrowInvalidArgException();
    // Only negative indexes are refused, because CArray grows to fit a larger one and fills the
    // gap with NULL. Inserting at 5 into a list of 3 leaves slots 3 and 4 NULL and the count at 6.
    m_arEvents.InsertAt(nIndex, pEvent);
    if (bAddRef && pEvent)
        pEvent->InternalAddRef();
}

void CQKVCalendarEvents::Add(CQKVCalendarEvent* pEvent, BOOL bAddRef)
{
    m_arEvents.Add(pEvent);
    if (bAddRef && pEvent)
        pEvent->InternalAddRef();
}

void CQKVCalendarEvents::Append(CQKVCalendarEvents* pOther)
{
    if (!pOther)
        return;
    // Counted first: appending a list to itself doubles it once.
    int nCount = pOther->GetCount();
    for (int i = 0; i < nCount; i++)
        Add(pOther->m_arEvents[i], TRUE);
}

void CQKVCalendarEvents::RemoveAt(int nIndex)
{
    CheckIndex(nIndex);
    CQKVCalendarEvent* pEvent = m_arEvents[nIndex];
    // The slot goes before the release, for the same reason as in RemoveAll.
    m_arEvents.RemoveAt(nIndex);
    if (pEvent)
        pEvent->InternalRelease();
}

void CQKVCalendarEvents::RemoveAll()
{
    // Emptied before the releases, so an event that dies cannot find itself in the list.
    CArray<CQKVCalendarEvent*, CQKVCalendarEvent*> arOld;
    arOld.Copy(m_arEvents);
    m_arEvents.RemoveAll();
    for (INT_PTR i = 0; i < arOld.GetSize(); i++)
    {
        if (arOld[i])
            arOld[i]->InternalRelease();
    }
}

int CQKVCalendarEvents::FindIndexByID(UINT dwEventID) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = m_arEvents[i];
        if (pEvent && pEvent->GetEventID() == dwEventID)
            return i;
    }
    return -1;
}

CQKVCalendarEvent* CQKVCalendarEvents::FindByID(UINT dwEventID) const
{
    int nIndex = FindIndexByID(dwEventID);
    return nIndex >= 0 ? m_arEvents[nIndex] : NULL;
}

// Compares ids through IsEqualIDs, not addresses, so the entry found may be a different object
// from pEvent.
int CQKVCalendarEvents::Find(CQKVCalendarEvent* pEvent) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVCalendarEvent* pElement = m_arEvents[i];
        if (pElement && pElement->IsEqualIDs(pEvent))
            return i;
    }
    return -1;
}

CQKVCalendarEvent* CQKVCalendarEvents::FindEvent(CQKVCalendarEvent* pEvent) const
{
    int nIndex = Find(pEvent);
    return nIndex >= 0 ? m_arEvents[nIndex] : NULL;
}

void CQKVCalendarEvents::Sort(PFNQKVCOMPAREEVENTS pfnCompare)
{
    if (!pfnCompare || GetCount() < 2)
        return;
    // qsort only moves the pointers, so no reference count changes. It is not stable, and entries
    // that compare equal may end in any order.
    qsort(m_arEvents.GetData(), (size_t)m_arEvents.GetSize(), sizeof(CQKVCalendarEvent*), pfnCompare);
}

void CQKVCalendarEvents::CloneAll()
{
    int nIndex = 0;
    while (nIndex < GetCount())
    {
        CQKVCalendarEvent* pEvent = m_arEvents[nIndex];
        CQKVCalendarEventPtr ptrClone;
        if (pEvent)
            ptrClone = pEvent->CloneEvent();
        // The index advances only after a replacement. A NULL slot, or an event that could not be
        // cloned, is removed, and the next element slides into the same index to be looked at
        // next.
        if (ptrClone)
        {
            SetAt(nIndex, ptrClone.Detach());
            nIndex++;
        }
        else
        {
            RemoveAt(nIndex);
        }
    }
}

// ------------------------------------------------------------------------------------------------

namespace
{
// Compares instead of subtracting, so large or unsigned values cannot wrap: 1 minus 0xFFFFFFFF as
// UINT is 2, which would put id 1 last. The result is -1, 0 or 1, so callers can reverse an order
// with a minus sign.
template <class T>
int CompareValues(const T& a, const T& b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

// qsort passes the address of an array slot, not the event, hence the one dereference.
CQKVCalendarEvent* ElementOf(const void* pElement)
{
    return *static_cast<CQKVCalendarEvent* const*>(pElement);
}

// The sort callbacks' common frame: NULL elements order by address, so a sort with holes stays
// well defined; two events go to fnCompare.
int CompareElements(const void* pElement1, const void* pElement2,
                    int (*fnCompare)(CQKVCalendarEvent*, CQKVCalendarEvent*))
{
    CQKVCalendarEvent* pEvent1 = ElementOf(pElement1);
    CQKVCalendarEvent* pEvent2 = ElementOf(pElement2);
    // NULL counts as address 0, so empty slots gather at the front and two of them are equal.
    if (!pEvent1 || !pEvent2)
        return CompareValues((UINT_PTR)pEvent1, (UINT_PTR)pEvent2);
    return fnCompare(pEvent1, pEvent2);
}

int CompareStarts(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    return CQKVCalendarUtils::CompareDateTime(pEvent1->GetStartTime(), pEvent2->GetStartTime());
}

int CompareIDs(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    return CompareValues(pEvent1->GetEventID(), pEvent2->GetEventID());
}

// The last keys of both view orders: the longer event first, then by subject, then by id.
int CompareDurationSubjectID(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    int nResult = 0;
    // The minus sign puts the longer event first: 60 against 30 minutes compares as 1 and returns
    // -1.
    if ((nResult = -CompareValues(pEvent1->GetDurationMinutes(), pEvent2->GetDurationMinutes())) != 0)
        return nResult;
    if ((nResult = CompareStrings(pEvent1->GetSubject(), pEvent2->GetSubject())) != 0)
        return nResult;
    return CompareIDs(pEvent1, pEvent2);
}

// For a mixed pair the number of days decides before the start does: a two-day event from Tuesday
// precedes a one-hour event on Monday. When both are all-day, or both span several days, the start
// decides first.
int CompareForView(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    int nDays1 = pEvent1->GetEventPeriodDays(), nDays2 = pEvent2->GetEventPeriodDays();
    int nAllDay1 = pEvent1->IsAllDayEvent() ? 1 : 0, nAllDay2 = pEvent2->IsAllDayEvent() ? 1 : 0;

    // Events that fill whole days line up by start before anything else.
    int nResult = 0;
    BOOL bStartsFirst = (nAllDay1 && nAllDay2) || (nDays1 > 1 && nDays2 > 1);
    if (bStartsFirst && (nResult = CompareStarts(pEvent1, pEvent2)) != 0)
        return nResult;
    if ((nResult = -CompareValues(nDays1, nDays2)) != 0)
        return nResult;
    if ((nResult = -CompareValues(nAllDay1, nAllDay2)) != 0)
        return nResult;
    if (!bStartsFirst && (nResult = CompareStarts(pEvent1, pEvent2)) != 0)
        return nResult;
    return CompareDurationSubjectID(pEvent1, pEvent2);
}

// Here the start leads for every pair; days and the all-day flag only separate events that start
// together.
int CompareForTimeLineView(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    int nResult = 0;
    if ((nResult = CompareStarts(pEvent1, pEvent2)) != 0)
        return nResult;
    if ((nResult = -CompareValues(pEvent1->GetEventPeriodDays(), pEvent2->GetEventPeriodDays())) != 0)
        return nResult;
    if ((nResult = -CompareValues(pEvent1->IsAllDayEvent() ? 1 : 0, pEvent2->IsAllDayEvent() ? 1 : 0)) != 0)
        return nResult;
    return CompareDurationSubjectID(pEvent1, pEvent2);
}
} // namespace

// NULL equals an empty string. The comparison goes by character code, so case matters and "Zoo"
// sorts before "apple".
int CompareStrings(LPCTSTR pcsz1, LPCTSTR pcsz2)
{
    int nResult = wcscmp(pcsz1 ? pcsz1 : L"", pcsz2 ? pcsz2 : L"");
    return nResult > 0 ? 1 : (nResult < 0 ? -1 : 0);
}

// This and the next two functions have the signature that qsort needs; they add only the choice of
// key chain to CompareElements.
int __cdecl CompareEventsByID(const void* pElement1, const void* pElement2)
{
    return CompareElements(pElement1, pElement2, CompareIDs);
}

int __cdecl CompareEventsForView(const void* pElement1, const void* pElement2)
{
    return CompareElements(pElement1, pElement2, CompareForView);
}

int __cdecl CompareEventsForTimeLineView(const void* pElement1, const void* pElement2)
{
    return CompareElements(pElement1, pElement2, CompareForTimeLineView);
}
