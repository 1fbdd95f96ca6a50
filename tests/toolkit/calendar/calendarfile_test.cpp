// The memory provider's calendar file: both forms read back what was written (events, series with
// changed and deleted occurrences, options, schedules, ids, modification times), damaged and foreign
// files are refused without leaving anything half read, and a failed save keeps the old file.
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "calendar_view_support.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"
#include "common/QKVSavingFile.h"
#include "calendar_series.h"

#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/File.h>
#include <framework/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{
COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return COleDateTime(y, m, d, h, mi, s);
}

typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CProviderPtr;
using calendar_test::ReadBytes;
using calendar_test::WriteBytes;

// The first occurrence-or-exception of a day in the given state, or empty.
CQKVCalendarEventPtr FindInDay(CQKVCalendarData* pProvider, COleDateTime dtDay, int nState)
{
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtDay);
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
    {
        if (ptrDay->GetAt(i)->GetRecurrenceState() == nState)
            return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
    }
    return CQKVCalendarEventPtr();
}

int CountInDay(CQKVCalendarData* pProvider, COleDateTime dtDay)
{
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtDay);
    return ptrDay ? ptrDay->GetCount() : -1;
}

class CalendarFile : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        TCHAR szTemp[MAX_PATH];
        GetTempPath(MAX_PATH, szTemp);
        static int s_nDir = 0;
        m_strDir.Format(_T("%scalfile_%lu_%d\\"), szTemp, GetCurrentProcessId(), ++s_nDir);
        m_strDir.MakeLower();
        ASSERT_TRUE(CreateDirectory(m_strDir, NULL));
        m_strFile = m_strDir + _T("test.qkv_cal");
        QKVCalendarResetTempID((DWORD)-1);
    }

    void TearDown() override
    {
        for (const std::wstring& strName : ListDir())
            DeleteFile(m_strDir + strName.c_str());
        RemoveDirectory(m_strDir);
        CoUninitialize();
    }

    // The file names in the test's folder, in order.
    std::vector<std::wstring> ListDir() const { return ListFolder(m_strDir); }
    static std::vector<std::wstring> ListFolder(const CString& strDir)
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATA fd;
        HANDLE h = FindFirstFile(strDir + _T("*"), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
        {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(fd.cFileName);
        } while (FindNextFile(h, &fd));
        FindClose(h);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The calendar and the backup its saves keep.
    std::vector<std::wstring> FilesBesideTheCalendar() const { return {L"test.qkv_cal", L"test.qkv_cal.bak"}; }

    CString Connection(const CString& strFile, LPCTSTR pszExtra = _T("")) const
    {
        CString str;
        if (GetParam())
            str.Format(_T("Provider=XML;Data Source='%s';%s"), (LPCTSTR)strFile, pszExtra);
        else
            str.Format(_T("Provider=Memory;Data Source='%s';%s"), (LPCTSTR)strFile, pszExtra);
        return str;
    }

    CProviderPtr NewProvider(const CString& strConnection) const
    {
        CProviderPtr ptr(new CQKVCalendarMemoryDataProvider());
        ptr->SetConnectionString(strConnection);
        return ptr;
    }

    CQKVCalendarEventPtr AddEvent(CQKVCalendarData* pProvider, COleDateTime dtStart, COleDateTime dtEnd,
                                  LPCTSTR pszSubject, DWORD dwID = 0)
    {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent(dwID);
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        EXPECT_TRUE(pProvider->AddEvent(ptrEvent));
        return ptrEvent;
    }

    // A daily series of five from 2024-03-04, 10:00 to 11:00; the 5th changed, the 7th deleted.
    CQKVCalendarEventPtr AddSeries(CQKVCalendarData* pProvider)
    {
        CQKVCalendarEventPtr ptrMaster = pProvider->CreateNewEvent();
        ptrMaster->SetSubject(_T("daily"));
        EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 10, 60, 5));
        EXPECT_TRUE(pProvider->AddEvent(ptrMaster));

        CQKVCalendarEventPtr ptrOcc = FindInDay(pProvider, DT(2024, 3, 5), qkvCalendarRecurrenceOccurrence);
        EXPECT_FALSE(ptrOcc.IsNull());
        EXPECT_TRUE(ptrOcc->MakeAsRException());
        ptrOcc->SetSubject(_T("moved"));
        ptrOcc->SetStartTime(DT(2024, 3, 5, 14));
        ptrOcc->SetEndTime(DT(2024, 3, 5, 15));
        EXPECT_TRUE(pProvider->ChangeEvent(ptrOcc));
        CQKVCalendarEventPtr ptrGone = FindInDay(pProvider, DT(2024, 3, 7), qkvCalendarRecurrenceOccurrence);
        EXPECT_FALSE(ptrGone.IsNull());
        EXPECT_TRUE(pProvider->DeleteEvent(ptrGone));
        return ptrMaster;
    }

    // The damaged bytes, as the calendar file, are refused (with an error text naming pszError when
    // given), and the file and the provider are left as they were.
    void ExpectRefusedAsItIs(const std::string& damaged, LPCTSTR pszError)
    {
        WriteBytes(m_strFile, damaged);
        CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
        EXPECT_FALSE(ptrRead->Open());
        const CString strError = ptrRead->GetLastErrorText();
        EXPECT_FALSE(strError.IsEmpty());
        if (pszError)
        {
            EXPECT_NE(-1, strError.Find(pszError)) << (LPCTSTR)strError;
        }
        EXPECT_EQ(0, ptrRead->GetStoredEventCount());
        EXPECT_FALSE(ptrRead->Save());
        EXPECT_EQ(damaged, ReadBytes(m_strFile));
    }

    void ExpectCutShortSaveLeavesTheLastCalendar(LPCTSTR pszFolder, void (*pfnCut)(),
                                                 const std::vector<std::wstring>& left);

    CString m_strDir;
    CString m_strFile;
};

// Fails a save after the whole calendar has been exchanged, as a full disk would.
class CFailingSaveProvider : public CQKVCalendarMemoryDataProvider
{
public:
    virtual BOOL SaveToPropExchange(CQKVPropExchange* pPX) override
    {
        CQKVCalendarMemoryDataProvider::SaveToPropExchange(pPX);
        if (m_bThrow)
            AfxThrowFileException(CFileException::diskFull);
        return FALSE;
    }
    BOOL m_bThrow = TRUE;
};

// Adds every event it reads the whole way, as any derived store does: what a plain store keeps of a
// file must be exactly what this one keeps.
class CAddingProvider : public CQKVCalendarMemoryDataProvider
{
};

// One "Event" item of a calendar record as written by hand, so that a file may hold what no store
// would write: repeated ids, exceptions of the same occurrence, records in any recurrence state.
struct CRecord
{
    CQKVCalendarEventPtr ptrEvent;
    std::vector<CQKVCalendarEventPtr> exceptions;   // written after a master's pattern
};

void WriteCalendarRecord(CQKVPropExchange* pPX, const std::vector<CRecord>& records)
{
    long nVersion = 1;
    QKVExchangeLongNoDefault(pPX, _T("Version"), nVersion);
    pPX->ExchangeLocale();
    {
        CQKVPropExchangeSection secOptions(pPX->GetSection(_T("Options")));
        CQKVCalendarOptions defaults;
        defaults.DoPropExchange(secOptions);
    }
    {
        CQKVPropExchangeSection secEvents(pPX->GetSection(_T("Events")));
        CQKVPropExchangeEnumeratorPtr pEnum(secEvents->GetEnumerator(_T("Event")));
        POSITION posItem = pEnum->GetPosition((DWORD)records.size());
        for (const CRecord& record : records)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(posItem));
            record.ptrEvent->DoPropExchange(secItem);
            CQKVCalendarRecurrencePattern* pPattern = record.ptrEvent->GetRecurrencePattern();
            if (!pPattern)
                continue;
            CQKVPropExchangeSection secPattern(secItem->GetSection(_T("Pattern")));
            pPattern->DoPropExchange(secPattern);
            CQKVPropExchangeEnumeratorPtr pExceptions(secPattern->GetEnumerator(_T("Exception")));
            POSITION posException = pExceptions->GetPosition((DWORD)record.exceptions.size());
            for (const CQKVCalendarEventPtr& ptrException : record.exceptions)
            {
                CQKVPropExchangeSection secException(pExceptions->GetNext(posException));
                ptrException->DoPropExchange(secException);
            }
        }
    }
    CQKVPropExchangeSection secSchedules(pPX->GetSection(_T("EventsSchedules")));
    CQKVCalendarSchedules schedules;
    schedules.DoPropExchange(secSchedules);
}

