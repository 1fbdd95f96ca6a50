/*
 * Keeps the ribbon bar's controls and its quick access controls in step, and supplies the buttons,
 * menu commands and overflow popup of the quick access toolbar. A quick access control sits in two
 * collections at once, its own list and the bar's, and holds a reference for each. Adding to the
 * quick access list inserts into the bar's list, and a removal from either side is carried to the
 * other, with the order of steps stopping the two from calling each other endlessly. The menu
 * commands switch a default control on or off in that list and then have the bar laid out again.
 */
#include "ribbon/QKVRibbonControls.h"

#include <framework/Archive.h>

#include "commandbars/bars/QKVCommandBars.h"
#include "common/QKVPropExchangeArchive.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonPaintManager.h"

IMPLEMENT_DYNCREATE(CQKVRibbonControls, CQKVControls)
IMPLEMENT_DYNCREATE(CQKVRibbonQuickAccessControls, CQKVControls)
IMPLEMENT_SERIAL(CQKVRibbonBarControlQuickAccessPopup, CQKVControlPopup, QKV_CONTROL_SCHEMA)
IMPLEMENT_DYNCREATE(CQKVRibbonBarMorePopupToolBar, CQKVPopupToolBar)

// ---------------------------------------------------------------------------------------------------------------
// The ribbon's collection

CQKVRibbonControls::CQKVRibbonControls()
{
}

CQKVRibbonBar* CQKVRibbonControls::GetRibbonBar() const
{
    return dynamic_cast<CQKVRibbonBar*>(m_pParent);
}

// Tells which controls belong to the bar's plain list for copying and storing. Temporary controls,
// those of a group and those the bar manages separately are left out.
BOOL CQKVRibbonControls::IsControlStored(CQKVControl* pControl) const
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (pControl->IsTemporary() || pControl->GetRibbonGroup())
        return FALSE;
    // Without a ribbon bar there are no special controls to exclude, so the first test decides
    // alone.
    if (!pRibbonBar)
        return TRUE;
    return pControl != pRibbonBar->GetSystemButton() && !pRibbonBar->IsQuickAccessControl(pControl) &&
           pControl != (CQKVControl*)pRibbonBar->GetControlTab() &&
           pControl != pRibbonBar->GetScrollButton(TRUE) && pControl != pRibbonBar->GetScrollButton(FALSE);
}

void CQKVRibbonControls::Copy(CQKVControls* pControls, BOOL bRecursive)
{
    // The self test matters because RemoveAll would empty the source.
    if (!pControls || pControls == this)
        return;
    RemoveAll();
    CQKVRibbonControls* pOther = dynamic_cast<CQKVRibbonControls*>(pControls);
    for (int i = 0; i < pControls->GetCount(); i++)
    {
        CQKVControl* pControl = pControls->GetAt(i);
        // The source collection judges its own controls, since the special ones are those of its
        // bar and not of this one. A source of another class can be filtered by the temporary flag
        // alone.
        if (pOther ? pOther->IsControlStored(pControl) : !pControl->IsTemporary())
            InsertCopy(pControl, -1, bRecursive);
    }
}

// True for controls that the bar or a group refers to directly as part of its own structure; such
// controls are taken out through RemoveKept.
BOOL CQKVRibbonControls::IsControlKept(CQKVControl* pControl) const
{
    if (dynamic_cast<CQKVRibbonGroupOption*>(pControl) || dynamic_cast<CQKVRibbonGroupControlPopup*>(pControl))
    {
        CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pControl->GetRibbonGroup();
        // The class alone does not decide: the control must be the very option button or popup
        // that its group points to.
        if (pGroup && (pControl == (CQKVControl*)pGroup->GetControlGroupOption() ||
                       pControl == (CQKVControl*)pGroup->GetControlGroupPopup()))
            return TRUE;
    }
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (!pRibbonBar)
        return FALSE;
    return pControl == (CQKVControl*)pRibbonBar->GetControlTab() || pControl == pRibbonBar->GetControlQuickAccess() ||
           pControl == pRibbonBar->GetControlQuickAccessMore() || pControl == pRibbonBar->GetScrollButton(TRUE) ||
           pControl == pRibbonBar->GetScrollButton(FALSE);
}

