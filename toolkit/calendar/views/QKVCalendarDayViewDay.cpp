/*
 * Builds, lays out, draws and hit-tests one day column of the day view and the resource groups
 * inside it. A populate hands the old view events to the view's spares, makes a group per
 * resource, refills spares with the day's events and sorts them into timed and multi-day kinds.
 * Layout slices the day's width among the groups, stacks the multi-day events in the all-day area
 * and places the timed ones side by side in columns. Drawing and hit tests read the rectangles
 * layout left, so the order is populate, layout, draw. Rows and scroll position come from the
 * view.
 */
#include "calendar/views/QKVCalendarDayViewDay.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/themes/QKVCalendarThemeDayView.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "common/QKVPrefetch.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{
namespace U = CQKVCalendarUtils;
// How far ahead a pass over a group's view events asks for the memory of the ones to come.
const int PREFETCH_AHEAD = 8;
// The part of a data event a populate reads: its reference count, times, kind and stored flag.
const size_t DATA_EVENT_PREFETCH = 320;
} // namespace

// ------------------------------------------------------------------------------------------------
// Day

CQKVCalendarDayViewDay::CQKVCalendarDayViewDay(CQKVCalendarDayView* pView, COleDateTime dtDate)
{
    m_pView = pView;
    m_dtDate = dtDate;
}

CQKVCalendarDayViewDay::~CQKVCalendarDayViewDay()
{
}

void CQKVCalendarDayViewDay::Populate(COleDateTime dtDayDate)
{
    SetDayDate(dtDayDate);
    // The old groups give their events to the view's spares before RemoveAll lets the groups go,
    // so that the new groups can refill them. The other way round, the events would go with their
    // groups and the populate would have to allocate new ones.
    RetireEvents();
    m_arViewGroups.RemoveAll();
    if (!m_pView)
        return;
    OnPrePopulateDay();
    // The scope stays open until the function returns, so it covers the Populate of each group
    // made in the loop below.
    CQKVCalendarSharedDayFetch::CScope share(m_pView->GetSharedDayFetch());
    CQKVCalendarResources* pResources = GetResources();
    for (int i = 0; pResources && i < pResources->GetCount(); i++)
    {
        CQKVCalendarResource* pResource = pResources->GetAt(i);
        if (!pResource)
            continue;
        CQKVCalendarDayViewGroup* pGroup = new CQKVCalendarDayViewGroup(GetThisDay());
        // The list takes over the reference the group was created with. RetireEvents relies on
        // this: a count of 1 there means that nobody but the day holds the group.
        m_arViewGroups.Add(pGroup, FALSE);
        pGroup->AddResource(pResource, TRUE);
        pGroup->Populate(m_dtDate);
    }
}

void CQKVCalendarDayViewDay::RetireEvents()
{
    // Groups held elsewhere keep their events for their holders.
    for (int i = 0; i < m_arViewGroups.GetCount(); i++)
    {
        CQKVCalendarDayViewGroup* pGroup = m_arViewGroups.GetAt(i);
        if (pGroup && pGroup->m_dwRef == 1)
            pGroup->RetireEvents();
    }
}

void CQKVCalendarDayViewDay::AdjustLayout(CDC* pDC, const CRect& rcDay)
{
    if (!pDC || !m_pView)
        return;
    CQKVCalendarViewDay::AdjustLayout(pDC, rcDay);
    CRect rcViewHeader = m_pView->GetDayHeaderRect();
    // The header takes its top and bottom from the view and its left and right from the day, so
    // the headers of neighbouring days line up. The groups start at its bottom edge.
    m_rcHeader.SetRect(rcDay.left, rcViewHeader.top, rcDay.right, rcViewHeader.bottom);

    // Integer widths; the last group takes the remainder.
    int nCount = m_arViewGroups.GetCount();
    // With three groups in a day 100 pixels wide, each is 33 wide, starting at 0, 33 and 66, and
    // the last is stretched to 100. Without resources there are no groups, and the divisor 1
    // avoids a division by zero.
    int nWidth = rcDay.Width() / (nCount > 0 ? nCount : 1);
    for (int i = 0; i < nCount; i++)
    {
        int nLeft = rcDay.left + i * nWidth;
        int nRight = i == nCount - 1 ? rcDay.right : nLeft + nWidth;
        if (CQKVCalendarDayViewGroup* pGroup = m_arViewGroups.GetAt(i))
            pGroup->AdjustLayout(pDC, CRect(nLeft, m_rcHeader.bottom, nRight, rcDay.bottom));
    }
}

// The themed counterpart of AdjustLayout: the base class takes the day's rectangle, then the
// theme's day part arranges the header and the groups. It does nothing without a theme.
void CQKVCalendarDayViewDay::AdjustLayout2(CDC* pDC, const CRect& rcDay)
{
    if (!pDC || !m_pView || !m_pView->GetTheme())
        return;
    CQKVCalendarViewDay::AdjustLayout(pDC, rcDay);
    if (CQKVCalendarTheme::CTODayViewDay* pPart = m_pView->GetThemeDayPart())
        pPart->AdjustLayout(this, pDC, rcDay);
}

void CQKVCalendarDayViewDay::MakeRoomForHiddenEventsCount(CDC* pDC)
{
    for (int g = 0; g < GetViewGroupsCount(); g++)
        if (CQKVCalendarDayViewGroup* pGroup = GetViewGroup(g))
            pGroup->MakeRoomForHiddenEventsCounts(pDC);
}

void CQKVCalendarDayViewDay::Draw(CDC* pDC)
{
    for (int i = 0; i < m_arViewGroups.GetCount(); i++)
    {
        if (CQKVCalendarDayViewGroup* pGroup = m_arViewGroups.GetAt(i))
            pGroup->Draw(pDC);
    }
    // The header is drawn after the groups, so it lies on top of whatever they paint where the two
    // meet.
    CQKVCalendarPaintManager* pPaintManager = m_pView ? m_pView->GetPaintManager() : NULL;
    if (pPaintManager && pPaintManager->m_pDayViewHeaderPart)
        pPaintManager->m_pDayViewHeaderPart->OnDraw(pDC, this, m_rcHeader, GetCaption());
}

CString CQKVCalendarDayViewDay::GetCaption()
{
    SYSTEMTIME st;
    ZeroMemory(&st, sizeof(st));
    // The time structure is cleared again because a failed conversion may have left it partly
    // filled. An invalid date is therefore formatted from zeros and not from stray values.
    if (m_dtDate.GetStatus() != COleDateTime::valid || !m_dtDate.GetAsSystemTime(st))
        ZeroMemory(&st, sizeof(st));
    CString strText = U::FormatSystemDate(st, m_pView ? (LPCTSTR)m_pView->GetDayHeaderFormat() : _T(""));

    CQKVCalendarControl* pControl = GetCalendarControl();
    if (pControl && (pControl->GetAskItemTextFlags() & qkvCalendarItemTextDayViewDayHeader))
    {
        // The application gets the address of the local string and may change the caption in place
        // before the call returns. The pointer must not be kept, since the string ends with this
        // function. The message is sent only when the control has been told to ask for this kind
        // of text.
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {qkvCalendarItemTextDayViewDayHeader, &strText, NULL, this, 0};
        pControl->SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
    }
    return strText;
}

// Resets the group, the event and the hit code, so it has to run before a caller stores its own
// values there: the group's version sets its pointer afterwards, and the expand arrow test sets
// its code afterwards. The point is left as it is.
void CQKVCalendarDayViewDay::FillHitTestEx(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    if (!pHitTest)
        return;
    pHitTest->dt = m_dtDate;
    pHitTest->pViewDay = this;
    pHitTest->pViewGroup = NULL;
    pHitTest->pViewEvent = NULL;
    pHitTest->uHitCode = 0;
}

// ------------------------------------------------------------------------------------------------
// Group: rows

CQKVCalendarDayViewGroup::CQKVCalendarDayViewGroup(CQKVCalendarDayViewDay* pViewDay)
    : m_bShowHeader(TRUE), m_bExpandUP(FALSE), m_bExpandDOWN(FALSE)
{
    m_pViewDay = pViewDay;
}