std::string SerializedBytes(CQKVCalendarMemoryDataProvider* pProvider)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        pProvider->Serialize(ar);
        ar.Close();
    }
    std::string bytes((size_t)file.GetLength(), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(&bytes[0], (UINT)bytes.size());
    return bytes;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Forms, CalendarFile, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Xml" : "Binary"; });

TEST_P(CalendarFile, SavedCalendarReopensWithTheSameContents)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    CQKVCalendarOptions options;
    options.SetDataProvider(ptrSaved);
    options.m_nFirstDayOfTheWeek = 3;
    options.m_strDayView_ScaleLabel = _T("Zeit \u00e9t\u00e9");
    ASSERT_TRUE(ptrSaved->Create());

    CQKVCalendarEventPtr ptrPlain = AddEvent(ptrSaved, DT(2024, 3, 6, 9), DT(2024, 3, 6, 9, 30), _T("plain \u00fc"), 1234);
    ptrPlain->SetBody(_T("line one\nline two"));
    ptrPlain->SetScheduleID(2);
    ASSERT_TRUE(ptrSaved->ChangeEvent(ptrPlain));
    CQKVCalendarEventPtr ptrMaster = AddSeries(ptrSaved);
    ASSERT_TRUE(ptrSaved->GetSchedules()->AddNewSchedule(_T("Home")));
    ASSERT_TRUE(ptrSaved->GetSchedules()->AddNewSchedule(_T("Work")));

    ASSERT_TRUE(ptrSaved->Save()) << (LPCTSTR)ptrSaved->GetLastErrorText();
    EXPECT_TRUE(ptrSaved->GetLastErrorText().IsEmpty());
    std::string bytes = ReadBytes(m_strFile);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(GetParam(), bytes.compare(0, 5, "<?xml") == 0);

    CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
    CQKVCalendarOptions readOptions;
    readOptions.SetDataProvider(ptrRead);
    ASSERT_TRUE(ptrRead->Open()) << (LPCTSTR)ptrRead->GetLastErrorText();

    EXPECT_EQ(3, readOptions.m_nFirstDayOfTheWeek);
    EXPECT_STREQ(_T("Zeit \u00e9t\u00e9"), readOptions.m_strDayView_ScaleLabel);
    ASSERT_EQ(2, ptrRead->GetSchedules()->GetCount());
    EXPECT_STREQ(_T("Home"), ptrRead->GetSchedules()->GetAt(0)->GetName());
    EXPECT_STREQ(_T("Work"), ptrRead->GetSchedules()->GetAt(1)->GetName());

    EXPECT_EQ(2, ptrRead->GetStoredEventCount());
    EXPECT_EQ(1, ptrRead->GetStoredPatternCount());
    CQKVCalendarEventPtr ptrPlainRead = ptrRead->GetEvent(1234);
    ASSERT_FALSE(ptrPlainRead.IsNull());
    EXPECT_STREQ(_T("plain \u00fc"), ptrPlainRead->GetSubject());
    EXPECT_STREQ(_T("line one\nline two"), ptrPlainRead->GetBody());
    EXPECT_EQ(2u, (UINT)ptrPlainRead->GetScheduleID());
    EXPECT_EQ(DT(2024, 3, 6, 9), ptrPlainRead->GetStartTime());
    EXPECT_EQ(DT(2024, 3, 6, 9, 30), ptrPlainRead->GetEndTime());

    CQKVCalendarEventPtr ptrMasterRead = ptrRead->GetEvent(ptrMaster->GetEventID());
    ASSERT_FALSE(ptrMasterRead.IsNull());
    EXPECT_EQ(qkvCalendarRecurrenceMaster, ptrMasterRead->GetRecurrenceState());
    EXPECT_EQ(ptrMaster->GetRecurrencePatternID(), ptrMasterRead->GetRecurrencePatternID());
    CQKVCalendarRecurrencePatternPtr ptrPattern = ptrRead->GetRecurrencePattern(ptrMaster->GetRecurrencePatternID());
    ASSERT_FALSE(ptrPattern.IsNull());
    EXPECT_EQ(5, ptrPattern->GetEndAfterOccurrences());
    EXPECT_EQ(60, ptrPattern->GetDurationMinutes());
    EXPECT_EQ(ptrMaster->GetEventID(), ptrPattern->GetMasterEventID());

    // The series reads back day by day: the changed occurrence moved, the deleted one gone.
    EXPECT_EQ(1, CountInDay(ptrRead, DT(2024, 3, 4)));
    CQKVCalendarEventPtr ptrMoved = FindInDay(ptrRead, DT(2024, 3, 5), qkvCalendarRecurrenceException);
    ASSERT_FALSE(ptrMoved.IsNull());
    EXPECT_STREQ(_T("moved"), ptrMoved->GetSubject());
    EXPECT_EQ(DT(2024, 3, 5, 14), ptrMoved->GetStartTime());
    EXPECT_EQ(1, CountInDay(ptrRead, DT(2024, 3, 5)));
    EXPECT_EQ(2, CountInDay(ptrRead, DT(2024, 3, 6)));
    EXPECT_EQ(0, CountInDay(ptrRead, DT(2024, 3, 7)));
    EXPECT_EQ(1, CountInDay(ptrRead, DT(2024, 3, 8)));
    EXPECT_EQ(0, CountInDay(ptrRead, DT(2024, 3, 9)));

    // A second round trip changes nothing more; the save keeps the file it replaced as its backup.
    ptrRead->GetSchedules()->GetAt(0)->SetName(_T("Home, renamed"));
    ASSERT_TRUE(ptrRead->Save());
    EXPECT_EQ(bytes, ReadBytes(m_strFile + _T(".bak")));
    CProviderPtr ptrAgain = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrAgain->Open());
    EXPECT_EQ(2, ptrAgain->GetStoredEventCount());
    EXPECT_EQ(0, CountInDay(ptrAgain, DT(2024, 3, 7)));
    EXPECT_STREQ(_T("moved"), FindInDay(ptrAgain, DT(2024, 3, 5), qkvCalendarRecurrenceException)->GetSubject());
    EXPECT_STREQ(_T("Home, renamed"), ptrAgain->GetSchedules()->GetAt(0)->GetName());
    // Beside the calendar only its backup is left.
    EXPECT_EQ(FilesBesideTheCalendar(), ListDir());
}

// Every field of an event, and the reminder states of single occurrences of a series, read back as they
// were stored; each is set to something other than a new event has, so that one left out shows. The time
// of the last change is the reading's.
TEST_P(CalendarFile, EveryFieldReopensAsStored)
{
    // Stored long ago, so that the time of the last change differs from a new event's.
    SYSTEMTIME stStored = {2022, 8, 0, 9, 10, 11, 12, 0};
    AfxSetClockOverride(&stStored);
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    CQKVCalendarEventPtr ptrRich = ptrSaved->CreateNewEvent(4321);
    ptrRich->SetStartTime(DT(2024, 3, 11));
    ptrRich->SetEndTime(DT(2024, 3, 12));
    ptrRich->SetAllDayEvent(TRUE);
    ptrRich->SetSubject(_T("rich \u00e9"));
    ptrRich->SetLocation(_T("Room\x01") _T("4"));   // a character an XML document cannot hold as it is
    ptrRich->SetBody(_T("line one\r\nline two"));
    ptrRich->SetScheduleID(3);
    ptrRich->SetLabelID(5);
    ptrRich->SetBusyStatus(2);
    ptrRich->SetImportance(2);
    ptrRich->SetReminder(TRUE);
    ptrRich->SetReminderMinutesBeforeStart(25);
    ptrRich->SetReminderSoundFile(_T("C:\\sounds\\bell.wav"));
    ptrRich->SetMeeting(TRUE);
    ptrRich->SetPrivate(TRUE);
    ptrRich->SetCreationTime(DT(2020, 1, 2, 3, 4, 5));
    ptrRich->GetCategories()->Add(4);
    ptrRich->GetCategories()->Add(7);
    ptrRich->GetIconIDs()->Add(12);
    CQKVCalendarCustomProperties* pProps = ptrRich->GetCustomProperties();
    pProps->SetProperty(_T("count"), COleVariant(42L));
    pProps->SetProperty(_T("ratio"), COleVariant(2.5));
    pProps->SetProperty(_T("note"), COleVariant(_T("text\x1f")));
    pProps->SetProperty(_T("due"), COleVariant(DT(2024, 5, 6, 7, 8, 9)));
    pProps->SetProperty(_T("money"), COleVariant(COleCurrency(12, 5000)));
    pProps->SetProperty(_T("flag"), COleVariant((short)-1, VT_BOOL));
    pProps->SetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, COleVariant(45000.5));
    ASSERT_TRUE(ptrSaved->AddEvent(ptrRich));

    // A series whose reminder is dismissed for one occurrence and snoozed for another.
    CQKVCalendarEventPtr ptrMaster = ptrSaved->GetEvent(AddSeries(ptrSaved)->GetEventID());
    ptrMaster->SetReminder(TRUE);
    ASSERT_TRUE(ptrSaved->ChangeEvent(ptrMaster));
    CQKVCalendarRecurrencePatternPtr ptrPattern = ptrSaved->GetRecurrencePattern(ptrMaster->GetRecurrencePatternID());
    ASSERT_TRUE(ptrPattern);
    ptrPattern->SetOccurrenceReminder(FindInDay(ptrSaved, DT(2024, 3, 4), qkvCalendarRecurrenceOccurrence), 0);
    ptrPattern->SetOccurrenceReminder(FindInDay(ptrSaved, DT(2024, 3, 6), qkvCalendarRecurrenceOccurrence),
                                      QKV_CALENDAR_OCCREMINDER_KEEP, 45357.25);
    ASSERT_TRUE(ptrSaved->ChangeRecurrencePattern(ptrPattern));
    ASSERT_TRUE(ptrSaved->Save()) << (LPCTSTR)ptrSaved->GetLastErrorText();
    AfxSetClockOverride(NULL);

    // Read before the series' occurrences, whose reminders the time of the reading would switch off.
    SYSTEMTIME stRead = {2023, 1, 0, 2, 3, 4, 5, 0};
    AfxSetClockOverride(&stRead);
    CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
    const BOOL bOpened = ptrRead->Open();
    AfxSetClockOverride(NULL);
    ASSERT_TRUE(bOpened) << (LPCTSTR)ptrRead->GetLastErrorText();

    auto text = [](const COleDateTime& dt) { return std::to_wstring((DATE)dt) + L"/" + std::to_wstring(dt.GetStatus()); };
    auto ids = [](CQKVCalendarUIntArray* pIDs) {
        std::wstring str;
        for (int i = 0; i < pIDs->GetCount(); i++)
            str += std::to_wstring(pIDs->GetAt(i)) + L" ";
        return str;
    };
    auto properties = [](CQKVCalendarCustomProperties* pProperties) {
        std::vector<std::wstring> all;
        for (POSITION pos = pProperties->GetStartPosition(); pos;)
        {
            CString strName;
            COleVariant var;
            pProperties->GetNextProperty(pos, strName, var);
            COleVariant varText;
            varText.ChangeType(VT_BSTR, &var);
            all.push_back(std::wstring(strName) + L"=" + std::to_wstring(var.vt) + L":" + (LPCWSTR)varText.bstrVal);
        }
        std::sort(all.begin(), all.end());
        std::wstring str;
        for (const std::wstring& one : all)
            str += one + L"; ";
        return str;
    };
    typedef std::function<std::wstring(CQKVCalendarEvent*)> CField;
    const std::vector<std::pair<const char*, CField>> fields = {
        {"subject", [](CQKVCalendarEvent* p) { return std::wstring(p->GetSubject()); }},
        {"location", [](CQKVCalendarEvent* p) { return std::wstring(p->GetLocation()); }},
        {"body", [](CQKVCalendarEvent* p) { return std::wstring(p->GetBody()); }},
        {"start", [&](CQKVCalendarEvent* p) { return text(p->GetStartTime()); }},
        {"end", [&](CQKVCalendarEvent* p) { return text(p->GetEndTime()); }},
        {"all day", [](CQKVCalendarEvent* p) { return std::to_wstring(p->IsAllDayEvent()); }},
        {"schedule", [](CQKVCalendarEvent* p) { return std::to_wstring(p->GetScheduleID()); }},
        {"label", [](CQKVCalendarEvent* p) { return std::to_wstring(p->GetLabelID()); }},
        {"busy status", [](CQKVCalendarEvent* p) { return std::to_wstring(p->GetBusyStatus()); }},
        {"importance", [](CQKVCalendarEvent* p) { return std::to_wstring(p->GetImportance()); }},
        {"reminder", [](CQKVCalendarEvent* p) { return std::to_wstring(p->IsReminder()); }},
        {"lead time", [](CQKVCalendarEvent* p) { return std::to_wstring(p->GetReminderMinutesBeforeStart()); }},
        {"sound file", [](CQKVCalendarEvent* p) { return std::wstring(p->GetReminderSoundFile()); }},
        {"meeting", [](CQKVCalendarEvent* p) { return std::to_wstring(p->IsMeeting()); }},
        {"private", [](CQKVCalendarEvent* p) { return std::to_wstring(p->IsPrivate()); }},
        {"created", [&](CQKVCalendarEvent* p) { return text(p->GetCreationTime()); }},
        {"categories", [&](CQKVCalendarEvent* p) { return ids(p->GetCategories()); }},
        {"icons", [&](CQKVCalendarEvent* p) { return ids(p->GetIconIDs()); }},
        {"custom properties", [&](CQKVCalendarEvent* p) { return properties(p->GetCustomProperties()); }},
    };
    CQKVCalendarEventPtr ptrStored = ptrSaved->GetEvent(4321), ptrReadRich = ptrRead->GetEvent(4321);
    CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrNew(new CQKVCalendarEvent(NULL));
    ASSERT_TRUE(ptrStored && ptrReadRich);
    for (const auto& field : fields)
    {
        EXPECT_NE(field.second(ptrNew), field.second(ptrStored)) << field.first << ": set to what a new event has";
        EXPECT_EQ(field.second(ptrStored), field.second(ptrReadRich)) << field.first;
    }
    EXPECT_EQ(COleDateTime(stRead), ptrReadRich->GetLastModificationTime());

    // Times to the second, as the XML form keeps them.
    auto entries = [](CQKVCalendarData* pProvider, DWORD dwPatternID) {
        auto seconds = [](DATE d) { return std::llround(d * 86400); };
        std::vector<std::tuple<long long, long long, int, long long>> all;
        CQKVCalendarRecurrencePatternPtr ptr = pProvider->GetRecurrencePattern(dwPatternID);
        for (INT_PTR i = 0; ptr && i < ptr->GetOccReminders().GetSize(); i++)
        {
            const CQKVCalendarReminderForOccurrence& entry = ptr->GetOccReminders()[i];
            all.emplace_back(seconds(entry.m_dtOccurrenceStartTime), seconds(entry.m_dtOccurrenceEndTime),
                             entry.m_nbIsReminder, seconds(entry.m_dtNextReminderTime_Snoozed));
        }
        return all;
    };
    const auto stored = entries(ptrSaved, ptrMaster->GetRecurrencePatternID());
    ASSERT_EQ(2u, stored.size());
    EXPECT_EQ(stored, entries(ptrRead, ptrMaster->GetRecurrencePatternID()));
    // As the occurrences show them.
    EXPECT_FALSE(FindInDay(ptrRead, DT(2024, 3, 4), qkvCalendarRecurrenceOccurrence)->IsReminder());
    EXPECT_TRUE(FindInDay(ptrRead, DT(2024, 3, 8), qkvCalendarRecurrenceOccurrence)->IsReminder());
}

