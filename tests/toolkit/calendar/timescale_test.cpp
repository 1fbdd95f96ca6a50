// The day view's time scales: labels in a 12-hour and a 24-hour locale, the hour lines of a second
// zone 90 minutes ahead, hit tests, when the current-time marker is drawn, the span conversions, and
// the "Time Zone" dialog driven on a real window.
#include "dayview_support.h"

#include "calendar/dialogs/QKVCalendarTimeScalePropertiesDlg.h"

#include "QKVCalendarResource.h"

#include <functional>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarPaintManager::CDayViewTimeScaleCellPart CCellPart;

// Records what a scale asks its cell part to draw, and draws it.
class CRecordingCellPart : public CCellPart
{
public:
    // One entry is kept per draw call, in call order, so a test can index the list from the top of
    // the scale downwards.
    struct LABEL
    {
        int nTop;
        // DrawCell gets one ready text, which goes into strHour and leaves strMin empty.
        // DrawHourCell gets the two halves, and strMin then holds either the minutes or the
        // designator.
        CString strHour, strMin;
        int nRowsPerHour;
    };
    using CCellPart::CCellPart;
    void DrawCell(CDC* pDC, CRect rc, CString strText, BOOL bFillBackground) override
    {
        m_arLabels.push_back({(int)rc.top, strText, CString(), 1});
        CCellPart::DrawCell(pDC, rc, strText, bFillBackground);
    }
    void DrawHourCell(CDC* pDC, CRect rc, CString strHour, CString strMin, int nRowPerHour, BOOL bFill) override
    {
        m_arLabels.push_back({(int)rc.top, strHour, strMin, nRowPerHour});
        CCellPart::DrawHourCell(pDC, rc, strHour, strMin, nRowPerHour, bFill);
    }
    // The list grows over every draw until a test clears it, so clear it before a draw whose first
    // labels matter.
    std::vector<LABEL> m_arLabels;
};

class TimeScale : public DayViewModel
{
protected:
    // Puts the recording part in place of the paint manager's own time scale part, so that both
    // scales draw through it. The metrics are refreshed by hand here because the part comes in
    // after the paint manager was set up.
    void SetUp() override
    {
        CQKVCalendarPaintManager* pPM = m_control.GetPaintManager();
        m_pCells = new CRecordingCellPart(pPM->m_pControlPart);
        pPM->AddViewPart(m_pCells);
        pPM->m_pDayViewTimeScaleCellPart = m_pCells;
        m_pCells->RefreshMetrics();
    }

    // In these tests 1 is the main scale and 2 the second zone's scale, which is drawn to its
    // left.
    CQKVCalendarDayViewTimeScale* Scale(int n) { return m_ptrView->GetTimeScale(n); }
    // Formats a time of 6 March 2024 through the main scale. It returns the whole text; the hour
    // and minute halves are copied out only for callers that pass a pointer.
    CString Format(int nHour, int nMinute, BOOL bDesignator, CString* pHour = NULL, CString* pMin = NULL)
    {
        CString strHour, strMin;
        CString str = Scale(1)->FormatTime(DT(2024, 3, 6, nHour, nMinute), bDesignator, strHour, strMin);
        if (pHour)
            *pHour = strHour;
        if (pMin)
            *pMin = strMin;
        return str;
    }

    CRecordingCellPart* m_pCells = NULL;
};
} // namespace

TEST_F(TimeScale, LabelsInATwelveHourLocale)
{
    // The third text is whatever stands beside the hour: "am" or "pm" when the designator is
    // shown, otherwise the minutes. Midnight and noon show it even when bDesignator is FALSE, and
    // 9:30 does not show it even when TRUE.
    struct
    {
        int nHour, nMinute;
        BOOL bDesignator;
        LPCTSTR pszText, pszHour, pszMin;
    } cases[] = {
        {8, 0, TRUE, _T("8 am"), _T("8"), _T("am")},
        {9, 0, FALSE, _T("9:00"), _T("9"), _T("00")},
        {12, 0, FALSE, _T("12 pm"), _T("12"), _T("pm")},   // noon always shows its designator
        {0, 0, FALSE, _T("12 am"), _T("12"), _T("am")},
        {9, 30, TRUE, _T("9:30"), _T("9"), _T("30")},      // only whole hours get one
        {13, 0, FALSE, _T("1:00"), _T("1"), _T("00")},
        {23, 0, TRUE, _T("11 pm"), _T("11"), _T("pm")},
    };
    for (const auto& c : cases)
    {
        CString strHour, strMin;
        EXPECT_STREQ(c.pszText, Format(c.nHour, c.nMinute, c.bDesignator, &strHour, &strMin)) << c.nHour;
        EXPECT_STREQ(c.pszHour, strHour) << c.nHour;
        EXPECT_STREQ(c.pszMin, strMin) << c.nHour;
    }
}

