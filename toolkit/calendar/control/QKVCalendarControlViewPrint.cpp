// Printing and print preview of the calendar control view: one page in 1/96 inch, the control laid
// out for the paper between the begin- and end-printing calls with its notifications off and its
// window's redraw locked, and the day view's interval and scroll position put back afterwards.
#include "calendar/control/QKVCalendarControlView.h"

#include "calendar/control/QKVCalendarControlViewPrintOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarMonthView.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"

#include <framework/Print.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace U = CQKVCalendarUtils;

// The views whose time rows are fitted to the paper: day, work week, week and full week.
BOOL IsDayBasedViewType(int nViewType)
{
    return nViewType == 0 || nViewType == 1 || nViewType == 2 || nViewType == 4;
}

// The active view when it is a day view (the week view has no time rows to fit).
CQKVCalendarDayView* GetActiveDayView(CQKVCalendarControl& control)
{
    CQKVCalendarView* pView = control.GetActiveView();
    if (!pView || !IsDayBasedViewType(pView->GetViewType()))
        return NULL;
    return DYNAMIC_DOWNCAST(CQKVCalendarDayView, pView);
}

CQKVCalendarTimeLineView* GetActiveTimeLineView(CQKVCalendarControl& control)
{
    CQKVCalendarView* pView = control.GetActiveView();
    if (!pView || pView->GetViewType() != qkvCalendarTimeLineView)
        return NULL;
    return DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pView);
}

CQKVCalendarTLV_TimeScaleParams* GetTimeLineParams(CQKVCalendarTimeLineView* pTimeLine)
{
    CQKVCalendarTimeLineViewTimeScale* pScale = pTimeLine ? pTimeLine->GetTimeScale() : NULL;
    return pScale ? pScale->GetTimeScaleParams() : NULL;
}

// Scale intervals in a day (48 for half hours); 0 for a scale without length.
double IntervalsPerDay(CQKVCalendarTLV_TimeScaleParams* pParams)
{
    COleDateTimeSpan spInterval = pParams ? pParams->GetScaleInterval() : COleDateTimeSpan(0.0);
    double dInterval = spInterval.GetStatus() == COleDateTimeSpan::valid ? (double)spInterval : 0.0;
    return dInterval > 0 ? 1.0 / dInterval : 0.0;
}

// Stretches what is drawn while it lives across, from nFrom logical units wide at x = nLeft to nTo wide, on top
// of the DC's own mapping: the printed timeline's whole intervals, laid out a whole number of units wide,
// fill the calendar's width on paper.
class CHorizontalStretch
{
public:
    CHorizontalStretch(CDC* pDC, int nLeft, int nFrom, int nTo) : m_pDC(NULL)
    {
        if (!pDC || nFrom <= 0 || nTo <= 0 || nFrom == nTo)
            return;
        m_pDC = pDC;
        m_nMapMode = pDC->GetMapMode();
        m_ptWindowOrg = pDC->GetWindowOrg();
        m_szWindowExt = pDC->GetWindowExt();
        m_szViewportExt = pDC->GetViewportExt();
        if (m_nMapMode != MM_ANISOTROPIC)
            pDC->SetMapMode(MM_ANISOTROPIC);
        CSize szWindow = pDC->GetWindowExt(), szViewport = pDC->GetViewportExt();
        pDC->SetWindowExt(szWindow.cx * nFrom, szWindow.cy);
        pDC->SetViewportExt(szViewport.cx * nTo, szViewport.cy);
        // x = nLeft stays where it was.
        pDC->SetWindowOrg(nLeft - ::MulDiv(nLeft - m_ptWindowOrg.x, nFrom, nTo), m_ptWindowOrg.y);
    }
    ~CHorizontalStretch()
    {
        if (!m_pDC)
            return;
        m_pDC->SetMapMode(m_nMapMode);
        if (m_nMapMode == MM_ANISOTROPIC || m_nMapMode == MM_ISOTROPIC)
        {
            m_pDC->SetWindowExt(m_szWindowExt.cx, m_szWindowExt.cy);
            m_pDC->SetViewportExt(m_szViewportExt.cx, m_szViewportExt.cy);
        }
        m_pDC->SetWindowOrg(m_ptWindowOrg.x, m_ptWindowOrg.y);
    }

private:
    CDC* m_pDC;
    int m_nMapMode;
    CPoint m_ptWindowOrg;
    CSize m_szWindowExt, m_szViewportExt;
};

int DaysFromTo(const COleDateTime& dtFrom, const COleDateTime& dtTo)
{
    return (int)std::floor((double)(U::ResetTime(dtTo) - U::ResetTime(dtFrom)) + 0.5);
}

