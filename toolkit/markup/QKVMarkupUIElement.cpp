/*
 * Draws, hit-tests and lays out a tree of rectangular elements. Measure fills the desired size;
 * Arrange sets the render size and refreshes the bounds that Render and InputHitTest use to skip
 * whole subtrees. A property change enters through InvalidateByFlags, and UpdateLayout then
 * measures again and either arranges in place or climbs towards the root, where the markup context
 * is told. The never, dirty and in-progress flags decide when cached results serve, and make an
 * element's invalidation return at once while its own matching pass is running.
 */
#include "markup/QKVMarkupUIElement.h"

#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupValues.h"

// These stay NULL until RegisterProperties fills them, and GetVisibility reads through one of
// them.
CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pClipToBoundsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pVisibilityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pFocusableProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUIElement::m_pIsEnabledProperty = NULL;

// ---------------------------------------------------------------------------------------------
// Visual

CQKVMarkupVisual::CQKVMarkupVisual()
{
    m_ptVisualOffset.x = m_ptVisualOffset.y = 0;
    m_szRenderSize.cx = m_szRenderSize.cy = 0;
    ::SetRectEmpty(&m_rcBounds);
}

CQKVMarkupObject* CQKVMarkupVisual::GetLogicalChild(int nIndex) const
{
    return GetVisualChild(nIndex);
}

int CQKVMarkupVisual::GetVisualChildrenCount() const
{
    return 0;
}

CQKVMarkupVisual* CQKVMarkupVisual::GetVisualChild(int) const
{
    return NULL;
}

BOOL CQKVMarkupVisual::GetLayoutClip(RECT&)
{
    return FALSE;
}

void CQKVMarkupVisual::OnRender(CQKVMarkupDrawingContext*)
{
}

void CQKVMarkupVisual::OnRenderFocusVisual(CQKVMarkupDrawingContext*)
{
}

CQKVMarkupInputElement* CQKVMarkupVisual::InputHitTestOverride(int, int)
{
    return this;
}

CQKVMarkupVisual* CQKVMarkupVisual::GetVisualParent() const
{
    for (CQKVMarkupObject* pParent = GetLogicalParent(); pParent; pParent = pParent->GetLogicalParent())
    {
        if (pParent->IsKindOf(CQKVMarkupVisual::GetMarkupType()))
            return static_cast<CQKVMarkupVisual*>(pParent);
    }
    return NULL;
}

void CQKVMarkupVisual::UpdateBounds()
{
    ::SetRect(&m_rcBounds, 0, 0, m_szRenderSize.cx, m_szRenderSize.cy);
    // Each child refreshes its own bounds before they are shifted by its offset into this
    // element's coordinates. A 12 by 12 element with a 10 by 10 leaf child at offset 5,5 ends with
    // bounds 0,0,15,15.
    int nCount = GetVisualChildrenCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVMarkupVisual* pChild = GetVisualChild(i);
        if (pChild == NULL)
            continue;
        pChild->UpdateBounds();
        RECT rcChild = pChild->m_rcBounds;
        ::OffsetRect(&rcChild, pChild->m_ptVisualOffset.x, pChild->m_ptVisualOffset.y);
        ::UnionRect(&m_rcBounds, &m_rcBounds, &rcChild);
    }
}

// Renders a visual and its children when it meets the clip box: moves the viewport to the visual's offset,
// clips to its layout clip when it has one, draws it, its children and its focus cue, and undoes both.
void CQKVMarkupVisual::Render(CQKVMarkupDrawingContext* pDC)
{
    // The clip box is in the parent's coordinates and the bounds are in the element's own, so the
    // offset is subtracted: a clip edge at 100 with an offset of 30 becomes 70.
    RECT rcClip = pDC->GetClipBox();
    ::OffsetRect(&rcClip, -m_ptVisualOffset.x, -m_ptVisualOffset.y);
    RECT rcMeet;
    // The early returns from here on come before the drawing context is altered, so they leave
    // nothing to restore.
    if (!::IntersectRect(&rcMeet, &rcClip, &m_rcBounds))
        return;
    RECT rcLayoutClip;
    BOOL bLayoutClip = GetLayoutClip(rcLayoutClip);
    if (bLayoutClip)
    {
        if (::IsRectEmpty(&rcLayoutClip))
            return;
        ::IntersectRect(&rcClip, &rcClip, &rcLayoutClip);
        if (!::IntersectRect(&rcMeet, &rcClip, &m_rcBounds))
            return;
    }

    // Copied so that the move back at the end cancels this one exactly, even if drawing changes
    // the member.
    POINT ptOffset = m_ptVisualOffset;
    pDC->OffsetViewport(ptOffset);
    HRGN hSavedClip = NULL;
    if (bLayoutClip)
    {
        // Saved before it is narrowed; the narrowing follows the viewport move because the layout
        // clip is in the element's own coordinates.
        hSavedClip = pDC->SaveClipRegion();
        pDC->IntersectClipRect(&rcLayoutClip);
    }

    OnRender(pDC);
    int nCount = GetVisualChildrenCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVMarkupVisual* pChild = GetVisualChild(i);
        if (pChild)
            pChild->Render(pDC);
    }
    // Comes after the children so that the cue lies on top of them.
    CQKVMarkupBool* pFocused = static_cast<CQKVMarkupBool*>(GetValue(m_pIsKeyboardFocusedProperty));
    if (pFocused && pFocused->GetValue())
        OnRenderFocusVisual(pDC);

    pDC->RestoreClipRegion(hSavedClip);
    POINT ptBack = {-ptOffset.x, -ptOffset.y};
    pDC->OffsetViewport(ptBack);
}