TEST_F(TimeScale, LabelsInTwentyFourHourLocales)
{
    // German: leading zeros and the colon; Finnish: no leading zero and a full stop.
    struct
    {
        LCID lcid;
        int nHour, nMinute;
        LPCTSTR pszText, pszHour;
    } cases[] = {
        {0x407, 8, 0, _T("08:00"), _T("08")}, {0x407, 0, 0, _T("00:00"), _T("00")}, {0x407, 13, 30, _T("13:30"), _T("13")},
        {0x40B, 8, 0, _T("8.00"), _T("8")},   {0x40B, 12, 0, _T("12.00"), _T("12")},
    };
    for (const auto& c : cases)
    {
        // The scope lives for one pass of the loop, so each case formats under its own locale.
        CLocaleScope locale(c.lcid);
        // LOCALE_ITIME is 1 for a 24-hour clock. The check stops the test if the locale did not
        // take effect, before the texts are compared.
        ASSERT_EQ(1, CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITIME)) << c.lcid;
        CString strHour;
        // The designator is asked for on purpose: a 24-hour locale must ignore it, even at
        // midnight and noon.
        EXPECT_STREQ(c.pszText, Format(c.nHour, c.nMinute, TRUE, &strHour)) << c.lcid << " " << c.nHour;
        EXPECT_STREQ(c.pszHour, strHour);
    }
}

TEST_F(TimeScale, HourLabelsEveryTwoRowsAndEveryRowForAnHour)
{
    Show(DT(2024, 3, 6), 1, 400, 500);
    // Rows are 30 minutes here, so row 16 is 16 * 30 = 480 minutes, or 08:00. The layout that
    // follows places the rows for the new top row before anything is drawn.
    m_ptrView->SetTopRow(16);
    Layout(400, 500);
    m_ptrView->Draw(m_dib.DC());
    CRect rcRows = Scale(1)->GetLayout().m_rcHeader;
    int rh = m_ptrView->GetRowHeight();
    ASSERT_GE(m_pCells->m_arLabels.size(), 5u);
    const auto& ar = m_pCells->m_arLabels;
    // 08:00 at the top with its designator, then 9, 10, 11 with minutes, noon with its designator.
    struct
    {
        LPCTSTR pszHour, pszMin;
    } want[] = {{_T("8"), _T("am")}, {_T("9"), _T("00")}, {_T("10"), _T("00")}, {_T("11"), _T("00")}, {_T("12"), _T("pm")}};
    for (int k = 0; k < 5; k++)
    {
        // An hour takes two rows, so label k stands 2 * k rows down: noon, the fifth label, is at
        // 8 * rh.
        EXPECT_EQ(rcRows.top + 2 * k * rh, ar[k].nTop) << k;
        EXPECT_STREQ(want[k].pszHour, ar[k].strHour) << k;
        EXPECT_STREQ(want[k].pszMin, ar[k].strMin) << k;
        EXPECT_EQ(2, ar[k].nRowsPerHour);
    }

    // Hour rows: one label a row, hour and minutes, noon with its designator.
    m_control.GetCalendarOptions()->m_nDayView_ScaleInterval = 60;
    // The first layout takes in the new interval before a row is chosen, since row 10 now means
    // 10:00 and no longer 05:00. The second one places the rows for that top row.
    Layout(400, 250);
    m_ptrView->SetTopRow(10);
    Layout(400, 250);
    // This also empties what ar refers to, which is why the checks below go to the member again.
    m_pCells->m_arLabels.clear();
    m_ptrView->Draw(m_dib.DC());
    ASSERT_GE(m_pCells->m_arLabels.size(), 3u);
    // With one row an hour the whole text arrives as a single string, so strHour holds "10:00" and
    // not just the hour.
    EXPECT_STREQ(_T("10:00"), m_pCells->m_arLabels[0].strHour);
    EXPECT_STREQ(_T("11:00"), m_pCells->m_arLabels[1].strHour);
    EXPECT_STREQ(_T("12 pm"), m_pCells->m_arLabels[2].strHour);
    rcRows = Scale(1)->GetLayout().m_rcHeader;
    EXPECT_EQ(rcRows.top + m_ptrView->GetRowHeight(), m_pCells->m_arLabels[1].nTop);
}

