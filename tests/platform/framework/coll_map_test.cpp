// CMap and the classic maps: hash values, the exact iteration order (which saved files and
// tie-breaks depend on) after inserts, removals and other table sizes, lookups, value lifetime,
// and CTypedPtrMap.
//
// Expected orders are worked out by hand: bucket = hash % table size; integers and pointers hash
// to value >> 4, strings to h = h * 33 + c; the newest association of a bucket comes first.
#include <framework/Collections.h>
#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// K and V cannot be deduced from the map, so callers name all three types; V must be the type
// GetNextAssoc writes through its reference. An empty map has a NULL start position and yields an
// empty vector.
template <class M, class K, class V>
std::vector<K> KeysInOrder(const M& map)
{
    std::vector<K> keys;
    K key;
    V value;
    for (POSITION pos = map.GetStartPosition(); pos != NULL;)
    {
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    EXPECT_EQ((INT_PTR)keys.size(), map.GetCount());
    return keys;
}

std::vector<int> IntKeys(const CMap<int, int, int, int>& map)
{
    std::vector<int> keys = KeysInOrder<CMap<int, int, int, int>, int, int>(map);
    // The pair interface must walk the same order.
    std::vector<int> pairs;
    for (const CMap<int, int, int, int>::CPair* p = map.PGetFirstAssoc(); p != NULL; p = map.PGetNextAssoc(p))
        pairs.push_back(p->key);
    EXPECT_EQ(keys, pairs);
    return keys;
}

std::vector<std::wstring> StringKeys(const CMapStringToPtr& map)
{
    std::vector<std::wstring> keys;
    for (CString s : KeysInOrder<CMapStringToPtr, CString, void*>(map))
        keys.push_back(s.GetString());
    return keys;
}

// Later keys go in front of earlier ones in the same bucket, so the order of the list matters to
// the expected results. Each value is ten times its key.
void Insert(CMap<int, int, int, int>& map, std::initializer_list<int> keys)
{
    for (int k : keys)
        map[k] = k * 10;
}
} // namespace

// A key type of the program's own gets its hash through a specialisation, as with the framework.
template <>
UINT AFXAPI HashKey<const std::shared_ptr<int>&>(const std::shared_ptr<int>& key)
{
    // Keys that compare equal must hash alike. Two shared_ptr are equal when they hold the same
    // address, so hashing the address does it. The specialisation must name exactly the argument
    // type the map uses, const reference included, and stand before its first use.
    return HashKey<int*>(key.get());
}

TEST(CollMap, HashValues)
{
    EXPECT_EQ(0x12u, HashKey<int>(0x123));
    EXPECT_EQ(0u, HashKey<int>(15));
    EXPECT_EQ(1u, HashKey<WORD>(16));
    EXPECT_EQ(0xFFFFFFFFu, HashKey<int>(-16)); // sign-extended to pointer width, then shifted
    EXPECT_EQ(0x1234567u, HashKey<void*>((void*)0x12345678));
    EXPECT_EQ(0x23456789u, HashKey<void*>((void*)0x1234567890ull)); // truncated to 32 bits
    EXPECT_EQ(0x12u, HashKey<const DWORD&>(0x123));

    struct Row
    {
        LPCWSTR psz;
        UINT nHash;
    };
    // "ab" is 97 * 33 + 98 = 3299, and swapping the letters gives 3331. The Chinese character
    // enters as one UTF-16 unit, 0x4E2D = 20013. "Monday" goes beyond the range of a signed int,
    // so the hash has to be unsigned.
    const Row rows[] = {
        {L"", 0}, {L"a", 97}, {L"ab", 3299}, {L"ba", 3331}, {L"\u4e2d", 20013}, {L"Monday", 3149127784u},
    };
    for (const Row& r : rows)
    {
        // The three forms have to agree, or a map with CString keys would search the wrong bucket
        // when given a plain literal.
        EXPECT_EQ(r.nHash, HashKey<LPCWSTR>(r.psz)) << r.nHash;
        EXPECT_EQ(r.nHash, HashKey<const CString&>(CString(r.psz))) << r.nHash;
        EXPECT_EQ(r.nHash, HashKey<CString>(CString(r.psz))) << r.nHash;
    }
    EXPECT_EQ(3299u, HashKey<LPCSTR>("ab"));
    EXPECT_EQ(3299u, HashKey<const CStringA&>(CStringA("ab")));
}

