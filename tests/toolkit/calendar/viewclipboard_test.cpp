// Cut, copy and paste of events through the real clipboard: the bytes written, the paste offsets, the
// providers and schedules pasted into, one paste after a cut, and what happens when the clipboard or a
// provider refuses.
#include "viewediting_support.h"

#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVPropExchange.h"

#include <framework/Archive.h>
#include <framework/File.h>

using namespace calendar_test;

namespace
{
std::string ClipboardBytes()
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return std::string();
    HGLOBAL h = data.GetGlobalData(CQKVCalendarView::GetClipboardFormat());
    if (!h)
        return std::string();
    const char* p = (const char*)::GlobalLock(h);
    std::string s(p, p + ::GlobalSize(h));
    ::GlobalUnlock(h);
    ::GlobalFree(h);
    return s;
}

template <class T>
T At(const std::string& s, size_t nOffset)
{
    T value = 0;
    if (nOffset + sizeof(T) <= s.size())
        memcpy(&value, s.data() + nOffset, sizeof(T));
    return value;
}

// Puts bytes on the clipboard under the calendar format.
void PutOnClipboard(const std::string& bytes)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(::GlobalLock(h), bytes.data(), bytes.size());
    ::GlobalUnlock(h);
    COleDataSource* pSource = new COleDataSource;
    pSource->CacheGlobalData(CQKVCalendarView::GetClipboardFormat(), h);
    ASSERT_TRUE(pSource->SetClipboard());
}

class ViewClipboard : public ViewEditing
{
protected:
    void SelectTime(CTimedView* pView, COleDateTime dtBegin, COleDateTime dtEnd, int nGroup = 0)
    {
        pView->UnselectAllEvents();
        pView->SetSelection(dtBegin, dtEnd, FALSE, nGroup);
    }
    std::vector<std::string> Day(int nDay, CTimedControl* pControl = NULL)
    {
        return (pControl ? pControl : &m_control)->DayEvents(DT(2024, 3, nDay));
    }
};
} // namespace

// Header: version (4 bytes), locale (4), copy flags (4), then the event count in its short form.
TEST_F(ViewClipboard, CopyAndCutWriteTheHeaderAndOneRecordPerEvent)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    Add(DT(2024, 3, 4, 11), DT(2024, 3, 4, 12), _T("B"));
    Add(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("C"));

    SelectEvents({_T("A"), _T("B"), _T("C")});
    ASSERT_TRUE(View()->Copy());
    std::string copied = ClipboardBytes();
    ASSERT_GE(copied.size(), 14u);
    EXPECT_EQ(2, At<long>(copied, 0));
    EXPECT_EQ(CQKVPropExchange::GetExchangeLocale(), At<long>(copied, 4));
    EXPECT_EQ(0u, At<DWORD>(copied, 8));
    EXPECT_EQ(3, At<WORD>(copied, 12));
    EXPECT_EQ(3u, Day(4).size() + Day(5).size()) << "a copy deletes nothing";

    SelectEvents({_T("B")});
    ASSERT_TRUE(View()->Cut());
    std::string cut = ClipboardBytes();
    EXPECT_EQ(7u, At<DWORD>(cut, 8));
    EXPECT_EQ(1, At<WORD>(cut, 12));
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00"}), Day(4));

    View()->UnselectAllEvents();
    EXPECT_FALSE(View()->Copy()) << "nothing selected";
    EXPECT_EQ(cut, ClipboardBytes());
}

// The first event lands on the selected step, rounded up to whole steps; the others keep their
// distance to it.
TEST_F(ViewClipboard, PasteMovesTheEventsByWholeSteps)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    Add(DT(2024, 3, 4, 11), DT(2024, 3, 4, 11, 30), _T("B"));
    SelectEvents({_T("A"), _T("B")});
    ASSERT_TRUE(View()->Copy());

    struct CASE
    {
        int nStepMinutes;
        COleDateTime dtSelection;
        std::vector<std::string> arPasted;
    } cases[] = {
        {30, DT(2024, 3, 5, 14), {"A 14:00-15:00", "B 16:00-16:30"}},
        {15, DT(2024, 3, 5, 10, 45), {"A 10:45-11:45", "B 12:45-13:15"}},
        // Past a step boundary by more than ten seconds: the next step.
        {30, DT(2024, 3, 5, 14, 0, 20), {"A 14:30-15:30", "B 16:30-17:00"}},
        {30, DT(2024, 3, 5, 14, 0, 5), {"A 14:00-15:00", "B 16:00-16:30"}},
    };
    for (const CASE& c : cases)
    {
        m_control.GetDataProvider()->RemoveAllEvents();
        View()->m_spStep = COleDateTimeSpan(0, 0, c.nStepMinutes, 0);
        SelectTime(View(), c.dtSelection, c.dtSelection + COleDateTimeSpan(0, 0, c.nStepMinutes, 0));
        ASSERT_TRUE(View()->Paste());
        EXPECT_EQ(c.arPasted, Day(5)) << c.nStepMinutes;
    }
}