TEST_F(TimeScale, ASecondZoneNinetyMinutesAheadDrawsItsHoursHalfAnHourLower)
{
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    pOptions->m_bDayView_Scale2Visible = TRUE;
    // An all-zero structure has no changeover dates, so the bias set next holds all year.
    ZeroMemory(&pOptions->m_tziDayView_Scale2TimeZone, sizeof(TIME_ZONE_INFORMATION));
    // Bias is the minutes to add to local time to get UTC, so a zone ahead of UTC has a negative
    // one. With the test's own zone at UTC, -90 gives the offset of +90 checked below.
    pOptions->m_tziDayView_Scale2TimeZone.Bias = -90;
    pOptions->m_strDayView_Scale2Label = _T("There");
    Show(DT(2024, 3, 6), 1, 400, 500);
    m_ptrView->SetTopRow(16);
    Layout(400, 500);
    CQKVCalendarDayViewTimeScale* pSecond = Scale(2);
    ASSERT_TRUE(pSecond->IsVisible());
    EXPECT_EQ(90, pSecond->GetTimeOffset());
    EXPECT_STREQ(_T("There"), pSecond->GetCaption());
    EXPECT_EQ(pSecond->GetRect().right, Scale(1)->GetRect().left) << "left of the main scale";
    EXPECT_EQ(m_ptrView->GetTimeScalesWidth(), pSecond->GetRect().Width() + Scale(1)->GetRect().Width());

    m_pCells->m_arLabels.clear();
    // Only the second scale is drawn, so no labels of the main scale get in between.
    pSecond->Draw(m_dib.DC());
    CRect rcRows = pSecond->GetLayout().m_rcHeader;
    int rh = m_ptrView->GetRowHeight();
    // 09:00 there is 07:30 here, half hidden above the rows; 10:00 there is 08:30 here, a row down.
    const auto& ar = m_pCells->m_arLabels;
    ASSERT_GE(ar.size(), 3u);
    // The top row is 08:00 here and 09:30 there. The hour line of 09:00 there therefore lies one
    // 30-minute row above the top, and its label is still drawn.
    EXPECT_EQ(rcRows.top - rh, ar[0].nTop);
    EXPECT_STREQ(_T("9"), ar[0].strHour);
    EXPECT_EQ(rcRows.top + rh, ar[1].nTop);
    EXPECT_STREQ(_T("10"), ar[1].strHour);
    EXPECT_STREQ(_T("am"), ar[1].strMin) << "the first label inside the rows carries the designator";
    // 11:00 there is 09:30 here, which is three half-hour rows below 08:00.
    EXPECT_EQ(rcRows.top + 3 * rh, ar[2].nTop);
    EXPECT_STREQ(_T("11"), ar[2].strHour);
    EXPECT_STREQ(_T("00"), ar[2].strMin);

    // Both scales answer the time of the row, without the offset.
    QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
    ASSERT_TRUE(m_ptrView->HitTestEx(CPoint(rcRows.left + 2, rcRows.top + rh / 2), &hitTest));
    EXPECT_EQ((UINT)qkvCalendarHitTestDayViewTimeScale, hitTest.uHitCode);
    // The answer is 08:00, not the 09:30 of the second zone. 30 December 1899 is day zero of
    // COleDateTime, so the value carries a time of day and no date.
    EXPECT_DT(DT(1899, 12, 30, 8), hitTest.dt);
    // A point in the caption may still hit something else, so only a hit that also carries the
    // time scale code counts as wrong. The code is read only after a successful hit test.
    EXPECT_FALSE(m_ptrView->HitTestEx(CPoint(rcRows.left + 2, rcRows.top - 3), &hitTest) &&
                 (hitTest.uHitCode & qkvCalendarHitTestDayViewTimeScale))
        << "the caption is no row";
}

