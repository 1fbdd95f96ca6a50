// The month-calendar window ("QKVDatePicker"): a grid of whole months, each with a title, a row of
// week-day names, six weeks of day cells and an optional week-number column, and a row of push buttons
// ("Today", "None") under the grid.
//
// The user selects days with the mouse (click, Ctrl+click, Shift+click, drags, week numbers) and the
// keyboard, scrolls with the arrows in the titles (a month zone and a year zone each) or the drop-down
// month list, and the control reports through two channels: numbered notifications on its own
// connection (10704-10709) and WM_NOTIFY messages to its owner window (else its parent). It lives as a
// child window or as a modal popup over a rectangle (GoModal).
//
// Everything is drawn by the paint manager (a theme is a paint manager too) into a cached picture of
// the whole client area, which is drawn again only after InvalidateControl marked it dirty; a redraw
// lock lets a burst of changes notify without repainting in between.
#pragma once

#include "QKVCalendarResource.h"
#include "datepicker/QKVDatePickerButtons.h"

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Gdi.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>
#include <framework/Wnd.h>

#include <commctrl.h>

class CQKVDatePickerControl;
class CQKVDatePickerDaysCollection;
class CQKVDatePickerItemMonth;
class CQKVDatePickerList;
class CQKVDatePickerPaintManager;
class CQKVNotifyConnection;
struct QKV_DAYITEM_METRICS;

#define QKV_DATEPICKER_CLASSNAME _T("QKVDatePicker")

// Notifications on the control's connection.
#define QKV_NC_DATEPICKER_BUTTON_CLICKED    10704   // wParam: the button id; before the button's action
#define QKV_NC_DATEPICKER_SELECTION_CHANGED 10705
#define QKV_NC_DATEPICKER_BEFORE_GO_MODAL   10706
#define QKV_NC_DATEPICKER_MOUSEMOVE         10707   // wParam: MAKELONG(x, y) in client coordinates
#define QKV_NC_DATEPICKER_MONTHS_CHANGED    10708
#define QKV_NC_DATEPICKER_GET_DAY_METRICS   10709   // wParam: the day number, lParam: QKV_DAYITEM_METRICS*

// WM_NOTIFY codes to the owner (10706 and 10708 keep their numbers there too).
#define QKV_DPN_BUTTONCLICKED (-50)   // QKV_NM_DATEPICKER_BUTTON
#define QKV_DPN_SELCHANGED    (-51)

struct QKV_NM_DATEPICKER_BUTTON
{
    NMHDR hdr;
    int nID;
};

// Asked for each drawn day, after notification 10709; may change the record.
typedef void (*QKV_DATEPICKER_DAYMETRICS_CALLBACK)(CQKVDatePickerControl* pControl, const COleDateTime& dtDay,
                                                   QKV_DAYITEM_METRICS* pDayItemMetrics, DWORD_PTR dwParam);

class CQKVDatePickerControl : public CWnd
{
    DECLARE_DYNAMIC(CQKVDatePickerControl)

public:
    // What the mouse is doing.
    enum
    {
        mouseNothing = 0,
        mouseScrollingLeft = 1,
        mouseScrollingRight = 2,
        mouseSelecting = 3,
        mouseDeselecting = 4,
        mouseTrackingHeaderList = 5,
    };
    // The one timer: scrolling while an arrow is held, the month list while it is open.
    enum { TIMERID_SCROLL = 255, SCROLL_TIMEOUT = 200, LIST_TIMEOUT = 133 };

    CQKVDatePickerControl();
    virtual ~CQKVDatePickerControl();

