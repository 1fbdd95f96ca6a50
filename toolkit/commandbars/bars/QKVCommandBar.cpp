/*
 * Hosts a set of controls in a window and routes mouse, timer, tooltip and paint work to them. Two
 * indexes into the control collection carry most of the state: the selected control and the one
 * whose popup is open. SetPopuped enters tracking, selects the control and then asks it to open,
 * while leaving tracking closes the popup again. What a bar does not set itself, such as its
 * painter, images or site, is looked up through its parent bars and the owning collection. Redraw
 * requests pass a lock counter before they reach the animation object. The list class at the end
 * holds references to bars for saving and guards restoring against cycles and excessive depth.
 */
#include "commandbars/bars/QKVCommandBar.h"

#include <framework/Archive.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>
#include <framework/ModuleState.h>
#include <framework/ToolBar.h>
#include <framework/WinApp.h>

#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/bars/QKVCommandBarAnimation.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"
#include "commandbars/frame/QKVFrameSupport.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/bars/QKVToolBar.h"

IMPLEMENT_SERIAL(CQKVCommandBar, CWnd, QKV_CONTROL_SCHEMA)

BEGIN_INTERFACE_MAP(CQKVCommandBar, CWnd)
    INTERFACE_PART(CQKVCommandBar, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

BEGIN_MESSAGE_MAP(CQKVCommandBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_NCMOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_TIMER()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMessage)
    ON_MESSAGE(WM_INITIALUPDATE, OnIdleUpdateCmdUIMessage)
    ON_WM_NCHITTEST()
    ON_WM_NCLBUTTONDOWN()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_MESSAGE(WM_GETOBJECT, OnGetObject)
END_MESSAGE_MAP()

int CQKVCommandBar::s_nHoverDelay = 300;
// Milliseconds, like the hover delay. SetPopuped arms a timer with it, so a menu is expanded after
// five seconds if the cursor is still over its control.
int CQKVCommandBar::s_nExpandDelay = 5000;

// Both indexes start at -1, which means no control. m_bTextBelow starts at 2, neither FALSE nor
// TRUE, so that IsTextBelowIcons asks the collection; the zero icon and button sizes likewise mean
// that nothing has been set on the bar itself.
CQKVCommandBar::CQKVCommandBar()
    : m_bMouseLockExempt(FALSE), m_bHoverPopups(TRUE), m_bHideCaret(TRUE), m_nMRUWidth(32767), m_nSelected(-1),
      m_nPopuped(-1), m_hwndCaret(NULL), m_nBarID(0), m_bVisible(TRUE), m_bTracking(0), m_pOwner(NULL),
      m_dwPendingFlags(0), m_dwFlags(0), m_dwStyle(QKV_CBRS_GRIPPER), m_barType(qkvBarTypeNormal),
      m_pControls(NULL), m_barPosition(qkvBarNone), m_pCommandBars(NULL), m_pCommandOwner(NULL), m_szIcons(0, 0),
      m_szButtons(0, 0), m_bTextBelow(2), m_bExecOnRButton(FALSE), m_bIgnoreUpdateHandler(FALSE),
      m_bRecursePopup(FALSE), m_nLockRecurse(0), m_bKeyboardSelect(FALSE), m_bCustomizable(TRUE),
      m_rcMarker(0, 0, 0, 0), m_bVerticalMarker(FALSE), m_pReturnCmd(NULL), m_bCustomizeDialogPresent(TRUE),
      m_bTrackingByMouse(FALSE), m_nLockRedraw(0), m_pPaintManager(NULL), m_pImageManager(NULL),
      m_bColumnSearch(FALSE), m_buttonStyle(qkvStyleAutomatic), m_pToolTipContext(NULL), m_pAnimation(NULL),
      m_nStatusIndex(-1), m_nTextOrientation(0), m_bCloseable(FALSE), m_bContextMenu(FALSE)
{
    // The bar owns the reference the new collection starts with and gives it up in SetControls or
    // in the destructor.
    m_pControls = new CQKVControls();
    m_pControls->SetParent(this);
    m_pAnimation = new CQKVCommandBarAnimation(this);
}

CQKVCommandBar::~CQKVCommandBar()
{
    // Leaving tracking closes the popup through its control and redraws through the animation
    // object, so it has to happen before either of them is released below.
    if (m_bTracking)
        CQKVCommandBar::SetTrackingMode(FALSE, TRUE, FALSE);
    // The hook, mouse and keyboard managers belong to the thread and outlive the bar, so it is
    // taken out of each of them before its memory goes.
    QKVGetHookManager()->RemoveAllHooks(this);
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (pMouseManager->GetSelected() == this)
        pMouseManager->SetSelected(NULL);
    pMouseManager->RemoveTrackedBar(this);
    QKVGetThreadKeyboardManager()->UnhookKeyboard(this);

    if (m_pControls)
    {
        // The parent is cleared before the release because someone else may still hold a reference
        // to the collection, which would then point back to a deleted bar.
        m_pControls->RemoveAll();
        m_pControls->SetParent(NULL);
        m_pControls->InternalRelease();
        m_pControls = NULL;
    }
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    if (m_pToolTipContext)
        m_pToolTipContext->InternalRelease();
    // The animation object is not reference counted; the bar is its sole owner. It goes last
    // because ending the tracking above still draws through it.
    delete m_pAnimation;
}

// Destroys the window while the object is still complete, so that OnDestroy runs with this class's
// members intact. The CCmdTarget version then deletes the object, which is why nothing may touch
// the bar afterwards.
void CQKVCommandBar::OnFinalRelease()
{
    if (m_hWnd)
        DestroyWindow();
    CCmdTarget::OnFinalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// Surroundings

CQKVCommandBar* CQKVCommandBar::GetRootParent() const
{
    // A bar without a parent is its own root, so the result is never NULL.
    const CQKVCommandBar* pBar = this;
    while (pBar->GetParentCommandBar())
        pBar = pBar->GetParentCommandBar();
    return const_cast<CQKVCommandBar*>(pBar);
}

// The nearest bar that has a collection decides, starting with this one, so a popup without its
// own pointer works with the options of the bar that is its parent. A free-standing bar gets NULL,
// which callers have to handle.
CQKVCommandBars* CQKVCommandBar::GetCommandBars() const
{
    for (const CQKVCommandBar* pBar = this; pBar; pBar = pBar->GetParentCommandBar())
    {
        if (pBar->m_pCommandBars)
            return pBar->m_pCommandBars;
    }
    return NULL;
}

BOOL CQKVCommandBar::IsCustomizeMode() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    return pCommandBars ? pCommandBars->IsCustomizeMode() : FALSE;
}

// Looks in a fixed order: the bar's own painter, the collection's, the root bar's, then the global
// one. The collection comes before the root, so a popup under a tool bar with a private painter
// still uses the collection's painter if there is a collection.
CQKVPaintManager* CQKVCommandBar::GetPaintManager() const
{
    if (m_pPaintManager)
        return m_pPaintManager;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
        return pCommandBars->GetPaintManager();
    CQKVCommandBar* pRoot = GetRootParent();
    if (pRoot->m_pPaintManager)
        return pRoot->m_pPaintManager;
    return CQKVPaintManager::GetGlobal();
}

// Takes over the caller's reference: none is added here, but one is released on replacement and in
// the destructor. A caller that goes on using the pointer needs a reference of its own. NULL
// returns the bar to the inherited painter.
void CQKVCommandBar::SetPaintManager(CQKVPaintManager* pPaintManager)
{
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = pPaintManager;
}

// Follows the same order as GetPaintManager, ending at the shared image manager.
CQKVImageManager* CQKVCommandBar::GetImageManager() const
{
    if (m_pImageManager)
        return m_pImageManager;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
        return pCommandBars->GetImageManager();
    CQKVCommandBar* pRoot = GetRootParent();
    if (pRoot->m_pImageManager)
        return pRoot->m_pImageManager;
    return QKVGetImageManager();
}

// Takes over the caller's reference in the same way as SetPaintManager.
void CQKVCommandBar::SetImageManager(CQKVImageManager* pImageManager)
{
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = pImageManager;
}

// Finds the window that receives the bar's notifications: the collection's site, else the root's
// owner, else the window that owns or contains the root, else the application's main window. The
// last can be NULL, so callers test the result.
CWnd* CQKVCommandBar::GetSite() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && pCommandBars->GetSite())
        return pCommandBars->GetSite();
    CQKVCommandBar* pRoot = GetRootParent();
    if (pRoot->m_pOwner)
        return pRoot->m_pOwner;
    if (pRoot->GetSafeHwnd())
    {
        // A child window has no owner, so a docked bar falls through to its parent. The object
        // from FromHandle may be a temporary one and must not be stored.
        HWND hWnd = ::GetWindow(pRoot->m_hWnd, GW_OWNER);
        if (!hWnd)
            hWnd = ::GetParent(pRoot->m_hWnd);
        if (hWnd)
            return CWnd::FromHandle(hWnd);
    }
    return AfxGetMainWnd();
}

