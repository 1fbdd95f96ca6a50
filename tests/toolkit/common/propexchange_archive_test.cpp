// Property exchange over archives: the binary form of each value type, the schema marker, blobs,
// counts, classes and object instances in the archive's object map, and the end of the data.
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

// Runs an exchange callback on an in-memory archive and compares the bytes or the values that come
// out. StoreBytes gives the callback a storing exchange and returns what was written; LoadBytes
// gives it a loading exchange over such bytes or over bytes spelled out by hand. The stream holds
// neither names nor types, so a loading callback has to ask for the same types in the order they
// were stored. The small serializable classes further down supply runtime classes and objects for
// the object map. Running out of data shows as a CArchiveException with a cause, while other
// refusals show as a FALSE result.
typedef std::vector<BYTE> CBytes;
typedef std::function<void(CQKVPropExchange&)> CExchangeFn;

// Runs fn on a storing archive exchange and answers the bytes written.
static CBytes StoreBytes(const CExchangeFn& fn)
{
    CMemFile file;
    {
        // The archive lives in an inner scope so that it and the exchange built on it are gone
        // before the file gives up its buffer. The exchange is declared second and is therefore
        // destroyed first, while its archive still exists.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        EXPECT_TRUE(px.IsStoring());
        fn(px);
        // Closing flushes the archive's own buffer into the file. Without it the length taken
        // below could miss the last bytes.
        ar.Close();
    }
    const size_t n = (size_t)file.GetLength();
    // Detach hands the buffer over to the caller, who must free it; the length has to be taken
    // before this, while the file still has its contents.
    BYTE* p = file.Detach();
    // When fn writes nothing, n is 0 and the result is an empty vector, which the callers use to
    // show that a refused value left no trace.
    CBytes bytes(p, p + n);
    free(p);
    return bytes;
}

// Runs fn on a loading archive exchange over the bytes.
static void LoadBytes(CBytes bytes, const CExchangeFn& fn)
{
    // The grow size of 0 makes the file take the buffer as existing contents of that length; with
    // another value it would start out empty. The file does not own the attached buffer, so the
    // by-value parameter must outlive it, which the declaration order ensures.
    CMemFile file(bytes.empty() ? NULL : bytes.data(), (UINT)bytes.size(), 0);
    CArchive ar(&file, CArchive::load);
    CQKVPropExchangeArchive px(ar);
    EXPECT_TRUE(px.IsLoading());
    fn(px);
}

