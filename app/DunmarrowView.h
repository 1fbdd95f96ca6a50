// The application's view: its own calendar control, configured at the first update, and the calendar
// commands of the menu and tool bar (views, time scales, timeline, year mode, time zone, reminders, new
// events, save and save as).
#pragma once

#include "TestProbe.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/control/QKVCalendarControlView.h"
#include "calendar/control/QKVCalendarHitTest.h"
#include "commandbars/controls/QKVControlScrollBar.h"
#include "datepicker/QKVCalendarController.h"
#include "common/QKVNotifyConnection.h"

class CDunmarrowDoc;
class CQKVCalendarEvent;
class CQKVCalendarRemindersDialog;

// The markup that replaces an event's markup template when the item texts are dynamic; the control puts
// the event's subject and body in place of the two paths.
extern const TCHAR g_szDynamicMarkupTemplate[];

// The calendar control of the view, with the tooltip mode the options bar chooses: 0 the control's own
// event tooltips, 1 the application's custom tooltip, 2 none.
class CQKVCalendarControl_Custom : public CQKVCalendarControl
{
public:
    CQKVCalendarControl_Custom() : m_nTooltipMode(0) {}
    int m_nTooltipMode;

    // In the custom mode an event under the point gets a tooltip of its id, times and subject.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    // The tests count how often the view is filled.
    void Populate() override
    {
        DunmarrowTestProbe::NotePopulate();
        CQKVCalendarControl::Populate();
    }

    // The tests time the first drawing of the calendar.
    void OnDraw(CDC* pDC) override
    {
        CQKVCalendarControl::OnDraw(pDC);
        DunmarrowTestProbe::NoteCalendarPainted();
    }
};

// The modeless reminders dialog, made once the first view update has been painted (or by the Reminders command).
extern CQKVCalendarRemindersDialog* g_pRemindersDialog;

class CDunmarrowView : public CQKVCalendarControlView
{
    DECLARE_DYNCREATE(CDunmarrowView)
public:
    CDunmarrowView();
    ~CDunmarrowView() override;

    CDunmarrowDoc* GetDocument() const;
    CQKVCalendarControl_Custom& GetCustomCalendar() { return m_wndCalendar; }
    CQKVCalendarController& GetController() { return m_wndController; }
    CQKVCommandBarScrollBarCtrl& GetScrollBar() { return m_wndScrollBar; }

    // 0-3; 3 is the Office 2007 look (called by the main frame when the theme changes).
    virtual void SetPaintTheme(int nTheme);
    void SetTooltipMode(int nMode);
    // 0 day, 1 work week, 2 week, 3 month, 5 timeline; the options bar re-applies its settings after.
    void SwitchView(int nViewType);
    // Minutes of a time-scale command; applied to the day view, or to the options for the next one.
    void SetTimeScale(int nMinutes);
    BOOL IsYearMode() const { return m_bYearMode; }

    void OnInitialUpdate() override;

    // Save As for a memory calendar; TRUE when it was written to the file chosen. Only a written file is
    // recorded in the settings, and only with bRecordFile.
    BOOL SaveCalendarAs(BOOL bRecordFile = TRUE);

    afx_msg void OnAddNewEvent();
    afx_msg void OnAdvancedOptions();
    // A new event starting at the date and time of the hit.
    void AddNewEventAt(const QKV_CALENDAR_HITTESTINFO& hitTest);

    // The control's notifications.
    void OnCalendarMouseOrKey(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnCalendarUserAction(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnCalendarPrePopulate(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnGetItemText(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnBeforeDrawThemeObject(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnCalendarThemeChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnCalendarDataChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    void OnCaptionBarBeforeClick(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    // Events whose subject the Office 2007 theme was told to strike out since the count was last taken.
    int TakeStruckOutCount();

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnMakeRemindersDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnViewDay();
    afx_msg void OnViewWorkWeek();
    afx_msg void OnViewWeek();
    afx_msg void OnViewMonth();
    afx_msg void OnUpdateViewDay(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewWorkWeek(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewWeek(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewMonth(CCmdUI* pCmdUI);
    afx_msg void OnTimeScale(UINT nID);
    afx_msg void OnUpdateTimeScale(CCmdUI* pCmdUI);
    afx_msg void OnChangeTimeZone();
    afx_msg void OnTimeline();
    afx_msg void OnUpdateTimeline(CCmdUI* pCmdUI);
    afx_msg void OnYearMode();
    afx_msg void OnUpdateYearMode(CCmdUI* pCmdUI);
    afx_msg void OnCaptionBarMode();
    afx_msg void OnJustForTest();
    afx_msg void OnReminders();
    afx_msg void OnUpdateReminders(CCmdUI* pCmdUI);
    afx_msg void OnFilePrintPreview();
    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    afx_msg void OnUpdateFileSave(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void AskThemeForObjects();
    // A view command: the remembered timeline scale, then the timeline or the view.
    void OnViewCommand(int nViewType, int nRememberedScale, int nTimelineScale);
    void SwitchToTimeline(int nScale);
    // Before the timeline mode is switched (menu or caption bar): switching on notes the days shown,
    // switching off hands them to the timeline as its selection, which the view shown next starts from.
    void BeforeTimelineToggle();
    void RefreshCaptionBar();
    BOOL IsTimelineAtScale(int nScale);
    BOOL IsActiveViewType(int nViewType);
    void ApplyTimeScale();
    void CreateRemindersDialog();
    void ShowSwitchViewButtons(BOOL bShow);
    // Writes the memory provider to the file of its connection string; FALSE after the failure message.
    BOOL SaveMemoryProvider();
    BOOL IsOffice2007Theme() const;
    // The popup of a context menu resource at a client point of the control; the command chosen, or 0.
    UINT TrackContextMenu(CMenu& menu, CPoint ptClient);
    void OnContextMenuAt(const QKV_CALENDAR_HITTESTINFO& hitTest, CPoint ptClient);
    void OnDoubleClickAt(const QKV_CALENDAR_HITTESTINFO& hitTest);
    // What a recurring event's occurrence-or-series question presets: the occurrence (Properties), the
    // series (a double click), or what the dialog presets (Enter).
    enum
    {
        presetDialogs,
        presetOccurrence,
        presetSeries
    };
    // The event dialog on a copy of the event, its occurrence-or-series question preset as nPreset says.
    void EditEventCopy(CQKVCalendarEvent* pEvent, int nPreset);

    CQKVCalendarControl_Custom m_wndCalendar;
    CQKVCalendarController m_wndController;      // keeps the frame's date picker and the calendar in step
    CQKVCommandBarScrollBarCtrl m_wndScrollBar;
    QKV_DECLARE_NOTIFY_SINK(CDunmarrowView, m_sink);
    int m_nTimeScale;
    BOOL m_bYearMode;
    // The days shown when the timeline came on (begin, end exclusive); m_bShownBeforeTimeline FALSE without them.
    COleDateTime m_dtShownBeforeTimeline[2];
    BOOL m_bShownBeforeTimeline;
};
