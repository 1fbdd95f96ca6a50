// The database provider: the file it makes, the connection forms, a calendar of every kind of event
// stored and read back through the provider base, schedules, options, reminders, and failures of the
// database reported as failures.
#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/providers/QKVCalendarDatabaseStatements.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVNotifyConnection.h"

#include <db/Adox.h>
#include <db/JetSql.h>
#include <framework/Clock.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace ADODB;

namespace
{
COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

// The provider with its inner parts reachable.
class CTestDbProvider : public CQKVCalendarDatabaseDataProvider
{
public:
    using CQKVCalendarDatabaseDataProvider::DeleteSchedules;
    using CQKVCalendarDatabaseDataProvider::ReadRecurrenceOptions;
    const ADODB::ConnectionPtr& Connection() const { return m_pConnection; }
    BOOL CacheHolds(DWORD dwEventID) const { return m_cache.m_pCacheDP && m_cache.m_pCacheDP->HasStoredEvent(dwEventID); }

    // While TRUE, the stored schedules cannot be read.
    BOOL m_bSchedulesUnreadable = FALSE;
    CQKVCalendarSchedulesPtr LoadSchedules() override
    {
        return m_bSchedulesUnreadable ? CQKVCalendarSchedulesPtr() : CQKVCalendarDatabaseDataProvider::LoadSchedules();
    }
};
typedef CQKVSmartPtrInternalT<CTestDbProvider> CProviderPtr;

class CCountingSink : public CQKVNotifySink
{
public:
    virtual void OnEvent(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM, DWORD) override
    {
        m_arCodes.push_back(std::make_pair((DWORD)dwCode, (DWORD)wParam));
    }
    int Count(DWORD dwCode) const
    {
        int n = 0;
        for (const auto& c : m_arCodes)
            n += c.first == dwCode;
        return n;
    }
    std::vector<std::pair<DWORD, DWORD>> m_arCodes;
};

class DbProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        WCHAR szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        static int s_nNext = 0;
        m_strFile.Format(L"%sdbprov_%lu_%d.mdb", szTemp, GetCurrentProcessId(), ++s_nNext);
        DeleteFileW(m_strFile);
        m_ptr = NewProvider();
        ASSERT_TRUE(m_ptr->Create());
        ASSERT_TRUE(m_ptr->IsOpen());
    }

    void TearDown() override
    {
        m_ptr = CProviderPtr();
        DeleteFileW(m_strFile);
        CoUninitialize();
    }

    static std::string ReadAll(const CString& strPath)
    {
        std::string bytes;
        HANDLE h = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return bytes;
        bytes.resize(GetFileSize(h, NULL));
        DWORD dwRead = 0;
        if (!bytes.empty())
            ReadFile(h, &bytes[0], (DWORD)bytes.size(), &dwRead, NULL);
        CloseHandle(h);
        return bytes;
    }

    static void WriteAll(const CString& strPath, const std::string& bytes)
    {
        HANDLE h = CreateFileW(strPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        DWORD dwWritten = 0;
        if (h != INVALID_HANDLE_VALUE && !bytes.empty())
            WriteFile(h, bytes.data(), (DWORD)bytes.size(), &dwWritten, NULL);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }

    CString ConnectionString() const { return L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + m_strFile + L"';"; }

    CProviderPtr NewProvider() const
    {
        CProviderPtr ptr(new CTestDbProvider());
        ptr->SetConnectionString(ConnectionString());
        return ptr;
    }

    // A connection of the test's own to the file.
    ConnectionPtr OpenConnection() const
    {
        ConnectionPtr pConnection = std::make_shared<Connection>();
        pConnection->Open(ConnectionString());
        return pConnection;
    }

    long Count(LPCWSTR pszSql) const
    {
        Command command;
        command.PutRefActiveConnection(OpenConnection());
        command.PutCommandText(pszSql);
        return command.Execute()->GetFields().GetItem(0L).GetValue().lVal;
    }

    CQKVCalendarEventPtr AddEvent(COleDateTime dtStart, COleDateTime dtEnd, LPCWSTR pszSubject)
    {
        CQKVCalendarEventPtr ptrEvent = m_ptr->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        EXPECT_TRUE(m_ptr->AddEvent(ptrEvent));
        return ptrEvent;
    }

    CQKVCalendarEventPtr AddSeries(LPCWSTR pszSubject, const QKV_CALENDAR_PATTERN_OPTIONS& options, int nEndMethod,
                                   COleDateTime dtStart)
    {
        CQKVCalendarEventPtr ptrMaster = m_ptr->CreateNewEvent();
        ptrMaster->SetSubject(pszSubject);
        EXPECT_TRUE(ptrMaster->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        pPattern->SetStartTime(DT(1899, 12, 30, 9));
        pPattern->SetDurationMinutes(30);
        pPattern->SetRecurrenceOptions(options);
        pPattern->SetPatternStartDate(dtStart);
        if (nEndMethod == qkvCalendarPatternEndDate)
            pPattern->SetPatternEndDate(dtStart + COleDateTimeSpan(400.0));
        else if (nEndMethod == qkvCalendarPatternEndAfterOccurrences)
            pPattern->SetEndAfterOccurrences(12);
        else
            pPattern->SetNoEndDate();
        ptrMaster->UpdateStartEndFromPattern();
        EXPECT_TRUE(m_ptr->AddEvent(ptrMaster));
        return ptrMaster;
    }

    // The first event of a day in the given state, of the series with that subject.
    CQKVCalendarEventPtr FindInDay(CQKVCalendarData* pProvider, COleDateTime dtDay, int nState, LPCWSTR pszSeries)
    {
        CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = ptrDay->GetAt(i);
            if (pEvent->GetRecurrenceState() != nState)
                continue;
            CQKVCalendarRecurrencePatternPtr ptrPattern = pProvider->GetRecurrencePattern(pEvent->GetRecurrencePatternID());
            CQKVCalendarEventPtr ptrMaster = ptrPattern ? pProvider->GetEvent(ptrPattern->GetMasterEventID()) : CQKVCalendarEventPtr();
            if (ptrMaster && ptrMaster->GetSubject() == pszSeries)
                return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        }
        return CQKVCalendarEventPtr();
    }

    CString m_strFile;
    CProviderPtr m_ptr;
};

const QKV_CALENDAR_PATTERN_OPTIONS kDailyEveryDay = {qkvCalendarRecurrenceDaily, 0, 1, 0};

// The subjects a day's answer holds, as a set to compare answers by.
std::multiset<std::wstring> subjects(CQKVCalendarEventsPtr ptrDay)
{
    std::multiset<std::wstring> set;
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        set.insert((LPCWSTR)ptrDay->GetAt(i)->GetSubject());
    return set;
}
} // namespace

TEST_F(DbProvider, NewFileHasTheFourTablesAsCreated)
{
    ADOX::Catalog catalog;
    catalog.PutRefActiveConnection(OpenConnection());
    const struct
    {
        LPCWSTR pszTable;
        long nColumns;
        LPCWSTR pszKey;
    } tables[] = {{L"Event", 24, L"EventID"}, {L"RecurrencePattern", 17, L"RecurrencePatternID"},
                  {L"Schedules", 4, L"ScheduleID"}, {L"Options", 3, L"OptionsID"}};
    EXPECT_EQ(4, catalog.GetTables().GetCount());
    for (const auto& t : tables)
    {
        ADOX::TablePtr pTable = catalog.GetTables().GetItem(t.pszTable);
        EXPECT_EQ(t.nColumns, pTable->GetColumns().GetCount()) << (LPCSTR)CStringA(t.pszTable);
        ASSERT_EQ(1, pTable->GetKeys().GetCount());
        EXPECT_STREQ(L"PK", pTable->GetKeys().GetItem(0L).Name);
        EXPECT_STREQ(t.pszKey, pTable->GetKeys().GetItem(0L).Columns[0]);
        ADOX::Column& id = pTable->GetColumns().GetItem(0L);
        EXPECT_STREQ(t.pszKey, id.GetName());
        EXPECT_EQ(VT_BOOL, id.GetProperty(L"AutoIncrement").vt);
    }
    ADOX::TablePtr pEvent = catalog.GetTables().GetItem(L"Event");
    const struct
    {
        long nIndex;
        LPCWSTR pszName;
        DataTypeEnum eType;
        long nSize;
    } columns[] = {{7, L"RemainderSoundFile", adVarWChar, 255},
                   {16, L"ISRecurrenceExceptionDeleted", adInteger, 0},
                   {23, L"CustomPropertiesXMLData", adLongVarWChar, 0},
                   {1, L"StartDateTime", adDate, 0}};
    for (const auto& c : columns)
    {
        ADOX::Column& col = pEvent->GetColumns().GetItem(c.nIndex);
        EXPECT_STREQ(c.pszName, col.GetName());
        EXPECT_EQ(c.eType, col.GetType());
        EXPECT_EQ(c.nSize, col.GetDefinedSize());
    }
    ADOX::Column& state = pEvent->GetColumns().GetItem(L"RecurrenceState");
    EXPECT_EQ(VARIANT_FALSE, state.GetProperty(L"Nullable").boolVal);
    EXPECT_EQ(0, state.GetProperty(L"Default").lVal);
    EXPECT_STREQ(L"normal - 0, master 1, exception 3", state.GetProperty(L"Description").bstrVal);
    EXPECT_STREQ(L"EventID of master event",
                 catalog.GetTables().GetItem(L"RecurrencePattern")->GetColumns().GetItem(L"MasterEventID").GetProperty(L"Description").bstrVal);

    // A row without the state or the meeting flag gets 0; NULL in the state is refused.
    ConnectionPtr pConnection = OpenConnection();
    pConnection->ExecuteDirect(L"INSERT INTO Event (Subject) VALUES ('bare')");
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Event WHERE RecurrenceState = 0 AND IsMeeting = 0"));
    EXPECT_THROW(pConnection->ExecuteDirect(L"INSERT INTO Event (RecurrenceState) VALUES (NULL)"), Exception);

    // Create never overwrites.
    CProviderPtr ptrAgain = NewProvider();
    EXPECT_FALSE(ptrAgain->Create());
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Event"));
}

