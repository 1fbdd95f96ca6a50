// A document view whose whole client area is a calendar control, with the caption bar above it (hidden
// until asked for) and, when the application lends one, a vertical scroll bar beside it. Only
// AdjustLayout places the children. The standard edit commands go to whichever window has the focus,
// so that the calendar and its in-place subject editor both take them, and the focus always moves on
// to the control.
//
// The view prints the calendar as one page: the page header and footer of its print options, an
// optional date band with the shown dates and small month calendars, and the active view fitted to the
// rest of the paper (day views coarsen their time scale until the print-from to print-to hours fit; the
// timeline prints the whole days the screen shows, its scale narrowed or widened to the paper's width).
// Pages are drawn in 1/96 inch, so the control prints at its screen size.
// Split over QKVCalendarControlView.cpp, QKVCalendarControlViewPrint.cpp (printing).
#pragma once

#include "calendar/captionbar/QKVCalendarCaptionBarControl.h"
#include "calendar/control/QKVCalendarControl.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "common/QKVNotifyConnection.h"

#include <framework/Gdi.h>
#include <framework/OleDateTime.h>
#include <framework/View.h>

class CPrintInfo;
class CQKVCalendarControlViewPrintOptions;

// The ids of the view's children.
#define QKV_IDC_CALENDAR_CONTROL 100
#define QKV_IDC_CALENDAR_CAPTIONBAR 101

class CQKVCalendarControlView : public CView
{
    DECLARE_DYNCREATE(CQKVCalendarControlView)

public:
    CQKVCalendarControlView();
    virtual ~CQKVCalendarControlView();

    // The external control when one is attached, else the embedded one.
    virtual CQKVCalendarControl& GetCalendarCtrl();
    virtual CQKVCalendarCaptionBarControl& GetCalendarCaptionBarCtrl();
    // Shows the application's control instead of the embedded one (NULL goes back to the embedded
    // one); with bReleaseWhenDestroy the view drops one reference of it when it goes.
    virtual void SetCalendarCtrl(CQKVCalendarControl* pControl, BOOL bReleaseWhenDestroy = FALSE);
    virtual BOOL IsShowCaptionBar() const { return m_bShowCaptionBar; }
    virtual void ShowCaptionBar(BOOL bShow);
    // Caption bar at the top, the control below it, the lent scroll bar at the right (left in a
    // right-to-left control).
    virtual void AdjustLayout();

    // --- printing -------------------------------------------------------------------------------------
    // The date band (its height only, when calculating) at the top of the rectangle, whose bottom
    // becomes the band's.
    virtual void DrawPageHeader(BOOL bCalculateOnly, CDC* pDC, CQKVCalendarControlViewPrintOptions* pOptions,
                                CRect& rcHeader);
    // A small month calendar with week numbers at the rectangle's top left; its right and bottom become
    // the calendar's.
    virtual void DrawMiniMonth(BOOL bCalculateOnly, CDC* pDC, CQKVCalendarControlViewPrintOptions* pOptions,
                               COleDateTime dtMonth, CRect& rcMonth);
    // The shown dates and their band texts; the number of date parts (0 for a view without dates).
    virtual int GetHeaderDates(COleDateTime& dtFirst, COleDateTime& dtLast, CString& strText1, CString& strText2,
                               CString& strText3);
    // Lays the control out for the paper; day views are scrolled and their scale coarsened so that
    // the print-from to print-to hours fit. Returns where the calendar goes.
    virtual CRect AdjustCalendarForPrint(CDC* pDC, CRect rcCalendar, CQKVCalendarControlViewPrintOptions* pOptions);
    virtual void DrawPage(CDC* pDC, CPrintInfo* pInfo, CRect rcPage);

