// Layout of UI and framework elements: margins, alignment, size limits, unbounded sizes, clipping, the
// measure and arrange caches, invalidation, visibility, hit testing and drawing order.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupFrameworkElement.h"
#include "markup_test_support.h"

#include <climits>
#include <vector>

namespace
{
// A framework element whose content wants a fixed size, with visual children placed at fixed
// rectangles, painting its render area in a colour and counting its passes.
class CTestElement : public CQKVMarkupFrameworkElement
{
public:
    explicit CTestElement(int cx = 0, int cy = 0, COLORREF clr = RGB(255, 0, 0))
        : m_clr(clr), m_nMeasures(0), m_nArranges(0), m_nRenders(0)
    {
        m_szContent.cx = cx;
        m_szContent.cy = cy;
    }

    // Takes over the reference.
    void AddChild(CTestElement* pChild, const RECT& rc)
    {
        pChild->SetLogicalParent(this);
        m_children.push_back(pChild);
        m_rects.push_back(rc);
    }
    void Set(CQKVMarkupDependencyProperty* pProperty, CQKVMarkupObject* pValue) { SetValue(pProperty, pValue); }
    void SetInt(CQKVMarkupDependencyProperty* pProperty, int n) { SetValue(pProperty, new CQKVMarkupInt(n)); }
    void SetEnum(CQKVMarkupDependencyProperty* pProperty, int n) { SetValue(pProperty, QKVMarkupCreateEnumValue(n)); }

    int GetVisualChildrenCount() const override { return (int)m_children.size(); }
    CQKVMarkupVisual* GetVisualChild(int nIndex) const override
    {
        return nIndex >= 0 && nIndex < (int)m_children.size() ? m_children[nIndex] : NULL;
    }
    SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cx, int cy) override
    {
        m_nMeasures++;
        m_szOffered.cx = cx;
        m_szOffered.cy = cy;
        for (CTestElement* pChild : m_children)
            pChild->Measure(pDC, cx, cy);
        return m_szContent;
    }
    SIZE ArrangeOverride(int cx, int cy) override
    {
        m_nArranges++;
        for (size_t i = 0; i < m_children.size(); i++)
            m_children[i]->Arrange(m_rects[i]);
        return CQKVMarkupFrameworkElement::ArrangeOverride(cx, cy);
    }
    void OnRender(CQKVMarkupDrawingContext* pDC) override
    {
        m_nRenders++;
        pDC->FillSolidRect(0, 0, m_szRenderSize.cx, m_szRenderSize.cy, m_clr);
    }

    SIZE m_szContent;
    SIZE m_szOffered;
    COLORREF m_clr;
    int m_nMeasures;
    int m_nArranges;
    int m_nRenders;

protected:
    ~CTestElement() override
    {
        for (CTestElement* pChild : m_children)
        {
            pChild->SetLogicalParent(NULL);
            pChild->Release();
        }
    }

    std::vector<CTestElement*> m_children;
    std::vector<RECT> m_rects;
};

typedef CQKVMarkupFrameworkElement FE;
} // namespace

