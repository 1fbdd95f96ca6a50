// The MAPI provider over our local store: the connection string and logon, opening and its failures,
// events written as appointments with their properties and read back, the storage operations, times
// under a zone with daylight saving, and changes made by others reaching the mirror and the
// subscribers.
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"
#include "calendar/providers/QKVCalendarMAPI_Recurrence.h"
#include "common/QKVNotifyConnection.h"

#include "../../../platform/mapi/mapi_test_support.h"
#include "test_files.h"
#include "calendar_series.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

using namespace mapitest;

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMAPIDataProvider> CProviderPtr;

// A named property is identified by its set together with its number, so the tests below pass one
// of these two sets with each number.
const GUID kAppointmentSet = {0x00062002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kCommonSet = {0x00062008, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0)
{
    return COleDateTime(y, m, d, h, mi, 0);
}

// Central European time: UTC+1, daylight saving from the last Sunday of March, 02:00, to the last
// Sunday of October, 03:00.
TIME_ZONE_INFORMATION CentralEurope()
{
    // Windows adds the bias to local time to get UTC, hence the negative values: UTC is local time
    // minus 60 minutes in winter, and minus 120 in summer, when DaylightBias is added. With the
    // year left at 0 the dates are yearly rules: wDayOfWeek 0 is Sunday, and wDay 5 means the last
    // one in the month.
    TIME_ZONE_INFORMATION tzi = {};
    tzi.Bias = -60;
    tzi.DaylightBias = -60;
    tzi.StandardDate.wMonth = 10;
    tzi.StandardDate.wDay = 5;
    tzi.StandardDate.wHour = 3;
    tzi.DaylightDate.wMonth = 3;
    tzi.DaylightDate.wDay = 5;
    tzi.DaylightDate.wHour = 2;
    return tzi;
}

// Japan's time: UTC+9 the whole year.
TIME_ZONE_INFORMATION Japan()
{
    // The months of both change dates stay 0, which tells Windows that the zone has no daylight
    // saving.
    TIME_ZONE_INFORMATION tzi = {};
    tzi.Bias = -540;
    return tzi;
}

// A provider whose machine zone is the one the test gives it (the host's until then), and that runs a
// step of the test's own once Open has read the folder.
class CZoneProvider : public CQKVCalendarMAPIDataProvider
{
public:
    // Tests that need a certain zone set this before Open. While it is empty,
    // ReadTimeZoneInformation falls through to the base class.
    std::optional<TIME_ZONE_INFORMATION> m_zone;
    // Runs inside Open, so whatever the function captures by reference must still exist then.
    // Tests clear it after use, because the provider outlives their local variables.
    std::function<void()> m_fnOnFolderRead;

protected:
    void ReadTimeZoneInformation(TIME_ZONE_INFORMATION& tzi) override
    {
        if (m_zone)
            tzi = *m_zone;
        else
            CQKVCalendarMAPIDataProvider::ReadTimeZoneInformation(tzi);
    }
    void OnFolderRead() override
    {
        if (m_fnOnFolderRead)
            m_fnOnFolderRead();
    }
};

// Records the provider's data notifications.
class CSubscriber : public CQKVNotifySink
{
public:
    // Subscribes to the codes from EVENT_ADDED to PATTERN_CHANGED by counting, so it depends on
    // these constants being consecutive. A code placed outside this range would not be heard.
    explicit CSubscriber(CQKVCalendarData* pProvider)
    {
        for (DWORD dwCode = QKV_NC_CALENDAR_EVENT_ADDED; dwCode <= QKV_NC_CALENDAR_PATTERN_CHANGED; dwCode++)
            Advise(pProvider->GetConnection(), dwCode);
    }
    // Unsubscribes while the object is still whole, so that no notification can reach a sink whose
    // list is already gone. The provider may live on after the subscriber.
    ~CSubscriber() override { UnadviseAll(); }
    // Keeps the code and the first parameter, which the tests compare with event ids. The other
    // parameters are dropped.
    void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM, DWORD) override { m_heard.push_back({dwCode, (DWORD)wParam}); }
    // Tells whether the pair was heard at some time since the list was last cleared, whatever its
    // order or number. A test that waits for a new notification has to clear m_heard first.
    bool Heard(DWORD dwCode, DWORD dwID) const
    {
        for (const auto& entry : m_heard)
            if (entry.first == dwCode && entry.second == dwID)
                return true;
        return false;
    }

    std::vector<std::pair<DWORD, DWORD>> m_heard;
};

class MAPIProvider : public ::testing::Test
{
protected:
    // Prepares COM and a provider but leaves Open to the test, which may first want to set a zone,
    // another connection string or the state of the store.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        m_ptrProvider = new CZoneProvider();
        m_ptrProvider->SetConnectionString(_T("Provider=MAPI;"));
    }
    void TearDown() override
    {
        // The provider is closed and its pointer dropped before CoUninitialize, so that it holds
        // nothing of COM afterwards. Tests may already have closed it, as a second Close does
        // nothing.
        m_ptrProvider->Close();
        m_ptrProvider = NULL;
        CoUninitialize();
    }

    // Needs an open provider. After AddEvent the returned event carries its id and the MAPIEntryID
    // property, from which EntryIDOf finds the message. The check is an EXPECT because an ASSERT
    // can't be used in a function that returns a value.
    CQKVCalendarEventPtr Add(LPCTSTR pszSubject, COleDateTime dtStart, COleDateTime dtEnd)
    {
        CQKVCalendarEventPtr ptrEvent = m_ptrProvider->CreateNewEvent();
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        EXPECT_TRUE(m_ptrProvider->AddEvent(ptrEvent));
        return ptrEvent;
    }

    // A master of a daily series from 2024-05-06, 09:00 for an hour, nCount days (0: no end).
    CQKVCalendarEventPtr NewDailyMaster(LPCTSTR pszSubject, int nCount)
    {
        // The master is returned unsaved, so a test can still alter its pattern or add exceptions
        // before AddEvent writes it.
        CQKVCalendarEventPtr ptrMaster = m_ptrProvider->CreateNewEvent();
        ptrMaster->SetSubject(pszSubject);
        EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 5, 6), 9, 60, nCount));
        return ptrMaster;
    }

    // The message of an event, opened through another logon.
    std::string EntryIDOf(CQKVCalendarEvent* pEvent)
    {
        // The provider leaves the message's entry id in the event's custom properties. The bytes
        // go into a std::string with their length, since they may contain zeros. An event without
        // the property gives an empty string. The id is the one the event object was given, so it
        // does not follow a message that is moved.
        COleVariant var;
        CQKVMAPIBinary entryID;
        if (pEvent->GetCustomProperties()->GetProperty(_T("MAPIEntryID"), var))
            entryID.Set(var);
        return std::string((const char*)entryID.GetData(), entryID.GetSize());
    }

    // The tag of a named property a message has, without making one.
    static ULONG NamedTag(LPMAPIPROP pObject, const GUID& guidSet, LONG lID, ULONG ulType)
    {
        // Flags of 0 instead of MAPI_CREATE mean that an unknown name is not registered. It comes
        // back with type PT_ERROR, and the result stays 0. The readers below take tag 0 as absent,
        // so the calls can be nested without a check in between.
        MAPINAMEID name = {const_cast<LPGUID>(&guidSet), MNID_ID, {lID}};
        LPMAPINAMEID pName = &name;
        LPSPropTagArray pTags = NULL;
        ULONG ulTag = 0;
        if (SUCCEEDED(pObject->GetIDsFromNames(1, &pName, 0, &pTags)) && PROP_TYPE(pTags->aulPropTag[0]) != PT_ERROR)
            ulTag = PROP_TAG(ulType, PROP_ID(pTags->aulPropTag[0]));
        MAPIFreeBuffer(pTags);
        return ulTag;
    }

    static LONG Long(LPMAPIPROP pObject, ULONG ulTag)
    {
        LPSPropValue pValue = NULL;
        // The marker also comes back when the stored value has another type than the tag asks for,
        // because HrGetOneProp then fails. Booleans are read through their own 16-bit member of
        // the union, other tags as a 32-bit number.
        LONG n = -12345;   // absent
        if (ulTag && SUCCEEDED(HrGetOneProp(pObject, ulTag, &pValue)))
            n = PROP_TYPE(ulTag) == PT_BOOLEAN ? pValue->Value.b : pValue->Value.l;
        MAPIFreeBuffer(pValue);
        return n;
    }

    static std::wstring Text(LPMAPIPROP pObject, ULONG ulTag)
    {
        LPSPropValue pValue = NULL;
        std::wstring text = L"<absent>";
        // Asks for wide text whatever string type the tag names, so a tag such as PR_SUBJECT_A can
        // be passed and characters outside the code page survive.
        if (ulTag && SUCCEEDED(HrGetOneProp(pObject, CHANGE_PROP_TYPE(ulTag, PT_UNICODE), &pValue)))
            text = pValue->Value.lpszW;
        MAPIFreeBuffer(pValue);
        return text;
    }

    static COleDateTime Time(LPMAPIPROP pObject, ULONG ulTag)
    {
        LPSPropValue pValue = NULL;
        COleDateTime dt;
        // A COleDateTime starts out valid, so the status is set to invalid first to stand for an
        // absent property. A time that is found comes back as stored, in UTC.
        dt.SetStatus(COleDateTime::invalid);
        if (ulTag && SUCCEEDED(HrGetOneProp(pObject, ulTag, &pValue)))
            dt = COleDateTime(pValue->Value.ft);
        MAPIFreeBuffer(pValue);
        return dt;
    }

    bool HasEvent(DWORD dwID) { return !m_ptrProvider->GetEvent(dwID).IsNull(); }

    CQKVCalendarEventPtr FindBySubject(LPCTSTR pszSubject)
    {
        // Returns the first event with the subject, or a null pointer. TRUE adds a reference for
        // the caller, because the list and the references it holds go away on return.
        CQKVCalendarEventsPtr ptrAll = m_ptrProvider->GetAllEvents();
        for (int i = 0; i < ptrAll->GetCount(); i++)
            if (CString(ptrAll->GetAt(i)->GetSubject()) == pszSubject)
                return CQKVCalendarEventPtr(ptrAll->GetAt(i), TRUE);
        return CQKVCalendarEventPtr();
    }

    static std::wstring WideHex(const std::string& bytes)
    {
        // Hex digits are plain ASCII, so widening them one character at a time is enough for the
        // writer's command line.
        std::string hex = Hex(bytes);
        return std::wstring(hex.begin(), hex.end());
    }

    // Declared before the provider, so it is made before it and destroyed after it: the folder
    // with the store files is there for as long as the provider exists.
    CTempStoreDir m_dir;
    CQKVSmartPtrInternalT<CZoneProvider> m_ptrProvider;
};
} // namespace

