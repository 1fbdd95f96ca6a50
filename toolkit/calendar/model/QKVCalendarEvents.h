// A list of events: what providers return for a day, what views keep as their selection and what
// patterns keep as their exceptions. Each non-null element carries one reference that belongs to the
// list; null elements are allowed and the searches and sorts step over them.
//
// The comparison functions fix the order in which the views lay out a day's events.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>

class CQKVCalendarEvent;

// qsort-style comparison of two elements (each argument points to a CQKVCalendarEvent*).
typedef int(__cdecl* PFNQKVCOMPAREEVENTS)(const void* pElement1, const void* pElement2);

class CQKVCalendarEvents : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarEvents)

public:
    CQKVCalendarEvents();
    virtual ~CQKVCalendarEvents();

    int GetCount() const { return (int)m_arEvents.GetSize(); }
    // Adds a reference for the caller when asked. (Lists are walked element by element many times
    // for every day shown: the plain lend is answered inline.)
    CQKVCalendarEvent* GetAt(int nIndex, BOOL bAddRef = FALSE) const
    {
        if (!bAddRef && nIndex >= 0 && nIndex < (int)m_arEvents.GetSize())
            return m_arEvents.GetData()[nIndex];
        return GetAtChecked(nIndex, bAddRef);
    }
    // These take over the caller's reference unless bAddRef asks for a reference of their own.
    void SetAt(int nIndex, CQKVCalendarEvent* pEvent, BOOL bAddRef = FALSE);
    void InsertAt(int nIndex, CQKVCalendarEvent* pEvent, BOOL bAddRef = FALSE);
    void Add(CQKVCalendarEvent* pEvent, BOOL bAddRef = FALSE);
    // Every element of pOther with a reference of its own.
    void Append(CQKVCalendarEvents* pOther);
    // Room for nCount elements in an empty list, taken at once instead of in the small steps the
    // list grows by (a day's answer would otherwise be copied a dozen times while it fills).
    void Reserve(int nCount);
    void RemoveAt(int nIndex);
    void RemoveAll();

    // Lookups lend the element without a reference.
    int FindIndexByID(UINT dwEventID) const;
    CQKVCalendarEvent* FindByID(UINT dwEventID) const;
    // The first element that is the same event (CQKVCalendarEvent::IsEqualIDs).
    int Find(CQKVCalendarEvent* pEvent) const;
    CQKVCalendarEvent* FindEvent(CQKVCalendarEvent* pEvent) const;

    void Sort(PFNQKVCOMPAREEVENTS pfnCompare);
    // The elements in place (GetCount of them): reordering them keeps each one's reference.
    CQKVCalendarEvent** GetData()
    {
        OwnElements();
        return m_arEvents.GetData();
    }
    // Replaces every element by its clone; elements that cannot be cloned are removed.
    void CloneAll();
    // This empty list takes the elements of pOther in its order, with one reference on pOther in place
    // of one on each element: a long list handed out time and again is not walked event by event. Its
    // first change takes a reference on each element and lets pOther go. pOther must not change while
    // this list shares its elements.
    void ShareElementsOf(CQKVCalendarEvents* pOther);
    // TRUE while this list holds the elements of pOther as it took them, unchanged.
    BOOL SharesElementsOf(const CQKVCalendarEvents* pOther) const
    {
        return m_pSharedFrom && pOther && (pOther == m_pSharedFrom || pOther->m_pSharedFrom == m_pSharedFrom);
    }

protected:
    void CheckIndex(int nIndex) const;
    CQKVCalendarEvent* GetAtChecked(int nIndex, BOOL bAddRef) const;
    // Before a change: the elements shared from another list take a reference of this one's.
    void OwnElements()
    {
        if (m_pSharedFrom)
            TakeSharedElements();
    }

    CArray<CQKVCalendarEvent*, CQKVCalendarEvent*> m_arEvents;

private:
    void TakeSharedElements();

    CQKVCalendarEvents* m_pSharedFrom;   // one reference, while its elements are shared
};

// Day, week and month views: multi-day and all-day events first, then by start, longer first,
// subject, id.
int __cdecl CompareEventsForView(const void* pElement1, const void* pElement2);
// Timeline: by start first, then more days, all-day, longer, subject, id.
int __cdecl CompareEventsForTimeLineView(const void* pElement1, const void* pElement2);
// Smaller event id first; elements without an event compare by address.
int __cdecl CompareEventsByID(const void* pElement1, const void* pElement2);
// Ordinal, case-sensitive: 1, -1 or 0.
int CompareStrings(LPCTSTR pcsz1, LPCTSTR pcsz2);