TEST(CollMap, IntegerKeyOrderAfterInsertsAndRemovals)
{
    // With 17 buckets: 1 and 272 go to bucket 0, 16 and 17 to 1, 32 to 2, 48 to 3.
    struct Case
    {
        const char* name;
        std::function<void(CMap<int, int, int, int>&)> op;
        std::vector<int> expected;
    };
    // The keys arrive as 16, 32, 1, 272, 48, 17. Bucket 0 gets 1 and then 272, bucket 1 gets 16
    // and then 17, and the newer key comes first in both: 272, 1, 17, 16. Storing to an existing
    // key must not move it; only removing and adding it again does.
    const Case cases[] = {
        {"inserted", [](CMap<int, int, int, int>&) {}, {272, 1, 17, 16, 32, 48}},
        {"updating keeps the place", [](CMap<int, int, int, int>& m) { m.SetAt(1, 5); m[16] = 6; }, {272, 1, 17, 16, 32, 48}},
        {"removed from the front and the back of buckets",
         [](CMap<int, int, int, int>& m) { EXPECT_TRUE(m.RemoveKey(272)); EXPECT_TRUE(m.RemoveKey(16)); }, {1, 17, 32, 48}},
        {"a removed key comes back at the front",
         [](CMap<int, int, int, int>& m) { m.RemoveKey(1); m[1] = 0; }, {1, 272, 17, 16, 32, 48}},
        {"a missing key changes nothing", [](CMap<int, int, int, int>& m) { EXPECT_FALSE(m.RemoveKey(33)); }, {272, 1, 17, 16, 32, 48}},
        {"emptied and refilled",
         [](CMap<int, int, int, int>& m) { m.RemoveAll(); Insert(m, {48, 17, 16}); }, {16, 17, 48}},
        {"emptied key by key and refilled",
         [](CMap<int, int, int, int>& m) { for (int k : {16, 32, 1, 272, 48, 17}) m.RemoveKey(k); Insert(m, {32, 1}); }, {1, 32}},
    };
    for (const Case& c : cases)
    {
        CMap<int, int, int, int> m;
        Insert(m, {16, 32, 1, 272, 48, 17});
        c.op(m);
        EXPECT_EQ(c.expected, IntKeys(m)) << c.name;
        EXPECT_EQ(17u, m.GetHashTableSize()) << c.name;
    }
}

TEST(CollMap, OrderFollowsTheTableSize)
{
    struct Case
    {
        UINT nHashSize;
        // When FALSE, the bucket array is allocated on the first insertion instead. The order must
        // not depend on it, so size 5 appears with both.
        BOOL bAllocNow;
        std::vector<int> expected;
    };
    // Buckets (key >> 4) % size. 5: 1->0, 16,17->1, 32,272->2, 48->3. 37: 1->0, 16,17->1, 32->2, 48->3, 272->17.
    // 2: 32, 1 -> 0; 16, 272, 48, 17 -> 1. 1: all in one bucket, newest first.
    const Case cases[] = {
        {5, TRUE, {1, 17, 16, 272, 32, 48}},
        {5, FALSE, {1, 17, 16, 272, 32, 48}},
        {37, TRUE, {1, 17, 16, 32, 48, 272}},
        {2, TRUE, {1, 32, 17, 48, 272, 16}},
        {1, TRUE, {17, 48, 272, 1, 32, 16}},
    };
    for (const Case& c : cases)
    {
        CMap<int, int, int, int> m;
        m.InitHashTable(c.nHashSize, c.bAllocNow);
        EXPECT_EQ(c.nHashSize, m.GetHashTableSize());
        Insert(m, {16, 32, 1, 272, 48, 17});
        EXPECT_EQ(c.expected, IntKeys(m)) << c.nHashSize;
        m.RemoveAll();
        EXPECT_EQ(c.nHashSize, m.GetHashTableSize()) << "RemoveAll keeps the table size";
    }

    // A table resized while it holds associations rehashes them, walking the old order.
    CMap<int, int, int, int> m;
    Insert(m, {16, 32, 1, 272, 48, 17}); // old order 272, 1, 17, 16, 32, 48
    // Each association is put at the front of its new bucket, so keys that meet there come out
    // reversed. 272 is moved before 32 and both land in bucket 2, giving 32, 272; likewise 17 and
    // 16 become 16, 17. A table that had size 5 from the start has them the other way round.
    m.InitHashTable(5);
    EXPECT_EQ((std::vector<int>{1, 16, 17, 32, 272, 48}), IntKeys(m));
    int value = 0;
    EXPECT_TRUE(m.Lookup(272, value));
    EXPECT_EQ(2720, value);
}

