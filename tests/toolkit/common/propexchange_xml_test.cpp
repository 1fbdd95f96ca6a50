// Property exchange over XML: the stored layout in compact and element mode, every value type there
// and back, defaults, lists, sections, loading and saving documents (declaration, indentation, a
// failed save that must keep the old file).
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Exceptions.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks the XML property exchange by storing C++ values through CQKVPropExchangeXMLNode,
// comparing the markup or the saved bytes with literal text, and reading them back through the
// same calls. The fixture gives a test an initialised COM apartment and a temporary directory of
// its own, and its helpers read and write raw bytes there so that a result can be checked without
// the exchange. CLayoutSample and CAllTypes each have one DoPropExchange for both directions; a
// round trip stores one object, spoils a second with Clear, loads it and compares the two.
// Documents meant to be refused are tried from text and from files.
class XmlPropExchange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CoInitialize must come before the first exchange, because the documents behind it are
        // COM objects. S_FALSE, for a thread already initialised, passes SUCCEEDED and still needs
        // its CoUninitialize. When this assertion fails the test body is skipped, but TearDown
        // still runs.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        // The call names no object, so the setting does not belong to one exchange. It is made
        // again for every test, before any exchange exists.
        CQKVPropExchange::SetExchangeLocale(-1);

        TCHAR szTemp[MAX_PATH] = {0};
        GetTempPath(MAX_PATH, szTemp);
        // GetTempPath ends its result with a backslash, so the name follows it directly. Process
        // 1234 at tick 5678 gets qkvxml1234_5678, which keeps test processes running side by side
        // out of each other's files.
        m_strDir.Format(_T("%sqkvxml%lu_%lu"), szTemp, GetCurrentProcessId(), GetTickCount());
        // The tick count moves in coarse steps, so a name can come up twice; a directory already
        // there under it is taken over and not counted as a failure.
        ASSERT_TRUE(CreateDirectory(m_strDir, NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override
    {
        WIN32_FIND_DATA fd;
        // Empties the directory first, because RemoveDirectory fails on one that still holds
        // files. Subdirectories are passed over, as are the "." and ".." entries, so a test that
        // made a directory in here would leave both behind.
        HANDLE hFind = FindFirstFile(m_strDir + _T("\\*"), &fd);
        if (hFind != INVALID_HANDLE_VALUE)
        {
            do
            {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFile(m_strDir + _T("\\") + fd.cFileName);
            } while (FindNextFile(hFind, &fd));
            // The search handle keeps the directory in use, so it is closed before the directory
            // is removed.
            FindClose(hFind);
        }
        RemoveDirectory(m_strDir);
        CoUninitialize();
    }

    CString Path(LPCTSTR pszName) const { return m_strDir + _T("\\") + pszName; }

    // Counts plain files and leaves directories out, giving 0 when the directory cannot be listed.
    // The save tests use it to see that nothing but the target is left after a save, whether it
    // worked or failed.
    int CountFiles() const
    {
        int nCount = 0;
        WIN32_FIND_DATA fd;
        HANDLE hFind = FindFirstFile(m_strDir + _T("\\*"), &fd);
        if (hFind == INVALID_HANDLE_VALUE)
            return 0;
        do
        {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                nCount++;
        } while (FindNextFile(hFind, &fd));
        FindClose(hFind);
        return nCount;
    }

    // Returns the bytes as they are on disk, with no decoding and no change of line ends. A file
    // that cannot be opened gives an empty string, the same as an empty file, so callers compare
    // with content that is not empty. Opening fails while another handle holds the file without
    // sharing.
    static std::string ReadFileBytes(LPCTSTR pszPath)
    {
        std::string data;
        HANDLE hFile = CreateFile(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        if (hFile == INVALID_HANDLE_VALUE)
            return data;
        char buffer[4096];
        DWORD nRead = 0;
        // ReadFile reports the end of the file as success with zero bytes, hence the second
        // condition. Only nRead bytes are appended, as the last block is mostly shorter than the
        // buffer.
        while (ReadFile(hFile, buffer, sizeof(buffer), &nRead, NULL) && nRead > 0)
            data.append(buffer, nRead);
        CloseHandle(hFile);
        return data;
    }

    // Writes the bytes with nothing added, neither a declaration nor a byte order mark.
    // CREATE_ALWAYS replaces an earlier file, which lets loops use one name again and again. The
    // assertion inside leaves only this function, so a caller carries on after a failure here.
    static void WriteFileBytes(LPCTSTR pszPath, const std::string& data)
    {
        HANDLE hFile = CreateFile(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        DWORD nWritten = 0;
        WriteFile(hFile, data.data(), (DWORD)data.size(), &nWritten, NULL);
        CloseHandle(hFile);
    }

    // The markup without line breaks and tabs: the DOM may lay its text out in lines.
    static CString Trimmed(const CString& str)
    {
        // The characters go everywhere, inside values too. Expected texts can still show a tab in
        // a value, because the exchange stores it as a backslash and the letter t.
        CString strResult(str);
        strResult.Remove(_T('\r'));
        strResult.Remove(_T('\n'));
        strResult.Remove(_T('\t'));
        return strResult;
    }

    // Full path without a closing backslash; Path adds the separator. It is set in SetUp, so it is
    // valid in test bodies and in TearDown.
    CString m_strDir;
};

// A small component that names its values once, as components do: a root with dates, a section,
// a section left at its defaults and a list.
struct CLayoutSample
{
    // Differs from the default 0 given in DoPropExchange, so it is written. The members below are
    // a mix of values that differ from their defaults and values that equal them, and the expected
    // markup depends on which is which.
    long nVersion = 1;
    COleDateTime dtStart = COleDateTime(2008, 12, 25, 14, 30, 0);
    // Midnight makes the exchange store the date alone, "2008-25-12", while dtStart with its 14:30
    // becomes "2008-25-12T14:30:00".
    COleDateTime dtDay = COleDateTime(2008, 12, 25, 0, 0, 0);
    // The date is day zero of COleDateTime, so the value is only the fraction 14.5 / 24. It is
    // stored as "14:30:00" without a date.
    COleDateTime dtAlarm = COleDateTime(1899, 12, 30, 14, 30, 0);   // a time of day alone
    // Equals its default, as do strName, nWorkWeekMask and nHidden, so none of these four appears
    // in the stored markup.
    BOOL bFlag = TRUE;
    CString strName;
    CSize szOptions = CSize(3, 4);
    long nWorkWeekMask = 62;
    // The one value of the section Hidden. As it equals its default, storing makes no Hidden
    // element at all.
    long nHidden = 0;
    long arrId[2] = {1, 2};
    // The first text holds a real tab, to be stored as the two letters \t. The second is empty
    // like its default, so the second Event has an Id and no Subject.
    CString arrSubject[2] = {_T("a\tb"), _T("")};
    // Read when storing, as the number of items to write, and set when loading, to the number of
    // items found. The arrays have room for two.
    int nItems = 2;

    // One routine serves both directions; pPX knows whether it stores or loads. The order of the
    // calls is the order of the values in the markup, so moving a line changes the expected texts
    // of the layout tests.
    void DoPropExchange(CQKVPropExchange* pPX)
    {
        QKVExchangeLong(pPX, _T("Version"), nVersion, 0);
        QKVExchangeDateTime(pPX, _T("Start"), dtStart);
        QKVExchangeDateTime(pPX, _T("Day"), dtDay);
        QKVExchangeDateTime(pPX, _T("Alarm"), dtAlarm);
        QKVExchangeBool(pPX, _T("Flag"), bFlag, TRUE);
        QKVExchangeString(pPX, _T("Name"), strName, _T(""));
        {
            // The section object is closed by the end of its block, and values given to it land in
            // Options and not in the root.
            CQKVPropExchangeSection secOptions(pPX->GetSection(_T("Options")));
            QKVExchangeSize(secOptions, _T("Size"), szOptions, CSize(0, 0));
            QKVExchangeLong(secOptions, _T("WorkWeekMask"), nWorkWeekMask, 62);
        }
        {
            CQKVPropExchangeSection secHidden(pPX->GetSection(_T("Hidden")));
            QKVExchangeLong(secHidden, _T("Value"), nHidden, 0);
        }
        CQKVPropExchangeEnumeratorPtr pEnum(pPX->GetEnumerator(_T("Event")));
        // When storing, the enumerator has to be told how many items will follow; when loading,
        // the document decides and 0 is passed.
        POSITION pos = pEnum->GetPosition(pPX->IsStoring() ? nItems : 0);
        int i = 0;
        // The limit of two protects the arrays when a document holds more items than the sample
        // has room for.
        for (; pos != NULL && i < 2; i++)
        {
            CQKVPropExchangeSection secEvent(pEnum->GetNext(pos));
            QKVExchangeLong(secEvent, _T("Id"), arrId[i], 0);
            QKVExchangeString(secEvent, _T("Subject"), arrSubject[i], _T(""));
        }
        if (pPX->IsLoading())
            nItems = i;
    }

    // Gives each member a value that is neither the stored one nor the default, such as -5 for a
    // version stored as 1 with default 0. A load that skips a member, or forgets to restore a
    // default, then shows up in ExpectSameAs.
    void Clear()
    {
        nVersion = -5;
        dtStart = dtDay = dtAlarm = COleDateTime(2000, 1, 1, 1, 1, 1);
        bFlag = FALSE;
        strName = _T("junk");
        szOptions = CSize(-1, -1);
        nWorkWeekMask = -1;
        nHidden = -1;
        arrId[0] = arrId[1] = -1;
        arrSubject[0] = arrSubject[1] = _T("junk");
        nItems = -1;
    }

    void ExpectSameAs(const CLayoutSample& other) const
    {
        EXPECT_EQ(nVersion, other.nVersion);
        EXPECT_TRUE(dtStart == other.dtStart);
        EXPECT_TRUE(dtDay == other.dtDay);
        EXPECT_TRUE(dtAlarm == other.dtAlarm);
        EXPECT_EQ(bFlag, other.bFlag);
        EXPECT_STREQ((LPCTSTR)strName, (LPCTSTR)other.strName);
        EXPECT_EQ(szOptions, other.szOptions);
        EXPECT_EQ(nWorkWeekMask, other.nWorkWeekMask);
        EXPECT_EQ(nHidden, other.nHidden);
        // Asserted and not just expected, because the loop below uses nItems as the bound for both
        // objects' arrays.
        ASSERT_EQ(nItems, other.nItems);
        for (int i = 0; i < nItems; i++)
        {
            EXPECT_EQ(arrId[i], other.arrId[i]);
            EXPECT_STREQ((LPCTSTR)arrSubject[i], (LPCTSTR)other.arrSubject[i]);
        }
    }
};

// The expected text shows the rules of compact mode: the root carries CompactMode="1", values are
// attributes in the order they were exchanged, and 25 December is written year, day, month as
// 2008-25-12. Flag, Name, WorkWeekMask, the section Hidden and the second Subject equal their
// defaults and are absent.
TEST_F(XmlPropExchange, CompactLayoutHasValuesAsAttributesAndDatesYearDayMonth)
{
    CLayoutSample sample;
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Calendar"));
    sample.DoPropExchange(&px);

    EXPECT_STREQ(_T("<Calendar CompactMode=\"1\" Version=\"1\" Start=\"2008-25-12T14:30:00\" Day=\"2008-25-12\" "
                    "Alarm=\"14:30:00\"><Options Size=\"3, 4\"/><Event Id=\"1\" Subject=\"a\\tb\"/>"
                    "<Event Id=\"2\"/></Calendar>"),
                 (LPCTSTR)Trimmed(px.GetXML(FALSE)));

    // Asking again for a section that has been stored finds the same element. Its GetXML gives
    // that element alone, and the mode mark stays with the root.
    CQKVPropExchangeSection secOptions(px.GetSection(_T("Options")));
    EXPECT_STREQ(_T("<Options Size=\"3, 4\"/>"), (LPCTSTR)((CQKVPropExchangeXMLNode*)secOptions.GetExchange())->GetXML(FALSE));
    // Compared without Trimmed, since the line breaks and tabs are what is being checked here,
    // down to the break after the closing tag.
    EXPECT_STREQ(_T("<Calendar CompactMode=\"1\" Version=\"1\" Start=\"2008-25-12T14:30:00\" Day=\"2008-25-12\" "
                    "Alarm=\"14:30:00\">\r\n\t<Options Size=\"3, 4\"/>\r\n\t<Event Id=\"1\" Subject=\"a\\tb\"/>\r\n"
                    "\t<Event Id=\"2\"/>\r\n</Calendar>\r\n"),
                 (LPCTSTR)px.GetXML(TRUE));
}

TEST_F(XmlPropExchange, ElementLayoutHasValuesAsChildElements)
{
    CLayoutSample sample;
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Calendar"));
    // The mode is set before the first value is stored, so the whole document is written in it.
    px.SetCompactMode(FALSE);
    sample.DoPropExchange(&px);

    // No CompactMode mark is written in this mode. Its absence is how a reader knows that the
    // values are child elements.
    EXPECT_STREQ(_T("<Calendar><Version>1</Version><Start>2008-25-12T14:30:00</Start><Day>2008-25-12</Day>"
                    "<Alarm>14:30:00</Alarm><Options><Size>3, 4</Size></Options>"
                    "<Event><Id>1</Id><Subject>a\\tb</Subject></Event><Event><Id>2</Id></Event></Calendar>"),
                 (LPCTSTR)Trimmed(px.GetXML(FALSE)));
}

TEST_F(XmlPropExchange, LayoutReadsBackInBothModesWithDefaultsRestored)
{
    // Runs the same round trip in both modes. The loading exchange is not told which one it gets
    // and must find it out from the root.
    for (BOOL bCompact : {TRUE, FALSE})
    {
        SCOPED_TRACE(bCompact ? "compact" : "elements");
        CLayoutSample stored;
        CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Calendar"));
        pxStore.SetCompactMode(bCompact);
        stored.DoPropExchange(&pxStore);
        const CString strXml = pxStore.GetXML(FALSE);

        CLayoutSample loaded;
        loaded.Clear();
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Calendar"));
        ASSERT_TRUE(pxLoad.LoadFromString(strXml));
        loaded.DoPropExchange(&pxLoad);
        // Asked after the values were read; pxLoad started in compact mode, so the FALSE round
        // shows that the mode came from the document.
        EXPECT_EQ(bCompact, pxLoad.IsCompactMode());
        loaded.ExpectSameAs(stored);
    }
}

// Every value type through both modes and through a saved, indented file.
struct CAllTypes
{
    short sValue = -1;
    long lValue = -123456;
    BOOL bValue = TRUE;
    BYTE byValue = 200;
    // 0.1 has no exact binary form and the values are compared with EXPECT_EQ, so the stored text
    // must carry enough digits to give back the very same float. The same holds for the 15 digits
    // of dValue.
    float fValue = 0.1f;
    double dValue = 3.14159265358979;
    // The day is below 13 on purpose of the comparison: stored as 1998-07-03, it would also be a
    // valid date if read as year, month, day, but it would then be 3 July and fail the check.
    COleDateTime dtValue = COleDateTime(1998, 3, 7, 23, 59, 58);
    // Mixes real control characters with the letters backslash and n, plus quotes, markup
    // characters and letters outside ASCII. After a round trip the real line break and the spelled
    // one must still be different things.
    CString strValue = _T("Tab\there \\n back\\slash \"q\" <&> \u00e9\u4e2d\r\nnext");
    // Owned by this struct and freed in its destructor. A copy of the struct would hold the same
    // pointer and free it a second time, so objects are passed by reference. The text has a
    // backslash followed by n in "\new", which must not come back as a line break.
    BSTR bstrValue = SysAllocString(L"C:\\new\tfolder\nline");
    COleVariant varText = COleVariant(_T("variant text"));
    COleVariant varDate = COleVariant(COleDateTime(2010, 1, 31, 8, 0, 0));
    CRect rcValue = CRect(-1, 2, 300, 4000);
    CSize szValue = CSize(-7, 8);

    ~CAllTypes() { SysFreeString(bstrValue); }

    // Frees the BSTR and sets it to NULL, since the destructor frees whatever is there. The
    // variants become VT_EMPTY, so the types checked after a load can only have come from the
    // file.
    void Clear()
    {
        sValue = 0;
        lValue = 0;
        bValue = FALSE;
        byValue = 0;
        fValue = 0;
        dValue = 0;
        dtValue = COleDateTime(2000, 1, 1, 0, 0, 0);
        strValue.Empty();
        SysFreeString(bstrValue);
        bstrValue = NULL;
        varText.Clear();
        varDate.Clear();
        rcValue.SetRectEmpty();
        szValue = CSize(0, 0);
    }

    // Each call has to succeed in both directions. The type code fixes what the pointer must point
    // to: VT_BOOL goes with a BOOL here and VT_LPSTR with a CString, so the two must be changed
    // together.
    void DoPropExchange(CQKVPropExchange* pPX)
    {
        EXPECT_TRUE(pPX->ExchangeProp(_T("Short"), VT_I2, &sValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Long"), VT_I4, &lValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Bool"), VT_BOOL, &bValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Byte"), VT_UI1, &byValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Float"), VT_R4, &fValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Double"), VT_R8, &dValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Date"), VT_DATE, &dtValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("String"), VT_LPSTR, &strValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Bstr"), VT_BSTR, &bstrValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("VarText"), VT_VARIANT, &varText, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("VarDate"), VT_VARIANT, &varDate, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Rect"), QKV_VT_RECT, &rcValue, NULL));
        EXPECT_TRUE(pPX->ExchangeProp(_T("Size"), QKV_VT_SIZE, &szValue, NULL));
    }

    void ExpectSameAs(const CAllTypes& other) const
    {
        EXPECT_EQ(sValue, other.sValue);
        EXPECT_EQ(lValue, other.lValue);
        EXPECT_EQ(bValue, other.bValue);
        EXPECT_EQ(byValue, other.byValue);
        EXPECT_EQ(fValue, other.fValue);
        EXPECT_EQ(dValue, other.dValue);
        EXPECT_TRUE(dtValue == other.dtValue);
        EXPECT_STREQ((LPCTSTR)strValue, (LPCTSTR)other.strValue);
        ASSERT_NE(bstrValue, nullptr);
        EXPECT_STREQ(bstrValue, other.bstrValue);
        // The type is checked as well as the value: a date that came back as text would be a
        // different variant even if it looked the same.
        EXPECT_EQ(VT_BSTR, varText.vt);
        EXPECT_TRUE(varText == other.varText);
        EXPECT_EQ(VT_DATE, varDate.vt);
        EXPECT_TRUE(varDate == other.varDate);
        EXPECT_EQ(rcValue, other.rcValue);
        EXPECT_EQ(szValue, other.szValue);
    }
};

