/*
 * Shows a grid of months with a row of buttons under it, and tells which dates are on view, what
 * lies under a point and how much room is needed. Option setters store a value and then go through
 * Populate or AdjustLayout, which make and place the month items, or InvalidateControl, which
 * marks the cached bitmap stale so that OnPaint draws it again. The first month and the row and
 * column counts decide which months exist, and in auto-size mode the layout itself rewrites them.
 * Measuring and drawing go through the paint manager, so one must be set before the first layout.
 */
#include "datepicker/QKVDatePickerControl.h"

#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVOsVersionInfo.h"
#include "common/QKVTopLevelWndMsgNotifier.h"
#include "datepicker/QKVCalendarTimeLineDatePicker.h"
#include "datepicker/QKVDatePickerDaysCollection.h"
#include "datepicker/QKVDatePickerItems.h"
#include "datepicker/QKVDatePickerList.h"
#include "datepicker/QKVDatePickerPaintManager.h"
#include "datepicker/QKVDatePickerTheme.h"

#include <framework/Exceptions.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CQKVDatePickerControl, CWnd)

namespace
{
// A program that has the date picker gives the calendar's timeline its date-picker popup from the
// start, whether or not it ever makes a controller.
const struct CTimeLinePopupRegistration
{
    CTimeLinePopupRegistration() { QKVEnableTimeLineDatePicker(); }
} s_timeLinePopupRegistration;
} // namespace

BEGIN_MESSAGE_MAP(CQKVDatePickerControl, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_ERASEBKGND()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_TIMECHANGE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ENABLE()
    ON_WM_SETCURSOR()
    ON_WM_GETDLGCODE()
    ON_WM_CANCELMODE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_CAPTURECHANGED()
    ON_WM_TIMER()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CQKVDatePickerControl::CQKVDatePickerControl()
    : m_nMouseMode(mouseNothing), m_nLockUpdateCount(0),
      m_nTimerID(0), m_rcControl(0, 0, 0, 0), m_pPaintManager(NULL), m_bAutoSize(TRUE), m_bModal(FALSE),
      m_bChanged(TRUE), m_nRows(1), m_nColumns(1), m_nRequestedRows(1), m_nRequestedColumns(1),
      m_pConnection(NULL), m_dtMinRange(0.0), m_dtMaxRange(0.0), m_dtToday(0.0), m_dtFirstMonth(0.0),
      m_nFirstDayOfWeek(2), m_nFirstWeekOfYearDays(1), m_pfnCallback(NULL), m_dwCallbackParam(0),
      m_pSelectedDays(NULL), m_bHighlightToday(TRUE), m_bShowWeekNumbers(FALSE), m_bShowNonMonthDays(TRUE),
      m_nBorderStyle(1), m_nMaxSelectionDays(-1), m_nMonthDelta(0), m_dtFirstClicked(0.0),
      m_dtLastClicked(0.0), m_bSelectWeek(FALSE), m_dtFocused(0.0), m_dtFPrevSelected(0.0),
      m_pListControl(NULL), m_arMonthNames(NULL), m_arDayOfWeekNames(NULL), m_rcGrid(0, 0, 0, 0),
      m_bAllowNoncontinuousSelection(TRUE), m_bMultiSelectionMode(FALSE), m_pButtonCaptured(NULL),
      m_bRightToLeft(FALSE), m_lcidActiveLocale(0), m_bYearsTriangle(TRUE), m_bRestrictMode(FALSE)
{
    m_pConnection = new CQKVNotifyConnection();
    RegisterWindowClass(NULL);
    m_lcidActiveLocale = CQKVCalendarUtils::GetActiveLocaleId();
    // Installs the default paint manager, so the calls below and the first layout find one in
    // place.
    SetTheme(NULL);

    m_dtToday = CQKVCalendarUtils::GetCurrentDateTime();
    m_dtFirstMonth.SetDate(m_dtToday.GetYear(), m_dtToday.GetMonth(), 1);
    // A limit with null status means no limit on that side; the 0.0 from the initializer list
    // would otherwise count as a real date.
    m_dtMinRange.SetStatus(COleDateTime::null);
    m_dtMaxRange.SetStatus(COleDateTime::null);
    // No mouse range yet: a first Shift+click starts one at its own day.
    m_dtFirstClicked.SetStatus(COleDateTime::null);
    m_dtLastClicked.SetStatus(COleDateTime::null);

    AddButton(QKV_IDS_DATEPICKER_TODAY);
    AddButton(QKV_IDS_DATEPICKER_NONE);
    m_pSelectedDays = new CQKVDatePickerDaysCollection(this);
    // InitNames writes straight into these two arrays, so they have to exist before it runs.
    m_arMonthNames = new CString[12];
    m_arDayOfWeekNames = new CString[7];
    InitNames();
    ClearFocus();
    // There is no window yet, so this only makes the month items: the empty m_rcControl skips the
    // layout, and SendMessageToParent returns at once without a window handle.
    Populate();

    // A child window hears of time changes only through the top-level notifier.
    QKVGetTopLevelWndMsgNotifier()->Advise(this, WM_TIMECHANGE);
}

CQKVDatePickerControl::~CQKVDatePickerControl()
{
    QKVGetTopLevelWndMsgNotifier()->Unadvise(this, 0);
    ClearMonths();
    if (m_pPaintManager)
    {
        // The back pointer is cleared before the reference is given up, so a manager that someone
        // else still holds does not point at a dead control.
        m_pPaintManager->SetControl(NULL);
        m_pPaintManager->InternalRelease();
        m_pPaintManager = NULL;
    }
    DestroyList();
    if (m_pSelectedDays)
        m_pSelectedDays->InternalRelease();
    m_pSelectedDays = NULL;
    KillScrollTimer();
    if (GetSafeHwnd())
        DestroyWindow();
    // The array holds plain pointers and RemoveAll frees only the array, so the buttons are
    // deleted one by one first.
    for (int i = 0; i < m_arrButtons.GetSize(); i++)
        delete m_arrButtons[i];
    m_arrButtons.RemoveAll();
    delete[] m_arDayOfWeekNames;
    delete[] m_arMonthNames;
    if (m_pConnection)
        m_pConnection->InternalRelease();
    m_pConnection = NULL;
}

// ------------------------------------------------------------------------------------------------
// Window

BOOL CQKVDatePickerControl::RegisterWindowClass(HINSTANCE hInstance)
{
    // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK to the control. Failure is reported
    // by the exception, so a normal return is TRUE.
    if (!::RegisterWindowClass(hInstance, QKV_DATEPICKER_CLASSNAME, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, 0,
                               (HBRUSH)(INT_PTR)(COLOR_BTNFACE + 1)))
        AfxThrowResourceException();
    return TRUE;
}

BOOL CQKVDatePickerControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(QKV_DATEPICKER_CLASSNAME, NULL, dwStyle, rect, pParentWnd, nID);
}

