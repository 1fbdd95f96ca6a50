// The Office 2007 previous/next appointment buttons: their size for the view's area, the window of
// per-day flags, the background search that enables them, and a click that shows the found day.
#include "dayview_support.h"

#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "common/QKVOffice2007Image.h"

#include <cstring>
#include <functional>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarThemeOffice2007 CTheme;
typedef CTheme::CTOPrevNextEventButtons CButtons;

class Theme2007Buttons : public DayViewControl
{
protected:
    // The day view on Wednesday 6 March 2024 in the Office 2007 look, with the events given.
    void ShowDay(std::initializer_list<COleDateTime> arEvents)
    {
        Create(800, 600);
        for (const COleDateTime& dt : arEvents)
            AddEvent(dt);
        m_control.SetPaintTheme(3);
        m_control.SwitchActiveView(qkvCalendarDayView);
        View()->ShowDay(DT(2024, 3, 6), TRUE);
        Refresh();
        // One search step does the whole search.
        Buttons()->m_nQueriesPerStep.SetCustomValue(100000);
    }
    void AddEvent(const COleDateTime& dtStart)
    {
        CQKVCalendarData* pProvider = m_control.GetDataProvider();
        CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtStart + COleDateTimeSpan(0, 1, 0, 0));
        ptrEvent->SetSubject(_T("Event"));
        pProvider->AddEvent(ptrEvent);
    }
    CButtons* Buttons()
    {
        CTheme* pTheme = dynamic_cast<CTheme*>(m_control.GetTheme());
        return pTheme ? pTheme->GetPrevNextEventButtonsPartX() : NULL;
    }
    // Runs search steps until the search ends (at most a few).
    void Search()
    {
        for (int i = 0; i < 5 && Buttons()->GetSearchTimerID(); i++)
            Buttons()->OnTimer(Buttons()->GetSearchTimerID());
    }
};

// The Office 2007 theme without the buttons' arrow picture.
class CArrowlessTheme : public CTheme
{
public:
    CQKVOffice2007Image* GetImage(LPCTSTR pcszImageName) override
    {
        if (pcszImageName && _tcscmp(pcszImageName, _T("CalendarPrevNextEventButtonArr")) == 0)
            return NULL;
        return CTheme::GetImage(pcszImageName);
    }
};
} // namespace

