/*
 * Turns the mouse and key messages of host windows into tooltips. A host passes messages to
 * FilterToolTipMessage, and RelayToolTipMessage asks the host which tool is under the cursor,
 * registers that tool with one tip window and relays the event to it. EnsureToolTipWindow makes
 * that window when it is first needed, from settings the context has stored, so a style change
 * simply destroys it. m_lastInfo remembers the tool of the last hit test and must be zeroed
 * whenever the window goes. A hit record's texts are heap copies, freed at the end of the relay.
 */
#include "common/QKVToolTipContext.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVModuleHandle.h"
#include "common/QKVResourceManager.h"
#include "common/QKVToolTipContextToolTip.h"

#include <cstdlib>
#include <cstring>

namespace
{
// A negative GetKeyState result means the key is down, as of the message being handled rather than
// this instant.
BOOL IsMouseButtonDown()
{
    return ::GetKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0 || ::GetKeyState(VK_MBUTTON) < 0;
}

// The copy comes from calloc and must be released with free, as FreeToolInfoTexts does. NULL when
// memory runs out; an empty string still gives a one-character block.
LPTSTR HeapCopy(const CString& str)
{
    size_t cch = (size_t)str.GetLength() + 1;
    LPTSTR lpsz = (LPTSTR)calloc(cch, sizeof(TCHAR));
    if (lpsz != NULL)
        memcpy(lpsz, (LPCTSTR)str, cch * sizeof(TCHAR));
    return lpsz;
}

// A text the relay owns: not a callback, not a string id of a module.
BOOL IsHeapText(const TOOLINFO* pTI)
{
    // The callback marker and resource ids are numbers in a pointer's place, so passing them to
    // free or reading them as text would crash.
    return pTI->lpszText != NULL && pTI->lpszText != LPSTR_TEXTCALLBACK && pTI->hinst == NULL &&
           !IS_INTRESOURCE(pTI->lpszText);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CStandardToolTip

BEGIN_MESSAGE_MAP(CQKVToolTipContext::CStandardToolTip, CToolTipCtrl)
    ON_MESSAGE(TTM_WINDOWFROMPOINT, OnWindowFromPoint)
END_MESSAGE_MAP()

LRESULT CQKVToolTipContext::CStandardToolTip::OnWindowFromPoint(WPARAM, LPARAM lParam)
{
    // The control asks this before it matches a message to a tool. A child that leaves its tips to
    // its parent is answered with the parent.
    return lParam ? (LRESULT)CQKVToolTipContext::WindowFromPoint(*(const POINT*)lParam) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVToolTipContext

CQKVToolTipContext::CQKVToolTipContext()
    : m_bShowTitleAndDescription(FALSE), m_bShowImage(FALSE), m_nImageWidth(1), m_nImageBase(0),
      m_nToolTipStyle(qkvToolTipStandard), m_dwComCtlVersion(QKVGetComCtlVersion()), m_nTitleIcon(TTI_INFO),
      m_nMaxTipWidth(::GetSystemMetrics(SM_CXSCREEN) / 2), m_dwToolTipStyle(TTS_NOPREFIX), m_rcMargin(0, 0, 0, 0),
      m_nInitialDelay(-1), m_nReshowDelay(-1), m_nAutoPopDelay(-1), m_pToolTip(NULL), m_clrTipBack((COLORREF)-1),
      m_clrTipText((COLORREF)-1), m_bPlaceBelowHostArea(FALSE)
{
    // A cbSize of 0 in m_lastInfo means that no tool is registered.
    ZeroMemory(&m_lastInfo, sizeof(m_lastInfo));

    NONCLIENTMETRICS ncm;
    ZeroMemory(&ncm, sizeof(ncm));
    // SystemParametersInfo needs the size filled in beforehand.
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    LOGFONT lf = ncm.lfStatusFont;
    lf.lfCharSet = QKVGetResourceManager()->GetFontCharset();
    lf.lfWeight = FW_NORMAL;
    m_fntToolTip.CreateFontIndirect(&lf);
    // The same LOGFONT is used again, so the two fonts differ in weight only.
    lf.lfWeight = FW_BOLD;
    m_fntToolTipBold.CreateFontIndirect(&lf);
}

CQKVToolTipContext::~CQKVToolTipContext()
{
    DestroyToolTip();
}

// Makes the object only; EnsureToolTipWindow creates its window and DestroyToolTip deletes it.
// Balloon tips take the default branch and differ only by TTS_BALLOON at window creation.
CWnd* CQKVToolTipContext::CreateToolTip(CWnd* /*pOwner*/)
{
    switch (m_nToolTipStyle)
    {
    // These two share a class; the QKV_TTS_ bits that SetStyle puts into m_dwToolTipStyle tell
    // them apart.
    case qkvToolTipClassic:
    case qkvToolTipOffice2007:
        return new CQKVToolTipContextToolTip(this);
    case qkvToolTipRichText:
        return new CRichEditToolTip(this);
    case qkvToolTipLuna:
        return new CLunaToolTip(this);
    case qkvToolTipHTML:
        return new CHTMLToolTip(this);
    case qkvToolTipMarkup:
        return new CMarkupToolTip(this);
    default:
        return new CStandardToolTip();
    }
}

// Returns -1 when no tool is at the point. Texts put into pTI pass to the relay, which frees them.
INT_PTR CQKVToolTipContext::OnToolHitTest(CWnd* pWnd, CPoint point, TOOLINFO* pTI)
{
    return pWnd->OnToolHitTest(point, pTI);
}

void CQKVToolTipContext::DestroyToolTip()
{
    if (m_pToolTip == NULL)
        return;
    // The window can be gone already, destroyed along with its owner, while the object still
    // exists.
    if (::IsWindow(m_pToolTip->m_hWnd))
        m_pToolTip->DestroyWindow();
    delete m_pToolTip;
    m_pToolTip = NULL;
    ZeroMemory(&m_lastInfo, sizeof(m_lastInfo));
}

// A balloon request that the system cannot honour leaves the current style as it is.
void CQKVToolTipContext::SetStyle(int nStyle)
{
    if (nStyle == m_nToolTipStyle)
        return;
    if (nStyle == qkvToolTipBalloon && !IsBalloonStyleSupported())
        return;
    m_nToolTipStyle = nStyle;
    // Needed even though ModifyToolTipStyle also destroys the tip: going from standard to balloon
    // changes none of its bits, so it would return early and keep the wrong window.
    DestroyToolTip();
    // All three bits are removed and the new style's are put back. From Office 2007 to classic,
    // QKV_TTS_OFFICE2007 goes and the other two come; a standard tip gets none.
    ModifyToolTipStyle(QKV_TTS_BTNFACEBORDER | QKV_TTS_NOSHADOW | QKV_TTS_OFFICE2007,
                       (nStyle == qkvToolTipClassic ? QKV_TTS_BTNFACEBORDER | QKV_TTS_NOSHADOW : 0) |
                           (nStyle == qkvToolTipOffice2007 ? QKV_TTS_OFFICE2007 : 0));
}

// Removal comes first, so a bit named in both arguments ends up set.
void CQKVToolTipContext::ModifyToolTipStyle(DWORD dwRemove, DWORD dwAdd)
{
    DWORD dwStyle = (m_dwToolTipStyle & ~dwRemove) | dwAdd;
    if (dwStyle == m_dwToolTipStyle)
        return;
    m_dwToolTipStyle = dwStyle;
    // The style is given to the window at creation, so the next hit has to make a new one.
    DestroyToolTip();
}

int CQKVToolTipContext::GetMaxTipWidth() const
{
    return m_nMaxTipWidth;
}

// Stores the delay for the next window that is created; one that already exists keeps its own. -1
// leaves the control's default, and other duration codes are ignored.
void CQKVToolTipContext::SetDelayTime(DWORD dwDuration, int nTime)
{
    switch (dwDuration)
    {
    case TTDT_INITIAL:
        m_nInitialDelay = nTime;
        break;
    case TTDT_RESHOW:
        m_nReshowDelay = nTime;
        break;
    case TTDT_AUTOPOP:
        m_nAutoPopDelay = nTime;
        break;
    }
}

COLORREF CQKVToolTipContext::GetTipBkColor() const
{
    // -1 stands for "not set": its high byte is not zero, so no RGB value can equal it.
    return m_clrTipBack != (COLORREF)-1 ? m_clrTipBack : QKVGetColorManager()->GetColor(COLOR_INFOBK);
}

COLORREF CQKVToolTipContext::GetTipTextColor() const
{
    // A colour that was set explicitly wins over the Office 2007 grey, which wins over the system
    // colour.
    if (m_clrTipText != (COLORREF)-1)
        return m_clrTipText;
    if (m_dwToolTipStyle & QKV_TTS_OFFICE2007)
        return RGB(0x4C, 0x4C, 0x4C);
    return QKVGetColorManager()->GetColor(COLOR_INFOTEXT);
}

void CQKVToolTipContext::ShowTitleAndDescription(BOOL bShow, int nTitleIcon)
{
    m_bShowTitleAndDescription = bShow;
    m_nTitleIcon = nTitleIcon;
}

// A tool's picture number is the base plus its hit-test result: with base 100, hit 3 shows image
// 103.
void CQKVToolTipContext::ShowImage(BOOL bShow, int nImageBase, int nImageWidth)
{
    m_bShowImage = bShow;
    m_nImageBase = nImageBase;
    m_nImageWidth = nImageWidth;
}

// The window and m_lastInfo stay, so the tip does not return while the cursor remains on the same
// tool; another tool activates it again.
void CQKVToolTipContext::CancelToolTips()
{
    if (m_pToolTip != NULL && ::IsWindow(m_pToolTip->m_hWnd))
        m_pToolTip->SendMessage(TTM_ACTIVATE, FALSE);
}

// ---------------------------------------------------------------------------------------------------------------
// Tool records

void AFX_CDECL CQKVToolTipContext::InitToolInfo(TOOLINFO* pTI, HWND hWnd, CRect rcTool, UINT_PTR nIDTool,
                                                const CString& strTip)
{
    // The caller sets cbSize first; a smaller record is left untouched.
    if (pTI == NULL || pTI->cbSize < TTTOOLINFO_V1_SIZE)
        return;
    pTI->hwnd = hWnd;
    pTI->uId = nIDTool;
    pTI->rect = rcTool;
    // The old pointer is overwritten, not freed, so the record must not own a text on entry.
    pTI->lpszText = HeapCopy(strTip);
}

void AFX_CDECL CQKVToolTipContext::InitToolInfoEx(TOOLINFO* pTI, HWND hWnd, CRect rcTool, UINT_PTR nIDTool,
                                                  const CString& strTip, const CString& strTitle,
                                                  const CString& strDescription, CQKVImageManager* pImageManager)
{
    InitToolInfo(pTI, hWnd, rcTool, nIDTool, strTip);
    // A version 1 record has no room for the extension and gets the plain tip text only.
    QKV_TOOLTIP_EXTENSION* pExt = GetToolInfoExtension(pTI);
    if (pExt == NULL)
        return;
    // Both or neither: the relay shows a title only together with a description.
    if (!strDescription.IsEmpty() && !strTitle.IsEmpty())
    {
        pExt->lpszDescription = HeapCopy(strDescription);
        pExt->lpszTitle = HeapCopy(strTitle);
    }
    // Borrowed: FreeToolInfoTexts does not release it.
    pExt->pImageManager = pImageManager;
}

// The size is checked first because lParam lies past the end of a version 1 record. The result is
// also NULL when the record carries no extension.
QKV_TOOLTIP_EXTENSION* AFX_CDECL CQKVToolTipContext::GetToolInfoExtension(const TOOLINFO* pTI)
{
    if (pTI == NULL || pTI->cbSize < TTTOOLINFO_V2_SIZE)
        return NULL;
    return (QKV_TOOLTIP_EXTENSION*)pTI->lParam;
}

// Clears the pointers as it frees, so a second call finds nothing to free. Texts that are not on
// the heap are only forgotten.
void AFX_CDECL CQKVToolTipContext::FreeToolInfoTexts(TOOLINFO* pTI)
{
    if (IsHeapText(pTI))
        free(pTI->lpszText);
    pTI->lpszText = NULL;
    if (QKV_TOOLTIP_EXTENSION* pExt = GetToolInfoExtension(pTI))
    {
        free(pExt->lpszDescription);
        free(pExt->lpszTitle);
        pExt->lpszDescription = pExt->lpszTitle = NULL;
    }
}

HWND AFX_CDECL CQKVToolTipContext::WindowFromPoint(POINT point)
{
    HWND hWnd = ::WindowFromPoint(point);
    // Only child windows are asked, and only an answer of exactly 1 hands the point to the parent,
    // one level up.
    if (hWnd != NULL && (::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) &&
        ::SendMessage(hWnd, QKV_WM_TOOLTIP_PARENTOWNS, 0, 0) == 1)
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

// ---------------------------------------------------------------------------------------------------------------
// The relay

namespace
{
// What a message means to the tip: moves (and releases) track it, presses and keys cancel it, the rest
// pass it by.
enum TipMessageKind
{
    tipIgnored,
    tipMove,
    tipCancel
};

TipMessageKind TipKindOf(UINT message)
{
    // A leave counts as a move so that the hit test at the cursor's new place can miss and hide
    // the tip.
    if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_LBUTTONUP || message == WM_RBUTTONUP ||
        message == WM_MBUTTONUP || message == WM_MOUSELEAVE)
        return tipMove;
    // The range takes in key releases and characters as well as presses.
    BOOL bKey = message >= WM_KEYFIRST && message <= WM_KEYLAST;
    BOOL bButton = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
                   message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK ||
                   message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK || message == WM_NCRBUTTONDOWN ||
                   message == WM_NCRBUTTONDBLCLK || message == WM_NCMBUTTONDOWN || message == WM_NCMBUTTONDBLCLK;
    // The mouse wheel is in neither group and is ignored.
    return bKey || bButton ? tipCancel : tipIgnored;
}
}

void CQKVToolTipContext::FilterToolTipMessage(CWnd* pHost, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Hosts pass every message; reading the cursor is a round trip to the display, so the messages the tip
    // ignores stop here.
    if (pHost == NULL || TipKindOf(message) == tipIgnored || !::IsWindow(pHost->m_hWnd))
        return;
    // The position is read from the cursor, not from lParam, which means different things in
    // client, non-client and leave messages.
    MSG msg;
    ZeroMemory(&msg, sizeof(msg));
    msg.hwnd = pHost->m_hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = ::GetMessageTime();
    ::GetCursorPos(&msg.pt);
    RelayToolTipMessage(pHost, &msg);
}

// Makes the tooltip window for a host when there is none, or when the host's top-level owner changed
// (a tip belongs to one owner), with the context's style and delays, inactive until a tool is hit.
BOOL CQKVToolTipContext::EnsureToolTipWindow(CWnd* pHost)
{
    CWnd* pOwner = pHost->GetParentOwner();
    HWND hWndOwner = pOwner->GetSafeHwnd();

    // Only the window is destroyed here; the object is kept and gets a new window below.
    if (m_pToolTip != NULL && ::IsWindow(m_pToolTip->m_hWnd) &&
        ::GetWindow(m_pToolTip->m_hWnd, GW_OWNER) != hWndOwner)
        m_pToolTip->DestroyWindow();
    if (m_pToolTip == NULL)
        m_pToolTip = CreateToolTip(pOwner);
    if (m_pToolTip == NULL)
        return FALSE;
    if (::IsWindow(m_pToolTip->m_hWnd))
        return TRUE;

    // A new window knows no tool.
    ZeroMemory(&m_lastInfo, sizeof(m_lastInfo));
    // TTS_ALWAYSTIP leaves it to the relay to decide whether an inactive window shows tips. With
    // TTS_NOPREFIX the control keeps ampersands; the relay strips them itself when the context's
    // style asks for it.
    DWORD dwStyle = m_dwToolTipStyle | TTS_ALWAYSTIP | TTS_NOPREFIX;
    BOOL bCreated;
    // The two families have unrelated Create methods, so the type decides; an object of neither
    // kind fails.
    if (CQKVToolTipContextToolTip* pTip = dynamic_cast<CQKVToolTipContextToolTip*>(m_pToolTip))
        bCreated = pTip->Create(pOwner, dwStyle);
    else if (CToolTipCtrl* pCtrl = dynamic_cast<CToolTipCtrl*>(m_pToolTip))
        bCreated = pCtrl->Create(pOwner, dwStyle | (m_nToolTipStyle == qkvToolTipBalloon ? TTS_BALLOON : 0));
    else
        bCreated = FALSE;
    // The object stays, and the next message tries again.
    if (!bCreated)
        return FALSE;

    m_pToolTip->SendMessage(WM_SETFONT, (WPARAM)m_fntToolTip.GetSafeHandle(), FALSE);
    // Setting a width also lets the control break long texts into lines.
    m_pToolTip->SendMessage(TTM_SETMAXTIPWIDTH, 0, m_nMaxTipWidth);
    m_pToolTip->SendMessage(TTM_SETMARGIN, 0, (LPARAM)(LPRECT)&m_rcMargin);
    // Values still at -1 are not sent, so the control keeps its own.
    if (m_clrTipBack != (COLORREF)-1)
        m_pToolTip->SendMessage(TTM_SETTIPBKCOLOR, m_clrTipBack);
    if (m_clrTipText != (COLORREF)-1)
        m_pToolTip->SendMessage(TTM_SETTIPTEXTCOLOR, m_clrTipText);
    if (m_nReshowDelay != -1)
        m_pToolTip->SendMessage(TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(m_nReshowDelay, 0));
    if (m_nInitialDelay != -1)
        m_pToolTip->SendMessage(TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(m_nInitialDelay, 0));
    if (m_nAutoPopDelay != -1)
        m_pToolTip->SendMessage(TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(m_nAutoPopDelay, 0));
    m_pToolTip->SendMessage(TTM_ACTIVATE, FALSE);
    return TRUE;
}

// Needs an existing tip window. Works on a copy, so the caller's message stays as it was.
void CQKVToolTipContext::RelayEvent(MSG* pMsg)
{
    MSG msg = *pMsg;
    POINT ptScreen = pMsg->pt;
    // The tip names the window, which may be the parent of the one under the cursor; it has to
    // match the window the tool was registered with.
    msg.hwnd = (HWND)m_pToolTip->SendMessage(TTM_WINDOWFROMPOINT, 0, (LPARAM)&ptScreen);
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSEFIRST + 10)
    {
        // The window may differ from the one in the message, so the client position is worked out
        // again: a client area at screen (100, 200) and a cursor at (130, 250) give (30, 50).
        POINT pt = pMsg->pt;
        ::ScreenToClient(msg.hwnd, &pt);
        msg.lParam = MAKELPARAM(pt.x, pt.y);
    }
    m_pToolTip->SendMessage(TTM_RELAYEVENT, 0, (LPARAM)&msg);
}

// Feeds a host window's mouse message to its tooltip: clicks and keys cancel it, and a move with no button
// down finds the tool under the cursor and shows, moves or hides the tip. The tip is deactivated while
// the host's top-level window is not active, and a tool that stays the same is not shown again.
void CQKVToolTipContext::RelayToolTipMessage(CWnd* pHost, MSG* pMsg)
{
    TipMessageKind kind = TipKindOf(pMsg->message);
    if (kind != tipMove)
    {
        if (kind == tipCancel)
            CancelToolTips();
        return;
    }
    // Also holds after a release while another button is still down, so a drag brings up no tip.
    if (IsMouseButtonDown())
        return;

    if (m_pToolTip != NULL && ::IsWindow(m_pToolTip->m_hWnd) && m_pToolTip->IsWindowVisible() &&
        !IsTopParentActive(pHost->m_hWnd))
    {
        m_pToolTip->SendMessage(TTM_ACTIVATE, FALSE);
        return;
    }
    if (!EnsureToolTipWindow(pHost))
        return;

    // The hit test fills a zeroed record; the extension lives here while the record is looked at.
    QKV_TOOLTIP_EXTENSION ext;
    // Texts the hit test does not set must read as NULL, both for the checks below and for the
    // final free.
    ZeroMemory(&ext, sizeof(ext));
    TOOLINFO ti;
    ZeroMemory(&ti, sizeof(ti));
    BOOL bExtended = m_bShowTitleAndDescription || m_bShowImage;
    // The record's size tells the hit test whether a title, description and image manager are
    // wanted.
    ti.cbSize = bExtended ? TTTOOLINFO_V2_SIZE : TTTOOLINFO_V1_SIZE;
    if (bExtended)
        ti.lParam = (LPARAM)&ext;
    CPoint point = pMsg->pt;
    pHost->ScreenToClient(&point);
    INT_PTR nHit = OnToolHitTest(pHost, point, &ti);
    BOOL bHit = nHit != -1;

    // A description that only repeats the title is dropped, which also drops the title below: the
    // tip then shows its plain text once.
    if (m_bShowTitleAndDescription && ext.lpszDescription != NULL && ext.lpszTitle != NULL &&
        _tcscmp(ext.lpszDescription, ext.lpszTitle) == 0)
    {
        free(ext.lpszDescription);
        ext.lpszDescription = NULL;
    }
    if (!(m_dwToolTipStyle & TTS_NOPREFIX))
    {
        if (IsHeapText(&ti))
            StripMnemonicsInPlace(ti.lpszText);
        if (ext.lpszDescription != NULL)
            StripMnemonicsInPlace(ext.lpszDescription);
    }

    // Two misses in a row compare equal too when the hit test leaves the record zeroed, and then
    // nothing is sent.
    BOOL bSameTool = ti.hwnd == m_lastInfo.hwnd && ti.uId == m_lastInfo.uId;
    if (bSameTool && ::EqualRect(&ti.rect, &m_lastInfo.rect))
    {
        if (bHit)
            RelayEvent(pMsg);
    }
    else
    {
        BOOL bLastRegistered = m_lastInfo.cbSize >= TTTOOLINFO_V1_SIZE;
        if (bLastRegistered && bSameTool)
        {
            // The same tool with a new rectangle has to go before it is added again: tools are
            // found by window and id, so deleting it afterwards would remove the new entry.
            m_pToolTip->SendMessage(TTM_DELTOOL, 0, (LPARAM)&m_lastInfo);
            bLastRegistered = FALSE;
        }
        if (!bHit)
        {
            m_pToolTip->SendMessage(TTM_ACTIVATE, FALSE);
        }
        else
        {
            // The control gets the flags without their two top bits; ti keeps them for the
            // TTF_ALWAYSTIP test below.
            TOOLINFO tiAdd = ti;
            tiAdd.uFlags &= 0x3FFFFFFF;
            m_pToolTip->SendMessage(TTM_ADDTOOL, 0, (LPARAM)&tiAdd);

            // Rich text, HTML and markup tips are sent no title, and a standard one only when the
            // control library is newer than this version.
            if (m_nToolTipStyle != qkvToolTipRichText && m_nToolTipStyle != qkvToolTipHTML &&
                m_nToolTipStyle != qkvToolTipMarkup &&
                (m_dwComCtlVersion > 0x0005004F || m_nToolTipStyle != qkvToolTipStandard))
            {
                if (m_bShowTitleAndDescription && ext.lpszDescription != NULL && ext.lpszTitle != NULL)
                {
                    m_pToolTip->SendMessage(TTM_SETTITLE, m_nTitleIcon, (LPARAM)ext.lpszTitle);
                    // With a title the description replaces the tool's text. The tool must already
                    // be added, since the update looks it up.
                    TOOLINFO tiText = tiAdd;
                    tiText.lpszText = ext.lpszDescription;
                    m_pToolTip->SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&tiText);
                }
                else
                {
                    // Otherwise the previous tool's title would stay above this text.
                    m_pToolTip->SendMessage(TTM_SETTITLE, 0, (LPARAM)NULL);
                }
            }
            if (m_bShowImage)
            {
                CQKVImageManagerIcon* pIcon =
                    ext.pImageManager ? ext.pImageManager->GetImage((UINT)(m_nImageBase + nHit), m_nImageWidth) : NULL;
                // Sent without an icon too, so that the last tool's picture is not kept.
                m_pToolTip->SendMessage(QKV_TTM_SETIMAGE, 0, (LPARAM)pIcon);
            }
            if ((ti.uFlags & TTF_ALWAYSTIP) || IsTopParentActive(pHost->m_hWnd))
            {
                m_pToolTip->SendMessage(TTM_ACTIVATE, TRUE);
                ::SetWindowPos(m_pToolTip->m_hWnd, HWND_TOP, 0, 0, 0, 0,
                               SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
            }
        }

        // The event comes after the new tool is added and before the old one is deleted, so the
        // control sees the cursor pass from one to the other.
        RelayEvent(pMsg);
        if (bLastRegistered)
            m_pToolTip->SendMessage(TTM_DELTOOL, 0, (LPARAM)&m_lastInfo);

        // Only window, id and rectangle are looked at again; the texts are freed below.
        m_lastInfo = ti;
        // The text is about to be freed and lParam points to a local, so neither may outlive this
        // call.
        m_lastInfo.lpszText = NULL;
        m_lastInfo.lParam = 0;
        // After a miss nothing is registered, and the next hit must not try to delete a tool.
        if (!bHit)
            m_lastInfo.cbSize = 0;
    }

    // Each path past the hit test ends here; a return added in between would leak the texts.
    FreeToolInfoTexts(&ti);
}
