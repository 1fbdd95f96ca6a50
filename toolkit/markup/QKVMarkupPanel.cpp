/*
 * Implements a panel with a list of children, a canvas that places them by coordinates, and a
 * border that frames a single child. Each class registers its dependency properties in
 * RegisterMarkupClass, and layout, drawing and hit testing read them back through GetValue, so
 * registration has to come first. MeasureOverride collects desired sizes, ArrangeOverride turns
 * them into rectangles, and OnRender paints from the resulting render size. A change to a panel's
 * children travels from the collection through its logical parent to InvalidateMeasure.
 */
#include "markup/QKVMarkupPanel.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupDeviceContext.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <climits>

// One property object per class, shared by all its elements; the values belong to the elements.
// The pointers stay NULL until the RegisterMarkupClass of the class has run.
CQKVMarkupDependencyProperty* CQKVMarkupPanel::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pTopProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pRightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pLeftProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pBottomProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pBorderBrushProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pPaddingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pBorderThicknessProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pCornerRadiusProperty = NULL;

void AFX_CDECL CQKVMarkupPanel::RegisterMarkupClass()
{
    // The default is no brush. That matters beyond painting, because InputHitTestOverride also
    // tests for it.
    m_pBackgroundProperty =
        CQKVMarkupDependencyProperty::Register(L"Background", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsRender));
}

void AFX_CDECL CQKVMarkupCanvas::RegisterMarkupClass()
{
    // These four are set on the children of a canvas, not on the canvas. They are registered
    // without metadata, so no default is given here, and GetAttachedInt takes a NULL value as
    // unset.
    m_pTopProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Top", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pRightProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Right", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pLeftProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Left", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pBottomProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Bottom", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
}

void AFX_CDECL CQKVMarkupBorder::RegisterMarkupClass()
{
    m_pBackgroundProperty =
        CQKVMarkupDependencyProperty::Register(L"Background", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsRender));
    m_pBorderBrushProperty =
        CQKVMarkupDependencyProperty::Register(L"BorderBrush", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsRender));
    // Padding and border thickness enter the desired size in MeasureOverride, so they are flagged
    // for measuring and not just for drawing.
    m_pPaddingProperty = CQKVMarkupDependencyProperty::Register(
        L"Padding", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    m_pBorderThicknessProperty = CQKVMarkupDependencyProperty::Register(
        L"BorderThickness", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    // The radii are held as a thickness, with one number per corner in place of one per side. They
    // change only what OnRender draws, so no new layout is asked for.
    m_pCornerRadiusProperty = CQKVMarkupDependencyProperty::Register(
        L"CornerRadius", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsRender));
}

// ---------------------------------------------------------------------------------------------
// Children collection and panel

CQKVMarkupUIElementCollection::CQKVMarkupUIElementCollection()
    : CQKVMarkupCollection(CQKVMarkupUIElement::GetMarkupType())
{
}

void CQKVMarkupUIElementCollection::OnChanged()
{
    // The owner is looked up on each change. A collection with no parent, or with one that is not
    // a UI element, changes silently.
    CQKVMarkupObject* pOwner = GetLogicalParent();
    if (pOwner && pOwner->IsKindOf(CQKVMarkupUIElement::GetMarkupType()))
        static_cast<CQKVMarkupUIElement*>(pOwner)->InvalidateMeasure();
}

CQKVMarkupPanel::CQKVMarkupPanel() : m_pChildren(new CQKVMarkupUIElementCollection())
{
    // This link is what lets OnChanged find the panel; without it, added children would not
    // trigger a layout.
    m_pChildren->SetLogicalParent(this);
}

CQKVMarkupPanel::~CQKVMarkupPanel()
{
    // Detached first, so that emptying it does not re-measure a panel being destroyed.
    m_pChildren->SetLogicalParent(NULL);
    // Gives up the reference the constructor got from new. The collection outlives the panel if
    // someone else holds one.
    m_pChildren->Release();
}

CQKVMarkupBrush* CQKVMarkupPanel::GetBackground() const
{
    return static_cast<CQKVMarkupBrush*>(GetValue(m_pBackgroundProperty));
}

void CQKVMarkupPanel::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    m_pChildren->SetContentObject(pBuilder, pContent);
}

void CQKVMarkupPanel::OnRender(CQKVMarkupDrawingContext* pDC)
{
    CQKVMarkupBrush* pBackground = GetBackground();
    if (pBackground && m_szRenderSize.cx > 0 && m_szRenderSize.cy > 0)
        pDC->FillRectangle(0, 0, m_szRenderSize.cx, m_szRenderSize.cy, pBackground);
}

