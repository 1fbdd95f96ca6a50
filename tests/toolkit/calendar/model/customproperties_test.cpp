// Custom properties: case-insensitive names, the versioned record through XML with the recorded
// variant types brought back, in every form of stored calendar, decimal-comma numbers, bad XML, and
// copies.
#include "calendar/model/QKVCalendarCustomProperties.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include "../../../platform/mapi/mapi_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <thread>

namespace
{
// Each test runs with COM initialised on its own thread, because saving to and loading from XML
// need a parser that COM creates. The exchange locale is static state that loading a document can
// change, so it is put back to -1 before and after a test.
class CustomProperties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        CQKVPropExchange::SetExchangeLocale(-1);
    }
    void TearDown() override
    {
        // A test that loads a document with a Locale attribute leaves that locale behind; without
        // this reset it would decide how the next user of the exchange code reads numbers.
        CQKVPropExchange::SetExchangeLocale(-1);
        CoUninitialize();
    }
};

// Stores a set in the binary form and reads it back into another.
void ThroughBinaryForm(CQKVCalendarCustomProperties& source, CQKVCalendarCustomProperties& target)
{
    // The memory file stands in for a calendar file: one archive writes it, then a second archive
    // reads it from the start. The storing archive lives in its own block, so it is gone before
    // the file is touched again.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        source.DoPropExchange(&px);
        // Closing flushes what the archive still holds in its buffer; reading before that could
        // find a short file or an empty one.
        ar.Close();
    }
    // Writing left the position at the end of the data, and the loading archive starts at the
    // current position.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CQKVPropExchangeArchive px(ar);
    target.DoPropExchange(&px);
    ar.Close();
}

TEST_F(CustomProperties, NamesAreCaseInsensitiveAndSavedInLowerCase)
{
    CQKVCalendarCustomProperties props(TRUE);
    EXPECT_TRUE(props.SetProperty(L"Color", COleVariant(5L)));
    // Both spellings lead to one entry, so the second call changes 5 to 6 and the count stays 1.
    EXPECT_TRUE(props.SetProperty(L"COLOR", COleVariant(6L)));  // replaces
    EXPECT_EQ(1, props.GetCount());

    COleVariant value;
    ASSERT_TRUE(props.GetProperty(L"cOlOr", value));
    EXPECT_EQ(VT_I4, value.vt);
    EXPECT_EQ(6, value.lVal);

    CString strXml;
    ASSERT_TRUE(props.SaveToXml(strXml));
    // The set was last written as COLOR, yet the record holds neither that spelling nor the first
    // one. Find is case-sensitive, so the next line really does rule out the mixed-case form.
    EXPECT_NE(-1, strXml.Find(L"Name=\"color\"")) << (LPCTSTR)strXml;
    EXPECT_EQ(-1, strXml.Find(L"Color")) << (LPCTSTR)strXml;

    // A name that is not there is reported by FALSE, both when asked for and when removed.
    EXPECT_FALSE(props.GetProperty(L"missing", value));
    EXPECT_FALSE(props.RemoveProperty(L"missing"));
    EXPECT_TRUE(props.RemoveProperty(L"COLOR"));
    EXPECT_EQ(0, props.GetCount());
    // A null start position is how an empty set tells a caller's loop not to begin.
    EXPECT_EQ(NULL, props.GetStartPosition());
}