int CQKVDatePickerControl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    AdjustLayout(CQKVClientRect(this));
    // A right-to-left layout asked for before the window existed was only stored. SetLayoutRTL
    // runs again here, now that there is a window whose style it can change.
    if (m_bRightToLeft)
    {
        m_bRightToLeft = FALSE;
        SetLayoutRTL(TRUE);
    }
    return 0;
}

void CQKVDatePickerControl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    // A dialog's control is subclassed after its creation: lay out now.
    AdjustLayout(CQKVClientRect(this));
}

void CQKVDatePickerControl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    AdjustLayout(CRect(0, 0, cx, cy));
}

BOOL CQKVDatePickerControl::OnEraseBkgnd(CDC* /*pDC*/)
{
    // Reports the background as erased: OnPaint copies a bitmap over the whole client area, and a
    // separate erase before it would only flicker.
    return TRUE;
}

void CQKVDatePickerControl::OnSysColorChange()
{
    CWnd::OnSysColorChange();
    // The metrics are refreshed before the layout because AdjustLayout takes month and border
    // sizes from the paint manager.
    if (m_pPaintManager)
        m_pPaintManager->RefreshMetrics();
    AdjustLayout(m_rcControl);
    InvalidateControl(FALSE);
}

void CQKVDatePickerControl::OnTimeChange()
{
    CWnd::OnTimeChange();
    m_dtToday = CQKVCalendarUtils::GetCurrentDateTime();
    InvalidateControl(FALSE);
}

void CQKVDatePickerControl::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    RedrawControl();
}

void CQKVDatePickerControl::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    RedrawControl();
}

void CQKVDatePickerControl::OnEnable(BOOL /*bEnable*/)
{
    InvalidateControl(FALSE);
}

UINT CQKVDatePickerControl::OnGetDlgCode()
{
    // Tells the dialog manager to leave the arrow keys to the control instead of using them to
    // move between the dialog's controls.
    return DLGC_WANTARROWS;
}

void CQKVDatePickerControl::OnCancelMode()
{
    CWnd::OnCancelMode();
}

