// The timeline view's time scale: the date-time at the view's left edge, the header rectangle above
// the events, and one parameters object that makes the current scale (day, week or month): how long
// one interval is, how many pixels it takes, how long one pixel is and where the interval holding a
// time begins. The events are placed with these values; the header is drawn by the paint manager's
// time-scale part of the scale.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>

class CDC;
class CQKVCalendarTimeLineView;
class CQKVCalendarTimeLineViewTimeScale;
class CQKVCalendarTimeLineViewTimeScalePart;

// Interval units.
enum QKVCalendarTLVUnit
{
    qkvCalendarTLV_Second = 1,
    qkvCalendarTLV_Minute = 2,
    qkvCalendarTLV_Hour = 4,
    qkvCalendarTLV_Day = 16,
    qkvCalendarTLV_WorkWeek = 21,
    qkvCalendarTLV_Week = 32,
    qkvCalendarTLV_Month = 64,
    qkvCalendarTLV_Year = 128,
};

class CQKVCalendarTLV_TimeScaleParams : public CCmdTarget
{
public:
    // Scale ids: 1 day, 2 week, 3 month.
    CQKVCalendarTLV_TimeScaleParams(int nScaleID, CQKVCalendarTimeLineViewTimeScale* pTimeScale);

    virtual int GetScaleID() { return m_nScaleID; }
    // count x the unit's length; zero for a unit not in the table.
    virtual COleDateTimeSpan GetScaleInterval();
    virtual void GetScaleIntervalUnit(int& nUnit, int& nCount) { nUnit = m_nIntervalUnit; nCount = m_nIntervalCount; }
    virtual int GetScaleIntervalWidth() { return m_nIntervalWidth; }
    // The interval over its width (widths below 2 count as 1); an invalid span when out of range.
    virtual COleDateTimeSpan GetTimePerPixel();
    // The start of the interval holding the time (minutes, hours and days; others as they are).
    virtual COleDateTime AlignTime(COleDateTime dt);
    virtual CQKVCalendarTimeLineViewTimeScalePart* GetTimeScalePart() = 0;

    void SetScaleInterval(int nUnit, int nCount);
    void SetScaleIntervalWidth(int nWidth) { m_nIntervalWidth = nWidth; }

protected:
    CQKVCalendarTimeLineView* GetView() const;

    int m_nIntervalUnit;
    int m_nIntervalCount;
    int m_nIntervalWidth;
    CQKVCalendarTimeLineViewTimeScale* m_pTimeScale;
    int m_nScaleID;
};

// 30 minutes in 31 pixels.
class CQKVCalendarTLV_TimeScaleParams_Day : public CQKVCalendarTLV_TimeScaleParams
{
public:
    explicit CQKVCalendarTLV_TimeScaleParams_Day(CQKVCalendarTimeLineViewTimeScale* pTimeScale);
    CQKVCalendarTimeLineViewTimeScalePart* GetTimeScalePart() override;
};

// A day in 86 pixels.
class CQKVCalendarTLV_TimeScaleParams_Week : public CQKVCalendarTLV_TimeScaleParams
{
public:
    explicit CQKVCalendarTLV_TimeScaleParams_Week(CQKVCalendarTimeLineViewTimeScale* pTimeScale);
    CQKVCalendarTimeLineViewTimeScalePart* GetTimeScalePart() override;
};

// A day in 30 pixels.
class CQKVCalendarTLV_TimeScaleParams_Month : public CQKVCalendarTLV_TimeScaleParams
{
public:
    explicit CQKVCalendarTLV_TimeScaleParams_Month(CQKVCalendarTimeLineViewTimeScale* pTimeScale);
    CQKVCalendarTimeLineViewTimeScalePart* GetTimeScalePart() override;
};

class CQKVCalendarTimeLineViewTimeScale : public CCmdTarget
{
public:
    // The day scale, starting now.
    explicit CQKVCalendarTimeLineViewTimeScale(CQKVCalendarTimeLineView* pView);
    virtual ~CQKVCalendarTimeLineViewTimeScale();

    virtual CQKVCalendarTLV_TimeScaleParams* GetTimeScaleParams() { return m_pParams; }
    // 2 and 4 (work week) week, 3 month, anything else day.
    virtual void SetTimeScaleID(int nScaleID);
    // Takes the caller's reference; NULL is ignored.
    virtual void SetTimeScaleParams(CQKVCalendarTLV_TimeScaleParams* pParams);
    virtual COleDateTime GetStartViewDate() { return m_dtStartViewDate; }
    virtual void SetStartViewDate(COleDateTime dt) { m_dtStartViewDate = dt; }
    // The header at the top of the rectangle, as high as the scale's part asks (68 without one).
    virtual void AdjustLayout(CRect rc);
    virtual CRect GetRectOffset(int nOffsetY);
    virtual CRect& GetRectRef() { return m_rcLayout; }
    virtual void Draw(CDC* pDC);
    virtual BOOL HitTest(CPoint point) { return m_rcScale.PtInRect(point); }

    CRect GetRect() const { return m_rcScale; }
    CQKVCalendarTimeLineView* GetView() const { return m_pView; }

protected:
    CRect m_rcScale;
    CQKVCalendarTimeLineView* m_pView;
    COleDateTime m_dtStartViewDate;
    CRect m_rcLayout;
    CQKVCalendarTLV_TimeScaleParams* m_pParams;   // one reference
};