TEST_F(ViewClipboard, CutEventsArePastedOnceCopiedOnesAgainAndAgain)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    SelectEvents({_T("A")});
    ASSERT_TRUE(View()->Copy());
    SelectTime(View(), DT(2024, 3, 5, 9), DT(2024, 3, 5, 9, 30));
    EXPECT_TRUE(View()->CanPaste());
    ASSERT_TRUE(View()->Paste());
    ASSERT_TRUE(View()->Paste());
    EXPECT_EQ(2u, Day(5).size());

    SelectEvents({_T("A")});
    ASSERT_TRUE(View()->Cut());
    SelectTime(View(), DT(2024, 3, 6, 9), DT(2024, 3, 6, 9, 30));
    ASSERT_TRUE(View()->Paste());
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00"}), Day(6));
    EXPECT_FALSE(View()->CanPaste());
    EXPECT_FALSE(View()->Paste());
    EXPECT_EQ(1u, Day(6).size());
}

TEST_F(ViewClipboard, OnlyVersionTwoDataIsPasted)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    SelectEvents({_T("A")});
    ASSERT_TRUE(View()->Copy());
    std::string bytes = ClipboardBytes();
    SelectTime(View(), DT(2024, 3, 5, 9), DT(2024, 3, 5, 9, 30));

    struct CASE
    {
        const char* pszWhat;
        std::string bytes;
    } cases[] = {
        {"version 1", std::string("\x01\x00\x00\x00", 4) + bytes.substr(4)},
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"count beyond the records", bytes.substr(0, 12) + std::string("\x09\x00", 2) + bytes.substr(14)},
        {"nothing", std::string()},
    };
    for (const CASE& c : cases)
    {
        PutOnClipboard(c.bytes);
        EXPECT_FALSE(View()->Paste()) << c.pszWhat;
        EXPECT_TRUE(Day(5).empty()) << c.pszWhat;
    }
}

// Another program's locale is read, not adopted.
TEST_F(ViewClipboard, PastedLocaleLeavesTheProgramsOwn)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    SelectEvents({_T("A")});
    long nOwn = CQKVPropExchange::GetExchangeLocale();
    CQKVPropExchange::SetExchangeLocale(1031);
    BOOL bCopied = View()->Copy();
    CQKVPropExchange::SetExchangeLocale(nOwn);
    ASSERT_TRUE(bCopied);
    ASSERT_EQ(1031, At<long>(ClipboardBytes(), 4));

    SelectTime(View(), DT(2024, 3, 5, 9), DT(2024, 3, 5, 9, 30));
    ASSERT_TRUE(View()->Paste());
    EXPECT_EQ(nOwn, CQKVPropExchange::GetExchangeLocale());
    EXPECT_EQ(1u, Day(5).size());
}

