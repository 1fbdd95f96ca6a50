/*
 * Hands out control themes through three linked levels: a host asks its factory, and the factory
 * builds its theme on the first request. The process-wide manager maps each factory class to one
 * shared factory and also chains factories, shared or host-owned, in a list that owns nothing. A
 * factory owns its theme and keeps an intrusive list of hosts to notify when the theme is
 * replaced. Because a host has a single next link, it may sit in one factory's list at a time, so
 * the code unlinks it before its active factory changes.
 */
#include "controls/QKThemeManager.h"

#include <framework/Exceptions.h>

// ---------------------------------------------------------------------------------------------------------------
// CQKThemeManager

static CProcessLocal<CQKThemeManager> s_themeManager;

// Callers use the result unchecked, because a failed creation throws a memory exception instead of
// returning NULL.
CQKThemeManager* AFXAPI QKGetThemeManager()
{
    CQKThemeManager* pManager = s_themeManager.GetData();
    if (pManager == NULL)
        AfxThrowMemoryException();
    return pManager;
}

CQKThemeManager::CQKThemeManager() : m_mapFactories(10), m_nTheme(0), m_pFactoryList(NULL)
{
}

CQKThemeManager::~CQKThemeManager()
{
    // Deletes the shared factories only; a host's own factory is deleted by that host. Each
    // deletion may call back into RemoveFactory, which edits the linked list and leaves the map
    // being walked untouched.
    for (POSITION pos = m_mapFactories.GetStartPosition(); pos != NULL;)
    {
        void* pClass;
        void* pFactory;
        m_mapFactories.GetNextAssoc(pos, pClass, pFactory);
        delete static_cast<CQKThemeManagerStyleFactory*>(pFactory);
    }
    m_mapFactories.RemoveAll();
}

CQKThemeManagerStyleFactory* CQKThemeManager::GetFactory(CRuntimeClass* pFactoryClass)
{
    if (pFactoryClass == NULL)
        return NULL;
    void* pFactory = NULL;
    if (m_mapFactories.Lookup(pFactoryClass, pFactory))
        return static_cast<CQKThemeManagerStyleFactory*>(pFactory);
    CObject* pObject = pFactoryClass->CreateObject();
    // The downcast yields NULL both for a failed creation and for an object of another class.
    // Nothing is stored in the map then, so a later request tries again.
    CQKThemeManagerStyleFactory* pNew = DYNAMIC_DOWNCAST(CQKThemeManagerStyleFactory, pObject);
    if (pNew == NULL)
    {
        delete pObject;
        return NULL;
    }
    m_mapFactories.SetAt(pFactoryClass, pNew);
    return pNew;
}

void CQKThemeManager::AddFactory(CQKThemeManagerStyleFactory* pFactory)
{
    pFactory->m_pNextFactory = m_pFactoryList;
    m_pFactoryList = pFactory;
}

