/*
 * Runs a status bar made of panes: it measures and places them, paints them, and turns mouse and
 * command-update messages into changes of pane state. A pane's setters report to the bar, whose
 * RecalcLayout computes the pane rectangles that painting, hit testing and tooltips then read.
 * Marked-up panes share one context owned by the bar, so their elements must be released before
 * that context is. A press goes to the hot pane, is followed in a loop that holds the capture, and
 * ends as a WM_COMMAND to the parent. The shown or hidden state of panes can be saved as a list of
 * id=flag pairs.
 */
#include "commandbars/bars/QKVStatusBar.h"

#include <framework/WinApp.h>

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVMarkupServices.h"
#include "common/QKVPropExchange.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "QKVCommandBarsResource.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CQKVStatusBarPane, CCmdTarget)
IMPLEMENT_DYNAMIC(CQKVStatusBar, CControlBar)

namespace
{
const TCHAR kStatusBarClass[] = _T("QKVStatusBar");
const UINT kSetMinHeight = 0x0408;   // SB_SETMINHEIGHT
} // namespace

// --- pane --------------------------------------------------------------------------------------------

CQKVStatusBarPane::CQKVStatusBarPane()
    : m_nID(0), m_nWidth(0), m_nStyle(0), m_nState(0), m_clrText((COLORREF)-1), m_clrBackground((COLORREF)-1),
      m_rcPane(0, 0, 0, 0), m_hwndChild(NULL), m_bAutoDeleteChild(FALSE), m_pChild(NULL), m_nAlignment(0),
      m_pStatusBar(NULL), m_nIndex(-1), m_nIconId(-1), m_rcPadding(3, 1, 3, 1), m_rcMargins(0, 0, 0, 0),
      m_bButton(FALSE), m_bPressed(FALSE), m_bBeginGroup(TRUE), m_nComputedWidth(0), m_bCustomizable(TRUE),
      m_nBestFit(-1), m_hBestFitFont(NULL), m_pMarkupUIElement(NULL)
{
}

// The pane owns the child's window and destroys it in either case; m_bAutoDeleteChild decides only
// whether the CWnd object is deleted as well.
CQKVStatusBarPane::~CQKVStatusBarPane()
{
    if (m_hwndChild && ::IsWindow(m_hwndChild))
        ::DestroyWindow(m_hwndChild);
    if (m_bAutoDeleteChild)
        delete m_pChild;
    QKVGetMarkupServices()->pfnReleaseElement(&m_pMarkupUIElement);
}

// Rebuilds the parsed element from the text in the bar's present context. With no bar, no context
// or an empty text the element just stays released, so clearing m_pStatusBar and calling this
// detaches a pane from the markup. The cached width goes too, as marked-up and plain text measure
// differently.
void CQKVStatusBarPane::UpdateMarkup()
{
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    pServices->pfnReleaseElement(&m_pMarkupUIElement);
    CQKVMarkupContext* pContext = m_pStatusBar ? m_pStatusBar->m_pMarkupContext : NULL;
    if (pContext && !m_strText.IsEmpty())
        m_pMarkupUIElement = pServices->pfnParseText(pContext, QKVMarkupEncodeText(m_strText));
    m_nBestFit = -1;
}

