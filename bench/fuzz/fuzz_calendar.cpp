// Fuzzes the calendar data files, opened through the memory provider as the program opens them: the
// calendar record with its options, events (custom properties, categories, icons), series with their
// patterns, changed and deleted occurrences and per-occurrence reminders, and the schedules.
//
//   calendar-binary   the binary form
//   calendar-binary-lengths
//                     a sweep, not random: every length byte of every wide string of a rich binary
//                     calendar set to each value 0-255; an input that opens must read as the calendar
//                     did, but for that one string
//   calendar-xml      the XML form (XML targets run 100,000 inputs)
//   paste-clipboard   cut or copied events as another program may put them on the clipboard, read
//                     by a day view for pasting
//   resources-config  the resources manager's configuration file (XML)
//   recurrence-blob   the recurrence bytes of an appointment, as other programs leave them in a message
//                     store: read, applied to a master whose occurrences of a year are listed, written
//   database-file     calendar database files opened through the database provider
//   message-store     the store file of our MAPI library, opened through the MAPI provider (the
//                     library's folder is one of this process's own; the file is its own saved form),
//                     then every event written back: reopened, it must show the same
//   theme-settings    a calendar theme's saved settings (XML), loaded, then measuring and drawing
//   connection-string connection strings: the provider type, the data source and the provider made
//                     (these have no writer: a string that makes a provider is its own saved form)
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
//
// Clipboard data is read by the day view of a control without a window, 9:00 of its day selected:
// a refused input must create nothing in the provider and leave the exchange locale; the events read
// are written again with the clipboard writer.
#include "FuzzHarness.h"
#include "FuzzStructure.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/providers/QKVCalendarDatabaseDataProvider.h"
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"
#include "calendar/providers/QKVCalendarMAPI_Recurrence.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"
#include "calendar/themes/QKVCalendarThemeParts.h"
#include "calendar/views/QKVCalendarView.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/Clock.h>
#include <framework/File.h>
#include <framework/Gdi.h>
#include <framework/OleData.h>

#include <mapi/LocalStore.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "../calendar/BenchCalendar.h"

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CProviderPtr;

// A fixed clock while seeds are made: the seeds, and so every input of a run, are the same whenever
// they are made.
struct CFixedClock
{
    CFixedClock()
    {
        SYSTEMTIME stNow = {2024, 2, 0, 26, 8, 30, 0, 0};
        AfxSetClockOverride(&stNow);
    }
    ~CFixedClock() { AfxSetClockOverride(NULL); }
};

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
    CFixedClock clock;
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
    // Reading stamps every event with the time of the reading: one time for every reading, so that a
    // saved form reads and saves to the same bytes.
    CFixedClock clock;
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

// --- string lengths of the binary form -------------------------------------------------------------

// The bytes of the wide string that begins at nAt (FF FE FF, its length, its characters), or 0 where
// none begins.
size_t WideStringBytesAt(const CFuzzBytes& data, size_t nAt)
{
    if (nAt + 4 > data.size() || data[nAt] != 0xFF || data[nAt + 1] != 0xFE || data[nAt + 2] != 0xFF)
        return 0;
    size_t nHead = 4, nLength = data[nAt + 3];
    if (nLength == 0xFF)
    {
        if (nAt + 6 > data.size())
            return 0;
        nHead = 6;
        nLength = data[nAt + 4] | (data[nAt + 5] << 8);
    }
    const size_t nBytes = nHead + 2 * nLength;
    return nAt + nBytes <= data.size() ? nBytes : 0;
}

// The places of the length bytes of the wide strings of a binary calendar.
std::vector<size_t> StringLengthPlaces(const CFuzzBytes& data)
{
    std::vector<size_t> places;
    for (size_t nAt = 0; nAt + 4 <= data.size(); nAt++)
    {
        if (WideStringBytesAt(data, nAt) != 0)
            places.push_back(nAt + 3);
    }
    return places;
}

// Whether b is a with at most one wide string changed: the same bytes before it and after it.
bool SameButOneString(const CFuzzBytes& a, const CFuzzBytes& b)
{
    if (a == b)
        return true;
    size_t nFirst = 0;
    while (nFirst < a.size() && nFirst < b.size() && a[nFirst] == b[nFirst])
        nFirst++;
    // The string begins at or before the first byte that differs, at most a long string's length before it.
    const size_t nLowest = nFirst > 140000 ? nFirst - 140000 : 0;
    for (size_t nAt = nFirst + 1; nAt-- > nLowest;)
    {
        const size_t nA = WideStringBytesAt(a, nAt), nB = WideStringBytesAt(b, nAt);
        if (nA && nB && a.size() - nAt - nA == b.size() - nAt - nB &&
            std::equal(a.begin() + nAt + nA, a.end(), b.begin() + nAt + nB))
            return true;
    }
    return false;
}

// The one seed of the sweep, kept for the loader to compare with.
CFuzzBytes& LengthSeed()
{
    static CFuzzBytes s_seed;
    return s_seed;
}

void LengthSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    LengthSeed() = MakeCalendar(false, 2);
    rSeeds.push_back(LengthSeed());
}

// Input i sets the length byte of string i / 256 of the seed to i % 256.
bool LengthSweep(const std::vector<CFuzzBytes>& seeds, ULONGLONG nIndex, CFuzzBytes& rInput)
{
    static const std::vector<size_t> s_places = StringLengthPlaces(seeds[0]);
    if (nIndex / 256 >= s_places.size())
        return false;
    rInput = seeds[0];
    rInput[s_places[(size_t)(nIndex / 256)]] = (BYTE)(nIndex % 256);
    return true;
}

// A file whose one string length was changed either is refused or opens as the seed does, that string
// aside: what it saves differs from the seed's saved form in that one string at most. The seed's
// calendar saved twice: consecutive saves may swap the items of one hash bucket.
FuzzLoad LoadLengths(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    static std::vector<CFuzzBytes> s_references;
    if (s_references.empty())
    {
        CFuzzBytes first, second;
        if (LoadCalendar(false, LengthSeed(), first) != fuzzOpened ||
            LoadCalendar(false, first, second) != fuzzOpened)
            return fuzzNotSaved;
        s_references = {first, second};
    }
    const FuzzLoad load = LoadCalendar(false, input, rSaved);
    if (load != fuzzOpened)
        return load;
    for (const CFuzzBytes& reference : s_references)
    {
        if (SameButOneString(reference, rSaved))
            return fuzzOpened;
    }
    if (FuzzVerbose())
        fprintf(stderr, "opened otherwise than the seed, more than one string apart\n");
    return fuzzWrong;
}

