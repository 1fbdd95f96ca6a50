// The view's one-step undo: the recorded states of one event, played back through the providers.
#include "calendar/views/QKVCalendarView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/providers/QKVCalendarData.h"

#include <framework/FrameworkRes.h>

typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> CEventPtr;

// ------------------------------------------------------------------------------------------------
// CUndoBuffer

void CQKVCalendarView::CUndoBuffer::AddUndoAction(CQKVCalendarEvent* pPrevEvent, CQKVCalendarEvent* pNewEvent)
{
    // Clones are kept, so later changes to the live event do not alter the recorded states. An
    // empty ptrPrev stands for an event that was added, an empty ptrNew for one that was deleted;
    // UndoRedo picks its provider call from this.
    SUndoAction action;
    if (pPrevEvent)
        action.ptrPrev = pPrevEvent->CloneEvent();
    if (pNewEvent)
        action.ptrNew = pNewEvent->CloneEvent();
    m_arActions.push_back(action);
}

// Matches by id, since the buffer holds clones and not the caller's own object. Either state may
// be empty, so both are tried.
BOOL CQKVCalendarView::CUndoBuffer::IsAbout(const SUndoAction& action, CQKVCalendarEvent* pEvent)
{
    return pEvent && ((action.ptrPrev && action.ptrPrev->IsEqualIDs(pEvent)) ||
                      (action.ptrNew && action.ptrNew->IsEqualIDs(pEvent)));
}

CEventPtr CQKVCalendarView::CUndoBuffer::GetFirstEvent() const
{
    if (m_arActions.empty())
        return CEventPtr();
    const SUndoAction& first = m_arActions.front();
    return first.ptrPrev ? first.ptrPrev : first.ptrNew;
}

// The search stops at the oldest action about the event even when its ptrPrev is empty. An empty
// result therefore means either that the event is not recorded or that it did not exist before
// that action.
CEventPtr CQKVCalendarView::CUndoBuffer::GetFirstUndoEvent(CQKVCalendarEvent* pEvent) const
{
    for (const SUndoAction& action : m_arActions)
    {
        if (IsAbout(action, pEvent))
            return action.ptrPrev;
    }
    return CEventPtr();
}

// Searches from the other end for the state after the newest action. With actions A to B and B to
// C, the two functions give A and C, so the whole group is undone in one step.
CEventPtr CQKVCalendarView::CUndoBuffer::GetLastUndoEvent(CQKVCalendarEvent* pEvent) const
{
    for (auto it = m_arActions.rbegin(); it != m_arActions.rend(); ++it)
    {
        if (IsAbout(*it, pEvent))
            return it->ptrNew;
    }
    return CEventPtr();
}

BOOL CQKVCalendarView::CUndoBuffer::IsInUndoBuffer(CQKVCalendarEvent* pEvent) const
{
    for (auto it = m_arActions.rbegin(); it != m_arActions.rend(); ++it)
    {
        if (IsAbout(*it, pEvent))
            return TRUE;
    }
    return FALSE;
}

void CQKVCalendarView::CUndoBuffer::CopyFrom(const CUndoBuffer& other)
{
    if (&other == this)
        return;
    m_arActions = other.m_arActions;
}

// ------------------------------------------------------------------------------------------------
// The view's undo

BOOL CQKVCalendarView::CanUndo()
{
    // Mode 1 means that the next step is an undo, 2 a redo and 0 neither.
    if (m_eUndoMode == 1 && m_UndoBuffer.GetCount() > 0)
        return TRUE;
    return IsEditCommandEnabled(ID_EDIT_UNDO);
}

BOOL CQKVCalendarView::CanRedo()
{
    return m_eUndoMode == 2 && m_UndoBuffer.GetCount() > 0;
}

void CQKVCalendarView::ClearUndoBuffer()
{
    m_UndoBuffer.RemoveAll();
    m_eUndoMode = 0;
}

void CQKVCalendarView::ForgetUndoHistory()
{
    m_PrevUndoBuffer.RemoveAll();
    ClearUndoBuffer();
    m_bStartNewUndoGroup = FALSE;
}

