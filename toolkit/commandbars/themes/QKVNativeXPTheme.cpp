/*
 * Draws bars, menus, buttons and edit fields with the parts of the system's visual style, and
 * falls back to the classic look of the base class wherever a style class is not open.
 * RefreshMetrics opens the six style classes for the main window and takes colours and the flat
 * menu setting from them, so it has to run before any themed drawing can happen. The drawing
 * methods then choose a part and a state number from the bar's position and type and the control's
 * flags. Tool bars and docked bars depend on IsThemed, while menus, combo boxes and spin buttons
 * also test their own class and can fall back separately.
 */
#include "commandbars/themes/QKVNativeXPTheme.h"

#include <framework/WinApp.h>

#include "common/QKVDCGuards.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/bars/QKVDockBar.h"

IMPLEMENT_DYNAMIC(CQKVNativeXPTheme, CQKVDefaultTheme)

namespace
{
// Visual-style part and property numbers.
const int kRebarGripper = 1, kRebarGripperVert = 2, kRebarBand = 3;
const int kToolbarButton = 1, kToolbarSplitButton = 3, kToolbarSplitDropDown = 4, kToolbarSeparator = 5,
          kToolbarSeparatorVert = 6;
const int kMenuPopupBackground = 9, kMenuPopupBorders = 10, kMenuPopupCheck = 11, kMenuPopupCheckBackground = 12,
          kMenuPopupGutter = 13, kMenuPopupItem = 14, kMenuPopupSeparator = 15;
const int kSpinUp = 1, kSpinDown = 2;
const int kWindowSmallCaption = 2, kWindowSmallFrameLeft = 10, kWindowSmallFrameRight = 11,
          kWindowSmallFrameBottom = 12;
// The kProp numbers go to GetThemeColor or GetThemeInt together with a part and a state;
// kSysFlatMenus is an argument of GetThemeSysBool, which takes neither.
const int kPropBorderSize = 2403, kPropEdgeHighlight = 3805, kPropEdgeShadow = 3806, kPropTextColor = 3803,
          kPropBorderColor = 3801, kSysFlatMenus = 1001;

// The pressed flag is declared BOOL but carries more than two values, and 2 and 3 count as pressed
// even when the control is not selected. Reducing it to TRUE or FALSE before it reaches
// DrawRectangle would lose that.
BOOL IsKeyboardState(int nState)
{
    return nState == 2 || nState == 3;
}
} // namespace

// No style class is opened here. Until RefreshMetrics runs, the edge colours are 0 and menus count
// as flat.
CQKVNativeXPTheme::CQKVNativeXPTheme()
    : m_clrEdgeShadowColor(0), m_clrEdgeHighLightColor(0), m_bFlatMenus(TRUE)
{
    m_bUseFadedIcons = TRUE;
    m_bIconsWithShadow = FALSE;
    // This is a system colour index, not a colour: GetRectangleTextColor passes it through
    // GetColor, so the text follows later colour changes.
    m_nPopupTextColor = COLOR_MENUTEXT;
    m_bThemedStatusBar = TRUE;
    m_bThemedCheckBox = TRUE;
    m_bThickCheckMark = TRUE;
    m_bFullRowPopupHighlight = TRUE;
}

CQKVNativeXPTheme::~CQKVNativeXPTheme()
{
    m_themeRebar.CloseThemeData();
    m_themeToolbar.CloseThemeData();
    m_themeComboBox.CloseThemeData();
    m_themeWindow.CloseThemeData();
    m_themeSpin.CloseThemeData();
    m_themeMenu.CloseThemeData();
}

// Both classes are required because a docked bar mixes them: its band and gripper come from the
// rebar class, its buttons and separators from the tool bar class. With only one of them open, the
// bar would be half themed, so the whole bar takes the classic look instead.
BOOL CQKVNativeXPTheme::IsThemed()
{
    return m_themeRebar.IsAppThemed() && m_themeToolbar.IsAppThemed();
}

