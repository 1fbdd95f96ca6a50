/*
 * Lays out and paints the month and week views of the calendar in the Office 2007 look.
 * RefreshMetrics fills the standard colours, fonts and names, AdjustLayout then measures and
 * stores rectangles and the choice between long and short texts, and Draw relies on both, so they
 * run in that order. A view part draws its day cells through one shared day part, which in turn
 * draws each day's header and events. Painting leaves the hot bits and the expand glyph's
 * rectangle on the day object, and the mouse handlers compare against these to decide on a redraw
 * or a click.
 */
#include "calendar/themes/QKVCalendarThemeOffice2007MonthView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarMonthViewDay.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/themes/QKVCalendarThemeOffice2007DayView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarViewEventSubjectEditor2007.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "calendar/views/QKVCalendarWeekViewDay.h"
#include "common/QKVDCGuards.h"
#include "common/QKVPropExchange.h"
#include "common/QKVDrawHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace U = CQKVCalendarUtils;

// Gives NULL for a null part, for a part with no theme, and for one whose theme is of another
// class. The methods below test the result before they use it, so a detached part does nothing.
CQKVCalendarThemeOffice2007* Office2007Theme(CQKVCalendarThemePart* pPart)
{
    return pPart ? dynamic_cast<CQKVCalendarThemeOffice2007*>(pPart->GetTheme()) : NULL;
}


// The control's month view with its grid; NULL on any missing link.
CQKVCalendarMonthView* MonthViewOf(CCmdTarget* pObject)
{
    CQKVCalendarMonthView* pView = dynamic_cast<CQKVCalendarMonthView*>(pObject);
    return pView && pView->GetGrid() ? pView : NULL;
}

// The day's state bits the cells keep between two paints.
const DWORD STATE_EXPAND_HOT = 0x1;
const DWORD STATE_HEADER_HOT = 0x2;

// The flags of the common header for the hot state, stored in the day's state as well.
int HotHeaderFlag(CQKVCalendarThemeOffice2007* pTheme, CQKVCalendarViewDay* pDay)
{
    // Has a side effect besides its result: the hot bit is rewritten on every call, both set and
    // cleared. CTODay::OnMouseMove compares that bit with the mouse position, so a header Draw
    // that skipped this call would leave a stale bit and cause wrong or missing redraws.
    BOOL bHot = pDay->GetHeaderRect().PtInRect(pTheme->GetCursorPoint());
    pDay->SetLayoutState((pDay->GetLayoutState() & ~STATE_HEADER_HOT) | (bHot ? STATE_HEADER_HOT : 0));
    return bHot ? qkvHeaderHot : 0;
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// The theme's month-view and week-view parts

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 4, CTOMonthView, MonthView, m_pMonthViewPart, SetMonthViewPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 5, CTOWeekView, WeekView, m_pWeekViewPart, SetWeekViewPart)

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::GetMonthViewPart()
{
    return m_pMonthViewPart;
}
CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::GetWeekViewPart()
{
    return m_pWeekViewPart;
}
// ------------------------------------------------------------------------------------------------
// Month view

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOMonthView, 0, CQKVCalendarThemeOffice2007::CTOHeader, Header,
                     m_pHeaderPart, SetHeaderPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOMonthView, 1, CTOMonthViewEvent, Event, m_pEventPart, SetEventPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOMonthView, 2, CTOMonthViewWeekDayHeader, WeekDayHeader,
                     m_pWeekDayHeaderPart, SetWeekDayHeaderPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOMonthView, 3, CTOMonthViewWeekHeader, WeekHeader,
                     m_pWeekHeaderPart, SetWeekHeaderPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOMonthView, 4, CTOMonthViewDay, Day, m_pDayPart, SetDayPart)

CQKVCalendarTheme::CTOHeader* CQKVCalendarThemeOffice2007::CTOMonthView::GetHeaderPart()
{
    return m_pHeaderPart;
}
CQKVCalendarTheme::CTOMonthViewEvent* CQKVCalendarThemeOffice2007::CTOMonthView::GetEventPart()
{
    return m_pEventPart;
}
CQKVCalendarTheme::CTOMonthViewWeekDayHeader* CQKVCalendarThemeOffice2007::CTOMonthView::GetWeekDayHeaderPart()
{
    return m_pWeekDayHeaderPart;
}
CQKVCalendarTheme::CTOMonthViewDay* CQKVCalendarThemeOffice2007::CTOMonthView::GetDayPart()
{
    return m_pDayPart;
}

// Splits the view into a week-header column on the left and the day grid on the rest. With a view
// from 0 to 700 and a calculated width of 20, the column takes 0 to 20 and the grid 20 to 700.
void CQKVCalendarThemeOffice2007::CTOMonthView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bFlag)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarMonthView* pView = GetView();
    if (!pTheme || !pDC || !pView)
        return;
    CRect rcWeekHeader(rcView);
    // The minimum keeps the column inside a view narrower than the header, which leaves the grid
    // empty rather than inverted. Without a week-header part the column has no width and the grid
    // starts at the view's left edge.
    if (m_pWeekHeaderPart)
        rcWeekHeader.right = std::min<int>(rcView.left + m_pWeekHeaderPart->CalcWidth(pDC), rcView.right);
    else
        rcWeekHeader.right = rcView.left;
    CRect rcGrid(rcView);
    rcGrid.left = rcWeekHeader.right;
    CQKVCalendarTheme::CTOMonthView::AdjustLayout(pDC, rcGrid, bFlag);
    // After the grid, so the fit test reads this layout's rows rather than the previous one's.
    if (m_pWeekHeaderPart)
        m_pWeekHeaderPart->AdjustLayout(pView, pDC, rcWeekHeader);
    // The buttons get the grid's rectangle, not the view's, so they are placed clear of the
    // week-header column.
    if (CTOPrevNextEventButtons* pButtons = pTheme->GetPrevNextEventButtonsPartX())
        pButtons->AdjustLayout(NULL, pDC, rcGrid);
}

// Paints from the back to the front: the week column, the weekday names, the day cells, and last
// the previous and next buttons, which would otherwise be covered by the cells.
void CQKVCalendarThemeOffice2007::CTOMonthView::Draw(CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarMonthView* pView = GetView();
    if (!pTheme || !pDC || !pView)
        return;
    // Has to stay alive until the method returns, as the day headers and buttons drawn below
    // belong to the same paint.
    CPaintCursorScope cursor(pTheme);
    pDC->SetBkMode(TRANSPARENT);
    if (m_pWeekHeaderPart)
        m_pWeekHeaderPart->Draw(pView, pDC);
    if (m_pWeekDayHeaderPart)
        m_pWeekDayHeaderPart->Draw(pView, pDC);
    if (m_pDayPart)
    {
        // Last to first: a week bar, drawn with its first day, then lies over the days it spans.
        CQKVPropsStateContext context(m_pDayPart, 0, TRUE);
        for (int i = pView->GetViewDayCount() - 1; i >= 0; i--)
        {
            CQKVCalendarMonthViewDay* pDay = pView->GetViewDay(i);
            if (!pDay)
                continue;
            // Comes before the notification, so what a receiver sets for this day is written after
            // the dynamic colours and wins over them.
            m_pDayPart->UpdateDynamicColors(pDay);
            context.SendBeforeDrawThemeObject((LPARAM)pDay, 0x1000);
            m_pDayPart->Draw(pDay, pDC);
            context.RestoreState();
        }
        context.Discard();
    }
    if (CTOPrevNextEventButtons* pButtons = pTheme->GetPrevNextEventButtonsPartX())
        pButtons->Draw(NULL, pDC);
}

