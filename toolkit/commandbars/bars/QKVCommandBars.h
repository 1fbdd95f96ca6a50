// CQKVCommandBars: the one object per frame window that owns and coordinates its command bars: the tool
// bars and the menu bar (one list), the four dock bars, the context menus, the actions, the options, the
// shortcut manager, the tooltip context and the choice of paint and image manager. It also carries the
// frame-wide keyboard behaviour (keyboard cues, Alt+letter, F10, F1 on a selected control), the tracking
// of popups and context menus, and the frame layout trigger. The frame holds the only reference.
// Split over QKVCommandBars.cpp, state/QKVCommandBarsState.cpp (saved layout), state/QKVKeyboardTips.cpp.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"

class CMenu;
class CArchive;
class CFile;
class CQKVControl;
class CQKVControlAction;
class CQKVControlActions;
class CQKVToolBar;
class CQKVMenuBar;
class CQKVPopupBar;
class CQKVDockBar;
class CQKVCommandBarKeyboardTip;
class CQKVPaintManager;
class CQKVImageManager;
class CQKVToolTipContext;
class CQKVShortcutManager;
class CQKVMouseManager;
class CQKVCustomizeDropSource;
class CQKVPropExchange;
class CQKVPropExchangeSection;
class CQKVCommandBars;
class CQKVBarLayoutState;
class CQKVZipMemFile;
class CQKVCommandBarKeyboardTip;

// What a saved-layout exchange asks for; a stream exchange carries it as its context data, through which
// bars and controls find their command bars.
struct QKVBarStateParams
{
    BOOL bSaveOnlyCustomized;   // saving: only customised bars and context menus
    BOOL bLoadSilent;           // loading: a changed toolbar resource replaces the user's bar without asking
    BOOL bSaveOriginalControls; // the original-controls collections are saved and walked
    CQKVCommandBars* pCommandBars;
};

// The section of the application's settings that the command bars keep their options in: under the
// application's registry key when it has one, else in its profile (INI) file.
CQKVPropExchangeSection AFXAPI QKVOpenProfileSection(BOOL bLoading, LPCTSTR lpszSection);

// The TrackPopupMenu flags the popups read.
#define QKV_TPM_RIGHTALIGN 0x0008
#define QKV_TPM_BOTTOMALIGN 0x0020
#define QKV_TPM_RETURNCMD 0x0100
#define QKV_TPM_RIGHTBUTTON 0x0002
#define QKV_TPM_NONOTIFY 0x0080
#define QKV_TPM_RECURSE 0x0001

class CQKVCommandBarsOptions : public CCmdTarget
{
public:
    typedef CQKVCommandIdMap CCommandsMap;

    CQKVCommandBarsOptions();

    // mode 0 cues always shown, 1 never, 2 as the system says (hidden until Alt when it hides them).
    void ShowKeyboardCues(int nMode);
    void DoPropExchange(CQKVPropExchange* pPX, BOOL bUserOptionsOnly = FALSE);
    // With blob values the map object as one binary property; otherwise a section of that name with the
    // count and one long "Item%i" per id. Loading empties the map first. Controls keep their document
    // templates the same way.
    static void AFX_CDECL ExchangeCommandMap(CQKVPropExchange* pPX, LPCTSTR lpszName, CCommandsMap& map);
    virtual void Serialize(CArchive& ar) override;

public:
    BOOL bAlwaysShowFullMenus;
    BOOL bShowFullAfterDelay;
    BOOL bToolBarScreenTips;
    BOOL bToolBarAccelTips;
    BOOL bLargeIcons;
    BOOL bSyncFloatingBars;
    BOOL bShowExpandButtonAlways;
    BOOL bDblClickFloat;
    BOOL bShowTextBelowIcons;
    BOOL bAltDragCustomization;
    BOOL bAutoHideUnusedPopups;
    BOOL bDirtyState;
    BOOL bShowPopupBarToolTips;
    BOOL bShowContextMenuAccelerators;
    long animationType;
    BOOL bAutoUpdateShortcuts;
    long keyboardCuesUse;
    BOOL bUseStatusText;
    CSize szIcons;
    CSize szLargeIcons;
    CSize szPopupIcons;
    BOOL bUseAltNumPadKeys;
    BOOL bUseSystemSaveBitsStyle;
    BOOL bDisableCommandIfNoHandler;
    BOOL bWrapLargePopups;
    CCommandsMap m_mapHiddenCommands;
    CCommandsMap m_mapUsedCommands;
    BOOL bShowKeyboardTips;
    CQKVCommandBars* m_pCommandBars;
    long keyboardCuesShow;
};

