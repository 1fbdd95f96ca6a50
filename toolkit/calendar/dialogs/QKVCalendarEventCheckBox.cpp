/*
 * Paints a check box completely by itself while the system button keeps the state, the input and
 * the notifications. WindowProc sends paint requests to Draw and repaints after messages that
 * change the look. Draw works in a fixed order: background, box, caption without prefix marks,
 * mnemonic underline, focus frame. The underline and the caption use the same array of advances,
 * which keeps them aligned.
 */
#include "calendar/dialogs/QKVCalendarEventCheckBox.h"

#include <vector>

CQKVCalendarEventCheckBox::CQKVCalendarEventCheckBox()
{
}

CQKVCalendarEventCheckBox::~CQKVCalendarEventCheckBox()
{
}

LRESULT CQKVCalendarEventCheckBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        // A nonzero wParam carries a device context to draw into; otherwise BeginPaint must be
        // called, which also validates the window so that WM_PAINT stops coming.
        if (wParam)
            Draw((HDC)wParam);
        else
        {
            PAINTSTRUCT ps;
            HDC hDC = ::BeginPaint(m_hWnd, &ps);
            Draw(hDC);
            ::EndPaint(m_hWnd, &ps);
        }
        return 0;
    case WM_PRINTCLIENT:
        Draw((HDC)wParam);
        return 0;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETTEXT:
    case WM_UPDATEUISTATE:
    case BM_SETCHECK:
    case BM_SETSTATE:
    {
        // The system button paints some of these changes at once, its own way: draw them again ours.
        LRESULT lResult = CButton::WindowProc(message, wParam, lParam);
        // No erase is requested, because Draw fills the whole background.
        Invalidate(FALSE);
        return lResult;
    }
    }
    return CButton::WindowProc(message, wParam, lParam);
}

void CQKVCalendarEventCheckBox::Draw(HDC hDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    HWND hParent = ::GetParent(m_hWnd);
    // The parent is asked for its static-control brush, so the box matches a dialog with its own
    // background; without a brush the button face colour is used.
    HBRUSH hBrush = hParent ? (HBRUSH)::SendMessage(hParent, WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)m_hWnd) : NULL;
    ::FillRect(hDC, &rcClient, hBrush ? hBrush : ::GetSysColorBrush(COLOR_BTNFACE));

    UINT nState = GetState();
    BOOL bEnabled = IsWindowEnabled();
    int nBox = ::GetSystemMetrics(SM_CXMENUCHECK);
    // Centred vertically: a 13 pixel box in a client height of 20 gets top 3 and bottom 16.
    CRect rcBox(0, (rcClient.Height() - nBox) / 2, nBox, 0);
    rcBox.bottom = rcBox.top + nBox;
    UINT nBoxState = DFCS_BUTTONCHECK | ((nState & BST_CHECKED) ? DFCS_CHECKED : 0) |
                     ((nState & BST_PUSHED) ? DFCS_PUSHED : 0) | (bEnabled ? 0 : DFCS_INACTIVE);
    ::DrawFrameControl(hDC, &rcBox, DFC_BUTTON, nBoxState);

    // The caption without its prefix marks ("&&" is a literal "&"); the last single mark names the mnemonic.
    CString strCaption;
    GetWindowText(strCaption);
    CString strText;
    int nMnemonic = -1;
    // "All da&y event" gives the text "All day event" with mnemonic index 6, and "R&&D" gives
    // "R&D" without a mnemonic. A mark at the very end has nothing to precede and stays as text.
    for (int i = 0; i < strCaption.GetLength(); i++)
    {
        if (strCaption[i] == _T('&') && i + 1 < strCaption.GetLength())
        {
            i++;
            if (strCaption[i] != _T('&'))
                nMnemonic = strText.GetLength();
        }
        strText += strCaption[i];
    }

    // The font must be selected before measuring, since the metrics, the advances and the digit
    // width below depend on it.
    HGDIOBJ hOldFont = ::SelectObject(hDC, (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    TEXTMETRIC tm = {};
    ::GetTextMetrics(hDC, &tm);
    int nLength = strText.GetLength();
    // Each glyph's advance as the renderer takes it: a bitmap glyph's own, which under Wine may be narrower
    // than the measured advance the system's underline is placed by.
    std::vector<INT> arAdvances(nLength + 1, 0), arEnds(nLength + 1, 0);
    SIZE szText = {0, tm.tmHeight};
    if (nLength > 0)
        ::GetTextExtentExPoint(hDC, strText, nLength, 0, NULL, arEnds.data(), &szText);
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    int nWidth = 0;
    for (int i = 0; i < nLength; i++)
    {
        GLYPHMETRICS gm = {};
        arAdvances[i] = ::GetGlyphOutline(hDC, strText[i], GGO_BITMAP, &gm, 0, NULL, &identity) != GDI_ERROR
                            ? gm.gmCellIncX
                            : arEnds[i] - (i > 0 ? arEnds[i - 1] : 0);
        nWidth += arAdvances[i];
        // From here on the array holds the running sums of the advances: 6, 3 and 5 become 6, 9
        // and 14.
        arEnds[i] = nWidth;
    }

    INT nZero = 0;
    ::GetCharWidth32(hDC, _T('0'), _T('0'), &nZero);
    CRect rcText(rcBox.right + nZero / 2, (rcClient.Height() - tm.tmHeight) / 2, 0, 0);
    rcText.right = rcText.left + nWidth;
    rcText.bottom = rcText.top + tm.tmHeight;

    COLORREF clrText = ::GetSysColor(bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    ::SetTextColor(hDC, clrText);
    ::SetBkMode(hDC, TRANSPARENT);
    // Every glyph at its measured place, so that the measured mnemonic place is where its letter is.
    ::ExtTextOut(hDC, rcText.left, rcText.top, ETO_CLIPPED, &rcClient, strText, nLength, arAdvances.data());

    LRESULT nUIState = SendMessage(WM_QUERYUISTATE);
    if (nMnemonic >= 0 && !(nUIState & UISF_HIDEACCEL))
    {
        // The letter starts where the previous one ends, so index 6 takes arEnds[5]; index 0
        // starts at the text's left edge.
        int nLeft = rcText.left + (nMnemonic > 0 ? arEnds[nMnemonic - 1] : 0);
        CRect rcLine(nLeft, rcText.top + tm.tmAscent + 1, nLeft + arAdvances[nMnemonic] - 1, 0);
        // One pixel high; the opaque, empty text output below fills it with the text colour.
        rcLine.bottom = rcLine.top + 1;
        ::SetBkColor(hDC, clrText);
        ::ExtTextOut(hDC, 0, 0, ETO_OPAQUE, &rcLine, NULL, 0, NULL);
    }
    if ((nState & BST_FOCUS) && !(nUIState & UISF_HIDEFOCUS) && nLength > 0)
    {
        CRect rcFocus = rcText;
        rcFocus.InflateRect(1, 1);
        // Clipped to the client area, as the inflated frame may reach beyond a tight control.
        rcFocus.IntersectRect(rcFocus, rcClient);
        ::DrawFocusRect(hDC, &rcFocus);
    }
    ::SelectObject(hDC, hOldFont);
}
