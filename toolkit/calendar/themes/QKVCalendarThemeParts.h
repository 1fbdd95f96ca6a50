// Building blocks shared by many theme parts: the common header (backgrounds for four states, left,
// centre and right texts, an optional height formula), the event-part base, the height formula
// (constant + value * multiplier / divisor) and the switches of the standard event glyphs.
#pragma once

#include "calendar/themes/QKVCalendarTheme.h"

#include <framework/Collections.h>

class CQKVCalendarEvent;
class CQKVCalendarViewDay;
class CQKVCalendarViewGroup;

// Header flags of the drawing operations.
enum QKVCalendarThemeHeaderFlags
{
    qkvHeaderSelected = 0x1,
    qkvHeaderToday = 0x2,
    qkvHeaderHot = 0x4,
    qkvHeaderLeftmost = 0x10,
    qkvHeaderRightmost = 0x20,
};

class CQKVCalendarTheme::CTOFormula_MulDivC : public virtual CQKVCalendarThemePart
{
public:
    CTOFormula_MulDivC();

    virtual void CopySettings(CTOFormula_MulDivC* pSource);
    virtual void SetStandardValue(int nMultiplier, int nDivisor, int nConstant);
    // constant + value * multiplier / divisor (a divisor of 0 counts as 1), truncated towards zero;
    // computed wide and kept to the int range, since the values may come from saved settings.
    virtual int Calculate(int nValue);

    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;

    CQKVCalendarThemeIntValue m_nMultiplier;
    CQKVCalendarThemeIntValue m_nDivisor;
    CQKVCalendarThemeIntValue m_nConstant;
};

class CQKVCalendarTheme::CTOEventIconsToDraw : public virtual CQKVCalendarThemePart
{
public:
    virtual void CopySettings(CTOEventIconsToDraw* pSource);
    virtual void SetStandardValue(BOOL bShowReminder, BOOL bShowOccurrence, BOOL bShowException, BOOL bShowMeeting,
                                  BOOL bShowPrivate);
    // The glyphs the event shows, in drawing order: icon ids -1 to -5 and glyph indexes 0 to 4.
    virtual void FillIconIDs(CUIntArray& arIconIDs, CUIntArray& arGlyphIndexes, CQKVCalendarEvent* pEvent);

    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;

    CQKVCalendarThemeBOOLValue m_bShowReminder;
    CQKVCalendarThemeBOOLValue m_bShowOccurrence;
    CQKVCalendarThemeBOOLValue m_bShowException;
    CQKVCalendarThemeBOOLValue m_bShowMeeting;
    CQKVCalendarThemeBOOLValue m_bShowPrivate;
};

class CQKVCalendarTheme::CTOEvent : public virtual CQKVCalendarThemePart
{
public:
    // Lays out one view event; the view-specific event parts implement it.
    virtual void AdjustLayout(CCmdTarget* /*pObject*/, CDC* /*pDC*/, const CRect& /*rcEventMax*/, int /*nPlace*/) {}
    virtual int CalcMinEventHeight(CDC* /*pDC*/) { return 19; }
    virtual CTOFormula_MulDivC* GetHeightFormula() { return NULL; }
    virtual CTOEventIconsToDraw* GetEventIconsToDraw() { return NULL; }
};

class CQKVCalendarTheme::CTOHeader : public virtual CQKVCalendarThemePart
{
public:
    // The image of one header state and its unstretched margins.
    class CHeaderBackground
    {
    public:
        virtual ~CHeaderBackground() {}
        virtual void CopySettings(const CHeaderBackground& src);
        virtual void DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pszSection, CQKVCalendarTheme* pTheme);
        virtual void Serialize(CArchive& ar);

        CQKVCalendarThemeIntValue m_nBitmapID;
        CQKVCalendarThemeRectValue m_rcBitmapBorder;
    };

    // Fonts and colours of one kind of header text in the normal, selected, today and today-selected
    // states.
    class CHeaderText
    {
    public:
        virtual ~CHeaderText() {}
        // Bits 0x1 selected and 0x2 today choose; bit 0x8 (or none) gives the normal pair.
        virtual CThemeFontColorSetValue* GetFontColorSet(int nFlags);
        virtual void CopySettings(CHeaderText& src);
        virtual void DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pszSection, CQKVCalendarTheme* pTheme);
        virtual void Serialize(CArchive& ar);

        CThemeFontColorSetValue fcsetNormal;
        CThemeFontColorSetValue fcsetSelected;
        CThemeFontColorSetValue fcsetToday;
        CThemeFontColorSetValue fcsetTodaySelected;
    };

    virtual void CopySettings(CTOHeader* pSource);
    virtual void AdjustLayout(CCmdTarget* /*pObject*/, CDC* /*pDC*/, const CRect& /*rcRect*/) {}
    // The formula of the tallest header font; 19 without a formula.
    virtual int CalcHeight(CDC* pDC, int nCellWidth);
    virtual BOOL IsToday(CQKVCalendarViewDay* pViewDay);
    virtual BOOL IsSelected(CQKVCalendarViewGroup* pViewGroup);
    virtual BOOL IsSelected(CQKVCalendarViewDay* pViewDay);
    virtual void Draw(CDC* pDC, CRect rcRect, int nFlags, LPCTSTR pcszLeftText, LPCTSTR pcszCenterText,
                      LPCTSTR pcszRightText);
    virtual void DrawBackground(CDC* pDC, CRect rcRect, int nFlags);
    virtual void DrawText(CDC* pDC, CRect rcRect, int nFlags, LPCTSTR pcszText, UINT uFormat, int* pnWidth = NULL);
    virtual void DrawTextCenter(CDC* pDC, CRect rcRect, int nFlags, LPCTSTR pcszText, int* pnWidth = NULL);
    virtual CTOFormula_MulDivC* GetHeightFormula() { return NULL; }

    using CQKVCalendarThemePart::Draw;
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    void Serialize(CArchive& ar) override;

    CQKVPaintManagerColor m_clrBaseColor;
    CQKVPaintManagerColor m_clrTodayBaseColor;
    CHeaderBackground m_bkNormal;
    CHeaderBackground m_bkSelected;
    CHeaderBackground m_bkToday;
    CHeaderBackground m_bkTodaySelected;
    CHeaderText m_TextLeftRight;
    CHeaderText m_TextCenter;
};
