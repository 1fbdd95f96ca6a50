/*
 * Paints a week page of a calendar: first the page background and the seven date headers, then
 * single events on top of it. RefreshMetrics of each part loads colours and the icon title font
 * from the paint manager, and the drawing methods read those stored values, so it has to run again
 * whenever the theme or system colours change. The event part takes its background from the view
 * part. Both parts pass the current text colour through the shared member m_clrTextColor, which is
 * therefore set before each text or frame is drawn.
 */
#include "calendar/paint/QKVCalendarPaintManagerWeekView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"

namespace
{
namespace U = CQKVCalendarUtils;

const COLORREF CLR_WHITE = RGB(255, 255, 255);
// Any one of these bits marks an event as a piece of a multi-day event, so the mask is tested for
// non-zero and not for equality.
const DWORD MULTIDAY_PIECE = qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast;

void FillLine(CDC* pDC, int x, int y, int cx, int cy, COLORREF clr)
{
    pDC->FillSolidRect(x, y, cx, cy, clr);
}

void SetIconTitleFont(CQKVCalendarViewPartFontValue& font)
{
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    GetIconLogFont(&lf);
    // The old font has to go first: CreateFontIndirect attaches a new handle, and the object must
    // not hold one already when RefreshMetrics runs a second time.
    font.m_fntStandard.DeleteObject();
    font.m_fntStandard.CreateFontIndirect(&lf);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// View

void CQKVCalendarPaintManager::CWeekViewPart::RefreshMetrics()
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    COLORREF clrText = pPaintManager->m_clrButtonText.GetColor();
    m_clrTextColor.SetStandardValue(clrText);
    m_clrHeaderText = clrText;
    m_clrSelectedHeaderText = CLR_WHITE;
    m_clrHeaderLine = pPaintManager->m_clr3DShadow.GetColor();
    SetIconTitleFont(m_fntText);
    m_clrBackground.SetStandardValue(pPaintManager->GetPaintTheme() == 2 ? RGB(255, 255, 213) : CLR_WHITE);
}

void CQKVCalendarPaintManager::CWeekViewPart::OnDraw(CDC* pDC, CQKVCalendarWeekView* pView)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager || !pView)
        return;
    CRect rcView = pView->GetViewRect();
    pDC->FillSolidRect(rcView, GetBackgroundColor());
    // The divider takes the last pixel column of the left cell: with the view starting at 0 and
    // cells 200 wide, it is drawn at x = 199.
    pPaintManager->DrawVerticalLine(pDC, rcView.left + pView->GetLayout().nCellWidth - 1, rcView.top, rcView.bottom);

    // Taken once before the loop and stripped of its time, so that all seven days are compared
    // with the same date.
    COleDateTime dtToday = U::ResetTime(U::GetCurrentDateTime());
    int nHeader = pView->GetLayout().nDayHeaderHeight;
    for (int i = 0; i < 7; i++)
    {
        CQKVCalendarWeekViewDay* pDay = pView->GetViewDay(i);
        if (!pDay)
            continue;
        DrawDayHeader(pDC, pDay->GetDayRect(), nHeader, pDay->GetHeaderText(),
                      U::IsEqualDateTime(pDay->GetDayDate(), dtToday), pDay->IsSelected());
    }
}