// The days the timeline shows, from the one at its left edge to the one under its last column.
BOOL GetShownTimeLineDays(CQKVCalendarTimeLineView* pTimeLine, COleDateTime& dtFirst, COleDateTime& dtLast)
{
    CQKVCalendarTLV_TimeScaleParams* pParams = GetTimeLineParams(pTimeLine);
    if (!pParams)
        return FALSE;
    COleDateTimeSpan spPerPixel = pParams->GetTimePerPixel();
    COleDateTime dtStart = pTimeLine->GetStartViewDate();
    int nWidth = pTimeLine->GetViewRect().Width();
    if (spPerPixel.GetStatus() != COleDateTimeSpan::valid || dtStart.GetStatus() != COleDateTime::valid || nWidth <= 0)
        return FALSE;
    COleDateTime dtEnd = dtStart + COleDateTimeSpan((double)spPerPixel * (nWidth - 1));
    if (dtEnd.GetStatus() != COleDateTime::valid)
        return FALSE;
    dtFirst = U::ResetTime(dtStart);
    dtLast = U::ResetTime(dtEnd);
    return TRUE;
}

BOOL IsSameMonth(const COleDateTime& dt1, const COleDateTime& dt2)
{
    return dt1.GetYear() == dt2.GetYear() && dt1.GetMonth() == dt2.GetMonth();
}

COleDateTime FirstOfMonth(const COleDateTime& dt)
{
    COleDateTime dtMonth;
    dtMonth.SetDate(dt.GetYear(), dt.GetMonth(), 1);
    return dtMonth;
}

void FrameBlack(CDC* pDC, const CRect& rc)
{
    CBrush brush;
    brush.CreateSolidBrush(RGB(0, 0, 0));
    pDC->FrameRect(rc, &brush);
}

BOOL IsLayoutRTL(CQKVCalendarControl& control)
{
    return control.GetSafeHwnd() && (control.GetExStyle() & WS_EX_LAYOUTRTL) != 0;
}

// A right-to-left calendar gets its date band mirrored within the band's own rectangle. A mirrored
// device context would mirror across the whole paper or preview window instead, and so move the band
// away from its place whenever the margins differ or the preview shows two pages. Positions are worked
// out left to right and passed through here: a span [a, b) goes to [l + r - b, l + r - a), and text
// aligned to the left or right edge goes to the other one. Texts keep their reading order, as the
// calendar on the screen draws them.
class CBandMirror
{
public:
    CBandMirror(BOOL bRTL, const CRect& rcBand) : m_bRTL(bRTL), m_nSum(rcBand.left + rcBand.right) {}

    CRect Rect(CRect rc) const
    {
        if (m_bRTL)
        {
            int nLeft = m_nSum - rc.right;
            rc.right = m_nSum - rc.left;
            rc.left = nLeft;
        }
        return rc;
    }
    // A one-unit column.
    int Column(int x) const { return m_bRTL ? m_nSum - 1 - x : x; }
    UINT Format(UINT nFormat) const
    {
        if (!m_bRTL)
            return nFormat;
        if (!(nFormat & DT_CENTER))
            nFormat ^= DT_RIGHT;
        return nFormat;
    }

private:
    BOOL m_bRTL;
    int m_nSum;
};
} // namespace

void CQKVCalendarControlView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || (!pInfo && !pDC->IsPrinting()))
    {
        CView::OnPrepareDC(pDC, pInfo);
        return;
    }
    // Screen-sized metrics of the control print at their screen size.
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetViewportExt(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    pDC->SetWindowExt(96, 96);
    pDC->SetWindowOrg(0, 0);
}

BOOL CQKVCalendarControlView::OnPreparePrinting(CPrintInfo* pInfo)
{
    pInfo->m_nNumPreviewPages = 1;
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

void CQKVCalendarControlView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnBeginPrinting(pDC, pInfo);
    ResetPrintState();
    CQKVCalendarControl& control = GetCalendarCtrl();
    control.EnableSendNotifications(FALSE);
    // Laying the control out for the paper must not repaint its window.
    control.LockRedraw();
    m_pPrintRedrawLocked = &control;

    m_printSavedState.bValid = FALSE;
    if (CQKVCalendarDayView* pDayView = GetActiveDayView(control))
    {
        m_printSavedState.spScaleInterval = pDayView->GetScaleInterval();
        m_printSavedState.topRow = pDayView->GetTopRowState();
        m_printSavedState.bValid = TRUE;
    }

    // The timeline prints the days its window shows; its start and scale go back afterwards.
    m_printTimeline.bValid = FALSE;
    m_printTimeline.nPrintDays = 0;
    CQKVCalendarTimeLineView* pTimeLine = GetActiveTimeLineView(control);
    CQKVCalendarTLV_TimeScaleParams* pParams = GetTimeLineParams(pTimeLine);
    COleDateTime dtFirst, dtLast;
    if (pParams && GetShownTimeLineDays(pTimeLine, dtFirst, dtLast))
    {
        m_printTimeline.bValid = TRUE;
        m_printTimeline.nScaleID = pTimeLine->GetTimeScaleID();
        m_printTimeline.dtStart = pTimeLine->GetStartViewDate();
        m_printTimeline.nIntervalWidth = pParams->GetScaleIntervalWidth();
        pParams->GetScaleIntervalUnit(m_printTimeline.nIntervalUnit, m_printTimeline.nIntervalCount);
        m_printTimeline.nPrintIntervalCount = m_printTimeline.nIntervalCount;
        m_printTimeline.nPrintLayoutWidth = 0;
        m_printTimeline.dtFirst = dtFirst;
        m_printTimeline.dtLast = dtLast;
        // The day to keep when the page cannot hold them all: the selected one, else today, when shown.
        auto IsShown = [&](const COleDateTime& dt) {
            return dt.GetStatus() == COleDateTime::valid && dtFirst <= dt && dt <= dtLast;
        };
        COleDateTime dtSelected;
        m_printTimeline.dtSelected = dtFirst;
        if (pTimeLine->GetSelection(&dtSelected) && IsShown(U::ResetTime(dtSelected)))
            m_printTimeline.dtSelected = U::ResetTime(dtSelected);
        else if (IsShown(U::ResetTime(U::GetCurrentDateTime())))
            m_printTimeline.dtSelected = U::ResetTime(U::GetCurrentDateTime());
    }
}

