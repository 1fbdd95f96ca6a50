#include "datepicker/QKVCalendarController.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "common/QKVSmartPtr.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerDaysCollection.h"
#include "datepicker/QKVDatePickerPaintManager.h"

#include <framework/Clock.h>

#include <algorithm>
#include <map>

IMPLEMENT_DYNCREATE(CQKVCalendarController, CCmdTarget)

namespace
{
namespace U = CQKVCalendarUtils;

const int MAX_PICKER_SELECTION = 448;         // 64 weeks, the most the month view shows
const DWORD IDLE_TIMEOUT = 5000;              // ticks without resources before the timer stops
const DWORD REDRAW_PERIOD = 500;              // the picker is redrawn at most this often while filling
const DWORD SELF_CLEAR_PERIOD = 5 * 60 * 1000;
const int HASH_SIZE = 503;

// The windowless timers' callback finds its cache here.
std::map<UINT_PTR, CQKVCalendarController::CQKVDayInfoCache*>& TimerMap()
{
    static std::map<UINT_PTR, CQKVCalendarController::CQKVDayInfoCache*> s_map;
    return s_map;
}

int DayOf(const COleDateTime& dt)
{
    return (int)(DATE)dt;
}

COleDateTime DateOf(int nDay)
{
    return COleDateTime((DATE)nDay);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// The day-information cache

CQKVCalendarController::CQKVDayInfoCache::CQKVDayInfoCache(CQKVCalendarController* pOwner)
    : m_mapDaysInfo(10), m_mapQueue(10), m_pOwner(pOwner), m_uTimerID(0), m_dwLastRedrawTime(0),
      m_dwLastSelfClearTime(0), m_dwWaitingDataBeginTime(0), m_nDataVersion(1)
{
    m_mapDaysInfo.InitHashTable(HASH_SIZE, FALSE);
    m_mapQueue.InitHashTable(HASH_SIZE, FALSE);
}

CQKVCalendarController::CQKVDayInfoCache::~CQKVDayInfoCache()
{
    KillTimer();
}

BOOL CQKVCalendarController::CQKVDayInfoCache::HasEvent(COleDateTime dtDay)
{
    int nDay = DayOf(dtDay);
    QKVDayInfo* pInfo = NULL;
    if (CMap<int, int, QKVDayInfo, QKVDayInfo&>::CPair* pPair = m_mapDaysInfo.PLookup(nDay))
        pInfo = &pPair->value;
    if (pInfo)
    {
        pInfo->dtLastAccessTime = U::GetCurrentDateTime();
        return pInfo->bHasEvent;
    }
    RequestToRefreshDays(dtDay, dtDay, m_nDataVersion);
    return FALSE;
}

BOOL CQKVCalendarController::CQKVDayInfoCache::IsQueued(COleDateTime dtDay) const
{
    int nVersion = 0;
    return m_mapQueue.Lookup(DayOf(dtDay), nVersion);
}

void CQKVCalendarController::CQKVDayInfoCache::RequestToRefreshDays(COleDateTime dtDay1, COleDateTime dtDay2,
                                                                     int nVersion)
{
    int nFirst = DayOf(dtDay1), nLast = DayOf(dtDay2);
    if (nFirst > nLast)
        std::swap(nFirst, nLast);
    for (int nDay = nFirst; nDay <= nLast; nDay++)
        m_mapQueue.SetAt(nDay, nVersion);
    if (m_mapQueue.GetCount() && !m_uTimerID)
        StartTimer();
}

void CQKVCalendarController::CQKVDayInfoCache::UpdateDayInfo(COleDateTime dtDay1, COleDateTime dtDay2)
{
    m_nDataVersion++;
    RequestToRefreshDays(dtDay1, dtDay2, m_nDataVersion);
}

void CQKVCalendarController::CQKVDayInfoCache::ClearDays(COleDateTime dtDay1, COleDateTime dtDay2)
{
    int nFirst = DayOf(dtDay1), nLast = DayOf(dtDay2);
    if (nFirst > nLast)
        std::swap(nFirst, nLast);
    // A long event must not walk millions of days: only the known ones can be forgotten.
    if ((INT_PTR)(nLast - nFirst) > m_mapDaysInfo.GetCount())
    {
        CArray<int, int> arDays;
        POSITION pos = m_mapDaysInfo.GetStartPosition();
        while (pos)
        {
            int nDay;
            QKVDayInfo info;
            m_mapDaysInfo.GetNextAssoc(pos, nDay, info);
            if (nDay >= nFirst && nDay <= nLast)
                arDays.Add(nDay);
        }
        for (INT_PTR i = 0; i < arDays.GetSize(); i++)
            m_mapDaysInfo.RemoveKey(arDays[i]);
        return;
    }
    for (int nDay = nFirst; nDay <= nLast; nDay++)
        m_mapDaysInfo.RemoveKey(nDay);
}

void CQKVCalendarController::CQKVDayInfoCache::SetDaysBusy(COleDateTime dtDay1, COleDateTime dtDay2)
{
    int nFirst = DayOf(dtDay1), nLast = DayOf(dtDay2);
    if (nFirst > nLast)
        std::swap(nFirst, nLast);
    QKVDayInfo info;
    info.bHasEvent = TRUE;
    info.dtLastAccessTime = U::GetCurrentDateTime();
    for (int nDay = nFirst; nDay <= nLast; nDay++)
        m_mapDaysInfo.SetAt(nDay, info);
}

void CQKVCalendarController::CQKVDayInfoCache::Clear()
{
    m_mapDaysInfo.RemoveAll();
    m_mapQueue.RemoveAll();
    m_nDataVersion = 1;
}

void CQKVCalendarController::CQKVDayInfoCache::RemoveOld()
{
    DWORD dwNow = AfxGetTickCount();
    if (m_dwLastSelfClearTime && dwNow - m_dwLastSelfClearTime < SELF_CLEAR_PERIOD)
        return;
    m_dwLastSelfClearTime = dwNow;
    COleDateTime dtOld = U::GetCurrentDateTime() - COleDateTimeSpan(1.0 / 24.0);
    CArray<int, int> arOld;
    POSITION pos = m_mapDaysInfo.GetStartPosition();
    while (pos)
    {
        int nDay;
        QKVDayInfo info;
        m_mapDaysInfo.GetNextAssoc(pos, nDay, info);
        if (info.dtLastAccessTime < dtOld)
            arOld.Add(nDay);
    }
    for (INT_PTR i = 0; i < arOld.GetSize(); i++)
        m_mapDaysInfo.RemoveKey(arOld[i]);
}

BOOL CQKVCalendarController::CQKVDayInfoCache::PopNext(int& nDay)
{
    BOOL bFound = FALSE;
    int nBestVersion = 0;
    POSITION pos = m_mapQueue.GetStartPosition();
    while (pos)
    {
        int nKey, nVersion;
        m_mapQueue.GetNextAssoc(pos, nKey, nVersion);
        if (!bFound || nVersion > nBestVersion || (nVersion == nBestVersion && nKey < nDay))
        {
            bFound = TRUE;
            nBestVersion = nVersion;
            nDay = nKey;
        }
    }
    if (bFound)
        m_mapQueue.RemoveKey(nDay);
    return bFound;
}

// Works through the queue of days the picker asked about, a few per tick, so that searching for events
// never holds up the UI. The picker is redrawn now and then as results come in and once at the end; with
// no data to search the timer waits a while for some and then stops.
void CQKVCalendarController::CQKVDayInfoCache::OnTimer()
{
    if (m_pOwner)
        m_pOwner->TakeProviderChange();
    DWORD dwNow = AfxGetTickCount();
    if (!m_pOwner || !m_pOwner->m_pResourcesNf)
    {
        // Nothing to search yet: wait a while for the picker to ask, then stop.
        if (!m_dwWaitingDataBeginTime)
            m_dwWaitingDataBeginTime = dwNow ? dwNow : 1;
        else if (dwNow - m_dwWaitingDataBeginTime >= IDLE_TIMEOUT)
        {
            m_dwWaitingDataBeginTime = 0;
            if (m_uTimerID)
            {
                KillTimer();
                RemoveOld();
            }
        }
        return;
    }
    m_dwWaitingDataBeginTime = 0;

    for (int i = 0; i < m_pOwner->m_nDaysPerTick; i++)
    {
        int nDay = 0;
        if (!PopNext(nDay))
            break;
        QKVDayInfo info;
        info.bHasEvent = m_pOwner->HasEvents(DateOf(nDay));
        info.dtLastAccessTime = U::GetCurrentDateTime();
        m_mapDaysInfo.SetAt(nDay, info);
    }
    BOOL bStopped = FALSE;
    if (m_mapQueue.IsEmpty() && m_uTimerID)
    {
        KillTimer();
        RemoveOld();
        bStopped = TRUE;
    }
    CQKVDatePickerControl* pPicker = m_pOwner->m_pDatePickerCtrl;
    if (pPicker && (bStopped || dwNow - m_dwLastRedrawTime >= REDRAW_PERIOD))
    {
        m_dwLastRedrawTime = dwNow;
        pPicker->RedrawControl();
    }
}

void CQKVCalendarController::CQKVDayInfoCache::StartTimer()
{
    int nPeriod = m_pOwner ? m_pOwner->m_nTickPeriod : 120;
    m_uTimerID = ::SetTimer(NULL, 0, (UINT)std::max(nPeriod, 1), &OnTimerProc);
    if (m_uTimerID)
        TimerMap()[m_uTimerID] = this;
}

void CQKVCalendarController::CQKVDayInfoCache::KillTimer()
{
    if (!m_uTimerID)
        return;
    ::KillTimer(NULL, m_uTimerID);
    TimerMap().erase(m_uTimerID);
    m_uTimerID = 0;
}

void CALLBACK CQKVCalendarController::CQKVDayInfoCache::OnTimerProc(HWND /*hWnd*/, UINT /*uMsg*/, UINT_PTR idEvent,
                                                                     DWORD /*dwTime*/)
{
    auto it = TimerMap().find(idEvent);
    if (it != TimerMap().end())
        it->second->OnTimer();
}

// ------------------------------------------------------------------------------------------------
// The controller

CQKVCalendarController::CQKVCalendarController()
    : m_pCalendarCtrl(NULL), m_pDatePickerCtrl(NULL), m_bBoldDaysWithEvents(TRUE),
      m_bUseActiveViewResources(FALSE), m_bUseDayInfoCache(TRUE), m_nDaysPerTick(3), m_nTickPeriod(120),
      m_bAdjustingView(FALSE), m_pResourcesNf(NULL), m_bProviderChangePending(FALSE), m_eLastActiveView(-1),
      m_dwEventAddedConnID(0),
      m_dwEventChangedConnID(0), m_dwEventDeletedConnID(0), m_DayInfoCache(this)
{
}

CQKVCalendarController::~CQKVCalendarController()
{
    m_Sink.UnadviseAll();
    m_DayInfoCache.KillTimer();
    m_DayInfoCache.SetOwner(NULL);
    ReleaseSearchResources();
    if (m_pCalendarCtrl)
        m_pCalendarCtrl->InternalRelease();
    if (m_pDatePickerCtrl)
        m_pDatePickerCtrl->InternalRelease();
}

void CQKVCalendarController::SetCalendar(CQKVCalendarControl* pCalendarCtrl)
{
    m_Sink.UnadviseAll();
    if (pCalendarCtrl)
        pCalendarCtrl->InternalAddRef();
    if (m_pCalendarCtrl)
        m_pCalendarCtrl->InternalRelease();
    m_pCalendarCtrl = pCalendarCtrl;
    if (pCalendarCtrl)
    {
        AdviseToNotifications();
        SyncFirstDayOfWeek();
        OnThemeChanged(QKV_NC_CALENDAR_THEME_CHANGED, 0, 0);
    }
    if (IsReady())
    {
        m_eLastActiveView = -1;
        OnCalendarViewChanged(QKV_NC_CALENDAR_VIEW_CHANGED, 0, 0);
    }
}

void CQKVCalendarController::SetDatePicker(CQKVDatePickerControl* pDatePickerCtrl)
{
    m_Sink.UnadviseAll();
    if (pDatePickerCtrl)
    {
        pDatePickerCtrl->InternalAddRef();
        pDatePickerCtrl->SetMaxSelCount(MAX_PICKER_SELECTION);
    }
    if (m_pDatePickerCtrl)
        m_pDatePickerCtrl->InternalRelease();
    m_pDatePickerCtrl = pDatePickerCtrl;
    if (pDatePickerCtrl)
    {
        AdviseToNotifications();
        SyncFirstDayOfWeek();
        OnThemeChanged(QKV_NC_CALENDAR_THEME_CHANGED, 0, 0);
    }
    if (IsReady())
    {
        m_eLastActiveView = -1;
        OnCalendarViewChanged(QKV_NC_CALENDAR_VIEW_CHANGED, 0, 0);
    }
}

void CQKVCalendarController::AdviseToNotifications()
{
    m_Sink.UnadviseAll();
    ReleaseSearchResources();
    if (m_pCalendarCtrl)
    {
        CQKVNotifyConnection* pConnection = m_pCalendarCtrl->GetConnection();
        if (!pConnection)
            return;
        m_Sink.Advise(pConnection, QKV_NC_CALENDAR_VIEW_CHANGED, &CQKVCalendarController::OnCalendarViewChanged);
        m_Sink.Advise(pConnection, QKV_NC_CALENDAR_OPTIONS_CHANGED, &CQKVCalendarController::OnOptionsChanged);
        m_Sink.Advise(pConnection, QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED,
                      &CQKVCalendarController::OnDataProviderChanged);
        m_Sink.Advise(pConnection, QKV_NC_CALENDAR_THEME_CHANGED, &CQKVCalendarController::OnThemeChanged);
    }
    if (m_pDatePickerCtrl)
    {
        CQKVNotifyConnection* pConnection = m_pDatePickerCtrl->GetConnection();
        if (!pConnection)
            return;
        const QKV_NOTIFY_CODE arCodes[] = {QKV_NC_DATEPICKER_BUTTON_CLICKED, QKV_NC_DATEPICKER_SELECTION_CHANGED,
                                           QKV_NC_DATEPICKER_BEFORE_GO_MODAL, QKV_NC_DATEPICKER_MONTHS_CHANGED};
        for (QKV_NOTIFY_CODE dwCode : arCodes)
            m_Sink.Advise(pConnection, dwCode, &CQKVCalendarController::OnDatePickerNotification);
        m_Sink.Advise(pConnection, QKV_NC_DATEPICKER_GET_DAY_METRICS, &CQKVCalendarController::OnDayMetricsRequest);
    }
}

void CQKVCalendarController::UnadviseEvents()
{
    DWORD* arIDs[] = {&m_dwEventAddedConnID, &m_dwEventChangedConnID, &m_dwEventDeletedConnID};
    for (DWORD* pID : arIDs)
    {
        if (*pID)
            m_Sink.Unadvise(*pID);
        *pID = 0;
    }
}

void CQKVCalendarController::ReleaseSearchResources()
{
    UnadviseEvents();
    m_arSearched.clear();
    if (m_pResourcesNf)
    {
        CQKVCalendarResourcesNf* pResources = m_pResourcesNf;
        m_pResourcesNf = NULL;
        pResources->InternalRelease();
    }
}

void CQKVCalendarController::SetBoldDaysWithEvents(BOOL bBold)
{
    m_bBoldDaysWithEvents = bBold;
    if (!bBold && m_pResourcesNf)
    {
        ReleaseSearchResources();
        m_eLastActiveView = -1;
        m_DayInfoCache.Clear();
    }
}

void CQKVCalendarController::SetUseDayInfoCache(BOOL bUseCache)
{
    m_bUseDayInfoCache = bUseCache;
    m_DayInfoCache.Clear();
}

void CQKVCalendarController::OnOptionsChanged(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM /*lParam*/)
{
    if (dwCode == QKV_NC_CALENDAR_OPTIONS_CHANGED && (int)(INT_PTR)wParam < 0)
        SyncFirstDayOfWeek();
}

void CQKVCalendarController::SyncFirstDayOfWeek()
{
    if (!IsReady())
        return;
    int nFirstDay = m_pCalendarCtrl->GetFirstDayOfWeek();
    int nShift = nFirstDay - m_pDatePickerCtrl->GetFirstDayOfWeek();
    COleDateTime dtFirst, dtLast;
    if (nShift && m_pDatePickerCtrl->GetSelRange(dtFirst, dtLast))
    {
        CQKVCalendarView* pView = m_pCalendarCtrl->GetActiveView();
        if (pView && pView->GetViewType() == qkvCalendarWeekView)
        {
            COleDateTimeSpan spShift((double)nShift);
            m_pDatePickerCtrl->SetSelRange(dtFirst + spShift, dtLast + spShift);
        }
    }
    m_pDatePickerCtrl->SetFirstDayOfWeek(nFirstDay);
}

void CQKVCalendarController::OnThemeChanged(QKV_NOTIFY_CODE /*dwCode*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (!IsReady())
        return;
    int nTheme = m_pCalendarCtrl->GetPaintTheme();
    if (m_pDatePickerCtrl->GetPaintTheme() != nTheme)
        m_pDatePickerCtrl->SetPaintTheme(nTheme);
}

void CQKVCalendarController::OnDataProviderChanged(QKV_NOTIFY_CODE /*dwCode*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The picker's kept picture still shows the old provider's busy days; it asks again when it next paints
    // (not at once: the new provider may still be opening, or be taken back before that).
    m_bProviderChangePending = TRUE;
    if (m_pDatePickerCtrl)
        m_pDatePickerCtrl->InvalidateControl();
}

CQKVCalendarResources* CQKVCalendarController::GetSourceResources() const
{
    if (!m_pCalendarCtrl)
        return NULL;
    if (m_bUseActiveViewResources && m_pCalendarCtrl->GetActiveView())
        return m_pCalendarCtrl->GetActiveView()->GetResources();
    return m_pCalendarCtrl->GetResources();
}

namespace
{
std::vector<DWORD> ScheduleIDsOf(CQKVCalendarResource* pResource)
{
    std::vector<DWORD> arIDs;
    CDWordArray* pIDs = pResource ? pResource->GetScheduleIDs() : NULL;
    for (INT_PTR i = 0; pIDs && i < pIDs->GetSize(); i++)
        arIDs.push_back(pIDs->GetAt(i));
    return arIDs;
}
} // namespace

void CQKVCalendarController::TakeProviderChange()
{
    if (!m_bProviderChangePending)
        return;
    m_bProviderChangePending = FALSE;
    CQKVCalendarResources* pSource = GetSourceResources();
    BOOL bSame = m_pResourcesNf && pSource && pSource->GetCount() == (int)m_arSearched.size();
    for (int i = 0; bSame && i < pSource->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = pSource->GetAt(i);
        bSame = pResource && m_arSearched[i] == SEARCHED_RESOURCE{pResource->GetDataProvider(), ScheduleIDsOf(pResource)};
    }
    if (bSame)
        return;
    ReleaseSearchResources();
    m_DayInfoCache.Clear();
}

// Makes the picker select the days the calendar now shows. A switch to another kind of view drops the
// search resources and asks again which shown days have events; the picker scrolls to the days only when
// the change did not start from the picker itself.
void CQKVCalendarController::OnCalendarViewChanged(QKV_NOTIFY_CODE /*dwCode*/, WPARAM /*wParam*/, LPARAM lParam)
{
    if (m_bAdjustingView || !IsReady())
        return;
    TakeProviderChange();
    CQKVCalendarView* pView = m_pCalendarCtrl->GetActiveView();
    if (!pView)
        return;
    int nType = pView->GetViewType();
    if (nType == qkvCalendarWorkWeekView)
        nType = qkvCalendarDayView;
    if (nType != m_eLastActiveView)
    {
        m_eLastActiveView = nType;
        ReleaseSearchResources();
        COleDateTime dtFirst, dtLast;
        if (m_bUseDayInfoCache && m_pDatePickerCtrl->GetVisibleRange(dtFirst, dtLast))
            m_DayInfoCache.UpdateDayInfo(dtFirst, dtLast);
    }

    // The timeline has no days: its start day stands for them.
    m_pDatePickerCtrl->LockRedraw();
    COleDateTime dtDay = U::ResetTime(pView->GetViewDayDate(0));
    m_pDatePickerCtrl->SetSelRange(dtDay, dtDay);
    for (int i = 1; i < pView->GetViewDayCount(); i++)
        m_pDatePickerCtrl->Select(U::ResetTime(pView->GetViewDayDate(i)));
    m_pDatePickerCtrl->UnlockRedraw();

    if (lParam != QKV_CALENDAR_CONTROLLER_SELF_CHANGE)
        m_pDatePickerCtrl->EnsureVisibleSelection();
    if (m_pDatePickerCtrl->GetSafeHwnd())
    {
        m_pDatePickerCtrl->RedrawControl();
        m_pDatePickerCtrl->UpdateWindow();
    }
}

void CQKVCalendarController::OnDatePickerNotification(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    switch (dwCode)
    {
    case QKV_NC_DATEPICKER_SELECTION_CHANGED:
        OnSelectionChanged();
        break;
    case QKV_NC_DATEPICKER_BEFORE_GO_MODAL:
        if (IsReady())
            OnCalendarViewChanged(QKV_NC_CALENDAR_VIEW_CHANGED, 0, 0);
        break;
    case QKV_NC_DATEPICKER_MONTHS_CHANGED:
        m_DayInfoCache.RaiseDataVersion();
        break;
    default:
        break;
    }
}

// Shows the days picked in the date picker in the calendar, choosing the view the way users expect:
// the timeline keeps its kind and picks a scale for the number of days; a continuous run of a whole
// week (from the first day of the week) becomes the week view, a longer run the month view with just
// those weeks; anything else becomes the day view with exactly the picked days, keeping the time of
// day that was selected. The view's own change notice is held back meanwhile, so the picker is told
// of the new range once and does not answer its own change.
void CQKVCalendarController::OnSelectionChanged()
{
    if (!IsReady() || !m_pCalendarCtrl->GetActiveView())
        return;
    COleDateTime dtFirst, dtLast;
    if (!m_pDatePickerCtrl->GetSelRange(dtFirst, dtLast))
        return;
    // The control may be released by a receiver of its notifications meanwhile.
    CQKVSmartPtrInternalT<CQKVCalendarController> ptrThis(this, TRUE);
    CQKVCalendarControl* pControl = m_pCalendarCtrl;
    CQKVSmartPtrInternalT<CQKVCalendarControl> ptrControl(pControl, TRUE);
    CQKVCalendarControl::CUpdateContext updateContext(pControl, 5);

    dtFirst = U::ResetTime(dtFirst);
    dtLast = U::ResetTime(dtLast);
    int nDays = DayOf(dtLast) - DayOf(dtFirst) + 1;
    int nSelected = m_pDatePickerCtrl->GetSelectedDays() ? m_pDatePickerCtrl->GetSelectedDays()->GetSelectedDaysCount()
                                                         : nDays;
    BOOL bContinuous = nDays == nSelected;
    BOOL bAligned = dtFirst.GetDayOfWeek() == m_pDatePickerCtrl->GetFirstDayOfWeek();
    CQKVCalendarView* pView = pControl->GetActiveView();

    if (pView->GetViewType() == qkvCalendarTimeLineView)
    {
        if (CQKVCalendarTimeLineView* pTimeLine = DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pView))
        {
            pTimeLine->SetStartViewDate(dtFirst);
            pTimeLine->SetTimeScaleID(nDays <= 1 ? 1 : nDays <= 5 ? 4 : nDays <= 7 ? 2 : 3);
        }
    }
    else if (bContinuous && ((nDays >= 7 && bAligned) || nDays >= 9))
    {
        m_bAdjustingView = TRUE;
        {
            // The switch and the new days are one change (the month's grid inside it too): the
            // application hears of it once, when the view shows the picked range.
            CQKVCalendarControl::CViewChangedContext viewChangedAll(pControl, 2);
            if (nDays == 7)
            {
                pControl->SwitchActiveView(pControl->IsWeekViewAsDays() ? qkvCalendarFullWeekView
                                                                        : qkvCalendarWeekView);
                pView = pControl->GetActiveView();
                if (CQKVCalendarWeekView* pWeekView = DYNAMIC_DOWNCAST(CQKVCalendarWeekView, pView))
                {
                    pWeekView->SetBeginDate(dtFirst);
                    pWeekView->Populate();
                }
                else if (CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, pView))
                {
                    if (pControl->IsWeekViewAsDays())
                    {
                        pDayView->ShowDays(dtFirst, dtLast);
                        pDayView->Populate();
                    }
                }
            }
            else
            {
                pControl->SwitchActiveView(qkvCalendarMonthView);
                CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, pControl->GetActiveView());
                if (pMonthView && pMonthView->GetGrid())
                {
                    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pMonthView->GetGrid();
                    COleDateTime dtWeekFirst = pGrid->AlignToWeekStart(dtFirst);
                    COleDateTime dtWeekLast = pGrid->AlignToWeekStart(dtLast);
                    int nWeeks = (U::GetSpanTotalDays(dtWeekLast - dtWeekFirst) + 7) / 7;
                    nWeeks = std::min(std::max(nWeeks, 1), 64);
                    pGrid->SetBeginDate(dtWeekFirst);
                    pGrid->SetWeeksCount(nWeeks);
                    pMonthView->Populate();
                }
            }
        }
        m_bAdjustingView = FALSE;
    }
    else
    {
        m_bAdjustingView = TRUE;
        COleDateTime dtWorkDayStart(0.0);
        pControl->GetWorkDayStartTime(dtWorkDayStart);
        if (pView->GetViewType() == qkvCalendarWorkWeekView && nDays == 1)
        {
            if (CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, pView))
            {
                pDayView->UnselectAllEvents();
                COleDateTime dtBegin = U::UpdateTimePart(dtFirst, dtWorkDayStart);
                pDayView->SetSelection(dtBegin, dtBegin + pDayView->GetCellDuration(), FALSE);
            }
            pControl->SwitchActiveView(qkvCalendarWorkWeekView);
        }
        else
        {
            // The times selected before: switching views puts the selection at the work-day start.
            COleDateTime dtBegin, dtEnd;
            BOOL bAllDay = FALSE;
            BOOL bSelection = pView->GetSelection(&dtBegin, &dtEnd, &bAllDay);
            pControl->SwitchActiveView(qkvCalendarDayView);
            if (CQKVCalendarDayView* pDayView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, pControl->GetActiveView()))
            {
                COleDateTimeSpan spRow = pDayView->GetCellDuration();
                if (pView != pDayView)
                    bSelection = pDayView->GetSelection(&dtBegin, &dtEnd, &bAllDay);
                if (!bSelection || dtEnd - dtBegin < spRow)
                {
                    dtBegin = U::UpdateTimePart(dtFirst, dtWorkDayStart);
                    dtEnd = dtBegin + spRow;
                    bAllDay = FALSE;
                }
                // Same times of day, moved to the first picked day.
                COleDateTimeSpan spLength = U::ResetTime(dtEnd) - U::ResetTime(dtBegin);
                dtBegin = U::UpdateDatePart(dtBegin, dtFirst);
                dtEnd = U::UpdateDatePart(dtEnd, dtFirst + spLength);
                pDayView->ShowDay(dtFirst, TRUE);
                pDayView->SetSelection(dtBegin, dtEnd, bAllDay);
                for (int nDay = DayOf(dtFirst) + 1; nDay <= DayOf(dtLast); nDay++)
                {
                    if (m_pDatePickerCtrl->IsSelected(DateOf(nDay)))
                        pDayView->AddDay(DateOf(nDay));
                }
                pDayView->Populate();
            }
        }
        m_bAdjustingView = FALSE;
    }

    if (pView->GetViewType() != qkvCalendarTimeLineView)
        OnCalendarViewChanged(QKV_NC_CALENDAR_VIEW_CHANGED, 0, QKV_CALENDAR_CONTROLLER_SELF_CHANGE);

    if (m_pDatePickerCtrl && m_pDatePickerCtrl->IsModal() && pControl->GetSafeHwnd())
    {
        pControl->Invalidate(FALSE);
        pControl->RedrawControl(FALSE);
    }
}

