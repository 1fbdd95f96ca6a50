/*
 * Links a bar of check boxes and lists with the calendar of the active application view, in both
 * directions. A choice made in the bar runs a handler that sets the calendar and then usually
 * fills it again, while notifications from the calendar lead back to UpdateControls, which copies
 * its settings into the bar. The control is looked up afresh on each use instead of being kept, so
 * every path has to cope with there being none. OnInitDialog must bind the controls before
 * UpdateControls does anything, and AdviseToCalendar starts the notifications. Two flags carry
 * state between calls: one remembers a week count that could not be applied yet, the other gathers
 * several refills into one.
 */
#include "OptionsDialogBar.h"

#include "DunmarrowView.h"
#include "resource.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarMonthViewGrid.h"
#include "calendar/views/QKVCalendarView.h"
#include "common/QKVColorManager.h"

#include <framework/Frame.h>
#include <framework/WinApp.h>

#include <algorithm>
#include <utility>

namespace
{
// Index 0 is Sunday here, in kDayNames and in m_btnWorkDays, and the same index is the bit number
// in the work week mask, so the order of these arrays must not change.
const int kWorkDayIDs[7] = {IDC_WW_SU, IDC_WW_MO, IDC_WW_TU, IDC_WW_WE, IDC_WW_TH, IDC_WW_FR, IDC_WW_SA};
const TCHAR* const kDayNames[7] = {_T("Sunday"), _T("Monday"), _T("Tuesday"), _T("Wednesday"), _T("Thursday"),
                                   _T("Friday"), _T("Saturday")};
// The order is that of the list: OnInitDialog preselects index 1, the 30 minutes.
const int kScaleMinutes[] = {60, 30, 15, 10, 6, 5};

// One brush for the bar's background, made again when the colour changes and dropped at exit.
struct CBackgroundBrush
{
    COLORREF clr = (COLORREF)-1;
    HBRUSH hBrush = NULL;
    ~CBackgroundBrush()
    {
        if (hBrush)
            DeleteObject(hBrush);
    }
    // The brush stays owned by this object: callers must not delete it, and a brush handed out
    // earlier is gone once another colour is asked for.
    HBRUSH Get(COLORREF clrWanted)
    {
        // The handle is tested first because before the first call there is no brush, whatever the
        // colour wanted.
        if (!hBrush || clr != clrWanted)
        {
            if (hBrush)
                DeleteObject(hBrush);
            hBrush = CreateSolidBrush(clrWanted);
            clr = clrWanted;
        }
        return hBrush;
    }
} g_brushBackground;

// NULL without a control, without an active view, or when the active view is of another kind, so
// one test by the caller covers all three.
CQKVCalendarDayView* ActiveDayView(CQKVCalendarControl* pControl)
{
    return pControl ? dynamic_cast<CQKVCalendarDayView*>(pControl->GetActiveView()) : NULL;
}

CQKVCalendarMonthView* ActiveMonthView(CQKVCalendarControl* pControl)
{
    return pControl ? dynamic_cast<CQKVCalendarMonthView*>(pControl->GetActiveView()) : NULL;
}

// DYNAMIC_DOWNCAST gives NULL for a null pointer as well as for a wrong class, so a missing main
// window or another kind of view ends in NULL rather than a bad cast.
CDunmarrowView* ActiveAppView()
{
    CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
    return pFrame ? DYNAMIC_DOWNCAST(CDunmarrowView, pFrame->GetActiveView()) : NULL;
}
}   // namespace

