// Themes of the date picker: paint managers whose days, month titles, week-day names and week numbers
// are drawn and measured by theme parts holding customisable colours and fonts (a custom value wins
// over the standard one, and refreshing sets standard values only, so customisations survive a change
// of style). CQKVDatePickerThemeOffice2007 is the Office 2007 look (paint theme 3): title and line
// colours from the "DatePicker" section of the visual style, orange selection and today frame; it
// follows a change of visual style (notification 10575) while attached to a control.
#pragma once

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/themes/QKVCalendarThemeValues.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVPaintManagerColor.h"
#include "datepicker/QKVDatePickerPaintManager.h"

class CQKVDatePickerTheme;

// A text colour, a font and a background colour.
class CQKVDatePickerThemeTextStyle
{
public:
    CQKVPaintManagerColor clrText;
    CQKVCalendarThemeFontValue fntText;
    CQKVPaintManagerColor clrBack;
};

class CQKVDatePickerThemePart : public CCmdTarget
{
public:
    CQKVDatePickerThemePart() : m_pTheme(NULL) {}
    virtual ~CQKVDatePickerThemePart() {}

    // Sets the standard values; a part without a theme keeps its values.
    virtual void RefreshMetrics() {}
    // Draws the item the part stands for (a day item for the day part, a month item for the others);
    // FALSE when nothing was drawn. The base draws nothing.
    virtual BOOL Draw(CDC* pDC, CCmdTarget* pItem);

    CQKVDatePickerTheme* GetTheme() const { return m_pTheme; }
    void SetTheme(CQKVDatePickerTheme* pTheme) { m_pTheme = pTheme; }

protected:
    CQKVDatePickerTheme* m_pTheme;
};

class CQKVDatePickerTheme : public CQKVDatePickerPaintManager
{
    DECLARE_DYNAMIC(CQKVDatePickerTheme)

public:
    class CTODay;
    class CTOMonthHeader;
    class CTOWeekDay;
    class CTOWeekNumber;
    class CTOButton;

    CQKVDatePickerTheme();
    virtual ~CQKVDatePickerTheme();

    void RefreshMetrics() override;
    void DrawBackground(CDC* pDC, CRect rcClient) override;
    void DrawButton(CDC* pDC, const CRect& rcButton, const CString& strButton, BOOL bIsDown,
                    BOOL bIsHighLight) override;
    BOOL DrawDay(CDC* pDC, CQKVDatePickerItemDay* pDay) override;
    void DrawMonthHeader(CDC* pDC, CQKVDatePickerItemMonth* pMonth) override;
    void DrawDaysOfWeek(CDC* pDC, CQKVDatePickerItemMonth* pMonth) override;
    void DrawWeekNumbers(CDC* pDC, CQKVDatePickerItemMonth* pMonth) override;
    CSize CalcDayRect(CDC* pDC) override;
    CSize CalcMonthHeaderRect(CDC* pDC) override;
    CSize CalcDayOfWeekRect(CDC* pDC) override;
    CSize CalcWeekNumbersRect(CDC* pDC) override;
    // Follows the visual style while a control is attached.
    void SetControl(CQKVDatePickerControl* pControl) override;

    virtual CTODay* GetDayPart() = 0;
    virtual CTOMonthHeader* GetMonthHeaderPart() = 0;
    virtual CTOWeekDay* GetWeekDayPart() = 0;
    virtual CTOWeekNumber* GetWeekNumberPart() = 0;
    virtual CTOButton* GetButtonPart() = 0;
    // The "DatePicker" colour of the process-wide visual style; the default when no style is loaded or
    // the key is missing.
    virtual COLORREF GetStyleColor(LPCTSTR pcszKey, COLORREF clrDefault);
    virtual void OnStyleNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);

public:
    CQKVPaintManagerColor m_clrBackground;
    CQKVPaintManagerColor m_clrWeekDayLine;
    CQKVPaintManagerColor m_clrWeekNumberLine;
    CQKVCalendarThemeFontValue m_fntBaseFont;
    CQKVCalendarThemeFontValue m_fntBoldFont;

protected:
    // Gives the part this theme and keeps it for refreshing (taking over the caller's reference).
    void AttachPart(CQKVDatePickerThemePart* pPart);

    CQKVCalendarPtrCollectionT<CQKVDatePickerThemePart> m_arParts;
    QKV_DECLARE_NOTIFY_SINK(CQKVDatePickerTheme, m_Sink);
};

