/*
 * Gives four panels their size and places their children in two passes. MeasureOverride offers
 * every child some room and adds up the desired sizes into the panel's own size; ArrangeOverride
 * then hands out rectangles. Stack, wrap and dock build those rectangles from the children's
 * desired sizes, and the uniform grid from the counts its measuring pass stored, so measuring has
 * to come first. The settings are dependency properties, registered once per class and read again
 * in each pass, with a fallback where no value is set. Running totals are kept in 64 bits and
 * brought back to int through QKVMarkupAddSaturated. NULL entries among the children are skipped.
 */
#include "markup/QKVMarkupLayoutPanels.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <climits>
#include <cmath>

// These stay NULL until the RegisterMarkupClass function of each class fills them. Stack and wrap
// panels each have an orientation property of their own.
CQKVMarkupDependencyProperty* CQKVMarkupStackPanel::m_pOrientationProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupWrapPanel::m_pOrientationProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupWrapPanel::m_pItemHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupWrapPanel::m_pItemWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupDockPanel::m_pLastChildFillProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupDockPanel::m_pDockProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUniformGrid::m_pFirstColumnProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUniformGrid::m_pColumnsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupUniformGrid::m_pRowsProperty = NULL;

namespace
{
// Registers an integer property with no default, so an unset value reads as NULL and GetIntOr can
// put in a fallback that depends on the panel, such as the desired width for ItemWidth. A change
// marks the measuring as out of date.
CQKVMarkupDependencyProperty* RegisterMeasuredInt(LPCWSTR lpszName, CQKVMarkupType* pOwnerType)
{
    return CQKVMarkupDependencyProperty::Register(lpszName, CQKVMarkupInt::GetMarkupType(), pOwnerType,
                                                  new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
}

// A child's "Dock" changed: its dock panel lays out again.
void AFX_CDECL OnDockChanged(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE*)
{
    // Dock is set on the child but matters only to the panel around it, so the visual parent is
    // the one invalidated. The type test is needed because the property can be attached to an
    // element under any kind of parent, or under none.
    CQKVMarkupVisual* pVisual = QKVMarkupDynamicCastT<CQKVMarkupVisual>(pObject);
    CQKVMarkupVisual* pParent = pVisual ? pVisual->GetVisualParent() : NULL;
    if (pParent && pParent->IsKindOf(CQKVMarkupDockPanel::GetMarkupType()))
        static_cast<CQKVMarkupDockPanel*>(pParent)->InvalidateMeasure();
}

// The default is NULL on purpose: the two panels that use this disagree about the unset case, and
// each GetOrientation supplies its own answer, 1 for the stack panel and 0 for the wrap panel.
CQKVMarkupDependencyProperty* RegisterOrientation(CQKVMarkupType* pOwnerType)
{
    return CQKVMarkupDependencyProperty::Register(
        L"Orientation", CQKVMarkupEnum::GetMarkupType(), pOwnerType,
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertOrientation, qkvMarkupPropertyAffectsMeasure));
}
} // namespace

void AFX_CDECL CQKVMarkupStackPanel::RegisterMarkupClass()
{
    m_pOrientationProperty = RegisterOrientation(GetMarkupType());
}

void AFX_CDECL CQKVMarkupWrapPanel::RegisterMarkupClass()
{
    m_pOrientationProperty = RegisterOrientation(GetMarkupType());
    m_pItemHeightProperty = RegisterMeasuredInt(L"ItemHeight", GetMarkupType());
    m_pItemWidthProperty = RegisterMeasuredInt(L"ItemWidth", GetMarkupType());
}

void AFX_CDECL CQKVMarkupDockPanel::RegisterMarkupClass()
{
    // Only arranging is affected, because MeasureOverride never reads LastChildFill: the panel
    // asks for the same size either way.
    m_pLastChildFillProperty = CQKVMarkupDependencyProperty::Register(
        L"LastChildFill", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupTrueValue(), qkvMarkupPropertyAffectsArrange));
    // The metadata has no layout flag. OnDockChanged does that work instead, since it is the
    // parent's layout that has to be redone and not the child's own.
    m_pDockProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Dock", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
                                                       new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0),
                                                                                      &QKVMarkupConvertDock,
                                                                                      &OnDockChanged));
}