TEST(MAPIProviderConnection, ParametersAreFoundWhateverTheirCase)
{
    // Blanks around a key are dropped, while those in a value are kept. A quoted value may hold
    // semicolons, and one without its closing quote runs to the end of the text, which makes a
    // lone quote before the semicolon an exception with an empty value. A key that is present with
    // an empty value counts as found; an empty key does not.
    struct Case
    {
        const wchar_t* pszConnection;
        const wchar_t* pszKey;
        BOOL bFound;
        const wchar_t* pszValue;
    } cases[] = {
        {L"Provider=MAPI;mapiProfileName='My Profile';", L"mapiProfileName", TRUE, L"My Profile"},
        {L"Provider=MAPI;mapiProfileName=My Profile;x=1", L"mapiProfileName", TRUE, L"My Profile"},
        {L"PROVIDER=MAPI;MAPIPROFILENAME=MixedCase", L"mapiProfileName", TRUE, L"MixedCase"},
        {L"mapiProfileName =Spaced;", L"mapiProfileName", TRUE, L"Spaced"},
        {L"mapiPassword= keeps its blank;", L"mapiPassword", TRUE, L" keeps its blank"},
        {L"mapiPassword=;", L"mapiPassword", TRUE, L""},
        {L"mapiPassword=", L"mapiPassword", TRUE, L""},
        {L"mapiPassword='';", L"mapiPassword", TRUE, L""},
        {L"key=\"with;semicolon\";next=1", L"key", TRUE, L"with;semicolon"},
        {L"key='unclosed", L"key", TRUE, L"unclosed"},
        {L"Provider=MAPI;", L"mapiProfileName", FALSE, L""},
        {L"", L"mapiProfileName", FALSE, L""},
        {L"a=b", L"", FALSE, L""},
    };
    for (const Case& c : cases)
    {
        // The output starts with other text, so the rows with no match also show that the function
        // empties it.
        CString strValue(_T("stale"));
        EXPECT_EQ(c.bFound, GetConnectionStringParam(c.pszConnection, c.pszKey, strValue)) << c.pszConnection;
        EXPECT_STREQ(c.pszValue, strValue) << c.pszConnection;
    }
    CString strValue;
    EXPECT_FALSE(GetConnectionStringParam(NULL, _T("key"), strValue));
}

TEST(MAPIProviderConnection, LogonValuesComeFromTheConnectionString)
{
    // The flags are read as hexadecimal: 20 gives 0x20. Text that is no number gives 0, while a
    // missing parameter gives MAPI_LOGON_UI. A profile name that is present but empty is passed as
    // an empty string, which differs from the NULL passed when there is none.
    struct Case
    {
        const wchar_t* pszConnection;
        const char* pszProfile;   // NULL: none passed
        const char* pszPassword;
        ULONG ulFlags;
    } cases[] = {
        {L"Provider=MAPI;", NULL, NULL, MAPI_LOGON_UI},
        {L"Provider=MAPI;mapiProfileName=Work;mapiPassword='se;cret';mapiFlags=20", "Work", "se;cret", 0x20},
        {L"Provider=MAPI;mapiFlags=8001", NULL, NULL, 0x8001},
        {L"Provider=MAPI;mapiFlags=none", NULL, NULL, 0},
        {L"Provider=MAPI;mapiProfileName=;", "", NULL, MAPI_LOGON_UI},
    };
    for (const Case& c : cases)
    {
        CProviderPtr ptrProvider(new CQKVCalendarMAPIDataProvider());
        EXPECT_EQ(qkvCalendarDataProviderMAPI, ptrProvider->GetType());
        ptrProvider->SetConnectionString(c.pszConnection);
        // All three start with values that no row expects, so an output that GetLogonParams left
        // untouched would show up.
        LPCSTR pszProfile = "x", pszPassword = "x";
        ULONG ulFlags = 99;
        ptrProvider->GetLogonParams(pszProfile, pszPassword, ulFlags);
        if (c.pszProfile)
        {
            ASSERT_TRUE(pszProfile != NULL) << c.pszConnection;
            EXPECT_STREQ(c.pszProfile, pszProfile);
        }
        else
        {
            EXPECT_TRUE(pszProfile == NULL) << c.pszConnection;
        }
        if (c.pszPassword)
            EXPECT_STREQ(c.pszPassword, pszPassword);
        else
            EXPECT_TRUE(pszPassword == NULL) << c.pszConnection;
        EXPECT_EQ(c.ulFlags, ulFlags) << c.pszConnection;
    }
}

TEST_F(MAPIProvider, TheControlMakesItFromAMAPIConnectionString)
{
    // The factory has to accept the provider name in lower case and keep the connection string
    // exactly as it was given.
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(CreateDataProviderFromConnectionString(_T("provider=mapi;")));
    ASSERT_TRUE(ptrProvider);
    EXPECT_EQ(qkvCalendarDataProviderMAPI, ptrProvider->GetType());
    EXPECT_TRUE(ptrProvider->IsKindOf(RUNTIME_CLASS(CQKVCalendarMAPIDataProvider)));
    EXPECT_STREQ(_T("provider=mapi;"), ptrProvider->GetConnectionString());
    ASSERT_TRUE(ptrProvider->Open());
    CQKVCalendarEventPtr ptrEvent = ptrProvider->CreateNewEvent();
    ptrEvent->SetSubject(_T("from the control"));
    ptrEvent->SetStartTime(DT(2024, 5, 6, 9));
    ptrEvent->SetEndTime(DT(2024, 5, 6, 10));
    EXPECT_TRUE(ptrProvider->AddEvent(ptrEvent));
    ptrProvider->Close();
    // A second logon reads the folder after the provider has closed, which shows that the event
    // reached the store and not just the provider's memory.
    CDefaultStore store;
    EXPECT_EQ(1u, CDefaultStore::EntryIDs(store.Calendar()).size());
}

TEST_F(MAPIProvider, OpensTheDefaultCalendarAndClosesCleanly)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    EXPECT_TRUE(m_ptrProvider->IsOpen());
    // Opened again while open: nothing is read a second time.
    Add(_T("once"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    // Open and Create on an open provider succeed and do nothing. Were the folder read again on
    // top of the mirror, the one event could appear twice.
    EXPECT_TRUE(m_ptrProvider->Open());
    EXPECT_TRUE(m_ptrProvider->Create());
    EXPECT_EQ(1, m_ptrProvider->GetAllEvents()->GetCount());
    EXPECT_TRUE(m_ptrProvider->Save());
    m_ptrProvider->Close();
    EXPECT_FALSE(m_ptrProvider->IsOpen());
    // After Close the provider can be used again, and Create opens it just as Open does.
    m_ptrProvider->Close();   // a second close does nothing
    EXPECT_TRUE(m_ptrProvider->Create());
    EXPECT_TRUE(m_ptrProvider->IsOpen());
}

TEST_F(MAPIProvider, OpenFailsWithoutLibraryProfileStoreOrCalendar)
{
    {
        // The library name is put back before Open is called, and Open still fails. The provider
        // therefore takes the name when it is constructed, and the reset keeps the other providers
        // of the process unaffected.
        CQKVCalendarMAPIWrapper::SetLibraryName("dunmarrow-no-such-mapi.dll");
        CProviderPtr ptrProvider(new CQKVCalendarMAPIDataProvider());
        CQKVCalendarMAPIWrapper::SetLibraryName(NULL);
        ptrProvider->SetConnectionString(_T("Provider=MAPI;"));
        EXPECT_FALSE(ptrProvider->Open());
        EXPECT_FALSE(ptrProvider->IsOpen());
        // On a provider that has not been opened, CreateNewEvent still gives an event, but
        // AddEvent refuses it.
        EXPECT_FALSE(ptrProvider->AddEvent(ptrProvider->CreateNewEvent()));
    }

    m_ptrProvider->SetConnectionString(_T("Provider=MAPI;mapiProfileName=Nobody;"));
    EXPECT_FALSE(m_ptrProvider->Open());
    m_ptrProvider->SetConnectionString(_T("Provider=MAPI;"));

    // A profile whose store is not its default one.
    std::wstring strProfiles = m_dir.GetPath() + L"\\profiles.db";
    sqlite3* pDb = NULL;
    ASSERT_EQ(SQLITE_OK, sqlite3_open16(strProfiles.c_str(), &pDb));
    // The profile file may be in use through another connection. With this setting SQLite waits up
    // to five seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(pDb, 5000);
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(pDb, "UPDATE msgstore SET isdefault = 0", NULL, NULL, NULL));
    EXPECT_FALSE(m_ptrProvider->Open());
    // The flag is restored before the next part, otherwise Open would fail below for this reason
    // and not for the missing calendar.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(pDb, "UPDATE msgstore SET isdefault = 1", NULL, NULL, NULL));
    sqlite3_close(pDb);

    // An Inbox that names no calendar.
    {
        CDefaultStore store;
        ASSERT_TRUE(store.IsOpen());
        // The default calendar is found through an entry id stored on the Inbox. With that
        // property deleted the folder still exists, but Open has no way to reach it.
        SizedSPropTagArray(1, tags) = {1, {PR_IPM_APPOINTMENT_ENTRYID}};
        ASSERT_EQ(S_OK, store.Inbox()->DeleteProps((LPSPropTagArray)&tags, NULL));
    }
    EXPECT_FALSE(m_ptrProvider->Open());
    EXPECT_FALSE(m_ptrProvider->IsOpen());
    // After a failed Open there is no folder to read, so a reload reports failure too.
    EXPECT_FALSE(m_ptrProvider->ReloadAllEvents());
}

TEST_F(MAPIProvider, AStoreOfAnotherMakeIsRefusedAndLeftAsItWas)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    Add(_T("kept"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    m_ptrProvider->Close();
    // The change log's first column renamed: opening used to write the provider's listener into the
    // store and then fail to read the log.
    const std::wstring strStore = StoreFileIn(m_dir.GetPath());
    sqlite3* pDb = NULL;
    ASSERT_EQ(SQLITE_OK, sqlite3_open16(strStore.c_str(), &pDb));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(pDb, "ALTER TABLE changelog RENAME COLUMN seq TO sxq", NULL, NULL, NULL));
    sqlite3_close(pDb);
    // The bytes are taken after the rename and after both the provider and SQLite have closed the
    // file, so a later difference can come only from the provider. Open therefore has to check the
    // layout before it writes anything.
    const std::string bytes = dm_test::ReadFileBytes(strStore.c_str());
    EXPECT_FALSE(m_ptrProvider->Open());
    EXPECT_FALSE(m_ptrProvider->IsOpen());
    m_ptrProvider->Close();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole database files.
    EXPECT_TRUE(dm_test::ReadFileBytes(strStore.c_str()) == bytes);
}

