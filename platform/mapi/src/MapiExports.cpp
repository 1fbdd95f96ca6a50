// The functions the library exports (mapi32.def gives each its plain name and, where 32-bit programs
// look it up so, its decorated one).
#include "MapiStore.h"

#include <cstring>

using namespace dmapi;

namespace
{
HINSTANCE s_hInstance = nullptr;
LONG s_nInitialized = 0;

// SQLite's memory comes from a heap of the library's own. A calendar of many events leaves the heaps
// it shares with the program full of small free blocks, and Wine's heap then searches long for each
// block of a few hundred bytes or more, which SQLite asks for all the time.
HANDLE s_hSqliteHeap = nullptr;

void* SqliteMalloc(int n)
{
    return HeapAlloc(s_hSqliteHeap, 0, (SIZE_T)n);
}
void SqliteFree(void* p)
{
    HeapFree(s_hSqliteHeap, 0, p);
}
void* SqliteRealloc(void* p, int n)
{
    return HeapReAlloc(s_hSqliteHeap, 0, p, (SIZE_T)n);
}
int SqliteSize(void* p)
{
    return (int)HeapSize(s_hSqliteHeap, 0, p);
}
int SqliteRoundup(int n)
{
    return (n + 15) & ~15;
}
int SqliteInit(void*)
{
    return SQLITE_OK;
}
void SqliteShutdown(void*)
{
}

void UseOwnHeapForSqlite()
{
    s_hSqliteHeap = HeapCreate(0, 0, 0);
    if (!s_hSqliteHeap)
        return;
    static const sqlite3_mem_methods methods = {SqliteMalloc, SqliteFree,    SqliteRealloc,  SqliteSize,
                                                SqliteRoundup, SqliteInit, SqliteShutdown, nullptr};
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
    // Counting every block costs a lock and a size query per allocation, for figures nobody reads.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}
} // namespace

HINSTANCE dmapi::GetModuleInstance()
{
    return s_hInstance;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        s_hInstance = hInstance;
        DisableThreadLibraryCalls(hInstance);
        // Once loaded, the library stays until the process ends. Its runtime and SQLite keep what each
        // load made (some 400 KB each time, and more that Wine never gives back): a program that loads and
        // frees the library for each session, as the calendar's provider does, ended after some 800.
        HMODULE hSelf = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(&DllMain), &hSelf);
        UseOwnHeapForSqlite();
    }
    return TRUE;
}

extern "C" HRESULT WINAPI MAPIInitialize(LPVOID)
{
    InterlockedIncrement(&s_nInitialized);
    return S_OK;
}

extern "C" void WINAPI MAPIUninitialize()
{
    if (InterlockedDecrement(&s_nInitialized) < 0)
        InterlockedExchange(&s_nInitialized, 0);
}

extern "C" HRESULT WINAPI MAPILogonEx(ULONG_PTR, LPTSTR lpszProfileName, LPTSTR, ULONG ulFlags, LPMAPISESSION* lppSession)
{
    DMAPI_TRY
    if (!lppSession)
        return MAPI_E_INVALID_PARAMETER;
    *lppSession = nullptr;
    if (s_nInitialized <= 0)
        return MAPI_E_NOT_INITIALIZED;
    // Texts are 8-bit unless the caller says otherwise; no profile is ever asked for in a dialog.
    std::wstring strProfile;
    if (lpszProfileName)
        strProfile = (ulFlags & MAPI_UNICODE) ? std::wstring(reinterpret_cast<LPCWSTR>(lpszProfileName))
                                              : WideFromAnsi(reinterpret_cast<LPCSTR>(lpszProfileName));
    std::vector<CProfileStore> stores;
    HRESULT hr = LogonProfile(strProfile, stores);
    if (FAILED(hr))
        return hr;
    *lppSession = new CSession(stores);
    return S_OK;
    DMAPI_CATCH
}

extern "C" SCODE WINAPI MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer)
{
    return AllocateBuffer(cbSize, lppBuffer);
}

extern "C" ULONG WINAPI MAPIFreeBuffer(LPVOID lpBuffer)
{
    return FreeBuffer(lpBuffer);
}

STDAPI_(ULONG) UlRelease(LPVOID lpunk)
{
    return lpunk ? static_cast<IUnknown*>(lpunk)->Release() : 0;
}

STDAPI_(void) FreeProws(LPSRowSet lpRows)
{
    if (!lpRows)
        return;
    for (ULONG i = 0; i < lpRows->cRows; i++)
        FreeBuffer(lpRows->aRow[i].lpProps);
    FreeBuffer(lpRows);
}

STDAPI HrQueryAllRows(LPMAPITABLE lpTable, LPSPropTagArray lpPropTags, LPSRestriction lpRestriction,
                      LPSSortOrderSet lpSortOrderSet, LONG crowsMax, LPSRowSet* lppRows)
{
    DMAPI_TRY
    if (!lpTable || !lppRows || crowsMax < 0)
        return MAPI_E_INVALID_PARAMETER;
    *lppRows = nullptr;
    HRESULT hr;
    if (lpPropTags && FAILED(hr = lpTable->SetColumns(lpPropTags, TBL_BATCH)))
        return hr;
    if (lpRestriction && FAILED(hr = lpTable->Restrict(lpRestriction, TBL_BATCH)))
        return hr;
    if (lpSortOrderSet && FAILED(hr = lpTable->SortTable(lpSortOrderSet, TBL_BATCH)))
        return hr;
    if (FAILED(hr = lpTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr)))
        return hr;
    ULONG ulCount = 0;
    if (FAILED(hr = lpTable->GetRowCount(0, &ulCount)))
        return hr;
    if (crowsMax && ulCount > (ULONG)crowsMax)
        return MAPI_E_TABLE_TOO_BIG;
    return lpTable->QueryRows((LONG)ulCount, 0, lppRows);
    DMAPI_CATCH
}

STDAPI HrGetOneProp(LPMAPIPROP lpMapiProp, ULONG ulPropTag, LPSPropValue* lppProp)
{
    DMAPI_TRY
    if (!lpMapiProp || !lppProp)
        return MAPI_E_INVALID_PARAMETER;
    *lppProp = nullptr;
    SizedSPropTagArray(1, tags) = {1, {ulPropTag}};
    ULONG cValues = 0;
    LPSPropValue pValues = nullptr;
    HRESULT hr = lpMapiProp->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), 0, &cValues, &pValues);
    if (FAILED(hr))
        return hr;
    if (!pValues || cValues != 1)
    {
        FreeBuffer(pValues);
        return MAPI_E_NOT_FOUND;
    }
    if (PROP_TYPE(pValues->ulPropTag) == PT_ERROR)
    {
        hr = pValues->Value.err;
        FreeBuffer(pValues);
        return hr;
    }
    *lppProp = pValues;
    return S_OK;
    DMAPI_CATCH
}

STDAPI HrSetOneProp(LPMAPIPROP lpMapiProp, LPSPropValue lpProp)
{
    DMAPI_TRY
    if (!lpMapiProp || !lpProp)
        return MAPI_E_INVALID_PARAMETER;
    LPSPropProblemArray pProblems = nullptr;
    HRESULT hr = lpMapiProp->SetProps(1, lpProp, &pProblems);
    if (SUCCEEDED(hr) && pProblems && pProblems->cProblem)
        hr = pProblems->aProblem[0].scode;
    FreeBuffer(pProblems);
    return hr;
    DMAPI_CATCH
}