TEST_F(XmlPropExchange, EveryValueTypeRoundTripsThroughASavedFile)
{
    for (BOOL bCompact : {TRUE, FALSE})
    {
        SCOPED_TRACE(bCompact ? "compact" : "elements");
        const CString strPath = Path(bCompact ? _T("compact.xml") : _T("elements.xml"));
        CAllTypes stored;
        {
            // The storing exchange lives in a block of its own, so it is gone before the file is
            // opened again and the values below can come only from the disk.
            CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Values"));
            px.SetCompactMode(bCompact);
            // The encoding has e-acute as the single byte E9 but lacks U+4E2D. Both stand in
            // strValue, so one save covers a character written directly and one that needs a
            // character reference.
            px.SetEncoding(_T("iso-8859-1"));
            CQKVPropExchangeSection secInner(px.GetSection(_T("Inner")));
            stored.DoPropExchange(secInner);
            ASSERT_EQ(S_OK, px.SaveToFile(strPath, TRUE));
        }
        const std::string bytes = ReadFileBytes(strPath);
        // Comparing the position with 0 demands that the file begins with the declaration, not
        // merely that it contains it.
        EXPECT_EQ(0u, bytes.find("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"));
        EXPECT_NE(std::string::npos, bytes.find("\xe9")) << "e-acute is one byte in iso-8859-1";

        CAllTypes loaded;
        loaded.Clear();
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Values"));
        ASSERT_TRUE(px.LoadFromFile(strPath));
        CQKVPropExchangeSection secInner(px.GetSection(_T("Inner")));
        loaded.DoPropExchange(secInner);
        loaded.ExpectSameAs(stored);
    }
}

