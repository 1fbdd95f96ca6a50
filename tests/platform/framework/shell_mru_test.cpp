// The recent-file list of an SDI application: what five opens leave in a list of four, the File menu's entries,
// opening from the list (a file that went leaves it), and the list kept in the profile between runs; the
// command line and the start-up commands it asks for.
#include "shell_support.h"

#include <framework/CommandLineInfo.h>
#include <framework/Menu.h>
#include <framework/RecentFileList.h>

#include <gtest/gtest.h>
#include <test_printer.h>

using namespace shelltest;

namespace
{
class MruTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TCHAR szTemp[MAX_PATH];
        ::GetTempPath(MAX_PATH, szTemp);
        m_strDir = szTemp;
        ::GetCurrentDirectory(MAX_PATH, m_szOldDir);
        ::SetCurrentDirectory(m_strDir);   // names in the current folder show as their titles
        AddTestTemplate(m_app);
        m_app.LoadStdProfileSettings(4);
        m_app.OnFileNew();
        ASSERT_NE(m_app.m_pMainWnd, nullptr);
        CTestDoc* pDoc = DYNAMIC_DOWNCAST(CTestDoc, static_cast<CFrameWnd*>(m_app.m_pMainWnd)->GetActiveDocument());
        ASSERT_NE(pDoc, nullptr);
        for (int i = 1; i <= 5; i++) {
            CString strPath;
            strPath.Format(_T("%sshell-mru-%d.tdoc"), (LPCTSTR)m_strDir, i);
            pDoc->m_strData.Format(_T("file %d"), i);
            ASSERT_TRUE(pDoc->OnSaveDocument(strPath));
            m_paths.push_back(strPath);
        }
    }
    void TearDown() override
    {
        for (const CString& strPath : m_paths)
            ::DeleteFile(strPath);
        ::SetCurrentDirectory(m_szOldDir);
    }

    // The list's entries as full paths, in order.
    std::vector<std::wstring> Entries()
    {
        std::vector<std::wstring> entries;
        CRecentFileList* pList = m_app.m_pRecentFileList;
        for (int i = 0; i < pList->GetSize(); i++) {
            if (!(*pList)[i].IsEmpty())
                entries.push_back((LPCTSTR)(*pList)[i]);
        }
        return entries;
    }
    std::vector<std::wstring> Paths(std::initializer_list<int> numbers)
    {
        std::vector<std::wstring> paths;
        for (int n : numbers)
            paths.push_back((LPCTSTR)m_paths[n - 1]);
        return paths;
    }

    // The frame's File menu as the user opens it (the list is put in on WM_INITMENUPOPUP).
    CMenu* OpenFileMenu()
    {
        CFrameWnd* pFrame = static_cast<CFrameWnd*>(m_app.m_pMainWnd);
        HMENU hFile = ::GetSubMenu(::GetMenu(pFrame->m_hWnd), 0);
        pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)hFile, 0);
        return CMenu::FromHandle(hFile);
    }

    CTestApp m_app;
    CString m_strDir;
    TCHAR m_szOldDir[MAX_PATH];
    std::vector<CString> m_paths;
};

