// What the caption bar shows and does: its eleven parts (view buttons Day, Week and Month; the week
// options Work week, Full week and Multi-column; the timeline check box; previous and next date
// buttons; the date label; the expand button), their layout in one or two rows, colours and font for
// the classic, Windows-themed and Office 2007 looks, the routing of the bar's input to the parts, and
// the actions of a click on the attached calendar control.
//
// Around every click the control sends 10668 (whose BOOL a subscriber may set to cancel the built-in
// action) and then 10667. While attached, the theme follows the control's view (10631) and paint
// theme (10666) and the visual style (10575). The parts are children of the theme in the calendar's
// message routing, so mouse and key messages reach them in the parts collection's order.
// Split over QKVCalendarCaptionBarTheme.cpp, QKVCalendarCaptionBarThemeParts.cpp (its parts).
#pragma once

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/themes/QKVCalendarThemeValues.h"
#include "calendar/views/QKVCalendarWMHandler.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVPaintManagerColor.h"
#include "common/QKVWinThemeWrapper.h"

#include <framework/Gdi.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

class CWnd;
class CQKVCalendarCaptionBarControl;
class CQKVCalendarCaptionBarTheme;
class CQKVCalendarControl;
class CQKVOffice2007Image;

// The part ids: one bit each (8 is not used).
enum QKVCalendarCaptionBarPart
{
    qkvCalendarCaptionBar_DayButton = 1,
    qkvCalendarCaptionBar_WeekButton = 2,
    qkvCalendarCaptionBar_MonthButton = 4,
    qkvCalendarCaptionBar_ShowWorkWeek = 16,
    qkvCalendarCaptionBar_ShowFullWeek = 32,
    qkvCalendarCaptionBar_TimelineButton = 64,
    qkvCalendarCaptionBar_MultiColumnsButton = 128,
    qkvCalendarCaptionBar_PrevDateButton = 256,
    qkvCalendarCaptionBar_NextDateButton = 512,
    qkvCalendarCaptionBar_DateLabel = 1024,
    qkvCalendarCaptionBar_ExpandButton = 2048,
};

// One part of the bar: an id, a rectangle in the bar's client coordinates, a text, a visibility and
// the state bits hot, pressed, checked and focused (the last part pressed, the keyboard's target).
class CQKVCalendarCaptionBarThemePart : public CQKVCalendarWMHandler
{
public:
    enum { stateHot = 0x01, statePressed = 0x02, stateChecked = 0x04, stateFocused = 0x08 };

    // Adds itself to the theme's parts (which take a reference).
    CQKVCalendarCaptionBarThemePart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID);

    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    virtual void AdjustLayout(CDC* pDC, const CRect& rcPart) { UNUSED_ALWAYS(pDC); m_rcPart = rcPart; }
    virtual void Draw(CDC* /*pDC*/) {}
    virtual void RefreshMetrics() {}
    virtual void Redraw(BOOL bUpdateNow = FALSE);
    virtual BOOL HitTest(CPoint point) const { return m_bVisible && m_rcPart.PtInRect(point); }
    virtual CQKVCalendarCaptionBarTheme* GetTheme() const { return m_pTheme; }
    virtual int GetPaintTheme() const;
    virtual int GetPartID() const { return m_nPartID; }
    virtual CRect GetRect() const { return m_rcPart; }
    virtual CString GetText() const { return m_strText; }
    virtual void SetText(LPCTSTR pcszText) { m_strText = pcszText ? pcszText : _T(""); }
    virtual BOOL IsVisible() const { return m_bVisible; }
    virtual void SetVisible(BOOL bVisible) { m_bVisible = bVisible; }
    virtual BOOL IsChecked() const { return (m_nState & stateChecked) != 0; }
    virtual void SetChecked(BOOL bChecked);
    virtual int GetState() const { return m_nState; }
    virtual void SetState(int nState) { m_nState = nState; }
    // The part's own colour when set, else the theme's.
    virtual COLORREF GetTextColor() const;

public:
    CQKVPaintManagerColor m_clrTextColor;

protected:
    // Sets or clears state bits; TRUE when the state changed.
    BOOL ChangeState(int nBits, BOOL bSet);
    // The push button behind a button part: Windows themed in paint theme 2 with visual styles, else
    // the classic frame control.
    void DrawPushButton(CDC* pDC, BOOL bChecked);

    CQKVCalendarCaptionBarTheme* m_pTheme;
    int m_nPartID;
    CRect m_rcPart;
    CString m_strText;
    int m_nState;
    BOOL m_bVisible;
};

class CQKVCalendarCaptionBarTheme : public CQKVCalendarWMHandler
{
    DECLARE_DYNCREATE(CQKVCalendarCaptionBarTheme)

public:
    class CSwitchViewButtonPart;
    class CRadioButtonPart;
    class CCheckboxButtonPart;
    class CScrollDateButtonPart;
    class CDateLabelPart;
    class CExpandButtonPart;

