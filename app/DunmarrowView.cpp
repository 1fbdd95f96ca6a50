#include "DunmarrowView.h"

#include "AdvancedOptionsDlg.h"
#include "DataProvidersOptions.h"
#include "DunmarrowApp.h"
#include "DunmarrowDoc.h"
#include "MainFrm.h"
#include "resource.h"

#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarDayViewEvent.h"
#include "calendar/dialogs/QKVCalendarEventPropertiesDlg.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/dialogs/QKVCalendarRemindersDialog.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/themes/QKVCalendarThemeDayView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"
#include "calendar/themes/QKVCalendarThemeOffice2007DayView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007MonthView.h"
#include "calendar/views/QKVCalendarMonthViewDay.h"
#include "calendar/themes/QKVCalendarThemePart.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/dialogs/QKVCalendarTimeScalePropertiesDlg.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarView.h"
#include "common/QKVImageManager.h"
#include "datepicker/QKVDatePickerControl.h"

#include <framework/Menu.h>

CQKVCalendarRemindersDialog* g_pRemindersDialog = NULL;

const TCHAR g_szDynamicMarkupTemplate[] =
    _T("<StackPanel Margin='2, 2, 2, 2' VerticalAlignment='Top'HorizontalAlignment='Center'>")
    _T("<TextBlock Padding='0,10,0,0' TextWrapping='Wrap'><Italic>Dynamically Customized Subject:</Italic>")
    _T("<Bold>/Calendar/Events/Event/Subject</Bold></TextBlock>")
    _T("<TextBlock Padding='0,10,0,0'>Dynamically Customized Body:</TextBlock>")
    _T("<TextBlock Padding='10,10,0,0' TextWrapping='Wrap'>/Calendar/Events/Event/Body</TextBlock>")
    _T("<TextBlock Padding='10,10,0,0'> - Regards</TextBlock></StackPanel>");

namespace
{
const int kTimeScaleMinutes[] = {60, 30, 15, 10, 6, 5};   // ID_TIMESCALE_60 .. ID_TIMESCALE_5

CQKVCalendarDayView* AsDayView(CQKVCalendarView* pView)
{
    return dynamic_cast<CQKVCalendarDayView*>(pView);
}

// The time-scale item a day view's interval ticks: 60 minutes and more the first, below 5 none.
UINT TimeScaleItemOf(int nMinutes)
{
    static const struct
    {
        int nFrom;
        UINT nID;
    } kRanges[] = {{60, ID_TIMESCALE_60}, {30, ID_TIMESCALE_30}, {15, ID_TIMESCALE_15},
                   {10, ID_TIMESCALE_10}, {6, ID_TIMESCALE_6},   {5, ID_TIMESCALE_5}};
    for (const auto& range : kRanges)
        if (nMinutes >= range.nFrom)
            return range.nID;
    return 0;
}

// The text reversed character by character; a surrogate pair stays one character.
CString ReverseCharacters(const CString& strText)
{
    CString strOut;
    int nLength = strText.GetLength();
    for (int i = nLength - 1; i >= 0; i--)
    {
        if (i > 0 && IS_LOW_SURROGATE(strText[i]) && IS_HIGH_SURROGATE(strText[i - 1]))
        {
            strOut += strText[i - 1];
            strOut += strText[i];
            i--;
        }
        else
            strOut += strText[i];
    }
    return strOut;
}

// Adds the icon id when bOn and it is missing, removes it when not bOn.
void SetIconID(CQKVCalendarIconIDs* pIDs, UINT uID, BOOL bOn)
{
    if (bOn && pIDs->FindID(uID) < 0)
        pIDs->Add(uID);
    else if (!bOn)
        pIDs->RemoveID(uID);
}
}   // namespace

INT_PTR CQKVCalendarControl_Custom::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    CQKVCalendarControl_Custom* pThis = const_cast<CQKVCalendarControl_Custom*>(this);
    CQKVCalendarView* pView = pThis->GetActiveView();
    QKV_CALENDAR_HITTESTINFO hitTest;
    if (m_nTooltipMode != 1 || !pView || !pView->HitTestEx(point, &hitTest) || !hitTest.pViewEvent ||
        !hitTest.pViewEvent->GetEvent())
        return CQKVCalendarControl::OnToolHitTest(point, pTI);
    if (!pTI)
        return 333;
    CQKVCalendarViewEvent* pViewEvent = hitTest.pViewEvent;
    CQKVCalendarEvent* pEvent = pViewEvent->GetEvent();
    CString strText;
    strText.Format(_T("[ID = 0x%08X] (%s - %s) %s"), (UINT)pEvent->GetEventID(),
                   (LPCTSTR)pViewEvent->FormatEventTime(pEvent->GetStartTime()),
                   (LPCTSTR)pViewEvent->FormatEventTime(pEvent->GetEndTime()), (LPCTSTR)pEvent->GetSubject());
    pTI->hwnd = m_hWnd;
    pTI->uId = (UINT_PTR)m_hWnd;
    pTI->uFlags |= TTF_IDISHWND | 0x80000000;
    // The framework frees the text after the tooltip took it.
    size_t cb = strText.GetLength() * 2 + 10;
    LPTSTR lpszText = (LPTSTR)malloc(cb);
    if (lpszText)
        lstrcpyn(lpszText, strText, (int)(cb / sizeof(TCHAR)));
    pTI->lpszText = lpszText;
    return 333;
}

IMPLEMENT_DYNCREATE(CDunmarrowView, CQKVCalendarControlView)

namespace
{
// Posted by the view's update: the hidden reminders window is made once the window has been shown.
const UINT WM_DUNMARROW_MAKE_REMINDERS = WM_APP + 0x51;
}   // namespace

