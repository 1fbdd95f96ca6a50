/*
 * Keeps each ribbon group as a consecutive run on its host bar: the group's controls sit just
 * before its option button, and positions are worked out from that button's index.
 * CQKVRibbonGroups links a group to its tab, ribbon and host bar, and then OnGroupAdded puts the
 * option and popup buttons on the bar; controls can only join after that. The group and the host's
 * collection each hold their own reference to a control. Removal runs the other way, with
 * OnGroupRemoved called while the links still stand. Copying and loading rebuild the same
 * arrangement, and painting goes to the ribbon paint manager when there is one.
 */
#include "ribbon/QKVRibbonGroup.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>

#include "common/QKVPropExchange.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonPopups.h"
#include "ribbon/QKVRibbonTab.h"

// The Copy methods create groups and controls through their runtime class. A derived class
// therefore needs its own macro of this kind, or its copies come out as the base class.
IMPLEMENT_SERIAL(CQKVRibbonGroupOption, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonGroupControlPopup, CQKVControlPopup, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonGroup, CCmdTarget, QKV_CONTROL_SCHEMA)
IMPLEMENT_DYNCREATE(CQKVRibbonGroups, CCmdTarget)

namespace
{
// A null bar falls back to the global paint manager. The result can be NULL, and the callers then
// use the base class drawing or a fixed size.
CQKVRibbonPaintManager* RibbonPaintManagerOf(CQKVCommandBar* pBar)
{
    CQKVPaintManager* pPaintManager = pBar ? pBar->GetPaintManager() : CQKVPaintManager::GetGlobal();
    return CQKVRibbonPaintManager::From(pPaintManager);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Option button

CQKVRibbonGroupOption::CQKVRibbonGroupOption() : m_pGroup(NULL)
{
    m_dwFlags = qkvControlFlagNoMovable;
}

// The paint manager's one routine both measures (FALSE) and draws (TRUE), so size and picture
// can't drift apart. A button without a group, as after the group's destructor has cleared the
// link, behaves as an ordinary button.
CSize CQKVRibbonGroupOption::GetSize(CDC* pDC)
{
    if (!m_pGroup)
        return CQKVControlButton::GetSize(pDC);
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(m_pParent);
    return pRibbon ? pRibbon->DrawGroupOptionButton(pDC, this, FALSE) : CSize(15, 14);
}

void CQKVRibbonGroupOption::Draw(CDC* pDC)
{
    CQKVRibbonPaintManager* pRibbon = m_pGroup ? RibbonPaintManagerOf(m_pParent) : NULL;
    if (pRibbon)
        pRibbon->DrawGroupOptionButton(pDC, this, TRUE);
    else
        CQKVControlButton::Draw(pDC);
}

// ---------------------------------------------------------------------------------------------------------------
// Popup button of a collapsed group

CQKVRibbonGroupControlPopup::CQKVRibbonGroupControlPopup() : m_pGroup(NULL)
{
    m_controlType = qkvControlTypeButtonPopup;
    m_dwFlags = qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
    // SetCommandBar leaves the button holding the popup bar, so the reference from creation is
    // given back at once. OnSetPopup replaces this bar with a new one at each opening.
    SetCommandBar(CQKVPopupToolBar::CreatePopupToolBar(NULL));
    if (m_pCommandBar)
        m_pCommandBar->InternalRelease();
}

// The button may sit on the ribbon itself or on a popup that knows its ribbon, so each kind of
// parent is tried in turn. Without a parent, or on any other bar, the result is NULL and Copy then
// can't look up a group by id.
CQKVRibbonBar* CQKVRibbonGroupControlPopup::GetRibbonBar() const
{
    CQKVCommandBar* pParent = m_pParent;
    if (!pParent)
        return NULL;
    if (CQKVRibbonBar* pRibbonBar = dynamic_cast<CQKVRibbonBar*>(pParent))
        return pRibbonBar;
    if (CQKVRibbonTabPopupToolBar* pTabPopup = dynamic_cast<CQKVRibbonTabPopupToolBar*>(pParent))
        return pTabPopup->GetRibbonBar();
    if (CQKVRibbonGroupPopupToolBar* pGroupPopup = dynamic_cast<CQKVRibbonGroupPopupToolBar*>(pParent))
        return pGroupPopup->GetRibbonBar();
    if (CQKVRibbonBarMorePopupToolBar* pMorePopup = dynamic_cast<CQKVRibbonBarMorePopupToolBar*>(pParent))
        return pMorePopup->GetRibbonBar();
    return NULL;
}

CSize CQKVRibbonGroupControlPopup::GetSize(CDC* pDC)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(m_pParent);
    return pRibbon ? pRibbon->DrawGroupPopupButton(pDC, this, FALSE) : CQKVControlPopup::GetSize(pDC);
}

void CQKVRibbonGroupControlPopup::Draw(CDC* pDC)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(m_pParent);
    if (pRibbon)
        pRibbon->DrawGroupPopupButton(pDC, this, TRUE);
    else
        CQKVControlPopup::Draw(pDC);
}

