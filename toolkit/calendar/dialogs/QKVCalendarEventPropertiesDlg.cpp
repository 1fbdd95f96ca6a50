#include "calendar/dialogs/QKVCalendarEventPropertiesDlg.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/dialogs/QKVCalendarEventRecurrenceDlg.h"
#include "calendar/dialogs/QKVCalendarOccurSeriesChooseDlg.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVResourceManager.h"

#include <framework/CtrlCommon.h>

#include <cmath>

namespace
{
// The paint-theme value of the Office 2007 look, whose events carry categories instead of a label.
const int PAINT_THEME_OFFICE2007 = 3;
// The reminders manager's own bound on a lead time, in minutes.
const int MAX_REMINDER_MINUTES = 525600000;

COleDateTime DateOf(const COleDateTime& dt)
{
    return CQKVCalendarUtils::ResetTime(dt);
}

// The last second there is: an all-day event ends there in place of the midnight after 31 December 9999,
// and counts here as ending at that midnight (the date controls cannot show the second itself).
BOOL IsEndOfRange(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid &&
           CQKVCalendarUtils::IsEqualDateTime(dt, CQKVCalendarUtils::AddDaysWithinRange(DateOf(dt), 1)) &&
           !CQKVCalendarUtils::IsZeroTime(dt);
}

BOOL IsAllDayEnd(const COleDateTime& dt)
{
    return CQKVCalendarUtils::IsZeroTime(dt) || IsEndOfRange(dt);
}
} // namespace

BEGIN_MESSAGE_MAP(CQKVCalendarEventPropertiesDlg, CDialog)
    ON_WM_CREATE()
    ON_BN_CLICKED(QKV_IDC_EVENT_ALLDAY, OnAllDayEventClick)
    ON_BN_CLICKED(QKV_IDC_EVENT_REMINDER, OnReminderClick)
    ON_BN_CLICKED(QKV_IDC_EVENT_RECURRENCE, OnRecurrenceClick)
    ON_NOTIFY(DTN_DATETIMECHANGE, QKV_IDC_EVENT_START_DATE, OnStartDateChange)
    ON_NOTIFY(DTN_DATETIMECHANGE, QKV_IDC_EVENT_START_TIME, OnStartTimeChange)
    ON_NOTIFY(DTN_DATETIMECHANGE, QKV_IDC_EVENT_END_DATE, OnEndDateChange)
    ON_NOTIFY(DTN_DATETIMECHANGE, QKV_IDC_EVENT_END_TIME, OnEndTimeChange)
END_MESSAGE_MAP()

