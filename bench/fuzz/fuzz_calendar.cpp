// Fuzzes the calendar data files, opened through the memory provider as the program opens them: the
// calendar record with its options, events (custom properties, categories, icons), series with their
// patterns, changed and deleted occurrences and per-occurrence reminders, and the schedules.
//
//   calendar-binary   the binary form
//   calendar-xml      the XML form (XML targets run 100,000 inputs)
//   resources-config  the resources manager's configuration file (XML)
//
// An input is opened over a provider whose options and schedules are set to known values: a refused
// input must leave them, the exchange locale and the file as they were, and leave the provider
// closed, so that no save can write over the file. An input that opens has the first days of its
// calendar retrieved, as a view would, and is saved to another file.
//
// A configuration is loaded into a manager holding one resource of its own: a refused input must
// leave that resource and the exchange locale as they were. Its seeds name an XML calendar file that
// opens, a binary one that is missing and a custom provider; what a load opens is let go of (saved
// and closed) with the manager.
#include "FuzzHarness.h"

#include "calendar/QKVCalendarCustomProperties.h"
#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarMemoryDataProvider.h"
#include "calendar/QKVCalendarOptions.h"
#include "calendar/QKVCalendarRecurrencePattern.h"
#include "calendar/QKVCalendarResourcesManager.h"
#include "calendar/QKVCalendarSchedule.h"
#include "calendar/QKVCalendarUIntArray.h"
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/File.h>

#include <cstdio>

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CProviderPtr;

CString Connection(bool bXml, const std::wstring& strPath)
{
    CString str;
    str.Format(bXml ? _T("Provider=XML;Data Source='%s';") : _T("Provider=Memory;Data Source='%s';"), strPath.c_str());
    return str;
}

// A memory provider on a file, with options of its own and a schedule.
struct CCalendar
{
    CCalendar(bool bXml, const std::wstring& strPath, int nFirstDayOfTheWeek, LPCTSTR pszSchedule)
        : ptrProvider(new CQKVCalendarMemoryDataProvider())
    {
        ptrProvider->SetConnectionString(Connection(bXml, strPath));
        options.SetDataProvider(ptrProvider);
        options.m_nFirstDayOfTheWeek = nFirstDayOfTheWeek;
        options.m_strDayView_ScaleLabel = pszSchedule;
        ptrProvider->GetSchedules()->AddNewSchedule(pszSchedule);
    }

    CProviderPtr ptrProvider;
    CQKVCalendarOptions options;
};

CQKVCalendarEventPtr AddEvent(CQKVCalendarData* pProvider, int nDay, int nHour, LPCTSTR pszSubject)
{
    CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
    ptrEvent->SetStartTime(COleDateTime(2024, 3, nDay, nHour, 0, 0));
    ptrEvent->SetEndTime(COleDateTime(2024, 3, nDay, nHour + 1, 30, 0));
    ptrEvent->SetSubject(pszSubject);
    return ptrEvent;
}