CQKVCalendarDayViewGroup::~CQKVCalendarDayViewGroup()
{
}

// NULL when the group has no day. The row getters below then answer as for one row of height 1
// with row 0 at the top, so their callers can calculate without testing for a view.
CQKVCalendarDayView* CQKVCalendarDayViewGroup::GetDayView() const
{
    return m_pViewDay ? m_pViewDay->GetView() : NULL;
}

int CQKVCalendarDayViewGroup::GetRowHeight()
{
    CQKVCalendarDayView* pView = GetDayView();
    return pView ? pView->GetRowHeight() : 1;
}

int CQKVCalendarDayViewGroup::GetRowCount()
{
    CQKVCalendarDayView* pView = GetDayView();
    return pView ? pView->GetRowCount() : 1;
}

int CQKVCalendarDayViewGroup::GetVisibleRowCount()
{
    CQKVCalendarDayView* pView = GetDayView();
    return pView ? pView->GetVisibleRowCount() : 1;
}

int CQKVCalendarDayViewGroup::GetTopRow()
{
    CQKVCalendarDayView* pView = GetDayView();
    return pView ? pView->GetTopRow() : 0;
}

// The row counts from the start of the scale, not from the top of the window. With top row 16 and
// a row height of 20, row 18 starts 40 pixels below the top of the timed area and row 15 starts 20
// pixels above it. The result is not clipped to the area.
CRect CQKVCalendarDayViewGroup::GetCellRect(int nRow)
{
    int nRowHeight = GetRowHeight();
    int nTop = m_rcDayEvents.top + (nRow - GetTopRow()) * nRowHeight;
    return CRect(m_rcGroup.left, nTop, m_rcGroup.right, nTop + nRowHeight);
}

COleDateTime CQKVCalendarDayViewGroup::GetCellDateTime(int nRow)
{
    CQKVCalendarDayView* pView = GetDayView();
    if (!pView)
        return COleDateTime(0.0);
    // The row's time carries no useful date of its own, so its time of day is set onto this
    // group's day.
    return U::UpdateTimePart(m_pViewDay->GetDayDate(), pView->GetCellTime(nRow));
}

int CQKVCalendarDayViewGroup::GetCellNumber(COleDateTime dtTime, BOOL bEndTime)
{
    CQKVCalendarDayView* pView = GetDayView();
    return pView ? pView->GetCellNumber(dtTime, bEndTime) : 0;
}

BOOL CQKVCalendarDayViewGroup::IsWorkDateTime(COleDateTime dtTime)
{
    CQKVCalendarControl* pControl = m_pViewDay ? m_pViewDay->GetCalendarControl() : NULL;
    if (!pControl || dtTime.GetStatus() != COleDateTime::valid)
        return FALSE;
    COleDateTime dtStart, dtEnd;
    pControl->GetWorkDayStartTime(dtStart);
    pControl->GetWorkDayEndTime(dtEnd);
    // A cell that starts at the end time is outside; one that starts at the start time is inside.
    double dStart = U::GetTimeOfDay(dtStart) - QKV_CALENDAR_HALF_SECOND;
    // With working hours from 8:00 to 17:00 the limits are 7:59:59.5 and 16:59:59. Draw asks with
    // the cell's start plus one second: 8:00:01 and 16:30:01 are inside, 17:00:01 is outside. The
    // half second at the start absorbs rounding in the date values.
    double dEnd = U::GetTimeOfDay(dtEnd) - QKV_CALENDAR_ONE_SECOND;
    int nDayOfWeek = dtTime.GetDayOfWeek();
    // GetDayOfWeek counts from 1 for Sunday, so Sunday is bit 0 of the mask and Monday, day 2, is
    // bit 1. Values below 1 are turned away first, because they would give a negative shift.
    if (nDayOfWeek < 1 || !(pControl->GetWorkWeekMask() & (1 << (nDayOfWeek - 1))))
        return FALSE;
    double dTime = U::GetTimeOfDay(dtTime);
    return dStart <= dTime && dTime <= dEnd;
}

CQKVCalendarPaintManager::CDayViewCellPart* CQKVCalendarDayViewGroup::GetCellPart(COleDateTime dtTime)
{
    CQKVCalendarDayView* pView = GetDayView();
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    if (!pPaintManager)
        return NULL;
    if (IsWorkDateTime(dtTime))
        return pPaintManager->m_pDayViewWorkCellPart;
    return pPaintManager->m_pDayViewNonworkCellPart;
}

CRect CQKVCalendarDayViewGroup::GetTooltipRect(CPoint /*point*/, const QKV_CALENDAR_HITTESTINFO& hitTest)
{
    return GetCellRect(GetCellNumber(hitTest.dt, FALSE));
}

// ------------------------------------------------------------------------------------------------
// Group: populate and layout

void CQKVCalendarDayViewGroup::Populate(COleDateTime dtDayDate)
{
    // The group's own old events go back to the spares first, so the loop below can take them
    // again at once.
    RetireEvents();
    CQKVCalendarEventsPtr ptrEvents = RetrieveGroupDayEvents(dtDayDate);
    CQKVCalendarDayView* pView = GetDayView();
    // Sized once: growing a crowded day's list step by step copies it again and again.
    int nCount = ptrEvents ? ptrEvents->GetCount() : 0;
    m_arEvents.SetSize(nCount);
    // Sorted into their kinds now, while each data event is at hand.
    std::shared_ptr<CEventKinds> ptrKinds = std::make_shared<CEventKinds>();
    ptrKinds->arTimed.reserve(nCount);
    BOOL bForGood = TRUE;
    for (int i = 0; i < nCount; i++)
    {
        if (i + PREFETCH_AHEAD < nCount)
        {
            QKVPrefetchBytes(ptrEvents->GetAt(i + PREFETCH_AHEAD), DATA_EVENT_PREFETCH, true);
            // Looking 8 ahead before this step's take names the spare that step i + 8 will get,
            // since each step takes one. Peek and take must therefore keep counting in the same
            // order.
            if (CQKVCalendarDayViewEvent* pSpare = pView ? pView->PeekSpareViewEvent(PREFETCH_AHEAD) : NULL)
                pSpare->Prefetch();
        }
        CQKVCalendarDayViewEvent* pViewEvent = pView ? pView->TakeSpareViewEvent() : NULL;
        if (pViewEvent)
            pViewEvent->Recycle(ptrEvents->GetAt(i), GetThisGroup());
        else
            pViewEvent = new CQKVCalendarDayViewEvent(ptrEvents->GetAt(i), GetThisGroup());
        m_arEvents.SetAt(i, pViewEvent);
        // One event whose kind is not stored is enough to make the whole sorting temporary;
        // GetEventKinds then trusts it only within the pass noted below.
        if (!AddToKinds(*ptrKinds, pViewEvent))
            bForGood = FALSE;
    }
    m_ptrKinds = ptrKinds;
    m_bKindsForGood = bForGood;
    m_nKindsPass = pView ? pView->GetPassNumber() : 0;
}

// Puts the event into one of the two kinds and returns whether that answer can be kept beyond the
// current pass. An entry without a data event goes into neither list and returns TRUE, so it does
// not force the kinds to be worked out again.
BOOL CQKVCalendarDayViewGroup::AddToKinds(CEventKinds& kinds, CQKVCalendarDayViewEvent* pViewEvent)
{
    if (!pViewEvent || !pViewEvent->PeekEvent())
        return TRUE;
    TIMED_EVENT timed = {pViewEvent, COleDateTime(), COleDateTime()};
    // The call also fills in the start and end, which the timed list keeps so that placing the
    // events need not ask each one again for every row.
    if (pViewEvent->IsMultidayEvent(timed.dtStart, timed.dtEnd))
        kinds.arMultiDay.push_back(pViewEvent);
    else
        kinds.arTimed.push_back(timed);
    return pViewEvent->m_multiday.bStored;
}

