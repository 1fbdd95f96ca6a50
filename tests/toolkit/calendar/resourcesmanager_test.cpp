// The resources manager: providers opened (or created) from connection strings and saved or closed as
// their flags say when the manager lets go of them, resources kept in order and installed in a control,
// and the configuration file: written and read back whole, a failed write keeping the old file, and a
// calendar that does not open left as it was.
#include "calendar_view_support.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/providers/QKVCalendarResourcesManager.h"

#include <string>
#include <vector>

using namespace calendar_test;

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarResourcesManager> CManagerPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarData> CProviderPtr;

// A text as the configuration file writes it: backslashes doubled.
CString Escaped(CString str)
{
    str.Replace(_T("\\"), _T("\\\\"));
    return str;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        n++;
    return n;
}

class ResourcesManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        TCHAR szTemp[MAX_PATH];
        GetTempPath(MAX_PATH, szTemp);
        static int s_nDir = 0;
        m_strDir.Format(_T("%sresmgr_%lu_%d\\"), szTemp, GetCurrentProcessId(), ++s_nDir);
        ASSERT_TRUE(CreateDirectory(m_strDir, NULL));
        m_ptrManager = new CQKVCalendarResourcesManager();
    }

    void TearDown() override
    {
        m_ptrManager = NULL;
        WIN32_FIND_DATA fd;
        HANDLE h = FindFirstFile(m_strDir + _T("*"), &fd);
        if (h != INVALID_HANDLE_VALUE)
        {
            do
            {
                SetFileAttributes(m_strDir + fd.cFileName, FILE_ATTRIBUTE_NORMAL);
                DeleteFile(m_strDir + fd.cFileName);
            } while (FindNextFile(h, &fd));
            FindClose(h);
        }
        RemoveDirectory(m_strDir);
        CoUninitialize();
    }

    CString Path(LPCTSTR pszName) const { return m_strDir + pszName; }
    // An XML calendar file in the test's folder.
    CString Connection(LPCTSTR pszName) const
    {
        CString str;
        str.Format(_T("Provider=XML;Data Source='%s';"), (LPCTSTR)Path(pszName));
        return str;
    }

    // A calendar file holding nEvents events.
    void MakeCalendar(LPCTSTR pszName, int nEvents)
    {
        CProviderPtr ptrProvider(CreateDataProviderFromConnectionString(Connection(pszName)));
        ASSERT_TRUE(ptrProvider->Create());
        for (int i = 0; i < nEvents; i++)
            AddEvent(ptrProvider);
        ASSERT_TRUE(ptrProvider->Save());
        ptrProvider->Close();
    }

    static void AddEvent(CQKVCalendarData* pProvider)
    {
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(DT(2024, 3, 5, 10));
        ptrEvent->SetEndTime(DT(2024, 3, 5, 11));
        EXPECT_TRUE(pProvider->AddEvent(ptrEvent));
    }

    // The events the file holds, read by a provider of its own; -1 when it does not open.
    int EventsInFile(LPCTSTR pszName)
    {
        CProviderPtr ptrProvider(CreateDataProviderFromConnectionString(Connection(pszName)));
        if (!ptrProvider->Open())
            return -1;
        CQKVCalendarEventsPtr ptrEvents = ptrProvider->GetAllEvents();
        int nCount = ptrEvents ? ptrEvents->GetCount() : 0;
        ptrProvider->Close();
        return nCount;
    }

    static long FlagProperty(CQKVCalendarData* pProvider, LPCTSTR pszName)
    {
        COleVariant var;
        if (!pProvider->GetCustomProperties()->GetProperty(pszName, var))
            return -1;
        EXPECT_EQ(VT_I4, var.vt) << pszName;
        return var.lVal;
    }

    CString m_strDir;
    CManagerPtr m_ptrManager;
};

// A resource with a name, its enabled flag, provider and schedule ids, for comparing two managers.
std::vector<std::wstring> Describe(CQKVCalendarResourcesManager* pManager)
{
    std::vector<std::wstring> ar;
    for (int i = 0; i < pManager->GetDataProvidersCount(); i++)
        ar.push_back((LPCTSTR)(_T("provider ") + pManager->GetDataProviderConnectionString(i)));
    for (int i = 0; i < pManager->GetResourcesCount(); i++)
    {
        CQKVCalendarResourceDescription* pDescription = pManager->GetResource(i);
        CQKVCalendarResource* pResource = pDescription->m_ptrResource;
        int nProvider = -1;
        for (int k = 0; k < pManager->GetDataProvidersCount(); k++)
        {
            if (pManager->GetDataProvider(k) == pResource->GetDataProvider())
                nProvider = k;
        }
        CString str;
        str.Format(_T("resource %s enabled %d name %d provider %d ids"), (LPCTSTR)pResource->GetName(),
                   pDescription->m_bEnabled, pDescription->m_bGenerateName, nProvider);
        for (INT_PTR k = 0; k < pResource->GetScheduleIDs()->GetSize(); k++)
        {
            CString strID;
            strID.Format(_T(" %lu"), pResource->GetScheduleIDs()->GetAt(k));
            str += strID;
        }
        ar.push_back((LPCTSTR)str);
    }
    return ar;
}
} // namespace