BEGIN_MESSAGE_MAP(COptionsDialogBar, CDialogBar)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_WW_SU, OnWorkWeekDay)
    ON_BN_CLICKED(IDC_WW_MO, OnWorkWeekDay)
    ON_BN_CLICKED(IDC_WW_TU, OnWorkWeekDay)
    ON_BN_CLICKED(IDC_WW_WE, OnWorkWeekDay)
    ON_BN_CLICKED(IDC_WW_TH, OnWorkWeekDay)
    ON_BN_CLICKED(IDC_WW_FR, OnWorkWeekDay)
    ON_BN_CLICKED(IDC_WW_SA, OnWorkWeekDay)
    ON_CBN_SELCHANGE(IDC_FIRSTDAY, OnFirstDayOfWeekChanged)
    ON_CBN_SELCHANGE(IDC_STARTTIME, OnStartTimeChanged)
    ON_CBN_SELCHANGE(IDC_ENDTIME, OnEndTimeChanged)
    ON_CBN_SELCHANGE(IDC_TIMESCALE, OnTimeScaleChanged)
    ON_CBN_SELCHANGE(IDC_MINSCALE, OnScaleTimeChanged)
    ON_CBN_SELCHANGE(IDC_MAXSCALE, OnScaleTimeChanged)
    ON_BN_CLICKED(IDC_WEEK_CLOCKS, OnWeekShowTimeAsClocks)
    ON_BN_CLICKED(IDC_WEEK_ENDTIME, OnWeekShowEndTime)
    ON_BN_CLICKED(IDC_MONTH_CLOCKS, OnMonthShowTimeAsClocks)
    ON_BN_CLICKED(IDC_MONTH_ENDTIME, OnMonthShowEndTime)
    ON_BN_CLICKED(IDC_MONTH_COMPRESS, OnCompressWeekendDays)
    ON_CBN_SELCHANGE(IDC_WEEKSCOUNT, OnWeeksCountChanged)
    ON_CBN_SELCHANGE(IDC_TOOLTIPS, OnToolTipsChanged)
    ON_BN_CLICKED(IDC_COMPACT_EVENTS, OnCompactEvents)
END_MESSAGE_MAP()

COptionsDialogBar::COptionsDialogBar()
    : m_bBound(FALSE), m_bWeeksCountPending(FALSE), m_bApplyingViewOptions(FALSE), m_bPopulateWanted(FALSE)
{
}

// Ends the subscriptions before the members go, so that no notification is delivered to a bar that
// no longer exists.
COptionsDialogBar::~COptionsDialogBar()
{
    m_Sink.UnadviseAll();
}

// Goes through the active view each time, so the result can differ from one call to the next and
// should not be stored.
CQKVCalendarControl* AFX_CDECL COptionsDialogBar::GetCalendarCtrl()
{
    CDunmarrowView* pView = ActiveAppView();
    return pView ? &pView->GetCalendarCtrl() : NULL;
}

// Picks the first entry whose item data matches. Without a match it returns FALSE and leaves the
// selection as it was, so the list may then show a value the calendar does not have.
BOOL COptionsDialogBar::SelectByData(CComboBox& wndCombo, DWORD_PTR dwData)
{
    for (int i = 0; i < wndCombo.GetCount(); i++)
    {
        if (wndCombo.GetItemData(i) == dwData)
        {
            wndCombo.SetCurSel(i);
            return TRUE;
        }
    }
    return FALSE;
}

