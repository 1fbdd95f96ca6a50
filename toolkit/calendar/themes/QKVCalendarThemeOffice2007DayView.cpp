/*
 * Lays out and paints the day view in the Office 2007 look, from column headers down to single
 * event boxes. Parts find their theme and each other through the small lookup helpers and do
 * nothing when the theme is not this one. RefreshMetrics fills the standard colours and copies
 * settings from the more general part to the more special one; AdjustLayout then stores rectangles
 * in the view objects, and Draw reads them back, so layout has to run before painting. Hot state
 * is written while painting and compared on mouse moves to decide whether a repaint is needed.
 */
#include "calendar/themes/QKVCalendarThemeOffice2007DayView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarDayViewDay.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/themes/QKVCalendarThemeDayViewPlaceBuilder.h"
#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarViewEventSubjectEditor2007.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"
#include "markup/QKVMarkup.h"
#include "QKVCalendarResource.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace U = CQKVCalendarUtils;

// Returns NULL for a null part and for a part whose theme is of another class, so the callers use
// the result as their test for being attached to this theme before they touch its colours or
// parts.
CQKVCalendarThemeOffice2007* Office2007Theme(CQKVCalendarThemePart* pPart)
{
    return pPart ? dynamic_cast<CQKVCalendarThemeOffice2007*>(pPart->GetTheme()) : NULL;
}

// Goes up to the theme and down again to its day-view part, so a part at some depth below can
// reach the shared settings without knowing its own parents. NULL when the theme or the day-view
// part is absent.
CQKVCalendarThemeOffice2007::CTODayView* DayViewPart(CQKVCalendarThemePart* pPart)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(pPart);
    return pTheme ? pTheme->GetDayViewPartX() : NULL;
}

// One step further than DayViewPart: the group header copies its settings from this part, and the
// all-day area asks it whether the day is today. NULL if a link of the chain is missing.
CQKVCalendarThemeOffice2007::CTODayViewDay* DayPart(CQKVCalendarThemePart* pPart)
{
    CQKVCalendarThemeOffice2007::CTODayView* pView = DayViewPart(pPart);
    return pView ? pView->GetDayPartX() : NULL;
}


// A rectangle filled with the gradient (one blended colour when printing) and lines of nWidth pixels
// on the chosen sides.
void DrawGradientRectBorders(CDC* pDC, const CRect& rc, const CQKVPaintManagerColorGradient& grc, COLORREF clrBorder,
                             int nWidth, BOOL bLeft, BOOL bTop, BOOL bRight, BOOL bBottom)
{
    // An empty rectangle gets neither the fill nor the border lines.
    if (rc.IsRectEmpty())
        return;
    if (pDC->IsPrinting())
        pDC->FillSolidRect(rc, BlendColors(grc.clrLight.GetColor(), grc.clrDark.GetColor(), 0.5));
    else
        QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rc, grc, FALSE);
    // With the four sides off only the fill is done. The short-event strip uses this, passing
    // width 0, and draws its sides itself afterwards.
    if (bLeft || bTop || bRight || bBottom)
        DrawRectPartly(pDC, rc, clrBorder, nWidth, bLeft, bTop, bRight, bBottom);
}

// The fill comes first because the frame is drawn inside the same rectangle and would be covered
// otherwise. For the 5 by 5 rectangles passed here that leaves a 3 by 3 centre in the background
// colour.
void DrawGripper(CDC* pDC, const CRect& rc, COLORREF clrBorder, COLORREF clrBackground)
{
    pDC->FillSolidRect(rc, clrBackground);
    CBrush brush(clrBorder);
    pDC->FrameRect(rc, &brush);
}

void RenderMarkup(CQKVCalendarControl* pControl, CQKVCalendarViewEvent* pViewEvent, CDC* pDC, const CRect& rc,
                  CQKVCalendarTheme::CThemeFontColorSetValue* pSet)
{
    // The context and the element are used without a test, so a caller has to ask HasMarkup first.
    // The default font and colour go into the context before rendering, so that this element is
    // drawn with the set handed in rather than with that of the event drawn before it.
    CQKVMarkupContext* pContext = pControl->GetMarkupContext();
    QKVMarkupSetDefaultFont(pContext, (HFONT)pSet->GetFont()->GetSafeHandle(), pSet->GetColor());
    QKVMarkupRenderElement(pViewEvent->GetMarkupUIElement(), pDC->GetSafeHdc(), rc);
}

// True when there is a control with a markup context and the event has a markup element, which is
// what RenderMarkup relies on. A false answer sends the drawing code to the plain subject,
// location and body texts.
BOOL HasMarkup(CQKVCalendarControl* pControl, CQKVCalendarViewEvent* pViewEvent)
{
    return pControl && pControl->GetMarkupContext() && pViewEvent->GetMarkupUIElement();
}

// On paper the texts and icons of an event end before the counts of what the days leave out; a bar of the
// all-day area reaches into days whose groups are not its own.
void KeepClearOfPrintedCounts(CDC* pDC, CQKVCalendarControl* pControl, const CRect& rcEvent, CRect& rcText)
{
    CQKVCalendarDayView* pView = pControl ? DYNAMIC_DOWNCAST(CQKVCalendarDayView, pControl->GetDayView()) : NULL;
    if (!pDC->IsPrinting() || !pView)
        return;
    // Takes the smallest right edge reported by the groups of the visible days. INT_MAX stands for
    // no limit, so a view without groups leaves the text rectangle as it was.
    int nRight = INT_MAX;
    for (int d = 0; d < pView->GetViewDayCount(); d++)
    {
        CQKVCalendarDayViewDay* pDay = pView->GetViewDay(d);
        for (int g = 0; pDay && g < pDay->GetViewGroupsCount(); g++)
            if (CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroup(g))
                nRight = std::min(nRight, pGroup->GetRightEdgeClearOfCounts(rcEvent));
    }
    // The text can only become narrower here. Its right edge stops at its left edge, which gives a
    // zero width instead of an inverted rectangle when the counts begin further left.
    if (nRight < rcText.right)
        rcText.right = std::max<int>(rcText.left, nRight);
}
}   // namespace

// Shifts each channel c by dFactor * c^dExponent, cut to a whole number, and limits the result to
// 0..255. With -7.5 and 0.25, as the selected all-day background uses it, 81 has the fourth root
// 3, so -22.5 becomes -22 and the channel 59; 16 becomes 1 and 0 stays 0. A negative factor
// therefore darkens without wrapping below zero.
COLORREF AdjustColorPow(COLORREF clr, double dFactor, double dExponent)
{
    auto adjust = [dFactor, dExponent](int c) {
        int n = c + (int)(dFactor * pow((double)c, dExponent));
        return (BYTE)std::min(std::max(n, 0), 255);
    };
    return RGB(adjust(GetRValue(clr)), adjust(GetGValue(clr)), adjust(GetBValue(clr)));
}

// ------------------------------------------------------------------------------------------------
// The theme's day-view part

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007, 3, CTODayView, DayView, m_pDayViewPart, SetDayViewPart)

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::GetDayViewPart()
{
    return m_pDayViewPart;
}

// ------------------------------------------------------------------------------------------------
// Day view

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayView, 0, CTODayViewHeader, Header, m_pHeaderPart, SetHeaderPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayView, 1, CTODayViewEvent, Event, m_pEventPart, SetEventPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayView, 2, CTODayViewTimeScale, TimeScale, m_pTimeScalePart,
                     SetTimeScalePart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayView, 3, CTODayViewDay, Day, m_pDayPart, SetDayPart)

CQKVCalendarTheme::CTOHeader* CQKVCalendarThemeOffice2007::CTODayView::GetHeaderPart()
{
    return m_pHeaderPart;
}
CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::CTODayView::GetEventPart()
{
    return m_pEventPart;
}
CQKVCalendarTheme::CTODayViewTimeScale* CQKVCalendarThemeOffice2007::CTODayView::GetTimeScalePart()
{
    return m_pTimeScalePart;
}
CQKVCalendarTheme::CTODayViewDay* CQKVCalendarThemeOffice2007::CTODayView::GetDayPart()
{
    return m_pDayPart;
}

void CQKVCalendarThemeOffice2007::CTODayView::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // The previous and next event buttons belong to the theme and are not among the four child
    // slots of this part, so they are refreshed by hand after the part itself.
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    if (CTOPrevNextEventButtons* pButtons = pTheme->GetPrevNextEventButtonsPartX())
        pButtons->RefreshMetrics(bRefreshChildren);
}

void CQKVCalendarThemeOffice2007::CTODayView::AdjustLayout(CDC* pDC, const CRect& rcView)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // The base layout runs first because the button area below is taken from the rectangle of the
    // first day.
    CQKVCalendarTheme::CTODayView::AdjustLayout(pDC, rcView);
    CRect rc(rcView);
    CQKVCalendarDayView* pView = GetView();
    // Starts the button area at the left edge of the first day column, which leaves out whatever
    // the view shows to the left of it. A view without days keeps the full rectangle.
    if (CQKVCalendarDayViewDay* pFirst = pView && pView->GetViewDayCount() > 0 ? pView->GetViewDay(0) : NULL)
        rc.left = pFirst->GetDayRect().left;
    if (CTOPrevNextEventButtons* pButtons = pTheme->GetPrevNextEventButtonsPartX())
        pButtons->AdjustLayout(NULL, pDC, rc);
}

void CQKVCalendarThemeOffice2007::CTODayView::Draw(CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    // Held over the whole drawing, since the headers painted inside it ask the theme's
    // GetCursorPoint for their hot state.
    CPaintCursorScope cursor(pTheme);
    CQKVCalendarTheme::CTODayView::Draw(pDC);
    // Drawn after the base part so that the buttons lie on top of the day columns.
    if (CTOPrevNextEventButtons* pButtons = pTheme ? pTheme->GetPrevNextEventButtonsPartX() : NULL)
        pButtons->Draw(NULL, pDC);
}

// ------------------------------------------------------------------------------------------------
// Headers

void CQKVCalendarThemeOffice2007::CTODayViewHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // The copy follows the header's own refresh, so the settings of the theme's header are the
    // ones that remain. The day header copies from this part in turn, and the group header from
    // the day header, so a look set on the theme's header is passed down step by step.
    CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(bRefreshChildren);
    CopySettings(pTheme->GetHeaderPartX());
}

void CQKVCalendarThemeOffice2007::CTODayViewDayHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CTODayView* pViewPart = DayViewPart(this);
    if (!pViewPart)
        return;
    // Same order as in the view header, with the day view's header as the source. The caption
    // format flag is not part of that source and gets its own standard value at the end.
    CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(bRefreshChildren);
    CopySettings(pViewPart->GetHeaderPartX());
    m_bUseOffice2003HeaderFormat.SetStandardValue(FALSE);
}