TEST_F(XmlPropExchange, BlobsAreStoredAsLetters)
{
    BYTE data[] = {0x3C, 0x00, 0xFF};
    BYTE* pData = data;
    DWORD nBytes = sizeof(data);
    CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Root"));
    EXPECT_FALSE(pxStore.IsAllowBlobValues());
    ASSERT_TRUE(QKVExchangeBlob(&pxStore, _T("Blob"), pData, nBytes));
    // Each byte becomes two letters counted from A, the low half first. 3C gives C = 12, M, then
    // 3, D; 00 gives AA and FF gives PP, together MDAAPP. The blob is stored although
    // IsAllowBlobValues returns FALSE.
    EXPECT_NE(-1, pxStore.GetXML(FALSE).Find(_T("Blob=\"MDAAPP\"")));

    CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Root"));
    ASSERT_TRUE(pxLoad.LoadFromString(pxStore.GetXML(FALSE)));
    // Starts as NULL and receives a buffer made by the load, which the caller releases with free.
    BYTE* pLoaded = NULL;
    DWORD nLoaded = 0;
    ASSERT_TRUE(QKVExchangeBlob(&pxLoad, _T("Blob"), pLoaded, nLoaded));
    // The length is asserted first, so that memcmp does not read past the end of a shorter buffer.
    ASSERT_EQ(sizeof(data), nLoaded);
    EXPECT_EQ(0, memcmp(data, pLoaded, sizeof(data)));
    free(pLoaded);
}

TEST_F(XmlPropExchange, BstrIsStoredInTheFormItIsReadIn)
{
    // A BSTR and a CString holding the same text must store the same text, and read back whole.
    BSTR bstrValue = SysAllocString(L"dir\\new\ttab\\\\x");
    CString strValue(bstrValue);
    CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Root"));
    ASSERT_TRUE(pxStore.ExchangeProp(_T("B"), VT_BSTR, &bstrValue, NULL));
    ASSERT_TRUE(QKVExchangeStringNoDefault(&pxStore, _T("S"), strValue));
    const CString strXml = pxStore.GetXML(FALSE);
    // The value is dir\new, a tab, then tab\\x. In the stored text each backslash is doubled and
    // the tab is the letters \t, so the backslash before "new" cannot be taken for the start of a
    // line break.
    EXPECT_NE(-1, strXml.Find(_T("B=\"dir\\\\new\\ttab\\\\\\\\x\"")));
    EXPECT_NE(-1, strXml.Find(_T("S=\"dir\\\\new\\ttab\\\\\\\\x\"")));

    CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Root"));
    ASSERT_TRUE(pxLoad.LoadFromString(strXml));
    // The loaded BSTR belongs to the caller, who frees it apart from the original.
    BSTR bstrLoaded = NULL;
    ASSERT_TRUE(pxLoad.ExchangeProp(_T("B"), VT_BSTR, &bstrLoaded, NULL));
    EXPECT_STREQ(bstrValue, bstrLoaded);
    SysFreeString(bstrLoaded);
    SysFreeString(bstrValue);
}

// Texts holding characters that no XML document can hold, not even as references (control
// characters, the two non-characters, halves of surrogate pairs alone), are written so that the saved
// file reads again and gives them back, in both layouts. A variant's text, written as it is, is
// refused instead.
TEST_F(XmlPropExchange, TextsWithCharactersNoDocumentHoldsReadBackFromTheSavedFile)
{
    CString strNull;
    // The length is given because the text has a null inside: 3 letters, the null and 6 letters
    // make 10. Taken as an ordinary literal it would end after "nul".
    strNull.SetString(L"nul\0inside", 10);
    const CString texts[] = {
        L"a\x01" L"b\x1f",
        strNull,
        L"\xFFFE\xFFFF",
        L"alone \xD800" L"x and \xDC00",
        L"a pair \xD834\xDD1E, a tab\t and \\u0001 as letters",
    };
    for (BOOL bCompact : {TRUE, FALSE})
    {
        SCOPED_TRACE(bCompact ? "compact" : "elements");
        const CString strPath = Path(_T("texts.xml"));
        {
            CQKVPropExchangeXMLNode px(FALSE, NULL, _T("R"));
            px.SetCompactMode(bCompact);
            for (int i = 0; i < _countof(texts); i++)
            {
                CString strName, strValue = texts[i];
                strName.Format(_T("T%d"), i);
                ASSERT_TRUE(QKVExchangeStringNoDefault(&px, strName, strValue)) << i;
            }
            COleVariant varText(L"a\x01" L"b");
            // The refusal concerns this one value. The texts stored before it stay in the
            // document, and the save below still succeeds.
            EXPECT_FALSE(px.ExchangeProp(_T("V"), VT_VARIANT, &varText, NULL));
            ASSERT_EQ(S_OK, px.SaveToFile(strPath, TRUE));
        }
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        ASSERT_TRUE(px.LoadFromFile(strPath));
        for (int i = 0; i < _countof(texts); i++)
        {
            CString strName, strValue;
            strName.Format(_T("T%d"), i);
            // The default is a text that none of the cases holds, so a value that was not stored
            // cannot pass for one that was.
            ASSERT_TRUE(QKVExchangeString(&px, strName, strValue, _T("<missing>"))) << i;
            EXPECT_TRUE(strValue == texts[i]) << i;
        }
        COleVariant varBack;
        // The result is not looked at; what counts is that the variant stays VT_EMPTY, showing
        // that the refused text left nothing in the file.
        px.ExchangeProp(_T("V"), VT_VARIANT, &varBack, NULL);
        EXPECT_EQ(VT_EMPTY, varBack.vt);
    }
}

