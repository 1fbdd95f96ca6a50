/*
 * Keeps the controls of a bar in order and holds one reference to each. Controls come from Add,
 * from InsertCopy or from a menu through LoadMenu and AddMenuItem, and Remove takes them out.
 * Insertion and removal lead to RefreshIndexes, which brings index, collection and parent of the
 * controls into line and then tells the bar. Command ids are tied to shared actions where the
 * command bars provide them. A separate collection of original controls holds a copy of an earlier
 * state, against which IsChanged compares.
 */
#include "commandbars/controls/QKVControls.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControlEdit.h"
#include "commandbars/controls/QKVControlStock.h"

#include <framework/Menu.h>
#include <framework/Wnd.h>

#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlCustom.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/bars/QKVPopupBar.h"

IMPLEMENT_DYNCREATE(CQKVControls, CCmdTarget)
IMPLEMENT_DYNCREATE(CQKVOriginalControls, CQKVControls)

CQKVControls::CQKVControls()
    : m_nItemSpacing(0), m_nRowSpacing(0), m_pParent(NULL), m_pCommandBars(NULL), m_pOriginalControls(NULL),
      m_bOriginalControls(FALSE)
{
}

CQKVOriginalControls::CQKVOriginalControls()
{
    m_bOriginalControls = TRUE;
}

CQKVControls::~CQKVControls()
{
    // Goes through Remove, which passes over the controls that IsControlKept protects. The loop
    // below deals with those.
    RemoveAll();
    // Controls kept by IsControlKept are let go here all the same.
    for (int i = (int)m_arrControls.GetSize() - 1; i >= 0; i--)
    {
        CQKVControl* pControl = m_arrControls[i];
        // Follows the order of OnControlRemoved: during OnRemoved the control has already left its
        // collection but still knows its bar. Indexes are not refreshed, as the whole array is
        // about to go.
        pControl->m_pControls = NULL;
        pControl->OnRemoved();
        pControl->m_pParent = NULL;
        pControl->InternalRelease();
    }
    m_arrControls.RemoveAll();
    SetOriginalControls(NULL);
}

CQKVControl* CQKVControls::GetAt(int nIndex) const
{
    // An index out of range gives NULL, so callers may probe the place behind the last control, as
    // the list placeholders do.
    if (nIndex < 0 || nIndex >= m_arrControls.GetSize())
        return NULL;
    return m_arrControls[nIndex];
}

void CQKVControls::SetParent(CQKVCommandBar* pParent)
{
    m_pParent = pParent;
    // Passes the new parent on to the controls and tells the bar. An empty collection has nothing
    // to pass on, and the bar is not called.
    if (GetCount() > 0)
        RefreshIndexes();
}

CQKVCommandBars* CQKVControls::GetCommandBars() const
{
    if (m_pParent)
    {
        CQKVCommandBars* pCommandBars = m_pParent->GetCommandBars();
        if (pCommandBars)
            return pCommandBars;
    }
    // The fallback serves collections that have no bar, such as the original controls, which are
    // given m_pCommandBars directly.
    return m_pCommandBars;
}

// ---------------------------------------------------------------------------------------------------------------
// Inserting

namespace
{
BOOL IsSpecialButtonId(int nId)
{
    return nId == QKV_ID_TOOLBAR_EXPAND || nId == QKV_ID_TOOLBAR_HIDE;
}
} // namespace

CQKVControl* CQKVControls::InsertControlAt(CQKVControl* pControl, int nIndex)
{
    if (!pControl)
        return NULL;
    // Any index outside 0 to GetCount(), such as -1, means append. An index inside the range is
    // taken as it is, even when that puts the control behind the close and expand buttons.
    if (nIndex < 0 || nIndex > GetCount())
    {
        // Appending: a tool bar's close and expand buttons stay last.
        nIndex = GetCount();
        // Appending C to A, B and a temporary expand button moves the index from 3 to 2, giving A,
        // B, C, expand. A close or expand button being added itself goes to the very end.
        if (!IsSpecialButtonId(pControl->GetID()))
        {
            while (nIndex > 0 && m_arrControls[nIndex - 1]->IsTemporary() &&
                   IsSpecialButtonId(m_arrControls[nIndex - 1]->GetID()))
                nIndex--;
        }
    }
    // The caller's reference passes to the collection. None is added here, and Remove or the
    // destructor releases it.
    m_arrControls.InsertAt(nIndex, pControl);
    OnControlAdded(pControl);
    return pControl;
}

