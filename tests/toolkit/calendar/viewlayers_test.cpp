// The layered on-screen model under a view: the hit-test record, the message routing of the handler
// tree, the day and group bases (hit order, captions, resources, places, dates) and the view event
// base (texts, icons, multi-day text placement, places).
#include "calendar_view_support.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupTextBlock.h"

#include <framework/OleVariant.h>

using namespace calendar_test;

namespace
{
// Holds the fixture's view. It is declared after the control, so it is destroyed first and lets go
// of the view while the control still exists.
typedef CQKVSmartPtrInternalT<CTestView> CTestViewPtr;

// A week view with one day, 4 March 2024, holding one group, laid out at 200 by 220 pixels. Events
// are put straight into the group, so a test decides exactly which view events exist and in what
// order.
class ViewLayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pView = new CTestView(&m_control, qkvCalendarWeekView);
        m_ptrView = m_pView;
        m_pDay = m_pView->AddDay(DT(2024, 3, 4));
        m_pGroup = m_pDay->AddGroup();
        // The layout comes after the group is added, so that the group is laid out with the day. A
        // test that changes header heights or adds events and then looks at positions has to lay
        // out again.
        m_pDay->AdjustLayout(NULL, CRect(0, 0, 200, 220));
    }

    // The provider creates the event but this helper does not store it there: the caller wraps it
    // in a view event with the group's AddEvent. The default subject serves tests that don't look
    // at texts.
    CQKVCalendarEventPtr NewEvent(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject = _T("Subject"))
    {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        return ptrEvent;
    }

    CTestControl m_control;
    CTestView* m_pView = NULL;
    CTestViewPtr m_ptrView;
    CTestDay* m_pDay = NULL;
    CTestGroup* m_pGroup = NULL;
};

// Returns a raw pointer that the callers hand on to a collection or a group. With NULL the
// resource keeps the name its constructor gave it.
CQKVCalendarResource* NamedResource(LPCTSTR pszName)
{
    CQKVCalendarResource* pResource = new CQKVCalendarResource();
    if (pszName)
        pResource->SetName(pszName);
    return pResource;
}

// A handler whose answers are set by the test and which counts what reaches it.
class CCountingHandler : public CQKVCalendarWMHandler
{
public:
    // The answer stays changeable through m_bHandle, so one handler can take messages in one step
    // of a test and decline them in the next.
    explicit CCountingHandler(BOOL bHandle) : m_bHandle(bHandle) {}
    // The comma operator counts first and then returns the answer, so a declined click is counted
    // too.
    BOOL OnLButtonDown(UINT, CPoint) override { return ++m_nClicks, m_bHandle; }
    BOOL OnTimer(UINT_PTR) override { return ++m_nTimers, m_bHandle; }
    // Moves and the destroy call return nothing, so a handler has no way to stop them on their way
    // to its siblings.
    void OnMouseMove(UINT, CPoint) override { ++m_nMoves; }
    void OnBeforeDestroy() override { ++m_nBeforeDestroy; }
    BOOL m_bHandle;
    int m_nClicks = 0, m_nTimers = 0, m_nMoves = 0, m_nBeforeDestroy = 0;
};

// Supplies the children through the two virtual calls the base class uses to walk the tree. The
// vector holds plain pointers and deletes nothing; the test keeps the children on its stack. An
// entry may be NULL, which the routing has to skip.
class CParentHandler : public CQKVCalendarWMHandler
{
public:
    int GetChildHandlersCount() override { return (int)m_arChildren.size(); }
    CQKVCalendarWMHandler* GetChildHandlerAt(int nIndex) override { return m_arChildren[nIndex]; }
    std::vector<CQKVCalendarWMHandler*> m_arChildren;
};
} // namespace