CQKVMarkupInputElement* CQKVMarkupPanel::InputHitTestOverride(int, int)
{
    // The point is ignored: the presence of a brush alone decides, whatever that brush paints.
    return GetBackground() ? this : NULL;
}

// ---------------------------------------------------------------------------------------------
// Canvas

namespace
{
// Tells an unset value from an explicit 0: Left="0" returns TRUE with 0, while an unset one
// returns FALSE and leaves nValue untouched. A NULL element counts as unset.
BOOL GetAttachedInt(CQKVMarkupObject* pElement, CQKVMarkupDependencyProperty* pProperty, int& nValue)
{
    CQKVMarkupInt* pValue = pElement ? static_cast<CQKVMarkupInt*>(pElement->GetValue(pProperty)) : NULL;
    if (pValue == NULL)
        return FALSE;
    nValue = pValue->GetValue();
    return TRUE;
}
} // namespace

BOOL AFX_CDECL CQKVMarkupCanvas::GetLeft(CQKVMarkupObject* pElement, int& nValue)
{
    return GetAttachedInt(pElement, m_pLeftProperty, nValue);
}

BOOL AFX_CDECL CQKVMarkupCanvas::GetTop(CQKVMarkupObject* pElement, int& nValue)
{
    return GetAttachedInt(pElement, m_pTopProperty, nValue);
}

BOOL AFX_CDECL CQKVMarkupCanvas::GetRight(CQKVMarkupObject* pElement, int& nValue)
{
    return GetAttachedInt(pElement, m_pRightProperty, nValue);
}

BOOL AFX_CDECL CQKVMarkupCanvas::GetBottom(CQKVMarkupObject* pElement, int& nValue)
{
    return GetAttachedInt(pElement, m_pBottomProperty, nValue);
}

// Children are measured without a limit, as a canvas does not restrict their size. The canvas
// itself asks for no space (0 x 0), so its size has to come from whoever arranges it. The pass
// over the children is still needed, because ArrangeOverride reads their desired sizes.
SIZE CQKVMarkupCanvas::MeasureOverride(CQKVMarkupDrawingContext* pDC, int, int)
{
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild)
            pChild->Measure(pDC, INT_MAX, INT_MAX);
    }
    SIZE sz = {0, 0};
    return sz;
}

SIZE CQKVMarkupCanvas::ArrangeOverride(int cxFinal, int cyFinal)
{
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        SIZE sz = pChild->GetDesiredSize();
        int x = 0, y = 0, n = 0;
        // Left wins over Right, and Top over Bottom; with neither set the child sits at 0. Right
        // is the gap between the child's right edge and the canvas's: with cxFinal 300, Right 10
        // and a desired width of 50, x is 300 - 10 - 50 = 240. The subtraction is done in long
        // long, since markup can supply extreme values.
        if (GetLeft(pChild, n))
            x = n;
        else if (GetRight(pChild, n))
            x = QKVMarkupAddSaturated((long long)cxFinal - n, -(long long)sz.cx);
        if (GetTop(pChild, n))
            y = n;
        else if (GetBottom(pChild, n))
            y = QKVMarkupAddSaturated((long long)cyFinal - n, -(long long)sz.cy);
        // The child gets its desired size even where it reaches past the canvas; setting both Left
        // and Right does not stretch it.
        RECT rc = {x, y, QKVMarkupAddSaturated(x, sz.cx), QKVMarkupAddSaturated(y, sz.cy)};
        pChild->Arrange(rc);
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// ---------------------------------------------------------------------------------------------
// Border

namespace
{
// Falls back to the default thickness, fetched once on the first call and then shared, so callers
// read the four sides without a NULL check.
const CQKVMarkupThickness* GetThickness(const CQKVMarkupObject* pElement, CQKVMarkupDependencyProperty* pProperty)
{
    const CQKVMarkupThickness* pThickness = static_cast<CQKVMarkupThickness*>(pElement->GetValue(pProperty));
    static const CQKVMarkupThickness* s_pZero = QKVMarkupDefaultThickness();
    return pThickness ? pThickness : s_pZero;
}
} // namespace

SIZE CQKVMarkupBorder::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    const CQKVMarkupThickness* pBorder = GetThickness(this, m_pBorderThicknessProperty);
    const CQKVMarkupThickness* pPadding = GetThickness(this, m_pPaddingProperty);
    // Widened before adding, because four int values can exceed the int range. With a border of 1
    // and padding of 4 on both sides, cxInset is 1 + 1 + 4 + 4 = 10.
    long long cxInset = (long long)pBorder->left + pBorder->right + pPadding->left + pPadding->right;
    long long cyInset = (long long)pBorder->top + pBorder->bottom + pPadding->top + pPadding->bottom;
    // The result for a border without a child: just the frame and its padding.
    SIZE sz = {QKVMarkupAddSaturated(cxInset, 0), QKVMarkupAddSaturated(cyInset, 0)};
    if (m_pChild)
    {
        // The child is offered what the insets leave, and never less than 0: 8 available with an
        // inset of 10 gives 0, not -2.
        m_pChild->Measure(pDC, std::max(0, QKVMarkupAddSaturated(cxAvailable, -cxInset)),
                          std::max(0, QKVMarkupAddSaturated(cyAvailable, -cyInset)));
        SIZE szChild = m_pChild->GetDesiredSize();
        // The insets go back on top of the child's wish: a child 90 wide with an inset of 10 makes
        // the border 100 wide.
        sz.cx = QKVMarkupAddSaturated(szChild.cx, cxInset);
        sz.cy = QKVMarkupAddSaturated(szChild.cy, cyInset);
    }
    return sz;
}