void CQKVStatusBarPane::SetChild(CWnd* pWnd, BOOL bAutoDelete)
{
    m_pChild = pWnd;
    // The handle is read at this moment: a pWnd whose window does not exist yet leaves m_hwndChild
    // NULL, and the layout passes over the child.
    m_hwndChild = pWnd ? pWnd->GetSafeHwnd() : NULL;
    m_bAutoDeleteChild = bAutoDelete;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarPane::SetText(LPCTSTR lpszText)
{
    CString strText(lpszText ? lpszText : _T(""));
    if (strText == m_strText)
        return;
    // The old width has to be measured before the text is replaced, for OnPaneTextChanged to
    // compare with. A fixed-width or detached pane has no use for it and gets 0.
    int nOldBestFit = m_nWidth > 0 || !m_pStatusBar ? 0 : BestFit();
    m_strText = strText;
    UpdateMarkup();
    if (m_pStatusBar && IsVisible())
        m_pStatusBar->OnPaneTextChanged(this, nOldBestFit);
}

void CQKVStatusBarPane::SetStyle(UINT nStyle)
{
    // Command updates set the same style again and again while the program idles; leaving here
    // spares a repaint each time.
    if (nStyle == m_nStyle)
        return;
    BOOL bStretchChanged = ((nStyle ^ m_nStyle) & SBPS_STRETCH) != 0;
    m_nStyle = nStyle;
    if (bStretchChanged && m_pStatusBar)
        m_pStatusBar->RecalcLayout();
    Redraw();
}

void CQKVStatusBarPane::SetEnabled(BOOL bEnabled)
{
    SetStyle(bEnabled ? m_nStyle & ~SBPS_DISABLED : m_nStyle | SBPS_DISABLED);
}

void CQKVStatusBarPane::SetVisible(BOOL bVisible)
{
    // Only the hidden bit is touched. stateNoFit belongs to RecalcLayout, which clears it and
    // decides it afresh on each run.
    UINT nState = bVisible ? m_nState & ~stateHidden : m_nState | stateHidden;
    if (nState == m_nState)
        return;
    m_nState = nState;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

// A width of 0 or less returns the pane to its measured best fit, see GetWidth.
void CQKVStatusBarPane::SetWidth(int nWidth)
{
    m_nWidth = nWidth;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarPane::SetPadding(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_rcPadding.SetRect(cxLeft, cyTop, cxRight, cyBottom);
    m_nBestFit = -1;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarPane::SetMargins(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_rcMargins.SetRect(cxLeft, cyTop, cxRight, cyBottom);
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarPane::SetIconId(int nIconId)
{
    m_nIconId = nIconId;
    m_nBestFit = -1;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarPane::SetBeginGroup(BOOL bBeginGroup)
{
    m_bBeginGroup = bBeginGroup;
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarPane::SetTextFont(const LOGFONT* lpLogFont)
{
    // The old font must go first, because a font object takes a new handle only when it holds
    // none. With a NULL lpLogFont it stays empty and GetTextFont falls back to the bar's font.
    m_fntText.DeleteObject();
    m_nBestFit = -1;
    if (lpLogFont)
        m_fntText.CreateFontIndirect(lpLogFont);
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarPane::Redraw()
{
    if (m_pStatusBar && m_pStatusBar->GetSafeHwnd() && IsVisible())
        m_pStatusBar->InvalidateRect(&m_rcPane, TRUE);
}

int CQKVStatusBarPane::GetWidth()
{
    return m_nWidth > 0 ? m_nWidth : BestFit();
}

CFont* CQKVStatusBarPane::GetTextFont()
{
    // The pane's own font wins, then the bar's; a detached pane without a font of its own has
    // none, so NULL must be expected.
    if (m_fntText.GetSafeHandle())
        return &m_fntText;
    return m_pStatusBar ? m_pStatusBar->GetFont() : NULL;
}

CQKVImageManagerIcon* CQKVStatusBarPane::GetImage()
{
    if (m_nIconId == -1 || !m_pStatusBar)
        return NULL;
    CQKVImageManager* pImageManager = m_pStatusBar->GetImageManager();
    return pImageManager ? pImageManager->GetImage((UINT)m_nIconId, 0) : NULL;
}

// Measures the text once and keeps the result until it is reset to -1 or the font handle differs,
// which also catches a font that changed without notice to the pane. For example, text of 40 with
// padding 3 and 3 and a 16 pixel icon gives 40 + 6 + 16 + 2 = 64; the same icon without text gives
// 6 + 16 = 22.
int CQKVStatusBarPane::BestFit()
{
    CFont* pFont = GetTextFont();
    HFONT hFont = pFont ? (HFONT)pFont->GetSafeHandle() : NULL;
    if (m_nBestFit < 0 || hFont != m_hBestFitFont)
    {
        int nWidth = 0;
        if (m_pMarkupUIElement)
        {
            const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
            // An element exists only while the pane has a bar with a context, so m_pStatusBar
            // needs no test here. The default font is set before each measuring because the
            // context is shared and another pane may have left its own font in it.
            pServices->pfnSetDefaultFont(m_pStatusBar->m_pMarkupContext, hFont, (COLORREF)-1);
            nWidth = pServices->pfnMeasureElement(m_pMarkupUIElement, INT_MAX, INT_MAX).cx;
        }
        else if (!m_strText.IsEmpty())
        {
            CClientDC dc(NULL);
            CQKVFontDC fontDC(&dc, pFont);
            nWidth = dc.GetTextExtent(m_strText).cx;
        }
        // Only the bare text width is cached; padding and icon are added on each call.
        m_nBestFit = nWidth;
        m_hBestFitFont = hFont;
    }
    int nWidth = m_nBestFit + m_rcPadding.left + m_rcPadding.right;
    if (CQKVImageManagerIcon* pImage = GetImage())
        nWidth += pImage->GetWidth() + (m_strText.IsEmpty() ? 0 : 2);
    return nWidth;
}

void CQKVStatusBarPane::Draw(CDC* pDC, CRect rc)
{
    if (m_pStatusBar)
        m_pStatusBar->GetPaintManager()->DrawStatusBarPaneEntry(pDC, rc, this);
}

// Holds a pane's button pressed while the mouse is down: it shows pressed only while the mouse is over it,
// Escape, a right click or a cancel end the press, and other keys are swallowed. TRUE when the button was
// released over the button, which is a click.
BOOL CQKVStatusBarPane::TrackPress(const CRect& rcButton, BOOL& bPressed)
{
    CQKVStatusBar* pBar = m_pStatusBar;
    bPressed = TRUE;
    Redraw();
    pBar->SetCapture();
    BOOL bClick = FALSE;
    // If another window takes the capture, the loop ends and the press does not count as a click.
    while (::GetCapture() == pBar->GetSafeHwnd())
    {
        MSG msg;
        // GetMessage returned 0 for WM_QUIT. The message is posted again so that the program's
        // main loop sees it too and ends.
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_LBUTTONUP)
        {
            // The last mouse move decides whether this is a click. A press without any move
            // counts, as bPressed starts TRUE.
            bClick = bPressed;
            break;
        }
        if (msg.message == WM_RBUTTONDOWN || msg.message == WM_CANCELMODE)
            break;
        if (msg.message == WM_KEYDOWN)
        {
            if (msg.wParam == VK_ESCAPE)
                break;
            continue;   // other keys are swallowed while the button is held
        }
        if (msg.message == WM_MOUSEMOVE)
        {
            CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            // The coordinates belong to the window that the message was sent to, while rcButton is
            // in the bar's client coordinates.
            if (msg.hwnd != pBar->GetSafeHwnd())
                ::MapWindowPoints(msg.hwnd, pBar->GetSafeHwnd(), &pt, 1);
            BOOL bInside = rcButton.PtInRect(pt);
            if (bInside != bPressed)
            {
                bPressed = bInside;
                Redraw();
            }
            // Moves are not dispatched, so the hot pane stays as it is while the button is held.
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // Released only while it is still the bar's; otherwise another window would lose its capture.
    if (::GetCapture() == pBar->GetSafeHwnd())
        ::ReleaseCapture();
    bPressed = FALSE;
    Redraw();
    return bClick;
}

void CQKVStatusBarPane::OnLButtonDown(CPoint point)
{
    (void)point;
    // TrackPress uses the bar and its window without testing them, so they are tested here.
    if (!m_bButton || !m_pStatusBar || !m_pStatusBar->GetSafeHwnd())
        return;
    CQKVStatusBar* pBar = m_pStatusBar;
    // The pane's own flag is handed over, so it holds the pressed state whenever the loop repaints
    // the pane.
    if (TrackPress(m_rcPane, m_bPressed))
        pBar->OnPaneClick(this);
}

// --- switch pane -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CQKVStatusBarSwitchPane, CQKVStatusBarPane)

CQKVStatusBarSwitchPane::CQKVStatusBarSwitchPane()
{
    m_rcPadding.SetRect(0, 0, 0, 0);
    m_bButton = TRUE;   // hot-tracked, so that the switches see the mouse
}

// Throws on a bad index instead of returning NULL. The pointer leads into the array and must not
// be kept across AddSwitch or RemoveAllSwitches.
CQKVStatusBarSwitchPane::SWITCH* CQKVStatusBarSwitchPane::GetSwitch(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSwitchCount())
        AfxThrowInvalidArgException();
    return &m_arrSwitches[(size_t)nIndex];
}

void CQKVStatusBarSwitchPane::AddSwitch(UINT nID)
{
    SWITCH sw = {};
    sw.nID = nID;
    sw.bEnabled = TRUE;
    m_arrSwitches.push_back(sw);
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarSwitchPane::RemoveAllSwitches()
{
    m_arrSwitches.clear();
    if (m_pStatusBar)
        m_pStatusBar->RecalcLayout();
}

void CQKVStatusBarSwitchPane::SetChecked(UINT nID)
{
    // The switches act as a group with one choice: checking one id unchecks the others, and an id
    // that no switch has unchecks them all.
    for (SWITCH& sw : m_arrSwitches)
        sw.bChecked = sw.nID == nID;
    Redraw();
}

// Passing a NULL device context asks the paint manager for the width alone. Without a bar each
// switch gets kSwitchWidth, stored in the switch as well, because GetSwitchRect adds up those
// stored widths.
int CQKVStatusBarSwitchPane::GetWidth()
{
    if (m_pStatusBar)
        return m_pStatusBar->GetPaintManager()->DrawStatusBarSwitchPane(NULL, CRect(0, 0, 0, 0), this);
    int nWidth = 0;
    for (SWITCH& sw : m_arrSwitches)
    {
        sw.nWidth = kSwitchWidth;
        nWidth += sw.nWidth;
    }
    return nWidth;
}

// Adds the widths of the switches before nIndex to the pane's inner left edge. In a bordered pane
// that starts at 10, with switches 20 wide, switch 2 runs from 11 + 40 = 51 to 71. An index out of
// range gives a rectangle of no width, which no point can hit.
CRect CQKVStatusBarSwitchPane::GetSwitchRect(int nIndex) const
{
    CRect rc = m_rcPane;
    if (!(m_nStyle & SBPS_NOBORDERS))
        rc.DeflateRect(1, 1);
    int x = rc.left;
    for (int i = 0; i < nIndex && i < GetSwitchCount(); i++)
        x += m_arrSwitches[(size_t)i].nWidth;
    int nWidth = nIndex >= 0 && nIndex < GetSwitchCount() ? m_arrSwitches[(size_t)nIndex].nWidth : 0;
    return CRect(x, rc.top, x + nWidth, rc.bottom);
}

int CQKVStatusBarSwitchPane::HitTestSwitch(CPoint point) const
{
    for (int i = 0; i < GetSwitchCount(); i++)
        if (GetSwitchRect(i).PtInRect(point))
            return i;
    return -1;
}

void CQKVStatusBarSwitchPane::Draw(CDC* pDC, CRect rc)
{
    // The switches lie inside the pane's edge, where GetSwitchRect finds them.
    if (!(m_nStyle & SBPS_NOBORDERS))
        rc.DeflateRect(1, 1);
    if (m_pStatusBar)
        m_pStatusBar->GetPaintManager()->DrawStatusBarSwitchPane(pDC, rc, this);
}

// Moves the highlight to the switch under the mouse and repaints once if anything changed. The bar
// sends (-1, -1) when the mouse leaves, which hits no switch and so clears the highlight. A
// disabled switch is never highlighted.
void CQKVStatusBarSwitchPane::OnMouseMove(CPoint point)
{
    int nHit = HitTestSwitch(point);
    BOOL bChanged = FALSE;
    for (int i = 0; i < GetSwitchCount(); i++)
    {
        BOOL bHighlighted = i == nHit && m_arrSwitches[(size_t)i].bEnabled;
        bChanged |= m_arrSwitches[(size_t)i].bHighlighted != bHighlighted;
        m_arrSwitches[(size_t)i].bHighlighted = bHighlighted;
    }
    if (bChanged)
        Redraw();
}

void CQKVStatusBarSwitchPane::OnLButtonDown(CPoint point)
{
    int nHit = HitTestSwitch(point);
    if (nHit == -1 || !m_arrSwitches[(size_t)nHit].bEnabled || !m_pStatusBar || !m_pStatusBar->GetSafeHwnd())
        return;
    CQKVStatusBar* pBar = m_pStatusBar;
    BOOL bPressed = FALSE;
    // The id is copied before the loop, so the click names the switch that was pressed whatever
    // happens to the array meanwhile.
    UINT nID = m_arrSwitches[(size_t)nHit].nID;
    // The record may move while the loop dispatches; track a local flag and mirror it.
    m_arrSwitches[(size_t)nHit].bPressed = TRUE;
    BOOL bClick = TrackPress(GetSwitchRect(nHit), bPressed);
    // Cleared in all switches, since nHit may no longer name the same record after the loop.
    for (SWITCH& sw : m_arrSwitches)
        sw.bPressed = FALSE;
    if (bClick)
        pBar->OnSwitchClick(this, nID);
}

// --- command update ----------------------------------------------------------------------------------

void CQKVStatusBar::CStatusCmdUI::Enable(BOOL bOn)
{
    // Records that a handler has set the state, which the framework's CCmdUI looks at before it
    // would disable an item by itself.
    m_bEnableChanged = TRUE;
    CQKVStatusBar* pBar = static_cast<CQKVStatusBar*>(m_pOther);
    if (CQKVStatusBarPane* pPane = pBar->GetPane((int)m_nIndex))
        pPane->SetStyle(bOn ? pPane->GetStyle() & ~SBPS_DISABLED : pPane->GetStyle() | SBPS_DISABLED);
}

// A check shows as a popped-out pane. Any value but 0 counts, so the indeterminate 2 looks the
// same as 1.
void CQKVStatusBar::CStatusCmdUI::SetCheck(int nCheck)
{
    CQKVStatusBar* pBar = static_cast<CQKVStatusBar*>(m_pOther);
    if (CQKVStatusBarPane* pPane = pBar->GetPane((int)m_nIndex))
        pPane->SetStyle(nCheck ? pPane->GetStyle() | SBPS_POPOUT : pPane->GetStyle() & ~SBPS_POPOUT);
}

void CQKVStatusBar::CStatusCmdUI::SetText(LPCTSTR lpszText)
{
    CQKVStatusBar* pBar = static_cast<CQKVStatusBar*>(m_pOther);
    // Goes through the pane's SetText, where an unchanged text ends the work at once; these
    // updates come often.
    pBar->SetPaneText((int)m_nIndex, lpszText);
}

// --- bar ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQKVStatusBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_ERASEBKGND()
    ON_WM_NCCALCSIZE()
    ON_WM_NCHITTEST()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SYSCOMMAND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONUP()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
    ON_MESSAGE(kSetMinHeight, OnSetMinHeight)
END_MESSAGE_MAP()

CQKVStatusBar::CQKVStatusBar()
    : m_nMinHeight(20), m_bDrawDisabledText(TRUE), m_pHotPane(NULL), m_bShowSizeGripper(FALSE), m_nGroupGap(2),
      m_bCustomizable(FALSE), m_pCommandBars(NULL), m_pToolTipContext(new CQKVToolTipContext()),
      m_nRibbonDividerIndex(0), m_pMarkupContext(NULL)
{
    // The top border of 2 matches the 2 pixels that OnNcCalcSize gives back to the client area.
    SetBorders(0, 2, 0, 0);
}

CQKVStatusBar::~CQKVStatusBar()
{
    // The panes must go first: RemoveAll releases their markup elements, which belong to the
    // context released at the end.
    RemoveAll();
    if (m_pToolTipContext)
        m_pToolTipContext->InternalRelease();
    QKVGetMarkupServices()->pfnReleaseContext(&m_pMarkupContext);
}

void CQKVStatusBar::EnableMarkup(BOOL bEnable)
{
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    if (bEnable == (m_pMarkupContext != NULL))
        return;
    // The panes' elements belong to the old context: parse again (or drop them) before it goes.
    CQKVMarkupContext* pOld = m_pMarkupContext;
    // The new context, or NULL, has to be in place before the loop, because UpdateMarkup reads it
    // from the bar.
    m_pMarkupContext = bEnable ? pServices->pfnCreateContext(m_hWnd) : NULL;
    for (int i = 0; i < GetPaneCount(); i++)
        m_arrPanes[i]->UpdateMarkup();
    pServices->pfnReleaseContext(&pOld);
    RecalcLayout();
}

BOOL CQKVStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CQKVStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // The CBRS bits are meant for the control bar alone. They are kept here and masked out of the
    // window style below, where the same bits could be read as window styles.
    m_dwStyle = dwStyle & CBRS_ALL;
    // Only a parent with a sizing border gets the gripper. Its style is read once, at creation.
    m_bShowSizeGripper = pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME) != 0;
    RegisterWindowClass(NULL, kStatusBarClass, CS_DBLCLKS);
    DWORD dwWndStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER |
                       CCS_NORESIZE;
    return CWnd::Create(kStatusBarClass, NULL, dwWndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CQKVStatusBar::PreCreateWindow(CREATESTRUCT& cs)
{
    // A bottom bar with only a top border draws none: the panes' edges make it.
    if ((m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) == (CBRS_BOTTOM | CBRS_BORDER_TOP))
        m_dwStyle &= ~(CBRS_BORDER_ANY | CBRS_BORDER_3D);
    return CControlBar::PreCreateWindow(cs);
}

int CQKVStatusBar::OnCreate(LPCREATESTRUCT lpcs)
{
    int nResult = CControlBar::OnCreate(lpcs);
    // Markup enabled before the window existed gets a context that knows it (hover, cursor, clicks).
    if (nResult != -1 && m_pMarkupContext)
    {
        // Off and then on, because EnableMarkup(TRUE) alone returns at once while a context
        // exists.
        EnableMarkup(FALSE);
        EnableMarkup(TRUE);
    }
    return nResult;
}

// --- panes -------------------------------------------------------------------------------------------

BOOL CQKVStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    RemoveAll();
    BOOL bResult = TRUE;
    for (int i = 0; i < nIDCount && lpIDArray; i++)
    {
        CQKVStatusBarPane* pPane = new CQKVStatusBarPane();
        pPane->m_nID = lpIDArray[i];
        pPane->m_pStatusBar = this;
        m_arrPanes.Add(pPane);
        if (pPane->m_nID != 0)
        {
            // A missing string stops the build. The panes made so far remain, the one without text
            // included, and are still laid out, but the result is FALSE.
            if (!pPane->m_strText.LoadString(pPane->m_nID))
            {
                bResult = FALSE;
                break;
            }
            pPane->UpdateMarkup();
        }
        else if (i == 0)
        {
            // A leading id of 0 makes the message pane: borderless, stretching, with 1 as the
            // width it starts from before it takes the room left over. An id of 0 further on makes
            // an ordinary empty pane.
            pPane->m_nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
            pPane->m_nWidth = 1;
        }
    }
    RecalcLayout();
    return bResult;
}

CQKVStatusBarPane* CQKVStatusBar::AddIndicator(UINT nID, int nIndex)
{
    return AddIndicator(new CQKVStatusBarPane(), nID, nIndex);
}

// The bar takes over the caller's reference without adding one, and gives it up when the pane is
// removed. An index below 0 or past the end appends. Unlike in SetIndicators, a missing string is
// no failure: the pane keeps the text it came with.
CQKVStatusBarPane* CQKVStatusBar::AddIndicator(CQKVStatusBarPane* pPane, UINT nID, int nIndex)
{
    if (!pPane)
        return NULL;
    pPane->m_nID = nID;
    pPane->m_pStatusBar = this;
    if (nID != 0)
    {
        CString strText;
        if (strText.LoadString(nID))
            pPane->m_strText = strText;
    }
    pPane->UpdateMarkup();
    if (nIndex < 0 || nIndex > GetPaneCount())
        nIndex = GetPaneCount();
    m_arrPanes.InsertAt(nIndex, pPane);
    RecalcLayout();
    return pPane;
}

BOOL CQKVStatusBar::RemoveIndicator(UINT nID)
{
    int nIndex = CommandToIndex(nID);
    if (nIndex == -1)
        return FALSE;
    CQKVStatusBarPane* pPane = m_arrPanes[nIndex];
    m_arrPanes.RemoveAt(nIndex);
    if (m_pHotPane == pPane)
        m_pHotPane = NULL;
    // Cleared before UpdateMarkup, so that the element is released and not parsed again. Someone
    // else may still hold the pane, such as an entry of the customize popup, and must find it
    // detached from the bar.
    pPane->m_pStatusBar = NULL;
    pPane->UpdateMarkup();
    // This may delete the pane, so it comes after the array and m_pHotPane have let go of it.
    pPane->InternalRelease();
    RecalcLayout();
    return TRUE;
}

void CQKVStatusBar::RemoveAll()
{
    for (int i = 0; i < GetPaneCount(); i++)
    {
        m_arrPanes[i]->m_pStatusBar = NULL;
        m_arrPanes[i]->UpdateMarkup();
        m_arrPanes[i]->InternalRelease();
    }
    // Emptied before RecalcLayout, which would otherwise walk over released panes.
    m_arrPanes.RemoveAll();
    m_pHotPane = NULL;
    RecalcLayout();
}

CQKVStatusBarPane* CQKVStatusBar::GetPane(int nIndex) const
{
    // NULL for a bad index is what lets the calls by index, and the command update, skip a pane
    // that is not there.
    return nIndex >= 0 && nIndex < GetPaneCount() ? m_arrPanes[nIndex] : NULL;
}

CQKVStatusBarPane* CQKVStatusBar::FindPane(UINT nID) const
{
    int nIndex = CommandToIndex(nID);
    return nIndex == -1 ? NULL : m_arrPanes[nIndex];
}

// Finds the first pane with the id. Ids may repeat, as several panes can have 0, and the text
// messages rely on getting the first of those.
int CQKVStatusBar::CommandToIndex(UINT nID) const
{
    for (int i = 0; i < GetPaneCount(); i++)
        if (m_arrPanes[i]->m_nID == nID)
            return i;
    return -1;
}

UINT CQKVStatusBar::GetPaneStyle(int nIndex) const
{
    CQKVStatusBarPane* pPane = GetPane(nIndex);
    return pPane ? pPane->GetStyle() : 0;
}

void CQKVStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (CQKVStatusBarPane* pPane = GetPane(nIndex))
        pPane->SetStyle(nStyle);
}

BOOL CQKVStatusBar::SetPaneText(int nIndex, LPCTSTR lpszText)
{
    CQKVStatusBarPane* pPane = GetPane(nIndex);
    if (!pPane)
        return FALSE;
    pPane->SetText(lpszText);
    return TRUE;
}

CString CQKVStatusBar::GetPaneText(int nIndex) const
{
    CQKVStatusBarPane* pPane = GetPane(nIndex);
    return pPane ? pPane->GetText() : CString();
}

// The new text is already set and the cached width dropped, so BestFit measures afresh. A best fit
// of 48 before and after repaints this pane alone; going from 48 to 55 would shift its neighbours,
// so the whole row is placed again.
void CQKVStatusBar::OnPaneTextChanged(CQKVStatusBarPane* pPane, int nOldBestFit)
{
    // A fixed-width pane, or one whose best fit stays, needs only a redraw; anything else moves the row.
    if (pPane->m_nWidth > 0 || pPane->BestFit() == nOldBestFit)
        pPane->Redraw();
    else
        RecalcLayout();
}

// --- look --------------------------------------------------------------------------------------------

CQKVPaintManager* CQKVStatusBar::GetPaintManager() const
{
    return m_pCommandBars ? m_pCommandBars->GetPaintManager() : CQKVPaintManager::GetGlobal();
}

CQKVImageManager* CQKVStatusBar::GetImageManager() const
{
    return m_pCommandBars ? m_pCommandBars->GetImageManager() : QKVGetImageManager();
}

CFont* CQKVStatusBar::GetFont()
{
    if (m_font.GetSafeHandle())
        return &m_font;
    // Asked for on each call and not stored, so a change of the paint manager's font reaches the
    // panes through the handle test in BestFit.
    return &GetPaintManager()->m_fontStatus;
}

void CQKVStatusBar::SetFont(CFont* pFont, BOOL bRedraw)
{
    m_font.DeleteObject();
    LOGFONT lf;
    // The description is copied into a font of the bar's own, so the caller keeps pFont. With NULL
    // the bar goes back to the paint manager's font.
    if (pFont && pFont->GetSafeHandle() && pFont->GetLogFont(&lf))
        m_font.CreateFontIndirect(&lf);
    for (int i = 0; i < GetPaneCount(); i++)
        m_arrPanes[i]->m_nBestFit = -1;   // a new font may come back with the old handle
    RecalcLayout();
    if (bRedraw && GetSafeHwnd())
        Invalidate(FALSE);
}

// --- layout ------------------------------------------------------------------------------------------

BOOL CQKVStatusBar::IsParentMaximized() const
{
    // A maximized frame cannot be sized by its corner, so layout, painting and hit testing ask
    // this before they allow for the gripper.
    CWnd* pParent = GetParent();
    return pParent && pParent->IsZoomed();
}

BOOL CQKVStatusBar::IsRibbonLook() const
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    return pPaintManager && pPaintManager->GetCurrentTheme() == 6;
}

BOOL CQKVStatusBar::IsInFrameSkinStatusBar() const
{
    CWnd* pParent = GetParent();
    if (!IsRibbonLook() || !pParent)
        return FALSE;
    CQKVOffice2007FrameHook* pSkin = CQKVOffice2007FrameHook::FromWindow(pParent->m_hWnd);
    return pSkin && pSkin->HasFrameStatusBar();
}

// The height is that of one line of text plus all borders, raised to the larger of the two
// minimums. With text 13, paint margins 1 and 1, two system borders of 1 and the top border 2 it
// comes to 19, which the initial minimum of 20 raises to 20. The width 32767 asks for all the room
// there is.
CSize CQKVStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    (void)bStretch;
    (void)bHorz;
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CClientDC dc(NULL);
    CQKVFontDC fontDC(&dc, GetFont());
    int nHeight = dc.GetTextExtent(_T("X"), 1).cy + pPaintManager->m_rcStatusBarBorder.top +
                  pPaintManager->m_rcStatusBarBorder.bottom + 2 * ::GetSystemMetrics(SM_CYBORDER) + m_cyTopBorder +
                  m_cyBottomBorder;
    nHeight = std::max(nHeight, m_nMinHeight);
    nHeight = std::max(nHeight, pPaintManager->m_nStatusBarMinHeight);
    return CSize(32767, nHeight);
}

// Takes the bar's borders, the paint manager's margins and the gripper's column off rect.
// RecalcLayout calls it with the real window size, OnNcCalcSize with an empty rectangle to learn
// the insets alone, so it must go on working by offsets.
void CQKVStatusBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    CControlBar::CalcInsideRect(rect, bHorz);
    const CRect& rcMargins = GetPaintManager()->m_rcStatusBarBorder;
    rect.left += rcMargins.left;
    rect.top += rcMargins.top;
    rect.right -= rcMargins.right;
    rect.bottom -= rcMargins.bottom;
    // The gripper keeps its column free.
    if (m_bShowSizeGripper && !IsParentMaximized())
        rect.right -= 2 * ::GetSystemMetrics(SM_CXBORDER) + m_cxRightBorder + ::GetSystemMetrics(SM_CXVSCROLL);
}

void CQKVStatusBar::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp)
{
    (void)bCalcValidRects;
    // An empty rectangle comes back holding just the insets: positive at left and top, negative at
    // right and bottom, ready to be added to the proposed rectangle. A top inset of 3 becomes 1
    // below, so the client area starts 1 pixel down.
    CRect rect(0, 0, 0, 0);
    CalcInsideRect(rect, TRUE);
    rect.top -= 2;   // the client area keeps 2 pixels of the top border for the panes' edges
    // and the gripper's column, where the gripper is drawn
    if (m_bShowSizeGripper && !IsParentMaximized())
        rect.right += 2 * ::GetSystemMetrics(SM_CXBORDER) + m_cxRightBorder + ::GetSystemMetrics(SM_CXVSCROLL);
    RECT& rc = lpncsp->rgrc[0];
    rc.left += rect.left;
    rc.top += rect.top;
    rc.right += rect.right;
    rc.bottom += rect.bottom;
    // A window smaller than its insets would give a negative size; it ends as an empty client
    // area.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
}

// Places the visible panes from the left: each as wide as it asks (with its margins, borders and the
// gap before a new group), the room left over shared among the stretching panes. The first pane that
// does not fit and every pane after it are marked as not fitting and get no rectangle, so a narrow bar
// drops its last panes whole instead of squeezing them all. Child windows of panes follow their panes.
void CQKVStatusBar::RecalcLayout()
{
    // The setters call this freely before the window exists; the first WM_SIZE does the work then.
    if (!GetSafeHwnd())
        return;
    // The inside rectangle in client coordinates (the client area starts 2 pixels above it).
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CRect rcInside(0, 0, rcWindow.Width(), rcWindow.Height());
    CalcInsideRect(rcInside, TRUE);
    CRect rcClient;
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    // Moves the rectangle from window to client coordinates. If the client area starts 1 pixel
    // below the window's top, an inside top of 3 becomes 2.
    rcInside.OffsetRect(rcWindow.left - rcClient.left, rcWindow.top - rcClient.top);

    // The first pass only measures: it takes each visible pane's needs off the width and counts
    // the stretching ones. The result falls below 0 when the bar is too narrow, and then nothing
    // is shared out.
    int nRemaining = rcInside.Width();
    int nStretch = 0;
    BOOL bGap = FALSE, bAnyVisible = FALSE;
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = m_arrPanes[i];
        pPane->m_nState &= ~CQKVStatusBarPane::stateNoFit;
        pPane->m_nIndex = i;
        // The gap waits for the next visible pane, so a group whose first pane is hidden still
        // stands apart. Nothing visible before it means no gap at the left end.
        if (pPane->m_bBeginGroup && bAnyVisible)
            bGap = TRUE;
        if (!pPane->IsVisible())
            continue;
        bAnyVisible = TRUE;
        int nWidth = pPane->GetWidth();
        // Stored for the second pass, so that both passes work with the same number.
        pPane->m_nComputedWidth = nWidth;
        if (pPane->m_nStyle & SBPS_STRETCH)
            nStretch++;
        // For example, in 300 pixels a borderless stretching pane of width 1 and a bordered one of
        // 60 that begins a group leave 300 - 1 - (60 + 2 + 2) = 235. The second pass then ends the
        // first pane at 1 + 235 = 236, starts the other at 238 and ends it at 300.
        nRemaining -= pPane->m_rcMargins.right + ((pPane->m_nStyle & SBPS_NOBORDERS) ? 0 : 2) +
                      pPane->m_rcMargins.left + (bGap ? m_nGroupGap : 0) + nWidth;
        bGap = FALSE;
    }

    int x = rcInside.left;
    BOOL bNoFit = FALSE;
    bGap = FALSE;
    bAnyVisible = FALSE;
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = m_arrPanes[i];
        if (bNoFit)
            pPane->m_nState |= CQKVStatusBarPane::stateNoFit;
        if (pPane->m_bBeginGroup && bAnyVisible)
            bGap = TRUE;
        if (!pPane->IsVisible())
        {
            pPane->m_rcPane.SetRectEmpty();
            continue;
        }
        bAnyVisible = TRUE;
        if (bGap)
            x += m_nGroupGap;
        bGap = FALSE;
        int nRight = x + pPane->m_nComputedWidth + ((pPane->m_nStyle & SBPS_NOBORDERS) ? 0 : 2) +
                     pPane->m_rcMargins.left;
        BOOL bStretchPane = (pPane->m_nStyle & SBPS_STRETCH) != 0;
        if (bStretchPane && nRemaining > 0 && nStretch > 0)
        {
            // Dividing what is left by the panes still waiting uses up the rounding remainder: 100
            // among three gives 33, 33 and 34.
            int nShare = nRemaining / nStretch;
            nRight += nShare;
            nRemaining -= nShare;
            nStretch--;
        }
        if (nRight > rcInside.right)
        {
            // A stretching pane gives way instead of dropping out: it is cut at the inside edge.
            if (bStretchPane)
                nRight = rcInside.right;
            else
            {
                pPane->m_nState |= CQKVStatusBarPane::stateNoFit;
                pPane->m_rcPane.SetRectEmpty();
                bNoFit = TRUE;
                continue;
            }
        }
        pPane->m_rcPane.SetRect(x, rcInside.top + pPane->m_rcMargins.top, nRight,
                                rcInside.bottom - pPane->m_rcMargins.bottom);
        x = nRight + pPane->m_rcMargins.right;
    }

    // The rectangles have moved, so the pane under the mouse may be another one; the next mouse
    // move finds it.
    m_pHotPane = NULL;
    Invalidate(FALSE);

    // The child windows follow only now that all rectangles are final. A child in a pane without a
    // rectangle is hidden, and one in a bordered pane is inset so that it does not cover the edge.
    int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = m_arrPanes[i];
        if (!pPane->m_hwndChild || !::IsWindow(pPane->m_hwndChild))
            continue;
        if (pPane->m_rcPane.IsRectEmpty() || !pPane->IsVisible())
        {
            ::ShowWindow(pPane->m_hwndChild, SW_HIDE);
            continue;
        }
        CRect rc = pPane->m_rcPane;
        if (!(pPane->m_nStyle & SBPS_NOBORDERS))
            rc.DeflateRect(cxEdge, cxEdge);
        ::SetWindowPos(pPane->m_hwndChild, NULL, rc.left, rc.top, rc.Width(), rc.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ::InvalidateRect(pPane->m_hwndChild, NULL, FALSE);
    }
}

void CQKVStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CQKVStatusBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    CControlBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, without which the client area would
    // keep the insets of the old style.
    if (GetSafeHwnd())
        SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CQKVStatusBar::OnWindowPosChanging(WINDOWPOS* lpWndPos)
{
    // The control bar's handling must not see the border bits.
    DWORD dwStyle = m_dwStyle;
    m_dwStyle &= ~CBRS_BORDER_ANY;
    CControlBar::OnWindowPosChanging(lpWndPos);
    m_dwStyle = dwStyle;
}

void CQKVStatusBar::OnWindowPosChanged(WINDOWPOS* lpWndPos)
{
    CControlBar::OnWindowPosChanged(lpWndPos);
    // In the ribbon look the frame's skin may draw this bar into the frame's border: the frame's border
    // changes with the bar's showing and hiding.
    CWnd* pParent = GetParent();
    if ((lpWndPos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && pParent && IsRibbonLook())
        pParent->SetWindowPos(NULL, 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// --- drawing -----------------------------------------------------------------------------------------

void CQKVStatusBar::DrawBar(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    pPaintManager->FillStatusBar(pDC, this);

    int nLastVisible = -1;
    for (int i = 0; i < GetPaneCount(); i++)
        if (m_arrPanes[i]->IsVisible())
            nLastVisible = i;

    BOOL bAnyVisible = FALSE, bGroup = FALSE;
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = m_arrPanes[i];
        // Carried over hidden panes just as in RecalcLayout, so a separator is drawn where the
        // layout left a gap.
        if (pPane->m_bBeginGroup && bAnyVisible)
            bGroup = TRUE;
        if (!pPane->IsVisible())
            continue;
        bAnyVisible = TRUE;
        // A bordered pane is already set off by its edge; only a borderless one that begins a
        // group gets a separator.
        if (!(pPane->m_nStyle & SBPS_NOBORDERS))
            pPaintManager->DrawStatusBarPaneBorder(pDC, pPane->m_rcPane, pPane, i == nLastVisible);
        else if (bGroup)
            pPaintManager->DrawStatusBarPaneSeparator(pDC, pPane->m_rcPane, pPane);
        bGroup = FALSE;
        DrawPaneEntry(pDC, i, pPane->m_rcPane);
    }

    if (m_bShowSizeGripper && !IsParentMaximized())
    {
        CRect rcClient;
        GetClientRect(&rcClient);
        DrawSizeGripper(pDC, rcClient);
    }
}

void CQKVStatusBar::DrawPaneEntry(CDC* pDC, int nIndex, CRect rcItem)
{
    if (CQKVStatusBarPane* pPane = GetPane(nIndex))
        pPane->Draw(pDC, rcItem);
}

void CQKVStatusBar::DrawSizeGripper(CDC* pDC, CRect rcClient)
{
    GetPaintManager()->DrawStatusBarGripper(pDC, rcClient);
}

void CQKVStatusBar::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CQKVBufferDC memDC(dc.GetSafeHdc(), rcClient);
    DrawBar(&memDC);
}

LRESULT CQKVStatusBar::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    CDC* pDC = CDC::FromHandle((HDC)wParam);
    if (pDC && GetPaintManager())
        DrawBar(pDC);
    return 1;
}

// DrawBar paints the background together with the panes, so erasing beforehand would only make the
// bar flicker.
BOOL CQKVStatusBar::OnEraseBkgnd(CDC* pDC)
{
    (void)pDC;
    return TRUE;
}

// --- mouse -------------------------------------------------------------------------------------------

CQKVStatusBarPane* CQKVStatusBar::HitTest(CPoint point) const
{
    // Margins and group gaps belong to no pane and give NULL. A pane that did not fit has an empty
    // rectangle, which contains no point.
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = m_arrPanes[i];
        if (pPane->IsVisible() && pPane->m_rcPane.PtInRect(point))
            return pPane;
    }
    return NULL;
}