TEST(MarkupLayout, MarginsAndAlignment)
{
    InitMarkupTypes();
    struct
    {
        int nHorizontal, nVertical;
        SIZE szRender;
        POINT ptOffset;
    } cases[] = {
        {FE::alignStretch, FE::alignStretch, {90, 40}, {5, 5}},
        {FE::alignCenter, FE::alignRight, {30, 20}, {35, 25}},   // vertically the value 2 is Bottom
        {FE::alignLeft, FE::alignCenter, {30, 20}, {5, 15}},
        {FE::alignRight, FE::alignLeft, {30, 20}, {65, 5}},      // and 0 is Top
    };
    for (const auto& c : cases)
    {
        CMarkupRef<CTestElement> element(new CTestElement(30, 20));
        element->Set(FE::m_pMarginProperty, new CQKVMarkupThickness(5, 5, 5, 5));
        element->SetEnum(FE::m_pHorizontalAlignmentProperty, c.nHorizontal);
        element->SetEnum(FE::m_pVerticalAlignmentProperty, c.nVertical);
        CQKVMarkupDrawingContext dc;
        element->Measure(&dc, 100, 50);
        EXPECT_EQ(40, element->GetDesiredSize().cx);
        EXPECT_EQ(30, element->GetDesiredSize().cy);
        element->Arrange(Rect(0, 0, 100, 50));
        EXPECT_EQ(c.szRender.cx, element->GetRenderSize().cx) << c.nHorizontal << "/" << c.nVertical;
        EXPECT_EQ(c.szRender.cy, element->GetRenderSize().cy) << c.nHorizontal << "/" << c.nVertical;
        EXPECT_EQ(c.ptOffset.x, element->GetVisualOffset().x) << c.nHorizontal << "/" << c.nVertical;
        EXPECT_EQ(c.ptOffset.y, element->GetVisualOffset().y) << c.nHorizontal << "/" << c.nVertical;
    }

    // Centring truncates toward zero: ink 7 wider than its client moves by -3, not -4.
    CMarkupRef<CTestElement> element(new CTestElement());
    element->SetEnum(FE::m_pHorizontalAlignmentProperty, FE::alignCenter);
    EXPECT_EQ(-3, element->ComputeAlignmentOffset(10, 10, 17, 10).x);
    element->SetEnum(FE::m_pHorizontalAlignmentProperty, FE::alignRight);
    EXPECT_EQ(-7, element->ComputeAlignmentOffset(10, 10, 17, 10).x);
    element->SetEnum(FE::m_pHorizontalAlignmentProperty, FE::alignStretch);
    EXPECT_EQ(0, element->ComputeAlignmentOffset(10, 10, 17, 10).x);
    EXPECT_EQ(3, element->ComputeAlignmentOffset(10, 10, 10, 4).y);   // stretch centres a smaller ink
}

TEST(MarkupLayout, SizeLimits)
{
    InitMarkupTypes();
    struct
    {
        int nWidth, nMinWidth, nMaxWidth;   // -1: unset
        int cxContent;
        int cxDesired;
        BOOL bNeedsClip;
    } cases[] = {
        {10, 50, -1, 0, 50, FALSE},    // a minimum wins over the width
        {-1, 50, 20, 0, 50, FALSE},    // and over the maximum
        {30, -1, -1, 80, 30, TRUE},    // a width fixes both limits
        {-1, -1, 20, 80, 20, TRUE},    // content beyond the maximum is cut
        {-1, 40, -1, 10, 40, FALSE},   // and raised to the minimum
        {-1, -1, -1, 80, 80, FALSE},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<CTestElement> element(new CTestElement(c.cxContent, 10));
        if (c.nWidth >= 0)
            element->SetInt(FE::m_pWidthProperty, c.nWidth);
        if (c.nMinWidth >= 0)
            element->SetInt(FE::m_pMinWidthProperty, c.nMinWidth);
        if (c.nMaxWidth >= 0)
            element->SetInt(FE::m_pMaxWidthProperty, c.nMaxWidth);
        CQKVMarkupDrawingContext dc;
        element->Measure(&dc, 1000, 1000);
        EXPECT_EQ(c.cxDesired, element->GetDesiredSize().cx) << c.nWidth << " " << c.nMinWidth << " " << c.nMaxWidth;
        EXPECT_EQ(c.bNeedsClip, element->NeedsClip()) << c.nWidth << " " << c.nMinWidth << " " << c.nMaxWidth;
        element->Arrange(Rect(0, 0, 1000, 1000));
        RECT rcClip;
        if (c.bNeedsClip)
        {
            // Clipped to the maximum even without "ClipToBounds".
            ASSERT_TRUE(element->GetLayoutClip(rcClip));
            EXPECT_LE(rcClip.right - rcClip.left, c.cxDesired);
        }
        else
            EXPECT_FALSE(element->GetLayoutClip(rcClip));
    }
}