TEST_F(CustomProperties, NamesKeepTheirCaseInASetThatSaysSo)
{
    CQKVCalendarCustomProperties props(FALSE);
    COleVariant value;
    // An empty set answers without a name made of each question.
    EXPECT_FALSE(props.GetProperty(L"Colour", value));
    EXPECT_FALSE(props.RemoveProperty(L"Colour"));
    EXPECT_FALSE(props.IsRunOnlyProperty(L"Colour"));

    // With FALSE given to the constructor, names differing only in case are separate entries:
    // Colour holds 5, colour holds 6, and COLOUR matches neither.
    EXPECT_TRUE(props.SetProperty(L"Colour", COleVariant(5L)));
    EXPECT_TRUE(props.SetProperty(L"colour", COleVariant(6L)));
    EXPECT_EQ(2, props.GetCount());
    ASSERT_TRUE(props.GetProperty(L"Colour", value));
    EXPECT_EQ(5, value.lVal);
    ASSERT_TRUE(props.GetProperty(L"colour", value));
    EXPECT_EQ(6, value.lVal);
    EXPECT_FALSE(props.GetProperty(L"COLOUR", value));
    EXPECT_FALSE(props.RemoveProperty(L"COLOUR"));

    // No name is the empty one.
    EXPECT_TRUE(props.SetProperty(NULL, COleVariant(7L)));
    // NULL and the empty string lead to the same entry. The 7 stored under NULL is found under
    // L"", and once removed through NULL it is gone under L"" too.
    ASSERT_TRUE(props.GetProperty(L"", value));
    EXPECT_EQ(7, value.lVal);
    EXPECT_TRUE(props.GetProperty(NULL, value));
    EXPECT_TRUE(props.RemoveProperty(NULL));
    EXPECT_FALSE(props.GetProperty(L"", value));

    // A value set over a run-only one is kept; a run-only one removed goes from both lists.
    EXPECT_TRUE(props.SetRunOnlyProperty(L"Temp", COleVariant(1L)));
    EXPECT_TRUE(props.IsRunOnlyProperty(L"Temp"));
    // The run-only mark follows the same case rule as the values, so temp is not taken for Temp.
    EXPECT_FALSE(props.IsRunOnlyProperty(L"temp"));
    EXPECT_TRUE(props.SetProperty(L"Temp", COleVariant(2L)));
    EXPECT_FALSE(props.IsRunOnlyProperty(L"Temp"));
    ASSERT_TRUE(props.GetProperty(L"Temp", value));
    EXPECT_EQ(2, value.lVal);
    EXPECT_TRUE(props.SetRunOnlyProperty(L"Temp2", COleVariant(3L)));
    // An ordinary value under another name must leave the mark on Temp2 alone; only setting Temp2
    // itself the ordinary way, or removing it, takes the mark off.
    EXPECT_TRUE(props.SetProperty(L"Other", COleVariant(4L)));
    EXPECT_TRUE(props.IsRunOnlyProperty(L"Temp2"));
    EXPECT_TRUE(props.RemoveProperty(L"Temp2"));
    EXPECT_FALSE(props.IsRunOnlyProperty(L"Temp2"));
    EXPECT_FALSE(props.GetProperty(L"Temp2", value));

    // Removing by a name taken from the set itself.
    EXPECT_TRUE(props.RemoveProperty(L"Colour"));
    // The set now holds colour, Temp and Other. GetNextProperty moves pos on before it returns, so
    // the entry just handed out can be removed without spoiling the walk. Removing an entry that
    // pos still points to would not have that protection.
    POSITION pos = props.GetStartPosition();
    while (pos)
    {
        CString strName;
        props.GetNextProperty(pos, strName, value);
        EXPECT_TRUE(props.RemoveProperty(strName)) << (LPCWSTR)strName;
    }
    EXPECT_EQ(0, props.GetCount());
    EXPECT_EQ(NULL, props.GetStartPosition());
}

// Saves four values of different types and loads them into another set. XML holds only text, so
// the types can come back only through the variant type recorded beside each value.
TEST_F(CustomProperties, XmlRoundTripRestoresValueTypes)
{
    CQKVCalendarCustomProperties props(TRUE);
    props.SetProperty(L"count", COleVariant(42L));
    props.SetProperty(L"due", COleVariant(COleDateTime(2009, 3, 2, 14, 30, 0)));
    // The text has a backslash followed by the letter n, and a real tab. The first must not turn
    // into a line break, and the second must not become a space, which is what an XML parser makes
    // of a raw tab in an attribute.
    props.SetProperty(L"note", COleVariant(L"a \\n b\tc"));
    props.SetProperty(L"ratio", COleVariant(2.5));

    CString strXml;
    ASSERT_TRUE(props.SaveToXml(strXml));
    // The text begins with the root element itself, with no XML declaration before it.
    EXPECT_EQ(0, strXml.Find(L"<Calendar")) << (LPCTSTR)strXml;

    CQKVCalendarCustomProperties loaded(TRUE);
    // Loading must replace the contents, not merge into them: the count of 4 and the last check
    // both fail if this entry survives.
    loaded.SetProperty(L"stale", COleVariant(1L));
    ASSERT_TRUE(loaded.LoadFromXml(strXml));
    ASSERT_EQ(4, loaded.GetCount());

    COleVariant value;
    ASSERT_TRUE(loaded.GetProperty(L"count", value));
    EXPECT_EQ(VT_I4, value.vt);
    EXPECT_EQ(42, value.lVal);
    ASSERT_TRUE(loaded.GetProperty(L"due", value));
    EXPECT_EQ(VT_DATE, value.vt);
    EXPECT_DOUBLE_EQ((DATE)COleDateTime(2009, 3, 2, 14, 30, 0), value.date);
    ASSERT_TRUE(loaded.GetProperty(L"note", value));
    EXPECT_EQ(VT_BSTR, value.vt);
    EXPECT_STREQ(L"a \\n b\tc", value.bstrVal);
    ASSERT_TRUE(loaded.GetProperty(L"ratio", value));
    EXPECT_EQ(VT_R8, value.vt);
    EXPECT_DOUBLE_EQ(2.5, value.dblVal);
    EXPECT_FALSE(loaded.GetProperty(L"stale", value));
}

