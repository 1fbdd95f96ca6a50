/*
 * Turns a scale id into a parameters object and answers from it how long an interval and a pixel
 * are and where an interval begins. The scale object owns one reference to the current parameters
 * and replaces them when the id changes. AdjustLayout asks the parameters for the paint manager's
 * part to learn the header's height and stores the rectangle that Draw and HitTest use later, so
 * it has to run before them.
 */
#include "calendar/views/QKVCalendarTimeLineViewTimeScale.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"
#include "calendar/views/QKVCalendarTimeLineView.h"

#include <framework/Gdi.h>

namespace
{
const double MAX_SPAN_DAYS = 3615897.0;
const int DEFAULT_SCALE_HEIGHT = 68;
} // namespace

// ------------------------------------------------------------------------------------------------
// Parameters

CQKVCalendarTLV_TimeScaleParams::CQKVCalendarTLV_TimeScaleParams(int nScaleID,
                                                                 CQKVCalendarTimeLineViewTimeScale* pTimeScale)
    : m_nIntervalUnit(0), m_nIntervalCount(0), m_nIntervalWidth(0), m_pTimeScale(pTimeScale), m_nScaleID(nScaleID)
{
}

void CQKVCalendarTLV_TimeScaleParams::SetScaleInterval(int nUnit, int nCount)
{
    m_nIntervalUnit = nUnit;
    m_nIntervalCount = nCount;
}

CQKVCalendarTimeLineView* CQKVCalendarTLV_TimeScaleParams::GetView() const
{
    return m_pTimeScale ? m_pTimeScale->GetView() : NULL;
}

// Works in seconds and divides by 86400 to get days: 30 minutes are 60 * 30 / 86400 = 0.0208 days.
// A month counts as 31 days and a year as 366, whatever the calendar date.
COleDateTimeSpan CQKVCalendarTLV_TimeScaleParams::GetScaleInterval()
{
    double dSeconds;
    switch (m_nIntervalUnit)
    {
    case qkvCalendarTLV_Second: dSeconds = 1; break;
    case qkvCalendarTLV_Minute: dSeconds = 60; break;
    case qkvCalendarTLV_Hour: dSeconds = 3600; break;
    case qkvCalendarTLV_Day: dSeconds = 86400; break;
    case qkvCalendarTLV_WorkWeek: dSeconds = 5 * 86400.0; break;
    case qkvCalendarTLV_Week: dSeconds = 7 * 86400.0; break;
    case qkvCalendarTLV_Month: dSeconds = 31 * 86400.0; break;
    case qkvCalendarTLV_Year: dSeconds = 366 * 86400.0; break;
    default: dSeconds = 0; break;
    }
    return COleDateTimeSpan(dSeconds * m_nIntervalCount / 86400.0);
}

// With the default widths a pixel is about 58 seconds on the day scale (1800 / 31), about 1005 on
// the week scale (86400 / 86) and 2880, or 48 minutes, on the month scale (86400 / 30).
COleDateTimeSpan CQKVCalendarTLV_TimeScaleParams::GetTimePerPixel()
{
    // Also keeps a width of 0, which the base constructor sets, out of the division.
    int nWidth = m_nIntervalWidth < 2 ? 1 : m_nIntervalWidth;
    double dDays = (double)GetScaleInterval() / nWidth;
    COleDateTimeSpan span(dDays);
    // Both signs are tested because a negative interval count gives a negative span.
    if (dDays > MAX_SPAN_DAYS || dDays < -MAX_SPAN_DAYS)
        span.SetStatus(COleDateTimeSpan::invalid);
    return span;
}

COleDateTime CQKVCalendarTLV_TimeScaleParams::AlignTime(COleDateTime dt)
{
    int n = m_nIntervalCount;
    // The divisions below need a count above zero, and the date parts need a valid time.
    if (n <= 0 || dt.GetStatus() != COleDateTime::valid)
        return dt;
    switch (m_nIntervalUnit)
    {
    case qkvCalendarTLV_Minute:
        // Counts from the full hour and drops the seconds: with n = 30, 10:47 gives 30 * (47 / 30)
        // = 30, so 10:30.
        return COleDateTime(dt.GetYear(), dt.GetMonth(), dt.GetDay(), dt.GetHour(), n * (dt.GetMinute() / n), 0);
    case qkvCalendarTLV_Hour:
        // Counts from midnight: with n = 6, 14:20 gives 6 * (14 / 6) = 12, so 12:00.
        return CQKVCalendarUtils::ResetTime(dt) + COleDateTimeSpan(0, n * (dt.GetHour() / n), 0, 0);
    case qkvCalendarTLV_Day:
        // Day 1 starts the first interval of a month: day 0 does not exist.
        return COleDateTime(dt.GetYear(), dt.GetMonth(), (dt.GetDay() - 1) / n * n + 1, 0, 0, 0);
    default:
        return dt;
    }
}

CQKVCalendarTLV_TimeScaleParams_Day::CQKVCalendarTLV_TimeScaleParams_Day(CQKVCalendarTimeLineViewTimeScale* pTimeScale)
    : CQKVCalendarTLV_TimeScaleParams(1, pTimeScale)
{
    SetScaleInterval(qkvCalendarTLV_Minute, 30);
    m_nIntervalWidth = 31;
}

CQKVCalendarTLV_TimeScaleParams_Week::CQKVCalendarTLV_TimeScaleParams_Week(CQKVCalendarTimeLineViewTimeScale* pTimeScale)
    : CQKVCalendarTLV_TimeScaleParams(2, pTimeScale)
{
    SetScaleInterval(qkvCalendarTLV_Day, 1);
    m_nIntervalWidth = 86;
}

