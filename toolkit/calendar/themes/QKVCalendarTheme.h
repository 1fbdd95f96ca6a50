// The root of the calendar's theme framework: the object a calendar control draws through instead of
// the classic paint manager while a theme is installed.
//
// The theme is the root part of its part tree and gives every part what it needs from one place: the
// control it draws for, a base colour and two base fonts from which the parts derive their defaults,
// a visual-style image set of its own with an image list mapping numeric ids to images, an image
// manager for custom event icons, the masks that switch dynamic customisation on, the paint-theme
// value and the property exchange of the whole tree under "QKVCalendarTheme". The base draws nothing;
// the concrete theme creates the parts and the colour table.
#pragma once

#include "calendar/themes/QKVCalendarThemePart.h"
#include "calendar/themes/QKVCalendarThemeValues.h"
#include "common/QKVPaintManagerColor.h"

#include <framework/Collections.h>

class CWnd;
class CQKVCalendarControl;
class CQKVCalendarViewEvent;
class CQKVImageManager;
class CQKVOffice2007Image;
class CQKVOffice2007ImageList;
class CQKVOffice2007Images;

class CQKVCalendarTheme : public CQKVCalendarThemePart
{
    DECLARE_DYNAMIC(CQKVCalendarTheme)

public:
    class CTOColorsSet;
    class CThemeFontColorSet;
    class CThemeFontColorSetValue;
    class CTOHeader;
    class CTOEvent;
    class CTOFormula_MulDivC;
    class CTOEventIconsToDraw;
    class CTODayView;
    class CTODayViewDay;
    class CTODayViewDayGroup;
    class CTODayViewDayGroupCell;
    class CTODayViewDayGroupAllDayEvents;
    class CTODayViewDayHeader;
    class CTODayViewDayGroupHeader;
    class CTODayViewEvent;
    class CTODayViewEvent_SingleDay;
    class CTODayViewEvent_MultiDay;
    class CTODayViewTimeScale;
    class CTOMonthView;
    class CTOWeekView;
    class CTODay;
    class CTOMonthViewDay;
    class CTOWeekViewDay;
    class CTOMonthViewWeekDayHeader;
    class CTOMonthViewDayHeader;
    class CTOWeekViewDayHeader;
    class CTOMonthViewEvent;
    class CTOMonthViewEvent_SingleDay;
    class CTOMonthViewEvent_MultiDay;
    class CTOWeekViewEvent;
    class CTOWeekViewEvent_SingleDay;
    class CTOWeekViewEvent_MultiDay;

    // The id of the expand glyph in the image list: four states stacked vertically (top, bottom, top
    // hot, bottom hot).
    enum { EXPAND_GLYPH_IMAGE_ID = -140 };

    CQKVCalendarTheme();
    virtual ~CQKVCalendarTheme();

    // A NULL control after a real one first tells the tree that the control goes.
    virtual void SetControl(CQKVCalendarControl* pControl);
    virtual void AttachParts();
    virtual CQKVCalendarControl* GetControl() { return m_pControl; }
    virtual CTOColorsSet* GetColorsSetPart() { return NULL; }
    virtual COLORREF GetColor(int /*nColorID*/, COLORREF /*clrDefault*/ = (COLORREF)-1) { return 0; }
    virtual COLORREF GetStyleColor(LPCTSTR /*pcszName*/, COLORREF /*clrDefault*/) { return 0; }
    virtual CQKVOffice2007Image* GetImage(LPCTSTR pcszImageName);
    virtual CTOHeader* GetHeaderPart() { return NULL; }
    virtual CTOEvent* GetEventPart() { return NULL; }
    virtual CQKVCalendarThemePart* GetDayViewPart() { return NULL; }
    virtual CQKVCalendarThemePart* GetWeekViewPart() { return NULL; }
    virtual CQKVCalendarThemePart* GetMonthViewPart() { return NULL; }
    virtual void RefreshAllMetrics() { RefreshMetrics(TRUE); }
    virtual CQKVImageManager* GetImageManager() { return m_pImageManager; }
    virtual CQKVOffice2007ImageList* GetImageList() { return m_pImageList; }
    virtual int GetFlags() { return m_nFlags; }
    virtual void SetFlags(int nFlags) { m_nFlags = nFlags; }
    virtual BOOL IsFlagSet(int nMask) { return (nMask & m_nFlags) != 0; }
    virtual int GetDynamicTextFlags() { return m_nDynamicTextFlags; }
    virtual void SetDynamicTextFlags(int nFlags) { m_nDynamicTextFlags = nFlags; }
    virtual int GetPaintTheme() { return m_nPaintTheme; }
    virtual void SetPaintTheme(int nPaintTheme);
    // The in-place editor the theme makes for an event; NULL lets the event make the default one.
    virtual CWnd* CreateSubjectEditor(CQKVCalendarViewEvent* /*pViewEvent*/) { return NULL; }
    // A normal-weight copy of the value's font, or the base font when it has none.
    virtual void InitFontValue(CQKVCalendarThemeFontValue* pFontValue);
    virtual void DoPropExchangeTheme(CQKVPropExchange* pPX, BOOL bExchangeParts);
    virtual BOOL AddImageToList(UINT nID, LPCTSTR pcszImageName);
    virtual CRect DrawExpandGlyph(CDC* pDC, CRect rc, BOOL bTop, BOOL bHot);
    virtual BOOL HitTestExpandGlyph(CPoint point, CRect rc, BOOL bTop);
    virtual CSize GetExpandGlyphSize();
    // The cursor in the control's client coordinates, (INT_MIN, INT_MIN) without a control window.
    // While a paint scope is open the position is read once: asking for it costs milliseconds under
    // Wine, and every header and glyph of a view asks.
    virtual CPoint GetCursorPoint();

