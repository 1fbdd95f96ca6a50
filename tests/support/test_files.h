// Whole-file reads and writes, for tests that look at the bytes a program left in a file or damage them.
#pragma once

#include <windows.h>

#include <string>

namespace dm_test
{
// The file's bytes; empty when it cannot be read.
inline std::string ReadFileBytes(LPCWSTR pszPath)
{
    std::string bytes;
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    char buf[65536];
    DWORD dwRead = 0;
    while (ReadFile(h, buf, sizeof(buf), &dwRead, NULL) && dwRead)
        bytes.append(buf, dwRead);
    CloseHandle(h);
    return bytes;
}

// Makes the file hold exactly these bytes; false when it could not.
inline bool WriteFileBytes(LPCWSTR pszPath, const std::string& bytes)
{
    HANDLE h = CreateFileW(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    bool bDone = bytes.empty() || (WriteFile(h, bytes.data(), (DWORD)bytes.size(), &dwWritten, NULL) && dwWritten == bytes.size());
    CloseHandle(h);
    return bDone;
}
} // namespace dm_test
