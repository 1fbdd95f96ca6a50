// CQKVCommandBarKeyboardTip: one key tip, the small letter box shown beside a control or a bar while the
// user drives the command bars from the keyboard. The command bars make the tips of one bar, fill in
// their letters and place their windows; the window itself only paints through the paint manager and lets
// the mouse through.
#pragma once

#include <framework/Wnd.h>

class CQKVCommandBars;

class CQKVCommandBarKeyboardTip : public CWnd
{
    DECLARE_DYNAMIC(CQKVCommandBarKeyboardTip)

public:
    // Alignment bits of the anchor point (0: the point is the tip's top-left corner).
    enum
    {
        alignCenterHorz = 1,
        alignRight = 2,
        alignCenterVert = 4,
        alignBottom = 8
    };

    CQKVCommandBarKeyboardTip(CQKVCommandBars* pCommandBars, CCmdTarget* pTarget, LPCTSTR lpszCaption, CPoint pt,
                              DWORD dwAlign, BOOL bEnabled);
    virtual ~CQKVCommandBarKeyboardTip();

    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }

    // Tips that begin with the same letter are told apart by a second one (after a space of the caption,
    // else one of its letters after the shared one); when a group runs out of letters its tips are numbered.
    static void SeparateDuplicates(CQKVCommandBarKeyboardTip* const* ppTips, INT_PTR nCount);

protected:
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()

public:
    CString m_strTip;       // the letters shown
    CString m_strCaption;   // the text the letters are taken from
    CString m_strPrefix;    // set by another part: becomes the tip text
    CCmdTarget* m_pTarget;  // the control or bar the tip belongs to
    CPoint m_pt;            // bar client coordinates for controls, screen coordinates for bars
    BOOL m_bEnabled;        // disabled tips are drawn translucent
    BOOL m_bVisible;        // only visible tips get a window
    CQKVCommandBars* m_pCommandBars;
    DWORD m_dwAlign;
    BOOL m_bExplicit;       // the tip text was given, not computed
};
