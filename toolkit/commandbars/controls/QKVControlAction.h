// The shared command state of all controls with one command id, and the command bars' sorted list of
// such actions. A control attached to an action takes every state and text it has not set itself from
// it; an action that changes tells its controls.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/String.h>

class CQKVControl;
class CQKVControlActions;
class CQKVControlGalleryItems;
class CQKVCommandBars;

// Property codes passed to CQKVControl::OnActionChanging / OnActionChanged.
enum QKVActionProperty
{
    qkvActionEnabled = 0,
    qkvActionChecked = 1,
    qkvActionVisible = 2,
    qkvActionCaption = 3,
    qkvActionEditHint = 4
};

class CQKVControlAction : public CCmdTarget
{
    friend class CQKVControlActions;

public:
    explicit CQKVControlAction(CQKVControlActions* pActions);
    virtual ~CQKVControlAction();

    int GetId() const { return m_nId; }
    int GetIconId() const { return m_nIconId; }
    void SetIconId(int nIconId);
    int GetHelpId() const { return m_nHelpId; }
    void SetHelpId(int nHelpId) { m_nHelpId = nHelpId; }

    // TRUE while the owning command bars are in customise mode.
    BOOL GetEnabled() const;
    void SetEnabled(BOOL bEnabled);
    BOOL GetChecked() const { return m_bChecked; }
    void SetChecked(BOOL bChecked);
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible);

    // The caption, or the tooltip when the caption is empty.
    CString GetCaption() const;
    // Cut at the first tab.
    void SetCaption(LPCTSTR lpszCaption);
    CString GetTooltip() const { return m_strTooltip; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strTooltip = lpszTooltip; }
    CString GetDescription() const { return m_strDescription; }
    void SetDescription(LPCTSTR lpszDescription) { m_strDescription = lpszDescription; }
    CString GetShortcutText() const { return m_strShortcutText; }
    void SetShortcutText(LPCTSTR lpszShortcutText);
    CString GetKeyboardTip() const { return m_strKeyboardTip; }
    void SetKeyboardTip(LPCTSTR lpszKeyboardTip) { m_strKeyboardTip = lpszKeyboardTip; }
    // The grey text of edit fields and combo boxes while they are empty; the controls hear of a change.
    CString GetEditHint() const { return m_strEditHint; }
    void SetEditHint(LPCTSTR lpszEditHint);
    // "description\ntooltip\ncaption\nkeyboard tip"; ignored when empty.
    void SetPrompt(LPCTSTR lpszPrompt);
    // The parts of a prompt ("description\ntooltip\ncaption\nkeyboard tip", at most four); 0 for an empty one.
    static int AFX_CDECL SplitPrompt(LPCTSTR lpszPrompt, CString strParts[4]);

    CQKVCommandBars* GetCommandBars() const;

    void AttachControl(CQKVControl* pControl);
    void DetachControl(CQKVControl* pControl);
    void DetachAll();
    int GetControlCount() const { return (int)m_arrControls.GetSize(); }
    CQKVControl* GetControl(int nIndex) const { return m_arrControls[nIndex]; }

    void NotifyChanging(int nProperty);
    void NotifyChanged(int nProperty);
    void DelayLayoutControls();
    // Redraws every attached control.
    void RedrawControls();

    // The items the galleries of this id show (a reference is held; NULL releases it).
    CQKVControlGalleryItems* GetGalleryItems() const { return m_pGalleryItems; }
    void SetGalleryItems(CQKVControlGalleryItems* pItems);

protected:
    int m_nId;
    int m_nIconId;
    int m_nHelpId;
    BOOL m_bEnabled;
    BOOL m_bChecked;
    BOOL m_bVisible;
    CString m_strCaption;
    CString m_strTooltip;
    CString m_strDescription;
    CString m_strShortcutText;
    CString m_strKeyboardTip;
    CString m_strEditHint;
    CQKVControlActions* m_pActions;
    CArray<CQKVControl*, CQKVControl*> m_arrControls;
    CQKVControlGalleryItems* m_pGalleryItems;
};

class CQKVControlActions : public CCmdTarget
{
public:
    explicit CQKVControlActions(CQKVCommandBars* pCommandBars);
    virtual ~CQKVControlActions();

    int GetCount() const { return (int)m_arrActions.GetSize(); }
    CQKVControlAction* GetAt(int nIndex) const;

    // Halving search; ids of 0 or less and above 0xFFFFFFE find nothing.
    CQKVControlAction* FindAction(int nId) const;
    // The existing action of the id, or a new one with the id's prompt string.
    CQKVControlAction* Add(int nId);
    // Keeps the array sorted: before the first action with a greater id.
    void Insert(CQKVControlAction* pAction);
    // Every action detaches its controls and is released.
    void RemoveAll();

    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }

protected:
    CQKVCommandBars* m_pCommandBars;
    CArray<CQKVControlAction*, CQKVControlAction*> m_arrActions;
};