// Joins the parts in argument order, so that a value can be placed right behind a stored record.
static CBytes Concat(std::initializer_list<CBytes> parts)
{
    CBytes all;
    for (const CBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The cause of the archive exception fn throws; -1 when it throws none.
static int ArchiveCause(const std::function<void()>& fn)
{
    // Only archive exceptions are turned into a number; another kind passes through to the test
    // framework. The value -1 cannot be mistaken for a cause, since those start at 0.
    try
    {
        fn();
    }
    catch (CArchiveException* e)
    {
        // The cause is copied first because Delete may free the exception object.
        const int nCause = e->m_cause;
        e->Delete();
        return nCause;
    }
    return -1;
}

// The base class of the object tests. Its contents are a single long, four bytes in the archive,
// so its part of a stream is easy to spell out.
class CPxArcItem : public CObject
{
    DECLARE_SERIAL(CPxArcItem)
public:
    long m_nValue = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_nValue;
        else
            ar >> m_nValue;
    }
};
IMPLEMENT_SERIAL(CPxArcItem, CObject, 3)

class CPxArcSpecial : public CPxArcItem
{
    DECLARE_SERIAL(CPxArcSpecial)
};
// Schema 5 differs from the 3 of the base class, so a loaded schema tells which of the two class
// records was read. Serialize is inherited.
IMPLEMENT_SERIAL(CPxArcSpecial, CPxArcItem, 5)

class CPxArcOther : public CObject
{
    // Derives straight from CObject and not from CPxArcItem, which makes it the wrong class in the
    // check for a class mismatch.
    DECLARE_SERIAL(CPxArcOther)
};
IMPLEMENT_SERIAL(CPxArcOther, CObject, 1)

TEST(PropExchangeArchive, EachValueTypeHasItsBinaryFormAndComesBack)
{
    // Negative and extreme values make sign and byte order visible: -2 is 0xFFFE and is expected
    // as FE FF, LONG_MIN is 0x80000000 and is expected as 00 00 00 80.
    short s = -2;
    long l = LONG_MIN;
    float f = 0.1f;
    double d = 1.0 / 3.0;
    CY cy;
    // Two halves with different patterns show that the low one is written first: 44 33 22 11, then
    // -5 as FB FF FF FF.
    cy.Lo = 0x11223344;
    cy.Hi = -5;
    COleDateTime dt(2008, 12, 25, 14, 30, 0);
    BOOL b = TRUE;
    BYTE by = 0xAB;
    CString str(_T("Zoë"));
    CRect rc(1, -2, 3, 4);
    CSize sz(-5, 6);
    COleVariant var(_T("text"));

    struct Expected
    {
        VARTYPE vt;
        CBytes bytes;
    } expected[] = {
        {VT_I2, {0xFE, 0xFF}},
        {VT_I4, {0x00, 0x00, 0x00, 0x80}},
        {VT_R4, {0xCD, 0xCC, 0xCC, 0x3D}},
        {VT_CY, {0x44, 0x33, 0x22, 0x11, 0xFB, 0xFF, 0xFF, 0xFF}},
        {VT_BOOL, {1, 0, 0, 0}},
        {VT_UI1, {0xAB}},
        {QKV_VT_RECT, {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 4, 0, 0, 0}},
        {QKV_VT_SIZE, {0xFB, 0xFF, 0xFF, 0xFF, 6, 0, 0, 0}},
        {VT_LPSTR, {0xFF, 0xFE, 0xFF, 3, 'Z', 0, 'o', 0, 0xEB, 0}},
    };
    // Runs parallel to the expected table, entry by entry. An addition to one needs its
    // counterpart at the same index in the other, because the void pointer hides a mismatch from
    // the compiler. The double and the variant are checked by the round trip below, the date by
    // its own block.
    void* values[] = {&s, &l, &f, &cy, &b, &by, &rc, &sz, &str};
    for (size_t i = 0; i < _countof(expected); i++)
    {
        // A fresh archive per value lets the bytes be compared as a whole, so a stray name, type
        // code or padding byte would fail the comparison.
        CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
            EXPECT_TRUE(px.ExchangeProp(_T("ignored"), expected[i].vt, values[i], NULL));
        });
        EXPECT_EQ(bytes, expected[i].bytes) << "type " << expected[i].vt;
    }

    // The date is its status, then the value.
    CBytes dateBytes = StoreBytes([&](CQKVPropExchange& px) { px.ExchangeProp(_T("d"), VT_DATE, &dt, NULL); });
    // Four bytes of status and eight of the double make 12.
    ASSERT_EQ(dateBytes.size(), 12u);
    double stored = 0;
    // Copied out with memcpy because the bytes in the vector are not a double object that could be
    // read through a cast pointer.
    memcpy(&stored, &dateBytes[4], 8);
    EXPECT_EQ(stored, (double)dt);
    // Status 0 means a valid date; its lowest byte comes first.
    EXPECT_EQ(dateBytes[0], 0);

    // All of them in one stream, read back in the same order.
    CBytes all = StoreBytes([&](CQKVPropExchange& px) {
        px.ExchangeProp(_T("s"), VT_I2, &s, NULL);
        px.ExchangeProp(_T("l"), VT_I4, &l, NULL);
        px.ExchangeProp(_T("f"), VT_R4, &f, NULL);
        px.ExchangeProp(_T("d"), VT_R8, &d, NULL);
        px.ExchangeProp(_T("cy"), VT_CY, &cy, NULL);
        px.ExchangeProp(_T("dt"), VT_DATE, &dt, NULL);
        px.ExchangeProp(_T("b"), VT_BOOL, &b, NULL);
        px.ExchangeProp(_T("by"), VT_UI1, &by, NULL);
        px.ExchangeProp(_T("str"), VT_LPSTR, &str, NULL);
        px.ExchangeProp(_T("rc"), QKV_VT_RECT, &rc, NULL);
        px.ExchangeProp(_T("sz"), QKV_VT_SIZE, &sz, NULL);
        px.ExchangeProp(_T("var"), VT_VARIANT, &var, NULL);
    });
    LoadBytes(all, [&](CQKVPropExchange& px) {
        // The scalar targets start with values other than the stored ones, so an exchange that
        // reports success without filling its target is noticed.
        short s2 = 0;
        long l2 = 0;
        float f2 = 0;
        double d2 = 0;
        CY cy2;
        cy2.int64 = 0;
        COleDateTime dt2;
        BOOL b2 = FALSE;
        BYTE by2 = 0;
        CString str2;
        CRect rc2;
        CSize sz2;
        COleVariant var2;
        EXPECT_TRUE(px.ExchangeProp(_T("s"), VT_I2, &s2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("l"), VT_I4, &l2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("f"), VT_R4, &f2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("d"), VT_R8, &d2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("cy"), VT_CY, &cy2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("dt"), VT_DATE, &dt2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("b"), VT_BOOL, &b2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("by"), VT_UI1, &by2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("str"), VT_LPSTR, &str2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("rc"), QKV_VT_RECT, &rc2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("sz"), QKV_VT_SIZE, &sz2, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("var"), VT_VARIANT, &var2, NULL));
        EXPECT_EQ(s2, s);
        EXPECT_EQ(l2, l);
        // Exact comparison is right for both floating point types here: their bits are stored,
        // with no conversion to text that could round them.
        EXPECT_EQ(f2, f);
        EXPECT_EQ(d2, d);
        EXPECT_EQ(cy2.int64, cy.int64);
        EXPECT_EQ(dt2, dt);
        EXPECT_EQ(b2, b);
        EXPECT_EQ(by2, by);
        EXPECT_STREQ(str2, str);
        EXPECT_EQ(rc2, rc);
        EXPECT_EQ(sz2, sz);
        EXPECT_TRUE(var2 == var);
    });
}