// Named-property ids are the store file's own: the provider used to keep those of the first store it
// opened, and wrote the next store's appointments under ids that were unnamed there (or named otherwise).
TEST_F(MAPIProvider, NamedPropertyIdsAreLearnedAgainAtEachOpening)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    Add(_T("first"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    m_ptrProvider->Close();

    // Another store, whose first named id went to a property of another set.
    CTempStoreDir other;
    {
        // With the second directory in place, a logon reaches a new, empty store. A foreign
        // property is registered there first, so that it takes the first id.
        CDefaultStore store;
        ASSERT_TRUE(store.IsOpen());
        const GUID kOtherSet = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
        MAPINAMEID name = {const_cast<LPGUID>(&kOtherSet), MNID_ID, {1}};
        LPMAPINAMEID pName = &name;
        LPSPropTagArray pTags = NULL;
        ASSERT_EQ(S_OK, store.Store()->GetIDsFromNames(1, &pName, MAPI_CREATE, &pTags));
        // Named properties get ids from 0x8000 upwards. This one now belongs to the other set, so
        // a tag remembered from the first store would write to the wrong property here.
        EXPECT_EQ(0x8000u, PROP_ID(pTags->aulPropTag[0]));
        MAPIFreeBuffer(pTags);
    }
    // The same provider object is opened on the other store. It has to ask for its ids again, and
    // NamedTag below looks them up by name to see whether the times went to the right properties.
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrEvent = Add(_T("second"), DT(2024, 6, 3, 14), DT(2024, 6, 3, 15, 30));
    m_ptrProvider->Close();

    CDefaultStore store;
    ASSERT_TRUE(store.IsOpen());
    LPMESSAGE pMessage = store.Open(EntryIDOf(ptrEvent));
    ASSERT_TRUE(pMessage != NULL);
    EXPECT_EQ(DT(2024, 6, 3, 14), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820D, PT_SYSTIME)));
    EXPECT_EQ(DT(2024, 6, 3, 15, 30), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820E, PT_SYSTIME)));
    pMessage->Release();
}

// Writes an event with its fields set, reads the message through a separate logon, then reopens
// the provider and compares what it reads. At the end some fields are switched off, to see which
// properties are reset and which are removed.
TEST_F(MAPIProvider, AnEventBecomesAnAppointmentWithAllItsProperties)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrEvent = m_ptrProvider->CreateNewEvent();
    ptrEvent->SetSubject(_T("Review \u65e5\u672c"));
    ptrEvent->SetBody(_T("Agenda"));
    ptrEvent->SetLocation(_T("Room \u00e9"));
    ptrEvent->SetStartTime(DT(2024, 5, 6, 9, 30));
    ptrEvent->SetEndTime(DT(2024, 5, 6, 11));
    ptrEvent->SetReminder(TRUE);
    ptrEvent->SetReminderMinutesBeforeStart(10);
    ptrEvent->SetBusyStatus(2);
    ptrEvent->SetImportance(2);
    ptrEvent->SetLabelID(3);
    ptrEvent->SetMeeting(TRUE);
    ptrEvent->SetPrivate(TRUE);
    ptrEvent->GetCustomProperties()->SetProperty(_T("Note"), COleVariant(_T("kept")));
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrEvent));

    // The entry id is there as soon as AddEvent returns, because the message is saved first. The
    // logon below can open it while the provider stays open.
    std::string entryID = EntryIDOf(ptrEvent);
    ASSERT_EQ(24u, entryID.size());
    CDefaultStore store;
    LPMESSAGE pMessage = store.Open(entryID);
    ASSERT_TRUE(pMessage != NULL);
    EXPECT_EQ(L"IPM.Appointment", Text(pMessage, PR_MESSAGE_CLASS_A));
    EXPECT_EQ(0x400, Long(pMessage, PR_ICON_INDEX));
    // With no versions named in the provider's own custom properties, new messages get these two
    // defaults, one as a number and the other as text.
    EXPECT_EQ(115608, Long(pMessage, NamedTag(pMessage, kCommonSet, 0x8552, PT_LONG)));
    EXPECT_EQ(L"11", Text(pMessage, NamedTag(pMessage, kCommonSet, 0x8554, PT_UNICODE)));
    EXPECT_EQ(L"Review \u65e5\u672c", Text(pMessage, PR_SUBJECT_A));   // nothing typed is lost
    EXPECT_EQ(L"Agenda", Text(pMessage, PR_BODY_A));
    EXPECT_EQ(L"Room \u00e9", Text(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8208, PT_UNICODE)));
    // Tests run in UTC: local and UTC times agree.
    EXPECT_EQ(DT(2024, 5, 6, 9, 30), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820D, PT_SYSTIME)));
    EXPECT_EQ(DT(2024, 5, 6, 11), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820E, PT_SYSTIME)));
    // The value at 0x8502 is the event's start, 09:30, and not the moment of the reminder. The ten
    // minutes are kept apart, at 0x8501.
    EXPECT_EQ(DT(2024, 5, 6, 9, 30), Time(pMessage, NamedTag(pMessage, kCommonSet, 0x8502, PT_SYSTIME)));
    EXPECT_EQ(1, Long(pMessage, NamedTag(pMessage, kCommonSet, 0x8503, PT_BOOLEAN)));
    EXPECT_EQ(10, Long(pMessage, NamedTag(pMessage, kCommonSet, 0x8501, PT_LONG)));
    EXPECT_EQ(2, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8205, PT_LONG)));
    EXPECT_EQ(2, Long(pMessage, PR_IMPORTANCE));
    EXPECT_EQ(3, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8214, PT_LONG)));
    EXPECT_EQ(1, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8217, PT_LONG)));
    // A private event is written in two places, this flag and PR_SENSITIVITY, and both have to
    // agree.
    EXPECT_EQ(1, Long(pMessage, NamedTag(pMessage, kCommonSet, 0x8506, PT_BOOLEAN)));
    EXPECT_EQ(2, Long(pMessage, PR_SENSITIVITY));
    // An event that does not recur still has this flag, stored as 0, but no recurrence data at
    // 0x8216. The marker value on the next line says that the property is absent.
    EXPECT_EQ(0, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8223, PT_BOOLEAN)));
    EXPECT_EQ(-12345, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8216, PT_BINARY)));
    // The message's own ids stay out of the stored custom properties, and in the event's.
    std::wstring xml = Text(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8581, PT_UNICODE));
    EXPECT_NE(std::wstring::npos, xml.find(L"kept"));
    EXPECT_EQ(std::wstring::npos, xml.find(L"mapientryid"));
    EXPECT_EQ(std::wstring::npos, xml.find(L"mapisearchkey"));
    COleVariant var;
    EXPECT_TRUE(ptrEvent->GetCustomProperties()->GetProperty(_T("MAPISearchKey"), var));
    EXPECT_EQ(VT_ARRAY | VT_UI1, var.vt);
    // The search key in the event must match the message's own byte for byte. The lambda is called
    // on the spot to turn the variant's byte array into a string that can be compared.
    EXPECT_EQ(CDefaultStore::GetBinary(pMessage, PR_SEARCH_KEY), [&] {
        CQKVMAPIBinary key;
        key.Set(var);
        return std::string((const char*)key.GetData(), key.GetSize());
    }());
    pMessage->Release();

    // Read back from the store, every field returns; a public event is not sensitive.
    m_ptrProvider->Close();
    ASSERT_TRUE(m_ptrProvider->Open());
    // The id taken before closing still leads to the event after the folder is read again, so the
    // provider must recognise the message and give it the same id.
    CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrEvent->GetEventID());
    ASSERT_FALSE(ptrRead.IsNull());
    EXPECT_STREQ(_T("Review \u65e5\u672c"), ptrRead->GetSubject());
    EXPECT_STREQ(_T("Agenda"), ptrRead->GetBody());
    EXPECT_STREQ(_T("Room \u00e9"), ptrRead->GetLocation());
    EXPECT_EQ(DT(2024, 5, 6, 9, 30), ptrRead->GetStartTime());
    EXPECT_EQ(DT(2024, 5, 6, 11), ptrRead->GetEndTime());
    EXPECT_TRUE(ptrRead->IsReminder());
    EXPECT_EQ(10, ptrRead->GetReminderMinutesBeforeStart());
    EXPECT_EQ(2, ptrRead->GetBusyStatus());
    EXPECT_EQ(2, ptrRead->GetImportance());
    EXPECT_EQ(3, ptrRead->GetLabelID());
    EXPECT_TRUE(ptrRead->IsMeeting());
    EXPECT_TRUE(ptrRead->IsPrivate());
    EXPECT_TRUE(CQKVCalendarUtils::IsEqualDateTime(ptrEvent->GetCreationTime(), ptrRead->GetCreationTime(), TRUE));
    EXPECT_TRUE(ptrRead->GetCustomProperties()->GetProperty(_T("Note"), var));
    EXPECT_STREQ(L"kept", var.bstrVal);
    EXPECT_EQ(entryID, EntryIDOf(ptrRead));

    ptrRead->SetPrivate(FALSE);
    ptrRead->SetReminder(FALSE);
    ptrRead->GetCustomProperties()->RemoveProperty(_T("Note"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrRead));
    pMessage = store.Open(entryID);
    EXPECT_EQ(0, Long(pMessage, PR_SENSITIVITY));
    // Switching the reminder off removes the time property altogether. In the same way the stored
    // text for the custom properties goes away once no property is left, instead of staying as an
    // empty record.
    EXPECT_EQ(COleDateTime::invalid, Time(pMessage, NamedTag(pMessage, kCommonSet, 0x8502, PT_SYSTIME)).GetStatus());
    EXPECT_EQ(L"<absent>", Text(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8581, PT_UNICODE)));
    pMessage->Release();
}

