/*
 * Holds what the day cells of a calendar view have in common: the date, the resources, the "+N"
 * box that counts hidden events, the expand sign, and the calls passed on to the owning view.
 * AdjustLayout stores the day rectangle, and the box and the sign are later placed against its
 * bottom right corner, so it has to run before either is measured or drawn. Counting and text
 * trimming walk the groups and their view events, whose visibility must be settled by then. Most
 * methods fetch the view afresh and fall back to a neutral result when there is none.
 */
#include "calendar/views/QKVCalendarViewDay.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVDCGuards.h"

#include <framework/Gdi.h>

#include <algorithm>

// A NULL m_pResources means the day has no resources of its own and uses those of the view. The
// date stays null until SetDayDate is called.
CQKVCalendarViewDay::CQKVCalendarViewDay() : m_dwLayoutState(0), m_pResources(NULL)
{
    m_dtDate.SetStatus(COleDateTime::null);
}

CQKVCalendarViewDay::~CQKVCalendarViewDay()
{
    if (m_pResources)
        m_pResources->InternalRelease();
}

CQKVCalendarWMHandler* CQKVCalendarViewDay::GetChildHandlerAt(int nIndex)
{
    return GetViewGroup_(nIndex);
}

// The expand sign starts as a zero-size rectangle in the bottom right corner, so it covers nothing
// until AdjustExpandSignRectImpl gives it a size.
void CQKVCalendarViewDay::AdjustLayout(CDC* /*pDC*/, const CRect& rcDay)
{
    m_rcDay = rcDay;
    m_rcHeader.SetRectEmpty();
    m_rcExpandSign.SetRect(rcDay.right, rcDay.bottom, rcDay.right, rcDay.bottom);
    m_dwLayoutState = 0;
}

CQKVCalendarControl* CQKVCalendarViewDay::GetCalendarControl()
{
    CQKVCalendarView* pView = GetView_();
    return pView ? pView->GetCalendarControl() : NULL;
}

CQKVCalendarResources* CQKVCalendarViewDay::GetResources()
{
    if (m_pResources)
        return m_pResources;
    CQKVCalendarView* pView = GetView_();
    return pView ? pView->GetResources() : NULL;
}

// The day fills a collection of its own through ReplaceWith and does not keep the caller's
// pointer. NULL drops that collection, so GetResources falls back to the view's; if there was none
// to drop, nothing changes and no notification is sent.
void CQKVCalendarViewDay::SetResources(CQKVCalendarResources* pResources)
{
    if (pResources)
    {
        if (!m_pResources)
            m_pResources = new CQKVCalendarResources();
        m_pResources->ReplaceWith(pResources);
    }
    else
    {
        if (!m_pResources)
            return;
        m_pResources->InternalRelease();
        m_pResources = NULL;
    }
    if (CQKVCalendarView* pView = GetView_())
        pView->SendNotification(QKV_NC_CALENDAR_DATA_PROVIDER_CHANGED, 2, (LPARAM)this);
}

// An event index is meaningful for the day only when it has exactly one group. With none or
// several the count is 0 and GetViewEvent_ gives NULL, so callers must then go through the groups.
int CQKVCalendarViewDay::GetViewEventsCount()
{
    CQKVCalendarViewGroup* pGroup = GetViewGroupsCount() == 1 ? GetViewGroup_(0) : NULL;
    return pGroup ? pGroup->GetViewEventsCount() : 0;
}

CQKVCalendarViewEvent* CQKVCalendarViewDay::GetViewEvent_(int nIndex)
{
    CQKVCalendarViewGroup* pGroup = GetViewGroupsCount() == 1 ? GetViewGroup_(0) : NULL;
    return pGroup ? pGroup->GetViewEvent_(nIndex) : NULL;
}

// The time of day is stripped before storing, and the previous date is returned so that a caller
// can tell whether the day changed.
COleDateTime CQKVCalendarViewDay::SetDayDate(COleDateTime dtDate)
{
    COleDateTime dtOld = m_dtDate;
    m_dtDate = CQKVCalendarUtils::ResetTime(dtDate);
    return dtOld;
}

BOOL CQKVCalendarViewDay::HasHiddenEvents()
{
    return GetHiddenEventsCount(1) > 0;
}

