// The timeline view: the scale parameters (interval, time per pixel, interval starts), the bars placed
// along the time scale and packed into rows, the events it fetches, the endless horizontal slider,
// hit tests, timeline mode of the control, and its drawing through the classic parts.
#include "dayview_support.h"

#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Image.h"

#include "golden_image.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <cstring>
#include <set>

using namespace calendar_test;

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarTimeLineView> CTimeLineViewPtr;

// Parameters an application might make: any unit, count and width.
class CCustomParams : public CQKVCalendarTLV_TimeScaleParams
{
public:
    CCustomParams(CQKVCalendarTimeLineViewTimeScale* pTimeScale, int nUnit, int nCount, int nWidth)
        : CQKVCalendarTLV_TimeScaleParams(1, pTimeScale)
    {
        SetScaleInterval(nUnit, nCount);
        SetScaleIntervalWidth(nWidth);
    }
    CQKVCalendarTimeLineViewTimeScalePart* GetTimeScalePart() override
    {
        CQKVCalendarTimeLineView* pView = GetView();
        return pView && pView->GetPaintManager() ? pView->GetPaintManager()->m_pTimeLineViewTimeScalePart_Day : NULL;
    }
};

class TimeLineModel : public ::testing::Test
{
protected:
    // Wednesday 6 March 2024, 10:00.
    TimeLineModel() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409), m_ptrView(new CQKVCalendarTimeLineView(&m_control)) {}

    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject)
    {
        return AddEvent(&m_control, dtStart, dtEnd, pszSubject);
    }
    void Show(COleDateTime dtStart, int cx = 1000, int cy = 600)
    {
        m_ptrView->SetStartViewDate(dtStart);
        m_ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, cx, cy), TRUE);
    }
    CQKVCalendarTimeLineViewEvent* Find(LPCTSTR pszSubject)
    {
        CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
        for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
        {
            if (pGroup->GetViewEvent(i)->GetEvent()->GetSubject() == pszSubject)
                return pGroup->GetViewEvent(i);
        }
        return NULL;
    }
    CQKVCalendarTLV_TimeScaleParams* Params() { return m_ptrView->GetTimeScale()->GetTimeScaleParams(); }

    CClockScope m_clock;
    CLocaleScope m_locale;
    CQKVCalendarControl m_control;
    CTimeLineViewPtr m_ptrView;
    CDib m_dib{16, 16};
};

double Seconds(const COleDateTimeSpan& sp)
{
    return (double)sp * 86400.0;
}
} // namespace

TEST_F(TimeLineModel, ScalesTheirIntervalsAndTimePerPixel)
{
    const struct
    {
        int nAsked, nID;
        double dIntervalSeconds;
        int nWidth;
    } arCases[] = {{1, 1, 1800, 31}, {2, 2, 86400, 86}, {3, 3, 86400, 30}, {4, 2, 86400, 86}, {7, 1, 1800, 31}};
    for (const auto& c : arCases)
    {
        m_ptrView->SetTimeScaleID(c.nAsked);
        EXPECT_EQ(c.nID, m_ptrView->GetTimeScaleID()) << c.nAsked;
        EXPECT_NEAR(c.dIntervalSeconds, Seconds(Params()->GetScaleInterval()), 1e-6) << c.nAsked;
        EXPECT_EQ(c.nWidth, Params()->GetScaleIntervalWidth());
        EXPECT_NEAR(c.dIntervalSeconds / c.nWidth, Seconds(Params()->GetTimePerPixel()), 1e-6) << c.nAsked;
    }

    CQKVCalendarTLV_TimeScaleParams* pMonth = Params();
    m_ptrView->GetTimeScale()->SetTimeScaleParams(NULL);
    EXPECT_EQ(pMonth, Params()) << "NULL leaves the scale as it was";

    // An unknown unit or a count of 0 has no length; widths below 2 count as 1.
    CQKVCalendarTimeLineViewTimeScale* pScale = m_ptrView->GetTimeScale();
    pScale->SetTimeScaleParams(new CCustomParams(pScale, 3, 5, 10));
    EXPECT_EQ(0.0, (double)Params()->GetTimePerPixel());
    pScale->SetTimeScaleParams(new CCustomParams(pScale, qkvCalendarTLV_Hour, 2, 0));
    EXPECT_NEAR(7200, Seconds(Params()->GetTimePerPixel()), 1e-6);
    pScale->SetTimeScaleParams(new CCustomParams(pScale, qkvCalendarTLV_Year, 20000, 1));
    EXPECT_EQ(COleDateTimeSpan::invalid, Params()->GetTimePerPixel().GetStatus()) << "beyond the span range";
}

TEST_F(TimeLineModel, IntervalStarts)
{
    CQKVCalendarTimeLineViewTimeScale* pScale = m_ptrView->GetTimeScale();
    const struct
    {
        int nUnit, nCount;
        COleDateTime dt, dtStart;
    } arCases[] = {
        {qkvCalendarTLV_Minute, 30, DT(2024, 3, 6, 10, 47, 12), DT(2024, 3, 6, 10, 30)},
        {qkvCalendarTLV_Minute, 30, DT(2024, 3, 6, 10, 29, 59), DT(2024, 3, 6, 10, 0)},
        {qkvCalendarTLV_Minute, 30, DT(2024, 3, 6, 23, 59, 59), DT(2024, 3, 6, 23, 30)},
        {qkvCalendarTLV_Minute, 30, DT(2024, 3, 6), DT(2024, 3, 6)},
        {qkvCalendarTLV_Hour, 4, DT(2024, 3, 6, 10, 47), DT(2024, 3, 6, 8)},
        {qkvCalendarTLV_Day, 1, DT(2024, 3, 6, 10, 47), DT(2024, 3, 6)},
        // Days counted in twos start on the odd days (there is no day 0).
        {qkvCalendarTLV_Day, 2, DT(2024, 3, 1, 5), DT(2024, 3, 1)},
        {qkvCalendarTLV_Day, 2, DT(2024, 3, 2, 5), DT(2024, 3, 1)},
        {qkvCalendarTLV_Day, 2, DT(2024, 3, 6, 5), DT(2024, 3, 5)},
        {qkvCalendarTLV_Minute, 0, DT(2024, 3, 6, 10, 47, 12), DT(2024, 3, 6, 10, 47, 12)},
    };
    for (const auto& c : arCases)
    {
        pScale->SetTimeScaleParams(new CCustomParams(pScale, c.nUnit, c.nCount, 10));
        EXPECT_DT(c.dtStart, Params()->AlignTime(c.dt)) << c.nUnit << " x " << c.nCount << " " << DateTimeText(c.dt);
    }
}

namespace
{
// Parameters without a drawing part, as with a paint manager that has no timeline scale.
class CPartlessParams : public CCustomParams
{
public:
    using CCustomParams::CCustomParams;
    CQKVCalendarTimeLineViewTimeScalePart* GetTimeScalePart() override { return NULL; }
};
} // namespace

TEST_F(TimeLineModel, WithoutADrawingPartTheScaleHeaderIs68PixelsHigh)
{
    CQKVCalendarTimeLineViewTimeScale* pScale = m_ptrView->GetTimeScale();
    pScale->SetTimeScaleParams(new CPartlessParams(pScale, qkvCalendarTLV_Minute, 30, 31));
    pScale->AdjustLayout(CRect(10, 20, 500, 400));
    EXPECT_EQ(CRect(10, 20, 500, 88), pScale->GetRectOffset(0));
    EXPECT_EQ(CRect(10, 25, 500, 93), pScale->GetRectOffset(5));
    const struct
    {
        CPoint pt;
        BOOL bHit;
    } arCases[] = {{CPoint(10, 20), TRUE}, {CPoint(499, 87), TRUE}, {CPoint(499, 88), FALSE}, {CPoint(9, 50), FALSE}};
    for (const auto& c : arCases)
        EXPECT_EQ(c.bHit, pScale->HitTest(c.pt)) << c.pt.x << "," << c.pt.y;
}