// A day-view record adds a point to the common fields. Assignment between the two kinds must carry
// the common fields across and neither need nor touch the point.
TEST(HitTestRecord, AssignmentCopiesTheCommonFieldsOnly)
{
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW dayHit;
    EXPECT_EQ(CPoint(-1, -1), dayHit.pt);
    EXPECT_EQ(COleDateTime::null, dayHit.dt.GetStatus());
    EXPECT_EQ(-1, dayHit.nDay);
    dayHit.pt = CPoint(5, 6);
    dayHit.uHitCode = qkvCalendarHitTestDayViewCell | qkvCalendarHitTestDayArea;
    dayHit.nGroup = 2;
    dayHit.dt = DT(2024, 3, 4, 10);
    dayHit.bTimePartValid = TRUE;

    QKV_CALENDAR_HITTESTINFO base;
    base = dayHit;
    // The plain number fixes the combined value of the two flags set above, so renumbering them
    // fails here even though the symbolic names would still agree.
    EXPECT_EQ(0x2001u, base.uHitCode);
    EXPECT_EQ(2, base.nGroup);
    EXPECT_TRUE(base.bTimePartValid);

    // A base record assigned to a day-view record leaves the point alone.
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW other;
    other.pt = CPoint(9, 9);
    other = base;
    EXPECT_EQ(CPoint(9, 9), other.pt);
    EXPECT_EQ(base.dt, other.dt);
    // Copying a day-view record copies its point too.
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW copy(dayHit);
    EXPECT_EQ(CPoint(5, 6), copy.pt);
}

// Dates are fractions of a day, so the spans are seconds divided by 86400. A difference of 0.4 s
// still counts as the same time, one of 0.6 s does not; this absorbs rounding in computed dates.
TEST(HitTestRecord, EqualityNeedsValidDatesWithinHalfASecond)
{
    QKV_CALENDAR_HITTESTINFO a, b;
    a.uHitCode = b.uHitCode = qkvCalendarHitTestDayArea;
    // The hit codes agree here, so the null dates alone make the comparison fail.
    EXPECT_FALSE(a == b) << "records without a date never match";
    a.dt = DT(2024, 3, 4, 10);
    b.dt = a.dt + COleDateTimeSpan(0.4 / 86400);
    EXPECT_TRUE(a == b);
    b.dt = a.dt + COleDateTimeSpan(0.6 / 86400);
    EXPECT_FALSE(a == b);
    b.dt = a.dt;
    // The dates are equal again, so the event index is the one difference left and must be enough.
    b.nEvent = 3;
    EXPECT_FALSE(a == b);
}

TEST(HandlerTree, ClicksAndTimersStopAtTheFirstTakerWhileMovesReachEveryone)
{
    CParentHandler parent;
    CCountingHandler first(FALSE), taker(TRUE), last(TRUE);
    // The order matters: a child that declines, a hole, the one that takes the message, and one
    // behind it that would also take it. A click goes to first, skips NULL, stops at taker and
    // never gets to last, giving counts of 1, 1 and 0.
    parent.m_arChildren = {&first, NULL, &taker, &last};

    EXPECT_TRUE(parent.OnLButtonDown(0, CPoint(1, 1)));
    EXPECT_TRUE(parent.OnTimer(42));
    parent.OnMouseMove(0, CPoint(1, 1));
    parent.OnBeforeDestroy();
    EXPECT_EQ(1, first.m_nClicks);
    EXPECT_EQ(1, taker.m_nClicks);
    EXPECT_EQ(0, last.m_nClicks);
    EXPECT_EQ(0, last.m_nTimers);
    EXPECT_EQ(1, last.m_nMoves);
    EXPECT_EQ(1, last.m_nBeforeDestroy);

    // With no taker left the parent has to answer FALSE itself, so that its caller knows the click
    // is still free.
    taker.m_bHandle = FALSE;
    last.m_bHandle = FALSE;
    EXPECT_FALSE(parent.OnLButtonDown(0, CPoint(1, 1)));
}

TEST(HandlerTree, TheLastReleaseRunsOnBeforeDestroyFirst)
{
    // The counter is static because a local class can't use the function's automatic variables,
    // and because it must still be readable once the object is gone.
    static int s_nBeforeDestroy = 0;
    class CDying : public CQKVCalendarWMHandler
    {
    public:
        void OnBeforeDestroy() override { s_nBeforeDestroy++; }
    };
    CDying* pDying = new CDying();
    // A new handler starts with one reference, so this release is the last. The call has to come
    // before destruction begins: from the base destructor a virtual call would no longer reach the
    // override in CDying.
    pDying->InternalRelease();
    EXPECT_EQ(1, s_nBeforeDestroy);
}

