#include "calendar/views/QKVCalendarTimeLineView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CQKVCalendarTimeLineView, CQKVCalendarView)

namespace
{
namespace U = CQKVCalendarUtils;

const int SCROLL_STEP_PIXELS = 4;
const int FETCH_MARGIN_DAYS = 45;

COleDateTimeSpan PerPixel(CQKVCalendarTimeLineViewTimeScale* pTimeScale)
{
    CQKVCalendarTLV_TimeScaleParams* pParams = pTimeScale ? pTimeScale->GetTimeScaleParams() : NULL;
    return pParams ? pParams->GetTimePerPixel() : COleDateTimeSpan(0.0);
}
} // namespace

CQKVCalendarTimeLineView::CQKVCalendarTimeLineView(CQKVCalendarControl* pControl)
    : CQKVCalendarView(pControl), m_pTimeScale(NULL), m_nHScrollPos(-1), m_nVScrollPos(0), m_rcLastPopulate(0, 0, 0, 0),
      m_nMaxTextWidthDay(200), m_nMaxTextWidthWeek(100), m_nMaxTextWidthOther(50), m_clrBackground(RGB(192, 192, 192)),
      m_clrGroupSeparator(::GetSysColor(COLOR_INACTIVECAPTION)), m_bKeepDays(FALSE)
{
    m_pTimeScale = new CQKVCalendarTimeLineViewTimeScale(this);
}

CQKVCalendarTimeLineView::~CQKVCalendarTimeLineView()
{
    OnBeforeDestroy();
    if (m_pTimeScale)
        m_pTimeScale->InternalRelease();
    m_pTimeScale = NULL;
    m_arGroups.RemoveAll();
}

CQKVCalendarTimeLineViewGroup* CQKVCalendarTimeLineView::GetGroup(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_arGroups.GetCount() ? m_arGroups.GetAt(nIndex) : NULL;
}

int CQKVCalendarTimeLineView::GetMaxEventTextWidth(int nScaleID) const
{
    return nScaleID == 1 ? m_nMaxTextWidthDay : nScaleID == 2 ? m_nMaxTextWidthWeek : m_nMaxTextWidthOther;
}

void CQKVCalendarTimeLineView::SetMaxEventTextWidth(int nScaleID, int nWidth)
{
    (nScaleID == 1 ? m_nMaxTextWidthDay : nScaleID == 2 ? m_nMaxTextWidthWeek : m_nMaxTextWidthOther) = nWidth;
}

COleDateTime CQKVCalendarTimeLineView::GetStartViewDate()
{
    return m_pTimeScale ? m_pTimeScale->GetStartViewDate() : U::GetCurrentDateTime();
}

void CQKVCalendarTimeLineView::SetStartViewDate(COleDateTime dt)
{
    if (m_pTimeScale)
        m_pTimeScale->SetStartViewDate(dt);
    PopulateKeepingDays();
}

void CQKVCalendarTimeLineView::PopulateKeepingDays()
{
    CQKVAutoResetValue<BOOL> restore(m_bKeepDays, m_bKeepDays);
    m_bKeepDays = TRUE;
    Populate();
}

int CQKVCalendarTimeLineView::GetTimeScaleID()
{
    CQKVCalendarTLV_TimeScaleParams* pParams = m_pTimeScale ? m_pTimeScale->GetTimeScaleParams() : NULL;
    return pParams ? pParams->GetScaleID() : 0;
}

void CQKVCalendarTimeLineView::SetTimeScaleID(int nScaleID)
{
    if (!m_pTimeScale)
        return;
    CQKVCalendarControl::CUpdateContext update(m_pControl, 15);
    m_pTimeScale->SetTimeScaleID(nScaleID);
}

COleDateTime CQKVCalendarTimeLineView::GetViewDayDate(int /*nIndex*/)
{
    return U::ResetTime(GetStartViewDate());
}

void CQKVCalendarTimeLineView::ShowDay(const COleDateTime& dtDay, BOOL /*bSelect*/)
{
    SetStartViewDate(dtDay);
}

