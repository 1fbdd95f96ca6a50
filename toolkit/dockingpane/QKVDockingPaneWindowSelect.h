// The keyboard switcher of the docking panes. One WH_KEYBOARD hook per user-interface thread (a thread-local
// object) knows the site frames of the registered managers and turns their shortcuts into actions: Ctrl+Tab and
// Alt+F7 open the selector, a popup listing the panes ("Active Tool Windows") and the frame's document windows
// ("Active Files") in columns, where Tab and the arrows move and releasing Ctrl activates the choice; Alt+F6
// cycles through the panes and Alt+minus opens the active pane's move menu. The manager's keyboard options say
// which shortcuts act for it.
#pragma once

#include <framework/Gdi.h>
#include <framework/MiniFrame.h>
#include <framework/Object.h>

#include <map>

class CQKVDockingPane;
class CQKVDockingPaneManager;
class CQKVDockingPaneWindowSelect;

// Keyboard options of a manager.
#define QKV_DOCKINGPANE_KEY_MOVEMENU 1   // Alt+minus
#define QKV_DOCKINGPANE_KEY_NEXTPANE 2   // Alt+F6 (Shift: previous)
#define QKV_DOCKINGPANE_KEY_SELECTPANES 4   // Alt+F7
#define QKV_DOCKINGPANE_KEY_SELECTWINDOWS 8   // Ctrl+Tab

class CQKVDockingPaneKeyboardHook : public CNoTrackObject
{
public:
    CQKVDockingPaneKeyboardHook()
        : m_hHook(NULL), m_pActiveSelector(NULL), m_nKey(0), m_lKeyData(0), m_bOpeningKeyQueued(FALSE)
    {
    }
    ~CQKVDockingPaneKeyboardHook() override;

    // The calling thread's hook object.
    static CQKVDockingPaneKeyboardHook* GetThreadHook();

    // Registers (or unregisters) a manager by its site frame; the hook lives while a manager is registered.
    void SetupKeyboardHook(CQKVDockingPaneManager* pManager, BOOL bInstall);
    // The manager of the focus window's frame (NULL while that frame is disabled).
    CQKVDockingPaneManager* FindManager() const;
    // One key-down as the hook sees it: TRUE when the key was taken.
    BOOL OnKeyDown(UINT nVirtKey, BOOL bAltDown);

    BOOL IsHooked() const { return m_hHook != NULL; }
    CQKVDockingPaneWindowSelect* GetActiveSelector() const { return m_pActiveSelector; }
    int GetManagerCount() const { return (int)m_mapManagers.size(); }

protected:
    static LRESULT CALLBACK KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam);
    BOOL OpenSelector(CQKVDockingPaneManager* pManager, BOOL bPanesFirst);

    HHOOK m_hHook;
    std::map<HWND, CQKVDockingPaneManager*> m_mapManagers;
    CQKVDockingPaneWindowSelect* m_pActiveSelector;
    // The key event the hook procedure is handling (0 outside it), and whether the one that opened the open
    // selector may still come back.
    WPARAM m_nKey;
    LPARAM m_lKeyData;
    BOOL m_bOpeningKeyQueued;
    WPARAM m_nOpeningKey;
    LPARAM m_lOpeningKeyData;
};

class CQKVDockingPaneWindowSelect : public CMiniFrameWnd
{
    DECLARE_DYNCREATE(CQKVDockingPaneWindowSelect)
public:
    enum ItemKind
    {
        itemPane = 0,
        itemMDIChild = 1,
        itemFrame = 2,
    };
    struct CItem
    {
        CRect rc;
        void* pTarget;   // the pane, or the window handle
        int nIndex;
        int nColumn;
        int nRow;
        int nKind;
        CQKVDockingPane* GetPane() const { return nKind == itemPane ? (CQKVDockingPane*)pTarget : NULL; }
        HWND GetHwnd() const { return nKind == itemPane ? NULL : (HWND)pTarget; }
    };
    struct CColumn
    {
        int nFirst;
        int nLast;
    };
    static const int kColumnWidth = 175;
    static const int kItemWidth = 163;
    static const int kMargin = 9;

    CQKVDockingPaneWindowSelect();
    ~CQKVDockingPaneWindowSelect() override;

    void SetManager(CQKVDockingPaneManager* pManager, BOOL bPanesFirst)
    {
        m_pManager = pManager;
        m_bActivatePanes = bPanesFirst;
    }
    // Creates, fills and runs the popup, then destroys it; FALSE when the window could not be made.
    BOOL ShowWindowSelect();

    virtual CString GetItemCaption(const CItem* pItem) const;
    virtual CString GetItemDescription(const CItem* pItem) const;
    virtual CString GetItemPath(const CItem* pItem) const;
    // Builds the items and columns, chooses the first selection, sizes and places the window.
    virtual BOOL Reposition();

    // The popup window (hidden, empty); used by ShowWindowSelect.
    BOOL CreateSelectWindow();
    // Items, columns and the first selection, without touching the window.
    void BuildItems();
    CSize GetWindowSize() const;
    void SetSelected(CItem* pItem);
    void SetSelected(int nIndex);
    // The key handler of the modal loop.
    void OnKey(UINT nChar);
    void Draw(CDC* pDC);
    CItem* HitTest(CPoint pt) const;

    int GetItemCount() const { return (int)m_arrItems.GetSize(); }
    CItem* GetItem(int nIndex) const { return nIndex >= 0 && nIndex < GetItemCount() ? m_arrItems[nIndex] : NULL; }
    CItem* GetSelected() const { return m_pSelected; }
    int GetColumnCount() const { return (int)m_arrColumns.GetSize(); }
    CColumn GetColumn(int nIndex) const { return m_arrColumns[nIndex]; }
    int GetFirstWindowItem() const { return m_nFirstWindow; }
    int GetPaneCount() const { return m_nPaneCount; }
    int GetItemHeight() const { return m_nItemHeight; }
    BOOL IsPanesFirst() const { return m_bActivatePanes; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}
    void RemoveItems();
    CItem* AddItem(void* pTarget, int nKind, int nX, int nY, int nColumn, int nRow);
    void CloseColumn(int nFirst, int nLast);
    BOOL IsClientShown() const;
    HWND GetMDIClient() const;
    void DrawItemIcon(CDC* pDC, const CItem* pItem, CPoint pt, CSize szIcon);

    CQKVDockingPaneManager* m_pManager;
    CArray<CItem*, CItem*> m_arrItems;
    CArray<CColumn, const CColumn&> m_arrColumns;
    CItem* m_pSelected;
    HCURSOR m_hHandCursor;
    HCURSOR m_hArrowCursor;
    int m_nFirstWindow;
    int m_nPaneCount;
    CString m_strPanes;
    CString m_strWindows;
    CFont m_fntNormal;
    CFont m_fntBold;
    BOOL m_bActivatePanes;
    int m_nItemHeight;
    int m_nMaxRows;
};