BEGIN_MESSAGE_MAP(CDunmarrowView, CQKVCalendarControlView)
    ON_WM_CREATE()
    ON_MESSAGE(WM_DUNMARROW_MAKE_REMINDERS, OnMakeRemindersDialog)
    ON_COMMAND(ID_FILE_PAGE_SETUP, OnFilePageSetup)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
    ON_COMMAND(ID_VIEW_DAY, OnViewDay)
    ON_COMMAND(ID_VIEW_WORKWEEK, OnViewWorkWeek)
    ON_COMMAND(ID_VIEW_WEEK, OnViewWeek)
    ON_COMMAND(ID_VIEW_MONTH, OnViewMonth)
    ON_UPDATE_COMMAND_UI(ID_VIEW_DAY, OnUpdateViewDay)
    ON_UPDATE_COMMAND_UI(ID_VIEW_WORKWEEK, OnUpdateViewWorkWeek)
    ON_UPDATE_COMMAND_UI(ID_VIEW_WEEK, OnUpdateViewWeek)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MONTH, OnUpdateViewMonth)
    ON_COMMAND_RANGE(ID_TIMESCALE_60, ID_TIMESCALE_5, OnTimeScale)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TIMESCALE_60, ID_TIMESCALE_5, OnUpdateTimeScale)
    ON_COMMAND(ID_CHANGE_TIMEZONE, OnChangeTimeZone)
    ON_COMMAND(IDC_TIMEZONE_BUTTON, OnChangeTimeZone)
    ON_COMMAND(ID_VIEW_TIMELINE, OnTimeline)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TIMELINE, OnUpdateTimeline)
    ON_COMMAND(ID_YEAR_MODE, OnYearMode)
    ON_UPDATE_COMMAND_UI(ID_YEAR_MODE, OnUpdateYearMode)
    ON_COMMAND(ID_CAPTIONBAR_MODE, OnCaptionBarMode)
    ON_COMMAND(ID_JUST_FOR_TEST, OnJustForTest)
    ON_COMMAND(ID_REMINDERS, OnReminders)
    ON_UPDATE_COMMAND_UI(ID_REMINDERS, OnUpdateReminders)
    ON_COMMAND(ID_ADD_NEW_EVENT, OnAddNewEvent)
    ON_COMMAND(ID_ADVANCED_OPTIONS, OnAdvancedOptions)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSave)
END_MESSAGE_MAP()

CDunmarrowView::CDunmarrowView() : m_nTimeScale(-1), m_bYearMode(FALSE), m_bShownBeforeTimeline(FALSE)
{
    SetCalendarCtrl(&m_wndCalendar, FALSE);
    CQKVNotifyConnection* pConnection = m_wndCalendar.GetConnection();
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_CONTEXT_MENU, &CDunmarrowView::OnCalendarMouseOrKey);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_LBUTTON_DBLCLICK, &CDunmarrowView::OnCalendarMouseOrKey);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_KEY_DOWN, &CDunmarrowView::OnCalendarMouseOrKey);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION, &CDunmarrowView::OnCalendarUserAction);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_PREPOPULATE, &CDunmarrowView::OnCalendarPrePopulate);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_GET_ITEM_TEXT, &CDunmarrowView::OnGetItemText);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT, &CDunmarrowView::OnBeforeDrawThemeObject);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_THEME_CHANGED, &CDunmarrowView::OnCalendarThemeChanged);
    m_sink.Advise(pConnection, QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK, &CDunmarrowView::OnCaptionBarBeforeClick);
    for (UINT uCode = QKV_NC_CALENDAR_EVENT_ADDED; uCode <= QKV_NC_CALENDAR_PATTERN_CHANGED; uCode++)
        m_sink.Advise(pConnection, uCode, &CDunmarrowView::OnCalendarDataChanged);
    m_wndCalendar.m_bTimelineMode = FALSE;
}

CDunmarrowView::~CDunmarrowView()
{
    if (g_pRemindersDialog)
    {
        if (g_pRemindersDialog->GetSafeHwnd())
            g_pRemindersDialog->DestroyWindow();
        delete g_pRemindersDialog;
        g_pRemindersDialog = NULL;
    }
}

CDunmarrowDoc* CDunmarrowView::GetDocument() const
{
    return DYNAMIC_DOWNCAST(CDunmarrowDoc, m_pDocument);
}

BOOL CDunmarrowView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CQKVCalendarControlView::PreCreateWindow(cs))
        return FALSE;
    cs.style &= ~WS_BORDER;
    return TRUE;
}

int CDunmarrowView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CQKVCalendarControlView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The framework asks the nearest window with tooltips for its tools: the control itself, so that its
    // custom tooltip (mode 1) is found.
    m_wndCalendar.CWnd::EnableToolTips(TRUE);
    if (CDunmarrowDoc* pDoc = GetDocument())
        pDoc->m_pCalendar = &m_wndCalendar;
    m_wndController.SetCalendar(&m_wndCalendar);
    if (!m_wndScrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, 100))
        return -1;
    m_wndScrollBar.SetScrollBarStyle(6);
    SetScrollBarCtrl(&m_wndScrollBar);
    return 0;
}

