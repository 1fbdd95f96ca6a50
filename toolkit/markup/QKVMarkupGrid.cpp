/*
 * Lays out children in rows and columns whose sizes are fixed, taken from content, or a weighted
 * share of the space left. Measuring picks the definitions to work with, resets them, sorts the
 * children into lists by the tracks they cross, and measures the lists in an order that lets
 * content sizes and star shares feed each other. Arranging then turns the minimum sizes found into
 * final sizes and offsets. The working numbers live in the definition objects, and m_dScratch
 * changes its meaning from step to step, so the steps cannot be reordered freely.
 */
#include "markup/QKVMarkupGrid.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupValues.h"

#include <algorithm>
#include <climits>
#include <vector>

// These pointers are NULL until the RegisterMarkupClass methods fill them in; the getters below
// pass them to GetValue, so registration has to come first.
CQKVMarkupDependencyProperty* CQKVMarkupColumnDefinition::m_pWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupColumnDefinition::m_pMinWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupColumnDefinition::m_pMaxWidthProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRowDefinition::m_pHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRowDefinition::m_pMinHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRowDefinition::m_pMaxHeightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGrid::m_pColumnDefinitionsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGrid::m_pRowDefinitionsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGrid::m_pColumnProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGrid::m_pRowProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGrid::m_pColumnSpanProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupGrid::m_pRowSpanProperty = NULL;

namespace
{
// One star, the default size of every row and column, shared by both.
CQKVMarkupGridLength* OneStar()
{
    static CQKVMarkupGridLength* s_pOneStar = new CQKVMarkupGridLength(1, CQKVMarkupGridLength::unitStar);
    // A further reference for each caller, so that the width and the height metadata can hold the
    // same object while the static pointer stays valid.
    s_pOneStar->AddRef();
    return s_pOneStar;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Grid length and definitions

CQKVMarkupObject* CQKVMarkupGridLength::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    int nLength = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pObject, &nLength);
    if (lpsz == NULL || nLength == 0)
        return NULL;
    if (nLength == 4 && QKVMarkupEqualNoCase(lpsz, L"Auto", 4))
        return new CQKVMarkupGridLength(1, unitAuto);
    if (nLength == 1 && lpsz[0] == L'*')
        return new CQKVMarkupGridLength(1, unitStar);
    int nUnit = unitPixel;
    CString strNumber(lpsz, nLength);
    if (lpsz[nLength - 1] == L'*')
    {
        nUnit = unitStar;
        strNumber = strNumber.Left(nLength - 1);
    }
    // A negative weight could bring the stars' weight sum to 0; a negative pixel length lays out as 0.
    double dValue = 0;
    // "-1*" is refused here but "-5" passes as a pixel length; "0*" passes too, and StarShare
    // gives such a track its minimum.
    if (!QKVMarkupParseNumber(strNumber, &dValue) || (dValue < 0 && nUnit == unitStar))
        return NULL;
    return new CQKVMarkupGridLength(dValue, nUnit);
}

CQKVMarkupDefinitionBase::CQKVMarkupDefinitionBase(BOOL bColumn) : m_bColumn(bColumn)
{
    ResetLayout();
    m_nSizeType = 0;
}

// Clears what the last layout left behind. PrepareDefinitions runs it at the start of each
// measuring, because minimum sizes are raised step by step afterwards and a stale one would keep a
// track from getting smaller.
void CQKVMarkupDefinitionBase::ResetLayout()
{
    m_nMinSize = 0;
    m_nSizeType = 0;
    m_dMeasureSize = 0;
    m_dScratch = 0;
    m_nFinalOffset = 0;
}

const CQKVMarkupGridLength* CQKVMarkupDefinitionBase::GetUserSize() const
{
    CQKVMarkupDependencyProperty* pProperty =
        m_bColumn ? CQKVMarkupColumnDefinition::m_pWidthProperty : CQKVMarkupRowDefinition::m_pHeightProperty;
    const CQKVMarkupGridLength* pLength = static_cast<CQKVMarkupGridLength*>(GetValue(pProperty));
    static const CQKVMarkupGridLength s_star(1, CQKVMarkupGridLength::unitStar);
    // A length that is not set counts as one star, so callers need no NULL test.
    return pLength ? pLength : &s_star;
}

int CQKVMarkupDefinitionBase::GetUserMinSize() const
{
    CQKVMarkupInt* pValue = static_cast<CQKVMarkupInt*>(
        GetValue(m_bColumn ? CQKVMarkupColumnDefinition::m_pMinWidthProperty : CQKVMarkupRowDefinition::m_pMinHeightProperty));
    return pValue ? pValue->GetValue() : 0;
}

int CQKVMarkupDefinitionBase::GetUserMaxSize() const
{
    CQKVMarkupInt* pValue = static_cast<CQKVMarkupInt*>(
        GetValue(m_bColumn ? CQKVMarkupColumnDefinition::m_pMaxWidthProperty : CQKVMarkupRowDefinition::m_pMaxHeightProperty));
    // INT_MAX stands for no maximum, which GetGrowthLimit tests for.
    return pValue ? pValue->GetValue() : INT_MAX;
}

// The larger of the measure size and the minimum, except that an auto track answers with its
// minimum: its measure size is just the upper bound that PrepareDefinitions put there.
double CQKVMarkupDefinitionBase::GetPreferredSize() const
{
    if (m_nSizeType != sizeAuto && m_dMeasureSize > m_nMinSize)
        return m_dMeasureSize;
    return m_nMinSize;
}