TEST_F(MAPIProvider, PropertiesAreReadByTheSizeOfTheirValues)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CDefaultStore store;
    LPMESSAGE pMessage = NULL;
    ASSERT_EQ(S_OK, store.Calendar()->CreateMessage(NULL, 0, &pMessage));
    // Three bytes, fewer than a number needs: GetPropLong reads them lowest first and fills up
    // with zero, which gives 0x830201. The high bit in the last byte shows that no sign is spread
    // into the fourth.
    const BYTE abThree[] = {0x01, 0x02, 0x83};
    GUID guid = kCommonSet;
    SPropValue props[7] = {};
    props[0].ulPropTag = PROP_TAG(PT_I2, 0x6701);
    props[0].Value.i = -2;
    props[1].ulPropTag = PROP_TAG(PT_I8, 0x6702);
    props[1].Value.li.QuadPart = 0x1122334455667788LL;
    props[2].ulPropTag = PROP_TAG(PT_BINARY, 0x6703);
    props[2].Value.bin.cb = sizeof(abThree);
    props[2].Value.bin.lpb = const_cast<LPBYTE>(abThree);
    props[3].ulPropTag = PROP_TAG(PT_CLSID, 0x6704);
    props[3].Value.lpguid = &guid;
    props[4].ulPropTag = PROP_TAG(PT_STRING8, 0x6705);
    props[4].Value.lpszA = const_cast<LPSTR>("8-bit");
    props[5].ulPropTag = PR_CREATION_TIME;
    // The third member of a SYSTEMTIME is the day of the week. This is Monday, 6 May 2024, 09:30.
    SYSTEMTIME st = {2024, 5, 1, 6, 9, 30, 0, 0};
    SystemTimeToFileTime(&st, &props[5].Value.ft);
    props[6].ulPropTag = PR_BODY_W;
    std::wstring body(20000, L'\u00e9');   // 40,000 bytes: too large for one value
    props[6].Value.lpszW = const_cast<LPWSTR>(body.c_str());
    ASSERT_EQ(S_OK, pMessage->SetProps(7, props, NULL));

    CQKVCalendarMAPIDataProvider* p = m_ptrProvider;
    // The stored -2 is the two bytes FE FF. They are widened without a sign, so the result is
    // 65534.
    EXPECT_EQ(0xFFFE, p->GetPropLong(pMessage, props[0].ulPropTag));            // two bytes, unsigned
    EXPECT_EQ(0x55667788, p->GetPropLong(pMessage, props[1].ulPropTag));        // the first four of eight
    EXPECT_EQ(0x830201, p->GetPropLong(pMessage, props[2].ulPropTag));          // three bytes
    // The size of the value decides. Up to four bytes are used whole and eight give their first
    // four, while the sixteen of a GUID give 0, the same as an absent property.
    EXPECT_EQ(0, p->GetPropLong(pMessage, props[3].ulPropTag));                 // sixteen: no number
    EXPECT_EQ(0, p->GetPropLong(pMessage, PROP_TAG(PT_LONG, 0x6799)));          // absent
    EXPECT_STREQ(_T("8-bit"), p->GetPropString(pMessage, props[4].ulPropTag));  // read as wide text
    EXPECT_TRUE(p->GetPropString(pMessage, props[0].ulPropTag).IsEmpty());
    SYSTEMTIME stRead = p->GetPropTime(pMessage, PR_CREATION_TIME);
    EXPECT_EQ(2024, stRead.wYear);
    EXPECT_EQ(30, stRead.wMinute);
    EXPECT_EQ(0, p->GetPropTime(pMessage, props[1].ulPropTag).wYear);   // not a time
    // A value too large for one read comes whole through a stream.
    CByteArray arBody;
    // The 20,000 wide characters take 40,000 bytes. A plain read of a value this large fails for
    // lack of memory, so GetPropBytes must go on to a stream, and GetPropString has to do the same
    // with the text tag below.
    ASSERT_EQ(S_OK, p->GetPropBytes(pMessage, PR_BODY_W, arBody));
    EXPECT_EQ(40000, (int)arBody.GetSize());
    EXPECT_EQ(CString(body.c_str()), p->GetPropString(pMessage, PR_BODY_A));

    EXPECT_FALSE(p->SetPropLong(pMessage, PROP_TAG(PT_DOUBLE, 0x6706), 1));
    // Month 13 and day 40 cannot be turned into a FILETIME, so SetPropTime returns FALSE.
    // SetPropLong likewise refuses a tag of type double.
    SYSTEMTIME stBad = {2024, 13, 0, 40, 0, 0, 0, 0};
    EXPECT_FALSE(p->SetPropTime(pMessage, PR_LAST_MODIFICATION_TIME, stBad));
    // An empty list of tags is an invalid argument. Deleting a single property works, and reading
    // it afterwards gives 0, as for one that was never there.
    EXPECT_EQ(E_INVALIDARG, p->DeleteProps(pMessage, CDWordArray()));
    EXPECT_EQ(S_OK, p->DeleteProp(pMessage, props[0].ulPropTag));
    EXPECT_EQ(0, p->GetPropLong(pMessage, props[0].ulPropTag));
    pMessage->Release();
}

TEST_F(MAPIProvider, ProviderPropertiesNameTheClassAndVersionsOfNewMessagesOnly)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarCustomProperties* pProperties = m_ptrProvider->GetCustomProperties();
    // These are set on the provider, not on an event, and apply to messages it writes. The types
    // need not match the property: the text 120000 is stored as a number and the number 12 as
    // text.
    pProperties->SetProperty(_T("AppointmentMessageClass"), COleVariant(_T("IPM.Appointment.Team")));
    pProperties->SetProperty(_T("OutlookInternalVersion"), COleVariant(_T("120000")));
    pProperties->SetProperty(_T("OutlookVersion"), COleVariant(12L));
    CQKVCalendarEventPtr ptrEvent = Add(_T("a"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));

    CDefaultStore store;
    LPMESSAGE pMessage = store.Open(EntryIDOf(ptrEvent));
    EXPECT_EQ(L"IPM.Appointment.Team", Text(pMessage, PR_MESSAGE_CLASS_A));
    EXPECT_EQ(120000, Long(pMessage, NamedTag(pMessage, kCommonSet, 0x8552, PT_LONG)));
    EXPECT_EQ(L"12", Text(pMessage, NamedTag(pMessage, kCommonSet, 0x8554, PT_UNICODE)));
    pMessage->Release();

    // A message that has versions keeps them.
    pProperties->RemoveAll();
    // With the provider's properties gone, saving the same message again puts the default class
    // back but leaves the two version values alone, since the message already has them.
    ptrEvent->SetSubject(_T("b"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEvent));
    pMessage = store.Open(EntryIDOf(ptrEvent));
    EXPECT_EQ(L"IPM.Appointment", Text(pMessage, PR_MESSAGE_CLASS_A));
    EXPECT_EQ(120000, Long(pMessage, NamedTag(pMessage, kCommonSet, 0x8552, PT_LONG)));
    EXPECT_EQ(L"12", Text(pMessage, NamedTag(pMessage, kCommonSet, 0x8554, PT_UNICODE)));
    pMessage->Release();
}

TEST_F(MAPIProvider, ASeriesKeepsItsRecurrenceAndLosesItWhenItEnds)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    // Ten days from 6 to 15 May, 09:00 to 10:00. The occurrence of 7 May is then moved to 1 May,
    // before the series starts, so that the master's range and its first occurrence differ.
    CQKVCalendarEventPtr ptrMaster = NewDailyMaster(_T("Standup"), 10);
    // An exception moved before the series begins widens the master's range.
    CQKVCalendarEventPtr ptrException = ptrMaster->CloneForOccurrence(DT(2024, 5, 7, 9), DT(2024, 5, 7, 10));
    ptrException->MakeAsRException();
    ptrException->SetStartTime(DT(2024, 5, 1, 14));
    ptrException->SetEndTime(DT(2024, 5, 1, 15));
    ptrException->SetSubject(_T("Moved"));
    // SetException stores the exception in the pattern and adjusts the master, whose start becomes
    // 1 May, 14:00. The next check pins this down, as the later ones on the message depend on the
    // difference.
    ptrMaster->GetRecurrencePattern()->SetException(ptrException, ptrMaster);
    ASSERT_EQ(DT(2024, 5, 1, 14), ptrMaster->GetStartTime());
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));

    CDefaultStore store;
    std::string entryID = EntryIDOf(ptrMaster);
    LPMESSAGE pMessage = store.Open(entryID);
    ASSERT_TRUE(pMessage != NULL);
    EXPECT_EQ(0x401, Long(pMessage, PR_ICON_INDEX));
    EXPECT_EQ(1, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8223, PT_BOOLEAN)));
    // The appointment carries its first occurrence, not the start of the widened range.
    EXPECT_EQ(DT(2024, 5, 6, 9), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820D, PT_SYSTIME)));
    EXPECT_EQ(DT(2024, 5, 6, 10), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820E, PT_SYSTIME)));
    EXPECT_EQ(DT(2024, 5, 6, 9), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8235, PT_SYSTIME)));
    EXPECT_EQ(48u, CDefaultStore::GetBinary(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8233, PT_BINARY)).size());
    std::string blob = CDefaultStore::GetBinary(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8216, PT_BINARY));
    // The expected bytes are built from the same pattern through the public conversion steps. This
    // checks that the provider stores exactly what they yield; it does not check the format
    // itself.
    CQKVCalendarMAPI_Recurrence::CQKVRcData rcData;
    CByteArray arExpected;
    ASSERT_TRUE(CQKVCalendarMAPI_Recurrence::PatternToRcData(rcData, ptrMaster->GetRecurrencePattern(), ptrMaster));
    ASSERT_TRUE(CQKVCalendarMAPI_Recurrence::WriteRecurrenceBlob(rcData, arExpected));
    EXPECT_EQ(std::string((const char*)arExpected.GetData(), (size_t)arExpected.GetSize()), blob);
    pMessage->Release();
    EXPECT_EQ(1u, CDefaultStore::EntryIDs(store.Calendar()).size());   // the exception has no message

    m_ptrProvider->Close();
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrMaster->GetEventID());
    ASSERT_FALSE(ptrRead.IsNull());
    ASSERT_EQ(qkvCalendarRecurrenceMaster, ptrRead->GetRecurrenceState());
    EXPECT_EQ(10, ptrRead->GetRecurrencePattern()->GetEndAfterOccurrences());
    // The moved exception appears on 1 May and its original day, 7 May, is empty, while 8 May has
    // its ordinary occurrence. All three answers come from what was read back from the single
    // message.
    CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 1));
    ASSERT_EQ(1, ptrDay->GetCount());
    EXPECT_STREQ(_T("Moved"), ptrDay->GetAt(0)->GetSubject());
    EXPECT_EQ(0, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 7))->GetCount());
    EXPECT_EQ(1, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 8))->GetCount());

    // No longer recurring: the recurrence, zone and clip properties go.
    ASSERT_TRUE(ptrRead->RemoveRecurrence());
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrRead));
    pMessage = store.Open(entryID);
    EXPECT_EQ(0x400, Long(pMessage, PR_ICON_INDEX));
    EXPECT_EQ(0, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8223, PT_BOOLEAN)));
    for (LONG lID : {0x8216, 0x8233})
        EXPECT_TRUE(CDefaultStore::GetBinary(pMessage, NamedTag(pMessage, kAppointmentSet, lID, PT_BINARY)).empty()) << lID;
    for (LONG lID : {0x8235, 0x8236})
        EXPECT_EQ(COleDateTime::invalid, Time(pMessage, NamedTag(pMessage, kAppointmentSet, lID, PT_SYSTIME)).GetStatus()) << lID;
    pMessage->Release();
}