void AFX_CDECL CQKVMarkupUniformGrid::RegisterMarkupClass()
{
    m_pFirstColumnProperty = RegisterMeasuredInt(L"FirstColumn", GetMarkupType());
    m_pColumnsProperty = RegisterMeasuredInt(L"Columns", GetMarkupType());
    m_pRowsProperty = RegisterMeasuredInt(L"Rows", GetMarkupType());
}

namespace
{
// Offered by the stack panel along its direction, where a child may be as long as it likes.
const int c_nUnbounded = INT_MAX;

// The cast relies on the property having been registered with the integer type. The value is
// borrowed from the element, so it is not released here. A value of 0 that was really set is
// returned as 0 and not replaced by the fallback.
int GetIntOr(const CQKVMarkupObject* pElement, CQKVMarkupDependencyProperty* pProperty, int nDefault)
{
    CQKVMarkupInt* pValue = static_cast<CQKVMarkupInt*>(pElement->GetValue(pProperty));
    return pValue ? pValue->GetValue() : nDefault;
}

int GetEnumOr(const CQKVMarkupObject* pElement, CQKVMarkupDependencyProperty* pProperty, int nDefault)
{
    CQKVMarkupEnum* pValue = static_cast<CQKVMarkupEnum*>(pElement->GetValue(pProperty));
    return pValue ? pValue->GetValue() : nDefault;
}

// Sizes and rectangles along one axis and across it, so one walk serves both orientations.
struct CAxes
{
    BOOL bHorizontal;
    int Along(SIZE sz) const { return bHorizontal ? sz.cx : sz.cy; }
    int Across(SIZE sz) const { return bHorizontal ? sz.cy : sz.cx; }
    SIZE Size(int nAlong, int nAcross) const
    {
        SIZE sz = {bHorizontal ? nAlong : nAcross, bHorizontal ? nAcross : nAlong};
        return sz;
    }
    // Takes a position and an extent on each axis and turns them into edges. For a vertical panel,
    // Rect(20, 0, 30, 100) gives left 0, top 20, right 100, bottom 50; for a horizontal one the
    // same call gives left 20, top 0, right 50, bottom 100.
    RECT Rect(int nAlong, int nAcross, int cAlong, int cAcross) const
    {
        RECT rc;
        if (bHorizontal)
            ::SetRect(&rc, nAlong, nAcross, QKVMarkupAddSaturated(nAlong, cAlong), QKVMarkupAddSaturated(nAcross, cAcross));
        else
            ::SetRect(&rc, nAcross, nAlong, QKVMarkupAddSaturated(nAcross, cAcross), QKVMarkupAddSaturated(nAlong, cAlong));
        return rc;
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------
// Stack panel

int CQKVMarkupStackPanel::GetOrientation() const
{
    return GetEnumOr(this, m_pOrientationProperty, 1);
}

// The lengths are summed along the direction and the largest thickness is kept across it. A
// vertical panel with children of 80 by 20 and 120 by 30 asks for 120 by 50.
SIZE CQKVMarkupStackPanel::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    CAxes axes = {GetOrientation() == 0};
    int nAcrossAvailable = axes.bHorizontal ? cyAvailable : cxAvailable;
    long long nAlong = 0;
    int nAcross = 0;
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        // Only the room across the direction is limited. The panel's own length does not limit the
        // children, so the size it returns can exceed what was available.
        SIZE szOffer = axes.Size(c_nUnbounded, nAcrossAvailable);
        pChild->Measure(pDC, szOffer.cx, szOffer.cy);
        SIZE sz = pChild->GetDesiredSize();
        nAlong += axes.Along(sz);
        nAcross = std::max(nAcross, axes.Across(sz));
    }
    return axes.Size(QKVMarkupAddSaturated(nAlong, 0), nAcross);
}

SIZE CQKVMarkupStackPanel::ArrangeOverride(int cxFinal, int cyFinal)
{
    CAxes axes = {GetOrientation() == 0};
    int nAcrossFinal = axes.bHorizontal ? cyFinal : cxFinal;
    int nPos = 0;
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        SIZE sz = pChild->GetDesiredSize();
        // Each child is stretched to the panel's thickness but never squeezed below its own. In a
        // vertical panel 100 wide, a child of 80 by 20 gets (0, 0, 100, 20), and one of 120 by 30
        // after it gets (0, 20, 120, 50).
        RECT rc = axes.Rect(nPos, 0, axes.Along(sz), std::max(nAcrossFinal, axes.Across(sz)));
        pChild->Arrange(rc);
        nPos = QKVMarkupAddSaturated(nPos, axes.Along(sz));
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// ---------------------------------------------------------------------------------------------
// Wrap panel

int CQKVMarkupWrapPanel::GetOrientation() const
{
    return GetEnumOr(this, m_pOrientationProperty, 0);
}

namespace
{
// The size a wrap-panel child takes: the item size where set, else its desired size.
SIZE WrapItemSize(const CQKVMarkupUIElement* pChild, const CQKVMarkupObject* pPanel)
{
    SIZE sz = pChild->GetDesiredSize();
    sz.cx = GetIntOr(pPanel, CQKVMarkupWrapPanel::m_pItemWidthProperty, sz.cx);
    sz.cy = GetIntOr(pPanel, CQKVMarkupWrapPanel::m_pItemHeightProperty, sz.cy);
    return sz;
}
} // namespace

SIZE CQKVMarkupWrapPanel::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    CAxes axes = {GetOrientation() == 0};
    int cxOffer = GetIntOr(this, m_pItemWidthProperty, cxAvailable);
    int cyOffer = GetIntOr(this, m_pItemHeightProperty, cyAvailable);
    long long nLimit = axes.bHorizontal ? cxAvailable : cyAvailable;
    // For the current line, a is the length so far and t the thickness; m is the longest finished
    // line and T the thickness of all finished lines. With a limit of 100 and items of 40 by 10,
    // 50 by 20 and 30 by 15, the third would reach 120 and starts a new line, and the result is 90
    // by 35.
    long long a = 0, t = 0, m = 0, T = 0;
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        pChild->Measure(pDC, cxOffer, cyOffer);
        SIZE sz = WrapItemSize(pChild, this);
        long long w = axes.Along(sz), h = axes.Across(sz);
        // An item that exactly reaches the limit still fits. One longer than the limit gets a line
        // to itself; if it is the first child, the line closed before it is empty and adds nothing
        // to m or T.
        if (a + w > nLimit)
        {
            m = std::max(m, a);
            T += t;
            a = w;
            t = h;
        }
        else
        {
            a += w;
            t = std::max(t, h);
        }
    }
    // The last line is never closed by the loop, so it is added here.
    m = std::max(m, a);
    T += t;
    return axes.Size(QKVMarkupAddSaturated(m, 0), QKVMarkupAddSaturated(T, 0));
}