// Binds the controls to the bar's template only once (a second init must not subclass them again), then
// fills the lists and puts in the defaults: Monday first, 8:00 to 17:00, a 30-minute scale and
// Monday to Friday as work days.
LRESULT COptionsDialogBar::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = HandleInitDialog(wParam, lParam);
    if (!m_bBound)
    {
        for (int i = 0; i < 7; i++)
            m_btnWorkDays[i].SubclassDlgItem(kWorkDayIDs[i], this);
        m_cmbFirstDay.SubclassDlgItem(IDC_FIRSTDAY, this);
        m_cmbStartTime.SubclassDlgItem(IDC_STARTTIME, this);
        m_cmbEndTime.SubclassDlgItem(IDC_ENDTIME, this);
        m_cmbTimeScale.SubclassDlgItem(IDC_TIMESCALE, this);
        m_cmbMinScale.SubclassDlgItem(IDC_MINSCALE, this);
        m_cmbMaxScale.SubclassDlgItem(IDC_MAXSCALE, this);
        m_cmbWeeksCount.SubclassDlgItem(IDC_WEEKSCOUNT, this);
        m_cmbToolTips.SubclassDlgItem(IDC_TOOLTIPS, this);
        m_chkWeekClocks.SubclassDlgItem(IDC_WEEK_CLOCKS, this);
        m_chkWeekEndTime.SubclassDlgItem(IDC_WEEK_ENDTIME, this);
        m_chkMonthClocks.SubclassDlgItem(IDC_MONTH_CLOCKS, this);
        m_chkMonthEndTime.SubclassDlgItem(IDC_MONTH_ENDTIME, this);
        m_chkCompress.SubclassDlgItem(IDC_MONTH_COMPRESS, this);
        m_chkCompact.SubclassDlgItem(IDC_COMPACT_EVENTS, this);
        m_bBound = TRUE;
        // Comes after the binding because it measures and moves the boxes through m_btnWorkDays.
        LayOutWorkDays();
    }

    // AddString returns the position of the new entry, which SetItemData then uses. The data runs
    // from 1 for Sunday to 7 for Saturday, the numbers SetFirstDayOfWeek is given.
    for (int i = 0; i < 7; i++)
        m_cmbFirstDay.SetItemData(m_cmbFirstDay.AddString(kDayNames[i]), i + 1);
    m_cmbFirstDay.SetCurSel(1);

    // Entry i stands for i half hours after midnight: 0 is 00:00, 17 is 08:30 and 47 is 23:30. The
    // handlers turn a position back into a time with i / 2 and (i % 2) * 30, so the four lists
    // must keep this order.
    for (int i = 0; i < 48; i++)
    {
        CString strTime;
        strTime.Format(_T("%02d:%02d"), i / 2, (i % 2) * 30);
        for (CComboBox* pCombo : {&m_cmbStartTime, &m_cmbEndTime, &m_cmbMinScale, &m_cmbMaxScale})
            pCombo->SetItemData(pCombo->AddString(strTime), i);
    }
    // Position 16 is 08:00 and position 34 is 17:00; the scale limits below span the whole list,
    // 00:00 to 23:30.
    m_cmbStartTime.SetCurSel(16);
    m_cmbEndTime.SetCurSel(34);
    m_cmbMinScale.SetCurSel(0);
    m_cmbMaxScale.SetCurSel(47);

    for (int nMinutes : kScaleMinutes)
    {
        CString strScale;
        strScale.Format(_T("%d minutes"), nMinutes);
        m_cmbTimeScale.SetItemData(m_cmbTimeScale.AddString(strScale), nMinutes);
    }
    m_cmbTimeScale.SetCurSel(1);

    // The item data is the mode number that SetTooltipMode takes. No entry is selected here;
    // UpdateControls picks the one the view uses.
    const TCHAR* const kModes[] = {_T("Standard"), _T("Custom"), _T("Disabled")};
    for (int i = 0; i < 3; i++)
        m_cmbToolTips.SetItemData(m_cmbToolTips.AddString(kModes[i]), i);

    // The entries start at two weeks, so the count is the position plus 2, as OnWeeksCountChanged
    // computes it; position 3, selected below, means five weeks.
    for (int nWeeks = 2; nWeeks <= 6; nWeeks++)
    {
        CString strWeeks;
        strWeeks.Format(_T("%d"), nWeeks);
        m_cmbWeeksCount.SetItemData(m_cmbWeeksCount.AddString(strWeeks), nWeeks);
    }
    m_cmbWeeksCount.SetCurSel(3);

    // Setting a check or a selection from code sends no click or selection message, so these
    // defaults change only the bar and run none of its handlers.
    for (int i = 0; i < 7; i++)
        m_btnWorkDays[i].SetCheck(i >= 1 && i <= 5 ? BST_CHECKED : BST_UNCHECKED);
    m_chkMonthEndTime.SetCheck(BST_UNCHECKED);
    m_chkMonthClocks.SetCheck(BST_UNCHECKED);
    m_chkCompress.SetCheck(BST_CHECKED);
    m_chkWeekClocks.SetCheck(BST_UNCHECKED);
    m_chkWeekEndTime.SetCheck(BST_CHECKED);
    return lResult;
}

