// Property exchange over the registry: the registry form of each value type, the default rules,
// sections as subkeys, lists, blobs and the application-settings holder. Everything is written under
// a test key of this process that each test removes.
#include "common/QKVPropExchangeRegistry.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/WinApp.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each test gets an empty key of its own below HKEY_CURRENT_USER. Query, SetRaw and KeyExists use
// the registry API directly and not the exchange classes, so what an exchange stored is checked
// independently, and a load can be fed data that no exchange would have written.
class PropExchangeRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's keys.
        // Tests within one process reuse the same name, so anything TearDown left behind would
        // show up in the next test.
        m_strKey.Format(_T("Software\\QKVPxTest-%lu"), GetCurrentProcessId());
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, m_strKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &m_hRoot, NULL),
                  ERROR_SUCCESS);
    }

    void TearDown() override
    {
        // The handle is closed before the deletion because Windows only marks a key as deleted
        // while handles to it are still open.
        RegCloseKey(m_hRoot);
        RegDeleteTree(HKEY_CURRENT_USER, m_strKey);
        RegDeleteKey(HKEY_CURRENT_USER, m_strKey);
        HKEY hGone = NULL;
        // The results of the two deletions are not looked at; this failing open is what proves
        // that the key is gone.
        EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, m_strKey, 0, KEY_READ, &hGone), ERROR_SUCCESS);
    }

    // The raw value under the test key (path relative to it); type REG_NONE when missing.
    struct Raw
    {
        // REG_NONE doubles as the mark for "no such value", so tests check that a value is absent
        // by comparing the type.
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        DWORD Dword() const
        {
            // At most four bytes are copied over a zero, so shorter data fills the low bytes: 34
            // 12 gives 0x1234. A missing value therefore also reads as 0, and only the type tells
            // it from a stored 0.
            DWORD dw = 0;
            memcpy(&dw, data.data(), data.size() < 4 ? data.size() : 4);
            return dw;
        }
        std::wstring Text() const
        {
            // The size is in bytes, so it is halved into UTF-16 characters. The terminator usually
            // stored with a REG_SZ is part of the data and is stripped below, which lets the
            // result compare equal to a plain literal.
            std::wstring text((const wchar_t*)data.data(), data.size() / sizeof(wchar_t));
            while (!text.empty() && text.back() == 0)
                text.pop_back();
            return text;
        }
    };
    // Reads in two steps: the first query, without a buffer, gives type and size, the second
    // fetches the data. A missing key and a missing value both come back as REG_NONE with no data,
    // so a caller who needs to tell them apart also uses KeyExists.
    Raw Query(LPCTSTR pszPath, LPCTSTR pszName)
    {
        Raw raw;
        HKEY hKey = NULL;
        if (RegOpenKeyEx(m_hRoot, pszPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return raw;
        DWORD cb = 0;
        if (RegQueryValueEx(hKey, pszName, NULL, &raw.type, NULL, &cb) == ERROR_SUCCESS)
        {
            raw.data.resize(cb);
            RegQueryValueEx(hKey, pszName, NULL, &raw.type, raw.data.data(), &cb);
            raw.data.resize(cb);
        }
        else
        {
            // The failed query was handed the address of the type, so the type is set back
            // explicitly.
            raw.type = REG_NONE;
        }
        RegCloseKey(hKey);
        return raw;
    }
    // Creates every missing level of the path, so "N\\A\\B" needs one call. The size is in bytes
    // and has to include the terminator of a string. A failed ASSERT leaves only this helper; the
    // calling test runs on.
    void SetRaw(LPCTSTR pszPath, LPCTSTR pszName, DWORD type, const void* p, DWORD cb)
    {
        HKEY hKey = NULL;
        ASSERT_EQ(RegCreateKeyEx(m_hRoot, pszPath, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL), ERROR_SUCCESS);
        RegSetValueEx(hKey, pszName, 0, type, (const BYTE*)p, cb);
        RegCloseKey(hKey);
    }
    // Any failure to open counts as absent, not just a missing key.
    bool KeyExists(LPCTSTR pszPath)
    {
        HKEY hKey = NULL;
        if (RegOpenKeyEx(m_hRoot, pszPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return false;
        RegCloseKey(hKey);
        return true;
    }

    CString m_strKey;
    HKEY m_hRoot = NULL;
};
} // namespace

TEST_F(PropExchangeRegistry, EachValueTypeIsStoredInItsRegistryFormAndReadBack)
{
    // A negative short shows how the sign survives: it is stored as 65535 and has to come back as
    // -1.
    short s = -1;
    long l = LONG_MIN;
    BOOL b = TRUE;
    BYTE by = 0xAB;
    // Neither 0.1 nor 1/3 has an exact binary form, so the exact comparisons after loading would
    // catch a detour through rounded text.
    float f = 0.1f;
    double d = 1.0 / 3.0;
    // The line break, the quotes and the non-ASCII letter must reach the registry unchanged; the
    // raw text is compared with this very string, so any escaping would fail.
    CString str(_T("two\nlines, \"quoted\" ü"));
    CRect rc(1, -2, 3, 4);
    CSize sz(-5, 6);
    {
        // The scope ends the storing exchange before the raw values are examined and a loading one
        // is opened on the same section.
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("Values"));
        EXPECT_TRUE(px.IsStoring());
        EXPECT_TRUE(QKVExchangeShort(&px, _T("s"), s, 0));
        EXPECT_TRUE(QKVExchangeLong(&px, _T("l"), l, 0));
        EXPECT_TRUE(QKVExchangeBool(&px, _T("b"), b, FALSE));
        EXPECT_TRUE(QKVExchangeByte(&px, _T("by"), by, 0));
        EXPECT_TRUE(QKVExchangeFloat(&px, _T("f"), f, 0));
        EXPECT_TRUE(px.ExchangeProp(_T("d"), VT_R8, &d, NULL));
        EXPECT_TRUE(QKVExchangeString(&px, _T("str"), str, _T("")));
        EXPECT_TRUE(QKVExchangeRect(&px, _T("rc"), rc, CRect(0, 0, 0, 0)));
        EXPECT_TRUE(QKVExchangeSize(&px, _T("sz"), sz, CSize(0, 0)));
    }

    Raw raw = Query(_T("Values"), _T("s"));
    EXPECT_EQ(raw.type, (DWORD)REG_DWORD);
    // The short is widened without its sign: -1 is 0xFFFF and is stored as 65535, not as
    // 0xFFFFFFFF.
    EXPECT_EQ(raw.Dword(), 65535u);
    EXPECT_EQ(Query(_T("Values"), _T("l")).Dword(), 0x80000000u);
    EXPECT_EQ(Query(_T("Values"), _T("by")).Dword(), 0xABu);
    raw = Query(_T("Values"), _T("f"));
    EXPECT_EQ(raw.type, (DWORD)REG_BINARY);
    EXPECT_EQ(raw.data.size(), 4u);
    raw = Query(_T("Values"), _T("d"));
    EXPECT_EQ(raw.type, (DWORD)REG_BINARY);
    EXPECT_EQ(raw.data.size(), 8u);
    raw = Query(_T("Values"), _T("str"));
    EXPECT_EQ(raw.type, (DWORD)REG_SZ);
    EXPECT_EQ(raw.Text(), std::wstring((LPCTSTR)str));
    // A rectangle is a single text value in the order left, top, right, bottom, and a size is
    // width, then height.
    EXPECT_EQ(Query(_T("Values"), _T("rc")).Text(), L"1, -2, 3, 4");
    EXPECT_EQ(Query(_T("Values"), _T("sz")).Text(), L"-5, 6");

    CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("Values"));
    short s2 = 0;
    long l2 = 0;
    BOOL b2 = FALSE;
    BYTE by2 = 0;
    float f2 = 0;
    double d2 = 0;
    CString str2;
    CRect rc2;
    CSize sz2;
    // Defaults differ from the stored values, so each value read must come from the registry.
    EXPECT_TRUE(QKVExchangeShort(&px, _T("s"), s2, 9));
    EXPECT_TRUE(QKVExchangeLong(&px, _T("l"), l2, 9));
    EXPECT_TRUE(QKVExchangeBool(&px, _T("b"), b2, 9));
    EXPECT_TRUE(QKVExchangeByte(&px, _T("by"), by2, 9));
    EXPECT_TRUE(QKVExchangeFloat(&px, _T("f"), f2, 9));
    // The generic call takes its default by address, so the value needs a variable of the
    // exchanged type.
    const double dDefault = 9;
    EXPECT_TRUE(px.ExchangeProp(_T("d"), VT_R8, &d2, &dDefault));
    EXPECT_TRUE(QKVExchangeString(&px, _T("str"), str2, _T("x")));
    EXPECT_TRUE(QKVExchangeRect(&px, _T("rc"), rc2, CRect(9, 9, 9, 9)));
    EXPECT_TRUE(QKVExchangeSize(&px, _T("sz"), sz2, CSize(9, 9)));
    EXPECT_EQ(s2, -1);
    EXPECT_EQ(l2, LONG_MIN);
    EXPECT_EQ(b2, TRUE);
    EXPECT_EQ(by2, 0xAB);
    EXPECT_EQ(f2, 0.1f);
    EXPECT_EQ(d2, 1.0 / 3.0);
    EXPECT_STREQ(str2, str);
    EXPECT_EQ(rc2, rc);
    EXPECT_EQ(sz2, sz);
}