// Places a wrap panel's children in lines along its orientation, starting a new line when the next child
// would pass the panel's edge; each line is as thick as its thickest child.
SIZE CQKVMarkupWrapPanel::ArrangeOverride(int cxFinal, int cyFinal)
{
    // The lines are worked out afresh from the final size, which may differ from the size offered
    // while measuring. The break test has to stay the same as in MeasureOverride, or the lines
    // placed here would not match the size the panel asked for.
    CAxes axes = {GetOrientation() == 0};
    long long nLimit = axes.bHorizontal ? cxFinal : cyFinal;
    long long a = 0, t = 0, o = 0;
    // A line can be placed only once its last child is known, because every child in it gets the
    // full thickness t. The loop therefore just remembers where the line began.
    int nLineStart = 0;
    // Places the children [nFirst, nEnd) as one line at across-offset o and thickness t.
    auto arrangeLine = [&](int nFirst, int nEnd) {
        int p = 0;
        for (int j = nFirst; j < nEnd; j++)
        {
            CQKVMarkupUIElement* pChild = m_pChildren->GetItem(j);
            if (pChild == NULL)
                continue;
            int s = axes.Along(WrapItemSize(pChild, this));
            pChild->Arrange(axes.Rect(p, QKVMarkupAddSaturated(o, 0), s, QKVMarkupAddSaturated(t, 0)));
            p = QKVMarkupAddSaturated(p, s);
        }
    };
    int nCount = m_pChildren->GetCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        SIZE sz = WrapItemSize(pChild, this);
        long long w = axes.Along(sz), h = axes.Across(sz);
        if (a + w > nLimit)
        {
            // The children before i are placed with the old offset and thickness, so this call has
            // to come before o, t and nLineStart move on. With line thicknesses of 20 and 15, the
            // second line starts at 20.
            arrangeLine(nLineStart, i);
            o += t;
            nLineStart = i;
            a = w;
            t = h;
        }
        else
        {
            a += w;
            t = std::max(t, h);
        }
    }
    // Places the line still open after the loop. With no children the range is empty and nothing
    // happens.
    arrangeLine(nLineStart, nCount);
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// ---------------------------------------------------------------------------------------------
// Dock panel

