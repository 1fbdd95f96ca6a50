// CQKVMenuBar: the tool bar that replaces the frame's menu. It loads a menu resource into controls, takes
// the frame's Win32 menu away (and gives it back when it goes), follows the menus of an MDI frame with a
// set of controls per document-template menu, shows the minimise, restore and close buttons of a
// maximised MDI child, and turns Alt and F10 into keyboard tracking of the bar.
// Split over QKVMenuBar.cpp, state/QKVCommandBarsState.cpp (saved layout).
#pragma once

#include <framework/Collections.h>

#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControlPopup.h"

class CQKVControls;
class CQKVMenuBar;

// The controls kept for one menu id.
class CQKVMenuBarMDIMenuInfo : public CCmdTarget
{
public:
    CQKVMenuBarMDIMenuInfo(CQKVCommandBars* pCommandBars, UINT nIDMenu);
    virtual ~CQKVMenuBarMDIMenuInfo();

    CQKVControls* m_pControls;
    CString m_strTitle;
    CString m_strDescription;
    HICON m_hIcon;
    UINT m_nIDResource;
    BOOL m_bChanged;
};

class CQKVMenuBarMDIMenus : public CCmdTarget
{
public:
    explicit CQKVMenuBarMDIMenus(CQKVMenuBar* pMenuBar) : m_pMenuBar(pMenuBar) {}
    virtual ~CQKVMenuBarMDIMenus();

    CQKVMenuBarMDIMenuInfo* Lookup(UINT nIDMenu) const;
    // Takes over the caller's reference; an existing entry of the id is released.
    void SetAt(UINT nIDMenu, CQKVMenuBarMDIMenuInfo* pInfo);
    void Remove(UINT nIDMenu);
    void RemoveAll();
    int GetCount() const { return (int)m_map.GetCount(); }
    POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
    void GetNextAssoc(POSITION& pos, UINT& nIDMenu, CQKVMenuBarMDIMenuInfo*& pInfo) const
    {
        m_map.GetNextAssoc(pos, nIDMenu, pInfo);
    }

protected:
    CQKVMenuBar* m_pMenuBar;
    CMap<UINT, UINT, CQKVMenuBarMDIMenuInfo*, CQKVMenuBarMDIMenuInfo*> m_map;
};

class CQKVMenuBar : public CQKVToolBar
{
    DECLARE_SERIAL(CQKVMenuBar)

public:
    // A minimise, restore or close button of the maximised MDI child: one Marlett glyph.
    class CControlMDIButton : public CQKVControlButton
    {
    public:
        CControlMDIButton();
        virtual CSize GetSize(CDC* pDC) override;
        virtual void Draw(CDC* pDC) override;
        virtual void OnExecute() override;
    };

    // The maximised MDI child's icon, opening the child's system menu.
    class CControlMDISysMenuPopup : public CQKVControlPopup
    {
    public:
        // One command of the system menu: it goes to the child (the tag) as WM_SYSCOMMAND.
        class CSysCommand : public CQKVControlButton
        {
        public:
            virtual void OnExecute() override;
        };
        // The popup of the system menu; not customisable. Each time it opens, the child may adjust its
        // window menu (WM_INITMENUPOPUP, as before the system's own window menu) and the commands take the
        // enabled state its items have then.
        class CQKVSysMenuPopupBar : public CQKVPopupBar
        {
        public:
            CQKVSysMenuPopupBar();
            virtual BOOL Popup(CQKVControl* pControlPopup, BOOL bSelectFirst = FALSE) override;
        };

        CControlMDISysMenuPopup();
        virtual ~CControlMDISysMenuPopup();
        // Takes the child's icon and rebuilds the popup from the system menu.
        void SetMenu(HWND hWndChild, HMENU hMenu);
        // Gives every system command the enabled state of its item in the menu now.
        void UpdateEnabledStates();
        HMENU GetMenu() const { return m_hMenu; }
        HWND GetChild() const { return m_hWndChild; }
        HICON GetIcon() const { return m_hIcon; }
        virtual CSize GetSize(CDC* pDC) override;
        virtual void Draw(CDC* pDC) override;
        virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical) override;

    protected:
        HICON m_hIcon;
        HMENU m_hMenu;
        HWND m_hWndChild;
    };

    CQKVMenuBar();
    virtual ~CQKVMenuBar();

    // nID 0 only sets up; otherwise loads the menu resource (FALSE when it cannot be loaded).
    virtual BOOL LoadMenuBar(UINT nIDMenu);
    virtual void SwitchMDIMenu(UINT nIDMenu, CMenu* pMenu = NULL);
    virtual void UpdateMDIButtons();
    // A ribbon selects its next (or previous) tab; a plain menu bar has no tabs.
    virtual void SelectNextTab(BOOL bForward) { (void)bForward; }
    void SetupHook();
    HWND GetActiveMDIChild(BOOL* pbMaximized = NULL) const;
    void RefreshMDI();
    void SwitchToDefaultMenu();
    void RestoreActiveMenu();
    BOOL IsMDIFrame() const { return m_bMDIApp; }
    UINT GetDefaultMenuId() const { return m_nIDResource; }
    UINT GetCurrentMenuId() const { return m_nIDResourceCurrent; }
    CQKVMenuBarMDIMenus* GetMDIMenus() const { return m_pMDIMenus; }
    HMENU GetSavedFrameMenu() const { return m_hMenuDefault; }
    // The MDI child whose messages the bar follows.
    HWND GetHookedChild() const { return m_hwndHookedChild; }

    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
    virtual void Copy(CQKVCommandBar* pCommandBar, BOOL bRecursive = FALSE) override;
    virtual void Reset(BOOL bShowWarningMessage) override;
    virtual BOOL IsCustomized() override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    // The bar's, the tool bar's and the menu bar's keys without any controls, for a bar that keeps its
    // controls in a form of its own (bCustomizableKey as for ExchangeBarKeys).
    void ExchangeMenuBarKeys(CQKVPropExchange* pPX, BOOL bCustomizableKey);
    virtual void GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList) override;
    virtual void RestoreCommandBarList(CQKVCommandBarList* pCommandBarList) override;
    // Whether saving switched the bar back from a document menu to its default one.
    BOOL IsSwitchedToDefault() const { return m_bSwitchedToDefault; }

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void SetupMenuBar();
    void HookActiveChild();
    void OnFrameMenuChanged(HMENU hMenu);
    // Adds (bShow, at the end, temporary) or removes the MDI button of the id.
    void ShowMDIButton(int nId, BOOL bShow);

protected:
    BOOL m_bMDIApp;
    HWND m_hwndHookedChild;
    HMENU m_hMenuDefault;
    UINT m_nIDResource;
    UINT m_nIDResourceCurrent;
    CQKVMenuBarMDIMenus* m_pMDIMenus;
    BOOL m_bSwitchedToDefault;
};