TEST(MarkupLayout, AutoSizesAreUnset)
{
    // "Auto" converts to the largest size; taken as an explicit size it would stop the text wrapping and
    // place an aligned element a billion pixels away.
    const char* const c_autos[] = {" Width='Auto'", " Height='Auto'", " Width='Auto' Height='Auto'",
                                   " MinWidth='Auto' MaxWidth='Auto'"};
    const char* const c_alignments[][2] = {{"Left", "Top"}, {"Center", "Center"}, {"Right", "Bottom"},
                                           {"Stretch", "Stretch"}};
    auto Markup = [](const char* pszSizes, const char* const* pszAlignment) {
        return std::string("<TextBlock TextWrapping='Wrap'") + pszSizes + " HorizontalAlignment='" + pszAlignment[0] +
               "' VerticalAlignment='" + pszAlignment[1] + "'>Some words that need more than one line here</TextBlock>";
    };
    CMarkupFixture f;
    for (const char* const* pszAlignment : c_alignments)
    {
        CQKVMarkupUIElement* pPlain = f.Parse(Markup("", pszAlignment).c_str());
        ASSERT_TRUE(pPlain != NULL) << f.Error();
        SIZE szPlain = QKVMarkupMeasureElement(pPlain, 120, 300);
        pPlain->Arrange(Rect(0, 0, 120, 300));
        ASSERT_GT(szPlain.cy, 2 * 8) << "the text wraps";
        for (const char* pszAuto : c_autos)
        {
            SCOPED_TRACE(Markup(pszAuto, pszAlignment));
            CQKVMarkupUIElement* pAuto = f.Parse(Markup(pszAuto, pszAlignment).c_str());
            ASSERT_TRUE(pAuto != NULL) << f.Error();
            SIZE sz = QKVMarkupMeasureElement(pAuto, 120, 300);
            pAuto->Arrange(Rect(0, 0, 120, 300));
            EXPECT_EQ(szPlain.cx, sz.cx);
            EXPECT_EQ(szPlain.cy, sz.cy);
            EXPECT_EQ(pPlain->GetRenderSize().cx, pAuto->GetRenderSize().cx);
            EXPECT_EQ(pPlain->GetRenderSize().cy, pAuto->GetRenderSize().cy);
            EXPECT_EQ(pPlain->GetVisualOffset().x, pAuto->GetVisualOffset().x);
            EXPECT_EQ(pPlain->GetVisualOffset().y, pAuto->GetVisualOffset().y);
        }
    }
}

TEST(MarkupLayout, UnboundedSizesAndSaturation)
{
    InitMarkupTypes();
    CQKVMarkupDrawingContext dc;
    CMarkupRef<CTestElement> element(new CTestElement(10, 10));
    element->Set(FE::m_pMarginProperty, new CQKVMarkupThickness(5, 5, 5, 5));
    element->Measure(&dc, 1073741824, 1073741823);
    EXPECT_EQ(INT_MAX, element->m_szOffered.cx);          // above 1073741823 counts as unbounded
    EXPECT_EQ(1073741823 - 10, element->m_szOffered.cy);

    // Content as large as unbounded plus a margin does not wrap around.
    CMarkupRef<CTestElement> huge(new CTestElement(INT_MAX, INT_MAX));
    huge->Set(FE::m_pMarginProperty, new CQKVMarkupThickness(5, 5, 5, 5));
    huge->Measure(&dc, INT_MAX, INT_MAX);
    EXPECT_EQ(INT_MAX, huge->GetDesiredSize().cx);
    EXPECT_EQ(INT_MAX, huge->GetDesiredSize().cy);
    huge->Arrange(Rect(0, 0, INT_MAX, INT_MAX));
    EXPECT_EQ(5, huge->GetVisualOffset().x);

    // Margins wider than the slot leave a client of 0 and an empty clip, never a negative one.
    CMarkupRef<CTestElement> narrow(new CTestElement(4, 4));
    narrow->Set(FE::m_pMarginProperty, new CQKVMarkupThickness(10, 10, 10, 10));
    narrow->Arrange(Rect(0, 0, 15, 15));
    EXPECT_EQ(4, narrow->GetRenderSize().cx);
    EXPECT_EQ(10, narrow->GetVisualOffset().x);
    RECT rcClip;
    ASSERT_TRUE(narrow->GetLayoutClip(rcClip));
    EXPECT_TRUE(::IsRectEmpty(&rcClip));

    // "ClipToBounds" clips to the render area in the slot.
    CMarkupRef<CTestElement> clipped(new CTestElement(30, 30));
    clipped->Set(CQKVMarkupUIElement::m_pClipToBoundsProperty, QKVMarkupTrueValue());
    clipped->Arrange(Rect(0, 0, 30, 30));
    ASSERT_TRUE(clipped->GetLayoutClip(rcClip));
    RECT rcAll = Rect(0, 0, 30, 30);
    EXPECT_TRUE(::EqualRect(&rcClip, &rcAll));
}