// Takes the first box's position and height as the pattern for the row, then places all seven from
// left to right.
void COptionsDialogBar::LayOutWorkDays()
{
    // The template's fixed widths fit one font's letters only: each box is made as wide as its check mark and
    // its text in the bar's font, and the room left in the group goes between them.
    CWnd* pGroup = GetDlgItem(IDC_WORKWEEK_GROUP);
    if (!pGroup)
        return;
    CRect rcGroup, rcFirst;
    pGroup->GetWindowRect(&rcGroup);
    ScreenToClient(&rcGroup);
    m_btnWorkDays[0].GetWindowRect(&rcFirst);
    ScreenToClient(&rcFirst);

    CClientDC dc(this);
    // A fresh device context holds the system font; without the bar's own font the measured widths
    // would not fit the text that is drawn. The old font goes back in before the context is
    // released.
    CFont* pOldFont = dc.SelectObject(GetFont());
    // The check mark, the gap the button leaves before its text, and room for the focus frame around it.
    const int nMark = ::GetSystemMetrics(SM_CXMENUCHECK) + 4 + 2 * ::GetSystemMetrics(SM_CXEDGE);
    int nWidths[7], nTotal = 0;
    for (int i = 0; i < 7; i++)
    {
        CString strText;
        m_btnWorkDays[i].GetWindowText(strText);
        nWidths[i] = nMark + dc.GetTextExtent(strText).cx;
        nTotal += nWidths[i];
    }
    dc.SelectObject(pOldFont);

    // The left margin, taken from the first box, is reserved on the right side as well.
    const int nMargin = rcFirst.left - rcGroup.left;
    // Seven boxes have six gaps. With a group 300 wide, a margin of 10 and boxes totalling 220,
    // each gap is (300 - 20 - 220) / 6 = 10. The floor of 0 keeps the boxes from overlapping when
    // the text is too wide.
    const int nGap = std::max(0, (rcGroup.Width() - 2 * nMargin - nTotal) / 6);
    // The step adds the width of the box just placed and only then advances i, so x moves on by
    // that box and one gap.
    for (int i = 0, x = rcFirst.left; i < 7; x += nWidths[i++] + nGap)
        m_btnWorkDays[i].SetWindowPos(NULL, x, rcFirst.top, nWidths[i], rcFirst.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Edit fields and list boxes keep their usual colours; the other controls and the bar itself get
// the theme's dark gradient colour. The brush must outlive the call, since Windows paints with it
// afterwards, which is why g_brushBackground holds it.
HBRUSH COptionsDialogBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX)
        return CDialogBar::OnCtlColor(pDC, pWnd, nCtlColor);
    const CQKVPaintManagerColorGradient& grc = QKVGetColorManager()->grcGradient2;
    COLORREF clr = grc.clrDark.GetColor();
    // Text is drawn on this colour, so it has to equal the brush or each label would show a
    // differently coloured box behind its letters.
    pDC->SetBkColor(clr);
    return g_brushBackground.Get(clr);
}

// May be called again, for instance for another calendar: the old subscriptions are dropped first,
// so a notification is not handled twice. The bar is then brought up to date at once, without
// waiting for the first notification.
void COptionsDialogBar::AdviseToCalendar()
{
    m_Sink.UnadviseAll();
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    if (pControl && pControl->GetConnection())
    {
        m_Sink.Advise(pControl->GetConnection(), QKV_NC_CALENDAR_DAYVIEW_TIMESCALE_CHANGED,
                      &COptionsDialogBar::OnScaleIntervalChanged);
        m_Sink.Advise(pControl->GetConnection(), QKV_NC_CALENDAR_VIEW_CHANGED, &COptionsDialogBar::OnCalendarViewChanged);
    }
    UpdateControls();
}

