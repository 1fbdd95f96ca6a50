// The image element: file, resource and command-icon sources, local paths only for files, sizes under
// each stretch, the picture read again at every load, and the pixels drawn.
#include "common/QKVImageManager.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupImage.h"
#include "markup_test_support.h"

#include <climits>
#include <functional>

namespace
{
CQKVMarkupImage* Loaded(CMarkupFixture& f, const std::string& strSource, int nWidth = 16, const char* pszStretch = "None")
{
    std::string strText = "<Image Source='" + strSource + "' Stretch='" + pszStretch + "'/>";
    CQKVMarkupImage* pImage = f.ParseAs<CQKVMarkupImage>(strText.c_str());
    if (pImage)
        pImage->LoadSource(nWidth);
    return pImage;
}

std::string SizeOf(CQKVMarkupImage* pImage)
{
    CQKVImageManagerIcon* pIcon = pImage ? pImage->GetImage() : NULL;
    return pIcon ? std::to_string(pIcon->GetWidth()) + "x" + std::to_string(pIcon->GetHeight()) : "none";
}

std::string SizeText(SIZE sz)
{
    return std::to_string(sz.cx) + "x" + std::to_string(sz.cy);
}

// A 6 x 4 PNG file (or cx by cy) in the temporary folder (green unless a colour for each column is given),
// its path in ANSI.
std::string WriteTempPng(std::function<pngtest::Bytes(int)> column = nullptr, int cx = 6, int cy = 4)
{
    char szDir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, szDir);
    // Both markup programs (with and without GDI+) run at once: each writes a file of its own.
    std::string strPath = std::string(szDir) + "markup_image_test-" + std::to_string(::GetCurrentProcessId()) + ".png";
    std::vector<pngtest::Bytes> rows(cy, pngtest::Bytes());
    for (auto& row : rows)
        for (int x = 0; x < cx; x++)
        {
            pngtest::Bytes rgb = column ? column(x) : pngtest::Bytes{0, 128, 0};
            row.insert(row.end(), rgb.begin(), rgb.end());
        }
    pngtest::WriteFileBytes(std::wstring(strPath.begin(), strPath.end()),
                            pngtest::MakePng((unsigned long)cx, (unsigned long)cy, 8, 2, rows));
    return strPath;
}
} // namespace

TEST(MarkupImage, Sources)
{
    CMarkupFixture f;
    EXPECT_EQ("32x16", SizeOf(Loaded(f, "res://#130")));
    EXPECT_EQ("8x8", SizeOf(Loaded(f, "res://MARKUP_TEST_NAMED")));
    EXPECT_EQ("10x10", SizeOf(Loaded(f, "res://MARKUP_TEST_ALPHA")));
    // An icon group through the image manager, in the size closest to the width wanted.
    EXPECT_EQ("16x16", SizeOf(Loaded(f, "res://MARKUP_TEST_ICON", 16)));
    EXPECT_EQ("24x24", SizeOf(Loaded(f, "res://MARKUP_TEST_ICON", 24)));
    EXPECT_EQ("none", SizeOf(Loaded(f, "res://#131")));
    EXPECT_EQ("none", SizeOf(Loaded(f, "res://NO_SUCH_PICTURE")));
    // The prefixes are case-sensitive: anything else is a command id, here 0, which shows nothing.
    EXPECT_EQ("none", SizeOf(Loaded(f, "RES://#130")));
    EXPECT_EQ("none", SizeOf(Loaded(f, "0")));
    EXPECT_EQ("none", SizeOf(Loaded(f, "-4")));

    // A command icon of the process's image manager.
    CBitmap bitmap;
    HDC hScreen = ::GetDC(NULL);
    bitmap.Attach(::CreateCompatibleBitmap(hScreen, 20, 20));
    ::ReleaseDC(NULL, hScreen);
    UINT nCommand = 7;
    ASSERT_TRUE(QKVGetImageManager()->SetIconsFromBitmap(bitmap, &nCommand, 1, 20, 20, qkvImageNormal, FALSE));
    EXPECT_EQ("20x20", SizeOf(Loaded(f, "7", 20)));
    EXPECT_EQ("20x20", SizeOf(Loaded(f, "7abc", 20)));

    // A file on a local drive.
    std::string strPath = WriteTempPng();
    EXPECT_EQ("6x4", SizeOf(Loaded(f, "file://" + strPath)));
    EXPECT_EQ("none", SizeOf(Loaded(f, "FILE://" + strPath)));
    ::DeleteFileA(strPath.c_str());
    EXPECT_EQ("none", SizeOf(Loaded(f, "file://" + strPath + "x")));
}