TEST(Theme2007ButtonSize, FollowsTheAreaOfTheView)
{
    struct
    {
        int cx, cy;
        CSize size;
    } cases[] = {
        {400, 300, CSize(23, 172)}, {400, 242, CSize(23, 172)}, {400, 240, CSize(23, 34)},
        {47, 35, CSize(23, 34)},    {46, 300, CSize(0, 0)},     {400, 30, CSize(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.size, CTheme::CTOPrevNextEventButton::CalcButtonSize(CRect(0, 0, c.cx, c.cy))) << c.cx << "x" << c.cy;
}

TEST(Theme2007DaysMap, WindowCentresGrowsAndResets)
{
    CClockScope clock(2024, 3, 6);
    CButtons::CDaysMap map;
    int nToday = (int)(DATE)COleDateTime(2024, 3, 6, 0, 0, 0);
    EXPECT_EQ(nToday - 732, map.GetFirstDay());
    EXPECT_EQ(1464, (int)map.GetSize());

    map.SetDayState(nToday, 1);
    map.SetDayState(nToday + 1, -1);
    EXPECT_EQ(1, map.GetDayState(nToday));
    EXPECT_EQ(-1, map.GetDayState(nToday + 1));

    // A range starting before the window resets only what lies inside it.
    map.SetDayState(map.GetFirstDay() + 20, 1);
    map.SetRange(map.GetFirstDay() - 100, map.GetFirstDay() + 20, 0);
    EXPECT_EQ(0, map.GetDayState(map.GetFirstDay() + 20));
    EXPECT_EQ(1, map.GetDayState(nToday));

    // Centring far away keeps nothing of the old window.
    map.CentreOn(nToday + 5000);
    EXPECT_EQ(nToday + 5000, map.GetFirstDay() + (int)map.GetSize() / 2);
    EXPECT_EQ(0, map.GetDayState(nToday + 5000));

    // A day near the end grows the window around its centre.
    int nCentre = map.GetFirstDay() + (int)map.GetSize() / 2, nSize = (int)map.GetSize();
    map.GetDayState(map.GetLastDay() - 2);
    EXPECT_EQ(nSize + 768, (int)map.GetSize());
    EXPECT_EQ(nCentre, map.GetFirstDay() + (int)map.GetSize() / 2);

    // After a reset to its own size it grows no more.
    EXPECT_EQ(30 / 2, map.Reset(30));
    EXPECT_EQ(30, (int)map.GetSize());
    map.GetDayState(map.GetLastDay());
    EXPECT_EQ(30, (int)map.GetSize());
    EXPECT_EQ(3, (int)(map.Reset(1), map.GetSize())) << "at least three days";
}

TEST_F(Theme2007Buttons, HiddenWhileTheViewShowsAnEvent)
{
    ShowDay({DT(2024, 3, 6, 9)});
    ASSERT_TRUE(Buttons());
    EXPECT_TRUE(Buttons()->HasVisibleEvents());
    EXPECT_FALSE(Buttons()->GetPrevEventButtonX()->m_bVisible);
    EXPECT_EQ(CRect(0, 0, 0, 0), Buttons()->GetPrevEventButtonX()->GetButtonRect());
    EXPECT_EQ(0u, Buttons()->GetSearchTimerID());
}

TEST_F(Theme2007Buttons, SearchEnablesTheDirectionWithEventsAndAClickShowsTheDay)
{
    ShowDay({DT(2024, 2, 20, 9)});
    CButtons* pButtons = Buttons();
    ASSERT_TRUE(pButtons);
    CTheme::CTOPrevNextEventButton* pPrev = pButtons->GetPrevEventButtonX();
    CTheme::CTOPrevNextEventButton* pNext = pButtons->GetNextEventButtonX();
    ASSERT_TRUE(pPrev->m_bVisible);
    EXPECT_NE(0u, pButtons->GetSearchTimerID()) << "nothing is known yet";

    Search();
    EXPECT_EQ(0u, pButtons->GetSearchTimerID());
    EXPECT_FALSE(pButtons->IsSearching());
    EXPECT_FALSE(pPrev->m_bDisabled);
    EXPECT_TRUE(pNext->m_bDisabled) << "no event within the window ahead";
    COleDateTime dtFound;
    ASSERT_TRUE(pButtons->GetPrevEventDay(&dtFound));
    EXPECT_DT(DT(2024, 2, 20), dtFound);

    // At the left and right edges, vertically centred; the hit codes of the two.
    CRect rcPrev = pPrev->GetButtonRect(), rcNext = pNext->GetButtonRect();
    EXPECT_EQ(23, rcPrev.Width());
    EXPECT_EQ(172, rcPrev.Height());
    EXPECT_EQ(View()->GetViewDay(0)->GetDayRect().left + 1, rcPrev.left);
    EXPECT_EQ(View()->GetViewDay(0)->GetDayRect().right - 1, rcNext.right);
    CPoint ptPrev = rcPrev.CenterPoint(), ptNext = rcNext.CenterPoint();
    EXPECT_EQ((int)qkvCalendarHitPrevEventButton, pButtons->HitTest(&ptPrev));
    EXPECT_EQ((int)qkvCalendarHitNextEventButton, pButtons->HitTest(&ptNext));

    // The pictures: a face with the arrow, the caption turned upwards.
    CDib dib(800, 600);
    Print(dib);
    dib.Save("theme2007_buttons");
    int nFace = 0;
    for (int y = rcPrev.top; y < rcPrev.bottom; y++)
        nFace += dib.Pixel(rcPrev.left + 11, y) != dib.Pixel(rcPrev.left - 1, y);
    EXPECT_GT(nFace, rcPrev.Height() / 2);

    // A press on a button is first the view's own press (the button held, a new undo step; the button's
    // hit code selects no cell under it), then the button's: the disabled next button keeps the day, the
    // previous button shows 20 February.
    ASSERT_FALSE(CViewPressState::ButtonDown(View()));
    ASSERT_FALSE(CViewPressState::NewUndoStep(View()));
    COleDateTime dtBegin, dtEnd, dtBeginAfter, dtEndAfter;
    ASSERT_TRUE(View()->GetSelection(&dtBegin, &dtEnd));
    View()->OnLButtonDown(0, ptNext);
    EXPECT_TRUE(CViewPressState::ButtonDown(View()));
    EXPECT_TRUE(CViewPressState::NewUndoStep(View()));
    EXPECT_DT(DT(2024, 3, 6), View()->GetViewDayDate(0));
    ASSERT_TRUE(View()->GetSelection(&dtBeginAfter, &dtEndAfter));
    EXPECT_DT(dtBegin, dtBeginAfter);
    EXPECT_DT(dtEnd, dtEndAfter);
    View()->OnLButtonUp(0, ptNext);
    View()->OnLButtonDown(0, ptPrev);
    EXPECT_DT(DT(2024, 2, 20), View()->GetViewDayDate(0));
}

TEST_F(Theme2007Buttons, AnAddedEventMakesItsDaysUnknownAgain)
{
    ShowDay({});
    CButtons* pButtons = Buttons();
    ASSERT_TRUE(pButtons);
    Search();
    EXPECT_TRUE(pButtons->GetNextEventButtonX()->m_bDisabled);
    int nDay = (int)(DATE)DT(2024, 6, 1);
    EXPECT_EQ(-1, pButtons->GetDaysMap().GetDayState(nDay));

    AddEvent(DT(2024, 6, 1, 10));
    EXPECT_EQ(0, pButtons->GetDaysMap().GetDayState(nDay));
    pButtons->UpdateButtons();
    Search();
    COleDateTime dtFound;
    ASSERT_TRUE(pButtons->GetNextEventDay(&dtFound));
    EXPECT_DT(DT(2024, 6, 1), dtFound);
    EXPECT_FALSE(pButtons->GetNextEventButtonX()->m_bDisabled);
}

// In the month and week views the buttons stand at the edges of the days' columns (the month's beside its
// week column), centred on the view's height, and a click brings the found day into the same kind of view.
TEST_F(Theme2007Buttons, MonthAndWeekViewsShowThemAtTheDaysEdges)
{
    ShowDay({DT(2024, 5, 20, 9)});
    for (int nViewType : {qkvCalendarMonthView, qkvCalendarWeekView})
    {
        m_control.SwitchActiveView(nViewType);
        CQKVCalendarView* pView = m_control.GetActiveView();
        pView->ShowDay(DT(2024, 3, 6), TRUE);
        if (m_control.GetActiveView()->GetViewType() != nViewType)
            m_control.SwitchActiveView(nViewType);
        pView = m_control.GetActiveView();
        Refresh();
        Search();
        CButtons* pButtons = Buttons();
        CTheme::CTOPrevNextEventButton* pPrev = pButtons->GetPrevEventButtonX();
        CTheme::CTOPrevNextEventButton* pNext = pButtons->GetNextEventButtonX();
        ASSERT_TRUE(pPrev->m_bVisible) << nViewType;
        EXPECT_TRUE(pPrev->m_bDisabled) << nViewType;
        EXPECT_FALSE(pNext->m_bDisabled) << nViewType;

        CRect rcPrev = pPrev->GetButtonRect(), rcNext = pNext->GetButtonRect();
        CRect rcFirst = pView->GetViewDay_(0)->GetDayRect();
        int nTop = pView->GetViewRect().top, nBottom = pView->GetViewRect().bottom;
        EXPECT_EQ(rcFirst.left + 1, rcPrev.left) << nViewType;
        EXPECT_EQ(pView->GetViewRect().right - 1, rcNext.right) << nViewType;
        EXPECT_EQ(CSize(23, 172), rcPrev.Size()) << nViewType;
        EXPECT_EQ(nTop + (nBottom - nTop - 172) / 2, rcPrev.top) << nViewType;

        // Drawn over the days: the face differs from the cell beside it along most of its height.
        CDib dib(800, 600);
        Print(dib);
        dib.Save(nViewType == qkvCalendarMonthView ? "theme2007_buttons_month" : "theme2007_buttons_week");
        int nFace = 0;
        for (int y = rcNext.top; y < rcNext.bottom; y++)
            nFace += dib.Pixel(rcNext.left + 11, y) != dib.Pixel(rcNext.left - 3, y);
        EXPECT_GT(nFace, rcNext.Height() / 2) << nViewType;

        EXPECT_TRUE(pView->OnLButtonDown(0, rcNext.CenterPoint()));
        pView = m_control.GetActiveView();
        ASSERT_EQ(nViewType, pView->GetViewType());
        BOOL bShown = FALSE;
        for (int i = 0; i < pView->GetViewDayCount(); i++)
            bShown |= CQKVCalendarUtils::IsEqualDateTime(pView->GetViewDayDate(i), DT(2024, 5, 20));
        EXPECT_TRUE(bShown) << nViewType;
    }
}

// The buttons lie over the day's cells: the hit test answers them instead of the cell, the hint beside
// them stays clear of them, and a click on a button under a shown hint only moves the view.
TEST_F(Theme2007Buttons, TheHitTestAndTheHintLeaveTheButtonsAlone)
{
    ShowDay({DT(2024, 2, 20, 9), DT(2024, 4, 20, 9)});
    Search();
    CButtons* pButtons = Buttons();
    ASSERT_TRUE(pButtons);
    struct
    {
        CTheme::CTOPrevNextEventButton* pButton;
        int nHit;
        int dxBeside;
    } buttons[] = {
        {pButtons->GetPrevEventButtonX(), qkvCalendarHitPrevEventButton, 2},
        {pButtons->GetNextEventButtonX(), qkvCalendarHitNextEventButton, -3},
    };
    for (const auto& b : buttons)
    {
        CRect rcButton = b.pButton->GetButtonRect();
        ASSERT_FALSE(rcButton.IsRectEmpty()) << b.nHit;
        QKV_CALENDAR_HITTESTINFO_DAY_VIEW hit;
        ASSERT_TRUE(View()->HitTestEx(rcButton.CenterPoint(), &hit)) << b.nHit;
        EXPECT_EQ((UINT)b.nHit, hit.uHitCode);
        EXPECT_FALSE(hit.pViewGroup) << "no cell under the button is hit";

        CPoint ptBeside(b.dxBeside > 0 ? rcButton.right + b.dxBeside : rcButton.left + b.dxBeside,
                        rcButton.CenterPoint().y);
        QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitBeside;
        ASSERT_TRUE(View()->HitTestEx(ptBeside, &hitBeside));
        CRect rcHint = View()->GetTooltipRect(ptBeside, hitBeside);
        EXPECT_TRUE(rcHint.PtInRect(ptBeside)) << b.nHit;
        EXPECT_FALSE(CRect().IntersectRect(rcHint, rcButton)) << b.nHit;
    }

    // The hint shown on the cell beside the next button, then a click on that button.
    CRect rcNext = pButtons->GetNextEventButtonX()->GetButtonRect();
    CPoint ptBeside(rcNext.left - 3, rcNext.CenterPoint().y);
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitBeside;
    ASSERT_TRUE(View()->HitTestEx(ptBeside, &hitBeside));
    View()->SetSelection(hitBeside.dt, hitBeside.dt + View()->GetCellDuration(), FALSE, 0);
    m_control.ShowToolTip(_T("Click to add appointment"), View()->GetTooltipRect(ptBeside, hitBeside), NULL, TRUE);
    ASSERT_TRUE(m_control.IsToolTipVisible());
    m_control.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(rcNext.CenterPoint().x, rcNext.CenterPoint().y));
    m_control.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rcNext.CenterPoint().x, rcNext.CenterPoint().y));
    EXPECT_DT(DT(2024, 4, 20), View()->GetViewDayDate(0));
    EXPECT_FALSE(View()->IsEditingSubject()) << "no new appointment is started";
}