void CQKVCalendarControlView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CQKVCalendarControl& control = GetCalendarCtrl();
    if (m_printSavedState.bValid)
    {
        if (CQKVCalendarDayView* pDayView = GetActiveDayView(control))
        {
            pDayView->SetScaleInterval(m_printSavedState.spScaleInterval);
            control.AdjustLayout();
            pDayView->SetTopRowState(m_printSavedState.topRow);
        }
        control.AdjustLayout();
        m_printSavedState.bValid = FALSE;
    }
    if (m_printTimeline.bValid)
    {
        CQKVCalendarTimeLineView* pTimeLine = GetActiveTimeLineView(control);
        CQKVCalendarTLV_TimeScaleParams* pParams = GetTimeLineParams(pTimeLine);
        if (pParams && pTimeLine->GetTimeScaleID() == m_printTimeline.nScaleID)
        {
            pParams->SetScaleInterval(m_printTimeline.nIntervalUnit, m_printTimeline.nIntervalCount);
            pParams->SetScaleIntervalWidth(m_printTimeline.nIntervalWidth);
            pTimeLine->SetStartViewDate(m_printTimeline.dtStart);
        }
        m_printTimeline.bValid = FALSE;
        m_printTimeline.nPrintDays = 0;
    }
    control.AdjustLayout();
    control.EnableSendNotifications(TRUE);
    ResetPrintState();
    CView::OnEndPrinting(pDC, pInfo);
}

void CQKVCalendarControlView::ResetPrintState()
{
    m_bPrintLayoutDirty = TRUE;
    m_rcPrintPageHeader.SetRectEmpty();
    m_rcPrintPageFooter.SetRectEmpty();
    m_rcPrintDateHeader.SetRectEmpty();
    m_rcPrintCalendar.SetRectEmpty();
    m_rcPrintBody.SetRectEmpty();
    m_bmpPrintPage.DeleteObject();
    if (CQKVCalendarControl* pControl = m_pPrintRedrawLocked)
    {
        m_pPrintRedrawLocked = NULL;
        pControl->UnlockRedrawAndInvalidate();
    }
}

// Prints a page within the margins. In black and white the page is drawn into a bitmap first, turned grey
// with the chosen contrast and then stretched onto the paper.
void CQKVCalendarControlView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_pPrintOptions || !pDC || !pInfo)
        return;
    CRect rcBody = pInfo->m_rectDraw;
    CRect rcMargins = m_pPrintOptions->GetMarginsLP(pDC);
    rcBody.left += rcMargins.left;
    rcBody.top += rcMargins.top;
    rcBody.right -= rcMargins.right;
    rcBody.bottom -= rcMargins.bottom;

    if (!m_pPrintOptions->m_bBlackWhitePrinting)
    {
        DrawPage(pDC, pInfo, rcBody);
        return;
    }
    // Black and white: the page is drawn at 96 dots per inch into a bitmap, turned grey, and stretched
    // onto the paper by the printer's mapping.
    int cx = rcBody.Width(), cy = rcBody.Height();
    if (cx <= 0 || cy <= 0)
        return;
    CDC dcMem;
    if (!dcMem.CreateCompatibleDC(pDC))
        return;
    // Drawn for paper all the same: no selection or hover, counts of what a day leaves out.
    dcMem.m_bPrinting = pDC->IsPrinting();
    m_bmpPrintPage.DeleteObject();
    HBITMAP hBitmap = Create32BitDIBSection(pDC->GetSafeHdc(), cx, cy);
    if (!hBitmap)
        return;
    m_bmpPrintPage.Attach(hBitmap);
    CQKVBitmapDC bitmapDC(&dcMem, &m_bmpPrintPage);
    CRect rcPage(0, 0, cx, cy);
    dcMem.FillSolidRect(rcPage, RGB(255, 255, 255));
    DrawPage(&dcMem, pInfo, rcPage);
    CQKVImageManager::ApplyBlackWhiteEffect(dcMem.GetSafeHdc(), rcPage,
                                            std::max(0, std::min(255, m_pPrintOptions->m_nBlackWhiteContrast)));
    pDC->StretchBlt(rcBody.left, rcBody.top, cx, cy, &dcMem, 0, 0, cx, cy, SRCCOPY);
}

