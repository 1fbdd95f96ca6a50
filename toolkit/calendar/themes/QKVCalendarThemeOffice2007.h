// The Office 2007 calendar theme (paint theme 3): a colour table derived from one base colour (with
// the blue style's INI values winning while the base colour is the standard one), the header images
// found in the style or the program's own "Office2007_<name>_BMP" images, and the parts shared by
// the view parts: the header with its height formula, the event part with its two font and colour
// sets, and the cell background that timed multi-day events tint.
// Split over QKVCalendarThemeOffice2007.cpp and QKVCalendarThemeOffice2007{Parts,DayView,MonthView}.cpp.
#pragma once

#include "calendar/themes/QKVCalendarThemeDayViewTimeScale.h"
#include "calendar/themes/QKVCalendarThemeParts.h"
#include "calendar/themes/QKVCalendarTransparentImageCache.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVPaintManagerColor.h"

#include <new>
#include <vector>

class CQKVCalendarEvent;
class CQKVCalendarViewGroup;
class CQKVImageManagerIcon;

class CQKVCalendarThemeOffice2007 : public CQKVCalendarTheme
{
    DECLARE_DYNCREATE(CQKVCalendarThemeOffice2007)

public:
    class CTOHeader;
    class CTOEvent;
    class CTOViewEvent;
    class CTOCellDynBackground;
    class CTODayViewTimeScale;
    class CTODayView;
    class CTODayViewHeader;
    class CTODayViewEvent;
    class CTODayViewDay;
    class CTODayViewDayHeader;
    class CTODayViewDayGroup;
    class CTODayViewDayGroupHeader;
    class CTODayViewDayGroupAllDayEvents;
    class CTODayViewDayGroupCell;
    class CTODayViewEvent_MultiDay;
    class CTODayViewEvent_SingleDay;
    class CTOPrevNextEventButton;
    class CTOPrevNextEventButtons;
    class CTOMonthView;
    class CTOWeekView;
    class CTODay;
    class CTOMonthViewDay;
    class CTOWeekViewDay;
    class CTOMonthViewWeekDayHeader;
    class CTOMonthViewWeekHeader;
    class CTOMonthViewDayHeader;
    class CTOWeekViewDayHeader;
    class CTOMonthViewEvent;
    class CTOMonthViewEvent_SingleDay;
    class CTOMonthViewEvent_MultiDay;
    class CTOWeekViewEvent;
    class CTOWeekViewEvent_SingleDay;
    class CTOWeekViewEvent_MultiDay;

    // The standard base colour, also the blue style's "BaseColor".
    static const COLORREF kStandardBaseColor = RGB(93, 140, 201);

    CQKVCalendarThemeOffice2007();
    virtual ~CQKVCalendarThemeOffice2007();

    // Child slots 0-7.
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    CQKVCalendarThemePart* GetSubPart2() override;
    CQKVCalendarThemePart* GetSubPart3() override;
    CQKVCalendarThemePart* GetSubPart4() override;
    CQKVCalendarThemePart* GetSubPart5() override;
    CQKVCalendarThemePart* GetSubPart6() override;
    CQKVCalendarThemePart* GetSubPart7() override;
    CQKVCalendarThemePart* GetDayViewPart() override;
    CQKVCalendarThemePart* GetMonthViewPart() override;
    CQKVCalendarThemePart* GetWeekViewPart() override;

    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void SetControl(CQKVCalendarControl* pControl) override;
    CTOColorsSet* GetColorsSetPart() override { return m_pColorsSetPart; }
    COLORREF GetColor(int nColorID, COLORREF clrBase = (COLORREF)-1) override;
    COLORREF GetStyleColor(LPCTSTR pcszName, COLORREF clrDefault) override;
    CQKVOffice2007Image* GetImage(LPCTSTR pcszImageName) override;
    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override;
    CQKVCalendarTheme::CTOEvent* GetEventPart() override;
    CWnd* CreateSubjectEditor(CQKVCalendarViewEvent* pViewEvent) override;

