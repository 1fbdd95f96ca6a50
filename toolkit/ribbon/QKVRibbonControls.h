// The ribbon's two control collections and the quick access toolbar's fixed buttons.
//
// CQKVRibbonControls holds every control of the ribbon and protects the ribbon's own parts: they are
// never removed by RemoveAll and never copied or saved with the collection. CQKVRibbonQuickAccessControls
// holds the user's quick access commands; each of them is also in the ribbon's collection, at the same
// position (one further when the ribbon has a system button), and the two stay in step both ways.
#pragma once

#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControls.h"

class CQKVRibbonBar;

class CQKVRibbonControls : public CQKVControls
{
    DECLARE_DYNCREATE(CQKVRibbonControls)

public:
    CQKVRibbonControls();

    CQKVRibbonBar* GetRibbonBar() const;
    virtual void Copy(CQKVControls* pControls, BOOL bRecursive = FALSE) override;
    virtual BOOL IsSavedControl(CQKVControl* pControl) const override { return IsControlStored(pControl); }
    BOOL IsControlStored(CQKVControl* pControl) const;
    virtual void OnControlRemoved(CQKVControl* pControl) override;
    virtual BOOL IsControlKept(CQKVControl* pControl) const override;
    // Takes out a control even when it is one of the kept parts (a group's buttons leaving with it).
    void RemoveKept(CQKVControl* pControl);
    // RemoveKept for the ribbon's collection, Remove for any other.
    static void AFX_CDECL RemoveFrom(CQKVControls* pControls, CQKVControl* pControl);
};

class CQKVRibbonQuickAccessControls : public CQKVControls
{
    DECLARE_DYNCREATE(CQKVRibbonQuickAccessControls)

public:
    CQKVRibbonQuickAccessControls();

    CQKVRibbonBar* GetRibbonBar() const;
    BOOL Contains(CQKVControl* pControl) const;
    // The first control of the same id, type and class that is visible when hide bit 2 is ignored.
    CQKVControl* FindDuplicate(CQKVControl* pControl) const;

    virtual void Remove(CQKVControl* pControl) override;
    virtual void OnControlAdded(CQKVControl* pControl) override;
    virtual void OnControlRemoved(CQKVControl* pControl) override;
    virtual void RefreshIndexes() override;
    // The collection's own exchange; a binary layout of the earlier form (the list alone) still loads.
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
};

// The quick access toolbar's customise drop-down (9603); it builds its menu anew at every opening.
class CQKVRibbonBarControlQuickAccessPopup : public CQKVControlPopup
{
    DECLARE_SERIAL(CQKVRibbonBarControlQuickAccessPopup)

public:
    CQKVRibbonBarControlQuickAccessPopup();
    CQKVRibbonBar* GetRibbonBar() const;
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual BOOL OnSetPopup(BOOL bPopup) override;
    virtual BOOL IsCustomizeMovable() const override { return FALSE; }
};

// The overflow popup of the quick access toolbar: the controls that did not fit, then the customise button.
class CQKVRibbonBarMorePopupToolBar : public CQKVPopupToolBar
{
    DECLARE_DYNCREATE(CQKVRibbonBarMorePopupToolBar)

public:
    CQKVRibbonBarMorePopupToolBar(CQKVRibbonBar* pRibbonBar = NULL);
    CQKVRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    virtual CSize GetIconSize() const override;
    virtual CSize GetButtonSize() const override;
    virtual CRect GetBorders() override { return CRect(3, 3, 3, 3); }
    virtual void FillBackground(CDC* pDC, const CRect& rcClient) override;

protected:
    CQKVRibbonBar* m_pRibbonBar;
};
