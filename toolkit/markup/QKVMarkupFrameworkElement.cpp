/*
 * Sizes, places and clips markup elements that have a margin, size limits and an alignment.
 * MeasureCore turns the size properties into m_minMax, asks MeasureOverride for the content size
 * and notes whether the result had to be cut. ArrangeCore builds on those results, calls
 * ArrangeOverride and sets the render size and visual offset, from which GetLayoutClip derives the
 * clip. The order is therefore measure, arrange, clip. INT_MAX stands for "no limit", and sums are
 * made in 64 bits and then clamped to int.
 */
#include "markup/QKVMarkupFrameworkElement.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <climits>

// These stay NULL until RegisterMarkupClass has run. The getters and MinMax::Update look values up
// through them, so registration comes first.
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMarginProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pHorizontalAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pVerticalAlignmentProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMinWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMinHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMaxWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pMaxHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupFrameworkElement::m_pTagProperty = NULL;

namespace
{
// Half of INT_MAX, rounded down. A larger available size counts as unbounded; this value itself is
// still an ordinary size.
const int c_nUnboundedAbove = 1073741823;

int Clamp(long long n)
{
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
}

// The available size without the margin sum: unbounded stays unbounded, never below 0.
int AvailableWithoutMargin(int nAvailable, long long nMargin)
{
    // A negative margin adds room: 100 available with a margin sum of -20 gives 120. One beyond
    // the threshold makes the room unbounded, whatever was available.
    if (nAvailable > c_nUnboundedAbove || -nMargin > c_nUnboundedAbove)
        return INT_MAX;
    long long n = (long long)nAvailable - nMargin;
    return n < 0 ? 0 : Clamp(n);
}

// A size property's value; "Auto" (INT_MAX) leaves it unset, as if none were given.
int SizeValue(const CQKVMarkupObject* pObject, int nUnset)
{
    // A missing value is treated like "Auto". The cast is unchecked and relies on the size
    // properties being registered with the int type.
    int nValue = pObject ? static_cast<const CQKVMarkupInt*>(pObject)->GetValue() : INT_MAX;
    return nValue == INT_MAX ? nUnset : nValue;
}

// Where content of size nInk starts within nClient. The vertical axis comes through here too, so
// its alignment values are matched against the same constants. Content that is too large gets a
// negative offset: 140 in 100 starts at -20 when centered and at -40 when right-aligned.
int AlignmentOffset(int nAlignment, int nClient, int nInk)
{
    // Stretched content that is too large keeps its start visible and overflows at the far end
    // only. Stretched content that a limit keeps smaller than the room is centered: 60 in 100
    // starts at 20.
    if (nAlignment == CQKVMarkupFrameworkElement::alignStretch && nInk > nClient)
        nAlignment = CQKVMarkupFrameworkElement::alignLeft;
    switch (nAlignment)
    {
    case CQKVMarkupFrameworkElement::alignCenter:
    case CQKVMarkupFrameworkElement::alignStretch:
        return Clamp(((long long)nClient - nInk) / 2);   // truncates toward zero
    case CQKVMarkupFrameworkElement::alignRight:
        return Clamp((long long)nClient - nInk);
    default:
        return 0;
    }
}
} // namespace

int AFX_CDECL QKVMarkupAddSaturated(long long a, long long b)
{
    // Two int-sized operands cannot wrap in the 64-bit sum: INT_MAX plus 1 gives INT_MAX.
    return Clamp(a + b);
}

// ---------------------------------------------------------------------------------------------
// Registration