CQKVSmartPtrInternalT<CQKVCalendarEvents> CQKVCalendarTimeLineView::RetrieveEvents(COleDateTime dtFrom,
                                                                                  COleDateTime dtTo)
{
    CQKVCalendarData* pProvider = m_pControl ? m_pControl->GetDataProvider() : NULL;
    if (!pProvider || dtFrom.GetStatus() != COleDateTime::valid || dtTo.GetStatus() != COleDateTime::valid)
        return NULL;
    // The caller's own list: what it does with it leaves the days kept alone.
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    CQKVCalendarEventsPtr ptrDays = m_days.Retrieve(pProvider, QKVCalendarGetDayNumber(U::ResetTime(dtFrom)),
                                                    QKVCalendarGetDayNumber(U::ResetTime(dtTo)));
    if (ptrDays)
        ptrEvents->ShareElementsOf(ptrDays);
    return ptrEvents;
}

namespace
{
// Whether the two lists hold the same elements in the same order (the events themselves are not read).
BOOL HoldTheSame(const CQKVCalendarEvents* pEvents, const CQKVCalendarEvents* pOther)
{
    int n = pEvents->GetCount();
    if (n != pOther->GetCount())
        return FALSE;
    for (int i = 0; i < n; i++)
    {
        if (pEvents->GetAt(i) != pOther->GetAt(i))
            return FALSE;
    }
    return TRUE;
}
} // namespace

void CQKVCalendarTimeLineView::Populate()
{
    // Asked from outside (the data may have changed in ways the provider's stamp does not show),
    // every day is read again; a new start or rectangle reads only the days that come into the range.
    if (!m_bKeepDays)
        m_days.Forget();
    if (IsEditingSubject())
        EndEditSubject(1, TRUE);
    COleDateTime dtStart = GetStartViewDate();
    COleDateTimeSpan spPerPixel = PerPixel(m_pTimeScale);
    COleDateTimeSpan spWidth((double)spPerPixel * m_rcView.Width());
    COleDateTimeSpan spMargin(FETCH_MARGIN_DAYS, 0, 0, 0);
    COleDateTime dtFrom = U::ResetTime(dtStart) - spMargin;
    COleDateTime dtTo = U::ResetTime(spPerPixel.GetStatus() == COleDateTimeSpan::valid ? dtStart + spWidth : dtStart) +
                        spMargin;
    CQKVSmartPtrInternalT<CQKVCalendarEvents> ptrEvents = RetrieveEvents(dtFrom, dtTo);
    m_dtFetchedFrom = dtFrom;
    // An answer that holds the kept days' list as it is (sorted already) is populated from that list,
    // which the kept rows and the view events carried over a step are known by.
    CQKVCalendarEvents* pDays = m_days.GetLast();
    if (ptrEvents && pDays && (ptrEvents->SharesElementsOf(pDays) || HoldTheSame(ptrEvents, pDays)))
        ptrEvents = CQKVCalendarEventsPtr(pDays, TRUE);
    else if (ptrEvents && ptrEvents->GetCount() > 0)
        ptrEvents->Sort(CompareEventsForTimeLineView);

    CQKVCalendarTimeLineViewGroup* pKept = GetGroup(0);
    const std::vector<int>* pCarried =
        pKept && m_arGroups.GetCount() == 1 ? m_days.GetCarried(pKept->GetSource(), ptrEvents) : NULL;
    if (pKept && ptrEvents && pKept->GetSource() == ptrEvents.GetInterface(FALSE) && m_arGroups.GetCount() == 1)
    {
        // The same days, unchanged: the group keeps its view events.
        pKept->Repopulate();
    }
    else if (pCarried)
    {
        // A few days in and out: the events that stay keep their view events.
        pKept->Populate(ptrEvents, *pCarried);
    }
    else
    {
        // The group before lends its view events to the new one.
        CQKVSmartPtrInternalT<CQKVCalendarTimeLineViewGroup> ptrPrevious(pKept, TRUE);
        CQKVCalendarTimeLineViewGroup* pGroup = new CQKVCalendarTimeLineViewGroup(this, 0);
        pGroup->Populate(ptrEvents, ptrPrevious);
        m_arGroups.RemoveAll();
        m_arGroups.Add(pGroup, FALSE);
    }
    ReSelectEvents();
    m_rcLastPopulate = m_rcView;
}

void CQKVCalendarTimeLineView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    CQKVCalendarView::AdjustLayout(pDC, rcView, FALSE);
    if (!m_pTimeScale)
        return;
    m_pTimeScale->AdjustLayout(rcView);
    if (rcView != m_rcLastPopulate)
        PopulateKeepingDays();
    int nTop = m_pTimeScale->GetRect().bottom + 2;
    for (int i = 0; i < m_arGroups.GetCount(); i++)
    {
        CQKVCalendarTimeLineViewGroup* pGroup = m_arGroups.GetAt(i);
        pGroup->AdjustLayout(pDC, CRect(rcView.left, nTop, rcView.right, rcView.bottom));
        nTop = pGroup->GetRect().bottom;
    }
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
}

