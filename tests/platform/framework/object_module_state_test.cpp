// Module handles, resource-module lookup and the temporary-map cleanup registry.
#include <framework/ModuleState.h>

#include <gtest/gtest.h>

namespace
{
// user32 carries the standard cursors; this test program carries no resources at all.
const LPCTSTR kCursorName = MAKEINTRESOURCE(32512);

struct ModuleReset
{
    ~ModuleReset()
    {
        AfxSetInstanceHandle(NULL);
        AfxSetResourceHandle(NULL);
    }
};
} // namespace

TEST(ModuleState, HandlesDefaultToTheProgramAndCanBeSet)
{
    ModuleReset reset;
    HINSTANCE hExe = ::GetModuleHandle(NULL);
    EXPECT_EQ(hExe, AfxGetInstanceHandle());
    EXPECT_EQ(hExe, AfxGetResourceHandle());

    HINSTANCE hUser = ::GetModuleHandle(_T("user32.dll"));
    ASSERT_NE(nullptr, hUser);
    AfxSetResourceHandle(hUser);
    EXPECT_EQ(hUser, AfxGetResourceHandle());
    EXPECT_EQ(hExe, AfxGetInstanceHandle());

    // Without its own resource module the resource handle follows the instance.
    AfxSetResourceHandle(NULL);
    AfxSetInstanceHandle(hUser);
    EXPECT_EQ(hUser, AfxGetResourceHandle());
}

TEST(ModuleState, FindResourceHandleSearchesResourceModuleThenInstance)
{
    ModuleReset reset;
    HINSTANCE hExe = ::GetModuleHandle(NULL);
    HINSTANCE hUser = ::GetModuleHandle(_T("user32.dll"));
    ASSERT_NE(nullptr, ::FindResource(hUser, kCursorName, RT_GROUP_CURSOR));
    ASSERT_EQ(nullptr, ::FindResource(hExe, kCursorName, RT_GROUP_CURSOR));

    AfxSetResourceHandle(hUser);
    AfxSetInstanceHandle(hExe);
    EXPECT_EQ(hUser, AfxFindResourceHandle(kCursorName, RT_GROUP_CURSOR));

    AfxSetResourceHandle(hExe);
    AfxSetInstanceHandle(hUser);
    EXPECT_EQ(hUser, AfxFindResourceHandle(kCursorName, RT_GROUP_CURSOR));  // found in the instance

    // Found nowhere: the resource module, where a later load reports the failure.
    EXPECT_EQ(hExe, AfxFindResourceHandle(MAKEINTRESOURCE(31999), RT_DIALOG));
}

namespace
{
int g_nFirstCalls = 0;
int g_nSecondCalls = 0;
void FirstCleanup() { ++g_nFirstCalls; }
void SecondCleanup() { ++g_nSecondCalls; }
} // namespace

TEST(ModuleState, DeleteTempMapsRunsEveryRegisteredCleanupOnce)
{
    AfxRegisterTempMapCleanup(&FirstCleanup);
    AfxRegisterTempMapCleanup(&SecondCleanup);
    AfxRegisterTempMapCleanup(&FirstCleanup);  // no second entry
    AfxRegisterTempMapCleanup(NULL);
    g_nFirstCalls = g_nSecondCalls = 0;
    AfxDeleteTempMaps();
    EXPECT_EQ(1, g_nFirstCalls);
    EXPECT_EQ(1, g_nSecondCalls);
    AfxDeleteTempMaps();
    EXPECT_EQ(2, g_nFirstCalls);
    EXPECT_EQ(2, g_nSecondCalls);
}