// Both loops stop once nAtMost is reached, so HasHiddenEvents, which passes 1, ends at the first
// hidden event. The result is therefore exact only while it is below nAtMost.
int CQKVCalendarViewDay::GetHiddenEventsCount(int nAtMost)
{
    int nHidden = 0;
    for (int g = 0; g < GetViewGroupsCount() && nHidden < nAtMost; g++)
    {
        CQKVCalendarViewGroup* pGroup = GetViewGroup_(g);
        for (int e = 0; pGroup && e < pGroup->GetViewEventsCount() && nHidden < nAtMost; e++)
        {
            CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(e);
            if (pViewEvent && !pViewEvent->IsVisible())
                nHidden++;
        }
    }
    return nHidden;
}

CRect CQKVCalendarViewDay::DrawHiddenEventsCount(CDC* pDC)
{
    CFont* pFont = NULL;
    CRect rcArea;
    if (!GetHiddenEventsCountPlace(pFont, rcArea))
        return CRect(0, 0, 0, 0);
    return DrawMoreEventsBox(pDC, pFont, GetHiddenEventsCount(), rcArea & m_rcDay, FALSE);
}

// With a theme the area ends 2 units short of the day's right and bottom edges and the theme's
// base font is used; otherwise it is the whole day with the caller's font.
BOOL CQKVCalendarViewDay::GetCellHiddenEventsCountPlace(CFont* pClassicFont, CFont*& pFont, CRect& rcArea)
{
    CQKVCalendarView* pView = GetView_();
    CQKVCalendarTheme* pTheme = pView ? pView->GetTheme() : NULL;
    if (pTheme)
    {
        pFont = pTheme->m_fntBaseFont.GetValue();
        rcArea.SetRect(m_rcDay.left, m_rcDay.top, m_rcDay.right - 2, m_rcDay.bottom - 2);
    }
    else
    {
        pFont = pClassicFont;
        rcArea = m_rcDay;
    }
    return TRUE;
}

// Shortens event texts that would run under the "+N" box. It takes font, area and count from the
// same sources as DrawHiddenEventsCount, so both get the same box; it helps only if called after
// the text rectangles are set and before the texts are drawn.
void CQKVCalendarViewDay::MakeRoomForHiddenEventsCount(CDC* pDC)
{
    CFont* pFont = NULL;
    CRect rcArea;
    if (!GetHiddenEventsCountPlace(pFont, rcArea))
        return;
    CRect rcBox = GetMoreEventsBoxRect(pDC, pFont, GetHiddenEventsCount(), rcArea & m_rcDay, FALSE);
    if (rcBox.IsRectEmpty())
        return;
    for (int g = 0; g < GetViewGroupsCount(); g++)
    {
        CQKVCalendarViewGroup* pGroup = GetViewGroup_(g);
        for (int e = 0; pGroup && e < pGroup->GetViewEventsCount(); e++)
        {
            // A spanning bar's piece in this day is drawn, text and all, by its first piece.
            CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(e);
            if (pViewEvent && (pViewEvent->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave) &&
                pViewEvent->GetMasterEvent())
                pViewEvent = pViewEvent->GetMasterEvent();
            if (!pViewEvent || !pViewEvent->IsVisible())
                continue;
            CRect rcEvent = pViewEvent->GetEventRect();
            CRect& rcText = pViewEvent->GetTextRectRef();
            // Height is tested on the whole event but width on its text alone, so a bar that
            // passes under the box keeps its text when that ends earlier.
            if (rcEvent.bottom <= rcBox.top || rcEvent.top >= rcBox.bottom || rcText.right <= rcBox.left ||
                rcText.left >= rcBox.right)
                continue;
            // With a text from 10 to 100 and a box starting at 80, the text now ends at 79. A text
            // starting at 85 gets right = 85: zero width, never negative.
            rcText.right = std::max<int>(rcText.left, rcBox.left - 1);
        }
    }
}

// The box is the text plus 6 wide and plus 2 high, against the right edge of the area. For a 14 by
// 12 text in an area ending at 100, 50 it spans 80 to 100 and 36 to 50. The font must be selected
// before measuring, and a box larger than the area is clipped to it.
CRect CQKVCalendarViewDay::GetMoreEventsBoxRect(CDC* pDC, CFont* pFont, int nCount, const CRect& rcArea, BOOL bTop)
{
    if (!pDC || nCount <= 0 || rcArea.IsRectEmpty())
        return CRect(0, 0, 0, 0);
    CString strCount;
    strCount.Format(_T("+%d"), nCount);
    CQKVFontDC fontDC(pDC, pFont);
    CSize sz = pDC->GetTextExtent(strCount);
    CRect rcBox(rcArea.right - sz.cx - 6, 0, rcArea.right, 0);
    rcBox.top = bTop ? rcArea.top : rcArea.bottom - sz.cy - 2;
    rcBox.bottom = rcBox.top + sz.cy + 2;
    rcBox &= rcArea;
    return rcBox;
}