TEST_F(XmlPropExchange, DefaultsAreLeftOutAndMissingValuesFollowTheLoadSwitch)
{
    CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Root"));
    long nSame = 7, nOther = 8;
    CString strSame = _T("dflt");
    // Leaving out a default counts as success, so TRUE does not mean that something was written.
    EXPECT_TRUE(QKVExchangeLong(&pxStore, _T("Same"), nSame, 7));
    EXPECT_TRUE(QKVExchangeString(&pxStore, _T("Text"), strSame, _T("dflt")));
    EXPECT_TRUE(QKVExchangeLong(&pxStore, _T("Other"), nOther, 7));
    // With the switch off, a default value is written all the same.
    {
        CQKVPropExchangeSection secAll(pxStore.GetSection(_T("All")));
        // The switch is set on the section, and the value 7 with default 7 is then written there,
        // while the same pair was left out of the root.
        secAll->UseDefaultOnSave(FALSE);
        EXPECT_TRUE(QKVExchangeLong(secAll, _T("Same"), nSame, 7));
    }
    EXPECT_STREQ(_T("<Root CompactMode=\"1\" Other=\"8\"><All Same=\"7\"/></Root>"), (LPCTSTR)Trimmed(pxStore.GetXML(FALSE)));

    CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Root"));
    ASSERT_TRUE(pxLoad.LoadFromString(pxStore.GetXML(FALSE)));
    long nLoaded = 0;
    EXPECT_TRUE(QKVExchangeLong(&pxLoad, _T("Same"), nLoaded, 7));
    EXPECT_EQ(7, nLoaded);
    // With the switch off a value that is not there gives FALSE and the variable is left alone,
    // which is why it is set to 99 first. A value that is present is read as before.
    pxLoad.UseDefaultOnLoad(FALSE);
    nLoaded = 99;
    EXPECT_FALSE(QKVExchangeLong(&pxLoad, _T("Same"), nLoaded, 7));
    EXPECT_EQ(99, nLoaded);
    EXPECT_TRUE(QKVExchangeLong(&pxLoad, _T("Other"), nLoaded, 7));
    EXPECT_EQ(8, nLoaded);
    EXPECT_TRUE(pxLoad.IsPropertyExists(_T("Other")));
    EXPECT_FALSE(pxLoad.IsPropertyExists(_T("Same")));
}

TEST_F(XmlPropExchange, StoringADefaultOverAnOlderValueRemovesIt)
{
    // Otherwise the old value would read back in place of the default that was saved.
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Root"));
    // An exchange made for storing can load a document first and then change it. What is not
    // stored again stays: Keep is never mentioned below and is still there at the end.
    ASSERT_TRUE(px.LoadFromString(_T("<Root CompactMode=\"1\" Version=\"5\" Keep=\"k\"><Sub X=\"3\"/></Root>")));
    long nVersion = 1, nX = 0;
    EXPECT_TRUE(QKVExchangeLong(&px, _T("Version"), nVersion, 1));
    {
        CQKVPropExchangeSection secSub(px.GetSection(_T("Sub")));
        EXPECT_TRUE(QKVExchangeLong(secSub, _T("X"), nX, 0));
    }
    // Removing the last value of Sub leaves the element itself, empty.
    EXPECT_STREQ(_T("<Root CompactMode=\"1\" Keep=\"k\"><Sub/></Root>"), (LPCTSTR)Trimmed(px.GetXML(FALSE)));
}

TEST_F(XmlPropExchange, RootWithoutCompactModeIsReadAsElements)
{
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Calendar"));
    // Version is there twice, 3 as an attribute and 7 as a child element, so the number read tells
    // which mode the exchange is in.
    ASSERT_TRUE(px.LoadFromString(_T("<Calendar Version=\"3\"><Version>7</Version></Calendar>")));
    long nVersion = 0;
    EXPECT_TRUE(QKVExchangeLong(&px, _T("Version"), nVersion, 1));
    EXPECT_EQ(7, nVersion);
    EXPECT_FALSE(px.IsCompactMode());

    // Without defaults on load the stored mode is not learnt: the exchange stays compact.
    CQKVPropExchangeXMLNode pxNoDefaults(TRUE, NULL, _T("Calendar"));
    // The switch must be set before the load and the first read for the exchange to stay in its
    // starting mode; it then reads the attribute, 3.
    pxNoDefaults.UseDefaultOnLoad(FALSE);
    ASSERT_TRUE(pxNoDefaults.LoadFromString(_T("<Calendar Version=\"3\"><Version>7</Version></Calendar>")));
    EXPECT_TRUE(QKVExchangeLong(&pxNoDefaults, _T("Version"), nVersion, 1));
    EXPECT_EQ(3, nVersion);
}

TEST_F(XmlPropExchange, ListsAreReadAsRepeatedElementsOrAsNumberedSectionsWithACount)
{
    // In pszIds one character stands for one item walked. With Count a billion, Event0 with 5 and
    // Event3 with 6, the walk covers the indexes 0 to 3 and gives "5--6"; Event03 is not an item,
    // because its number has a leading zero. In the first case the element Other is skipped.
    struct Case
    {
        LPCTSTR pszXml;
        LPCWSTR pszIds;   // each item's Id, "-" for an item read as defaults
    } cases[] = {
        {_T("<R CompactMode=\"1\"><L><Event Id=\"5\"/><Other Id=\"0\"/><Event Id=\"6\"/><Event Id=\"7\"/></L></R>"), L"567"},
        {_T("<R CompactMode=\"1\"><L Count=\"2\"><Event0 Id=\"5\"/><Event1 Id=\"6\"/></L></R>"), L"56"},
        // An item left out (all its values defaults) keeps the later ones at their indexes.
        {_T("<R CompactMode=\"1\"><L Count=\"3\"><Event0 Id=\"5\"/><Event2 Id=\"7\"/></L></R>"), L"5-7"},
        // A count is not believed beyond the last item there.
        {_T("<R CompactMode=\"1\"><L Count=\"1000000000\"><Event0 Id=\"5\"/><Event3 Id=\"6\"/><Event03 Id=\"0\"/></L></R>"),
         L"5--6"},
        {_T("<R CompactMode=\"1\"><L Count=\"1000000000\"/></R>"), L""},
        {_T("<R CompactMode=\"1\"><L/></R>"), L""},
        // Of two elements of one numbered name the first is the item; the order is by number.
        {_T("<R CompactMode=\"1\"><L Count=\"3\"><Event2 Id=\"7\"/><Event0 Id=\"5\"/><Event2 Id=\"9\"/></L></R>"),
         L"5-7"},
        // A count beside repeated items hides none of them, whatever it says.
        {_T("<R CompactMode=\"1\"><L Count=\"0\"><Event Id=\"5\"/><Event Id=\"6\"/></L></R>"), L"56"},
        {_T("<R CompactMode=\"1\"><L Count=\"1\"><Event Id=\"5\"/><Event Id=\"6\"/></L></R>"), L"56"},
        {_T("<R CompactMode=\"1\"><L Count=\"abc\"><Event Id=\"5\"/><Event Id=\"6\"/></L></R>"), L"56"},
        {_T("<R><L><Count>-1</Count><Event><Id>5</Id></Event></L></R>"), L"5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CStringA(c.pszXml).GetString());
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        ASSERT_TRUE(px.LoadFromString(c.pszXml));
        CQKVPropExchangeSection secList(px.GetSection(_T("L")));
        CQKVPropExchangeEnumeratorPtr pEnum(secList->GetEnumerator(_T("Event")));
        POSITION pos = pEnum->GetPosition(0);
        std::wstring strIds;
        // The limit of ten ends the loop when an oversized count is believed after all. The
        // longest expected result has four characters, so the limit cannot hide a difference.
        while (pos != NULL && strIds.size() < 10)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            long nId = 0;
            // A single digit is turned into its character, 5 into '5', so the Ids in the cases
            // must stay below 10. An item without an Id returns FALSE and becomes '-'.
            strIds += QKVExchangeLongNoDefault(secItem, _T("Id"), nId) ? (wchar_t)(L'0' + nId) : L'-';
        }
        EXPECT_EQ(std::wstring(c.pszIds), strIds);
    }
}