CQKVControl* CQKVControls::InsertCopy(CQKVControl* pControl, int nIndex, BOOL bRecursive)
{
    if (!pControl)
        return NULL;
    // Cloning through the runtime class keeps the exact derived class of the source.
    CQKVControl* pCopy = dynamic_cast<CQKVControl*>(pControl->GetRuntimeClass()->CreateObject());
    if (!pCopy)
        return NULL;
    // Inserted before Copy runs, so that the new control already has its parent and collection
    // while it takes over the contents.
    InsertControlAt(pCopy, nIndex);
    pCopy->Copy(pControl, bRecursive);
    return pCopy;
}

CQKVControl* CQKVControls::AddControl(CQKVControl* pControl, int nId, LPCTSTR lpszParameter, int nBefore,
                                      BOOL bTemporary)
{
    if (!pControl)
        return NULL;
    // Parameter, temporary flag and id are set before insertion, because InsertControlAt looks at
    // the id and then lets the bar react to the finished control.
    pControl->m_strParameter = lpszParameter ? lpszParameter : _T("");
    pControl->m_bTemporary = bTemporary;
    // A control that comes with an action keeps it, and nId is then ignored.
    if (!pControl->GetAction())
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        CQKVControlAction* pAction = pCommandBars ? pCommandBars->LookupAction(nId) : NULL;
        if (pAction)
        {
            pControl->SetAction(pAction);
        }
        else if (!pCommandBars || !pCommandBars->IsActionsEnabled() || nId <= 0 || nId > 0xFFFFFFE ||
                 (nId >= 9100 && nId <= 9299) || (nId >= 35000 && nId <= 35003))
        {
            // These ids get no new action: values outside 1 to 0xFFFFFFE, the two reserved ranges,
            // and any id when actions are off or there are no command bars. The window list
            // placeholder 35000 is one case. An action already registered for such an id is still
            // used, since LookupAction is asked first.
            pControl->SetID(nId);
        }
        else
        {
            pControl->SetAction(pCommandBars->FindAction(nId));
        }
    }
    return InsertControlAt(pControl, nBefore);
}

// Offers the site the chance to supply its own popup bar and otherwise creates a standard one. The
// reference returned belongs to the caller, who has to release it.
CQKVCommandBar* CQKVControls::CreatePopupBarFor(int nId, LPCTSTR lpszCaption)
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CWnd* pSite = pCommandBars ? pCommandBars->GetSite() : (m_pParent ? m_pParent->GetSite() : NULL);
    CQKVCommandBar* pBar = NULL;
    if (pSite && pSite->GetSafeHwnd())
    {
        // The request holds only a pointer to this text, so the string must live until SendMessage
        // returns.
        CString strCaption(lpszCaption);
        StripMnemonics(strCaption);
        QKV_MAKEBAR_REQUEST request;
        ZeroMemory(&request, sizeof(request));
        request.bPopup = TRUE;
        request.lpcstrCaption = strCaption;
        request.nID = (UINT)nId;
        if (pSite->SendMessage(QKVWM_MAKEBAR, 0, (LPARAM)&request) != 0 && request.pCommandBar)
        {
            // A bar handed over comes with a reference. If it is not a popup bar it is released
            // here, and the standard bar takes its place.
            if (request.pCommandBar->IsPopupBar())
                pBar = request.pCommandBar;
            else
                request.pCommandBar->InternalRelease();
        }
    }
    if (!pBar)
        pBar = CQKVPopupBar::CreatePopupBar(pCommandBars);
    return pBar;
}

