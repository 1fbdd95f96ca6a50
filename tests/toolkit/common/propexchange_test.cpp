// Property exchange base: default rules, text forms of values, escapes, dates, blobs as letters,
// run-time classes and object instances, temporary archives, the enumerator, schema and locale.
// The base is abstract, so the tests run it over a small text back end kept in a map (the way the
// text back ends use the base: every value through ExchangePropStringHelper).
#include "common/QKVPropExchange.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// Keys are full paths such as "Child/v", so one flat map holds the values of a section and of its
// children.
typedef std::map<std::wstring, std::wstring> CTextStore;

class CTextExchange : public CQKVPropExchange
{
public:
    // The store is borrowed and must outlive the exchange. The path is empty for a root and ends
    // in a slash for a child section, so Key can simply put a name after it.
    CTextExchange(BOOL bLoading, CTextStore* pStore, LPCTSTR pszPath = _T(""))
        : m_pStore(pStore), m_strPath(pszPath)
    {
        m_bLoading = bLoading;
    }

    // Storing turns the value into text and puts it in the map; loading finds the text and turns
    // it back. Both directions leave the conversion to ExchangePropStringHelper, so a type it
    // refuses makes this return FALSE, and when storing the map is then left as it was.
    BOOL ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault) override
    {
        if (!OnBeforeExchange())
            return FALSE;
        const std::wstring key = Key(pszPropName);
        if (IsStoring())
        {
            // A value equal to its default is represented by having no key. A null default never
            // counts as equal, so such a value is written whatever it is.
            if (m_bUseDefaultOnSave && pvDefault && IsSamePropValue(vtProp, pvProp, pvDefault))
            {
                // An older value under this key would be read back in place of the default, so it
                // has to go. In an emptied section the erase is skipped.
                if (!m_bEmptySection)
                    m_pStore->erase(key);
                return TRUE;
            }
            CString strValue;
            if (!ExchangePropStringHelper(strValue, vtProp, pvProp, pvDefault))
                return FALSE;
            (*m_pStore)[key] = (LPCTSTR)strValue;
            return TRUE;
        }
        // With defaults switched off for loading, the default is treated as not given. A missing
        // key then reaches CopyPropValue with NULL, which fails and leaves the caller's variable
        // alone.
        const void* pvDefaultUsed = m_bUseDefaultOnLoad ? pvDefault : NULL;
        auto it = m_pStore->find(key);
        if (it == m_pStore->end())
            return CopyPropValue(vtProp, pvProp, pvDefaultUsed);
        CString strValue(it->second.c_str());
        // The default goes along here too, because text that is present may still be unusable: a
        // rectangle stored as "1, 2, 3" falls back on it.
        return ExchangePropStringHelper(strValue, vtProp, pvProp, pvDefaultUsed);
    }

    // The child is a new object that the caller must delete, working on the same map as its
    // parent. For the section "Child" of a root the path becomes "Child/", and a section "A"
    // inside that would get "Child/A/".
    CQKVPropExchange* GetSection(LPCTSTR pszSection) override
    {
        CTextExchange* pSection = new CTextExchange(m_bLoading, m_pStore, m_strPath + pszSection + _T("/"));
        // The constructor passes on just the direction, the store and the path. Schema, context
        // data and the default switches come from the parent through InitSection, so it has to run
        // before the section is handed out.
        pSection->InitSection(this);
        return pSection;
    }

    std::wstring Key(LPCTSTR pszName) const { return std::wstring((LPCTSTR)m_strPath) + pszName; }

private:
    CTextStore* m_pStore;
    CString m_strPath;
};

// Stores with one exchange, loads with a fresh one over the same store.
struct TextRoundTrip
{
    // Declared before the two exchanges that point to it, so it is destroyed after them.
    CTextStore store;
    CTextExchange saver{FALSE, &store};
    CTextExchange loader{TRUE, &store};
    // An absent key gives the marker "<missing>", so a test can check that nothing was written
    // with the same comparison it uses for text. An empty stored string stays distinct from it.
    std::wstring Text(LPCTSTR pszName) const
    {
        auto it = store.find(pszName);
        return it == store.end() ? L"<missing>" : it->second;
    }
};

// A locale set by a test is always taken back.
struct LocaleGuard
{
    // The exchange locale is static, shared by all exchanges, so a value left behind would change
    // the date text of later tests. It is read when the guard is created, hence the guard must
    // come before the first SetExchangeLocale of a test.
    long nSaved = CQKVPropExchange::GetExchangeLocale();
    ~LocaleGuard() { CQKVPropExchange::SetExchangeLocale(nSaved); }
};

} // namespace

// Registered by name, so they live outside the anonymous namespace.
class CPxShape : public CObject
{
    // Gives the class a run-time class record with its name and a way to create an object, which
    // is what loading an instance by its stored class name needs. It calls for a default
    // constructor.
    DECLARE_DYNCREATE(CPxShape)
public:
    int m_nSides = 0;
    CString m_strName;
    // Both branches must go through the members in the same order, since the archive holds bare
    // values without names.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_nSides << m_strName;
        else
            ar >> m_nSides >> m_strName;
    }
};
IMPLEMENT_DYNCREATE(CPxShape, CObject)

class CPxCircle : public CPxShape
{
    DECLARE_DYNCREATE(CPxCircle)
};
// The second argument links the record to that of CPxShape. This link is what makes a circle
// acceptable where a shape is asked for, while CPxUnrelated, linked straight to CObject, is
// refused.
IMPLEMENT_DYNCREATE(CPxCircle, CPxShape)

class CPxUnrelated : public CObject
{
    DECLARE_DYNCREATE(CPxUnrelated)
};
IMPLEMENT_DYNCREATE(CPxUnrelated, CObject)

// ------------------------------------------------------------------------------------------------
// Text forms

TEST(PropExchangeText, ScalarsAreWrittenAsTheirDocumentedTextAndReadBack)
{
    TextRoundTrip rt;
    // The values are chosen for their signs and limits: a negative short, the lowest long, a byte
    // above 127, and negative fields in the rectangle and the size.
    short sValue = -1;
    long lValue = LONG_MIN;
    BYTE byValue = 200;
    BOOL bValue = TRUE;
    CRect rcValue(1, -2, 3, 4);
    CSize szValue(-5, 6);
    EXPECT_TRUE(rt.saver.ExchangeProp(_T("s"), VT_I2, &sValue, NULL));
    EXPECT_TRUE(rt.saver.ExchangeProp(_T("l"), VT_I4, &lValue, NULL));
    EXPECT_TRUE(rt.saver.ExchangeProp(_T("by"), VT_UI1, &byValue, NULL));
    EXPECT_TRUE(rt.saver.ExchangeProp(_T("b"), VT_BOOL, &bValue, NULL));
    EXPECT_TRUE(rt.saver.ExchangeProp(_T("rc"), QKV_VT_RECT, &rcValue, NULL));
    EXPECT_TRUE(rt.saver.ExchangeProp(_T("sz"), QKV_VT_SIZE, &szValue, NULL));
    // A short is written as its 16 bits without a sign: -1 is 0xFFFF, so 65535. A long keeps its
    // sign, as the next line shows.
    EXPECT_EQ(rt.Text(L"s"), L"65535");
    EXPECT_EQ(rt.Text(L"l"), L"-2147483648");
    EXPECT_EQ(rt.Text(L"by"), L"200");
    EXPECT_EQ(rt.Text(L"b"), L"1");
    EXPECT_EQ(rt.Text(L"rc"), L"1, -2, 3, 4");
    EXPECT_EQ(rt.Text(L"sz"), L"-5, 6");

    short s = 0;
    long l = 0;
    BYTE by = 0;
    BOOL b = FALSE;
    CRect rc;
    CSize sz;
    EXPECT_TRUE(rt.loader.ExchangeProp(_T("s"), VT_I2, &s, NULL));
    EXPECT_TRUE(rt.loader.ExchangeProp(_T("l"), VT_I4, &l, NULL));
    EXPECT_TRUE(rt.loader.ExchangeProp(_T("by"), VT_UI1, &by, NULL));
    EXPECT_TRUE(rt.loader.ExchangeProp(_T("b"), VT_BOOL, &b, NULL));
    EXPECT_TRUE(rt.loader.ExchangeProp(_T("rc"), QKV_VT_RECT, &rc, NULL));
    EXPECT_TRUE(rt.loader.ExchangeProp(_T("sz"), QKV_VT_SIZE, &sz, NULL));
    // The text 65535 is cut to two bytes on reading, 0xFFFF, which as a short is -1 again. Writing
    // without a sign therefore loses nothing.
    EXPECT_EQ(s, -1);
    EXPECT_EQ(l, LONG_MIN);
    EXPECT_EQ(by, 200);
    EXPECT_EQ(b, TRUE);
    EXPECT_EQ(rc, CRect(1, -2, 3, 4));
    EXPECT_EQ(sz, CSize(-5, 6));
}