// ------------------------------------------------------------------------------------------------
// Week view

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOWeekView, 0, CTOWeekViewEvent, Event, m_pEventPart, SetEventPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOWeekView, 1, CTOWeekViewDay, Day, m_pDayPart, SetDayPart)

CQKVCalendarTheme::CTOWeekViewEvent* CQKVCalendarThemeOffice2007::CTOWeekView::GetEventPart()
{
    return m_pEventPart;
}
CQKVCalendarTheme::CTOWeekViewDay* CQKVCalendarThemeOffice2007::CTOWeekView::GetDayPart()
{
    return m_pDayPart;
}

// The week view has no week-header column, so the grid and the buttons both get the whole view
// rectangle.
void CQKVCalendarThemeOffice2007::CTOWeekView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bFlag)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme || !pDC || !GetView())
        return;
    CQKVCalendarTheme::CTOWeekView::AdjustLayout(pDC, rcView, bFlag);
    if (CTOPrevNextEventButtons* pButtons = pTheme->GetPrevNextEventButtonsPartX())
        pButtons->AdjustLayout(NULL, pDC, rcView);
}

// The object is ignored because the part finds its view through the base class. The buttons go
// last, over the days.
void CQKVCalendarThemeOffice2007::CTOWeekView::Draw(CCmdTarget* /*pObject*/, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme || !pDC)
        return;
    CPaintCursorScope cursor(pTheme);
    CQKVCalendarTheme::CTOWeekView::Draw(pDC);
    if (CTOPrevNextEventButtons* pButtons = pTheme->GetPrevNextEventButtonsPartX())
        pButtons->Draw(NULL, pDC);
}

// ------------------------------------------------------------------------------------------------
// Day cells

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOMonthViewDay::GetSubPart0()
{
    // Stores the new part under two pointers that must stay equal. The code shared by both views
    // in CTODay draws through m_pHeader, while GetHeaderPart returns the typed m_pHeaderPart. The
    // two event parts below follow the same pattern.
    return m_pHeader = m_pHeaderPart = QKVNewNamedPart<CTOMonthViewDayHeader>(_T("Header"));
}
CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOMonthViewDay::GetSubPart1()
{
    return m_pMultiDayEvent = m_pMultiDayEventPart = QKVNewNamedPart<CTOMonthViewEvent_MultiDay>(_T("MultiDayEvent"));
}
CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOMonthViewDay::GetSubPart2()
{
    return m_pSingleDayEvent = m_pSingleDayEventPart =
               QKVNewNamedPart<CTOMonthViewEvent_SingleDay>(_T("SingleDayEvent"));
}
// Replaces the header in both pointers and in the child list. The index 0 and the name must match
// those of GetSubPart0, and likewise 1 and 2 for the event parts, or the new part would land in
// another child's place.
void CQKVCalendarThemeOffice2007::CTOMonthViewDay::SetHeaderPart(CTOMonthViewDayHeader* pPart)
{
    m_pHeader = m_pHeaderPart = pPart;
    QKVPlaceChildPart(this, 0, _T("Header"), pPart);
}
void CQKVCalendarThemeOffice2007::CTOMonthViewDay::SetMultiDayEventPart(CTOMonthViewEvent_MultiDay* pPart)
{
    m_pMultiDayEvent = m_pMultiDayEventPart = pPart;
    QKVPlaceChildPart(this, 1, _T("MultiDayEvent"), pPart);
}
void CQKVCalendarThemeOffice2007::CTOMonthViewDay::SetSingleDayEventPart(CTOMonthViewEvent_SingleDay* pPart)
{
    m_pSingleDayEvent = m_pSingleDayEventPart = pPart;
    QKVPlaceChildPart(this, 2, _T("SingleDayEvent"), pPart);
}
CQKVCalendarTheme::CTOHeader* CQKVCalendarThemeOffice2007::CTOMonthViewDay::GetHeaderPart()
{
    return m_pHeaderPart;
}
CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::CTOMonthViewDay::GetMultiDayEventPart()
{
    return m_pMultiDayEventPart;
}
CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::CTOMonthViewDay::GetSingleDayEventPart()
{
    return m_pSingleDayEventPart;
}
// Lets the code shared in CTODay turn away a day of the other view: its Draw and mouse handlers do
// nothing when this is FALSE. A null object also gives FALSE, as dynamic_cast passes null through.
BOOL CQKVCalendarThemeOffice2007::CTOMonthViewDay::IsOwnDay(CCmdTarget* pObject)
{
    return dynamic_cast<CQKVCalendarMonthViewDay*>(pObject) != NULL;
}

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOWeekViewDay::GetSubPart0()
{
    // Same double bookkeeping as in the month day: the untyped pointer serves the shared drawing
    // code and the typed one serves the getter, so both are set together here and in the setters.
    return m_pHeader = m_pHeaderPart = QKVNewNamedPart<CTOWeekViewDayHeader>(_T("Header"));
}
CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOWeekViewDay::GetSubPart1()
{
    return m_pMultiDayEvent = m_pMultiDayEventPart = QKVNewNamedPart<CTOWeekViewEvent_MultiDay>(_T("MultiDayEvent"));
}
CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOWeekViewDay::GetSubPart2()
{
    return m_pSingleDayEvent = m_pSingleDayEventPart =
               QKVNewNamedPart<CTOWeekViewEvent_SingleDay>(_T("SingleDayEvent"));
}
void CQKVCalendarThemeOffice2007::CTOWeekViewDay::SetHeaderPart(CTOWeekViewDayHeader* pPart)
{
    m_pHeader = m_pHeaderPart = pPart;
    QKVPlaceChildPart(this, 0, _T("Header"), pPart);
}
void CQKVCalendarThemeOffice2007::CTOWeekViewDay::SetMultiDayEventPart(CTOWeekViewEvent_MultiDay* pPart)
{
    m_pMultiDayEvent = m_pMultiDayEventPart = pPart;
    QKVPlaceChildPart(this, 1, _T("MultiDayEvent"), pPart);
}
void CQKVCalendarThemeOffice2007::CTOWeekViewDay::SetSingleDayEventPart(CTOWeekViewEvent_SingleDay* pPart)
{
    m_pSingleDayEvent = m_pSingleDayEventPart = pPart;
    QKVPlaceChildPart(this, 2, _T("SingleDayEvent"), pPart);
}
CQKVCalendarTheme::CTOHeader* CQKVCalendarThemeOffice2007::CTOWeekViewDay::GetHeaderPart()
{
    return m_pHeaderPart;
}
CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::CTOWeekViewDay::GetMultiDayEventPart()
{
    return m_pMultiDayEventPart;
}
CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::CTOWeekViewDay::GetSingleDayEventPart()
{
    return m_pSingleDayEventPart;
}
BOOL CQKVCalendarThemeOffice2007::CTOWeekViewDay::IsOwnDay(CCmdTarget* pObject)
{
    // Accepts the week view's day class, so a month day passed to this part is rejected before it
    // is drawn.
    return dynamic_cast<CQKVCalendarWeekViewDay*>(pObject) != NULL;
}