LRESULT CQKVStatusBar::OnNcHitTest(CPoint point)
{
    if (!m_bShowSizeGripper || IsParentMaximized())
        return HTCLIENT;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    int cxGripper = ::GetSystemMetrics(SM_CXVSCROLL) + m_cxRightBorder + 2 * ::GetSystemMetrics(SM_CXBORDER);
    BOOL bRTL = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    // With a scroll bar width of 17, borders of 1 and no right border the column is 19 wide, so in
    // a window ending at 800 it starts at 781. In a mirrored window it lies at the left, as these
    // are screen coordinates.
    if (bRTL ? point.x < rcWindow.left + cxGripper : point.x >= rcWindow.right - cxGripper)
        return bRTL ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    // Where the skin draws the bar as the frame's bottom, that bottom sizes the frame.
    if (point.y >= rcWindow.bottom - 3 && IsInFrameSkinStatusBar())
        return HTBOTTOM;
    return HTCLIENT;
}

void CQKVStatusBar::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Sizing from the gripper sizes the frame.
    if ((nID & 0xFFF0) == SC_SIZE && (nID & 0x000F) == 6 && GetParent())
    {
        GetParent()->SendMessage(WM_SYSCOMMAND, nID, lParam);
        return;
    }
    Default();
}

void CQKVStatusBar::SetHotPane(CQKVStatusBarPane* pPane, CPoint point)
{
    if (pPane != m_pHotPane)
    {
        CQKVStatusBarPane* pOld = m_pHotPane;
        // Set before the repaints and the calls below, so that the bar already names the new hot
        // pane when they run.
        m_pHotPane = pPane;
        if (pOld)
        {
            pOld->Redraw();
            // A point outside every switch, which makes a switch pane drop its highlight.
            pOld->OnMouseMove(CPoint(-1, -1));
        }
        if (pPane)
        {
            pPane->Redraw();
            // Windows sends WM_MOUSELEAVE once per request, so it is asked for again whenever a
            // pane becomes hot.
            TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&tme);
        }
    }
    // Called on each move and not only on a change of pane, since a switch pane has to follow the
    // mouse from one switch to the next.
    if (m_pHotPane)
        m_pHotPane->OnMouseMove(point);
}