class CQKVCommandBarsContextMenus : public CQKVCommandBarList
{
public:
    explicit CQKVCommandBarsContextMenus(CQKVCommandBars* pCommandBars) : CQKVCommandBarList(pCommandBars) {}
    // Appends the popup (taking over the caller's reference) and marks it as a context menu.
    void Add(CQKVCommandBar* pPopupBar);
};

class CQKVCommandBars : public CCmdTarget
{
    DECLARE_DYNCREATE(CQKVCommandBars)

public:
    CQKVCommandBars();
    virtual ~CQKVCommandBars();

    // --- site --------------------------------------------------------------------------------------------
    void SetSite(CWnd* pSite);
    CWnd* GetSite() const { return m_pFrame; }
    // The four dock bars as children of the site (a resource exception when one cannot be made).
    void CreateDockBars();
    CQKVDockBar* GetDockBar(int nPosition) const;
    BOOL IsCustomizeAvail() const { return m_bCustomizeAvail; }
    void SetCustomizeAvail(BOOL bAvail) { m_bCustomizeAvail = bAvail; }

    // --- bars --------------------------------------------------------------------------------------------
    CQKVMenuBar* SetMenu(LPCTSTR lpszTitle, UINT nIDMenu);
    CQKVToolBar* AddToolBar(LPCTSTR lpszTitle, UINT nBarPosition = qkvBarTop, CRuntimeClass* pToolbarClass = NULL);
    virtual CQKVToolBar* AddCustomBar(LPCTSTR lpszTitle, UINT nBarID, BOOL bTearOffBar = FALSE);
    int GetCount() const { return (int)m_arrBars.GetSize(); }
    CQKVToolBar* GetAt(int nIndex) const;
    CQKVToolBar* FindCommandBar(UINT nBarID) const;
    virtual CQKVMenuBar* GetMenuBar() const;
    int IndexOf(CQKVCommandBar* pCommandBar) const;
    void Remove(CQKVToolBar* pToolBar);
    void RemoveAll();
    void ToggleVisible(int nIndex);
    BOOL DockCommandBar(CQKVToolBar* pBar, LPCRECT lpRect, CQKVDockBar* pDockBar);
    BOOL DockCommandBar(CQKVToolBar* pBar, int nPosition);
    BOOL FloatCommandBar(CQKVToolBar* pBar);
    CQKVDockBar* CanDock(CPoint pt, CQKVDockBar* pMainDock = NULL) const;
    virtual BOOL AddToReBar(CQKVToolBar* pToolBar);
    virtual void RemoveFromReBar(CQKVToolBar* pToolBar);

