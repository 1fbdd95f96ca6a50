/*
 * Lays out, measures, hit-tests and paints one time ruler, turning the view's row times into label
 * text and pixel positions. AdjustLayout derives the row area from the column rectangle, which
 * must be set beforehand, and decides on the marker; MoveBy, HitTest and Draw work from that
 * stored layout. Draw takes row times from the view, applies the scale's minute offsets, formats
 * them and hands the text to the paint manager's parts. CalcWidth uses the same FormatTime, so
 * measured and drawn labels follow the same locale rules.
 */
#include "calendar/views/QKVCalendarDayViewTimeScale.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/views/QKVCalendarDayView.h"

#include <climits>
#include <cmath>

IMPLEMENT_DYNAMIC(CQKVCalendarDayViewTimeScale, CCmdTarget)

int AFXAPI GetSpanTotalSeconds(const COleDateTimeSpan& span)
{
    double dDays = span.GetTotalDays();
    // The half second is added away from zero, so that truncation rounds negative spans the same
    // way as positive ones.
    double dSeconds = (dDays + (dDays < 0 ? -QKV_CALENDAR_HALF_SECOND : QKV_CALENDAR_HALF_SECOND)) * 86400.0;
    // The limits are tested before the cast, because converting a double outside the int range is
    // undefined.
    if (dSeconds >= (double)INT_MAX)
        return INT_MAX;
    if (dSeconds <= (double)INT_MIN)
        return INT_MIN;
    return (int)dSeconds;
}

int AFXAPI GetSpanTotalHours(const COleDateTimeSpan& span)
{
    double dDays = span.GetTotalDays();
    // One hour is stored as 1/24 of a day and may multiply back to just under 1; without the half
    // second it would truncate to 0 and Draw would choose the wrong label style. A span of 59
    // minutes still gives 0.
    return (int)((dDays + (dDays < 0 ? -QKV_CALENDAR_HALF_SECOND : QKV_CALENDAR_HALF_SECOND)) * 24.0);
}

// The view is kept as a plain pointer and not deleted here. The width of 48 serves until CalcWidth
// measures, and the marker stays off until AdjustLayout has decided on it.
CQKVCalendarDayViewTimeScale::CQKVCalendarDayViewTimeScale(CQKVCalendarDayView* pView, BOOL bVisible,
                                                           BOOL bDrawNowLine)
    : m_bDrawNowLineDyn(bDrawNowLine), m_pView(pView), m_nTimeOffsetMinutes(0), m_nOffsetChangeMinute(-1),
      m_nTimeOffsetAfter(0), m_bVisible(bVisible), m_nWidth(48),
      m_bDrawNowLine(FALSE)
{
    m_Layout.m_nXPosition = 0;
}

CQKVCalendarDayViewTimeScale::~CQKVCalendarDayViewTimeScale()
{
}

int CQKVCalendarDayViewTimeScale::GetTimeOffsetAt(const COleDateTime& dtTimeOfDay) const
{
    if (m_nOffsetChangeMinute < 0 || dtTimeOfDay.GetStatus() != COleDateTime::valid)
        return m_nTimeOffsetMinutes;
    int nMinute = dtTimeOfDay.GetHour() * 60 + dtTimeOfDay.GetMinute();
    // The change minute itself already has the new offset: with a change at 120, 01:59 gets the
    // old one and 02:00 the new one.
    return nMinute >= m_nOffsetChangeMinute ? m_nTimeOffsetAfter : m_nTimeOffsetMinutes;
}

COleDateTime CQKVCalendarDayViewTimeScale::GetLabelTime(const COleDateTime& dtTimeOfDay) const
{
    return dtTimeOfDay + CQKVCalendarUtils::MinutesToSpan(GetTimeOffsetAt(dtTimeOfDay));
}

COleDateTimeSpan CQKVCalendarDayViewTimeScale::GetScaleInterval()
{
    return m_pView ? m_pView->GetScaleInterval() : COleDateTimeSpan(0, 0, 1, 0);
}

void CQKVCalendarDayViewTimeScale::AdjustLayout(CDC* pDC)
{
    if (!m_pView || !pDC)
        return;
    CRect& rcScale = m_Layout.m_rcTimeZone;
    // The rows begin where the all-day area ends, so the view's all-day rectangle has to be up to
    // date before this runs.
    m_Layout.m_rcHeader.SetRect(rcScale.left, m_pView->GetAllDayEventsRect().bottom, rcScale.right, rcScale.bottom);
    m_Layout.m_nXPosition = rcScale.left;

    m_bDrawNowLine = m_bDrawNowLineDyn;
    if (!m_bDrawNowLine)
        return;
    CQKVCalendarControl* pControl = m_pView->GetCalendarControl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    // Bit 1 shows the marker only while today is visible, bit 2 on whatever days are shown, and
    // printing needs bit 4 as well. With flags 3 the marker appears on screen but not on paper;
    // without options it is off.
    int nFlags = pOptions ? pOptions->m_nDayView_CurrentTimeMarkVisible : 0;
    if (m_pView->IsTodayVisible())
        m_bDrawNowLine = (nFlags & (1 | 2)) != 0;
    else
        m_bDrawNowLine = (nFlags & 2) != 0;
    if (pDC->IsPrinting())
        m_bDrawNowLine = m_bDrawNowLine && (nFlags & 4);
}