void COptionsDialogBar::UnadviseCalendar()
{
    m_Sink.UnadviseAll();
}

// A week count chosen while no month view is active waits in m_bWeeksCountPending. If 3 weeks are
// picked in the day view, switching to the month view sets 3 on its grid, clears the flag, and
// UpdateControls then reads 3 back.
void COptionsDialogBar::OnCalendarViewChanged(QKV_NOTIFY_CODE, WPARAM, LPARAM)
{
    // Applied before the bar reads the new view: reading first would put the view's own count back.
    if (m_bWeeksCountPending && ActiveMonthView(GetCalendarCtrl()))
        OnWeeksCountChanged();
    UpdateControls();
}

// Serves both as the notification handler and as a step of UpdateControls, which passes zeros; the
// arguments are not used.
void COptionsDialogBar::OnScaleIntervalChanged(QKV_NOTIFY_CODE, WPARAM, LPARAM)
{
    CQKVCalendarDayView* pDayView = ActiveDayView(GetCalendarCtrl());
    if (!pDayView || !m_cmbTimeScale.GetSafeHwnd())
        return;
    double dDays = (double)pDayView->GetScaleInterval();
    // Half a second, in days. The interval is a fraction of a day and may fall just below the
    // whole minute: 10 minutes could come out as 9.9999 and be cut to 9. The added half second,
    // about 0.008 minutes, lifts it over 10 before the cast truncates.
    double dHalfSecond = 5.787037037037037e-6;
    int nMinutes = (int)((dDays + (dDays < 0 ? -dHalfSecond : dHalfSecond)) * 1440);
    int nSel = m_cmbTimeScale.GetCurSel();
    if (nSel >= 0 && (int)m_cmbTimeScale.GetItemData(nSel) == nMinutes)
        return;
    SelectByData(m_cmbTimeScale, nMinutes);
}

// Shows the calendar's current settings in the bar (work days, first day, work hours, day-view scale
// limits, month, week and timeline choices, tip mode), so that the bar always reflects the control
// rather than what was last chosen in it.
void COptionsDialogBar::UpdateControls()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    if (!pControl || !m_bBound)
        return;
    // Bit i is day i from Sunday: Monday to Friday is 2 + 4 + 8 + 16 + 32 = 62.
    int nMask = pControl->GetWorkWeekMask();
    for (int i = 0; i < 7; i++)
        m_btnWorkDays[i].SetCheck((nMask & (1 << i)) ? BST_CHECKED : BST_UNCHECKED);
    OnScaleIntervalChanged(0, 0, 0);
    SelectByData(m_cmbFirstDay, pControl->GetFirstDayOfWeek());

    int nHour = 0, nMin = 0, nSec = 0;
    pControl->GetWorkDayStartTime(nHour, nMin, nSec);
    m_cmbStartTime.SetCurSel(HalfHourIndex(nHour, nMin));
    pControl->GetWorkDayEndTime(nHour, nMin, nSec);
    m_cmbEndTime.SetCurSel(HalfHourIndex(nHour, nMin));

    // The scale limits are read from the control's day view even when another view is active,
    // whereas the week count below needs the month view to be the active one.
    if (CQKVCalendarDayView* pDayView = dynamic_cast<CQKVCalendarDayView*>(pControl->GetDayView()))
    {
        COleDateTime dtMin = pDayView->GetScaleMinTime(), dtMax = pDayView->GetScaleMaxTime();
        m_cmbMinScale.SetCurSel(HalfHourIndex(dtMin));
        m_cmbMaxScale.SetCurSel(HalfHourIndex(dtMax));
    }
    m_chkMonthEndTime.SetCheck(pControl->IsMonthViewShowEndDate() ? BST_CHECKED : BST_UNCHECKED);
    m_chkMonthClocks.SetCheck(pControl->IsMonthViewShowTimeAsClocks() ? BST_CHECKED : BST_UNCHECKED);
    m_chkCompress.SetCheck(pControl->IsMonthViewCompressWeekendDays() ? BST_CHECKED : BST_UNCHECKED);
    if (CQKVCalendarMonthView* pMonthView = ActiveMonthView(pControl))
        if (pMonthView->GetGrid())
            SelectByData(m_cmbWeeksCount, pMonthView->GetGrid()->GetWeeksCount());
    m_chkWeekClocks.SetCheck(pControl->IsWeekViewShowTimeAsClocks() ? BST_CHECKED : BST_UNCHECKED);
    m_chkWeekEndTime.SetCheck(pControl->IsWeekViewShowEndDate() ? BST_CHECKED : BST_UNCHECKED);
    CQKVCalendarOptions* pOptions = pControl->GetCalendarOptions();
    m_chkCompact.SetCheck(pOptions && pOptions->m_bTimelineCompactEvents ? BST_CHECKED : BST_UNCHECKED);
    if (CDunmarrowView* pView = ActiveAppView())
        SelectByData(m_cmbToolTips, pView->GetCustomCalendar().m_nTooltipMode);
}

