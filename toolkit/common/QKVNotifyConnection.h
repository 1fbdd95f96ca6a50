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

#include <cstddef>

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

// A sink that is a member of its owner and calls the owner's handler for each code. The sink keeps no
// pointer to its owner: TInformator::GetOwner(pSink) gives it from the member's address (NULL: no owner,
// nothing is called). QKV_DECLARE_NOTIFY_SINK declares the member and its informator together.
template <class TOwner, class TInformator>
class CQKVNotifySinkImpl : public CQKVNotifySink
{
public:
    typedef void (TOwner::*THandler)(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam);

    CQKVNotifySinkImpl()
    {
        m_mapHandlers.InitHashTable(101, FALSE);
    }

    virtual ~CQKVNotifySinkImpl()
    {
        // No handler may run on an owner that is being destroyed.
        UnadviseAll();
    }

    TOwner* GetOwner() { return TInformator::GetOwner(this); }

    using CQKVNotifySink::Advise;

    // Routes dwNotifyCode to pfnHandler (replacing an earlier handler of the code), then subscribes.
    DWORD Advise(CQKVNotifyConnection* pConnection, QKV_NOTIFY_CODE dwNotifyCode, THandler pfnHandler)
    {
        m_mapHandlers.SetAt(dwNotifyCode, pfnHandler);
        return CQKVNotifySink::Advise(pConnection, dwNotifyCode);
    }

    virtual void OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD /*dwFlags*/)
    {
        TOwner* pOwner = GetOwner();
        if (!pOwner)
            return;
        THandler pfnHandler = NULL;
        if (m_mapHandlers.Lookup(dwNotifyCode, pfnHandler) && pfnHandler)
            (pOwner->*pfnHandler)(dwNotifyCode, wParam, lParam);
    }

protected:
    CMap<QKV_NOTIFY_CODE, QKV_NOTIFY_CODE, THandler, THandler> m_mapHandlers;
};

// The object that holds a sink nOffset bytes into it.
template <class TOwner>
inline TOwner* QKVNotifySinkOwner(CQKVNotifySink* pSink, size_t nOffset)
{
    return pSink ? reinterpret_cast<TOwner*>(reinterpret_cast<BYTE*>(pSink) - nOffset) : NULL;
}

// Inside the class TOwner: declares its sink member `name` and the nested class C_<name>_Informator that
// gives the owner from that member's address. QKV_DECLARE_NOTIFY_SINK(CQKVCalendarControl, m_Sink_DP)
// declares CQKVCalendarControl::C_m_Sink_DP_Informator and
// `CQKVNotifySinkImpl<CQKVCalendarControl, C_m_Sink_DP_Informator> m_Sink_DP;`; with m_Sink it declares
// C_m_Sink_Informator. The member takes the access of the place the macro stands in. The offset of a
// member of the class's own (it is never in a virtual base) is fixed, whatever derives from the class.
#define QKV_DECLARE_NOTIFY_SINK(TOwner, name)                                                                  \
    class C_##name##_Informator                                                                               \
    {                                                                                                         \
    public:                                                                                                   \
        static TOwner* GetOwner(CQKVNotifySink* pSink)                                                        \
        {                                                                                                     \
            _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")           \
            return QKVNotifySinkOwner<TOwner>(pSink, offsetof(TOwner, name));                                 \
            _Pragma("GCC diagnostic pop")                                                                     \
        }                                                                                                     \
    };                                                                                                        \
    CQKVNotifySinkImpl<TOwner, C_##name##_Informator> name