// An action either extends the present group or starts a new one. Another event, or
// m_bStartNewUndoGroup, moves the old group to m_PrevUndoBuffer, which has to happen before the
// clear. An action after an undo extends the group: A to B undone, then A to C, leaves A as the
// first state and C as the last.
void CQKVCalendarView::RecordUndoAction(CQKVCalendarEvent* pSource, CQKVCalendarEvent* pChanged)
{
    CQKVCalendarEvent* pKey = pSource ? pSource : pChanged;
    if (!pKey)
        return;
    if (!m_UndoBuffer.IsInUndoBuffer(pKey) || m_bStartNewUndoGroup)
    {
        m_PrevUndoBuffer.CopyFrom(m_UndoBuffer);
        ClearUndoBuffer();
    }
    m_UndoBuffer.AddUndoAction(pSource, pChanged);
    m_eUndoMode = 1;
    m_bStartNewUndoGroup = FALSE;
}

CQKVCalendarView::CReactOnDataChangesOff::CReactOnDataChangesOff(CQKVCalendarControl* pControl)
    : m_pControl(pControl), m_bOld(pControl->IsReactOnDataChanges())
{
    pControl->SetReactOnDataChanges(FALSE);
}

CQKVCalendarView::CReactOnDataChangesOff::~CReactOnDataChangesOff()
{
    m_pControl->SetReactOnDataChanges(m_bOld);
}

// Plays one step of the undo buffer: for pEvent its first recorded state, otherwise undo or redo of the
// buffer's event by turns (the mode flips after each successful step). Restoring means changing, adding or
// deleting the event in its provider so that the store matches the recorded state.
BOOL CQKVCalendarView::UndoRedo(CQKVCalendarEvent* pEvent)
{
    EndEditSubject(1, TRUE);
    if (!m_pControl)
        return FALSE;
    CReactOnDataChangesOff reactOff(m_pControl);

    CEventPtr ptrRestore, ptrOther;
    // The new mode is only noted here and stored once the provider has accepted the step. With
    // pEvent given it stays the same.
    int eNewMode = m_eUndoMode;
    if (pEvent)
    {
        ptrRestore = m_UndoBuffer.GetFirstUndoEvent(pEvent);
        ptrOther = m_UndoBuffer.GetLastUndoEvent(pEvent);
    }
    else
    {
        CEventPtr ptrFirst = m_UndoBuffer.GetFirstEvent();
        if (!ptrFirst)
            return FALSE;
        if (m_eUndoMode == 1)
        {
            ptrRestore = m_UndoBuffer.GetFirstUndoEvent(ptrFirst);
            ptrOther = m_UndoBuffer.GetLastUndoEvent(ptrFirst);
            eNewMode = 2;
        }
        else if (m_eUndoMode == 2)
        {
            ptrRestore = m_UndoBuffer.GetLastUndoEvent(ptrFirst);
            ptrOther = m_UndoBuffer.GetFirstUndoEvent(ptrFirst);
            eNewMode = 1;
        }
        else
        {
            return FALSE;
        }
    }
    // Both are empty when the event was added and deleted within the same group, or when pEvent is
    // not in the buffer: there is nothing to restore.
    if (!ptrRestore && !ptrOther)
        return FALSE;

    BOOL bDone = FALSE;
    {
        CQKVCalendarControl::CUpdateContext updateContext(m_pControl, 1 | 4);
        CQKVCalendarData* pProvider = ptrRestore ? ptrRestore->GetDataProvider() : ptrOther->GetDataProvider();
        // An added state takes the id the provider gives it, so later play-backs still find it.
        if (pProvider)
        {
            // With both states the event exists and is changed. With only the one to restore it is
            // missing and is added; with only the other it has to go. Undoing an add therefore
            // ends in DeleteEvent.
            if (ptrRestore && ptrOther)
                bDone = pProvider->ChangeEvent(ptrRestore);
            else if (ptrRestore)
                bDone = pProvider->AddEvent(ptrRestore);
            else
                bDone = pProvider->DeleteEvent(ptrOther);
        }
        m_pControl->Populate();
    }
    // A refused write leaves the event as it was: the same step is still to be played.
    if (!bDone)
        return FALSE;
    m_eUndoMode = eNewMode;
    return TRUE;
}