TEST_F(ResourcesManager, ProvidersOpenOrAreCreatedAndAreSavedAndClosedAsTheirFlagsSay)
{
    MakeCalendar(_T("existing.xml"), 1);
    struct
    {
        LPCTSTR pszFile;
        int nFlags;
        BOOL bResult;
        BOOL bOpen;
        long nSave, nClose;
    } cases[] = {
        {_T("existing.xml"), 0x00, TRUE, TRUE, 0, 0},
        {_T("created.xml"), 0x01, TRUE, TRUE, 0, 0},
        {_T("save.xml"), 0x11, TRUE, TRUE, 1, 0},
        {_T("close.xml"), 0x21, TRUE, TRUE, 0, 1},
        {_T("both.xml"), 0x31, TRUE, TRUE, 1, 1},
        {_T("missing.xml"), 0x30, FALSE, FALSE, 1, 1},   // not created, kept closed
    };
    for (const auto& c : cases)
    {
        int nIndex = m_ptrManager->GetDataProvidersCount();
        EXPECT_EQ(c.bResult, m_ptrManager->AddDataProvider(Connection(c.pszFile), c.nFlags)) << c.pszFile;
        ASSERT_EQ(nIndex + 1, m_ptrManager->GetDataProvidersCount());
        CQKVCalendarData* pProvider = m_ptrManager->GetDataProvider(nIndex);
        EXPECT_EQ(c.bOpen, pProvider->IsOpen()) << c.pszFile;
        EXPECT_EQ(c.nSave, FlagProperty(pProvider, QKV_CALENDAR_PROP_DPF_SAVE_ON_DESTROY)) << c.pszFile;
        EXPECT_EQ(c.nClose, FlagProperty(pProvider, QKV_CALENDAR_PROP_DPF_CLOSE_ON_DESTROY)) << c.pszFile;
        EXPECT_EQ(c.bOpen, GetFileAttributes(Path(c.pszFile)) != INVALID_FILE_ATTRIBUTES) << c.pszFile;
    }
    // No provider can be made: no entry.
    EXPECT_FALSE(m_ptrManager->AddDataProvider(NULL, 0));
    EXPECT_FALSE(m_ptrManager->SetDataProvider(6, Connection(_T("x.xml")), 0));
    ASSERT_EQ(6, m_ptrManager->GetDataProvidersCount());
    int nIndex = -1;
    EXPECT_EQ(m_ptrManager->GetDataProvider(2), m_ptrManager->FindDataProvider(Connection(_T("SAVE.XML")), &nIndex));
    EXPECT_EQ(2, nIndex);
    EXPECT_EQ(NULL, m_ptrManager->FindDataProvider(Connection(_T("other.xml")), &nIndex));
    EXPECT_EQ(-1, nIndex);

    // Each open provider gets an event it has not saved; the manager keeps no other reference.
    std::vector<CProviderPtr> arProviders;
    for (int i = 0; i < 5; i++)
    {
        arProviders.push_back(CProviderPtr(m_ptrManager->GetDataProvider(i), TRUE));
        AddEvent(arProviders[i]);
    }

    // Replaced: the one let go of is saved (flag 0x10) and left open.
    EXPECT_TRUE(m_ptrManager->SetDataProvider(2, Connection(_T("existing.xml")), 0x20));
    EXPECT_EQ(1, EventsInFile(_T("save.xml")));
    EXPECT_TRUE(arProviders[2]->IsOpen());
    EXPECT_NE(arProviders[2], m_ptrManager->GetDataProvider(2));

    // Removing one provider only closes it.
    m_ptrManager->RemoveDataProvider(4);
    EXPECT_FALSE(arProviders[4]->IsOpen());
    EXPECT_EQ(0, EventsInFile(_T("both.xml")));
    EXPECT_EQ(5, m_ptrManager->GetDataProvidersCount());

    // All let go of: each saved as it says, then every one closed.
    m_ptrManager->AddResource(_T("r"), TRUE);
    m_ptrManager->RemoveAll();
    EXPECT_EQ(0, m_ptrManager->GetDataProvidersCount());
    EXPECT_EQ(0, m_ptrManager->GetResourcesCount());
    for (int i : {0, 1, 3})
        EXPECT_FALSE(arProviders[i]->IsOpen()) << i;
    EXPECT_TRUE(arProviders[2]->IsOpen());   // let go of earlier, saved and not closed
    EXPECT_EQ(1, EventsInFile(_T("existing.xml")));   // flags 0: not saved
    EXPECT_EQ(0, EventsInFile(_T("created.xml")));
    EXPECT_EQ(0, EventsInFile(_T("close.xml")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(Path(_T("missing.xml"))));
}

TEST_F(ResourcesManager, ResourcesKeepTheirOrderAndOnlyEnabledOnesWithAProviderAreInstalled)
{
    for (LPCTSTR pszName : {_T("a"), _T("b"), _T("c")})
        ASSERT_TRUE(m_ptrManager->AddResource(pszName, FALSE));
    CQKVCalendarResourceDescription* pFirst = m_ptrManager->GetResource(0);
    EXPECT_FALSE(pFirst->m_bEnabled);
    EXPECT_TRUE(pFirst->m_bGenerateName);
    EXPECT_EQ(NULL, pFirst->m_ptrResource->GetDataProvider());

    auto Names = [&]() {
        CString str;
        for (int i = 0; i < m_ptrManager->GetResourcesCount(); i++)
            str += m_ptrManager->GetResource(i)->m_ptrResource->GetName();
        return str;
    };
    struct
    {
        int nFrom, nTo;
        LPCTSTR pszAfter;
    } moves[] = {{0, 99, _T("bca")}, {2, -5, _T("abc")}, {1, 1, _T("abc")}, {3, 0, _T("abc")}, {-1, 0, _T("abc")},
                 {2, 1, _T("acb")}};
    for (const auto& m : moves)
    {
        m_ptrManager->MoveResource(m.nFrom, m.nTo);
        EXPECT_STREQ(m.pszAfter, Names()) << m.nFrom << " -> " << m.nTo;
    }
    m_ptrManager->RemoveResource(1);
    m_ptrManager->RemoveResource(5);
    EXPECT_STREQ(_T("ab"), Names());
    EXPECT_EQ(NULL, m_ptrManager->GetResource(2));

    CTestControl control;
    CQKVCalendarResource* pBefore = control.GetResources()->GetAt(0);
    // No resource qualifies: the control keeps its own.
    m_ptrManager->ApplyToCalendar(&control);
    EXPECT_EQ(pBefore, control.GetResources()->GetAt(0));

    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("one.xml")), 0x01));
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("two.xml")), 0x01));
    m_ptrManager->AddResource(_T("c"), TRUE);
    m_ptrManager->AddResource(_T("d"), TRUE);
    m_ptrManager->GetResource(0)->m_bEnabled = TRUE;   // enabled, no provider
    m_ptrManager->GetResource(1)->m_ptrResource->SetDataProvider(m_ptrManager->GetDataProvider(0), FALSE);   // disabled
    m_ptrManager->GetResource(2)->m_ptrResource->SetDataProvider(m_ptrManager->GetDataProvider(1), FALSE);
    m_ptrManager->GetResource(3)->m_ptrResource->SetDataProvider(m_ptrManager->GetDataProvider(0), FALSE);
    m_ptrManager->ApplyToCalendar(&control);
    CQKVCalendarResources* pInstalled = control.GetResources();
    ASSERT_EQ(2, pInstalled->GetCount());
    EXPECT_EQ(m_ptrManager->GetResource(2)->m_ptrResource.GetInterface(), pInstalled->GetAt(0));
    EXPECT_EQ(m_ptrManager->GetResource(3)->m_ptrResource.GetInterface(), pInstalled->GetAt(1));
    EXPECT_EQ(m_ptrManager->GetDataProvider(1), control.GetDataProvider());
}