    virtual CTOColorsSet* GetColorsSetPartX() { return m_pColorsSetPart; }
    virtual void SetColorsSetPart(CTOColorsSet* pPart);
    virtual BOOL IsBaseColorStandard();
    virtual CTOHeader* GetHeaderPartX() { return m_pHeaderPart; }
    virtual void SetHeaderPart(CTOHeader* pPart);
    virtual CTOEvent* GetEventPartX() { return m_pEventPart; }
    virtual void SetEventPart(CTOEvent* pPart);
    virtual CTODayView* GetDayViewPartX() { return m_pDayViewPart; }
    virtual void SetDayViewPart(CTODayView* pPart);
    virtual CTOMonthView* GetMonthViewPartX() { return m_pMonthViewPart; }
    virtual void SetMonthViewPart(CTOMonthView* pPart);
    virtual CTOWeekView* GetWeekViewPartX() { return m_pWeekViewPart; }
    virtual void SetWeekViewPart(CTOWeekView* pPart);
    virtual CTOCellDynBackground* GetCellDynBackgroundPart() { return m_pCellDynBackgroundPart; }
    virtual void SetCellDynBackgroundPart(CTOCellDynBackground* pPart);
    virtual CQKVCalendarThemePart* GetPrevNextEventButtonsPart();
    virtual CTOPrevNextEventButtons* GetPrevNextEventButtonsPartX() { return m_pPrevNextEventButtonsPart; }
    virtual void SetPrevNextEventButtonsPart(CTOPrevNextEventButtons* pPart);
    // Whether a face is installed, as the parts ask it.
    BOOL IsFontInstalled(LPCTSTR pcszFaceName) { return FontExists(pcszFaceName); }

    // Subject, location and body stacked when both lines fit the height, else on one line.
    virtual CSize DrawEventTexts(CDC* pDC, LPCTSTR pcszSubject, LPCTSTR pcszLocation, LPCTSTR pcszBody,
                                 CThemeFontColorSetValue* pSubjectSet, CThemeFontColorSetValue* pLocationSet,
                                 CThemeFontColorSetValue* pBodySet, CRect rc, LPCTSTR pcszSeparator, UINT uFormat);
    // The event part that draws the view event; NULL where the view has no Office 2007 event part.
    virtual CTOEvent* GetEventPartForViewEvent(CQKVCalendarViewEvent* pViewEvent);
    // Notification 10663 for a text kind the application asked to supply.
    virtual void SendItemTextNotification(int nFlags, CString* pText, CCmdTarget* pObject);
    // The light inner edge of an event shape: a top line, a left gradient down to yBottom (none for
    // INT_MAX) and, with bCorner, the rounded top-right corner.
    virtual void DrawEventHighlight(CDC* pDC, int x, int y, int xRight, const CQKVPaintManagerColorGradient& grc,
                                    int nInset, int yBottom, BOOL bCorner);
    virtual void OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam);
    // The masks of images drawn with a key colour many times a frame; emptied with the kept images.
    CQKVCalendarTransparentImageCache* GetTransparentImageCache() { return &m_transparentImages; }

protected:
    // Whether a face is installed; tests replace it to reach both font branches.
    virtual BOOL FontExists(LPCTSTR pcszFaceName);
    CTOColorsSet* m_pColorsSetPart;
    CTOHeader* m_pHeaderPart;
    CTOEvent* m_pEventPart;
    CTODayView* m_pDayViewPart;
    CTOMonthView* m_pMonthViewPart = NULL;
    CTOWeekView* m_pWeekViewPart = NULL;
    CTOCellDynBackground* m_pCellDynBackgroundPart;
    CTOPrevNextEventButtons* m_pPrevNextEventButtonsPart;
    QKV_DECLARE_NOTIFY_SINK(CQKVCalendarThemeOffice2007, m_Sink);

private:
    // GetImage's answers by name, each holding a reference, kept only while the theme hears of style
    // changes (it has a control): a name the style lacks costs a scan of the style's text and a module
    // search every time. Dropped on a style change, a metrics refresh (the own images are loaded anew)
    // and when the base colour turns standard or custom.
    void DropKeptImages();
    CQKVOffice2007Image* FindImage(LPCTSTR pcszImageName, BOOL bStandard);
    CMap<CString, LPCTSTR, CQKVOffice2007Image*, CQKVOffice2007Image*> m_mapKeptImages;
    BOOL m_bKeepImages = FALSE;
    BOOL m_bKeptForStandard = TRUE;
    CQKVCalendarTransparentImageCache m_transparentImages;
};

class CQKVCalendarThemeOffice2007::CTOHeader : public virtual CQKVCalendarTheme::CTOHeader
{
public:
    CTOHeader() : m_pHeightFormula(NULL) {}

    CQKVCalendarThemePart* GetSubPart0() override;
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    CTOFormula_MulDivC* GetHeightFormula() override { return m_pHeightFormula; }

    virtual CTOFormula_MulDivC* GetHeightFormulaX() { return m_pHeightFormula; }
    virtual void SetHeightFormula(CTOFormula_MulDivC* pFormula);

protected:
    CTOFormula_MulDivC* m_pHeightFormula;
};

// The style's time-scale colours and a taller row than the base part's.
class CQKVCalendarThemeOffice2007::CTODayViewTimeScale : public CQKVCalendarTheme::CTODayViewTimeScale
{
public:
    CTODayViewTimeScale() : m_pHeightFormula(NULL) {}