void CQKVRibbonGroupControlPopup::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControlPopup::Copy(pControl, bRecursive);
    CQKVRibbonGroupControlPopup* pOther = dynamic_cast<CQKVRibbonGroupControlPopup*>(pControl);
    if (!pOther)
        return;
    // Three cases decide which group the copy opens. With both buttons on bars of different
    // ribbons, the group is looked up by id in this button's ribbon and may be NULL. If the
    // source's group lives on a popup, this ribbon's own group of that id is used. Otherwise both
    // buttons share the source's group pointer, which is also what happens when this button has no
    // parent yet.
    CQKVRibbonBar* pRibbonBar = GetRibbonBar();
    CQKVRibbonBar* pOtherRibbonBar = pOther->GetRibbonBar();
    CQKVRibbonGroup* pOtherGroup = pOther->m_pGroup;
    if (m_pParent && pOther->m_pParent && pRibbonBar != pOtherRibbonBar)
        m_pGroup = pRibbonBar ? pRibbonBar->FindGroup(pOther->GetID()) : NULL;
    else if (pRibbonBar && pOtherGroup && pOtherGroup->GetHostBar() != (CQKVCommandBar*)pRibbonBar)
        // The group of a button in a popup is the popup's copy, gone when the popup closes: the copy
        // opens the ribbon's own group of that id.
        m_pGroup = pRibbonBar->FindGroup(pOther->GetID());
    else
        m_pGroup = pOtherGroup;
}

BOOL CQKVRibbonGroupControlPopup::IsVisible(DWORD dwSkipFlags) const
{
    if (!CQKVControlPopup::IsVisible(dwSkipFlags))
        return FALSE;
    // A button follows its group's own visible flag, so copies of it placed elsewhere disappear
    // along with a hidden group. A button with no group is judged by the base class alone.
    return !(m_pGroup && !m_pGroup->GetVisible());
}

// Opening builds a new popup each time, so it shows the group as it is now. Closing only ends
// tracking; the old bar stays attached until the next opening replaces it.
BOOL CQKVRibbonGroupControlPopup::OnSetPopup(BOOL bPopup)
{
    m_bPopup = bPopup;
    if (bPopup)
    {
        CQKVCommandBars* pCommandBars = GetCommandBars();
        CQKVPopupToolBar* pPopup;
        if (m_pGroup)
            pPopup = new CQKVRibbonGroupPopupToolBar(m_pGroup);
        else
            pPopup = CQKVPopupToolBar::CreatePopupToolBar(pCommandBars);
        pPopup->SetCommandBars(pCommandBars);
        pPopup->EnableCustomization(FALSE);
        SetCommandBar(pPopup);
        // The creation reference is dropped before Popup is called, so from here on the popup
        // lives by the reference that SetCommandBar took.
        pPopup->InternalRelease();
        if (!pPopup->Popup(this, IsKeyboardSelected(GetSelected())))
        {
            // The open state was set before the attempt, so a popup that fails to show must put it
            // back, or the button would stay drawn as open.
            m_bPopup = FALSE;
            RedrawParent();
            return FALSE;
        }
    }
    else if (m_pCommandBar)
    {
        m_pCommandBar->SetTrackingMode(FALSE);
    }
    RedrawParent();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Group

CQKVRibbonGroup::CQKVRibbonGroup()
    : m_nId(-1), m_nIconId(-1), m_bShowOptionButton(FALSE), m_bControlsGrouping(FALSE), m_bControlsCentering(FALSE),
      m_bVisible(TRUE), m_bReduced(FALSE), m_nAllowReduceLevels(4), m_nGroupedRowMode(2), m_nIndex(-1), m_pGroups(NULL),
      m_pRibbonBar(NULL), m_pHostBar(NULL), m_pLayoutInfo(NULL)
{
    // Both buttons exist for the whole life of the group, on a bar or not, and the group keeps the
    // references from their creation until its destructor. Code here can therefore use them
    // without a null check.
    m_pControlGroupOption = new CQKVRibbonGroupOption();
    m_pControlGroupOption->SetGroup(this);
    m_pControlGroupPopup = new CQKVRibbonGroupControlPopup();
    m_pControlGroupPopup->SetGroup(this);
    m_pControlGroupPopup->SetRibbonStyle(qkvStyleIconAboveCaption);
}

// The host bar must still exist, or the links must have been cleared with SetGroupsLink, because
// RemoveAll reaches the bar's controls through a plain pointer. The buttons may outlive the group
// if someone else holds them, so their pointers back to it are cleared before they are released.
CQKVRibbonGroup::~CQKVRibbonGroup()
{
    RemoveAll();
    delete m_pLayoutInfo;
    m_pControlGroupOption->SetGroup(NULL);
    m_pControlGroupOption->InternalRelease();
    m_pControlGroupPopup->SetGroup(NULL);
    m_pControlGroupPopup->InternalRelease();
}

void CQKVRibbonGroup::SetGroupsLink(CQKVRibbonGroups* pGroups, CQKVRibbonBar* pRibbonBar, CQKVCommandBar* pHostBar)
{
    m_pGroups = pGroups;
    m_pRibbonBar = pRibbonBar;
    m_pHostBar = pHostBar;
}

// The caption is held twice, here and on the popup button that stands for the reduced group. Code
// that sets m_strCaption directly relies on OnGroupAdded or the loading code to pass it on.
void CQKVRibbonGroup::SetCaption(LPCTSTR lpszCaption)
{
    m_strCaption = lpszCaption;
    m_pControlGroupPopup->SetCaption(lpszCaption);
}

void CQKVRibbonGroup::SetVisible(BOOL bVisible)
{
    // An unchanged value returns early and so costs no layout pass. Otherwise the hide flags of
    // the selected tab's groups are refreshed first, since the layout that follows depends on
    // them.
    if (m_bVisible == bVisible)
        return;
    m_bVisible = bVisible;
    if (m_pRibbonBar)
    {
        m_pRibbonBar->UpdateGroupsVisibility(m_pRibbonBar->GetSelectedTab());
        m_pRibbonBar->OnRecalcLayout();
    }
}

CQKVRibbonTab* CQKVRibbonGroup::GetParentTab() const
{
    return m_pGroups ? m_pGroups->GetParentTab() : NULL;
}

// NULL means the group is not on a bar. Add and InsertCopy then do nothing and return NULL.
CQKVControls* CQKVRibbonGroup::GetHostControls() const
{
    return m_pHostBar ? m_pHostBar->GetControls() : NULL;
}

int CQKVRibbonGroup::GetGroupCaptionHeight() const
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(m_pHostBar ? m_pHostBar : (CQKVCommandBar*)m_pRibbonBar);
    return pRibbon ? pRibbon->m_nGroupCaptionHeight : 17;
}