TEST(PropExchangeArchive, StringsHeldAsBstrAreWrittenAndReadBack)
{
    BSTR bstr = SysAllocString(L"a BSTR");
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) { EXPECT_TRUE(px.ExchangeProp(_T("b"), VT_BSTR, &bstr, NULL)); });
    // The BSTR takes the same form as a CString: three marker bytes and a length byte, then six
    // characters of two bytes, 16 in total.
    EXPECT_EQ(bytes.size(), 4u + 6 * 2);
    LoadBytes(bytes, [&](CQKVPropExchange& px) {
        BSTR back = NULL;
        // Loading into a NULL BSTR allocates a string that the caller frees. A failed assertion
        // here leaves just the lambda, before the string is used.
        ASSERT_TRUE(px.ExchangeProp(_T("b"), VT_BSTR, &back, NULL));
        EXPECT_STREQ(back, L"a BSTR");
        SysFreeString(back);
    });
    SysFreeString(bstr);
}

TEST(PropExchangeArchive, VariantsInTheirArchiveFormAndUnsupportedTypesFail)
{
    // One variant each of long, double, text and date, so that the type has to come back along
    // with the value.
    COleVariant values[] = {COleVariant((long)42), COleVariant(2.5), COleVariant(_T("str")),
                            COleVariant(COleDateTime(2001, 2, 3, 4, 5, 6))};
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
        for (COleVariant& v : values)
            EXPECT_TRUE(px.ExchangeProp(_T("v"), VT_VARIANT, &v, NULL));
    });
    LoadBytes(bytes, [&](CQKVPropExchange& px) {
        for (COleVariant& v : values)
        {
            // A new empty variant per pass keeps the previous result from standing in for a value
            // that was not read.
            COleVariant back;
            EXPECT_TRUE(px.ExchangeProp(_T("v"), VT_VARIANT, &back, NULL));
            EXPECT_TRUE(back == v);
        }
    });

    // A variant without a stored form, and a type code the exchange does not know, write nothing
    // and report failure.
    CBytes none = StoreBytes([&](CQKVPropExchange& px) {
        COleVariant unknown;
        unknown.vt = VT_DISPATCH;
        unknown.pdispVal = NULL;
        EXPECT_FALSE(px.ExchangeProp(_T("v"), VT_VARIANT, &unknown, NULL));
        // Sets the type back to empty, so that the variant's destructor finds no dispatch pointer
        // to deal with.
        unknown.vt = VT_EMPTY;
        long l = 1;
        EXPECT_FALSE(px.ExchangeProp(_T("x"), 77, &l, NULL));
    });
    EXPECT_TRUE(none.empty());
}