// Prepares the event dialog. With no event given a new one is made from the view's selection (its group's
// schedule, the all-day state of the selection) or, without a selection, from dtInitialStart for an hour.
// An all-day end at midnight is shown as the day before, the last day the event covers.
CQKVCalendarEventPropertiesDlg::CQKVCalendarEventPropertiesDlg(CQKVCalendarControl* pControl, BOOL bAddEvent,
                                                               CWnd* pParent, CQKVCalendarEvent* pEditingEvent,
                                                               UINT nIDTemplate, COleDateTime dtInitialStart)
    : m_bOccurrence(TRUE), m_pControl(NULL), m_bAddEvent(bAddEvent), m_nBusyStatus(-1), m_bAllDayEvent(FALSE),
      m_bPrivate(FALSE), m_bMeeting(FALSE), m_bReminder(FALSE), m_nAllDayEventSet(-1), m_bCategoriesEnabled(FALSE),
      m_bTimeRowsShown(TRUE)
{
    InitModalIndirect(QKVGetResourceManager()->LoadDialogTemplate(nIDTemplate), pParent);

    CQKVCalendarData* pProvider = CQKVCalendarControl::GetDataProvider(pControl);
    if (!pProvider)
        return;
    m_pControl = pControl;
    m_bCategoriesEnabled = pControl->GetTheme() && pControl->GetTheme()->GetPaintTheme() == PAINT_THEME_OFFICE2007;
    m_ptrEditingEvent.SetPtr(pEditingEvent, TRUE);

    if (!m_ptrEditingEvent)
    {
        m_ptrEditingEvent = pProvider->CreateNewEvent();
        if (m_ptrEditingEvent)
        {
            COleDateTime dtBegin, dtEnd;
            BOOL bAllDay = FALSE;
            int nGroupIndex = 0;
            CQKVCalendarView* pView = pControl->GetActiveView();
            if (!pView || !pView->GetSelection(&dtBegin, &dtEnd, &bAllDay, &nGroupIndex))
            {
                // A start given as "now" keeps the current second.
                COleDateTime dtNow = CQKVCalendarUtils::GetCurrentDateTime();
                dtNow.SetDateTime(dtNow.GetYear(), dtNow.GetMonth(), dtNow.GetDay(), dtNow.GetHour(),
                                  dtNow.GetMinute(), dtNow.GetSecond());
                dtBegin = dtInitialStart;
                if (fabs((dtInitialStart - dtNow).GetTotalDays()) < 0.000347222)
                    dtBegin = dtNow;
                dtEnd = dtBegin + COleDateTimeSpan(0, 1, 0, 0);
                bAllDay = FALSE;
                nGroupIndex = 0;
            }

            UINT uScheduleID = 0;
            CQKVCalendarViewDay* pDay = pView && pView->GetViewDayCount() > 0 ? pView->GetViewDay_(0) : NULL;
            CQKVCalendarViewGroup* pGroup =
                pDay && nGroupIndex >= 0 && nGroupIndex < pDay->GetViewGroupsCount() ? pDay->GetViewGroup_(nGroupIndex)
                                                                                    : NULL;
            if (pGroup)
                uScheduleID = pGroup->GetScheduleID();

            BOOL bReversed = dtEnd < dtBegin;
            m_ptrEditingEvent->SetStartTime(bReversed ? dtEnd : dtBegin);
            m_ptrEditingEvent->SetEndTime(bReversed ? dtBegin : dtEnd);
            m_ptrEditingEvent->SetScheduleID(uScheduleID);
            m_nAllDayEventSet = bAllDay ? 1 : 0;
            if (!bAllDay)
                m_ptrEditingEvent->SetBusyStatus(2);
        }
    }

    if (m_ptrEditingEvent)
    {
        m_dtStartDate = m_dtStartTime = m_ptrEditingEvent->GetStartTime();
        m_dtEndDate = m_dtEndTime = m_ptrEditingEvent->GetEndTime();
        if (IsEndOfRange(m_dtEndTime))
            m_dtEndTime = DateOf(m_dtEndTime);
        if (m_ptrEditingEvent->IsAllDayEvent() && IsAllDayEnd(m_dtEndDate))
            AddEndDate(m_dtStartDate, m_dtEndDate, -1);
    }
}

CQKVCalendarEventPropertiesDlg::~CQKVCalendarEventPropertiesDlg()
{
}

void CQKVCalendarEventPropertiesDlg::AddEndDate(const COleDateTime& dtStart, COleDateTime& dtEnd, int nDays)
{
    if (nDays == 0)
        return;
    // The last second there is stands for the midnight after its day.
    int nPastDay = IsEndOfRange(dtEnd) ? 1 : 0;
    if (nDays < 0)
    {
        int nWholeDays = CQKVCalendarUtils::GetSpanTotalDays(DateOf(dtEnd) - DateOf(dtStart)) + nPastDay;
        if (nWholeDays < -nDays)
            return;
    }
    dtEnd = CQKVCalendarUtils::AddDaysWithinRange(DateOf(dtEnd), nDays + nPastDay);
}

CString CQKVCalendarEventPropertiesDlg::LoadString(UINT nID)
{
    CString str;
    QKVGetResourceManager()->LoadStringInto(&str, nID);
    return str;
}

void CQKVCalendarEventPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, QKV_IDC_EVENT_SUBJECT, m_strSubject);
    DDX_Text(pDX, QKV_IDC_EVENT_LOCATION, m_strLocation);
    DDX_Text(pDX, QKV_IDC_EVENT_BODY, m_strBody);
    DDX_DateTimeCtrl(pDX, QKV_IDC_EVENT_START_DATE, m_dtStartDate);
    DDX_DateTimeCtrl(pDX, QKV_IDC_EVENT_START_TIME, m_dtStartTime);
    DDX_DateTimeCtrl(pDX, QKV_IDC_EVENT_END_DATE, m_dtEndDate);
    DDX_DateTimeCtrl(pDX, QKV_IDC_EVENT_END_TIME, m_dtEndTime);
    DDX_CBIndex(pDX, QKV_IDC_EVENT_BUSY_STATUS, m_nBusyStatus);
    DDX_Check(pDX, QKV_IDC_EVENT_ALLDAY, m_bAllDayEvent);
    DDX_Check(pDX, QKV_IDC_EVENT_PRIVATE, m_bPrivate);
    DDX_Check(pDX, QKV_IDC_EVENT_MEETING, m_bMeeting);
    DDX_Check(pDX, QKV_IDC_EVENT_REMINDER, m_bReminder);
    DDX_Control(pDX, QKV_IDC_EVENT_SCHEDULE, m_ctrlScheduleCombo);
    DDX_Control(pDX, QKV_IDC_EVENT_REMINDER_TIME, m_ctrlReminderCombo);
    DDX_Control(pDX, QKV_IDC_EVENT_BUSY_STATUS, m_ctrlBusyStatusCombo);
    DDX_Control(pDX, QKV_IDC_EVENT_SCHEDULE_LABEL, m_ctrlScheduleLabel);
}

int CQKVCalendarEventPropertiesDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Without an event (no control with a provider) there is nothing to edit or store.
    if (!m_ptrEditingEvent)
        return -1;

    int nState = m_ptrEditingEvent->GetRecurrenceState();
    if (nState != qkvCalendarRecurrenceOccurrence && nState != qkvCalendarRecurrenceException)
    {
        m_bOccurrence = TRUE;
        return 0;
    }

    CQKVCalendarOccurSeriesChooseDlg dlg(this, QKV_IDS_CALENDAR_OCURR_SERIES_OPEN, IDI_EXCLAMATION);
    dlg.SetEvent(m_ptrEditingEvent);
    dlg.m_bOccur = m_bOccurrence;
    if (dlg.DoModal() != IDOK)
        return -1;

    m_bOccurrence = dlg.m_bOccur;
    if (!m_bOccurrence)
    {
        CQKVCalendarRecurrencePatternPtr ptrPattern = m_ptrEditingEvent->RetrieveRecurrencePattern();
        CQKVCalendarEventPtr ptrMaster = ptrPattern ? ptrPattern->GetMasterEvent() : CQKVCalendarEventPtr();
        CQKVCalendarEventPtr ptrCopy = ptrMaster ? ptrMaster->CloneEvent() : CQKVCalendarEventPtr();
        // A series whose master cannot be read cannot be opened.
        if (!ptrCopy)
            return -1;
        m_ptrEditingEvent = ptrCopy;
    }
    return 0;
}

