// Event lists and the event orderings of the views.
#include "calendar/model/QKVCalendarEvents.h"

#include <framework/Exceptions.h>

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

IMPLEMENT_DYNAMIC(CQKVCalendarEvents, CCmdTarget)

CQKVCalendarEvents::CQKVCalendarEvents() : m_pSharedFrom(NULL)
{
}

CQKVCalendarEvents::~CQKVCalendarEvents()
{
    RemoveAll();
}

// Copies only the pointers and takes no reference on the elements, so just one count changes.
// Throws unless this list is empty, shares nothing yet and pOther is another list. If B shares
// from A and C then shares from B, C holds its reference on A, so B can change or go away without
// harm to C.
void CQKVCalendarEvents::ShareElementsOf(CQKVCalendarEvents* pOther)
{
    if (!pOther || pOther == this || GetCount() != 0 || m_pSharedFrom)
        AfxThrowInvalidArgException();
    m_arEvents.Copy(pOther->m_arEvents);
    // A list that shares elements itself keeps none alive: the one it shares them from does.
    CQKVCalendarEvents* pKeeper = pOther->m_pSharedFrom ? pOther->m_pSharedFrom : pOther;
    pKeeper->InternalAddRef();
    m_pSharedFrom = pKeeper;
}

// Called through OwnElements, with m_pSharedFrom set. The elements get their references before the
// keeper is released: that release may be its last, and its destructor then releases the same
// events.
void CQKVCalendarEvents::TakeSharedElements()
{
    for (INT_PTR i = 0; i < m_arEvents.GetSize(); i++)
    {
        if (m_arEvents[i])
            m_arEvents[i]->InternalAddRef();
    }
    CQKVCalendarEvents* pOther = m_pSharedFrom;
    m_pSharedFrom = NULL;
    pOther->InternalRelease();
}

void CQKVCalendarEvents::CheckIndex(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        AfxThrowInvalidArgException();
}

// The slow path of GetAt, taken when a reference is wanted or the index is out of range, which
// throws. A null element comes back as NULL without a reference.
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
    // Sharing ends first, because the release of the old element below needs a reference that
    // belongs to this list. A bad index throws before pEvent is touched, so the caller still holds
    // its reference then.
    OwnElements();
    CheckIndex(nIndex);
    // The new reference comes before the old one goes: putting the same event back with bAddRef
    // set must not let its count reach zero in between.
    if (bAddRef && pEvent)
        pEvent->InternalAddRef();
    CQKVCalendarEvent* pOld = m_arEvents[nIndex];
    m_arEvents[nIndex] = pEvent;
    if (pOld)
        pOld->InternalRelease();
}

void CQKVCalendarEvents::InsertAt(int nIndex, CQKVCalendarEvent* pEvent, BOOL bAddRef)
{
    OwnElements();
    // Only negative indexes are refused. An index past the end is allowed, unlike in SetAt: CArray
    // grows up to it and fills the gap with NULL elements.
    if (nIndex < 0)
        AfxThrowInvalidArgException();
    m_arEvents.InsertAt(nIndex, pEvent);
    if (bAddRef && pEvent)
        pEvent->InternalAddRef();
}