TEST_F(TimeLineModel, BarsFollowTheirTimesAndShareRowsWhenCompact)
{
    // A 08:45-10:00, B 09:30-11:00, C 10:30-12:00, D 13:00-14:00 on the day scale from 08:00.
    Add(DT(2024, 3, 6, 8, 45), DT(2024, 3, 6, 10), _T("A"));
    Add(DT(2024, 3, 6, 9, 30), DT(2024, 3, 6, 11), _T("B"));
    Add(DT(2024, 3, 6, 10, 30), DT(2024, 3, 6, 12), _T("C"));
    Add(DT(2024, 3, 6, 13), DT(2024, 3, 6, 14), _T("D"));
    Show(DT(2024, 3, 6, 8));
    CQKVCalendarTimeLineViewEvent* pA = Find(_T("A"));
    ASSERT_TRUE(pA && Find(_T("B")) && Find(_T("C")) && Find(_T("D")));
    EXPECT_EQ(46, pA->GetEventRect().left) << "2700 s of 58.06 s";
    EXPECT_EQ(123 - 46, pA->GetTimeLength()) << "10:00 lies at 123.99..";
    EXPECT_GE(pA->GetEventRect().right, 123 + 2);

    CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
    int nTop = pGroup->GetRect().top;
    EXPECT_EQ(m_ptrView->GetTimeScale()->GetRect().bottom + 2, nTop);
    const struct
    {
        LPCTSTR pszSubject;
        int nRow;
    } arRows[] = {{_T("A"), 0}, {_T("B"), 1}, {_T("C"), 0}, {_T("D"), 0}};
    for (const auto& r : arRows)
    {
        CQKVCalendarTimeLineViewEvent* pEvent = Find(r.pszSubject);
        EXPECT_EQ(r.nRow, pEvent->GetTimelinePlaceNumber()) << CStringA(r.pszSubject).GetString();
        EXPECT_EQ(nTop + 26 * r.nRow + 2, pEvent->GetEventRect().top);
        EXPECT_EQ(26, pEvent->GetEventRect().Height());
    }
    EXPECT_EQ(nTop + 2 + 2 * 26 + 1, pGroup->GetRect().bottom);

    // An index outside the bars raises the invalid-argument exception, as the collections do.
    int nCount = pGroup->GetViewEventsCount();
    ASSERT_EQ(4, nCount);
    auto Raises = [](const std::function<void()>& fn) {
        try
        {
            fn();
        }
        catch (CInvalidArgException* pException)
        {
            pException->Delete();
            return true;
        }
        return false;
    };
    EXPECT_TRUE(Raises([&] { pGroup->GetViewEvent(-1); }));
    EXPECT_TRUE(Raises([&] { pGroup->GetViewEvent(nCount); }));
    EXPECT_TRUE(Raises([&] { pGroup->GetViewEvent_(nCount); }));
    EXPECT_EQ(pA, pGroup->GetViewEvent(0));
    EXPECT_EQ(Find(_T("D")), pGroup->GetViewEvent_(nCount - 1));

    // Without compacting every event keeps a row of its own.
    m_control.GetCalendarOptions()->m_bTimelineCompactEvents = FALSE;
    Show(DT(2024, 3, 6, 8));
    EXPECT_EQ(3, Find(_T("D"))->GetTimelinePlaceNumber());
    EXPECT_EQ(m_ptrView->GetGroup(0)->GetRect().top + 2 + 26 * 4 + 1, m_ptrView->GetGroup(0)->GetRect().bottom);
}

// A new population (a scroll step) fills the view events of the one before anew, except those that
// somebody still holds: the bars are a fresh view's, and a held view event keeps its event.
TEST_F(TimeLineModel, RepopulatingGivesAFreshViewsBarsAndLeavesHeldViewEventsAlone)
{
    const LPCTSTR apszSubjects[] = {_T("A"), _T("B"), _T("C"), _T("D"), _T("E")};
    for (int i = 0; i < 5; i++)
        Add(DT(2024, 3, 6, 8 + i, 30), DT(2024, 3, 6, 10 + i), apszSubjects[i]);
    Show(DT(2024, 3, 6, 8));
    CQKVSmartPtrInternalT<CQKVCalendarTimeLineViewEvent> ptrHeld(Find(_T("C")), TRUE);
    ASSERT_FALSE(ptrHeld.IsNull());
    CRect rcHeld = ptrHeld->GetEventRect();

    Show(DT(2024, 3, 6, 9));
    EXPECT_EQ(CString(_T("C")), ptrHeld->GetEvent()->GetSubject());
    EXPECT_EQ(rcHeld, ptrHeld->GetEventRect());
    EXPECT_NE(ptrHeld.GetInterface(FALSE), Find(_T("C")));

    CTimeLineViewPtr ptrFresh(new CQKVCalendarTimeLineView(&m_control));
    ptrFresh->SetStartViewDate(DT(2024, 3, 6, 9));
    ptrFresh->AdjustLayout(m_dib.DC(), CRect(0, 0, 1000, 600), TRUE);
    CQKVCalendarTimeLineViewGroup* pFresh = ptrFresh->GetGroup(0);
    CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
    ASSERT_EQ(5, pFresh->GetViewEventsCount());
    ASSERT_EQ(5, pGroup->GetViewEventsCount());
    for (int i = 0; i < 5; i++)
    {
        CQKVCalendarTimeLineViewEvent* pEvent = pGroup->GetViewEvent(i);
        CQKVCalendarTimeLineViewEvent* pExpected = pFresh->GetViewEvent(i);
        EXPECT_EQ(pExpected->GetEvent()->GetSubject(), pEvent->GetEvent()->GetSubject()) << i;
        EXPECT_EQ(pExpected->GetEventRect(), pEvent->GetEventRect()) << i;
        EXPECT_EQ(pExpected->GetTimeLength(), pEvent->GetTimeLength()) << i;
        EXPECT_EQ(pExpected->GetTimelinePlaceNumber(), pEvent->GetTimelinePlaceNumber()) << i;
        EXPECT_EQ(pGroup, pEvent->GetViewGroup_()) << i;
    }
}

// A step that keeps the fetched days places only the bars it is asked for: what it draws, what its
// hit tests find and every bar read afterwards (with the text and tooltip rectangles of its finishing
// touches) are a fresh view's. A long bar from weeks before the start reaches across the view past
// many short bars that end before it. A step of days makes its list and rows from those before:
// overlapping bars, some over several days, at both ends of the fetched range come and go.
TEST_F(TimeLineModel, StepsShowAndHitWhatAFreshViewDoes)
{
    for (int nDay = 1; nDay <= 25; nDay++)
        for (int nHour = 2; nHour < 24; nHour += 4)
            Add(DT(2024, 2, nDay, nHour), DT(2024, 2, nDay, nHour + 1), _T("February"));
    const COleDateTime arEnds[] = {DT(2024, 1, 18), DT(2024, 4, 18)};
    for (const COleDateTime& dtEnd : arEnds)
    {
        for (int nHours = 0; nHours < 7 * 24; nHours += 5)
            Add(dtEnd + COleDateTimeSpan(0, nHours, 0, 0), dtEnd + COleDateTimeSpan(0, nHours + 7, 0, 0), _T("End"));
        // Short bars at uneven gaps: some start on the pixel where one before ends.
        for (int k = 0, nMinutes = 0; nMinutes < 7 * 24 * 60; k++, nMinutes += 5 + k * k % 53)
            Add(dtEnd + COleDateTimeSpan(0, 0, nMinutes, 0), dtEnd + COleDateTimeSpan(0, 0, nMinutes + 5 + k % 31, 0),
                _T("E"));
        Add(dtEnd + COleDateTimeSpan(2, 12, 0, 0), dtEnd + COleDateTimeSpan(5, 12, 0, 0), _T("Days"));
    }
    Add(DT(2024, 2, 10, 12), DT(2024, 3, 20), _T("Long"));
    for (int nDay = 5; nDay <= 8; nDay++)
        for (int nMinutes = 6 * 60; nMinutes < 20 * 60; nMinutes += 20)
            Add(DT(2024, 3, nDay, nMinutes / 60, nMinutes % 60),
                DT(2024, 3, nDay, nMinutes / 60, nMinutes % 60) + COleDateTimeSpan(0, 0, 50, 0), _T("Near"));
    Add(DT(2024, 3, 10, 9), DT(2024, 3, 10, 10), _T("Later"));
    // Some 150 rows at once that come free in a jumbled order, and bars that take them again.
    for (int k = 0; k < 150; k++)
    {
        Add(DT(2024, 3, 12, 8) + COleDateTimeSpan(0, 0, k, 0),
            DT(2024, 3, 12, 10) + COleDateTimeSpan(0, 0, k * 37 % 150, 0), _T("Crowd"));
        Add(DT(2024, 3, 12, 10, 30) + COleDateTimeSpan(0, 0, k, 0), DT(2024, 3, 12, 11, 30), _T("Crowd"));
    }
    const CRect rcView(0, 0, 1000, 600);
    Show(DT(2024, 3, 6, 8), rcView.Width(), rcView.Height());
    // Every event the view has shown, held here: once the views are gone, each has only this
    // reference left (the steps hand references from list to list).
    CQKVCalendarEventsPtr ptrWatched(new CQKVCalendarEvents());
    std::set<CQKVCalendarEvent*> setWatched;
    auto fnWatch = [&] {
        CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
            if (setWatched.insert(pGroup->GetViewEvent(i)->PeekEvent()).second)
                ptrWatched->Add(pGroup->GetViewEvent(i)->PeekEvent(), TRUE);
    };
    fnWatch();

    const struct
    {
        const char* pszName;
        int nScrollSteps;          // or, with none, a new start the same day
        COleDateTime dtStart;
    } arSteps[] = {
        {"a scroll step", 1, COleDateTime()},
        {"five more", 5, COleDateTime()},
        {"later the same day", 0, DT(2024, 3, 6, 14, 10)},
        {"back before the first", 0, DT(2024, 3, 6, 5)},
        {"a day on", 0, DT(2024, 3, 7, 5)},
        {"two days back", 0, DT(2024, 3, 5, 9)},
        {"a scroll step after them", 1, COleDateTime()},
        {"three days on", 0, DT(2024, 3, 8, 9)},
    };
    // The steps again once a bar of twenty years spreads the bars over many more pixels than
    // there are bars.
    for (int nRound = 0; nRound < 2; nRound++)
    {
        for (const auto& step : arSteps)
        {
            SCOPED_TRACE(step.pszName);
            SCOPED_TRACE(nRound);
            if (nRound == 1 && &step == arSteps)
                Add(DT(2010, 1, 1), DT(2030, 1, 1), _T("Years"));
            if (step.nScrollSteps > 0)
                m_ptrView->ScrollH(m_ptrView->GetHScrollPos() + step.nScrollSteps,
                                   m_ptrView->GetHScrollPos() + step.nScrollSteps);
            else
                m_ptrView->SetStartViewDate(step.dtStart);
            m_ptrView->AdjustLayout(m_dib.DC(), rcView, TRUE);
            CTimeLineViewPtr ptrFresh(new CQKVCalendarTimeLineView(&m_control));
            ptrFresh->SetStartViewDate(m_ptrView->GetStartViewDate());
            ptrFresh->AdjustLayout(m_dib.DC(), rcView, TRUE);
            CQKVCalendarTimeLineViewGroup* pFresh = ptrFresh->GetGroup(0);
            ASSERT_TRUE(pFresh);

            // Before anything reads the bars one by one: the pictures, then a hit in each bar's part
            // inside the view.
            CDib dibStepped(rcView.Width(), rcView.Height()), dibFresh(rcView.Width(), rcView.Height());
            m_ptrView->Draw(dibStepped.DC());
            ptrFresh->Draw(dibFresh.DC());
            const size_t nBytes = (size_t)rcView.Width() * rcView.Height() * 4;
            EXPECT_EQ(0, memcmp(dibStepped.Bits(), dibFresh.Bits(), nBytes)) << "the same picture";
            int nHits = 0;
            for (int i = 0; i < pFresh->GetViewEventsCount(); i++)
            {
                CRect rcIn;
                if (!rcIn.IntersectRect(pFresh->GetViewEvent(i)->GetEventRect(), rcView))
                    continue;
                QKV_CALENDAR_HITTESTINFO hitFresh, hitStepped;
                ptrFresh->HitTestEx(rcIn.CenterPoint(), &hitFresh);
                m_ptrView->HitTestEx(rcIn.CenterPoint(), &hitStepped);
                ASSERT_TRUE(hitFresh.pViewEvent);
                ASSERT_TRUE(hitStepped.pViewEvent) << i;
                EXPECT_EQ(hitFresh.nEvent, hitStepped.nEvent) << i;
                EXPECT_EQ(hitFresh.pViewEvent->GetEventRect(), hitStepped.pViewEvent->GetEventRect()) << i;
                nHits++;
            }
            EXPECT_GT(nHits, 10);

            CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
            ASSERT_EQ(pFresh->GetViewEventsCount(), pGroup->GetViewEventsCount());
            for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
            {
                CQKVCalendarTimeLineViewEvent* pEvent = pGroup->GetViewEvent(i);
                CQKVCalendarTimeLineViewEvent* pExpected = pFresh->GetViewEvent(i);
                EXPECT_EQ(pExpected->GetEventRect(), pEvent->GetEventRect()) << i;
                EXPECT_EQ(pExpected->GetTextRect(), pEvent->GetTextRect()) << i;
                EXPECT_EQ(pExpected->GetToolTipRectRef(), pEvent->GetToolTipRectRef()) << i;
                EXPECT_EQ(pExpected->GetTimeLength(), pEvent->GetTimeLength()) << i;
                EXPECT_EQ(pExpected->GetTimelinePlaceNumber(), pEvent->GetTimelinePlaceNumber()) << i;
            }
            EXPECT_EQ(pFresh->GetRect(), pGroup->GetRect());
            fnWatch();
        }
    }
    m_ptrView = NULL;
    ASSERT_GT(ptrWatched->GetCount(), 1000);
    for (int i = 0; i < ptrWatched->GetCount(); i++)
        EXPECT_EQ(1, (LONG)ptrWatched->GetAt(i)->m_dwRef) << i;
}

