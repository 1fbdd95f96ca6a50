// The base of the classic paint manager's drawing parts, and the section forms in which the calendar's
// drawing code saves and loads fonts, colours and gradients.
//
// A view part holds a text colour, a background colour and a font, each of which it may leave unset
// so that it is inherited from its parent part; the parts form a shallow tree under the paint
// manager's control part. The exchange functions are used by the theme framework for all its saved
// colours and fonts.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>
#include <framework/String.h>

#include "common/QKVPaintManagerColor.h"

class CQKVPropExchange;
class CQKVCalendarPaintManager;
class CQKVCalendarThemeFontValue;

// A standard font, which the part's RefreshMetrics makes, and a custom font, which wins whenever it
// holds a handle.
class CQKVCalendarViewPartFontValue
{
public:
    CFont* GetValue() { return m_fntCustom.GetSafeHandle() ? &m_fntCustom : &m_fntStandard; }
    BOOL HasFont() const { return m_fntCustom.GetSafeHandle() || m_fntStandard.GetSafeHandle(); }

    CFont m_fntStandard;
    CFont m_fntCustom;
};

class CQKVCalendarViewPart : public CCmdTarget
{
public:
    explicit CQKVCalendarViewPart(CQKVCalendarViewPart* pParentPart = NULL);
    virtual ~CQKVCalendarViewPart();

    virtual void RefreshMetrics() {}
    // The first colour set up the parent chain (custom before standard); black when none is.
    virtual COLORREF GetBackgroundColor();
    virtual COLORREF GetTextColor();
    // The first font with a handle up the chain (custom before standard); this part's own standard
    // font object (without a handle) when none has one.
    virtual CFont* GetTextFont();
    virtual void CreateResources() {}

    CSize GetTextExtent(CDC* pDC, const CString& strText);
    // The text's size in the font, selecting it only when it is not the DC's font already: callers
    // that measure many texts select it once around them (a selection costs about 10 us under Wine).
    static CSize GetTextExtentInFont(CDC* pDC, CFont* pFont, const CString& strText);
    // Draws in the part's font and text colour with DT_NOPREFIX added; the background mode stays.
    void DrawText(CDC* pDC, const CString& strText, LPRECT lpRect, UINT nFormat);
    // As DrawText, with nFormatFit when the text is narrower than the rectangle, else nFormatNoFit;
    // DT_SINGLELINE | DT_NOPREFIX added to either.
    void DrawTextFit(CDC* pDC, const CString& strText, LPRECT lpRect, UINT nFormatFit, UINT nFormatNoFit);

    CQKVCalendarViewPart* GetParentPart() const { return m_pParentPart; }
    CQKVCalendarPaintManager* GetPaintManager() const { return m_pPaintManager; }

public:
    CQKVPaintManagerColor m_clrTextColor;
    CQKVPaintManagerColor m_clrBackground;
    CQKVCalendarViewPartFontValue m_fntText;

protected:
    friend class CQKVCalendarPaintManager;   // sets itself as the owner when it adds the part

    CQKVCalendarViewPart* m_pParentPart;
    CQKVCalendarPaintManager* m_pPaintManager;
};

// A LOGFONT section ("Version" 1); a section of another version loads as zeros and answers FALSE.
BOOL AFXAPI QKVExchangeLogFont(CQKVPropExchange* pPX, LPCTSTR pszSection, LOGFONT* pLogFont);
// A font value as the LOGFONT sections "Standard" and "Custom".
BOOL AFXAPI QKVExchangeFontValue(CQKVPropExchange* pPX, LPCTSTR pszSection, CQKVCalendarThemeFontValue* pFontValue);
// A COLORREF as text: "%06X" (blue first) or "-1" for an unset colour.
BOOL AFXAPI QKVExchangeColorRef(CQKVPropExchange* pPX, LPCTSTR pszName, COLORREF* pColor);
// A colour as the COLORREF keys "Standard" and "Custom".
BOOL AFXAPI QKVExchangeColor(CQKVPropExchange* pPX, LPCTSTR pszSection, CQKVPaintManagerColor* pColor);
// A gradient as the colour sections "LightColor", "DarkColor" and the float "GradientFactor".
BOOL AFXAPI QKVExchangeColorGradient(CQKVPropExchange* pPX, LPCTSTR pszSection,
                                     CQKVPaintManagerColorGradient* pGradient);
