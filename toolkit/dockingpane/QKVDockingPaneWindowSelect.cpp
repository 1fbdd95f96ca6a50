/*
 * Lets the user switch between docking panes and client windows from the keyboard, through a hook
 * on the thread's keys and a popup list that runs its own modal loop. The hook finds the manager
 * whose site holds the focus, creates the popup and stays inside its key handler until the popup
 * closes. Further presses of the opening keys reach the hook again and are passed to the open
 * popup as steps. The popup rebuilds its items before it is shown, and the loop's result decides
 * the end: 1 activates the selection, 2 gives the focus back.
 */
#include "dockingpane/QKVDockingPaneWindowSelect.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPanePaintManager.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVResourceManager.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <framework/DocTemplate.h>
#include <framework/Document.h>
#include <framework/Frame.h>

#include <algorithm>

#include "QKVCommonResource.h"
#include "QKVDockingPaneResource.h"

namespace
{
// One hook object per thread, because a keyboard hook belongs to the thread that installed it.
// GetData creates the object on first use, GetDataNA does not.
THREAD_LOCAL(CQKVDockingPaneKeyboardHook, _qkvDockingPaneKeyboardHook)

BOOL IsKeyDown(int nVirtKey) { return ::GetKeyState(nVirtKey) < 0; }

// DT_NOPREFIX keeps an ampersand in a title as a plain character instead of underlining the letter
// after it.
const UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
const UINT kHeaderFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
}

// The thread's hook.

CQKVDockingPaneKeyboardHook::~CQKVDockingPaneKeyboardHook()
{
    // SetupKeyboardHook already unhooks with the last site, so this acts only when sites are still
    // registered as the object goes.
    if (m_hHook)
        ::UnhookWindowsHookEx(m_hHook);
}

CQKVDockingPaneKeyboardHook* CQKVDockingPaneKeyboardHook::GetThreadHook()
{
    return _qkvDockingPaneKeyboardHook.GetData();
}

// Sites are keyed by window handle and share one hook, installed with the first and removed with
// the last. A call without a site window does nothing, so a manager has to be taken out while its
// site still has its handle.
void CQKVDockingPaneKeyboardHook::SetupKeyboardHook(CQKVDockingPaneManager* pManager, BOOL bInstall)
{
    HWND hwndSite = pManager && pManager->GetSite() ? pManager->GetSite()->GetSafeHwnd() : NULL;
    if (hwndSite == NULL)
        return;
    if (bInstall)
    {
        // A site that is already registered keeps its entry, and a repeated install changes
        // nothing.
        if (m_mapManagers.count(hwndSite))
            return;
        // If installing fails, the handle stays NULL and the site is registered all the same; the
        // next new site then tries again.
        if (m_hHook == NULL)
            m_hHook = ::SetWindowsHookEx(WH_KEYBOARD, KeyboardProc, NULL, ::GetCurrentThreadId());
        m_mapManagers[hwndSite] = pManager;
        return;
    }
    m_mapManagers.erase(hwndSite);
    if (m_hHook && m_mapManagers.empty())
    {
        ::UnhookWindowsHookEx(m_hHook);
        m_hHook = NULL;
    }
}

