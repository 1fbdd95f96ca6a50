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

protected:
    double m_dValue;
    int m_nUnit;
};

class CQKVMarkupDefinitionBase : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupDefinitionBase)
};

class CQKVMarkupColumnDefinition : public CQKVMarkupDefinitionBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupColumnDefinition)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMinWidthProperty;
    static CQKVMarkupDependencyProperty* m_pMaxWidthProperty;
};

class CQKVMarkupRowDefinition : public CQKVMarkupDefinitionBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupRowDefinition)
public:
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
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pColumnDefinitionsProperty;
    static CQKVMarkupDependencyProperty* m_pRowDefinitionsProperty;
    static CQKVMarkupDependencyProperty* m_pColumnProperty;
    static CQKVMarkupDependencyProperty* m_pRowProperty;
    static CQKVMarkupDependencyProperty* m_pColumnSpanProperty;
    static CQKVMarkupDependencyProperty* m_pRowSpanProperty;
};