// Places overlapping areas on top of each other, so that the code returned shows which one the hit
// test asks first.
TEST_F(ViewLayers, DayHitTestOrder)
{
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));
    m_pGroup->SetHeaderHeight(16);
    CTestEvent* pViewEvent = m_pGroup->AddEvent(ptrEvent);
    // Laid out again because the header height and the event are newer than the layout in SetUp.
    // The rectangles below are set afterwards, as a layout gives events positions of its own.
    m_pDay->AdjustLayout(NULL, CRect(0, 0, 200, 220));
    // An event rectangle reaching over the headers.
    pViewEvent->SetRects(CRect(0, 0, 200, 60));
    m_pDay->SetExpandSignRect(CRect(180, 200, 200, 220));

    // A point and the expected answer. An index of -1 means the hit belongs to the day itself: the
    // expand button reports no group although it lies over the group's area, while empty space at
    // y 150, below the event's bottom of 60, still reports group 0.
    struct CASE
    {
        CPoint pt;
        UINT uCode;
        int nGroup;
        int nEvent;
    } cases[] = {
        {CPoint(50, 10), qkvCalendarHitTestDayHeader, -1, -1},  // the day header beats the event
        {CPoint(50, 25), qkvCalendarHitTestGroupHeader, 0, -1}, // the group header comes before events
        {CPoint(50, 40), qkvCalendarHitTestEventTextArea, 0, 0},
        {CPoint(2, 40), qkvCalendarHitTestEventDragArea, 0, 0},
        {CPoint(190, 210), qkvCalendarHitTestDayExpandButton, -1, -1},
        {CPoint(50, 150), qkvCalendarHitTestDayArea, 0, -1},
    };
    for (const CASE& c : cases)
    {
        // A fresh record for each point, so that an index left from the previous case can't pass
        // for an answer.
        QKV_CALENDAR_HITTESTINFO hit;
        ASSERT_TRUE(m_pView->HitTestEx(c.pt, &hit)) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(c.uCode, hit.uHitCode) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(0, hit.nDay);
        EXPECT_EQ(c.nGroup, hit.nGroup) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(c.nEvent, hit.nEvent) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(DT(2024, 3, 4), hit.dt);
    }

    // Outside every day: nothing, and the record keeps its initial values.
    QKV_CALENDAR_HITTESTINFO miss;
    EXPECT_FALSE(m_pView->HitTestEx(CPoint(250, 10), &miss));
    EXPECT_EQ(-1, miss.nDay);
    EXPECT_EQ(-1, miss.nGroup);

    // Under a theme the expand sign is the theme's: the point falls through to the groups.
    m_control.SetTheme(new CQKVCalendarTheme());
    QKV_CALENDAR_HITTESTINFO hit;
    // The same point gave the expand button with group -1 in the table above; now it gives the day
    // area of group 0.
    ASSERT_TRUE(m_pView->HitTestEx(CPoint(190, 210), &hit));
    EXPECT_EQ((UINT)qkvCalendarHitTestDayArea, hit.uHitCode);
    EXPECT_EQ(0, hit.nGroup);
    m_control.SetTheme(NULL);
}

TEST_F(ViewLayers, DayWithoutGroupsAndDayWithTwoGroups)
{
    // With a second group there is no single list of events to lend, so the day reports none
    // although its first group holds one. Index 2 is then just past the end and must give NULL, as
    // -1 does.
    m_pDay->AddGroup();
    m_pGroup->AddEvent(NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10)));
    EXPECT_EQ(0, m_pDay->GetViewEventsCount()) << "only a day with one group lends its events";
    EXPECT_EQ(NULL, m_pDay->GetViewEvent_(0));
    EXPECT_EQ(NULL, m_pDay->GetViewGroup(2));
    EXPECT_EQ(NULL, m_pDay->GetViewGroup(-1));

    // The second day lies to the right of the first, from x 200 to 400. Having no groups it
    // answers for itself: the hit names day 1 and leaves the group at -1.
    CTestDay* pEmpty = m_pView->AddDay(DT(2024, 3, 5));
    pEmpty->AdjustLayout(NULL, CRect(200, 0, 400, 220));
    QKV_CALENDAR_HITTESTINFO hit;
    ASSERT_TRUE(m_pView->HitTestEx(CPoint(300, 100), &hit));
    EXPECT_EQ((UINT)qkvCalendarHitTestDayArea, hit.uHitCode);
    EXPECT_EQ(1, hit.nDay);
    EXPECT_EQ(-1, hit.nGroup);
    EXPECT_EQ(1, pEmpty->GetDayIndex());
}

