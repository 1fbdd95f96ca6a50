// Shared by the tests of our mapi32.dll and of the calendar's MAPI provider: a store folder of each
// test's own, the default store and its calendar folder, the writer program that changes a store from
// another process, and waiting for notifications (which arrive through the thread's messages).
#pragma once

#include <windows.h>
#include <mapix.h>
#include <mapiutil.h>

#include <mapi/LocalStore.h>

#include <string>
#include <vector>

#ifndef PR_IPM_APPOINTMENT_ENTRYID
#define PR_IPM_APPOINTMENT_ENTRYID PROP_TAG(PT_BINARY, 0x36D0)
#endif

namespace mapitest
{
inline std::string Bytes(const SBinary& bin)
{
    return std::string(reinterpret_cast<const char*>(bin.lpb), bin.cb);
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : bytes)
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

inline std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += (char)strtoul(hex.substr(i, 2).c_str(), nullptr, 16);
    return bytes;
}

// The store folder of one test: a fresh folder under the temporary folder, named in the environment
// (which the writer program inherits), emptied and removed afterwards.
class CTempStoreDir
{
public:
    CTempStoreDir()
    {
        wchar_t szTemp[MAX_PATH];
        GetTempPathW(MAX_PATH, szTemp);
        static LONG s_nCount = 0;
        wchar_t szName[64];
        swprintf(szName, 64, L"dm-mapi-%lu-%ld", GetCurrentProcessId(), InterlockedIncrement(&s_nCount));
        m_strDir = std::wstring(szTemp) + szName;
        // Wine gives out the same process ids again: a run that ended early may have left the folder.
        Empty();
        CreateDirectoryW(m_strDir.c_str(), nullptr);
        SetEnvironmentVariableW(DUNMARROW_MAPI_DIR_VARIABLE, m_strDir.c_str());
    }
    ~CTempStoreDir()
    {
        SetEnvironmentVariableW(DUNMARROW_MAPI_DIR_VARIABLE, nullptr);
        Empty();
    }
    const std::wstring& GetPath() const { return m_strDir; }

private:
    void Empty()
    {
        WIN32_FIND_DATAW fd;
        HANDLE hFind = FindFirstFileW((m_strDir + L"\\*").c_str(), &fd);
        if (hFind != INVALID_HANDLE_VALUE)
        {
            do
                DeleteFileW((m_strDir + L"\\" + fd.cFileName).c_str());
            while (FindNextFileW(hFind, &fd));
            FindClose(hFind);
        }
        RemoveDirectoryW(m_strDir.c_str());
    }

    std::wstring m_strDir;
};