void CQKVNativeXPTheme::RefreshMetrics()
{
    // The base runs first so that the colours set further down are written last and are not
    // replaced by its own.
    CQKVDefaultTheme::RefreshMetrics();
    // The classes belong to the main window: without one (no thread, or before it exists) none is open and
    // every drawing takes the default look.
    CWnd* pMainWnd = AfxGetMainWnd();
    HWND hWnd = pMainWnd ? pMainWnd->GetSafeHwnd() : NULL;
    // The two arrays run in parallel: entry i of pszClasses is the class opened in entry i of
    // pThemes. A new class needs an entry at the same place in both, and a CloseThemeData call in
    // the destructor.
    CQKVWinThemeWrapper* pThemes[] = {&m_themeToolbar, &m_themeRebar, &m_themeComboBox,
                                      &m_themeWindow,  &m_themeSpin,  &m_themeMenu};
    LPCWSTR pszClasses[] = {L"TOOLBAR", L"REBAR", L"COMBOBOX", L"WINDOW", L"SPIN", L"MENU"};
    for (int i = 0; i < (int)_countof(pThemes); i++)
    {
        if (hWnd)
            pThemes[i]->OpenThemeData(hWnd, pszClasses[i]);
        else
            pThemes[i]->CloseThemeData();
    }
    // Only a style that sizes its menu borders has themed menus.
    int nBorder = 0;
    // Closing the class is what switches menus off: each menu method tests m_themeMenu.IsAppThemed
    // and so takes its flat or classic branch from here on, while tool bars stay themed.
    if (m_themeMenu.IsAppThemed() && FAILED(m_themeMenu.GetThemeInt(kMenuPopupBackground, 0, kPropBorderSize, &nBorder)))
        m_themeMenu.CloseThemeData();

    BOOL bFlat = FALSE;
    // If the system call fails, menus count as not flat, whatever an earlier refresh had found.
    m_bFlatMenus = ::SystemParametersInfo(SPI_GETFLATMENU, 0, &bFlat, 0) ? bFlat : FALSE;
    COLORREF clr;
    // clr has no value unless the call succeeds, so each query is tested before clr is read. The
    // two edge colours frame docked bars that are not flat tool bars.
    m_clrEdgeShadowColor = SUCCEEDED(m_themeRebar.GetThemeColor(kRebarBand, 0, kPropEdgeShadow, &clr))
                               ? clr : GetColor(COLOR_3DSHADOW);
    m_clrEdgeHighLightColor = SUCCEEDED(m_themeRebar.GetThemeColor(kRebarBand, 0, kPropEdgeHighlight, &clr))
                                  ? clr : GetColor(COLOR_3DHIGHLIGHT);
    if (SUCCEEDED(m_themeToolbar.GetThemeColor(0, 0, kPropTextColor, &clr)))
        m_arrColor[COLOR_BTNTEXT].SetStandardValue(clr);
    // The style can only turn flat menus on here; a system setting that is already on is kept
    // without asking it.
    if (!m_bFlatMenus && m_themeRebar.IsAppThemed())
        m_bFlatMenus = m_themeRebar.GetThemeSysBool(kSysFlatMenus);
    // With flat menus both menu highlight colours become the same, so the unthemed item highlight
    // in DrawRectangle is drawn without a contrasting border.
    if (m_bFlatMenus)
        m_arrColor[COLOR_MENUHILIGHT].SetStandardValue(GetColor(COLOR_HIGHLIGHT));
}

int CQKVNativeXPTheme::GetPopupBarGripperWidth(CQKVCommandBar* pBar)
{
    // Themed menus have a gutter 3 pixels wider than the classic one: a classic width of 20 gives
    // 23. The gutter and the menu separators both use this method, so the separator line keeps
    // step with the gutter when the width changes.
    int nWidth = CQKVDefaultTheme::GetPopupBarGripperWidth(pBar);
    return m_themeMenu.IsAppThemed() ? nWidth + 3 : nWidth;
}

// ---------------------------------------------------------------------------------------------------------------
// Bars

