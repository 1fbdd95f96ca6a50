// CArray: growth rule, element lifetime, index checks, inserts and removals, self-referencing
// arguments; the non-template arrays and CTypedPtrArray on top of it.
#include <framework/Collections.h>
#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Exposes the allocation, which the growth rule is about.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CProbeArray : public CArray<TYPE, ARG_TYPE>
{
public:
    // The base class depends on the template parameters, so the member is found just through
    // this->; a bare name would not compile.
    INT_PTR Allocated() const { return this->m_nMaxSize; }
};

// Runs f and answers whether it threw the framework's invalid-argument exception.
bool ThrowsInvalidArg(const std::function<void()>& f)
{
    // Other exceptions pass through and fail the test, so a false answer means that f ran to its
    // end.
    try
    {
        f();
    }
    catch (CInvalidArgException* e)
    {
        // Framework exceptions are thrown as pointers, and whoever catches one without rethrowing
        // has to dispose of it with Delete.
        e->Delete();
        return true;
    }
    return false;
}

// Takes the array by const reference, so the elements are read through the const operator[].
template <class A>
std::vector<int> Contents(const A& a)
{
    std::vector<int> v;
    for (INT_PTR i = 0; i < a.GetSize(); i++)
        v.push_back((int)a[i]);
    return v;
}

// Counts live objects; "extra" stays as the memory held it, so a value-initialised element shows
// whether the slot was zeroed first.
struct Tracked
{
    // Raised by all three constructors and lowered by the destructor, while assignment leaves it
    // alone. A slot constructed twice or not destroyed therefore shows up as a wrong count.
    static int s_nLive;
    // Raised by the default constructor alone, so copies and moves during a reallocation do not
    // blur the number of new elements.
    static int s_nDefault;
    int value;
    int extra;

    Tracked() : value(7) { ++s_nLive, ++s_nDefault; }
    Tracked(const Tracked& o) : value(o.value), extra(o.extra) { ++s_nLive; }
    // A moved-from object still counts as live until it is destroyed, so the count balances just
    // when relocation also destroys the old elements.
    Tracked(Tracked&& o) noexcept : value(o.value), extra(o.extra) { ++s_nLive; }
    Tracked& operator=(const Tracked& o) = default;
    ~Tracked() { --s_nLive; }
};
int Tracked::s_nLive = 0;
int Tracked::s_nDefault = 0;

// Resets on construction, so it has to be declared before the first Tracked of a test.
struct CountReset
{
    CountReset() { Tracked::s_nLive = Tracked::s_nDefault = 0; }
};
} // namespace

