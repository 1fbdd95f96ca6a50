#include "common/QKVNotifyConnection.h"

#include <unordered_set>

namespace
{
// Subscription ids: a counter that skips 0 and every id still in use, so that an id stays unique among
// the live subscriptions of all connections even after the counter wraps. Never destroyed, so that
// connections that outlive static destruction can still give their ids back.
struct ConnectionIds
{
    CRITICAL_SECTION lock;
    std::unordered_set<DWORD> live;
    DWORD last = 0;

    ConnectionIds() { InitializeCriticalSection(&lock); }

    DWORD Allocate()
    {
        EnterCriticalSection(&lock);
        do
        {
            ++last;
        } while (last == 0 || live.count(last) != 0);
        live.insert(last);
        DWORD id = last;
        LeaveCriticalSection(&lock);
        return id;
    }

    void Free(DWORD id)
    {
        EnterCriticalSection(&lock);
        live.erase(id);
        LeaveCriticalSection(&lock);
    }
};

ConnectionIds& Ids()
{
    static ConnectionIds* s_pIds = new ConnectionIds;
    return *s_pIds;
}

// Holds the data lock for a scope (the lock may be a real one).
class CDataLockScope
{
public:
    explicit CDataLockScope(CSyncObject* pLock) : m_pLock(pLock), m_bLocked(FALSE)
    {
        Lock();
    }
    ~CDataLockScope() { Unlock(); }
    void Lock()
    {
        if (m_pLock && !m_bLocked)
            m_bLocked = m_pLock->Lock(INFINITE);
    }
    void Unlock()
    {
        if (m_pLock && m_bLocked)
        {
            m_pLock->Unlock();
            m_bLocked = FALSE;
        }
    }

private:
    CSyncObject* m_pLock;
    BOOL m_bLocked;
};
}  // namespace

// For tests: the next id handed out will be dwLast + 1 (skipping 0 and live ids).
void QKVNotifySetLastConnectionID(DWORD dwLast)
{
    ConnectionIds& ids = Ids();
    EnterCriticalSection(&ids.lock);
    ids.last = dwLast;
    LeaveCriticalSection(&ids.lock);
}

//////////////////////////////////////////////////////////////////////////
// CQKVNotifyConnection::CEmptySyncObject

CQKVNotifyConnection::CEmptySyncObject::CEmptySyncObject() : CSyncObject(_T("QKVEmptySyncObject"))
{
}

BOOL CQKVNotifyConnection::CEmptySyncObject::Lock(DWORD /*dwTimeout*/)
{
    return TRUE;
}

BOOL CQKVNotifyConnection::CEmptySyncObject::Unlock()
{
    return TRUE;
}

BOOL CQKVNotifyConnection::CEmptySyncObject::Unlock(LONG /*lCount*/, LPLONG /*lpPrevCount*/)
{
    return TRUE;
}

//////////////////////////////////////////////////////////////////////////
// CQKVNotifyConnection

CQKVNotifyConnection::CQKVNotifyConnection() : m_nSendQueueCacheSize(0)
{
}

CQKVNotifyConnection::~CQKVNotifyConnection()
{
    RemoveAll();
}

CSyncObject* CQKVNotifyConnection::GetDataLock()
{
    return &m_internalDataLock;
}

DWORD CQKVNotifyConnection::Advise(QKV_NOTIFY_CODE dwNotifyCode, CQKVNotifySink* pSink)
{
    CDataLockScope lock(GetDataLock());

    CONNECTION_DESCRIPTOR* pDescriptor = new (std::nothrow) CONNECTION_DESCRIPTOR;
    if (!pDescriptor)
        return 0;
    pDescriptor->dwNotifyCode = dwNotifyCode;
    pDescriptor->pSink = pSink;
    pDescriptor->dwConnectionID = Ids().Allocate();
    try
    {
        m_arrConnections.Add(pDescriptor);
    }
    catch (CException* e)
    {
        e->Delete();
        Ids().Free(pDescriptor->dwConnectionID);
        delete pDescriptor;
        return 0;
    }
    return pDescriptor->dwConnectionID;
}