void CQKVCalendarEvents::Add(CQKVCalendarEvent* pEvent, BOOL bAddRef)
{
    OwnElements();
    // The array grows by at most 1,024 elements a step, copying itself each time: a long list (a
    // timeline's months, a crowded calendar's day) doubles instead, from 8,192 elements on.
    INT_PTR nSize = m_arEvents.GetSize();
    // nSize & (nSize - 1) is zero just for powers of two. At 8,192 elements the growth step
    // becomes 8,192, at 16,384 it becomes 16,384; at the sizes between, the step stays as it is.
    // The size itself does not change here.
    if (nSize >= 8192 && (nSize & (nSize - 1)) == 0)
        m_arEvents.SetSize(nSize, nSize);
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

void CQKVCalendarEvents::Reserve(int nCount)
{
    // Skipped when a block already exists, even with no elements in it, since SetSize(0, ...)
    // would free that block.
    if (nCount <= 0 || m_arEvents.GetSize() != 0 || m_arEvents.GetData() != NULL)
        return;
    // The first element takes a block of the growth step; the step then goes back to the automatic
    // one and the placeholder out again, keeping the block.
    m_arEvents.SetSize(0, nCount);
    m_arEvents.Add(NULL);
    m_arEvents.SetSize(1, 0);
    m_arEvents.RemoveAt(0);
}

void CQKVCalendarEvents::RemoveAt(int nIndex)
{
    OwnElements();
    CheckIndex(nIndex);
    CQKVCalendarEvent* pEvent = m_arEvents[nIndex];
    // Out of the array before the release, so that an event destroyed by it is no longer in the
    // list.
    m_arEvents.RemoveAt(nIndex);
    if (pEvent)
        pEvent->InternalRelease();
}

void CQKVCalendarEvents::RemoveAll()
{
    // While sharing, the references on the elements belong to the keeper. Only the pointers are
    // dropped and the keeper is let go; releasing the elements here would take away references
    // this list never added.
    if (m_pSharedFrom)
    {
        m_arEvents.RemoveAll();
        CQKVCalendarEvents* pOther = m_pSharedFrom;
        m_pSharedFrom = NULL;
        pOther->InternalRelease();
        return;
    }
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

// A linear search that skips null elements. When several elements have the same id, the lowest
// index wins.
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

// Returns the list's own element, which may be a different object from pEvent with equal ids.
CQKVCalendarEvent* CQKVCalendarEvents::FindEvent(CQKVCalendarEvent* pEvent) const
{
    int nIndex = Find(pEvent);
    return nIndex >= 0 ? m_arEvents[nIndex] : NULL;
}

// The index moves on only after a replacement, because a removal brings the next element to the
// same place. Null elements have no clone and go too: [a, NULL, b] becomes [clone of a, clone of
// b]. Detach hands the clone's reference to the list, and SetAt releases the original.
void CQKVCalendarEvents::CloneAll()
{
    int nIndex = 0;
    while (nIndex < GetCount())
    {
        CQKVCalendarEvent* pEvent = m_arEvents[nIndex];
        CQKVCalendarEventPtr ptrClone;
        if (pEvent)
            ptrClone = pEvent->CloneEvent();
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
// Compares instead of subtracting, so large unsigned ids cannot wrap: 1 against 4294967295 gives
// -1.
template <class T>
int CompareValues(const T& a, const T& b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

// The sort callbacks receive the address of an array slot, and the slot holds the event pointer,
// hence the one dereference.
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
    // NULL converts to 0, so a null element sorts before every event and two null elements are
    // equal.
    if (!pEvent1 || !pEvent2)
        return CompareValues((UINT_PTR)pEvent1, (UINT_PTR)pEvent2);
    return fnCompare(pEvent1, pEvent2);
}

int CompareIDs(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    return CompareValues(pEvent1->GetEventID(), pEvent2->GetEventID());
}

// The keys of the view orders, asked of the event each time they are compared.
struct CAskedKeys
{
    CQKVCalendarEvent* pEvent;
    DATE Start() const { return (DATE)pEvent->GetStartTime(); }
    int Days() const { return pEvent->GetEventPeriodDays(); }
    int AllDay() const { return pEvent->IsAllDayEvent() ? 1 : 0; }
    int Minutes() const { return pEvent->GetDurationMinutes(); }
    // Returned by value: the temporary string lives until the end of the full expression, long
    // enough for the CompareStrings call that uses it.
    CString Subject() const { return pEvent->GetSubject(); }
    UINT ID() const { return pEvent->GetEventID(); }
};

// The same keys read once, for a sort: a day's events meet each other many times there.
struct CReadKeys
{
    // Reads every key up front, even those a comparison may not reach, in exchange for asking each
    // event only once per sort.
    explicit CReadKeys(CQKVCalendarEvent* p)
        : pEvent(p), dStart((DATE)p->GetStartTime()), nDays(p->GetEventPeriodDays()), nAllDay(p->IsAllDayEvent() ? 1 : 0),
          nMinutes(p->GetDurationMinutes()), strSubject(p->GetSubject()), uID(p->GetEventID())
    {
    }
    DATE Start() const { return dStart; }
    int Days() const { return nDays; }
    int AllDay() const { return nAllDay; }
    int Minutes() const { return nMinutes; }
    const CString& Subject() const { return strSubject; }
    UINT ID() const { return uID; }

    CQKVCalendarEvent* pEvent;
    DATE dStart;
    int nDays, nAllDay, nMinutes;
    CString strSubject;
    UINT uID;
};

// The last keys of both view orders: the longer event first, then by subject, then by id.
template <class TKeys>
int CompareDurationSubjectID(const TKeys& a, const TKeys& b)
{
    int nResult = 0;
    // The minus sign turns the order round: 60 minutes against 30 gives 1, negated to -1, so the
    // longer event comes first.
    if ((nResult = -CompareValues(a.Minutes(), b.Minutes())) != 0)
        return nResult;
    if ((nResult = CompareStrings(a.Subject(), b.Subject())) != 0)
        return nResult;
    // Events that agree in every key, the id included, stay tied at 0. Neither qsort nor std::sort
    // promises to keep the order of tied elements.
    return CompareValues(a.ID(), b.ID());
}

template <class TKeys>
int CompareForView(const TKeys& a, const TKeys& b)
{
    int nDays1 = a.Days(), nDays2 = b.Days();
    int nAllDay1 = a.AllDay(), nAllDay2 = b.AllDay();

    // Events that fill whole days line up by start before anything else.
    int nResult = 0;
    BOOL bStartsFirst = (nAllDay1 && nAllDay2) || (nDays1 > 1 && nDays2 > 1);
    if (bStartsFirst && (nResult = CompareValues(a.Start(), b.Start())) != 0)
        return nResult;
    // When start does not lead, the days decide before the starts are looked at: a three-day event
    // from Tuesday against a one-hour event from Monday gives -1 and comes first.
    if ((nResult = -CompareValues(nDays1, nDays2)) != 0)
        return nResult;
    if ((nResult = -CompareValues(nAllDay1, nAllDay2)) != 0)
        return nResult;
    if (!bStartsFirst && (nResult = CompareValues(a.Start(), b.Start())) != 0)
        return nResult;
    return CompareDurationSubjectID(a, b);
}

// Start leads for every pair here, so the one-hour event from Monday comes before the three-day
// event from Tuesday. Days and the all-day flag matter only between equal starts.
template <class TKeys>
int CompareForTimeLineView(const TKeys& a, const TKeys& b)
{
    int nResult = 0;
    if ((nResult = CompareValues(a.Start(), b.Start())) != 0)
        return nResult;
    if ((nResult = -CompareValues(a.Days(), b.Days())) != 0)
        return nResult;
    if ((nResult = -CompareValues(a.AllDay(), b.AllDay())) != 0)
        return nResult;
    return CompareDurationSubjectID(a, b);
}

// The arguments are key objects, so the call goes to the template and not back to this overload.
// CompareElements takes a function over event pointers and so gets this one.
int CompareForView(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    return CompareForView(CAskedKeys{pEvent1}, CAskedKeys{pEvent2});
}

int CompareForTimeLineView(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2)
{
    return CompareForTimeLineView(CAskedKeys{pEvent1}, CAskedKeys{pEvent2});
}

// A view order over keys read once: empty elements first, by address, as the element comparisons
// order them.
void SortByReadKeys(CQKVCalendarEvent** ppEvents, int nCount, int (*fnCompare)(const CReadKeys&, const CReadKeys&))
{
    std::vector<CQKVCalendarEvent*> arEmpty;
    std::vector<CReadKeys> arKeys;
    arKeys.reserve(nCount);
    for (int i = 0; i < nCount; i++)
    {
        if (ppEvents[i])
            arKeys.emplace_back(ppEvents[i]);
        else
            arEmpty.push_back(NULL);
    }
    // Pointers into arKeys, taken only once it is complete, as a reallocation would leave them
    // dangling. Sorting pointers also avoids moving the keys with their strings.
    std::vector<const CReadKeys*> arOrder;
    arOrder.reserve(arKeys.size());
    for (const CReadKeys& keys : arKeys)
        arOrder.push_back(&keys);
    // std::sort wants a less-than answer rather than a three-way number, so a tie must answer
    // false both ways.
    std::sort(arOrder.begin(), arOrder.end(),
              [fnCompare](const CReadKeys* a, const CReadKeys* b) { return fnCompare(*a, *b) < 0; });
    // The array is written only now, so an exception while the keys are read or sorted leaves the
    // list as it was. The same pointers go back in a new order, and no reference changes.
    int n = 0;
    for (CQKVCalendarEvent* pEmpty : arEmpty)
        ppEvents[n++] = pEmpty;
    for (const CReadKeys* pKeys : arOrder)
        ppEvents[n++] = pKeys->pEvent;
}
} // namespace

void CQKVCalendarEvents::Sort(PFNQKVCOMPAREEVENTS pfnCompare)
{
    // Leaves before OwnElements, so a list too short to reorder goes on sharing.
    if (!pfnCompare || GetCount() < 2)
        return;
    // SharesElementsOf promises an unchanged list, so sharing must end before the order changes.
    OwnElements();
    // The function's address selects the faster route; any other comparison, CompareEventsByID
    // included, goes to qsort. Both routes use the same comparison templates, so a change to a
    // view order belongs there.
    if (pfnCompare == CompareEventsForView || pfnCompare == CompareEventsForTimeLineView)
    {
        SortByReadKeys(m_arEvents.GetData(), GetCount(),
                       pfnCompare == CompareEventsForView ? CompareForView<CReadKeys> : CompareForTimeLineView<CReadKeys>);
        return;
    }
    qsort(m_arEvents.GetData(), (size_t)m_arEvents.GetSize(), sizeof(CQKVCalendarEvent*), pfnCompare);
}

// NULL counts as an empty string. The order follows character codes, so "Zoo" (Z is 0x5A) comes
// before "apple" (a is 0x61).
int CompareStrings(LPCTSTR pcsz1, LPCTSTR pcsz2)
{
    int nResult = wcscmp(pcsz1 ? pcsz1 : L"", pcsz2 ? pcsz2 : L"");
    return nResult > 0 ? 1 : (nResult < 0 ? -1 : 0);
}

int __cdecl CompareEventsByID(const void* pElement1, const void* pElement2)
{
    return CompareElements(pElement1, pElement2, CompareIDs);
}

// Sort recognises this function and never calls it, so it serves direct comparisons, with the keys
// asked of the events on each call.
int __cdecl CompareEventsForView(const void* pElement1, const void* pElement2)
{
    return CompareElements(pElement1, pElement2, CompareForView);
}

int __cdecl CompareEventsForTimeLineView(const void* pElement1, const void* pElement2)
{
    return CompareElements(pElement1, pElement2, CompareForTimeLineView);
}