TEST(MarkupImage, PureGreenOfAFilePictureIsTransparent)
{
    CMarkupFixture f;
    // Pure green on the left half, red on the right.
    std::string strPath = WriteTempPng([](int x) { return x < 3 ? pngtest::Bytes{0, 255, 0} : pngtest::Bytes{255, 0, 0}; });
    std::string strText = "<Image Source='file://" + strPath + "'/>";
    CQKVMarkupUIElement* pImage = f.Parse(strText.c_str());
    ASSERT_TRUE(pImage != NULL) << f.Error();
    wndtest::Dib dib(6, 4, RGB(255, 255, 255));
    RECT rc = Rect(0, 0, 6, 4);
    QKVMarkupRenderElement(pImage, dib.dc, &rc);
    ::DeleteFileA(strPath.c_str());
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(1, 1));
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(4, 1));
}

TEST(MarkupImage, FileSourcesNameLocalDrivesOnly)
{
    char szDir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, szDir);
    std::string strTemp(szDir);
    struct
    {
        std::wstring strPath;
        BOOL bLocal;
    } cases[] = {
        {std::wstring(strTemp.begin(), strTemp.end()) + L"picture.png", TRUE},
        {L"C:/pictures/picture.png", TRUE},
        {L"\\\\server\\share\\picture.png", FALSE},
        {L"//server/share/picture.png", FALSE},
        {L"\\\\.\\PhysicalDrive0", FALSE},
        {L"\\\\?\\C:\\picture.png", FALSE},
        {L"C:\\pictures\\con.png", FALSE},
        {L"C:\\pictures\\COM1", FALSE},
        {L"C:\\nul\\picture.png", FALSE},
        {L"C:\\pictures\\picture.png:stream", FALSE},
        {L"C:picture.png", FALSE},
        {L"picture.png", FALSE},
        {L"", FALSE},
        {L"C:\\pictures\\console.png", TRUE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bLocal, CQKVMarkupImage::IsLocalFilePath(c.strPath.c_str())) << (const char*)CStringA(c.strPath.c_str());
    EXPECT_FALSE(CQKVMarkupImage::IsLocalFilePath(NULL));
}

TEST(MarkupImage, SizesUnderStretch)
{
    CMarkupFixture f;
    struct
    {
        const char* pszStretch;
        int cx, cy;
        const char* pszSize;
    } cases[] = {
        {"None", 64, 64, "32x16"},         {"Uniform", 64, 64, "64x32"},   {"UniformToFill", 64, 64, "128x64"},
        {"Fill", 64, 64, "64x64"},         {"Uniform", INT_MAX, 32, "64x32"}, {"Fill", 40000, 32, "64x32"},
        {"Fill", 48, 40000, "48x24"},      {"Uniform", 40000, 40000, "32x16"}, {"Fill", 0, 0, "0x0"},
    };
    for (const auto& c : cases)
    {
        CQKVMarkupImage* pImage = Loaded(f, "res://#130", 16, c.pszStretch);
        ASSERT_TRUE(pImage != NULL);
        EXPECT_EQ(c.pszSize, SizeText(pImage->MeasureOverride(NULL, c.cx, c.cy))) << c.pszStretch << " " << c.cx;
    }
    // The framework element cuts what the image asks to the space it has.
    CQKVMarkupImage* pFill = Loaded(f, "res://#130", 16, "UniformToFill");
    CQKVMarkupDrawingContext dc;
    pFill->Measure(&dc, 64, 64);
    EXPECT_EQ("64x64", SizeText(pFill->GetDesiredSize()));
    // Without a picture: nothing.
    CQKVMarkupImage* pNone = Loaded(f, "res://#999", 16, "Fill");
    EXPECT_EQ("0x0", SizeText(pNone->MeasureOverride(NULL, 64, 64)));
}