TEST_F(ResourcesManager, AConfigurationIsSavedAndLoadedWhole)
{
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("one.xml")), 0x01));
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("two.xml")), 0x01));
    m_ptrManager->AddResource(_T("Work \u00e9"), TRUE);
    m_ptrManager->AddResource(_T("Home"), FALSE);
    m_ptrManager->AddResource(_T("Nowhere"), TRUE);
    CQKVCalendarResource* pWork = m_ptrManager->GetResource(0)->m_ptrResource;
    pWork->SetDataProvider(m_ptrManager->GetDataProvider(1), FALSE);
    pWork->GetScheduleIDs()->Add(3);
    pWork->GetScheduleIDs()->Add(7);
    m_ptrManager->GetResource(1)->m_ptrResource->SetDataProvider(m_ptrManager->GetDataProvider(0), FALSE);
    m_ptrManager->GetResource(1)->m_bGenerateName = FALSE;

    const CString strFile = Path(_T("config.xml"));
    ASSERT_TRUE(m_ptrManager->SaveConfiguration(strFile));
    const std::string xml = ReadBytes(strFile);
    EXPECT_EQ(1u, CountOf(xml, "<CalendarMultiResourcesConfiguration"));
    EXPECT_EQ(2u, CountOf(xml, "<DataProvider "));
    EXPECT_EQ(3u, CountOf(xml, "<Resource "));
    // Two resources with providers name them; the one without has no provider part.
    EXPECT_EQ(4u, CountOf(xml, "ConnectionString="));
    EXPECT_EQ(2u, CountOf(xml, "SchedulesCount="));
    EXPECT_EQ(1u, CountOf(xml, "SchedulesCount=\"2\""));
    EXPECT_EQ(1u, CountOf(xml, "ScheduleID=\"3\""));
    EXPECT_EQ(1u, CountOf(xml, "ScheduleID=\"7\""));
    const size_t nNowhere = xml.find("Name=\"Nowhere\"");
    ASSERT_NE(std::string::npos, nNowhere);
    const std::string nowhere = xml.substr(nNowhere, xml.find('>', nNowhere) - nNowhere);
    EXPECT_EQ(std::string::npos, nowhere.find("ConnectionString")) << nowhere;

    CManagerPtr ptrLoaded(new CQKVCalendarResourcesManager());
    ASSERT_TRUE(ptrLoaded->LoadConfiguration(strFile));
    EXPECT_EQ(Describe(m_ptrManager), Describe(ptrLoaded));
    for (int i = 0; i < 2; i++)
    {
        EXPECT_TRUE(ptrLoaded->GetDataProvider(i)->IsOpen());
        EXPECT_NE(m_ptrManager->GetDataProvider(i), ptrLoaded->GetDataProvider(i));
    }
    // Saved again, the same file.
    ASSERT_TRUE(ptrLoaded->SaveConfiguration(Path(_T("again.xml"))));
    EXPECT_EQ(xml, ReadBytes(Path(_T("again.xml"))));
}