int COptionsDialogBar::HalfHourIndex(const COleDateTime& dtTime)
{
    int nMinutes = (int)((double)dtTime * 1440.0 + 0.5);
    if (nMinutes >= 24 * 60)
        return 47;
    return HalfHourIndex(nMinutes / 60, nMinutes % 60);
}

void COptionsDialogBar::Populate()
{
    if (CQKVCalendarControl* pControl = GetCalendarCtrl())
        pControl->Populate();
}

// Builds the mask from all seven boxes rather than from the one clicked, so a single handler
// serves them all.
void COptionsDialogBar::OnWorkWeekDay()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    if (!pControl)
        return;
    int nMask = 0;
    for (int i = 0; i < 7; i++)
        if (m_btnWorkDays[i].GetCheck() == BST_CHECKED)
            nMask |= 1 << i;
    // The work week must keep at least one day: clearing the last box checks Sunday and uses mask
    // 1, so the bar and the calendar still agree.
    if (nMask == 0)
    {
        m_btnWorkDays[0].SetCheck(BST_CHECKED);
        nMask = 1;
    }
    pControl->SetWorkWeekMask(nMask);
    RefreshWorkWeek();
}

// An active day view is told to show the working days again, since a refill alone would not change
// which days it displays; any other view is only filled again.
void COptionsDialogBar::RefreshWorkWeek()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    CQKVCalendarDayView* pDayView = ActiveDayView(pControl);
    if (!pDayView)
    {
        Populate();
        return;
    }
    COleDateTime dtBegin;
    // Without a selection the week shown is the one of today rather than of the zero date.
    if (!pDayView->GetSelection(&dtBegin))
        dtBegin = CQKVCalendarUtils::GetCurrentDateTime();
    pDayView->ShowWorkingDays(dtBegin);
}

// Uses the position instead of the item data; both agree because the list is filled from Sunday
// on, so Monday at position 1 gives 2.
void COptionsDialogBar::OnFirstDayOfWeekChanged()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    int nSel = m_cmbFirstDay.GetCurSel();
    if (!pControl || nSel < 0)
        return;
    pControl->SetFirstDayOfWeek(nSel + 1);
    if (!ActiveDayView(pControl))
        PopulateCalendar(pControl);
}