int CQKVRibbonGroup::GetGroupsHeight() const
{
    // Without a ribbon the fixed height is 3 * 22 + 17 + 10 = 93.
    return m_pRibbonBar ? m_pRibbonBar->GetGroupsHeight() : 3 * 22 + 17 + 10;
}

CRect CQKVRibbonGroup::GetCaptionRect() const
{
    // The caption is the bottom strip of the group. With a group from 0 to 93 and a caption height
    // of 17, it runs from 76 to 93.
    return CRect(m_rcGroup.left, m_rcGroup.bottom - GetGroupCaptionHeight(), m_rcGroup.right, m_rcGroup.bottom);
}

CQKVControl* CQKVRibbonGroup::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_arrControls[nIndex] : NULL;
}

BOOL CQKVRibbonGroup::IsVisible() const
{
    // On a bar other than the ribbon, as in a popup, there is no selected tab to match and the
    // group's own flag decides. On the ribbon the group's tab must also be the selected one. A
    // group with no links at all has two equal null pointers, takes the second path and is not
    // visible.
    if (m_pHostBar != (CQKVCommandBar*)m_pRibbonBar)
        return m_bVisible;
    return m_bVisible && m_pRibbonBar && GetParentTab() && m_pRibbonBar->GetSelectedTab() == GetParentTab();
}

BOOL CQKVRibbonGroup::IsHighlighted() const
{
    CQKVRibbonScrollableBar* pScrollable = dynamic_cast<CQKVRibbonScrollableBar*>(m_pHostBar);
    return pScrollable && pScrollable->GetHighlightedGroup() == this;
}

int CQKVRibbonGroup::IndexOf(CQKVControl* pControl) const
{
    if (!pControl || pControl->GetRibbonGroup() != (void*)this)
        return -1;
    int nOption = m_pControlGroupOption->GetIndex();
    // The group's first control lies GetCount() places before the option button. With the option
    // button at 12 and 5 controls, the first is at 7, so a control at bar index 9 is number 2 in
    // the group. The option button belongs to the group too and gives 5, one past the last
    // control.
    return pControl->GetIndex() - (nOption - GetCount());
}

// ---------------------------------------------------------------------------------------------------------------
// Controls of the group