CQKVControl* CQKVControls::Add(int nType, int nId, LPCTSTR lpszParameter, int nBefore, BOOL bTemporary)
{
    // Returns NULL for a type that cannot be created, so the result has to be checked before use.
    CQKVControl* pControl = CreateControlOfType(nType, nId, NULL, NULL, FALSE);
    if (!pControl)
        return NULL;
    return AddControl(pControl, nId, lpszParameter, nBefore, bTemporary);
}

// The control of a type. A popup gets its bar: for Add, filled from the menu resource of its id when one
// loads; for a menu item, from the item's submenu.
CQKVControl* CQKVControls::CreateControlOfType(int nType, int nId, LPCTSTR lpszCaption, CMenu* pSubMenu,
                                               BOOL bFromMenu)
{
    switch (nType)
    {
    // What an id stands for depends on where it comes from, which is why bFromMenu is passed
    // along.
    case qkvControlTypeButton:
        // The ids of the generated lists make their placeholders.
        if (nId == QKV_ID_WINDOWLIST)
            return (CQKVControl*)RUNTIME_CLASS(CQKVControlWindowList)->CreateObject();
        if (nId == QKV_ID_WORKSPACE_ACTIONS)
            return (CQKVControl*)RUNTIME_CLASS(CQKVControlWorkspaceActions)->CreateObject();
        // The id alone is not enough, since it is also the first of the verb command ids. The
        // exact caption marks the placeholder.
        if (bFromMenu && nId == QKV_ID_OLE_VERB_FIRST && lpszCaption && CString(lpszCaption) == QKV_OLE_VERBS_CAPTION)
            return (CQKVControl*)RUNTIME_CLASS(CQKVControlOleItems)->CreateObject();
        if (nId == QKV_ID_TOOLBARLIST)
            return (CQKVControl*)RUNTIME_CLASS(CQKVControlToolbars)->CreateObject();
        // In a menu the id of the first recent file stands for the whole list. Through Add the
        // same id makes a plain button, which CQKVControlRecentFileList needs for its own items;
        // otherwise it would create placeholders without end.
        if (bFromMenu ? nId == ID_FILE_MRU_FILE1 : nId == QKV_ID_FILE_MRU)
            return (CQKVControl*)RUNTIME_CLASS(CQKVControlRecentFileList)->CreateObject();
        return (CQKVControl*)RUNTIME_CLASS(CQKVControlButton)->CreateObject();
    case qkvControlTypePopup:
    case qkvControlTypeButtonPopup:
    case qkvControlTypeSplitPopup:
    {
        CQKVControlPopup* pPopup = CQKVControlPopup::CreatePopup(nType);
        CString strCaption(lpszCaption);
        CMenu menu;
        CMenu* pFill = pSubMenu;
        // The resource is expected to hold one top-level entry: its text becomes the caption and
        // its submenu fills the bar. The menu object is freed on return, so the bar is loaded
        // before that.
        if (!bFromMenu && nId > 0 && QKVGetResourceManager()->LoadMenu(&menu, nId) && menu.GetMenuItemCount() > 0)
        {
            menu.GetMenuString(0, strCaption, MF_BYPOSITION);
            pFill = menu.GetSubMenu(0);
            pPopup->SetCaption(strCaption);
        }
        else if (bFromMenu && !pSubMenu && nId > 0 && QKVGetResourceManager()->LoadMenu(&menu, nId) &&
                 menu.GetMenuItemCount() > 0)
        {
            // A menu item without a submenu takes its contents from the resource of its id but
            // keeps the caption of the menu item, which AddMenuItem applies later.
            pFill = menu.GetSubMenu(0);
        }
        CQKVCommandBar* pBar = CreatePopupBarFor(nId, strCaption);
        if (pBar)
        {
            if (bFromMenu)
                pBar->SetTitle(lpszCaption);
            // Without a submenu the popup keeps the bar as the site or CreatePopupBar supplied it.
            if (pFill)
                pBar->LoadMenu(pFill);
            pPopup->SetCommandBar(pBar);
            // Gives up the reference from CreatePopupBarFor now that the popup has been handed the
            // bar.
            pBar->InternalRelease();
        }
        return pPopup;
    }
    case qkvControlTypeLabel:
        return (CQKVControl*)RUNTIME_CLASS(CQKVControlLabel)->CreateObject();
    case qkvControlTypeCheckBox:
        return (CQKVControl*)RUNTIME_CLASS(CQKVControlCheckBox)->CreateObject();
    case qkvControlTypeRadioButton:
        return (CQKVControl*)RUNTIME_CLASS(CQKVControlRadioButton)->CreateObject();
    case qkvControlTypeComboBox:
        // Created directly because its constructor is handed the command bars, which creation
        // through the runtime class could not do.
        return new CQKVControlComboBox(GetCommandBars());
    case qkvControlTypeEdit:
        return (CQKVControl*)RUNTIME_CLASS(CQKVControlEdit)->CreateObject();
    case qkvControlTypeGallery:
        return (CQKVControl*)RUNTIME_CLASS(CQKVControlGallery)->CreateObject();
    case qkvControlTypeCustom:
        return (CQKVControl*)RUNTIME_CLASS(CQKVControlCustom)->CreateObject();
    }
    return NULL;
}