TEST_F(MAPIProvider, IdsHoldAcrossCloseAndOpenAndReadsComeFromTheMirror)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrA = Add(_T("a"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    CQKVCalendarEventPtr ptrB = Add(_T("b"), DT(2024, 5, 7, 9), DT(2024, 5, 7, 10));
    EXPECT_NE(ptrA->GetEventID(), ptrB->GetEventID());
    // Ids given at run time lie above 0x80000000. They are held by the provider object, which is
    // why the same object is closed and reopened here.
    EXPECT_GT(ptrA->GetEventID(), 0x80000000u);   // temporary ids

    m_ptrProvider->Close();
    ASSERT_TRUE(m_ptrProvider->Open());
    EXPECT_STREQ(_T("a"), m_ptrProvider->GetEvent(ptrA->GetEventID())->GetSubject());
    EXPECT_STREQ(_T("b"), m_ptrProvider->GetEvent(ptrB->GetEventID())->GetSubject());
    EXPECT_EQ(2, m_ptrProvider->GetAllEvents()->GetCount());

    // Deleted behind the provider's back, and its notice not yet taken: still served by the mirror.
    CDefaultStore store;
    std::string entryID = EntryIDOf(ptrA);
    // SBinary holds only a pointer, here into entryID, so the string must stay alive and unchanged
    // until DeleteMessages returns. The same pattern recurs in the tests below.
    SBinary bin = {(ULONG)entryID.size(), (LPBYTE)entryID.data()};
    ENTRYLIST list = {1, &bin};
    ASSERT_EQ(S_OK, store.Calendar()->DeleteMessages(&list, 0, NULL, 0));
    EXPECT_TRUE(HasEvent(ptrA->GetEventID()));
    EXPECT_EQ(1, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 6))->GetCount());
    // A reload reads the folder again.
    EXPECT_TRUE(m_ptrProvider->ReloadAllEvents());
    EXPECT_FALSE(HasEvent(ptrA->GetEventID()));
    EXPECT_TRUE(HasEvent(ptrB->GetEventID()));
}

TEST_F(MAPIProvider, WritesGoToTheStoreFirstAndFailWhenItRefuses)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CDefaultStore store;
    CQKVCalendarEventPtr ptrEvent = Add(_T("first"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    std::string entryID = EntryIDOf(ptrEvent);

    ptrEvent->SetSubject(_T("second"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEvent));
    LPMESSAGE pMessage = store.Open(entryID);
    EXPECT_EQ(L"second", Text(pMessage, PR_SUBJECT_A));
    pMessage->Release();

    // A message gone from the store cannot be changed: the mirror keeps what the store has no more.
    SBinary bin = {(ULONG)entryID.size(), (LPBYTE)entryID.data()};
    ENTRYLIST list = {1, &bin};
    ASSERT_EQ(S_OK, store.Calendar()->DeleteMessages(&list, 0, NULL, 0));
    ptrEvent->SetSubject(_T("third"));
    // Opening the message fails, so the mirror is not touched. It still says second although
    // ptrEvent now says third: the mirror's event is separate from the one the test edits.
    EXPECT_FALSE(m_ptrProvider->ChangeEvent(ptrEvent));
    EXPECT_STREQ(_T("second"), m_ptrProvider->GetEvent(ptrEvent->GetEventID())->GetSubject());
    EXPECT_FALSE(m_ptrProvider->DeleteEvent(ptrEvent));
    EXPECT_TRUE(HasEvent(ptrEvent->GetEventID()));

    // An event the store never had.
    CQKVCalendarEventPtr ptrStranger = m_ptrProvider->CreateNewEvent(77);
    EXPECT_FALSE(m_ptrProvider->DoUpdateEvent(ptrStranger));
    EXPECT_FALSE(m_ptrProvider->DoDeleteEvent(ptrStranger));

    // A record that cannot be written leaves no message behind.
    CQKVCalendarEventPtr ptrMaster = NewDailyMaster(_T("broken"), 3);
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    // With an invalid start time the recurrence cannot be written. AddEvent must then leave the
    // folder as it was, which is empty here, as the one message was deleted above.
    ptrMaster->GetRecurrencePattern()->SetStartTime(dtInvalid);
    EXPECT_FALSE(m_ptrProvider->AddEvent(ptrMaster));
    EXPECT_TRUE(CDefaultStore::EntryIDs(store.Calendar()).empty());

    // Saved, but refused by the mirror: the message is taken out again.
    m_ptrProvider->GetMirror()->Close();
    CQKVCalendarEventPtr ptrLost = m_ptrProvider->CreateNewEvent();
    ptrLost->SetSubject(_T("lost"));
    EXPECT_FALSE(m_ptrProvider->AddEvent(ptrLost));
    EXPECT_TRUE(CDefaultStore::EntryIDs(store.Calendar()).empty());

    m_ptrProvider->Close();
    DWORD dwNewID = 0;
    EXPECT_FALSE(m_ptrProvider->DoCreateEvent(ptrLost, dwNewID));
}

TEST_F(MAPIProvider, OccurrencesAndExceptionsLiveInTheirMastersMessage)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrMaster = NewDailyMaster(_T("Daily"), 5);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    CDefaultStore store;
    ASSERT_EQ(1u, CDefaultStore::EntryIDs(store.Calendar()).size());

    CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 8));
    ASSERT_EQ(1, ptrDay->GetCount());
    // TRUE adds a reference, so the occurrence stays valid on its own, apart from the list it was
    // taken from.
    CQKVCalendarEventPtr ptrOccurrence(ptrDay->GetAt(0), TRUE);
    ASSERT_EQ(qkvCalendarRecurrenceOccurrence, ptrOccurrence->GetRecurrenceState());
    // Turns the generated occurrence into an exception before it is edited. ChangeEvent then
    // writes it into the master's recurrence data, and the deletion below leaves 9 May out of the
    // series, both without a message of their own.
    ptrOccurrence->MakeAsRException();
    ptrOccurrence->SetSubject(_T("Changed once"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrOccurrence));
    ASSERT_TRUE(m_ptrProvider->DeleteEvent(m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 9))->GetAt(0)));
    EXPECT_EQ(1u, CDefaultStore::EntryIDs(store.Calendar()).size());

    // The master's message carries both, as the next reading shows.
    DWORD dwFreeID = m_ptrProvider->GetNextFreeEventID(ptrMaster->GetEventID());
    EXPECT_NE(ptrMaster->GetEventID(), dwFreeID);
    m_ptrProvider->Close();
    ASSERT_TRUE(m_ptrProvider->Open());
    EXPECT_STREQ(_T("Changed once"), m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 8))->GetAt(0)->GetSubject());
    EXPECT_EQ(0, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 9))->GetCount());
    EXPECT_EQ(1, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 10))->GetCount());
}

TEST(MAPIProviderTimes, LocalTimesTakeTheOffsetTheZoneHasAtThem)
{
    // Converts by the offset in force at the given local time. In March 2024 the clock goes from
    // 02:00 to 03:00 on the 31st, in October from 03:00 back to 02:00 on the 27th. So 01:30 on 31
    // March is 00:30 UTC, but 03:30 is 01:30 UTC, two hours less.
    const TIME_ZONE_INFORMATION tzi = CentralEurope();
    struct Case
    {
        const char* what;
        COleDateTime dtLocal, dtUtc;
    } cases[] = {
        {"winter", DT(2024, 1, 15, 12), DT(2024, 1, 15, 11)},
        {"summer", DT(2024, 7, 1, 12), DT(2024, 7, 1, 10)},
        // An hour before the change: read as UTC, 01:30 would already be summer time.
        {"just before the spring change", DT(2024, 3, 31, 1, 30), DT(2024, 3, 31, 0, 30)},
        {"just after the spring change", DT(2024, 3, 31, 3, 30), DT(2024, 3, 31, 1, 30)},
        {"the skipped hour keeps winter's offset", DT(2024, 3, 31, 2, 30), DT(2024, 3, 31, 1, 30)},
        {"just before the autumn change", DT(2024, 10, 27, 1, 30), DT(2024, 10, 26, 23, 30)},
        {"the repeated hour is taken as winter time", DT(2024, 10, 27, 2, 30), DT(2024, 10, 27, 1, 30)},
        {"after the autumn change", DT(2024, 10, 27, 3, 30), DT(2024, 10, 27, 2, 30)},
    };
    for (const Case& c : cases)
    {
        SYSTEMTIME st = CQKVCalendarMAPIDataProvider::LocalToUtc(tzi, c.dtLocal);
        EXPECT_EQ(c.dtUtc, COleDateTime(st)) << c.what;
        // The way back is not checked for the skipped hour: 02:30 becomes 01:30 UTC, and that
        // instant is 03:30 on the clock. The row is recognised by its text, so the two strings
        // must stay the same.
        if (strcmp(c.what, "the skipped hour keeps winter's offset") != 0)
        {
            EXPECT_EQ(c.dtLocal, CQKVCalendarMAPIDataProvider::UtcToLocal(tzi, st)) << c.what;
        }
    }
    COleDateTime dtInvalid;
    dtInvalid.SetStatus(COleDateTime::invalid);
    // An invalid date gives a SYSTEMTIME of zeros. In the other direction, zeros give the date
    // value 0.0 instead of an error.
    SYSTEMTIME st = CQKVCalendarMAPIDataProvider::LocalToUtc(tzi, dtInvalid);
    EXPECT_EQ(0, st.wYear);
    SYSTEMTIME stZero = {};
    EXPECT_EQ(COleDateTime(0.0), CQKVCalendarMAPIDataProvider::UtcToLocal(tzi, stZero));

    // The 48-byte zone record, and a short one that changes nothing.
    CByteArray arRecord;
    CQKVCalendarMAPIDataProvider::TZIToTimeZoneRecord(tzi, arRecord);
    ASSERT_EQ(48, (int)arRecord.GetSize());
    EXPECT_EQ(0xC4, arRecord[0]);   // -60 little-endian
    // The two change dates begin at bytes 14 and 32 of the record, and the month is the second
    // 16-bit member of a SYSTEMTIME, hence the added 2.
    EXPECT_EQ(10, arRecord[14 + 2]);
    EXPECT_EQ(3, arRecord[32 + 2]);
    TIME_ZONE_INFORMATION tziRead;
    // The structure is filled with junk first, and the whole of it is compared below.
    // TimeZoneRecordToTZI must therefore also clear what the record does not contain, such as the
    // zone names.
    memset(&tziRead, 0x55, sizeof(tziRead));
    ASSERT_TRUE(CQKVCalendarMAPIDataProvider::TimeZoneRecordToTZI(arRecord, tziRead));
    EXPECT_EQ(0, memcmp(&tzi, &tziRead, sizeof(tzi)));
    // One byte short, the record is refused before anything is written, so the values read just
    // before are still in place.
    arRecord.SetSize(47);
    EXPECT_FALSE(CQKVCalendarMAPIDataProvider::TimeZoneRecordToTZI(arRecord, tziRead));
    EXPECT_EQ(0, memcmp(&tzi, &tziRead, sizeof(tzi)));
}

