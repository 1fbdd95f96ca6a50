/*
 * Implements the base behaviour of an item on a command bar: its texts, icon, style, state,
 * commands, customisation, saving and accessibility. Texts and looks are resolved in layers, a
 * customised value before the control's own and that before the linked action's. Setters store a
 * changed value and then ask the parent bar for a new layout when the size may differ, or for a
 * redraw when it does not. A click ends in OnExecute, which notifies the owner site and then sends
 * WM_COMMAND. Copying and loading link the action first, because SetAction empties the texts that
 * are restored afterwards.
 */
#include "commandbars/controls/QKVControl.h"

#include <framework/Archive.h>
#include <framework/Gdi.h>
#include <framework/Wnd.h>

#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVMenuSoundPlayer.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"
#include "QKVResource.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"

// The serial macro also gives the class its run-time creation entry, which Clone relies on through
// GetRuntimeClass()->CreateObject(). A derived class needs its own such macro for its clones to be
// of the derived type.
IMPLEMENT_SERIAL(CQKVControl, CCmdTarget, QKV_CONTROL_SCHEMA)

BEGIN_INTERFACE_MAP(CQKVControl, CCmdTarget)
    INTERFACE_PART(CQKVControl, IID_IAccessible, Accessible)
END_INTERFACE_MAP()

// ---------------------------------------------------------------------------------------------------------------
// CQKVCommandIdMap