CQKVControl* CQKVControls::SetControlType(CQKVControl* pControl, int nType)
{
    // A control of another collection is refused, since its index would mean nothing here.
    if (!pControl || pControl->m_pControls != this)
        return NULL;
    int nOld = pControl->GetType();
    BOOL bOldPopup = nOld >= qkvControlTypePopup && nOld <= qkvControlTypeSplitPopup;
    BOOL bNewPopup = nType >= qkvControlTypePopup && nType <= qkvControlTypeSplitPopup;
    // From one popup type to another the same object stays, together with its bar. The range tests
    // rely on the popup types having values between qkvControlTypePopup and
    // qkvControlTypeSplitPopup.
    if (bOldPopup && bNewPopup)
    {
        pControl->SetType(nType);
        if (m_pParent)
            m_pParent->DelayLayout();
        return pControl;
    }
    // Any other change needs a new object. It goes in right behind the old one and moves into its
    // place when that is removed. Callers must carry on with the returned pointer, because the old
    // control's reference is released.
    CQKVControl* pNew = Add(nType, 0, NULL, pControl->GetIndex() + 1, FALSE);
    if (!pNew)
        return NULL;
    pNew->Copy(pControl);
    // Sets the type once more in case Copy brought the old one over.
    pNew->SetType(nType);
    Remove(pControl);
    return pNew;
}

CQKVControl* CQKVControls::SetControlTypeAt(int nIndex, int nType)
{
    return SetControlType(GetAt(nIndex), nType);
}

// ---------------------------------------------------------------------------------------------------------------
// Removing

void CQKVControls::Remove(CQKVControl* pControl)
{
    // Controls of another collection and controls that IsControlKept protects are left alone
    // without a message.
    if (!pControl || pControl->m_pControls != this || IsControlKept(pControl))
        return;
    int nIndex = -1;
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrControls[i] == pControl)
        {
            nIndex = i;
            break;
        }
    }
    if (nIndex < 0)
        return;
    // The selection has to go while the index still points at this control. After the removal the
    // same index would mean its neighbour.
    if (m_pParent && m_pParent->GetSelectedIndex() == nIndex)
        m_pParent->ClearSelection();
    // Taken out of the array first, so that the renumbering in OnControlRemoved sees only the
    // controls that stay.
    m_arrControls.RemoveAt(nIndex);
    OnControlRemoved(pControl);
    pControl->SetParent(NULL);
    // Comes last, as it may destroy the control.
    pControl->InternalRelease();
}