// Unlike GetSite, this starts at the bar itself and stops at the first bar on the way up that has
// a command owner or a window owner. A popup opened with its own command target therefore keeps
// it, and GetSite is asked only at the top.
CWnd* CQKVCommandBar::GetOwnerSite() const
{
    const CQKVCommandBar* pBar = this;
    for (;;)
    {
        if (pBar->m_pCommandOwner)
            return pBar->m_pCommandOwner;
        if (pBar->GetSafeHwnd())
        {
            HWND hWndOwner = ::GetWindow(pBar->m_hWnd, GW_OWNER);
            if (hWndOwner)
                return CWnd::FromHandle(hWndOwner);
        }
        CQKVCommandBar* pParent = pBar->GetParentCommandBar();
        if (!pParent)
            return pBar->GetSite();
        pBar = pParent;
    }
}

UINT CQKVCommandBar::GetActiveDocTemplate() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    return pCommandBars ? pCommandBars->GetActiveDocTemplate() : 0;
}

CFrameWnd* CQKVCommandBar::GetSiteFrameInHelpMode() const
{
    CWnd* pSite = GetSite();
    // The cast holds only because the frame test comes first. Help mode is not tested here; a
    // frame is returned in either state, and IsInHelpMode answers the other question.
    return QKVIsFrameSite(pSite) ? (CFrameWnd*)pSite : NULL;
}

BOOL CQKVCommandBar::IsInHelpMode() const
{
    return QKVIsSiteInHelpMode(GetSite());
}

BOOL CQKVCommandBar::IsLayoutRTL() const
{
    // Either a mirrored layout or right-to-left reading order is enough. Before the window exists
    // there is no extended style to read and the answer is FALSE.
    return m_hWnd && (GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING)) != 0;
}

BOOL CQKVCommandBar::IsKeyboardCuesVisible() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    // Without a collection to ask, the cues are shown.
    return pCommandBars ? pCommandBars->IsKeyboardCuesVisible() : TRUE;
}

BOOL CQKVCommandBar::IsMouseLocked() const
{
    // The lock is shared by the thread's bars; a bar with the exempt flag goes on reacting to the
    // mouse while it is held.
    return QKVGetThreadMouseManager()->IsMouseLocked() && !m_bMouseLockExempt;
}

// ---------------------------------------------------------------------------------------------------------------
// Look

void CQKVCommandBar::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    if (m_hWnd)
    {
        SetWindowText(m_strTitle);
        Redraw();
    }
}

void CQKVCommandBar::SetFlags(DWORD dwFlagsAdd, DWORD dwFlagsRemove)
{
    // Removal is applied last, so a bit passed in both arguments ends up cleared. With flags 1,
    // adding 6 and removing 2 gives 7 and then 5.
    m_dwFlags = (m_dwFlags | dwFlagsAdd) & ~dwFlagsRemove;
}

void CQKVCommandBar::SetShowGripper(BOOL bShow)
{
    // Only the style bit changes; the caller has to ask for a layout or redraw if the bar is
    // already on screen.
    if (bShow)
        m_dwStyle |= QKV_CBRS_GRIPPER;
    else
        m_dwStyle &= ~QKV_CBRS_GRIPPER;
}

BOOL CQKVCommandBar::IsTextBelowIcons() const
{
    // Three states share this member: 0 and 1 are the bar's own decision, while any other value
    // leaves it to the collection's options.
    if (m_bTextBelow == 0 || m_bTextBelow == 1)
        return m_bTextBelow;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    return pCommandBars ? pCommandBars->GetCommandBarsOptions()->bShowTextBelowIcons : FALSE;
}

CSize CQKVCommandBar::GetIconSize() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    // Both dimensions must be positive before the bar's own size counts; a half-filled size is
    // treated as not set.
    BOOL bOwn = m_szIcons.cx > 0 && m_szIcons.cy > 0;
    if (!pCommandBars)
        return bOwn ? m_szIcons : CSize(16, 16);

    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    // Popups have their own size option and return here, so the large-icon option below never
    // affects a menu.
    if (m_barType == qkvBarTypePopup)
    {
        if (bOwn)
            return m_szIcons;
        if (pOptions->szPopupIcons.cx > 0)
            return pOptions->szPopupIcons;
        return GetAutoIconSize(FALSE);
    }
    CSize sz = bOwn ? m_szIcons : (pOptions->szIcons.cx > 0 ? pOptions->szIcons : GetAutoIconSize(FALSE));
    // Large icons override even the bar's own icon size, unless a button size is set. With own
    // icons of 24x24 and large icons of 48x48 the result is 48x48; once a button size of 30x30 is
    // set it stays at 24x24.
    if (pOptions->bLargeIcons && m_szButtons.cx == 0 && m_szButtons.cy == 0)
        sz = pOptions->szLargeIcons.cx > 0 ? pOptions->szLargeIcons : GetAutoIconSize(TRUE);
    return sz;
}

// Gives the size of the large variant whether or not large icons are switched on. A fixed button
// size keeps the base size, then a configured large size wins, then the painter's automatic size
// if asked for. Failing all these the base is doubled, so own icons of 20x20 give 40x40.
CSize CQKVCommandBar::GetLargeIconSize(BOOL bAutoSize) const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    BOOL bOwn = m_szIcons.cx > 0 && m_szIcons.cy > 0;
    if (!pCommandBars)
        return bOwn ? CSize(m_szIcons.cx * 2, m_szIcons.cy * 2) : CSize(32, 32);
    CQKVCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
    CSize szBase = bOwn ? m_szIcons : (pOptions->szIcons.cx > 0 ? pOptions->szIcons : CSize(16, 16));
    if (m_szButtons.cx > 0 || m_szButtons.cy > 0)
        return szBase;
    if (pOptions->szLargeIcons.cx > 0)
        return pOptions->szLargeIcons;
    if (bAutoSize)
        return GetAutoIconSize(TRUE);
    return CSize(szBase.cx * 2, szBase.cy * 2);
}