TEST_F(CustomProperties, DecimalCommaTextIsReadAsDouble)
{
    // Written under a locale with a decimal comma, read under one (US English) whose decimal sign is
    // a full stop and whose group separator is the comma.
    CQKVCalendarCustomProperties props(TRUE);
    // Taking the comma for a group separator would turn "2,5" into 25, so the expected 2.5 shows
    // that it was read as a decimal sign in spite of the document's locale. The third value checks
    // that a full stop still works in the same document.
    ASSERT_TRUE(props.LoadFromXml(L"<Calendar CompactMode=\"1\" Locale=\"1033\"><CustomProperties>"
                                  L"<CustomProperty Name=\"ratio\" Value=\"2,5\" VariantType=\"5\"/>"
                                  L"<CustomProperty Name=\"size\" Value=\"0,25\" VariantType=\"4\"/>"
                                  L"<CustomProperty Name=\"plain\" Value=\"1.5\" VariantType=\"5\"/>"
                                  L"</CustomProperties></Calendar>"));
    // Loading carries the document's Locale attribute into the shared exchange locale, which is
    // why the fixture resets it.
    EXPECT_EQ(1033, CQKVPropExchange::GetExchangeLocale());

    COleVariant value;
    ASSERT_TRUE(props.GetProperty(L"ratio", value));
    EXPECT_EQ(VT_R8, value.vt);
    EXPECT_DOUBLE_EQ(2.5, value.dblVal);
    ASSERT_TRUE(props.GetProperty(L"size", value));
    EXPECT_EQ(VT_R4, value.vt);
    EXPECT_FLOAT_EQ(0.25f, value.fltVal);
    ASSERT_TRUE(props.GetProperty(L"plain", value));
    EXPECT_EQ(VT_R8, value.vt);
    EXPECT_DOUBLE_EQ(1.5, value.dblVal);
}

// A variant of a type with its value in the integer members.
VARIANT IntegerVariant(VARTYPE vt, LONGLONG nValue)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    // The members of the union start at the same address, and Windows is little-endian, so the low
    // bytes of llVal are also the value of the narrower types. For example, -5 stored here reads
    // as -5 through the one-byte member of a VT_I1.
    v.llVal = nValue;
    return v;
}

VARIANT DecimalVariant(LPCWSTR pszText)
{
    VARIANT v;
    VariantInit(&v);
    // The invariant locale makes the full stop the decimal sign whatever the user's settings are.
    EXPECT_EQ(S_OK, VarDecFromStr(const_cast<LPOLESTR>(pszText), LOCALE_INVARIANT, 0, &v.decVal));
    // The type must be set after the conversion: a DECIMAL takes up the whole VARIANT, and its
    // reserved first word lies over vt, so writing the number may overwrite a type set earlier.
    v.vt = VT_DECIMAL;
    return v;
}