TEST(PropExchangeArchive, DefaultsAreIgnored)
{
    long l = 5;
    CString str(_T("same"));
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
        // A stream read by position cannot leave a value out, or the later ones would shift.
        // Defaults are therefore not allowed here, and both values below are written although they
        // equal their defaults.
        EXPECT_FALSE(px.IsAllowDefaultValues());
        EXPECT_TRUE(px.IsAllowBlobValues());
        QKVExchangeLong(&px, _T("l"), l, 5);
        QKVExchangeString(&px, _T("s"), str, _T("same"));
    });
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 * 2);   // long; wide marker and length byte; text
    LoadBytes(bytes, [&](CQKVPropExchange& px) {
        long l2 = 0;
        CString s2;
        // The defaults 9 and "other" differ from the stored values, so a load that fell back to
        // them would show.
        EXPECT_TRUE(QKVExchangeLong(&px, _T("l"), l2, 9));
        EXPECT_TRUE(QKVExchangeString(&px, _T("s"), s2, _T("other")));
        EXPECT_EQ(l2, 5);
        EXPECT_STREQ(s2, _T("same"));
    });
}

TEST(PropExchangeArchive, SchemaMarker)
{
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
        px.SetSchema(34);
        px.ExchangeSchema();
    });
    // The marker is the number 0x0FF0ADBF with its lowest byte first, followed by the schema as
    // four bytes; 34 is 0x22.
    EXPECT_EQ(bytes, CBytes({0xBF, 0xAD, 0xF0, 0x0F, 34, 0, 0, 0}));

    // The extra long 7 behind the record shows that reading the schema consumes exactly its eight
    // bytes. The schema is set to 0 first, so the 34 must come from the data.
    LoadBytes(Concat({bytes, {7, 0, 0, 0}}), [&](CQKVPropExchange& px) {
        px.SetSchema(0);
        px.ExchangeSchema();
        EXPECT_EQ(px.GetSchema(), 34);
        long l = 0;
        px.ExchangeProp(_T("l"), VT_I4, &l, NULL);
        EXPECT_EQ(l, 7);
    });

    // Older data without the marker: schema 17, and the first value is still there to be read.
    LoadBytes({0x2A, 0, 0, 0, 9, 0, 0, 0}, [&](CQKVPropExchange& px) {
        px.ExchangeSchema();
        EXPECT_EQ(px.GetSchema(), 17);
        long a = 0, b = 0;
        px.ExchangeProp(_T("a"), VT_I4, &a, NULL);
        px.ExchangeProp(_T("b"), VT_I4, &b, NULL);
        EXPECT_EQ(a, 42);
        EXPECT_EQ(b, 9);
    });

    // Fewer than four bytes left: no marker either.
    LoadBytes({5, 0}, [&](CQKVPropExchange& px) {
        px.ExchangeSchema();
        EXPECT_EQ(px.GetSchema(), 17);
        short s = 0;
        px.ExchangeProp(_T("s"), VT_I2, &s, NULL);
        EXPECT_EQ(s, 5);
    });
}