TEST(CollMap, StringAndPointerMapsKeepTheSameOrder)
{
    // 17 buckets: "" 0, "ab" 1, "\u4e2d" 4, "q" 11, "a" and "r" and "\u00e9" 12, "b" 13, "ba" 16.
    CMapStringToPtr strings;
    for (LPCWSTR psz : {L"b", L"a", L"ba", L"q", L"r", L"", L"ab", L"\u00e9", L"\u4e2d"})
        strings[psz] = (void*)psz;
    EXPECT_EQ((std::vector<std::wstring>{L"", L"ab", L"\u4e2d", L"q", L"\u00e9", L"r", L"a", L"b", L"ba"}),
              StringKeys(strings));
    strings.RemoveKey(L"r");
    strings.RemoveKey(L"ab");
    EXPECT_EQ((std::vector<std::wstring>{L"", L"\u4e2d", L"q", L"\u00e9", L"a", L"b", L"ba"}), StringKeys(strings));

    // The template with CString keys hashes and orders exactly like the class.
    CMap<CString, const CString&, int, int> templ;
    for (LPCWSTR psz : {L"b", L"a", L"ba", L"q", L"r", L"", L"ab", L"\u00e9", L"\u4e2d"})
        templ[CString(psz)] = 1;
    std::vector<std::wstring> keys;
    for (CString s : KeysInOrder<decltype(templ), CString, int>(templ))
        keys.push_back(s.GetString());
    EXPECT_EQ((std::vector<std::wstring>{L"", L"ab", L"\u4e2d", L"q", L"\u00e9", L"r", L"a", L"b", L"ba"}), keys);

    // Pointers: 0x10 and 0x1110 share bucket 1 (0x111 % 17 = 1), 0x20 is in 2, 0x5 in 0.
    CMapPtrToPtr ptrs;
    for (UINT_PTR n : {0x10, 0x20, 0x1110, 0x5})
        ptrs[(void*)n] = (void*)(n + 1);
    std::vector<void*> expected = {(void*)0x5, (void*)0x1110, (void*)0x10, (void*)0x20};
    EXPECT_EQ(expected, (KeysInOrder<CMapPtrToPtr, void*, void*>(ptrs)));
    void* pValue = NULL;
    EXPECT_TRUE(ptrs.Lookup((void*)0x1110, pValue));
    EXPECT_EQ((void*)0x1111, pValue);
    // 0x1111 also hashes to 0x111, so it reaches the chain that holds 0x1110; only the comparison
    // of the full key rejects it.
    EXPECT_FALSE(ptrs.Lookup((void*)0x1111, pValue));

    CMapWordToPtr words;
    for (WORD w : {0x10, 0x20, 0x1110, 0x5})
        words[w] = NULL;
    std::vector<WORD> wordKeys = {0x5, 0x1110, 0x10, 0x20};
    EXPECT_EQ(wordKeys, (KeysInOrder<CMapWordToPtr, WORD, void*>(words)));
}

TEST(CollMap, RemovingTheCurrentAssociationWhileIterating)
{
    // GetNextAssoc has already moved on, so the association just returned may go.
    CMap<int, int, int, int> m;
    // The keys are the multiples of 3 from 0 to 198, 67 in all. The 34 even ones are removed on
    // the way and the 33 odd ones stay, yet all 67 must be visited.
    for (int k = 0; k < 200; k += 3) // several keys per bucket
        m[k] = k;
    std::vector<int> visited;
    int key, value;
    for (POSITION pos = m.GetStartPosition(); pos != NULL;)
    {
        m.GetNextAssoc(pos, key, value);
        visited.push_back(key);
        if (key % 2 == 0)
            m.RemoveKey(key);
    }
    EXPECT_EQ(67u, visited.size());
    EXPECT_EQ(33, m.GetCount());
    // PLookup only searches; operator[] would insert the missing keys and hide the removals.
    for (int k = 0; k < 200; k += 3)
        EXPECT_EQ(k % 2 != 0, m.PLookup(k) != NULL) << k;
}