// A start later than the end pulls the end along: with 08:00 to 17:00 shown, choosing 18:00
// (position 36 against 34) makes both 18:00. An end with no selection, -1, is moved the same way.
// Equal times are left alone.
void COptionsDialogBar::OnStartTimeChanged()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    int nStart = m_cmbStartTime.GetCurSel(), nEnd = m_cmbEndTime.GetCurSel();
    if (!pControl || nStart < 0)
        return;
    // The end that moved along is applied too, so that the calendar never holds an end before the start.
    if (nEnd < nStart)
    {
        m_cmbEndTime.SetCurSel(nStart);
        pControl->SetWorkDayEndTime(nStart / 2, (nStart % 2) * 30, 0);
    }
    pControl->SetWorkDayStartTime(nStart / 2, (nStart % 2) * 30, 0);
    pControl->Populate();
}

// The mirror of OnStartTimeChanged: an end before the start pulls the start back, and the start is
// applied first so that the calendar's order holds in between. With a start of 08:00, choosing
// 07:00 makes both 07:00.
void COptionsDialogBar::OnEndTimeChanged()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    int nStart = m_cmbStartTime.GetCurSel(), nEnd = m_cmbEndTime.GetCurSel();
    if (!pControl || nEnd < 0)
        return;
    if (nEnd < nStart)
    {
        m_cmbStartTime.SetCurSel(nEnd);
        pControl->SetWorkDayStartTime(nEnd / 2, (nEnd % 2) * 30, 0);
    }
    pControl->SetWorkDayEndTime(nEnd / 2, (nEnd % 2) * 30, 0);
    pControl->Populate();
}

// Goes through the application view rather than straight to the control, with the scale in minutes
// from the item data.
void COptionsDialogBar::OnTimeScaleChanged()
{
    int nSel = m_cmbTimeScale.GetCurSel();
    CDunmarrowView* pView = ActiveAppView();
    if (nSel < 0 || !pView)
        return;
    pView->SetTimeScale((int)m_cmbTimeScale.GetItemData(nSel));
}

// Serves both limit lists. Limits in the wrong order are swapped instead of one following the
// other: 20:00 and 15:00 become 15:00 to 20:00. The lists are put in order even when no day view
// is active, but the limits are then not applied.
void COptionsDialogBar::OnScaleTimeChanged()
{
    int nMin = m_cmbMinScale.GetCurSel(), nMax = m_cmbMaxScale.GetCurSel();
    if (nMin < 0 || nMax < 0)
        return;
    if (nMax < nMin)
    {
        m_cmbMinScale.SetCurSel(nMax);
        m_cmbMaxScale.SetCurSel(nMin);
        std::swap(nMin, nMax);
    }
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    CQKVCalendarDayView* pDayView = ActiveDayView(pControl);
    if (!pDayView)
        return;
    // 30 December 1899 is day zero of COleDateTime, so the value is the time of day alone, which
    // is also what HalfHourIndex needs to find the entry again.
    pDayView->SetScaleMinTime(COleDateTime(1899, 12, 30, nMin / 2, (nMin % 2) * 30, 0));
    pDayView->SetScaleMaxTime(COleDateTime(1899, 12, 30, nMax / 2, (nMax % 2) * 30, 0));
    pControl->Populate();
}

void COptionsDialogBar::OnWeekShowTimeAsClocks()
{
    if (CQKVCalendarControl* pControl = GetCalendarCtrl())
    {
        pControl->SetWeekViewShowTimeAsClocks(m_chkWeekClocks.GetCheck() == BST_CHECKED);
        PopulateCalendar(pControl);
    }
}

void COptionsDialogBar::OnWeekShowEndTime()
{
    if (CQKVCalendarControl* pControl = GetCalendarCtrl())
    {
        pControl->SetWeekViewShowEndDate(m_chkWeekEndTime.GetCheck() == BST_CHECKED);
        PopulateCalendar(pControl);
    }
}

void COptionsDialogBar::OnMonthShowTimeAsClocks()
{
    if (CQKVCalendarControl* pControl = GetCalendarCtrl())
    {
        pControl->SetMonthViewShowTimeAsClocks(m_chkMonthClocks.GetCheck() == BST_CHECKED);
        PopulateCalendar(pControl);
    }
}