void CQKVCalendarThemeOffice2007::CTODayViewDayHeader::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    // Older settings have the header's own section directly in the parent's.
    if (pPX->GetSchema() < 24)
    {
        CQKVCalendarThemeOffice2007::CTOHeader::DoPropExchange(pPX);
        return;
    }
    // Newer settings keep the day header in a section of its own, which separates the format flag
    // and the header values from those of the parent.
    CQKVPropExchangeSection secHeader(pPX->GetSection(_T("DayViewDayHeader")));
    if (!secHeader.GetExchange())
        return;
    // Emptied before writing, so entries left from an earlier save do not survive beside the new
    // ones. When loading the section must stay as it is.
    if (secHeader->IsStoring())
        secHeader->EmptySection();
    m_bUseOffice2003HeaderFormat.DoPropExchange(secHeader, _T("UseOffice2003HeaderFormat"));
    CQKVCalendarThemeOffice2007::CTOHeader::DoPropExchange(secHeader);
}

void CQKVCalendarThemeOffice2007::CTODayViewDayHeader::Serialize(CArchive& ar)
{
    // The archive has no names, so the order is the format: the flag first, then the header. A
    // change of order, or a new value in between, makes archives written before unreadable.
    m_bUseOffice2003HeaderFormat.Serialize(ar);
    CQKVCalendarThemeOffice2007::CTOHeader::Serialize(ar);
}

void CQKVCalendarThemeOffice2007::CTODayViewDayHeader::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                    const CRect& rcRect)
{
    CQKVCalendarDayViewDay* pDay = dynamic_cast<CQKVCalendarDayViewDay*>(pObject);
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    // Only the first day column measures. The weekday format is kept on this part, which the
    // columns share, so they all show names of the same length, chosen for the width of the first
    // one.
    if (!pDC || !pView || pDay->GetDayIndex() != 0)
        return;
    // Starts from no weekday name. The tests below raise it when a form fits, and in the classic
    // format it stays unused because Draw takes the day's caption.
    m_nWeekDayFormat = qkvWeekDayNone;
    if (m_bUseOffice2003HeaderFormat.GetValue())
    {
        // In the classic format the view chooses the date format of its captions itself, with 4
        // pixels of the column width kept as margin.
        pView->CalcDayHeaderFormat(pDC, rcRect.Width() - 4, m_TextCenter.fcsetNormal.GetFont());
        return;
    }

    // Widest of the seven weekday names in both forms. Measuring the whole week, and not just the
    // days shown, keeps the format from changing when the user moves to other dates.
    int nFull = 0, nAbbreviated = 0;
    {
        // The inner block ends the use of the centre font before the font of the side texts is
        // selected for measuring the day number.
        CQKVFontDC fontDC(pDC, m_TextCenter.fcsetNormal.GetFont());
        for (int i = 0; i < 7; i++)
        {
            nFull = std::max(nFull, (int)pDC->GetTextExtent(U::GetLocaleString(LOCALE_SDAYNAME1 + i, 255)).cx);
            nAbbreviated =
                std::max(nAbbreviated, (int)pDC->GetTextExtent(U::GetLocaleString(LOCALE_SABBREVDAYNAME1 + i, 255)).cx);
        }
    }
    CQKVFontDC fontDC(pDC, m_TextLeftRight.fcsetNormal.GetFont());
    // The name is centred, so room for a two-digit day number is taken off on both sides although
    // the number stands at the left. With a 120 pixel column and "88" 14 pixels wide, 92 remain; a
    // longest full name of 60 needs 64 and fits. With a 60 pixel column 32 remain, enough for an
    // abbreviation of 25, which needs 29.
    int nAvailable = rcRect.Width() - 2 * pDC->GetTextExtent(_T("88")).cx;
    // Zero fails both tests below, since each needs at least 4 pixels, so a very narrow column
    // shows the day number alone.
    if (nAvailable < 1)
        nAvailable = 0;
    if (nAvailable >= nFull + 4)
        m_nWeekDayFormat = qkvWeekDayFull;
    else if (nAvailable >= nAbbreviated + 4)
        m_nWeekDayFormat = qkvWeekDayAbbreviated;
}

// Draws a day view column header in the Office 2007 look: the day number at the left and the weekday name
// in the centre (or the classic caption), each open to the application's item-text notification, over the
// background of the header's state (selected, today, hot, leftmost or rightmost).
void CQKVCalendarThemeOffice2007::CTODayViewDayHeader::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewDay* pDay = dynamic_cast<CQKVCalendarDayViewDay*>(pObject);
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!pTheme || !pDC || !pView)
        return;

    CRect rcHeader = pDay->GetHeaderRect();
    int nIndex = pDay->GetDayIndex();
    // The flags add up. A view of one day is leftmost and rightmost at once, and a day can be
    // selected as well as today.
    int nFlags = (IsSelected(pDay) ? qkvHeaderSelected : 0) | (IsToday(pDay) ? qkvHeaderToday : 0) |
                 (nIndex == 0 ? qkvHeaderLeftmost : 0) |
                 (nIndex + 1 == pView->GetViewDayCount() ? qkvHeaderRightmost : 0);
    // The hot bit is worked out anew from the cursor at every paint and stored in the day.
    // CTODayViewDay::OnMouseMove compares the stored bit with the mouse position, so it has to
    // tell what was really painted last.
    DWORD dwState = pDay->GetLayoutState() & ~QKV_DAYVIEW_DAY_HEADER_HOT;
    if (rcHeader.PtInRect(pTheme->GetCursorPoint()))
    {
        nFlags |= qkvHeaderHot;
        dwState |= QKV_DAYVIEW_DAY_HEADER_HOT;
    }
    pDay->SetLayoutState(dwState);

    CString strLeft, strCenter, strRight;
    // The classic caption goes into the centre as the view made it. The item-text notifications
    // are sent for the newer format alone.
    if (m_bUseOffice2003HeaderFormat.GetValue())
        strCenter = pDay->GetCaption();
    else
    {
        COleDateTime dtDay = pDay->GetDayDate();
        strLeft.Format(_T("%d"), dtDay.GetDay());
        if (m_nWeekDayFormat != qkvWeekDayNone)
        {
            // GetDayOfWeek counts from Sunday 1 to Saturday 7, while the locale constants run from
            // Monday. Sunday gives (1 + 5) % 7 = 6 and Monday (2 + 5) % 7 = 0, which can be added
            // straight to the first day-name constant.
            int nWeekDay = (dtDay.GetDayOfWeek() + 5) % 7;   // Monday 0 .. Sunday 6
            strCenter = U::GetLocaleString(
                (m_nWeekDayFormat == qkvWeekDayFull ? LOCALE_SDAYNAME1 : LOCALE_SABBREVDAYNAME1) + nWeekDay, 255);
        }
        // Sent after the default texts are set, so a handler can see and replace them. The centre
        // text is offered even when no weekday name fitted, and the right one is empty unless a
        // handler fills it.
        pTheme->SendItemTextNotification(0x20000, &strLeft, pDay);
        pTheme->SendItemTextNotification(0x40000, &strCenter, pDay);
        pTheme->SendItemTextNotification(0x80000, &strRight, pDay);
    }
    CQKVCalendarThemeOffice2007::CTOHeader::Draw(pDC, rcHeader, nFlags, strLeft, strCenter, strRight);
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroupHeader::RefreshMetrics(BOOL bRefreshChildren)
{
    CTODayViewDay* pDayPart = DayPart(this);
    if (!pDayPart)
        return;
    // Settings come from the day header. The bitmap ID is set after the copy, for the four
    // background states, so that the group header's own ID stands and not the one that came with
    // the copied settings.
    CQKVCalendarThemeOffice2007::CTOHeader::RefreshMetrics(bRefreshChildren);
    CopySettings(pDayPart->GetHeaderPartX());
    for (CHeaderBackground* pBk : {&m_bkNormal, &m_bkSelected, &m_bkToday, &m_bkTodaySelected})
        pBk->m_nBitmapID.SetStandardValue(-102);
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroupHeader::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    if (!pTheme || !pDay || !pDC)
        return;
    CRect rcHeader = pGroup->GetHeaderRect();
    int nIndex = pGroup->GetGroupIndex();
    int nFlags = (IsSelected(pGroup) ? qkvHeaderSelected : 0) | (IsToday(pDay) ? qkvHeaderToday : 0) |
                 (nIndex == 0 ? qkvHeaderLeftmost : 0) |
                 (nIndex + 1 == pDay->GetViewGroupsCount() ? qkvHeaderRightmost : 0);
    // Bit 1 of the group's hot flags is the header; the other bits belong to the expand arrows and
    // must pass through unchanged, because the group part sets them in its own drawing.
    DWORD dwHot = pGroup->GetHotFlags() & ~1u;
    if (rcHeader.PtInRect(pTheme->GetCursorPoint()))
    {
        nFlags |= qkvHeaderHot;
        dwHot |= 1;
    }
    pGroup->SetHotFlags(dwHot);
    // A group header has a caption in the centre and no side texts.
    CQKVCalendarThemeOffice2007::CTOHeader::Draw(pDC, rcHeader, nFlags, _T(""), pGroup->GetCaption(), NULL);
}

// ------------------------------------------------------------------------------------------------
// Day

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayViewDay, 0, CTODayViewDayHeader, Header, m_pHeaderPart,
                     SetHeaderPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayViewDay, 1, CTODayViewDayGroup, Group, m_pGroupPart,
                     SetGroupPart)

CQKVCalendarTheme::CTOHeader* CQKVCalendarThemeOffice2007::CTODayViewDay::GetHeaderPart()
{
    return m_pHeaderPart;
}
CQKVCalendarTheme::CTODayViewDayGroup* CQKVCalendarThemeOffice2007::CTODayViewDay::GetGroupPart()
{
    return m_pGroupPart;
}

void CQKVCalendarThemeOffice2007::CTODayViewDay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // Set before the base refresh, whereas the today border has to wait for it.
    m_clrBorder.SetStandardValue(pTheme->GetColor(3));
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    // Taken from the header's base colour for today, so the border and the header of today match.
    // It is read after the base call because that is where the header child gets its own colours.
    // Without a header part the border keeps its former value.
    if (m_pHeaderPart)
        m_clrTodayBorder.SetStandardValue(m_pHeaderPart->m_clrTodayBaseColor.GetColor());
}

void CQKVCalendarThemeOffice2007::CTODayViewDay::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secDay(pPX->GetSection(_T("DayViewDay")));
    if (!secDay.GetExchange())
        return;
    // Clears the day's section before saving, which has to happen before the colours and the child
    // parts write into it.
    if (secDay->IsStoring())
        secDay->EmptySection();
    QKVExchangeColor(secDay, _T("BorderColor"), &m_clrBorder);
    QKVExchangeColor(secDay, _T("TodayBorderColor"), &m_clrTodayBorder);
    CQKVCalendarThemePart::DoPropExchange(secDay);
}