namespace
{
// A program's own RetrieveEvents that answers the list back to front.
class CReversedView : public CQKVCalendarTimeLineView
{
public:
    using CQKVCalendarTimeLineView::CQKVCalendarTimeLineView;
    CQKVSmartPtrInternalT<CQKVCalendarEvents> RetrieveEvents(COleDateTime dtFrom, COleDateTime dtTo) override
    {
        return Reversed(CQKVCalendarTimeLineView::RetrieveEvents(dtFrom, dtTo));
    }
    static CQKVCalendarEventsPtr Reversed(CQKVCalendarEvents* pEvents)
    {
        CQKVCalendarEventsPtr ptrReversed(new CQKVCalendarEvents());
        for (int i = pEvents ? pEvents->GetCount() - 1 : -1; i >= 0; i--)
            ptrReversed->Add(pEvents->GetAt(i), TRUE);
        return ptrReversed;
    }
};
} // namespace

// The view sorts what RetrieveEvents answers before its group gets it; a group handed a list out of
// order still places every bar along the scale, and packs the rows one pair at a time: no two bars of
// a row overlap.
TEST_F(TimeLineModel, BarsOutOfOrderArePlacedAndPackedApart)
{
    const LPCTSTR apszSubjects[] = {_T("A"), _T("B"), _T("C"), _T("D")};
    for (int i = 0; i < 4; i++)
        Add(DT(2024, 3, 6, 8 + 2 * i, 30), DT(2024, 3, 6, 9 + 2 * i), apszSubjects[i]);
    Add(DT(2024, 3, 6, 8, 40), DT(2024, 3, 6, 9, 30), _T("Over A"));
    Show(DT(2024, 3, 6, 8));
    CTimeLineViewPtr ptrReversed(new CReversedView(&m_control));
    ptrReversed->SetStartViewDate(DT(2024, 3, 6, 8));
    ptrReversed->AdjustLayout(m_dib.DC(), CRect(0, 0, 1000, 600), TRUE);
    CQKVCalendarTimeLineViewGroup* pSorted = m_ptrView->GetGroup(0);
    CQKVCalendarTimeLineViewGroup* pGroup = ptrReversed->GetGroup(0);
    ASSERT_EQ(5, pSorted->GetViewEventsCount());
    ASSERT_EQ(5, pGroup->GetViewEventsCount());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(pSorted->GetViewEvent(i)->GetEvent()->GetSubject(), pGroup->GetViewEvent(i)->GetEvent()->GetSubject())
            << i;

    pGroup->Populate(CReversedView::Reversed(pSorted->GetSource()));
    pGroup->AdjustLayout(m_dib.DC(), pSorted->GetRect());
    for (int i = 0; i < 5; i++)
    {
        CQKVCalendarTimeLineViewEvent* pBar = pGroup->GetViewEvent(i);
        CQKVCalendarTimeLineViewEvent* pExpected = pSorted->GetViewEvent(4 - i);
        ASSERT_EQ(pExpected->GetEvent()->GetSubject(), pBar->GetEvent()->GetSubject());
        EXPECT_EQ(pExpected->GetEventRect().left, pBar->GetEventRect().left) << i;
        EXPECT_EQ(pExpected->GetEventRect().right, pBar->GetEventRect().right) << i;
        EXPECT_EQ(pExpected->GetTimeLength(), pBar->GetTimeLength()) << i;
        EXPECT_EQ(pBar->GetEventRect().top, pGroup->GetRect().top + 26 * pBar->GetTimelinePlaceNumber() + 2) << i;
        for (int j = 0; j < i; j++)
        {
            CQKVCalendarTimeLineViewEvent* pOther = pGroup->GetViewEvent(j);
            CRect rcBoth;
            EXPECT_FALSE(pOther->GetTimelinePlaceNumber() == pBar->GetTimelinePlaceNumber() &&
                         rcBoth.IntersectRect(pOther->GetEventRect(), pBar->GetEventRect()))
                << i << " and " << j;
        }
    }
}

// What RetrieveEvents answers is the caller's: emptying or reordering it leaves the next populate of the
// same days as it was, and every call answers a list of its own.
TEST_F(TimeLineModel, TheEventsRetrievedAreTheCallersOwn)
{
    for (int i = 0; i < 3; i++)
        Add(DT(2024, 3, 6, 9 + i), DT(2024, 3, 6, 10 + i), _T("A"));
    Show(DT(2024, 3, 6, 8));
    const COleDateTime dtFrom = DT(2024, 1, 21, 0), dtTo = DT(2024, 4, 21, 0);
    const struct
    {
        const char* pszName;
        std::function<void(CQKVCalendarEvents*)> fnChange;
    } arChanges[] = {
        {"emptied", [](CQKVCalendarEvents* pEvents) { pEvents->RemoveAll(); }},
        {"one taken out", [](CQKVCalendarEvents* pEvents) { pEvents->RemoveAt(0); }},
        {"reversed", [](CQKVCalendarEvents* pEvents) { std::reverse(pEvents->GetData(), pEvents->GetData() + 3); }},
    };
    for (const auto& change : arChanges)
    {
        SCOPED_TRACE(change.pszName);
        CQKVCalendarEventsPtr ptrFirst = m_ptrView->RetrieveEvents(dtFrom, dtTo);
        CQKVCalendarEventsPtr ptrSecond = m_ptrView->RetrieveEvents(dtFrom, dtTo);
        ASSERT_TRUE(ptrFirst && ptrSecond);
        EXPECT_NE(ptrFirst.GetInterface(FALSE), ptrSecond.GetInterface(FALSE));
        ASSERT_EQ(3, ptrFirst->GetCount());
        change.fnChange(ptrFirst);
        EXPECT_EQ(3, ptrSecond->GetCount());
        CQKVCalendarEventsPtr ptrThird = m_ptrView->RetrieveEvents(dtFrom, dtTo);
        ASSERT_EQ(3, ptrThird->GetCount());
        EXPECT_EQ(ptrSecond->GetAt(0), ptrThird->GetAt(0));
        m_ptrView->SetStartViewDate(DT(2024, 3, 6, 9));
        ASSERT_EQ(3, m_ptrView->GetGroup(0)->GetViewEventsCount());
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(ptrSecond->GetAt(i), m_ptrView->GetGroup(0)->GetViewEvent(i)->GetEvent()) << i;
    }
    // A provider that is not open gives an empty list; no provider gives none.
    m_control.GetDataProvider()->Close();
    CQKVCalendarEventsPtr ptrClosed = m_ptrView->RetrieveEvents(dtFrom, dtTo);
    ASSERT_TRUE(ptrClosed);
    EXPECT_EQ(0, ptrClosed->GetCount());
    CQKVCalendarControl control;
    control.SetDataProvider(NULL, FALSE);
    CTimeLineViewPtr ptrWithout(new CQKVCalendarTimeLineView(&control));
    EXPECT_FALSE(ptrWithout->RetrieveEvents(dtFrom, dtTo));
}