// Every measure reads the picture again: a file changed on disk shows at the next one.
TEST(MarkupImage, PictureReadAgainAtEveryLoad)
{
    CMarkupFixture f;
    std::string strPath = WriteTempPng();
    CQKVMarkupImage* pFile = Loaded(f, "file://" + strPath, 16);
    EXPECT_EQ("6x4", SizeOf(pFile));
    WriteTempPng(nullptr, 9, 5);
    pFile->LoadSource(16);
    EXPECT_EQ("9x5", SizeOf(pFile));
    ::DeleteFileA(strPath.c_str());
    pFile->LoadSource(16);
    EXPECT_EQ("none", SizeOf(pFile));

    // Another width or source is another picture.
    CQKVMarkupImage* pImage = Loaded(f, "res://MARKUP_TEST_ICON", 16);
    ASSERT_TRUE(pImage != NULL);
    EXPECT_EQ("16x16", SizeOf(pImage));
    pImage->LoadSource(24);
    ASSERT_TRUE(pImage->GetImage() != NULL);
    EXPECT_EQ(24, pImage->GetImage()->GetWidth());
    pImage->SetValue(CQKVMarkupImage::m_pSourceProperty, MarkupText(L"res://#130"));
    pImage->LoadSource(24);
    EXPECT_EQ("32x16", SizeOf(pImage));
}

TEST(MarkupImage, CommandIconsOfTheContextOrTheProcess)
{
    auto AddIcon = [](CQKVImageManager* pManager, UINT nCommand, int cx) {
        CBitmap bitmap;
        HDC hScreen = ::GetDC(NULL);
        bitmap.Attach(::CreateCompatibleBitmap(hScreen, cx, cx));
        ::ReleaseDC(NULL, hScreen);
        return pManager->SetIconsFromBitmap(bitmap, &nCommand, 1, cx, cx, qkvImageNormal, FALSE);
    };
    CMarkupFixture f;
    // Named before the icon is registered (a tooltip measured before the icons load): found at the
    // next measure once it is there.
    CQKVMarkupImage* pEarly = Loaded(f, "100", 16);
    ASSERT_TRUE(pEarly != NULL);
    EXPECT_EQ("none", SizeOf(pEarly));
    ASSERT_TRUE(AddIcon(QKVGetImageManager(), 100, 12));
    pEarly->LoadSource(16);
    EXPECT_EQ("12x12", SizeOf(pEarly));

    // A context given its own icons shows those; without them, the process's.
    CQKVImageManager* pOwn = new CQKVImageManager;
    ASSERT_TRUE(AddIcon(pOwn, 100, 18));
    f.Context()->SetImageManager(pOwn);
    pOwn->InternalRelease();   // the context keeps it
    EXPECT_EQ("18x18", SizeOf(Loaded(f, "100", 16)));
    f.Context()->SetImageManager(NULL);
    EXPECT_EQ("12x12", SizeOf(Loaded(f, "100", 16)));
}

TEST(MarkupImage, Pixels)
{
    CMarkupFixture f;
    CQKVMarkupUIElement* pRoot = f.Parse("<StackPanel Orientation='Horizontal' Background='White'>"
                                         "<Image Source='res://#130' Stretch='Fill' Width='64' Height='32'/>"
                                         "<Image Source='res://MARKUP_TEST_ALPHA' VerticalAlignment='Top'/>"
                                         "</StackPanel>");
    ASSERT_TRUE(pRoot != NULL);
    wndtest::Dib dib(80, 32);
    RECT rc = Rect(0, 0, 80, 32);
    QKVMarkupRenderElement(pRoot, dib.dc, &rc);
    SavePicture(dib, "images");
    EXPECT_EQ(RGB(0, 0, 200), dib.Pixel(5, 5));
    EXPECT_EQ(RGB(0, 0, 200), dib.Pixel(31, 30));
    EXPECT_EQ(RGB(240, 220, 0), dib.Pixel(33, 5));
    EXPECT_EQ(RGB(240, 220, 0), dib.Pixel(63, 30));
    // The PNG's alpha: opaque red inside, half-transparent black over white around it.
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(64 + 5, 5));
    COLORREF clrFrame = dib.Pixel(64, 0);
    EXPECT_NEAR(127, GetRValue(clrFrame), 2);
    EXPECT_EQ(GetRValue(clrFrame), GetGValue(clrFrame));
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(64 + 5, 20));
}