class CQKVDatePickerTheme::CTODay : public CQKVDatePickerThemePart
{
public:
    // The styles of in-month and neighbouring-month days, plain and bold.
    class CDayBlock
    {
    public:
        CQKVDatePickerThemeTextStyle tsText;
        CQKVDatePickerThemeTextStyle tsTextBold;
        CQKVDatePickerThemeTextStyle tsNonMonth;
        CQKVDatePickerThemeTextStyle tsNonMonthBold;
    };

    void RefreshMetrics() override;
    BOOL Draw(CDC* pDC, CCmdTarget* pItem) override;
    // The eight fonts, for the tallest one.
    int GetFonts(CFont** ppFonts);

public:
    CDayBlock m_normal;
    CDayBlock m_selected;
    CQKVPaintManagerColor m_clrTodayFrame;
};

class CQKVDatePickerTheme::CTOMonthHeader : public CQKVDatePickerThemePart
{
public:
    void RefreshMetrics() override;
    BOOL Draw(CDC* pDC, CCmdTarget* pItem) override;

public:
    CQKVPaintManagerColor m_clrBack;
    CQKVPaintManagerColor m_clrText;
    CQKVCalendarThemeFontValue m_fntText;
    CQKVPaintManagerColor m_clrArrows;
};

class CQKVDatePickerTheme::CTOWeekDay : public CQKVDatePickerThemePart
{
public:
    void RefreshMetrics() override;
    BOOL Draw(CDC* pDC, CCmdTarget* pItem) override;

public:
    CQKVDatePickerThemeTextStyle m_tsText;
};

class CQKVDatePickerTheme::CTOWeekNumber : public CQKVDatePickerThemePart
{
public:
    void RefreshMetrics() override;
    BOOL Draw(CDC* pDC, CCmdTarget* pItem) override;

public:
    CQKVDatePickerThemeTextStyle m_tsText;
};

// The theme draws the buttons itself; the part holds their text style.
class CQKVDatePickerTheme::CTOButton : public CQKVDatePickerThemePart
{
public:
    void RefreshMetrics() override;

public:
    CQKVDatePickerThemeTextStyle m_tsText;
};

class CQKVDatePickerThemeOffice2007 : public CQKVDatePickerTheme
{
    DECLARE_DYNCREATE(CQKVDatePickerThemeOffice2007)

public:
    class CTODay_base : public CQKVDatePickerTheme::CTODay {};
    class CTOMonthHeader_base : public CQKVDatePickerTheme::CTOMonthHeader {};
    class CTOWeekDay_base : public CQKVDatePickerTheme::CTOWeekDay {};
    class CTOWeekNumber_base : public CQKVDatePickerTheme::CTOWeekNumber {};
    class CTOButton_base : public CQKVDatePickerTheme::CTOButton {};

    class CTODay : public CTODay_base
    {
    public:
        void RefreshMetrics() override;
    };
    class CTOMonthHeader : public CTOMonthHeader_base
    {
    public:
        void RefreshMetrics() override;
    };
    class CTOWeekDay : public CTOWeekDay_base {};
    class CTOWeekNumber : public CTOWeekNumber_base {};
    class CTOButton : public CTOButton_base {};

    CQKVDatePickerThemeOffice2007();

    void RefreshMetrics() override;
    // Stores the value as it is (no limit, no refresh).
    void SetPaintTheme(int nPaintTheme) override { m_nPaintTheme = nPaintTheme; }

    CQKVDatePickerTheme::CTODay* GetDayPart() override { return m_pDay; }
    CQKVDatePickerTheme::CTOMonthHeader* GetMonthHeaderPart() override { return m_pMonthHeader; }
    CQKVDatePickerTheme::CTOWeekDay* GetWeekDayPart() override { return m_pWeekDay; }
    CQKVDatePickerTheme::CTOWeekNumber* GetWeekNumberPart() override { return m_pWeekNumber; }
    CQKVDatePickerTheme::CTOButton* GetButtonPart() override { return m_pButton; }

protected:
    CTODay* m_pDay;
    CTOMonthHeader* m_pMonthHeader;
    CTOWeekDay* m_pWeekDay;
    CTOWeekNumber* m_pWeekNumber;
    CTOButton* m_pButton;
};
