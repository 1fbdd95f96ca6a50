// Id arrays: the toolkit's array object with a scripting-style interface, and the unsigned id lists an
// event keeps (its custom icon ids and its category ids).
//
// The framework-style operations throw the framework's invalid-argument exception for a bad index;
// the scripting-style ones (GetItem, SetItem, RemoveItem) raise the OLE error DISP_E_BADINDEX, which
// is what a script host expects.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Exceptions.h>
#include <framework/String.h>

class CQKVPropExchange;

// TYPE is the element, ARG_TYPE how it is passed, OLE_TYPE the element's form for scripting hosts.
template <class TYPE, class ARG_TYPE, class OLE_TYPE>
class CQKVArrayT : public CCmdTarget
{
public:
    typedef CQKVArrayT<TYPE, ARG_TYPE, OLE_TYPE> TArray;
    typedef OLE_TYPE TOleType;

    CQKVArrayT() {}
    virtual ~CQKVArrayT() {}

    virtual int GetCount() const { return (int)m_arElements.GetSize(); }
    virtual void SetSize(int nNewSize, int nGrowBy = -1) { m_arElements.SetSize(nNewSize, nGrowBy); }
    virtual TYPE GetAt(int nIndex) const { return m_arElements.GetAt(nIndex); }
    virtual void SetAt(int nIndex, ARG_TYPE newElement) { m_arElements.SetAt(nIndex, newElement); }
    virtual TYPE& ElementAt(int nIndex) { return m_arElements.ElementAt(nIndex); }
    virtual const TYPE* GetData() const { return m_arElements.GetData(); }
    virtual TYPE* GetData() { return m_arElements.GetData(); }
    virtual void SetAtGrow(int nIndex, ARG_TYPE newElement) { m_arElements.SetAtGrow(nIndex, newElement); }
    virtual int Add(ARG_TYPE newElement) { return (int)m_arElements.Add(newElement); }
    virtual int Append(const TArray& src) { return (int)m_arElements.Append(src.m_arElements); }
    virtual void Copy(const TArray& src) { m_arElements.Copy(src.m_arElements); }
    virtual void InsertAt(int nStartIndex, TArray* pNewArray)
    {
        if (pNewArray)
            m_arElements.InsertAt(nStartIndex, &pNewArray->m_arElements);
    }
    virtual void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1)
    {
        m_arElements.InsertAt(nIndex, newElement, nCount);
    }
    virtual void RemoveAt(int nIndex, int nCount = 1) { m_arElements.RemoveAt(nIndex, nCount); }
    virtual void RemoveAll() { m_arElements.RemoveAll(); }

    // Index of the first equal element, or -1.
    virtual int Find(ARG_TYPE element) const
    {
        for (int i = 0; i < GetCount(); i++)
        {
            if (m_arElements[i] == element)
                return i;
        }
        return -1;
    }
    // The index of an equal element, or the index where it was appended.
    virtual int AddIfNotExists(ARG_TYPE element)
    {
        int nIndex = Find(element);
        return nIndex >= 0 ? nIndex : Add(element);
    }
    // Removes every equal element; TRUE when any was removed.
    virtual BOOL RemoveElement(ARG_TYPE element)
    {
        BOOL bRemoved = FALSE;
        for (int i = GetCount() - 1; i >= 0; i--)
        {
            if (m_arElements[i] == element)
            {
                m_arElements.RemoveAt(i);
                bRemoved = TRUE;
            }
        }
        return bRemoved;
    }

    // Scripting-style interface.
    virtual int GetItemCount() const { return GetCount(); }
    virtual TYPE GetItem(int nIndex) const
    {
        CheckItemIndex(nIndex);
        return m_arElements[nIndex];
    }
    virtual void SetItem(int nIndex, ARG_TYPE element)
    {
        CheckItemIndex(nIndex);
        m_arElements[nIndex] = element;
    }
    virtual void AddItem(ARG_TYPE element) { Add(element); }
    virtual void RemoveItem(int nIndex)
    {
        CheckItemIndex(nIndex);
        m_arElements.RemoveAt(nIndex);
    }
    virtual void RemoveAllItems() { RemoveAll(); }

protected:
    void CheckItemIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= GetCount())
            AfxThrowOleException(DISP_E_BADINDEX);
    }

    CArray<TYPE, ARG_TYPE> m_arElements;
};

class CQKVCalendarUIntArray : public CQKVArrayT<UINT, UINT, long>
{
public:
    CQKVCalendarUIntArray() {}
    virtual ~CQKVCalendarUIntArray() {}

    int FindID(UINT uID) const { return Find(uID); }
    BOOL RemoveID(UINT uID) { return RemoveElement(uID); }

    // "3,12,7": the elements in signed decimal, joined by commas; empty for an empty array.
    CString SaveToString() const;
    // Replaces the elements by the comma-separated numbers of the text; a part that is empty or no
    // number reads as 0.
    void LoadFromString(LPCTSTR pcszText);

    // A section with "Version" 1 and one item section per element holding its "Value".
    void DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pcszSection, LPCTSTR pcszItem);
};

// The custom icon ids of an event (section "CustomIcons", items "IconID").
class CQKVCalendarIconIDs : public CQKVCalendarUIntArray
{
public:
    using CQKVCalendarUIntArray::DoPropExchange;
    void DoPropExchange(CQKVPropExchange* pPX);
};

// The category ids of an event (section "EventCategories", items "CategoryID").
class CQKVCalendarEventCategoryIDs : public CQKVCalendarUIntArray
{
public:
    using CQKVCalendarUIntArray::DoPropExchange;
    void DoPropExchange(CQKVPropExchange* pPX);
};
