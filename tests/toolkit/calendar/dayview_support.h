// Fixtures of the day-view tests: a real calendar control as a child of one large, visible host that
// is never activated (Xvfb is 1280 x 1024), on a fixed clock (Wednesday 6 March 2024, 10:00), in the
// en-US locale, and a way to hold Shift for GetKeyState.
#pragma once

#include "calendar_view_support.h"
#include "common/window_test_support.h"

#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/views/QKVCalendarDayView.h"

#include "fixed_calendar.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace calendar_test
{
inline std::string DateTimeText(const COleDateTime& dt)
{
    if (dt.GetStatus() != COleDateTime::valid)
        return "(not valid)";
    char sz[32];
    sprintf(sz, "%04d-%02d-%02d %02d:%02d:%02d", dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(),
            dt.GetMinute(), dt.GetSecond());
    return sz;
}

// Two valid date-times within half a second.
inline ::testing::AssertionResult SameDateTime(const char* pszExpected, const char* pszActual,
                                               const COleDateTime& dtExpected, const COleDateTime& dtActual)
{
    if (dtExpected.GetStatus() == COleDateTime::valid && dtActual.GetStatus() == COleDateTime::valid &&
        CQKVCalendarUtils::IsEqualDateTime(dtExpected, dtActual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << pszActual << " is " << DateTimeText(dtActual) << ", expected "
                                         << DateTimeText(dtExpected) << " (" << pszExpected << ")";
}
#define EXPECT_DT(expected, actual) EXPECT_PRED_FORMAT2(calendar_test::SameDateTime, expected, actual)

using wndtest::CKeyStateScope;

// The group's first view event with that subject; NULL for none.
inline CQKVCalendarDayViewEvent* FindViewEvent(CQKVCalendarDayViewGroup* pGroup, LPCTSTR pszSubject)
{
    for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        if (pViewEvent->GetEvent() && pViewEvent->GetEvent()->GetSubject() == pszSubject)
            return pViewEvent;
    }
    return NULL;
}

// What a view's press handling leaves behind: the button held, and whether the next stored change starts a new
// undo step (the press that ended an in-place edit does not start one).
struct CViewPressState : CQKVCalendarView
{
    static BOOL ButtonDown(CQKVCalendarView* pView) { return pView->*&CViewPressState::m_bMouseButtonDown; }
    static BOOL NewUndoStep(CQKVCalendarView* pView) { return pView->*&CViewPressState::m_bStartNewUndoGroup; }
};

typedef CQKVSmartPtrInternalT<CQKVCalendarDayView> CDayViewPtr;

// A day view of a control without a window, laid out by hand.
class DayViewModel : public ::testing::Test
{
protected:
    DayViewModel() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409), m_ptrView(new CQKVCalendarDayView(&m_control)) {}

    // Shows the days and lays the view out in a rectangle of that size.
    void Show(COleDateTime dtFirst, int nDays, int cx = 400, int cy = 1000)
    {
        m_ptrView->ShowDays(dtFirst, dtFirst + COleDateTimeSpan(nDays - 1, 0, 0, 0));
        Layout(cx, cy);
    }
    void Layout(int cx = 400, int cy = 1000) { m_ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, cx, cy), TRUE); }
    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject, BOOL bAllDay = FALSE)
    {
        CQKVCalendarData* pProvider = m_control.GetDataProvider();
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetAllDayEvent(bAllDay);
        pProvider->AddEvent(ptrEvent);
        return ptrEvent;
    }
    CQKVCalendarDayViewGroup* Group(int nDay = 0, int nGroup = 0)
    {
        CQKVCalendarDayViewDay* pDay = m_ptrView->GetViewDay(nDay);
        return pDay ? pDay->GetViewGroup(nGroup) : NULL;
    }
    CQKVCalendarDayViewEvent* Find(LPCTSTR pszSubject, int nDay = 0, int nGroup = 0)
    {
        return FindViewEvent(Group(nDay, nGroup), pszSubject);
    }

    CClockScope m_clock;
    CLocaleScope m_locale;
    CQKVCalendarControl m_control;
    CDayViewPtr m_ptrView;
    CDib m_dib{16, 16};
};