    virtual void OnThemeChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);

    // Placed at the next layout.
    void SetScrollBarCtrl(CWnd* pScrollBar) { m_pScrollBar = pScrollBar; }
    CScrollBar* GetScrollBarCtrl(int nBar) const override;
    CQKVCalendarControlViewPrintOptions* GetPrintOptions() const { return m_pPrintOptions; }

    // Where the last page put its parts (for the print preview and the tests).
    CRect GetPrintCalendarRect() const { return m_rcPrintCalendar; }
    CRect GetPrintDateHeaderRect() const { return m_rcPrintDateHeader; }
    CRect GetPrintPageHeaderRect() const { return m_rcPrintPageHeader; }
    CRect GetPrintPageFooterRect() const { return m_rcPrintPageFooter; }

    // The page setup command (the application maps ID_FILE_PAGE_SETUP to it).
    afx_msg void OnFilePageSetup();

protected:
    void OnDraw(CDC* pDC) override;
    // Printed and previewed pages are drawn in 1/96 inch.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // The shown control's window, as a child of the view with the control id.
    BOOL CreateCalendarWindow();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnEditUndo();
    afx_msg void OnEditCut();
    afx_msg void OnEditCopy();
    afx_msg void OnEditPaste();
    afx_msg void OnEditSelectAll();
    afx_msg void OnUpdateEditCommand(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    // WM_COMMAND to the focused window, then the clipboard message when it did not take the command.
    void ForwardEditCommand(UINT nID, UINT nFallbackMessage);
    // Ends a print job's hold on the control: the redraw lock goes and the page bitmap with it.
    void ResetPrintState();
    // The whole days the timeline prints on a calendar nWidth wide, and the width of one scale interval
    // that fits them (into m_printTimeline). FALSE when the timeline was not shown when printing began.
    BOOL FitTimelineDays(CDC* pDC, int nWidth);

    CQKVCalendarCaptionBarControl m_wndCaptionBar;
    CQKVCalendarControl m_wndCalendar;
    CQKVCalendarControl* m_pExternalControl;
    BOOL m_bReleaseExternalControl;
    CWnd* m_pScrollBar;
    BOOL m_bShowCaptionBar;
    QKV_DECLARE_NOTIFY_SINK(CQKVCalendarControlView, m_Sink);
    CQKVCalendarControlViewPrintOptions* m_pPrintOptions;   // one reference

    // Print state, reset when printing begins and ends.
    CRect m_rcPrintPageHeader;
    CRect m_rcPrintPageFooter;
    CRect m_rcPrintDateHeader;
    CRect m_rcPrintCalendar;
    CRect m_rcPrintBody;          // the rectangle m_rcPrintCalendar was fitted for
    BOOL m_bPrintLayoutDirty;
    CBitmap m_bmpPrintPage;       // black-and-white pages are drawn here first
    CQKVCalendarControl* m_pPrintRedrawLocked;   // the control holding the job's redraw lock
    struct DAYVIEW_STATE
    {
        BOOL bValid;
        COleDateTimeSpan spScaleInterval;
        CQKVCalendarDayView::TOP_ROW_STATE topRow;   // as asked for, not as the screen's layout clamped it
    } m_printSavedState;
    // The timeline as the screen showed it when printing began, and the days printed of it.
    struct TIMELINE_STATE
    {
        BOOL bValid;
        int nScaleID;
        COleDateTime dtStart;            // the screen's start, with its time of day
        int nIntervalWidth;              // the screen's pixels per scale interval
        int nIntervalUnit, nIntervalCount;   // the screen's scale interval
        COleDateTime dtFirst, dtLast;    // the days the screen shows, in part or whole
        COleDateTime dtSelected;         // the day to keep when not all of them fit
        COleDateTime dtPrintFirst;       // the first printed day
        int nPrintDays;
        int nPrintIntervalWidth;
        int nPrintIntervalCount;         // the screen's count, or a multiple whose labels fit the paper
        int nPrintLayoutWidth;           // the printed days' width, stretched over the calendar's on paper
    } m_printTimeline;
};