// How far a track may grow before SpreadSpanSize has to go past the limits. A track without a
// maximum answers with its current minimum, not with infinity: with a minimum of 30, a maximum of
// 100 gives 100, while no maximum, or one of 20, gives 30.
int CQKVMarkupDefinitionBase::GetGrowthLimit() const
{
    int nMax = GetUserMaxSize();
    return nMax == INT_MAX || nMax < m_nMinSize ? m_nMinSize : nMax;
}

void AFX_CDECL CQKVMarkupColumnDefinition::RegisterMarkupClass()
{
    m_pWidthProperty =
        CQKVMarkupDependencyProperty::Register(L"Width", CQKVMarkupGridLength::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(OneStar()));
    // Registered without a default of its own, so GetUserMinSize and GetUserMaxSize supply 0 and
    // INT_MAX when there is no value.
    m_pMinWidthProperty =
        CQKVMarkupDependencyProperty::Register(L"MinWidth", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pMaxWidthProperty =
        CQKVMarkupDependencyProperty::Register(L"MaxWidth", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
}

void AFX_CDECL CQKVMarkupRowDefinition::RegisterMarkupClass()
{
    m_pHeightProperty =
        CQKVMarkupDependencyProperty::Register(L"Height", CQKVMarkupGridLength::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(OneStar()));
    m_pMinHeightProperty =
        CQKVMarkupDependencyProperty::Register(L"MinHeight", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pMaxHeightProperty =
        CQKVMarkupDependencyProperty::Register(L"MaxHeight", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
}

CQKVMarkupDefinitionCollection::CQKVMarkupDefinitionCollection(CQKVMarkupType* pItemType)
    : CQKVMarkupCollection(pItemType ? pItemType : CQKVMarkupDefinitionBase::GetMarkupType())
{
}

CQKVMarkupColumnDefinitionCollection::CQKVMarkupColumnDefinitionCollection()
    : CQKVMarkupDefinitionCollection(CQKVMarkupColumnDefinition::GetMarkupType())
{
}

CQKVMarkupRowDefinitionCollection::CQKVMarkupRowDefinitionCollection()
    : CQKVMarkupDefinitionCollection(CQKVMarkupRowDefinition::GetMarkupType())
{
}

namespace
{
// A cell's row or column changed: the grid it sits in lays out again.
void AFX_CDECL OnCellChanged(CQKVMarkupObject* pObject, QKV_MARKUP_PROPERTY_CHANGE*)
{
    CQKVMarkupVisual* pVisual = QKVMarkupDynamicCastT<CQKVMarkupVisual>(pObject);
    CQKVMarkupVisual* pParent = pVisual ? pVisual->GetVisualParent() : NULL;
    if (pParent && pParent->IsKindOf(CQKVMarkupGrid::GetMarkupType()))
        static_cast<CQKVMarkupGrid*>(pParent)->InvalidateMeasure();
}

CQKVMarkupDependencyProperty* RegisterCellProperty(LPCWSTR lpszName)
{
    // The NULL default lets AttachedInt see that nothing was set and use the default of the getter
    // that calls it: 0 for a position, 1 for a span.
    return CQKVMarkupDependencyProperty::RegisterAttached(lpszName, CQKVMarkupInt::GetMarkupType(),
                                                          CQKVMarkupGrid::GetMarkupType(),
                                                          new CQKVMarkupPropertyMetadata(NULL, &OnCellChanged));
}
} // namespace

void AFX_CDECL CQKVMarkupGrid::RegisterMarkupClass()
{
    m_pColumnDefinitionsProperty = CQKVMarkupDependencyProperty::Register(
        L"ColumnDefinitions", CQKVMarkupColumnDefinitionCollection::GetMarkupType(), GetMarkupType());
    m_pRowDefinitionsProperty = CQKVMarkupDependencyProperty::Register(
        L"RowDefinitions", CQKVMarkupRowDefinitionCollection::GetMarkupType(), GetMarkupType());
    m_pColumnProperty = RegisterCellProperty(L"Column");
    m_pRowProperty = RegisterCellProperty(L"Row");
    m_pColumnSpanProperty = RegisterCellProperty(L"ColumnSpan");
    m_pRowSpanProperty = RegisterCellProperty(L"RowSpan");
}

// ---------------------------------------------------------------------------------------------
// Grid

namespace
{
int AttachedInt(CQKVMarkupObject* pElement, CQKVMarkupDependencyProperty* pProperty, int nDefault)
{
    CQKVMarkupInt* pValue = pElement ? static_cast<CQKVMarkupInt*>(pElement->GetValue(pProperty)) : NULL;
    return pValue ? pValue->GetValue() : nDefault;
}

// Cuts toward zero, so 33.7 gives 33, and clamps at the ends of the int range first, because
// converting a double outside that range is undefined in C++.
int Truncate(double d)
{
    return d >= (double)INT_MAX ? INT_MAX : d <= (double)INT_MIN ? INT_MIN : (int)d;
}

typedef std::vector<CQKVMarkupDefinitionBase*> CDefinitions;

// Collects the pointers of a range, or of the whole collection when nCount is negative. Callers
// sort the copy, which leaves the collection's own order alone. It takes no references, so the
// collection has to outlive the result, and the range has to lie inside it.
CDefinitions Definitions(CQKVMarkupDefinitionCollection* pCollection, int nStart = 0, int nCount = -1)
{
    CDefinitions defs;
    int nEnd = nCount < 0 ? pCollection->GetCount() : nStart + nCount;
    for (int i = nStart; i < nEnd; i++)
        defs.push_back(pCollection->GetItem(i));
    return defs;
}

// Stars count as auto on an axis offered more than this.
const int c_nStarsAsAutoAbove = 32000;

// Gives each track its size type, starting minimum and measure size. On an axis with practically
// unlimited space a star has nothing to take a share of, so it is sized by its content; its user
// size still says star, and code that asks for IsAuto sees that.
void PrepareDefinitions(CQKVMarkupDefinitionCollection* pDefinitions, BOOL bStarsAsAuto)
{
    for (CQKVMarkupDefinitionBase* pDef : Definitions(pDefinitions))
    {
        pDef->ResetLayout();
        int nMin = pDef->GetUserMinSize();
        int nMax = pDef->GetUserMaxSize();
        const CQKVMarkupGridLength* pSize = pDef->GetUserSize();
        // Stars and autos start from the largest size, cut to their maximum. For a star this holds
        // until DistributeStarSpace puts its real share in place.
        double dSize = INT_MAX;
        if (pSize->GetUnitType() == CQKVMarkupGridLength::unitPixel)
        {
            pDef->m_nSizeType = CQKVMarkupDefinitionBase::sizePixel;
            dSize = Truncate(pSize->GetValue());
            // A pixel track's own size becomes its minimum, so content or shrinking cannot take it
            // lower. A width of 100 with a maximum of 80 starts at 80, and a width of -5 starts at
            // 0.
            nMin = std::max(nMin, (int)std::min(dSize, (double)nMax));
        }
        else if (pSize->IsAuto() || bStarsAsAuto)
            pDef->m_nSizeType = CQKVMarkupDefinitionBase::sizeAuto;
        else
            pDef->m_nSizeType = CQKVMarkupDefinitionBase::sizeStar;
        pDef->RaiseMinSize(nMin);
        pDef->m_dMeasureSize = std::max((double)nMin, std::min(dSize, (double)nMax));
    }
}

// The sum a range offers its cell: minimum sizes of auto definitions, measure sizes of the others.
int GetRangeMeasureSize(CQKVMarkupDefinitionCollection* pDefinitions, int nStart, int nCount)
{
    // Summed as a double because unshared star tracks can hold INT_MAX, and two of those would
    // overflow an int.
    double dSum = 0;
    for (CQKVMarkupDefinitionBase* pDef : Definitions(pDefinitions, nStart, nCount))
        dSum += pDef->m_nSizeType == CQKVMarkupDefinitionBase::sizeAuto ? pDef->m_nMinSize : pDef->m_dMeasureSize;
    return Truncate(dSum);
}

// Spreads the size a spanning child asks for over the rows or columns it spans: first up to their
// preferred sizes, then up to their limits, then evenly past them, raising each one's minimum only
// as far as needed.
void SpreadSpanSize(CQKVMarkupDefinitionCollection* pDefinitions, int nStart, int nCount, int nRequested)
{
    if (nRequested == 0 || nCount <= 0)
        return;
    CDefinitions defs = Definitions(pDefinitions, nStart, nCount);
    int n = (int)defs.size();
    double dSumMin = 0, dSumPref = 0, dSumMax = 0, dLargestMax = 0;
    int nAuto = 0;
    for (CQKVMarkupDefinitionBase* pDef : defs)
    {
        // From here to the end of this method the scratch value is the track's growth limit, fixed
        // before any minimum is raised.
        pDef->m_dScratch = pDef->GetGrowthLimit();
        dSumMin += pDef->m_nMinSize;
        dSumPref += pDef->GetPreferredSize();
        dSumMax += pDef->m_dScratch;
        dLargestMax = std::max(dLargestMax, pDef->m_dScratch);
        // Counted by the user size, not by m_nSizeType, so stars treated as auto fall into the
        // other group. The lambda below uses the same test, which the index arithmetic after
        // sorting depends on.
        nAuto += pDef->GetUserSize()->IsAuto();
    }
    double R = nRequested;
    // The spanned tracks already hold the child, and minimum sizes do not go down.
    if (R <= dSumMin)
        return;
    auto isAuto = [](const CQKVMarkupDefinitionBase* p) { return p->GetUserSize()->IsAuto() != FALSE; };
    if (R <= dSumPref)
    {
        // Autos come first and keep their minimums; the others follow from the smallest preferred
        // size up, so that what a small track cannot take is left for the larger ones.
        std::stable_sort(defs.begin(), defs.end(), [&](const CQKVMarkupDefinitionBase* a, const CQKVMarkupDefinitionBase* b) {
            if (isAuto(a) != isAuto(b))
                return isAuto(a);
            return isAuto(a) ? a->m_nMinSize < b->m_nMinSize : a->GetPreferredSize() < b->GetPreferredSize();
        });
        double D = R;
        for (int i = 0; i < nAuto; i++)
            D -= defs[i]->m_nMinSize;
        for (int i = nAuto; i < n; i++)
        {
            // With an auto track at 20, stars preferring 50 and 200, and 220 requested, 200 is
            // left to share. The first star could have 100 but takes 50, and the second gets the
            // remaining 150.
            double dShare = std::min(D / (n - i), defs[i]->GetPreferredSize());
            if (dShare > defs[i]->m_nMinSize)
                defs[i]->RaiseMinSize(Truncate(dShare));
            D -= dShare;
        }
    }
    else if (R <= dSumMax)
    {
        // Here the autos come last, and within each group the track with the lowest limit goes
        // first, so that the room it cannot use passes to those after it.
        std::stable_sort(defs.begin(), defs.end(), [&](const CQKVMarkupDefinitionBase* a, const CQKVMarkupDefinitionBase* b) {
            if (isAuto(a) != isAuto(b))
                return isAuto(b);
            return a->m_dScratch < b->m_dScratch;
        });
        double D = R - dSumPref;
        int nFixed = n - nAuto;
        for (int i = 0; i < nFixed; i++)
        {
            double dPreferred = defs[i]->GetPreferredSize();
            double dNew = std::min(dPreferred + D / (nFixed - i), defs[i]->m_dScratch);
            defs[i]->RaiseMinSize(Truncate(dNew));
            // Charges what the track really gained after truncation, so that a lost fraction stays
            // in D for the next track.
            D -= defs[i]->m_nMinSize - dPreferred;
        }
        for (int i = nFixed; i < n; i++)
        {
            int nOld = defs[i]->m_nMinSize;
            // Two autos at 10 with limits of 30 and 100, asked for 100, have 80 to share. The
            // first stops at its limit of 30, using 20, and the second takes the other 60 and ends
            // at 70.
            double dNew = std::min(nOld + D / (n - i), defs[i]->m_dScratch);
            defs[i]->RaiseMinSize(Truncate(dNew));
            D -= defs[i]->m_nMinSize - nOld;
        }
    }
    else
    {
        double dEqual = R / n;
        double dDivisor = dLargestMax * n - dSumMax;
        for (CQKVMarkupDefinitionBase* pDef : defs)
        {
            // While an equal split stays below the largest limit, the tracks are filled up toward
            // that limit in proportion to their distance from it. Limits of 10 and 100 with 150
            // requested give 50 and 100; with 240 requested the equal split of 120 is past both
            // limits and each gets that. The divisor test keeps equal limits from dividing by
            // zero.
            if (dEqual < dLargestMax && dDivisor > 0)
                pDef->RaiseMinSize(Truncate(pDef->m_dScratch + (R - dSumMax) * (dLargestMax - pDef->m_dScratch) / dDivisor));
            else
                pDef->RaiseMinSize(Truncate(dEqual));
        }
    }
}

// Sorts the star entries by their key, then makes each key the sum of its own and every later
// entry's weight, so that the share of each is its weight over what is still to share.
void AccumulateStarWeights(CDefinitions& stars)
{
    std::stable_sort(stars.begin(), stars.end(), [](const CQKVMarkupDefinitionBase* a, const CQKVMarkupDefinitionBase* b) {
        return a->m_dScratch < b->m_dScratch;
    });
    double dTotal = 0;
    // Runs from the back so that a single pass gives the sums: weights 1, 2 and 3 in sorted order
    // become 6, 5 and 3. The sort key is overwritten here, so sorting has to be finished.
    for (int i = (int)stars.size() - 1; i >= 0; i--)
    {
        dTotal += stars[i]->GetUserSize()->GetValue();
        stars[i]->m_dScratch = dTotal;
    }
}

// A star's share of the space left, cut to its maximum and raised to its minimum. A zero weight or a
// sum that is not positive (weights set by code) gets the minimum.
double StarShare(const CQKVMarkupDefinitionBase* pDef, double dLeft)
{
    double w = pDef->GetUserSize()->GetValue();
    if (w == 0 || pDef->m_dScratch <= 0)
        return pDef->m_nMinSize;
    // The caller lowers dLeft after each star, so truncated fractions reach the later ones: three
    // equal stars in 100 get 33, 33 and 34. With less than nothing left the share is 0, and the
    // minimum below decides.
    double dSize = Truncate(w / pDef->m_dScratch * std::max(dLeft, 0.0));
    dSize = std::min(dSize, (double)pDef->GetUserMaxSize());
    // The minimum is applied last, so it wins over a smaller maximum.
    return std::max(dSize, (double)pDef->m_nMinSize);
}

// Sets a star's weight as its measure size and the key it is shared out by.
void PrepareStar(CQKVMarkupDefinitionBase* pDef)
{
    double w = pDef->GetUserSize()->GetValue();
    if (w == 0)
        pDef->m_dMeasureSize = pDef->m_dScratch = 0;
    else
    {
        pDef->m_dMeasureSize = w;
        // The size per unit of weight at which the track meets its growth limit. Stars of weight 1
        // with maximums of 50 and 400 in a space of 200 are handled in that order: the first is
        // cut from 100 to 50, and the second then gets 150.
        pDef->m_dScratch = pDef->GetGrowthLimit() / w;
    }
}

// Turns star weights into measure sizes for one axis. It takes off the minimums that the auto
// tracks have at this moment, so cells that can still widen or heighten those tracks should be
// measured before it runs.
void DistributeStarSpace(CQKVMarkupDefinitionCollection* pDefinitions, int nAvailable)
{
    double dTaken = 0;
    CDefinitions stars;
    for (CQKVMarkupDefinitionBase* pDef : Definitions(pDefinitions))
    {
        if (pDef->m_nSizeType == CQKVMarkupDefinitionBase::sizeStar)
        {
            PrepareStar(pDef);
            stars.push_back(pDef);
        }
        else if (pDef->m_nSizeType == CQKVMarkupDefinitionBase::sizeAuto)
            dTaken += pDef->m_nMinSize;
        else
            dTaken += pDef->m_dMeasureSize;
    }
    AccumulateStarWeights(stars);
    for (CQKVMarkupDefinitionBase* pDef : stars)
    {
        // Replaces the weight that PrepareStar stored here for the time being.
        pDef->m_dMeasureSize = StarShare(pDef, nAvailable - dTaken);
        dTaken += pDef->m_dMeasureSize;
    }
}

// Gives each row or column its final size and offset: pixel and auto tracks keep their size within their
// limits, and star tracks share what is left in proportion, each kept within its own limits.
void ComputeFinalSizes(CQKVMarkupDefinitionCollection* pDefinitions, int nFinal)
{
    CDefinitions all = Definitions(pDefinitions);
    CDefinitions stars, others;
    double dTaken = 0;
    for (CQKVMarkupDefinitionBase* pDef : all)
    {
        if (pDef->m_nSizeType == CQKVMarkupDefinitionBase::sizeStar)
        {
            PrepareStar(pDef);
            stars.push_back(pDef);
            continue;
        }
        const CQKVMarkupGridLength* pSize = pDef->GetUserSize();
        // Autos, and stars treated as auto, settle at the minimum that measuring found for them.
        double dUser = pSize->GetUnitType() == CQKVMarkupGridLength::unitPixel ? pSize->GetValue() : pDef->m_nMinSize;
        pDef->m_dScratch = std::max((double)pDef->m_nMinSize, std::min(dUser, (double)pDef->GetUserMaxSize()));
        dTaken += pDef->m_dScratch;
        // Reversed so that, if space runs short, the shrinking below reaches the last track first.
        others.insert(others.begin(), pDef);   // the others in reverse order
    }
    AccumulateStarWeights(stars);
    for (CQKVMarkupDefinitionBase* pDef : stars)
    {
        // From here on the scratch value of a star is its final size, as it already is for the
        // other tracks.
        pDef->m_dScratch = StarShare(pDef, nFinal - dTaken);
        dTaken += pDef->m_dScratch;
    }
    if (dTaken > nFinal)
    {
        // Too large: shrink toward the minimum sizes, stars with the least slack first.
        std::stable_sort(stars.begin(), stars.end(), [](const CQKVMarkupDefinitionBase* a, const CQKVMarkupDefinitionBase* b) {
            return a->m_dScratch - a->m_nMinSize < b->m_dScratch - b->m_nMinSize;
        });
        // Stars come before the other tracks, so they give up space first.
        CDefinitions order = stars;
        order.insert(order.end(), others.begin(), others.end());
        double E = dTaken - nFinal;
        int n = (int)order.size();
        for (int j = 0; j < n; j++)
        {
            CQKVMarkupDefinitionBase* pDef = order[j];
            // Each track is asked for an even part of the excess, and what it cannot give passes
            // to the next. In a width of 100, a star of 50 with no minimum and one held at its
            // minimum of 80 are 30 too wide: the second gives nothing, and the first goes down to
            // 20. The outer min keeps a track from growing.
            double dNew = std::min(std::max(pDef->m_dScratch - E / (n - j), (double)pDef->m_nMinSize), pDef->m_dScratch);
            E -= pDef->m_dScratch - dNew;
            pDef->m_dScratch = dNew;
        }
    }
    long long nOffset = 0;
    for (CQKVMarkupDefinitionBase* pDef : all)
    {
        pDef->m_nFinalOffset = QKVMarkupAddSaturated(nOffset, 0);
        // Each size is truncated by itself, just as RangeFinalSize does, so a cell's far edge
        // meets the next track's offset. Two widths of 33.5 put the third column at 66, not 67.
        nOffset += Truncate(pDef->m_dScratch);
    }
}

// Reads the final sizes from the scratch values, so ComputeFinalSizes has to have run for this
// axis with no measuring in between.
int RangeFinalSize(CQKVMarkupDefinitionCollection* pDefinitions, int nStart, int nCount)
{
    long long nSum = 0;
    for (CQKVMarkupDefinitionBase* pDef : Definitions(pDefinitions, nStart, nCount))
        nSum += Truncate(pDef->m_dScratch);
    return QKVMarkupAddSaturated(nSum, 0);
}
} // namespace

CQKVMarkupGrid::CQKVMarkupGrid()
    : m_pColumns(new CQKVMarkupColumnDefinitionCollection()), m_pRows(new CQKVMarkupRowDefinitionCollection()),
      m_pEffectiveColumns(NULL), m_pEffectiveRows(NULL), m_pCells(NULL), m_nCells(0), m_bHasStarColumnCell(FALSE),
      m_bHasStarRowCell(FALSE), m_bList3InAutoRows(FALSE)
{
    m_pColumns->SetLogicalParent(this);
    m_pRows->SetLogicalParent(this);
    for (int& nHead : m_nLists)
        nHead = nListEnd;
}

CQKVMarkupGrid::~CQKVMarkupGrid()
{
    delete[] m_pCells;
    // The effective lists may be the same objects as the markup ones, but EnsureDefinitions took a
    // separate reference for them, so releasing all four balances. They are still NULL if the grid
    // was never measured with definitions.
    for (CQKVMarkupDefinitionCollection* pCollection : {static_cast<CQKVMarkupDefinitionCollection*>(m_pColumns),
                                                        static_cast<CQKVMarkupDefinitionCollection*>(m_pRows),
                                                        m_pEffectiveColumns, m_pEffectiveRows})
    {
        if (pCollection)
            pCollection->Release();
    }
}

int AFX_CDECL CQKVMarkupGrid::GetColumn(CQKVMarkupObject* pElement)
{
    // Negative positions become 0 here and spans below 1 become 1 further down; the upper ends
    // depend on the number of tracks and are clamped in BuildCellCache.
    return std::max(0, AttachedInt(pElement, m_pColumnProperty, 0));
}

int AFX_CDECL CQKVMarkupGrid::GetRow(CQKVMarkupObject* pElement)
{
    return std::max(0, AttachedInt(pElement, m_pRowProperty, 0));
}

int AFX_CDECL CQKVMarkupGrid::GetColumnSpan(CQKVMarkupObject* pElement)
{
    return std::max(1, AttachedInt(pElement, m_pColumnSpanProperty, 1));
}

int AFX_CDECL CQKVMarkupGrid::GetRowSpan(CQKVMarkupObject* pElement)
{
    return std::max(1, AttachedInt(pElement, m_pRowSpanProperty, 1));
}

void CQKVMarkupGrid::SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                       CQKVMarkupObject* pValue)
{
    BOOL bColumns = pProperty == m_pColumnDefinitionsProperty;
    if (!bColumns && pProperty != m_pRowDefinitionsProperty)
    {
        CQKVMarkupPanel::SetPropertyObject(pBuilder, pProperty, pValue);
        return;
    }
    CQKVMarkupType* pType = bColumns ? CQKVMarkupColumnDefinitionCollection::GetMarkupType()
                                     : CQKVMarkupRowDefinitionCollection::GetMarkupType();
    // The type is checked before any member changes, since the static casts below rely on it.
    if (pValue == NULL || !pValue->IsKindOf(pType))
        CQKVMarkupBuilder::ThrowBuilderException(L"%ls class expected", pType->GetClassName());
    // The collection is stored without AddRef and released later by the grid, so the caller's
    // reference passes to the grid.
    pValue->SetLogicalParent(this);
    if (bColumns)
    {
        m_pColumns->SetLogicalParent(NULL);
        m_pColumns->Release();
        m_pColumns = static_cast<CQKVMarkupColumnDefinitionCollection*>(pValue);
    }
    else
    {
        m_pRows->SetLogicalParent(NULL);
        m_pRows->Release();
        m_pRows = static_cast<CQKVMarkupRowDefinitionCollection*>(pValue);
    }
    // The effective list can still point to the old collection, kept alive by its own reference,
    // until the next measuring calls EnsureDefinitions.
    InvalidateMeasure();
}

// Chooses the list each axis is laid out with: the markup collection if it has entries, otherwise
// a private one holding a single default definition, which is one star. A grid with three rows and
// no columns thus gets one star column, and the code after this never meets an empty axis.
void CQKVMarkupGrid::EnsureDefinitions()
{
    CQKVMarkupDefinitionCollection* pMarkup[2] = {m_pColumns, m_pRows};
    CQKVMarkupDefinitionCollection** ppEffective[2] = {&m_pEffectiveColumns, &m_pEffectiveRows};
    for (int nAxis = 0; nAxis < 2; nAxis++)
    {
        CQKVMarkupDefinitionCollection*& pEffective = *ppEffective[nAxis];
        if (pEffective)
            pEffective->Release();
        if (pMarkup[nAxis]->GetCount() > 0)
        {
            pEffective = pMarkup[nAxis];
            pEffective->AddRef();
        }
        else
        {
            // A working list: the one default definition is the grid's own, not a markup child.
            pEffective = nAxis == 0 ? static_cast<CQKVMarkupDefinitionCollection*>(new CQKVMarkupColumnDefinitionCollection())
                                    : new CQKVMarkupRowDefinitionCollection();
            pEffective->Add(nAxis == 0 ? static_cast<CQKVMarkupObject*>(new CQKVMarkupColumnDefinition())
                                       : new CQKVMarkupRowDefinition());
        }
    }
}

// Records each child's clamped cell and span and sorts the children into four lists by the kinds of the
// rows and columns they cross (fixed or auto, star column, star row with an auto column, other star rows),
// so that measuring can size them in the order star sizing needs. Filled backwards so each list keeps
// the children's order.
void CQKVMarkupGrid::BuildCellCache()
{
    delete[] m_pCells;
    m_nCells = m_pChildren->GetCount();
    m_pCells = new CELLCACHE[m_nCells > 0 ? m_nCells : 1];
    for (int& nHead : m_nLists)
        nHead = nListEnd;
    m_bHasStarColumnCell = m_bHasStarRowCell = m_bList3InAutoRows = FALSE;
    int nColumns = m_pEffectiveColumns->GetCount(), nRows = m_pEffectiveRows->GetCount();
    for (int i = m_nCells - 1; i >= 0; i--)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        CELLCACHE& cell = m_pCells[i];
        // With 3 columns, a child at column 5 with a span of 2 lands in column 2 with a span of 1,
        // so later range lookups stay inside the collection.
        cell.nColumn = std::min(GetColumn(pChild), nColumns - 1);
        cell.nRow = std::min(GetRow(pChild), nRows - 1);
        cell.nColumnSpan = std::min(GetColumnSpan(pChild), nColumns - cell.nColumn);
        cell.nRowSpan = std::min(GetRowSpan(pChild), nRows - cell.nRow);
        cell.nColumnSizeType = cell.nRowSizeType = 0;
        // The size types are combined as bits, so that one value tells which kinds of track the
        // cell crosses.
        for (CQKVMarkupDefinitionBase* pDef : Definitions(m_pEffectiveColumns, cell.nColumn, cell.nColumnSpan))
            cell.nColumnSizeType |= pDef->m_nSizeType;
        for (CQKVMarkupDefinitionBase* pDef : Definitions(m_pEffectiveRows, cell.nRow, cell.nRowSpan))
            cell.nRowSizeType |= pDef->m_nSizeType;
        BOOL bStarColumn = (cell.nColumnSizeType & CQKVMarkupDefinitionBase::sizeStar) != 0;
        BOOL bStarRow = (cell.nRowSizeType & CQKVMarkupDefinitionBase::sizeStar) != 0;
        int nList;
        if (!bStarRow)
        {
            nList = bStarColumn ? 2 : 0;
            // The flag is about the list with index 2. Its cells take their width from star
            // columns and may raise auto rows, so star rows cannot be shared out until they are
            // measured.
            if (bStarColumn && (cell.nRowSizeType & CQKVMarkupDefinitionBase::sizeAuto))
                m_bList3InAutoRows = TRUE;
        }
        else
            nList = !bStarColumn && (cell.nColumnSizeType & CQKVMarkupDefinitionBase::sizeAuto) ? 1 : 3;
        // The lists are what MeasureCellList walks, so it never calls Measure on a NULL child.
        if (pChild == NULL)
            continue;   // a NULL entry keeps its record but joins no list
        cell.nNext = m_nLists[nList];
        m_nLists[nList] = i;
        m_bHasStarColumnCell |= bStarColumn;
        m_bHasStarRowCell |= bStarRow;
    }
}

void CQKVMarkupGrid::MeasureCell(CQKVMarkupDrawingContext* pDC, int nCell, BOOL bUnboundedHeight)
{
    const CELLCACHE& cell = m_pCells[nCell];
    auto offer = [](int nType, CQKVMarkupDefinitionCollection* pDefs, int nStart, int nCount) {
        // An auto track without a star beside it should follow its content, so the child is
        // offered unlimited space; any other range offers its present sizes.
        if ((nType & CQKVMarkupDefinitionBase::sizeAuto) && !(nType & CQKVMarkupDefinitionBase::sizeStar))
            return INT_MAX;
        return GetRangeMeasureSize(pDefs, nStart, nCount);
    };
    int cx = offer(cell.nColumnSizeType, m_pEffectiveColumns, cell.nColumn, cell.nColumnSpan);
    int cy = bUnboundedHeight ? INT_MAX : offer(cell.nRowSizeType, m_pEffectiveRows, cell.nRow, cell.nRowSpan);
    m_pChildren->GetItem(nCell)->Measure(pDC, cx, cy);
}

// Measures the cells of one list and raises the minimums of their tracks. bIgnoreColumns leaves
// the columns alone, for a list whose widths were recorded earlier; bUnboundedHeight offers
// unlimited height and leaves the rows alone, because a height found that way says nothing about
// the real one.
void CQKVMarkupGrid::MeasureCellList(CQKVMarkupDrawingContext* pDC, int nHead, BOOL bIgnoreColumns,
                                     BOOL bUnboundedHeight)
{
    std::vector<SPANKEY> spans;
    for (int i = nHead; i != nListEnd; i = m_pCells[i].nNext)
    {
        MeasureCell(pDC, i, bUnboundedHeight);
        const CELLCACHE& cell = m_pCells[i];
        SIZE sz = m_pChildren->GetItem(i)->GetDesiredSize();
        if (!bIgnoreColumns)
        {
            if (cell.nColumnSpan == 1)
                m_pEffectiveColumns->GetItem(cell.nColumn)->RaiseMinSize(sz.cx);
            else
                spans.push_back(SPANKEY{cell.nColumnSpan, cell.nColumn, TRUE, (int)sz.cx});
        }
        if (!bUnboundedHeight)
        {
            if (cell.nRowSpan == 1)
                m_pEffectiveRows->GetItem(cell.nRow)->RaiseMinSize(sz.cy);
            else
                spans.push_back(SPANKEY{cell.nRowSpan, cell.nRow, FALSE, (int)sz.cy});
        }
    }
    // Spans wait until the single cells of the list have raised their tracks, so that
    // SpreadSpanSize adds just what is still lacking. A child of 100 over two auto columns already
    // at 60 and 40 changes nothing.
    for (const SPANKEY& key : spans)
        SpreadSpanSize(key.bColumn ? m_pEffectiveColumns : m_pEffectiveRows, key.nStart, key.nCount, key.nSize);
}

// Measures a grid: without row or column definitions every child is measured in the whole space; otherwise
// auto and pixel tracks are sized first, then spanning children, then star tracks share what is left.
SIZE CQKVMarkupGrid::MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable)
{
    SIZE szDesired = {0, 0};
    if (m_pColumns->GetCount() == 0 && m_pRows->GetCount() == 0)
    {
        for (int i = 0; i < m_pChildren->GetCount(); i++)
        {
            CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
            if (pChild == NULL)
                continue;
            pChild->Measure(pDC, cxAvailable, cyAvailable);
            szDesired.cx = std::max(szDesired.cx, pChild->GetDesiredSize().cx);
            szDesired.cy = std::max(szDesired.cy, pChild->GetDesiredSize().cy);
        }
        return szDesired;
    }

    EnsureDefinitions();
    // A grid inside an auto track is offered INT_MAX, which is how its stars come to be sized by
    // content.
    PrepareDefinitions(m_pEffectiveColumns, cxAvailable > c_nStarsAsAutoAbove);
    PrepareDefinitions(m_pEffectiveRows, cyAvailable > c_nStarsAsAutoAbove);
    BuildCellCache();

    // These cells touch no star track, so they can go first, and the minimums they raise count as
    // taken when the stars are shared out.
    MeasureCellList(pDC, m_nLists[0], FALSE, FALSE);
    // No star-column cell can raise an auto row, so the star rows can be settled at once. List 1
    // then gets its real height and widens the auto columns before the star columns share the
    // rest.
    if (!m_bList3InAutoRows)
    {
        if (m_bHasStarRowCell)
            DistributeStarSpace(m_pEffectiveRows, cyAvailable);
        MeasureCellList(pDC, m_nLists[1], FALSE, FALSE);
        if (m_bHasStarColumnCell)
            DistributeStarSpace(m_pEffectiveColumns, cxAvailable);
        MeasureCellList(pDC, m_nLists[2], FALSE, FALSE);
    }
    else if (m_nLists[1] == nListEnd)
    {
        // With list 1 empty the order is turned round: star columns first, then the cells that
        // raise auto rows, then the star rows.
        if (m_bHasStarColumnCell)
            DistributeStarSpace(m_pEffectiveColumns, cxAvailable);
        MeasureCellList(pDC, m_nLists[2], FALSE, FALSE);
        if (m_bHasStarRowCell)
            DistributeStarSpace(m_pEffectiveRows, cyAvailable);
    }
    else
    {
        // Both kinds of cell are present, and each axis waits for the other. List 1 is first
        // measured with unlimited height to get its column widths, which breaks the circle.
        MeasureCellList(pDC, m_nLists[1], FALSE, TRUE);
        if (m_bHasStarColumnCell)
            DistributeStarSpace(m_pEffectiveColumns, cxAvailable);
        MeasureCellList(pDC, m_nLists[2], FALSE, FALSE);
        if (m_bHasStarRowCell)
            DistributeStarSpace(m_pEffectiveRows, cyAvailable);
        // The second pass gives these children the real height of their star rows; the columns
        // have been shared out by now and are left as they are.
        MeasureCellList(pDC, m_nLists[1], TRUE, FALSE);
    }
    // Both axes have their star sizes by now, which cells crossing star rows and star columns
    // together need.
    MeasureCellList(pDC, m_nLists[3], FALSE, FALSE);

    // Adds up minimums, not measure sizes, so a star column reports what its content needs:
    // offered 300 with a child wanting 80, it asks for 80.
    long long cx = 0, cy = 0;
    for (CQKVMarkupDefinitionBase* pDef : Definitions(m_pEffectiveColumns))
        cx += pDef->m_nMinSize;
    for (CQKVMarkupDefinitionBase* pDef : Definitions(m_pEffectiveRows))
        cy += pDef->m_nMinSize;
    szDesired.cx = QKVMarkupAddSaturated(cx, 0);
    szDesired.cy = QKVMarkupAddSaturated(cy, 0);
    return szDesired;
}

SIZE CQKVMarkupGrid::ArrangeOverride(int cxFinal, int cyFinal)
{
    SIZE szFinal = {cxFinal, cyFinal};
    // Without cell records, which the first measuring with definitions creates, each child gets
    // the whole area.
    BOOL bOverlay = (m_pColumns->GetCount() == 0 && m_pRows->GetCount() == 0) || m_pCells == NULL;
    if (!bOverlay)
    {
        // Both axes are finished before the loop, since the rectangles below read offsets and
        // final sizes from the definitions.
        ComputeFinalSizes(m_pEffectiveColumns, cxFinal);
        ComputeFinalSizes(m_pEffectiveRows, cyFinal);
    }
    for (int i = 0; i < m_pChildren->GetCount(); i++)
    {
        CQKVMarkupUIElement* pChild = m_pChildren->GetItem(i);
        if (pChild == NULL)
            continue;
        RECT rc = {0, 0, cxFinal, cyFinal};
        // A child added since the last measuring has no record yet and is given the whole area.
        if (!bOverlay && i < m_nCells)
        {
            const CELLCACHE& cell = m_pCells[i];
            rc.left = m_pEffectiveColumns->GetItem(cell.nColumn)->m_nFinalOffset;
            rc.top = m_pEffectiveRows->GetItem(cell.nRow)->m_nFinalOffset;
            rc.right = QKVMarkupAddSaturated(rc.left, RangeFinalSize(m_pEffectiveColumns, cell.nColumn, cell.nColumnSpan));
            rc.bottom = QKVMarkupAddSaturated(rc.top, RangeFinalSize(m_pEffectiveRows, cell.nRow, cell.nRowSpan));
        }
        pChild->Arrange(rc);
    }
    return szFinal;
}