// A file keeps the spelling its name was given in, however the keys of the connection string are
// written: it is made and saved under that name, and the provider names it so.
TEST_P(CalendarFile, AFileKeepsTheSpellingOfItsName)
{
    const CString strFile = m_strDir + _T("Plan Of Year.qkv_cal");
    CString strConnection = Connection(strFile);
    strConnection.Replace(_T("Data Source="), _T("DATA source="));
    CProviderPtr ptrSaved = NewProvider(strConnection);
    EXPECT_STREQ(strFile, ptrSaved->GetDataSource());
    ASSERT_TRUE(ptrSaved->Create());
    AddEvent(ptrSaved, DT(2024, 5, 1, 8), DT(2024, 5, 1, 9), _T("a"));
    ASSERT_TRUE(ptrSaved->Save());
    EXPECT_EQ(std::vector<std::wstring>({L"Plan Of Year.qkv_cal", L"Plan Of Year.qkv_cal.bak"}), ListDir());
    CProviderPtr ptrRead = NewProvider(Connection(strFile));
    ASSERT_TRUE(ptrRead->Open());
    EXPECT_EQ(1, ptrRead->GetStoredEventCount());
}

// Reading a calendar counts as a change of each event: its last change is the time of the reading, not
// the one the file holds (a series' occurrences that began before it raise no reminders).
TEST_P(CalendarFile, ReadingStampsEveryEventWithTheTimeOfTheReading)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    AddEvent(ptrSaved, DT(2024, 5, 1, 8), DT(2024, 5, 1, 9), _T("a"), 7);
    AddSeries(ptrSaved);
    std::vector<DWORD> ids;
    CQKVCalendarEventsPtr ptrAll = ptrSaved->GetAllEvents();
    for (int i = 0; i < ptrAll->GetCount(); i++)
        ids.push_back(ptrAll->GetAt(i)->GetEventID());
    ASSERT_EQ(2u, ids.size());
    ASSERT_TRUE(ptrSaved->Save());

    SYSTEMTIME stLater = {2031, 6, 0, 15, 12, 0, 0, 0};
    AfxSetClockOverride(&stLater);
    CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
    BOOL bOpened = ptrRead->Open();
    AfxSetClockOverride(NULL);
    ASSERT_TRUE(bOpened);
    for (DWORD dwID : ids)
    {
        CQKVCalendarEventPtr ptrEvent = ptrRead->GetEvent(dwID);
        ASSERT_FALSE(ptrEvent.IsNull());
        EXPECT_EQ(COleDateTime(stLater), ptrEvent->GetLastModificationTime()) << dwID;
    }
}

TEST_P(CalendarFile, DamagedOrForeignFileIsRefusedAndLeavesNothingRead)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    for (int i = 0; i < 20; i++)
        AddEvent(ptrSaved, DT(2024, 4, 1 + i, 9), DT(2024, 4, 1 + i, 10), _T("some subject text"));
    ASSERT_TRUE(ptrSaved->GetSchedules()->AddNewSchedule(_T("Saved")));
    ASSERT_TRUE(ptrSaved->Save());
    const std::string good = ReadBytes(m_strFile);

    std::string wrongVersion = good;
    if (GetParam())
    {
        size_t nAt = wrongVersion.find("Version=\"1\"");
        ASSERT_NE(std::string::npos, nAt);
        wrongVersion.replace(nAt, 11, "Version=\"2\"");
    }
    else
    {
        ASSERT_EQ(1, wrongVersion[0]);
        wrongVersion[0] = 2;
    }
    struct
    {
        const char* pszName;
        std::string data;
    } cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"version 2", wrongVersion},
        {"not a calendar", std::string("<html><body>no calendar</body>")},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteBytes(m_strFile, c.data);
        CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
        ASSERT_TRUE(ptrRead->GetSchedules()->AddNewSchedule(_T("Before")));
        CQKVCalendarOptions options;
        options.SetDataProvider(ptrRead);
        options.m_nFirstDayOfTheWeek = 5;

        if (ptrRead->Open())
        {
            // Only an XML reader may take foreign markup for an empty calendar; it must then hold nothing.
            EXPECT_TRUE(GetParam() && c.data[0] == '<' && c.data.find("Version") == std::string::npos);
            EXPECT_EQ(0, ptrRead->GetStoredEventCount());
            continue;
        }
        EXPECT_FALSE(ptrRead->IsOpen());
        EXPECT_FALSE(ptrRead->GetLastErrorText().IsEmpty());
        EXPECT_EQ(0, ptrRead->GetStoredEventCount());
        EXPECT_EQ(0, ptrRead->GetStoredPatternCount());
        // Options, schedules and the exchange locale are as they were before the attempt.
        EXPECT_EQ(-1, CQKVPropExchange::GetExchangeLocale());
        EXPECT_EQ(5, options.m_nFirstDayOfTheWeek);
        ASSERT_EQ(1, ptrRead->GetSchedules()->GetCount());
        EXPECT_STREQ(_T("Before"), ptrRead->GetSchedules()->GetAt(0)->GetName());
        // The closed provider cannot write anything over the file it failed to read, nor make a new
        // calendar in its place.
        EXPECT_FALSE(ptrRead->Save());
        EXPECT_FALSE(ptrRead->Create());
        EXPECT_FALSE(ptrRead->IsOpen());
        EXPECT_FALSE(ptrRead->GetLastErrorText().IsEmpty());
        EXPECT_EQ(c.data, ReadBytes(m_strFile));
        WriteBytes(m_strFile, good);
    }
}

// The binary form alone: the XML form names its records.
class BinaryCalendarFile : public CalendarFile
{
};
INSTANTIATE_TEST_SUITE_P(Form, BinaryCalendarFile, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "Binary"; });

