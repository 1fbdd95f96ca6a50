/*
 * Edits the rule of a recurring event: daily, weekly, monthly or yearly, its time of day and
 * length, and how the range ends. The constructor copies the pattern's values into members,
 * OnInitDialog spreads them over the controls, and OnOK checks the entries and writes them back
 * through the pattern to the event. Start, end and duration depend on one another, so a change to
 * one starts a short timer whose handler adjusts another. The four kinds' pages lie on the same
 * area: tables of control IDs drive which page is shown and where its controls are placed.
 */
#include "calendar/dialogs/QKVCalendarEventRecurrenceDlg.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVResourceManager.h"

#include <framework/CtrlCommon.h>

namespace
{
// The controls of each kind's group, its first control first.
const int DAILY_ITEMS[] = {QKV_IDC_RCUR_DAILY_EVERY, QKV_IDC_RCUR_DAILY_WORKDAYS, QKV_IDC_RCUR_DAILY_INTERVAL,
                           QKV_IDC_RCUR_DAILY_DAYS_LABEL};
const int WEEKLY_ITEMS[] = {QKV_IDC_RCUR_WEEKLY_RECUR_LABEL, QKV_IDC_RCUR_WEEKLY_INTERVAL,
                            QKV_IDC_RCUR_WEEKLY_WEEKS_LABEL, QKV_IDC_RCUR_MONDAY, QKV_IDC_RCUR_TUESDAY,
                            QKV_IDC_RCUR_WEDNESDAY, QKV_IDC_RCUR_THURSDAY, QKV_IDC_RCUR_FRIDAY,
                            QKV_IDC_RCUR_SATURDAY, QKV_IDC_RCUR_SUNDAY};
// Both variants of the page, a day of the month and an nth weekday, are visible together. The DAY
// and THE buttons only decide which half ReadOptions takes its values from.
const int MONTHLY_ITEMS[] = {QKV_IDC_RCUR_MONTHLY_DAY, QKV_IDC_RCUR_MONTHLY_THE, QKV_IDC_RCUR_MONTHLY_DATE,
                             QKV_IDC_RCUR_MONTHLY_OF_EVERY, QKV_IDC_RCUR_MONTHLY_INTERVAL,
                             QKV_IDC_RCUR_MONTHLY_MONTHS, QKV_IDC_RCUR_MONTHLY_WHICH, QKV_IDC_RCUR_MONTHLY_WEEKDAY,
                             QKV_IDC_RCUR_MONTHLY_NTH_OF_EVERY, QKV_IDC_RCUR_MONTHLY_NTH_INTERVAL,
                             QKV_IDC_RCUR_MONTHLY_NTH_MONTHS};
const int YEARLY_ITEMS[] = {QKV_IDC_RCUR_YEARLY_EVERY, QKV_IDC_RCUR_YEARLY_THE, QKV_IDC_RCUR_YEARLY_DATE,
                            QKV_IDC_RCUR_YEARLY_MONTH, QKV_IDC_RCUR_YEARLY_WHICH, QKV_IDC_RCUR_YEARLY_WEEKDAY,
                            QKV_IDC_RCUR_YEARLY_NTH_MONTH, QKV_IDC_RCUR_YEARLY_OF};

// One page as a table of control IDs with its length. The first ID is the anchor: MoveControls
// lines up its top and shifts the rest by the same amount.
struct GROUP
{
    const int* pItems;
    int nCount;
};
// The order has to match the kind radio buttons, since OnPatternType uses the distance of the
// clicked ID from QKV_IDC_RCUR_DAILY as the index: daily 0, weekly 1, monthly 2, yearly 3.
const GROUP GROUPS[] = {{DAILY_ITEMS, _countof(DAILY_ITEMS)},
                        {WEEKLY_ITEMS, _countof(WEEKLY_ITEMS)},
                        {MONTHLY_ITEMS, _countof(MONTHLY_ITEMS)},
                        {YEARLY_ITEMS, _countof(YEARLY_ITEMS)}};

// The duration list: the ready texts with their minutes ("0.5 days" comes before "18 hours").
const struct
{
    // The minutes become the list item's data. A length that is not in the table is still
    // possible; InitDurationCombo then writes it out as text.
    UINT nID;
    int nMinutes;
} DURATIONS[] = {{QKV_IDS_CALENDAR_MINUTES_0, 0},    {QKV_IDS_CALENDAR_MINUTES_1, 1},
                 {QKV_IDS_CALENDAR_MINUTES_5, 5},    {QKV_IDS_CALENDAR_MINUTES_10, 10},
                 {QKV_IDS_CALENDAR_MINUTES_15, 15},  {QKV_IDS_CALENDAR_MINUTES_30, 30},
                 {QKV_IDS_CALENDAR_HOURS_1, 60},     {QKV_IDS_CALENDAR_HOURS_2, 120},
                 {QKV_IDS_CALENDAR_HOURS_3, 180},    {QKV_IDS_CALENDAR_HOURS_4, 240},
                 {QKV_IDS_CALENDAR_HOURS_5, 300},    {QKV_IDS_CALENDAR_HOURS_6, 360},
                 {QKV_IDS_CALENDAR_HOURS_7, 420},    {QKV_IDS_CALENDAR_HOURS_8, 480},
                 {QKV_IDS_CALENDAR_HOURS_9, 540},    {QKV_IDS_CALENDAR_HOURS_10, 600},
                 {QKV_IDS_CALENDAR_HOURS_11, 660},   {QKV_IDS_CALENDAR_DAYS_0_5, 720},
                 {QKV_IDS_CALENDAR_HOURS_18, 1080},  {QKV_IDS_CALENDAR_DAYS_1, 1440},
                 {QKV_IDS_CALENDAR_DAYS_2, 2880},    {QKV_IDS_CALENDAR_DAYS_3, 4320},
                 {QKV_IDS_CALENDAR_WEEKS_1, 10080},  {QKV_IDS_CALENDAR_WEEKS_2, 20160}};

// Weekday check boxes, Monday to Sunday, and their mask bits (Sunday 1).
const int WEEKDAY_MASKS[7] = {qkvCalendarDayMonday,   qkvCalendarDayTuesday, qkvCalendarDayWednesday,
                              qkvCalendarDayThursday, qkvCalendarDayFriday,  qkvCalendarDaySaturday,
                              qkvCalendarDaySunday};

// Upper limit, inclusive, for the day, week and month intervals and for the number of occurrences.
const int MAX_INTERVAL = 999;

// Only hour and minute go into the text, so a value that lies past midnight shows its time of day
// without any sign of the next day.
CString TimeText(const COleDateTime& dt)
{
    return CQKVCalendarUtils::FormatTimeOfDay(dt.GetHour(), dt.GetMinute(),
                                              CQKVCalendarUtils::GetLocaleShortTimeFormat());
}

// The picture with every field of one of the letters that stands alone doubled ("M/d/yyyy" to
// "MM/dd/yyyy"); quoted text is copied as it is.
CString TwoDigitFields(const CString& strPicture, LPCTSTR pszLetters)
{
    CString strResult;
    const int nLength = strPicture.GetLength();
    BOOL bQuoted = FALSE;
    for (int i = 0; i < nLength; i++)
    {
        // The neighbours are looked up in the source picture, not in the result, so a letter just
        // doubled does not influence the next test. With the letters "hH", "h:mm" becomes "hh:mm",
        // while in "hh:mm" each h has an equal neighbour and stays as it is.
        const TCHAR ch = strPicture[i];
        strResult += ch;
        if (ch == _T('\''))
            bQuoted = !bQuoted;
        else if (!bQuoted && _tcschr(pszLetters, ch) != NULL &&
                 (i + 1 >= nLength || strPicture[i + 1] != ch) && (i == 0 || strPicture[i - 1] != ch))
            strResult += ch;
    }
    return strResult;
}
} // namespace