// Tests against the day rectangle pulled in by 5 at the right and the bottom, the same inset Draw
// uses to place the glyph. For a day from (0, 0) to (100, 80) the corner is (95, 75). Change both
// places together, or the hot area and the drawn glyph drift apart.
int CQKVCalendarThemeOffice2007::CTODay::HitTestExpandButton(CQKVCalendarViewDay* pViewDay, const CPoint* pPoint)
{
    if (!pViewDay)
        return 0;
    CRect rc = pViewDay->GetDayRect();
    rc.right -= 5;
    rc.bottom -= 5;
    return CQKVCalendarTheme::CTODay::HitTestExpandButton(pViewDay, rc, pPoint);
}

void CQKVCalendarThemeOffice2007::CTODay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // The two views keep their three backgrounds in separate ranges of the theme's colours: 501 to
    // 503 for the month, 1001 to 1003 for the week. The border colour, index 3, is common to both.
    int nBase = IsMonthDay() ? 500 : 1000;
    m_clrBorder.SetStandardValue(pTheme->GetColor(3));
    m_clrBackgroundLight.SetStandardValue(pTheme->GetColor(nBase + 1));
    m_clrBackgroundDark.SetStandardValue(pTheme->GetColor(nBase + 2));
    m_clrBackgroundSelected.SetStandardValue(pTheme->GetColor(nBase + 3));
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    // Read after the base call, which is handed bRefreshChildren, so that a header refreshed there
    // supplies its new colour. Taken earlier, the today border would lag one refresh behind the
    // header.
    if (m_pHeader)
        m_clrTodayBorder.SetStandardValue(m_pHeader->m_clrTodayBaseColor.GetColor());
}

void CQKVCalendarThemeOffice2007::CTODay::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    // Month and week days share this code and the key names, so each needs its own section to keep
    // the values from overwriting each other.
    CQKVPropExchangeSection secDay(pPX->GetSection(IsMonthDay() ? _T("MonthViewDay") : _T("WeekViewDay")));
    if (!secDay.GetExchange())
        return;
    // Clears what an earlier save left in the section, so old entries do not survive next to the
    // new ones. It runs when storing, since on loading it would wipe the values about to be read.
    if (secDay->IsStoring())
        secDay->EmptySection();
    QKVExchangeColor(secDay, _T("BorderColor"), &m_clrBorder);
    QKVExchangeColor(secDay, _T("TodayBorderColor"), &m_clrTodayBorder);
    QKVExchangeColor(secDay, _T("BackgroundLightColor"), &m_clrBackgroundLight);
    QKVExchangeColor(secDay, _T("BackgroundDarkColor"), &m_clrBackgroundDark);
    QKVExchangeColor(secDay, _T("BackgroundSelectedColor"), &m_clrBackgroundSelected);
    // The base call gets the section rather than pPX, which nests whatever it exchanges under this
    // day's section.
    CQKVCalendarThemePart::DoPropExchange(secDay);
}

// The order of these calls is the archive's layout, because a CArchive is a plain sequence with no
// names. Loading and storing both run through here, so a field moved, added or removed makes
// existing archives unreadable.
void CQKVCalendarThemeOffice2007::CTODay::Serialize(CArchive& ar)
{
    m_clrBorder.Serialize(ar);
    m_clrTodayBorder.Serialize(ar);
    m_clrBackgroundLight.Serialize(ar);
    m_clrBackgroundDark.Serialize(ar);
    m_clrBackgroundSelected.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// Asks the dynamic-background part how this day is to be coloured and turns the answer into
// m_nDynamicType and m_clrDynamic, which Draw uses, and into custom background colours. One day
// part serves all the cells, so the month view calls for this before each day it draws.
void CQKVCalendarThemeOffice2007::CTODay::UpdateDynamicColorsImpl(CQKVCalendarViewDay* pViewDay)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CTOCellDynBackground* pDynPart = pTheme ? pTheme->GetCellDynBackgroundPart() : NULL;
    CTOColorsSet* pColors = pTheme ? pTheme->GetColorsSetPart() : NULL;
    if (!pViewDay || !pDynPart || !pColors)
        return;
    // The first view group stands for the day; a day without groups passes NULL.
    CQKVCalendarViewGroup* pGroup = pViewDay->GetViewGroupsCount() > 0 ? pViewDay->GetViewGroup_(0) : NULL;
    COLORREF c[4] = {0, 0, 0, 0};
    m_nDynamicType = pDynPart->GetCellDynBackground(pGroup, pViewDay->GetDayDate(), -1, c);
    m_clrDynamic = 0;
    // Types other than 1, 2 and 3 change no background here, and Draw then fills the cell from the
    // light, dark and selected colours as they stand.
    if (m_nDynamicType < 1 || m_nDynamicType > 3)
        return;
    // A colour supplied by the part is used when c[0] and c[3] are both nonzero; if either is
    // zero, control goes on to the colours set below. Since RGB(0, 0, 0) is zero, black in c[0]
    // takes that second path too.
    if (c[0] && c[3])
    {
        m_clrDynamic = c[0];
        // Type 1 is drawn as a hatch over the normal fill, so the backgrounds keep their colours
        // and just the hatch colour is needed.
        if (m_nDynamicType == 1)
            return;
        // Light and dark get the same colour, so the shading by month no longer shows on this day.
        // The selected shade is derived from it, which keeps a selected day distinguishable from
        // its neighbours.
        m_clrBackgroundLight.SetCustomValue(c[0]);
        m_clrBackgroundDark.SetCustomValue(c[0]);
        m_clrBackgroundSelected.SetCustomValue(AdjustColorPow(c[0], -7.5, 0.25));
        return;
    }
    if (m_nDynamicType == 2)
    {
        COLORREF g = pColors->GetColor(2, (COLORREF)-1);
        m_clrBackgroundLight.SetCustomValue(g);
        // The value -1 is the default asked for when the colour set has no entry 2. In that case
        // the dark background takes the light one's standard colour, so both shades still agree.
        m_clrBackgroundDark.SetCustomValue(g != (COLORREF)-1 ? g : m_clrBackgroundLight.GetStandardColor());
    }
    m_clrDynamic = pColors->GetColor(2, (COLORREF)-1);
}

