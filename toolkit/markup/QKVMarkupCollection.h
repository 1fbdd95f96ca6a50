// CQKVMarkupCollection: the ordered, typed, reference-counting list under every multi-valued part of
// the markup model (panel children, inlines, gradient stops, setters, triggers, grid definitions, the
// context's working lists).
//
// It accepts only items of its item type and holds one reference per item. A logical collection (the
// default) becomes its items' logical parent, so inherited values and resource lookups reach them
// through it; a working list leaves its items' parents alone. Notifications run after the change.
#pragma once

#include <framework/Collections.h>

#include "markup/QKVMarkupObject.h"

class CQKVMarkupCollection : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupCollection)

public:
    // pItemType NULL accepts nothing.
    explicit CQKVMarkupCollection(CQKVMarkupType* pItemType = NULL, BOOL bLogicalParent = TRUE);

    // Insert at the end.
    BOOL Add(CQKVMarkupObject* pItem) { return Insert(-1, pItem); }
    // Takes over the caller's reference. An index below 0 or past the end appends. A NULL item or one
    // not of the item type is refused: FALSE, and the caller keeps its reference.
    BOOL Insert(int nIndex, CQKVMarkupObject* pItem);
    // Nothing for an index outside the items.
    void RemoveAt(int nIndex);
    void RemoveAll();

    int GetCount() const { return (int)m_arrItems.GetSize(); }
    // Borrowed; NULL outside the items.
    CQKVMarkupObject* GetItem(int nIndex) const;
    // The index of the item, or -1.
    int IndexOf(const CQKVMarkupObject* pItem) const;

    CQKVMarkupType* GetItemType() const { return m_pItemType; }
    BOOL IsLogicalParent() const { return m_bLogicalParent; }

    virtual int GetLogicalChildrenCount() const override { return GetCount(); }
    virtual CQKVMarkupObject* GetLogicalChild(int nIndex) const override { return GetItem(nIndex); }
    // Adds content of the item type at the end; anything else raises "'%ls' object cannot be added to
    // '%ls'. Object cannot be converted to type '%ls'".
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override { return GetCount() > 0; }

protected:
    virtual ~CQKVMarkupCollection();

    // After an item entered the array at nIndex.
    virtual void OnItemAdded(CQKVMarkupObject* pItem, int nIndex);
    // After any change of the items.
    virtual void OnChanged();

    CArray<CQKVMarkupObject*, CQKVMarkupObject*> m_arrItems;
    CQKVMarkupType* m_pItemType;
    BOOL m_bLogicalParent;
};