// Ties the calendar to the frame's date picker and options bar, then sets up the sample's look: the day
// view (shown as the work week) scrolled to the work-day start, "MMMM d" headers, the timeline's colours
// and short caption-bar buttons. It ends in the month view, the view the program opens with.
void CDunmarrowView::OnInitialUpdate()
{
    CQKVCalendarControlView::OnInitialUpdate();

    CMainFrame* pFrame = DYNAMIC_DOWNCAST(CMainFrame, GetParentFrame());
    if (pFrame)
    {
        m_wndController.SetDatePicker(&pFrame->GetDatePickerBar().m_wndDatePicker);
        pFrame->GetOptionsBar().AdviseToCalendar();
    }

    CQKVCalendarOptions* pOptions = m_wndCalendar.GetCalendarOptions();
    if (pOptions)
        m_nTimeScale = pOptions->m_nDayView_ScaleInterval;

    // Every calendar opens at today's weeks. Each view switch below starts from the selection (or the
    // selected events) of the view before it, which, after New or Open, are the replaced calendar's.
    if (CQKVCalendarView* pView = m_wndCalendar.GetActiveView())
    {
        pView->UnselectAllEvents();
        pView->ResetSelection();
    }
    OnViewWorkWeek();
    if (CQKVCalendarDayView* pDayView = AsDayView(m_wndCalendar.GetDayView()))
    {
        pDayView->SetMinColumnWidth(300);
        pDayView->ScrollToWorkDayStart();
        // The work-day start is selected on today rather than on the week's first day, which may lie in
        // the month before: the month view opens at the month of the selected day.
        if (pOptions)
        {
            COleDateTime dtBegin = CQKVCalendarUtils::UpdateTimePart(CQKVCalendarUtils::GetCurrentDateTime(),
                                                                     pOptions->m_dtWorkDayStartTime);
            pDayView->SetSelection(dtBegin, dtBegin + pDayView->GetCellDuration(), FALSE);
        }
    }
    // Hidden until a reminder falls due (at the reminders manager's first tick, seconds after a store opens)
    // or the Reminders command: it is made after the first paint rather than before it.
    if (!g_pRemindersDialog || !g_pRemindersDialog->GetSafeHwnd())
        PostMessage(WM_DUNMARROW_MAKE_REMINDERS);

    CQKVCalendarCaptionBarControl& wndCaptionBar = GetCalendarCaptionBarCtrl();
    if (wndCaptionBar.GetSafeHwnd())
        wndCaptionBar.ShowTimelineButton(TRUE);
    ShowCaptionBar(TRUE);

    const TCHAR szHeader[] = _T("MMMM d");
    for (CQKVCalendarView* pView : {m_wndCalendar.GetDayView(), m_wndCalendar.GetWeekView(), m_wndCalendar.GetMonthView()})
        if (pView)
            pView->SetDayHeaderFormatLong(szHeader);
    m_wndCalendar.SetMonthViewDayHeaderFormatLong(szHeader);
    m_wndCalendar.SetMonthViewDayHeaderFormatShort(_T("d"));

    if (CQKVCalendarTimeLineView* pTimeline = dynamic_cast<CQKVCalendarTimeLineView*>(m_wndCalendar.GetTimeLineView()))
    {
        pTimeline->SetGroupSeparatorColor(0xFFC0C0);
        pTimeline->SetBackgroundColor(0xE0E0E0);
        pTimeline->SetMaxEventTextWidth(1, 400);
        pTimeline->SetMaxEventTextWidth(2, 300);
        pTimeline->SetMaxEventTextWidth(3, 200);
    }

    // The Office 2007 look at the first start; a calendar that New or Open puts in place takes the look the
    // user chose since, which the frame, its bars and the theme box still show.
    SetPaintTheme(pFrame && pFrame->GetTheme() >= 0 ? pFrame->GetTheme() : 3);
    OnViewMonth();

    const TCHAR* const kButtonTexts[] = {_T("D"), _T("W"), _T("M"), _T("TL"), _T("WW"), _T("FW"), _T("III")};
    if (wndCaptionBar.GetSafeHwnd())
        for (int i = 0; i < (int)_countof(kButtonTexts); i++)
            wndCaptionBar.SetButtonText(i, kButtonTexts[i]);
}

void CDunmarrowView::OnAdvancedOptions()
{
    CAdvancedCalendarOptionsDlg dlg(&m_wndCalendar, this);
    dlg.DoModal();
}

void CDunmarrowView::OnFilePrintPreview()
{
    CView::OnFilePrintPreview();
}

void CDunmarrowView::CreateRemindersDialog()
{
    if (!g_pRemindersDialog)
        g_pRemindersDialog = new CQKVCalendarRemindersDialog(NULL, 9085);
    else if (g_pRemindersDialog->GetSafeHwnd())
        return;
    if (g_pRemindersDialog->Create(NULL))
    {
        g_pRemindersDialog->CenterWindow();
        // Attached, it lists the calendar's due reminders and comes up by itself when one falls due.
        g_pRemindersDialog->SetCalendar(&m_wndCalendar);
    }
}

void CDunmarrowView::SetPaintTheme(int nTheme)
{
    CQKVCalendarControl::CUpdateContext update(&m_wndCalendar, 1 | 4);
    const BOOL bWasOffice2007 = IsOffice2007Theme();
    m_wndCalendar.SetPaintTheme(nTheme);
    if (nTheme == 3 && m_wndCalendar.GetTheme())
    {
        AskThemeForObjects();
        if (CQKVImageManager* pImages = m_wndCalendar.GetTheme()->GetImageManager())
        {
            pImages->SetIcon(IDI_EVENT_FLAG, (UINT)-4, 16, 16);
            pImages->SetIcon(IDI_EVENT_STAR, (UINT)-5, 16, 16);
        }
    }
    // Events get their icons as the view populates, and only in the Office 2007 look: the ones shown got
    // theirs, or none, for the look before.
    if (IsOffice2007Theme() != bWasOffice2007)
        m_wndCalendar.Populate();
    // Style 6 draws the bar in the Office 2007 look; 0 follows the command bars' theme.
    m_wndScrollBar.SetScrollBarStyle(nTheme == 3 ? 6 : 0);
    if (m_wndScrollBar.GetSafeHwnd())
        m_wndScrollBar.Invalidate();
}

void CDunmarrowView::SetTooltipMode(int nMode)
{
    m_wndCalendar.m_nTooltipMode = nMode;
    if (nMode != 0 && m_wndCalendar.IsToolTipVisible())
        m_wndCalendar.HideToolTip();
    m_wndCalendar.EnableToolTips(nMode == 0);
}

void CDunmarrowView::SwitchView(int nViewType)
{
    m_wndCalendar.SwitchActiveView(nViewType);
    if (CMainFrame* pFrame = DYNAMIC_DOWNCAST(CMainFrame, GetParentFrame()))
        pFrame->GetOptionsBar().ApplyViewOptions(nViewType);
}

