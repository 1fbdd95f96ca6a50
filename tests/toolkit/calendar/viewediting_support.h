// Fixtures of the undo and clipboard tests: a control in a never-activated host whose day view is a
// test view with timed selections (a settable step), showing 4 to 6 March 2024 from the control's
// memory provider.
#pragma once

#include "calendar_view_support.h"

#include <framework/OleData.h>

namespace calendar_test
{
// A test view whose selection keeps its times and whose steps are m_spStep long.
class CTimedView : public CTestView
{
public:
    explicit CTimedView(CQKVCalendarControl* pControl) : CTestView(pControl, qkvCalendarDayView, 3) {}

    BOOL GetSelection(COleDateTime* pBegin, COleDateTime* pEnd, BOOL* pbAllDay, int* pnGroupIndex,
                      COleDateTimeSpan* pspSelectionResolution) override
    {
        if (m_dtSelectionBegin.GetStatus() != COleDateTime::valid || m_nSelectionGroupIndex < 0)
            return FALSE;
        if (pBegin)
            *pBegin = m_dtSelectionBegin;
        if (pEnd)
            *pEnd = m_dtSelectionEnd;
        if (pbAllDay)
            *pbAllDay = m_bSelectionAllDay;
        if (pnGroupIndex)
            *pnGroupIndex = m_nSelectionGroupIndex;
        if (pspSelectionResolution)
            *pspSelectionResolution = m_spStep;
        return TRUE;
    }

    COleDateTimeSpan m_spStep = COleDateTimeSpan(0, 0, 30, 0);
};

class CTimedControl : public CTestControl
{
public:
    CQKVCalendarView* GetDayView() override
    {
        if (!m_pDayView)
            m_pDayView = new CTimedView(this);
        return m_pDayView;
    }
    CTimedView* View() { return static_cast<CTimedView*>(GetDayView()); }

    // Shows the three days again with what the provider holds.
    void Show()
    {
        View()->ShowDay(DT(2024, 3, 4), FALSE);
        Populate();
        View()->AdjustLayout(NULL, CRect(0, 0, 300, 200), FALSE);
    }
    // The view event of the provider's event with that subject; NULL for none.
    CTestEvent* Find(LPCTSTR pszSubject)
    {
        for (int d = 0; d < View()->GetViewDayCount(); d++)
        {
            CTestDay* pDay = View()->GetViewDay(d);
            for (int g = 0; g < pDay->GetViewGroupsCount(); g++)
            {
                CTestGroup* pGroup = pDay->GetViewGroup(g);
                for (int e = 0; e < pGroup->GetViewEventsCount(); e++)
                {
                    CTestEvent* pViewEvent = pGroup->GetViewEvent(e);
                    if (pViewEvent->GetEvent() && pViewEvent->GetEvent()->GetSubject() == pszSubject)
                        return pViewEvent;
                }
            }
        }
        return NULL;
    }
    // The provider's events of a day, as "subject hh:mm-hh:mm" in start order.
    std::vector<std::string> DayEvents(COleDateTime dtDay, CQKVCalendarData* pProvider = NULL)
    {
        if (!pProvider)
            pProvider = GetDataProvider();
        std::vector<std::string> ar;
        CQKVCalendarEventsPtr ptrEvents = pProvider->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrEvents && i < ptrEvents->GetCount(); i++)
        {
            CQKVCalendarEvent* pEvent = ptrEvents->GetAt(i);
            char sz[128];
            sprintf(sz, "%ls %02d:%02d-%02d:%02d", (LPCWSTR)pEvent->GetSubject(), pEvent->GetStartTime().GetHour(),
                    pEvent->GetStartTime().GetMinute(), pEvent->GetEndTime().GetHour(),
                    pEvent->GetEndTime().GetMinute());
            ar.push_back(sz);
        }
        std::sort(ar.begin(), ar.end(), [](const std::string& a, const std::string& b) {
            return a.substr(a.find(' ')) < b.substr(b.find(' '));
        });
        return ar;
    }
};

// Controls as children of one visible host that is never activated.
class ViewEditing : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(AfxOleInit());
        s_pHost = new CHostWindow(400, 300);
    }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = NULL;
    }
    void SetUp() override
    {
        m_control.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), s_pHost, 1);
        m_control.SwitchActiveView(qkvCalendarDayView);
        m_control.Show();
    }
    void TearDown() override
    {
        if (::OpenClipboard(NULL))
        {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
    }

    CTimedView* View() { return m_control.View(); }
    CQKVCalendarEventPtr Add(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject,
                             CQKVCalendarControl* pControl = NULL)
    {
        return AddEvent(pControl ? pControl : &m_control, dtStart, dtEnd, pszSubject);
    }
    // Selects the view events with these subjects (after showing the provider's events again).
    void SelectEvents(std::initializer_list<LPCTSTR> arSubjects)
    {
        m_control.Show();
        View()->UnselectAllEvents();
        for (LPCTSTR psz : arSubjects)
        {
            CTestEvent* pViewEvent = m_control.Find(psz);
            ASSERT_TRUE(pViewEvent) << psz;
            View()->SelectViewEvent(pViewEvent, TRUE);
        }
    }

    static inline CHostWindow* s_pHost = NULL;
    CClockScope m_clock{2024, 3, 5, 10, 0};
    CTimedControl m_control;
};
} // namespace calendar_test