CString CQKVCalendarEventRecurrenceDlg::GetTimePicture()
{
    // Only the hour letters are passed, so minutes and the day-half marker keep the form the
    // locale gives them.
    return TwoDigitFields(CQKVCalendarUtils::GetLocaleShortTimeFormat(), _T("hH"));
}

CString CQKVCalendarEventRecurrenceDlg::GetDatePicture()
{
    // Day and month are widened and the year is left alone. OnInitDialog gives this picture to
    // both date pickers.
    return TwoDigitFields(CQKVCalendarUtils::GetLocaleString(LOCALE_SSHORTDATE, 80), _T("dM"));
}

// Choosing from a list and leaving the field share one handler per combo box, while typing has its
// own, which first checks that the text can be read. The range entry for the kind buttons needs
// their four IDs to be consecutive.
BEGIN_MESSAGE_MAP(CQKVCalendarEventRecurrenceDlg, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, OnPatternType)
    ON_BN_CLICKED(QKV_IDC_RCUR_REMOVE, OnRemoveRecurrence)
    ON_WM_TIMER()
    ON_CBN_SELCHANGE(QKV_IDC_RCUR_START_TIME, OnStartComboChanged)
    ON_CBN_KILLFOCUS(QKV_IDC_RCUR_START_TIME, OnStartComboChanged)
    ON_CBN_EDITCHANGE(QKV_IDC_RCUR_START_TIME, OnStartComboEdited)
    ON_CBN_SELCHANGE(QKV_IDC_RCUR_END_TIME, OnEndComboChanged)
    ON_CBN_KILLFOCUS(QKV_IDC_RCUR_END_TIME, OnEndComboChanged)
    ON_CBN_EDITCHANGE(QKV_IDC_RCUR_END_TIME, OnEndComboEdited)
    ON_CBN_SELCHANGE(QKV_IDC_RCUR_DURATION, OnDurationComboChanged)
    ON_CBN_KILLFOCUS(QKV_IDC_RCUR_DURATION, OnDurationComboChanged)
    ON_CBN_EDITCHANGE(QKV_IDC_RCUR_DURATION, OnDurationComboEdited)
END_MESSAGE_MAP()

CQKVCalendarEventRecurrenceDlg::CQKVCalendarEventRecurrenceDlg(CQKVCalendarEvent* pMasterEvent, CWnd* pParent,
                                                               UINT nIDTemplate)
    : m_bDisableRemove(FALSE), m_ptrEvent(pMasterEvent, TRUE), m_nOccurNum(10), m_nDayInterval(1),
      m_nWeeklyInterval(1), m_bMonday(1), m_bTuesday(0), m_bWednesday(0), m_bThursday(0), m_bFriday(0),
      m_bSaturday(0), m_bSunday(0), m_nMonthDate(1), m_nMonthInterval(1), m_nMonthNthInterval(1), m_nYearDate(1)
{
    // The template comes from the resource manager, not by ID from the module, hence the indirect
    // form. It has to be done before DoModal.
    InitModalIndirect(QKVGetResourceManager()->LoadDialogTemplate(nIDTemplate), pParent);

    // Stands only when there is no event or no pattern; otherwise the series' own first day
    // replaces it below.
    m_dtPatternStartDate = CQKVCalendarUtils::ResetTime(CQKVCalendarUtils::GetCurrentDateTime());
    if (m_ptrEvent)
        m_ptrPattern = m_ptrEvent->RetrieveRecurrencePattern();
    if (m_ptrPattern)
    {
        // Hour and minute alone are taken over onto the fixed day of TimeOfDayValue.
        // OnStartChanged compares m_dtStart with such a value for equality, so a leftover date or
        // second would make an untouched field look changed.
        COleDateTime dtStartTime = m_ptrPattern->GetStartTime();
        m_dtStart = TimeOfDayValue(dtStartTime.GetHour() * 60 + dtStartTime.GetMinute());
        m_dtEnd = m_dtStart + CQKVCalendarUtils::MinutesToSpan(m_ptrPattern->GetDurationMinutes());
        m_dtPatternStartDate = m_ptrPattern->GetPatternStartDate();
    }

    // The pages the rule does not fill, and the range's end, propose the series' own first day: today's
    // would offer another weekday, day and month, and an end before the start.
    m_dtEndByDate = m_dtPatternStartDate;
    m_nMonthDate = m_nYearDate = m_dtPatternStartDate.GetDay();
    // Sunday comes first here because GetDayOfWeek counts from Sunday as 1. For a Wednesday it
    // returns 4, so i = 3 matches and m_bWednesday is the one flag set. The Monday-first arrays
    // further down follow WEEKDAY_MASKS instead; the two orders must not be mixed.
    int* arFlags[7] = {&m_bSunday, &m_bMonday, &m_bTuesday, &m_bWednesday, &m_bThursday, &m_bFriday, &m_bSaturday};
    for (int i = 0; i < 7; i++)
        *arFlags[i] = i + 1 == m_dtPatternStartDate.GetDayOfWeek();
}