void CQKVNativeXPTheme::FillRebarBackground(CDC* pDC, CWnd* pWnd, CWnd* pReference)
{
    CRect rcClient;
    pWnd->GetClientRect(&rcClient);
    if (!IsThemed())
    {
        pDC->FillSolidRect(rcClient, GetColor(COLOR_3DFACE));
        return;
    }
    // The background is laid out over the whole reference window but clipped to this one, so it
    // runs on unbroken from bar to bar. For a bar 100 pixels from the left of an 800 pixel wide
    // dock bar, rcRebar goes from -100 to 700 in the bar's own coordinates. Without a reference,
    // the background is fitted to the window itself.
    CRect rcRebar = rcClient;
    if (pReference && pReference->GetSafeHwnd())
    {
        pReference->GetWindowRect(&rcRebar);
        pWnd->ScreenToClient(&rcRebar);
    }
    m_themeRebar.DrawThemeBackground(pDC->GetSafeHdc(), 0, 0, rcRebar, rcClient);
}

void CQKVNativeXPTheme::FillDockBar(CDC* pDC, CQKVDockBar* pBar)
{
    // Only the top dock bar shows the rebar background, fitted to its own client area.
    // FillCommandBarEntry passes the parent window as reference for bars at the top, so that their
    // background lines up with this one; the other sides are plain in both methods.
    if (pBar->GetPosition() == qkvBarTop)
    {
        FillRebarBackground(pDC, pBar, NULL);
        return;
    }
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
}

