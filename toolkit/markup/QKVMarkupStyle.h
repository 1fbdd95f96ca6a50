// Styles: setters, triggers, their collections, the style and the resource dictionary.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupDependencyProperty.h"

class CQKVMarkupSetter : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupSetter)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPropertyProperty;
    static CQKVMarkupDependencyProperty* m_pValueProperty;
};

class CQKVMarkupSetterColection : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupSetterColection)
public:
    CQKVMarkupSetterColection();
};

class CQKVMarkupTrigger : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupTrigger)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPropertyProperty;
    static CQKVMarkupDependencyProperty* m_pValueProperty;
    static CQKVMarkupDependencyProperty* m_pSettersProperty;
};

class CQKVMarkupTriggerCollection : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupTriggerCollection)
public:
    CQKVMarkupTriggerCollection();
};

class CQKVMarkupResourceDictionary : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupResourceDictionary)
};

class CQKVMarkupStyle : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupStyle)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pResourcesProperty;
    static CQKVMarkupDependencyProperty* m_pTargetTypeProperty;
    static CQKVMarkupDependencyProperty* m_pBasedOnProperty;
    static CQKVMarkupDependencyProperty* m_pTriggersProperty;
};
