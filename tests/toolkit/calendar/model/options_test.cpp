// Calendar options: initial values, the week-day count, the stored form (archive round trip, older
// versions) and the link with a data provider that carries the options-changed notification.
#include "calendar/model/QKVCalendarOptions.h"

#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Both pointer types release their reference when they go out of scope. Built from a bare new,
// they take over the reference the object was created with, so the tests need no release of their
// own.
typedef CQKVSmartPtrInternalT<CQKVCalendarOptions> COptionsPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarData> CDataPtr;

struct CRecordedNotification
{
    DWORD dwCode;
    WPARAM wParam;
    LPARAM lParam;
};

class COptionsSink : public CQKVNotifySink
{
public:
    // Copies the arguments as plain numbers in order of arrival, so a test can check how many
    // notifications came and what they carried. The fourth argument is not recorded.
    void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam, DWORD) override
    {
        m_arReceived.push_back({dwCode, wParam, lParam});
    }
    std::vector<CRecordedNotification> m_arReceived;
};

// EXPECT rather than ASSERT lets one run report all the fields that differ. An option added to the
// class has to be added here and in ChangeEverything, or the round trip cannot notice its loss.
// The provider link is not compared.
void ExpectSameOptions(const CQKVCalendarOptions& a, const CQKVCalendarOptions& b)
{
    EXPECT_EQ(a.m_nWorkWeekMask, b.m_nWorkWeekMask);
    EXPECT_EQ(a.m_nFirstDayOfTheWeek, b.m_nFirstDayOfTheWeek);
    EXPECT_DOUBLE_EQ((DATE)a.m_dtWorkDayStartTime, (DATE)b.m_dtWorkDayStartTime);
    EXPECT_DOUBLE_EQ((DATE)a.m_dtWorkDayEndTime, (DATE)b.m_dtWorkDayEndTime);
    EXPECT_EQ(a.m_bEnableInPlaceEditEventSubject_ByF2, b.m_bEnableInPlaceEditEventSubject_ByF2);
    EXPECT_EQ(a.m_bEnableInPlaceEditEventSubject_ByMouseClick, b.m_bEnableInPlaceEditEventSubject_ByMouseClick);
    EXPECT_EQ(a.m_bEnableInPlaceEditEventSubject_ByTab, b.m_bEnableInPlaceEditEventSubject_ByTab);
    EXPECT_EQ(a.m_bEnableInPlaceEditEventSubject_AfterEventResize,
              b.m_bEnableInPlaceEditEventSubject_AfterEventResize);
    EXPECT_EQ(a.m_bEnableInPlaceCreateEvent, b.m_bEnableInPlaceCreateEvent);
    EXPECT_EQ(a.m_bUseOutlookFontGlyphs, b.m_bUseOutlookFontGlyphs);
    EXPECT_EQ(a.m_bDayView_AutoResetBusyFlag, b.m_bDayView_AutoResetBusyFlag);
    EXPECT_EQ(a.m_nDayView_ScaleInterval, b.m_nDayView_ScaleInterval);
    EXPECT_STREQ(a.m_strDayView_ScaleLabel, b.m_strDayView_ScaleLabel);
    EXPECT_STREQ(a.m_strDayView_Scale2Label, b.m_strDayView_Scale2Label);
    EXPECT_EQ(a.m_bDayView_Scale2Visible, b.m_bDayView_Scale2Visible);
    // Compares the raw bytes of the structure, including what follows the terminators in its name
    // arrays, so the exchange has to carry the whole structure.
    EXPECT_EQ(0, memcmp(&a.m_tziDayView_Scale2TimeZone, &b.m_tziDayView_Scale2TimeZone, sizeof(TIME_ZONE_INFORMATION)));
    EXPECT_EQ(a.m_nDayView_CurrentTimeMarkVisible, b.m_nDayView_CurrentTimeMarkVisible);
    EXPECT_EQ(a.m_bDayView_TimeScaleShowMinutes, b.m_bDayView_TimeScaleShowMinutes);
    EXPECT_EQ(a.m_bMonthView_CompressWeekendDays, b.m_bMonthView_CompressWeekendDays);
    EXPECT_EQ(a.m_bMonthView_ShowEndDate, b.m_bMonthView_ShowEndDate);
    EXPECT_EQ(a.m_bMonthView_ShowTimeAsClocks, b.m_bMonthView_ShowTimeAsClocks);
    EXPECT_EQ(a.m_bWeekView_ShowEndDate, b.m_bWeekView_ShowEndDate);
    EXPECT_EQ(a.m_bWeekView_ShowTimeAsClocks, b.m_bWeekView_ShowTimeAsClocks);
    EXPECT_EQ(a.m_bTimelineCompactEvents, b.m_bTimelineCompactEvents);
    EXPECT_EQ(a.m_dwAdditionalOptions, b.m_dwAdditionalOptions);
    EXPECT_EQ(a.m_bEnableAddNewTooltip, b.m_bEnableAddNewTooltip);
    EXPECT_STREQ(a.m_strTooltipAddNewText, b.m_strTooltipAddNewText);
    EXPECT_EQ(a.m_bEnablePrevNextEventButtons, b.m_bEnablePrevNextEventButtons);
}