void CQKVCalendarPaintManager::CWeekViewPart::DrawDayHeader(CDC* pDC, CRect rcDay, int nHeaderHeight, CString strText,
                                                            BOOL bToday, BOOL bSelected)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager)
        return;
    // With any other theme the flag is dropped here, so today then follows the ordinary path
    // below, including the line under the header.
    if (pPaintManager->GetPaintTheme() != 2)
        bToday = FALSE;
    const int l = rcDay.left, t = rcDay.top, r = rcDay.right, h = nHeaderHeight;
    pPaintManager->DrawHorizontalLine(pDC, l + 1, t, r - l + 1);

    CRect rcHeader(l + 2, t + 2, r - 1, t + h);
    CRect rcText(l + 3, t + 2, r - 4, t + h);
    if (bToday && bSelected)
    {
        pPaintManager->DrawHeaderDefaultColors(pDC, rcHeader, FALSE, TRUE);
        // The piece is measured from the text, which ends 3 pixels before the header's right edge.
        // For a day from 0 to 200 and a text 60 wide, the header ends at 199 and the piece runs
        // from 132 to 199, while the text covers 136 to 196.
        CRect rcPiece(rcHeader.right - GetTextExtent(pDC, strText).cx - 7, rcHeader.top, rcHeader.right,
                      rcHeader.bottom - 1);
        pPaintManager->DrawHeaderDefaultColors(pDC, rcPiece, TRUE, FALSE);
    }
    else
        pPaintManager->DrawHeaderDefaultColors(pDC, rcHeader, bSelected, bToday);
    // The line lies on the header's bottom pixel row, so it must be drawn after the header fill.
    // Selected, it is as wide as the fill (l + 2 up to r - 1); otherwise it is 2 pixels shorter at
    // each end.
    if (!bToday)
    {
        if (bSelected)
            FillLine(pDC, l + 2, t + h - 1, r - l - 3, 1, m_clrHeaderLine);
        else
            FillLine(pDC, l + 4, t + h - 1, r - l - 7, 1, m_clrHeaderLine);
    }

    // FillSolidRect leaves its colour behind as the DC's background colour; in opaque mode the
    // text would be drawn on a box of that colour.
    pDC->SetBkMode(TRANSPARENT);
    // Set for both cases, because the value stays in the part and a selected day would otherwise
    // pass its colour on to the next header.
    m_clrTextColor.SetCustomValue(bSelected ? m_clrSelectedHeaderText : m_clrHeaderText);
    DrawText(pDC, strText, rcText, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

// ------------------------------------------------------------------------------------------------
// Events

void CQKVCalendarPaintManager::CWeekViewEventPart::RefreshMetrics()
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    // This copies the colour the view part has at this moment, so the view part must be refreshed
    // before this one to hand over the new theme's background.
    if (pPaintManager->m_pWeekViewPart)
        m_clrBackground.SetStandardValue(pPaintManager->m_pWeekViewPart->GetBackgroundColor());
    COLORREF clrText = pPaintManager->m_clrButtonText.GetColor();
    m_clrTextColor.SetStandardValue(clrText);
    m_clrText = clrText;
    m_clrSelectedText = CLR_WHITE;
    SetIconTitleFont(m_fntText);
}

void CQKVCalendarPaintManager::CWeekViewEventPart::OnDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pDC || !pPaintManager || !pEvent)
        return;
    CRect rc = pViewEvent->GetEventRect();
    DWORD dwFlags = pViewEvent->GetMultiDayEventFlags();
    BOOL bBar = (dwFlags & MULTIDAY_PIECE) || pEvent->IsAllDayEvent();

    // The later choice wins: background, white for a bar, the label's colour, then the highlight.
    // A label with ID 0 does not change the fill.
    COLORREF clr = GetBackgroundColor();
    if (bBar)
        clr = CLR_WHITE;
    CQKVCalendarEventLabel* pLabel = pEvent->GetLabel();
    if (pLabel && pLabel->m_nLabelID != 0)
        clr = pLabel->m_clrColor;
    m_clrTextColor.SetCustomValue(m_clrText);
    CRect rcFill(rc);
    if (pViewEvent->IsSelected())
    {
        rcFill = pViewEvent->GetEventMaxRect();
        clr = pPaintManager->m_clrHighlight.GetColor();
        m_clrTextColor.SetCustomValue(m_clrSelectedText);
    }
    // Only a timed event grows to its maximum rectangle when selected; a bar keeps its own
    // rectangle, which its frame is drawn around.
    pDC->FillSolidRect(bBar ? rc : rcFill, clr);
    // DrawBorder uses the current text colour for the frame, so the colour must have been chosen
    // above.
    DrawBorder(pDC, rc.left, rc.top, rc.right, rc.bottom, pViewEvent);

    // A middle piece has neither flag and gets no clock; a piece with both flags shows the start
    // only.
    if (dwFlags & qkvCalendarMultiDayFirst)
        pPaintManager->DrawClock(pDC, pEvent->GetStartTime(), pViewEvent->GetMultiDayStartRect(), clr, 1);
    else if (dwFlags & qkvCalendarMultiDayLast)
        pPaintManager->DrawClock(pDC, pEvent->GetEndTime(), pViewEvent->GetMultiDayEndRect(), clr, 4);
    if (!bBar)
        DrawTimes(pDC, pViewEvent);
    pPaintManager->DrawIcons(pDC, pViewEvent);
    DrawSubject(pDC, pViewEvent);
}

