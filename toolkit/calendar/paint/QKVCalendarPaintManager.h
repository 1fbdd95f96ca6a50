// The calendar control's classic drawing strategy, used whenever no theme object is installed: paint
// themes 0, 1 and 2, the Office 2000, Office XP and Office 2003 looks.
//
// It owns one drawing part per kind of screen element (the day-view parts in
// QKVCalendarPaintManagerDayView.h), the colours and resources they share, and the drawing primitives
// the parts and views call: lines, bitmaps, image-list icons, font glyphs, the event state icons,
// header backgrounds, busy-status fills, the clock glyph and the drop shadow. The control creates
// exactly one, hands itself over with SetControl and forwards paint-theme changes to it.
// Split over QKVCalendarPaintManager.cpp, QKVCalendarPaintManagerClock.cpp (clock glyph, shadow).
#pragma once

#include "calendar/model/QKVCalendarTypedPtrAutoDelete.h"
#include "calendar/themes/QKVCalendarThemeValues.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVPaintManagerColor.h"

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Gdi.h>
#include <framework/ImageList.h>
#include <framework/OleDateTime.h>

class CQKVCalendarControl;
class CQKVCalendarTimeLineViewTimeScalePart;
class CQKVCalendarViewEvent;

class CQKVCalendarPaintManager : public CCmdTarget
{
public:
    // The root of the part tree: button text on button face in the icon-title font.
    class CControlPart : public CQKVCalendarViewPart
    {
    public:
        explicit CControlPart(CQKVCalendarViewPart* pParentPart = NULL) : CQKVCalendarViewPart(pParentPart) {}
        void RefreshMetrics() override;
    };

    class CDayViewTimeScaleHeaderPart;
    class CDayViewTimeScaleCellPart;
    class CDayViewCellPart;
    class CDayViewWorkCellPart;
    class CDayViewNonworkCellPart;
    class CDayMonthViewHeaderPart;
    class CDayViewHeaderPart;
    class CDayViewGroupHeaderPart;
    class CDayViewAllDayEventsPart;
    class CDayViewEventPart;
    class CMonthViewGridPart;
    class CMonthViewHeaderPart;
    class CMonthViewEventPart;
    class CWeekViewPart;
    class CWeekViewEventPart;
    class CTimeLineViewPart;
    class CTimeLineViewTimeScalePart_Day;
    class CTimeLineViewTimeScalePart_Week;
    class CTimeLineViewTimeScalePart_Month;

    // Darkens the pixels already on a DC in one of ten shadow modes: five gradients (0-4) for the
    // classic shadow and five fixed masks (5-9).
    class CQKVShadowDrawer
    {
    public:
        CQKVShadowDrawer(CDC* pDC, double dIntensity) : m_pDC(pDC), m_dIntensity(dIntensity) {}
        virtual ~CQKVShadowDrawer() {}

        void ApplyShadow(CRect rcShadow, int nMode);
        // The strips in order, through one copy of their bounding box.
        void ApplyShadows(const CRect* arShadows, const int* arModes, int nCount);

        // Each channel less nAmount, kept in 0..255; the top byte becomes 0.
        static void DarkenPixel(DWORD& dwPixel, int nAmount);