SIZE CQKVMarkupBorder::ArrangeOverride(int cxFinal, int cyFinal)
{
    if (m_pChild)
    {
        RECT rc = {0, 0, cxFinal, cyFinal};
        // Thickness and padding come off here as they were added in MeasureOverride. The two must
        // stay in step, or the child gets a different area from the one it asked for.
        CQKVMarkupThickness::DeflateRect(rc, GetThickness(this, m_pBorderThicknessProperty));
        CQKVMarkupThickness::DeflateRect(rc, GetThickness(this, m_pPaddingProperty));
        m_pChild->Arrange(rc);
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

void CQKVMarkupBorder::OnRender(CQKVMarkupDrawingContext* pDC)
{
    int cx = m_szRenderSize.cx, cy = m_szRenderSize.cy;
    CQKVMarkupBrush* pBorderBrush = static_cast<CQKVMarkupBrush*>(GetValue(m_pBorderBrushProperty));
    CQKVMarkupBrush* pBackground = static_cast<CQKVMarkupBrush*>(GetValue(m_pBackgroundProperty));
    if (cx <= 0 || cy <= 0 || (pBorderBrush == NULL && pBackground == NULL))
        return;

    const CQKVMarkupThickness* pCorners = GetThickness(this, m_pCornerRadiusProperty);
    // One nonzero corner is enough to take the rounded path; with all four at 0 no radius is
    // passed on.
    BOOL bRounded = pCorners->left || pCorners->top || pCorners->right || pCorners->bottom;
    CQKVMarkupCornerRadius radius(pCorners->left, pCorners->top, pCorners->right, pCorners->bottom);

    const CQKVMarkupThickness* pBorder = GetThickness(this, m_pBorderThicknessProperty);
    // Needs both a brush and a nonzero side. This must stay ahead of the Reduce call below, which
    // changes radius in place, as the outline uses the full radii.
    if (pBorderBrush && (pBorder->left || pBorder->top || pBorder->right || pBorder->bottom))
        pDC->DrawRectangle(0, 0, cx, cy, pBorderBrush, pBorder, bRounded ? &radius : NULL);

    if (pBackground)
    {
        // The background fills only the area inside the border lines. Thick lines can leave
        // nothing: cx 10 with 6 on each side gives left 6 and right 4, and the fill is skipped.
        RECT rc = {pBorder->left, pBorder->top, cx - pBorder->right, cy - pBorder->bottom};
        if (rc.left < rc.right && rc.top < rc.bottom)
        {
            // The inner corners are tighter than the outer ones. The left side's thickness stands
            // for all sides: 4 there reduces by 2.0.
            radius.Reduce(pBorder->left / 2.0);
            pDC->FillRectangle(rc.left, rc.top, rc.right, rc.bottom, pBackground, bRounded ? &radius : NULL);
        }
    }
}

CQKVMarkupInputElement* CQKVMarkupBorder::InputHitTestOverride(int, int)
{
    // The background alone decides here; a border with only a BorderBrush is drawn but not hit
    // itself.
    return GetValue(m_pBackgroundProperty) ? this : NULL;
}
