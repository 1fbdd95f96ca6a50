// Putting a saved file in place: what reaches the disk before it replaces anything, and what a save
// that fails on the way leaves of the file and its backup.
#include "common/QKVSavingFile.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A folder of the test's own holding the file "cal" with "old" and its backup "cal.bak" with "older",
// and the saving file "cal.saving" with "new".
class SavingFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        m_strDir = std::wstring(szTemp) + L"savingfile_test\\";
        CreateDirectoryW(m_strDir.c_str(), NULL);
        Clean();
        ASSERT_TRUE(dm_test::WriteFileBytes(File().c_str(), "old"));
        ASSERT_TRUE(dm_test::WriteFileBytes(Backup().c_str(), "older"));
        ASSERT_TRUE(dm_test::WriteFileBytes(Saving().c_str(), "new"));
        s_pTest = this;
        QKVSetSavingFileFlush(&RecordFlush);
    }
    void TearDown() override
    {
        QKVSetSavingFileFlush(NULL);
        s_pTest = NULL;
        Clean();
        RemoveDirectoryW(m_strDir.c_str());
    }

    std::wstring File() const { return m_strDir + L"cal"; }
    std::wstring Backup() const { return m_strDir + L"cal.bak"; }
    std::wstring Saving() const { return m_strDir + L"cal.saving"; }
    std::string Bytes(const std::wstring& strPath) const { return dm_test::ReadFileBytes(strPath.c_str()); }

    // The names in the folder, in order, each with what it holds.
    std::vector<std::string> Folder() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((m_strDir + L"*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE)
        {
            do
            {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    names.push_back(fd.cFileName);
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        std::sort(names.begin(), names.end());
        std::vector<std::string> files;
        for (const std::wstring& strName : names)
            files.push_back(std::string(CStringA(strName.c_str())) + "=" + Bytes(m_strDir + strName));
        return files;
    }

    void Clean() const
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((m_strDir + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return;
        do
        {
            SetFileAttributesW((m_strDir + fd.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW((m_strDir + fd.cFileName).c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }

    // Each flush with the folder as it stood then; a flush of the file named here fails instead.
    std::vector<std::string> m_flushes;
    std::wstring m_strRefusedFlush;

    static BOOL AFXAPI RecordFlush(LPCTSTR pszFile)
    {
        const std::wstring strName = std::wstring(pszFile).substr(s_pTest->m_strDir.size());
        std::string strSeen = std::string(CStringA(strName.c_str())) + " while";
        for (const std::string& strFile : s_pTest->Folder())
            strSeen += " " + strFile;
        s_pTest->m_flushes.push_back(strSeen);
        if (s_pTest->m_strRefusedFlush == pszFile)
        {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        return QKVFlushSavedFile(pszFile);
    }

    std::wstring m_strDir;
    static SavingFile* s_pTest;
};
SavingFile* SavingFile::s_pTest = NULL;
} // namespace

// The new contents reach the disk before they take the file's place, and the copy of the file reaches it
// before it takes the backup's: at each flush the file and the backup are still the old ones.
TEST_F(SavingFile, WhatReplacesAFileIsFlushedFirst)
{
    ASSERT_TRUE(QKVPutSavingFileInPlace(Saving().c_str(), File().c_str(), Backup().c_str()));
    const std::vector<std::string> expected = {
        "cal.saving while cal=old cal.bak=older cal.saving=new",
        "cal.bak.saving while cal=old cal.bak=older cal.bak.saving=old cal.saving=new",
    };
    EXPECT_EQ(expected, m_flushes);
    EXPECT_EQ((std::vector<std::string>{"cal=new", "cal.bak=old"}), Folder());

    // Without a file to replace there is nothing to keep; the real flush puts a file in place too.
    QKVSetSavingFileFlush(NULL);
    const std::wstring strOther = m_strDir + L"other";
    ASSERT_TRUE(dm_test::WriteFileBytes(Saving().c_str(), "first"));
    ASSERT_TRUE(QKVPutSavingFileInPlace(Saving().c_str(), strOther.c_str(), (strOther + L".bak").c_str()));
    EXPECT_EQ((std::vector<std::string>{"cal=new", "cal.bak=old", "other=first"}), Folder());
}

// A save that fails before the new file is in place leaves the file and its backup as they were (the
// saving file stays for its writer to delete), with the reason in the last error.
TEST_F(SavingFile, AFailedReplaceLeavesTheFileAndItsBackup)
{
    struct
    {
        const char* pszHow;
        std::function<HANDLE()> fnArrange;   // a handle held during the save, or INVALID_HANDLE_VALUE
    } cases[] = {
        {"the new contents cannot be flushed", [this] {
             m_strRefusedFlush = Saving();
             return INVALID_HANDLE_VALUE;
         }},
        {"the copy for the backup cannot be flushed", [this] {
             m_strRefusedFlush = Backup() + L".saving";
             return INVALID_HANDLE_VALUE;
         }},
        {"the file is held open by another program, which lets others read it", [this] {
             return CreateFileW(File().c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
         }},
    };
    const std::vector<std::string> before = Folder();
    for (const auto& c : cases)
    {
        m_strRefusedFlush.clear();
        HANDLE hHeld = c.fnArrange();
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(QKVPutSavingFileInPlace(Saving().c_str(), File().c_str(), Backup().c_str())) << c.pszHow;
        EXPECT_NE((DWORD)ERROR_SUCCESS, GetLastError()) << c.pszHow;
        if (hHeld != INVALID_HANDLE_VALUE)
            CloseHandle(hHeld);
        EXPECT_EQ(before, Folder()) << c.pszHow;
    }
}

// A reader that holds the file for a moment, as a virus scanner or another program reading it does, only
// delays the save: the new file takes its place once the reader lets go.
TEST_F(SavingFile, AFileReadForAMomentIsReplacedOnceTheReaderLetsGo)
{
    HANDLE hHeld = CreateFileW(File().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                               0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    std::thread reader([hHeld] {
        Sleep(200);
        CloseHandle(hHeld);
    });
    const BOOL bPut = QKVPutSavingFileInPlace(Saving().c_str(), File().c_str(), Backup().c_str());
    const DWORD dwError = GetLastError();
    reader.join();
    EXPECT_TRUE(bPut) << dwError;
    EXPECT_EQ((std::vector<std::string>{"cal=new", "cal.bak=old"}), Folder());
}