// Walks from the focus window up through its parents to the nearest registered site. A disabled
// site answers NULL, which is how the style bit set in ShowWindowSelect puts the shortcuts to
// rest.
CQKVDockingPaneManager* CQKVDockingPaneKeyboardHook::FindManager() const
{
    for (HWND hWnd = ::GetFocus(); hWnd; hWnd = ::GetAncestor(hWnd, GA_PARENT))
    {
        auto it = m_mapManagers.find(hWnd);
        if (it != m_mapManagers.end())
            return ::IsWindowEnabled(hWnd) ? it->second : NULL;
        // A window without WS_CHILD is the top of its tree, so the walk ends here instead of going
        // on to the desktop.
        if ((::GetWindowLong(hWnd, GWL_STYLE) & WS_CHILD) == 0)
        {
            // A floating frame answers for its layout's manager.
            if (::GetWindowLong(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)
                if (CQKVDockingPaneMiniWnd* pFrame = dynamic_cast<CQKVDockingPaneMiniWnd*>(CWnd::FromHandlePermanent(hWnd)))
                    return pFrame->GetDockingPaneManager();
            return NULL;
        }
    }
    return NULL;
}

// Creates the manager's selector class by its runtime class and returns when the popup has closed.
// An object of another class is deleted and the key is left untaken.
BOOL CQKVDockingPaneKeyboardHook::OpenSelector(CQKVDockingPaneManager* pManager, BOOL bPanesFirst)
{
    CRuntimeClass* pClass = pManager->GetWindowSelectClass();
    CObject* pObject = pClass ? pClass->CreateObject() : NULL;
    CQKVDockingPaneWindowSelect* pSelect = DYNAMIC_DOWNCAST(CQKVDockingPaneWindowSelect, pObject);
    if (pSelect == NULL)
    {
        delete pObject;
        return FALSE;
    }
    pSelect->SetManager(pManager, bPanesFirst);
    m_pActiveSelector = pSelect;
    // The key is nonzero here when the call comes from within KeyboardProc. Key and key data are
    // copied because nested calls overwrite the current ones while the popup runs.
    m_bOpeningKeyQueued = m_nKey != 0;
    m_nOpeningKey = m_nKey;
    m_lOpeningKeyData = m_lKeyData;
    BOOL bShown = pSelect->ShowWindowSelect();
    m_pActiveSelector = NULL;
    m_bOpeningKeyQueued = FALSE;
    delete pSelect;
    return bShown;
}

// The docking keys, each only when the manager's keyboard options allow it: Ctrl+Tab and Alt+F7 open the
// window or pane selector (or step in the open one), Alt+F6 goes to the next pane (Shift: previous) and
// Alt+minus opens the active pane's move menu. TRUE when the key was taken.
BOOL CQKVDockingPaneKeyboardHook::OnKeyDown(UINT nVirtKey, BOOL bAltDown)
{
    BOOL bCtrl = IsKeyDown(VK_CONTROL), bShift = IsKeyDown(VK_SHIFT);
    if ((nVirtKey == VK_TAB && bCtrl && !bAltDown) || (nVirtKey == VK_F7 && bAltDown && !bCtrl))
    {
        // Comes before FindManager, since the focus is now in the popup, which is no registered
        // site. Both key combinations are handed on as Tab, so Alt+F7 steps just as Ctrl+Tab does.
        if (m_pActiveSelector)
        {
            m_pActiveSelector->OnKey(VK_TAB);
            return TRUE;
        }
        BOOL bPanes = nVirtKey == VK_F7;
        CQKVDockingPaneManager* pManager = FindManager();
        DWORD dwOption = bPanes ? QKV_DOCKINGPANE_KEY_SELECTPANES : QKV_DOCKINGPANE_KEY_SELECTWINDOWS;
        if (pManager == NULL || !(pManager->GetKeyboardOptions() & dwOption))
            return FALSE;
        return OpenSelector(pManager, bPanes);
    }
    if (nVirtKey == VK_F6 && bAltDown && !bCtrl)
    {
        CQKVDockingPaneManager* pManager = FindManager();
        if (pManager == NULL || !(pManager->GetKeyboardOptions() & QKV_DOCKINGPANE_KEY_NEXTPANE))
            return FALSE;
        // Posted, not sent, so that the focus changes after the hook procedure has returned.
        pManager->PostMessage(WM_SYSCOMMAND, bShift ? SC_PREVWINDOW : SC_NEXTWINDOW);
        return TRUE;
    }
    if ((nVirtKey == VK_OEM_MINUS || nVirtKey == VK_SUBTRACT) && bAltDown && !bCtrl && !bShift)
    {
        CQKVDockingPaneManager* pManager = FindManager();
        CQKVDockingPane* pActive = pManager ? pManager->GetActivePane() : NULL;
        if (pActive == NULL || !(pManager->GetKeyboardOptions() & QKV_DOCKINGPANE_KEY_MOVEMENU))
            return FALSE;
        // With a closed or hidden active pane the key is still taken, but no menu is asked for.
        if (!pActive->IsClosed() && !pActive->IsHidden())
            pManager->PostMessage(WM_SYSCOMMAND, SC_KEYMENU, '-');
        return TRUE;
    }
    return FALSE;
}

LRESULT CALLBACK CQKVDockingPaneKeyboardHook::KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    // GetDataNA avoids creating a hook object just because a key event arrives.
    CQKVDockingPaneKeyboardHook* pHook = _qkvDockingPaneKeyboardHook.GetDataNA();
    HHOOK hHook = pHook ? pHook->m_hHook : NULL;
    // HC_ACTION leaves out messages that are merely peeked at and stay in the queue; those would
    // otherwise be handled twice.
    if (nCode == HC_ACTION && pHook)
    {
        // The selector runs inside this procedure while the key that opened it may still be queued (so under
        // Wine): that key comes back once, before any other key event, and is taken without effect. A real
        // second press comes only after the key's release, which ends the watch.
        if (pHook->m_bOpeningKeyQueued && pHook->m_pActiveSelector)
        {
            pHook->m_bOpeningKeyQueued = FALSE;
            if (wParam == pHook->m_nOpeningKey && lParam == pHook->m_lOpeningKeyData)
                return 1;
        }
        // Bit 31 is clear for a press and set for a release, so releases go straight on to the
        // next hook.
        if ((lParam & 0x80000000) == 0)
        {
            // OnKeyDown may run the popup's loop, and each key pressed meanwhile enters this
            // procedure again. The outer key is kept on the stack and put back afterwards, so
            // every nesting level leaves the members as it found them.
            WPARAM nOuterKey = pHook->m_nKey;
            LPARAM lOuterData = pHook->m_lKeyData;
            pHook->m_nKey = wParam;
            pHook->m_lKeyData = lParam;
            // Bit 29 of the key data tells whether Alt was down for this very event.
            BOOL bTaken = pHook->OnKeyDown((UINT)wParam, (lParam & (1 << 29)) != 0);
            pHook->m_nKey = nOuterKey;
            pHook->m_lKeyData = lOuterData;
            if (bTaken)
                return 1;
        }
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

// The selector.

IMPLEMENT_DYNCREATE(CQKVDockingPaneWindowSelect, CMiniFrameWnd)

CQKVDockingPaneWindowSelect::CQKVDockingPaneWindowSelect()
    : m_pManager(NULL), m_pSelected(NULL), m_hHandCursor(::LoadCursor(NULL, IDC_HAND)),
      m_hArrowCursor(::LoadCursor(NULL, IDC_ARROW)), m_nFirstWindow(0), m_nPaneCount(0), m_bActivatePanes(FALSE),
      m_nItemHeight(0), m_nMaxRows(0)
{
    // Where the system has no hand cursor, the library's own takes its place.
    if (m_hHandCursor == NULL)
        m_hHandCursor = QKVGetResourceManager()->LoadCursor(QKV_IDC_HAND);
    m_strPanes = QKVGetResourceManager()->LoadString(QKV_IDS_DOCKINGPANE_ACTIVE_TOOLWINDOWS);
    m_strWindows = QKVGetResourceManager()->LoadString(QKV_IDS_DOCKINGPANE_ACTIVE_FILES);
    // Both fonts start from the user's icon title font and differ in weight alone.
    LOGFONT lf = {};
    ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
    lf.lfWeight = FW_NORMAL;
    m_fntNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fntBold.CreateFontIndirect(&lf);
}

CQKVDockingPaneWindowSelect::~CQKVDockingPaneWindowSelect()
{
    // The window goes before the items, so that a message arriving during its destruction still
    // finds them.
    if (m_hWnd)
        DestroyWindow();
    RemoveItems();
}

// The array owns its items. The selection points into it and has to be cleared with them.
void CQKVDockingPaneWindowSelect::RemoveItems()
{
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); i++)
        delete m_arrItems[i];
    m_arrItems.RemoveAll();
    m_arrColumns.RemoveAll();
    m_pSelected = NULL;
}