    // The virtual operations, in their slot order.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Shows the control as a topmost popup over the rectangle (screen coordinates) until a selection,
    // Enter or a lost capture (IDOK: TRUE), Escape or a press outside (IDCANCEL), or its destruction (3).
    virtual BOOL GoModal(const RECT& rect, CWnd* pParentWnd = NULL);
    virtual BOOL IsModal() const { return m_bModal; }
    virtual CQKVDatePickerPaintManager* GetPaintManager() const { return m_pPaintManager; }
    virtual void RedrawControl() { InvalidateControl(TRUE); }
    // Takes over the caller's reference; NULL installs a new default paint manager.
    virtual void SetTheme(CQKVDatePickerPaintManager* pPaintManager);
    virtual BOOL GetAutoSize() const { return m_bAutoSize; }
    virtual void SetAutoSize(BOOL bAuto);
    virtual void SetCallbackDayMetrics(QKV_DATEPICKER_DAYMETRICS_CALLBACK pfnCallback, DWORD_PTR dwParam = 0);
    virtual QKV_DATEPICKER_DAYMETRICS_CALLBACK GetCallbackDayMetrics() const { return m_pfnCallback; }
    // Notification 10709, then the callback; the record's state after them is what is drawn.
    virtual void GetDayMetrics(const COleDateTime& dtDay, QKV_DAYITEM_METRICS* pDayItemMetrics);
    virtual void SetFirstDayOfWeek(int nDay);
    virtual int GetFirstDayOfWeek() const { return m_nFirstDayOfWeek; }
    virtual void SetFirstWeekOfYearDays(int nDays);
    virtual int GetFirstWeekOfYearDays() const { return m_nFirstWeekOfYearDays; }
    virtual void SetButtonsVisible(BOOL bShowToday, BOOL bShowNone);
    virtual BOOL IsTodayButtonVisible();
    virtual BOOL IsNoneButtonVisible();
    virtual void SetHighlightToday(BOOL bValue);
    virtual BOOL GetHighlightToday() const { return m_bHighlightToday; }
    virtual void SetLayoutRTL(BOOL bRightToLeft);
    virtual void SetShowWeekNumbers(BOOL bValue);
    virtual BOOL GetShowWeekNumbers() const { return m_bShowWeekNumbers; }
    virtual void SetShowNonMonthDays(BOOL bShow);
    virtual BOOL GetShowNonMonthDays() const { return m_bShowNonMonthDays; }
    virtual void SetBorderStyle(int nStyle);
    virtual int GetBorderStyle() const { return m_nBorderStyle; }
    virtual void SetGridSize(int nRows, int nCols, BOOL bRestrictMode = FALSE);
    virtual int GetRows() const { return m_nRows; }
    virtual int GetColumns() const { return m_nColumns; }
    virtual DWORD HitTest(PMCHITTESTINFO pHitTest);
    virtual CQKVDatePickerItemMonth* HitTestMonth(CPoint point) const;
    virtual void ScrollLeft(int nMonthCount = 1);
    virtual void ScrollRight(int nMonthCount = 1);
    // WM_NOTIFY to the owner, else the parent; 0 without such a window.
    virtual LRESULT SendMessageToParent(int nCode, NMHDR* pNMHDR = NULL);
    virtual BOOL IsSelected(const COleDateTime& dtDay) const;
    virtual BOOL IsFocused(const COleDateTime& dtDay) const;
    virtual void ClearFocus();
    virtual void Select(const COleDateTime& dtDay);
    virtual void Deselect(const COleDateTime& dtDay);
    virtual void EnsureVisible(const COleDateTime& dtDay);
    virtual void EnsureVisibleSelection();
    virtual void EnsureVisibleFocus();
    virtual BOOL GetSelRange(COleDateTime& dtMinRange, COleDateTime& dtMaxRange) const;
    virtual BOOL SetSelRange(const COleDateTime& dtMinRange, const COleDateTime& dtMaxRange);
    virtual BOOL GetMinReqRectForGrid(RECT* pRect, int nRows, int nCols);
    virtual BOOL GetMinReqRect(RECT* pRect) { return GetMinReqRectForGrid(pRect, 1, 1); }
    virtual BOOL SizeMinReq(BOOL bRepaint = TRUE);
    virtual int GetMonthDelta() const { return m_nMonthDelta ? m_nMonthDelta : 1; }
    virtual void SetMonthDelta(int nDelta) { m_nMonthDelta = nDelta; }
    virtual BOOL GetCurSel(COleDateTime& dtDay) const;
    virtual BOOL SetCurSel(const COleDateTime& dtDay) { return SetSelRange(dtDay, dtDay); }
    virtual int GetMaxSelCount() const { return m_nMaxSelectionDays; }
    virtual void SetMaxSelCount(int nMax);
    virtual void AllowNoncontinuousSelection(BOOL bAllow = TRUE);
    virtual BOOL IsAllowNoncontinuousSelection() const { return m_bAllowNoncontinuousSelection; }
    virtual BOOL GetToday(COleDateTime& dtToday) const;
    virtual void SetToday(const COleDateTime& dtToday);
    // 1 a minimum, 2 a maximum, 3 both, 0 none; each set limit is copied.
    virtual DWORD GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
    // A given minimum scrolls back into it, a given maximum too; TRUE.
    virtual BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);
    virtual int GetMonthRange(COleDateTime& dtFirst, COleDateTime& dtLast, BOOL bWholeMonthsOnly) const;
    virtual BOOL GetVisibleRange(COleDateTime& dtFirst, COleDateTime& dtLast) const;
    // SetRange(a, b), then c and d become the limits without scrolling.
    virtual void SetRangeDates(COleDateTime dtMinRange, COleDateTime dtMaxRange, COleDateTime dtMinStored,
                               COleDateTime dtMaxStored);
    virtual int GetButtonCount() const { return (int)m_arrButtons.GetSize(); }
    virtual CQKVDatePickerButton* GetButton(int nIndex) const;
    virtual void AddButton(UINT nID);
    virtual CQKVNotifyConnection* GetConnection() const { return m_pConnection; }
    virtual CQKVDatePickerDaysCollection* GetSelectedDays() const { return m_pSelectedDays; }
    virtual void AdjustLayout(CRect rcClient);
    virtual void ReloadNamesAndLayout();
    virtual int GetPaintTheme() const;
    // 3 the Office 2007 theme; other values a default paint manager with that value (at most 2).
    virtual void SetPaintTheme(int nPaintTheme);
    // Registers "QKVDatePicker" once per module (the program's own for NULL); raises the framework's
    // resource exception when the system refuses.
    virtual BOOL RegisterWindowClass(HINSTANCE hInstance = NULL);
    virtual void SendNotification(DWORD dwCode, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual void Populate();

public:
    // Marks the picture dirty; invalidates the window unless redraw is locked.
    virtual void InvalidateControl(BOOL bUpdateNow = FALSE);

protected:
    virtual void ClearMonths();
    virtual void OnDraw(CDC* pDC);
    virtual void DrawButtons(CDC* pDC);
    virtual CSize CalcButtonSize() const;
    virtual void LayoutButtons();
    virtual void AdjustButtons() { LayoutButtons(); }
    virtual void ProcessButtons(CPoint point);
    virtual void ShowListHeader(CRect rcHeader, COleDateTime dtMonth);
    virtual void InitNames();
    virtual CSize CalcGridSize(CRect rcGrid);
    virtual void CreateMonthItems();
    virtual void OnButtonClick(UINT nID);
    virtual BOOL CloseModalIfSingleSelection();

public:
    void LockRedraw() { m_nLockUpdateCount++; }
    void UnlockRedraw() { m_nLockUpdateCount--; }
    BOOL IsDirty() const { return m_bChanged; }
    // The focused day and the keyboard anchor (null without keyboard focus).
    COleDateTime GetFocusedDay() const { return m_dtFocused; }
    COleDateTime GetKeyboardAnchor() const { return m_dtFPrevSelected; }
    // The first day of the first month of the grid.
    COleDateTime GetFirstShownMonth() const { return m_dtFirstMonth; }
    CRect GetControlRect() const { return m_rcControl; }
    CRect GetMonthsArea() const { return m_rcGrid; }
    int GetMonthCount() const { return (int)m_arMonthArray.GetSize(); }
    CQKVDatePickerItemMonth* GetMonth(int nIndex) const;

    // --- names ---------------------------------------------------------------------------------------
    CString GetMonthName(int nMonth) const;        // 1 January .. 12
    CString GetDayName(int nDayOfWeek) const;      // 1 Sunday .. 7
    CString GetYearMonthFormat() const { return m_strYearMonthFormat; }
    // A month's title: the year-month format applied to its first day, else "<month> <year>".
    CString FormatMonthTitle(const COleDateTime& dtMonth) const;

    // --- date arithmetic shared by the items ---------------------------------------------------------
    // The whole day number of a date (its OLE value truncated).
    static int AFX_CDECL DayNumber(const COleDateTime& dt) { return (int)(DATE)dt; }
    // (year a - year b) * 12 + month a - month b; a null or unreadable date counts as year and month -1.
    static int AFX_CDECL MonthsBetween(const COleDateTime& dtA, const COleDateTime& dtB);
    static BOOL AFX_CDECL IsNullDate(const COleDateTime& dt) { return dt.GetStatus() != COleDateTime::valid; }

protected:
    // The grid shrinks while it holds more cells than nCells, the longer side first, never below 1 x 1.
    void ShrinkGrid(int nCells);
    // Moves the first shown month by a signed number of months, to the first day of that month.
    void ShiftMonthStart(int nMonths);
    // Keyboard: the focus and anchor from the selection when there is no focus yet.
    void PrepareFocus();
    enum { moveDay, moveWeek, moveMonth, moveYear, moveWeekStart, moveWeekEnd, moveMonthStart, moveMonthEnd };
    void MoveFocus(int nKind, int nStep);
    void ApplyMove(int nKind, int nStep, BOOL bShift, BOOL bCtrl);
    void ToggleFocused();
    void EndMouseSelection();
    void KillScrollTimer();
    void DestroyList();

    void PreSubclassWindow() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSysColorChange();
    afx_msg void OnTimeChange();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnCancelMode();
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

    friend class CQKVDatePickerItemMonth;
    friend class CQKVDatePickerList;

    int m_nMouseMode;
    int m_nLockUpdateCount;   // the redraw lock
    UINT_PTR m_nTimerID;
    CRect m_rcControl;
    CQKVDatePickerPaintManager* m_pPaintManager;   // one reference
    BOOL m_bAutoSize;
    BOOL m_bModal;
    BOOL m_bChanged;
    CBitmap m_bmpCache;
    int m_nRows;
    int m_nColumns;
    int m_nRequestedRows;
    int m_nRequestedColumns;
    CQKVNotifyConnection* m_pConnection;   // one reference
    COleDateTime m_dtMinRange;
    COleDateTime m_dtMaxRange;
    COleDateTime m_dtToday;
    COleDateTime m_dtFirstMonth;
    int m_nFirstDayOfWeek;
    int m_nFirstWeekOfYearDays;
    QKV_DATEPICKER_DAYMETRICS_CALLBACK m_pfnCallback;
    DWORD_PTR m_dwCallbackParam;
    CArray<CQKVDatePickerItemMonth*, CQKVDatePickerItemMonth*> m_arMonthArray;   // one reference each
    CQKVDatePickerDaysCollection* m_pSelectedDays;   // one reference
    BOOL m_bHighlightToday;
    BOOL m_bShowWeekNumbers;
    BOOL m_bShowNonMonthDays;
    int m_nBorderStyle;
    int m_nMaxSelectionDays;
    int m_nMonthDelta;
    COleDateTime m_dtFirstClicked;   // the mouse range: anchor
    COleDateTime m_dtLastClicked;    // and end
    BOOL m_bSelectWeek;
    COleDateTime m_dtFocused;
    COleDateTime m_dtFPrevSelected;  // the keyboard anchor
    CQKVDatePickerList* m_pListControl;
    CString* m_arMonthNames;         // 12
    CString* m_arDayOfWeekNames;     // 7, 0 = Sunday
    CRect m_rcGrid;
    CQKVDatePickerButtons m_arrButtons;
    BOOL m_bAllowNoncontinuousSelection;

public:
    BOOL m_bMultiSelectionMode;   // as if Ctrl were held for every click and key; the control never changes it

protected:
    CQKVDatePickerButton* m_pButtonCaptured;
    BOOL m_bRightToLeft;
    LCID m_lcidActiveLocale;

public:
    BOOL m_bYearsTriangle;        // each scroll arrow has a month zone and a year zone; never changed here

protected:
    BOOL m_bRestrictMode;
    CString m_strYearMonthFormat;

private:
    CQKVDatePickerControl(const CQKVDatePickerControl&) = delete;
    CQKVDatePickerControl& operator=(const CQKVDatePickerControl&) = delete;
};