// Fills a bar's background with the system's visual style: menus with the theme's menu parts (or flat or
// 3D borders without it), docked bars as rebar bands and floating bars with small window frame edges.
// Without a theme it is the classic look's.
void CQKVNativeXPTheme::FillCommandBarEntry(CDC* pDC, CQKVCommandBar* pBar)
{
    if (!IsThemed())
    {
        CQKVDefaultTheme::FillCommandBarEntry(pDC, pBar);
        return;
    }
    CRect rc;
    pBar->GetClientRect(&rc);
    HDC hDC = pDC->GetSafeHdc();
    int nPosition = pBar->GetPosition();
    if (nPosition == qkvBarPopup)
    {
        if (m_themeMenu.IsAppThemed())
        {
            // The background is drawn only after the borders succeed, and 3 pixels further in, so
            // that it does not cover them.
            if (SUCCEEDED(m_themeMenu.DrawThemeBackground(hDC, kMenuPopupBorders, 0, rc, NULL)))
            {
                CRect rcInner = rc;
                rcInner.DeflateRect(3, 3);
                m_themeMenu.DrawThemeBackground(hDC, kMenuPopupBackground, 0, rcInner, NULL);
            }
        }
        else if (m_bFlatMenus)
        {
            Rectangle(pDC, rc, COLOR_3DSHADOW, COLOR_MENU);
        }
        else
        {
            pDC->FillSolidRect(rc, GetColor(COLOR_MENU));
            // Two nested one-pixel edges make the raised 3-D border; the rectangle shrinks by one
            // pixel between them so that the second does not overwrite the first.
            Draw3dRect(pDC, rc, COLOR_3DFACE, COLOR_3DDKSHADOW);
            rc.DeflateRect(1, 1);
            Draw3dRect(pDC, rc, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        }
        return;
    }
    // The range test relies on the docked positions being numbered without a gap from qkvBarTop to
    // qkvBarRight.
    if (nPosition >= qkvBarTop && nPosition <= qkvBarRight)
    {
        if (nPosition == qkvBarTop)
            FillRebarBackground(pDC, pBar, CWnd::FromHandle(::GetParent(pBar->GetSafeHwnd())));
        else
            pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
        // The band goes over the background just filled, so the fill has to come first. The edge
        // lines come last for the same reason.
        m_themeRebar.DrawThemeBackground(hDC, kRebarBand, 0, rc, NULL);
        if (!IsFlatToolBar(pBar))
            pDC->Draw3dRect(rc, m_clrEdgeHighLightColor, m_clrEdgeShadowColor);
        return;
    }
    // Floating dialog bars, and positions not handled above, go on to the classic fill at the end.
    if (nPosition == qkvBarFloating && !pBar->IsDialogBar())
    {
        if (pBar->GetType() == qkvBarTypePopup)
        {
            pDC->FillSolidRect(rc, GetColor(COLOR_MENU));
        }
        else
        {
            pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
            m_themeToolbar.DrawThemeBackground(hDC, 0, 0, rc, NULL);
        }
        // Only the left, right and bottom edges are drawn here, each 3 pixels thick. The top
        // belongs to the caption that DrawCommandBarGripper paints.
        CRect rcLeft(rc.left, rc.top, rc.left + 3, rc.bottom), rcRight(rc.right - 3, rc.top, rc.right, rc.bottom),
            rcBottom(rc.left, rc.bottom - 3, rc.right, rc.bottom);
        m_themeWindow.DrawThemeBackground(hDC, kWindowSmallFrameLeft, 1, rcLeft, NULL);
        m_themeWindow.DrawThemeBackground(hDC, kWindowSmallFrameRight, 1, rcRight, NULL);
        m_themeWindow.DrawThemeBackground(hDC, kWindowSmallFrameBottom, 1, rcBottom, NULL);
        return;
    }
    CQKVDefaultTheme::FillCommandBarEntry(pDC, pBar);
}

CSize CQKVNativeXPTheme::DrawGripperStrip(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    if (!IsThemed())
        return CQKVDefaultTheme::DrawGripperStrip(pDC, pBar, bDraw);
    // The height is the text height plus 4, but at least 22: a text height of 17 gives 22, and one
    // of 20 gives 24. The size is returned whether or not anything is drawn, so the method also
    // serves for measuring.
    CSize sz(8, m_nTextHeight >= 18 ? m_nTextHeight + 4 : 22);
    if (bDraw && pDC)
        m_themeRebar.DrawThemeBackground(pDC->GetSafeHdc(), kRebarGripper, 1, CRect(2, 3, 8, sz.cy), NULL);
    return sz;
}

// Draws or measures a bar's gripper with the system's visual style: the menu's icon gutter, the rebar
// gripper for docked bars, and for floating bars a small caption with the bar's title (its height from the
// small caption font, at least 15). Without a theme it is the classic look's.
CSize CQKVNativeXPTheme::DrawCommandBarGripper(CDC* pDC, CQKVCommandBar* pBar, BOOL bDraw)
{
    if (!IsThemed())
        return CQKVDefaultTheme::DrawCommandBarGripper(pDC, pBar, bDraw);
    if (pBar->IsDialogBar())
        return DrawGripperStrip(pDC, pBar, bDraw);
    // A caller that only measures may pass no device context, so hDC is set only when painting and
    // is used only under bPaint or after the check in the floating branch.
    BOOL bPaint = pDC && bDraw;
    HDC hDC = bPaint ? pDC->GetSafeHdc() : NULL;
    CRect rc;
    pBar->GetClientRect(&rc);
    int nPosition = pBar->GetPosition();
    if (nPosition == qkvBarPopup && pBar->GetType() == qkvBarTypePopup && m_themeMenu.IsAppThemed())
    {
        if (bPaint)
        {
            // The gutter starts inside the 3 pixel menu border that FillCommandBarEntry leaves. It
            // is only painted behind the items, so the gripper reports no size of its own.
            CRect rcGutter = rc;
            rcGutter.DeflateRect(3, 3);
            rcGutter.right = rcGutter.left + GetPopupBarGripperWidth(pBar);
            m_themeMenu.DrawThemeBackground(hDC, kMenuPopupGutter, 0, rcGutter, NULL);
        }
        return CSize(0, 0);
    }
    if (nPosition == qkvBarTop || nPosition == qkvBarBottom)
    {
        if (bPaint)
            m_themeRebar.DrawThemeBackground(hDC, kRebarGripper, 1, CRect(rc.left + 2, rc.top, rc.left + 8, rc.bottom),
                                             NULL);
        // Only the dimension along the bar is reported: 8 wide for horizontal bars, 8 high for
        // vertical ones. The gripper itself takes 6 of these pixels, after a margin of 2.
        return CSize(8, 0);
    }
    if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        if (bPaint)
            m_themeRebar.DrawThemeBackground(hDC, kRebarGripperVert, 1,
                                             CRect(rc.left, rc.top + 2, rc.right, rc.top + 8), NULL);
        return CSize(0, 8);
    }
    if (nPosition == qkvBarFloating)
    {
        // The caption height comes from measuring a font, so even a call that does not draw needs
        // a device context; without one the size is empty.
        if (!pDC)
            return CSize(0, 0);
        int c;
        {
            CQKVFontDC font(pDC, &m_fontSmCaption);
            // A font 13 pixels high gives the minimum of 15, one of 18 gives 18. The inner block
            // ends the font guard's life before any drawing, and the text below selects the font
            // again with a guard of its own.
            c = QKVMax((int)pDC->GetTextExtent(_T(" "), 1).cy, 15);
        }
        if (bDraw)
        {
            // The caption is painted 3 pixels higher than the height c that is returned.
            m_themeWindow.DrawThemeBackground(hDC, kWindowSmallCaption, 1, CRect(0, 0, rc.right, c + 3), NULL);
            CQKVFontDC font(pDC, &m_fontSmCaption);
            int nOldMode = pDC->SetBkMode(TRANSPARENT);
            COLORREF clrOld = pDC->SetTextColor(m_clrFloatingGripperText.GetColor());
            // The text stops short of the right end by twice the painted caption height, less 3.
            // For a bar 200 wide with c = 15, the text runs from x = 5 to 200 - 36 + 3 = 167.
            CRect rcText(5, 3, rc.right - 2 * (c + 3) + 3, c + 3);
            pDC->DrawText(pBar->GetTitle(), rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            pDC->SetTextColor(clrOld);
            pDC->SetBkMode(nOldMode);
        }
        return CSize(rc.Width(), c);
    }
    // Popup bars arrive here when the menu class is not open or their type is not qkvBarTypePopup:
    // nothing is drawn and no room is asked for.
    return CSize(0, 0);
}

CSize CQKVNativeXPTheme::DrawCommandBarSeparator(CDC* pDC, CQKVCommandBar* pBar, CQKVControl* pControl, BOOL bDraw)
{
    // Measuring is left entirely to the classic look. The themed branches below only paint and
    // return an empty size, so spacing must be asked for with bDraw FALSE.
    if (!bDraw || !pDC || !pControl || !IsThemed())
        return CQKVDefaultTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
    CRect rc = pControl->GetRect();
    CRect rcRow = pControl->GetRowRect();
    BOOL bWrap = pControl->GetWrap();
    HDC hDC = pDC->GetSafeHdc();
    if (pBar->GetType() == qkvBarTypePopup)
    {
        if (pBar->GetPosition() != qkvBarPopup || !m_themeMenu.IsAppThemed() || bWrap)
            return CQKVDefaultTheme::DrawCommandBarSeparator(pDC, pBar, pControl, bDraw);
        // The line lies in the gap above the item and starts to the right of the gutter: for an
        // item whose top is 40, it takes the rows from 32 to 38.
        m_themeMenu.DrawThemeBackground(hDC, kMenuPopupSeparator, 0,
                                        CRect(GetPopupBarGripperWidth(pBar) + rc.left, rc.top - 8, rc.right, rc.top - 2),
                                        NULL);
        return CSize(0, 0);
    }
    int nPosition = pBar->GetPosition();
    if (nPosition == qkvBarLeft || nPosition == qkvBarRight)
    {
        // On a vertical bar a wrap starts a new column, so the separator stands upright beside the
        // row rectangle; otherwise it lies across the bar in the 6 pixels above the control. The
        // part names follow a horizontal bar, which is why the Vert part draws the lying line.
        if (bWrap)
            m_themeToolbar.DrawThemeBackground(hDC, kToolbarSeparator, 0,
                                               CRect(rcRow.right, rcRow.top + 4, rcRow.right + 5, rcRow.bottom), NULL);
        else
            m_themeToolbar.DrawThemeBackground(hDC, kToolbarSeparatorVert, 0,
                                               CRect(rcRow.left, rc.top - 6, rcRow.right, rc.top), NULL);
    }
    else if (bWrap)
    {
        // On a horizontal bar a wrapped separator lies between two rows, in the 5 pixels above the
        // new row.
        m_themeToolbar.DrawThemeBackground(hDC, kToolbarSeparatorVert, 0,
                                           CRect(rcRow.left + 4, rcRow.top - 5, rcRow.right, rcRow.top), NULL);
    }
    else
    {
        // The separator stands in the 6 pixels before the control, over the height of the row: for
        // a control starting at x = 50, it covers 44 to 50.
        m_themeToolbar.DrawThemeBackground(hDC, kToolbarSeparator, 0,
                                           CRect(rc.left - 6, rcRow.top, rc.left, rcRow.bottom), NULL);
    }
    return CSize(0, 0);
}

void CQKVNativeXPTheme::AdjustExcludeRect(CRect& rc, CQKVControl* pControl, BOOL bVertical)
{
    (void)bVertical;
    CQKVCommandBar* pBar = pControl->GetParent();
    if (!pBar || pControl->GetType() == qkvControlTypeComboBox)
        return;
    // The negative first value narrows the rectangle by 3 on each side, while the second makes it
    // 3 taller at top and bottom: (10, 10, 110, 30) becomes (13, 7, 107, 33). Combo boxes and
    // controls on other bar types keep their rectangle.
    if (pBar->GetType() == qkvBarTypePopup)
        rc.InflateRect(-3, 3);
}

void CQKVNativeXPTheme::FillPopupBarGripper(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpanded)
{
    (void)bExpanded;
    if (m_themeMenu.IsAppThemed())
        m_themeMenu.DrawThemeBackground(pDC->GetSafeHdc(), kMenuPopupGutter, 0, CRect(x, y, x + cx, y + cy), NULL);
}

// ---------------------------------------------------------------------------------------------------------------
// States

// Draws the highlight behind a control with the system's visual style: menu items with the theme's
// menu item part (the check background for checked items), other controls as tool bar buttons in the
// state the control is in. Without a theme it is the classic look's.
void CQKVNativeXPTheme::DrawRectangle(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled,
                                      BOOL bChecked, BOOL bPopuped, int barType, int barPosition)
{
    if (!IsThemed())
    {
        CQKVDefaultTheme::DrawRectangle(pDC, rc, bSelected, bPressed, bEnabled, bChecked, bPopuped, barType,
                                        barPosition);
        return;
    }
    HDC hDC = pDC->GetSafeHdc();
    if (barType == qkvBarTypePopup && !bChecked)
    {
        // An unchecked menu item gets a background only while selected or pressed. In the normal
        // state nothing is painted, and the menu background stays visible.
        if (bSelected || bPressed)
        {
            if (m_themeMenu.IsAppThemed())
                m_themeMenu.DrawThemeBackground(hDC, kMenuPopupItem, 2, rc, NULL);
            else
                Rectangle(pDC, rc, COLOR_HIGHLIGHT, COLOR_MENUHILIGHT);
        }
        return;
    }
    // A checked item that fails this test, for example because the menu class is not open, goes on
    // and is drawn as a tool bar button.
    if (barType == qkvBarTypePopup && barPosition == qkvBarPopup && m_bFullRowPopupHighlight &&
        m_themeMenu.IsAppThemed())
    {
        m_themeMenu.DrawThemeBackground(hDC, kMenuPopupCheckBackground, bEnabled ? 2 : 1, rc, NULL);
        return;
    }
    // On an enabled control the check value 2 gets no checked face. The test stands after the menu
    // branch, so a themed menu item with this value still has its check background.
    if (bEnabled && bChecked == 2)
        bChecked = FALSE;
    int nState;
    if (bEnabled)
    {
        // The order decides: an open popup looks pressed whatever else is set, then a checked
        // button not being pressed gets 5, or 6 when selected. Otherwise a pressed value of 1
        // needs the selection as well to give 3, and without it the state is 1; pressed values 2
        // and 3 give 3 either way.
        if (bPopuped)
            nState = 3;
        else if (bChecked && !bPressed)
            nState = bSelected ? 6 : 5;
        else if ((bSelected && bPressed) || IsKeyboardState(bPressed))
            nState = 3;
        else
            nState = bSelected ? 2 : 1;
    }
    else
    {
        nState = bChecked ? 3 : 4;
    }
    m_themeToolbar.DrawThemeBackground(hDC, kToolbarButton, nState, rc, NULL);
}

COLORREF CQKVNativeXPTheme::GetRectangleTextColor(BOOL bSelected, BOOL bPressed, BOOL bEnabled, BOOL bChecked,
                                                  BOOL bPopuped, int barType, int barPosition)
{
    // In themed menus the text colour depends only on the enabled flag, not on selection, because
    // the highlight comes from the style's item part and not from the highlight colour.
    if (barType == qkvBarTypePopup && barPosition == qkvBarPopup && m_themeMenu.IsAppThemed())
        return GetColor(bEnabled ? m_nPopupTextColor : COLOR_GRAYTEXT);
    return CQKVDefaultTheme::GetRectangleTextColor(bSelected, bPressed, bEnabled, bChecked, bPopuped, barType,
                                                   barPosition);
}

// The popup buttons of a flat menu bar: a highlight fill with highlight text while hot, open or pressed.
static BOOL IsFlatMenuBarItem(CQKVNativeXPTheme* pTheme, CQKVControl* pControl)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    return pBar && pBar->GetType() == qkvBarTypeMenuBar && pBar->GetPosition() != qkvBarPopup &&
           pTheme->IsFlatToolBar(pBar) && pControl->GetType() == qkvControlTypePopup && pTheme->IsThemed();
}