class DayViewControl : public ::testing::Test
{
protected:
    // A screen-sized host, shown off-screen: Wine never maps it, so destroying it cannot race the
    // X server (a mapped one of this size sometimes failed to unmap on a busy machine).
    static void SetUpTestSuite()
    {
        s_pHost = new CHostWindow(1280, 1024, FALSE);
        s_pHost->SetWindowPos(NULL, -3000, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        s_pHost->ShowWindow(SW_SHOWNA);
    }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }

    DayViewControl() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409) {}

    // The control at (0, 0) of the host; it opens on today in the day view.
    void Create(int cx, int cy)
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, cx, cy), s_pHost, 1);
    }
    CQKVCalendarDayView* View() { return DYNAMIC_DOWNCAST(CQKVCalendarDayView, m_control.GetDayView()); }
    CQKVCalendarDayViewGroup* Group(int nDay, int nGroup)
    {
        CQKVCalendarDayViewDay* pDay = View()->GetViewDay(nDay);
        return pDay ? pDay->GetViewGroup(nGroup) : NULL;
    }
    CQKVCalendarDayViewEvent* FindEvent(int nDay, int nGroup, LPCTSTR pszSubject)
    {
        return FindViewEvent(Group(nDay, nGroup), pszSubject);
    }
    // Populates and lays out as the control does after a change.
    void Refresh()
    {
        m_control.Populate();
        m_control.AdjustLayout();
    }
    // The centre of a row of a group.
    CPoint CellPoint(CQKVCalendarDayViewGroup* pGroup, int nRow)
    {
        CRect rc = pGroup->GetCellRect(nRow);
        return rc.CenterPoint();
    }
    // The picture the control paints, through WM_PRINTCLIENT.
    void Print(CDib& dib)
    {
        m_control.RedrawControl(TRUE);
        m_control.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.DC()->GetSafeHdc(), PRF_CLIENT);
    }

    static inline CHostWindow* s_pHost = NULL;
    CClockScope m_clock;
    CLocaleScope m_locale;
    CQKVCalendarControl m_control;
};
// Checks that every event of a month or week cell's group, shown or hidden below the cell, answers the
// size of its text ("subject (location)") as measured anew in the day-view event part's font on the DC,
// and offers its tooltip exactly when that text is cut short. Returns how many are hidden; each of them
// is hit nowhere.
template <class THitTest, class TGroup>
int ExpectCellTextSizesMeasuredAnew(CQKVCalendarControl* pControl, CDC* pDC, TGroup* pGroup)
{
    int nHidden = 0;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        auto* pViewEvent = pGroup->GetViewEvent(i);
        CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
        CString strText = pEvent->GetSubject();
        if (!pEvent->GetLocation().IsEmpty())
            strText += _T(" (") + pEvent->GetLocation() + _T(")");
        SCOPED_TRACE(::testing::Message() << "event " << i);
        const CSize sz = pControl->GetPaintManager()->m_pDayViewEventPart->GetTextExtent(pDC, strText);
        EXPECT_EQ(sz, pViewEvent->GetTextSize());
        EXPECT_EQ(pViewEvent->GetTextRect().Width() < sz.cx, pViewEvent->IsToolTipEnabled());
        if (pViewEvent->IsVisible())
            continue;
        nHidden++;
        THitTest hit;
        EXPECT_FALSE(pViewEvent->HitTestEx(pViewEvent->GetEventRect().CenterPoint(), &hit));
    }
    return nHidden;
}

// Gives the events' texts a large custom font (32 px Tahoma); the caller deletes it when done.
inline void SetLargeEventFont(CQKVCalendarPaintManager::CDayViewEventPart* pPart)
{
    LOGFONT lf = {};
    lf.lfHeight = -32;
    lstrcpy(lf.lfFaceName, _T("Tahoma"));
    pPart->m_fntText.m_fntCustom.CreateFontIndirect(&lf);
}