TEST_F(ResourcesManager, ALoadFindsProvidersInAnyLetterCaseAndLetsGoOfTheEarlierOnes)
{
    MakeCalendar(_T("cal.xml"), 2);
    CString strConnection = Connection(_T("cal.xml"));
    CString strUpper = Escaped(strConnection);
    strUpper.MakeUpper();
    CString strXml;
    strXml.Format(_T("<?xml version=\"1.0\"?>\r\n")
                  _T("<CalendarMultiResourcesConfiguration CompactMode=\"1\">")
                  _T("<DataProviders><DataProvider ConnectionString=\"%s\"/><DataProvider ConnectionString=\"\"/>")
                  _T("</DataProviders><Resources>")
                  _T("<Resource Name=\"A\" Enabled=\"1\" GenerateName=\"0\" ConnectionString=\"%s\" SchedulesCount=\"1\">")
                  _T("<Schedules ScheduleID=\"4\"/></Resource>")
                  _T("<Resource Name=\"B\" ConnectionString=\"Provider=XML;Data Source='elsewhere';\"/>")
                  _T("</Resources></CalendarMultiResourcesConfiguration>"),
                  (LPCTSTR)Escaped(strConnection), (LPCTSTR)strUpper);
    const CString strFile = Path(_T("config.xml"));
    WriteBytes(strFile, (LPCSTR)CStringA(strXml));

    // What the manager held before is saved and closed as its flags say.
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("before.xml")), 0x31));
    CProviderPtr ptrBefore(m_ptrManager->GetDataProvider(0), TRUE);
    AddEvent(ptrBefore);
    m_ptrManager->AddResource(_T("old"), TRUE);

    ASSERT_TRUE(m_ptrManager->LoadConfiguration(strFile));
    EXPECT_FALSE(ptrBefore->IsOpen());
    EXPECT_EQ(1, EventsInFile(_T("before.xml")));

    // The empty connection string makes no provider; B's names none of the list.
    std::vector<std::wstring> arExpected = {(LPCTSTR)(_T("provider ") + strConnection),
                                            L"resource A enabled 1 name 0 provider 0 ids 4",
                                            L"resource B enabled 0 name 1 provider -1 ids"};
    EXPECT_EQ(arExpected, Describe(m_ptrManager));
    CQKVCalendarData* pProvider = m_ptrManager->GetDataProvider(0);
    EXPECT_TRUE(pProvider->IsOpen());
    EXPECT_EQ(1, FlagProperty(pProvider, QKV_CALENDAR_PROP_DPF_SAVE_ON_DESTROY));
    EXPECT_EQ(1, FlagProperty(pProvider, QKV_CALENDAR_PROP_DPF_CLOSE_ON_DESTROY));

    // Files that are no configuration change nothing.
    WriteBytes(Path(_T("other.xml")), "<?xml version=\"1.0\"?><Calendar CompactMode=\"1\"/>");
    WriteBytes(Path(_T("text.xml")), "not xml at all");
    for (LPCTSTR pszName : {_T("other.xml"), _T("text.xml"), _T("absent.xml")})
    {
        EXPECT_FALSE(m_ptrManager->LoadConfiguration(Path(pszName))) << pszName;
        EXPECT_EQ(arExpected, Describe(m_ptrManager)) << pszName;
        EXPECT_TRUE(pProvider->IsOpen()) << pszName;
    }
}