void CQKVRibbonControls::OnControlRemoved(CQKVControl* pControl)
{
    // Must come before the quick access removal below. That removal ends in
    // CQKVRibbonQuickAccessControls::OnControlRemoved, which calls back into this collection as
    // long as the control still names it as its owner.
    pControl->SetControls(NULL);
    if (CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pControl->GetRibbonGroup())
        pGroup->DetachControl(pControl);
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (pRibbonBar)
    {
        // The bar's pointer to the system button is cleared so that it does not outlive the
        // control's place in the list.
        if (pRibbonBar->GetSystemButton() == pControl)
            pRibbonBar->SetSystemButton(NULL);
        if (pRibbonBar->GetQuickAccessControls()->Contains(pControl))
            pRibbonBar->GetQuickAccessControls()->Remove(pControl);
    }
    CQKVControls::OnControlRemoved(pControl);
}

// Takes out a control without telling its group, the system button slot or the quick access list.
// A control that is not in the list is ignored.
void CQKVRibbonControls::RemoveKept(CQKVControl* pControl)
{
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrControls[i] != pControl)
            continue;
        // Done while index i still means this control; after RemoveAt it would mean the one that
        // follows.
        if (m_pParent && m_pParent->GetSelectedIndex() == i)
            m_pParent->ClearSelection();
        m_arrControls.RemoveAt(i);
        // Names the base class on purpose: the override here would detach the control from its
        // group and from the quick access list.
        CQKVControls::OnControlRemoved(pControl);
        // The parent is cleared before the release, since that may be the last reference.
        pControl->SetParent(NULL);
        pControl->InternalRelease();
        return;
    }
}

// Lets an owner take its control out of whatever collection holds it; a collection that is not a
// ribbon one uses the ordinary Remove.
void CQKVRibbonControls::RemoveFrom(CQKVControls* pControls, CQKVControl* pControl)
{
    if (!pControls)
        return;
    if (CQKVRibbonControls* pRibbonControls = dynamic_cast<CQKVRibbonControls*>(pControls))
        pRibbonControls->RemoveKept(pControl);
    else
        pControls->Remove(pControl);
}

// ---------------------------------------------------------------------------------------------------------------
// Quick access controls

CQKVRibbonQuickAccessControls::CQKVRibbonQuickAccessControls()
{
}

CQKVRibbonBar* CQKVRibbonQuickAccessControls::GetRibbonBar() const
{
    return dynamic_cast<CQKVRibbonBar*>(m_pParent);
}

BOOL CQKVRibbonQuickAccessControls::Contains(CQKVControl* pControl) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrControls[i] == pControl)
            return TRUE;
    }
    return FALSE;
}

// Finds a visible control standing for the same command, by id, type and runtime class together,
// not by pointer. A control already in the list can therefore match itself.
CQKVControl* CQKVRibbonQuickAccessControls::FindDuplicate(CQKVControl* pControl) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* p = m_arrControls[i];
        if (p->GetID() == pControl->GetID() && p->GetType() == pControl->GetType() &&
            p->GetRuntimeClass() == pControl->GetRuntimeClass() && p->IsVisible(qkvHideWrap))
            return p;
    }
    return NULL;
}

void CQKVRibbonQuickAccessControls::Remove(CQKVControl* pControl)
{
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrControls[i] == pControl)
        {
            // Leaves this list first. When the bar's collection then checks Contains it finds
            // nothing, and the removal does not come back here.
            m_arrControls.RemoveAt(i);
            OnControlRemoved(pControl);
            // Released last, because this reference keeps the control alive while the bar's
            // collection lets go of it.
            pControl->InternalRelease();
            return;
        }
    }
}

// Mirrors a control newly put in this list into the bar's collection at the matching place.
void CQKVRibbonQuickAccessControls::OnControlAdded(CQKVControl* pControl)
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (!pRibbonBar)
        return;
    int nIndex = 0;
    while (nIndex < GetCount() && m_arrControls[nIndex] != pControl)
        nIndex++;
    // The control now sits in two lists, and each gives up one reference on removal.
    pControl->InternalAddRef();
    // The system button, if there is one, comes first in the bar's list and shifts the quick
    // access controls by one: the third of them, index 2, goes to position 3.
    pRibbonBar->GetControls()->InsertControlAt(pControl, nIndex + (pRibbonBar->GetSystemButton() ? 1 : 0));
}

void CQKVRibbonQuickAccessControls::OnControlRemoved(CQKVControl* pControl)
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    // Skipped when the bar's collection began the removal, as it has already cleared the control's
    // owner by then.
    if (pRibbonBar && pControl->GetControls() == pRibbonBar->GetControls())
        pRibbonBar->GetControls()->Remove(pControl);
}