BOOL CDunmarrowView::IsActiveViewType(int nViewType)
{
    CQKVCalendarView* pView = m_wndCalendar.GetActiveView();
    return pView && pView->GetViewType() == nViewType;
}

BOOL CDunmarrowView::IsTimelineAtScale(int nScale)
{
    return IsActiveViewType(qkvCalendarTimeLineView) && m_wndCalendar.GetTimelineScale() == nScale;
}

void CDunmarrowView::SwitchToTimeline(int nScale)
{
    m_wndCalendar.m_bTimelineMode = TRUE;
    m_wndCalendar.m_nTimelineScale = nScale;
    SwitchView(qkvCalendarTimeLineView);
    if (CQKVCalendarTimeLineView* pTimeline = dynamic_cast<CQKVCalendarTimeLineView*>(m_wndCalendar.GetActiveView()))
    {
        pTimeline->SetStartViewDate(CQKVCalendarUtils::GetCurrentDateTime());
        pTimeline->SetTimeScaleID(nScale);
    }
    RefreshCaptionBar();
}

// The caption bar reads the timeline's scale when the view changes, before the scale is set: it looks
// again once the timeline shows its scale.
void CDunmarrowView::RefreshCaptionBar()
{
    CQKVCalendarCaptionBarControl& wndCaptionBar = GetCalendarCaptionBarCtrl();
    if (CQKVCalendarCaptionBarTheme* pTheme = wndCaptionBar.GetSafeHwnd() ? wndCaptionBar.GetTheme() : NULL)
    {
        pTheme->UpdateControlsState();
        pTheme->Redraw(FALSE);
    }
}

void CDunmarrowView::OnViewCommand(int nViewType, int nRememberedScale, int nTimelineScale)
{
    m_wndCalendar.m_nTimelineScale = nRememberedScale;
    if (m_wndCalendar.m_bTimelineMode)
    {
        SwitchToTimeline(nTimelineScale);
        return;
    }
    CQKVCalendarView* pView = m_wndCalendar.GetActiveView();
    if (pView && pView->GetViewType() != nViewType)
    {
        SwitchView(nViewType);
        if (nViewType == qkvCalendarDayView || nViewType == qkvCalendarWorkWeekView)
            ApplyTimeScale();
    }
}

void CDunmarrowView::OnViewDay() { OnViewCommand(qkvCalendarDayView, 1, 1); }
void CDunmarrowView::OnViewWorkWeek() { OnViewCommand(qkvCalendarWorkWeekView, 2, 4); }
void CDunmarrowView::OnViewWeek() { OnViewCommand(qkvCalendarWeekView, 2, 2); }
void CDunmarrowView::OnViewMonth() { OnViewCommand(qkvCalendarMonthView, 3, 3); }

void CDunmarrowView::OnUpdateViewDay(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsActiveViewType(qkvCalendarDayView) || IsTimelineAtScale(1));
}

void CDunmarrowView::OnUpdateViewWorkWeek(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsActiveViewType(qkvCalendarWorkWeekView) || IsTimelineAtScale(2));
}

void CDunmarrowView::OnUpdateViewWeek(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsActiveViewType(qkvCalendarWeekView));
}

void CDunmarrowView::OnUpdateViewMonth(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(IsActiveViewType(qkvCalendarMonthView) || IsTimelineAtScale(3));
}

void CDunmarrowView::SetTimeScale(int nMinutes)
{
    m_nTimeScale = nMinutes;
    ApplyTimeScale();
}

void CDunmarrowView::ApplyTimeScale()
{
    if (m_nTimeScale <= 0)
        return;
    if (CQKVCalendarDayView* pDayView = AsDayView(m_wndCalendar.GetActiveView()))
    {
        pDayView->SetScaleInterval(COleDateTimeSpan(0, m_nTimeScale / 60, m_nTimeScale % 60, 0));
    }
    else if (CQKVCalendarOptions* pOptions = m_wndCalendar.GetCalendarOptions())
    {
        pOptions->m_nDayView_ScaleInterval = m_nTimeScale;
        pOptions->OnOptionsChanged();
    }
}

void CDunmarrowView::OnTimeScale(UINT nID)
{
    SetTimeScale(kTimeScaleMinutes[nID - ID_TIMESCALE_60]);
}

void CDunmarrowView::OnUpdateTimeScale(CCmdUI* pCmdUI)
{
    CQKVCalendarDayView* pDayView = AsDayView(m_wndCalendar.GetActiveView());
    pCmdUI->Enable(pDayView != NULL);
    int nMinutes = 0;
    if (pDayView)
        nMinutes = (int)(pDayView->GetScaleInterval().GetTotalSeconds() / 60.0 + 0.5);
    pCmdUI->SetCheck(pDayView && nMinutes == kTimeScaleMinutes[pCmdUI->m_nID - ID_TIMESCALE_60]);
}

void CDunmarrowView::OnChangeTimeZone()
{
    CQKVCalendarOptions* pOptions = m_wndCalendar.GetCalendarOptions();
    if (!pOptions)
        return;
    CQKVCalendarTimeScalePropertiesDlg dlg(this, 9084);
    dlg.m_strScaleLabel = pOptions->m_strDayView_ScaleLabel;
    dlg.m_bShowScale2 = pOptions->m_bDayView_Scale2Visible;
    dlg.m_strScale2Label = pOptions->m_strDayView_Scale2Label;
    dlg.m_tziScale2 = pOptions->m_tziDayView_Scale2TimeZone;
    if (dlg.DoModal() != IDOK)
        return;
    pOptions->m_strDayView_ScaleLabel = dlg.m_strScaleLabel;
    pOptions->m_bDayView_Scale2Visible = dlg.m_bShowScale2;
    if (dlg.m_bShowScale2)
    {
        pOptions->m_strDayView_Scale2Label = dlg.m_strScale2Label;
        pOptions->m_tziDayView_Scale2TimeZone = dlg.m_tziScale2;
    }
    pOptions->OnOptionsChanged();
    m_wndCalendar.Populate();
}

