// Archive form of the collections: the exact bytes (count, then raw scalars, strings in the
// archive's wide form, map entries in iteration order), round trips through a memory file,
// object collections with shared and null references, and truncated data.
#include <framework/Collections.h>
#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include "archive_bytes.h"

#include <functional>
#include <memory>
#include <vector>

typedef std::vector<BYTE> Bytes;

class CCollSerialItem : public CObject
{
    DECLARE_SERIAL(CCollSerialItem)
public:
    // The default argument makes this the default constructor too, which the archive needs to
    // create an object before it calls Serialize on it.
    CCollSerialItem(int n = 0) : m_n(n) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_n;
        else
            ar >> m_n;
    }
    int m_n;
};
IMPLEMENT_SERIAL(CCollSerialItem, CObject, 1)

namespace
{
Bytes Store(CObject& ob)
{
    // Serialize is called directly instead of writing the object with <<, so no class information
    // comes first and the bytes start with the collection's count.
    return dm_test::Store([&](CArchive& ar) { ob.Serialize(ar); });
}

void Load(CObject& ob, const Bytes& bytes)
{
    // Exceptions raised while reading pass through to the caller; the tests with damaged data rely
    // on that.
    dm_test::Load(bytes, [&](CArchive& ar) {
        ob.Serialize(ar);
        ar.Close();
    });
}

// The archive form of a string as the archive writes it: wide marker, one length byte, UTF-16.
Bytes Str(const wchar_t* psz)
{
    // The length counts UTF-16 units, not bytes, and the one-byte form holds only for strings
    // shorter than 255 units. An empty string still takes four bytes: FF FE FF 00.
    Bytes b = {0xFF, 0xFE, 0xFF, (BYTE)wcslen(psz)};
    for (; *psz; psz++)
    {
        b.push_back((BYTE)(*psz & 0xFF));
        b.push_back((BYTE)(*psz >> 8));
    }
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& b : parts)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}
} // namespace

TEST(CollSerialize, BytesAndRoundTrips)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CObject>(bool bFill)> make; // filled, or empty to load into
        Bytes expected;
    };
    const Case cases[] = {
        {"CStringArray",
         [](bool bFill) {
             auto p = std::make_unique<CStringArray>();
             if (bFill)
             {
                 p->Add(L"ab");
                 p->Add(L"");
                 p->Add(L"\u00e9\u4e2d");
             }
             else
                 p->Add(L"replaced by the load");
             return std::unique_ptr<CObject>(std::move(p));
         },
         Cat({{0x03, 0x00}, Str(L"ab"), Str(L""), Str(L"\u00e9\u4e2d")})},
        {"CDWordArray",
         [](bool bFill) {
             auto p = std::make_unique<CDWordArray>();
             if (bFill)
             {
                 p->Add(1);
                 // Four different bytes show the byte order: they are stored as 04 03 02 01.
                 p->Add(0x01020304);
             }
             return std::unique_ptr<CObject>(std::move(p));
         },
         {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01}},
        {"empty CDWordArray", [](bool) { return std::unique_ptr<CObject>(new CDWordArray); }, {0x00, 0x00}},
        {"CWordArray",
         [](bool bFill) {
             auto p = std::make_unique<CWordArray>();
             if (bFill)
                 p->Add(0x1234);
             return std::unique_ptr<CObject>(std::move(p));
         },
         {0x01, 0x00, 0x34, 0x12}},
        {"CByteArray",
         [](bool bFill) {
             auto p = std::make_unique<CByteArray>();
             if (bFill)
                 for (BYTE b : {0xAB, 0x00, 0x7F})
                     p->Add(b);
             return std::unique_ptr<CObject>(std::move(p));
         },
         {0x03, 0x00, 0xAB, 0x00, 0x7F}},
        {"CArray of int, raw",
         [](bool bFill) {
             // An int goes out as its four memory bytes, so -2 becomes FE FF FF FF.
             auto p = std::make_unique<CArray<int, int>>();
             if (bFill)
                 p->Add(-2);
             return std::unique_ptr<CObject>(std::move(p));
         },
         {0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"CList of short",
         [](bool bFill) {
             auto p = std::make_unique<CList<short, short>>();
             if (bFill)
             {
                 p->AddTail(1);
                 p->AddHead(2);
             }
             return std::unique_ptr<CObject>(std::move(p));
         },
         {0x02, 0x00, 0x02, 0x00, 0x01, 0x00}},
        {"CStringList",
         [](bool bFill) {
             auto p = std::make_unique<CStringList>();
             if (bFill)
             {
                 p->AddTail(L"a");
                 p->AddTail(L"bc");
             }
             return std::unique_ptr<CObject>(std::move(p));
         },
         Cat({{0x02, 0x00}, Str(L"a"), Str(L"bc")})},
        {"CMap in iteration order",
         [](bool bFill) {
             // An entry is a four-byte int key followed by a two-byte WORD value, so two entries
             // and the count take 2 + 2 * 6 = 14 bytes.
             auto p = std::make_unique<CMap<int, int, WORD, WORD>>();
             if (bFill)
             {
                 (*p)[16] = 1; // bucket 1
                 (*p)[1] = 2;  // bucket 0: written first
             }
             return std::unique_ptr<CObject>(std::move(p));
         },
         {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00}},
        {"CMapStringToString",
         [](bool bFill) {
             auto p = std::make_unique<CMapStringToString>();
             if (bFill)
             {
                 (*p)[L"b"] = L"x"; // bucket 13
                 (*p)[L"a"] = L"";  // bucket 12: written first
             }
             return std::unique_ptr<CObject>(std::move(p));
         },
         Cat({{0x02, 0x00}, Str(L"a"), Str(L""), Str(L"b"), Str(L"x")})},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CObject> pOriginal = c.make(true);
        Bytes bytes = Store(*pOriginal);
        EXPECT_EQ(c.expected, bytes) << c.name;

        // The string array is built with an element already in it, so this also proves that
        // loading replaces the contents instead of appending.
        std::unique_ptr<CObject> pLoaded = c.make(false);
        Load(*pLoaded, bytes);
        // Both map cases put their two keys in different buckets, so the iteration order is the
        // same whatever order loading inserts them in.
        EXPECT_EQ(bytes, Store(*pLoaded)) << c.name << ": stored again after loading";
    }

    // Loaded values, not just bytes.
    CStringArray strings;
    Load(strings, Cat({{0x02, 0x00}, Str(L"\u4e2d"), Str(L"z")}));
    ASSERT_EQ(2, strings.GetSize());
    EXPECT_EQ(CString(L"\u4e2d"), strings[0]);
    EXPECT_EQ(CString(L"z"), strings[1]);
    CMapStringToString map;
    Load(map, Cat({{0x01, 0x00}, Str(L"k"), Str(L"v")}));
    CString value;
    EXPECT_TRUE(map.Lookup(L"k", value));
    EXPECT_EQ(CString(L"v"), value);
}