void CQKVCommandIdMap::Copy(const CQKVCommandIdMap& other)
{
    // The old entries go first, so the result is an exact copy and not a merge. The source
    // therefore has to be a different map; CQKVControl::Copy ensures this by returning early when
    // it is given itself.
    RemoveAll();
    POSITION pos = other.GetStartPosition();
    while (pos)
    {
        UINT nId;
        BOOL bValue;
        // GetNextAssoc moves pos on and sets it to NULL after the last entry, which ends the loop;
        // an empty source leaves this map empty.
        other.GetNextAssoc(pos, nId, bValue);
        SetAt(nId, bValue);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVControl::CQKVControl()
    : m_nIndex(0), m_nTag(0), m_nId(0), m_nIconId(0), m_nHelpId(0), m_nCustomIconId(0), m_bWrap(FALSE),
      m_bBeginGroup(FALSE), m_bEnabled(TRUE), m_bChecked(FALSE), m_bSelected(0), m_bPressed(0),
      m_bTemporary(FALSE), m_rcRow(0, 0, 0, 0), m_rcControl(0, 0, 0, 0), m_dwHideFlags(0), m_dwFlags(0),
      m_pControls(NULL), m_controlType(qkvControlTypeButton), m_pParent(NULL), m_bHiddenAsUnused(FALSE),
      m_bDefaultItem(FALSE), m_buttonStyle(qkvStyleAutomatic), m_buttonCustomStyle(-1),
      m_buttonRibbonStyle(qkvStyleAutomatic), m_bCloseSubMenuOnClick(TRUE), m_pRibbonGroup(NULL), m_pAction(NULL),
      m_nWidth(0), m_nHeight(0), m_nExecuteOnPressInterval(0), m_szIcon(0, 0), m_bExpanded(FALSE)
{
}

CQKVControl::~CQKVControl()
{
    // The action holds a link back to this control from AttachControl, so the link has to be cut
    // before the object goes.
    DetachAction();
}

// Cuts the link on both sides but leaves m_bEnabled and m_bChecked as they are. SetAction resets
// those two itself, so code that wants a usable control without an action should call
// SetAction(NULL) instead.
void CQKVControl::DetachAction()
{
    if (m_pAction)
    {
        // The member is cleared before the action is told, so anything that comes back into this
        // control during DetachControl finds no action and cannot detach a second time.
        CQKVControlAction* pAction = m_pAction;
        m_pAction = NULL;
        pAction->DetachControl(this);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Texts

CString CQKVControl::GetCaption() const
{
    // The first non-empty text wins: customised, own, then the action's. An empty string means
    // "not set", so a control with an action cannot show a blank caption by setting an empty one;
    // it gets the action's caption instead.
    if (!m_strCustomCaption.IsEmpty())
        return m_strCustomCaption;
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    return m_pAction ? m_pAction->GetCaption() : CString();
}

CString CQKVControl::GetTooltip() const
{
    if (!m_strTooltip.IsEmpty())
        return m_strTooltip;
    return m_pAction ? m_pAction->GetTooltip() : CString();
}

CString CQKVControl::GetDescription() const
{
    if (!m_strDescription.IsEmpty())
        return m_strDescription;
    return m_pAction ? m_pAction->GetDescription() : CString();
}

CString CQKVControl::GetKeyboardTip() const
{
    if (!m_strKeyboardTip.IsEmpty())
        return m_strKeyboardTip;
    return m_pAction ? m_pAction->GetKeyboardTip() : CString();
}

CString CQKVControl::GetShortcutText() const
{
    // The automatic text comes last, after the action's. With "Ctrl+O" as automatic text and "F3"
    // on the action, the result is "F3"; a text given through SetShortcutText beats both.
    if (!m_strShortcutText.IsEmpty())
        return m_strShortcutText;
    if (m_pAction && !m_pAction->GetShortcutText().IsEmpty())
        return m_pAction->GetShortcutText();
    return m_strShortcutTextAuto;
}

void CQKVControl::SetShortcutTextAuto(LPCTSTR lpszText)
{
    if (m_strShortcutTextAuto == lpszText)
        return;
    m_strShortcutTextAuto = lpszText;
    DelayLayoutParent();
}

void CQKVControl::SetShortcutText(LPCTSTR lpszText)
{
    if (m_strShortcutText == lpszText)
        return;
    m_strShortcutText = lpszText;
    DelayLayoutParent();
}

// Accepts a menu-style text with the shortcut after a tab. "Open\tCtrl+O" stores "Ctrl+O" as the
// automatic shortcut and "Open" as the caption. A text without a tab leaves the earlier automatic
// shortcut in place.
void CQKVControl::SetCaption(LPCTSTR lpszCaption)
{
    CString strCaption(lpszCaption);
    BOOL bShortcutChanged = FALSE;
    int nTab = strCaption.Find(_T('\t'));
    if (nTab >= 0)
    {
        CString strShortcut = strCaption.Mid(nTab + 1);
        if (strShortcut != m_strShortcutTextAuto)
        {
            m_strShortcutTextAuto = strShortcut;
            bShortcutChanged = TRUE;
        }
        strCaption = strCaption.Left(nTab);
    }
    if (strCaption != m_strCaption)
    {
        m_strCaption = strCaption;
        OnCaptionChanged();
        DelayLayoutParent();
    }
    else if (bShortcutChanged)
    {
        // When the caption stays the same but the shortcut after the tab differs, the layout is
        // still needed, since the shortcut text changed. The two branches exclude each other, so
        // one call asks for one layout.
        DelayLayoutParent();
    }
}

void CQKVControl::SetCustomCaption(LPCTSTR lpszCaption)
{
    if (m_strCustomCaption == lpszCaption)
        return;
    m_strCustomCaption = lpszCaption;
    OnCaptionChanged();
    DelayLayoutParent();
}

BOOL CQKVControl::LoadCaption(UINT nId)
{
    CString strCaption;
    if (!strCaption.LoadString(nId))
        return FALSE;
    SetCaption(strCaption);
    return TRUE;
}

// Spreads a multi-part prompt over the texts: description, tooltip, caption, keyboard tip. A
// single part serves as both description and tooltip. Those two are overwritten, while the caption
// and the keyboard tip are filled in only when still empty, so texts set earlier survive.
void CQKVControl::SetPrompt(LPCTSTR lpszPrompt)
{
    CString strParts[4];
    int nParts = CQKVControlAction::SplitPrompt(lpszPrompt, strParts);
    if (nParts == 0)
        return;
    if (nParts == 1)
    {
        m_strDescription = strParts[0];
        m_strTooltip = strParts[0];
    }
    else
    {
        m_strDescription = strParts[0];
        m_strTooltip = strParts[1];
    }
    if (m_strCaption.IsEmpty())
    {
        if (nParts > 2 && !strParts[2].IsEmpty())
        {
            SetCaption(strParts[2]);
        }
        else
        {
            // Without a caption part the tooltip stands in. It is assigned directly, so a tab in
            // it is not split off as a shortcut the way SetCaption would do.
            m_strCaption = m_strTooltip;
            OnCaptionChanged();
        }
    }
    if (m_strKeyboardTip.IsEmpty() && nParts > 3)
        m_strKeyboardTip = strParts[3];
}

void CQKVControl::SetID(int nId)
{
    // The string resource with the id's number supplies the prompt, and it is looked up only when
    // the id changes. Setting the same id again keeps texts that were edited since; an id without
    // a string changes nothing but the id.
    if (nId != m_nId)
    {
        CString strPrompt;
        if (QKVGetResourceManager()->LoadStringInto(&strPrompt, nId))
            SetPrompt(strPrompt);
    }
    m_nId = nId;
}

// ---------------------------------------------------------------------------------------------------------------
// Look

int CQKVControl::GetIconId() const
{
    // The command id is the last resort, so a button with id 100 and no icon id uses the image
    // registered under 100. With an action, the action's icon id or else its id is used, and m_nId
    // is not consulted.
    if (m_nCustomIconId > 0)
        return m_nCustomIconId;
    if (m_nIconId > 0)
        return m_nIconId;
    if (m_pAction)
        return m_pAction->GetIconId() > 0 ? m_pAction->GetIconId() : m_pAction->GetId();
    return m_nId;
}

void CQKVControl::SetIconId(int nId)
{
    if (m_nIconId == nId)
        return;
    m_nIconId = nId;
    RedrawParent(FALSE);
}

void CQKVControl::SetCustomIconId(int nId)
{
    if (m_nCustomIconId == nId)
        return;
    m_nCustomIconId = nId;
    RedrawParent(FALSE);
}

int CQKVControl::GetStyle() const
{
    // Two different values mean "not set": -1 for the customised style and qkvStyleAutomatic for
    // the other two. The customised style can therefore be qkvStyleAutomatic on purpose, which
    // hides the control's own style and the bar's default.
    if (m_buttonCustomStyle != -1)
        return m_buttonCustomStyle;
    if (m_buttonStyle != qkvStyleAutomatic)
        return m_buttonStyle;
    if (m_buttonRibbonStyle != qkvStyleAutomatic)
        return m_buttonRibbonStyle;
    return m_pParent ? m_pParent->GetDefaultButtonStyle() : qkvStyleAutomatic;
}

void CQKVControl::SetStyle(int nStyle)
{
    if (m_buttonStyle == nStyle)
        return;
    m_buttonStyle = nStyle;
    DelayLayoutParent();
}

void CQKVControl::SetCustomStyle(int nStyle)
{
    if (m_buttonCustomStyle == nStyle)
        return;
    m_buttonCustomStyle = nStyle;
    DelayLayoutParent();
}

void CQKVControl::SetBeginGroup(BOOL bBeginGroup)
{
    if (m_bBeginGroup == bBeginGroup)
        return;
    m_bBeginGroup = bBeginGroup;
    DelayLayoutParent();
}

void CQKVControl::SetDefaultItem(BOOL bDefaultItem)
{
    if (m_bDefaultItem == bDefaultItem)
        return;
    m_bDefaultItem = bDefaultItem;
    DelayLayoutParent();
}

void CQKVControl::SetWidth(int nWidth)
{
    if (m_nWidth == nWidth)
        return;
    m_nWidth = nWidth;
    DelayLayoutParent();
}

void CQKVControl::SetHeight(int nHeight)
{
    if (m_nHeight == nHeight)
        return;
    m_nHeight = nHeight;
    DelayLayoutParent();
}

void CQKVControl::SetHiddenAsUnused(BOOL bHidden)
{
    m_bHiddenAsUnused = bHidden;
    // Setting the mark only records it. Clearing it also lifts qkvHideExpand, so a control that is
    // no longer treated as unused does not stay hidden for that reason. No layout is requested
    // here.
    if (!bHidden)
        SetHideFlag(qkvHideExpand, FALSE);
}

// ---------------------------------------------------------------------------------------------------------------
// State

int CQKVControl::GetEnabled() const
{
    // -1 means "ask the action" and is what SetAction stores. Calling SetEnabled with TRUE or
    // FALSE on a linked control replaces the -1, and from then on the action's state is ignored.
    // GetChecked follows the same rule.
    if (m_bEnabled == -1 && m_pAction)
        return m_pAction->GetEnabled();
    return m_bEnabled;
}

void CQKVControl::SetEnabled(BOOL bEnabled)
{
    if (m_bEnabled == bEnabled)
        return;
    m_bEnabled = bEnabled;
    RedrawParent(TRUE);
}

int CQKVControl::GetChecked() const
{
    if (m_bChecked == -1 && m_pAction)
        return m_pAction->GetChecked();
    return m_bChecked;
}

void CQKVControl::SetChecked(int nChecked)
{
    if (m_bChecked == nChecked)
        return;
    m_bChecked = nChecked;
    RedrawParent(TRUE);
}

BOOL CQKVControl::SetSelected(int bSelected)
{
    if (m_bSelected == bSelected)
        return FALSE;
    // When the keyboard moves the selection here while the popup of another item is open, that
    // popup is closed first. A selection by mouse leaves it open at this point.
    if (IsKeyboardSelected(bSelected) && m_pParent && m_pParent->GetPopupedIndex() != m_nIndex)
        m_pParent->SetPopuped(-1);

    // The new state is stored before the bar is told, so a bar that reads the control during
    // OnControlSelected sees the current value.
    m_bSelected = bSelected;
    if (m_pParent)
        m_pParent->OnControlSelected(bSelected != 0, this);

    // The redraw is skipped in one case, a disabled control being selected by something other than
    // the keyboard. Losing the selection redraws with animation, gaining it redraws without.
    if (!(!GetEnabled() && !IsKeyboardSelected(bSelected) && bSelected != 0))
        RedrawParent(bSelected == 0);
    return TRUE;
}

BOOL CQKVControl::IsVisible(DWORD dwSkipFlags) const
{
    // A hidden action hides the control whatever flags the caller skips. The hide flags are
    // independent reasons, and one that is not skipped is enough: with qkvHideGeneric and
    // qkvHideExpand both set, skipping qkvHideExpand still gives FALSE.
    if (m_pAction && !m_pAction->IsVisible())
        return FALSE;
    return (m_dwHideFlags & ~dwSkipFlags) == 0;
}

BOOL CQKVControl::SetHideFlags(DWORD dwFlags)
{
    // The result tells whether anything changed, and callers have to act on it. SetVisible
    // requests the layout itself; code that calls SetHideFlag or SetHideFlags directly has to do
    // the same.
    if (m_dwHideFlags == dwFlags)
        return FALSE;
    m_dwHideFlags = dwFlags;
    return TRUE;
}

BOOL CQKVControl::SetHideFlag(DWORD dwFlag, BOOL bSet)
{
    return SetHideFlags(bSet ? (m_dwHideFlags | dwFlag) : (m_dwHideFlags & ~dwFlag));
}

void CQKVControl::SetVisible(BOOL bVisible)
{
    if (SetHideFlag(qkvHideGeneric, !bVisible))
        DelayLayoutParent();
}

BOOL CQKVControl::IsCaptionVisible() const
{
    // Popup menus show captions in every style, even empty ones. Elsewhere an empty caption
    // settles it, then an explicit style, and only an automatic style falls through to the control
    // type.
    if (m_pParent && m_pParent->GetType() == qkvBarTypePopup)
        return TRUE;
    if (GetCaption().IsEmpty())
        return FALSE;

    switch (GetStyle())
    {
    case qkvStyleCaptionOnly:
    case qkvStyleIconCaption:
    case qkvStyleIconAboveCaption:
        return TRUE;
    case qkvStyleIconOnly:
        return FALSE;
    }
    switch (m_controlType)
    {
    case qkvControlTypeButton:
    case qkvControlTypeButtonPopup:
    case qkvControlTypeSplitPopup:
        // In automatic style a button shows its caption as a substitute for an icon: with an image
        // the result is FALSE, without one it is TRUE, so the button does not end up blank.
        return GetImage(0) == NULL;
    case qkvControlTypePopup:
    case qkvControlTypeLabel:
    case qkvControlTypeCheckBox:
    case qkvControlTypeRadioButton:
        return TRUE;
    }
    return FALSE;
}

BOOL CQKVControl::IsImageShown() const
{
    if (GetImage(0) == NULL)
        return FALSE;
    if (m_pParent && m_pParent->IsPopupBar())
        return TRUE;
    int nStyle = GetStyle();
    return nStyle == qkvStyleIconOnly || nStyle == qkvStyleIconCaption;
}

BOOL CQKVControl::IsCustomizeMode() const
{
    return m_pParent ? m_pParent->IsCustomizeMode() : FALSE;
}

BOOL CQKVControl::IsCursorOver() const
{
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return FALSE;
    // Reads the real cursor position instead of m_bSelected, which may also come from the
    // keyboard. m_rcControl is in the bar's client coordinates, hence the conversion.
    CPoint pt;
    ::GetCursorPos(&pt);
    m_pParent->ScreenToClient(&pt);
    return m_rcControl.PtInRect(pt);
}

BOOL CQKVControl::IsParentPositionPopup() const
{
    return m_pParent && m_pParent->GetPosition() == qkvBarPopup;
}

// ---------------------------------------------------------------------------------------------------------------
// Surroundings

void CQKVControl::SetAction(CQKVControlAction* pAction)
{
    // The old link goes first, and the state returns to enabled and unchecked, because a -1 left
    // behind would have no action to ask. SetAction(NULL) stops here and keeps the id and the
    // texts as they are.
    if (m_pAction)
    {
        DetachAction();
        m_bEnabled = TRUE;
        m_bChecked = FALSE;
    }
    if (pAction)
    {
        m_pAction = pAction;
        pAction->AttachControl(this);
        m_bEnabled = -1;
        m_bChecked = -1;
        m_nId = pAction->GetId();
        // The control's own texts are emptied so that the getters reach the action's. The
        // customised caption and the automatic shortcut are kept. Texts meant to override the
        // action have to be set after this call, as Copy and DoPropExchange do.
        m_strCaption.Empty();
        m_strTooltip.Empty();
        m_strDescription.Empty();
        m_strCategory.Empty();
        m_strShortcutText.Empty();
        m_strKeyboardTip.Empty();
    }
}

CQKVCommandBars* CQKVControl::GetCommandBars() const
{
    // The bar's answer is preferred. A control without a bar, or on a bar that has no command
    // bars, falls back to the collection that holds it, so the result can still be NULL and
    // callers check it.
    if (m_pParent)
    {
        CQKVCommandBars* pCommandBars = m_pParent->GetCommandBars();
        if (pCommandBars)
            return pCommandBars;
    }
    return m_pControls ? m_pControls->GetCommandBars() : NULL;
}

BOOL CQKVControl::IsInRibbonCaption() const
{
    // The test is a function pointer kept by the paint manager. When none is set the answer is
    // FALSE, so this class needs no direct call into the code that provides the test.
    CQKVPaintManager::PFNISCONTROLONGLASS pfnTest = CQKVPaintManager::GetControlOnGlassTest();
    return pfnTest && pfnTest(this);
}

CQKVPaintManager* CQKVControl::GetPaintManager() const
{
    // A control without a parent bar still gets a manager: first the one of its collection's
    // command bars, then the global one. GetImageManager falls back in the same way.
    if (m_pParent)
        return m_pParent->GetPaintManager();
    CQKVCommandBars* pCommandBars = m_pControls ? m_pControls->GetCommandBars() : NULL;
    if (pCommandBars)
        return pCommandBars->GetPaintManager();
    return CQKVPaintManager::GetGlobal();
}

CQKVImageManager* CQKVControl::GetImageManager() const
{
    if (m_pParent)
        return m_pParent->GetImageManager();
    CQKVCommandBars* pCommandBars = m_pControls ? m_pControls->GetCommandBars() : NULL;
    if (pCommandBars)
        return pCommandBars->GetImageManager();
    return QKVGetImageManager();
}

CSize CQKVControl::GetButtonSize() const
{
    return m_pParent ? m_pParent->GetButtonSize() : CSize(22, 22);
}

CSize CQKVControl::GetIconSize() const
{
    // One positive dimension is enough for the control's own size to be used as a whole; (0, 0)
    // means "take the bar's size". Without a bar the result is 16 by 16.
    if (m_szIcon.cx > 0 || m_szIcon.cy > 0)
        return m_szIcon;
    return m_pParent ? m_pParent->GetIconSize() : CSize(16, 16);
}

CQKVImageManagerIcon* CQKVControl::GetImage(int nWidth) const
{
    int nIconId = GetIconId();
    if (nIconId <= 0)
        return NULL;
    return GetImageManager()->GetImage(nIconId, nWidth);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout and drawing

CSize CQKVControl::GetSize(CDC* pDC)
{
    CSize sz;
    // Measuring and drawing share DrawControl, told apart by its last argument, so the two stay in
    // step. The measured size is stored, and later calls skip the painter while the cache still
    // gives a size for this control.
    if (m_sizeCache.Lookup(this, sz))
        return sz;
    sz = GetPaintManager()->DrawControl(pDC, this, FALSE);
    m_sizeCache.Store(sz);
    return sz;
}

// Returns a size only if one is already cached and does not measure, so it needs no device
// context. On FALSE the caller has no size to use.
BOOL CQKVControl::GetKeptSize(CSize& sz)
{
    return m_sizeCache.Lookup(this, sz);
}

void CQKVControl::Draw(CDC* pDC)
{
    GetPaintManager()->DrawControl(pDC, this, TRUE);
}

void CQKVControl::DelayLayoutParent()
{
    if (m_pParent)
        m_pParent->DelayLayout();
}

void CQKVControl::RedrawParent(BOOL bAnimate)
{
    // A hidden control asks for no redraw. Code that makes it visible again has to request a
    // layout, since a redraw alone would not give it a place on the bar.
    if (m_pParent && IsVisible())
        m_pParent->Redraw(m_rcControl, bAnimate);
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

LRESULT CQKVControl::NotifySiteWindow(CWnd* pWnd, UINT nCode, NMHDR* pNM)
{
    // Without a usable window the notification goes to the owner site of the parent bar. With
    // neither, the result is 0, which callers read as "not handled".
    if (pWnd == NULL || pWnd->GetSafeHwnd() == NULL)
    {
        if (!m_pParent)
            return 0;
        pWnd = m_pParent->GetOwnerSite();
        if (pWnd == NULL || pWnd->GetSafeHwnd() == NULL)
            return 0;
    }

    NMQKVCONTROL tmp;
    // The header is treated as the start of a whole NMQKVCONTROL, and pControl is written behind
    // it. A caller passing pNM therefore has to supply the full structure, as NotifySiteCode does;
    // a bare NMHDR would be overrun.
    NMQKVCONTROL* pBlock = (NMQKVCONTROL*)pNM;
    if (pBlock == NULL)
    {
        ZeroMemory(&tmp, sizeof(tmp));
        pBlock = &tmp;
    }
    pBlock->hdr.hwndFrom = NULL;
    pBlock->hdr.idFrom = (UINT_PTR)(UINT)m_nId;
    pBlock->hdr.code = nCode;
    pBlock->pControl = this;

    LRESULT lResult = pWnd->SendMessage(QKVWM_CONTROLEVENT, (WPARAM)m_nId, (LPARAM)pBlock);
    // The message is the first of two routes, and a non-zero answer ends the matter. The parent is
    // tested again because the handler may have taken the control off its bar.
    if (lResult != 0 || !m_pParent)
        return lResult;

    // The second route offers the notification to the window's command handlers, which exist only
    // for windows with a permanent framework object. A handler's result comes back through
    // lResult; 0 is returned when no handler takes it.
    CWnd* pPermanent = CWnd::FromHandlePermanent(pWnd->m_hWnd);
    if (!pPermanent)
        return 0;
    AFX_NOTIFY notify;
    notify.pResult = &lResult;
    notify.pNMHDR = &pBlock->hdr;
    if (pPermanent->OnCmdMsg((UINT)m_nId, MAKELONG(nCode, WM_NOTIFY), &notify, NULL))
        return lResult;
    return 0;
}

LRESULT CQKVControl::NotifySite(UINT nCode, NMHDR* pNM)
{
    if (!m_pParent)
        return 0;
    return NotifySiteWindow(m_pParent->GetOwnerSite(), nCode, pNM);
}

LRESULT CQKVControl::NotifySiteCode(UINT nCode)
{
    NMQKVCONTROL tmp;
    ZeroMemory(&tmp, sizeof(tmp));
    return NotifySite(nCode, &tmp.hdr);
}

// Runs the control's command: notes its use (and its menu's) for the personalised menus, closes the menus
// unless the control keeps them open, and sends WM_COMMAND to the owner after the site could take the
// notification. A modal menu that returns its command just records the id instead.
void CQKVControl::OnExecute()
{
    QKVGetMenuSoundPlayer()->PlaySystemSound(CQKVMenuSoundPlayer::soundMenuCommand);

    CQKVCommandBar* pParent = m_pParent;
    // 2 keeps a tool-bar button pressed while its command runs; an item in a popup gets 0. The
    // value is tested again near the end to decide whether the button needs resetting.
    m_bPressed = IsParentPositionPopup() ? 0 : 2;

    CQKVCommandBar* pRoot = pParent ? pParent->GetRootParent() : NULL;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars)
    {
        if (m_nId != 0)
            pCommandBars->NoteCommandUsed(m_nId);
        if (pParent && pParent->IsPopupBar())
        {
            CQKVControl* pOwnerControl = ((CQKVPopupBar*)pParent)->GetControlPopup();
            if (pOwnerControl && pOwnerControl->GetID() != 0)
                pCommandBars->NoteCommandUsed(pOwnerControl->GetID());
        }
    }

    // The window that receives the command is found before the popups close.
    CWnd* pOwner = pParent ? pParent->GetOwnerSite() : NULL;
    HWND hWndOwner = pOwner ? pOwner->GetSafeHwnd() : NULL;

    // Chooses one way to end menu tracking: a recursive root bar is told directly, otherwise the
    // command bars close their popups, and without either the thread's mouse manager announces the
    // loss of tracking.
    auto closePopups = [&]() {
        if (pRoot && pRoot->IsRecursive())
            pRoot->OnTrackLost();
        else if (pCommandBars)
            pCommandBars->ClosePopups();
        else
            QKVGetThreadMouseManager()->SendTrackLost();
    };

    if (pRoot && pRoot->GetReturnCmdTarget())
    {
        // The result pointer is fetched before the popups close and written afterwards, so storing
        // the id does not depend on the state closing leaves the bar in. Neither the notification
        // nor WM_COMMAND is sent on this path.
        UINT* pnResult = pRoot->GetReturnCmdTarget();
        closePopups();
        *pnResult = (UINT)m_nId;
        return;
    }

    // The command may delete the control, for example by rebuilding the bar. This reference keeps
    // the members valid until the matching InternalRelease at the end.
    InternalAddRef();
    if (m_bCloseSubMenuOnClick)
        closePopups();
    if (m_nId != 0 && ::IsWindow(hWndOwner))
    {
        // The window is carried as a handle and tested before each use, because closing popups or
        // the notification may destroy it. The CWnd is looked up afresh for the same reason.
        CWnd* pWndOwner = CWnd::FromHandle(hWndOwner);
        // A non-zero answer to QKV_CBN_EXECUTE means the site has dealt with the click, and
        // WM_COMMAND is then not sent.
        if (NotifySiteWindow(pWndOwner, QKV_CBN_EXECUTE, NULL) == 0 && ::IsWindow(hWndOwner))
        {
            // A key that chose the control is still on its way while the keyboard hook runs: a command that
            // opened a dialog now would get that key too (its letter typed into a box, Enter pressing OK).
            // The command then runs once the key is spent.
            if (QKVGetThreadKeyboardManager()->IsInKeyHook())
                ::PostMessage(hWndOwner, WM_COMMAND, (WPARAM)(UINT)m_nId, 0);
            else
                ::SendMessage(hWndOwner, WM_COMMAND, (WPARAM)(UINT)m_nId, 0);
        }
    }
    // Skipped for a popup item whose menu was closed, since there is nothing left to refresh. A
    // tool-bar button, or an item whose menu stays open, has its state updated at once because the
    // command may have changed it.
    if (!m_bCloseSubMenuOnClick || m_bPressed)
    {
        m_bPressed = 0;
        if (m_pParent)
        {
            m_pParent->OnIdleUpdateCmdUI(TRUE, 0);
            RedrawParent(TRUE);
        }
    }
    InternalRelease();
}

// Presses a tool-bar button and follows the mouse until release, as a push button does: the button
// looks pressed only while the mouse is over rc, and the command runs on a release over it. A button
// that executes on press repeats its command on a timer while held instead, and runs nothing more on
// release. The control is kept alive meanwhile, since its command may remove it from the bar.
void CQKVControl::ClickToolBarButton(CRect rc)
{
    CQKVCommandBar* pBar = m_pParent;
    if (!pBar || !pBar->GetSafeHwnd())
        return;
    if (rc.IsRectEmpty())
        rc = m_rcControl;

    // An open popup is closed and the button selected before the press is shown. The release test
    // below relies on this selection when the mouse has not moved at all.
    pBar->SetPopuped(-1);
    pBar->SetSelected(m_nIndex);
    m_bPressed = 1;
    RedrawParent(FALSE);
    InternalAddRef();

    HWND hWndBar = pBar->GetSafeHwnd();
    BOOL bRepeat = m_nExecuteOnPressInterval > 0;
    // Notifies and then sends the command as OnExecute does, but closes no popups and records no
    // use, so it can run repeatedly while the button is held.
    auto executeOnce = [&]() {
        CWnd* pOwner = pBar->GetOwnerSite();
        HWND hWndOwner = pOwner ? pOwner->GetSafeHwnd() : NULL;
        if (hWndOwner && NotifySiteWindow(pOwner, QKV_CBN_EXECUTE, NULL) == 0 && ::IsWindow(hWndOwner))
            ::SendMessage(hWndOwner, WM_COMMAND, (WPARAM)(UINT)m_nId, 0);
    };
    if (bRepeat)
    {
        ::SetTimer(hWndBar, QKV_TID_EXECUTEONPRESS, m_nExecuteOnPressInterval, NULL);
        // The first run comes at once and the timer supplies the rest: with an interval of 200 the
        // command runs on the press and then about every 200 milliseconds while the mouse is over
        // the button.
        executeOnce();
    }

    ::SetCapture(hWndBar);
    BOOL bAccept = FALSE;
    BOOL bSeenPoint = FALSE;
    CPoint ptLast(0, 0);
    // The loop also ends when another window takes the capture or the control leaves this bar,
    // both of which a repeated command can cause. bAccept is then still FALSE, so nothing more is
    // executed.
    while (::GetCapture() == hWndBar && m_pParent == pBar)
    {
        MSG msg;
        // GetMessage returns 0 for WM_QUIT and removes it. It is posted again so that the outer
        // message loop also sees it and the program can end.
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_LBUTTONUP)
        {
            // Without a mouse move there is no point to test, and the selection made at the start
            // decides. After a move the last point also has to lie inside rc, so dragging off the
            // button before releasing cancels the click.
            bAccept = m_bSelected != 0 && (!bSeenPoint || rc.PtInRect(ptLast));
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWndBar && msg.wParam == QKV_TID_EXECUTEONPRESS)
        {
            // Ticks are used up here and not dispatched to the bar. While the mouse is off the
            // button they do nothing, but the timer keeps running, so the repetition resumes when
            // the mouse returns.
            if (m_bSelected)
                executeOnce();
            continue;
        }
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWndBar)
        {
            // The coordinates are read as signed values, because with the mouse captured they
            // become negative to the left of or above the bar.
            ptLast = CPoint((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
            bSeenPoint = TRUE;
            int nSelected = rc.PtInRect(ptLast) ? 1 : 0;
            if ((m_bSelected != 0) != (nSelected != 0))
            {
                m_bSelected = nSelected;
                RedrawParent(FALSE);
            }
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }

    if (bRepeat && ::IsWindow(hWndBar))
        ::KillTimer(hWndBar, QKV_TID_EXECUTEONPRESS);
    // Set before the selection is dropped, so an accepted button still counts as pressed during
    // that redraw and up to its command. A cancelled or repeating press goes straight to 0.
    m_bPressed = (bAccept && !bRepeat && !IsParentPositionPopup()) ? 2 : 0;
    if (::GetCapture() == hWndBar)
        ::ReleaseCapture();
    if (m_bSelected && m_pParent == pBar && ::IsWindow(hWndBar))
        pBar->SetSelected(-1);

    // Executed after the timer and the capture are released, so a command that opens a dialog or a
    // menu does not find the mouse still held by this bar.
    if (bAccept && !bRepeat)
        OnExecute();
    m_bPressed = 0;
    RedrawParent(FALSE);
    InternalRelease();
}

void CQKVControl::OnUnderlineActivate()
{
    OnExecute();
}

void CQKVControl::OnLButtonDown(CPoint point)
{
    // In customise mode a press on a control that may not be moved is ignored; outside that mode
    // the press goes to OnClick.
    if (IsCustomizeMode() && !IsCustomizeMovable())
        return;
    OnClick(FALSE, point);
}

BOOL CQKVControl::OnLButtonDblClk(CPoint point)
{
    OnClick(FALSE, point);
    return TRUE;
}

void CQKVControl::OnMouseHover()
{
    if (!m_pParent)
        return;
    // Hovering over a plain control closes the popup of another item. If SetPopuped reports
    // success and the bar is in tracking mode 2, tracking ends as well; inside popups it goes on.
    if (m_pParent->SetPopuped(-1) && m_pParent->GetTrackingMode() == 2 && !IsParentPositionPopup())
        m_pParent->SetTrackingMode(FALSE);
}

void CQKVControl::OnRemoved()
{
    SetAction(NULL);
}

void CQKVControl::OnActionChanged(int nProperty)
{
    if (nProperty == qkvActionCaption)
        OnCaptionChanged();
}

BOOL CQKVControl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // This one combination is answered with a redraw and goes no further. Everything else takes
    // the normal command routing.
    if (nID == 1 && nCode == -2)
    {
        RedrawParent(FALSE);
        return TRUE;
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------------------------
// Customisation

BOOL CQKVControl::IsCustomizeMovable() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    // Non-zero flags on the command bars make the control movable, even if it carries
    // qkvControlFlagNoMovable or sits on a bar that cannot be customised.
    if (pCommandBars && pCommandBars->GetFlags() != 0)
        return TRUE;
    return m_pParent && m_pParent->IsCustomizable() && (m_dwFlags & qkvControlFlagNoMovable) == 0;
}

void CQKVControl::OnCustomizeDragOver(CQKVControl* pDataObject, CPoint point)
{
    (void)pDataObject;
    (void)point;
    if (m_pParent)
    {
        m_pParent->SetPopuped(-1);
        m_pParent->SetSelected(-1);
    }
}

BOOL CQKVControl::OnCustomizeMouseMove(CPoint point)
{
    if (!IsCustomizeResizeAllow() || !m_rcControl.PtInRect(point))
        return FALSE;
    // For a control spanning x from 10 to 60 the sizing zones are 10 to 13 and 58 to 59, since the
    // right border of a rectangle lies outside it. CustomizeStartResize applies the same test, so
    // keep the two alike.
    if (point.x - m_rcControl.left <= 3 || m_rcControl.right - point.x <= 2)
    {
        ::SetCursor(QKVGetResourceManager()->LoadCursor(QKV_IDC_HRESIZE));
        return TRUE;
    }
    return FALSE;
}

// In customise mode, a press on the left or right edge of a sizable control (an edit field, a combo box)
// starts resizing it: an inverted frame on the desktop follows the mouse, never narrower than the
// control's minimum, until release sets the new width (Escape cancels). The frame is drawn on the
// locked desktop so nothing repaints under it. FALSE when the press is not on an edge.
BOOL CQKVControl::CustomizeStartResize(CPoint point)
{
    CQKVCommandBar* pBar = m_pParent;
    if (!pBar || !pBar->GetSafeHwnd() || !m_rcControl.PtInRect(point))
        return FALSE;
    if (!(point.x - m_rcControl.left <= 3 || m_rcControl.right - point.x <= 2))
        return FALSE;

    CQKVCommandBars* pCommandBars = GetCommandBars();
    InternalAddRef();
    // The drag selection is removed and the bar painted at once, because nothing can repaint after
    // the desktop is locked. The selection is given back to this control when the sizing ends.
    if (pCommandBars)
        pCommandBars->SetDragControl(NULL);
    pBar->Redraw();
    pBar->UpdateWindow();

    HWND hWndBar = pBar->GetSafeHwnd();
    ::SetCapture(hWndBar);
    ::SetCursor(QKVGetResourceManager()->LoadCursor(QKV_IDC_HRESIZE));
    ::LockWindowUpdate(::GetDesktopWindow());

    CRect rcScreen = m_rcControl;
    pBar->ClientToScreen(&rcScreen);
    BOOL bRightEdge = point.x - m_rcControl.left > 2;
    int nMinWidth = GetCustomizeMinWidth();
    CRect rcTrack = rcScreen;
    // DCX_LOCKWINDOWUPDATE lets this device context draw although the desktop is locked by the
    // call above. Both the lock and the context are held until the loop is over.
    HDC hDC = ::GetDCEx(::GetDesktopWindow(), NULL, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    // Inverts a border two pixels wide: the outer region less one shrunk by 2 on each side.
    // Inverting the same border twice restores the screen, so every frame drawn has to be drawn
    // once more before it moves or ends.
    auto drawFrame = [&](const CRect& rc) {
        CRect rcIn = rc;
        rcIn.DeflateRect(2, 2);
        CRgn rgnOut, rgnIn;
        rgnOut.CreateRectRgnIndirect(&rc);
        rgnIn.CreateRectRgnIndirect(&rcIn);
        rgnOut.CombineRgn(&rgnOut, &rgnIn, RGN_DIFF);
        ::InvertRgn(hDC, rgnOut);
    };
    drawFrame(rcTrack);

    BOOL bAccept = FALSE;
    CPoint ptStart = point;
    pBar->ClientToScreen(&ptStart);
    while (::GetCapture() == hWndBar)
    {
        MSG msg;
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_LBUTTONUP)
        {
            bAccept = TRUE;
            break;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        if (msg.message == WM_MOUSEMOVE)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            CRect rcNew = rcScreen;
            // The opposite edge stays fixed and the minimum width limits the moving one. For a
            // frame from 100 to 200 with minimum 50, dragging the right edge from 199 to 120 gives
            // max(150, 121), so the frame stops at 150.
            if (bRightEdge)
                rcNew.right = QKVMax(rcScreen.left + nMinWidth, rcScreen.right + pt.x - ptStart.x);
            else
                rcNew.left = QKVMin(rcScreen.right - nMinWidth, rcScreen.left + pt.x - ptStart.x);
            // Redrawing only on a real change avoids flicker. The old frame is erased before
            // rcTrack is replaced, since its rectangle is needed for that.
            if (rcNew != rcTrack)
            {
                drawFrame(rcTrack);
                rcTrack = rcNew;
                drawFrame(rcTrack);
            }
            continue;
        }
        // Other keys are swallowed so that no shortcut or bar navigation starts during the sizing.
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // The last frame is erased while the desktop is still locked and the device context valid;
    // after unlocking, repainted windows could leave parts of it behind.
    drawFrame(rcTrack);
    ::ReleaseDC(::GetDesktopWindow(), hDC);
    if (::GetCapture() == hWndBar)
        ::ReleaseCapture();
    ::LockWindowUpdate(NULL);

    if (pCommandBars)
        pCommandBars->SetDragControl(this);
    // Nothing is stored when the sizing was cancelled, when the width ended up unchanged, or when
    // the control left the bar meanwhile. A click on the edge without dragging thus does not turn
    // an automatic width into a fixed one.
    if (bAccept && rcTrack.Width() != rcScreen.Width() && m_pParent == pBar)
    {
        int nWidth = rcTrack.Width();
        if (pBar->IsPopupBar())
            nWidth -= GetPaintManager()->GetPopupBarGripperWidth(pBar);
        SetWidth(nWidth);
        pBar->OnRecalcLayout();
    }
    if (::IsWindow(hWndBar))
        pBar->Redraw();
    InternalRelease();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Copying, comparing, saving

BOOL CQKVControl::Compare(CQKVControl* pOther)
{
    if (!pOther)
        return FALSE;
    // Most values are compared as they take effect, through the getters, so a caption from an
    // action equals the same caption set directly. Of the hide flags only qkvHideCustomize counts,
    // and passing state such as enabled, checked or selected is left out.
    return GetStyle() == pOther->GetStyle() && m_controlType == pOther->m_controlType && m_nId == pOther->m_nId &&
           m_dwFlags == pOther->m_dwFlags && m_bBeginGroup == pOther->m_bBeginGroup &&
           GetIconId() == pOther->GetIconId() && GetCaption() == pOther->GetCaption() &&
           GetTooltip() == pOther->GetTooltip() && GetDescription() == pOther->GetDescription() &&
           m_strCustomCaption == pOther->m_strCustomCaption && m_buttonCustomStyle == pOther->m_buttonCustomStyle &&
           m_strParameter == pOther->m_strParameter &&
           (m_dwHideFlags & qkvHideCustomize) == (pOther->m_dwHideFlags & qkvHideCustomize) &&
           m_nWidth == pOther->m_nWidth;
}

void CQKVControl::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    (void)bRecursive;
    if (!pControl || pControl == this)
        return;
    m_nId = pControl->m_nId;
    // Runs before the texts and state are copied, since it empties the texts and sets the state to
    // -1 for a linked action. Placed later, it would wipe what was copied. Position, parent and
    // selection are not copied.
    SetAction(pControl->m_pAction);
    m_nTag = pControl->m_nTag;
    m_dwFlags = pControl->m_dwFlags;
    m_controlType = pControl->m_controlType;
    m_strCaption = pControl->m_strCaption;
    m_strShortcutText = pControl->m_strShortcutText;
    m_strShortcutTextAuto = pControl->m_strShortcutTextAuto;
    m_strTooltip = pControl->m_strTooltip;
    m_strDescription = pControl->m_strDescription;
    m_strParameter = pControl->m_strParameter;
    m_strKeyboardTip = pControl->m_strKeyboardTip;
    m_nCustomIconId = pControl->m_nCustomIconId;
    m_nIconId = pControl->m_nIconId;
    m_nHelpId = pControl->m_nHelpId;
    m_bTemporary = pControl->m_bTemporary;
    m_strCustomCaption = pControl->m_strCustomCaption;
    m_strCategory = pControl->m_strCategory;
    m_dwHideFlags = pControl->m_dwHideFlags;
    m_bDefaultItem = pControl->m_bDefaultItem;
    m_bEnabled = pControl->m_bEnabled;
    m_bChecked = pControl->m_bChecked;
    m_buttonCustomStyle = pControl->m_buttonCustomStyle;
    m_buttonStyle = pControl->m_buttonStyle;
    // A fixed width is raised to this control's minimum: a source width of 20 with a minimum of 30
    // gives 30. A width of 0 stays 0, so a control without a fixed width does not gain one.
    m_nWidth = QKVMax(pControl->m_nWidth, pControl->m_nWidth > 0 ? GetCustomizeMinWidth() : 0);
    m_nHeight = pControl->m_nHeight;
    m_szIcon = pControl->m_szIcon;
    m_bBeginGroup = pControl->m_bBeginGroup;
    m_bCloseSubMenuOnClick = pControl->m_bCloseSubMenuOnClick;
    m_nExecuteOnPressInterval = pControl->m_nExecuteOnPressInterval;
    m_mapDocTemplatesAssigned.Copy(pControl->m_mapDocTemplatesAssigned);
    m_mapDocTemplatesExcluded.Copy(pControl->m_mapDocTemplatesExcluded);
    OnCaptionChanged();
}

CQKVControl* CQKVControl::Clone(BOOL bRecursive)
{
    // Creation goes through the run-time class, so a derived control yields a clone of its own
    // type, and the virtual Copy of that type can fill it. The result is NULL when the class
    // cannot be created; otherwise the caller owns it.
    CQKVControl* pClone = dynamic_cast<CQKVControl*>(GetRuntimeClass()->CreateObject());
    if (pClone)
        pClone->Copy(this, bRecursive);
    return pClone;
}

void CQKVControl::GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList, CQKVControl* pParentControl)
{
    (void)pParentControl;
    CQKVCommandBar* pBar = GetCommandBar();
    if (pBar)
        pBar->GenerateCommandBarList(nID, pCommandBarList);
}

// Saves or loads the control's state. Fields added later are read only from layouts whose schema has them,
// so older files still load; on loading the control takes its action back by id first, so the saved
// values below override the action's, and a custom style 0 from before schema 18 means "none".
void CQKVControl::DoPropExchange(CQKVPropExchange* pPX)
{
    int nSchema = pPX->GetSchema();
    QKVExchangeLong(pPX, _T("Type"), m_controlType, qkvControlTypeButton);
    QKVExchangeLong(pPX, _T("Id"), m_nId, -1);
    if (pPX->IsLoading())
    {
        // The context data gives access to the command bars during the exchange, because a control
        // being loaded has no parent to ask. An id without a known action leaves the control
        // unlinked.
        const QKVBarStateParams* pParams = (const QKVBarStateParams*)pPX->GetContextData();
        CQKVCommandBars* pCommandBars = pParams ? pParams->pCommandBars : NULL;
        CQKVControlAction* pAction = pCommandBars ? pCommandBars->LookupAction(m_nId) : NULL;
        if (pAction)
            SetAction(pAction);
    }

    // From here on each loaded value replaces what SetAction left. A text saved as empty stays
    // empty, so the action's text keeps showing through and follows later changes of the action.
    QKVExchangeLong(pPX, _T("IconId"), m_nIconId, 0);
    QKVExchangeBool(pPX, _T("BeginGroup"), m_bBeginGroup, FALSE);
    long nTag = (long)m_nTag;
    QKVExchangeLong(pPX, _T("Tag"), nTag, 0);
    m_nTag = (DWORD_PTR)(ULONG)nTag;
    QKVExchangeLong(pPX, _T("Flags"), m_dwFlags, 0);
    QKVExchangeLong(pPX, _T("HideFlags"), m_dwHideFlags, 0);
    QKVExchangeString(pPX, _T("Caption"), m_strCaption, _T(""));
    QKVExchangeString(pPX, _T("ShortcutText"), m_strShortcutText, _T(""));
    QKVExchangeString(pPX, _T("TooltipText"), m_strTooltip, _T(""));
    QKVExchangeString(pPX, _T("DescriptionText"), m_strDescription, _T(""));
    QKVExchangeString(pPX, _T("Parameter"), m_strParameter, _T(""));
    QKVExchangeLong(pPX, _T("CustomIconId"), m_nCustomIconId, 0);
    QKVExchangeString(pPX, _T("CustomCaption"), m_strCustomCaption, _T(""));
    if (nSchema > 1)
        QKVExchangeString(pPX, _T("Category"), m_strCategory, _T(""));

    if (m_nCustomIconId > 0)
    {
        // Through the images of the command bars being saved or loaded: a control being loaded has no bar yet.
        const QKVBarStateParams* pParams = (const QKVBarStateParams*)pPX->GetContextData();
        CQKVCommandBars* pCommandBars = pParams ? pParams->pCommandBars : NULL;
        CQKVImageManager* pImages = pCommandBars ? pCommandBars->GetImageManager() : GetImageManager();
        CQKVPropExchangeSection secIcon(pPX->GetSection(_T("CustomIcon")));
        pImages->DoPropExchangeIconSet(m_nCustomIconId, secIcon);
    }

    if (nSchema > 3)
    {
        // When saving with defaults allowed, empty maps are left out to keep the layout small.
        // Loading always asks for them, so that both sides agree on what a missing map means.
        if (pPX->IsLoading() || !pPX->IsAllowDefaultValues() || m_mapDocTemplatesExcluded.GetCount() > 0)
            CQKVCommandBarsOptions::ExchangeCommandMap(pPX, _T("DocTemplatesExcluded"), m_mapDocTemplatesExcluded);
        if (pPX->IsLoading() || !pPX->IsAllowDefaultValues() || m_mapDocTemplatesAssigned.GetCount() > 0)
            CQKVCommandBarsOptions::ExchangeCommandMap(pPX, _T("DocTemplatesAssigned"), m_mapDocTemplatesAssigned);
        QKVExchangeBool(pPX, _T("DefaultItem"), m_bDefaultItem, FALSE);
    }
    if (nSchema > 6)
        QKVExchangeBool(pPX, _T("CloseSubMenuOnClick"), m_bCloseSubMenuOnClick, TRUE);
    if (nSchema > 7)
    {
        QKVExchangeLong(pPX, _T("CustomStyle"), m_buttonCustomStyle, -1);
        // Applies to schemas 8 to 17, where the value is present but 0 stood for "no customised
        // style". From schema 18 on, 0 is kept as a real choice.
        if (pPX->IsLoading() && nSchema < 18 && m_buttonCustomStyle == 0)
            m_buttonCustomStyle = -1;
    }
    if (nSchema > 16)
        QKVExchangeLong(pPX, _T("HelpId"), m_nHelpId, 0);
    if (nSchema > 17)
        QKVExchangeLong(pPX, _T("Style"), m_buttonStyle, 0);
    if (nSchema > 18)
    {
        QKVExchangeLong(pPX, _T("Width"), m_nWidth, 0);
        QKVExchangeLong(pPX, _T("Height"), m_nHeight, 0);
        QKVExchangeLong(pPX, _T("ExecuteOnPressInterval"), m_nExecuteOnPressInterval, 0);
    }
    if (nSchema > 22)
        QKVExchangeString(pPX, _T("ShortcutTextAuto"), m_strShortcutTextAuto, _T(""));
    if (nSchema > 23)
        QKVExchangeString(pPX, _T("KeyboardTip"), m_strKeyboardTip, _T(""));
    if (nSchema > 25)
        QKVExchangeSize(pPX, _T("IconSize"), m_szIcon, CSize(0, 0));

    // The caption was loaded straight into its member, past SetCaption, so the change is announced
    // here once, after all values are in place.
    if (pPX->IsLoading())
        OnCaptionChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Accessibility

CString CQKVControl::GetAccessibleNameText() const
{
    // Joins the caption without mnemonics and the shortcut with a tab: "&Open" and "Ctrl+O" give
    // "Open\tCtrl+O". The tooltip is used only when both are missing, as on an icon-only button.
    CString strName = GetCaption();
    StripMnemonics(strName);
    CString strShortcut = GetShortcutText();
    if (!strShortcut.IsEmpty())
        strName += _T("\t") + strShortcut;
    if (strName.IsEmpty())
        strName = GetTooltip();
    return strName;
}

static IDispatch* QKVAccessibleDispatch(CCmdTarget* pTarget)
{
    // IAccessible derives from IDispatch, so the pointer returned for the first may be kept as the
    // second. A successful query adds a reference, which the receiver has to release; a NULL
    // target gives NULL.
    IDispatch* pDispatch = NULL;
    if (pTarget && pTarget->ExternalQueryInterface(&IID_IAccessible, (void**)&pDispatch) != S_OK)
        pDispatch = NULL;
    return pDispatch;
}

HRESULT CQKVControl::GetAccessibleParent(IDispatch** ppdispParent)
{
    if (!ppdispParent)
        return E_POINTER;
    *ppdispParent = QKVAccessibleDispatch(m_pParent);
    return *ppdispParent ? S_OK : E_FAIL;
}

HRESULT CQKVControl::GetAccessibleChildCount(long* pcountChildren)
{
    if (!pcountChildren)
        return E_POINTER;
    *pcountChildren = GetCommandBar() ? 1 : 0;
    return S_OK;
}

HRESULT CQKVControl::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (!ppdispChild)
        return E_POINTER;
    *ppdispChild = NULL;
    // The one possible child is the control's own popup bar, with index 1, which matches the count
    // reported by GetAccessibleChildCount.
    if (GetChildIndex(&varChild) != 1 || !GetCommandBar())
        return E_INVALIDARG;
    *ppdispChild = QKVAccessibleDispatch(GetCommandBar());
    return *ppdispChild ? S_OK : E_FAIL;
}

HRESULT CQKVControl::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    if (!pszName)
        return E_POINTER;
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    CString strName = GetAccessibleNameText();
    *pszName = ::SysAllocString(strName);
    return S_OK;
}

HRESULT CQKVControl::GetAccessibleDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (!pszDescription)
        return E_POINTER;
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    *pszDescription = ::SysAllocString(GetDescription());
    return S_OK;
}

HRESULT CQKVControl::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!pvarRole)
        return E_POINTER;
    ::VariantInit(pvarRole);
    if (GetChildIndex(&varChild) != 0 || !m_pParent || !m_pParent->GetSafeHwnd())
        return E_INVALIDARG;
    pvarRole->vt = VT_I4;
    // On a normal bar the role depends on whether a popup is attached; on other bar types every
    // control is reported as a menu item.
    if (m_pParent->GetType() == qkvBarTypeNormal)
        pvarRole->lVal = GetCommandBar() ? ROLE_SYSTEM_BUTTONMENU : ROLE_SYSTEM_PUSHBUTTON;
    else
        pvarRole->lVal = ROLE_SYSTEM_MENUITEM;
    return S_OK;
}

HRESULT CQKVControl::GetAccessibleState(VARIANT varChild, VARIANT* pvarState)
{
    if (!pvarState)
        return E_POINTER;
    ::VariantInit(pvarState);
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    long lState = STATE_SYSTEM_FOCUSABLE;
    // Bar items do not hold the window focus themselves, so the bar's selection is reported as
    // focus. Screen readers can then follow keyboard movement through a menu.
    if (m_bSelected)
        lState |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_SELECTED | STATE_SYSTEM_HOTTRACKED;
    if (!GetEnabled())
        lState |= STATE_SYSTEM_UNAVAILABLE;
    if (GetChecked())
        lState |= STATE_SYSTEM_CHECKED;
    if (m_bPressed)
        lState |= STATE_SYSTEM_PRESSED;
    if (GetCommandBar())
        lState |= STATE_SYSTEM_HASPOPUP;
    if (!m_pParent || !m_pParent->IsVisible() || !IsVisible())
        lState |= STATE_SYSTEM_INVISIBLE;
    pvarState->vt = VT_I4;
    pvarState->lVal = lState;
    return S_OK;
}

HRESULT CQKVControl::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (!pszDefaultAction)
        return E_POINTER;
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    *pszDefaultAction = ::SysAllocString(L"Click");
    return S_OK;
}

HRESULT CQKVControl::AccessibleSelect(long flagsSelect, VARIANT varChild)
{
    (void)flagsSelect;
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    if (!m_pParent)
        return E_FAIL;
    // The bar enters tracking mode before the control is selected, so the selection is made as
    // part of a running keyboard navigation. The kind of selection asked for makes no difference.
    m_pParent->SetTrackingMode(TRUE, FALSE);
    m_pParent->SetSelected(m_nIndex, TRUE);
    return S_OK;
}

HRESULT CQKVControl::AccessibleDoDefaultAction(VARIANT varChild)
{
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    OnClick(TRUE);
    return S_OK;
}

HRESULT CQKVControl::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild)
{
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight)
        return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    if (GetChildIndex(&varChild) != 0)
        return E_INVALIDARG;
    // The outputs were zeroed above, so a hidden or detached control reports success with an empty
    // rectangle instead of leaving the caller with undefined values.
    if (!m_pParent || !m_pParent->GetSafeHwnd() || !IsVisible())
        return S_OK;
    CRect rc = m_rcControl;
    m_pParent->ClientToScreen(&rc);
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.Width();
    *pcyHeight = rc.Height();
    return S_OK;
}

HRESULT CQKVControl::AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    if (!pvarChild)
        return E_POINTER;
    ::VariantInit(pvarChild);
    if (!m_pParent || !m_pParent->GetSafeHwnd())
        return S_FALSE;
    CRect rcWindow;
    m_pParent->GetWindowRect(&rcWindow);
    // A point outside the bar's window leaves the result empty. Inside it the control names
    // itself, and the return value tells whether the point lies on the control's own rectangle or
    // elsewhere on the bar.
    if (!rcWindow.PtInRect(CPoint(xLeft, yTop)))
        return S_FALSE;
    pvarChild->vt = VT_I4;
    pvarChild->lVal = CHILDID_SELF;
    CPoint pt(xLeft, yTop);
    m_pParent->ScreenToClient(&pt);
    return m_rcControl.PtInRect(pt) ? S_OK : S_FALSE;
}