TEST_F(MAPIProvider, AnAppointmentKeepsItsTimeAcrossADaylightChange)
{
    // The zone has to be set before Open. The event begins before the spring change, with one hour
    // of offset, and ends after it, with two: 01:30 becomes 00:30 UTC and 04:00 becomes 02:00 UTC.
    // A single offset for both would shift one of them by an hour.
    m_ptrProvider->m_zone = CentralEurope();
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrEvent = Add(_T("Early"), DT(2024, 3, 31, 1, 30), DT(2024, 3, 31, 4));
    CDefaultStore store;
    LPMESSAGE pMessage = store.Open(EntryIDOf(ptrEvent));
    EXPECT_EQ(DT(2024, 3, 31, 0, 30), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820D, PT_SYSTIME)));
    EXPECT_EQ(DT(2024, 3, 31, 2), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820E, PT_SYSTIME)));
    pMessage->Release();
    m_ptrProvider->Close();
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrEvent->GetEventID());
    EXPECT_EQ(DT(2024, 3, 31, 1, 30), ptrRead->GetStartTime());
    EXPECT_EQ(DT(2024, 3, 31, 4), ptrRead->GetEndTime());
}

TEST_F(MAPIProvider, ChangesOfOtherProgramsReachTheMirrorAndTheSubscribers)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CSubscriber subscriber(m_ptrProvider);
    CQKVCalendarEventPtr ptrOwn = Add(_T("own"), DT(2024, 3, 14, 9), DT(2024, 3, 14, 10));

    std::string hex;
    // The writer makes its changes outside the provider and returns the new message's id in hex,
    // which later commands need. Its last two arguments are the start, 15 March 2024 at 10:00, and
    // the length in minutes.
    ASSERT_TRUE(RunWriter(L"create Visitor 202403151000 45", &hex));
    // The change shows only after its notice has been handled, so the test waits for the result
    // and does not check at once.
    ASSERT_TRUE(PumpUntil([&] { return !FindBySubject(_T("Visitor")).IsNull(); }));
    CQKVCalendarEventPtr ptrVisitor = FindBySubject(_T("Visitor"));
    EXPECT_EQ(DT(2024, 3, 15, 10), ptrVisitor->GetStartTime());
    EXPECT_EQ(DT(2024, 3, 15, 10, 45), ptrVisitor->GetEndTime());
    EXPECT_TRUE(subscriber.Heard(QKV_NC_CALENDAR_EVENT_ADDED, ptrVisitor->GetEventID()));
    // The provider's own appointment was reported too, and is there once.
    EXPECT_EQ(2, m_ptrProvider->GetAllEvents()->GetCount());

    std::wstring wideHex(hex.begin(), hex.end());
    ASSERT_TRUE(RunWriter(L"modify " + wideHex + L" Renamed"));
    ASSERT_TRUE(PumpUntil([&] { return CString(m_ptrProvider->GetEvent(ptrVisitor->GetEventID())->GetSubject()) == _T("Renamed"); }));
    EXPECT_TRUE(subscriber.Heard(QKV_NC_CALENDAR_EVENT_CHANGED, ptrVisitor->GetEventID()));

    // Another folder's message is none of the calendar's business.
    ASSERT_TRUE(RunWriter(L"inbox Mail"));
    ASSERT_TRUE(RunWriter(L"delete " + wideHex));
    ASSERT_TRUE(PumpUntil([&] { return !HasEvent(ptrVisitor->GetEventID()); }));
    EXPECT_TRUE(subscriber.Heard(QKV_NC_CALENDAR_EVENT_DELETED, ptrVisitor->GetEventID()));
    EXPECT_EQ(1, m_ptrProvider->GetAllEvents()->GetCount());

    // Moved out of the calendar.
    ASSERT_TRUE(RunWriter(L"move " + WideHex(EntryIDOf(ptrOwn))));
    ASSERT_TRUE(PumpUntil([&] { return !HasEvent(ptrOwn->GetEventID()); }));
    EXPECT_EQ(0, m_ptrProvider->GetAllEvents()->GetCount());
    // SyncWithFolder compares the folder with what the provider knows and returns TRUE only if it
    // found a difference. Here the notices have already dealt with everything.
    EXPECT_FALSE(m_ptrProvider->SyncWithFolder());   // nothing new, nothing gone
}

TEST_F(MAPIProvider, AnOutsideEditKeepsTheSeriesPattern)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    // A count of 0 makes a series without an end, so the check on 1 June, long after the start,
    // still finds an occurrence.
    CQKVCalendarEventPtr ptrMaster = NewDailyMaster(_T("Series"), 0);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    DWORD dwPatternID = ptrMaster->GetRecurrencePatternID();
    std::string h = Hex(EntryIDOf(ptrMaster));
    ASSERT_TRUE(RunWriter(L"modify " + std::wstring(h.begin(), h.end()) + L" Edited"));
    ASSERT_TRUE(PumpUntil([&] { return CString(m_ptrProvider->GetEvent(ptrMaster->GetEventID())->GetSubject()) == _T("Edited"); }));
    CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrMaster->GetEventID());
    EXPECT_EQ(qkvCalendarRecurrenceMaster, ptrRead->GetRecurrenceState());
    // Reading the message again builds the event anew. It has to keep the old pattern id, or views
    // that hold that id could no longer find the pattern.
    EXPECT_EQ(dwPatternID, ptrRead->GetRecurrencePatternID());
    EXPECT_FALSE(m_ptrProvider->GetRecurrencePattern(dwPatternID).IsNull());
    EXPECT_STREQ(_T("Edited"), m_ptrProvider->RetrieveDayEvents(DT(2024, 6, 1))->GetAt(0)->GetSubject());
}

TEST_F(MAPIProvider, OneNotificationThatEndsEarlyLeavesTheRestOfItsBatch)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrLeaving = Add(_T("leaving"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    CQKVCalendarEventPtr ptrEdited = Add(_T("edited"), DT(2024, 5, 7, 9), DT(2024, 5, 7, 10));
    CDefaultStore store;
    std::string leavingID = EntryIDOf(ptrLeaving), editedID = EntryIDOf(ptrEdited);
    std::string inboxID = CDefaultStore::GetBinary(store.Inbox(), PR_ENTRYID);

    // Changed behind the provider's back; the notices are made by hand, as one batch.
    LPMESSAGE pMessage = store.Open(editedID);
    SPropValue subject = {};
    subject.ulPropTag = PR_SUBJECT_W;
    subject.Value.lpszW = const_cast<LPWSTR>(L"edited outside");
    ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &subject));
    ASSERT_EQ(S_OK, pMessage->SaveChanges(0));
    pMessage->Release();
    SBinary bin = {(ULONG)leavingID.size(), (LPBYTE)leavingID.data()};
    ENTRYLIST list = {1, &bin};
    ASSERT_EQ(S_OK, store.Calendar()->CopyMessages(&list, NULL, store.Inbox(), 0, NULL, MESSAGE_MOVE));

    // The notification holds bare pointers into the strings, which are therefore taken by
    // reference: copies made for the call would be gone before the batch is used. Only a move has
    // an old parent.
    auto notice = [](ULONG ulEvent, std::string& entryID, std::string& parentID, std::string* pOldParentID) {
        NOTIFICATION n = {};
        n.ulEventType = ulEvent;
        n.info.obj.ulObjType = MAPI_MESSAGE;
        n.info.obj.cbEntryID = (ULONG)entryID.size();
        n.info.obj.lpEntryID = (LPENTRYID)entryID.data();
        n.info.obj.cbParentID = (ULONG)parentID.size();
        n.info.obj.lpParentID = (LPENTRYID)parentID.data();
        if (pOldParentID)
        {
            n.info.obj.cbOldParentID = (ULONG)pOldParentID->size();
            n.info.obj.lpOldParentID = (LPENTRYID)pOldParentID->data();
        }
        return n;
    };
    std::string calendarID = store.CalendarID();
    // A moved message gets a new entry id in its new folder. The move notice carries that one, so
    // the provider has to find the event in some other way than by the id it had stored.
    std::string movedID = CDefaultStore::EntryIDs(store.Inbox()).front();
    // The first notice removes one event and the second has nothing to add, since its message is
    // already known. Either one may finish early, but the third must still be handled, as it
    // brings in the changed subject.
    NOTIFICATION batch[3] = {notice(fnevObjectMoved, movedID, inboxID, &calendarID),
                             notice(fnevObjectCreated, editedID, calendarID, NULL),   // a known id
                             notice(fnevObjectModified, editedID, calendarID, NULL)};
    // The callback gets the provider as its plain context pointer. GetInterface(FALSE) adds no
    // reference, so there is none to release here.
    EXPECT_EQ(0, CQKVCalendarMAPIDataProvider::OnMAPINotification(m_ptrProvider.GetInterface(FALSE), 3, batch));
    EXPECT_FALSE(HasEvent(ptrLeaving->GetEventID()));
    EXPECT_STREQ(_T("edited outside"), m_ptrProvider->GetEvent(ptrEdited->GetEventID())->GetSubject());
    EXPECT_EQ((LONG)E_INVALIDARG, CQKVCalendarMAPIDataProvider::OnMAPINotification(NULL, 3, batch));

    // A message that can no longer be opened changes nothing.
    NOTIFICATION stale = notice(fnevObjectModified, leavingID, calendarID, NULL);
    EXPECT_EQ(0, CQKVCalendarMAPIDataProvider::OnMAPINotification(m_ptrProvider.GetInterface(FALSE), 1, &stale));
    EXPECT_EQ(1, m_ptrProvider->GetAllEvents()->GetCount());
}