BOOL CQKVCalendarController::HasEvents(COleDateTime dtDay)
{
    if (!m_pResourcesNf)
        return FALSE;
    for (int i = 0; i < m_pResourcesNf->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = m_pResourcesNf->GetAt(i);
        CQKVCalendarEventsPtr ptrEvents = pResource ? pResource->RetrieveDayEvents(dtDay) : CQKVCalendarEventsPtr();
        if (ptrEvents && ptrEvents->GetCount() > 0)
            return TRUE;
    }
    return FALSE;
}

void CQKVCalendarController::OnDayMetricsRequest(QKV_NOTIFY_CODE /*dwCode*/, WPARAM wParam, LPARAM lParam)
{
    QKV_DAYITEM_METRICS* pMetrics = (QKV_DAYITEM_METRICS*)lParam;
    if (!m_bBoldDaysWithEvents || !pMetrics || !IsReady())
        return;
    TakeProviderChange();
    if (!m_pResourcesNf)
    {
        CQKVCalendarResources* pSource = GetSourceResources();
        m_pResourcesNf = new CQKVCalendarResourcesNf();
        if (pSource)
            m_pResourcesNf->ReplaceWith(pSource);
        for (int i = 0; pSource && i < pSource->GetCount(); i++)
        {
            CQKVCalendarResource* pResource = pSource->GetAt(i);
            m_arSearched.push_back({pResource ? pResource->GetDataProvider() : NULL, ScheduleIDsOf(pResource)});
        }
        CQKVNotifyConnection* pConnection = m_pResourcesNf->GetConnection();
        m_dwEventAddedConnID = m_Sink.Advise(pConnection, QKV_NC_CALENDAR_EVENT_ADDED,
                                             &CQKVCalendarController::OnDataProviderEventChanged);
        m_dwEventChangedConnID = m_Sink.Advise(pConnection, QKV_NC_CALENDAR_EVENT_CHANGED,
                                               &CQKVCalendarController::OnDataProviderEventChanged);
        m_dwEventDeletedConnID = m_Sink.Advise(pConnection, QKV_NC_CALENDAR_EVENT_DELETED,
                                               &CQKVCalendarController::OnDataProviderEventChanged);
        m_pResourcesNf->RebuildNotifications();
    }
    COleDateTime dtDay = DateOf((int)(INT_PTR)wParam);
    BOOL bHasEvents = m_bUseDayInfoCache ? m_DayInfoCache.HasEvent(dtDay) : HasEvents(dtDay);
    if (bHasEvents && m_pDatePickerCtrl->GetPaintManager())
        pMetrics->LendFont(m_pDatePickerCtrl->GetPaintManager()->GetDayTextFontBold());
}