BOOL CQKVDatePickerControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT)
    {
        // WM_SETCURSOR carries no position, so the pointer's place is asked for in screen
        // coordinates and converted. If no month sets a cursor, the default handling chooses one.
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        CQKVDatePickerItemMonth* pMonth = HitTestMonth(point);
        if (pMonth && pMonth->OnSetCursor(point))
            return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ------------------------------------------------------------------------------------------------
// Paint manager and theme

void CQKVDatePickerControl::SetTheme(CQKVDatePickerPaintManager* pPaintManager)
{
    // The control takes over the caller's reference: it adds none of its own and releases the
    // manager when another replaces it or the control is destroyed. NULL installs the default
    // manager, so m_pPaintManager is set after this call in either case.
    if (!pPaintManager)
        pPaintManager = new CQKVDatePickerPaintManager();
    if (m_pPaintManager)
    {
        m_pPaintManager->SetControl(NULL);
        m_pPaintManager->InternalRelease();
    }
    m_pPaintManager = pPaintManager;
    m_pPaintManager->SetControl(this);
    m_pPaintManager->RefreshMetrics();
    InvalidateControl(FALSE);
}

int CQKVDatePickerControl::GetPaintTheme() const
{
    return m_pPaintManager ? m_pPaintManager->GetPaintTheme() : -1;
}

void CQKVDatePickerControl::SetPaintTheme(int nPaintTheme)
{
    // Theme 3 has a class of its own; the other values are passed to a default manager. Both ways
    // put a new manager in place of the old one, so settings made on the old one do not carry
    // over.
    if (nPaintTheme == 3)
    {
        SetTheme(new CQKVDatePickerThemeOffice2007());
        return;
    }
    SetTheme(NULL);
    m_pPaintManager->SetPaintTheme(nPaintTheme);
}

// ------------------------------------------------------------------------------------------------
// Options

void CQKVDatePickerControl::SetAutoSize(BOOL bAuto)
{
    m_bAutoSize = bAuto;
    AdjustLayout(m_rcControl);
    InvalidateControl(FALSE);
}

void CQKVDatePickerControl::SetGridSize(int nRows, int nCols, BOOL bRestrictMode)
{
    // The requested counts are kept apart because an auto-size layout overwrites m_nRows and
    // m_nColumns with what fits. In restrict mode they are the upper bound; without auto-size the
    // grid keeps the size given here.
    m_nRows = m_nRequestedRows = nRows;
    m_nColumns = m_nRequestedColumns = nCols;
    m_bRestrictMode = bRestrictMode;
    Populate();
}

void CQKVDatePickerControl::SetFirstDayOfWeek(int nDay)
{
    // Values outside 1 to 7 are ignored, and so is the current one, which spares rebuilding the
    // months and sending a change notice for nothing.
    if (nDay < 1 || nDay > 7 || nDay == m_nFirstDayOfWeek)
        return;
    m_nFirstDayOfWeek = nDay;
    Populate();
}

void CQKVDatePickerControl::SetFirstWeekOfYearDays(int nDays)
{
    if (nDays < 1 || nDays > 7 || nDays == m_nFirstWeekOfYearDays)
        return;
    m_nFirstWeekOfYearDays = nDays;
    RedrawControl();
}

void CQKVDatePickerControl::SetButtonsVisible(BOOL bShowToday, BOOL bShowNone)
{
    if (CQKVDatePickerButton* pButton = m_arrButtons.FindButton(QKV_IDS_DATEPICKER_TODAY))
        pButton->m_bVisible = bShowToday;
    if (CQKVDatePickerButton* pButton = m_arrButtons.FindButton(QKV_IDS_DATEPICKER_NONE))
        pButton->m_bVisible = bShowNone;
    // An empty rectangle means that no layout has taken place yet; the first one will read the
    // flags set above, so there is nothing to redo.
    if (!m_rcControl.IsRectEmpty())
    {
        AdjustLayout(m_rcControl);
        InvalidateControl(FALSE);
    }
}

BOOL CQKVDatePickerControl::IsTodayButtonVisible()
{
    CQKVDatePickerButton* pButton = m_arrButtons.FindButton(QKV_IDS_DATEPICKER_TODAY);
    return pButton && pButton->m_bVisible;
}

BOOL CQKVDatePickerControl::IsNoneButtonVisible()
{
    CQKVDatePickerButton* pButton = m_arrButtons.FindButton(QKV_IDS_DATEPICKER_NONE);
    return pButton && pButton->m_bVisible;
}

void CQKVDatePickerControl::SetHighlightToday(BOOL bValue)
{
    m_bHighlightToday = bValue;
    InvalidateControl(FALSE);
}

void CQKVDatePickerControl::SetLayoutRTL(BOOL bRightToLeft)
{
    if (!QKVGetOsVersionInfo()->IsLayoutRTLSupported())
        return;
    // Stored before the window test, so that OnCreate can apply it later.
    m_bRightToLeft = bRightToLeft;
    if (!GetSafeHwnd())
        return;
    ModifyStyleEx(bRightToLeft ? 0 : WS_EX_LAYOUTRTL, bRightToLeft ? WS_EX_LAYOUTRTL : 0);
    AdjustLayout(m_rcControl);
    RedrawControl();
}

void CQKVDatePickerControl::SetShowWeekNumbers(BOOL bValue)
{
    m_bShowWeekNumbers = bValue;
    AdjustLayout(m_rcControl);
    InvalidateControl(FALSE);
}

void CQKVDatePickerControl::SetShowNonMonthDays(BOOL bShow)
{
    if (m_bShowNonMonthDays == bShow)
        return;
    m_bShowNonMonthDays = bShow;
    int nCount = GetMonthCount();
    // Only the first month shows days of the month before it and only the last one days of the
    // month after it. In a grid of one month both lines set flags on the same item.
    if (nCount > 0)
    {
        m_arMonthArray[0]->m_bShowDaysBefore = bShow;
        m_arMonthArray[nCount - 1]->m_bShowDaysAfter = bShow;
    }
    InvalidateControl(FALSE);
}

void CQKVDatePickerControl::SetBorderStyle(int nStyle)
{
    m_nBorderStyle = nStyle;
    AdjustLayout(m_rcControl);
    InvalidateControl(FALSE);
}

BOOL CQKVDatePickerControl::GetToday(COleDateTime& dtToday) const
{
    dtToday = m_dtToday;
    return TRUE;
}

void CQKVDatePickerControl::SetToday(const COleDateTime& dtToday)
{
    m_dtToday = dtToday;
    InvalidateControl(FALSE);
}

DWORD CQKVDatePickerControl::GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const
{
    // Bit 1 stands for a minimum and bit 2 for a maximum, so a picker with only a maximum answers
    // 2. The date of an unset limit is not written, so the caller must look at the bits before
    // reading it.
    DWORD dwResult = 0;
    if (!IsNullDate(m_dtMinRange))
    {
        if (pMinRange)
            *pMinRange = m_dtMinRange;
        dwResult |= 1;
    }
    if (!IsNullDate(m_dtMaxRange))
    {
        if (pMaxRange)
            *pMaxRange = m_dtMaxRange;
        dwResult |= 2;
    }
    return dwResult;
}

BOOL CQKVDatePickerControl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange)
{
    // A NULL pointer leaves the limit on that side as it was; it does not clear it.
    if (pMinRange)
    {
        m_dtMinRange = *pMinRange;
        ScrollLeft(0);
    }
    if (pMaxRange)
    {
        m_dtMaxRange = *pMaxRange;
        ScrollRight(0);
    }
    return TRUE;
}

void CQKVDatePickerControl::SetRangeDates(COleDateTime dtMinRange, COleDateTime dtMaxRange, COleDateTime dtMinStored,
                                          COleDateTime dtMaxStored)
{
    // The first pair of dates passes through SetRange, including its scrolling. The second pair
    // then takes its place as the stored limits with no further scroll.
    SetRange(&dtMinRange, &dtMaxRange);
    m_dtMinRange = dtMinStored;
    m_dtMaxRange = dtMaxStored;
}

void CQKVDatePickerControl::SetCallbackDayMetrics(QKV_DATEPICKER_DAYMETRICS_CALLBACK pfnCallback, DWORD_PTR dwParam)
{
    m_pfnCallback = pfnCallback;
    m_dwCallbackParam = dwParam;
}

