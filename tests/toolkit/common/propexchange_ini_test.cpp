// Property exchange over INI files: nested section names and lists, every value type there and
// back, defaults, emptying sections, texts that the profile functions would alter, and the
// temporary file.
#include "common/QKVPropExchangeIniFile.h"

#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
// Gives each test a path of its own in the temporary folder and removes the file afterwards. Read
// and SectionNames go straight to the Windows profile functions, so what the exchange wrote is
// judged without relying on its own loading code.
class IniPropExchange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The locale is set through a static call and so outlasts a single exchange. Setting it
        // before each test keeps an earlier one from changing how values are written.
        CQKVPropExchange::SetExchangeLocale(-1);
        TCHAR szTemp[MAX_PATH] = {0};
        GetTempPath(MAX_PATH, szTemp);
        // The framework builds a new fixture object for each test, so a plain member would restart
        // at 0 every time. The process id keeps test runs at the same moment apart.
        static int s_nCounter = 0;
        m_strPath.Format(_T("%sqkvini%lu_%d.ini"), szTemp, GetCurrentProcessId(), ++s_nCounter);
        // Removes a file left by an earlier process that happened to have the same id.
        DeleteFile(m_strPath);
    }
    void TearDown() override
    {
        // A call with NULL for section, key and text makes Windows flush its cached copy of the
        // file, so that a late write cannot bring the file back after the deletion.
        WritePrivateProfileString(NULL, NULL, NULL, m_strPath);
        DeleteFile(m_strPath);
    }

    // A missing key reads as "<missing>", which tells it apart from a key with an empty value.
    // Values longer than 511 characters are cut, so long texts must be checked by loading them.
    CString Read(LPCTSTR pszSection, LPCTSTR pszKey) const
    {
        TCHAR szValue[512] = {0};
        GetPrivateProfileString(pszSection, pszKey, _T("<missing>"), szValue, 512, m_strPath);
        return szValue;
    }

    // Collects the names into a set, so the order of the sections in the file plays no part in
    // comparisons.
    std::set<std::wstring> SectionNames() const
    {
        std::set<std::wstring> names;
        TCHAR szNames[4096] = {0};
        GetPrivateProfileSectionNames(szNames, 4096, m_strPath);
        // The buffer holds the names one after another, each ended by a zero, with an empty name
        // at the end. Adding the length plus 1 steps to the next.
        for (LPCTSTR p = szNames; *p != 0; p += lstrlen(p) + 1)
            names.insert(p);
        return names;
    }

    // Must be a full path: the profile functions look for a bare file name in the Windows
    // directory.
    CString m_strPath;
};

TEST_F(IniPropExchange, SectionsAndListsAreNestedSectionNames)
{
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("App"));
        // The file is assigned before the first exchange; a root without an assigned file writes
        // to a temporary one.
        px.AssignFile(m_strPath);
        long nVersion = 3;
        QKVExchangeLong(&px, _T("Version"), nVersion, 0);
        CQKVPropExchangeSection secChild(px.GetSection(_T("Child")));
        CString strName = _T("n");
        QKVExchangeString(secChild, _T("Name"), strName, _T(""));
        // A section name is the parent's name, a backslash and its own, so this one becomes
        // App\Child\Deeper.
        CQKVPropExchangeSection secDeeper(secChild->GetSection(_T("Deeper")));
        BOOL bOn = TRUE;
        QKVExchangeBool(secDeeper, _T("On"), bOn, FALSE);
        CQKVPropExchangeSection secList(px.GetSection(_T("List")));
        CQKVPropExchangeEnumeratorPtr pEnum(secList->GetEnumerator(_T("Item")));
        // Storing the count creates the Count key in App\List, which is why that section exists
        // although no other value is written to it.
        POSITION pos = pEnum->GetPosition(2);
        // The ids are 10 and 11, so Item1 must hold 11.
        for (long nId = 10; pos != NULL; nId++)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            QKVExchangeLong(secItem, _T("Id"), nId, 0);
        }
    }
    const std::set<std::wstring> expected = {L"App", L"App\\Child", L"App\\Child\\Deeper", L"App\\List",
                                             L"App\\List\\Item0", L"App\\List\\Item1"};
    EXPECT_EQ(expected, SectionNames());
    EXPECT_STREQ(_T("3"), (LPCTSTR)Read(_T("App"), _T("Version")));
    EXPECT_STREQ(_T("n"), (LPCTSTR)Read(_T("App\\Child"), _T("Name")));
    EXPECT_STREQ(_T("1"), (LPCTSTR)Read(_T("App\\Child\\Deeper"), _T("On")));
    EXPECT_STREQ(_T("2"), (LPCTSTR)Read(_T("App\\List"), _T("Count")));
    EXPECT_STREQ(_T("11"), (LPCTSTR)Read(_T("App\\List\\Item1"), _T("Id")));

    // The two name parts are joined, App and List giving App\List. A root can thus open directly
    // what was written as a nested section.
    CQKVPropExchangeIniFile px(TRUE, _T("App"), _T("List"));
    px.AssignFile(m_strPath);
    CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
    // On loading, the 0 passed in is no limit; the count of 2 comes from the file.
    POSITION pos = pEnum->GetPosition(0);
    EXPECT_EQ(2u, pEnum->GetCount());
    long nExpected = 10;
    while (pos != NULL)
    {
        CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
        long nId = 0;
        EXPECT_TRUE(QKVExchangeLong(secItem, _T("Id"), nId, 0));
        EXPECT_EQ(nExpected++, nId);
    }
    // The expected id rises from 10 once per item, so 12 shows that exactly two items were
    // visited.
    EXPECT_EQ(12, nExpected);
}