TEST_F(DbProvider, OpeningAddsOnlyMissingTablesAndTakesTheConnectionForms)
{
    m_ptr->Close();
    OpenConnection()->ExecuteDirect(L"DROP TABLE Schedules");
    OpenConnection()->ExecuteDirect(L"INSERT INTO Options (XMLData) VALUES ('kept')");
    CProviderPtr ptr = NewProvider();
    ASSERT_TRUE(ptr->Open());
    EXPECT_TRUE(ptr->Open()) << "a second open changes nothing";
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM sqlite_master WHERE name = 'Schedules'"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Options"));
    ptr->Close();
    ptr->Close();
    EXPECT_FALSE(ptr->IsOpen());
    // Closed, it writes nothing and says so.
    CQKVCalendarEventPtr ptrEvent = ptr->CreateNewEvent();
    ptrEvent->SetStartTime(DT(2024, 5, 1, 9));
    ptrEvent->SetEndTime(DT(2024, 5, 1, 10));
    EXPECT_FALSE(ptr->AddEvent(ptrEvent));
    EXPECT_FALSE(ptr->Save());
    EXPECT_EQ(0, Count(L"SELECT COUNT(*) FROM Event"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Options"));

    // The forms that wait for the application's connection.
    for (LPCWSTR psz : {L"PROVIDER=ACCESS", L"provider=ado", L"x;Provider=Access;y", L"Provider=ADO;Data Source=z"})
    {
        CProviderPtr ptrWaiting(new CTestDbProvider());
        ptrWaiting->SetConnectionString(psz);
        EXPECT_TRUE(ptrWaiting->Open()) << (LPCSTR)CStringA(psz);
        EXPECT_FALSE(ptrWaiting->IsOpen());
        ConnectionPtr pApp = OpenConnection();
        EXPECT_TRUE(ptrWaiting->OpenWithConnection(pApp));
        EXPECT_TRUE(ptrWaiting->IsOpen());
        ptrWaiting->Close();
        EXPECT_EQ(adStateOpen, pApp->GetState()) << "the application's connection stays open";
    }

    // Empty, foreign, missing: closed.
    const LPCWSTR failing[] = {L"", L"Provider=SQLOLEDB;Data Source='x';", L"DSN=Calendar;",
                               L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='c:\\no\\such\\file.mdb';"};
    for (LPCWSTR psz : failing)
    {
        CProviderPtr ptrBad(new CTestDbProvider());
        ptrBad->SetConnectionString(psz);
        EXPECT_FALSE(ptrBad->Open()) << (LPCSTR)CStringA(psz);
        EXPECT_FALSE(ptrBad->IsOpen());
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"c:\\no\\such\\file.mdb"));

    // A connection that is not there, or not open, opens nothing; after NULL the provider cannot open.
    CProviderPtr ptrNull = NewProvider();
    EXPECT_FALSE(ptrNull->OpenWithConnection(std::make_shared<Connection>()));
    EXPECT_FALSE(ptrNull->OpenWithConnection(ConnectionPtr()));
    EXPECT_FALSE(ptrNull->Open());
}

TEST_F(DbProvider, DamagedAndLockedFilesFailCleanly)
{
    AddEvent(DT(2024, 5, 1, 9), DT(2024, 5, 1, 10), L"one");
    m_ptr->Close();
    std::string bytes;
    {
        HANDLE h = CreateFileW(m_strFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        bytes.resize(GetFileSize(h, NULL));
        DWORD dwRead = 0;
        ReadFile(h, &bytes[0], (DWORD)bytes.size(), &dwRead, NULL);
        CloseHandle(h);
    }
    std::string damaged = bytes;
    for (size_t i = 1024; i < damaged.size(); i += 61)
        damaged[i] = (char)~damaged[i];
    CString strDamaged = m_strFile + L".damaged";
    {
        HANDLE h = CreateFileW(strDamaged, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        DWORD dwWritten = 0;
        WriteFile(h, damaged.data(), (DWORD)damaged.size(), &dwWritten, NULL);
        CloseHandle(h);
    }
    CProviderPtr ptrDamaged(new CTestDbProvider());
    ptrDamaged->SetConnectionString(L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strDamaged + L"';");
    EXPECT_FALSE(ptrDamaged->Open());
    EXPECT_FALSE(ptrDamaged->IsOpen());
    DeleteFileW(strDamaged);

    // Locked by another program: the write waits its time, fails, and nothing is announced.
    ConnectionPtr pApp = OpenConnection();
    pApp->PutCommandTimeout(1);
    CProviderPtr ptr = NewProvider();
    ASSERT_TRUE(ptr->OpenWithConnection(pApp));
    CCountingSink sink;
    sink.Advise(ptr->GetConnection(), QKV_NC_CALENDAR_EVENT_ADDED);
    ConnectionPtr pHolder = OpenConnection();
    pHolder->ExecuteDirect(L"BEGIN EXCLUSIVE");
    CQKVCalendarEventPtr ptrEvent = ptr->CreateNewEvent();
    ptrEvent->SetStartTime(DT(2024, 5, 2, 9));
    ptrEvent->SetEndTime(DT(2024, 5, 2, 10));
    EXPECT_FALSE(ptr->AddEvent(ptrEvent));
    EXPECT_EQ(0, sink.Count(QKV_NC_CALENDAR_EVENT_ADDED));
    pHolder->ExecuteDirect(L"ROLLBACK");
    EXPECT_TRUE(ptr->AddEvent(ptrEvent));
    EXPECT_EQ(1, sink.Count(QKV_NC_CALENDAR_EVENT_ADDED));
    sink.UnadviseAll();
}

// A file whose tables do not hold what the statements use is damaged: opened, it would show fewer
// events than it holds, or fail every save behind an open calendar. It is refused and left as it was.
TEST_F(DbProvider, FilesWithTablesOrColumnsMissingAreRefusedUntouched)
{
    AddEvent(DT(2024, 5, 1, 9), DT(2024, 5, 1, 10), L"one");
    m_ptr->Close();
    const std::string original = ReadAll(m_strFile);
    const LPCWSTR damages[] = {
        L"ALTER TABLE Event RENAME TO Evdnt",
        L"ALTER TABLE RecurrencePattern RENAME TO Recurrence",
        L"ALTER TABLE Options RENAME COLUMN SaveDateTime TO SaveDateTi",
        L"ALTER TABLE Event RENAME COLUMN Subject TO Subjekt",
        L"ALTER TABLE Schedules RENAME COLUMN Modified TO Changed",
    };
    for (LPCWSTR pszDamage : damages)
    {
        WriteAll(m_strFile, original);
        OpenConnection()->ExecuteDirect(pszDamage);
        const std::string damaged = ReadAll(m_strFile);
        CProviderPtr ptr = NewProvider();
        EXPECT_FALSE(ptr->Open()) << (LPCSTR)CStringA(pszDamage);
        EXPECT_FALSE(ptr->IsOpen());
        ptr = CProviderPtr();
        EXPECT_TRUE(ReadAll(m_strFile) == damaged) << (LPCSTR)CStringA(pszDamage);
    }
    // Without its schedules (a file from before them) the calendar opens, and gets them.
    WriteAll(m_strFile, original);
    OpenConnection()->ExecuteDirect(L"DROP TABLE Schedules");
    CProviderPtr ptr = NewProvider();
    ASSERT_TRUE(ptr->Open());
    EXPECT_EQ(1, ptr->GetAllEvents()->GetCount());
}

// The command wrapper and the field readers end every failure in the caller's default or in no record
// set, never in an exception: NULL, a missing column, no current row, an unknown parameter, a closed
// connection or none.
TEST_F(DbProvider, CommandsAndFieldReadersFailToTheirDefaults)
{
    typedef CQKVCalendarDatabaseDataProvider P;
    ConnectionPtr pConnection = OpenConnection();
    pConnection->ExecuteDirect(L"INSERT INTO Event (EventID, StartDateTime, Created, Subject, BusyStatus, LabelID) "
                               L"VALUES (60, 45000.5, NULL, 'abc', 5, NULL), (61, 45001.5, NULL, 'def', 6, NULL)");
    CQKVSmartPtrInternalT<P::CADOCommand> ptrCommand(
        new P::CADOCommand(pConnection, L"SELECT Subject, BusyStatus, StartDateTime, Created, LabelID FROM Event WHERE EventID = ?"));
    ptrCommand->CreateParameter(L"EventID", adInteger, adParamInput, -1, COleVariant(60L));
    RecordsetPtr rs = ptrCommand->Execute();
    ASSERT_TRUE(rs && !rs->GetEOF());
    EXPECT_STREQ(L"abc", P::GetFieldString(rs.get(), L"Subject", L"-"));
    EXPECT_STREQ(L"5", P::GetFieldString(rs.get(), L"BusyStatus", L"-"));
    EXPECT_EQ(5, P::GetFieldLong(rs.get(), L"BusyStatus", -1));
    EXPECT_EQ(45000.5, P::GetFieldDate(rs.get(), L"StartDateTime", -1));
    EXPECT_EQ(-1.0, P::GetFieldDate(rs.get(), L"Created", -1));
    EXPECT_EQ(-1, P::GetFieldLong(rs.get(), L"LabelID", -1));
    EXPECT_STREQ(L"-", P::GetFieldString(rs.get(), L"LabelID", L"-"));
    // A column the record set lacks, then no current row.
    for (LPCWSTR pszColumn : {L"Location", L"Subject"})
    {
        EXPECT_STREQ(L"-", P::GetFieldString(rs.get(), pszColumn, L"-")) << (LPCSTR)CStringA(pszColumn);
        EXPECT_EQ(-1, P::GetFieldLong(rs.get(), pszColumn, -1)) << (LPCSTR)CStringA(pszColumn);
        EXPECT_EQ(-1.0, P::GetFieldDate(rs.get(), pszColumn, -1)) << (LPCSTR)CStringA(pszColumn);
        if (!rs->GetEOF())
            rs->MoveNext();
    }
    EXPECT_TRUE(rs->GetEOF());

    // An unknown parameter changes nothing: the next execution runs with the values before.
    ptrCommand->SetParameterValue(L"NoSuchName", COleVariant(61L));
    rs = ptrCommand->Execute();
    ASSERT_TRUE(rs && !rs->GetEOF());
    EXPECT_STREQ(L"abc", P::GetFieldString(rs.get(), L"Subject", L"-"));
    ptrCommand->SetParameterValue(L"EventID", COleVariant(61L));
    rs = ptrCommand->Execute();
    ASSERT_TRUE(rs && !rs->GetEOF());
    EXPECT_STREQ(L"def", P::GetFieldString(rs.get(), L"Subject", L"-"));
    rs = RecordsetPtr();

    pConnection->Close();
    EXPECT_FALSE(ptrCommand->Execute());
    CQKVSmartPtrInternalT<P::CADOCommand> ptrUnbound(new P::CADOCommand(ConnectionPtr(), L"SELECT 1"));
    EXPECT_FALSE(ptrUnbound->Execute());

    COleVariant varEmpty = P::MakeTextVariant(CString());
    EXPECT_EQ(VT_BSTR, varEmpty.vt);
    EXPECT_EQ(0u, SysStringLen(varEmpty.bstrVal));
}

TEST_F(DbProvider, CalendarComesBackThroughTheProviderBase)
{
    // Stores stamp events with the current time: a fixed clock keeps the stamps comparable.
    SYSTEMTIME stNow = {2026, 12, 1, 14, 10, 30, 15, 250};
    AfxSetClockOverride(&stNow);
    struct ClockReset { ~ClockReset() { AfxSetClockOverride(NULL); } } clockReset;
    // Every kind of series: six types, three ends.
    const QKV_CALENDAR_PATTERN_OPTIONS types[] = {
        {qkvCalendarRecurrenceDaily, 1, 1, 0},       {qkvCalendarRecurrenceWeekly, 2, qkvCalendarDayMonday | qkvCalendarDayFriday, 0},
        {qkvCalendarRecurrenceMonthly, 1, 15, 0},    {qkvCalendarRecurrenceMonthNth, 2, 3, qkvCalendarDayTuesday},
        {qkvCalendarRecurrenceYearly, 6, 20, 0},     {qkvCalendarRecurrenceYearNth, QKV_CALENDAR_NTH_LAST, qkvCalendarDaySunday, 11},
    };
    std::map<DWORD, int> seriesKind;
    for (int i = 0; i < 6; i++)
    {
        CString strSubject;
        strSubject.Format(L"series %d", i);
        CQKVCalendarEventPtr ptrMaster = AddSeries(strSubject, types[i], i % 3, DT(2024, 1, 1));
        seriesKind[ptrMaster->GetEventID()] = i;
    }
    // A daily series with one changed and one deleted occurrence.
    CQKVCalendarEventPtr ptrDaily = AddSeries(L"daily", kDailyEveryDay, qkvCalendarPatternEndAfterOccurrences, DT(2024, 3, 4));
    CQKVCalendarEventPtr ptrOcc = FindInDay(m_ptr, DT(2024, 3, 5), qkvCalendarRecurrenceOccurrence, L"daily");
    ASSERT_FALSE(ptrOcc.IsNull());
    ASSERT_TRUE(ptrOcc->MakeAsRException());
    ptrOcc->SetSubject(L"moved");
    ptrOcc->SetStartTime(DT(2024, 3, 5, 14));
    ptrOcc->SetEndTime(DT(2024, 3, 5, 15));
    ASSERT_TRUE(m_ptr->ChangeEvent(ptrOcc));
    CQKVCalendarEventPtr ptrGone = FindInDay(m_ptr, DT(2024, 3, 7), qkvCalendarRecurrenceOccurrence, L"daily");
    ASSERT_FALSE(ptrGone.IsNull());
    ASSERT_TRUE(m_ptr->DeleteEvent(ptrGone));

    // A normal event with every field, custom properties, icons and categories; texts beyond ANSI.
    CQKVCalendarEventPtr ptrFull = m_ptr->CreateNewEvent();
    ptrFull->SetStartTime(DT(2024, 3, 6, 8));
    ptrFull->SetEndTime(DT(2024, 3, 6, 8, 45));
    ptrFull->SetSubject(L"Ærø \x4E2D\x6587 \xD83D\xDE00");
    ptrFull->SetLocation(L"Room 4");
    ptrFull->SetBody(L"line 1\r\nline 2");
    ptrFull->SetReminderSoundFile(L"c:\\sounds\\ding.wav");
    ptrFull->SetBusyStatus(2);
    ptrFull->SetImportance(2);
    ptrFull->SetLabelID(5);
    ptrFull->SetScheduleID(3);
    ptrFull->SetMeeting(TRUE);
    ptrFull->SetPrivate(TRUE);
    ptrFull->SetReminder(TRUE);
    ptrFull->SetReminderMinutesBeforeStart(25);
    ptrFull->SetAllDayEvent(FALSE);
    ptrFull->GetCustomProperties()->SetProperty(L"colour", COleVariant(L"teal"));
    ptrFull->GetCustomProperties()->SetProperty(L"*qkv*CustomIcons", COleVariant(L"stale"));
    ptrFull->GetIconIDs()->Add(3);
    ptrFull->GetIconIDs()->Add(12);
    ptrFull->GetCategories()->Add(40);
    ASSERT_TRUE(m_ptr->AddEvent(ptrFull));
    // The id lists were only lent to the stored text.
    COleVariant varIgnored;
    EXPECT_FALSE(ptrFull->GetCustomProperties()->GetProperty(L"*qkv*CustomIcons", varIgnored));
    EXPECT_EQ(1, ptrFull->GetCustomProperties()->GetCount());

    // Schedules and options.
    m_ptr->GetSchedules()->AddNewSchedule(L"Anna");
    m_ptr->GetSchedules()->AddNewSchedule(L"Room \x4E2D");
    CQKVSmartPtrInternalT<CQKVCalendarOptions> ptrOptions(new CQKVCalendarOptions());
    ptrOptions->SetDataProvider(m_ptr);
    ptrOptions->m_nWorkWeekMask = 0x15;
    ptrOptions->m_strTooltipAddNewText = L"Add \x4E2D";
    ASSERT_TRUE(m_ptr->Save());
    m_ptr->Close();

    // A new provider on the same file.
    CProviderPtr ptr = NewProvider();
    CQKVSmartPtrInternalT<CQKVCalendarOptions> ptrLoaded(new CQKVCalendarOptions());
    ptrLoaded->SetDataProvider(ptr);
    ASSERT_TRUE(ptr->Open());
    EXPECT_EQ(0x15, ptrLoaded->m_nWorkWeekMask);
    EXPECT_STREQ(L"Add \x4E2D", ptrLoaded->m_strTooltipAddNewText);
    ASSERT_EQ(2, ptr->GetSchedules()->GetCount());
    EXPECT_STREQ(L"Room \x4E2D", ptr->GetSchedules()->GetAt(1)->GetName());

    CQKVCalendarEventsPtr ptrAll = ptr->GetAllEvents();
    ASSERT_TRUE(ptrAll);
    EXPECT_EQ(8, ptrAll->GetCount());
    for (int i = 0; i < ptrAll->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = ptrAll->GetAt(i);
        auto it = seriesKind.find(pEvent->GetEventID());
        if (it == seriesKind.end())
            continue;
        ASSERT_EQ(qkvCalendarRecurrenceMaster, pEvent->GetRecurrenceState());
        CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern();
        ASSERT_TRUE(pPattern);
        const QKV_CALENDAR_PATTERN_OPTIONS& o = pPattern->GetRecurrenceOptions();
        const QKV_CALENDAR_PATTERN_OPTIONS& e = types[it->second];
        EXPECT_EQ(e.m_nRecurrenceType, o.m_nRecurrenceType);
        EXPECT_EQ(e.m_nData1, o.m_nData1) << it->second;
        EXPECT_EQ(e.m_nData2, o.m_nData2) << it->second;
        if (e.m_nRecurrenceType == qkvCalendarRecurrenceMonthNth || e.m_nRecurrenceType == qkvCalendarRecurrenceYearNth)
        {
            EXPECT_EQ(e.m_nData3, o.m_nData3) << it->second;
        }
        EXPECT_EQ(it->second % 3, pPattern->GetUseEndMethod());
        EXPECT_EQ(pEvent->GetEventID(), pPattern->GetMasterEventID());
        EXPECT_EQ(30, pPattern->GetDurationMinutes());
    }

    CQKVCalendarEventPtr ptrFullBack = ptr->GetEvent(ptrFull->GetEventID());
    ASSERT_FALSE(ptrFullBack.IsNull());
    EXPECT_STREQ(ptrFull->GetSubject(), ptrFullBack->GetSubject());
    EXPECT_STREQ(L"line 1\r\nline 2", ptrFullBack->GetBody());
    EXPECT_STREQ(L"c:\\sounds\\ding.wav", ptrFullBack->GetReminderSoundFile());
    EXPECT_EQ(DT(2024, 3, 6, 8), ptrFullBack->GetStartTime());
    EXPECT_EQ(DT(2024, 3, 6, 8, 45), ptrFullBack->GetEndTime());
    EXPECT_EQ(5, ptrFullBack->GetLabelID());
    EXPECT_EQ(3u, ptrFullBack->GetScheduleID());
    EXPECT_TRUE(ptrFullBack->IsMeeting() && ptrFullBack->IsPrivate() && ptrFullBack->IsReminder());
    EXPECT_EQ(25, ptrFullBack->GetReminderMinutesBeforeStart());
    EXPECT_EQ(2, ptrFullBack->GetBusyStatus());
    EXPECT_STREQ(L"3,12", ptrFullBack->GetIconIDs()->SaveToString());
    EXPECT_STREQ(L"40", ptrFullBack->GetCategories()->SaveToString());
    COleVariant varColour;
    ASSERT_TRUE(ptrFullBack->GetCustomProperties()->GetProperty(L"colour", varColour));
    EXPECT_STREQ(L"teal", varColour.bstrVal);
    EXPECT_EQ(1, ptrFullBack->GetCustomProperties()->GetCount());
    EXPECT_EQ((double)ptrFull->GetLastModificationTime(), (double)ptrFullBack->GetLastModificationTime());

    // The series' days: the change and the deletion hold; days are served whatever the order asked.
    CQKVCalendarEventPtr ptrMoved = FindInDay(ptr, DT(2024, 3, 5), qkvCalendarRecurrenceException, L"daily");
    ASSERT_FALSE(ptrMoved.IsNull());
    EXPECT_STREQ(L"moved", ptrMoved->GetSubject());
    EXPECT_EQ(DT(2024, 3, 5, 14), ptrMoved->GetStartTime());
    EXPECT_TRUE(FindInDay(ptr, DT(2024, 3, 7), qkvCalendarRecurrenceOccurrence, L"daily").IsNull());
    EXPECT_FALSE(FindInDay(ptr, DT(2024, 3, 8), qkvCalendarRecurrenceOccurrence, L"daily").IsNull());
    CQKVCalendarRecurrencePatternPtr ptrPattern = ptr->GetRecurrencePattern(ptrDaily->GetRecurrencePatternID());
    ASSERT_TRUE(ptrPattern);
    CQKVCalendarEventsPtr ptrExceptions = ptrPattern->GetExceptions();
    ASSERT_EQ(2, ptrExceptions->GetCount());
    int nDeleted = 0;
    for (int i = 0; i < 2; i++)
        nDeleted += ptrExceptions->GetAt(i)->IsRExceptionDeleted() ? 1 : 0;
    EXPECT_EQ(1, nDeleted);

    // The cache-free path gives the same day.
    ptr->SetCacheMode(qkvCalendarDPCacheModeOff);
    CQKVCalendarEventsPtr ptrDay = ptr->RetrieveDayEvents(DT(2024, 3, 6));
    std::set<CString> subjects;
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        subjects.insert(ptrDay->GetAt(i)->GetSubject());
    EXPECT_EQ(1u, subjects.count(ptrFull->GetSubject()));
    EXPECT_EQ(1u, subjects.count(L"daily"));
}

TEST_F(DbProvider, RowsWithNullsReadAsTheDefaults)
{
    ConnectionPtr pConnection = OpenConnection();
    // A bare event, an exception with a NULL deleted flag, one without its original times.
    pConnection->ExecuteDirect(L"INSERT INTO Event (EventID, StartDateTime, EndDateTime) VALUES (50, 45000.375, 45000.4)");
    pConnection->ExecuteDirect(L"INSERT INTO Event (EventID, StartDateTime, EndDateTime) VALUES (51, NULL, 45000.4)");
    pConnection->ExecuteDirect(L"INSERT INTO RecurrencePattern (RecurrencePatternID, PatternStartDateTime, StartDateTime, "
                               L"Duration, UseEnd, RecurrenceTypeID, IsEveryWeekDay, OccurrenceInterval, MasterEventID) "
                               L"VALUES (7, 45000, 0.375, 60, NULL, 1, 5, 3, 52)");
    pConnection->ExecuteDirect(L"INSERT INTO Event (EventID, StartDateTime, EndDateTime, RecurrenceState, "
                               L"RecurrencePatternID) VALUES (52, 45000.375, 2958465.4, 1, 7)");
    pConnection->ExecuteDirect(L"INSERT INTO Event (EventID, StartDateTime, EndDateTime, RecurrenceState, "
                               L"RecurrencePatternID, ISRecurrenceExceptionDeleted, RExceptionStartTimeOrig, "
                               L"RExceptionEndTimeOrig) VALUES (53, 45001.375, 45001.4, 3, 7, NULL, 45001.375, 45001.4)");
    pConnection->ExecuteDirect(L"INSERT INTO Event (EventID, StartDateTime, EndDateTime, RecurrenceState, "
                               L"RecurrencePatternID, RExceptionStartTimeOrig) VALUES (54, 45002.375, 45002.4, 3, 7, 45002.375)");

    CQKVCalendarEventPtr ptrBare = m_ptr->DoReadEvent(50);
    ASSERT_FALSE(ptrBare.IsNull());
    EXPECT_STREQ(L"", ptrBare->GetSubject());
    EXPECT_FALSE(ptrBare->IsReminder());
    EXPECT_EQ(0, ptrBare->GetReminderMinutesBeforeStart());
    EXPECT_EQ(0.0, (double)ptrBare->GetCreationTime());
    EXPECT_TRUE(m_ptr->DoReadEvent(51).IsNull()) << "a required column is NULL";

    // Normal and master rows hand their recurrence state and pattern id to the provider base, 0 included.
    const struct
    {
        DWORD dwID;
        long nState, nPatternID;
    } rowStates[] = {{50, 0, 0}, {52, 1, 7}};
    for (const auto& r : rowStates)
    {
        CQKVCalendarEventPtr ptrRow = m_ptr->DoReadEvent(r.dwID);
        ASSERT_FALSE(ptrRow.IsNull());
        COleVariant varState, varPatternID;
        ASSERT_TRUE(ptrRow->GetCustomProperties()->GetProperty(L"process_RecurrenceState", varState)) << r.dwID;
        ASSERT_TRUE(ptrRow->GetCustomProperties()->GetProperty(L"process_RecurrencePatternID", varPatternID)) << r.dwID;
        EXPECT_EQ(VT_I4, varState.vt);
        EXPECT_EQ(r.nState, varState.lVal);
        EXPECT_EQ(VT_I4, varPatternID.vt);
        EXPECT_EQ(r.nPatternID, varPatternID.lVal);
    }

    // Every weekday whatever the interval says; no end for a NULL end method.
    CQKVCalendarRecurrencePatternPtr ptrPattern = m_ptr->DoReadRecurrencePattern(7);
    ASSERT_TRUE(ptrPattern);
    EXPECT_EQ(1, ptrPattern->GetRecurrenceOptions().m_nData1);
    EXPECT_EQ(1, ptrPattern->GetRecurrenceOptions().m_nData2);
    EXPECT_EQ(qkvCalendarPatternNoEndDate, ptrPattern->GetUseEndMethod());
    CQKVCalendarEventsPtr ptrExceptions = ptrPattern->GetExceptions();
    ASSERT_EQ(1, ptrExceptions->GetCount());
    EXPECT_EQ(53u, ptrExceptions->GetAt(0)->GetEventID());
    EXPECT_TRUE(ptrExceptions->GetAt(0)->IsRExceptionDeleted());

    // Options words by type, and the unknown types.
    const struct
    {
        LPCWSTR pszValues;
        BOOL bResult;
        int nType, n1, n2, n3;
    } rows[] = {
        {L"1, 0, 3, NULL, NULL, NULL, NULL, NULL", TRUE, 1, 0, 3, -1},
        {L"6, NULL, NULL, NULL, 11, NULL, 2, 4", TRUE, 6, 2, 4, 11},
        {L"4, NULL, 2, NULL, NULL, NULL, 3, NULL", FALSE, 4, 2, 3, -1},
        {L"7, 1, 1, 1, 1, 1, 1, 1", FALSE, 7, -1, -1, -1},
    };
    for (const auto& r : rows)
    {
        pConnection->ExecuteDirect(L"DELETE FROM RecurrencePattern WHERE RecurrencePatternID = 9");
        pConnection->ExecuteDirect(CString(L"INSERT INTO RecurrencePattern (RecurrencePatternID, RecurrenceTypeID, "
                                           L"IsEveryWeekDay, OccurrenceInterval, DayOfWeekMask, MonthOfYear, DayOfMonth, "
                                           L"DayOccurrenceTypeID, DayMask) VALUES (9, ") +
                                   r.pszValues + L")");
        Command select;
        select.PutRefActiveConnection(pConnection);
        select.PutCommandText(L"SELECT * FROM RecurrencePattern WHERE RecurrencePatternID = 9");
        RecordsetPtr rs = select.Execute();
        QKV_CALENDAR_PATTERN_OPTIONS o = {-1, -1, -1, -1};
        EXPECT_EQ(r.bResult, m_ptr->ReadRecurrenceOptions(rs.get(), o)) << (LPCSTR)CStringA(r.pszValues);
        EXPECT_EQ(r.nType, o.m_nRecurrenceType);
        EXPECT_EQ(r.n1, o.m_nData1) << (LPCSTR)CStringA(r.pszValues);
        EXPECT_EQ(r.n2, o.m_nData2) << (LPCSTR)CStringA(r.pszValues);
        EXPECT_EQ(r.n3, o.m_nData3) << (LPCSTR)CStringA(r.pszValues);
    }

    // Half a second before midnight is the next day.
    CQKVCalendarEventsPtr ptrDay = m_ptr->DoRetrieveDayEvents(COleDateTime(44999.0 + 1.0 - 0.4 / 86400));
    ASSERT_TRUE(ptrDay);
    EXPECT_GE(ptrDay->FindIndexByID(50), 0);
}

// The columns a pattern is stored in are the file's form, which other installations read: each kind
// of rule writes its words to the columns of its type, and the end to the columns of its method.
TEST_F(DbProvider, PatternsAreStoredInTheColumnsOfTheirKindAndEnd)
{
    const struct
    {
        QKV_CALENDAR_PATTERN_OPTIONS options;
        int nEndMethod;
        LPCWSTR pszColumns;   // the type's columns, in the order of their values
        long anValues[3];
    } cases[] = {
        {{qkvCalendarRecurrenceDaily, 0, 3, 0}, qkvCalendarPatternEndDate, L"IsEveryWeekDay, OccurrenceInterval", {0, 3}},
        {{qkvCalendarRecurrenceDaily, 1, 1, 0}, qkvCalendarPatternEndAfterOccurrences, L"IsEveryWeekDay, OccurrenceInterval", {1, 0}},
        {{qkvCalendarRecurrenceWeekly, 2, 0x22, 0}, qkvCalendarPatternNoEndDate, L"OccurrenceInterval, DayOfWeekMask", {2, 0x22}},
        {{qkvCalendarRecurrenceMonthly, 4, 15, 0}, qkvCalendarPatternEndDate, L"OccurrenceInterval, DayOfMonth", {4, 15}},
        {{qkvCalendarRecurrenceMonthNth, 5, 3, 0x04}, qkvCalendarPatternEndAfterOccurrences,
         L"OccurrenceInterval, DayOccurrenceTypeID, DayMask", {5, 3, 0x04}},
        {{qkvCalendarRecurrenceYearly, 6, 20, 0}, qkvCalendarPatternNoEndDate, L"MonthOfYear, DayOfMonth", {6, 20}},
        {{qkvCalendarRecurrenceYearNth, 2, 0x08, 11}, qkvCalendarPatternEndDate, L"DayOccurrenceTypeID, DayMask, MonthOfYear",
         {2, 0x08, 11}},
    };
    const COleDateTime dtStart = DT(2024, 1, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE((LPCSTR)CStringA(c.pszColumns));
        CQKVCalendarEventPtr ptrMaster = AddSeries(L"series", c.options, c.nEndMethod, dtStart);
        CString strSql;
        strSql.Format(L"SELECT RecurrenceTypeID, UseEnd, PatternEndDateTime, EndAfterOccurrence, %s FROM RecurrencePattern "
                      L"WHERE RecurrencePatternID = %u",
                      c.pszColumns, ptrMaster->GetRecurrencePatternID());
        Command select;
        select.PutRefActiveConnection(OpenConnection());
        select.PutCommandText(strSql);
        RecordsetPtr rs = select.Execute();
        ASSERT_FALSE(rs->GetEOF());
        Fields fields = rs->GetFields();
        EXPECT_EQ(c.options.m_nRecurrenceType, fields.GetItem(0L).GetValue().lVal);
        EXPECT_EQ(c.nEndMethod, fields.GetItem(1L).GetValue().lVal);
        // Only a series that ends by a date has an end date; one that ends after a count keeps it.
        const double dEnd = c.nEndMethod == qkvCalendarPatternEndDate ? (double)(dtStart + COleDateTimeSpan(400.0)) : 0.0;
        EXPECT_EQ(dEnd, fields.GetItem(2L).GetValue().dblVal);
        if (c.nEndMethod == qkvCalendarPatternEndAfterOccurrences)
        {
            EXPECT_EQ(12, fields.GetItem(3L).GetValue().lVal);
        }
        for (long i = 0; i < fields.GetCount() - 4; i++)
            EXPECT_EQ(c.anValues[i], fields.GetItem(4 + i).GetValue().lVal) << i;
    }
}

// The options row is outside data: without one, or with a text that is no options document, the calendar
// opens and keeps the options it has.
TEST_F(DbProvider, OptionsThatCannotBeReadLeaveTheCalendarsOwn)
{
    m_ptr->Close();
    for (LPCWSTR pszRow : {(LPCWSTR)NULL, L"''", L"'<Calendar><Options'", L"'no options here'", L"NULL"})
    {
        SCOPED_TRACE(pszRow ? (LPCSTR)CStringA(pszRow) : "no row");
        ConnectionPtr pConnection = OpenConnection();
        pConnection->ExecuteDirect(L"DELETE FROM Options");
        if (pszRow)
            pConnection->ExecuteDirect(CString(L"INSERT INTO Options (SaveDateTime, XMLData) VALUES (1.0, ") + pszRow + L")");
        pConnection->Close();
        CProviderPtr ptr = NewProvider();
        CQKVSmartPtrInternalT<CQKVCalendarOptions> ptrOptions(new CQKVCalendarOptions());
        ptrOptions->SetDataProvider(ptr);
        ptrOptions->m_nWorkWeekMask = 0x15;
        ptrOptions->m_strTooltipAddNewText = L"own";
        ASSERT_TRUE(ptr->Open());
        EXPECT_EQ(0x15, ptrOptions->m_nWorkWeekMask);
        EXPECT_STREQ(L"own", ptrOptions->m_strTooltipAddNewText);
    }
}

TEST_F(DbProvider, OccurrenceRemindersThatAreNoNumbersAreDropped)
{
    CQKVCalendarEventPtr ptrMaster = AddSeries(L"series", kDailyEveryDay, qkvCalendarPatternNoEndDate, DT(2024, 5, 6));
    const DWORD dwPattern = ptrMaster->GetRecurrencePatternID();
    // The count, or a reminder flag, as a damaged file may hold it: the text does not convert to the
    // long its type says (its conversion used to throw out of the read).
    const LPCWSTR values[] = {
        L"<CustomProperty Name=\"*qkv*OccRMD_Count\" Value=\"x\" VariantType=\"3\"/>",
        L"<CustomProperty Name=\"*qkv*OccRMD_Count\" Value=\"1\" VariantType=\"3\"/>"
        L"<CustomProperty Name=\"*qkv*OccRMD_IsReminder[0]\" Value=\"x\" VariantType=\"3\"/>",
    };
    ConnectionPtr pConnection = OpenConnection();
    for (LPCWSTR pszValues : values)
    {
        pConnection->ExecuteDirect(CString(L"UPDATE RecurrencePattern SET CustomPropertiesXMLData = "
                                           L"'<Calendar CompactMode=\"1\"><CustomProperties>") +
                                   pszValues + L"</CustomProperties></Calendar>'");
        CQKVCalendarRecurrencePatternPtr ptrPattern;
        EXPECT_NO_THROW(ptrPattern = m_ptr->ReadRecurrencePattern(dwPattern)) << (LPCSTR)CStringA(pszValues);
        ASSERT_TRUE(ptrPattern) << (LPCSTR)CStringA(pszValues);
        EXPECT_EQ(0, ptrPattern->GetOccReminders().GetSize());
        EXPECT_EQ(qkvCalendarRecurrenceDaily, ptrPattern->GetRecurrenceOptions().m_nRecurrenceType);
    }
}

TEST_F(DbProvider, IdsAreTheOwnRowsAndFailedStatementsAreFailures)
{
    CQKVCalendarEventPtr ptrFirst = AddEvent(DT(2024, 6, 1, 9), DT(2024, 6, 1, 10), L"first");
    // Another program inserts in between: the next id is still the provider's own row.
    ConnectionPtr pOther = OpenConnection();
    CQKVCalendarEventPtr ptrSecond = m_ptr->CreateNewEvent();
    ptrSecond->SetStartTime(DT(2024, 6, 2, 9));
    ptrSecond->SetEndTime(DT(2024, 6, 2, 10));
    ptrSecond->SetSubject(L"second");
    pOther->ExecuteDirect(L"INSERT INTO Event (Subject) VALUES ('other')");
    ASSERT_TRUE(m_ptr->AddEvent(ptrSecond));
    CQKVCalendarEventPtr ptrRead = m_ptr->DoReadEvent(ptrSecond->GetEventID());
    ASSERT_FALSE(ptrRead.IsNull());
    EXPECT_STREQ(L"second", ptrRead->GetSubject());

    CQKVCalendarEventPtr ptrSeries = AddSeries(L"series", kDailyEveryDay, qkvCalendarPatternNoEndDate, DT(2024, 6, 3));
    CQKVCalendarRecurrencePatternPtr ptrPattern = m_ptr->GetRecurrencePattern(ptrSeries->GetRecurrencePatternID());
    ASSERT_TRUE(ptrPattern);

    // The database refuses every change from now on.
    for (LPCWSTR psz : {L"UPDATE", L"DELETE", L"INSERT"})
    {
        for (LPCWSTR pszTable : {L"Event", L"RecurrencePattern", L"Options"})
        {
            CString strSql;
            strSql.Format(L"CREATE TRIGGER refuse_%s_%s BEFORE %s ON %s BEGIN SELECT RAISE(ABORT, 'refused'); END", psz,
                          pszTable, psz, pszTable);
            pOther->ExecuteDirect(strSql);
        }
    }
    CCountingSink sink;
    sink.Advise(m_ptr->GetConnection(), QKV_NC_CALENDAR_PATTERN_DELETED);
    m_ptr->SetNotificationsSendingDisabled(TRUE);
    DWORD dwIgnored = 0;
    ptrFirst->SetSubject(L"changed");
    EXPECT_FALSE(m_ptr->DoUpdateEvent(ptrFirst));
    EXPECT_FALSE(m_ptr->DoDeleteEvent(ptrFirst));
    EXPECT_FALSE(m_ptr->DoCreateEvent(ptrFirst, dwIgnored));
    EXPECT_FALSE(m_ptr->DoUpdateRecurrencePattern(ptrPattern));
    EXPECT_FALSE(m_ptr->DoCreateRecurrencePattern(ptrPattern, dwIgnored));
    EXPECT_FALSE(m_ptr->DoDeleteRecurrencePattern(ptrPattern));
    EXPECT_EQ(0, sink.Count(QKV_NC_CALENDAR_PATTERN_DELETED));
    EXPECT_EQ(3, Count(L"SELECT COUNT(*) FROM Event WHERE Subject IN ('first', 'second', 'series')"));

    // Options: the failed save keeps the old row.
    pOther->ExecuteDirect(L"DROP TRIGGER refuse_DELETE_Options");
    pOther->ExecuteDirect(L"DROP TRIGGER refuse_INSERT_Options");
    ASSERT_TRUE(m_ptr->SaveOptionsXML(L"<Calendar first=\"1\"/>"));
    ASSERT_TRUE(m_ptr->SaveOptionsXML(L"<Calendar second=\"1\"/>"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Options"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Options WHERE XMLData LIKE '%second%' AND OptionsID = 2"));
    pOther->ExecuteDirect(L"CREATE TRIGGER refuse_INSERT_Options BEFORE INSERT ON Options BEGIN SELECT RAISE(ABORT, 'x'); END");
    EXPECT_FALSE(m_ptr->SaveOptionsXML(L"<Calendar third=\"1\"/>"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Options WHERE XMLData LIKE '%second%'"));

    // Once the database takes changes again: a delete matching no row is done, and the pattern's
    // deletion is announced even with notifications suspended.
    for (LPCWSTR psz : {L"UPDATE", L"DELETE"})
    {
        for (LPCWSTR pszTable : {L"Event", L"RecurrencePattern"})
        {
            CString strSql;
            strSql.Format(L"DROP TRIGGER refuse_%s_%s", psz, pszTable);
            pOther->ExecuteDirect(strSql);
        }
    }
    CQKVCalendarEventPtr ptrNowhere = m_ptr->CreateNewEvent(99999);
    EXPECT_TRUE(m_ptr->DoDeleteEvent(ptrNowhere));
    EXPECT_TRUE(m_ptr->DoDeleteRecurrencePattern(ptrPattern));
    EXPECT_EQ(1, sink.Count(QKV_NC_CALENDAR_PATTERN_DELETED));
    sink.UnadviseAll();
}

TEST_F(DbProvider, SchedulesAreSavedOverTheStoredOnes)
{
    ConnectionPtr pOther = OpenConnection();
    pOther->ExecuteDirect(L"INSERT INTO Schedules (ScheduleID, Name, Modified) VALUES (2, 'two', 1.0)");
    pOther->ExecuteDirect(L"INSERT INTO Schedules (ScheduleID, Name, Modified) VALUES (3, 'three', 1.0)");
    CQKVCalendarSchedules* pSchedules = m_ptr->GetSchedules();
    pSchedules->RemoveAll();
    pSchedules->Add(new CQKVCalendarSchedule(1, L"one"), FALSE);
    pSchedules->Add(new CQKVCalendarSchedule(2, L"two"), FALSE);
    m_ptr->SaveSchedules();

    // 1 is added under its own id, 2 is unchanged and stays unwritten, 3 goes.
    EXPECT_EQ(2, Count(L"SELECT COUNT(*) FROM Schedules"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Schedules WHERE ScheduleID = 2 AND Modified = 1.0"));
    EXPECT_EQ(1u, pSchedules->GetAt(0)->GetID());
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Schedules WHERE ScheduleID = 1 AND Name = 'one'"));

    // A renamed one is rewritten; the ids of a delete go in as values.
    pSchedules->GetAt(1)->SetName(L"two'); DELETE FROM Schedules; --");
    m_ptr->SaveSchedules();
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Schedules WHERE ScheduleID = 2 AND Modified <> 1.0"));
    pOther->ExecuteDirect(L"INSERT INTO Schedules (ScheduleID, Name) VALUES (7, 'seven')");
    CUIntArray arIDs;
    arIDs.Add(1);
    arIDs.Add(7);
    m_ptr->DeleteSchedules(arIDs);
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Schedules"));
    CQKVCalendarSchedulesPtr ptrLoaded = m_ptr->LoadSchedules();
    ASSERT_TRUE(ptrLoaded);
    ASSERT_EQ(1, ptrLoaded->GetCount());
    EXPECT_STREQ(L"two'); DELETE FROM Schedules; --", ptrLoaded->GetAt(0)->GetName());
}

// Without the stored schedules nothing can be compared with them: every schedule would look new and be
// stored a second time. Nothing is written, and the save says it failed; once they can be read again the
// changes are saved.
TEST_F(DbProvider, SchedulesAreNotWrittenWhileTheStoredOnesCannotBeRead)
{
    CQKVCalendarSchedules* pSchedules = m_ptr->GetSchedules();
    ASSERT_TRUE(pSchedules->AddNewSchedule(L"one"));
    ASSERT_TRUE(pSchedules->AddNewSchedule(L"two"));
    ASSERT_TRUE(m_ptr->Save());
    ASSERT_TRUE(pSchedules->AddNewSchedule(L"three"));
    pSchedules->GetAt(0)->SetName(L"one, renamed");

    m_ptr->m_bSchedulesUnreadable = TRUE;
    EXPECT_FALSE(m_ptr->SaveSchedules());
    EXPECT_FALSE(m_ptr->Save());
    EXPECT_EQ(2, Count(L"SELECT COUNT(*) FROM Schedules"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Schedules WHERE Name = 'one'"));

    m_ptr->m_bSchedulesUnreadable = FALSE;
    EXPECT_TRUE(m_ptr->Save());
    EXPECT_EQ(3, Count(L"SELECT COUNT(*) FROM Schedules"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Schedules WHERE Name = 'one, renamed'"));
}

// Events are stored with the id their schedule has in memory: saving must not give the schedule another.
TEST_F(DbProvider, SchedulesKeepTheIdsTheirEventsWereStoredWith)
{
    CQKVCalendarSchedules* pSchedules = m_ptr->GetSchedules();
    ASSERT_TRUE(pSchedules->AddNewSchedule(L"one"));
    ASSERT_TRUE(pSchedules->AddNewSchedule(L"two"));
    ASSERT_TRUE(m_ptr->Save());
    // The highest one goes, and a new one takes its number in memory (the table's counter is past it).
    ASSERT_TRUE(pSchedules->RemoveSchedule(2));
    ASSERT_TRUE(m_ptr->Save());
    ASSERT_TRUE(pSchedules->AddNewSchedule(L"new"));
    const UINT uNew = pSchedules->GetAt(1)->GetID();
    CQKVCalendarEventPtr ptrEvent = m_ptr->CreateNewEvent();
    ptrEvent->SetStartTime(DT(2024, 5, 1, 9));
    ptrEvent->SetEndTime(DT(2024, 5, 1, 10));
    ptrEvent->SetScheduleID(uNew);
    ASSERT_TRUE(m_ptr->AddEvent(ptrEvent));
    ASSERT_TRUE(m_ptr->Save());
    EXPECT_EQ(uNew, pSchedules->GetAt(1)->GetID());
    m_ptr->Close();

    CProviderPtr ptr = NewProvider();
    ASSERT_TRUE(ptr->Open());
    int nIndex = ptr->GetSchedules()->FindIndex(uNew);
    ASSERT_GE(nIndex, 0);
    EXPECT_STREQ(L"new", ptr->GetSchedules()->GetAt(nIndex)->GetName());
    EXPECT_EQ(uNew, ptr->GetEvent(ptrEvent->GetEventID())->GetScheduleID());

    // Another program has taken the id meanwhile: the schedule gets a new one, and its events follow it.
    OpenConnection()->ExecuteDirect(L"INSERT INTO Schedules (ScheduleID, Name) VALUES (5, 'theirs')");
    CQKVCalendarEventPtr ptrStored = ptr->GetEvent(ptrEvent->GetEventID());
    ptrStored->SetScheduleID(5);
    ASSERT_TRUE(ptr->ChangeEvent(ptrStored));
    CQKVCalendarSchedulesPtr ptrAdded(new CQKVCalendarSchedules());
    ptrAdded->Add(new CQKVCalendarSchedule(5, L"mine"), FALSE);
    ptr->AddSchedules(ptrAdded);
    const UINT uMoved = ptrAdded->GetAt(0)->GetID();
    EXPECT_NE(5u, uMoved);
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Schedules WHERE ScheduleID = 5 AND Name = 'theirs'"));
    CString strSql;
    strSql.Format(L"SELECT COUNT(*) FROM Schedules WHERE ScheduleID = %u AND Name = 'mine'", uMoved);
    EXPECT_EQ(1, Count(strSql));
    strSql.Format(L"SELECT COUNT(*) FROM Event WHERE ScheduleID = %u", uMoved);
    EXPECT_EQ(1, Count(strSql));
    EXPECT_EQ(uMoved, ptr->GetEvent(ptrEvent->GetEventID())->GetScheduleID()) << "the cache follows";
}

// A delete-all whose commit finds the file read by another program fails as a whole, and leaves no
// transaction behind: later writes would join it, report success, and be undone at Close.
TEST_F(DbProvider, AFailedDeleteAllIsReportedAndLeavesLaterWritesStanding)
{
    AddEvent(DT(2024, 5, 1, 9), DT(2024, 5, 1, 10), L"kept");
    m_ptr->Close();
    ConnectionPtr pApp = OpenConnection();
    pApp->PutCommandTimeout(0);
    CProviderPtr ptr = NewProvider();
    ASSERT_TRUE(ptr->OpenWithConnection(pApp));
    ConnectionPtr pReader = OpenConnection();
    pReader->ExecuteDirect(L"BEGIN");
    pReader->ExecuteDirect(L"SELECT COUNT(*) FROM Event");
    EXPECT_FALSE(ptr->RemoveAllEvents());
    EXPECT_EQ(0, pApp->GetTransactionLevel());
    pReader->ExecuteDirect(L"COMMIT");

    CQKVCalendarEventPtr ptrLater = ptr->CreateNewEvent();
    ptrLater->SetStartTime(DT(2024, 5, 2, 9));
    ptrLater->SetEndTime(DT(2024, 5, 2, 10));
    ptrLater->SetSubject(L"later");
    ASSERT_TRUE(ptr->AddEvent(ptrLater));
    ptr->Close();
    pApp->Close();
    EXPECT_EQ(2, Count(L"SELECT COUNT(*) FROM Event WHERE Subject IN ('kept', 'later')"));

    // Nothing in the way: both tables are emptied.
    ptr = NewProvider();
    ASSERT_TRUE(ptr->Open());
    EXPECT_TRUE(ptr->RemoveAllEvents());
    EXPECT_EQ(0, Count(L"SELECT COUNT(*) FROM Event"));
}

// A cache mode chosen for the provider stays through Close and Open; what the cache held does not.
TEST_F(DbProvider, CloseKeepsTheCacheModeAndEmptiesTheCache)
{
    AddEvent(DT(2024, 5, 1, 9), DT(2024, 5, 1, 10), L"before");
    m_ptr->SetCacheMode(qkvCalendarDPCacheModeOnClear);
    ASSERT_EQ(1, m_ptr->RetrieveDayEvents(DT(2024, 5, 1))->GetCount());
    m_ptr->Close();
    OpenConnection()->ExecuteDirect(L"UPDATE Event SET Subject = 'after'");
    ASSERT_TRUE(m_ptr->Open());
    EXPECT_EQ(qkvCalendarDPCacheModeOnClear, m_ptr->GetCacheMode());
    CQKVCalendarEventsPtr ptrDay = m_ptr->RetrieveDayEvents(DT(2024, 5, 1));
    ASSERT_TRUE(ptrDay && ptrDay->GetCount() == 1);
    EXPECT_STREQ(L"after", ptrDay->GetAt(0)->GetSubject());
}

// A day asked for half a second or less before midnight is the next day, with the cache off and through
// the stretch of days read ahead into it, and again from the cache.
TEST_F(DbProvider, HalfASecondBeforeMidnightIsTheNextDay)
{
    AddEvent(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), L"5 March");
    AddEvent(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), L"6 March");
    const struct
    {
        double dSecondsBeforeMidnight;
        LPCWSTR pszDay;
    } times[] = {{0.4, L"6 March"}, {0.6, L"5 March"}};
    for (int eMode : {qkvCalendarDPCacheModeOff, qkvCalendarDPCacheModeOnRepeat, qkvCalendarDPCacheModeOnClear})
    {
        for (const auto& t : times)
        {
            m_ptr->SetCacheMode(eMode);
            const COleDateTime dtAsked((DATE)DT(2024, 3, 6) - t.dSecondsBeforeMidnight / 86400);
            for (int nTime = 0; nTime < 2; nTime++)
            {
                CQKVCalendarEventsPtr ptrDay = m_ptr->RetrieveDayEvents(dtAsked);
                ASSERT_TRUE(ptrDay);
                ASSERT_EQ(1, ptrDay->GetCount()) << eMode << " " << t.dSecondsBeforeMidnight;
                EXPECT_STREQ(t.pszDay, ptrDay->GetAt(0)->GetSubject()) << eMode << " " << t.dSecondsBeforeMidnight;
            }
        }
    }
}

TEST_F(DbProvider, UpcomingRemindersIncludeMastersDueThroughAnException)
{
    // A master without a reminder whose exception has one, due in the window.
    CQKVCalendarEventPtr ptrMaster = AddSeries(L"standup", kDailyEveryDay, qkvCalendarPatternEndAfterOccurrences, DT(2024, 9, 2));
    CQKVCalendarEventPtr ptrOcc = FindInDay(m_ptr, DT(2024, 9, 4), qkvCalendarRecurrenceOccurrence, L"standup");
    ASSERT_FALSE(ptrOcc.IsNull());
    ASSERT_TRUE(ptrOcc->MakeAsRException());
    ptrOcc->SetReminder(TRUE);
    ptrOcc->SetReminderMinutesBeforeStart(15);
    ASSERT_TRUE(m_ptr->ChangeEvent(ptrOcc));
    CQKVCalendarEventPtr ptrLater = AddEvent(DT(2024, 9, 20, 9), DT(2024, 9, 20, 10), L"later");
    ptrLater->SetReminder(TRUE);
    ASSERT_TRUE(m_ptr->ChangeEvent(ptrLater));
    AddEvent(DT(2024, 9, 4, 9), DT(2024, 9, 4, 10), L"no reminder");

    std::set<CString> due;
    CQKVCalendarEventsPtr ptrDue = m_ptr->GetUpcomingEvents(DT(2024, 9, 4, 8), COleDateTimeSpan(0, 2, 0, 0));
    for (int i = 0; ptrDue && i < ptrDue->GetCount(); i++)
        due.insert(ptrDue->GetAt(i)->GetSubject());
    EXPECT_EQ(std::set<CString>({L"standup"}), due);

    // A zero period lists every normal and master event.
    ptrDue = m_ptr->GetUpcomingEvents(DT(2024, 9, 4, 8), COleDateTimeSpan());
    ASSERT_TRUE(ptrDue);
    EXPECT_EQ(3, ptrDue->GetCount());
}

namespace
{
// The details of SQLite's plan for the text of a Jet statement.
std::vector<std::string> QueryPlan(const ConnectionPtr& pConnection, LPCWSTR pszJet)
{
    std::vector<std::string> arSteps;
    CStringA strSql(L"EXPLAIN QUERY PLAN " + TranslateJetSql(pszJet).strSql);
    sqlite3_stmt* pStmt = NULL;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(pConnection->GetHandle(), strSql, -1, &pStmt, NULL)) << (LPCSTR)strSql;
    while (pStmt && sqlite3_step(pStmt) == SQLITE_ROW)
        arSteps.push_back(reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 3)));
    sqlite3_finalize(pStmt);
    return arSteps;
}
} // namespace

TEST_F(DbProvider, DayQueriesFindTheirRowsThroughTheDayIndex)
{
    // The plan: the rows of each state by state and start (the series of a stretch too, with their
    // lower bound), the longest span of a state from its own index; no pass over the table.
    for (const CString& strJet : {QKVCalendarDatabaseStatements::DayEventsText(), QKVCalendarDatabaseStatements::PeriodEventsText()})
    {
        std::string strPlan;
        int nRanges = 0;
        for (const std::string& strStep : QueryPlan(m_ptr->Connection(), strJet))
        {
            strPlan += strStep + "\n";
            nRanges += strStep.find("INDEX EventDays (RecurrenceState=? AND StartDateTime>? AND StartDateTime<?)") != std::string::npos;
        }
        EXPECT_EQ(2, nRanges) << strPlan;
        EXPECT_NE(std::string::npos, strPlan.find("INDEX EventSpans (RecurrenceState=?)")) << strPlan;
        EXPECT_EQ(std::string::npos, strPlan.find("SCAN Event")) << strPlan;
    }

    // Rows written by any writer, and changed afterwards, are on their days and no others.
    ConnectionPtr pOther = OpenConnection();
    pOther->ExecuteDirect(L"INSERT INTO Event (StartDateTime, EndDateTime, Subject) VALUES "
                          L"(45200.375, 45200.5, 'plain'), (45200.9, 45203.1, 'four days'), "
                          L"(45200.5, 45200.375, 'ends before it starts'), (45200.5, 45199.5, 'ends the day before'), "
                          L"(45200.5, NULL, 'no end'), ('noon', 45200.5, 'a text start'), "
                          L"(-2.25, -1.5, 'before 1900'), (45210.5, 45210.6, 'moved'), (45211.5, 45211.6, 'deleted')");
    pOther->ExecuteDirect(L"UPDATE Event SET StartDateTime = 45212.5, EndDateTime = 45212.6 WHERE Subject = 'moved'");
    pOther->ExecuteDirect(L"DELETE FROM Event WHERE Subject = 'deleted'");
    const struct
    {
        double dDay;
        LPCWSTR pszSubjects;   // sorted, one ';' after each
    } days[] = {
        {45199, L""},
        {45200, L"ends before it starts;four days;plain;"},
        {45202, L"four days;"},
        {45203, L"four days;"},
        {45204, L""},
        {-1, L"before 1900;"},
        {-2, L"before 1900;"},
        {-3, L""},
        {45210, L""},
        {45211, L""},
        {45212, L"moved;"},
    };
    for (const auto& d : days)
    {
        CQKVCalendarEventsPtr ptrDay = m_ptr->DoRetrieveDayEvents(COleDateTime(d.dDay));
        ASSERT_TRUE(ptrDay) << d.dDay;
        std::set<CString> subjects;
        for (int i = 0; i < ptrDay->GetCount(); i++)
            subjects.insert(ptrDay->GetAt(i)->GetSubject());
        CString strSubjects;
        for (const CString& str : subjects)
            strSubjects += str + L";";
        EXPECT_STREQ(d.pszSubjects, strSubjects) << d.dDay;
    }
}

TEST_F(DbProvider, AFileWithoutTheDayIndexesGetsThemOnOpen)
{
    AddEvent(DT(2024, 5, 1, 9), DT(2024, 5, 1, 10), L"stored before");
    m_ptr->Close();
    {
        ConnectionPtr pOld = OpenConnection();
        for (LPCWSTR psz : {L"DROP INDEX EventDays", L"DROP INDEX EventSpans", L"DROP INDEX EventPatterns"})
            pOld->ExecuteDirect(psz);
        pOld->ExecuteDirect(L"INSERT INTO Event (StartDateTime, EndDateTime, Subject) VALUES (45413.5, 45413.6, 'old')");
    }
    CProviderPtr ptr = NewProvider();
    ASSERT_TRUE(ptr->Open());
    EXPECT_EQ(3, Count(L"SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN ('EventDays', "
                       L"'EventSpans', 'EventPatterns')"));
    CQKVCalendarEventsPtr ptrDay = ptr->DoRetrieveDayEvents(DT(2024, 5, 1));
    ASSERT_TRUE(ptrDay);
    EXPECT_EQ(2, ptrDay->GetCount());
}

TEST_F(DbProvider, ReadsShareOneTransactionAndLeaveNoneOpen)
{
    AddSeries(L"series", kDailyEveryDay, qkvCalendarPatternEndAfterOccurrences, DT(2024, 6, 3));
    ConnectionPtr pOther = OpenConnection();
    auto readAll = [this](int nEvents) {
        m_ptr->ClearCache();
        EXPECT_EQ(nEvents, m_ptr->GetAllEvents()->GetCount());
        EXPECT_EQ(1, m_ptr->RetrieveDayEvents(DT(2024, 6, 4))->GetCount());
        EXPECT_TRUE(m_ptr->DoReadRecurrencePattern(1));
    };
    readAll(1);
    // Nothing is left holding the file: another writer goes on at once.
    EXPECT_EQ(0, m_ptr->Connection()->GetTransactionLevel());
    pOther->PutCommandTimeout(0);
    pOther->ExecuteDirect(L"INSERT INTO Event (StartDateTime, EndDateTime, Subject) VALUES (45000, 45000.5, 'other')");
    // Inside the application's transaction they join it and leave it open for its owner.
    m_ptr->Connection()->BeginTrans();
    readAll(2);
    EXPECT_EQ(1, m_ptr->Connection()->GetTransactionLevel());
    m_ptr->Connection()->RollbackTrans();
}

TEST_F(DbProvider, RepeatedWritesAndReadsPrepareNoStatementAgain)
{
    // One of each once, so that every statement is prepared.
    auto writeAll = [this](int n) {
        CQKVCalendarEventPtr ptrEvent = AddEvent(DT(2024, 7, 1 + n, 9), DT(2024, 7, 1 + n, 10), L"single");
        ptrEvent->SetSubject(L"changed");
        EXPECT_TRUE(m_ptr->ChangeEvent(ptrEvent));
        AddSeries(L"series", kDailyEveryDay, qkvCalendarPatternEndAfterOccurrences, DT(2024, 7, 1 + n));
        m_ptr->ClearCache();
        EXPECT_TRUE(m_ptr->RetrieveDayEvents(DT(2024, 7, 1 + n)));
        EXPECT_TRUE(m_ptr->DoRetrieveDayEvents(DT(2024, 7, 1 + n)));
    };
    writeAll(0);
    const long nPrepared = m_ptr->Connection()->GetPreparedCount();
    for (int n = 1; n < 4; n++)
        writeAll(n);
    EXPECT_EQ(nPrepared, m_ptr->Connection()->GetPreparedCount());
}

// The event statements' parameters are set by place: each place holds the parameter of its name.
TEST_F(DbProvider, EventParametersAreWhereTheirPlacesSay)
{
    struct CTestCommand : public CQKVCalendarDatabaseDataProvider::CADOCommand
    {
        CTestCommand(const ADODB::ConnectionPtr& pConnection, LPCWSTR pszText) : CADOCommand(pConnection, pszText) {}
        ADODB::Parameters& GetParameters() { return m_pCommand->GetParameters(); }
    };
    using namespace QKVCalendarDatabaseStatements;
    static const struct
    {
        EEventParameter eParameter;
        LPCWSTR pszName;
    } kPlaces[] = {
        {eventStart, L"prm_StartDateTime"}, {eventEnd, L"prm_EndDateTime"}, {eventState, L"prm_RecurrenceState"},
        {eventAllDay, L"prm_IsAllDayEvent"}, {eventSubject, L"prm_Subject"}, {eventLocation, L"prm_Location"},
        {eventSoundFile, L"prm_RemainderSoundFile"}, {eventBody, L"prm_Body"}, {eventCreated, L"prm_Created"},
        {eventModified, L"prm_Modified"}, {eventBusyStatus, L"prm_BusyStatus"},
        {eventImportance, L"prm_ImportanceLevel"}, {eventLabelID, L"prm_LabelID"},
        {eventPatternID, L"prm_RecurrencePatternID"}, {eventScheduleID, L"prm_ScheduleID"},
        {eventDeleted, L"prm_IsRecurrenceExceptionDeleted"}, {eventStartOrig, L"prm_RExceptionStartTimeOrig"},
        {eventEndOrig, L"prm_RExceptionEndTimeOrig"}, {eventMeeting, L"prm_IsMeeting"},
        {eventPrivate, L"prm_IsPrivate"}, {eventReminder, L"prm_IsReminder"},
        {eventMinutes, L"prm_ReminderMinutesBeforeStart"}, {eventProperties, L"prm_CustomPropertiesXMLData"},
    };
    static_assert(_countof(kPlaces) == eventParameterCount, "every place");
    for (BOOL bUpdate : {FALSE, TRUE})
    {
        CQKVSmartPtrInternalT<CTestCommand> ptrCommand(
            new CTestCommand(m_ptr->Connection(), bUpdate ? EventUpdateText() : EventInsertText()));
        CreateEventParameters(ptrCommand, bUpdate);
        ADODB::Parameters& parameters = ptrCommand->GetParameters();
        ASSERT_EQ(bUpdate ? eventParameterCount + 1 : eventParameterCount, parameters.GetCount());
        for (const auto& place : kPlaces)
            EXPECT_STREQ(place.pszName, parameters.GetItem((long)place.eParameter).GetName()) << bUpdate;
        if (bUpdate)
            EXPECT_STREQ(L"prm_EventID", parameters.GetItem((long)eventKey).GetName());
    }
}

// The insert statements are the fixed wire texts, the blank before "Body" and after "RecurrencePattern"
// missing as they are; runs of blanks mean nothing to the database.
TEST(DbStatements, TheInsertTextsAreTheFixedWireTexts)
{
    auto Collapsed = [](CString str) {
        str.Replace(L'\t', L' ');
        while (str.Replace(L"  ", L" "))
            ;
        str.Trim();
        return std::wstring((LPCWSTR)str);
    };
    const struct
    {
        CString strText;
        LPCWSTR pszWire;
    } cases[] = {
        {QKVCalendarDatabaseStatements::EventInsertText(),
         L"PARAMETERS prm_StartDateTime DateTime, prm_EndDateTime DateTime, prm_RecurrenceState Integer, "
         L"prm_IsAllDayEvent Integer, prm_Subject TEXT, prm_Location TEXT, prm_RemainderSoundFile CHARACTER, "
         L"prm_Body TEXT, prm_Created DateTime, prm_Modified DateTime, prm_BusyStatus Integer, "
         L"prm_ImportanceLevel Integer, prm_LabelID Integer, prm_RecurrencePatternID Integer, prm_ScheduleID "
         L"Integer, prm_IsRecurrenceExceptionDeleted Integer, prm_RExceptionStartTimeOrig DateTime, "
         L"prm_RExceptionEndTimeOrig DateTime, prm_IsMeeting Integer, prm_IsPrivate Integer, prm_IsReminder "
         L"Integer, prm_ReminderMinutesBeforeStart Integer, prm_CustomPropertiesXMLData TEXT; "
         L"INSERT INTO Event ( StartDateTime, EndDateTime, RecurrenceState, IsAllDayEvent, Subject, Location, "
         L"RemainderSoundFile,Body, Created, Modified, BusyStatus, ImportanceLevel, LabelID, RecurrencePatternID, "
         L"ScheduleID, IsRecurrenceExceptionDeleted, RExceptionStartTimeOrig, RExceptionEndTimeOrig, IsMeeting, "
         L"IsPrivate, IsReminder, ReminderMinutesBeforeStart, CustomPropertiesXMLData) "
         L"VALUES ( prm_StartDateTime, prm_EndDateTime, prm_RecurrenceState, prm_IsAllDayEvent, prm_Subject, "
         L"prm_Location, prm_RemainderSoundFile, prm_Body, prm_Created, prm_Modified, prm_BusyStatus, "
         L"prm_ImportanceLevel, prm_LabelID, prm_RecurrencePatternID, prm_ScheduleID, "
         L"prm_IsRecurrenceExceptionDeleted, prm_RExceptionStartTimeOrig, prm_RExceptionEndTimeOrig, prm_IsMeeting, "
         L"prm_IsPrivate, prm_IsReminder, prm_ReminderMinutesBeforeStart, prm_CustomPropertiesXMLData)"},
        {QKVCalendarDatabaseStatements::PatternInsertText(),
         L"PARAMETERS prm_PatternStartDateTime DateTime, prm_PatternEndDateTime DateTime, prm_StartDateTime "
         L"DateTime, prm_Duration Integer, prm_EndAfterOccurrence Integer, prm_UseEnd Integer, "
         L"prm_RecurrenceTypeID Integer, prm_OccurrenceInterval Integer, prm_DayOfWeekMask Integer, "
         L"prm_DayOfMonth Integer, prm_MonthOfYear Integer, prm_IsEveryWeekDay Integer, prm_DayOccurrenceTypeID "
         L"Integer, prm_DayMask Integer, prm_MasterEventID Integer, prm_CustomPropertiesXMLData TEXT; "
         L"INSERT INTO RecurrencePattern( PatternStartDateTime, PatternEndDateTime, StartDateTime, Duration, "
         L"EndAfterOccurrence, UseEnd, RecurrenceTypeID, OccurrenceInterval, DayOfWeekMask, DayOfMonth, "
         L"MonthOfYear, IsEveryWeekDay, DayOccurrenceTypeID, DayMask, MasterEventID, CustomPropertiesXMLData ) "
         L"VALUES( prm_PatternStartDateTime, prm_PatternEndDateTime, prm_StartDateTime, prm_Duration, "
         L"prm_EndAfterOccurrence, prm_UseEnd, prm_RecurrenceTypeID, prm_OccurrenceInterval, prm_DayOfWeekMask, "
         L"prm_DayOfMonth, prm_MonthOfYear, prm_IsEveryWeekDay, prm_DayOccurrenceTypeID, prm_DayMask, "
         L"prm_MasterEventID, prm_CustomPropertiesXMLData )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Collapsed(c.strText), Collapsed(c.pszWire));
}

// The texts and id lists of an event of the event class are written from the event itself, without
// copies and without lists made for events that have none; a derived event is written as its getters
// answer.
TEST_F(DbProvider, EventsAreWrittenAsTheirGettersAnswer)
{
    struct CDerivedEvent : public CQKVCalendarEvent
    {
        explicit CDerivedEvent(CQKVCalendarData* pProvider) : CQKVCalendarEvent(pProvider) {}
        CString GetSubject() const override { return L"derived " + CQKVCalendarEvent::GetSubject(); }
        CString GetBody() const override { return L"body of its own"; }
        CQKVCalendarIconIDs* GetIconIDs() const override
        {
            CQKVCalendarIconIDs* pIcons = CQKVCalendarEvent::GetIconIDs();
            if (pIcons->GetCount() == 0)
                pIcons->Add(9);
            return pIcons;
        }
    };
    CQKVCalendarEventPtr ptrDerived(new CDerivedEvent(m_ptr));
    ptrDerived->SetStartTime(DT(2024, 3, 4, 9));
    ptrDerived->SetEndTime(DT(2024, 3, 4, 10));
    ptrDerived->SetSubject(L"meeting");
    ptrDerived->SetLocation(L"Room 4");
    ASSERT_TRUE(m_ptr->AddEvent(ptrDerived));

    CQKVCalendarEventPtr ptrPlain = AddEvent(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), L"plain");
    ptrPlain->SetBody(L"line 1\r\nline 2");
    ptrPlain->SetReminderSoundFile(L"c:\\ding.wav");
    ASSERT_TRUE(m_ptr->ChangeEvent(ptrPlain));
    // Writing made no id lists for the plain event.
    CQKVCalendarIconIDs* pIcons = NULL;
    CQKVCalendarEventCategoryIDs* pCategories = NULL;
    ASSERT_TRUE(ptrPlain->PeekIdLists(pIcons, pCategories));
    EXPECT_EQ(NULL, pIcons);
    EXPECT_EQ(NULL, pCategories);

    CProviderPtr ptrOther = NewProvider();
    ASSERT_TRUE(ptrOther->Open());
    CQKVCalendarEventPtr ptrDerivedBack = ptrOther->GetEvent(ptrDerived->GetEventID());
    ASSERT_TRUE(ptrDerivedBack);
    EXPECT_STREQ(L"derived meeting", ptrDerivedBack->GetSubject());
    EXPECT_STREQ(L"Room 4", ptrDerivedBack->GetLocation());
    EXPECT_STREQ(L"body of its own", ptrDerivedBack->GetBody());
    EXPECT_STREQ(L"", ptrDerivedBack->GetReminderSoundFile());
    EXPECT_STREQ(L"9", ptrDerivedBack->GetIconIDs()->SaveToString());
    CQKVCalendarEventPtr ptrPlainBack = ptrOther->GetEvent(ptrPlain->GetEventID());
    ASSERT_TRUE(ptrPlainBack);
    EXPECT_STREQ(L"plain", ptrPlainBack->GetSubject());
    EXPECT_STREQ(L"", ptrPlainBack->GetLocation());
    EXPECT_STREQ(L"line 1\r\nline 2", ptrPlainBack->GetBody());
    EXPECT_STREQ(L"c:\\ding.wav", ptrPlainBack->GetReminderSoundFile());
    EXPECT_EQ(0, ptrPlainBack->GetIconIDs()->GetCount());
    // The plain row holds no custom properties text (NULL or empty, as before).
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Event WHERE Subject = 'plain' AND "
                       L"(CustomPropertiesXMLData IS NULL OR CustomPropertiesXMLData = '')"));
}

TEST_F(DbProvider, EachStoreOperationReachesTheFileWholeOrNotAtAll)
{
    AddEvent(DT(2024, 8, 1, 9), DT(2024, 8, 1, 10), L"kept");
    const long nBefore = Count(L"SELECT COUNT(*) FROM Event");
    ConnectionPtr pOther = OpenConnection();

    // The pattern is refused, and so is the take-back of the master: no master stays without it.
    pOther->ExecuteDirect(L"CREATE TRIGGER refuse_pattern BEFORE INSERT ON RecurrencePattern BEGIN SELECT RAISE(ABORT, 'x'); END");
    pOther->ExecuteDirect(L"CREATE TRIGGER refuse_delete BEFORE DELETE ON Event BEGIN SELECT RAISE(ABORT, 'x'); END");
    CQKVCalendarEventPtr ptrMaster = m_ptr->CreateNewEvent();
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    ptrMaster->GetRecurrencePattern()->SetRecurrenceOptions(kDailyEveryDay);
    ptrMaster->GetRecurrencePattern()->SetPatternStartDate(DT(2024, 8, 2));
    ptrMaster->GetRecurrencePattern()->SetEndAfterOccurrences(3);
    ptrMaster->UpdateStartEndFromPattern();
    EXPECT_FALSE(m_ptr->AddEvent(ptrMaster));
    EXPECT_EQ(nBefore, Count(L"SELECT COUNT(*) FROM Event"));
    pOther->ExecuteDirect(L"DROP TRIGGER refuse_pattern");
    pOther->ExecuteDirect(L"DROP TRIGGER refuse_delete");

    // A list: the events that could be stored are, the one refused is not, and the result says so.
    pOther->ExecuteDirect(L"CREATE TRIGGER refuse_bad BEFORE INSERT ON Event WHEN NEW.Subject = 'bad' BEGIN "
                          L"SELECT RAISE(ABORT, 'x'); END");
    CQKVCalendarEventsPtr ptrList(new CQKVCalendarEvents());
    for (LPCWSTR psz : {L"first", L"bad", L"last"})
    {
        CQKVCalendarEventPtr ptrEvent = m_ptr->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 8, 5, 9));
        ptrEvent->SetEndTime(DT(2024, 8, 5, 10));
        ptrEvent->SetSubject(psz);
        ptrList->Add(ptrEvent, TRUE);
    }
    EXPECT_FALSE(m_ptr->AddEvents(ptrList));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Event WHERE Subject = 'first'"));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM Event WHERE Subject = 'last'"));
    EXPECT_EQ(nBefore + 2, Count(L"SELECT COUNT(*) FROM Event"));

    // A commit that cannot be made (another reader holds the file) fails the operation, stores
    // nothing, and the day does not show what the cache was given.
    m_ptr->Connection()->PutCommandTimeout(0);
    m_ptr->ClearCache();
    ASSERT_EQ(2, m_ptr->RetrieveDayEvents(DT(2024, 8, 5))->GetCount());
    {
        Command reading;
        reading.PutRefActiveConnection(pOther);
        reading.PutCommandText(L"SELECT EventID FROM Event");
        RecordsetPtr pReading = reading.Execute();
        ASSERT_FALSE(pReading->GetEOF());
        CQKVCalendarEventPtr ptrEvent = m_ptr->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 8, 5, 11));
        ptrEvent->SetEndTime(DT(2024, 8, 5, 12));
        ptrEvent->SetSubject(L"not committed");
        EXPECT_FALSE(m_ptr->AddEvent(ptrEvent));
    }
    EXPECT_EQ(0, Count(L"SELECT COUNT(*) FROM Event WHERE Subject = 'not committed'"));
    EXPECT_EQ(2, m_ptr->RetrieveDayEvents(DT(2024, 8, 5))->GetCount());
    EXPECT_EQ(0, m_ptr->Connection()->GetTransactionLevel());
}

