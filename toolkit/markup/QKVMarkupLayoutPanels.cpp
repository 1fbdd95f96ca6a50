#include "markup/QKVMarkupLayoutPanels.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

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
CQKVMarkupDependencyProperty* RegisterMeasuredInt(LPCWSTR lpszName, CQKVMarkupType* pOwnerType)
{
    return CQKVMarkupDependencyProperty::Register(lpszName, CQKVMarkupInt::GetMarkupType(), pOwnerType,
                                                  new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
}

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
    m_pLastChildFillProperty = CQKVMarkupDependencyProperty::Register(
        L"LastChildFill", CQKVMarkupBool::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupTrueValue(), qkvMarkupPropertyAffectsArrange));
    m_pDockProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Dock", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
                                                       new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0),
                                                                                      &QKVMarkupConvertDock));
}

void AFX_CDECL CQKVMarkupUniformGrid::RegisterMarkupClass()
{
    m_pFirstColumnProperty = RegisterMeasuredInt(L"FirstColumn", GetMarkupType());
    m_pColumnsProperty = RegisterMeasuredInt(L"Columns", GetMarkupType());
    m_pRowsProperty = RegisterMeasuredInt(L"Rows", GetMarkupType());
}