std::shared_ptr<const CQKVCalendarDayViewGroup::CEventKinds> CQKVCalendarDayViewGroup::GetEventKinds()
{
    CQKVCalendarDayView* pView = GetDayView();
    UINT nPass = pView ? pView->GetPassNumber() : 0;
    // Kept kinds serve again when each event's kind is stored, or when they were made in the pass
    // still running. Pass number 0 means that no pass is running, so it never counts as a match.
    // The result is a shared pointer: a caller's lists stay alive even if the group replaces its
    // own meanwhile.
    if (m_ptrKinds && (m_bKindsForGood || (nPass && m_nKindsPass == nPass)))
        return m_ptrKinds;
    std::shared_ptr<CEventKinds> ptrKinds = std::make_shared<CEventKinds>();
    ptrKinds->arTimed.reserve(m_arEvents.GetCount());
    BOOL bForGood = TRUE;
    for (int i = 0; i < m_arEvents.GetCount(); i++)
    {
        if (!AddToKinds(*ptrKinds, m_arEvents.GetAt(i)))
            bForGood = FALSE;
    }
    m_ptrKinds = ptrKinds;
    m_bKindsForGood = bForGood;
    m_nKindsPass = nPass;
    return m_ptrKinds;
}

void CQKVCalendarDayViewGroup::RetireEvents()
{
    // The overlap set, the kinds and the placed list hold or index plain pointers to the view
    // events, so they are dropped before the events are recycled and given to other groups.
    ClearOverlappingEvents();
    DropEventKinds();
    m_ptrPlacedKinds.reset();
    CQKVCalendarDayView* pView = GetDayView();
    // Without a view there is nowhere to put spares, so the loop is skipped and the events are
    // simply removed from the list at the end.
    for (int i = 0; pView && i < m_arEvents.GetCount(); i++)
    {
        // Recycling drops each view event's reference on its data event.
        if (i + 2 * PREFETCH_AHEAD < m_arEvents.GetCount())
            QKVPrefetchObject(m_arEvents.GetAt(i + 2 * PREFETCH_AHEAD), true);
        // The fetching has two stages: the view event 16 steps ahead is requested first, and 8
        // steps later it is at hand to be read for the address of its data event, which is
        // requested in turn.
        CQKVCalendarDayViewEvent* pAhead =
            i + PREFETCH_AHEAD < m_arEvents.GetCount() ? m_arEvents.GetAt(i + PREFETCH_AHEAD) : NULL;
        QKVPrefetchBytes(pAhead ? pAhead->PeekEvent() : NULL, 64, true);
        CQKVCalendarDayViewEvent* pViewEvent = m_arEvents.GetAt(i);
        if (pViewEvent && pViewEvent->IsRecyclable())
        {
            // A master whose group went before is held by its slaves alone: the last slave refills it too.
            CQKVCalendarDayViewEvent* pMaster = dynamic_cast<CQKVCalendarDayViewEvent*>(pViewEvent->GetMasterEvent());
            if (pMaster)
                pMaster->InternalAddRef();
            pViewEvent->Recycle(NULL, NULL);
            // The spares take over a reference, so one is added for them here; the list's own goes
            // when the list is emptied below.
            pViewEvent->InternalAddRef();
            pView->AddSpareViewEvent(pViewEvent);
            // If the master can be recycled now, the slave just handled was its last holder. The
            // reference added above then passes to the spares, which is why no further one is
            // added as it is for the slave. Otherwise that reference is given back.
            if (pMaster && pMaster->IsRecyclable())
            {
                pMaster->Recycle(NULL, NULL);
                pView->AddSpareViewEvent(pMaster);
            }
            else if (pMaster)
                pMaster->InternalRelease();
        }
        else if (pViewEvent && pViewEvent->m_dwRef > 1 && !pViewEvent->IsEditingSubject())
            pViewEvent->StopToolTipOfGroup();
    }
    m_arEvents.RemoveAll();
}

void CQKVCalendarDayViewGroup::AdjustLayout(CDC* pDC, const CRect& rcGroup)
{
    CQKVCalendarDayView* pView = GetDayView();
    // The boxes belong to the previous layout's rectangles. Clearing them first means that event
    // texts are not shortened for counts that may have moved or gone, until
    // MakeRoomForHiddenEventsCounts fills the list again.
    m_arCountBoxes.clear();
    if (!pDC || !pView)
        return;
    m_bExpandUP = m_bExpandDOWN = FALSE;
    m_rcGroup = rcGroup;
    // The header starts with no height, so that without visible group headers the all-day area
    // begins right at the group's top. The rectangles are then stacked, each starting at the
    // bottom of the one before: header, all-day area, timed events.
    m_rcHeader.SetRect(rcGroup.left, rcGroup.top, rcGroup.right, rcGroup.top);

    // Group headers are as high as day headers.
    m_bShowHeader = pView->IsGroupHeaderVisible();
    if (m_bShowHeader)
        m_rcHeader.bottom += pView->GetDayHeaderRect().Height();
    m_rcAllDayEvents.SetRect(rcGroup.left, m_rcHeader.bottom, rcGroup.right,
                             m_rcHeader.bottom + pView->GetAllDayEventsRect().Height());
    m_rcDayEvents.SetRect(rcGroup.left, m_rcAllDayEvents.bottom, rcGroup.right, rcGroup.bottom);

    CRect rcAllDayRows(m_rcAllDayEvents.left, m_rcAllDayEvents.top + 1, m_rcAllDayEvents.right, m_rcAllDayEvents.bottom);
    std::shared_ptr<const CEventKinds> ptrKinds = GetEventKinds();
    const std::vector<CQKVCalendarDayViewEvent*>& arMultiDay = ptrKinds->arMultiDay;
    for (size_t i = 0; i < arMultiDay.size(); i++)
    {
        // Laying out a multi-day event reads its data event too.
        if (i + 2 * PREFETCH_AHEAD < arMultiDay.size())
            arMultiDay[i + 2 * PREFETCH_AHEAD]->Prefetch();
        if (i + PREFETCH_AHEAD < arMultiDay.size())
            QKVPrefetchBytes(arMultiDay[i + PREFETCH_AHEAD]->PeekEvent(), DATA_EVENT_PREFETCH, true);
        // For a multi-day event the last argument is its plain index in the list. Timed events
        // receive a packed column and column count in the same argument, so the two must not be
        // mixed.
        arMultiDay[i]->AdjustLayout(pDC, rcAllDayRows, (int)i);
    }
    AdjustDayEvents(pDC);
}

void CQKVCalendarDayViewGroup::OnPostAdjustLayout()
{
    // The count is read on every step, as for any handler's children.
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        QKVPrefetchObject(GetViewEvent(i + PREFETCH_AHEAD), true);
        if (CQKVCalendarDayViewEvent* pViewEvent = GetViewEvent(i))
            pViewEvent->OnPostAdjustLayout();
    }
}

// Sets the group's outline and a header of no height, then leaves the rest to the theme's group
// part. The list of placed timed events is dropped, which makes Draw go through all timed events
// and test each rectangle.
void CQKVCalendarDayViewGroup::AdjustLayout2(CDC* pDC, const CRect& rcGroup)
{
    CQKVCalendarDayView* pView = GetDayView();
    m_arCountBoxes.clear();
    if (!pDC || !pView || !pView->GetTheme())
        return;
    m_bExpandUP = m_bExpandDOWN = FALSE;
    m_rcGroup = rcGroup;
    m_rcHeader.SetRect(rcGroup.left, rcGroup.top, rcGroup.right, rcGroup.top);
    m_ptrPlacedKinds.reset();   // the theme places the events its own way
    if (CQKVCalendarTheme::CTODayViewDayGroup* pPart = pView->GetThemeGroupPart())
        pPart->AdjustLayout(this, pDC, rcGroup);
}

// ------------------------------------------------------------------------------------------------
// Group: side-by-side placement of the timed events

