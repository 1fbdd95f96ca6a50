// CArchive: exact byte layouts (scalars, counts, strings, class and object tags), round trips,
// and the errors a reader of damaged or foreign data must get.
#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/Geometry.h>

#include <gtest/gtest.h>

#include "archive_bytes.h"

#include <functional>
#include <string>
#include <vector>

// Pins the bytes CArchive writes and checks that it reads them back. A typical test hands a lambda
// to Store, compares the resulting bytes with a layout written out by hand, and passes those bytes
// to Load, whose lambda extracts the values in the order they were stored. Damaged input and wrong
// use go through ArchiveCause, which turns the exception into a number to compare. Small
// serialisable classes supply the object graphs. Tests about flushing and direction build their
// archives on a CMemFile directly, because they look at the file itself.
typedef std::vector<BYTE> Bytes;

namespace
{

using dm_test::Load;
using dm_test::Store;

// The cause of the CArchiveException that fn throws, or -1 when it throws none.
int ArchiveCause(const std::function<void()>& fn)
{
    // Only CArchiveException is caught here. Any other exception passes through and fails the
    // test, so it can't be mistaken for an archive error.
    try
    {
        fn();
    }
    catch (CArchiveException* e)
    {
        // The cause is copied first because Delete may free the exception object.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Takes ints so that hex bytes and character literals fit in one list without narrowing errors;
// each value is cut to its low byte.
void Append(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values)
        b.push_back((BYTE)v);
}

// Leaves out the terminating zero, as class names in the data are preceded by their length
// instead.
void AppendText(Bytes& b, const char* psz)
{
    b.insert(b.end(), psz, psz + strlen(psz));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Serialisable test classes.

class CArTestNode : public CObject
{
    DECLARE_SERIAL(CArTestNode)
public:
    // Loading creates the object through this constructor before calling Serialize, so a
    // serialisable class can't do without a default constructor.
    CArTestNode() : m_nValue(0), m_pNext(NULL), m_nSchemaSeen(0) {}
    explicit CArTestNode(int n) : m_nValue(n), m_pNext(NULL), m_nSchemaSeen(0) {}
    void Serialize(CArchive& ar) override
    {
        // Both branches must handle the same fields in the same order, since the data has no field
        // names or separators.
        if (ar.IsStoring())
        {
            ar << m_nValue;
            // Writing the pointer writes the object it points to, so a chain is stored by
            // recursion. An object already in the archive's map becomes a reference, which is what
            // ends a cycle.
            ar << m_pNext;
        }
        else
        {
            // Asked for once and kept in a member, because reading the schema resets it inside the
            // archive.
            m_nSchemaSeen = ar.GetObjectSchema();
            ar >> m_nValue;
            ar >> m_pNext;
        }
    }
    int m_nValue;
    CArTestNode* m_pNext;   // not owned
    UINT m_nSchemaSeen;
};
// The 1 is the schema number expected in the stored class records below; changing it breaks those
// byte layouts.
IMPLEMENT_SERIAL(CArTestNode, CObject, 1)

class CArTestDerived : public CArTestNode
{
    DECLARE_SERIAL(CArTestDerived)
public:
    // Adds no fields, so its stored data differs from a CArTestNode only in the class record. That
    // lets the graph test tell the two by runtime class alone.
    CArTestDerived() {}
};
IMPLEMENT_SERIAL(CArTestDerived, CArTestNode, 1)

class CArTestOther : public CObject
{
    DECLARE_SERIAL(CArTestOther)
public:
    void Serialize(CArchive&) override {}
};
// Unrelated to CArTestNode except through CObject, so asking for it when a CArTestNode is stored
// must fail.
IMPLEMENT_SERIAL(CArTestOther, CObject, 1)

// Accepts older data: its current schema is 3.
class CArTestVersioned : public CObject
{
    DECLARE_SERIAL(CArTestVersioned)
public:
    CArTestVersioned() : m_nSchemaSeen(0) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            m_nSchemaSeen = ar.GetObjectSchema();
    }
    UINT m_nSchemaSeen;
};
// VERSIONABLE_SCHEMA lets the archive accept a stored schema other than 3 and leave the decision
// to Serialize. Without the flag a mismatch throws badSchema.
IMPLEMENT_SERIAL(CArTestVersioned, CObject, VERSIONABLE_SCHEMA | 3)

class CArTestNotSerial : public CObject
{
    // Can be created by name but has no schema, so the archive must refuse it in both directions.
    DECLARE_DYNCREATE(CArTestNotSerial)
};
IMPLEMENT_DYNCREATE(CArTestNotSerial, CObject)

// ---------------------------------------------------------------------------------------------
// Scalars, geometry and counts

TEST(CArchiveScalars, LayoutIsLittleEndianAndRoundTrips)
{
    Bytes b = Store([](CArchive& ar) {
        // The casts choose the overload and with it the width: (BYTE)0x12 takes one byte,
        // (WORD)0x3456 two, (LONG)-2 four.
        ar << (BYTE)0x12 << (WORD)0x3456 << (LONG)-2 << (DWORD)0x89ABCDEF << 1.5f << -2.25;
        ar << (LONGLONG)-3 << (ULONGLONG)0x0102030405060708ULL << (int)0x11223344 << (short)-5;
        ar << 'A' << L'\x20AC' << (unsigned)7 << true << false;
    });
    Bytes expected;
    Append(expected, {0x12, 0x56, 0x34, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89});
    Append(expected, {0x00, 0x00, 0xC0, 0x3F});                           // 1.5f
    Append(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0});   // -2.25
    Append(expected, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Append(expected, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01});
    Append(expected, {0x44, 0x33, 0x22, 0x11, 0xFB, 0xFF});
    // A char takes one byte, the wchar_t 0x20AC two, an unsigned four and a bool one. Nothing is
    // padded or aligned.
    Append(expected, {'A', 0xAC, 0x20, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00});
    EXPECT_EQ(expected, b);

    Load(b, [](CArchive& ar) {
        BYTE by; WORD w; LONG l; DWORD dw; float f; double d; LONGLONG ll; ULONGLONG ull;
        int i; short s; char c; wchar_t wc; unsigned u; bool t, fl;
        ar >> by >> w >> l >> dw >> f >> d >> ll >> ull >> i >> s >> c >> wc >> u >> t >> fl;
        EXPECT_EQ(0x12, by);
        EXPECT_EQ(0x3456, w);
        EXPECT_EQ(-2, l);
        EXPECT_EQ(0x89ABCDEFu, dw);
        EXPECT_EQ(1.5f, f);
        EXPECT_EQ(-2.25, d);
        EXPECT_EQ(-3, ll);
        EXPECT_EQ(0x0102030405060708ULL, ull);
        EXPECT_EQ(0x11223344, i);
        EXPECT_EQ(-5, s);
        EXPECT_EQ('A', c);
        EXPECT_EQ(L'\x20AC', wc);
        EXPECT_EQ(7u, u);
        EXPECT_TRUE(t);
        EXPECT_FALSE(fl);
        // An empty buffer after the last value shows that the reads used up exactly what was
        // written.
        EXPECT_TRUE(ar.IsBufferEmpty());
    });
}

TEST(CArchiveScalars, GeometryIsFourByteFields)
{
    POINT pt = {1, -1};
    SIZE sz = {300, 2};
    RECT rc = {-10, 20, 30, 0x01020304};
    Bytes b = Store([&](CArchive& ar) { ar << pt << sz << rc; });
    Bytes expected;
    // 300 is 0x12C, hence 2C 01 00 00. Negative fields are stored in two's complement, so -1 is
    // four FF bytes.
    Append(expected, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0, 2, 0, 0, 0});
    Append(expected, {0xF6, 0xFF, 0xFF, 0xFF, 20, 0, 0, 0, 30, 0, 0, 0, 4, 3, 2, 1});
    EXPECT_EQ(expected, b);
    Load(b, [&](CArchive& ar) {
        POINT pt2; SIZE sz2; RECT rc2;
        ar >> pt2 >> sz2 >> rc2;
        EXPECT_EQ(0, memcmp(&pt, &pt2, sizeof pt));
        EXPECT_EQ(0, memcmp(&sz, &sz2, sizeof sz));
        EXPECT_EQ(0, memcmp(&rc, &rc2, sizeof rc));
    });
    // The framework's geometry classes use the same forms (a CRect is not taken for a pointer).
    EXPECT_EQ(b, Store([](CArchive& ar) { ar << CPoint(1, -1) << CSize(300, 2) << CRect(-10, 20, 30, 0x01020304); }));
    Load(b, [](CArchive& ar) {
        CPoint pt2;
        CSize sz2;
        CRect rc2;
        ar >> pt2 >> sz2 >> rc2;
        EXPECT_TRUE(pt2 == CPoint(1, -1));
        EXPECT_TRUE(sz2 == CSize(300, 2));
        EXPECT_TRUE(rc2 == CRect(-10, 20, 30, 0x01020304));
    });
}

