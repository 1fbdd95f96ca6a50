// Notification connections and sinks: delivery order, changes during a send, nested sends, failures,
// reference counting between sinks and connections, and subscription ids.
#include "common/QKVNotifyConnection.h"
#include "common/QKVSmartPtr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
const QKV_NOTIFY_CODE kCodeA = 10625;
const QKV_NOTIFY_CODE kCodeB = 10626;

// A connection that reports its destruction.
class CTrackedConnection : public CQKVNotifyConnection
{
public:
    explicit CTrackedConnection(bool* pDestroyed) : m_pDestroyed(pDestroyed) {}
    ~CTrackedConnection() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

// A sink that records every call and runs an optional action from inside it.
class CRecordingSink : public CQKVNotifySink
{
public:
    CRecordingSink(std::vector<std::string>* pLog, std::string name) : m_pLog(pLog), m_name(std::move(name)) {}

    void OnEvent(QKV_NOTIFY_CODE code, WPARAM wParam, LPARAM lParam, DWORD dwFlags) override
    {
        m_pLog->push_back(m_name + ":" + std::to_string(code) + ":" + std::to_string(wParam) + ":" +
                          std::to_string(lParam) + ":" + std::to_string(dwFlags));
        if (m_action)
            m_action();
    }

    std::function<void()> m_action;

private:
    std::vector<std::string>* m_pLog;
    std::string m_name;
};

TEST(NotifyConnection, DeliversToSubscribersOfTheCodeInOrder)
{
    std::vector<std::string> log;
    CQKVNotifyConnection* pConnection = new CQKVNotifyConnection;
    CRecordingSink first(&log, "first"), second(&log, "second"), other(&log, "other");

    EXPECT_FALSE(pConnection->SendEvent(kCodeA, 1, 2));  // nobody subscribed yet

    EXPECT_NE(first.Advise(pConnection, kCodeA), 0u);
    EXPECT_NE(other.Advise(pConnection, kCodeB), 0u);
    EXPECT_NE(second.Advise(pConnection, kCodeA), 0u);
    EXPECT_NE(first.Advise(pConnection, kCodeA), 0u);  // twice: two calls per send

    EXPECT_TRUE(pConnection->SendEvent(kCodeA, 7, -3, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"first:10625:7:-3:5", "second:10625:7:-3:5", "first:10625:7:-3:5"}));

    log.clear();
    EXPECT_FALSE(pConnection->SendEvent(kCodeA + 100, 0, 0));
    EXPECT_TRUE(log.empty());

    pConnection->InternalRelease();  // the sinks still hold references
}

TEST(NotifyConnection, ChangesDuringASend)
{
    std::vector<std::string> log;
    CQKVNotifyConnection* pConnection = new CQKVNotifyConnection;
    CRecordingSink first(&log, "first"), second(&log, "second"), late(&log, "late");

    first.Advise(pConnection, kCodeA);
    DWORD idSecond = second.Advise(pConnection, kCodeA);

    // The first receiver cancels the second and subscribes a third one.
    first.m_action = [&] {
        second.Unadvise(idSecond);
        late.Advise(pConnection, kCodeA);
        first.m_action = nullptr;
    };
    EXPECT_TRUE(pConnection->SendEvent(kCodeA, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"first:10625:0:0:0"}));

    log.clear();
    EXPECT_TRUE(pConnection->SendEvent(kCodeA, 1, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"first:10625:1:0:0", "late:10625:1:0:0"}));

    // A send whose only receiver is cancelled before its turn still reports that it had one.
    log.clear();
    CRecordingSink canceller(&log, "canceller"), victim(&log, "victim");
    canceller.Advise(pConnection, kCodeB);
    DWORD idVictim = victim.Advise(pConnection, kCodeB);
    canceller.m_action = [&] { victim.Unadvise(idVictim); };
    EXPECT_TRUE(pConnection->SendEvent(kCodeB, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"canceller:10626:0:0:0"}));

    pConnection->InternalRelease();
}