void CDunmarrowView::OnTimeline()
{
    BeforeTimelineToggle();
    m_wndCalendar.ToggleTimelineMode();
    RefreshCaptionBar();
}

// The control comes back from the timeline at the timeline's selection, or at today without one: the days
// the user left are handed to it, unless a selection made in the timeline says where to go.
void CDunmarrowView::BeforeTimelineToggle()
{
    CQKVCalendarView* pView = m_wndCalendar.GetActiveView();
    if (!pView)
        return;
    if (!m_wndCalendar.m_bTimelineMode)
    {
        // The selection when it lies among the days shown, else the first of them.
        const int nDays = pView->GetViewDayCount();
        COleDateTime dtBegin, dtEnd;
        BOOL bAllDay = FALSE;
        if (nDays > 0 && (!pView->GetSelection(&dtBegin, &dtEnd, &bAllDay) ||
                          dtBegin < CQKVCalendarUtils::ResetTime(pView->GetViewDayDate(0)) ||
                          dtBegin >= CQKVCalendarUtils::ResetTime(pView->GetViewDayDate(nDays - 1)) + COleDateTimeSpan(1, 0, 0, 0)))
        {
            dtBegin = CQKVCalendarUtils::ResetTime(pView->GetViewDayDate(0));
            dtEnd = dtBegin + COleDateTimeSpan(1, 0, 0, 0);
        }
        m_bShownBeforeTimeline = nDays > 0;
        m_dtShownBeforeTimeline[0] = dtBegin;
        m_dtShownBeforeTimeline[1] = dtEnd;
        return;
    }
    if (m_bShownBeforeTimeline && !pView->GetSelection() && !pView->HasSelectedViewEvent())
        pView->SetSelection(m_dtShownBeforeTimeline[0], m_dtShownBeforeTimeline[1], TRUE);
    m_bShownBeforeTimeline = FALSE;
}

void CDunmarrowView::OnCaptionBarBeforeClick(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam)
{
    const BOOL* pbHandled = reinterpret_cast<const BOOL*>(lParam);
    if (dwCode == QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK && wParam == qkvCalendarCaptionBar_TimelineButton &&
        !(pbHandled && *pbHandled))
        BeforeTimelineToggle();
}

void CDunmarrowView::OnUpdateTimeline(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_wndCalendar.m_bTimelineMode);
}

// Toggles year mode: the year picker bar (this year's twelve months, scrollable two years either way)
// takes the place of the usual date picker as the calendar's picker, with the day view and no view
// buttons; leaving it brings back the date picker bar and the month view.
void CDunmarrowView::OnYearMode()
{
    m_bYearMode = !m_bYearMode;
    COleDateTime dtToday = CQKVCalendarUtils::GetCurrentDateTime();
    int nYear = dtToday.GetYear();
    COleDateTime dtYearBegin(nYear, 1, 1, 0, 0, 0), dtYearEnd(nYear, 12, 31, 0, 0, 0);
    COleDateTime dtSpanBegin(nYear - 2, 1, 1, 0, 0, 0), dtSpanEnd(nYear + 2, 12, 31, 0, 0, 0);

    CMainFrame* pFrame = DYNAMIC_DOWNCAST(CMainFrame, GetParentFrame());
    if (pFrame)
    {
        CDatePickerDialogBar& wndDays = pFrame->GetDatePickerBar();
        CDatePickerDialogBar& wndYear = pFrame->GetYearDatePickerBar();
        if (m_bYearMode)
        {
            if (wndDays.IsWindowVisible())
                pFrame->ShowControlBar(&wndDays, FALSE, FALSE);
            if (!wndYear.IsWindowVisible())
                pFrame->ShowControlBar(&wndYear, TRUE, FALSE);
            wndYear.m_wndDatePicker.SetRangeDates(dtYearBegin, dtYearEnd, dtSpanBegin, dtSpanEnd);
            m_wndController.SetDatePicker(&wndYear.m_wndDatePicker);
            wndYear.m_wndDatePicker.SetGridSize(2, 6, TRUE);
            OnViewDay();
            ShowSwitchViewButtons(FALSE);
        }
        else
        {
            if (!wndDays.IsWindowVisible())
                pFrame->ShowControlBar(&wndDays, TRUE, FALSE);
            if (wndYear.IsWindowVisible())
                pFrame->ShowControlBar(&wndYear, FALSE, FALSE);
            m_wndController.SetDatePicker(&wndDays.m_wndDatePicker);
            OnViewMonth();
            ShowSwitchViewButtons(TRUE);
        }
    }
    OnCaptionBarMode();
}

void CDunmarrowView::OnUpdateYearMode(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bYearMode);
}

void CDunmarrowView::OnCaptionBarMode()
{
    CQKVCalendarCaptionBarControl& wndCaptionBar = GetCalendarCaptionBarCtrl();
    if (wndCaptionBar.GetSafeHwnd())
        wndCaptionBar.SetOneLineMode(!wndCaptionBar.IsOneLineMode());
}

void CDunmarrowView::ShowSwitchViewButtons(BOOL bShow)
{
    CQKVCalendarCaptionBarControl& wndCaptionBar = GetCalendarCaptionBarCtrl();
    if (wndCaptionBar.GetSafeHwnd() && wndCaptionBar.GetTheme())
        wndCaptionBar.GetTheme()->ShowSwitchViewButtons(bShow);
}

void CDunmarrowView::OnJustForTest() {}

LRESULT CDunmarrowView::OnMakeRemindersDialog(WPARAM, LPARAM)
{
    CreateRemindersDialog();
    return 0;
}