// A new start, a scroll step, a day shown and a new rectangle populate through the view's Populate, so
// that a program's own is called.
TEST_F(TimeLineModel, EveryNewStartOrRectanglePopulatesThroughTheViewsPopulate)
{
    class CCountingView : public CQKVCalendarTimeLineView
    {
    public:
        using CQKVCalendarTimeLineView::CQKVCalendarTimeLineView;
        void Populate() override
        {
            m_nCalls++;
            CQKVCalendarTimeLineView::Populate();
        }
        int m_nCalls = 0;
    };
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("A"));
    CQKVSmartPtrInternalT<CCountingView> ptrView(new CCountingView(&m_control));
    ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 1000, 600), TRUE);
    const struct
    {
        const char* pszName;
        std::function<void()> fnDo;
        int nCalls;
    } arCases[] = {
        {"a new start", [&] { ptrView->SetStartViewDate(DT(2024, 3, 6, 8)); }, 1},
        {"a day shown", [&] { ptrView->ShowDay(DT(2024, 3, 7, 8)); }, 1},
        {"a scroll step", [&] { ptrView->ScrollH(ptrView->GetHScrollPos() + 1, 0); }, 1},
        {"a new rectangle", [&] { ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 900, 600), TRUE); }, 1},
        {"the same rectangle", [&] { ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 900, 600), TRUE); }, 0},
    };
    for (const auto& c : arCases)
    {
        int nBefore = ptrView->m_nCalls;
        c.fnDo();
        EXPECT_EQ(c.nCalls, ptrView->m_nCalls - nBefore) << c.pszName;
    }
    ASSERT_EQ(1, ptrView->GetGroup(0)->GetViewEventsCount());
}

// A walk over the bars whose caller fills the group anew (a populate from what it does) ends there
// instead of handing out bars that have gone.
TEST_F(TimeLineModel, AWalkOverTheBarsEndsWhenTheGroupIsFilledAnew)
{
    for (int i = 0; i < 3; i++)
        Add(DT(2024, 3, 6, 9 + i), DT(2024, 3, 6, 10 + i), _T("A"));
    Show(DT(2024, 3, 6, 8));
    CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
    ASSERT_EQ(3, pGroup->GetViewEventsCount());
    CQKVCalendarEventsPtr ptrEmpty(new CQKVCalendarEvents());
    int nCalls = 0;
    pGroup->ForEachViewEventAcross(0, 1000, [&](int, CQKVCalendarTimeLineViewEvent*) {
        if (nCalls++ == 0)
            pGroup->Populate(ptrEmpty);
        return FALSE;
    });
    EXPECT_EQ(1, nCalls);
    EXPECT_EQ(0, pGroup->GetViewEventsCount());
}

TEST_F(TimeLineModel, TouchingBarsAndTextWidthsKeepApart)
{
    // The second starts where the first's bar ends: not strictly after it, so a row of its own.
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 9, 1), _T("Short"));
    CQKVCalendarEventPtr ptrNext = Add(DT(2024, 3, 6, 9, 2), DT(2024, 3, 6, 9, 3), _T("Next"));
    Show(DT(2024, 3, 6, 8));
    CQKVCalendarTimeLineViewEvent* pShort = Find(_T("Short"));
    ASSERT_TRUE(pShort);
    int nTextWidth = pShort->GetEventRect().Width();
    EXPECT_GT(nTextWidth, pShort->GetTimeLength() + 2) << "as wide as its text";
    EXPECT_EQ(1, Find(_T("Next"))->GetTimelinePlaceNumber());

    // Past the text of the first it joins its row.
    COleDateTimeSpan spPixel = Params()->GetTimePerPixel();
    ptrNext->SetStartTime(DT(2024, 3, 6, 8) + COleDateTimeSpan((double)spPixel * (pShort->GetEventRect().right + 2)));
    ptrNext->SetEndTime(ptrNext->GetStartTime() + COleDateTimeSpan(0, 1, 0, 0));
    m_control.GetDataProvider()->ChangeEvent(ptrNext);
    Show(DT(2024, 3, 6, 8));
    EXPECT_EQ(0, Find(_T("Next"))->GetTimelinePlaceNumber());
}

TEST_F(TimeLineModel, ScaleWithoutLengthPlacesNothing)
{
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("A"));
    CQKVCalendarTimeLineViewTimeScale* pScale = m_ptrView->GetTimeScale();
    pScale->SetTimeScaleParams(new CCustomParams(pScale, qkvCalendarTLV_Minute, 0, 31));
    Show(DT(2024, 3, 6, 8));
    CQKVCalendarTimeLineViewEvent* pA = Find(_T("A"));
    ASSERT_TRUE(pA);
    EXPECT_EQ(0, pA->GetEventRect().Width());
    EXPECT_EQ(0, pA->GetTimeLength());
    CDib dib(400, 300);
    m_ptrView->AdjustLayout(dib.DC(), CRect(0, 0, 400, 300), TRUE);
    m_ptrView->Draw(dib.DC());   // neither labels nor bars, and no division by zero
    EXPECT_EQ(0, dib.Count(CRect(0, 0, 400, 300), m_control.GetPaintManager()->m_pTimeLineViewPart->m_clrBar));
}

TEST_F(TimeLineModel, FetchesEachEventOnceFrom45DaysBeforeTo45After)
{
    Add(DT(2024, 1, 22, 9), DT(2024, 1, 22, 10), _T("Too early"));
    Add(DT(2024, 1, 23, 9), DT(2024, 1, 23, 10), _T("Early"));
    Add(DT(2024, 3, 5, 9), DT(2024, 3, 9, 10), _T("Long"));
    Add(DT(2024, 4, 23, 9), DT(2024, 4, 23, 10), _T("Late"));
    Add(DT(2024, 4, 24, 9), DT(2024, 4, 24, 10), _T("Too late"));
    Show(DT(2024, 3, 8, 8), 1000);   // about 16 hours wide: to 9 March
    CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
    ASSERT_EQ(1, m_ptrView->GetGroupsCount());
    ASSERT_EQ(3, pGroup->GetViewEventsCount());
    EXPECT_TRUE(Find(_T("Early")) && Find(_T("Long")) && Find(_T("Late")));
    EXPECT_EQ(pGroup->GetViewEvent(0), Find(_T("Early"))) << "sorted by start";
}

TEST_F(TimeLineModel, OccurrencesOverTwoDaysComeOnceEach)
{
    // A daily series of 26-hour occurrences: each is on two days' lists, and each shows once.
    CQKVCalendarData* pProvider = m_control.GetDataProvider();
    CQKVCalendarEventPtr ptrMaster = pProvider->CreateNewEvent();
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    pPattern->SetStartTime(COleDateTime(1899, 12, 30, 20, 0, 0));
    pPattern->SetDurationMinutes(26 * 60);
    QKV_CALENDAR_PATTERN_OPTIONS options = {qkvCalendarRecurrenceDaily, 0, 1, 0};
    pPattern->SetRecurrenceOptions(options);
    pPattern->SetPatternStartDate(DT(2024, 3, 5));
    pPattern->SetEndAfterOccurrences(3);
    ptrMaster->UpdateStartEndFromPattern();
    ptrMaster->SetSubject(_T("Daily"));
    ASSERT_TRUE(pProvider->AddEvent(ptrMaster));
    Add(DT(2024, 3, 5, 20), DT(2024, 3, 7, 22), _T("Plain"));

    Show(DT(2024, 3, 6, 8));
    CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
    ASSERT_TRUE(pGroup);
    std::set<DATE> setStarts;
    int nDaily = 0, nPlain = 0;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarEvent* pEvent = pGroup->GetViewEvent(i)->GetEvent();
        if (pEvent->GetSubject() == _T("Daily"))
        {
            nDaily++;
            setStarts.insert((DATE)pEvent->GetStartTime());
        }
        else
            nPlain += pEvent->GetSubject() == _T("Plain");
    }
    EXPECT_EQ(3, nDaily);
    EXPECT_EQ(3u, setStarts.size()) << "one of each day's occurrence";
    EXPECT_EQ(1, nPlain);
}

namespace
{
// A memory provider that counts the days it is asked for.
class CDayCountingProvider : public CQKVCalendarMemoryDataProvider
{
public:
    CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay) override
    {
        m_nDays++;
        return CQKVCalendarMemoryDataProvider::DoRetrieveDayEvents(dtDay);
    }
    int m_nDays = 0;
};
} // namespace

