#include "markup/QKVMarkupStyle.h"

CQKVMarkupDependencyProperty* CQKVMarkupSetter::m_pPropertyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupSetter::m_pValueProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTrigger::m_pPropertyProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTrigger::m_pValueProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupTrigger::m_pSettersProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pResourcesProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pTargetTypeProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pBasedOnProperty = NULL;
CQKVMarkupDependencyProperty* CQKVMarkupStyle::m_pTriggersProperty = NULL;

void AFX_CDECL CQKVMarkupSetter::RegisterMarkupClass()
{
    m_pPropertyProperty =
        CQKVMarkupDependencyProperty::Register(L"Property", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
    m_pValueProperty =
        CQKVMarkupDependencyProperty::Register(L"Value", CQKVMarkupObject::GetMarkupType(), GetMarkupType());
}

CQKVMarkupSetterColection::CQKVMarkupSetterColection() : CQKVMarkupCollection(CQKVMarkupSetter::GetMarkupType())
{
}

void AFX_CDECL CQKVMarkupTrigger::RegisterMarkupClass()
{
    CQKVMarkupSetter::GetMarkupType()->EnsureStaticInit();
    m_pPropertyProperty = CQKVMarkupSetter::m_pPropertyProperty->AddOwner(GetMarkupType());
    m_pValueProperty = CQKVMarkupSetter::m_pValueProperty->AddOwner(GetMarkupType());
    m_pSettersProperty = CQKVMarkupDependencyProperty::Register(
        L"Setters", CQKVMarkupSetterColection::GetMarkupType(), GetMarkupType());
}

CQKVMarkupTriggerCollection::CQKVMarkupTriggerCollection() : CQKVMarkupCollection(CQKVMarkupTrigger::GetMarkupType())
{
}

void AFX_CDECL CQKVMarkupStyle::RegisterMarkupClass()
{
    m_pResourcesProperty = CQKVMarkupDependencyProperty::Register(
        L"Resources", CQKVMarkupResourceDictionary::GetMarkupType(), GetMarkupType());
    m_pTargetTypeProperty =
        CQKVMarkupDependencyProperty::Register(L"TargetType", CQKVMarkupType::GetMarkupType(), GetMarkupType());
    m_pBasedOnProperty =
        CQKVMarkupDependencyProperty::Register(L"BasedOn", CQKVMarkupStyle::GetMarkupType(), GetMarkupType());
    m_pTriggersProperty = CQKVMarkupDependencyProperty::Register(
        L"Triggers", CQKVMarkupTriggerCollection::GetMarkupType(), GetMarkupType());
}