CSize CQKVCommandBar::GetButtonSize() const
{
    // One positive dimension is enough here, so the other may come back as zero.
    if (m_szButtons.cx > 0 || m_szButtons.cy > 0)
        return m_szButtons;
    CSize sz = GetIconSize();
    // Six pixels are added in each direction for the button's edge: a 16x16 icon makes a 22x22
    // button.
    return CSize(sz.cx + 6, sz.cy + 6);
}

CSize CQKVCommandBar::GetAutoIconSize(BOOL bLarge) const
{
    return GetPaintManager()->GetAutoIconSize(bLarge);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls and state

void CQKVCommandBar::SetControls(CQKVControls* pControls)
{
    // Setting the collection already in place must do nothing, since the release below could
    // otherwise destroy the object about to be stored.
    if (m_pControls == pControls)
        return;
    if (m_pControls)
    {
        m_pControls->SetParent(NULL);
        m_pControls->InternalRelease();
    }
    // The reference passes from the caller to the bar, as no reference is added.
    m_pControls = pControls;
    if (m_pControls)
        m_pControls->SetParent(this);
    OnControlsChanged();
}

int CQKVCommandBar::GetControlCount() const
{
    return m_pControls ? m_pControls->GetCount() : 0;
}

CQKVControl* CQKVCommandBar::GetControl(int nIndex) const
{
    return m_pControls ? m_pControls->GetAt(nIndex) : NULL;
}

// The indexes are positions in the collection and mean nothing once its content has changed. They
// are reset directly, because SetSelected and SetPopuped would send their closing calls to
// whatever control now stands at the old position.
void CQKVCommandBar::OnControlsChanged()
{
    m_dwPendingFlags |= 1;
    m_nSelected = -1;
    m_nPopuped = -1;
}

// Bit 1 of the pending flags stands for a layout to be done and bit 2 for a redraw held back by
// the lock; they are set and cleared independently.
void CQKVCommandBar::SetLayoutPending(BOOL bPending)
{
    if (bPending)
        m_dwPendingFlags |= 1;
    else
        m_dwPendingFlags &= ~1;
}

// Locks nest, and the last unlock makes up for all requests held back with one redraw of the whole
// bar. After two locks and a Redraw call, the first unlock only counts down to 1 and the second
// one draws. A surplus unlock leaves the count at zero.
void CQKVCommandBar::UnlockRedraw()
{
    if (m_nLockRedraw > 0)
        m_nLockRedraw--;
    if (m_nLockRedraw == 0 && (m_dwPendingFlags & 2))
        Redraw(NULL, FALSE);
}

// Moves the selection to another control, or to none for -1, and returns TRUE if the change took
// effect. Mouse movement calls this again and again with the same index, which is why an unchanged
// index leaves at once.
BOOL CQKVCommandBar::SetSelected(int nSelected, BOOL bKeyboard)
{
    if (nSelected == m_nSelected)
        return FALSE;
    m_bKeyboardSelect = bKeyboard;
    if (!m_hWnd)
        return FALSE;

    CQKVControl* pOld = GetControl(m_nSelected);
    if (pOld)
    {
        // The old control is first told of a mouse position outside the bar, so that it can drop
        // its own hover state before it loses the selection.
        pOld->OnMouseMove(CPoint(-1, -1));
        pOld->SetSelected(0);
    }
    m_nSelected = nSelected;
    if (nSelected == -1)
    {
        // A hover timer started for the old control must not fire after the mouse has gone.
        KillTimer(QKV_TID_HOVER);
        return TRUE;
    }
    CQKVControl* pControl = GetControl(nSelected);
    if (!pControl)
        return FALSE;
    if (bKeyboard)
    {
        EnsureVisible(pControl);
        // The level tells the control how it was selected: 1 by mouse, at least 2 by keyboard. A
        // plain TRUE is raised to 2, and higher values pass unchanged.
        pControl->SetSelected(QKVMax(bKeyboard, 2));
    }
    else
    {
        pControl->SetSelected(1);
    }
    // Accessibility clients number children from 1, as 0 stands for the bar itself; the control at
    // index 0 is therefore reported as child 1.
    if (m_bTracking)
        CallNotifyWinEvent(EVENT_OBJECT_FOCUS, m_hWnd, OBJID_MENU, nSelected + 1);
    QKVGetThreadMouseManager()->SetSelected(this);
    // Setting a running timer again restarts it, so sweeping across several controls causes no
    // hover until the mouse stays on one for the full delay.
    if (!bKeyboard && m_bHoverPopups)
        SetTimer(QKV_TID_HOVER, s_nHoverDelay, NULL);
    return TRUE;
}

// Closes the open popup, if there is one, and opens that of the given control; -1 only closes.
// Returns FALSE if nothing changed or the new popup could not be opened, in which case the old one
// is closed all the same.
BOOL CQKVCommandBar::SetPopuped(int nPopuped, BOOL bKeyboard)
{
    if (nPopuped == m_nPopuped)
        return FALSE;
    if (m_nPopuped != -1)
    {
        CQKVControl* pOpen = GetControl(m_nPopuped);
        // The index is cleared before the control closes its popup, so that a call coming back
        // into the bar meanwhile finds no popup open and does not close it twice.
        m_nPopuped = -1;
        if (pOpen)
            pOpen->OnSetPopup(FALSE);
    }
    if (nPopuped == -1)
        return TRUE;

    CQKVControl* pControl = GetControl(nPopuped);
    if (!pControl || !pControl->GetEnabled())
        return FALSE;

    // The index is stored before the popup opens, because code that runs during tracking,
    // selection and opening may ask the bar which control is open.
    m_nPopuped = nPopuped;
    SetTrackingMode(2, FALSE, bKeyboard);
    SetSelected(nPopuped, bKeyboard);
    // A refusal takes back the index only; the bar stays in tracking with the control selected.
    if (!pControl->OnSetPopup(TRUE))
    {
        m_nPopuped = -1;
        return FALSE;
    }
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && pCommandBars->GetCommandBarsOptions()->bShowFullAfterDelay && m_hWnd)
        SetTimer(QKV_TID_EXPAND, s_nExpandDelay, NULL);
    return TRUE;
}