CQKVCalendarTLV_TimeScaleParams_Month::CQKVCalendarTLV_TimeScaleParams_Month(
    CQKVCalendarTimeLineViewTimeScale* pTimeScale)
    : CQKVCalendarTLV_TimeScaleParams(3, pTimeScale)
{
    SetScaleInterval(qkvCalendarTLV_Day, 1);
    m_nIntervalWidth = 30;
}

namespace
{
CQKVCalendarPaintManager* PaintManagerOf(CQKVCalendarTimeLineView* pView)
{
    return pView ? pView->GetPaintManager() : NULL;
}
} // namespace

CQKVCalendarTimeLineViewTimeScalePart* CQKVCalendarTLV_TimeScaleParams_Day::GetTimeScalePart()
{
    // A view without a control or paint manager gives no part; AdjustLayout then uses the default
    // height and Draw paints nothing.
    CQKVCalendarPaintManager* pPaintManager = PaintManagerOf(GetView());
    return pPaintManager ? pPaintManager->m_pTimeLineViewTimeScalePart_Day : NULL;
}

CQKVCalendarTimeLineViewTimeScalePart* CQKVCalendarTLV_TimeScaleParams_Week::GetTimeScalePart()
{
    CQKVCalendarPaintManager* pPaintManager = PaintManagerOf(GetView());
    return pPaintManager ? pPaintManager->m_pTimeLineViewTimeScalePart_Week : NULL;
}

CQKVCalendarTimeLineViewTimeScalePart* CQKVCalendarTLV_TimeScaleParams_Month::GetTimeScalePart()
{
    CQKVCalendarPaintManager* pPaintManager = PaintManagerOf(GetView());
    return pPaintManager ? pPaintManager->m_pTimeLineViewTimeScalePart_Month : NULL;
}

// ------------------------------------------------------------------------------------------------
// Time scale

CQKVCalendarTimeLineViewTimeScale::CQKVCalendarTimeLineViewTimeScale(CQKVCalendarTimeLineView* pView)
    : m_rcScale(0, 0, 0, 0), m_pView(pView), m_dtStartViewDate(CQKVCalendarUtils::GetCurrentDateTime()),
      m_rcLayout(0, 0, 0, 0), m_pParams(NULL)
{
    // m_pParams has to be NULL by now, as SetTimeScaleParams releases what it finds there. Called
    // from the constructor, this runs this class's version even if a derived class overrides it.
    SetTimeScaleID(1);
}

CQKVCalendarTimeLineViewTimeScale::~CQKVCalendarTimeLineViewTimeScale()
{
    if (m_pParams)
        m_pParams->InternalRelease();
}

// Id 4 makes the week parameters, so their GetScaleID answers 2 afterwards, not 4.
void CQKVCalendarTimeLineViewTimeScale::SetTimeScaleID(int nScaleID)
{
    CQKVCalendarTLV_TimeScaleParams* pParams;
    switch (nScaleID)
    {
    case 2:
    case 4: pParams = new CQKVCalendarTLV_TimeScaleParams_Week(this); break;
    case 3: pParams = new CQKVCalendarTLV_TimeScaleParams_Month(this); break;
    default: pParams = new CQKVCalendarTLV_TimeScaleParams_Day(this); break;
    }
    SetTimeScaleParams(pParams);
}

// The old reference is released before the new one is stored, so a caller passing the object
// already held must bring a further reference to it.
void CQKVCalendarTimeLineViewTimeScale::SetTimeScaleParams(CQKVCalendarTLV_TimeScaleParams* pParams)
{
    if (!pParams)
        return;
    if (m_pParams)
        m_pParams->InternalRelease();
    m_pParams = pParams;
}

void CQKVCalendarTimeLineViewTimeScale::AdjustLayout(CRect rc)
{
    if (!m_pParams)
        return;
    int nHeight = DEFAULT_SCALE_HEIGHT;
    if (CQKVCalendarTimeLineViewTimeScalePart* pPart = m_pParams->GetTimeScalePart())
    {
        CQKVCalendarControl* pControl = m_pView ? m_pView->GetCalendarControl() : NULL;
        // Without a window the device context is made from NULL, which stands for the whole
        // screen, so the part can still measure.
        CClientDC dc(pControl && pControl->GetSafeHwnd() ? pControl : NULL);
        nHeight = pPart->CalcHeight(&dc);
    }
    // Only the top, left and right of the given rectangle count; its own bottom is replaced.
    rc.bottom = rc.top + nHeight;
    m_rcScale = m_rcLayout = rc;
}

// Moves a copy of m_rcLayout, the rectangle GetRectRef hands out for writing. Draw and HitTest use
// m_rcScale, so a change made through that reference does not reach them before the next
// AdjustLayout overwrites both.
CRect CQKVCalendarTimeLineViewTimeScale::GetRectOffset(int nOffsetY)
{
    CRect rc(m_rcLayout);
    rc.OffsetRect(0, nOffsetY);
    return rc;
}

void CQKVCalendarTimeLineViewTimeScale::Draw(CDC* pDC)
{
    CQKVCalendarTimeLineViewTimeScalePart* pPart = m_pParams ? m_pParams->GetTimeScalePart() : NULL;
    if (pPart && pDC)
        pPart->Draw(pDC, m_rcScale, m_pView);
}