TEST(CollMap, LookupsAndInsertion)
{
    CMapStringToPtr m;
    int a = 0, b = 0;
    // p starts with a real address so that a failed lookup that wrote NULL would be noticed.
    void* p = &a;
    EXPECT_FALSE(m.Lookup(L"x", p));
    EXPECT_EQ(&a, p) << "a failed lookup leaves the value alone";
    EXPECT_EQ(NULL, m.GetStartPosition());

    EXPECT_EQ(nullptr, m[L"x"]) << "operator[] inserts a zero value";
    EXPECT_EQ(1, m.GetCount());
    m.SetAt(L"x", &a);
    m.SetAt(L"X", &b); // keys are case-sensitive
    EXPECT_TRUE(m.Lookup(L"x", p));
    EXPECT_EQ(&a, p);
    EXPECT_TRUE(m.Lookup(CString(L"X"), p));
    EXPECT_EQ(&b, p);
    EXPECT_EQ(2, m.GetSize());

    LPCTSTR pszStored = NULL;
    // An array has an address of its own, whereas equal literals may share one. pszStored will
    // point at the key inside the map, so it is usable only while that key stays there.
    WCHAR szKey[] = L"x";
    EXPECT_TRUE(m.LookupKey(szKey, pszStored));
    EXPECT_NE((LPCTSTR)szKey, pszStored) << "the map keeps its own copy of the key";
    EXPECT_STREQ(L"x", pszStored);
    EXPECT_FALSE(m.LookupKey(L"y", pszStored));
    EXPECT_EQ(m.HashKey(L"ab"), 3299u);

    CMapStringToString names;
    names[L"one"] = L"eins";
    names.SetAt(L"two", L"zwei");
    CString value;
    EXPECT_TRUE(names.Lookup(L"two", value));
    EXPECT_EQ(CString(L"zwei"), value);
    CMapStringToString::CPair* pPair = names.PLookup(L"one");
    ASSERT_NE(nullptr, pPair);
    EXPECT_EQ(CString(L"one"), pPair->key);
    // pPair points at the association inside the map, so writing to its value changes what the map
    // returns.
    pPair->value = L"un";
    EXPECT_EQ(CString(L"un"), names[L"one"]);
    EXPECT_EQ(nullptr, names.PLookup(L"three"));

    CMapPtrToWord counts;
    // The first access inserts the counter as 0, so two increments give 2.
    counts[&a]++;
    counts[&a]++;
    WORD w = 0;
    EXPECT_TRUE(counts.Lookup(&a, w));
    EXPECT_EQ(2, w);

    CMap<int, int, int, int> empty;
    // GetStartPosition returns NULL for an empty map, so the marker is passed by hand to start a
    // walk anyway. There is no first association to return, and the call must throw.
    POSITION pos = BEFORE_START_POSITION;
    int k, v;
    bool bThrew = false;
    try
    {
        empty.GetNextAssoc(pos, k, v);
    }
    catch (CInvalidArgException* e)
    {
        e->Delete();
        bThrew = true;
    }
    EXPECT_TRUE(bThrew) << "walking an empty map";
}