TEST_F(ResourcesManager, AFailedSaveKeepsTheOldFileAndAReadOnlyOneIsReplaced)
{
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("one.xml")), 0x01));
    m_ptrManager->AddResource(_T("first"), TRUE);
    const CString strFile = Path(_T("config.xml"));
    ASSERT_TRUE(m_ptrManager->SaveConfiguration(strFile));
    const std::string before = ReadBytes(strFile);

    m_ptrManager->AddResource(_T("second"), TRUE);
    HANDLE hLock = CreateFile(strFile, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_FALSE(m_ptrManager->SaveConfiguration(strFile));
    CloseHandle(hLock);
    EXPECT_EQ(before, ReadBytes(strFile));
    EXPECT_FALSE(m_ptrManager->SaveConfiguration(Path(_T("missing\\config.xml"))));

    ASSERT_TRUE(SetFileAttributes(strFile, FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(m_ptrManager->SaveConfiguration(strFile));
    EXPECT_EQ(1u, CountOf(ReadBytes(strFile), "Name=\"second\""));
}

// Adding a calendar that cannot be opened creates a store only where none exists: a file that exists but
// does not open (damaged, or written by a newer version) is left byte for byte and the add fails with a
// reason, also when the provider is let go of later.
TEST_F(ResourcesManager, OnlyAMissingCalendarIsCreated)
{
    MakeCalendar(_T("good.xml"), 2);
    std::string version2 = ReadBytes(Path(_T("good.xml")));
    const size_t nVersion = version2.find("Version=\"1\"");
    ASSERT_NE(std::string::npos, nVersion);
    version2.replace(nVersion, 11, "Version=\"2\"");
    CString strBinary;
    strBinary.Format(_T("Provider=Memory;Data Source='%s';"), (LPCTSTR)Path(_T("damaged.qkv_cal")));
    struct
    {
        LPCTSTR pszName;
        CString strConnection;
        std::string contents;   // empty: no file
    } cases[] = {
        {_T("damaged.xml"), Connection(_T("damaged.xml")), "<?xml version=\"1.0\"?><Calendar Version=\"1\"><Events><Ev"},
        {_T("damaged.qkv_cal"), strBinary, std::string("\x01\0\0\0\xff\xff\xff\xff\x07\0\0", 11)},
        {_T("version2.xml"), Connection(_T("version2.xml")), version2},
        {_T("missing.xml"), Connection(_T("missing.xml")), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CT2A(c.pszName));
        if (!c.contents.empty())
            WriteBytes(Path(c.pszName), c.contents);
        const BOOL bAdded = m_ptrManager->AddDataProvider(c.strConnection, 0x31);
        if (c.contents.empty())
        {
            EXPECT_TRUE(bAdded) << (LPCTSTR)m_ptrManager->GetLastErrorText();
            EXPECT_EQ(0, EventsInFile(c.pszName));
            continue;
        }
        EXPECT_FALSE(bAdded);
        EXPECT_FALSE(m_ptrManager->GetLastErrorText().IsEmpty());
        EXPECT_EQ(c.contents, ReadBytes(Path(c.pszName)));
    }
    m_ptrManager = NULL;
    for (const auto& c : cases)
        if (!c.contents.empty())
        {
            EXPECT_EQ(c.contents, ReadBytes(Path(c.pszName))) << CT2A(c.pszName);
        }
}

// A provider whose save fails (another program holds its file) is not closed when the manager lets go
// of it, which would drop its events: they stay in memory and the caller hears of the failure,
// whichever way the manager lets go.
TEST_F(ResourcesManager, AProviderThatCannotBeSavedKeepsItsEvents)
{
    WriteBytes(Path(_T("config.xml")), "<?xml version=\"1.0\"?><CalendarMultiResourcesConfiguration/>");
    for (const std::string way : {"RemoveAll", "LoadConfiguration", "SetDataProvider", "destructor"})
    {
        SCOPED_TRACE(way);
        MakeCalendar(_T("held.xml"), 1);
        const std::string before = ReadBytes(Path(_T("held.xml")));
        m_ptrManager = new CQKVCalendarResourcesManager();
        ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("held.xml")), 0x30));
        CProviderPtr ptrProvider(m_ptrManager->GetDataProvider(0), TRUE);
        AddEvent(ptrProvider);
        HANDLE hHeld = CreateFile(Path(_T("held.xml")), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);

        BOOL bResult = FALSE;
        if (way == "RemoveAll")
            bResult = m_ptrManager->RemoveAll();
        else if (way == "LoadConfiguration")
            bResult = m_ptrManager->LoadConfiguration(Path(_T("config.xml")));
        else if (way == "SetDataProvider")
            bResult = m_ptrManager->SetDataProvider(0, Connection(_T("other.xml")), 0x01);
        else
            m_ptrManager = NULL;
        CloseHandle(hHeld);

        EXPECT_TRUE(ptrProvider->IsOpen());
        EXPECT_EQ(2, ptrProvider->GetAllEvents()->GetCount());
        EXPECT_EQ(before, ReadBytes(Path(_T("held.xml"))));
        if (!m_ptrManager)
        {
            // The provider itself says why.
            EXPECT_FALSE(DYNAMIC_DOWNCAST(CQKVCalendarMemoryDataProvider, ptrProvider)->GetLastErrorText().IsEmpty());
            continue;
        }
        EXPECT_FALSE(bResult);
        EXPECT_FALSE(m_ptrManager->GetLastErrorText().IsEmpty());
        // Nothing was let go of: the manager still holds the provider, and saves it once it can.
        EXPECT_EQ(ptrProvider, m_ptrManager->GetDataProvider(0));
        EXPECT_TRUE(m_ptrManager->RemoveAll());
        EXPECT_FALSE(ptrProvider->IsOpen());
        EXPECT_EQ(2, EventsInFile(_T("held.xml")));
    }
}