    // --- managers and options ----------------------------------------------------------------------------
    CQKVPaintManager* GetPaintManager() const;
    void SetPaintManager(CQKVPaintManager* pPaintManager);
    CQKVImageManager* GetImageManager() const;
    void SetImageManager(CQKVImageManager* pImageManager);
    CQKVShortcutManager* GetShortcutManager() const { return m_pShortcutManager; }
    CQKVToolTipContext* GetToolTipContext() const { return m_pToolTipContext; }
    CQKVCommandBarsOptions* GetCommandBarsOptions() const { return m_pOptions; }
    CQKVCommandBarsContextMenus* GetContextMenus() const { return m_pContextMenus; }
    CQKVControlActions* GetActions() const { return m_pActions; }
    CQKVCustomizeDropSource* GetDropSource() const { return m_pDropSource; }
    void EnableActions(BOOL bEnable = TRUE) { m_bEnableActions = bEnable; }
    BOOL IsActionsEnabled() const { return m_bEnableActions; }
    // The action of the id, made when missing.
    CQKVControlAction* FindAction(int nId) const;
    // NULL-safe: the existing action, or NULL.
    CQKVControlAction* LookupAction(int nId) const;
    BOOL IsLayoutRTL() const;
    // The cached mouse manager, else the calling thread's (also without an object).
    CQKVMouseManager* GetMouseManager() const;
    void SetPreviewMode(BOOL bPreview);
    BOOL IsPreviewMode() const { return m_bPreviewMode; }
    void SetCustomizeMode(BOOL bMode);
    BOOL IsCustomizeMode() const { return m_bCustomizeMode; }
    void SetDragControl(CQKVControl* pControl) { SetDragObject(pControl); }
    // The control picked in customise mode, or NULL when nothing or something else (a ribbon's tab or
    // group) is picked.
    CQKVControl* GetDragControl() const;
    // The pick may also be a ribbon's tab or group; it is referenced, and told to redraw (command 1, code -2)
    // when it is picked and when it loses the pick.
    void SetDragObject(CCmdTarget* pObject);
    CCmdTarget* GetDragObject() const { return m_pDragSelected; }
    void SetHelpId(int nHelpId) { m_nHelpId = nHelpId; }
    int GetHelpId() const { return m_nHelpId; }
    DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(DWORD dwFlags) { m_dwFlags = dwFlags; }
    void SetIgnoreShiftMenuKey(BOOL bIgnore) { m_bIgnoreShiftMenuKey = bIgnore; }
    UINT GetDefaultMenuId() const { return m_nDefaultMenuID; }
    void SetLayoutLock(BOOL bLock) { m_bLockLayout = bLock; }
    BOOL IsLayoutLocked() const { return m_bLockLayout; }

    virtual BOOL IsCommandHidden(UINT nId) const;
    virtual BOOL IsControlHidden(CQKVControl* pControl) const;
    // The same below the submenus of arrPath.
    BOOL IsControlHidden(CQKVControl* pControl, CArray<CQKVCommandBar*, CQKVCommandBar*>& arrPath) const;
    void NoteCommandUsed(UINT nId);
    virtual UINT GetActiveDocTemplate() const;

    // --- keyboard ----------------------------------------------------------------------------------------
    void ShowKeyboardCues(BOOL bShow);
    BOOL IsKeyboardCuesVisible() const { return m_bKeyboardCuesVisible; }
    BOOL IsKeyboardCuesFollowAlt() const { return m_bKeyboardCuesFollowAlt; }
    // Mnemonic activation; TRUE when a control was found.
    BOOL OnSysKey(UINT nChar);
    CQKVControl* FindMnemonicControl(CQKVCommandBar* pBar, UINT nChar, BOOL& bAmbiguous) const;
    BOOL ActivateBar(CQKVCommandBar* pBar, int nDirection = 0);
    int FindNextBar(int nStart, int nStep) const;
    BOOL IsBarShown(CQKVCommandBar* pBar) const;
    virtual void OnTrackingModeChanged(CQKVCommandBar* pBar, int bMode);
    int GetKeyboardTipsLevel() const { return m_nKeyboardTipsLevel; }
    void SetKeyboardTipsLevel(int nLevel) { m_nKeyboardTipsLevel = nLevel; }
    CQKVCommandBar* GetKeyboardTipsBar() const { return m_pKeyboardTipsBar; }
    // Makes the bar's tips for the level, gives them their letters and shows them; nothing unless the
    // options enable key tips and the bar has a window.
    void ShowKeyboardTips(CQKVCommandBar* pBar, int nLevel = 1);
    void SetKeyboardTipsBar(CQKVCommandBar* pBar) { m_pKeyboardTipsBar = pBar; }
    // The key tips shown (owned: hiding deletes them with their windows) and the letters typed into them.
    CArray<CQKVCommandBarKeyboardTip*, CQKVCommandBarKeyboardTip*>& GetKeyboardTips() { return m_arrKeyboardTips; }
    int m_nKeyboardTipsTyped = 0;
    // Destroys every tip and clears the bar, the level and the typed count.
    void HideKeyboardTips();
    // The tips of the bar shown now; a bar's CreateKeyboardTips adds to them (the command bars own them).
    void AddKeyboardTip(CQKVCommandBarKeyboardTip* pTip) { m_arrKeyboardTips.Add(pTip); }
    int GetKeyboardTipCount() const { return (int)m_arrKeyboardTips.GetSize(); }
    CQKVCommandBarKeyboardTip* GetKeyboardTip(int nIndex) const { return m_arrKeyboardTips[nIndex]; }
    // Destroys and removes one tip.
    void RemoveKeyboardTip(int nIndex);
    // How many letters of the tips the user has typed.
    int GetKeyboardTipsTyped() const { return m_nKeyboardTipsTyped; }
    void SetKeyboardTipsTyped(int nTyped) { m_nKeyboardTipsTyped = nTyped; }