void CQKVCalendarTimeLineView::Draw(CDC* pDC)
{
    if (!pDC)
        return;
    pDC->FillSolidRect(m_rcView, m_clrBackground);
    if (!m_pTimeScale)
        return;
    m_pTimeScale->Draw(pDC);
    for (int i = 0; i < m_arGroups.GetCount(); i++)
        m_arGroups.GetAt(i)->DrawGroup(pDC, m_nVScrollPos);
}

void CQKVCalendarTimeLineView::ScrollV(int nPos, int /*nPosRequested*/)
{
    m_nVScrollPos = nPos;
}

void CQKVCalendarTimeLineView::ScrollH(int nPos, int /*nPosRequested*/)
{
    COleDateTimeSpan spPerPixel = PerPixel(m_pTimeScale);
    COleDateTimeSpan spMove((double)spPerPixel * SCROLL_STEP_PIXELS * (nPos - m_nHScrollPos));
    COleDateTime dtStart = GetStartViewDate();
    if (spPerPixel.GetStatus() == COleDateTimeSpan::valid && (dtStart + spMove).GetStatus() == COleDateTime::valid)
        dtStart += spMove;
    SetStartViewDate(dtStart);
    m_nHScrollPos = nPos;
    if (m_pControl)
        m_pControl->AdjustScrollBars(SB_VERT);
}

void CQKVCalendarTimeLineView::OnScrollEnd(CDC* pDC)
{
    if (pDC)
        return;
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    GetScrollBarInfoH(&si);
    int nPage = (int)si.nPage;
    m_nHScrollPos = std::max(m_nHScrollPos, si.nMin + nPage);
    m_nHScrollPos = std::min(m_nHScrollPos, si.nMax - 2 * nPage);
    if (m_pControl)
        m_pControl->AdjustScrollBars(SB_HORZ);
}

BOOL CQKVCalendarTimeLineView::GetScrollBarInfoV(SCROLLINFO* pSI)
{
    if (!pSI)
        return FALSE;
    // The rows begin at the scale's bottom: what they need and what they have are both counted from there
    // (a group's bottom counted from the view's top would ask for the scale's height twice). The view is
    // the client area, which the sideways scroll bar lies outside of.
    int nRowsTop = m_pTimeScale ? (int)m_pTimeScale->GetRect().bottom : (int)m_rcView.top;
    int nVisible = m_rcView.bottom - nRowsTop;
    int nContent = 0;
    for (int i = 0; i < m_arGroups.GetCount(); i++)
        nContent = std::max<int>(nContent, m_arGroups.GetAt(i)->GetRect().bottom - nRowsTop);
    if (nVisible >= nContent)
    {
        m_nVScrollPos = 0;
        return FALSE;
    }
    pSI->nMax = nContent;
    pSI->nPage = (UINT)std::max(nVisible, 0);
    pSI->nPos = m_nVScrollPos;
    return TRUE;
}

BOOL CQKVCalendarTimeLineView::GetScrollBarInfoH(SCROLLINFO* pSI, int* pnScrollStep)
{
    if (!pSI)
        return FALSE;
    pSI->nMin = 0;
    pSI->nMax = m_rcView.Width() - ::GetSystemMetrics(SM_CXVSCROLL);
    int nScale = GetTimeScaleID();
    if (nScale >= 1 && nScale <= 3)
        pSI->nPage = (UINT)std::max(0, (int)(pSI->nMax * 0.05));
    pSI->nPos = m_nHScrollPos;
    if (pnScrollStep)
        *pnScrollStep = SCROLL_STEP_PIXELS;
    return TRUE;
}