TEST(CArchiveCount, StepsAtEachBoundary)
{
    // A count takes a WORD if it is below 0xFFFF. Otherwise the WORD 0xFFFF announces a DWORD, and
    // the DWORD 0xFFFFFFFF in turn announces eight bytes. The two marker values can't stand for
    // themselves, so 0xFFFF and 0xFFFFFFFF already need the next wider form.
    struct Case
    {
        ULONGLONG n;
        Bytes bytes;
    } cases[] = {
        {0, {0, 0}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {0xFFFFFFFE, {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {0x100000002ULL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        // DWORD_PTR is as wide as a pointer, so the last row keeps its high half only in a 64-bit
        // build; with 32 bits 0x100000002 would be cut to 2.
        Bytes b = Store([&](CArchive& ar) { ar.WriteCount((DWORD_PTR)c.n); });
        EXPECT_EQ(c.bytes, b);
        Load(b, [&](CArchive& ar) { EXPECT_EQ(c.n, (ULONGLONG)ar.ReadCount()); });
    }
}

// ---------------------------------------------------------------------------------------------
// Strings

namespace
{

CString MakeText(size_t n)
{
    CString s;
    LPWSTR p = s.GetBufferSetLength((int)n);
    // Cycles through 0x00E9, 0x4E2D and a plain letter, so that a lost high byte or a detour
    // through a narrow code page shows up. Index 2 gives 'c'. No character is zero, so the length
    // can't be cut short by one.
    for (size_t i = 0; i < n; ++i)
        p[i] = (wchar_t)(i % 3 == 0 ? 0x00E9 : (i % 3 == 1 ? 0x4E2D : L'a' + i % 26));
    s.ReleaseBufferSetLength((int)n);
    return s;
}

// The length prefix as the format defines it (without the wide marker).
Bytes LengthPrefix(size_t n)
{
    Bytes b;
    // A length below 0xFF is one byte. 300 becomes FF 2C 01, and 70001 (0x11171) becomes FF FF FF
    // 71 11 01 00. The WORD form stops before 0xFFFE because FF followed by that WORD is the
    // marker for wide text, so 0xFFFE itself must take the DWORD form.
    if (n < 0xFF)
        Append(b, {(int)n});
    else if (n < 0xFFFE)
        Append(b, {0xFF, (int)(n & 0xFF), (int)(n >> 8)});
    else
        Append(b, {0xFF, 0xFF, 0xFF, (int)(n & 0xFF), (int)((n >> 8) & 0xFF), (int)((n >> 16) & 0xFF), (int)(n >> 24)});
    return b;
}

}  // namespace

TEST(CArchiveString, WideFormAtEachLengthStep)
{
    // The reference prefix, pinned by hand at the two step boundaries.
    EXPECT_EQ((Bytes{0xFE}), LengthPrefix(254));
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0x00}), LengthPrefix(255));
    EXPECT_EQ((Bytes{0xFF, 0xFD, 0xFF}), LengthPrefix(0xFFFD));
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}), LengthPrefix(0xFFFE));

    // The lengths lie on both sides of each change of form, plus the empty text and one that needs
    // more than 16 bits.
    for (size_t n : {(size_t)0, (size_t)1, (size_t)254, (size_t)255, (size_t)0xFFFD, (size_t)0xFFFE, (size_t)70001})
    {
        SCOPED_TRACE(n);
        CString text = MakeText(n);
        Bytes b = Store([&](CArchive& ar) { ar << text; });

        // The marker for wide text: the byte FF, then the WORD 0xFFFE. The ordinary length prefix
        // follows it.
        Bytes expected{0xFF, 0xFE, 0xFF};
        Bytes prefix = LengthPrefix(n);
        expected.insert(expected.end(), prefix.begin(), prefix.end());
        // The prefix counts characters while the data takes two bytes for each. This has to be an
        // ASSERT, since the comparisons below would read past the end of a shorter b.
        ASSERT_EQ(expected.size() + n * 2, b.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b.begin()));
        EXPECT_EQ(0, memcmp(b.data() + expected.size(), text.GetString(), n * 2));

        Load(b, [&](CArchive& ar) {
            // Starts with other text, so that the zero-length case proves that reading replaces
            // the old content.
            CString back(L"old");
            ar >> back;
            EXPECT_TRUE(back == text);
        });
    }
}