CQKVControl* CQKVRibbonGroup::Add(int nType, int nId, LPCTSTR lpszCaption, int nIndex)
{
    CQKVControls* pControls = GetHostControls();
    if (!pControls)
        return NULL;
    if (nIndex < 0 || nIndex > GetCount())
        nIndex = GetCount();
    // The position in the group is turned into a position on the bar, counting back from the
    // option button. With that button at 12 and 5 controls, index 2 gives 12 + 2 - 5 = 9, and
    // index 5 gives 12, directly before the button. An index out of range has already become the
    // end of the group.
    int nBarIndex = m_pControlGroupOption->GetIndex() + nIndex - GetCount();
    // No caption is passed here; it is set afterwards only if the caller gave one, so NULL keeps
    // whatever caption the new control came with.
    CQKVControl* pControl = pControls->Add(nType, nId, NULL, nBarIndex);
    if (!pControl)
        return NULL;
    if (lpszCaption)
        pControl->SetCaption(lpszCaption);
    // The host's collection has its own reference. This one belongs to m_arrControls and is given
    // back by RemoveAt or DetachControl.
    pControl->InternalAddRef();
    pControl->SetRibbonGroup(this);
    // A control added to a group whose tab is not selected must start hidden, or it would show up
    // among the groups of the current tab.
    pControl->SetHideFlag(qkvHideRibbon, !IsVisible());
    m_arrControls.InsertAt(nIndex, pControl);
    return pControl;
}

CQKVControl* CQKVRibbonGroup::InsertCopy(CQKVControl* pControl, int nIndex, BOOL bRecursive)
{
    CQKVControls* pControls = GetHostControls();
    if (!pControl || !pControls)
        return NULL;
    if (nIndex < 0 || nIndex > GetCount())
        nIndex = GetCount();
    CQKVControl* pCopy = dynamic_cast<CQKVControl*>(pControl->GetRuntimeClass()->CreateObject());
    if (!pCopy)
        return NULL;
    // The copy goes on the bar before its contents are copied, because some controls, such as the
    // group popup button, find their ribbon through their parent while copying. The bar takes the
    // creation reference, and the one added below is the group's.
    pControls->InsertControlAt(pCopy, m_pControlGroupOption->GetIndex() + nIndex - GetCount());
    m_arrControls.InsertAt(nIndex, pCopy);
    pCopy->InternalAddRef();
    pCopy->Copy(pControl, bRecursive);
    pCopy->SetRibbonGroup(this);
    pCopy->SetHideFlag(qkvHideRibbon, !IsVisible());
    return pCopy;
}

// Gives up the group's hold on a control without touching the host's collection, for a control
// that leaves the bar by another way. RemoveAt does both. A control that is not in the group is
// ignored.
void CQKVRibbonGroup::DetachControl(CQKVControl* pControl)
{
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrControls[i] == pControl)
        {
            m_arrControls.RemoveAt(i);
            pControl->SetRibbonGroup(NULL);
            pControl->InternalRelease();
            return;
        }
    }
}

// Returns the number of controls left, whether or not the control was found.
int CQKVRibbonGroup::Remove(CQKVControl* pControl)
{
    for (int i = 0; i < GetCount(); i++)
    {
        if (m_arrControls[i] == pControl)
        {
            RemoveAt(i);
            break;
        }
    }
    return GetCount();
}

void CQKVRibbonGroup::RemoveAt(int nIndex)
{
    CQKVControl* pControl = GetAt(nIndex);
    if (!pControl)
        return;
    // The link and the array entry go before the host removes the control. A DetachControl call
    // made during that removal then finds nothing and can't release the group's reference a second
    // time. That reference is given back last, which keeps the pointer valid throughout.
    pControl->SetRibbonGroup(NULL);
    m_arrControls.RemoveAt(nIndex);
    if (CQKVControls* pControls = GetHostControls())
        pControls->Remove(pControl);
    pControl->InternalRelease();
}

