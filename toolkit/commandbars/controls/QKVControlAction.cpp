/*
 * Shares one command's texts, icon id and enabled, checked and visible state among the controls
 * attached to it, and keeps such actions in a list sorted by id. A setter that finds a real change
 * stores it and then has the attached controls redraw or lay out again; several setters also
 * announce the change before and after storing it. Adding an id to the list returns the action
 * already there, or creates one and fills its texts from the string resource of the same number.
 * Controls and actions point at each other, so both sides are unlinked before the list releases an
 * action.
 */
#include "commandbars/controls/QKVControlAction.h"

#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlGalleryItems.h"

// ---------------------------------------------------------------------------------------------------------------
// CQKVControlAction

CQKVControlAction::CQKVControlAction(CQKVControlActions* pActions)
    : m_nId(0), m_nIconId(0), m_nHelpId(0), m_bEnabled(TRUE), m_bChecked(FALSE), m_bVisible(TRUE),
      m_pActions(pActions), m_pGalleryItems(NULL)
{
}

CQKVControlAction::~CQKVControlAction()
{
    DetachAll();
    SetGalleryItems(NULL);
}

void CQKVControlAction::SetGalleryItems(CQKVControlGalleryItems* pItems)
{
    // Without this exit, passing the current items again would set their action to this one and
    // then clear it to NULL below.
    if (pItems == m_pGalleryItems)
        return;
    if (pItems)
    {
        // The new items are referenced before the old ones are released, so nothing the release
        // sets off can destroy them.
        pItems->InternalAddRef();
        pItems->SetAction(this);
    }
    if (m_pGalleryItems)
    {
        m_pGalleryItems->SetAction(NULL);
        m_pGalleryItems->InternalRelease();
    }
    m_pGalleryItems = pItems;
}

CQKVCommandBars* CQKVControlAction::GetCommandBars() const
{
    return m_pActions ? m_pActions->GetCommandBars() : NULL;
}

// In customise mode the answer is TRUE whatever is stored, so disabled commands can still be
// picked and moved. An action without a collection, or whose collection has no command bars,
// answers with its own flag.
BOOL CQKVControlAction::GetEnabled() const
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && pCommandBars->IsCustomizeMode())
        return TRUE;
    return m_bEnabled;
}

void CQKVControlAction::SetEnabled(BOOL bEnabled)
{
    // Compares the stored flag, not GetEnabled(), so a change made during customise mode is still
    // recorded and shows once that mode ends.
    if (m_bEnabled == bEnabled)
        return;
    NotifyChanging(qkvActionEnabled);
    m_bEnabled = bEnabled;
    NotifyChanged(qkvActionEnabled);
    RedrawControls();
}

void CQKVControlAction::SetChecked(BOOL bChecked)
{
    if (m_bChecked == bChecked)
        return;
    NotifyChanging(qkvActionChecked);
    m_bChecked = bChecked;
    NotifyChanged(qkvActionChecked);
    RedrawControls();
}

void CQKVControlAction::SetVisible(BOOL bVisible)
{
    if (m_bVisible == bVisible)
        return;
    NotifyChanging(qkvActionVisible);
    m_bVisible = bVisible;
    NotifyChanged(qkvActionVisible);
    // Showing or hiding changes the room the controls need, so a redraw alone would not do.
    DelayLayoutControls();
}

void CQKVControlAction::SetIconId(int nIconId)
{
    if (m_nIconId == nIconId)
        return;
    m_nIconId = nIconId;
    RedrawControls();
}

CString CQKVControlAction::GetCaption() const
{
    return m_strCaption.IsEmpty() ? m_strTooltip : m_strCaption;
}