void CQKVDatePickerControl::GetDayMetrics(const COleDateTime& dtDay, QKV_DAYITEM_METRICS* pDayItemMetrics)
{
    // Listeners on the connection fill in the metrics first and the callback gets the same
    // structure after them, so the callback has the last word on a day's look.
    SendNotification(QKV_NC_DATEPICKER_GET_DAY_METRICS, (WPARAM)(INT_PTR)DayNumber(dtDay), (LPARAM)pDayItemMetrics);
    if (!m_pfnCallback)
        return;
    // An exception from the application's callback ends here, and the day keeps whatever metrics
    // were filled in before it was thrown.
    try
    {
        m_pfnCallback(this, dtDay, pDayItemMetrics, m_dwCallbackParam);
    }
    catch (CException* e)
    {
        // Framework exceptions are thrown by pointer, so the handler that does not pass one on has
        // to delete it.
        e->Delete();
    }
    catch (...)
    {
    }
}

// ------------------------------------------------------------------------------------------------
// Names

void CQKVDatePickerControl::InitNames()
{
    for (int i = 0; i < 12; i++)
        m_arMonthNames[i] = CQKVCalendarUtils::GetLocaleString(LOCALE_SMONTHNAME1 + i, 255);
    // The locale lists the days from Monday; index 0 is Sunday here.
    for (int i = 0; i < 7; i++)
        m_arDayOfWeekNames[(i + 1) % 7] = CQKVCalendarUtils::GetLocaleString(LOCALE_SDAYNAME1 + i, 255);

    // A word all day names begin with says nothing: leave it out.
    const CString& strMonday = m_arDayOfWeekNames[1];
    // Finds the longest beginning that Monday shares with all six other days. In English, Monday
    // and Tuesday already differ in their first letter, so the count falls to 0 and the names stay
    // whole; if all seven began with the same two characters, those two would be removed.
    int nCommon = 255;
    for (int i = 1; i < 7; i++)
    {
        const CString& strDay = m_arDayOfWeekNames[(i + 1) % 7];
        int n = 0;
        while (n < strDay.GetLength() && n < strMonday.GetLength() && strDay[n] == strMonday[n])
            n++;
        if (n < nCommon)
            nCommon = n;
    }
    if (nCommon > 0)
    {
        // The shared length is final by now, which matters because strMonday refers to an element
        // of the array being cut.
        for (int i = 0; i < 7; i++)
            m_arDayOfWeekNames[i].Delete(0, nCommon);
    }

    // Left empty on systems before Windows 2000, which have no LOCALE_SYEARMONTH; FormatMonthTitle
    // then builds the title itself.
    m_strYearMonthFormat.Empty();
    if (QKVGetOsVersionInfo()->IsWin2KOrGreater())
        m_strYearMonthFormat = CQKVCalendarUtils::GetLocaleString(LOCALE_SYEARMONTH, 256);
}

CString CQKVDatePickerControl::GetMonthName(int nMonth) const
{
    // Months count from 1, and a number out of range gives an empty string.
    return nMonth >= 1 && nMonth <= 12 ? m_arMonthNames[nMonth - 1] : CString();
}

CString CQKVDatePickerControl::GetDayName(int nDayOfWeek) const
{
    // Days count from 1 for Sunday, so Monday is 2 and is found at index 1.
    return nDayOfWeek >= 1 && nDayOfWeek <= 7 ? m_arDayOfWeekNames[nDayOfWeek - 1] : CString();
}

CString CQKVDatePickerControl::FormatMonthTitle(const COleDateTime& dtMonth) const
{
    if (!m_strYearMonthFormat.IsEmpty())
    {
        COleDateTime dtFirst;
        dtFirst.SetDate(dtMonth.GetYear(), dtMonth.GetMonth(), 1);
        return CQKVCalendarUtils::FormatDate(dtFirst, m_strYearMonthFormat);
    }
    // Without a locale format the title is the month's name and then the year, as in "March 2024",
    // whatever order the locale prefers.
    CString strTitle;
    strTitle.Format(_T("%s %d"), (LPCTSTR)GetMonthName(dtMonth.GetMonth()), dtMonth.GetYear());
    return strTitle;
}

int CQKVDatePickerControl::MonthsBetween(const COleDateTime& dtA, const COleDateTime& dtB)
{
    // Days of the month play no part. From November 2024 as dtB to January 2025 as dtA this gives
    // 12 + 1 - 11 = 2; the result is negative when dtA lies in the earlier month.
    return (dtA.GetYear() - dtB.GetYear()) * 12 + dtA.GetMonth() - dtB.GetMonth();
}

// ------------------------------------------------------------------------------------------------
// Months and layout

CQKVDatePickerItemMonth* CQKVDatePickerControl::GetMonth(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetMonthCount() ? m_arMonthArray[nIndex] : NULL;
}

void CQKVDatePickerControl::ClearMonths()
{
    for (int i = 0; i < m_arMonthArray.GetSize(); i++)
        m_arMonthArray[i]->InternalRelease();
    m_arMonthArray.RemoveAll();
}

void CQKVDatePickerControl::CreateMonthItems()
{
    // Works on a copy, so m_dtFirstMonth stays put while the months fill the grid row by row. Two
    // rows of three starting in January hold January to March above April to June.
    COleDateTime dtMonth = m_dtFirstMonth;
    for (int nRow = 0; nRow < m_nRows; nRow++)
    {
        for (int nCol = 0; nCol < m_nColumns; nCol++)
        {
            m_arMonthArray.Add(new CQKVDatePickerItemMonth(this, dtMonth, nRow, nCol));
            CQKVCalendarUtils::ShiftDateMonths(dtMonth, 1);
        }
    }
    int nCount = GetMonthCount();
    // A grid size of zero makes no items, and the lines below need a first and a last one.
    if (nCount == 0)
        return;
    CQKVDatePickerItemMonth* pFirst = m_arMonthArray[0];
    CQKVDatePickerItemMonth* pLast = m_arMonthArray[nCount - 1];
    pFirst->m_bShowDaysBefore = m_bShowNonMonthDays;
    pLast->m_bShowDaysAfter = m_bShowNonMonthDays;
    // The left arrow goes away once the first month no longer starts after the minimum. With a
    // minimum of 10 March and a first month of 1 March there is none; with a minimum of 28
    // February it shows.
    pFirst->m_bShowLeftScroll = IsNullDate(m_dtMinRange) || pFirst->GetMonth() > m_dtMinRange;
    // The right arrow belongs to the month at the end of the top row, but the last month of the
    // grid, which may be rows further down, decides whether it shows.
    CQKVDatePickerItemMonth* pRightmost = GetMonth(m_nColumns - 1);
    if (pRightmost)
        pRightmost->m_bShowRightScroll = IsNullDate(m_dtMaxRange) ||
                                         pLast->GetMonth() + COleDateTimeSpan(30, 0, 0, 0) < m_dtMaxRange;
}