// The setter returns the date it replaces and drops the time, so 5 March 10:30 becomes 5 March.
TEST_F(ViewLayers, SetDayDateKeepsTheWholeDay)
{
    COleDateTime dtOld = m_pDay->SetDayDate(DT(2024, 3, 5, 10, 30));
    EXPECT_EQ(DT(2024, 3, 4), dtOld);
    EXPECT_EQ(DT(2024, 3, 5), m_pDay->GetDayDate());
    m_pDay->SetDayDate(DT(2024, 3, 6) - COleDateTimeSpan(0.4 / 86400));
    // A date 0.4 s short of midnight must become 6 March. Plain truncation would give 5 March and
    // shift the day by one whenever arithmetic lands just below midnight.
    EXPECT_EQ(DT(2024, 3, 6), m_pDay->GetDayDate());
}

TEST_F(ViewLayers, GroupCaptionJoinsTheNamesAndAsksTheApplication)
{
    // The results fit a separator that is added only once there is text before it. An empty first
    // name leaves nothing, so "B" follows without a comma; after "A" an empty name still adds one,
    // giving "A, " and then "A, , B". A null entry adds nothing at all.
    struct CASE
    {
        std::vector<LPCTSTR> arNames;   // NULL: a null entry
        LPCTSTR pszCaption;
    } cases[] = {
        {{_T("A"), NULL, _T("B")}, _T("A, B")},
        {{_T(""), _T("B")}, _T("B")},
        {{_T("A"), _T(""), _T("B")}, _T("A, , B")},
    };
    for (const CASE& c : cases)
    {
        CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
        for (LPCTSTR pszName : c.arNames)
            ptrResources->Add(pszName ? NamedResource(pszName) : NULL, FALSE);
        m_pGroup->SetResources(ptrResources);
        EXPECT_STREQ(c.pszCaption, m_pGroup->GetCaption());
    }

    // Attached after the loop, so only the next caption is recorded. The notification carries the
    // group in wParam and the address of the caption in lParam, and what the receiver writes there
    // is what GetCaption returns.
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_GROUP_CAPTION});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM, LPARAM lParam) { *(CString*)lParam = _T("Renamed"); };
    EXPECT_STREQ(_T("Renamed"), m_pGroup->GetCaption());
    ASSERT_EQ(1u, recorder.m_arRecords.size());
    EXPECT_EQ((WPARAM)m_pGroup, recorder.m_arRecords[0].wParam);
}