// --- clipboard ------------------------------------------------------------------------------------

CFuzzBytes BlockBytes(HGLOBAL hData)
{
    CFuzzBytes bytes;
    if (!hData)
        return bytes;
    const BYTE* p = (const BYTE*)::GlobalLock(hData);
    bytes.assign(p, p + ::GlobalSize(hData));
    ::GlobalUnlock(hData);
    ::GlobalFree(hData);
    return bytes;
}

// A control without a window, its day view on 4 March 2024 with 9:00 selected in its one group.
struct CPasteTarget
{
    CPasteTarget()
    {
        pView = control.GetDayView();
        control.SetActiveView(pView);
        pView->ShowDay(COleDateTime(2024, 3, 4, 0, 0, 0), FALSE);
        pView->Populate();
        pView->SetSelection(COleDateTime(2024, 3, 4, 9, 0, 0), COleDateTime(2024, 3, 4, 9, 30, 0), FALSE, 0);
    }
    CQKVCalendarControl control;
    CQKVCalendarView* pView;
};

void ClipboardSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    // Plain events, a whole series with its pattern and occurrences, as a cut and as a copy.
    for (int nKind = 0; nKind < 3; nKind++)
    {
        const std::wstring& strPath = FuzzTempPath(0, L".qkv_cal");
        FuzzWriteFile(strPath, MakeCalendar(false, nKind));
        CCalendar calendar(false, strPath, 1, _T("Seed"));
        if (!calendar.ptrProvider->Open())
            continue;
        CQKVCalendarEvents events;
        for (int nDay = 1; nDay <= 7; nDay++)
        {
            CQKVCalendarEventsPtr ptrDay = calendar.ptrProvider->RetrieveDayEvents(COleDateTime(2024, 3, nDay, 0, 0, 0));
            for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
                events.Add(ptrDay->GetAt(i), TRUE);
        }
        rSeeds.push_back(BlockBytes(CQKVCalendarView::WriteClipboardData(&events, nKind == 1 ? 0 : 7)));
    }
}

FuzzLoad LoadClipboard(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    static CPasteTarget* s_pTarget = new CPasteTarget();
    // Events that the data gives no id keep the temporary one they were created with.
    QKVCalendarResetTempID((DWORD)-1);
    CQKVPropExchange::SetExchangeLocale(-1);
    CQKVCalendarData* pProvider = s_pTarget->control.GetDataProvider();

    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, input.size() ? input.size() : 1);
    if (!input.empty())
    {
        memcpy(::GlobalLock(hData), input.data(), input.size());
        ::GlobalUnlock(hData);
    }
    COleDataSource* pSource = new COleDataSource();
    pSource->CacheGlobalData(CQKVCalendarView::GetClipboardFormat(), hData);
    CQKVCalendarEventsPtr ptrEvents;
    DWORD dwCopyFlags = 0;
    {
        COleDataObject data;
        data.Attach(pSource->GetDataObject(), FALSE);
        ptrEvents = s_pTarget->pView->ReadEventsFromClipboard(&data, &dwCopyFlags);
    }
    pSource->InternalRelease();

    // Reading adds nothing to the provider and leaves the program's locale alone.
    const bool bUntouched = pProvider->RetrieveDayEvents(COleDateTime(2024, 3, 4, 0, 0, 0))->GetCount() == 0 &&
                            CQKVPropExchange::GetExchangeLocale() == -1;
    if (!ptrEvents)
        return FuzzRefusedUnless(bUntouched);
    if (!bUntouched)
        return fuzzLeftBehind;
    rSaved = BlockBytes(CQKVCalendarView::WriteClipboardData(ptrEvents, dwCopyFlags));
    return rSaved.empty() ? fuzzNotSaved : fuzzOpened;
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

// The names of the files in a folder.
std::set<std::wstring> FilesIn(const std::wstring& strFolder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW((strFolder + L"*").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.insert(fd.cFileName);
    } while (FindNextFileW(hFind, &fd));
    FindClose(hFind);
    return names;
}

// The process's own folder as the current one while this lives. The configurations name their calendars
// relative to it: a load makes those that are missing, and a name damaged into another, or a connection
// string without a data source (which names a file by its whole text), stays inside that folder.
struct CInOwnFolder
{
    CInOwnFolder() : strFolder(FuzzTempPath(0, L".xml").substr(0, FuzzTempPath(0, L".xml").rfind(L'\\') + 1))
    {
        wchar_t szCurrent[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, szCurrent);
        strCurrent = szCurrent;
        SetCurrentDirectoryW(strFolder.c_str());
    }
    ~CInOwnFolder() { SetCurrentDirectoryW(strCurrent.c_str()); }
    std::wstring strFolder, strCurrent;
};

// What a load made in the own folder goes when the input is done, so that every input meets the folder as
// the seeds left it.
struct CMadeCalendarsRemoved : CInOwnFolder
{
    CMadeCalendarsRemoved() : before(FilesIn(strFolder)) {}
    ~CMadeCalendarsRemoved()
    {
        for (const std::wstring& strName : FilesIn(strFolder))
            if (!before.count(strName))
                DeleteFileW((strFolder + strName).c_str());
    }
    std::set<std::wstring> before;
};

void ResourcesSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    // A calendar that opens, and one that is gone once the configuration is written: a load makes that
    // one anew (LoadResources removes it again before each input). Both named in the own folder.
    CInOwnFolder inOwnFolder;
    const std::wstring& strMissing = FuzzTempPath(3, L".xml");
    FuzzTempPath(2, L".xml");   // 2.xml, removed with the process's other files
    const std::wstring strCalendar = L"2.xml";
    const CString strMissingConnection = _T("Data Source='3.xml';");
    {
        CProviderPtr ptrCalendar(new CQKVCalendarMemoryDataProvider());
        ptrCalendar->SetConnectionString(Connection(true, strCalendar));
        ptrCalendar->Create();
        ptrCalendar->Close();
    }
    const std::wstring& strConfig = FuzzTempPath(1, L".xml");
    for (int nKind = 0; nKind < 2; nKind++)
    {
        CQKVSmartPtrInternalT<CQKVCalendarData> ptrMissing(CreateDataProviderFromConnectionString(strMissingConnection));
        ptrMissing->Create();
        ptrMissing->Close();
        CManagerPtr ptrManager(new CQKVCalendarResourcesManager());
        ptrManager->AddDataProvider(Connection(true, strCalendar), 0x30);
        ptrManager->AddDataProvider(strMissingConnection, 0x20);   // closed, never saved, when let go of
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
        DeleteFileW(strMissing.c_str());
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
    DeleteFileW(FuzzTempPath(3, L".xml").c_str());
    CMadeCalendarsRemoved madeRemoved;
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

// ------------------------------------------------------------------------------------------------
// Recurrence bytes

typedef CQKVCalendarMAPI_Recurrence CRc;

CFuzzBytes Bytes(const CByteArray& ar)
{
    return CFuzzBytes(ar.GetData(), ar.GetData() + ar.GetSize());
}

CQKVCalendarMemoryDataProvider& RecurrenceProvider()
{
    static CQKVCalendarMemoryDataProvider* s_pProvider = [] {
        CQKVCalendarMemoryDataProvider* p = new CQKVCalendarMemoryDataProvider();
        p->Open();
        return p;
    }();
    return *s_pProvider;
}

// Bytes of one kind of pattern and end, with a deleted and a changed occurrence.
CFuzzBytes RecurrenceSeed(const QKV_CALENDAR_PATTERN_OPTIONS& options, int nEnd)
{
    CQKVCalendarEventPtr ptrMaster = RecurrenceProvider().CreateNewEvent();
    ptrMaster->SetSubject(_T("Series"));
    ptrMaster->MakeEventAsRecurrence();
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    pPattern->SetStartTime(COleDateTime(1899, 12, 30, 9, 0, 0));
    pPattern->SetDurationMinutes(90);
    pPattern->SetRecurrenceOptions(options);
    pPattern->SetPatternStartDate(COleDateTime(2012, 1, 1, 0, 0, 0));
    if (nEnd == 0)
        pPattern->SetPatternEndDate(COleDateTime(2016, 12, 31, 0, 0, 0));
    else if (nEnd == 1)
        pPattern->SetEndAfterOccurrences(20);
    else
        pPattern->SetNoEndDate();
    ptrMaster->UpdateStartEndFromPattern();

    CQKVCalendarDatesArray arDates;
    pPattern->GetOccurrencesDates(arDates, COleDateTime(2012, 1, 1, 0, 0, 0), COleDateTime(2016, 12, 31, 0, 0, 0));
    for (int i = 0; i < 2 && i < arDates.GetSize(); i++)
    {
        CQKVCalendarEventPtr ptrException = ptrMaster->CloneForOccurrence(arDates[i] + COleDateTimeSpan(0, 9, 0, 0),
                                                                          arDates[i] + COleDateTimeSpan(0, 10, 30, 0));
        ptrException->MakeAsRException();
        if (i == 0)
        {
            ptrException->SetRExceptionDeleted(TRUE);
        }
        else
        {
            ptrException->SetSubject(_T("changed"));
            ptrException->SetLocation(_T("elsewhere"));
            ptrException->SetReminder(TRUE);
            ptrException->SetAllDayEvent(TRUE);
        }
        pPattern->SetException(ptrException);
    }
    CRc::CQKVRcData rcData;
    CByteArray arBytes;
    CRc::PatternToRcData(rcData, pPattern, ptrMaster);
    CRc::WriteRecurrenceBlob(rcData, arBytes);
    return Bytes(arBytes);
}

void RecurrenceSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    const QKV_CALENDAR_PATTERN_OPTIONS kinds[] = {{1, 0, 2, 0},    {1, 1, 1, 0},  {2, 1, 0x22, 0}, {3, 2, 31, 0},
                                                  {4, 1, 5, 0x3E}, {5, 2, 29, 0}, {6, 1, 0x41, 6}};
    for (const QKV_CALENDAR_PATTERN_OPTIONS& kind : kinds)
        for (int nEnd = 0; nEnd < 3; nEnd++)
            rSeeds.push_back(RecurrenceSeed(kind, nEnd));
}

// Bytes that read are applied to a master, which lists a year of its occurrences; what is saved is the
// record written again.
FuzzLoad LoadRecurrence(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CRc::CQKVRcData rcData;
    if (!CRc::ReadRecurrenceBlob(rcData, FuzzGuarded(input), input.size()))
        return fuzzRefused;
    CQKVCalendarEventPtr ptrMaster = RecurrenceProvider().CreateNewEvent();
    ptrMaster->MakeEventAsRecurrence();
    CQKVCalendarRecurrencePatternPtr ptrPattern = ptrMaster->RetrieveRecurrencePattern();
    CRc::RcDataToPattern(ptrPattern, rcData);
    CRc::RcExceptionsToPattern(ptrMaster, ptrPattern, rcData);
    if (ptrMaster->UpdateRecurrence(ptrPattern))
    {
        CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
        ptrMaster->GetRecurrencePattern()->GetOccurrences(ptrEvents, COleDateTime(2012, 1, 1, 0, 0, 0),
                                                          COleDateTime(2012, 12, 31, 0, 0, 0), ptrMaster);
    }
    CByteArray arBytes;
    if (!CRc::WriteRecurrenceBlob(rcData, arBytes))
        return fuzzNotSaved;
    rSaved = Bytes(arBytes);
    return fuzzOpened;
}

// ------------------------------------------------------------------------------------------------
// Database files

typedef CQKVSmartPtrInternalT<CQKVCalendarDatabaseDataProvider> CDatabasePtr;

CString DatabaseConnection(const std::wstring& strPath)
{
    CString str;
    str.Format(_T("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='%s';"), strPath.c_str());
    return str;
}

