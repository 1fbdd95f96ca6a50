// Top-level message notifier: registrations, forwarding of time, colour and time-zone changes, the
// date check (driven through the clock seam, not by waiting) and the lifetime of its hidden window.
#include "common/QKVTopLevelWndMsgNotifier.h"

#include <framework/Clock.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// One delivery: which client got which message. Comparing whole lists of these checks receivers,
// order and repeats at once.
struct Received
{
    std::string who;
    UINT msg;
    bool operator==(const Received& o) const { return who == o.who && msg == o.msg; }
};
// Lets the test framework print a failed comparison as name and message number instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Received& r) { return os << r.who << ":" << std::hex << r.msg; }

// Shared by all clients, so it keeps the order of deliveries between windows. SetUp empties it,
// and tests clear it between steps.
std::vector<Received> g_log;

class CClientWnd : public CWnd
{
public:
    explicit CClientWnd(const char* pszName) : m_name(pszName)
    {
        CreateEx(WS_EX_NOACTIVATE, NULL, _T("client"), WS_POPUP, 0, 0, 10, 10, NULL, NULL);
    }
    // A test may already have destroyed the window itself, hence the check.
    ~CClientWnd()
    {
        if (m_hWnd != NULL)
            DestroyWindow();
    }
    // Runs after the delivery is logged, so a client that unadvises in here still shows up with
    // the message that made it do so.
    std::function<void()> onMessage;

protected:
    // Logs the forwarded messages and passes the rest on. The zone message gets its number at run
    // time and cannot be a case label, hence the comparisons.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMECHANGE || message == WM_SYSCOLORCHANGE ||
            message == CQKVTopLevelWndMsgNotifier::GetTimeZoneChangedMessage())
        {
            g_log.push_back({m_name, message});
            if (onMessage)
                onMessage();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::string m_name;
};

// Replaces the system's time zone with one the tests can edit and opens the protected timer
// handler to them.
class CTestNotifier : public CQKVTopLevelWndMsgNotifier
{
public:
    TIME_ZONE_INFORMATION tzi;
    BOOL bZoneFails = FALSE;

    // A zone one hour ahead of UTC, as Windows counts the bias from local time to UTC. With the
    // year left at 0, day 5 means the last such weekday of the month, here the last Sunday of
    // October and of March.
    CTestNotifier()
    {
        ZeroMemory(&tzi, sizeof(tzi));
        tzi.Bias = -60;
        tzi.DaylightBias = -60;
        tzi.StandardDate.wMonth = 10;
        tzi.StandardDate.wDay = 5;
        tzi.DaylightDate.wMonth = 3;
        tzi.DaylightDate.wDay = 5;
    }
    void Timer(UINT_PTR nID) { OnTimer(nID); }
    BOOL HasWindow() const { return m_hWnd != NULL && ::IsWindow(m_hWnd); }

protected:
    // On failure the caller's structure is left untouched, as there is nothing valid to put there.
    DWORD ReadTimeZoneInformation(TIME_ZONE_INFORMATION* pTZI) override
    {
        if (bZoneFails)
            return TIME_ZONE_ID_INVALID;
        *pTZI = tzi;
        return TIME_ZONE_ID_STANDARD;
    }
};

SYSTEMTIME Local(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s)
{
    SYSTEMTIME st = {};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    return st;
}

class TopLevelNotifier : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        // Ten seconds before midnight, so a small step of the clock reaches the next day.
        SYSTEMTIME st = Local(2026, 3, 14, 23, 59, 50);
        AfxSetClockOverride(&st);
    }
    void TearDown() override { AfxSetClockOverride(nullptr); }
    void SetClock(SYSTEMTIME st) { AfxSetClockOverride(&st); }

    const UINT TZ = CQKVTopLevelWndMsgNotifier::GetTimeZoneChangedMessage();
};
} // namespace

