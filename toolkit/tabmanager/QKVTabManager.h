// The tab manager: the model and the mouse and keyboard behaviour of a strip of tabs.
//
// CQKVTabManager owns no window. An owner (a window or a command-bar control) derives from it,
// supplies the paint manager, the redraw, the icon drawing and the layout trigger (Reposition, which
// calls the paint manager's RepositionTabControl with the owner's DC and rectangle), and forwards its
// mouse, keyboard and tooltip messages to PerformClick, PerformMouseMove, PerformKeyDown and
// PerformToolHitTest. Layout and drawing are the paint manager's (QKVTabPaintManager.h); it writes
// the rectangles that hit testing reads back.
//
// Tab positions are 0 top, 1 left, 2 bottom, 3 right throughout.
#pragma once

#include <framework/Collections.h>
#include <framework/Gdi.h>
#include <framework/Wnd.h>

#include "common/QKVWinThemeWrapper.h"

#include <commctrl.h>

#include <vector>

class CQKVTabManager;
class CQKVTabManagerItem;
class CQKVTabManagerNavigateButton;
class CQKVTabPaintManager;
class CQKVMarkupContext;
class CQKVMarkupUIElement;

enum QKVTabPosition
{
    qkvTabPositionTop = 0,
    qkvTabPositionLeft = 1,
    qkvTabPositionBottom = 2,
    qkvTabPositionRight = 3
};

enum QKVTabLayoutStyle
{
    qkvTabLayoutAutoSize = 0,
    qkvTabLayoutSizeToFit = 1,
    qkvTabLayoutFixed = 2,
    qkvTabLayoutCompressed = 3,
    qkvTabLayoutMultiRow = 4,
    qkvTabLayoutRotated = 5
};

enum QKVTabNavigateButton
{
    qkvTabNavigateButtonLeft = 0,    // up for vertical tabs
    qkvTabNavigateButtonRight = 1,   // down for vertical tabs
    qkvTabNavigateButtonClose = 2
};

enum QKVTabNavigateButtonFlags
{
    qkvTabNavigateButtonNone = 0,
    qkvTabNavigateButtonAutomatic = 1,
    qkvTabNavigateButtonAlways = 2
};

// The first of the eight automatic item colours; AddItem hands them out in turn.
#define QKV_TAB_COLOR_AUTOMATIC 0x1000000

// What a paint manager keeps in its list of managers to notify of setting changes.
class CQKVTabManagerAtom
{
public:
    // A setting of the paint manager changed; lay out again.
    virtual void OnPropertyChanged() { Reposition(); }
    virtual void Reposition() = 0;
    virtual ~CQKVTabManagerAtom() {}
};

// ------------------------------------------------------------------------------------------------
// A header button (scroll arrows, close) or a tab's own close button.
class CQKVTabManagerNavigateButton
{
public:
    CQKVTabManagerNavigateButton(CQKVTabManager* pManager, int nID, int nShowMode);
    // Also clears the manager's highlighted button when it is this one.
    virtual ~CQKVTabManagerNavigateButton();

    // Subtracts the button's room from a length along the row when it will be shown.
    virtual void AdjustWidth(int& nWidth);
    // The paint manager's header button size.
    virtual CSize GetSize() const;
    // The press loop: auto-repeat ticks while held, the final click when released inside.
    virtual void PerformClick(CWnd* pWnd, CPoint pt);
    // Takes its place at the end of the remaining header rectangle and shortens it.
    virtual void Reposition(CRect& rc);
    // The glyph, with the pen and brush the paint manager selected.
    virtual void DrawEntry(CDC* pDC, CRect rc) = 0;
    // bTick: an auto-repeat tick while held; FALSE: the final click.
    virtual void OnExecute(BOOL bTick);

    void SetRect(const CRect& rc) { m_rcButton = rc; }
    CRect GetRect() const { return m_rcButton; }
    // Nothing when the rectangle is empty; else the paint manager's DrawNavigateButton.
    void Draw(CDC* pDC);