void CQKVDatePickerControl::Populate()
{
    // In auto-size mode the layout below clears these items and makes them once more; without it,
    // or before the first layout, these are the ones that stay.
    ClearMonths();
    CreateMonthItems();
    if (!m_rcControl.IsRectEmpty())
        AdjustLayout(m_rcControl);
    InvalidateControl(FALSE);
    ClearFocus();
    // The change is told twice, to listeners on the connection and to the owner window as
    // WM_NOTIFY, since a program may use either.
    SendNotification(QKV_NC_DATEPICKER_MONTHS_CHANGED);
    SendMessageToParent(QKV_NC_DATEPICKER_MONTHS_CHANGED);
}

void CQKVDatePickerControl::ReloadNamesAndLayout()
{
    InitNames();
    AdjustLayout(m_rcControl);
}

void CQKVDatePickerControl::ShrinkGrid(int nCells)
{
    // Takes a line of months off the longer side, and a column when both are equal, until at most
    // nCells remain. Three rows of four with nCells 7 go from 12 to 9 to 6 months, ending as three
    // rows of two. A count of zero or less stops at one month, as neither side drops below 1.
    while (nCells < m_nRows * m_nColumns && (m_nRows > 1 || m_nColumns > 1))
    {
        if (m_nColumns < m_nRows)
            m_nRows--;
        else
            m_nColumns--;
    }
}

// How many months fit in rcGrid (at least one each way), answering one month's size. With a date range
// set the grid never shows more months than the range holds, a whole year gets a tidy 6x2 or 4x3, and the
// first month shown moves back so that the last one is not past the range.
CSize CQKVDatePickerControl::CalcGridSize(CRect rcGrid)
{
    CWindowDC dc(GetOwner());
    CSize szMonth = m_pPaintManager->CalcMonthRect(&dc);
    szMonth.cy += 2;
    // A grid 400 high with months of 150 holds 400 / 150 = 2 rows. A window smaller than one month
    // still gets one, so later code can rely on at least one row and column.
    m_nRows = szMonth.cy > 0 ? std::max(1, (int)(rcGrid.Height() / szMonth.cy)) : 1;
    m_nColumns = szMonth.cx > 0 ? std::max(1, (int)(rcGrid.Width() / szMonth.cx)) : 1;

    // Without a maximum the grid is simply what fits; a minimum alone changes neither the counts
    // nor the first month here.
    if (IsNullDate(m_dtMaxRange))
        return szMonth;
    if (!IsNullDate(m_dtMinRange))
    {
        // Both end months count: November to the next February is a difference of 3 and a range of
        // 4 months.
        int nRangeMonths = MonthsBetween(m_dtMaxRange, m_dtMinRange) + 1;
        if (nRangeMonths == 12)
        {
            // A year reads best as two rows of six or three of four.
            if (m_nColumns > 5 && m_nRows >= 2)
            {
                m_nColumns = 6;
                m_nRows = 2;
            }
            else if (m_nColumns == 5 && m_nRows > 2)
            {
                m_nColumns = 4;
                m_nRows = 3;
            }
        }
        // A minimum after the maximum leaves no month at all: one month is shown.
        ShrinkGrid(nRangeMonths);
    }
    // Counts the months from the first one shown through the maximum. With October first, December
    // as the maximum and six cells this is 3, so the start moves by 3 - 6 = -3 to July and the
    // grid ends in December. A layout can therefore change m_dtFirstMonth.
    int nToMax = MonthsBetween(m_dtMaxRange, m_dtFirstMonth) + 1;
    if (nToMax < m_nRows * m_nColumns)
        ShiftMonthStart(nToMax - m_nRows * m_nColumns);
    // The first month can still lie before the minimum, for instance when it stood there before
    // the range was set. It then moves up to the minimum's month.
    if (!IsNullDate(m_dtMinRange) && MonthsBetween(m_dtFirstMonth, m_dtMinRange) < 0)
    {
        m_dtFirstMonth.SetDate(m_dtMinRange.GetYear(), m_dtMinRange.GetMonth(), 1);
        ShrinkGrid(MonthsBetween(m_dtMaxRange, m_dtFirstMonth) + 1);
    }
    return szMonth;
}

void CQKVDatePickerControl::ShiftMonthStart(int nMonths)
{
    CQKVCalendarUtils::ShiftDateMonths(m_dtFirstMonth, nMonths);
}

CSize CQKVDatePickerControl::CalcButtonSize() const
{
    CWindowDC dc(NULL);
    CQKVFontDC fontDC(&dc, m_pPaintManager ? m_pPaintManager->GetButtonFont() : NULL);
    CSize szButton(0, 0);
    // All buttons share one size, made from the widest and the tallest caption plus padding.
    // Captions 30 and 26 wide and 13 high give 42 by 19. Hidden buttons count too, so showing or
    // hiding one does not change the size of the others.
    for (int i = 0; i < m_arrButtons.GetSize(); i++)
    {
        CSize szText = dc.GetTextExtent(m_arrButtons[i]->GetCaption());
        szButton.cx = std::max(szButton.cx, szText.cx + 12);
        szButton.cy = std::max(szButton.cy, szText.cy + 6);
    }
    return szButton;
}