void CQKVCalendarThemeOffice2007::CTODayViewDay::Serialize(CArchive& ar)
{
    // Order of the archive: border, today border, then the children. Reading uses the same
    // sequence, so it must not change.
    m_clrBorder.Serialize(ar);
    m_clrTodayBorder.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

BOOL CQKVCalendarThemeOffice2007::CTODayViewDay::IsToday(CQKVCalendarDayViewDay* pDay)
{
    // Leaves the question to the header part, so the header, the borders and the all-day bottom
    // line agree on which day is today. Without a header part no day counts as today.
    return m_pHeaderPart && m_pHeaderPart->IsToday(pDay);
}

COLORREF CQKVCalendarThemeOffice2007::CTODayViewDay::GetBorderColor(CQKVCalendarDayViewDay* pDay)
{
    return IsToday(pDay) ? m_clrTodayBorder.GetColor() : m_clrBorder.GetColor();
}

CRect CQKVCalendarThemeOffice2007::CTODayViewDay::GetGroupsRect(CQKVCalendarDayViewDay* pDay, CRect rc)
{
    // Today has borders of 2 pixels at the sides, other days 1; the bottom line is 1 pixel in both
    // cases. A column from 100 to 200 thus leaves 102 to 198 for the groups when it is today,
    // otherwise 101 to 199.
    int nSide = IsToday(pDay) ? 2 : 1;
    rc.left += nSide;
    rc.right -= nSide;
    rc.bottom -= 1;
    return rc;
}

void CQKVCalendarThemeOffice2007::CTODayViewDay::DrawDayBorders(CQKVCalendarDayViewDay* pDay, CDC* pDC)
{
    if (!pDay || !pDC)
        return;
    // The side lines start at the top of the first group, which keeps them out of the day header
    // above. A day without groups has them over its full height.
    CRect rcOuter = pDay->GetDayRect();
    if (CQKVCalendarDayViewGroup* pGroup = pDay->GetViewGroupsCount() > 0 ? pDay->GetViewGroup(0) : NULL)
        rcOuter.top = pGroup->GetRect().top;
    // The inner rectangle comes from GetGroupsRect, the same calculation that gives the groups
    // their room. The three fills below cover exactly the difference between the two, so a new
    // border width has to be set there.
    CRect rcInner = GetGroupsRect(pDay, rcOuter);
    COLORREF clr = GetBorderColor(pDay);
    // The limits matter for columns narrower than their borders. For a today column from 100 to
    // 101 the inner left would be 102; the minimum cuts the strip to 1 pixel, and the maximum
    // below starts the right strip at 100 instead of 99.
    pDC->FillSolidRect(rcOuter.left, rcOuter.top, std::min(rcInner.left, rcOuter.right) - rcOuter.left,
                       rcOuter.Height(), clr);
    int xRight = std::max(rcOuter.left, rcInner.right);
    pDC->FillSolidRect(xRight, rcOuter.top, rcOuter.right - xRight, rcOuter.Height(), clr);
    int yBottom = std::max(rcOuter.top, rcInner.bottom);
    pDC->FillSolidRect(rcOuter.left, yBottom, rcOuter.Width(), rcOuter.bottom - yBottom, clr);
}

void CQKVCalendarThemeOffice2007::CTODayViewDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarDayViewDay* pDay = dynamic_cast<CQKVCalendarDayViewDay*>(pObject);
    if (!pDay || !pDC)
        return;
    // The base part draws the header and the groups first. The bottom line comes afterwards so
    // that it lies over whatever they painted in the last pixel row.
    CQKVCalendarTheme::CTODayViewDay::Draw(pObject, pDC);
    CRect rcDay = pDay->GetDayRect();
    pDC->FillSolidRect(rcDay.left, rcDay.bottom - 1, rcDay.Width(), 1, GetBorderColor(pDay));
}

void CQKVCalendarThemeOffice2007::CTODayViewDay::OnMouseMove(CCmdTarget* pObject, UINT /*nFlags*/, CPoint point)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewDay* pDay = dynamic_cast<CQKVCalendarDayViewDay*>(pObject);
    if (!pTheme || !pTheme->GetControl() || !pDay)
        return;
    // The stored bit tells how the header was last painted. The update context is opened only when
    // the mouse has crossed the header's edge since then, so moving about inside it causes no
    // repainting. The bit itself is left alone, as the following Draw sets it.
    BOOL bHot = (pDay->GetLayoutState() & QKV_DAYVIEW_DAY_HEADER_HOT) != 0;
    if (bHot != (pDay->GetHeaderRect().PtInRect(point) != FALSE))
        CQKVCalendarControl::CUpdateContext update(pTheme->GetControl(), 4);
}

// ------------------------------------------------------------------------------------------------
// Group

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayViewDayGroup, 0, CTODayViewDayGroupHeader, Header,
                     m_pHeaderPart, SetHeaderPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayViewDayGroup, 1, CTODayViewDayGroupAllDayEvents, AllDayEvents,
                     m_pAllDayEventsPart, SetAllDayEventsPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayViewDayGroup, 2, CTODayViewDayGroupCell, Cell, m_pCellPart,
                     SetCellPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayViewDayGroup, 3, CTODayViewEvent_MultiDay, MultiDayEvent,
                     m_pMultiDayEventPart, SetMultiDayEventPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTODayViewDayGroup, 4, CTODayViewEvent_SingleDay, SingleDayEvent,
                     m_pSingleDayEventPart, SetSingleDayEventPart)

CQKVCalendarTheme::CTOHeader* CQKVCalendarThemeOffice2007::CTODayViewDayGroup::GetHeaderPart()
{
    return m_pHeaderPart;
}
CQKVCalendarTheme::CTODayViewDayGroupAllDayEvents* CQKVCalendarThemeOffice2007::CTODayViewDayGroup::GetAllDayEventsPart()
{
    return m_pAllDayEventsPart;
}
CQKVCalendarTheme::CTODayViewDayGroupCell* CQKVCalendarThemeOffice2007::CTODayViewDayGroup::GetCellPart()
{
    return m_pCellPart;
}
CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::CTODayViewDayGroup::GetMultiDayEventPart()
{
    return m_pMultiDayEventPart;
}
CQKVCalendarTheme::CTOEvent* CQKVCalendarThemeOffice2007::CTODayViewDayGroup::GetSingleDayEventPart()
{
    return m_pSingleDayEventPart;
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroup::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // The same colour as the border of an ordinary day, so the line between groups matches the
    // lines between days.
    m_clrBorderLeft.SetStandardValue(pTheme->GetColor(3));
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
}

CRect CQKVCalendarThemeOffice2007::CTODayViewDayGroup::GetExpandArrowRect(CQKVCalendarDayViewGroup* pGroup, int nArrow)
{
    // Another arrow value, such as none at all, gives an empty rectangle.
    if (!pGroup || (nArrow != QKV_DAYVIEW_EXPAND_UP && nArrow != QKV_DAYVIEW_EXPAND_DOWN))
        return CRect(0, 0, 0, 0);
    // The result is not the size of the glyph. It is the whole timed area with the right edge
    // moved in by 5 pixels and, depending on the arrow, the top or the bottom edge too, which
    // marks the corner the glyph belongs to.
    CRect rc = pGroup->GetTimedEventsRect();
    rc.right -= 5;
    if (nArrow == QKV_DAYVIEW_EXPAND_UP)
        rc.top += 5;
    else
        rc.bottom -= 5;
    return rc;
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroup::AdjustDayEvents(CQKVCalendarDayViewGroup* pGroup, CDC* pDC)
{
    if (!pGroup)
        return;
    // The places must be built before the loop, which reads each event's place number to find its
    // column.
    m_placeBuilder.BuildPlaces(pGroup);
    CRect rcTimed = pGroup->GetTimedEventsRect();
    // Keeps the row geometry of this group for the length of the loop, so it is worked out once
    // and not again for every event. The scope must enclose all the layout calls below and must
    // end before the rows can change.
    CTODayViewEvent_SingleDay::CGroupRowsScope rows(m_pSingleDayEventPart, pGroup);
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        // Multi-day events are passed over here; they lie in rows of the all-day area and are
        // placed by their own part.
        if (pViewEvent && !pViewEvent->IsMultidayEvent())
            pViewEvent->AdjustLayout2(pDC, rcTimed, pViewEvent->GetEventPlaceNumber());
    }
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroup::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    {
        // Lets the cells share one search for the events that can tint them. The block ends the
        // scope directly after the cells are drawn, before the arrows, so the collected event
        // pointers are not kept longer than needed.
        CTOCellDynBackground::CGroupScope cells(pTheme ? pTheme->GetCellDynBackgroundPart() : NULL, pGroup);
        CQKVCalendarTheme::CTODayViewDayGroup::Draw(pObject, pDC);
    }
    if (!pTheme || !pGroup || !pDC)
        return;
    if (pDC->IsPrinting())
    {
        // Paper cannot be scrolled, so the number of hidden events is printed in place of the
        // arrows.
        pGroup->DrawHiddenEventsCounts(pDC);
        return;
    }
    // Clears the two arrow bits and keeps the header bit that the group header has just set. An
    // arrow that has disappeared since the last paint thus does not stay hot.
    pGroup->SetHotFlags(pGroup->GetHotFlags() & ~(DWORD)(QKV_DAYVIEW_EXPAND_UP | QKV_DAYVIEW_EXPAND_DOWN));
    // A paint carries no mouse point, so NULL is passed and the position is left to the hit test.
    int nHit = HitTestExpandArrow(pGroup, NULL);
    const int arArrows[] = {QKV_DAYVIEW_EXPAND_UP, QKV_DAYVIEW_EXPAND_DOWN};
    for (int nArrow : arArrows)
    {
        BOOL bUp = nArrow == QKV_DAYVIEW_EXPAND_UP;
        // The two states are switched on by the layout of the single-day events, when one of them
        // lies at or beyond the upper or lower edge of the timed area.
        if (!(bUp ? pGroup->IsExpandUp() : pGroup->IsExpandDown()))
            continue;
        BOOL bHot = nHit == nArrow;
        pTheme->DrawExpandGlyph(pDC, GetExpandArrowRect(pGroup, nArrow), bUp, bHot);
        // Only an arrow that was really drawn hot is recorded, and OnMouseMove compares against
        // this record.
        if (bHot)
            pGroup->SetHotFlags(pGroup->GetHotFlags() | nArrow);
    }
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroup::OnMouseMove(CCmdTarget* pObject, UINT /*nFlags*/, CPoint point)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    if (!pTheme || !pTheme->GetControl() || !pGroup)
        return;
    // Builds the hot state that fits the mouse position and compares it with the one of the last
    // paint. Nothing is stored here: Draw and the group header's Draw write the bits when the
    // repaint comes.
    int nHit = HitTestExpandArrow(pGroup, &point);
    // A hidden header may still have a rectangle, so it counts as hot only while it is shown.
    BOOL bHeaderHot = pGroup->IsHeaderShown() && pGroup->GetHeaderRect().PtInRect(point);
    DWORD dwNow = (DWORD)nHit | (bHeaderHot ? 1 : 0);
    DWORD dwMask = QKV_DAYVIEW_EXPAND_UP | QKV_DAYVIEW_EXPAND_DOWN | 1;
    // The mask limits the comparison to the bits handled here; other bits in the flags would
    // otherwise cause a repaint on every mouse move.
    if ((pGroup->GetHotFlags() & dwMask) != dwNow)
        CQKVCalendarControl::CUpdateContext update(pTheme->GetControl(), 4);
}