    int GetID() const { return m_nID; }
    int GetFlags() const { return m_nShowMode; }
    void SetFlags(int nShowMode) { m_nShowMode = nShowMode; }
    BOOL IsEnabled() const { return m_bEnabled; }
    void SetEnabled(BOOL bEnabled) { m_bEnabled = bEnabled; }
    BOOL IsPressed() const { return m_bPressed; }
    BOOL IsHighlighted() const;
    CString GetTooltip() const { return m_strToolTip; }
    void SetTooltip(LPCTSTR lpszTooltip) { m_strToolTip = lpszTooltip; }
    CQKVTabManagerItem* GetItem() const { return m_pItem; }
    CQKVTabManager* GetTabManager() const { return m_pManager; }
    // Shown: mode 2, or mode 1 when the manager allows the button.
    BOOL IsVisibleByMode() const;

protected:
    int m_nID;
    int m_nShowMode;
    CQKVTabManager* m_pManager;
    CRect m_rcButton;
    BOOL m_bEnabled;
    BOOL m_bPressed;
    CString m_strToolTip;
    CQKVTabManagerItem* m_pItem;

    friend class CQKVTabManager;
};

typedef CArray<CQKVTabManagerNavigateButton*, CQKVTabManagerNavigateButton*> CQKVTabManagerNavigateButtons;

// ------------------------------------------------------------------------------------------------
class CQKVTabManager : public CQKVTabManagerAtom
{
public:
    class CNavigateButtonArrow;
    class CNavigateButtonArrowLeft;
    class CNavigateButtonArrowRight;
    class CNavigateButtonClose;
    class CNavigateButtonTabClose;

    // The rows of the last layout: each the index of its first and its last item.
    class CRowTable
    {
    public:
        struct ROW
        {
            int nFirstItem;
            int nLastItem;
        };

        explicit CRowTable(CQKVTabManager* pManager);
        ~CRowTable();

        // A new array when the count changes (contents not kept); row 0 covers every item.
        ROW* SetRowCount(int nRowCount);
        int GetRowCount() const { return m_nRowCount; }
        ROW& operator[](int nRow) { return m_pRows[nRow]; }
        const ROW& operator[](int nRow) const { return m_pRows[nRow]; }

    protected:
        ROW* m_pRows;
        int m_nRowCount;
        CQKVTabManager* m_pManager;
    };

public:
    CQKVTabManager();
    virtual ~CQKVTabManager();

    // The caption, icon, colour and tooltip an item shows; owners may answer for their items.
    virtual CString GetItemCaption(const CQKVTabManagerItem* pItem) const;
    virtual HICON GetItemIcon(const CQKVTabManagerItem* pItem) const;
    virtual COLORREF GetItemColor(const CQKVTabManagerItem* pItem) const;
    virtual CString GetItemTooltip(const CQKVTabManagerItem* pItem) const;
    // Renumbers the items from their positions, then lays out.
    virtual void OnItemsChanged();
    virtual void SetSelectedItem(CQKVTabManagerItem* pItem);
    // OnBeforeItemClick, then (when it agrees and there is an item) OnItemClick.
    virtual void ClickItem(CQKVTabManagerItem* pItem);
    // Widths: the paint manager's fixed, minimum and maximum item lengths; heights 0.
    virtual void GetItemMetrics(CSize* lpszNormal, CSize* lpszMin = NULL, CSize* lpszMax = NULL) const;
    virtual int GetItemsLength() const;
    virtual CQKVTabPaintManager* GetPaintManager() const = 0;
    // Repaints a rectangle of the owner (NULL: everything); bAnimate is TRUE when a highlight goes.
    virtual void RedrawControl(LPCRECT lpRect, BOOL bAnimate) = 0;
    virtual BOOL IsAllowReorder() const;
    virtual void SetAllowReorder(BOOL bAllowReorder);
    virtual BOOL IsDrawStaticFrame() const;
    // With bDraw FALSE: measures (may change szIcon) and answers whether the item has an icon; the
    // paint manager also asks with no DC and no item for the room icons need across the row.
    virtual BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const = 0;
    virtual int GetPosition() const;
    virtual void ScrollHeader(BOOL bForward);
    virtual INT_PTR PerformToolHitTest(CWnd* pWnd, CPoint point, TOOLINFO* pTI);
    virtual BOOL PerformKeyDown(HWND hWnd, UINT nChar);
    // Owners may paint their parent's background under the header and answer TRUE.
    virtual BOOL DrawParentBackground(CDC* pDC, CRect rc);
    virtual CQKVMarkupContext* GetMarkupContext() const;
    virtual BOOL IsNavigateButtonAllowed(CQKVTabManagerNavigateButton* pButton) const;
    virtual void OnItemClick(CQKVTabManagerItem* pItem);
    virtual BOOL OnBeforeItemClick(CQKVTabManagerItem* pItem);
    virtual void TrackItemReorder(CWnd* pWnd, CPoint point, CQKVTabManagerItem* pItem);
    virtual void OnItemsSwapped(CQKVTabManagerItem* pItem, CQKVTabManagerItem* pOther);
    virtual void OnNavigateButtonClickById(int nID);
    virtual void OnNavigateButtonClick(CQKVTabManagerNavigateButton* pButton);
    // TRUE while a menu or popup of the owner tracks: no hot tracking, no tooltips.
    virtual BOOL IsMouseLocked() const;
    // TRUE gives the selected tab a focus rectangle.
    virtual BOOL IsFocused() const;

public:
    // Inserts pItem (a new item when NULL) at nIndex (appended when negative or beyond the count).
    CQKVTabManagerItem* AddItem(int nIndex, CQKVTabManagerItem* pItem = NULL);
    // FALSE for an index outside the items.
    BOOL DeleteItem(int nIndex);
    void DeleteAllItems();