// What a view sees of a calendar: every stored event with its fields, and each series' pattern.
std::wstring DescribeCalendar(CQKVCalendarData* pProvider, bool bPatternIDs = true)
{
    std::wstring str;
    CQKVCalendarEventsPtr ptrAll = pProvider->GetAllEvents();
    for (int i = 0; ptrAll && i < ptrAll->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = ptrAll->GetAt(i);
        wchar_t szLine[256];
        _snwprintf(szLine, _countof(szLine), L"%u %.8f %.8f %d %d %d %d %d %u %u|", pEvent->GetEventID(),
                   (double)pEvent->GetStartTime(), (double)pEvent->GetEndTime(), pEvent->IsAllDayEvent(),
                   pEvent->GetLabelID(), pEvent->GetBusyStatus(), pEvent->IsReminder(), pEvent->GetRecurrenceState(),
                   bPatternIDs ? pEvent->GetRecurrencePatternID() : 0, pEvent->GetScheduleID());
        szLine[_countof(szLine) - 1] = 0;
        str += szLine;
        str += (LPCTSTR)pEvent->GetSubject();
        str += L"|";
        str += (LPCTSTR)pEvent->GetLocation();
        str += L"|";
        str += (LPCTSTR)pEvent->GetBody();
        str += L"\n";
    }
    for (int d = 0; d < 60; d += 7)
    {
        CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(COleDateTime(2024, 3, 1, 0, 0, 0) + COleDateTimeSpan((double)d));
        str += L"day " + std::to_wstring(ptrDay ? ptrDay->GetCount() : -1) + L"\n";
    }
    return str;
}

void DatabaseSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    const std::wstring& strPath = FuzzTempPath(1, L".mdb");
    DeleteFileW(strPath.c_str());
    {
        CFixedClock clock;
        CDatabasePtr ptr(new CQKVCalendarDatabaseDataProvider());
        ptr->SetConnectionString(DatabaseConnection(strPath));
        if (!ptr->Create())
        {
            fprintf(stderr, "cannot make the seed calendar %ls\n", strPath.c_str());
            return;
        }
        Populate(ptr, 40, 20251214u);
        ptr->GetSchedules()->AddNewSchedule(_T("Anna"));
        ptr->Save();
        ptr->Close();
    }
    CFuzzBytes bytes;
    if (FuzzReadFile(strPath, bytes))
        rSeeds.push_back(bytes);
}

// A file that opens is read as a view reads it and closed: the file then is its saved form (opening
// may bring an older file up to date), and opening it again must change nothing more. Then the file is
// opened, saved and closed; reopened, it must show the same. (Each save writes the options anew, so the
// bytes after a save are not compared.) A refused file is left as it was.
FuzzLoad LoadDatabase(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const std::wstring& strPath = FuzzTempPath(0, L".mdb");
    const std::wstring strJournal = strPath + L"-journal";
    FuzzWriteFile(strPath, input);
    DeleteFileW(strJournal.c_str());
    CDatabasePtr ptr(new CQKVCalendarDatabaseDataProvider());
    ptr->SetConnectionString(DatabaseConnection(strPath));
    if (!ptr->Open())
    {
        CFuzzBytes after;
        FuzzReadFile(strPath, after);
        return FuzzRefusedUnless(after == input && GetFileAttributesW(strJournal.c_str()) == INVALID_FILE_ATTRIBUTES);
    }
    const std::wstring strBefore = DescribeCalendar(ptr);
    ptr->Close();
    FuzzReadFile(strPath, rSaved);

    std::wstring strAfter = L"(did not open again)";
    CDatabasePtr ptrSave(new CQKVCalendarDatabaseDataProvider());
    ptrSave->SetConnectionString(DatabaseConnection(strPath));
    if (ptrSave->Open())
    {
        strAfter = L"(did not save)";
        const BOOL bSaved = ptrSave->Save();
        ptrSave->Close();
        CDatabasePtr ptrAgain(new CQKVCalendarDatabaseDataProvider());
        ptrAgain->SetConnectionString(DatabaseConnection(strPath));
        if (bSaved)
            strAfter = L"(did not open after saving)";
        if (bSaved && ptrAgain->Open())
        {
            strAfter = DescribeCalendar(ptrAgain);
            ptrAgain->Close();
        }
    }
    if (strAfter != strBefore)
    {
        if (FuzzVerbose())
            fprintf(stderr, "before:\n%ls\nafter saving:\n%ls\n", strBefore.c_str(), strAfter.c_str());
        return fuzzNotSaved;
    }
    return fuzzOpened;
}

// ------------------------------------------------------------------------------------------------
// Message-store files

typedef CQKVSmartPtrInternalT<CQKVCalendarMAPIDataProvider> CMapiPtr;

// The store file of the MAPI library's profile, in a folder of this process's own (made on the first
// logon), or empty.
const std::wstring& StoreFile()
{
    static std::wstring s_strFile;
    if (!s_strFile.empty())
        return s_strFile;
    std::wstring strDir = FuzzTempPath(2, L"");
    strDir.erase(strDir.rfind(L'\\'));
    strDir += L"\\mapi";
    CreateDirectoryW(strDir.c_str(), NULL);
    SetEnvironmentVariableW(DUNMARROW_MAPI_DIR_VARIABLE, strDir.c_str());
    {
        CMapiPtr ptr(new CQKVCalendarMAPIDataProvider());
        ptr->SetConnectionString(_T("Provider=MAPI;"));
        if (!ptr->Open())
            return s_strFile;
        ptr->Close();
    }
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*.db").c_str(), &fd);
    for (BOOL bMore = hFind != INVALID_HANDLE_VALUE; bMore; bMore = FindNextFileW(hFind, &fd))
    {
        if (_wcsicmp(fd.cFileName, L"profiles.db") != 0)
            s_strFile = strDir + L"\\" + fd.cFileName;
    }
    if (hFind != INVALID_HANDLE_VALUE)
        FindClose(hFind);
    return s_strFile;
}

void StoreSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    const std::wstring& strFile = StoreFile();
    if (strFile.empty())
    {
        fprintf(stderr, "cannot make the message store\n");
        return;
    }
    {
        CFixedClock clock;
        CMapiPtr ptr(new CQKVCalendarMAPIDataProvider());
        ptr->SetConnectionString(_T("Provider=MAPI;"));
        if (ptr->Open())
        {
            // Twenty events: the last is a series, so that its recurrence and zone bytes are in the store.
            Populate(ptr, 20, 20251215u);
            ptr->Close();
        }
    }
    CFuzzBytes bytes;
    if (FuzzReadFile(strFile, bytes))
        rSeeds.push_back(bytes);
}