// Prints one page: header, footer, the optional date header and then the calendar itself in the rest,
// framed twice. The footer is measured before the header is drawn so that the body knows both heights; the
// fitted calendar layout is kept while the body rectangle stays the same, so pages after the first reuse it.
void CQKVCalendarControlView::DrawPage(CDC* pDC, CPrintInfo* pInfo, CRect rcPage)
{
    CQKVCalendarControlViewPrintOptions* pOptions = m_pPrintOptions;
    if (!pDC || !pOptions)
        return;
    CQKVCalendarControl& control = GetCalendarCtrl();

    m_rcPrintPageHeader = m_rcPrintPageFooter = rcPage;
    CString strTitle = ::GetTopLevelWindowTitle(this);
    CQKVPrintPageHeaderFooter* pHeader = pOptions->GetPageHeader();
    CQKVPrintPageHeaderFooter* pFooter = pOptions->GetPageFooter();
    if (pHeader)
        pHeader->FormatTexts(pInfo, strTitle);
    if (pFooter)
    {
        pFooter->FormatTexts(pInfo, strTitle);
        pFooter->Draw(pDC, m_rcPrintPageFooter, TRUE);
    }
    if (pHeader)
        pHeader->Draw(pDC, m_rcPrintPageHeader);

    CRect rcBody = rcPage;
    if (pHeader)
        rcBody.top = m_rcPrintPageHeader.bottom;
    if (pFooter)
        rcBody.bottom = m_rcPrintPageFooter.top;

    CRect rcCalendar = rcBody;
    // The date band names the timeline's printed days, which follow from the calendar's width alone.
    FitTimelineDays(pDC, rcCalendar.Width() - 4);
    if (pOptions->m_bPrintDateHeader)
    {
        m_rcPrintDateHeader = rcBody;
        DrawPageHeader(FALSE, pDC, pOptions, m_rcPrintDateHeader);
        rcCalendar.top = m_rcPrintDateHeader.bottom + 4;
    }
    else
    {
        m_rcPrintDateHeader.SetRectEmpty();
        rcCalendar.top += 2;
    }
    rcCalendar.left += 2;
    rcCalendar.right -= 2;
    rcCalendar.bottom -= 2;

    // Further pages and preview repaints of the same body reuse the fitted layout.
    if (m_bPrintLayoutDirty || rcCalendar != m_rcPrintBody)
    {
        m_rcPrintCalendar = AdjustCalendarForPrint(pDC, rcCalendar, pOptions);
        m_rcPrintBody = rcCalendar;
        m_bPrintLayoutDirty = FALSE;
    }

    pDC->IntersectClipRect(m_rcPrintCalendar);
    {
        const int nTimeline = m_printTimeline.bValid ? m_printTimeline.nPrintLayoutWidth : 0;
        CHorizontalStretch stretch(nTimeline > 0 ? pDC : NULL, m_rcPrintCalendar.left, nTimeline,
                                   m_rcPrintCalendar.Width());
        control.OnDraw(pDC);
    }
    pDC->SelectClipRgn(NULL);

    CRect rcFrame = m_rcPrintCalendar;
    rcFrame.InflateRect(1, 1);
    FrameBlack(pDC, rcFrame);
    rcFrame.InflateRect(1, 1);
    FrameBlack(pDC, rcFrame);

    if (pFooter)
        pFooter->Draw(pDC, m_rcPrintPageFooter);
}

