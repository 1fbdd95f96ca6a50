// Schedules: ids handed out, lookups by id, and the list saved and reloaded through the XML and archive
// exchanges (with each schedule's custom properties), older versions and the storing/loading guards.
#include "calendar/model/QKVCalendarSchedule.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

namespace
{
class Schedules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        CQKVPropExchange::SetExchangeLocale(-1);
    }
    void TearDown() override { CoUninitialize(); }

    // A list with the given ids, each named "S<id>".
    static void Fill(CQKVCalendarSchedules& list, std::initializer_list<UINT> ids)
    {
        for (UINT uID : ids)
        {
            CString strName;
            strName.Format(L"S%u", uID);
            list.Add(new CQKVCalendarSchedule(uID, strName), FALSE);
        }
    }

    static CString Describe(CQKVCalendarSchedules& list)
    {
        CString str;
        for (int i = 0; i < list.GetCount(); i++)
        {
            CString strItem;
            strItem.Format(L"%u:%s;", list.GetAt(i)->GetID(), (LPCTSTR)list.GetAt(i)->GetName());
            str += strItem;
        }
        return str;
    }
};

TEST_F(Schedules, NextFreeIdFollowsTheLargestUnsignedId)
{
    struct
    {
        std::initializer_list<UINT> ids;
        UINT uExpected;
    } cases[] = {
        {{}, 1u},
        {{1, 5}, 6u},
        {{7, 2}, 8u},
        {{0x80000000u, 3}, 0x80000001u},   // compared unsigned, not as negative int
        {{1, UINT_MAX}, 2u},               // the largest taken: plus 1 would wrap to 0
    };
    for (auto& c : cases)
    {
        CQKVCalendarSchedules list;
        Fill(list, c.ids);
        EXPECT_EQ(c.uExpected, list.GetNextFreeId()) << (LPCTSTR)Describe(list);
    }
}

TEST_F(Schedules, AddFindRenameRemove)
{
    CQKVCalendarSchedules list;
    EXPECT_FALSE(list.AddNewSchedule(NULL));
    EXPECT_EQ(0, list.GetCount());

    ASSERT_TRUE(list.AddNewSchedule(L"Alice"));
    ASSERT_TRUE(list.AddNewSchedule(L"Bob"));
    EXPECT_STREQ(L"1:Alice;2:Bob;", Describe(list));
    // The list holds the only reference of a new schedule.
    CQKVCalendarSchedule* pBob = list.GetAt(1, TRUE);
    EXPECT_EQ(1, pBob->InternalRelease());

    EXPECT_EQ(1, list.FindIndex(2));
    EXPECT_EQ(-1, list.FindIndex(3));
    EXPECT_STREQ(L"Bob", list.GetScheduleName(2));
    EXPECT_EQ(NULL, list.GetScheduleName(3));

    list.SetScheduleName(2, L"Robert");
    list.SetScheduleName(3, L"Nobody");   // no such id: nothing changes
    EXPECT_STREQ(L"1:Alice;2:Robert;", Describe(list));
    list.SetScheduleName(1, NULL);
    EXPECT_STREQ(L"", list.GetScheduleName(1));

    EXPECT_FALSE(list.RemoveSchedule(9));
    EXPECT_TRUE(list.RemoveSchedule(1));
    EXPECT_STREQ(L"2:Robert;", Describe(list));
    ASSERT_TRUE(list.AddNewSchedule(L"Carol"));
    EXPECT_EQ(3u, list.GetAt(1)->GetID());
}

// Saves through one exchange and loads into a list that held other schedules.
TEST_F(Schedules, SavedAndReloadedThroughXmlAndArchive)
{
    CQKVCalendarSchedules source;
    Fill(source, {4, 2, 9});
    source.SetScheduleName(9, L"Room <B> & \"quotes\"");
    source.GetAt(0)->GetCustomProperties()->SetProperty(L"Colour", COleVariant(255L));
    source.GetAt(2)->GetCustomProperties()->SetProperty(L"floor", COleVariant(L"third"));

    auto check = [&](CQKVCalendarSchedules& loaded) {
        EXPECT_STREQ(Describe(source), Describe(loaded));
        COleVariant value;
        ASSERT_EQ(3, loaded.GetCount());
        ASSERT_TRUE(loaded.GetAt(0)->GetCustomProperties()->GetProperty(L"colour", value));
        EXPECT_EQ(255, value.lVal);
        EXPECT_EQ(0, loaded.GetAt(1)->GetCustomProperties()->GetCount());
        ASSERT_TRUE(loaded.GetAt(2)->GetCustomProperties()->GetProperty(L"floor", value));
        EXPECT_STREQ(L"third", value.bstrVal);
    };

    // XML
    CString strXml;
    {
        CQKVPropExchangeXMLNode px(FALSE, NULL, L"EventsSchedules");
        source.DoPropExchange(&px);
        strXml = px.GetXML();
    }
    EXPECT_NE(-1, strXml.Find(L"<Schedule ")) << (LPCTSTR)strXml;
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, L"EventsSchedules");
        ASSERT_TRUE(px.LoadFromString(strXml));
        CQKVCalendarSchedules loaded;
        Fill(loaded, {1, 77});
        loaded.DoPropExchange(&px);
        check(loaded);
    }

    // Archive
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        source.DoPropExchange(&px);
        ar.Close();
    }
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        CQKVCalendarSchedules loaded;
        loaded.DoPropExchange(&px);
        check(loaded);
    }
}

TEST_F(Schedules, LoadingAnotherVersionLeavesTheListEmpty)
{
    CQKVPropExchangeXMLNode px(TRUE, NULL, L"EventsSchedules");
    ASSERT_TRUE(px.LoadFromString(L"<EventsSchedules CompactMode=\"1\" Version=\"1\"><Schedule ID=\"3\" Name=\"Old\"/></EventsSchedules>"));
    CQKVCalendarSchedules list;
    Fill(list, {5});
    list.DoPropExchange(&px);
    EXPECT_EQ(0, list.GetCount());

    // Without "Version" the current one is assumed; a missing "ID" reads as 0, a missing name as empty.
    CQKVPropExchangeXMLNode px2(TRUE, NULL, L"EventsSchedules");
    ASSERT_TRUE(px2.LoadFromString(L"<EventsSchedules CompactMode=\"1\"><Schedule ID=\"3\" Name=\"New\"/><Schedule/></EventsSchedules>"));
    list.DoPropExchange(&px2);
    EXPECT_STREQ(L"3:New;0:;", Describe(list));
}

TEST_F(Schedules, SaveAndLoadRefuseTheWrongDirection)
{
    CQKVCalendarSchedules list;
    Fill(list, {1});
    list.DoPropExchange(NULL);   // nothing happens

    CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, L"EventsSchedules");
    ASSERT_TRUE(pxLoad.LoadFromString(L"<EventsSchedules/>"));
    list.SaveToPropExchange(&pxLoad);   // a loading exchange is not written to
    EXPECT_EQ(1, list.GetCount());

    CQKVPropExchangeXMLNode pxStore(FALSE, NULL, L"EventsSchedules");
    list.LoadFromPropExchange(&pxStore);   // a storing exchange is not read from
    EXPECT_EQ(1, list.GetCount());
}
} // namespace