TEST(CArchiveString, ReadsNarrowFormAtEachLengthStep)
{
    for (size_t n : {(size_t)0, (size_t)254, (size_t)255, (size_t)0xFFFD, (size_t)0xFFFE, (size_t)70001})
    {
        SCOPED_TRACE(n);
        // No wide marker in front, so the archive has to take the prefix as a count of single
        // bytes.
        Bytes b = LengthPrefix(n);
        for (size_t i = 0; i < n; ++i)
            b.push_back((BYTE)('a' + i % 26));
        b.push_back(0x5A);   // the next value must still be in place
        Load(b, [&](CArchive& ar) {
            CString s;
            ar >> s;
            ASSERT_EQ((int)n, s.GetLength());
            // Steps of 97 keep the long texts quick to check; 97 shares no factor with 26, so the
            // samples still run through the whole alphabet.
            for (size_t i = 0; i < n; i += 97)
                ASSERT_EQ((wchar_t)('a' + i % 26), s[(int)i]);
            BYTE next;
            ar >> next;
            EXPECT_EQ(0x5A, next);
        });
    }
}

TEST(CArchiveString, NarrowStringsAndLiteralsAreStoredWide)
{
    Bytes b = Store([](CArchive& ar) {
        ar << CStringA("ab");
        // Without an overload of its own a wide literal would turn into a bool, because the
        // language prefers that built-in conversion to building a CString.
        ar << L"xy";    // a literal must be a string, not a bool
        ar << "z";
    });
    EXPECT_EQ((Bytes{0xFF, 0xFE, 0xFF, 2, 'a', 0, 'b', 0, 0xFF, 0xFE, 0xFF, 2, 'x', 0, 'y', 0, 0xFF, 0xFE, 0xFF, 1, 'z', 0}), b);
    Load(b, [](CArchive& ar) {
        CStringA a;
        CString w1, w2;
        // The stored form doesn't record which string class was written: the wide "ab" must
        // convert back to narrow for a CStringA.
        ar >> a >> w1 >> w2;
        EXPECT_STREQ("ab", a.GetString());
        EXPECT_STREQ(L"xy", w1.GetString());
        EXPECT_STREQ(L"z", w2.GetString());
    });
    // A narrow stored string read into a CStringA keeps its bytes.
    Load(Bytes{3, 'a', 'b', 'c'}, [](CArchive& ar) {
        CStringA a;
        ar >> a;
        EXPECT_STREQ("abc", a.GetString());
    });
}

