// Notifications: the change log of a store read by a thread per advised store object, handed to the
// registered sinks; sinks made around a callback, and sinks that deliver on the thread that made them
// through a hidden window.
#include "MapiStore.h"

#include <cstdio>
#include <cstring>

namespace dmapi
{
namespace
{
const UINT WM_DMAPI_NOTIFY = WM_APP + 0x4D41;
const UINT WM_DMAPI_RELEASE = WM_APP + 0x4D42;
const wchar_t kNotifyWindowClass[] = L"DunmarrowMAPINotify";

bool Matches(const CStoreDb::CChange& change, const std::string& entryID)
{
    return entryID.empty() || change.entryID == entryID || change.parentID == entryID || change.oldParentID == entryID;
}

SCODE CopyEntryID(ULONG cb, const void* pv, void* pvParent, ULONG& rcb, LPENTRYID& rp)
{
    rcb = 0;
    rp = nullptr;
    if (!cb || !pv)
        return S_OK;
    void* pvCopy = nullptr;
    SCODE sc = AllocateMore(cb, pvParent, &pvCopy);
    if (FAILED(sc))
        return sc;
    memcpy(pvCopy, pv, cb);
    rcb = cb;
    rp = static_cast<LPENTRYID>(pvCopy);
    return S_OK;
}

SCODE SetEntryID(const std::string& bytes, void* pvParent, ULONG& rcb, LPENTRYID& rp)
{
    return CopyEntryID((ULONG)bytes.size(), bytes.data(), pvParent, rcb, rp);
}

bool IsObjectEvent(ULONG ulEventType)
{
    return (ulEventType & (fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved |
                           fnevObjectCopied | fnevSearchComplete)) != 0;
}
} // namespace

SCODE CopyNotifications(ULONG cNotif, const NOTIFICATION* pNotifs, NOTIFICATION** ppCopy)
{
    void* pv = nullptr;
    SCODE sc = AllocateBuffer((ULONG)(sizeof(NOTIFICATION) * (cNotif ? cNotif : 1)), &pv);
    if (FAILED(sc))
        return sc;
    NOTIFICATION* pCopy = static_cast<NOTIFICATION*>(pv);
    for (ULONG i = 0; i < cNotif; i++)
    {
        memset(&pCopy[i], 0, sizeof(NOTIFICATION));
        pCopy[i].ulEventType = pNotifs[i].ulEventType;
        // Only object notifications are ever made here; others travel with their type alone.
        if (!IsObjectEvent(pNotifs[i].ulEventType))
            continue;
        const OBJECT_NOTIFICATION& from = pNotifs[i].info.obj;
        OBJECT_NOTIFICATION& to = pCopy[i].info.obj;
        to.ulObjType = from.ulObjType;
        if (FAILED(sc = CopyEntryID(from.cbEntryID, from.lpEntryID, pCopy, to.cbEntryID, to.lpEntryID)) ||
            FAILED(sc = CopyEntryID(from.cbParentID, from.lpParentID, pCopy, to.cbParentID, to.lpParentID)) ||
            FAILED(sc = CopyEntryID(from.cbOldID, from.lpOldID, pCopy, to.cbOldID, to.lpOldID)) ||
            FAILED(sc = CopyEntryID(from.cbOldParentID, from.lpOldParentID, pCopy, to.cbOldParentID, to.lpOldParentID)))
        {
            FreeBuffer(pCopy);
            return sc;
        }
    }
    *ppCopy = pCopy;
    return S_OK;
}

// ------------------------------------------------------------------------------------------------
// The watcher of a store object

namespace
{
LONG s_nWatchers = 0;
}

CStoreWatcher::CStoreWatcher(std::shared_ptr<CStoreDb> db) : m_db(std::move(db))
{
    InitializeCriticalSection(&m_cs);
    m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CStoreWatcher::~CStoreWatcher()
{
    Stop();
    if (m_hWake)
        CloseHandle(m_hWake);
    if (m_hStop)
        CloseHandle(m_hStop);
    DeleteCriticalSection(&m_cs);
}

HRESULT CStoreWatcher::Start()
{
    const GUID& uid = m_db->GetUid();
    wchar_t szName[96];
    // The name is written into the store while the watcher listens: of one length always, so that the
    // store's pages come out the same whichever watcher of the process it was.
    swprintf(szName, 96, L"DunmarrowMAPI-%08lX%04X%04X-%08lX-%08lX", uid.Data1, uid.Data2, uid.Data3, GetCurrentProcessId(),
             (unsigned long)InterlockedIncrement(&s_nWatchers));
    m_strWakeName = szName;
    m_hWake = CreateEventW(nullptr, FALSE, FALSE, szName);
    if (!m_hWake)
        return MAPI_E_CALL_FAILED;
    // Read before the listener is written, so that a change log that cannot be read leaves the file as
    // it was; a change made in between is still read, by the thread within a second.
    m_lastSeq = m_db->GetLastChange();
    m_db->AddListener(m_strWakeName);
    // The thread keeps the watcher alive until it has ended.
    std::shared_ptr<CStoreWatcher>* pSelf = new std::shared_ptr<CStoreWatcher>(shared_from_this());
    m_hThread = CreateThread(nullptr, 0, ThreadProc, pSelf, 0, &m_dwThreadId);
    if (!m_hThread)
    {
        delete pSelf;
        m_db->RemoveListener(m_strWakeName);
        return MAPI_E_CALL_FAILED;
    }
    return S_OK;
}

DWORD WINAPI CStoreWatcher::ThreadProc(LPVOID pv)
{
    std::shared_ptr<CStoreWatcher>* pSelf = static_cast<std::shared_ptr<CStoreWatcher>*>(pv);
    try
    {
        (*pSelf)->Run();
    }
    catch (...)
    {
    }
    delete pSelf;
    return 0;
}

void CStoreWatcher::Run()
{
    sqlite3* pConn = CStoreDb::OpenConnection(m_db->GetPath());
    if (!pConn)
        return;
    HANDLE handles[2] = {m_hStop, m_hWake};
    for (;;)
    {
        // A wake-up missed between reading and waiting costs at most this long.
        DWORD dwWait = WaitForMultipleObjects(2, handles, FALSE, 1000);
        if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_FAILED)
            break;
        if (dwWait == WAIT_TIMEOUT)
            m_db->EndOldRead();
        std::vector<CStoreDb::CChange> changes;
        CStoreDb::ReadChanges(pConn, m_lastSeq, changes);
        if (changes.empty())
            continue;
        m_lastSeq = changes.back().seq;
        // Whoever hears of the changes reads them, not an older snapshot.
        m_db->MarkChanged();
        Dispatch(changes);
    }
    sqlite3_close(pConn);
}

// Hands new store changes to the advise sinks: each gets, in one call, the changes that came after it
// registered, of the kinds it asked for and on the object it watches. The list is copied (sinks held)
// first, so that a sink may advise or unadvise from its callback without deadlock.
void CStoreWatcher::Dispatch(const std::vector<CStoreDb::CChange>& changes)
{
    std::vector<CRegistration> registrations;
    EnterCriticalSection(&m_cs);
    registrations = m_registrations;
    for (CRegistration& reg : registrations)
        reg.pSink->AddRef();
    LeaveCriticalSection(&m_cs);

    for (CRegistration& reg : registrations)
    {
        std::vector<const CStoreDb::CChange*> batch;
        for (const CStoreDb::CChange& change : changes)
            if (change.seq > reg.afterSeq && (change.ulEvent & reg.ulMask) && Matches(change, reg.entryID))
                batch.push_back(&change);
        void* pv = nullptr;
        if (!batch.empty() && SUCCEEDED(AllocateBuffer((ULONG)(sizeof(NOTIFICATION) * batch.size()), &pv)))
        {
            NOTIFICATION* pNotifs = static_cast<NOTIFICATION*>(pv);
            bool bMade = true;
            for (size_t i = 0; i < batch.size() && bMade; i++)
            {
                const CStoreDb::CChange& change = *batch[i];
                memset(&pNotifs[i], 0, sizeof(NOTIFICATION));
                pNotifs[i].ulEventType = change.ulEvent;
                OBJECT_NOTIFICATION& obj = pNotifs[i].info.obj;
                obj.ulObjType = change.ulObjType;
                bMade = SUCCEEDED(SetEntryID(change.entryID, pNotifs, obj.cbEntryID, obj.lpEntryID)) &&
                        SUCCEEDED(SetEntryID(change.parentID, pNotifs, obj.cbParentID, obj.lpParentID)) &&
                        SUCCEEDED(SetEntryID(change.oldID, pNotifs, obj.cbOldID, obj.lpOldID)) &&
                        SUCCEEDED(SetEntryID(change.oldParentID, pNotifs, obj.cbOldParentID, obj.lpOldParentID));
            }
            if (bMade)
                reg.pSink->OnNotify((ULONG)batch.size(), pNotifs);
            FreeBuffer(pNotifs);
        }
        reg.pSink->Release();
    }
}

HRESULT CStoreWatcher::Advise(const std::string& entryID, ULONG ulMask, LPMAPIADVISESINK pSink, ULONG* pulConnection)
{
    // The store file may fail to be read: the lock is let go however this ends.
    struct CLeave
    {
        CRITICAL_SECTION* pcs;
        ~CLeave() { LeaveCriticalSection(pcs); }
    };
    EnterCriticalSection(&m_cs);
    CLeave leave = {&m_cs};
    HRESULT hr = m_hThread ? S_OK : Start();
    if (SUCCEEDED(hr))
    {
        CRegistration reg;
        reg.ulConnection = m_ulNextConnection++;
        reg.entryID = entryID;
        reg.ulMask = ulMask;
        reg.pSink = pSink;
        reg.afterSeq = m_db->GetLastChange();
        m_registrations.push_back(reg);
        pSink->AddRef();
        *pulConnection = reg.ulConnection;
    }
    return hr;
}

HRESULT CStoreWatcher::Unadvise(ULONG ulConnection)
{
    LPMAPIADVISESINK pSink = nullptr;
    EnterCriticalSection(&m_cs);
    for (size_t i = 0; i < m_registrations.size(); i++)
    {
        if (m_registrations[i].ulConnection == ulConnection)
        {
            pSink = m_registrations[i].pSink;
            m_registrations.erase(m_registrations.begin() + (ptrdiff_t)i);
            break;
        }
    }
    LeaveCriticalSection(&m_cs);
    if (!pSink)
        return MAPI_E_NOT_FOUND;
    pSink->Release();
    return S_OK;
}

void CStoreWatcher::Stop()
{
    EnterCriticalSection(&m_cs);
    HANDLE hThread = m_hThread;
    m_hThread = nullptr;
    std::vector<CRegistration> registrations;
    registrations.swap(m_registrations);
    LeaveCriticalSection(&m_cs);

    if (hThread)
    {
        SetEvent(m_hStop);
        if (GetCurrentThreadId() != m_dwThreadId)
            WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
        try
        {
            m_db->RemoveListener(m_strWakeName);
        }
        catch (...)
        {
        }
    }
    for (CRegistration& reg : registrations)
        reg.pSink->Release();
}

// ------------------------------------------------------------------------------------------------
// Sinks

namespace
{
class CCallbackSink : public IMAPIAdviseSink
{
public:
    CCallbackSink(LPNOTIFCALLBACK pfnCallback, LPVOID pvContext) : m_pfnCallback(pfnCallback), m_pvContext(pvContext) {}
    virtual ~CCallbackSink() {}