// Enters or leaves tracking, the state in which a bar (an open menu, or a menu bar reached by Alt)
// owns the mouse and the keyboard through the thread's hooks: entering hides the focused window's
// caret and may select the first control or show keyboard tips; leaving closes its popup, gives the
// caret and, where the bar held it, the focus back. FALSE when the bar was already in that mode.
BOOL CQKVCommandBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    // Moving between two non-zero modes, as from 1 to 2 when a popup opens on a bar already
    // tracking, only stores the number. The hooks and the caret are already taken care of and must
    // not be handled twice.
    if ((m_bTracking && bMode) || m_bTracking == bMode)
    {
        m_bTracking = bMode;
        return FALSE;
    }
    m_bTracking = bMode;
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    CQKVKeyboardManager* pKeyboardManager = QKVGetThreadKeyboardManager();

    if (bMode)
    {
        // The site is told before the bar takes hold of the mouse and keyboard.
        if (m_barType == qkvBarTypeMenuBar)
        {
            CWnd* pSite = GetSite();
            if (pSite && pSite->GetSafeHwnd())
                pSite->SendMessage(QKVWM_BARENTERSTRACKING, (WPARAM)this, 0);
        }
        // With neither a first control to select nor the keyboard involved, the mouse is taken to
        // be the cause.
        m_bTrackingByMouse = !bSelectFirst && !bKeyboard;
        m_bKeyboardSelect = bKeyboard;
        // Windows counts HideCaret calls, so each one needs a matching ShowCaret. Remembering the
        // window ensures a single hide per tracking period and directs the later ShowCaret to the
        // same window, even if the focus has moved.
        if (m_bHideCaret && !m_hwndCaret)
        {
            HWND hWndFocus = ::GetFocus();
            if (!hWndFocus)
            {
                CWnd* pSite = GetSite();
                hWndFocus = pSite ? pSite->GetSafeHwnd() : NULL;
            }
            m_hwndCaret = hWndFocus;
            if (m_hwndCaret)
                ::HideCaret(m_hwndCaret);
        }
        pMouseManager->AddTrackedBar(this);
        pKeyboardManager->HookKeyboard(this);
        ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
        // Searching forward from -1 starts ahead of index 0; the 2 marks the selection as made by
        // keyboard.
        if (bSelectFirst && m_pControls)
            SetSelected(m_pControls->GetNext(-1, +1), 2);
        // Entered from the keyboard while key tips are on: the bar shows its tips once it is on top.
        CQKVCommandBars* pCommandBars = GetCommandBars();
        // Posting lets the present call finish first. OnTimer then checks that the bar is still
        // the topmost tracked one before it shows the tips.
        if (bKeyboard && m_hWnd && pCommandBars && pCommandBars->GetKeyboardTipsLevel() > 0 &&
            pCommandBars->GetCommandBarsOptions()->bShowKeyboardTips)
            PostMessage(WM_TIMER, QKV_TID_KEYBOARDTIPS, 0);
    }
    else
    {
        m_bTrackingByMouse = FALSE;
        m_bKeyboardSelect = FALSE;
        pMouseManager->RemoveTrackedBar(this);
        pKeyboardManager->UnhookKeyboard(this);
        // m_bTracking is already zero here. Closing cannot switch it back on, because SetPopuped
        // returns for -1 before it reaches its own call to SetTrackingMode.
        SetPopuped(-1);
        if (bSelectFirst)
            SetSelected(-1);
        if (m_hwndCaret)
        {
            ::ShowCaret(m_hwndCaret);
            m_hwndCaret = NULL;
        }
        Redraw(NULL, TRUE);
        // Forced expansion lasts while at least one bar is tracked; the last one to leave ends it.
        if (pMouseManager->GetTrackedCount() == 0)
            pMouseManager->SetForceExpanded(FALSE);
        // If the bar itself has the focus, as it can inside a dialog, the focus moves on to the
        // next tab stop so that the keyboard is not left with a bar that no longer tracks.
        if (m_hWnd && ::GetFocus() == m_hWnd && ::GetParent(m_hWnd))
        {
            HWND hWndParent = ::GetParent(m_hWnd);
            HWND hWndNext = ::GetNextDlgTabItem(hWndParent, m_hWnd, FALSE);
            if (hWndNext)
                ::SetFocus(hWndNext);
        }
        // While this counter is above zero the hover and expand timers and OnMouseLeave do
        // nothing, so a leftover count would block them in the next tracking period.
        m_nLockRecurse = 0;
    }

    CQKVCommandBars* pCommandBars = GetCommandBars();
    // The collection hears of the change last, when hooks, caret and focus are settled.
    if (pCommandBars)
        pCommandBars->OnTrackingModeChanged(this, bMode);
    return TRUE;
}

BOOL CQKVCommandBar::IsPointInBar(CPoint pt) const
{
    // The point is in screen coordinates, as it is compared with the window rectangle.
    if (!m_hWnd)
        return FALSE;
    CRect rc;
    GetWindowRect(&rc);
    if (!rc.PtInRect(pt))
        return FALSE;
    if (m_barPosition != qkvBarPopup)
        return TRUE;
    CRgn rgn;
    // GetWindowRgn copies into an existing region, so an empty one has to be created first.
    rgn.CreateRectRgn(0, 0, 0, 0);
    // ERROR means that the window has no region of its own, so its whole rectangle counts.
    if (::GetWindowRgn(m_hWnd, rgn) == ERROR)
        return TRUE;
    // A window region is measured from the window's top left corner. For a window at (100, 200)
    // the screen point (110, 205) is tested as (10, 5).
    return rgn.PtInRegion(pt.x - rc.left, pt.y - rc.top) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Redrawing and painting

void CQKVCommandBar::Redraw(LPCRECT lpRect, BOOL bAnimate)
{
    // While locked only the fact that a redraw is due is kept, not the rectangle; UnlockRedraw
    // then draws the whole bar.
    if (m_nLockRedraw > 0)
    {
        m_dwPendingFlags |= 2;
        return;
    }
    // A full redraw settles any request held back earlier, whereas a partial one leaves the mark
    // in place.
    if (!lpRect)
        m_dwPendingFlags &= ~2;
    if (m_hWnd && IsVisible())
        m_pAnimation->Redraw(lpRect, bAnimate);
}

void CQKVCommandBar::RedrawParents()
{
    // The walk begins with this bar, so it is redrawn along with its parents.
    for (CQKVCommandBar* pBar = this; pBar; pBar = pBar->GetParentCommandBar())
        pBar->Redraw(NULL, TRUE);
}

void CQKVCommandBar::EnableAnimation(BOOL bEnable)
{
    m_pAnimation->SetAnimation(bEnable);
    Redraw(NULL, TRUE);
}

BOOL CQKVCommandBar::IsAnimationEnabled() const
{
    return m_pAnimation->GetAnimation();
}

void CQKVCommandBar::EnablePaintCache(BOOL bEnable)
{
    m_pAnimation->SetPaintCache(bEnable);
}

CRect CQKVCommandBar::GetBorders()
{
    return GetPaintManager()->GetCommandBarBorders(this);
}

void CQKVCommandBar::FillBackground(CDC* pDC, const CRect& rcClient)
{
    (void)rcClient;
    GetPaintManager()->FillCommandBarEntry(pDC, this);
}

// Paints from back to front: background, gripper, separators and controls, and last the drop
// marker, which has to lie on top of the controls.
void CQKVCommandBar::DrawCommandBar(CDC* pDC, CRect rcClipBox)
{
    if (!pDC)
        return;
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CRect rcClient;
    GetClientRect(&rcClient);
    FillBackground(pDC, rcClient);
    if (IsShowGripper() || m_barPosition == qkvBarFloating)
        pPaintManager->DrawCommandBarGripper(pDC, this, TRUE);

    int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    CQKVFontDC font(pDC, pPaintManager->GetCommandBarFont(this));
    CQKVCommandBars* pCommandBars = GetCommandBars();
    BOOL bCustomize = IsCustomizeMode();
    BOOL bFirst = TRUE;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        // A control in the collection may belong to another bar; that bar draws it.
        if (pControl->GetParent() != this || !pControl->IsVisible())
            continue;
        // The first visible control gets no separator even if it begins a group. If A is hidden
        // and B and C both begin groups, the only line is drawn before C.
        if (pControl->GetBeginGroup() && !bFirst)
            pPaintManager->DrawCommandBarSeparator(pDC, this, pControl, TRUE);
        bFirst = FALSE;
        CRect rcControl = pControl->GetRect();
        CRect rcIntersect;
        // The clip test saves just the control's own drawing. Separators and the first-control
        // flag are handled for clipped controls too, so the grouping comes out the same for any
        // clip box.
        if (rcIntersect.IntersectRect(rcClipBox, rcControl))
            pControl->Draw(pDC);
        // Two nested rectangles give the control being dragged a black frame two pixels thick.
        if (bCustomize && pCommandBars && pCommandBars->GetDragControl() == pControl)
        {
            pDC->Draw3dRect(rcControl, RGB(0, 0, 0), RGB(0, 0, 0));
            rcControl.DeflateRect(1, 1);
            pDC->Draw3dRect(rcControl, RGB(0, 0, 0), RGB(0, 0, 0));
        }
    }
    if (bCustomize && !m_rcMarker.IsRectEmpty())
        DrawDropMarker(pDC);
    pDC->SetBkMode(nOldBkMode);
}