TEST_F(MruTest, FiveOpensLeaveTheFourLatestFirst)
{
    ASSERT_NE(m_app.m_pRecentFileList, nullptr);
    EXPECT_EQ(m_app.m_pRecentFileList->GetSize(), 4);
    for (const CString& strPath : m_paths)
        ASSERT_NE(m_app.OpenDocumentFile(strPath), nullptr);
    EXPECT_EQ(Entries(), Paths({5, 4, 3, 2}));

    // Opening a listed file again moves it up; the same name in other letters is the same file.
    CString strUpper = m_paths[2];
    strUpper.MakeUpper();
    ASSERT_NE(m_app.OpenDocumentFile(strUpper), nullptr);
    EXPECT_EQ(Entries(), Paths({3, 5, 4, 2}));

    // The File menu lists them, numbered, in place of the placeholder.
    CMenu* pFile = OpenFileMenu();
    CString strItem;
    pFile->GetMenuString(ID_FILE_MRU_FILE1, strItem, MF_BYCOMMAND);
    EXPECT_EQ(strItem.Left(3), _T("&1 "));
    EXPECT_GE(strItem.Find(_T("shell-mru-3")), 0) << (LPCTSTR)strItem;
    pFile->GetMenuString(ID_FILE_MRU_FILE4, strItem, MF_BYCOMMAND);
    EXPECT_GE(strItem.Find(_T("shell-mru-2")), 0) << (LPCTSTR)strItem;
    EXPECT_FALSE(pFile->GetMenuState(ID_FILE_MRU_FILE4, MF_BYCOMMAND) & MF_GRAYED);
    // The menu updates again without doubling its entries.
    UINT nItems = pFile->GetMenuItemCount();
    EXPECT_EQ(OpenFileMenu()->GetMenuItemCount(), nItems);

    // The third entry's command opens it; a file that went leaves the list when chosen.
    CFrameWnd* pFrame = static_cast<CFrameWnd*>(m_app.m_pMainWnd);
    pFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE3);
    EXPECT_EQ(Entries(), Paths({4, 3, 5, 2}));
    CTestDoc* pDoc = DYNAMIC_DOWNCAST(CTestDoc, pFrame->GetActiveDocument());
    EXPECT_STREQ(pDoc->m_strData, _T("file 4"));
    ::DeleteFile(m_paths[1]);
    pFrame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE4);
    EXPECT_EQ(Entries(), Paths({4, 3, 5}));
    EXPECT_EQ(m_app.m_messages.size(), 1u);   // the failed open was reported

    // Written at exit, read at the next start.
    m_app.SaveStdProfileSettings();
    CRecentFileList listNext(ID_FILE_MRU_FILE1, _T("Recent File List"), _T("File%d"), 4);
    listNext.ReadList();
    EXPECT_STREQ(listNext[0], m_paths[3]);
    EXPECT_STREQ(listNext[1], m_paths[2]);
    EXPECT_STREQ(listNext[2], m_paths[4]);
    EXPECT_TRUE(listNext[3].IsEmpty());
    EXPECT_STREQ(m_app.GetProfileString(_T("Recent File List"), _T("File1")), m_paths[3]);
}