// Every field away from its initial value.
void ChangeEverything(CQKVCalendarOptions& o)
{
    // 0x41 sets bits 0 and 6, while the initial 62 sets bits 1 to 5. The two masks share no bit,
    // so a partly restored mask shows up.
    o.m_nWorkWeekMask = 0x41;
    o.m_nFirstDayOfTheWeek = 1;
    // 30 December 1899 is day zero of an OLE date, which leaves only the time as a fraction of a
    // day: 7:30 is 7.5 / 24 = 0.3125.
    o.m_dtWorkDayStartTime.SetDateTime(1899, 12, 30, 7, 30, 0);
    o.m_dtWorkDayEndTime.SetDateTime(1899, 12, 30, 19, 15, 0);
    o.m_bEnableInPlaceEditEventSubject_ByF2 = FALSE;
    o.m_bEnableInPlaceEditEventSubject_ByMouseClick = FALSE;
    o.m_bEnableInPlaceEditEventSubject_ByTab = FALSE;
    o.m_bEnableInPlaceEditEventSubject_AfterEventResize = FALSE;
    o.m_bEnableInPlaceCreateEvent = FALSE;
    o.m_bUseOutlookFontGlyphs = TRUE;
    o.m_bDayView_AutoResetBusyFlag = FALSE;
    o.m_nDayView_ScaleInterval = 15;
    // Letters outside ASCII check that text survives storage. The first escape ends at the t
    // because t is not a hex digit.
    o.m_strDayView_ScaleLabel = _T("Local \x00e9t\x00e9");
    o.m_strDayView_Scale2Label = _T("UTC");
    o.m_bDayView_Scale2Visible = TRUE;
    // The structure starts out with the machine's own time zone. Clearing it first keeps leftovers
    // of that zone out of the members not set below.
    ZeroMemory(&o.m_tziDayView_Scale2TimeZone, sizeof(o.m_tziDayView_Scale2TimeZone));
    // Windows defines UTC as local time plus bias in minutes, so -330 is a zone 5 hours 30 minutes
    // ahead of UTC.
    o.m_tziDayView_Scale2TimeZone.Bias = -330;
    wcscpy(o.m_tziDayView_Scale2TimeZone.StandardName, L"Test Standard Time");
    o.m_tziDayView_Scale2TimeZone.DaylightBias = -60;
    // Neither the initial 1 nor 0, so a value squeezed into a Boolean on the way would be noticed.
    o.m_nDayView_CurrentTimeMarkVisible = 2;
    o.m_bDayView_TimeScaleShowMinutes = TRUE;
    o.m_bMonthView_CompressWeekendDays = FALSE;
    o.m_bMonthView_ShowEndDate = TRUE;
    o.m_bMonthView_ShowTimeAsClocks = TRUE;
    o.m_bWeekView_ShowEndDate = TRUE;
    o.m_bWeekView_ShowTimeAsClocks = TRUE;
    o.m_bTimelineCompactEvents = FALSE;
    // Needs 17 bits: cut to 16 it would come back as 0x2345 and fail the comparison.
    o.m_dwAdditionalOptions = 0x12345;
    o.m_bEnableAddNewTooltip = FALSE;
    o.m_strTooltipAddNewText = _T("New here");
    o.m_bEnablePrevNextEventButtons = FALSE;
}
} // namespace