void CQKThemeManager::RemoveFactory(CQKThemeManagerStyleFactory* pFactory)
{
    // ppLink points at the link that leads to the current entry, so removing the head and removing
    // a later entry are the same assignment. With A, B, C and B removed, A's link is set to C. An
    // unlisted factory changes nothing.
    for (CQKThemeManagerStyleFactory** ppLink = &m_pFactoryList; *ppLink != NULL; ppLink = &(*ppLink)->m_pNextFactory)
    {
        if (*ppLink == pFactory)
        {
            *ppLink = pFactory->m_pNextFactory;
            pFactory->m_pNextFactory = NULL;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CQKThemeManagerStyleFactory

IMPLEMENT_DYNCREATE(CQKThemeManagerStyleFactory, CObject)

CQKThemeManagerStyleFactory::CQKThemeManagerStyleFactory()
    : m_pTheme(NULL), m_pHostList(NULL), m_pNextFactory(NULL)
{
    QKGetThemeManager()->AddFactory(this);
}

// Hosts are neither told nor unlinked here, so they must have left the list or stopped using the
// factory.
CQKThemeManagerStyleFactory::~CQKThemeManagerStyleFactory()
{
    delete m_pTheme;
    m_pTheme = NULL;
    // The manager may already be gone at process exit.
    if (CQKThemeManager* pManager = s_themeManager.GetDataNA())
        pManager->RemoveFactory(this);
}

CQKThemeManagerStyle* CQKThemeManagerStyleFactory::CreateStyle(int)
{
    return NULL;
}

void CQKThemeManagerStyleFactory::RefreshStyle()
{
    if (m_pTheme != NULL)
        m_pTheme->RefreshMetrics();
}

CQKThemeManagerStyle* CQKThemeManagerStyleFactory::GetStyle()
{
    if (m_pTheme == NULL)
    {
        // If CreateStyle gives NULL, nothing is remembered and the next call tries again. Hosts
        // are not notified of a theme made here.
        m_pTheme = CreateStyle(QKGetThemeManager()->GetTheme());
        if (m_pTheme != NULL)
        {
            // Set before RefreshMetrics, so an override can already reach its factory.
            m_pTheme->m_pFactory = this;
            m_pTheme->RefreshMetrics();
        }
    }
    return m_pTheme;
}

// Takes ownership of the theme. Passing the current theme again keeps it alive, but still
// refreshes its metrics and notifies the hosts.
void CQKThemeManagerStyleFactory::SetStyle(CQKThemeManagerStyle* pTheme)
{
    if (pTheme == NULL)
        return;
    if (pTheme != m_pTheme)
        delete m_pTheme;
    m_pTheme = pTheme;
    m_pTheme->m_pFactory = this;
    m_pTheme->RefreshMetrics();
    // The next link is read after the call, so OnThemeChanged must not unbind or destroy its host:
    // RemoveHost clears that link and the walk would end early.
    for (CQKThemeManagerStyleHost* pHost = m_pHostList; pHost != NULL; pHost = pHost->m_pNextHost)
        pHost->OnThemeChanged();
}

void CQKThemeManagerStyleFactory::AddHost(CQKThemeManagerStyleHost* pHost)
{
    // Adding a listed host again would link it to itself or cut off entries, so duplicates are
    // ignored.
    for (CQKThemeManagerStyleHost* p = m_pHostList; p != NULL; p = p->m_pNextHost)
    {
        if (p == pHost)
            return;
    }
    pHost->m_pNextHost = m_pHostList;
    m_pHostList = pHost;
}

void CQKThemeManagerStyleFactory::RemoveHost(CQKThemeManagerStyleHost* pHost)
{
    for (CQKThemeManagerStyleHost** ppLink = &m_pHostList; *ppLink != NULL; ppLink = &(*ppLink)->m_pNextHost)
    {
        if (*ppLink == pHost)
        {
            *ppLink = pHost->m_pNextHost;
            pHost->m_pNextHost = NULL;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CQKThemeManagerStyle

CQKThemeManagerStyle::CQKThemeManagerStyle() : m_pFactory(NULL), m_nTheme(0)
{
}

CQKThemeManagerStyle::~CQKThemeManagerStyle()
{
}

void CQKThemeManagerStyle::RefreshMetrics()
{
}

BOOL CQKThemeManagerStyle::TakeSnapshot(CWnd* pWndOwner)
{
    CWnd* pParent = pWndOwner != NULL ? pWndOwner->GetParent() : NULL;
    if (pParent == NULL || !::IsWindow(pParent->m_hWnd))
        return FALSE;
    // The bitmap object must be empty before a new bitmap is created in it. On the early return
    // above, the previous snapshot stays.
    m_bmpSnapshot.DeleteObject();

    CRect rc;
    pWndOwner->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    CWindowDC dcParent(pParent);
    // The client area's origin inside the parent's window DC.
    CRect rcParentWindow, rcParentClient;
    pParent->GetWindowRect(&rcParentWindow);
    pParent->GetClientRect(&rcParentClient);
    pParent->ClientToScreen(&rcParentClient);
    // For a parent window at (100,100) whose client area starts at screen (108,130), this is
    // (8,30). A control at client (20,10) is then copied from (28,40) in the window DC.
    CPoint ptClient(rcParentClient.left - rcParentWindow.left, rcParentClient.top - rcParentWindow.top);

    CDC dcMem;
    dcMem.CreateCompatibleDC(&dcParent);
    m_bmpSnapshot.CreateCompatibleBitmap(&dcParent, rc.Width(), rc.Height());
    CBitmap* pOld = dcMem.SelectObject(&m_bmpSnapshot);
    dcMem.BitBlt(0, 0, rc.Width(), rc.Height(), &dcParent, ptClient.x + rc.left, ptClient.y + rc.top, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is released here for
    // DrawTransparentBackground to select.
    dcMem.SelectObject(pOld);
    return TRUE;
}

BOOL CQKThemeManagerStyle::DrawTransparentBackground(CDC* pDC, CWnd* pWndOwner)
{
    // FALSE means nothing was painted, so the caller still has to supply a background.
    if (pDC == NULL || pWndOwner == NULL || !(pWndOwner->GetExStyle() & WS_EX_TRANSPARENT))
        return FALSE;
    if (!TakeSnapshot(pWndOwner))
        return FALSE;
    CRect rcClient;
    pWndOwner->GetClientRect(&rcClient);
    CDC dcMem;
    dcMem.CreateCompatibleDC(pDC);
    CBitmap* pOld = dcMem.SelectObject(&m_bmpSnapshot);
    pDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcMem, 0, 0, SRCCOPY);
    dcMem.SelectObject(pOld);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// CQKThemeManagerStyleHost

CQKThemeManagerStyleHost::CQKThemeManagerStyleHost(CRuntimeClass* pFactoryClass)
    : m_bOwnFactory(FALSE), m_pFactoryClass(NULL), m_pOwnFactory(NULL), m_pSharedFactory(NULL), m_pNextHost(NULL)
{
    if (pFactoryClass != NULL)
        BindFactory(pFactoryClass);
}

CQKThemeManagerStyleHost::~CQKThemeManagerStyleHost()
{
    // Must precede the deletion below, since GetFactory may return the own factory.
    if (CQKThemeManagerStyleFactory* pFactory = GetFactory())
        pFactory->RemoveHost(this);
    delete m_pOwnFactory;
    m_pOwnFactory = NULL;
}

CQKThemeManagerStyleFactory* CQKThemeManagerStyleHost::CreateFactory()
{
    if (m_pFactoryClass == NULL)
        return NULL;
    CObject* pObject = m_pFactoryClass->CreateObject();
    CQKThemeManagerStyleFactory* pFactory = DYNAMIC_DOWNCAST(CQKThemeManagerStyleFactory, pObject);
    if (pFactory == NULL)
        delete pObject;
    return pFactory;
}

void CQKThemeManagerStyleHost::OnThemeChanged()
{
}

// A host with its own theme stays listed with its own factory; only the class and the shared
// factory to fall back on change. OnThemeChanged is not called.
void CQKThemeManagerStyleHost::BindFactory(CRuntimeClass* pFactoryClass)
{
    if (m_pSharedFactory != NULL)
        m_pSharedFactory->RemoveHost(this);
    m_pFactoryClass = pFactoryClass;
    m_pSharedFactory = QKGetThemeManager()->GetFactory(pFactoryClass);
    if (m_pSharedFactory != NULL && !m_bOwnFactory)
        m_pSharedFactory->AddHost(this);
}

CQKThemeManagerStyleFactory* CQKThemeManagerStyleHost::GetFactory() const
{
    return m_bOwnFactory ? m_pOwnFactory : m_pSharedFactory;
}

CQKThemeManagerStyle* CQKThemeManagerStyleHost::GetStyle()
{
    CQKThemeManagerStyleFactory* pFactory = GetFactory();
    return pFactory != NULL ? pFactory->GetStyle() : NULL;
}

// Takes ownership of the theme, deleting it if no factory can be made, in which case the host
// falls back to the shared factory.
void CQKThemeManagerStyleHost::SetStyle(CQKThemeManagerStyle* pTheme)
{
    if (!m_bOwnFactory && pTheme == NULL)
        return;
    if (CQKThemeManagerStyleFactory* pFactory = GetFactory())
        pFactory->RemoveHost(this);
    if (m_bOwnFactory)
    {
        // A theme the old own factory already holds must survive its factory.
        if (m_pOwnFactory != NULL && m_pOwnFactory->m_pTheme == pTheme)
            m_pOwnFactory->m_pTheme = NULL;
        delete m_pOwnFactory;
        m_pOwnFactory = NULL;
        m_bOwnFactory = FALSE;
    }
    if (pTheme != NULL)
    {
        m_pOwnFactory = CreateFactory();
        if (m_pOwnFactory != NULL)
        {
            // The new factory has no hosts yet, so this notifies nobody; the direct OnThemeChanged
            // call below tells this host exactly once, after GetFactory already gives the new
            // factory.
            m_pOwnFactory->SetStyle(pTheme);
            m_bOwnFactory = TRUE;
        }
        else
        {
            delete pTheme;
        }
    }
    OnThemeChanged();
    if (CQKThemeManagerStyleFactory* pFactory = GetFactory())
        pFactory->AddHost(this);
}