// The option off, the hide value and a printing DC each hide both buttons and stop the search; a view
// change forgets the known days only when the search reads the view's own resources.
TEST_F(Theme2007Buttons, SwitchesHideBothButtonsAndAViewChangeForgetsOnlyTheViewsDays)
{
    ShowDay({DT(2024, 2, 20, 9)});
    CButtons* pButtons = Buttons();
    ASSERT_TRUE(pButtons);
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    CDib printer(800, 600);
    printer.DC()->m_bPrinting = TRUE;
    const struct
    {
        LPCSTR pszSwitch;
        std::function<void()> fnSwitch;
    } cases[] = {
        {"option off", [&] { pOptions->m_bEnablePrevNextEventButtons = FALSE; m_control.AdjustLayout(); }},
        {"hide value", [&] { pButtons->m_bHideButtons.SetCustomValue(TRUE); m_control.AdjustLayout(); }},
        {"printing", [&] { pButtons->AdjustLayout(NULL, printer.DC(), CRect(0, 0, 800, 600)); }},
    };
    for (const auto& c : cases)
    {
        pOptions->m_bEnablePrevNextEventButtons = TRUE;
        pButtons->m_bHideButtons.SetCustomValue(FALSE);
        pButtons->GetDaysMap().Reset(1464);
        m_control.AdjustLayout();
        ASSERT_TRUE(pButtons->GetPrevEventButtonX()->m_bVisible) << c.pszSwitch;
        ASSERT_NE(0u, pButtons->GetSearchTimerID()) << c.pszSwitch;
        c.fnSwitch();
        EXPECT_FALSE(pButtons->GetPrevEventButtonX()->m_bVisible) << c.pszSwitch;
        EXPECT_FALSE(pButtons->GetNextEventButtonX()->m_bVisible) << c.pszSwitch;
        EXPECT_EQ(CRect(0, 0, 0, 0), pButtons->GetNextEventButtonX()->GetButtonRect()) << c.pszSwitch;
        EXPECT_EQ(0u, pButtons->GetSearchTimerID()) << c.pszSwitch;
    }
    pOptions->m_bEnablePrevNextEventButtons = TRUE;
    pButtons->m_bHideButtons.SetCustomValue(FALSE);
    m_control.AdjustLayout();
    Search();
    int nDay = (int)(DATE)DT(2024, 2, 20);
    ASSERT_EQ(1, pButtons->GetDaysMap().GetDayState(nDay));
    for (BOOL bViewResources : {FALSE, TRUE})
    {
        pButtons->m_bUseViewResources.SetCustomValue(bViewResources);
        m_control.SendNotification(QKV_NC_CALENDAR_VIEW_CHANGED, 0, 0);
        EXPECT_EQ(bViewResources ? 0 : 1, pButtons->GetDaysMap().GetDayState(nDay)) << bViewResources;
    }
}

