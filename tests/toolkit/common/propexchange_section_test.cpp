// The holder of the application's own settings section: the registry under the application's key
// when it has one, its profile file otherwise.
#include "common/QKVPropExchangeIniFile.h"
#include "common/QKVPropExchangeRegistry.h"

#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include <gtest/gtest.h>

namespace
{
// A short-lived application object; the thread's current-thread pointer is put back afterwards.
class CScopedApp
{
public:
    // Members are initialised in the order they are declared, so the thread's old pointer is read
    // before the CWinApp constructor makes the new application current. Moving m_pApp up would
    // save the new object instead.
    explicit CScopedApp(LPCTSTR pszName)
        : m_pState(AfxGetThreadState()), m_pSavedThread(m_pState->m_pCurrentWinThread), m_pApp(new CWinApp(pszName))
    {
    }
    ~CScopedApp()
    {
        // The application goes first, while it is still the current thread object; the old pointer
        // is put back last.
        delete m_pApp;
        m_pState->m_pCurrentWinThread = m_pSavedThread;
    }
    CWinApp* operator->() const { return m_pApp; }

private:
    _AFX_THREAD_STATE* m_pState;
    CWinThread* m_pSavedThread;
    CWinApp* m_pApp;
};
} // namespace

TEST(PropExchangeAppSection, UsesTheRegistryUnderTheApplicationKey)
{
    // The framework expects one application object at a time, so the test stops here if another
    // exists.
    ASSERT_EQ(AfxGetApp(), (CWinApp*)NULL);
    CString strCompany;
    // The process id keeps runs going on at the same time out of one another's key.
    strCompany.Format(_T("QKVPxTestCompany-%lu"), GetCurrentProcessId());
    {
        CScopedApp app(_T("PxApp"));
        app->SetRegistryKey(strCompany);
        {
            CQKVPropExchangeSection section(FALSE, _T("Options"));
            ASSERT_TRUE(section->IsKindOf(RUNTIME_CLASS(CQKVPropExchangeRegistry)));
            // 12 differs from the default 0, so the value is really written and not left out.
            long l = 12;
            EXPECT_TRUE(QKVExchangeLong(section, _T("Level"), l, 0));
        }
        // Reading through the application's own profile call proves that both use the same key.
        EXPECT_EQ(app->GetProfileInt(_T("Options"), _T("Level"), 0), 12u);
        {
            CQKVPropExchangeSection section(TRUE, _T("Options"));
            long l = 0;
            EXPECT_TRUE(QKVExchangeLong(section, _T("Level"), l, 0));
            EXPECT_EQ(l, 12);
        }
    }
    CString strCompanyKey = _T("Software\\") + strCompany;
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, strCompanyKey), ERROR_SUCCESS);
    RegDeleteKey(HKEY_CURRENT_USER, strCompanyKey);
}

TEST(PropExchangeAppSection, FallsBackToTheProfileFile)
{
    ASSERT_EQ(AfxGetApp(), (CWinApp*)NULL);
    TCHAR szDir[MAX_PATH], szFile[MAX_PATH];
    ASSERT_NE(GetTempPath(MAX_PATH, szDir), 0u);
    ASSERT_NE(GetTempFileName(szDir, _T("pxi"), 0, szFile), 0u);
    // GetTempFileName has created the file; removing it makes the first store start from none.
    DeleteFile(szFile);
    {
        CScopedApp app(_T("PxApp"));
        // The name is a C heap string that the application frees, so its replacement must come
        // from _tcsdup.
        free((void*)app->m_pszProfileName);
        app->m_pszProfileName = _tcsdup(szFile);
        {
            CQKVPropExchangeSection section(FALSE, _T("Options"));
            ASSERT_TRUE(section->IsKindOf(RUNTIME_CLASS(CQKVPropExchangeIniFile)));
            long l = 21;
            EXPECT_TRUE(QKVExchangeLong(section, _T("Level"), l, 0));
        }
        {
            CQKVPropExchangeSection section(TRUE, _T("Options"));
            long l = 0;
            EXPECT_TRUE(QKVExchangeLong(section, _T("Level"), l, 0));
            EXPECT_EQ(l, 21);
        }
    }
    // Asked of Windows directly, with the application gone.
    EXPECT_EQ(GetPrivateProfileInt(_T("Options"), _T("Level"), 0, szFile), 21u);
    EXPECT_TRUE(DeleteFile(szFile));
}