TEST(CollArray, GrowthFollowsTheFrameworkRule)
{
    struct Case
    {
        const char* name;
        std::function<void(CProbeArray<int>&)> ops;
        INT_PTR nSize;
        // With a fixed nGrowBy the allocation rises by that step: SetSize(2, 3) takes 3 slots, the
        // third element still fits, and the fourth makes it 3 + 3 = 6. The first allocation is the
        // larger of size and step.
        INT_PTR nAllocated;
    };
    // The automatic step is an eighth of the current size, held between 4 and 1024, and is added
    // to the allocation unless the new size needs more. Size 5 gives 5 + 4 = 9, size 100 gives 100
    // + 12 = 112, and size 10000 gives 10000 + 1024 = 11024. In the "nGrowBy 0" case the step
    // comes from size 3 but is added to the 10 slots present, which makes 14.
    const Case cases[] = {
        {"first SetSize allocates exactly", [](CProbeArray<int>& a) { a.SetSize(5); }, 5, 5},
        {"first Add allocates one", [](CProbeArray<int>& a) { a.Add(1); }, 1, 1},
        {"small arrays grow by 4", [](CProbeArray<int>& a) { a.SetSize(5); a.Add(1); }, 6, 9},
        {"no growth while room is left", [](CProbeArray<int>& a) { a.SetSize(5); a.Add(1); a.Add(2); a.Add(3); }, 8, 9},
        {"growth uses the size before growing", [](CProbeArray<int>& a) { a.SetSize(9); a.Add(1); }, 10, 13},
        {"an eighth of the size", [](CProbeArray<int>& a) { a.SetSize(100); a.Add(1); }, 101, 112},
        {"never more than 1024", [](CProbeArray<int>& a) { a.SetSize(10000); a.Add(1); }, 10001, 11024},
        {"a big jump takes the new size", [](CProbeArray<int>& a) { a.SetSize(5); a.SetSize(50); }, 50, 50},
        {"nGrowBy sets the first allocation", [](CProbeArray<int>& a) { a.SetSize(2, 3); }, 2, 3},
        {"nGrowBy sets the step", [](CProbeArray<int>& a) { a.SetSize(2, 3); a.Add(1); a.Add(2); }, 4, 6},
        {"nGrowBy -1 keeps the step", [](CProbeArray<int>& a) { a.SetSize(2, 10); a.SetSize(13, -1); }, 13, 20},
        {"nGrowBy 0 returns to automatic", [](CProbeArray<int>& a) { a.SetSize(2, 10); a.SetSize(3, 0); a.SetSize(11); }, 11, 14},
        {"shrinking keeps the allocation", [](CProbeArray<int>& a) { a.SetSize(20); a.SetSize(3); }, 3, 20},
        {"FreeExtra trims", [](CProbeArray<int>& a) { a.SetSize(20); a.SetSize(3); a.FreeExtra(); }, 3, 3},
        {"SetSize 0 frees", [](CProbeArray<int>& a) { a.SetSize(20); a.SetSize(0); }, 0, 0},
        {"InsertAt grows like SetSize", [](CProbeArray<int>& a) { a.SetSize(9); a.InsertAt(0, 5); }, 10, 13},
        {"SetAtGrow past the end", [](CProbeArray<int>& a) { a.SetSize(4); a.SetAtGrow(6, 1); }, 7, 8},
    };
    for (const Case& c : cases)
    {
        CProbeArray<int> a;
        c.ops(a);
        EXPECT_EQ(c.nSize, a.GetSize()) << c.name;
        EXPECT_EQ(c.nAllocated, a.Allocated()) << c.name;
        EXPECT_EQ(c.nSize - 1, a.GetUpperBound()) << c.name;
        // The data pointer is null exactly when nothing is allocated, which the "SetSize 0 frees"
        // case reaches.
        EXPECT_EQ(c.nAllocated == 0, a.GetData() == NULL) << c.name;
    }
}

TEST(CollArray, DataStaysInPlaceUntilTheAllocationIsExceeded)
{
    CProbeArray<int> a;
    // Size 0 allocates nothing yet but records the step, so the first Add takes eight slots and
    // the next seven must not move the data.
    a.SetSize(0, 8);
    a.Add(1);
    const int* p = a.GetData();
    for (int i = 2; i <= 8; i++)
        a.Add(i);
    EXPECT_EQ(p, a.GetData());
    // The ninth element is the first that does not fit.
    a.Add(9);
    EXPECT_NE(p, a.GetData());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}), Contents(a));
}

TEST(CollArray, NewElementsAreValueInitialisedOnZeroedMemory)
{
    CArray<int, int> ints;
    ints.SetSize(3);
    ints[0] = 5;
    ints[1] = ints[2] = 6;
    // Shrinking keeps the allocation of 3, so the next SetSize gets the same memory back, where
    // the old values 6 would still stand if it were not cleared.
    ints.SetSize(1);
    ints.SetSize(3); // the slots that were cut off must come back as zero, not as old values
    EXPECT_EQ((std::vector<int>{5, 0, 0}), Contents(ints));
    // Index 5 on a size of 3 makes six elements; the skipped slots 3 and 4 must be zero as well.
    ints.SetAtGrow(5, 9);
    EXPECT_EQ((std::vector<int>{5, 0, 0, 0, 0, 9}), Contents(ints));

    CountReset reset;
    CArray<Tracked> a;
    a.SetSize(4);
    for (INT_PTR i = 0; i < a.GetSize(); i++)
    {
        EXPECT_EQ(7, a[i].value);
        EXPECT_EQ(0, a[i].extra);
    }
}