namespace
{
typedef CQKVCalendarDayViewGroup::TIMED_EVENT TIMED_EVENT;

// The events on the row from dtRowBegin to its last second dtRowEnd, in the group's order, and the
// earliest start and latest end among the row and them. pCandidates, when given, lists (in order) the
// only events that may be on the row.
void CollectRowEvents(const std::vector<TIMED_EVENT>& arTimed, const std::vector<int>* pCandidates,
                      const COleDateTime& dtRowBegin, const COleDateTime& dtRowEnd,
                      std::vector<CQKVCalendarDayViewEvent*>& arRow, COleDateTime& dtMinStart, COleDateTime& dtMaxEnd)
{
    arRow.clear();
    // The span starts as the row itself and only grows. For the row 9:00 to 9:29:59 and an event
    // from 8:45 to 9:15, it becomes 8:45 to 9:29:59. AdjustDayEvents reads from it whether
    // something earlier reaches into the row.
    dtMinStart = dtRowBegin;
    dtMaxEnd = dtRowEnd;
    int nCount = pCandidates ? (int)pCandidates->size() : (int)arTimed.size();
    for (int k = 0; k < nCount; k++)
    {
        const TIMED_EVENT& timed = arTimed[pCandidates ? (*pCandidates)[k] : k];
        const COleDateTime& dtStart = timed.dtStart;
        const COleDateTime& dtEnd = timed.dtEnd;
        // Times that merely touch do not overlap: an event from 8:30 to 9:00 passes the first
        // comparison for the 9:00 row but is dropped by the half-second test. The tolerance is
        // needed because dates are floating-point days, and equal times may differ in their last
        // digits.
        BOOL bOverlaps = dtEnd >= dtRowBegin && dtStart <= dtRowEnd &&
                         fabs((DATE)dtEnd - (DATE)dtRowBegin) > QKV_CALENDAR_HALF_SECOND &&
                         fabs((DATE)dtStart - (DATE)dtRowEnd) > QKV_CALENDAR_HALF_SECOND;
        // A zero-length event belongs to the row it starts (or ends) on.
        BOOL bZeroInRow = U::IsEqualDateTime(dtStart, dtEnd) &&
                          (U::IsEqualDateTime(dtStart, dtRowBegin) || U::IsEqualDateTime(dtEnd, dtRowEnd));
        if (!bOverlaps && !bZeroInRow)
            continue;
        arRow.push_back(timed.pViewEvent);
        if (dtStart < dtMinStart)
            dtMinStart = dtStart;
        if (dtEnd > dtMaxEnd)
            dtMaxEnd = dtEnd;
    }
}

// For each row, the events (indexes into arTimed, in order) that may be on it: those whose times,
// widened by a second, meet the row's. Rows must follow each other in time; FALSE, and nothing
// sorted, when they do not.
BOOL SortEventsToRows(const std::vector<TIMED_EVENT>& arTimed, const std::vector<DATE>& arRowBegin,
                      const std::vector<DATE>& arRowEnd, std::vector<std::vector<int>>& arRowCandidates)
{
    int nRows = (int)arRowBegin.size();
    // The binary searches below need both lists in ascending order. When this returns FALSE the
    // caller passes no candidates, and each row then looks at all the timed events.
    for (int r = 1; r < nRows; r++)
    {
        if (arRowBegin[r] < arRowBegin[r - 1] || arRowEnd[r] < arRowEnd[r - 1])
            return FALSE;
    }
    arRowCandidates.assign(nRows, std::vector<int>());
    for (int i = 0; i < (int)arTimed.size(); i++)
    {
        DATE dStart = (DATE)arTimed[i].dtStart - QKV_CALENDAR_ONE_SECOND;
        DATE dEnd = (DATE)arTimed[i].dtEnd + QKV_CALENDAR_ONE_SECOND;
        // On half-hour rows from midnight, an event from 9:00 to 10:00 is widened to 8:59:59 and
        // 10:00:01 and so reaches at most rows 17 to 20. CollectRowEvents then keeps rows 18 and
        // 19. The widening may add a row too many, but rounding cannot lose one.
        int nFirst = (int)(std::lower_bound(arRowEnd.begin(), arRowEnd.end(), dStart) - arRowEnd.begin());
        int nLast = (int)(std::upper_bound(arRowBegin.begin(), arRowBegin.end(), dEnd) - arRowBegin.begin()) - 1;
        // Events are added in ascending index, so each row's list keeps the group's order, on
        // which the choice of columns depends.
        for (int r = nFirst; r <= nLast; r++)
            arRowCandidates[r].push_back(i);
    }
    return TRUE;
}

// The row's first moment and its last second on the day.
void GetRowBounds(CQKVCalendarDayView* pView, const COleDateTime& dtDay, int nRow, COleDateTime& dtRowBegin,
                  COleDateTime& dtRowEnd)
{
    COleDateTime dtCell = pView->GetCellTime(nRow);
    dtRowBegin = U::UpdateTimePart(dtDay, dtCell);
    // A half-hour row at 9:00 ends at 9:29:59. The second is taken off before the time is set onto
    // the day: a row reaching midnight thus ends at 23:59:59 of this day, not at 0:00, which would
    // lie before its own start.
    dtRowEnd = U::UpdateTimePart(dtDay, dtCell + pView->GetScaleInterval() - COleDateTimeSpan(QKV_CALENDAR_ONE_SECOND));
}

// What the placing reads: the events' times and the rows' bounds. FALSE when a time is not valid:
// such times compare by their status as well, and are placed anew each time.
BOOL GetPlaceInputs(const std::vector<TIMED_EVENT>& arTimed, const std::vector<COleDateTime>& arRowBegin,
                    const std::vector<COleDateTime>& arRowEnd, CQKVCalendarDayViewPlaceCache::SInputs& inputs)
{
    auto IsValid = [](const COleDateTime& dt) { return dt.GetStatus() == COleDateTime::valid; };
    inputs.arSpans.reserve(arTimed.size() * 2);
    for (const TIMED_EVENT& timed : arTimed)
    {
        if (!IsValid(timed.dtStart) || !IsValid(timed.dtEnd))
            return FALSE;
        // Start and end are stored in pairs in the order of arTimed. That order is part of the
        // key, because a cached placing names its events by their index in this list. On FALSE the
        // inputs are only partly filled and must not be used.
        inputs.arSpans.push_back((DATE)timed.dtStart);
        inputs.arSpans.push_back((DATE)timed.dtEnd);
    }
    inputs.arRows.reserve(arRowBegin.size() * 2);
    for (size_t i = 0; i < arRowBegin.size(); i++)
    {
        if (!IsValid(arRowBegin[i]) || !IsValid(arRowEnd[i]))
            return FALSE;
        inputs.arRows.push_back((DATE)arRowBegin[i]);
        inputs.arRows.push_back((DATE)arRowEnd[i]);
    }
    return TRUE;
}
} // namespace

// What AdjustDayEvents has worked out for its rows, lent to GetRowEvents for the length of the
// placing. It points at local variables there, so m_pRowsAsked may refer to it only while that
// function runs.
struct CQKVCalendarDayViewGroup::CRowsAsked
{
    const std::vector<TIMED_EVENT>* pTimed;
    const std::vector<COleDateTime>* pRowBegin;
    const std::vector<COleDateTime>* pRowEnd;
    const std::vector<std::vector<int>>* pCandidates;   // NULL: every event may reach every row
};

void CQKVCalendarDayViewGroup::GetRowEvents(int nRow, CQKVCalendarPtrCollectionT<CQKVCalendarDayViewEvent>* pEvents,
                                            COleDateTime* pdtMinStart, COleDateTime* pdtMaxEnd)
{
    CQKVCalendarDayView* pView = GetDayView();
    if (!pEvents || !pView || !pdtMinStart || !pdtMaxEnd)
        return;
    std::vector<CQKVCalendarDayViewEvent*> arRow;
    const CRowsAsked* pAsked = m_pRowsAsked;
    // During a placing the row's bounds and candidates are taken from the prepared lists. At other
    // times, or for a row outside them, the bounds are worked out here and all the timed events
    // are tested, with the same rules and hence the same answer.
    if (pAsked && nRow >= 0 && nRow < (int)pAsked->pRowBegin->size())
    {
        CollectRowEvents(*pAsked->pTimed, pAsked->pCandidates ? &(*pAsked->pCandidates)[nRow] : NULL,
                         (*pAsked->pRowBegin)[nRow], (*pAsked->pRowEnd)[nRow], arRow, *pdtMinStart, *pdtMaxEnd);
    }
    else
    {
        COleDateTime dtRowBegin, dtRowEnd;
        GetRowBounds(pView, m_pViewDay->GetDayDate(), nRow, dtRowBegin, dtRowEnd);
        std::shared_ptr<const CEventKinds> ptrKinds = GetEventKinds();
        CollectRowEvents(ptrKinds->arTimed, NULL, dtRowBegin, dtRowEnd, arRow, *pdtMinStart, *pdtMaxEnd);
    }
    pEvents->RemoveAll();
    for (CQKVCalendarDayViewEvent* pViewEvent : arRow)
        pEvents->Add(pViewEvent, TRUE);
}

