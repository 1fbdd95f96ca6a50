// Gives the Wine prefix it runs in a printer for the application: Wine's PostScript driver writing every job
// into one file of the user's documents folder, made the default printer (a new prefix has none, and then
// Print, Print Preview and Page Setup can do nothing). Prints the file's path; scripts/run.sh runs it once
// per prefix.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>

#include <test_printer.h>

int wmain()
{
    wchar_t szDocuments[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(NULL, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, NULL, SHGFP_TYPE_CURRENT, szDocuments)))
        return 1;
    // The name says where the pages go (a printer name may hold no backslash).
    const wchar_t* pszPrinter = L"PostScript to Documents (Dunmarrow-print.ps)";
    const std::wstring strFile = std::wstring(szDocuments) + L"\\Dunmarrow-print.ps";
    // Its port is the file's Unix path, so that each job replaces the file (test_printer.h says why).
    if (!dm_test::EnsureTestPrinter(pszPrinter, strFile))
        return 1;
    wprintf(L"%ls\n", strFile.c_str());
    return 0;
}