void COptionsDialogBar::OnMonthShowEndTime()
{
    if (CQKVCalendarControl* pControl = GetCalendarCtrl())
    {
        pControl->SetMonthViewShowEndDate(m_chkMonthEndTime.GetCheck() == BST_CHECKED);
        PopulateCalendar(pControl);
    }
}

void COptionsDialogBar::OnCompressWeekendDays()
{
    if (CQKVCalendarControl* pControl = GetCalendarCtrl())
    {
        pControl->SetMonthViewCompressWeekendDays(m_chkCompress.GetCheck() == BST_CHECKED);
        PopulateCalendar(pControl);
    }
}

// Without an active month view and its grid there is nothing to set, so the choice is marked
// pending for OnCalendarViewChanged. Once a grid exists the flag is cleared and the count applied:
// position 1 means 1 + 2 = 3 weeks.
void COptionsDialogBar::OnWeeksCountChanged()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    CQKVCalendarMonthView* pMonthView = ActiveMonthView(pControl);
    int nSel = m_cmbWeeksCount.GetCurSel();
    m_bWeeksCountPending = nSel >= 0 && (!pMonthView || !pMonthView->GetGrid());
    if (!pMonthView || !pMonthView->GetGrid() || nSel < 0)
        return;
    pMonthView->GetGrid()->SetWeeksCount(nSel + 2);
    PopulateCalendar(pControl);
}

void COptionsDialogBar::OnToolTipsChanged()
{
    int nSel = m_cmbToolTips.GetCurSel();
    CDunmarrowView* pView = ActiveAppView();
    if (nSel < 0 || !pView)
        return;
    pView->SetTooltipMode((int)m_cmbToolTips.GetItemData(nSel));
}

// The option is a plain member of the calendar's options, so the calendar is filled again here to
// make the change show.
void COptionsDialogBar::OnCompactEvents()
{
    CQKVCalendarControl* pControl = GetCalendarCtrl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    if (!pOptions)
        return;
    pOptions->m_bTimelineCompactEvents = m_chkCompact.GetCheck() == BST_CHECKED;
    pControl->Populate();
}

// The settings go to the calendar one after another and the view is filled once, after the last.
void COptionsDialogBar::ApplyViewOptions(int nViewType)
{
    // For the month view, the handlers called from ApplyViewSettings only raise m_bPopulateWanted
    // through PopulateCalendar, so several changed settings cost one fill instead of one each.
    CQKVAutoResetValue<BOOL> applyingBack(m_bApplyingViewOptions, FALSE);
    m_bApplyingViewOptions = TRUE;
    m_bPopulateWanted = FALSE;
    ApplyViewSettings(nViewType);
    // Cleared before the fill, so that a handler reached during it fills the calendar itself
    // instead of just raising the flag, which is reset below.
    m_bApplyingViewOptions = FALSE;
    if (m_bPopulateWanted)
        Populate();
    m_bPopulateWanted = FALSE;
}

// Handlers that ApplyViewSettings calls must refill through here; a direct call to the control's
// Populate would bypass the gathering.
void COptionsDialogBar::PopulateCalendar(CQKVCalendarControl* pControl)
{
    if (m_bApplyingViewOptions)
        m_bPopulateWanted = TRUE;
    else if (pControl)
        pControl->Populate();
}

// Pushes the bar's choices to the calendar, the opposite way to UpdateControls, by running the
// same handlers a click would. View types other than week and month change nothing. If the month
// view is not active yet, its week count stays pending until the view changes.
void COptionsDialogBar::ApplyViewSettings(int nViewType)
{
    if (nViewType == qkvCalendarWeekView)
    {
        OnWeekShowTimeAsClocks();
        OnWeekShowEndTime();
    }
    else if (nViewType == qkvCalendarMonthView)
    {
        OnCompressWeekendDays();
        OnMonthShowEndTime();
        OnFirstDayOfWeekChanged();
        OnWeeksCountChanged();
    }
}