void CQKVNativeXPTheme::DrawControlEntry(CDC* pDC, CQKVControl* pControl)
{
    if (!IsFlatMenuBarItem(this, pControl))
    {
        CQKVDefaultTheme::DrawControlEntry(pDC, pControl);
        return;
    }
    // This condition must stay the same as the one in GetControlTextColor. If they differed,
    // highlight text could appear without its fill, or normal text on top of it.
    if (pControl->GetSelected() || pControl->IsPopupOpen() || pControl->GetPressed())
        pDC->FillSolidRect(pControl->GetRect(), GetColor(COLOR_HIGHLIGHT));
}

COLORREF CQKVNativeXPTheme::GetControlTextColor(CQKVControl* pControl)
{
    if (IsFlatMenuBarItem(this, pControl) &&
        (pControl->GetSelected() || pControl->IsPopupOpen() || pControl->GetPressed()))
        return GetColor(COLOR_HIGHLIGHTTEXT);
    return CQKVDefaultTheme::GetControlTextColor(pControl);
}

void CQKVNativeXPTheme::DrawCheckMark(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr)
{
    if (m_themeMenu.IsAppThemed())
        m_themeMenu.DrawThemeBackground(pDC->GetSafeHdc(), kMenuPopupCheck, bEnabled ? 1 : 2, rcCheck, NULL);
    else
        CQKVDefaultTheme::DrawCheckMark(pDC, rcCheck, bEnabled, clr);
}