    STDMETHOD(QueryInterface)(REFIID riid, LPVOID* ppvObj) override
    {
        return QueryOneInterface(this, IID_IMAPIAdviseSink, riid, ppvObj);
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_cRef); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG c = InterlockedDecrement(&m_cRef);
        if (c == 0)
            delete this;
        return (ULONG)c;
    }
    STDMETHOD_(ULONG, OnNotify)(ULONG cNotif, LPNOTIFICATION lpNotifications) override
    {
        return (ULONG)m_pfnCallback(m_pvContext, cNotif, lpNotifications);
    }

private:
    LONG m_cRef = 1;
    LPNOTIFCALLBACK m_pfnCallback;
    LPVOID m_pvContext;
};

// Notifications copied for another thread, freed with this block.
struct CPosted
{
    ULONG cNotif;
    NOTIFICATION* pNotifs;
};

// Delivers on the thread that made it. Notifications wait in that thread's message queue; those still
// waiting when every holder has released the sink are dropped, for nobody listens any more (the
// callback's context may be gone).
class CThreadSink : public IMAPIAdviseSink
{
public:
    CThreadSink(LPMAPIADVISESINK pInner, HWND hWnd) : m_pInner(pInner), m_hWnd(hWnd), m_dwThreadId(GetCurrentThreadId())
    {
        m_pInner->AddRef();
    }