TEST_F(TopLevelNotifier, HiddenWindowLivesWhileRegistrationsExist)
{
    CTestNotifier notifier;
    EXPECT_FALSE(notifier.HasWindow());
    CClientWnd a("a");
    notifier.Advise(&a, WM_TIMECHANGE);
    ASSERT_TRUE(notifier.HasWindow());
    HWND hWnd = notifier.GetSafeHwnd();
    EXPECT_FALSE(::IsWindowVisible(hWnd));
    // Having no parent makes it a top-level window, the kind that system-wide broadcasts such as
    // WM_TIMECHANGE are sent to.
    EXPECT_EQ(NULL, ::GetParent(hWnd));
    EXPECT_TRUE(::GetWindowLong(hWnd, GWL_STYLE) & WS_POPUP);
    TCHAR szTitle[64];
    ::GetWindowText(hWnd, szTitle, 64);
    EXPECT_STREQ(_T("QKVTopLevelWndMsgNotifier"), szTitle);
    // KillTimer succeeds only for a timer that exists, which proves it was set; it also stops that
    // timer for the rest of this test.
    EXPECT_TRUE(::KillTimer(hWnd, CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK)) << "the date check runs";

    // Stored registrations carry 0, so only an unadvise with 0 removes them.
    notifier.Unadvise(&a, WM_TIMECHANGE);
    EXPECT_EQ(1, notifier.GetClients().GetSize());
    EXPECT_TRUE(notifier.HasWindow());
    notifier.Unadvise(&a, 0);
    EXPECT_EQ(0, notifier.GetClients().GetSize());
    EXPECT_FALSE(notifier.HasWindow());

    // After running empty the notifier can be used again: the next registration creates a new
    // window.
    notifier.Advise(&a, 0);
    EXPECT_TRUE(notifier.HasWindow());
}

TEST_F(TopLevelNotifier, RegistrationsAccumulateForNonZeroMessagesAndCollapseForZero)
{
    CTestNotifier notifier;
    CClientWnd a("a"), b("b");
    notifier.Advise(&a, WM_TIMECHANGE);
    notifier.Advise(&a, TZ);
    notifier.Advise(&b, WM_TIMECHANGE);
    ASSERT_EQ(3, notifier.GetClients().GetSize());
    // The message given to Advise is not kept: the entry holds 0, so looking for WM_TIMECHANGE
    // further down finds nothing.
    EXPECT_EQ(0u, notifier.GetClients()[1].nMsg);
    EXPECT_EQ(0, notifier.GetClients().FindClient(&a, 0));
    EXPECT_EQ(2, notifier.GetClients().FindClient(&b, 0));
    EXPECT_EQ(-1, notifier.GetClients().FindClient(&a, WM_TIMECHANGE));

    notifier.Advise(&a, 0);   // replaces both of a's registrations
    ASSERT_EQ(2, notifier.GetClients().GetSize());
    // With a's two entries gone, b moves from index 2 to 0, and a's single new entry is added at
    // the end.
    EXPECT_EQ(&b, notifier.GetClients()[0].pWnd);
    EXPECT_EQ(&a, notifier.GetClients()[1].pWnd);
    notifier.Unadvise(&a, 0);
    notifier.Unadvise(&b, 0);
}