// The block of a large array that goes serves the next large array of about its size, its pages being
// the process's already, rather than going back to the system (where the next large request of any
// kind would take its place), with new elements zeroed all the same; a much smaller array gets a block
// of its own.
TEST(CollArray, ALargeBlockFreedServesTheNextArrayOfAboutItsSize)
{
    const INT_PTR nLarge = 300001;   // some 1.2 MB of ints
    const int* pFirst = NULL;
    {
        CArray<int, int> a;
        a.SetSize(nLarge);
        for (INT_PTR i = 0; i < nLarge; i++)
            a[i] = 7;
        // Kept for comparing addresses; the array is destroyed at the end of this block, so the
        // pointer may not be read through.
        pFirst = a.GetData();
    }
    // The heap's own next large request (operator new would itself take the kept block).
    std::unique_ptr<void, decltype(&free)> ptrOther(malloc(nLarge * sizeof(int)), &free);
    {
        CArray<int, int> b;
        // 299001 ints, some 4000 bytes less than before, which is near enough to be given the kept
        // block.
        b.SetSize(nLarge - 1000);
        EXPECT_EQ(pFirst, b.GetData());
        // The block was filled with 7 by the first array, so zeros in the first and the last
        // element show that reused memory is cleared again.
        EXPECT_EQ(0, b[0]);
        EXPECT_EQ(0, b[nLarge - 1001]);
    }
    {
        CArray<int, int> c;
        // 100000 ints, a third of the kept block. That block is free again because b is gone, so a
        // different address means it was passed over for its size.
        c.SetSize(nLarge / 3);
        EXPECT_NE(pFirst, c.GetData());
        EXPECT_EQ(0, c[nLarge / 3 - 1]);
    }
}

TEST(CollArray, EveryElementIsConstructedAndDestroyedExactlyOnce)
{
    CountReset reset;
    {
        CArray<Tracked> a;
        a.SetSize(5);
        EXPECT_EQ(5, Tracked::s_nLive);
        // One default construction for each element: no default-made temporary was copied into the
        // slots.
        EXPECT_EQ(5, Tracked::s_nDefault);
        for (int i = 0; i < 5; i++)
            a[i].value = i;

        a.SetSize(2); // cut off three
        EXPECT_EQ(2, Tracked::s_nLive);

        a.SetSize(40); // reallocates: the two survivors move
        EXPECT_EQ(40, Tracked::s_nLive);
        EXPECT_EQ(0, a[0].value);
        EXPECT_EQ(1, a[1].value);
        EXPECT_EQ(7, a[2].value);

        // Counts as a live object too, so from here to the end of the block the totals are the
        // array's size plus one.
        Tracked t;
        t.value = 100;
        // Three copies go in at index 1, so the old a[1] with value 1 moves to index 4 and the
        // size becomes 40 + 3 = 43.
        a.InsertAt(1, t, 3);
        EXPECT_EQ(44, Tracked::s_nLive); // 43 in the array and t
        EXPECT_EQ(43, a.GetSize());
        EXPECT_EQ(0, a[0].value);
        EXPECT_EQ(100, a[1].value);
        EXPECT_EQ(100, a[3].value);
        EXPECT_EQ(1, a[4].value);

        // Takes out the old first element and the three copies. That leaves 39 in the array, and t
        // makes 40.
        a.RemoveAt(0, 4);
        EXPECT_EQ(40, Tracked::s_nLive);
        EXPECT_EQ(1, a[0].value);

        // Trimming moves the elements to a smaller block, which must leave neither extra nor
        // missing objects.
        a.FreeExtra();
        EXPECT_EQ(40, Tracked::s_nLive);
        EXPECT_EQ(1, a[0].value);

        CArray<Tracked> b;
        // 39 elements in each array and t make 79; emptying b brings the count back to 40.
        b.Copy(a);
        EXPECT_EQ(79, Tracked::s_nLive);
        b.RemoveAll();
        EXPECT_EQ(40, Tracked::s_nLive);
    }
    EXPECT_EQ(0, Tracked::s_nLive); // the array's destructor destroyed the rest
}

TEST(CollArray, SmartPointerElementsReleaseWhatTheyHold)
{
    auto p = std::make_shared<int>(1);
    {
        CArray<std::shared_ptr<int>> a;
        a.Add(p);
        a.Add(p);
        a.InsertAt(1, p, 2);
        // Four elements and p itself hold the object.
        EXPECT_EQ(5, p.use_count());
        a.SetSize(100); // relocation must not add or drop references
        EXPECT_EQ(5, p.use_count());
        a.RemoveAt(0);
        EXPECT_EQ(4, p.use_count());
        // Three elements are left after RemoveAt; cutting one off must run its destructor, which
        // drops the count from 4 to 3.
        a.SetSize(2);
        EXPECT_EQ(3, p.use_count());
        // Assigning over an element releases what it held, so one element and p remain.
        a.SetAt(0, nullptr);
        EXPECT_EQ(2, p.use_count());
    }
    EXPECT_EQ(1, p.use_count());
}