// A new start reads only the days that come into the fetched range while the provider reports no
// change; a change, or a populate asked from outside, reads every day again.
TEST_F(TimeLineModel, NewStartsReadOnlyTheDaysComingIntoRange)
{
    CQKVSmartPtrInternalT<CDayCountingProvider> ptrProvider(new CDayCountingProvider());
    ASSERT_TRUE(ptrProvider->Open());
    m_control.SetDataProvider(ptrProvider, FALSE);
    Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("A"));
    // About 16 hours wide: 21 January to 21 April.
    const int RANGE = 92;
    Show(DT(2024, 3, 6, 8));
    EXPECT_EQ(RANGE, ptrProvider->m_nDays);

    const struct
    {
        const char* pszName;
        COleDateTime dtStart;
        int nRead;
    } arSteps[] = {
        {"an hour on", DT(2024, 3, 6, 9), 0},
        {"a day on", DT(2024, 3, 7, 9), 1},
        {"two days back", DT(2024, 3, 5, 9), 2},
        {"half a year on", DT(2024, 9, 5, 9), RANGE},
        {"back", DT(2024, 3, 6, 8), RANGE},
    };
    for (const auto& step : arSteps)
    {
        int nBefore = ptrProvider->m_nDays;
        m_ptrView->SetStartViewDate(step.dtStart);
        EXPECT_EQ(step.nRead, ptrProvider->m_nDays - nBefore) << step.pszName;
    }
    int nBefore = ptrProvider->m_nDays;
    m_ptrView->ScrollH(m_ptrView->GetHScrollPos() + 1, m_ptrView->GetHScrollPos() + 1);
    m_ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, 1000, 600), TRUE);
    EXPECT_EQ(nBefore, ptrProvider->m_nDays) << "a scroll step within the day";
    EXPECT_TRUE(Find(_T("A")));

    // A change through the provider: every day again, and the bars follow.
    CQKVCalendarEventPtr ptrB = Add(DT(2024, 3, 6, 11), DT(2024, 3, 6, 12), _T("B"));
    nBefore = ptrProvider->m_nDays;
    Show(DT(2024, 3, 6, 8));
    EXPECT_EQ(RANGE, ptrProvider->m_nDays - nBefore);
    ASSERT_TRUE(Find(_T("B")));
    ptrB->SetSubject(_T("C"));
    ASSERT_TRUE(ptrProvider->ChangeEvent(ptrB));
    Show(DT(2024, 3, 6, 9));
    EXPECT_FALSE(Find(_T("B")));
    EXPECT_TRUE(Find(_T("C")));
    ASSERT_TRUE(ptrProvider->DeleteEvent(ptrB));
    Show(DT(2024, 3, 6, 8));
    EXPECT_FALSE(Find(_T("C")));

    nBefore = ptrProvider->m_nDays;
    m_ptrView->Populate();
    EXPECT_EQ(RANGE, ptrProvider->m_nDays - nBefore) << "asked from outside";
    EXPECT_TRUE(Find(_T("A")));
}

// A layout measures each subject once while the font and the rest stay; whatever changes the
// measure (the font here, a subject) is measured again, and every bar keeps the part's size.
TEST_F(TimeLineModel, StepsMeasureSubjectsOnceAndAgainWhenTheMeasureChanges)
{
    const LPCTSTR apszSubjects[] = {_T("A"), _T("Bb"), _T("A longer subject"), _T("D")};
    for (int i = 0; i < 4; i++)
        Add(DT(2024, 3, 6, 8 + i, 30), DT(2024, 3, 6, 10 + i), apszSubjects[i]);
    CQKVCalendarPaintManager::CTimeLineViewPart* pPart = m_control.GetPaintManager()->m_pTimeLineViewPart;
    CQKVCalendarTimeLineViewSizes& sizes = m_ptrView->GetBarSizes();
    // The row height the bars take.
    auto expectPartSizes = [&](const char* pszWhen) -> int {
        CQKVCalendarTimeLineViewGroup* pGroup = m_ptrView->GetGroup(0);
        EXPECT_EQ(4, pGroup->GetViewEventsCount()) << pszWhen;
        if (pGroup->GetViewEventsCount() != 4)
            return 0;
        int nRowHeight = 26;
        for (int i = 0; i < 4; i++)
        {
            CQKVCalendarTimeLineViewEvent* pBar = pGroup->GetViewEvent(i);
            CSize sz = pPart->CalcEventSize(m_dib.DC(), pBar);
            nRowHeight = std::max<int>(nRowHeight, sz.cy);
            EXPECT_EQ(std::max<int>(pBar->GetTimeLength() + 2, sz.cx), pBar->GetEventRect().Width()) << pszWhen << " " << i;
        }
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(nRowHeight, pGroup->GetViewEvent(i)->GetEventRect().Height()) << pszWhen << " " << i;
        return nRowHeight;
    };
    Show(DT(2024, 3, 6, 8));
    int nRowHeight = expectPartSizes("first");
    int nMeasured = sizes.GetMeasured();
    EXPECT_EQ(4, nMeasured);
    Show(DT(2024, 3, 6, 7));
    Show(DT(2024, 3, 6, 6));
    EXPECT_EQ(nMeasured, sizes.GetMeasured()) << "steps";

    LOGFONT lf;
    GetIconLogFont(&lf);
    lf.lfHeight = ::MulDiv(lf.lfHeight, 144, 96);
    pPart->m_fntText.m_fntCustom.CreateFontIndirect(&lf);
    Show(DT(2024, 3, 6, 8));
    EXPECT_EQ(nMeasured + 4, sizes.GetMeasured()) << "a larger font";
    EXPECT_GT(expectPartSizes("a larger font"), nRowHeight);

    CQKVCalendarEventPtr ptrD(Find(_T("D"))->GetEvent(), TRUE);
    ptrD->SetSubject(_T("D, now with a subject much longer than before"));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrD));
    Show(DT(2024, 3, 6, 8));
    EXPECT_EQ(nMeasured + 5, sizes.GetMeasured()) << "a new subject";
    expectPartSizes("a new subject");

    // A day's step takes the sizes of the bars that stay from the layout before, unless the font
    // changed in between.
    Show(DT(2024, 3, 7, 8));
    EXPECT_EQ(nMeasured + 5, sizes.GetMeasured()) << "a day on";
    pPart->m_fntText.m_fntCustom.DeleteObject();
    lf.lfHeight = ::MulDiv(lf.lfHeight, 2, 1);
    pPart->m_fntText.m_fntCustom.CreateFontIndirect(&lf);
    Show(DT(2024, 3, 8, 8));
    EXPECT_EQ(nMeasured + 9, sizes.GetMeasured()) << "a day on with another font";
    expectPartSizes("a day on with another font");
}

TEST_F(TimeLineModel, EndlessSliderAndHitTests)
{
    Add(DT(2024, 3, 6, 8, 45), DT(2024, 3, 6, 10), _T("A"));
    int cx = 400 + ::GetSystemMetrics(SM_CXVSCROLL);
    Show(DT(2024, 3, 6, 8), cx, 300);
    SCROLLINFO si = {};
    int nStep = 0;
    ASSERT_TRUE(m_ptrView->GetScrollBarInfoH(&si, &nStep));
    EXPECT_EQ(400, si.nMax);
    EXPECT_EQ(20u, si.nPage);
    EXPECT_EQ(4, nStep);
    EXPECT_EQ(-1, si.nPos);

    // The thumb goes back between one page from the left and two pages from the right.
    m_ptrView->OnScrollEnd(NULL);
    EXPECT_EQ(20, m_ptrView->GetHScrollPos());
    m_ptrView->ScrollH(390, 390);
    m_ptrView->OnScrollEnd(NULL);
    EXPECT_EQ(360, m_ptrView->GetHScrollPos());
    // Each step is 4 pixels of time: 370 steps from 20.
    COleDateTimeSpan spPixel = Params()->GetTimePerPixel();
    EXPECT_NEAR((double)spPixel * 4 * 370, (double)(m_ptrView->GetStartViewDate() - DT(2024, 3, 6, 8)), 1e-9);

    m_ptrView->SetStartViewDate(DT(2024, 3, 6, 8));
    m_ptrView->AdjustLayout(m_dib.DC(), CRect(0, 0, cx, 300), TRUE);
    QKV_CALENDAR_HITTESTINFO hit;
    ASSERT_TRUE(m_ptrView->HitTestEx(CPoint(46, 5), &hit));
    EXPECT_EQ((UINT)qkvCalendarHitTestTimeLineScale, hit.uHitCode);
    EXPECT_EQ(8, hit.dt.GetHour());
    EXPECT_EQ(44, hit.dt.GetMinute()) << "the time under x";
    EXPECT_FALSE(hit.pViewEvent);

    CQKVCalendarTimeLineViewEvent* pA = Find(_T("A"));
    QKV_CALENDAR_HITTESTINFO hitEvent;
    ASSERT_TRUE(m_ptrView->HitTestEx(pA->GetEventRect().CenterPoint(), &hitEvent));
    EXPECT_EQ(pA, hitEvent.pViewEvent);
    EXPECT_EQ(0u, hitEvent.uHitCode) << "no event area: a timeline bar starts no drag";
    EXPECT_EQ(0, hitEvent.nGroup);
    EXPECT_FALSE(pA->HitTestEx(pA->GetEventRect().CenterPoint(), &hitEvent)) << "the view tests, not the event";
    CRect rcTip = m_ptrView->GetTooltipRect(CPoint(200, 0), hitEvent);
    EXPECT_EQ(200, rcTip.left);
    EXPECT_EQ(pA->GetEventRect().Width(), rcTip.Width());

    // A day shown starts the timeline at its time of day.
    m_ptrView->ShowDay(DT(2024, 3, 7, 13, 25), TRUE);
    EXPECT_DT(DT(2024, 3, 7, 13, 25), m_ptrView->GetStartViewDate());
    EXPECT_DT(DT(2024, 3, 7), m_ptrView->GetViewDayDate(3));
}