// An unsupported type is refused in both directions. The caller must look at the result, because a
// refused load does not fall back to the default either.
TEST_F(PropExchangeRegistry, TypesWithoutARegistryFormFail)
{
    COleDateTime dt(2008, 12, 25, 0, 0, 0);
    CY cy;
    cy.int64 = 5;
    COleVariant var((long)1);
    BSTR bstr = SysAllocString(L"b");
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("S"));
        EXPECT_FALSE(px.ExchangeProp(_T("dt"), VT_DATE, &dt, NULL));
        EXPECT_FALSE(px.ExchangeProp(_T("cy"), VT_CY, &cy, NULL));
        EXPECT_FALSE(px.ExchangeProp(_T("var"), VT_VARIANT, &var, NULL));
        EXPECT_FALSE(px.ExchangeProp(_T("bstr"), VT_BSTR, &bstr, NULL));
    }
    EXPECT_EQ(Query(_T("S"), _T("dt")).type, (DWORD)REG_NONE);
    // Eight bytes is exactly the size of a CY, so the load below cannot be failing because the
    // value is missing or has the wrong length.
    SetRaw(_T("S"), _T("cy"), REG_BINARY, "12345678", 8);
    CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("S"));
    // Both 32-bit halves are set to 7, which is far from the 5 in the variable. Finding 5
    // afterwards shows that neither the stored bytes nor the default was copied.
    const CY cyDefault = {{7, 7}};
    EXPECT_FALSE(px.ExchangeProp(_T("cy"), VT_CY, &cy, &cyDefault));
    EXPECT_EQ(cy.int64, 5);
    SysFreeString(bstr);
}