TEST(CollArray, ElementsThatPointIntoThemselvesSurviveMoves)
{
    // Short strings keep their characters inside the object; moving them bytewise would leave them
    // pointing at the old storage.
    CArray<std::wstring> a;
    for (int i = 0; i < 50; i++)
        a.Add(std::to_wstring(i));
    // The three new strings shift the others: index i now holds the number i - 3.
    a.InsertAt(0, L"x", 3);
    // Removes "7" to "11", leaving 53 - 5 = 48 strings. From index 10 on, an element now holds its
    // index plus 2, so a[10] is "12" and a[47] is "49".
    a.RemoveAt(10, 5);
    a.FreeExtra();
    ASSERT_EQ(48, a.GetSize());
    EXPECT_EQ(L"x", a[2]);
    EXPECT_EQ(L"0", a[3]);
    EXPECT_EQ(L"6", a[9]);
    EXPECT_EQ(L"12", a[10]);
    EXPECT_EQ(L"49", a[47]);
}

TEST(CollArray, ElementsWithOnlyAnAssignmentOperator)
{
    // The usual shape of an object kept by value: CObject forbids copying, the class assigns.
    struct CRecord : public CObject
    {
        int n = 0;
        CRecord() {}
        // Copies n alone; the CObject part is left as it is, since CObject cannot be assigned.
        CRecord& operator=(const CRecord& o)
        {
            n = o.n;
            return *this;
        }
    };
    // These elements can be neither copy- nor move-constructed, so growing, inserting and removing
    // have to manage with default construction and assignment.
    CArray<CRecord, const CRecord&> a;
    CRecord r;
    for (int i = 0; i < 20; i++)
    {
        r.n = i;
        a.Add(r);
    }
    // r still holds 19 from the last pass, so the array starts 19, 19, 0, 1, 2, 3. RemoveAt(5)
    // then takes out the 3, which puts 4 behind 2 and leaves 20 + 2 - 1 = 21 elements.
    a.InsertAt(0, r, 2);
    a.RemoveAt(5);
    a.FreeExtra();
    ASSERT_EQ(21, a.GetSize());
    EXPECT_EQ(19, a[1].n);
    EXPECT_EQ(2, a[4].n);
    EXPECT_EQ(4, a[5].n);
    EXPECT_EQ(19, a[20].n);
}