// Draws one day cell of the month or week view in the Office 2007 look: the background (months shaded
// in turn in the month view, work days lighter in the week view, a hatch for the dynamic colour), the
// borders (today framed in its own colour), the header, the day's events through their parts (each
// restyled first by the application's before-draw notification, with one context per kind of event
// rather than one per event), and the expand glyph when events are hidden, remembering if it is hot.
void CQKVCalendarThemeOffice2007::CTODay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarViewDay* pDay = dynamic_cast<CQKVCalendarViewDay*>(pObject);
    CQKVCalendarView* pView = pDay && IsOwnDay(pObject) ? pDay->GetView_() : NULL;
    // Events come from the day's first view group, and a day without one is not drawn at all,
    // background included, because of the test below.
    CQKVCalendarViewGroup* pGroup = pView && pDay->GetViewGroupsCount() > 0 ? pDay->GetViewGroup_(0) : NULL;
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    BOOL bMonth = IsMonthDay();
    if (!pDC || !pGroup || !m_pHeader || !pTheme)
        return;
    // The month branch needs more than the week branch: it reaches the grid through MonthViewOf
    // further down without testing again. The week branch copes without a control.
    if (bMonth && (!pTheme->GetCellDynBackgroundPart() || !pControl || !MonthViewOf(pView)))
        return;

    CRect rc = pDay->GetDayRect();
    CRect rcBody(rc);
    // The borders go around the part of the cell under the header, while the fill covers the whole
    // day rectangle and the header is painted over it later.
    rcBody.top = pDay->GetHeaderRect().bottom;
    BOOL bToday = m_pHeader->IsToday(pDay);
    BOOL bSelected = m_pHeader->IsSelected(pDay);

    COLORREF clrBk;
    if (bMonth)
    {
        COleDateTime dtDay = pDay->GetDayDate();
        // The cast drops the time of day, so 39448.75 becomes 39448 and the lookup goes by whole
        // days. The day counts as selected if either the header or the view's list of selected
        // days says so.
        bSelected = bSelected || pView->IsDayInSelectedDays((UINT)(DATE)dtDay);
        // Shades by whether the month is odd or even compared with the current month. If today is
        // in March, January, March and May are light while February and April are dark. The shades
        // therefore swap when a new month begins, with no change in the view.
        BOOL bSameParity = (dtDay.GetMonth() % 2) == (U::GetCurrentDateTime().GetMonth() % 2);
        clrBk = bSameParity ? m_clrBackgroundLight.GetColor() : m_clrBackgroundDark.GetColor();
    }
    else
    {
        int nMask = pControl ? pControl->GetWorkWeekMask() : 0;
        // GetDayOfWeek counts from 1 for Sunday, so bit 0 is Sunday and bit 6 Saturday. With a
        // mask of 0x3E, Wednesday (4) shifts it by 3 to 0x07 and counts as a work day, while
        // Saturday (7) shifts it by 6 to 0. Without a control the mask is 0 and all days take the
        // dark colour.
        BOOL bWork = (nMask >> (pDay->GetDayDate().GetDayOfWeek() - 1)) & 1;
        clrBk = bWork ? m_clrBackgroundLight.GetColor() : m_clrBackgroundDark.GetColor();
    }
    // Tested after the shading, so selection overrides both the month and the work-day colour.
    if (bSelected)
        clrBk = m_clrBackgroundSelected.GetColor();
    pDC->FillSolidRect(rc, clrBk);
    // The hatch goes over the fill, so the shade chosen above still shows between its lines.
    if (m_nDynamicType == 1)
    {
        CQKVTextDC textDC(pDC, (COLORREF)-1, clrBk);
        CBrush brush;
        brush.CreateHatchBrush(HS_BDIAGONAL, m_clrDynamic);
        pDC->FillRect(rc, &brush);
    }

    COLORREF clrBorder = m_clrBorder.GetColor(), clrToday = m_clrTodayBorder.GetColor();
    if (bMonth)
    {
        if (bToday)
        {
            // The third edge flag is set in both calls, so on that edge the ordinary border colour
            // is applied after the today colour. Swapping the calls would change how the frame
            // looks there.
            DrawRectPartly(pDC, rcBody, clrToday, 2, TRUE, FALSE, TRUE, TRUE);
            DrawRectPartly(pDC, rcBody, clrBorder, 1, FALSE, FALSE, TRUE, FALSE);
        }
        else
        {
            CQKVCalendarMonthView* pMonthView = MonthViewOf(pView);
            // Neighbouring cells share a vertical line, so just a cell in column 0 asks for the
            // extra edge. The column comes from the grid rather than from the day number, so it
            // follows whichever weekday the grid puts first.
            BOOL bFirstColumn = pMonthView->GetGrid()->GetWeekDayColumn(pDay->GetDayDate().GetDayOfWeek()) == 0;
            DrawRectPartly(pDC, rcBody, clrBorder, 1, bFirstColumn, FALSE, TRUE, FALSE);
            DrawRectPartly(pDC, rcBody, clrBorder, 2, FALSE, FALSE, FALSE, TRUE);
        }
    }
    else
    {
        CQKVCalendarTheme::CTOWeekViewDay* pWeekDay = dynamic_cast<CQKVCalendarTheme::CTOWeekViewDay*>(this);
        if (bToday)
        {
            DrawRectPartly(pDC, rcBody, clrToday, 2, TRUE, FALSE, FALSE, TRUE);
            DrawRectPartly(pDC, rcBody, clrToday, 1, FALSE, FALSE, TRUE, FALSE);
        }
        else
        {
            // The left column has no vertical lines: the view's edge and the middle line belong to the right column.
            BOOL bRight = pWeekDay && pWeekDay->IsRightColumnDay(pDay);
            DrawRectPartly(pDC, rcBody, clrBorder, 1, bRight, FALSE, bRight, FALSE);
            DrawRectPartly(pDC, rcBody, clrBorder, 2, FALSE, FALSE, FALSE, TRUE);
        }
    }

    // Must come after the fill, which also covers the header's area.
    m_pHeader->Draw(pDay, pDC);

    int nEventFlag = bMonth ? 0x2000 : 0x200000;
    // Each event child's context opens at the first event of its kind.
    CQKVPropsStateContext contextMulti(NULL, nEventFlag), contextSingle(NULL, nEventFlag);
    BOOL bMultiOpened = FALSE, bSingleOpened = FALSE;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = pGroup->GetViewEvent_(i);
        // Hidden events are not drawn here; the count or the glyph after the loop tells the user
        // about them.
        if (!pViewEvent || !pViewEvent->IsVisible())
            continue;
        BOOL bMulti = pViewEvent->IsMultidayEvent();
        CTOEvent* pPart = bMulti ? m_pMultiDayEvent : m_pSingleDayEvent;
        // A missing part drops the events of its own kind and leaves the other kind to be drawn.
        if (!pPart)
            continue;
        CQKVPropsStateContext& context = bMulti ? contextMulti : contextSingle;
        BOOL& bOpened = bMulti ? bMultiOpened : bSingleOpened;
        if (!bOpened)
            context.Open(pPart, nEventFlag, TRUE);
        bOpened = TRUE;
        // The three steps belong together: a receiver may restyle the part for this event, the
        // part draws with that style, and the restore takes it back so that the next event of the
        // same kind does not inherit it.
        context.SendBeforeDrawThemeObject((LPARAM)pViewEvent, 0);
        pPart->Draw(pViewEvent, pDC);
        context.RestoreState();
    }

    BOOL bHot = FALSE;
    // A printed page gets the number of hidden events instead of the glyph, which is there to be
    // clicked. The hot flag stays FALSE on that path.
    if (pDC->IsPrinting())
        pDay->DrawHiddenEventsCount(pDC);
    else if (pDay->HasHiddenEvents())
    {
        CRect rcGlyph(rc.left, rc.top, rc.right - 5, rc.bottom - 5);
        // Both calls test the same area: the month call insets the day rectangle itself, and the
        // week call is given the inset rcGlyph.
        bHot = (bMonth ? HitTestExpandButton(pDay, NULL) : CQKVCalendarTheme::CTODay::HitTestExpandButton(pDay, rcGlyph, NULL)) != 0;
        // The rectangle stored here is what OnMouseMove and OnLButtonDown test against, so the
        // glyph can be clicked once it has been painted.
        pDay->SetExpandSignRect(pTheme->DrawExpandGlyph(pDC, rcGlyph, FALSE, bHot));
    }
    // Written on every paint, even when nothing is hidden, so the bit goes out once the glyph has
    // gone. The header bit is left as HotHeaderFlag set it.
    pDay->SetLayoutState((pDay->GetLayoutState() & ~STATE_EXPAND_HOT) | (bHot ? STATE_EXPAND_HOT : 0));
    contextMulti.Discard();
    contextSingle.Discard();
}

