/*
 * Passes window messages down a tree of handlers by recursion. The default methods walk the
 * children through the virtual GetChildHandlersCount and GetChildHandlerAt, and a leaf, whose
 * count is 0, does nothing or answers FALSE. A derived class that overrides a method has to call
 * this base version if its children are still to get the message.
 */
#include "calendar/views/QKVCalendarWMHandler.h"

IMPLEMENT_DYNAMIC(CQKVCalendarWMHandler, CCmdTarget)

// The count is read again on every step: a child's handler may change the tree it belongs to.
#define QKV_FOR_EACH_CHILD(pChild)                                   \
    for (int nChild = 0; nChild < GetChildHandlersCount(); nChild++) \
        if (CQKVCalendarWMHandler* pChild = GetChildHandlerAt(nChild))

BOOL CQKVCalendarWMHandler::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The macro ends in an if, so an else placed after this block would bind to it. Returning at
    // once also means that the tree is not read again after a child has handled the message.
    QKV_FOR_EACH_CHILD(pChild)
    {
        if (pChild->OnLButtonDown(nFlags, point))
            return TRUE;
    }
    return FALSE;
}

BOOL CQKVCalendarWMHandler::OnLButtonUp(UINT nFlags, CPoint point)
{
    QKV_FOR_EACH_CHILD(pChild)
    {
        if (pChild->OnLButtonUp(nFlags, point))
            return TRUE;
    }
    return FALSE;
}

BOOL CQKVCalendarWMHandler::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    QKV_FOR_EACH_CHILD(pChild)
    {
        if (pChild->OnLButtonDblClk(nFlags, point))
            return TRUE;
    }
    return FALSE;
}

void CQKVCalendarWMHandler::OnMouseMove(UINT nFlags, CPoint point)
{
    QKV_FOR_EACH_CHILD(pChild)
        pChild->OnMouseMove(nFlags, point);
}

void CQKVCalendarWMHandler::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    QKV_FOR_EACH_CHILD(pChild)
        pChild->OnChar(nChar, nRepCnt, nFlags);
}

void CQKVCalendarWMHandler::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    QKV_FOR_EACH_CHILD(pChild)
        pChild->OnKeyDown(nChar, nRepCnt, nFlags);
}

void CQKVCalendarWMHandler::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    QKV_FOR_EACH_CHILD(pChild)
        pChild->OnKeyUp(nChar, nRepCnt, nFlags);
}

BOOL CQKVCalendarWMHandler::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    QKV_FOR_EACH_CHILD(pChild)
    {
        if (pChild->OnSysKeyDown(nChar, nRepCnt, nFlags))
            return TRUE;
    }
    return FALSE;
}

BOOL CQKVCalendarWMHandler::OnTimer(UINT_PTR nIDEvent)
{
    QKV_FOR_EACH_CHILD(pChild)
    {
        if (pChild->OnTimer(nIDEvent))
            return TRUE;
    }
    return FALSE;
}

void CQKVCalendarWMHandler::OnPostAdjustLayout()
{
    QKV_FOR_EACH_CHILD(pChild)
        pChild->OnPostAdjustLayout();
}

void CQKVCalendarWMHandler::OnBeforeDestroy()
{
    QKV_FOR_EACH_CHILD(pChild)
        pChild->OnBeforeDestroy();
}

void CQKVCalendarWMHandler::OnFinalRelease()
{
    // Called here and not from a destructor, so the virtual call still reaches the overrides of
    // derived classes. The base call frees the object and must stay last.
    OnBeforeDestroy();
    CCmdTarget::OnFinalRelease();
}
