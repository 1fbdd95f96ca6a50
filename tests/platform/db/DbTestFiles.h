// Temporary database files for the database tests: each test gets paths of its own, removed at the end.
#pragma once

#include <db/Ado.h>
#include <db/Adox.h>

#include "test_files.h"

#include <string>
#include <vector>

// Hands out file paths in the temp directory that no other live object of this process gets, and
// deletes each of those files with its SQLite journal when the object dies. Declare it before
// whatever holds the files open, so that it is destroyed last.
class CDbTestFiles
{
public:
    CDbTestFiles()
    {
        WCHAR szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        static int s_nNext = 0;
        // The process id keeps parallel runs apart, the counter the objects within one run.
        m_strBase.Format(L"%sdmdb_%lu_%d_", szTemp, GetCurrentProcessId(), ++s_nNext);
    }
    ~CDbTestFiles()
    {
        for (const CString& strPath : m_arPaths)
        {
            DeleteFileW(strPath);
            DeleteFileW(strPath + L"-journal");
        }
    }

    // A path that does not exist yet.
    CString Path(LPCWSTR pszName)
    {
        CString strPath = m_strBase + pszName;
        // Clears what an earlier process with the same id may have left.
        DeleteFileW(strPath);
        m_arPaths.push_back(strPath);
        return strPath;
    }

    static CString ConnectionString(const CString& strPath)
    {
        return L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strPath + L"';";
    }

    static std::string ReadBytes(const CString& strPath) { return dm_test::ReadFileBytes(strPath); }

    static void WriteBytes(const CString& strPath, const std::string& bytes) { dm_test::WriteFileBytes(strPath, bytes); }

    static bool Exists(const CString& strPath) { return GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES; }

private:
    CString m_strBase;
    std::vector<CString> m_arPaths;
};