CQKVCalendarEventRecurrenceDlg::~CQKVCalendarEventRecurrenceDlg()
{
}

// Puts minutes since midnight on the zero day of OLE dates, so that times compare and subtract
// without a calendar date in the way. The hour wraps at 24: 1500 minutes gives 25 % 24 = 1 and
// 1500 % 60 = 0, that is 1:00. The argument must not be negative.
COleDateTime CQKVCalendarEventRecurrenceDlg::TimeOfDayValue(int nMinutes)
{
    return COleDateTime(1899, 12, 30, (nMinutes / 60) % 24, nMinutes % 60, 0);
}

void CQKVCalendarEventRecurrenceDlg::DoDataExchange(CDataExchange* pDX)
{
    // Runs in both directions. The first pass, from CDialog::OnInitDialog, also attaches the combo
    // box members to their windows, so none of them may be filled before it.
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, QKV_IDC_RCUR_START_TIME, m_wndStartCombo);
    DDX_Control(pDX, QKV_IDC_RCUR_END_TIME, m_wndEndCombo);
    DDX_Control(pDX, QKV_IDC_RCUR_DURATION, m_wndDurationCombo);
    DDX_Control(pDX, QKV_IDC_RCUR_MONTHLY_WHICH, m_wndMonthNthWhich);
    DDX_Control(pDX, QKV_IDC_RCUR_MONTHLY_WEEKDAY, m_wndMonthNthWeekday);
    DDX_Control(pDX, QKV_IDC_RCUR_YEARLY_MONTH, m_wndYearMonth);
    DDX_Control(pDX, QKV_IDC_RCUR_YEARLY_NTH_MONTH, m_wndYearNthMonth);
    DDX_Control(pDX, QKV_IDC_RCUR_YEARLY_WHICH, m_wndYearNthWhich);
    DDX_Control(pDX, QKV_IDC_RCUR_YEARLY_WEEKDAY, m_wndYearNthWeekday);
    DDX_DateTimeCtrl(pDX, QKV_IDC_RCUR_START_DATE, m_dtPatternStartDate);
    DDX_DateTimeCtrl(pDX, QKV_IDC_RCUR_ENDBY_DATE, m_dtEndByDate);
    // The numbers are exchanged without a range check. ReadOptions and OnOK check the ones the
    // chosen kind and range end use, so a number out of range on a page that is not shown does not
    // hold up OK.
    DDX_Text(pDX, QKV_IDC_RCUR_OCCURRENCES, m_nOccurNum);
    DDX_Text(pDX, QKV_IDC_RCUR_DAILY_INTERVAL, m_nDayInterval);
    DDX_Text(pDX, QKV_IDC_RCUR_WEEKLY_INTERVAL, m_nWeeklyInterval);
    DDX_Text(pDX, QKV_IDC_RCUR_MONTHLY_DATE, m_nMonthDate);
    DDX_Text(pDX, QKV_IDC_RCUR_MONTHLY_INTERVAL, m_nMonthInterval);
    DDX_Text(pDX, QKV_IDC_RCUR_MONTHLY_NTH_INTERVAL, m_nMonthNthInterval);
    DDX_Text(pDX, QKV_IDC_RCUR_YEARLY_DATE, m_nYearDate);
    DDX_Check(pDX, QKV_IDC_RCUR_MONDAY, m_bMonday);
    DDX_Check(pDX, QKV_IDC_RCUR_TUESDAY, m_bTuesday);
    DDX_Check(pDX, QKV_IDC_RCUR_WEDNESDAY, m_bWednesday);
    DDX_Check(pDX, QKV_IDC_RCUR_THURSDAY, m_bThursday);
    DDX_Check(pDX, QKV_IDC_RCUR_FRIDAY, m_bFriday);
    DDX_Check(pDX, QKV_IDC_RCUR_SATURDAY, m_bSaturday);
    DDX_Check(pDX, QKV_IDC_RCUR_SUNDAY, m_bSunday);
}

// ------------------------------------------------------------------------------------------------
// Lists

void CQKVCalendarEventRecurrenceDlg::AddStringResourceItem(CComboBox* pCombo, UINT nStringID, DWORD_PTR dwData)
{
    CString str;
    QKVGetResourceManager()->LoadStringInto(&str, nStringID);
    // The data is set at the index AddString returns, so it stays with its text even if the list
    // sorts its items.
    pCombo->SetItemData(pCombo->AddString(str), dwData);
}

void CQKVCalendarEventRecurrenceDlg::AddLocaleItem(CComboBox* pCombo, LCTYPE lcItem, DWORD_PTR dwData)
{
    pCombo->SetItemData(pCombo->AddString(CQKVCalendarUtils::GetLocaleString(lcItem, 255)), dwData);
}

// Fills both lists with the 48 half hours of a day and selects the row of the current time. Row
// 19, for example, is hour 19 / 2 = 9 and minute (19 % 2) * 30 = 30.
void CQKVCalendarEventRecurrenceDlg::InitStartEndTimeCombos()
{
    CString strFormat = CQKVCalendarUtils::GetLocaleShortTimeFormat();
    CComboBox* arCombos[] = {&m_wndStartCombo, &m_wndEndCombo};
    const COleDateTime* arTimes[] = {&m_dtStart, &m_dtEnd};
    for (int c = 0; c < 2; c++)
    {
        CComboBox* pCombo = arCombos[c];
        pCombo->ResetContent();
        int nSelect = -1;
        for (int i = 0; i < 48; i++)
        {
            int nHour = i / 2, nMinute = (i % 2) * 30;
            pCombo->AddString(CQKVCalendarUtils::FormatTimeOfDay(nHour, nMinute, strFormat));
            if (arTimes[c]->GetHour() == nHour && arTimes[c]->GetMinute() == nMinute)
                nSelect = i;
        }
        // A time off the half hours, such as 9:10, has no row. It is written into the edit part
        // instead, where GetTimeFromCombo reads it like a chosen one.
        if (nSelect >= 0)
            pCombo->SetCurSel(nSelect);
        else
            pCombo->SetWindowText(TimeText(*arTimes[c]));
    }
}