void CQKVStatusBar::OnMouseMove(UINT nFlags, CPoint point)
{
    CQKVStatusBarPane* pHot = NULL;
    CQKVMouseManager* pMouseManager = m_pCommandBars ? m_pCommandBars->GetMouseManager() : QKVGetThreadMouseManager();
    // While the mouse manager is tracking something no pane becomes hot. Clicks go to m_pHotPane,
    // so the tests here also decide what can be clicked: an enabled button pane and nothing else.
    if (!pMouseManager || pMouseManager->GetTrackedCount() == 0)
    {
        CQKVStatusBarPane* pPane = HitTest(point);
        if (pPane && pPane->IsButton() && pPane->IsEnabled())
            pHot = pPane;
    }
    SetHotPane(pHot, point);
    CControlBar::OnMouseMove(nFlags, point);
}

LRESULT CQKVStatusBar::OnMouseLeave(WPARAM, LPARAM)
{
    SetHotPane(NULL, CPoint(-1, -1));
    return Default();
}

void CQKVStatusBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    CControlBar::OnLButtonDown(nFlags, point);
    if (m_pHotPane)
        m_pHotPane->OnLButtonDown(point);
}

void CQKVStatusBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CControlBar::OnLButtonDblClk(nFlags, point);
    // Reports the double click as the system's status bar does, to the owner or else the parent.
    // dwItemSpec is the index of the hot pane, or -1 when no button is under the mouse.
    NMMOUSE nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    nm.hdr.code = NM_DBLCLK;
    nm.dwItemSpec = m_pHotPane ? (DWORD_PTR)(INT_PTR)m_pHotPane->m_nIndex : (DWORD_PTR)(INT_PTR)-1;
    nm.pt = point;
    CWnd* pOwner = GetOwner();
    if (!pOwner)
        pOwner = GetParent();
    LRESULT lResult = pOwner ? pOwner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm) : 0;
    // The second press of a quick pair arrives as a double click and not as a button-down. When
    // the receiver returns 0 it counts as a press, so fast clicking loses none. The hot pane is
    // read again because the receiver may have changed the layout.
    if (lResult == 0 && m_pHotPane)
        m_pHotPane->OnLButtonDown(point);
}

