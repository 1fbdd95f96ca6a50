// The control's edit commands: undo (or redo), cut, copy and paste through the active view, with
// their menu states.
#include "calendar/control/QKVCalendarControl.h"

#include "calendar/views/QKVCalendarView.h"

#include <framework/FrameworkRes.h>
#include <framework/WaitCursor.h>

// Carries out the edit commands on the active view and sets the state of their menu items.
// OnEditCommand and OnUpdateEditCommand pick the method by command ID; without an active view the
// commands do nothing and the four update methods leave the item as it is. Undo serves both
// directions: it redoes only when the view has nothing to undo.
void CQKVCalendarControl::Undo()
{
    CQKVCalendarView* pView = GetActiveView();
    if (!pView)
        return;
    if (pView->CanUndo())
        pView->Undo();
    else if (pView->CanRedo())
        pView->Redo();
}

void CQKVCalendarControl::Cut()
{
    if (CQKVCalendarView* pView = GetActiveView())
    {
        CWaitCursor wait;
        pView->Cut();
    }
}

void CQKVCalendarControl::Copy()
{
    if (CQKVCalendarView* pView = GetActiveView())
    {
        CWaitCursor wait;
        pView->Copy();
    }
}

// Pastes once for each marked day: with three days marked, the selection moves to each in turn and
// the view pastes three times. With none or one marked, a single paste uses the selection as it
// stands.
void CQKVCalendarControl::Paste()
{
    CQKVCalendarView* pView = GetActiveView();
    if (!pView)
        return;
    CWaitCursor wait;
    int nDays = pView->GetSelectedDaysCount();
    if (nDays <= 1)
    {
        pView->Paste();
        return;
    }
    // The marked days are read first: selecting one day alone may change them.
    std::vector<COleDateTime> arDays;
    for (int i = 0; i < nDays; i++)
        arDays.push_back(pView->GetSelectedDay(i));
    for (const COleDateTime& dtDay : arDays)
    {
        pView->SetSelection(dtDay, dtDay, FALSE, 0);
        pView->Paste();
    }
}

void CQKVCalendarControl::OnUpdateUndo(CCmdUI* pCmdUI)
{
    CQKVCalendarView* pView = GetActiveView();
    if (!pCmdUI || pCmdUI->m_nID != ID_EDIT_UNDO || !pView)
        return;
    // The order of these tests must match Undo, or the caption would name a different action from
    // the one the command performs.
    if (pView->CanUndo())
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetText(m_strUndoCaption);
    }
    else if (pView->CanRedo())
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetText(m_strRedoCaption);
    }
    else
    {
        // Setting the caption here too keeps a disabled item from still showing the redo text of
        // an earlier update.
        pCmdUI->Enable(FALSE);
        pCmdUI->SetText(m_strUndoCaption);
    }
}

void CQKVCalendarControl::OnUpdateCut(CCmdUI* pCmdUI)
{
    CQKVCalendarView* pView = GetActiveView();
    if (pCmdUI && pCmdUI->m_nID == ID_EDIT_CUT && pView)
        pCmdUI->Enable(pView->CanCut());
}

void CQKVCalendarControl::OnUpdateCopy(CCmdUI* pCmdUI)
{
    CQKVCalendarView* pView = GetActiveView();
    if (pCmdUI && pCmdUI->m_nID == ID_EDIT_COPY && pView)
        pCmdUI->Enable(pView->CanCopy());
}

void CQKVCalendarControl::OnUpdatePaste(CCmdUI* pCmdUI)
{
    CQKVCalendarView* pView = GetActiveView();
    if (pCmdUI && pCmdUI->m_nID == ID_EDIT_PASTE && pView)
        pCmdUI->Enable(pView->CanPaste());
}

void CQKVCalendarControl::OnEditCommand(UINT nID)
{
    switch (nID)
    {
    case ID_EDIT_COPY:
        Copy();
        break;
    case ID_EDIT_CUT:
        Cut();
        break;
    case ID_EDIT_PASTE:
        Paste();
        break;
    case ID_EDIT_UNDO:
        Undo();
        break;
    }
}

// The methods called here repeat the null and ID checks, so they can also be called directly with
// an item of another command, which they leave untouched.
void CQKVCalendarControl::OnUpdateEditCommand(CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    switch (pCmdUI->m_nID)
    {
    case ID_EDIT_COPY:
        OnUpdateCopy(pCmdUI);
        break;
    case ID_EDIT_CUT:
        OnUpdateCut(pCmdUI);
        break;
    case ID_EDIT_PASTE:
        OnUpdatePaste(pCmdUI);
        break;
    case ID_EDIT_UNDO:
        OnUpdateUndo(pCmdUI);
        break;
    case ID_EDIT_SELECT_ALL:
        pCmdUI->Enable(TRUE);
        break;
    }
}