void CQKVNativeXPTheme::DrawRadioDot(CDC* pDC, CRect rcCheck, BOOL bEnabled, COLORREF clr)
{
    if (m_themeMenu.IsAppThemed())
        m_themeMenu.DrawThemeBackground(pDC->GetSafeHdc(), kMenuPopupCheck, bEnabled ? 3 : 4, rcCheck, NULL);
    else
        CQKVDefaultTheme::DrawRadioDot(pDC, rcCheck, bEnabled, clr);
}

void CQKVNativeXPTheme::DrawSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rcButton)
{
    if (!IsThemed())
    {
        CQKVDefaultTheme::DrawSplitButtonFrame(pDC, pControl, rcButton);
        return;
    }
    // The enabled value is kept as a number because the drop-down part below tests it for 4; the
    // other flags are reduced to yes or no.
    int nEnabled = pControl->GetEnabled();
    BOOL bSelected = pControl->GetSelected() != 0, bPressed = pControl->GetPressed() != 0;
    BOOL bPopuped = pControl->IsPopupOpen();
    // The first match wins, so a checked button that is also selected keeps 5. The last 12 pixels
    // form the drop-down part, which takes the same state except that an open popup shows it as
    // pressed: the main part then has 2 and the arrow 3.
    int s = !nEnabled ? 4 : (bPressed && bSelected) ? 3 : pControl->GetChecked() ? 5 : (bPopuped || bSelected) ? 2 : 1;
    HDC hDC = pDC->GetSafeHdc();
    m_themeToolbar.DrawThemeBackground(hDC, kToolbarSplitButton, s,
                                       CRect(rcButton.left, rcButton.top, rcButton.right - 12, rcButton.bottom), NULL);
    m_themeToolbar.DrawThemeBackground(hDC, kToolbarSplitDropDown, nEnabled == 4 ? 4 : bPopuped ? 3 : s,
                                       CRect(rcButton.right - 12, rcButton.top, rcButton.right, rcButton.bottom),
                                       NULL);
}

