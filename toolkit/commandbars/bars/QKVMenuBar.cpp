/*
 * Shows the frame's menu as a tool bar and keeps it in step with the MDI child in front. The bar
 * hooks the frame, the MDI client and the active child; their messages arrive in OnHookMessage,
 * which either posts a refresh of the child's system menu and caption buttons or switches the bar
 * to another document type's menu. Controls of menus not on show wait in a map keyed by menu id,
 * shared by reference count with the bar. SetupMenuBar must run first, since it sets the hooks,
 * decides whether the frame is MDI and takes the native menu off the frame.
 */
#include "commandbars/bars/QKVMenuBar.h"

#include <framework/Archive.h>
#include <framework/DocTemplate.h>
#include <framework/Frame.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>
#include <framework/ModuleState.h>
#include <framework/OleDocument.h>
#include <framework/View.h>
#include <framework/WinApp.h>

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameSupport.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "QKVResource.h"

IMPLEMENT_SERIAL(CQKVMenuBar, CQKVToolBar, QKV_CONTROL_SCHEMA)

BEGIN_MESSAGE_MAP(CQKVMenuBar, CQKVToolBar)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------------------------
// MDI menus

CQKVMenuBarMDIMenuInfo::CQKVMenuBarMDIMenuInfo(CQKVCommandBars* pCommandBars, UINT nIDMenu)
    : m_pControls(new CQKVControls()), m_hIcon(NULL), m_nIDResource(nIDMenu), m_bChanged(FALSE)
{
    m_pControls->SetCommandBars(pCommandBars);
    // The document template of the menu names its documents and their file type.
    CWinApp* pApp = AfxGetApp();
    // Without an application object the loop doesn't run; without a matching template, title and
    // description stay empty.
    for (POSITION pos = pApp ? pApp->GetFirstDocTemplatePosition() : NULL; pos;)
    {
        CDocTemplate* pTemplate = pApp->GetNextDocTemplate(pos);
        if (pTemplate && pTemplate->m_nIDResource == nIDMenu)
        {
            pTemplate->GetDocString(m_strTitle, CDocTemplate::docName);
            pTemplate->GetDocString(m_strDescription, CDocTemplate::regFileTypeName);
            break;
        }
    }
    // Loaded without LR_SHARED, so the icon belongs to this object and the destructor destroys it.
    // It is NULL when the module has no icon with the menu's id.
    m_hIcon = (HICON)::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDMenu), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
}