TEST(PropExchangeArchive, BlobsCountsAndRawBytes)
{
    BYTE data[5] = {1, 2, 3, 4, 5};
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
        BYTE* p = data;
        DWORD n = 5;
        EXPECT_TRUE(px.ExchangeBlob(_T("b"), p, n));
        px.WriteCount(0x12345);
        px.Write(_T("raw"), "xy", 2);
    });
    // The blob is a two-byte count of 5 and its bytes. The count 0x12345 does not fit in two
    // bytes, so FF FF announces a four-byte one: 45 23 01 00. Raw bytes follow with no length at
    // all, which leaves the reader to know how many to ask for.
    EXPECT_EQ(bytes, CBytes({5, 0, 1, 2, 3, 4, 5, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00, 'x', 'y'}));

    LoadBytes(bytes, [&](CQKVPropExchange& px) {
        // A NULL pointer asks the exchange to allocate the block, which the caller releases with
        // free.
        BYTE* p = NULL;
        DWORD n = 0;
        ASSERT_TRUE(px.ExchangeBlob(_T("b"), p, n));
        ASSERT_EQ(n, 5u);
        EXPECT_EQ(memcmp(p, data, 5), 0);
        free(p);
        EXPECT_EQ(px.ReadCount(), 0x12345u);
        // Asking for four bytes when two are left returns 2 and does not throw, unlike the typed
        // values. The zeroed buffer ends the text.
        char raw[4] = {0};
        EXPECT_EQ(px.Read(_T("raw"), raw, 4), 2u);
        EXPECT_STREQ(raw, "xy");
    });

    // A caller's buffer too small for the block fails.
    LoadBytes(bytes, [&](CQKVPropExchange& px) {
        // With a pointer that is not NULL, n states the room available on entry. The stored block
        // has five bytes and this buffer four, so the result is FALSE rather than a partial copy.
        BYTE buf[4];
        BYTE* p = buf;
        DWORD n = 4;
        EXPECT_FALSE(px.ExchangeBlob(_T("b"), p, n));
    });

    // A block cut short ends the reading like any value read past the end: nothing is reserved for it
    // and nothing counts as loaded.
    LoadBytes(CBytes({5, 0, 1, 2}), [&](CQKVPropExchange& px) {
        BYTE* p = NULL;
        DWORD n = 0;
        EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] { px.ExchangeBlob(_T("b"), p, n); }));
        EXPECT_TRUE(p == NULL);
        EXPECT_EQ(n, 0u);
    });
}

TEST(PropExchangeArchive, CountsAndBlobsLargerThanTheDataAreRefusedBeforeUse)
{
    // A list of 0x7FFFFFFF items in a few bytes: refused before the first item, not looped over.
    LoadBytes(CBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}), [&](CQKVPropExchange& px) {
        CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
        // The check belongs to GetPosition, where the count is read, so no item section is handed
        // out first.
        EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] { pEnum->GetPosition(0); }));
    });
    // A block of two gigabytes in a few bytes: refused without reserving it.
    LoadBytes(CBytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 1, 2, 3}), [&](CQKVPropExchange& px) {
        BYTE* p = NULL;
        DWORD n = 0;
        EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] { px.ExchangeBlob(_T("b"), p, n); }));
        EXPECT_TRUE(p == NULL);
    });
}

TEST(PropExchangeArchive, ReadingPastTheEndThrows)
{
    VARTYPE types[] = {VT_I4, QKV_VT_RECT, QKV_VT_SIZE, VT_LPSTR};
    for (VARTYPE vt : types)
    {
        // Two bytes are too few for each type: a long needs 4, a size 8 and a rectangle 16. As a
        // string, the 5 is a length and a single byte follows it.
        LoadBytes({5, 0}, [&](CQKVPropExchange& px) {
            BYTE value[64] = {0};
            CString str;
            // The string type expects a CString to assign to; the others are filled as plain
            // memory, for which 64 bytes are ample.
            void* pv = vt == VT_LPSTR ? (void*)&str : (void*)value;
            int cause = -1;
            try
            {
                px.ExchangeProp(_T("v"), vt, pv, NULL);
            }
            catch (CArchiveException* e)
            {
                cause = e->m_cause;
                e->Delete();
            }
            EXPECT_EQ(cause, CArchiveException::endOfFile) << vt;
        });
    }
}

