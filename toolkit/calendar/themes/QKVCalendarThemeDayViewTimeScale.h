// The time rulers of the day view under a theme: a caption cell, then one label per row (intervals of
// an hour or more) or one big hour number per hour with minute labels for the rows inside it, the row
// and hour lines and the current-time marker. The Office 2007 form takes the style's colours and a
// taller row.
#pragma once

#include "calendar/themes/QKVCalendarThemeParts.h"

class CQKVCalendarDayViewTimeScale;

// The item of notification 10662 for one time-scale cell.
struct QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS
{
    int nTimeScale;    // 1 main, 2 second
    int nHourOrRow;    // the hour of an hour cell (-1: no valid time) or the row of a row cell
    DATE dtTime;
    int nMinute;       // -1 the whole cell, 0 the text beside the hour, else an inner row's minute
    int nReserved;
};

class CQKVCalendarTheme::CTODayViewTimeScale : public virtual CQKVCalendarThemePart
{
public:
    struct QKV_LC_TIMEFORMAT
    {
        QKV_LC_TIMEFORMAT() : bAMPM_timeFormat(TRUE), bLeadingZeroTime(TRUE), strSeparator(_T(":")),
                              strAM(_T("am")), strPM(_T("pm")) {}
        virtual ~QKV_LC_TIMEFORMAT() {}
        // From the calendar's locale.
        virtual void RefreshMetrics();

        BOOL bAMPM_timeFormat;
        BOOL bLeadingZeroTime;
        CString strSeparator;
        CString strAM;
        CString strPM;
    };

    CTODayViewTimeScale();

    virtual CTOFormula_MulDivC* GetHeightFormula() { return NULL; }
    virtual void AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rc);
    virtual int CalcMinRowHeight(CDC* pDC, CCmdTarget* pObject);
    virtual int CalcWidth(CDC* pDC, CCmdTarget* pObject, int nRowHeight);
    virtual int CalcMinutesColumnWidth(CDC* pDC, CCmdTarget* pObject, int* pnDigitWidth);
    // 4; 0 for the view's second scale.
    virtual int GetRightMargin(CDC* pDC, CCmdTarget* pObject);
    virtual void DrawTimeCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc, LPCTSTR pcszHour, LPCTSTR pcszRight,
                              CThemeFontColorSetValue* pHourSet, CThemeFontColorSetValue* pRightSet,
                              CQKVPropsStateContext* pContext, QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams);
    virtual void DrawHourCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc, int nRowsPerHour, LPCTSTR pcszHour,
                              LPCTSTR pcszRight, CThemeFontColorSetValue* pHourSet,
                              CThemeFontColorSetValue* pRightSet, CQKVPropsStateContext* pContext,
                              QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams);
    virtual void DrawCaption(CDC* pDC, const CRect& rc, LPCTSTR pcszCaption, CThemeFontColorSetValue* pSet);
    // Empty when no row is shown.
    virtual CRect GetNowLineRect(CCmdTarget* pObject);
    virtual void DrawNowLineBackground(CDC* pDC, const CRect& rc);
    virtual void DrawNowLine(CDC* pDC, const CRect& rc);
    virtual BOOL IsDrawNowLine(CDC* pDC, CCmdTarget* pObject);
    virtual void AdjustBigHourFont(CDC* pDC, const CRect& rc);
    virtual void SyncBigHourFont(BOOL bStandard);
    // Hour, minutes and the lower-case designator of a label; the result joins hour and minutes.
    virtual CString FormatTime(COleDateTime dtTime, BOOL bShowDesignator, CString& strHour, CString& strMinutes,
                               CString& strDesignator);

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Draw(CCmdTarget* pObject, CDC* pDC) override;
    void Serialize(CArchive& ar) override;

    int GetMinutesColumnWidth() const { return m_nMinutesColumnWidth; }
    int GetDigitWidth() const { return m_nDigitWidth; }

    CQKVPaintManagerColor m_clrBackground;
    CQKVPaintManagerColor m_clrLine;
    CThemeFontColorSetValue m_fcsetCaption;
    CThemeFontColorSetValue m_fcsetAMPM;
    CThemeFontColorSetValue m_fcsetSmall;
    CThemeFontColorSetValue m_fcsetBigBase;
    CQKVPaintManagerColorGradient m_grclrNowLineBk;
    CQKVPaintManagerColor m_clrNowLine;
    CQKVCalendarThemeBOOLValue m_bShowMinutes;
    CThemeFontColorSetValue m_fcsetBigHour;

protected:
    void SetNowLineColors(COLORREF clrFrom, COLORREF clrTo);
    int m_nMinutesColumnWidth;
    int m_nDigitWidth;
    CTOFormula_MulDivC m_BigHourFormula;
    QKV_LC_TIMEFORMAT m_TimeFormat;
};