void CDunmarrowView::OnReminders()
{
    CreateRemindersDialog();
    if (g_pRemindersDialog && g_pRemindersDialog->GetSafeHwnd())
    {
        g_pRemindersDialog->ShowWindow(SW_SHOWNORMAL);
        // Showing it does not raise it: the frame may lie over it (a window manager is not asked to keep a
        // window with its own task-bar button above its owner), and the command is to bring it back.
        g_pRemindersDialog->SetForegroundWindow();
    }
}

void CDunmarrowView::OnUpdateReminders(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_wndCalendar.IsRemindersEnabled());
}

void CDunmarrowView::OnAddNewEvent()
{
    CQKVCalendarEventPropertiesDlg dlg(&m_wndCalendar, TRUE, this, NULL, 9082, CQKVCalendarUtils::GetCurrentDateTime());
    dlg.DoModal();
}

void CDunmarrowView::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetDataProviderType(m_wndCalendar.GetDataProvider()) == 1);
}

BOOL CDunmarrowView::SaveMemoryProvider()
{
    CQKVCalendarData* pData = m_wndCalendar.GetDataProvider();
    if (pData->Save())
        return TRUE;
    CString strText;
    strText.Format(_T("%s cannot create file: \n%s"), (LPCTSTR)GetDataProviderName(1), (LPCTSTR)pData->GetDataSource());
    AfxMessageBox(strText, MB_OK);
    return FALSE;
}

void CDunmarrowView::OnFileSave()
{
    CQKVCalendarData* pData = m_wndCalendar.GetDataProvider();
    if (GetDataProviderType(pData) != 1)
        return;
    // The event whose subject is still being typed shows as part of the calendar: it is saved with it.
    if (CDunmarrowDoc* pDoc = GetDocument())
        pDoc->CommitSubjectEdit();
    // A calendar without a file has nowhere to go: Save asks where, as Save As does.
    if (pData->GetDataSource().IsEmpty())
    {
        OnFileSaveAs();
        return;
    }
    SaveMemoryProvider();
}

void CDunmarrowView::OnFileSaveAs()
{
    SaveCalendarAs();
}

BOOL CDunmarrowView::SaveCalendarAs(BOOL bRecordFile)
{
    CQKVCalendarData* pData = m_wndCalendar.GetDataProvider();
    if (GetDataProviderType(pData) != 1)
        return FALSE;
    if (CDunmarrowDoc* pDoc = GetDocument())
        pDoc->CommitSubjectEdit();
    CDataProvidersOptions dlg(AfxGetMainWnd());
    dlg.m_strCaption = _T("Save calendar data as:");
    dlg.m_bOpenFileBrowsing = FALSE;
    dlg.m_nAllowedProviders = CDataProvidersOptions::allowMemoryOnly;
    dlg.m_bConfirmOverwrite = TRUE;
    dlg.m_bWriteRegistry = FALSE;
    // Offered: the calendar's own file (none for one kept in memory), not the one the settings name, which
    // may be a file that just failed to open.
    dlg.m_bReadRegistry = FALSE;
    dlg.m_strConnectionString = pData->GetConnectionString();
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The chosen file is written and becomes the provider's and the document's.
    CString strOld = pData->GetConnectionString();
    pData->SetConnectionString(dlg.m_strConnectionString);
    if (!SaveMemoryProvider())
    {
        pData->SetConnectionString(strOld);
        return FALSE;
    }
    if (bRecordFile)
        dlg.WriteSettings();
    if (CDunmarrowDoc* pDoc = GetDocument())
    {
        pDoc->SetDocumentFile(pData->GetDataSource());
        pDoc->SetModifiedFlag(FALSE);
    }
    return TRUE;
}

void CDunmarrowView::AddNewEventAt(const QKV_CALENDAR_HITTESTINFO& hitTest)
{
    CQKVCalendarEventPropertiesDlg dlg(&m_wndCalendar, TRUE, this, NULL, 9082, hitTest.dt);
    dlg.DoModal();
}

BOOL CDunmarrowView::IsOffice2007Theme() const
{
    return dynamic_cast<CQKVCalendarThemeOffice2007*>(m_wndCalendar.GetTheme()) != NULL;
}

void CDunmarrowView::EditEventCopy(CQKVCalendarEvent* pEvent, int nPreset)
{
    CQKVCalendarEventPtr ptrCopy = pEvent ? pEvent->CloneEvent() : CQKVCalendarEventPtr();
    if (!ptrCopy)
        return;
    CQKVCalendarEventPropertiesDlg dlg(&m_wndCalendar, FALSE, this, ptrCopy, 9082, CQKVCalendarUtils::GetCurrentDateTime());
    if (nPreset != presetDialogs)
        dlg.m_bOccurrence = nPreset == presetOccurrence;
    dlg.DoModal();
}

UINT CDunmarrowView::TrackContextMenu(CMenu& menu, CPoint ptClient)
{
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return 0;
    UINT nChosen = 0;
    if (DunmarrowTestProbe::TakePopupChoice(pPopup, &nChosen))
        return nChosen;
    m_wndCalendar.ClientToScreen(&ptClient);
    return CQKVCommandBars::TrackPopupMenu(pPopup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, ptClient.x,
                                          ptClient.y, this);
}