// Rows that do not fit below the time scale get a vertical bar, what they need and the room they have both
// measured from the scale's bottom where the rows begin (the view is a client area: the sideways bar lies
// outside it); once they fit again the bar goes and its position returns to 0.
TEST_F(TimeLineModel, AVerticalBarOnlyWhileTheRowsDoNotFit)
{
    for (int i = 0; i < 10; i++)
        Add(DT(2024, 3, 6, 9), DT(2024, 3, 6, 10), _T("row"));   // overlapping: a row each
    Show(DT(2024, 3, 6, 8), 1000, 200);
    int nRowsTop = m_ptrView->GetTimeScale()->GetRect().bottom;
    int nBottom = m_ptrView->GetGroup(0)->GetRect().bottom;
    ASSERT_GT(nBottom, 200);
    m_ptrView->ScrollV(30, 30);
    SCROLLINFO si = {};
    ASSERT_TRUE(m_ptrView->GetScrollBarInfoV(&si));
    EXPECT_EQ(nBottom - nRowsTop, si.nMax);
    EXPECT_EQ(200 - nRowsTop, (int)si.nPage);
    EXPECT_EQ(30, si.nPos);

    // Just room for the last row: everything shows, no bar.
    Show(DT(2024, 3, 6, 8), 1000, nBottom);
    ASSERT_EQ(nBottom, m_ptrView->GetGroup(0)->GetRect().bottom);
    EXPECT_FALSE(m_ptrView->GetScrollBarInfoV(&si));
    EXPECT_EQ(0, m_ptrView->GetVScrollPos());
}

TEST_F(TimeLineModel, TimelineModeTakesTheScaleOfTheViewItLeaves)
{
    const struct
    {
        int nViewType, nScale;
        COleDateTime dtStart;
    } arCases[] = {
        {qkvCalendarDayView, 1, DT(2024, 3, 5, 7)},
        {qkvCalendarWorkWeekView, 2, DT(2024, 3, 1)},
        {qkvCalendarMonthView, 3, DT(2024, 2, 24)},
    };
    for (const auto& c : arCases)
    {
        m_control.SwitchActiveView(c.nViewType);
        m_control.ToggleTimelineMode();
        CQKVCalendarTimeLineView* pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, m_control.GetActiveView());
        ASSERT_TRUE(pView) << c.nViewType;
        EXPECT_EQ(c.nScale, m_control.GetTimelineScale()) << c.nViewType;
        EXPECT_DT(c.dtStart, pView->GetStartViewDate());
        m_control.ToggleTimelineMode();
        EXPECT_EQ(c.nViewType, m_control.GetActiveView()->GetViewType()) << "back to the view it left";
    }
}

// ------------------------------------------------------------------------------------------------
// Drawing

namespace
{
class TimeLineDrawing : public DayViewControl
{
protected:
    // The fixed calendar's Monday from 08:00 at the scale.
    CQKVCalendarTimeLineView* ShowFixedTimeLine(int cx, int cy, int nPaintTheme, int nScale, COleDateTime dtStart)
    {
        Create(cx, cy);
        m_control.SetPaintTheme(nPaintTheme);
        EXPECT_TRUE(dm_test::ShowFixedCalendar(&m_control));
        m_control.SwitchActiveView(qkvCalendarTimeLineView);
        CQKVCalendarTimeLineView* pView = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, m_control.GetActiveView());
        if (!pView)
            return NULL;
        pView->SetTimeScaleID(nScale);
        pView->SetStartViewDate(dtStart);
        m_control.AdjustLayout();
        return pView;
    }
    // The bar of the first group with that subject; NULL for none.
    static CQKVCalendarTimeLineViewEvent* Bar(CQKVCalendarTimeLineView* pView, LPCTSTR pszSubject)
    {
        CQKVCalendarTimeLineViewGroup* pGroup = pView->GetGroup(0);
        for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
        {
            if (pGroup->GetViewEvent(i)->GetEvent()->GetSubject() == pszSubject)
                return pGroup->GetViewEvent(i);
        }
        return NULL;
    }
    CQKVCalendarPaintManager::CTimeLineViewPart* BarPart() { return m_control.GetPaintManager()->m_pTimeLineViewPart; }
};

BOOL IsInk(COLORREF clr)
{
    return GetRValue(clr) + GetGValue(clr) + GetBValue(clr) < 3 * 128;
}
} // namespace

TEST_F(TimeLineDrawing, DayScaleTicksAndBars)
{
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 400, 2, 1, DT(2024, 3, 4, 8));
    ASSERT_TRUE(pView);
    CDib dib(800, 400);
    Print(dib);
    dib.Save("timeline_day");

    // Full hours: a 2-pixel tick 10 high; half hours: 1 pixel, 8 high; one interval every 31 pixels
    // from 08:00 at x 0.
    CRect rcScale = pView->GetTimeScale()->GetRect();
    const COLORREF LINE = RGB(0, 0, 255);
    int yTick = rcScale.bottom - 9;
    EXPECT_EQ(LINE, dib.Pixel(62, yTick));
    EXPECT_EQ(LINE, dib.Pixel(63, yTick));
    EXPECT_EQ(LINE, dib.Pixel(62, rcScale.bottom - 10));
    EXPECT_NE(LINE, dib.Pixel(64, yTick));
    int xHalf = 93;
    EXPECT_EQ(LINE, dib.Pixel(xHalf, rcScale.bottom - 8));
    EXPECT_NE(LINE, dib.Pixel(xHalf, rcScale.bottom - 9)) << "a half hour's tick is shorter";
    EXPECT_NE(LINE, dib.Pixel(xHalf + 1, rcScale.bottom - 8));

    // The team meeting's bar: its duration strip from 09:00 for its hour, red on top.
    CQKVCalendarTimeLineViewEvent* pMeeting = Bar(pView, _T("Team meeting"));
    ASSERT_TRUE(pMeeting);
    CRect rc = pMeeting->GetEventRect();
    CQKVCalendarPaintManager::CTimeLineViewPart* pPart = BarPart();
    EXPECT_EQ(61, rc.left) << "09:00 lies at 61.99..";
    EXPECT_EQ(pPart->m_clrBarTopLine.GetColor(), dib.Pixel(rc.left + 5, rc.top + 1));
    EXPECT_EQ(pPart->m_clrBar.GetColor(), dib.Pixel(rc.left + 5, rc.top + 4));
    EXPECT_EQ(pPart->m_clrBar.GetColor(), dib.Pixel(rc.left + pMeeting->GetTimeLength(), rc.top + 4));
    EXPECT_NE(pPart->m_clrBar.GetColor(), dib.Pixel(rc.left + pMeeting->GetTimeLength() + 2, rc.top + 4));
}

TEST_F(TimeLineDrawing, WithTheOffice2007ThemeItDrawsTheSamePicture)
{
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(600, 300, 2, 1, DT(2024, 3, 4, 8));
    ASSERT_TRUE(pView);
    CDib plain(600, 300);
    Print(plain);
    m_control.SetPaintTheme(3);
    ASSERT_TRUE(m_control.GetTheme() != NULL);
    ASSERT_EQ(qkvCalendarTimeLineView, m_control.GetActiveView()->GetViewType());
    m_control.AdjustLayout();
    CDib themed(600, 300);
    Print(themed);
    int nDifferent = 0;
    for (int i = 0; i < 600 * 300; i++)
        nDifferent += plain.Bits()[i] != themed.Bits()[i];
    EXPECT_EQ(0, nDifferent);
    // Drawn at all: the full hour's tick of the scale.
    EXPECT_EQ(RGB(0, 0, 255), themed.Pixel(62, pView->GetTimeScale()->GetRect().bottom - 9));
}

TEST_F(TimeLineDrawing, MonthScaleMarksFirstsAndSundays)
{
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 300, 0, 3, DT(2024, 2, 26));
    ASSERT_TRUE(pView);
    CDib dib(800, 300);
    Print(dib);
    dib.Save("timeline_month");
    CRect rcScale = pView->GetTimeScale()->GetRect();
    // 30 pixels a day from Monday 26 February: 1 March at x 120 (a first), 3 March at 180 (a Sunday).
    const COLORREF LINE = RGB(0, 0, 255), RED = RGB(255, 0, 0);
    EXPECT_EQ(LINE, dib.Pixel(121, rcScale.bottom - 10)) << "a first: 2 wide, 10 high";
    EXPECT_EQ(RED, dib.Pixel(180, rcScale.bottom - 5));
    EXPECT_EQ(LINE, dib.Pixel(150, rcScale.bottom - 5));
    EXPECT_NE(LINE, dib.Pixel(150, rcScale.bottom - 9));
}

