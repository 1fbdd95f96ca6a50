// Temporary database files for the database tests: each test gets paths of its own, removed at the end.
#pragma once

#include <db/Ado.h>
#include <db/Adox.h>

#include <string>
#include <vector>

class CDbTestFiles
{
public:
    CDbTestFiles()
    {
        WCHAR szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        static int s_nNext = 0;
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
        DeleteFileW(strPath);
        m_arPaths.push_back(strPath);
        return strPath;
    }

    static CString ConnectionString(const CString& strPath)
    {
        return L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strPath + L"';";
    }

    static std::string ReadBytes(const CString& strPath)
    {
        std::string bytes;
        HANDLE h = CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return bytes;
        char buf[65536];
        DWORD dwRead = 0;
        while (ReadFile(h, buf, sizeof(buf), &dwRead, NULL) && dwRead)
            bytes.append(buf, dwRead);
        CloseHandle(h);
        return bytes;
    }

    static void WriteBytes(const CString& strPath, const std::string& bytes)
    {
        HANDLE h = CreateFileW(strPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        DWORD dwWritten = 0;
        if (!bytes.empty())
            WriteFile(h, bytes.data(), (DWORD)bytes.size(), &dwWritten, NULL);
        CloseHandle(h);
    }

    static bool Exists(const CString& strPath) { return GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES; }

private:
    CString m_strBase;
    std::vector<CString> m_arPaths;
};
