// The Office 2007 event parts of the month and week views.
#include "calendar/themes/QKVCalendarThemeOffice2007MonthView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarMonthViewDay.h"
#include "calendar/views/QKVCalendarWeekView.h"
#include "calendar/views/QKVCalendarWeekViewDay.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "markup/QKVMarkup.h"

#include <algorithm>

namespace
{
namespace U = CQKVCalendarUtils;
// The helpers below take this common base of the month and week event parts, so one body serves
// both views; a bMonth argument picks the conditions, colours and edges in which they differ.
typedef CQKVCalendarThemeOffice2007::CTOEvent CEventPart;
typedef CQKVCalendarTheme::CThemeFontColorSetValue CFontColorSet;

// NULL for no part, and for a part whose theme is of another kind. The methods below take that as
// "do nothing", so a part used outside an Office 2007 theme draws and lays out nothing.
CQKVCalendarThemeOffice2007* Office2007Theme(CQKVCalendarThemePart* pPart)
{
    return pPart ? dynamic_cast<CQKVCalendarThemeOffice2007*>(pPart->GetTheme()) : NULL;
}

// The month or week view event the parts of that view draw; NULL for any other object or without a
// data event.
CQKVCalendarViewEvent* CellEvent(CCmdTarget* pObject, BOOL bMonth)
{
    // The dynamic_cast does the check; the static_cast brings both branches to one pointer type,
    // which the conditional operator needs, and leaves NULL as NULL.
    CQKVCalendarViewEvent* pViewEvent =
        bMonth ? static_cast<CQKVCalendarViewEvent*>(dynamic_cast<CQKVCalendarMonthViewEvent*>(pObject))
               : static_cast<CQKVCalendarViewEvent*>(dynamic_cast<CQKVCalendarWeekViewEvent*>(pObject));
    return pViewEvent && pViewEvent->PeekEvent() ? pViewEvent : NULL;
}

// Climbs from the event to its group, the group's day and that day's view. A missing link anywhere
// gives NULL, so callers test just the result.
CQKVCalendarView* ViewOf(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarViewGroup* pGroup = pViewEvent ? pViewEvent->GetViewGroup_() : NULL;
    CQKVCalendarViewDay* pDay = pGroup ? pGroup->GetViewDay_() : NULL;
    return pDay ? pDay->GetView_() : NULL;
}

CQKVCalendarViewDay* DayOf(CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarViewGroup* pGroup = pViewEvent ? pViewEvent->GetViewGroup_() : NULL;
    return pGroup ? pGroup->GetViewDay_() : NULL;
}

// The setting is asked of each concrete class, hence the two casts. Any other kind of event shows
// its times as text.
BOOL ShowsClocks(CQKVCalendarViewEvent* pViewEvent)
{
    if (CQKVCalendarMonthViewEvent* pMonth = dynamic_cast<CQKVCalendarMonthViewEvent*>(pViewEvent))
        return pMonth->IsShowTimeAsClocks();
    if (CQKVCalendarWeekViewEvent* pWeek = dynamic_cast<CQKVCalendarWeekViewEvent*>(pViewEvent))
        return pWeek->IsShowTimeAsClocks();
    return FALSE;
}

// Without a control or options the result is 0, which switches the times off. The code below reads
// 0x1 and 0x2 as start and end time in the month view, 0x4 and 0x8 as the same in the week view.
DWORD AdditionalOptions(CQKVCalendarControl* pControl)
{
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    return pOptions ? pOptions->m_dwAdditionalOptions : 0;
}

// Permits the end time, but does not switch it on: callers also require the option bit. Without a
// control this says TRUE, yet AdditionalOptions then gives 0 and no end time appears.
BOOL ShowsEndTime(CQKVCalendarControl* pControl, BOOL bMonth)
{
    if (!pControl)
        return TRUE;
    return bMonth ? pControl->IsMonthViewShowEndDate() : pControl->IsWeekViewShowEndDate();
}

// The classic clock glyph in the event colours; the width it took (0 when it did not fit).
int DrawEventClock(CQKVCalendarControl* pControl, CDC* pDC, COleDateTime dtTime, const CRect& rc)
{
    CQKVCalendarPaintManager* pPaintManager = pControl ? pControl->GetPaintManager() : NULL;
    return pPaintManager ? pPaintManager->DrawClock(pDC, dtTime, rc, RGB(224, 224, 224), 1) : 0;
}

// The rectangle comes by value because DrawText takes a non-const one. DT_NOPREFIX prints an
// ampersand in the text as it is, and DT_VCENTER has an effect only together with DT_SINGLELINE.
void DrawLine(CDC* pDC, const CString& strText, CRect rc, UINT uFormat)
{
    pDC->DrawText(strText, rc, uFormat | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Both halves are needed: the control's markup context and an element on this event. If either is
// missing, the event is drawn with its plain texts.
BOOL HasMarkup(CQKVCalendarControl* pControl, CQKVCalendarViewEvent* pViewEvent)
{
    return pControl && pControl->GetMarkupContext() && pViewEvent->GetMarkupUIElement();
}

// Markup in place of the texts, the glyphs kept at the right.
void DrawMarkupAndIcons(CEventPart* pPart, CQKVCalendarControl* pControl, CQKVCalendarViewEvent* pViewEvent, CDC* pDC,
                        CRect rcText, CFontColorSet* pSubjectSet)
{
    CRect rcIcons(rcText);
    // This call, with TRUE, gives the size the layout needs; the call with FALSE at the end comes
    // after the markup, so that the glyphs lie on top of it.
    CSize szIcons = pPart->DrawEventIcons(pViewEvent, pDC, rcIcons, TRUE);
    // Takes half the spare height, and one pixel more, off the bottom: in a rectangle 20 high with
    // glyphs 10 high, 6 pixels go and 14 remain.
    if (szIcons.cy < rcIcons.Height())
        rcIcons.bottom -= (rcIcons.Height() - szIcons.cy) / 2 + 1;
    // Leaves the glyphs' width and a gap of 2 pixels free. The maximum gives an empty rectangle,
    // not an inverted one, when the glyphs are wider than the room.
    rcText.right = std::max<int>(rcText.left, rcText.right - szIcons.cx - 2);
    // Set before the rendering, so that markup without a font or colour of its own comes out like
    // the subject text.
    QKVMarkupSetDefaultFont(pControl->GetMarkupContext(), (HFONT)pSubjectSet->GetFont()->GetSafeHandle(),
                            pSubjectSet->GetColor());
    QKVMarkupRenderElement(pViewEvent->GetMarkupUIElement(), pDC->GetSafeHdc(), rcText);
    pPart->DrawEventIcons(pViewEvent, pDC, rcIcons, FALSE);
}

// One row of the cell's events area: the bar inset from the cell, the text inside it.
void AdjustRowLayout(CQKVCalendarViewEvent* pViewEvent, CDC* pDC, const CRect& rcArea, int nPlace)
{
    if (!pDC || !pViewEvent)
        return;
    CQKVCalendarView* pView = ViewOf(pViewEvent);
    // Without a view the row height is 0. The event rectangle is then empty, and the drawing code
    // skips an event with an empty rectangle.
    int h = pView ? pView->GetRowHeight() : 0;
    // nPlace counts rows from 0: with an area top of 40 and rows 18 high, place 2 runs from 76 to
    // 94.
    int nTop = rcArea.top + nPlace * h;
    CRect& rcMax = pViewEvent->GetEventMaxRectRef();
    CRect& rcEvent = pViewEvent->GetEventRectRef();
    // Only top and bottom are set here. The left and right of the maximum rectangle must already
    // be on the event, since the bar is measured from them: 100 to 200 gives a bar from 106 to
    // 193.
    rcMax.top = rcEvent.top = nTop;
    rcMax.bottom = rcEvent.bottom = nTop + h;
    rcEvent.left = rcMax.left + 6;
    rcEvent.right = rcMax.right - 7;
    // The tooltip answers over the whole row slot, including the margins beside the bar.
    pViewEvent->GetToolTipRectRef() = rcMax;
    CRect rcText(rcEvent);
    rcText.top += 3;
    rcText.bottom -= 3;
    BOOL bSelected = pViewEvent->IsSelected();
    // A selected event gives up 3 more pixels on each side. For a bar from 106 to 193 the text
    // runs from 111 to 189, or from 114 to 186 when selected, which clears the grippers that reach
    // 4 pixels into a selected multi-day bar.
    rcText.left += bSelected ? 8 : 5;
    rcText.right -= bSelected ? 7 : 4;
    pViewEvent->GetTextRectRef() = rcText;
    // Drawing fills these in when it shows times, and returns early without touching them when it
    // shows none. Emptying them here keeps rectangles of an earlier layout from surviving.
    pViewEvent->GetStartTimeRectRef().SetRectEmpty();
    pViewEvent->GetEndTimeRectRef().SetRectEmpty();
    CRect rcEditor(rcEvent);
    rcEditor.top += 1;
    rcEditor.bottom -= 1;
    pViewEvent->GetSubjectEditorRectRef() = rcEditor;
}

// The box of a single-day event: borders in the light colour of a category's or a label's gradient.
void DrawSingleDayBackground(CEventPart* pPart, CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent)
{
    BOOL bSelected = pViewEvent->IsSelected();
    COLORREF clrBorder, clrBorderNotSel;
    CQKVPaintManagerColorGradient grclrBk;
    int nSource = 0;
    // Fills in the border colours, the gradient and the source of the colours. The border is
    // replaced afterwards only for an unselected event with a source above 0, so a selected event
    // keeps its selection border.
    pPart->GetEventColors(pDC, pViewEvent, clrBorder, clrBorderNotSel, grclrBk, bSelected, &nSource);
    if (!bSelected && nSource > 0)
        clrBorder = grclrBk.clrLight.GetColor();
    DrawRoundRectGradient(pDC, rc, clrBorder, bSelected, grclrBk);
}

// Draws the start and end times (as text or as small clocks) before a single-day event's subject and
// returns the width they took. In the month view a time is shown only when it fits in half the event's
// width; the rectangles are kept on the view event for hit testing and the subject starts after them.
CSize DrawSingleDayTimes(CEventPart* pPart, CQKVCalendarControl* pControl, CDC* pDC, const CRect& rc,
                         CQKVCalendarViewEvent* pViewEvent, BOOL bMonth)
{
    CEventPart::CEventFontsColorsSet& set = pViewEvent->IsSelected() ? pPart->m_fcsetSelected : pPart->m_fcsetNormal;
    // Must precede the measuring below: GetTextExtent uses the font that is selected in the device
    // context.
    CQKVFontDC fontDC(pDC, set.fcsetStartEnd.GetFont(), set.fcsetStartEnd.GetColor());
    CString strStart = pViewEvent->GetItemTextStartTime(), strEnd = pViewEvent->GetItemTextEndTime();
    CSize szStart = pDC->GetTextExtent(strStart);
    int sw = szStart.cx, ew = pDC->GetTextExtent(strEnd).cx;
    CRect rcStart(rc), rcEnd(rc);

    DWORD dwOptions = AdditionalOptions(pControl);
    BOOL bShowEnd = ShowsEndTime(pControl, bMonth);
    BOOL bStart, bEnd;
    if (bMonth)
    {
        // With both texts 30 wide, the start needs 36 and the end 72, the end being counted with
        // the start before it. In an event 200 wide (half is 100) both are shown; at 120 (half is
        // 60) just the start is.
        int nHalf = rc.Width() / 2;
        bStart = sw + 6 < nHalf && (dwOptions & 0x1);
        bEnd = bShowEnd && sw + ew + 12 < nHalf && (dwOptions & 0x2);
    }
    else
    {
        // The week view goes by the options alone; no width is tested.
        bStart = (dwOptions & 0x4) != 0;
        bEnd = bShowEnd && (dwOptions & 0x8);
    }
    // Leaves the event's rectangles as the layout set them, so the subject starts at the normal
    // text inset.
    if (!bStart && !bEnd)
        return CSize(0, 0);

    CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
    BOOL bClocks = ShowsClocks(pViewEvent);
    // With no start time a strip 5 pixels wide stands in for it, and an end time written as text
    // begins after that strip.
    if (!bStart)
        rcStart.right = rcStart.left + 5;
    else if (bClocks)
    {
        // x is the place after the clock and a gap of 5: with a left edge of 10 and a clock 14
        // wide it is 29. The start rectangle closes up to zero width there, and the end clock, or
        // the subject, starts from it.
        int x = rc.left + DrawEventClock(pControl, pDC, pEvent->GetStartTime(), rc) + 5;
        rcStart.left = rcStart.right = x;
        rcEnd.left = x;
        rcEnd.right = x + ew;
    }
    else
    {
        // The start text begins 4 pixels in and gets its width plus 6, or runs to the right edge
        // when that does not fit. In an event from 10 to 210 with texts 30 wide, the start takes
        // 14 to 50 and the end 50 to 86.
        rcStart.left = std::min<int>(rc.left + 4, rc.right);
        if (rcStart.left + sw + 6 < rc.right)
            rcStart.right = rcStart.left + sw + 6;
        DrawLine(pDC, strStart, rcStart, 0);
    }

    if (!bEnd)
    {
        // The end takes over the start's rectangle, so that the subject's left edge, which is read
        // from the end's right below, falls directly after the start time.
        rcEnd.left = rcStart.left;
        rcEnd.right = rcStart.right;
    }
    else if (bClocks)
    {
        // The left edge moves past the clock just drawn, and the 5 pixels left in the rectangle
        // become the gap before the subject.
        rcEnd.left += DrawEventClock(pControl, pDC, pEvent->GetEndTime(), rcEnd);
        rcEnd.right = rcEnd.left + 5;
    }
    else
    {
        rcEnd.left = rcStart.right;
        if (rcStart.right + ew + 6 < rcEnd.right)
            rcEnd.right = rcStart.right + ew + 6;
        DrawLine(pDC, strEnd, rcEnd, 0);
    }
    pViewEvent->GetStartTimeRectRef() = rcStart;
    pViewEvent->GetEndTimeRectRef() = rcEnd;
    // This is how the times reach the subject: Draw reads the text rectangle again after this
    // method and hands it to DrawTextAndIcons. In the example above the subject starts at 86.
    pViewEvent->GetTextRectRef().left = rcEnd.right;
    // The height is that of the start text, also when clocks were drawn; the width is cut off at
    // 0.
    return CSize(std::max<int>(rcEnd.right - rcStart.left, 0), szStart.cy);
}

void DrawSingleDayTextAndIcons(CEventPart* pPart, CDC* pDC, const CRect& rc, CQKVCalendarViewEvent* pViewEvent,
                               BOOL bMonth)
{
    CString strSubject = pViewEvent->GetItemTextSubject(), strLocation = pViewEvent->GetItemTextLocation();
    // The semicolon belongs to the subject, so it is measured and drawn in the subject's font, and
    // it is left out when there is no location.
    if (!strLocation.IsEmpty())
        strSubject += _T(";");
    CEventPart::CEventFontsColorsSet& set = pViewEvent->IsSelected() ? pPart->m_fcsetSelected : pPart->m_fcsetNormal;
    pViewEvent->GetTextRectRef() = rc;
    pViewEvent->AdjustSubjectEditor();

    // The month view asks for an ellipsis on text that is too long; the week view does not.
    UINT uAlign = bMonth ? (DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER) : (DT_SINGLELINE | DT_VCENTER);
    CQKVSubjectAndLocationLine line(pDC, strSubject, strLocation, &set.fcsetSubject, &set.fcsetLocation);
    CSize szText = line.GetSize();
    // The glyphs may not use the first stretch of the row, as wide as the row is high, so some of
    // the subject stays visible. In a row from 86 to 200 and 18 high they start at 104 at the
    // earliest. The minimum covers a row narrower than it is high.
    CRect rcIcons(std::min<int>(rc.left + rc.Height(), rc.right), rc.top, rc.right, rc.bottom);
    CSize szIcons = pPart->DrawEventIcons(pViewEvent, pDC, rcIcons, TRUE);
    if (szIcons.cy < rcIcons.Height())
        rcIcons.bottom -= (rc.Height() - szIcons.cy) / 2;
    CRect rcText(rc);
    // The text keeps the whole row while it fits beside the glyphs. Otherwise it stops 2 pixels
    // before them: in a row from 86 to 200, a text 100 wide with glyphs 24 wide ends at 174. The
    // maximum stops the glyphs' side at their own left limit.
    if (rc.Width() < szText.cx + szIcons.cx)
        rcText.right = std::max<int>(rcIcons.right - szIcons.cx, rcIcons.left) - 2;
    line.Draw(rcText, uAlign, uAlign);
    pPart->DrawEventIcons(pViewEvent, pDC, rcIcons, FALSE);
}

void RefreshSingleDayMetrics(CEventPart* pPart, CQKVCalendarThemeOffice2007* pTheme, CEventPart* pSource, BOOL bMonth)
{
    // Copied first, because the standard values set below are laid over what comes from the view's
    // event part.
    pPart->CopySettings(pSource);
    // The two views use the same offsets from different bases: the normal border is colour 520 in
    // the month view and 1020 in the week view, the selected border 5521 and 6021.
    int nBase = bMonth ? 500 : 1000;
    pPart->m_fcsetNormal.clrBorder.SetStandardValue(pTheme->GetColor(nBase + 20));
    pPart->m_fcsetNormal.grclrBackground.SetStandardValue(pTheme->GetColor(nBase + 22), pTheme->GetColor(nBase + 23),
                                                          0.5f);
    pPart->m_fcsetSelected.clrBorder.SetStandardValue(pTheme->GetColor(nBase + 5021));
    // Selection changes the border and not the standard fill. This has to follow the setting of
    // the normal gradient, which it takes over.
    pPart->m_fcsetSelected.grclrBackground.SetStandardValueFrom(pPart->m_fcsetNormal.grclrBackground);
    for (CEventPart::CEventFontsColorsSet* pSet : {&pPart->m_fcsetNormal, &pPart->m_fcsetSelected})
    {
        pTheme->InitFontValue(&pSet->fcsetSubject.m_fntFont);
        pSet->fcsetStartEnd.m_fntFont.SetStandardValue(pTheme->m_fntBaseFont.GetValue());
        pSet->fcsetStartEnd.m_clrColor.SetStandardValue(pTheme->GetColor(nBase + 5010));
    }
}

void RefreshMultiDayMetrics(CEventPart* pPart, CQKVCalendarThemeOffice2007* pTheme, CEventPart* pSource, BOOL bMonth)
{
    pPart->CopySettings(pSource);
    // Unlike the single-day colours, these numbers are the same for both views.
    pPart->m_fcsetNormal.clrBorder.SetStandardValue(pTheme->GetColor(10));
    pPart->m_fcsetNormal.grclrBackground.SetStandardValue(pTheme->GetColor(12), pTheme->GetColor(13), 0.5f);
    pPart->m_fcsetSelected.clrBorder.SetStandardValue(pTheme->GetColor(5011));
    pPart->m_fcsetSelected.grclrBackground.SetStandardValueFrom(pPart->m_fcsetNormal.grclrBackground);
    // DrawMultiDay writes times in the month view only, so the week view's part needs no font or
    // colour for them.
    if (!bMonth)
        return;
    for (CEventPart::CEventFontsColorsSet* pSet : {&pPart->m_fcsetNormal, &pPart->m_fcsetSelected})
    {
        pSet->fcsetStartEnd.m_fntFont.SetStandardValue(pTheme->m_fntBaseFont.GetValue());
        pSet->fcsetStartEnd.m_clrColor.SetStandardValue(pTheme->GetColor(20));
    }
}

// A rectangle filled with the gradient (one blended colour when printing) and lines on some sides.
void DrawSquaredEnd(CDC* pDC, const CRect& rc, const CQKVPaintManagerColorGradient& grc, COLORREF clrBorder, int nWidth,
                    BOOL bLeft, BOOL bTop, BOOL bRight, BOOL bBottom)
{
    // The ends are cut to the event's maximum rectangle, so a narrow cell can leave nothing to
    // draw.
    if (rc.IsRectEmpty())
        return;
    if (pDC->IsPrinting())
        pDC->FillSolidRect(rc, BlendColors(grc.clrLight.GetColor(), grc.clrDark.GetColor(), 0.5));
    else
        QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rc, grc, FALSE);
    // Callers leave out the line on the side that joins the bar, so that no border cuts through
    // it.
    DrawRectPartly(pDC, rc, clrBorder, nWidth, bLeft, bTop, bRight, bBottom);
}

void DrawGripper(CDC* pDC, const CRect& rc, CEventPart* pPart)
{
    // The fill comes first; FrameRect then draws its one-pixel frame inside the same rectangle,
    // where a later fill would hide it.
    pDC->FillSolidRect(rc, pPart->m_clrGripperBackground.GetColor());
    CBrush brush(pPart->m_clrGripperBorder.GetColor());
    pDC->FrameRect(rc, &brush);
}

// Draws the start time at the left and the end time at the right of a multi-day bar (as text or clocks,
// as the options say), and narrows the subject's rectangle to what lies between them.
CSize DrawMultiDayTimes(CEventPart* pPart, CQKVCalendarControl* pControl, CDC* pDC, const CRect& rc,
                        CQKVCalendarViewEvent* pViewEvent)
{
    CEventPart::CEventFontsColorsSet& set = pViewEvent->IsSelected() ? pPart->m_fcsetSelected : pPart->m_fcsetNormal;
    CQKVFontDC fontDC(pDC, set.fcsetStartEnd.GetFont(), set.fcsetStartEnd.GetColor());
    CString strStart = pViewEvent->GetItemTextStartTime(), strEnd = pViewEvent->GetItemTextEndTime();
    CSize szStart = pDC->GetTextExtent(strStart);
    int sw = szStart.cx, ew = pDC->GetTextExtent(strEnd).cx;
    DWORD dwOptions = AdditionalOptions(pControl);
    BOOL bStart = (dwOptions & 0x1) != 0;
    BOOL bEnd = ShowsEndTime(pControl, TRUE) && (dwOptions & 0x2);
    // An option that is on is enough here, whatever the width; there is no test of half the bar as
    // for single-day events in the month view.
    if (!(sw + ew + 12 < rc.Width() / 2 || bStart || bEnd))
        return CSize(0, 0);

    CQKVCalendarEvent* pEvent = pViewEvent->PeekEvent();
    BOOL bClocks = ShowsClocks(pViewEvent);
    CRect rcStart(rc), rcEnd(rc);
    // In a bar from 10 to 210 with texts 30 wide, the start takes 16 to 48 and the end 172 to 204,
    // which leaves 48 to 172 for the subject. The limits keep both rectangles inside a bar that is
    // too narrow.
    rcStart.left = std::min<int>(rc.left + 6, rc.right);
    rcStart.right = rcStart.left + sw + 2 < rc.right ? rcStart.left + sw + 2 : rc.right;
    // Closed up to zero width, so that the subject starts 6 pixels into the bar.
    if (!bStart)
        rcStart.right = rcStart.left;
    else if (bClocks)
        DrawEventClock(pControl, pDC, pEvent->GetStartTime(), rcStart);
    else
        DrawLine(pDC, strStart, rcStart, 0);

    rcEnd.right = std::max<int>(rc.right - 6, rc.left);
    rcEnd.left = std::max<int>(rcEnd.right - ew - 2, rc.left);
    if (!bEnd)
        rcEnd.right = rcEnd.left;
    else if (bClocks)
        DrawEventClock(pControl, pDC, pEvent->GetEndTime(), rcEnd);
    else
        DrawLine(pDC, strEnd, rcEnd, DT_RIGHT);

    pViewEvent->GetStartTimeRectRef() = rcStart;
    pViewEvent->GetEndTimeRectRef() = rcEnd;
    // These edges are overwritten, not narrowed. That loses nothing, because DrawMultiDay comes
    // here only for a bar that begins and ends in the row, where no arrow has moved them.
    pViewEvent->GetTextRectRef().left = rcStart.right;
    pViewEvent->GetTextRectRef().right = rcEnd.left;
    return CSize(std::max<int>(rcEnd.right - rcStart.left, 0), szStart.cy);
}

// Draws the piece of a multi-day event that lies in one week row of the month view (bMonth) or in the
// week view: a rounded bar where the event begins or ends in this row, a squared end where it goes on,
// with an arrow at the first or last day of the row so the user sees it continues. A bar that begins
// and ends in the row shows its start and end times. Subject, location and icons are centred when they
// fit; markup replaces them when the event has it. Nothing is drawn under an open subject editor.
void DrawMultiDay(CEventPart* pPart, CQKVCalendarThemeOffice2007* pTheme, CQKVCalendarViewEvent* pViewEvent, CDC* pDC,
                  BOOL bMonth)
{
    CQKVCalendarViewDay* pDay = DayOf(pViewEvent);
    CQKVCalendarView* pView = pDay ? pDay->GetView_() : NULL;
    CQKVCalendarControl* pControl = pTheme->GetControl();
    if (!pView)
        return;
    CWnd* pEditor = pViewEvent->GetSubjectEditor();
    // Mode 5 alone is not enough: the editor's window must also exist and be visible, or the bar
    // would be missing with nothing in its place.
    if (pView->GetDraggingMode() == 5 && pEditor && pEditor->GetSafeHwnd() && pEditor->IsWindowVisible())
        return;
    DWORD dwFlags = pViewEvent->GetMultiDayEventFlags();
    // Visibility is asked only of multi-day events here; a piece flagged as slave is skipped
    // whatever its visibility.
    if ((pViewEvent->IsMultidayEvent() && !pViewEvent->IsVisible()) || (dwFlags & qkvCalendarMultiDaySlave))
        return;
    CRect rcEvent = pViewEvent->GetEventRect();
    if (rcEvent.IsRectEmpty())
        return;
    CRect rcMax = pViewEvent->GetEventMaxRect();
    int L = rcEvent.left, T = rcEvent.top, R = rcEvent.right, B = rcEvent.bottom;
    BOOL bBegins = (dwFlags & qkvCalendarMultiDayFirst) != 0, bEnds = (dwFlags & qkvCalendarMultiDayLast) != 0;

    BOOL bSelected = pViewEvent->IsSelected();
    COLORREF clrBorder, clrBorderNotSel;
    CQKVPaintManagerColorGradient grclrBk;
    int nSource = 0;
    pPart->GetEventColors(pDC, pViewEvent, clrBorder, clrBorderNotSel, grclrBk, -1, &nSource);
    // The whole bar is first drawn rounded. Where the event goes on, a squared end is painted over
    // the rounded corners further down, so this order matters.
    DrawRoundRectGradient(pDC, rcEvent, clrBorder, bSelected, grclrBk);
    // The border's width, used both for the lines of the squared ends and to keep the highlight
    // off the border.
    int b = bSelected ? 2 : 1;
    // When the bar does not begin here, the highlight waits until the squared left end is drawn,
    // whose fill would cover it.
    if (bMonth && bBegins)
        pTheme->DrawEventHighlight(pDC, L + b, T + b, R - b, grclrBk, 3, B, TRUE);

    int nIndex = pDay->GetDayIndex();
    // Index 0 is the first day of the view, so in the month view a piece that goes on from an
    // earlier row gets a left arrow in the first row only; in later rows it has just the squared
    // end.
    BOOL bFirst = nIndex == 0;
    BOOL bLast;
    if (!bMonth)
        bLast = nIndex == 6;
    else if (pControl && pControl->IsMonthViewCompressWeekendDays())
        bLast = nIndex == pView->GetViewDayCount() - 1;
    else   // a bar of the last week row that goes on goes on past the view
        bLast = nIndex >= pView->GetViewDayCount() - 7;

    CRect rcText = pViewEvent->GetTextRect();
    // The grippers are squares of 5 pixels centred on this line: for a bar from 40 to 58 it is 49,
    // and they run from 47 to 52. They are drawn only at a real start or end of the event, not
    // where it goes on.
    int m = T + (B - T) / 2;
    if (bBegins)
    {
        if (bSelected)
            DrawGripper(pDC, CRect(L - 1, m - 2, L + 4, m + 3), pPart);
    }
    else
    {
        CRect rcEnd;
        if (bMonth)
        {
            // Runs from the edge of the maximum rectangle to 7 pixels inside the bar, which closes
            // the margin and covers the rounded corners: with edges at 100 and 106 it spans 100 to
            // 113. The right side stays open towards the bar.
            rcEnd.SetRect(rcMax.left, rcMax.top, std::min<int>(L + 7, rcMax.right), rcMax.bottom);
            DrawSquaredEnd(pDC, rcEnd, grclrBk, clrBorder, b, TRUE, TRUE, FALSE, TRUE);
            pTheme->DrawEventHighlight(pDC, L + b, T + b, R - b, grclrBk, 0, B - b, TRUE);
        }
        else
        {
            // In the week view the end stays one pixel off the edge and has no line there. The
            // minimum holds the left side in place when the rectangle has no width.
            rcEnd.SetRect(rcMax.left + std::min<int>(rcMax.Width(), 1), T, std::min<int>(L + 7, rcMax.right), B);
            DrawSquaredEnd(pDC, rcEnd, grclrBk, clrBorder, b, FALSE, TRUE, FALSE, TRUE);
        }
        // The text gives way only when an arrow was really drawn; otherwise it keeps the left edge
        // from the layout.
        if (bFirst && pPart->DrawEventArrowLeft(pViewEvent, pDC, rcEnd))
            rcText.left = rcEnd.right;
    }
    if (bEnds)
    {
        if (bSelected)
            DrawGripper(pDC, CRect(R - 4, m - 2, R + 1, m + 3), pPart);
    }
    else
    {
        CRect rcEnd;
        int nLeft = std::max<int>(rcMax.left, R - 7);
        if (bMonth)
        {
            rcEnd.SetRect(nLeft, rcMax.top, rcMax.right, rcMax.bottom);
            DrawSquaredEnd(pDC, rcEnd, grclrBk, clrBorder, b, FALSE, TRUE, TRUE, TRUE);
            // Drawn again because the fill of the squared end has just covered the highlight in
            // this stretch.
            pTheme->DrawEventHighlight(pDC, nLeft, T + b, rcMax.right - b, grclrBk, 0, INT_MAX, FALSE);
        }
        else
        {
            // Stops 2 pixels short of the edge, or at nLeft when there is less room, so the
            // rectangle cannot turn inside out.
            rcEnd.SetRect(nLeft, T, rcMax.right - std::min<int>(rcMax.right - nLeft, 2), B);
            DrawSquaredEnd(pDC, rcEnd, grclrBk, clrBorder, b, FALSE, TRUE, FALSE, TRUE);
        }
        // The text ends before the arrow, or before whatever the layout keeps it from (paper's count).
        if (bLast && pPart->DrawEventArrowRight(pViewEvent, pDC, rcEnd))
            rcText.right = std::min<int>(rcText.right, rcEnd.left);
    }
    // If either time is a zero time by IsZeroTime, both are left out.
    if (bMonth && bBegins && bEnds && !U::IsZeroTime(pViewEvent->PeekEvent()->GetStartTime()) &&
        !U::IsZeroTime(pViewEvent->PeekEvent()->GetEndTime()))
    {
        // The times narrow the rectangle kept on the event, so the local one is stored first and
        // read back after. The helper is called directly, so an override of the part's DrawTimes
        // does not change what is drawn here.
        pViewEvent->GetTextRectRef() = rcText;
        DrawMultiDayTimes(pPart, pControl, pDC, rcEvent, pViewEvent);
        rcText = pViewEvent->GetTextRect();
    }

    // Stored before the inset of 3 pixels, so the event keeps the full text area, while the editor
    // and the texts use the smaller one.
    pViewEvent->GetTextRectRef() = rcText;
    CEventPart::CEventFontsColorsSet& set = bSelected ? pPart->m_fcsetSelected : pPart->m_fcsetNormal;
    rcText.left += 3;
    rcText.right -= 3;
    pViewEvent->GetSubjectEditorRectRef().SetRect(rcText.left, T + 2, rcText.right, B - 2);
    pViewEvent->AdjustSubjectEditor();

    if (HasMarkup(pControl, pViewEvent))
    {
        // The bar's text rectangle spans its whole height (the view's post-layout); markup, unlike the
        // centred texts, would paint over the border lines, so it keeps the editor's rows.
        rcText.top = std::max<int>(rcText.top, T + 2);
        rcText.bottom = std::max<int>(rcText.top, std::min<int>(rcText.bottom, B - 2));
        DrawMarkupAndIcons(pPart, pControl, pViewEvent, pDC, rcText, &set.fcsetSubject);
        return;
    }
    CRect rcIcons(std::min<int>(rcText.left + rcText.Height(), rcText.right), rcText.top, rcText.right, rcText.bottom);
    CString strSubject = pViewEvent->GetItemTextSubject(), strLocation = pViewEvent->GetItemTextLocation();
    if (!strLocation.IsEmpty())
        strSubject += _T(";");
    CQKVSubjectAndLocationLine line(pDC, strSubject, strLocation, &set.fcsetSubject, &set.fcsetLocation);
    CSize szText = line.GetSize();
    CSize szIcons = pPart->DrawEventIcons(pViewEvent, pDC, rcIcons, TRUE);
    if (szIcons.cy < rcIcons.Height())
        rcIcons.bottom -= (rcIcons.Height() - szIcons.cy) / 2;
    // Centres text and glyphs as one group. With 200 pixels, a text of 80 and glyphs of 20, o is
    // 48: the text runs from 48 to 130 and the glyphs' rectangle ends at 152. The 5 in the test
    // leaves at least 6 spare pixels, so o is at least 1 and nothing is pushed outwards.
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
    pPart->DrawEventIcons(pViewEvent, pDC, rcIcons, FALSE);
}

void DrawSingleDayMarkup(CEventPart* pPart, CQKVCalendarControl* pControl, CQKVCalendarViewEvent* pViewEvent,
                         CDC* pDC, const CRect& rcEvent)
{
    CEventPart::CEventFontsColorsSet& set = pViewEvent->IsSelected() ? pPart->m_fcsetSelected : pPart->m_fcsetNormal;
    // Measured from the event rectangle and not from the text rectangle, since no times are drawn
    // beside markup. The inset keeps the markup off the border.
    CRect rcText(rcEvent.left + 3, rcEvent.top + 2, rcEvent.right - 3, rcEvent.bottom - 2);
    DrawMarkupAndIcons(pPart, pControl, pViewEvent, pDC, rcText, &set.fcsetSubject);
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// Layout and the view-level parts

void CQKVCalendarThemeOffice2007::CTOMonthViewEvent::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                  const CRect& rcEventMax, int nPlace)
{
    // An object that is not a month view event, or has no data event, becomes NULL in CellEvent,
    // and AdjustRowLayout then leaves everything as it was.
    if (Office2007Theme(this))
        AdjustRowLayout(CellEvent(pObject, TRUE), pDC, rcEventMax, nPlace);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewEvent::AdjustLayout(CCmdTarget* pObject, CDC* pDC,
                                                                 const CRect& rcEventMax, int nPlace)
{
    if (Office2007Theme(this))
        AdjustRowLayout(CellEvent(pObject, FALSE), pDC, rcEventMax, nPlace);
}

// ------------------------------------------------------------------------------------------------
// Single-day events

void CQKVCalendarThemeOffice2007::CTOMonthViewEvent_SingleDay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    CTOMonthView* pViewPart = pTheme->GetMonthViewPartX();
    // Takes the settings that the month view's event part holds at this moment, so a later change
    // there reaches this part only with another refresh.
    RefreshSingleDayMetrics(this, pTheme, pViewPart ? pViewPart->GetEventPartX() : NULL, TRUE);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewEvent_SingleDay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    CTOWeekView* pViewPart = pTheme->GetWeekViewPartX();
    // As in the month view, but from the week view's event part and with that view's colour
    // numbers.
    RefreshSingleDayMetrics(this, pTheme, pViewPart ? pViewPart->GetEventPartX() : NULL, FALSE);
}

void CQKVCalendarThemeOffice2007::CTOMonthViewEvent_SingleDay::DrawBackground(CDC* pDC, const CRect& rc,
                                                                              CQKVCalendarViewEvent* pViewEvent)
{
    // The drawing steps are public and virtual, so each repeats the checks of theme, device
    // context and event kind instead of relying on Draw.
    if (Office2007Theme(this) && pDC && CellEvent(pViewEvent, TRUE))
        DrawSingleDayBackground(this, pDC, rc, pViewEvent);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewEvent_SingleDay::DrawBackground(CDC* pDC, const CRect& rc,
                                                                             CQKVCalendarViewEvent* pViewEvent)
{
    if (Office2007Theme(this) && pDC && CellEvent(pViewEvent, FALSE))
        DrawSingleDayBackground(this, pDC, rc, pViewEvent);
}

CSize CQKVCalendarThemeOffice2007::CTOMonthViewEvent_SingleDay::DrawTimes(CDC* pDC, const CRect& rc,
                                                                          CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    // The zero size is also what a caller gets when neither time is shown, so the result does not
    // tell the two cases apart.
    if (!pTheme || !pDC || !CellEvent(pViewEvent, TRUE))
        return CSize(0, 0);
    return DrawSingleDayTimes(this, pTheme->GetControl(), pDC, rc, pViewEvent, TRUE);
}

CSize CQKVCalendarThemeOffice2007::CTOWeekViewEvent_SingleDay::DrawTimes(CDC* pDC, const CRect& rc,
                                                                         CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme || !pDC || !CellEvent(pViewEvent, FALSE))
        return CSize(0, 0);
    return DrawSingleDayTimes(this, pTheme->GetControl(), pDC, rc, pViewEvent, FALSE);
}

void CQKVCalendarThemeOffice2007::CTOMonthViewEvent_SingleDay::DrawTextAndIcons(CDC* pDC, const CRect& rc,
                                                                                CQKVCalendarViewEvent* pViewEvent)
{
    if (Office2007Theme(this) && pDC && CellEvent(pViewEvent, TRUE))
        DrawSingleDayTextAndIcons(this, pDC, rc, pViewEvent, TRUE);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewEvent_SingleDay::DrawTextAndIcons(CDC* pDC, const CRect& rc,
                                                                               CQKVCalendarViewEvent* pViewEvent)
{
    if (Office2007Theme(this) && pDC && CellEvent(pViewEvent, FALSE))
        DrawSingleDayTextAndIcons(this, pDC, rc, pViewEvent, FALSE);
}

void CQKVCalendarThemeOffice2007::CTOMonthViewEvent_SingleDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarViewEvent* pViewEvent = CellEvent(pObject, TRUE);
    // An invisible event or one with an empty rectangle is left before the background, so its
    // stored rectangles stay as they are.
    if (!pTheme || !pDC || !pViewEvent || !pViewEvent->IsVisible() || pViewEvent->GetEventRect().IsRectEmpty())
        return;
    CRect rcEvent = pViewEvent->GetEventRect();
    DrawBackground(pDC, rcEvent, pViewEvent);
    // Markup replaces times, subject and location together, but the box behind it is the same.
    if (HasMarkup(pTheme->GetControl(), pViewEvent))
    {
        DrawSingleDayMarkup(this, pTheme->GetControl(), pViewEvent, pDC, rcEvent);
        return;
    }
    DrawTimes(pDC, rcEvent, pViewEvent);
    // The text rectangle must be read after DrawTimes, which moves its left edge past the times.
    // Read earlier, the subject would be drawn over them.
    DrawTextAndIcons(pDC, pViewEvent->GetTextRect(), pViewEvent);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewEvent_SingleDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarViewEvent* pViewEvent = CellEvent(pObject, FALSE);
    if (!pTheme || !pDC || !pViewEvent || !pViewEvent->IsVisible() || pViewEvent->GetEventRect().IsRectEmpty())
        return;
    CRect rcEvent = pViewEvent->GetEventRect();
    DrawBackground(pDC, rcEvent, pViewEvent);
    if (HasMarkup(pTheme->GetControl(), pViewEvent))
    {
        DrawSingleDayMarkup(this, pTheme->GetControl(), pViewEvent, pDC, rcEvent);
        return;
    }
    // 0x4 and 0x8 are the week view's start and end options. With neither set there is nothing to
    // draw, and the texts get the rectangle from the layout.
    if (AdditionalOptions(pTheme->GetControl()) & (0x4 | 0x8))
        DrawTimes(pDC, rcEvent, pViewEvent);
    DrawTextAndIcons(pDC, pViewEvent->GetTextRect(), pViewEvent);
}

// ------------------------------------------------------------------------------------------------
// Multi-day events

void CQKVCalendarThemeOffice2007::CTOMonthViewEvent_MultiDay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    CTOMonthView* pViewPart = pTheme->GetMonthViewPartX();
    // The same steps as for single-day events, but TRUE here also sets the font and colour of the
    // start and end times, which the month view's bars can show.
    RefreshMultiDayMetrics(this, pTheme, pViewPart ? pViewPart->GetEventPartX() : NULL, TRUE);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewEvent_MultiDay::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    CTOWeekView* pViewPart = pTheme->GetWeekViewPartX();
    RefreshMultiDayMetrics(this, pTheme, pViewPart ? pViewPart->GetEventPartX() : NULL, FALSE);
}

CSize CQKVCalendarThemeOffice2007::CTOMonthViewEvent_MultiDay::DrawTimes(CDC* pDC, const CRect& rc,
                                                                         CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme || !pDC || !CellEvent(pViewEvent, TRUE))
        return CSize(0, 0);
    // The rectangle given should be the whole bar: the times are placed 6 pixels in from its two
    // ends, and the event's text rectangle is reset to what lies between.
    return DrawMultiDayTimes(this, pTheme->GetControl(), pDC, rc, pViewEvent);
}

void CQKVCalendarThemeOffice2007::CTOMonthViewEvent_MultiDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarViewEvent* pViewEvent = CellEvent(pObject, TRUE);
    // Visibility, slave pieces and empty rectangles are tested inside DrawMultiDay, which is why
    // fewer conditions stand here than for single-day events.
    if (pTheme && pDC && pViewEvent)
        DrawMultiDay(this, pTheme, pViewEvent, pDC, TRUE);
}

void CQKVCalendarThemeOffice2007::CTOWeekViewEvent_MultiDay::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarViewEvent* pViewEvent = CellEvent(pObject, FALSE);
    if (pTheme && pDC && pViewEvent)
        DrawMultiDay(this, pTheme, pViewEvent, pDC, FALSE);
}