CQKVMarkupInputElement* CQKVMarkupVisual::InputHitTest(int x, int y)
{
    POINT pt = {x - m_ptVisualOffset.x, y - m_ptVisualOffset.y};
    if (!::PtInRect(&m_rcBounds, pt))
        return NULL;
    RECT rcClip;
    if (GetLayoutClip(rcClip) && !::PtInRect(&rcClip, pt))
        return NULL;
    // Runs against the drawing order, so that of two overlapping children the one painted on top
    // answers.
    for (int i = GetVisualChildrenCount() - 1; i >= 0; i--)
    {
        CQKVMarkupVisual* pChild = GetVisualChild(i);
        CQKVMarkupInputElement* pHit = pChild ? pChild->InputHitTest(pt.x, pt.y) : NULL;
        if (pHit)
            return pHit;
    }
    // Children can stretch the bounds past the render size, so a point that passed the tests above
    // may still miss the element itself.
    if (pt.x >= 0 && pt.y >= 0 && pt.x < m_szRenderSize.cx && pt.y < m_szRenderSize.cy)
        return InputHitTestOverride(pt.x, pt.y);
    return NULL;
}

// ---------------------------------------------------------------------------------------------
// UI element

void AFX_CDECL CQKVMarkupUIElement::RegisterProperties()
{
    // Visibility is the one property here whose metadata asks for a new measure, since collapsing
    // changes the space taken. Its default is NULL, which GetVisibility reads as visible.
    m_pClipToBoundsProperty =
        CQKVMarkupDependencyProperty::Register(L"ClipToBounds", CQKVMarkupBool::GetMarkupType(), GetMarkupType());
    m_pVisibilityProperty = CQKVMarkupDependencyProperty::Register(
        L"Visibility", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertVisibility, qkvMarkupPropertyAffectsMeasure));
    m_pFocusableProperty =
        CQKVMarkupDependencyProperty::Register(L"Focusable", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupFalseValue()));
    m_pIsEnabledProperty =
        CQKVMarkupDependencyProperty::Register(L"IsEnabled", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(QKVMarkupTrueValue()));
}

// The never flags, not the dirty ones, force the first measure and arrange; they also keep
// invalidation quiet until then.
CQKVMarkupUIElement::CQKVMarkupUIElement()
    : m_bMeasureDirty(FALSE), m_bNeverMeasured(TRUE), m_bArrangeDirty(FALSE), m_bNeverArranged(TRUE),
      m_bArrangeInProgress(FALSE), m_bMeasureInProgress(FALSE)
{
    m_szDesired.cx = m_szDesired.cy = 0;
    ::SetRectEmpty(&m_rcFinal);
    m_szLastAvailable.cx = m_szLastAvailable.cy = 0;
}

int CQKVMarkupUIElement::GetVisibility() const
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(GetValue(m_pVisibilityProperty));
    return pValue ? pValue->GetValue() : visibilityVisible;
}

// Hidden and collapsed both give the empty clip that stops Render and InputHitTest. They differ in
// layout: only collapsed cuts Measure and Arrange short, so a hidden element keeps its space.
BOOL CQKVMarkupUIElement::GetLayoutClip(RECT& rcClip)
{
    if (GetValue(m_pVisibilityProperty) != NULL && GetVisibility() != visibilityVisible)
    {
        ::SetRectEmpty(&rcClip);
        return TRUE;
    }
    return FALSE;
}

// Arrange ignores the returned size and builds the bounds from m_szRenderSize afterwards, so an
// override has to set that member.
SIZE CQKVMarkupUIElement::ArrangeCore(const RECT& rcFinal)
{
    m_szRenderSize.cx = rcFinal.right - rcFinal.left;
    m_szRenderSize.cy = rcFinal.bottom - rcFinal.top;
    return m_szRenderSize;
}

SIZE CQKVMarkupUIElement::MeasureCore(CQKVMarkupDrawingContext*, int, int)
{
    SIZE sz = {0, 0};
    return sz;
}