TEST_F(XmlPropExchange, ListsClaimingFarMoreItemsThanTheyHoldRefuseTheDocument)
{
    // Reading such a list would walk every index up to its last item: billions for a file of a few
    // bytes. The document is refused at its load, before any reader has read a value of it.
    const LPCTSTR cases[] = {
        _T("<R CompactMode=\"1\" V=\"1\"><L Count=\"2000000000\"><Event0/><Event1999999999/></L></R>"),
        _T("<R CompactMode=\"1\" V=\"1\"><S><L Count=\"3853420873\"><CustomProperty3806368599/></L></S></R>"),
        _T("<R V=\"1\"><L><Count>4294967295</Count><Item4294967294/></L></R>"),
        // More absent than four for each item there and sixteen more.
        _T("<R CompactMode=\"1\" V=\"1\"><L Count=\"100\"><Event0/><Event26/></L></R>"),
        // Items in both forms: which of them are the list cannot be told.
        _T("<R CompactMode=\"1\" V=\"1\"><L Count=\"1\"><Event/><Event0/></L></R>"),
    };
    for (LPCTSTR pszXml : cases)
    {
        SCOPED_TRACE(CStringA(pszXml).GetString());
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        EXPECT_FALSE(px.LoadFromString(pszXml));
        EXPECT_NE(-1, px.GetLoadError().Find(_T("items"))) << CStringA(px.GetLoadError()).GetString();
        long nValue = 0;
        // The documents hold V with the value 1. Getting the default 5 shows that a refused
        // document gives out none of its values, even those outside the list.
        EXPECT_TRUE(QKVExchangeLong(&px, _T("V"), nValue, 5));
        EXPECT_EQ(5, nValue);

        WriteFileBytes(Path(_T("list.xml")), std::string(CStringA(pszXml)));
        CQKVPropExchangeXMLNode pxFile(TRUE, NULL, _T("R"));
        EXPECT_FALSE(pxFile.LoadFromFile(Path(_T("list.xml"))));
    }
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
    // This is the last case allowed. Two items there permit 4 * 2 + 16 = 24 absent ones, and
    // Event0 with Event25 leaves exactly 24 between them; with Event26, as above, there are 25 and
    // the load fails.
    EXPECT_TRUE(px.LoadFromString(_T("<R CompactMode=\"1\"><L Count=\"100\"><Event0/><Event25/></L></R>")));
    EXPECT_TRUE(px.GetLoadError().IsEmpty());

    // A document that reached the reader some other way is refused by the list's enumerator.
    CQKVPropExchangeXMLNode pxWriter(FALSE, NULL, _T("R"));
    {
        // The document is built by an exchange and handed over as an object, so no load takes
        // place and the check made there does not run. A section named Event1999999999 is what the
        // enumerator would take for the item of that index.
        CQKVPropExchangeSection secList(pxWriter.GetSection(_T("L")));
        long nCount = 2000000000, nId = 6;
        QKVExchangeLong(secList, _T("Count"), nCount, 0);
        CQKVPropExchangeSection secLast(secList->GetSection(_T("Event1999999999")));
        QKVExchangeLong(secLast, _T("Id"), nId, 0);
    }
    // Both exchanges work on one document. pxWriter is declared first and so outlives the reader.
    CQKVPropExchangeXMLNode pxReader(TRUE, pxWriter.GetDocument(), _T("R"));
    CQKVPropExchangeSection secList(pxReader.GetSection(_T("L")));
    CQKVPropExchangeEnumeratorPtr pEnum(secList->GetEnumerator(_T("Event")));
    BOOL bRefused = FALSE;
    try
    {
        pEnum->GetPosition(0);
    }
    catch (CArchiveException* e)
    {
        // The cause is checked so that another archive error does not count as the refusal. MFC
        // throws exceptions as pointers, and the handler has to delete them.
        bRefused = e->m_cause == CArchiveException::badIndex;
        e->Delete();
    }
    EXPECT_TRUE(bRefused);
}

TEST_F(XmlPropExchange, ReadingMakesTheSectionsItDoesNotFind)
{
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
    ASSERT_TRUE(px.LoadFromString(_T("<R CompactMode=\"1\" A=\"1\"><S B=\"2\"><Item C=\"3\"/></S></R>")));
    long nA = 0, nB = 0, nMissing = 0, nDeep = 0;
    EXPECT_TRUE(QKVExchangeLong(&px, _T("A"), nA, 0));
    EXPECT_TRUE(QKVExchangeLong(&px, _T("Missing"), nMissing, 7));
    {
        CQKVPropExchangeSection secS(px.GetSection(_T("S")));
        EXPECT_TRUE(QKVExchangeLong(secS, _T("B"), nB, 0));
        // The cast to the XML class holds because a section of an XML exchange is itself an XML
        // node. It is needed for IsPropertyExists.
        CQKVPropExchangeXMLNode* pxS = (CQKVPropExchangeXMLNode*)(CQKVPropExchange*)secS;
        EXPECT_TRUE(pxS->IsPropertyExists(_T("B")));
        // Only the section's own values count: C belongs to the child Item, not to S.
        EXPECT_FALSE(pxS->IsPropertyExists(_T("C")));
        // Sections and lists that are not there give defaults and nothing to walk; the sections are
        // made in the document, values are not.
        CQKVPropExchangeSection secNone(px.GetSection(_T("None")));
        CQKVPropExchangeSection secDeep(secNone->GetSection(_T("Deeper")));
        EXPECT_TRUE(QKVExchangeLong(secDeep, _T("D"), nDeep, 9));
        CQKVPropExchangeEnumeratorPtr pEnum(secNone->GetEnumerator(_T("Item")));
        EXPECT_EQ(NULL, pEnum->GetPosition(0));
        // D was read with its default 9 and does not appear, whereas None and Deeper do.
        EXPECT_STREQ(_T("<None><Deeper/></None>"),
                     (LPCTSTR)Trimmed(((CQKVPropExchangeXMLNode*)secNone.GetExchange())->GetXML(FALSE)));
    }
    EXPECT_EQ(1, nA);
    EXPECT_EQ(2, nB);
    EXPECT_EQ(7, nMissing);
    EXPECT_EQ(9, nDeep);
    // The elements made by reading stay after their section objects are closed, so saving a
    // document that was only read can write more than was loaded.
    EXPECT_STREQ(_T("<R CompactMode=\"1\" A=\"1\"><S B=\"2\"><Item C=\"3\"/></S><None><Deeper/></None></R>"),
                 (LPCTSTR)Trimmed(px.GetXML(FALSE)));

    // A root of another name is made beside it and learns the element mode, as a root without the
    // mode does.
    CQKVPropExchangeXMLNode pxOther(TRUE, NULL, _T("Calendar"));
    // The values are under Settings while the exchange is named Calendar. A is therefore not found
    // and gives the default 5, and the document ends up with two elements at the top.
    ASSERT_TRUE(pxOther.LoadFromString(_T("<Settings CompactMode=\"1\" A=\"1\"/>")));
    EXPECT_TRUE(QKVExchangeLong(&pxOther, _T("A"), nA, 5));
    EXPECT_EQ(5, nA);
    EXPECT_FALSE(pxOther.IsCompactMode());
    EXPECT_STREQ(_T("<Settings CompactMode=\"1\" A=\"1\"/><Calendar/>"), (LPCTSTR)Trimmed(pxOther.GetXML(FALSE)));
}

TEST_F(XmlPropExchange, AValueThatHasNoTextStillMakesItsSection)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Root"));
    {
        CQKVPropExchangeSection secChild(px.GetSection(_T("Child")));
        GUID guid = {};
        // A GUID has no text form here, so the call returns FALSE. The section exists by then,
        // unlike one whose values all equal their defaults, such as Hidden in CLayoutSample, which
        // is not made.
        EXPECT_FALSE(secChild->ExchangeProp(_T("Id"), VT_CLSID, &guid, NULL));
    }
    EXPECT_STREQ(_T("<Root CompactMode=\"1\"><Child/></Root>"), (LPCTSTR)Trimmed(px.GetXML(FALSE)));
}

// Formatted text puts each element on a line of its own below the first, one tab deeper per level from
// one tab, and keeps everything the markup holds: its declaration, comments, text and the layout
// between its tags.
TEST_F(XmlPropExchange, FormattedTextIndentsFromOneTabAndKeepsWhatTheMarkupHolds)
{
    // Layout already in the markup is kept and the new one is added to it: in the third case the
    // break and tab before A appear twice. In the second the declaration counts as the first line,
    // so R itself is indented. Text before a closing tag, as in " x ", keeps that tag on its line,
    // and tags inside a comment or an attribute value are not taken for elements.
    struct CASE
    {
        LPCTSTR pszXml;
        LPCTSTR pszFormatted;
    } cases[] = {
        {_T("<R><A/><B>t</B><C><D/></C></R>"),
         _T("<R>\r\n\t<A/>\r\n\t<B>t</B>\r\n\t<C>\r\n\t\t<D/>\r\n\t</C>\r\n</R>\r\n")},
        {_T("<?xml version=\"1.0\"?>\r\n<R><A/></R>"),
         _T("<?xml version=\"1.0\"?>\r\n\r\n\t<R>\r\n\t\t<A/>\r\n\t</R>\r\n")},
        {_T("<R>\r\n\t<A/>\r\n</R>"), _T("<R>\r\n\t\r\n\t<A/>\r\n</R>\r\n")},
        {_T("<R>  <A/> x </R>"), _T("<R>  \r\n\t<A/> x </R>\r\n")},
        {_T("<R><!-- <a/> --><A v=\"/&gt;\"/></R>"), _T("<R><!-- <a/> -->\r\n\t<A v=\"/&gt;\"/>\r\n</R>\r\n")},
    };
    for (const CASE& c : cases)
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        ASSERT_TRUE(px.LoadFromString(c.pszXml)) << (LPCTSTR)c.pszXml;
        EXPECT_STREQ(c.pszFormatted, (LPCTSTR)px.GetXML(TRUE)) << (LPCTSTR)c.pszXml;
    }
}