void CQKVCommandBar::OnPaint()
{
    CPaintDC dc(this);
    m_pAnimation->OnPaint(dc);
}

LRESULT CQKVCommandBar::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    CRect rcClient;
    GetClientRect(&rcClient);
    // Draws the entire client area straight into the caller's device context, without the
    // animation step that OnPaint goes through.
    DrawCommandBar(CDC::FromHandle((HDC)wParam), rcClient);
    return 1;
}

BOOL CQKVCommandBar::OnEraseBkgnd(CDC* pDC)
{
    (void)pDC;
    // TRUE tells Windows that no erasing is left to do. DrawCommandBar fills the background
    // itself, and erasing beforehand would make the bar flicker.
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Window lifetime

int CQKVCommandBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    // List box bars are not registered as drop targets for customising.
    if (m_barPosition != qkvBarListBox && pCommandBars)
        pCommandBars->GetDropSource()->AddTarget(this);
    if (pCommandBars)
    {
        CQKVToolTipContext* pContext = pCommandBars->GetToolTipContext();
        if (pContext != m_pToolTipContext)
        {
            // The new context gains its reference before the old one loses its own; the destructor
            // releases the one held here.
            if (pContext)
                pContext->InternalAddRef();
            if (m_pToolTipContext)
                m_pToolTipContext->InternalRelease();
            m_pToolTipContext = pContext;
        }
    }
    else if (!IsPopupBar())
    {
        // A bar without a collection has no shared tooltip context and uses the framework's
        // tooltips, which query OnToolHitTest. Popups are left out.
        EnableToolTips(TRUE);
    }
    return 0;
}

// Keyboard tips and tracking are ended while the window handle is still valid, since both work on
// the window. The animation object is told before the base class finishes.
void CQKVCommandBar::OnDestroy()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
        pCommandBars->GetDropSource()->RemoveTarget(this);
    if (pCommandBars && pCommandBars->GetKeyboardTipsBar() == this)
        pCommandBars->HideKeyboardTips();
    if (m_bTracking)
        SetTrackingMode(FALSE, TRUE, FALSE);
    m_pAnimation->OnDestroy();
    CWnd::OnDestroy();
}

// Detaches the bar but does not delete it; that is left to its reference count. Tracking ends
// before the controls are removed, because closing an open popup needs the control that opened it.
void CQKVCommandBar::OnRemoved()
{
    if (m_bTracking)
        SetTrackingMode(FALSE, TRUE, FALSE);
    QKVGetHookManager()->RemoveAllHooks(this);
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (pMouseManager->GetSelected() == this)
        pMouseManager->SetSelected(NULL);
    if (m_pControls)
        m_pControls->RemoveAll();
    if (m_hWnd)
        DestroyWindow();
}

LRESULT CQKVCommandBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tooltip context sees mouse and key messages ahead of the bar's handlers, and its answer
    // does not stop them from being handled. WM_MOUSELEAVE is tested separately because it lies
    // outside the range of mouse messages.
    if (m_pToolTipContext && ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE ||
                              (message >= WM_KEYFIRST && message <= WM_KEYLAST)))
        m_pToolTipContext->FilterToolTipMessage(this, message, wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CQKVCommandBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

void CQKVCommandBar::OnMouseMove(UINT nFlags, CPoint point)
{
    (void)nFlags;
    if (!m_hWnd)
        return;
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (pMouseManager->IsTrackedLock(this))
        return;
    // A bar in an inactive top-level window does not light up under the mouse, unless it is
    // tracking or is a popup.
    if (!m_bTracking && !IsPopupBar() && !CQKVMouseManager::IsTopParentActive(m_hWnd))
        return;
    if (IsMouseLocked())
        return;
    // During customisation there is no hot tracking; only the control being dragged, and only if
    // it sits on this bar, receives the movement.
    if (IsCustomizeMode())
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        CQKVControl* pDrag = pCommandBars ? pCommandBars->GetDragControl() : NULL;
        if (pDrag && pDrag->GetParent() == this)
            pDrag->OnCustomizeMouseMove(point);
        return;
    }
    if (m_nPopuped != -1 && !m_bHoverPopups)
        return;

    int nNew;
    CQKVControl* pControl = m_pControls->HitTest(point);
    if (pControl)
    {
        nNew = pControl->GetIndex();
        // Windows delivers one leave message per request and then forgets it, so it is asked for
        // again with every hit.
        pMouseManager->TrackMouseLeave(m_hWnd);
        pControl->OnMouseMove(point);
    }
    else if (m_bTracking)
    {
        // Over a gap, a tracking bar keeps its selection. The exception is a popup with no open
        // submenu whose selection came from the mouse: there the highlight goes out.
        nNew = (IsPopupBar() && m_nPopuped == -1 && !m_bKeyboardSelect) ? -1 : m_nSelected;
    }
    else
    {
        nNew = -1;
    }
    SetSelected(nNew, FALSE);
}

void CQKVCommandBar::OnMouseLeave()
{
    // The selection stays while a menu bar is tracked, and in a popup with an open submenu, since
    // the mouse has probably just moved into that submenu.
    if (IsMouseLocked() || (m_bTracking && !IsPopupBar()) || (IsPopupBar() && m_nPopuped != -1) ||
        m_nLockRecurse > 0)
        return;
    SetSelected(-1, FALSE);
}

void CQKVCommandBar::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    // The caption and borders are outside the client area, so moving onto them counts as leaving
    // the controls.
    OnMouseLeave();
    CWnd::OnNcMouseMove(nHitTest, point);
}

void CQKVCommandBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Clicking anywhere but on the control that owns the open popup closes that popup first; the
    // click is then handled as usual. Clicking on the owner is left to the control itself.
    if (IsPopupBar() && m_barType == qkvBarTypeNormal && m_nPopuped != -1)
    {
        CQKVControl* pPopuped = GetControl(m_nPopuped);
        if (!pPopuped || !pPopuped->GetRect().PtInRect(point))
        {
            // The selection is dropped only if it rests on the control whose popup is closing.
            if (m_nPopuped == m_nSelected)
                SetSelected(-1);
            SetPopuped(-1);
        }
    }
    CQKVControl* pControl = m_pControls->HitTest(point);
    if (!pControl)
    {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    CQKVCommandBars* pCommandBars = GetCommandBars();
    // A negative key state means that Alt is down at the time of this message. The cast limits the
    // drag to tool bars, leaving out menus and other kinds of bar.
    if (::GetKeyState(VK_MENU) < 0 && !IsCustomizeMode() && dynamic_cast<CQKVToolBar*>(this) &&
        pControl->IsCustomizeMovable() && pCommandBars && pCommandBars->IsCustomizeAvail() &&
        pCommandBars->GetCommandBarsOptions()->bAltDragCustomization)
    {
        // Quick customisation: Alt drags a control without the customise dialog.
        pCommandBars->SetCustomizeMode(TRUE);
        // Popup and selection are cleared before the drag, so that no menu stays open and no
        // control stays highlighted while controls move.
        SetPopuped(-1);
        SetSelected(-1);
        pControl->CustomizeStartDrag(point);
        // Customise mode is on just for the length of CustomizeStartDrag. The layout is worked out
        // again afterwards because the drag can change which controls the bar holds.
        pCommandBars->SetCustomizeMode(FALSE);
        pCommandBars->RecalcFrameLayout();
        pCommandBars->ClosePopups();
        return;
    }
    pControl->OnLButtonDown(point);
}

void CQKVCommandBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    // In customise mode a release or double click must not carry out the control's command.
    if (IsCustomizeMode())
        return;
    CQKVControl* pControl = m_pControls->HitTest(point);
    if (pControl)
        pControl->OnLButtonUp(point);
    else
        CWnd::OnLButtonUp(nFlags, point);
}

void CQKVCommandBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (IsCustomizeMode())
        return;
    CQKVControl* pControl = m_pControls->HitTest(point);
    if (pControl)
        pControl->OnLButtonDblClk(point);
    else
        CWnd::OnLButtonDblClk(nFlags, point);
}

void CQKVCommandBar::OnRButtonDown(UINT nFlags, CPoint point)
{
    CQKVControl* pControl = m_pControls->HitTest(point);
    // The control is asked first and can keep the click to itself.
    if (pControl && pControl->OnRButtonDown(point))
        return;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pControl && pCommandBars && IsCustomizable() && IsCustomizeMode() && pControl->IsVisible() &&
        pControl->IsCustomizeMovable())
    {
        SetPopuped(-1);
        SetSelected(-1);
        // Makes this control the subject of the customise menu shown next, and gives it the black
        // frame drawn in DrawCommandBar.
        pCommandBars->SetDragControl(pControl);
        CQKVCustomizeDropSource* pDropSource = pCommandBars->GetDropSource();
        if (pDropSource->GetSheet() && pDropSource->GetSheetContextMenu())
        {
            CPoint pt = point;
            // The menu is placed in screen coordinates, whereas the message carries client
            // coordinates.
            ClientToScreen(&pt);
            UINT nTrackFlags = TPM_RECURSE | (pCommandBars->IsLayoutRTL() ? TPM_RIGHTALIGN : 0);
            CQKVCommandBars::TrackPopupBar(pDropSource->GetSheetContextMenu(), nTrackFlags, pt.x, pt.y, GetSite(),
                                           NULL, pDropSource->GetSheet());
        }
        return;
    }
    CWnd::OnRButtonDown(nFlags, point);
}

void CQKVCommandBar::OnRButtonUp(UINT nFlags, CPoint point)
{
    (void)nFlags;
    if (IsCustomizeMode())
        return;
    CQKVControl* pControl = m_pControls->HitTest(point);
    if (pControl)
    {
        CWnd* pSite = GetSite();
        // The site comes first and claims the click by answering exactly 1. It receives a pointer
        // to a local variable, so the point must be read before the message returns.
        if (pSite && pSite->GetSafeHwnd() &&
            pSite->SendMessage(QKVWM_CONTROLRIGHTCLICK, (WPARAM)&point, (LPARAM)pControl) == 1)
            return;
        // The root's setting applies to the whole chain, so submenus of a menu that reacts to the
        // right button do so as well, treating the click as a left one.
        CQKVCommandBar* pRoot = GetRootParent();
        if (pRoot->IsExecOnRButton())
        {
            pControl->OnLButtonUp(point);
            return;
        }
        if (pControl->OnRButtonUp(point))
            return;
    }
    CQKVCommandBar* pRoot = GetRootParent();
    // A click that nobody took is passed from a popup to its root, with the point still in this
    // bar's client coordinates.
    if (pRoot != this)
        pRoot->OnPopupRButtonUp(this, point);
}