    // --- popups ------------------------------------------------------------------------------------------
    static BOOL AFX_CDECL TrackPopupBar(CQKVPopupBar* pPopup, UINT nFlags, int x, int y, CWnd* pWndOwner = NULL,
                                        LPCRECT rcExclude = NULL, CWnd* pWndNotify = NULL, UINT* pnResult = NULL);
    static UINT AFX_CDECL TrackPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWndOwner,
                                         LPCRECT rcExclude = NULL, CWnd* pWndNotify = NULL,
                                         CQKVCommandBars* pCommandBars = NULL);
    void ClosePopups() const;
    virtual void ShowToolbarsContextMenu(CWnd* pToolBar, CPoint point);
    virtual CQKVPopupBar* CreateToolbarsPopup();
    virtual void AddHiddenControls(CQKVToolBar* pToolBar, CQKVPopupBar* pExpandBar);
    virtual void FillAddOrRemovePopup(CQKVToolBar* pToolBar, CQKVPopupBar* pExpandBar);

    // --- frame integration -------------------------------------------------------------------------------
    virtual void RecalcFrameLayout(BOOL bDelay = FALSE);
    void FlushDelayedLayout();
    void RedrawCommandBars();
    BOOL OnFrameWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL PreTranslateFrameMessage(MSG* pMsg);

    // --- options persistence -----------------------------------------------------------------------------
    // "%s-Options" in the application's registry key or profile; FALSE for a profile name over 247
    // characters.
    BOOL SaveOptions(LPCTSTR lpszProfileName);
    BOOL LoadOptions(LPCTSTR lpszProfileName);

    // --- saved layout ------------------------------------------------------------------------------------
    // The bars' placement and dock rows in "%s-Bar%d", "%s-Summary" and "%s-DockBar%d"; customised bars in a
    // compressed stream in "%s-Controls" (or, when large, in a hidden file named there). FALSE for a profile
    // name over 240 characters or without an application profile.
    BOOL SaveBarState(LPCTSTR lpszProfileName, BOOL bOnlyCustomized = TRUE);
    BOOL LoadBarState(LPCTSTR lpszProfileName, BOOL bSilent = FALSE);
    virtual void GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList, QKVBarStateParams* pParams);
    virtual BOOL SaveCommandBarList(CQKVPropExchange* pPX, CQKVCommandBarList* pCommandBarList);
    virtual BOOL LoadCommandBarList(CQKVPropExchange* pPX, CQKVCommandBarList* pCommandBarList);
    virtual void RestoreCommandBarList(CQKVCommandBarList* pCommandBarList, BOOL bSilent = FALSE);
    // Reads the bar stream; every failure (damage, memory) leaves the list empty and answers FALSE.
    BOOL LoadCommandBarsFromArchive(CFile* pFile, CQKVCommandBarList* pCommandBarList, BOOL bSilent);
    void GetBarInfos(CQKVBarLayoutState* pState);
    void SetBarInfos(CQKVBarLayoutState* pState);
    void SaveDockRows(LPCTSTR lpszProfileName);
    void LoadDockRows(LPCTSTR lpszProfileName);
    // The file of a large bar stream: the name set, else one in the application-data folder.
    CString GetCustomizationFilePath(LPCTSTR lpszProfileName) const;
    void SetCustomizationFileName(LPCTSTR lpszFileName) { m_strCustomizeFile = lpszFileName; }
    // The parameters of the bar list being generated for a stream, NULL outside; a stream exchange itself
    // carries them as its context data.
    const QKVBarStateParams* GetBarStateParams() const { return m_pBarStateParams; }
    // Keeps a compressed bar stream: up to 16000 bytes in the profile, larger ones in the file when there is
    // one. The file is written beside the old one and replaces it only when complete; FALSE leaves the
    // saved stream as it was.
    BOOL WriteControlsBlock(LPCTSTR lpszProfileName, const BYTE* pData, DWORD nSize);
    // The saved stream, inflated; FALSE when there is none or it cannot be read.
    BOOL ReadControlsBlock(LPCTSTR lpszProfileName, CQKVZipMemFile& file);

