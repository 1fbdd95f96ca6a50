#include "DunmarrowView.h"

#include "DataProvidersOptions.h"
#include "DunmarrowApp.h"
#include "DunmarrowDoc.h"
#include "MainFrm.h"
#include "resource.h"

#include "calendar/QKVCalendarCaptionBarTheme.h"
#include "calendar/QKVCalendarData.h"
#include "calendar/QKVCalendarDayView.h"
#include "calendar/QKVCalendarEventPropertiesDlg.h"
#include "calendar/QKVCalendarOptions.h"
#include "calendar/QKVCalendarRemindersDialog.h"
#include "calendar/QKVCalendarTheme.h"
#include "calendar/QKVCalendarTimeScalePropertiesDlg.h"
#include "calendar/QKVCalendarUtils.h"
#include "calendar/QKVCalendarView.h"
#include "common/QKVImageManager.h"
#include "datepicker/QKVDatePickerControl.h"

CQKVCalendarRemindersDialog* g_pRemindersDialog = NULL;

namespace
{
const int kTimeScaleMinutes[] = {60, 30, 15, 10, 6, 5};   // ID_TIMESCALE_60 .. ID_TIMESCALE_5

CQKVCalendarDayView* AsDayView(CQKVCalendarView* pView)
{
    return dynamic_cast<CQKVCalendarDayView*>(pView);
}
}   // namespace

IMPLEMENT_DYNCREATE(CDunmarrowView, CQKVCalendarControlView)

BEGIN_MESSAGE_MAP(CDunmarrowView, CQKVCalendarControlView)
    ON_WM_CREATE()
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
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateFileSave)
END_MESSAGE_MAP()

CDunmarrowView::CDunmarrowView() : m_nTimeScale(-1), m_bYearMode(FALSE)
{
    SetCalendarCtrl(&m_wndCalendar, FALSE);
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
    EnableToolTips(TRUE);
    if (CDunmarrowDoc* pDoc = GetDocument())
        pDoc->m_pCalendar = &m_wndCalendar;
    return 0;
}

void CDunmarrowView::OnInitialUpdate()
{
    CQKVCalendarControlView::OnInitialUpdate();

    CMainFrame* pFrame = DYNAMIC_DOWNCAST(CMainFrame, GetParentFrame());
    if (pFrame)
        pFrame->GetOptionsBar().AdviseToCalendar();

    if (CQKVCalendarOptions* pOptions = m_wndCalendar.GetCalendarOptions())
        m_nTimeScale = pOptions->m_nDayView_ScaleInterval;

    OnViewWorkWeek();
    if (CQKVCalendarDayView* pDayView = AsDayView(m_wndCalendar.GetDayView()))
    {
        pDayView->SetMinColumnWidth(300);
        pDayView->ScrollToWorkDayStart();
    }
    CreateRemindersDialog();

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

    SetPaintTheme(3);
    OnViewMonth();

    const TCHAR* const kButtonTexts[] = {_T("D"), _T("W"), _T("M"), _T("TL"), _T("WW"), _T("FW"), _T("III")};
    if (wndCaptionBar.GetSafeHwnd())
        for (int i = 0; i < (int)_countof(kButtonTexts); i++)
            wndCaptionBar.SetButtonText(i, kButtonTexts[i]);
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
    m_wndCalendar.SetPaintTheme(nTheme);
    if (nTheme == 3 && m_wndCalendar.GetTheme())
    {
        if (CQKVImageManager* pImages = m_wndCalendar.GetTheme()->GetImageManager())
        {
            pImages->SetIcon(IDI_EVENT_FLAG, (UINT)-4, 16, 16);
            pImages->SetIcon(IDI_EVENT_STAR, (UINT)-5, 16, 16);
        }
    }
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
    // The timeline view, once the control has one, starts at now with that scale.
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
    m_wndCalendar.ToggleTimelineMode();
}

void CDunmarrowView::OnUpdateTimeline(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_wndCalendar.m_bTimelineMode);
}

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

void CDunmarrowView::OnReminders()
{
    if (g_pRemindersDialog && g_pRemindersDialog->GetSafeHwnd())
        g_pRemindersDialog->ShowWindow(SW_SHOWNORMAL);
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
    CQKVCalendarData* pData = m_wndCalendar.GetDataProvider();
    if (GetDataProviderType(pData) != 1)
        return;
    CDataProvidersOptions dlg(AfxGetMainWnd());
    dlg.m_strCaption = _T("Save calendar data as:");
    dlg.m_bOpenFileBrowsing = FALSE;
    dlg.m_nAllowedProviders = CDataProvidersOptions::allowMemoryOnly;
    dlg.m_bConfirmOverwrite = TRUE;
    if (dlg.DoModal() != IDOK)
        return;
    // The chosen file is written and becomes the provider's and the document's.
    CString strOld = pData->GetConnectionString();
    pData->SetConnectionString(dlg.m_strConnectionString);
    if (!SaveMemoryProvider())
    {
        pData->SetConnectionString(strOld);
        return;
    }
    if (CDunmarrowDoc* pDoc = GetDocument())
        pDoc->SetDocumentFile(pData->GetDataSource());
}