// Fits the calendar into the printed body. For the day view, the time scale is coarsened (up to an hour)
// until the hours to print fit; with "print from/to exactly" the body is then cut to just those rows, which
// can change the layout again, so it repeats until the height is stable. Returns the calendar's rectangle.
CRect CQKVCalendarControlView::AdjustCalendarForPrint(CDC* pDC, CRect rcCalendar,
                                                      CQKVCalendarControlViewPrintOptions* pOptions)
{
    CQKVCalendarControl& control = GetCalendarCtrl();
    if (FitTimelineDays(pDC, rcCalendar.Width()))
    {
        // The timeline starts with the first printed day and is laid out to end with the last one; drawn,
        // that width is stretched over the calendar's (see DrawPage).
        CQKVCalendarTimeLineView* pTimeLine = GetActiveTimeLineView(control);
        CQKVCalendarTLV_TimeScaleParams* pParams = GetTimeLineParams(pTimeLine);
        pParams->SetScaleInterval(m_printTimeline.nIntervalUnit, m_printTimeline.nPrintIntervalCount);
        pParams->SetScaleIntervalWidth(m_printTimeline.nPrintIntervalWidth);
        pTimeLine->SetStartViewDate(m_printTimeline.dtPrintFirst);
        double dWidth = m_printTimeline.nPrintDays * IntervalsPerDay(pParams) * m_printTimeline.nPrintIntervalWidth;
        int nLayout = std::max(1, std::min<int>(rcCalendar.Width(), (int)std::ceil(dWidth)));
        m_printTimeline.nPrintLayoutWidth = nLayout;
        control.AdjustLayout(pDC, CRect(rcCalendar.left, rcCalendar.top, rcCalendar.left + nLayout, rcCalendar.bottom));
        return rcCalendar;
    }
    control.AdjustLayout(pDC, rcCalendar);

    CQKVCalendarDayView* pDayView = GetActiveDayView(control);
    if (pDayView && pOptions)
    {
        static const int s_arIntervals[] = {5, 10, 15, 30, 60};
        int nNeededBefore = -1;
        for (int nPass = 0; nPass < 100; nPass++)
        {
            int nFirst = pDayView->GetCellNumber(pOptions->m_dtPrintFrom, FALSE);
            int nLast = pDayView->GetCellNumber(pOptions->m_dtPrintTo, TRUE);
            // Everything above the rows counts: the date header, the schedules' header row when several
            // schedules stand side by side, and the all-day area.
            int nNeeded = pDayView->GetRowHeightRef() * (nLast - nFirst + 1) +
                          pDayView->GetAllDayEventsRect().bottom - pDayView->GetDayHeaderRect().top;
            if (rcCalendar.Height() < nNeeded)
            {
                // Coarsen the scale; at 60 minutes the range does not fit and the view keeps its rows.
                int nMinutes = U::GetSpanTotalMinutes(pDayView->GetScaleInterval());
                if (nMinutes >= 60)
                    break;
                int nNext = 60;
                for (int nStep : s_arIntervals)
                {
                    if (nStep > nMinutes)
                    {
                        nNext = nStep;
                        break;
                    }
                }
                pDayView->SetScaleInterval(U::MinutesToSpan(nNext));
                control.AdjustLayout(pDC, rcCalendar);
                continue;
            }
            if (!pOptions->m_bPrintFromToExactly)
            {
                pDayView->ScrollV(nFirst, nFirst);
                break;
            }
            rcCalendar.bottom = rcCalendar.top + nNeeded;
            control.AdjustLayout(pDC, rcCalendar);
            pDayView->ScrollV(nFirst, nFirst);
            if (nNeeded == nNeededBefore)
                break;
            nNeededBefore = nNeeded;
        }
    }
    control.AdjustLayout(pDC, rcCalendar);
    return rcCalendar;
}

// The whole days the screen showed, each scale interval as wide as the paper allows. An interval of minutes or
// hours too narrow for its two-digit label is doubled (an hour, two, four ...) while that still ends on the
// hour within a day; only a page with less than a pixel an interval prints fewer days, around the selected one,
// within the shown ones.
BOOL CQKVCalendarControlView::FitTimelineDays(CDC* pDC, int nWidth)
{
    CQKVCalendarTimeLineView* pTimeLine = m_printTimeline.bValid ? GetActiveTimeLineView(GetCalendarCtrl()) : NULL;
    CQKVCalendarTLV_TimeScaleParams* pParams = GetTimeLineParams(pTimeLine);
    if (!pDC || !pParams || nWidth <= 0 || pTimeLine->GetTimeScaleID() != m_printTimeline.nScaleID)
        return FALSE;
    int nMinInterval = 2;
    if (CQKVCalendarTimeLineViewTimeScalePart* pPart = pParams->GetTimeScalePart())
    {
        CQKVFontDC fontDC(pDC, pPart->GetTextFont());
        nMinInterval += pDC->GetTextExtent(CString(_T("88"))).cx;
    }
    const int nUnit = m_printTimeline.nIntervalUnit;
    const int nUnitsPerDay = nUnit == qkvCalendarTLV_Minute ? 24 * 60 : nUnit == qkvCalendarTLV_Hour ? 24 : 0;
    const int nShown = DaysFromTo(m_printTimeline.dtFirst, m_printTimeline.dtLast) + 1;
    int nCount = std::max(1, m_printTimeline.nIntervalCount);
    auto perDay = [&](int n) {
        pParams->SetScaleInterval(nUnit, n);
        return IntervalsPerDay(pParams);
    };
    // Twice the interval still divides the day, and a length of minutes past the hour is whole hours.
    auto canDouble = [&](int n) {
        return nUnitsPerDay > 0 && nUnitsPerDay % (2 * n) == 0 &&
               (nUnit != qkvCalendarTLV_Minute || 2 * n < 60 || (2 * n) % 60 == 0);
    };
    double dPerDay = perDay(nCount);
    while (dPerDay > 0 && nWidth / (nShown * dPerDay) < nMinInterval && canDouble(nCount))
    {
        nCount *= 2;
        dPerDay = perDay(nCount);
    }
    // The screen's interval stays in the view until the layout for paper takes the printed one.
    pParams->SetScaleInterval(nUnit, m_printTimeline.nIntervalCount);
    if (dPerDay <= 0)
        return FALSE;
    int nDays = nShown, nOffset = 0;
    if (nWidth < nShown * dPerDay)
    {
        nDays = std::max(1, (int)(nWidth / dPerDay));
        nOffset = DaysFromTo(m_printTimeline.dtFirst, m_printTimeline.dtSelected) - (nDays - 1) / 2;
        nOffset = std::max(0, std::min(nOffset, nShown - nDays));
    }
    m_printTimeline.dtPrintFirst = U::AddDaysWithinRange(m_printTimeline.dtFirst, nOffset);
    m_printTimeline.nPrintDays = nDays;
    m_printTimeline.nPrintIntervalCount = nCount;
    m_printTimeline.nPrintIntervalWidth = std::max(1, (int)(nWidth / (nDays * dPerDay)));
    return TRUE;
}