TEST_F(PropExchangeRegistry, StoredDataOfTheWrongShapeGivesTheDefault)
{
    SetRaw(_T("S"), _T("text"), REG_SZ, L"12", 6);   // too long for the four-byte query
    const WORD w = 0x1234;
    SetRaw(_T("S"), _T("word"), REG_BINARY, &w, 2);
    const DWORD dw = 7;
    // A DWORD has the same four bytes as a float, so only the registry type can be the reason for
    // rejecting it.
    SetRaw(_T("S"), _T("floatAsDword"), REG_DWORD, &dw, 4);
    // The sizes count two bytes per character plus the terminator: "1, 2, 3" has 7 characters, so
    // (7 + 1) * 2 = 16.
    SetRaw(_T("S"), _T("rect3"), REG_SZ, L"1, 2, 3", 16);
    SetRaw(_T("S"), _T("size1"), REG_SZ, L"1", 4);
    SetRaw(_T("S"), _T("rect4"), REG_SZ, L"1, 2, 3, 4", 22);

    CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("S"));
    long l = 0;
    EXPECT_TRUE(QKVExchangeLong(&px, _T("text"), l, 42));
    EXPECT_EQ(l, 42);
    // A long also accepts REG_BINARY data, whereas the float below insists on its own registry
    // type.
    EXPECT_TRUE(QKVExchangeLong(&px, _T("word"), l, 42));
    EXPECT_EQ(l, 0x1234);   // data shorter than four bytes is taken as it is
    float f = 0;
    EXPECT_TRUE(QKVExchangeFloat(&px, _T("floatAsDword"), f, 2.5f));
    EXPECT_EQ(f, 2.5f);
    CRect rc;
    EXPECT_TRUE(QKVExchangeRect(&px, _T("rect3"), rc, CRect(5, 6, 7, 8)));
    EXPECT_EQ(rc, CRect(5, 6, 7, 8));
    // The well-formed text is read with the same default as the malformed one, which shows that
    // the default above was taken because of the missing fourth number.
    EXPECT_TRUE(QKVExchangeRect(&px, _T("rect4"), rc, CRect(5, 6, 7, 8)));
    EXPECT_EQ(rc, CRect(1, 2, 3, 4));
    CSize sz;
    EXPECT_TRUE(QKVExchangeSize(&px, _T("size1"), sz, CSize(3, 4)));
    EXPECT_EQ(sz, CSize(3, 4));

    // Without defaults on load a missing value leaves the variable alone and fails.
    px.UseDefaultOnLoad(FALSE);
    // 99 is neither the default 42 nor zero, so a load that wrote anything to the variable would
    // be noticed.
    l = 99;
    EXPECT_FALSE(QKVExchangeLong(&px, _T("missing"), l, 42));
    EXPECT_EQ(l, 99);
    f = 1.5f;
    EXPECT_FALSE(QKVExchangeFloat(&px, _T("missing"), f, 2.5f));
    EXPECT_EQ(f, 1.5f);
}