TEST(NotifyConnection, NestedSendCompletesBeforeTheOuterContinues)
{
    std::vector<std::string> log;
    CQKVNotifyConnection* pConnection = new CQKVNotifyConnection;
    CRecordingSink a1(&log, "a1"), a2(&log, "a2"), b1(&log, "b1"), b2(&log, "b2");
    a1.Advise(pConnection, kCodeA);
    b1.Advise(pConnection, kCodeB);
    b2.Advise(pConnection, kCodeB);
    a2.Advise(pConnection, kCodeA);

    a1.m_action = [&] { pConnection->SendEvent(kCodeB, 2, 0); };
    // Grow the subscription list inside the nested send so the shared buffer must be reallocated.
    std::vector<std::unique_ptr<CRecordingSink>> extra;
    b1.m_action = [&] {
        for (int i = 0; i < 40; ++i)
        {
            extra.push_back(std::make_unique<CRecordingSink>(&log, "x"));
            extra.back()->Advise(pConnection, kCodeB + 1);
        }
        pConnection->SendEvent(kCodeB + 1, 3, 0);
        b1.m_action = nullptr;
    };
    log.clear();
    EXPECT_TRUE(pConnection->SendEvent(kCodeA, 1, 0));
    ASSERT_EQ(log.size(), 2u + 2u + 40u);
    EXPECT_EQ(log.front(), "a1:10625:1:0:0");
    EXPECT_EQ(log[1], "b1:10626:2:0:0");
    EXPECT_EQ(log[2], "x:10627:3:0:0");
    EXPECT_EQ(log[log.size() - 2], "b2:10626:2:0:0");
    EXPECT_EQ(log.back(), "a2:10625:1:0:0");

    extra.clear();
    pConnection->InternalRelease();
}

TEST(NotifyConnection, ThrowingReceiverDoesNotStopTheSend)
{
    std::vector<std::string> log;
    CQKVNotifyConnection* pConnection = new CQKVNotifyConnection;
    CRecordingSink thrower(&log, "thrower"), framework(&log, "framework"), after(&log, "after");
    thrower.Advise(pConnection, kCodeA);
    framework.Advise(pConnection, kCodeA);
    after.Advise(pConnection, kCodeA);
    thrower.m_action = [] { throw std::runtime_error("receiver failed"); };
    framework.m_action = [] { AfxThrowInvalidArgException(); };

    EXPECT_NO_THROW(EXPECT_TRUE(pConnection->SendEvent(kCodeA, 0, 0)));
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "after:10625:0:0:0");
    pConnection->InternalRelease();
}

TEST(NotifyConnection, SinksHoldTheConnectionUntilTheyLetGo)
{
    bool destroyed1 = false, destroyed2 = false;
    CTrackedConnection* pConnection1 = new CTrackedConnection(&destroyed1);
    CTrackedConnection* pConnection2 = new CTrackedConnection(&destroyed2);
    std::vector<std::string> log;
    {
        CRecordingSink sink(&log, "s");
        sink.Advise(pConnection1, kCodeA);
        sink.Advise(pConnection1, kCodeB);
        sink.Advise(pConnection2, kCodeA);
        EXPECT_EQ(sink.GetAdviseCount(), 3);

        pConnection1->InternalRelease();  // the owners let go first
        pConnection2->InternalRelease();
        EXPECT_FALSE(destroyed1);
        EXPECT_FALSE(destroyed2);
        EXPECT_TRUE(pConnection1->SendEvent(kCodeB, 0, 0));
        EXPECT_EQ(pConnection1->GetConnectionCount(), 2);
    }  // the sink's destruction cancels every subscription and releases every reference
    EXPECT_TRUE(destroyed1);
    EXPECT_TRUE(destroyed2);
    EXPECT_EQ(log.size(), 1u);
}

TEST(NotifyConnection, ReceiverMayReleaseTheLastReferenceDuringTheSend)
{
    bool destroyed = false;
    CTrackedConnection* pConnection = new CTrackedConnection(&destroyed);
    std::vector<std::string> log;
    auto* pSink = new CRecordingSink(&log, "self");
    auto* pNext = new CRecordingSink(&log, "next");
    pSink->Advise(pConnection, kCodeA);
    pNext->Advise(pConnection, kCodeA);
    pConnection->InternalRelease();  // only the sinks hold it now

    pSink->m_action = [&] {
        delete pNext;  // cancels its subscription and releases its reference
        pNext = nullptr;
        pSink->UnadviseAll();
    };
    EXPECT_TRUE(pConnection->SendEvent(kCodeA, 0, 0));  // the send holds its own reference
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log, (std::vector<std::string>{"self:10625:0:0:0"}));
    delete pSink;
}

TEST(NotifyConnection, UnadviseOfUnknownIdsDoesNothing)
{
    std::vector<std::string> log;
    CQKVNotifyConnection* pConnection = new CQKVNotifyConnection;
    CRecordingSink sink(&log, "s");
    DWORD id = sink.Advise(pConnection, kCodeA);
    sink.Unadvise(id + 12345);
    pConnection->Unadvise(id + 12345);
    EXPECT_EQ(pConnection->FindConnection(id), 0);
    EXPECT_EQ(sink.Advise(nullptr, kCodeA), 0u);
    sink.Unadvise(id);
    sink.Unadvise(id);
    EXPECT_EQ(pConnection->FindConnection(id), -1);
    EXPECT_FALSE(pConnection->SendEvent(kCodeA, 0, 0));
    pConnection->InternalRelease();
}

