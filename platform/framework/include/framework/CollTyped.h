// CollTyped.h: CTypedPtrArray, CTypedPtrList and CTypedPtrMap, type-safe faces over the pointer
// and object collections (CPtrArray, CObArray, CPtrList, CObList, CMapStringToPtr,
// CMapPtrToPtr, CMapWordToOb ...). They only cast: storage, order and archive form are the base
// class's. Included by Collections.h.
#pragma once

#include <framework/CollClasses.h>

#include <type_traits>
#include <utility>

namespace AfxColl
{
// The primary template is the fallback answer, false. Its third parameter exists only so that the
// specialization below can be tried and dropped.
template <class TO, class FROM, class = void>
struct CanStaticCast : std::false_type
{
};
// The decltype yields void when the static_cast is well formed, which matches the default third
// argument and selects this version. When the cast is ill-formed, substitution fails quietly and
// the false version stands. For example, void* to any object pointer gives true, while a base
// pointer to a class that derives from it virtually gives false.
template <class TO, class FROM>
struct CanStaticCast<TO, FROM, decltype((void)static_cast<TO>(std::declval<FROM>()))> : std::true_type
{
};

// The stored base pointer as the wrapper's TYPE. A class that reaches CObject through a virtual
// base cannot be reached by a static cast; dynamic_cast finds it.
template <class TYPE, class FROM>
inline TYPE PtrCast(FROM p)
{
    // The test must be if constexpr: the branch not taken is discarded for each instantiation, so
    // a cast that would not compile there does no harm. The static branch makes no run-time check;
    // the dynamic one gives null when the object is not of the wanted type.
    if constexpr (CanStaticCast<TYPE, FROM>::value)
        return static_cast<TYPE>(p);
    else
        return dynamic_cast<TYPE>(p);
}
} // namespace AfxColl

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS
{
public:
    TYPE GetAt(INT_PTR nIndex) const { return AfxColl::PtrCast<TYPE>(BASE_CLASS::GetAt(nIndex)); }
    // Returns the base's own slot seen as a TYPE, so assigning through the result changes the
    // array. The slot's bits are reinterpreted and no pointer is adjusted, unlike in GetAt, which
    // converts a copy.
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(nIndex)); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    // Taking the same instantiation, not BASE_CLASS, keeps arrays of another element type from
    // being appended through this wrapper.
    INT_PTR Append(const CTypedPtrArray& src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray& src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    // Both InsertAt overloads are declared here because a single one would hide every base
    // overload of that name.
    void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    // Chosen for non-const arrays, so a[i] = p writes to the slot; a const array gets the
    // converted copy from the overload above.
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS
{
public:
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    // As in the array, the non-const accessors give a reference into the list's storage, and the
    // const ones a converted value.
    TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetHead()); }
    TYPE GetHead() const { return AfxColl::PtrCast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE_CLASS::GetTail()); }
    TYPE GetTail() const { return AfxColl::PtrCast<TYPE>(BASE_CLASS::GetTail()); }
    // Returns by value, since the element has left the list and no slot remains to refer to.
    TYPE RemoveHead() { return AfxColl::PtrCast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return AfxColl::PtrCast<TYPE>(BASE_CLASS::RemoveTail()); }

    // The caller's rPosition goes to the base by reference, so the base call moves it on while the
    // element is returned.
    TYPE& GetNext(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetNext(POSITION& rPosition) const { return AfxColl::PtrCast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE& GetPrev(POSITION& rPosition) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return AfxColl::PtrCast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(BASE_CLASS::GetAt(position)); }
    TYPE GetAt(POSITION position) const { return AfxColl::PtrCast<TYPE>(BASE_CLASS::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }

    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    void AddHead(CTypedPtrList* pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(CTypedPtrList* pNewList) { BASE_CLASS::AddTail(pNewList); }
    POSITION InsertBefore(POSITION position, TYPE newElement) { return BASE_CLASS::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return BASE_CLASS::InsertAfter(position, newElement); }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS
{
public:
    // Republished with typename because BASE_CLASS is a template parameter; the casts below need
    // the base's exact stored types.
    typedef typename BASE_CLASS::BASE_KEY BASE_KEY;
    typedef typename BASE_CLASS::BASE_ARG_KEY BASE_ARG_KEY;
    typedef typename BASE_CLASS::BASE_VALUE BASE_VALUE;

    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    // The base writes the result straight into the caller's variable, so VALUE must have the size
    // and representation of BASE_VALUE.
    BOOL Lookup(BASE_ARG_KEY key, VALUE& rValue) const
    {
        return BASE_CLASS::Lookup(key, reinterpret_cast<BASE_VALUE&>(rValue));
    }
    VALUE& operator[](BASE_ARG_KEY key) { return reinterpret_cast<VALUE&>(BASE_CLASS::operator[](key)); }
    void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
    // Key and value are both written in place through casts, so KEY must match BASE_KEY in size
    // too. If BASE_KEY is a 2-byte WORD, a 4-byte KEY would have only two of its bytes set.
    void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
    {
        BASE_CLASS::GetNextAssoc(rPosition, reinterpret_cast<BASE_KEY&>(rKey), reinterpret_cast<BASE_VALUE&>(rValue));
    }
};