TEST_F(ViewLayers, ResourcesOfDaysAndGroups)
{
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED});
    EXPECT_EQ(m_control.GetResources(), m_pDay->GetResources()) << "without its own, the day follows the view";

    CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
    ptrResources->Add(NamedResource(_T("A")), FALSE);
    ptrResources->Add(NamedResource(_T("B")), FALSE);
    m_pDay->SetResources(ptrResources);
    ASSERT_NE(m_control.GetResources(), m_pDay->GetResources());
    // The day's own collection passed to itself keeps its entries.
    m_pDay->SetResources(m_pDay->GetResources());
    // A setter that emptied its collection before copying from the argument would end with 0 here,
    // since both are the same object.
    EXPECT_EQ(2, m_pDay->GetResources()->GetCount());
    m_pDay->SetResources(NULL);
    EXPECT_EQ(m_control.GetResources(), m_pDay->GetResources());
    m_pDay->SetResources(NULL);   // nothing to drop: no notification
    // Three changes were reported: setting the collection, setting it to itself and dropping it.
    // The second NULL changed nothing and must stay silent, since a notification would announce a
    // change that didn't happen.
    ASSERT_EQ(3u, recorder.m_arRecords.size());
    EXPECT_EQ(2u, recorder.m_arRecords[0].wParam);
    EXPECT_EQ((LPARAM)m_pDay, recorder.m_arRecords[0].lParam);

    // Schedule and provider of a group come from its first resource.
    EXPECT_EQ(NULL, m_pGroup->GetDataProvider());
    EXPECT_EQ(0u, m_pGroup->GetScheduleID());
    CQKVCalendarResource* pResource = NamedResource(_T("A"));
    // The resource is filled in after it was added, and the group sees the schedule id and
    // provider: it keeps the object itself, not a copy.
    m_pGroup->AddResource(pResource, FALSE);
    EXPECT_EQ(0u, m_pGroup->GetScheduleID()) << "a resource without schedule ids";
    pResource->GetScheduleIDs()->Add(7);
    pResource->SetDataProvider(m_control.GetDataProvider(), FALSE);
    EXPECT_EQ(7u, m_pGroup->GetScheduleID());
    EXPECT_EQ(m_control.GetDataProvider(), m_pGroup->GetDataProvider());
}

TEST_F(ViewLayers, ExchangeEventPlace)
{
    CTestEvent* pA = m_pGroup->AddEvent(NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10)));
    CTestEvent* pB = m_pGroup->AddEvent(NewEvent(DT(2024, 3, 4, 11), DT(2024, 3, 4, 12)));
    // The layout hands out places in the order the events were added, starting below y 20.
    m_pGroup->AdjustLayout(NULL, CRect(0, 20, 200, 220));
    ASSERT_EQ(0, pA->GetEventPlaceNumber());
    ASSERT_EQ(1, pB->GetEventPlaceNumber());

    m_pGroup->ExchangeEventPlace(pA, 1);
    EXPECT_EQ(1, pA->GetEventPlaceNumber());
    EXPECT_EQ(0, pB->GetEventPlaceNumber());
    // The exchange shifts the rectangles by rows of 18 and does not lay out again. A goes from 20
    // to 38, and B from the 40 the layout gave it to 22, so neither lands exactly on the other's
    // old top.
    EXPECT_EQ(20 + 18, pA->GetEventRect().top) << "moved by one row of the view's height";
    EXPECT_EQ(20 + 20 - 18, pB->GetEventRect().top);

    // To a place nobody holds: only the given event moves; to its own place: nothing.
    m_pGroup->ExchangeEventPlace(pA, 5);
    EXPECT_EQ(5, pA->GetEventPlaceNumber());
    EXPECT_EQ(0, pB->GetEventPlaceNumber());
    CRect rcBefore = pA->GetEventRect();
    m_pGroup->ExchangeEventPlace(pA, 5);
    EXPECT_EQ(rcBefore, pA->GetEventRect());
    EXPECT_EQ(pB, m_pGroup->GetViewEventByPlace(0));
    EXPECT_EQ(pA, m_pGroup->FindViewEvent(pA->GetEvent()));
    EXPECT_EQ(NULL, m_pGroup->FindViewEvent(NULL));
}

