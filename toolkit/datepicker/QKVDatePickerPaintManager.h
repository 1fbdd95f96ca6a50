// The date picker's drawing and measuring: background, border, month titles with their scroll arrows,
// week-day names, day cells, week numbers and push buttons, in the classic Windows colours, with title,
// selection and today colours that follow the Windows colour scheme when visual styles are active
// (paint theme 2). It holds no layout: it reads the rectangles and flags of the month and day items.
//
// Each drawn day gets a QKV_DAYITEM_METRICS record that the application may change through
// notification 10709 or the day-metrics callback (the calendar's controller bolds busy days that way).
#pragma once

#include <vector>

#include "common/QKVWinThemeWrapper.h"

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>
#include <framework/Geometry.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

class CQKVDatePickerControl;
class CQKVDatePickerItemDay;
class CQKVDatePickerItemMonth;

// The colours and font of one drawn day.
struct QKV_DAYITEM_METRICS : public CCmdTarget
{
    QKV_DAYITEM_METRICS() : clrForeground(0), clrBackground(0), m_pFont(NULL) {}

    // A copy of the font (its LOGFONT) replaces the record's font; nothing for NULL.
    void SetFont(CFont* pFont);
    CFont* GetFont() const { return m_pFont; }
    // The paint manager hands in its own font, which outlives the record, without copying it.
    void LendFont(CFont* pFont) { m_pFont = pFont; }
    // The font is the record's own copy, which goes with the record.
    BOOL OwnsFont() const { return m_pFont == &m_fntCopy; }
    // Hands the own copy over to the caller (NULL when the font is lent).
    HFONT DetachFontCopy() { return OwnsFont() ? (HFONT)m_fntCopy.Detach() : NULL; }

    COLORREF clrForeground;
    COLORREF clrBackground;

protected:
    CFont* m_pFont;   // the record's copy or a lent font
    CFont m_fntCopy;
};

// The size of a text in a font on the DC; (0, 0) without a DC.
CSize QKVDatePickerTextExtent(CDC* pDC, CFont* pFont, LPCTSTR pcszText);
// The width of a day cell from the plain "30" and the widest "30" among the fonts days are drawn in.
int QKVDatePickerDayCellWidth(int cxPlain, int cxWidest);

class CQKVDatePickerPaintManager : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVDatePickerPaintManager)