TEST(PropExchangeArchive, SectionsAndEnumeratorsShareTheStream)
{
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
        px.SetSchema(30);
        CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
        // When storing, GetPosition writes the count, here 03 00, before the first item.
        POSITION pos = pEnum->GetPosition(3, TRUE);
        long n = 100;
        while (pos)
        {
            CQKVPropExchangeSection item(pEnum->GetNext(pos));
            EXPECT_TRUE(item->IsKindOf(RUNTIME_CLASS(CQKVPropExchangeArchive)));
            // An item section takes over the schema of the exchange it came from.
            EXPECT_EQ(item->GetSchema(), 30);
            QKVExchangeLong(item, _T("v"), ++n, 0);
        }
    });
    // The items follow the count directly, with no names or separators: 2 bytes and three longs of
    // 4 make 14.
    EXPECT_EQ(bytes, CBytes({3, 0, 101, 0, 0, 0, 102, 0, 0, 0, 103, 0, 0, 0}));

    LoadBytes(bytes, [&](CQKVPropExchange& px) {
        CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
        // When loading, the number passed in does not matter; the stored count of 3 decides how
        // many positions there are.
        POSITION pos = pEnum->GetPosition(0, TRUE);
        long sum = 0;
        int items = 0;
        while (pos)
        {
            // The sections share one stream, so an item has to read its whole contents before the
            // next is fetched. Otherwise the next one would start in the middle of it.
            CQKVPropExchangeSection item(pEnum->GetNext(pos));
            long v = 0;
            QKVExchangeLong(item, _T("v"), v, 0);
            sum += v;
            items++;
        }
        EXPECT_EQ(items, 3);
        EXPECT_EQ(sum, 306);
    });
}

TEST(PropExchangeArchive, ClassesAndObjectInstancesUseTheArchiveRecords)
{
    CPxArcSpecial special;
    special.m_nValue = 7;
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
        CObject* pObject = &special;
        // Writes the class record and enters the object in the archive's map, but not its
        // contents, which is why Serialize is called separately next. The expected class may be a
        // base of the object's own class.
        EXPECT_TRUE(px.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CPxArcItem)));
        special.Serialize(*px.GetArchive(_T("obj")));
        // A later reference to the same object is written as a reference to the mapped instance.
        CArchive& ar = *px.GetArchive(NULL);
        ar << (CObject*)&special;
    });

    LoadBytes(bytes, [&](CQKVPropExchange& px) {
        px.SetSchema(34);
        CObject* pObject = NULL;
        // Creates an object of the stored class and maps it before its contents are read, in the
        // same order as when storing.
        ASSERT_TRUE(px.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CPxArcItem)));
        ASSERT_NE(pObject, (CObject*)NULL);
        EXPECT_EQ(pObject->GetRuntimeClass(), RUNTIME_CLASS(CPxArcSpecial));
        EXPECT_EQ(px.GetSchema(), 5);   // the loaded class record's schema
        pObject->Serialize(*px.GetArchive(_T("obj")));
        EXPECT_EQ(static_cast<CPxArcItem*>(pObject)->m_nValue, 7);
        CObject* pReference = NULL;
        *px.GetArchive(NULL) >> pReference;
        // The same address, not an equal copy: the reference was resolved through the object map.
        EXPECT_EQ(pReference, pObject);
        // The caller owns the loaded object. The second pointer names the same one, so it is
        // deleted once.
        delete pObject;
    });

    // A class without an archive record is refused before anything is written.
    CBytes none = StoreBytes([&](CQKVPropExchange& px) {
        // CCmdTarget has a runtime class but is not declared serializable, so it has no schema to
        // record.
        CRuntimeClass* pClass = RUNTIME_CLASS(CCmdTarget);
        EXPECT_FALSE(px.ExchangeRuntimeClass(_T("c"), pClass, NULL));
        pClass = NULL;
        EXPECT_FALSE(px.ExchangeRuntimeClass(_T("c"), pClass, NULL));
    });
    EXPECT_TRUE(none.empty());

    // A stored class that does not derive from the expected one is refused by the archive.
    CBytes other = StoreBytes([&](CQKVPropExchange& px) {
        // Passing NULL as the expected class accepts any serializable class, so the wrong one gets
        // into the data without complaint.
        CRuntimeClass* pClass = RUNTIME_CLASS(CPxArcOther);
        EXPECT_TRUE(QKVExchangeRuntimeClass(&px, _T("c"), pClass, NULL));
    });
    LoadBytes(other, [&](CQKVPropExchange& px) {
        CRuntimeClass* pClass = NULL;
        int cause = -1;
        try
        {
            // The expected class is given only now, on loading, and the mismatch arrives as an
            // exception, not as a FALSE result.
            px.ExchangeRuntimeClass(_T("c"), pClass, RUNTIME_CLASS(CPxArcItem));
        }
        catch (CArchiveException* e)
        {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CArchiveException::badClass);
    });
}