BOOL CQKVCalendarThemeOffice2007::CTODayViewDayGroup::OnLButtonDown(CCmdTarget* pObject, UINT /*nFlags*/, CPoint point)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pDay || !pControl)
        return FALSE;
    int nHit = HitTestExpandArrow(pGroup, &point);
    // Returning FALSE tells the caller that the click did not meet an arrow and is still open for
    // other handling.
    if (nHit != QKV_DAYVIEW_EXPAND_UP && nHit != QKV_DAYVIEW_EXPAND_DOWN)
        return FALSE;
    WPARAM wParam = 0x40000000 | (WPARAM)nHit;
    // Packs the day index into the high word and the group index into the low word, so day 2 with
    // group 1 becomes 0x00020001. The mask keeps the group index from running into the day's half.
    LPARAM lParam = (LPARAM)(((DWORD)pDay->GetDayIndex() << 16) | ((DWORD)pGroup->GetGroupIndex() & 0xFFFF));
    // Posted and not sent, so the action runs after this mouse message is finished and may change
    // the layout without disturbing the code still on the stack. The click counts as handled even
    // if there is no window to post to.
    if (pControl->GetSafeHwnd())
        pControl->PostMessage(QKV_WM_CALENDAR_USERACTION, wParam, lParam);
    return TRUE;
}

BOOL CQKVCalendarThemeOffice2007::CTODayViewDayGroup::IsDaySelected(CQKVCalendarDayViewGroup* pGroup)
{
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    COleDateTime dtBegin, dtEnd;
    if (!pView || !pView->GetSelection(&dtBegin, &dtEnd))
        return FALSE;
    // A selection whose length counts as zero days does not select the day, so the all-day area
    // keeps its normal background.
    if (U::GetSpanTotalDays(dtBegin - dtEnd) == 0)
        return FALSE;
    COleDateTime dtDay = pDay->GetDayDate();
    // dtLast is the first day after the selection. An end at midnight does not include the day it
    // falls on: from the 3rd to the 5th at 00:00 selects the 3rd and the 4th, while an end on the
    // 5th at 10:00 adds one day and selects the 5th too.
    COleDateTime dtLast = U::ResetTime(dtEnd) + COleDateTimeSpan(U::IsZeroTime(dtEnd) ? 0 : 1, 0, 0, 0);
    return U::ResetTime(dtBegin) <= dtDay && dtDay < dtLast;
}

// ------------------------------------------------------------------------------------------------
// Cells and the all-day area

void CQKVCalendarThemeOffice2007::CTODayViewDayGroupCell::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    // Colour IDs in the order the loop uses them: background, line within the hour, line at the
    // full hour, selected. Working and non-working cells share the selected colour.
    const int arWork[] = {101, 103, 104, 5001}, arNonWork[] = {102, 105, 106, 5001};
    QKV_GROUP_CELL_COLOR_SET* arSets[] = {&m_clrsetWorkCell, &m_clrsetNonWorkCell};
    const int* arIDs[] = {arWork, arNonWork};
    for (int i = 0; i < 2; i++)
    {
        arSets[i]->clrBackground.SetStandardValue(pTheme->GetColor(arIDs[i][0]));
        arSets[i]->clrBorderBottomInHour.SetStandardValue(pTheme->GetColor(arIDs[i][1]));
        arSets[i]->clrBorderBottomHour.SetStandardValue(pTheme->GetColor(arIDs[i][2]));
        arSets[i]->clrSelected.SetStandardValue(pTheme->GetColor(arIDs[i][3]));
    }
    // -1 means no hatch. It is not a colour RGB can produce, so black remains usable as a hatch
    // colour.
    m_clrHatch = (COLORREF)-1;
}

// Draws one time cell of a group, tinted after the busy status of the event that covers it (its category's
// colours, a hatch for tentative, the out-of-office colours). The tints are set on the part for this cell
// only, in a state context of its own restored afterwards, so that the next cell starts from the theme's.
void CQKVCalendarThemeOffice2007::CTODayViewDayGroupCell::DrawCell(CDC* pDC, const CRect& rcCell,
                                                                   QKV_CALENDAR_DAYVIEW_CELL_DRAW_PARAMS* pParams,
                                                                   CQKVPropsStateContext* pContext)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CTOCellDynBackground* pDynPart = pTheme ? pTheme->GetCellDynBackgroundPart() : NULL;
    CQKVCalendarDayViewGroup* pGroup = pParams ? pParams->pViewGroup : NULL;
    if (!pDynPart || !pTheme->GetColorsSetPart() || !pDC || !pGroup)
        return;

    // The tints below last for this cell only.
    CQKVPropsStateContext ownContext(this, 0);
    COLORREF c[4];
    // Returns the busy status that decides the tint and fills c with the colours that go with it,
    // 0 where there is none. A status outside 1 to 3 leaves the cell in the theme's colours.
    int nStatus = pDynPart->GetCellDynBackground(pGroup, COleDateTime(pParams->dtBeginTime), pParams->nIndex, c);
    m_clrHatch = (COLORREF)-1;
    if (nStatus >= 1 && nStatus <= 3)
    {
        // Both the first and the last colour must be there for the event's own colours to be used;
        // otherwise the theme's colours below serve as substitute. Since 0 means unset, pure black
        // counts as missing.
        if (c[0] && c[3])
        {
            if (nStatus == 1)
                m_clrHatch = c[0];
            QKV_GROUP_CELL_COLOR_SET& set = pParams->bWorkCell ? m_clrsetWorkCell : m_clrsetNonWorkCell;
            // A tentative event keeps the theme's cell background and shows in the hatch and the
            // lines alone. For the other two, working cells take c[1] and non-working cells c[2].
            if (nStatus != 1)
                set.clrBackground.SetCustomValue(pParams->bWorkCell ? c[1] : c[2]);
            set.clrBorderBottomHour.SetCustomValue(c[3]);
            // The line within the hour is a lighter shade of the one at the full hour. For status
            // 3 a working cell uses LightenColor with 110 and a non-working cell with 54; statuses
            // 1 and 2 use 30 in both kinds of cell.
            int nLighten = nStatus == 3 ? (pParams->bWorkCell ? 110 : 54) : 30;
            set.clrBorderBottomInHour.SetCustomValue(LightenColor(nLighten, c[3]));
        }
        else
        {
            // Without colours of the event, status 2 gets a background derived from the theme's
            // base colour, so it follows a change of the base colour. Status 3 changes nothing in
            // this branch.
            if (nStatus == 2)
            {
                COLORREF clrBusy = LightenColor(155, pTheme->m_clrBase.GetColor());
                m_clrsetWorkCell.clrBackground.SetCustomValue(clrBusy);
                m_clrsetNonWorkCell.clrBackground.SetCustomValue(clrBusy);
            }
            if (nStatus == 1 || nStatus == 2)
            {
                COLORREF clrHour = pTheme->GetColorsSetPart()->GetColor(2);
                COLORREF clrInHour = pTheme->GetColorsSetPart()->GetColor(104);
                // Both sets are changed although the cell uses only one of them, which saves a
                // test; the state context opened above puts both back afterwards.
                for (QKV_GROUP_CELL_COLOR_SET* pSet : {&m_clrsetWorkCell, &m_clrsetNonWorkCell})
                {
                    pSet->clrBorderBottomHour.SetCustomValue(clrHour);
                    pSet->clrBorderBottomInHour.SetCustomValue(clrInHour);
                }
                if (nStatus == 1)
                    m_clrHatch = clrHour;
            }
        }
    }
    // Sent when the tints are already set and before anything is painted, so a handler sees the
    // colours meant for this cell and its changes still take effect.
    if (pContext)
        pContext->SendBeforeDrawThemeObject((LPARAM)pParams, 64);
    DrawCellBackground(pDC, rcCell, pParams);

    if (m_clrHatch != (COLORREF)-1)
    {
        // GDI paints the gaps of a hatch brush in the background colour of the device context, so
        // that is set to the cell's own background. With another colour the hatch would hide the
        // tint drawn just before.
        CQKVTextDC textDC(pDC, (COLORREF)-1, GetCellBackground(pParams));
        CRect rcHatch(rcCell);
        // Below the top visible row the hatch starts one pixel lower, leaving the first pixel row
        // of the cell as the background drawing left it.
        if (pParams->nIndex != pGroup->GetTopRow())
            rcHatch.top++;
        CBrush brush;
        brush.CreateHatchBrush(HS_BDIAGONAL, m_clrHatch);
        pDC->FillRect(rcHatch, &brush);
    }
    // The contexts are undone in reverse order: first the tints made here, then the changes made
    // through the caller's context. Leaving out the first step would carry this cell's colours
    // into the next one.
    ownContext.RestoreState();
    ownContext.Discard();
    if (pContext)
        pContext->RestoreState();
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroupAllDayEvents::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    // Background, selected background and bottom line get their standard colours after the base
    // refresh. ApplyDynamicBackground puts custom values over the two backgrounds for a tinted
    // day.
    m_clrBackground.SetStandardValue(pTheme->GetColor(110));
    m_clrBackgroundSelected.SetStandardValue(pTheme->GetColor(5001));
    m_clrBottomBorder.SetStandardValue(pTheme->GetColor(111));
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroupAllDayEvents::ApplyDynamicBackground(CQKVCalendarDayViewGroup* pGroup)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CTOCellDynBackground* pDynPart = pTheme ? pTheme->GetCellDynBackgroundPart() : NULL;
    if (!pGroup || !pGroup->GetViewDay() || !pDynPart || !pTheme->GetColorsSetPart())
        return;
    COLORREF c[4];
    // The status is kept on the part because Draw needs it to decide on the hatch. This call
    // therefore has to come before Draw and for the same group, or the area is painted with the
    // state of another day.
    m_nDynBusyStatus = pDynPart->GetCellDynBackground(pGroup, pGroup->GetViewDay()->GetDayDate(), -1, c);
    // Black here does not mean that a hatch is wanted: Draw goes by the busy status and not by
    // this colour.
    m_clrHatch = 0;
    if (m_nDynBusyStatus < 1 || m_nDynBusyStatus > 3)
        return;
    if (c[0] && c[3])
    {
        m_clrHatch = c[0];
        // A tentative day keeps its background and is shown by the hatch. The others are filled
        // with c[0], and the selected background is a darker form of it, so a selection can still
        // be told apart on a tinted day.
        if (m_nDynBusyStatus != 1)
        {
            m_clrBackground.SetCustomValue(c[0]);
            m_clrBackgroundSelected.SetCustomValue(AdjustColorPow(c[0], -7.5, 0.25));
        }
    }
    else
    {
        COLORREF clrBorder = pTheme->GetColorsSetPart()->GetColor(2);
        // Without colours of the event only status 2 changes the background. Status 1 relies on
        // the hatch colour set below, and status 3 keeps the theme's background.
        if (m_nDynBusyStatus == 2)
            m_clrBackground.SetCustomValue(clrBorder);
        m_clrHatch = clrBorder;
    }
}