void CQKVNativeXPTheme::DrawControlEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected)
{
    if (!m_themeComboBox.IsAppThemed())
    {
        CQKVDefaultTheme::DrawControlEditFrame(pDC, rc, bEnabled, bSelected);
        return;
    }
    COLORREF clr;
    // The frame is a single line in the combo box style's border colour, with the shadow colour if
    // the style names none. Selection does not change it.
    if (FAILED(m_themeComboBox.GetThemeColor(1, bEnabled ? 1 : 4, kPropBorderColor, &clr)))
        clr = GetColor(COLOR_3DSHADOW);
    pDC->Draw3dRect(rc, clr, clr);
}

void CQKVNativeXPTheme::DrawControlComboButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped)
{
    if (!m_themeComboBox.IsAppThemed())
    {
        CQKVDefaultTheme::DrawControlComboButton(pDC, rc, bEnabled, bSelected, bDropped);
        return;
    }
    // Disabled outranks dropped, and dropped outranks selected.
    int nState = !bEnabled ? 4 : bDropped ? 3 : bSelected ? 2 : 1;
    m_themeComboBox.DrawThemeBackground(pDC->GetSafeHdc(), 1, nState,
                                        CRect(rc.left - 2, rc.top + 1, rc.right - 1, rc.bottom - 1), NULL);
}