TEST(CollMap, KeysAndValuesLiveExactlyAsLongAsTheirAssociations)
{
    auto key = std::make_shared<int>(0);
    auto value = std::make_shared<int>(0);
    {
        CMap<int, int, std::shared_ptr<int>, const std::shared_ptr<int>&> m(3); // small blocks
        for (int i = 0; i < 10; i++)
            m[i] = value;
        // Ten copies in the map and value itself make 11. Removing key 4 and overwriting key 5
        // with null each release one, leaving 9.
        EXPECT_EQ(11, value.use_count());
        m.RemoveKey(4);
        m.SetAt(5, nullptr);
        EXPECT_EQ(9, value.use_count());
        EXPECT_EQ(nullptr, m[42]) << "a reused association starts with an empty value";
        m.RemoveAll();
        EXPECT_EQ(1, value.use_count());
        m[1] = value;

        CMap<std::shared_ptr<int>, const std::shared_ptr<int>&, int, int> byPtr;
        byPtr[key] = 1;
        // The second assignment finds the existing key by hash and equality, so the map holds one
        // copy of key, not two.
        byPtr[key] = 2;
        EXPECT_EQ(2, key.use_count());
        EXPECT_EQ(1, byPtr.GetCount());
        byPtr.RemoveKey(key);
        EXPECT_EQ(1, key.use_count());
        // Left in place, like m[1] above, so that the destructors of both maps have something to
        // release for the checks after the block.
        byPtr[key] = 3;
    }
    EXPECT_EQ(1, value.use_count());
    EXPECT_EQ(1, key.use_count());
}

// A value type for the typed maps. It derives from CObject because CMapWordToOb, one of the base
// maps used below, stores CObject pointers.
class CCollMapItem : public CObject
{
    DECLARE_DYNAMIC(CCollMapItem)
public:
    int n = 0;
};
IMPLEMENT_DYNAMIC(CCollMapItem, CObject)

TEST(CollMap, TypedPointerMaps)
{
    CCollMapItem one, two;
    one.n = 1;
    two.n = 2;

    CTypedPtrMap<CMapStringToPtr, CString, CCollMapItem*> byName;
    byName.SetAt(L"one", &one);
    byName[L"two"] = &two;
    CCollMapItem* pItem = NULL;
    EXPECT_TRUE(byName.Lookup(L"two", pItem));
    EXPECT_EQ(2, pItem->n);
    // The weights tie each key to its value: 1 * 10 + 2 * 100 = 210, while swapped values would
    // give 120. The sum does not depend on the order of the walk.
    int sum = 0;
    CString key;
    for (POSITION pos = byName.GetStartPosition(); pos != NULL;)
    {
        byName.GetNextAssoc(pos, key, pItem);
        sum += pItem->n * (key == L"one" ? 10 : 100);
    }
    EXPECT_EQ(210, sum);
    EXPECT_TRUE(byName.RemoveKey(L"one"));
    EXPECT_FALSE(byName.Lookup(L"one", pItem));

    CTypedPtrMap<CMapPtrToPtr, HWND, CCollMapItem*> byWindow;
    byWindow[(HWND)0x100] = &one;
    byWindow.SetAt((HWND)0x200, &two);
    HWND hWnd = NULL;
    POSITION pos = byWindow.GetStartPosition();
    byWindow.GetNextAssoc(pos, hWnd, pItem); // buckets 16 then 32 % 17 = 15: 0x200 comes first
    EXPECT_EQ((HWND)0x200, hWnd);
    EXPECT_EQ(&two, pItem);

    CTypedPtrMap<CMapWordToOb, WORD, CCollMapItem*> byId;
    byId[7] = &one;
    EXPECT_TRUE(byId.Lookup(7, pItem));
    EXPECT_EQ(&one, pItem);

    struct Row
    {
        const CRuntimeClass* pClass;
        LPCSTR name;
        // False for the maps that hold raw pointers; these carry the schema 0xFFFF.
        bool bSerializable;
    };
    const Row rows[] = {
        {RUNTIME_CLASS(CMapWordToPtr), "CMapWordToPtr", false},   {RUNTIME_CLASS(CMapPtrToWord), "CMapPtrToWord", false},
        {RUNTIME_CLASS(CMapPtrToPtr), "CMapPtrToPtr", false},     {RUNTIME_CLASS(CMapWordToOb), "CMapWordToOb", true},
        {RUNTIME_CLASS(CMapStringToPtr), "CMapStringToPtr", false}, {RUNTIME_CLASS(CMapStringToOb), "CMapStringToOb", true},
        {RUNTIME_CLASS(CMapStringToString), "CMapStringToString", true},
    };
    for (const Row& r : rows)
    {
        EXPECT_STREQ(r.name, r.pClass->m_lpszClassName);
        EXPECT_EQ(r.bSerializable, r.pClass->m_wSchema != 0xFFFF) << r.name;
    }
}