TEST_P(BinaryCalendarFile, RecordsPastTheLastOneMakeTheFileDamaged)
{
    // The same calendar with two events and with one: the count is where the two first differ.
    auto recordBytes = [&](int nEvents) {
        std::vector<CRecord> records;
        for (int i = 0; i < nEvents; i++)
        {
            CRecord record;
            record.ptrEvent = new CQKVCalendarEvent(NULL);
            record.ptrEvent->SetEventID(70 + i);
            record.ptrEvent->SetStartTime(DT(2024, 5, 1 + i, 9));
            record.ptrEvent->SetEndTime(DT(2024, 5, 1 + i, 10));
            records.push_back(record);
        }
        // Written with a locale of its own, which a refused file must not leave behind.
        CMemFile file;
        CQKVPropExchange::SetExchangeLocale(1031);
        {
            CArchive ar(&file, CArchive::store);
            CQKVPropExchangeArchive px(ar);
            WriteCalendarRecord(&px, records);
            ar.Close();
        }
        CQKVPropExchange::SetExchangeLocale(-1);
        std::string bytes((size_t)file.GetLength(), '\0');
        file.SeekToBegin();
        file.Read(&bytes[0], (UINT)bytes.size());
        return bytes;
    };
    const std::string two = recordBytes(2), one = recordBytes(1);
    size_t nCount = 0;
    while (two[nCount] == one[nCount])
        nCount++;
    ASSERT_EQ(2, two[nCount]);
    std::string lowered = two;
    lowered[nCount] = 1;

    for (const std::string& data : {lowered, one + "more"})
    {
        WriteBytes(m_strFile, data);
        CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
        EXPECT_FALSE(ptrRead->Open());
        EXPECT_FALSE(ptrRead->GetLastErrorText().IsEmpty());
        EXPECT_EQ(0, ptrRead->GetStoredEventCount());
        EXPECT_EQ(-1, CQKVPropExchange::GetExchangeLocale());
        EXPECT_FALSE(ptrRead->Save());
        EXPECT_EQ(data, ReadBytes(m_strFile));
    }
    // The record as written opens.
    WriteBytes(m_strFile, two);
    CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrRead->Open()) << (LPCTSTR)ptrRead->GetLastErrorText();
    EXPECT_EQ(2, ptrRead->GetStoredEventCount());
    EXPECT_EQ(1031, CQKVPropExchange::GetExchangeLocale());
    CQKVPropExchange::SetExchangeLocale(-1);
}

// Only a file too short to hold even the version is a new, empty calendar; a file cut anywhere else is
// damaged, and the whole file opens complete.
TEST_P(BinaryCalendarFile, AFileCutAtAnyLengthIsRefused)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    AddEvent(ptrSaved, DT(2024, 4, 1, 9), DT(2024, 4, 1, 10), _T("first"), 11);
    AddSeries(ptrSaved);
    ASSERT_TRUE(ptrSaved->GetSchedules()->AddNewSchedule(_T("Home")));
    ASSERT_TRUE(ptrSaved->Save());
    const std::string whole = ReadBytes(m_strFile);

    for (size_t nLength = 0; nLength <= whole.size(); nLength++)
    {
        const std::string cut = whole.substr(0, nLength);
        WriteBytes(m_strFile, cut);
        CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
        const BOOL bOpened = ptrRead->Open();
        if (nLength < 8)
        {
            EXPECT_TRUE(bOpened) << nLength;
            EXPECT_EQ(0, ptrRead->GetStoredEventCount()) << nLength;
        }
        else if (nLength < whole.size())
        {
            EXPECT_FALSE(bOpened) << nLength;
            EXPECT_FALSE(ptrRead->GetLastErrorText().IsEmpty()) << nLength;
            EXPECT_EQ(cut, ReadBytes(m_strFile)) << nLength;
        }
        else
        {
            ASSERT_TRUE(bOpened) << (LPCTSTR)ptrRead->GetLastErrorText();
            EXPECT_EQ(2, ptrRead->GetStoredEventCount());
            EXPECT_EQ(1, ptrRead->GetSchedules()->GetCount());
        }
    }
}

// A binary calendar is positional: one damaged byte can make the reader take the bytes of one record
// for those of another. What it then reads is refused where no writer writes it: ids shared or missing,
// a pattern other than the one its master names, an occurrence naming another series or changed twice,
// a date no date has. The file stays as it was.
TEST_P(BinaryCalendarFile, AFileHoldingRecordsNoWriterWritesIsRefused)
{
    const DWORD dwA = 0x0A0B0C01, dwB = 0x0A0B0C02, dwPattern1 = 0x0A0B0C04, dwPattern2 = 0x0A0B0C06;
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    AddEvent(ptrSaved, DT(2024, 4, 1, 9), DT(2024, 4, 1, 10), _T("alpha"), dwA);
    AddEvent(ptrSaved, DT(2024, 4, 2, 9), DT(2024, 4, 2, 10), _T("beta"), dwB);
    for (DWORD dwPattern : {dwPattern1, dwPattern2})
    {
        CQKVCalendarEventPtr ptrMaster = ptrSaved->CreateNewEvent(dwPattern - 1);
        ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), dwPattern == dwPattern1 ? 11 : 13, 60, 5));
        ptrMaster->SetRecurrencePatternID(dwPattern);
        ASSERT_TRUE(ptrSaved->AddEvent(ptrMaster));
    }
    // The first series with a changed and a deleted occurrence.
    auto occurrence = [&](int nDay) {
        CQKVCalendarEventsPtr ptrDay = ptrSaved->RetrieveDayEvents(DT(2024, 3, nDay));
        for (int i = 0; i < ptrDay->GetCount(); i++)
            if (ptrDay->GetAt(i)->GetRecurrencePatternID() == dwPattern1)
                return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        return CQKVCalendarEventPtr();
    };
    CQKVCalendarEventPtr ptrChanged = occurrence(5);
    ASSERT_TRUE(ptrChanged && ptrChanged->MakeAsRException());
    ptrChanged->SetSubject(_T("moved"));
    ASSERT_TRUE(ptrSaved->ChangeEvent(ptrChanged));
    CQKVCalendarEventPtr ptrGone = occurrence(7);
    ASSERT_TRUE(ptrGone && ptrSaved->DeleteEvent(ptrGone));
    CQKVCalendarRecurrencePatternPtr ptrPattern1 = ptrSaved->GetRecurrencePattern(dwPattern1);
    CQKVCalendarEvents* pExceptions = ptrPattern1->GetStoredExceptions();
    ASSERT_EQ(2, pExceptions->GetCount());
    const DWORD dwException1 = pExceptions->GetAt(0)->GetEventID(), dwException2 = pExceptions->GetAt(1)->GetEventID();
    ASSERT_TRUE(ptrSaved->Save());
    const std::string good = ReadBytes(m_strFile);

    auto bytesOf = [](const void* p, size_t n) { return std::string((const char*)p, n); };
    // Where the value's bytes are found, in order.
    auto placesOf = [&](const std::string& value) {
        std::vector<size_t> places;
        for (size_t n = good.find(value); n != std::string::npos; n = good.find(value, n + 1))
            places.push_back(n);
        return places;
    };
    auto idPlaces = [&](DWORD dwID) { return placesOf(bytesOf(&dwID, 4)); };
    // The master's record, the pattern's and each of its exceptions name the pattern.
    ASSERT_EQ(4u, idPlaces(dwPattern1).size());
    ASSERT_EQ(2u, idPlaces(dwPattern2).size());
    for (DWORD dwID : {dwA, dwB, dwException1, dwException2})
        ASSERT_EQ(1u, idPlaces(dwID).size()) << dwID;
    const DATE dStartA = DT(2024, 4, 1, 9), dPastTheYears = 3e6;
    ASSERT_EQ(1u, placesOf(bytesOf(&dStartA, 8)).size());
    const size_t nStartA = placesOf(bytesOf(&dStartA, 8))[0];

    // Each case writes its bytes at every place it names: a series' id stands in its master's record
    // and in its pattern's, and a file naming two ids there is refused for that alone.
    struct CASE
    {
        std::string strName;
        std::vector<size_t> places;
        std::string strBytes;
        LPCTSTR pszError;
    };
    const LONG nNoStatus = 3;
    const DWORD dwNone = 0, dwOtherPattern = 0x0A0B0C08;
    const std::vector<size_t> series1 = {idPlaces(dwPattern1)[0], idPlaces(dwPattern1)[1]};
    const std::vector<size_t> series2 = {idPlaces(dwPattern2)[0], idPlaces(dwPattern2)[1]};
    std::vector<CASE> cases = {
        {"two events share an id", {idPlaces(dwB)[0]}, bytesOf(&dwA, 4), _T("share an id")},
        {"an event without an id", {idPlaces(dwA)[0]}, bytesOf(&dwNone, 4), _T("one has none")},
        {"a series without a pattern id", series1, bytesOf(&dwNone, 4), _T("pattern id")},
        {"two series share a pattern id", series2, bytesOf(&dwPattern1, 4), _T("share a pattern id")},
        {"a pattern other than its master names", {idPlaces(dwPattern2)[1]}, bytesOf(&dwOtherPattern, 4),
         _T("not the one its master names")},
        {"an occurrence naming another series", {idPlaces(dwPattern1)[3]}, bytesOf(&dwPattern2, 4), _T("does not name it")},
        {"an occurrence changed twice", {idPlaces(dwException2)[0]}, bytesOf(&dwException1, 4), _T("twice")},
        {"a date with a status no date has", {nStartA - 4}, bytesOf(&nNoStatus, 4), _T("invalid format")},
        {"a valid date past the year 9999", {nStartA}, bytesOf(&dPastTheYears, 8), _T("invalid format")},
    };
    for (const CASE& c : cases)
    {
        SCOPED_TRACE(c.strName);
        std::string damaged = good;
        for (size_t nAt : c.places)
            damaged.replace(nAt, c.strBytes.size(), c.strBytes);
        ExpectRefusedAsItIs(damaged, c.pszError);
    }
}