    protected:
        // The strips count their rows from the rectangle's bottom: row r of a strip is nStride pixels
        // above row r - 1, starting at pBottom, the bottom row's first pixel.
        void ApplyRightShadow(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyBottomShadow(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyBottomRightShadow(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyTopRightShadow(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyBottomLeftShadow(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyRightMask(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyBottomMask(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyTopRightMask(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyBottomRightMask(DWORD* pBottom, int nStride, int cx, int cy);
        void ApplyBottomLeftMask(DWORD* pBottom, int nStride, int cx, int cy);

        CDC* m_pDC;
        double m_dIntensity;
    };

    // Busy statuses of events.
    enum { qkvBusyStatusFree = 0, qkvBusyStatusTentative = 1, qkvBusyStatusBusy = 2, qkvBusyStatusOutOfOffice = 3 };

    CQKVCalendarPaintManager();
    virtual ~CQKVCalendarPaintManager();

    virtual int GetPaintTheme() { return m_nPaintTheme; }
    // Values above 2 are stored as 2; then the metrics are refreshed.
    virtual void SetPaintTheme(int nPaintTheme);
    virtual void RefreshMetrics();
    virtual void DrawLine(CDC* pDC, int x, int y, int cx, int cy);
    virtual void DrawHorizontalLine(CDC* pDC, int x, int y, int cx) { DrawLine(pDC, x, y, cx, 0); }
    virtual void DrawVerticalLine(CDC* pDC, int x, int y, int cy) { DrawLine(pDC, x, y, 0, cy); }
    // A 15 by 15 clock showing the time; the width used (15), 0 when nothing was drawn. Alignment 1
    // left, 2 centre, 4 right (vertically centred); any other value: the top-left corner.
    virtual int DrawClock(CDC* pDC, COleDateTime dtClockTime, CRect rcView, COLORREF clrBackground, int nAlign);
    // The bitmap resource at the rectangle's top-left, magenta transparent; its width, 0 when missing.
    virtual int DrawBitmap(UINT nIDResource, CDC* pDC, CRect rcBitmap);
    // The width drawn (cut to the rectangle); flags bit 4 centres vertically.
    virtual int DrawIcon(CImageList* pImageList, CDC* pDC, int nLeft, int nTop, int nRight, int nBottom, int nIndex,
                         UINT uFlags);
    // One character of the glyph font in the control part's text colour; its width, 0 without font.
    virtual int DrawGlyph(CDC* pDC, CRect rc, TCHAR chGlyph);
    virtual CSize GetBitmapSize(UINT nIDResource);
    virtual CSize GetExpandSignSize();
    virtual CSize GetClockSize() { return m_szClockRect; }
    virtual void SetControl(CQKVCalendarControl* pControl) { m_pControl = pControl; }
    // The classic drop shadow of an element (not on a printing DC).
    virtual void DrawShadow(CDC* pDC, const CRect& rcShadow);
    // The event's state icons in the rectangles its layout computed; the sum of the widths drawn.
    virtual int DrawIcons(CDC* pDC, CQKVCalendarViewEvent* pViewEvent);
    virtual void DrawHeader(CDC* pDC, CRect& rcHeader, BOOL bIsSelected, BOOL bIsCurrent,
                            const CQKVPaintManagerColorGradient& grclr, COLORREF clrUnderLineColor);
    virtual void DrawHeaderDefaultColors(CDC* pDC, CRect& rcHeader, BOOL bIsSelected, BOOL bIsCurrent);
    // Fills and frames the region with the status's brush; nothing without a brush.
    virtual void DrawBusyStatus(CDC* pDC, CRgn& rgnBusy, int nBusyStatus);
    virtual void FillBusyStatus(CDC* pDC, const CRect& rc, int nBusyStatus);
    virtual void InitBusyStatusDefaultColors();

    // The brush value of a status (negative counts as 0); with bCreate a missing value is added empty
    // (for an application that sets a custom brush). Values are kept by status, so a status read
    // from stored data costs one entry, never a slot for every smaller number.
    CQKVCalendarViewPartBrushValue* GetBusyStatusBrushValue(int nBusyStatus, BOOL bCreate);
    // The effective brush of a status; NULL when none is set. Adds nothing.
    CBrush* GetBusyStatusBrush(int nBusyStatus);
    // Appends a part (owned) and becomes its paint manager; NULL is ignored.
    CQKVCalendarViewPart* AddViewPart(CQKVCalendarViewPart* pPart);

    CQKVCalendarControl* GetControl() const { return m_pControl; }
    // The texts that the views ask the application for (10663), by item-text kind.
    int GetDynamicTextFlags() const { return m_nDynamicTextFlags; }
    void SetDynamicTextFlags(int nFlags) { m_nDynamicTextFlags = nFlags; }
    CImageList* GetExpandSignImageList() { return &m_ilExpandSigns; }
    CImageList* GetEventIconsImageList() { return &m_ilGlyphs; }
    CFont* GetGlyphFont() const { return m_pGlyphsFont; }
    int GetCurrentSystemTheme() const { return m_nCurrentSystemTheme; }
    // Counts the refreshes of the metrics: what was measured before one may be stale (fonts and their
    // smoothing follow the system's settings).
    UINT GetMetricsGeneration() const { return m_nMetricsGeneration; }

protected:
    // Whether the symbol font of the event glyphs is installed.
    virtual BOOL IsGlyphFontInstalled();

public:
    CControlPart* m_pControlPart;
    CDayViewTimeScaleHeaderPart* m_pDayViewTimeScaleHeaderPart;
    CDayViewTimeScaleCellPart* m_pDayViewTimeScaleCellPart;
    CDayViewCellPart* m_pDayViewCellPart;
    CDayViewWorkCellPart* m_pDayViewWorkCellPart;
    CDayViewNonworkCellPart* m_pDayViewNonworkCellPart;
    CDayViewHeaderPart* m_pDayViewHeaderPart;
    CDayViewGroupHeaderPart* m_pDayViewGroupHeaderPart;
    CDayViewAllDayEventsPart* m_pDayViewAllDayEventsPart;
    CDayViewEventPart* m_pDayViewEventPart;
    CMonthViewGridPart* m_pMonthViewGridPart;
    CMonthViewHeaderPart* m_pMonthViewHeaderPart;
    CMonthViewEventPart* m_pMonthViewEventPart;
    CWeekViewPart* m_pWeekViewPart;
    CWeekViewEventPart* m_pWeekViewEventPart;
    CTimeLineViewTimeScalePart_Day* m_pTimeLineViewTimeScalePart_Day;
    CTimeLineViewTimeScalePart_Week* m_pTimeLineViewTimeScalePart_Week;
    CTimeLineViewTimeScalePart_Month* m_pTimeLineViewTimeScalePart_Month;
    CTimeLineViewPart* m_pTimeLineViewPart;

protected:
    CSize m_szExpandSign;

public:
    CQKVPaintManagerColor m_clrButtonFace;
    CQKVPaintManagerColor m_clrButtonText;
    CQKVPaintManagerColor m_clrWindow;
    CQKVPaintManagerColor m_clrWindowText;
    CQKVPaintManagerColor m_clr3DShadow;
    CQKVPaintManagerColor m_clrHighlight;
    CQKVPaintManagerColorGradient m_grclrToday;

protected:
    CList<CQKVCalendarViewPart*, CQKVCalendarViewPart*> m_lstViewParts;
    CImageList m_ilExpandSigns;
    CImageList m_ilGlyphs;
    CFont* m_pGlyphsFont;   // owned, or NULL
    CBitmap m_bmpTentativePattern;
    CBrush m_brushTentative;
    CQKVCalendarTypedPtrAutoDeleteMap<int, CQKVCalendarViewPartBrushValue*> m_mapBusyStatusBrushes;
    CSize m_szClockRect;
    CQKVCalendarControl* m_pControl;

public:
    BOOL m_bUseSystemThemeColors;
    COLORREF m_clrTodayLine;

protected:
    int m_nCurrentSystemTheme;
    int m_nPaintTheme;
    int m_nDynamicTextFlags;
    UINT m_nMetricsGeneration = 0;
};