// Between two controls: an event goes back to its own provider (connection strings compared
// without case and without passwords, which never reach the clipboard) and keeps its schedule
// only where that is shown; otherwise it goes to the selected group's provider and schedule.
TEST_F(ViewClipboard, PasteBetweenControlsChoosesTheProviderAndSchedule)
{
    m_control.GetDataProvider()->SetConnectionString(_T("Provider=Memory;Password=s3cret;Catalog=a"));
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    ptrA->SetScheduleID(5);
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrA));
    SelectEvents({_T("A")});
    ASSERT_TRUE(View()->Copy());
    std::string bytes = ClipboardBytes();
    EXPECT_EQ(std::string::npos, bytes.find("s3cret"));
    std::string wide((const char*)L"s3cret", 12);
    EXPECT_EQ(std::string::npos, bytes.find(wide));

    // A second control showing its own provider and, in a second resource, one whose connection
    // string differs only in case and password.
    CTimedControl other;
    other.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 300, 200), s_pHost, 2);
    other.SwitchActiveView(qkvCalendarDayView);
    CQKVCalendarMemoryDataProvider* pOwn = new CQKVCalendarMemoryDataProvider();
    ASSERT_TRUE(pOwn->Open());
    pOwn->SetConnectionString(_T("Provider=Memory;Catalog=b"));
    CQKVCalendarMemoryDataProvider* pSame = new CQKVCalendarMemoryDataProvider();
    ASSERT_TRUE(pSame->Open());   // without a file; the string is set only to be compared
    pSame->SetConnectionString(_T("provider=memory;pwd=other;catalog=A"));
    CQKVCalendarResources* pResources = new CQKVCalendarResources();
    CQKVCalendarResource* pFirst = new CQKVCalendarResource(&other);
    pFirst->SetDataProvider(pOwn);
    pOwn->InternalRelease();
    pFirst->GetScheduleIDs()->Add(1);
    CQKVCalendarResource* pSecond = new CQKVCalendarResource(&other);
    pSecond->SetDataProvider(pSame);
    pSame->InternalRelease();
    pResources->Add(pFirst);
    pResources->Add(pSecond);
    other.SetResources(pResources);
    pResources->InternalRelease();
    other.Show();

    struct CASE
    {
        const char* pszWhat;
        UINT uShownSchedule;   // 0: the second resource shows every schedule
        CQKVCalendarData* pExpectedProvider;
        UINT uExpectedSchedule;
    } cases[] = {
        {"own provider, schedule shown", 0, pSame, 5},
        {"own provider, schedule not shown", 7, pSame, 1},
    };
    for (const CASE& c : cases)
    {
        pSecond->GetScheduleIDs()->RemoveAll();
        if (c.uShownSchedule)
            pSecond->GetScheduleIDs()->Add(c.uShownSchedule);
        pSame->RemoveAllEvents();
        SelectTime(other.View(), DT(2024, 3, 5, 9), DT(2024, 3, 5, 9, 30), 0);
        ASSERT_TRUE(other.View()->Paste()) << c.pszWhat;
        CQKVCalendarEventsPtr ptrPasted = pSame->RetrieveDayEvents(DT(2024, 3, 5));
        ASSERT_TRUE(ptrPasted && ptrPasted->GetCount() == 1) << c.pszWhat;
        EXPECT_EQ(c.uExpectedSchedule, ptrPasted->GetAt(0)->GetScheduleID()) << c.pszWhat;
    }

    // No shown provider matches: the selected group's provider and schedule.
    pSecond->SetDataProvider(NULL);
    other.Show();
    SelectTime(other.View(), DT(2024, 3, 6, 9), DT(2024, 3, 6, 9, 30), 0);
    ASSERT_TRUE(other.View()->Paste());
    CQKVCalendarEventsPtr ptrPasted = pOwn->RetrieveDayEvents(DT(2024, 3, 6));
    ASSERT_TRUE(ptrPasted && ptrPasted->GetCount() == 1);
    EXPECT_EQ(1u, ptrPasted->GetAt(0)->GetScheduleID());
    other.DestroyWindow();
}

TEST_F(ViewClipboard, ConnectionStringsLoseTheirPasswordKeys)
{
    struct CASE
    {
        LPCTSTR pszIn, pszOut;
    } cases[] = {
        {_T("Provider=Access;Data Source=c:\\a.mdb;Password=x;"), _T("Provider=Access;Data Source=c:\\a.mdb;")},
        {_T("PWD=x;DSN=cal"), _T("DSN=cal")},
        {_T("Jet OLEDB:Database Password = y ;Provider=Access"), _T("Provider=Access")},
        {_T("Provider=Memory"), _T("Provider=Memory")},
        {_T(""), _T("")},
    };
    for (const CASE& c : cases)
        EXPECT_STREQ(c.pszOut, (LPCTSTR)CQKVCalendarView::RemovePasswordKeys(c.pszIn)) << c.pszIn;
}

