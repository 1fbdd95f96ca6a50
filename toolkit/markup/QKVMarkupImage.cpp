#include "markup/QKVMarkupImage.h"

#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupImage::m_pSourceProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupImage::m_pStretchProperty = NULL;

void AFX_CDECL CQKVMarkupImage::RegisterMarkupClass()
{
    m_pSourceProperty =
        CQKVMarkupDependencyProperty::Register(L"Source", CQKVMarkupString::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsMeasure));
    m_pStretchProperty = CQKVMarkupDependencyProperty::Register(
        L"Stretch", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0), &QKVMarkupConvertStretch,
                                       qkvMarkupPropertyAffectsMeasure));
}