void CQKVDatePickerControl::LayoutButtons()
{
    int nVisible = m_arrButtons.GetVisibleButtonCount();
    CSize szButton = CalcButtonSize();
    // Centres the row under the grid with gaps of 10; the last button has no gap after it, hence
    // the - 10. For a grid from 0 to 200 and two buttons 42 wide, the row is 94 wide and starts at
    // 100 - 47 = 53, with the second button at 105.
    int x = (m_rcGrid.left + m_rcGrid.right) / 2 - ((szButton.cx + 10) * nVisible - 10) / 2;
    for (int i = 0; i < m_arrButtons.GetSize(); i++)
    {
        CQKVDatePickerButton* pButton = m_arrButtons[i];
        if (!pButton->m_bVisible)
            continue;
        pButton->m_rcButton = CRect(x, m_rcGrid.bottom + 1, x + szButton.cx, m_rcGrid.bottom + 1 + szButton.cy);
        x += szButton.cx + 10;
    }
}

// Lays out the control in rcClient: the names are rebuilt when the locale changed, the buttons get a row
// under the grid, and in auto-size mode as many months as fit (at most the requested grid when restricted)
// are made again and centred. Each month then lays out its own cell.
void CQKVDatePickerControl::AdjustLayout(CRect rcClient)
{
    // Setters may be called before the window is created. They only store their values then, and
    // OnCreate runs the first layout with them.
    if (!GetSafeHwnd())
        return;
    LCID lcid = CQKVCalendarUtils::GetActiveLocaleId();
    if (lcid != m_lcidActiveLocale)
    {
        m_lcidActiveLocale = lcid;
        InitNames();
    }
    // Today is read from the clock at each layout, which replaces a date given earlier through
    // SetToday.
    m_dtToday = CQKVCalendarUtils::GetCurrentDateTime();

    // Remembered so that setters can repeat the layout with the same rectangle when an option
    // changes.
    m_rcControl = rcClient;
    CSize szButton = CalcButtonSize();
    m_rcGrid = m_rcControl;
    // Called without a device context, DrawBorder only takes the border's width off the rectangle.
    // The button row comes off next, so the months are fitted into what is left.
    m_pPaintManager->DrawBorder(NULL, this, m_rcGrid, FALSE);
    if (m_arrButtons.GetVisibleButtonCount() > 0)
        m_rcGrid.bottom -= szButton.cy;

    CSize szCell;
    if (m_bAutoSize)
    {
        // This sets the row and column counts and perhaps the first month, so the month items can
        // only be made after it.
        szCell = CalcGridSize(m_rcGrid);
        if (m_bRestrictMode)
        {
            m_nRows = std::min(m_nRequestedRows, m_nRows);
            m_nColumns = std::min(m_nRequestedColumns, m_nColumns);
        }
        // Half of the unused width goes to the left: a grid from 0 to 500 with two months of 150
        // starts at (500 - 300) / 2 = 100. If the months are wider than the room, the start is
        // held at 0.
        int nLeft = std::max(0, (int)(m_rcGrid.left + m_rcGrid.right - szCell.cx * m_nColumns) / 2);
        int nTop = std::max(0, (int)(m_rcGrid.top + m_rcGrid.bottom - szCell.cy * m_nRows) / 2);
        m_rcGrid = CRect(nLeft, nTop, nLeft + szCell.cx * m_nColumns, nTop + szCell.cy * m_nRows);
        ClearMonths();
        CreateMonthItems();
    }
    else
        szCell = CSize(m_rcGrid.Width() / std::max(1, m_nColumns), m_rcGrid.Height() / std::max(1, m_nRows));

    // Button positions hang on the grid's sides and bottom, so they wait until the grid has its
    // final rectangle.
    AdjustButtons();

    for (int i = 0; i < GetMonthCount(); i++)
    {
        CQKVDatePickerItemMonth* pMonth = m_arMonthArray[i];
        CRect rcMonth(m_rcGrid.left + pMonth->GetColumn() * szCell.cx, m_rcGrid.top + pMonth->GetRow() * szCell.cy, 0, 0);
        rcMonth.right = rcMonth.left + szCell.cx;
        rcMonth.bottom = rcMonth.top + szCell.cy;
        // One pixel off each side leaves a gap of two between neighbouring months.
        rcMonth.DeflateRect(1, 1);
        pMonth->AdjustLayout(rcMonth, !m_bAutoSize);
    }
    // The cached bitmap shows the old layout, so the next paint has to draw again.
    m_bChanged = TRUE;
}

BOOL CQKVDatePickerControl::GetMinReqRectForGrid(RECT* pRect, int nRows, int nCols)
{
    if (!pRect || !m_pPaintManager)
        return FALSE;
    CWindowDC dc(NULL);
    CSize szMonth = m_pPaintManager->CalcMonthRect(&dc);
    CRect rc(0, 0, nCols * szMonth.cx, nRows * szMonth.cy);
    CRect rcBorder(0, 0, 0, 0);
    // An empty rectangle is used to measure the border. Shrinking it makes its size negative, so
    // subtracting that size adds the border: two pixels on each side give a width of -4 and make
    // the result 4 wider.
    m_pPaintManager->DrawBorder(NULL, this, rcBorder, FALSE);
    rc.right -= rcBorder.Width();
    rc.bottom -= rcBorder.Height();
    if (m_arrButtons.GetVisibleButtonCount() > 0)
        rc.bottom += CalcButtonSize().cy;
    *pRect = rc;
    return TRUE;
}