// A second zone an hour ahead of this one that moves its clock on an hour on 28 March 2027, at 1:00 here: each
// label shows the offset in force at its row's time of the day shown, whatever day today is.
TEST_F(TimeScale, ASecondZoneChangingItsClockLabelsEachRowWithTheOffsetThen)
{
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    if (!ZoneAnHourAheadWithSummerTime(pOptions->m_tziDayView_Scale2TimeZone))
        GTEST_SKIP() << "the test's own zone must keep one time all year (the test programs run in UTC)";
    // Today is set to a winter day, when the zone is 60 minutes ahead. A label or offset worked
    // out from today instead of the day shown would then fail the 29 March case, which expects
    // 120.
    CClockScope today(2026, 12, 25, 10, 0);
    pOptions->m_bDayView_Scale2Visible = TRUE;

    // On 28 March the row of 0:00 is 1:00 there, but the row of 1:00 already has 120 minutes and
    // reads 3:00, so 2:00 is missing. Row 7 with hour rows and row 14 with half-hour rows are both
    // 7:00 here and 9:00 there.
    const struct
    {
        COleDateTime dtDay;
        int nInterval, nTopRow, nOffset;
        std::vector<std::pair<CString, CString>> arLabels;   // hour (or the row's text) and minutes
    } cases[] = {
        {DT(2027, 3, 27), 60, 0, 60, {{_T("1:00"), _T("")}, {_T("2:00"), _T("")}, {_T("3:00"), _T("")}}},
        {DT(2027, 3, 28), 60, 0, 60, {{_T("1:00"), _T("")}, {_T("3:00"), _T("")}, {_T("4:00"), _T("")}}},
        {DT(2027, 3, 28), 60, 7, 60, {{_T("9:00"), _T("")}, {_T("10:00"), _T("")}}},
        {DT(2027, 3, 28), 30, 14, 60, {{_T("9"), _T("am")}, {_T("10"), _T("00")}}},
        {DT(2027, 3, 29), 30, 14, 120, {{_T("9"), _T("am")}, {_T("10"), _T("00")}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dtDay.Format(_T("%Y-%m-%d")).GetString() << ", " << c.nInterval
                                        << " minutes, row " << c.nTopRow);
        pOptions->m_nDayView_ScaleInterval = c.nInterval;
        Show(c.dtDay, 1, 400, 300);
        m_ptrView->SetTopRow(c.nTopRow);
        Layout(400, 300);
        CQKVCalendarDayViewTimeScale* pSecond = Scale(2);
        // GetTimeOffset answers for the start of the day shown. On 28 March it stays 60 even when
        // all the visible rows come after the change and are labelled with 120.
        EXPECT_EQ(c.nOffset, pSecond->GetTimeOffset()) << "at the start of the day";
        m_pCells->m_arLabels.clear();
        pSecond->Draw(m_dib.DC());
        const auto& ar = m_pCells->m_arLabels;
        // Only the first labels are compared; the layout may have room for more.
        ASSERT_GE(ar.size(), c.arLabels.size());
        for (size_t i = 0; i < c.arLabels.size(); i++)
        {
            EXPECT_STREQ(c.arLabels[i].first, ar[i].strHour) << i;
            EXPECT_STREQ(c.arLabels[i].second, ar[i].strMin) << i;
        }
    }
}

TEST_F(TimeScale, WhenTheCurrentTimeMarkerIsDrawn)
{
    struct
    {
        // The flags combine: 1 shows the marker when today is in view, 2 shows it whatever days
        // are in view, and 4 is needed as well when printing. So 3 draws nothing on paper, 5 does
        // with today shown, and 4 alone never gives a marker.
        int nFlags;
        BOOL bTodayShown, bPrinting, bMarker;
    } cases[] = {
        {1, TRUE, FALSE, TRUE},  {1, FALSE, FALSE, FALSE}, {2, FALSE, FALSE, TRUE}, {0, TRUE, FALSE, FALSE},
        {3, TRUE, TRUE, FALSE},  {5, TRUE, TRUE, TRUE},    {4, TRUE, TRUE, FALSE},  {6, FALSE, TRUE, TRUE},
    };
    for (const auto& c : cases)
    {
        m_control.GetCalendarOptions()->m_nDayView_CurrentTimeMarkVisible = c.nFlags;
        // 6 and 7 March together count as showing today; 7 March alone does not.
        m_ptrView->ShowDays(c.bTodayShown ? DT(2024, 3, 6) : DT(2024, 3, 7), DT(2024, 3, 7));
        // The printing flag is set only around the layout and is cleared before the checks, so the
        // answer has to be the one settled during the layout. Clearing it also leaves the DC ready
        // for the next case.
        m_dib.DC()->m_bPrinting = c.bPrinting;
        Layout();
        m_dib.DC()->m_bPrinting = FALSE;
        EXPECT_EQ(c.bMarker, Scale(1)->IsDrawCurrentTimeMarker())
            << "flags " << c.nFlags << " today " << c.bTodayShown << " printing " << c.bPrinting;
        EXPECT_FALSE(Scale(2)->IsDrawCurrentTimeMarker()) << "never on the second scale";
    }
}

TEST_F(TimeScale, WidthAndSpanConversions)
{
    Show(DT(2024, 3, 6), 1);
    Layout();   // the width follows the row height of the layout before
    EXPECT_GE(Scale(1)->CalcWidth(m_dib.DC()), 42);
    EXPECT_EQ(Scale(1)->GetWidth(), Scale(1)->GetRect().Width());
    // Without a cell part the last width stays.
    int nWidth = Scale(1)->GetWidth();
    m_control.GetPaintManager()->m_pDayViewTimeScaleCellPart = NULL;
    EXPECT_EQ(nWidth, Scale(1)->CalcWidth(m_dib.DC()));
    // The recording part is put back so that the paint manager does not keep a null part after
    // this check.
    m_control.GetPaintManager()->m_pDayViewTimeScaleCellPart = m_pCells;

    // 30000 days are 2,592,000,000 seconds, more than an int can hold, so the result stops at the
    // limit instead of wrapping round. The negative span stops at INT_MIN in the same way.
    EXPECT_EQ(INT_MAX, GetSpanTotalSeconds(COleDateTimeSpan(30000, 0, 0, 0)));
    EXPECT_EQ(INT_MIN, GetSpanTotalSeconds(COleDateTimeSpan(-30000, 0, 0, 0)));
    EXPECT_EQ(90, GetSpanTotalSeconds(COleDateTimeSpan(0, 0, 1, 30)));
    // A span is a double in days, so whole seconds can come out slightly off. -89.6 seconds must
    // round to -90 and not be cut to -89.
    EXPECT_EQ(-90, GetSpanTotalSeconds(COleDateTimeSpan(-(90.0 - 0.4) / 86400)));
    EXPECT_EQ(25, GetSpanTotalHours(COleDateTimeSpan(1, 1, 0, 0)));
    EXPECT_EQ(-1, GetSpanTotalHours(COleDateTimeSpan(0, -1, 0, 0)));
    // A scale made without a view still answers with an interval, one minute, rather than reaching
    // through the null pointer.
    EXPECT_EQ(COleDateTimeSpan(0, 0, 1, 0), CQKVCalendarDayViewTimeScale(NULL).GetScaleInterval());
}

// ------------------------------------------------------------------------------------------------
// The "Time Zone" dialog

namespace
{
const UINT WM_APP_STEP = WM_APP + 7;

// The dialog, driven by a step posted once it is open.
class CDrivenTimeZoneDlg : public CQKVCalendarTimeScalePropertiesDlg
{
public:
    // Runs on the dialog's own thread inside DoModal. It has to close the dialog itself, as the
    // steps below do with IDOK, or DoModal does not return.
    std::function<void(CDrivenTimeZoneDlg*)> m_fnStep;

    BOOL OnInitDialog() override
    {
        BOOL bResult = CQKVCalendarTimeScalePropertiesDlg::OnInitDialog();
        // Posted, not sent, so the step runs from the modal loop after OnInitDialog has returned
        // and the controls are filled.
        PostMessage(WM_APP_STEP);
        return bResult;
    }
    afx_msg LRESULT OnStep(WPARAM, LPARAM)
    {
        if (m_fnStep)
            m_fnStep(this);
        return 0;
    }
    // Sends the dialog the notification a control would send on user input. It is needed because
    // setting a selection from code does not notify the parent. SendMessage returns after the
    // handler has run, so its effects can be read at once.
    void Command(int nID, int nCode)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(nID, nCode), (LPARAM)::GetDlgItem(m_hWnd, nID));
    }
    BOOL Enabled(int nID) { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, nID)); }
    CComboBox* Zones() { return &m_cmbScale2TimeZone; }
    // The second combo box's item of the zone with that standard name; -1 when there is none.
    int FindZone(LPCTSTR pszStandardName)
    {
        // Each item's data pointer is a CQKVCalendarTimeZone. The comparison ignores case, and the
        // index returned can go straight to SetCurSel.
        for (int i = 0; i < m_cmbScale2TimeZone.GetCount(); i++)
        {
            auto* pZone = (CQKVCalendarTimeZone*)m_cmbScale2TimeZone.GetItemDataPtr(i);
            if (lstrcmpi(pZone->GetTimeZoneInfo().StandardName, pszStandardName) == 0)
                return i;
        }
        return -1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrivenTimeZoneDlg, CQKVCalendarTimeScalePropertiesDlg)
    ON_MESSAGE(WM_APP_STEP, OnStep)