TEST_F(PropExchangeRegistry, DefaultsAreDeletedWithOrWithoutEmptySection)
{
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("S"));
        // All three differ from the default 0, otherwise they would not be written at all.
        long a = 1, b = 2, c = 3;
        QKVExchangeLong(&px, _T("a"), a, 0);
        QKVExchangeLong(&px, _T("b"), b, 0);
        QKVExchangeLong(&px, _T("c"), c, 0);
        CQKVPropExchangeSection child(px.GetSection(_T("Child")));
        QKVExchangeLong(child, _T("x"), a, 0);
    }
    // Saving again without EmptySection: a value now equal to its default is deleted, the others
    // stay as they were.
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("S"));
        // Here a has returned to its default and is deleted, b is overwritten with 5, and c is not
        // exchanged, so its 3 from the first save remains.
        long a = 0, b = 5;
        QKVExchangeLong(&px, _T("a"), a, 0);
        QKVExchangeLong(&px, _T("b"), b, 0);
    }
    EXPECT_EQ(Query(_T("S"), _T("a")).type, (DWORD)REG_NONE);
    EXPECT_EQ(Query(_T("S"), _T("b")).Dword(), 5u);
    EXPECT_EQ(Query(_T("S"), _T("c")).Dword(), 3u);
    EXPECT_TRUE(KeyExists(_T("S\\Child")));

    // With EmptySection only what differs from the defaults is left, subkeys included.
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("S"));
        px.EmptySection();
        // Emptying leaves the exchange unprepared. The exchanges that follow prepare it again by
        // themselves, so callers need no extra step between EmptySection and the first value.
        EXPECT_FALSE(px.IsPrepared());
        long b = 0, c = 4;
        QKVExchangeLong(&px, _T("b"), b, 0);
        QKVExchangeLong(&px, _T("c"), c, 0);
        EXPECT_TRUE(px.IsPrepared());
    }
    EXPECT_EQ(Query(_T("S"), _T("b")).type, (DWORD)REG_NONE);
    EXPECT_EQ(Query(_T("S"), _T("c")).Dword(), 4u);
    EXPECT_FALSE(KeyExists(_T("S\\Child")));

    // The omit switch off writes values equal to their defaults too.
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("S"));
        px.UseDefaultOnSave(FALSE);
        long a = 0;
        QKVExchangeLong(&px, _T("a"), a, 0);
    }
    // The type is checked and not the number, since Dword() would return 0 for a missing value
    // too.
    EXPECT_EQ(Query(_T("S"), _T("a")).type, (DWORD)REG_DWORD);
}