TEST(MarkupLayout, MeasureAndArrangeAreCachedAndInvalidatedUpward)
{
    InitMarkupTypes();
    CQKVMarkupDrawingContext dc;
    CMarkupRef<CTestElement> parent(new CTestElement(100, 100));
    CTestElement* pChild = new CTestElement(20, 10);
    parent->AddChild(pChild, Rect(0, 0, 50, 50));

    // Setting a property before the first layout lays out nothing.
    pChild->SetInt(FE::m_pWidthProperty, 25);
    EXPECT_EQ(0, pChild->m_nMeasures);
    EXPECT_TRUE(pChild->IsNeverMeasured());

    // The first arrange measures with the rectangle's size.
    parent->Arrange(Rect(0, 0, 200, 100));
    EXPECT_EQ(1, parent->m_nMeasures);
    EXPECT_EQ(200, parent->m_szOffered.cx);
    EXPECT_EQ(25, pChild->GetDesiredSize().cx);

    // The same available size is served from the cache; another one is measured.
    parent->Measure(&dc, 200, 100);
    EXPECT_EQ(1, parent->m_nMeasures);
    parent->Measure(&dc, 200, 101);
    EXPECT_EQ(2, parent->m_nMeasures);
    parent->Measure(&dc, 200, 100);
    parent->Arrange(Rect(0, 0, 200, 100));
    // Arranging again in the same rectangle, with nothing measured since, does nothing; another one arranges.
    int nArranges = parent->m_nArranges;
    parent->Arrange(Rect(0, 0, 200, 100));
    EXPECT_EQ(nArranges, parent->m_nArranges);
    parent->Arrange(Rect(0, 0, 200, 90));
    EXPECT_EQ(nArranges + 1, parent->m_nArranges);
    parent->Arrange(Rect(0, 0, 200, 100));

    // A change that keeps the child's desired size is repaired in place...
    int nParentMeasures = parent->m_nMeasures, nChildMeasures = pChild->m_nMeasures;
    pChild->Set(FE::m_pMarginProperty, new CQKVMarkupThickness(0, 0, 0, 0));
    EXPECT_EQ(nParentMeasures, parent->m_nMeasures);
    EXPECT_EQ(nChildMeasures + 1, pChild->m_nMeasures);
    // ...one that changes it measures the parent again.
    pChild->SetInt(FE::m_pWidthProperty, 40);
    EXPECT_EQ(nParentMeasures + 1, parent->m_nMeasures);
    EXPECT_EQ(40, pChild->GetDesiredSize().cx);

    // An arrange-only change arranges again in place.
    pChild->SetEnum(FE::m_pHorizontalAlignmentProperty, FE::alignRight);
    EXPECT_EQ(10, pChild->GetVisualOffset().x);   // 50 - 40
}