TEST_F(DbProvider, APatternWithoutReminderStatesStoresNoText)
{
    CQKVCalendarEventPtr ptrSeries = AddSeries(L"series", kDailyEveryDay, qkvCalendarPatternEndAfterOccurrences, DT(2024, 9, 2));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM RecurrencePattern WHERE CustomPropertiesXMLData = ''"));
    // A pattern property of its own still goes as XML, and comes back.
    CQKVCalendarRecurrencePatternPtr ptrPattern = m_ptr->GetRecurrencePattern(ptrSeries->GetRecurrencePatternID());
    ASSERT_TRUE(ptrPattern);
    ptrPattern->GetCustomProperties()->SetProperty(L"color", COleVariant(L"green"));
    ASSERT_TRUE(m_ptr->DoUpdateRecurrencePattern(ptrPattern));
    EXPECT_EQ(1, Count(L"SELECT COUNT(*) FROM RecurrencePattern WHERE CustomPropertiesXMLData LIKE '%green%'"));
    CQKVCalendarRecurrencePatternPtr ptrRead = m_ptr->DoReadRecurrencePattern(ptrSeries->GetRecurrencePatternID());
    ASSERT_TRUE(ptrRead);
    COleVariant varColor;
    ASSERT_TRUE(ptrRead->GetCustomProperties()->GetProperty(L"color", varColor));
    EXPECT_STREQ(L"green", varColor.bstrVal);
}