TEST_F(MAPIProvider, CategoriesIconsAndScheduleOutliveTheStoresEchoAndAReopen)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CSubscriber subscriber(m_ptrProvider);
    CQKVCalendarEventPtr ptrEvent = Add(_T("tagged"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    const DWORD dwID = ptrEvent->GetEventID();
    ptrEvent->GetCategories()->Add(4);
    ptrEvent->GetIconIDs()->Add(7);
    ptrEvent->GetIconIDs()->Add(9);
    ptrEvent->SetScheduleID(2);
    // A message has no properties of its own for these three, so the provider puts them into the
    // stored text of the custom properties on writing and takes them out again on reading.
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEvent));

    auto check = [&](const char* when) {
        CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(dwID);
        ASSERT_FALSE(ptrRead.IsNull()) << when;
        EXPECT_STREQ(_T("4"), ptrRead->GetCategories()->SaveToString()) << when;
        EXPECT_STREQ(_T("7,9"), ptrRead->GetIconIDs()->SaveToString()) << when;
        EXPECT_EQ(2u, ptrRead->GetScheduleID()) << when;
        // Folded into the stored text only.
        COleVariant var;
        // The reader must remove the helper entries after use. Otherwise they would show up among
        // the user's own custom properties.
        EXPECT_FALSE(ptrRead->GetCustomProperties()->GetProperty(_T("*qkv*Categories"), var)) << when;
    };
    // The store reports the write back, and the message read again replaces the mirror's event.
    subscriber.m_heard.clear();
    ASSERT_TRUE(PumpUntil([&] { return subscriber.Heard(QKV_NC_CALENDAR_EVENT_CHANGED, dwID); }));
    check("after the store's echo");
    m_ptrProvider->Close();
    ASSERT_TRUE(m_ptrProvider->Open());
    check("after opening again");
}

TEST_F(MAPIProvider, WithTheDayCacheChangesOfOtherProgramsStillShowAndAreKeptByAnEdit)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    // With the cache on, an answer may come from it and not from the mirror. Each change from
    // outside therefore also has to clear the cached day and event, which the two sections below
    // test by reload and by notice.
    m_ptrProvider->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    CQKVCalendarEventPtr ptrGone = Add(_T("gone"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    CQKVCalendarEventPtr ptrMoved = Add(_T("moved"), DT(2024, 5, 6, 11), DT(2024, 5, 6, 12));
    // Read once, so that the cache holds the day and both events.
    ASSERT_EQ(2, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 6))->GetCount());
    ASSERT_TRUE(HasEvent(ptrGone->GetEventID()));
    ASSERT_TRUE(HasEvent(ptrMoved->GetEventID()));

    // Another program deletes one, and a reload shows it.
    CDefaultStore store;
    std::string goneID = EntryIDOf(ptrGone);
    SBinary bin = {(ULONG)goneID.size(), (LPBYTE)goneID.data()};
    ENTRYLIST list = {1, &bin};
    ASSERT_EQ(S_OK, store.Calendar()->DeleteMessages(&list, 0, NULL, 0));
    ASSERT_TRUE(m_ptrProvider->ReloadAllEvents());
    EXPECT_FALSE(HasEvent(ptrGone->GetEventID()));
    EXPECT_EQ(1, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 6))->GetCount());
    ASSERT_TRUE(HasEvent(ptrMoved->GetEventID()));

    // It gives the other a new place, and its notice shows that.
    LPMESSAGE pMessage = store.Open(EntryIDOf(ptrMoved));
    SPropValue location = {};
    // The tag can be looked up without creating the name, because the provider registered it in
    // this store when it wrote the event.
    location.ulPropTag = NamedTag(pMessage, kAppointmentSet, 0x8208, PT_UNICODE);
    location.Value.lpszW = const_cast<LPWSTR>(L"Room 2");
    ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &location));
    ASSERT_EQ(S_OK, pMessage->SaveChanges(0));
    pMessage->Release();

    ASSERT_TRUE(PumpUntil([&] {
        CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrMoved->GetEventID());
        // The pointer is checked first: the event is replaced when its message is read again, so
        // the lookup may find nothing in between.
        return ptrRead && CString(ptrRead->GetLocation()) == _T("Room 2");
    }));
    CQKVCalendarEventsPtr ptrDay = m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 6));
    ASSERT_EQ(1, ptrDay->GetCount());
    EXPECT_STREQ(_T("Room 2"), ptrDay->GetAt(0)->GetLocation());

    // The user's edit of what is shown keeps the other program's change.
    CQKVCalendarEventPtr ptrEdit = m_ptrProvider->GetEvent(ptrMoved->GetEventID());
    ptrEdit->SetSubject(_T("moved and renamed"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrEdit));
    pMessage = store.Open(EntryIDOf(ptrMoved));
    EXPECT_EQ(L"moved and renamed", Text(pMessage, PR_SUBJECT_A));
    EXPECT_EQ(L"Room 2", Text(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8208, PT_UNICODE)));
    pMessage->Release();
}

TEST_F(MAPIProvider, ChangesMadeWhileOpenReadsTheFolderAreNotMissed)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrChanged = Add(_T("changed"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    CQKVCalendarEventPtr ptrDeleted = Add(_T("deleted"), DT(2024, 5, 7, 9), DT(2024, 5, 7, 10));
    m_ptrProvider->Close();

    // Another program creates, changes and deletes an appointment just after the folder was read.
    bool bWritten = false;
    // The lambda runs within Open, after the folder has been read and before Open returns. What it
    // writes is missing from that reading, so the provider must already be listening, or look
    // again, to learn of it.
    m_ptrProvider->m_fnOnFolderRead = [&] {
        bWritten = RunWriter(L"create Newcomer 202405081000 30") &&
                   RunWriter(L"modify " + WideHex(EntryIDOf(ptrChanged)) + L" Meanwhile") &&
                   RunWriter(L"delete " + WideHex(EntryIDOf(ptrDeleted)));
    };
    ASSERT_TRUE(m_ptrProvider->Open());
    // The lambda refers to local variables of this test, while the provider lives until TearDown,
    // so it is taken off as soon as Open is done.
    m_ptrProvider->m_fnOnFolderRead = nullptr;
    ASSERT_TRUE(bWritten);
    EXPECT_TRUE(PumpUntil([&] {
        CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrChanged->GetEventID());
        return !FindBySubject(_T("Newcomer")).IsNull() && ptrRead && CString(ptrRead->GetSubject()) == _T("Meanwhile") &&
               !HasEvent(ptrDeleted->GetEventID());
    }));
    // The changed appointment and the newcomer remain. A higher count would mean that the newcomer
    // was added twice or the deleted one kept.
    EXPECT_EQ(2, m_ptrProvider->GetAllEvents()->GetCount());
}

TEST_F(MAPIProvider, AResyncReportsAMessageGoneThatTheMirrorHadLetGo)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrEvent = Add(_T("gone"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    COleVariant var;
    ASSERT_TRUE(ptrEvent->GetCustomProperties()->GetProperty(_T("MAPISearchKey"), var));
    CQKVMAPIBinary searchKey;
    searchKey.Set(var);
    CDefaultStore store;
    std::string entryID = EntryIDOf(ptrEvent);
    SBinary bin = {(ULONG)entryID.size(), (LPBYTE)entryID.data()};
    ENTRYLIST list = {1, &bin};
    ASSERT_EQ(S_OK, store.Calendar()->DeleteMessages(&list, 0, NULL, 0));
    // The event is taken out of the mirror directly, past the provider, which still links the
    // search key to an id. SyncWithFolder must therefore compare the folder with its own list of
    // messages, not with the events in the mirror.
    ASSERT_TRUE(m_ptrProvider->GetMirror()->DeleteEvent(ptrEvent));

    EXPECT_TRUE(m_ptrProvider->SyncWithFolder());
    // An id of 0 means that the key is no longer known. As the first sync has cleared the entry,
    // the second finds nothing to report.
    EXPECT_EQ(0u, m_ptrProvider->GetEventIDBySearchKey(searchKey, FALSE));
    EXPECT_FALSE(m_ptrProvider->SyncWithFolder());
}

TEST_F(MAPIProvider, AnAppointmentMovedOutAndBackIsInTheCalendarAgain)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrEvent = Add(_T("Traveller"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    CDefaultStore store;
    std::string entryID = EntryIDOf(ptrEvent);
    SBinary bin = {(ULONG)entryID.size(), (LPBYTE)entryID.data()};
    ENTRYLIST list = {1, &bin};
    ASSERT_EQ(S_OK, store.Calendar()->CopyMessages(&list, NULL, store.Inbox(), 0, NULL, MESSAGE_MOVE));
    ASSERT_TRUE(PumpUntil([&] { return !HasEvent(ptrEvent->GetEventID()); }));

    // The move gave the message a new entry id, so the way back has to start from the one in the
    // Inbox. After the second move the event is found by its subject, since neither id nor entry
    // id need be the old ones.
    std::string movedID = CDefaultStore::EntryIDs(store.Inbox()).front();
    SBinary binBack = {(ULONG)movedID.size(), (LPBYTE)movedID.data()};
    ENTRYLIST back = {1, &binBack};
    ASSERT_EQ(S_OK, store.Inbox()->CopyMessages(&back, NULL, store.Calendar(), 0, NULL, MESSAGE_MOVE));
    ASSERT_TRUE(PumpUntil([&] { return !FindBySubject(_T("Traveller")).IsNull(); }));
    EXPECT_EQ(1, m_ptrProvider->GetAllEvents()->GetCount());
    // One event, at its old time and also in the day's list, shows that nothing the provider
    // remembered of the departure keeps the returning message out.
    CQKVCalendarEventPtr ptrBack = FindBySubject(_T("Traveller"));
    EXPECT_EQ(DT(2024, 5, 6, 9), ptrBack->GetStartTime());
    EXPECT_EQ(1, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 6))->GetCount());
}

TEST_F(MAPIProvider, ASeriesWrittenInAnotherZoneKeepsItsTimesWhenEdited)
{
    // Written where the machine kept Central European time, edited on one that keeps Japan's: two fixed
    // zones, so that the host's own zone cannot make them the same.
    m_ptrProvider->m_zone = CentralEurope();
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrMaster = NewDailyMaster(_T("Abroad"), 10);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    m_ptrProvider->Close();
    const std::string entryID = EntryIDOf(ptrMaster);
    CDefaultStore store;
    // Collects the time and recurrence values as text, so that two states can be compared as a
    // whole. The times are printed in days with six decimals, which still tells apart differences
    // of about a tenth of a second.
    auto snapshot = [&] {
        LPMESSAGE pMessage = store.Open(entryID);
        std::vector<std::string> values;
        for (LONG lID : {0x820D, 0x820E, 0x8235, 0x8236})
            values.push_back(std::to_string((double)Time(pMessage, NamedTag(pMessage, kAppointmentSet, lID, PT_SYSTIME))));
        for (LONG lID : {0x8216, 0x8233})
            values.push_back(Hex(CDefaultStore::GetBinary(pMessage, NamedTag(pMessage, kAppointmentSet, lID, PT_BINARY))));
        pMessage->Release();
        return values;
    };
    const std::vector<std::string> before = snapshot();

    m_ptrProvider->m_zone = Japan();
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrMaster->GetEventID());
    ASSERT_EQ(qkvCalendarRecurrenceMaster, ptrRead->GetRecurrenceState());
    // The pattern's time stays 09:00, in the zone of the series, and is not turned into Japan's
    // time. COleDateTime counts from 30 December 1899, so this date stands for a time without a
    // day.
    EXPECT_EQ(DT(1899, 12, 30, 9), ptrRead->GetRecurrencePattern()->GetStartTime());
    ptrRead->SetSubject(_T("Abroad, renamed"));
    ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrRead));
    // Renaming must leave each of these values as it was. Had the provider written the series in
    // the zone of the machine, the zone record would differ and the UTC times would lie eight
    // hours earlier.
    EXPECT_EQ(before, snapshot());
    LPMESSAGE pMessage = store.Open(entryID);
    EXPECT_EQ(L"Abroad, renamed", Text(pMessage, PR_SUBJECT_A));
    pMessage->Release();

    // A series made here takes this machine's zone: 09:00 in Japan is 00:00 UTC.
    CQKVCalendarEventPtr ptrHome = NewDailyMaster(_T("Home"), 3);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrHome));
    pMessage = store.Open(EntryIDOf(ptrHome));
    CByteArray arRecord;
    CQKVCalendarMAPIDataProvider::TZIToTimeZoneRecord(Japan(), arRecord);
    EXPECT_EQ(std::string((const char*)arRecord.GetData(), 48),
              CDefaultStore::GetBinary(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8233, PT_BINARY)));
    EXPECT_EQ(DT(2024, 5, 6, 0), Time(pMessage, NamedTag(pMessage, kAppointmentSet, 0x820D, PT_SYSTIME)));
    pMessage->Release();
}