    int GetItemCount() const { return (int)m_arrItems.GetSize(); }
    // NULL outside 0 .. count - 1.
    CQKVTabManagerItem* GetItem(int nIndex) const;
    CQKVTabManagerItem* GetSelectedItem() const { return m_pSelected; }
    CQKVTabManagerItem* GetHighlightedItem() const { return m_pHighlighted; }
    CQKVTabManagerItem* GetPressedItem() const { return m_pPressed; }
    CQKVTabManagerNavigateButton* GetHighlightedButton() const { return m_pHighlightedNavigateButton; }
    int GetCurSel() const;
    // Clamps the index; with no items, no selection.
    void SetCurSel(int nIndex);
    void EnsureVisible(CQKVTabManagerItem* pItem);

    BOOL IsActive() const { return m_bActive; }
    void SetActive(BOOL bActive);
    int GetHeaderOffset() const { return m_nHeaderOffset; }
    // Values above 0 become 0.
    void SetHeaderOffset(int nOffset);
    int GetHeaderScrollStep() const { return m_nHeaderScrollStep; }
    void SetHeaderScrollStep(int nStep) { m_nHeaderScrollStep = nStep; }
    // 0: tabs have no close button; 1 or 2: the show mode of the close button every new tab gets.
    int GetTabCloseMode() const { return m_nTabCloseMode; }
    void SetTabCloseMode(int nMode) { m_nTabCloseMode = nMode; }

    int GetLayout() const;
    BOOL IsHorizontalPosition() const;
    int GetRectLength(const CRect& rc) const;

    CRect GetHeaderRect() const { return m_rcHeaderRect; }
    CRect GetControlRect() const { return m_rcControl; }
    CRect GetClientRect() const { return m_rcClient; }
    int GetRowCount() const { return m_pRowIndexer->GetRowCount(); }
    CRowTable* GetRowIndexer() const { return m_pRowIndexer; }
    CQKVWinThemeWrapper* GetThemeWrapper() { return &m_themeTab; }

    CQKVTabManagerItem* HitTest(CPoint point) const;
    // The first item from nIndex on (step +1 or -1) that is visible and enabled; NULL past either end.
    CQKVTabManagerItem* FindNextFocusable(int nIndex, int nStep) const;
    CQKVTabManagerNavigateButton* FindNavigateButton(int nID) const;
    int GetNavigateButtonCount() const { return (int)m_arrNavigateButtons.GetSize(); }
    CQKVTabManagerNavigateButton* GetNavigateButton(int nIndex) const { return m_arrNavigateButtons[nIndex]; }
    CQKVTabManagerNavigateButton* HitTestNavigateButton(CPoint point, BOOL bHeaderOnly, int* pnIndex = NULL) const;

