// The nodes of a calendar theme's part tree. The theme itself is the root; below it are parts for the
// colours set, headers, events and views, and below those parts for days, groups, cells and headers.
//
// A part owns its children (ten slots, filled from the GetSubPart0..9 accessors when the part is
// attached), carries a name that is its section name when the tree is saved and loaded, and passes
// metrics refreshes, saving, loading, timers and the call before the control goes to its children.
// Every concrete part derives from CQKVCalendarThemePart virtually, so that a class combining two part
// bases holds one part object; the model objects a part draws are handed to it typed as CCmdTarget.
//
// The props state lets a part save an archive image of its values before it draws one item, let an
// application change them for that item (notification 10662), and restore them afterwards.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/File.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include "calendar/model/QKVCalendarPtrCollection.h"

class CDC;
class CArchive;
class CQKVPropExchange;
class CQKVCalendarTheme;

// Sent before a theme part draws an item of a kind whose dynamic flag the theme has set
// (wParam: the flag, lParam: the item).
#define QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT 10662

class CQKVCalendarThemePart : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarThemePart)

public:
    // A stack of archive images of the owning part.
    class CQKVPropsState
    {
    public:
        explicit CQKVPropsState(CQKVCalendarThemePart* pOwner) : m_pOwner(pOwner) {}
        virtual ~CQKVPropsState() { ClearAll(); }

        // Pushes an image of the part; NULL (nothing pushed) when archiving failed.
        CMemFile* SaveState();
        // Reloads the part from the top image; bRemove pops it. Nothing for an empty stack.
        void RestoreState(BOOL bRemove);
        void DiscardLastState();
        void ClearAll();
        int GetCount() const { return (int)m_arStates.GetSize(); }

    protected:
        CQKVCalendarThemePart* m_pOwner;
        CArray<CMemFile*, CMemFile*> m_arStates;

    private:
        CQKVPropsState(const CQKVPropsState&) = delete;
        CQKVPropsState& operator=(const CQKVPropsState&) = delete;
    };

    // Saves a part's state for the items of one dynamic flag and restores it when it goes. Inactive
    // (saves, sends and restores nothing) without a part, when the theme lacks a non-zero flag, or
    // when the state could not be saved: it never reloads an image that another context saved.
    class CQKVPropsStateContext
    {
    public:
        CQKVPropsStateContext(CQKVCalendarThemePart* pPart, int nDynamicFlag, BOOL bClearAll = FALSE);
        virtual ~CQKVPropsStateContext();

        // The constructor's steps, for a context made inactive (with no part) and opened at its first
        // item; an active context first restores and drops its own image, as its destructor would.
        void Open(CQKVCalendarThemePart* pPart, int nDynamicFlag, BOOL bClearAll = FALSE);

        // Reloads the saved values and keeps the image for the next item.
        void RestoreState();
        // Drops the image; the context is inactive afterwards.
        void Discard();
        // Notification 10662 for one item (with the context's flag when nFlag is 0); 0 when nothing
        // was sent.
        LRESULT SendBeforeDrawThemeObject(LPARAM lParamItem, int nFlag = 0);

        BOOL IsActive() const { return m_pPart != NULL; }

    protected:
        CQKVCalendarThemePart* m_pPart;
        int m_nDynamicFlag;

    private:
        CQKVPropsStateContext(const CQKVPropsStateContext&) = delete;
        CQKVPropsStateContext& operator=(const CQKVPropsStateContext&) = delete;
    };

    CQKVCalendarThemePart();
    virtual ~CQKVCalendarThemePart();

    virtual CQKVCalendarThemePart* GetParentPart() { return m_pParentPart; }
    virtual CQKVCalendarTheme* GetTheme() { return m_pTheme; }
    virtual LPCTSTR GetPartName() { return m_strPartName; }
    virtual void SetPartName(LPCTSTR pszName) { m_strPartName = pszName ? pszName : _T(""); }
    // The base refreshes the children (with TRUE) and has nothing of its own.
    virtual void RefreshMetrics(BOOL bRefreshChildren = TRUE);
    // Every child in a section named after it; a storing exchange empties each section first.
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    virtual void Draw(CCmdTarget* /*pObject*/, CDC* /*pDC*/) {}
    // A timer of the theme's control; 0 without one.
    virtual UINT SetTimer(UINT uTimeOut);
    virtual void KillTimer(UINT_PTR nIDEvent);
    virtual void OnMouseMove(CCmdTarget* /*pObject*/, UINT /*nFlags*/, CPoint /*point*/) {}
    virtual BOOL OnLButtonDown(CCmdTarget* /*pObject*/, UINT /*nFlags*/, CPoint /*point*/) { return FALSE; }
    // TRUE at the first child that handles the timer.
    virtual BOOL OnTimer(UINT_PTR nIDEvent);
    virtual void OnBeforeDestroy();
    virtual BOOL HasTheme() { return m_pTheme != NULL; }
    // Attaches this part and, after rebuilding the children, each child below it.
    virtual void SetTheme(CQKVCalendarTheme* pTheme, CQKVCalendarThemePart* pParentPart);
    virtual void CollectSubParts();
    // Each hands over one reference with the part it returns.
    virtual CQKVCalendarThemePart* GetSubPart0() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart1() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart2() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart3() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart4() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart5() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart6() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart7() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart8() { return NULL; }
    virtual CQKVCalendarThemePart* GetSubPart9() { return NULL; }
    // Through the theme's control, even while it suppresses notifications; 0 without one.
    virtual LRESULT SendNotificationAlways(UINT uCode, WPARAM wParam, LPARAM lParam);

    // The children's archive forms in child order; derived parts write their own values first.
    void Serialize(CArchive& ar) override;

    int GetChildCount() const { return m_arChildren.GetCount(); }
    CQKVCalendarThemePart* GetChild(int nIndex) const { return m_arChildren.GetAt(nIndex); }
    // Takes over the caller's reference; the slot must exist.
    void SetChild(int nIndex, CQKVCalendarThemePart* pPart) { m_arChildren.SetAt(nIndex, pPart); }
    CQKVPropsState* GetPropsState() { return &m_PropsState; }

protected:
    CQKVCalendarTheme* m_pTheme;
    CQKVCalendarThemePart* m_pParentPart;
    CString m_strPartName;
    CQKVCalendarPtrCollectionT<CQKVCalendarThemePart> m_arChildren;
    CQKVPropsState m_PropsState;

public:
    BOOL m_bSendBeforeDrawThemeObject;   // FALSE: the part sends no before-draw notification
};