void CQKVStatusBar::OnSwitchClick(CQKVStatusBarSwitchPane* pPane, UINT nID)
{
    (void)pPane;
    // The switch's own id is sent, not the pane's, in the form of a menu command with no control
    // window, so it takes the frame's normal command routing.
    if (CWnd* pFrame = GetParent())
        pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

void CQKVStatusBar::OnPaneClick(CQKVStatusBarPane* pPane)
{
    CWnd* pFrame = GetParent();
    if (pFrame && pPane)
        pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(pPane->GetID(), 0), 0);
}

// --- customisation ---------------------------------------------------------------------------------

CQKVStatusBar::CControlCustomization::CControlCustomization(CQKVStatusBarPane* pPane) : m_pPane(pPane)
{
    // The reference keeps the pane alive while the entry exists, even if the pane is taken off the
    // bar in the meantime.
    if (m_pPane)
        m_pPane->InternalAddRef();
}

CQKVStatusBar::CControlCustomization::~CControlCustomization()
{
    if (m_pPane)
        m_pPane->InternalRelease();
}

void CQKVStatusBar::CControlCustomization::OnExecute()
{
    if (!m_pPane)
        return;
    // The pane and the tick are toggled together. The popup stays open after the click, so it has
    // to be redrawn to show the new tick.
    m_pPane->SetVisible(!m_pPane->GetVisible());
    SetChecked(!GetChecked());
    RedrawParent(FALSE);
}