void CQKVCalendarPaintManager::CWeekViewEventPart::DrawBorder(CDC* pDC, int nLeft, int nTop, int nRight, int nBottom,
                                                              CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pDC || !pEvent)
        return;
    DWORD dwFlags = pViewEvent->GetMultiDayEventFlags();
    BOOL bMulti = (dwFlags & MULTIDAY_PIECE) != 0;
    BOOL bSelected = pViewEvent->IsSelected();
    // The thicker frame of a selected piece grows outwards: for rows 10 to 30 the single lines at
    // 10 and 29 become 9 to 10 and 29 to 30. An all-day event without piece flags is not widened,
    // so its second line lies inside.
    if (bMulti && bSelected)
    {
        nTop -= 1;
        nBottom += 1;
    }
    COLORREF clr = GetTextColor();
    if (pEvent->IsAllDayEvent() || bMulti)
    {
        int t = bSelected ? 2 : 1;
        FillLine(pDC, nLeft, nTop, nRight - nLeft, t, clr);
        FillLine(pDC, nLeft, nBottom - t, nRight - nLeft, t, clr);
    }
    // Side lines close the frame only where the event really begins or ends, so pieces that
    // continue on another day stay open there.
    if (dwFlags & qkvCalendarMultiDayFirst)
        FillLine(pDC, nLeft, nTop, 1, nBottom - nTop, clr);
    if (dwFlags & qkvCalendarMultiDayLast)
        FillLine(pDC, nRight, nTop, 1, nBottom - nTop, clr);
}

int CQKVCalendarPaintManager::CWeekViewEventPart::DrawTimes(CDC* pDC, CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pDC || !pPaintManager || !pEvent)
        return 0;
    CQKVCalendarControl* pControl = pViewEvent->GetCalendarControl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    // Without a control or options no bit is set, and neither time is drawn.
    DWORD dwOptions = pOptions ? pOptions->m_dwAdditionalOptions : 0;
    // For another kind of view event the cast gives NULL: the start is then written as text and
    // the end is left out.
    CQKVCalendarWeekViewEvent* pWeekEvent = dynamic_cast<CQKVCalendarWeekViewEvent*>(pViewEvent);
    BOOL bClocks = pWeekEvent && pWeekEvent->IsShowTimeAsClocks();
    BOOL bShowEnd = pWeekEvent && pWeekEvent->IsShowEndDate();

    CQKVCalendarEventLabel* pLabel = pEvent->GetLabel();
    COLORREF clrClock = pLabel ? pLabel->m_clrColor
                               : pViewEvent->IsSelected() ? pPaintManager->m_clrHighlight.GetColor()
                                                          : GetBackgroundColor();
    const UINT nFit = DT_RIGHT | DT_VCENTER, nNoFit = DT_VCENTER;
    if (dwOptions & 0x4)
    {
        if (bClocks)
            pPaintManager->DrawClock(pDC, pEvent->GetStartTime(), pViewEvent->GetStartTimeRect(), clrClock, 2);
        else
            DrawTextFit(pDC, pViewEvent->GetItemTextStartTime(), pViewEvent->GetStartTimeRect(), nFit, nNoFit);
    }
    if (bShowEnd && (dwOptions & 0x8))
    {
        if (bClocks)
            pPaintManager->DrawClock(pDC, pEvent->GetEndTime(), pViewEvent->GetEndTimeRect(), clrClock, 2);
        else
            DrawTextFit(pDC, pViewEvent->GetItemTextEndTime(), pViewEvent->GetEndTimeRect(), nFit, nNoFit);
    }
    return 0;
}

void CQKVCalendarPaintManager::CWeekViewEventPart::DrawSubject(CDC* pDC, CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pDC || !pEvent)
        return;
    CString strText = pViewEvent->GetItemTextSubject();
    CString strLocation = pViewEvent->GetItemTextLocation();
    // "Lunch" at "Room 2" becomes "Lunch (Room 2)"; an empty location adds no brackets. This comes
    // before the measuring below, which needs the full text.
    if (!strLocation.IsEmpty())
        strText += _T(" (") + strLocation + _T(")");
    CRect rcText = pViewEvent->GetTextRect();
    BOOL bBar = (pViewEvent->GetMultiDayEventFlags() & MULTIDAY_PIECE) || pEvent->IsAllDayEvent();
    UINT nFormat = DT_SINGLELINE | DT_VCENTER;
    // Only a bar's text that is narrower than its rectangle is centred: 80 pixels in 200 start 60
    // in. Text as wide or wider stays left-aligned, so that its beginning remains visible.
    if (!pViewEvent->IsMultiDayTextAlign() && bBar && GetTextExtent(pDC, strText).cx < rcText.Width())
        nFormat |= DT_CENTER;
    DrawText(pDC, strText, rcText, nFormat);
}