// A button without its face or its arrow picture hides itself and draws nothing; its caption shows
// only where more than 100 pixels lie below the arrow.
TEST_F(Theme2007Buttons, AMissingPictureHidesTheButtonAndTheCaptionNeedsRoom)
{
    ShowDay({DT(2024, 2, 20, 9)});
    CTheme::CTOPrevNextEventButton* pPrev = Buttons()->GetPrevEventButtonX();
    ASSERT_TRUE(pPrev->m_bVisible);
    CQKVOffice2007Image* pArrow =
        dynamic_cast<CTheme*>(m_control.GetTheme())->GetImage(_T("CalendarPrevNextEventButtonArr"));
    ASSERT_TRUE(pArrow);
    int nArrowBottom = 12 + pArrow->GetSourceRect(0, 4).Height();
    const struct
    {
        int nBelowArrow;
        BOOL bCaption;
    } captions[] = {{100, FALSE}, {101, TRUE}, {160, TRUE}};
    for (const auto& c : captions)
    {
        // The picture with the caption against the one with an empty caption.
        pPrev->m_rcRect.SetRect(10, 10, 33, 10 + nArrowBottom + c.nBelowArrow);
        CDib dibCaption(60, 300), dibEmpty(60, 300);
        pPrev->Draw(NULL, dibCaption.DC());
        pPrev->m_strText.SetCustomValue(_T(""));
        pPrev->Draw(NULL, dibEmpty.DC());
        pPrev->m_strText.SetDefaultValue();
        EXPECT_GT(60 * 300, dibEmpty.Count(CRect(0, 0, 60, 300), RGB(255, 255, 255))) << "the face is drawn";
        EXPECT_EQ(c.bCaption, memcmp(dibCaption.Bits(), dibEmpty.Bits(), 60 * 300 * 4) != 0) << c.nBelowArrow;
    }

    // A face id the theme's pictures lack, and a theme without the arrow picture.
    const struct
    {
        LPCSTR pszMissing;
        std::function<void()> fnRemove;
    } cases[] = {
        {"face", [&] { Buttons()->GetPrevEventButtonX()->m_nImageID.SetCustomValue(4242); }},
        {"arrow", [&] { m_control.SetTheme(new CArrowlessTheme()); }},
    };
    for (const auto& c : cases)
    {
        c.fnRemove();
        Buttons()->m_nQueriesPerStep.SetCustomValue(100000);
        m_control.AdjustLayout();
        CTheme::CTOPrevNextEventButton* pButton = Buttons()->GetPrevEventButtonX();
        ASSERT_TRUE(pButton->m_bVisible) << c.pszMissing;
        CDib dib(60, 600);
        pButton->m_rcRect.SetRect(10, 10, 33, 182);
        pButton->Draw(NULL, dib.DC());
        EXPECT_FALSE(pButton->m_bVisible) << c.pszMissing;
        EXPECT_EQ(60 * 600, dib.Count(CRect(0, 0, 60, 600), RGB(255, 255, 255))) << c.pszMissing << ": nothing drawn";
        CPoint pt(20, 100);
        EXPECT_EQ(0, pButton->HitTest(&pt)) << c.pszMissing;
        EXPECT_EQ(CRect(0, 0, 0, 0), pButton->GetButtonRect()) << c.pszMissing;
    }
}