// Builds the popup with a title label and one ticked entry for each pane that may be customized.
// The caller gets a reference and has to release it, as OnRButtonUp does.
CQKVPopupBar* CQKVStatusBar::CreateCustomizePopup()
{
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(m_pCommandBars);
    CQKVControls* pControls = pPopup->GetControls();
    CQKVControl* pLabel = pControls->Add(qkvControlTypeLabel, QKV_IDS_CUSTOMIZE_STATUSBAR);
    if (pLabel)
    {
        CString strCaption;
        if (strCaption.LoadString(QKV_IDS_CUSTOMIZE_STATUSBAR))
            pLabel->SetCaption(strCaption);
        pLabel->SetDefaultItem(TRUE);
        pLabel->SetDescription(_T(""));
    }
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = m_arrPanes[i];
        // Panes with the id 0 are left out; SetPanesState ignores that id, so their state could
        // not be restored.
        if (pPane->GetID() == 0 || !pPane->GetCustomizationVisible())
            continue;
        CControlCustomization* pEntry = new CControlCustomization(pPane);
        pControls->AddControl(pEntry, (int)pPane->GetID());
        // A pane without a caption is listed under its present text.
        pEntry->SetCaption(pPane->GetCaption().IsEmpty() ? pPane->GetText() : pPane->GetCaption());
        pEntry->SetShortcutText(pPane->GetValue());
        pEntry->SetDescription(_T(""));
        pEntry->SetBeginGroup(pPane->GetBeginGroup() && i > 0);
        pEntry->SetChecked(pPane->GetVisible() ? 1 : 0);
        pEntry->SetCloseSubMenuOnClick(FALSE);
    }
    return pPopup;
}