TEST(CArchiveString, TruncatedStringIsEndOfFile)
{
    Bytes full = Store([](CArchive& ar) { ar << MakeText(300); });
    // The whole is 606 bytes: marker 3, prefix 3, text 600. The cuts leave nothing, part of the
    // marker, the marker without a length, half of the length, and a text one byte short.
    for (size_t cut : {(size_t)0, (size_t)1, (size_t)3, (size_t)5, full.size() - 1})
    {
        Bytes b(full.begin(), full.begin() + cut);
        CString s(L"kept");
        EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] {
                      Load(b, [&](CArchive& ar) { ar >> s; });
                  })) << cut;
        // A string read only in part leaves the target as it was.
        EXPECT_STREQ(L"kept", s.GetString()) << cut;
    }
}

// ---------------------------------------------------------------------------------------------
// Buffering, direction, end of data

TEST(CArchiveBuffer, MixedValuesAcrossSmallBufferBoundaries)
{
    // A 128-byte buffer: scalars straddle refills and a large block bypasses the buffer.
    Bytes block(1000);
    // The multiplier makes neighbouring bytes differ, so a block that is shifted or repeated by a
    // buffer's length is noticed.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (BYTE)(i * 7 + 3);
    Bytes b = Store([&](CArchive& ar) {
        // Each round takes 1 + 4 + 8 = 13 bytes, which doesn't divide 128. The double of round 9
        // spans bytes 122 to 129 and so crosses the first boundary.
        for (int i = 0; i < 50; ++i)
            ar << (BYTE)i << (DWORD)(i * 1000003) << (double)i / 3;
        ar.Write(block.data(), (UINT)block.size());
        // A value after the block shows that the position is still right once buffered and direct
        // transfers have been mixed.
        ar << (WORD)0xBEEF;
    }, 128);
    ASSERT_EQ(50u * 13 + 1000 + 2, b.size());
    Load(b, [&](CArchive& ar) {
        for (int i = 0; i < 50; ++i)
        {
            BYTE by; DWORD dw; double d;
            ar >> by >> dw >> d;
            ASSERT_EQ((BYTE)i, by);
            ASSERT_EQ((DWORD)(i * 1000003), dw);
            // Exact comparison is right here: the eight bytes of the double are stored unchanged,
            // so no rounding can occur.
            ASSERT_EQ((double)i / 3, d);
        }
        Bytes back(block.size());
        EXPECT_EQ(block.size(), ar.Read(back.data(), (UINT)back.size()));
        EXPECT_EQ(block, back);
        WORD w;
        ar >> w;
        EXPECT_EQ(0xBEEF, w);
    }, 128);
}

TEST(CArchiveBuffer, EndOfDataAndShortRead)
{
    Bytes b{1, 2, 3};
    EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] {
                  Load(b, [](CArchive& ar) {
                      DWORD dw;
                      ar >> dw;
                  });
              }));
    Load(b, [](CArchive& ar) {
        BYTE buf[8] = {0};
        // Read reports a shortage by its count and doesn't throw, unlike the extraction operators
        // above. At the end of the data it returns 0.
        EXPECT_EQ(3u, ar.Read(buf, sizeof buf));
        EXPECT_EQ(3, buf[2]);
        EXPECT_EQ(0u, ar.Read(buf, sizeof buf));
    });
}