// One damaged byte in front of a string, its wide marker (FF FE FF) made a narrow length (FF FE 00): the
// string swallows the 254 bytes after it and everything after is read out of place. In a calendar of a
// few dozen events and series some of these used to open with events gone and others made up.
TEST_P(BinaryCalendarFile, AStringMarkerDamagedToANarrowLengthIsRefused)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    for (int i = 0; i < 30; i++)
    {
        CQKVCalendarEventPtr ptrEvent = ptrSaved->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 3, 1 + i % 28, 9 + i % 5));
        ptrEvent->SetEndTime(DT(2024, 3, 1 + i % 28, 10 + i % 5));
        CString strSubject;
        strSubject.Format(_T("Event number %d"), i);
        ptrEvent->SetSubject(strSubject);
        ptrEvent->SetLocation(i % 3 == 0 ? _T("Room") : _T(""));
        ptrEvent->SetBody(i % 4 == 0 ? _T("Some body text") : _T(""));
        if (i % 5 == 0)
            ptrEvent->GetCustomProperties()->SetProperty(_T("prop"), COleVariant((long)i));
        if (i % 6 == 0)
            ptrEvent->GetCategories()->Add(3);
        ptrEvent->SetReminder(i % 7 == 0);
        ASSERT_TRUE(ptrSaved->AddEvent(ptrEvent));
    }
    for (int k = 0; k < 6; k++)
    {
        CQKVCalendarEventPtr ptrMaster = ptrSaved->CreateNewEvent();
        ptrMaster->SetSubject(_T("daily"));
        ASSERT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 10 + k, 60, 5));
        ASSERT_TRUE(ptrSaved->AddEvent(ptrMaster));
        if (k % 2 == 1)
            continue;
        CQKVCalendarEventPtr ptrChanged = FindInDay(ptrSaved, DT(2024, 3, 5), qkvCalendarRecurrenceOccurrence);
        ASSERT_TRUE(ptrChanged && ptrChanged->MakeAsRException());
        ptrChanged->SetSubject(_T("moved"));
        ASSERT_TRUE(ptrSaved->ChangeEvent(ptrChanged));
    }
    ASSERT_TRUE(ptrSaved->GetSchedules()->AddNewSchedule(_T("Home")));
    ASSERT_TRUE(ptrSaved->Save());
    const std::string good = ReadBytes(m_strFile);

    int nMarkers = 0;
    for (size_t nAt = good.find("\xFF\xFE\xFF"); nAt != std::string::npos; nAt = good.find("\xFF\xFE\xFF", nAt + 1))
    {
        SCOPED_TRACE(nAt);
        std::string damaged = good;
        damaged[nAt + 2] = 0;
        ExpectRefusedAsItIs(damaged, NULL);
        nMarkers++;
    }
    EXPECT_GT(nMarkers, 150);
}

TEST_P(CalendarFile, FailedSaveLeavesTheOldFileIntact)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    AddEvent(ptrSaved, DT(2024, 4, 1, 9), DT(2024, 4, 1, 10), _T("kept"), 11);
    ASSERT_TRUE(ptrSaved->Save());
    const std::string good = ReadBytes(m_strFile);

    for (BOOL bThrow : {TRUE, FALSE})
    {
        SCOPED_TRACE(bThrow ? "exception while writing" : "writer reports failure");
        CQKVSmartPtrInternalT<CFailingSaveProvider> ptrFailing(new CFailingSaveProvider());
        ptrFailing->m_bThrow = bThrow;
        ptrFailing->SetConnectionString(Connection(m_strFile));
        ASSERT_TRUE(ptrFailing->Open());
        AddEvent(ptrFailing, DT(2024, 4, 2, 9), DT(2024, 4, 2, 10), _T("new"));
        EXPECT_FALSE(ptrFailing->Save());
        EXPECT_FALSE(ptrFailing->GetLastErrorText().IsEmpty());
        EXPECT_TRUE(ptrFailing->IsOpen());
        EXPECT_EQ(good, ReadBytes(m_strFile));
        EXPECT_EQ(FilesBesideTheCalendar(), ListDir());
    }

    // A target that cannot be written at all: failure with a reason, not success, and no calendar left
    // open to be edited and then saved in vain.
    CProviderPtr ptrWriter = NewProvider(Connection(m_strDir + _T("missing\\sub\\cal.file")));
    EXPECT_FALSE(ptrWriter->Create());
    EXPECT_FALSE(ptrWriter->GetLastErrorText().IsEmpty());
    EXPECT_FALSE(ptrWriter->IsOpen());
}

// A save whose process ends before what it wrote takes the place of the calendar (pfnCut arranges where
// the process ends, leaving the files named): the calendar keeps its last complete contents, and opening
// and saving it leaves nothing else beside it. The process that ends is a copy of this one that runs the
// test again up to that point, in the folder both name alike (pszFolder).
void CalendarFile::ExpectCutShortSaveLeavesTheLastCalendar(LPCTSTR pszFolder, void (*pfnCut)(),
                                                           const std::vector<std::wstring>& left)
{
    TCHAR szTemp[MAX_PATH];
    GetTempPath(MAX_PATH, szTemp);
    const CString strDir = CString(szTemp) + pszFolder + (GetParam() ? _T("_xml\\") : _T("_binary\\"));
    CreateDirectory(strDir, NULL);
    for (const std::wstring& strName : ListFolder(strDir))
        DeleteFile(strDir + strName.c_str());
    const CString strFile = strDir + _T("cut.qkv_cal");

    CProviderPtr ptrSaved = NewProvider(Connection(strFile));
    ASSERT_TRUE(ptrSaved->Create());
    AddEvent(ptrSaved, DT(2024, 4, 1, 9), DT(2024, 4, 1, 10), _T("saved"), 11);
    ASSERT_TRUE(ptrSaved->Save());
    EXPECT_EXIT(
        {
            RemoveDirectory(m_strDir);   // the copy never comes to its TearDown
            pfnCut();
            AddEvent(ptrSaved, DT(2024, 4, 2, 9), DT(2024, 4, 2, 10), _T("never saved"), 12);
            ptrSaved->Save();
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(left, ListFolder(strDir));

    const std::vector<std::wstring> calendarAndBackup = {L"cut.qkv_cal", L"cut.qkv_cal.bak"};
    CProviderPtr ptrRead = NewProvider(Connection(strFile));
    ASSERT_TRUE(ptrRead->Open()) << (LPCTSTR)ptrRead->GetLastErrorText();
    EXPECT_EQ(1, ptrRead->GetStoredEventCount());
    EXPECT_TRUE(ptrRead->GetEvent(11));
    EXPECT_EQ(calendarAndBackup, ListFolder(strDir));
    AddEvent(ptrRead, DT(2024, 4, 3, 9), DT(2024, 4, 3, 10), _T("saved later"), 13);
    ASSERT_TRUE(ptrRead->Save()) << (LPCTSTR)ptrRead->GetLastErrorText();
    EXPECT_EQ(calendarAndBackup, ListFolder(strDir));
    CProviderPtr ptrAgain = NewProvider(Connection(strFile));
    ASSERT_TRUE(ptrAgain->Open());
    EXPECT_EQ(2, ptrAgain->GetStoredEventCount());

    for (const std::wstring& strName : ListFolder(strDir))
        DeleteFile(strDir + strName.c_str());
    RemoveDirectory(strDir);
}

TEST_P(CalendarFile, ASaveCutShortByTheEndOfTheProcessLeavesTheLastCompleteCalendar)
{
    // Once the new file is written.
    ExpectCutShortSaveLeavesTheLastCalendar(
        _T("calfile_cut"), [] { QKVSetSavingFileHook([](LPCTSTR) { TerminateProcess(GetCurrentProcess(), 7); }); },
        {L"cut.qkv_cal", L"cut.qkv_cal.bak", L"cut.qkv_cal.saving"});
}

TEST_P(CalendarFile, ASaveCutShortAfterCopyingTheBackupLeavesTheLastCompleteCalendar)
{
    // Once the calendar is copied for the backup too, before either copy takes its place.
    ExpectCutShortSaveLeavesTheLastCalendar(
        _T("calfile_cutbak"),
        [] {
            QKVSetSavingFileFlush([](LPCTSTR pszFile) -> BOOL {
                if (CString(pszFile).Right(11) == _T(".bak.saving"))
                    TerminateProcess(GetCurrentProcess(), 7);
                return QKVFlushSavedFile(pszFile);
            });
        },
        {L"cut.qkv_cal", L"cut.qkv_cal.bak", L"cut.qkv_cal.bak.saving", L"cut.qkv_cal.saving"});
}

// A save with nothing changed since the file was read or written writes nothing: the file and, above
// all, its backup stay as they were, however often the calendar is read and saved. A save to another
// file writes that file; an edit is written and the backup then holds the file it replaced; a file
// removed meanwhile is written again.
TEST_P(CalendarFile, ASaveWithNothingChangedWritesNothing)
{
    CProviderPtr ptrMade = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrMade->Create());
    AddEvent(ptrMade, DT(2024, 4, 1, 9), DT(2024, 4, 1, 10), _T("first"), 11);
    ASSERT_TRUE(ptrMade->Save());
    AddSeries(ptrMade);
    ASSERT_TRUE(ptrMade->Save());
    const std::string file = ReadBytes(m_strFile), backup = ReadBytes(m_strFile + _T(".bak"));
    ASSERT_NE(file, backup);

    CProviderPtr ptr = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptr->Open());
    for (int i = 0; i < 2; i++)
    {
        CountInDay(ptr, DT(2024, 3, 5));
        ptr->GetAllEvents();
        {
            CQKVCalendarData::CSharedReadScope shared(ptr);
            CountInDay(ptr, DT(2024, 4, 1));
        }
        EXPECT_TRUE(ptr->Save()) << i;
        EXPECT_TRUE(ptr->GetLastErrorText().IsEmpty()) << i;
        EXPECT_EQ(file, ReadBytes(m_strFile)) << i;
        EXPECT_EQ(backup, ReadBytes(m_strFile + _T(".bak"))) << i;
    }
    // The one who wrote it has nothing more to write either.
    EXPECT_TRUE(ptrMade->Save());
    EXPECT_EQ(backup, ReadBytes(m_strFile + _T(".bak")));

    // Saved as another file, unchanged: that file holds the calendar; the first is left alone.
    const CString strOther = m_strDir + _T("other.qkv_cal");
    ptr->SetConnectionString(Connection(strOther));
    ASSERT_TRUE(ptr->Save()) << (LPCTSTR)ptr->GetLastErrorText();
    CProviderPtr ptrOther = NewProvider(Connection(strOther));
    ASSERT_TRUE(ptrOther->Open());
    EXPECT_EQ(ptr->GetStoredEventCount(), ptrOther->GetStoredEventCount());
    EXPECT_EQ(file, ReadBytes(m_strFile));
    EXPECT_EQ(backup, ReadBytes(m_strFile + _T(".bak")));

    // An edit is written, and the file it replaces becomes the backup.
    ptr->SetConnectionString(Connection(m_strFile));
    AddEvent(ptr, DT(2024, 4, 2, 9), DT(2024, 4, 2, 10), _T("edited"), 12);
    ASSERT_TRUE(ptr->Save());
    EXPECT_NE(file, ReadBytes(m_strFile));
    EXPECT_EQ(file, ReadBytes(m_strFile + _T(".bak")));

    // Gone from under the provider: written again.
    ASSERT_TRUE(DeleteFile(m_strFile));
    ASSERT_TRUE(ptr->Save());
    CProviderPtr ptrAgain = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrAgain->Open());
    EXPECT_TRUE(ptrAgain->GetEvent(12));
}