// Empties the set by taking a new mark number, without visiting the events: whatever mark they
// carry no longer equals the group's, so AddOverlappingEvent takes them as new.
void CQKVCalendarDayViewGroup::ClearOverlappingEvents()
{
    m_arOverlappingEvents.clear();
    // Marks are unique among all groups, so that an event is never taken for a member of a set it
    // is not in.
    static UINT s_nLastMark = 0;
    m_nOverlappingMark = ++s_nLastMark;
}

void CQKVCalendarDayViewGroup::AddOverlappingEvent(CQKVCalendarDayViewEvent* pViewEvent)
{
    if (!m_nOverlappingMark)
        ClearOverlappingEvents();
    // An event covering several rows is offered once per row. From the second time on it returns
    // here, before the reset below, and so keeps the column it was given in its first row.
    if (!pViewEvent || pViewEvent->m_nOverlappingMark == m_nOverlappingMark)
        return;
    pViewEvent->m_nOverlappingMark = m_nOverlappingMark;
    m_arOverlappingEvents.push_back(pViewEvent);
    pViewEvent->m_nEventPlaceNumber = QKV_DAYVIEW_PLACE(QKV_DAYVIEW_PLACE_UNPLACED, 0);
}

void CQKVCalendarDayViewGroup::AdjustOverlappingEvents(CDC* pDC, int nColumns)
{
    for (CQKVCalendarDayViewEvent* pViewEvent : m_arOverlappingEvents)
    {
        int nPlace = pViewEvent->GetEventPlaceNumber();
        // An event placed early knows only the columns in use at that time. If it was put in
        // column 0 of 1 and the cluster grew to 3, it is laid out as column 0 of 3, so that all
        // members get the same width. A larger count of its own is kept.
        if (nColumns > (int)QKV_DAYVIEW_PLACE_COLUMNS(nPlace))
            nPlace = QKV_DAYVIEW_PLACE(QKV_DAYVIEW_PLACE_COLUMN(nPlace), nColumns);
        pViewEvent->AdjustLayout(pDC, m_rcDayEvents, nPlace);
        if (m_pPlacesLaidOut)
            m_pPlacesLaidOut->push_back(std::make_pair(pViewEvent, nPlace));
    }
    ClearOverlappingEvents();
}

// Keeps the indexes together with the very kinds object they point into. Draw compares the two
// pointers and uses the indexes only when the kinds have not been rebuilt since.
void CQKVCalendarDayViewGroup::KeepPlacedTimed(const std::shared_ptr<const CEventKinds>& ptrKinds,
                                               std::vector<int>&& arPlaced)
{
    m_arPlacedTimed = std::move(arPlaced);
    m_ptrPlacedKinds = ptrKinds;
}