// Shows the pattern's length as a ready text when DURATIONS has it, else as formatted text.
// GetDurationFromCombo parses the text in either case, so the item data is not what later code
// relies on.
void CQKVCalendarEventRecurrenceDlg::InitDurationCombo()
{
    m_wndDurationCombo.ResetContent();
    int nMinutes = m_ptrPattern ? m_ptrPattern->GetDurationMinutes() : 0;
    int nSelect = -1;
    for (const auto& d : DURATIONS)
    {
        AddStringResourceItem(&m_wndDurationCombo, d.nID, d.nMinutes);
        if (d.nMinutes == nMinutes)
            nSelect = m_wndDurationCombo.GetCount() - 1;
    }
    if (nSelect >= 0)
        m_wndDurationCombo.SetCurSel(nSelect);
    else
        m_wndDurationCombo.SetWindowText(CQKVCalendarUtils::FormatDuration(nMinutes, FALSE));
}

void CQKVCalendarEventRecurrenceDlg::InitDayOfWeekCombo(CComboBox* pCombo)
{
    pCombo->ResetContent();
    // The locale's day names start with Monday, as WEEKDAY_MASKS does, so the same index serves
    // both. The mask becomes the item data that SelectItemByData searches and ReadOptions stores.
    for (int i = 0; i < 7; i++)
        AddLocaleItem(pCombo, LOCALE_SDAYNAME1 + i, WEEKDAY_MASKS[i]);
    pCombo->SetCurSel(0);
}

// The data is the month's number from 1. Selecting the first day's month by position relies on the
// list keeping the order in which it was filled.
void CQKVCalendarEventRecurrenceDlg::InitMonthCombo(CComboBox* pCombo)
{
    pCombo->ResetContent();
    for (int i = 0; i < 12; i++)
        AddLocaleItem(pCombo, LOCALE_SMONTHNAME1 + i, i + 1);
    pCombo->SetCurSel(m_dtPatternStartDate.GetMonth() - 1);
}

void CQKVCalendarEventRecurrenceDlg::InitWhichDayCombo(CComboBox* pCombo)
{
    pCombo->ResetContent();
    // Walks the string IDs from FIRST to LAST, which must therefore be consecutive and in order.
    // The data counts from 1, as the place computed in OnInitDialog does.
    for (UINT nID = QKV_IDS_CALENDAR_FIRST; nID <= QKV_IDS_CALENDAR_LAST; nID++)
        AddStringResourceItem(pCombo, nID, nID - QKV_IDS_CALENDAR_FIRST + 1);
    pCombo->SetCurSel(0);
}