// A stretch of days read next to cached days asks only for the series it does not hold: those that
// reach a cached neighbour day were read with it. Walking forward, backward and jumping, every day shows
// what the file holds for it (read day by day without a cache), for series that start or end on the
// days around the edges of the stretches.
TEST_F(DbProvider, StretchesNextToCachedDaysShowEverySeries)
{
    const COleDateTime dtWalk = DT(2024, 1, 1);
    auto day = [&](int n) { return dtWalk + COleDateTimeSpan((double)n); };
    // A stretch is six weeks: walking forward from day 0 the stretches start on days 42 and 84 next to
    // cached days; walking back from day 141 (a stretch of 141 to 182) they end on days 140 and 98.
    const struct
    {
        int nFirst, nLast;
    } series[] = {{0, 200}, {-10, 41}, {-10, 42}, {40, 41}, {41, 42}, {41, 60}, {42, 42}, {42, 90}, {43, 50},
                  {83, 84}, {84, 84}, {85, 86}, {60, 98}, {98, 98}, {57, 99}, {99, 99}, {99, 101}, {100, 140},
                  {140, 140}, {130, 141}, {141, 150}, {20, 58}};
    for (const auto& s : series)
    {
        CString strSubject;
        strSubject.Format(L"%d-%d", s.nFirst, s.nLast);
        CQKVCalendarEventPtr ptrMaster = m_ptr->CreateNewEvent();
        ptrMaster->SetSubject(strSubject);
        ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        pPattern->SetStartTime(DT(1899, 12, 30, 9));
        pPattern->SetDurationMinutes(30);
        pPattern->SetRecurrenceOptions(kDailyEveryDay);
        pPattern->SetPatternStartDate(day(s.nFirst));
        pPattern->SetPatternEndDate(day(s.nLast));
        ptrMaster->UpdateStartEndFromPattern();
        ASSERT_TRUE(m_ptr->AddEvent(ptrMaster));
    }
    AddEvent(day(42) + COleDateTimeSpan(0, 8, 0, 0), day(42) + COleDateTimeSpan(0, 9, 0, 0), L"single");

    CProviderPtr ptrTruth = NewProvider();
    ASSERT_TRUE(ptrTruth->Open());
    ptrTruth->SetCacheMode(qkvCalendarDPCacheModeOff);

    std::vector<int> forward, backward, jumps = {70, 30, 69, 31, 110, 0, 150, 29, 71};
    for (int n = 0; n <= 150; n++)
        forward.push_back(n);
    for (int n = 141; n >= -5; n--)
        backward.push_back(n);
    for (const std::vector<int>* pWalk : {&forward, &backward, &jumps})
    {
        m_ptr->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
        m_ptr->ClearCache();
        for (int n : *pWalk)
        {
            std::multiset<std::wstring> expected = subjects(ptrTruth->RetrieveDayEvents(day(n)));
            ASSERT_EQ(expected, subjects(m_ptr->RetrieveDayEvents(day(n)))) << "day " << n;
        }
    }
    // The jumps left gaps; the days in them are read next to cached days on both sides.
    for (int n = -5; n <= 150; n++)
        ASSERT_EQ(subjects(ptrTruth->RetrieveDayEvents(day(n))), subjects(m_ptr->RetrieveDayEvents(day(n)))) << "day " << n;
}

