// The MAPI functions bound at run time: fixed results without the library or an entry point, and
// the decorated names of 32-bit libraries found under their plain names.
#include "calendar/providers/QKVCalendarMAPIWrapper.h"

#include <gtest/gtest.h>

namespace
{
// Makes wrappers load another library for the length of a test.
class CLibraryName
{
public:
    explicit CLibraryName(LPCSTR pszName) { CQKVCalendarMAPIWrapper::SetLibraryName(pszName); }
    ~CLibraryName() { CQKVCalendarMAPIWrapper::SetLibraryName(NULL); }
};

// Every call of the wrapper gives its fallback.
void ExpectFallbacks(CQKVCalendarMAPIWrapper& wrapper)
{
    LPMAPISESSION pSession = NULL;
    LPSRowSet pRows = NULL;
    LPSPropValue pValue = NULL;
    LPVOID pv = NULL;
    LPMAPIADVISESINK pSink = NULL;
    SPropValue value = {};
    EXPECT_EQ(E_FAIL, wrapper.MAPIInitialize(NULL));
    EXPECT_EQ(E_FAIL, wrapper.MAPILogonEx(0, NULL, NULL, 0, &pSession));
    EXPECT_EQ(1u, wrapper.MAPIFreeBuffer(NULL));
    EXPECT_EQ(1u, wrapper.UlRelease(NULL));
    EXPECT_EQ(E_FAIL, wrapper.HrQueryAllRows(NULL, NULL, NULL, NULL, 0, &pRows));
    EXPECT_EQ(E_FAIL, wrapper.HrGetOneProp(NULL, PR_ENTRYID, &pValue));
    EXPECT_EQ(E_FAIL, wrapper.HrSetOneProp(NULL, &value));
    EXPECT_EQ(E_FAIL, wrapper.MAPIAllocateBuffer(16, &pv));
    EXPECT_EQ(E_FAIL, wrapper.HrThisThreadAdviseSink(NULL, &pSink));
    EXPECT_EQ(E_FAIL, wrapper.HrAllocAdviseSink(NULL, NULL, &pSink));
    wrapper.FreeProws(NULL);
    wrapper.MAPIUninitialize();
}
} // namespace

TEST(MAPIWrapper, WithoutTheLibraryEveryCallFailsWithItsFixedResult)
{
    CLibraryName missing("dunmarrow-no-such-mapi.dll");
    CQKVCalendarMAPIWrapper wrapper;
    EXPECT_TRUE(wrapper.GetMAPIModule() == NULL);
    ExpectFallbacks(wrapper);
}

TEST(MAPIWrapper, ALibraryWithoutTheEntryPointsFailsTheSameWay)
{
    CLibraryName other("version.dll");
    CQKVCalendarMAPIWrapper wrapper;
    ASSERT_TRUE(wrapper.GetMAPIModule() != NULL);
    // Twice: a missing entry point is looked up again and still found missing.
    ExpectFallbacks(wrapper);
    ExpectFallbacks(wrapper);
}

TEST(MAPIWrapper, DecoratedNamesAreFoundUnderTheirPlainNames)
{
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    EXPECT_EQ((FARPROC)GetProcAddress(hKernel, "GetTickCount"), CQKVCalendarMAPIWrapper::GetMAPIProcAddress(hKernel, "GetTickCount@0"));
    EXPECT_TRUE(CQKVCalendarMAPIWrapper::GetMAPIProcAddress(hKernel, "NoSuchFunction@4") == NULL);
    EXPECT_TRUE(CQKVCalendarMAPIWrapper::GetMAPIProcAddress(NULL, "GetTickCount") == NULL);

    // Ours has both names; through the wrapper a buffer is made and freed.
    CQKVCalendarMAPIWrapper wrapper;
    ASSERT_TRUE(wrapper.GetMAPIModule() != NULL);
    EXPECT_TRUE(CQKVCalendarMAPIWrapper::GetMAPIProcAddress(wrapper.GetMAPIModule(), "HrGetOneProp@12") != NULL);
    LPVOID pv = NULL;
    ASSERT_EQ(S_OK, wrapper.MAPIAllocateBuffer(64, &pv));
    ASSERT_TRUE(pv != NULL);
    memset(pv, 0xAB, 64);
    EXPECT_EQ(0u, wrapper.MAPIFreeBuffer(pv));
}