void AFX_CDECL CQKVMarkupFrameworkElement::RegisterMarkupClass()
{
    m_pMarginProperty = CQKVMarkupDependencyProperty::Register(
        L"Margin", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    // No default value is given, so the getter answers alignStretch for NULL. The flag asks for
    // arranging only, because MeasureCore does not read the alignments.
    m_pHorizontalAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"HorizontalAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertHorizontalAlignment, qkvMarkupPropertyAffectsArrange));
    m_pVerticalAlignmentProperty = CQKVMarkupDependencyProperty::Register(
        L"VerticalAlignment", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertVerticalAlignment, qkvMarkupPropertyAffectsArrange));

    // The six size properties differ only in name and target. Their default is NULL, which
    // SizeValue reads as unset.
    struct
    {
        LPCWSTR lpszName;
        CQKVMarkupDependencyProperty** ppProperty;
    } sizes[] = {{L"Width", &m_pWidthProperty},       {L"Height", &m_pHeightProperty},
                 {L"MinWidth", &m_pMinWidthProperty}, {L"MinHeight", &m_pMinHeightProperty},
                 {L"MaxWidth", &m_pMaxWidthProperty}, {L"MaxHeight", &m_pMaxHeightProperty}};
    for (const auto& size : sizes)
    {
        *size.ppProperty = CQKVMarkupDependencyProperty::Register(
            size.lpszName, CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
            new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertSize, qkvMarkupPropertyAffectsMeasure));
    }
    m_pTagProperty = CQKVMarkupDependencyProperty::Register(L"Tag", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
}

CQKVMarkupFrameworkElement::CQKVMarkupFrameworkElement() : m_bNeedsClip(FALSE), m_bUnclippedValid(FALSE)
{
    m_szUnclipped.cx = m_szUnclipped.cy = 0;
}

CQKVMarkupFrameworkElement::MinMax::MinMax() : maxHeight(INT_MAX), minHeight(0), maxWidth(INT_MAX), minWidth(0)
{
}

// Folds size, minimum and maximum into one range per axis, with the lower end never above the
// upper. Width 200 with MinWidth 50 and MaxWidth 150 gives 150 to 150; without Width it gives 50
// to 150.
void CQKVMarkupFrameworkElement::MinMax::Update(const CQKVMarkupFrameworkElement* pElement)
{
    auto Axis = [pElement](CQKVMarkupDependencyProperty* pSize, CQKVMarkupDependencyProperty* pMin,
                           CQKVMarkupDependencyProperty* pMax, int& nMaximum, int& nMinimum) {
        CQKVMarkupObject* pSizeValue = pElement->GetValue(pSize);
        int nMin = SizeValue(pElement->GetValue(pMin), 0);
        int nMax = SizeValue(pElement->GetValue(pMax), INT_MAX);
        // The minimum is applied last, so it wins over the others: MinWidth 300 with MaxWidth 100
        // gives 300.
        nMaximum = std::max(nMin, std::min(SizeValue(pSizeValue, INT_MAX), nMax));
        // An explicit size raises the lower end as well, which makes the size fixed. When unset it
        // counts as 0 here, but as INT_MAX in the line above.
        nMinimum = std::max(nMin, std::min(nMaximum, SizeValue(pSizeValue, 0)));
    };
    Axis(m_pHeightProperty, m_pMinHeightProperty, m_pMaxHeightProperty, maxHeight, minHeight);
    Axis(m_pWidthProperty, m_pMinWidthProperty, m_pMaxWidthProperty, maxWidth, minWidth);
}

// ---------------------------------------------------------------------------------------------
// Properties

int CQKVMarkupFrameworkElement::GetHorizontalAlignment() const
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(GetValue(m_pHorizontalAlignmentProperty));
    return pValue ? pValue->GetValue() : alignStretch;
}

int CQKVMarkupFrameworkElement::GetVerticalAlignment() const
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(GetValue(m_pVerticalAlignmentProperty));
    return pValue ? pValue->GetValue() : alignStretch;
}

BOOL CQKVMarkupFrameworkElement::GetClipToBounds() const
{
    CQKVMarkupBool* pValue = static_cast<CQKVMarkupBool*>(GetValue(m_pClipToBoundsProperty));
    return pValue && pValue->GetValue();
}