// The first occurrence of a day, or empty.
CQKVCalendarEventPtr Occurrence(CQKVCalendarData* pProvider, int nDay)
{
    CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(COleDateTime(2024, 3, nDay, 0, 0, 0));
    for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
    {
        if (ptrDay->GetAt(i)->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
            return CQKVCalendarEventPtr(ptrDay->GetAt(i), TRUE);
    }
    return CQKVCalendarEventPtr();
}

// A calendar of every kind of record, saved in one form.
CFuzzBytes MakeCalendar(bool bXml, int nKind)
{
    // A fixed clock: the seeds, and so every input of a run, are the same whenever they are made.
    SYSTEMTIME stNow = {2024, 2, 0, 26, 8, 30, 0, 0};
    AfxSetClockOverride(&stNow);
    const std::wstring& strPath = FuzzTempPath(1, bXml ? L".xml" : L".qkv_cal");
    DeleteFileW(strPath.c_str());
    QKVCalendarResetTempID((DWORD)-1);
    CQKVPropExchange::SetExchangeLocale(nKind == 1 ? 1031 : -1);
    CCalendar calendar(bXml, strPath, 2, _T("Home"));
    CQKVCalendarMemoryDataProvider* pProvider = calendar.ptrProvider;
    pProvider->Create();
    pProvider->GetSchedules()->AddNewSchedule(_T("Work"));

    CQKVCalendarEventPtr ptrPlain = AddEvent(pProvider, 4, 9, _T("plain \u00e9"));
    ptrPlain->SetBody(_T("line one\nline two"));
    ptrPlain->SetLocation(_T("Room 4"));
    ptrPlain->SetReminder(TRUE);
    ptrPlain->SetLabelID(3);
    ptrPlain->SetBusyStatus(2);
    ptrPlain->SetScheduleID(1);
    ptrPlain->GetCategories()->Add(7);
    ptrPlain->GetIconIDs()->Add(12);
    CQKVCalendarCustomProperties* pProps = ptrPlain->GetCustomProperties();
    pProps->SetProperty(_T("count"), COleVariant(42L));
    pProps->SetProperty(_T("ratio"), COleVariant(2.5));
    pProps->SetProperty(_T("due"), COleVariant(COleDateTime(2024, 5, 6, 7, 8, 9)));
    pProps->SetProperty(_T("note"), COleVariant(_T("text")));
    pProps->SetProperty(_T("money"), COleVariant(COleCurrency(12, 5000)));
    pProvider->AddEvent(ptrPlain);

    CQKVCalendarEventPtr ptrAllDay = AddEvent(pProvider, 6, 0, _T("all day"));
    ptrAllDay->SetAllDayEvent(TRUE);
    ptrAllDay->SetPrivate(TRUE);
    ptrAllDay->SetMeeting(TRUE);
    pProvider->AddEvent(ptrAllDay);

    // Series of each kind of pattern; the first with a changed and a deleted occurrence and the
    // reminder of one occurrence dismissed.
    const QKV_CALENDAR_PATTERN_OPTIONS patterns[] = {
        {qkvCalendarRecurrenceDaily, 0, 1, 0},   {qkvCalendarRecurrenceWeekly, 1, 0x2A, 0},
        {qkvCalendarRecurrenceMonthly, 1, 15, 0}, {qkvCalendarRecurrenceMonthNth, 2, 5, 0x10},
        {qkvCalendarRecurrenceYearly, 3, 4, 0},   {qkvCalendarRecurrenceYearNth, 1, 0x02, 3},
    };
    const int nPatterns = nKind == 2 ? 6 : 2;
    for (int i = 0; i < nPatterns; i++)
    {
        CQKVCalendarEventPtr ptrMaster = AddEvent(pProvider, 1, 10, _T("series"));
        ptrMaster->SetReminder(i == 0);
        ptrMaster->MakeEventAsRecurrence();
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        pPattern->SetStartTime(COleDateTime(1899, 12, 30, 10, 0, 0));
        pPattern->SetDurationMinutes(45);
        pPattern->SetRecurrenceOptions(patterns[i]);
        pPattern->SetPatternStartDate(COleDateTime(2024, 3, 1, 0, 0, 0));
        if (i % 2 == 0)
            pPattern->SetEndAfterOccurrences(8);
        else
            pPattern->SetPatternEndDate(COleDateTime(2025, 1, 1, 0, 0, 0));
        pPattern->GetCustomProperties()->SetProperty(_T("series"), COleVariant((long)i));
        ptrMaster->UpdateStartEndFromPattern();
        pProvider->AddEvent(ptrMaster);
        if (i != 0)
            continue;
        CQKVCalendarEventPtr ptrChanged = Occurrence(pProvider, 2);
        if (ptrChanged && ptrChanged->MakeAsRException())
        {
            ptrChanged->SetSubject(_T("moved"));
            ptrChanged->SetStartTime(COleDateTime(2024, 3, 2, 14, 0, 0));
            ptrChanged->SetEndTime(COleDateTime(2024, 3, 2, 15, 0, 0));
            pProvider->ChangeEvent(ptrChanged);
        }
        CQKVCalendarEventPtr ptrGone = Occurrence(pProvider, 3);
        if (ptrGone)
            pProvider->DeleteEvent(ptrGone);
        CQKVCalendarEventPtr ptrDismissed = Occurrence(pProvider, 4);
        CQKVCalendarRecurrencePatternPtr ptrStored = pProvider->GetRecurrencePattern(ptrMaster->GetRecurrencePatternID());
        if (ptrDismissed && ptrStored)
        {
            ptrStored->SetOccurrenceReminder(ptrDismissed, 0, 45000.5);
            pProvider->ChangeRecurrencePattern(ptrStored);
        }
    }

    pProvider->Save();
    CQKVPropExchange::SetExchangeLocale(-1);
    AfxSetClockOverride(NULL);
    CFuzzBytes bytes;
    FuzzReadFile(strPath, bytes);
    return bytes;
}

// The provider's options and schedules in their archive form, to see that a refused input left them.
CFuzzBytes Settings(CQKVCalendarOptions& options, CQKVCalendarData* pProvider)
{
    return FuzzStored([&](CArchive& ar) {
        CQKVPropExchangeArchive px(ar);
        options.DoPropExchange(&px);
        pProvider->GetSchedules()->DoPropExchange(&px);
    });
}

FuzzLoad LoadCalendar(bool bXml, const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const std::wstring& strIn = FuzzTempPath(0, bXml ? L".xml" : L".qkv_cal");
    const std::wstring& strOut = FuzzTempPath(1, bXml ? L".xml" : L".qkv_cal");
    FuzzWriteFile(strIn, input);
    QKVCalendarResetTempID((DWORD)-1);
    CQKVPropExchange::SetExchangeLocale(-1);

    CCalendar calendar(bXml, strIn, 5, _T("Before"));
    CQKVCalendarMemoryDataProvider* pProvider = calendar.ptrProvider;
    CQKVCalendarOptions& options = calendar.options;
    const CFuzzBytes before = Settings(options, pProvider);

    const BOOL bOpened = pProvider->Open();
    CFuzzBytes after;
    FuzzReadFile(strIn, after);
    if (after != input)
        return fuzzLeftBehind;   // reading wrote the file
    if (!bOpened)
    {
        // Closed, empty, its settings and the exchange locale as they were, and unable to write
        // over the file it could not read.
        const bool bAsBefore = !pProvider->IsOpen() && pProvider->GetStoredEventCount() == 0 &&
                               pProvider->GetStoredPatternCount() == 0 &&
                               CQKVPropExchange::GetExchangeLocale() == -1 &&
                               Settings(options, pProvider) == before && !pProvider->GetLastErrorText().IsEmpty();
        const BOOL bSaved = pProvider->Save();
        FuzzReadFile(strIn, after);
        if (FuzzVerbose())
            fprintf(stderr, "refused: \"%ls\"; open %d, events %d, patterns %d, locale %ld, settings %s, saved %d\n",
                    (LPCTSTR)pProvider->GetLastErrorText(), pProvider->IsOpen(), pProvider->GetStoredEventCount(),
                    pProvider->GetStoredPatternCount(), CQKVPropExchange::GetExchangeLocale(),
                    Settings(options, pProvider) == before ? "as before" : "CHANGED", bSaved);
        return FuzzRefusedUnless(bAsBefore && !bSaved && after == input);
    }

    // The days a view would show first, with every series expanded over them.
    for (int nDay = 1; nDay <= 7; nDay++)
        pProvider->RetrieveDayEvents(COleDateTime(2024, 3, nDay, 0, 0, 0));
    pProvider->RetrieveDayEvents(COleDateTime(2030, 6, 15, 0, 0, 0));

    if (FuzzVerbose())
    {
        // Each calendar opened also as XML text beside the saved forms, to compare them by eye.
        static int s_nOpened = 0;
        wchar_t szXml[64];
        _snwprintf(szXml, _countof(szXml), L"calendar-opened-%d.xml", ++s_nOpened);
        pProvider->SetConnectionString(Connection(true, szXml));
        pProvider->Save();
        fprintf(stderr, "opened calendar written as %ls\n", szXml);
    }

    DeleteFileW(strOut.c_str());
    pProvider->SetConnectionString(Connection(bXml, strOut));
    if (!pProvider->Save() || !FuzzReadFile(strOut, rSaved))
        return fuzzNotSaved;
    return fuzzOpened;
}

void BinarySeeds(std::vector<CFuzzBytes>& rSeeds)
{
    for (int nKind = 0; nKind < 3; nKind++)
        rSeeds.push_back(MakeCalendar(false, nKind));
}

void XmlSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    for (int nKind = 0; nKind < 3; nKind++)
        rSeeds.push_back(MakeCalendar(true, nKind));
}