// Places the group's timed events side by side: row by row down the day, events that overlap form a
// cluster, and each event takes the lowest column free in every row it covers; a cluster is closed
// (its events get its column count) once a row begins that nothing before reaches into. The result
// is kept in the view's place cache, keyed by the events' times, so redrawing an unchanged day (the
// common case while scrolling or hovering) lays out nothing.
void CQKVCalendarDayViewGroup::AdjustDayEvents(CDC* pDC)
{
    CQKVCalendarDayView* pView = GetDayView();
    m_ptrPlacedKinds.reset();
    if (m_arEvents.GetCount() == 0 || !pDC || !pView)
        return;
    COleDateTime dtDay = m_pViewDay->GetDayDate();
    ClearOverlappingEvents();
    // The events' times are read once for all the rows, and each row looks only at the events that
    // may reach it.
    std::shared_ptr<const CEventKinds> ptrKinds = GetEventKinds();
    const std::vector<TIMED_EVENT>& arTimed = ptrKinds->arTimed;
    int nRows = GetRowCount();
    // The maximum guards against a negative row count, which would turn into a huge size.
    std::vector<COleDateTime> arRowBegin(std::max(nRows, 0)), arRowEnd(std::max(nRows, 0));
    std::vector<DATE> arRowBeginDates, arRowEndDates;
    for (int nRow = 0; nRow < nRows; nRow++)
    {
        GetRowBounds(pView, dtDay, nRow, arRowBegin[nRow], arRowEnd[nRow]);
        arRowBeginDates.push_back((DATE)arRowBegin[nRow]);
        arRowEndDates.push_back((DATE)arRowEnd[nRow]);
    }

    // The last placing of this day and group serves again when it read the same times.
    CQKVCalendarDayViewPlaceCache::SInputs inputs;
    BOOL bKeep = GetPlaceInputs(arTimed, arRowBegin, arRowEnd, inputs);
    DATE dDay = (DATE)dtDay;
    int nGroup = GetGroupIndex();
    CQKVCalendarDayViewPlaceCache& cache = pView->GetPlaceCache();
    // The cache holds columns and not rectangles, and its key covers the rows of the whole scale.
    // Scrolling or a new width therefore still finds the placing, and each event is only given its
    // rectangle again from the current timed area.
    if (const CQKVCalendarDayViewPlaceCache::CPlaces* pPlaces = bKeep ? cache.Find(dDay, nGroup, inputs) : NULL)
    {
        std::vector<int> arPlaced;
        for (size_t k = 0; k < pPlaces->size(); k++)
        {
            if (k + PREFETCH_AHEAD < pPlaces->size())
                arTimed[(*pPlaces)[k + PREFETCH_AHEAD].first].pViewEvent->Prefetch();
            CQKVCalendarDayViewEvent* pViewEvent = arTimed[(*pPlaces)[k].first].pViewEvent;
            pViewEvent->AdjustLayout(pDC, m_rcDayEvents, (*pPlaces)[k].second);
            if (!pViewEvent->GetEventRectRef().IsRectEmpty())
                arPlaced.push_back((*pPlaces)[k].first);
        }
        // The cached places are in the order in which the clusters were closed. Sorting the
        // indexes restores the group's order, so that overlapping events are painted in the same
        // order whether or not the cache was used.
        std::sort(arPlaced.begin(), arPlaced.end());
        KeepPlacedTimed(ptrKinds, std::move(arPlaced));
        return;
    }
    std::vector<std::pair<CQKVCalendarDayViewEvent*, int>> arLaidOut;
    m_pPlacesLaidOut = bKeep ? &arLaidOut : NULL;

    BOOL bClusterOpen = FALSE;
    COleDateTime dtSpanEnd(0.0);
    int nClusterColumns = 0;
    CQKVCalendarPtrCollectionT<CQKVCalendarDayViewEvent> arRow;
    std::vector<bool> arUsed;
    std::vector<std::vector<int>> arRowCandidates;
    BOOL bCandidates = SortEventsToRows(arTimed, arRowBeginDates, arRowEndDates, arRowCandidates);
    // The rows are asked through GetRowEvents, which a derived group may answer its own way.
    CRowsAsked asked = {&arTimed, &arRowBegin, &arRowEnd, bCandidates ? &arRowCandidates : NULL};
    // Puts the old pointer back when the function ends, on whatever path, so that no pointer to
    // the local structure stays behind.
    CQKVAutoResetValue<const CRowsAsked*> restoreAsked(m_pRowsAsked, m_pRowsAsked);
    m_pRowsAsked = &asked;

    for (int nRow = 0; nRow < nRows; nRow++)
    {
        COleDateTime dtMin, dtMax;
        GetRowEvents(nRow, &arRow, &dtMin, &dtMax);
        int n = arRow.GetCount();

        // Take events at 9:00 to 10:00 and 9:30 to 10:30 on half-hour rows. Row 9:00 opens a
        // cluster with its span ending at 10:00, row 9:30 extends it to 10:30, and row 10:00 still
        // begins inside. At row 10:30 the earliest start equals the span's end, so the cluster is
        // closed and both events get half the width.
        if (nRow == 0 || dtMin > dtSpanEnd || U::IsEqualDateTime(dtMin, dtSpanEnd))
        {
            // Nothing before reaches into this row: a new span starts.
            dtSpanEnd = dtMax;
            if (bClusterOpen)
            {
                // The old cluster is laid out before this row's events are added further down.
                // Done later, the new events would join the old set and be squeezed into its
                // columns.
                AdjustOverlappingEvents(pDC, nClusterColumns);
                nClusterColumns = 0;
                bClusterOpen = n > 0;
            }
            else if (n > 0)
            {
                bClusterOpen = TRUE;
                nClusterColumns = 0;
            }
        }
        else if (n > 0)
        {
            if (dtMax > dtSpanEnd)
                dtSpanEnd = dtMax;
            if (!bClusterOpen)
            {
                bClusterOpen = TRUE;
                nClusterColumns = 0;
            }
        }
        else if (bClusterOpen)
        {
            AdjustOverlappingEvents(pDC, nClusterColumns);
            bClusterOpen = FALSE;
            nClusterColumns = 0;
        }
        nClusterColumns = std::max(nClusterColumns, n);

        // Columns in use in this row, then the lowest free ones for the events new to it.
        arUsed.assign(arUsed.size(), false);
        auto MarkUsed = [&arUsed](int nColumn) {
            if ((int)arUsed.size() <= nColumn)
                arUsed.resize(nColumn + 1, false);
            arUsed[nColumn] = true;
        };
        for (int i = 0; i < n; i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = arRow.GetAt(i);
            if (!pViewEvent)
                continue;
            AddOverlappingEvent(pViewEvent);
            int nColumn = QKV_DAYVIEW_PLACE_COLUMN(pViewEvent->GetEventPlaceNumber());
            if (nColumn != QKV_DAYVIEW_PLACE_UNPLACED)
            {
                MarkUsed(nColumn);
                nClusterColumns = std::max(nClusterColumns, nColumn + 1);
            }
        }
        int k = 0;
        for (int i = 0; i < n; i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = arRow.GetAt(i);
            int nPlace = pViewEvent ? pViewEvent->GetEventPlaceNumber() : 0;
            if (!pViewEvent || QKV_DAYVIEW_PLACE_COLUMN(nPlace) != QKV_DAYVIEW_PLACE_UNPLACED)
                continue;
            // If the event in column 0 has ended and the one in column 1 goes on, a new event gets
            // column 0 and not 2. The search goes on from the last column given out, since
            // everything below it is taken by then.
            while (k < (int)arUsed.size() && arUsed[k])
                k++;
            int nColumns = (int)QKV_DAYVIEW_PLACE_COLUMNS(nPlace);
            if (k >= nColumns)
                nColumns = k + 1;
            pViewEvent->m_nEventPlaceNumber = QKV_DAYVIEW_PLACE(k, nColumns);
            MarkUsed(k);
            k++;
            nClusterColumns = std::max(nClusterColumns, k);
        }
    }
    // The last cluster has no later row that would close it, so its events get their rectangles
    // here.
    if (bClusterOpen)
        AdjustOverlappingEvents(pDC, nClusterColumns);

    m_pPlacesLaidOut = NULL;
    std::vector<int> arPlaced;
    for (int i = 0; i < (int)arTimed.size(); i++)
    {
        if (!arTimed[i].pViewEvent->GetEventRectRef().IsRectEmpty())
            arPlaced.push_back(i);
    }
    KeepPlacedTimed(ptrKinds, std::move(arPlaced));
    if (!bKeep)
        return;
    // The cache is given indexes because view events are recycled by the next populate and may
    // then stand for other data events. An index stays right as long as the times match in the
    // same order.
    std::unordered_map<CQKVCalendarDayViewEvent*, int> mapIndex;
    for (int i = 0; i < (int)arTimed.size(); i++)
        mapIndex.emplace(arTimed[i].pViewEvent, i);
    CQKVCalendarDayViewPlaceCache::CPlaces places;
    places.reserve(arLaidOut.size());
    for (const std::pair<CQKVCalendarDayViewEvent*, int>& laidOut : arLaidOut)
        places.push_back(std::make_pair(mapIndex[laidOut.first], laidOut.second));
    cache.Keep(dDay, nGroup, std::move(inputs), std::move(places));
}

// ------------------------------------------------------------------------------------------------
// Group: drawing and hit tests

// Draws one group column of the classic day view: the visible cells (work or free time, selected, with
// the busy status of the day's multi-day events; each may be restyled by the application's before-draw
// notification), the timed events with the selected ones on top, the group header, the all-day area
// and its events. Events outside the clip box or without a rectangle are skipped, since a crowded week
// holds thousands of them.
void CQKVCalendarDayViewGroup::Draw(CDC* pDC)
{
    CQKVCalendarDayView* pView = GetDayView();
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    if (!pDC || GetRowHeight() < 1 || !pPaintManager)
        return;

    BOOL bAllDaySelection = FALSE;
    pView->GetSelection(NULL, NULL, &bAllDaySelection);
    BOOL bEventSelected = pView->HasSelectedViewEvent();
    int nGroupIndex = GetGroupIndex();

    int nTopRow = GetTopRow();
    int nRowHeight = GetRowHeight();
    // The multi-day events also give the cells' busy status.
    std::shared_ptr<const CEventKinds> ptrKinds = GetEventKinds();
    // While the flag is set, GetBusyStatus looks through this short list instead of using the base
    // class. Both must be undone after the loop: a flag left on with an empty list would report no
    // status for any time.
    m_arCellBusyEvents = ptrKinds->arMultiDay;
    m_bDrawingCells = TRUE;
    for (int i = 0; i < GetVisibleRowCount(); i++)
    {
        int nRow = nTopRow + i;
        CRect rcCell(m_rcGroup.left, m_rcDayEvents.top + i * nRowHeight, m_rcGroup.right,
                     m_rcDayEvents.top + (i + 1) * nRowHeight);
        // One second into the row, the time no longer lies on the border between two cells, so the
        // tests for working time and selection cannot pick the neighbour.
        COleDateTime dtBegin = GetCellDateTime(nRow) + COleDateTimeSpan(QKV_CALENDAR_ONE_SECOND);
        CQKVCalendarPaintManager::CDayViewCellPart* pPart = GetCellPart(dtBegin);
        if (!pPart)
            continue;
        QKV_CALENDAR_DAYVIEWCELL_PARAMS params;
        ZeroMemory(&params, sizeof(params));
        params.nIndex = nRow;
        params.dtBeginTime = (DATE)dtBegin;
        params.bSelected = !bAllDaySelection && !bEventSelected && pView->IsDateTimeSelected(dtBegin, nGroupIndex);
        pPart->GetParams(this, &params);
        // The notification comes after the part has filled the parameters and before it draws with
        // them, so a change made by the application takes effect for this cell.
        pView->SendNotification(QKV_NC_CALENDAR_BEFORE_DRAW_DAYVIEW_CELL, (WPARAM)this, (LPARAM)&params);
        pPart->OnDraw(pDC, this, rcCell, params);
    }
    m_bDrawingCells = FALSE;
    m_arCellBusyEvents.clear();

    // Selected events last, so that they lie on top. Events scrolled out of the clip box are not
    // drawn at all (with room for the shadow and the selection handles), and neither are those
    // without a rectangle (a crowded cluster's columns past the width), which draw nothing: a
    // crowded week has thousands of them.
    CRect rcClip;
    BOOL bClip = pDC->GetClipBox(&rcClip) != ERROR;
    std::vector<CQKVCalendarDayViewEvent*> arSelected;
    const std::vector<TIMED_EVENT>& arTimedKind = ptrKinds->arTimed;
    // Only those the last placing of these events gave a rectangle, when it is known.
    const std::vector<int>* pPlaced = m_ptrPlacedKinds == ptrKinds ? &m_arPlacedTimed : NULL;
    size_t nCount = pPlaced ? pPlaced->size() : arTimedKind.size();
    auto TimedAt = [&](size_t k) { return arTimedKind[pPlaced ? (*pPlaced)[k] : k].pViewEvent; };
    for (size_t k = 0; k < nCount; k++)
    {
        if (k + PREFETCH_AHEAD < nCount)
            TimedAt(k + PREFETCH_AHEAD)->Prefetch();
        CQKVCalendarDayViewEvent* pViewEvent = TimedAt(k);
        CRect rcEvent = pViewEvent->GetEventRect();
        if (rcEvent.IsRectEmpty())
            continue;
        // With the clip box starting at 100, an event whose bottom is at 95 is still drawn, since
        // 95 + 7 passes 100, while one ending at 93 is skipped. If the clip box cannot be read,
        // nothing is skipped for its position.
        if (bClip && (rcEvent.right + 6 <= rcClip.left || rcEvent.left >= rcClip.right ||
                      rcEvent.bottom + 7 <= rcClip.top || rcEvent.top - 6 >= rcClip.bottom))
            continue;
        if (pViewEvent->IsSelected())
            arSelected.push_back(pViewEvent);
        else
            pViewEvent->Draw(pDC);
    }
    for (CQKVCalendarDayViewEvent* pViewEvent : arSelected)
        pViewEvent->Draw(pDC);

    if (m_bShowHeader && pPaintManager->m_pDayViewGroupHeaderPart)
        pPaintManager->m_pDayViewGroupHeaderPart->OnDraw(pDC, this, m_rcHeader, GetCaption());

    if (!m_rcAllDayEvents.IsRectEmpty() && pPaintManager->m_pDayViewAllDayEventsPart)
    {
        COleDateTime dtDay = m_pViewDay->GetDayDate();
        // Both the first and the last second of the day must be selected. A timed selection from
        // midnight to 9:00 passes the first test but not the second, and leaves the all-day area
        // unmarked.
        BOOL bSelected = !bEventSelected && pView->IsDateTimeSelected(dtDay, -1) &&
                         pView->IsDateTimeSelected(dtDay + COleDateTimeSpan(0, 23, 59, 59), nGroupIndex);
        pPaintManager->m_pDayViewAllDayEventsPart->OnDraw(pDC, this, m_rcAllDayEvents, bSelected);
    }

    for (CQKVCalendarDayViewEvent* pViewEvent : ptrKinds->arMultiDay)
        pViewEvent->Draw(pDC);
    if (pDC->IsPrinting() && pPaintManager->m_pDayViewEventPart)
        DrawHiddenEventsCounts(pDC);
}