CString CQKVCalendarDayViewTimeScale::FormatTime(COleDateTime dtTime, BOOL bShowDesignator, CString& strHour,
                                                 CString& strMin)
{
    int nLeadingZero = CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITLZERO);
    int n24Hours = CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITIME);

    CString strH = dtTime.Format(n24Hours ? _T("%H") : _T("%I"));
    // Only a two-character hour is shortened, so "08" becomes "8" and a 24-hour midnight "00"
    // becomes "0" when the locale wants no leading zero.
    if (strH.GetLength() == 2 && strH[0] == _T('0') && nLeadingZero == 0)
        strH = strH.Mid(1);
    CString strM = dtTime.Format(_T("%M"));

    // In the 12-hour form midnight and noon both read "12", so they get the designator even when
    // it was not asked for. It takes the place of the minutes, hence the test for a whole hour:
    // 12:30 keeps its minutes and has no designator.
    if (!n24Hours && (bShowDesignator || strH == _T("12")) && dtTime.GetStatus() == COleDateTime::valid &&
        dtTime.GetMinute() == 0)
    {
        CString strDesignator = CQKVCalendarUtils::GetLocaleString(dtTime.GetHour() >= 12 ? LOCALE_S2359 : LOCALE_S1159, 20);
        strDesignator.MakeLower();
        strHour = strH;
        // Callers that draw or measure the two pieces separately get the designator in the
        // minutes' place.
        strMin = strDesignator;
        return strH + _T(" ") + strDesignator;
    }
    strHour = strH;
    strMin = strM;
    return strH + CQKVCalendarUtils::GetLocaleString(LOCALE_STIME, 5) + strM;
}

int CQKVCalendarDayViewTimeScale::CalcWidth(CDC* pDC)
{
    // 00:00 and 12:00, both with their designators, are the widest labels a scale can show.
    COleDateTime dtMidnight(1980, 1, 1, 0, 0, 0);
    COleDateTime dtNoon = dtMidnight + COleDateTimeSpan(0.5);
    CString strHour1, strMin1, strHour2, strMin2;
    FormatTime(dtMidnight, TRUE, strHour1, strMin1);
    FormatTime(dtNoon, TRUE, strHour2, strMin2);

    int nHeight = m_pView ? m_pView->GetRowHeight() : 1;
    // Below an hour per row Draw uses the big hour labels, which span several rows, so the
    // measuring height is two rows instead of one.
    if (CQKVCalendarUtils::GetSpanTotalMinutes(GetScaleInterval()) < 60)
        nHeight *= 2;

    CQKVCalendarPaintManager* pPaintManager = m_pView ? m_pView->GetPaintManager() : NULL;
    CQKVCalendarPaintManager::CDayViewTimeScaleCellPart* pPart =
        pPaintManager ? pPaintManager->m_pDayViewTimeScaleCellPart : NULL;
    // Both start from the last width, which is therefore kept when there is no part to measure
    // with.
    int nWidth1 = m_nWidth, nWidth2 = m_nWidth;
    if (pPart)
    {
        pPart->CalcWidth(pDC, strHour1, strMin1, nHeight, nWidth1);
        pPart->CalcWidth(pDC, strHour2, strMin2, nHeight, nWidth2);
    }
    m_nWidth = nWidth1 > nWidth2 ? nWidth1 : nWidth2;
    return m_nWidth;
}

void CQKVCalendarDayViewTimeScale::MoveBy(int nXPosition)
{
    for (CRect* pRect : {&m_Layout.m_rcTimeZone, &m_Layout.m_rcHeader})
    {
        int nWidth = pRect->Width();
        // The position is counted from the laid-out left edge, not the present one, so repeated
        // calls do not add up: with a layout at 50, MoveBy(-10) twice leaves the column at 40. The
        // width is read first because changing the left edge alters it.
        pRect->left = m_Layout.m_nXPosition + nXPosition;
        pRect->right = pRect->left + nWidth;
    }
}