void CQKVControls::RemoveAt(int nIndex)
{
    Remove(GetAt(nIndex));
}

void CQKVControls::RemoveAll()
{
    for (int i = GetCount() - 1; i >= 0; i--)
    {
        // The index is tested again because a removal calls out to the control and the bar, which
        // may shrink the array further.
        if (i < GetCount() && !IsControlKept(m_arrControls[i]))
            Remove(m_arrControls[i]);
    }
}

void CQKVControls::OnControlAdded(CQKVControl* pControl)
{
    (void)pControl;
    RefreshIndexes();
}

void CQKVControls::OnControlRemoved(CQKVControl* pControl)
{
    // The collection is cleared before OnRemoved and the parent after it, so the control can still
    // reach its bar while it cleans up but no longer counts as a member.
    pControl->m_pControls = NULL;
    pControl->OnRemoved();
    pControl->m_pParent = NULL;
    RefreshIndexes();
}

void CQKVControls::RefreshIndexes()
{
    // m_nIndex must equal the position in the array, since the list placeholders insert and remove
    // relative to it. One insertion can shift many controls, so the whole array is gone through.
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        pControl->m_nIndex = i;
        pControl->m_pControls = this;
        pControl->SetParent(m_pParent);
    }
    // The bar is told only when all controls agree with the array again.
    if (m_pParent)
        m_pParent->OnControlsChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Finding

CQKVControl* CQKVControls::FindControl(int nType, int nId, BOOL bVisible, BOOL bRecursive) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        // The value qkvControlTypeAny and the id -1 act as wildcards.
        if ((nType == qkvControlTypeAny || pControl->GetType() == nType) && (nId == -1 || pControl->GetID() == nId) &&
            (!bVisible || pControl->IsVisible()))
            return pControl;
        // The search goes into a popup's bar before it moves on to the next control, and it does
        // so even if the popup itself is hidden. A control found there belongs to another
        // collection, so its index does not apply to this one.
        if (bRecursive && pControl->GetCommandBar())
        {
            CQKVControl* pFound =
                pControl->GetCommandBar()->GetControls()->FindControl(nType, nId, bVisible, bRecursive);
            if (pFound)
                return pFound;
        }
    }
    return NULL;
}

CQKVControl* CQKVControls::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        // Where rectangles overlap, the control that comes first in the collection wins.
        if (pControl->IsVisible() && pControl->GetRect().PtInRect(point))
            return pControl;
    }
    return NULL;
}

int CQKVControls::GetVisibleCount(BOOL bStrict) const
{
    int nCount = 0;
    // The argument names hide flags to overlook: unless bStrict is set, a control hidden only by
    // qkvHideWrap still counts. GetVisibleAt uses the same test, so positions from 0 to the count
    // minus 1 are valid there.
    for (int i = 0; i < GetCount(); i++)
        nCount += m_arrControls[i]->IsVisible(bStrict ? 0 : qkvHideWrap) ? 1 : 0;
    return nCount;
}

CQKVControl* CQKVControls::GetVisibleAt(int nIndex, BOOL bStrict) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        // nIndex is counted down only at visible controls. With the second of three hidden,
        // position 1 returns the third.
        if (m_arrControls[i]->IsVisible(bStrict ? 0 : qkvHideWrap) && nIndex-- == 0)
            return m_arrControls[i];
    }
    return NULL;
}