TEST_F(IniPropExchange, ListsHoldTheItemsPresentWhateverTheirCount)
{
    // Every item gets its section, also one whose values are all left out as defaults.
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("List"));
        px.AssignFile(m_strPath);
        CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
        POSITION pos = pEnum->GetPosition(2, TRUE);
        // The second title equals its default and is left out, yet its item must still have a
        // section or the list would seem to end after Item0.
        for (LPCTSTR pszTitle : {_T("a"), _T("")})
        {
            CQKVPropExchangeSection item(pEnum->GetNext(pos));
            CString strTitle = pszTitle;
            QKVExchangeString(item, _T("Title"), strTitle, _T(""));
        }
    }
    EXPECT_EQ(1u, SectionNames().count(L"List\\Item1"));

    // A damaged count (a hundred million items would take hours) is believed up to the last item
    // there; an absent item reads as defaults at its own index, so the later ones keep theirs.
    WritePrivateProfileString(_T("List"), _T("Count"), _T("100000000"), m_strPath);
    WritePrivateProfileString(_T("List\\Item9"), _T("Title"), _T("z"), m_strPath);
    // A number with a leading zero is not the name the exchange gives to index 9, so this section
    // must not be taken for an item.
    WritePrivateProfileString(_T("List\\Item09"), _T("Title"), _T("not an item"), m_strPath);
    CQKVPropExchangeIniFile px(TRUE, NULL, _T("List"));
    px.AssignFile(m_strPath);
    CQKVPropExchangeEnumeratorPtr pEnum(px.GetEnumerator(_T("Item")));
    POSITION pos = pEnum->GetPosition(0, TRUE);
    // The highest item present is Item9, so the count becomes 9 + 1 and not the hundred million in
    // the file.
    EXPECT_EQ(10u, pEnum->GetCount());
    std::wstring titles;
    while (pos)
    {
        CQKVPropExchangeSection item(pEnum->GetNext(pos));
        CString strTitle;
        QKVExchangeString(item, _T("Title"), strTitle, _T("-"));
        titles += (LPCTSTR)strTitle;
    }
    // Index 0 gives a and index 9 gives z. The eight dashes are Item1, which has a section but no
    // title, and the absent indexes 2 to 8.
    EXPECT_EQ(titles, L"a--------z");
}