CQKVMenuBarMDIMenuInfo::~CQKVMenuBarMDIMenuInfo()
{
    // These need not be the controls made in the constructor: SwitchMDIMenu and Copy put others in
    // their place, and hand over one reference with them.
    if (m_pControls)
        m_pControls->InternalRelease();
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

CQKVMenuBarMDIMenus::~CQKVMenuBarMDIMenus()
{
    RemoveAll();
}

// The answer is borrowed: no reference is added, so it is good only while the entry stays in the
// map or the caller takes its own reference.
CQKVMenuBarMDIMenuInfo* CQKVMenuBarMDIMenus::Lookup(UINT nIDMenu) const
{
    CQKVMenuBarMDIMenuInfo* pInfo = NULL;
    return m_map.Lookup(nIDMenu, pInfo) ? pInfo : NULL;
}

// Takes over the caller's reference to pInfo. An entry replaced under the same id is released
// after the map holds the new one; storing the same pointer again releases nothing.
void CQKVMenuBarMDIMenus::SetAt(UINT nIDMenu, CQKVMenuBarMDIMenuInfo* pInfo)
{
    CQKVMenuBarMDIMenuInfo* pOld = Lookup(nIDMenu);
    m_map.SetAt(nIDMenu, pInfo);
    if (pOld && pOld != pInfo)
        pOld->InternalRelease();
}

void CQKVMenuBarMDIMenus::Remove(UINT nIDMenu)
{
    // The pointer must be fetched before the key goes, as the map held it. The release may delete
    // the entry, so callers must not use a pointer from an earlier Lookup afterwards.
    CQKVMenuBarMDIMenuInfo* pInfo = Lookup(nIDMenu);
    if (!pInfo)
        return;
    m_map.RemoveKey(nIDMenu);
    pInfo->InternalRelease();
}

void CQKVMenuBarMDIMenus::RemoveAll()
{
    POSITION pos = m_map.GetStartPosition();
    while (pos)
    {
        UINT nID;
        CQKVMenuBarMDIMenuInfo* pInfo;
        // GetNextAssoc moves pos on before the entry is released. The map keeps the released
        // pointers until RemoveAll below, so nothing may look an entry up in between.
        m_map.GetNextAssoc(pos, nID, pInfo);
        pInfo->InternalRelease();
    }
    m_map.RemoveAll();
}

// ---------------------------------------------------------------------------------------------------------------
// The MDI child buttons

CQKVMenuBar::CControlMDIButton::CControlMDIButton()
{
    m_dwFlags = qkvControlFlagRightAlign | qkvControlFlagSkipFocus | qkvControlFlagManualUpdate |
                qkvControlFlagNoMovable;
}

CSize CQKVMenuBar::CControlMDIButton::GetSize(CDC* pDC)
{
    (void)pDC;
    return CSize(16, 16);
}

void CQKVMenuBar::CControlMDIButton::Draw(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    pPaintManager->DrawControlEntry(pDC, this);
    CFont fontMarlett;
    // The size is in tenths of a point and shrinks as the DPI grows, because the button stays 16
    // by 16 pixels. At 96 DPI it is 80, at 144 DPI 53, and both come to about 10 pixels.
    fontMarlett.CreatePointFont(::MulDiv(80, 96, pDC->GetDeviceCaps(LOGPIXELSX)), _T("Marlett"), pDC);
    CQKVFontDC font(pDC, &fontMarlett, pPaintManager->GetControlTextColor(this));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rc = m_rcControl;
    pDC->DrawText(GetCaption(), rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
}

void CQKVMenuBar::CControlMDIButton::OnExecute()
{
    CQKVMenuBar* pMenuBar = dynamic_cast<CQKVMenuBar*>(m_pParent);
    if (!pMenuBar)
        return;
    // The target is looked up at the click, not stored in the button, so the command goes to the
    // child that is active now. It is posted, so the child acts after this handler has returned.
    HWND hWndChild = pMenuBar->GetActiveMDIChild();
    if (!hWndChild)
        return;
    UINT nCommand = m_nId == QKV_ID_MENUBAR_CLOSE ? SC_CLOSE : m_nId == QKV_ID_MENUBAR_RESTORE ? SC_RESTORE : SC_MINIMIZE;
    ::PostMessage(hWndChild, WM_SYSCOMMAND, nCommand, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The system menu of a maximised MDI child

CQKVMenuBar::CControlMDISysMenuPopup::CControlMDISysMenuPopup() : m_hIcon(NULL), m_hMenu(NULL), m_hWndChild(NULL)
{
    m_dwFlags |= qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
    m_strCaption = _T("-");
}

CQKVMenuBar::CControlMDISysMenuPopup::~CControlMDISysMenuPopup()
{
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

// Fills the MDI child's system menu button from the child's window menu: the child's icon for the button,
// and the system commands as controls that send the command to that child, with the standard prompts.
// Items that are not system commands are added as ordinary menu items.
void CQKVMenuBar::CControlMDISysMenuPopup::SetMenu(HWND hWndChild, HMENU hMenu)
{
    m_hWndChild = hWndChild;
    m_hMenu = hMenu;
    // The first source that answers with an icon wins: the toolkit's own message, the window's
    // small icon, its big icon, the class's small icon, and last a stock system icon.
    HICON hIcon = (HICON)::SendMessage(hWndChild, QKVWM_GETCHILDICON, 0, 0);
    if (!hIcon)
        hIcon = (HICON)::SendMessage(hWndChild, WM_GETICON, ICON_SMALL, 0);
    if (!hIcon)
        hIcon = (HICON)::SendMessage(hWndChild, WM_GETICON, ICON_BIG, 0);
    if (!hIcon)
        hIcon = (HICON)::GetClassLongPtr(hWndChild, GCLP_HICONSM);
    if (!hIcon)
        hIcon = ::LoadIcon(NULL, IDI_WINLOGO);
    // SetMenu runs again when another child or menu comes to the front, so the copy from the
    // previous call has to go first.
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
    // A copy of our own: the child's icon stays the child's.
    m_hIcon = (HICON)::CopyImage(hIcon, IMAGE_ICON, 16, 16, 0);

    CQKVCommandBar* pPopupBar = m_pCommandBar;
    if (!pPopupBar)
    {
        // The popup bar is made once and refilled on later calls. The reference from new is
        // released after SetCommandBar, so the bar then lives through m_pCommandBar.
        pPopupBar = new CQKVSysMenuPopupBar();
        pPopupBar->SetCommandBars(GetCommandBars());
        SetCommandBar(pPopupBar);
        pPopupBar->InternalRelease();
    }
    CQKVControls* pControls = pPopupBar->GetControls();
    pControls->RemoveAll();
    CMenu* pMenu = CMenu::FromHandle(hMenu);
    // Asked by position, so the answer is compared with the index i and not with a command id.
    // With no default item it is (UINT)-1, which matches no index.
    UINT nDefault = ::GetMenuDefaultItem(hMenu, TRUE, GMDI_USEDISABLED);
    BOOL bBeginGroup = FALSE;
    int nCount = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; i++)
    {
        UINT nId = ::GetMenuItemID(hMenu, i);
        // Id 0 is a separator. It adds no control but marks the next one as the start of a group,
        // so two separators in a row make one group line and a trailing one makes none.
        if (nId == 0)
        {
            bBeginGroup = TRUE;
            continue;
        }
        CQKVControl* pControl = NULL;
        // System commands lie from 0xF000 to 0xF1EF. A submenu reports the id (UINT)-1, which is
        // above the range, so it too is added as an ordinary menu item.
        if (nId < SC_SIZE || nId > 0xF1EF)
        {
            pControl = pControls->AddMenuItem(pMenu, i);
        }
        else
        {
            pControl = pControls->AddControl(new CSysCommand(), (int)nId);
            // The tag carries the child's window to CSysCommand::OnExecute, which has no other
            // link to it.
            pControl->SetTag((DWORD_PTR)hWndChild);
            pControl->SetFlags(pControl->GetFlags() | qkvControlFlagManualUpdate);
            CString strText;
            pMenu->GetMenuString(i, strText, MF_BYPOSITION);
            pControl->SetCaption(strText.Left(1024));
            CString strPrompt;
            // Prompt strings are numbered by command in steps of 16: SC_CLOSE, 0xF060, gives
            // 0xEF00 + 6 = 0xEF06. A command without such a string gets no description.
            if (strPrompt.LoadString(0xEF00 + ((nId - 0xF000) >> 4)))
                pControl->SetDescription(strPrompt);
            pControl->SetDefaultItem(nDefault == (UINT)i);
        }
        if (pControl && bBeginGroup)
            pControl->SetBeginGroup(TRUE);
        bBeginGroup = FALSE;
    }
    UpdateEnabledStates();
}

// Copies the enabled state of the window menu to the controls made from it. SetMenu calls it after
// filling the popup and Popup calls it before each opening, since the states change with the
// child's own state.
void CQKVMenuBar::CControlMDISysMenuPopup::UpdateEnabledStates()
{
    if (!m_pCommandBar || !::IsMenu(m_hMenu))
        return;
    CQKVControls* pControls = m_pCommandBar->GetControls();
    for (int i = 0; i < pControls->GetCount(); i++)
    {
        CQKVControl* pControl = pControls->GetAt(i);
        // Ordinary menu items in the popup are left alone; their state does not come from here.
        if (!dynamic_cast<CSysCommand*>(pControl))
            continue;
        UINT nState = ::GetMenuState(m_hMenu, (UINT)pControl->GetID(), MF_BYCOMMAND);
        // A grayed item is as unavailable as a disabled one (the system grays its window-menu items).
        if (nState != (UINT)-1)
            pControl->SetEnabled(!(nState & (MF_DISABLED | MF_GRAYED)));
    }
}

CQKVMenuBar::CControlMDISysMenuPopup::CQKVSysMenuPopupBar::CQKVSysMenuPopupBar()
{
    m_bCustomizable = FALSE;
}

BOOL CQKVMenuBar::CControlMDISysMenuPopup::CQKVSysMenuPopupBar::Popup(CQKVControl* pControlPopup, BOOL bSelectFirst)
{
    if (auto* pSysMenu = dynamic_cast<CControlMDISysMenuPopup*>(pControlPopup))
    {
        // The child gets the message a native window menu would send on opening, with TRUE in the
        // high word for a window menu, so it can update its items. It is sent, not posted, because
        // UpdateEnabledStates reads the result right after.
        HWND hWndChild = pSysMenu->GetChild();
        if (::IsWindow(hWndChild) && ::IsMenu(pSysMenu->GetMenu()))
            ::SendMessage(hWndChild, WM_INITMENUPOPUP, (WPARAM)pSysMenu->GetMenu(), MAKELPARAM(0, TRUE));
        pSysMenu->UpdateEnabledStates();
    }
    return CQKVPopupBar::Popup(pControlPopup, bSelectFirst);
}

CSize CQKVMenuBar::CControlMDISysMenuPopup::GetSize(CDC* pDC)
{
    (void)pDC;
    return CSize(16, 16);
}

void CQKVMenuBar::CControlMDISysMenuPopup::Draw(CDC* pDC)
{
    if (m_hIcon)
        ::DrawState(pDC->GetSafeHdc(), NULL, NULL, (LPARAM)m_hIcon, 0, m_rcControl.left, m_rcControl.top, 16, 16,
                    DST_ICON | DSS_NORMAL);
}

void CQKVMenuBar::CControlMDISysMenuPopup::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    (void)bVertical;
    // The area is the button plus one pixel on each side: a button from 2 to 18 gives 1 to 19,
    // whichever way the bar runs.
    rc = m_rcControl;
    rc.InflateRect(1, 1);
}

void CQKVMenuBar::CControlMDISysMenuPopup::CSysCommand::OnExecute()
{
    // Window and command are copied out before ClosePopups, and no member is read after it, so the
    // command still goes out if closing the popup frees this control. The child may be gone by
    // then, hence the IsWindow test.
    HWND hWndChild = (HWND)GetTag();
    UINT nCommand = (UINT)m_nId;
    if (CQKVCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->ClosePopups();
    if (::IsWindow(hWndChild))
        ::PostMessage(hWndChild, WM_SYSCOMMAND, nCommand, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVMenuBar::CQKVMenuBar()
    : m_bMDIApp(FALSE), m_hwndHookedChild(NULL), m_hMenuDefault(NULL), m_nIDResource(0), m_nIDResourceCurrent(0),
      m_pMDIMenus(NULL), m_bSwitchedToDefault(FALSE)
{
    m_barType = qkvBarTypeMenuBar;
    m_nBarID = QKV_ID_MENUBAR;
    m_dwFlags = qkvFlagAlignAny | qkvFlagFloating | qkvFlagStretched;
    m_bCloseable = FALSE;
    m_bShowExpandButton = FALSE;
    m_pMDIMenus = new CQKVMenuBarMDIMenus(this);
}

CQKVMenuBar::~CQKVMenuBar()
{
    if (m_pMDIMenus)
        m_pMDIMenus->InternalRelease();
}

// Id 0 loads nothing but still sets up the hooks and takes over the native menu. If loading fails,
// it returns before the ids, hooks and frame menu are touched.
BOOL CQKVMenuBar::LoadMenuBar(UINT nIDMenu)
{
    if (nIDMenu != 0)
    {
        CMenu menu;
        if (!QKVGetResourceManager()->LoadMenu(&menu, nIDMenu))
            return FALSE;
        if (!LoadMenu(&menu, TRUE))
            return FALSE;
        m_nIDResource = m_nIDResourceCurrent = nIDMenu;
    }
    SetupMenuBar();
    return TRUE;
}

void CQKVMenuBar::SetupMenuBar()
{
    SetupHook();
    static const UINT kSystemCommands[4] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
    GetImageManager()->SetIcons(QKV_IDB_MENUBAR_ICONS, kSystemCommands, 4, 16, 16);
    CWnd* pSite = GetSite();
    // Done once: a later call finds m_hMenuDefault set and keeps it. SetMenu does not destroy the
    // menu it takes off, so the handle stays valid until it is given back.
    if (!m_hMenuDefault && pSite && pSite->GetSafeHwnd())
    {
        m_hMenuDefault = ::GetMenu(pSite->m_hWnd);
        if (m_hMenuDefault)
            ::SetMenu(pSite->m_hWnd, NULL);
    }
}

void CQKVMenuBar::SetupHook()
{
    CWnd* pSite = GetSite();
    // GetActiveMDIChild answers NULL until this flag is set, so no child is hooked and no MDI
    // button appears before SetupHook has run.
    m_bMDIApp = QKVIsMDIFrameSite(pSite);
    if (pSite && pSite->GetSafeHwnd())
        QKVGetHookManager()->SetHook(pSite->m_hWnd, this);
    HWND hWndClient = m_bMDIApp ? QKVGetMDIClient(pSite) : NULL;
    if (hWndClient)
        QKVGetHookManager()->SetHook(hWndClient, this);
}

void CQKVMenuBar::OnDestroy()
{
    CWnd* pSite = GetSite();
    // The system destroys a menu along with the window that owns it, so giving it back keeps it
    // from leaking. Clearing the handle afterwards stops the WM_DESTROY case of OnHookMessage from
    // giving it back a second time, and the reverse.
    if (m_hMenuDefault && pSite && ::IsWindow(pSite->GetSafeHwnd()))
        ::SetMenu(pSite->m_hWnd, m_hMenuDefault);
    m_hMenuDefault = NULL;
    CQKVToolBar::OnDestroy();
}

HWND CQKVMenuBar::GetActiveMDIChild(BOOL* pbMaximized) const
{
    // Set before the early returns, so the caller gets a defined value even when there is no MDI
    // client or no child.
    if (pbMaximized)
        *pbMaximized = FALSE;
    if (!m_bMDIApp)
        return NULL;
    HWND hWndClient = QKVGetMDIClient(GetSite());
    if (!hWndClient)
        return NULL;
    BOOL bMaximized = FALSE;
    HWND hWndChild = (HWND)::SendMessage(hWndClient, WM_MDIGETACTIVE, 0, (LPARAM)&bMaximized);
    if (pbMaximized)
        *pbMaximized = hWndChild && bMaximized;
    return hWndChild;
}

namespace
{
// A child showing an in-place active document object: the object owns the child's menus.
BOOL QKVShowsDocObject(HWND hWndChild)
{
    // FromHandlePermanent makes no temporary object, so a window the framework doesn't know gives
    // NULL. Each later step passes NULL on, and the answer is then FALSE.
    CFrameWnd* pChild = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWndChild));
    CView* pView = pChild ? pChild->GetActiveView() : NULL;
    COleDocument* pDocument = pView ? DYNAMIC_DOWNCAST(COleDocument, pView->GetDocument()) : NULL;
    COleClientItem* pItem = pDocument ? pDocument->GetInPlaceActiveItem(pView) : NULL;
    return pItem && pItem->IsKindOf(RUNTIME_CLASS(COleDocObjectItem));
}
} // namespace

void CQKVMenuBar::HookActiveChild()
{
    HWND hWndChild = GetActiveMDIChild();
    // Nothing to do when the same child is still active, which is the usual case as a refresh
    // follows many messages. A child showing a document object is not hooked.
    if (hWndChild == m_hwndHookedChild || (hWndChild && QKVShowsDocObject(hWndChild)))
        return;
    if (m_hwndHookedChild)
        QKVGetHookManager()->RemoveHook(m_hwndHookedChild, this);
    m_hwndHookedChild = hWndChild;
    if (hWndChild)
        QKVGetHookManager()->SetHook(hWndChild, this);
}

void CQKVMenuBar::RefreshMDI()
{
    // The hook follows the active child even while the bar is hidden; the buttons wait until the
    // bar is visible.
    HookActiveChild();
    if (IsVisible())
        UpdateMDIButtons();
}

void CQKVMenuBar::ShowMDIButton(int nId, BOOL bShow)
{
    // Looking the button up first makes repeated calls harmless: an existing button is not added
    // twice and a missing one is not removed.
    CQKVControl* pButton = m_pControls->FindControlById(nId);
    if (!bShow)
    {
        if (pButton)
            m_pControls->Remove(pButton);
        return;
    }
    if (pButton)
        return;
    CControlMDIButton* pNew = new CControlMDIButton();
    m_pControls->AddControl(pNew, nId, NULL, -1, TRUE);
    // These are characters of the Marlett font, in which Draw paints the caption: r is the close
    // cross, 2 the restore sign and 0 the minimise bar.
    pNew->SetCaption(nId == QKV_ID_MENUBAR_CLOSE ? _T("r") : nId == QKV_ID_MENUBAR_RESTORE ? _T("2") : _T("0"));
}

void CQKVMenuBar::UpdateMDIButtons()
{
    BOOL bMaximized = FALSE;
    HWND hWndChild = GetActiveMDIChild(&bMaximized);
    // With no active child the style is 0 and bMaximized is FALSE, so every condition below fails
    // and the system menu and buttons are removed.
    DWORD dwStyle = hWndChild ? (DWORD)::GetWindowLongPtr(hWndChild, GWL_STYLE) : 0;
    BOOL bSysMenu = (dwStyle & WS_SYSMENU) != 0;
    auto* pSysMenu = dynamic_cast<CControlMDISysMenuPopup*>(m_pControls->FindControlById(QKV_ID_MENUBAR_SYSMENU));
    HMENU hSysMenu = bMaximized && (m_dwFlags & qkvFlagAddMDISysPopup) ? ::GetSystemMenu(hWndChild, FALSE) : NULL;
    if (hSysMenu && ::IsMenu(hSysMenu))
    {
        if (!pSysMenu)
        {
            pSysMenu = new CControlMDISysMenuPopup();
            m_pControls->AddControl(pSysMenu, QKV_ID_MENUBAR_SYSMENU, NULL, 0, TRUE);
            pSysMenu->SetMenu(hWndChild, hSysMenu);
        }
        else if (pSysMenu->GetMenu() != hSysMenu || pSysMenu->GetChild() != hWndChild)
        {
            // The control is reused for the new child. Its place and size stay the same but its
            // icon differs, so it needs a redraw.
            pSysMenu->SetMenu(hWndChild, hSysMenu);
            DelayRedraw();
        }
    }
    else if (pSysMenu)
    {
        m_pControls->Remove(pSysMenu);
    }
    // Each button needs a maximised child with a system menu, its own style bit where there is
    // one, and no hide flag on the bar. A maximised child with WS_SYSMENU and WS_MAXIMIZEBOX but
    // no WS_MINIMIZEBOX gets restore and close.
    ShowMDIButton(QKV_ID_MENUBAR_MINIMIZE, bMaximized && (dwStyle & WS_MINIMIZEBOX) && bSysMenu &&
                                                !(m_dwFlags & qkvFlagHideMinimizeBox));
    ShowMDIButton(QKV_ID_MENUBAR_RESTORE, bMaximized && (dwStyle & WS_MAXIMIZEBOX) && bSysMenu &&
                                               !(m_dwFlags & qkvFlagHideMaximizeBox));
    ShowMDIButton(QKV_ID_MENUBAR_CLOSE, bMaximized && bSysMenu && !(m_dwFlags & qkvFlagHideClose));
}

void CQKVMenuBar::OnTimer(UINT_PTR nIDEvent)
{
    // OnHookMessage posts this id as a plain WM_TIMER message, so the refresh runs later from the
    // message loop and not inside the hooked message.
    if (nIDEvent == QKV_TID_REFRESHMDI)
    {
        RefreshMDI();
        return;
    }
    CQKVToolBar::OnTimer(nIDEvent);
}

// ---------------------------------------------------------------------------------------------------------------
// Hooked messages of the site, the MDI client and the active child

// Watches the frame and the MDI client for the menu bar: restores the frame's own menu when it is
// destroyed, refreshes the MDI buttons after child changes, turns Alt alone into activating this bar, and
// takes over WM_MDISETMENU so the frame never shows a native menu while the bar is visible.
int CQKVMenuBar::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    if (hWnd == NULL)
        return CQKVToolBar::OnHookMessage(hWnd, nMessage, wParam, lParam, lResult);

    CWnd* pSite = GetSite();
    HWND hWndSite = pSite ? pSite->GetSafeHwnd() : NULL;
    switch (nMessage)
    {
    case WM_DESTROY:
        // The hook also reports the MDI client and the child, whose destruction must not bring the
        // native menu back.
        if (hWnd == hWndSite && m_hMenuDefault)
        {
            ::SetMenu(hWndSite, m_hMenuDefault);
            m_hMenuDefault = NULL;
        }
        break;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
        // A size or position change of the hooked child may mean it was maximised or restored,
        // which decides whether the buttons show.
        if (hWnd == m_hwndHookedChild && m_hWnd)
            PostMessage(WM_TIMER, QKV_TID_REFRESHMDI, 0);
        break;
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
        // At this point the active child may still be the old one. Posting lets the client finish
        // the message before GetActiveMDIChild asks it.
        if (m_hWnd)
            PostMessage(WM_TIMER, QKV_TID_REFRESHMDI, 0);
        break;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system and are masked off. An
        // lParam of 0 means Alt or F10 alone, as Alt with a letter carries the letter; GetKeyState
        // is negative while Shift is held, which leaves the message alone.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && IsBarShown() && !IsMouseLocked() &&
            ::GetKeyState(VK_SHIFT) >= 0 && !IsCustomizeMode())
        {
            // PreviewSysKey has the first say, and the bar is activated when it declines. In both
            // cases the message counts as handled, so the system doesn't start its own menu mode.
            if (!PreviewSysKey(VK_MENU))
            {
                CQKVCommandBars* pCommandBars = GetCommandBars();
                if (pCommandBars)
                    pCommandBars->ActivateBar(this);
            }
            lResult = 0;
            return 1;
        }
        break;
    case WM_MDISETMENU:
    {
        if (!IsVisible())
        {
            // With the bar hidden, a frame that has a native menu lets the message take its normal
            // course. A frame without one swallows it, so that no native menu appears.
            if (hWndSite && ::GetMenu(hWndSite))
                break;
            lResult = 0;
            return 1;
        }
        if (IsCustomizeMode())
        {
            // The controls are being edited in customise mode, so the bar doesn't switch menus;
            // the native menu is still kept off the frame.
            if (hWndSite)
                ::SetMenu(hWndSite, NULL);
        }
        else
        {
            if (!(m_dwFlags & qkvFlagIgnoreSetMenuMessage))
                OnFrameMenuChanged(wParam ? (HMENU)wParam : m_hMenuDefault);
            if (hWndSite)
                ::SetMenu(hWndSite, NULL);
            RefreshMDI();
        }
        lResult = 0;
        return 1;
    }
    }
    return 0;
}

void CQKVMenuBar::OnFrameMenuChanged(HMENU hMenu)
{
    // The frame's own menu maps to the id given to LoadMenuBar, any other menu to the id of the
    // active document's template. Id 0 means neither is known, and the bar stays as it is.
    UINT nID = hMenu == m_hMenuDefault ? m_nIDResource : GetActiveDocTemplate();
    if (nID == 0)
        return;
    if (m_nIDResourceCurrent != 0 && m_nIDResourceCurrent != nID && hMenu && ::GetMenuItemCount(hMenu) > 0)
        SwitchMDIMenu(nID, CMenu::FromHandle(hMenu));
}

// Changes the menu bar to the menu of another document type. When menus can be customised (or this menu
// was seen before) each menu id keeps its own controls, so the user's changes to one menu survive switching
// to another and back; otherwise the bar is simply reloaded from the menu.
void CQKVMenuBar::SwitchMDIMenu(UINT nIDMenu, CMenu* pMenu)
{
    if (nIDMenu == 0 || m_nIDResourceCurrent == 0 || nIDMenu == m_nIDResourceCurrent)
        return;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CQKVMenuBarMDIMenuInfo* pInfo = m_pMDIMenus->Lookup(nIDMenu);
    if ((pCommandBars && pCommandBars->IsCustomizeAvail()) || pInfo)
    {
        // There is neither a menu to load nor a stored entry, so return before the current
        // controls are let go.
        if (!pMenu && !pInfo)
            return;
        // Keep the current controls under the current id.
        if (!m_pMDIMenus->Lookup(m_nIDResourceCurrent))
        {
            // The new entry arrives with an empty control list, which is swapped for the bar's.
            // The added reference is the entry's, so the release further down gives up the bar's
            // share and the controls live on.
            CQKVMenuBarMDIMenuInfo* pCurrent = new CQKVMenuBarMDIMenuInfo(pCommandBars, m_nIDResourceCurrent);
            pCurrent->m_pControls->InternalRelease();
            m_pControls->InternalAddRef();
            pCurrent->m_pControls = m_pControls;
            m_pMDIMenus->SetAt(m_nIDResourceCurrent, pCurrent);
        }
        // Let go of the bar's controls (the entry keeps them).
        m_pControls->SetParent(NULL);
        m_pControls->InternalRelease();
        m_pControls = NULL;

        if (pInfo)
        {
            m_pControls = pInfo->m_pControls;
            // The bar's reference is taken before the entry may be removed below; otherwise Remove
            // could free the controls just put on show.
            m_pControls->InternalAddRef();
            m_pControls->SetParent(this);
            if (!m_pControls->GetOriginalControls() && pMenu)
            {
                // SetOriginalControls takes over the reference from new, so there is no release
                // here. The originals are what the stored controls are compared with and reset to.
                CQKVOriginalControls* pOriginal = new CQKVOriginalControls();
                pOriginal->SetCommandBars(pCommandBars);
                pOriginal->LoadMenu(pMenu);
                m_pControls->SetOriginalControls(pOriginal);
            }
            // The default menu has an entry while another menu is on show. Once it is back in the
            // bar, the entry goes, and it is made again when the bar next leaves that menu.
            if (nIDMenu == m_nIDResource)
                m_pMDIMenus->Remove(nIDMenu);
        }
        else
        {
            CQKVMenuBarMDIMenuInfo* pNew = new CQKVMenuBarMDIMenuInfo(pCommandBars, nIDMenu);
            m_pControls = pNew->m_pControls;
            m_pControls->InternalAddRef();
            m_pControls->SetParent(this);
            if (pMenu)
                LoadMenu(pMenu, TRUE);
            // Taken right after loading, while the controls still match the menu, so later changes
            // by the user can be told from it.
            m_pControls->CreateOriginalControls();
            m_pMDIMenus->SetAt(nIDMenu, pNew);
        }
        OnControlsChanged();
    }
    else if (pMenu)
    {
        LoadMenu(pMenu, TRUE);
    }
    OnRecalcLayout();
    // Set last, because the code above stores the outgoing controls under the old id.
    m_nIDResourceCurrent = nIDMenu;
}

// ---------------------------------------------------------------------------------------------------------------
// Saving and resetting

void CQKVMenuBar::SwitchToDefaultMenu()
{
    m_bSwitchedToDefault = FALSE;
    if (m_pMDIMenus->GetCount() > 0 && m_nIDResourceCurrent != m_nIDResource)
    {
        // No menu is passed, so the default controls come from their map entry. Afterwards the bar
        // holds the default menu and the map the others, the split IsCustomized counts on.
        SwitchMDIMenu(m_nIDResource, NULL);
        m_bSwitchedToDefault = TRUE;
    }
}

void CQKVMenuBar::RestoreActiveMenu()
{
    CWnd* pSite = GetSite();
    if (pSite && pSite->GetSafeHwnd())
        QKVUpdateSiteFrameMenu(pSite);
    m_bSwitchedToDefault = FALSE;
}

BOOL CQKVMenuBar::IsCustomized()
{
    if (!m_bCustomizable)
        return FALSE;
    // This changes the bar on show: it is left on the default menu, and RestoreActiveMenu is the
    // way back.
    SwitchToDefaultMenu();
    BOOL bChanged = FALSE;
    POSITION pos = m_pMDIMenus->GetStartPosition();
    while (pos)
    {
        UINT nID;
        CQKVMenuBarMDIMenuInfo* pInfo;
        m_pMDIMenus->GetNextAssoc(pos, nID, pInfo);
        // The loop doesn't stop at the first change, because m_bChanged has to be brought up to
        // date in all entries.
        pInfo->m_bChanged = pInfo->m_pControls->IsChanged();
        bChanged |= pInfo->m_bChanged;
    }
    if (bChanged)
        return TRUE;
    // The default menu is judged last, from the bar itself. Without originals there is nothing to
    // compare with, and it counts as customised.
    return !m_pControls->GetOriginalControls() || m_pControls->IsChanged();
}

void CQKVMenuBar::Reset(BOOL bShowWarningMessage)
{
    // With originals the base class restores them. Without them the menu now on show is loaded
    // again from its resource, and Cancel in the warning leaves before anything changes.
    if (m_pControls->GetOriginalControls())
    {
        CQKVToolBar::Reset(bShowWarningMessage);
    }
    else if (m_nIDResourceCurrent != 0)
    {
        if (bShowWarningMessage)
        {
            CString strFormat, strMessage;
            QKVGetResourceManager()->LoadStringInto(&strFormat, QKV_IDS_CONFIRM_RESETTOOLBAR);
            strMessage.Format(strFormat, (LPCTSTR)m_strTitle);
            if (QKVGetResourceManager()->ShowMessageBox(strMessage, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
                return;
        }
        CMenu menu;
        if (QKVGetResourceManager()->LoadMenu(&menu, m_nIDResourceCurrent))
            LoadMenu(&menu, TRUE);
        CWnd* pSite = GetSite();
        if (pSite && pSite->GetSafeHwnd())
            pSite->SendMessage(QKVWM_BARRESET, 0, (LPARAM)this);
    }
    // ShowMDIButton adds what is missing, so this puts back any MDI buttons the reset took away.
    RefreshMDI();
    OnIdleUpdateCmdUI(TRUE, 0);
    OnRecalcLayout();
}

void CQKVMenuBar::Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive)
{
    CQKVToolBar::Copy(pCommandBar, bRecursive);
    CQKVMenuBar* pSource = dynamic_cast<CQKVMenuBar*>(pCommandBar);
    // A source that is not a menu bar has no MDI menus, so the base class copy is all there is to
    // do.
    if (!pSource)
        return;
    m_nIDResource = pSource->m_nIDResource;
    POSITION pos = pSource->m_pMDIMenus->GetStartPosition();
    while (pos)
    {
        UINT nID;
        CQKVMenuBarMDIMenuInfo* pInfo;
        pSource->m_pMDIMenus->GetNextAssoc(pos, nID, pInfo);
        CQKVMenuBarMDIMenuInfo* pMine = m_pMDIMenus->Lookup(nID);
        if (pMine)
        {
            // The source's controls are about to replace this bar's. If they lack originals, this
            // bar's are passed on to them first, with a reference added for the new holder, before
            // the release below can free them.
            if (!pInfo->m_pControls->GetOriginalControls() && pMine->m_pControls->GetOriginalControls())
            {
                pMine->m_pControls->GetOriginalControls()->InternalAddRef();
                pInfo->m_pControls->SetOriginalControls(pMine->m_pControls->GetOriginalControls());
            }
            // The controls are shared with the source bar, not cloned, so a change made through
            // one shows in the other. Adding before releasing keeps them alive even if both
            // entries already hold the same controls.
            pInfo->m_pControls->InternalAddRef();
            pMine->m_pControls->InternalRelease();
            pMine->m_pControls = pInfo->m_pControls;
        }
        else
        {
            // Here the whole entry is shared. SetAt takes over a reference, so one is added for
            // this bar's map.
            pInfo->InternalAddRef();
            m_pMDIMenus->SetAt(nID, pInfo);
        }
    }
}