TEST(CArchiveBuffer, WrongDirectionThrows)
{
    // Declared before the archives so that it outlives them; a storing archive still writes to its
    // file when it is destroyed.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_FALSE(ar.IsLoading());
        // The cause names what the archive can do, not what was tried: reading from a storing
        // archive gives writeOnly, writing to a loading one gives readOnly.
        EXPECT_EQ(CArchiveException::writeOnly, ArchiveCause([&] {
                      int i;
                      ar >> i;
                  }));
        EXPECT_EQ(CArchiveException::writeOnly, ArchiveCause([&] { ar.ReadCount(); }));
        // A refused read must leave the archive usable for storing.
        ar << 1;
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_EQ(&file, ar.GetFile());
    EXPECT_EQ(CArchiveException::readOnly, ArchiveCause([&] { ar << 1; }));
    EXPECT_EQ(CArchiveException::readOnly, ArchiveCause([&] { ar.WriteObject(NULL); }));
}

TEST(CArchiveBuffer, FlushAndCloseMoveTheFile)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << (DWORD)1;
        EXPECT_EQ(0u, file.GetLength());   // still buffered
        ar.Flush();
        EXPECT_EQ(4u, file.GetLength());
        ar << (DWORD)2;
    }   // the destructor closes and writes
    EXPECT_EQ(8u, file.GetLength());

    {
        // The file stands at 8 after the previous archive. With this flag the destructor drops the
        // buffered DWORD, so a caller who sets it has to call Close or Flush to keep the data.
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        ar << (DWORD)3;
    }   // ...unless told not to
    EXPECT_EQ(8u, file.GetLength());

    // A loading archive reads ahead; closing it hands the unread bytes back to the file.
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        DWORD dw;
        ar >> dw;
        EXPECT_EQ(1u, dw);
        // The archive has buffered more than the four bytes extracted, so Close must move the file
        // back to 4 for the next reader to find the second DWORD.
        ar.Close();
    }
    EXPECT_EQ(4u, file.GetPosition());

    // Abort drops what a storing archive holds.
    file.SeekToEnd();
    {
        CArchive ar(&file, CArchive::store);
        ar << (DWORD)4;
        // After Abort the destructor has nothing left to write, so the length stays at 8 although
        // a DWORD was inserted.
        ar.Abort();
    }
    EXPECT_EQ(8u, file.GetLength());
}

TEST(CArchiveText, LinesRoundTrip)
{
    Bytes b = Store([](CArchive& ar) {
        ar.WriteString(L"first\r\n");
        ar.WriteString(CString(L'x', 300) + L"\n");
        ar.WriteString(L"last");
    });
    // WriteString stores bare two-byte characters with neither a length nor a terminating zero, so
    // only the line ends separate the texts: 7 for "first" with its \r\n, 301 for the long line, 4
    // for "last".
    EXPECT_EQ((size_t)(7 + 301 + 4) * 2, b.size());
    EXPECT_EQ('f', b[0]);
    EXPECT_EQ(0, b[1]);
    Load(b, [](CArchive& ar) {
        CString line;
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_STREQ(L"first", line.GetString());
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_TRUE(line == CString(L'x', 300));
        wchar_t buf[10];
        // The limit counts characters without the terminating zero, so a buffer of 10 allows 9.
        // The result is the buffer itself, or NULL once no data is left.
        EXPECT_EQ(buf, ar.ReadString(buf, 9));
        EXPECT_STREQ(L"last", buf);
        EXPECT_FALSE(ar.ReadString(line));
        EXPECT_EQ(NULL, ar.ReadString(buf, 9));
    });
}

TEST(CArchiveText, LineEdges)
{
    // A buffer read stops at its size and the next read goes on with the same line; a lone "\r"
    // at the end of the data ends a line that has no characters.
    Bytes b = Store([](CArchive& ar) { ar.WriteString(L"abcdef\n\r"); });
    Load(b, [](CArchive& ar) {
        wchar_t buf[5];
        EXPECT_EQ(buf, ar.ReadString(buf, 4));
        EXPECT_STREQ(L"abcd", buf);
        EXPECT_EQ(buf, ar.ReadString(buf, 4));
        EXPECT_STREQ(L"ef", buf);
        // Only the lone "\r" is left. The buffer form answers NULL because it has no characters to
        // return, whereas the CString form below reports the same spot as an empty line.
        EXPECT_EQ(NULL, ar.ReadString(buf, 4));
    });
    Load(b, [](CArchive& ar) {
        CString line;
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_STREQ(L"abcdef", line.GetString());
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_TRUE(line.IsEmpty());
        EXPECT_FALSE(ar.ReadString(line));
    });
    // "\r" takes the next character as its "\n", whatever it is.
    Bytes c = Store([](CArchive& ar) { ar.WriteString(L"a\rbc"); });
    Load(c, [](CArchive& ar) {
        CString line;
        EXPECT_TRUE(ar.ReadString(line));
        // The "\r" ends the line and the 'b' is swallowed in place of a "\n", so the next line
        // starts at 'c'.
        EXPECT_STREQ(L"a", line.GetString());
        EXPECT_TRUE(ar.ReadString(line));
        EXPECT_STREQ(L"c", line.GetString());
    });
}

