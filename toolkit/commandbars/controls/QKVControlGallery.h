// CQKVControlGallery: a command-bar control that shows the items of its action's collection as a grid,
// with group labels and a vertical scroll bar drawn inside its rectangle (a column of up, down and popup
// buttons when the gallery has a popup bar of its own). It lays out, scrolls (at once, or animated by
// timer 23346), selects with the mouse and the keys, draws and reports to the site: 0x1010 preview
// started, 0x1011 preview cancelled, 0x1012 preview applied, 0x1013 previewed item changed, 0x1014 item
// drag started, 0x1015 selected item changed. In the icon button styles it is an ordinary popup button.
#pragma once

#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControlScrollBar.h"

class CQKVControlGalleryItem;
class CQKVControlGalleryItems;
class CQKVControlGalleryPaintManager;

#define QKV_GN_PREVIEWSTART 0x1010
#define QKV_GN_PREVIEWCANCEL 0x1011
#define QKV_GN_PREVIEWAPPLY 0x1012
#define QKV_GN_PREVIEWCHANGE 0x1013
#define QKV_GN_STARTDRAG 0x1014
#define QKV_GN_SELCHANGE 0x1015

class CQKVControlGallery : public CQKVControlPopup, public CQKVScrollBase
{
    DECLARE_SERIAL(CQKVControlGallery)

public:
    struct GALLERYITEM_POSITION
    {
        RECT rcItem;   // in gallery coordinates before scrolling
        CQKVControlGalleryItem* pItem;
        BOOL bBeginRow;
    };

    CQKVControlGallery();
    virtual ~CQKVControlGallery();

    // --- items ---------------------------------------------------------------------------------------------
    CQKVControlGalleryItems* GetItems() const;
    int GetItemCount() const;
    CQKVControlGalleryItem* GetItem(int nIndex) const;
    CString GetItemCaption(int nIndex) const;
    virtual BOOL IsItemChecked(CQKVControlGalleryItem* pItem) const;
    int GetCheckedItem() const { return m_nChecked; }
    void SetCheckedItem(int nId);
    // The item under pt (-1 off items, on labels, disabled or in button style); its draw rectangle in prc.
    int HitTestItem(CPoint pt, LPRECT prc = NULL) const;
    // The position's rectangle shifted by the scroll position and clipped to the items area.
    CRect GetItemDrawRect(int nIndex) const;
    int GetItemPositionCount() const { return (int)m_arrRects.GetSize(); }
    const GALLERYITEM_POSITION& GetItemPosition(int nIndex) const { return m_arrRects[nIndex]; }

    // --- options -------------------------------------------------------------------------------------------
    BOOL IsShowLabels() const { return m_bShowLabels; }
    void ShowLabels(BOOL bShow);
    BOOL IsShowScrollBar() const { return m_bShowScrollBar; }
    void ShowScrollBar(BOOL bShow);
    BOOL IsShowBorders() const { return m_bShowBorders; }
    void ShowBorders(BOOL bShow);
    CRect GetMargins() const { return m_rcMargin; }
    void SetMargins(CRect rc);
    BOOL IsResizable() const { return m_bResizable; }
    void SetResizable(BOOL bResizable) { m_bResizable = bResizable; }
    BOOL IsShowAsButton() const;

    // --- selection and scrolling ----------------------------------------------------------------------------
    int GetSelectedItem() const { return m_nSelected; }
    BOOL IsSelectionHidden() const { return m_bHideSelection; }
    BOOL IsSelectionByKeyboard() const { return m_bKeyboardSelected; }
    BOOL IsItemPressed() const { return m_bPressed; }
    BOOL IsPreviewActive() const { return m_bPreview; }
    void SetSelectedItem(int nSelected);
    void HideSelection();
    void EnsureVisible(int nIndex);
    int ScrollToItem(int nIndex);
    int GetScrollPos() const { return m_nScrollPos; }
    void SetScrollPos(int nScrollPos);
    void AnimateScroll(int nScrollPos);
    int GetTotalHeight() const { return m_nTotalHeight; }
    // The next item whose caption starts with (or, exact, equals) lpszText, after nStart; -1 when none.
    int FindItem(int nStart, LPCTSTR lpszText, BOOL bExact) const;
    BOOL IsScrollButtonEnabled(int ht) const;
    BOOL HasControlBelow() const;