TEST_F(PropExchangeRegistry, EmptySectionRemovesNestedSubkeysNamedOrNot)
{
    const DWORD dw = 1;
    SetRaw(_T("N\\A\\B"), _T("deep"), REG_DWORD, &dw, sizeof(dw));
    SetRaw(_T("U"), _T("v"), REG_DWORD, &dw, sizeof(dw));
    SetRaw(_T("U\\A\\B"), _T("deep"), REG_DWORD, &dw, sizeof(dw));
    // Value names, unlike key names, may be longer than 255 characters.
    const CString strLong(_T('L'), 300);
    // With v from above the key holds four values. A removal that gave up at the 300-character
    // name could leave some of them behind, which the value count further down would reveal.
    for (LPCTSTR pszName : {_T("a"), (LPCTSTR)strLong, _T("z")})
        SetRaw(_T("U"), pszName, REG_DWORD, &dw, sizeof(dw));

    // A named section goes with every level below it.
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("N"));
        px.EmptySection();
    }
    EXPECT_FALSE(KeyExists(_T("N\\A")));

    // A section with no name is its parent key: that key stays, its values and subkeys go.
    HKEY hU = NULL;
    ASSERT_EQ(RegOpenKeyEx(m_hRoot, _T("U"), 0, KEY_ALL_ACCESS, &hU), ERROR_SUCCESS);
    {
        CQKVPropExchangeRegistry px(FALSE, hU, _T(""));
        px.EmptySection();
    }
    DWORD nValuesLeft = 0;
    // The query goes through the caller's own handle after the exchange is destroyed, so it also
    // requires that the exchange neither closed that handle nor deleted the key behind it.
    EXPECT_EQ(RegQueryInfoKey(hU, NULL, NULL, NULL, NULL, NULL, NULL, &nValuesLeft, NULL, NULL, NULL, NULL),
              ERROR_SUCCESS);
    RegCloseKey(hU);
    EXPECT_EQ(0u, nValuesLeft);
    EXPECT_TRUE(KeyExists(_T("U")));
    EXPECT_FALSE(KeyExists(_T("U\\A")));
}

TEST_F(PropExchangeRegistry, AMissingKeyLoadsAsDefaultsAndIsCreated)
{
    // Loading is not free of side effects: both levels of the path are created although nothing is
    // stored.
    CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("Fresh\\Nested"));
    CString str;
    EXPECT_TRUE(QKVExchangeString(&px, _T("name"), str, _T("default")));
    EXPECT_STREQ(str, _T("default"));
    EXPECT_TRUE(KeyExists(_T("Fresh\\Nested")));

    // Without a parent key nothing can be prepared: stores fail, loads take the defaults.
    ASSERT_EQ(AfxGetApp(), (CWinApp*)NULL);
    CQKVPropExchangeRegistry orphanLoad(TRUE, NULL, _T("S"));
    long l = 0;
    EXPECT_TRUE(QKVExchangeLong(&orphanLoad, _T("v"), l, 6));
    EXPECT_EQ(l, 6);
    // The load above left 6 in l, which differs from the default 0. The store therefore has a
    // value to write and cannot succeed merely by omitting it.
    CQKVPropExchangeRegistry orphanStore(FALSE, NULL, _T("S"));
    EXPECT_FALSE(QKVExchangeLong(&orphanStore, _T("v"), l, 0));
}

