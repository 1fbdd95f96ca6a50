/*
 * Implements a status bar that paints itself: lock-key panes stand at the right edge and the
 * message takes the width left of them. SetIndicators loads the pane texts, OnUpdateCmdUI polls
 * the keys and asks for a repaint when one changed, and DoPaint draws from that stored state. The
 * message is the window's text, so WM_SETTEXT replaces it, and both DoPaint and GetPaneText read
 * it.
 */
#include "StatusBar.h"

#include <framework/FrameworkRes.h>
#include <framework/Gdi.h>

CIndicatorStatusBar::CIndicatorStatusBar() {}

BOOL CIndicatorStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The CBRS bits mean something only to the framework's bar layout; they are kept in m_dwStyle
    // and masked out of the style passed to the window.
    m_dwStyle = dwStyle & CBRS_ALL;
    CRect rc(0, 0, 0, 0);
    if (!CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1)), NULL,
                      dwStyle & ~CBRS_ALL, rc, pParentWnd, nID))
        return FALSE;
    m_strMessage.LoadString(AFX_IDS_IDLEMESSAGE);
    return TRUE;
}

BOOL CIndicatorStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    m_arrPanes.RemoveAll();
    for (int i = 0; i < nIDCount; i++)
    {
        PANE pane = {lpIDArray[i], CString(), FALSE};
        // A separator has no string to load and keeps an empty text.
        if (pane.nID != ID_SEPARATOR && !pane.strText.LoadString(pane.nID))
            return FALSE;
        m_arrPanes.Add(pane);
    }
    // Set only after the whole list has loaded.
    m_nCount = nIDCount;
    return TRUE;
}

CString CIndicatorStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arrPanes.GetSize())
        return CString();
    return m_arrPanes[nIndex].nID == ID_SEPARATOR ? m_strMessage : m_arrPanes[nIndex].strText;
}

CSize CIndicatorStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    (void)bStretch;
    (void)bHorz;
    CClientDC dc(NULL);
    CFont* pOld = dc.SelectObject(CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    dc.SelectObject(pOld);
    // The width asks for more than a frame offers, so the layout cuts it to the frame. The height
    // is the font's plus 8 pixels: a 13-pixel font gives 21.
    return CSize(32767, tm.tmHeight + 8);
}

void CIndicatorStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    BOOL bChanged = FALSE;
    for (int i = 0; i < m_arrPanes.GetSize(); i++)
    {
        PANE& pane = m_arrPanes[i];
        // An id other than these three gets key 0 and its pane stays off.
        int nKey = pane.nID == ID_INDICATOR_CAPS ? VK_CAPITAL : pane.nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                 : pane.nID == ID_INDICATOR_SCRL ? VK_SCROLL : 0;
        // The low bit of GetKeyState is the toggle state; the high bit would only tell whether the
        // key is held down.
        BOOL bOn = nKey != 0 && (::GetKeyState(nKey) & 1) != 0;
        if (bOn != pane.bOn)
        {
            pane.bOn = bOn;
            bChanged = TRUE;
        }
    }
    if (bChanged)
        Invalidate(FALSE);
}

void CIndicatorStatusBar::DoPaint(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    pDC->FillSolidRect(rcClient, ::GetSysColor(COLOR_BTNFACE));
    CFont* pOld = pDC->SelectObject(CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));
    pDC->SetBkMode(TRANSPARENT);
    // An empty rectangle at the right edge, from which panes are placed leftwards. With a client
    // width of 400 its left is 398; a text 30 wide gives a pane from 358 to 396, and the next one
    // ends at 356.
    CRect rcPane(rcClient.right - 2, rcClient.top + 2, rcClient.right - 2, rcClient.bottom - 2);
    // Stops before pane 0, the message, which is drawn last because its width depends on the other
    // panes.
    for (INT_PTR i = m_arrPanes.GetSize() - 1; i >= 1; i--)
    {
        const PANE& pane = m_arrPanes[i];
        int cx = pDC->GetTextExtent(pane.strText).cx + 8;
        rcPane.right = rcPane.left - 2;
        rcPane.left = rcPane.right - cx;
        pDC->Draw3dRect(rcPane, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->SetTextColor(::GetSysColor(pane.bOn ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        CRect rcText = rcPane;
        pDC->DrawText(pane.strText, rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    CRect rcMessage(rcClient.left + 4, rcClient.top + 2, rcPane.left - 4, rcClient.bottom - 2);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    pDC->DrawText(m_strMessage, rcMessage, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    pDC->SelectObject(pOld);
}

LRESULT CIndicatorStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The frame's prompts and idle message arrive as the window text.
    if (message == WM_SETTEXT)
    {
        m_strMessage = lParam ? (LPCTSTR)lParam : _T("");
        Invalidate(FALSE);
        return TRUE;
    }
    if (message == WM_GETTEXT)
    {
        int nMax = (int)wParam;
        if (nMax <= 0)
            return 0;
        // Copies at most nMax - 1 characters and a terminator; the result below counts what was
        // copied without the terminator, as WM_GETTEXT requires.
        lstrcpyn((LPTSTR)lParam, m_strMessage, nMax);
        return lstrlen((LPCTSTR)lParam);
    }
    if (message == WM_GETTEXTLENGTH)
        return m_strMessage.GetLength();
    return CControlBar::WindowProc(message, wParam, lParam);
}
