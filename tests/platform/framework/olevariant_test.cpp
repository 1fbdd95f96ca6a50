// COleVariant and COleCurrency: what each constructor and assignment makes, ownership of the
// contained strings, conversion failures, comparison, and the exact archive bytes of every stored
// type (and the refusal of the types that have none).
#include <framework/OleVariant.h>
#include <framework/Archive.h>
#include <framework/Collections.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include "archive_bytes.h"

#include <string.h>
#include <functional>
#include <vector>

// Tests the variant and currency wrappers by building values, changing them and reading the public
// VARIANT or CY fields directly. Most tests walk a table of cases, and the case name or input goes
// into the failure message. Archive tests pass a lambda to Store, compare the bytes it returns
// with a literal list, and feed bytes to Load to rebuild the value. Failures that surface as
// COleException go through OleError, which turns them into an SCODE to compare. Several tests
// reuse one object from step to step, so the order of statements within a test matters.
typedef std::vector<BYTE> Bytes;

namespace
{

using dm_test::Load;
using dm_test::Store;

// The SCODE of the COleException fn throws; S_OK when it throws none.
SCODE OleError(const std::function<void()>& fn)
{
    // Only COleException is caught here. Any other exception, such as CArchiveException, passes
    // through to the caller, so a test that expects one needs its own try block.
    try
    {
        fn();
    }
    catch (COleException* e)
    {
        // The code is copied out first because Delete may destroy the exception object.
        SCODE sc = e->m_sc;
        e->Delete();
        return sc;
    }
    return S_OK;
}

CString BstrText(const VARIANT& v)
{
    // The length comes from the BSTR itself, so embedded zeros are kept instead of ending the
    // text. The type is not checked: v must hold a VT_BSTR.
    return CString(v.bstrVal, (int)SysStringLen(v.bstrVal));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// COleVariant

TEST(COleVariant, ConstructorsMakeTheRightType)
{
    COleVariant empty;
    EXPECT_EQ(VT_EMPTY, empty.vt);

    // A bool is normalised to VARIANT_TRUE, which is -1, so 5, 9 and true give the same payload.
    // Currency is held in ten-thousandths: 3 units and 2500 give 3 * 10000 + 2500 = 32500.
    struct Case
    {
        const char* what;
        COleVariant v;
        VARTYPE vt;
        LONGLONG value;  // the integer payload, where there is one
    } cases[] = {
        {"BYTE", COleVariant((BYTE)200), VT_UI1, 200},
        {"short", COleVariant((short)-7), VT_I2, -7},
        {"short as bool", COleVariant((short)5, VT_BOOL), VT_BOOL, VARIANT_TRUE},
        {"short false", COleVariant((short)0, VT_BOOL), VT_BOOL, VARIANT_FALSE},
        {"int", COleVariant(-70000), VT_I4, -70000},
        {"int as error", COleVariant((int)DISP_E_PARAMNOTFOUND, VT_ERROR), VT_ERROR, DISP_E_PARAMNOTFOUND},
        {"long", COleVariant(123456L), VT_I4, 123456},
        {"long as error", COleVariant((long)E_FAIL, VT_ERROR), VT_ERROR, E_FAIL},
        {"long as bool", COleVariant(9L, VT_BOOL), VT_BOOL, VARIANT_TRUE},
        {"bool", COleVariant(true), VT_BOOL, VARIANT_TRUE},
        {"LONGLONG", COleVariant((LONGLONG)-5000000000LL), VT_I8, -5000000000LL},
        {"ULONGLONG", COleVariant((ULONGLONG)5000000000ULL), VT_UI8, 5000000000LL},
        {"currency", COleVariant(COleCurrency(3, 2500)), VT_CY, 32500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.vt, c.v.vt);
        LONGLONG got = 0;
        // The union member is picked by the expected type. If the check above has already failed,
        // the value read here comes from the wrong member and its own failure means little.
        switch (c.vt)
        {
        case VT_UI1: got = c.v.bVal; break;
        case VT_I2: got = c.v.iVal; break;
        case VT_BOOL: got = c.v.boolVal; break;
        case VT_I4: got = c.v.lVal; break;
        case VT_ERROR: got = c.v.scode; break;
        // The unsigned case can share the signed member because 5000000000 is well below the
        // signed 64-bit limit.
        case VT_I8: case VT_UI8: got = c.v.llVal; break;
        case VT_CY: got = c.v.cyVal.int64; break;
        }
        EXPECT_EQ(c.value, got);
    }

    // These fractions are exact in binary, so the float, double and date values can be compared
    // with plain equality.
    COleVariant f(1.5f), d(2.25), date(-1.25, VT_DATE), odt(COleDateTime(-1.25));
    EXPECT_EQ(VT_R4, f.vt);
    EXPECT_EQ(1.5f, f.fltVal);
    EXPECT_EQ(VT_R8, d.vt);
    EXPECT_EQ(2.25, d.dblVal);
    EXPECT_EQ(VT_DATE, date.vt);
    EXPECT_EQ(-1.25, date.date);
    EXPECT_EQ(VT_DATE, odt.vt);
    EXPECT_EQ(-1.25, odt.date);

    // Strings: wide, "T", narrow and CString (whose embedded zero survives).
    COleVariant s1(L"wide"), s2(L"tee", VT_BSTRT), s3("narrow"), s4(CString(L"a\0b", 3));
    EXPECT_EQ(VT_BSTR, s1.vt);
    EXPECT_STREQ(L"wide", BstrText(s1).GetString());
    EXPECT_EQ(VT_BSTR, s2.vt);
    EXPECT_STREQ(L"tee", BstrText(s2).GetString());
    EXPECT_EQ(VT_BSTR, s3.vt);
    EXPECT_STREQ(L"narrow", BstrText(s3).GetString());
    // Three characters are counted: the embedded zero is one of them, and the 'b' after it must
    // still be there.
    EXPECT_EQ(3u, SysStringLen(s4.bstrVal));
    EXPECT_EQ(L'b', s4.bstrVal[2]);
}

TEST(COleVariant, ByteArraysBecomeOwnedByteVectors)
{
    CByteArray bytes;
    const BYTE abSource[] = {0x00, 0xFF, 0x10, 0x80};
    for (BYTE b : abSource)
        bytes.Add(b);

    COleVariant v(bytes);
    // An assertion rather than an expectation, because the lines below dereference parray, which
    // is meaningful only for an array type.
    ASSERT_EQ(VT_ARRAY | VT_UI1, v.vt);
    ASSERT_EQ(1u, SafeArrayGetDim(v.parray));
    // The bounds start at -1, so a call that failed to fill them in would not pass for 0 or 3.
    LONG lLower = -1, lUpper = -1;
    SafeArrayGetLBound(v.parray, 1, &lLower);
    SafeArrayGetUBound(v.parray, 1, &lUpper);
    EXPECT_EQ(0, lLower);
    EXPECT_EQ(3, lUpper);
    EXPECT_EQ(0, memcmp(v.parray->pvData, abSource, sizeof(abSource)));

    // The variant keeps its own copy, and equal bytes make equal variants.
    bytes[1] = 0x01;
    // The source array now has 0x01 at this index. Seeing 0xFF here shows that the variant does
    // not share the array's storage.
    EXPECT_EQ(0xFF, ((const BYTE*)v.parray->pvData)[1]);
    EXPECT_FALSE(v == static_cast<const VARIANT&>(COleVariant(bytes)));
    bytes[1] = 0xFF;
    EXPECT_TRUE(v == static_cast<const VARIANT&>(COleVariant(bytes)));

    // Braces are needed: with parentheses this line would declare a function named empty instead
    // of a variable.
    COleVariant empty{CByteArray()};
    ASSERT_EQ(VT_ARRAY | VT_UI1, empty.vt);
    // lUpper still holds 3 from the first array, so the -1 must come from this call. For a vector
    // with lower bound 0 and no elements, the upper bound is 0 + 0 - 1 = -1.
    SafeArrayGetUBound(empty.parray, 1, &lUpper);
    EXPECT_EQ(-1, lUpper);
}

TEST(COleVariant, CopiesOwnTheirStrings)
{
    COleVariant original(L"text");
    COleVariant copy(original);
    COleVariant fromVariant(static_cast<const VARIANT&>(original));
    COleVariant assigned;
    assigned = original;
    // Copy construction, construction from a plain VARIANT and assignment must each allocate a
    // string. With a shared pointer, two destructors would free the same BSTR.
    for (COleVariant* v : {&copy, &fromVariant, &assigned})
    {
        EXPECT_EQ(VT_BSTR, v->vt);
        EXPECT_NE(original.bstrVal, v->bstrVal);
        EXPECT_STREQ(L"text", v->bstrVal);
    }
    // Writes into the copy's buffer, turning "text" into "next". The original must not change, and
    // the moved-to variant below is recognised by this edited text.
    copy.bstrVal[0] = L'n';
    EXPECT_STREQ(L"text", original.bstrVal);

    // An assignment that cleared the target before copying would free its own source here.
    assigned = assigned;  // self-assignment keeps the value
    EXPECT_STREQ(L"text", assigned.bstrVal);

    COleVariant moved(std::move(copy));
    // The moved-from variant must be empty, or both objects would free the string that moved now
    // owns.
    EXPECT_EQ(VT_EMPTY, copy.vt);
    EXPECT_STREQ(L"next", moved.bstrVal);

    // Replacing a string by a number and back frees and reallocates as needed.
    assigned = 5L;
    EXPECT_EQ(VT_I4, assigned.vt);
    assigned = CString(L"again");
    EXPECT_EQ(VT_BSTR, assigned.vt);
    EXPECT_STREQ(L"again", assigned.bstrVal);
    assigned.Clear();
    EXPECT_EQ(VT_EMPTY, assigned.vt);
}

TEST(COleVariant, AssignmentKeepsACompatibleType)
{
    // The target's type survives only for some pairs: short or long into bool, long into error,
    // and double into date. The other rows take the type of the assigned value, even where the old
    // type could hold it: a short into a long becomes VT_I2, and a LONGLONG into a bool becomes
    // VT_I8.
    struct Case
    {
        const char* what;
        COleVariant start;
        std::function<void(COleVariant&)> assign;
        VARTYPE vt;
    } cases[] = {
        {"short into bool", COleVariant(true), [](COleVariant& v) { v = (short)0; }, VT_BOOL},
        {"long into error", COleVariant((long)E_FAIL, VT_ERROR), [](COleVariant& v) { v = 7L; }, VT_ERROR},
        {"long into bool", COleVariant(false), [](COleVariant& v) { v = 7L; }, VT_BOOL},
        {"double into date", COleVariant(1.0, VT_DATE), [](COleVariant& v) { v = 2.5; }, VT_DATE},
        {"short into long", COleVariant(7L), [](COleVariant& v) { v = (short)3; }, VT_I2},
        {"double into string", COleVariant(L"x"), [](COleVariant& v) { v = 2.5; }, VT_R8},
        {"date into double", COleVariant(2.0), [](COleVariant& v) { v = COleDateTime(3.0); }, VT_DATE},
        {"currency into int", COleVariant(1), [](COleVariant& v) { v = COleCurrency(1, 0); }, VT_CY},
        {"byte into string", COleVariant(L"x"), [](COleVariant& v) { v = (BYTE)1; }, VT_UI1},
        {"float into empty", COleVariant(), [](COleVariant& v) { v = 1.0f; }, VT_R4},
        {"bool into int", COleVariant(1), [](COleVariant& v) { v = true; }, VT_BOOL},
        {"LONGLONG into bool", COleVariant(true), [](COleVariant& v) { v = (LONGLONG)1; }, VT_I8},
    };
    // The reference is not const because the lambda assigns to the case's own start value.
    for (Case& c : cases)
    {
        c.assign(c.start);
        EXPECT_EQ(c.vt, c.start.vt) << c.what;
    }

    COleVariant b(true);
    b = (short)0;
    EXPECT_EQ(VARIANT_FALSE, b.boolVal);
    // A kept VT_BOOL stores the truth of the number and not the number itself: 5 becomes
    // VARIANT_TRUE (-1), just as 0 became VARIANT_FALSE above.
    b = 5L;
    EXPECT_EQ(VARIANT_TRUE, b.boolVal);
    COleVariant err((long)E_FAIL, VT_ERROR);
    err = (long)E_ABORT;
    EXPECT_EQ(E_ABORT, err.scode);
    COleVariant date(1.0, VT_DATE);
    date = 2.5;
    EXPECT_EQ(2.5, date.date);
}

TEST(COleVariant, ChangeTypeConvertsOrThrows)
{
    // Without a source argument the variant converts its own value in place.
    COleVariant v(42L);
    v.ChangeType(VT_BSTR);
    EXPECT_EQ(VT_BSTR, v.vt);
    EXPECT_STREQ(L"42", v.bstrVal);

    COleVariant target;
    COleVariant source(L"12");
    target.ChangeType(VT_I2, &source);
    EXPECT_EQ(VT_I2, target.vt);
    EXPECT_EQ(12, target.iVal);
    EXPECT_EQ(VT_BSTR, source.vt);  // the source is left alone

    COleVariant text(L"not a number");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, OleError([&] { text.ChangeType(VT_I4); }));
    COleVariant big(100000L);
    // 100000 is above 32767, the largest VT_I2 value, so the conversion must report overflow
    // instead of cutting off the high bits.
    EXPECT_EQ(DISP_E_OVERFLOW, OleError([&] { big.ChangeType(VT_I2); }));
    EXPECT_EQ(S_OK, OleError([&] { big.ChangeType(VT_I4); }));  // same type: nothing to do
}

TEST(COleVariant, AttachAndDetachHandOverOwnership)
{
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_BSTR;
    raw.bstrVal = SysAllocString(L"owned");
    // Remembered so the test can follow one allocation: the same address must appear in v after
    // Attach and in out after Detach, which rules out a hidden copy.
    BSTR pointer = raw.bstrVal;

    // The variant already holds a string, so Attach has an old value to replace.
    COleVariant v(L"previous");
    v.Attach(raw);
    // raw must give up its claim. It would otherwise still describe a string that v now frees.
    EXPECT_EQ(VT_EMPTY, raw.vt);
    EXPECT_EQ(pointer, v.bstrVal);

    VARIANT out = v.Detach();
    EXPECT_EQ(VT_EMPTY, v.vt);
    EXPECT_EQ(VT_BSTR, out.vt);
    EXPECT_EQ(pointer, out.bstrVal);
    // After Detach the caller owns the string, and a plain VARIANT has no destructor, so it has to
    // be cleared by hand.
    VariantClear(&out);

    LPVARIANT pv = v;
    LPCVARIANT pcv = static_cast<const COleVariant&>(v);
    // Both conversions return the address of the object's own VARIANT base, not of a copy, so the
    // pointers stay valid only as long as v does.
    EXPECT_EQ(static_cast<VARIANT*>(&v), pv);
    EXPECT_EQ(pv, pcv);

    v.SetString(L"set", VT_BSTRT);
    EXPECT_EQ(VT_BSTR, v.vt);
    EXPECT_STREQ(L"set", v.bstrVal);
}

TEST(COleVariant, EqualityComparesTypeAndValue)
{
    SAFEARRAY* a1 = SafeArrayCreateVector(VT_I4, 0, 3);
    SAFEARRAY* a2 = SafeArrayCreateVector(VT_I4, 0, 3);
    // Fills two separate arrays with 0, 10, 20, so they can compare equal only by content and not
    // by pointer.
    for (LONG i = 0; i < 3; ++i)
    {
        LONG value = i * 10;
        SafeArrayPutElement(a1, &i, &value);
        SafeArrayPutElement(a2, &i, &value);
    }
    COleVariant arr1, arr2;
    // Setting vt and parray by hand passes the array to the variant, whose destructor then frees
    // it. That is why there is no SafeArrayDestroy in this test.
    arr1.vt = VT_ARRAY | VT_I4;
    arr1.parray = a1;
    arr2.vt = VT_ARRAY | VT_I4;
    arr2.parray = a2;

    // Equality needs the same type as well as the same value, so long 5 and short 5 differ, as do
    // a date and a double of 1.5. The two bools match because both inputs are stored as
    // VARIANT_TRUE. The I8 value 1 << 40 has a zero low half, so it exercises the high 32 bits.
    struct Case
    {
        const char* what;
        COleVariant a, b;
        bool equal;
    } cases[] = {
        {"empty", COleVariant(), COleVariant(), true},
        {"same long", COleVariant(5L), COleVariant(5L), true},
        {"different long", COleVariant(5L), COleVariant(6L), false},
        {"long vs short", COleVariant(5L), COleVariant((short)5), false},
        {"strings by content", COleVariant(L"abc"), COleVariant(CString(L"abc")), true},
        {"different strings", COleVariant(L"abc"), COleVariant(L"abd"), false},
        {"prefix", COleVariant(L"ab"), COleVariant(L"abc"), false},
        {"case matters", COleVariant(L"abc"), COleVariant(L"ABC"), false},
        {"dates", COleVariant(COleDateTime(1.5)), COleVariant(1.5, VT_DATE), true},
        {"date vs double", COleVariant(1.5, VT_DATE), COleVariant(1.5), false},
        {"currency", COleVariant(COleCurrency(1, 5)), COleVariant(COleCurrency(1, 5)), true},
        {"currency differs", COleVariant(COleCurrency(1, 5)), COleVariant(COleCurrency(1, 6)), false},
        {"bools", COleVariant(true), COleVariant((short)1, VT_BOOL), true},
        {"I8", COleVariant((LONGLONG)1 << 40), COleVariant((LONGLONG)1 << 40), true},
        {"arrays by content", arr1, arr2, true},
    };
    for (const Case& c : cases)
    {
        // The two casts choose different overloads, one taking a VARIANT reference and one a
        // pointer, so each row covers both forms along with both operators.
        EXPECT_EQ(c.equal, c.a == static_cast<const VARIANT&>(c.b)) << c.what;
        EXPECT_EQ(!c.equal, c.a != static_cast<LPCVARIANT>(c.b)) << c.what;
    }

    LONG index = 2, other = 99;
    // Changes the last element from 20 to 99. The type, bounds and first two elements still agree,
    // so the comparison has to reach the end of the data.
    SafeArrayPutElement(arr2.parray, &index, &other);
    EXPECT_FALSE(arr1 == static_cast<const VARIANT&>(arr2));
    // A null pointer compares as unequal and is not dereferenced.
    EXPECT_FALSE(arr1 == static_cast<LPCVARIANT>(NULL));
}

TEST(COleVariant, ArchiveBytesOfEachType)
{
    COleVariant nullVar;
    // VT_NULL has no payload, so setting the type is enough to make a complete value.
    nullVar.vt = VT_NULL;
    // Each form is a two-byte type, low byte first, followed by the payload if there is one. A
    // BSTR has a four-byte length that counts bytes, not characters: "ab" stores 4. Currency -1 is
    // the 64-bit integer -10000, or 0xFFFFFFFFFFFFD8F0, which gives F0 D8 and then six FF bytes.
    struct Case
    {
        const char* what;
        COleVariant v;
        Bytes bytes;
    } cases[] = {
        {"empty", COleVariant(), {0x00, 0x00}},
        {"null", nullVar, {0x01, 0x00}},
        {"I2", COleVariant((short)-2), {0x02, 0x00, 0xFE, 0xFF}},
        {"I4", COleVariant(0x01020304L), {0x03, 0x00, 0x04, 0x03, 0x02, 0x01}},
        {"R4", COleVariant(1.5f), {0x04, 0x00, 0x00, 0x00, 0xC0, 0x3F}},
        {"R8", COleVariant(2.5), {0x05, 0x00, 0, 0, 0, 0, 0, 0, 0x04, 0x40}},
        {"CY", COleVariant(COleCurrency(-1, 0)), {0x06, 0x00, 0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"DATE", COleVariant(COleDateTime(-1.25)), {0x07, 0x00, 0, 0, 0, 0, 0, 0, 0xF4, 0xBF}},
        {"BSTR", COleVariant(L"ab"), {0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 'a', 0x00, 'b', 0x00}},
        {"empty BSTR", COleVariant(L""), {0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"ERROR", COleVariant((long)E_FAIL, VT_ERROR), {0x0A, 0x00, 0x05, 0x40, 0x00, 0x80}},
        {"BOOL", COleVariant(true), {0x0B, 0x00, 0xFF, 0xFF}},
        {"UI1", COleVariant((BYTE)0x7F), {0x11, 0x00, 0x7F}},
        {"I8", COleVariant((LONGLONG)-2), {0x14, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes stored = Store([&](CArchive& ar) { ar << c.v; });
        EXPECT_EQ(c.bytes, stored);
        // Starts as a string so that loading has to replace both the type and an owned value, even
        // for the empty and null rows.
        COleVariant back(L"something to replace");
        Load(stored, [&](CArchive& ar) { ar >> back; });
        EXPECT_TRUE(back == static_cast<const VARIANT&>(c.v));
    }
}

TEST(COleVariant, ArchiveRejectsTypesWithoutAStoredForm)
{
    COleVariant dispatch;
    dispatch.vt = VT_DISPATCH;
    // A null interface pointer gives the variant nothing to release.
    dispatch.pdispVal = NULL;
    Bytes stored;
    EXPECT_EQ(E_INVALIDARG, OleError([&] { stored = Store([&](CArchive& ar) { ar << dispatch; }); }));

    COleVariant byRef;
    LONG target = 5;
    byRef.vt = VT_I4 | VT_BYREF;
    byRef.plVal = &target;
    EXPECT_EQ(E_INVALIDARG, OleError([&] { Store([&](CArchive& ar) { ar << byRef; }); }));
    byRef.vt = VT_EMPTY;  // not ours to free

    // Nothing is written before the refusal.
    CMemFile file;
    {
        // The archive is built by hand because Store returns no bytes when its lambda throws. Here
        // the file outlives the exception and can be measured.
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(E_INVALIDARG, OleError([&] { ar << dispatch; }));
        // Closing flushes the archive's buffer. Without it, a type word already written could
        // still be in memory and the length below would be 0 regardless.
        ar.Close();
    }
    EXPECT_EQ(0u, file.GetLength());
    dispatch.vt = VT_EMPTY;

    // Loading an unknown type leaves the variant as it was.
    COleVariant loaded(L"old");
    // The leading 0x09 is VT_DISPATCH, one of the types refused on storing. Eight payload bytes
    // follow, so the refusal cannot be due to running out of data.
    EXPECT_EQ(E_INVALIDARG, OleError([&] { Load({0x09, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}, [&](CArchive& ar) { ar >> loaded; }); }));
    EXPECT_TRUE(loaded == COleVariant(L"old"));

    // A string shorter than its stored length is the end of the data.
    int cause = -1;
    try
    {
        // The length says 0x10, or 16 bytes, but only 2 follow.
        Load({0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 'a', 0x00}, [&](CArchive& ar) { ar >> loaded; });
    }
    catch (CArchiveException* e)
    {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(CArchiveException::endOfFile, cause);
    // The old text is still there, so a failed read must not have cleared or half filled the
    // target.
    EXPECT_TRUE(loaded == COleVariant(L"old"));
}

TEST(COleVariant, CollectionsStoreEachElementInItsArchiveForm)
{
    CArray<COleVariant, const VARIANT&> arr;
    arr.Add(COleVariant(L"ab"));
    arr.Add(COleVariant((short)3));
    Bytes stored = Store([&](CArchive& ar) { arr.Serialize(ar); });
    // A two-byte count of 2 comes first, then the elements with nothing between them: 10 bytes for
    // the string and 4 for the short, 16 in all.
    const Bytes expected = {0x02, 0x00, 0x08, 0x00, 0x04, 0x00, 0x00, 0x00, 'a', 0x00, 'b', 0x00, 0x02, 0x00, 0x03, 0x00};
    EXPECT_EQ(expected, stored);

    // A name -> value map (as custom properties keep) survives a store and load.
    CMap<CString, LPCTSTR, COleVariant, COleVariant&> map;
    // The map takes its values as COleVariant&, so they are named variables rather than
    // temporaries.
    COleVariant text(L"value"), number(42L), when(COleDateTime(-1.25));
    map.SetAt(L"text", text);
    map.SetAt(L"number", number);
    map.SetAt(L"when", when);
    // The bytes are not compared for the map, since the order of its pairs depends on hashing.
    // Only the values after the round trip are checked.
    stored = Store([&](CArchive& ar) { map.Serialize(ar); });
    CMap<CString, LPCTSTR, COleVariant, COleVariant&> back;
    Load(stored, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(3, back.GetCount());
    // Reused for the three lookups, so each one must overwrite a value of another type.
    COleVariant found;
    ASSERT_TRUE(back.Lookup(L"text", found));
    EXPECT_TRUE(found == text);
    ASSERT_TRUE(back.Lookup(L"number", found));
    EXPECT_TRUE(found == number);
    ASSERT_TRUE(back.Lookup(L"when", found));
    EXPECT_TRUE(found == when);
}

// ---------------------------------------------------------------------------------------------
// COleCurrency

TEST(COleCurrency, UnitsFractionsAndArithmetic)
{
    // The expected value is units * 10000 + fraction, each with its own sign: -1 and 5000 give
    // -10000 + 5000 = -5000. The last row lands exactly on 2147483647, the largest signed 32-bit
    // value.
    struct Case
    {
        long units, fraction;
        LONGLONG expected;
    } cases[] = {
        {1, 5000, 15000}, {-1, -5000, -15000}, {-1, 5000, -5000}, {0, 1, 1}, {214748, 3647, 2147483647},
    };
    for (const Case& c : cases)
    {
        COleCurrency cur(c.units, c.fraction);
        EXPECT_EQ(c.expected, cur.m_cur.int64) << c.units << " " << c.fraction;
        EXPECT_EQ(COleCurrency::valid, cur.GetStatus());
    }

    COleCurrency a(10, 0), b(2, 5000);
    EXPECT_EQ(125000, (a + b).m_cur.int64);
    EXPECT_EQ(75000, (a - b).m_cur.int64);
    EXPECT_EQ(-100000, (-a).m_cur.int64);
    EXPECT_EQ(300000, (a * 3).m_cur.int64);
    // 100000 / 3 leaves a remainder of 1 ten-thousandth, which is dropped.
    EXPECT_EQ(33333, (a / 3).m_cur.int64);
    // Runs a through 125000, 120000, 240000 and finally 60000.
    a += b;
    a -= COleCurrency(0, 5000);
    a *= 2;
    a /= 4;
    EXPECT_EQ(60000, a.m_cur.int64);
    EXPECT_TRUE(COleCurrency(1, 0) < COleCurrency(1, 1));
    EXPECT_TRUE(COleCurrency(-1, 0) <= COleCurrency(-1, 0));
    // The fraction may be a whole unit or more: 1 * 10000 + 10000 equals 2 units.
    EXPECT_TRUE(COleCurrency(2, 0) == COleCurrency(1, 10000));

    CY maxCy;
    maxCy.int64 = 0x7FFFFFFFFFFFFFFFLL;
    // One ten-thousandth above the 64-bit maximum must give the invalid status instead of wrapping
    // to a negative amount. Doubling the maximum and dividing by zero are reported the same way,
    // through the status and not an exception.
    EXPECT_EQ(COleCurrency::invalid, (COleCurrency(maxCy) + COleCurrency(0, 1)).GetStatus());
    EXPECT_EQ(COleCurrency::invalid, (COleCurrency(maxCy) * 2).GetStatus());
    EXPECT_EQ(COleCurrency::invalid, (COleCurrency(1, 0) / 0).GetStatus());

    COleCurrency nullCur, invalidCur;
    nullCur.SetStatus(COleCurrency::null);
    invalidCur.SetStatus(COleCurrency::invalid);
    // Null outranks invalid when the two meet, while invalid combined with a valid amount stays
    // invalid.
    EXPECT_EQ(COleCurrency::null, (invalidCur + nullCur).GetStatus());
    EXPECT_EQ(COleCurrency::invalid, (invalidCur - b).GetStatus());
    // Equality takes the status into account: a null amount differs from a default one although
    // only its status was set.
    EXPECT_FALSE(nullCur == COleCurrency());

    COleVariant text(L"3");
    COleCurrency fromVariant(static_cast<const VARIANT&>(text));
    EXPECT_EQ(COleCurrency::valid, fromVariant.GetStatus());
    EXPECT_EQ(30000, fromVariant.m_cur.int64);
    // Unlike ChangeType on a variant, this constructor reports text it cannot convert through the
    // status and does not throw.
    COleVariant junk(L"junk");
    EXPECT_EQ(COleCurrency::invalid, COleCurrency(static_cast<const VARIANT&>(junk)).GetStatus());
}

TEST(COleCurrency, TextAndArchiveForms)
{
    // Passed explicitly so that the decimal point in the texts below does not depend on the
    // default locale of the machine.
    const LCID us = 0x0409;
    EXPECT_STREQ(L"1.5", COleCurrency(1, 5000).Format(0, us).GetString());
    EXPECT_STREQ(L"-1234.0001", COleCurrency(-1234, -1).Format(0, us).GetString());
    COleCurrency cur;
    cur.SetStatus(COleCurrency::null);
    EXPECT_STREQ(L"", cur.Format(0, us).GetString());
    cur.SetStatus(COleCurrency::invalid);
    EXPECT_STREQ(L"Invalid Currency", cur.Format(0, us).GetString());

    // cur is still invalid from the lines above, so a successful parse has to restore the status
    // as well as set the amount.
    ASSERT_TRUE(cur.ParseCurrency(L"1234.5678", 0, us));
    EXPECT_EQ(COleCurrency::valid, cur.GetStatus());
    EXPECT_EQ(12345678, cur.m_cur.int64);
    EXPECT_FALSE(cur.ParseCurrency(L"twelve", 0, us));
    EXPECT_EQ(COleCurrency::invalid, cur.GetStatus());
    // A failed parse also resets the amount, discarding 12345678. The archive bytes below depend
    // on cur being left invalid with a zero amount.
    EXPECT_EQ(0, cur.m_cur.int64);

    // Status, then the low and the high halves.
    COleCurrency minusOne(-1, 0);
    Bytes stored = Store([&](CArchive& ar) { ar << minusOne << cur; });
    // Each record is 12 bytes: a four-byte status, where 0 is valid and 1 is invalid, then the
    // amount. The -10000 splits into the low half F0 D8 FF FF and the high half FF FF FF FF.
    const Bytes expected = {0, 0, 0, 0, 0xF0, 0xD8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            1, 0, 0, 0, 0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(expected, stored);
    COleCurrency back1, back2;
    Load(stored, [&](CArchive& ar) { ar >> back1 >> back2; });
    EXPECT_TRUE(back1 == minusOne);
    EXPECT_EQ(COleCurrency::invalid, back2.GetStatus());

    // A stored status that is none of the three reads as invalid; null comes back as null.
    Bytes stray = stored;
    // Byte 0 is the low byte of the first status and byte 12 that of the second, because the first
    // record takes 3 * 4 bytes. 7 matches no status, and 2 is null.
    stray[0] = 7;
    stray[12] = 2;
    // The targets are reused: back1 was valid and back2 invalid, so both checks below need a
    // status that this load has changed.
    Load(stray, [&](CArchive& ar) { ar >> back1 >> back2; });
    EXPECT_EQ(COleCurrency::invalid, back1.GetStatus());
    EXPECT_EQ(COleCurrency::null, back2.GetStatus());
}