BOOL CQKVDockingPaneWindowSelect::IsClientShown() const { return !m_pManager->IsClientHidden(); }

// Looks through the site's direct children for the MDI client. NULL means that the site has none,
// and the list then offers the site itself. A class name too long for the buffer is cut off and
// does not match.
HWND CQKVDockingPaneWindowSelect::GetMDIClient() const
{
    CWnd* pSite = m_pManager->GetSite();
    if (pSite == NULL || pSite->GetSafeHwnd() == NULL)
        return NULL;
    for (HWND h = ::GetWindow(pSite->GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        TCHAR szClass[16];
        if (::GetClassName(h, szClass, 16) && lstrcmpi(szClass, _T("MDIClient")) == 0)
            return h;
    }
    return NULL;
}

// The index equals the item's place in the array, which OnKey relies on to find neighbours. It
// holds because items are only appended, or removed all together.
CQKVDockingPaneWindowSelect::CItem* CQKVDockingPaneWindowSelect::AddItem(void* pTarget, int nKind, int nX, int nY,
                                                                         int nColumn, int nRow)
{
    CItem* pItem = new CItem;
    pItem->rc = CRect(nX, nY, nX + kItemWidth, nY + m_nItemHeight);
    pItem->pTarget = pTarget;
    pItem->nIndex = (int)m_arrItems.GetSize();
    pItem->nColumn = nColumn;
    pItem->nRow = nRow;
    pItem->nKind = nKind;
    m_arrItems.Add(pItem);
    return pItem;
}

// Takes an inclusive range of item indexes: 0 to 4 makes a column of five rows. An empty range,
// with the last below the first, adds no column, so callers need not check for items.
void CQKVDockingPaneWindowSelect::CloseColumn(int nFirst, int nLast)
{
    if (nFirst > nLast)
        return;
    CColumn column = {nFirst, nLast};
    m_arrColumns.Add(column);
    m_nMaxRows = std::max(m_nMaxRows, nLast - nFirst + 1);
}

// Builds the Ctrl+Tab window list: a column of panes, then columns of the client's windows (at most 15
// rows each), measured for the popup's fonts. The second item is selected first, so one press of
// Ctrl+Tab switches to the window used before.
void CQKVDockingPaneWindowSelect::BuildItems()
{
    RemoveItems();
    m_nMaxRows = 0;
    {
        // The taller of a line of text and an icon.
        CClientDC dc(NULL);
        // Declared after the DC, so the old font is selected back before the DC is released at the
        // end of the block.
        CQKVFontDC font(&dc, &m_fntNormal);
        int nIcon = m_pManager->GetPaintManager()->GetTabPaintManager()->m_szIconExtent.cy;
        m_nItemHeight = std::max((int)dc.GetTextExtent(_T(" ")).cy, nIcon) + 4;
    }
    int x = kMargin, nRow = 0, nColumn = 0, nFirst = 0;
    // The first row starts one pixel below the heading, and rows are one pixel apart. With an item
    // height of 20, rows 0 and 1 start at 33 and 54.
    int y0 = m_nItemHeight + 13;
    auto Y = [&](int row) { return y0 + row * (m_nItemHeight + 1); };
    auto NewColumn = [&]() {
        CloseColumn(nFirst, GetItemCount() - 1);
        nColumn++;
        x += kColumnWidth;
        nRow = 0;
        nFirst = GetItemCount();
    };

    // The split counts all panes of the list, also those skipped below. For 8 panes, none skipped,
    // a new column starts once the row exceeds 4, giving five panes and then three.
    CQKVDockingPaneInfoList& lstPanes = m_pManager->GetPaneList();
    POSITION pos = lstPanes.GetHeadPosition();
    while (pos)
    {
        CQKVDockingPane* pPane = lstPanes.GetNext(pos).pPane;
        // Panes whose client is disabled cannot be picked and are left out.
        if (!(pPane->GetEnabled() & qkvPaneEnableClient))
            continue;
        // Without the client area the panes fill two columns, split at half the list.
        if (m_pManager->IsClientHidden() && nColumn == 0 && nRow > lstPanes.GetCount() / 2)
            NewColumn();
        CItem* pItem = AddItem(pPane, itemPane, x, Y(nRow), nColumn, nRow);
        if (pPane == m_pManager->GetActivePane())
            m_pSelected = pItem;
        nRow++;
    }
    m_nPaneCount = GetItemCount();
    BOOL bShift = IsKeyDown(VK_SHIFT);
    // Opening the list for panes already counts as one step from the active pane. Of three panes
    // with the last active, the first is selected; with Shift it is the second. If no listed pane
    // is active, the first is taken, or the last with Shift.
    if (m_bActivatePanes && m_nPaneCount > 0)
    {
        int nLast = m_nPaneCount - 1;
        if (m_pSelected)
        {
            int i = m_pSelected->nIndex;
            m_pSelected = m_arrItems[bShift ? (i == 0 ? nLast : i - 1) : (i == nLast ? 0 : i + 1)];
        }
        else
        {
            m_pSelected = m_arrItems[bShift ? nLast : 0];
        }
    }
    // Without any pane to offer, the list behaves as if opened for windows, so that the rules
    // below can select one.
    if (m_nPaneCount == 0)
        m_bActivatePanes = FALSE;
    if (m_nPaneCount > 0)
    {
        // The last pane column is closed here, so that the windows start a column of their own.
        CloseColumn(nFirst, GetItemCount() - 1);
        nFirst = GetItemCount();
    }

    m_nFirstWindow = GetItemCount();
    if (m_nPaneCount > 0 && IsClientShown())
    {
        nColumn++;
        x += kColumnWidth;
        nRow = 0;
    }
    if (IsClientShown())
    {
        HWND hwndClient = GetMDIClient();
        if (hwndClient)
        {
            // The active child heads the MDI client's Z order, so following GW_HWNDNEXT lists the
            // windows by most recent use. Without an active child no window is listed.
            HWND hwndActive = (HWND)::SendMessage(hwndClient, WM_MDIGETACTIVE, 0, 0);
            for (HWND h = hwndActive; h; h = ::GetWindow(h, GW_HWNDNEXT))
            {
                if (!(::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) || !::IsWindowEnabled(h))
                    continue;
                // At most 15 rows of windows per column.
                if (nRow > 14)
                    NewColumn();
                CItem* pItem = AddItem(h, itemMDIChild, x, Y(nRow), nColumn, nRow);
                if (h == hwndActive && !m_bActivatePanes)
                    m_pSelected = pItem;
                nRow++;
            }
        }
        else
        {
            // Without an MDI client the site itself is the one entry beside the panes.
            CItem* pItem = AddItem(m_pManager->GetSite()->GetSafeHwnd(), itemFrame, x, Y(nRow), nColumn, nRow);
            if (m_pSelected == NULL)
                m_pSelected = pItem;
            nRow++;
            // Set past the frame item, so the rule for a second window does not count it. Tab from
            // the frame then goes to item 0.
            m_nFirstWindow = GetItemCount();
        }
    }
    CloseColumn(nFirst, GetItemCount() - 1);
    // With two panes and three windows the first window is item 2: item 3 is selected, or item 4
    // with Shift. A single window stays selected if it is the active one.
    if (GetItemCount() - m_nFirstWindow > 1 && !m_bActivatePanes)
        m_pSelected = bShift ? m_arrItems[GetItemCount() - 1] : m_arrItems[m_nFirstWindow + 1];
}

CSize CQKVDockingPaneWindowSelect::GetWindowSize() const
{
    // The height has to agree with BuildItems and Draw. With an item height of 20 and five rows it
    // is 20 + 105 + 123 = 248; the last row ends at 137 and the description box starts at 148. The
    // width has room for both headings even with one column.
    return CSize(std::max(2, GetColumnCount()) * kColumnWidth + 4, m_nItemHeight + (m_nItemHeight + 1) * m_nMaxRows + 123);
}

// Needs the window and a manager with a site. The items are built first because the size follows
// from their columns and rows. The popup is shown without activation; ShowWindowSelect gives it
// the focus afterwards.
BOOL CQKVDockingPaneWindowSelect::Reposition()
{
    if (m_pManager == NULL || m_hWnd == NULL || m_pManager->GetSite() == NULL)
        return FALSE;
    BuildItems();
    CSize sz = GetWindowSize();
    CRect rcSite;
    m_pManager->GetSite()->GetWindowRect(&rcSite);
    CPoint pt(rcSite.CenterPoint().x - sz.cx / 2, rcSite.CenterPoint().y - sz.cy / 2);
    SetWindowPos(&CWnd::wndTopMost, pt.x, pt.y, sz.cx, sz.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CQKVDockingPaneWindowSelect::CreateSelectWindow()
{
    if (m_pManager == NULL || m_pManager->GetSite() == NULL)
        return FALSE;
    BOOL bRTL = (m_pManager->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    UINT nClassStyle = CS_SAVEBITS | (bRTL ? 0 : CS_OWNDC);
    BOOL bShadow = FALSE;
    // The drop shadow follows the user's system setting.
    if (::SystemParametersInfo(SPI_GETDROPSHADOW, 0, &bShadow, 0))
        nClassStyle |= CS_DROPSHADOW;
    LPCTSTR lpszClass = AfxRegisterWndClass(nClassStyle, m_hArrowCursor);
    // Created empty and owned by the site; Reposition gives it its size and place.
    return CreateEx(WS_EX_TOOLWINDOW | (bRTL ? WS_EX_LAYOUTRTL : 0), lpszClass, _T(""), WS_POPUP | MFS_SYNCACTIVE,
                    CRect(0, 0, 0, 0), m_pManager->GetSite(), 0);
}

// Runs the Ctrl+Tab window list as a modal popup and activates what was picked; cancelled, the focus goes
// back where it was. The site counts as disabled while it runs, so its own shortcuts rest.
BOOL CQKVDockingPaneWindowSelect::ShowWindowSelect()
{
    // Read before the popup exists, because the popup takes the focus.
    HWND hwndFocus = ::GetFocus();
    if (!CreateSelectWindow())
        return FALSE;
    if (!Reposition())
    {
        DestroyWindow();
        return FALSE;
    }
    CWnd* pSite = m_pManager->GetSite();
    SetFocus();
    // With the capture, clicks outside the popup arrive here too and can close it.
    SetCapture();
    // A site that was disabled beforehand is left so afterwards.
    BOOL bSiteEnabled = (pSite->GetStyle() & WS_DISABLED) == 0;
    // The site counts as disabled (style bit only) while the loop runs, so that its shortcuts rest.
    if (bSiteEnabled)
        ::SetWindowLong(pSite->GetSafeHwnd(), GWL_STYLE, pSite->GetStyle() | WS_DISABLED);
    int nResult = RunModalLoop(MLF_SHOWONIDLE);
    // The site has to be enabled again before the steps below, as Windows gives no focus to a
    // disabled window or its children.
    if (bSiteEnabled)
        ::SetWindowLong(pSite->GetSafeHwnd(), GWL_STYLE, pSite->GetStyle() & ~WS_DISABLED);
    // The loop has ended by now, so the capture message this causes finds ContinueModal false and
    // changes nothing.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SetWindowPos(NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (::GetActiveWindow() == m_hWnd)
        pSite->SetActiveWindow();

    CItem* pSelected = m_pSelected;
    // Panes and MDI children are activated below. The frame item needs no branch, since the site
    // was activated above if the popup was still the active window.
    if (nResult == 1 && pSelected)
    {
        if (CQKVDockingPane* pPane = pSelected->GetPane())
        {
            m_pManager->ShowPane(pPane, TRUE);
        }
        else if (pSelected->nKind == itemMDIChild)
        {
            HWND hwndChild = pSelected->GetHwnd();
            if (HWND hwndClient = GetMDIClient())
                ::SendMessage(hwndClient, WM_MDIACTIVATE, (WPARAM)hwndChild, 0);
            // Activating the child may already have put the focus where it belongs. It counts as
            // inside when it is on the child, in it, or in a popup whose chain of owners leads
            // into the child; otherwise the child gets it.
            HWND hwndNow = ::GetFocus();
            BOOL bInside = hwndNow && (hwndNow == hwndChild || ::IsChild(hwndChild, hwndNow));
            for (HWND hOwner = hwndNow; hOwner && !bInside; hOwner = ::GetWindow(hOwner, GW_OWNER))
                bInside = ::IsChild(hwndChild, hOwner);
            if (!bInside)
                ::SetFocus(hwndChild);
        }
    }
    else if (hwndFocus && ::IsWindow(hwndFocus))
    {
        ::SetFocus(hwndFocus);
    }
    DestroyWindow();
    return TRUE;
}

// Texts of items.

CString CQKVDockingPaneWindowSelect::GetItemCaption(const CItem* pItem) const
{
    if (CQKVDockingPane* pPane = pItem->GetPane())
        return pPane->GetTitle();
    HWND hWnd = pItem->GetHwnd();
    // A frame with an active document shows the document's title; other windows show their own
    // text.
    if (CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(hWnd)))
        if (CDocument* pDocument = pFrame->GetActiveDocument())
            return pDocument->GetTitle();
    CString str;
    int nLength = ::GetWindowTextLength(hWnd);
    ::GetWindowText(hWnd, str.GetBuffer(nLength + 1), nLength + 1);
    str.ReleaseBuffer();
    return str;
}

// The file type name from the document's template. Panes, and windows without a document or
// template, give an empty text.
CString CQKVDockingPaneWindowSelect::GetItemDescription(const CItem* pItem) const
{
    CString str;
    if (pItem->GetPane() == NULL)
        if (CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(pItem->GetHwnd())))
            if (CDocument* pDocument = pFrame->GetActiveDocument())
                if (CDocTemplate* pTemplate = pDocument->GetDocTemplate())
                    pTemplate->GetDocString(str, CDocTemplate::regFileTypeName);
    return str;
}

CString CQKVDockingPaneWindowSelect::GetItemPath(const CItem* pItem) const
{
    if (pItem->GetPane() == NULL)
        if (CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(pItem->GetHwnd())))
            if (CDocument* pDocument = pFrame->GetActiveDocument())
                return pDocument->GetPathName();
    return CString();
}

// Selection and keys.

void CQKVDockingPaneWindowSelect::SetSelected(CItem* pItem)
{
    // Setting the same item again causes no repaint, so repeated clicks on it do not redraw the
    // popup.
    if (pItem == m_pSelected)
        return;
    m_pSelected = pItem;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CQKVDockingPaneWindowSelect::SetSelected(int nIndex) { SetSelected(GetItem(nIndex)); }

// Moves the selection in the window list: Tab and Shift+Tab step through, up and down move within a
// column, left and right between columns (mirrored for right-to-left). Shift and a held Ctrl keep the
// popup open; any other key ends it with the selection.
void CQKVDockingPaneWindowSelect::OnKey(UINT nChar)
{
    int n = GetItemCount();
    int i = m_pSelected ? m_pSelected->nIndex : -1;
    BOOL bShift = IsKeyDown(VK_SHIFT);
    // In a mirrored popup the next column lies to the left, so the two arrows change places.
    if (m_hWnd && (GetExStyle() & WS_EX_LAYOUTRTL) && (nChar == VK_LEFT || nChar == VK_RIGHT))
        nChar = nChar == VK_LEFT ? VK_RIGHT : VK_LEFT;
    switch (nChar)
    {
    case VK_TAB:
        if (n == 0)
            return;
        if (!bShift)
        {
            // Tab goes round within the panes or within the windows, not from one group to the
            // other. With two panes and three windows it leads from item 1 to 0 and from item 4 to
            // 2.
            if (i >= 0 && i < m_nPaneCount)
                SetSelected(i + 1 < m_nPaneCount ? i + 1 : 0);
            else
                SetSelected(i + 1 < n ? i + 1 : (m_nFirstWindow < n ? m_nFirstWindow : 0));
        }
        else if (i < 0)
        {
            SetSelected(n - 1);
        }
        else if (i < m_nPaneCount)
        {
            SetSelected(i == 0 ? m_nPaneCount - 1 : i - 1);
        }
        else
        {
            // The same rings backwards: from the first window to the last.
            SetSelected(i == m_nFirstWindow ? n - 1 : i - 1);
        }
        return;
    case VK_UP:
        // Up and down move through the whole list by index: past a column's end they go on in the
        // neighbouring column, and they wrap at the ends of the list.
        if (n)
            SetSelected(i <= 0 ? n - 1 : i - 1);
        return;
    case VK_DOWN:
        if (n)
            SetSelected(i < 0 || i >= n - 1 ? 0 : i + 1);
        return;
    case VK_LEFT:
    case VK_RIGHT:
    {
        int nColumns = GetColumnCount();
        if (nColumns < 2 || m_pSelected == NULL)
            return;
        // Adding one less than the number of columns steps back without a negative remainder: of
        // three columns, left from 0 gives 2.
        int nColumn = (m_pSelected->nColumn + (nChar == VK_RIGHT ? 1 : nColumns - 1)) % nColumns;
        CColumn column = m_arrColumns[nColumn];
        // The row is kept if the new column is long enough. From row 6 into a column of items 7 to
        // 9, the last one, 9, is taken.
        SetSelected(std::min(column.nFirst + m_pSelected->nRow, column.nLast));
        return;
    }
    case VK_SHIFT:
    case VK_CONTROL:
        // A held Ctrl repeats its key-down into the popup: the selection is made while it is held.
        return;
    }
    if (m_hWnd && ContinueModal())
        EndModalLoop(1);
}

// The pixel between two rows belongs to no item, so NULL is possible inside the list as well.
CQKVDockingPaneWindowSelect::CItem* CQKVDockingPaneWindowSelect::HitTest(CPoint pt) const
{
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); i++)
        if (m_arrItems[i]->rc.PtInRect(pt))
            return m_arrItems[i];
    return NULL;
}