// A loaded configuration makes a calendar that is missing, and keeps one that exists and does not open
// closed and as it was, also once the manager lets go of it.
TEST_F(ResourcesManager, ACalendarThatDoesNotOpenIsLeftAsItWas)
{
    // A damaged calendar, and one that is missing.
    const std::string damaged = "<?xml version=\"1.0\"?><Calendar CompactMode=\"1\" Version=\"1\"><Events><Ev";
    WriteBytes(Path(_T("damaged.xml")), damaged);
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("good.xml")), 0x01));
    ASSERT_TRUE(m_ptrManager->SaveConfiguration(Path(_T("config.xml"))));
    m_ptrManager->RemoveAll();
    std::string xml = ReadBytes(Path(_T("config.xml")));
    for (LPCTSTR pszName : {_T("damaged.xml"), _T("absent.xml")})
    {
        CStringA strOther = CStringA(Escaped(Connection(pszName)));
        xml.insert(xml.find("<DataProvider "), "<DataProvider ConnectionString=\"" + std::string(strOther) + "\"/>");
    }
    WriteBytes(Path(_T("config.xml")), xml);

    ASSERT_TRUE(m_ptrManager->LoadConfiguration(Path(_T("config.xml"))));
    ASSERT_EQ(3, m_ptrManager->GetDataProvidersCount());
    int nIndex = -1;
    CQKVCalendarData* pDamaged = m_ptrManager->FindDataProvider(Connection(_T("damaged.xml")), &nIndex);
    ASSERT_TRUE(pDamaged);
    EXPECT_FALSE(pDamaged->IsOpen());
    CQKVCalendarData* pAbsent = m_ptrManager->FindDataProvider(Connection(_T("absent.xml")));
    ASSERT_TRUE(pAbsent);
    EXPECT_TRUE(pAbsent->IsOpen());
    EXPECT_EQ(0, pAbsent->GetAllEvents()->GetCount());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(Path(_T("absent.xml"))));
    EXPECT_TRUE(m_ptrManager->FindDataProvider(Connection(_T("good.xml")))->IsOpen());

    // Let go of (flags 0x31): nothing is written over the damaged file.
    m_ptrManager = NULL;
    EXPECT_EQ(damaged, ReadBytes(Path(_T("damaged.xml"))));
    EXPECT_EQ(0, EventsInFile(_T("absent.xml")));
}

