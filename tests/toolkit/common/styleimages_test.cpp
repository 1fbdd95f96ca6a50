// Visual-style image sets: reading the style text, resource names, the image cache, switching the
// style source (modules, style libraries, the first text resource), notifications and image lists.
#include <gtest/gtest.h>

#include "common/QKVNotifyConnection.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVResourceManager.h"

#include <framework/ModuleState.h>

namespace
{
HMODULE Self()
{
    return ::GetModuleHandle(NULL);
}

CString StyleLibraryPath()
{
    TCHAR szPath[MAX_PATH] = {0};
    ::GetModuleFileName(NULL, szPath, MAX_PATH);
    CString strPath(szPath);
    return strPath.Left(strPath.ReverseFind(_T('\\')) + 1) + _T("TestStyleLibrary.dll");
}

// A set (or image list) whose cache the tests can look into.
template <class TBase>
class CPeek : public TBase
{
public:
    int CachedCount() const { return (int)this->m_mapImages.GetCount(); }
};
typedef CPeek<CQKVOffice2007Images> CTestImages;
typedef CPeek<CQKVOffice2007ImageList> CTestImageList;

class CStyleChangeCounter : public CQKVNotifySink
{
public:
    int m_nCount = 0;
    void OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM wParam, LPARAM lParam, DWORD) override
    {
        if (dwNotifyCode == QKV_NC_STYLE_IMAGES_CHANGED && wParam == 0 && lParam == 0)
            ++m_nCount;
    }
};

// An image that reports its destruction.
class CWatchedImage : public CQKVOffice2007Image
{
public:
    CWatchedImage(CQKVOffice2007Images* pImages, bool* pbDeleted) : CQKVOffice2007Image(pImages), m_pbDeleted(pbDeleted)
    {
    }
    ~CWatchedImage() override { *m_pbDeleted = true; }

private:
    bool* m_pbDeleted;
};
}   // namespace

TEST(StyleImages, ProcessWideSetStartsOnTheBuiltInStyle)
{
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    ASSERT_TRUE(pImages != NULL);
    EXPECT_EQ(pImages, QKVGetOffice2007Images());
    EXPECT_TRUE(pImages->IsValid());
    EXPECT_EQ(AfxGetInstanceHandle(), pImages->GetHandle());
}

TEST(StyleImages, ColoursMatchSectionsAndKeysInAnyLetterCase)
{
    CQKVOffice2007Images images;
    EXPECT_EQ(RGB(59, 90, 130), images.GetImageColor(_T("Window"), _T("BorderActive0")));
    EXPECT_EQ(RGB(59, 90, 130), images.GetImageColor(_T("window"), _T("borderactive0")));
    EXPECT_EQ((COLORREF)-1, images.GetImageColor(_T("Window"), _T("NoSuchKey")));
    EXPECT_EQ((COLORREF)-1, images.GetImageColor(_T("NoSuchSection"), _T("BorderActive0")));
    EXPECT_EQ((COLORREF)-1, images.GetImageColor(NULL, NULL));
}

TEST(StyleImages, StyleTextEdgeCases)
{
    CQKVOffice2007Images images;
    // The name's '.' is looked up as '_'.
    ASSERT_TRUE(images.SetHandle(Self(), _T("StyleEdges.ini")));

    struct
    {
        LPCTSTR section, key;
        COLORREF expected;
    } cases[] = {
        {_T("Colors"), _T("Numbers"), RGB(16, 8, 16)},     // 0x hex, leading 0 octal, decimal
        {_T("colors"), _T("plain"), RGB(1, 2, 3)},         // the first of two equal keys
        {_T("Colors"), _T("Spaced"), RGB(4, 5, 6)},        // blanks and a comment around the value
        {_T("Colors"), _T("Partial"), RGB(7, 0, 0)},       // missing numbers count 0
        {_T("Colors"), _T("Unreadable"), RGB(0, 0, 0)},    // present but unreadable: black, not -1
        {_T("Colors"), _T("Empty"), (COLORREF)-1},
        {_T("Window"), _T("First"), RGB(10, 20, 30)},
        {_T("Window"), _T("Second"), (COLORREF)-1},        // a second [Window] is never searched
        {_T("Last"), _T("Tail"), (COLORREF)-1},            // the last line has no carriage return
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CStringA(c.key).GetString());
        EXPECT_EQ(c.expected, images.GetImageColor(c.section, c.key));
    }
    EXPECT_EQ(CString(_T("4 5 6")), images.GetImageValue(_T("Colors"), _T("Spaced")));
    EXPECT_EQ(CString(_T("BLUE")), images.GetImageValue(_T("Colors"), _T("Unreadable")));
    // "[Images] ; ..." keeps its blank in the section name, so the section is never found.
    EXPECT_TRUE(images.GetImageValue(_T("Images"), _T("Hidden")).IsEmpty());
    EXPECT_EQ(CString(_T("Hidden")), images.GetImageResourceName(_T("Hidden")));
}

