// Reference-counted objects held through smart pointers, and the scope guard that restores a value.
#include "common/QKVSmartPtr.h"

#include <framework/Collections.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace
{
// Follows reference counts by having an object bump a test's integer when it is destroyed, so that
// a test can tell after each step whether the object is still alive. A new object starts with one
// reference, which a holder built from the raw pointer takes over; copies add references and moves
// do not. The integer belongs to the test and must outlive the object. A second helper class
// counts the added references, for the moves that leave no trace in lifetimes.
class CCounted : public CCmdTarget
{
public:
    explicit CCounted(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    ~CCounted() override { ++*m_pDestroyed; }

private:
    int* m_pDestroyed;
};

class CDerivedCounted : public CCounted
{
public:
    using CCounted::CCounted;
};

typedef CQKVSmartPtrInternalT<CCounted> CCountedPtr;

TEST(SmartPtr, TakesOverTheFactoryReferenceAndReleasesIt)
{
    int destroyed = 0;
    {
        CCountedPtr ptr(new CCounted(&destroyed));
        EXPECT_FALSE(ptr.IsNull());
    }
    EXPECT_EQ(destroyed, 1);

    CCountedPtr empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(empty.GetInterface(), nullptr);
}

TEST(SmartPtr, CopiesShareTheObject)
{
    int destroyed = 0;
    CCountedPtr first(new CCounted(&destroyed));
    {
        CCountedPtr second(first);
        CCountedPtr third;
        // Three holders now share the object. The two inner ones end with the block and leave one
        // reference.
        third = second;
        EXPECT_EQ(third.GetInterface(), first.GetInterface());
    }
    EXPECT_EQ(destroyed, 0);

    // The only reference is at stake: releasing the old value before holding the new one would
    // destroy the object here.
    first = first;  // self-assignment keeps the object alive
    EXPECT_EQ(destroyed, 0);
    CCountedPtr alias(first);
    first = alias;  // assigning from another holder of the same object
    EXPECT_EQ(destroyed, 0);
    alias = nullptr;
    first = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(SmartPtr, ReassignmentReleasesTheOldObjectAfterTheNewOneIsHeld)
{
    int destroyedOld = 0, destroyedNew = 0;
    CCountedPtr holder(new CCounted(&destroyedOld));
    CCountedPtr other(new CCounted(&destroyedNew));
    // The old object loses its sole reference, while the new one has two, so clearing either
    // holder leaves it alive.
    holder = other;
    EXPECT_EQ(destroyedOld, 1);
    EXPECT_EQ(destroyedNew, 0);
    other = nullptr;
    EXPECT_EQ(destroyedNew, 0);  // still held by holder
    holder = nullptr;
    EXPECT_EQ(destroyedNew, 1);
}

TEST(SmartPtr, ExplicitReferencesAndConversions)
{
    int destroyed = 0;
    CCounted* pRaw = new CCounted(&destroyed);
    {
        // With TRUE the count goes from 1 to 2 and back to 1 at the end of the block, so the first
        // reference still belongs to pRaw.
        CCountedPtr borrowed(pRaw, TRUE);  // adds its own reference
    }
    EXPECT_EQ(destroyed, 0);

    // Takes over that first reference without adding one, so pRaw must not be released separately.
    CCountedPtr owner(pRaw);
    CCounted* pLent = owner.GetInterface(TRUE);  // the caller now owns one reference
    owner = nullptr;
    EXPECT_EQ(destroyed, 0);
    pLent->InternalRelease();
    EXPECT_EQ(destroyed, 1);

    int destroyedDerived = 0;
    CQKVSmartPtrInternalT<CDerivedCounted> derived(new CDerivedCounted(&destroyedDerived));
    // Converting to the base type adds a reference to the same object, which then survives the
    // derived holder and is destroyed through the virtual destructor.
    CCountedPtr base(derived);
    derived = nullptr;
    EXPECT_EQ(destroyedDerived, 0);
    base = nullptr;
    EXPECT_EQ(destroyedDerived, 1);
}

TEST(SmartPtr, FrameworkArrayReleasesItsElements)
{
    int destroyed = 0;
    {
        CArray<CCountedPtr, const CCountedPtr&> arr;
        for (int i = 0; i < 5; ++i)
            arr.Add(CCountedPtr(new CCounted(&destroyed)));
        arr.SetSize(3);  // two cut off
        EXPECT_EQ(destroyed, 2);
        arr.SetSize(6);  // new elements are empty
        EXPECT_TRUE(arr[5].IsNull());
        // Removes the first of the three objects left; the two others go with the array, which
        // makes five in all.
        arr.RemoveAt(0);
        EXPECT_EQ(destroyed, 3);
    }
    EXPECT_EQ(destroyed, 5);
}

// Counts the references the holders add (the holder calls its object's own InternalAddRef).
class CCountingAddRef : public CCmdTarget
{
public:
    // Shared by all objects of the class, so a test sets it to zero before the part it measures.
    static int s_nAddRefs;
    DWORD InternalAddRef()
    {
        ++s_nAddRefs;
        return CCmdTarget::InternalAddRef();
    }
};
int CCountingAddRef::s_nAddRefs = 0;

TEST(SmartPtr, MovesHandTheReferenceOverWithoutTouchingTheObject)
{
    typedef CQKVSmartPtrInternalT<CCountingAddRef> CPtr;
    CCountingAddRef::s_nAddRefs = 0;
    CPtr first(new CCountingAddRef);
    // The conversion to a raw pointer adds no reference, as the count of 1 checked below shows.
    CCountingAddRef* pObject = first;
    CPtr second(std::move(first));
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(second.GetInterface(), pObject);
    EXPECT_EQ(pObject->m_dwRef, 1);

    // Move assignment releases what the target held; moving a holder into itself keeps it.
    int destroyed = 0;
    CCountedPtr target(new CCounted(&destroyed));
    CCountedPtr source(new CCounted(&destroyed));
    CCounted* pSource = source;
    target = std::move(source);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(source.IsNull());
    EXPECT_EQ(target.GetInterface(), pSource);
    CCountedPtr& alias = target;
    // Source and target are the same holder; clearing the target before taking the source would
    // lose the object.
    target = std::move(alias);
    EXPECT_EQ(target.GetInterface(), pSource);
    EXPECT_EQ(pSource->m_dwRef, 1);
    target = nullptr;
    EXPECT_EQ(destroyed, 2);

    // A growing array moves its elements: the only references added are the copies Add makes.
    CCountingAddRef::s_nAddRefs = 0;
    {
        CArray<CPtr, const CPtr&> arr;
        const int nCount = 5000;
        for (int i = 0; i < nCount; i++)
            arr.Add(CPtr(new CCountingAddRef));
        // One addition per Add, for the copy of the temporary. Had the array copied its elements
        // when growing, the total would exceed 5000.
        EXPECT_EQ(CCountingAddRef::s_nAddRefs, nCount);
        arr.RemoveAt(0);
        arr.InsertAt(0, CPtr(new CCountingAddRef));
        // Inserting at the front shifts 4999 elements, yet only the copy of the inserted one adds
        // a reference.
        EXPECT_EQ(CCountingAddRef::s_nAddRefs, nCount + 1);
        EXPECT_EQ(arr[nCount - 1]->m_dwRef, 1);
    }
    EXPECT_EQ(second->m_dwRef, 1);
}

TEST(AutoResetValue, RestoresOnEveryExit)
{
    int flag = 0;
    {
        CQKVAutoResetValue<int> guard(flag, 0);
        flag = 1;
    }
    EXPECT_EQ(flag, 0);

    flag = 1;
    try
    {
        // The second argument is the value written at the end, not the one found at the start:
        // flag is 1 here and ends as 7.
        CQKVAutoResetValue<int> guard(flag, 7);
        flag = 2;
        // Unwinding destroys the guard before the handler runs, so flag is already 7 there.
        throw std::runtime_error("leave");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(flag, 7);
}

}  // namespace