void CQKVMarkupUIElement::Measure(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    if (GetVisibility() == visibilityCollapsed)
    {
        // Kept although nothing is measured, because UpdateLayout measures with this size once the
        // element is shown. The dirty flag stays set so that the cache does not then answer with
        // the 0 by 0 stored here.
        m_szLastAvailable.cx = cxAvailable;
        m_szLastAvailable.cy = cyAvailable;
        m_bMeasureDirty = TRUE;
        // Counts as measured, since InvalidateMeasure ignores an element that never was and would
        // miss the change back to visible.
        m_bNeverMeasured = FALSE;
        m_szDesired.cx = m_szDesired.cy = 0;
        return;
    }
    if (!m_bMeasureDirty && !m_bNeverMeasured && cxAvailable == m_szLastAvailable.cx &&
        cyAvailable == m_szLastAvailable.cy && !pDC->IsLayoutCacheDisabled())
        return;

    // A new measure can change how children are placed, so the next Arrange must run even for an
    // unchanged rectangle.
    m_bArrangeDirty = TRUE;
    // Lets InvalidateMeasure and UpdateLayout return at once, so a property set inside
    // MeasureCore, or a child climbing to this element, does not restart the pass.
    m_bMeasureInProgress = TRUE;
    m_bNeverMeasured = FALSE;
    m_szDesired = MeasureCore(pDC, cxAvailable, cyAvailable);
    m_szLastAvailable.cx = cxAvailable;
    m_szLastAvailable.cy = cyAvailable;
    m_bMeasureInProgress = FALSE;
    // With the cache disabled the result stays dirty, so a later context with the cache enabled
    // cannot reuse it either.
    m_bMeasureDirty = pDC->IsLayoutCacheDisabled();
}

void CQKVMarkupUIElement::Arrange(const RECT& rcFinal)
{
    if (GetVisibility() == visibilityCollapsed)
    {
        m_rcFinal = rcFinal;
        m_bNeverArranged = FALSE;
        m_bArrangeDirty = FALSE;
        return;
    }
    if (m_bNeverMeasured)
    {
        CQKVMarkupDrawingContext dc;
        Measure(&dc, rcFinal.right - rcFinal.left, rcFinal.bottom - rcFinal.top);
    }
    if (m_bArrangeDirty || m_bNeverArranged || !::EqualRect(&rcFinal, &m_rcFinal))
    {
        m_bNeverArranged = FALSE;
        m_bArrangeInProgress = TRUE;
        ArrangeCore(rcFinal);
        m_bArrangeInProgress = FALSE;
        // Must follow ArrangeCore, which sets the sizes the bounds are built from.
        UpdateBounds();
    }
    m_rcFinal = rcFinal;
    m_bArrangeDirty = FALSE;
}

void CQKVMarkupUIElement::InvalidateMeasure()
{
    // Checked here too, so that building a tree makes no drawing context per property.
    if (m_bMeasureInProgress || m_bNeverMeasured)
        return;
    CQKVMarkupDrawingContext dc;
    UpdateLayout(&dc);
}

void CQKVMarkupUIElement::UpdateLayout(CQKVMarkupDrawingContext* pDC)
{
    if (m_bMeasureInProgress || m_bNeverMeasured)
        return;
    // Decides how far the change travels: 40 by 20 that stays 40 by 20 is settled here, while a
    // change to 50 by 20 goes to the parent.
    SIZE szOld = m_szDesired;
    // Both caches must be defeated, because the available size and the rectangle used below are
    // the same as last time.
    m_bMeasureDirty = m_bArrangeDirty = TRUE;
    Measure(pDC, m_szLastAvailable.cx, m_szLastAvailable.cy);
    if (m_szDesired.cx == szOld.cx && m_szDesired.cy == szOld.cy)
    {
        Arrange(m_rcFinal);
        InvalidateVisual();
        return;
    }
    // So that the parent's next measure of this element is not served from the cache.
    m_bMeasureDirty = m_bArrangeDirty = TRUE;
    // The parent repeats this comparison with its own desired size, so the climb can end below the
    // root; it also ends at a parent that is measuring or was never measured.
    CQKVMarkupVisual* pParent = GetVisualParent();
    if (pParent && pParent->IsKindOf(CQKVMarkupUIElement::GetMarkupType()))
        static_cast<CQKVMarkupUIElement*>(pParent)->UpdateLayout(pDC);
    else if (m_pMarkupContext)
        m_pMarkupContext->OnLayoutChanged();
}

// Reuses the last rectangle without a measure, so a change that affects the desired size needs
// InvalidateMeasure instead.
void CQKVMarkupUIElement::InvalidateArrange()
{
    if (m_bArrangeInProgress || m_bNeverArranged)
        return;
    m_bArrangeDirty = TRUE;
    Arrange(m_rcFinal);
    InvalidateVisual();
}

void CQKVMarkupUIElement::InvalidateVisual()
{
    // Nothing is on the screen before the first arrange.
    if (m_pMarkupContext && !m_bNeverArranged)
        m_pMarkupContext->InvalidateElement(this);
}

void AFX_CDECL CQKVMarkupUIElement::InvalidateByFlags(CQKVMarkupUIElement* pElement, int nFlags)
{
    if (pElement == NULL)
        return;
    // Measure goes first so that an arrange requested by the same flags works with the new desired
    // sizes.
    if (nFlags & qkvMarkupPropertyAffectsMeasure)
        pElement->InvalidateMeasure();
    if (nFlags & qkvMarkupPropertyAffectsArrange)
        pElement->InvalidateArrange();
    if (nFlags & qkvMarkupPropertyAffectsRender)
        pElement->InvalidateVisual();
}