// The bar's timers: hovering over a control, expanding an open menu once the mouse has rested on its
// control, animation steps, and showing keyboard tips again for an open menu after a layout.
void CQKVCommandBar::OnTimer(UINT_PTR nIDEvent)
{
    CWnd::OnTimer(nIDEvent);
    switch (nIDEvent)
    {
    case QKV_TID_HOVER:
    {
        // Leaving before KillTimer keeps the timer running, so the hover is tried again one
        // interval later instead of being lost.
        if (m_nLockRecurse > 0)
            break;
        // Windows timers repeat, so this one is stopped to make the hover happen once.
        KillTimer(QKV_TID_HOVER);
        CQKVControl* pSelected = GetControl(m_nSelected);
        if (pSelected)
            pSelected->OnMouseHover();
        break;
    }
    case QKV_TID_EXPAND:
    {
        if (m_nLockRecurse > 0)
            break;
        KillTimer(QKV_TID_EXPAND);
        CQKVControl* pPopuped = GetControl(m_nPopuped);
        // The menu expands only if its control is still the selected one and the cursor is still
        // on it; a user who has moved into the menu is not disturbed. Controls whose popup is some
        // other kind of bar are passed over by the cast.
        if (pPopuped && m_nPopuped == m_nSelected && pPopuped->IsCursorOver())
        {
            CQKVPopupBar* pPopupBar = dynamic_cast<CQKVPopupBar*>(pPopuped->GetCommandBar());
            if (pPopupBar)
                pPopupBar->ExpandBar();
        }
        break;
    }
    case QKV_TID_ANIMATION:
        m_pAnimation->OnTimer();
        break;
    case QKV_TID_KEYBOARDTIPS:
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        // The message may arrive after tracking has ended or a submenu has opened, so the bar's
        // position is checked again. Tips already shown for this bar are left alone.
        if (pCommandBars && m_bTracking && QKVGetThreadMouseManager()->GetTopTracked() == this &&
            pCommandBars->GetKeyboardTipsBar() != this)
            pCommandBars->ShowKeyboardTips(this, 1);
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tooltips

INT_PTR CQKVCommandBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // -1 means that no tool is there. Mode 2 is set when a popup is opened from the bar, and tips
    // would then get in the way of the menu.
    if (m_bTracking == 2 && !IsPopupBar())
        return -1;
    if (m_nPopuped != -1)
        return -1;
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    if (pMouseManager->GetLockCount() > 0 || pMouseManager->IsTrackedLock(this))
        return -1;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && !pCommandBars->GetCommandBarsOptions()->bToolBarScreenTips)
        return -1;

    CQKVControl* pControl = m_pControls->HitTest(point);
    if (!pControl)
        return -1;
    // Inside menus, tips need permission from the collection's option or from the control's own
    // flag; a popup without a collection shows none.
    if (m_barType == qkvBarTypePopup &&
        !(pCommandBars && (pCommandBars->GetCommandBarsOptions()->bShowPopupBarToolTips ||
                           (pControl->GetFlags() & qkvControlFlagShowTipOnPopup))))
        return -1;

    // Whichever way the record is filled, it names the control the tip belongs to.
    INT_PTR nHit = pControl->OnToolHitTest(point, pTI);
    if (nHit != -1)
    {
        QKV_TOOLTIP_EXTENSION* pExt = CQKVToolTipContext::GetToolInfoExtension(pTI);
        // The extension is filled in only if the control addressed the tip to this window.
        if (pExt && pTI->hwnd == m_hWnd)
            pExt->pControl = pControl;
        return nHit;
    }

    CString strTip = pControl->GetTooltip();
    if (strTip.IsEmpty())
        return -1;
    // Adds the shortcut in brackets, so "Copy" with "Ctrl+C" becomes "Copy (Ctrl+C)". The
    // control's own text is preferred to the shortcut manager's, and a tip beginning with '<' is
    // left as written.
    if (pCommandBars && pCommandBars->GetCommandBarsOptions()->bToolBarAccelTips && strTip[0] != _T('<'))
    {
        CString strShortcut = pControl->GetShortcutText();
        if (strShortcut.IsEmpty() && pCommandBars->GetShortcutManager())
            strShortcut = pCommandBars->GetShortcutManager()->FindShortcutText(pControl->GetID());
        if (!strShortcut.IsEmpty())
            strTip += _T(" (") + strShortcut + _T(")");
    }
    int nId = pControl->GetIconId();
    CQKVToolTipContext::InitToolInfoEx(pTI, m_hWnd, pControl->GetRect(), (UINT_PTR)nId, strTip, strTip,
                                       pControl->GetDescription(), GetImageManager());
    if (QKV_TOOLTIP_EXTENSION* pExt = CQKVToolTipContext::GetToolInfoExtension(pTI))
        pExt->pControl = pControl;
    // The icon id also serves as the tool id, so a control with icon id 0 reports no tool.
    return nId == 0 ? -1 : nId;
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

BOOL CQKVCommandBar::LoadMenu(CMenu* pMenu, BOOL bRemoveControls)
{
    if (!pMenu || !::IsMenu(pMenu->GetSafeHmenu()))
        return FALSE;
    // Without this step the menu's items are added to the controls already there.
    if (bRemoveControls)
        m_pControls->RemoveAll();
    m_pControls->LoadMenu(pMenu);
    // The site is asked to bring its menu and layout up to date when it is next idle, so several
    // loads in a row need no layout each.
    QKVSetSiteIdleFlags(GetSite(), QKV_IDLE_MENU | QKV_IDLE_LAYOUT);
    return TRUE;
}

// The RT_TOOLBAR layout: version 1, bitmap width, bitmap height, item count, then the item ids (all WORDs).
// The buttons of a tool-bar resource, in either stored layout (the framework's reader).
static BOOL QKVReadToolBarResource(UINT nIDResource, CSize& szBitmap, CArray<UINT, UINT>& arrIds)
{
    CUIntArray arrButtons;
    if (!AfxReadToolBarResource(MAKEINTRESOURCE(nIDResource), szBitmap, arrButtons))
        return FALSE;
    for (INT_PTR i = 0; i < arrButtons.GetSize(); i++)
        arrIds.Add(arrButtons[i]);
    return TRUE;
}

BOOL CQKVCommandBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons)
{
    // The old controls go first, so a failed load leaves the bar empty.
    m_pControls->RemoveAll();
    if (LOWORD(nIDResource) == 0)
        return FALSE;
    CSize szBitmap;
    CArray<UINT, UINT> arrIds;
    if (!QKVReadToolBarResource(nIDResource, szBitmap, arrIds))
        return FALSE;
    SetButtons(arrIds.GetData(), (int)arrIds.GetSize());
    if (bLoadIcons)
    {
        // If the images cannot be set the result is FALSE, but the buttons created above remain.
        if (!GetImageManager()->SetIcons(nIDResource, arrIds.GetData(), (int)arrIds.GetSize(), szBitmap.cx,
                                         szBitmap.cy))
            return FALSE;
        // A width of 16 is not recorded, which leaves the bar open to the sizes in the
        // collection's options. A 24x24 bitmap becomes the bar's own icon size.
        if (szBitmap.cx != 16)
            m_szIcons = szBitmap;
    }
    return TRUE;
}

// Fills the bar with buttons from a list of command ids, 0 starting a new group. The site may make each
// control itself or adjust the one made, through QKVWM_MAKECONTROL and QKVWM_CONTROLMADE.
BOOL CQKVCommandBar::SetButtons(const UINT* pButtons, int nCount)
{
    m_pControls->RemoveAll();
    CWnd* pSite = GetSite();
    if (pSite && !pSite->GetSafeHwnd())
        pSite = NULL;
    BOOL bBeginGroup = FALSE;
    for (int i = 0; i < nCount; i++)
    {
        // A zero only sets a mark for the next control, so several in a row act as one and one at
        // the end has no effect. The list 101, 0, 0, 102 gives two buttons, the second beginning a
        // group.
        if (pButtons[i] == 0)
        {
            bBeginGroup = TRUE;
            continue;
        }
        QKV_MAKECONTROL_REQUEST request;
        // Zeroing makes sure that a control pointer or style found later was put there by the
        // site.
        ZeroMemory(&request, sizeof(request));
        request.nID = (int)pButtons[i];
        request.bToolBar = TRUE;
        // This is the position in the id list, separators included: in 101, 0, 102 the last button
        // is announced with index 2 although it is the second control.
        request.nIndex = i;
        request.pCommandBar = this;
        request.lpszCaption = m_strTitle;
        request.controlType = qkvControlTypeButton;

        CQKVControl* pControl = NULL;
        // The site must both answer non-zero and supply a control. If it supplies none, its
        // changes to the type, id and style in the request still shape the control made below.
        if (pSite && pSite->SendMessage(QKVWM_MAKECONTROL, 0, (LPARAM)&request) != 0 && request.pControl)
        {
            pControl = m_pControls->AddControl(request.pControl, request.nID);
        }
        else
        {
            pControl = m_pControls->Add(request.controlType, request.nID);
            if (pControl)
            {
                if (pControl->GetOwnStyle() != request.buttonStyle)
                    pControl->SetStyle(request.buttonStyle);
                if (request.controlType == qkvControlTypePopup && pControl->GetIconIdRaw() != request.nID)
                    pControl->SetIconId(request.nID);
            }
        }
        // The group mark survives a control that could not be made and passes to the next one.
        if (!pControl)
            continue;
        if (bBeginGroup)
            pControl->SetBeginGroup(TRUE);
        bBeginGroup = FALSE;
        // The site's handler may have destroyed its own window while the control was being made,
        // so the handle is checked again before each notice.
        if (pSite && ::IsWindow(pSite->GetSafeHwnd()))
        {
            request.pControl = pControl;
            pSite->SendMessage(QKVWM_CONTROLMADE, 0, (LPARAM)&request);
        }
    }
    return TRUE;
}