// Runs a table of values through SetProperty, the XML form and the binary form. An accepted value
// must have the same type and content at all three points; a refused one must leave the set as it
// was.
TEST_F(CustomProperties, EveryAcceptedValueComesBackWithItsTypeAndOthersAreRefused)
{
    BYTE abBytes[] = {1, 2, 3};
    CByteArray arBytes;
    arBytes.SetSize(3);
    memcpy(arBytes.GetData(), abBytes, 3);
    LONG nReferenced = 5;
    VARIANT varReference;
    VariantInit(&varReference);
    varReference.vt = VT_BYREF | VT_I4;
    varReference.plVal = &nReferenced;
    VARIANT varObject;
    VariantInit(&varObject);
    varObject.vt = VT_UNKNOWN;
    // The pointer is null so that copying and clearing the variant has no object to count
    // references on; the refusal must come from the type alone.
    varObject.punkVal = NULL;
    COleVariant varNull;
    varNull.vt = VT_NULL;

    struct Case
    {
        const char* what;
        COleVariant value;
        BOOL bAccepted;
        // Differs from value only for the decimals. Currency is a 64-bit integer counting
        // ten-thousandths, so 12345.6789 is kept exactly as 123456789, while 1.23456789 has eight
        // places and is kept as text. In refused cases this field is not looked at.
        COleVariant kept;   // the value as the set keeps it, and as it comes back
    } cases[] = {
        {"long", COleVariant(42L), TRUE, COleVariant(42L)},
        {"short", COleVariant((short)-3), TRUE, COleVariant((short)-3)},
        {"byte", COleVariant((BYTE)200), TRUE, COleVariant((BYTE)200)},
        {"boolean", IntegerVariant(VT_BOOL, VARIANT_TRUE), TRUE, IntegerVariant(VT_BOOL, VARIANT_TRUE)},
        {"unsigned long", IntegerVariant(VT_UI4, 4000000000LL), TRUE, IntegerVariant(VT_UI4, 4000000000LL)},
        {"64-bit", IntegerVariant(VT_I8, -5000000000LL), TRUE, IntegerVariant(VT_I8, -5000000000LL)},
        {"unsigned 64-bit", IntegerVariant(VT_UI8, (LONGLONG)18000000000000000000ULL), TRUE,
         IntegerVariant(VT_UI8, (LONGLONG)18000000000000000000ULL)},
        {"signed byte", IntegerVariant(VT_I1, -5), TRUE, IntegerVariant(VT_I1, -5)},
        {"unsigned short", IntegerVariant(VT_UI2, 60000), TRUE, IntegerVariant(VT_UI2, 60000)},
        {"int", IntegerVariant(VT_INT, -7), TRUE, IntegerVariant(VT_INT, -7)},
        {"unsigned int", IntegerVariant(VT_UINT, 4000000000LL), TRUE, IntegerVariant(VT_UINT, 4000000000LL)},
        {"error code: missing", IntegerVariant(VT_ERROR, (LONG)0x80020004), TRUE, IntegerVariant(VT_ERROR, (LONG)0x80020004)},
        {"error code: failure", IntegerVariant(VT_ERROR, (LONG)0x80004005), TRUE, IntegerVariant(VT_ERROR, (LONG)0x80004005)},
        {"text like a date", COleVariant(L"2024-05-03T10:00:00"), TRUE, COleVariant(L"2024-05-03T10:00:00")},
        {"text like a time", COleVariant(L"10:30 in room 4"), TRUE, COleVariant(L"10:30 in room 4")},
        {"text with characters XML has no place for", COleVariant(L"a\x01" L"b\x1f\xFFFE\xD800 \\u0001"), TRUE,
         COleVariant(L"a\x01" L"b\x1f\xFFFE\xD800 \\u0001")},
        {"text with line breaks", COleVariant(L"a\r\nb\tc  "), TRUE, COleVariant(L"a\r\nb\tc  ")},
        {"float", COleVariant(0.25f), TRUE, COleVariant(0.25f)},
        {"float of nine digits", COleVariant(1.00000012f), TRUE, COleVariant(1.00000012f)},
        {"double of seventeen digits", COleVariant(0.1 + 0.2), TRUE, COleVariant(0.1 + 0.2)},
        {"date past the last year", COleVariant(3000000.0, VT_DATE), TRUE, COleVariant(3000000.0, VT_DATE)},
        {"date before the first year", COleVariant(-700000.5, VT_DATE), TRUE, COleVariant(-700000.5, VT_DATE)},
        {"double", COleVariant(2.5), TRUE, COleVariant(2.5)},
        {"date", COleVariant(COleDateTime(2009, 3, 2, 14, 30, 0)), TRUE, COleVariant(COleDateTime(2009, 3, 2, 14, 30, 0))},
        {"currency", IntegerVariant(VT_CY, 123456789), TRUE, IntegerVariant(VT_CY, 123456789)},
        {"largest currency", IntegerVariant(VT_CY, LLONG_MAX), TRUE, IntegerVariant(VT_CY, LLONG_MAX)},
        {"smallest currency", IntegerVariant(VT_CY, LLONG_MIN), TRUE, IntegerVariant(VT_CY, LLONG_MIN)},
        {"infinite double", COleVariant(HUGE_VAL), TRUE, COleVariant(HUGE_VAL)},
        {"infinite float", COleVariant((float)-HUGE_VAL), TRUE, COleVariant((float)-HUGE_VAL)},
        {"text", COleVariant(L"a \\n b"), TRUE, COleVariant(L"a \\n b")},
        {"empty", COleVariant(), TRUE, COleVariant()},
        {"null", varNull, TRUE, varNull},
        // The files have no decimal: currency where it holds the value exactly, text otherwise.
        {"decimal with four places", DecimalVariant(L"12345.6789"), TRUE, IntegerVariant(VT_CY, 123456789)},
        {"decimal with more places", DecimalVariant(L"1.23456789"), TRUE, COleVariant(L"1.23456789")},
        {"byte array", COleVariant(arBytes), FALSE, COleVariant()},
        {"reference", varReference, FALSE, COleVariant()},
        {"object", varObject, FALSE, COleVariant()},
    };
    for (const Case& c : cases)
    {
        CQKVCalendarCustomProperties props(TRUE);
        // A neighbour that must survive in any case: the count is 1 after a refusal, and 2 after
        // loading an accepted value.
        props.SetProperty(L"before", COleVariant(7L));
        EXPECT_EQ(c.bAccepted, props.SetProperty(L"value", c.value)) << c.what;
        COleVariant value;
        if (!c.bAccepted)
        {
            EXPECT_FALSE(props.GetProperty(L"value", value)) << c.what;
            EXPECT_EQ(1, props.GetCount()) << c.what;
            // A refused value has nothing to store, so the round trips are left out.
            continue;
        }
        ASSERT_TRUE(props.GetProperty(L"value", value)) << c.what;
        EXPECT_EQ(c.kept.vt, value.vt) << c.what;
        EXPECT_TRUE(value == c.kept) << c.what;

        // Both stored forms give it back as it was kept.
        CString strXml;
        ASSERT_TRUE(props.SaveToXml(strXml)) << c.what;
        CQKVCalendarCustomProperties fromXml(TRUE), fromBinary(TRUE);
        ASSERT_TRUE(fromXml.LoadFromXml(strXml)) << c.what;
        ThroughBinaryForm(props, fromBinary);
        // Both restored sets go through the same checks, so a type that only one of the forms can
        // carry is caught.
        for (CQKVCalendarCustomProperties* pBack : {&fromXml, &fromBinary})
        {
            EXPECT_EQ(2, pBack->GetCount()) << c.what;
            ASSERT_TRUE(pBack->GetProperty(L"value", value)) << c.what << " " << (LPCTSTR)strXml;
            EXPECT_EQ(c.kept.vt, value.vt) << c.what << " " << (LPCTSTR)strXml;
            EXPECT_TRUE(value == c.kept) << c.what << " " << (LPCTSTR)strXml;
        }
    }

    // Not a number is a number still, though it equals none.
    CQKVCalendarCustomProperties notANumber(TRUE), notANumberBack(TRUE);
    // This value cannot go in the table above, because NaN does not equal itself and the
    // comparison there would fail even after a perfect round trip.
    notANumber.SetProperty(L"nan", COleVariant(std::nan("")));
    CString strNotANumber;
    ASSERT_TRUE(notANumber.SaveToXml(strNotANumber));
    ASSERT_TRUE(notANumberBack.LoadFromXml(strNotANumber));
    COleVariant varNotANumber;
    ASSERT_TRUE(notANumberBack.GetProperty(L"nan", varNotANumber));
    EXPECT_EQ(VT_R8, varNotANumber.vt) << (LPCTSTR)strNotANumber;
    // The type is tested first, so that dblVal is not read from a variant that came back as
    // something else.
    EXPECT_TRUE(varNotANumber.vt == VT_R8 && std::isnan(varNotANumber.dblVal));

    // A decimal recorded by another writer is read as one set here; an error code written as a
    // decimal number is read as that code, and a text that is no code stays the text it is.
    CQKVCalendarCustomProperties props(TRUE);
    ASSERT_TRUE(props.LoadFromXml(L"<Calendar CompactMode=\"1\"><CustomProperties>"
                                  L"<CustomProperty Name=\"money\" Value=\"1.5\" VariantType=\"14\"/>"
                                  L"<CustomProperty Name=\"failed\" Value=\"-2147467259\" VariantType=\"10\"/>"
                                  L"<CustomProperty Name=\"garbled\" Value=\"0x8000400Z\" VariantType=\"10\"/>"
                                  L"</CustomProperties></Calendar>"));
    COleVariant value;
    ASSERT_TRUE(props.GetProperty(L"money", value));
    EXPECT_EQ(VT_CY, value.vt);
    // 1.5 in ten-thousandths is 15000.
    EXPECT_EQ(15000, value.cyVal.int64);
    ASSERT_TRUE(props.GetProperty(L"failed", value));
    // -2147467259 is 0x80004005 read as a signed 32-bit number.
    EXPECT_TRUE(value == IntegerVariant(VT_ERROR, (LONG)0x80004005));
    ASSERT_TRUE(props.GetProperty(L"garbled", value));
    // Z is not a hexadecimal digit, so the whole text is kept instead of a code made from the
    // digits before it.
    EXPECT_TRUE(value == COleVariant(L"0x8000400Z"));
}