TEST(PropExchangeArchive, SerializeRunsOnTheExchangeArchive)
{
    CPxArcItem item;
    item.m_nValue = 12;
    CBytes bytes = StoreBytes([&](CQKVPropExchange& px) {
        long before = 1;
        QKVExchangeLong(&px, _T("before"), before, 0);
        EXPECT_TRUE(QKVExchangeSerialize(&px, _T("item"), &item));
    });
    // The object's four bytes follow the preceding long directly: QKVExchangeSerialize adds no
    // class record and no length.
    EXPECT_EQ(bytes, CBytes({1, 0, 0, 0, 12, 0, 0, 0}));
    LoadBytes({1, 0, 0, 0, 12, 0}, [&](CQKVPropExchange& px) {
        long before = 0;
        QKVExchangeLong(&px, _T("before"), before, 0);
        CPxArcItem back;
        // The object's long has two of its four bytes. Here the end of the data comes back as
        // FALSE, whereas ExchangeProp lets the exception through.
        EXPECT_FALSE(QKVExchangeSerialize(&px, _T("item"), &back));   // cut short
    });
}

// Sections and enumerators come by the thousand while a file is read: the block of one just dropped
// serves the next, a derived class of another size never takes such a block, and only a few are kept.
TEST(PropExchangeArchive, DroppedSectionBlocksServeTheNextOnes)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CQKVPropExchangeArchive px(ar);

    CQKVPropExchange* pFirst = px.GetSection(_T("a"));
    // This gives up the sole reference and destroys the section. From here on pFirst serves as an
    // address to compare and must not be dereferenced.
    pFirst->InternalRelease();
    CQKVPropExchange* pSecond = px.GetSection(_T("b"));
    EXPECT_EQ(pFirst, pSecond);
    // A reused block must hold a newly built section, so its state is checked as well as its
    // address.
    EXPECT_TRUE(pSecond->IsChildSection());
    EXPECT_TRUE(pSecond->IsStoring());

    // The padding makes this class larger than its base, so a block kept for the base would be too
    // small for it.
    struct CLargerSection : CQKVPropExchangeArchive
    {
        explicit CLargerSection(CArchive& rAr) : CQKVPropExchangeArchive(rAr) {}
        char m_padding[64] = {};
    };
    pSecond->InternalRelease();
    CLargerSection* pLarger = new CLargerSection(ar);
    EXPECT_NE((void*)pSecond, (void*)pLarger);
    pLarger->InternalRelease();
    CQKVPropExchange* pThird = px.GetSection(_T("c"));
    // The block dropped before the larger object was made is still waiting and goes to the next
    // section of the matching size.
    EXPECT_EQ(pSecond, pThird);
    pThird->InternalRelease();

    CQKVPropExchangeEnumerator* pEnum = px.GetEnumerator(_T("Item"));
    // Enumerators are deleted directly, while sections are released through their reference count;
    // both have their blocks reused.
    delete pEnum;
    CQKVPropExchangeEnumerator* pAgain = px.GetEnumerator(_T("Other"));
    EXPECT_EQ(pEnum, pAgain);
    delete pAgain;

    // Many at once: all are real, distinct objects; dropping them keeps a few blocks, frees the rest.
    std::vector<CQKVPropExchange*> sections;
    for (int i = 0; i < 100; i++)
        sections.push_back(px.GetSection(_T("many")));
    // Sorting brings equal addresses together, so that comparing neighbours is enough to find a
    // block handed out twice.
    std::sort(sections.begin(), sections.end());
    EXPECT_TRUE(std::adjacent_find(sections.begin(), sections.end()) == sections.end());
    for (CQKVPropExchange* p : sections)
        p->InternalRelease();
    // Closes the archive without flushing it. The objects matter here, not the bytes.
    ar.Abort();
}