TEST_F(PropExchangeRegistry, SectionsAreSubkeysAndListsAreNumberedItems)
{
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("Root"));
        px.SetSchema(33);
        px.ExchangeSchema();
        CQKVPropExchangeSection bars(px.GetSection(_T("Bars")));
        // The child section takes over the schema number of its parent, so it is set once at the
        // root before the sections are opened.
        EXPECT_EQ(bars->GetSchema(), 33);
        CQKVPropExchangeEnumeratorPtr pEnum(bars->GetEnumerator(_T("Item")));
        // When storing, the caller supplies the number of items, which ends up in the Count value.
        // GetNext hands out the section of the current item and advances pos, which turns null
        // after the last one and ends the loop.
        POSITION pos = pEnum->GetPosition(2, TRUE);
        int n = 0;
        while (pos)
        {
            CQKVPropExchangeSection item(pEnum->GetNext(pos));
            CString title;
            title.Format(_T("bar %d"), n++);
            QKVExchangeString(item, _T("Title"), title, _T(""));
        }
    }
    EXPECT_EQ(Query(_T("Root"), _T("Schema")).Dword(), 33u);
    EXPECT_EQ(Query(_T("Root\\Bars"), _T("Count")).Dword(), 2u);
    EXPECT_EQ(Query(_T("Root\\Bars\\Item0"), _T("Title")).Text(), L"bar 0");
    EXPECT_EQ(Query(_T("Root\\Bars\\Item1"), _T("Title")).Text(), L"bar 1");
    EXPECT_FALSE(KeyExists(_T("Root\\Bars\\Item2")));

    CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("Root"));
    px.ExchangeSchema();
    EXPECT_EQ(px.GetSchema(), 33);
    CQKVPropExchangeSection bars(px.GetSection(_T("Bars")));
    CQKVPropExchangeEnumeratorPtr pEnum(bars->GetEnumerator(_T("Item")));
    // When loading, the 0 passed here has no effect: two titles are read because the stored Count
    // is 2.
    POSITION pos = pEnum->GetPosition(0, TRUE);
    std::wstring titles;
    while (pos)
    {
        CQKVPropExchangeSection item(pEnum->GetNext(pos));
        CString title;
        QKVExchangeString(item, _T("Title"), title, _T(""));
        titles += (LPCTSTR)title;
        titles += L";";
    }
    EXPECT_EQ(titles, L"bar 0;bar 1;");

    // A section without schema data counts as 32.
    CQKVPropExchangeRegistry old(TRUE, m_hRoot, _T("Old"));
    // No Schema value exists under this key, and the load has to settle on a number instead of
    // failing.
    old.ExchangeSchema();
    EXPECT_EQ(old.GetSchema(), 32);
}