TEST_F(MruTest, AnEmptyListShowsItsPlaceholderDisabled)
{
    CMenu* pFile = OpenFileMenu();
    CString strItem;
    pFile->GetMenuString(ID_FILE_MRU_FILE1, strItem, MF_BYCOMMAND);
    EXPECT_STREQ(strItem, _T("Recent File"));
    EXPECT_TRUE(pFile->GetMenuState(ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);
}

TEST(RecentFileList, LongPathsAreShortenedForTheMenu)
{
    CRecentFileList list(ID_FILE_MRU_FILE1, _T("Recent File List"), _T("File%d"), 2, 30);
    list.Add(_T("C:\\first folder\\second folder\\third\\calendar.tdoc"));
    CString strName;
    ASSERT_TRUE(list.GetDisplayName(strName, 0, _T("D:\\"), 3));
    EXPECT_STREQ(strName, _T("C:\\...\\third\\calendar.tdoc"));
    EXPECT_LE(strName.GetLength(), 30);
    EXPECT_FALSE(list.GetDisplayName(strName, 1, _T("D:\\"), 3));   // empty entry
    list.Remove(0);
    EXPECT_TRUE(list[0].IsEmpty());
}

// One entry per file, as the file system tells files apart: a name spelled in other letters (the drive's too),
// or through "." and "..", is the same file, listed in its latest spelling (a drive always by its upper-case
// letter); names that only a language's
// collation takes as equal ("ss" and "\u00df", a soft hyphen, a composed and a decomposed accent) are files of
// their own.
TEST(RecentFileList, OneEntryPerFileAsTheFileSystemTellsThemApart)
{
    TCHAR szTemp[MAX_PATH];
    ::GetTempPath(MAX_PATH, szTemp);
    const CString strDir = CString(szTemp) + _T("mru-spelling\\");
    ::CreateDirectory(strDir, NULL);
    CString strLowerDrive = strDir + _T("Plan.tdoc");
    strLowerDrive.SetAt(0, (TCHAR)towlower(strLowerDrive[0]));
    CString strUpperDrive = strLowerDrive;
    strUpperDrive.SetAt(0, (TCHAR)towupper(strUpperDrive[0]));
    ASSERT_NE(strLowerDrive, strUpperDrive);
    // The names added in turn, and the entries left, newest first, as indexes into the names.
    const struct
    {
        const char* pszCase;
        std::vector<CString> names;
        std::vector<int> entries;
    } cases[] = {
        {"drive letter", {strUpperDrive, strLowerDrive}, {1}},
        {"drive letter back", {strLowerDrive, strUpperDrive}, {1}},
        {"dots", {strDir + _T("sub\\..\\.\\Plan.tdoc"), strUpperDrive}, {1}},
        {"sharp s", {strDir + _T("strasse.tdoc"), strDir + _T("stra\u00dfe.tdoc")}, {1, 0}},
        {"soft hyphen", {strDir + _T("ab.tdoc"), strDir + _T("a\u00adb.tdoc")}, {1, 0}},
        {"accent", {strDir + _T("\u00e9.tdoc"), strDir + _T("e\u0301.tdoc")}, {1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        for (const CString& strName : c.names)
        {
            HANDLE hFile = ::CreateFile(strName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
            ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
            ::CloseHandle(hFile);
        }
        CRecentFileList list(ID_FILE_MRU_FILE1, _T("Recent File List"), _T("File%d"), 4);
        for (const CString& strName : c.names)
            list.Add(strName);
        std::vector<std::wstring> entries, expected;
        for (int i = 0; i < list.GetSize() && !list[i].IsEmpty(); i++)
            entries.push_back((LPCTSTR)list[i]);
        for (int n : c.entries)
        {
            TCHAR szFull[MAX_PATH];
            ASSERT_TRUE(AfxFullPath(szFull, c.names[n]));
            expected.push_back(szFull);
        }
        EXPECT_EQ(entries, expected);
        EXPECT_EQ(c.entries.size() == 1, !!AfxComparePath(c.names[0], c.names[1]));
        for (const CString& strName : c.names)
            ::DeleteFile(strName);
    }
    ::RemoveDirectory(strDir);
    // The drive is spelled by its upper-case letter, as the system names drives.
    TCHAR szFull[MAX_PATH];
    ASSERT_TRUE(AfxFullPath(szFull, strLowerDrive));
    EXPECT_EQ(std::wstring((LPCTSTR)strUpperDrive), std::wstring(szFull));
}

// ---------------------------------------------------------------------------------------------------------------
// The command line

TEST(CommandLine, FlagsAndParametersMakeTheStartUpCommand)
{
    struct
    {
        std::vector<const TCHAR*> args;
        int nCommand;
        const TCHAR* pszFile;
        const TCHAR* pszPrinter;
        const TCHAR* pszPort;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, _T(""), _T(""), _T("")},
        {{_T("a.tdoc")}, CCommandLineInfo::FileOpen, _T("a.tdoc"), _T(""), _T("")},
        {{_T("/p"), _T("a.tdoc")}, CCommandLineInfo::FilePrint, _T("a.tdoc"), _T(""), _T("")},
        {{_T("-pt"), _T("a.tdoc"), _T("Printer"), _T("drv"), _T("LPT1:")}, CCommandLineInfo::FilePrintTo,
         _T("a.tdoc"), _T("Printer"), _T("LPT1:")},
        {{_T("/Unregister")}, CCommandLineInfo::AppUnregister, _T(""), _T(""), _T("")},
    };
    for (const auto& c : cases) {
        CCommandLineInfo info;
        for (size_t i = 0; i < c.args.size(); i++) {
            const TCHAR* psz = c.args[i];
            BOOL bFlag = psz[0] == _T('/') || psz[0] == _T('-');
            info.ParseParam(bFlag ? psz + 1 : psz, bFlag, i + 1 == c.args.size());
        }
        EXPECT_EQ((int)info.m_nShellCommand, c.nCommand);
        EXPECT_STREQ(info.m_strFileName, c.pszFile);
        EXPECT_STREQ(info.m_strPrinterName, c.pszPrinter);
        EXPECT_STREQ(info.m_strPortName, c.pszPort);
    }
    CCommandLineInfo embedded;
    embedded.ParseParam(_T("Embedding"), TRUE, TRUE);
    EXPECT_TRUE(embedded.m_bRunEmbedded);
    EXPECT_FALSE(embedded.m_bShowSplash);
}

TEST(CommandLine, NewOpensTheMainWindowAndAMissingFileFails)
{
    CTestApp app;
    AddTestTemplate(app);
    CCommandLineInfo info;
    EXPECT_TRUE(app.ProcessShellCommand(info));   // FileNew through the application's own New command
    EXPECT_NE(app.m_pMainWnd, nullptr);
    app.CloseMainWindow();

    CCommandLineInfo open;
    open.ParseParam(_T("C:\\no\\such\\file.tdoc"), FALSE, TRUE);
    EXPECT_FALSE(app.ProcessShellCommand(open));
    EXPECT_EQ(app.m_messages.size(), 1u);
}

TEST(CommandLine, PrintAndPrintToPrintTheFileAndEnd)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    TCHAR szTemp[MAX_PATH];
    ::GetTempPath(MAX_PATH, szTemp);
    CString strPath = CString(szTemp) + _T("shell-print.tdoc");
    std::wstring strOutput = dm_test::TestPrinterOutputPath();

    CPrintDialog defaults(FALSE);
    ASSERT_TRUE(defaults.GetDefaults());
    for (BOOL bPrintTo : {FALSE, TRUE}) {
        SCOPED_TRACE(bPrintTo ? "/pt" : "/p");
        ::DeleteFileW(strOutput.c_str());
        CTestApp app;
        AddTestTemplate(app);
        {
            CTestDoc doc;
            ASSERT_TRUE(doc.OnSaveDocument(strPath));
        }
        CCommandLineInfo info;
        info.ParseParam(bPrintTo ? _T("pt") : _T("p"), TRUE, FALSE);
        info.ParseParam(strPath, FALSE, !bPrintTo);
        if (bPrintTo) {
            info.ParseParam(defaults.GetDeviceName(), FALSE, FALSE);
            info.ParseParam(defaults.GetDriverName(), FALSE, FALSE);
            info.ParseParam(defaults.GetPortName(), FALSE, TRUE);
        }
        EXPECT_FALSE(app.ProcessShellCommand(info));   // printed: the application ends
        CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, app.m_pMainWnd);
        ASSERT_NE(pFrame, nullptr);
        CTestView* pView = DYNAMIC_DOWNCAST(CTestView, pFrame->GetActiveView());
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->m_printedPages, std::vector<UINT>{1});
        EXPECT_EQ(app.m_pCmdInfo, nullptr);
        std::string strPostScript = dm_test::ReadWholeFile(strOutput);
        EXPECT_EQ(strPostScript.compare(0, 4, "%!PS"), 0);
        app.CloseMainWindow();
    }
    ::GlobalFree(defaults.m_pd.hDevNames);
    ::GlobalFree(defaults.m_pd.hDevMode);
    ::DeleteFile(strPath);
}
} // namespace