FuzzLoad LoadBinary(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    return LoadCalendar(false, input, rSaved);
}

FuzzLoad LoadXml(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    return LoadCalendar(true, input, rSaved);
}
typedef CQKVSmartPtrInternalT<CQKVCalendarResourcesManager> CManagerPtr;

// The manager's providers and resources as text bytes, to see that a refused input left them.
CFuzzBytes Describe(CQKVCalendarResourcesManager* pManager)
{
    CString str;
    for (int i = 0; i < pManager->GetDataProvidersCount(); i++)
        str += _T("provider ") + pManager->GetDataProviderConnectionString(i) + _T("\n");
    for (int i = 0; i < pManager->GetResourcesCount(); i++)
    {
        CQKVCalendarResourceDescription* pDescription = pManager->GetResource(i);
        CQKVCalendarResource* pResource = pDescription->m_ptrResource;
        CString strLine;
        strLine.Format(_T("resource %s %d %d %p %d\n"), (LPCTSTR)pResource->GetName(), pDescription->m_bEnabled,
                       pDescription->m_bGenerateName, (void*)pResource->GetDataProvider(),
                       (int)pResource->GetScheduleIDs()->GetSize());
        str += strLine;
    }
    const BYTE* pBytes = (const BYTE*)(LPCTSTR)str;
    return CFuzzBytes(pBytes, pBytes + str.GetLength() * sizeof(TCHAR));
}

void ResourcesSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    // A calendar that opens; the missing one stays closed (a load never creates a calendar).
    const std::wstring& strCalendar = FuzzTempPath(2, L".xml");
    const std::wstring& strMissing = FuzzTempPath(3, L".xml");
    DeleteFileW(strMissing.c_str());
    {
        CProviderPtr ptrCalendar(new CQKVCalendarMemoryDataProvider());
        ptrCalendar->SetConnectionString(Connection(true, strCalendar));
        ptrCalendar->Create();
        ptrCalendar->Close();
    }
    const std::wstring& strConfig = FuzzTempPath(1, L".xml");
    for (int nKind = 0; nKind < 2; nKind++)
    {
        CManagerPtr ptrManager(new CQKVCalendarResourcesManager());
        ptrManager->AddDataProvider(Connection(true, strCalendar), 0x30);
        ptrManager->AddDataProvider(CString(_T("Data Source='")) + strMissing.c_str() + _T("';"), 0x30);
        ptrManager->AddDataProvider(_T("Provider=Custom;"), 0x30);
        // After the calendar opened: it sets the exchange locale it was written with.
        CQKVPropExchange::SetExchangeLocale(nKind == 1 ? 1031 : -1);
        LPCTSTR apszNames[] = {_T("Work \u00e9"), _T("Home & <garden>"), _T("Nowhere"), _T("")};
        for (int i = 0; i < 4; i++)
        {
            ptrManager->AddResource(apszNames[i], i % 2 == 0);
            CQKVCalendarResourceDescription* pDescription = ptrManager->GetResource(i);
            pDescription->m_bGenerateName = i != 1;
            if (i == 2)
                continue;
            pDescription->m_ptrResource->SetDataProvider(ptrManager->GetDataProvider(i % 3), FALSE);
            for (int k = 0; k < (nKind + 1) * i; k++)
                pDescription->m_ptrResource->GetScheduleIDs()->Add((DWORD)(k * 7 + 1));
        }
        DeleteFileW(strConfig.c_str());
        ptrManager->SaveConfiguration(strConfig.c_str());
        CFuzzBytes bytes;
        FuzzReadFile(strConfig, bytes);
        rSeeds.push_back(bytes);
    }
    CQKVPropExchange::SetExchangeLocale(-1);
}

FuzzLoad LoadResources(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const std::wstring& strIn = FuzzTempPath(0, L".xml");
    const std::wstring& strOut = FuzzTempPath(1, L".xml");
    FuzzWriteFile(strIn, input);
    CQKVPropExchange::SetExchangeLocale(-1);

    CManagerPtr ptrManager(new CQKVCalendarResourcesManager());
    ptrManager->AddResource(_T("Before"), TRUE);
    const CFuzzBytes before = Describe(ptrManager);
    const BOOL bLoaded = ptrManager->LoadConfiguration(strIn.c_str());
    CFuzzBytes after;
    FuzzReadFile(strIn, after);
    if (after != input)
        return fuzzLeftBehind;
    if (!bLoaded)
        return FuzzRefusedUnless(Describe(ptrManager) == before && CQKVPropExchange::GetExchangeLocale() == -1);
    if (FuzzVerbose())
        fprintf(stderr, "loaded: %d providers, %d resources\n", ptrManager->GetDataProvidersCount(),
                ptrManager->GetResourcesCount());
    DeleteFileW(strOut.c_str());
    if (!ptrManager->SaveConfiguration(strOut.c_str()) || !FuzzReadFile(strOut, rSaved))
        return fuzzNotSaved;
    return fuzzOpened;
}
} // namespace

static const CFuzzTarget s_targets[] = {
    {"calendar-binary", BinarySeeds, LoadBinary, NULL},
    {"calendar-xml", XmlSeeds, LoadXml, NULL},
    {"resources-config", ResourcesSeeds, LoadResources, NULL},
};

int wmain(int argc, wchar_t** argv)
{
    CoInitialize(NULL);
    int nResult = FuzzMain(argc, argv, s_targets, _countof(s_targets));
    CoUninitialize();
    return nResult;
}