TEST(NotifyConnection, IdsAreNonzeroAndUniqueAmongLiveSubscriptionsAfterWrapping)
{
    std::vector<std::string> log;
    CQKVNotifyConnection* pConnection = new CQKVNotifyConnection;
    CRecordingSink sink(&log, "s");

    QKVNotifySetLastConnectionID(0);
    DWORD id1 = sink.Advise(pConnection, kCodeA);
    DWORD id2 = sink.Advise(pConnection, kCodeA);
    EXPECT_NE(id1, 0u);
    EXPECT_NE(id1, id2);

    // The counter wraps: 0 and the ids still in use are skipped.
    QKVNotifySetLastConnectionID(0xFFFFFFFEu);
    DWORD idMax = sink.Advise(pConnection, kCodeA);
    DWORD idWrapped = sink.Advise(pConnection, kCodeA);
    EXPECT_EQ(idMax, 0xFFFFFFFFu);
    EXPECT_NE(idWrapped, 0u);
    EXPECT_NE(idWrapped, id1);
    EXPECT_NE(idWrapped, id2);

    EXPECT_TRUE(pConnection->SendEvent(kCodeA, 0, 0));
    EXPECT_EQ(log.size(), 4u);
    pConnection->InternalRelease();
}

// Owners that receive through a member sink, which finds them from its own address: one whose sink lies
// behind a polymorphic and a virtual base and other members (as the calendar theme parts), so the offset
// is not 0 and the class has no standard layout.
class CBase
{
public:
    virtual ~CBase() {}
    int m_nBase = 0;
};
class CVirtualBase
{
public:
    virtual ~CVirtualBase() {}
    double m_dVirtual = 0;
};
class COwner : public CBase, public virtual CVirtualBase
{
public:
    void OnFirst(QKV_NOTIFY_CODE code, WPARAM wParam, LPARAM) { Record("first", code, wParam); }
    void OnSecond(QKV_NOTIFY_CODE code, WPARAM, LPARAM lParam) { Record("second", code, lParam); }

    std::vector<std::string> m_calls;
    QKV_DECLARE_NOTIFY_SINK(COwner, m_Sink);

private:
    void Record(const char* pszWhat, QKV_NOTIFY_CODE code, UINT_PTR nValue)
    {
        m_calls.push_back(std::string(pszWhat) + " " + std::to_string(code) + " " + std::to_string(nValue));
        m_pCalledOn = this;
    }

public:
    const COwner* m_pCalledOn = nullptr;
};

// An owner seen through another class, which it is derived from second.
class CPadding
{
public:
    virtual ~CPadding() {}
    char m_achPadding[24] = {};
};
class CDerivedOwner : public CPadding, public COwner
{
};

// A sink whose informator finds no owner.
class COwnerless
{
public:
    class CNoOwner
    {
    public:
        static COwnerless* GetOwner(CQKVNotifySink*) { return nullptr; }
    };
    void OnAny(QKV_NOTIFY_CODE, WPARAM, LPARAM) { m_nCalls++; }
    int m_nCalls = 0;
    CQKVNotifySinkImpl<COwnerless, CNoOwner> m_Sink;
};

TEST(NotifySinkImpl, RoutesCodesToTheOwnersHandlers)
{
    CQKVNotifyConnection* pConnection = new CQKVNotifyConnection;
    {
        CDerivedOwner derived;
        COwner& owner = derived;
        EXPECT_EQ(owner.m_Sink.GetOwner(), &owner);
        EXPECT_EQ(COwner::C_m_Sink_Informator::GetOwner(&owner.m_Sink), &owner);
        owner.m_Sink.Advise(pConnection, kCodeA, &COwner::OnFirst);
        owner.m_Sink.Advise(pConnection, kCodeB, &COwner::OnFirst);
        owner.m_Sink.Advise(pConnection, kCodeB, &COwner::OnSecond);  // replaces the handler of B
        owner.m_Sink.CQKVNotifySink::Advise(pConnection, kCodeB + 1);   // a code without a handler

        pConnection->SendEvent(kCodeA, 4, 0);
        pConnection->SendEvent(kCodeB, 0, 9);
        pConnection->SendEvent(kCodeB + 1, 0, 0);
        EXPECT_EQ(owner.m_calls, (std::vector<std::string>{"first 10625 4", "second 10626 9", "second 10626 9"}));
        EXPECT_EQ(owner.m_pCalledOn, &owner);

        COwnerless ownerless;
        ownerless.m_Sink.Advise(pConnection, kCodeA, &COwnerless::OnAny);
        EXPECT_TRUE(pConnection->SendEvent(kCodeA, 4, 0));
        EXPECT_EQ(ownerless.m_nCalls, 0);
        EXPECT_EQ(owner.m_calls.size(), 4u);
    }
    EXPECT_EQ(pConnection->GetConnectionCount(), 0);
    pConnection->InternalRelease();
}

}  // namespace
