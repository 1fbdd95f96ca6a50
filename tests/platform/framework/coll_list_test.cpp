// CList: navigation, insertion at every kind of position, removal while iterating, searching,
// element lifetime through the node blocks; CPtrList/CObList/CStringList and CTypedPtrList.
#include <framework/Collections.h>
#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Runs the callable and returns true only when it throws CInvalidArgException by pointer. A normal
// return gives false, and an exception of another type passes through to the caller.
bool ThrowsInvalidArg(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (CInvalidArgException* e)
    {
        // The exception arrives as a pointer, so the handler that ends it must also release it.
        e->Delete();
        return true;
    }
    return false;
}

// The list read head to tail and tail to head; both must agree.
std::vector<int> Forward(const CList<int, int>& l)
{
    std::vector<int> v;
    for (POSITION pos = l.GetHeadPosition(); pos != NULL;)
        v.push_back(l.GetNext(pos));
    std::vector<int> back;
    // Each element goes in at the front, which turns the backward walk into head-to-tail order
    // again, so the two vectors compare directly.
    for (POSITION pos = l.GetTailPosition(); pos != NULL;)
        back.insert(back.begin(), l.GetPrev(pos));
    EXPECT_EQ(v, back) << "links disagree";
    EXPECT_EQ((INT_PTR)v.size(), l.GetCount());
    return v;
}

void Fill(CList<int, int>& l, std::initializer_list<int> values)
{
    for (int n : values)
        l.AddTail(n);
}
} // namespace

TEST(CollList, InsertAtEveryKindOfPosition)
{
    struct Case
    {
        const char* name;
        std::function<void(CList<int, int>&)> op;
        // Must not be empty: front() and back() are called on it below.
        std::vector<int> expected;
    };
    // Every case starts from {1, 2, 3}, where FindIndex(1) is the node holding 2: InsertBefore
    // there gives {1, 9, 2, 3}, InsertAfter {1, 2, 9, 3}. The "itself" cases need the walk over
    // the source to stop after the original three elements; following the nodes as they are added
    // could never end.
    const Case cases[] = {
        {"AddHead", [](CList<int, int>& l) { l.AddHead(0); }, {0, 1, 2, 3}},
        {"AddTail", [](CList<int, int>& l) { l.AddTail(4); }, {1, 2, 3, 4}},
        {"InsertBefore head", [](CList<int, int>& l) { l.InsertBefore(l.GetHeadPosition(), 0); }, {0, 1, 2, 3}},
        {"InsertBefore middle", [](CList<int, int>& l) { l.InsertBefore(l.FindIndex(1), 9); }, {1, 9, 2, 3}},
        {"InsertBefore NULL adds at the head", [](CList<int, int>& l) { l.InsertBefore(NULL, 9); }, {9, 1, 2, 3}},
        {"InsertAfter tail", [](CList<int, int>& l) { l.InsertAfter(l.GetTailPosition(), 4); }, {1, 2, 3, 4}},
        {"InsertAfter middle", [](CList<int, int>& l) { l.InsertAfter(l.FindIndex(1), 9); }, {1, 2, 9, 3}},
        {"InsertAfter NULL adds at the tail", [](CList<int, int>& l) { l.InsertAfter(NULL, 9); }, {1, 2, 3, 9}},
        {"AddHead list keeps its order", [](CList<int, int>& l) { CList<int, int> o; Fill(o, {7, 8}); l.AddHead(&o); }, {7, 8, 1, 2, 3}},
        {"AddTail list keeps its order", [](CList<int, int>& l) { CList<int, int> o; Fill(o, {7, 8}); l.AddTail(&o); }, {1, 2, 3, 7, 8}},
        {"AddHead itself", [](CList<int, int>& l) { l.AddHead(&l); }, {1, 2, 3, 1, 2, 3}},
        {"AddTail itself", [](CList<int, int>& l) { l.AddTail(&l); }, {1, 2, 3, 1, 2, 3}},
        {"SetAt", [](CList<int, int>& l) { l.SetAt(l.GetTailPosition(), 9); }, {1, 2, 9}},
        {"GetAt is writable", [](CList<int, int>& l) { l.GetAt(l.GetHeadPosition()) = 9; }, {9, 2, 3}},
        {"RemoveAt head", [](CList<int, int>& l) { l.RemoveAt(l.GetHeadPosition()); }, {2, 3}},
        {"RemoveAt middle", [](CList<int, int>& l) { l.RemoveAt(l.FindIndex(1)); }, {1, 3}},
        {"RemoveAt tail", [](CList<int, int>& l) { l.RemoveAt(l.GetTailPosition()); }, {1, 2}},
        {"RemoveHead", [](CList<int, int>& l) { EXPECT_EQ(1, l.RemoveHead()); }, {2, 3}},
        {"RemoveTail", [](CList<int, int>& l) { EXPECT_EQ(3, l.RemoveTail()); }, {1, 2}},
    };
    for (const Case& c : cases)
    {
        CList<int, int> l;
        Fill(l, {1, 2, 3});
        c.op(l);
        EXPECT_EQ(c.expected, Forward(l)) << c.name;
        EXPECT_EQ(c.expected.front(), l.GetHead()) << c.name;
        EXPECT_EQ(c.expected.back(), l.GetTail()) << c.name;
    }
}