// Drawing.

void CQKVDockingPaneWindowSelect::DrawItemIcon(CDC* pDC, const CItem* pItem, CPoint pt, CSize szIcon)
{
    if (CQKVDockingPane* pPane = pItem->GetPane())
    {
        if (CQKVImageManagerIcon* pImage = pPane->GetIcon(szIcon.cx))
            pImage->Draw(pDC, pt, pImage->GetIcon(), szIcon.cx, szIcon.cy);
        return;
    }
    HWND hWnd = pItem->GetHwnd();
    // Asks the window for its small icon, then its large one, and last its class. With none of
    // them the space stays empty and the caption keeps its indent.
    HICON hIcon = (HICON)::SendMessage(hWnd, WM_GETICON, ICON_SMALL, 0);
    if (hIcon == NULL)
        hIcon = (HICON)::SendMessage(hWnd, WM_GETICON, ICON_BIG, 0);
    if (hIcon == NULL)
        hIcon = (HICON)::GetClassLongPtr(hWnd, GCLP_HICONSM);
    if (hIcon)
        ::DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, hIcon, szIcon.cx, szIcon.cy, 0, NULL, DI_NORMAL);
}

// Paints the window list: the headings, the columns of panes and windows with the selection, and below
// them the selected item's name, description and path.
void CQKVDockingPaneWindowSelect::Draw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    CQKVDockingPanePaintManager* pPM = m_pManager->GetPaintManager();
    pDC->FillSolidRect(rc, pPM->GetColor(COLOR_BTNFACE));
    pDC->Draw3dRect(rc, pPM->GetColor(32), pPM->GetColor(32));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(pPM->GetColor(COLOR_BTNTEXT));

    // BuildItems starts the first row at the item height plus 13, just below this heading strip.
    int nHeader = m_nItemHeight + 12;
    {
        CQKVFontDC font(pDC, &m_fntBold);
        // Without panes the windows fill the first column, so their heading moves to the left
        // edge.
        if (m_nPaneCount == 0)
        {
            pDC->DrawText(m_strWindows, CRect(9, 0, 335, nHeader), kHeaderFormat);
        }
        else
        {
            pDC->DrawText(m_strPanes, CRect(9, 0, 172, nHeader), kHeaderFormat);
            if (IsClientShown())
                pDC->DrawText(m_strWindows, CRect(185, 0, 348, nHeader), kHeaderFormat);
        }
    }

    CQKVFontDC font(pDC, &m_fntNormal);
    CSize szIcon = pPM->GetTabPaintManager()->m_szIconExtent;
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); i++)
    {
        CItem* pItem = m_arrItems[i];
        if (pItem == m_pSelected)
        {
            pDC->FillSolidRect(pItem->rc, pPM->GetColor(31));
            pDC->Draw3dRect(pItem->rc, pPM->GetColor(32), pPM->GetColor(32));
        }
        DrawItemIcon(pDC, pItem, CPoint(pItem->rc.left + 2, pItem->rc.CenterPoint().y - szIcon.cy / 2), szIcon);
        // The caption starts 5 pixels after the icon's width: 21 from the item's edge for an icon
        // 16 wide.
        CRect rcText(pItem->rc.left + szIcon.cx + 5, pItem->rc.top, pItem->rc.right, pItem->rc.bottom);
        pDC->DrawText(GetItemCaption(pItem), rcText, kTextFormat);
    }

    CRect rcDescription(11, rc.bottom - 100, rc.right - 11, rc.bottom - 10);
    pDC->Draw3dRect(rcDescription, pPM->GetColor(32), pPM->GetColor(32));
    if (m_pSelected)
    {
        // The box is 90 high; less 13 at top and bottom, 64 remain, which makes three rows of 21
        // for name, description and path.
        rcDescription.DeflateRect(15, 13);
        int nThird = rcDescription.Height() / 3;
        CRect rcRow(rcDescription.left, rcDescription.top, rcDescription.right, rcDescription.top + nThird);
        {
            CQKVFontDC bold(pDC, &m_fntBold);
            pDC->DrawText(GetItemCaption(m_pSelected), rcRow, kTextFormat);
        }
        rcRow.OffsetRect(0, nThird);
        pDC->DrawText(GetItemDescription(m_pSelected), rcRow, kTextFormat);
        rcRow.OffsetRect(0, nThird);
        // DT_PATH_ELLIPSIS shortens a long path in its middle, so that the file name stays
        // readable.
        pDC->DrawText(GetItemPath(m_pSelected), rcRow, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    }
}

