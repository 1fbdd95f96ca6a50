// A control that drops down a command bar: a menu-bar title, a submenu item, a drop-down button
// (type 3) or a split button (type 4, a command part and a drop-down part).
#pragma once

#include "commandbars/controls/QKVControlButton.h"

class CQKVControlPopup : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlPopup)

public:
    CQKVControlPopup();
    virtual ~CQKVControlPopup();

    static CQKVControlPopup* AFX_CDECL CreatePopup(int nType);

    // Holds a reference on the new bar, releases the old one.
    void SetCommandBar(CQKVCommandBar* pBar);
    virtual CQKVCommandBar* GetCommandBar() const override { return m_pCommandBar; }
    virtual BOOL IsPopupOpen() const override { return m_bPopup; }
    BOOL GetShowShadow() const { return m_bShowShadow; }
    void SetShowShadow(BOOL bShow) { m_bShowShadow = bShow; }

    virtual BOOL Compare(CQKVControl* pOther) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual void OnUnderlineActivate() override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual BOOL OnSetPopup(BOOL bPopup) override;
    virtual void OnLButtonUp(CPoint point) override;
    virtual BOOL OnLButtonDblClk(CPoint point) override;
    virtual void OnMouseMove(CPoint point) override;
    virtual void OnMouseHover() override;
    virtual BOOL SetSelected(int bSelected) override;
    virtual void OnCustomizeDragOver(CQKVControl* pDataObject, CPoint point) override;
    virtual BOOL IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar) override;
    virtual void RestoreCommandBarList(CQKVCommandBarList* pCommandBarList) override;
    virtual void GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList,
                                        CQKVControl* pParentControl = NULL) override;

    // Lets the paint manager adjust the rectangle the dropped bar must not cover.
    virtual void AdjustExcludeRect(CRect& rc, BOOL bVertical);
    // The control's own rectangle casts a shadow with the dropped bar.
    virtual void UpdateShadow();

protected:
    // TRUE when pBar is this control's bar or lies in the submenu tree below it.
    BOOL IsContainPopup(CQKVCommandBar* pBar) const;
    BOOL IsContainPopup(CQKVCommandBar* pBar, CArray<CQKVCommandBar*, CQKVCommandBar*>& arrVisited) const;

    BOOL m_bPopup;
    CQKVCommandBar* m_pCommandBar;
    UINT m_nLoadedBarId;
    BOOL m_bShowShadow;
};