// Compares the mouse position with the hot bits of the last paint and asks for a redraw when one
// differs. It does not write the bits itself: Draw does that, so until the paint happens further
// moves find the same difference and ask again.
void CQKVCalendarThemeOffice2007::CTODay::OnMouseMove(CCmdTarget* pObject, UINT /*nFlags*/, CPoint point)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarViewDay* pDay = dynamic_cast<CQKVCalendarViewDay*>(pObject);
    if (!pTheme || !pTheme->GetControl() || !pDay || !IsOwnDay(pObject))
        return;
    DWORD dwState = pDay->GetLayoutState();
    BOOL bRedraw = FALSE;
    if (pDay->HasHiddenEvents())
    {
        BOOL bHot = pTheme->HitTestExpandGlyph(point, pDay->GetExpandSignRect(), FALSE);
        bRedraw = bHot != ((dwState & STATE_EXPAND_HOT) != 0);
    }
    // The comparison with FALSE turns any nonzero result into exactly 1, which the next test needs
    // because it compares for equality with a 0 or 1 value.
    BOOL bHeader = pDay->GetHeaderRect().PtInRect(point) != FALSE;
    if (bHeader != ((dwState & STATE_HEADER_HOT) != 0))
        bRedraw = TRUE;
    // The update object lives for this one statement, so the request is complete before the
    // handler returns.
    if (bRedraw)
        CQKVCalendarControl::CUpdateContext update(pTheme->GetControl(), 4);
}

// Takes the click when it falls on the expand glyph and leaves every other click to the caller by
// returning FALSE. The glyph's rectangle counts only while the day has hidden events, so one left
// from an earlier paint does not react.
BOOL CQKVCalendarThemeOffice2007::CTODay::OnLButtonDown(CCmdTarget* pObject, UINT /*nFlags*/, CPoint point)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarViewDay* pDay = dynamic_cast<CQKVCalendarViewDay*>(pObject);
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pControl || !pDay || !IsOwnDay(pObject) || !pDay->HasHiddenEvents() ||
        !pTheme->HitTestExpandGlyph(point, pDay->GetExpandSignRect(), FALSE))
        return FALSE;
    WPARAM wParam = IsMonthDay() ? 0x80000001 : 0x80000002;
    // Posted rather than sent, so the receiver runs after this handler has returned and may switch
    // views freely. wParam tells a month day from a week day, and lParam carries the date as a
    // whole day number without its time. A control without a window posts nothing, but the click
    // still counts as handled.
    if (pControl->GetSafeHwnd())
        pControl->PostMessage(QKV_WM_CALENDAR_USERACTION, wParam, (LPARAM)(LONG)(DATE)pDay->GetDayDate());
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Week-day names row

void CQKVCalendarThemeOffice2007::CTOMonthViewWeekDayHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(bRefreshChildren);
    // Brings in the look of the theme's common header. The row's own colours are set after it,
    // because the copy would overwrite them if it came last.
    CopySettings(pTheme->GetHeaderPartX());
    m_clrBaseColor.SetStandardValue(pTheme->GetStyleColor(_T("MonthViewWeekDayHeaderBk"), RGB(227, 239, 255)));
    for (CHeaderBackground* pBk : {&m_bkNormal, &m_bkSelected, &m_bkToday, &m_bkTodaySelected})
        pBk->m_nBitmapID.SetStandardValue(0);
    m_TextCenter.fcsetNormal.m_clrColor.SetStandardValue(
        pTheme->GetStyleColor(_T("MonthViewWeekDayHeaderText"), RGB(101, 147, 201)));

    m_arDayNames.RemoveAll();
    m_arDayNamesAbbr.RemoveAll();
    m_arDayNames.SetSize(8);
    m_arDayNamesAbbr.SetSize(8);
    for (int i = 1; i <= 7; i++)
    {
        // Windows numbers its day names from Monday, while these arrays start at Sunday. So i = 1
        // puts Monday in slot 1, i = 6 Saturday in slot 6, and i = 7 wraps round to put Sunday in
        // slot 0.
        m_arDayNames[i % 7] = U::GetLocaleString(LOCALE_SDAYNAME1 + i - 1, 100);
        m_arDayNamesAbbr[i % 7] = U::GetLocaleString(LOCALE_SABBREVDAYNAME1 + i - 1, 100);
    }
    // Slot 7 holds the joint name for a shared weekend column, such as "Saturday/Sunday". It is
    // built from slots 6 and 0, so the loop must have filled them first.
    m_arDayNames[7] = m_arDayNames[6] + _T("/") + m_arDayNames[0];
    m_arDayNamesAbbr[7] = m_arDayNamesAbbr[6] + _T("/") + m_arDayNamesAbbr[0];
}

void CQKVCalendarThemeOffice2007::CTOMonthViewWeekDayHeader::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                         const CRect& rcRect)
{
    CQKVCalendarMonthView* pView = MonthViewOf(pObject);
    if (!Office2007Theme(this) || !pDC || !pView)
        return;
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pView->GetGrid();
    int nColumns = pGrid->GetColumnsCount();
    // The divisor is at least 1, so a grid with no columns does not divide by zero and still gets
    // its header height before the return below.
    int nColumnWidth = rcRect.Width() / std::max(nColumns, 1);
    pGrid->SetWeekDayHeaderHeight(CalcHeight(pDC, nColumnWidth));
    if (nColumns == 0 || m_arDayNames.GetSize() <= 7 || m_arDayNamesAbbr.GetSize() <= 7)
        return;
    CQKVFontDC fontDC(pDC, m_TextCenter.fcsetNormal.GetFont());
    int nLongest = 0;
    // The longest name is picked by its number of characters, and only that one is measured. It
    // decides for all the single days, so the row does not mix long and short names; the joint
    // weekend name is judged on its own.
    for (int i = 1; i < 7; i++)
    {
        if (m_arDayNames[i].GetLength() > m_arDayNames[nLongest].GetLength())
            nLongest = i;
    }
    int cx1 = pDC->GetTextExtent(m_arDayNames[nLongest]).cx;
    int cx2 = pDC->GetTextExtent(m_arDayNames[7]).cx;
    // A name fits if its width, a quarter of it, and a fifth of the column stay below the column's
    // width. In a column of 100, a name of 63 gives 20 + 15 + 63 = 98 and fits; one of 64 gives 20
    // + 16 + 64 = 100 and does not. Draw reads both flags.
    m_bLongDayNamesFit = nColumnWidth / 5 + cx1 / 4 + cx1 < nColumnWidth;
    m_bLongWeekendNameFits = nColumnWidth / 5 + cx2 / 4 + cx2 < nColumnWidth;
}