END_MESSAGE_MAP()
} // namespace

TEST(TimeZoneDialog, OpensWithTheSecondScaleOffAndKeepsItsZoneOnOk)
{
    CDrivenTimeZoneDlg dlg;
    dlg.m_strScaleLabel = _T("Here");
    // Copied before the dialog opens, to show afterwards that OK left the zone as it was.
    TIME_ZONE_INFORMATION tziBefore = dlg.m_tziScale2;
    // The starting values are the opposite of what is expected, and nSelected and nSystemZone
    // differ, so the checks fail if the step never ran.
    struct
    {
        BOOL bScale2Enabled[3] = {TRUE, TRUE, TRUE};
        BOOL bScaleZoneEnabled = TRUE;
        CString strSystemZone, strLabel, strCaption;
        int nZones = 0, nSelected = -1, nSystemZone = -2;
    } seen;
    // The controls exist only while the dialog is open, so the step stores what it sees and the
    // checks follow after DoModal. Capturing by reference is fine because the locals outlive that
    // call.
    dlg.m_fnStep = [&](CDrivenTimeZoneDlg* p) {
        int arScale2[] = {QKV_IDC_CALENDAR_SCALE2_LABEL, QKV_IDC_CALENDAR_SCALE2_TIMEZONE,
                          QKV_IDC_CALENDAR_SCALE2_ADJUST_DST};
        for (int i = 0; i < 3; i++)
            seen.bScale2Enabled[i] = p->Enabled(arScale2[i]);
        seen.bScaleZoneEnabled = p->Enabled(QKV_IDC_CALENDAR_SCALE_TIMEZONE);
        p->GetDlgItemText(QKV_IDC_CALENDAR_SCALE_TIMEZONE, seen.strSystemZone);
        p->GetDlgItemText(QKV_IDC_CALENDAR_SCALE_LABEL, seen.strLabel);
        p->GetWindowText(seen.strCaption);
        seen.nZones = p->Zones()->GetCount();
        seen.nSelected = p->Zones()->GetCurSel();
        seen.nSystemZone = p->FindZone(tziBefore.StandardName);
        p->SetDlgItemText(QKV_IDC_CALENDAR_SCALE_LABEL, _T("Home"));
        // The field is disabled, but its text can still be set from code, and OK must store it
        // although the second scale stays off.
        p->SetDlgItemText(QKV_IDC_CALENDAR_SCALE2_LABEL, _T("Away"));
        p->Command(IDOK, BN_CLICKED);
    };
    ASSERT_EQ(IDOK, dlg.DoModal());

    EXPECT_STREQ(_T("Time Zone"), seen.strCaption);
    for (BOOL bEnabled : seen.bScale2Enabled)
        EXPECT_FALSE(bEnabled) << "the second scale's controls wait for its switch";
    EXPECT_FALSE(seen.bScaleZoneEnabled);
    EXPECT_FALSE(seen.strSystemZone.IsEmpty()) << "the system's zone is shown";
    EXPECT_STREQ(_T("Here"), seen.strLabel);
    EXPECT_GT(seen.nZones, 50) << "the registry's zones";
    EXPECT_EQ(seen.nSystemZone, seen.nSelected) << "the second zone is found by name";

    EXPECT_STREQ(_T("Home"), dlg.m_strScaleLabel);
    EXPECT_STREQ(_T("Away"), dlg.m_strScale2Label);
    EXPECT_FALSE(dlg.m_bShowScale2);
    EXPECT_EQ(0, memcmp(&tziBefore, &dlg.m_tziScale2, sizeof(tziBefore))) << "switched off, the zone is kept";
}

