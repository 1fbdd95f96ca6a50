// Gives the Wine prefix it runs in a printer for the application: Wine's PostScript driver writing every job
// into one file of the user's documents folder, made the default printer (a new prefix has none, and then
// Print, Print Preview and Page Setup can do nothing). Prints the file's path; scripts/run.sh runs it once
// per prefix.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include <test_printer.h>

namespace
{
// Wine's spooler writes a job over the start of a port named by a Windows path without cutting the file to
// length, so a shorter job would leave the tail of the one before behind its end. A port named by the Unix
// path is opened afresh for each job. Outside Wine (no such export) the Windows path is all there is.
std::wstring PortFor(const std::wstring& strFile)
{
    typedef char*(CDECL * PFN_UNIXNAME)(LPCWSTR);
    PFN_UNIXNAME pfnUnixName = reinterpret_cast<PFN_UNIXNAME>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* pszUnix = pfnUnixName ? pfnUnixName(strFile.c_str()) : NULL;
    if (pszUnix == NULL)
        return strFile;
    std::wstring strPort;
    int cch = ::MultiByteToWideChar(CP_UTF8, 0, pszUnix, -1, NULL, 0);
    if (cch > 1) {
        strPort.resize(cch);
        ::MultiByteToWideChar(CP_UTF8, 0, pszUnix, -1, &strPort[0], cch);
        strPort.resize(cch - 1);
    }
    ::HeapFree(::GetProcessHeap(), 0, pszUnix);
    return strPort.empty() ? strFile : strPort;
}

// A printer made before keeps the port it was made with: it is moved to the one given.
bool SetPort(LPCWSTR pszPrinter, const std::wstring& strPort)
{
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSW defaults = {NULL, NULL, PRINTER_ALL_ACCESS};
    if (!::OpenPrinterW(const_cast<LPWSTR>(pszPrinter), &hPrinter, &defaults))
        return false;
    DWORD cbInfo = 0;
    ::GetPrinterW(hPrinter, 2, NULL, 0, &cbInfo);
    std::vector<BYTE> info(cbInfo);
    bool bOK = cbInfo > 0 && ::GetPrinterW(hPrinter, 2, info.data(), cbInfo, &cbInfo);
    PRINTER_INFO_2W* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    if (bOK && lstrcmpW(pInfo->pPortName, strPort.c_str()) != 0) {
        pInfo->pPortName = const_cast<LPWSTR>(strPort.c_str());
        pInfo->pSecurityDescriptor = NULL;
        bOK = ::SetPrinterW(hPrinter, 2, info.data(), 0) != FALSE;
    }
    ::ClosePrinter(hPrinter);
    return bOK;
}
} // namespace

int wmain()
{
    wchar_t szDocuments[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(NULL, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, NULL, SHGFP_TYPE_CURRENT, szDocuments)))
        return 1;
    // The name says where the pages go (a printer name may hold no backslash).
    const wchar_t* pszPrinter = L"PostScript to Documents (Dunmarrow-print.ps)";
    const std::wstring strFile = std::wstring(szDocuments) + L"\\Dunmarrow-print.ps";
    const std::wstring strPort = PortFor(strFile);
    if (!dm_test::EnsureTestPrinter(pszPrinter, strPort) || !SetPort(pszPrinter, strPort))
        return 1;
    wprintf(L"%ls\n", strFile.c_str());
    return 0;
}