void CQKVCalendarThemeOffice2007::CTODayViewDayGroupAllDayEvents::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewGroup* pGroup = dynamic_cast<CQKVCalendarDayViewGroup*>(pObject);
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    if (!pTheme || !pDC || !pDay)
        return;
    CRect rc = pGroup->GetAllDayEventsRect();
    if (rc.IsRectEmpty())
        return;
    CQKVCalendarTheme::CTODayViewDayGroup* pGroupPart = dynamic_cast<CQKVCalendarTheme::CTODayViewDayGroup*>(GetParentPart());
    // The parent group part answers whether the day lies in the selection. If the parent is not a
    // group part the normal background is used.
    COLORREF clrBk = pGroupPart && pGroupPart->IsDaySelected(pGroup) ? m_clrBackgroundSelected.GetColor()
                                                                      : m_clrBackground.GetColor();
    CTODayViewDay* pDayPart = DayPart(this);
    // For today the bottom line takes the colour of the day's border, so the frame around today
    // looks continuous across the all-day area.
    COLORREF clrBottom = pDayPart && pDayPart->IsToday(pDay) ? pDayPart->m_clrTodayBorder.GetColor()
                                                             : m_clrBottomBorder.GetColor();
    // The lowest 2 pixels belong to the bottom line. In an area of 2 pixels or less the upper part
    // is empty, which is why the hatch tests it again.
    CRect rcUpper(rc.left, rc.top, rc.right, rc.bottom - 2);
    pDC->FillSolidRect(rcUpper, clrBk);
    pDC->FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 2, clrBottom);
    if (m_nDynBusyStatus == 1 && !rcUpper.IsRectEmpty())
    {
        // The background colour is set for the gaps between the hatch lines, as in the time cells,
        // so a selected tentative day keeps its selected colour under the hatch.
        CQKVTextDC textDC(pDC, (COLORREF)-1, clrBk);
        CBrush brush;
        brush.CreateHatchBrush(HS_BDIAGONAL, m_clrHatch);
        pDC->FillRect(rcUpper, &brush);
    }
}

// ------------------------------------------------------------------------------------------------
// Event parts

QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOViewEvent, 0, CTOEventIconsToDraw, EventIconsToDraw,
                     m_pEventIconsToDraw, SetEventIconsToDrawPart)
QKV_THEME_CHILD_PART(CQKVCalendarThemeOffice2007::CTOViewEvent, 1, CTOFormula_MulDivC, HeightFormula, m_pHeightFormula,
                     SetHeightFormulaPart)

void CQKVCalendarThemeOffice2007::CTOViewEvent::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // Own metrics first, then the look of the theme's event part over them. The formula and the
    // icon flags are child parts that may be absent, so each is tested before its values are set.
    CQKVCalendarThemeOffice2007::CTOEvent::RefreshMetrics(bRefreshChildren);
    CopySettings(pTheme->GetEventPartX());
    if (m_pHeightFormula)
        m_pHeightFormula->SetStandardValue(14, 10, 1);
    if (m_pEventIconsToDraw)
        m_pEventIconsToDraw->SetStandardValue(FALSE, FALSE, FALSE, FALSE, FALSE);
}

CQKVCalendarThemeOffice2007::CTODayViewEvent* CQKVCalendarThemeOffice2007::CTODayViewEvent::GetViewEventPart()
{
    // Gives the single-day and multi-day parts the common source for their settings: the event
    // part held directly by the day view.
    CTODayView* pViewPart = DayViewPart(this);
    return pViewPart ? pViewPart->GetEventPartX() : NULL;
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent::RefreshMetrics(BOOL bRefreshChildren)
{
    if (!Office2007Theme(this))
        return;
    // The base switches the five icon flags off, so the day view's own choice has to be set after
    // it.
    CTOViewEvent::RefreshMetrics(bRefreshChildren);
    if (m_pEventIconsToDraw)
        m_pEventIconsToDraw->SetStandardValue(FALSE, TRUE, TRUE, FALSE, TRUE);
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // Refreshes at the level of the plain part and not through the event part's own refresh,
    // because the look is copied from the day view's event part in the next step. Border and
    // background are set after the copy and replace what it brought.
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    CopySettings(GetViewEventPart());
    m_fcsetNormal.clrBorder.SetStandardValue(pTheme->GetColor(120));
    m_fcsetNormal.grclrBackground.SetStandardValue(pTheme->GetColor(122), pTheme->GetColor(123), 0.5f);
    m_fcsetSelected.clrBorder.SetStandardValue(pTheme->GetColor(5121));
    // A selected event has the same gradient as a normal one and differs in its border, so the
    // normal gradient must be set before this line.
    m_fcsetSelected.grclrBackground.SetStandardValueFrom(m_fcsetNormal.grclrBackground);
    InitBusyStatusDefaultBrushes();
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::InitBusyStatusDefaultBrushes()
{
    CQKVCalendarTheme::CTODayViewEvent_SingleDay::InitBusyStatusDefaultBrushes();
    // Status 2 gets no brush, and Draw leaves out the strip at the left of an event whose status
    // has none.
    SetBusyStatusBrush(2, NULL, FALSE);
    // The pattern is loaded before its brush is handed to the value of status 1. The value gets
    // the address of a member of this part, so the brush has to live as long as the value refers
    // to it.
    LoadTentativePattern(QKV_IDB_CALENDAR_TENTATIVEPATTERN_2007);
    if (CQKVCalendarViewPartBrushValue* pValue = GetBusyStatusBrushValue(1, TRUE))
        pValue->SetStandardValue(&m_brushTentative, FALSE);
}

// Places a single-day event in the day view: its column from the place number, its top and bottom from its
// times on the group's rows. When the columns would get too narrow fewer are used and the events beyond
// them are hidden; events above or below the visible rows make the group show its expand buttons.
void CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                          const CRect& rcTimed, int nPlaceNumber)
{
    CQKVCalendarDayViewEvent* pViewEvent = dynamic_cast<CQKVCalendarDayViewEvent*>(pObject);
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    CQKVCalendarDayViewGroup* pGroup = pEvent ? pViewEvent->GetViewGroup() : NULL;
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!pDC || !GetTheme() || !pView)
        return;

    // The place number holds both the number of columns and the event's own column. A count of 0
    // is treated as one column, which also avoids a division by zero below.
    int nCols = QKVEventPlacesCount(nPlaceNumber);
    if (nCols == 0)
        nCols = 1;
    int nPlace = QKVEventPlace(nPlaceNumber);
    pViewEvent->m_dwThemeLayoutFlags |= 1;

    CRect& rcEvent = pViewEvent->GetEventRectRef();
    rcEvent = rcTimed;
    // The 5 pixels at the right of the area stay free of events. An area 205 pixels wide with 4
    // columns gives 50 each, and place 2 runs from 100 to 150.
    int nWidth = (rcTimed.Width() - 5) / nCols;
    // Columns of 5 pixels or less are given up one at a time. With 29 pixels and 6 columns the
    // widths go 24/6 = 4, 24/5 = 4, 24/4 = 6, so 4 columns remain and places 4 and 5 are hidden.
    // With one column left the loop ends whatever the width.
    while (nWidth <= 5 && nCols > 1)
    {
        nCols--;
        nWidth = (rcTimed.Width() - 5) / nCols;
    }
    if (nPlace >= nCols)
    {
        // The empty rectangle is the sign for hidden: Draw and DrawShadow return when they find
        // it.
        rcEvent.SetRectEmpty();
        return;
    }
    rcEvent.left = rcTimed.left + nWidth * nPlace;
    rcEvent.right = rcEvent.left + nWidth;

    // Storage for the case that no CGroupRowsScope is open. It has to outlive the reference taken
    // below, which may point to it or to the part's kept rows.
    SGroupRows rowsNow;
    const SGroupRows& rows = GetGroupRows(pGroup, pView, &rowsNow);
    const CRect &rcTopCell = rows.rcTopCell, &rcFirst = rows.rcFirst, &rcLast = rows.rcLast;
    int nRowHeight = rcTopCell.Height();
    // With 30-minute rows of 20 pixels the interval is 1/48 day, so a day measures 960 pixels. An
    // event starting 1.5 hours after the top row begins 0.0625 * 960 = 60 pixels below it, one
    // starting earlier gets a negative offset and lies above.
    double dPixelsPerDay = nRowHeight / rows.dInterval;
    // The times the view event read for its own answer (its data event lies elsewhere in memory).
    COleDateTime dtStart, dtEnd;
    pViewEvent->IsMultidayEvent(dtStart, dtEnd);
    int nTop = rcTopCell.top + (int)(((DATE)dtStart - rows.dtTop) * dPixelsPerDay);
    // A start before the first row is moved to that row's top, a start after the last row to the
    // last row's top, so the event stays within the rows of the day.
    nTop = std::min(std::max(nTop, (int)rcFirst.top), (int)rcLast.top);
    int nBottom = rcTopCell.top + (int)(((DATE)dtEnd - rows.dtTop) * dPixelsPerDay);
    nBottom = std::min(nBottom, (int)rcLast.bottom);
    // Keeps the true height, which the time frame needs below, before the box is enlarged to a
    // full row. In 20 pixel rows a ten-minute event at the start of a row has a true height of 6
    // and a box of 20.
    int nHeight = nBottom - nTop;
    if (nHeight + 1 < nRowHeight)
        nBottom = nTop + nRowHeight;
    rcEvent.top = nTop;
    rcEvent.bottom = nBottom;

    // The outer rectangle is 5 pixels larger above and below the event but does not leave the
    // timed area.
    CRect& rcMax = pViewEvent->GetEventMaxRectRef();
    rcMax.top = std::max(nTop - 5, (int)rcTimed.top);
    rcMax.bottom = std::min(nBottom + 5, (int)rcTimed.bottom);

    CRect rcText(rcEvent);
    rcText.left += 14;
    // Text and subject editor start with the same rectangle, 14 pixels in from the left. Draw sets
    // the editor's rectangle again once icons and strip are known.
    pViewEvent->GetTextRectRef() = rcText;
    pViewEvent->GetSubjectEditorRectRef() = rcText;
    // The frame shows the real duration and is at least 5 pixels high. Draw and DrawShadow compare
    // its height with the row height to recognise a short event, so it must not be enlarged along
    // with the box.
    pViewEvent->GetTimeFrameRectRef().SetRect(rcEvent.left + 1, nTop, rcEvent.left + 5, nTop + std::max(nHeight, 5));

    // An event counts as below when it begins less than about 10 pixels above the lower edge or
    // further down, and the test for the upper edge works likewise. The states are only switched
    // on here, so one such event is enough for the group whatever its neighbours do.
    if (nTop >= rcTimed.bottom - 10)
        pGroup->SetExpandDown(TRUE);
    if (nBottom <= rcTimed.top + 10)
        pGroup->SetExpandUp(TRUE);
}