TEST_F(PropExchangeRegistry, ListsHoldTheItemsPresentWhateverTheirCount)
{
    // Every item gets its key, also one whose values are all left out as defaults.
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("List"));
        CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
        POSITION pos = pEnum->GetPosition(2, TRUE);
        for (LPCTSTR pszTitle : {_T("a"), _T("")})
        {
            CQKVPropExchangeSection item(pEnum->GetNext(pos));
            CString strTitle = pszTitle;
            QKVExchangeString(item, _T("Title"), strTitle, _T(""));
        }
    }
    EXPECT_TRUE(KeyExists(_T("List\\Item1")));

    // A damaged count is believed up to the last item there; absent items read as defaults in place.
    HKEY hList = NULL;
    ASSERT_EQ(RegOpenKeyEx(m_hRoot, _T("List"), 0, KEY_ALL_ACCESS, &hList), ERROR_SUCCESS);
    const DWORD dwHuge = 0x7FFFFFFF;
    RegSetValueEx(hList, _T("Count"), 0, REG_DWORD, (const BYTE*)&dwHuge, sizeof(dwHuge));
    // Item9 is created without Item2 to Item8, leaving a gap of seven items inside the list.
    HKEY hItem = NULL;
    ASSERT_EQ(RegCreateKeyEx(hList, _T("Item9"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hItem, NULL), ERROR_SUCCESS);
    RegSetValueEx(hItem, _T("Title"), 0, REG_SZ, (const BYTE*)_T("z"), 2 * sizeof(TCHAR));
    RegCloseKey(hItem);
    RegCloseKey(hList);

    CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("List"));
    CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
    POSITION pos = pEnum->GetPosition(0, TRUE);
    // The highest index present is 9, so the count shrinks from 0x7FFFFFFF to 9 + 1 = 10.
    EXPECT_EQ(10u, pEnum->GetCount());
    std::wstring titles;
    while (pos)
    {
        CQKVPropExchangeSection item(pEnum->GetNext(pos));
        CString strTitle;
        QKVExchangeString(item, _T("Title"), strTitle, _T("-"));
        titles += (LPCTSTR)strTitle;
    }
    // The eight dashes are Item1, whose key exists without a title, and the seven absent items 2
    // to 8. An item without data keeps its place, so later items do not move up.
    EXPECT_EQ(titles, L"a--------z");
}

TEST_F(PropExchangeRegistry, AListClaimingFarMoreItemsThanTheKeyHoldsIsRefused)
{
    // A count and a last item billions of indexes apart would take hours to walk (and make a key
    // for every index); a small gap is still read.
    const struct
    {
        // The first two rows have a last item that matches the count exactly, so trimming the
        // count to the items present would not help. The last two share the count 1000 and differ
        // only in the last index: with two items present, 25 is still read and 26 is refused.
        DWORD dwCount;
        LPCTSTR pszLastItem;
        LPCWSTR pszExpected;   // the ids read, "-" for an absent item; "refused"
    } cases[] = {
        {0xFFFFFFFF, _T("Item4294967294"), L"refused"},
        {2000000000, _T("Item1999999999"), L"refused"},
        {1000, _T("Item26"), L"refused"},
        {1000, _T("Item25"), L"7------------------------9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszLastItem);
        // The rows share one key. Without this, Item26 of the third row would still be there in
        // the fourth and get it refused as well.
        RegDeleteTree(m_hRoot, _T("List"));
        SetRaw(_T("List"), _T("Count"), REG_DWORD, &c.dwCount, sizeof(DWORD));
        const DWORD dwFirst = 7, dwLast = 9;
        SetRaw(_T("List\\Item0"), _T("Id"), REG_DWORD, &dwFirst, sizeof(DWORD));
        SetRaw(CString(_T("List\\")) + c.pszLastItem, _T("Id"), REG_DWORD, &dwLast, sizeof(DWORD));

        CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("List"));
        CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
        std::wstring strIds;
        // The block covers both the count and the walk, so the test does not depend on which of
        // the two calls throws.
        try
        {
            POSITION pos = pEnum->GetPosition(0);
            // The longest accepted list has 26 entries. The limit of 30 lets it through but stops
            // a list accepted by mistake after a few steps instead of billions.
            while (pos && strIds.size() < 30)
            {
                CQKVPropExchangeSection item(pEnum->GetNext(pos));
                long nId = 0;
                // The variant without a default reports a missing value by its result, which
                // becomes the dash. A found id is turned into one digit, 7 into '7', which works
                // for ids 0 to 9.
                strIds += QKVExchangeLongNoDefault(item, _T("Id"), nId) ? (wchar_t)(L'0' + nId) : L'-';
            }
        }
        catch (CArchiveException* e)
        {
            // MFC exceptions are caught by pointer, and the handler has to free them through
            // Delete().
            e->Delete();
            strIds = L"refused";
        }
        EXPECT_EQ(std::wstring(c.pszExpected), strIds);
    }
}