TEST_F(XmlPropExchange, EmptySectionMovesTheRewrittenSectionToTheEnd)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Root"));
    ASSERT_TRUE(px.LoadFromString(_T("<Root CompactMode=\"1\"><A X=\"1\" Y=\"2\"><Old/></A><B Y=\"2\"/></Root>")));
    {
        CQKVPropExchangeSection secA(px.GetSection(_T("A")));
        // Removes the values and the child Old together. The next value makes the element anew,
        // and a new element goes after its last sibling, so A ends up behind B without its old Y.
        secA->EmptySection();
        long nX = 3;
        EXPECT_TRUE(QKVExchangeLong(secA, _T("X"), nX, 0));
    }
    EXPECT_STREQ(_T("<Root CompactMode=\"1\"><B Y=\"2\"/><A X=\"3\"/></Root>"), (LPCTSTR)Trimmed(px.GetXML(FALSE)));
}

TEST_F(XmlPropExchange, SavedFileHasOneDeclarationAndOneElementPerLine)
{
    CLayoutSample sample;
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Calendar"));
    px.SetCompactMode(FALSE);
    sample.DoPropExchange(&px);
    const CString strPath = Path(_T("layout.xml"));
    ASSERT_EQ(S_OK, px.SaveToFile(strPath, TRUE));
    // The second save of one exchange shows that a save leaves neither a declaration nor
    // indentation behind that the next one would write twice.
    ASSERT_EQ(S_OK, px.SaveToFile(strPath, TRUE));

    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "<Calendar>\r\n"
                                 "\t<Version>1</Version>\r\n"
                                 "\t<Start>2008-25-12T14:30:00</Start>\r\n"
                                 "\t<Day>2008-25-12</Day>\r\n"
                                 "\t<Alarm>14:30:00</Alarm>\r\n"
                                 "\t<Options>\r\n"
                                 "\t\t<Size>3, 4</Size>\r\n"
                                 "\t</Options>\r\n"
                                 "\t<Event>\r\n"
                                 "\t\t<Id>1</Id>\r\n"
                                 "\t\t<Subject>a\\tb</Subject>\r\n"
                                 "\t</Event>\r\n"
                                 "\t<Event>\r\n"
                                 "\t\t<Id>2</Id>\r\n"
                                 "\t</Event>\r\n"
                                 "</Calendar>\r\n";
    EXPECT_EQ(expected, ReadFileBytes(strPath));
    EXPECT_EQ(1, CountFiles()) << "no temporary file is left beside the target";

    // A loaded indented file keeps its layout whitespace; saving it again gives the same bytes, and
    // its values read back.
    {
        CQKVPropExchangeXMLNode pxAgain(TRUE, NULL, _T("Calendar"));
        ASSERT_TRUE(pxAgain.LoadFromFile(strPath));
        const CString strPath2 = Path(_T("again.xml"));
        ASSERT_EQ(S_OK, pxAgain.SaveToFile(strPath2, TRUE));
        // Here the indentation is not doubled, unlike with GetXML(TRUE), which adds to the layout
        // it finds.
        EXPECT_EQ(expected, ReadFileBytes(strPath2));
    }
    CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Calendar"));
    ASSERT_TRUE(pxLoad.LoadFromFile(strPath));
    CLayoutSample loaded;
    loaded.Clear();
    loaded.DoPropExchange(&pxLoad);
    loaded.ExpectSameAs(sample);

    // Unformatted: the same declaration, no indentation.
    const CString strPlain = Path(_T("plain.xml"));
    // The same exchange was saved with indentation before, so this also shows that formatting a
    // save does not change the document.
    ASSERT_EQ(S_OK, px.SaveToFile(strPlain, FALSE));
    const std::string plain = ReadFileBytes(strPlain);
    EXPECT_EQ(0u, plain.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The one tab among the values is stored as letters, so any tab byte here would have to be
    // indentation.
    EXPECT_EQ(std::string::npos, plain.find('\t'));
    EXPECT_NE(std::string::npos, plain.find("<Options><Size>3, 4</Size></Options>"));
}

TEST_F(XmlPropExchange, FailedSaveLeavesTheOldFileIntact)
{
    const CString strPath = Path(_T("keep.xml"));
    // Version is 9 here and 1 in the exchange, so old and new content cannot be mistaken for each
    // other.
    const std::string oldContent = "<?xml version=\"1.0\"?>\r\n<Calendar Version=\"9\"/>\r\n";
    WriteFileBytes(strPath, oldContent);

    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Calendar"));
    long nVersion = 1;
    QKVExchangeLong(&px, _T("Version"), nVersion, 0);

    // An encoding the parser cannot write makes the save fail half-way (a direct save would have
    // emptied the target by then).
    {
        CQKVPropExchangeXMLNode pxBad(FALSE, NULL, _T("Calendar"));
        QKVExchangeLong(&pxBad, _T("Version"), nVersion, 0);
        // The name is accepted here without complaint; the failure comes from SaveToFile.
        pxBad.SetEncoding(_T("no-such-encoding"));
        EXPECT_TRUE(FAILED(pxBad.SaveToFile(strPath, TRUE)));
        EXPECT_EQ(oldContent, ReadFileBytes(strPath));
        EXPECT_EQ(1, CountFiles()) << "the half-made file is removed";
    }

    // The target cannot be replaced while another handle holds it without sharing.
    HANDLE hLock = CreateFile(strPath, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // Without this check a lock that was never taken would let the saves below succeed for the
    // wrong reason.
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FAILED(px.SaveToFile(strPath, TRUE)));
    EXPECT_TRUE(FAILED(px.SaveToFile(strPath, FALSE)));
    // The handle shares nothing, so it must be closed before ReadFileBytes can open the file.
    CloseHandle(hLock);
    EXPECT_EQ(oldContent, ReadFileBytes(strPath));
    EXPECT_EQ(1, CountFiles()) << "the half-made file is removed";

    // A folder that does not exist fails without creating anything.
    EXPECT_TRUE(FAILED(px.SaveToFile(Path(_T("missing\\x.xml")), TRUE)));

    // Once the target is free, the save replaces it.
    ASSERT_EQ(S_OK, px.SaveToFile(strPath, TRUE));
    // Shows that the failed attempts did not spoil the exchange: the same object saves its value
    // once the file is released.
    EXPECT_NE(std::string::npos, ReadFileBytes(strPath).find("Version=\"1\""));
}

TEST_F(XmlPropExchange, TextIsLoadedAsCharactersWhateverItsDeclarationSays)
{
    // Two of the three characters do not exist in iso-8859-1. Decoding the text by its declaration
    // would lose them, so the string has to be taken as characters.
    const CString cases[] = {
        _T("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R CompactMode=\"1\" V=\"\u00e9\u4e2d\u20ac\"/>"),
        _T("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><R CompactMode=\"1\" V=\"\u00e9\u4e2d\u20ac\"/>"),
        _T("<R CompactMode=\"1\" V=\"\u00e9\u4e2d\u20ac\"/>"),
    };
    for (const CString& strXml : cases)
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        ASSERT_TRUE(px.LoadFromString(strXml));
        CString strValue;
        EXPECT_TRUE(QKVExchangeStringNoDefault(&px, _T("V"), strValue));
        EXPECT_TRUE(strValue == _T("\u00e9\u4e2d\u20ac")) << CStringA(strXml).GetString();
    }
}