// Keeps the picker's bold days right when an event is added, deleted or changed: the days it covers (all
// shown days for a change, whose notice does not say where the event was) are asked about again and the
// picker is redrawn. Events wholly out of the shown months are ignored unless changed.
void CQKVCalendarController::OnDataProviderEventChanged(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM lParam)
{
    if (dwCode != QKV_NC_CALENDAR_EVENT_ADDED && dwCode != QKV_NC_CALENDAR_EVENT_DELETED &&
        dwCode != QKV_NC_CALENDAR_EVENT_CHANGED)
        return;
    CQKVCalendarEvent* pEvent = (CQKVCalendarEvent*)lParam;
    COleDateTime dtFirst, dtLast;
    if (!m_pDatePickerCtrl || !pEvent || !m_pDatePickerCtrl->GetVisibleRange(dtFirst, dtLast))
        return;
    COleDateTime dtStart = U::ResetTime(pEvent->GetStartTime());
    COleDateTime dtEnd = U::ResetTime(pEvent->GetEndTime());
    dtFirst = U::ResetTime(dtFirst);
    dtLast = U::ResetTime(dtLast);
    const BOOL bChanged = dwCode == QKV_NC_CALENDAR_EVENT_CHANGED;
    if (!bChanged && (dtEnd < dtFirst || dtStart > dtLast))
        return;
    if (m_bUseDayInfoCache)
    {
        const COleDateTimeSpan spDay(1, 0, 0, 0);
        if (bChanged)
        {
            // The event may have left any shown day: the notice names only its new times.
            m_DayInfoCache.UpdateDayInfo(dtFirst, dtLast);
        }
        else
        {
            // Its days out of sight are forgotten, to be asked about when shown.
            if (dtStart < dtFirst)
                m_DayInfoCache.ClearDays(dtStart, dtFirst - spDay);
            if (dtEnd > dtLast)
                m_DayInfoCache.ClearDays(dtLast + spDay, dtEnd);
        }
        // Its shown days are asked about first and keep their last answer until then: forgotten, a day that
        // still holds other events would be drawn plain meanwhile. The days an added event lies on are
        // busy for certain: they turn bold at the next repaint, a series' last occurrence with its first,
        // rather than one by one as the queue reaches them.
        COleDateTime dtFrom = std::max(dtStart, dtFirst);
        COleDateTime dtTo = std::min(dtEnd, dtLast);
        if (dtFrom <= dtTo)
        {
            m_DayInfoCache.UpdateDayInfo(dtFrom, dtTo);
            if (dwCode == QKV_NC_CALENDAR_EVENT_ADDED)
                SetEventDaysBusy(pEvent, dtFrom, dtTo);
        }
    }
    m_pDatePickerCtrl->InvalidateControl();
}