// A cut whose data the clipboard refused deletes nothing.
TEST_F(ViewClipboard, RefusedCutKeepsTheEvents)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    SelectEvents({_T("A")});
    // OLE is not started on a thread of its own, so the clipboard refuses there.
    struct CArgs
    {
        CQKVCalendarView* pView;
        BOOL bResult;
    } args = {View(), TRUE};
    HANDLE hThread = ::CreateThread(
        NULL, 0,
        [](LPVOID pv) -> DWORD {
            CArgs* pArgs = (CArgs*)pv;
            pArgs->bResult = pArgs->pView->Cut();
            return 0;
        },
        &args, 0, NULL);
    ASSERT_NE(nullptr, hThread);
    while (::MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    {
        MSG msg;
        while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
            ::DispatchMessage(&msg);
    }
    ::CloseHandle(hThread);
    EXPECT_FALSE(args.bResult);
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00"}), Day(4));
}

// Pasting cut events empties the clipboard only when every one of them was stored.
TEST_F(ViewClipboard, CutEventsStayOnTheClipboardWhenAnAddFails)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    SelectEvents({_T("A")});
    ASSERT_TRUE(View()->Cut());
    std::string cut = ClipboardBytes();

    m_control.GetDataProvider()->Close();
    SelectTime(View(), DT(2024, 3, 5, 9), DT(2024, 3, 5, 9, 30));
    EXPECT_FALSE(View()->Paste());
    EXPECT_EQ(cut, ClipboardBytes());

    ASSERT_TRUE(m_control.GetDataProvider()->Open());
    ASSERT_TRUE(View()->Paste());
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00"}), Day(5));
    EXPECT_TRUE(ClipboardBytes().empty());
}

TEST_F(ViewClipboard, VetoedCopyAndCutLeaveEverythingAlone)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    SelectEvents({_T("A")});
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM lParam) { *(BOOL*)lParam = TRUE; };
    EXPECT_FALSE(View()->Cut());
    EXPECT_FALSE(View()->Copy());
    EXPECT_EQ(2u, recorder.m_arRecords.size());
    EXPECT_TRUE(ClipboardBytes().empty());
    EXPECT_EQ(1u, Day(4).size());
}

// A cut occurrence of a series comes back as a changed occurrence of that series; a copied one is pasted
// as an event of its own, and the series keeps all its occurrences.
TEST_F(ViewClipboard, ACutOccurrenceStaysInItsSeriesACopiedOneLeavesIt)
{
    const struct
    {
        BOOL bCut;
        std::vector<std::string> arTuesday;
        int nPastedState;
    } cases[] = {
        {FALSE, {"Daily 10:00-10:30", "Daily 15:00-15:30"}, qkvCalendarRecurrenceNotRecurring},
        {TRUE, {"Daily 15:00-15:30"}, qkvCalendarRecurrenceException},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bCut ? "cut" : "copy");
        m_control.GetDataProvider()->RemoveAllEvents();
        ASSERT_TRUE(AddDailySeries(m_control.GetDataProvider(), _T("Daily"), DT(2024, 3, 4), 3));
        m_control.Show();
        CTestGroup* pTuesday = View()->GetViewDay(1)->GetViewGroup(0);
        ASSERT_EQ(1, pTuesday->GetViewEventsCount());
        View()->UnselectAllEvents();
        View()->SelectViewEvent(pTuesday->GetViewEvent(0), TRUE);
        ASSERT_TRUE(c.bCut ? View()->Cut() : View()->Copy());

        SelectTime(View(), DT(2024, 3, 5, 15), DT(2024, 3, 5, 15, 30));
        ASSERT_TRUE(View()->Paste());
        EXPECT_EQ(c.arTuesday, Day(5));
        EXPECT_EQ((std::vector<std::string>{"Daily 10:00-10:30"}), Day(4));
        EXPECT_EQ((std::vector<std::string>{"Daily 10:00-10:30"}), Day(6));
        CQKVCalendarEventsPtr ptrTuesday = m_control.GetDataProvider()->RetrieveDayEvents(DT(2024, 3, 5));
        for (int i = 0; i < ptrTuesday->GetCount(); i++)
        {
            if (ptrTuesday->GetAt(i)->GetStartTime().GetHour() == 15)
                EXPECT_EQ(c.nPastedState, ptrTuesday->GetAt(i)->GetRecurrenceState());
        }
    }
}