// Lays out a crowded month or week cell (fnLayout answers its group) with the application giving the
// events' subjects, and checks that only the events shown are asked for theirs during the layout; a
// hidden event asks when its size or tooltip is asked for, and answers them in the font the layout
// measured in, even after the font has changed. The cell must hide two events or more.
template <class TGroup>
void ExpectHiddenTextsAskedWhenNeeded(CQKVCalendarControl* pControl, CDC* pDC, std::function<TGroup*()> fnLayout)
{
    static std::set<CQKVCalendarViewEvent*> s_setAsked;
    s_setAsked.clear();
    CNotificationRecorder recorder(pControl->GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        auto* pParams = (QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
        if (pParams->nItem != qkvCalendarItemTextSubject)
            return;
        s_setAsked.insert(pParams->pViewEvent);
        *pParams->pstrText += _T(", as the application words it at length");
    };
    CQKVCalendarPaintManager* pPaintManager = pControl->GetPaintManager();
    pPaintManager->SetDynamicTextFlags(qkvCalendarItemTextSubject);
    TGroup* pGroup = fnLayout();
    std::vector<CQKVCalendarViewEvent*> arHidden;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        if (!pViewEvent->IsVisible())
            arHidden.push_back(pViewEvent);
        EXPECT_EQ(pViewEvent->IsVisible() != FALSE, s_setAsked.count(pViewEvent) == 1) << "event " << i;
    }
    ASSERT_GE(arHidden.size(), 2u);
    auto Text = [](CQKVCalendarViewEvent* pViewEvent) {
        CString strText = pViewEvent->PeekEvent()->GetSubject() + _T(", as the application words it at length");
        if (!pViewEvent->PeekEvent()->GetLocation().IsEmpty())
            strText += _T(" (") + pViewEvent->PeekEvent()->GetLocation() + _T(")");
        return strText;
    };
    CQKVCalendarPaintManager::CDayViewEventPart* pPart = pPaintManager->m_pDayViewEventPart;
    const CSize szFirst = pPart->GetTextExtent(pDC, Text(arHidden[0]));
    EXPECT_EQ(szFirst, arHidden[0]->GetTextSize());
    EXPECT_TRUE(arHidden[0]->IsToolTipEnabled()) << "the application's text is cut short";
    EXPECT_EQ(1u, s_setAsked.count(arHidden[0]));

    // The font grows with no layout after it: the last hidden event measures in the layout's font.
    const CSize szLast = pPart->GetTextExtent(pDC, Text(arHidden.back()));
    SetLargeEventFont(pPart);
    EXPECT_GT(pPart->GetTextExtent(pDC, Text(arHidden.back())).cx, szLast.cx);
    EXPECT_EQ(szLast, arHidden.back()->GetTextSize());
    pPart->m_fntText.m_fntCustom.DeleteObject();
    pPaintManager->SetDynamicTextFlags(0);
}
// Lays out a month or week cell (fnLayout populates, lays out and answers its group) with the texts as
// the events have them, then with the application giving the subjects, then as they are again: every
// event of the cell, shown or hidden, a piece of a bar too, answers the size of the text it shows at the
// time, although its event and the font stay the same. The cell must hold a piece of a bar.
template <class TGroup>
void ExpectTextSizesFollowTheApplicationsSubjects(CQKVCalendarControl* pControl, CDC* pDC,
                                                  std::function<TGroup*()> fnLayout)
{
    static const LPCTSTR s_pszWords = _T(", as the application words it at length");
    CNotificationRecorder recorder(pControl->GetConnection(), {QKV_NC_CALENDAR_GET_ITEM_TEXT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM) {
        auto* pParams = (QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
        if (pParams->nItem == qkvCalendarItemTextSubject)
            *pParams->pstrText += s_pszWords;
    };
    CQKVCalendarPaintManager* pPaintManager = pControl->GetPaintManager();
    for (BOOL bApplication : {FALSE, TRUE, FALSE})
    {
        pPaintManager->SetDynamicTextFlags(bApplication ? qkvCalendarItemTextSubject : 0);
        TGroup* pGroup = fnLayout();
        int nPieces = 0;
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent(i);
            CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
            CString strText = pEvent->GetSubject() + (bApplication ? s_pszWords : _T(""));
            if (!pEvent->GetLocation().IsEmpty())
                strText += _T(" (") + pEvent->GetLocation() + _T(")");
            EXPECT_EQ(pPaintManager->m_pDayViewEventPart->GetTextExtent(pDC, strText), pViewEvent->GetTextSize())
                << "event " << i << (bApplication ? ", the application's text" : ", the event's own text");
            nPieces += pViewEvent->IsMultidayEvent() ? 1 : 0;
        }
        EXPECT_GT(nPieces, 0);
    }
    pPaintManager->SetDynamicTextFlags(0);
}

// What a view shows of each of its events after a layout: day, group and place, subject, rectangle,
// multi-day flags, reminder and private icons and the place of its master ("-" for none).
inline std::vector<std::string> ShownEvents(CQKVCalendarView* pView)
{
    std::map<CQKVCalendarViewEvent*, std::string> places;
    std::vector<std::pair<CQKVCalendarViewEvent*, std::string>> shown;
    for (int d = 0; d < pView->GetViewDayCount(); d++)
    {
        CQKVCalendarViewDay* pDay = pView->GetViewDay_(d);
        for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
        {
            CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(g);
            for (int e = 0; e < pGroup->GetViewEventsCount(); e++)
            {
                CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(e);
                CRect rc = pViewEvent->GetEventRect();
                CRect rcReminder = pViewEvent->GetReminderIconRect(), rcPrivate = pViewEvent->GetPrivateIconRect();
                char sz[300];
                snprintf(sz, sizeof(sz), "%d/%d/%d %ls (%ld,%ld,%ld,%ld) %lx icons (%ld,%ld,%ld,%ld) (%ld,%ld,%ld,%ld)", d,
                         g, e, (LPCWSTR)pViewEvent->PeekEvent()->GetSubject(), rc.left, rc.top, rc.right, rc.bottom,
                         (unsigned long)pViewEvent->GetMultiDayEventFlags(), rcReminder.left, rcReminder.top,
                         rcReminder.right, rcReminder.bottom, rcPrivate.left, rcPrivate.top, rcPrivate.right,
                         rcPrivate.bottom);
                places[pViewEvent] = std::to_string(d) + "/" + std::to_string(g) + "/" + std::to_string(e);
                shown.push_back({pViewEvent, sz});
            }
        }
    }
    std::vector<std::string> ar;
    for (const auto& one : shown)
    {
        CQKVCalendarViewEvent* pMaster = one.first->GetMasterEvent();
        ar.push_back(one.second + " master " + (pMaster ? places[pMaster] : std::string("-")));
    }
    return ar;
}

// A month or week view populated again after its events changed (moved, renamed, spread over more
// days, given icons) shows them as a new view does, although it refills the view events nobody else holds rather
// than making new ones; one held elsewhere (here by a caller) keeps the event it showed. fnNewView
// answers a new view, populated and laid out.
template <class TViewPtr>
void ExpectRepopulatedLikeNew(CQKVCalendarControl* pControl, std::function<TViewPtr()> fnNewView,
                              std::function<void(CQKVCalendarView*)> fnLayout)
{
    CQKVCalendarData* pProvider = pControl->GetDataProvider();
    auto Add = [&](COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject) {
        return AddEvent(pControl, dtStart, dtEnd, pszSubject);
    };
    CQKVCalendarEventPtr ptrCall = Add(DT(2024, 3, 6, 8), DT(2024, 3, 6, 9), _T("Call"));
    CQKVCalendarEventPtr ptrLunch = Add(DT(2024, 3, 6, 12), DT(2024, 3, 6, 13), _T("Lunch"));
    CQKVCalendarEventPtr ptrTrip = Add(DT(2024, 3, 5, 10), DT(2024, 3, 7, 10), _T("Trip"));
    CQKVCalendarEventPtr ptrTalk = Add(DT(2024, 3, 7, 15), DT(2024, 3, 7, 16), _T("Talk"));
    TViewPtr ptrView = fnNewView();
    std::set<CQKVCalendarViewEvent*> setBefore;
    CQKVSmartPtrInternalT<CQKVCalendarViewEvent> ptrHeld;
    for (int d = 0; d < ptrView->GetViewDayCount(); d++)
    {
        CQKVCalendarViewGroup* pGroup = ptrView->GetViewDay_(d)->GetViewGroup_(0);
        for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
        {
            setBefore.insert(pGroup->GetViewEvent_(e));
            if (pGroup->GetViewEvent_(e)->PeekEvent()->GetSubject() == _T("Call"))
                ptrHeld = CQKVSmartPtrInternalT<CQKVCalendarViewEvent>(pGroup->GetViewEvent_(e), TRUE);
        }
    }
    ASSERT_TRUE(ptrHeld);

    ptrLunch->MoveEvent(DT(2024, 3, 7, 12));
    ptrLunch->SetReminder(TRUE);
    ptrLunch->SetPrivate(TRUE);
    ASSERT_TRUE(pProvider->ChangeEvent(ptrLunch));
    ptrTrip->SetSubject(_T("Journey"));
    ptrTrip->SetEndTime(DT(2024, 3, 8, 10));
    ASSERT_TRUE(pProvider->ChangeEvent(ptrTrip));
    ptrTalk->SetAllDayEvent(TRUE);
    ptrTalk->SetStartTime(DT(2024, 3, 7));
    ptrTalk->SetEndTime(DT(2024, 3, 9));
    ASSERT_TRUE(pProvider->ChangeEvent(ptrTalk));
    ptrView->Populate();
    fnLayout(ptrView);

    std::vector<std::string> arShown = ShownEvents(ptrView);
    EXPECT_EQ(ShownEvents(fnNewView()), arShown);
    EXPECT_GE(arShown.size(), 8u);
    int nRefilled = 0;
    for (int d = 0; d < ptrView->GetViewDayCount(); d++)
    {
        CQKVCalendarViewGroup* pGroup = ptrView->GetViewDay_(d)->GetViewGroup_(0);
        for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
        {
            nRefilled += (int)setBefore.count(pGroup->GetViewEvent_(e));
            EXPECT_NE((CQKVCalendarViewEvent*)ptrHeld, pGroup->GetViewEvent_(e)) << "a view event held elsewhere is not refilled";
        }
    }
    EXPECT_GT(nRefilled, 0);
    EXPECT_STREQ(_T("Call"), ptrHeld->PeekEvent()->GetSubject());
}

// How a one-line text too long for rcInside ends at its right: kNoFill when it does not reach past the middle;
// kEllipsis when in its last few marked columns nothing stands above the line its lowest marks sit on and
// blank columns lie between them (dots); kCutLetter when a mark there reaches higher, as a letter cut at the
// edge does.
enum TEXT_END
{
    kNoFill,
    kEllipsis,
    kCutLetter,
    kUnclear
};
inline const char* TextEndName(TEXT_END e)
{
    const char* arNames[] = {"no fill", "ellipsis", "cut letter", "unclear"};
    return arNames[e];
}
inline TEXT_END TextEnd(CDib& dib, const CRect& rcInside)
{
    auto dark = [&](int x, int y) {
        COLORREF clr = dib.Pixel(x, y);
        return GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 240;
    };
    int xLast = -1, yBase = -1;
    for (int x = rcInside.left; x < rcInside.right; x++)
    {
        for (int y = rcInside.top; y < rcInside.bottom; y++)
        {
            if (dark(x, y))
            {
                xLast = x;
                yBase = std::max(yBase, y);
            }
        }
    }
    if (xLast <= rcInside.CenterPoint().x)
        return kNoFill;
    int nBlank = 0, nHigh = 0;
    for (int x = xLast; x > xLast - 7; x--)
    {
        bool bMarked = false, bHigh = false;
        for (int y = rcInside.top; y < rcInside.bottom; y++)
        {
            bMarked = bMarked || dark(x, y);
            bHigh = bHigh || (dark(x, y) && y < yBase - 2);
        }
        nBlank += !bMarked;
        nHigh += bHigh;
    }
    if (nHigh > 0)
        return kCutLetter;
    return nBlank >= 2 ? kEllipsis : kUnclear;
}

// A zone an hour ahead of this program's that moves its clock on an hour at 2:00 of its own on the last Sunday of
// March (28 March 2027: 1:00 here) and back on the last Sunday of October. FALSE when this program's own zone
// changes its clock (the test programs run in UTC).
inline BOOL ZoneAnHourAheadWithSummerTime(TIME_ZONE_INFORMATION& tzi)
{
    TIME_ZONE_INFORMATION tziHere = {};
    if (::GetTimeZoneInformation(&tziHere) == TIME_ZONE_ID_INVALID ||
        (tziHere.DaylightDate.wMonth != 0 && tziHere.DaylightBias != 0))
        return FALSE;
    ZeroMemory(&tzi, sizeof(tzi));
    tzi.Bias = tziHere.Bias + tziHere.StandardBias - 60;
    tzi.DaylightBias = -60;
    tzi.DaylightDate.wMonth = 3;
    tzi.DaylightDate.wDay = 5;   // the last Sunday
    tzi.DaylightDate.wHour = 2;
    tzi.StandardDate.wMonth = 10;
    tzi.StandardDate.wDay = 5;
    tzi.StandardDate.wHour = 3;
    return TRUE;
}
} // namespace calendar_test