// A store that opens is read as a view reads it and closed; the file then is its saved form, and
// opening that must change nothing. Then every event is written back as read; reopened, the store
// must show the same. A refused store is left as it was.
FuzzLoad LoadStore(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    const std::wstring& strFile = StoreFile();
    if (!FuzzWriteFile(strFile, input))
        return fuzzNotSaved;
    DeleteFileW((strFile + L"-journal").c_str());
    CMapiPtr ptr(new CQKVCalendarMAPIDataProvider());
    ptr->SetConnectionString(_T("Provider=MAPI;"));
    if (!ptr->Open())
    {
        ptr = CMapiPtr();
        CFuzzBytes after;
        FuzzReadFile(strFile, after);
        return FuzzRefusedUnless(after == input);
    }
    // Ids hold for the life of the provider object; a pattern gets a new one at every reading.
    const std::wstring strBefore = DescribeCalendar(ptr, false);
    ptr->Close();
    FuzzReadFile(strFile, rSaved);
    std::wstring strAfter = L"(did not open again)";
    if (ptr->Open())
    {
        CQKVCalendarEventsPtr ptrAll = ptr->GetAllEvents();
        for (int i = 0; ptrAll && i < ptrAll->GetCount(); i++)
            ptr->ChangeEvent(ptrAll->GetAt(i));
        ptr->Close();
        strAfter = L"(did not open after saving)";
        if (ptr->Open())
        {
            strAfter = DescribeCalendar(ptr, false);
            ptr->Close();
        }
    }
    ptr = CMapiPtr();
    if (strAfter != strBefore)
    {
        if (FuzzVerbose())
            fprintf(stderr, "before:\n%ls\nafter saving:\n%ls\n", strBefore.c_str(), strAfter.c_str());
        return fuzzNotSaved;
    }
    return fuzzOpened;
}

// Structure edits of a store file: what damage or another program can leave in rows that SQLite itself
// finds sound. The file is opened in memory, changed with SQL and written out again: an object put in
// another parent (itself, a message, one that is not there), given another kind or serial number; the
// next serial number set at or below those handed out; a record with a length claim, a type, an id or
// the order of its entries changed, an entry twice, or cut; a named id moved out of its range, two
// names swapped, a name's kind or text changed or a name deleted while records use it; the parent
// index made to lack or keep rows; a change-log entry of another kind or about another store; a
// message's search key shared or cut. The values come from the input's own bytes, so an input can be
// made again.
class CStoreEditor
{
public:
    explicit CStoreEditor(CFuzzByteRandom& rnd) : m_rnd(rnd) {}
    ~CStoreEditor() { Close(); }