// One event with an error code, a number and a text among its custom properties, in every form of
// stored calendar: reopened, each gives the three values back with their types.
TEST_F(CustomProperties, AnEventsValuesComeBackFromEveryFormOfStoredCalendar)
{
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    CString strFile;
    // The process id in the name keeps test runs going on at the same time out of one another's
    // files.
    strFile.Format(L"%scustomprops_forms_%lu", szTemp, GetCurrentProcessId());
    mapitest::CTempStoreDir storeDir;
    const struct
    {
        const char* what;
        // The connection string alone decides which kind of provider is created; the rest of the
        // test is the same for the four forms.
        CString strConnection;
    } forms[] = {
        {"binary file", L"Data Source='" + strFile + L".qkv_cal';"},
        {"XML file", L"Provider=XML;Data Source='" + strFile + L".xml';"},
        {"database", L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strFile + L".mdb';"},
        {"message store", L"Provider=MAPI;"},
    };
    const struct
    {
        LPCWSTR pszName;
        COleVariant value;
    } values[] = {
        {L"missing", IntegerVariant(VT_ERROR, (LONG)0x80020004)},
        {L"count", COleVariant(42L)},
        {L"room", COleVariant(L"10:30 in room 4")},
    };
    typedef CQKVSmartPtrInternalT<CQKVCalendarData> CProviderPtr;
    for (const auto& form : forms)
    {
        {
            // The inner block releases the writing provider and its event before the calendar is
            // opened again, so the values read below come from storage and not from objects still
            // in memory.
            CProviderPtr ptrSaved(CreateDataProviderFromConnectionString(form.strConnection));
            ASSERT_TRUE(ptrSaved && ptrSaved->Create()) << form.what;
            CQKVCalendarEventPtr ptrEvent = ptrSaved->CreateNewEvent();
            ptrEvent->SetStartTime(COleDateTime(2024, 5, 6, 9, 0, 0));
            ptrEvent->SetEndTime(COleDateTime(2024, 5, 6, 10, 0, 0));
            // The properties are set before the event is added and the provider saved, so they are
            // part of what AddEvent receives.
            for (const auto& v : values)
                ASSERT_TRUE(ptrEvent->GetCustomProperties()->SetProperty(v.pszName, v.value)) << form.what;
            ASSERT_TRUE(ptrSaved->AddEvent(ptrEvent)) << form.what;
            ASSERT_TRUE(ptrSaved->Save()) << form.what;
            ptrSaved->Close();
        }
        CProviderPtr ptrOpened(CreateDataProviderFromConnectionString(form.strConnection));
        ASSERT_TRUE(ptrOpened && ptrOpened->Open()) << form.what;
        CQKVCalendarEventsPtr ptrAll = ptrOpened->GetAllEvents();
        ASSERT_TRUE(ptrAll && ptrAll->GetCount() == 1) << form.what;
        // This is a plain pointer that does not keep the event alive, so ptrAll has to stay in
        // scope while it is used.
        CQKVCalendarCustomProperties* pProperties = ptrAll->GetAt(0)->GetCustomProperties();
        for (const auto& v : values)
        {
            COleVariant value;
            ASSERT_TRUE(pProperties->GetProperty(v.pszName, value)) << form.what << " " << CStringA(v.pszName).GetString();
            EXPECT_EQ(v.value.vt, value.vt) << form.what << " " << CStringA(v.pszName).GetString();
            EXPECT_TRUE(value == v.value) << form.what << " " << CStringA(v.pszName).GetString();
        }
        ptrOpened->Close();
    }
    // The message store has no entry here because its connection string names no file. Results are
    // ignored, since deleting a file that does not exist merely fails.
    for (LPCWSTR pszExtension : {L".qkv_cal", L".xml", L".mdb"})
    {
        DeleteFileW(strFile + pszExtension);
        DeleteFileW(strFile + pszExtension + L".bak");
    }
}