// Sets the parent and numbers nothing, because a control's index refers to its place in the bar's
// collection.
void CQKVRibbonQuickAccessControls::RefreshIndexes()
{
    for (int i = 0; i < GetCount(); i++)
        m_arrControls[i]->SetParent(m_pParent);
}

void CQKVRibbonQuickAccessControls::DoPropExchange(CQKVPropExchange* pPX)
{
    ExchangeControlList(pPX);
    // Binary layouts written before the default set was kept end with the list: what follows there is the
    // next bar's class record or the end of the stream, never the flag 0 or 1 that opens the keys below.
    if (CQKVPropExchangeArchive* pArchive = pPX->IsLoading() ? dynamic_cast<CQKVPropExchangeArchive*>(pPX) : NULL)
    {
        LONG nNext = 0;
        // Only a binary archive being loaded gets here, as pArchive is NULL otherwise. A next
        // value of 5, say, or the end of the data means that no default set follows, and the list
        // read above is all there is.
        if (!pArchive->PeekLong(nNext) || (nNext != FALSE && nNext != TRUE))
            return;
    }
    ExchangeOriginalControls(pPX);
}

// ---------------------------------------------------------------------------------------------------------------
// The two buttons of the quick access toolbar

namespace
{
CQKVRibbonPaintManager* RibbonPaintManagerOf(CQKVControl* pControl)
{
    return CQKVRibbonPaintManager::From(pControl->GetPaintManager());
}

CSize QuickAccessButtonSize(CQKVControl* pControl)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(pControl);
    int nHeight = pRibbon ? pRibbon->GetControlHeight() : 22;
    // Keeps a width to height ratio of 13 to 22: a height of 22 gives 13 and a height of 33 gives
    // 19, rounded down. The multiplication has to come first, since 13 / 22 in integers is 0.
    return CSize(nHeight * 13 / 22, nHeight);
}
} // namespace

CQKVRibbonBarControlQuickAccessPopup::CQKVRibbonBarControlQuickAccessPopup()
{
    m_controlType = qkvControlTypePopup;
    m_dwFlags = qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
    m_bTemporary = TRUE;
}

CQKVRibbonBar* CQKVRibbonBarControlQuickAccessPopup::GetRibbonBar() const
{
    return dynamic_cast<CQKVRibbonBar*>(m_pParent);
}

CSize CQKVRibbonBarControlQuickAccessPopup::GetSize(CDC* pDC)
{
    (void)pDC;
    return QuickAccessButtonSize(this);
}

void CQKVRibbonBarControlQuickAccessPopup::Draw(CDC* pDC)
{
    if (CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(this))
        pRibbon->DrawQuickAccessCustomizeButton(pDC, this);
}

BOOL CQKVRibbonBarControlQuickAccessPopup::OnSetPopup(BOOL bPopup)
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (bPopup && pRibbonBar)
    {
        // The bar builds the menu. Its reference is released once SetCommandBar has it, and with
        // no menu the button refuses to open before the base class is involved.
        CQKVPopupBar* pPopup = pRibbonBar->ShowContextMenu(this);
        SetCommandBar(pPopup);
        if (pPopup)
            pPopup->InternalRelease();
        if (!pPopup)
            return FALSE;
    }
    return CQKVControlPopup::OnSetPopup(bPopup);
}

CQKVRibbonBar::CControlQuickAccessMorePopup::CControlQuickAccessMorePopup()
{
    m_controlType = qkvControlTypePopup;
    m_dwFlags = qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
    m_bTemporary = TRUE;
}

CQKVRibbonBar* CQKVRibbonBar::CControlQuickAccessMorePopup::GetRibbonBar() const
{
    return dynamic_cast<CQKVRibbonBar*>(m_pParent);
}

CSize CQKVRibbonBar::CControlQuickAccessMorePopup::GetSize(CDC* pDC)
{
    (void)pDC;
    return QuickAccessButtonSize(this);
}

void CQKVRibbonBar::CControlQuickAccessMorePopup::Draw(CDC* pDC)
{
    if (CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(this))
        pRibbon->DrawQuickAccessMoreButton(pDC, this);
}