void CQKVControlAction::SetCaption(LPCTSTR lpszCaption)
{
    CString strCaption(lpszCaption);
    // Keeps only the text before the first tab: "Open\tCtrl+O" is stored as "Open". Cutting comes
    // before the comparison, so a caption that differs only after the tab causes no new layout.
    int nTab = strCaption.Find(_T('\t'));
    if (nTab >= 0)
        strCaption = strCaption.Left(nTab);
    if (strCaption == m_strCaption)
        return;
    NotifyChanging(qkvActionCaption);
    m_strCaption = strCaption;
    NotifyChanged(qkvActionCaption);
    DelayLayoutControls();
}

void CQKVControlAction::SetEditHint(LPCTSTR lpszEditHint)
{
    if (m_strEditHint == lpszEditHint)
        return;
    NotifyChanging(qkvActionEditHint);
    m_strEditHint = lpszEditHint;
    NotifyChanged(qkvActionEditHint);
}

void CQKVControlAction::SetShortcutText(LPCTSTR lpszShortcutText)
{
    if (m_strShortcutText == lpszShortcutText)
        return;
    m_strShortcutText = lpszShortcutText;
    DelayLayoutControls();
}

// Returns how many parts were filled, 0 for an empty prompt. Empty fields count: "a\n\nc" gives
// "a", "" and "c", so 3. After four parts the loop ends, and text behind a fourth newline is
// dropped.
int AFX_CDECL CQKVControlAction::SplitPrompt(LPCTSTR lpszPrompt, CString strParts[4])
{
    CString strPrompt(lpszPrompt);
    if (strPrompt.IsEmpty())
        return 0;
    int nParts = 0;
    int nStart = 0;
    while (nParts < 4)
    {
        int nNewLine = strPrompt.Find(_T('\n'), nStart);
        if (nNewLine < 0)
        {
            strParts[nParts++] = strPrompt.Mid(nStart);
            break;
        }
        strParts[nParts++] = strPrompt.Mid(nStart, nNewLine - nStart);
        nStart = nNewLine + 1;
    }
    return nParts;
}

// "description\ntooltip\ncaption\nkeyboard tip"; a prompt without newline is both description and tooltip.
void CQKVControlAction::SetPrompt(LPCTSTR lpszPrompt)
{
    CString strParts[4];
    int nParts = CQKVControlAction::SplitPrompt(lpszPrompt, strParts);
    if (nParts == 0)
        return;
    if (nParts == 1)
    {
        m_strDescription = strParts[0];
        m_strTooltip = strParts[0];
        return;
    }
    m_strDescription = strParts[0];
    m_strTooltip = strParts[1];
    // A caption or keyboard tip that is already set wins over the prompt, while description and
    // tooltip are overwritten.
    if (m_strCaption.IsEmpty() && nParts > 2 && !strParts[2].IsEmpty())
        SetCaption(strParts[2]);
    if (m_strKeyboardTip.IsEmpty() && nParts > 3)
        m_strKeyboardTip = strParts[3];
}

void CQKVControlAction::AttachControl(CQKVControl* pControl)
{
    // A control is listed once at most, so it gets each notification once and a single
    // DetachControl() removes it.
    for (int i = 0; i < m_arrControls.GetSize(); i++)
    {
        if (m_arrControls[i] == pControl)
            return;
    }
    m_arrControls.Add(pControl);
}

void CQKVControlAction::DetachControl(CQKVControl* pControl)
{
    for (int i = 0; i < m_arrControls.GetSize(); i++)
    {
        if (m_arrControls[i] == pControl)
        {
            m_arrControls.RemoveAt(i);
            return;
        }
    }
}

void CQKVControlAction::DetachAll()
{
    // Each control takes itself out of the list (SetAction(NULL) detaches it).
    while (m_arrControls.GetSize() > 0)
    {
        CQKVControl* pControl = m_arrControls[0];
        INT_PTR nBefore = m_arrControls.GetSize();
        pControl->SetAction(NULL);
        // If SetAction(NULL) left the list as long as it was, the entry is dropped here; otherwise
        // the loop would never end.
        if (m_arrControls.GetSize() == nBefore)
            m_arrControls.RemoveAt(0);
    }
}