BOOL CQKVCalendarDayViewTimeScale::HitTest(QKV_CALENDAR_HITTESTINFO_DAY_VIEW* pHitTest)
{
    if (!pHitTest || !m_pView)
        return FALSE;
    if (!m_Layout.m_rcHeader.PtInRect(pHitTest->pt) || m_pView->GetVisibleRowCount() < 1)
        return FALSE;
    int nRowHeight = m_pView->GetRowHeight() < 1 ? 1 : m_pView->GetRowHeight();
    int nRow = (pHitTest->pt.y - m_Layout.m_rcHeader.top) / nRowHeight;
    // The rectangle can reach below the last visible row, and a point there belongs to no row.
    if (nRow < 0 || nRow >= m_pView->GetVisibleRowCount())
        return FALSE;
    pHitTest->dt = m_pView->GetCellTime(nRow + m_pView->GetTopRow());
    // The code is added to those already in the record, so the caller has to start with a cleared
    // one.
    pHitTest->uHitCode |= qkvCalendarHitTestDayViewTimeScale;
    return TRUE;
}

// Draws the scale in the classic look: one label per row for hour rows and longer, else one big hour
// label per hour, placed by the scale's own offset so a second time zone shows its whole hours even
// when they fall inside a row. The current-time marker is drawn under the labels and its line over
// them; the expand signs and the caption come last.
void CQKVCalendarDayViewTimeScale::Draw(CDC* pDC)
{
    if (!pDC || !m_pView)
        return;
    CQKVCalendarPaintManager* pPaintManager = m_pView->GetPaintManager();
    CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart* pHeaderPart =
        pPaintManager ? pPaintManager->m_pDayViewTimeScaleHeaderPart : NULL;
    CQKVCalendarPaintManager::CDayViewTimeScaleCellPart* pCellPart =
        pPaintManager ? pPaintManager->m_pDayViewTimeScaleCellPart : NULL;
    const CRect rcScale = m_Layout.m_rcTimeZone;
    const CRect rcRows = m_Layout.m_rcHeader;

    pDC->FillSolidRect(rcScale, ::GetSysColor(COLOR_BTNFACE));
    pDC->SetBkMode(TRANSPARENT);

    int nRowHeight = m_pView->GetRowHeight();
    if (nRowHeight < 1)
        return;
    int nVisible = m_pView->GetVisibleRowCount();
    int nTopRow = m_pView->GetTopRow();
    COleDateTimeSpan spInterval = GetScaleInterval();
    // A zero interval would break the divisions below, so anything under a minute is drawn as
    // five-minute rows.
    if (CQKVCalendarUtils::GetSpanTotalMinutes(spInterval) < 1)
        spInterval = COleDateTimeSpan(0, 0, 5, 0);

    // The marker's place: a fraction of the visible rows. With no visible row there is no place.
    int yNow = 0;
    BOOL bMarker = FALSE;
    if (m_bDrawNowLine)
    {
        COleDateTime dtTop = m_pView->GetCellTime(nTopRow);
        COleDateTimeSpan spVisible = m_pView->GetCellTime(nVisible + nTopRow) - dtTop;
        // Row times carry no real date, so only the time of day of the present moment can be
        // compared with them. The span is negative when it is earlier than the top row.
        COleDateTimeSpan spNow(CQKVCalendarUtils::GetTimeOfDay(CQKVCalendarUtils::GetCurrentDateTime()) - (DATE)dtTop);
        int nVisibleSeconds = GetSpanTotalSeconds(spVisible);
        if (nVisibleSeconds > 0)
        {
            bMarker = TRUE;
            // With rows from 08:00 to 18:00 (36000 seconds) over 600 pixels, 10:30 is 9000 seconds
            // down and lands at 150. The result is not clipped and may lie outside the rows.
            yNow = rcRows.top + (int)(GetSpanTotalSeconds(spNow) * ((double)rcRows.Height() / nVisibleSeconds));
            if (pHeaderPart)
                pHeaderPart->DrawNowLine(pDC, m_pView, rcRows, yNow, TRUE);
        }
    }

    int nIntervalMinutes = CQKVCalendarUtils::GetSpanTotalMinutes(spInterval);
    if (nIntervalMinutes < 1)
        nIntervalMinutes = 1;
    double dPixelsPerMinute = (double)nRowHeight / nIntervalMinutes;

    if (GetSpanTotalHours(spInterval) >= 1)
    {
        for (int i = 0; i < nVisible && pCellPart; i++)
        {
            CRect rcRow(rcRows.left, rcRows.top + i * nRowHeight, rcRows.right, rcRows.top + (i + 1) * nRowHeight);
            COleDateTime dtLabel = GetLabelTime(m_pView->GetCellTime(i + nTopRow));
            CString strHour, strMin;
            pCellPart->DrawCell(pDC, rcRow, FormatTime(dtLabel, FALSE, strHour, strMin), FALSE);
        }
    }
    else
    {
        // The labels mark the whole hours of the scale's own clock, which a second zone may shift by
        // a part of an hour against the rows.
        int nOffset = m_nTimeOffsetMinutes;
        int nHours = nOffset / 60 + (nOffset % 60 != 0 ? 1 : 0);
        // Minutes from the top row's shifted time to a whole hour, if the row itself starts on
        // one. An offset of 330 gives 6 hours and 30 minutes to go; a negative offset of -210
        // gives -2 hours and 90 minutes, and the loop below steps back the surplus hour.
        int nToNextHour = 60 * nHours - nOffset;
        int nRounded = ((nToNextHour + nIntervalMinutes - 1) / nIntervalMinutes) * nIntervalMinutes;
        int nFirstOffset = (int)(nRounded * dPixelsPerMinute);

        // The tiny addend keeps a quotient such as 1.9999999 for half-hour rows from truncating to
        // 1.
        int nRowsPerHour = (int)((1.0 / 24.0) / spInterval.GetTotalDays() + QKV_CALENDAR_HALF_SECOND);
        if (nRowsPerHour < 1)
            nRowsPerHour = 1;
        int nHourHeight = nRowsPerHour * nRowHeight;

        CRect rcHour(rcRows.left, rcRows.top + nFirstOffset, rcRows.right, rcRows.top + nFirstOffset + nHourHeight);
        int q = rcRows.Height() / nHourHeight;
        // One more than the whole hours that fit, to cover a part of an hour at the bottom.
        int nCount = q == 0 ? 0 : q + 1;

        COleDateTime dtLabel =
            m_pView->GetCellTime(nTopRow) + CQKVCalendarUtils::MinutesToSpan(nOffset + nToNextHour);
        // The top row may start inside an hour. At 08:30 with no offset, the cell moves up by 30
        // minutes' worth of pixels and is labelled 08:00, and one more cell is needed to reach the
        // bottom.
        if (dtLabel.GetMinute() != 0)
        {
            rcHour.OffsetRect(0, -(int)(dtLabel.GetMinute() * dPixelsPerMinute));
            dtLabel -= COleDateTimeSpan(0, 0, dtLabel.GetMinute(), dtLabel.GetSecond());
            nCount++;
        }
        // Steps back by hours until the first cell starts at or above the top, so no strip stays
        // unlabelled. With 30-pixel half-hour rows, a top row of 08:00 and offset 330, the 14:00
        // cell at 30 becomes the 13:00 cell at -30. The guard bounds the loop.
        for (int nGuard = 0; rcHour.top > rcRows.top && nGuard < 100; nGuard++)
        {
            dtLabel -= COleDateTimeSpan(0, 1, 0, 0);
            rcHour.OffsetRect(0, -nHourHeight);
            nCount++;
        }

        BOOL bFirst = TRUE;
        const COleDateTime dtTopRow = m_pView->GetCellTime(nTopRow);
        for (int k = 0; k < nCount && pCellPart; k++)
        {
            // An hour placed after a change of offset on the day shown is labelled with the offset then.
            int nMinutesDown = rcHour.top > rcRows.top ? (int)((rcHour.top - rcRows.top) / dPixelsPerMinute + 0.5) : 0;
            COleDateTime dtRow = dtTopRow + CQKVCalendarUtils::MinutesToSpan(nMinutesDown);
            // The label already contains the starting offset, so only the difference is added: 60
            // minutes when the offset goes from 60 to 120.
            int nChange = GetTimeOffsetAt(dtRow) - nOffset;
            CString strHour, strMin;
            FormatTime(dtLabel + COleDateTimeSpan(0, k, nChange, 0), bFirst, strHour, strMin);
            pCellPart->DrawHourCell(pDC, rcHour, strHour, strMin, nRowsPerHour, FALSE);
            // A first cell cut off at the top may hide its designator, so the flag stays set until
            // a cell that starts inside the rows has been drawn.
            if (rcHour.top >= rcRows.top)
                bFirst = FALSE;
            rcHour.OffsetRect(0, nHourHeight);
        }
    }

    if (pHeaderPart)
    {
        // Uses the position found before the labels were drawn, so that both passes of the marker
        // meet even if the clock has moved on.
        if (bMarker)
            pHeaderPart->DrawNowLine(pDC, m_pView, rcRows, yNow, FALSE);
        pHeaderPart->DrawExpandSigns(pDC, m_pView, rcRows);
        // The caption gets the part of the column above the rows, beside the all-day area.
        pHeaderPart->OnDraw(pDC, m_pView, CRect(rcScale.left, rcScale.top, rcScale.right, rcRows.top), m_strCaption);
    }
}