// Counts the events that cannot be seen and works out where their counts go. Both arrays need
// three elements, in the order above, below, all-day. Layout must have run, since the events'
// rectangles decide the result.
void CQKVCalendarDayViewGroup::GetHiddenEventsCountBoxes(CDC* pDC, CFont* pFont, int arCounts[3], CRect arBoxes[3])
{
    int& nAbove = arCounts[0];
    int& nBelow = arCounts[1];
    int& nAllDay = arCounts[2];
    nAbove = nBelow = nAllDay = 0;
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = GetViewEvent(i);
        if (!pViewEvent)
            continue;
        if (pViewEvent->IsMultidayEvent())
        {
            nAllDay += !pViewEvent->IsVisible();
            continue;
        }
        // A crowded cluster's columns past the width have no rectangle and no place to point at.
        CRect rcEvent = pViewEvent->GetEventRect();
        if (rcEvent.IsRectEmpty())
            continue;
        // An event showing 10 pixels or less at an edge counts as hidden there. With the area
        // starting at 100, one that ends at 108 is counted as above and one that ends at 115 is
        // not.
        if (rcEvent.bottom <= m_rcDayEvents.top + 10)
            nAbove++;
        else if (rcEvent.top >= m_rcDayEvents.bottom - 10)
            nBelow++;
    }
    CRect rcTimed(m_rcGroup.left, m_rcDayEvents.top, m_rcGroup.right - 1, m_rcDayEvents.bottom - 1);
    arBoxes[0] = CQKVCalendarViewDay::GetMoreEventsBoxRect(pDC, pFont, nAbove, rcTimed, TRUE);
    arBoxes[1] = CQKVCalendarViewDay::GetMoreEventsBoxRect(pDC, pFont, nBelow, rcTimed, FALSE);
    CRect rcAllDay(m_rcAllDayEvents);
    rcAllDay.DeflateRect(0, 0, 1, 1);
    arBoxes[2] = CQKVCalendarViewDay::GetMoreEventsBoxRect(pDC, pFont, nAllDay, rcAllDay, FALSE);
}

void CQKVCalendarDayViewGroup::DrawHiddenEventsCounts(CDC* pDC)
{
    CFont* pFont = GetHiddenEventsCountsFont();
    int arCounts[3];
    CRect arBoxes[3];
    GetHiddenEventsCountBoxes(pDC, pFont, arCounts, arBoxes);
    // These rectangles must stay the same as in GetHiddenEventsCountBoxes. The boxes for which
    // event texts are shortened are worked out there, and the counts would otherwise be drawn
    // elsewhere.
    CRect rcTimed(m_rcGroup.left, m_rcDayEvents.top, m_rcGroup.right - 1, m_rcDayEvents.bottom - 1);
    CQKVCalendarViewDay::DrawMoreEventsBox(pDC, pFont, arCounts[0], rcTimed, TRUE);
    CQKVCalendarViewDay::DrawMoreEventsBox(pDC, pFont, arCounts[1], rcTimed, FALSE);
    CRect rcAllDay(m_rcAllDayEvents);
    rcAllDay.DeflateRect(0, 0, 1, 1);
    CQKVCalendarViewDay::DrawMoreEventsBox(pDC, pFont, arCounts[2], rcAllDay, FALSE);
}

// The theme's base font if there is a theme, otherwise the event part's text font, or NULL when
// neither exists. Measuring and drawing both ask here, so a box has the size its text needs.
CFont* CQKVCalendarDayViewGroup::GetHiddenEventsCountsFont()
{
    CQKVCalendarDayView* pView = GetDayView();
    if (CQKVCalendarTheme* pTheme = pView ? pView->GetTheme() : NULL)
        return pTheme->m_fntBaseFont.GetValue();
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    return pPaintManager && pPaintManager->m_pDayViewEventPart ? pPaintManager->m_pDayViewEventPart->GetTextFont()
                                                               : NULL;
}

// Shortens the text of visible events that lie under a count box. It has to run after the layout,
// which sets the rectangles it reads and trims, and before drawing.
void CQKVCalendarDayViewGroup::MakeRoomForHiddenEventsCounts(CDC* pDC)
{
    m_arCountBoxes.clear();
    int arCounts[3];
    CRect arBoxes[3];
    GetHiddenEventsCountBoxes(pDC, GetHiddenEventsCountsFont(), arCounts, arBoxes);
    for (const CRect& rcBox : arBoxes)
        if (!rcBox.IsRectEmpty())
            m_arCountBoxes.push_back(rcBox);
    if (m_arCountBoxes.empty())
        return;
    for (int i = 0; i < GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = GetViewEvent(i);
        if (!pViewEvent || !pViewEvent->IsVisible())
            continue;
        const int nRight = GetRightEdgeClearOfCounts(pViewEvent->GetEventRect());
        CRect& rcText = pViewEvent->GetTextRectRef();
        // The text is only ever made narrower, and its right edge stops at its left, so a box
        // covering the whole text leaves an empty rectangle and not a reversed one.
        if (nRight < rcText.right)
            rcText.right = std::max<int>(rcText.left, nRight);
    }
}