// The right-click menu for what was hit: an event gets its own menu, the day view its time-scale menu
// with the current scale ticked, and the other views the go-to-day / new-event menu. The event is held
// while its menu is open, since a command (or a refresh behind the menu) may drop it from the view.
void CDunmarrowView::OnContextMenuAt(const QKV_CALENDAR_HITTESTINFO& hitTest, CPoint ptClient)
{
    CQKVCalendarView* pView = m_wndCalendar.GetActiveView();
    CMenu menu;
    if (hitTest.pViewEvent)
    {
        CQKVCalendarEvent* pEvent = hitTest.pViewEvent->GetEvent();
        if (!pEvent || !menu.LoadMenu(IDR_MENU_EVENT))
            return;
        CQKVCalendarEventPtr ptrHold(pEvent, TRUE);
        switch (TrackContextMenu(menu, ptClient))
        {
        case ID_EVENT_DELETE:
            m_wndCalendar.DeleteSelectedEvents(hitTest.pViewEvent);
            m_wndCalendar.Populate();
            break;
        case ID_EVENT_PROPERTIES:
        {
            CQKVCalendarControl::CUpdateContext update(&m_wndCalendar, 5);
            EditEventCopy(pEvent, presetOccurrence);
            break;
        }
        case ID_EVENT_COPY:
            if (CQKVCalendarView* pActive = m_wndCalendar.GetActiveView())
            {
                pActive->SelectEvent(pEvent, TRUE);
                // The timeline keeps its events outside days, where selecting by event finds none.
                if (!hitTest.pViewEvent->IsSelected())
                    pActive->SelectViewEvent(hitTest.pViewEvent, TRUE);
            }
            m_wndCalendar.Copy();
            break;
        }
        return;
    }

    if (CQKVCalendarDayView* pDayView = AsDayView(pView))
    {
        if (!menu.LoadMenu(IDR_MENU_DAYVIEW))
            return;
        int nMinutes = (int)(pDayView->GetScaleInterval().GetTotalSeconds() / 60.0 + 0.5);
        if (UINT nTicked = TimeScaleItemOf(nMinutes))
            menu.CheckMenuItem(nTicked, MF_BYCOMMAND | MF_CHECKED);
        UINT nCommand = TrackContextMenu(menu, ptClient);
        if (nCommand)
            SendMessage(WM_COMMAND, nCommand);
        return;
    }

    if (!menu.LoadMenu(IDR_MENU_OTHERVIEW))
        return;
    const BOOL bTimeline = pView && pView->GetViewType() == qkvCalendarTimeLineView;
    if (bTimeline)
        menu.GetSubMenu(0)->DeleteMenu(ID_GOTO_THIS_DAY, MF_BYCOMMAND);
    switch (TrackContextMenu(menu, ptClient))
    {
    case ID_GOTO_THIS_DAY:
        // The options bar is not told: it keeps the settings of the view it shows.
        m_wndCalendar.SwitchActiveView(qkvCalendarDayView);
        if (CQKVCalendarView* pDay = AsDayView(m_wndCalendar.GetActiveView()))
        {
            pDay->ResetSelection();
            pDay->ShowDay(hitTest.dt, TRUE);
        }
        break;
    case ID_ADD_NEW_EVENT:
        if (bTimeline)
            AddNewEventAt(hitTest);
        else
            OnAddNewEvent();
        break;
    }
}

void CDunmarrowView::OnDoubleClickAt(const QKV_CALENDAR_HITTESTINFO& hitTest)
{
    if (hitTest.pViewEvent)
    {
        if (hitTest.pViewEvent->IsShowingToolTip())
            hitTest.pViewEvent->HideToolTip();
        EditEventCopy(hitTest.pViewEvent->GetEvent(), presetSeries);
    }
    else if (hitTest.uHitCode & 3)
    {
        OnAddNewEvent();
    }
}

void CDunmarrowView::OnCalendarMouseOrKey(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM /*lParam*/)
{
    if (dwCode != QKV_NC_CALENDAR_CONTEXT_MENU && dwCode != QKV_NC_CALENDAR_LBUTTON_DBLCLICK &&
        dwCode != QKV_NC_CALENDAR_KEY_DOWN)
        return;
    CQKVCalendarView* pView = m_wndCalendar.GetActiveView();
    if (!pView)
        return;

    if (dwCode == QKV_NC_CALENDAR_KEY_DOWN)
    {
        if (wParam != VK_RETURN || pView->IsEditingSubject() || pView->GetDraggingMode() != 0)
            return;
        CQKVCalendarViewEvents* pSelected = pView->GetSelectedViewEvents();
        CQKVCalendarViewEvent* pFirst = pSelected && pSelected->GetCount() > 0 ? pSelected->GetAt(0) : NULL;
        if (pFirst && pFirst->GetEvent())
            EditEventCopy(pFirst->GetEvent(), presetDialogs);
        else
            OnAddNewEvent();
        return;
    }

    CPoint point((short)LOWORD(wParam), (short)HIWORD(wParam));
    QKV_CALENDAR_HITTESTINFO hitTest;
    if (!pView->HitTestEx(point, &hitTest))
        return;
    if (dwCode == QKV_NC_CALENDAR_CONTEXT_MENU)
        OnContextMenuAt(hitTest, point);
    else
        OnDoubleClickAt(hitTest);
}

void CDunmarrowView::OnCalendarUserAction(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam)
{
    QKV_EDIT_OPERATION_PARAMS* pParams = (QKV_EDIT_OPERATION_PARAMS*)wParam;
    BOOL* pbCancel = (BOOL*)lParam;
    if (dwCode != QKV_NC_CALENDAR_BEFORE_EDIT_OPERATION || !pParams || !pbCancel || *pbCancel ||
        pParams->eOperation != qkvCalendarEO_DeleteEvent || !pParams->pEventViews ||
        pParams->pEventViews->GetCount() < 1)
        return;
    CQKVCalendarViewEvent* pViewEvent = pParams->pEventViews->GetAt(0);
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->GetEvent() : NULL;
    if (!pEvent || pEvent->GetRecurrenceState() != qkvCalendarRecurrenceNotRecurring)
        return;
    CString strQuestion;
    strQuestion.Format(_T("Would you like to delete event: \"%s\" ?"), (LPCTSTR)pEvent->GetSubject());
    if (AfxMessageBox(strQuestion, MB_YESNO) != IDYES)
        *pbCancel = TRUE;
}

void CDunmarrowView::OnCalendarPrePopulate(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM lParam)
{
    CQKVCalendarEvents* pEvents = (CQKVCalendarEvents*)lParam;
    if (dwCode != QKV_NC_CALENDAR_PREPOPULATE || !pEvents || !IsOffice2007Theme())
        return;
    for (int i = 0; i < pEvents->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = pEvents->GetAt(i);
        CQKVCalendarIconIDs* pIDs = pEvent ? pEvent->GetIconIDs() : NULL;
        if (!pIDs)
            continue;
        SetIconID(pIDs, (UINT)-1, pEvent->IsReminder());
        SetIconID(pIDs, (UINT)-4, pEvent->IsMeeting());
        SetIconID(pIDs, (UINT)-5, pEvent->IsPrivate());
    }
}