BOOL CQKVCalendarEventPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    if (m_bCategoriesEnabled)
    {
        m_ctrlCategories.SubclassDlgItem(QKV_IDC_EVENT_LABEL, this);
        SetDlgItemText(QKV_IDC_EVENT_LABEL_CAPTION, LoadString(QKV_IDS_CALENDAR_CATEGORIES) + _T(":"));
    }
    else
        m_ctrlLabelCombo.SubclassDlgItem(QKV_IDC_EVENT_LABEL, this);
    m_ctrlAllDay.SubclassDlgItem(QKV_IDC_EVENT_ALLDAY, this);

    // Times and dates as the recurrence dialog shows them, without the blanks of one-digit fields.
    for (int nID : {QKV_IDC_EVENT_START_TIME, QKV_IDC_EVENT_END_TIME})
        SendDlgItemMessage(nID, DTM_SETFORMAT, 0, (LPARAM)(LPCTSTR)CQKVCalendarEventRecurrenceDlg::GetTimePicture());
    for (int nID : {QKV_IDC_EVENT_START_DATE, QKV_IDC_EVENT_END_DATE})
        SendDlgItemMessage(nID, DTM_SETFORMAT, 0, (LPARAM)(LPCTSTR)CQKVCalendarEventRecurrenceDlg::GetDatePicture());

    InitReminderComboBox();
    InitBusyStatusCombo();
    UpdateControlsFromEvent();
    UpdateControlsState();
    return TRUE;
}

void CQKVCalendarEventPropertiesDlg::InitReminderComboBox()
{
    m_ctrlReminderCombo.ResetContent();
    for (UINT nID = QKV_IDS_CALENDAR_MINUTES_0; nID <= QKV_IDS_CALENDAR_MINUTES_15; nID++)
        m_ctrlReminderCombo.AddString(LoadString(nID));
}

void CQKVCalendarEventPropertiesDlg::InitBusyStatusCombo()
{
    m_ctrlBusyStatusCombo.ResetContent();
    for (UINT nID = QKV_IDS_CALENDAR_TIME_STATUS_FREE; nID <= QKV_IDS_CALENDAR_TIME_STATUS_OUTOFOFFICE; nID++)
        m_ctrlBusyStatusCombo.AddString(LoadString(nID));
}

// Fills the dialog's fields from the event being edited. The all-day box follows the event unless the caller
// forced it; a forced all-day event ending at midnight shows the day before as its end, since the dialog shows
// the last day and not the exclusive end. "-" in the schedule list stands for no schedule.
void CQKVCalendarEventPropertiesDlg::UpdateControlsFromEvent()
{
    CQKVCalendarEvent* pEvent = m_ptrEditingEvent;
    if (!pEvent)
        return;
    CQKVCalendarData* pProvider = pEvent->GetDataProvider();

    m_strSubject = pEvent->GetSubject();
    m_strLocation = pEvent->GetLocation();
    m_strBody = pEvent->GetBody();

    if (m_bCategoriesEnabled)
    {
        if (pProvider)
            m_ctrlCategories.Init(pProvider->GetEventCategories(), pEvent->GetCategories());
    }
    else
    {
        if (pProvider)
            m_ctrlLabelCombo.Init(pProvider->GetLabelList());
        m_ctrlLabelCombo.SetSelectedLabel(pEvent->GetLabelID());
    }

    if (m_nAllDayEventSet == -1)
        m_bAllDayEvent = pEvent->IsAllDayEvent();
    else
    {
        m_bAllDayEvent = m_nAllDayEventSet;
        if (m_nAllDayEventSet == 1 && IsAllDayEnd(m_dtEndDate))
            AddEndDate(m_dtStartDate, m_dtEndDate, -1);
    }

    m_bPrivate = pEvent->IsPrivate();
    m_bMeeting = pEvent->IsMeeting();
    m_nBusyStatus = pEvent->GetBusyStatus();
    m_bReminder = pEvent->IsReminder();

    CQKVCalendarSchedules* pSchedules = pProvider ? pProvider->GetSchedules() : NULL;
    BOOL bSchedules = pSchedules && pSchedules->GetCount() > 0;
    m_ctrlScheduleCombo.EnableWindow(bSchedules);
    m_ctrlScheduleLabel.EnableWindow(bSchedules);
    if (pSchedules)
    {
        m_ctrlScheduleCombo.ResetContent();
        m_ctrlScheduleCombo.SetItemData(m_ctrlScheduleCombo.AddString(_T("-")), 0);
        for (int i = 0; i < pSchedules->GetCount(); i++)
        {
            CQKVCalendarSchedule* pSchedule = pSchedules->GetAt(i);
            if (pSchedule)
                m_ctrlScheduleCombo.SetItemData(m_ctrlScheduleCombo.AddString(pSchedule->GetName()),
                                                pSchedule->GetID());
        }
        if (m_bAddEvent)
            m_ctrlScheduleCombo.SetCurSel(0);
        for (int i = 0; i < m_ctrlScheduleCombo.GetCount(); i++)
        {
            if ((UINT)m_ctrlScheduleCombo.GetItemData(i) == pEvent->GetScheduleID())
            {
                m_ctrlScheduleCombo.SetCurSel(i);
                break;
            }
        }
    }

    UpdateData(FALSE);
    m_ctrlReminderCombo.SetWindowText(
        CQKVCalendarUtils::FormatDuration(pEvent->GetReminderMinutesBeforeStart(), FALSE));
}