// In the repeating cache mode a new event is copied into the cache only when a day it reaches is cached
// (an event reaching none is read from the file with its days); one changed onto a cached day is there.
// Every day shows what the file holds, the cached ones at once.
TEST_F(DbProvider, NewEventsJoinTheCacheOnlyForCachedDays)
{
    m_ptr->SetCacheMode(qkvCalendarDPCacheModeOnRepeat);
    ASSERT_TRUE(m_ptr->RetrieveDayEvents(DT(2024, 5, 1)));   // caches 1 May to 11 June
    const struct
    {
        COleDateTime dtStart, dtEnd;
        BOOL bSeries;
        BOOL bHeld;
    } events[] = {
        {DT(2024, 9, 1, 9), DT(2024, 9, 1, 10), FALSE, FALSE},   // a day not cached
        {DT(2024, 5, 3, 9), DT(2024, 5, 3, 10), FALSE, TRUE},    // a cached day
        {DT(2024, 4, 29, 9), DT(2024, 5, 1, 10), FALSE, TRUE},   // into the first cached day
        {DT(2024, 6, 11, 23), DT(2024, 6, 14, 1), FALSE, TRUE},  // from the last one
        {DT(2024, 8, 1), DT(2024, 8, 20), TRUE, FALSE},          // a series on days not cached
        {DT(2024, 4, 20), DT(2024, 5, 10), TRUE, TRUE},          // a series reaching cached days
    };
    std::vector<CQKVCalendarEventPtr> added;
    for (const auto& e : events)
    {
        if (!e.bSeries)
        {
            added.push_back(AddEvent(e.dtStart, e.dtEnd, L"single"));
            continue;
        }
        CQKVCalendarEventPtr ptrMaster = m_ptr->CreateNewEvent();
        ptrMaster->SetSubject(L"series");
        ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        pPattern->SetStartTime(DT(1899, 12, 30, 9));
        pPattern->SetDurationMinutes(30);
        pPattern->SetRecurrenceOptions(kDailyEveryDay);
        pPattern->SetPatternStartDate(e.dtStart);
        pPattern->SetPatternEndDate(e.dtEnd);
        ptrMaster->UpdateStartEndFromPattern();
        ASSERT_TRUE(m_ptr->AddEvent(ptrMaster));
        added.push_back(ptrMaster);
    }
    for (size_t i = 0; i < added.size(); i++)
        EXPECT_EQ(events[i].bHeld, m_ptr->CacheHolds(added[i]->GetEventID())) << i;

    // Moved from a day not cached to a cached one.
    CQKVCalendarEventPtr ptrMoved = AddEvent(DT(2024, 10, 1, 9), DT(2024, 10, 1, 10), L"moved");
    EXPECT_FALSE(m_ptr->CacheHolds(ptrMoved->GetEventID()));
    ptrMoved->SetStartTime(DT(2024, 5, 7, 9));
    ptrMoved->SetEndTime(DT(2024, 5, 7, 10));
    ASSERT_TRUE(m_ptr->ChangeEvent(ptrMoved));

    CProviderPtr ptrTruth = NewProvider();
    ASSERT_TRUE(ptrTruth->Open());
    ptrTruth->SetCacheMode(qkvCalendarDPCacheModeOff);
    for (COleDateTime dtDay : {DT(2024, 4, 30), DT(2024, 5, 1), DT(2024, 5, 3), DT(2024, 5, 7), DT(2024, 5, 9),
                               DT(2024, 6, 12), DT(2024, 6, 14), DT(2024, 8, 10), DT(2024, 9, 1), DT(2024, 10, 1)})
    {
        std::multiset<std::wstring> expected = subjects(ptrTruth->RetrieveDayEvents(dtDay));
        EXPECT_EQ(expected, subjects(m_ptr->RetrieveDayEvents(dtDay))) << dtDay.Format(L"%Y-%m-%d");
    }
}