// Works out the group's row geometry once and leaves it on the part, where GetGroupRows finds it
// for each event laid out during the scope. A null part is allowed and makes the scope do nothing.
CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::CGroupRowsScope::CGroupRowsScope(
    CTODayViewEvent_SingleDay* pPart, CQKVCalendarDayViewGroup* pGroup)
    : m_pPart(pPart)
{
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    CQKVCalendarDayView* pView = pDay ? pDay->GetView() : NULL;
    if (!m_pPart)
        return;
    // The key is cleared first, so that GetGroupRows calculates anew instead of returning rows
    // left on the part.
    m_pPart->m_rows.pGroup = NULL;
    // The part's own member is passed as the storage, so the call fills it in place and sets its
    // group, which makes the rows valid for later calls.
    if (pView)
        m_pPart->m_rows = m_pPart->GetGroupRows(pGroup, pView, &m_pPart->m_rows);
}

// Clearing the group makes the kept rows invalid. Scrolling, resizing or another scale changes
// them, so they must not be found after the scope.
CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::CGroupRowsScope::~CGroupRowsScope()
{
    if (m_pPart)
        m_pPart->m_rows.pGroup = NULL;
}

// Returns the kept rows when they belong to this group, otherwise fills *pRows and returns that.
// The result is a reference to one of the two, so it is valid only as long as the scope or the
// caller's storage.
const CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::SGroupRows&
CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::GetGroupRows(CQKVCalendarDayViewGroup* pGroup,
                                                                    CQKVCalendarDayView* pView, SGroupRows* pRows)
{
    if (m_rows.pGroup && m_rows.pGroup == pGroup)
        return m_rows;
    int nTopRow = pGroup->GetTopRow();
    pRows->pGroup = pGroup;
    // The top visible row is the reference for time and height; the first and the last row of the
    // day are the limits to which AdjustLayout holds an event.
    pRows->rcTopCell = pGroup->GetCellRect(nTopRow);
    pRows->rcFirst = pGroup->GetCellRect(0);
    pRows->rcLast = pGroup->GetCellRect(pGroup->GetRowCount() - 1);
    pRows->dtTop = (DATE)pGroup->GetCellDateTime(nTopRow);
    pRows->dInterval = pView->GetScaleInterval().GetTotalDays();
    // An interval of about half a second or less, zero included, is replaced by 30 minutes.
    // AdjustLayout divides by it, and a tiny value would give enormous pixel positions.
    if (pRows->dInterval <= 5.787037037037037e-6)
        pRows->dInterval = 30.0 / (24 * 60);
    return *pRows;
}

BOOL CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::IsOutOfSight(CQKVCalendarDayViewEvent* pViewEvent,
                                                                         const CRect& rcEvent)
{
    // Events of the rows scrolled away would only be covered by the headers and the all-day area
    // drawn after them; with their shadows they are most of a busy week's drawing.
    CQKVCalendarDayViewGroup* pGroup = pViewEvent->GetViewGroup();
    if (!pGroup)
        return FALSE;
    // The shadow reaches 5 pixels to the right and below, so it counts as part of the event. With
    // the timed area starting at 100, an event ending at 97 is still drawn because its shadow
    // reaches 102; one ending at 95 only touches the edge and is skipped.
    CRect rcShadowed(rcEvent.left, rcEvent.top, rcEvent.right + 5, rcEvent.bottom + 5);
    CRect rcTimed = pGroup->GetTimedEventsRect();
    return !CRect().IntersectRect(rcShadowed, rcTimed);
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::DrawShadow(CDC* pDC, CQKVCalendarDayViewEvent* pViewEvent)
{
    // No shadows on paper.
    if (!pDC || !pViewEvent || pDC->IsPrinting())
        return;
    CRect rc = pViewEvent->GetEventRect();
    if (rc.IsRectEmpty() || IsOutOfSight(pViewEvent, rc))
        return;
    CQKVCalendarDayViewGroup* pGroup = pViewEvent->GetViewGroup();
    int nRowHeight = pGroup ? pGroup->GetCellRect(pGroup->GetTopRow()).Height() : 0;
    CRect rcFrame = pViewEvent->GetTimeFrameRect();
    // Draw moves the body of a short event 5 pixels to the right, beside its strip, and the shadow
    // has to follow the body. Both use the same test for short.
    if (rcFrame.bottom - rcFrame.top + 1 < nRowHeight)
        rc.left += 5;
    // One read and one write of the surface for the five strips, applied in this order.
    CQKVCalendarPaintManager::CQKVShadowDrawer shadow(pDC, 90);
    // The strips start a little below the top and right of the left edge, so the shadow looks set
    // off from the box. Strip and mode go together by index, so the two arrays must be changed in
    // step; the corner comes last because it overlaps the ends of the others.
    const CRect arStrips[5] = {CRect(rc.right, rc.top + 11, rc.right + 5, rc.bottom),
                               CRect(rc.left + 10, rc.bottom, rc.right, rc.bottom + 5),
                               CRect(rc.right, rc.top + 5, rc.right + 5, rc.top + 11),
                               CRect(rc.left + 5, rc.bottom, rc.left + 10, rc.bottom + 5),
                               CRect(rc.right - 3, rc.bottom - 3, rc.right + 5, rc.bottom + 5)};
    const int arModes[5] = {5, 6, 7, 9, 8};
    shadow.ApplyShadows(arStrips, arModes, 5);
}

// Draws a timed event of the Office 2007 day view: a rounded box in the label's gradient, the busy-status
// strip down its left side (an event shorter than a row gets a narrower strip reaching only its real end,
// so a ten-minute event does not look like a full slot), grippers when selected, then markup or subject,
// location and body, with the icons at the right of a one-row event and at the bottom of a taller one. The
// subject editor follows the text rectangle so in-place editing opens where the subject is drawn.
void CQKVCalendarThemeOffice2007::CTODayViewEvent_SingleDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewEvent* pViewEvent = dynamic_cast<CQKVCalendarDayViewEvent*>(pObject);
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    CQKVCalendarDayViewGroup* pGroup = pEvent ? pViewEvent->GetViewGroup() : NULL;
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pDC || !pGroup || !pControl)
        return;
    // The slave pieces of a multi-day event are left out.
    if ((pViewEvent->GetMultiDayEventFlags() & qkvCalendarMultiDaySlave) ||
        (pViewEvent->IsMultidayEvent() && !pViewEvent->IsVisible()))
        return;
    CRect rcEvent = pViewEvent->GetEventRect();
    if (rcEvent.IsRectEmpty() || IsOutOfSight(pViewEvent, rcEvent))
        return;
    int L = rcEvent.left, T = rcEvent.top, R = rcEvent.right, B = rcEvent.bottom;

    int nRowHeight = pGroup->GetCellRect(pGroup->GetTopRow()).Height();
    CRect rcFrame = pViewEvent->GetTimeFrameRect();
    // Short means that the true duration is less than one row, although the box itself has been
    // enlarged to a row.
    BOOL bShort = rcFrame.bottom - rcFrame.top + 1 < nRowHeight;
    BOOL bSelected = pViewEvent->IsSelected();
    int nb = bSelected ? 2 : 1;

    COLORREF clrBorder, clrBorderNotSel;
    CQKVPaintManagerColorGradient grclrBk;
    GetEventColors(pDC, pViewEvent, clrBorder, clrBorderNotSel, grclrBk);

    CRect rcBody(rcEvent);
    // Leaves 5 pixels at the left for the strip, which in a short event has a height of its own.
    if (bShort)
        rcBody.left += 5;
    CBrush* pBrush = GetBusyStatusBrush(pEvent->GetBusyStatus());
    // An event no wider than its strip: the strip below draws this same border over the body, so
    // the body gets its gradient only (most events of a crowded week are that narrow).
    if (!bShort && pBrush && R <= L + 12 && !pDC->IsPrinting())
        FillRoundRectGradient(pDC, rcBody, grclrBk);
    else
        DrawRoundRectGradient(pDC, rcBody, clrBorder, bSelected, grclrBk);

    int xText;
    if (bShort)
    {
        // The strip ends at the real end of the event and reaches 6 pixels into the body, where
        // the gradient fill hides the body's left border and rounded corner.
        CRect rcStrip(L, T, rcBody.left + 6, rcFrame.bottom);
        DrawGradientRectBorders(pDC, rcStrip, grclrBk, clrBorder, 0, FALSE, FALSE, FALSE, FALSE);
        if (pBrush)
        {
            // The border colour and white are set as text and background colours, which a
            // two-colour pattern brush takes for its pixels. They must be in place before the
            // brush is used.
            CQKVTextDC textDC(pDC, clrBorderNotSel, RGB(255, 255, 255));
            FillRectForDevice(pDC, CRect(L, T, rcBody.left, rcFrame.bottom), pBrush);
        }
        DrawRectPartly(pDC, rcStrip, clrBorder, nb, TRUE, TRUE, FALSE, FALSE);
        // Left and top are already drawn. The strip is made narrower for the rest, since the
        // separating line and the bottom line end just inside the body; the selected border is 2
        // pixels thick and gets one pixel more.
        rcStrip.top += nb;
        rcStrip.right = rcBody.left + 1;
        if (pBrush)
            DrawRectPartly(pDC, rcStrip, clrBorderNotSel, 1, FALSE, FALSE, TRUE, FALSE);
        if (bSelected)
            rcStrip.right++;
        DrawRectPartly(pDC, rcStrip, clrBorder, nb, FALSE, FALSE, FALSE, TRUE);
        if (pBrush)
            pTheme->DrawEventHighlight(pDC, rcBody.left + 1, T + nb, R - nb, grclrBk, 0, INT_MAX, TRUE);
        else
            pTheme->DrawEventHighlight(pDC, L + nb, T + nb, R - nb, grclrBk, 0, rcFrame.bottom - nb, TRUE);
        xText = rcBody.left;
    }
    else if (pBrush)
    {
        // The rounded strip is drawn 12 pixels wide so that its left corners come out right,
        // though only 5 pixels of it remain visible.
        CRect rcStrip(L, T, std::min(L + 12, R), B);
        {
            CQKVTextDC textDC(pDC, clrBorderNotSel, RGB(255, 255, 255));
            DrawRoundRectBrush(pDC, rcStrip, clrBorder, bSelected, pBrush);
        }
        // Covers the right part of the strip with the event's gradient and leaves the pattern in
        // the first 5 pixels. With L = 100 the strip runs from 100 to 112, the cover from 105 to
        // 113, the dividing line stands at 105 and the text area begins at 106.
        CRect rcJoin(std::min(L + 5, (int)rcStrip.right + 1), T, rcStrip.right + 1, B);
        DrawGradientRectBorders(pDC, rcJoin, grclrBk, clrBorder, bSelected ? 2 : 1, FALSE, TRUE, FALSE, TRUE);
        pDC->FillSolidRect(L + 5, T, 1, B - T, clrBorder);
        pTheme->DrawEventHighlight(pDC, L + 6, T + nb, R - nb, grclrBk, 0, INT_MAX, TRUE);
        xText = L + 6;
    }
    else
    {
        pTheme->DrawEventHighlight(pDC, L + nb, T + nb, R - nb, grclrBk, 3, B, TRUE);
        xText = rcBody.left + 2;
    }

    if (bSelected)
    {
        // Centres the 5 pixel gripper: an event from 100 to 151 gives 100 + 25 - 2 = 123, so it
        // covers 123 to 128. Both grippers stand one pixel out over the box.
        int x = L + (R - L) / 2 - 2;
        DrawGripper(pDC, CRect(x, T - 1, x + 5, T + 4), m_clrGripperBorder.GetColor(), m_clrGripperBackground.GetColor());
        DrawGripper(pDC, CRect(x, B - 4, x + 5, B + 1), m_clrGripperBorder.GetColor(), m_clrGripperBackground.GetColor());
    }

    CRect rcText(xText, T, R, B);
    rcText.DeflateRect(3, 3);
    KeepClearOfPrintedCounts(pDC, pControl, rcEvent, rcText);
    CEventFontsColorsSet& set = bSelected ? m_fcsetSelected : m_fcsetNormal;
    // Decided once and used twice: markup is drawn at this point, and the plain texts further down
    // are then left out. The icons are drawn in both cases.
    BOOL bMarkup = HasMarkup(pControl, pViewEvent);
    if (bMarkup)
        RenderMarkup(pControl, pViewEvent, pDC, rcText, &set.fcsetSubject);

    CRect rcIcons(rcText);
    // This first call only measures. The text rectangle depends on the size of the icons, so the
    // real drawing waits until the end.
    CSize szIcons = DrawEventIcons(pViewEvent, pDC, rcIcons, TRUE);
    if (rcText.Height() < nRowHeight)
    {
        // Puts the lower edge of the icon area half an icon height below its middle. In an area 14
        // pixels high with icons of 10 that is 7 + 5 = 12, leaving 2 pixels free above and below.
        if (szIcons.cy < nRowHeight - 4)
            rcIcons.bottom = rcIcons.top + rcIcons.Height() / 2 + szIcons.cy / 2;
        // In a one-row event text and icons share the line. The icons keep off a piece of one row
        // height at the left, and the text keeps at least about that width even when the icons
        // need more room.
        rcIcons.left = std::min(rcIcons.left + nRowHeight, rcIcons.right);
        rcText.right = std::max(rcText.right - szIcons.cx - 2, rcText.left + nRowHeight - 2);
    }
    else
        rcIcons.bottom -= 4;

    // Set to the final text rectangle before the editor is adjusted, so that an open editor moves
    // to where the subject is drawn in this paint.
    pViewEvent->GetSubjectEditorRectRef() = rcText;
    pViewEvent->AdjustSubjectEditor();

    if (!bMarkup)
    {
        CString strBody = pViewEvent->GetItemTextBody();
        // An RTF body opens with its version and a control word; it is never shown as plain text.
        if (strBody.Left(7) == _T("{\\rtf1\\"))
            strBody.Empty();
        CQKVCalendarOptions* pOptions = pControl->GetCalendarOptions();
        // An option bit chooses between words ended by an ellipsis and text broken into several
        // lines.
        UINT uFormat = pOptions && (pOptions->m_dwAdditionalOptions & 0x10) ? DT_WORD_ELLIPSIS : DT_WORDBREAK;
        pTheme->DrawEventTexts(pDC, pViewEvent->GetItemTextSubject(), pViewEvent->GetItemTextLocation(), strBody,
                               &set.fcsetSubject, &set.fcsetLocation, &set.fcsetBody, rcText, _T(";"), uFormat);
    }
    // Drawn last so that the icons lie over the text of a taller event, which may use the full
    // width.
    DrawEventIcons(pViewEvent, pDC, rcIcons, FALSE);
}

