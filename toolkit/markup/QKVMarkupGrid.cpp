#include "markup/QKVMarkupGrid.h"

#include "markup/QKVMarkupValues.h"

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
    s_pOneStar->AddRef();
    return s_pOneStar;
}
} // namespace

void AFX_CDECL CQKVMarkupColumnDefinition::RegisterMarkupClass()
{
    m_pWidthProperty =
        CQKVMarkupDependencyProperty::Register(L"Width", CQKVMarkupGridLength::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(OneStar()));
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

void AFX_CDECL CQKVMarkupGrid::RegisterMarkupClass()
{
    m_pColumnDefinitionsProperty = CQKVMarkupDependencyProperty::Register(
        L"ColumnDefinitions", CQKVMarkupColumnDefinitionCollection::GetMarkupType(), GetMarkupType());
    m_pRowDefinitionsProperty = CQKVMarkupDependencyProperty::Register(
        L"RowDefinitions", CQKVMarkupRowDefinitionCollection::GetMarkupType(), GetMarkupType());
    m_pColumnProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Column", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pRowProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Row", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pColumnSpanProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"ColumnSpan", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pRowSpanProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"RowSpan", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
}