TEST_F(TimeLineDrawing, MonthScaleLabelsAtLargeFontsKeepTheirDayLetterAndAreCutAtTheirDay)
{
    // The labels in the size the icon font takes at 144 dpi, where "W 28" is wider than a day's 30 pixels.
    LOGFONT lf;
    GetIconLogFont(&lf);
    lf.lfHeight = ::MulDiv(lf.lfHeight, 144, 96);
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 300, 0, 3, DT(2024, 2, 26));
    ASSERT_TRUE(pView);
    CQKVCalendarTimeLineViewTimeScalePart* pPart = m_control.GetPaintManager()->m_pTimeLineViewTimeScalePart_Month;
    pPart->m_fntText.m_fntCustom.CreateFontIndirect(&lf);
    m_control.AdjustLayout();
    CDib dib(800, 300);
    Print(dib);
    dib.Save("timeline_month_large");

    // What each day's field should show: the day name's first letter and the day of the month, in the
    // part's font, cut at the field, which runs from just after the day's tick to the next day's tick.
    // The field ends 1 pixel above the tick, a first's taller tick included.
    CRect rcScale = pView->GetTimeScale()->GetRect();
    const int nDays = 25, yTop = rcScale.top + pPart->GetLabelHeight() + 7;
    CDib expected(800, 300, pPart->m_clrScaleBackground);
    std::vector<CRect> arFields;
    int nWider = 0;
    {
        CQKVFontDC fontDC(expected.DC(), pPart->GetTextFont());
        expected.DC()->SetBkMode(TRANSPARENT);
        for (int i = 0; i < nDays; i++)
        {
            COleDateTime dt = DT(2024, 2, 26) + COleDateTimeSpan(i, 0, 0, 0);
            TCHAR szDay[80] = {};
            ::GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + (dt.GetDayOfWeek() + 5) % 7, szDay, 80);
            CString strLabel;
            strLabel.Format(_T("%c %d"), szDay[0], dt.GetDay());
            nWider += expected.DC()->GetTextExtent(strLabel).cx > 30;
            int nTickTop = dt.GetDay() == 1 ? rcScale.bottom - 10 : rcScale.bottom - 8;
            CRect rcField(30 * i + 1, yTop, 30 * i + 31, nTickTop - 1);
            arFields.push_back(rcField);
            if (dt == DT(2024, 3, 6))   // today, on the fixed clock
                expected.DC()->FillSolidRect(rcField, pPart->m_clrScaleHighlight);
            expected.DC()->DrawText(strLabel, rcField, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    ASSERT_GT(nWider, 0) << "some labels are wider than their day at this size";

    int nLabels = 0, nDifferent = 0;
    for (const CRect& rc : arFields)
    {
        BOOL bInk = FALSE;
        for (int x = rc.left; x < rc.right; x++)
            for (int y = rc.top; y < rc.bottom; y++)
            {
                bInk = bInk || IsInk(dib.Pixel(x, y));
                nDifferent += IsInk(dib.Pixel(x, y)) != IsInk(expected.Pixel(x, y));
            }
        nLabels += bInk;
    }
    EXPECT_EQ(nDays, nLabels) << "every day keeps a label";
    EXPECT_EQ(0, nDifferent) << "pixels of the day labels that differ from the letter and day cut at the day";
}

namespace
{
class TimeLineGolden : public TimeLineDrawing, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_P(TimeLineGolden, FixedCalendarMondayAtTheDayScale)
{
    CSystemThemeScope noStyle(qkvWinThemeClassic);
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 400, GetParam(), 1, DT(2024, 3, 4, 8));
    ASSERT_TRUE(pView);
    CDib dib(800, 400);
    Print(dib);

    // Text may shape differently under another FreeType: the date band, the hour labels and the
    // subjects under the bars.
    CRect rcScale = pView->GetTimeScale()->GetRect();
    dm_test::GoldenTolerance tolerance;
    tolerance.arTextAreas.push_back(CRect(0, 0, 800, rcScale.bottom - 10));
    CQKVCalendarTimeLineViewGroup* pGroup = pView->GetGroup(0);
    ASSERT_GE(pGroup->GetViewEventsCount(), 5);
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CRect rc = pGroup->GetViewEvent(i)->GetEventRect();
        tolerance.arTextAreas.push_back(CRect(rc.left, rc.top + 8, 800, rc.bottom));
    }
    char szName[64];
    sprintf(szName, "toolkit/calendar/golden/timeline_day_theme%d", GetParam());
    EXPECT_TRUE(dm_test::MatchesGolden(dib.Bits(), 800, 400, szName, tolerance));
}

INSTANTIATE_TEST_SUITE_P(PaintThemes, TimeLineGolden, ::testing::Values(0, 2));

TEST_F(TimeLineDrawing, SubjectsKeepClearOfTheirDurationStripAtLargeFonts)
{
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 400, 2, 1, DT(2024, 3, 4, 8));
    ASSERT_TRUE(pView);
    // The subjects in the size the icon font takes at 144 dpi.
    CQKVCalendarPaintManager::CTimeLineViewPart* pPart = m_control.GetPaintManager()->m_pTimeLineViewPart;
    LOGFONT lf;
    GetIconLogFont(&lf);
    lf.lfHeight = ::MulDiv(lf.lfHeight, 144, 96);
    pPart->m_fntText.m_fntCustom.CreateFontIndirect(&lf);
    m_control.AdjustLayout();
    CDib dib(800, 400);
    Print(dib);
    dib.Save("timeline_day_large");

    auto isInk = [&](int x, int y) { return IsInk(dib.Pixel(x, y)); };
    // The strip fills the rows 1 to 7 of a bar; the row below it stays clear of the subject's ink.
    int nImage = pPart->GetEventImage() ? pPart->GetEventImage()->GetWidth() : 0;
    int nChecked = 0;
    CQKVCalendarTimeLineViewGroup* pGroup = pView->GetGroup(0);
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarTimeLineViewEvent* pEvent = pGroup->GetViewEvent(i);
        CRect rc = pEvent->GetEventRect();
        int xText = rc.left + nImage + 3;
        int xEnd = std::min<int>(xText + pPart->GetTextExtent(dib.DC(), pEvent->GetItemTextSubject()).cx, 800);
        if (rc.Width() <= 0 || xText < 0 || xText >= xEnd || rc.bottom > 400)
            continue;
        int nTouching = 0, nInk = 0;
        for (int x = xText; x < xEnd; x++)
        {
            nTouching += isInk(x, rc.top + 8);
            for (int y = rc.top + 9; y < rc.bottom - 4; y++)
                nInk += isInk(x, y);
        }
        CStringA strSubject(pEvent->GetItemTextSubject());
        EXPECT_GT(nInk, 0) << strSubject.GetString() << ": the subject is drawn";
        EXPECT_EQ(0, nTouching) << strSubject.GetString() << ": the subject touches its strip";
        nChecked++;
    }
    EXPECT_GE(nChecked, 3);
}

// A bar starting left of the window keeps its subject readable from the window's left edge; with
// compact bars the subject starts where its bar does and the edge cuts it.
TEST_F(TimeLineDrawing, SubjectOfABarStartingLeftOfTheWindow)
{
    // Thursday 23:00: the late report began an hour (62 pixels) earlier.
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 600, 2, 1, DT(2024, 3, 7, 23));
    ASSERT_TRUE(pView);
    int nImage = BarPart()->GetEventImage() ? BarPart()->GetEventImage()->GetWidth() : 0;
    for (BOOL bCompact : {FALSE, TRUE})
    {
        m_control.GetCalendarOptions()->m_bTimelineCompactEvents = bCompact;
        m_control.AdjustLayout();
        CDib dib(800, 600);
        Print(dib);
        CQKVCalendarTimeLineViewEvent* pBar = Bar(pView, _T("Late report"));
        ASSERT_TRUE(pBar) << bCompact;
        CRect rc = pBar->GetEventRect();
        ASSERT_LT(rc.left + nImage + 3, -20) << "the subject begins well left of the window";
        int nText = BarPart()->GetTextExtent(dib.DC(), _T("Late report")).cx;
        int xFirst = INT_MAX, xLast = INT_MIN;
        ASSERT_LT(rc.bottom, 600) << bCompact;
        for (int y = rc.top + 9; y < rc.bottom - 4; y++)
            for (int x = 0; x < std::min<int>(rc.right + nImage + 3, 800); x++)
            {
                if (IsInk(dib.Pixel(x, y)))
                {
                    xFirst = std::min(xFirst, x);
                    xLast = std::max(xLast, x);
                }
            }
        int xText = bCompact ? rc.left + nImage + 3 : 0;
        // The last letter's ink ends a few pixels short of the text's advance.
        EXPECT_LE(xLast, xText + nText) << bCompact;
        EXPECT_GE(xLast, xText + nText - 8) << bCompact;
        if (!bCompact)
        {
            EXPECT_LE(xFirst, 2);
        }
    }
}