// ------------------------------------------------------------------------------------------------
// Multi-day events

void CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::CalcEventRowRect(CRect* pRect, int nPlace)
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    CQKVCalendarDayView* pView = pControl ? DYNAMIC_DOWNCAST(CQKVCalendarDayView, pControl->GetDayView()) : NULL;
    if (!pView || !pRect)
        return;
    // Sets top and bottom only; left and right must already be in the rectangle. With the all-day
    // area starting at 50 and rows of 18, place 2 runs from 86 to 104.
    QKV_DAYVIEW_LAYOUT& layout = pView->GetLayout();
    pRect->top = layout.m_rcAllDayEvents.top + nPlace * layout.m_nAllDayEventHeight;
    pRect->bottom = pRect->top + layout.m_nAllDayEventHeight;
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    // As for the single-day part, the copy from the day view's event part comes first and the
    // colours of the all-day bar replace its border and background afterwards.
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    CopySettings(GetViewEventPart());
    m_fcsetNormal.clrBorder.SetStandardValue(pTheme->GetColor(10));
    m_fcsetNormal.grclrBackground.SetStandardValue(pTheme->GetColor(12), pTheme->GetColor(13), 0.5f);
    m_fcsetSelected.clrBorder.SetStandardValue(pTheme->GetColor(5011));
    m_fcsetSelected.grclrBackground.SetStandardValueFrom(m_fcsetNormal.grclrBackground);

    CString strSuffix = U::GetLocaleNumber(LOCALE_IDATE) == 1 ? _T(": MMM d") : _T(": d MMM");
    m_strDateFormatFrom.SetStandardValue(QKVGetResourceManager()->LoadString(QKV_IDS_CALENDAR_FROM) + strSuffix);
    m_strDateFormatTo.SetStandardValue(QKVGetResourceManager()->LoadString(QKV_IDS_CALENDAR_TO) + strSuffix);
    m_bAllowNarrowFromToDates.SetStandardValue(FALSE);
    for (CEventFontsColorsSet* pSet : {&m_fcsetNormal, &m_fcsetSelected})
    {
        // The start and end dates use the theme's base font and one colour, alike for normal and
        // selected bars. They are set after the copy so that they replace what it brought.
        pSet->fcsetStartEnd.m_fntFont.SetStandardValue(pTheme->m_fntBaseFont.GetValue());
        pSet->fcsetStartEnd.m_clrColor.SetStandardValue(pTheme->GetColor(20));
    }
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection secEvent(pPX->GetSection(_T("DayViewEvent_MultiDay")));
    if (!secEvent.GetExchange())
        return;
    // Emptied when saving, before the date formats and then the event's own values are written
    // into the section.
    if (secEvent->IsStoring())
        secEvent->EmptySection();
    m_strDateFormatFrom.DoPropExchange(secEvent, _T("DateFormatFrom"));
    m_strDateFormatTo.DoPropExchange(secEvent, _T("DateFormatTo"));
    CQKVCalendarThemeOffice2007::CTOEvent::DoPropExchange(secEvent);
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::Serialize(CArchive& ar)
{
    // The two format strings stand before the event's values in the archive; reading depends on
    // that order.
    m_strDateFormatFrom.Serialize(ar);
    m_strDateFormatTo.Serialize(ar);
    CQKVCalendarThemeOffice2007::CTOEvent::Serialize(ar);
}

void CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                         const CRect& /*rcEventMax*/, int nPlaceNumber)
{
    CQKVCalendarDayViewEvent* pViewEvent = dynamic_cast<CQKVCalendarDayViewEvent*>(pObject);
    CQKVCalendarDayViewGroup* pGroup = pViewEvent && pViewEvent->PeekEvent() ? pViewEvent->GetViewGroup() : NULL;
    CQKVCalendarDayViewDay* pDay = pGroup ? pGroup->GetViewDay() : NULL;
    if (!pDC || !pDay || !pDay->GetView() || !pViewEvent->IsMultidayEvent())
        return;
    CRect& rcMax = pViewEvent->GetEventMaxRectRef();
    // Only the row is calculated here, so the left and right edges of the outer rectangle must
    // have been set before this call.
    CalcEventRowRect(&rcMax, nPlaceNumber);
    CRect& rcEvent = pViewEvent->GetEventRectRef();
    rcEvent = rcMax;
    // The bar stands 8 pixels in from the side where the event really begins or ends. On a side
    // where it goes on it reaches the outer edge: from 100 to 300 an event that begins here but
    // does not end runs from 108 to 300.
    DWORD dwFlags = pViewEvent->GetMultiDayEventFlags();
    if (dwFlags & qkvCalendarMultiDayFirst)
        rcEvent.left += 8;
    if (dwFlags & qkvCalendarMultiDayLast)
        rcEvent.right -= 8;
    pViewEvent->GetTextRectRef() = rcEvent;
}

CString CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::FormatFromToText(CQKVCalendarViewEvent* pViewEvent,
                                                                               int nWhich)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pEvent)
        return CString();
    if (nWhich == 1)
        return U::FormatDate(pEvent->GetStartTime(), m_strDateFormatFrom.GetValue());
    COleDateTime dtEnd = pEvent->GetEndTime();
    // An end at midnight belongs to the day before, so one minute is taken off. An event that runs
    // until Wednesday 00:00 shows Tuesday as its last day.
    if (U::IsZeroTime(dtEnd))
        dtEnd -= COleDateTimeSpan(0, 0, 1, 0);
    return U::FormatDate(dtEnd, m_strDateFormatTo.GetValue());
}