// Every change of what the file holds is written by the next save (and the one after it writes nothing
// more): events, series, their occurrences, the schedules, the options, the locale, and the store's own
// steps called directly.
TEST_P(CalendarFile, EveryChangeOfWhatTheFileHoldsIsSaved)
{
    {
        CProviderPtr ptrMade = NewProvider(Connection(m_strFile));
        ASSERT_TRUE(ptrMade->Create());
        AddEvent(ptrMade, DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("plain"), 11);
        AddEvent(ptrMade, DT(2024, 3, 7, 9), DT(2024, 3, 7, 10), _T("other"), 12);
        AddSeries(ptrMade);
        ASSERT_TRUE(ptrMade->GetSchedules()->AddNewSchedule(_T("Home")));
        ASSERT_TRUE(ptrMade->Save());
    }
    CProviderPtr ptr = NewProvider(Connection(m_strFile));
    CQKVCalendarOptions options;
    options.SetDataProvider(ptr);
    ASSERT_TRUE(ptr->Open());
    const long nLocale = CQKVPropExchange::GetExchangeLocale();
    CProviderPtr ptrElsewhere = NewProvider(_T(""));
    ASSERT_TRUE(ptrElsewhere->Open());
    AddEvent(ptrElsewhere, DT(2024, 3, 8, 9), DT(2024, 3, 8, 10), _T("read in"), 31);
    const std::string serialized = SerializedBytes(ptrElsewhere);

    auto Occurrence = [&](int nDay) { return FindInDay(ptr, DT(2024, 3, nDay), qkvCalendarRecurrenceOccurrence); };
    const struct
    {
        const char* pszWhat;
        std::function<void()> fnChange;
    } cases[] = {
        {"an event added", [&] { AddEvent(ptr, DT(2024, 3, 9, 9), DT(2024, 3, 9, 10), _T("new"), 21); }},
        {"an event changed", [&] {
             CQKVCalendarEventPtr ptrEvent = ptr->GetEvent(11);
             ptrEvent->SetSubject(_T("renamed"));
             ASSERT_TRUE(ptr->ChangeEvent(ptrEvent));
         }},
        {"an event deleted", [&] { ASSERT_TRUE(ptr->DeleteEvent(ptr->GetEvent(21))); }},
        {"an occurrence changed", [&] {
             CQKVCalendarEventPtr ptrOcc = Occurrence(6);
             ASSERT_TRUE(ptrOcc && ptrOcc->MakeAsRException());
             ptrOcc->SetSubject(_T("changed occurrence"));
             ASSERT_TRUE(ptr->ChangeEvent(ptrOcc));
         }},
        {"an occurrence deleted", [&] { ASSERT_TRUE(ptr->DeleteEvent(Occurrence(8))); }},
        {"the pattern changed", [&] {
             CQKVCalendarEventPtr ptrOcc = FindInDay(ptr, DT(2024, 3, 4), qkvCalendarRecurrenceOccurrence);
             ASSERT_TRUE(ptrOcc);
             CQKVCalendarRecurrencePatternPtr ptrPattern = ptr->GetRecurrencePattern(ptrOcc->GetRecurrencePatternID());
             ASSERT_TRUE(ptrPattern);
             ptrPattern->SetEndAfterOccurrences(3);
             ASSERT_TRUE(ptr->ChangeRecurrencePattern(ptrPattern));
         }},
        {"a schedule added", [&] { ASSERT_TRUE(ptr->GetSchedules()->AddNewSchedule(_T("Work"))); }},
        {"a schedule renamed", [&] { ptr->GetSchedules()->GetAt(0)->SetName(_T("Home, renamed")); }},
        {"a schedule's property", [&] {
             ptr->GetSchedules()->GetAt(0)->GetCustomProperties()->SetProperty(_T("colour"), COleVariant(3L));
         }},
        {"a schedule removed",
         [&] { ASSERT_TRUE(ptr->GetSchedules()->RemoveSchedule(ptr->GetSchedules()->GetAt(1)->GetID())); }},
        {"an option", [&] { options.m_nFirstDayOfTheWeek = 4; }},
        {"the locale", [&] { CQKVPropExchange::SetExchangeLocale(0x0407); }},
        {"a store step called directly", [&] { ASSERT_TRUE(ptr->DoDeleteEvent(ptr->GetEvent(12))); }},
        {"a calendar read in through an archive", [&] {
             CMemFile file;
             file.Write(serialized.data(), (UINT)serialized.size());
             file.SeekToBegin();
             CArchive ar(&file, CArchive::load);
             ptr->Serialize(ar);
         }},
        {"every event removed", [&] { ASSERT_TRUE(ptr->RemoveAllEvents()); }},
    };
    for (const auto& c : cases)
    {
        const std::string before = ReadBytes(m_strFile);
        c.fnChange();
        ASSERT_TRUE(ptr->Save()) << c.pszWhat << ": " << (LPCSTR)CStringA(ptr->GetLastErrorText());
        EXPECT_NE(before, ReadBytes(m_strFile)) << c.pszWhat;
        EXPECT_EQ(before, ReadBytes(m_strFile + _T(".bak"))) << c.pszWhat;
        const std::string after = ReadBytes(m_strFile);
        ASSERT_TRUE(ptr->Save()) << c.pszWhat;
        EXPECT_EQ(before, ReadBytes(m_strFile + _T(".bak"))) << c.pszWhat << ": saved again";
        EXPECT_EQ(after, ReadBytes(m_strFile)) << c.pszWhat << ": saved again";
    }
    CQKVPropExchange::SetExchangeLocale(nLocale);
}

// The new file cannot take the calendar's place (another program holds the calendar open, letting
// others read it): the save fails, and the calendar and its backup stay as they were.
TEST_P(CalendarFile, ASaveThatCannotReplaceTheFileKeepsItsBackup)
{
    CProviderPtr ptr = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptr->Create());
    AddEvent(ptr, DT(2024, 4, 1, 9), DT(2024, 4, 1, 10), _T("first"), 11);
    ASSERT_TRUE(ptr->Save());
    const std::string file = ReadBytes(m_strFile), backup = ReadBytes(m_strFile + _T(".bak"));

    AddEvent(ptr, DT(2024, 4, 2, 9), DT(2024, 4, 2, 10), _T("second"), 12);
    HANDLE hHeld = CreateFile(m_strFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    EXPECT_FALSE(ptr->Save());
    EXPECT_FALSE(ptr->GetLastErrorText().IsEmpty());
    CloseHandle(hHeld);
    EXPECT_EQ(file, ReadBytes(m_strFile));
    EXPECT_EQ(backup, ReadBytes(m_strFile + _T(".bak")));
    EXPECT_EQ(FilesBesideTheCalendar(), ListDir());

    // Once the file is free the edit is saved.
    ASSERT_TRUE(ptr->Save()) << (LPCTSTR)ptr->GetLastErrorText();
    EXPECT_EQ(file, ReadBytes(m_strFile + _T(".bak")));
}

TEST_P(CalendarFile, MasterWhosePatternLeftTheIndexIsStillSaved)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    CQKVCalendarEventPtr ptrMaster = AddSeries(ptrSaved);
    CQKVCalendarRecurrencePatternPtr ptrPattern = ptrSaved->GetRecurrencePattern(ptrMaster->GetRecurrencePatternID());
    ASSERT_FALSE(ptrPattern.IsNull());
    ASSERT_TRUE(ptrSaved->DoDeleteRecurrencePattern(ptrPattern));
    ASSERT_EQ(0, ptrSaved->GetStoredPatternCount());
    ASSERT_TRUE(ptrSaved->Save());

    CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrRead->Open()) << (LPCTSTR)ptrRead->GetLastErrorText();
    CQKVCalendarEventPtr ptrRead1 = ptrRead->GetEvent(ptrMaster->GetEventID());
    ASSERT_FALSE(ptrRead1.IsNull());
    EXPECT_EQ(qkvCalendarRecurrenceMaster, ptrRead1->GetRecurrenceState());
    EXPECT_EQ(1, ptrRead->GetStoredPatternCount());
    EXPECT_EQ(0, CountInDay(ptrRead, DT(2024, 3, 7)));
    EXPECT_EQ(1, CountInDay(ptrRead, DT(2024, 3, 8)));
}