// A calendar that does not open, or whose store cannot be made (its folder is not there), is kept all
// the same, closed: the add answers FALSE with a reason and leaves one more entry carrying its flags,
// and a replacement answers FALSE with the new provider, closed, in the place of the old one, which was
// saved and closed as its flags say. A connection string that makes no provider adds nothing. Nothing is
// written over the damaged file, and the missing one is not made.
TEST_F(ResourcesManager, ACalendarThatDoesNotOpenOrCannotBeMadeIsKeptClosed)
{
    WriteBytes(Path(_T("damaged.xml")), "<?xml version=\"1.0\"?><Calendar Version=\"1\"><Events><Ev");
    const std::string damaged = ReadBytes(Path(_T("damaged.xml")));
    struct
    {
        LPCTSTR pszFile;
        int nFlags;
    } const cases[] = {
        {_T("missing.xml"), 0x30},          // not to be created
        {_T("nofolder\\cal.xml"), 0x31},    // cannot be created
        {_T("damaged.xml"), 0x31},          // exists, does not open
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CT2A(c.pszFile));
        m_ptrManager = new CQKVCalendarResourcesManager();
        MakeCalendar(_T("kept.xml"), 0);
        ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("kept.xml")), 0x31));
        CProviderPtr ptrKept(m_ptrManager->GetDataProvider(0), TRUE);
        AddEvent(ptrKept);

        EXPECT_FALSE(m_ptrManager->AddDataProvider(Connection(c.pszFile), c.nFlags));
        EXPECT_FALSE(m_ptrManager->GetLastErrorText().IsEmpty());
        ASSERT_EQ(2, m_ptrManager->GetDataProvidersCount());
        CQKVCalendarData* pAdded = m_ptrManager->GetDataProvider(1);
        ASSERT_TRUE(pAdded);
        EXPECT_FALSE(pAdded->IsOpen());
        EXPECT_EQ(1, FlagProperty(pAdded, QKV_CALENDAR_PROP_DPF_SAVE_ON_DESTROY));
        EXPECT_EQ(1, FlagProperty(pAdded, QKV_CALENDAR_PROP_DPF_CLOSE_ON_DESTROY));

        EXPECT_FALSE(m_ptrManager->SetDataProvider(0, Connection(c.pszFile), c.nFlags));
        EXPECT_FALSE(m_ptrManager->GetLastErrorText().IsEmpty());
        ASSERT_EQ(2, m_ptrManager->GetDataProvidersCount());
        CQKVCalendarData* pInPlace = m_ptrManager->GetDataProvider(0);
        ASSERT_TRUE(pInPlace);
        EXPECT_NE(ptrKept, pInPlace);
        EXPECT_FALSE(pInPlace->IsOpen());
        EXPECT_STREQ(Path(c.pszFile), pInPlace->GetDataSource());
        EXPECT_FALSE(ptrKept->IsOpen());
        EXPECT_EQ(1, EventsInFile(_T("kept.xml")));

        EXPECT_TRUE(m_ptrManager->RemoveAll()) << (LPCTSTR)m_ptrManager->GetLastErrorText();
        DeleteFile(Path(_T("kept.xml")));
    }
    // No provider at all: nothing is added.
    EXPECT_FALSE(m_ptrManager->AddDataProvider(NULL, 0x31));
    EXPECT_EQ(0, m_ptrManager->GetDataProvidersCount());
    EXPECT_EQ(damaged, ReadBytes(Path(_T("damaged.xml"))));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(Path(_T("missing.xml"))));
}