// A value reads the same from an element without children (read from its markup) as from one with a
// child (read through its attribute nodes): references of every kind, quotes of both kinds, characters
// outside the basic plane, white space the parser keeps and the empty value.
TEST_F(XmlPropExchange, ValuesReadTheSameWithAndWithoutChildren)
{
    const struct
    {
        LPCTSTR pszMarkup;   // the attribute as the file has it
        LPCWSTR pszText;     // what the exchange reads
    } arCases[] = {
        {_T("V=\"plain\""), L"plain"},
        {_T("V=\"\""), L""},
        {_T("V=\"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;\""), L"a & b <c> \"d\" 'e'"},
        {_T("V='single \"quoted\"'"), L"single \"quoted\""},
        {_T("V=\"line&#10;feed&#13;tab&#9;end\""), L"line\nfeed\rtab\tend"},
        {_T("V=\"&#x1F600; &#128512; &#xe9;&#233;\""), L"\U0001F600 \U0001F600 \u00e9\u00e9"},
        {_T("V=\"\u00e9\u4e2d\u20ac \U0001F600\""), L"\u00e9\u4e2d\u20ac \U0001F600"},
        {_T("V=\"  spaced  out  \""), L"  spaced  out  "},
        {_T("V  =  \"around the sign\""), L"around the sign"},
        {_T("V=\"12\" W=\"-7\""), L"12"},
    };
    for (const auto& c : arCases)
    {
        SCOPED_TRACE(CStringA(c.pszMarkup).GetString());
        CString strXml;
        // Puts the same attribute on A, which has no children, and on B, which has the child C, so
        // both ways of reading meet the same markup.
        strXml.Format(_T("<R CompactMode=\"1\"><A %s/><B %s><C/></B></R>"), c.pszMarkup, c.pszMarkup);
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        ASSERT_TRUE(px.LoadFromString(strXml));
        for (LPCTSTR pszSection : {_T("A"), _T("B")})
        {
            CQKVPropExchangeSection sec(px.GetSection(pszSection));
            BSTR bstrValue = NULL;
            ASSERT_TRUE(sec->ExchangeProp(_T("V"), VT_BSTR, &bstrValue, NULL)) << pszSection;
            // An empty value may arrive as a NULL BSTR, which stands for the empty string, and
            // std::wstring cannot be built from NULL.
            EXPECT_EQ(std::wstring(c.pszText), std::wstring(bstrValue ? bstrValue : L"")) << pszSection;
            SysFreeString(bstrValue);
            long nW = 0;
            EXPECT_TRUE(QKVExchangeLong(sec, _T("W"), nW, 3));
            // One case has a second attribute W, read as -7. In the others the default 3 must come
            // back, so nothing inside V may be taken for W.
            EXPECT_EQ(wcsstr(c.pszMarkup, L"W=") ? -7 : 3, nW) << pszSection;
        }
    }
}

TEST_F(XmlPropExchange, DocumentsWithADocumentTypeAreRefused)
{
    // No entity is expanded and no other file read: a document type of any kind refuses the
    // document, from a file or from text.
    WriteFileBytes(Path(_T("secret.txt")), "secret");
    // File URLs are written with forward slashes.
    CString strSecret = Path(_T("secret.txt"));
    strSecret.Replace(_T('\\'), _T('/'));
    // The kinds are entities within the document, with b expanding to 10 * 10 = 100 letters, an
    // external entity, an external document type and a bare one. The last two have a plain Value
    // of 7, so only the document type can be the ground for refusing them.
    const CString documents[] = {
        _T("<!DOCTYPE Calendar [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>")
        _T("<Calendar CompactMode=\"1\" Value=\"&b;\"/>"),
        _T("<!DOCTYPE Calendar [<!ENTITY x SYSTEM \"file:///") + strSecret + _T("\">]><Calendar CompactMode=\"1\" Value=\"&x;\"/>"),
        _T("<!DOCTYPE Calendar SYSTEM \"file:///") + strSecret + _T("\"><Calendar CompactMode=\"1\" Value=\"7\"/>"),
        _T("<!DOCTYPE Calendar><Calendar CompactMode=\"1\" Value=\"7\"/>"),
    };
    for (const CString& strXml : documents)
    {
        SCOPED_TRACE(CStringA(strXml).GetString());
        CQKVPropExchangeXMLNode fromText(TRUE, NULL, _T("Calendar"));
        EXPECT_FALSE(fromText.LoadFromString(strXml));
        WriteFileBytes(Path(_T("typed.xml")), std::string(CStringA(strXml)));
        CQKVPropExchangeXMLNode fromFile(TRUE, NULL, _T("Calendar"));
        EXPECT_FALSE(fromFile.LoadFromFile(Path(_T("typed.xml"))));
        CString strValue;
        // After the refusal the exchange still answers, with defaults, and neither 7 nor any
        // entity text comes out.
        EXPECT_TRUE(QKVExchangeString(&fromFile, _T("Value"), strValue, _T("default")));
        EXPECT_STREQ(_T("default"), strValue);
    }
}

TEST_F(XmlPropExchange, DocumentTypesInEveryEncodingAreRefused)
{
    // A document type holding an entity bomb and an external entity, in encodings whose bytes do not spell
    // "<!DOCTYPE" one byte per character: each file is refused, quickly, and nothing of the other file
    // comes through.
    WriteFileBytes(Path(_T("secret.txt")), "secret");
    CStringA strSecret(Path(_T("secret.txt")));
    strSecret.Replace('\\', '/');
    std::string strTyped = "<!DOCTYPE Calendar [<!ENTITY x SYSTEM \"file:///" + std::string(strSecret) + "\">"
                           "<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity from b to h names the one before it ten times. As a has 10 letters, b has 100
    // and h has 100 million, so expanding &h; would take noticeable time and memory.
    for (char c = 'b'; c <= 'h'; c++)
    {
        strTyped += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; i++)
            strTyped += std::string("&") + (char)(c - 1) + ";";
        strTyped += "\">";
    }
    strTyped += "]><Calendar CompactMode=\"1\" Value=\"&x;\" Bomb=\"&h;\"/>";

    // Writes each character as nUnit bytes after a byte order mark. '<' is 3C 00 in UTF-16LE, 00
    // 3C in UTF-16BE and 3C 00 00 00 in UTF-32LE. It treats a wchar_t as a whole character, which
    // holds because the text has no surrogate pairs.
    auto Wide = [&](int nUnit, bool bBigEndian) {
        std::string strBytes;
        std::wstring strText = L"\xFEFF" + std::wstring(strTyped.begin(), strTyped.end());   // byte order mark first
        for (wchar_t ch : strText)
            for (int i = 0; i < nUnit; i++)
                strBytes += (char)(bBigEndian ? (i < nUnit - 2 ? 0 : (ch >> (8 * (nUnit - 1 - i))) & 0xFF)
                                              : (i < 2 ? (ch >> (8 * i)) & 0xFF : 0));
        return strBytes;
    };
    // UTF-7 spells "<!" in base 64: the bytes hold no "<!DOCTYPE".
    std::string strUtf7 = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
    for (size_t i = 0; i < strTyped.size(); i++)
    {
        // ADwAIQ is base 64 for the bytes 00 3C 00 21, the characters "<!" in UTF-16. The
        // additional i++ skips the '!', since the loop itself steps over just one character.
        if (strTyped.compare(i, 2, "<!") == 0)
            strUtf7 += "+ADwAIQ-", i++;
        else
            strUtf7 += strTyped[i];
    }
    const struct
    {
        const char* pszName;
        std::string strBytes;
    } cases[] = {{"UTF-16LE", Wide(2, false)}, {"UTF-16BE", Wide(2, true)}, {"UTF-32LE", Wide(4, false)},
                 {"UTF-7", strUtf7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteFileBytes(Path(_T("typed.xml")), c.strBytes);
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Calendar"));
        const DWORD dwStart = GetTickCount();
        EXPECT_FALSE(px.LoadFromFile(Path(_T("typed.xml"))));
        // A time limit catches a document that is refused only after its entities were expanded.
        // The subtraction is unsigned and stays right when the tick count wraps round.
        EXPECT_LT(GetTickCount() - dwStart, 5000u);
        CString strValue;
        EXPECT_TRUE(QKVExchangeString(&px, _T("Value"), strValue, _T("default")));
        EXPECT_STREQ(_T("default"), strValue);
        EXPECT_EQ(-1, px.GetXML(FALSE).Find(_T("secret")));
    }
}

// Letting go of the document aside leaves the exchange as before its first load, ready to load another;
// the document is freed, on a thread of its own when it is free-threaded: a reference kept to it becomes
// the only one.
TEST_F(XmlPropExchange, DocumentLetGoAsideIsFreedAndTheExchangeLoadsAnother)
{
    for (const BOOL bFreeThreaded : {TRUE, FALSE})
    {
        SCOPED_TRACE(bFreeThreaded);
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        // Chosen before the load, so that the document is made with the threading asked for.
        px.SetFreeThreaded(bFreeThreaded);
        ASSERT_TRUE(px.LoadFromString(_T("<R CompactMode=\"1\" A=\"1\"><S B=\"2\"/></R>")));
        long nA = 0, nB = 0;
        EXPECT_TRUE(QKVExchangeLong(&px, _T("A"), nA, 0));
        {
            CQKVPropExchangeSection secS(px.GetSection(_T("S")));
            EXPECT_TRUE(QKVExchangeLong(secS, _T("B"), nB, 0));
        }
        EXPECT_EQ(2, nB);
        IXMLDOMDocument* pKept = px.GetDocument();
        ASSERT_TRUE(pKept != NULL);
        // The test takes a reference of its own, which keeps the document alive after the exchange
        // has let go of it.
        pKept->AddRef();
        px.ReleaseDocumentAside();
        EXPECT_TRUE(px.GetDocument() == NULL);
        ULONG nOthers = 0;
        // Waits up to 500 * 10 ms, five seconds, because the release may happen on another thread
        // after the call has returned.
        for (int i = 0; i < 500; i++)
        {
            pKept->AddRef();
            // Release returns the count that remains. With one other holder, AddRef makes it 3 and
            // Release gives 2; taking off the test's own reference leaves 1.
            nOthers = pKept->Release() - 1;
            if (nOthers == 0)
                break;
            Sleep(10);
        }
        EXPECT_EQ(0u, nOthers);
        // The kept document is still whole, and the exchange reads another one.
        BSTR bstrXml = NULL;
        EXPECT_EQ(S_OK, pKept->get_xml(&bstrXml));
        EXPECT_TRUE(bstrXml != NULL && wcsstr(bstrXml, L"B=\"2\"") != NULL);
        SysFreeString(bstrXml);
        // A result of 0 proves that this was the last reference and that the document is freed
        // here.
        EXPECT_EQ(0u, pKept->Release());

        ASSERT_TRUE(px.LoadFromString(_T("<R CompactMode=\"1\" A=\"3\"/>")));
        EXPECT_TRUE(QKVExchangeLong(&px, _T("A"), nA, 0));
        EXPECT_EQ(3, nA);
    }
}