TEST(CollList, RemovingDuringIterationAndEmptyingCompletely)
{
    CList<int, int> l;
    for (int i = 0; i < 25; i++) // several node blocks
        l.AddTail(i);
    // The usual pattern: keep the position of the current element, advance, then remove it.
    for (POSITION pos = l.GetHeadPosition(); pos != NULL;)
    {
        POSITION posCur = pos;
        if (l.GetNext(pos) % 3 != 0)
            l.RemoveAt(posCur);
    }
    EXPECT_EQ((std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21, 24}), Forward(l));

    // Emptying the list one element at a time, from both ends, leaves a usable empty list.
    while (l.GetCount() > 1)
    {
        // Nine elements remain at first. Four rounds take one from each end and leave only 12,
        // which is head and tail at once; the loop condition keeps RemoveTail from running on a
        // list that RemoveHead has just emptied.
        l.RemoveHead();
        l.RemoveTail();
    }
    l.RemoveHead();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(NULL, l.GetHeadPosition());
    EXPECT_EQ(NULL, l.GetTailPosition());
    l.AddTail(5);
    l.AddHead(4);
    EXPECT_EQ((std::vector<int>{4, 5}), Forward(l));
}

TEST(CollList, FindAndFindIndex)
{
    CList<int, int> l;
    Fill(l, {4, 7, 4, 9});
    POSITION first = l.Find(4);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, l.GetHeadPosition());
    // The search starts after the given position. In {4, 7, 4, 9} the second 4 is therefore at
    // index 2, and searching on from there for 4 sees only the 9 and returns NULL.
    POSITION second = l.Find(4, first);
    EXPECT_EQ(l.FindIndex(2), second);
    EXPECT_EQ(NULL, l.Find(4, second));
    EXPECT_EQ(NULL, l.Find(5));
    EXPECT_EQ(l.GetTailPosition(), l.Find(9, second));

    EXPECT_EQ(l.GetHeadPosition(), l.FindIndex(0));
    EXPECT_EQ(l.GetTailPosition(), l.FindIndex(3));
    EXPECT_EQ(NULL, l.FindIndex(4));
    EXPECT_EQ(NULL, l.FindIndex(-1));

    CStringList strings;
    strings.AddTail(L"alpha");
    strings.AddTail(CString(L"beta"));
    EXPECT_EQ(strings.GetTailPosition(), strings.Find(L"beta"));
    EXPECT_EQ(NULL, strings.Find(L"Beta"));
}

