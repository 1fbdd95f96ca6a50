/*
 * Runs the toolkit-drawn tooltip windows: keeps a list of tools, decides from relayed mouse
 * messages which one shows, and sizes, places and paints the tip. The TTM_* handlers fill and
 * change m_arrTools. RelayEvent picks the tool under the cursor and either starts the delay timer
 * or calls ShowTool at once. ShowTool measures through CalcToolSize and shows or hides the window;
 * OnPaint then draws through DrawBackground and DrawToolEntry, which the Luna, rich text and
 * markup tips replace in part. TTM_ACTIVATE must come first, because an inactive tip ignores
 * relayed messages.
 */
#include "common/QKVToolTipContextToolTip.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVMarkupServices.h"
#include "common/QKVMonitorHelper.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVOsVersionInfo.h"
#include "common/QKVResourceManager.h"

#include <framework/Clock.h>
#include <framework/ModuleState.h>

#include <algorithm>
#include <climits>

namespace
{
// One mouse hook per process, and the tip that installed it.
HHOOK g_hMouseHook = NULL;
CQKVToolTipContextToolTip* g_pHookOwner = NULL;

BOOL IsMouseButtonDown()
{
    // GetKeyState sets the high bit of its SHORT result while the key is down, hence the tests for
    // a negative value.
    return ::GetKeyState(VK_LBUTTON) < 0 || ::GetKeyState(VK_RBUTTON) < 0 || ::GetKeyState(VK_MBUTTON) < 0;
}

BOOL IsWindowRTL(HWND hWnd)
{
    return hWnd != NULL && (::GetWindowLong(hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

CSize GetImageSize(CQKVImageManagerIcon* pImage)
{
    if (pImage == NULL)
        return CSize(0, 0);
    CSize sz(pImage->GetWidth(), pImage->GetHeight());
    if (sz.cx <= 0 || sz.cy <= 0)
        sz = pImage->GetExtent();
    return sz;
}

// The text of a tool record: a copy, a string of a module, or nothing.
CString TextFromRecord(const TOOLINFO* pTI, BOOL* pbCallback)
{
    CString str;
    *pbCallback = FALSE;
    // The callback marker is tested first because it is the pointer value -1, which is no resource
    // id and would otherwise be read as a string in the last branch.
    if (pTI->lpszText == LPSTR_TEXTCALLBACK)
        *pbCallback = TRUE;
    else if (pTI->lpszText != NULL && IS_INTRESOURCE(pTI->lpszText))
        QKVGetResourceManager()->LoadStringFromModule(pTI->hinst, (UINT)(UINT_PTR)pTI->lpszText, str);
    else if (pTI->lpszText != NULL)
        str = pTI->lpszText;
    return str;
}

LPCTSTR ClassName(BOOL bShadow)
{
    LPCTSTR lpszClass = bShadow ? _T("QKVToolTipShadow") : _T("QKVToolTip");
    // CS_DROPSHADOW belongs to the window class and not to a single window, so tips with and
    // without a shadow need two classes under different names.
    UINT nStyle = CS_SAVEBITS | CS_OWNDC | (bShadow ? CS_DROPSHADOW : 0);
    RegisterWindowClass(AfxGetInstanceHandle(), lpszClass, nStyle);
    return lpszClass;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CQKVToolTipContextToolTip

BEGIN_MESSAGE_MAP(CQKVToolTipContextToolTip, CWnd)
    ON_MESSAGE(TTM_ACTIVATE, OnActivate)
    ON_MESSAGE(TTM_SETDELAYTIME, OnSetDelayTime)
    ON_MESSAGE(TTM_ADDTOOL, OnAddTool)
    ON_MESSAGE(TTM_DELTOOL, OnDelTool)
    ON_MESSAGE(TTM_RELAYEVENT, OnRelayEvent)
    ON_MESSAGE(TTM_UPDATETIPTEXT, OnUpdateTipText)
    ON_MESSAGE(TTM_WINDOWFROMPOINT, OnWindowFromPoint)
    ON_MESSAGE(TTM_SETTITLE, OnSetTitle)
    ON_MESSAGE(QKV_TTM_SETIMAGE, OnSetImage)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_NCHITTEST()
    ON_WM_MOUSEACTIVATE()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CQKVToolTipContextToolTip::CQKVToolTipContextToolTip(CQKVToolTipContext* pContext)
    : m_bActive(FALSE), m_pContext(pContext), m_pCurrentTool(NULL), m_pPressedTool(NULL), m_pPendingTool(NULL),
      m_nPendingTimer(0), m_dwLastShowTick(0), m_nInitialDelay(500), m_nReshowDelay(200), m_pImage(NULL),
      m_bRegionSet(FALSE)
{
}

CQKVToolTipContextToolTip::~CQKVToolTipContextToolTip()
{
    // The hook goes first: MouseProc reaches this object through g_pHookOwner and reads its
    // current tool, so neither may disappear while the hook still points here.
    RemoveHook();
    RemoveAllTools();
}

BOOL CQKVToolTipContextToolTip::Create(CWnd* pOwner, DWORD dwStyle)
{
    BOOL bShadow = QKVGetOsVersionInfo()->IsWinXPOrGreater() && !(dwStyle & QKV_TTS_NOSHADOW);
    // The QKV_TTS_* bits are passed on as part of the window style, which is how GetStyle can test
    // them later when the tip is drawn and its corners are cut.
    return CreateEx(WS_EX_TOOLWINDOW, ClassName(bShadow), NULL, dwStyle | WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, pOwner->GetSafeHwnd(), NULL);
}

HHOOK AFX_CDECL CQKVToolTipContextToolTip::GetMouseHook()
{
    return g_hMouseHook;
}

void CQKVToolTipContextToolTip::RemoveAllTools()
{
    for (INT_PTR i = 0; i < m_arrTools.GetSize(); i++)
        delete m_arrTools[i];
    m_arrTools.RemoveAll();
    // These three point at items of m_arrTools, so they must be cleared with it. The timer is left
    // alone; OnTimer copes with a pending tool that has become NULL.
    m_pCurrentTool = m_pPressedTool = m_pPendingTool = NULL;
}

// A tool is identified by its window and id together. OnAddTool does not look for duplicates, so
// of two equal records the one added earlier is found.
int CQKVToolTipContextToolTip::FindTool(HWND hWnd, UINT_PTR uId) const
{
    for (INT_PTR i = 0; i < m_arrTools.GetSize(); i++)
    {
        if (m_arrTools[i]->hwnd == hWnd && m_arrTools[i]->uId == uId)
            return (int)i;
    }
    return -1;
}

void CQKVToolTipContextToolTip::KillPendingTimer()
{
    // A destroyed window has lost its timers already, so then only the member is reset. The
    // callers clear m_pPendingTool themselves.
    if (m_nPendingTimer != 0 && m_hWnd != NULL)
        KillTimer(m_nPendingTimer);
    m_nPendingTimer = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tooltip messages

LRESULT CQKVToolTipContextToolTip::OnActivate(WPARAM wParam, LPARAM)
{
    m_bActive = (BOOL)wParam;
    if (!m_bActive)
    {
        // Deactivating drops a waiting tool as well as the visible one. Activating shows nothing
        // by itself; the next relayed mouse message does.
        KillPendingTimer();
        m_pPendingTool = NULL;
        if (m_pCurrentTool != NULL)
            ShowTool(NULL);
    }
    return 0;
}

LRESULT CQKVToolTipContextToolTip::OnSetDelayTime(WPARAM wParam, LPARAM lParam)
{
    // The delay is the signed low word, in milliseconds. Other kinds such as TTDT_AUTOPOP are
    // ignored, as no timer here hides a tip that is showing.
    if (wParam == TTDT_RESHOW)
        m_nReshowDelay = (short)LOWORD(lParam);
    else if (wParam == TTDT_INITIAL)
        m_nInitialDelay = (short)LOWORD(lParam);
    return 0;
}

LRESULT CQKVToolTipContextToolTip::OnAddTool(WPARAM, LPARAM lParam)
{
    const TOOLINFO* pTI = (const TOOLINFO*)lParam;
    if (pTI == NULL)
        return FALSE;
    TOOLITEM* pItem = new TOOLITEM;
    // The item takes its own copy of the text, so the sender may free the record's strings as soon
    // as the message returns.
    pItem->strText = TextFromRecord(pTI, &pItem->bCallback);
    pItem->uFlags = pTI->uFlags;
    pItem->rect = pTI->rect;
    pItem->hInst = pTI->hinst;
    pItem->hwnd = pTI->hwnd;
    pItem->uId = pTI->uId;
    // An all-zero rectangle stands for "no exclusion area"; ShowTool then places the tip at the
    // cursor.
    pItem->rcExclude.SetRectEmpty();
    if (const QKV_TOOLTIP_EXTENSION* pExt = CQKVToolTipContext::GetToolInfoExtension(pTI))
        pItem->rcExclude = pExt->rcExclude;
    m_arrTools.Add(pItem);
    return TRUE;
}

LRESULT CQKVToolTipContextToolTip::OnDelTool(WPARAM, LPARAM lParam)
{
    const TOOLINFO* pTI = (const TOOLINFO*)lParam;
    if (pTI == NULL)
        return 0;
    int nIndex = FindTool(pTI->hwnd, pTI->uId);
    if (nIndex < 0)
        return 0;
    TOOLITEM* pItem = m_arrTools[nIndex];
    // Every pointer to the item has to be let go before the delete below, and the tip is hidden
    // while the item still exists. A leftover m_pPendingTool or m_pPressedTool would be compared
    // or shown later as a dangling pointer.
    if (pItem == m_pCurrentTool)
        ShowTool(NULL);
    if (pItem == m_pPressedTool)
        m_pPressedTool = NULL;
    if (pItem == m_pPendingTool)
    {
        KillPendingTimer();
        m_pPendingTool = NULL;
    }
    m_arrTools.RemoveAt(nIndex);
    delete pItem;
    return 0;
}

LRESULT CQKVToolTipContextToolTip::OnRelayEvent(WPARAM, LPARAM lParam)
{
    if (lParam != 0)
        RelayEvent((const MSG*)lParam);
    return 0;
}

LRESULT CQKVToolTipContextToolTip::OnUpdateTipText(WPARAM, LPARAM lParam)
{
    const TOOLINFO* pTI = (const TOOLINFO*)lParam;
    if (pTI == NULL)
        return 0;
    int nIndex = FindTool(pTI->hwnd, pTI->uId);
    if (nIndex >= 0)
    {
        TOOLITEM* pItem = m_arrTools[nIndex];
        // Only the stored text changes; a visible tip is neither measured nor painted again here.
        // Passing LPSTR_TEXTCALLBACK makes the next GetToolText ask the host anew.
        pItem->strText = TextFromRecord(pTI, &pItem->bCallback);
    }
    return 0;
}

LRESULT CQKVToolTipContextToolTip::OnWindowFromPoint(WPARAM, LPARAM lParam)
{
    return lParam ? (LRESULT)CQKVToolTipContext::WindowFromPoint(*(const POINT*)lParam) : 0;
}

LRESULT CQKVToolTipContextToolTip::OnSetTitle(WPARAM, LPARAM lParam)
{
    m_strTitle = lParam ? (LPCTSTR)lParam : _T("");
    return TRUE;
}

LRESULT CQKVToolTipContextToolTip::OnSetImage(WPARAM, LPARAM lParam)
{
    // Only the pointer is kept, unlike the title, which is copied. The icon must therefore outlive
    // its use here, until another QKV_TTM_SETIMAGE or the destruction of the window.
    m_pImage = (CQKVImageManagerIcon*)lParam;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and hiding

CString CQKVToolTipContextToolTip::GetToolText(TOOLITEM* pItem)
{
    if (pItem == NULL)
        return CString();
    if (pItem->bCallback)
    {
        NMTTDISPINFO nmdi;
        ZeroMemory(&nmdi, sizeof(nmdi));
        nmdi.hdr.hwndFrom = m_hWnd;
        nmdi.hdr.idFrom = pItem->uId;
        nmdi.hdr.code = TTN_GETDISPINFO;
        // Pointing at the built-in buffer first lets a host answer in either way: by writing into
        // szText, or by replacing lpszText with its own string or a resource id.
        nmdi.lpszText = nmdi.szText;
        ::SendMessage(pItem->hwnd, WM_NOTIFY, (WPARAM)pItem->uId, (LPARAM)&nmdi);

        CString str;
        if ((UINT_PTR)nmdi.lpszText > 0xFFFF)
            str = nmdi.lpszText;
        else
            QKVGetResourceManager()->LoadStringFromModule(nmdi.hinst, (UINT)(UINT_PTR)nmdi.lpszText, str);
        // Only callback text loses its mnemonic marks here. Text given directly in a record is
        // kept as it is, and the drawing uses DT_NOPREFIX, so an ampersand in it is visible.
        if (m_pContext != NULL && !(m_pContext->GetToolTipStyle() & TTS_NOPREFIX))
            StripMnemonics(str);
        // The answer is cached and the callback flag cleared, so the host is asked once per
        // registration or text update, and measuring and painting work on the same string.
        pItem->strText = str;
        pItem->bCallback = FALSE;
    }
    return pItem->strText;
}

CQKVToolTipContextToolTip::TOOLITEM* CQKVToolTipContextToolTip::HitTestTool(CPoint point)
{
    for (INT_PTR i = 0; i < m_arrTools.GetSize(); i++)
    {
        TOOLITEM* pItem = m_arrTools[i];
        // A host window can be destroyed without its tools being deleted first; such tools are
        // passed over.
        if (!::IsWindow(pItem->hwnd))
            continue;
        // With TTF_IDISHWND the id is itself a window handle and the tool is that whole window.
        // Its rect member is not used, and no test is made for windows lying on top.
        if (pItem->uFlags & TTF_IDISHWND)
        {
            CRect rcWindow;
            if (::GetWindowRect((HWND)pItem->uId, &rcWindow) && rcWindow.PtInRect(point))
                return pItem;
        }
        else
        {
            CPoint ptTopLeft = pItem->rect.TopLeft(), ptBottomRight = pItem->rect.BottomRight();
            ::ClientToScreen(pItem->hwnd, &ptTopLeft);
            ::ClientToScreen(pItem->hwnd, &ptBottomRight);
            CRect rcTool(ptTopLeft, ptBottomRight);
            // In a mirrored window ClientToScreen turns the left edge into the larger x, and
            // PtInRect would fail for every point of such a rectangle.
            rcTool.NormalizeRect();
            // The second test rejects points where another window covers the tool's rectangle.
            if (rcTool.PtInRect(point) && CQKVToolTipContext::WindowFromPoint(point) == pItem->hwnd)
                return pItem;
        }
    }
    return NULL;
}

CQKVToolTipContextToolTip::TOOLITEM* CQKVToolTipContextToolTip::GetToolUnderCursor()
{
    if (IsMouseButtonDown())
        return NULL;
    CPoint point;
    ::GetCursorPos(&point);
    return HitTestTool(point);
}

// Follows the mouse for the tip: the tool under the cursor is shown after the initial delay, a click hides
// it and remembers the pressed tool, and moving to another tool while one shows swaps it at once.
void CQKVToolTipContextToolTip::RelayEvent(const MSG* pMsg)
{
    if (!m_bActive || m_hWnd == NULL)
        return;
    UINT message = pMsg->message;
    // The two ranges are WM_MOUSEMOVE to WM_MOUSEWHEEL and WM_NCMOUSEMOVE to WM_NCMBUTTONDBLCLK.
    // Of the message only its number is used; the position comes from GetCursorPos below.
    BOOL bClientMouse = message >= WM_MOUSEFIRST && message <= WM_MOUSEFIRST + 10;
    BOOL bNonClientMouse = message >= WM_NCMOUSEMOVE && message <= WM_NCMOUSEMOVE + 9;
    if (!bClientMouse && !bNonClientMouse)
        return;

    // The clicked tool is found whatever the buttons are (the button is down while its press is handled).
    CPoint point;
    ::GetCursorPos(&point);
    TOOLITEM* pHit = HitTestTool(point);
    TOOLITEM* pTool = IsMouseButtonDown() ? NULL : pHit;
    // Only a left press in the client area marks a pressed tool. The other buttons just hide the
    // tip while they are held, because pTool is NULL then.
    if (message == WM_LBUTTONDOWN)
    {
        if (pHit != NULL)
            m_pPressedTool = pHit;
        pTool = NULL;
    }
    else if (m_pPressedTool != NULL)
    {
        // A clicked tool shows no tip until the mouse has left it.
        if (pHit == m_pPressedTool)
            pTool = NULL;
        else
            m_pPressedTool = NULL;
    }

    // A waiting tool is dropped only when the mouse is over something else. Moving within the same
    // tool leaves the running timer alone, so small movements do not put off the tip.
    if (m_pPendingTool != NULL && m_pPendingTool != pTool)
    {
        KillPendingTimer();
        m_pPendingTool = NULL;
    }
    if (pTool == NULL)
    {
        ShowTool(NULL);
        return;
    }
    if (pTool == m_pCurrentTool)
        return;
    // The tick is that of the last real show or hide. With a reshow delay of 200 and a tip hidden
    // at tick 10000, a tool hit at 10150 shows at once, while one hit at 10200 waits for the
    // initial delay. The unsigned subtraction stays right when the tick count wraps.
    if (AfxGetTickCount() - m_dwLastShowTick >= (DWORD)m_nReshowDelay)
    {
        if (m_pPendingTool != pTool)
        {
            m_pPendingTool = pTool;
            m_nPendingTimer = SetTimer(TIMERID_PENDING, (UINT)m_nInitialDelay, NULL);
        }
        return;
    }
    ShowTool(pTool);
}

// How far below the hot spot the current cursor's lowest visible pixel is, so that a tip shown under the
// cursor does not cover it. Read from the cursor's mask; 21 (the standard arrow) when it cannot be read.
int AFX_CDECL CQKVToolTipContextToolTip::GetCursorBottom()
{
    const int nDefault = 21;
    HCURSOR hCursor = ::GetCursor();
    ICONINFO ii;
    if (hCursor == NULL || !::GetIconInfo(hCursor, &ii))
        return nDefault;
    int nBottom = nDefault;
    BITMAP bm;
    if (ii.hbmMask != NULL && ::GetObject(ii.hbmMask, sizeof(bm), &bm) && bm.bmWidthBytes > 0)
    {
        // The AND mask: a 0 bit is a visible pixel. A monochrome cursor keeps its XOR mask below it.
        BYTE bits[256];
        // GetBitmapBits returns the number of bytes copied, so nRows counts only rows really read.
        // A 32 pixel wide mask has 4 bytes per row, so the buffer holds 64 rows: both halves of a
        // 32 x 32 monochrome cursor.
        LONG cb = ::GetBitmapBits(ii.hbmMask, sizeof(bits), bits);
        int nRows = (int)(cb / bm.bmWidthBytes);
        int nMaskRows = ii.hbmColor != NULL ? bm.bmHeight : bm.bmHeight / 2;
        if (nRows > nMaskRows)
            nRows = nMaskRows;
        int nLowest = -1;
        for (int y = 0; y < nRows; y++)
        {
            const BYTE* pRow = bits + y * bm.bmWidthBytes;
            for (int x = 0; x < bm.bmWidth; x++)
            {
                // The leftmost pixel is the highest bit of its byte: x = 10 is tested in byte 1
                // with 0x80 >> 2, which is 0x20.
                if (!(pRow[x / 8] & (0x80 >> (x % 8))))
                {
                    nLowest = y;
                    break;
                }
            }
        }
        // A lowest visible row of 20 with the hot spot in row 0 gives 21; row 24 with the hot spot
        // in row 15 gives 10. A mask without a visible pixel keeps the default.
        if (nLowest >= 0)
            nBottom = nLowest + 1 - (int)ii.yHotspot;
    }
    // GetIconInfo creates both bitmaps for the caller; without these deletions each call would
    // leak GDI objects.
    if (ii.hbmMask != NULL)
        ::DeleteObject(ii.hbmMask);
    if (ii.hbmColor != NULL)
        ::DeleteObject(ii.hbmColor);
    return nBottom;
}

// Switches the tip to another tool (or hides it for NULL): sizes and places the window beside the cursor
// within the monitor's work area, with its corners cut where a region is asked for. A tool that measures empty
// hides the tip instead of showing an empty window.
void CQKVToolTipContextToolTip::ShowTool(TOOLITEM* pItem)
{
    if (pItem == m_pCurrentTool || m_hWnd == NULL)
        return;
    CSize szTip(0, 0);
    if (pItem != NULL)
    {
        // Measuring comes before the visible tip is touched. It may send the host a WM_NOTIFY for
        // callback text.
        szTip = CalcToolSize(pItem);
        if (szTip.cx <= 0 || szTip.cy <= 0)
            pItem = NULL;
    }
    // The tool may have just become NULL because it measured empty. If no tip is showing either,
    // nothing changes and the reshow tick is not renewed.
    if (pItem == m_pCurrentTool)
        return;

    if (IsWindowVisible())
        SetWindowPos(NULL, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
    // The old region was cut for the previous tip's size and would clip the new one.
    if (m_bRegionSet)
    {
        SetWindowRgn(NULL, FALSE);
        m_bRegionSet = FALSE;
    }

    m_pCurrentTool = pItem;
    if (pItem != NULL)
    {
        CPoint ptCursor;
        ::GetCursorPos(&ptCursor);
        CRect rcTip;
        if (pItem->rcExclude.IsRectNull())
        {
            rcTip = CRect(CPoint(ptCursor.x, ptCursor.y + GetCursorBottom()), szTip);
            // For a mirrored host the tip extends to the left, with its right edge at the cursor.
            if (IsWindowRTL(pItem->hwnd))
                rcTip.OffsetRect(-szTip.cx, 0);
        }
        else
        {
            CPoint ptTopLeft(pItem->rect.left, pItem->rcExclude.bottom);
            ::ClientToScreen(pItem->hwnd, &ptTopLeft);
            rcTip = CRect(ptTopLeft, szTip);
        }

        CRect rcWork = QKVGetMonitorHelper()->GetWorkAreaFromPoint(ptCursor);
        // The right edge is corrected before the left, so a tip wider than the work area keeps its
        // beginning visible. With a work area ending at 1920, a tip from 1850 to 2000 moves by -84
        // to 1766 to 1916.
        if (rcTip.right > rcWork.right - 4)
            rcTip.OffsetRect(rcWork.right - 4 - rcTip.right, 0);
        if (rcTip.left < rcWork.left)
            rcTip.OffsetRect(rcWork.left - rcTip.left, 0);
        // A tip that would run off the bottom is moved above the cursor instead of just pushed up,
        // which would put it under the cursor. With the cursor at y = 1060, its bottom edge lands
        // at 1057.
        if (rcTip.bottom > rcWork.bottom - 4)
            rcTip.OffsetRect(0, ptCursor.y - 3 - rcTip.bottom);

        SetWindowPos(&wndTopMost, rcTip.left, rcTip.top, rcTip.Width(), rcTip.Height(),
                     SWP_NOACTIVATE | SWP_NOOWNERZORDER);

        // The host hears of the tip when the window has its place but is still hidden. The answer
        // is not used.
        NMHDR hdr;
        hdr.hwndFrom = m_hWnd;
        hdr.idFrom = pItem->uId;
        hdr.code = TTN_SHOW;
        ::SendMessage(pItem->hwnd, WM_NOTIFY, (WPARAM)pItem->uId, (LPARAM)&hdr);

        if (GetStyle() & QKV_TTS_OFFICE2007)
        {
            // One pixel cut from each corner.
            int cx = rcTip.Width(), cy = rcTip.Height();
            // CreateRectRgn leaves out the right and bottom edges. For a 100 x 40 tip, rows 0 and
            // 39 cover x 1 to 98, and rows 1 to 38 cover the full width.
            HRGN hRgn = ::CreateRectRgn(1, 0, cx - 1, 1);
            HRGN hBody = ::CreateRectRgn(0, 1, cx, cy - 1);
            HRGN hBottom = ::CreateRectRgn(1, cy - 1, cx - 1, cy);
            ::CombineRgn(hRgn, hRgn, hBody, RGN_OR);
            ::CombineRgn(hRgn, hRgn, hBottom, RGN_OR);
            ::DeleteObject(hBody);
            ::DeleteObject(hBottom);
            // After a successful call the system owns the region and it must not be deleted here;
            // only on failure does it still belong to this code.
            if (SetWindowRgn(hRgn, FALSE))
                m_bRegionSet = TRUE;
            else
                ::DeleteObject(hRgn);
        }
        ShowWindow(SW_SHOWNA);
        Invalidate(FALSE);
        InstallHook();
        m_pPressedTool = NULL;
    }
    else
    {
        // The hook is needed only while a tip is visible.
        RemoveHook();
        KillPendingTimer();
        m_pPendingTool = NULL;
    }
    // Hiding is stamped as well as showing; RelayEvent measures the reshow delay from here.
    m_dwLastShowTick = AfxGetTickCount();
    OnVisibleChanged(pItem != NULL);
}

void CQKVToolTipContextToolTip::OnVisibleChanged(BOOL)
{
}

// ---------------------------------------------------------------------------------------------------------------
// The mouse hook

void CQKVToolTipContextToolTip::InstallHook()
{
    // When another tip already holds the hook it keeps it, and this one depends on relayed
    // messages alone. The hook covers only the current thread.
    if (g_hMouseHook != NULL)
        return;
    g_hMouseHook = ::SetWindowsHookEx(WH_MOUSE, MouseProc, NULL, ::GetCurrentThreadId());
    if (g_hMouseHook != NULL)
        g_pHookOwner = this;
}

void CQKVToolTipContextToolTip::RemoveHook()
{
    // Only the owner may unhook, so a tip that never got the hook can call this without taking it
    // from another.
    if (g_pHookOwner != this)
        return;
    ::UnhookWindowsHookEx(g_hMouseHook);
    g_hMouseHook = NULL;
    g_pHookOwner = NULL;
}

LRESULT CALLBACK CQKVToolTipContextToolTip::MouseProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    // The handle is copied because RelayEvent below can hide the tip, and RemoveHook then clears
    // the global before CallNextHookEx needs it.
    HHOOK hHook = g_hMouseHook;
    CQKVToolTipContextToolTip* pTip = g_pHookOwner;
    if (nCode == HC_ACTION && pTip != NULL && pTip->m_pCurrentTool != NULL && lParam != 0)
    {
        // The tip goes when the mouse leaves its tool, even where the host no longer relays.
        const MOUSEHOOKSTRUCT* pHook = (const MOUSEHOOKSTRUCT*)lParam;
        HWND hWnd = CQKVToolTipContext::WindowFromPoint(pHook->pt);
        // Windows are compared, not tool rectangles: moves between tools of the same window are
        // left to the host's own relaying.
        if (hWnd != pTip->m_pCurrentTool->hwnd)
        {
            MSG msg;
            ZeroMemory(&msg, sizeof(msg));
            msg.hwnd = hWnd;
            msg.message = WM_MOUSEMOVE;
            POINT pt = pHook->pt;
            if (hWnd != NULL)
                ::ScreenToClient(hWnd, &pt);
            msg.lParam = MAKELPARAM(pt.x, pt.y);
            msg.pt = pHook->pt;
            pTip->RelayEvent(&msg);
        }
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------------------
// Window messages

void CQKVToolTipContextToolTip::OnPaint()
{
    CPaintDC dc(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    // The background must cover the whole client area, since OnEraseBkgnd reports the erasing as
    // done without painting, which avoids flicker.
    DrawBackground(&dc, m_pCurrentTool, rcClient);
    dc.SetBkMode(TRANSPARENT);
    CQKVFontDC font(&dc, m_pContext->GetFont(), m_pContext->GetTipTextColor());
    if (m_pCurrentTool != NULL)
        DrawToolEntry(&dc, m_pCurrentTool, rcClient);
}

BOOL CQKVToolTipContextToolTip::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

LRESULT CQKVToolTipContextToolTip::OnNcHitTest(CPoint)
{
    // The mouse falls through to the window of the same thread below the tip, so the tip does not
    // take clicks meant for the host.
    return HTTRANSPARENT;
}

int CQKVToolTipContextToolTip::OnMouseActivate(CWnd*, UINT, UINT)
{
    return MA_NOACTIVATE;
}

void CQKVToolTipContextToolTip::OnMouseMove(UINT, CPoint)
{
    ShowTool(NULL);
}

void CQKVToolTipContextToolTip::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMERID_PENDING && m_nPendingTimer != 0)
    {
        TOOLITEM* pPending = m_pPendingTool;
        // Windows timers repeat, so this one is stopped after its first tick. The tool shows only
        // if it is still under the cursor with no button down.
        KillPendingTimer();
        m_pPendingTool = NULL;
        if (pPending != NULL && pPending == GetToolUnderCursor())
            ShowTool(pPending);
    }
    CWnd::OnTimer(nIDEvent);
}

void CQKVToolTipContextToolTip::OnDestroy()
{
    // The timer is stopped while the window handle still exists. Afterwards the object is inactive
    // and has no tools, so a window created again needs TTM_ACTIVATE and its tools anew.
    KillPendingTimer();
    RemoveAllTools();
    m_strTitle.Empty();
    m_pImage = NULL;
    m_bActive = FALSE;
    m_bRegionSet = FALSE;
    RemoveHook();
    CWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------------------------
// The classic content

CSize CQKVToolTipContextToolTip::GetMarginSize() const
{
    CRect rcMargin = m_pContext->GetMargin();
    // The 6 is the 3 pixels on each side that GetContentRect takes off again; the two must change
    // together. Margins of 2 all round give 10 x 10.
    return CSize(rcMargin.left + rcMargin.right + 6, rcMargin.top + rcMargin.bottom + 6);
}

int CQKVToolTipContextToolTip::GetAvailableWidth() const
{
    int nMaxWidth = m_pContext->GetMaxTipWidth();
    if (nMaxWidth == -1)
        nMaxWidth = ::GetSystemMetrics(SM_CXSCREEN);
    return nMaxWidth - GetMarginSize().cx;
}

CRect CQKVToolTipContextToolTip::GetContentRect(CRect rcClient) const
{
    CRect rcMargin = m_pContext->GetMargin();
    rcClient.DeflateRect(rcMargin.left + 3, rcMargin.top + 3, rcMargin.right + 3, rcMargin.bottom + 3);
    return rcClient;
}

// Measures a tool's tip from its text, title and image, wrapping the text at the available width.
// Returns an empty size for a tool with no text, which keeps the tip hidden.
CSize CQKVToolTipContextToolTip::CalcToolSize(TOOLITEM* pItem)
{
    CString strText = GetToolText(pItem);
    if (strText.IsEmpty())
        return CSize(0, 0);

    CClientDC dc(m_hWnd != NULL ? this : NULL);
    int nAvailable = GetAvailableWidth();
    BOOL bTitle = !m_strTitle.IsEmpty();

    CSize szTitle(0, 0);
    if (bTitle)
    {
        CQKVFontDC font(&dc, m_pContext->GetBoldFont());
        CRect rcTitle(0, 0, 0, 0);
        dc.DrawText(m_strTitle, rcTitle, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE);
        // These allowances match DrawToolEntry: the title is inset by 2 on each side, and the text
        // starts 14 below the title's height, which leaves 6 of the 20 under the text.
        szTitle = CSize(rcTitle.Width() + 4, rcTitle.Height() + 20);
    }

    CSize szImage = GetImageSize(m_pImage);
    int nImageExtra = 0;
    if (m_pImage != NULL)
    {
        // An image taller than 16 takes a column beside the text, a smaller one shares the title's
        // line or, without a title, the text's. The gaps of 5, 1 and 3 must equal those in
        // DrawToolEntry, or the text wraps differently from how it was measured.
        if (szImage.cy > 16)
            nImageExtra = szImage.cx + 5;
        else if (bTitle)
            szTitle.cx += szImage.cx + 1;
        else
            nImageExtra = szImage.cx + 3;
    }

    // Under a title the text is indented by 10 on one side and 15 on the other. With 300 available
    // and a title 340 wide, the text may use 315.
    int nTextWidth = bTitle ? std::max(nAvailable, (int)szTitle.cx) - 25 : nAvailable;
    CRect rcText(0, 0, std::max(nTextWidth, 1), 0);
    {
        CQKVFontDC font(&dc, m_pContext->GetFont());
        dc.DrawText(strText, rcText, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }

    CSize szContent(rcText.Width() + nImageExtra, std::max(rcText.Height(), (int)szImage.cy));
    if (bTitle)
    {
        // Example without image or margins: a title of 120 x 13 counts as 124 x 33, and text of
        // 200 x 26 makes the content 225 x 59. The margin size then brings the tip to 231 x 65.
        szContent.cx = std::max((int)szTitle.cx, (int)szContent.cx + 25);
        szContent.cy += szTitle.cy;
    }
    return szContent + GetMarginSize();
}

// Paints one tool's tip: a small image beside the title or text, a larger one to the left of the text, the
// bold title on top and the word-wrapped text below, mirrored for right-to-left windows.
void CQKVToolTipContextToolTip::DrawToolEntry(CDC* pDC, TOOLITEM* pItem, CRect rc)
{
    CString strText = GetToolText(pItem);
    CRect rcArea = GetContentRect(rc);
    BOOL bRTL = IsWindowRTL(pItem->hwnd);
    UINT nFormat = DT_NOPREFIX | DT_EXPANDTABS | (bRTL ? DT_RTLREADING | DT_RIGHT : 0);
    BOOL bTitle = !m_strTitle.IsEmpty();

    CRect rcTitle(rcArea.left + 2, rcArea.top + 2, rcArea.right - 2, rcArea.bottom);
    CRect rcText = rcArea;
    CSize szImage = GetImageSize(m_pImage);
    BOOL bSmallImage = m_pImage != NULL && szImage.cy <= 16;

    if (bSmallImage)
    {
        CPoint pt = bRTL ? CPoint(rcArea.right - szImage.cx, rcArea.top) : rcArea.TopLeft();
        m_pImage->DrawSized(pDC, pt, szImage.cx, szImage.cy);
        // The reference picks the line the small image stands on, so either the title or the text
        // gives way to it, not both.
        CRect& rcNarrowed = bTitle ? rcTitle : rcText;
        int nNarrow = szImage.cx + (bTitle ? 1 : 3);
        if (bRTL)
            rcNarrowed.right -= nNarrow;
        else
            rcNarrowed.left += nNarrow;
    }

    if (bTitle)
    {
        CQKVFontDC font(pDC, m_pContext->GetBoldFont());
        CRect rcTitleText = rcTitle;
        pDC->DrawText(m_strTitle, rcTitleText, nFormat | DT_SINGLELINE);
        CRect rcCalc(0, 0, 0, 0);
        pDC->DrawText(m_strTitle, rcCalc, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE);
        rcText.top = rcTitle.top + rcCalc.Height() + 12;
        if (bRTL)
        {
            rcText.right -= 10;
            rcText.left += 15;
        }
        else
        {
            rcText.left += 10;
            rcText.right -= 15;
        }
    }

    // This comes after the title, when rcText is already moved down and indented, so a large image
    // stands below the title beside the text.
    if (m_pImage != NULL && !bSmallImage)
    {
        CPoint pt = bRTL ? CPoint(rcText.right - szImage.cx, rcText.top) : rcText.TopLeft();
        m_pImage->DrawSized(pDC, pt, szImage.cx, szImage.cy);
        if (bRTL)
            rcText.right -= szImage.cx + 5;
        else
            rcText.left += szImage.cx + 5;
    }

    pDC->DrawText(strText, rcText, nFormat | DT_WORDBREAK);
}

COLORREF CQKVToolTipContextToolTip::GetStyleColor(LPCTSTR lpszSection, LPCTSTR lpszKey, COLORREF clrDefault)
{
    COLORREF clr = QKVGetOffice2007Images()->GetImageColor(lpszSection, lpszKey);
    return clr == (COLORREF)-1 ? clrDefault : clr;
}

void CQKVToolTipContextToolTip::DrawBackground(CDC* pDC, TOOLITEM*, CRect rc)
{
    if (GetStyle() & QKV_TTS_OFFICE2007)
    {
        COLORREF clrLight = GetStyleColor(_T("Window"), _T("TooltipLight"), RGB(255, 255, 255));
        // COLORREF literals are 0x00BBGGRR, so this default is RGB(201, 217, 239).
        COLORREF clrDark = GetStyleColor(_T("Window"), _T("TooltipDark"), (COLORREF)0xEFD9C9);
        QKVGetDrawHelpers()->GradientFill(pDC, rc, clrLight, clrDark, FALSE);
        CQKVOffice2007Image* pFrame = QKVGetOffice2007Images()->GetImage(_T("TOOLTIPFRAME"));
        if (pFrame != NULL)
        {
            // The gradient is painted first because the frame is drawn over it with magenta as the
            // transparent colour. Without a frame image a plain one-pixel border is used.
            pFrame->DrawImageTransparent(pDC, rc, pFrame->GetSourceRect(0, 1), CRect(3, 3, 3, 3), RGB(255, 0, 255));
            return;
        }
        COLORREF clrBorder = GetStyleColor(_T("Window"), _T("TooltipBorder"), (COLORREF)0x767676);
        pDC->Draw3dRect(rc, clrBorder, clrBorder);
        return;
    }
    pDC->FillSolidRect(rc, m_pContext->GetTipBkColor());
    COLORREF clrTopLeft = (GetStyle() & QKV_TTS_BTNFACEBORDER) ? QKVGetColorManager()->GetColor(COLOR_BTNFACE) : 0;
    pDC->Draw3dRect(rc, clrTopLeft, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Luna

void CQKVToolTipContext::CLunaToolTip::DrawBackground(CDC* pDC, TOOLITEM*, CRect rc)
{
    int nTheme = QKVGetColorManager()->GetCurrentSystemTheme();
    COLORREF clrBorder;
    // The range test depends on the order of the theme constants. Themes inside it without a
    // border colour of their own get the dark blue one.
    if (nTheme >= qkvWinThemeLunaBlue && nTheme <= qkvWinThemeAero)
    {
        QKVGetDrawHelpers()->GradientFill(pDC, rc, (COLORREF)0x97D4FF, (COLORREF)0xC8F2FF, FALSE);
        clrBorder = nTheme == qkvWinThemeLunaOlive    ? (COLORREF)0x385D3F
                    : nTheme == qkvWinThemeLunaSilver ? (COLORREF)0x6F4B4B
                                                      : (COLORREF)0x800000;
    }
    else
    {
        QKVGetDrawHelpers()->GradientFill(pDC, rc, m_pContext->GetTipBkColor(), RGB(255, 255, 255), FALSE);
        clrBorder = 0;
    }
    pDC->Draw3dRect(rc, clrBorder, clrBorder);
}

// ---------------------------------------------------------------------------------------------------------------
// Rich text

CSize CQKVToolTipContext::CRichEditToolTip::CalcToolSize(TOOLITEM* pItem)
{
    CString strText = GetToolText(pItem);
    if (!m_renderer.HasTextServices() || strText.IsEmpty())
        return CSize(0, 0);

    CClientDC dc(m_hWnd != NULL ? this : NULL);
    CHARFORMATW cf;
    ZeroMemory(&cf, sizeof(cf));
    cf.cbSize = sizeof(cf);
    // The effect bits named in the mask are zero in dwEffects, so bold, italic and the others are
    // switched off by default, and crTextColor is used instead of the automatic colour.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR;
    cf.crTextColor = m_pContext->GetTipTextColor();
    LOGFONT lf;
    if (m_pContext->GetFont()->GetLogFont(&lf))
    {
        // yHeight is in twips, 1440 to the inch, and positive, while lfHeight is negative for a
        // character height: -11 at 96 dpi gives 165, or 8.25 points.
        cf.yHeight = -::MulDiv(lf.lfHeight, 1440, dc.GetDeviceCaps(LOGPIXELSY));
        wcsncpy(cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
        cf.dwMask |= CFM_SIZE | CFM_FACE;
    }
    // The renderer is emptied first, so that the default format is set before the new text comes
    // in.
    m_renderer.SetText(L"");
    m_renderer.SetDefaultCharFormat(&cf);
    m_renderer.SetText(strText);
    CSize szText = m_renderer.GetTextExtent(&dc, GetAvailableWidth());
    return szText + GetMarginSize();
}

void CQKVToolTipContext::CRichEditToolTip::DrawToolEntry(CDC* pDC, TOOLITEM*, CRect rc)
{
    // This draws what CalcToolSize loaded into the renderer; ShowTool measures a tool before it
    // makes it current. Title and image play no part in this style.
    m_renderer.Draw(pDC, GetContentRect(rc));
}

// ---------------------------------------------------------------------------------------------------------------
// Markup

CQKVToolTipContext::CMarkupToolTip::CMarkupToolTip(CQKVToolTipContext* pContext)
    : CQKVToolTipContextToolTip(pContext), m_pElement(NULL)
{
    m_pMarkupContext = QKVGetMarkupServices()->pfnCreateContext(NULL);
}

CQKVToolTipContext::CMarkupToolTip::~CMarkupToolTip()
{
    // The element goes before the context it was parsed in.
    QKVGetMarkupServices()->pfnReleaseElement(&m_pElement);
    QKVGetMarkupServices()->pfnReleaseContext(&m_pMarkupContext);
}

CSize CQKVToolTipContext::CMarkupToolTip::CalcToolSize(TOOLITEM* pItem)
{
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    pServices->pfnReleaseElement(&m_pElement);
    CString strText = GetToolText(pItem);
    if (!strText.IsEmpty())
    {
        pServices->pfnSetDefaultFont(m_pMarkupContext, (HFONT)m_pContext->GetFont()->GetSafeHandle(),
                                     m_pContext->GetTipTextColor());
        m_pElement = pServices->pfnParseText(m_pMarkupContext, QKVMarkupEncodeText(strText));
    }
    // Text that does not parse as markup is measured as plain text. Empty text also comes this way
    // and yields an empty size, which keeps the tip hidden.
    if (m_pElement == NULL)
        return CQKVToolTipContextToolTip::CalcToolSize(pItem);
    SIZE sz = pServices->pfnMeasureElement(m_pElement, GetAvailableWidth(), INT_MAX);
    return CSize(sz) + GetMarginSize();
}

void CQKVToolTipContext::CMarkupToolTip::DrawToolEntry(CDC* pDC, TOOLITEM* pItem, CRect rc)
{
    // The same test as in CalcToolSize, so a tip is drawn by the path that measured it. The title
    // and image appear only in the plain text case.
    if (m_pElement == NULL)
    {
        CQKVToolTipContextToolTip::DrawToolEntry(pDC, pItem, rc);
        return;
    }
    CRect rcContent = GetContentRect(rc);
    QKVGetMarkupServices()->pfnRenderElement(m_pElement, pDC->GetSafeHdc(), &rcContent);
}