// Selects the first item whose data equals nData or, with bAnyBit, shares a bit with it. For a
// mask holding Monday and Tuesday that is Monday, the earlier row. Without a match the selection
// stays as it was, so a default chosen before survives.
void CQKVCalendarEventRecurrenceDlg::SelectItemByData(CComboBox& combo, DWORD_PTR nData, BOOL bAnyBit)
{
    for (int i = 0; i < combo.GetCount(); i++)
    {
        DWORD_PTR nItem = combo.GetItemData(i);
        if (bAnyBit ? (nItem & nData) != 0 : nItem == nData)
        {
            combo.SetCurSel(i);
            return;
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Opening

// Fills the dialog from the series' rule: times and duration, how the range ends, and the page of the
// rule's kind with its values; the other pages keep sensible defaults, so switching kind shows a ready
// rule. The pages share the dialog's area, so only the chosen kind's controls are shown. A dialog
// opened without a rule closes at once.
BOOL CQKVCalendarEventRecurrenceDlg::OnInitDialog()
{
    // Attaches the controls and shows the constructor's values. It has to come first, as the lists
    // below are filled through the attached members.
    CDialog::OnInitDialog();
    if (!m_ptrPattern)
    {
        // Only a recurring master has a rule to edit.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The picture is a temporary string, which lives until the send has returned.
    for (int nID : {QKV_IDC_RCUR_START_DATE, QKV_IDC_RCUR_ENDBY_DATE})
        SendDlgItemMessage(nID, DTM_SETFORMAT, 0, (LPARAM)(LPCTSTR)GetDatePicture());
    InitStartEndTimeCombos();
    InitDurationCombo();

    // Only the value of the end method in use is read from the pattern. The other one keeps its
    // proposal: 10 occurrences, or the series' first day.
    switch (m_ptrPattern->GetUseEndMethod())
    {
    case qkvCalendarPatternEndDate:
        CheckRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY, QKV_IDC_RCUR_ENDBY);
        m_dtEndByDate = m_ptrPattern->GetPatternEndDate();
        break;
    case qkvCalendarPatternEndAfterOccurrences:
        CheckRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY, QKV_IDC_RCUR_ENDAFTER);
        m_nOccurNum = m_ptrPattern->GetEndAfterOccurrences();
        break;
    default:
        CheckRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY, QKV_IDC_RCUR_NOEND);
        break;
    }

    // Read here once, so m_bDisableRemove has to be set before the dialog is shown.
    if (CWnd* pRemove = GetDlgItem(QKV_IDC_RCUR_REMOVE))
        pRemove->EnableWindow(!m_bDisableRemove);

    // Starting choice for the three pages that have two variants. The switch below changes it only
    // on the page of the rule's kind.
    CheckDlgButton(QKV_IDC_RCUR_DAILY_EVERY, BST_CHECKED);
    CheckDlgButton(QKV_IDC_RCUR_MONTHLY_DAY, BST_CHECKED);
    CheckDlgButton(QKV_IDC_RCUR_YEARLY_EVERY, BST_CHECKED);
    InitDayOfWeekCombo(&m_wndMonthNthWeekday);
    InitDayOfWeekCombo(&m_wndYearNthWeekday);
    InitWhichDayCombo(&m_wndMonthNthWhich);
    InitWhichDayCombo(&m_wndYearNthWhich);
    InitMonthCombo(&m_wndYearMonth);
    InitMonthCombo(&m_wndYearNthMonth);
    // The nth-weekday choices: the first day's weekday and its place in its month (the fifth is the last).
    const int nWeekdayMask = 1 << (m_dtPatternStartDate.GetDayOfWeek() - 1);
    // Days 1 to 7 give place 1, days 8 to 14 place 2, and so on: day 17 gives 16 / 7 + 1 = 3, day
    // 31 gives 30 / 7 + 1 = 5. The mask above works the same way from the weekday: Wednesday is 4,
    // so the bit is 1 << 3 = 8.
    const int nWhich = (m_dtPatternStartDate.GetDay() - 1) / 7 + 1;
    for (CComboBox* pCombo : {&m_wndMonthNthWeekday, &m_wndYearNthWeekday})
        SelectItemByData(*pCombo, nWeekdayMask, FALSE);
    for (CComboBox* pCombo : {&m_wndMonthNthWhich, &m_wndYearNthWhich})
        SelectItemByData(*pCombo, nWhich, FALSE);

    const QKV_CALENDAR_PATTERN_OPTIONS& options = m_ptrPattern->GetRecurrenceOptions();
    // A type that none of the cases handles opens on the weekly page, the same kind ReadOptions
    // falls back to.
    int nKindRadio = QKV_IDC_RCUR_WEEKLY;
    // The meaning of m_nData1 to m_nData3 changes with the type. Daily: workdays flag, interval.
    // Weekly: interval, weekday mask. Monthly: interval, day. Nth of month: interval, place,
    // weekday. Yearly: month, day. Nth of year: place, weekday, month. ReadOptions writes the same
    // layout, so a change here needs its counterpart there.
    switch (options.m_nRecurrenceType)
    {
    case qkvCalendarRecurrenceDaily:
        nKindRadio = QKV_IDC_RCUR_DAILY;
        CheckRadioButton(QKV_IDC_RCUR_DAILY_EVERY, QKV_IDC_RCUR_DAILY_WORKDAYS,
                         options.m_nData1 ? QKV_IDC_RCUR_DAILY_WORKDAYS : QKV_IDC_RCUR_DAILY_EVERY);
        m_nDayInterval = options.m_nData1 ? 1 : options.m_nData2;
        break;
    case qkvCalendarRecurrenceWeekly:
    {
        nKindRadio = QKV_IDC_RCUR_WEEKLY;
        m_nWeeklyInterval = options.m_nData1;
        int* arFlags[7] = {&m_bMonday, &m_bTuesday, &m_bWednesday, &m_bThursday, &m_bFriday, &m_bSaturday, &m_bSunday};
        for (int i = 0; i < 7; i++)
            *arFlags[i] = (options.m_nData2 & WEEKDAY_MASKS[i]) != 0;
        break;
    }
    case qkvCalendarRecurrenceMonthly:
        nKindRadio = QKV_IDC_RCUR_MONTHLY;
        m_nMonthInterval = options.m_nData1;
        m_nMonthDate = options.m_nData2;
        break;
    case qkvCalendarRecurrenceMonthNth:
        nKindRadio = QKV_IDC_RCUR_MONTHLY;
        CheckRadioButton(QKV_IDC_RCUR_MONTHLY_DAY, QKV_IDC_RCUR_MONTHLY_THE, QKV_IDC_RCUR_MONTHLY_THE);
        // The weekday is matched by any shared bit, because the rule holds a mask, while the place
        // must match exactly.
        SelectItemByData(m_wndMonthNthWeekday, options.m_nData3, TRUE);
        SelectItemByData(m_wndMonthNthWhich, options.m_nData2, FALSE);
        m_nMonthNthInterval = options.m_nData1;
        break;
    case qkvCalendarRecurrenceYearly:
        nKindRadio = QKV_IDC_RCUR_YEARLY;
        m_nYearDate = options.m_nData2;
        SelectItemByData(m_wndYearMonth, options.m_nData1, FALSE);
        break;
    case qkvCalendarRecurrenceYearNth:
        nKindRadio = QKV_IDC_RCUR_YEARLY;
        CheckRadioButton(QKV_IDC_RCUR_YEARLY_EVERY, QKV_IDC_RCUR_YEARLY_THE, QKV_IDC_RCUR_YEARLY_THE);
        SelectItemByData(m_wndYearNthMonth, options.m_nData3, FALSE);
        SelectItemByData(m_wndYearNthWhich, options.m_nData1, FALSE);
        SelectItemByData(m_wndYearNthWeekday, options.m_nData2, TRUE);
        break;
    }

    CheckRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY, nKindRadio);
    // Checking a radio button from code sends no click message, so the page is switched by hand.
    OnPatternType(nKindRadio);
    // The switch above changed members after the base class had filled the controls; this second
    // pass brings the new values to the screen.
    UpdateData(FALSE);
    MoveControls();
    return TRUE;
}

// Hides the pages, then shows the controls of the chosen one. Hiding goes by ranges of IDs and
// showing by the GROUPS tables, so a control added to a table also needs an ID inside a hidden
// range, or it would stay visible on the other pages.
void CQKVCalendarEventRecurrenceDlg::OnPatternType(UINT nID)
{
    ShowItem(QKV_IDC_RCUR_DAILY_DAYS_LABEL, FALSE);
    for (int nItem = QKV_IDC_RCUR_WEEKLY_INTERVAL; nItem <= QKV_IDC_RCUR_YEARLY_NTH_MONTH; nItem++)
        ShowItem(nItem, FALSE);
    for (int nItem = QKV_IDC_RCUR_YEARLY_OF; nItem <= QKV_IDC_RCUR_YEARLY_WEEKDAY; nItem++)
        ShowItem(nItem, FALSE);
    if (nID < QKV_IDC_RCUR_DAILY || nID > QKV_IDC_RCUR_YEARLY)
        return;
    const GROUP& group = GROUPS[nID - QKV_IDC_RCUR_DAILY];
    for (int i = 0; i < group.nCount; i++)
        ShowItem(group.pItems[i], TRUE);
}

void CQKVCalendarEventRecurrenceDlg::ShowItem(int nID, BOOL bShow)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// The rectangle is in screen coordinates, and all zero when the dialog has no such control.
CRect CQKVCalendarEventRecurrenceDlg::GetItemRect(int nID)
{
    CRect rc(0, 0, 0, 0);
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->GetWindowRect(&rc);
    return rc;
}