void CQKVNotifyConnection::Unadvise(DWORD dwConnectionID)
{
    try
    {
        CDataLockScope lock(GetDataLock());
        int nIndex = FindConnection(dwConnectionID);
        if (nIndex < 0)
            return;
        CONNECTION_DESCRIPTOR* pDescriptor = m_arrConnections[nIndex];
        m_arrConnections.RemoveAt(nIndex);
        Ids().Free(pDescriptor->dwConnectionID);
        delete pDescriptor;
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
}

int CQKVNotifyConnection::FindConnection(DWORD dwConnectionID)
{
    CDataLockScope lock(GetDataLock());
    const INT_PTR nCount = m_arrConnections.GetSize();
    for (INT_PTR i = 0; i < nCount; ++i)
    {
        if (m_arrConnections[i]->dwConnectionID == dwConnectionID)
            return (int)i;
    }
    return -1;
}

BOOL CQKVNotifyConnection::HasSubscription(QKV_NOTIFY_CODE dwNotifyCode)
{
    CDataLockScope lock(GetDataLock());
    for (INT_PTR i = 0; i < m_arrConnections.GetSize(); ++i)
    {
        if (m_arrConnections[i]->dwNotifyCode == dwNotifyCode)
            return TRUE;
    }
    return FALSE;
}

void CQKVNotifyConnection::RemoveAll()
{
    CDataLockScope lock(GetDataLock());
    for (INT_PTR i = 0; i < m_arrConnections.GetSize(); ++i)
    {
        Ids().Free(m_arrConnections[i]->dwConnectionID);
        delete m_arrConnections[i];
    }
    m_arrConnections.RemoveAll();
}

// Sends an event to every subscriber of its code. The subscribers are copied first, so a receiver may
// subscribe, unsubscribe or send again while it runs; the connection holds a reference to itself meanwhile.
// Returns TRUE when there was any subscriber.
BOOL CQKVNotifyConnection::SendEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD dwFlags)
{
    CDataLockScope lock(GetDataLock());

    // A receiver may release the last outside reference to this connection.
    InternalAddRef();

    // Snapshot the subscriptions of this code above the entries of any send still in progress.
    const int nFirst = m_nSendQueueCacheSize;
    const int nNeeded = nFirst + (int)m_arrConnections.GetSize();
    if (m_arrSendQueueCache.GetSize() < nNeeded)
        m_arrSendQueueCache.SetSize(nNeeded);

    for (INT_PTR i = 0; i < m_arrConnections.GetSize(); ++i)
    {
        if (m_arrConnections[i]->dwNotifyCode == dwNotifyCode)
            m_arrSendQueueCache[m_nSendQueueCacheSize++] = *m_arrConnections[i];
    }
    const int nLast = m_nSendQueueCacheSize - 1;
    lock.Unlock();

    for (int i = nFirst; i <= nLast; ++i)
    {
        // Entries are addressed by index: a nested send may have reallocated the buffer.
        lock.Lock();
        if (FindConnection(m_arrSendQueueCache[i].dwConnectionID) < 0)
        {
            lock.Unlock();
            continue;  // cancelled during this send
        }
        CQKVNotifySink* pSink = m_arrSendQueueCache[i].pSink;
        lock.Unlock();

        if (!pSink)
            continue;
        try
        {
            pSink->OnEvent(dwNotifyCode, wParam, lParam, dwFlags);
        }
        catch (CException* e)
        {
            e->Delete();
        }
        catch (...)
        {
        }
    }

    lock.Lock();
    m_nSendQueueCacheSize = nFirst;
    lock.Unlock();

    const BOOL bDelivered = nFirst <= nLast;
    InternalRelease();
    return bDelivered;
}

//////////////////////////////////////////////////////////////////////////
// CQKVNotifySink

CQKVNotifySink::CQKVNotifySink()
{
    m_mapAdviseData.InitHashTable(17, FALSE);
}

CQKVNotifySink::~CQKVNotifySink()
{
    UnadviseAll();
}

DWORD CQKVNotifySink::Advise(CQKVNotifyConnection* pConnection, QKV_NOTIFY_CODE dwNotifyCode)
{
    if (!pConnection)
        return 0;
    DWORD dwConnectionID = pConnection->Advise(dwNotifyCode, this);
    if (dwConnectionID == 0)
        return 0;

    pConnection->InternalAddRef();
    ADVISE_DESCRIPTOR descriptor = {dwNotifyCode, pConnection, dwConnectionID};
    m_mapAdviseData.SetAt(dwConnectionID, descriptor);
    return dwConnectionID;
}

void CQKVNotifySink::Unadvise(DWORD dwConnectionID)
{
    ADVISE_DESCRIPTOR descriptor;
    if (!m_mapAdviseData.Lookup(dwConnectionID, descriptor))
        return;
    m_mapAdviseData.RemoveKey(dwConnectionID);
    descriptor.pConnection->Unadvise(dwConnectionID);
    descriptor.pConnection->InternalRelease();
}

void CQKVNotifySink::UnadviseAll()
{
    // Take the subscriptions out first: releasing a connection may destroy it, and its owner may react.
    CArray<ADVISE_DESCRIPTOR, const ADVISE_DESCRIPTOR&> arrDescriptors;
    POSITION pos = m_mapAdviseData.GetStartPosition();
    while (pos)
    {
        DWORD dwID;
        ADVISE_DESCRIPTOR descriptor;
        m_mapAdviseData.GetNextAssoc(pos, dwID, descriptor);
        arrDescriptors.Add(descriptor);
    }
    m_mapAdviseData.RemoveAll();

    for (INT_PTR i = 0; i < arrDescriptors.GetSize(); ++i)
    {
        arrDescriptors[i].pConnection->Unadvise(arrDescriptors[i].dwConnectionID);
        arrDescriptors[i].pConnection->InternalRelease();
    }
}