// ---------------------------------------------------------------------------------------------
// Classes and objects

TEST(CArchiveObject, NullObjectAndClassRecordBytes)
{
    // A null pointer is the WORD tag 0, which is why map indexes start at 1.
    EXPECT_EQ((Bytes{0, 0}), Store([](CArchive& ar) { ar << (CObject*)NULL; }));

    Bytes b = Store([](CArchive& ar) { RUNTIME_CLASS(CArTestNode)->Store(ar); });
    // A class record is the schema, the name's length and the name. Stored on its own like this,
    // it has no tag in front and takes no map index.
    Bytes expected{1, 0, 11, 0};
    AppendText(expected, "CArTestNode");
    EXPECT_EQ(expected, b);
    Load(b, [](CArchive& ar) {
        UINT nSchema = 0;
        EXPECT_EQ(RUNTIME_CLASS(CArTestNode), CRuntimeClass::Load(ar, &nSchema));
        EXPECT_EQ(1u, nSchema);
    });
}

TEST(CArchiveObject, TagsForNewClassKnownClassAndKnownObject)
{
    CArTestNode a(5), b(6);
    // Classes and objects share one numbering in the order they first appear, which a reader must
    // repeat exactly for the references to resolve.
    Bytes bytes = Store([&](CArchive& ar) { ar << &a << &b << &a; });

    Bytes expected{0xFF, 0xFF, 1, 0, 11, 0};   // new class (index 1), schema 1, name length 11
    AppendText(expected, "CArTestNode");
    Append(expected, {5, 0, 0, 0, 0, 0});      // object a (index 2): value, null next
    // The top bit marks a class: 0x8001 means a new object of the class at index 1, while a plain
    // 0x0002 refers to the object at index 2.
    Append(expected, {0x01, 0x80});            // class reference to index 1
    Append(expected, {6, 0, 0, 0, 0, 0});      // object b (index 3)
    Append(expected, {2, 0});                  // a again: object reference
    EXPECT_EQ(expected, bytes);
}

TEST(CArchiveObject, GraphWithSharingAndCycleRoundTrips)
{
    CArTestNode a(1);
    CArTestDerived d;
    d.m_nValue = 2;
    a.m_pNext = &d;
    d.m_pNext = &a;   // cycle
    // Storing a already takes in d through m_pNext, and d's pointer back to a becomes a reference
    // to index 2. With the derived class at 3 and d at 4, the second insertion writes just the tag
    // 4.
    Bytes bytes = Store([&](CArchive& ar) { ar << &a << &d << (CObject*)NULL; });

    Load(bytes, [](CArchive& ar) {
        CArTestNode* pA = NULL;
        CArTestNode* pD = NULL;
        // Starts as a non-null value, so that a null afterwards must have come from the archive.
        CObject* pNull = (CObject*)1;
        ar >> pA >> pD >> pNull;
        ASSERT_NE(nullptr, pA);
        ASSERT_NE(nullptr, pD);
        EXPECT_EQ(nullptr, pNull);
        EXPECT_EQ(RUNTIME_CLASS(CArTestNode), pA->GetRuntimeClass());
        EXPECT_EQ(RUNTIME_CLASS(CArTestDerived), pD->GetRuntimeClass());
        EXPECT_EQ(1, pA->m_nValue);
        EXPECT_EQ(2, pD->m_nValue);
        EXPECT_EQ(pD, pA->m_pNext);   // one object, not a copy
        EXPECT_EQ(pA, pD->m_pNext);
        EXPECT_EQ(1u, pA->m_nSchemaSeen);
        // Each object is deleted once; the node destructors don't follow m_pNext, so the cycle
        // does no harm.
        delete pA;
        delete pD;
    });
}