const CQKVMarkupThickness* CQKVMarkupFrameworkElement::GetMargin() const
{
    // Shared fallback, so callers can use the answer without testing for NULL.
    static const CQKVMarkupThickness s_zero;
    const CQKVMarkupThickness* pMargin = static_cast<const CQKVMarkupThickness*>(GetValue(m_pMarginProperty));
    return pMargin ? pMargin : &s_zero;
}

void CQKVMarkupFrameworkElement::OnPropertyChanged(CQKVMarkupDependencyProperty* pProperty,
                                                   CQKVMarkupObject* pOldValue, CQKVMarkupObject* pNewValue)
{
    CQKVMarkupUIElement::OnPropertyChanged(pProperty, pOldValue, pNewValue);
    EvaluateTriggers(pProperty, pNewValue);
    // The flags are those given at registration, so a new Width asks for measuring and a new
    // alignment for arranging. A NULL property passes no flags.
    InvalidateByFlags(this, pProperty ? pProperty->GetFlags() : 0);
}

// ---------------------------------------------------------------------------------------------
// Layout

SIZE CQKVMarkupFrameworkElement::MeasureOverride(CQKVMarkupDrawingContext*, int, int)
{
    // Without an override there is no content, so only the minimum sizes and the margin give the
    // element an extent.
    SIZE sz = {0, 0};
    return sz;
}