TEST(CollSerialize, LongArraysUseTheLongCount)
{
    CByteArray bytes;
    // 70000 does not fit a 16-bit count. The archive writes the marker FF FF and then a 32-bit
    // count: 70000 = 0x00011170, stored as 70 11 01 00. That makes six bytes before the data.
    bytes.SetSize(70000);
    // Multiplying by 7 runs through all 256 byte values before repeating, so data shifted by fewer
    // than 256 bytes would not match.
    for (INT_PTR i = 0; i < bytes.GetSize(); i++)
        bytes[i] = (BYTE)(i * 7);
    Bytes stored = Store(bytes);
    ASSERT_EQ(6u + 70000u, stored.size());
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}), Bytes(stored.begin(), stored.begin() + 6));

    CByteArray loaded;
    Load(loaded, stored);
    ASSERT_EQ(70000, loaded.GetSize());
    EXPECT_EQ(0, memcmp(bytes.GetData(), loaded.GetData(), 70000));
}

TEST(CollSerialize, ObjectCollectionsKeepSharedAndNullReferences)
{
    CCollSerialItem a(1), b(2);

    CObArray array;
    array.Add(&a);
    array.Add(&b);
    array.Add(&a);
    array.Add(NULL);
    CObArray loadedArray;
    // Loading creates new objects on the heap, and the array holds only pointers, so the test must
    // delete what it loaded. a and b live on the stack and are not affected.
    Load(loadedArray, Store(array));
    ASSERT_EQ(4, loadedArray.GetSize());
    CCollSerialItem* p0 = dynamic_cast<CCollSerialItem*>(loadedArray[0]);
    CCollSerialItem* p1 = dynamic_cast<CCollSerialItem*>(loadedArray[1]);
    ASSERT_NE(nullptr, p0);
    ASSERT_NE(nullptr, p1);
    EXPECT_EQ(1, p0->m_n);
    EXPECT_EQ(2, p1->m_n);
    EXPECT_EQ(loadedArray[0], loadedArray[2]) << "one object written twice is read back once";
    EXPECT_EQ(nullptr, loadedArray[3]);
    // Elements 0 and 2 are the same object, so it is deleted once; the list below likewise has one
    // object behind two nodes.
    delete p0;
    delete p1;

    CObList list;
    list.AddTail(&b);
    list.AddTail(&b);
    CObList loadedList;
    Load(loadedList, Store(list));
    ASSERT_EQ(2, loadedList.GetCount());
    EXPECT_EQ(loadedList.GetHead(), loadedList.GetTail());
    EXPECT_EQ(2, static_cast<CCollSerialItem*>(loadedList.GetHead())->m_n);
    delete loadedList.GetHead();

    CTypedPtrMap<CMapStringToOb, CString, CCollSerialItem*> byName;
    byName[L"a"] = &a;
    byName[L"b"] = &b;
    CTypedPtrMap<CMapStringToOb, CString, CCollSerialItem*> loadedByName;
    Load(loadedByName, Store(byName));
    CCollSerialItem* pItem = NULL;
    ASSERT_TRUE(loadedByName.Lookup(L"b", pItem));
    EXPECT_EQ(2, pItem->m_n);
    // The map still holds the address after this, but it does not own its objects, and that key is
    // not looked up again.
    delete pItem;
    ASSERT_TRUE(loadedByName.Lookup(L"a", pItem));
    EXPECT_EQ(1, pItem->m_n);
    delete pItem;

    CMapWordToOb byId;
    byId[300] = &a;
    Bytes stored = Store(byId);
    // Only the first four bytes are compared, since the data of the object follows. 300 is 0x012C,
    // stored as 2C 01.
    EXPECT_EQ((Bytes{0x01, 0x00, 0x2C, 0x01}), Bytes(stored.begin(), stored.begin() + 4)) << "count, then the WORD key";
    CMapWordToOb loadedById;
    Load(loadedById, stored);
    CObject* pOb = NULL;
    ASSERT_TRUE(loadedById.Lookup(300, pOb));
    // The reference form of dynamic_cast throws on a wrong type, so there is no null result to
    // check.
    EXPECT_EQ(1, dynamic_cast<CCollSerialItem&>(*pOb).m_n);
    delete pOb;
}