BOOL CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::DrawFromToText(CDC* pDC, CQKVCalendarViewEvent* pViewEvent,
                                                                          CThemeFontColorSetValue* pSet, CRect* pRect,
                                                                          int x, BOOL bFrom)
{
    if (!pDC || !pViewEvent || !pViewEvent->PeekEvent() || !pSet || !pRect)
        return FALSE;
    CQKVFontDC fontDC(pDC, pSet->GetFont(), pSet->GetColor());
    CString strText = FormatFromToText(pViewEvent, bFrom ? 1 : 2);
    int cx = pDC->GetTextExtent(strText).cx;
    CRect rcEvent = pViewEvent->GetEventRect();
    int W = rcEvent.Width();
    // For an empty bar *pRect is left untouched; in the other cases it is set, whether the date is
    // drawn or not.
    if (rcEvent.IsRectEmpty())
        return FALSE;
    CRect rcText = bFrom ? CRect(x + 5, rcEvent.top, x + 5 + cx, rcEvent.bottom)
                         : CRect(x - 5 - cx, rcEvent.top, x - 5, rcEvent.bottom);
    // Normally the bar must be six times as wide as the date, with narrow dates allowed three
    // times. A date of 40 pixels needs a bar of 240, or 120 when narrow ones are allowed.
    if (W >= 3 * cx && (W / 2 >= 3 * cx || m_bAllowNarrowFromToDates.GetValue()))
    {
        *pRect = rcText;
        pDC->DrawText(strText, rcText, (bFrom ? 0 : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return TRUE;
    }
    // No room: the rectangle gets zero width at x, so it takes nothing from the text area.
    pRect->SetRect(x, rcEvent.top, x, rcEvent.bottom);
    return FALSE;
}

BOOL CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::DrawFromText(CDC* pDC, CQKVCalendarViewEvent* pViewEvent,
                                                                        CThemeFontColorSetValue* pSet, CRect* pRect,
                                                                        int x)
{
    return DrawFromToText(pDC, pViewEvent, pSet, pRect, x, TRUE);
}

BOOL CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::DrawToText(CDC* pDC, CQKVCalendarViewEvent* pViewEvent,
                                                                      CThemeFontColorSetValue* pSet, CRect* pRect, int x)
{
    return DrawFromToText(pDC, pViewEvent, pSet, pRect, x, FALSE);
}

// Draws an all-day or multi-day event as a bar across the all-day area. A side where the event goes on
// beyond the visible days gets an arrow, and beside it the real start or end date when there is room for
// it (both only when the bar is wide enough or narrow dates are allowed), so the user sees the event is
// longer than what is shown. The subject and location are centred with the icons when they fit.
void CQKVCalendarThemeOffice2007::CTODayViewEvent_MultiDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarDayViewEvent* pViewEvent = dynamic_cast<CQKVCalendarDayViewEvent*>(pObject);
    if (!pDC || !pTheme || !pViewEvent || !pViewEvent->PeekEvent())
        return;
    DWORD dwFlags = pViewEvent->GetMultiDayEventFlags();
    // Hidden multi-day events and the slave pieces are not drawn.
    if ((pViewEvent->IsMultidayEvent() && !pViewEvent->IsVisible()) || (dwFlags & qkvCalendarMultiDaySlave))
        return;
    CRect rcEvent = pViewEvent->GetEventRect();
    if (rcEvent.IsRectEmpty())
        return;
    CRect rcMax = pViewEvent->GetEventMaxRect();
    int L = rcEvent.left, T = rcEvent.top, R = rcEvent.right, B = rcEvent.bottom;
    BOOL bBegins = (dwFlags & qkvCalendarMultiDayFirst) != 0, bEnds = (dwFlags & qkvCalendarMultiDayLast) != 0;

    BOOL bSelected = pViewEvent->IsSelected();
    int nb = bSelected ? 2 : 1;
    COLORREF clrBorder, clrBorderNotSel;
    CQKVPaintManagerColorGradient grclrBk;
    GetEventColors(pDC, pViewEvent, clrBorder, clrBorderNotSel, grclrBk);
    DrawRoundRectGradient(pDC, rcEvent, clrBorder, bSelected, grclrBk);
    // A bar that begins here keeps its rounded left end, so the highlight follows the corner. For
    // one that comes from earlier days it is drawn after the square end below, which would cover
    // it.
    if (bBegins)
        pTheme->DrawEventHighlight(pDC, L + nb, T + nb, R - nb, grclrBk, 3, B, TRUE);

    CEventFontsColorsSet& set = bSelected ? m_fcsetSelected : m_fcsetNormal;
    CRect rcText(L + 3, T + 2, R - 3, B - 2);
    int m = T + (B - T) / 2;
    // These link the two sides. If the left arrow could not be drawn, the right one is not tried,
    // and if the start date found no room, the end date is left out as well.
    BOOL bLeftArrowMissed = FALSE, bFromSuppressed = FALSE;

    if (!bBegins)
    {
        rcText.left = rcMax.left;
        // Replaces the rounded end with a square, open one: the piece covers the first 7 pixels of
        // the bar and everything out to the outer edge, with no border on the side towards the
        // bar.
        CRect rcEnd(rcMax.left, rcMax.top, std::min(L + 7, (int)rcMax.right), rcMax.bottom);
        DrawGradientRectBorders(pDC, rcEnd, grclrBk, clrBorder, nb, TRUE, TRUE, FALSE, TRUE);
        pTheme->DrawEventHighlight(pDC, L + nb, T + nb, R - nb, grclrBk, 0, B - nb, TRUE);
        CRect rcArrow(rcEnd);
        // The call narrows rcArrow to the arrow it drew, and the text begins behind it.
        if (DrawEventArrowLeft(pViewEvent, pDC, rcArrow))
        {
            rcText.left = rcArrow.right;
            // Unless narrow dates are allowed, the start date appears only when the event also
            // goes on to the right. The right side uses the mirrored test.
            if (!bEnds || m_bAllowNarrowFromToDates.GetValue())
            {
                CRect rcDate;
                if (DrawFromText(pDC, pViewEvent, &set.fcsetStartEnd, &rcDate, rcArrow.right))
                    rcText.left = rcDate.right;
                else
                    bFromSuppressed = TRUE;
            }
        }
        else
            bLeftArrowMissed = TRUE;
    }
    else if (bSelected)
        DrawGripper(pDC, CRect(L - 1, m - 2, L + 4, m + 3), m_clrGripperBorder.GetColor(),
                    m_clrGripperBackground.GetColor());

    if (bEnds && bSelected)
        DrawGripper(pDC, CRect(R - 4, m - 2, R + 1, m + 3), m_clrGripperBorder.GetColor(),
                    m_clrGripperBackground.GetColor());
    else if (!bEnds)
    {
        rcText.right = rcMax.right;
        // The same square end at the other side, with the border left open towards the bar.
        CRect rcEnd(std::max(R - 7, (int)rcMax.left), rcMax.top, rcMax.right, rcMax.bottom);
        DrawGradientRectBorders(pDC, rcEnd, grclrBk, clrBorder, nb, FALSE, TRUE, TRUE, TRUE);
        pTheme->DrawEventHighlight(pDC, rcEnd.left, T + nb, rcMax.right - nb, grclrBk, 0, INT_MAX, FALSE);
        CRect rcArrow(rcEnd);
        if (!bLeftArrowMissed && DrawEventArrowRight(pViewEvent, pDC, rcArrow))
        {
            rcText.right = rcArrow.left;
            if ((bBegins == FALSE || m_bAllowNarrowFromToDates.GetValue()) && !bFromSuppressed)
            {
                CRect rcDate;
                if (DrawToText(pDC, pViewEvent, &set.fcsetStartEnd, &rcDate, rcArrow.left))
                    rcText.right = rcDate.left;
            }
        }
    }

    CQKVCalendarControl* pControl = pTheme->GetControl();
    // Done after the arrows and dates have fixed the text area and before editor, icons and text
    // are derived from it.
    KeepClearOfPrintedCounts(pDC, pControl, rcEvent, rcText);
    CString strSubject = pViewEvent->GetItemTextSubject(), strLocation = pViewEvent->GetItemTextLocation();
    // The semicolon goes to the subject, so that it is measured and drawn with it and is absent
    // when there is no location.
    if (!strLocation.IsEmpty())
        strSubject += _T(";");
    pViewEvent->GetSubjectEditorRectRef() = rcText;
    pViewEvent->AdjustSubjectEditor();
    CRect rcIcons(rcText);

    if (HasMarkup(pControl, pViewEvent))
    {
        CSize szIcons = DrawEventIcons(pViewEvent, pDC, rcIcons, TRUE);
        // Moves the lower edge up so that the icons stand in the middle of the bar's text height.
        if (szIcons.cy < rcIcons.Height())
            rcIcons.bottom -= (rcIcons.Height() - szIcons.cy) / 2 + 1;
        rcText.right = std::max(rcText.right - szIcons.cx - 2, rcText.left);
        RenderMarkup(pControl, pViewEvent, pDC, rcText, &set.fcsetSubject);
    }
    else
    {
        // Measures the line once; the size decides about the centring and the same object then
        // draws it.
        CQKVSubjectAndLocationLine line(pDC, strSubject, strLocation, &set.fcsetSubject, &set.fcsetLocation);
        CSize szText = line.GetSize();
        // Keeps a piece as wide as the text area is high free of icons at the left, so some of the
        // subject remains visible in a narrow bar.
        rcIcons.left = std::min(rcIcons.left + rcText.Height(), rcIcons.right);
        CSize szIcons = DrawEventIcons(pViewEvent, pDC, rcIcons, TRUE);
        if (szIcons.cy < rcIcons.Height())
            rcIcons.bottom -= (rcIcons.Height() - szIcons.cy) / 2;
        // If both fit with 5 pixels to spare, text and icons are centred as one block. For a text
        // area from 0 to 300, text 100 and icons 40, o is (300 - 140) / 2 - 2 = 78: the text gets
        // 78 to 180 and the icons end at 222, so they begin at 182. Otherwise the icons stay at
        // the right and the text gives up their width plus 2.
        if (szText.cx + szIcons.cx + 5 < rcText.Width())
        {
            int o = (rcText.Width() - szText.cx - szIcons.cx) / 2 - 2;
            rcIcons.right -= o;
            rcText.left += o;
            rcText.right = rcText.left + szText.cx + 2;
        }
        else
            rcText.right -= szIcons.cx + 2;
        line.Draw(rcText, DT_VCENTER, DT_CENTER | DT_VCENTER);
    }
    // Drawn after the text in both branches, in the area prepared for them above.
    DrawEventIcons(pViewEvent, pDC, rcIcons, FALSE);
}