// An event keeps the times of creation and change it was stored with, whether read through the day
// cache or not: taking it into the cache is no change of it.
TEST_F(DbProvider, CachedEventsKeepTheirStoredStamps)
{
    SYSTEMTIME stStored = {2024, 2, 0, 6, 8, 0, 0, 0};
    AfxSetClockOverride(&stStored);
    struct ClockReset { ~ClockReset() { AfxSetClockOverride(NULL); } } clockReset;
    // Opened then, so that no stamp stored here lies before the opening (which would read as the opening).
    m_ptr->Close();
    ASSERT_TRUE(m_ptr->Open());
    CQKVCalendarEventPtr ptrAdded = AddEvent(DT(2024, 5, 2, 9), DT(2024, 5, 2, 10), L"stamped");
    const COleDateTime dtStored = DT(2024, 2, 6, 8);
    EXPECT_EQ(dtStored, ptrAdded->GetLastModificationTime());
    SYSTEMTIME stLater = {2024, 3, 0, 7, 9, 30, 0, 0};
    AfxSetClockOverride(&stLater);
    for (int eMode : {qkvCalendarDPCacheModeOff, qkvCalendarDPCacheModeOnRepeat})
    {
        m_ptr->SetCacheMode(eMode);
        m_ptr->ClearCache();
        for (int nTime = 0; nTime < 2; nTime++)
        {
            CQKVCalendarEventsPtr ptrDay = m_ptr->RetrieveDayEvents(DT(2024, 5, 2));
            ASSERT_TRUE(ptrDay && ptrDay->GetCount() == 1) << eMode;
            EXPECT_EQ(dtStored, ptrDay->GetAt(0)->GetLastModificationTime()) << eMode << " " << nTime;
        }
    }
    // Added on a cached day, the copy in the cache and the event added keep the stamp stored.
    SYSTEMTIME stThird = {2024, 4, 0, 8, 10, 0, 0, 0};
    AfxSetClockOverride(&stThird);
    CQKVCalendarEventPtr ptrCached = AddEvent(DT(2024, 5, 3, 9), DT(2024, 5, 3, 10), L"cached");
    AfxSetClockOverride(&stLater);
    EXPECT_EQ(DT(2024, 4, 8, 10), ptrCached->GetLastModificationTime());
    CQKVCalendarEventsPtr ptrDay = m_ptr->RetrieveDayEvents(DT(2024, 5, 3));
    ASSERT_TRUE(ptrDay && ptrDay->GetCount() == 1);
    EXPECT_EQ(DT(2024, 4, 8, 10), ptrDay->GetAt(0)->GetLastModificationTime());
}