TEST(CollArray, IndexChecksAndEdgeCases)
{
    struct Case
    {
        const char* name;
        std::function<void(CArray<int, int>&)> op;
        bool bThrows;
        std::vector<int> expected; // contents afterwards (unchanged when it throws)
    };
    // The bounds differ by operation. Inserting may go past the end and fills the gap, while a
    // removal must lie wholly inside: RemoveAt(4, 0) passes on four elements, but RemoveAt(4)
    // would need a fifth. Inserting the array into itself at 1 must use the old contents, giving
    // 1, then 1 2 3 4, then 2 3 4.
    const Case cases[] = {
        {"insert at 0", [](CArray<int, int>& a) { a.InsertAt(0, 9); }, false, {9, 1, 2, 3, 4}},
        {"insert in the middle, count 2", [](CArray<int, int>& a) { a.InsertAt(2, 9, 2); }, false, {1, 2, 9, 9, 3, 4}},
        {"insert at the end", [](CArray<int, int>& a) { a.InsertAt(4, 9); }, false, {1, 2, 3, 4, 9}},
        {"insert past the end fills with zeros", [](CArray<int, int>& a) { a.InsertAt(6, 9, 2); }, false, {1, 2, 3, 4, 0, 0, 9, 9}},
        {"insert count 0", [](CArray<int, int>& a) { a.InsertAt(1, 9, 0); }, false, {1, 2, 3, 4}},
        {"insert at -1", [](CArray<int, int>& a) { a.InsertAt(-1, 9); }, true, {1, 2, 3, 4}},
        {"insert count -1", [](CArray<int, int>& a) { a.InsertAt(1, 9, -1); }, true, {1, 2, 3, 4}},
        {"remove first", [](CArray<int, int>& a) { a.RemoveAt(0); }, false, {2, 3, 4}},
        {"remove last", [](CArray<int, int>& a) { a.RemoveAt(3); }, false, {1, 2, 3}},
        {"remove a middle run", [](CArray<int, int>& a) { a.RemoveAt(1, 2); }, false, {1, 4}},
        {"remove everything", [](CArray<int, int>& a) { a.RemoveAt(0, 4); }, false, {}},
        {"remove count 0 at the end", [](CArray<int, int>& a) { a.RemoveAt(4, 0); }, false, {1, 2, 3, 4}},
        {"remove at size", [](CArray<int, int>& a) { a.RemoveAt(4); }, true, {1, 2, 3, 4}},
        {"remove beyond the end", [](CArray<int, int>& a) { a.RemoveAt(2, 3); }, true, {1, 2, 3, 4}},
        {"remove at -1", [](CArray<int, int>& a) { a.RemoveAt(-1); }, true, {1, 2, 3, 4}},
        {"remove count -1", [](CArray<int, int>& a) { a.RemoveAt(1, -1); }, true, {1, 2, 3, 4}},
        {"GetAt(-1)", [](CArray<int, int>& a) { (void)a.GetAt(-1); }, true, {1, 2, 3, 4}},
        {"GetAt(size)", [](CArray<int, int>& a) { (void)a.GetAt(4); }, true, {1, 2, 3, 4}},
        {"const operator[] (size)", [](CArray<int, int>& a) { (void)static_cast<const CArray<int, int>&>(a)[4]; }, true, {1, 2, 3, 4}},
        {"ElementAt(size)", [](CArray<int, int>& a) { (void)a.ElementAt(4); }, true, {1, 2, 3, 4}},
        {"SetAt(size)", [](CArray<int, int>& a) { a.SetAt(4, 9); }, true, {1, 2, 3, 4}},
        {"SetAt(last)", [](CArray<int, int>& a) { a.SetAt(3, 9); }, false, {1, 2, 3, 9}},
        {"SetAtGrow(-1)", [](CArray<int, int>& a) { a.SetAtGrow(-1, 9); }, true, {1, 2, 3, 4}},
        {"SetSize(-1)", [](CArray<int, int>& a) { a.SetSize(-1); }, true, {1, 2, 3, 4}},
        {"insert NULL array", [](CArray<int, int>& a) { a.InsertAt(0, (const CArray<int, int>*)NULL); }, true, {1, 2, 3, 4}},
        {"insert itself", [](CArray<int, int>& a) { a.InsertAt(1, &a); }, false, {1, 1, 2, 3, 4, 2, 3, 4}},
        {"append itself", [](CArray<int, int>& a) { EXPECT_EQ(4, a.Append(a)); }, false, {1, 2, 3, 4, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        CArray<int, int> a;
        for (int i = 1; i <= 4; i++)
            a.Add(i);
        EXPECT_EQ(c.bThrows, ThrowsInvalidArg([&] { c.op(a); })) << c.name;
        // Compared after a throw too: a refused call has to leave the array as it was, so the
        // arguments must be checked before anything is moved.
        EXPECT_EQ(c.expected, Contents(a)) << c.name;
    }
}

TEST(CollArray, ArgumentsReferringToOwnElementsStayValid)
{
    CProbeArray<std::wstring> a;
    a.Add(L"first element, long enough to live on the heap");
    a.Add(L"second");
    // Trims the allocation to the size, so the Add below has to move to a new block while its
    // argument refers to an element in the old one.
    a.FreeExtra();
    ASSERT_EQ(a.GetSize(), a.Allocated()); // the next Add reallocates
    a.Add(a[0]);
    EXPECT_EQ(a[0], a[2]);

    a.SetSize(3);
    a.FreeExtra();
    // The source moves from index 2 to 4 while room is made, so the new elements are compared with
    // a[4]. Reading the old place after the shift would give a wrong string.
    a.InsertAt(0, a[2], 2); // the element moves while room is made
    ASSERT_EQ(5, a.GetSize());
    EXPECT_EQ(a[4], a[0]);
    EXPECT_EQ(a[4], a[1]);
    EXPECT_EQ(L"second", a[3]);

    a.FreeExtra();
    // Index 5 is one past the five elements and the allocation is full, so this path also has to
    // keep its argument valid across a reallocation.
    a.SetAtGrow(5, a[3]);
    EXPECT_EQ(L"second", a[5]);
}

TEST(CollArray, CopyAppendAndInsertArray)
{
    CArray<int, int> a, b;
    for (int i = 1; i <= 3; i++)
        a.Add(i);
    b.Add(8);
    b.Add(9);

    // Append answers the index of the first element added, which is the old size.
    EXPECT_EQ(3, a.Append(b));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 8, 9}), Contents(a));
    a.InsertAt(1, &b);
    EXPECT_EQ((std::vector<int>{1, 8, 9, 2, 3, 8, 9}), Contents(a));
    // The size is 7, so indexes 7 and 8 become zeros and b lands at 9 and 10.
    a.InsertAt(9, &b); // past the end: a zero gap, then b
    EXPECT_EQ((std::vector<int>{1, 8, 9, 2, 3, 8, 9, 0, 0, 8, 9}), Contents(a));
    b.Copy(a);
    EXPECT_EQ(Contents(a), Contents(b));
    // Copying an empty array gives up the storage too, not just the elements.
    a.Copy(CArray<int, int>());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(NULL, a.GetData());
}

