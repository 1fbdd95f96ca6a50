// CQKVMarkupType: the run-time type record of a markup class, and the process's type registry.
//
// One static record per class, registered while static objects are constructed: the registry maps
// tag names (exact, case-sensitive) to types and keeps the list of every type. A record knows how to
// create an instance, its base type, and the static initialisation that registers the class's
// properties; EnsureStaticInit runs that once per type, bases first.
#pragma once

#include "markup/QKVMarkupObject.h"

class CQKVMarkupStyle;

class CQKVMarkupType : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupType)

public:
    typedef CQKVMarkupObject*(AFX_CDECL* PFNCREATEOBJECT)();
    typedef CQKVMarkupType*(AFX_CDECL* PFNGETBASETYPE)();
    typedef void(AFX_CDECL* PFNSTATICINIT)();

    // Registers the record. An empty or NULL tag means the class cannot be named in markup.
    CQKVMarkupType(LPCWSTR lpszTag, LPCWSTR lpszClassName, PFNCREATEOBJECT pfnCreateObject,
                   PFNGETBASETYPE pfnGetBaseType, PFNSTATICINIT pfnStaticInit);
    // Only for the record of this class itself, made like any other instance (never used as a type).
    CQKVMarkupType();
    virtual ~CQKVMarkupType();

    // The registered tag, or NULL for a class markup cannot name.
    LPCWSTR GetTag() const { return m_lpszTag; }
    LPCWSTR GetClassName() const { return m_lpszClassName; }
    CQKVMarkupType* GetBaseType() const;
    CQKVMarkupType* GetNextType() const { return m_pNextType; }
    BOOL IsStaticInitialized() const { return m_bInitialized; }

    // A new instance with one reference (NULL for a record without creation function).
    CQKVMarkupObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : NULL; }
    // TRUE when this type is pType or one of its bases is.
    BOOL IsDerivedFrom(const CQKVMarkupType* pType) const;

    // Runs the static initialisation of the base chain from the root down, then this type's; once.
    void EnsureStaticInit();
    // EnsureStaticInit on every registered type.
    static void AFX_CDECL EnsureStaticInitAll();

    // The type registered for the tag, or NULL.
    static CQKVMarkupType* AFX_CDECL LookupTag(LPCWSTR lpszTag);
    // The head of the list of all types (the last one registered first).
    static CQKVMarkupType* AFX_CDECL GetFirstType();

    // The implicit style of the type (borrowed), and setting it: the type takes over the caller's
    // reference and seals the style.
    CQKVMarkupStyle* GetDefaultStyle() const { return m_pDefaultStyle; }
    void SetDefaultStyle(CQKVMarkupStyle* pStyle);

    // A string naming a registered tag converts to that type (a new reference); anything else to nothing.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

protected:
    // Registered records are static objects: the last release leaves them alone.
    virtual void OnFinalRelease() override;

private:
    LPCWSTR m_lpszTag;
    LPCWSTR m_lpszClassName;
    CQKVMarkupType* m_pNextType;
    BOOL m_bInitialized;
    PFNCREATEOBJECT m_pfnCreateObject;
    PFNGETBASETYPE m_pfnGetBaseType;
    PFNSTATICINIT m_pfnStaticInit;
    CQKVMarkupStyle* m_pDefaultStyle;
    BOOL m_bRegistered;
    // The base type and the chain of bases (root first), found once: type tests are asked all the time.
    void ResolveBases() const;
    enum { nMaxDepth = 16 };
    mutable CQKVMarkupType* m_pBaseType;
    mutable BOOL m_bBaseTypeKnown;
    mutable int m_nDepth;
    mutable const CQKVMarkupType* m_pBases[nMaxDepth];
};

// Defines the type record of class_name and the functions DECLARE_MARKUPCLASS declares. pfnStaticInit
// is NULL or &class_name::RegisterMarkupClass.
#define IMPLEMENT_MARKUPCLASS(tag, class_name, base_class_name, pfnStaticInit)                             \
    static CQKVMarkupType s_markupType##class_name(tag, L## #class_name, &class_name::CreateMarkupObject,  \
                                                   &class_name::GetMarkupBaseType, pfnStaticInit);         \
    CQKVMarkupType* AFX_CDECL class_name::GetMarkupType() { return &s_markupType##class_name; }            \
    CQKVMarkupType* AFX_CDECL class_name::GetMarkupBaseType() { return base_class_name::GetMarkupType(); }  \
    CQKVMarkupObject* AFX_CDECL class_name::CreateMarkupObject() { return new class_name(); }
