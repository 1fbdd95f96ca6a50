/*
 * Hands calls made on one theme part down to its children, and saves and reloads a part's values
 * around the drawing of single items. SetTheme has to run first: it fills the child slots that the
 * refresh, exchange, archive, timer and destroy walks go through. Saving and loading an image both
 * run the virtual Serialize, so an image holds just what a part's override writes, children
 * included. A state context ties one such image to a scope: it pushes on opening, can reload
 * between items and pops when it ends.
 */
#include "calendar/themes/QKVCalendarThemePart.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "common/QKVPropExchange.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>

IMPLEMENT_DYNAMIC(CQKVCalendarThemePart, CCmdTarget)

CQKVCalendarThemePart::CQKVCalendarThemePart()
    : m_pTheme(NULL), m_pParentPart(NULL), m_PropsState(this), m_bSendBeforeDrawThemeObject(TRUE)
{
}

CQKVCalendarThemePart::~CQKVCalendarThemePart()
{
}

// The children are asked with TRUE, so a refresh either stops at this part or goes on down the
// tree.
void CQKVCalendarThemePart::RefreshMetrics(BOOL bRefreshChildren)
{
    if (!bRefreshChildren)
        return;
    for (int i = 0; i < m_arChildren.GetCount(); i++)
    {
        if (CQKVCalendarThemePart* pChild = m_arChildren.GetAt(i))
            pChild->RefreshMetrics(TRUE);
    }
}

// Children need different part names: two that share a section would each empty it when storing,
// and the later one would wipe what the earlier one wrote.
void CQKVCalendarThemePart::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    for (int i = 0; i < m_arChildren.GetCount(); i++)
    {
        CQKVCalendarThemePart* pChild = m_arChildren.GetAt(i);
        if (!pChild)
            continue;
        CQKVPropExchangeSection secChild(pPX->GetSection(pChild->GetPartName()));
        if (!secChild.GetExchange())
            continue;
        if (secChild->IsStoring())
            secChild->EmptySection();
        pChild->DoPropExchange(secChild);
    }
}

// Neither names nor a count are written, so loading needs the same children in the same slots as
// when the archive was stored.
void CQKVCalendarThemePart::Serialize(CArchive& ar)
{
    for (int i = 0; i < m_arChildren.GetCount(); i++)
    {
        if (CQKVCalendarThemePart* pChild = m_arChildren.GetAt(i))
            pChild->Serialize(ar);
    }
}

UINT CQKVCalendarThemePart::SetTimer(UINT uTimeOut)
{
    if (m_pTheme && m_pTheme->GetControl())
        return m_pTheme->GetControl()->SetTimer(uTimeOut);
    return 0;
}

void CQKVCalendarThemePart::KillTimer(UINT_PTR nIDEvent)
{
    CQKVCalendarControl* pControl = m_pTheme ? m_pTheme->GetControl() : NULL;
    if (pControl && pControl->GetSafeHwnd())
        ::KillTimer(pControl->GetSafeHwnd(), nIDEvent);
}

// Lower slots see the timer first, and a TRUE ends the walk. A part must therefore return FALSE
// for an id that is not its own, or later parts miss their timers.
BOOL CQKVCalendarThemePart::OnTimer(UINT_PTR nIDEvent)
{
    for (int i = 0; i < m_arChildren.GetCount(); i++)
    {
        CQKVCalendarThemePart* pChild = m_arChildren.GetAt(i);
        if (pChild && pChild->OnTimer(nIDEvent))
            return TRUE;
    }
    return FALSE;
}

void CQKVCalendarThemePart::OnBeforeDestroy()
{
    for (int i = 0; i < m_arChildren.GetCount(); i++)
    {
        if (CQKVCalendarThemePart* pChild = m_arChildren.GetAt(i))
            pChild->OnBeforeDestroy();
    }
}

void CQKVCalendarThemePart::SetTheme(CQKVCalendarTheme* pTheme, CQKVCalendarThemePart* pParentPart)
{
    // A part passed as its own parent gets none, so a walk up the parents cannot circle on it.
    m_pParentPart = pParentPart == this ? NULL : pParentPart;
    // Stored before the children are collected, so that GetSubPart overrides can already ask for
    // the theme. NULL travels down the same way and detaches the subtree.
    m_pTheme = pTheme;
    CollectSubParts();
    // A child's attach may change this part's children: the count is read again every step.
    for (int i = 0; i < m_arChildren.GetCount(); i++)
    {
        if (CQKVCalendarThemePart* pChild = m_arChildren.GetAt(i))
            pChild->SetTheme(pTheme, this);
    }
}

// A part keeps the index of its accessor: when just GetSubPart0 and GetSubPart2 return parts, slot
// 1 stays NULL, which is why the walks above test each child.
void CQKVCalendarThemePart::CollectSubParts()
{
    m_arChildren.RemoveAll();
    m_arChildren.SetSize(10);
    CQKVCalendarThemePart* arParts[10] = {GetSubPart0(), GetSubPart1(), GetSubPart2(), GetSubPart3(),
                                          GetSubPart4(), GetSubPart5(), GetSubPart6(), GetSubPart7(),
                                          GetSubPart8(), GetSubPart9()};
    for (int i = 0; i < 10; i++)
    {
        if (arParts[i])
            m_arChildren.SetAt(i, arParts[i]);
    }
}