void CQKVCalendarController::SetEventDaysBusy(CQKVCalendarEvent* pEvent, COleDateTime dtFirst, COleDateTime dtLast)
{
    // An event ending at midnight does not lie on the day that midnight begins.
    auto setBusy = [&](const COleDateTime& dtStart, const COleDateTime& dtEnd) {
        COleDateTime dtFrom = std::max(U::ResetTime(dtStart), dtFirst);
        COleDateTime dtTo = std::min(U::GetEventLastDay(dtStart, dtEnd), dtLast);
        if (dtFrom <= dtTo)
            m_DayInfoCache.SetDaysBusy(dtFrom, dtTo);
    };
    if (pEvent->GetRecurrenceState() != qkvCalendarRecurrenceMaster)
    {
        setBusy(pEvent->GetStartTime(), pEvent->GetEndTime());
        return;
    }
    // A master's own times span the whole series: without its pattern the queue alone answers.
    CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern();
    if (!pPattern)
        return;
    // Occurrences that begin before the first day may last into it.
    const int nReachDays = std::max(0, pPattern->GetDurationMinutes()) / (24 * 60) + 1;
    CQKVCalendarEventsPtr ptrOccurrences(new CQKVCalendarEvents(), FALSE);
    pPattern->GetOccurrences(ptrOccurrences, dtFirst - COleDateTimeSpan((double)nReachDays), dtLast, pEvent);
    for (int i = 0; i < ptrOccurrences->GetCount(); i++)
    {
        CQKVCalendarEvent* pOccurrence = ptrOccurrences->GetAt(i, FALSE);
        if (pOccurrence)
            setBusy(pOccurrence->GetStartTime(), pOccurrence->GetEndTime());
    }
}