void CQKVStatusBar::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bCustomizable)
    {
        CControlBar::OnRButtonUp(nFlags, point);
        return;
    }
    // The mouse is about to go to the popup, so the highlight is removed first.
    SetHotPane(NULL, CPoint(-1, -1));
    CQKVPopupBar* pPopup = CreateCustomizePopup();
    if (pPopup->GetControls()->GetCount() > 0)
    {
        ClientToScreen(&point);
        CQKVCommandBars::TrackPopupBar(pPopup, 0, point.x, point.y, this);
    }
    pPopup->InternalRelease();
}

// --- text messages -----------------------------------------------------------------------------------

LRESULT CQKVStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // The pane with the id 0 stands for the window text, which is how the frame's messages reach
    // it. Without such a pane the result is -1.
    int nIndex = CommandToIndex(0);
    if (nIndex == -1)
        return -1;
    SetPaneText(nIndex, (LPCTSTR)lParam);
    return 0;
}

LRESULT CQKVStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    int nMax = (int)wParam;
    LPTSTR lpszDest = (LPTSTR)lParam;
    if (nMax <= 0 || !lpszDest)
        return 0;
    CQKVStatusBarPane* pPane = FindPane(0);
    CString strText = pPane ? pPane->GetText() : CString();
    // The buffer size includes the closing zero: a buffer of 5 for the text Ready takes the four
    // characters Read and the zero, and 4 is returned.
    int nCopy = std::min(nMax - 1, strText.GetLength());
    memcpy(lpszDest, (LPCTSTR)strText, nCopy * sizeof(TCHAR));
    lpszDest[nCopy] = 0;
    // The characters copied, as WM_GETTEXT promises (not one more).
    return nCopy;
}

LRESULT CQKVStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    CQKVStatusBarPane* pPane = FindPane(0);
    return pPane ? pPane->GetText().GetLength() : 0;
}

LRESULT CQKVStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM)
{
    Default();
    // Only stored here; it takes effect when CalcFixedLayout next works out the height.
    m_nMinHeight = (int)wParam;
    return 0;
}

// --- command update, tooltips ------------------------------------------------------------------------

void CQKVStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)GetPaneCount();
    // m_nIndex is more than the counter: the CStatusCmdUI methods use it to find the pane that a
    // handler is changing.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++)
    {
        CQKVStatusBarPane* pPane = GetPane((int)state.m_nIndex);
        // The maximum was taken before the loop, so a handler that removes panes can leave an
        // index without one.
        if (!pPane)
            break;
        state.m_nID = pPane->GetID();
        // The bar's own handlers come first; the target is asked only when none of them took the
        // update.
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, NULL))
            continue;
        // FALSE keeps a pane enabled when no handler exists for its id, as a pane that only shows
        // text needs none.
        state.DoUpdate(pTarget, FALSE);
    }
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