TEST_F(IniPropExchange, AListClaimingFarMoreItemsThanTheFileHoldsIsRefused)
{
    // A nested list of a settings file whose count and last item lie billions of indexes apart:
    // walking every index up to that item would take hours. A small gap is still read.
    const struct
    {
        LPCTSTR pszCount;
        LPCTSTR pszLastItem;
        LPCWSTR pszExpected;   // the ids read, "-" for an absent item; "refused"
    } cases[] = {
        {_T("3853420873"), _T("IconID3183630275"), L"refused"},
        {_T("4294967295"), _T("IconID4294967294"), L"refused"},
        {_T("1000"), _T("IconID26"), L"refused"},
        {_T("1000"), _T("IconID25"), L"7------------------------9"},
        {_T("3"), _T("IconID2"), L"7-9"},
    };
    // Spells out the section name that the chain of GetSection calls below must arrive at.
    const CString strList = _T("Root\\Items\\Item1\\CustomIcons");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszLastItem);
        // Flushes the cached file before it is deleted, so that no items of the previous case
        // remain for the next one.
        WritePrivateProfileString(NULL, NULL, NULL, m_strPath);
        DeleteFile(m_strPath);
        WritePrivateProfileString(strList, _T("Count"), c.pszCount, m_strPath);
        WritePrivateProfileString(strList + _T("\\IconID0"), _T("Id"), _T("7"), m_strPath);
        WritePrivateProfileString(strList + _T("\\") + c.pszLastItem, _T("Id"), _T("9"), m_strPath);

        CQKVPropExchangeIniFile px(TRUE, NULL, _T("Root"));
        px.AssignFile(m_strPath);
        CQKVPropExchangeSection secItems(px.GetSection(_T("Items")));
        CQKVPropExchangeSection secItem(secItems->GetSection(_T("Item1")));
        CQKVPropExchangeSection secIcons(secItem->GetSection(_T("CustomIcons")));
        CQKVPropExchangeEnumeratorPtr pEnum(secIcons->GetEnumerator(_T("IconID")));
        std::wstring strIds;
        try
        {
            POSITION pos = pEnum->GetPosition(0);
            // The limit of 30 characters ends the loop if a list is accepted by mistake. The
            // longest expected result has 26, so it never cuts a correct one.
            while (pos && strIds.size() < 30)
            {
                CQKVPropExchangeSection secIcon(pEnum->GetNext(pos));
                long nId = 0;
                // The call without a default returns FALSE for an absent item, which becomes a
                // dash. Turning the id into a character works because 7 and 9 are single digits.
                strIds += QKVExchangeLongNoDefault(secIcon, _T("Id"), nId) ? (wchar_t)(L'0' + nId) : L'-';
            }
        }
        catch (CArchiveException* e)
        {
            e->Delete();
            // Replaces ids gathered before the exception, so a refusal reads the same wherever in
            // the walk it happens.
            strIds = L"refused";
        }
        EXPECT_EQ(std::wstring(c.pszExpected), strIds);
    }
}