// What was stored before the provider opened reads as changed at the opening (so that a series is not
// reminded of the days the calendar lay closed), in the events read alone: the file keeps each stored
// time, and an event changed since the opening reads with the time of that change.
TEST_F(DbProvider, EventsStoredBeforeTheOpeningReadAsChangedThenAndTheFileKeepsTheirTimes)
{
    struct ClockReset { ~ClockReset() { AfxSetClockOverride(NULL); } } clockReset;
    auto setNow = [](const COleDateTime& dt) {
        SYSTEMTIME st;
        dt.GetAsSystemTime(st);
        AfxSetClockOverride(&st);
    };
    auto stored = [this](LPCWSTR pszSubject) {
        Command command;
        command.PutRefActiveConnection(OpenConnection());
        command.PutCommandText(CString(L"SELECT Modified FROM Event WHERE Subject = '") + pszSubject + L"'");
        COleVariant var(command.Execute()->GetFields().GetItem(0L).GetValue());
        return SUCCEEDED(VariantChangeType(&var, &var, 0, VT_DATE)) ? COleDateTime(var.date) : COleDateTime();
    };
    setNow(DT(2024, 3, 1, 8));
    m_ptr->Close();
    ASSERT_TRUE(m_ptr->Open());
    const DWORD dwOld = AddEvent(DT(2024, 3, 1, 9), DT(2024, 3, 1, 10), L"old")->GetEventID();
    const DWORD dwEdited = AddEvent(DT(2024, 3, 1, 11), DT(2024, 3, 1, 12), L"edited")->GetEventID();

    setNow(DT(2024, 3, 10, 8));
    m_ptr->Close();
    ASSERT_TRUE(m_ptr->Open());
    setNow(DT(2024, 3, 10, 9));
    CQKVCalendarEventPtr ptrEdited = m_ptr->GetEvent(dwEdited);
    ASSERT_TRUE(ptrEdited);
    ptrEdited->SetLocation(L"here");
    ASSERT_TRUE(m_ptr->ChangeEvent(ptrEdited));

    setNow(DT(2024, 3, 10, 10));
    for (int eMode : {qkvCalendarDPCacheModeOff, qkvCalendarDPCacheModeOnRepeat})
    {
        m_ptr->SetCacheMode(eMode);
        m_ptr->ClearCache();
        CQKVCalendarEventsPtr ptrDay = m_ptr->RetrieveDayEvents(DT(2024, 3, 1));
        ASSERT_TRUE(ptrDay && ptrDay->GetCount() == 2) << eMode;
        for (int i = 0; i < 2; i++)
        {
            CQKVCalendarEvent* pEvent = ptrDay->GetAt(i);
            EXPECT_EQ(pEvent->GetEventID() == dwOld ? DT(2024, 3, 10, 8) : DT(2024, 3, 10, 9),
                      pEvent->GetLastModificationTime()) << eMode << " " << pEvent->GetEventID();
        }
        EXPECT_EQ(DT(2024, 3, 10, 8), m_ptr->GetEvent(dwOld)->GetLastModificationTime()) << eMode;
    }
    EXPECT_EQ(DT(2024, 3, 1, 8), stored(L"old"));
    EXPECT_EQ(DT(2024, 3, 10, 9), stored(L"edited"));
}