int CQKVControls::GetNext(int nIndex, int nDirection, BOOL bSkipFocusless, BOOL bSkipTemporary, BOOL bStrict) const
{
    int nCount = GetCount();
    if (nCount == 0)
        return -1;
    // Controls hidden by scrolling can still be reached, and unless bStrict is set so can those
    // hidden by qkvHideExpand.
    DWORD dwSkip = bStrict ? qkvHideScroll : (qkvHideScroll | qkvHideExpand);
    int nStart = nIndex;
    int nWraps = 0;
    // A start of -1 means no current control: forward begins at 0, backward at the last one. From
    // a real start the search goes round, so index 2 of three moves forward to 0.
    int i = (nIndex == -1 && nDirection < 0) ? nCount - 1 : nIndex + nDirection;
    for (;;)
    {
        if (i >= nCount)
        {
            // Without a current control the search ends at the edge. Otherwise a second wrap ends
            // it, which is needed when the walk never lands on the start, for example because
            // nIndex lies beyond the last control.
            if (nStart == -1 || ++nWraps > 1)
                return -1;
            i = 0;
        }
        else if (i < 0)
        {
            if (nStart == -1 || ++nWraps > 1)
                return -1;
            i = nCount - 1;
        }
        CQKVControl* pControl = m_arrControls[i];
        BOOL bSelectable = pControl->IsVisible(dwSkip) &&
                           !(bSkipFocusless && (pControl->GetFlags() & qkvControlFlagSkipFocus)) &&
                           !(bSkipTemporary && pControl->IsTemporary());
        // Once back at the start, the control itself is the answer if it can be selected,
        // otherwise there is none.
        if (i == nStart)
            return bSelectable ? i : -1;
        if (bSelectable)
            return i;
        i += nDirection;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Copies and original controls

void CQKVControls::Copy(CQKVControls* pControls, BOOL bRecursive)
{
    if (!pControls || pControls == this)
        return;
    // Controls that IsControlKept protects survive this, and the copies are placed with them.
    RemoveAll();
    for (int i = 0; i < pControls->GetCount(); i++)
    {
        CQKVControl* pControl = pControls->GetAt(i);
        // Temporary controls are left out because their placeholders create them again at the next
        // layout.
        if (!pControl->IsTemporary())
            InsertCopy(pControl, -1, bRecursive);
    }
    CQKVOriginalControls* pOriginal = pControls->GetOriginalControls();
    if (pOriginal)
    {
        CQKVOriginalControls* pCopy = new CQKVOriginalControls();
        // The new collection has no bar, so it needs the command bars before Copy creates controls
        // in it. The originals are copied in full depth whatever bRecursive says.
        pCopy->m_pCommandBars = GetCommandBars();
        pCopy->Copy(pOriginal, TRUE);
        SetOriginalControls(pCopy);
    }
    else
    {
        SetOriginalControls(NULL);
    }
}

// Takes a deep copy of the present state, without temporary controls, as the later standard for
// IsChanged. An earlier copy is replaced.
void CQKVControls::CreateOriginalControls()
{
    CQKVOriginalControls* pOriginal = new CQKVOriginalControls();
    pOriginal->m_pCommandBars = GetCommandBars();
    for (int i = 0; i < GetCount(); i++)
    {
        if (!m_arrControls[i]->IsTemporary())
            pOriginal->InsertCopy(m_arrControls[i], -1, TRUE);
    }
    SetOriginalControls(pOriginal);
}

void CQKVControls::SetOriginalControls(CQKVOriginalControls* pOriginalControls)
{
    // Passing the same collection again must not release it, as it would then be kept without a
    // reference.
    if (m_pOriginalControls == pOriginalControls)
        return;
    if (m_pOriginalControls)
        m_pOriginalControls->InternalRelease();
    // Takes over the caller's reference without adding one. The next call or the destructor
    // releases it.
    m_pOriginalControls = pOriginalControls;
}

BOOL CQKVControls::IsChanged() const
{
    // Without originals there is nothing to compare with, so the collection counts as changed.
    if (!m_pOriginalControls)
        return TRUE;
    // Temporary controls are filtered out on both sides before the comparison by position. A,
    // generated item, B therefore matches the originals A, B, while B, A counts as changed.
    CArray<CQKVControl*, CQKVControl*> arrMine, arrOriginal;
    for (int i = 0; i < GetCount(); i++)
        if (!m_arrControls[i]->IsTemporary())
            arrMine.Add(m_arrControls[i]);
    for (int i = 0; i < m_pOriginalControls->GetCount(); i++)
        if (!m_pOriginalControls->GetAt(i)->IsTemporary())
            arrOriginal.Add(m_pOriginalControls->GetAt(i));
    if (arrMine.GetSize() != arrOriginal.GetSize())
        return TRUE;
    for (int i = 0; i < arrMine.GetSize(); i++)
        if (!arrMine[i]->Compare(arrOriginal[i]))
            return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Menus

BOOL CQKVControls::LoadMenu(CMenu* pMenu)
{
    // Items are added to whatever the collection already holds; nothing is cleared first.
    if (!pMenu || !::IsMenu(pMenu->GetSafeHmenu()))
        return FALSE;
    BOOL bBeginGroup = FALSE;
    int nCount = (int)pMenu->GetMenuItemCount();
    for (int i = 0; i < nCount; i++)
    {
        MENUITEMINFO info = {sizeof(MENUITEMINFO)};
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfo(pMenu->GetSafeHmenu(), i, TRUE, &info))
            continue;
        // A separator makes no control but sets the group flag for the next one. An entry with
        // neither an id nor a submenu is treated the same way.
        if ((info.fType & MFT_SEPARATOR) || (info.wID == 0 && info.hSubMenu == NULL))
        {
            bBeginGroup = TRUE;
            continue;
        }
        CQKVControl* pControl = AddMenuItem(pMenu, i);
        // Leaves bBeginGroup as it is, so a separator in front of a skipped item carries over to
        // the next control that is made.
        if (!pControl)
            continue;
        if (info.fType & (MFT_MENUBARBREAK | MFT_MENUBREAK))
        {
            pControl->SetFlags(pControl->GetFlags() | qkvControlFlagNewRow);
            // Both break styles start a new row, but only the one with a bar also starts a group.
            if (info.fType & MFT_MENUBARBREAK)
                bBeginGroup = TRUE;
        }
        if (bBeginGroup)
            pControl->SetBeginGroup(TRUE);
        bBeginGroup = FALSE;
        // The menu's checked and disabled state is used only for a control that stands alone,
        // because an action may be shared with other bars.
        if (!pControl->GetAction())
        {
            if (info.fState & MFS_CHECKED)
                pControl->SetChecked(TRUE);
            if (info.fState & (MFS_DISABLED | MFS_GRAYED))
                pControl->SetEnabled(FALSE);
        }
    }
    return TRUE;
}

// Turns the item at nIndex of a menu into a control at the end of the collection: a button, or a popup
// for a submenu (whose id follows a tab in its text). The site may make the control itself or change
// its type, id and caption through QKVWM_MAKECONTROL, and hears of the finished control through
// QKVWM_CONTROLMADE; commands with an action get it, so one action serves every bar showing the command.
// NULL for a placeholder item or when no control can be made.
CQKVControl* CQKVControls::AddMenuItem(CMenu* pMenu, int nIndex)
{
    HMENU hMenu = pMenu->GetSafeHmenu();
    MENUITEMINFO info = {sizeof(MENUITEMINFO)};
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
    if (!::GetMenuItemInfo(hMenu, nIndex, TRUE, &info))
        return NULL;
    HMENU hSubMenu = info.hSubMenu;
    int nId = hSubMenu ? 0 : (int)info.wID;
    if (!hSubMenu && info.wID == 0xFF00)
        return NULL;
    // Looked up by position, counting a disabled default item as well. Without a default item the
    // call returns -1, which equals no index.
    BOOL bDefault = ::GetMenuDefaultItem(hMenu, TRUE, GMDI_USEDISABLED) == (UINT)nIndex;

    CString strCaption;
    QKVGetResourceManager()->GetMenuString(pMenu, nIndex, strCaption, MF_BYPOSITION);
    if (strCaption.GetLength() > 1024)
        strCaption = strCaption.Left(1024);
    // Only a submenu's text is split here. In a plain item the part after the tab, as in
    // "Save\tCtrl+S", stays in the caption.
    if (hSubMenu)
    {
        // "Text\t120": the number after the tab is the popup's id.
        int nTab = strCaption.Find(_T('\t'));
        if (nTab >= 0)
        {
            // A text without a tab leaves the id at 0, and so does a tab followed by something
            // that is not a number.
            nId = _ttoi(strCaption.Mid(nTab + 1));
            strCaption = strCaption.Left(nTab);
        }
    }

    QKV_MAKECONTROL_REQUEST request;
    ZeroMemory(&request, sizeof(request));
    request.nID = nId;
    request.bToolBar = FALSE;
    request.nIndex = nIndex;
    request.pMenu = pMenu;
    request.pCommandBar = m_pParent;
    request.lpszCaption = strCaption;
    request.controlType = hSubMenu ? qkvControlTypePopup : qkvControlTypeButton;
    request.buttonStyle = 0;

    CQKVCommandBars* pCommandBars = GetCommandBars();
    CWnd* pSite = pCommandBars ? pCommandBars->GetSite() : (m_pParent ? m_pParent->GetOwnerSite() : NULL);
    // A site without a window cannot receive messages and is treated as no site.
    if (pSite && !pSite->GetSafeHwnd())
        pSite = NULL;

    CQKVControl* pControl = NULL;
    if (pSite && pSite->SendMessage(QKVWM_MAKECONTROL, 0, (LPARAM)&request) != 0)
    {
        // The id and caption of the request are taken over only when the site answers with a
        // nonzero value. The type and style are read from the request in either case.
        strCaption = request.lpszCaption;
        nId = request.nID;
        pControl = request.pControl;
    }
    if (!pControl)
    {
        // A site that asks for a custom control must supply the object itself, since nothing is
        // created for that type here. The item is skipped otherwise.
        int nType = request.controlType;
        if (nType == qkvControlTypeButton)
            pControl = CreateControlOfType(nType, nId, strCaption, NULL, TRUE);
        else if (nType >= qkvControlTypePopup && nType <= qkvControlTypeSplitPopup)
            pControl = CreateControlOfType(nType, nId, strCaption, CMenu::FromHandle(hSubMenu), TRUE);
        else if (nType != qkvControlTypeCustom)
            pControl = CreateControlOfType(nType, nId, strCaption, NULL, TRUE);
        if (!pControl)
            return NULL;
    }

    // Applied to controls made by the site as well, so request.controlType has to describe the
    // object that was supplied.
    pControl->SetType(request.controlType);
    if (request.buttonStyle != pControl->GetOwnStyle())
        pControl->SetStyle(request.buttonStyle);
    pControl->SetTag(info.dwItemData);

    if (!pControl->GetAction())
    {
        CQKVControlAction* pAction = pCommandBars ? pCommandBars->LookupAction(nId) : NULL;
        if (!pAction && pCommandBars && pCommandBars->IsActionsEnabled() && nId >= 1 && nId <= 0xFFFFFFE)
            pAction = pCommandBars->FindAction(nId);
        if (pAction)
        {
            pControl->SetAction(pAction);
            // The first menu that shows a command names an action without a caption. Later menus
            // leave that text alone.
            if (pAction->GetCaption().IsEmpty())
                pAction->SetCaption(strCaption);
        }
        else
        {
            // Without an action the control holds id and caption itself.
            pControl->SetID(nId);
            pControl->SetCaption(strCaption);
        }
    }
    if (bDefault)
        pControl->SetDefaultItem(TRUE);

    // From here the collection holds the reference, and the pointer returned below is not the
    // caller's to release.
    AppendControl(pControl);
    // The window is tested again because the site's handler and the bar have run in the meantime
    // and may have destroyed it.
    if (pSite && ::IsWindow(pSite->GetSafeHwnd()))
    {
        request.pControl = pControl;
        pSite->SendMessage(QKVWM_CONTROLMADE, 0, (LPARAM)&request);
    }
    return pControl;
}