void CQKVControlAction::NotifyChanging(int nProperty)
{
    for (int i = 0; i < m_arrControls.GetSize(); i++)
        m_arrControls[i]->OnActionChanging(nProperty);
}

void CQKVControlAction::NotifyChanged(int nProperty)
{
    for (int i = 0; i < m_arrControls.GetSize(); i++)
        m_arrControls[i]->OnActionChanged(nProperty);
}

void CQKVControlAction::DelayLayoutControls()
{
    for (int i = 0; i < m_arrControls.GetSize(); i++)
        m_arrControls[i]->DelayLayoutParent();
}

void CQKVControlAction::RedrawControls()
{
    for (int i = 0; i < m_arrControls.GetSize(); i++)
        m_arrControls[i]->RedrawParent(TRUE);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVControlActions

CQKVControlActions::CQKVControlActions(CQKVCommandBars* pCommandBars) : m_pCommandBars(pCommandBars)
{
}

CQKVControlActions::~CQKVControlActions()
{
    RemoveAll();
}

CQKVControlAction* CQKVControlActions::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arrActions.GetSize())
        return NULL;
    return m_arrActions[nIndex];
}

// Binary search that relies on the ascending order kept by Insert(). With ids 10, 20, 30, 40 and
// nId 10, the middle is index 2 (30), then index 1 (20), and the single entry left at index 0
// matches. Ids outside 1 to 0xFFFFFFE are answered with NULL at once.
CQKVControlAction* CQKVControlActions::FindAction(int nId) const
{
    if (nId <= 0 || nId > 0xFFFFFFE)
        return NULL;

    int nLow = 0;
    int nHigh = (int)m_arrActions.GetSize() - 1;
    while (nLow <= nHigh)
    {
        if (nLow == nHigh)
            return m_arrActions[nLow]->GetId() == nId ? m_arrActions[nLow] : NULL;
        // The upper middle when the count is even.
        int nMiddle = (nLow + nHigh + 1) / 2;
        int nMiddleId = m_arrActions[nMiddle]->GetId();
        if (nMiddleId == nId)
            return m_arrActions[nMiddle];
        if (nId < nMiddleId)
            nHigh = nMiddle - 1;
        else
            nLow = nMiddle + 1;
    }
    // Reached when the range runs empty: for an empty list, or for 25 in 10, 20, where nLow
    // becomes 2 and nHigh stays 1.
    return NULL;
}

CQKVControlAction* CQKVControlActions::Add(int nId)
{
    CQKVControlAction* pAction = FindAction(nId);
    if (pAction)
        return pAction;

    pAction = new CQKVControlAction(this);
    pAction->m_nId = nId;
    CString strPrompt;
    // No control is attached yet, so the notifications SetCaption() may send from here reach
    // nobody.
    if (QKVGetResourceManager()->LoadStringInto(&strPrompt, nId))
        pAction->SetPrompt(strPrompt);
    Insert(pAction);
    return pAction;
}

// Goes behind every entry with a smaller or equal id, which keeps the order FindAction() needs.
// The id must be set beforehand. No reference is added: the list takes over the caller's, and
// RemoveAll() releases it.
void CQKVControlActions::Insert(CQKVControlAction* pAction)
{
    int nIndex = 0;
    while (nIndex < m_arrActions.GetSize() && m_arrActions[nIndex]->GetId() <= pAction->GetId())
        nIndex++;
    m_arrActions.InsertAt(nIndex, pAction);
}

void CQKVControlActions::RemoveAll()
{
    for (int i = 0; i < m_arrActions.GetSize(); i++)
    {
        // Detaching comes first because the release may destroy the action, and one that lives on
        // through another reference should no longer be tied to controls.
        m_arrActions[i]->DetachAll();
        m_arrActions[i]->InternalRelease();
    }
    m_arrActions.RemoveAll();
}