    STDMETHOD(QueryInterface)(REFIID riid, LPVOID* ppvObj) override
    {
        return QueryOneInterface(this, IID_IMAPIAdviseSink, riid, ppvObj);
    }
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_cRef); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG c = InterlockedDecrement(&m_cRef);
        if (c == 0)
        {
            // The window belongs to the sink's thread: only that thread may end it. Should the thread
            // have no queue any more, the sink is left rather than freed under a waiting message.
            if (GetCurrentThreadId() == m_dwThreadId)
                EndIfUnused();
            else
                PostMessageW(m_hWnd, WM_DMAPI_RELEASE, 0, (LPARAM)this);
        }
        return (ULONG)c;
    }
    STDMETHOD_(ULONG, OnNotify)(ULONG cNotif, LPNOTIFICATION lpNotifications) override
    {
        void* pv = nullptr;
        if (FAILED(AllocateBuffer(sizeof(CPosted), &pv)))
            return 0;
        CPosted* pPosted = static_cast<CPosted*>(pv);
        pPosted->cNotif = cNotif;
        NOTIFICATION* pCopy = nullptr;
        if (FAILED(CopyNotifications(cNotif, lpNotifications, &pCopy)))
        {
            FreeBuffer(pPosted);
            return 0;
        }
        pPosted->pNotifs = pCopy;
        InterlockedIncrement(&m_cPending);
        if (!PostMessageW(m_hWnd, WM_DMAPI_NOTIFY, (WPARAM)this, (LPARAM)pPosted))
        {
            InterlockedDecrement(&m_cPending);
            FreeBuffer(pCopy);
            FreeBuffer(pPosted);
        }
        return 0;
    }

    static LRESULT CALLBACK WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == WM_DMAPI_NOTIFY)
        {
            CThreadSink* pSink = reinterpret_cast<CThreadSink*>(wParam);
            CPosted* pPosted = reinterpret_cast<CPosted*>(lParam);
            if (pSink->m_cRef > 0)
            {
                try
                {
                    pSink->m_pInner->OnNotify(pPosted->cNotif, pPosted->pNotifs);
                }
                catch (...)
                {
                }
            }
            FreeBuffer(pPosted->pNotifs);
            FreeBuffer(pPosted);
            InterlockedDecrement(&pSink->m_cPending);
            pSink->EndIfUnused();
            return 0;
        }
        if (uMsg == WM_DMAPI_RELEASE)
        {
            reinterpret_cast<CThreadSink*>(lParam)->EndIfUnused();
            return 0;
        }
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

