// CQKVMarkupVisual and CQKVMarkupUIElement: the elements that occupy a rectangle of their own.
//
// The visual owns the geometry of one node (where it sits in its parent, how large it was drawn, how far
// its subtree reaches) and the three tree walks over it: drawing, hit testing and the bounds refresh.
// The UI element adds the two-pass layout (measure, then arrange), cached per available size and per
// final rectangle, and the invalidation that re-runs layout after a property change. Nothing is
// invalidated before the first measure and arrange, so building a tree costs no layout.
//
// Coordinates are 32-bit device units; 2147483647 is an unbounded size; right and bottom edges are
// exclusive.
#pragma once

#include "markup/QKVMarkupInputElement.h"

class CQKVMarkupDrawingContext;

class CQKVMarkupVisual : public CQKVMarkupInputElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupVisual)
public:
    CQKVMarkupVisual();

    // Logical tree walks see the visual children.
    virtual int GetLogicalChildrenCount() const override { return GetVisualChildrenCount(); }
    virtual CQKVMarkupObject* GetLogicalChild(int nIndex) const override;
    // The point is in the parent's coordinates. Children are asked last to first; hidden and collapsed
    // elements are never hit.
    virtual CQKVMarkupInputElement* InputHitTest(int x, int y) override;

    virtual int GetVisualChildrenCount() const;
    virtual CQKVMarkupVisual* GetVisualChild(int nIndex) const;
    // TRUE with a clip rectangle in the element's own coordinates (an empty one hides the element).
    virtual BOOL GetLayoutClip(RECT& rcClip);
    virtual void OnRender(CQKVMarkupDrawingContext* pDC);
    virtual void OnRenderFocusVisual(CQKVMarkupDrawingContext* pDC);
    // The element at a point of its own coordinates inside its render size: itself here.
    virtual CQKVMarkupInputElement* InputHitTestOverride(int x, int y);

    // Draws the element and its subtree; the drawing origin must be the parent's.
    void Render(CQKVMarkupDrawingContext* pDC);
    // The bounds become the render rectangle united with every visual child's bounds.
    void UpdateBounds();
    // The nearest logical ancestor that is a visual (collections and text elements are skipped).
    CQKVMarkupVisual* GetVisualParent() const;

    POINT GetVisualOffset() const { return m_ptVisualOffset; }
    SIZE GetRenderSize() const { return m_szRenderSize; }
    const RECT& GetBounds() const { return m_rcBounds; }

protected:
    POINT m_ptVisualOffset;
    SIZE m_szRenderSize;
    RECT m_rcBounds;
};

class CQKVMarkupUIElement : public CQKVMarkupVisual
{
    DECLARE_MARKUPCLASS(CQKVMarkupUIElement)
public:
    CQKVMarkupUIElement();

    enum Visibility
    {
        visibilityVisible = 0,
        visibilityHidden = 1,
        visibilityCollapsed = 2,
    };

    // Not visible gives an empty clip.
    virtual BOOL GetLayoutClip(RECT& rcClip) override;
    virtual void InvalidateArrange();
    virtual void InvalidateVisual();
    virtual void InvalidateMeasure();
    // The render size becomes the rectangle's size, which is answered.
    virtual SIZE ArrangeCore(const RECT& rcFinal);
    virtual SIZE MeasureCore(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable);
    // Measures again with the last available size; a change of the desired size climbs to the parent
    // (or, at the root, tells the context the layout changed), otherwise the element is arranged and
    // repainted in place.
    virtual void UpdateLayout(CQKVMarkupDrawingContext* pDC);

    // Updates the desired size; served from the cache for the same available size.
    void Measure(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable);
    // Places the element (the rectangle is in the parent's coordinates); the first arrange measures
    // with the rectangle's size.
    void Arrange(const RECT& rcFinal);

    SIZE GetDesiredSize() const { return m_szDesired; }
    const RECT& GetFinalRect() const { return m_rcFinal; }
    int GetVisibility() const;
    BOOL IsNeverMeasured() const { return m_bNeverMeasured; }

    // Runs the invalidations the metadata flags of a changed property ask for, on pElement (which may
    // be NULL): measure, arrange, then the visual.
    static void AFX_CDECL InvalidateByFlags(CQKVMarkupUIElement* pElement, int nFlags);

    // Registers the four properties below (its type record names it in place of RegisterMarkupClass).
    static void AFX_CDECL RegisterProperties();
    static CQKVMarkupDependencyProperty* m_pClipToBoundsProperty;
    static CQKVMarkupDependencyProperty* m_pVisibilityProperty;
    static CQKVMarkupDependencyProperty* m_pFocusableProperty;
    static CQKVMarkupDependencyProperty* m_pIsEnabledProperty;

protected:
    SIZE m_szDesired;
    RECT m_rcFinal;
    BOOL m_bMeasureDirty;
    BOOL m_bNeverMeasured;
    SIZE m_szLastAvailable;
    BOOL m_bArrangeDirty;
    BOOL m_bNeverArranged;
    BOOL m_bArrangeInProgress;
    BOOL m_bMeasureInProgress;
};