TEST(PropExchangeText, FloatingPointValuesComeBackExactly)
{
    // These need all the digits a type can carry: up to 17 significant digits for a double and 9
    // for a float. The extremes of the range are there to catch a format that drops the exponent
    // or overflows.
    const double doubles[] = {0.1, 1.0 / 3.0, 1e-300, -DBL_MAX, 123456789.123456789, DBL_MIN};
    const float floats[] = {0.1f, 1.0f / 3.0f, FLT_MAX, -FLT_MIN, 16777217.0f, 3.14159274f};
    TextRoundTrip rt;
    for (size_t i = 0; i < _countof(doubles); i++)
    {
        CString name;
        name.Format(_T("d%d"), (int)i);
        double d = doubles[i];
        ASSERT_TRUE(rt.saver.ExchangeProp(name, VT_R8, &d, NULL));
        double back = 0;
        ASSERT_TRUE(rt.loader.ExchangeProp(name, VT_R8, &back, NULL));
        // Compared for equality on purpose, without a tolerance: one digit too few in the text
        // would show as a difference in the last bits.
        EXPECT_EQ(back, doubles[i]) << i;
    }
    for (size_t i = 0; i < _countof(floats); i++)
    {
        CString name;
        name.Format(_T("f%d"), (int)i);
        float f = floats[i];
        ASSERT_TRUE(rt.saver.ExchangeProp(name, VT_R4, &f, NULL));
        float back = 0;
        ASSERT_TRUE(rt.loader.ExchangeProp(name, VT_R4, &back, NULL));
        EXPECT_EQ(back, floats[i]) << i;
    }
}

TEST(PropExchangeText, NumberTextIsTakenByItsLowOrderBytes)
{
    struct Case
    {
        const wchar_t* text;
        VARTYPE vt;
        // 65535 is 0xFFFF, which is -1 in a short; 4294967295 is 0xFFFFFFFF, which is -1 in a
        // long; 256 is 0x100, whose low byte is 0. Text that is no number reads as 0 and still
        // succeeds. A BOOL keeps 42 and is not turned into 1.
        long expected;   // compared after widening the value read
    } cases[] = {
        {L"65535", VT_I2, -1},
        {L"4294967295", VT_I4, -1},
        {L"-1", VT_I4, -1},
        {L"256", VT_UI1, 0},
        {L"abc", VT_I4, 0},
        {L"42", VT_BOOL, 42},
    };
    for (const Case& c : cases)
    {
        CTextStore store{{L"v", c.text}};
        CTextExchange loader(TRUE, &store);
        long value = 77;   // wider than every type: only the type's bytes may change
        // The short and the byte are read into variables of their own size and then widened, so
        // the sign of the short is carried over and the byte stays without one.
        if (c.vt == VT_I2)
        {
            short s = 77;
            ASSERT_TRUE(loader.ExchangeProp(_T("v"), c.vt, &s, NULL));
            value = s;
        }
        else if (c.vt == VT_UI1)
        {
            BYTE by = 77;
            ASSERT_TRUE(loader.ExchangeProp(_T("v"), c.vt, &by, NULL));
            value = by;
        }
        else
        {
            ASSERT_TRUE(loader.ExchangeProp(_T("v"), c.vt, &value, NULL));
        }
        EXPECT_EQ(value, c.expected) << c.text;
    }
}

TEST(PropExchangeText, RectAndSizeWithTooFewFieldsTakeTheDefault)
{
    // "rc" has three of its four fields and "sz" one of two. A partly filled result would mix
    // stored and old numbers, so the whole default is taken: rc becomes 10, 20, 30, 40 and not 1,
    // 2, 3, 40.
    CTextStore store{{L"rc", L"1, 2, 3"}, {L"sz", L"7"}, {L"rc4", L"1, 2, 3, 4"}};
    CTextExchange loader(TRUE, &store);
    CRect rc(9, 9, 9, 9);
    const CRect rcDefault(10, 20, 30, 40);
    EXPECT_TRUE(loader.ExchangeProp(_T("rc"), QKV_VT_RECT, &rc, &rcDefault));
    EXPECT_EQ(rc, rcDefault);
    CSize sz(9, 9);
    const CSize szDefault(5, 6);
    EXPECT_TRUE(loader.ExchangeProp(_T("sz"), QKV_VT_SIZE, &sz, &szDefault));
    EXPECT_EQ(sz, szDefault);
    // The complete rectangle is read with the same default at hand, which shows that a default
    // does not override good text.
    EXPECT_TRUE(loader.ExchangeProp(_T("rc4"), QKV_VT_RECT, &rc, &rcDefault));
    EXPECT_EQ(rc, CRect(1, 2, 3, 4));
    // Without a default there is nothing to fall back on.
    rc.SetRect(9, 9, 9, 9);
    EXPECT_FALSE(loader.ExchangeProp(_T("rc"), QKV_VT_RECT, &rc, NULL));
    EXPECT_EQ(rc, CRect(9, 9, 9, 9));
}

