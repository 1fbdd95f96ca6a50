// Drives the real program: a copy of Dunmarrow.exe in a fresh folder, its registry key cleared, its clock
// fixed; commands are sent to its "QKVMainFrame", message boxes and dialogs are found by caption or text
// and answered by id, and the program's state is read through its test query.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <test_printer.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace dm_app
{
const wchar_t kAppKey[] = L"Software\\Quorvane Software Sample Applications";
const wchar_t kSettingsKey[] = L"Software\\Quorvane Software Sample Applications\\Quorvane Calendar Sample";
const wchar_t kDPSection[] = L"Use DataProvider options";

// The query codes of the program's test probe (app/TestProbe.h).
enum Query
{
    qViewType = 1, qProviderType, qProviderOpen, qEventCount, qRemindersEnabled, qTimelineMode, qYearMode,
    qDayViewScale, qTheme, qThemeData, qCalendarPaintTheme, qCommandState, qBarVisible, qWorkWeekMask,
    qFirstDayOfWeek, qWorkDayStart, qWorkDayEnd, qMonthWeeks, qOptionsCombo, qOptionsCheck, qTooltipMode,
    qStartToPaint, qOpenToPaint, qDumpEvents, qThemeItemCount, qOptionScaleInterval, qRememberedTimelineScale,
    qBarFloating, qOptionsEnabled, qOptionsBarWindow, qFrameSkin, qStyleColor, qStatusPaneText,
    qArmPopup, qLastPopup, qCalendarWindow, qViewEvent, qHitTest, qToolTip, qItemText, qResources,
    qManagerCounts, qCacheMode, qAboutBox, qThemeCombo, qResourcesDialog, qScrollBar, qCalendarThemeState, qCapture, qPickerSelection,
    qStruckOutCount, qCalendarSwitches, qCalendarTip, qCaptionPart, qPopulateCount, qDayViewScaleTimes,
    qProviderDialog, qToolBarButton, qDayViewRows, qCaptionBarOneLine, qOpenDocument
};
// Codes numbered apart from the list above (app/TestProbe.h).
enum
{
    qPickerBoldDays = 100, qBusy, qRefusedCommands
};
// What qBusy answers: what keeps the program from taking a command now.
enum
{
    busyCommand = 1,   // a command that replaces or closes the calendar runs
    busyBox = 2,       // a box or dialog keeps the frame disabled, or a message box is up
    busyQueue = 4      // messages posted to the program wait in its queue
};
enum
{
    cmdEnabled = 1,
    cmdChecked = 2
};

inline bool WaitUntil(const std::function<bool()>& done, int nMilliseconds = 10000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

inline std::wstring WindowText(HWND hWnd)
{
    wchar_t sz[2048] = {};
    // Another process's window answers through SendMessage; GetWindowText would not ask a control there.
    SendMessageTimeoutW(hWnd, WM_GETTEXT, 2048, (LPARAM)sz, SMTO_NORMAL, 5000, NULL);
    return sz;
}

inline void SetRegString(const wchar_t* lpszSection, const wchar_t* lpszName, const std::wstring& strValue)
{
    std::wstring strKey = std::wstring(kSettingsKey) + L"\\" + lpszSection;
    HKEY hKey = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, strKey.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL));
    RegSetValueExW(hKey, lpszName, 0, REG_SZ, (const BYTE*)strValue.c_str(), (DWORD)((strValue.size() + 1) * 2));
    RegCloseKey(hKey);
}

inline std::wstring GetRegString(const wchar_t* lpszSection, const wchar_t* lpszName)
{
    std::wstring strKey = std::wstring(kSettingsKey) + L"\\" + lpszSection;
    wchar_t sz[1024] = {};
    DWORD cb = sizeof(sz);
    if (RegGetValueW(HKEY_CURRENT_USER, strKey.c_str(), lpszName, RRF_RT_REG_SZ, NULL, sz, &cb) != ERROR_SUCCESS)
        return L"<missing>";
    return sz;
}

inline DWORD GetRegDword(const wchar_t* lpszSection, const wchar_t* lpszName, DWORD dwDefault)
{
    std::wstring strKey = std::wstring(kSettingsKey) + L"\\" + lpszSection;
    DWORD dw = 0, cb = sizeof(dw);
    if (RegGetValueW(HKEY_CURRENT_USER, strKey.c_str(), lpszName, RRF_RT_REG_DWORD, NULL, &dw, &cb) != ERROR_SUCCESS)
        return dwDefault;
    return dw;
}

// The path in lower case, for texts that name it in either spelling.
inline std::wstring Lower(std::wstring str)
{
    for (auto& ch : str)
        ch = (wchar_t)towlower(ch);
    return str;
}

// The title the document gives itself: the provider's kind and data source (a file as the file system spells
// it), then the program's name.
inline std::wstring ProviderTitle(const std::wstring& strKind, const std::wstring& strSource)
{
    return strKind + L" [" + strSource + L"] - Quorvane Calendar Sample";
}

