// Finding resources by name where the system's lookup may miss them.
#include <gtest/gtest.h>

#include "common/QKVFindResource.h"

#include <framework/String.h>

#include <string.h>

namespace
{
HMODULE Self()
{
    return ::GetModuleHandle(NULL);
}

bool IsPng(HMODULE hModule, HRSRC hRes)
{
    const BYTE* p = hRes ? (const BYTE*)::LockResource(::LoadResource(hModule, hRes)) : NULL;
    return p && ::SizeofResource(hModule, hRes) > 8 && memcmp(p, "\x89PNG", 4) == 0;
}
}   // namespace

TEST(ResourceLookup, FindsEveryNamedPictureOfTheStyle)
{
    // Names where one has '_' and a neighbour a letter are the ones a lower-case binary search
    // misses; all of them are found, in any letter case.
    for (LPCTSTR name : {_T("OFFICE2007BLUE_RIBBONTAB_BMP"), _T("OFFICE2007BLUE_RIBBONTABSEPARATOR_BMP"),
                         _T("OFFICE2007BLUE_MENUCHECKEDITEM_BMP"), _T("OFFICE2007BLUE_MENUCHECKEDITEMMARK_BMP"),
                         _T("office2007blue_contexttabblue_bmp"), _T("Office2007Blue_ContextTabBlueClient_Bmp")})
    {
        SCOPED_TRACE(CStringA(name).GetString());
        HRSRC hRes = QKVFindResource(Self(), name, _T("PNG"));
        EXPECT_TRUE(IsPng(Self(), hRes));
        // Where the system finds it, the answer is the system's.
        HRSRC hSystem = ::FindResource(Self(), name, _T("PNG"));
        if (hSystem)
        {
            EXPECT_EQ(hSystem, hRes);
        }
    }
}

TEST(ResourceLookup, MissingNamesTypesAndModules)
{
    EXPECT_TRUE(QKVFindResource(Self(), _T("NO_SUCH_PICTURE"), _T("PNG")) == NULL);
    EXPECT_TRUE(QKVFindResource(Self(), _T("OFFICE2007BLUE_RIBBONTAB_BMP"), _T("NOSUCHTYPE")) == NULL);
    EXPECT_TRUE(QKVFindResource(Self(), _T("OFFICE2007BLUE_RIBBONTAB_BMP"), RT_BITMAP) == NULL);
    EXPECT_TRUE(QKVFindResource(NULL, _T("OFFICE2007BLUE_RIBBONTAB_BMP"), _T("PNG")) == NULL);
    EXPECT_TRUE(QKVFindResource(Self(), NULL, _T("PNG")) == NULL);
    // A type given by number with a name by string.
    EXPECT_TRUE(QKVFindResource(Self(), _T("TEST_ART_KEYED"), RT_BITMAP) != NULL);
}