public:
    CQKVDatePickerPaintManager();
    virtual ~CQKVDatePickerPaintManager();

    virtual void RefreshMetrics();
    virtual void DrawBackground(CDC* pDC, CRect rcClient);
    // Draws the control's border style, or with bDraw FALSE only deflates the rectangle by its width.
    virtual void DrawBorder(CDC* pDC, const CQKVDatePickerControl* pControl, CRect& rcClient, BOOL bDraw);
    // A month arrow, and with bYears the year arrow beside it (double triangle).
    virtual void DrawScrollTriangle(CDC* pDC, CRect rcSpot, BOOL bLeftDirection, COLORREF clrColor, BOOL bYears);

    virtual COLORREF GetBackgroundColor() const { return m_clrControlBack; }
    virtual COLORREF GetDayBackColor() const { return m_clrDayBack; }
    virtual COLORREF GetDayTextColor() const { return m_clrDayText; }
    virtual CFont* GetDayTextFont() { return &m_fontDay; }
    virtual CFont* GetDayTextFontBold() { return &m_fontDayBold; }
    virtual COLORREF GetNonMonthDayBackColor() const { return m_clrNonMonthDayBack; }
    virtual COLORREF GetNonMonthDayTextColor() const { return m_clrNonMonthDayText; }
    virtual COLORREF GetSelectedDayBackColor() const { return m_clrSelectedDayBack; }
    virtual COLORREF GetSelectedDayTextColor() const { return m_clrSelectedDayText; }
    virtual COLORREF GetMonthHeaderBackColor() const { return m_clrMonthHeaderBack; }
    virtual COLORREF GetMonthHeaderTextColor() const { return m_clrMonthHeaderText; }
    virtual COLORREF GetDaysOfWeekBackColor() const { return m_clrDaysOfWeekBack; }
    virtual COLORREF GetDaysOfWeekTextColor() const { return m_clrDaysOfWeekText; }
    virtual COLORREF GetWeekNumbersBackColor() const { return m_clrWeekNumbersBack; }
    virtual COLORREF GetWeekNumbersTextColor() const { return m_clrWeekNumbersText; }
    virtual COLORREF GetListControlBackColor() const { return m_clrListControlBack; }
    virtual COLORREF GetListControlTextColor() const { return m_clrListControlText; }
    virtual COLORREF GetHighlightTodayColor() const { return m_clrHighlightToday; }

    virtual void DrawButton(CDC* pDC, const CRect& rcButton, const CString& strButton, BOOL bIsDown,
                            BOOL bIsHighLight);
    // FALSE (nothing drawn) for a neighbouring month's day that its month does not show.
    virtual BOOL DrawDay(CDC* pDC, CQKVDatePickerItemDay* pDay);
    virtual void DrawMonthHeader(CDC* pDC, CQKVDatePickerItemMonth* pMonth);
    virtual void DrawWeekNumbers(CDC* pDC, CQKVDatePickerItemMonth* pMonth);
    virtual void DrawDaysOfWeek(CDC* pDC, CQKVDatePickerItemMonth* pMonth);

    virtual CSize CalcDayRect(CDC* pDC);
    virtual CSize CalcMonthHeaderRect(CDC* pDC);
    virtual CSize CalcDayOfWeekRect(CDC* pDC);
    virtual CSize CalcWeekNumbersRect(CDC* pDC);
    // 7 days and two week-number columns wide; title, week days and six weeks high.
    virtual CSize CalcMonthRect(CDC* pDC);

    virtual void SetUseThemeColors(BOOL bUseThemeColors = TRUE);
    virtual HCURSOR GetCursor() { return m_hCursorHand; }
    virtual void DrawTriangle(CDC* pDC, CPoint pt1, CPoint pt2, CPoint pt3, COLORREF clrColor);
    virtual CQKVDatePickerControl* GetControl() const { return m_pControl; }
    virtual void SetControl(CQKVDatePickerControl* pControl) { m_pControl = pControl; }
    virtual int GetPaintTheme() const { return m_nPaintTheme; }
    virtual void SetPaintTheme(int nPaintTheme);

    CFont* GetHeaderFont() { return &m_fontHeader; }
    CFont* GetListFont() { return &m_fontListControl; }
    CFont* GetButtonFont() { return &m_fontButton; }
    CFont* GetDaysOfWeekFont() { return &m_fontDaysOfWeek; }
    CFont* GetWeekNumbersFont() { return &m_fontWeekNumbers; }
    CFont* GetNonMonthDayFont() { return &m_fontNonMonthDay; }
    // Visual styles are active for the application through the opened "BUTTON" theme.
    BOOL IsThemed();

    // The week number of a row that ends on dtLastDay: that day moved back by (first week of year days
    // - 1) days, its day of the year counted in weeks from 1.
    static int AFX_CDECL GetWeekNumber(const COleDateTime& dtLastDay, int nFirstWeekOfYearDays);

    // Pieces shared with the themes' parts.
    // Whether the day's month draws it; *pbInMonth tells whether it lies in its month item's own month.
    BOOL IsDayShown(CQKVDatePickerItemDay* pDay, BOOL* pbInMonth) const;
    // The day number, today's frame and the focus frame of a filled cell. Between BeginDayTexts and
    // EndDayTexts the cell is filled at once and its number and frames are kept, to be drawn font by
    // font at the end (selecting a font is dear under Wine, and a receiver that bolds busy days would
    // switch fonts from day to day).
    void DrawDayContent(CDC* pDC, CQKVDatePickerItemDay* pDay, QKV_DAYITEM_METRICS* pMetrics, COLORREF clrToday);
    void BeginDayTexts();
    void EndDayTexts(CDC* pDC);
    // The week-day initials and the line under them.
    void DrawDaysOfWeekText(CDC* pDC, CQKVDatePickerItemMonth* pMonth, CFont* pFont, COLORREF clrText,
                            COLORREF clrLine);
    // The week numbers of the drawn rows and the line right of them.
    void DrawWeekNumbersText(CDC* pDC, CQKVDatePickerItemMonth* pMonth, CFont* pFont, COLORREF clrText,
                             COLORREF clrLine);

protected:
    void DrawClassicButtonFrame(CDC* pDC, const CRect& rcButton, BOOL bIsDown);

    // A day's number and frames, kept until the month's days are all filled.
    struct DAY_TEXT
    {
        CRect rcDay;
        TCHAR szNumber[8];
        COLORREF clrText;
        HFONT hFont;
        BOOL bOwnFont;        // a record's copy, deleted once drawn
        BOOL bToday, bFocused;
        COLORREF clrToday;
    };
    void DrawDayText(CDC* pDC, const DAY_TEXT& text);
    void DrawDayFrames(CDC* pDC, const DAY_TEXT& text);
    BOOL m_bKeepDayTexts = FALSE;
    std::vector<DAY_TEXT> m_arDayTexts;

public:
    COLORREF m_clrControlBack;
    COLORREF m_clrDayBack;
    COLORREF m_clrDayText;
    COLORREF m_clrNonMonthDayBack;
    COLORREF m_clrNonMonthDayText;
    COLORREF m_clrSelectedDayBack;
    COLORREF m_clrSelectedDayText;
    COLORREF m_clrMonthHeaderBack;
    COLORREF m_clrMonthHeaderText;
    COLORREF m_clrDaysOfWeekBack;
    COLORREF m_clrDaysOfWeekText;
    COLORREF m_clrWeekNumbersBack;
    COLORREF m_clrWeekNumbersText;
    COLORREF m_clrListControlBack;
    COLORREF m_clrListControlText;
    COLORREF m_clrHighlightToday;
    COLORREF m_clrButtonText;
    COLORREF m_clrStaticBorder;        // the thin frame line
    COLORREF m_clrButtonShadow;
    COLORREF m_clrButtonFace;
    COLORREF m_clr3DLight;

protected:
    CFont m_fontDay;
    CFont m_fontDayBold;
    CFont m_fontNonMonthDay;
    CFont m_fontHeader;
    CFont m_fontDaysOfWeek;
    CFont m_fontWeekNumbers;
    CFont m_fontListControl;
    CFont m_fontButton;
    BOOL m_bUseThemeColors;
    CQKVWinThemeWrapper m_themeButton;
    HCURSOR m_hCursorHand;
    int m_nPaintTheme;
    CQKVDatePickerControl* m_pControl;
};