// Dates and texts for the printed date header: the first and last day shown ("d MMMM", with the weekday
// name when a single day is shown) or, for the month view, the months of the first and last week, for the
// timeline those of its first and last printed day. Returns the number of months the header spans (1 or
// 2), 0 when there is nothing to show.
int CQKVCalendarControlView::GetHeaderDates(COleDateTime& dtFirst, COleDateTime& dtLast, CString& strText1,
                                            CString& strText2, CString& strText3)
{
    dtFirst = dtLast = COleDateTime((DATE)0);
    strText1.Empty();
    strText2.Empty();
    strText3.Empty();
    CQKVCalendarControl& control = GetCalendarCtrl();
    CQKVCalendarView* pView = control.GetActiveView();
    if (!pView)
        return 0;
    int nViewType = pView->GetViewType();

    if (IsDayBasedViewType(nViewType))
    {
        // The shown days of the active view (for the week view its seven days).
        int nDays = pView->GetViewDayCount();
        if (nDays <= 0)
            return 1;
        dtFirst = pView->GetViewDayDate(0);
        strText1 = U::FormatDate(dtFirst, _T("d MMMM"));
        if (nDays == 1)
        {
            // LOCALE_SDAYNAME1 is Monday; the date's day of week counts from Sunday = 1.
            int nDayName = (dtFirst.GetDayOfWeek() + 5) % 7;
            strText3 = U::GetLocaleString(LOCALE_SDAYNAME1 + nDayName, 100);
            return 1;
        }
        dtLast = pView->GetViewDayDate(nDays - 1);
        strText2 = U::FormatDate(dtLast, _T("d MMMM"));
        return IsSameMonth(dtFirst, dtLast) ? 1 : 2;
    }

    if (nViewType == 3)
    {
        CQKVCalendarMonthView* pMonthView = DYNAMIC_DOWNCAST(CQKVCalendarMonthView, control.GetMonthView());
        CQKVCalendarMonthView::CMonthViewGrid* pGrid = pMonthView ? pMonthView->GetGrid() : NULL;
        int nWeeks = pGrid ? pGrid->GetWeeksCount() : 0;
        if (nWeeks <= 0)
            return 0;
        // The last day of the first week and the first day of the last week, from the grid's own dates
        // (its day objects are dated only when populated).
        dtFirst = pGrid->GetDayDate(0, 6);
        strText1 = U::FormatDate(dtFirst, _T("MMMM yyyy"));
        COleDateTime dtOther = pGrid->GetDayDate(nWeeks - 1, 0);
        if (IsSameMonth(dtFirst, dtOther))
            return 1;
        dtLast = dtOther;
        strText2 = U::FormatDate(dtLast, _T("MMMM yyyy"));
        return 2;
    }

    if (nViewType == qkvCalendarTimeLineView)
    {
        // The months of the printed days, or of the shown ones outside a print job.
        COleDateTime dtEnd;
        if (m_printTimeline.bValid && m_printTimeline.nPrintDays > 0)
        {
            dtFirst = m_printTimeline.dtPrintFirst;
            dtEnd = U::AddDaysWithinRange(dtFirst, m_printTimeline.nPrintDays - 1);
        }
        else if (!GetShownTimeLineDays(DYNAMIC_DOWNCAST(CQKVCalendarTimeLineView, pView), dtFirst, dtEnd))
            return 0;
        strText1 = U::FormatDate(dtFirst, _T("MMMM yyyy"));
        if (IsSameMonth(dtFirst, dtEnd))
            return 1;
        dtLast = dtEnd;
        strText2 = U::FormatDate(dtLast, _T("MMMM yyyy"));
        return 2;
    }
    return 0;
}

