// Custom properties: case-insensitive names, the versioned record through XML with the recorded
// variant types brought back, decimal-comma numbers, bad XML, and copies.
#include "calendar/QKVCalendarCustomProperties.h"

#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Drives a custom property set through its public calls: setting, reading and removing values,
// saving to and loading from XML, the binary exchange through a memory file, copying and
// iterating. The XML tests depend on COM being initialised on the calling thread, which the
// fixture does before each test and undoes after it. The exchange locale is static state that
// outlives a set and that loading XML can change, so the fixture resets it on both sides of a
// test. Most checks compare both the variant type and the value, because a value that returns as
// plain text has lost its type.
class CustomProperties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // S_FALSE, meaning COM was already initialised on this thread, passes as well and needs
        // the matching CoUninitialize in TearDown just the same.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        CQKVPropExchange::SetExchangeLocale(-1);
    }
    void TearDown() override
    {
        // DecimalCommaTextIsReadAsDouble leaves 1033 behind after its load; without this reset
        // that locale would carry over into whatever runs next.
        CQKVPropExchange::SetExchangeLocale(-1);
        CoUninitialize();
    }
};

// Stores a set in the binary form and reads it back into another.
void ThroughBinaryForm(CQKVCalendarCustomProperties& source, CQKVCalendarCustomProperties& target)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        source.DoPropExchange(&px);
        // CArchive buffers its writes, so closing it is what puts the last bytes into the file
        // before it is rewound and read.
        ar.Close();
    }
    // Storing leaves the position at the end of the file, where a load would find nothing to read.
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
    EXPECT_TRUE(props.SetProperty(L"COLOR", COleVariant(6L)));  // replaces
    EXPECT_EQ(1, props.GetCount());

    COleVariant value;
    ASSERT_TRUE(props.GetProperty(L"cOlOr", value));
    EXPECT_EQ(VT_I4, value.vt);
    EXPECT_EQ(6, value.lVal);

    CString strXml;
    ASSERT_TRUE(props.SaveToXml(strXml));
    EXPECT_NE(-1, strXml.Find(L"Name=\"color\"")) << (LPCTSTR)strXml;
    // Find is case-sensitive and returns -1 for no match, so this shows that the spelling of the
    // first SetProperty call did not survive in the text.
    EXPECT_EQ(-1, strXml.Find(L"Color")) << (LPCTSTR)strXml;

    EXPECT_FALSE(props.GetProperty(L"missing", value));
    EXPECT_FALSE(props.RemoveProperty(L"missing"));
    EXPECT_TRUE(props.RemoveProperty(L"COLOR"));
    EXPECT_EQ(0, props.GetCount());
    // An empty set has no start position, so a loop like the one in
    // CopyToReplacesEverythingInTarget runs zero times.
    EXPECT_EQ(NULL, props.GetStartPosition());
}

