/*
 * Popup window that measures, shows and paints one tooltip text. The caller sets font, theme and
 * text, calls Create, sizes the window from CalcTipSize and then shows or hides it with Activate.
 * CalcTipSize and DrawTip share IsWrappingText, so wrapped measuring and painting decide alike
 * about line breaks. With a theme DrawTip paints a rounded gradient, without one a plain box in
 * the system's tooltip colours.
 */
#include "calendar/control/QKVCalendarTip.h"

#include "calendar/themes/QKVCalendarTheme.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"

#include <framework/Gdi.h>
#include <framework/WinApp.h>

namespace
{
const int TIP_TEXT_WIDTH = 146;
const int TIP_MARGIN = 6;
} // namespace

BEGIN_MESSAGE_MAP(CQKVCalendarTip, CWnd)
    ON_WM_NCHITTEST()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CQKVCalendarTip::CQKVCalendarTip()
    : m_pFont(NULL), m_pParentWnd(NULL), m_bAdvancedMode(FALSE), m_pTheme(NULL)
{
}

CQKVCalendarTip::~CQKVCalendarTip()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CQKVCalendarTip::Create(CWnd* pParentWnd)
{
    // A later call keeps the existing window and its first parent.
    if (GetSafeHwnd())
        return TRUE;
    m_pParentWnd = pParentWnd;
    LPCTSTR pcszClass = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW));
    return CreateEx(0, pcszClass, NULL, WS_POPUP, CRect(0, 0, 0, 0), pParentWnd, 0);
}

BOOL CQKVCalendarTip::IsWrappingText(const CString& strText)
{
    // "Click to add appointment" wraps, as a blank stands at index 12; a text of eleven characters
    // or fewer stays on one line.
    return strText.GetLength() > 11 && strText.Mid(11).Find(_T(' ')) >= 0;
}

CSize CQKVCalendarTip::CalcTipSize(BOOL bWrap)
{
    CWindowDC dc(NULL);
    CQKVFontDC fontDC(&dc, m_pFont);
    CRect rc(0, 0, TIP_TEXT_WIDTH, 20);
    if (!bWrap)
    {
        dc.DrawText(m_strTooltipText, rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return CSize(TIP_TEXT_WIDTH + TIP_MARGIN, rc.Height() + TIP_MARGIN);
    }
    // A single line widens the rectangle to the text, so one long word can exceed TIP_TEXT_WIDTH.
    UINT nFormat = IsWrappingText(m_strTooltipText) ? DT_WORDBREAK : DT_SINGLELINE;
    dc.DrawText(m_strTooltipText, rc, DT_CALCRECT | DT_NOPREFIX | nFormat);
    return CSize(rc.Width() + TIP_MARGIN, rc.Height() + TIP_MARGIN);
}

void CQKVCalendarTip::Activate(BOOL bShow, BOOL bAdvanced)
{
    if (!GetSafeHwnd())
        return;
    if (bShow)
    {
        m_bAdvancedMode = bAdvanced;
        Invalidate(FALSE);
        // Showing without activation leaves the keyboard focus where it is.
        ShowWindow(SW_SHOWNOACTIVATE);
    }
    else
        ShowWindow(SW_HIDE);
}

LRESULT CQKVCalendarTip::OnNcHitTest(CPoint /*point*/)
{
    // Clicks go to the calendar below.
    return HTTRANSPARENT;
}

BOOL CQKVCalendarTip::OnEraseBkgnd(CDC* /*pDC*/)
{
    // Reporting the background as erased avoids a flash before OnPaint draws.
    return TRUE;
}

void CQKVCalendarTip::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    DrawTip(&dc, rc);
}

void CQKVCalendarTip::DrawTip(CDC* pDC, const CRect& rcClient)
{
    BOOL bWrap = IsWrappingText(m_strTooltipText);
    if (m_pTheme)
    {
        // The theme's day-cell colours as a rounded, bordered gradient; text in the theme's base font.
        CQKVPaintManagerColorGradient grcBack(m_pTheme->GetColor(101), m_pTheme->GetColor(102));
        DrawRoundRectGradient(pDC, rcClient, m_pTheme->GetColor(120), FALSE, grcBack);
        COLORREF clrText = m_bAdvancedMode ? LightenColor(120, m_pTheme->m_clrBase.GetColor()) : RGB(0, 0, 0);
        CQKVFontDC fontDC(pDC, m_pTheme->m_fntBaseFont.GetValue(), clrText);
        int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
        CRect rcText(rcClient);
        rcText.DeflateRect(3, 3);
        // DT_VCENTER works for single lines; wrapped text starts at the top of rcText.
        UINT nFormat = DT_VCENTER | DT_NOPREFIX;
        if (bWrap)
            nFormat |= DT_WORDBREAK;
        else
            nFormat |= DT_SINGLELINE | (m_bAdvancedMode ? DT_CENTER : 0);
        pDC->DrawText(m_strTooltipText, rcText, nFormat);
        pDC->SetBkMode(nOldBkMode);
        return;
    }

    pDC->FillSolidRect(rcClient, ::GetSysColor(COLOR_INFOBK));
    pDC->Draw3dRect(rcClient, RGB(241, 239, 226), RGB(113, 111, 100));
    CQKVFontDC fontDC(pDC, m_pFont, ::GetSysColor(COLOR_INFOTEXT));
    int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    // Text 80 pixels wide gets a window of 86, so 3 pixels stay free on either side.
    CRect rcText(rcClient.left + 3, rcClient.top + 3, rcClient.right, rcClient.bottom);
    pDC->DrawText(m_strTooltipText, rcText, (bWrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_NOPREFIX);
    pDC->SetBkMode(nOldBkMode);
}
