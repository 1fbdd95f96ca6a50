/*
 * Manages the command bars of one frame: it creates menu, tool and custom bars, keeps them in one
 * array with a reference to each, and shares options, actions, shortcuts and managers among them.
 * SetSite comes first, since the dock bars are made as children of that window, and CreateDockBars
 * must run before a bar can be docked. Frame messages enter through PreTranslateFrameMessage and
 * OnFrameWndMsg, from where keys go on to the mnemonic search or the shortcut manager. Context
 * menus run in their own message loop until tracking ends. While m_bLockLayout is set, frame
 * layouts are held back so that a group of changes costs one layout.
 */
#include "commandbars/bars/QKVCommandBars.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/Menu.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVMenuSoundPlayer.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVToolTipContext.h"
#include "commandbars/state/QKVKeyboardTip.h"
#include "commandbars/controls/QKVCommandBarEditCtrl.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/frame/QKVFrameSupport.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVReBar.h"
#include "commandbars/state/QKVShortcutManager.h"
#include "commandbars/frame/QKVTabClientWnd.h"
#include "commandbars/bars/QKVToolBar.h"
#include "QKVResource.h"

IMPLEMENT_DYNCREATE(CQKVCommandBars, CCmdTarget)

CRuntimeClass* CQKVCommandBars::m_pToolBarClass = RUNTIME_CLASS(CQKVToolBar);
// Bars are created through these class pointers, so a class put here before SetMenu or AddToolBar
// runs replaces the standard one. It must derive from the matching bar class, or the dynamic_cast
// after CreateObject gives NULL and no bar is made.
CRuntimeClass* CQKVCommandBars::m_pMenuBarClass = RUNTIME_CLASS(CQKVMenuBar);
CRuntimeClass* CQKVCommandBars::m_pPopupBarClass = RUNTIME_CLASS(CQKVPopupBar);
CRuntimeClass* CQKVCommandBars::m_pPopupToolBarClass = RUNTIME_CLASS(CQKVPopupToolBar);
// CreateDockBars casts the new object without a check, so a replacement class must derive from
// CQKVDockBar.
CRuntimeClass* CQKVCommandBars::m_pDockBarClass = RUNTIME_CLASS(CQKVDockBar);
// The system call goes through a pointer, so the keyboard cue setting read in ShowKeyboardCues can
// be supplied from elsewhere.
PFNQKVSYSTEMPARAMETERSINFO QKVSystemParametersInfo = &::SystemParametersInfoW;

// ---------------------------------------------------------------------------------------------------------------
// CQKVCommandBarsOptions

CQKVCommandBarsOptions::CQKVCommandBarsOptions()
    : bAlwaysShowFullMenus(TRUE), bShowFullAfterDelay(TRUE), bToolBarScreenTips(TRUE), bToolBarAccelTips(FALSE),
      bLargeIcons(FALSE), bSyncFloatingBars(TRUE), bShowExpandButtonAlways(TRUE), bDblClickFloat(FALSE),
      bShowTextBelowIcons(FALSE), bAltDragCustomization(TRUE), bAutoHideUnusedPopups(TRUE), bDirtyState(FALSE),
      bShowPopupBarToolTips(FALSE), bShowContextMenuAccelerators(FALSE), animationType(0), bAutoUpdateShortcuts(TRUE),
      keyboardCuesUse(1), bUseStatusText(TRUE), szIcons(0, 0), szLargeIcons(0, 0), szPopupIcons(0, 0),
      bUseAltNumPadKeys(FALSE), bUseSystemSaveBitsStyle(TRUE), bDisableCommandIfNoHandler(TRUE),
      bWrapLargePopups(FALSE), bShowKeyboardTips(FALSE), m_pCommandBars(NULL), keyboardCuesShow(0)
{
    // The table size has to be set while the maps are still empty.
    m_mapHiddenCommands.InitHashTable(17);
    m_mapUsedCommands.InitHashTable(17);
}

void CQKVCommandBarsOptions::ShowKeyboardCues(int nMode)
{
    // Mode 0 shows the cues permanently and mode 1 hides them. Mode 2 follows the system setting:
    // if Windows hides cues, they start hidden and appear with Alt. Without an owner the mode is
    // just stored.
    keyboardCuesShow = nMode;
    if (!m_pCommandBars)
        return;
    m_pCommandBars->m_bKeyboardCuesFollowAlt = FALSE;
    m_pCommandBars->m_bKeyboardCuesVisible = nMode != 1;
    if (nMode == 2)
    {
        // Starts as TRUE, so a failing system call leaves the cues visible.
        BOOL bCues = TRUE;
        if (QKVSystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &bCues, 0) && !bCues)
        {
            m_pCommandBars->m_bKeyboardCuesFollowAlt = TRUE;
            m_pCommandBars->m_bKeyboardCuesVisible = FALSE;
        }
    }
}

// Saves or loads the options. The user options come first so that bUserOptionsOnly can stop after them;
// fields newer than a saved layout's schema are read only when it has them, and the two floating bar
// options are written twice since older layouts read them at the later place.
void CQKVCommandBarsOptions::DoPropExchange(CQKVPropExchange* pPX, BOOL bUserOptionsOnly)
{
    pPX->UseDefaultOnLoad(FALSE);
    pPX->UseDefaultOnSave(FALSE);

    long nSchema = QKV_PROPEXCHANGE_CURRENT_SCHEMA;
    // When storing, the current schema is set before the first value is written. When loading,
    // nSchema takes the saved number, and the tests below decide by it which fields exist.
    if (pPX->IsStoring())
        pPX->SetSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA);
    QKVExchangeLong(pPX, _T("Schema"), nSchema, QKV_PROPEXCHANGE_CURRENT_SCHEMA);
    pPX->SetSchema((int)nSchema);

    QKVExchangeBool(pPX, _T("AlwaysShowFullMenus"), bAlwaysShowFullMenus, TRUE);
    QKVExchangeBool(pPX, _T("ShowFullAfterDelay"), bShowFullAfterDelay, TRUE);
    QKVExchangeBool(pPX, _T("ToolBarScreenTips"), bToolBarScreenTips, TRUE);
    QKVExchangeBool(pPX, _T("ToolBarAccelTips"), bToolBarAccelTips, FALSE);
    QKVExchangeBool(pPX, _T("LargeIcons"), bLargeIcons, FALSE);
    // An empty map is left out if the store may omit default values. Loading still asks for it, so
    // that a missing set empties the current one.
    if (nSchema > 7 && (pPX->IsLoading() || !pPX->IsAllowDefaultValues() || m_mapUsedCommands.GetCount() > 0))
        ExchangeCommandMap(pPX, _T("UsedCommands"), m_mapUsedCommands);
    // With user options only, the animation is exchanged even for an old schema, since nothing
    // follows it that could be read from the wrong place.
    if (nSchema > 7 || bUserOptionsOnly)
        QKVExchangeLong(pPX, _T("Animation"), animationType, 0);
    if (bUserOptionsOnly)
        return;

    QKVExchangeBool(pPX, _T("SyncFloatingBars"), bSyncFloatingBars, TRUE);
    QKVExchangeBool(pPX, _T("ShowExpandButtonAlways"), bShowExpandButtonAlways, TRUE);
    QKVExchangeSize(pPX, _T("IconsSize"), szIcons, CSize(0, 0));
    QKVExchangeSize(pPX, _T("LargeIconsSize"), szLargeIcons, CSize(0, 0));
    if (pPX->IsLoading() || !pPX->IsAllowDefaultValues() || m_mapHiddenCommands.GetCount() > 0)
        ExchangeCommandMap(pPX, _T("HiddenCommands"), m_mapHiddenCommands);

    // The icon settings live in the paint manager's own array and are exchanged in place, so
    // loading changes that manager directly. Without an owner a dummy array takes the values,
    // which keeps the order of the fields in an archive the same.
    BOOL* pIconsInfo = m_pCommandBars ? m_pCommandBars->GetPaintManager()->GetIconsInfo() : NULL;
    BOOL bDummy[3] = {FALSE, TRUE, TRUE};
    BOOL* pInfo = pIconsInfo ? pIconsInfo : bDummy;
    QKVExchangeBool(pPX, _T("IconsWithShadow"), pInfo[2], FALSE);
    QKVExchangeBool(pPX, _T("UseDisabledIcons"), pInfo[1], TRUE);
    QKVExchangeBool(pPX, _T("UseFadedIcons"), pInfo[0], TRUE);
    if (nSchema > 7)
    {
        // Written twice by design: older layouts read them here.
        QKVExchangeBool(pPX, _T("SyncFloatingBars"), bSyncFloatingBars, TRUE);
        QKVExchangeBool(pPX, _T("ShowExpandButtonAlways"), bShowExpandButtonAlways, TRUE);
        QKVExchangeBool(pPX, _T("DblClickFloat"), bDblClickFloat, FALSE);
        QKVExchangeBool(pPX, _T("ShowTextBelowIcons"), bShowTextBelowIcons, FALSE);
        QKVExchangeBool(pPX, _T("AltDragCustomization"), bAltDragCustomization, TRUE);
        QKVExchangeBool(pPX, _T("AutoHideUnusedPopups"), bAutoHideUnusedPopups, TRUE);
        QKVExchangeSize(pPX, _T("PopupIconsSize"), szPopupIcons, CSize(0, 0));
    }
    if (nSchema > 8)
    {
        QKVExchangeLong(pPX, _T("KeyboardCuesUse"), keyboardCuesUse, 1);
        QKVExchangeLong(pPX, _T("KeyboardCuesShow"), keyboardCuesShow, 0);
        // Loading fills just the stored number; the call works out the two cue flags of the owner
        // from it.
        if (pPX->IsLoading())
            ShowKeyboardCues((int)keyboardCuesShow);
    }
}