void CQKVCalendarEventPropertiesDlg::UpdateControlsState()
{
    const int arDateItems[] = {QKV_IDC_EVENT_START_DATE, QKV_IDC_EVENT_END_DATE, QKV_IDC_EVENT_START_CAPTION,
                               QKV_IDC_EVENT_END_CAPTION};
    for (int nID : arDateItems)
        if (CWnd* pItem = GetDlgItem(nID))
            pItem->ShowWindow(m_bOccurrence ? SW_SHOW : SW_HIDE);
    const int arTimeItems[] = {QKV_IDC_EVENT_START_TIME, QKV_IDC_EVENT_END_TIME};
    for (int nID : arTimeItems)
        if (CWnd* pItem = GetDlgItem(nID))
            pItem->ShowWindow(m_bOccurrence && !m_bAllDayEvent ? SW_SHOW : SW_HIDE);
    m_ctrlReminderCombo.EnableWindow(m_bReminder);
    LayoutTimeRows(m_bOccurrence);
}

void CQKVCalendarEventPropertiesDlg::LayoutTimeRows(BOOL bShown)
{
    if (bShown == m_bTimeRowsShown)
        return;
    CWnd* pStartDate = GetDlgItem(QKV_IDC_EVENT_START_DATE);
    CWnd* pEndDate = GetDlgItem(QKV_IDC_EVENT_END_DATE);
    CWnd* pStartCaption = GetDlgItem(QKV_IDC_EVENT_START_CAPTION);
    if (!pStartDate || !pEndDate || !pStartCaption || !m_ctrlAllDay.GetSafeHwnd())
        return;
    auto RectOf = [this](CWnd* pWnd) {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        ScreenToClient(&rc);
        return rc;
    };
    CRect rcStart = RectOf(pStartDate), rcEnd = RectOf(pEndDate);
    int nRow = rcEnd.top - rcStart.top;
    // Everything that starts below the end row moves; measured before anything moved.
    int nBelow = bShown ? rcEnd.bottom - nRow : rcEnd.bottom;
    int nShift = bShown ? nRow : -nRow;

    if (bShown)
        m_ctrlAllDay.MoveWindow(m_rcAllDayShown);
    else
    {
        m_rcAllDayShown = RectOf(&m_ctrlAllDay);
        CRect rcAllDay = m_rcAllDayShown;
        rcAllDay.OffsetRect(RectOf(pStartCaption).left - rcAllDay.left, 0);
        m_ctrlAllDay.MoveWindow(rcAllDay);
    }
    // Moved, never sized: a combo box's window height is its open list's.
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
    {
        int nID = pChild->GetDlgCtrlID();
        BOOL bTimeRow = nID == QKV_IDC_EVENT_ALLDAY || nID == QKV_IDC_EVENT_START_CAPTION ||
                        nID == QKV_IDC_EVENT_END_CAPTION ||
                        (nID >= QKV_IDC_EVENT_START_DATE && nID <= QKV_IDC_EVENT_END_TIME);
        CRect rc = RectOf(pChild);
        if (!bTimeRow && rc.top >= nBelow)
            pChild->SetWindowPos(NULL, rc.left, rc.top + nShift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    SetWindowPos(NULL, 0, 0, rcWindow.Width(), rcWindow.Height() + nShift, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate();
    m_bTimeRowsShown = bShown;
}

void CQKVCalendarEventPropertiesDlg::OnAllDayEventClick()
{
    UpdateData(TRUE);
    UpdateControlsState();
    if (!CQKVCalendarUtils::IsZeroTime(m_dtEndTime))
        return;
    AddEndDate(m_dtStartDate, m_dtEndDate, m_bAllDayEvent ? -1 : 1);
    UpdateData(FALSE);
}

void CQKVCalendarEventPropertiesDlg::OnReminderClick()
{
    UpdateData(TRUE);
    UpdateControlsState();
}

void CQKVCalendarEventPropertiesDlg::OnStartDateChange(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnDateTimeChange(QKV_IDC_EVENT_START_DATE, pNMHDR, pResult);
}

void CQKVCalendarEventPropertiesDlg::OnStartTimeChange(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnDateTimeChange(QKV_IDC_EVENT_START_TIME, pNMHDR, pResult);
}

void CQKVCalendarEventPropertiesDlg::OnEndDateChange(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnDateTimeChange(QKV_IDC_EVENT_END_DATE, pNMHDR, pResult);
}

void CQKVCalendarEventPropertiesDlg::OnEndTimeChange(NMHDR* pNMHDR, LRESULT* pResult)
{
    OnDateTimeChange(QKV_IDC_EVENT_END_TIME, pNMHDR, pResult);
}

// Keeps start before end as the user changes a date or time picker: the field not changed follows the one
// changed, and a changed date moves both times onto the new dates. Notices that change nothing (the
// picker's own echo) are ignored.
void CQKVCalendarEventPropertiesDlg::OnDateTimeChange(int nIDCtrl, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMDATETIMECHANGE* pChange = reinterpret_cast<const NMDATETIMECHANGE*>(pNMHDR);
    if (pChange->dwFlags != GDT_VALID)
        return;
    COleDateTime dtPicked(pChange->st);
    BOOL bDatePicker = nIDCtrl == QKV_IDC_EVENT_START_DATE || nIDCtrl == QKV_IDC_EVENT_END_DATE;
    const COleDateTime& dtMember = nIDCtrl == QKV_IDC_EVENT_START_DATE  ? m_dtStartDate
                                   : nIDCtrl == QKV_IDC_EVENT_START_TIME ? m_dtStartTime
                                   : nIDCtrl == QKV_IDC_EVENT_END_DATE   ? m_dtEndDate
                                                                         : m_dtEndTime;
    if (bDatePicker ? DateOf(dtPicked) == DateOf(dtMember)
                    : CQKVCalendarUtils::IsEqualDateTime(dtPicked, dtMember))
        return;

    UpdateData(TRUE);
    BOOL bStartChanged = nIDCtrl == QKV_IDC_EVENT_START_DATE || nIDCtrl == QKV_IDC_EVENT_START_TIME;
    if (DateOf(m_dtStartDate) > DateOf(m_dtEndDate))
    {
        // The other date follows; a date picker's change also moves both times onto the new dates.
        if (bStartChanged)
            m_dtEndDate = m_dtStartDate;
        else
            m_dtStartDate = m_dtEndDate;
        if (bDatePicker)
        {
            m_dtStartTime = CQKVCalendarUtils::UpdateTimePart(m_dtStartDate, m_dtStartTime);
            m_dtEndTime = CQKVCalendarUtils::UpdateTimePart(m_dtEndDate, m_dtEndTime);
        }
    }
    if (DateOf(m_dtStartDate) == DateOf(m_dtEndDate) &&
        CQKVCalendarUtils::UpdateTimePart(m_dtStartDate, m_dtStartTime) >
            CQKVCalendarUtils::UpdateTimePart(m_dtEndDate, m_dtEndTime))
    {
        if (bStartChanged)
            m_dtEndTime = m_dtStartTime;
        else
            m_dtStartTime = m_dtEndTime;
    }
    UpdateData(FALSE);
}

// Opens the recurrence dialog on a copy: of the series when the event is one, of the master when it is an
// occurrence, or of the event made into a new series from the dialog's times. Only OK or the removal make
// the copy the edited event, so Cancel leaves every event as it was.
void CQKVCalendarEventPropertiesDlg::OnRecurrenceClick()
{
    if (!m_ptrEditingEvent || !UpdateData(TRUE))
        return;

    // The recurrence dialog always works on a copy: only its OK (or the removal) makes the copy the
    // edited event, so its Cancel leaves every event as it was.
    CQKVCalendarEventPtr ptrWork;
    BOOL bNewPattern = FALSE;
    int nState = m_ptrEditingEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceMaster)
        ptrWork = m_ptrEditingEvent->CloneEvent();
    else if (nState == qkvCalendarRecurrenceNotRecurring)
    {
        ptrWork = m_ptrEditingEvent->CloneEvent();
        if (!ptrWork || !ptrWork->MakeEventAsRecurrence())
            return;
        CQKVCalendarRecurrencePatternPtr ptrPattern = ptrWork->RetrieveRecurrencePattern();
        if (!ptrPattern)
            return;
        COleDateTime dtStart = CQKVCalendarUtils::UpdateTimePart(m_dtStartDate, m_dtStartTime);
        COleDateTime dtEnd = CQKVCalendarUtils::UpdateTimePart(m_dtEndDate, m_dtEndTime);
        ptrPattern->SetStartTime(m_dtStartTime);
        ptrPattern->SetDurationMinutes(CQKVCalendarUtils::GetSpanTotalMinutes(dtEnd - dtStart));
        ptrPattern->SetPatternStartDate(DateOf(m_dtStartDate));
        ptrWork->UpdateRecurrence(ptrPattern);
        bNewPattern = TRUE;
    }
    else
    {
        CQKVCalendarRecurrencePatternPtr ptrPattern = m_ptrEditingEvent->RetrieveRecurrencePattern();
        CQKVCalendarEventPtr ptrMaster = ptrPattern ? ptrPattern->GetMasterEvent() : CQKVCalendarEventPtr();
        if (ptrMaster)
            ptrWork = ptrMaster->CloneEvent();
    }
    if (!ptrWork)
        return;

    CQKVCalendarEventRecurrenceDlg dlg(ptrWork, this);
    dlg.m_bDisableRemove = bNewPattern;
    INT_PTR nResult = dlg.DoModal();
    if (nResult != IDOK && nResult != QKV_CALENDAR_RECURRENCE_REMOVED)
        return;

    m_ptrEditingEvent = ptrWork;
    m_bOccurrence = ptrWork->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring;
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
    {
        UpdateData(TRUE);
        UpdateControlsFromEvent();
    }
    UpdateControlsState();
}

// Checks the dialog's fields, copies into the edited event only what the user changed (an occurrence
// becomes a changed occurrence of its series first), and stores it through its provider as a new or a
// changed event. The dialog closes only once the provider took the event; a bad reminder time or a
// refused store leaves it open with a message, so nothing the user typed is lost.
void CQKVCalendarEventPropertiesDlg::OnOK()
{
    if (!m_ptrEditingEvent || !UpdateData(TRUE))
        return;
    CQKVCalendarEvent* pEvent = m_ptrEditingEvent;

    // The lead time is checked only while the reminder is on (the list is disabled otherwise).
    CString strReminder;
    m_ctrlReminderCombo.GetWindowText(strReminder);
    int nReminderMinutes = CQKVCalendarUtils::ParseDuration(strReminder);
    if (m_bReminder && (nReminderMinutes == QKV_CALENDAR_NO_DURATION || nReminderMinutes < 0 ||
                        nReminderMinutes > MAX_REMINDER_MINUTES))
    {
        m_ctrlReminderCombo.SetFocus();
        QKVGetResourceManager()->ShowMessageBoxById(QKV_IDS_CALENDAR_WRONG_VALUE, MB_OK);
        return;
    }

    if (pEvent->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence)
        pEvent->MakeAsRException();

    if (pEvent->GetSubject() != m_strSubject)
        pEvent->SetSubject(m_strSubject);
    if (pEvent->GetLocation() != m_strLocation)
        pEvent->SetLocation(m_strLocation);
    if (pEvent->GetBody() != m_strBody)
        pEvent->SetBody(m_strBody);

    if (m_bOccurrence)
    {
        COleDateTime dtStart = CQKVCalendarUtils::UpdateTimePart(m_dtStartDate, m_dtStartTime);
        COleDateTime dtEnd = CQKVCalendarUtils::UpdateTimePart(m_dtEndDate, m_dtEndTime);
        if (m_bAllDayEvent && CQKVCalendarUtils::IsZeroTime(m_dtEndDate))
            AddEndDate(m_dtStartDate, dtEnd, 1);
        if (!CQKVCalendarUtils::IsEqualDateTime(pEvent->GetStartTime(), dtStart))
            pEvent->SetStartTime(dtStart);
        if (!CQKVCalendarUtils::IsEqualDateTime(pEvent->GetEndTime(), dtEnd))
            pEvent->SetEndTime(dtEnd);
    }
    if (pEvent->IsAllDayEvent() != (m_bAllDayEvent != 0))
        pEvent->SetAllDayEvent(m_bAllDayEvent);

    if (m_nBusyStatus >= 0 && pEvent->GetBusyStatus() != m_nBusyStatus)
        pEvent->SetBusyStatus(m_nBusyStatus);
    if (m_bCategoriesEnabled)
        m_ctrlCategories.GetCheckedCategories(pEvent->GetCategories());
    else if (m_ctrlLabelCombo.GetCurSel() != CB_ERR)   // a label the list does not know is kept
    {
        int nLabelID = m_ctrlLabelCombo.GetSelectedLabelID();
        if (pEvent->GetLabelID() != nLabelID)
            pEvent->SetLabelID(nLabelID);
    }

    if (pEvent->IsPrivate() != (m_bPrivate != 0))
        pEvent->SetPrivate(m_bPrivate);
    if (pEvent->IsMeeting() != (m_bMeeting != 0))
        pEvent->SetMeeting(m_bMeeting);
    if (pEvent->IsReminder() != (m_bReminder != 0))
        pEvent->SetReminder(m_bReminder);
    if (m_bReminder && pEvent->GetReminderMinutesBeforeStart() != nReminderMinutes)
        pEvent->SetReminderMinutesBeforeStart(nReminderMinutes);

    int nSchedule = m_ctrlScheduleCombo.GetCurSel();
    if (nSchedule != CB_ERR)
    {
        UINT uScheduleID = (UINT)m_ctrlScheduleCombo.GetItemData(nSchedule);
        if (pEvent->GetScheduleID() != uScheduleID)
            pEvent->SetScheduleID(uScheduleID);
    }

    BOOL bStored = FALSE;
    if (m_pControl)
    {
        m_pControl->LockRedraw();
        m_pControl->BeginUpdate();
    }
    CQKVCalendarData* pProvider = pEvent->GetDataProvider();
    if (pProvider)
        bStored = m_bAddEvent ? pProvider->AddEvent(pEvent) : pProvider->ChangeEvent(pEvent);
    if (m_pControl)
    {
        if (bStored)
            m_pControl->Populate();
        m_pControl->EndUpdate();
        m_pControl->UnlockRedrawAndInvalidate();
    }

    // A refused event keeps the dialog open: closing would lose what the user entered.
    if (!bStored)
    {
        QKVGetResourceManager()->ShowMessageBoxById(QKV_IDS_CALENDAR_EVENT_NOT_SAVED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