TEST_F(ViewLayers, ItemTexts)
{
    // 300 characters, longer than the 255 at which item texts are cut.
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9, 5), DT(2024, 3, 4, 10, 30), CString(_T('x'), 300));
    CTestEvent* pViewEvent = m_pGroup->AddEvent(ptrEvent);
    // Expected times are built with the view's own formatter, so the test doesn't depend on the
    // time format in use.
    CString strStart = m_pView->FormatEventTime(ptrEvent->GetStartTime());
    CString strEnd = m_pView->FormatEventTime(ptrEvent->GetEndTime());

    EXPECT_EQ(strStart + _T("-") + strEnd, pViewEvent->GetItemText(qkvCalendarItemTextStartTime | qkvCalendarItemTextEndTime));
    EXPECT_EQ(strEnd, pViewEvent->GetItemText(qkvCalendarItemTextEndTime)) << "no leading dash";
    EXPECT_TRUE(pViewEvent->GetItemText(0x80).IsEmpty());
    EXPECT_STREQ(_T("given"), pViewEvent->GetItemText(qkvCalendarItemTextSubject, _T("given")));

    // The markup template alone is never cut, whatever other flags come with its own; its paths become
    // the event's texts.
    CString strTemplate = _T(" \t\r\n/Calendar/Events/Event/Subject \n");
    // The template is now 36 + 300 = 336 characters long, past the cut, and most of it is blanks
    // that the markup text must not show.
    strTemplate += CString(_T(' '), 300);
    ptrEvent->GetCustomProperties()->SetProperty(_T("qkvMarkupTemplate"), COleVariant(strTemplate));
    const CString strLong(_T('y'), 300);
    // The flags, an optional default text and the expected length. The subject, the subject
    // combined with the template flag, and a default passed for the template are cut from 300 to
    // 255; the template asked for alone keeps its 336.
    const struct
    {
        DWORD dwFlags;
        LPCTSTR pszDefault;
        int nLength;
    } arCuts[] = {
        {qkvCalendarItemTextSubject, NULL, 255},
        {qkvCalendarItemTextSubject | qkvCalendarItemTextMarkupTemplate, NULL, 255},
        {qkvCalendarItemTextMarkupTemplate, strLong, 255},
        {qkvCalendarItemTextMarkupTemplate, NULL, strTemplate.GetLength()},
    };
    for (const auto& c : arCuts)
        EXPECT_EQ(c.nLength, pViewEvent->GetItemText(c.dwFlags, c.pszDefault).GetLength())
            << std::hex << c.dwFlags << (c.pszDefault ? " with a default" : "");
    ptrEvent->SetSubject(_T("Lunch"));
    // Exactly the subject: the path was replaced and the blanks around it were dropped.
    EXPECT_STREQ(_T("Lunch"), pViewEvent->GetMarkupText());

    // Receivers that asked for a kind may change it, even while notifications are off.
    m_control.GetPaintManager()->SetDynamicTextFlags(qkvCalendarItemTextLocation);
    m_control.EnableSendNotifications(FALSE);
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS* pParams = (QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
        *pParams->pstrText = _T("Room 7");
    };
    EXPECT_STREQ(_T("Room 7"), pViewEvent->GetItemTextLocation());
    EXPECT_STREQ(_T("Lunch"), pViewEvent->GetItemTextSubject()) << "subjects were not asked for";
    // One notification for two texts: the location's flag was set in the dynamic text flags, the
    // subject's was not, so the subject was returned without asking.
    EXPECT_EQ(1, recorder.Count(QKV_NC_CALENDAR_GET_ITEM_TEXT));
}

TEST_F(ViewLayers, MarkupShowsEventTextsExactly)
{
    // An event's texts are data, whatever characters they hold: none may break the template or add to it.
    const LPCTSTR c_texts[] = {
        _T("Tom & Jerry"), _T("a<b>c"), _T("Bob's \"big\" day"), _T("&amp;"),
        _T("x' Tag='{StaticResource {StaticResource"), _T("&<>'\"&<'>\""),
        _T("</TextBlock><TextBlock>"), _T("/Calendar/Events/Event/Body"),
    };
    // Puts hostile-looking texts through a template with three paths, then reads the built element
    // back and compares what it would show.
    m_control.EnableMarkup(TRUE);
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));
    ptrEvent->GetCustomProperties()->SetProperty(
        _T("qkvMarkupTemplate"),
        COleVariant(_T("<TextBlock>/Calendar/Events/Event/Subject|/Calendar/Events/Event/Location|")
                    _T("/Calendar/Events/Event/Body</TextBlock>")));
    CTestEvent* pViewEvent = m_pGroup->AddEvent(ptrEvent);
    for (LPCTSTR pszText : c_texts)
    {
        ptrEvent->SetSubject(pszText);
        ptrEvent->SetLocation(pszText);
        ptrEvent->SetBody(pszText);
        // Fetched again after the texts change, so an element kept from the previous text would
        // fail the comparison. If a text broke the template or changed its root, the cast would
        // give no text block.
        CQKVMarkupTextBlock* pTextBlock = QKVMarkupDynamicCastT<CQKVMarkupTextBlock>(pViewEvent->GetMarkupUIElement());
        ASSERT_TRUE(pTextBlock != NULL) << CT2A(pszText);
        CString strShown;
        CQKVMarkupInlineCollection* pInlines = pTextBlock->GetInlines();
        for (int i = 0; i < pInlines->GetCount(); i++)
        {
            CQKVMarkupRun* pRun = QKVMarkupDynamicCastT<CQKVMarkupRun>(pInlines->GetInline(i));
            // An inline that is not a run shows up as a marker, so an element that slipped in from
            // an event's text can't go unnoticed. "Tom & Jerry" must come back as "Tom & Jerry|Tom
            // & Jerry|Tom & Jerry".
            strShown += pRun ? pRun->GetText() : _T("<element>");
        }
        CString strText(pszText);
        EXPECT_EQ(strText + _T("|") + strText + _T("|") + strText, strShown);
    }
}