int CQKVCalendarDayViewGroup::GetRightEdgeClearOfCounts(const CRect& rcEvent) const
{
    // The largest integer stands for no box in the way, so a caller's comparison changes nothing.
    // For boxes starting at 80 and 60 that both meet the event the result is 58: two pixels clear
    // of the leftmost.
    int nRight = INT_MAX;
    for (const CRect& rcBox : m_arCountBoxes)
    {
        CRect rcCommon;
        if (rcCommon.IntersectRect(rcEvent, rcBox))
            nRight = std::min<int>(nRight, rcBox.left - 2);
    }
    return nRight;
}

int CQKVCalendarDayViewGroup::GetBusyStatus(COleDateTime dtTime)
{
    if (!m_bDrawingCells)
        return CQKVCalendarViewGroupT::GetBusyStatus(dtTime);
    // The highest status among the events that cover the time wins, and -1 means that none does.
    // An all-day event counts for whatever time is asked; others count from their start to their
    // end, both included.
    int nStatus = -1;
    for (CQKVCalendarDayViewEvent* pViewEvent : m_arCellBusyEvents)
    {
        CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
        if (pEvent && (pEvent->IsAllDayEvent() || (pEvent->GetStartTime() <= dtTime && dtTime <= pEvent->GetEndTime())))
            nStatus = std::max(nStatus, pEvent->GetBusyStatus());
    }
    return nStatus;
}

void CQKVCalendarDayViewGroup::FillHitTestEx(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    if (!pHitTest || !m_pViewDay)
        return;
    m_pViewDay->FillHitTestEx(pHitTest);
    pHitTest->pViewGroup = this;
}

BOOL CQKVCalendarDayViewGroup::HitTestDateTime(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    if (!pHitTest || !m_pViewDay)
        return FALSE;
    int nVisible = GetVisibleRowCount();
    if (m_rcDayEvents.PtInRect(pHitTest->pt) && nVisible > 0)
    {
        int nRowHeight = GetRowHeight() >= 2 ? GetRowHeight() : 1;
        // A point 45 pixels below the top with rows 20 high is in shown row 2; with top row 16
        // that is row 18 of the scale. A strip below the last whole row belongs to no cell and
        // falls through to the tests below.
        int nRow = (pHitTest->pt.y - m_rcDayEvents.top) / nRowHeight;
        if (nRow >= 0 && nRow < nVisible)
        {
            pHitTest->dt = GetCellDateTime(nRow + GetTopRow());
            pHitTest->uHitCode |= qkvCalendarHitTestDayViewCell;
            pHitTest->bTimePartValid = TRUE;
            return TRUE;
        }
    }
    // The group header and the day header count as the all-day area. The code is added to the bits
    // already set, so a hit on an event keeps its own.
    if (m_rcAllDayEvents.PtInRect(pHitTest->pt) || m_rcHeader.PtInRect(pHitTest->pt) ||
        m_pViewDay->GetHeaderRect().PtInRect(pHitTest->pt))
    {
        pHitTest->dt = m_pViewDay->GetDayDate();
        pHitTest->uHitCode |= qkvCalendarHitTestDayViewAllDayEvent;
        pHitTest->bTimePartValid = FALSE;
        return TRUE;
    }
    return FALSE;
}

BOOL CQKVCalendarDayViewGroup::OnLButtonDown(UINT nFlags, CPoint point)
{
    CQKVCalendarDayView* pView = GetDayView();
    // The theme's part gets the click first, and a TRUE from it ends the handling before the base
    // class sees the click.
    CQKVCalendarTheme::CTODayViewDayGroup* pPart = pView && pView->GetTheme() ? pView->GetThemeGroupPart() : NULL;
    if (pPart && pPart->OnLButtonDown(this, nFlags, point))
        return TRUE;
    return CQKVCalendarViewGroupT::OnLButtonDown(nFlags, point);
}

// Hit test of a day view group: the theme's expand arrows first, then the selected timed events (drawn on
// top), then the other events and cells. A point outside the group still gives its date and time when the
// headers above it can tell them.
BOOL CQKVCalendarDayViewGroup::HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    if (!pHitTest || !m_pViewDay)
        return FALSE;

    // A theme's expand arrows lie over the events: their hit codes come first.
    CQKVCalendarDayView* pView = GetDayView();
    CQKVCalendarTheme::CTODayViewDayGroup* pPart = pView && pView->GetTheme() ? pView->GetThemeGroupPart() : NULL;
    if (int nArrow = pPart ? pPart->HitTestExpandArrow(this, &point) : 0)
    {
        FillHitTestEx(pHitTest);
        pHitTest->pt = point;
        // The code is set after FillHitTestEx, which clears it. The arrow's code replaces the
        // others, so the click is not taken for one on the event or cell beneath.
        pHitTest->uHitCode =
            nArrow == QKV_DAYVIEW_EXPAND_UP ? qkvCalendarHitTestPrevEventButton : qkvCalendarHitTestNextEventButton;
        return TRUE;
    }

    // Selected timed events are drawn on top, so they are tested first.
    BOOL bFound = FALSE;
    for (int i = 0; i < m_arEvents.GetCount() && !bFound; i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = m_arEvents.GetAt(i);
        if (pViewEvent && pViewEvent->IsSelected() && !pViewEvent->IsMultidayEvent() &&
            pViewEvent->HitTestEx(point, pHitTest))
        {
            pHitTest->nEvent = i;
            pHitTest->pViewEvent = pViewEvent;
            bFound = TRUE;
        }
    }
    if (!bFound && !CQKVCalendarViewGroupT::HitTestEx(point, pHitTest))
    {
        // Outside the group: the headers above it still give the day.
        QKV_CALENDAR_HITTESTINFO_DAY_VIEW hitTest;
        hitTest.pt = point;
        // A separate result is filled here, so that values from the failed search above do not mix
        // with the day found by the headers.
        FillHitTestEx(&hitTest);
        if (!HitTestDateTime(&hitTest))
            return FALSE;
        *pHitTest = hitTest;
        return TRUE;
    }
    pHitTest->pt = point;
    // The return value is not needed, as something was already hit. The call adds the date, the
    // time and the area under the point, so a hit on an event also tells which cell the mouse is
    // over.
    HitTestDateTime(pHitTest);
    return TRUE;
}

// Finds the timed events with the earliest and the latest start; multi-day events are passed over.
// Either pointer may be NULL, and both results are NULL when there is no timed event. Among equal
// starts the first in the list wins for both, and a single event is first and last at once.
void CQKVCalendarDayViewGroup::FindFirstAndLastEvents(CQKVCalendarDayViewEvent** ppFirst,
                                                     CQKVCalendarDayViewEvent** ppLast)
{
    if (ppFirst)
        *ppFirst = NULL;
    if (ppLast)
        *ppLast = NULL;
    COleDateTime dtFirstLimit = QKV_CALENDAR_MAX_DATE, dtLastLimit = QKV_CALENDAR_MIN_DATE;
    for (int i = 0; i < m_arEvents.GetCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = m_arEvents.GetAt(i);
        CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
        if (!pEvent || pViewEvent->IsMultidayEvent())
            continue;
        COleDateTime dtStart = pEvent->GetStartTime();
        if (dtStart < dtFirstLimit)
        {
            dtFirstLimit = dtStart;
            if (ppFirst)
                *ppFirst = pViewEvent;
        }
        if (dtStart > dtLastLimit)
        {
            dtLastLimit = dtStart;
            if (ppLast)
                *ppLast = pViewEvent;
        }
    }
}

BOOL CQKVCalendarDayViewGroup::OnUserActionScrollButton(int nButton)
{
    CQKVCalendarControl* pControl = m_pViewDay ? m_pViewDay->GetCalendarControl() : NULL;
    if (!pControl)
        return FALSE;
    QKV_CALENDAR_USER_ACTION_PARAMS params = {qkvCalendarUserActionScrollButton, nButton, this};
    int nCancel = 0;
    pControl->SendNotification(QKV_NC_CALENDAR_USER_ACTION, (WPARAM)&params, (LPARAM)&nCancel);
    // The handler answers through the address of nCancel before the call returns. It stays 0 when
    // nobody sets it, so the button's action goes on by default.
    return nCancel;
}