void CQKVRibbonGroup::RemoveAll()
{
    while (GetCount() > 0)
        RemoveAt(GetCount() - 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Joining and leaving the host bar

// A group joining its ribbon puts its two own controls on the host bar: the option (dialog launcher)
// button and the popup button that stands for the group when it is reduced to one button. Both carry the
// group's id and share its action when actions are on.
void CQKVRibbonGroup::OnGroupAdded()
{
    // The links must be set before this call; with no host bar nothing is added. The id and
    // caption should be in place too, since they are copied to the buttons here.
    CQKVControls* pControls = GetHostControls();
    if (!pControls)
        return;
    BOOL bHidden = !m_bVisible;

    // The added reference is for the host's collection, while the group keeps its own until its
    // destructor. The option button must be on the bar before any control joins, since controls
    // are placed by its index.
    m_pControlGroupOption->InternalAddRef();
    m_pControlGroupOption->SetRibbonGroup(this);
    pControls->InsertControlAt(m_pControlGroupOption, -1);
    m_pControlGroupOption->SetHideFlag(qkvHideRibbon, bHidden);
    m_pControlGroupOption->SetID(m_nId);

    m_pControlGroupPopup->InternalAddRef();
    m_pControlGroupPopup->SetRibbonGroup(this);
    pControls->InsertControlAt(m_pControlGroupPopup, -1);
    // The popup button carries the group's id too, so that a copy of it can find the group again.
    m_pControlGroupPopup->SetID(m_nId);
    m_pControlGroupPopup->SetCaption(m_strCaption);
    m_pControlGroupPopup->SetDescription(_T(""));
    m_pControlGroupPopup->SetHideFlag(qkvHideRibbon, bHidden);

    CQKVCommandBars* pCommandBars = m_pHostBar->GetCommandBars();
    if (pCommandBars && pCommandBars->IsActionsEnabled())
    {
        CQKVControlAction* pAction = pCommandBars->FindAction(m_nId);
        if (pAction)
        {
            // The group supplies the action's caption only when it has none, so a caption already
            // set on the action wins. Both buttons then share the one action.
            if (pAction->GetCaption().IsEmpty())
                pAction->SetCaption(m_strCaption);
            m_pControlGroupPopup->SetAction(pAction);
            m_pControlGroupOption->SetAction(pAction);
        }
    }
}

void CQKVRibbonGroup::OnGroupRemoved()
{
    // Controls leave first, while m_pHostBar still leads to the collection they have to be taken
    // from. The caller clears the links only afterwards.
    RemoveAll();
    CQKVControls* pControls = GetHostControls();
    if (m_pHostBar && m_pHostBar == (CQKVCommandBar*)m_pRibbonBar)
    {
        m_pControlGroupPopup->SetRibbonGroup(NULL);
        CQKVRibbonControls::RemoveFrom(pControls, m_pControlGroupPopup);
        // The ribbon keeps a pointer to the highlighted group, which would otherwise go on naming
        // this one after it is gone.
        if (m_pRibbonBar->GetHighlightedGroup() == this)
            m_pRibbonBar->HighlightGroup(NULL);
    }
    m_pControlGroupOption->SetRibbonGroup(NULL);
    CQKVRibbonControls::RemoveFrom(pControls, m_pControlGroupOption);
    // Copies of the popup button elsewhere on the ribbon (the quick access toolbar, customised places)
    // must not keep opening a group that is gone.
    if (m_pHostBar && m_pHostBar == (CQKVCommandBar*)m_pRibbonBar && pControls)
    {
        // The group's own popup button has already left the collection, so only copies can match
        // here. They stay on the bar but have no group to open.
        for (int i = 0; i < pControls->GetCount(); i++)
        {
            CQKVRibbonGroupControlPopup* pCopy = dynamic_cast<CQKVRibbonGroupControlPopup*>(pControls->GetAt(i));
            if (pCopy && pCopy->GetGroup() == this)
                pCopy->SetGroup(NULL);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Placement and drawing

void CQKVRibbonGroup::SetRect(CRect rc)
{
    m_rcGroup = rc;
    // A reduced group gives its whole rectangle to the popup button. A group at full size hides
    // that button through the wrap flag, which leaves the other hide flags as they are.
    if (m_bReduced)
    {
        m_pControlGroupPopup->SetHideFlag(qkvHideWrap, FALSE);
        m_pControlGroupPopup->SetRect(rc);
        m_pControlGroupPopup->SetWrap(TRUE);
    }
    else
    {
        m_pControlGroupPopup->SetHideFlag(qkvHideWrap, TRUE);
    }

    if (m_bShowOptionButton && !m_bReduced)
    {
        int nCaption = GetGroupCaptionHeight();
        // Both flags are cleared because earlier calls may have set either one: wrap while the
        // group was reduced, generic while the option button was turned off.
        m_pControlGroupOption->SetHideFlags(m_pControlGroupOption->GetHideFlags() & ~(qkvHideGeneric | qkvHideWrap));
        m_pControlGroupOption->SetWrap(TRUE);
        // The button sits in the right end of the caption strip. With a right edge of 200, a
        // bottom of 100 and a caption height of 17, it runs from (182, 83) to (197, 97), which is
        // 15 by 14, the same as the fallback in GetSize.
        m_pControlGroupOption->SetRect(CRect(rc.right - nCaption - 1, rc.bottom - nCaption, rc.right - 3, rc.bottom - 3));
    }
    else if (m_bShowOptionButton)
    {
        m_pControlGroupOption->SetHideFlag(qkvHideWrap, TRUE);
    }
    else
    {
        m_pControlGroupOption->SetHideFlag(qkvHideGeneric, TRUE);
    }
}

void CQKVRibbonGroup::Draw(CDC* pDC, CRect rcClipBox)
{
    CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(m_pHostBar);
    if (pRibbon)
        pRibbon->DrawGroup(pDC, this);
    BOOL bFirst = TRUE;
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        if (!pControl->IsVisible())
            continue;
        // A separator is drawn only between visible controls, never before the first one, and not
        // at all while the controls are shown as grouped.
        if (pControl->GetBeginGroup() && !bFirst && !m_bControlsGrouping && m_pHostBar)
            m_pHostBar->GetPaintManager()->DrawCommandBarSeparator(pDC, m_pHostBar, pControl, TRUE);
        // This is set before the clip test, so a control outside the clip box still counts as the
        // first and separators don't depend on which part is being repainted.
        bFirst = FALSE;
        CRect rc;
        if (rc.IntersectRect(rcClipBox, pControl->GetRect()))
            pControl->Draw(pDC);
    }
    if (m_pControlGroupPopup->IsVisible())
        m_pControlGroupPopup->Draw(pDC);
    if (m_pControlGroupOption->IsVisible())
        m_pControlGroupOption->Draw(pDC);
}

// Places the visible controls side by side in one row, each at the size it asks for; hidden ones
// take no room. With the group at left 10 and top 50 and a caption height of 17, the first control
// starts at (14, 67), and if it is 23 wide the next starts at x = 37.
void CQKVRibbonGroup::RepositionInRow(CDC* pDC)
{
    int x = m_rcGroup.left + 4;
    int y = m_rcGroup.top + GetGroupCaptionHeight();
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVControl* pControl = m_arrControls[i];
        if (!pControl->IsVisible())
            continue;
        CSize sz = pControl->GetSize(pDC);
        pControl->SetRect(CRect(x, y, x + sz.cx, y + sz.cy));
        x += sz.cx;
    }
}

BOOL CQKVRibbonGroup::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // This one message is answered here with a redraw of the ribbon and goes no further. Others
    // take the usual command routing.
    if (nID == 1 && nCode == -2)
    {
        if (m_pRibbonBar)
            m_pRibbonBar->Redraw();
        return TRUE;
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------------------------
// Copying and saving

// Makes this group a copy of another (for the popup of a group reduced to one button, or a copied tab):
// its settings, new copies of its controls placed before this group's option button, and its option and
// popup buttons. The copied controls are shown in this ribbon even if hidden in the source.
void CQKVRibbonGroup::Copy(CQKVRibbonGroup* pGroup)
{
    m_nId = pGroup->m_nId;
    m_nIconId = pGroup->m_nIconId;
    m_bShowOptionButton = pGroup->m_bShowOptionButton;
    m_strCaption = pGroup->m_strCaption;
    // A copy shown in a popup keeps the source's tab (its context colour) when it has none of its own.
    if (!m_pGroups)
        m_pGroups = pGroup->m_pGroups;
    m_bControlsGrouping = pGroup->m_bControlsGrouping;
    m_bControlsCentering = pGroup->m_bControlsCentering;
    m_bVisible = pGroup->m_bVisible;

    // Without a host bar the settings and the two buttons are still copied, but the controls are
    // not. Controls already in this group stay, and the copies follow them.
    CQKVControls* pControls = GetHostControls();
    if (pControls)
    {
        for (int i = 0; i < pGroup->GetCount(); i++)
        {
            CQKVControl* pSource = pGroup->GetAt(i);
            CQKVControl* pCopy = dynamic_cast<CQKVControl*>(pSource->GetRuntimeClass()->CreateObject());
            if (!pCopy)
                continue;
            // Each insertion pushes the option button one place on, so the source order is kept.
            // With the button at 3, the first copy lands at 3 and moves it to 4, where the second
            // copy then goes.
            pControls->InsertControlAt(pCopy, m_pControlGroupOption->GetIndex());
            pCopy->Copy(pSource, TRUE);
            pCopy->SetRibbonGroup(this);
            pCopy->SetHideFlag(qkvHideRibbon, FALSE);
            m_arrControls.Add(pCopy);
            pCopy->InternalAddRef();
        }
    }
    m_pControlGroupOption->Copy(pGroup->m_pControlGroupOption, FALSE);
    m_pControlGroupOption->SetHideFlag(qkvHideRibbon, FALSE);
    m_pControlGroupPopup->Copy(pGroup->m_pControlGroupPopup, FALSE);
    // Copying the button may have pointed it at the source group or at the ribbon's own group of
    // that id, so it is turned back to this group.
    m_pControlGroupPopup->SetGroup(this);
    m_pControlGroupPopup->SetHideFlag(qkvHideRibbon, FALSE);
}

// Stores or loads a group: its id, icon, caption, flags and its controls in order. Loaded controls are
// bound to the group, and the group's popup button takes its caption.
void CQKVRibbonGroup::DoPropExchange(CQKVPropExchange* pPX)
{
    QKVExchangeLong(pPX, _T("Id"), m_nId, 0);
    QKVExchangeLong(pPX, _T("IconId"), m_nIconId, 0);
    QKVExchangeBool(pPX, _T("ShowOptionButton"), m_bShowOptionButton, FALSE);
    QKVExchangeString(pPX, _T("Caption"), m_strCaption, _T(""));
    QKVExchangeBool(pPX, _T("ControlsGrouping"), m_bControlsGrouping, FALSE);
    QKVExchangeBool(pPX, _T("ControlsCentering"), m_bControlsCentering, FALSE);
    QKVExchangeBool(pPX, _T("Visible"), m_bVisible, TRUE);

    {
        CQKVPropExchangeSection secControls(pPX->GetSection(_T("Controls")));
        CQKVPropExchangeEnumeratorPtr pEnumerator(secControls->GetEnumerator(_T("Control")));
        if (pPX->IsStoring())
        {
            // Temporary controls are not saved, and the number of records announced must match the
            // number written below. With 5 controls of which 2 are temporary, 3 are announced.
            DWORD nCount = 0;
            for (int i = 0; i < GetCount(); i++)
                nCount += m_arrControls[i]->IsTemporary() ? 0 : 1;
            POSITION pos = pEnumerator->GetPosition(nCount);
            for (int i = 0; i < GetCount() && pos; i++)
            {
                CQKVControl* pControl = m_arrControls[i];
                if (pControl->IsTemporary())
                    continue;
                CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
                CObject* pObject = pControl;
                // A class the store cannot name (no archive record) would leave keys nobody can read back.
                if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl)))
                    AfxThrowArchiveException(CArchiveException::badClass);
                pControl->DoPropExchange(sec);
            }
        }
        else
        {
            // The owner is cast without a type check, so whoever sets it must pass a
            // CQKVRibbonGroups, as the collection's own loading does. With no owner the existing
            // links stay.
            CQKVRibbonGroups* pGroups = (CQKVRibbonGroups*)pPX->GetOwner();
            if (pGroups)
                SetGroupsLink(pGroups, pGroups->GetRibbonBar(), pGroups->GetHostBar());
            // This has to follow both the links, which give the host bar, and the id and caption
            // read above, which it copies to the buttons. The option button it adds is then the
            // mark before which the loaded controls are inserted.
            OnGroupAdded();
            RemoveAll();
            CQKVControls* pControls = GetHostControls();
            POSITION pos = pEnumerator->GetPosition(0);
            while (pos)
            {
                CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
                CObject* pObject = NULL;
                // Only controls may be made from what the saved state names.
                if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl)) || !pObject)
                    AfxThrowArchiveException(CArchiveException::badClass);
                CQKVControl* pControl = static_cast<CQKVControl*>(pObject);
                // Nothing holds the control until it is linked below: one whose keys fail goes here.
                try
                {
                    pControl->DoPropExchange(sec);
                }
                catch (...)
                {
                    pControl->InternalRelease();
                    throw;
                }
                pControl->SetRibbonGroup(this);
                // A new control has one reference and gets a second here, one for the bar and one
                // for the group. Without a bar the extra one is given back, leaving just the
                // group's.
                pControl->InternalAddRef();
                if (pControls)
                    pControls->InsertControlAt(pControl, m_pControlGroupOption->GetIndex());
                else
                    pControl->InternalRelease();
                m_arrControls.Add(pControl);
            }
        }
    }
    {
        CQKVPropExchangeSection sec(pPX->GetSection(_T("ControlGroupOption")));
        m_pControlGroupOption->DoPropExchange(sec);
    }
    {
        CQKVPropExchangeSection sec(pPX->GetSection(_T("ControlGroupPopup")));
        m_pControlGroupPopup->DoPropExchange(sec);
    }
    if (pPX->IsLoading())
    {
        // The button's own exchange has just run and may have changed its caption, so the group's
        // caption is applied again after it.
        m_pControlGroupPopup->SetCaption(m_strCaption);
        m_pControlGroupPopup->SetGroup(this);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Groups

CQKVRibbonGroups::CQKVRibbonGroups() : m_pParentTab(NULL), m_nScrollPos(0)
{
}

// The groups take their controls off the host bar here, so that bar must still be alive at this
// point.
CQKVRibbonGroups::~CQKVRibbonGroups()
{
    RemoveAll();
}

CQKVRibbonGroup* CQKVRibbonGroups::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_arrGroups[nIndex] : NULL;
}