// Draws, or with bCalculateOnly only sizes, the band at the top of a printed page: the shown dates as
// one to three lines of text at the left and small month calendars at the right (the month shown, or
// the first and last months of a range, the timeline's month between them too, or the month with its
// neighbours when the options ask). The band is as high as
// its text or its calendars need. A right-to-left calendar gets the band mirrored within itself: texts
// at the right, calendars at the left, the earliest month rightmost as its readers read.
void CQKVCalendarControlView::DrawPageHeader(BOOL bCalculateOnly, CDC* pDC,
                                             CQKVCalendarControlViewPrintOptions* pOptions, CRect& rcHeader)
{
    if (!pDC || !pOptions)
        return;
    COleDateTime dtFirst, dtLast;
    CString strText1, strText2, strText3;
    int nParts = GetHeaderDates(dtFirst, dtLast, strText1, strText2, strText3);
    if (!strText2.IsEmpty())
        strText1 += _T(" -");

    COleDateTime dtMonth = FirstOfMonth(dtFirst);
    BOOL bNeighbours = nParts == 1 && pOptions->m_bShowNeighbourMonths;

    CRect rcMini(0, 0, 0, 0);
    DrawMiniMonth(TRUE, pDC, pOptions, dtMonth, rcMini);
    int nMiniWidth = rcMini.Width(), nMiniHeight = rcMini.Height();

    CFont fontHeader, fontHeader2;
    fontHeader.CreateFontIndirect(&pOptions->m_lfDateHeaderFont);
    fontHeader2.CreateFontIndirect(&pOptions->m_lfDateHeaderWeekDayFont);
    CQKVFontDC fontDC(pDC, &fontHeader);
    int nE1 = pDC->GetTextExtent(strText1).cy;
    fontDC.SetFont(&fontHeader2);
    int nE2 = pDC->GetTextExtent(CString(_T("WD"))).cy;
    fontDC.SetFont(&fontHeader);

    int nHeight = std::max(nE1 * 225 / 100 + nE2 * 125 / 100, nMiniHeight * 11 / 10);
    rcHeader.bottom = rcHeader.top + nHeight;
    int nStep = nMiniWidth * 11 / 10;
    int xFirst = rcHeader.right - nStep;
    int yMini = rcHeader.top + nHeight / 2 - nMiniHeight / 2;
    if (bCalculateOnly)
        return;

    CBandMirror mirror(IsLayoutRTL(GetCalendarCtrl()), rcHeader);
    COLORREF clrOldText = pDC->SetTextColor(RGB(0, 0, 0));
    int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    if (!pOptions->m_bBlackWhitePrinting)
        pDC->FillSolidRect(rcHeader, RGB(229, 229, 229));
    FrameBlack(pDC, rcHeader);

    // The month calendars from the right edge leftwards, in time order from left to right (mirrored,
    // from right to left).
    COleDateTime arMonths[3];
    int nMonths = 1;
    arMonths[0] = dtMonth;
    if (nParts == 2)
    {
        arMonths[0] = FirstOfMonth(dtLast);
        arMonths[1] = dtMonth;
        nMonths = 2;
        // The timeline's days may reach into a third month (its month scale): the month after the first
        // is shown between the two. A grid of other views shows its two months only.
        CQKVCalendarView* pView = GetCalendarCtrl().GetActiveView();
        const BOOL bTimeLine = pView && pView->GetViewType() == qkvCalendarTimeLineView;
        COleDateTime dtSecond = dtMonth;
        U::ShiftDateMonths(dtSecond, 1);
        if (bTimeLine && dtSecond < arMonths[0])
        {
            arMonths[1] = dtSecond;
            arMonths[2] = dtMonth;
            nMonths = 3;
        }
    }
    else if (bNeighbours)
    {
        arMonths[0] = arMonths[1] = arMonths[2] = dtMonth;
        U::ShiftDateMonths(arMonths[0], 1);
        U::ShiftDateMonths(arMonths[2], -1);
        nMonths = 3;
    }
    int xLeftmost = xFirst;
    for (int i = 0; i < nMonths; i++)
    {
        int x = xFirst - i * nStep;
        CRect rcMonth = mirror.Rect(CRect(x, yMini, x + nMiniWidth, yMini));
        rcMonth.right = rcMonth.left;
        DrawMiniMonth(FALSE, pDC, pOptions, arMonths[i], rcMonth);
        xLeftmost = x;
    }

    CRect rcText(rcHeader.left + 10, rcHeader.top + 5, xLeftmost - 20, rcHeader.bottom - 5);
    const UINT nFormat = mirror.Format(DT_WORDBREAK | DT_NOPREFIX);
    CRect rc1 = mirror.Rect(rcText);
    int nH1 = pDC->DrawText(strText1, rc1, nFormat);
    CRect rc2 = rcText;
    rc2.top = rcText.top + nH1 + nE1 / 4;
    if (!strText2.IsEmpty() && rc2.top < rcText.bottom)
    {
        CRect rc = mirror.Rect(rc2);
        pDC->DrawText(strText2, rc, nFormat);
    }
    CRect rc3 = rcText;
    rc3.top = rc2.top + nH1 + nE2 / 5;
    if (!strText3.IsEmpty() && rc3.top < rcText.bottom)
    {
        fontDC.SetFont(&fontHeader2);
        CRect rc = mirror.Rect(rc3);
        pDC->DrawText(strText3, rc, nFormat);
    }
    pDC->SetBkMode(nOldBkMode);
    pDC->SetTextColor(clrOldText);
}