int AFX_CDECL CQKVMarkupDockPanel::GetDock(CQKVMarkupObject* pElement)
{
    return pElement ? GetEnumOr(pElement, m_pDockProperty, dockLeft) : dockLeft;
}

SIZE CQKVMarkupDockPanel::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    // u and v are the width and height already used up by docked children, while mw and mh are the
    // largest extents any child needed on top of what was used before it. For a left child of 20
    // by 30 and then a top child of 40 by 10, u is 20, v is 10, mw is 60 and mh is 30, so the
    // panel asks for 60 by 30.
    long long u = 0, v = 0, mw = 0, mh = 0;
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        // The room left is held at 0, so children that come after the space has run out are not
        // offered a negative size.
        pChild->Measure(pDC, (int)std::max(0LL, cxAvailable - u), (int)std::max(0LL, cyAvailable - v));
        SIZE sz = pChild->GetDesiredSize();
        int nDock = GetDock(pChild);
        if (nDock == dockLeft || nDock == dockRight)
        {
            mh = std::max(mh, v + sz.cy);
            u += sz.cx;
        }
        else
        {
            mw = std::max(mw, u + sz.cx);
            v += sz.cy;
        }
    }
    SIZE sz = {QKVMarkupAddSaturated(std::max(u, mw), 0), QKVMarkupAddSaturated(std::max(v, mh), 0)};
    return sz;
}