    bool Load(const CFuzzBytes& bytes)
    {
        Close();
        if (bytes.size() < 100 || sqlite3_open_v2(":memory:", &m_pDb, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK)
            return false;
        // In memory the file can have no shared journal: its header says the single-file kind meanwhile.
        unsigned char* p = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        if (!p)
            return false;
        memcpy(p, bytes.data(), bytes.size());
        p[18] = p[19] = 1;
        return sqlite3_deserialize(m_pDb, "main", p, (sqlite3_int64)bytes.size(), (sqlite3_int64)bytes.size(),
                                   SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK;
    }
    // The file as it is now, with the header's journal bytes of the original.
    bool Save(const CFuzzBytes& original, CFuzzBytes& rBytes)
    {
        sqlite3_int64 nSize = 0;
        unsigned char* p = sqlite3_serialize(m_pDb, "main", &nSize, 0);
        if (!p || nSize < 100)
        {
            sqlite3_free(p);
            return false;
        }
        rBytes.assign(p, p + nSize);
        sqlite3_free(p);
        rBytes[18] = original[18];
        rBytes[19] = original[19];
        return true;
    }
    // Reads the schema afresh (after sqlite_master was changed): out and in again.
    bool Reload()
    {
        CFuzzBytes bytes, original(100, 0);
        original[18] = original[19] = 1;
        return Save(original, bytes) && Load(bytes);
    }

    bool Exec(const std::string& sql) { return sqlite3_exec(m_pDb, sql.c_str(), NULL, NULL, NULL) == SQLITE_OK; }
    std::vector<sqlite3_int64> Ints(const char* pszSql)
    {
        std::vector<sqlite3_int64> values;
        sqlite3_stmt* p = NULL;
        if (sqlite3_prepare_v2(m_pDb, pszSql, -1, &p, NULL) == SQLITE_OK)
            while (sqlite3_step(p) == SQLITE_ROW)
                values.push_back(sqlite3_column_int64(p, 0));
        sqlite3_finalize(p);
        return values;
    }
    sqlite3_int64 Pick(const std::vector<sqlite3_int64>& values, sqlite3_int64 fallback = 0)
    {
        return values.empty() ? fallback : values[m_rnd.Below(values.size())];
    }
    std::string Blob(const char* pszSql, sqlite3_int64 id)
    {
        std::string bytes;
        sqlite3_stmt* p = NULL;
        if (sqlite3_prepare_v2(m_pDb, pszSql, -1, &p, NULL) == SQLITE_OK)
        {
            sqlite3_bind_int64(p, 1, id);
            if (sqlite3_step(p) == SQLITE_ROW && sqlite3_column_blob(p, 0))
                bytes.assign(static_cast<const char*>(sqlite3_column_blob(p, 0)), (size_t)sqlite3_column_bytes(p, 0));
        }
        sqlite3_finalize(p);
        return bytes;
    }
    bool SetBlob(const char* pszSql, sqlite3_int64 id, const std::string& bytes)
    {
        sqlite3_stmt* p = NULL;
        bool bDone = false;
        if (sqlite3_prepare_v2(m_pDb, pszSql, -1, &p, NULL) == SQLITE_OK)
        {
            sqlite3_bind_int64(p, 1, id);
            sqlite3_bind_blob(p, 2, bytes.data(), (int)bytes.size(), SQLITE_TRANSIENT);
            bDone = sqlite3_step(p) == SQLITE_DONE;
        }
        sqlite3_finalize(p);
        return bDone;
    }
    std::string Hex(const std::string& bytes)
    {
        static const char s_digits[] = "0123456789ABCDEF";
        std::string hex = "x'";
        for (unsigned char c : bytes)
            hex.append(1, s_digits[c >> 4]).append(1, s_digits[c & 15]);
        return hex + "'";
    }
    std::string Num(sqlite3_int64 n) { return std::to_string(n); }

    void EditParent()
    {
        std::vector<sqlite3_int64> ids = Ints("SELECT id FROM object");
        sqlite3_int64 id = Pick(ids);
        const sqlite3_int64 choices[] = {Pick(ids), id, 0, Pick(Ints("SELECT max(id) + 7 FROM object")),
                                         Pick(Ints("SELECT id FROM object WHERE kind = 5"), id)};
        Exec("UPDATE object SET parent = " + Num(choices[m_rnd.Below(_countof(choices))]) + " WHERE id = " + Num(id));
    }
    void EditKind()
    {
        const int kinds[] = {0, 1, 3, 5, 7};
        Exec("UPDATE object SET kind = " + Num(kinds[m_rnd.Below(_countof(kinds))]) + " WHERE id = " +
             Num(Pick(Ints("SELECT id FROM object"))));
    }
    void EditSerial()
    {
        sqlite3_int64 nMax = Pick(Ints("SELECT max(serial) FROM object"));
        const std::string values[] = {Num(nMax), Num(nMax + 1), Num(nMax + 2), "0", "4294967295", "4294967296", "-1", "'abc'"};
        const std::string& value = values[m_rnd.Below(_countof(values))];
        if (m_rnd.Below(2))
            Exec("UPDATE info SET value = " + value + " WHERE key = 'nextserial'");
        else
            Exec("UPDATE object SET serial = " + value + " WHERE id = " + Num(Pick(Ints("SELECT id FROM object"))));
    }
    void EditRecord()
    {
        sqlite3_int64 id = Pick(Ints("SELECT id FROM object WHERE length(props) > 0"));
        std::string record = Blob("SELECT props FROM object WHERE id = ?1", id);
        // The entries' offsets, as far as they read.
        std::vector<size_t> starts;
        for (size_t nPos = 0; nPos + 8 <= record.size();)
        {
            starts.push_back(nPos);
            DWORD dwLength;
            memcpy(&dwLength, record.data() + nPos + 4, 4);
            if (dwLength > record.size() - nPos - 8)
                break;
            nPos += 8 + dwLength;
        }
        if (starts.empty())
            return;
        size_t nEntry = starts[m_rnd.Below(starts.size())];
        DWORD dwLength;
        memcpy(&dwLength, record.data() + nEntry + 4, 4);
        size_t nEnd = std::min(record.size(), nEntry + 8 + (size_t)dwLength);
        std::string entry = record.substr(nEntry, nEnd - nEntry);
        switch (m_rnd.Below(6))
        {
        case 0:   // the length claim
        {
            const DWORD claims[] = {0, dwLength - 1, dwLength + 1, (DWORD)(record.size() - nEntry - 7), 0xFFFFFFFF, 0x7FFFFFFF};
            DWORD dwClaim = claims[m_rnd.Below(_countof(claims))];
            memcpy(&record[nEntry + 4], &dwClaim, 4);
            break;
        }
        case 1:   // the type
        {
            const WORD types[] = {PT_I2, PT_LONG, PT_BOOLEAN, PT_SYSTIME, PT_STRING8, PT_UNICODE, PT_BINARY, PT_ERROR,
                                  PT_CLSID, PT_OBJECT, PT_MV_LONG, 0xFFFF};
            WORD wType = types[m_rnd.Below(_countof(types))];
            memcpy(&record[nEntry + 2], &wType, 2);
            break;
        }
        case 2:   // the id: a neighbour's, one of the named range, or none
        {
            const WORD ids[] = {0, 0xFFFF, (WORD)(0x8000 + m_rnd.Below(64)), (WORD)(record[0] | (record[1] << 8)),
                                (WORD)(Pick(Ints("SELECT pid FROM named"), 0x8000))};
            WORD wId = ids[m_rnd.Below(_countof(ids))];
            memcpy(&record[nEntry], &wId, 2);
            break;
        }
        case 3:   // twice
            record.insert(m_rnd.Below(2) ? nEntry : nEnd, entry);
            break;
        case 4:   // cut
            record.resize(nEntry + m_rnd.Below(entry.size() + 1));
            break;
        default:   // moved before another
        {
            size_t nTo = starts[m_rnd.Below(starts.size())];
            record.erase(nEntry, entry.size());
            record.insert(std::min(nTo, record.size()), entry);
        }
            break;
        }
        SetBlob("UPDATE object SET props = ?2 WHERE id = ?1", id, record);
    }
    void EditNamed()
    {
        std::vector<sqlite3_int64> pids = Ints("SELECT pid FROM named");
        sqlite3_int64 pid = Pick(pids), other = Pick(pids);
        std::string where = " WHERE pid = " + Num(pid);
        switch (m_rnd.Below(7))
        {
        case 0:
        {
            const sqlite3_int64 values[] = {0x7FFF, 0xFFFF, 0x10000, 0, -1, other, Pick(Ints("SELECT max(pid) + 1 FROM named"))};
            Exec("UPDATE named SET pid = " + Num(values[m_rnd.Below(_countof(values))]) + where);
            break;
        }
        case 1:   // two names swap their ids: a store of sound form that means other things
            Exec("UPDATE named SET pid = -1" + where + "; UPDATE named SET pid = " + Num(pid) + " WHERE pid = " + Num(other) +
                 "; UPDATE named SET pid = " + Num(other) + " WHERE pid = -1");
            break;
        case 2:
            Exec("UPDATE named SET kind = " + Num((sqlite3_int64)m_rnd.Below(3)) + where);
            break;
        case 3:
        {
            const std::string names[] = {"''", "'x'", "'Name'", "CAST(x'C328' AS TEXT)", "CAST(x'610062' AS TEXT)", "7"};
            Exec("UPDATE named SET name = " + names[m_rnd.Below(_countof(names))] + where);
            break;
        }
        case 4:
            Exec("UPDATE named SET lid = lid + " + Num((sqlite3_int64)m_rnd.Below(3) - 1) + where);
            break;
        case 5:
            Exec("UPDATE named SET guid = substr(guid, 1, " + Num((sqlite3_int64)m_rnd.Below(16)) + ")" + where);
            break;
        default:
            Exec("DELETE FROM named" + where);
            break;
        }
    }
    // The parent index made to miss what an update changes: its definition narrowed to nothing for the
    // update, then given back.
    void EditIndex()
    {
        if (!Exec("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = sql || ' WHERE 0' WHERE name = 'object_parent'") ||
            !Reload())
            return;
        sqlite3_int64 id = Pick(Ints("SELECT id FROM object"));
        if (m_rnd.Below(2))
            Exec("UPDATE object SET parent = " + Num(Pick(Ints("SELECT id FROM object WHERE kind = 3"))) + " WHERE id = " + Num(id));
        else
            Exec("DELETE FROM object WHERE id = " + Num(id));
        if (Exec("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 8)"
                 " WHERE name = 'object_parent'"))
            Reload();
    }
    void EditChange()
    {
        sqlite3_int64 seq = Pick(Ints("SELECT seq FROM changelog"));
        std::string where = " WHERE seq = " + Num(seq);
        switch (m_rnd.Below(5))
        {
        case 0:
        {
            const int events[] = {0, 3, 4, 8, 16, 32, 64, 256};
            Exec("UPDATE changelog SET event = " + Num(events[m_rnd.Below(_countof(events))]) + where);
            break;
        }
        case 1:
            Exec("UPDATE changelog SET objtype = " + Num((sqlite3_int64)m_rnd.Below(8)) + where);
            break;
        case 2:
        {
            std::string eid = Blob("SELECT eid FROM changelog WHERE seq = ?1", seq);
            if (!eid.empty())
                eid[m_rnd.Below(eid.size())] ^= (char)(1 + m_rnd.Below(255));
            if (m_rnd.Below(2))
                eid.resize(m_rnd.Below(eid.size() + 1));
            SetBlob("UPDATE changelog SET eid = ?2 WHERE seq = ?1", seq, eid);
            break;
        }
        case 3:
            Exec("UPDATE changelog SET oldid = eid, oldparent = parent" + where);
            break;
        default:
        {
            const std::string values[] = {"-1", "0", "'x'", "9223372036854775807"};
            Exec("UPDATE sqlite_sequence SET seq = " + values[m_rnd.Below(_countof(values))]);
            break;
        }
        }
    }
    void EditSearchKey()
    {
        std::vector<sqlite3_int64> messages = Ints("SELECT id FROM object WHERE kind = 5");
        sqlite3_int64 id = Pick(messages);
        switch (m_rnd.Below(3))
        {
        case 0:
            Exec("UPDATE object SET skey = (SELECT skey FROM object WHERE id = " + Num(Pick(messages)) + ") WHERE id = " + Num(id));
            break;
        case 1:
            Exec("UPDATE object SET skey = substr(skey, 1, " + Num((sqlite3_int64)m_rnd.Below(16)) + ") WHERE id = " + Num(id));
            break;
        default:
            Exec("UPDATE object SET skey = NULL WHERE id = " + Num(Pick(Ints("SELECT id FROM object"))));
            break;
        }
    }
    void EditInfo()
    {
        std::string uid(16, '\0');
        for (char& c : uid)
            c = (char)m_rnd.Below(256);
        if (m_rnd.Below(2))
            Exec("UPDATE info SET value = " + Hex(uid) + " WHERE key = 'uid'");
        else
            Exec("INSERT INTO info VALUES('other', 1)");
    }

private:
    void Close()
    {
        if (m_pDb)
            sqlite3_close(m_pDb);
        m_pDb = NULL;
    }

    CFuzzByteRandom& m_rnd;
    sqlite3* m_pDb = NULL;
};

bool EditStoreStructure(CFuzzBytes& rInput, CFuzzByteRandom& rnd)
{
    CStoreEditor editor(rnd);
    if (!editor.Load(rInput))
        return false;
    size_t nEdits = 1 + rnd.Below(3);
    for (size_t i = 0; i < nEdits; i++)
    {
        switch (rnd.Below(10))
        {
        case 0: editor.EditParent(); break;
        case 1: editor.EditKind(); break;
        case 2: editor.EditSerial(); break;
        case 3:
        case 4: editor.EditRecord(); break;
        case 5: editor.EditNamed(); break;
        case 6: editor.EditIndex(); break;
        case 7: editor.EditChange(); break;
        case 8: editor.EditSearchKey(); break;
        default: editor.EditInfo(); break;
        }
    }
    CFuzzBytes edited;
    if (editor.Save(rInput, edited))
        rInput.swap(edited);
    return false;
}

// ------------------------------------------------------------------------------------------------
// Calendar theme settings

class CFuzzHeader : public CQKVCalendarTheme::CTOHeader
{
public:
    CFuzzHeader() { SetPartName(_T("Header")); }
    CQKVCalendarTheme::CTOFormula_MulDivC* GetHeightFormula() override { return m_pFormula; }
    CQKVCalendarThemePart* GetSubPart0() override
    {
        m_pFormula = new CQKVCalendarTheme::CTOFormula_MulDivC();
        m_pFormula->SetPartName(_T("HeightFormula"));
        return m_pFormula;
    }
    CQKVCalendarTheme::CTOFormula_MulDivC* m_pFormula = NULL;
};

// A theme of a header (with its height formula) and the event-glyph switches.
class CFuzzTheme : public CQKVCalendarTheme
{
public:
    CFuzzTheme()
    {
        AttachParts();
        RefreshAllMetrics();
    }
    CQKVCalendarThemePart* GetSubPart0() override { return m_pHeader = new CFuzzHeader(); }
    CQKVCalendarThemePart* GetSubPart1() override
    {
        m_pIcons = new CTOEventIconsToDraw();
        m_pIcons->SetPartName(_T("Event"));
        return m_pIcons;
    }
    CTOHeader* GetHeaderPart() override { return m_pHeader; }

    CFuzzHeader* m_pHeader = NULL;
    CTOEventIconsToDraw* m_pIcons = NULL;
};
typedef CQKVSmartPtrInternalT<CFuzzTheme> CThemePtr;

CFuzzBytes ThemeXml(CFuzzTheme* pTheme)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Root"));
    pTheme->DoPropExchange(&px);
    CString strXml = px.GetXML(FALSE);
    const BYTE* p = (const BYTE*)(LPCTSTR)strXml;
    return CFuzzBytes(p, p + strXml.GetLength() * sizeof(TCHAR));
}

void ThemeSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CThemePtr ptrTheme(new CFuzzTheme());
    rSeeds.push_back(ThemeXml(ptrTheme));
    ptrTheme->m_clrBase.SetCustomValue(RGB(10, 20, 30));
    ptrTheme->m_pHeader->m_bkToday.m_nBitmapID.SetCustomValue(-5);
    ptrTheme->m_pHeader->m_pFormula->m_nDivisor.SetCustomValue(3);
    ptrTheme->m_pIcons->SetStandardValue(TRUE, FALSE, TRUE, FALSE, TRUE);
    rSeeds.push_back(ThemeXml(ptrTheme));
}