TEST(CollArray, ClassArraysAndTypedPointerArrays)
{
    CStringArray strings;
    strings.Add(L"one");
    strings.Add(CString(L"two"));
    strings.InsertAt(0, L"zero");
    EXPECT_EQ(3, strings.GetCount());
    EXPECT_EQ(CString(L"zero"), strings[0]);
    EXPECT_EQ(CString(L"two"), strings.GetAt(2));
    // Leaves index 3 unfilled, which must come back as a usable empty string.
    strings.SetAtGrow(4, L"four");
    EXPECT_TRUE(strings[3].IsEmpty());

    struct CItem
    {
        int n;
    };
    CItem i1 = {1}, i2 = {2}, i3 = {3};
    CTypedPtrArray<CPtrArray, CItem*> items;
    items.Add(&i1);
    items.Add(&i3);
    items.InsertAt(1, &i2);
    EXPECT_EQ(2, items[1]->n);
    EXPECT_EQ(3, items.GetAt(2)->n);
    // ElementAt returns a reference to the stored pointer under its typed name, so the assignment
    // changes the array itself.
    items.ElementAt(0) = &i3;
    EXPECT_EQ(&i3, items[0]);
    CTypedPtrArray<CPtrArray, CItem*> more;
    more.Copy(items);
    more.Append(items);
    // Copy brings three pointers and Append three more, so index 4 is the second element of the
    // second run, &i2.
    EXPECT_EQ(6, more.GetSize());
    EXPECT_EQ(&i2, more[4]);

    // Objects that reach CObject through a virtual base (or not as their first base) come back
    // with their own address.
    struct CVirtualItem : public virtual CObject
    {
        int n = 5;
    };
    // CItem comes first, so the CObject part lies at another address than the whole object. The
    // stored CObject pointer has to be converted back, not merely reinterpreted.
    struct CSecondBaseItem : public CItem, public CObject
    {
    };
    CVirtualItem v;
    CSecondBaseItem s;
    // C++ does not allow a static_cast down from a virtual base, so the typed array needs another
    // way back to the item.
    CTypedPtrArray<CObArray, CVirtualItem*> virtuals;
    virtuals.Add(&v);
    EXPECT_EQ(&v, virtuals.GetAt(0));
    // Reading n through the returned pointer shows that it leads to the real object.
    EXPECT_EQ(5, virtuals.GetAt(0)->n);
    typedef CTypedPtrArray<CObArray, CSecondBaseItem*> CSecondArray;
    CSecondArray seconds;
    seconds.Add(&s);
    // Covers the const operator[], which converts the pointer separately from the non-const one.
    const CSecondArray& constSeconds = seconds;
    EXPECT_EQ(&s, constSeconds[0]);

    struct Row
    {
        const CRuntimeClass* pClass;
        LPCSTR name;
        bool bSerializable;
    };
    const Row rows[] = {
        {RUNTIME_CLASS(CByteArray), "CByteArray", true},   {RUNTIME_CLASS(CWordArray), "CWordArray", true},
        {RUNTIME_CLASS(CDWordArray), "CDWordArray", true}, {RUNTIME_CLASS(CUIntArray), "CUIntArray", false},
        {RUNTIME_CLASS(CPtrArray), "CPtrArray", false},    {RUNTIME_CLASS(CObArray), "CObArray", true},
        {RUNTIME_CLASS(CStringArray), "CStringArray", true},
    };
    for (const Row& r : rows)
    {
        EXPECT_STREQ(r.name, r.pClass->m_lpszClassName);
        // A schema of 0xFFFF marks a class without serialization support, as with the arrays of
        // UINT and of plain pointers.
        EXPECT_EQ(r.bSerializable, r.pClass->m_wSchema != 0xFFFF) << r.name;
        // The lookup by name must give the very same class object, not an equal one.
        EXPECT_EQ(r.pClass, CRuntimeClass::FromName(r.name));
    }
    CDWordArray dwords;
    // DWORD and UINT have the same size and range here, yet the two arrays are separate classes to
    // the runtime type check.
    EXPECT_TRUE(dwords.IsKindOf(RUNTIME_CLASS(CDWordArray)));
    EXPECT_FALSE(dwords.IsKindOf(RUNTIME_CLASS(CUIntArray)));
}