TEST_F(ViewLayers, ToolTipTexts)
{
    CQKVCalendarEventPtr ptrSame = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 9), _T("Call"));
    CQKVCalendarEventPtr ptrSpan = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("Meeting"));
    CQKVCalendarEventPtr ptrMulti = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 6, 10), _T("Trip"));
    CString strNine = m_pView->FormatEventTime(DT(2024, 3, 4, 9));
    CString strTen = m_pView->FormatEventTime(DT(2024, 3, 4, 10));
    // Three forms: an event that ends when it starts shows one time, one within a day shows both,
    // and one over several days shows its subject alone.
    EXPECT_EQ(strNine + _T(" Call"), m_pGroup->AddEvent(ptrSame)->GetToolTipText());
    EXPECT_EQ(strNine + _T("-") + strTen + _T(" Meeting"), m_pGroup->AddEvent(ptrSpan)->GetToolTipText());
    EXPECT_STREQ(_T("Trip"), m_pGroup->AddEvent(ptrMulti)->GetToolTipText());
}

TEST_F(ViewLayers, StateIconsStackInTallEventsAndLineUpInFlatOnes)
{
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));
    ptrEvent->SetReminder(TRUE);
    ptrEvent->SetPrivate(TRUE);
    ptrEvent->SetMeeting(TRUE);
    CTestEvent* pViewEvent = m_pGroup->AddEvent(ptrEvent);

    // Tall enough to stack: the icons are 11 high and start 2 below the top, at 12, 23 and 34. The
    // returned width is that of the widest, 15.
    int nWidth = pViewEvent->CalcIconsRect(CRect(10, 10, 200, 80));
    EXPECT_EQ(CRect(10, 12, 25, 23), pViewEvent->GetReminderIconRect());
    EXPECT_EQ(CRect(10, 23, 21, 34), pViewEvent->GetPrivateIconRect()) << "below the reminder";
    EXPECT_EQ(CRect(10, 34, 25, 45), pViewEvent->GetMeetingIconRect());
    EXPECT_EQ(15, nWidth);

    // At 20 high there is no room for a column, so the icons run to the right from 10 to 25, 36
    // and 51. The width is now the sum 15 + 11 + 15 = 41.
    nWidth = pViewEvent->CalcIconsRect(CRect(10, 10, 200, 30));
    EXPECT_EQ(CRect(25, 12, 36, 23), pViewEvent->GetPrivateIconRect()) << "right of the reminder";
    EXPECT_EQ(CRect(36, 12, 51, 23), pViewEvent->GetMeetingIconRect());
    EXPECT_EQ(41, nWidth);

    // Clipped to the rectangle's right edge.
    pViewEvent->CalcIconsRect(CRect(10, 10, 30, 30));
    EXPECT_EQ(30, pViewEvent->GetMeetingIconRect().right);
    // Unclipped this icon would start at 36. Both edges are held at 30, which leaves it empty
    // instead of reversed.
    EXPECT_EQ(30, pViewEvent->GetMeetingIconRect().left);
}