TEST(CollList, MisuseThrowsInvalidArgument)
{
    CList<int, int> l;
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.RemoveHead(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.RemoveTail(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { (void)l.GetHead(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { (void)l.GetTail(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { POSITION pos = NULL; l.GetNext(pos); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.RemoveAt(NULL); }));
    // The cast selects the overload that takes a list; a plain NULL could be taken as the int
    // element 0.
    EXPECT_TRUE(ThrowsInvalidArg([&] { l.AddTail((CList<int, int>*)NULL); }));
    EXPECT_TRUE(l.IsEmpty());
}

TEST(CollList, ElementsLiveExactlyAsLongAsTheirNodes)
{
    auto p = std::make_shared<int>(1);
    {
        // With a block size of 4, the ten elements need three node blocks. use_count tells how
        // many copies exist: p itself plus one for each node that holds it.
        CList<std::shared_ptr<int>> l(4);
        for (int i = 0; i < 10; i++)
            l.AddTail(p);
        EXPECT_EQ(11, p.use_count());
        l.RemoveAt(l.FindIndex(5));
        l.RemoveHead(); // the returned copy is gone by the next statement
        EXPECT_EQ(9, p.use_count());
        // Overwriting releases the old copy while the node stays: eight nodes remain, seven of
        // them holding p, and p itself makes eight.
        l.SetAt(l.GetHeadPosition(), nullptr);
        EXPECT_EQ(8, p.use_count());

        // A freed node is reused and starts out empty, not with what it held before.
        POSITION pos = l.GetTailPosition();
        l.RemoveAt(pos);
        POSITION posNew = l.InsertBefore(l.GetHeadPosition(), std::shared_ptr<int>());
        // The node freed last is handed out first, so the new head has the old tail's address. pos
        // is only compared here; its element is gone.
        EXPECT_EQ(pos, posNew);
        EXPECT_EQ(nullptr, l.GetHead());
        EXPECT_EQ(7, p.use_count());

        l.RemoveAll();
        EXPECT_EQ(1, p.use_count());
        l.AddTail(p);
        EXPECT_EQ(2, p.use_count());
    }
    EXPECT_EQ(1, p.use_count());
}

TEST(CollList, ClassListsAndTypedPointerLists)
{
    struct CItem
    {
        int n;
    };
    CItem a = {1}, b = {2}, c = {3};
    CTypedPtrList<CPtrList, CItem*> items;
    items.AddTail(&b);
    items.AddHead(&a);
    items.InsertAfter(items.GetTailPosition(), &c);
    EXPECT_EQ(3, items.GetCount());
    EXPECT_EQ(1, items.GetHead()->n);
    EXPECT_EQ(3, items.GetTail()->n);
    // Each step appends a digit, so the number records the order of the walk: 1, 2, 3 gives 123.
    // It is not reset, and the backward walk extends it to 123321.
    int sum = 0;
    for (POSITION pos = items.GetHeadPosition(); pos != NULL;)
        sum = sum * 10 + items.GetNext(pos)->n;
    EXPECT_EQ(123, sum);
    for (POSITION pos = items.GetTailPosition(); pos != NULL;)
        sum = sum * 10 + items.GetPrev(pos)->n;
    EXPECT_EQ(123321, sum);
    EXPECT_EQ(&c, items.RemoveTail());
    items.GetHead() = &c;
    EXPECT_EQ(&c, items.GetAt(items.GetHeadPosition()));

    CTypedPtrList<CPtrList, CItem*> more;
    // items is now c, b. Adding it at the tail and then at the head copies its pointers twice,
    // giving c, b, c, b with b at index 1. The objects themselves are not copied.
    more.AddTail(&items);
    more.AddHead(&items);
    EXPECT_EQ(4, more.GetCount());
    EXPECT_EQ(&b, more.GetAt(more.FindIndex(1)));

    EXPECT_STREQ("CPtrList", RUNTIME_CLASS(CPtrList)->m_lpszClassName);
    EXPECT_STREQ("CObList", RUNTIME_CLASS(CObList)->m_lpszClassName);
    EXPECT_STREQ("CStringList", RUNTIME_CLASS(CStringList)->m_lpszClassName);
    // The schema 0xFFFF marks a class that does not support serialization. CPtrList has it because
    // raw addresses mean nothing when read back; the object and string lists have another schema.
    EXPECT_EQ(0xFFFFu, RUNTIME_CLASS(CPtrList)->m_wSchema);
    EXPECT_NE(0xFFFFu, RUNTIME_CLASS(CObList)->m_wSchema);
    EXPECT_NE(0xFFFFu, RUNTIME_CLASS(CStringList)->m_wSchema);
}