TEST_F(CustomProperties, RunOnlyValuesAreKeptAndCopiedButNeverSaved)
{
    BYTE abBytes[] = {1, 2, 3};
    CByteArray arBytes;
    arBytes.SetSize(3);
    memcpy(arBytes.GetData(), abBytes, 3);
    CQKVCalendarCustomProperties props(TRUE), copy(TRUE);
    props.SetProperty(L"after", COleVariant(7L));
    // SetProperty refuses a byte array, but a run-only value never has to be written to a stored
    // form, so this is accepted.
    ASSERT_TRUE(props.SetRunOnlyProperty(L"Entry", COleVariant(arBytes)));
    ASSERT_TRUE(props.SetRunOnlyProperty(L"Count", COleVariant(3L)));
    // Run-only values count like ordinary ones.
    EXPECT_EQ(3, props.GetCount());
    EXPECT_TRUE(props.IsRunOnlyProperty(L"ENTRY"));
    EXPECT_FALSE(props.IsRunOnlyProperty(L"after"));

    // The copy must take over the marks along with the values; otherwise it would try to save what
    // its source keeps back.
    props.CopyTo(&copy);
    COleVariant value;
    ASSERT_TRUE(copy.GetProperty(L"entry", value));
    EXPECT_TRUE(value == COleVariant(arBytes));
    EXPECT_TRUE(copy.IsRunOnlyProperty(L"entry"));
    EXPECT_TRUE(copy.IsRunOnlyProperty(L"count"));

    // A name set the ordinary way is saved again.
    ASSERT_TRUE(copy.SetProperty(L"count", COleVariant(4L)));
    EXPECT_FALSE(copy.IsRunOnlyProperty(L"count"));

    // In props both Entry and Count are run-only, so only after is stored. In copy Count has
    // become ordinary, so after and count are stored.
    for (CQKVCalendarCustomProperties* pSource : {&props, &copy})
    {
        CQKVCalendarCustomProperties fromBinary(TRUE), fromXml(TRUE);
        ThroughBinaryForm(*pSource, fromBinary);
        CString strXml;
        ASSERT_TRUE(pSource->SaveToXml(strXml));
        ASSERT_TRUE(fromXml.LoadFromXml(strXml));
        for (CQKVCalendarCustomProperties* pBack : {&fromBinary, &fromXml})
        {
            EXPECT_FALSE(pBack->GetProperty(L"entry", value));
            ASSERT_TRUE(pBack->GetProperty(L"after", value));
            EXPECT_TRUE(value == COleVariant(7L));
            // The count must come back from copy and must not come back from props.
            EXPECT_EQ(pSource == &copy, pBack->GetProperty(L"count", value));
        }
    }

    EXPECT_TRUE(props.RemoveProperty(L"entry"));
    EXPECT_FALSE(props.IsRunOnlyProperty(L"entry"));
    // Count is still run-only in props, as only the copy's was changed, so this shows that
    // RemoveAll clears the marks as well as the values.
    props.RemoveAll();
    EXPECT_FALSE(props.IsRunOnlyProperty(L"count"));
}