TEST(CArchiveObject, LoadErrors)
{
    CArTestNode node(3);
    Bytes good = Store([&](CArchive& ar) { ar << &node; });

    Bytes unknown{0xFF, 0xFF, 1, 0, 11, 0};
    AppendText(unknown, "CArTestNope");
    // The six bytes a CArTestNode would need. With them in place the unknown name is the only
    // fault, not a lack of data.
    Append(unknown, {0, 0, 0, 0, 0, 0});

    Bytes wrongSchema = good;
    // Bytes 0 and 1 are the new-class tag, so byte 2 is the low half of the schema. CArTestNode
    // isn't versionable and accepts only schema 1.
    wrongSchema[2] = 2;

    Bytes classIndexIsObject = good;
    Append(classIndexIsObject, {0x02, 0x80});   // "class" 2 is the object

    // Index 7 is asked for while the map holds no entries.
    Bytes objectIndexTooBig{7, 0};

    struct Case
    {
        const char* name;
        Bytes bytes;
        // NULL accepts whatever class is stored. Otherwise the stored class must be the requested
        // one or derived from it; a stored base class doesn't satisfy a request for a derived one.
        const CRuntimeClass* pRequested;
        int cause;
    } cases[] = {
        {"unknown class", unknown, NULL, CArchiveException::badClass},
        {"other class requested", good, RUNTIME_CLASS(CArTestOther), CArchiveException::badClass},
        {"derived class requested", good, RUNTIME_CLASS(CArTestDerived), CArchiveException::badClass},
        {"schema mismatch", wrongSchema, NULL, CArchiveException::badSchema},
        {"object index too big", objectIndexTooBig, NULL, CArchiveException::badIndex},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.cause, ArchiveCause([&] {
                      Load(c.bytes, [&](CArchive& ar) { ar.ReadObject(c.pRequested); });
                  })) << c.name;
    }

    // A class reference that points at an object.
    EXPECT_EQ(CArchiveException::badIndex, ArchiveCause([&] {
                  Load(classIndexIsObject, [](CArchive& ar) {
                      // This first read must succeed, since it puts the class at index 1 and the
                      // object at index 2. The object is deleted before the second read because
                      // that one throws.
                      CObject* p = ar.ReadObject(NULL);
                      delete p;
                      ar.ReadObject(NULL);
                  });
              }));

    // The base class requested accepts the stored class.
    Load(good, [](CArchive& ar) {
        CObject* p = ar.ReadObject(RUNTIME_CLASS(CObject));
        EXPECT_TRUE(p != NULL && p->IsKindOf(RUNTIME_CLASS(CArTestNode)));
        delete p;
    });
}

TEST(CArchiveObject, EveryTruncationIsEndOfFile)
{
    CArTestNode a(1), b(2);
    a.m_pNext = &b;
    Bytes full = Store([&](CArchive& ar) { ar << &a << &b; });
    // The data is 31 bytes long: 17 for tag and class record, 4 for a's value, 8 for b with its
    // class reference, 2 for the closing reference to b. Cuts at 29 and 30 thus fail only at p2.
    for (size_t cut = 0; cut < full.size(); ++cut)
    {
        Bytes part(full.begin(), full.begin() + cut);
        EXPECT_EQ(CArchiveException::endOfFile, ArchiveCause([&] {
                      Load(part, [](CArchive& ar) {
                          CArTestNode* p1 = NULL;
                          CArTestNode* p2 = NULL;
                          ar >> p1 >> p2;
                          delete p1;
                      });
                  })) << "cut at " << cut;
    }
}

TEST(CArchiveObject, VersionableSchemaIsReportedPerClass)
{
    // Written by an older program with schema 1; the second object uses a class reference.
    Bytes b{0xFF, 0xFF, 1, 0, 16, 0};
    AppendText(b, "CArTestVersioned");
    // Two bytes suffice for the second object because this class stores no fields. A class
    // reference has no schema either, so the archive must remember the 1 from the class record.
    Append(b, {0x01, 0x80});
    Load(b, [](CArchive& ar) {
        CObject* p1 = ar.ReadObject(RUNTIME_CLASS(CArTestVersioned));
        CObject* p2 = ar.ReadObject(RUNTIME_CLASS(CArTestVersioned));
        ASSERT_TRUE(p1 && p2);
        EXPECT_EQ(1u, static_cast<CArTestVersioned*>(p1)->m_nSchemaSeen);
        EXPECT_EQ(1u, static_cast<CArTestVersioned*>(p2)->m_nSchemaSeen);
        delete p1;
        delete p2;
    });

    // Current data: the schema without the versionable bit, stored as a WORD.
    CArTestVersioned v;
    Bytes cur = Store([&](CArchive& ar) { ar << &v; });
    // Bytes 2 and 3 follow the new-class tag. A versionable bit left in the schema would make them
    // differ from 3 and 0.
    EXPECT_EQ(3, cur[2]);
    EXPECT_EQ(0, cur[3]);
    Load(cur, [](CArchive& ar) {
        CObject* p = ar.ReadObject(NULL);
        EXPECT_EQ(3u, static_cast<CArTestVersioned*>(p)->m_nSchemaSeen);
        delete p;
    });
}