// Attributes with values at the edges of their range, spliced into the text, so that inputs reach past
// the XML syntax into the values.
void SpliceTheme(CFuzzBytes& rInput)
{
    static const wchar_t* const s_values[] = {
        L"-1", L"0", L"2147483647", L"-2147483648", L"4294967296", L"99999999999999999999", L"FFFFFFFF", L"0000FF",
        L" 00 FF 00 ", L"zz", L"", L"1e308", L"NaN", L"2", L"-0", L"0x10", L"1,2,3,4", L"-5,-5,-5,-5",
    };
    static const wchar_t* const s_keys[] = {
        L"Version", L"Height", L"Width", L"Weight", L"CharSet", L"FaceName", L"Standard", L"Custom", L"IsStandardSet",
        L"IsCustomSet", L"Multiplier", L"Divisor", L"Constant", L"BitmapID", L"BitmapBorder", L"GradientFactor",
        L"CompactMode", L"ShowReminder",
    };
    CFuzzByteRandom rnd(rInput.data(), rInput.size(), 4);
    std::wstring str((const wchar_t*)rInput.data(), rInput.size() / sizeof(wchar_t));
    for (size_t nChanges = 1 + rnd.Below(3); nChanges > 0; nChanges--)
    {
        switch (rnd.Below(3))
        {
        case 0: // the value of an attribute replaced
        {
            size_t nQuote = str.find(L"=\"", rnd.Below(str.size() + 1));
            size_t nEnd = nQuote == std::wstring::npos ? nQuote : str.find(L'"', nQuote + 2);
            if (nEnd != std::wstring::npos)
                str.replace(nQuote + 2, nEnd - nQuote - 2, s_values[rnd.Below(_countof(s_values))]);
            break;
        }
        case 1: // an attribute added after an element's name
        {
            size_t nOpen = str.find(L'<', rnd.Below(str.size() + 1));
            size_t nSpace = nOpen == std::wstring::npos ? nOpen : str.find_first_of(L" />", nOpen + 1);
            if (nSpace != std::wstring::npos && str[nOpen + 1] != L'/' && str[nOpen + 1] != L'?')
                str.insert(nSpace, std::wstring(L" ") + s_keys[rnd.Below(_countof(s_keys))] + L"=\"" +
                                       s_values[rnd.Below(_countof(s_values))] + L"\"");
            break;
        }
        default: // a long face name
        {
            size_t nOpen = str.find(L'<', rnd.Below(str.size() + 1));
            size_t nSpace = nOpen == std::wstring::npos ? nOpen : str.find_first_of(L" />", nOpen + 1);
            if (nSpace != std::wstring::npos && str[nOpen + 1] != L'/' && str[nOpen + 1] != L'?')
                str.insert(nSpace, L" FaceName=\"" + std::wstring(33 + rnd.Below(400), (wchar_t)(L'A' + rnd.Below(26))) + L"\"");
            break;
        }
        }
    }
    const BYTE* p = (const BYTE*)str.data();
    rInput.assign(p, p + str.size() * sizeof(wchar_t));
}

