// Pointer collections that own their elements: every element still held is deleted when the collection
// is emptied or destroyed.
#pragma once

#include <framework/Collections.h>

// Elements must come from new and be held only once, because RemoveAll deletes the object in each
// slot.
template <class TBase, class TPtr>
class CQKVCalendarTypedPtrAutoDeleteArray : public CTypedPtrArray<TBase, TPtr>
{
public:
    CQKVCalendarTypedPtrAutoDeleteArray() {}
    virtual ~CQKVCalendarTypedPtrAutoDeleteArray() { RemoveAll(); }

    void RemoveAll()
    {
        for (INT_PTR i = 0; i < this->GetSize(); i++)
            delete this->GetAt(i);
        // The qualified call frees the slots; an unqualified one would call this method again.
        TBase::RemoveAll();
    }

private:
    // Copying is barred because two collections would delete the same objects.
    CQKVCalendarTypedPtrAutoDeleteArray(const CQKVCalendarTypedPtrAutoDeleteArray&) = delete;
    CQKVCalendarTypedPtrAutoDeleteArray& operator=(const CQKVCalendarTypedPtrAutoDeleteArray&) = delete;
};

template <class TKey, class TPtr>
class CQKVCalendarTypedPtrAutoDeleteMap : public CMap<TKey, TKey, TPtr, TPtr>
{
public:
    CQKVCalendarTypedPtrAutoDeleteMap() {}
    virtual ~CQKVCalendarTypedPtrAutoDeleteMap() { RemoveAll(); }

    void RemoveAll()
    {
        POSITION pos = this->GetStartPosition();
        while (pos)
        {
            TKey key;
            TPtr ptr = NULL;
            this->GetNextAssoc(pos, key, ptr);
            // GetNextAssoc has already moved pos on, so deleting here does not disturb the walk.
            // The map holds dangling pointers until the base RemoveAll below.
            delete ptr;
        }
        CMap<TKey, TKey, TPtr, TPtr>::RemoveAll();
    }

private:
    CQKVCalendarTypedPtrAutoDeleteMap(const CQKVCalendarTypedPtrAutoDeleteMap&) = delete;
    CQKVCalendarTypedPtrAutoDeleteMap& operator=(const CQKVCalendarTypedPtrAutoDeleteMap&) = delete;
};