private:
    virtual ~CThreadSink() {}
    // On the sink's thread: once nobody holds it and nothing waits for it, the window and the sink go.
    void EndIfUnused()
    {
        if (m_cRef > 0 || m_cPending > 0 || m_bEnded)
            return;
        m_bEnded = true;
        DestroyWindow(m_hWnd);
        m_pInner->Release();
        delete this;
    }

    LONG m_cRef = 1;
    LONG m_cPending = 0;   // notifications posted and not yet delivered
    bool m_bEnded = false;
    LPMAPIADVISESINK m_pInner;
    HWND m_hWnd;
    DWORD m_dwThreadId;
};

bool RegisterNotifyClass()
{
    static LONG s_nRegistered = 0;
    if (InterlockedCompareExchange(&s_nRegistered, 1, 0) == 0)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = CThreadSink::WndProc;
        wc.hInstance = GetModuleInstance();
        wc.lpszClassName = kNotifyWindowClass;
        if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        {
            InterlockedExchange(&s_nRegistered, 0);
            return false;
        }
    }
    return true;
}
} // namespace
} // namespace dmapi

using namespace dmapi;

STDAPI HrAllocAdviseSink(LPNOTIFCALLBACK lpfnCallback, LPVOID lpvContext, LPMAPIADVISESINK* lppAdviseSink)
{
    DMAPI_TRY
    if (!lpfnCallback || !lppAdviseSink)
        return MAPI_E_INVALID_PARAMETER;
    *lppAdviseSink = new CCallbackSink(lpfnCallback, lpvContext);
    return S_OK;
    DMAPI_CATCH
}

STDAPI HrThisThreadAdviseSink(LPMAPIADVISESINK lpAdviseSink, LPMAPIADVISESINK* lppAdviseSink)
{
    DMAPI_TRY
    if (!lpAdviseSink || !lppAdviseSink)
        return MAPI_E_INVALID_PARAMETER;
    *lppAdviseSink = nullptr;
    if (!RegisterNotifyClass())
        return MAPI_E_CALL_FAILED;
    HWND hWnd = CreateWindowExW(0, kNotifyWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleInstance(), nullptr);
    if (!hWnd)
        return MAPI_E_CALL_FAILED;
    *lppAdviseSink = new CThreadSink(lpAdviseSink, hWnd);
    return S_OK;
    DMAPI_CATCH
}