TEST_F(CustomProperties, XmlRoundTripRestoresValueTypes)
{
    CQKVCalendarCustomProperties props(TRUE);
    props.SetProperty(L"count", COleVariant(42L));
    props.SetProperty(L"due", COleVariant(COleDateTime(2009, 3, 2, 14, 30, 0)));
    // The text holds a backslash followed by the letter n, and a real tab. Unescaping the first
    // would turn it into a line break, and an XML parser turns a raw tab in an attribute into a
    // space, so both must be protected on the way out.
    props.SetProperty(L"note", COleVariant(L"a \\n b\tc"));
    props.SetProperty(L"ratio", COleVariant(2.5));

    CString strXml;
    ASSERT_TRUE(props.SaveToXml(strXml));
    EXPECT_EQ(0, strXml.Find(L"<Calendar")) << (LPCTSTR)strXml;

    CQKVCalendarCustomProperties loaded(TRUE);
    // A name absent from the XML; it must be gone after the load, which replaces the contents and
    // does not merge into them.
    loaded.SetProperty(L"stale", COleVariant(1L));
    ASSERT_TRUE(loaded.LoadFromXml(strXml));
    ASSERT_EQ(4, loaded.GetCount());

    COleVariant value;
    ASSERT_TRUE(loaded.GetProperty(L"count", value));
    EXPECT_EQ(VT_I4, value.vt);
    EXPECT_EQ(42, value.lVal);
    ASSERT_TRUE(loaded.GetProperty(L"due", value));
    EXPECT_EQ(VT_DATE, value.vt);
    // A DATE is a count of days with the time as a fraction, 14:30 being about 0.604167, so the
    // text has to keep the time to the second for the doubles to match.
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
    // With the comma taken as a group separator, "2,5" would become 25. The third entry uses a
    // full stop, so accepting the comma must not break the ordinary form in the same set.
    ASSERT_TRUE(props.LoadFromXml(L"<Calendar CompactMode=\"1\" Locale=\"1033\"><CustomProperties>"
                                  L"<CustomProperty Name=\"ratio\" Value=\"2,5\" VariantType=\"5\"/>"
                                  L"<CustomProperty Name=\"size\" Value=\"0,25\" VariantType=\"4\"/>"
                                  L"<CustomProperty Name=\"plain\" Value=\"1.5\" VariantType=\"5\"/>"
                                  L"</CustomProperties></Calendar>"));
    // The Locale attribute of the loaded text has become the exchange locale, and it stays so
    // after the load returns.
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

TEST_F(CustomProperties, ValuesOfTypesTheFilesCannotHoldAreNotStored)
{
    // A value read with a recorded type the program never writes (14, a decimal) stays as read, so
    // that the set still goes through the binary form and comes back whole.
    CQKVCalendarCustomProperties props(TRUE);
    ASSERT_TRUE(props.LoadFromXml(L"<Calendar CompactMode=\"1\"><CustomProperties>"
                                  L"<CustomProperty Name=\"money\" Value=\"1.5\" VariantType=\"14\"/>"
                                  L"<CustomProperty Name=\"after\" Value=\"7\" VariantType=\"3\"/>"
                                  L"</CustomProperties></Calendar>"));
    COleVariant value;
    ASSERT_TRUE(props.GetProperty(L"money", value));
    // The text was not converted to the recorded type, yet the load succeeded and the property was
    // kept.
    EXPECT_EQ(VT_BSTR, value.vt);

    CQKVCalendarCustomProperties back(TRUE);
    ThroughBinaryForm(props, back);
    ASSERT_EQ(2, back.GetCount());
    ASSERT_TRUE(back.GetProperty(L"money", value));
    EXPECT_TRUE(value == COleVariant(L"1.5"));
    ASSERT_TRUE(back.GetProperty(L"after", value));
    EXPECT_TRUE(value == COleVariant(7L));

    // Set directly (a byte array, as a message store's entry id), such a value stays in the set for
    // this run but is left out of the stored form, and the rest still comes back.
    BYTE bytes[] = {1, 2, 3};
    CByteArray arBytes;
    arBytes.SetSize(3);
    memcpy(arBytes.GetData(), bytes, 3);
    // SetProperty accepts the array even though the stored form cannot hold it; the value drops
    // out only when the set is exchanged, which takes the count from 3 to 2.
    ASSERT_TRUE(back.SetProperty(L"id", COleVariant(arBytes)));
    EXPECT_EQ(3, back.GetCount());
    CQKVCalendarCustomProperties again(TRUE);
    ThroughBinaryForm(back, again);
    EXPECT_EQ(2, again.GetCount());
    EXPECT_FALSE(again.GetProperty(L"id", value));
    ASSERT_TRUE(again.GetProperty(L"after", value));
    EXPECT_TRUE(value == COleVariant(7L));
}

TEST_F(CustomProperties, UnknownVersionAndBadTextGiveEmptySet)
{
    CQKVCalendarCustomProperties props(TRUE);
    props.SetProperty(L"x", COleVariant(1L));
    // An unknown version is not an error to the caller: the load returns TRUE, ignores the entries
    // and still drops what the set held.
    EXPECT_TRUE(props.LoadFromXml(L"<Calendar CompactMode=\"1\"><CustomProperties Version=\"2\">"
                                  L"<CustomProperty Name=\"a\" Value=\"1\" VariantType=\"3\"/>"
                                  L"</CustomProperties></Calendar>"));
    EXPECT_EQ(0, props.GetCount());

    props.SetProperty(L"x", COleVariant(1L));
    EXPECT_TRUE(props.LoadFromXml(L""));
    EXPECT_EQ(0, props.GetCount());

    props.SetProperty(L"x", COleVariant(1L));
    // Unreadable text returns FALSE but empties the set too, so a caller cannot count on its old
    // values after a failed load.
    EXPECT_FALSE(props.LoadFromXml(L"this is not <xml"));
    EXPECT_EQ(0, props.GetCount());

    props.SetProperty(L"x", COleVariant(1L));
    // Unlike unreadable text, a NULL pointer is turned down before anything is cleared, so "x" is
    // still there.
    EXPECT_FALSE(props.LoadFromXml(NULL));
    EXPECT_EQ(1, props.GetCount());
}

TEST_F(CustomProperties, XmlFailsWithoutParser)
{
    // A thread that never initialised COM cannot create the parser: failure, not an empty success.
    CQKVCalendarCustomProperties props(TRUE);
    props.SetProperty(L"a", COleVariant(1L));
    // Both start as TRUE so that FALSE afterwards can only come from the calls themselves.
    BOOL bSaved = TRUE, bLoaded = TRUE;
    CString strXml = L"unchanged";
    // CoInitialize counts per thread, so the call in SetUp does not cover this worker.
    std::thread worker([&] {
        bSaved = props.SaveToXml(strXml);
        // The text is well-formed, so a failure here cannot be blamed on its content.
        bLoaded = props.LoadFromXml(L"<Calendar CompactMode=\"1\"/>");
    });
    // The lambda writes to the locals by reference; they may be read only once the worker has
    // ended.
    worker.join();
    EXPECT_FALSE(bSaved);
    EXPECT_FALSE(bLoaded);
}

TEST_F(CustomProperties, CopyToReplacesEverythingInTarget)
{
    CQKVCalendarCustomProperties source(TRUE), target(TRUE);
    source.SetProperty(L"a", COleVariant(1L));
    source.SetProperty(L"b", COleVariant(L"two"));
    // "a" exists on both sides with different values and "only" just in the target, so the copy
    // has to overwrite the one and remove the other.
    target.SetProperty(L"a", COleVariant(9L));
    target.SetProperty(L"only", COleVariant(3L));

    source.CopyTo(&target);
    // A NULL target must be tolerated as a call without effect.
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
        // Moves pos on to the next entry and sets it to NULL after the last, which ends the loop.
        // The order of names is left open, so the check accepts either one.
        target.GetNextProperty(pos, strName, value);
        EXPECT_TRUE(strName == L"a" || strName == L"b");
        nSeen++;
    }
    EXPECT_EQ(2, nSeen);
}
} // namespace