SIZE CQKVMarkupFrameworkElement::ArrangeOverride(int cxFinal, int cyFinal)
{
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// The framework part of measuring: the margin comes off what is available, the rest is kept within the
// element's min and max sizes and offered to MeasureOverride. When the answer does not fit (max size or
// room) the unclipped size is kept, so that arranging can clip the element to the room it has.
SIZE CQKVMarkupFrameworkElement::MeasureCore(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    const CQKVMarkupThickness* pMargin = GetMargin();
    long long nMarginH = (long long)pMargin->left + pMargin->right;
    long long nMarginV = (long long)pMargin->top + pMargin->bottom;
    int cxFree = AvailableWithoutMargin(cxAvailable, nMarginH);
    int cyFree = AvailableWithoutMargin(cyAvailable, nMarginV);

    // ArrangeCore and GetLayoutClip use these limits as they stood at this measure; they do not
    // read the properties again.
    m_minMax.Update(this);
    // The lower limit wins over the room. With Width 200, a margin of 10 on both sides and 100
    // available, 80 are free but 200 are offered.
    int cxOffer = std::max(std::min(cxFree, m_minMax.maxWidth), m_minMax.minWidth);
    int cyOffer = std::max(std::min(cyFree, m_minMax.maxHeight), m_minMax.minHeight);
    SIZE szContent = MeasureOverride(pDC, cxOffer, cyOffer);

    int cxUnclipped = std::max((int)szContent.cx, m_minMax.minWidth);
    int cyUnclipped = std::max((int)szContent.cy, m_minMax.minHeight);
    BOOL bClipped = FALSE;
    int cxClipped = cxUnclipped, cyClipped = cyUnclipped;
    if (cxClipped > m_minMax.maxWidth)
        cxClipped = m_minMax.maxWidth, bClipped = TRUE;
    if (cyClipped > m_minMax.maxHeight)
        cyClipped = m_minMax.maxHeight, bClipped = TRUE;

    int cxTotal = Clamp(cxClipped + nMarginH);
    int cyTotal = Clamp(cyClipped + nMarginV);
    // In the same example 200 plus 20 is 220, so the desired width is cut to 100 while cxUnclipped
    // stays 200.
    if (cxTotal > cxAvailable)
        cxTotal = cxAvailable, bClipped = TRUE;
    if (cyTotal > cyAvailable)
        cyTotal = cyAvailable, bClipped = TRUE;

    // ArrangeCore only ever sets m_bNeedsClip, so each measure has to clear it.
    m_bNeedsClip = m_bUnclippedValid = FALSE;
    // A negative margin can outweigh the content: 10 wide with a margin sum of -30 totals -20. The
    // desired width becomes 0, from which arranging could not get back to 10, so the real size is
    // kept.
    if (bClipped || cxTotal < 0 || cyTotal < 0)
    {
        m_bNeedsClip = m_bUnclippedValid = TRUE;
        m_szUnclipped.cx = cxUnclipped;
        m_szUnclipped.cy = cyUnclipped;
    }
    SIZE sz = {std::max(cxTotal, 0), std::max(cyTotal, 0)};
    return sz;
}

// Arranges an element in its final rectangle: takes off the margin, keeps at least its desired size
// (clipping when that does not fit), applies the alignment and limits, and sets its visual offset.
SIZE CQKVMarkupFrameworkElement::ArrangeCore(const RECT& rcFinal)
{
    const CQKVMarkupThickness* pMargin = GetMargin();
    long long nMarginH = (long long)pMargin->left + pMargin->right;
    long long nMarginV = (long long)pMargin->top + pMargin->bottom;
    long long cxFinal = (long long)rcFinal.right - rcFinal.left;
    long long cyFinal = (long long)rcFinal.bottom - rcFinal.top;

    int cxArrange = Clamp(std::max(0LL, cxFinal - nMarginH));
    int cyArrange = Clamp(std::max(0LL, cyFinal - nMarginV));
    // The desired size includes the margin, so it comes off again. After a cut the desired size is
    // too small to use, and the size kept by MeasureCore takes its place.
    int cxReference = m_bUnclippedValid ? m_szUnclipped.cx : Clamp(m_szDesired.cx - nMarginH);
    int cyReference = m_bUnclippedValid ? m_szUnclipped.cy : Clamp(m_szDesired.cy - nMarginV);
    // Content is never arranged smaller than it measured. In a slot of 100 with margins of 10, a
    // kept width of 200 is arranged at 200, not 80, and clipped.
    if (cxArrange < cxReference)
        cxArrange = cxReference, m_bNeedsClip = TRUE;
    if (cyArrange < cyReference)
        cyArrange = cyReference, m_bNeedsClip = TRUE;
    // Only stretched elements take up the whole slot; the others get their measured size and are
    // moved by the alignment offset.
    if (GetHorizontalAlignment() != alignStretch)
        cxArrange = cxReference;
    if (GetVerticalAlignment() != alignStretch)
        cyArrange = cyReference;
    // The measured size may exceed the maximum. Content that measured 400 with a maximum of 300 is
    // still arranged at 400, and the excess is clipped.
    int cxMax = std::max(cxReference, m_minMax.maxWidth);
    int cyMax = std::max(cyReference, m_minMax.maxHeight);
    if (cxArrange > cxMax)
        cxArrange = cxMax, m_bNeedsClip = TRUE;
    if (cyArrange > cyMax)
        cyArrange = cyMax, m_bNeedsClip = TRUE;

    m_szRenderSize = ArrangeOverride(cxArrange, cyArrange);

    // Alignment works with the visible part, not the full render size: 400 rendered with a maximum
    // of 300 in a room of 500 is centered at 100.
    int cxInk = std::min((int)m_szRenderSize.cx, m_minMax.maxWidth);
    int cyInk = std::min((int)m_szRenderSize.cy, m_minMax.maxHeight);
    if (cxInk < m_szRenderSize.cx || cyInk < m_szRenderSize.cy)
        m_bNeedsClip = TRUE;
    // Computed anew because the limits and alignment above may have changed cxArrange and
    // cyArrange.
    int cxClient = Clamp(std::max(0LL, cxFinal - nMarginH));
    int cyClient = Clamp(std::max(0LL, cyFinal - nMarginV));
    if (cxClient < cxInk || cyClient < cyInk)
        m_bNeedsClip = TRUE;

    POINT ptOffset = ComputeAlignmentOffset(cxClient, cyClient, cxInk, cyInk);
    m_ptVisualOffset.x = Clamp((long long)rcFinal.left + pMargin->left + ptOffset.x);
    m_ptVisualOffset.y = Clamp((long long)rcFinal.top + pMargin->top + ptOffset.y);
    return m_szRenderSize;
}

POINT CQKVMarkupFrameworkElement::ComputeAlignmentOffset(int cxClient, int cyClient, int cxInk, int cyInk) const
{
    POINT pt = {AlignmentOffset(GetHorizontalAlignment(), cxClient, cxInk),
                AlignmentOffset(GetVerticalAlignment(), cyClient, cyInk)};
    return pt;
}

// The clip a measured element needs, in its own coordinates: its max size when it rendered larger, and
// the slot its parent gave it when it does not fit there (shifted by its alignment). FALSE when neither
// applies and ClipToBounds is off, so most elements draw unclipped.
BOOL CQKVMarkupFrameworkElement::GetLayoutClip(RECT& rcClip)
{
    if (CQKVMarkupUIElement::GetLayoutClip(rcClip))
        return TRUE;
    BOOL bClipToBounds = GetClipToBounds();
    // m_bNeedsClip is only a quick way out. It may still be set after a later arrange with more
    // room, so the sizes are compared again below.
    if (!bClipToBounds && !m_bNeedsClip)
        return FALSE;

    // Without a maximum the render size is its own limit, so this part cuts nothing off.
    int cxLocal = m_minMax.maxWidth == INT_MAX ? (int)m_szRenderSize.cx : m_minMax.maxWidth;
    int cyLocal = m_minMax.maxHeight == INT_MAX ? (int)m_szRenderSize.cy : m_minMax.maxHeight;
    BOOL bClipLocal = bClipToBounds || cxLocal < m_szRenderSize.cx || cyLocal < m_szRenderSize.cy;

    const CQKVMarkupThickness* pMargin = GetMargin();
    // Ink and client sizes must be worked out as in ArrangeCore, or the offset below would not
    // match where the element was placed.
    int cxInk = std::min((int)m_szRenderSize.cx, m_minMax.maxWidth);
    int cyInk = std::min((int)m_szRenderSize.cy, m_minMax.maxHeight);
    int cxClient = Clamp(std::max(0LL, (long long)m_rcFinal.right - m_rcFinal.left - pMargin->left - pMargin->right));
    int cyClient = Clamp(std::max(0LL, (long long)m_rcFinal.bottom - m_rcFinal.top - pMargin->top - pMargin->bottom));
    BOOL bClipSlot = bClipToBounds || cxClient < cxInk || cyClient < cyInk;

    if (!bClipSlot)
    {
        if (!bClipLocal)
            return FALSE;
        ::SetRect(&rcClip, 0, 0, cxLocal, cyLocal);
        return TRUE;
    }
    // The element's origin lies at the offset within the slot, so the slot starts at minus the
    // offset in its own coordinates. A width of 200 centered in 80 has offset -60 and shows 60 to
    // 140.
    POINT ptOffset = ComputeAlignmentOffset(cxClient, cyClient, cxInk, cyInk);
    ::SetRect(&rcClip, -ptOffset.x, -ptOffset.y, Clamp((long long)cxClient - ptOffset.x),
              Clamp((long long)cyClient - ptOffset.y));
    // Both limits apply together: 100 rendered and centered in 200 with ClipToBounds has the slot
    // at -50 to 150, and the result is 0 to 100. If the two do not overlap, the clip is empty and
    // the answer is still TRUE.
    if (bClipLocal)
    {
        RECT rcLocal = {0, 0, cxLocal, cyLocal};
        ::IntersectRect(&rcClip, &rcClip, &rcLocal);
    }
    return TRUE;
}