CQKVRibbonBar* CQKVRibbonGroups::GetRibbonBar() const
{
    return m_pParentTab ? m_pParentTab->GetRibbonBar() : NULL;
}

CQKVCommandBar* CQKVRibbonGroups::GetHostBar() const
{
    return m_pParentTab ? m_pParentTab->GetHostBar() : NULL;
}

// Groups store their own position, so this must run after each change to the order of the array.
void CQKVRibbonGroups::RefreshIndexes()
{
    for (int i = 0; i < GetCount(); i++)
        m_arrGroups[i]->m_nIndex = i;
}

CQKVRibbonGroup* CQKVRibbonGroups::Add(LPCTSTR lpszCaption, int nId, int nIndex)
{
    CQKVRibbonGroup* pGroup = new CQKVRibbonGroup();
    // The id and caption are set directly before the insertion, because InsertAt calls
    // OnGroupAdded, which hands both to the buttons and looks up the action by id.
    pGroup->m_strCaption = lpszCaption ? lpszCaption : _T("");
    pGroup->m_nId = nId;
    return InsertAt(nIndex, pGroup);
}

// Takes over the caller's reference, which RemoveAll later releases. The links are set before
// OnGroupAdded because that call needs the host bar. An index out of range appends the group.
CQKVRibbonGroup* CQKVRibbonGroups::InsertAt(int nIndex, CQKVRibbonGroup* pGroup)
{
    if (!pGroup)
        return NULL;
    if (nIndex < 0 || nIndex > GetCount())
        nIndex = GetCount();
    pGroup->SetGroupsLink(this, GetRibbonBar(), GetHostBar());
    m_arrGroups.InsertAt(nIndex, pGroup);
    RefreshIndexes();
    pGroup->OnGroupAdded();
    return pGroup;
}