namespace
{
// Custom properties by name. (Two of one hash bucket are listed the other way round by the day cache
// than by a day read without it, as the cache has always done: their order is left out.)
CString DescribeProperties(CQKVCalendarCustomProperties* pProperties)
{
    std::set<std::wstring> set;
    for (POSITION pos = pProperties->GetStartPosition(); pos;)
    {
        CString strName;
        COleVariant value;
        pProperties->GetNextProperty(pos, strName, value);
        set.insert((LPCWSTR)(strName + L"=" + CQKVCalendarDatabaseDataProvider::VariantToString(value, L"?")));
    }
    CString str;
    for (const std::wstring& s : set)
        str += (s + L";").c_str();
    return str;
}

// Everything an event says, for comparing answers: its fields, sets and recurrence, and its id unless
// it is an occurrence (whose id is new for each answer).
std::wstring Describe(CQKVCalendarEvent* pEvent)
{
    CString strProperties;
    if (pEvent->HasCustomProperties())
        strProperties = DescribeProperties(pEvent->GetCustomProperties());
    CString str;
    str.Format(L"%u|%d|%s|%s|%s|%s|%.8f|%.8f|%d|%d|%d|%d|%u|%d|%d|%d|%d|%.8f|%.8f|%u|%d|%.8f|%.8f|%s|%s|%s",
               pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence ? 0u : pEvent->GetEventID(),
               pEvent->GetRecurrenceState(), (LPCWSTR)pEvent->GetSubject(), (LPCWSTR)pEvent->GetLocation(),
               (LPCWSTR)pEvent->GetBody(), (LPCWSTR)pEvent->GetReminderSoundFile(), (DATE)pEvent->GetStartTime(),
               (DATE)pEvent->GetEndTime(), pEvent->IsAllDayEvent(), pEvent->GetBusyStatus(), pEvent->GetImportance(),
               pEvent->GetLabelID(), pEvent->GetScheduleID(), pEvent->IsMeeting(), pEvent->IsPrivate(),
               pEvent->IsReminder(), pEvent->GetReminderMinutesBeforeStart(), (DATE)pEvent->GetCreationTime(),
               (DATE)pEvent->GetLastModificationTime(), pEvent->GetRecurrencePatternID(), pEvent->IsRExceptionDeleted(),
               (DATE)pEvent->GetRExceptionStartTimeOrig(), (DATE)pEvent->GetRExceptionEndTimeOrig(),
               (LPCWSTR)pEvent->GetIconIDs()->SaveToString(), (LPCWSTR)pEvent->GetCategories()->SaveToString(),
               (LPCWSTR)strProperties);
    return (LPCWSTR)str;
}

std::multiset<std::wstring> DescribeDay(CQKVCalendarEventsPtr ptrDay)
{
    std::multiset<std::wstring> set;
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        set.insert(Describe(ptrDay->GetAt(i)));
    return set;
}

// A pattern with its exceptions in their order, or "none".
std::wstring DescribePattern(CQKVCalendarRecurrencePatternPtr ptrPattern)
{
    if (!ptrPattern)
        return L"none";
    const QKV_CALENDAR_PATTERN_OPTIONS& o = ptrPattern->GetRecurrenceOptions();
    CString strProperties = DescribeProperties(ptrPattern->GetCustomProperties());
    CString str;
    str.Format(L"%u|%u|%d %d %d %d|%.8f|%d|%.8f|%d|%.8f|%d|%d|%s", ptrPattern->GetPatternID(),
               ptrPattern->GetMasterEventID(), o.m_nRecurrenceType, o.m_nData1, o.m_nData2, o.m_nData3,
               (DATE)ptrPattern->GetStartTime(), ptrPattern->GetDurationMinutes(),
               (DATE)ptrPattern->GetPatternStartDate(), ptrPattern->GetUseEndMethod(),
               ptrPattern->GetUseEndMethod() == qkvCalendarPatternEndDate ? (DATE)ptrPattern->GetPatternEndDate() : 0.0,
               ptrPattern->GetEndAfterOccurrences(), (int)ptrPattern->GetOccReminders().GetSize(),
               (LPCWSTR)strProperties);
    std::wstring strAll = (LPCWSTR)str;
    CQKVCalendarEventsPtr ptrExceptions = ptrPattern->GetExceptions();
    for (int i = 0; ptrExceptions && i < ptrExceptions->GetCount(); i++)
        strAll += L"\n  " + Describe(ptrExceptions->GetAt(i));
    return strAll;
}
} // namespace

// A stretch of days read for the cache takes the patterns and exceptions of all its series with a few
// statements, and the events read go into the cache as they are: every day and every pattern is as
// reading the file day by day without a cache gives them. Every event, and the upcoming ones, are read
// with their series so too, and are as each event read alone. The calendar has more series than one
// statement asks for, of every kind, with changed and deleted occurrences, a pattern changed after
// its exceptions, reminders of single occurrences, custom properties, and a
// file damaged as one from outside may be: two masters naming one pattern, a master whose pattern
// is gone, and a pattern whose options do not read.
TEST_F(DbProvider, SeriesReadTogetherAreAsSeriesReadOneByOne)
{
    const QKV_CALENDAR_PATTERN_OPTIONS types[] = {
        {qkvCalendarRecurrenceDaily, 0, 2, 0},       {qkvCalendarRecurrenceWeekly, 1, qkvCalendarDayMonday | qkvCalendarDayThursday, 0},
        {qkvCalendarRecurrenceMonthly, 1, 12, 0},    {qkvCalendarRecurrenceMonthNth, 1, 2, qkvCalendarDayWednesday},
        {qkvCalendarRecurrenceYearly, 2, 10, 0},     {qkvCalendarRecurrenceYearNth, QKV_CALENDAR_NTH_LAST, qkvCalendarDayFriday, 3},
        {qkvCalendarRecurrenceDaily, 1, 1, 0},
    };
    const COleDateTime dtFirst = DT(2024, 1, 1);
    auto day = [&](int n) { return dtFirst + COleDateTimeSpan((double)n); };
    const int nSeries = 3 * QKVCalendarDatabaseStatements::kPatternBatch + 7;
    std::vector<CQKVCalendarEventPtr> masters;
    for (int i = 0; i < nSeries; i++)
    {
        CString strSubject;
        strSubject.Format(L"s%d", i);
        CQKVCalendarEventPtr ptrMaster = m_ptr->CreateNewEvent();
        ptrMaster->SetSubject(strSubject);
        ptrMaster->SetReminder(i % 4 == 0);
        if (i % 9 == 0)
        {
            // Two properties in one hash bucket: a copy lists them the other way round.
            ptrMaster->GetCustomProperties()->SetProperty(L"aa", COleVariant(L"1"));
            ptrMaster->GetCustomProperties()->SetProperty(L"b@", COleVariant(L"2"));
        }
        ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        pPattern->SetStartTime(DT(1899, 12, 30, 8 + i % 9, 15 * (i % 4)));
        pPattern->SetDurationMinutes(30 + 30 * (i % 3));
        pPattern->SetRecurrenceOptions(types[i % 7]);
        // Most series reach the first stretch read (from day -10), which thus reads more series than
        // one statement asks for.
        pPattern->SetPatternStartDate(day((i * 37) % 100 - 100));
        if (i % 3 == qkvCalendarPatternEndDate)
            pPattern->SetPatternEndDate(day((i * 37) % 100 - 100 + 100 + i % 90));
        else if (i % 3 == qkvCalendarPatternEndAfterOccurrences)
            pPattern->SetEndAfterOccurrences(3 + i % 20);
        else
            pPattern->SetNoEndDate();
        if (i % 11 == 0)
            pPattern->GetCustomProperties()->SetProperty(L"kind", COleVariant(L"pattern"));
        ptrMaster->UpdateStartEndFromPattern();
        ASSERT_TRUE(m_ptr->AddEvent(ptrMaster));
        masters.push_back(ptrMaster);
    }
    // Occurrences changed, deleted, and given a reminder of their own, as the stored series has them.
    m_ptr->SetCacheMode(qkvCalendarDPCacheModeOff);
    auto occurrenceOf = [&](int nSeries, int nSkip) {
        CQKVCalendarEventPtr ptrMaster = m_ptr->GetEvent(masters[nSeries]->GetEventID());
        CQKVCalendarEventsPtr ptrOccurrences(new CQKVCalendarEvents());
        if (ptrMaster && ptrMaster->GetRecurrencePattern())
            ptrMaster->GetRecurrencePattern()->GetOccurrences(ptrOccurrences, day(-100), day(150), ptrMaster);
        for (int i = 0, nFound = 0; i < ptrOccurrences->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = ptrOccurrences->GetAt(i);
            if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence && nFound++ == nSkip)
                return CQKVCalendarEventPtr(pEvent, TRUE);
        }
        return CQKVCalendarEventPtr();
    };
    for (int i = 0; i < nSeries; i += 5)
    {
        CQKVCalendarEventPtr ptrChanged = occurrenceOf(i, 0);
        if (!ptrChanged)
            continue;
        ASSERT_TRUE(ptrChanged->MakeAsRException());
        ptrChanged->SetSubject(L"changed");
        ptrChanged->SetStartTime(ptrChanged->GetStartTime() + COleDateTimeSpan(i % 2 ? 1.0 : -1.0));
        ptrChanged->SetEndTime(ptrChanged->GetEndTime() + COleDateTimeSpan(i % 2 ? 1.0 : -1.0));
        if (i % 10 == 0)
        {
            ptrChanged->GetCustomProperties()->SetProperty(L"aa", COleVariant(L"x"));
            ptrChanged->GetCustomProperties()->SetProperty(L"zz", COleVariant(L"y"));
        }
        ASSERT_TRUE(m_ptr->ChangeEvent(ptrChanged));
        CQKVCalendarEventPtr ptrGone = occurrenceOf(i, 1);
        if (ptrGone)
        {
            ASSERT_TRUE(m_ptr->DeleteEvent(ptrGone));
        }
    }
    for (int i : {8, 28})
    {
        CQKVCalendarEventPtr ptrOcc = occurrenceOf(i, 2);
        ASSERT_TRUE(ptrOcc);
        CQKVCalendarEventPtr ptrMaster = m_ptr->GetEvent(masters[i]->GetEventID());
        ASSERT_TRUE(ptrMaster && ptrMaster->GetRecurrencePattern());
        ptrMaster->GetRecurrencePattern()->SetOccurrenceReminder(ptrOcc, FALSE);
        ASSERT_TRUE(m_ptr->ChangeEvent(ptrMaster));
    }
    {
        // A pattern changed after its occurrences were: the exceptions go with the old rule.
        CQKVCalendarEventPtr ptrMaster = m_ptr->GetEvent(masters[10]->GetEventID());
        ASSERT_TRUE(ptrMaster && ptrMaster->GetRecurrencePattern());
        ptrMaster->GetRecurrencePattern()->SetRecurrenceOptions(types[1]);
        ptrMaster->UpdateStartEndFromPattern();
        ASSERT_TRUE(m_ptr->ChangeEvent(ptrMaster));
    }
    for (int i = 0; i < 40; i++)
    {
        CQKVCalendarEventPtr ptrSingle = AddEvent(day(i * 3 - 50) + COleDateTimeSpan(0, 9 + i % 8, 0, 0),
                                                  day(i * 3 - 50 + i % 3) + COleDateTimeSpan(0, 18, 0, 0), L"single");
        if (i % 4 == 0)
        {
            ptrSingle->GetCustomProperties()->SetProperty(L"aa", COleVariant(L"3"));
            ptrSingle->GetCustomProperties()->SetProperty(L"b@", COleVariant(L"4"));
            ASSERT_TRUE(m_ptr->ChangeEvent(ptrSingle));
        }
    }
    ConnectionPtr pConnection = OpenConnection();
    CString strSql;
    strSql.Format(L"UPDATE Event SET RecurrencePatternID = %u WHERE EventID = %u", masters[1]->GetRecurrencePatternID(),
                  masters[2]->GetEventID());
    pConnection->ExecuteDirect(strSql);
    strSql.Format(L"DELETE FROM RecurrencePattern WHERE RecurrencePatternID = %u", masters[3]->GetRecurrencePatternID());
    pConnection->ExecuteDirect(strSql);
    strSql.Format(L"UPDATE RecurrencePattern SET RecurrenceTypeID = 9 WHERE RecurrencePatternID = %u",
                  masters[5]->GetRecurrencePatternID());
    pConnection->ExecuteDirect(strSql);
    pConnection->Close();

    CProviderPtr ptrTruth = NewProvider();
    ASSERT_TRUE(ptrTruth->Open());
    ptrTruth->SetCacheMode(qkvCalendarDPCacheModeOff);
    CProviderPtr ptr = NewProvider();
    ASSERT_TRUE(ptr->Open());
    // Every third day (each reads every series without the cache), over four stretches.
    for (int n = -10; n < 130; n += 3)
        ASSERT_EQ(DescribeDay(ptrTruth->RetrieveDayEvents(day(n))), DescribeDay(ptr->RetrieveDayEvents(day(n)))) << "day " << n;
    // The series and their patterns as the cache holds them, the cache's own copies included (but the
    // masters of the shared pattern: the cache gives it a new id for the one it reads second).
    for (const CQKVCalendarEventPtr& ptrMaster : masters)
    {
        if (ptrMaster == masters[1] || ptrMaster == masters[2])
            continue;
        CQKVCalendarEventPtr ptrExpected = ptrTruth->GetEvent(ptrMaster->GetEventID());
        CQKVCalendarEventPtr ptrCached = ptr->GetEvent(ptrMaster->GetEventID());
        ASSERT_TRUE(ptrExpected && ptrCached);
        EXPECT_EQ(Describe(ptrExpected), Describe(ptrCached));
        EXPECT_TRUE(ptr->CacheHolds(ptrMaster->GetEventID())) << Describe(ptrCached);
        CQKVCalendarRecurrencePatternPtr ptrExpectedPattern =
            ptrExpected->GetRecurrenceState() == qkvCalendarRecurrenceMaster ? ptrExpected->RetrieveRecurrencePattern()
                                                                             : CQKVCalendarRecurrencePatternPtr();
        CQKVCalendarRecurrencePatternPtr ptrCachedPattern =
            ptrCached->GetRecurrenceState() == qkvCalendarRecurrenceMaster ? ptrCached->RetrieveRecurrencePattern()
                                                                           : CQKVCalendarRecurrencePatternPtr();
        EXPECT_EQ(DescribePattern(ptrExpectedPattern), DescribePattern(ptrCachedPattern)) << Describe(ptrCached);
    }

    // Every event and every upcoming one, read with their series together, as each event read alone.
    auto patternOf = [](CQKVCalendarEvent* pEvent) {
        return pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster ? pEvent->RetrieveRecurrencePattern()
                                                                           : CQKVCalendarRecurrencePatternPtr();
    };
    CQKVCalendarEventsPtr ptrAll = ptrTruth->GetAllEvents();
    CQKVCalendarEventsPtr ptrUpcoming = ptrTruth->GetUpcomingEvents(day(-20), COleDateTimeSpan(60.0));
    ASSERT_TRUE(ptrAll && ptrUpcoming);
    EXPECT_EQ(ptrAll->GetCount(), nSeries + 40);
    EXPECT_GT(ptrUpcoming->GetCount(), 0);
    EXPECT_LT(ptrUpcoming->GetCount(), ptrAll->GetCount());
    for (CQKVCalendarEvents* pEvents : {ptrAll.GetInterface(), ptrUpcoming.GetInterface()})
    {
        for (int i = 0; i < pEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = pEvents->GetAt(i, FALSE);
            CQKVCalendarEventPtr ptrAlone = ptrTruth->GetEvent(pEvent->GetEventID());
            ASSERT_TRUE(ptrAlone);
            EXPECT_EQ(Describe(ptrAlone), Describe(pEvent));
            EXPECT_EQ(DescribePattern(patternOf(ptrAlone)), DescribePattern(patternOf(pEvent))) << Describe(pEvent);
        }
    }
}
