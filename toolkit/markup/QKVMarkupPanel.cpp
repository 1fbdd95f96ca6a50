#include "markup/QKVMarkupPanel.h"

#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupValues.h"

CQKVMarkupDependencyProperty* CQKVMarkupPanel::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pTopProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pRightProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pLeftProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupCanvas::m_pBottomProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pBackgroundProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pBorderBrushProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pPaddingProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pBorderThicknessProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupBorder::m_pCornerRadiusProperty = NULL;

void AFX_CDECL CQKVMarkupPanel::RegisterMarkupClass()
{
    m_pBackgroundProperty =
        CQKVMarkupDependencyProperty::Register(L"Background", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsRender));
}

void AFX_CDECL CQKVMarkupCanvas::RegisterMarkupClass()
{
    m_pTopProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Top", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pRightProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Right", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pLeftProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Left", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
    m_pBottomProperty =
        CQKVMarkupDependencyProperty::RegisterAttached(L"Bottom", CQKVMarkupInt::GetMarkupType(), GetMarkupType());
}

void AFX_CDECL CQKVMarkupBorder::RegisterMarkupClass()
{
    m_pBackgroundProperty =
        CQKVMarkupDependencyProperty::Register(L"Background", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsRender));
    m_pBorderBrushProperty =
        CQKVMarkupDependencyProperty::Register(L"BorderBrush", CQKVMarkupBrush::GetMarkupType(), GetMarkupType(),
                                               new CQKVMarkupPropertyMetadata(NULL, qkvMarkupPropertyAffectsRender));
    m_pPaddingProperty = CQKVMarkupDependencyProperty::Register(
        L"Padding", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    m_pBorderThicknessProperty = CQKVMarkupDependencyProperty::Register(
        L"BorderThickness", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsMeasure));
    m_pCornerRadiusProperty = CQKVMarkupDependencyProperty::Register(
        L"CornerRadius", CQKVMarkupThickness::GetMarkupType(), GetMarkupType(),
        new CQKVMarkupPropertyMetadata(QKVMarkupDefaultThickness(), qkvMarkupPropertyAffectsRender));
}