TEST(CArchiveObject, SerializeClassAndReadClass)
{
    Bytes b = Store([](CArchive& ar) {
        ar.SerializeClass(RUNTIME_CLASS(CArTestVersioned));
        ar.WriteClass(RUNTIME_CLASS(CArTestVersioned));
        ar.WriteObject(NULL);
    });
    // The first call writes tag and class record, 6 + 16 bytes. The class is then known, so
    // WriteClass adds a two-byte reference, and the null object adds its two-byte tag.
    EXPECT_EQ(6u + 16 + 2 + 2, b.size());
    Load(b, [](CArchive& ar) {
        ar.SerializeClass(RUNTIME_CLASS(CArTestVersioned));
        EXPECT_EQ(3u, ar.GetObjectSchema());
        EXPECT_EQ((UINT)-1, ar.GetObjectSchema());   // reading resets it
        UINT nSchema = 0;
        // The stored class is returned, not the requested base, and the schema comes along
        // although the data here is just a reference.
        EXPECT_EQ(RUNTIME_CLASS(CArTestVersioned), ar.ReadClass(RUNTIME_CLASS(CObject), &nSchema));
        EXPECT_EQ(3u, nSchema);
        // An object tag where a class is expected.
        EXPECT_EQ(CArchiveException::badIndex, ArchiveCause([&] { ar.ReadClass(); }));
    });
    Load(b, [](CArchive& ar) {
        ar.ReadClass();
        ar.ReadClass();
        DWORD obTag = 99;
        // Given a place for the tag, ReadClass returns NULL for an object instead of throwing and
        // hands the tag over. The 99 set before shows that the 0 was really written.
        EXPECT_EQ(NULL, ar.ReadClass(NULL, NULL, &obTag));
        EXPECT_EQ(0u, obTag);
    });
}

TEST(CArchiveObject, ClassesWithoutSchemaAreRefused)
{
    CArTestNotSerial o;
    // Storing fails at once, so no data arises that couldn't be loaded again.
    EXPECT_EQ(CArchiveException::badClass, ArchiveCause([&] { Store([&](CArchive& ar) { ar << &o; }); }));
    // Stored data that names a class without a schema.
    Bytes b{0xFF, 0xFF, 0xFF, 0xFF, 16, 0};
    // The class itself can be found by name; the refusal comes from its schema value 0xFFFF, which
    // marks a class that can't be serialised.
    AppendText(b, "CArTestNotSerial");
    EXPECT_EQ(CArchiveException::badClass, ArchiveCause([&] { Load(b, [](CArchive& ar) { ar.ReadObject(NULL); }); }));
}

TEST(CArchiveObject, BigTagsPastTheWordRange)
{
    // Fill the map with placeholder entries so that the next class gets index 0x7FFF.
    const DWORD nFill = 0x7FFE;
    auto mapFillers = [&](CArchive& ar) {
        // The pointers are made up: non-null and distinct, so that each takes an index of its own.
        // They point at no object, so nothing may dereference them.
        for (DWORD i = 0; i < nFill; ++i)
            ar.MapObject(reinterpret_cast<CObject*>((UINT_PTR)(i + 1) * 16));
    };
    CArTestNode a(7), b(8);
    Bytes bytes = Store([&](CArchive& ar) {
        mapFillers(ar);
        ar << &a << &b << &a;
    });

    Bytes expected{0xFF, 0xFF, 1, 0, 11, 0};   // new class: index 0x7FFF
    AppendText(expected, "CArTestNode");
    Append(expected, {7, 0, 0, 0, 0, 0});      // a: index 0x8000
    // The WORD 0x7FFF announces a DWORD tag, so that index can't be written in the short form. In
    // the long form the class bit moves to the top of the DWORD: 0x80000000 plus 0x7FFF.
    Append(expected, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80});   // big class tag 0x80007FFF
    Append(expected, {8, 0, 0, 0, 0, 0});
    Append(expected, {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00});   // big object reference 0x8000
    EXPECT_EQ(expected, bytes);

    Load(bytes, [&](CArchive& ar) {
        // The reader must fill its map just as the writer did, or the stored indexes would point
        // at the wrong entries.
        mapFillers(ar);
        CArTestNode *p1, *p2, *p3;
        ar >> p1 >> p2 >> p3;
        EXPECT_EQ(7, p1->m_nValue);
        EXPECT_EQ(8, p2->m_nValue);
        EXPECT_EQ(p1, p3);
        delete p1;
        delete p2;
    });
}

TEST(CArchiveObject, MapObjectMakesExternalObjectsReferable)
{
    CArTestNode external(9), inner(1);
    inner.m_pNext = &external;
    Bytes bytes = Store([&](CArchive& ar) {
        ar.MapObject(&external);   // index 1: written elsewhere
        ar << &inner;
    });
    // inner's next is written as a reference to index 1, not as a new object.
    EXPECT_EQ((Bytes{1, 0}), Bytes(bytes.end() - 2, bytes.end()));

    CArTestNode replacement(10);
    Load(bytes, [&](CArchive& ar) {
        // Mapped before the first read, matching the writer, so that index 1 stands for this
        // object. The data says nothing about its value; the two sides agree on its place alone.
        ar.MapObject(&replacement);
        CArTestNode* p = NULL;
        ar >> p;
        EXPECT_EQ(&replacement, p->m_pNext);
        // Deletes the loaded node and nothing else: its m_pNext points at replacement, which lives
        // on the stack.
        delete p;
    });
}