// The file is in the encoding its declaration names: characters the code page lacks as character
// references, UTF-16 with its byte-order mark, and a loaded document's own declaration kept.
TEST_F(XmlPropExchange, SavedFilesAreInTheEncodingTheirDeclarationNames)
{
    // The three characters take different paths: e-acute exists in iso-8859-1, the euro sign does
    // not, and the clef, U+1D11E, is a surrogate pair in UTF-16.
    const CString strText = L"e\x00e9 \x20ac \xd834\xdd1e";   // e-acute, the euro sign, a G clef
    // In iso-8859-1 the euro sign is the reference &#8364; and the clef the single reference
    // &#119070;, not one for each half of its pair. The UTF-16 texts contain zero bytes, so their
    // length of 12 is given; a plain literal would end at the first zero.
    const struct
    {
        LPCTSTR pszEncoding;
        std::string strDeclaration;
        std::string strValue;
    } cases[] = {
        {_T("UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "e\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e"},
        {_T("iso-8859-1"), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", "e\xe9 &#8364; &#119070;"},
        {_T("UTF-16"), std::string("\xff\xfe<\0?\0x\0m\0l\0", 12), std::string("\xe9\0 \0\xac\x20 \0\x34\xd8\x1e\xdd", 12)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszEncoding);
        const CString strPath = Path(_T("encoded.xml"));
        {
            CQKVPropExchangeXMLNode px(FALSE, NULL, _T("R"));
            px.SetEncoding(c.pszEncoding);
            CString strValue = strText;
            QKVExchangeStringNoDefault(&px, _T("T"), strValue);
            ASSERT_EQ(S_OK, px.SaveToFile(strPath, TRUE));
        }
        const std::string bytes = ReadFileBytes(strPath);
        EXPECT_EQ(0u, bytes.find(c.strDeclaration));
        EXPECT_NE(std::string::npos, bytes.find(c.strValue));

        // Saved again by an exchange of another encoding, the loaded document keeps its declaration.
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("R"));
        ASSERT_TRUE(px.LoadFromFile(strPath));
        CString strRead;
        QKVExchangeStringNoDefault(&px, _T("T"), strRead);
        EXPECT_TRUE(strRead == strText);
        // The exchange's own setting gives way to the declaration that came with the document, so
        // the bytes must come out the same as before.
        px.SetEncoding(_T("windows-1252"));
        const CString strAgain = Path(_T("again.xml"));
        ASSERT_EQ(S_OK, px.SaveToFile(strAgain, TRUE));
        EXPECT_EQ(bytes, ReadFileBytes(strAgain));
    }
}

// The resident size of the process: under Wine the document engine's memory shows there (Wine reads
// it from the host) and not in the private bytes.
double ResidentMB()
{
    // Zeroed first, so that a failed query gives 0 MB and not a random number. The field cb must
    // hold the size of the structure before the call.
    PROCESS_MEMORY_COUNTERS counters;
    memset(&counters, 0, sizeof(counters));
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize / (1024.0 * 1024.0);
}

// A document that was saved is freed with the exchange: a save must leave nothing holding it, in any
// encoding, made or loaded with its declaration. Each document here takes several megabytes.
TEST_F(XmlPropExchange, SavedDocumentsAreFreed)
{
    const CString strPath = Path(_T("large.xml"));
    static const LPCTSTR s_apszEncodings[] = {_T("UTF-8"), _T("iso-8859-1"), _T("UTF-16")};
    // Three rounds in four build and save a document, and the fourth loads the file the round
    // before it left, so the order of the rounds matters. In twelve rounds the loaded files are
    // UTF-16, UTF-8 and iso-8859-1 in turn.
    auto saveOne = [&](int nRound) {
        if (nRound % 4 == 3)
        {
            CQKVPropExchangeXMLNode pxLoaded(TRUE, NULL, _T("Calendar"));
            ASSERT_TRUE(pxLoaded.LoadFromFile(strPath));
            EXPECT_EQ(S_OK, pxLoaded.SaveToFile(strPath, TRUE));
            return;
        }
        CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Calendar"));
        px.SetEncoding(s_apszEncodings[nRound % 3]);
        CQKVPropExchangeSection secItems(px.GetSection(_T("Items")));
        CQKVPropExchangeEnumeratorPtr pEnum(secItems->GetEnumerator(_T("Item")));
        // Storing needs the number of items at the start. With 8 values in each of 3000 items this
        // makes 24,000 values, numbered 0 to 23,999 by i * 8 + k.
        POSITION pos = pEnum->GetPosition(3000);
        for (long i = 0; i < 3000 && pos; i++)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            for (long k = 0; k < 8; k++)
            {
                CString strName;
                strName.Format(_T("Value%ld"), k);
                long nValue = i * 8 + k;
                QKVExchangeLongNoDefault(secItem, strName, nValue);
            }
        }
        EXPECT_EQ(S_OK, px.SaveToFile(strPath, TRUE));
    };
    // The first four rounds go unmeasured. They cover each encoding and one load, so memory that
    // the parser and the heap take once and keep is already counted in dBefore.
    for (int i = 0; i < 4; i++)
        saveOne(i);
    const double dBefore = ResidentMB();
    for (int i = 0; i < 12; i++)
        saveOne(i);
    // The limit leaves room for ordinary variation; twelve documents of several megabytes each
    // would go well past it if they were kept.
    EXPECT_LT(ResidentMB() - dBefore, 20.0) << "twelve saves of documents of 24,000 values";
}

TEST_F(XmlPropExchange, LoadFailuresLeaveDefaults)
{
    // Open is never closed, so the file exists and can be read but is not well-formed.
    WriteFileBytes(Path(_T("bad.xml")), "<Calendar><Open></Calendar>");
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Calendar"));
    long nValue = 0;
    // A good load comes first, so that there is an old value, 5, which the failed loads must not
    // leave behind.
    ASSERT_TRUE(px.LoadFromString(_T("<Calendar CompactMode=\"1\" Value=\"5\"/>")));
    EXPECT_TRUE(QKVExchangeLong(&px, _T("Value"), nValue, 42));
    EXPECT_EQ(5, nValue);
    EXPECT_FALSE(px.LoadFromFile(Path(_T("nothing.xml"))));
    // A directory exists but cannot be read as a document, which is a different failure from a
    // name that is not there.
    EXPECT_FALSE(px.LoadFromFile(m_strDir));
    EXPECT_FALSE(px.LoadFromFile(Path(_T("bad.xml"))));
    // A file another handle holds without sharing cannot be read.
    WriteFileBytes(Path(_T("held.xml")), "<Calendar CompactMode=\"1\" Value=\"6\"/>");
    HANDLE hHeld = CreateFile(Path(_T("held.xml")), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    EXPECT_FALSE(px.LoadFromFile(Path(_T("held.xml"))));
    CloseHandle(hHeld);
    EXPECT_FALSE(px.LoadFromString(_T("<a><b></a>")));
    EXPECT_TRUE(QKVExchangeLong(&px, _T("Value"), nValue, 42));
    // The default comes back and not the 5 loaded at the start, so a failed load also lets go of
    // the document before it.
    EXPECT_EQ(42, nValue);

    // A child section without a document fails cleanly and gives defaults.
    CQKVPropExchangeXMLNode pxOrphan(TRUE, NULL, _T("Orphan"));
    // With NULL for its parent the section has no document to work on. Reading still succeeds with
    // the default, the markup is empty, and a save returns E_FAIL.
    pxOrphan.InitSection(NULL);
    nValue = 0;
    EXPECT_TRUE(QKVExchangeLong(&pxOrphan, _T("Value"), nValue, 43));
    EXPECT_EQ(43, nValue);
    EXPECT_TRUE(pxOrphan.GetXML(FALSE).IsEmpty());
    EXPECT_EQ(E_FAIL, pxOrphan.SaveToFile(Path(_T("orphan.xml")), FALSE));
}
} // namespace
