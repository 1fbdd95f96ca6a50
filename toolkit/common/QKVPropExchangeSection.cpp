// The section holder over the application's own settings: the registry when the application has a
// registry key, its profile (INI) file otherwise.
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeIniFile.h"
#include "common/QKVPropExchangeRegistry.h"

#include <framework/WinApp.h>

CQKVPropExchangeSection::CQKVPropExchangeSection(BOOL bLoading, LPCTSTR pszSection) : m_pExchange(NULL)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp != NULL && pApp->m_pszRegistryKey != NULL)
    {
        m_pExchange = new CQKVPropExchangeRegistry(bLoading, NULL, pszSection);
        return;
    }
    CQKVPropExchangeIniFile* pIniFile = new CQKVPropExchangeIniFile(bLoading, NULL, pszSection);
    if (pApp != NULL && pApp->m_pszProfileName != NULL)
        pIniFile->AssignFile(pApp->m_pszProfileName);
    m_pExchange = pIniFile;
}
