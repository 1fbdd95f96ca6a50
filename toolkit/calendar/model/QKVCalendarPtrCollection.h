// The list of reference-counted objects behind the calendar's collections (labels, categories,
// schedules, resources, providers, time zones, reminders and the on-screen view objects).
//
// Each element is held through a smart pointer carrying the collection's reference. An operation that
// takes an element takes over the caller's reference unless it is asked to add its own (bAddRef);
// getters lend the pointer unless asked for a reference. Bad indexes throw the framework's
// invalid-argument exception.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Exceptions.h>

#include "common/QKVSmartPtr.h"

template <class T>
class CQKVCalendarPtrCollectionT : public CCmdTarget
{
public:
    typedef CQKVSmartPtrInternalT<T> TPtr;

    CQKVCalendarPtrCollectionT() {}
    virtual ~CQKVCalendarPtrCollectionT() { m_arElements.RemoveAll(); }

    virtual int GetCount() const { return (int)m_arElements.GetSize(); }

    virtual void Add(T* pElement, BOOL bAddRef) { m_arElements.Add(TPtr(pElement, bAddRef)); }
    virtual void Add(T* pElement) { Add(pElement, FALSE); }

    // The old element is released after the new one is stored.
    virtual void SetAt(int nIndex, T* pElement)
    {
        CheckIndex(nIndex);
        m_arElements.ElementAt(nIndex) = pElement;
    }

    virtual int Find(T* pElement) const
    {
        for (int i = 0; i < GetCount(); i++)
        {
            if (m_arElements[i].GetInterface(FALSE) == pElement)
                return i;
        }
        return -1;
    }

    virtual void InsertAt(int nIndex, T* pElement)
    {
        // Held first, so a throwing insert does not leak the caller's reference.
        TPtr ptrElement(pElement);
        m_arElements.InsertAt(nIndex, ptrElement);
    }

    // Every element of pOther again, with a reference of its own; appending a collection to itself
    // doubles it.
    virtual void Append(CQKVCalendarPtrCollectionT<T>* pOther)
    {
        if (!pOther)
            return;
        int nCount = pOther->GetCount();
        for (int i = 0; i < nCount; i++)
            Add(pOther->GetAt(i), TRUE);
    }

    // Grows with empty elements or releases the ones cut off.
    virtual void SetSize(int nNewSize)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        m_arElements.SetSize(nNewSize);
    }

    virtual T* GetAt(int nIndex, BOOL bAddRef) const
    {
        CheckIndex(nIndex);
        return m_arElements[nIndex].GetInterface(bAddRef);
    }
    virtual T* GetAt(int nIndex) const { return GetAt(nIndex, FALSE); }

    virtual void RemoveAt(int nIndex)
    {
        CheckIndex(nIndex);
        m_arElements.RemoveAt(nIndex);
    }

    virtual void Remove(T* pElement)
    {
        int nIndex = Find(pElement);
        if (nIndex >= 0)
            RemoveAt(nIndex);
    }

    virtual void RemoveAll() { m_arElements.RemoveAll(); }

protected:
    void CheckIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetCount())
            AfxThrowInvalidArgException();
    }

    CArray<TPtr, const TPtr&> m_arElements;
};