private:
    BOOL ExchangeOptions(LPCTSTR lpszProfileName, BOOL bLoading);
    BOOL SaveCommandBarsStream(LPCTSTR lpszProfileName, BOOL bOnlyCustomized);
    void LoadCommandBarsStream(LPCTSTR lpszProfileName, BOOL bSilent);
    QKVBarStateParams* m_pBarStateParams = NULL;

public:
    // The classes instantiated for new bars; an application may replace them before creating bars.
    static CRuntimeClass* m_pToolBarClass;
    static CRuntimeClass* m_pMenuBarClass;
    static CRuntimeClass* m_pPopupBarClass;
    static CRuntimeClass* m_pPopupToolBarClass;
    static CRuntimeClass* m_pDockBarClass;

protected:
    CQKVControl* GetNextControl(CQKVCommandBar*& pBar, int& nIndex) const;
    void AddAddOrRemoveEntry(CQKVToolBar* pToolBar, CQKVPopupBar* pExpandBar);
    static void PumpTrackingLoop(CQKVPopupBar* pPopup);

protected:
    BOOL m_bIgnoreShiftMenuKey;
    DWORD m_dwFlags;
    CQKVCommandBar* m_pKeyboardTipsBar;
    int m_nKeyboardTipsLevel;
    CQKVCustomizeDropSource* m_pDropSource;
    CQKVPaintManager* m_pPaintManager;
    CQKVImageManager* m_pImageManager;
    CCmdTarget* m_pDragSelected;
    BOOL m_bCustomizeMode;
    BOOL m_bCustomizeAvail;
    UINT m_nDefaultMenuID;
    BOOL m_bEnableActions;
    CString m_strCustomizeFile;
    CQKVCommandBarsOptions* m_pOptions;
    CQKVCommandBarsContextMenus* m_pContextMenus;
    CArray<CQKVToolBar*, CQKVToolBar*> m_arrBars;
    CQKVDockBar* m_pDocks[4];
    CWnd* m_pFrame;
    CQKVToolTipContext* m_pToolTipContext;
    CArray<CQKVCommandBarKeyboardTip*, CQKVCommandBarKeyboardTip*> m_arrKeyboardTips;
    mutable CQKVMouseManager* m_pMouseManager;
    BOOL m_bKeyboardCuesVisible;
    CQKVShortcutManager* m_pShortcutManager;
    int m_nHelpId;
    CQKVControlActions* m_pActions;
    BOOL m_bLockLayout;
    BOOL m_bKeyboardCuesFollowAlt;
    BOOL m_bRightToLeft;
    BOOL m_bPreviewMode;

    friend class CQKVCommandBarsOptions;
    friend class CQKVCommandBar;
};