void CQKVNativeXPTheme::DrawControlEditSpin(CDC* pDC, CQKVControlEdit* pEdit)
{
    if (!IsThemed() || !m_themeSpin.IsAppThemed())
    {
        CQKVDefaultTheme::DrawControlEditSpin(pDC, pEdit);
        return;
    }
    CRect rcSpin = pEdit->GetSpinButtonsRect();
    // With an odd height the lower button gets the extra pixel: for rows 0 to 19 the middle is 9,
    // which makes the halves 9 and 10 high.
    int nMid = rcSpin.CenterPoint().y;
    BOOL bEnabled = pEdit->GetEnabled() != 0;
    int nSelected = pEdit->GetSelected(), nPressed = pEdit->GetPressed();
    // Selected and pressed 4 name the upper half, 5 the lower one.
    auto state = [&](int nHalf) {
        // With selected and pressed both 4, the upper button gets 3 and the lower one 1; with only
        // selected at 4, the upper one gets 2. A disabled field shows both as 4.
        if (!bEnabled)
            return 4;
        if (nSelected && nPressed == nHalf)
            return 3;
        return nSelected == nHalf ? 2 : 1;
    };
    HDC hDC = pDC->GetSafeHdc();
    m_themeSpin.DrawThemeBackground(hDC, kSpinUp, state(4), CRect(rcSpin.left, rcSpin.top, rcSpin.right, nMid), NULL);
    m_themeSpin.DrawThemeBackground(hDC, kSpinDown, state(5), CRect(rcSpin.left, nMid, rcSpin.right, rcSpin.bottom),
                                    NULL);
}

CSize CQKVNativeXPTheme::DrawSpecialControl(CDC* pDC, int nKind, CQKVControl* pButton, CQKVCommandBar* pBar,
                                            BOOL bDraw, LPVOID lpParam)
{
    // For kinds 2 and 3 the classic look is skipped and its own base class draws, as long as the
    // tool bar class is open.
    if ((nKind == 2 || nKind == 3) && m_themeToolbar.IsAppThemed())
        return CQKVPaintManager::DrawSpecialControl(pDC, nKind, pButton, pBar, bDraw, lpParam);
    return CQKVDefaultTheme::DrawSpecialControl(pDC, nKind, pButton, pBar, bDraw, lpParam);
}