// Draws the weekday names above the month view's columns, long names when they fit, else abbreviated. When
// the weekend shares one column (compressed weekend), that column gets the joint weekend name; each column
// can be restyled by the application's before-draw notification, its state restored after it.
void CQKVCalendarThemeOffice2007::CTOMonthViewWeekDayHeader::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarMonthView* pView = MonthViewOf(pObject);
    if (!Office2007Theme(this) || !pDC || !pView || m_arDayNames.GetSize() <= 7 || m_arDayNamesAbbr.GetSize() <= 7)
        return;
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pView->GetGrid();
    CRect rcView = pView->GetViewRect();
    int nTop = rcView.top, nBottom = rcView.top + pGrid->GetWeekDayHeaderHeight();

    CQKVPropsStateContext contextRow(this, 0x4000, TRUE);
    // The value -1 announces the row as a whole, before the columns send their weekday numbers.
    // The column context is opened after this, so it starts from whatever a receiver changed for
    // the row.
    contextRow.SendBeforeDrawThemeObject(-1, 0);

    CString arTexts[7];
    int arWeekDays[7] = {0, 0, 0, 0, 0, 0, 0};
    BOOL arSet[7] = {FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE};
    for (int d = 1; d <= 7; d++)
    {
        // Weekdays run from 1 for Sunday to 7 for Saturday, while the name arrays start at 0,
        // hence the d - 1 below.
        int c = pGrid->GetWeekDayColumn(d);
        if (c < 0 || c > 6)
            continue;
        // A second weekday in the same column means a shared weekend. If Sunday and Saturday both
        // map to column 5, d = 1 first writes Sunday's name there, then d = 7 finds the column
        // taken and replaces it with the joint name.
        if (arSet[c])
        {
            arTexts[c] = m_bLongWeekendNameFits ? m_arDayNames[7] : m_arDayNamesAbbr[7];
            arWeekDays[c] = 7;
        }
        else
        {
            arTexts[c] = m_bLongDayNamesFit ? m_arDayNames[d - 1] : m_arDayNamesAbbr[d - 1];
            arWeekDays[c] = d;
            arSet[c] = TRUE;
        }
    }

    // Limited to 7 because the text and weekday arrays above have seven entries.
    int nColumns = std::min(pGrid->GetColumnsCount(), 7);
    CQKVPropsStateContext contextColumn(this, 0x4000, FALSE);
    for (int i = 0; i < nColumns; i++)
    {
        // Only the left and right of this cell are used, to line the name up with its column; the
        // top and bottom are replaced by those of the header band.
        CRect rc = pGrid->GetCellRect(0, i, TRUE);
        rc.top = nTop;
        rc.bottom = nBottom;
        contextColumn.SendBeforeDrawThemeObject(arWeekDays[i], 0);
        CString strText = arTexts[i];
        // The text is passed by address, on a copy, so the name can be replaced for this column
        // without touching the stored names.
        pView->GetItemTextWeekDayHeader(&strText, arWeekDays[i]);
        CQKVCalendarThemeOffice2007::CTOHeader::Draw(pDC, rc, 0, _T(""), strText, NULL);
        // Read for each column: a receiver may have recoloured this one.
        COLORREF clrLine = m_TextCenter.fcsetNormal.GetColor();
        // Each inner line is drawn once, by the column on its left. With three columns, column 0
        // draws its left and right edges, column 1 its right edge, and column 2 neither; every
        // column draws its own piece of the top line.
        if (i == 0)
            pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), clrLine);
        if (i < nColumns - 1)
            pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), clrLine);
        pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, clrLine);
        contextColumn.RestoreState();
    }
    contextColumn.Discard();
}

// ------------------------------------------------------------------------------------------------
// Week-header column

void CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(bRefreshChildren);
    // As in the weekday row, the common settings are copied first and then partly replaced. The
    // font below is built from the copied one, so it keeps that font's size and weight.
    CopySettings(pTheme->GetHeaderPartX());
    m_clrFreeSpaceBk.SetStandardValue(pTheme->GetStyleColor(_T("MonthViewWeekHeaderFreeSpaceBk"), RGB(227, 239, 255)));
    for (CHeaderBackground* pBk : {&m_bkNormal, &m_bkSelected, &m_bkToday, &m_bkTodaySelected})
        pBk->m_nBitmapID.SetStandardValue(-123);

    LOGFONT lf;
    CQKVCalendarThemeFontValue::GetLogFontOf(m_TextCenter.fcsetNormal.GetFont(), &lf);
    // Both angles are in tenths of a degree, so 900 turns the text by 90 degrees to read upwards.
    // They are set alike because GDI's default graphics mode expects the two to agree.
    lf.lfEscapement = lf.lfOrientation = 900;
    CString strFace = pTheme->IsFontInstalled(_T("Segoe UI")) ? CString(_T("Segoe UI")) : GetDefaultFontFace(TRUE);
    // Copies at most LF_FACESIZE - 1 characters and ends the string, so a longer face name is cut
    // instead of running past the array.
    lstrcpyn(lf.lfFaceName, strFace, LF_FACESIZE);
    m_TextCenter.fcsetNormal.m_fntFont.SetStandardValue(&lf);
    m_TextCenter.fcsetNormal.m_clrColor.SetStandardValue(RGB(0, 0, 0));
    if (m_pHeightFormula)
        m_pHeightFormula->SetStandardValue(13, 10, 1);
}

void CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secHeader(pPX->GetSection(_T("MonthViewWeekHeader")));
    if (!secHeader.GetExchange())
        return;
    if (secHeader->IsStoring())
        secHeader->EmptySection();
    QKVExchangeColor(secHeader, _T("FreeSpaceBkColor"), &m_clrFreeSpaceBk);
    CQKVCalendarThemeOffice2007::CTOHeader::DoPropExchange(secHeader);
}

void CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::Serialize(CArchive& ar)
{
    m_clrFreeSpaceBk.Serialize(ar);
    CQKVCalendarThemeOffice2007::CTOHeader::Serialize(ar);
}

int CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::CalcWidth(CDC* pDC)
{
    // The text is turned on its side, so the height of a text line is the width this column needs.
    return CalcHeight(pDC, -1);
}

// Builds the text for a span of days and names the month once when both ends share it. With "/"
// this gives "12/29 - 1/4" across two months and "3/9 - 15" within one; day first, these become
// "29/12 - 4/1" and "9 - 15/3". Months are compared as text without regard to case, so numbers and
// names both work.
CString CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::FormatDateRange(const CString& strDay1,
                                                                             const CString& strMonth1,
                                                                             const CString& strDay2,
                                                                             const CString& strMonth2,
                                                                             const CString& strSeparator,
                                                                             int nDateOrder)
{
    // LOCALE_IDATE is 1 for day-month-year. The other two orders, month-day-year and
    // year-month-day, both put the month before the day, so they share one layout.
    BOOL bMonthFirst = nDateOrder != 1;
    CString strText;
    if (strMonth1.CompareNoCase(strMonth2) != 0)
    {
        if (bMonthFirst)
            strText.Format(_T("%s%s%s - %s%s%s"), (LPCTSTR)strMonth1, (LPCTSTR)strSeparator, (LPCTSTR)strDay1,
                           (LPCTSTR)strMonth2, (LPCTSTR)strSeparator, (LPCTSTR)strDay2);
        else
            strText.Format(_T("%s%s%s - %s%s%s"), (LPCTSTR)strDay1, (LPCTSTR)strSeparator, (LPCTSTR)strMonth1,
                           (LPCTSTR)strDay2, (LPCTSTR)strSeparator, (LPCTSTR)strMonth2);
    }
    else if (bMonthFirst)
        strText.Format(_T("%s%s%s - %s"), (LPCTSTR)strMonth1, (LPCTSTR)strSeparator, (LPCTSTR)strDay1,
                       (LPCTSTR)strDay2);
    else
        strText.Format(_T("%s - %s%s%s"), (LPCTSTR)strDay1, (LPCTSTR)strDay2, (LPCTSTR)strSeparator,
                       (LPCTSTR)strMonth2);
    return strText;
}

