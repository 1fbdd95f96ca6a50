/*
 * Keeps an ordered list of markup objects of one item type and holds one reference to each. Insert
 * takes over the caller's reference without adding one, and removal releases it. SetContentObject,
 * the builder's way in, raises an error for a wrong type where Insert just returns FALSE.
 */
#include "markup/QKVMarkupCollection.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupType.h"

CQKVMarkupCollection::CQKVMarkupCollection(CQKVMarkupType* pItemType, BOOL bLogicalParent)
    : m_pItemType(pItemType), m_bLogicalParent(bLogicalParent)
{
}

CQKVMarkupCollection::~CQKVMarkupCollection()
{
    // A derived class's OnChanged is no longer reached from here, since its part is already
    // destroyed.
    RemoveAll();
}

BOOL CQKVMarkupCollection::Insert(int nIndex, CQKVMarkupObject* pItem)
{
    // On FALSE nothing was stored, so the reference stays with the caller.
    if (pItem == NULL || m_pItemType == NULL || !pItem->IsKindOf(m_pItemType))
        return FALSE;
    // Comes before the array changes, so an exception here would leave the list as it was.
    if (m_bLogicalParent)
        pItem->SetLogicalParent(this);
    // Any index out of range appends: with 3 items, -1 and 7 both become 3.
    if (nIndex < 0 || nIndex > GetCount())
        nIndex = GetCount();
    m_arrItems.InsertAt(nIndex, pItem);
    OnItemAdded(pItem, nIndex);
    OnChanged();
    return TRUE;
}

void CQKVMarkupCollection::RemoveAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    CQKVMarkupObject* pItem = m_arrItems[nIndex];
    m_arrItems.RemoveAt(nIndex);
    if (m_bLogicalParent)
        pItem->SetLogicalParent(NULL);
    // Comes last for the item, because this may destroy it.
    pItem->Release();
    OnChanged();
}

void CQKVMarkupCollection::RemoveAll()
{
    // Taken out first, so that a release that reaches back into the collection finds it empty.
    CArray<CQKVMarkupObject*, CQKVMarkupObject*> arrItems;
    arrItems.Append(m_arrItems);
    m_arrItems.RemoveAll();
    for (INT_PTR i = 0; i < arrItems.GetSize(); i++)
    {
        if (m_bLogicalParent)
            arrItems[i]->SetLogicalParent(NULL);
        arrItems[i]->Release();
    }
    OnChanged();
}

CQKVMarkupObject* CQKVMarkupCollection::GetItem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_arrItems[nIndex] : NULL;
}

int CQKVMarkupCollection::IndexOf(const CQKVMarkupObject* pItem) const
{
    // Compares pointers, not contents.
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrItems[i] == pItem)
            return i;
    }
    return -1;
}

void CQKVMarkupCollection::SetContentObject(CQKVMarkupBuilder*, CQKVMarkupObject* pContent)
{
    if (pContent == NULL || m_pItemType == NULL || !pContent->IsKindOf(m_pItemType))
    {
        CQKVMarkupBuilder::ThrowBuilderException(
            L"'%ls' object cannot be added to '%ls'. Object cannot be converted to type '%ls'",
            pContent ? pContent->GetType()->GetClassName() : L"", GetType()->GetClassName(),
            m_pItemType ? m_pItemType->GetClassName() : L"");
    }
    Insert(-1, pContent);
}

void CQKVMarkupCollection::OnItemAdded(CQKVMarkupObject*, int)
{
}

void CQKVMarkupCollection::OnChanged()
{
}
