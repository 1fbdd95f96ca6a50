// Ready-made controls of menus and tool bars.
//
// List placeholders fill their bar with generated items before every layout: the MDI windows (id 35000),
// the tool bars (0xE800), the recent files (57616 in menus, 35003 otherwise), the MDI tab-group
// commands (35002) and the verbs of the selected OLE item (57872 "<<OLE VERBS GO HERE>>" in menus). The items are temporary
// (never saved), numbered "&1 name" .. "&9 name", "1&0 name", "11 name" with '&' in names doubled; in
// customise mode a placeholder shows itself instead, and it can be dropped only into menus.
//
// Display controls: a markup label, a bitmap, a hyperlink (which opens only web and mail addresses) and
// a grid selector that grows while dragged past its edge.
#pragma once

#include "commandbars/controls/QKVControlButton.h"

class CFont;
class CQKVMarkupUIElement;
class CRecentFileList;

// The caption of generated item n (0: no number) for a text shown literally.
CString AFXAPI QKVListItemCaption(int nItem, LPCTSTR lpszText);

// The notification of a selector whose selection changed.
#define QKV_SELECTOR_SELCHANGE 0x1006
// The description of the window items (the framework's "Activate this window").
#define QKV_IDS_MDICHILD 61215
// A menu item of this id and caption stands for the verbs of the selected OLE item (ids 57872-57887).
#define QKV_ID_OLE_VERB_FIRST 57872
#define QKV_ID_OLE_VERB_LAST 57887
#define QKV_OLE_VERBS_CAPTION _T("<<OLE VERBS GO HERE>>")

class CQKVControlWindowList : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlWindowList)

public:
    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    virtual BOOL IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar) override;

    // Process-wide: window items as radio buttons (off by default), the id of the first MDI child (0xFF00
    // until an active child's id says otherwise) and the most windows listed.
    static BOOL s_bShowRadioButtons;
    static UINT s_nFirstMDIChild;
    static int s_nItemCount;
};

// One listed tool bar; its tag is the bar's index in the command bars. Executing toggles the bar.
class CQKVControlToolbarItem : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlToolbarItem)

public:
    virtual void OnExecute() override;
};

class CQKVControlToolbars : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlToolbars)

public:
    typedef CQKVControlToolbarItem CQKVControlToolbar;

    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    virtual BOOL IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar) override;
};

class CQKVControlRecentFileList : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlRecentFileList)

public:
    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    virtual BOOL IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar) override;
    // The application's list, and the command id of its first entry.
    virtual CRecentFileList* GetRecentFileList();
    virtual int GetFirstId() { return 57616; }
};

// The group commands of the frame's MDI tab client (id 35002): new horizontal and vertical group, move
// to the previous and the next group, each listed while the client can run it.
class CQKVControlWorkspaceActions : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlWorkspaceActions)

public:
    virtual void OnCalcDynamicSize(DWORD dwMode) override;
};

// The verbs of the OLE item selected in the active view, as a submenu after the placeholder (parameter
// "OLEMENUPOPUP"), while the item is not active in place.
class CQKVControlOleItems : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlOleItems)

public:
    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    virtual BOOL IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar) override;
};

class CQKVControlMarkupLabel : public CQKVControlLabel
{
    DECLARE_SERIAL(CQKVControlMarkupLabel)

public:
    CQKVControlMarkupLabel();
    virtual ~CQKVControlMarkupLabel();
    CQKVMarkupUIElement* GetMarkupElement() const { return m_pMarkupElement; }

    virtual void OnCaptionChanged() override;
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;

protected:
    CFont* GetMarkupFont() const;

    CQKVMarkupUIElement* m_pMarkupElement;
};

class CQKVControlBitmap : public CQKVControlLabel
{
    DECLARE_SERIAL(CQKVControlBitmap)

public:
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
};

class CQKVControlHyperlink : public CQKVControl
{
    DECLARE_SERIAL(CQKVControlHyperlink)

public:
    CQKVControlHyperlink();

    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void OnMouseMove(CPoint point) override;
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    // Opens the tooltip text (the link) with the shell; the owner gets no command.
    virtual void OnExecute() override;

    // A saved layout supplies the link: only http, https and mailto addresses are opened.
    static BOOL AFX_CDECL IsOpenableLink(LPCTSTR lpszLink);
    // The shell call (tests replace it).
    static HINSTANCE(WINAPI* s_pfnShellExecute)(HWND, LPCTSTR, LPCTSTR, LPCTSTR, LPCTSTR, INT);

protected:
    HCURSOR m_hCursor;
};

class CQKVControlSelector : public CQKVControl
{
    DECLARE_SERIAL(CQKVControlSelector)

public:
    CQKVControlSelector();

    CSize GetItemsCount() const { return m_szItemsCount; }
    void SetItemsCount(CSize sz) { m_szItemsCount = sz; }
    CSize GetItemsMax() const { return m_szItemsMax; }
    void SetItemsMax(CSize sz) { m_szItemsMax = sz; }
    CSize GetItemSize() const { return m_szItem; }
    void SetItemSize(CSize sz) { m_szItem = sz; }
    CSize GetSelection() const { return m_szSelection; }
    CSize GetChosen() const { return m_szSelected; }
    CSize GetGrid() const { return m_szItemsVisible; }
    // Stores, redraws and notifies (0x1006) when it changed or when forced.
    void SetSelection(CSize szSelection, BOOL bForce = FALSE);

    virtual void OnCalcDynamicSize(DWORD dwMode) override;
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void OnMouseMove(CPoint point) override;
    virtual BOOL SetSelected(int bSelected) override;
    virtual void OnLButtonUp(CPoint point) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    // The content of one cell (nothing in the base).
    virtual void DrawItem(CDC* pDC, CRect rcItem, COLORREF clrText) { (void)pDC; (void)rcItem; (void)clrText; }

protected:
    // The selection of columns and rows that a point covers.
    CSize SelectionAt(CPoint point) const;

    CSize m_szItemsCount;
    CSize m_szItemsMax;
    CSize m_szItem;
    CSize m_szSelection;
    CSize m_szSelected;
    CSize m_szItemsVisible;
    BOOL m_bLockUpdate;
};