TEST(CalendarOptions, InitialValues)
{
    COptionsPtr ptrOptions(new CQKVCalendarOptions());
    CQKVCalendarOptions& o = *ptrOptions;
    EXPECT_EQ(62, o.m_nWorkWeekMask);
    EXPECT_EQ(2, o.m_nFirstDayOfTheWeek);
    EXPECT_EQ(COleDateTime(1899, 12, 30, 8, 0, 0), o.m_dtWorkDayStartTime);
    EXPECT_EQ(COleDateTime(1899, 12, 30, 17, 0, 0), o.m_dtWorkDayEndTime);
    EXPECT_EQ(30, o.m_nDayView_ScaleInterval);
    EXPECT_EQ(1, o.m_nDayView_CurrentTimeMarkVisible);
    EXPECT_EQ(0x1EFu, o.m_dwAdditionalOptions);
    EXPECT_TRUE(o.m_bMonthView_CompressWeekendDays);
    EXPECT_TRUE(o.m_bTimelineCompactEvents);
    EXPECT_FALSE(o.m_bUseOutlookFontGlyphs);
    EXPECT_STREQ(_T("Click to add appointment"), o.m_strTooltipAddNewText);
    EXPECT_TRUE(o.m_strDayView_ScaleLabel.IsEmpty());
    EXPECT_EQ(NULL, o.GetDataProvider());

    // The initial zone is that of the machine running the test, so the expected values are queried
    // here instead of being written as constants.
    TIME_ZONE_INFORMATION tzi = {};
    ::GetTimeZoneInformation(&tzi);
    EXPECT_EQ(tzi.Bias, o.m_tziDayView_Scale2TimeZone.Bias);
    EXPECT_STREQ(tzi.StandardName, o.m_tziDayView_Scale2TimeZone.StandardName);
}

