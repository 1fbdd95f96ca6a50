// The classic paint manager's timeline parts, used in every paint theme: the view part measures and
// draws the event bars of the view's group, and one time-scale part per scale (day, week, month)
// draws the header above them: a band of date labels and a row of interval ticks with labels.
#pragma once

#include "calendar/paint/QKVCalendarPaintManager.h"

class CQKVOffice2007Image;
class CQKVCalendarTimeLineView;
class CQKVCalendarTimeLineViewEvent;
class CQKVCalendarTimeLineViewGroup;

class CQKVCalendarTimeLineViewPart : public CQKVCalendarViewPart
{
public:
    explicit CQKVCalendarTimeLineViewPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}
};

class CQKVCalendarPaintManager::CTimeLineViewPart : public CQKVCalendarTimeLineViewPart
{
public:
    explicit CTimeLineViewPart(CQKVCalendarViewPart* pParentPart = NULL);
    virtual ~CTimeLineViewPart();

    void CreateResources() override;
    // Loads the optional bar image (toolkit resources first, then the program's) and the colours.
    void RefreshMetrics() override;
    // The image, the subject (at most the view's width for its scale) and a margin of 10 each way.
    virtual CSize CalcEventSize(CDC* pDC, CQKVCalendarTimeLineViewEvent* pViewEvent);
    // One bar: the selection fill, the duration strip, the image and the subject, kept readable from
    // the window's left edge unless the events are compact.
    virtual void DrawEvent(CDC* pDC, const CRect& rcGroup, CQKVCalendarTimeLineViewEvent* pViewEvent);
    virtual void DrawGroup(CDC* pDC, const CRect& rcGroup, CQKVCalendarTimeLineViewGroup* pGroup);

    CQKVOffice2007Image* GetEventImage() const { return m_pEventImage; }

    CQKVPaintManagerColor m_clrBar;
    CQKVPaintManagerColor m_clrBarTopLine;
    // Further window, highlight and window-text colours the part keeps for its callers; the bars are
    // not drawn with them.
    CQKVPaintManagerColor m_clrFurther[5];
    CQKVPaintManagerColor m_clrSelectedBackground;
    CQKVPaintManagerColor m_clrSelectedText;
    CQKVPaintManagerColor m_clrFurtherPair[2];

protected:
    CQKVOffice2007Image* m_pEventImage;   // one reference
};

class CQKVCalendarTimeLineViewTimeScalePart : public CQKVCalendarViewPart
{
public:
    explicit CQKVCalendarTimeLineViewTimeScalePart(CQKVCalendarViewPart* pParentPart = NULL)
        : CQKVCalendarViewPart(pParentPart), m_nLabelHeight(0)
    {
    }

    // The big font: the icon-title font 22 pixels high.
    void RefreshMetrics() override;
    // The date band ("W1" in the big font x 38 / 27) plus 30 for the ticks and their labels.
    virtual int CalcHeight(CDC* pDC);
    // The band with its black bottom line.
    virtual void Draw(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView);
    virtual int GetLabelHeight() { return m_nLabelHeight; }
    // From the locale's long date: "d M yyyy" in its order for days (unit 16), month and year for
    // months (unit 64), else the long date itself.
    virtual CString GetDateFormat(int nUnit);
    // The same from a long date picture and a date order (0 month first, 1 day first, 2 year first).
    static CString MakeDatePicture(int nUnit, const CString& strLongDate, int nDateOrder);
    // The band filled, then one label per day (or per month for unit 64) from the start date on.
    virtual void DrawDateBand(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView, int nUnit);

    CFont* GetBigFont() { return m_fntBig.GetValue(); }

    CQKVCalendarViewPartFontValue m_fntBig;
    COLORREF m_clrScaleBackground = RGB(224, 224, 224);
    COLORREF m_clrScaleLine = RGB(0, 0, 255);
    COLORREF m_clrScaleHighlight = RGB(192, 192, 192);

    // Calls the function with each interval's time, x and width across the scale; FALSE (nothing
    // called) when the scale has no length.
    template <class TFunc>
    BOOL ForEachInterval(CRect rcScale, CQKVCalendarTimeLineView* pView, TFunc fn);

protected:
    // The date labels across the band in the picture and colour.
    void DrawDateLabels(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView, int nUnit, const CString& strPicture,
                        COLORREF clrText);

    int m_nLabelHeight;
};

class CQKVCalendarPaintManager::CTimeLineViewTimeScalePart_Day : public CQKVCalendarTimeLineViewTimeScalePart
{
public:
    using CQKVCalendarTimeLineViewTimeScalePart::CQKVCalendarTimeLineViewTimeScalePart;
    // Ticks every half hour (taller at full hours) with the hour numbers; the current hour lit.
    void Draw(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView) override;
};

class CQKVCalendarPaintManager::CTimeLineViewTimeScalePart_Week : public CQKVCalendarTimeLineViewTimeScalePart
{
public:
    using CQKVCalendarTimeLineViewTimeScalePart::CQKVCalendarTimeLineViewTimeScalePart;
    // Month labels in the band; a tick and "Mon 4" per day, today lit.
    void Draw(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView) override;
};

class CQKVCalendarPaintManager::CTimeLineViewTimeScalePart_Month : public CQKVCalendarTimeLineViewTimeScalePart
{
public:
    using CQKVCalendarTimeLineViewTimeScalePart::CQKVCalendarTimeLineViewTimeScalePart;
    // As the week, with "M 4" labels, taller ticks on the firsts and red ones on Sundays.
    void Draw(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView) override;
};