TEST_F(PropExchangeRegistry, ChildSectionOutlivesItsParentsKey)
{
    // Raw pointers are used here so that the order of the releases is explicit: the parent goes
    // first, and the child must still be able to write afterwards.
    CQKVPropExchangeRegistry* pRoot = new CQKVPropExchangeRegistry(FALSE, m_hRoot, _T("P"));
    CQKVPropExchange* pChild = pRoot->GetSection(_T("C"));
    pRoot->InternalRelease();
    long l = 8;
    // The value differs from its default, so success here means a real write through the child's
    // key.
    EXPECT_TRUE(QKVExchangeLong(pChild, _T("v"), l, 0));
    pChild->InternalRelease();
    EXPECT_EQ(Query(_T("P\\C"), _T("v")).Dword(), 8u);
}

TEST_F(PropExchangeRegistry, BlobsAndArchivesAreBinaryValues)
{
    BYTE data[3] = {0xDE, 0xAD, 0x01};
    {
        CQKVPropExchangeRegistry px(FALSE, m_hRoot, _T("B"));
        EXPECT_TRUE(px.IsAllowBlobValues());
        BYTE* p = data;
        DWORD n = 3;
        EXPECT_TRUE(QKVExchangeBlob(&px, _T("blob"), p, n));
        // Write stores the bytes as a value of their own, without a default or any type
        // information from the caller.
        px.Write(_T("raw"), "abcd", 4);
        CArchive* pArchive = px.GetArchive(_T("ar"));
        ASSERT_NE(pArchive, (CArchive*)NULL);
        *pArchive << (LONG)77;
        // Each GetArchive is paired with a ReleaseArchive that gets the same name again. What was
        // streamed in between forms one binary value.
        px.ReleaseArchive(_T("ar"), pArchive);
    }
    Raw raw = Query(_T("B"), _T("blob"));
    EXPECT_EQ(raw.type, (DWORD)REG_BINARY);
    EXPECT_EQ(raw.data, std::vector<BYTE>(data, data + 3));
    // The LONG 77 is streamed as four little-endian bytes with nothing around them, neither a
    // length nor a header.
    EXPECT_EQ(Query(_T("B"), _T("ar")).data, std::vector<BYTE>({77, 0, 0, 0}));

    CQKVPropExchangeRegistry px(TRUE, m_hRoot, _T("B"));
    // A NULL pointer asks the exchange to allocate the buffer. It then belongs to the caller, who
    // releases it with free().
    BYTE* p = NULL;
    DWORD n = 0;
    ASSERT_TRUE(QKVExchangeBlob(&px, _T("blob"), p, n));
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(memcmp(p, data, 3), 0);
    free(p);

    BYTE small[2];
    // A pointer that is not NULL is the caller's own buffer and n its capacity. Three bytes do not
    // fit into two, so the call fails and leaves n alone.
    p = small;
    n = 2;
    EXPECT_FALSE(QKVExchangeBlob(&px, _T("blob"), p, n));
    EXPECT_EQ(n, 2u);
    p = NULL;
    EXPECT_FALSE(QKVExchangeBlob(&px, _T("missing"), p, n));

    // Read delivers four bytes without a terminator; the fifth, zeroed element makes the buffer a
    // valid string for the comparison.
    char raw4[5] = {0};
    EXPECT_EQ(px.Read(_T("raw"), raw4, 4), 4u);
    EXPECT_STREQ(raw4, "abcd");

    CArchive* pArchive = px.GetArchive(_T("ar"));
    ASSERT_NE(pArchive, (CArchive*)NULL);
    LONG v = 0;
    *pArchive >> v;
    px.ReleaseArchive(_T("ar"), pArchive);
    EXPECT_EQ(v, 77);
}