// A selected bar is filled with the highlight, framed by a focus rectangle (every other pixel of
// its edges inverted) and its subject drawn in the highlight text colour.
TEST_F(TimeLineDrawing, SelectedBarFillFocusRectangleAndTextColour)
{
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 400, 2, 1, DT(2024, 3, 4, 8));
    ASSERT_TRUE(pView);
    CQKVCalendarTimeLineViewEvent* pBar = Bar(pView, _T("Team meeting"));
    ASSERT_TRUE(pBar);
    CRect rc = pBar->GetEventRect();
    rc.right -= 2;
    rc.bottom -= 2;
    const COLORREF FILL = BarPart()->m_clrSelectedBackground.GetColor(), FOCUS = FILL ^ 0xFFFFFF;
    const COLORREF TEXT = BarPart()->m_clrSelectedText.GetColor(), PLAIN_TEXT = BarPart()->GetTextColor();
    ASSERT_NE(TEXT, PLAIN_TEXT);
    CDib plain(800, 400), selected(800, 400);
    Print(plain);
    ASSERT_TRUE(pView->SelectViewEvent(pBar, TRUE));
    ASSERT_TRUE(pBar->IsSelected());
    Print(selected);

    int nArea = rc.Width() * rc.Height();
    EXPECT_GT(selected.Count(rc, FILL), plain.Count(rc, FILL) + nArea / 2);
    CRect rcBottom(rc.left, rc.bottom - 1, rc.right, rc.bottom), rcLeft(rc.left, rc.top, rc.left + 1, rc.bottom);
    for (const CRect& rcEdge : {rcBottom, rcLeft})
    {
        int nEdge = rcEdge.Width() * rcEdge.Height();
        EXPECT_NEAR(nEdge / 2, selected.Count(rcEdge, FOCUS), 1);
        EXPECT_EQ(nEdge, selected.Count(rcEdge, FOCUS) + selected.Count(rcEdge, FILL));
    }
    CRect rcText(rc.left + 3, rc.top + 9, rc.right, rc.bottom - 3);
    if (BarPart()->GetEventImage())
        rcText.left += BarPart()->GetEventImage()->GetWidth();
    EXPECT_GT(plain.Count(rcText, PLAIN_TEXT), 0);
    EXPECT_GT(selected.Count(rcText, TEXT), 0);
    EXPECT_EQ(0, selected.Count(rcText, PLAIN_TEXT));
}

TEST_F(TimeLineDrawing, BarPictureFromTheProgramsResources)
{
    // The toolkit ships no bar picture; this test program brings one (12 x 14, green in a red frame).
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 400, 2, 1, DT(2024, 3, 4, 8));
    ASSERT_TRUE(pView);
    CQKVCalendarPaintManager::CTimeLineViewPart* pPart = m_control.GetPaintManager()->m_pTimeLineViewPart;
    ASSERT_TRUE(pPart->GetEventImage());
    ASSERT_EQ(CSize(12, 14), pPart->GetEventImage()->GetExtent());

    CQKVCalendarTimeLineViewEvent* pEvent = pView->GetGroup(0)->GetViewEvent(0);
    ASSERT_TRUE(pEvent);
    CDib dib(800, 400);
    CSize szText = pPart->GetTextExtent(dib.DC(), pEvent->GetItemTextSubject());
    EXPECT_EQ(CSize(12 + szText.cx + 10, std::max(14, (int)szText.cy) + 10), pPart->CalcEventSize(dib.DC(), pEvent));
    Print(dib);
    // Drawn at the bar's left, 5 pixels above its bottom (the bar is 2 pixels short of its row).
    CRect rc = pEvent->GetEventRect();
    int nBottom = rc.bottom - 2 - 5;
    EXPECT_EQ(RGB(0, 160, 0), dib.Pixel(rc.left + 1 + 6, nBottom - 7));
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(rc.left + 1, nBottom - 7));
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(rc.left + 1 + 6, nBottom - 1));
}

// The date labels' pictures follow the locale's date order and take the day, month and year forms
// of its long date (a weekday "dddd" there counts as a two-digit day).
TEST(TimeLineScale, DateLabelPicturesInTheLocalesOrder)
{
    const struct
    {
        LCID lcid;
        LPCTSTR pszDay, pszMonth;
    } arCases[] = {
        {0x0409, _T("MMMM dd yyyy"), _T("MMMM yyyy")},  // month first; "dddd, MMMM d, yyyy"
        {0x0809, _T("dd MMMM yyyy"), _T("MMMM yyyy")},  // day first
        {0x040E, _T("yyyy MMMM dd"), _T("yyyy MMMM")},  // year first
    };
    CQKVCalendarTimeLineViewTimeScalePart part;
    for (const auto& c : arCases)
    {
        CLocaleScope locale(c.lcid);
        EXPECT_STREQ(c.pszDay, part.GetDateFormat(qkvCalendarTLV_Day)) << c.lcid;
        EXPECT_STREQ(c.pszMonth, part.GetDateFormat(qkvCalendarTLV_Month)) << c.lcid;
        EXPECT_STREQ(CQKVCalendarUtils::GetLocaleString(LOCALE_SLONGDATE, 128), part.GetDateFormat(qkvCalendarTLV_Week))
            << c.lcid;
    }
}

// Long dates no locale here has: a two-digit year stays two digits, one without a year takes the
// four-digit year (not a literal letter), and the shorter month and day forms are kept.
TEST(TimeLineScale, DateLabelPicturesFromAnyLongDate)
{
    const struct
    {
        LPCTSTR pszLong;
        int nOrder;
        LPCTSTR pszDay, pszMonth;
    } arCases[] = {
        {_T("d/M/yy"), 1, _T("d M yy"), _T("M yy")},
        {_T("dddd d MMMM"), 1, _T("dd MMMM yyyy"), _T("MMMM yyyy")},
        {_T("MMM d"), 0, _T("MMM d yyyy"), _T("MMM yyyy")},
        {_T("yy.MM.dd"), 2, _T("yy MM dd"), _T("yy MM")},
        {_T("d"), 2, _T("yyyy M d"), _T("yyyy M")},
    };
    typedef CQKVCalendarTimeLineViewTimeScalePart P;
    for (const auto& c : arCases)
    {
        CStringA strLong(c.pszLong);
        EXPECT_STREQ(c.pszDay, P::MakeDatePicture(qkvCalendarTLV_Day, c.pszLong, c.nOrder)) << strLong.GetString();
        EXPECT_STREQ(c.pszMonth, P::MakeDatePicture(qkvCalendarTLV_Month, c.pszLong, c.nOrder)) << strLong.GetString();
        EXPECT_STREQ(c.pszLong, P::MakeDatePicture(qkvCalendarTLV_Week, c.pszLong, c.nOrder)) << strLong.GetString();
    }
}

// The week scale: the month band on top, an 8-pixel tick per day and today's label on a grey field.
TEST_F(TimeLineDrawing, WeekScaleTicksPerDayWithTodayHighlighted)
{
    CQKVCalendarTimeLineView* pView = ShowFixedTimeLine(800, 300, 0, 2, DT(2024, 3, 4));
    ASSERT_TRUE(pView);
    CDib dib(800, 300);
    Print(dib);
    CRect rcScale = pView->GetTimeScale()->GetRect();
    CQKVCalendarTimeLineViewTimeScalePart* pPart = m_control.GetPaintManager()->m_pTimeLineViewTimeScalePart_Week;
    const COLORREF LINE = pPart->m_clrScaleLine, GREY = pPart->m_clrScaleHighlight;
    std::vector<int> arTicks, arGrey;
    for (int x = 0; x < rcScale.right; x++)
    {
        if (dib.Pixel(x, rcScale.bottom - 8) == LINE && dib.Pixel(x, rcScale.bottom - 9) != LINE)
            arTicks.push_back(x);
        if (dib.Pixel(x, rcScale.bottom - 10) == GREY)
            arGrey.push_back(x);
    }
    ASSERT_GT(arTicks.size(), 7u);
    EXPECT_EQ(0, arTicks[0]) << "Monday 4 March at the left edge";
    // Today, Wednesday 6 March, the third day: its label field from just after its tick to the next.
    ASSERT_FALSE(arGrey.empty());
    EXPECT_EQ(arTicks[2] + 1, arGrey.front());
    EXPECT_EQ(arTicks[3], arGrey.back());
    EXPECT_EQ(arTicks[3] - arTicks[2], (int)arGrey.size());
    // The band names the month, 5 pixels in, and marks it with a triangle pointing down 4 pixels
    // after the text: 10 wide on its top row 9 above the band's bottom, its tip 4 above it.
    EXPECT_GT(rcScale.Width() * pPart->GetLabelHeight(),
              dib.Count(CRect(rcScale.left, rcScale.top, rcScale.right, rcScale.top + pPart->GetLabelHeight()),
                        pPart->m_clrScaleBackground));
    CString strMarch = CQKVCalendarUtils::FormatDate(DT(2024, 3, 4), pPart->GetDateFormat(qkvCalendarTLV_Month));
    int cx;
    {
        CQKVFontDC fontDC(dib.DC(), pPart->GetBigFont());
        cx = dib.DC()->GetTextExtent(strMarch).cx;
    }
    const COLORREF TEXT = ::GetSysColor(COLOR_WINDOWTEXT);
    int m = rcScale.left + 5 + cx + 4, yBottom = rcScale.top + pPart->GetLabelHeight();
    EXPECT_EQ(10, dib.Count(CRect(m - 2, yBottom - 9, m + 12, yBottom - 8), TEXT));
    EXPECT_EQ(TEXT, dib.Pixel(m, yBottom - 9));
    EXPECT_EQ(TEXT, dib.Pixel(m + 4, yBottom - 4)) << "the tip";
    EXPECT_EQ(0, dib.Count(CRect(m - 2, yBottom - 3, m + 12, yBottom - 1), TEXT)) << "nothing below the tip";
    EXPECT_NE(TEXT, dib.Pixel(m, yBottom - 6)) << "the sides slant";
    EXPECT_NE(TEXT, dib.Pixel(m + 9, yBottom - 6));
}