    // Keeps one reading of the cursor for the parts drawn while it lives.
    class CPaintCursorScope
    {
    public:
        explicit CPaintCursorScope(CQKVCalendarTheme* pTheme) : m_pTheme(pTheme)
        {
            if (m_pTheme && m_pTheme->m_nPaintCursorScopes++ == 0)
                m_pTheme->m_bPaintCursorRead = FALSE;
        }
        ~CPaintCursorScope()
        {
            if (m_pTheme)
                m_pTheme->m_nPaintCursorScopes--;
        }

    private:
        CQKVCalendarTheme* m_pTheme;
        CPaintCursorScope(const CPaintCursorScope&) = delete;
        CPaintCursorScope& operator=(const CPaintCursorScope&) = delete;
    };

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override { DoPropExchangeTheme(pPX, TRUE); }

    CQKVOffice2007Images* GetImages() { return m_pImages; }

public:
    CQKVPaintManagerColor m_clrBase;
    CQKVCalendarThemeFontValue m_fntBaseFont;
    CQKVCalendarThemeFontValue m_fntBaseFontBold;

protected:
    CQKVCalendarControl* m_pControl;
    CQKVImageManager* m_pImageManager;      // one reference
    CQKVOffice2007ImageList* m_pImageList;  // one reference
    CQKVOffice2007Images* m_pImages;        // owned
    int m_nFlags;
    int m_nDynamicTextFlags;
    int m_nPaintTheme;
    int m_nPaintCursorScopes = 0;
    BOOL m_bPaintCursorRead = FALSE;
    CPoint m_ptPaintCursor;
};

// Turns a table of named entries into colours by lightening (ids below the threshold) or darkening the
// theme's base colour.
class CQKVCalendarTheme::CTOColorsSet : public virtual CQKVCalendarThemePart
{
public:
    struct SColorInfo
    {
        int nID;
        char szName[128];
        int nAmount;   // 0..255
    };

    CTOColorsSet();

    virtual COLORREF GetColor(int nID, COLORREF clrBase = (COLORREF)-1);
    virtual int GetColorAmount(int nID);
    virtual CString GetColorName(int nID);
    // Replaces an entry of the same id; a name of 128 characters or more is cut to 127.
    virtual void SetColor(int nID, LPCSTR pcszName, int nAmount);
    virtual void SetDarkenThreshold(int nID) { m_nDarkenThreshold = nID; }

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;

    COLORREF GetBaseColor() const { return m_clrBase; }

protected:
    COLORREF m_clrBase;
    int m_nDarkenThreshold;
    CMap<int, int, SColorInfo, const SColorInfo&> m_mapColors;
};

// A colour and a font for one kind of text.
class CQKVCalendarTheme::CThemeFontColorSet
{
public:
    virtual ~CThemeFontColorSet() {}
    virtual CFont* GetFont() = 0;
    virtual COLORREF GetColor() = 0;
};

class CQKVCalendarTheme::CThemeFontColorSetValue : public CQKVCalendarTheme::CThemeFontColorSet
{
public:
    CFont* GetFont() override { return m_fntFont.GetValue(); }
    COLORREF GetColor() override { return m_clrColor.GetColor(); }

    // A section with the colour section "Color" and the font section "Font"; nothing when the
    // exchange, the name or the theme is missing.
    virtual void DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pszSection, CQKVCalendarTheme* pTheme);
    // The colour's archive form, then the font's.
    virtual void Serialize(CArchive& ar);
    // The other pair's effective colour and a copy of its font become this pair's standard values.
    void CopySettings(CThemeFontColorSetValue& src);

    CQKVPaintManagerColor m_clrColor;
    CQKVCalendarThemeFontValue m_fntFont;
};

// A solid pen of one pixel in that colour, kept for the thread: the event parts draw a few pens of
// few colours many times a frame. The pen stays valid while its colour is among the last few hundred
// asked for; callers select it for one drawing step and put the old pen back before asking again.
CPen* QKVCalendarSolidPen(COLORREF clr);

// A rounded rectangle (7 by 7 corners) filled with a gradient or a brush; nothing when both are NULL.
void DrawRoundRect(CDC* pDC, CRect rc, COLORREF clrBorder, BOOL bDoubleBorder,
                   const CQKVPaintManagerColorGradient* pGradient, CBrush* pBrush);
// DrawRoundRect with the gradient alone, and with the brush alone.
inline void DrawRoundRectGradient(CDC* pDC, const CRect& rc, COLORREF clrBorder, BOOL bDoubleBorder,
                                  const CQKVPaintManagerColorGradient& gradient)
{
    DrawRoundRect(pDC, rc, clrBorder, bDoubleBorder, &gradient, NULL);
}
inline void DrawRoundRectBrush(CDC* pDC, const CRect& rc, COLORREF clrBorder, BOOL bDoubleBorder, CBrush* pBrush)
{
    DrawRoundRect(pDC, rc, clrBorder, bDoubleBorder, NULL, pBrush);
}
// DrawRoundRect's gradient inside the rounded corners, without the border (on screen only).
void FillRoundRectGradient(CDC* pDC, const CRect& rc, const CQKVPaintManagerColorGradient& gradient);
// Lines of nWidth pixels along the chosen sides of the rectangle.
void DrawRectPartly(CDC* pDC, CRect rc, COLORREF clr, int nWidth, BOOL bLeft, BOOL bTop, BOOL bRight, BOOL bBottom);