TEST(StyleImages, ResourceNamesComeFromTheImagesSection)
{
    CQKVOffice2007Images images;
    EXPECT_EQ(CString(_T("OFFICE2007BLUE\\PUSHBUTTON.BMP")), images.GetImageValue(_T("Images"), _T("PushButton")));
    EXPECT_EQ(CString(_T("OFFICE2007BLUE_PUSHBUTTON_BMP")), images.GetImageResourceName(_T("PushButton")));
    EXPECT_EQ(CString(_T("Office2007_CalendarHeader_bmp")),
              images.GetImageResourceName(_T("Office2007_CalendarHeader_bmp")));
    EXPECT_EQ(CString(_T("a_b_c")), images.GetImageResourceName(_T("a.b\\c")));
}

TEST(StyleImages, CacheKeepsLoadedImagesByExactName)
{
    CTestImages images;
    CQKVOffice2007Image* pMixed = images.GetImage(_T("TooltipFrame"));
    CQKVOffice2007Image* pUpper = images.GetImage(_T("TOOLTIPFRAME"));
    ASSERT_TRUE(pMixed != NULL);
    ASSERT_TRUE(pUpper != NULL);
    EXPECT_NE(pMixed, pUpper);
    EXPECT_EQ(CSize(13, 13), pMixed->GetExtent());
    EXPECT_EQ(pMixed, images.GetImage(_T("TooltipFrame")));
    EXPECT_EQ(2, images.CachedCount());

    // A failure is not remembered.
    EXPECT_TRUE(images.GetImage(_T("NoSuchImage")) == NULL);
    EXPECT_TRUE(images.GetImage(_T("NoSuchImage")) == NULL);
    EXPECT_TRUE(images.GetImage(NULL) == NULL);
    EXPECT_EQ(2, images.CachedCount());

    images.RemoveAll();
    EXPECT_EQ(0, images.CachedCount());
    // Without a module there are no images at all.
    images.SetHandle(NULL);
    EXPECT_FALSE(images.IsValid());
    EXPECT_TRUE(images.GetImage(_T("TooltipFrame")) == NULL);
}

TEST(StyleImages, SetHandleDropsTheCacheAndAnnouncesEveryChange)
{
    CTestImages images;
    ASSERT_TRUE(images.GetImage(_T("TooltipFrame")) != NULL);
    CStyleChangeCounter counter;
    ASSERT_NE(0u, counter.Advise(images.GetConnection(), QKV_NC_STYLE_IMAGES_CHANGED));

    EXPECT_TRUE(images.SetHandle(Self()));
    EXPECT_EQ(1, counter.m_nCount);
    EXPECT_EQ(0, images.CachedCount());

    // A name that is not there: no fallback to another text, and still announced.
    EXPECT_FALSE(images.SetHandle(Self(), _T("NoSuchStyle.ini")));
    EXPECT_FALSE(images.IsValid());
    EXPECT_EQ(2, counter.m_nCount);
    counter.UnadviseAll();
}

TEST(StyleImages, WithoutANameTheFirstTextResourceIsTaken)
{
    HMODULE hLibrary = ::LoadLibrary(StyleLibraryPath());
    ASSERT_TRUE(hLibrary != NULL);
    {
        CQKVOffice2007Images images;
        EXPECT_TRUE(images.SetHandle(hLibrary, NULL));
        EXPECT_EQ(RGB(1, 2, 3), images.GetImageColor(_T("Window"), _T("ButtonFace")));
        // An empty name means the built-in name, which the library lacks; no fallback then.
        EXPECT_FALSE(images.SetHandle(hLibrary, _T("")));
        images.SetHandle(Self());
    }
    ::FreeLibrary(hLibrary);
}