    CQKVCalendarThemePart* GetSubPart0() override;
    CTOFormula_MulDivC* GetHeightFormula() override { return m_pHeightFormula; }
    // One pixel less for whole-hour rows.
    int CalcMinRowHeight(CDC* pDC, CCmdTarget* pObject) override;
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;

    virtual CTOFormula_MulDivC* GetHeightFormulaX() { return m_pHeightFormula; }
    virtual void SetHeightFormula(CTOFormula_MulDivC* pFormula);

protected:
    CTOFormula_MulDivC* m_pHeightFormula;
};

// One icon at the right end of an event: a glyph of the glyph image or a custom icon.
struct QKV_CALENDAR_EVENT_ICON_INFO
{
    RECT rcDest;
    CQKVOffice2007Image* pGlyph;
    RECT rcSrc;
    CQKVImageManagerIcon* pIcon;
};

class CQKVCalendarThemeOffice2007::CTOEvent : public virtual CQKVCalendarTheme::CTOEvent
{
public:
    class CEventFontsColorsSet
    {
    public:
        virtual ~CEventFontsColorsSet() {}
        virtual void CopySettings(const CEventFontsColorsSet& src);
        virtual void DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pcszSection, CQKVCalendarTheme* pTheme);
        virtual void Serialize(CArchive& ar);

        CQKVPaintManagerColor clrBorder;
        CQKVPaintManagerColorGradient grclrBackground;
        CThemeFontColorSetValue fcsetSubject;
        CThemeFontColorSetValue fcsetLocation;
        CThemeFontColorSetValue fcsetBody;
        CThemeFontColorSetValue fcsetStartEnd;
    };

    // What decided an event's colours.
    enum { qkvColorsFromSet = 0, qkvColorsFromCategory = 1, qkvColorsFromLabel = 2 };

    void Serialize(CArchive& ar) override;
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;
    void DoPropExchange(CQKVPropExchange* pPX) override;
    int CalcMinEventHeight(CDC* pDC) override;

    virtual void CopySettings(CTOEvent* pSource);
    // bSelected -1: the view event decides. pdwSource (optional) says what decided.
    virtual void GetEventColors(CDC* pDC, CQKVCalendarViewEvent* pViewEvent, COLORREF& clrBorder,
                                COLORREF& clrBorderNotSel, CQKVPaintManagerColorGradient& grclrBk, BOOL bSelected = -1,
                                int* pnSource = NULL);
    virtual void FillEventBackground(CDC* pDC, CQKVCalendarViewEvent* pViewEvent, const CRect& rc);
    virtual BOOL DrawEventArrowLeft(CQKVCalendarViewEvent* pViewEvent, CDC* pDC, CRect& rcArrow);
    virtual BOOL DrawEventArrowRight(CQKVCalendarViewEvent* pViewEvent, CDC* pDC, CRect& rcArrow);
    // The width the icons take from rc's right edge and the tallest icon's height.
    virtual CSize DrawEventIcons(CQKVCalendarViewEvent* pViewEvent, CDC* pDC, const CRect& rc, BOOL bCalculateOnly);

    CEventFontsColorsSet m_fcsetNormal;
    CEventFontsColorsSet m_fcsetSelected;
    CQKVPaintManagerColor m_clrGripperBorder;
    CQKVPaintManagerColor m_clrGripperBackground;

protected:
    BOOL DrawEventArrow(CQKVCalendarViewEvent* pViewEvent, CDC* pDC, CRect& rcArrow, BOOL bLeft);
};

// The event part of a view: the source its single-day and multi-day parts copy, holding the glyphs
// they show and the height formula of their rows.
class CQKVCalendarThemeOffice2007::CTOViewEvent : public CQKVCalendarThemeOffice2007::CTOEvent
{
public:
    CTOViewEvent() : m_pEventIconsToDraw(NULL), m_pHeightFormula(NULL) {}

    virtual CTOEventIconsToDraw* GetEventIconsToDrawPart() { return m_pEventIconsToDraw; }
    virtual void SetEventIconsToDrawPart(CTOEventIconsToDraw* pPart);
    virtual CTOFormula_MulDivC* GetHeightFormulaPart() { return m_pHeightFormula; }
    virtual void SetHeightFormulaPart(CTOFormula_MulDivC* pPart);

    CTOEventIconsToDraw* GetEventIconsToDraw() override { return m_pEventIconsToDraw; }
    CTOFormula_MulDivC* GetHeightFormula() override { return m_pHeightFormula; }
    CQKVCalendarThemePart* GetSubPart0() override;
    CQKVCalendarThemePart* GetSubPart1() override;
    // The event part's own metrics, the theme's event part's look, rows 1.4 fonts high, no glyphs.
    void RefreshMetrics(BOOL bRefreshChildren = TRUE) override;

protected:
    CTOEventIconsToDraw* m_pEventIconsToDraw;
    CTOFormula_MulDivC* m_pHeightFormula;
};