TEST(PropExchangeText, UnsupportedTypesFailWithoutTouchingTheValue)
{
    // The text form has neither currency nor BSTR (the XML back end writes a BSTR itself).
    CY cy;
    cy.int64 = 12345;
    BSTR bstr = SysAllocString(L"kept");
    long l = 3;
    // The value types differ, so every case brings its own check. The lambdas capture by reference
    // and look at the variables after the calls, not at copies from before.
    const struct
    {
        VARTYPE vt;
        void* pv;
        std::function<bool()> untouched;
    } cases[] = {
        {VT_CY, &cy, [&] { return cy.int64 == 12345; }},
        {VT_BSTR, &bstr, [&] { return std::wstring(bstr) == L"kept"; }},
        {77, &l, [&] { return l == 3; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vt);
        TextRoundTrip rt;
        EXPECT_FALSE(rt.saver.ExchangeProp(_T("v"), c.vt, c.pv, NULL));
        // The failure comes before the map is written, so not even an empty entry is left behind.
        EXPECT_TRUE(rt.store.empty());
        // Without this entry the load would fail for want of a key. The text 5, which a number
        // could be read from, makes it go on to the conversion and be refused there for its type.
        rt.store[L"v"] = L"5";
        EXPECT_FALSE(rt.loader.ExchangeProp(_T("v"), c.vt, c.pv, NULL));
        EXPECT_TRUE(c.untouched());
    }
    SysFreeString(bstr);
}

// ------------------------------------------------------------------------------------------------
// String escapes

TEST(PropExchangeText, EscapedStringsReadBackExactly)
{
    const wchar_t* texts[] = {
        L"plain",
        L"a\\nb",                    // backslash and letter n, not a line feed
        L"line\r\nnext\tcol",
        L"C:\\temp\\new\\table",
        L"\x01\x01\\",               // two code-1 characters and a backslash
        L"\x01\x01n\\\\n",
        L"ends with \\",
        L"\\\\server\\share",
        L"",
    };
    for (const wchar_t* text : texts)
    {
        TextRoundTrip rt;
        CString value(text);
        // The empty string equals the default given below and would be left out, and the load,
        // which has no default, would then fail. With the switch off it is written as an empty
        // text.
        rt.saver.UseDefaultOnSave(FALSE);
        ASSERT_TRUE(rt.saver.ExchangeProp(_T("s"), VT_LPSTR, &value, _T("")));
        // Starts as "x" so that an empty result must come from the load.
        CString back(_T("x"));
        ASSERT_TRUE(rt.loader.ExchangeProp(_T("s"), VT_LPSTR, &back, NULL));
        EXPECT_EQ(std::wstring((LPCTSTR)back), std::wstring(text));
    }
}

TEST(PropExchangeText, EscapesAreTheDocumentedPairs)
{
    CString text(_T("a\tb\\c\nd\re"));
    // The string is changed in place: FALSE turns characters into their pairs, as for storing, and
    // TRUE turns the pairs back. A backslash has to be doubled as well, or the two characters \n
    // in a path would be read as a line feed.
    CQKVPropExchange::PreformatString(text, FALSE);
    EXPECT_STREQ(text, _T("a\\tb\\\\c\\nd\\re"));
    CQKVPropExchange::PreformatString(text, TRUE);
    EXPECT_STREQ(text, _T("a\tb\\c\nd\re"));

    // A backslash that starts no known pair is kept as it is.
    CString unknown(_T("\\q and \\"));
    CQKVPropExchange::PreformatString(unknown, TRUE);
    EXPECT_STREQ(unknown, _T("\\q and \\"));

    // A character no XML document can hold is written as its code; a code the writer never writes so
    // (a letter, or too few digits) is kept as it is.
    CString control(_T("a\x01") _T("b\xFFFE"));
    CQKVPropExchange::PreformatString(control, FALSE);
    EXPECT_STREQ(control, _T("a\\u0001b\\uFFFE"));
    CQKVPropExchange::PreformatString(control, TRUE);
    EXPECT_STREQ(control, _T("a\x01") _T("b\xFFFE"));
    // The first code stands for the letter A, which the writer leaves as a letter; the second has
    // three digits where four are needed. Keeping both means that text which just looks like a
    // code survives.
    CString letters(_T("\\u0041 \\u001"));
    CQKVPropExchange::PreformatString(letters, TRUE);
    EXPECT_STREQ(letters, _T("\\u0041 \\u001"));
}

// ------------------------------------------------------------------------------------------------
// Dates

TEST(PropExchangeText, DatesAreWrittenYearDayMonth)
{
    LocaleGuard guard;
    // With -1 no locale is in force and dates take the fixed form, year first and then day before
    // month. Setting it here makes the test independent of what ran before.
    CQKVPropExchange::SetExchangeLocale(-1);
    struct Case
    {
        // 30 December 1899 is day zero of an OLE date, so a value on that day has no date part and
        // is written as a time. In the same way a midnight value has no time part and is written
        // as a date.
        COleDateTime dt;
        const wchar_t* text;
    } cases[] = {
        {COleDateTime(2008, 12, 25, 14, 30, 0), L"2008-25-12T14:30:00"},
        {COleDateTime(2008, 12, 25, 0, 0, 0), L"2008-25-12"},
        {COleDateTime(1899, 12, 30, 9, 5, 7), L"09:05:07"},   // whole part 0: the time alone
        {COleDateTime(1850, 3, 4, 6, 0, 0), L"1850-04-03T06:00:00"},
    };
    for (const Case& c : cases)
    {
        TextRoundTrip rt;
        COleDateTime dt = c.dt;
        ASSERT_TRUE(rt.saver.ExchangeProp(_T("d"), VT_DATE, &dt, NULL));
        EXPECT_EQ(rt.Text(L"d"), c.text);
        COleDateTime back;
        ASSERT_TRUE(rt.loader.ExchangeProp(_T("d"), VT_DATE, &back, NULL));
        EXPECT_EQ(back.GetStatus(), COleDateTime::valid);
        // The text stops at whole seconds, so the value may differ by up to half a second, which
        // is 0.5 / 86400 of a day.
        EXPECT_NEAR((double)back, (double)c.dt, 0.5 / 86400) << c.text;
    }
}

// The hand-written forms that the text back ends write without the C library: numbers at their
// extremes, dates at day, month, year and range boundaries (rounded to the second first), and the
// values that have no such form.
TEST(PropExchangeText, FixedTextForms)
{
    LocaleGuard guard;
    CQKVPropExchange::SetExchangeLocale(-1);
    // SHRT_MIN is 0x8000, which without a sign is 32768; this is the form the table below expects.
    short sMinusOne = -1, sMin = SHRT_MIN;
    long lZero = 0, lMin = LONG_MIN, lMax = LONG_MAX, lMinusTen = -10;
    BYTE byMax = 255;
    BOOL bTrue = TRUE;
    CRect rcWide(INT_MIN, -1, INT_MAX, 0);
    CSize szValue(100000, -7);
    const double dSecond = 1.0 / 86400;
    COleDateTime dtDay(2024, 2, 29, 0, 0, 0), dtTime(1899, 12, 30, 23, 59, 59);
    COleDateTime dtFirst(100, 1, 1, 0, 0, 1), dtLast(9999, 12, 31, 23, 59, 59);
    // Before day zero the whole part is negative but the time still counts away from zero: noon on
    // 29 December 1899 is -1.5, not -0.5. Code that simply took the floor would name the wrong
    // day.
    COleDateTime dtBeforeEpoch(1899, 12, 29, 12, 0, 0);
    // 23:59:59.6 on the last day of a year rounds to midnight of the next year, still with a time.
    COleDateTime dtRounded((DATE)(COleDateTime(2008, 12, 31, 0, 0, 0).m_dt + 1.0 - 0.4 * dSecond));
    // Both dates without a valid status must be refused as a fixed form, whatever number they
    // hold, so the status has to be looked at before the value.
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    COleDateTime dtNull;
    dtNull.SetStatus(COleDateTime::null);
    double dValue = 1.5;
    CString strValue(_T("x"));
    struct Case
    {
        VARTYPE vt;
        const void* pv;
        const wchar_t* text;   // NULL: no fixed form
    } cases[] = {
        {VT_I2, &sMinusOne, L"65535"},
        {VT_I2, &sMin, L"32768"},
        {VT_I4, &lZero, L"0"},
        {VT_I4, &lMinusTen, L"-10"},
        {VT_I4, &lMin, L"-2147483648"},
        {VT_I4, &lMax, L"2147483647"},
        {VT_UI1, &byMax, L"255"},
        {VT_BOOL, &bTrue, L"1"},
        {QKV_VT_RECT, &rcWide, L"-2147483648, -1, 2147483647, 0"},
        {QKV_VT_SIZE, &szValue, L"100000, -7"},
        {VT_DATE, &dtDay, L"2024-29-02"},
        {VT_DATE, &dtTime, L"23:59:59"},
        {VT_DATE, &dtFirst, L"0100-01-01T00:00:01"},
        {VT_DATE, &dtLast, L"9999-31-12T23:59:59"},
        {VT_DATE, &dtBeforeEpoch, L"1899-29-12T12:00:00"},
        {VT_DATE, &dtRounded, L"2009-01-01T00:00:00"},
        {VT_DATE, &dtInvalid, NULL},
        {VT_DATE, &dtNull, NULL},
        {VT_R8, &dValue, NULL},
        {VT_LPSTR, &strValue, NULL},
    };
    for (const Case& c : cases)
    {
        // The limit counts characters without the terminating zero, hence the extra one.
        TCHAR szText[CQKVPropExchange::kFixedPropTextMax + 1];
        // The result is the length written, or -1 when the type or the value has no fixed form and
        // the caller has to take the general way. Zero is not used for that.
        const int nLength = CQKVPropExchange::FormatFixedPropText(c.vt, c.pv, szText);
        if (c.text == NULL)
        {
            EXPECT_EQ(nLength, -1) << "type " << c.vt;
            continue;
        }
        ASSERT_EQ(nLength, (int)wcslen(c.text)) << c.text;
        EXPECT_STREQ(szText, c.text);
        // The string helper, which every text back end goes through, writes the same.
        TextRoundTrip rt;
        // The cast is needed because ExchangeProp takes one pointer for both directions, and that
        // pointer cannot be const when loading.
        ASSERT_TRUE(rt.saver.ExchangeProp(_T("v"), c.vt, const_cast<void*>(c.pv), NULL));
        EXPECT_EQ(rt.Text(L"v"), c.text);
    }
    // With an exchange locale, dates take the locale's form instead.
    CQKVPropExchange::SetExchangeLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    TCHAR szText[CQKVPropExchange::kFixedPropTextMax + 1];
    EXPECT_EQ(CQKVPropExchange::FormatFixedPropText(VT_DATE, &dtDay, szText), -1);
    // Numbers do not depend on the locale, so the long keeps its fixed form: "-10" has length 3.
    EXPECT_EQ(CQKVPropExchange::FormatFixedPropText(VT_I4, &lMinusTen, szText), 3);
}

// The reading of the fixed forms without a copy gives what the general reading gives, and leaves
// every other text to it.
TEST(PropExchangeText, FixedTextsReadAsTheGeneralReadingReadsThem)
{
    LocaleGuard guard;
    CQKVPropExchange::SetExchangeLocale(-1);
    struct Case
    {
        VARTYPE vt;
        const wchar_t* text;
        // False does not mean that the text is bad. "9:05:07" and "2024-1-01T10:00:00" are dates
        // the general reading accepts, while "2023-29-02" names 29 February of a year that has
        // none; the fast reading leaves both kinds alone.
        bool bFixed;   // read without the general reading
    } cases[] = {
        {VT_I4, L"-2147483648", true},
        {VT_I4, L"4294967295", true},
        {VT_I4, L" 12abc", true},
        {VT_I2, L"65535", true},
        {VT_UI1, L"300", true},
        {VT_BOOL, L"", true},
        {VT_DATE, L"2024-29-02T23:59:59", true},
        {VT_DATE, L"2024-29-02", true},
        {VT_DATE, L"0100-01-01T00:00:00", true},
        {VT_DATE, L"9999-31-12", true},
        {VT_DATE, L"00:00:00", true},
        {VT_DATE, L"23:59:59", true},
        {VT_DATE, L"2023-29-02", false},            // no such day: refused by the general reading
        {VT_DATE, L"2024-01-13T10:00:00", false},   // no month 13
        {VT_DATE, L"2024-01-01T24:00:00", false},
        {VT_DATE, L"2024-1-01T10:00:00", false},    // other spellings the general reading takes
        {VT_DATE, L"2024-01-01T10:00", false},
        {VT_DATE, L"9:05:07", false},
        {VT_DATE, L"+024-01-01", false},
        {VT_DATE, L"2024-01-01x10:00:00", false},
        {VT_DATE, L"garbage!", false},
        {VT_R8, L"1.5", false},
        {VT_LPSTR, L"text", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Values of the type's size, filled with a mark so that an untouched value shows.
        COleDateTime dtFixed(1999, 9, 9, 9, 9, 9), dtGeneral(1999, 9, 9, 9, 9, 9);
        // A double gives eight bytes of room for the number types, which use one, two or four of
        // them. Both variables start with the same content, so bytes beyond the type must still
        // agree afterwards.
        double dFixed = 7, dGeneral = 7;
        CString strFixed(_T("mark")), strGeneral(_T("mark"));
        // The target must have the real type behind the tag: a COleDateTime with its status for
        // VT_DATE, a CString for VT_LPSTR, and raw bytes for the rest.
        void* pvFixed = c.vt == VT_DATE ? (void*)&dtFixed : c.vt == VT_LPSTR ? (void*)&strFixed : (void*)&dFixed;
        void* pvGeneral =
            c.vt == VT_DATE ? (void*)&dtGeneral : c.vt == VT_LPSTR ? (void*)&strGeneral : (void*)&dGeneral;
        const int nLength = (int)wcslen(c.text);
        // This takes the length along with the text, so the text can be read where it lies,
        // without a copy.
        const BOOL bFixed = CQKVPropExchange::ParseFixedPropText(c.vt, c.text, nLength, pvFixed);
        EXPECT_EQ(bFixed != FALSE, c.bFixed);
        TextRoundTrip rt;
        rt.store[L"v"] = c.text;
        const BOOL bGeneral = rt.loader.ExchangeProp(_T("v"), c.vt, pvGeneral, NULL);
        if (!c.bFixed)
        {
            // A refusal must leave the target as it was, because the caller then hands the same
            // variable to the general reading. A half-read date would be an error here.
            EXPECT_TRUE(c.vt == VT_DATE ? dtFixed == COleDateTime(1999, 9, 9, 9, 9, 9)
                                        : c.vt == VT_LPSTR ? strFixed == _T("mark") : dFixed == 7);
            // The general result is not compared in this branch, as it differs from text to text:
            // some of these are accepted there and some are not.
            continue;
        }
        EXPECT_TRUE(bGeneral);
        if (c.vt == VT_DATE)
        {
            EXPECT_EQ(dtFixed.GetStatus(), dtGeneral.GetStatus());
            EXPECT_EQ((double)dtFixed, (double)dtGeneral);
        }
        else
        {
            // All eight bytes are compared, not just those of the type, so writing too wide a
            // value would show as well. For "300" as VT_UI1 both hold the low byte 44.
            EXPECT_EQ(memcmp(&dFixed, &dGeneral, sizeof(double)), 0);
        }
    }
    // With an exchange locale, dates are the locale's to read.
    CQKVPropExchange::SetExchangeLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    // The text is one that was read under -1 above; 10 is its length. Under a locale it must be
    // refused even though its form is right, since the order of day and month is then the locale's
    // matter.
    COleDateTime dt;
    EXPECT_FALSE(CQKVPropExchange::ParseFixedPropText(VT_DATE, L"2024-29-02", 10, &dt));
}

TEST(PropExchangeText, DateTextParsing)
{
    LocaleGuard guard;
    CQKVPropExchange::SetExchangeLocale(-1);
    struct Case
    {
        const wchar_t* text;
        bool ok;
        // These are in the order of the COleDateTime constructor, month before day, while the text
        // has the day first: "2008-01-02" is day 1 of month 2 and so stands here as 2008, 2, 1.
        int y, mo, d, h, mi, s;
    } cases[] = {
        {L"2008-25-12", true, 2008, 12, 25, 0, 0, 0},
        {L"2008-25-12T14:30", true, 2008, 12, 25, 14, 30, 0},
        {L"2008-01-02T03:04:05", true, 2008, 2, 1, 3, 4, 5},
        {L"2008-13-13", false, 0, 0, 0, 0, 0, 0},   // month 13
        {L"2008-25", false, 0, 0, 0, 0, 0, 0},
        {L"not a date", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        CTextStore store{{L"d", c.text}};
        CTextExchange loader(TRUE, &store);
        // A failed load must leave this date in place, and it matches none of the texts in the
        // table.
        const COleDateTime untouched(2000, 1, 1, 0, 0, 0);
        COleDateTime dt = untouched;
        EXPECT_EQ(loader.ExchangeProp(_T("d"), VT_DATE, &dt, NULL) != FALSE, c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(dt, COleDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.text;
        else
            EXPECT_EQ(dt, untouched) << c.text;
    }

    // Times of day alone are a fraction of a day.
    CTextStore store{{L"t", L"12:30"}, {L"t3", L"18:00:36"}};
    CTextExchange loader(TRUE, &store);
    COleDateTime t;
    ASSERT_TRUE(loader.ExchangeProp(_T("t"), VT_DATE, &t, NULL));
    // 12 hours are half a day and 30 minutes are 30 of its 1440, so 12:30 is 0.5 + 30/1440.
    // Likewise 18:00:36 is 0.75 + 36/86400.
    EXPECT_DOUBLE_EQ((double)t, 0.5 + 30.0 / 1440);
    ASSERT_TRUE(loader.ExchangeProp(_T("t3"), VT_DATE, &t, NULL));
    EXPECT_DOUBLE_EQ((double)t, 0.75 + 36.0 / 86400);
}

TEST(PropExchangeText, ExchangeLocaleChangesTheDateTextAndIsRestoredByLoads)
{
    LocaleGuard guard;
    CQKVPropExchange::SetExchangeLocale(-1);
    TextRoundTrip rt;

    // Storing the default -1 writes nothing; a load without the key sets it back to -1.
    EXPECT_TRUE(rt.saver.ExchangeLocale());
    EXPECT_EQ(rt.Text(L"Locale"), L"<missing>");

    const long nEnglishUS = 0x0409;
    // Differs from the default -1, so this time the locale is written, as the decimal form of
    // 0x0409, which is 1033.
    CQKVPropExchange::SetExchangeLocale(nEnglishUS);
    EXPECT_TRUE(rt.saver.ExchangeLocale());
    EXPECT_EQ(rt.Text(L"Locale"), L"1033");
    COleDateTime dt(2008, 12, 25, 14, 30, 0);
    ASSERT_TRUE(rt.saver.ExchangeProp(_T("d"), VT_DATE, &dt, NULL));
    EXPECT_EQ(rt.Text(L"d"), L"12/25/2008 2:30:00 PM");

    // Takes the locale away so that the load has to bring it back from the store; otherwise the
    // check below would pass without it.
    CQKVPropExchange::SetExchangeLocale(-1);
    // The locale must be loaded before any date. Its text, "12/25/2008 2:30:00 PM", is in the
    // locale's form and would not fit the fixed one.
    EXPECT_TRUE(rt.loader.ExchangeLocale());
    EXPECT_EQ(CQKVPropExchange::GetExchangeLocale(), nEnglishUS);
    COleDateTime back;
    ASSERT_TRUE(rt.loader.ExchangeProp(_T("d"), VT_DATE, &back, NULL));
    EXPECT_NEAR((double)back, (double)dt, 0.5 / 86400);

    CTextStore empty;
    CTextExchange emptyLoader(TRUE, &empty);
    // The locale is still 1033 from the load before, so the -1 checked next can only come from
    // this call.
    emptyLoader.ExchangeLocale();
    EXPECT_EQ(CQKVPropExchange::GetExchangeLocale(), -1);
}

TEST(PropExchangeText, LocalesThatDatesDoNotComeBackThroughAreNotTaken)
{
    // A file names its locale: one unknown, or of a calendar whose dates do not parse back, would
    // make the next save write every date as text that cannot be read.
    LocaleGuard guard;
    const struct
    {
        const wchar_t* pszStored;
        // The locale in force after the load; -1 marks a stored number that was refused and
        // replaced by the fixed form.
        long nTaken;
    } cases[] = {{L"1033", 1033}, {L"1031", 1031}, {L"5031", -1}, {L"-7", -1}, {L"2147483647", -1}, {L"1", -1}};
    for (const auto& c : cases)
    {
        CTextStore store;
        store[L"Locale"] = c.pszStored;
        CTextExchange loader(TRUE, &store);
        // Starting from 1033 instead of -1 shows that a refused locale resets the setting and does
        // not just leave the former one in force.
        CQKVPropExchange::SetExchangeLocale(1033);
        loader.ExchangeLocale();
        EXPECT_EQ(c.nTaken, CQKVPropExchange::GetExchangeLocale()) << c.pszStored;
    }
}

TEST(PropExchangeText, VariantsAsText)
{
    LocaleGuard guard;
    CQKVPropExchange::SetExchangeLocale(-1);
    TextRoundTrip rt;
    // The three variants hold a date, a string and a long. The store keeps nothing but their text,
    // so what type comes back depends on what the text looks like.
    COleVariant varDate(COleDateTime(2008, 12, 25, 14, 30, 0));
    COleVariant varText(_T("hello"));
    COleVariant varNumber((long)5);
    ASSERT_TRUE(rt.saver.ExchangeProp(_T("d"), VT_VARIANT, &varDate, NULL));
    ASSERT_TRUE(rt.saver.ExchangeProp(_T("t"), VT_VARIANT, &varText, NULL));
    ASSERT_TRUE(rt.saver.ExchangeProp(_T("n"), VT_VARIANT, &varNumber, NULL));
    EXPECT_EQ(rt.Text(L"d"), L"2008-25-12T14:30:00");
    EXPECT_EQ(rt.Text(L"n"), L"5");

    COleVariant back;
    ASSERT_TRUE(rt.loader.ExchangeProp(_T("d"), VT_VARIANT, &back, NULL));
    // The comparison covers the type as well, so text in the fixed date form has been recognised
    // and has come back as a date, not as a string.
    EXPECT_TRUE(back == varDate);
    ASSERT_TRUE(rt.loader.ExchangeProp(_T("t"), VT_VARIANT, &back, NULL));
    EXPECT_TRUE(back == varText);
    // Text carries no type: a number comes back as its text.
    ASSERT_TRUE(rt.loader.ExchangeProp(_T("n"), VT_VARIANT, &back, NULL));
    EXPECT_EQ(back.vt, VT_BSTR);
    EXPECT_STREQ(back.bstrVal, L"5");
}

// ------------------------------------------------------------------------------------------------
// Default rules

TEST(PropExchangeDefaults, EqualValuesAreOmittedAndMissingOnesRestored)
{
    TextRoundTrip rt;
    // Against the default 7, the value 7 is left out and 8 is written as "8".
    long lSame = 7, lOther = 8;
    CString strSame(_T("Abc")), strCase(_T("abc"));
    EXPECT_TRUE(QKVExchangeLong(&rt.saver, _T("same"), lSame, 7));
    EXPECT_TRUE(QKVExchangeLong(&rt.saver, _T("other"), lOther, 7));
    EXPECT_TRUE(QKVExchangeString(&rt.saver, _T("str"), strSame, _T("Abc")));
    EXPECT_TRUE(QKVExchangeString(&rt.saver, _T("case"), strCase, _T("Abc")));
    EXPECT_EQ(rt.Text(L"same"), L"<missing>");
    EXPECT_EQ(rt.Text(L"other"), L"8");
    EXPECT_EQ(rt.Text(L"str"), L"<missing>");
    EXPECT_EQ(rt.Text(L"case"), L"abc");   // string defaults compare case-sensitively

    long l = 0;
    CString str;
    EXPECT_TRUE(QKVExchangeLong(&rt.loader, _T("same"), l, 7));
    EXPECT_EQ(l, 7);
    EXPECT_TRUE(QKVExchangeString(&rt.loader, _T("str"), str, _T("Abc")));
    EXPECT_STREQ(str, _T("Abc"));
    EXPECT_TRUE(QKVExchangeLong(&rt.loader, _T("other"), l, 7));
    EXPECT_EQ(l, 8);

    // No default and no value: FALSE and the variable keeps its value.
    l = 99;
    // The key was left out above because the value equalled its default. Loading it needs the same
    // default again; the form without one cannot tell what the value was.
    EXPECT_FALSE(QKVExchangeLongNoDefault(&rt.loader, _T("same"), l));
    EXPECT_EQ(l, 99);
}

TEST(PropExchangeDefaults, LongFormCoversIntDwordAndUint)
{
    TextRoundTrip rt;
    int n = INT_MIN;
    // All three types go through the signed 32-bit form. The bits 0xFFFFFFFF are written as "-1"
    // and 0x80000001 as a negative number too, and reading them back into the unsigned type
    // restores the same bits.
    DWORD dw = 0xFFFFFFFF;
    UINT u = 0x80000001u;
    EXPECT_TRUE(QKVExchangeLong(&rt.saver, _T("n"), n, 0));
    EXPECT_TRUE(QKVExchangeLong(&rt.saver, _T("dw"), dw, 0));
    EXPECT_TRUE(QKVExchangeLongNoDefault(&rt.saver, _T("u"), u));
    EXPECT_EQ(rt.Text(L"dw"), L"-1");
    int n2 = 0;
    DWORD dw2 = 0;
    UINT u2 = 0;
    // Values stored with a default may be loaded without one as long as they were written, which
    // holds here because neither equals 0.
    EXPECT_TRUE(QKVExchangeLongNoDefault(&rt.loader, _T("n"), n2));
    EXPECT_TRUE(QKVExchangeLongNoDefault(&rt.loader, _T("dw"), dw2));
    EXPECT_TRUE(QKVExchangeLong(&rt.loader, _T("u"), u2, 0));
    EXPECT_EQ(n2, INT_MIN);
    EXPECT_EQ(dw2, 0xFFFFFFFFu);
    EXPECT_EQ(u2, 0x80000001u);
}

TEST(PropExchangeDefaults, SwitchesTurnTheRulesOff)
{
    TextRoundTrip rt;
    // The value 7 equals its default and is written all the same. This is for stores that are to
    // show every value.
    rt.saver.UseDefaultOnSave(FALSE);
    long l = 7;
    EXPECT_TRUE(QKVExchangeLong(&rt.saver, _T("same"), l, 7));
    EXPECT_EQ(rt.Text(L"same"), L"7");

    // The default 5 is still passed, but a missing value now counts as a failure and the variable
    // keeps 99.
    rt.loader.UseDefaultOnLoad(FALSE);
    long missing = 99;
    EXPECT_FALSE(QKVExchangeLong(&rt.loader, _T("missing"), missing, 5));
    EXPECT_EQ(missing, 99);
}

TEST(PropExchangeDefaults, ValueHelpers)
{
    struct SizeCase
    {
        VARTYPE vt;
        // The sizes are those of the variables exchanged, not of the OLE types of the same name:
        // VT_DATE is a COleDateTime, an 8-byte double with a 4-byte status, and VT_BOOL is a
        // 4-byte BOOL. VT_BSTR is a 32-bit pointer. A string has no fixed size and gives 0, as
        // does a type that is not supported.
        int size;
    } sizes[] = {{VT_I2, 2},  {VT_I4, 4},       {VT_R4, 4},       {VT_BSTR, 4}, {VT_BOOL, 4}, {VT_R8, 8},
                 {VT_CY, 8},  {QKV_VT_SIZE, 8}, {VT_DATE, 12},    {VT_VARIANT, 16},
                 {QKV_VT_RECT, 16}, {VT_UI1, 1}, {VT_LPSTR, 0}, {VT_EMPTY, 0}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(CQKVPropExchange::GetPropSize(c.vt), c.size) << c.vt;

    long a = 1, b = 1, c = 2;
    EXPECT_TRUE(CQKVPropExchange::IsSamePropValue(VT_I4, &a, &b));
    EXPECT_FALSE(CQKVPropExchange::IsSamePropValue(VT_I4, &a, &c));
    EXPECT_FALSE(CQKVPropExchange::IsSamePropValue(VT_I4, &a, NULL));
    EXPECT_TRUE(CQKVPropExchange::IsSamePropValue(VT_EMPTY, &a, &a));   // the same pointer
    EXPECT_FALSE(CQKVPropExchange::IsSamePropValue(VT_EMPTY, &a, &b));

    BSTR b1 = SysAllocString(L"x"), b2 = SysAllocString(L"x"), b3 = SysAllocString(L"y");
    // The pointers differ and the text is the same, so strings are compared by content.
    EXPECT_TRUE(CQKVPropExchange::IsSamePropValue(VT_BSTR, &b1, &b2));
    EXPECT_FALSE(CQKVPropExchange::IsSamePropValue(VT_BSTR, &b1, &b3));
    ASSERT_TRUE(CQKVPropExchange::CopyPropValue(VT_BSTR, &b3, &b1));
    EXPECT_STREQ(b3, L"x");
    EXPECT_NE(b3, b1);   // a copy of its own
    // The copy made above has its own memory, so all three strings are freed here; had just the
    // pointer been copied, the first would be freed twice.
    SysFreeString(b1);
    SysFreeString(b2);
    SysFreeString(b3);

    COleVariant v1(_T("t")), v2(_T("t")), v3((long)1);
    EXPECT_TRUE(CQKVPropExchange::IsSamePropValue(VT_VARIANT, &v1, &v2));
    EXPECT_FALSE(CQKVPropExchange::IsSamePropValue(VT_VARIANT, &v1, &v3));
    EXPECT_TRUE(CQKVPropExchange::CopyPropValue(VT_VARIANT, &v3, &v1));
    EXPECT_TRUE(v3 == v1);

    CString str(_T("old"));
    // For VT_LPSTR the target is a CString but the source is plain characters, the same form in
    // which string defaults are passed.
    EXPECT_TRUE(CQKVPropExchange::CopyPropValue(VT_LPSTR, &str, _T("new")));
    EXPECT_STREQ(str, _T("new"));
    EXPECT_FALSE(CQKVPropExchange::CopyPropValue(VT_I4, &a, NULL));
    // A type that is not supported fails like a missing source, and neither call has changed the
    // target.
    EXPECT_FALSE(CQKVPropExchange::CopyPropValue(VT_EMPTY, &a, &c));
    EXPECT_EQ(a, 1);
}

TEST(PropExchangeDefaults, NullExchangeHelpersDoNothing)
{
    long l = 5;
    BOOL b = TRUE;
    CString s(_T("s"));
    COleVariant v((long)3);
    BYTE* p = NULL;
    DWORD n = 0;
    CRuntimeClass* pClass = NULL;
    CPxShape shape;
    // The free helpers accept a null exchange and return FALSE, so a caller may pass on a section
    // it did not get without testing it first. The variables must keep their values.
    EXPECT_FALSE(QKVExchangeLong(NULL, _T("x"), l, 0));
    EXPECT_FALSE(QKVExchangeBool(NULL, _T("x"), b, FALSE));
    EXPECT_FALSE(QKVExchangeString(NULL, _T("x"), s, _T("")));
    EXPECT_FALSE(QKVExchangeVariant(NULL, _T("x"), v, COleVariant()));
    EXPECT_FALSE(QKVExchangeBlob(NULL, _T("x"), p, n));
    EXPECT_FALSE(QKVExchangeRuntimeClass(NULL, _T("x"), pClass, NULL));
    EXPECT_FALSE(QKVExchangeSerialize(NULL, _T("x"), &shape));
    EXPECT_EQ(l, 5);
    EXPECT_STREQ(s, _T("s"));
}

// ------------------------------------------------------------------------------------------------
// Blobs as letters

TEST(PropExchangeBlob, BytesBecomeLetterPairsLowNibbleFirst)
{
    TextRoundTrip rt;
    BYTE data[256];
    // The 256 bytes cover every value, and with it every pair of nibbles.
    for (int i = 0; i < 256; i++)
        data[i] = (BYTE)i;
    BYTE* p = data;
    DWORD n = 256;
    ASSERT_TRUE(rt.saver.ExchangeBlob(_T("all"), p, n));
    BYTE one = 0x3C;
    BYTE* pOne = &one;
    DWORD nOne = 1;
    ASSERT_TRUE(rt.saver.ExchangeBlob(_T("one"), pOne, nOne));
    // The letters A to P stand for the nibbles 0 to 15. In 0x3C the low nibble 12 comes first and
    // gives M, then the high nibble 3 gives D.
    EXPECT_EQ(rt.Text(L"one"), L"MD");

    // A null pointer asks the load to allocate the block. It then belongs to the caller, who must
    // release it with free, not delete.
    BYTE* pBack = NULL;
    DWORD nBack = 0;
    ASSERT_TRUE(rt.loader.ExchangeBlob(_T("all"), pBack, nBack));
    ASSERT_EQ(nBack, 256u);
    EXPECT_EQ(memcmp(pBack, data, 256), 0);
    free(pBack);

    // An empty block is the default and is not written at all.
    BYTE* pEmpty = NULL;
    DWORD nEmpty = 0;
    ASSERT_TRUE(rt.saver.ExchangeBlob(_T("empty"), pEmpty, nEmpty));
    EXPECT_EQ(rt.Text(L"empty"), L"<missing>");
    EXPECT_FALSE(rt.loader.ExchangeBlob(_T("empty"), pEmpty, nEmpty));
}

TEST(PropExchangeBlob, MalformedOrOversizedBlocksFail)
{
    // A byte takes two letters, so three letters cannot be a block; "MDMD" is the two bytes 0x3C
    // 0x3C.
    CTextStore store{{L"odd", L"MDA"}, {L"two", L"MDMD"}, {L"empty", L""}};
    CTextExchange loader(TRUE, &store);
    BYTE buf[4] = {9, 9, 9, 9};
    // A pointer that is not null means the caller's own buffer, with n as its room in bytes. The
    // block is not cut to fit: if it is longer, the call fails and neither the buffer nor n
    // changes.
    BYTE* p = buf;
    DWORD n = 4;
    EXPECT_FALSE(loader.ExchangeBlob(_T("odd"), p, n));

    n = 1;   // room for one byte, the block has two
    EXPECT_FALSE(loader.ExchangeBlob(_T("two"), p, n));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(buf[0], 9);

    n = 4;
    // An empty text that is present counts as success, yet writes nothing and leaves n at 4. A
    // caller with its own buffer cannot learn from n that the block was empty.
    EXPECT_TRUE(loader.ExchangeBlob(_T("empty"), p, n));
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(n, 4u);

    // The result is the size asked for, 4, although the block fills just two bytes of the buffer.
    // Zero means failure, as in the last call, where one byte of room is too little.
    EXPECT_EQ(loader.Read(_T("two"), buf, 4), 4u);
    EXPECT_EQ(buf[0], 0x3C);
    EXPECT_EQ(buf[1], 0x3C);
    EXPECT_EQ(loader.Read(_T("two"), buf, 1), 0u);
}

// ------------------------------------------------------------------------------------------------
// Run-time classes, object instances and temporary archives

TEST(PropExchangeClasses, ClassesGoByExactName)
{
    TextRoundTrip rt;
    CRuntimeClass* pCircle = RUNTIME_CLASS(CPxCircle);
    CRuntimeClass* pShape = RUNTIME_CLASS(CPxShape);
    ASSERT_TRUE(rt.saver.ExchangeRuntimeClass(_T("c"), pCircle, pShape));
    // The class equals the default, so nothing is written, and loading it back relies on the
    // caller giving the same default.
    ASSERT_TRUE(rt.saver.ExchangeRuntimeClass(_T("d"), pShape, pShape));
    EXPECT_EQ(rt.Text(L"c"), L"CPxCircle");
    EXPECT_EQ(rt.Text(L"d"), L"<missing>");

    CRuntimeClass* pBack = NULL;
    ASSERT_TRUE(rt.loader.ExchangeRuntimeClass(_T("c"), pBack, pShape));
    EXPECT_EQ(pBack, pCircle);
    ASSERT_TRUE(QKVExchangeRuntimeClass(&rt.loader, _T("d"), pBack, pShape));
    EXPECT_EQ(pBack, pShape);

    rt.store[L"bad"] = L"cpxcircle";   // case matters
    pBack = NULL;
    EXPECT_FALSE(rt.loader.ExchangeRuntimeClass(_T("bad"), pBack, pShape));
    EXPECT_EQ(pBack, (CRuntimeClass*)NULL);
}

TEST(PropExchangeClasses, ObjectInstancesAreCreatedFromTheStoredClass)
{
    // The four cases are a class derived from the one asked for, no stored name so that the class
    // asked for is used, a known class outside its hierarchy, and a name no class has. The last
    // two must fail without creating an object.
    struct Case
    {
        const wchar_t* stored;   // NULL: no "Class" value
        bool ok;
        CRuntimeClass* expected;
    } cases[] = {
        {L"CPxCircle", true, RUNTIME_CLASS(CPxCircle)},
        {NULL, true, RUNTIME_CLASS(CPxShape)},
        {L"CPxUnrelated", false, NULL},
        {L"NoSuchClass", false, NULL},
    };
    for (const Case& c : cases)
    {
        CTextStore store;
        CTextExchange section(TRUE, &store);
        if (c.stored)
            store[L"Class"] = c.stored;
        CObject* pObject = NULL;
        EXPECT_EQ(section.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CPxShape)) != FALSE, c.ok);
        if (c.ok)
        {
            ASSERT_NE(pObject, (CObject*)NULL);
            EXPECT_EQ(pObject->GetRuntimeClass(), c.expected);
        }
        else
        {
            EXPECT_EQ(pObject, (CObject*)NULL);
        }
        // A created object belongs to the caller. In the failed cases the pointer is null, for
        // which delete does nothing.
        delete pObject;
    }

    TextRoundTrip rt;
    CPxCircle circle;
    // The call takes a reference to a CObject pointer, so the address goes through a variable of
    // just that type. When storing, it is the object's actual class that is named, not the one
    // given as default.
    CObject* pObject = &circle;
    ASSERT_TRUE(rt.saver.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CPxShape)));
    EXPECT_EQ(rt.Text(L"Class"), L"CPxCircle");
}

TEST(PropExchangeClasses, SerializeGoesThroughABlobArchive)
{
    TextRoundTrip rt;
    CPxShape shape;
    shape.m_nSides = 5;
    shape.m_strName = _T("pentagon");
    ASSERT_TRUE(QKVExchangeSerialize(&rt.saver, _T("shape"), &shape));
    // Checked first, because without a stored block the load below would fail for another reason
    // than the one of interest.
    ASSERT_NE(rt.Text(L"shape"), L"<missing>");

    CPxShape back;
    ASSERT_TRUE(QKVExchangeSerialize(&rt.loader, _T("shape"), &back));
    EXPECT_EQ(back.m_nSides, 5);
    EXPECT_STREQ(back.m_strName, _T("pentagon"));

    // A cut block ends the archive early: the exception becomes FALSE.
    rt.store[L"shape"] = rt.store[L"shape"].substr(0, 6);
    EXPECT_FALSE(QKVExchangeSerialize(&rt.loader, _T("shape"), &back));
    // No block at all: no archive.
    EXPECT_FALSE(QKVExchangeSerialize(&rt.loader, _T("none"), &back));
    EXPECT_EQ(rt.loader.GetArchive(_T("none")), (CArchive*)NULL);
}

// ------------------------------------------------------------------------------------------------
// Sections, enumerator, schema

TEST(PropExchangeSections, ChildrenInheritSchemaContextAndSwitchesButNotTheOwner)
{
    CTextStore store;
    CTextExchange root(FALSE, &store);
    int context = 0, owner = 0;
    // Set before GetSection is called, since the child takes these over once, when it is created.
    // The schema is 20 and the save switch is off, both away from their defaults, so inherited
    // values can be told from fresh ones.
    root.SetSchema(20);
    root.SetContextData(&context);
    root.SetOwner(&owner);
    root.UseDefaultOnSave(FALSE);
    root.EmptySection();
    EXPECT_FALSE(root.IsChildSection());

    CQKVPropExchangeSection child(root.GetSection(_T("Child")));
    EXPECT_TRUE(child->IsChildSection());
    EXPECT_EQ(child->GetSchema(), 20);
    EXPECT_EQ(child->GetContextData(), &context);
    // The owner is the one setting that stays with the root.
    EXPECT_EQ(child->GetOwner(), (void*)NULL);
    EXPECT_FALSE(child->IsUseDefaultOnSave());
    EXPECT_TRUE(child->IsUseDefaultOnLoad());
    EXPECT_TRUE(child->IsSectionEmptied());
    EXPECT_FALSE(child->IsLoading());
    long l = 3;
    // The value equals its default, so it is written just because the child has taken over the
    // switch. Its key carries the section's path.
    EXPECT_TRUE(QKVExchangeLong(child, _T("v"), l, 3));
    EXPECT_EQ(store.count(L"Child/v"), 1u);
}

TEST(PropExchangeSections, EnumeratorWalksNumberedSections)
{
    TextRoundTrip rt;
    {
        CQKVPropExchangeEnumeratorPtr pEnum(rt.saver.GetEnumerator(_T("item")));
        // When storing, the count comes from the caller and is written as "Count". The sections
        // are named by the prefix and a number from 0, so three items are item0 to item2.
        POSITION pos = pEnum->GetPosition(3, FALSE);
        long n = 0;
        while (pos)
        {
            CQKVPropExchangeSection item(pEnum->GetNext(pos));
            // Raised before it is stored, so the items hold 10, 20 and 30, and their order can be
            // seen again when they are loaded.
            n += 10;
            QKVExchangeLongNoDefault(item, _T("v"), n);
        }
        EXPECT_EQ(n, 30);
    }
    EXPECT_EQ(rt.Text(L"Count"), L"3");
    EXPECT_EQ(rt.Text(L"item0/v"), L"10");
    EXPECT_EQ(rt.Text(L"item2/v"), L"30");
    EXPECT_EQ(rt.Text(L"item3/v"), L"<missing>");

    CQKVPropExchangeEnumeratorPtr pEnum(rt.loader.GetEnumerator(_T("item")));
    // When loading, the count passed in is not used: 0 goes in and the stored 3 comes out.
    POSITION pos = pEnum->GetPosition(0, FALSE);
    EXPECT_EQ(pEnum->GetCount(), 3u);
    std::wstring seen;
    while (pos)
    {
        CQKVPropExchangeSection item(pEnum->GetNext(pos));
        long v = 0;
        ASSERT_TRUE(QKVExchangeLongNoDefault(item, _T("v"), v));
        seen += std::to_wstring(v) + L";";
    }
    EXPECT_EQ(seen, L"10;20;30;");

    // The count operations of the base are the same "Count" value; no elements, no position.
    CTextStore empty;
    CTextExchange emptyLoader(TRUE, &empty);
    CQKVPropExchangeEnumeratorPtr pNone(emptyLoader.GetEnumerator(_T("item")));
    // The store has no "Count", so there is nothing to walk even though 5 is passed. A null
    // position lets the usual loop end before its first step.
    EXPECT_EQ(pNone->GetPosition(5, TRUE), (POSITION)NULL);
    EXPECT_EQ(pNone->GetCount(), 0u);
}

TEST(PropExchangeSections, AStoredListIsReadWhileItsAbsentItemsAreFew)
{
    // A store that knows which numbered items it holds: the enumerator walks up to the last of
    // them below the count, absent ones as defaults, as long as those are at most four per item
    // present and sixteen more; past that the list is damage.
    class CIndexedExchange : public CTextExchange
    {
    public:
        using CTextExchange::CTextExchange;
        // Answers with the present numbers below the count. The filter matters for the case of
        // items 0 and 26 with a count of 26: number 26 is outside the list and is not reported.
        // TRUE tells the enumerator that the answer can be used.
        BOOL GetStoredItemIndexes(LPCTSTR, DWORD nCount, std::vector<DWORD>& rIndexes) override
        {
            rIndexes.clear();
            for (DWORD n : m_arPresent)
            {
                if (n < nCount)
                    rIndexes.push_back(n);
            }
            return TRUE;
        }
        std::vector<DWORD> m_arPresent;
    };
    const struct
    {
        // With p items present, up to 4p + 16 absent ones are walked. Item 20 alone means 20
        // absent, just at the limit of 20, while item 21 alone means 21 and is refused. Items 0
        // and 25 leave 24 absent against a limit of 24; items 0 and 26 leave 25.
        std::vector<DWORD> arPresent;
        long nCount;
        long nExpected;   // the items walked, -1 for a refused list
    } cases[] = {
        {{0, 2}, 3, 3},
        {{}, 1000000000, 0},
        {{20}, 1000, 21},
        {{21}, 1000, -1},
        {{0, 25}, 1000, 26},
        {{0, 26}, 1000, -1},
        {{0, 26}, 26, 1},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 65}, 66, 66},
        {{0, 1999999999}, 2000000000, -1},
        {{0, 4294967294u}, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCount);
        CTextStore store;
        store[L"Count"] = std::to_wstring(c.nCount);
        CIndexedExchange loader(TRUE, &store);
        loader.m_arPresent = c.arPresent;
        CQKVPropExchangeEnumeratorPtr pEnum(loader.GetEnumerator(_T("Item")));
        long nWalked = 0;
        try
        {
            POSITION pos = pEnum->GetPosition(0, TRUE);
            // The bound stops a walk one step after it has passed the expected number, so a huge
            // count cannot keep the test running. Where -1 is expected the loop is not entered at
            // all, so the refusal has to come from GetPosition itself.
            while (pos && nWalked <= c.nExpected)
            {
                CQKVPropExchangeSection item(pEnum->GetNext(pos));
                nWalked++;
            }
        }
        catch (CArchiveException* e)
        {
            EXPECT_EQ(CArchiveException::badIndex, e->m_cause);
            TCHAR szMessage[256] = {0};
            e->GetErrorMessage(szMessage, 256);
            // The message must name the list that was refused, so that the user can find it in the
            // file.
            EXPECT_NE(nullptr, _tcsstr(szMessage, _T("\"Item\""))) << CStringA(szMessage).GetString();
            // Framework exceptions caught by pointer are released through Delete, which knows how
            // they were allocated.
            e->Delete();
            nWalked = -1;
        }
        EXPECT_EQ(c.nExpected, nWalked);
    }
}

TEST(PropExchangeSections, SchemaNumbers)
{
    TextRoundTrip rt;
    EXPECT_EQ(rt.saver.GetSchema(), 34);
    rt.saver.ExchangeSchema();
    EXPECT_EQ(rt.Text(L"Schema"), L"34");
    // Moved away from 34 so that the number checked below must have come from the store.
    rt.loader.SetSchema(0);
    rt.loader.ExchangeSchema();
    EXPECT_EQ(rt.loader.GetSchema(), 34);

    // Data without the key counts as 32, or as current for the assume-current form.
    CTextStore empty;
    CTextExchange old(TRUE, &empty);
    old.ExchangeSchema();
    EXPECT_EQ(old.GetSchema(), 32);
    // The schema is 32 at this point, left by the call before, so the 34 that follows shows that
    // the missing key was taken as current.
    old.ExchangeSchemaAssumeCurrent();
    EXPECT_EQ(old.GetSchema(), 34);
    CTextExchange saver(FALSE, &empty);
    saver.ExchangeSchemaAssumeCurrent();
    EXPECT_TRUE(empty.empty());   // current schema equals the default: nothing written
}