void CQKVCommandBar::UpdateShortcuts()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars || !pCommandBars->GetCommandBarsOptions()->bAutoUpdateShortcuts)
        return;
    // The root decides for the whole chain: if it is a popup, the menu is a context menu and shows
    // shortcuts only when the option allows them. Submenus of a menu bar are not affected.
    BOOL bClear = GetRootParent()->IsPopupBar() && !pCommandBars->GetCommandBarsOptions()->bShowContextMenuAccelerators;
    CQKVShortcutManager* pShortcuts = pCommandBars->GetShortcutManager();
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (pControl->GetParent() != this || !pControl->IsVisible())
            continue;
        // An empty text removes a shortcut that an earlier pass may have set.
        if (bClear)
            pControl->SetShortcutTextAuto(_T(""));
        else if (pControl->GetID() != 0 && pShortcuts)
            pControl->SetShortcutTextAuto(pShortcuts->FindShortcutText(pControl->GetID()));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Copying

void CQKVCommandBar::Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive)
{
    // The copy shares the source's collection and so inherits the same options. The window, the
    // tracking state, the indexes and any private painter or image manager are not carried over.
    m_barType = pCommandBar->m_barType;
    m_barPosition = pCommandBar->m_barPosition;
    m_nBarID = pCommandBar->m_nBarID;
    m_dwFlags = pCommandBar->m_dwFlags;
    m_dwStyle = pCommandBar->m_dwStyle;
    m_strTitle = pCommandBar->m_strTitle;
    m_bCustomizable = pCommandBar->m_bCustomizable;
    m_nMRUWidth = pCommandBar->m_nMRUWidth;
    m_szIcons = pCommandBar->m_szIcons;
    m_szButtons = pCommandBar->m_szButtons;
    m_pCommandBars = pCommandBar->m_pCommandBars;
    m_buttonStyle = pCommandBar->m_buttonStyle;
    m_pControls->Copy(pCommandBar->m_pControls, bRecursive);
}

CQKVCommandBar* CQKVCommandBar::Clone(BOOL bRecursive)
{
    // Creating the object through its runtime class gives a clone of the same derived type. The
    // caller owns its first reference, and gets NULL if the class cannot be created dynamically.
    CQKVCommandBar* pClone = dynamic_cast<CQKVCommandBar*>(GetRuntimeClass()->CreateObject());
    if (pClone)
        pClone->Copy(this, bRecursive);
    return pClone;
}

void CQKVCommandBar::AddWrappedControls(CQKVCommandBar* pPopupBar)
{
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        // The flags must equal the wrap flag exactly. A control hidden for a second reason as well
        // stays out of the popup.
        if (pControl->GetHideFlags() != qkvHideWrap)
            continue;
        CQKVControl* pCopy = pPopupBar->GetControls()->InsertCopy(pControl, -1);
        if (pCopy)
        {
            // The copy would otherwise inherit the flag and be hidden in the popup too; the group
            // mark goes because the groups of the bar no longer apply there.
            pCopy->SetHideFlags(0);
            pCopy->SetBeginGroup(FALSE);
        }
    }
}

// Collects this bar and the bars below its controls for saving, giving ids to those that need one.
// The counter is passed by reference, so the whole walk draws from one sequence.
void CQKVCommandBar::GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList)
{
    // The bar is entered before its controls are visited, so a bar reached a second time, even
    // from within itself, ends the walk here.
    if (pCommandBarList->Contains(this))
        return;
    // The list keeps this reference until Remove or RemoveAll releases it.
    InternalAddRef();
    pCommandBarList->Add(this);
    // Popups take fresh ids on every save, so that ids given out by an earlier save cannot collide.
    if (m_nBarID == 0 || (IsPopupBar() && m_nBarID > 16777215))
        m_nBarID = nID++;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    const QKVBarStateParams* pParams = pCommandBars ? pCommandBars->GetBarStateParams() : NULL;
    m_pControls->GenerateCommandBarList(nID, pCommandBarList, pParams);
}

void CQKVCommandBar::RestoreCommandBarList(CQKVCommandBarList* pCommandBarList)
{
    // LeaveRestore must follow each successful entry and no refused one, otherwise the path would
    // no longer match the actual nesting.
    if (!pCommandBarList->EnterRestore(this))
        return;
    m_pControls->RestoreCommandBarList(pCommandBarList);
    pCommandBarList->LeaveRestore();
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVCommandBarList

CQKVCommandBarList::~CQKVCommandBarList()
{
    RemoveAll();
}

BOOL CQKVCommandBarList::Contains(CQKVCommandBar* pCommandBar) const
{
    for (int i = 0; i < m_arrBars.GetSize(); i++)
        if (m_arrBars[i] == pCommandBar)
            return TRUE;
    return FALSE;
}

// The pointer comes back without a reference of its own, so a caller that keeps it must add one.
CQKVCommandBar* CQKVCommandBarList::FindById(UINT nBarID) const
{
    for (int i = 0; i < m_arrBars.GetSize(); i++)
        if (m_arrBars[i]->GetBarID() == nBarID)
            return m_arrBars[i];
    return NULL;
}

namespace
{
// Far deeper than any menu; bounds the stack a hostile stream can take.
const int c_nMaxRestoreDepth = 64;
} // namespace

BOOL CQKVCommandBarList::EnterRestore(CQKVCommandBar* pCommandBar)
{
    // The path holds only the bars being restored at this moment. A bar may thus be reached twice
    // from different parents, but not from within itself. The 64th level is still accepted and the
    // next one refused.
    if (IsOnRestorePath(pCommandBar) || m_arrRestorePath.GetSize() >= c_nMaxRestoreDepth)
    {
        m_bDamaged = TRUE;
        return FALSE;
    }
    m_arrRestorePath.Add(pCommandBar);
    return TRUE;
}

BOOL CQKVCommandBarList::IsOnRestorePath(CQKVCommandBar* pCommandBar) const
{
    for (int i = 0; i < m_arrRestorePath.GetSize(); i++)
        if (m_arrRestorePath[i] == pCommandBar)
            return TRUE;
    return FALSE;
}

CQKVCommandBar* CQKVCommandBarList::GetAt(int nIndex) const
{
    // An index outside the list gives NULL, so callers may pass one straight from stored data.
    if (nIndex < 0 || nIndex >= m_arrBars.GetSize())
        return NULL;
    return m_arrBars[nIndex];
}

void CQKVCommandBarList::Remove(CQKVCommandBar* pCommandBar)
{
    for (int i = 0; i < m_arrBars.GetSize(); i++)
    {
        if (m_arrBars[i] == pCommandBar)
        {
            // The entry leaves the array before the release, which may destroy the bar, so the
            // list never holds a dead pointer.
            m_arrBars.RemoveAt(i);
            pCommandBar->InternalRelease();
            return;
        }
    }
}

void CQKVCommandBarList::RemoveAll()
{
    // The bars are released from a copy after the list has been emptied. A destructor that runs
    // along the way and comes back to the list finds it empty, and the loop is not disturbed.
    CArray<CQKVCommandBar*, CQKVCommandBar*> arrBars;
    arrBars.Copy(m_arrBars);
    m_arrBars.RemoveAll();
    for (int i = 0; i < arrBars.GetSize(); i++)
        arrBars[i]->InternalRelease();
}
