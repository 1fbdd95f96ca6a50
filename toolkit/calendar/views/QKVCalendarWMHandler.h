// The message-routing base of calendar views, view days, groups and on-screen events.
//
// A handler offers mouse, key and timer messages to its child handlers in index order (NULL children
// are skipped): button, system-key and timer messages stop at the first child that reports them
// handled; mouse moves, characters, key-down and key-up, the post-layout call and the before-destroy
// call reach every child. When the last reference goes, OnBeforeDestroy runs before the object is
// freed.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Geometry.h>

class CQKVCalendarWMHandler : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarWMHandler)

public:
    CQKVCalendarWMHandler() {}
    virtual ~CQKVCalendarWMHandler() {}

    virtual int GetChildHandlersCount() { return 0; }
    virtual CQKVCalendarWMHandler* GetChildHandlerAt(int /*nIndex*/) { return NULL; }

    virtual BOOL OnLButtonDown(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual BOOL OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual BOOL OnTimer(UINT_PTR nIDEvent);
    virtual void OnPostAdjustLayout();
    virtual void OnBeforeDestroy();

    void OnFinalRelease() override;

private:
    CQKVCalendarWMHandler(const CQKVCalendarWMHandler&) = delete;
    CQKVCalendarWMHandler& operator=(const CQKVCalendarWMHandler&) = delete;
};