TEST(CalendarOptions, CountWeekDaysInMask)
{
    // Only the low seven bits count as days. 0x80 is bit 7 and gives 0, while 0xFF and -1 have
    // further bits set and still give 7.
    const struct { int nMask; int nDays; } cases[] = {
        {62, 5}, {127, 7}, {0x80, 0}, {0, 0}, {0x41, 2}, {0xFF, 7}, {-1, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.nDays, CountWeekDaysInMask(c.nMask)) << "mask " << c.nMask;
}

TEST(CalendarOptions, ArchiveRoundTripKeepsEveryOption)
{
    COptionsPtr ptrStored(new CQKVCalendarOptions());
    ChangeEverything(*ptrStored);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        ptrStored->DoPropExchange(&px);
        // Closing flushes the archive's buffer into the memory file; this has to happen before the
        // file is rewound and read.
        ar.Close();
    }
    // Writing leaves the position at the end of the data, where a loading archive would find
    // nothing to read.
    file.SeekToBegin();

    COptionsPtr ptrLoaded(new CQKVCalendarOptions());
    {
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        ptrLoaded->DoPropExchange(&px);
    }
    // The target began with initial values, so an option missing from the exchange would differ
    // from the changed one.
    ExpectSameOptions(*ptrStored, *ptrLoaded);

    // And the defaults survive a round trip as defaults.
    COptionsPtr ptrDefaults(new CQKVCalendarOptions());
    CMemFile file2;
    {
        CArchive ar(&file2, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        ptrDefaults->DoPropExchange(&px);
        ar.Close();
    }
    file2.SeekToBegin();
    // Moves the target away from the defaults first; otherwise a load that skipped a field could
    // pass unnoticed.
    ChangeEverything(*ptrLoaded);
    {
        CArchive ar(&file2, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        ptrLoaded->DoPropExchange(&px);
    }
    ExpectSameOptions(*ptrDefaults, *ptrLoaded);
}

class CalendarOptionsXml : public ::testing::Test
{
protected:
    // S_FALSE, returned when COM is already initialised on this thread, also counts as success and
    // needs the matching CoUninitialize too.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL))); }
    void TearDown() override { CoUninitialize(); }

    static void Load(CQKVCalendarOptions& o, LPCTSTR pszXml)
    {
        // The name matches the root element of the XML strings passed in by the test.
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Options"));
        // A failed parse leaves only this helper, before the options are touched; the calling test
        // carries on.
        ASSERT_TRUE(px.LoadFromString(pszXml));
        o.DoPropExchange(&px);
    }
};

TEST_F(CalendarOptionsXml, OlderVersionsLoadWithTheirDefaults)
{
    COptionsPtr ptrOptions(new CQKVCalendarOptions());
    CQKVCalendarOptions& o = *ptrOptions;
    // Starting from changed values makes the outcomes distinguishable. For the tooltip text, "New
    // here" means kept, "Click to add appointment" means default and "ignored" means read from the
    // file.
    ChangeEverything(o);

    // Version 3 knows neither additional options nor the tooltip and button keys: the first becomes
    // 0, the others keep what they were, even when the file carries such keys.
    Load(o, _T("<Options CompactMode=\"1\" Version=\"3\" WorkWeekMask=\"126\" UseOutlookFontGlyphs=\"0\" ")
            _T("DayView_CurrentTimeMarkVisible=\"0\" AdditionalOptions=\"7\" TooltipAddNewText=\"ignored\"/>"));
    EXPECT_EQ(126, o.m_nWorkWeekMask);
    EXPECT_FALSE(o.m_bUseOutlookFontGlyphs);
    EXPECT_EQ(0, o.m_nDayView_CurrentTimeMarkVisible);
    // 0 differs from the previous 0x12345, the file's 7 and the initial 0x1EF, so it can only come
    // from the rule for old versions.
    EXPECT_EQ(0u, o.m_dwAdditionalOptions);
    EXPECT_STREQ(_T("New here"), o.m_strTooltipAddNewText);
    EXPECT_FALSE(o.m_bEnableAddNewTooltip);
    EXPECT_FALSE(o.m_bEnablePrevNextEventButtons);
    EXPECT_FALSE(o.m_bTimelineCompactEvents);
    // Keys missing from the file take their defaults.
    EXPECT_EQ(2, o.m_nFirstDayOfTheWeek);
    EXPECT_EQ(30, o.m_nDayView_ScaleInterval);
    // The work-day times have no default: they keep their values.
    EXPECT_EQ(COleDateTime(1899, 12, 30, 7, 30, 0), o.m_dtWorkDayStartTime);

    // Version 1 predates the glyph flag and the current-time mark.
    ChangeEverything(o);
    Load(o, _T("<Options CompactMode=\"1\" Version=\"1\" UseOutlookFontGlyphs=\"1\" DayView_CurrentTimeMarkVisible=\"0\"/>"));
    // The file says 1 and the object held TRUE, so FALSE shows that the key was passed over and
    // the default applied. The mark below likewise becomes 1, not the file's 0 or the earlier 2.
    EXPECT_FALSE(o.m_bUseOutlookFontGlyphs);
    EXPECT_EQ(1, o.m_nDayView_CurrentTimeMarkVisible);

    // Without a version the file counts as current: missing keys take their defaults.
    ChangeEverything(o);
    Load(o, _T("<Options CompactMode=\"1\" AdditionalOptions=\"9\"/>"));
    // The same key that version 3 ignores is read here.
    EXPECT_EQ(9u, o.m_dwAdditionalOptions);
    EXPECT_STREQ(_T("Click to add appointment"), o.m_strTooltipAddNewText);
    EXPECT_TRUE(o.m_bEnablePrevNextEventButtons);
    EXPECT_TRUE(o.m_bTimelineCompactEvents);
}

TEST(CalendarOptions, ProviderLinkCarriesTheChangeNotification)
{
    CDataPtr ptrFirst(new CQKVCalendarData());
    CDataPtr ptrSecond(new CQKVCalendarData());
    COptionsPtr ptrOptions(new CQKVCalendarOptions());

    COptionsSink sinkFirst, sinkSecond;
    // The sinks listen on the providers' connections, not on the options: a change reaches them
    // only through the provider currently linked.
    sinkFirst.Advise(ptrFirst->GetConnection(), QKV_NC_CALENDAR_OPTIONS_WERE_CHANGED);
    sinkSecond.Advise(ptrSecond->GetConnection(), QKV_NC_CALENDAR_OPTIONS_WERE_CHANGED);

    // Detached options have nobody to tell.
    ptrOptions->OnOptionsChanged();
    EXPECT_TRUE(sinkFirst.m_arReceived.empty());

    ptrOptions->SetDataProvider(ptrFirst);
    // One SetDataProvider call sets both directions of the link.
    EXPECT_EQ(ptrFirst.GetInterface(), ptrOptions->GetDataProvider());
    EXPECT_EQ(ptrOptions.GetInterface(), ptrFirst->GetCalendarOptions());
    ptrOptions->OnOptionsChanged();
    // ASSERT stops the test here if nothing arrived, because the next lines index the first
    // element.
    ASSERT_EQ(1u, sinkFirst.m_arReceived.size());
    EXPECT_EQ((WPARAM)-1, sinkFirst.m_arReceived[0].wParam);
    EXPECT_EQ(0, sinkFirst.m_arReceived[0].lParam);

    // Moving to another provider detaches from the first.
    ptrOptions->SetDataProvider(ptrSecond);
    EXPECT_EQ(NULL, ptrFirst->GetCalendarOptions());
    EXPECT_EQ(ptrOptions.GetInterface(), ptrSecond->GetCalendarOptions());
    ptrOptions->OnOptionsChanged();
    // The first count stays at 1 from the earlier call; the new notification went to the second
    // provider alone.
    EXPECT_EQ(1u, sinkFirst.m_arReceived.size());
    EXPECT_EQ(1u, sinkSecond.m_arReceived.size());

    ptrOptions->SetDataProvider(NULL);
    EXPECT_EQ(NULL, ptrSecond->GetCalendarOptions());
    EXPECT_EQ(NULL, ptrOptions->GetDataProvider());
    ptrOptions->OnOptionsChanged();
    EXPECT_EQ(1u, sinkSecond.m_arReceived.size());

    // Ends the subscriptions while both providers still exist.
    sinkFirst.UnadviseAll();
    sinkSecond.UnadviseAll();
}

TEST(CalendarOptions, ProviderKeepsTheOptionsAliveAndForgetsThemWhenDestroyed)
{
    // Raw pointers are used because this test counts references by hand. Each object starts with
    // one, held by the test.
    CQKVCalendarOptions* pOptions = new CQKVCalendarOptions();
    CQKVCalendarData* pProvider = new CQKVCalendarData();
    pOptions->SetDataProvider(pProvider);

    // The provider's reference keeps the options alive after the owner lets go ...
    pOptions->InternalAddRef();
    // InternalRelease returns the count that remains. The count goes from 2 to 3 and back to 2:
    // the test's own reference and the provider's.
    EXPECT_EQ(2, (int)pOptions->InternalRelease());

    // ... and a destroyed provider leaves no dangling link behind.
    COptionsPtr ptrOptions(pOptions, TRUE);
    // The smart pointer added its own reference because of TRUE, so giving up the creation
    // reference leaves two: the pointer's and the provider's.
    pOptions->InternalRelease();
    // Drops the provider's last reference and destroys it, which works only because the options
    // hold no counted reference to it. The smart pointer then keeps the options alive for the
    // checks below.
    pProvider->InternalRelease();
    EXPECT_EQ(NULL, ptrOptions->GetDataProvider());
    ptrOptions->OnOptionsChanged();
}