TEST(MarkupLayout, CollapsedAndHiddenElements)
{
    InitMarkupTypes();
    CQKVMarkupDrawingContext measuring;
    CMarkupRef<CTestElement> parent(new CTestElement(0, 0, RGB(255, 255, 255)));
    CTestElement* pCollapsed = new CTestElement(20, 20, RGB(255, 0, 0));
    CTestElement* pHidden = new CTestElement(20, 20, RGB(0, 0, 255));
    parent->AddChild(pCollapsed, Rect(0, 0, 20, 20));
    parent->AddChild(pHidden, Rect(20, 0, 40, 20));
    pCollapsed->SetEnum(CQKVMarkupUIElement::m_pVisibilityProperty, CQKVMarkupUIElement::visibilityCollapsed);
    pHidden->SetEnum(CQKVMarkupUIElement::m_pVisibilityProperty, CQKVMarkupUIElement::visibilityHidden);
    parent->Arrange(Rect(0, 0, 40, 20));

    EXPECT_EQ(0, pCollapsed->GetDesiredSize().cx);
    EXPECT_EQ(0, pCollapsed->m_nMeasures);
    EXPECT_EQ(20, pHidden->GetDesiredSize().cx);   // keeps its place
    wndtest::Dib dib(40, 20, RGB(0, 255, 0));
    CQKVMarkupDrawingContext dc(dib.dc);
    parent->Render(&dc);
    EXPECT_EQ(0, pCollapsed->m_nRenders + pHidden->m_nRenders);
    EXPECT_EQ(parent.get(), parent->InputHitTest(5, 5));
    EXPECT_EQ(parent.get(), parent->InputHitTest(25, 5));

    // Visible again: measured afresh and drawn.
    pCollapsed->Set(CQKVMarkupUIElement::m_pVisibilityProperty, NULL);
    parent->Measure(&measuring, 40, 20);
    parent->Arrange(Rect(0, 0, 40, 20));
    EXPECT_GE(pCollapsed->m_nMeasures, 1);
    EXPECT_EQ(20, pCollapsed->GetDesiredSize().cx);
    parent->Render(&dc);
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(5, 5));
    EXPECT_EQ(pCollapsed, parent->InputHitTest(5, 5));
}

TEST(MarkupLayout, HitTestingAndDrawingOrderOfOverlappingChildren)
{
    InitMarkupTypes();
    CMarkupRef<CTestElement> parent(new CTestElement(0, 0, RGB(255, 255, 255)));
    CTestElement* pFirst = new CTestElement(0, 0, RGB(255, 0, 0));
    CTestElement* pSecond = new CTestElement(0, 0, RGB(0, 0, 255));
    CTestElement* pOutside = new CTestElement(0, 0, RGB(0, 128, 0));
    parent->AddChild(pFirst, Rect(10, 10, 40, 40));
    parent->AddChild(pSecond, Rect(30, 30, 60, 60));
    parent->AddChild(pOutside, Rect(100, 0, 120, 20));   // beyond the parent's own area
    parent->Arrange(Rect(5, 5, 85, 85));

    // The bounds reach every child; the last child is on top.
    RECT rcBounds = {0, 0, 120, 80};
    EXPECT_TRUE(::EqualRect(&rcBounds, &parent->GetBounds()));
    EXPECT_EQ(pSecond, parent->InputHitTest(5 + 35, 5 + 35));
    EXPECT_EQ(pFirst, parent->InputHitTest(5 + 10, 5 + 10));
    EXPECT_EQ(pOutside, parent->InputHitTest(5 + 110, 5 + 10));
    // Right and bottom edges are outside.
    EXPECT_EQ(parent.get(), parent->InputHitTest(5 + 60, 5 + 45));
    EXPECT_EQ(pSecond, parent->InputHitTest(5 + 59, 5 + 59));
    EXPECT_EQ(NULL, parent->InputHitTest(5 + 80, 5 + 50));
    EXPECT_EQ(NULL, parent->InputHitTest(4, 4));

    wndtest::Dib dib(130, 90);
    CQKVMarkupDrawingContext dc(dib.dc);
    parent->Render(&dc);
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(5 + 35, 5 + 35));
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(5 + 12, 5 + 12));
    EXPECT_EQ(RGB(0, 128, 0), dib.Pixel(5 + 110, 5 + 10));

    // Subtrees outside the clip are not visited.
    RECT rcClip = {0, 0, 30, 30};
    dc.IntersectClipRect(&rcClip);
    int nBefore = pSecond->m_nRenders + pOutside->m_nRenders;
    parent->Render(&dc);
    EXPECT_EQ(nBefore, pSecond->m_nRenders + pOutside->m_nRenders);
    EXPECT_EQ(2, pFirst->m_nRenders);
}