void CQKVRibbonGroups::RemoveAll()
{
    for (int i = 0; i < GetCount(); i++)
    {
        // OnGroupRemoved needs the host bar to take the controls off, so the links may only be
        // cleared after it.
        m_arrGroups[i]->OnGroupRemoved();
        // A group kept alive elsewhere (the customise pick) must not reach a bar that may go before it.
        m_arrGroups[i]->SetGroupsLink(NULL, NULL, NULL);
        m_arrGroups[i]->InternalRelease();
    }
    m_arrGroups.RemoveAll();
}

void CQKVRibbonGroups::Copy(CQKVRibbonGroups* pGroups)
{
    RemoveAll();
    for (int i = 0; i < pGroups->GetCount(); i++)
    {
        CQKVRibbonGroup* pSource = pGroups->GetAt(i);
        CQKVRibbonGroup* pGroup = dynamic_cast<CQKVRibbonGroup*>(pSource->GetRuntimeClass()->CreateObject());
        if (!pGroup)
            continue;
        // The group joins the bar before it is copied, because its Copy needs a host to create the
        // controls on. If an earlier group could not be created, i lies past the end and InsertAt
        // appends: with source group 1 skipped, group 2 asks for index 2 and lands at 1.
        InsertAt(i, pGroup);
        pGroup->Copy(pSource);
        pGroup->m_pGroups = this;
    }
}

