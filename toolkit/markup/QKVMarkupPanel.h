// Panels and borders: the panel base with its children collection, the canvas with its attached
// position properties, and the border.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupPage.h"

class CQKVMarkupBrush;
class CQKVMarkupThickness;

// The children of a panel: UI elements only. Every change re-measures the panel that owns it. It has no
// type record of its own: it reports the collection's.
class CQKVMarkupUIElementCollection : public CQKVMarkupCollection
{
public:
    CQKVMarkupUIElementCollection();
    CQKVMarkupUIElement* GetItem(int nIndex) const
    {
        return static_cast<CQKVMarkupUIElement*>(CQKVMarkupCollection::GetItem(nIndex));
    }

protected:
    virtual void OnChanged() override;
};

class CQKVMarkupPanel : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupPanel)
public:
    CQKVMarkupPanel();

    CQKVMarkupUIElementCollection* GetChildren() const { return m_pChildren; }
    CQKVMarkupBrush* GetBackground() const;

    // Content goes to the end of the children.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override { return m_pChildren->GetCount() > 0; }
    virtual int GetVisualChildrenCount() const override { return m_pChildren->GetCount(); }
    virtual CQKVMarkupVisual* GetVisualChild(int nIndex) const override { return m_pChildren->GetItem(nIndex); }
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    // Only a panel with a background is hit itself; otherwise only its children are.
    virtual CQKVMarkupInputElement* InputHitTestOverride(int x, int y) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;

protected:
    virtual ~CQKVMarkupPanel();

    CQKVMarkupUIElementCollection* m_pChildren;
};

class CQKVMarkupCanvas : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupCanvas)
public:
    // The attached values of a child; FALSE when unset.
    static BOOL AFX_CDECL GetLeft(CQKVMarkupObject* pElement, int& nValue);
    static BOOL AFX_CDECL GetTop(CQKVMarkupObject* pElement, int& nValue);
    static BOOL AFX_CDECL GetRight(CQKVMarkupObject* pElement, int& nValue);
    static BOOL AFX_CDECL GetBottom(CQKVMarkupObject* pElement, int& nValue);

    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pTopProperty;
    static CQKVMarkupDependencyProperty* m_pRightProperty;
    static CQKVMarkupDependencyProperty* m_pLeftProperty;
    static CQKVMarkupDependencyProperty* m_pBottomProperty;
};

class CQKVMarkupBorder : public CQKVMarkupDecorator
{
    DECLARE_MARKUPCLASS(CQKVMarkupBorder)
public:
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    virtual CQKVMarkupInputElement* InputHitTestOverride(int x, int y) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pBorderBrushProperty;
    static CQKVMarkupDependencyProperty* m_pPaddingProperty;
    static CQKVMarkupDependencyProperty* m_pBorderThicknessProperty;
    static CQKVMarkupDependencyProperty* m_pCornerRadiusProperty;
};
