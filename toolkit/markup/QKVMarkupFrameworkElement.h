// CQKVMarkupFrameworkElement: a UI element with a margin, an explicit size, size limits, alignment in
// the slot its parent offers, and the clipping that follows when it is larger than its slot. Derived
// elements measure and arrange their content in MeasureOverride and ArrangeOverride.
//
// All lengths are 32-bit device pixels. 2147483647 is unbounded; in measure an available size above
// 1073741823 counts as unbounded too; sums with an unbounded size saturate instead of wrapping.
#pragma once

#include "markup/QKVMarkupUIElement.h"

class CQKVMarkupThickness;

class CQKVMarkupFrameworkElement : public CQKVMarkupUIElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupFrameworkElement)
public:
    CQKVMarkupFrameworkElement();

    enum Alignment
    {
        alignLeft = 0,   // and Top
        alignCenter = 1,
        alignRight = 2,  // and Bottom
        alignStretch = 3,
    };

    // The size limits as the last measure computed them from the six size properties.
    struct MinMax
    {
        int maxHeight;
        int minHeight;
        int maxWidth;
        int minWidth;

        MinMax();
        void Update(const CQKVMarkupFrameworkElement* pElement);
    };

    // The callback, then the style triggers, then the invalidations the property's flags ask for.
    virtual void OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pOldValue,
                                   CQKVMarkupObject* pNewValue) override;
    virtual BOOL GetLayoutClip(RECT& rcClip) override;
    virtual SIZE ArrangeCore(const RECT& rcFinal) override;
    // The desired size including the margin.
    virtual SIZE MeasureCore(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    // The content's desired size for the size offered (margin and limits applied): 0 by 0 here.
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable);
    // The content's final size for the size given: that size here.
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal);

    // The offset of the ink inside the client area under the alignments; centring truncates toward zero.
    POINT ComputeAlignmentOffset(int cxClient, int cyClient, int cxInk, int cyInk) const;
    int GetHorizontalAlignment() const;
    int GetVerticalAlignment() const;
    BOOL GetClipToBounds() const;
    // Never NULL.
    const CQKVMarkupThickness* GetMargin() const;
    const MinMax& GetMinMax() const { return m_minMax; }
    BOOL NeedsClip() const { return m_bNeedsClip; }

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pMarginProperty;
    static CQKVMarkupDependencyProperty* m_pHorizontalAlignmentProperty;
    static CQKVMarkupDependencyProperty* m_pVerticalAlignmentProperty;
    static CQKVMarkupDependencyProperty* m_pWidthProperty;
    static CQKVMarkupDependencyProperty* m_pHeightProperty;
    static CQKVMarkupDependencyProperty* m_pMinWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMinHeightProperty;
    static CQKVMarkupDependencyProperty* m_pMaxWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMaxHeightProperty;
    static CQKVMarkupDependencyProperty* m_pTagProperty;

protected:
    BOOL m_bNeedsClip;
    SIZE m_szUnclipped;
    BOOL m_bUnclippedValid;
    MinMax m_minMax;
};

// a + b with the result kept in the int range (an unbounded size stays unbounded).
int AFX_CDECL QKVMarkupAddSaturated(long long a, long long b);