BOOL CQKVDatePickerControl::SizeMinReq(BOOL bRepaint)
{
    CRect rc;
    if (!GetMinReqRect(&rc))
        return FALSE;
    return SetWindowPos(NULL, 0, 0, rc.Width(), rc.Height(),
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL CQKVDatePickerControl::GetVisibleRange(COleDateTime& dtFirst, COleDateTime& dtLast) const
{
    int nCount = GetMonthCount();
    if (nCount == 0)
        return FALSE;
    CQKVDatePickerItemMonth* pFirst = m_arMonthArray[0];
    int nIndex = 0;
    // When the days before the month are hidden, the range starts at the first cell that belongs
    // to the month itself. If two cells of the previous month lead the grid, nIndex stops at 2.
    if (!pFirst->m_bShowDaysBefore)
    {
        while (nIndex < pFirst->GetDayCount() - 1 &&
               pFirst->GetDay(nIndex)->GetDate().GetMonth() != pFirst->GetMonth().GetMonth())
            nIndex++;
    }
    dtFirst = pFirst->GetDay(nIndex)->GetDate();

    CQKVDatePickerItemMonth* pLast = m_arMonthArray[nCount - 1];
    // The same from the other end: hidden days after the month are skipped backwards.
    nIndex = pLast->GetDayCount() - 1;
    if (!pLast->m_bShowDaysAfter)
    {
        while (nIndex > 0 && pLast->GetDay(nIndex)->GetDate().GetMonth() != pLast->GetMonth().GetMonth())
            nIndex--;
    }
    dtLast = pLast->GetDay(nIndex)->GetDate();
    return TRUE;
}

int CQKVDatePickerControl::GetMonthRange(COleDateTime& dtFirst, COleDateTime& dtLast, BOOL bWholeMonthsOnly) const
{
    dtFirst = m_dtFirstMonth;
    dtLast = m_dtFirstMonth;
    // dtLast is the start of the month after the grid, not a day in it: two months from 1 January
    // give 1 March and a count of 2.
    CQKVCalendarUtils::ShiftDateMonths(dtLast, m_nRows * m_nColumns);
    int nCount = m_nRows * m_nColumns;
    if (bWholeMonthsOnly)
        return nCount;
    int nMonths = GetMonthCount();
    if (nMonths == 0)
        return 0;
    CQKVDatePickerItemMonth* pLast = m_arMonthArray[nMonths - 1];
    // Take January and February on view. If the last cell is 10 March, it lies in the month of
    // dtLast, so dtLast moves to 1 April and the count is 3. If the first cell is 30 December,
    // dtFirst moves to 1 December and the count becomes 4.
    COleDateTime dtLastCell = pLast->GetDay(pLast->GetDayCount() - 1)->GetDate();
    // Months partly shown at either end count too.
    if (MonthsBetween(dtLastCell, dtLast) == 0)
    {
        CQKVCalendarUtils::ShiftDateMonths(dtLast, 1);
        nCount++;
    }
    CQKVDatePickerItemMonth* pFirst = m_arMonthArray[0];
    COleDateTime dtFirstCell = pFirst->GetDay(0)->GetDate();
    if (MonthsBetween(dtFirstCell, pFirst->GetMonth()) != 0)
    {
        CQKVCalendarUtils::ShiftDateMonths(dtFirst, -1);
        nCount++;
    }
    return nCount;
}

// ------------------------------------------------------------------------------------------------
// Painting

void CQKVDatePickerControl::InvalidateControl(BOOL bUpdateNow)
{
    // Set before the early return, so a change made while updates are locked or before the window
    // exists still gets drawn at the next paint.
    m_bChanged = TRUE;
    if (!GetSafeHwnd() || m_nLockUpdateCount > 0)
        return;
    Invalidate(FALSE);
    if (bUpdateNow)
        UpdateWindow();
}

void CQKVDatePickerControl::OnPaint()
{
    // Made before the size test because its constructor validates the window; returning without it
    // would have Windows send WM_PAINT over and over.
    CPaintDC dc(this);
    CRect rcClient = CQKVClientRect(this);
    if (rcClient.IsRectEmpty())
        return;
    // The months are drawn only after a change. When a window that covered the control moves away,
    // the copy from the cached bitmap at the end is enough.
    if (m_bChanged || !m_bmpCache.GetSafeHandle())
    {
        CDC memDC;
        memDC.CreateCompatibleDC(&dc);
        // The old bitmap has to be deleted before the object can hold a new one. A new size always
        // gets here, since OnSize runs the layout and that sets m_bChanged.
        m_bmpCache.DeleteObject();
        m_bmpCache.CreateCompatibleBitmap(&dc, rcClient.Width(), rcClient.Height());
        CQKVBitmapDC bitmapDC(&memDC, &m_bmpCache);
        OnDraw(&memDC);
        // The greyed look becomes part of the cached bitmap, which is why OnEnable invalidates the
        // control to have it drawn anew.
        if (!IsWindowEnabled())
            CQKVImageManager::ApplyDisabledEffect(memDC.GetSafeHdc(), rcClient, RGB(250, 250, 250),
                                                  RGB(128, 128, 128));
        dc.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &memDC, 0, 0, SRCCOPY);
        m_bChanged = FALSE;
        return;
    }
    CQKVCompatibleDC memDC(&dc, &m_bmpCache);
    dc.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &memDC, 0, 0, SRCCOPY);
}

LRESULT CQKVDatePickerControl::OnPrintClient(WPARAM wParam, LPARAM /*lParam*/)
{
    // Draws straight into the caller's device context and leaves the cached bitmap and m_bChanged
    // alone.
    CDC* pDC = CDC::FromHandle((HDC)wParam);
    if (pDC)
        OnDraw(pDC);
    return 1;
}

void CQKVDatePickerControl::OnDraw(CDC* pDC)
{
    CRect rcClient = CQKVClientRect(this);
    // The order matters, as later parts paint over earlier ones: background first, border last.
    m_pPaintManager->DrawBackground(pDC, rcClient);
    for (int i = 0; i < GetMonthCount(); i++)
        m_arMonthArray[i]->Draw(pDC);
    DrawButtons(pDC);
    m_pPaintManager->DrawBorder(pDC, this, rcClient, TRUE);
}

