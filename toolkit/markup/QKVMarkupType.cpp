/*
 * Builds the process-wide list and tag map of type records, and answers questions about base
 * classes from them. Each record's constructor only links it in; its base chain is looked up at
 * the first type test and then kept. Static initialisation is a separate, later step that runs
 * through the bases first. Lookups by tag, including string conversion, read the same map that the
 * constructors fill.
 */
#include "markup/QKVMarkupType.h"

#include <framework/Collections.h>

#include "markup/QKVMarkupStyle.h"
#include "markup/QKVMarkupValues.h"

namespace
{
// The registry: the tags of the classes markup can name, and the list of every type. Made by the first
// type registered, while static objects are constructed.
struct CTypeRegistry
{
    CMapStringToPtr mapTags;
    CQKVMarkupType* pFirstType = NULL;
};

CTypeRegistry& GetRegistry()
{
    // Constructed on first use, so records in other source files can register in whatever order
    // their constructors run.
    static CTypeRegistry s_registry;
    return s_registry;
}
} // namespace

CQKVMarkupType::CQKVMarkupType(LPCWSTR lpszTag, LPCWSTR lpszClassName, PFNCREATEOBJECT pfnCreateObject,
                               PFNGETBASETYPE pfnGetBaseType, PFNSTATICINIT pfnStaticInit)
    : m_lpszTag(lpszTag && lpszTag[0] ? lpszTag : NULL), m_lpszClassName(lpszClassName), m_pNextType(NULL),
      m_bInitialized(FALSE), m_pfnCreateObject(pfnCreateObject), m_pfnGetBaseType(pfnGetBaseType),
      m_pfnStaticInit(pfnStaticInit), m_pDefaultStyle(NULL), m_bRegistered(TRUE), m_pBaseType(NULL),
      m_bBaseTypeKnown(FALSE), m_nDepth(0)
{
    CTypeRegistry& registry = GetRegistry();
    m_pNextType = registry.pFirstType;
    registry.pFirstType = this;
    // A repeated tag replaces the earlier map entry, though both records stay in the list.
    if (m_lpszTag)
        registry.mapTags.SetAt(m_lpszTag, this);
}

CQKVMarkupType::CQKVMarkupType()
    : m_lpszTag(NULL), m_lpszClassName(L""), m_pNextType(NULL), m_bInitialized(TRUE), m_pfnCreateObject(NULL),
      m_pfnGetBaseType(NULL), m_pfnStaticInit(NULL), m_pDefaultStyle(NULL), m_bRegistered(FALSE), m_pBaseType(NULL),
      m_bBaseTypeKnown(FALSE), m_nDepth(0)
{
}

CQKVMarkupType::~CQKVMarkupType()
{
    if (m_pDefaultStyle)
        m_pDefaultStyle->Release();
}

void CQKVMarkupType::OnFinalRelease()
{
    if (!m_bRegistered)
        delete this;
}

// Fills m_pBases root first, resolving the base before copying its chain. SolidColorBrush gets
// depth 2 and the slots object, brush, itself.
void CQKVMarkupType::ResolveBases() const
{
    m_pBaseType = m_pfnGetBaseType ? m_pfnGetBaseType() : NULL;
    m_nDepth = 0;
    if (m_pBaseType)
    {
        const CQKVMarkupType* pBase = m_pBaseType;
        if (!pBase->m_bBaseTypeKnown)
            pBase->ResolveBases();
        m_nDepth = pBase->m_nDepth + 1;
        for (int i = 0; i <= pBase->m_nDepth && i < nMaxDepth; i++)
            m_pBases[i] = pBase->m_pBases[i];
    }
    // A type at depth 16 or more has no slot of its own, but keeps its true depth.
    if (m_nDepth < nMaxDepth)
        m_pBases[m_nDepth] = this;
    m_bBaseTypeKnown = TRUE;
}

CQKVMarkupType* CQKVMarkupType::GetBaseType() const
{
    if (!m_bBaseTypeKnown)
        ResolveBases();
    return m_pBaseType;
}

BOOL CQKVMarkupType::IsDerivedFrom(const CQKVMarkupType* pType) const
{
    if (pType == NULL)
        return FALSE;
    if (!m_bBaseTypeKnown)
        ResolveBases();
    if (!pType->m_bBaseTypeKnown)
        pType->ResolveBases();
    // A base at depth d can only sit in slot d, so one comparison decides. SolidColorBrush against
    // Color (depth 1) finds the brush type in slot 1 and answers FALSE.
    int nDepth = pType->m_nDepth;
    if (nDepth < nMaxDepth && m_nDepth < nMaxDepth)
        return nDepth <= m_nDepth && m_pBases[nDepth] == pType;
    // Chains too deep for the table are walked link by link.
    for (const CQKVMarkupType* p = this; p != NULL; p = p->GetBaseType())
    {
        if (p == pType)
            return TRUE;
    }
    return FALSE;
}

void CQKVMarkupType::EnsureStaticInit()
{
    if (m_bInitialized)
        return;
    CQKVMarkupType* pBase = GetBaseType();
    if (pBase && !pBase->m_bInitialized)
        pBase->EnsureStaticInit();
    // Set before the callback, so a nested call for this type returns at once instead of
    // registering twice.
    m_bInitialized = TRUE;
    if (m_pfnStaticInit)
        m_pfnStaticInit();
}

void AFX_CDECL CQKVMarkupType::EnsureStaticInitAll()
{
    for (CQKVMarkupType* pType = GetRegistry().pFirstType; pType; pType = pType->m_pNextType)
        pType->EnsureStaticInit();
}

CQKVMarkupType* AFX_CDECL CQKVMarkupType::LookupTag(LPCWSTR lpszTag)
{
    if (lpszTag == NULL || lpszTag[0] == 0)
        return NULL;
    void* pType = NULL;
    return GetRegistry().mapTags.Lookup(lpszTag, pType) ? static_cast<CQKVMarkupType*>(pType) : NULL;
}

CQKVMarkupType* AFX_CDECL CQKVMarkupType::GetFirstType()
{
    return GetRegistry().pFirstType;
}

void CQKVMarkupType::SetDefaultStyle(CQKVMarkupStyle* pStyle)
{
    if (m_pDefaultStyle)
        m_pDefaultStyle->Release();
    // The caller's reference is stored without AddRef; NULL just clears the style.
    m_pDefaultStyle = pStyle;
    if (pStyle)
        pStyle->Seal();
}

CQKVMarkupObject* CQKVMarkupType::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    CQKVMarkupType* pType = LookupTag(QKVMarkupGetString(pObject));
    if (pType)
        pType->AddRef();
    return pType;
}