// Runs the writer program beside this one with the given arguments and waits for its end, however long
// a loaded machine makes it take; what it prints on its standard output in rOutput (what it writes to
// its standard error goes to this program's, so that no message of its own can mix with an id).
inline bool RunWriter(const std::wstring& strArgs, std::string* pOutput = nullptr)
{
    wchar_t szExe[MAX_PATH];
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    std::wstring strExe(szExe);
    strExe = strExe.substr(0, strExe.find_last_of(L'\\') + 1) + L"mapi_writer.exe";
    std::wstring strCommand = L"\"" + strExe + L"\" " + strArgs;

    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!CreatePipe(&hRead, &hWrite, &sa, 0))
        return false;
    SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = hWrite;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> command(strCommand.begin(), strCommand.end());
    command.push_back(0);
    BOOL bStarted = CreateProcessW(strExe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &si, &pi);
    CloseHandle(hWrite);
    std::string output;
    if (bStarted)
    {
        char buf[256];
        DWORD n;
        while (ReadFile(hRead, buf, sizeof(buf), &n, nullptr) && n)
            output.append(buf, n);
        // The pipe ends with the writer's handles; the process itself may take a while longer to end.
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    CloseHandle(hRead);
    DWORD dwExit = 1;
    if (bStarted)
    {
        GetExitCodeProcess(pi.hProcess, &dwExit);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (pOutput)
        *pOutput = output;
    return bStarted && dwExit == 0;
}

// Dispatches this thread's messages until the condition holds or the time is up.
template <class TCondition>
bool PumpUntil(TCondition condition, DWORD dwMilliseconds = 10000)
{
    DWORD dwStart = GetTickCount();
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (condition())
            return true;
        if (GetTickCount() - dwStart > dwMilliseconds)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// The store file of the folder (every file there but the profiles).
inline std::wstring StoreFileIn(const std::wstring& strDir)
{
    WIN32_FIND_DATAW fd;
    std::wstring strFound;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*.db").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return strFound;
    do
        if (_wcsicmp(fd.cFileName, L"profiles.db") != 0)
            strFound = strDir + L"\\" + fd.cFileName;
    while (FindNextFileW(hFind, &fd));
    FindClose(hFind);
    return strFound;
}

// A logon to the default profile with its default store, Inbox and calendar folder, all writable.
class CDefaultStore
{
public:
    CDefaultStore()
    {
        if (FAILED(MAPIInitialize(nullptr)))
            return;
        m_bInitialized = true;
        if (FAILED(MAPILogonEx(0, nullptr, nullptr, 0, &m_pSession)))
            return;
        LPMAPITABLE pTable = nullptr;
        LPSRowSet pRows = nullptr;
        SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
        if (SUCCEEDED(m_pSession->GetMsgStoresTable(0, &pTable)) &&
            SUCCEEDED(HrQueryAllRows(pTable, (LPSPropTagArray)&columns, nullptr, nullptr, 0, &pRows)) && pRows->cRows)
        {
            const SBinary& eid = pRows->aRow[0].lpProps[0].Value.bin;
            m_hrStore = m_pSession->OpenMsgStore(0, eid.cb, (LPENTRYID)eid.lpb, nullptr, MAPI_BEST_ACCESS, &m_pStore);
        }
        FreeProws(pRows);
        if (pTable)
            pTable->Release();
        if (!m_pStore)
            return;
        ULONG cb = 0;
        LPENTRYID pEid = nullptr;
        ULONG ulType = 0;
        if (SUCCEEDED(m_pStore->GetReceiveFolder(nullptr, 0, &cb, &pEid, nullptr)))
            m_pStore->OpenEntry(cb, pEid, nullptr, MAPI_BEST_ACCESS, &ulType, (LPUNKNOWN*)&m_pInbox);
        MAPIFreeBuffer(pEid);
        LPSPropValue pValue = nullptr;
        if (m_pInbox && SUCCEEDED(HrGetOneProp(m_pInbox, PR_IPM_APPOINTMENT_ENTRYID, &pValue)))
        {
            m_calendarID = Bytes(pValue->Value.bin);
            m_pStore->OpenEntry(pValue->Value.bin.cb, (LPENTRYID)pValue->Value.bin.lpb, nullptr, MAPI_BEST_ACCESS, &ulType,
                                (LPUNKNOWN*)&m_pCalendar);
        }
        MAPIFreeBuffer(pValue);
    }
    ~CDefaultStore()
    {
        for (IUnknown* p : {(IUnknown*)m_pCalendar, (IUnknown*)m_pInbox, (IUnknown*)m_pStore})
            if (p)
                p->Release();
        if (m_pSession)
        {
            m_pSession->Logoff(0, 0, 0);
            m_pSession->Release();
        }
        if (m_bInitialized)
            MAPIUninitialize();
    }

    bool IsOpen() const { return m_pCalendar != nullptr; }
    // What opening the store answered (E_FAIL when the logon or the store table failed first).
    HRESULT StoreResult() const { return m_hrStore; }
    LPMAPISESSION Session() const { return m_pSession; }
    LPMDB Store() const { return m_pStore; }
    LPMAPIFOLDER Inbox() const { return m_pInbox; }
    LPMAPIFOLDER Calendar() const { return m_pCalendar; }
    const std::string& CalendarID() const { return m_calendarID; }

    // A message of the store by entry id, writable; null when there is none.
    LPMESSAGE Open(const std::string& entryID) const
    {
        ULONG ulType = 0;
        LPUNKNOWN pUnk = nullptr;
        if (FAILED(m_pStore->OpenEntry((ULONG)entryID.size(), (LPENTRYID)entryID.data(), nullptr, MAPI_BEST_ACCESS, &ulType,
                                       &pUnk)))
            return nullptr;
        return static_cast<LPMESSAGE>(pUnk);
    }

    // The bytes of a binary property of an object; empty when it has none.
    static std::string GetBinary(LPMAPIPROP pObject, ULONG ulTag)
    {
        LPSPropValue pValue = nullptr;
        std::string bytes;
        if (SUCCEEDED(HrGetOneProp(pObject, ulTag, &pValue)))
            bytes = Bytes(pValue->Value.bin);
        MAPIFreeBuffer(pValue);
        return bytes;
    }

    // The entry ids of a folder's messages.
    static std::vector<std::string> EntryIDs(LPMAPIFOLDER pFolder)
    {
        std::vector<std::string> ids;
        LPMAPITABLE pTable = nullptr;
        LPSRowSet pRows = nullptr;
        SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
        if (SUCCEEDED(pFolder->GetContentsTable(0, &pTable)) &&
            SUCCEEDED(HrQueryAllRows(pTable, (LPSPropTagArray)&columns, nullptr, nullptr, 0, &pRows)))
        {
            for (ULONG i = 0; i < pRows->cRows; i++)
                ids.push_back(Bytes(pRows->aRow[i].lpProps[0].Value.bin));
        }
        FreeProws(pRows);
        if (pTable)
            pTable->Release();
        return ids;
    }

private:
    bool m_bInitialized = false;
    LPMAPISESSION m_pSession = nullptr;
    LPMDB m_pStore = nullptr;
    HRESULT m_hrStore = E_FAIL;
    LPMAPIFOLDER m_pInbox = nullptr;
    LPMAPIFOLDER m_pCalendar = nullptr;
    std::string m_calendarID;
};
} // namespace mapitest