LRESULT CQKVCalendarThemePart::SendNotificationAlways(UINT uCode, WPARAM wParam, LPARAM lParam)
{
    if (m_pTheme && m_pTheme->GetControl())
        return m_pTheme->GetControl()->SendNotificationAlways(uCode, wParam, lParam);
    return 0;
}

// ------------------------------------------------------------------------------------------------
// Props state

CMemFile* CQKVCalendarThemePart::CQKVPropsState::SaveState()
{
    CMemFile* pFile = new CMemFile(1024);
    try
    {
        CArchive ar(pFile, CArchive::store, 4096);
        m_pOwner->Serialize(ar);
        // Closing flushes the archive's buffer into the file. Done inside the try, a failure of
        // that last write is caught as well.
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        delete pFile;
        return NULL;
    }
    // The stack owns the file from here on; the returned pointer is not the caller's to delete.
    m_arStates.Add(pFile);
    return pFile;
}

void CQKVCalendarThemePart::CQKVPropsState::RestoreState(BOOL bRemove)
{
    int nCount = (int)m_arStates.GetSize();
    if (nCount == 0)
        return;
    CMemFile* pFile = m_arStates[nCount - 1];
    try
    {
        // Saving, or an earlier restore that kept the image, left the position at the end.
        pFile->SeekToBegin();
        CArchive ar(pFile, CArchive::load, 4096);
        m_pOwner->Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        // The part keeps what was read; the image stays for the next try.
        e->Delete();
        return;
    }
    if (bRemove)
    {
        delete pFile;
        m_arStates.RemoveAt(nCount - 1);
    }
}

void CQKVCalendarThemePart::CQKVPropsState::DiscardLastState()
{
    int nCount = (int)m_arStates.GetSize();
    if (nCount == 0)
        return;
    delete m_arStates[nCount - 1];
    m_arStates.RemoveAt(nCount - 1);
}

void CQKVCalendarThemePart::CQKVPropsState::ClearAll()
{
    for (int i = 0; i < (int)m_arStates.GetSize(); i++)
        delete m_arStates[i];
    m_arStates.RemoveAll();
}

// ------------------------------------------------------------------------------------------------
// Props-state context

CQKVCalendarThemePart::CQKVPropsStateContext::CQKVPropsStateContext(CQKVCalendarThemePart* pPart, int nDynamicFlag,
                                                                     BOOL bClearAll)
    : m_pPart(NULL), m_nDynamicFlag(nDynamicFlag)
{
    Open(pPart, nDynamicFlag, bClearAll);
}

void CQKVCalendarThemePart::CQKVPropsStateContext::Open(CQKVCalendarThemePart* pPart, int nDynamicFlag,
                                                         BOOL bClearAll)
{
    if (m_pPart)
        m_pPart->GetPropsState()->RestoreState(TRUE);
    m_pPart = NULL;
    m_nDynamicFlag = nDynamicFlag;
    if (!pPart)
        return;
    // Runs before the flag test, so old images go even when this context stays inactive. It also
    // drops images of other contexts still open on the part.
    if (bClearAll)
        pPart->GetPropsState()->ClearAll();
    // With flag 0 the theme is not asked, so the state is saved even for a part without one.
    if (nDynamicFlag != 0 && (!pPart->GetTheme() || !pPart->GetTheme()->IsFlagSet(nDynamicFlag)))
        return;
    // Set only after a successful push, so a context that saved nothing pops nothing. Contexts
    // open together on one part must end in reverse order, as a pop takes the top image.
    if (pPart->GetPropsState()->SaveState())
        m_pPart = pPart;
}

CQKVCalendarThemePart::CQKVPropsStateContext::~CQKVPropsStateContext()
{
    if (m_pPart)
        m_pPart->GetPropsState()->RestoreState(TRUE);
}

void CQKVCalendarThemePart::CQKVPropsStateContext::RestoreState()
{
    if (m_pPart)
        m_pPart->GetPropsState()->RestoreState(FALSE);
}

void CQKVCalendarThemePart::CQKVPropsStateContext::Discard()
{
    // Nothing is reloaded: the part keeps its present values, with any changes made for the last
    // item.
    if (m_pPart)
        m_pPart->GetPropsState()->DiscardLastState();
    m_pPart = NULL;
}

LRESULT CQKVCalendarThemePart::CQKVPropsStateContext::SendBeforeDrawThemeObject(LPARAM lParamItem, int nFlag)
{
    if (!m_pPart)
        return 0;
    CQKVCalendarTheme* pTheme = m_pPart->GetTheme();
    if (!pTheme || !pTheme->GetControl())
        return 0;
    if (!m_pPart->m_bSendBeforeDrawThemeObject)
        return 0;
    // An item may bring another flag than the one the context was opened with, so the theme is
    // tested for the flag that will be sent.
    int nUseFlag = nFlag ? nFlag : m_nDynamicFlag;
    if (!pTheme->IsFlagSet(nUseFlag))
        return 0;
    return pTheme->GetControl()->SendNotificationAlways(QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT,
                                                        (WPARAM)nUseFlag, lParamItem);
}