// Draws, or with bCalculateOnly only sizes, the small month calendar of the printed page header: the
// month's title, the weekday letters from the calendar's first day of the week, week numbers and the
// days, today framed. Sizes follow the font's "88", so the calendar scales with the printer's fonts. A
// right-to-left calendar gets it mirrored within its rectangle: week numbers at the right, the first day
// of the week in the rightmost column.
void CQKVCalendarControlView::DrawMiniMonth(BOOL bCalculateOnly, CDC* pDC,
                                            CQKVCalendarControlViewPrintOptions* pOptions, COleDateTime dtMonth,
                                            CRect& rcMonth)
{
    if (!pDC || !pOptions)
        return;
    CFont font, fontWeek;
    font.CreateFontIndirect(&pOptions->m_lfDateHeaderCalendarFont);
    LOGFONT lfWeek = pOptions->m_lfDateHeaderCalendarFont;
    lfWeek.lfHeight = lfWeek.lfHeight * 8 / 10;
    fontWeek.CreateFontIndirect(&lfWeek);
    CQKVFontDC fontDC(pDC, &font);
    CSize sz88 = pDC->GetTextExtent(CString(_T("88")));
    int nCellWidth = sz88.cx * 13 / 10, nRowHeight = sz88.cy * 11 / 10, nTitleHeight = sz88.cy * 13 / 10;
    rcMonth.right = rcMonth.left + 9 * nCellWidth;
    rcMonth.bottom = rcMonth.top + 6 * nRowHeight + sz88.cy + nTitleHeight;
    if (bCalculateOnly)
        return;

    CBandMirror mirror(IsLayoutRTL(GetCalendarCtrl()), rcMonth);
    COLORREF clrOldText = pDC->SetTextColor(RGB(0, 0, 0));
    int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    const UINT nCell = mirror.Format(DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    int nYear = dtMonth.GetYear(), nMonth = dtMonth.GetMonth();

    CString strTitle;
    strTitle.Format(_T("%s  %d"), (LPCTSTR)U::GetLocaleString(LOCALE_SMONTHNAME1 + nMonth - 1, 100), nYear);
    CRect rcTitle = mirror.Rect(CRect(rcMonth.left + nCellWidth, rcMonth.top, rcMonth.right, rcMonth.bottom));
    pDC->DrawText(strTitle, rcTitle, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);

    int nFirstDayOfWeek = GetCalendarCtrl().GetFirstDayOfWeek();
    int yWeekDays = rcMonth.top + nRowHeight;
    for (int c = 0; c < 7; c++)
    {
        // Weekday 0 is Sunday; LOCALE_SABBREVDAYNAME1 is Monday.
        int nWeekDay = (nFirstDayOfWeek - 1 + c) % 7;
        CString strName = U::GetLocaleString(LOCALE_SABBREVDAYNAME1 + (nWeekDay + 6) % 7, 100).Left(1);
        CRect rc = mirror.Rect(
            CRect(rcMonth.left + (c + 1) * nCellWidth, yWeekDays, rcMonth.left + (c + 2) * nCellWidth, rcMonth.bottom));
        pDC->DrawText(strName, rc, nCell);
    }

    int yLine = rcMonth.top + nTitleHeight + sz88.cy - 1;
    {
        CQKVPenDC penDC(pDC, RGB(0, 0, 0));
        CRect rcLine = mirror.Rect(CRect(rcMonth.left + nCellWidth, yLine, rcMonth.right, yLine + 1));
        pDC->MoveTo(rcLine.left, yLine);
        pDC->LineTo(rcLine.right, yLine);
        int xLine = mirror.Column(rcMonth.left + nCellWidth);
        pDC->MoveTo(xLine, yLine);
        pDC->LineTo(xLine, rcMonth.bottom);
    }

    COleDateTime dtFirstDay;
    dtFirstDay.SetDate(nYear, nMonth, 1);
    int nDay = 1 - ((dtFirstDay.GetDayOfWeek() - nFirstDayOfWeek + 7) % 7);
    int nDaysInMonth = U::GetDaysInMonth(nYear, nMonth);

    int nToday = 0;
    COleDateTime dtNow = U::GetCurrentDateTime();
    if (dtNow.GetYear() == nYear && dtNow.GetMonth() == nMonth)
        nToday = dtNow.GetDay();

    for (int r = 0; r < 6; r++)
    {
        int y = rcMonth.top + nTitleHeight + sz88.cy + r * nRowHeight;
        int nRowDay = nDay + r * 7;
        if (nRowDay <= nDaysInMonth)
        {
            // Numbered as the date picker numbers its rows: a row reaching into January is week 1.
            fontDC.SetFont(&fontWeek);
            CString strWeek;
            strWeek.Format(_T("%d"), U::GetWeekNumber(dtFirstDay + COleDateTimeSpan(nRowDay - 1 + 6, 0, 0, 0)));
            CRect rc = mirror.Rect(CRect(rcMonth.left, y, rcMonth.left + nCellWidth - 2, rcMonth.bottom));
            pDC->DrawText(strWeek, rc, nCell);
            fontDC.SetFont(&font);
        }
        for (int c = 0; c < 7; c++)
        {
            int d = nRowDay + c;
            if (d < 1 || d > nDaysInMonth)
                continue;
            CRect rc(rcMonth.left + (c + 1) * nCellWidth, y, rcMonth.left + (c + 2) * nCellWidth, y + nRowHeight);
            CString strDay;
            strDay.Format(_T("%d"), d);
            CRect rcDay = mirror.Rect(rc);
            pDC->DrawText(strDay, rcDay, nCell);
            if (d == nToday)
            {
                int dx = std::max(nCellWidth / 10, 1);
                CBrush brush;
                brush.CreateSolidBrush(RGB(82, 82, 82));
                pDC->FrameRect(mirror.Rect(CRect(rc.left + dx, y, rc.right + dx, y + nRowHeight)), &brush);
            }
        }
    }
    pDC->SetBkMode(nOldBkMode);
    pDC->SetTextColor(clrOldText);
}