// Places a dock panel's children in order, each against its side of the room left by those before it;
// the last child fills what remains unless LastChildFill is off.
SIZE CQKVMarkupDockPanel::ArrangeOverride(int cxFinal, int cyFinal)
{
    CQKVMarkupBool* pFill = static_cast<CQKVMarkupBool*>(GetValue(m_pLastChildFillProperty));
    // A missing value counts as on, the same as the registered default.
    BOOL bLastChildFill = pFill == NULL || pFill->GetValue();
    int nCount = m_pChildren->GetCount();
    long long nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    for (int i = 0; i < nCount; i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        long long cxRest = std::max(0LL, cxFinal - nLeft - nRight);
        long long cyRest = std::max(0LL, cyFinal - nTop - nBottom);
        // Starts as all the room that is left. The switch below cuts it down on the docked side
        // only, so a child docked left or right keeps the full remaining height, and one docked
        // top or bottom the full remaining width.
        RECT rc = {(int)nLeft, (int)nTop, QKVMarkupAddSaturated(nLeft, cxRest), QKVMarkupAddSaturated(nTop, cyRest)};
        if (!(bLastChildFill && i == nCount - 1))
        {
            SIZE sz = pChild->GetDesiredSize();
            switch (GetDock(pChild))
            {
            case dockTop:
                rc.bottom = QKVMarkupAddSaturated(rc.top, sz.cy);
                nTop += sz.cy;
                break;
            case dockRight:
                // The child's width is added first, since its left edge is measured back from the
                // panel's right side. In a panel 200 wide, right-docked children of 50 and then 30
                // get 150 to 200 and 120 to 150.
                nRight += sz.cx;
                rc.left = (int)std::max(0LL, cxFinal - nRight);
                rc.right = QKVMarkupAddSaturated(rc.left, sz.cx);
                break;
            case dockBottom:
                nBottom += sz.cy;
                rc.top = (int)std::max(0LL, cyFinal - nBottom);
                rc.bottom = QKVMarkupAddSaturated(rc.top, sz.cy);
                break;
            default:
                rc.right = QKVMarkupAddSaturated(rc.left, sz.cx);
                nLeft += sz.cx;
                break;
            }
        }
        pChild->Arrange(rc);
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}

// ---------------------------------------------------------------------------------------------
// Uniform grid

CQKVMarkupUniformGrid::CQKVMarkupUniformGrid() : m_nColumns(1), m_nRows(1), m_nFirstColumn(0)
{
}

// Settles the grid's shape before measuring. Rows or Columns left at 0 are worked out from the visible
// children: the missing one to fit them all (the first row starting at FirstColumn), or with neither set
// the smallest square that holds them. A FirstColumn past the last column counts as 0.
void CQKVMarkupUniformGrid::UpdateComputedValues()
{
    // Negative settings are treated like unset ones.
    int nColumns = std::max(0, GetIntOr(this, m_pColumnsProperty, 0));
    int nRows = std::max(0, GetIntOr(this, m_pRowsProperty, 0));
    int nFirstColumn = std::max(0, GetIntOr(this, m_pFirstColumnProperty, 0));
    // With Columns unset nColumns is 0 here, so this always holds and FirstColumn has no effect
    // unless Columns is given.
    if (nFirstColumn >= nColumns)
        nFirstColumn = 0;
    if (nRows == 0 || nColumns == 0)
    {
        long long n = 0;
        for (int i = 0; i < m_pChildren->GetCount(); i++)
        {
            CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
            if (pChild && pChild->GetVisibility() != visibilityCollapsed)
                n++;
        }
        // An empty grid counts as one child, which keeps both counts at 1 or more; the two layout
        // passes divide by them.
        n = std::max(1LL, n);
        // Rounds up, counting the cells skipped in the first row. Seven children in 3 columns from
        // column 1 need (7 + 1 + 3 - 1) / 3 = 3 rows.
        if (nRows == 0 && nColumns > 0)
            nRows = (int)((n + nFirstColumn + nColumns - 1) / nColumns);
        else if (nRows == 0)
        {
            // The floating-point root is only a first guess; the two loops move r to the exact
            // whole root. It is then rounded up when n is not a square: 4 children give 2 by 2,
            // and 5 give 3 by 3.
            long long r = (long long)std::sqrt((double)n);
            while (r * r > n)
                r--;
            while ((r + 1) * (r + 1) <= n)
                r++;
            nRows = nColumns = (int)(r * r < n ? r + 1 : r);
        }
        else
            nColumns = (int)((n + nRows - 1) / nRows);
    }
    m_nColumns = nColumns;
    m_nRows = nRows;
    m_nFirstColumn = nFirstColumn;
}

SIZE CQKVMarkupUniformGrid::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    // Has to run before the divisions below, and it also leaves the counts that ArrangeOverride
    // uses.
    UpdateComputedValues();
    int cxCell = cxAvailable / m_nColumns, cyCell = cyAvailable / m_nRows;
    int cxMax = 0, cyMax = 0;
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        pChild->Measure(pDC, cxCell, cyCell);
        SIZE sz = pChild->GetDesiredSize();
        cxMax = std::max(cxMax, (int)sz.cx);
        cyMax = std::max(cyMax, (int)sz.cy);
    }
    // Every cell is as large as the widest and the tallest child need, even if those are two
    // different children. A largest width of 30 and height of 20 in 3 columns and 2 rows gives 90
    // by 40.
    SIZE sz = {QKVMarkupAddSaturated((long long)cxMax * m_nColumns, 0), QKVMarkupAddSaturated((long long)cyMax * m_nRows, 0)};
    return sz;
}

SIZE CQKVMarkupUniformGrid::ArrangeOverride(int cxFinal, int cyFinal)
{
    // The counts come from the last measuring pass. The constructor sets both to 1, so the
    // division also holds if nothing has been measured yet.
    int cxCell = cxFinal / m_nColumns, cyCell = cyFinal / m_nRows;
    RECT rc = {0, 0, cxCell, cyCell};
    ::OffsetRect(&rc, (int)std::min<long long>((long long)m_nFirstColumn * cxCell, INT_MAX / 2), 0);
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        pChild->Arrange(rc);
        // A collapsed child is arranged but uses up no cell: the next child gets the same
        // rectangle. This agrees with UpdateComputedValues, which leaves collapsed children out of
        // its count.
        if (pChild->GetVisibility() == visibilityCollapsed)
            continue;
        ::OffsetRect(&rc, cxCell, 0);
        // The next row starts at the left edge, so FirstColumn shifts the first row only. With
        // cells 30 wide in a width of 90, the step after the third cell would end at 120 and goes
        // to the next row instead.
        if (rc.right > cxFinal)
            ::SetRect(&rc, 0, rc.top + cyCell, cxCell, rc.bottom + cyCell);
    }
    SIZE sz = {cxFinal, cyFinal};
    return sz;
}