TEST_P(CalendarFile, TemporaryIdsGoOnBelowTheFilesAndNeverBack)
{
    CProviderPtr ptrSaved = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrSaved->Create());
    for (int i = 1; i <= 50; i++)
        AddEvent(ptrSaved, DT(2024, 1, 1 + i % 28, 9), DT(2024, 1, 1 + i % 28, 10), _T("t"), (DWORD)-i);
    AddEvent(ptrSaved, DT(2024, 2, 1, 9), DT(2024, 2, 1, 10), _T("positive"), 5);
    ASSERT_TRUE(ptrSaved->Save());

    struct
    {
        DWORD dwCounterBefore;
        DWORD dwExpectedNext;
    } cases[] = {
        {(DWORD)-1, (DWORD)-51},         // the file's lowest temporary id is -50
        {(DWORD)-1000, (DWORD)-1000},    // ids down to -999 may be in use elsewhere: never go back up
    };
    for (const auto& c : cases)
    {
        QKVCalendarResetTempID(c.dwCounterBefore);
        CProviderPtr ptrRead = NewProvider(Connection(m_strFile));
        ASSERT_TRUE(ptrRead->Open());
        EXPECT_EQ(51, ptrRead->GetStoredEventCount());
        CQKVCalendarEventPtr ptrNew = AddEvent(ptrRead, DT(2024, 3, 1, 9), DT(2024, 3, 1, 10), _T("new"));
        EXPECT_EQ(c.dwExpectedNext, (DWORD)ptrNew->GetEventID());
    }
}

TEST_P(CalendarFile, ReadingStoresWhatAddingEachEventWouldStore)
{
    // The events are made by a closed provider, which stores nothing and hands out no ids of its own.
    CProviderPtr ptrMaker(new CQKVCalendarMemoryDataProvider());
    auto makeEvent = [&](DWORD dwID, COleDateTime dtStart, int nMinutes, LPCTSTR pszSubject) {
        CQKVCalendarEventPtr ptr = ptrMaker->CreateNewEvent(dwID ? dwID : 1);
        ptr->SetEventID(dwID);
        ptr->SetStartTime(dtStart);
        ptr->SetEndTime(dtStart + COleDateTimeSpan(0, 0, nMinutes, 0));
        ptr->SetSubject(pszSubject);
        ptr->SetCreationTime(DT(2020, 1, 2, 3, 4, 5));
        ptr->SetLastModificationTime(DT(2021, 2, 3, 4, 5, 6));
        return ptr;
    };
    // Enough properties that some share a hash bucket, where a copy would change their order.
    auto addProperties = [](CQKVCalendarCustomProperties* pProps, int nCount) {
        for (int i = 0; i < nCount; i++)
        {
            CString strName;
            strName.Format(_T("prop%d"), i);
            pProps->SetProperty(strName, COleVariant((long)i));
        }
    };
    auto makeSeries = [&](DWORD dwID, DWORD dwPatternID, int nDay, BOOL bReminder) {
        CQKVCalendarEventPtr ptr = makeEvent(dwID, DT(2024, 5, nDay, 9), 30, _T("series"));
        ptr->SetReminder(bReminder);
        EXPECT_TRUE(dm_test::MakeDailySeries(ptr, DT(2024, 5, nDay), 9, 30, 6));
        ptr->SetRecurrencePatternID(dwPatternID);
        return ptr;
    };
    auto makeException = [&](DWORD dwID, CQKVCalendarEvent* pMaster, int nDay, int nHour, BOOL bDeleted) {
        CQKVCalendarEventPtr ptr = makeEvent(dwID, DT(2024, 5, nDay, nHour), 45, _T("changed"));
        EXPECT_TRUE(ptr->MakeAsRException(pMaster->GetRecurrencePatternID()));
        ptr->SetRExceptionStartTimeOrig(DT(2024, 5, nDay, 9));
        ptr->SetRExceptionEndTimeOrig(DT(2024, 5, nDay, 9, 30));
        ptr->SetRExceptionDeleted(bDeleted);
        return ptr;
    };

    // Records that no writer writes (ids shared or missing, an occurrence changed twice) are read from
    // the XML form; the binary form refuses them as damage (AFileHoldingRecordsNoWriterWritesIsRefused).
    const bool bAnyRecords = GetParam();
    std::vector<CRecord> records;
    records.push_back({makeEvent(7, DT(2024, 5, 1, 8), 60, _T("plain"))});
    if (bAnyRecords)
    {
        records.push_back({makeEvent(7, DT(2024, 5, 2, 8), 60, _T("same id again"))});
        records.push_back({makeEvent(0, DT(2024, 5, 3, 8), 60, _T("no id"))});
    }
    records.push_back({makeEvent((DWORD)-5, DT(2024, 5, 3, 10), 3000, _T("temporary id, three days"))});
    CQKVCalendarEventPtr ptrRich = makeEvent(8, DT(2024, 5, 4, 8), 60, _T("rich"));
    ptrRich->GetIconIDs()->Add(3);
    ptrRich->GetCategories()->Add(4);
    ptrRich->GetCustomProperties()->SetProperty(_T("one"), COleVariant(_T("value")));
    records.push_back({ptrRich});
    CQKVCalendarEventPtr ptrMany = makeEvent(9, DT(2024, 5, 4, 9), 60, _T("many properties"));
    addProperties(ptrMany->GetCustomProperties(), 200);
    records.push_back({ptrMany});
    CQKVCalendarEventPtr ptrSnoozed = makeEvent(10, DT(2024, 5, 4, 10), 60, _T("snoozed, no reminder"));
    ptrSnoozed->GetCustomProperties()->SetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, COleVariant(45000.0));
    records.push_back({ptrSnoozed});

    // Series: plain, with reminders of single occurrences (one of them since changed), with many
    // pattern properties, with two exceptions of one occurrence or of one id, without an id, and one
    // whose pattern id another series has already.
    for (int nKind = 0; nKind < (bAnyRecords ? 6 : 3); nKind++)
    {
        CQKVCalendarEventPtr ptrMaster = makeSeries(nKind == 4 ? 0 : 20 + nKind, nKind == 5 ? 100 : 100 + nKind,
                                                    6 + 3 * nKind, nKind == 1);
        CRecord record = {ptrMaster};
        record.exceptions.push_back(makeException(40 + 2 * nKind, ptrMaster, 7 + 3 * nKind, 13, FALSE));
        record.exceptions.push_back(makeException(41 + 2 * nKind, ptrMaster, 8 + 3 * nKind, 9, TRUE));
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        if (nKind == 1)
        {
            for (int nDay : {7, 9})
            {
                CQKVCalendarEventPtr ptrOcc =
                    ptrMaster->CloneForOccurrence(DT(2024, 5, nDay + 3, 9), DT(2024, 5, nDay + 3, 9, 30));
                pPattern->SetOccurrenceReminder(ptrOcc, FALSE);
            }
        }
        if (nKind == 2)
            addProperties(pPattern->GetCustomProperties(), 200);
        if (nKind == 3)
        {
            record.exceptions.push_back(makeException(60, ptrMaster, 7 + 3 * nKind, 15, FALSE));
            record.exceptions.push_back(makeException(41 + 2 * nKind, ptrMaster, 10 + 3 * nKind, 16, FALSE));
        }
        records.push_back(record);
    }
    // Records no store writes: an occurrence and an exception at the top level.
    CQKVCalendarEventPtr ptrOccurrence = makeEvent(70, DT(2024, 5, 5, 8), 60, _T("occurrence"));
    ptrOccurrence->SetRecurrenceState(qkvCalendarRecurrenceOccurrence, 100);
    records.push_back({ptrOccurrence});
    CQKVCalendarEventPtr ptrLoose = makeEvent(bAnyRecords ? 8 : 71, DT(2024, 5, 5, 9), 60, _T("loose exception"));
    ptrLoose->SetRecurrenceState(qkvCalendarRecurrenceException, 101);
    records.push_back({ptrLoose});
    if (bAnyRecords)
        records.push_back({makeEvent(9, DT(2024, 5, 5, 10), 60, _T("after them, a taken id"))});

    if (GetParam())
    {
        CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Calendar"));
        WriteCalendarRecord(&px, records);
        ASSERT_TRUE(SUCCEEDED(px.SaveToFile(m_strFile, TRUE)));
    }
    else
    {
        CFile file;
        ASSERT_TRUE(file.Open(m_strFile, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        WriteCalendarRecord(&px, records);
        ar.Close();
        file.Close();
    }

    CProviderPtr ptrPlain = NewProvider(Connection(m_strFile));
    CQKVSmartPtrInternalT<CAddingProvider> ptrAdding(new CAddingProvider());
    ptrAdding->SetConnectionString(Connection(m_strFile));
    // Both read at one time, which each gives its events as the time of their last change.
    SYSTEMTIME stRead = {2024, 6, 0, 3, 4, 5, 6, 0};
    AfxSetClockOverride(&stRead);
    QKVCalendarResetTempID((DWORD)-1000);
    const BOOL bPlainOpened = ptrPlain->Open();
    DWORD dwNextPlain = QKVCalendarGetNextTempID();
    QKVCalendarResetTempID((DWORD)-1000);
    const BOOL bAddingOpened = ptrAdding->Open();
    DWORD dwNextAdding = QKVCalendarGetNextTempID();
    AfxSetClockOverride(NULL);
    ASSERT_TRUE(bPlainOpened) << (LPCTSTR)ptrPlain->GetLastErrorText();
    ASSERT_TRUE(bAddingOpened) << (LPCTSTR)ptrAdding->GetLastErrorText();

    EXPECT_EQ(dwNextAdding, dwNextPlain);
    EXPECT_EQ(ptrAdding->GetStoredEventCount(), ptrPlain->GetStoredEventCount());
    EXPECT_EQ(ptrAdding->GetStoredPatternCount(), ptrPlain->GetStoredPatternCount());
    // Everything stored, in the order it is saved: ids, times, texts, properties, series.
    EXPECT_TRUE(SerializedBytes(ptrAdding) == SerializedBytes(ptrPlain));
    // The days answer the same events (their order follows where the events lie in memory, and the
    // occurrences' temporary ids how many were made before).
    auto dayEvents = [](CQKVCalendarData* pProvider, int nDay) {
        std::vector<std::tuple<int, DWORD, DATE, DATE, std::wstring>> events;
        CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(DT(2024, 5, nDay));
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        {
            CQKVCalendarEvent* p = ptrDay->GetAt(i);
            int nState = p->GetRecurrenceState();
            events.emplace_back(nState, nState == qkvCalendarRecurrenceOccurrence ? 0 : p->GetEventID(),
                                (DATE)p->GetStartTime(), (DATE)p->GetEndTime(), (LPCTSTR)p->GetSubject());
        }
        std::sort(events.begin(), events.end());
        return events;
    };
    for (int nDay = 1; nDay <= 31; nDay++)
        EXPECT_TRUE(dayEvents(ptrAdding, nDay) == dayEvents(ptrPlain, nDay)) << nDay;

    // The occurrence and the exception at the top level belong to no series: each is kept as a normal
    // event, shown on its day, that can be changed and deleted, and is saved again as such.
    auto findShown = [](CQKVCalendarData* pProvider, LPCTSTR pszSubject) {
        CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(DT(2024, 5, 5));
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
            if (ptrDay->GetAt(i)->GetSubject() == pszSubject)
                return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
        return CQKVCalendarEventPtr();
    };
    for (CQKVCalendarMemoryDataProvider* pProvider : {ptrPlain.GetInterface(), (CQKVCalendarMemoryDataProvider*)ptrAdding})
    {
        for (LPCTSTR pszSubject : {_T("occurrence"), _T("loose exception")})
        {
            SCOPED_TRACE(CT2A(pszSubject));
            CQKVCalendarEventPtr ptrShown = findShown(pProvider, pszSubject);
            ASSERT_TRUE(ptrShown);
            EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, ptrShown->GetRecurrenceState());
            EXPECT_EQ(0u, ptrShown->GetRecurrencePatternID());
            CQKVCalendarEventPtr ptrStored = pProvider->GetEvent(ptrShown->GetEventID());
            ASSERT_TRUE(ptrStored);
            EXPECT_STREQ(pszSubject, ptrStored->GetSubject());
        }
    }
    CQKVCalendarEventPtr ptrOccurrenceRead = findShown(ptrPlain, _T("occurrence"));
    ptrOccurrenceRead->SetSubject(_T("occurrence, changed"));
    ASSERT_TRUE(ptrPlain->ChangeEvent(ptrOccurrenceRead));
    ASSERT_TRUE(ptrPlain->Save()) << (LPCTSTR)ptrPlain->GetLastErrorText();
    CProviderPtr ptrReopened = NewProvider(Connection(m_strFile));
    ASSERT_TRUE(ptrReopened->Open()) << (LPCTSTR)ptrReopened->GetLastErrorText();
    EXPECT_TRUE(findShown(ptrReopened, _T("occurrence, changed")));
    CQKVCalendarEventPtr ptrLooseRead = findShown(ptrReopened, _T("loose exception"));
    ASSERT_TRUE(ptrLooseRead);
    EXPECT_EQ(qkvCalendarRecurrenceNotRecurring, ptrLooseRead->GetRecurrenceState());
    ASSERT_TRUE(ptrReopened->DeleteEvent(ptrLooseRead));
    EXPECT_FALSE(findShown(ptrReopened, _T("loose exception")));
    EXPECT_FALSE(ptrReopened->GetEvent(ptrLooseRead->GetEventID()));
}

