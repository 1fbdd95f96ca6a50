#include "markup/QKVMarkupScrollViewer.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupScrollViewer::m_pVerticalScrollBarVisibilityProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupScrollViewer::m_pHorizontalScrollBarVisibilityProperty = NULL;

void AFX_CDECL CQKVMarkupScrollViewer::RegisterMarkupClass()
{
    m_pVerticalScrollBarVisibilityProperty = CQKVMarkupDependencyProperty::Register(
        L"VerticalScrollBarVisibility", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertScrollBarVisibility, qkvMarkupPropertyAffectsMeasure));
    m_pHorizontalScrollBarVisibilityProperty = CQKVMarkupDependencyProperty::Register(
        L"HorizontalScrollBarVisibility", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(NULL, &QKVMarkupConvertScrollBarVisibility, qkvMarkupPropertyAffectsMeasure));
}
