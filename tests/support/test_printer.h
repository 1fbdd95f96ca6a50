// A printer for tests: Wine's PostScript driver with a small page description of our own, writing every job
// into one file of the prefix, made the default printer. A new prefix has no printer at all (the print dialog
// then fails and page setup shows a blocking message), so every test that prints or asks for the default
// printer calls EnsureTestPrinter first.
//
// The port is a file path: a job writes its PostScript there without asking for a file name (the "FILE:" port
// would ask unless StartDoc names an output file). Under Wine it is the file's Unix path: the spooler writes a
// job over the start of a port named by a Windows path without cutting the file to length, so a shorter job
// would leave the tail of the one before behind its own end, while a Unix path is opened afresh for each job.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace dm_test
{
inline const wchar_t* TestPrinterName()
{
    return L"Dunmarrow Test Printer";
}

// Letter and A4 at 300 dpi, colour, a quarter-inch unprintable border.
inline const char* TestPrinterPpd()
{
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"DUNTEST.PPD\"\n"
           "*Manufacturer: \"Dunmarrow\"\n"
           "*Product: \"(Dunmarrow Test Printer)\"\n"
           "*ModelName: \"Dunmarrow Test Printer\"\n"
           "*ShortNickName: \"Dunmarrow Test Printer\"\n"
           "*NickName: \"Dunmarrow Test Printer\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: True\n"
           "*DefaultColorSpace: RGB\n"
           "*FileSystem: False\n"
           "*Throughput: \"1\"\n"
           "*TTRasterizer: Type42\n"
           "*OpenUI *Resolution: PickOne\n"
           "*OrderDependency: 10 AnySetup *Resolution\n"
           "*DefaultResolution: 300dpi\n"
           "*Resolution 300dpi: \"<</HWResolution[300 300]>>setpagedevice\"\n"
           "*CloseUI: *Resolution\n"
           "*OpenUI *PageSize: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: Letter\n"
           "*PageSize Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
           "*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageRegion\n"
           "*DefaultPageRegion: Letter\n"
           "*PageRegion Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
           "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
           "*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: Letter\n"
           "*ImageableArea Letter/Letter: \"18 18 594 774\"\n"
           "*ImageableArea A4/A4: \"18 18 577 824\"\n"
           "*DefaultPaperDimension: Letter\n"
           "*PaperDimension Letter/Letter: \"612 792\"\n"
           "*PaperDimension A4/A4: \"595 842\"\n"
           "*DefaultFont: Courier\n"
           "*Font Courier: Standard \"(002.004S)\" Standard ROM\n";
}

// Where the printer's jobs go (each job replaces the file).
inline std::wstring TestPrinterOutputPath()
{
    wchar_t szDir[MAX_PATH] = L"";
    ::GetWindowsDirectoryW(szDir, MAX_PATH);
    return std::wstring(szDir) + L"\\temp\\dunmarrow-test-printer.ps";
}

// The port that writes each job into the file as the whole file: its Unix path under Wine; the Windows path
// outside Wine or where the file's folder does not exist (such a port cannot be written either way).
inline std::wstring FilePortFor(const std::wstring& strFile)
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

inline std::wstring TestPrinterPort()
{
    return FilePortFor(TestPrinterOutputPath());
}

// A printer made before (a prefix set up by an earlier build) keeps the port it was made with: it is moved to
// the one given.
inline bool SetPrinterPort(HANDLE hPrinter, const std::wstring& strPort)
{
    DWORD cbInfo = 0;
    ::GetPrinterW(hPrinter, 2, NULL, 0, &cbInfo);
    std::vector<BYTE> info(cbInfo);
    if (cbInfo == 0 || !::GetPrinterW(hPrinter, 2, info.data(), cbInfo, &cbInfo))
        return false;
    PRINTER_INFO_2W* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    if (lstrcmpW(pInfo->pPortName, strPort.c_str()) == 0)
        return true;
    pInfo->pPortName = const_cast<LPWSTR>(strPort.c_str());
    pInfo->pSecurityDescriptor = NULL;
    return ::SetPrinterW(hPrinter, 2, info.data(), 0) != FALSE;
}

inline bool WriteWholeFile(const std::wstring& strPath, const std::string& strData)
{
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    BOOL bOK = ::WriteFile(hFile, strData.data(), (DWORD)strData.size(), &dwWritten, NULL);
    ::CloseHandle(hFile);
    return bOK && dwWritten == strData.size();
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::wstring& strPath)
{
    std::string strData;
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                 OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return strData;
    char buf[4096];
    DWORD dwRead = 0;
    while (::ReadFile(hFile, buf, sizeof(buf), &dwRead, NULL) && dwRead > 0)
        strData.append(buf, dwRead);
    ::CloseHandle(hFile);
    return strData;
}

// Installs the printer once per prefix and makes it the default; true when it is ready. With a name and a
// file of its own: another printer of the same kind (not made the default), e.g. one whose file cannot be
// written.
inline bool EnsureTestPrinter(const wchar_t* pszPrinterName = TestPrinterName(),
                              const std::wstring& strFile = TestPrinterOutputPath(), bool bMakeDefault = true)
{
    const std::wstring strPort = FilePortFor(strFile);
    // The driver reads the page description from its data file, which lives in the driver directory.
    wchar_t szDriverDir[MAX_PATH] = L"";
    DWORD cbNeeded = 0;
    if (!::GetPrinterDriverDirectoryW(NULL, NULL, 1, reinterpret_cast<LPBYTE>(szDriverDir), sizeof(szDriverDir),
                                      &cbNeeded))
        return false;
    std::wstring strDir = std::wstring(szDriverDir) + L"\\3";
    ::CreateDirectoryW(strDir.c_str(), NULL);
    std::wstring strPpd = strDir + L"\\dunmarrow-test.ppd";
    if (ReadWholeFile(strPpd) != TestPrinterPpd() && !WriteWholeFile(strPpd, TestPrinterPpd()))
        return false;

    LPWSTR pszName = const_cast<LPWSTR>(pszPrinterName);
    HANDLE hPrinter = NULL;
    PRINTER_DEFAULTSW access = {NULL, NULL, PRINTER_ALL_ACCESS};
    if (::OpenPrinterW(pszName, &hPrinter, &access)) {
        const bool bMoved = SetPrinterPort(hPrinter, strPort);
        ::ClosePrinter(hPrinter);
        if (!bMoved)
            return false;
    } else {
        DRIVER_INFO_3W di = {};
        di.cVersion = 3;
        di.pName = const_cast<LPWSTR>(L"Wine PostScript Driver");
        di.pDriverPath = const_cast<LPWSTR>(L"wineps.drv");
        di.pConfigFile = const_cast<LPWSTR>(L"wineps.drv");
        di.pDataFile = const_cast<LPWSTR>(strPpd.c_str());
        ::AddPrinterDriverW(NULL, 3, reinterpret_cast<LPBYTE>(&di));

        PRINTER_INFO_2W pi = {};
        pi.pPrinterName = pszName;
        pi.pPortName = const_cast<LPWSTR>(strPort.c_str());
        pi.pDriverName = di.pName;
        pi.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
        pi.pDatatype = const_cast<LPWSTR>(L"RAW");
        hPrinter = ::AddPrinterW(NULL, 2, reinterpret_cast<LPBYTE>(&pi));
        if (hPrinter == NULL)
            return false;
        ::SetPrinterDataW(hPrinter, const_cast<LPWSTR>(L"PPD File"), REG_SZ,
                          reinterpret_cast<LPBYTE>(const_cast<wchar_t*>(strPpd.c_str())),
                          (DWORD)((strPpd.size() + 1) * sizeof(wchar_t)));
        // The printer's stored device mode is made while the driver could not yet read the page description:
        // store the driver's own again, or the dialogs get an empty one.
        LONG cbMode = ::DocumentPropertiesW(NULL, hPrinter, pszName, NULL, NULL, 0);
        DWORD cbInfo = 0;
        ::GetPrinterW(hPrinter, 2, NULL, 0, &cbInfo);
        if (cbMode > 0 && cbInfo > 0) {
            std::vector<BYTE> mode(cbMode), info(cbInfo);
            DEVMODEW* pMode = reinterpret_cast<DEVMODEW*>(mode.data());
            PRINTER_INFO_2W* pInfo = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
            if (::DocumentPropertiesW(NULL, hPrinter, pszName, pMode, NULL, DM_OUT_BUFFER) == IDOK &&
                ::GetPrinterW(hPrinter, 2, info.data(), cbInfo, &cbInfo)) {
                pInfo->pDevMode = pMode;
                pInfo->pSecurityDescriptor = NULL;
                ::SetPrinterW(hPrinter, 2, info.data(), 0);
            }
        }
        ::ClosePrinter(hPrinter);
    }

    if (!bMakeDefault)
        return true;
    wchar_t szDefault[256] = L"";
    DWORD cchDefault = 256;
    if (!::GetDefaultPrinterW(szDefault, &cchDefault) || lstrcmpW(szDefault, pszName) != 0)
        ::SetDefaultPrinterW(pszName);
    return true;
}

// One page on the test printer, drawn in units of 1/96 inch as the calendar prints; the job's PostScript
// (empty when it could not be printed). Call EnsureTestPrinter first.
inline std::string PrintOnePage(const std::function<void(HDC)>& draw)
{
    const std::wstring strJob = TestPrinterOutputPath();
    ::DeleteFileW(strJob.c_str());   // a job that writes nothing leaves nothing to read
    HDC hDC = ::CreateDCW(L"wineps.drv", TestPrinterName(), NULL, NULL);
    if (!hDC)
        return std::string();
    DOCINFOW di = {sizeof(di)};
    di.lpszDocName = L"page";
    bool bOK = ::StartDocW(hDC, &di) > 0 && ::StartPage(hDC) > 0;
    if (bOK)
    {
        ::SetMapMode(hDC, MM_ANISOTROPIC);
        ::SetViewportExtEx(hDC, ::GetDeviceCaps(hDC, LOGPIXELSX), ::GetDeviceCaps(hDC, LOGPIXELSY), NULL);
        ::SetWindowExtEx(hDC, 96, 96, NULL);
        draw(hDC);
        bOK = ::EndPage(hDC) > 0 && ::EndDoc(hDC) > 0;
    }
    ::DeleteDC(hDC);
    return bOK ? ReadWholeFile(strJob) : std::string();
}

// What a PostScript interpreter refuses in a job: an image of no bits per component, a pattern cell with no
// height or width. One line each, empty when there is none.
inline std::vector<std::string> PostScriptFaults(const std::string& strPostScript)
{
    std::vector<std::string> faults;
    static const std::regex bits("/BitsPerComponent (\\d+)"), box("/BBox \\[0 0 (\\d+) (\\d+)\\]");
    for (auto it = std::sregex_iterator(strPostScript.begin(), strPostScript.end(), bits); it != std::sregex_iterator(); ++it)
    {
        int n = std::stoi((*it)[1]);
        if (n != 1 && n != 2 && n != 4 && n != 8 && n != 12 && n != 16)
            faults.push_back(it->str());
    }
    for (auto it = std::sregex_iterator(strPostScript.begin(), strPostScript.end(), box); it != std::sregex_iterator(); ++it)
        if (std::stoi((*it)[1]) == 0 || std::stoi((*it)[2]) == 0)
            faults.push_back(it->str());
    return faults;
}

// The images a job draws, as "width x height" in their own pixels.
inline std::vector<std::string> PostScriptImages(const std::string& strPostScript)
{
    std::vector<std::string> images;
    static const std::regex image("/ImageType 1\\s+/Width (\\d+)\\s+/Height (\\d+)");
    for (auto it = std::sregex_iterator(strPostScript.begin(), strPostScript.end(), image); it != std::sregex_iterator(); ++it)
        images.push_back((*it)[1].str() + "x" + (*it)[2].str());
    return images;
}
} // namespace dm_test