TEST(CollSerialize, TruncatedDataThrowsEndOfFile)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CObject>()> make;
        Bytes bytes;
    };
    // The first case promises two DWORDs, eight bytes, and delivers five. The count in the second
    // is one byte of two. The last two stop after a complete string, with the next one still due.
    const Case cases[] = {
        {"raw elements cut short", [] { return std::unique_ptr<CObject>(new CDWordArray); }, {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04}},
        {"count cut short", [] { return std::unique_ptr<CObject>(new CWordArray); }, {0x02}},
        {"strings missing", [] { return std::unique_ptr<CObject>(new CStringArray); }, Cat({{0x02, 0x00}, Str(L"a")})},
        {"map value missing", [] { return std::unique_ptr<CObject>(new CMapStringToString); }, Cat({{0x01, 0x00}, Str(L"k")})},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CObject> p = c.make();
        // Stays at -1 when nothing is thrown, which cannot match endOfFile. The handler copies the
        // cause before Delete releases the exception.
        int nCause = -1;
        try
        {
            Load(*p, c.bytes);
        }
        catch (CArchiveException* e)
        {
            nCause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(CArchiveException::endOfFile, nCause) << c.name;
    }
}

namespace
{
// An element far larger than its count's bytes: a believed count would reserve gigabytes.
struct CBigElement
{
    // 0x7FFFFFFF elements of 65536 bytes would come to about 128 TiB, so memory must not be
    // reserved from the count alone.
    BYTE data[65536];
};
} // namespace

TEST(CollSerialize, DamagedDataLeavesTheCollectionAsItWas)
{
    // A count of 0x7FFFFFFF elements in 7 bytes of data.
    const Bytes hugeCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x01};
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CObject>()> make;   // a filled collection
        Bytes bytes;
    };
    // Several inputs are valid up to some point, which is where a half-done load would show. In
    // the string cases "a" is read in full before the second string is missing; the map reads "a"
    // with "b" and then the key "c" without its value; the object array reads one null reference,
    // 00 00, out of two.
    const Case cases[] = {
        {"array cut short", [] { auto p = new CDWordArray; p->Add(7); return std::unique_ptr<CObject>(p); },
         {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04}},
        {"array count past the data", [] { auto p = new CDWordArray; p->Add(7); return std::unique_ptr<CObject>(p); },
         hugeCount},
        {"big elements, count past the data",
         [] { auto p = new CArray<CBigElement>; p->SetSize(1); p->GetAt(0).data[0] = 9; return std::unique_ptr<CObject>(p); },
         hugeCount},
        {"strings cut short", [] { auto p = new CStringArray; p->Add(_T("kept")); return std::unique_ptr<CObject>(p); },
         Cat({{0x02, 0x00}, Str(L"a")})},
        {"list cut short", [] { auto p = new CStringList; p->AddTail(_T("kept")); return std::unique_ptr<CObject>(p); },
         Cat({{0x02, 0x00}, Str(L"a")})},
        {"map cut short", [] { auto p = new CMapStringToString; p->SetAt(_T("k"), _T("v")); return std::unique_ptr<CObject>(p); },
         Cat({{0x02, 0x00}, Str(L"a"), Str(L"b"), Str(L"c")})},
        {"objects cut short", [] { auto p = new CObArray; p->Add(NULL); return std::unique_ptr<CObject>(p); },
         {0x02, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<CObject> p = c.make();
        // The stored bytes serve as a snapshot of contents and order that works for all the
        // collection types in the table.
        const Bytes before = Store(*p);
        int nCause = -1;
        try
        {
            Load(*p, c.bytes);
        }
        catch (CArchiveException* e)
        {
            nCause = e->m_cause;
            e->Delete();
        }
        catch (CException* e)
        {
            // Some other framework exception, such as one for memory, is released here and nCause
            // stays -1. The case then fails at the check below and the remaining cases still run.
            e->Delete();
        }
        EXPECT_EQ(CArchiveException::endOfFile, nCause) << c.name;
        EXPECT_EQ(before, Store(*p)) << c.name;
    }
}