// The window list popup's messages: buffered painting, mouse hover and clicks on items, keys (releasing
// Ctrl takes the selection), and the modal loop's end when the focus or capture goes.
LRESULT CQKVDockingPaneWindowSelect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign: with the capture held, positions left of or above the popup are
    // negative.
    CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
    switch (message)
    {
    case WM_PAINT:
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        CQKVBufferDC buffer(dc.GetSafeHdc(), rc);
        Draw(&buffer);
        return 0;
    }
    case WM_PRINTCLIENT:
        Draw(CDC::FromHandle((HDC)wParam));
        return TRUE;
    // Draw fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Keys that the hook took do not arrive here, so Ctrl+Tab steps once and not twice.
        OnKey((UINT)wParam);
        return 0;
    case WM_KEYUP:
        // Only a plain key-up: the release of F7 while Alt is still held (a system key-up) must leave the
        // popup open, so that Alt+F7 steps through the panes until Alt itself is released.
        if (!IsKeyDown(VK_CONTROL) && ContinueModal())
            EndModalLoop(1);
        return 0;
    case WM_CHAR:
        return Default();
    case WM_LBUTTONDOWN:
    {
        CRect rc;
        GetClientRect(&rc);
        // A press outside cancels. Inside it selects the item under it, and the release decides.
        if (!rc.PtInRect(point))
        {
            if (ContinueModal())
                EndModalLoop(2);
        }
        else if (CItem* pItem = HitTest(point))
        {
            SetSelected(pItem);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        // The item under the release counts, so the mouse may be dragged from one item to another
        // before letting go. Off the items the popup stays open.
        if (CItem* pItem = HitTest(point))
        {
            SetSelected(pItem);
            if (ContinueModal())
                EndModalLoop(1);
        }
        return 0;
    // While a window has the capture Windows sends no WM_SETCURSOR, so the cursor is set with each
    // move.
    case WM_MOUSEMOVE:
        ::SetCursor(HitTest(point) ? m_hHandCursor : m_hArrowCursor);
        return 0;
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
        // Losing the focus or the capture cancels. ContinueModal is true only while the loop runs,
        // so the same messages before or after it have no effect.
        if (ContinueModal())
            EndModalLoop(2);
        return 0;
    }
    return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}