// Makes the numeric text, the text with month names, or both: nWhich 1 asks for the first, 2 for
// the second and 0 for both. A null output pointer skips that text whatever nWhich says.
void CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::FormatWeekTexts(COleDateTime dtWeekStart, CString* pNumeric,
                                                                         CString* pMonthNames, int nWhich)
{
    int nOrder = U::GetLocaleNumber(LOCALE_IDATE);
    CString strSeparator = U::GetLocaleString(LOCALE_SDATE, 100);
    // Six days on is the last day of a seven-day week, so a week starting on 29 December ends on 4
    // January and shows two months.
    COleDateTime dtWeekEnd = dtWeekStart + COleDateTimeSpan(6, 0, 0, 0);
    CString d1, d2, m1, m2;
    d1.Format(_T("%d"), dtWeekStart.GetDay());
    d2.Format(_T("%d"), dtWeekEnd.GetDay());
    m1.Format(_T("%d"), dtWeekStart.GetMonth());
    m2.Format(_T("%d"), dtWeekEnd.GetMonth());
    if (pNumeric && (nWhich == 0 || nWhich == 1))
        *pNumeric = FormatDateRange(d1, m1, d2, m2, strSeparator, nOrder);
    if (pMonthNames && (nWhich == 0 || nWhich == 2))
    {
        // The twelve abbreviated month constants follow one another, so March is the first plus 2.
        CString strMonth1 = U::GetLocaleString(LOCALE_SABBREVMONTHNAME1 + dtWeekStart.GetMonth() - 1, 100);
        CString strMonth2 = U::GetLocaleString(LOCALE_SABBREVMONTHNAME1 + dtWeekEnd.GetMonth() - 1, 100);
        *pMonthNames = FormatDateRange(d1, strMonth1, d2, strMonth2, _T(" "), nOrder);
    }
}

void CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                      const CRect& rcRect)
{
    CQKVCalendarMonthView* pView = MonthViewOf(pObject);
    if (!Office2007Theme(this) || !pDC || !pView)
        return;
    // Stored before the checks on the grid, so Draw can fill the column even when there is no week
    // to measure.
    m_rcHeader = rcRect;
    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pView->GetGrid();
    CQKVCalendarMonthViewDay* pDay = pGrid->GetWeeksCount() > 0 ? pGrid->GetViewDay(0, 0) : NULL;
    if (!pDay)
        return;
    CString strText;
    // The first week stands for all of them: its text and row height decide between names and
    // numbers for the whole column, so the weeks look alike.
    FormatWeekTexts(pDay->GetDayDate(), NULL, &strText, 2);
    CQKVFontDC fontDC(pDC, m_TextCenter.fcsetNormal.GetFont(), m_TextCenter.fcsetNormal.GetColor());
    // GetTextExtent ignores the font's angle, so cx is the length of the text along its own line.
    // That length runs down the page here, which is why it is compared with a height.
    int cx = pDC->GetTextExtent(strText).cx;
    int h = abs(pDay->GetDayRect().bottom - pDay->GetHeaderRect().bottom);
    // Names are kept while their length, a third of it, and a tenth of the row stay below the
    // row's height. For a row of 100, a length of 67 gives 67 + 22 + 10 = 99 and keeps the names;
    // 68 gives 100 and switches to numbers.
    m_bNumericTexts = !(cx + cx / 3 + h / 10 < h);
}

void CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarMonthView* pView = MonthViewOf(pObject);
    if (!Office2007Theme(this) || !pDC || !pView)
        return;
    CQKVPropsStateContext contextColumn(this, 0x8000, TRUE);
    contextColumn.SendBeforeDrawThemeObject(-1, 0);
    pDC->FillSolidRect(m_rcHeader, m_clrFreeSpaceBk.GetColor());
    // Selected after the notification for the whole column, so a font or colour set there is the
    // one used.
    CQKVFontDC fontDC(pDC, m_TextCenter.fcsetNormal.GetFont(), m_TextCenter.fcsetNormal.GetColor());

    CQKVCalendarMonthView::CMonthViewGrid* pGrid = pView->GetGrid();
    CQKVPropsStateContext contextWeek(this, 0x8000, FALSE);
    for (int i = 0; i < pGrid->GetWeeksCount(); i++)
    {
        CQKVCalendarMonthViewDay* pDay = pGrid->GetViewDay(i, 0);
        if (!pDay)
            continue;
        // The gap of 3 at the left lets the free-space fill show beside the week boxes. The box
        // starts 1 above the bottom of the day headers and ends with the day, so it lines up with
        // the cells rather than with their headers.
        CRect rc(m_rcHeader.left + 3, pDay->GetHeaderRect().bottom - 1, m_rcHeader.right, pDay->GetDayRect().bottom);
        contextWeek.SendBeforeDrawThemeObject(i, 0);
        CString strNumeric, strNames;
        // Asks for just the text that will be drawn. The numbers 1 and 2 here must match the
        // choice made in the DrawTextCenter call, or an empty text would be drawn.
        FormatWeekTexts(pDay->GetDayDate(), &strNumeric, &strNames, m_bNumericTexts ? 1 : 2);
        DrawBackground(pDC, rc, 0);
        DrawTextCenter(pDC, rc, 0, m_bNumericTexts ? strNumeric : strNames);
        contextWeek.RestoreState();
    }
    contextWeek.Discard();
}

// Centres turned text along the height of its box. It measures and draws with the font already
// selected into the DC, so the caller has to select the turned one first, as Draw does.
void CQKVCalendarThemeOffice2007::CTOMonthViewWeekHeader::DrawTextCenter(CDC* pDC, CRect rcRect, int /*nFlags*/,
                                                                        LPCTSTR pcszText, int* pnWidth)
{
    if (!pDC || !pcszText)
        return;
    CRect rc(rcRect.left + 1, rcRect.top + 3, rcRect.right - 1, rcRect.bottom - 3);
    int h = rc.Height();
    int cx = pDC->GetTextExtent(pcszText, lstrlen(pcszText)).cx;
    if (pnWidth)
        *pnWidth = cx;
    // The turned text reads upwards from the bottom, which moves up to centre a short text.
    int yStart = rc.bottom;
    // With a box of 100 and a text of 40, the start moves up by 30, which leaves 30 free at each
    // end. A text of 95 fails the test, as 95 + 7 is over 100: it starts at the bottom and is
    // clipped at the top if it is too long.
    if (cx + 7 < h)
        yStart = std::max<int>(rc.bottom - (h - cx) / 2, rc.top);
    // DrawText starts a line at its rectangle's top, and a turned line runs up from there: the rectangle
    // is given upside down (its top at the start), unclipped, and the week's rectangle clips instead.
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(rc);
    CRect rcText(rc.left, yStart, rc.right, rc.top);
    // DT_NOPREFIX keeps an ampersand in the text as it is instead of underlining the next letter.
    pDC->DrawText(pcszText, lstrlen(pcszText), rcText, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    pDC->RestoreDC(nSaved);
}

// ------------------------------------------------------------------------------------------------
// Month-view day header

void CQKVCalendarThemeOffice2007::CTOMonthViewDayHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CTOMonthView* pMonthPart = pTheme ? pTheme->GetMonthViewPartX() : NULL;
    if (!pTheme)
        return;
    CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(bRefreshChildren);
    // Takes its look from the month view's own header rather than the theme's, so changes made to
    // that one reach the day headers. Without a month part the settings of the base refresh
    // remain.
    if (pMonthPart)
        CopySettings(pMonthPart->GetHeaderPartX());
    // Selection does not change the bitmap: normal and selected share one, and the two today
    // states share another.
    m_bkNormal.m_nBitmapID.SetStandardValue(-120);
    m_bkSelected.m_nBitmapID.SetStandardValue(-120);
    m_bkToday.m_nBitmapID.SetStandardValue(-121);
    m_bkTodaySelected.m_nBitmapID.SetStandardValue(-121);
    m_bkToday.m_rcBitmapBorder.SetStandardValue(CRect(1, 1, 2, 1));
    m_bkTodaySelected.m_rcBitmapBorder.SetStandardValue(CRect(1, 1, 2, 1));
}