TEST_F(IniPropExchange, EveryValueTypeRoundTrips)
{
    short sValue = -1;
    long lValue = -123456;
    BOOL bValue = TRUE;
    BYTE byValue = 200;
    // Neither 0.1f nor two thirds has a short exact decimal form, so the text must carry enough
    // digits to give back the identical value.
    float fValue = 0.1f;
    double dValue = 2.0 / 3.0;
    COleDateTime dtValue(2008, 12, 25, 14, 30, 0);
    // 30 December 1899 is day zero of the OLE date, so this value is a time alone and is expected
    // in the file as 06:07:08 without a date.
    COleDateTime dtTime(1899, 12, 30, 6, 7, 8);
    // Holds a real line break and tab next to a typed backslash followed by n. A value in the file
    // has a single line, so the breaks must be encoded, and in such a way that the typed backslash
    // and n do not come back as a break.
    CString strValue = _T("line\r\nnext\ttab \\n back\\slash \u00e9\u4e2d");
    BSTR bstrValue = SysAllocString(L"C:\\new\tfolder");
    COleVariant varText(_T("text"));
    COleVariant varDate(COleDateTime(2010, 1, 31, 8, 0, 0));
    CRect rcValue(-1, 2, 300, 4000);
    CSize szValue(-7, 8);
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("Values"));
        px.AssignFile(m_strPath);
        EXPECT_TRUE(px.ExchangeProp(_T("Short"), VT_I2, &sValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Long"), VT_I4, &lValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Bool"), VT_BOOL, &bValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Byte"), VT_UI1, &byValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Float"), VT_R4, &fValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Double"), VT_R8, &dValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Date"), VT_DATE, &dtValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Time"), VT_DATE, &dtTime, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("String"), VT_LPSTR, &strValue, NULL));
        // The text form has no BSTR: nothing is written.
        EXPECT_FALSE(px.ExchangeProp(_T("Bstr"), VT_BSTR, &bstrValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("VarText"), VT_VARIANT, &varText, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("VarDate"), VT_VARIANT, &varDate, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Rect"), QKV_VT_RECT, &rcValue, NULL));
        EXPECT_TRUE(px.ExchangeProp(_T("Size"), QKV_VT_SIZE, &szValue, NULL));
    }
    // A short is written as its unsigned 16-bit value, so -1 appears as 65535 and has to become -1
    // again on loading.
    EXPECT_STREQ(_T("65535"), (LPCTSTR)Read(_T("Values"), _T("Short")));
    // In the stored form the day stands before the month: 2008-25-12 is 25 December. Reading and
    // writing must keep to this order or existing files would be misread.
    EXPECT_STREQ(_T("2008-25-12T14:30:00"), (LPCTSTR)Read(_T("Values"), _T("Date")));
    EXPECT_STREQ(_T("06:07:08"), (LPCTSTR)Read(_T("Values"), _T("Time")));
    EXPECT_STREQ(_T("-1, 2, 300, 4000"), (LPCTSTR)Read(_T("Values"), _T("Rect")));
    EXPECT_STREQ(_T("<missing>"), (LPCTSTR)Read(_T("Values"), _T("Bstr")));
    // Puts a value under the key by hand, so that the failing load further down shows that the
    // type is refused and not merely that the key is absent.
    ASSERT_TRUE(WritePrivateProfileString(_T("Values"), _T("Bstr"), _T("written by hand"), m_strPath));

    short sLoaded = 0;
    long lLoaded = 0;
    BOOL bLoaded = FALSE;
    BYTE byLoaded = 0;
    float fLoaded = 0;
    double dLoaded = 0;
    COleDateTime dtLoaded, dtTimeLoaded;
    CString strLoaded;
    // A refused load must leave the caller's string alone; this text is compared afterwards and
    // freed by the test.
    BSTR bstrLoaded = SysAllocString(L"kept");
    COleVariant varTextLoaded, varDateLoaded;
    CRect rcLoaded;
    CSize szLoaded;
    CQKVPropExchangeIniFile px(TRUE, NULL, _T("Values"));
    px.AssignFile(m_strPath);
    EXPECT_TRUE(px.ExchangeProp(_T("Short"), VT_I2, &sLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Long"), VT_I4, &lLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Bool"), VT_BOOL, &bLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Byte"), VT_UI1, &byLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Float"), VT_R4, &fLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Double"), VT_R8, &dLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Date"), VT_DATE, &dtLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Time"), VT_DATE, &dtTimeLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("String"), VT_LPSTR, &strLoaded, NULL));
    EXPECT_FALSE(px.ExchangeProp(_T("Bstr"), VT_BSTR, &bstrLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("VarText"), VT_VARIANT, &varTextLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("VarDate"), VT_VARIANT, &varDateLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Rect"), QKV_VT_RECT, &rcLoaded, NULL));
    EXPECT_TRUE(px.ExchangeProp(_T("Size"), QKV_VT_SIZE, &szLoaded, NULL));

    EXPECT_EQ(sValue, sLoaded);
    EXPECT_EQ(lValue, lLoaded);
    EXPECT_EQ(bValue, bLoaded);
    EXPECT_EQ(byValue, byLoaded);
    EXPECT_EQ(fValue, fLoaded);
    EXPECT_EQ(dValue, dLoaded);
    EXPECT_TRUE(dtValue == dtLoaded);
    EXPECT_TRUE(dtTime == dtTimeLoaded);
    EXPECT_STREQ((LPCTSTR)strValue, (LPCTSTR)strLoaded);
    EXPECT_STREQ(L"kept", bstrLoaded);
    EXPECT_TRUE(varText == varTextLoaded);
    // The variant comes back as a date and not as text, so the stored form must keep its type as
    // well as its value.
    EXPECT_EQ(VT_DATE, varDateLoaded.vt);
    EXPECT_TRUE(varDate == varDateLoaded);
    EXPECT_EQ(rcValue, rcLoaded);
    EXPECT_EQ(szValue, szLoaded);
    SysFreeString(bstrValue);
    SysFreeString(bstrLoaded);
}

TEST_F(IniPropExchange, BlobsAreStoredAsLetters)
{
    // One byte below 0x80, a zero and 0xFF cover unequal halves, the lowest letter and the
    // highest.
    BYTE data[] = {0x3C, 0x00, 0xFF};
    BYTE* pData = data;
    DWORD nBytes = sizeof(data);
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("B"));
        px.AssignFile(m_strPath);
        ASSERT_TRUE(QKVExchangeBlob(&px, _T("Blob"), pData, nBytes));
    }
    // Each byte becomes two letters counted from A, the low half first: 0x3C gives 12 as M and
    // then 3 as D, 0x00 gives AA and 0xFF gives PP.
    EXPECT_STREQ(_T("MDAAPP"), (LPCTSTR)Read(_T("B"), _T("Blob")));
    CQKVPropExchangeIniFile px(TRUE, NULL, _T("B"));
    px.AssignFile(m_strPath);
    // Starting from NULL makes the load allocate the block, which the caller releases with free.
    BYTE* pLoaded = NULL;
    DWORD nLoaded = 0;
    ASSERT_TRUE(QKVExchangeBlob(&px, _T("Blob"), pLoaded, nLoaded));
    ASSERT_EQ(sizeof(data), nLoaded);
    EXPECT_EQ(0, memcmp(data, pLoaded, sizeof(data)));
    free(pLoaded);
}