TEST_F(TopLevelNotifier, EveryRegistrationReceivesEveryForwardedMessageInOrder)
{
    CTestNotifier notifier;
    CClientWnd cal("cal"), picker("picker");
    // With two registrations cal gets each message twice, at its places in the list: first and
    // third.
    notifier.Advise(&cal, WM_TIMECHANGE);
    notifier.Advise(&picker, WM_TIMECHANGE);
    notifier.Advise(&cal, TZ);
    HWND hWnd = notifier.GetSafeHwnd();

    ::SendMessage(hWnd, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ((std::vector<Received>{{"cal", WM_SYSCOLORCHANGE}, {"picker", WM_SYSCOLORCHANGE},
                                     {"cal", WM_SYSCOLORCHANGE}}),
              g_log);

    g_log.clear();
    // One WM_TIMECHANGE now causes two full passes over the three registrations, six deliveries in
    // all. The zone message reaches everyone before the time message starts.
    notifier.tzi.DaylightDate.wDay = 4;   // the daylight-saving rule moved
    ::SendMessage(hWnd, WM_TIMECHANGE, 0, 0);
    EXPECT_EQ((std::vector<Received>{{"cal", TZ}, {"picker", TZ}, {"cal", TZ}, {"cal", WM_TIMECHANGE},
                                     {"picker", WM_TIMECHANGE}, {"cal", WM_TIMECHANGE}}),
              g_log);
    notifier.Unadvise(&cal, 0);
    notifier.Unadvise(&picker, 0);
}

TEST_F(TopLevelNotifier, TimeChangeForwardsTheZoneMessageOnlyWhenTheRulesChanged)
{
    CTestNotifier notifier;
    CClientWnd a("a");
    notifier.Advise(&a, WM_TIMECHANGE);
    HWND hWnd = notifier.GetSafeHwnd();

    // The cases run in order on one notifier and their changes add up. "same again" still has the
    // bias of 300 and expects silence, because the case before it already recorded that value.
    struct Case
    {
        const char* name;
        std::function<void(CTestNotifier&)> change;
        bool bZoneMessage;
    } cases[] = {
        {"nothing changed", [](CTestNotifier&) {}, false},
        {"only the zone name", [](CTestNotifier& n) { lstrcpyW(n.tzi.StandardName, L"Renamed"); }, false},
        {"bias", [](CTestNotifier& n) { n.tzi.Bias = 300; }, true},
        {"same again", [](CTestNotifier&) {}, false},
        {"standard date", [](CTestNotifier& n) { n.tzi.StandardDate.wHour = 3; }, true},
        {"standard bias", [](CTestNotifier& n) { n.tzi.StandardBias = 5; }, true},
        {"daylight bias", [](CTestNotifier& n) { n.tzi.DaylightBias = -30; }, true},
        {"zone cannot be read", [](CTestNotifier& n) { n.bZoneFails = TRUE; n.tzi.Bias = 0; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_log.clear();
        c.change(notifier);
        ::SendMessage(hWnd, WM_TIMECHANGE, 0, 0);
        std::vector<Received> expected;
        if (c.bZoneMessage)
            expected.push_back({"a", TZ});
        // The time message itself goes out in every case, even when the zone cannot be read.
        expected.push_back({"a", WM_TIMECHANGE});
        EXPECT_EQ(expected, g_log);
    }
    notifier.Unadvise(&a, 0);
}

TEST_F(TopLevelNotifier, PassingMidnightIsForwardedOnTheNextDateCheck)
{
    CTestNotifier notifier;
    CClientWnd a("a");
    notifier.Advise(&a, WM_TIMECHANGE);   // records 2026-03-14 23:59:50
    HWND hWnd = notifier.GetSafeHwnd();

    // The time differs from the recorded one but the date does not, so the check stays silent.
    SetClock(Local(2026, 3, 14, 23, 59, 59));
    notifier.Timer(CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK);
    EXPECT_TRUE(g_log.empty());

    SetClock(Local(2026, 3, 15, 0, 0, 1));
    notifier.Timer(7);   // not the date-check timer
    EXPECT_TRUE(g_log.empty());
    // Through the window's message map, as the system timer would arrive.
    ::SendMessage(hWnd, WM_TIMER, CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK, 0);
    EXPECT_EQ((std::vector<Received>{{"a", WM_TIMECHANGE}}), g_log);

    // The new date is now the recorded one.
    SetClock(Local(2026, 3, 15, 0, 0, 11));
    notifier.Timer(CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK);
    EXPECT_EQ(1u, g_log.size());

    // Same day of another month or year is a change too.
    SetClock(Local(2026, 4, 15, 0, 0, 0));
    notifier.Timer(CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK);
    SetClock(Local(2027, 4, 15, 0, 0, 0));
    notifier.Timer(CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK);
    // One delivery from midnight, one for April and one for 2027, where only the year differs.
    EXPECT_EQ(3u, g_log.size());
    notifier.Unadvise(&a, 0);
}

TEST_F(TopLevelNotifier, ClientsRemovedDuringForwardingGetNothingMoreAndTheLastRemovalEndsTheWindow)
{
    CTestNotifier notifier;
    CClientWnd a("a"), b("b"), c("c");
    notifier.Advise(&a, WM_TIMECHANGE);
    notifier.Advise(&b, WM_TIMECHANGE);
    notifier.Advise(&c, WM_TIMECHANGE);
    // The first client removes the second in the middle of the pass. The second must get nothing,
    // and the third must not be missed although the list has changed.
    a.onMessage = [&] { notifier.Unadvise(&b, 0); };
    ::SendMessage(notifier.GetSafeHwnd(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ((std::vector<Received>{{"a", WM_SYSCOLORCHANGE}, {"c", WM_SYSCOLORCHANGE}}), g_log);

    // Everyone leaves while being notified: after the pass the window goes.
    g_log.clear();
    a.onMessage = [&] { notifier.Unadvise(&a, 0); };
    c.onMessage = [&] { notifier.Unadvise(&c, 0); };
    notifier.Timer(CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK);   // same date: nothing
    // The recorded date is still 14 March, so the 16th starts a pass in which both remaining
    // clients remove themselves.
    SetClock(Local(2026, 3, 16, 8, 0, 0));
    notifier.Timer(CQKVTopLevelWndMsgNotifier::TIMERID_DATE_CHECK);
    EXPECT_EQ((std::vector<Received>{{"a", WM_TIMECHANGE}, {"c", WM_TIMECHANGE}}), g_log);
    EXPECT_EQ(0, notifier.GetClients().GetSize());
    EXPECT_FALSE(notifier.HasWindow());
}

TEST_F(TopLevelNotifier, AClientDestroyedWithoutUnadviseIsSkippedButStaysRegistered)
{
    CTestNotifier notifier;
    CClientWnd a("a"), gone("gone");
    notifier.Advise(&gone, WM_TIMECHANGE);
    notifier.Advise(&a, WM_TIMECHANGE);
    // Destroys the window only. The object has to stay alive, because the list still holds a
    // pointer to it until Unadvise.
    gone.DestroyWindow();
    ::SendMessage(notifier.GetSafeHwnd(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ((std::vector<Received>{{"a", WM_SYSCOLORCHANGE}}), g_log);
    EXPECT_EQ(0, notifier.GetClients().FindClient(&gone, 0));
    notifier.Unadvise(&gone, 0);
    notifier.Unadvise(&a, 0);
}

TEST_F(TopLevelNotifier, OneNotifierPerProcessWithoutAWindowUntilAdvised)
{
    CQKVTopLevelWndMsgNotifier* p = QKVGetTopLevelWndMsgNotifier();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(p, QKVGetTopLevelWndMsgNotifier());
    // Holds only while nobody in the process is registered, so each user of this shared notifier
    // has to unadvise, as this test does below.
    EXPECT_EQ(NULL, p->GetSafeHwnd());
    CClientWnd a("a");
    p->Advise(&a, WM_TIMECHANGE);
    EXPECT_TRUE(::IsWindow(p->GetSafeHwnd()));
    p->Unadvise(&a, 0);
    EXPECT_FALSE(::IsWindow(p->GetSafeHwnd()));
    EXPECT_NE(0u, CQKVTopLevelWndMsgNotifier::GetTimeZoneChangedMessage());
    // Registering the same name gives the same number throughout the session, so the message can
    // also be recognised by its name alone.
    EXPECT_EQ(::RegisterWindowMessage(_T("QKV_WM_TimeZoneChanged")),
              CQKVTopLevelWndMsgNotifier::GetTimeZoneChangedMessage());
}
