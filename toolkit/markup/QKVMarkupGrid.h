// The grid and its row and column definitions, with the grid length they are sized by.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupPanel.h"

// A length of a row or column: a value and its unit.
class CQKVMarkupGridLength : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupGridLength)
public:
    enum GridUnitType
    {
        unitAuto = 0,
        unitPixel = 1,
        unitStar = 2,
    };
    CQKVMarkupGridLength(double dValue = 0, int nUnit = unitPixel) : m_dValue(dValue), m_nUnit(nUnit) {}

    double GetValue() const { return m_dValue; }
    int GetUnitType() const { return m_nUnit; }
    BOOL IsAuto() const { return m_nUnit == unitAuto; }
    BOOL IsStar() const { return m_nUnit == unitStar; }

    // "Auto" (any case), "*", a number followed by "*", or a number. A negative length does not
    // convert: star weights are divided by their sum, which negative weights could bring to 0.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

protected:
    double m_dValue;
    int m_nUnit;
};

// A row or column: its user sizes (the properties of its own axis) and the layout state the grid
// rebuilds at every measure.
class CQKVMarkupDefinitionBase : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupDefinitionBase)
public:
    // Size types, a bit set.
    enum
    {
        sizePixel = 1,
        sizeAuto = 2,
        sizeStar = 4,
    };
    explicit CQKVMarkupDefinitionBase(BOOL bColumn = TRUE);

    BOOL IsColumn() const { return m_bColumn; }
    // Never NULL (the shared one star when unset).
    const CQKVMarkupGridLength* GetUserSize() const;
    // 0 when unset.
    int GetUserMinSize() const;
    // 2147483647 when unset.
    int GetUserMaxSize() const;

    void ResetLayout();
    void RaiseMinSize(int nSize)
    {
        if (nSize > m_nMinSize)
            m_nMinSize = nSize;
    }
    // The measure size when the type is not auto and it is above the minimum size, else the minimum.
    double GetPreferredSize() const;
    // The cap a span or a star share may grow a definition to: the user maximum, or the minimum size
    // when the maximum is unset or below it.
    int GetGrowthLimit() const;

    int m_nMinSize;
    int m_nSizeType;
    double m_dMeasureSize;
    double m_dScratch;
    int m_nFinalOffset;

protected:
    BOOL m_bColumn;
};

class CQKVMarkupColumnDefinition : public CQKVMarkupDefinitionBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupColumnDefinition)
public:
    CQKVMarkupColumnDefinition() : CQKVMarkupDefinitionBase(TRUE) {}
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMinWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMaxWidthProperty;
};

class CQKVMarkupRowDefinition : public CQKVMarkupDefinitionBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupRowDefinition)
public:
    CQKVMarkupRowDefinition() : CQKVMarkupDefinitionBase(FALSE) {}
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pHeightProperty;
    static CQKVMarkupDependencyProperty* m_pMinHeightProperty;
    static CQKVMarkupDependencyProperty* m_pMaxHeightProperty;
};

class CQKVMarkupDefinitionCollection : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupDefinitionCollection)
public:
    explicit CQKVMarkupDefinitionCollection(CQKVMarkupType* pItemType = NULL);
    CQKVMarkupDefinitionBase* GetItem(int nIndex) const
    {
        return static_cast<CQKVMarkupDefinitionBase*>(CQKVMarkupCollection::GetItem(nIndex));
    }
};

class CQKVMarkupColumnDefinitionCollection : public CQKVMarkupDefinitionCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupColumnDefinitionCollection)
public:
    CQKVMarkupColumnDefinitionCollection();
};

class CQKVMarkupRowDefinitionCollection : public CQKVMarkupDefinitionCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupRowDefinitionCollection)
public:
    CQKVMarkupRowDefinitionCollection();
};

class CQKVMarkupGrid : public CQKVMarkupPanel
{
    DECLARE_MARKUPCLASS(CQKVMarkupGrid)
public:
    CQKVMarkupGrid();

    // A requested size spread over a range of definitions after the cells of one list were measured.
    struct SPANKEY
    {
        int nCount;
        int nStart;
        BOOL bColumn;
        int nSize;
    };

    // The attached values of a child: indexes never below 0, spans never below 1.
    static int AFX_CDECL GetColumn(CQKVMarkupObject* pElement);
    static int AFX_CDECL GetRow(CQKVMarkupObject* pElement);
    static int AFX_CDECL GetColumnSpan(CQKVMarkupObject* pElement);
    static int AFX_CDECL GetRowSpan(CQKVMarkupObject* pElement);

    CQKVMarkupColumnDefinitionCollection* GetColumnDefinitions() const { return m_pColumns; }
    CQKVMarkupRowDefinitionCollection* GetRowDefinitions() const { return m_pRows; }
    // The definitions the last measure used (the markup ones, or a single star), NULL before.
    CQKVMarkupDefinitionCollection* GetEffectiveColumns() const { return m_pEffectiveColumns; }
    CQKVMarkupDefinitionCollection* GetEffectiveRows() const { return m_pEffectiveRows; }

    // "ColumnDefinitions" and "RowDefinitions" take only a collection of their own kind.
    virtual void SetPropertyObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupDependencyProperty* pProperty,
                                   CQKVMarkupObject* pValue) override;
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pColumnDefinitionsProperty;
    static CQKVMarkupDependencyProperty* m_pRowDefinitionsProperty;
    static CQKVMarkupDependencyProperty* m_pColumnProperty;
    static CQKVMarkupDependencyProperty* m_pRowProperty;
    static CQKVMarkupDependencyProperty* m_pColumnSpanProperty;
    static CQKVMarkupDependencyProperty* m_pRowSpanProperty;

protected:
    virtual ~CQKVMarkupGrid();

    struct CELLCACHE
    {
        int nColumn;
        int nRow;
        int nColumnSpan;
        int nRowSpan;
        int nColumnSizeType;
        int nRowSizeType;
        int nNext;
    };
    enum { nListEnd = 2147483647 };

    void EnsureDefinitions();
    void BuildCellCache();
    void MeasureCell(CQKVMarkupDrawingContext* pDC, int nCell, BOOL bUnboundedHeight);
    void MeasureCellList(CQKVMarkupDrawingContext* pDC, int nHead, BOOL bIgnoreColumns, BOOL bUnboundedHeight);

    CQKVMarkupColumnDefinitionCollection* m_pColumns;
    CQKVMarkupRowDefinitionCollection* m_pRows;
    CQKVMarkupDefinitionCollection* m_pEffectiveColumns;
    CQKVMarkupDefinitionCollection* m_pEffectiveRows;
    CELLCACHE* m_pCells;
    int m_nCells;
    int m_nLists[4];
    BOOL m_bHasStarColumnCell;
    BOOL m_bHasStarRowCell;
    BOOL m_bList3InAutoRows;
};