// Saves or loads a set of command ids, as one blob where the store allows it or as numbered items. Loading
// replaces the set rather than adding to it.
void CQKVCommandBarsOptions::ExchangeCommandMap(CQKVPropExchange* pPX, LPCTSTR lpszName, CCommandsMap& map)
{
    if (pPX->IsAllowBlobValues())
    {
        // The map's own loading adds to what it holds: the saved set replaces the current one.
        if (pPX->IsLoading())
            map.RemoveAll();
        QKVExchangeSerialize(pPX, lpszName, &map);
        return;
    }

    // Without blobs the set becomes a subsection with a count and numbered items: two commands
    // give a count of 2 with Item0 and Item1. The numbers follow the map's inner order and carry
    // no meaning.
    CQKVPropExchangeSection secMap(pPX->GetSection(lpszName));
    if (pPX->IsStoring())
    {
        DWORD nCount = (DWORD)map.GetCount();
        secMap->WriteCount(nCount);
        int i = 0;
        POSITION pos = map.GetStartPosition();
        while (pos)
        {
            UINT nId;
            BOOL bValue;
            // The value is not saved, because being in the map is what counts; loading puts TRUE
            // for each id.
            map.GetNextAssoc(pos, nId, bValue);
            CString strName;
            strName.Format(_T("Item%i"), i++);
            QKVExchangeLong(secMap, strName, nId, 0);
        }
    }
    else
    {
        map.RemoveAll();
        int nCount = (int)secMap->ReadCount();
        for (int i = 0; i < nCount; i++)
        {
            CString strName;
            strName.Format(_T("Item%i"), i);
            UINT nId = 0;
            QKVExchangeLong(secMap, strName, nId, 0);
            map.SetAt(nId, TRUE);
        }
    }
}