// The return value and the contents are separate results here. x is set again before each load, so
// an empty set afterwards is the work of that load.
TEST_F(CustomProperties, UnknownVersionAndBadTextGiveEmptySet)
{
    CQKVCalendarCustomProperties props(TRUE);
    props.SetProperty(L"x", COleVariant(1L));
    // A record of another version counts as a successful load of nothing: its property a is not
    // taken over, and the old x is dropped.
    EXPECT_TRUE(props.LoadFromXml(L"<Calendar CompactMode=\"1\"><CustomProperties Version=\"2\">"
                                  L"<CustomProperty Name=\"a\" Value=\"1\" VariantType=\"3\"/>"
                                  L"</CustomProperties></Calendar>"));
    EXPECT_EQ(0, props.GetCount());

    props.SetProperty(L"x", COleVariant(1L));
    EXPECT_TRUE(props.LoadFromXml(L""));
    EXPECT_EQ(0, props.GetCount());

    props.SetProperty(L"x", COleVariant(1L));
    // Malformed text reports failure, yet the old contents are gone all the same; a caller cannot
    // count on keeping them.
    EXPECT_FALSE(props.LoadFromXml(L"this is not <xml"));
    EXPECT_EQ(0, props.GetCount());

    props.SetProperty(L"x", COleVariant(1L));
    // NULL is turned down before anything is cleared, so unlike the cases above x is still there.
    EXPECT_FALSE(props.LoadFromXml(NULL));
    EXPECT_EQ(1, props.GetCount());
}