INT_PTR CQKVStatusBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // The more specific answer wins: first a child window, then the pane's own hit test, and last
    // the pane's plain tooltip text.
    INT_PTR nHit = CWnd::OnToolHitTest(point, pTI);
    if (nHit != -1)
        return nHit;
    CQKVStatusBarPane* pPane = HitTest(point);
    if (!pPane)
        return -1;
    nHit = pPane->OnToolHitTest(point, pTI);
    if (nHit != -1)
        return nHit;
    if (pPane->GetTooltip().IsEmpty())
        return -1;
    if (pTI)
    {
        pTI->hwnd = m_hWnd;
        pTI->uId = pPane->GetID();
        pTI->rect = pPane->m_rcPane;
        // A heap copy, as is the custom for this call: whoever receives the TOOLINFO frees the
        // text.
        pTI->lpszText = _tcsdup(pPane->GetTooltip());
    }
    return pPane->GetID();
}

BOOL CQKVStatusBar::RelayToMarkup(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
    {
        // The panes share one context, whose hover the last element told wins: a mouse message goes to the
        // pane under the mouse alone, or, off every marked-up pane, to the first element, which lets go.
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Wheel messages carry screen coordinates, the other mouse messages client ones.
        if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL)
            ScreenToClient(&pt);
        CQKVStatusBarPane* pPane = HitTest(pt);
        CQKVMarkupUIElement* pElement = pPane ? pPane->m_pMarkupUIElement : NULL;
        for (int i = 0; !pElement && i < GetPaneCount(); i++)
            if (m_arrPanes[i]->IsVisible())
                pElement = m_arrPanes[i]->m_pMarkupUIElement;
        return pElement && pServices->pfnRelayMessage(pElement, message, wParam, lParam, pResult);
    }
    // Other messages have no position, so the visible marked-up panes are offered them in turn
    // until one takes the message.
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CQKVStatusBarPane* pPane = m_arrPanes[i];
        if (pPane->IsVisible() && pPane->m_pMarkupUIElement &&
            pServices->pfnRelayMessage(pPane->m_pMarkupUIElement, message, wParam, lParam, pResult))
            return TRUE;
    }
    return FALSE;
}

BOOL CQKVStatusBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Markup first: a hyperlink in a pane takes its clicks and cursor.
    if (m_pMarkupContext && RelayToMarkup(message, wParam, lParam, pResult))
        return TRUE;
    // Messages that the markup took do not get this far; the tooltips see the rest before the bar
    // handles them.
    if (m_pToolTipContext && m_hWnd)
        m_pToolTipContext->FilterToolTipMessage(this, message, wParam, lParam);
    return CControlBar::OnWndMsg(message, wParam, lParam, pResult);
}

// --- state -------------------------------------------------------------------------------------------

CString CQKVStatusBar::GetPanesState(TCHAR cSeparator) const
{
    // Builds entries of id and flag in pane order. Panes 0 and 101, the second one hidden, with a
    // semicolon give 0=1;101=0.
    CString strState;
    for (int i = 0; i < GetPaneCount(); i++)
    {
        CString strEntry;
        strEntry.Format(_T("%i=%i"), (int)m_arrPanes[i]->GetID(), m_arrPanes[i]->GetVisible() ? 1 : 0);
        if (i > 0)
            strState += cSeparator;
        strState += strEntry;
    }
    return strState;
}

void CQKVStatusBar::SetPanesState(const CString& strState, TCHAR cSeparator)
{
    // Reads entry by entry: for 101=1;102=0 the start goes from 0 to 6 to 12, which is past the
    // length of 11 and ends the loop. Entries that do not parse, have the id 0 or name an unknown
    // pane are skipped, and panes not listed keep their state. An empty string makes one pass that
    // changes nothing.
    int nStart = 0;
    while (nStart <= strState.GetLength())
    {
        int nEnd = strState.Find(cSeparator, nStart);
        if (nEnd == -1)
            nEnd = strState.GetLength();
        CString strEntry = strState.Mid(nStart, nEnd - nStart);
        int nID = 0, nVisible = 0;
        if (_stscanf(strEntry, _T("%i=%i"), &nID, &nVisible) == 2 && nID != 0)
        {
            if (CQKVStatusBarPane* pPane = FindPane((UINT)nID))
                pPane->SetVisible(nVisible != 0);
        }
        nStart = nEnd + 1;
    }
}

void CQKVStatusBar::HideBar()
{
    // SetWindowPos hides the bar at once. DelayShow(FALSE) also drops a request to show it that is
    // still waiting, which would bring it back at the next layout.
    if (GetSafeHwnd())
        SetWindowPos(NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    DelayShow(FALSE);
}

void CQKVStatusBar::SaveState(LPCTSTR lpszProfileName)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    // Only a hidden bar leaves a value. Writing NULL deletes the entry, and LoadState then takes
    // its default of 1, shown. A bar without a window counts as shown.
    if (GetSafeHwnd() && !(GetStyle() & WS_VISIBLE))
        pApp->WriteProfileInt(lpszProfileName, _T("StatusBar"), 0);
    else
        pApp->WriteProfileString(lpszProfileName, _T("StatusBar"), NULL);

    // An INI value ends at the line's end, so an INI profile gets the list on one line.
    CString strPanes = m_bCustomizable ? GetPanesState(pApp->m_pszRegistryKey ? _T('\n') : _T(';')) : CString();
    // An empty list deletes the entry, so no old list stays behind once customizing is off.
    pApp->WriteProfileString(lpszProfileName, _T("StatusBarPanes"), strPanes.IsEmpty() ? NULL : (LPCTSTR)strPanes);
}

void CQKVStatusBar::LoadState(LPCTSTR lpszProfileName)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    if (pApp->GetProfileInt(lpszProfileName, _T("StatusBar"), 1) == 0)
        HideBar();
    CString strPanes = pApp->GetProfileString(lpszProfileName, _T("StatusBarPanes"), _T(""));
    // The separator is told from the text itself, so either form loads. A list with one pane has
    // no line break and goes the semicolon way, which does no harm as there is nothing to split.
    if (!strPanes.IsEmpty())
        SetPanesState(strPanes, strPanes.Find(_T('\n')) >= 0 ? _T('\n') : _T(';'));
}

void CQKVStatusBar::DoPropExchange(CQKVPropExchange* pPX)
{
    // A bar whose window does not exist yet counts as visible, which is also the default of the
    // exchange.
    BOOL bVisible = !GetSafeHwnd() || (GetStyle() & WS_VISIBLE) != 0;
    QKVExchangeBool(pPX, _T("Visible"), bVisible, TRUE);
    if (pPX->IsLoading())
    {
        if (!bVisible)
            HideBar();
        else if (GetSafeHwnd() && !(GetStyle() & WS_VISIBLE))
            DelayShow(TRUE);
    }

    // When saving, this holds the list to write; when loading, it starts empty and the exchange
    // fills it. A bar that is not customizable writes an empty list and ignores the one it reads.
    CString strPanes = pPX->IsLoading() || !m_bCustomizable ? CString() : GetPanesState(_T(';'));
    QKVExchangeString(pPX, _T("Panes"), strPanes, _T(""));
    if (pPX->IsLoading() && m_bCustomizable)
        SetPanesState(strPanes, _T(';'));
}