    // A left button press; TRUE when handled.
    BOOL PerformClick(CWnd* pWnd, CPoint point, BOOL bButtonsOnly = FALSE);
    // The click loop for owners without SelectOnPress.
    void TrackClick(CWnd* pWnd, CPoint point, CQKVTabManagerItem* pItem);
    // Hot tracking; owners also pass WM_MOUSELEAVE here with a point outside the control.
    void PerformMouseMove(CWnd* pWnd, CPoint point);

    // The automatic colour codes 0x1000000 .. 0x1000007 as colours; any other value unchanged.
    static COLORREF AFX_CDECL GetAutomaticColor(COLORREF clr);

protected:
    // Redraws an item's drawing area (the appearance set's GetButtonDrawRect).
    void RedrawItem(CQKVTabManagerItem* pItem, BOOL bAnimate);
    void SetHighlightedItem(CQKVTabManagerItem* pItem);
    void SetHighlightedButton(CQKVTabManagerNavigateButton* pButton);
    static void AFX_CDECL TrackMouseLeave(CWnd* pWnd);
    BOOL HasItem(const CQKVTabManagerItem* pItem) const;
    // A reorder step: pItem trades places with the item whose rectangle at the drag's start (arrTargets, by
    // index) holds pt; TRUE when it did.
    BOOL SwapWithItemAt(CQKVTabManagerItem* pItem, const std::vector<CRect>& arrTargets, CPoint pt);
    // Every item told it is removed and released; nothing selected, pressed or highlighted.
    void ReleaseItems();

protected:
    CQKVTabManagerItem* m_pSelected;
    CQKVTabManagerItem* m_pHighlighted;
    CQKVTabManagerItem* m_pPressed;
    CQKVTabManagerNavigateButton* m_pHighlightedNavigateButton;
    int m_nHeaderOffset;
    BOOL m_bAllowReorder;
    BOOL m_bActive;
    int m_nTabCloseMode;
    CRect m_rcHeaderRect;
    CRect m_rcControl;
    CRect m_rcClient;
    CArray<CQKVTabManagerItem*, CQKVTabManagerItem*> m_arrItems;
    CQKVTabManagerNavigateButtons m_arrNavigateButtons;
    CQKVWinThemeWrapper m_themeTab;
    CRowTable* m_pRowIndexer;
    int m_nHeaderScrollStep;
    CQKVMarkupContext* m_pMarkupContext;

    friend class CQKVTabManagerItem;
    friend class CQKVTabManagerNavigateButton;
    friend class CQKVTabPaintManager;
};

// ------------------------------------------------------------------------------------------------
// The header buttons the manager builds, and the per-tab close button.

class CQKVTabManager::CNavigateButtonArrow : public CQKVTabManagerNavigateButton
{
public:
    CNavigateButtonArrow(CQKVTabManager* pManager, int nID) : CQKVTabManagerNavigateButton(pManager, nID, 1) {}

    // Arrows take room from the row only when always shown.
    void AdjustWidth(int& nWidth) override;
    // Shown (base placement) or hidden by the scroll state of the row.
    void RepositionArrow(CRect& rc);
};

class CQKVTabManager::CNavigateButtonArrowLeft : public CNavigateButtonArrow
{
public:
    explicit CNavigateButtonArrowLeft(CQKVTabManager* pManager) : CNavigateButtonArrow(pManager, 0) {}

    void Reposition(CRect& rc) override;
    void DrawEntry(CDC* pDC, CRect rc) override;
    void OnExecute(BOOL bTick) override;
};

class CQKVTabManager::CNavigateButtonArrowRight : public CNavigateButtonArrow
{
public:
    explicit CNavigateButtonArrowRight(CQKVTabManager* pManager) : CNavigateButtonArrow(pManager, 1) {}

    void Reposition(CRect& rc) override;
    void DrawEntry(CDC* pDC, CRect rc) override;
    void OnExecute(BOOL bTick) override;
};

class CQKVTabManager::CNavigateButtonClose : public CQKVTabManagerNavigateButton
{
public:
    explicit CNavigateButtonClose(CQKVTabManager* pManager, int nShowMode = 0);

    void DrawEntry(CDC* pDC, CRect rc) override;
    void OnExecute(BOOL bTick) override;
};

class CQKVTabManager::CNavigateButtonTabClose : public CNavigateButtonClose
{
public:
    CNavigateButtonTabClose(CQKVTabManagerItem* pItem, int nShowMode);
};