class CQKVCalendarThemeOffice2007::CTOCellDynBackground : public virtual CQKVCalendarThemePart
{
public:
    // The busy status of the event that tints the cell, or -1; arColors gets its four colours (0 unset).
    // A negative cell index asks for the whole day.
    virtual int GetCellDynBackground(CQKVCalendarViewGroup* pViewGroup, COleDateTime dtCellTime, int nCell,
                                     COLORREF arColors[4]);
    virtual CQKVCalendarViewEvent* GetDominantEvent(CQKVCalendarViewGroup* pViewGroup, COleDateTime dtCellTime,
                                                    int nCell);
    // 1 when the first event dominates, -1 when the second does, 0 when equal.
    virtual int CompareEvents(CQKVCalendarEvent* pEvent1, CQKVCalendarEvent* pEvent2);
    // Free 1, tentative 2, out of office 3, busy 4; -1 for no event.
    virtual int GetBusyStatusPriority(CQKVCalendarEvent* pEvent);

    // While a group draws its cells, the few events that can tint them (timed multi-day ones) are
    // picked out of the group's events once instead of for every cell.
    class CGroupScope
    {
    public:
        CGroupScope(CTOCellDynBackground* pPart, CQKVCalendarViewGroup* pViewGroup);
        ~CGroupScope();

    private:
        CTOCellDynBackground* m_pPart;
        CGroupScope(const CGroupScope&) = delete;
        CGroupScope& operator=(const CGroupScope&) = delete;
    };

private:
    // Whether the view event can tint a cell: a timed multi-day event.
    static BOOL CanTint(CQKVCalendarViewEvent* pViewEvent);
    CQKVCalendarViewGroup* m_pScopeGroup = NULL;
    std::vector<CQKVCalendarViewEvent*> m_arScopeEvents;
};

// A new part of its class under its fixed name; NULL when allocation fails.
template <class TPart>
TPart* QKVNewNamedPart(LPCTSTR pcszName)
{
    TPart* pPart = new (std::nothrow) TPart();
    if (pPart)
        pPart->SetPartName(pcszName);
    return pPart;
}
// Puts a part (or NULL) into a child slot of pParent under its fixed name, attaching a detached part to
// pParent's theme first.
void QKVPlaceChildPart(CQKVCalendarThemePart* pParent, int nSlot, LPCTSTR pcszName, CQKVCalendarThemePart* pPart);
// A child part of TOwner in slot nSlot under the name Name, held in m_pMember: defines the GetSubPart
// that makes it and the setter that replaces it, so the two always agree on slot and name (the name is
// the part's section when the theme is saved).
#define QKV_THEME_CHILD_PART(TOwner, nSlot, TPart, Name, m_pMember, SetFn)                                         \
    CQKVCalendarThemePart* TOwner::GetSubPart##nSlot()                                                             \
    {                                                                                                              \
        return m_pMember = QKVNewNamedPart<TPart>(_T(#Name));                                                      \
    }                                                                                                              \
    void TOwner::SetFn(TPart* pPart)                                                                               \
    {                                                                                                              \
        m_pMember = pPart;                                                                                         \
        QKVPlaceChildPart(this, nSlot, _T(#Name), pPart);                                                          \
    }

// The subject and the location on one line, the location after a small gap; *pSize (when given) gets the size
// they take. With DT_CALCRECT in the format or the alignment nothing is drawn.
void DrawSubjectAndLocation(CSize* pSize, CDC* pDC, CString strSubject, CString strLocation,
                            CQKVCalendarTheme::CThemeFontColorSetValue* pSubjectSet,
                            CQKVCalendarTheme::CThemeFontColorSetValue* pLocationSet, const CRect& rc, UINT uFormat,
                            UINT uAlign);

// The same line measured once, for parts that size a rectangle by it and then draw it there.
class CQKVSubjectAndLocationLine
{
public:
    CQKVSubjectAndLocationLine(CDC* pDC, CString strSubject, CString strLocation,
                               CQKVCalendarTheme::CThemeFontColorSetValue* pSubjectSet,
                               CQKVCalendarTheme::CThemeFontColorSetValue* pLocationSet);
    // The size DrawSubjectAndLocation gives.
    CSize GetSize() const { return m_szLine; }
    // DrawSubjectAndLocation without DT_CALCRECT.
    void Draw(const CRect& rc, UINT uFormat, UINT uAlign);

private:
    CDC* m_pDC;
    CQKVCalendarTheme::CThemeFontColorSetValue *m_pSubjectSet, *m_pLocationSet;
    CString m_strSubject, m_strLocation;
    CSize m_szSubject, m_szLocation, m_szLine;
    int m_nGap;
};