TEST_F(CustomProperties, XmlFailsWithoutParser)
{
    // A thread that never initialised COM cannot create the parser: failure, not an empty success.
    CQKVCalendarCustomProperties props(TRUE);
    props.SetProperty(L"a", COleVariant(1L));
    // Both start as TRUE, so a FALSE at the end can only have come from the calls in the worker.
    BOOL bSaved = TRUE, bLoaded = TRUE;
    CString strXml = L"unchanged";
    // COM is initialised per thread, so the fixture's call does not cover this one. It also puts
    // the main thread in a single-threaded apartment; a multithreaded one would be shared
    // implicitly with the worker, and the parser could then be created.
    std::thread worker([&] {
        bSaved = props.SaveToXml(strXml);
        // The document is well formed, so bad text cannot be the reason for the failure.
        bLoaded = props.LoadFromXml(L"<Calendar CompactMode=\"1\"/>");
    });
    // The worker writes to locals captured by reference, so it must have finished before they are
    // read or go out of scope.
    worker.join();
    EXPECT_FALSE(bSaved);
    EXPECT_FALSE(bLoaded);
}

TEST_F(CustomProperties, CopyToReplacesEverythingInTarget)
{
    CQKVCalendarCustomProperties source(TRUE), target(TRUE);
    source.SetProperty(L"a", COleVariant(1L));
    source.SetProperty(L"b", COleVariant(L"two"));
    // The target starts with one name the source also has, under another value, and one it lacks:
    // the first must change from 9 to 1 and the second must disappear.
    target.SetProperty(L"a", COleVariant(9L));
    target.SetProperty(L"only", COleVariant(3L));

    source.CopyTo(&target);
    // A null target is accepted and does nothing; the checks below run after it.
    source.CopyTo(NULL);
    EXPECT_EQ(2, target.GetCount());
    COleVariant value;
    ASSERT_TRUE(target.GetProperty(L"a", value));
    EXPECT_EQ(1, value.lVal);
    ASSERT_TRUE(target.GetProperty(L"b", value));
    EXPECT_STREQ(L"two", value.bstrVal);
    EXPECT_FALSE(target.GetProperty(L"only", value));

    // Iteration visits every name once.
    int nSeen = 0;
    POSITION pos = target.GetStartPosition();
    while (pos)
    {
        CString strName;
        // Hands out the entry at pos and moves pos on; it becomes null after the last one, which
        // ends the loop.
        target.GetNextProperty(pos, strName, value);
        EXPECT_TRUE(strName == L"a" || strName == L"b");
        nSeen++;
    }
    // The name check in the loop cannot tell whether the walk stopped early or went on too long;
    // the number of steps can.
    EXPECT_EQ(2, nSeen);
}
} // namespace