CRect CQKVCalendarViewDay::DrawMoreEventsBox(CDC* pDC, CFont* pFont, int nCount, const CRect& rcArea, BOOL bTop)
{
    CRect rcBox = GetMoreEventsBoxRect(pDC, pFont, nCount, rcArea, bTop);
    if (rcBox.IsRectEmpty())
        return rcBox;
    CString strCount;
    strCount.Format(_T("+%d"), nCount);
    CQKVFontDC fontDC(pDC, pFont, RGB(0, 0, 0));
    pDC->FillSolidRect(rcBox, RGB(255, 255, 255));
    CBrush brFrame(RGB(0, 0, 0));
    pDC->FrameRect(rcBox, &brFrame);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText(rcBox);
    pDC->DrawText(strCount, rcText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
    return rcBox;
}

BOOL CQKVCalendarViewDay::IsSelected()
{
    CQKVCalendarView* pView = GetView_();
    return pView ? pView->IsDateTimeSelected(m_dtDate, -1, NULL) : FALSE;
}

void CQKVCalendarViewDay::SetSelected()
{
    if (CQKVCalendarView* pView = GetView_())
        pView->SetSelection(m_dtDate, m_dtDate, FALSE, 0);
}

UINT CQKVCalendarViewDay::SetTimer(UINT uElapse)
{
    CQKVCalendarView* pView = GetView_();
    return pView ? pView->SetTimer(uElapse) : 0;
}

void CQKVCalendarViewDay::KillTimer(UINT nIDEvent)
{
    if (CQKVCalendarView* pView = GetView_())
        pView->KillTimer(nIDEvent);
}

int CQKVCalendarViewDay::GetDayIndex()
{
    CQKVCalendarView* pView = GetView_();
    if (!pView)
        return -1;
    for (int i = 0; i < pView->GetViewDayCount(); i++)
    {
        if (pView->GetViewDay_(i) == this)
            return i;
    }
    return -1;
}

// The receiver answers by writing through the pointer to nCancel; nonzero is returned as TRUE.
// Both params and nCancel live on the stack, so the receiver must not keep their addresses.
BOOL CQKVCalendarViewDay::OnUserActionExpandDay(int nButton)
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    if (!pControl)
        return FALSE;
    QKV_CALENDAR_USER_ACTION_PARAMS params = {qkvCalendarUserActionExpandDay, nButton, this};
    int nCancel = 0;
    pControl->SendNotification(QKV_NC_CALENDAR_USER_ACTION, (WPARAM)&params, (LPARAM)&nCancel);
    return nCancel;
}

LRESULT CQKVCalendarViewDay::OnPrePopulateDay()
{
    CQKVCalendarView* pView = GetView_();
    if (!pView || !pView->GetCalendarControl())
        return 0;
    return pView->SendNotification(QKV_NC_CALENDAR_PREPOPULATE_DAY, (WPARAM)this, 0);
}

BOOL CQKVCalendarViewDay::IsDrawnByPaintManager()
{
    CQKVCalendarView* pView = GetView_();
    return !pView || !pView->GetTheme();
}

// Returns whether the day has hidden events, not whether the rectangle was set: under a theme it
// gives TRUE and leaves m_rcExpandSign as it was.
BOOL CQKVCalendarViewDay::AdjustExpandSignRectImpl()
{
    if (!HasHiddenEvents())
    {
        m_rcExpandSign.SetRect(m_rcDay.right, m_rcDay.bottom, m_rcDay.right, m_rcDay.bottom);
        return FALSE;
    }
    CQKVCalendarView* pView = GetView_();
    if (!pView || pView->GetTheme())
        return TRUE;   // the theme places its own glyph
    CQKVCalendarPaintManager* pPaintManager = pView->GetPaintManager();
    CSize szSign = pPaintManager ? pPaintManager->GetExpandSignSize() : CSize(0, 0);
    m_rcExpandSign.SetRect(m_rcDay.right - szSign.cx, m_rcDay.bottom - szSign.cy, m_rcDay.right, m_rcDay.bottom);
    return TRUE;
}