BOOL CQKVCalendarTimeLineView::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest)
{
    if (!pHitTest)
        return FALSE;
    if (m_pTimeScale && m_pTimeScale->HitTest(point))
        pHitTest->uHitCode = qkvCalendarHitTestTimeLineScale;
    COleDateTime dtStart = GetStartViewDate();
    COleDateTimeSpan spAt((double)PerPixel(m_pTimeScale) * point.x);
    COleDateTime dtAt = dtStart + spAt;
    pHitTest->dt = spAt.GetStatus() == COleDateTimeSpan::valid && dtAt.GetStatus() == COleDateTime::valid ? dtAt
                                                                                                         : dtStart;
    pHitTest->nGroup = -1;
    pHitTest->nEvent = 0;
    pHitTest->pViewEvent = NULL;
    for (int g = 0; g < m_arGroups.GetCount(); g++)
    {
        CQKVCalendarTimeLineViewGroup* pGroup = m_arGroups.GetAt(g);
        // Only the bars that may reach the point's column are placed and tried, in their order.
        pGroup->ForEachViewEventAcross(point.x, point.x, [&](int i, CQKVCalendarTimeLineViewEvent* pViewEvent) {
            if (!pViewEvent->GetEventRect().PtInRect(point))
                return FALSE;
            pHitTest->pViewEvent = pViewEvent;
            pHitTest->nGroup = g;
            pHitTest->nEvent = i;
            return TRUE;
        });
        if (pHitTest->pViewEvent)
            return TRUE;
    }
    return TRUE;
}

CRect CQKVCalendarTimeLineView::GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& hitTest)
{
    if (!hitTest.pViewEvent)
        return CRect(0, 0, 0, 0);
    CRect rc = hitTest.pViewEvent->GetEventRect();
    rc.OffsetRect(point.x - rc.left, 0);
    return rc;
}

// ------------------------------------------------------------------------------------------------
// The date picker of the time scale

namespace
{
QKV_TIMELINE_DATEPICKER_POPUP s_pfnDatePickerPopup = NULL;
}

void CQKVCalendarTimeLineView::SetDatePickerPopup(QKV_TIMELINE_DATEPICKER_POPUP pfnPopup)
{
    s_pfnDatePickerPopup = pfnPopup;
}

QKV_TIMELINE_DATEPICKER_POPUP CQKVCalendarTimeLineView::GetDatePickerPopup()
{
    return s_pfnDatePickerPopup;
}

BOOL& CQKVCalendarTimeLineView::DatePickerSuppressed()
{
    static BOOL s_bSuppressed = FALSE;
    return s_bSuppressed;
}

BOOL CQKVCalendarTimeLineView::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The view may go while the picker's loop runs.
    CQKVSmartPtrInternalT<CQKVCalendarTimeLineView> ptrThis(this, TRUE);
    BOOL bResult = CQKVCalendarView::OnLButtonUp(nFlags, point);
    if (GetViewType() == qkvCalendarTimeLineView)
    {
        QKV_CALENDAR_HITTESTINFO hitInfo;
        HitTestEx(point, &hitInfo);
        OnTimeScaleClick(hitInfo.dt, point);
    }
    return bResult;
}

// A click on the timeline's scale opens the date picker popup to choose the start date. A second click
// that only closes the popup must not open it again at once, hence the suppression flag, which a click on
// the scale's lower band or a cursor outside the control clears.
void CQKVCalendarTimeLineView::OnTimeScaleClick(COleDateTime dtDate, CPoint point)
{
    if (!m_pControl || !m_pControl->GetSafeHwnd() || !m_pTimeScale)
        return;
    BOOL& bSuppressed = DatePickerSuppressed();
    CPoint ptScreen = point;
    m_pControl->ClientToScreen(&ptScreen);
    CPoint ptBottom(0, m_pTimeScale->GetRect().bottom);
    m_pControl->ClientToScreen(&ptBottom);
    if (ptScreen.y > ptBottom.y - 31)
    {
        bSuppressed = FALSE;
        return;
    }
    if (bSuppressed)
    {
        bSuppressed = FALSE;
        return;
    }
    QKV_TIMELINE_DATEPICKER_POPUP pfnPopup = GetDatePickerPopup();
    if (!pfnPopup)
        return;
    bSuppressed = TRUE;
    COleDateTime dtPicked;
    if (pfnPopup(this, dtDate, ptScreen, ptBottom.y, dtPicked))
    {
        SetStartViewDate(dtPicked);
        OnScrollEnd(NULL);
    }
    CPoint ptCursor;
    ::GetCursorPos(&ptCursor);
    if (m_pControl && m_pControl->GetSafeHwnd())
    {
        m_pControl->ScreenToClient(&ptCursor);
        CRect rcClient;
        m_pControl->GetClientRect(&rcClient);
        if (!rcClient.PtInRect(ptCursor))
            bSuppressed = FALSE;
    }
}