CQKVRibbonGroup* CQKVRibbonGroups::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVRibbonGroup* pGroup = m_arrGroups[i];
        // Groups that are not visible are passed over, since they may still hold a rectangle from
        // an earlier layout that overlaps the groups now shown.
        if (pGroup->IsVisible() && pGroup->GetRect().PtInRect(point))
            return pGroup;
    }
    return NULL;
}

void CQKVRibbonGroups::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Group")));
    if (pPX->IsStoring())
    {
        POSITION pos = pEnumerator->GetPosition((DWORD)GetCount());
        for (int i = 0; i < GetCount() && pos; i++)
        {
            CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
            CObject* pObject = m_arrGroups[i];
            if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVRibbonGroup)))
                AfxThrowArchiveException(CArchiveException::badClass);
            m_arrGroups[i]->DoPropExchange(sec);
        }
        return;
    }

    RemoveAll();
    POSITION pos = pEnumerator->GetPosition(0);
    while (pos)
    {
        CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
        CObject* pObject = NULL;
        // Only groups may be made from what the saved state names.
        if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVRibbonGroup)) || !pObject)
            AfxThrowArchiveException(CArchiveException::badClass);
        CQKVRibbonGroup* pGroup = static_cast<CQKVRibbonGroup*>(pObject);
        // The group's own loading reads this owner to find its ribbon and host bar, so it must be
        // set before DoPropExchange.
        sec->SetOwner(this);
        // InsertAt is not used here: it would put the buttons on the bar before the id and caption
        // are read, and the group's own loading calls OnGroupAdded again. Adding the group to the
        // array first means that if its loading throws, the collection already owns it and
        // releases it later.
        m_arrGroups.Add(pGroup);
        RefreshIndexes();
        pGroup->DoPropExchange(sec);
    }
}