void CQKVCalendarThemeOffice2007::CTOMonthViewDayHeader::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarMonthViewDay* pDay = dynamic_cast<CQKVCalendarMonthViewDay*>(pObject);
    CQKVCalendarMonthView* pView = pDay ? MonthViewOf(pDay->GetView()) : NULL;
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pDC || !pView || !pControl)
        return;
    BOOL bCompressed = pControl->IsMonthViewCompressWeekendDays();
    int nIndex = pDay->GetDayIndex();
    int n = nIndex % 7;
    // HotHeaderFlag is called for its effect as well as its flag, so it must run on every draw of
    // the header.
    int nFlags = (IsSelected(pDay) ? qkvHeaderSelected : 0) | (IsToday(pDay) ? qkvHeaderToday : 0) |
                 HotHeaderFlag(pTheme, pDay);
    // Normally positions 0 and 6 are the ends of a week. With a compressed weekend, positions 5
    // and 6 both carry the rightmost flag, and 6 also the leftmost one.
    if (n == 0 || (n == 6 && bCompressed))
        nFlags |= qkvHeaderLeftmost;
    if (bCompressed ? n >= 5 : n >= 6)
        nFlags |= qkvHeaderRightmost;

    CRect rc = pDay->GetDayRect();
    rc.bottom = pDay->GetHeaderRect().bottom;
    COleDateTime dtDay = pDay->GetDayDate();
    CString strLeft, strCenter, strRight;
    // The first day shown and the first of each month get the view's fuller text, so that the bare
    // numbers after them can be placed in a month.
    if (dtDay.GetDay() == 1 || nIndex == 0)
        strLeft = pView->GetDayHeaderText(dtDay, FALSE);
    else
        strLeft.Format(_T("%d"), dtDay.GetDay());
    // Receivers may replace any of the three texts. The centre and right ones start empty, so they
    // show something only if a receiver fills them.
    pTheme->SendItemTextNotification(0x800000, &strLeft, pDay);
    pTheme->SendItemTextNotification(0x1000000, &strCenter, pDay);
    pTheme->SendItemTextNotification(0x2000000, &strRight, pDay);
    Draw(pDC, rc, nFlags, strLeft, strCenter, strRight);
}

// ------------------------------------------------------------------------------------------------
// Week-view day header

void CQKVCalendarThemeOffice2007::CTOWeekViewDayHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // Follows the locale's order of day and month: "Monday, 09 March" when LOCALE_IDATE is 1,
    // otherwise "Monday, March 09".
    m_strHeaderFormat.SetStandardValue(U::GetLocaleNumber(LOCALE_IDATE) == 1 ? _T("dddd, dd MMMM")
                                                                             : _T("dddd, MMMM dd"));
    CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(bRefreshChildren);
    CopySettings(pTheme->GetHeaderPartX());
    // The two today states are not set here, so they keep the bitmaps copied from the common
    // header.
    m_bkNormal.m_nBitmapID.SetStandardValue(-130);
    m_bkSelected.m_nBitmapID.SetStandardValue(-130);
    m_bUseOffice2003HeaderFormat.SetStandardValue(FALSE);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewDayHeader::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secHeader(pPX->GetSection(_T("WeekViewDayHeader")));
    if (!secHeader.GetExchange())
        return;
    if (secHeader->IsStoring())
        secHeader->EmptySection();
    m_strHeaderFormat.DoPropExchange(secHeader, _T("HeaderFormat"));
    // The flag is exchanged for schemas above 23; for an older one it keeps the value it already
    // has.
    if (secHeader->GetSchema() > 23)
        m_bUseOffice2003HeaderFormat.DoPropExchange(secHeader, _T("UseOffice2003HeaderFormat"));
    CQKVCalendarThemeOffice2007::CTOHeader::DoPropExchange(secHeader);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewDayHeader::Serialize(CArchive& ar)
{
    m_strHeaderFormat.Serialize(ar);
    m_bUseOffice2003HeaderFormat.Serialize(ar);
    CQKVCalendarThemeOffice2007::CTOHeader::Serialize(ar);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewDayHeader::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                    const CRect& rcRect)
{
    CQKVCalendarWeekViewDay* pDay = dynamic_cast<CQKVCalendarWeekViewDay*>(pObject);
    CQKVCalendarWeekView* pView = pDay ? pDay->GetView() : NULL;
    // The format is worked out once for the whole view, by the day with index 0, so the other days
    // return here. With the flag off, Draw formats the date from m_strHeaderFormat and needs no
    // measuring.
    if (!Office2007Theme(this) || !pDC || !pView || pDay->GetDayIndex() != 0 || !m_bUseOffice2003HeaderFormat.GetValue())
        return;
    pView->CalcDayHeaderFormat(pDC, rcRect.Width() - 4, m_TextLeftRight.fcsetNormal.GetFont());
}

void CQKVCalendarThemeOffice2007::CTOWeekViewDayHeader::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarWeekViewDay* pDay = dynamic_cast<CQKVCalendarWeekViewDay*>(pObject);
    CQKVCalendarWeekView* pView = pDay ? pDay->GetView() : NULL;
    if (!pTheme || !pDC || !pView)
        return;
    CTOWeekView* pWeekPart = pTheme->GetWeekViewPartX();
    CTOWeekViewDay* pDayPart = pWeekPart ? pWeekPart->GetDayPartX() : NULL;
    // Left or right decides the edge flag below. If the week or day part is absent, the header is
    // treated as leftmost.
    BOOL bRight = pDayPart && pDayPart->IsRightColumnDay(pDay);
    int nFlags = (IsSelected(pDay) ? qkvHeaderSelected : 0) | (IsToday(pDay) ? qkvHeaderToday : 0) |
                 HotHeaderFlag(pTheme, pDay) | (bRight ? qkvHeaderRightmost : qkvHeaderLeftmost);
    CRect rc = pDay->GetDayRect();
    rc.bottom = pDay->GetHeaderRect().bottom;
    CString strLeft, strCenter, strRight;
    // With the flag on, the day's own header text is used as it is and no text notifications go
    // out. Otherwise the date is formatted here and receivers may change all three texts.
    if (m_bUseOffice2003HeaderFormat.GetValue())
        strRight = pDay->GetHeaderText();
    else
    {
        strRight = U::FormatDate(pDay->GetDayDate(), m_strHeaderFormat.GetValue());
        pTheme->SendItemTextNotification(0x100000, &strLeft, pDay);
        pTheme->SendItemTextNotification(0x200000, &strCenter, pDay);
        pTheme->SendItemTextNotification(0x400000, &strRight, pDay);
    }
    Draw(pDC, rc, nFlags, strLeft, strCenter, strRight);
}
