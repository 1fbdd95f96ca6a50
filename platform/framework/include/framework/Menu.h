// CMenu: a menu handle owned by an object (destroyed with it unless detached), with a temporary
// handle map (FromHandle and GetSubMenu give temporary wrappers that AfxDeleteTempMaps deletes at idle).
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>

// Wraps one HMENU in an object that converts to the raw handle, so it can be passed to Win32 menu
// calls directly. Callers must know which kind of wrapper they hold: one that owns its menu, or a
// temporary one from the handle map that lasts only until idle cleanup. Derived classes take part
// in owner drawing through the two virtual item methods.
class CWnd;
class CBitmap;

class CMenu : public CObject
{
    // The matching IMPLEMENT_DYNCREATE creates objects with a plain new, so the class must keep
    // its default constructor.
    DECLARE_DYNCREATE(CMenu)
public:
    HMENU m_hMenu;

    CMenu();
    virtual ~CMenu();

    operator HMENU() const { return this == nullptr ? nullptr : m_hMenu; }
    HMENU GetSafeHmenu() const;

    // Use the result at once and do not store it, since idle cleanup may delete the wrapper while
    // the menu itself lives on.
    static CMenu* PASCAL FromHandle(HMENU hMenu);
    static CMenu* PASCAL FromHandlePermanent(HMENU hMenu);
    // The :: is required: without it the member would call itself.
    static BOOL PASCAL IsMenu(HMENU hMenu) { return ::IsMenu(hMenu); }
    static void PASCAL DeleteTempMap();
    BOOL Attach(HMENU hMenu);
    // Detach before the object dies when the menu must outlive it.
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Resources come from the module AfxFindResourceHandle names for RT_MENU.
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenuIndirect(const void* lpMenuTemplate);
    BOOL DestroyMenu();

    // The defaults allow a call with flags alone, as for a separator.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    // In Win32 flags MF_BYCOMMAND is 0, so nPosition means a command ID unless MF_BYPOSITION is
    // given.
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL InsertMenuItem(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);

    // Return the previous state, or (UINT)-1 when the item does not exist.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    BOOL HiliteMenuItem(CWnd* pWnd, UINT nIDHiliteItem, UINT nHilite);
    BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE);

    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL SetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    // The pointer may be a temporary wrapper, with the same short life as one from FromHandle.
    CMenu* GetSubMenu(int nPos) const;
    BOOL GetMenuInfo(LPMENUINFO lpcmi) const;
    BOOL SetMenuInfo(LPCMENUINFO lpcmi);
    int MenuItemFromPoint(CWnd* pWnd, POINT ptScreen) const;
    DWORD GetMenuContextHelpId() const;
    BOOL SetMenuContextHelpId(DWORD dwContextHelpId);

    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm);

    // Owner-drawn items; the defaults draw nothing and leave the measure as the system set it.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

    // Compares handles, not menu contents: identical menus with separate handles differ, and two
    // objects without a menu are equal.
    BOOL operator==(const CMenu& menu) const { return menu.m_hMenu == m_hMenu; }
    BOOL operator!=(const CMenu& menu) const { return menu.m_hMenu != m_hMenu; }

private:
    // Copying is barred because two owners of one handle would both destroy it.
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
};