TEST_F(MAPIProvider, ASeriesWhoseRecurrenceCannotBeReadShowsOnceAndKeepsItsBytes)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrMaster = NewDailyMaster(_T("Series"), 0);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    m_ptrProvider->Close();
    const std::string entryID = EntryIDOf(ptrMaster);
    CDefaultStore store;
    LPMESSAGE pMessage = store.Open(entryID);
    // The tag belongs to the store, not to this one message object, so it stays usable after the
    // release and is used again in each round below.
    const ULONG ulBlobTag = NamedTag(pMessage, kAppointmentSet, 0x8216, PT_BINARY);
    const std::string good = CDefaultStore::GetBinary(pMessage, ulBlobTag);
    pMessage->Release();
    // A daily series: period at 14, start and end offsets at 58 and 62.
    ASSERT_EQ(68u, good.size());
    // Returns a copy of the good bytes with some replaced from nPos on, so each case has a single
    // fault. The patch must fit within the 68 bytes.
    auto with = [&good](size_t nPos, std::vector<BYTE> patch) {
        std::string bytes = good;
        for (size_t i = 0; i < patch.size(); i++)
            bytes[nPos + i] = (char)patch[i];
        return bytes;
    };
    // Offsets are minutes from midnight, lowest byte first. The end at 62 becomes 0x0212, 530 or
    // 08:50, against a start at 540 or 09:00. The bytes E0 D9 FF FF make 4294957536, far beyond a
    // day. A daily step is also in minutes, so 14 is not a whole number of days.
    struct Case
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"another writer's frequency", with(4, {0x09, 0x20})},
        {"cut inside the fixed fields", good.substr(0, 40)},
        {"an end 10 minutes before the start", with(62, {0x12, 0x02, 0, 0})},
        {"a start offset of 4294957536", with(58, {0xE0, 0xD9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"a daily step of 14 minutes", with(14, {14, 0, 0, 0})},
    };
    for (const Case& c : cases)
    {
        pMessage = store.Open(entryID);
        SPropValue blob = {};
        blob.ulPropTag = ulBlobTag;
        blob.Value.bin.cb = (ULONG)c.bytes.size();
        blob.Value.bin.lpb = (LPBYTE)c.bytes.data();
        ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &blob));
        ASSERT_EQ(S_OK, pMessage->SaveChanges(0));
        pMessage->Release();

        // Damaged recurrence data must not make Open fail or hide the appointment. It appears as a
        // single event at the message's own start and end, and so not on the following day.
        ASSERT_TRUE(m_ptrProvider->Open()) << c.what;
        ASSERT_EQ(1, m_ptrProvider->GetAllEvents()->GetCount()) << c.what;
        CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrMaster->GetEventID());
        ASSERT_FALSE(ptrRead.IsNull()) << c.what;
        EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, ptrRead->GetRecurrenceState()) << c.what;
        EXPECT_EQ(DT(2024, 5, 6, 9), ptrRead->GetStartTime()) << c.what;
        EXPECT_EQ(DT(2024, 5, 6, 10), ptrRead->GetEndTime()) << c.what;
        EXPECT_EQ(1, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 6))->GetCount()) << c.what;
        EXPECT_EQ(0, m_ptrProvider->RetrieveDayEvents(DT(2024, 5, 7))->GetCount()) << c.what;

        // A save leaves the series as it is in the store.
        ptrRead->SetSubject(_T("Renamed"));
        // On saving, the provider sees an event that does not recur and would normally remove the
        // recurrence, as an earlier test shows. For a message whose data it could not read, it has
        // to leave the bytes, flag, icon and zone alone and write just the other fields.
        ASSERT_TRUE(m_ptrProvider->ChangeEvent(ptrRead)) << c.what;
        pMessage = store.Open(entryID);
        EXPECT_EQ(Hex(c.bytes), Hex(CDefaultStore::GetBinary(pMessage, ulBlobTag))) << c.what;
        EXPECT_EQ(1, Long(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8223, PT_BOOLEAN))) << c.what;
        EXPECT_EQ(0x401, Long(pMessage, PR_ICON_INDEX)) << c.what;
        EXPECT_EQ(48u, CDefaultStore::GetBinary(pMessage, NamedTag(pMessage, kAppointmentSet, 0x8233, PT_BINARY)).size()) << c.what;
        EXPECT_EQ(L"Renamed", Text(pMessage, PR_SUBJECT_A)) << c.what;
        pMessage->Release();
        // Closed in each round, so that the next one changes the message from outside and Open
        // reads it afresh.
        m_ptrProvider->Close();
    }
}

// Another writer marks a series of hour-long occurrences all-day: a save writes whole days for it, so a
// reading gives them whole days too (it used to read the hours, and the series ended a day later after
// the save).
TEST_F(MAPIProvider, AnAllDaySeriesOfPartDaysReadsAsItIsSaved)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrMaster = NewDailyMaster(_T("Offsite"), 3);
    ASSERT_TRUE(m_ptrProvider->AddEvent(ptrMaster));
    m_ptrProvider->Close();
    {
        CDefaultStore store;
        LPMESSAGE pMessage = store.Open(EntryIDOf(ptrMaster));
        ASSERT_TRUE(pMessage != NULL);
        SPropValue allDay = {};
        // The flag is changed while the provider is closed, and nothing else with it: the
        // recurrence data still describes occurrences from 09:00 to 10:00.
        allDay.ulPropTag = NamedTag(pMessage, kAppointmentSet, 0x8215, PT_BOOLEAN);
        allDay.Value.b = 1;
        ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &allDay));
        ASSERT_EQ(S_OK, pMessage->SaveChanges(0));
        pMessage->Release();
    }

    // Opens, reads, saves the event unchanged and closes. A second call thus sees what the first
    // one wrote. An ASSERT in here leaves only the lambda, after which the comparisons below work
    // with the values they started with.
    auto read = [&](COleDateTime& rdtStart, COleDateTime& rdtEnd, int& rnMinutes) {
        ASSERT_TRUE(m_ptrProvider->Open());
        CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrMaster->GetEventID());
        ASSERT_FALSE(ptrRead.IsNull());
        ASSERT_TRUE(ptrRead->IsAllDayEvent());
        ASSERT_EQ(qkvCalendarRecurrenceMaster, ptrRead->GetRecurrenceState());
        rdtStart = ptrRead->GetStartTime();
        rdtEnd = ptrRead->GetEndTime();
        rnMinutes = ptrRead->GetRecurrencePattern()->GetDurationMinutes();
        EXPECT_TRUE(m_ptrProvider->ChangeEvent(ptrRead));
        m_ptrProvider->Close();
    };
    COleDateTime dtStart, dtEnd, dtStartAfter, dtEndAfter;
    int nMinutes = 0, nMinutesAfter = 0;
    read(dtStart, dtEnd, nMinutes);
    read(dtStartAfter, dtEndAfter, nMinutesAfter);
    // The first reading must already give whole days, 1440 minutes instead of 60. The second one
    // then has to match it in start, end and length, so that saving an untouched series does not
    // alter it.
    EXPECT_EQ(24 * 60, nMinutes);
    EXPECT_EQ(nMinutes, nMinutesAfter);
    EXPECT_EQ(dtStart, dtStartAfter);
    EXPECT_EQ(dtEnd, dtEndAfter);
}

TEST_F(MAPIProvider, FlagsAnotherWriterSetToAnyNonZeroValueReadAsTrue)
{
    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrEvent = Add(_T("flags"), DT(2024, 5, 6, 9), DT(2024, 5, 6, 10));
    m_ptrProvider->Close();
    CDefaultStore store;
    LPMESSAGE pMessage = store.Open(EntryIDOf(ptrEvent));
    struct Flag
    {
        const GUID* pSet;
        LONG lID;
        ULONG ulType;
        LONG nValue;
    } flags[] = {{&kAppointmentSet, 0x8215, PT_BOOLEAN, 2},
                 {&kCommonSet, 0x8503, PT_BOOLEAN, 129},
                 {&kAppointmentSet, 0x8217, PT_LONG, 5},
                 {&kCommonSet, 0x8506, PT_BOOLEAN, 3}};
    for (const Flag& flag : flags)
    {
        SPropValue value = {};
        value.ulPropTag = NamedTag(pMessage, *flag.pSet, flag.lID, flag.ulType);
        if (flag.ulType == PT_BOOLEAN)
            value.Value.b = (unsigned short)flag.nValue;
        else
            value.Value.l = flag.nValue;
        ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &value)) << flag.lID;
    }
    ASSERT_EQ(S_OK, pMessage->SaveChanges(0));
    pMessage->Release();

    ASSERT_TRUE(m_ptrProvider->Open());
    CQKVCalendarEventPtr ptrRead = m_ptrProvider->GetEvent(ptrEvent->GetEventID());
    // EXPECT_EQ with TRUE asks for exactly 1, where EXPECT_TRUE would also accept a 2 passed on
    // from the store. Code that compares such a flag with TRUE depends on this.
    EXPECT_EQ(TRUE, ptrRead->IsAllDayEvent());
    EXPECT_EQ(TRUE, ptrRead->IsReminder());
    EXPECT_EQ(TRUE, ptrRead->IsMeeting());
    EXPECT_EQ(TRUE, ptrRead->IsPrivate());
}