TEST_F(IniPropExchange, DefaultsAreLeftOutAndOlderValuesDeleted)
{
    long nValue = 5;
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("S"));
        px.AssignFile(m_strPath);
        QKVExchangeLong(&px, _T("Value"), nValue, 1);
        // This key is not touched by the second exchange, which shows that storing changes just
        // the values it is asked about.
        QKVExchangeLong(&px, _T("Kept"), nValue, 1);
    }
    EXPECT_STREQ(_T("5"), (LPCTSTR)Read(_T("S"), _T("Value")));
    nValue = 1;
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("S"));
        px.AssignFile(m_strPath);
        // The value now equals its default, so the older 5 must be deleted. If it stayed, the next
        // load would return 5 instead of 1. Leaving the value out still counts as success.
        EXPECT_TRUE(QKVExchangeLong(&px, _T("Value"), nValue, 1));
    }
    EXPECT_STREQ(_T("<missing>"), (LPCTSTR)Read(_T("S"), _T("Value")));
    EXPECT_STREQ(_T("5"), (LPCTSTR)Read(_T("S"), _T("Kept")));

    CQKVPropExchangeIniFile px(TRUE, NULL, _T("S"));
    px.AssignFile(m_strPath);
    nValue = 0;
    // The key is gone, so the default 1 replaces the 0 in the variable and the call succeeds.
    EXPECT_TRUE(QKVExchangeLong(&px, _T("Value"), nValue, 1));
    EXPECT_EQ(1, nValue);
    // With defaults switched off, the same missing key makes the call return FALSE and leaves the
    // variable at 99.
    px.UseDefaultOnLoad(FALSE);
    nValue = 99;
    EXPECT_FALSE(QKVExchangeLong(&px, _T("Value"), nValue, 1));
    EXPECT_EQ(99, nValue);
}

TEST_F(IniPropExchange, EmptySectionRemovesTheSectionAndItsNestedSectionsOnly)
{
    // AppOther begins with the same letters as App but has no backslash after them, so comparing
    // the bare prefix would wrongly remove it.
    for (LPCTSTR pszSection : {_T("App"), _T("App\\Child"), _T("App\\Child\\X"), _T("AppOther"), _T("Other")})
        WritePrivateProfileString(pszSection, _T("K"), _T("v"), m_strPath);

    CQKVPropExchangeIniFile px(FALSE, NULL, _T("App"));
    px.AssignFile(m_strPath);
    // Empties the file's section at once, together with App\Child and App\Child\X below it, before
    // anything new is written.
    px.EmptySection();
    const std::set<std::wstring> expected = {L"AppOther", L"Other"};
    EXPECT_EQ(expected, SectionNames());

    // Writing after emptying leaves only what differs from the defaults.
    long nSame = 1, nOther = 2;
    QKVExchangeLong(&px, _T("Same"), nSame, 1);
    QKVExchangeLong(&px, _T("Other"), nOther, 1);
    // The value 1 equals its default and is not written, while 2 differs from its default of 1 and
    // is.
    EXPECT_STREQ(_T("<missing>"), (LPCTSTR)Read(_T("App"), _T("Same")));
    EXPECT_STREQ(_T("2"), (LPCTSTR)Read(_T("App"), _T("Other")));
}