void CQKVCalendarEventRecurrenceDlg::MoveItem(int nID, int nOffset)
{
    CWnd* pItem = GetDlgItem(nID);
    if (!pItem)
        return;
    // SetWindowPos expects a child's position in its parent's client coordinates, so the screen
    // rectangle is converted before the offset is added.
    CRect rc = GetItemRect(nID);
    ScreenToClient(&rc);
    // Moved, not sized: a combo box's window rectangle is only its closed part, and sizing it to that
    // would leave its list no room to drop.
    pItem->SetWindowPos(NULL, rc.left, rc.top + nOffset, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pItem->Invalidate();
}

// Brings the pages, which the template may lay out apart, onto one place. Each group moves as a
// block until its first control sits 10 pixels below the top of the Daily button. With that top at
// 200 and a first control at 340, the offset is 210 - 340 = -130. A second run would find an
// offset of 0.
void CQKVCalendarEventRecurrenceDlg::MoveControls()
{
    int nTop = GetItemRect(QKV_IDC_RCUR_DAILY).top + 10;
    for (const GROUP& group : GROUPS)
    {
        int nOffset = nTop - GetItemRect(group.pItems[0]).top;
        for (int i = 0; i < group.nCount; i++)
            MoveItem(group.pItems[i], nOffset);
    }
    // Cuts the dialog off 10 pixels below the OK button: with the dialog's top at 100 and the
    // button's bottom at 460, the height becomes 370. Width and position stay.
    CRect rcDialog, rcOK = GetItemRect(IDOK);
    GetWindowRect(&rcDialog);
    SetWindowPos(NULL, 0, 0, rcDialog.Width(), rcOK.bottom + 10 - rcDialog.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ------------------------------------------------------------------------------------------------
// Start, end and duration

int CQKVCalendarEventRecurrenceDlg::GetTimeFromCombo(CComboBox* pCombo)
{
    CString strText;
    pCombo->GetWindowText(strText);
    return CQKVCalendarUtils::ParseTimeOfDay(strText);
}

// Answers QKV_CALENDAR_NO_DURATION for text that is no duration. A negative number is a separate
// case, which OnDurationChanged and OnOK turn away themselves.
int CQKVCalendarEventRecurrenceDlg::GetDurationFromCombo()
{
    CString strText;
    m_wndDurationCombo.GetWindowText(strText);
    return CQKVCalendarUtils::ParseDuration(strText);
}

void CQKVCalendarEventRecurrenceDlg::ShowEndTime()
{
    m_wndEndCombo.SetWindowText(TimeText(m_dtEnd));
}

// Setting a timer that is already running starts its wait again, so a burst of keystrokes leads to
// one recalculation after the last of them. The timers for end and duration work alike.
void CQKVCalendarEventRecurrenceDlg::SetStartChangedTimer()
{
    SetTimer(TIMERID_START_CHANGED, CHANGE_TIMEOUT, NULL);
}

void CQKVCalendarEventRecurrenceDlg::SetEndChangedTimer()
{
    SetTimer(TIMERID_END_CHANGED, CHANGE_TIMEOUT, NULL);
}

void CQKVCalendarEventRecurrenceDlg::SetDurationChangedTimer()
{
    SetTimer(TIMERID_DURATION_CHANGED, CHANGE_TIMEOUT, NULL);
}

// Does not read the field yet: when a list choice is announced, the edit part may still hold the
// old text. By the time the timer fires it holds the new one.
void CQKVCalendarEventRecurrenceDlg::OnStartComboChanged()
{
    SetStartChangedTimer();
}

void CQKVCalendarEventRecurrenceDlg::OnStartComboEdited()
{
    // Half-typed text that is no time starts no timer, so the end does not jump while the user is
    // still typing.
    if (GetTimeFromCombo(&m_wndStartCombo) >= 0)
        SetStartChangedTimer();
}

void CQKVCalendarEventRecurrenceDlg::OnEndComboChanged()
{
    SetEndChangedTimer();
}

void CQKVCalendarEventRecurrenceDlg::OnEndComboEdited()
{
    if (GetTimeFromCombo(&m_wndEndCombo) >= 0)
        SetEndChangedTimer();
}

void CQKVCalendarEventRecurrenceDlg::OnDurationComboChanged()
{
    SetDurationChangedTimer();
}

void CQKVCalendarEventRecurrenceDlg::OnDurationComboEdited()
{
    if (GetDurationFromCombo() != QKV_CALENDAR_NO_DURATION)
        SetDurationChangedTimer();
}

void CQKVCalendarEventRecurrenceDlg::OnTimer(UINT_PTR nIDEvent)
{
    // The timer IDs are tested as bits, so they must not overlap, and another timer in this dialog
    // needs an ID that shares no bit with them.
    const UINT_PTR nOurs = TIMERID_START_CHANGED | TIMERID_END_CHANGED | TIMERID_DURATION_CHANGED;
    if (!(nIDEvent & nOurs))
    {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // A window timer repeats until it is stopped. Killing it first makes it fire once, and also
    // tells OnOK that this change has been dealt with.
    KillTimer(nIDEvent);
    if (nIDEvent & TIMERID_START_CHANGED)
        OnStartChanged();
    if (nIDEvent & TIMERID_END_CHANGED)
        OnEndChanged();
    if (nIDEvent & TIMERID_DURATION_CHANGED)
        OnDurationChanged();
}

// Keeps the duration and moves the end along with the start. Text that is no time changes nothing.
void CQKVCalendarEventRecurrenceDlg::OnStartChanged()
{
    int nStart = GetTimeFromCombo(&m_wndStartCombo);
    if (nStart < 0)
        return;
    // The field was only left, not changed: the end stays as it is, so that an end typed since is kept.
    if (TimeOfDayValue(nStart) == m_dtStart)
        return;
    m_dtStart = TimeOfDayValue(nStart);
    int nDuration = GetDurationFromCombo();
    if (nDuration == QKV_CALENDAR_NO_DURATION)
        nDuration = 0;
    // The end is brought back to the fixed day after the addition: 23:00 plus 90 minutes falls on
    // the next day and is stored as 0:30. An unreadable duration counts as 0, which puts the end
    // on the start.
    COleDateTime dtEnd = m_dtStart + CQKVCalendarUtils::MinutesToSpan(nDuration);
    m_dtEnd = TimeOfDayValue(dtEnd.GetHour() * 60 + dtEnd.GetMinute());
    ShowEndTime();
}

// Keeps the start and changes the duration by as much as the end moved. With 9:00 to 10:00 and 60
// minutes, a new end of 10:30 gives 60 + 30 = 90.
void CQKVCalendarEventRecurrenceDlg::OnEndChanged()
{
    int nEnd = GetTimeFromCombo(&m_wndEndCombo);
    if (nEnd < 0)
        return;
    COleDateTime dtNewEnd = TimeOfDayValue(nEnd);
    int nDuration = GetDurationFromCombo();
    if (nDuration == QKV_CALENDAR_NO_DURATION)
        nDuration = 0;
    nDuration += CQKVCalendarUtils::GetSpanTotalMinutes(dtNewEnd - m_dtEnd);
    // An end before the start is taken on the next day.
    if (dtNewEnd < m_dtStart && nDuration < 0)
        nDuration = 1440 - CQKVCalendarUtils::GetSpanTotalMinutes(m_dtStart - dtNewEnd);
    // Stored only after the difference has been taken, since the calculation above needs the
    // previous end.
    m_dtEnd = dtNewEnd;
    m_wndDurationCombo.SetWindowText(CQKVCalendarUtils::FormatDuration(nDuration, FALSE));
}

// Keeps the start and moves the end. Text that is no duration, or a negative one, leaves the end
// alone.
void CQKVCalendarEventRecurrenceDlg::OnDurationChanged()
{
    int nDuration = GetDurationFromCombo();
    if (nDuration == QKV_CALENDAR_NO_DURATION || nDuration < 0)
        return;
    m_dtEnd = m_dtStart + CQKVCalendarUtils::MinutesToSpan(nDuration);
    ShowEndTime();
}

// ------------------------------------------------------------------------------------------------
// Closing

void CQKVCalendarEventRecurrenceDlg::ShowWrongValue(CWnd* pWnd)
{
    // The focus is set before the message appears, so the user is back in the wrong field once it
    // is closed. A null window only skips this step.
    if (pWnd)
        pWnd->SetFocus();
    QKVGetResourceManager()->ShowMessageBoxById(QKV_IDS_CALENDAR_WRONG_VALUE, MB_OK);
}

void CQKVCalendarEventRecurrenceDlg::ShowRangeError(int nID, int nMin, int nMax)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->SetFocus();
    CString strFormat, strMin, strMax, strMessage;
    QKVGetResourceManager()->LoadStringInto(&strFormat, QKV_IDS_CALENDAR_WRONG_VALUE_RANGE);
    // The limits are turned into text first, because the message's format is given them as
    // strings.
    strMin.Format(_T("%d"), nMin);
    strMax.Format(_T("%d"), nMax);
    strMessage.Format(strFormat, (LPCTSTR)strMin, (LPCTSTR)strMax);
    QKVGetResourceManager()->ShowMessageBox(strMessage, MB_OK);
}

// Reads the rule from the page of the chosen kind into options. A number out of its range is shown to
// the user with the range, on its own field, and answers FALSE so the dialog stays open.
BOOL CQKVCalendarEventRecurrenceDlg::ReadOptions(QKV_CALENDAR_PATTERN_OPTIONS& options)
{
    // The numbers come from the members, so UpdateData(TRUE) must have run before; radio buttons
    // and lists are read from the controls directly.
    struct RANGE
    {
        int nValue, nID, nMin, nMax;
    };
    // Stops at the first number out of range, so the user gets one message at a time. Both limits
    // are allowed values.
    auto InRange = [this](std::initializer_list<RANGE> ranges) {
        for (const RANGE& r : ranges)
        {
            if (r.nValue < r.nMin || r.nValue > r.nMax)
            {
                ShowRangeError(r.nID, r.nMin, r.nMax);
                return FALSE;
            }
        }
        return TRUE;
    };
    // A list without a selection gives 0 rather than the error value GetItemData would return.
    auto SelectedData = [](CComboBox& combo) {
        int nSel = combo.GetCurSel();
        return nSel == CB_ERR ? 0 : (int)combo.GetItemData(nSel);
    };

    // Starts from a fresh value, so nothing from an earlier attempt remains; the weekly case adds
    // its weekday bits to m_nData2 one at a time.
    options = QKV_CALENDAR_PATTERN_OPTIONS();
    switch (GetCheckedRadioButton(QKV_IDC_RCUR_DAILY, QKV_IDC_RCUR_YEARLY))
    {
    case QKV_IDC_RCUR_DAILY:
        options.m_nRecurrenceType = qkvCalendarRecurrenceDaily;
        if (IsDlgButtonChecked(QKV_IDC_RCUR_DAILY_WORKDAYS))
        {
            // The flag marks workdays and the interval is fixed at 1. The interval field is not
            // checked, as it plays no part in this variant.
            options.m_nData1 = 1;
            options.m_nData2 = 1;
            return TRUE;
        }
        options.m_nData2 = m_nDayInterval;
        return InRange({{m_nDayInterval, QKV_IDC_RCUR_DAILY_INTERVAL, 1, MAX_INTERVAL}});
    case QKV_IDC_RCUR_MONTHLY:
        if (IsDlgButtonChecked(QKV_IDC_RCUR_MONTHLY_THE))
        {
            options.m_nRecurrenceType = qkvCalendarRecurrenceMonthNth;
            options.m_nData1 = m_nMonthNthInterval;
            options.m_nData2 = SelectedData(m_wndMonthNthWhich);
            options.m_nData3 = SelectedData(m_wndMonthNthWeekday);
            return InRange({{m_nMonthNthInterval, QKV_IDC_RCUR_MONTHLY_NTH_INTERVAL, 1, MAX_INTERVAL}});
        }
        options.m_nRecurrenceType = qkvCalendarRecurrenceMonthly;
        options.m_nData1 = m_nMonthInterval;
        options.m_nData2 = m_nMonthDate;
        return InRange({{m_nMonthInterval, QKV_IDC_RCUR_MONTHLY_INTERVAL, 1, MAX_INTERVAL},
                        {m_nMonthDate, QKV_IDC_RCUR_MONTHLY_DATE, 1, 31}});
    case QKV_IDC_RCUR_YEARLY:
        if (IsDlgButtonChecked(QKV_IDC_RCUR_YEARLY_THE))
        {
            options.m_nRecurrenceType = qkvCalendarRecurrenceYearNth;
            options.m_nData1 = SelectedData(m_wndYearNthWhich);
            options.m_nData2 = SelectedData(m_wndYearNthWeekday);
            options.m_nData3 = SelectedData(m_wndYearNthMonth);
            return TRUE;
        }
        options.m_nRecurrenceType = qkvCalendarRecurrenceYearly;
        options.m_nData1 = SelectedData(m_wndYearMonth);
        options.m_nData2 = m_nYearDate;
        return InRange({{m_nYearDate, QKV_IDC_RCUR_YEARLY_DATE, 1, 31}});
    // Covers the weekly button and also the case that no kind is checked.
    default:
    {
        options.m_nRecurrenceType = qkvCalendarRecurrenceWeekly;
        options.m_nData1 = m_nWeeklyInterval;
        const int arFlags[7] = {m_bMonday, m_bTuesday, m_bWednesday, m_bThursday, m_bFriday, m_bSaturday, m_bSunday};
        for (int i = 0; i < 7; i++)
            if (arFlags[i])
                options.m_nData2 |= WEEKDAY_MASKS[i];
        return InRange({{m_nWeeklyInterval, QKV_IDC_RCUR_WEEKLY_INTERVAL, 1, MAX_INTERVAL}});
    }
    }
}

// Checks the times, duration, rule and range, and applies them to the series. Edits still waiting on
// their field timers are carried out first, so OK never takes a stale duration. Changed occurrences
// do not fit a new rule: the user is asked before they are dropped. Any bad value keeps the dialog open
// with its field focused.
void CQKVCalendarEventRecurrenceDlg::OnOK()
{
    if (!m_ptrPattern || !m_ptrEvent)
        return;
    // Both times are checked before the waiting changes are carried out, because OnStartChanged
    // and OnEndChanged return silently on unreadable text and OK would go on with the old value.
    if (GetTimeFromCombo(&m_wndStartCombo) < 0)
    {
        ShowWrongValue(&m_wndStartCombo);
        return;
    }
    if (GetTimeFromCombo(&m_wndEndCombo) < 0)
    {
        ShowWrongValue(&m_wndEndCombo);
        return;
    }
    // A change typed just before OK has not reached the other fields yet: what its timer would do is
    // done now, in the order OnTimer does it (a timer still set is one that has not run).
    if (KillTimer(TIMERID_START_CHANGED))
        OnStartChanged();
    if (KillTimer(TIMERID_END_CHANGED))
        OnEndChanged();
    if (KillTimer(TIMERID_DURATION_CHANGED))
        OnDurationChanged();
    // Read only now, since OnEndChanged may just have rewritten the duration field.
    int nDuration = GetDurationFromCombo();
    if (nDuration == QKV_CALENDAR_NO_DURATION || nDuration < 0)
    {
        ShowWrongValue(&m_wndDurationCombo);
        return;
    }

    // Fails when a number field holds text that is no number; the data exchange has then already
    // told the user.
    if (!UpdateData(TRUE))
        return;

    CQKVSmartPtrInternalT<CQKVCalendarEvents> ptrExceptions = m_ptrPattern->GetExceptions();
    if (ptrExceptions && ptrExceptions->GetCount() > 0)
    {
        // Cancel returns before anything in the pattern has been changed.
        if (QKVGetResourceManager()->ShowMessageBoxById(QKV_IDS_CALENDAR_REMOVE_EXCEPTIONS, MB_OKCANCEL) != IDOK)
            return;
        m_ptrPattern->RemoveAllExceptions();
    }

    m_ptrPattern->SetStartTime(m_dtStart);
    m_ptrPattern->SetDurationMinutes(nDuration);

    QKV_CALENDAR_PATTERN_OPTIONS options;
    if (!ReadOptions(options))
        return;

    int nEnd = GetCheckedRadioButton(QKV_IDC_RCUR_NOEND, QKV_IDC_RCUR_ENDBY);
    // The count matters only when the range ends after a number of occurrences; with another
    // choice its value is ignored.
    if (nEnd == QKV_IDC_RCUR_ENDAFTER && (m_nOccurNum < 1 || m_nOccurNum > MAX_INTERVAL))
    {
        ShowRangeError(QKV_IDC_RCUR_OCCURRENCES, 1, MAX_INTERVAL);
        return;
    }
    // Compared as plain dates, without times. An end on the first day itself is accepted.
    if (nEnd == QKV_IDC_RCUR_ENDBY &&
        CQKVCalendarUtils::ResetTime(m_dtEndByDate) < CQKVCalendarUtils::ResetTime(m_dtPatternStartDate))
    {
        ShowWrongValue(GetDlgItem(QKV_IDC_RCUR_ENDBY_DATE));
        return;
    }

    m_ptrPattern->SetRecurrenceOptions(options);
    m_ptrPattern->SetPatternStartDate(CQKVCalendarUtils::ResetTime(m_dtPatternStartDate));
    // One of the three setters runs, matching the chosen button; with no button checked the series
    // has no end.
    if (nEnd == QKV_IDC_RCUR_ENDAFTER)
        m_ptrPattern->SetEndAfterOccurrences(m_nOccurNum);
    else if (nEnd == QKV_IDC_RCUR_ENDBY)
        m_ptrPattern->SetPatternEndDate(CQKVCalendarUtils::ResetTime(m_dtEndByDate));
    else
        m_ptrPattern->SetNoEndDate();

    // Comes last, when the pattern holds the times, the rule and the range together.
    m_ptrEvent->UpdateRecurrence(m_ptrPattern);
    // Closes directly, as CDialog::OnOK would only repeat the data exchange done above.
    EndDialog(IDOK);
}

// Takes the rule off the event at once, without checking the fields. The separate result lets
// whoever opened the dialog tell removal from OK and Cancel.
void CQKVCalendarEventRecurrenceDlg::OnRemoveRecurrence()
{
    if (m_ptrEvent)
        m_ptrEvent->RemoveRecurrence();
    EndDialog(QKV_CALENDAR_RECURRENCE_REMOVED);
}
