// Numbered notifications between a sender and its subscribers.
//
// A sender owns one CQKVNotifyConnection. Receivers subscribe to it per notification code through a
// CQKVNotifySink; SendEvent calls every sink subscribed to the code, synchronously and in subscription
// order. Receivers may subscribe, unsubscribe and send again from inside their handlers.
// CQKVNotifySinkImpl routes each code to a member function of the sink's owner.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Exceptions.h>
#include <framework/Sync.h>

typedef DWORD QKV_NOTIFY_CODE;

class CQKVNotifySink;

// For tests: the next subscription id handed out follows dwLast (ids skip 0 and ids in use).
void QKVNotifySetLastConnectionID(DWORD dwLast);

class CQKVNotifyConnection : public CCmdTarget
{
public:
    // The guard of the subscription list. The toolkit runs its notifications on one thread, so the
    // lock does nothing; a real lock put here would have to be re-entrant.
    class CEmptySyncObject : public CSyncObject
    {
    public:
        CEmptySyncObject();
        virtual BOOL Lock(DWORD dwTimeout = INFINITE);
        virtual BOOL Unlock();
        virtual BOOL Unlock(LONG lCount, LPLONG lpPrevCount = NULL);
    };

    struct CONNECTION_DESCRIPTOR
    {
        QKV_NOTIFY_CODE dwNotifyCode;
        CQKVNotifySink* pSink;          // not reference-counted
        DWORD dwConnectionID;           // nonzero, unique among all live subscriptions
    };

    CQKVNotifyConnection();
    virtual ~CQKVNotifyConnection();

    // Subscribes pSink to a code; returns the subscription's id, 0 when nothing was subscribed.
    DWORD Advise(QKV_NOTIFY_CODE dwNotifyCode, CQKVNotifySink* pSink);
    // Cancels one subscription; an id that is not subscribed does nothing.
    void Unadvise(DWORD dwConnectionID);
    // Delivers a notification; TRUE when a subscription for the code existed when the send began.
    BOOL SendEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD dwFlags = 0);
    // Index of the subscription in the list, or -1.
    int FindConnection(DWORD dwConnectionID);
    void RemoveAll();

    virtual CSyncObject* GetDataLock();

    int GetConnectionCount() const { return (int)m_arrConnections.GetSize(); }
    // TRUE when something is subscribed to the code.
    BOOL HasSubscription(QKV_NOTIFY_CODE dwNotifyCode);

protected:
    CArray<CONNECTION_DESCRIPTOR*, CONNECTION_DESCRIPTOR*> m_arrConnections;
    CArray<CONNECTION_DESCRIPTOR, const CONNECTION_DESCRIPTOR&> m_arrSendQueueCache;
    int m_nSendQueueCacheSize;
    CEmptySyncObject m_internalDataLock;
};

class CQKVNotifySink
{
public:
    struct ADVISE_DESCRIPTOR
    {
        QKV_NOTIFY_CODE dwNotifyCode;
        CQKVNotifyConnection* pConnection;   // holds one reference
        DWORD dwConnectionID;
    };

    CQKVNotifySink();
    virtual ~CQKVNotifySink();

    virtual void OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD dwFlags) = 0;

    // Subscribes to one code of a connection and keeps a reference to it; returns the id, 0 on failure.
    DWORD Advise(CQKVNotifyConnection* pConnection, QKV_NOTIFY_CODE dwNotifyCode);
    void Unadvise(DWORD dwConnectionID);
    void UnadviseAll();

    int GetAdviseCount() const { return (int)m_mapAdviseData.GetCount(); }

protected:
    CMap<DWORD, DWORD, ADVISE_DESCRIPTOR, const ADVISE_DESCRIPTOR&> m_mapAdviseData;

private:
    CQKVNotifySink(const CQKVNotifySink&) = delete;
    CQKVNotifySink& operator=(const CQKVNotifySink&) = delete;
};

// A sink that belongs to an owner object and calls the owner's handler for each code.
template <class TOwner>
class CQKVNotifySinkImpl : public CQKVNotifySink
{
public:
    typedef void (TOwner::*THandler)(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam);

    explicit CQKVNotifySinkImpl(TOwner* pOwner = NULL) : m_pOwner(pOwner)
    {
        m_mapHandlers.InitHashTable(101, FALSE);
    }

    virtual ~CQKVNotifySinkImpl()
    {
        // No handler may run on an owner that is being destroyed.
        UnadviseAll();
    }

    void SetOwner(TOwner* pOwner) { m_pOwner = pOwner; }
    TOwner* GetOwner() const { return m_pOwner; }

    using CQKVNotifySink::Advise;

    // Routes dwNotifyCode to pfnHandler (replacing an earlier handler of the code), then subscribes.
    DWORD Advise(CQKVNotifyConnection* pConnection, QKV_NOTIFY_CODE dwNotifyCode, THandler pfnHandler)
    {
        m_mapHandlers.SetAt(dwNotifyCode, pfnHandler);
        return CQKVNotifySink::Advise(pConnection, dwNotifyCode);
    }

    virtual void OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD /*dwFlags*/)
    {
        if (!m_pOwner)
            return;
        THandler pfnHandler = NULL;
        if (m_mapHandlers.Lookup(dwNotifyCode, pfnHandler) && pfnHandler)
            (m_pOwner->*pfnHandler)(dwNotifyCode, wParam, lParam);
    }

protected:
    TOwner* m_pOwner;
    CMap<QKV_NOTIFY_CODE, QKV_NOTIFY_CODE, THandler, THandler> m_mapHandlers;
};
