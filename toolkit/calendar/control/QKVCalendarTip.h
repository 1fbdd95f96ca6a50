// The small popup window in which the calendar control shows a tooltip text ("Click to add
// appointment" over a free time slot, an event's text, a timeline event's subject). The control embeds
// one, creates its window on first use, gives it the text, font, theme and place and shows or hides
// it. The window never takes the mouse: hit tests fall through to the window below.
#pragma once

#include <framework/Geometry.h>
#include <framework/String.h>
#include <framework/Wnd.h>

class CFont;
class CQKVCalendarTheme;

class CQKVCalendarTip : public CWnd
{
public:
    CQKVCalendarTip();
    virtual ~CQKVCalendarTip();

    // A popup window without a rectangle when there is none yet; TRUE when the window exists.
    virtual BOOL Create(CWnd* pParentWnd);

    void SetTheme(CQKVCalendarTheme* pTheme) { m_pTheme = pTheme; }
    void SetFont(CFont* pFont) { m_pFont = pFont; }
    CFont* GetFont() const { return m_pFont; }
    void SetTooltipText(LPCTSTR pcszText) { m_strTooltipText = pcszText ? pcszText : _T(""); }
    CString GetTooltipText() const { return m_strTooltipText; }
    void SetHoverRect(const CRect& rc) { m_rcHover = rc; }
    CRect GetHoverRect() const { return m_rcHover; }
    BOOL IsAdvancedMode() const { return m_bAdvancedMode; }

    // The size the text needs: inside 146 pixels, with word breaks when the text wraps (a blank after
    // its eleventh character), plus 6 both ways; without bWrap always 152 wide and broken into words.
    CSize CalcTipSize(BOOL bWrap = TRUE);
    // Shows the window without activating it (with the advanced style taken from bAdvanced), or hides it.
    void Activate(BOOL bShow, BOOL bAdvanced = FALSE);

    // Whether the text breaks into words: a blank after its first eleven characters.
    static BOOL IsWrappingText(const CString& strText);

protected:
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    void DrawTip(CDC* pDC, const CRect& rcClient);

    CRect m_rcHover;
    CFont* m_pFont;
    CWnd* m_pParentWnd;
    CString m_strTooltipText;
    BOOL m_bAdvancedMode;
    CQKVCalendarTheme* m_pTheme;
};