// Going back to a snapshot puts back the same providers and descriptions with their settings, opens the
// providers let go of since, closes those added since unsaved, and puts every provider's schedules back
// into memory and into its store. A store that cannot be written then is named in the error text, and
// everything else is put back all the same, the provider's unsaved events included.
TEST_F(ResourcesManager, ASnapshotIsPutBackWholeEvenWhenAStoreCannotBeWritten)
{
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("a.xml")), 0x31));
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("b.xml")), 0x31));
    CProviderPtr ptrA(m_ptrManager->GetDataProvider(0), TRUE), ptrB(m_ptrManager->GetDataProvider(1), TRUE);
    ptrA->GetSchedules()->AddNewSchedule(_T("one"));
    ptrA->GetSchedules()->AddNewSchedule(_T("two"));
    ptrB->GetSchedules()->AddNewSchedule(_T("rooms"));
    ASSERT_TRUE(ptrB->Save());
    AddEvent(ptrA);   // not saved
    CQKVCalendarSchedule* pOne = ptrA->GetSchedules()->GetAt(0);
    m_ptrManager->AddResource(_T("first"), TRUE);
    m_ptrManager->AddResource(_T("second"), FALSE);
    CQKVCalendarResourceDescription* pFirst = m_ptrManager->GetResource(0);
    pFirst->m_ptrResource->SetDataProvider(ptrA, FALSE);
    pFirst->m_ptrResource->GetScheduleIDs()->Add(1);
    m_ptrManager->GetResource(1)->m_ptrResource->SetDataProvider(ptrB, FALSE);
    const std::vector<std::wstring> before = Describe(m_ptrManager);
    CQKVCalendarResourcesManager::CSnapshot snapshot;
    m_ptrManager->TakeSnapshot(snapshot);

    // Schedules changed, B removed once saved with a new schedule, C added; the resources changed,
    // one removed and one added.
    ptrA->GetSchedules()->SetScheduleName(1, _T("uno"));
    ptrA->GetSchedules()->AddNewSchedule(_T("three"));
    ptrB->GetSchedules()->AddNewSchedule(_T("guests"));
    ASSERT_TRUE(ptrB->Save());
    m_ptrManager->RemoveDataProvider(1);
    ASSERT_TRUE(m_ptrManager->AddDataProvider(Connection(_T("c.xml")), 0x31));
    CProviderPtr ptrC(m_ptrManager->GetDataProvider(1), TRUE);
    AddEvent(ptrC);
    pFirst->m_bEnabled = FALSE;
    pFirst->m_bGenerateName = FALSE;
    pFirst->m_ptrResource->SetName(_T("renamed"));
    pFirst->m_ptrResource->SetDataProvider(ptrC, TRUE);
    pFirst->m_ptrResource->GetScheduleIDs()->Add(2);
    m_ptrManager->RemoveResource(1);
    m_ptrManager->AddResource(_T("third"), TRUE);
    ASSERT_NE(before, Describe(m_ptrManager));

    HANDLE hHeld = CreateFile(Path(_T("a.xml")), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    EXPECT_FALSE(m_ptrManager->RestoreSnapshot(snapshot));
    CloseHandle(hHeld);
    // Named as the provider gives its data source (in lower case).
    CString strError = m_ptrManager->GetLastErrorText(), strA = Path(_T("a.xml"));
    strError.MakeLower();
    strA.MakeLower();
    EXPECT_NE(-1, strError.Find(strA)) << (LPCTSTR)strError;
    EXPECT_EQ(-1, strError.Find(_T("b.xml"))) << (LPCTSTR)strError;

    EXPECT_EQ(before, Describe(m_ptrManager));
    EXPECT_EQ(ptrA, m_ptrManager->GetDataProvider(0));
    EXPECT_EQ(ptrB, m_ptrManager->GetDataProvider(1));
    EXPECT_EQ(pFirst, m_ptrManager->GetResource(0));
    EXPECT_FALSE(pFirst->m_ptrResource->IsCloseDataProviderWhenDestroy());
    EXPECT_TRUE(ptrA->IsOpen() && ptrB->IsOpen());
    EXPECT_FALSE(ptrC->IsOpen());
    EXPECT_EQ(1, ptrA->GetAllEvents()->GetCount());
    ASSERT_EQ(2, ptrA->GetSchedules()->GetCount());
    EXPECT_EQ(pOne, ptrA->GetSchedules()->GetAt(0));
    EXPECT_EQ(CString(_T("one")), pOne->GetName());
    EXPECT_EQ(CString(_T("two")), ptrA->GetSchedules()->GetAt(1)->GetName());
    // B's store is back as it was; C's events went with it.
    EXPECT_EQ(1u, CountOf(ReadBytes(Path(_T("b.xml"))), "rooms"));
    EXPECT_EQ(0u, CountOf(ReadBytes(Path(_T("b.xml"))), "guests"));
    EXPECT_EQ(0, EventsInFile(_T("c.xml")));

    // Once A's store can be written, letting go saves it with what was put back.
    ASSERT_TRUE(m_ptrManager->RemoveAll());
    const std::string a = ReadBytes(Path(_T("a.xml")));
    EXPECT_EQ(1u, CountOf(a, "\"one\""));
    EXPECT_EQ(0u, CountOf(a, "uno"));
    EXPECT_EQ(0u, CountOf(a, "three"));
    EXPECT_EQ(1, EventsInFile(_T("a.xml")));
}