TEST_F(IniPropExchange, TextsComeBackExactly)
{
    CString strLong255, strLong20000;
    // Running through the alphabet instead of repeating one letter makes a shifted or repeated
    // piece of text show up.
    for (int i = 0; i < 255; i++)
        strLong255.AppendChar((TCHAR)(_T('a') + i % 26));
    for (int i = 0; i < 20000; i++)
        strLong20000.AppendChar((TCHAR)(_T('A') + i % 26));
    // The profile functions strip outer blanks and a pair of quotes when they read a value, so
    // such texts come back whole only if the exchange protects them. The empty text must return as
    // empty and not as the default. The lengths 255 and 20000 exercise the reading of long values.
    const CString texts[] = {_T(""), _T("  padded  "), _T("\"quoted\""), _T("'single'"), _T("\u00e9\u4e2d\u0416"),
                             _T("a=b;c"), strLong255, strLong20000};
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("T"));
        px.AssignFile(m_strPath);
        for (int i = 0; i < (int)(sizeof(texts) / sizeof(texts[0])); i++)
        {
            CString strName;
            strName.Format(_T("Text%d"), i);
            CString strValue = texts[i];
            EXPECT_TRUE(QKVExchangeString(&px, strName, strValue, _T("default")));
        }
    }
    CQKVPropExchangeIniFile px(TRUE, NULL, _T("T"));
    px.AssignFile(m_strPath);
    for (int i = 0; i < (int)(sizeof(texts) / sizeof(texts[0])); i++)
    {
        CString strName;
        strName.Format(_T("Text%d"), i);
        CString strValue;
        EXPECT_TRUE(QKVExchangeString(&px, strName, strValue, _T("default")));
        // A failure reports the index and the length, which spares the output a text of 20000
        // characters.
        EXPECT_TRUE(strValue == texts[i]) << "text " << i << " read back with length " << strValue.GetLength();
    }

    // An empty number is not a number: it takes its default.
    WritePrivateProfileString(_T("T"), _T("Number"), _T(""), m_strPath);
    long nNumber = 0;
    // Unlike an empty string, an empty number falls back to its default, here 17, even though the
    // key exists.
    EXPECT_TRUE(QKVExchangeLong(&px, _T("Number"), nNumber, 17));
    EXPECT_EQ(17, nNumber);
}

TEST_F(IniPropExchange, TemporaryFileGoesWithTheRootAndAssignedFileStays)
{
    CString strTempPath;
    {
        // No file is assigned, so the exchange writes to a temporary file of its own.
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("Tmp"));
        long nValue = 4;
        QKVExchangeLong(&px, _T("Value"), nValue, 0);
        // The path is taken after the first write and kept outside the scope, since it is needed
        // once the exchange is gone.
        strTempPath = px.GetFilePath();
        ASSERT_FALSE(strTempPath.IsEmpty());
        EXPECT_NE(m_strPath, strTempPath);
        {
            // A child shares the file and does not delete it.
            CQKVPropExchangeSection secChild(px.GetSection(_T("Child")));
            QKVExchangeLong(secChild, _T("Value"), nValue, 0);
        }
        // The child section has been released by now, and the file must still be there for the
        // root.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(strTempPath));
        TCHAR szValue[16] = {0};
        // Reads with the profile function from the temporary path, which shows that the child
        // wrote to the root's file and under its nested name.
        GetPrivateProfileString(_T("Tmp\\Child"), _T("Value"), _T(""), szValue, 16, strTempPath);
        EXPECT_STREQ(_T("4"), szValue);
    }
    // Destroying the root deletes the file it made for itself.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(strTempPath));

    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("Kept"));
        px.AssignFile(m_strPath);
        long nValue = 4;
        QKVExchangeLong(&px, _T("Value"), nValue, 0);
    }
    // An assigned file belongs to the caller: after the exchange is gone, the value can still be
    // read from it.
    EXPECT_STREQ(_T("4"), (LPCTSTR)Read(_T("Kept"), _T("Value")));
}
} // namespace