    // --- layout and drawing -----------------------------------------------------------------------------------
    virtual CRect GetBorders() const;
    virtual void OnSelectedItemChanged();
    CRect GetItemsRect() const;
    void RepositionItems();
    virtual void FillControl(CDC* pDC, CRect rcControl);
    virtual void RecalcScrollBar();
    CQKVControlGalleryPaintManager* GetGalleryPaintManager() const;

    // --- the control --------------------------------------------------------------------------------------------
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void SetRect(CRect rcControl) override;
    virtual void SetAction(CQKVControlAction* pAction) override;
    virtual BOOL SetSelected(int bSelected) override;
    virtual BOOL IsFocused() const override;
    virtual BOOL IsFocusable() const override;
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual void OnLButtonUp(CPoint point) override;
    virtual void OnMouseMove(CPoint point) override;
    virtual void OnMouseHover() override;
    virtual BOOL OnHookKeyDown(UINT nChar, LPARAM lParam) override;
    virtual BOOL OnHookMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    virtual void OnExecute() override;
    virtual BOOL OnSetPopup(BOOL bPopup) override;
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    virtual BOOL IsCustomizeResizeAllow() const override;
    virtual int GetCustomizeMinWidth() const override;
    virtual int GetCustomizeMinHeight() const override;
    virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;

    // --- accessibility: the gallery is a list whose children (index + 1) are its items -----------------------------
    virtual HRESULT GetAccessibleChildCount(long* pcountChildren) override;
    virtual HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) override;
    virtual HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override;
    virtual HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) override;
    virtual HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState) override;
    virtual HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    virtual HRESULT AccessibleSelect(long flagsSelect, VARIANT varChild) override;
    virtual HRESULT AccessibleDoDefaultAction(VARIANT varChild) override;
    virtual HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                       VARIANT varChild) override;
    virtual HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;

    // --- the scroll bar -----------------------------------------------------------------------------------------
    virtual BOOL IsScrollBarEnabled() const override;
    virtual CWnd* GetParentWindow() const override;
    virtual void OnAnimationTimer() override;
    virtual void GetScrollBarRect(CRect& rc) override;
    virtual void GetScrollInfo(SCROLLINFO* psi) override;
    virtual void DoScroll(int cmd, int pos) override;
    virtual void RedrawScrollBar() override;
    virtual void CalcScrollBarInfo(LPRECT lprc, QKV_SCROLLBAR_POSINFO* pSBInfo, SCROLLINFO* pSI) override;
    virtual CQKVScrollBarPaintManager* GetScrollBarPaintManager() const override;

protected:
    void InvalidateItems(int nOld, int nNew);
    // Selectable item after nIndex in nDirection (1 or -1), wrapping once; -1 when none.
    int GetNextSelectable(int nIndex, int nDirection) const;
    int GetRowMove(int nIndex, BOOL bRight) const;
    int GetColumnMove(int nIndex, BOOL bDown) const;
    int GetPageMove(int nIndex, BOOL bDown) const;
    void OpenPreview();
    void ClosePreview(UINT nCode);
    void StopAnimation();
    int ClampScrollPos(int nScrollPos) const;
    BOOL IsOnlySelectableControl() const;
    // The item of an accessible child (index + 1); NULL for the control itself or a bad index.
    CQKVControlGalleryItem* GetAccessibleItem(VARIANT varChild, int* pnIndex = NULL) const;

    int m_nChecked;
    int m_nSelected;
    BOOL m_bHideSelection;
    BOOL m_bPressed;
    CPoint m_ptPressed;
    int m_nScrollPos;
    int m_nScrollPosTarget;
    double m_dAnimationStep;
    BOOL m_bKeyboardSelected;
    int m_nTotalHeight;
    BOOL m_bShowLabels;
    BOOL m_bShowScrollBar;
    BOOL m_bShowBorders;
    CRect m_rcMargin;
    BOOL m_bPreview;
    BOOL m_bResizable;
    CArray<GALLERYITEM_POSITION, const GALLERYITEM_POSITION&> m_arrRects;
};