    // The missing-picture colour of the image parts.
    static const COLORREF MISSING_IMAGE_COLOR = RGB(155, 0, 0);
    enum { TIMERID_MOUSELEAVE = 1, MOUSELEAVE_TIMEOUT = 100 };

    CQKVCalendarCaptionBarTheme();
    virtual ~CQKVCalendarCaptionBarTheme();

    int GetChildHandlersCount() override;
    CQKVCalendarWMHandler* GetChildHandlerAt(int nIndex) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnTimer(UINT_PTR nIDEvent) override;
    void OnBeforeDestroy() override;

    // (0, 0, 525, height of the visible rows), or empty when nothing is visible.
    virtual CRect CalcMinRect(CDC* pDC, BOOL bCompact);
    virtual void AdjustLayout(CDC* pDC, const CRect& rcRect);
    virtual void RefreshMetrics();
    virtual void Redraw(BOOL bUpdateNow = FALSE);
    virtual BOOL IsSwitchViewButtonsVisible() const { return m_bShowSwitchViewButtons; }
    virtual BOOL IsScrollDateButtonsVisible() const { return m_bShowScrollDateButtons; }
    virtual BOOL IsDateLabelVisible() const { return m_bShowDateLabel; }
    virtual BOOL IsExpandButtonVisible() const { return m_bShowExpandButton; }
    virtual void ShowSwitchViewButtons(BOOL bShow);
    virtual void ShowScrollDateButtons(BOOL bShow);
    virtual void ShowDateLabel(BOOL bShow);
    virtual void ShowExpandButton(BOOL bShow);
    virtual int GetPaintTheme() const { return m_nPaintTheme; }
    virtual void SetPaintTheme(int nPaintTheme);
    virtual void Draw(CDC* pDC);
    // Fills each border strip of the window rectangle (at the origin) with the border colour.
    virtual void DrawBorders(CDC* pDC, const CRect& rcWindow, const CRect& rcBorders);
    virtual const CRect& GetRect() const { return m_rcRect; }
    virtual CQKVCalendarCaptionBarControl* GetOwnerWnd() const { return m_pOwner; }
    virtual void SetOwner(CQKVCalendarCaptionBarControl* pOwner);
    // Holds a reference on the control and follows it; NULL lets go.
    virtual void SetCalendarControl(CQKVCalendarControl* pControl);
    virtual CQKVCalendarControl* GetCalendarControl() const { return m_pCalendarControl; }
    // The checked buttons and the shown options from the control's active view.
    virtual void UpdateControlsState();
    // A "CalendarControl" colour of the process-wide visual style, else the default.
    virtual COLORREF GetStyleColor(LPCTSTR pcszName, COLORREF clrDefault);
    virtual void OnPartClick(int nPartID);
    virtual void OnKillFocus(CWnd* pNewWnd);
    // Clears hover and press (and the focus bit when the bar lost the keyboard focus) of every part when
    // the cursor is outside the bar; TRUE when a state changed.
    virtual BOOL CheckMouseLeave(BOOL* pbOutside);
    virtual void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr);
    virtual void OnCalendarNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);
    virtual void OnStyleNotification(QKV_NOTIFY_CODE dwCode, WPARAM wParam, LPARAM lParam);

    CQKVCalendarCaptionBarThemePart* GetPart(int nPartID) const;
    int GetPartCount() const { return m_arParts.GetCount(); }
    CQKVCalendarCaptionBarThemePart* GetPartAt(int nIndex) const { return m_arParts.GetAt(nIndex); }
    BOOL IsOneLineMode() const { return m_bOneLine; }
    void SetOneLineMode(BOOL bOneLine) { m_bOneLine = bOneLine; }
    CFont* GetFont() const { return m_fntFont.GetValue(); }
    // Visual styles are active for the "BUTTON" theme this theme opened.
    BOOL IsWinThemed();
    CQKVWinThemeWrapper* GetWinTheme() { return &m_themeButton; }
    // The visual style's picture of that name, or NULL.
    static CQKVOffice2007Image* AFX_CDECL GetStyleImage(LPCTSTR pcszName);

protected:
    friend class CQKVCalendarCaptionBarThemePart;

    // Moves the active view's selection a step back or on and shows it.
    void MoveDates(BOOL bForward);
    // The control's timeline flag flipped and flipped back by ToggleTimelineMode: the timeline is made
    // again for the view just chosen.
    void ReapplyTimeline();

public:
    BOOL m_bShowTimelineButton;
    BOOL m_bShowMultiColumnsButton;