// Settings that load are measured and drawn with, then saved again.
FuzzLoad LoadTheme(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    static CDC* s_pDC = [] {
        CDC* pDC = new CDC();
        HDC hdcScreen = GetDC(NULL);
        pDC->Attach(CreateCompatibleDC(hdcScreen));
        SelectObject(*pDC, CreateCompatibleBitmap(hdcScreen, 200, 40));
        ReleaseDC(NULL, hdcScreen);
        return pDC;
    }();
    std::wstring strXml((const wchar_t*)input.data(), input.size() / sizeof(wchar_t));
    CThemePtr ptrTheme(new CFuzzTheme());
    const CFuzzBytes before = ThemeXml(ptrTheme);
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Root"));
    if (!px.LoadFromString(strXml.c_str()))
        return FuzzRefusedUnless(ThemeXml(ptrTheme) == before);
    ptrTheme->DoPropExchange(&px);
    CFuzzHeader* pHeader = ptrTheme->m_pHeader;
    pHeader->CalcHeight(s_pDC, 200);
    pHeader->DrawText(s_pDC, CRect(0, 0, 200, 40), (int)(input.size() & 3), L"Monday", DT_SINGLELINE);
    pHeader->DrawTextCenter(s_pDC, CRect(0, 0, 200, 40), (int)(input.size() & 3), L"4");
    rSaved = ThemeXml(ptrTheme);
    return fuzzOpened;
}

// ------------------------------------------------------------------------------------------------
// Connection strings

CFuzzBytes Wide(const wchar_t* psz)
{
    return CFuzzBytes((const BYTE*)psz, (const BYTE*)(psz + wcslen(psz)));
}

void ConnectionSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    for (const wchar_t* psz : {L"Provider=XML;Data Source='c:\\a b\\cal.xml';", L"Provider=Custom;Data Source=x;",
                               L"Provider=Memory;Data Source='it''s.qkv_cal';", L"Provider=MAPI;",
                               L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"c:\\cal.mdb\";"})
        rSeeds.push_back(Wide(psz));
}

FuzzLoad LoadConnection(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    std::wstring str((const wchar_t*)input.data(), input.size() / sizeof(wchar_t));
    GetDataProviderTypeFromConnectionString(str.c_str(), 1);
    GetDataSourceFromConnectionString(str.c_str());
    CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(CreateDataProviderFromConnectionString(str.c_str()));
    if (!ptrProvider)
        return fuzzRefused;
    rSaved = input;
    return fuzzOpened;
}
} // namespace

static const CFuzzTarget s_targets[] = {
    {"calendar-binary", BinarySeeds, LoadBinary, NULL},
    {"calendar-binary-lengths", LengthSeeds, LoadLengths, NULL, NULL, LengthSweep},
    {"calendar-xml", XmlSeeds, LoadXml, NULL, FuzzEditXmlStructure},
    {"paste-clipboard", ClipboardSeeds, LoadClipboard, NULL},
    {"resources-config", ResourcesSeeds, LoadResources, NULL, FuzzEditXmlStructure},
    {"recurrence-blob", RecurrenceSeeds, LoadRecurrence, NULL},
    {"database-file", DatabaseSeeds, LoadDatabase, NULL},
    {"message-store", StoreSeeds, LoadStore, NULL, EditStoreStructure},
    {"theme-settings", ThemeSeeds, LoadTheme, SpliceTheme, FuzzEditXmlStructure},
    {"connection-string", ConnectionSeeds, LoadConnection, NULL},
};

int wmain(int argc, wchar_t** argv)
{
    CoInitialize(NULL);
    int nResult = FuzzMain(argc, argv, s_targets, _countof(s_targets));
    CoUninitialize();
    return nResult;
}