BOOL CQKVRibbonBar::CControlQuickAccessMorePopup::OnSetPopup(BOOL bPopup)
{
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    if (bPopup && pRibbonBar)
    {
        // Builds the overflow popup anew at each opening, so it reflects the controls that do not
        // fit at that moment. A NULL result is passed on, and the base class decides what to
        // return.
        CQKVPopupBar* pPopup = pRibbonBar->CreateMoreQuickAccessPopup();
        SetCommandBar(pPopup);
        if (pPopup)
            pPopup->InternalRelease();
    }
    return CQKVControlPopup::OnSetPopup(bPopup);
}

// ---------------------------------------------------------------------------------------------------------------
// The default commands of the quick access menu

CQKVRibbonBar::CControlQuickAccessCommand::CControlQuickAccessCommand(CQKVRibbonQuickAccessControls* pQuickAccessControls,
                                                                     CQKVControl* pDefault)
    : m_pQuickAccessControls(pQuickAccessControls), m_pDefault(pDefault), m_pQuickAccessControl(NULL)
{
    // The default control is held by reference for the life of the command. The quick access list
    // is a plain pointer and has to outlive it.
    if (m_pDefault)
        m_pDefault->InternalAddRef();
}

CQKVRibbonBar::CControlQuickAccessCommand::~CControlQuickAccessCommand()
{
    SetQuickAccessControl(NULL);
    if (m_pDefault)
        m_pDefault->InternalRelease();
}

// Records which toolbar control this command stands for, with NULL for none, and makes the check
// mark follow.
void CQKVRibbonBar::CControlQuickAccessCommand::SetQuickAccessControl(CQKVControl* pControl)
{
    // Held while the menu is open: the toolbar may lose the control meanwhile.
    if (pControl)
        pControl->InternalAddRef();
    // The old control is released after the new one gained its reference, so passing the same
    // control again cannot destroy it.
    if (m_pQuickAccessControl)
        m_pQuickAccessControl->InternalRelease();
    m_pQuickAccessControl = pControl;
    BOOL bChecked = pControl != NULL;
    if (GetChecked() != bChecked)
    {
        SetChecked(bChecked);
        RedrawParent(FALSE);
    }
}

void CQKVRibbonBar::CControlQuickAccessCommand::OnExecute()
{
    // Executing may close the menu and drop its hold on this command, so it keeps itself alive
    // until the last line.
    InternalAddRef();
    CQKVControlButton::OnExecute();
    if (m_pQuickAccessControls)
    {
        if (m_pQuickAccessControl)
        {
            // The command's own reference keeps the control valid through the removal; the next
            // call gives it up and clears the check mark.
            m_pQuickAccessControls->Remove(m_pQuickAccessControl);
            SetQuickAccessControl(NULL);
        }
        else if (m_pDefault)
        {
            // A copy goes on the toolbar and the default stays as it was, ready to be added again
            // after a removal.
            CQKVControl* pCopy = m_pQuickAccessControls->InsertCopy(m_pDefault, -1, TRUE);
            // The copy may carry the customise hiding flag from the default, which would keep it
            // off the toolbar. Clearing this one bit leaves the other hide flags alone.
            if (pCopy)
                pCopy->SetHideFlags(pCopy->GetHideFlags() & ~qkvHideCustomize);
        }
        if (CQKVCommandBar* pRibbon = m_pQuickAccessControls->GetParent())
            pRibbon->OnRecalcLayout();
    }
    InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// The overflow popup

CQKVRibbonBarMorePopupToolBar::CQKVRibbonBarMorePopupToolBar(CQKVRibbonBar* pRibbonBar) : m_pRibbonBar(pRibbonBar)
{
}

CSize CQKVRibbonBarMorePopupToolBar::GetIconSize() const
{
    // The overflow popup shows controls of the ribbon, so icon and button sizes come from the bar,
    // and from the base class if there is none.
    return m_pRibbonBar ? m_pRibbonBar->GetIconSize() : CQKVPopupToolBar::GetIconSize();
}

CSize CQKVRibbonBarMorePopupToolBar::GetButtonSize() const
{
    return m_pRibbonBar ? m_pRibbonBar->GetButtonSize() : CQKVPopupToolBar::GetButtonSize();
}

void CQKVRibbonBarMorePopupToolBar::FillBackground(CDC* pDC, const CRect& rcClient)
{
    CQKVRibbonPaintManager* pRibbon =
        CQKVRibbonPaintManager::From(GetPaintManager());
    // A theme without a ribbon part falls back to the ordinary popup background.
    if (pRibbon)
        pRibbon->FillMorePopupToolBar(pDC, this);
    else
        CQKVPopupToolBar::FillBackground(pDC, rcClient);
}