// An event without state icons keeps all four at the corner, a line tall and clipped like the others.
TEST_F(ViewLayers, StateIconsOfAnEventWithoutAnyKeepToTheCorner)
{
    CTestEvent* pViewEvent = m_pGroup->AddEvent(NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10)));
    // The second rectangle has its right edge left of its left edge. The icons then sit at the
    // right edge, 5, and end at 17, the bottom of 15 plus the same offset of 2, instead of 23.
    const struct
    {
        CRect rc;
        CRect rcIcon;
    } arCases[] = {{CRect(10, 10, 200, 30), CRect(10, 12, 10, 23)}, {CRect(10, 10, 5, 15), CRect(5, 12, 5, 17)}};
    for (const auto& c : arCases)
    {
        EXPECT_EQ(0, pViewEvent->CalcIconsRect(c.rc));
        for (CRect rcIcon : {pViewEvent->GetReminderIconRect(), pViewEvent->GetPrivateIconRect(),
                             pViewEvent->GetMeetingIconRect(), pViewEvent->GetRecurrenceIconRect()})
            EXPECT_EQ(c.rcIcon, rcIcon) << c.rc.right;
    }
}

TEST_F(ViewLayers, MultiDayTextPlacement)
{
    // The event starts the day before the shown day and ends two days after it, so the group shows
    // a middle piece.
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 3, 9), DT(2024, 3, 6, 10));
    ptrEvent->SetReminder(TRUE);
    CTestEvent* pViewEvent = m_pGroup->AddEvent(ptrEvent);

    // A wide piece: the subject is centred, the icon just left of it.
    pViewEvent->SetRects(CRect(0, 0, 200, 18));
    pViewEvent->SetTextExtent(CSize(40, 12));
    // Runs after the rectangle and text extent are set, because the placement is worked out from
    // them.
    pViewEvent->OnPostAdjustLayout();
    EXPECT_FALSE(pViewEvent->IsMultiDayTextAlign());
    EXPECT_EQ(CRect(4, 0, 196, 18), pViewEvent->GetTextRect());
    // The middle of the piece at 100, less half the text (20), the icon (15) and a gap of 3, puts
    // the icon at 62.
    EXPECT_EQ(100 - 20 - 15 - 3, pViewEvent->GetReminderIconRect().left);

    // A piece narrower than its clocks: the text never passes its right edge minus one.
    pViewEvent->SetRects(CRect(0, 0, 12, 18));
    pViewEvent->SetStartTimeRect(CRect(0, 0, 15, 15));
    pViewEvent->SetEndTimeRect(CRect(0, 0, 15, 15));
    pViewEvent->OnPostAdjustLayout();
    EXPECT_TRUE(pViewEvent->IsMultiDayTextAlign());
    // Clocks of 15 don't fit into 12 pixels, yet the text rectangle may at worst be empty, never
    // reversed, and the event's own rectangle stays as it was.
    EXPECT_LE(pViewEvent->GetTextRect().left, pViewEvent->GetTextRect().right);
    EXPECT_TRUE(pViewEvent->GetTextRect().IsRectEmpty()) << "the icons take the whole width";
    EXPECT_EQ(pViewEvent->GetEventRect(), CRect(0, 0, 12, 18));
}

TEST_F(ViewLayers, SelectedViewEventsFindBySameEventAndTimes)
{
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));
    // The clone keeps the event's id and differs by its times, so a search by id alone would
    // wrongly find it.
    CQKVCalendarEventPtr ptrMoved = ptrEvent->CloneEvent();
    ptrMoved->MoveEvent(DT(2024, 3, 4, 11));
    CQKVSmartPtrInternalT<CQKVCalendarViewEvents> ptrList(new CQKVCalendarViewEvents());
    // Two view events of the same event are listed. Find returns the first, and a single Remove
    // must take out both, or a stale entry would stay selected.
    ptrList->Add(new CTestEvent(ptrEvent, m_pGroup), FALSE);
    ptrList->Add(new CTestEvent(ptrEvent, m_pGroup), FALSE);
    EXPECT_EQ(0, ptrList->Find(ptrEvent.GetInterface()));
    EXPECT_EQ(-1, ptrList->Find(ptrMoved.GetInterface())) << "same ids, other times";
    ptrList->Remove(ptrEvent.GetInterface());
    EXPECT_EQ(0, ptrList->GetCount());
}