TEST(TimeZoneDialog, ChosenZonesWithAndWithoutDaylightSaving)
{
    CDrivenTimeZoneDlg dlg;
    // A zone the list does not have selects its first item.
    ZeroMemory(&dlg.m_tziScale2, sizeof(dlg.m_tziScale2));
    lstrcpy(dlg.m_tziScale2.StandardName, _T("Nowhere Standard Time"));
    dlg.m_bShowScale2 = TRUE;
    struct
    {
        int nSelected = -1;
        BOOL bDstEnabledForPacific = FALSE, bDstEnabledForTokyo = TRUE, bDstCheckedForTokyo = TRUE;
        BOOL bLabelEnabled = FALSE;
    } seen;
    dlg.m_fnStep = [&](CDrivenTimeZoneDlg* p) {
        seen.nSelected = p->Zones()->GetCurSel();
        seen.bLabelEnabled = p->Enabled(QKV_IDC_CALENDAR_SCALE2_LABEL);

        // Tokyo has no daylight saving: the switch is cleared and disabled.
        p->CheckDlgButton(QKV_IDC_CALENDAR_SCALE2_ADJUST_DST, BST_CHECKED);
        p->Zones()->SetCurSel(p->FindZone(_T("Tokyo Standard Time")));
        p->Command(QKV_IDC_CALENDAR_SCALE2_TIMEZONE, CBN_SELCHANGE);
        seen.bDstEnabledForTokyo = p->Enabled(QKV_IDC_CALENDAR_SCALE2_ADJUST_DST);
        seen.bDstCheckedForTokyo = p->IsDlgButtonChecked(QKV_IDC_CALENDAR_SCALE2_ADJUST_DST);

        // The Pacific zone has it; the user clears the switch anyway.
        p->Zones()->SetCurSel(p->FindZone(_T("Pacific Standard Time")));
        // Choosing a zone with daylight saving must enable the switch again after Tokyo disabled
        // it.
        p->Command(QKV_IDC_CALENDAR_SCALE2_TIMEZONE, CBN_SELCHANGE);
        seen.bDstEnabledForPacific = p->Enabled(QKV_IDC_CALENDAR_SCALE2_ADJUST_DST);
        p->CheckDlgButton(QKV_IDC_CALENDAR_SCALE2_ADJUST_DST, BST_UNCHECKED);
        p->Command(IDOK, BN_CLICKED);
    };
    ASSERT_EQ(IDOK, dlg.DoModal());

    // An unknown name falls back to item 0, not to an empty selection of -1.
    EXPECT_EQ(0, seen.nSelected);
    EXPECT_TRUE(seen.bLabelEnabled);
    EXPECT_FALSE(seen.bDstEnabledForTokyo);
    EXPECT_FALSE(seen.bDstCheckedForTokyo);
    EXPECT_TRUE(seen.bDstEnabledForPacific);
    EXPECT_TRUE(dlg.m_bShowScale2);
    EXPECT_STREQ(_T("Pacific Standard Time"), dlg.m_tziScale2.StandardName);
    // Pacific standard time is eight hours behind UTC: 8 * 60 = 480 minutes.
    EXPECT_EQ(480, dlg.m_tziScale2.Bias);
    // The changeover dates stay in the structure, but with both biases 0 they shift nothing: the
    // zone is 480 minutes behind UTC all year.
    EXPECT_NE(0, dlg.m_tziScale2.DaylightDate.wMonth) << "its rules are kept";
    EXPECT_EQ(0, dlg.m_tziScale2.StandardBias);
    EXPECT_EQ(0, dlg.m_tziScale2.DaylightBias) << "without adjusting, both biases are 0";
}