void CQKVDatePickerControl::DrawButtons(CDC* pDC)
{
    for (int i = 0; i < m_arrButtons.GetSize(); i++)
    {
        CQKVDatePickerButton* pButton = m_arrButtons[i];
        if (pButton->m_bVisible)
            m_pPaintManager->DrawButton(pDC, pButton->m_rcButton, pButton->GetCaption(), pButton->m_bPressed,
                                        pButton->m_bHighlight);
    }
}

// ------------------------------------------------------------------------------------------------
// Hit test

CQKVDatePickerItemMonth* CQKVDatePickerControl::HitTestMonth(CPoint point) const
{
    for (int i = 0; i < GetMonthCount(); i++)
    {
        if (m_arMonthArray[i]->m_rcMonth.PtInRect(point))
            return m_arMonthArray[i];
    }
    return NULL;
}

// Answers a hit test with the month-calendar control's MCHT_ codes and date, so code written for the
// system control works here too. The day-of-week row gives the day under it and a week number the
// first day of its week; days of the next or previous month shown in a month are told apart.
DWORD CQKVDatePickerControl::HitTest(PMCHITTESTINFO pHitTest)
{
    if (!pHitTest)
        return 0;
    pHitTest->uHit = 0;
    CPoint point(pHitTest->pt);
    CQKVDatePickerItemMonth* pMonth = HitTestMonth(point);
    if (!pMonth)
    {
        // Whatever lies outside the months counts as background, the push buttons included, and
        // the date in st is not filled in.
        pHitTest->uHit = MCHT_CALENDARBK;
        return pHitTest->uHit;
    }
    COleDateTime dtMonth = pMonth->GetMonth();
    if (CQKVDatePickerItemDay* pDay = pMonth->HitTestDay(point))
    {
        COleDateTime dtDay = pDay->GetDate();
        dtDay.GetAsSystemTime(pHitTest->st);
        pHitTest->uHit = MCHT_CALENDARDATE;
        // A cell of 30 December in the grid of January gives -1 and so the code for a previous
        // month's date.
        int nDelta = MonthsBetween(dtDay, dtMonth);
        if (pMonth->m_bShowDaysBefore && nDelta < 0)
            pHitTest->uHit = MCHT_CALENDARDATEPREV;
        else if (pMonth->m_bShowDaysAfter && nDelta > 0)
            pHitTest->uHit = MCHT_CALENDARDATENEXT;
        return pHitTest->uHit;
    }

    // From here on st holds the month's date, unless a day can be found for the names row or the
    // week numbers below.
    dtMonth.GetAsSystemTime(pHitTest->st);
    if (pMonth->m_rcDaysOfWeek.PtInRect(point))
    {
        pHitTest->uHit = MCHT_CALENDARDAY;
        // PtInRect leaves out the bottom edge, so this point is already just below the names row,
        // in the column that was hit.
        if (CQKVDatePickerItemDay* pDay = pMonth->HitTestDay(CPoint(point.x, pMonth->m_rcDaysOfWeek.bottom)))
            pDay->GetDate().GetAsSystemTime(pHitTest->st);
    }
    else if (pMonth->m_rcWeekNumbers.PtInRect(point))
    {
        pHitTest->uHit = MCHT_CALENDARWEEKNUM;
        // Looks just right of the week numbers at the same height, which finds the first day of
        // that row.
        if (CQKVDatePickerItemDay* pDay = pMonth->HitTestDay(CPoint(pMonth->m_rcWeekNumbers.right + 1, point.y)))
            pDay->GetDate().GetAsSystemTime(pHitTest->st);
    }
    else if (pMonth->m_rcHeader.PtInRect(point))
        pHitTest->uHit = MCHT_TITLEMONTH;
    else if (pMonth->m_bShowRightScroll && pMonth->m_rcRightScroll.PtInRect(point))
        pHitTest->uHit = MCHT_TITLEBTNNEXT;
    else if (pMonth->m_bShowLeftScroll && pMonth->m_rcLeftScroll.PtInRect(point))
        pHitTest->uHit = MCHT_TITLEBTNPREV;
    return pHitTest->uHit;
}

// ------------------------------------------------------------------------------------------------
// Buttons and notifications

CQKVDatePickerButton* CQKVDatePickerControl::GetButton(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetButtonCount() ? m_arrButtons[nIndex] : NULL;
}

void CQKVDatePickerControl::AddButton(UINT nID)
{
    CQKVDatePickerButton* pButton = new CQKVDatePickerButton();
    // The id also serves as the string resource for the caption as long as none is set.
    pButton->m_nID = (int)nID;
    m_arrButtons.Add(pButton);
}

void CQKVDatePickerControl::SendNotification(DWORD dwCode, WPARAM wParam, LPARAM lParam)
{
    if (m_pConnection)
        m_pConnection->SendEvent(dwCode, wParam, lParam, 0);
}

LRESULT CQKVDatePickerControl::SendMessageToParent(int nCode, NMHDR* pNMHDR)
{
    // Without a window or an owner nothing is sent, and the 0 returned looks the same as an owner
    // that answers 0.
    if (!GetSafeHwnd())
        return 0;
    CWnd* pOwner = GetOwner();
    if (!pOwner || !pOwner->GetSafeHwnd())
        return 0;
    // A local header will do, because SendMessage returns only after the owner has handled it. A
    // caller with more to tell passes its own structure that begins with an NMHDR; the three
    // header fields are filled in here, and the owner's answer is returned.
    NMHDR nmhdr;
    if (!pNMHDR)
        pNMHDR = &nmhdr;
    pNMHDR->hwndFrom = GetSafeHwnd();
    pNMHDR->idFrom = (UINT_PTR)GetDlgCtrlID();
    pNMHDR->code = (UINT)nCode;
    return pOwner->SendMessage(WM_NOTIFY, pNMHDR->idFrom, (LPARAM)pNMHDR);
}