// The name of the file as the file system spells it; empty when there is none.
inline std::wstring NameOnDisk(const std::wstring& strPath)
{
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW(strPath.c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return L"";
    FindClose(hFind);
    return fd.cFileName;
}

// The button of a box that Enter presses: the one drawn as its default.
inline int DefaultButton(HWND hBox)
{
    for (int nID : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDTRYAGAIN, IDCONTINUE})
    {
        HWND hButton = GetDlgItem(hBox, nID);
        if (hButton && (GetWindowLongW(hButton, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return nID;
    }
    return 0;
}

// The file opened for reading and shared with nobody, so that no one can write it until the handle is closed;
// INVALID_HANDLE_VALUE when it cannot be opened. The program may still have it open for a moment (it lets go
// of a file it wrote a little later on a loaded machine): it is taken as soon as nobody else has it.
inline HANDLE HoldFile(const std::wstring& strPath)
{
    HANDLE hFile = INVALID_HANDLE_VALUE;
    WaitUntil([&] {
        hFile = CreateFileW(strPath.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        return hFile != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION;
    });
    return hFile;
}

inline bool FileExists(const std::wstring& strPath)
{
    DWORD dw = GetFileAttributesW(strPath.c_str());
    return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

inline std::wstring FromUtf8(const std::string& str)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, str.data(), (int)str.size(), NULL, 0);
    std::wstring w(n, L'\0');
    if (n)
        MultiByteToWideChar(CP_UTF8, 0, str.data(), (int)str.size(), &w[0], n);
    return w;
}

// The texts of a dialog's labels, check boxes, radio buttons, group boxes and push buttons that do not fit
// their control, measured in the dialogs' font ("MS Shell Dlg", 8 points) the way the controls draw them.
inline std::vector<std::wstring> ClippedTexts(HWND hDialog)
{
    struct Search
    {
        HDC hdc;
        std::vector<std::wstring> clipped;
    } search = {CreateCompatibleDC(NULL), {}};
    LOGFONTW lf = {};
    lf.lfHeight = -MulDiv(8, GetDeviceCaps(search.hdc, LOGPIXELSY), 72);
    wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    HFONT hFont = CreateFontIndirectW(&lf);
    HGDIOBJ hOld = SelectObject(search.hdc, hFont);
    EnumChildWindows(
        hDialog,
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            Search* p = (Search*)lParam;
            wchar_t szClass[32] = {};
            GetClassNameW(hWnd, szClass, 32);
            const LONG lStyle = GetWindowLongW(hWnd, GWL_STYLE);
            const bool bStatic = _wcsicmp(szClass, L"Static") == 0;
            if (!IsWindowVisible(hWnd) || (!bStatic && _wcsicmp(szClass, L"Button") != 0))
                return TRUE;
            int nMargin = 0;
            if (bStatic)
            {
                if ((lStyle & SS_TYPEMASK) > SS_RIGHT)   // icons, frames and pictures have no text to fit
                    return TRUE;
            }
            else
            {
                switch (lStyle & BS_TYPEMASK)
                {
                case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE:
                case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
                    nMargin = GetSystemMetrics(SM_CXMENUCHECK) + 4;   // the box and its gap
                    break;
                case BS_GROUPBOX:
                    nMargin = 16;
                    break;
                case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON:
                    nMargin = 6;
                    break;
                default:
                    return TRUE;
                }
            }
            std::wstring strText = WindowText(hWnd), strShown;
            for (size_t i = 0; i < strText.size(); i++)   // a mnemonic's '&' is not drawn
                if (strText[i] != L'&' || (i + 1 < strText.size() && strText[++i] == L'&'))
                    strShown += strText[i];
            SIZE size = {};
            GetTextExtentPoint32W(p->hdc, strShown.c_str(), (int)strShown.size(), &size);
            RECT rc = {};
            GetWindowRect(hWnd, &rc);
            // A label two lines high or more wraps its text.
            if (bStatic && rc.bottom - rc.top >= 2 * size.cy)
                return TRUE;
            if (!strShown.empty() && size.cx + nMargin > rc.right - rc.left)
                p->clipped.push_back(strText);
            return TRUE;
        },
        (LPARAM)&search);
    SelectObject(search.hdc, hOld);
    DeleteObject(hFont);
    DeleteDC(search.hdc);
    return search.clipped;
}

inline std::string Joined(const std::vector<std::wstring>& texts)
{
    std::string str;
    for (const std::wstring& strText : texts)
    {
        for (wchar_t ch : strText)
            str += ch < 128 ? (char)ch : '?';
        str += "; ";
    }
    return str;
}

// The system icon a message box shows, as a user sees it: the box's icon taken from the screen and matched
// against the system's information, warning, error and question icons drawn here; empty without an icon.
inline std::wstring BoxIcon(HWND hBox)
{
    HWND hIcon = NULL;
    for (HWND hChild = GetWindow(hBox, GW_CHILD); hChild && !hIcon; hChild = GetWindow(hChild, GW_HWNDNEXT))
    {
        wchar_t szClass[32] = {};
        GetClassNameW(hChild, szClass, 32);
        if (_wcsicmp(szClass, L"Static") == 0 && (GetWindowLongW(hChild, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(hChild))
            hIcon = hChild;
    }
    if (!hIcon)
        return L"";
    RECT rc = {};
    GetWindowRect(hIcon, &rc);
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    BITMAPINFO bmi = {{sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB}};
    auto pixels = [&](const std::function<void(HDC)>& draw) {
        void* pBits = NULL;
        HDC hdc = CreateCompatibleDC(NULL);
        HBITMAP hBitmap = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
        HGDIOBJ hOld = SelectObject(hdc, hBitmap);
        draw(hdc);
        GdiFlush();
        std::vector<DWORD> out((const DWORD*)pBits, (const DWORD*)pBits + cx * cy);
        SelectObject(hdc, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hdc);
        return out;
    };
    static const struct
    {
        LPCWSTR lpszId;
        LPCWSTR lpszName;
    } kIcons[] = {{IDI_INFORMATION, L"information"}, {IDI_WARNING, L"warning"}, {IDI_ERROR, L"error"},
                  {IDI_QUESTION, L"question"}};
    // The box may not have painted its icon yet when it is first seen (or another window may still
    // lie over it): the screen is read again until one icon matches it clearly.
    LPCWSTR lpszBest = NULL;
    const DWORD dwUntil = GetTickCount() + 5000;
    for (;;)
    {
        const std::vector<DWORD> shown = pixels([&](HDC hdc) {
            HDC hScreen = GetDC(NULL);
            BitBlt(hdc, 0, 0, cx, cy, hScreen, rc.left, rc.top, SRCCOPY);
            ReleaseDC(NULL, hScreen);
        });
        long long llBest = -1, llSecond = -1;
        for (const auto& icon : kIcons)
        {
            const std::vector<DWORD> drawn = pixels([&](HDC hdc) {
                HBRUSH hBrush = CreateSolidBrush(RGB(GetBValue(shown[0]), GetGValue(shown[0]), GetRValue(shown[0])));
                RECT rcAll = {0, 0, cx, cy};
                FillRect(hdc, &rcAll, hBrush);
                DeleteObject(hBrush);
                DrawIconEx(hdc, 0, 0, LoadIconW(NULL, icon.lpszId), 0, 0, 0, NULL, DI_NORMAL | DI_DEFAULTSIZE);
            });
            long long llDiff = 0;
            for (size_t i = 0; i < shown.size(); i++)
                for (int nShift : {0, 8, 16})
                    llDiff += std::abs((int)((shown[i] >> nShift) & 0xFF) - (int)((drawn[i] >> nShift) & 0xFF));
            if (llBest < 0 || llDiff < llBest)
            {
                llSecond = llBest;
                llBest = llDiff;
                lpszBest = icon.lpszName;
            }
            else if (llSecond < 0 || llDiff < llSecond)
                llSecond = llDiff;
        }
        if (llBest * 4 <= llSecond || (LONG)(GetTickCount() - dwUntil) >= 0)
            return lpszBest;
        Sleep(100);
    }
}

// What the screen shows of the window's rectangle, taken from the display.
inline std::vector<DWORD> ScreenPixels(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    std::vector<DWORD> pixels((size_t)(rc.right - rc.left) * (rc.bottom - rc.top));
    HDC hScreen = GetDC(NULL), hMem = CreateCompatibleDC(hScreen);
    BITMAPINFO bmi = {{sizeof(BITMAPINFOHEADER), rc.right - rc.left, -(rc.bottom - rc.top), 1, 32, BI_RGB}};
    void* pBits = NULL;
    HBITMAP hBitmap = CreateDIBSection(hMem, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    HGDIOBJ hOldBitmap = SelectObject(hMem, hBitmap);
    BitBlt(hMem, 0, 0, rc.right - rc.left, rc.bottom - rc.top, hScreen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    memcpy(pixels.data(), pBits, pixels.size() * sizeof(DWORD));
    SelectObject(hMem, hOldBitmap);
    DeleteObject(hBitmap);
    DeleteDC(hMem);
    ReleaseDC(NULL, hScreen);
    return pixels;
}

// The same once the window is drawn: the screen read until two reads nInterval ms apart agree (a window the
// program has just shown, moved or uncovered is painted from its queue, after a while on a loaded machine).
inline std::vector<DWORD> SettledScreenPixels(HWND hWnd, int nInterval = 300)
{
    std::vector<DWORD> last = ScreenPixels(hWnd);
    WaitUntil(
        [&] {
            Sleep(nInterval);
            std::vector<DWORD> now = ScreenPixels(hWnd);
            const bool bSame = now == last;
            last.swap(now);
            return bSame;
        },
        20000);
    return last;
}

// What a calendar kept only in memory asks before its changes would be lost.
const wchar_t kSaveChangesQuestion[] = L"The calendar's changes are kept in memory only.";

// One run of the program.
class AppRun
{
public:
    // A fresh folder with the program and a cleared registry key, or, with bKeep, the folder and the
    // settings an earlier run of that name left.
    explicit AppRun(const std::wstring& strName, bool bKeep = false) : m_hProcess(NULL), m_dwProcessId(0), m_hFrame(NULL)
    {
        wchar_t szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        m_strDir = std::wstring(szTemp) + L"dunmarrow-app-" + strName + L"\\";
        CreateDirectoryW(m_strDir.c_str(), NULL);
        if (!bKeep)
            EmptyFolder(m_strDir);
        // A kept folder keeps the program the earlier run copied: nothing is written over a program whose
        // process has only just ended.
        std::wstring strSource = WidenPath(DM_APP_DIR) + L"\\";
        CopyFileW((strSource + L"Dunmarrow.exe").c_str(), (m_strDir + L"Dunmarrow.exe").c_str(), bKeep);
        CopyFileW((strSource + L"mapi32.dll").c_str(), (m_strDir + L"mapi32.dll").c_str(), bKeep);
        if (!bKeep)
            RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey);
    }

    ~AppRun() { Kill(); }

    const std::wstring& Dir() const { return m_strDir; }
    std::wstring Path(const std::wstring& strFile) const { return m_strDir + strFile; }
    std::wstring DumpPath() const { return m_strDir + L"events.txt"; }

    // Starts the program with the clock at strClock ("YYYY-MM-DD HH:MM:SS") and waits for its frame.
    bool Start(const std::wstring& strArgs = L"", const std::wstring& strClock = L"2026-03-11 10:00:00")
    {
        if (!StartProcess(strArgs, strClock))
            return false;
        return WaitUntil([&] { return (m_hFrame = FindOwnWindow(L"QKVMainFrame", NULL)) != NULL; }, 20000);
    }
    bool StartProcess(const std::wstring& strArgs, const std::wstring& strClock = L"2026-03-11 10:00:00")
    {
        SetEnvironmentVariableW(L"DUNMARROW_TEST_CLOCK", strClock.c_str());
        SetEnvironmentVariableW(L"DUNMARROW_TEST_DUMP", DumpPath().c_str());
        std::wstring strCmd = L"\"" + m_strDir + L"Dunmarrow.exe\" " + strArgs;
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        std::vector<wchar_t> cmd(strCmd.begin(), strCmd.end());
        cmd.push_back(0);
        // A start refused while the system still lets go of an earlier run's files is tried again for a while.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!CreateProcessW(NULL, cmd.data(), NULL, NULL, FALSE, 0, NULL, m_strDir.c_str(), &si, &pi))
        {
            DWORD dwError = GetLastError();
            if (std::chrono::steady_clock::now() >= end)
            {
                ADD_FAILURE() << "the program did not start: error " << dwError;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        CloseHandle(pi.hThread);
        m_hProcess = pi.hProcess;
        m_dwProcessId = pi.dwProcessId;
        m_uQuery = RegisterWindowMessageW(L"DunmarrowTestQuery");
        return true;
    }

    HWND Frame() const { return m_hFrame; }
    std::wstring Title() const { return WindowText(m_hFrame); }

    LRESULT Query(int nCode, LPARAM lParam = 0) const
    {
        DWORD_PTR dwResult = (DWORD_PTR)-99;
        SendMessageTimeoutW(m_hFrame, m_uQuery, (WPARAM)nCode, lParam, SMTO_NORMAL, 10000, &dwResult);
        return (LRESULT)dwResult;
    }
    // A query that opens a dialog: posted.
    void PostQuery(int nCode, LPARAM lParam = 0) const { PostMessageW(m_hFrame, m_uQuery, (WPARAM)nCode, lParam); }
    int CommandState(UINT nID) const { return (int)Query(qCommandState, nID); }

    // What keeps the program from taking a command now (busyCommand, busyBox, busyQueue), as a text for
    // failure messages, with the boxes shown.
    std::string BusyText() const
    {
        const LRESULT nBusy = Query(qBusy);
        std::string str = nBusy < 0 ? "no answer from the program; " : nBusy == 0 ? "idle; " : "";
        if (nBusy > 0)
        {
            if (nBusy & busyCommand)
                str += "a calendar command runs; ";
            if (nBusy & busyBox)
                str += "a box keeps the frame disabled; ";
            if (nBusy & busyQueue)
                str += "posted messages wait; ";
        }
        return str + "shown: " + ListBoxes();
    }
    // Waits until the program would take any command: nothing posted to it waits, no command runs, no box
    // is up. A start, an open or an answered box is followed by work the program still does (the start's
    // own File > Open, the rest of the command the box asked for): a command sent meanwhile would be refused.
    bool WaitUntilReady(int nMilliseconds = 30000)
    {
        return WaitUntil([&] { return Query(qBusy) == 0; }, nMilliseconds);
    }
    // Waits until the program has done what it can without the user: nothing posted to it waits, and any
    // command still running waits at a box.
    bool WaitUntilSettled(int nMilliseconds = 30000)
    {
        return WaitUntil(
            [&] {
                const LRESULT nBusy = Query(qBusy);
                return nBusy >= 0 && !(nBusy & busyQueue) && (!(nBusy & busyCommand) || (nBusy & busyBox));
            },
            nMilliseconds);
    }
    LRESULT RefusedCommands() const { return Query(qRefusedCommands); }

    // A command that finishes without a dialog: sent, once the program has settled, so it has run when this
    // returns. A command the program refuses (one that replaces the calendar while another runs) fails.
    void Command(UINT nID)
    {
        ASSERT_TRUE(WaitUntilSettled()) << "the program did not settle before command " << nID << ": " << BusyText();
        const LRESULT nRefused = RefusedCommands();
        DWORD_PTR dwResult = 0;
        ASSERT_TRUE(SendMessageTimeoutW(m_hFrame, WM_COMMAND, nID, 0, SMTO_NORMAL, 10000, &dwResult))
            << "command " << nID << " did not finish";
        ASSERT_EQ(nRefused, RefusedCommands()) << "the program refused command " << nID << ": " << BusyText();
    }
    // A command that opens a dialog or a message box: posted once the program has settled; it fails when the
    // program refuses it.
    void PostCommand(UINT nID)
    {
        EXPECT_TRUE(WaitUntilSettled()) << "the program did not settle before command " << nID << ": " << BusyText();
        const LRESULT nRefused = RefusedCommands();
        PostMessageW(m_hFrame, WM_COMMAND, nID, 0);
        // Taken once it left the queue: then it runs, waits at its box, or was refused.
        EXPECT_TRUE(WaitUntilSettled()) << "command " << nID << " was not taken: " << BusyText();
        EXPECT_EQ(nRefused, RefusedCommands()) << "the program refused command " << nID << ": " << BusyText();
    }

    // A visible dialog or message box of the program whose caption (or, for message boxes, text) contains
    // strText. The default wait is long: a box that follows a file's first reading (COM and the XML parser
    // starting) took over 10 s on a machine loaded far past its cores; a box that comes returns at once.
    HWND WaitForBox(const std::wstring& strText, int nMilliseconds = 30000)
    {
        HWND hFound = NULL;
        WaitUntil([&] { return (hFound = FindBox(strText)) != NULL; }, nMilliseconds);
        return hFound;
    }
    HWND FindBox(const std::wstring& strText) const
    {
        struct Search
        {
            const AppRun* pRun;
            const std::wstring* pText;
            HWND hFound;
        } search = {this, &strText, NULL};
        EnumWindows(
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                Search* p = (Search*)lParam;
                DWORD dwPid = 0;
                GetWindowThreadProcessId(hWnd, &dwPid);
                wchar_t szClass[64] = {};
                GetClassNameW(hWnd, szClass, 64);
                if (dwPid != p->pRun->m_dwProcessId || wcscmp(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd))
                    return TRUE;
                std::wstring strAll = WindowText(hWnd);
                if (HWND hMessage = GetDlgItem(hWnd, 0xFFFF))
                    strAll += L"\n" + WindowText(hMessage);
                if (strAll.find(*p->pText) != std::wstring::npos)
                {
                    p->hFound = hWnd;
                    return FALSE;
                }
                return TRUE;
            },
            (LPARAM)&search);
        return search.hFound;
    }
    // Every visible box of the program, caption and text, for failure messages.
    std::string ListBoxes() const
    {
        struct Search
        {
            DWORD dwPid;
            std::wstring strAll;
        } search = {m_dwProcessId, L""};
        EnumWindows(
            [](HWND hWnd, LPARAM lParam) -> BOOL {
                Search* p = (Search*)lParam;
                DWORD dwPid = 0;
                GetWindowThreadProcessId(hWnd, &dwPid);
                if (dwPid == p->dwPid && IsWindowVisible(hWnd))
                {
                    wchar_t szOwner[64] = {};
                    HWND hOwner = GetWindow(hWnd, GW_OWNER);
                    if (hOwner)
                        swprintf(szOwner, 64, L" (owned by %p%s)", (void*)hOwner, IsWindow(hOwner) ? L"" : L", gone");
                    p->strAll += L"[" + WindowText(hWnd) + L" | " + BoxText(hWnd) + L"]" + szOwner + L" ";
                }
                return TRUE;
            },
            (LPARAM)&search);
        std::string strOut;
        for (wchar_t ch : search.strAll)
            strOut += ch < 128 ? (char)ch : '?';
        return strOut;
    }
    static std::wstring BoxText(HWND hBox)
    {
        HWND hMessage = GetDlgItem(hBox, 0xFFFF);
        return hMessage ? WindowText(hMessage) : WindowText(hBox);
    }

    // Ends a box or dialog with a button id (IDOK, IDYES ...), as a click would.
    static void Answer(HWND hBox, int nID)
    {
        PostMessageW(hBox, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)GetDlgItem(hBox, nID));
    }
    // Waits for the box and answers it; false when it did not come.
    bool AnswerBox(const std::wstring& strText, int nID)
    {
        HWND hBox = WaitForBox(strText);
        EXPECT_TRUE(hBox) << "no box with that text; shown: " << ListBoxes();
        if (!hBox)
            return false;
        Answer(hBox, nID);
        if (!WaitUntil([&] { return !IsWindow(hBox) || !IsWindowVisible(hBox); }))
            return false;
        // The command the box asked for goes on: up to its next box, or to its end.
        EXPECT_TRUE(WaitUntilSettled()) << "after the answer: " << BusyText();
        return true;
    }
    static void SetItemText(HWND hDlg, int nID, const std::wstring& strText)
    {
        SendMessageTimeoutW(GetDlgItem(hDlg, nID), WM_SETTEXT, 0, (LPARAM)strText.c_str(), SMTO_NORMAL, 5000, NULL);
    }
    static void Click(HWND hDlg, int nID)
    {
        SendMessageTimeoutW(GetDlgItem(hDlg, nID), BM_SETCHECK, BST_CHECKED, 0, SMTO_NORMAL, 5000, NULL);
        SendMessageTimeoutW(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, nID), SMTO_NORMAL,
                            5000, NULL);
    }

    // The answer to the start-up question (Yes sample events, No the settings, Cancel an empty calendar).
    bool AnswerStartQuestion(int nID) { return AnswerBox(L"Would you like to populate the calendar with sample data?", nID); }

    // Starts the program with Cancel to the sample-data question: an empty memory calendar.
    bool StartEmpty()
    {
        return Start() && AnswerStartQuestion(IDCANCEL) && WaitUntil([&] { return Query(qProviderOpen) == 1; }) &&
               WaitUntilReady();
    }

    // Starts the program with Yes to the sample-data question: the eight sample events in memory. Two of
    // them are due to remind at once: their window, which comes at the reminders' first tick, is put away,
    // so that it takes the keyboard from nothing that follows.
    bool StartWithSampleEvents()
    {
        return Start() && AnswerStartQuestion(IDYES) && WaitUntil([&] { return Query(qEventCount) == 8; }) &&
               AnswerBox(L"2 Reminders", IDCANCEL) && WaitUntilReady();
    }

    // Starts the program on a new store that the settings name ("Mem" or "DB" and its file): No to the
    // sample-data question, Yes to creating the file and Yes to the sample set, which it then holds. A store
    // reminds: the window of the two due reminders, which comes at the reminders' first tick and would take
    // the keyboard from what follows, is put away, unless bKeepReminders.
    bool StartWithSampleStore(const wchar_t* lpszUseDP, const std::wstring& strFile, bool bKeepReminders = false)
    {
        const bool bDB = std::wstring(lpszUseDP) == L"DB";
        SetRegString(kDPSection, L"UseDP", lpszUseDP);
        SetRegString(kDPSection, bDB ? L"DP_DB_File" : L"DP_Mem_File", strFile);
        return Start() && AnswerStartQuestion(IDNO) && AnswerBox(L"The events data file is not exist.", IDYES) &&
               AnswerBox(L"Would You like to add default test events set?", IDYES) &&
               WaitUntil([&] { return Query(qEventCount) == 8; }) &&
               (bKeepReminders || AnswerBox(L"2 Reminders", IDCANCEL)) && WaitUntilReady();
    }
    // The style libraries of the build, in a "Styles" folder beside this run's program.
    void CopyStyles()
    {
        CreateDirectoryW(Path(L"Styles").c_str(), NULL);
        for (const wchar_t* lpszStyle : {L"Silver", L"Black", L"Aqua"})
        {
            std::wstring strName = std::wstring(L"Styles\\Office2007") + lpszStyle + L".dll";
            CopyFileW((WidenPath(DM_APP_DIR) + L"\\" + strName).c_str(), Path(strName).c_str(), FALSE);
        }
    }

    // The provider's events, one line each (app/TestProbe.cpp writes them).
    std::vector<std::wstring> DumpEvents()
    {
        std::vector<std::wstring> lines;
        if (Query(qDumpEvents) < 0)
            return lines;
        std::wstring strAll = FromUtf8(dm_test::ReadWholeFile(DumpPath()));
        size_t nStart = 0;
        for (size_t nEnd; (nEnd = strAll.find(L'\n', nStart)) != std::wstring::npos; nStart = nEnd + 1)
            lines.push_back(strAll.substr(nStart, nEnd - nStart));
        return lines;
    }

    // The provider holds an event with that subject.
    bool HasSubject(const std::wstring& strSubject)
    {
        for (const std::wstring& strLine : DumpEvents())
            if (strLine.rfind(strSubject + L"|", 0) == 0)
                return true;
        return false;
    }
    // A new event through the "Add new event" dialog; true once the provider holds it.
    bool AddEvent(const std::wstring& strSubject)
    {
        PostCommand(32798);
        HWND hEvent = WaitForBox(L"Appointment and Event Details");
        EXPECT_TRUE(hEvent) << ListBoxes();
        if (!hEvent)
            return false;
        SetItemText(hEvent, 100, strSubject);
        Answer(hEvent, IDOK);
        return WaitUntil([&] { return HasSubject(strSubject); });
    }

    // The lines the last query wrote to the dump.
    std::vector<std::wstring> DumpLines()
    {
        std::vector<std::wstring> lines;
        std::wstring strAll = FromUtf8(dm_test::ReadWholeFile(DumpPath()));
        size_t nStart = 0;
        for (size_t nEnd; (nEnd = strAll.find(L'\n', nStart)) != std::wstring::npos; nStart = nEnd + 1)
            lines.push_back(strAll.substr(nStart, nEnd - nStart));
        if (nStart < strAll.size())
            lines.push_back(strAll.substr(nStart));
        return lines;
    }

    // The tool bar's "Theme:" combo box: its items ("text|data") and its selection.
    std::vector<std::wstring> ThemeComboItems(int* pnSel = NULL)
    {
        LRESULT nSel = Query(qThemeCombo);
        if (pnSel)
            *pnSel = (int)nSel;
        std::vector<std::wstring> lines = DumpLines();
        if (nSel < -1 || lines.empty())
            return {};
        lines.erase(lines.begin());
        return lines;
    }
    // Chooses a theme as a user would: a click on the combo opens its list, the item is hovered and the
    // button released over it. The choice counts once the frame took the item's theme: a release the
    // list closed on without taking the item, even with the item shown selected (seen under load), is
    // met as a user would meet it, by choosing again, up to three times.
    bool ChooseTheme(int nIndex)
    {
        std::vector<std::wstring> items = ThemeComboItems();
        if (nIndex < 0 || nIndex >= (int)items.size())
            return false;
        const size_t nBar = items[nIndex].rfind(L'|');
        const int nData = nBar == std::wstring::npos ? -1 : _wtoi(items[nIndex].c_str() + nBar + 1);
        for (int nTry = 0; nTry < 3; nTry++)
            if (PickThemeItem(nIndex) &&
                WaitUntil([&] { return Query(qThemeCombo) == nIndex && Query(qThemeData) == nData; }, 5000))
                return true;
        return false;
    }
    // One pick in the theme combo's list: true when the list opened and closed again.
    bool PickThemeItem(int nIndex)
    {
        if (Query(qThemeCombo) < -1)
            return false;
        std::vector<std::wstring> lines = DumpLines();
        unsigned long long hBar = 0, hList = 0;
        int l = 0, t = 0, r = 0, b = 0;
        if (lines.empty() || swscanf(lines[0].c_str(), L"%llu|%d|%d|%d|%d|%llu", &hBar, &l, &t, &r, &b, &hList) != 6)
            return false;
        LPARAM ptCombo = MAKELPARAM(r - 8, (t + b) / 2);
        HWND hListWnd = (HWND)(UINT_PTR)hList;
        // A click posted while the real pointer rests elsewhere has once left the list shut (the cause
        // was not found; 36 runs after did not show it again): a user would click again, and so does
        // this, up to three times.
        bool bShown = false;
        for (int nTry = 0; nTry < 3 && !bShown; nTry++)
        {
            PostMessageW((HWND)(UINT_PTR)hBar, WM_MOUSEMOVE, 0, ptCombo);
            PostMessageW((HWND)(UINT_PTR)hBar, WM_LBUTTONDOWN, MK_LBUTTON, ptCombo);
            PostMessageW((HWND)(UINT_PTR)hBar, WM_LBUTTONUP, 0, ptCombo);
            bShown = WaitUntil([&] { return IsWindowVisible(hListWnd) != FALSE; }, 3000);
        }
        if (!bShown)
            return false;
        DWORD_PTR dwHeight = 0;
        SendMessageTimeoutW(hListWnd, LB_GETITEMHEIGHT, 0, 0, SMTO_NORMAL, 5000, &dwHeight);
        LPARAM ptItem = MAKELPARAM(5, (int)dwHeight * nIndex + (int)dwHeight / 2);
        SendMessageTimeoutW(hListWnd, WM_MOUSEMOVE, 0, ptItem, SMTO_NORMAL, 5000, NULL);
        SendMessageTimeoutW(hListWnd, WM_LBUTTONUP, 0, ptItem, SMTO_NORMAL, 5000, NULL);
        return WaitUntil([&] { return !IsWindowVisible(hListWnd); }, 5000);
    }

    // A click on a part of the caption bar above the calendar, by its id (1 Day, 2 Week, 4 Month, 16 Work week,
    // 32 Full week, 64 Timeline, 128 Multi-column); false when the part is not shown.
    bool ClickCaptionPart(int nPartID)
    {
        const LRESULT lPoint = Query(qCaptionPart, nPartID);
        const std::vector<std::wstring> lines = DumpLines();
        unsigned long long hBar = 0;
        int nVisible = 0;
        if (lPoint == -1 || lines.empty() || swscanf(lines[0].c_str(), L"%llu|%d", &hBar, &nVisible) != 2 || !nVisible)
            return false;
        for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
            SendMessageTimeoutW((HWND)(UINT_PTR)hBar, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                                (LPARAM)lPoint, SMTO_NORMAL, 5000, NULL);
        return true;
    }

    // The frame as the program drew it: its top-down 32-bit pixels.
    bool Capture(std::vector<DWORD>& pixels, int& cx, int& cy)
    {
        if (Query(qCapture) < 0)
            return false;
        std::string strData = dm_test::ReadWholeFile(DumpPath());
        if (strData.size() < 8)
            return false;
        INT32 size[2];
        memcpy(size, strData.data(), sizeof(size));
        cx = size[0];
        cy = size[1];
        if (cx <= 0 || cy <= 0 || strData.size() != 8 + (size_t)cx * cy * 4)
            return false;
        pixels.resize((size_t)cx * cy);
        memcpy(pixels.data(), strData.data() + 8, pixels.size() * 4);
        return true;
    }

    // The text of a pane of the status bar.
    std::wstring StatusPaneText(int nIndex)
    {
        if (Query(qStatusPaneText, nIndex) < 0)
            return L"<none>";
        return FromUtf8(dm_test::ReadWholeFile(DumpPath()));
    }

    // Asks the frame to close and waits for the process to end; changes of a calendar kept only in memory
    // are left unsaved. False, as for WaitForExit, when it did not end cleanly.
    bool Close(int nMilliseconds = 15000)
    {
        if (!m_hProcess)
            return true;
        PostMessageW(m_hFrame, WM_CLOSE, 0, 0);
        HWND hAsk = NULL;
        WaitUntil([&] { return !IsRunning() || (hAsk = FindBox(kSaveChangesQuestion)) != NULL; }, nMilliseconds);
        if (hAsk)
            Answer(hAsk, IDNO);
        return WaitForExit(nMilliseconds);
    }
    // Waits for the process to end; true when it ended with exit code 0. Any other code (a crash at exit
    // ends it with the exception's code) also fails the test, so that a check for "still running" cannot
    // take a crash for it.
    bool WaitForExit(int nMilliseconds = 15000)
    {
        if (!m_hProcess)
            return true;
        if (WaitForSingleObject(m_hProcess, nMilliseconds) != WAIT_OBJECT_0)
            return false;
        DWORD dwExitCode = 0;
        GetExitCodeProcess(m_hProcess, &dwExitCode);
        CloseHandle(m_hProcess);
        m_hProcess = NULL;
        if (dwExitCode != 0)
            ADD_FAILURE() << "the program ended with exit code 0x" << std::hex << dwExitCode;
        return dwExitCode == 0;
    }
    bool IsRunning() const { return m_hProcess && WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT; }
    void Kill()
    {
        if (!m_hProcess)
            return;
        TerminateProcess(m_hProcess, 1);
        WaitForSingleObject(m_hProcess, 5000);
        CloseHandle(m_hProcess);
        m_hProcess = NULL;
    }

private:
    // What an earlier run left (files and folders) goes, read-only or not.
    static void EmptyFolder(const std::wstring& strDir)
    {
        WIN32_FIND_DATAW fd;
        HANDLE hFind = FindFirstFileW((strDir + L"*").c_str(), &fd);
        if (hFind == INVALID_HANDLE_VALUE)
            return;
        do
        {
            std::wstring strName = fd.cFileName;
            if (strName == L"." || strName == L"..")
                continue;
            std::wstring strPath = strDir + strName;
            SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                EmptyFolder(strPath + L"\\");
                RemoveDirectoryW(strPath.c_str());
            }
            else
                DeleteFileW(strPath.c_str());
        } while (FindNextFileW(hFind, &fd));
        FindClose(hFind);
    }

    static std::wstring WidenPath(const char* psz)
    {
        std::string s(psz);
        std::wstring w(s.begin(), s.end());
        for (auto& ch : w)
            if (ch == L'/')
                ch = L'\\';
        return w;
    }
    HWND FindOwnWindow(const wchar_t* lpszClass, const wchar_t* lpszTitle) const
    {
        HWND hWnd = NULL;
        while ((hWnd = FindWindowExW(NULL, hWnd, lpszClass, lpszTitle)) != NULL)
        {
            DWORD dwPid = 0;
            GetWindowThreadProcessId(hWnd, &dwPid);
            if (dwPid == m_dwProcessId)
                return hWnd;
        }
        return NULL;
    }

    std::wstring m_strDir;
    HANDLE m_hProcess;
    DWORD m_dwProcessId;
    HWND m_hFrame;
    UINT m_uQuery = 0;
};

// A point of the control on a day but on no event, searched upwards from its bottom-right corner.
inline bool FindFreePoint(AppRun& app, POINT* pFound)
{
    RECT rc;
    GetClientRect((HWND)app.Query(qCalendarWindow), &rc);
    for (int y = rc.bottom - 6; y > rc.top; y -= 5)
        for (int x : {(int)rc.right - 40, (int)rc.right / 2})
            if (app.Query(qHitTest, MAKELPARAM(x, y)) == 1)
            {
                *pFound = {x, y};
                return true;
            }
    return false;
}

inline void PostToControl(AppRun& app, UINT message, WPARAM wParam, POINT pt)
{
    PostMessageW((HWND)app.Query(qCalendarWindow), message, wParam, MAKELPARAM(pt.x, pt.y));
}

// A click at the point, then the character typed there: the subject editor of a new event opens with it.
// The editor's window, or NULL when none showed.
inline HWND StartTypingAt(AppRun& app, POINT pt, wchar_t ch)
{
    HWND hControl = (HWND)app.Query(qCalendarWindow);
    PostToControl(app, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    PostToControl(app, WM_LBUTTONUP, 0, pt);
    PostMessageW(hControl, WM_CHAR, ch, 0);
    HWND hEditor = NULL;
    WaitUntil([&] {
        hEditor = FindWindowExW(hControl, NULL, NULL, NULL);
        return hEditor && IsWindowVisible(hEditor);
    });
    return hEditor && IsWindowVisible(hEditor) ? hEditor : NULL;
}
}   // namespace dm_app
