#include "markup/QKVMarkupShape.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupPathGeometry.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pFillProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pStrokeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pStrokeThicknessProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupShape::m_pStretchProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupPolygon::m_pPointsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupPolyline::m_pPointsProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRectangle::m_pRadiusXProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupRectangle::m_pRadiusYProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pX1Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pY1Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pX2Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupLine::m_pY2Property = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupPath::m_pDataProperty = NULL;

namespace
{
CQKVMarkupDependencyProperty* RegisterWithFlags(LPCWSTR lpszName, CQKVMarkupType* pPropertyType,
                                                CQKVMarkupType* pOwnerType, int nFlags)
{
    return CQKVMarkupDependencyProperty::Register(lpszName, pPropertyType, pOwnerType,
                                                  new CQKVMarkupPropertyMetadata(NULL, nFlags));
}
} // namespace

void AFX_CDECL CQKVMarkupShape::RegisterMarkupClass()
{
    m_pFillProperty =
        RegisterWithFlags(L"Fill", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsRender);
    m_pStrokeProperty =
        RegisterWithFlags(L"Stroke", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsRender);
    m_pStrokeThicknessProperty = RegisterWithFlags(L"StrokeThickness", CQKVMarkupInt::GetMarkupType(), GetMarkupType(),
                                                   qkvMarkupPropertyAffectsRender);
    m_pStretchProperty = CQKVMarkupDependencyProperty::Register(
        L"Stretch", CQKVMarkupEnum::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupCreateEnumValue(0), &QKVMarkupConvertStretch,
                                       qkvMarkupPropertyAffectsRender));
}

void AFX_CDECL CQKVMarkupPolygon::RegisterMarkupClass()
{
    m_pPointsProperty = RegisterWithFlags(L"Points", CQKVMarkupPointCollection::GetMarkupType(), GetMarkupType(),
                                          qkvMarkupPropertyAffectsMeasure);
}

void AFX_CDECL CQKVMarkupPolyline::RegisterMarkupClass()
{
    m_pPointsProperty = RegisterWithFlags(L"Points", CQKVMarkupPointCollection::GetMarkupType(), GetMarkupType(),
                                          qkvMarkupPropertyAffectsMeasure);
}

void AFX_CDECL CQKVMarkupRectangle::RegisterMarkupClass()
{
    m_pRadiusXProperty =
        RegisterWithFlags(L"RadiusX", CQKVMarkupInt::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsRender);
    m_pRadiusYProperty =
        RegisterWithFlags(L"RadiusY", CQKVMarkupInt::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsRender);
}

void AFX_CDECL CQKVMarkupLine::RegisterMarkupClass()
{
    m_pX1Property = RegisterWithFlags(L"X1", CQKVMarkupInt::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
    m_pY1Property = RegisterWithFlags(L"Y1", CQKVMarkupInt::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
    m_pX2Property = RegisterWithFlags(L"X2", CQKVMarkupInt::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
    m_pY2Property = RegisterWithFlags(L"Y2", CQKVMarkupInt::GetMarkupType(), GetMarkupType(), qkvMarkupPropertyAffectsMeasure);
}

void AFX_CDECL CQKVMarkupPath::RegisterMarkupClass()
{
    m_pDataProperty = RegisterWithFlags(L"Data", CQKVMarkupPathGeometry::GetMarkupType(), GetMarkupType(),
                                        qkvMarkupPropertyAffectsMeasure);
}