TEST(StyleImages, LoadStyleLibraryOwnsTheLibraryWhileItIsTheSource)
{
    CQKVOffice2007Images images;
    CString strPath = StyleLibraryPath();
    images.LoadStyleLibrary(strPath, _T("TestStyle.ini"));
    ASSERT_TRUE(images.IsValid());
    EXPECT_EQ(strPath, images.GetStyleLibraryPath());
    EXPECT_NE(Self(), images.GetHandle());
    EXPECT_EQ(RGB(1, 2, 3), images.GetImageColor(_T("Window"), _T("ButtonFace")));
    CQKVOffice2007Image* pSample = images.GetImage(_T("Sample"));
    ASSERT_TRUE(pSample != NULL);
    EXPECT_EQ(CSize(4, 8), pSample->GetExtent());
    EXPECT_TRUE(pSample->IsAlphaImage());
    EXPECT_TRUE(::GetModuleHandle(_T("TestStyleLibrary.dll")) != NULL);

    // A library that does not load: the application's module with that INI name, the path kept.
    images.LoadStyleLibrary(_T("NoSuchStyleLibrary.dll"), _T("TestStyle.ini"));
    EXPECT_EQ(AfxGetInstanceHandle(), images.GetHandle());
    EXPECT_FALSE(images.IsValid());
    EXPECT_EQ(strPath, images.GetStyleLibraryPath());
    // The owned library went with the switch.
    EXPECT_TRUE(::GetModuleHandle(_T("TestStyleLibrary.dll")) == NULL);

    images.LoadStyleLibrary(_T("NoSuchStyleLibrary.dll"), NULL);
    EXPECT_TRUE(images.IsValid());
    EXPECT_EQ(RGB(59, 90, 130), images.GetImageColor(_T("Window"), _T("BorderActive0")));
}

TEST(StyleImages, InitResourceHandleFindsTheModuleOfAnImage)
{
    HMODULE hLibrary = ::LoadLibrary(StyleLibraryPath());
    ASSERT_TRUE(hLibrary != NULL);
    {
        CQKVOffice2007Images images;
        QKVSetToolkitResourceHandle(hLibrary);
        EXPECT_TRUE(images.InitResourceHandle(_T("TestStyle_Sample_png"), _T("PNG")));
        EXPECT_EQ(hLibrary, images.GetHandle());
        // Not in the toolkit's module: the application's resource module, unchecked.
        EXPECT_TRUE(images.InitResourceHandle(_T("Office2007_CalendarHeader_bmp"), _T("PNG")));
        EXPECT_EQ(AfxGetResourceHandle(), images.GetHandle());
        QKVSetToolkitResourceHandle(NULL);

        EXPECT_TRUE(images.InitResourceHandle(_T("OFFICE2007BLUE_TOOLTIPFRAME_BMP"), _T("PNG")));
        EXPECT_EQ(AfxGetInstanceHandle(), images.GetHandle());
        EXPECT_TRUE(images.IsValid());
    }
    ::FreeLibrary(hLibrary);
}

TEST(StyleImages, ImageListHoldsItsOwnReferences)
{
    CTestImageList list;
    EXPECT_FALSE(list.SetBitmap(NULL, 1, TRUE));

    CQKVOffice2007Image* pCached = list.GetImage(_T("TooltipFrame"));
    ASSERT_TRUE(pCached != NULL);
    EXPECT_EQ(1, pCached->m_dwRef);
    EXPECT_TRUE(list.SetBitmap(pCached, 1, TRUE));
    EXPECT_EQ(2, pCached->m_dwRef);
    EXPECT_EQ(pCached, list.GetBitmap(1));
    EXPECT_TRUE(list.GetBitmap(2) == NULL);

    // A style switch empties the cache, not the ids.
    list.SetHandle(Self());
    EXPECT_EQ(0, list.CachedCount());
    EXPECT_EQ(pCached, list.GetBitmap(1));
    EXPECT_EQ(1, pCached->m_dwRef);

    // Replacing releases the image registered before; the new one's reference is taken over.
    bool bFirstDeleted = false, bSecondDeleted = false;
    EXPECT_TRUE(list.SetBitmap(new CWatchedImage(&list, &bFirstDeleted), 2, FALSE));
    EXPECT_TRUE(list.SetBitmap(new CWatchedImage(&list, &bSecondDeleted), 2, FALSE));
    EXPECT_TRUE(bFirstDeleted);
    EXPECT_FALSE(bSecondDeleted);

    list.RemoveAll();
    EXPECT_TRUE(bSecondDeleted);
    EXPECT_TRUE(list.GetBitmap(1) == NULL);
}

TEST(StyleImages, ImageListIsCreatedByItsRuntimeClass)
{
    CRuntimeClass* pClass = RUNTIME_CLASS(CQKVOffice2007ImageList);
    EXPECT_STREQ("CQKVOffice2007ImageList", pClass->m_lpszClassName);
    EXPECT_EQ(0xFFFFu, pClass->m_wSchema);
    CObject* pObject = pClass->CreateObject();
    ASSERT_TRUE(pObject != NULL);
    EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CQKVOffice2007Images)));
    CQKVOffice2007ImageList* pList = dynamic_cast<CQKVOffice2007ImageList*>(pObject);
    ASSERT_TRUE(pList != NULL);
    EXPECT_TRUE(pList->IsValid());
    pList->InternalRelease();
}
