// The strip above the calendar ("QKVCalendarCaptionBar"): a window shell around its theme
// (QKVCalendarCaptionBarTheme.h), which lays out, draws and handles everything. The window keeps
// border strips in its non-client area (one pixel at the top by default, in the theme's border
// colour), paints through an off-screen buffer, holds the mouse capture from a press to its release so
// that the theme sees every release, and forwards mouse, key, timer and focus messages to the theme.
#pragma once

#include <framework/Geometry.h>
#include <framework/String.h>
#include <framework/Wnd.h>

class CQKVCalendarCaptionBarTheme;

#define QKV_CALENDAR_CAPTIONBAR_CLASSNAME _T("QKVCalendarCaptionBar")

class CQKVCalendarCaptionBarControl : public CWnd
{
    DECLARE_DYNAMIC(CQKVCalendarCaptionBarControl)

public:
    CQKVCalendarCaptionBarControl();
    virtual ~CQKVCalendarCaptionBarControl();

    // The theme's minimum grown by the borders; empty without a theme or with nothing visible.
    virtual CRect CalcMinRect(BOOL bCompact = FALSE);
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Lays the theme out in the given rectangle, else in the client rectangle.
    virtual void AdjustLayout(CDC* pDC = NULL, const CRect* pRect = NULL);
    virtual CRect GetBorders() const { return m_rcBorders; }
    virtual void SetBorders(int nLeft = 0, int nTop = 1, int nRight = 0, int nBottom = 0);
    virtual void ApplyBorders();

    BOOL RegisterWindowClass(HINSTANCE hInstance = NULL);
    // Takes over the caller's reference; NULL is ignored.
    void SetTheme(CQKVCalendarCaptionBarTheme* pTheme);
    CQKVCalendarCaptionBarTheme* GetTheme() const { return m_pTheme; }
    // Whether the next layout places the timeline check box.
    void ShowTimelineButton(BOOL bShow = TRUE);
    BOOL IsOneLineMode() const;
    // All parts in one row; a hosting calendar view lays itself out again for the new height.
    void SetOneLineMode(BOOL bOneLine);
    // 0 Day, 1 Week, 2 Month, 3 the timeline check box, 4 Work week, 5 Full week, 6 Multi-column.
    void SetButtonText(int nIndex, CString strText);

protected:
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()

    CQKVCalendarCaptionBarTheme* m_pTheme;   // one reference
    CRect m_rcBorders;                       // widths: left, top, right, bottom
};