protected:
    CQKVCalendarCaptionBarControl* m_pOwner;
    CQKVCalendarControl* m_pCalendarControl;   // one reference
    CRect m_rcRect;
    UINT_PTR m_nTimerID;
    int m_nPaintTheme;
    CSwitchViewButtonPart* m_pButtonViewDay;
    CSwitchViewButtonPart* m_pButtonViewWeek;
    CSwitchViewButtonPart* m_pButtonViewMonth;
    CRadioButtonPart* m_pShowWorkWeek;
    CRadioButtonPart* m_pShowFullWeek;
    CRadioButtonPart* m_pShowMultiColumns;
    CCheckboxButtonPart* m_pShowTimeline;
    CScrollDateButtonPart* m_pPrev;
    CScrollDateButtonPart* m_pNext;
    CDateLabelPart* m_pDateLabel;
    CExpandButtonPart* m_pExpandButton;
    BOOL m_bShowSwitchViewButtons;
    BOOL m_bShowScrollDateButtons;
    BOOL m_bShowDateLabel;
    BOOL m_bShowExpandButton;
    BOOL m_bOneLine;

public:
    CQKVPaintManagerColor m_clrSwitchViewBarBk;
    CQKVPaintManagerColor m_clrScrollDateBarBk;
    CQKVCalendarThemeFontValue m_fntFont;
    CQKVPaintManagerColor m_clrTextColor;
    CQKVPaintManagerColor m_clrBorders;

protected:
    CQKVCalendarPtrCollectionT<CQKVCalendarCaptionBarThemePart> m_arParts;
    CQKVWinThemeWrapper m_themeButton;
    QKV_DECLARE_NOTIFY_SINK(CQKVCalendarCaptionBarTheme, m_Sink);
};

class CQKVCalendarCaptionBarTheme::CSwitchViewButtonPart : public CQKVCalendarCaptionBarThemePart
{
public:
    CSwitchViewButtonPart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID)
        : CQKVCalendarCaptionBarThemePart(pTheme, nPartID)
    {
    }
    void AdjustLayout(CDC* pDC, const CRect& rcPart) override;
    void Draw(CDC* pDC) override;
    void RefreshMetrics() override;
};

class CQKVCalendarCaptionBarTheme::CRadioButtonPart : public CQKVCalendarCaptionBarThemePart
{
public:
    CRadioButtonPart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID) : CQKVCalendarCaptionBarThemePart(pTheme, nPartID) {}
    void AdjustLayout(CDC* pDC, const CRect& rcPart) override;
    void Draw(CDC* pDC) override;
    void RefreshMetrics() override;

protected:
    // The Windows part: BP_RADIOBUTTON here, BP_CHECKBOX for the check box.
    virtual int GetWinThemePart() const;
    virtual UINT GetFrameControlState() const { return DFCS_BUTTONRADIO; }
    CSize GetBoxSize(CDC* pDC, BOOL bForDrawing);
};

class CQKVCalendarCaptionBarTheme::CCheckboxButtonPart : public CQKVCalendarCaptionBarTheme::CRadioButtonPart
{
public:
    CCheckboxButtonPart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID) : CRadioButtonPart(pTheme, nPartID) {}

protected:
    int GetWinThemePart() const override;
    UINT GetFrameControlState() const override { return DFCS_BUTTONCHECK; }
};

class CQKVCalendarCaptionBarTheme::CScrollDateButtonPart : public CQKVCalendarCaptionBarThemePart
{
public:
    CScrollDateButtonPart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID)
        : CQKVCalendarCaptionBarThemePart(pTheme, nPartID)
    {
    }
    void AdjustLayout(CDC* pDC, const CRect& rcPart) override;
    void Draw(CDC* pDC) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    virtual CString GetImageName() const;
    virtual void DrawScrollTriangle(CDC* pDC, int nLeft, int nTop, int nRight, int nBottom, BOOL bLeft, COLORREF clr);
};

class CQKVCalendarCaptionBarTheme::CDateLabelPart : public CQKVCalendarCaptionBarThemePart
{
public:
    CDateLabelPart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID) : CQKVCalendarCaptionBarThemePart(pTheme, nPartID) {}
    void Draw(CDC* pDC) override;
    void RefreshMetrics() override;

    // The label text of a range, from the locale's long date picture (without the day of month
    // unless bShowDay); the parts that both dates share are written once.
    virtual CString FormatDateRange(COleDateTime dtFrom, COleDateTime dtTo, BOOL bShowDay);

public:
    CQKVCalendarThemeFontValue m_fntText;
};

class CQKVCalendarCaptionBarTheme::CExpandButtonPart : public CQKVCalendarCaptionBarThemePart
{
public:
    CExpandButtonPart(CQKVCalendarCaptionBarTheme* pTheme, int nPartID) : CQKVCalendarCaptionBarThemePart(pTheme, nPartID) {}
    void AdjustLayout(CDC* pDC, const CRect& rcPart) override;
    void Draw(CDC* pDC) override;

    virtual void DrawExpandTriangle(CDC* pDC, int nLeft, int nTop, int nRight, int nBottom, BOOL bDown, COLORREF clr);
};