void CDunmarrowView::OnGetItemText(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM /*lParam*/)
{
    QKV_CALENDAR_GET_ITEM_TEXT_PARAMS* pParams = (QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam;
    if (dwCode != QKV_NC_CALENDAR_GET_ITEM_TEXT || !pParams || !pParams->pstrText)
        return;
    if (pParams->nItem == qkvCalendarItemTextMarkupTemplate)
        *pParams->pstrText = g_szDynamicMarkupTemplate;
    else if (pParams->nItem == qkvCalendarItemTextSubject)
        *pParams->pstrText = ReverseCharacters(*pParams->pstrText);
}

namespace
{
// The theme's item kinds the view customises: the day view's events and the month view's days.
const int kThemeDayViewEvent = 128;
const int kThemeMonthDay = 0x1000;
const int kThemeObjects = kThemeDayViewEvent | kThemeMonthDay;
int g_nStruckOutCount = 0;

// The icon-title font, bold, 8 points, struck out; made once for the process.
CFont* StruckOutFont()
{
    static CFont font;
    if (!font.GetSafeHandle())
    {
        LOGFONT lf = {};
        ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
        lf.lfWeight = FW_BOLD;
        lf.lfHeight = 80;
        lf.lfStrikeOut = TRUE;
        font.CreatePointFontIndirect(&lf);
    }
    return &font;
}

// The day-view part that draws the view event.
CQKVCalendarThemeOffice2007::CTOEvent* DayViewEventPartOf(CQKVCalendarThemeOffice2007* pTheme,
                                                          CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarTheme::CTODayView* pView = pTheme->GetDayViewPartX();
    CQKVCalendarTheme::CTODayViewDay* pDay = pView ? pView->GetDayPart() : NULL;
    CQKVCalendarTheme::CTODayViewDayGroup* pGroup = pDay ? pDay->GetGroupPart() : NULL;
    CQKVCalendarTheme::CTOEvent* pPart = NULL;
    if (pGroup)
        pPart = pViewEvent->IsMultidayEvent() ? pGroup->GetMultiDayEventPart() : pGroup->GetSingleDayEventPart();
    return dynamic_cast<CQKVCalendarThemeOffice2007::CTOEvent*>(pPart);
}
}   // namespace

void CDunmarrowView::OnCalendarDataChanged(QKV_NOTIFY_CODE /*dwCode*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (CDunmarrowDoc* pDoc = GetDocument())
        pDoc->OnCalendarDataChanged();
}

void CDunmarrowView::OnCalendarThemeChanged(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (dwCode == QKV_NC_CALENDAR_THEME_CHANGED)
        AskThemeForObjects();
}

// An Office 2007 theme is asked to announce the objects the view customises before it draws them.
void CDunmarrowView::AskThemeForObjects()
{
    CQKVCalendarTheme* pTheme = m_wndCalendar.GetTheme();
    if (IsOffice2007Theme() && (pTheme->GetFlags() & kThemeObjects) != kThemeObjects)
        pTheme->SetFlags(pTheme->GetFlags() | kThemeObjects);
}

// The theme restores a part's values after each object, so what is set here holds for that object only.
void CDunmarrowView::OnBeforeDrawThemeObject(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam)
{
    CQKVCalendarThemeOffice2007* pTheme = dynamic_cast<CQKVCalendarThemeOffice2007*>(m_wndCalendar.GetTheme());
    if (dwCode != QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT || !pTheme || !lParam)
        return;
    const int nKind = (int)wParam;
    if (nKind == kThemeDayViewEvent)
    {
        CQKVCalendarViewEvent* pViewEvent = (CQKVCalendarDayViewEvent*)lParam;
        CQKVCalendarEvent* pEvent = pViewEvent->GetEvent();
        if (!pEvent || pEvent->GetSubject().Left(1) != _T("*"))
            return;
        CQKVCalendarThemeOffice2007::CTOEvent* pPart = DayViewEventPartOf(pTheme, pViewEvent);
        if (!pPart)
            return;
        // The subject and the location, selected or not.
        CFont* pFont = StruckOutFont();
        for (CQKVCalendarThemeOffice2007::CTOEvent::CEventFontsColorsSet* pSet : {&pPart->m_fcsetNormal, &pPart->m_fcsetSelected})
        {
            pSet->fcsetSubject.m_fntFont.SetCustomValue(pFont);
            pSet->fcsetLocation.m_fntFont.SetCustomValue(pFont);
        }
        g_nStruckOutCount++;
    }
    else if (nKind == kThemeMonthDay)
    {
        if (((CQKVCalendarMonthViewDay*)lParam)->GetDayDate().GetDayOfWeek() != 3)
            return;
        CQKVCalendarTheme::CTODay* pDayPart =
            pTheme->GetMonthViewPartX() ? pTheme->GetMonthViewPartX()->GetDayPart() : NULL;
        CQKVCalendarThemeOffice2007::CTODay* pPart = dynamic_cast<CQKVCalendarThemeOffice2007::CTODay*>(pDayPart);
        if (!pPart)
            return;
        // Tuesdays: reddish backgrounds, a cyan selection.
        pPart->m_clrBackgroundDark.SetCustomValue(0x8080C4);
        pPart->m_clrBackgroundLight.SetCustomValue(0x8080E6);
        pPart->m_clrBackgroundSelected.SetCustomValue(0xE4E480);
    }
}

int CDunmarrowView::TakeStruckOutCount()
{
    int nCount = g_nStruckOutCount;
    g_nStruckOutCount = 0;
    return nCount;
}