void CQKVCommandBarsOptions::Serialize(CArchive& ar)
{
    // An archive carries the whole set of options, unlike ExchangeOptions, which stops after the
    // user options. The archive's own direction decides between saving and loading.
    CQKVPropExchangeArchive px(ar);
    DoPropExchange(&px, FALSE);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVCommandBarsContextMenus

void CQKVCommandBarsContextMenus::Add(CQKVCommandBar* pPopupBar)
{
    // A popup in this list is marked as a context menu; a bar of another kind is added without the
    // mark.
    CQKVCommandBarList::Add(pPopupBar);
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(pPopupBar);
    if (pPopup)
        pPopup->SetContextMenu(TRUE);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVCommandBars::CQKVCommandBars()
    : m_bIgnoreShiftMenuKey(FALSE), m_dwFlags(0), m_pKeyboardTipsBar(NULL), m_nKeyboardTipsLevel(0),
      m_pDropSource(NULL), m_pPaintManager(NULL), m_pImageManager(NULL), m_pDragSelected(NULL),
      m_bCustomizeMode(FALSE), m_bCustomizeAvail(FALSE), m_nDefaultMenuID(0), m_bEnableActions(FALSE),
      m_pOptions(NULL), m_pContextMenus(NULL), m_pFrame(NULL), m_pToolTipContext(NULL), m_pMouseManager(NULL),
      m_bKeyboardCuesVisible(TRUE), m_pShortcutManager(NULL), m_nHelpId(0), m_pActions(NULL), m_bLockLayout(FALSE),
      m_bKeyboardCuesFollowAlt(FALSE), m_bRightToLeft(FALSE), m_bPreviewMode(FALSE)
{
    for (int i = 0; i < 4; i++)
        m_pDocks[i] = NULL;
    m_pDropSource = new CQKVCustomizeDropSource(this);
    m_pOptions = new CQKVCommandBarsOptions();
    // The link back must be set before ShowKeyboardCues runs below, which without it would store
    // the mode and leave the cue flags untouched.
    m_pOptions->m_pCommandBars = this;
    m_pToolTipContext = new CQKVToolTipContext();
    // TTS_NOPREFIX keeps an ampersand in a tip as a character instead of letting the tooltip strip
    // it.
    m_pToolTipContext->ModifyToolTipStyle(0, TTS_NOPREFIX);
    m_pShortcutManager = new CQKVShortcutManager(this);
    m_pActions = new CQKVControlActions(this);
    m_pContextMenus = new CQKVCommandBarsContextMenus(this);
    m_bKeyboardCuesVisible = TRUE;
    // Cues start by following the system setting, although the options object itself starts with
    // mode 0.
    m_pOptions->ShowKeyboardCues(2);
}

CQKVCommandBars::~CQKVCommandBars()
{
    // The order matters. The drag selection is dropped while the drop source, which SetDragObject
    // asks for its sheet, still exists. Bars go before the dock bars, because Remove takes each
    // one out of its dock, and the shared managers and options go after the bars that use them.
    HideKeyboardTips();
    SetDragControl(NULL);
    for (int i = 0; i < m_pContextMenus->GetCount(); i++)
        m_pContextMenus->GetAt(i)->OnRemoved();
    m_pContextMenus->InternalRelease();
    RemoveAll();
    for (int i = 0; i < 4; i++)
    {
        if (m_pDocks[i])
        {
            // The window is destroyed before its object is deleted, while the object can still
            // handle the closing messages.
            if (m_pDocks[i]->GetSafeHwnd())
                m_pDocks[i]->DestroyWindow();
            delete m_pDocks[i];
            m_pDocks[i] = NULL;
        }
    }
    m_pDropSource->InternalRelease();
    // Just a manager set for these bars is released here; the global one that GetPaintManager
    // falls back on is not owned.
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pToolTipContext->InternalRelease();
    m_pShortcutManager->InternalRelease();
    m_pOptions->InternalRelease();
    QKVGetMenuSoundPlayer()->StopThread();
    m_pActions->RemoveAll();
    m_pActions->InternalRelease();
}

void CQKVCommandBars::SetSite(CWnd* pSite)
{
    // The site is stored even if it has no window yet, but the customise and right-to-left flags
    // are then not worked out. SetSite has to be called again once the window exists.
    m_pFrame = pSite;
    if (!pSite || !pSite->GetSafeHwnd())
        return;
    // Whether the site's own map handles the customise command (asked without running it).
    AFX_CMDHANDLERINFO info = {NULL, NULL};
    CWnd* pPermanent = CWnd::FromHandlePermanent(pSite->m_hWnd);
    // The call names the CCmdTarget version, so a frame's override that routes commands on to
    // views and the application is passed by. A site without a permanent object leaves customising
    // unavailable.
    m_bCustomizeAvail = pPermanent && pPermanent->CCmdTarget::OnCmdMsg(QKV_ID_CUSTOMIZE, CN_COMMAND, NULL, &info);
    m_bRightToLeft = (pSite->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
}

void CQKVCommandBars::CreateDockBars()
{
    // The order of this table is the order of m_pDocks, which GetDockBar indexes by position: top
    // 0, bottom 1, left 2, right 3. Changing it would send bars to the wrong side.
    static const struct
    {
        UINT nID;
        DWORD dwStyle;
    } docks[4] = {
        {QKV_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
        {QKV_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
        {QKV_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
        {QKV_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
    };
    for (int i = 0; i < 4; i++)
    {
        // Existing docks are kept, so a second call fills the gaps left by an earlier one that
        // failed.
        if (m_pDocks[i])
            continue;
        CQKVDockBar* pDock = (CQKVDockBar*)m_pDockBarClass->CreateObject();
        pDock->SetCommandBars(this);
        if (!pDock->Create(m_pFrame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | docks[i].dwStyle,
                           docks[i].nID))
        {
            // A dock that could not be created is deleted before the exception and never stored.
            // Those made earlier stay in m_pDocks and are freed by the destructor.
            delete pDock;
            AfxThrowResourceException();
        }
        m_pDocks[i] = pDock;
    }
}

CQKVDockBar* CQKVCommandBars::GetDockBar(int nPosition) const
{
    // A position outside 0 to 3 gives NULL, which DockCommandBar answers with FALSE.
    return nPosition >= 0 && nPosition < 4 ? m_pDocks[nPosition] : NULL;
}

// ---------------------------------------------------------------------------------------------------------------
// Bars

CQKVMenuBar* CQKVCommandBars::SetMenu(LPCTSTR lpszTitle, UINT nIDMenu)
{
    CQKVMenuBar* pMenuBar = dynamic_cast<CQKVMenuBar*>(m_pMenuBarClass->CreateObject());
    if (!pMenuBar)
        return NULL;
    pMenuBar->SetCommandBars(this);
    pMenuBar->SetTitle(lpszTitle);
    pMenuBar->SetBarID(QKV_ID_MENUBAR);
    // If the menu cannot be loaded, the bar may already sit in a dock. It has to leave the dock
    // before it is released, or the dock would keep a pointer to a deleted bar.
    if (!pMenuBar->SetPosition(qkvBarTop) || !pMenuBar->LoadMenuBar(nIDMenu))
    {
        if (pMenuBar->GetDockBar())
            pMenuBar->GetDockBar()->RemoveCommandBar(pMenuBar);
        pMenuBar->InternalRelease();
        return NULL;
    }
    // With a menu resource the loaded controls are also recorded as the originals, and its id
    // becomes the default that GetActiveDocTemplate passes on. Id 0 does neither.
    if (nIDMenu != 0)
    {
        pMenuBar->GetControls()->CreateOriginalControls();
        m_nDefaultMenuID = nIDMenu;
    }
    // The array takes over the reference from CreateObject and Remove gives it back. The bar is
    // added after all steps have succeeded, so a failed one is never listed.
    m_arrBars.Add(pMenuBar);
    return pMenuBar;
}

CQKVToolBar* CQKVCommandBars::AddToolBar(LPCTSTR lpszTitle, UINT nBarPosition, CRuntimeClass* pToolbarClass)
{
    // A class given by the caller takes the place of the standard tool bar class for this one bar.
    CRuntimeClass* pClass = pToolbarClass ? pToolbarClass : m_pToolBarClass;
    if (!pClass)
        return NULL;
    CQKVToolBar* pToolBar = dynamic_cast<CQKVToolBar*>(pClass->CreateObject());
    if (!pToolBar)
        return NULL;
    pToolBar->SetCommandBars(this);
    pToolBar->SetTitle(lpszTitle);
    if (!pToolBar->SetPosition((int)nBarPosition))
    {
        // SetPosition may have docked the bar before it failed, so it is taken out of the dock
        // before its one reference is released.
        if (pToolBar->GetDockBar())
            pToolBar->GetDockBar()->RemoveCommandBar(pToolBar);
        pToolBar->InternalRelease();
        return NULL;
    }
    m_arrBars.Add(pToolBar);
    return pToolBar;
}

CQKVToolBar* CQKVCommandBars::AddCustomBar(LPCTSTR lpszTitle, UINT nBarID, BOOL bTearOffBar)
{
    CQKVToolBar* pToolBar = dynamic_cast<CQKVToolBar*>(m_pToolBarClass->CreateObject());
    if (!pToolBar)
        return NULL;
    pToolBar->SetCommandBars(this);
    if (m_pFrame && m_pFrame->GetSafeHwnd())
    {
        QKV_MAKEBAR_REQUEST request;
        ZeroMemory(&request, sizeof(request));
        request.pCommandBar = pToolBar;
        request.bCustomBar = TRUE;
        request.bTearOffBar = bTearOffBar;
        request.lpcstrCaption = lpszTitle;
        request.nID = nBarID;
        // The frame is told about the new bar while it still has no title, position or place in
        // the array. The message is sent, not posted, so the request on the stack stays valid
        // until the frame is done.
        m_pFrame->SendMessage(QKVWM_MAKEBAR, 0, (LPARAM)&request);
    }
    pToolBar->SetTitle(lpszTitle);
    // A torn-off bar starts floating and another custom bar starts in the top dock.
    if (!pToolBar->SetPosition(bTearOffBar ? qkvBarFloating : qkvBarTop))
    {
        if (pToolBar->GetDockBar())
            pToolBar->GetDockBar()->RemoveCommandBar(pToolBar);
        pToolBar->InternalRelease();
        return NULL;
    }
    m_arrBars.Add(pToolBar);
    pToolBar->SetBarID(nBarID);
    pToolBar->SetBuiltIn(FALSE);
    pToolBar->SetTearOff(bTearOffBar);
    // A floating bar takes no room in the frame, so the frame layout is needed just for the docked
    // case.
    if (!bTearOffBar)
        RecalcFrameLayout();
    AddToReBar(pToolBar);
    return pToolBar;
}

CQKVToolBar* CQKVCommandBars::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arrBars.GetSize())
        return NULL;
    return m_arrBars[nIndex];
}

CQKVToolBar* CQKVCommandBars::FindCommandBar(UINT nBarID) const
{
    // Id 0 is refused, because it would match the first bar that has no id. For other ids the
    // first bar in the array wins.
    if (nBarID == 0)
        return NULL;
    for (int i = 0; i < m_arrBars.GetSize(); i++)
        if (m_arrBars[i]->GetBarID() == nBarID)
            return m_arrBars[i];
    return NULL;
}

CQKVMenuBar* CQKVCommandBars::GetMenuBar() const
{
    return dynamic_cast<CQKVMenuBar*>(FindCommandBar(QKV_ID_MENUBAR));
}

int CQKVCommandBars::IndexOf(CQKVCommandBar* pCommandBar) const
{
    for (int i = 0; i < m_arrBars.GetSize(); i++)
        if (m_arrBars[i] == pCommandBar)
            return i;
    return -1;
}

void CQKVCommandBars::Remove(CQKVToolBar* pToolBar)
{
    // A bar that is not in the array is left alone, so removing the same bar twice does no harm
    // while its object still exists.
    int nIndex = IndexOf(pToolBar);
    if (nIndex < 0)
        return;
    if (pToolBar->GetSafeHwnd())
        pToolBar->ShowWindow(SW_HIDE);
    // The flag is written directly, since SetVisible is meant for a bar that stays.
    pToolBar->m_bVisible = FALSE;
    if (pToolBar->GetDockBar())
    {
        pToolBar->GetDockBar()->RemoveCommandBar(pToolBar);
        RecalcFrameLayout();
    }
    RemoveFromReBar(pToolBar);
    pToolBar->OnRemoved();
    // The index was looked up at the start, so nothing called in between, OnRemoved included, may
    // add or remove bars.
    m_arrBars.RemoveAt(nIndex);
    // This gives up the array's reference and may delete the bar; the pointer must not be used
    // afterwards.
    pToolBar->InternalRelease();
}

void CQKVCommandBars::RemoveAll()
{
    // Remove asks for a frame layout for each docked bar. The lock turns these into a single one
    // at the end, and the earlier value is restored so that a caller's own lock survives.
    BOOL bLock = m_bLockLayout;
    m_bLockLayout = TRUE;
    while (m_arrBars.GetSize() > 0)
        Remove(m_arrBars[m_arrBars.GetSize() - 1]);
    m_bLockLayout = bLock;
    RecalcFrameLayout();
}

void CQKVCommandBars::ToggleVisible(int nIndex)
{
    CQKVToolBar* pToolBar = GetAt(nIndex);
    if (!pToolBar)
        return;
    pToolBar->SetVisible(!pToolBar->IsVisible());
    m_pOptions->bDirtyState = TRUE;
}

BOOL CQKVCommandBars::DockCommandBar(CQKVToolBar* pBar, LPCRECT lpRect, CQKVDockBar* pDockBar)
{
    // The bar's window is made as a child of the dock before the dock is asked to place it. A
    // missing dock or a failed window returns FALSE with the bar's position unchanged.
    if (!pDockBar || !pBar->Create(pDockBar, FALSE))
        return FALSE;
    pDockBar->DockCommandBar(pBar, lpRect);
    pBar->SetBarPosition(pDockBar->GetPosition());
    return TRUE;
}

BOOL CQKVCommandBars::DockCommandBar(CQKVToolBar* pBar, int nPosition)
{
    return DockCommandBar(pBar, NULL, GetDockBar(nPosition));
}

BOOL CQKVCommandBars::FloatCommandBar(CQKVToolBar* pBar)
{
    // The floating window comes first: if it cannot be made, the bar has not yet been taken out of
    // its dock.
    if (!pBar->Create(m_pFrame, TRUE))
        return FALSE;
    if (pBar->GetDockBar())
        pBar->GetDockBar()->RemoveCommandBar(pBar);
    pBar->SetBarPosition(qkvBarFloating);
    return TRUE;
}

CQKVDockBar* CQKVCommandBars::CanDock(CPoint pt, CQKVDockBar* pMainDock) const
{
    auto accepts = [&](CQKVDockBar* pDock) {
        if (!pDock || !pDock->GetSafeHwnd())
            return false;
        CRect rc;
        pDock->GetWindowRect(&rc);
        // A dock accepts points up to 19 pixels outside its window. With a bottom edge at 30, y =
        // 49 is accepted and y = 50 is not.
        return rc.left - 20 < pt.x && pt.x < rc.right + 20 && rc.top - 20 < pt.y && pt.y < rc.bottom + 20;
    };
    // The preferred dock is tried before the four sides, so it wins where two docks lie close
    // together.
    if (accepts(pMainDock))
        return pMainDock;
    for (int i = 0; i < 4; i++)
        if (accepts(m_pDocks[i]))
            return m_pDocks[i];
    return NULL;
}

// The site's rebar (window id AFX_IDW_REBAR) when it is one of ours.
static CQKVReBar* SiteReBar(CWnd* pSite)
{
    HWND hWndSite = pSite ? pSite->GetSafeHwnd() : NULL;
    HWND hWndReBar = hWndSite ? ::GetDlgItem(hWndSite, QKV_IDW_REBAR) : NULL;
    return hWndReBar ? DYNAMIC_DOWNCAST(CQKVReBar, CWnd::FromHandlePermanent(hWndReBar)) : NULL;
}

BOOL CQKVCommandBars::AddToReBar(CQKVToolBar* pToolBar)
{
    CQKVReBar* pReBar = SiteReBar(m_pFrame);
    if (!pReBar || !pToolBar)
        return FALSE;
    // RBBS_BREAK starts a new row for the bar and RBBS_GRIPPERALWAYS shows the gripper even if it
    // is the sole band.
    return pReBar->AddToolBar(pToolBar, RBBS_BREAK | RBBS_GRIPPERALWAYS);
}

void CQKVCommandBars::RemoveFromReBar(CQKVToolBar* pToolBar)
{
    if (CQKVReBar* pReBar = SiteReBar(m_pFrame))
        pReBar->RemoveToolBar(pToolBar);
}

// ---------------------------------------------------------------------------------------------------------------
// Managers and options

CQKVPaintManager* CQKVCommandBars::GetPaintManager() const
{
    return m_pPaintManager ? m_pPaintManager : CQKVPaintManager::GetGlobal();
}

void CQKVCommandBars::SetPaintManager(CQKVPaintManager* pPaintManager)
{
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    // The caller's reference is taken over without adding one, and the destructor releases it.
    // NULL goes back to the global paint manager.
    m_pPaintManager = pPaintManager;
}

CQKVImageManager* CQKVCommandBars::GetImageManager() const
{
    return m_pImageManager ? m_pImageManager : QKVGetImageManager();
}

void CQKVCommandBars::SetImageManager(CQKVImageManager* pImageManager)
{
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    // Ownership works as in SetPaintManager: the reference passes to this object, and NULL brings
    // back the shared image manager.
    m_pImageManager = pImageManager;
}

CQKVControlAction* CQKVCommandBars::FindAction(int nId) const
{
    // This goes through Add, whereas LookupAction only searches; use that one to ask whether an
    // action exists.
    return m_pActions->Add(nId);
}

CQKVControlAction* CQKVCommandBars::LookupAction(int nId) const
{
    if (this == NULL)
        return NULL;
    return m_pActions->FindAction(nId);
}

BOOL CQKVCommandBars::IsLayoutRTL() const
{
    // The window's present style is asked first, since it may have changed after SetSite stored
    // its flag.
    if (m_pFrame && m_pFrame->GetSafeHwnd() && (m_pFrame->GetExStyle() & WS_EX_LAYOUTRTL))
        return TRUE;
    return m_bRightToLeft;
}

CQKVMouseManager* CQKVCommandBars::GetMouseManager() const
{
    if (this == NULL)
        return QKVGetThreadMouseManager();
    // The manager belongs to the thread and is merely remembered at first use, which is why the
    // destructor does not release it.
    if (!m_pMouseManager)
        m_pMouseManager = QKVGetThreadMouseManager();
    return m_pMouseManager;
}

void CQKVCommandBars::SetPreviewMode(BOOL bPreview)
{
    if (m_bPreviewMode == bPreview)
        return;
    m_bPreviewMode = bPreview;
    m_pShortcutManager->SetPreviewMode(bPreview);
    for (int i = 0; i < GetCount(); i++)
        GetAt(i)->SetPreviewMode(bPreview);
}

void CQKVCommandBars::SetCustomizeMode(BOOL bMode)
{
    m_pOptions->bDirtyState = TRUE;
    // The mode has to be set before the cues are asked for, because ShowKeyboardCues forces them
    // on in customise mode.
    m_bCustomizeMode = bMode;
    SetDragControl(NULL);
    ShowKeyboardCues(bMode);
}

CQKVControl* CQKVCommandBars::GetDragControl() const
{
    return dynamic_cast<CQKVControl*>(m_pDragSelected);
}

void CQKVCommandBars::SetDragObject(CCmdTarget* pObject)
{
    // Picking the same object again sends no message and leaves its reference count alone.
    if (pObject == m_pDragSelected)
        return;
    CCmdTarget* pOld = m_pDragSelected;
    // The selection is changed before the old object is told, so that it already finds itself
    // unselected when it reacts. Its reference is released after that, which keeps it alive during
    // the call.
    m_pDragSelected = pObject;
    if (pOld)
    {
        pOld->OnCmdMsg(1, -2, NULL, NULL);
        pOld->InternalRelease();
    }
    if (pObject)
    {
        pObject->InternalAddRef();
        pObject->OnCmdMsg(1, -2, NULL, NULL);
    }
    // While the customise sheet is open it hears of the new selection, otherwise the frame does.
    CWnd* pTarget = m_pDropSource->GetSheet() ? m_pDropSource->GetSheet() : m_pFrame;
    if (pTarget && pTarget->GetSafeHwnd())
        pTarget->SendMessage(QKVWM_CUSTOMIZEPICKCHANGED, 0, 0);
}

BOOL CQKVCommandBars::IsCommandHidden(UINT nId) const
{
    // A command stays hidden until it has been used once. With 100 in the hidden set it is hidden;
    // after NoteCommandUsed(100) it is in both sets and shown.
    return m_pOptions->m_mapHiddenCommands.Contains(nId) && !m_pOptions->m_mapUsedCommands.Contains(nId);
}

BOOL CQKVCommandBars::IsControlHidden(CQKVControl* pControl) const
{
    CArray<CQKVCommandBar*, CQKVCommandBar*> arrPath;
    return IsControlHidden(pControl, arrPath);
}

BOOL CQKVCommandBars::IsControlHidden(CQKVControl* pControl, CArray<CQKVCommandBar*, CQKVCommandBar*>& arrPath) const
{
    if (IsCommandHidden((UINT)pControl->GetID()))
        return TRUE;
    int nType = pControl->GetType();
    // From here on a popup can be hidden for its contents, if the options allow it. It is hidden
    // when every control in it is hidden, however deep, while a popup without a bar or without
    // controls stays visible.
    if (!m_pOptions->bAutoHideUnusedPopups || nType < qkvControlTypePopup || nType > qkvControlTypeSplitPopup)
        return FALSE;
    CQKVCommandBar* pBar = pControl->GetCommandBar();
    if (!pBar || pBar->GetControlCount() == 0)
        return FALSE;
    // A submenu that lies in itself adds nothing visible a second time (and is not walked for ever).
    for (int i = 0; i < arrPath.GetSize(); i++)
        if (arrPath[i] == pBar)
            return TRUE;
    arrPath.Add(pBar);
    BOOL bHidden = TRUE;
    // The walk stops at the first control that is not hidden, which is enough to keep the popup.
    for (int i = 0; i < pBar->GetControlCount() && bHidden; i++)
        bHidden = IsControlHidden(pBar->GetControl(i), arrPath);
    // The bar leaves the path again, so the same submenu met in another branch is examined anew
    // and not taken for one that contains itself.
    arrPath.RemoveAt(arrPath.GetSize() - 1);
    return bHidden;
}

void CQKVCommandBars::NoteCommandUsed(UINT nId)
{
    // Commands that are not hidden are not recorded, nor is one already used, so the options
    // become dirty just when something changes.
    if (!IsCommandHidden(nId))
        return;
    m_pOptions->m_mapUsedCommands.SetAt(nId, TRUE);
    m_pOptions->bDirtyState = TRUE;
}

UINT CQKVCommandBars::GetActiveDocTemplate() const
{
    // Only MDI frames switch menus by document template.
    return QKVGetActiveDocTemplateId(m_pFrame, m_nDefaultMenuID);
}

// ---------------------------------------------------------------------------------------------------------------
// Keyboard

void CQKVCommandBars::ShowKeyboardCues(BOOL bShow)
{
    // Customise mode overrides a request to hide the cues.
    if (m_bCustomizeMode)
        bShow = TRUE;
    // If the cues do not follow Alt, their state is fixed by the options and this call changes
    // nothing.
    if (!m_bKeyboardCuesFollowAlt || m_bKeyboardCuesVisible == bShow)
        return;
    m_bKeyboardCuesVisible = bShow;
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVToolBar* pBar = GetAt(i);
        if (pBar->IsVisible() && pBar->GetSafeHwnd())
            pBar->Redraw();
    }
}

BOOL CQKVCommandBars::IsBarShown(CQKVCommandBar* pBar) const
{
    // The bar's own flag is not enough: IsWindowVisible also fails if a parent window is hidden,
    // and a bar squeezed to an empty rectangle cannot take the keyboard either.
    if (!pBar || !pBar->GetSafeHwnd() || !pBar->IsVisible() || !pBar->IsWindowVisible())
        return FALSE;
    CRect rc;
    pBar->GetWindowRect(&rc);
    return !rc.IsRectEmpty();
}

int CQKVCommandBars::FindNextBar(int nStart, int nStep) const
{
    int nCount = GetCount();
    if (nCount == 0)
        return -1;
    // A start of -1 searches from one end, the first bar for a forward step and the last for a
    // backward one, and does not wrap. From a real index the search wraps once.
    int i = (nStart == -1 && nStep < 0) ? nCount - 1 : nStart + nStep;
    BOOL bWrapped = FALSE;
    for (int nGuard = 0; nGuard <= 2 * nCount + 2; nGuard++)
    {
        if (i >= nCount)
        {
            if (nStart == -1 || bWrapped)
                return -1;
            bWrapped = TRUE;
            i = 0;
        }
        else if (i < 0)
        {
            if (nStart == -1 || bWrapped)
                return -1;
            bWrapped = TRUE;
            i = nCount - 1;
        }
        // Coming back to the start means that no other bar is shown. With three bars, start 2 and
        // step 1, the order is 0, 1 and then 2, which is returned without testing whether it is
        // shown.
        if (i == nStart)
            return nStart;
        if (IsBarShown(GetAt(i)))
            return i;
        i += nStep;
    }
    return -1;
}

BOOL CQKVCommandBars::ActivateBar(CQKVCommandBar* pBar, int nDirection)
{
    if (nDirection != 0 && GetCount() >= 2)
    {
        // With a direction the keyboard moves on to the next shown bar, and FALSE is returned if
        // there is no other. Direction 0 activates the given bar itself.
        int nNext = FindNextBar(IndexOf(pBar), nDirection);
        if (nNext == -1 || GetAt(nNext) == pBar)
            return FALSE;
        pBar = GetAt(nNext);
    }
    if (!pBar)
        return FALSE;
    // Open menus are closed before tracking starts, because closing them later would end the new
    // tracking too. It also has to come before the tips level is set, as OnTrackingModeChanged
    // puts that back to 0 when nothing is tracked.
    ClosePopups();
    ShowKeyboardCues(TRUE);
    m_nKeyboardTipsLevel = 1;
    pBar->SetTrackingMode(TRUE, FALSE, TRUE);
    int nFirst = pBar->GetControls()->GetNext(-1, +1, TRUE, pBar->GetType() == qkvBarTypeMenuBar);
    pBar->SetSelected(nFirst, 2);
    return TRUE;
}

// The next control in keyboard order, moving on into the following shown bars when cues reach tool bars.
CQKVControl* CQKVCommandBars::GetNextControl(CQKVCommandBar*& pBar, int& nIndex) const
{
    int nNext = pBar->GetControls()->GetNext(nIndex, +1, TRUE, FALSE);
    // GetNext starts over at the end of the bar, so an index that is not larger means that the bar
    // has been passed through. After index 4 of 5 controls it may give 0, and the search then
    // looks for another bar.
    if (nNext > nIndex && nNext != -1)
    {
        nIndex = nNext;
        return pBar->GetControl(nIndex);
    }
    if (m_pOptions->keyboardCuesUse & 1)
    {
        int nBar = FindNextBar(IndexOf(pBar), +1);
        if (nBar != -1 && GetAt(nBar) != pBar)
        {
            CQKVCommandBar* pNextBar = GetAt(nBar);
            int nFirst = pNextBar->GetControls()->GetNext(-1, +1, TRUE, FALSE);
            if (nFirst != -1)
            {
                // Both references move together to the new bar; the caller passes them back
                // unchanged to go on from there.
                pBar = pNextBar;
                nIndex = nFirst;
                return pBar->GetControl(nIndex);
            }
        }
    }
    // Without another bar to go to, the walk continues from the beginning of this one; NULL means
    // that it has no control to offer.
    if (nNext == -1)
        return NULL;
    nIndex = nNext;
    return pBar->GetControl(nIndex);
}

// Finds the control a typed letter stands for across a bar and its nested controls, searching on from the
// selection: a marked mnemonic wins, else the first letter of a caption, which counts only on the menu bar
// or in an open menu and not when the options ask for marked mnemonics only. Ribbon groups are skipped.
CQKVControl* CQKVCommandBars::FindMnemonicControl(CQKVCommandBar* pStartBar, UINT nChar, BOOL& bAmbiguous) const
{
    bAmbiguous = FALSE;
    CQKVCommandBar* pBar = pStartBar;
    // Starting behind the selection lets repeated presses of one letter go round all controls that
    // share it.
    int nIndex = pBar->GetSelectedIndex();
    CQKVControl* pControl = GetNextControl(pBar, nIndex);
    if (!pControl)
        return NULL;
    CQKVControl* pFirstVisited = pControl;
    CQKVControl* pExplicit = NULL;
    CQKVControl* pFirstLetter = NULL;
    BOOL bOnlyExplicit = (m_pOptions->keyboardCuesUse & 4) != 0;
    int nGuard = 0;
    do
    {
        CString strCaption = pControl->GetCaption();
        if (pControl->IsCaptionVisible() && !strCaption.IsEmpty() && pControl->GetEnabled() &&
            !pControl->GetRibbonGroup())
        {
            int nMarker = CQKVShortcutManager::FindMnemonicMarker(strCaption);
            // A marker at the very end marks no letter. "E&xit" has its marker at 1 and gives x,
            // while "File" has none and gives its first letter, F.
            BOOL bExplicit = nMarker >= 0 && nMarker < strCaption.GetLength() - 1;
            TCHAR chKey = bExplicit ? strCaption[nMarker + 1] : strCaption[0];
            if (CQKVShortcutManager::CompareAccelKey(chKey, nChar))
            {
                if (bExplicit)
                {
                    // A second marked control with the same letter settles the matter: the first
                    // one is returned as ambiguous and is then selected without being opened.
                    if (pExplicit)
                    {
                        bAmbiguous = TRUE;
                        return pExplicit;
                    }
                    pExplicit = pControl;
                }
                else if (!bOnlyExplicit &&
                         (pBar->GetType() == qkvBarTypeMenuBar || pBar->IsTrackingMode()))
                {
                    if (pFirstLetter)
                        bAmbiguous = TRUE;
                    else
                        pFirstLetter = pControl;
                }
            }
        }
        pControl = GetNextControl(pBar, nIndex);
    } while (pControl && pControl != pFirstVisited && ++nGuard < 10000);
    return pExplicit ? pExplicit : pFirstLetter;
}

BOOL CQKVCommandBars::OnSysKey(UINT nChar)
{
    // keyboardCuesUse is tested as bits elsewhere: 1 lets cues reach tool bars and 4 accepts
    // marked mnemonics alone. The exact value 2 switches off opening menus by Alt and a key.
    if (m_pOptions->keyboardCuesUse == 2)
        return FALSE;
    // Alt with numeric pad digits types a character by its code in Windows, so these keys are left
    // alone unless the options claim them.
    if (nChar >= VK_NUMPAD0 && nChar <= VK_NUMPAD9 && !m_pOptions->bUseAltNumPadKeys)
        return FALSE;
    // Keys that produce no character, such as function keys, cannot match a caption.
    if (CQKVShortcutManager::s_pfnMapVirtualKey(nChar, MAPVK_VK_TO_CHAR) == 0)
        return FALSE;

    // The bar that already has the keyboard comes first, then the menu bar if it is shown, and
    // after that the first shown tool bar if the cues reach tool bars.
    CQKVCommandBar* pBar = NULL;
    for (int i = 0; i < GetCount() && !pBar; i++)
        if (GetAt(i)->IsTrackingMode())
            pBar = GetAt(i);
    if (!pBar && IsBarShown(GetMenuBar()))
        pBar = GetMenuBar();
    if (!pBar && (m_pOptions->keyboardCuesUse & 1))
    {
        int nFirst = FindNextBar(-1, +1);
        pBar = nFirst != -1 ? GetAt(nFirst) : NULL;
    }
    if (!pBar)
        return FALSE;
    // The bar may deal with the key in its own way before captions are searched.
    if (pBar->PreviewSysKey(nChar))
        return TRUE;

    BOOL bAmbiguous = FALSE;
    CQKVControl* pControl = FindMnemonicControl(pBar, nChar, bAmbiguous);
    if (!pControl)
        return FALSE;
    CQKVCommandBar* pControlBar = pControl->GetParent();
    // If the control's bar is already tracking, its open menus are needed and stay; otherwise
    // menus open elsewhere are closed first.
    if (!pControlBar->IsTrackingMode())
        ClosePopups();
    ShowKeyboardCues(TRUE);
    m_nKeyboardTipsLevel = 1;
    pControlBar->SetTrackingMode(TRUE, FALSE, TRUE);
    pControlBar->SetSelected(pControl->GetIndex(), TRUE);
    // An ambiguous letter just selects the control. The same key pressed again continues from that
    // selection to the next match.
    if (!bAmbiguous)
        pControl->OnUnderlineActivate();
    return TRUE;
}

void CQKVCommandBars::OnTrackingModeChanged(CQKVCommandBar* pBar, int bMode)
{
    (void)pBar;
    CQKVMouseManager* pMouseManager = GetMouseManager();
    if (!bMode)
    {
        // The cues stay until the last tracked bar has closed, so closing a submenu does not hide
        // them in the menu above it.
        if (m_bKeyboardCuesFollowAlt && pMouseManager->GetTrackedCount() == 0)
            ShowKeyboardCues(FALSE);
        if (m_nKeyboardTipsLevel > 0 && m_pOptions->bShowKeyboardTips)
        {
            HideKeyboardTips();
            CQKVCommandBar* pTop = pMouseManager->GetTopTracked();
            // The tips for the menu now on top are asked for by a posted message, so that the
            // closing bar can finish first.
            if (pTop && pTop->GetKeyboardSelection() && pTop->GetSafeHwnd())
                pTop->PostMessage(WM_TIMER, QKV_TID_KEYBOARDTIPS, 0);
        }
    }
    // With nothing tracked, the next keyboard activation starts from the first level of tips
    // again.
    if (pMouseManager->GetTrackedCount() == 0)
        m_nKeyboardTipsLevel = 0;
    m_pToolTipContext->CancelToolTips();
}

void CQKVCommandBars::HideKeyboardTips()
{
    // Taken out first: a window going away may bring the tips down again.
    CArray<CQKVCommandBarKeyboardTip*, CQKVCommandBarKeyboardTip*> arrTips;
    arrTips.Copy(m_arrKeyboardTips);
    m_arrKeyboardTips.RemoveAll();
    m_pKeyboardTipsBar = NULL;
    m_nKeyboardTipsLevel = 0;
    m_nKeyboardTipsTyped = 0;
    for (INT_PTR i = 0; i < arrTips.GetSize(); i++)
        delete arrTips[i];
}

// ---------------------------------------------------------------------------------------------------------------
// Popups

void CQKVCommandBars::ClosePopups() const
{
    // Ends tracking in all menus of this thread's mouse manager, not just in those belonging to
    // this object.
    GetMouseManager()->SendTrackLost();
}

static BOOL QKVIsKeyboardContextMenu()
{
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    // Windows sends WM_CONTEXTMENU with -1 as position when the menu is asked for by keyboard. The
    // cues are then shown, as the user will go on with the keys.
    return msg.message == WM_CONTEXTMENU && msg.lParam == (LPARAM)-1;
}

void CQKVCommandBars::PumpTrackingLoop(CQKVPopupBar* pPopup)
{
    CQKVMouseManager* pMouseManager = QKVGetThreadMouseManager();
    // A command picked in the menu may release the popup while the loop still asks it whether it
    // is tracking; the extra reference keeps it alive until the end.
    pPopup->InternalAddRef();
    while (pPopup->IsTrackingMode())
    {
        MSG msg;
        // The message is looked at without being removed. A click outside the menu closes it and
        // stays in the queue, so the outer loop still delivers the click to the window it was
        // meant for.
        if (!::PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE))
        {
            ::WaitMessage();
            continue;
        }
        if (pMouseManager->IsClickOutside(pPopup, &msg))
        {
            pPopup->SetTrackingMode(FALSE, TRUE);
            break;
        }
        // GetMessage returns 0 for WM_QUIT and takes it off the queue. It is posted again so that
        // the outer loop ends as well.
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        // Messages sent from other windows are handled inside GetMessage and may close the popup
        // there. The message just fetched then no longer belongs to this loop and is put back for
        // the outer one.
        if (!pPopup->IsTrackingMode())
        {
            ::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            break;
        }
        if (msg.message == WM_KICKIDLE)
            continue;
        CWinThread* pThread = AfxGetThread();
        // Messages pass through the thread's filter, so the frame's PreTranslateFrameMessage keeps
        // working while a menu is open.
        if (!pThread || !pThread->PreTranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    pPopup->InternalRelease();
}

// Shows a context menu and runs it until it closes. The flags choose the alignment (right aligned in
// right-to-left owners), whether the picked command is returned instead of sent, and whether it opens
// from within another menu (which then stays open) rather than closing the others first.
BOOL CQKVCommandBars::TrackPopupBar(CQKVPopupBar* pPopup, UINT nFlags, int x, int y, CWnd* pWndOwner,
                                    LPCRECT rcExclude, CWnd* pWndNotify, UINT* pnResult)
{
    if (!pPopup)
        return FALSE;
    CQKVCommandBars* pCommandBars = pPopup->GetCommandBars();
    if (pCommandBars && QKVIsKeyboardContextMenu())
        pCommandBars->ShowKeyboardCues(TRUE);
    // Without an owner the popup's own site is taken, and its style then decides the alignment.
    if (!pWndOwner)
        pWndOwner = pPopup->GetSite();

    if (pWndOwner && pWndOwner->GetSafeHwnd() && (pWndOwner->GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RIGHT)))
        nFlags |= QKV_TPM_RIGHTALIGN;
    DWORD dwDirection = 0;
    if (nFlags & QKV_TPM_RIGHTALIGN)
        dwDirection = 0x1;
    if (nFlags & QKV_TPM_BOTTOMALIGN)
        dwDirection = 0x4;
    pPopup->SetDirectionFlags(dwDirection);
    pPopup->SetOwner(pWndOwner);
    pPopup->SetCommandOwner(pWndNotify);

    UINT nResult = 0;
    // The popup gets the address of a local variable, which is why the target is set back to NULL
    // below before this function returns.
    pPopup->SetReturnCmdTarget((nFlags & QKV_TPM_RETURNCMD) ? &nResult : NULL);
    pPopup->SetExecOnRButton((nFlags & QKV_TPM_RIGHTBUTTON) != 0);
    pPopup->SetIgnoreUpdateHandler((nFlags & QKV_TPM_NONOTIFY) != 0);
    pPopup->SetRecursive((nFlags & QKV_TPM_RECURSE) != 0);

    CQKVMouseManager* pMouseManager = pCommandBars ? pCommandBars->GetMouseManager() : QKVGetThreadMouseManager();
    if (nFlags & QKV_TPM_RECURSE)
    {
        // Opened from within a menu, the bars already tracked are locked so that the new popup
        // does not close them. They are unlocked after the loop, even if the popup could not be
        // shown.
        pMouseManager->CloseUnlockedBars();
        pMouseManager->LockTrackedBars(TRUE);
    }
    else
    {
        // An independent menu first closes the others and gives up the mouse capture, which would
        // otherwise keep clicks away from it.
        pMouseManager->SendTrackLost();
        ::ReleaseCapture();
    }
    // The release that belongs to the click which opened the menu must not pick one of its items.
    pMouseManager->IgnoreLButtonUp();

    BOOL bShown = pPopup->PopupAt(x, y, rcExclude);
    if (bShown)
        PumpTrackingLoop(pPopup);
    if (nFlags & QKV_TPM_RECURSE)
        pMouseManager->LockTrackedBars(FALSE);
    pPopup->SetReturnCmdTarget(NULL);
    if (!bShown)
        return FALSE;
    // With QKV_TPM_RETURNCMD the result is the picked command, or 0 if the menu was closed without
    // a choice. Without it the result just tells that the menu was shown.
    if (pnResult)
        *pnResult = (nFlags & QKV_TPM_RETURNCMD) ? nResult : TRUE;
    return (nFlags & QKV_TPM_RETURNCMD) ? (BOOL)nResult : TRUE;
}

UINT CQKVCommandBars::TrackPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWndOwner, LPCRECT rcExclude,
                                     CWnd* pWndNotify, CQKVCommandBars* pCommandBars)
{
    // Shows an ordinary menu as a popup bar that lives for this one call. The owner and command
    // owner are set before the menu is loaded, and a menu that cannot be loaded returns 0, the
    // same as no choice.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pPopup->SetOwner(pWndOwner);
    pPopup->SetCommandOwner(pWndNotify);
    if (!pPopup->LoadMenu(pMenu))
    {
        pPopup->InternalRelease();
        return 0;
    }
    if (pCommandBars && QKVIsKeyboardContextMenu())
        pCommandBars->ShowKeyboardCues(TRUE);
    UINT nResult = 0;
    TrackPopupBar(pPopup, nFlags, x, y, pWndOwner, rcExclude, pWndNotify, &nResult);
    pPopup->InternalRelease();
    return nResult;
}

CQKVPopupBar* CQKVCommandBars::CreateToolbarsPopup()
{
    // The list control generates one item per bar each time the popup is laid out.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(this);
    pPopup->GetControls()->Add(qkvControlTypeButton, QKV_ID_TOOLBARLIST);
    if (m_bCustomizeAvail)
    {
        CQKVControl* pCustomize = pPopup->GetControls()->Add(qkvControlTypeButton, QKV_ID_CUSTOMIZE);
        if (pCustomize)
            pCustomize->SetBeginGroup(TRUE);
    }
    // The caller receives the popup's reference and must release it, as ShowToolbarsContextMenu
    // does.
    return pPopup;
}

void CQKVCommandBars::ShowToolbarsContextMenu(CWnd* pToolBar, CPoint point)
{
    // While customising, bars are being edited and this menu would get in the way.
    if (m_bCustomizeMode)
        return;
    CQKVPopupBar* pPopup = CreateToolbarsPopup();
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        m_pFrame->SendMessage(QKVWM_BARLISTMENU, (WPARAM)pToolBar, (LPARAM)pPopup);
    if (pPopup->GetControlCount() > 0)
    {
        if (IsLayoutRTL())
            pPopup->SetDirectionFlags(0x1);
        ClosePopups();
        TrackPopupBar(pPopup, 0, point.x, point.y);
    }
    pPopup->InternalRelease();
}

void CQKVCommandBars::AddHiddenControls(CQKVToolBar* pToolBar, CQKVPopupBar* pExpandBar)
{
    // Bars in one dock row share their space, so the popup gathers the controls that did not fit
    // from the whole row and not just from this bar. A bar outside a dock adds nothing.
    CQKVDockBar* pDock = pToolBar->GetDockBar();
    if (!pDock)
        return;
    CArray<CQKVToolBar*, CQKVToolBar*> arrBars;
    pDock->GetRowBars(pDock->FindBar(pToolBar), arrBars);
    for (int i = 0; i < arrBars.GetSize(); i++)
        arrBars[i]->AddWrappedControls(pExpandBar);
}

void CQKVCommandBars::AddAddOrRemoveEntry(CQKVToolBar* pToolBar, CQKVPopupBar* pExpandBar)
{
    CQKVControlPopup* pEntry =
        (CQKVControlPopup*)pExpandBar->GetControls()->Add(qkvControlTypePopup, 0, NULL, -1, TRUE);
    if (!pEntry)
        return;
    // The flag makes OnUpdateCmdUI skip this entry; its enabled state, set below, would otherwise
    // be overwritten by the idle update.
    pEntry->SetFlags(pEntry->GetFlags() | qkvControlFlagManualUpdate);
    CString strTitle = pToolBar->GetTitle();
    // Doubling the ampersand shows it as a character: the title "Cut & Paste" becomes "Cut &&
    // Paste" and gets no mnemonic by accident.
    strTitle.Replace(_T("&"), _T("&&"));
    pEntry->SetCaption(strTitle);
    // The entry stays in the list but is greyed if the frame cannot customise, the bar does not
    // allow it, or the bar has no controls.
    pEntry->SetEnabled(m_bCustomizeAvail && pToolBar->IsCustomizable() && pToolBar->GetControlCount() > 0);
    CQKVPopupBar* pList = dynamic_cast<CQKVPopupBar*>(pEntry->GetCommandBar());
    if (pList)
        pToolBar->FillAddOrRemoveButtons(pList);
}

void CQKVCommandBars::FillAddOrRemovePopup(CQKVToolBar* pToolBar, CQKVPopupBar* pExpandBar)
{
    CQKVDockBar* pDock = pToolBar->GetDockBar();
    // A docked bar lists an entry for every bar in its row, in step with AddHiddenControls; a
    // floating one lists itself alone.
    if (pDock)
    {
        CArray<CQKVToolBar*, CQKVToolBar*> arrBars;
        pDock->GetRowBars(pDock->FindBar(pToolBar), arrBars);
        for (int i = 0; i < arrBars.GetSize(); i++)
            AddAddOrRemoveEntry(arrBars[i], pExpandBar);
    }
    else
    {
        AddAddOrRemoveEntry(pToolBar, pExpandBar);
    }
    if (m_bCustomizeAvail)
    {
        CQKVControl* pCustomize = pExpandBar->GetControls()->Add(qkvControlTypeButton, QKV_ID_CUSTOMIZE, NULL, -1, TRUE);
        if (pCustomize)
            pCustomize->SetBeginGroup(TRUE);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Frame integration

void CQKVCommandBars::RecalcFrameLayout(BOOL bDelay)
{
    // A locked layout request is dropped and not remembered, so whoever sets the lock must ask for
    // a layout after lifting it.
    if (m_bLockLayout || !m_pFrame || !m_pFrame->GetSafeHwnd())
        return;
    QKVRecalcSiteLayout(m_pFrame, bDelay);
}

void CQKVCommandBars::FlushDelayedLayout()
{
    QKVFlushSiteLayout(m_pFrame);
}

void CQKVCommandBars::RedrawCommandBars()
{
    // Each bar's new layout would ask the frame for one of its own. The lock holds these back
    // until all bars have their new sizes, and the frame is then laid out once without delay.
    BOOL bLock = m_bLockLayout;
    m_bLockLayout = TRUE;
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVToolBar* pBar = GetAt(i);
        // Controls hear of the change before their bar is laid out, so that the layout does not
        // use sizes measured with the old look. Hidden bars get the notice too, but no layout.
        for (int j = 0; j < pBar->GetControlCount(); j++)
            pBar->GetControl(j)->OnThemeChanged();
        if (pBar->IsVisible())
            pBar->OnRecalcLayout();
    }
    if (m_pFrame && m_pFrame->GetSafeHwnd())
    {
        // The MDI tab workspace lays its tab rows out again (fonts and metrics may have changed).
        HWND hWndClient = QKVGetMDIClient(m_pFrame);
        if (CQKVTabClientWnd* pTabClient = dynamic_cast<CQKVTabClientWnd*>(CWnd::FromHandlePermanent(hWndClient)))
            pTabClient->RecalcLayout(FALSE);
        for (HWND hWnd = ::GetWindow(m_pFrame->m_hWnd, GW_CHILD); hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT))
        {
            // Only children with a permanent framework object in this program are repainted, and
            // without erasing, so that they do not flicker.
            if (CWnd::FromHandlePermanent(hWnd))
                ::InvalidateRect(hWnd, NULL, FALSE);
        }
    }
    m_bLockLayout = bLock;
    RecalcFrameLayout(FALSE);
    if (m_pFrame && m_pFrame->GetSafeHwnd())
    {
        // Nothing moves here: SWP_FRAMECHANGED makes Windows work out the frame's non-client area
        // again before it is repainted.
        m_pFrame->SetWindowPos(NULL, 0, 0, 0, 0,
                               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        m_pFrame->SendMessage(WM_NCPAINT);
    }
}

// The frame messages the command bars act on first: colour and setting changes refresh the look, losing
// the application or a system command closes the menus, edit commands go to a focused bar field, and the
// floating bars update their commands at idle time since the frame does not reach them.
BOOL CQKVCommandBars::OnFrameWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    (void)lParam;
    switch (message)
    {
    case WM_CLOSE:
        // The frame must not close while the customise sheet is open, since the sheet works on its
        // bars. Returning TRUE stops the message here.
        if (m_pDropSource->GetSheet())
        {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_SYSCOLORCHANGE:
        // Colours, metrics and images are refreshed before the bars are redrawn, so that no bar is
        // painted with a mixture of old and new.
        QKVRefreshColors();
        GetPaintManager()->RefreshMetrics();
        GetImageManager()->RefreshAll();
        RedrawCommandBars();
        break;
    case WM_SETTINGCHANGE:
        GetPaintManager()->RefreshMetrics();
        RedrawCommandBars();
        break;
    case WM_ACTIVATEAPP:
        // A wParam of 0 means that another application is becoming active, and menus left open
        // would float above it.
        if (wParam == 0)
            ClosePopups();
        break;
    case WM_SYSCOMMAND:
        // The low four bits of a system command belong to Windows and are masked off. SC_KEYMENU
        // keeps the menus open because it is the keyboard reaching for them, while a command such
        // as SC_MINIMIZE closes them.
        if (!((wParam & 0xFFF0) == SC_KEYMENU || (LOWORD(wParam) == 0 && wParam != 0)) && !m_bCustomizeMode)
            ClosePopups();
        break;
    case WM_COMMAND:
    {
        // Edit commands go to a focused field of a bar, not to the view.
        CQKVCommandBarEditCtrl* pEdit = dynamic_cast<CQKVCommandBarEditCtrl*>(CWnd::FromHandlePermanent(::GetFocus()));
        if (pEdit && pEdit->OnCommand(wParam, lParam))
        {
            *pResult = 1;
            return TRUE;
        }
        if (LOWORD(wParam) == QKV_ID_HELP && m_nHelpId > 0 && m_pFrame)
        {
            AFX_CMDHANDLERINFO info = {NULL, NULL};
            // Passing a handler info asks whether the frame handles Help without running the
            // handler. If it does, help opens on the control noted by OnControlSelected instead of
            // on the general topic.
            if (m_pFrame->OnCmdMsg(QKV_ID_HELP, CN_COMMAND, NULL, &info))
            {
                m_pFrame->SendMessage(WM_COMMANDHELP, 0, 0x10000 + m_nHelpId);
                *pResult = 1;
                return TRUE;
            }
        }
        break;
    }
    case WM_IDLEUPDATECMDUI:
        for (int i = 0; i < GetCount(); i++)
        {
            CQKVToolBar* pBar = GetAt(i);
            if (pBar->GetPosition() == qkvBarFloating)
                pBar->OnIdleUpdateCmdUI(TRUE, TRUE);
        }
        break;
    }
    return FALSE;
}

// Looks at the frame's messages before they are dispatched: Alt shows the keyboard cues and Alt with a
// key may open a menu, releasing Alt or the context key goes to an open menu rather than the frame, the
// wheel scrolls an open menu or switches ribbon tabs, and keys may run the bars' shortcuts.
BOOL CQKVCommandBars::PreTranslateFrameMessage(MSG* pMsg)
{
    CQKVMouseManager* pMouseManager = GetMouseManager();
    BOOL bTracked = pMouseManager->GetTrackedCount() > 0;
    switch (pMsg->message)
    {
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam tells that Alt is held, which leaves out a plain F10. Keys count here
        // only if no menu is tracked or locked and the frame's top window is active.
        if ((pMsg->lParam & 0x20000000) && pMouseManager->GetLockCount() <= 0 && !bTracked && m_pFrame &&
            ::IsTopParentActive(m_pFrame->GetSafeHwnd()))
        {
            if (pMsg->wParam == VK_MENU)
            {
                ShowKeyboardCues(TRUE);
                // Alt by itself shows the cues and is passed on, so the frame still sees it.
                return FALSE;
            }
            // With this option Shift and Alt together are left free for other uses, such as
            // switching the keyboard layout.
            if (m_bIgnoreShiftMenuKey && ::GetKeyState(VK_SHIFT) < 0)
                return FALSE;
            if (OnSysKey((UINT)pMsg->wParam))
                return TRUE;
        }
        break;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        // Releasing a key hides the cues again unless a menu is open, in which case
        // OnTrackingModeChanged does it when the last one closes.
        if (m_bKeyboardCuesFollowAlt && m_bKeyboardCuesVisible && !bTracked)
            ShowKeyboardCues(FALSE);
        break;
    }
    // Wine posts the release of Alt as WM_KEYUP where Windows posts WM_SYSKEYUP: both are taken, or the
    // frame's default handling would see "Alt alone" and reactivate the menu bar over the open popup.
    BOOL bAltUp = pMsg->message == WM_SYSKEYUP || (pMsg->message == WM_KEYUP && pMsg->wParam == VK_MENU);
    if ((pMsg->message == WM_CONTEXTMENU || bAltUp) && bTracked)
    {
        // The hooks receive WM_CONTEXTMENU for a released Alt as well, so an open menu treats both
        // the same way. The message goes no further, whatever the hooks return.
        QKVGetThreadKeyboardManager()->ProcessKeyboardHooks(WM_CONTEXTMENU, pMsg->wParam, pMsg->lParam);
        return TRUE;
    }
    if (pMsg->message == WM_MOUSEWHEEL)
    {
        // A hook means that a menu or similar popup has the keyboard, and it gets the wheel before
        // the ribbon does.
        if (QKVGetThreadKeyboardManager()->GetHookCount() > 0)
            return QKVGetThreadKeyboardManager()->ProcessKeyboardHooks(WM_MOUSEWHEEL, pMsg->wParam, pMsg->lParam);
        // Over the ribbon the wheel moves between its tabs, towards the user to the next one.
        CQKVMenuBar* pMenuBar = GetMenuBar();
        CRect rcMenuBar;
        if (pMenuBar && pMenuBar->GetType() == qkvBarTypeRibbon && pMenuBar->GetSafeHwnd() &&
            pMenuBar->IsWindowVisible())
        {
            pMenuBar->GetWindowRect(&rcMenuBar);
            // The screen position is read as signed, since it is negative on a monitor to the left
            // of or above the main one.
            if (rcMenuBar.PtInRect(CPoint((short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam))))
            {
                // Turning the wheel towards the user gives a negative delta: -120 goes to the next
                // tab and 120 to the previous one.
                pMenuBar->SelectNextTab(GET_WHEEL_DELTA_WPARAM(pMsg->wParam) <= 0);
                return TRUE;
            }
        }
    }
    // Keys that no menu has taken are tried as shortcuts; the frame gets those for which this
    // returns FALSE.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= 0x108)
        return m_pShortcutManager->TranslateAccelerator(pMsg);
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Options persistence

CQKVPropExchangeSection AFXAPI QKVOpenProfileSection(BOOL bLoading, LPCTSTR lpszSection)
{
    return CQKVPropExchangeSection(bLoading, lpszSection);
}

// Profile names stay within what the section name has always allowed (247 characters before "-Options"):
// a longer one is refused rather than cut, so that it never lands in another profile's section.
BOOL CQKVCommandBars::ExchangeOptions(LPCTSTR lpszProfileName, BOOL bLoading)
{
    if (!lpszProfileName || lstrlen(lpszProfileName) > 247)
        return FALSE;
    CString strSection;
    // A profile called "Main" is kept in the section "Main-Options".
    strSection.Format(_T("%s-Options"), lpszProfileName);
    CQKVPropExchangeSection px = QKVOpenProfileSection(bLoading, strSection);
    // Saving starts from an empty section, so that entries of an earlier save which are not
    // written this time do not come back at the next load.
    if (!bLoading)
        px->EmptySection();
    m_pOptions->DoPropExchange(px, TRUE);
    // After either direction the options agree with the stored ones, so there is nothing left to
    // save.
    m_pOptions->bDirtyState = FALSE;
    return TRUE;
}

BOOL CQKVCommandBars::SaveOptions(LPCTSTR lpszProfileName)
{
    return ExchangeOptions(lpszProfileName, FALSE);
}

BOOL CQKVCommandBars::LoadOptions(LPCTSTR lpszProfileName)
{
    return ExchangeOptions(lpszProfileName, TRUE);
}