TEST_P(CalendarFile, ShortOrMissingFileAndEmptyDataSource)
{
    for (size_t nBytes : {(size_t)0, (size_t)7})
    {
        WriteBytes(m_strFile, std::string(nBytes, '\x01'));
        CProviderPtr ptr = NewProvider(Connection(m_strFile));
        // Binary: too short to be anything but empty. XML: no document at all.
        EXPECT_EQ(!GetParam(), !!ptr->Open()) << nBytes;
        EXPECT_EQ(0, ptr->GetStoredEventCount());
    }

    CProviderPtr ptrMissing = NewProvider(Connection(m_strDir + _T("nothere.cal")));
    EXPECT_FALSE(ptrMissing->Open());
    EXPECT_FALSE(ptrMissing->GetLastErrorText().IsEmpty());
    // A file that is not there is made.
    EXPECT_TRUE(ptrMissing->Create()) << (LPCTSTR)ptrMissing->GetLastErrorText();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(m_strDir + _T("nothere.cal")));

    CProviderPtr ptrMemory(new CQKVCalendarMemoryDataProvider());
    EXPECT_TRUE(ptrMemory->Open());
    EXPECT_TRUE(ptrMemory->Save());
}

TEST(CalendarFileForm, ConnectionStringChoosesFormAndEncoding)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
    CProviderPtr ptr(new CQKVCalendarMemoryDataProvider());
    struct
    {
        LPCTSTR pszConnection;
        BOOL bXML;
        LPCTSTR pszEncoding;
    } cases[] = {
        {_T("Provider=XML;Data Source='c:\\a.xml';"), TRUE, _T("UTF-8")},
        {_T("provider=xml;data source=c:\\a.xml;Encoding=iso-8859-1;"), TRUE, _T("iso-8859-1")},
        {_T("PROVIDER=XML;ENCODING=Windows-1252"), TRUE, _T("Windows-1252")},
        {_T("Provider=Memory;Data Source='c:\\a.xml';"), FALSE, _T("UTF-8")},
        {_T("Data Source='c:\\calendar.xml';Encoding=;"), FALSE, _T("UTF-8")},
    };
    for (const auto& c : cases)
    {
        ptr->SetConnectionString(c.pszConnection);
        EXPECT_EQ(c.bXML, ptr->IsProviderXML()) << (LPCTSTR)c.pszConnection;
        EXPECT_STREQ(c.pszEncoding, ptr->GetXMLEncoding()) << (LPCTSTR)c.pszConnection;
    }
    CoUninitialize();
}

// The encoding concerns the XML form only.
class CalendarXmlFile : public CalendarFile
{
};
INSTANTIATE_TEST_SUITE_P(Forms, CalendarXmlFile, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("Xml"); });

TEST_P(CalendarXmlFile, EncodingFromTheConnectionStringIsWrittenAndRead)
{
    CString strConnection = Connection(m_strFile, _T("Encoding=iso-8859-1;"));
    CProviderPtr ptrSaved = NewProvider(strConnection);
    ASSERT_TRUE(ptrSaved->Create());
    AddEvent(ptrSaved, DT(2024, 4, 1, 9), DT(2024, 4, 1, 10), _T("Caf\u00e9"), 3);
    ASSERT_TRUE(ptrSaved->Save());
    std::string bytes = ReadBytes(m_strFile);
    EXPECT_NE(std::string::npos, bytes.find("iso-8859-1"));
    EXPECT_NE(std::string::npos, bytes.find("Caf\xe9"));   // one byte, not UTF-8's two

    CProviderPtr ptrRead = NewProvider(strConnection);
    ASSERT_TRUE(ptrRead->Open());
    EXPECT_STREQ(_T("Caf\u00e9"), ptrRead->GetEvent(3)->GetSubject());
}

TEST(CalendarFileArchive, SerializeCarriesTheCalendarThroughAnyArchive)
{
    CProviderPtr ptrSaved(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrSaved->Open());
    CQKVCalendarEventPtr ptrEvent = ptrSaved->CreateNewEvent(42);
    ptrEvent->SetStartTime(DT(2024, 6, 1, 9));
    ptrEvent->SetEndTime(DT(2024, 6, 1, 10));
    ptrEvent->SetSubject(_T("in memory"));
    ASSERT_TRUE(ptrSaved->AddEvent(ptrEvent));
    ASSERT_TRUE(ptrSaved->GetSchedules()->AddNewSchedule(_T("Only")));

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ptrSaved->Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CProviderPtr ptrRead(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrRead->Open());
    {
        CArchive ar(&file, CArchive::load);
        ptrRead->Serialize(ar);
        ar.Close();
    }
    CQKVCalendarEventPtr ptrRead42 = ptrRead->GetEvent(42);
    ASSERT_FALSE(ptrRead42.IsNull());
    EXPECT_STREQ(_T("in memory"), ptrRead42->GetSubject());
    EXPECT_EQ(DT(2024, 6, 1, 9), ptrRead42->GetStartTime());
    ASSERT_EQ(1, ptrRead->GetSchedules()->GetCount());
    EXPECT_STREQ(_T("Only"), ptrRead->GetSchedules()->GetAt(0)->GetName());
}

TEST(CalendarFileArchive, EventsReadBeforeADamagedPartAreFoundByDay)
{
    CProviderPtr ptrSaved(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrSaved->Open());
    for (int nDay = 1; nDay <= 3; nDay++)
    {
        CQKVCalendarEventPtr ptrEvent = ptrSaved->CreateNewEvent(100 + nDay);
        ptrEvent->SetStartTime(DT(2024, 6, nDay, 9));
        ptrEvent->SetEndTime(DT(2024, 6, nDay, 10));
        ASSERT_TRUE(ptrSaved->AddEvent(ptrEvent));
    }
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ptrSaved->Serialize(ar);
        ar.Close();
    }
    // Cut inside the last record: reading stops there with the archive's exception.
    file.SetLength(file.GetLength() - 60);
    file.SeekToBegin();

    CProviderPtr ptrRead(new CQKVCalendarMemoryDataProvider());
    ASSERT_TRUE(ptrRead->Open());
    BOOL bThrown = FALSE;
    try
    {
        CArchive ar(&file, CArchive::load);
        ptrRead->Serialize(ar);
    }
    catch (CException* e)
    {
        bThrown = TRUE;
        e->Delete();
    }
    ASSERT_TRUE(bThrown);
    ASSERT_EQ(2, ptrRead->GetStoredEventCount());
    for (int nDay = 1; nDay <= 3; nDay++)
    {
        CQKVCalendarEventsPtr ptrDay = ptrRead->RetrieveDayEvents(DT(2024, 6, nDay));
        ASSERT_FALSE(ptrDay.IsNull());
        EXPECT_EQ(ptrRead->GetEvent(100 + nDay).IsNull() ? 0 : 1, ptrDay->GetCount()) << nDay;
    }
}
