// The image manager: choosing an icon by width, state images and their fall-backs, the generated
// faded, shadow and disabled images, bitmap strips split into commands, the shared strips that pool
// the images, and drawing.
#include <gtest/gtest.h>

#include "common/QKVImageManager.h"
#include "common/QKVColorManager.h"
#include "imagemanager_test_support.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <functional>

using namespace imgtest;
using pngtest::DibPixel;

namespace
{
// The straight-alpha test pixel and what premultiplication makes of it.
const DWORD HALF_ORANGE = 0x80C86432;        // A 128, R 200, G 100, B 50
const DWORD HALF_ORANGE_PRE = 0x80643219;    // R 100, G 50, B 25

// The pixel of an image as stored (premultiplied for alpha images), through a private copy so
// that images living in shared strips can be read too.
DWORD AlphaPixel(const CQKVImageManagerIconHandle& h, int x, int y)
{
    CQKVImageManagerIconHandle copy;
    copy.CopyHandle(h);
    return copy.GetBitmap() ? DibPixel(copy.GetBitmap(), x, y) : 0xDEADBEEF;
}

// The colour an image leaves at (x, y) when drawn at its size on a background.
COLORREF DrawnPixel(CQKVImageManagerIconHandle& h, int x, int y, COLORREF background = RGB(0, 0, 255))
{
    CSize sz = h.GetExtent();
    Canvas canvas(sz.cx, sz.cy, background);
    h.Draw(canvas.DC(), CPoint(0, 0), sz.cx, sz.cy);
    return canvas.Pixel(x, y);
}

HBITMAP AlphaSquare(int size)
{
    return MakeBitmap32(size, size, [](int x, int) { return x == 0 ? HALF_ORANGE : Bgra(255, 255, 255, 255); });
}

// An image of the given size set as the normal image of nID.
void AddAlphaIcon(CQKVImageManager& manager, UINT nID, int size)
{
    HBITMAP hBitmap = AlphaSquare(size);
    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hBitmap), nID, size, size));
    ::DeleteObject(hBitmap);
}
}   // namespace

TEST(ImageManager, ChoosesTheIconOfTheNearestWidth)
{
    CQKVImageManager manager;
    AddAlphaIcon(manager, 5, 16);
    AddAlphaIcon(manager, 5, 32);

    struct
    {
        int nWanted;
        int nExpected;
    } cases[] = {{16, 16}, {32, 32}, {24, 16}, {20, 16}, {28, 32}, {100, 32}, {0, 16}, {1, 32}};
    for (const auto& c : cases)
    {
        CQKVImageManagerIcon* pIcon = manager.GetImage(5, c.nWanted);
        ASSERT_TRUE(pIcon != NULL) << c.nWanted;
        EXPECT_EQ(pIcon->GetWidth(), c.nExpected) << "wanted " << c.nWanted;
    }
    EXPECT_FALSE(manager.HasImage(5, 24));
    EXPECT_TRUE(manager.HasImage(5, 32));
    EXPECT_TRUE(manager.HasImage(5, 0));
    EXPECT_TRUE(manager.HasImage(5, 1));
    EXPECT_EQ(manager.GetImage(6, 16), (CQKVImageManagerIcon*)NULL);
    EXPECT_FALSE(manager.HasImage(6, 0));
}

TEST(ImageManager, StateImagesAndTheirFallBacks)
{
    CQKVImageManager manager;
    HBITMAP hNormal = SolidBitmap32(16, 16, Bgra(10, 20, 30, 255));
    HBITMAP hHot = SolidBitmap32(16, 16, Bgra(40, 50, 60, 255));

    // Only a normal image may start an icon set; an empty handle is never set.
    EXPECT_FALSE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hHot), 9, 16, 16, qkvImageHot));
    EXPECT_EQ(manager.GetIconSet(9), (CQKVImageManagerIconSet*)NULL);
    EXPECT_FALSE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(), 9));
    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hNormal), 9));   // size from the image

    CQKVImageManagerIcon* pIcon = manager.GetImage(9, 16);
    ASSERT_TRUE(pIcon != NULL);
    EXPECT_EQ(pIcon->GetExtent(), CSize(16, 16));
    EXPECT_TRUE(pIcon->IsAlpha());
    EXPECT_EQ(&pIcon->GetHotIcon(), &pIcon->GetIcon());
    EXPECT_EQ(&pIcon->GetCheckedIcon(), &pIcon->GetIcon());
    EXPECT_EQ(&pIcon->GetPressedIcon(), &pIcon->GetIcon());
    EXPECT_EQ(&pIcon->GetIconForState(qkvImageNormal), &pIcon->GetIcon());

    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hHot), 9, 16, 16, qkvImageHot));
    EXPECT_EQ(AlphaPixel(pIcon->GetHotIcon(), 3, 3), Bgra(40, 50, 60, 255));
    EXPECT_EQ(&pIcon->GetCheckedIcon(), &pIcon->GetHotIcon());
    EXPECT_EQ(&pIcon->GetIconForState(qkvImagePressed), &pIcon->GetHotIcon());
    EXPECT_EQ(AlphaPixel(pIcon->GetIcon(), 3, 3), Bgra(10, 20, 30, 255));

    // A state image of a new width makes an icon that waits for its normal image (height 15).
    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hHot), 9, 24, 24, qkvImageChecked));
    EXPECT_EQ(manager.GetImage(9, 24)->GetHeight(), 15);
    EXPECT_TRUE(manager.GetImage(9, 24)->GetIcon().IsEmpty());

    ::DeleteObject(hNormal);
    ::DeleteObject(hHot);
}

TEST(ImageManager, GeneratedImagesOfAnAlphaIcon)
{
    CQKVImageManager manager;
    AddAlphaIcon(manager, 3, 16);
    CQKVImageManagerIcon* pIcon = manager.GetImage(3, 16);
    ASSERT_TRUE(pIcon != NULL);
    EXPECT_EQ(AlphaPixel(pIcon->GetIcon(), 0, 0), HALF_ORANGE_PRE);

    // Faded: each premultiplied channel c becomes 0.3 a + 0.7 c.
    EXPECT_EQ(AlphaPixel(pIcon->GetFadedIcon(), 0, 0), 0x806C4937u);   // R 108, G 73, B 55

    // Shadow: a silhouette in 75 % of colour 31, weighted by alpha.
    COLORREF clr = QKVGetColorManager()->GetColor(31);
    BYTE r = (BYTE)(GetRValue(clr) * 75 / 100), g = (BYTE)(GetGValue(clr) * 75 / 100),
         b = (BYTE)(GetBValue(clr) * 75 / 100);
    EXPECT_EQ(AlphaPixel(pIcon->GetShadowIcon(), 0, 0), Bgra(128 * r / 255, 128 * g / 255, 128 * b / 255, 128));
    EXPECT_EQ(AlphaPixel(pIcon->GetShadowIcon(), 5, 5), Bgra(r, g, b, 255));

    // Disabled, grey mode: the square root of the luminance of the straight colour.
    EXPECT_FALSE(pIcon->HasDisabledIcon());
    EXPECT_TRUE(pIcon->GetDisabledIcon(FALSE).IsEmpty());
    EXPECT_EQ(AlphaPixel(pIcon->GetIconForState(qkvImageDisabled), 0, 0), Bgra(88, 88, 88, 128));
    EXPECT_EQ(AlphaPixel(pIcon->GetDisabledIcon(), 5, 5), Bgra(255, 255, 255, 255));
    EXPECT_TRUE(pIcon->HasDisabledIcon());

    // Setting the hot image drops the generated images; two-colour mode maps white to the light colour.
    HBITMAP hHot = SolidBitmap32(16, 16, Bgra(0, 0, 0, 255));
    pIcon->SetHotIcon(CQKVImageManagerIconHandle(hHot));
    ::DeleteObject(hHot);
    EXPECT_FALSE(pIcon->HasDisabledIcon());
    pIcon->CreateDisabledIcon(RGB(250, 240, 230), RGB(128, 128, 128));
    EXPECT_EQ(AlphaPixel(pIcon->GetDisabledIcon(), 5, 5), Bgra(250, 240, 230, 255));
    // The shadow now follows the black hot image, which is opaque everywhere.
    EXPECT_EQ(AlphaPixel(pIcon->GetShadowIcon(), 0, 0), Bgra(r, g, b, 255));

    // A custom disabled image wins over the generated one.
    HBITMAP hDisabled = SolidBitmap32(16, 16, Bgra(1, 2, 3, 255));
    manager.SetIconFromHandle(CQKVImageManagerIconHandle(hDisabled), 3, 16, 16, qkvImageDisabled);
    ::DeleteObject(hDisabled);
    EXPECT_EQ(AlphaPixel(pIcon->GetDisabledIcon(), 5, 5), Bgra(1, 2, 3, 255));

    // A new normal image of another width in the set drops this icon's generated images too (their
    // slots go back to the strip); the custom disabled image stays.
    pIcon->GetFadedIcon();
    CQKVImageManagerResource* pResource = manager.LookupResource(CSize(16, 16));
    ASSERT_TRUE(pResource != NULL);
    int nUsed = pResource->GetUsedCount();
    AddAlphaIcon(manager, 3, 32);
    EXPECT_EQ(pResource->GetUsedCount(), nUsed - 1);   // the faded image's slot
    EXPECT_EQ(AlphaPixel(pIcon->GetDisabledIcon(), 5, 5), Bgra(1, 2, 3, 255));
}

TEST(ImageManager, GeneratedImagesOfAMaskedIcon)
{
    CQKVImageManager manager;
    HICON hIcon = MakeMaskedIcon(16, 16, [](int x, int) { return x < 8; },
                                 [](int, int) { return RGB(100, 150, 200); });
    ASSERT_TRUE(hIcon != NULL);
    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hIcon), 4, 16, 16));
    ::DestroyIcon(hIcon);
    CQKVImageManagerIcon* pIcon = manager.GetImage(4, 16);
    ASSERT_TRUE(pIcon != NULL);
    EXPECT_FALSE(pIcon->IsAlpha());

    EXPECT_EQ(DrawnPixel(pIcon->GetIcon(), 2, 2), RGB(100, 150, 200));
    EXPECT_EQ(DrawnPixel(pIcon->GetIcon(), 12, 2), RGB(0, 0, 255));   // transparent half

    // Faded: 30 % towards white, opaque pixels only.
    EXPECT_EQ(DrawnPixel(pIcon->GetFadedIcon(), 2, 2), RGB(146, 181, 216));
    EXPECT_EQ(DrawnPixel(pIcon->GetFadedIcon(), 12, 2), RGB(0, 0, 255));

    COLORREF clr = QKVGetColorManager()->GetColor(31);
    COLORREF clrShadow = RGB(GetRValue(clr) * 75 / 100, GetGValue(clr) * 75 / 100, GetBValue(clr) * 75 / 100);
    EXPECT_EQ(DrawnPixel(pIcon->GetShadowIcon(), 2, 2), clrShadow);
    EXPECT_EQ(DrawnPixel(pIcon->GetShadowIcon(), 12, 2, RGB(0, 255, 0)), RGB(0, 255, 0));

    // L = (0.299 x 100 + 0.587 x 150 + 0.114 x 200) / 255 = 0.55; 255 x sqrt(L) = 189.
    EXPECT_EQ(DrawnPixel(pIcon->GetDisabledIcon(), 2, 2), RGB(189, 189, 189));
    EXPECT_EQ(DrawnPixel(pIcon->GetDisabledIcon(), 12, 2), RGB(0, 0, 255));

    // Silhouette in one colour; alpha images are not drawn this way.
    Canvas canvas(16, 16, RGB(255, 255, 255));
    pIcon->DrawMono(canvas.DC(), CPoint(0, 0), pIcon->GetIcon(), 16, 16, RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(12, 3), RGB(255, 255, 255));
}

TEST(ImageManager, AlphaStripIsSplitAmongTheCommands)
{
    // Five 16-pixel images, image i filled with grey level 40 x (i + 1).
    HBITMAP hStrip = MakeBitmap32(80, 16, [](int x, int) {
        BYTE v = (BYTE)(40 * (x / 16 + 1));
        return Bgra(v, v, v, 255);
    });
    CBitmap bmp;
    bmp.Attach(hStrip);

    CQKVImageManager manager;
    const UINT ids[] = {1, 0, 2};
    ASSERT_TRUE(manager.SetIconsFromBitmap(bmp, ids, 3, 16, 16, qkvImageNormal, TRUE));
    EXPECT_EQ(AlphaPixel(manager.GetImage(1, 16)->GetIcon(), 4, 4), Bgra(40, 40, 40, 255));
    EXPECT_EQ(AlphaPixel(manager.GetImage(2, 16)->GetIcon(), 4, 4), Bgra(80, 80, 80, 255));
    EXPECT_EQ(manager.GetIconSet(0), (CQKVImageManagerIconSet*)NULL);

    // With as many ids as images, a 0 keeps its image: the next id gets the one after it.
    const UINT exact[] = {11, 0, 12, 13, 14};
    ASSERT_TRUE(manager.SetIconsFromBitmap(bmp, exact, 5, 16, 16, qkvImageNormal, TRUE));
    EXPECT_EQ(AlphaPixel(manager.GetImage(12, 16)->GetIcon(), 4, 4), Bgra(120, 120, 120, 255));
    EXPECT_EQ(AlphaPixel(manager.GetImage(14, 16)->GetIcon(), 4, 4), Bgra(200, 200, 200, 255));

    // 80 is not a multiple of 24; a width of 0 without a count says nothing.
    EXPECT_FALSE(manager.SetIconsFromBitmap(bmp, ids, 3, 24, 16, qkvImageNormal, TRUE));
    EXPECT_FALSE(manager.SetIconsFromBitmap(bmp, NULL, 0, 0, 0, qkvImageNormal, TRUE));

    // Width and height 0 with a count: the width is the strip's width / count.
    const UINT two[] = {21, 22};
    ASSERT_TRUE(manager.SetIconsFromBitmap(bmp, two, 2, 0, 0, qkvImageNormal, TRUE));
    EXPECT_EQ(manager.GetImage(22, 0)->GetWidth(), 40);
}

TEST(ImageManager, OpaqueStripGoesThroughAnImageListWithItsMaskColour)
{
    // Three 16-pixel images; magenta (the top-left pixel) is transparent.
    HBITMAP hStrip = MakeBitmap32(48, 16, [](int x, int y) {
        if (x % 16 == 0 || y == 0)
            return Bgra(255, 0, 255, 0);
        return x < 16 ? Bgra(255, 0, 0, 0) : x < 32 ? Bgra(0, 255, 0, 0) : Bgra(0, 0, 128, 0);
    });
    CBitmap bmp;
    bmp.Attach(hStrip);

    CQKVImageManager manager;
    const UINT ids[] = {7, 8, 9};
    ASSERT_TRUE(manager.SetIconsFromBitmap(bmp, ids, 3, 16, 16, qkvImageNormal, FALSE));
    CQKVImageManagerIcon* pIcon = manager.GetImage(8, 16);
    ASSERT_TRUE(pIcon != NULL);
    EXPECT_FALSE(pIcon->IsAlpha());
    EXPECT_EQ(DrawnPixel(pIcon->GetIcon(), 5, 5), RGB(0, 255, 0));
    EXPECT_EQ(DrawnPixel(pIcon->GetIcon(), 0, 5, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(DrawnPixel(manager.GetImage(9, 16)->GetIcon(), 5, 5), RGB(0, 0, 128));

    EXPECT_FALSE(manager.SetIconsFromImageList(NULL, ids, 3));
}

TEST(ImageManager, SharedStripReusesFreedSlotsAndEmptiesWhenAllAreFree)
{
    CQKVImageManager manager;
    CQKVImageManagerResource* pResource = manager.GetResource(CSize(16, 16));
    ASSERT_TRUE(pResource != NULL);
    EXPECT_EQ(manager.GetResource(CSize(16, 16)), pResource);

    HBITMAP hBitmap = AlphaSquare(16);
    CQKVImageManagerIconHandle hSource(hBitmap);
    HBITMAP hWrongSize = AlphaSquare(8);
    EXPECT_EQ(pResource->Add(CQKVImageManagerIconHandle(hWrongSize)), (QKV_IMAGERESOURCE_INFO*)NULL);
    ::DeleteObject(hWrongSize);

    QKV_IMAGERESOURCE_INFO* p0 = pResource->Add(hSource);
    QKV_IMAGERESOURCE_INFO* p1 = pResource->Add(hSource);
    QKV_IMAGERESOURCE_INFO* p2 = pResource->Add(hSource);
    ASSERT_TRUE(p0 && p1 && p2);
    EXPECT_EQ(p2->rc.left, 32);
    EXPECT_EQ(pResource->GetUsedWidth(), 48);
    EXPECT_TRUE(p0->bAlpha);

    // Growing kept the earlier slots' pixels.
    CQKVImageManagerIconHandle hExtracted;
    pResource->CreateIcon(hExtracted, p0);
    EXPECT_EQ(DibPixel(hExtracted.GetBitmap(), 0, 0), HALF_ORANGE_PRE);

    pResource->Clear(p1);
    EXPECT_EQ(pResource->GetFreeCount(), 1);
    QKV_IMAGERESOURCE_INFO* pReused = pResource->Add(hSource);
    EXPECT_EQ(pReused->rc.left, 16);
    EXPECT_EQ(pResource->GetUsedWidth(), 48);

    pResource->Clear(p0);
    pResource->Clear(pReused);
    EXPECT_NE(pResource->GetColorStrip(), (HBITMAP)NULL);
    pResource->Clear(p2);
    EXPECT_EQ(pResource->GetColorStrip(), (HBITMAP)NULL);
    EXPECT_EQ(pResource->GetMaskStrip(), (HBITMAP)NULL);
    EXPECT_EQ(pResource->GetUsedWidth(), 0);

    QKV_IMAGERESOURCE_INFO* pFresh = pResource->Add(hSource);
    ASSERT_TRUE(pFresh != NULL);
    EXPECT_EQ(pFresh->rc.left, 0);
    pResource->Clear(pFresh);
    ::DeleteObject(hBitmap);

    // Icons hold their images in the manager's strips, and give them back when they go.
    AddAlphaIcon(manager, 1, 16);
    AddAlphaIcon(manager, 2, 16);
    EXPECT_EQ(pResource->GetUsedCount(), 2);
    EXPECT_TRUE(manager.GetImage(1, 16)->GetIcon().GetResourceInfo() != NULL);
    manager.GetIconSet(1)->RemoveAll();
    EXPECT_EQ(pResource->GetUsedCount(), 1);
}

TEST(ImageManager, HeldIconsKeepTheirSlotsWhenTheManagerLetsGo)
{
    // An icon held elsewhere (a markup caption showing a command icon) outlives the manager's icons:
    // emptied, reloaded from an archive, or destroyed, the manager may not free the slot it draws from.
    CMemFile saved;
    {
        CQKVImageManager other;
        AddAlphaIcon(other, 7, 16);
        CArchive ar(&saved, CArchive::store);
        other.Serialize(ar);
        ar.Close();
    }
    struct
    {
        const char* pszWay;
        std::function<void(CQKVImageManager*&)> fnLetGo;
    } cases[] = {
        {"RemoveAll", [](CQKVImageManager*& pManager) { pManager->RemoveAll(); }},
        {"a load", [&](CQKVImageManager*& pManager) {
             saved.SeekToBegin();
             CArchive ar(&saved, CArchive::load);
             pManager->Serialize(ar);
             ar.Close();
             ASSERT_TRUE(pManager->GetImage(7, 16) != NULL);
         }},
        {"the destructor", [](CQKVImageManager*& pManager) {
             delete pManager;
             pManager = NULL;
         }},
    };
    for (const auto& c : cases)
    {
        CQKVImageManager* pManager = new CQKVImageManager;
        AddAlphaIcon(*pManager, 1, 16);
        CQKVImageManagerIcon* pIcon = pManager->GetImage(1, 16);
        ASSERT_TRUE(pIcon != NULL);
        pIcon->InternalAddRef();
        HBITMAP hStrip = pManager->LookupResource(CSize(16, 16))->GetColorStrip();
        ASSERT_EQ(OBJ_BITMAP, (int)::GetObjectType(hStrip));

        c.fnLetGo(pManager);
        EXPECT_TRUE(pIcon->IsAlpha()) << c.pszWay;
        Canvas target(16, 16, RGB(0, 0, 200));
        pIcon->DrawAtPoint(target.DC(), CPoint(0, 0));
        EXPECT_EQ(target.Pixel(5, 5), RGB(255, 255, 255)) << c.pszWay;
        EXPECT_NEAR(GetRValue(target.Pixel(0, 0)), 100, 1) << c.pszWay;
        // Its generated images no longer go to the manager's strips.
        EXPECT_FALSE(pIcon->GetFadedIcon().IsEmpty()) << c.pszWay;
        EXPECT_EQ(OBJ_BITMAP, (int)::GetObjectType(hStrip)) << c.pszWay;

        pIcon->InternalRelease();
        EXPECT_EQ(0, (int)::GetObjectType(hStrip)) << c.pszWay << ": the strips go with the last slot";
        delete pManager;
    }
}

TEST(ImageManager, DrawsAlphaImagesBlendedAndClipsRowsAboveTheTop)
{
    // Row r of the image is opaque grey 10 x r.
    HBITMAP hBitmap = MakeBitmap32(16, 16, [](int, int y) { return Bgra(10 * y, 10 * y, 10 * y, 255); });
    CQKVImageManagerIconHandle hImage(hBitmap);
    Canvas canvas(16, 16, RGB(0, 0, 255));
    hImage.Draw(canvas.DC(), CPoint(0, -4), 16, 16);
    EXPECT_EQ(canvas.Pixel(3, 0), RGB(40, 40, 40));
    EXPECT_EQ(canvas.Pixel(3, 11), RGB(150, 150, 150));
    EXPECT_EQ(canvas.Pixel(3, 12), RGB(0, 0, 255));
    ::DeleteObject(hBitmap);

    // Through the manager's strip: premultiplied over the background.
    CQKVImageManager manager;
    AddAlphaIcon(manager, 1, 16);
    CQKVImageManagerIcon* pIcon = manager.GetImage(1, 16);
    Canvas target(16, 16, RGB(0, 0, 200));
    pIcon->DrawAtPoint(target.DC(), CPoint(0, 0));
    // 100 + 0 x 127/255, 50 + 0, 25 + 200 x 127 / 255
    COLORREF clr = target.Pixel(0, 0);
    EXPECT_NEAR(GetRValue(clr), 100, 1);
    EXPECT_NEAR(GetGValue(clr), 50, 1);
    EXPECT_NEAR(GetBValue(clr), 25 + 200 * 127 / 255, 1);
    EXPECT_EQ(target.Pixel(5, 5), RGB(255, 255, 255));
}

TEST(ImageManager, MirrorsWhenTheDrawingDirectionSaysSo)
{
    CQKVImageManager manager;
    HICON hIcon = MakeMaskedIcon(16, 16, [](int, int) { return true; },
                                 [](int x, int) { return x < 4 ? RGB(255, 0, 0) : RGB(0, 255, 0); });
    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hIcon), 1, 16, 16));
    ::DestroyIcon(hIcon);
    CQKVImageManagerIcon* pIcon = manager.GetImage(1, 16);

    Canvas canvas(16, 16, RGB(0, 0, 0));
    EXPECT_FALSE(manager.IsDrawReverted(canvas.DC()));
    pIcon->DrawAtPoint(canvas.DC(), CPoint(0, 0));
    EXPECT_EQ(canvas.Pixel(0, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(15, 5), RGB(0, 255, 0));

    manager.SetDrawReverted(1);
    EXPECT_TRUE(manager.IsDrawReverted(canvas.DC()));
    canvas.Fill(RGB(0, 0, 0));
    pIcon->DrawAtPoint(canvas.DC(), CPoint(0, 0));
    EXPECT_EQ(canvas.Pixel(0, 5), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(15, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(12, 5), RGB(255, 0, 0));

    manager.SetDrawReverted(0);
    EXPECT_FALSE(manager.IsDrawReverted(canvas.DC()));
}

TEST(ImageManager, CompositedIconKeepsTheBackgroundWhereItIsTransparent)
{
    CQKVImageManager manager;
    manager.SetUseResources(FALSE);
    HICON hIcon = MakeMaskedIcon(16, 16, [](int x, int) { return x < 8; },
                                 [](int, int) { return RGB(200, 10, 10); });
    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hIcon), 1, 16, 16));
    ::DestroyIcon(hIcon);
    CQKVImageManagerIcon* pIcon = manager.GetImage(1, 16);
    EXPECT_TRUE(pIcon->GetIcon().GetIcon() != NULL);   // a private copy, not a strip slot
    EXPECT_EQ(pIcon->GetIcon().GetResourceInfo(), (QKV_IMAGERESOURCE_INFO*)NULL);

    pIcon->m_bDrawComposited = TRUE;
    Canvas canvas(16, 16, RGB(0, 100, 0));
    pIcon->Draw(canvas.DC(), CPoint(0, 0), pIcon->GetIcon(), 0, 0);
    EXPECT_EQ(canvas.Pixel(2, 2), RGB(200, 10, 10));
    EXPECT_EQ(canvas.Pixel(12, 2), RGB(0, 100, 0));

    // Scaled drawing: width 8 keeps the proportions (height 8).
    canvas.Fill(RGB(0, 100, 0));
    pIcon->m_bDrawComposited = FALSE;
    pIcon->DrawSized(canvas.DC(), CPoint(0, 0), 8, 0);
    EXPECT_EQ(canvas.Pixel(1, 1), RGB(200, 10, 10));
    EXPECT_EQ(canvas.Pixel(6, 6), RGB(0, 100, 0));
    EXPECT_EQ(canvas.Pixel(1, 10), RGB(0, 100, 0));
}

namespace
{
// The silhouette as the system draws it: the image over white, then the brush wherever the result
// is not white.
void DrawMonoReference(CQKVImageManagerIconHandle& h, HDC hdc, int cx, int cy, COLORREF clr)
{
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hdc, cx, cy);
    CDC dcMem;
    dcMem.Attach(::CreateCompatibleDC(hdc));
    HGDIOBJ hOld = ::SelectObject(dcMem, hBitmap);
    RECT rc = {0, 0, cx, cy};
    ::FillRect(dcMem, &rc, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    h.Draw(&dcMem, CPoint(0, 0), cx, cy);
    ::SelectObject(dcMem, hOld);
    ::DeleteDC(dcMem.Detach());
    HBRUSH hBrush = ::CreateSolidBrush(clr);
    ::DrawState(hdc, hBrush, NULL, (LPARAM)hBitmap, 0, 0, 0, cx, cy, DST_BITMAP | DSS_MONO);
    ::DeleteObject(hBrush);
    ::DeleteObject(hBitmap);
}

// Pixels where the silhouette drawn by the image manager differs from the system's, on a striped
// background so that both the painted and the untouched pixels are compared.
int MonoMismatches(CQKVImageManagerIcon* pIcon, int size, COLORREF clr)
{
    Canvas drawn(size, size, RGB(0, 0, 0)), expected(size, size, RGB(0, 0, 0));
    for (int y = 0; y < size; y += 2)
    {
        drawn.DC()->FillSolidRect(0, y, size, 1, RGB(10, 200, 30));
        expected.DC()->FillSolidRect(0, y, size, 1, RGB(10, 200, 30));
    }
    pIcon->DrawMono(drawn.DC(), CPoint(0, 0), pIcon->GetIcon(), size, size, clr);
    DrawMonoReference(pIcon->GetIcon(), expected.DC()->GetSafeHdc(), size, size, clr);
    int nMismatches = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            nMismatches += drawn.Pixel(x, y) != expected.Pixel(x, y);
    return nMismatches;
}
}   // namespace

TEST(ImageManager, MonoSilhouetteMatchesTheSystemsAndFollowsANewImage)
{
    // Left half opaque with one white pixel (which stays unpainted), right half transparent.
    HICON hLeft = MakeMaskedIcon(
        16, 16, [](int x, int) { return x < 8; },
        [](int x, int y) { return x == 3 && y == 3 ? RGB(255, 255, 255) : RGB(100, 150, 200); });
    CQKVImageManager manager;
    ASSERT_TRUE(manager.SetIconFromHandle(CQKVImageManagerIconHandle(hLeft), 4, 16, 16));
    ::DestroyIcon(hLeft);
    CQKVImageManagerIcon* pIcon = manager.GetImage(4, 16);
    ASSERT_TRUE(pIcon != NULL);

    // Twice per size: the second drawing comes from what the first one kept.
    for (int size : {16, 16, 24, 24, 16})
        EXPECT_EQ(MonoMismatches(pIcon, size, RGB(255, 0, 0)), 0) << size;
    EXPECT_EQ(MonoMismatches(pIcon, 16, RGB(0, 0, 90)), 0);
    // Mirrored images give a mirrored silhouette, and back.
    for (int nReverted : {1, 0})
    {
        manager.SetDrawReverted(nReverted);
        EXPECT_EQ(MonoMismatches(pIcon, 16, RGB(255, 0, 0)), 0) << nReverted;
    }

    // A new picture in place of the old one must not show the old silhouette.
    HICON hRight = MakeMaskedIcon(
        16, 16, [](int x, int) { return x >= 8; }, [](int, int) { return RGB(40, 40, 40); });
    pIcon->SetIcon(CQKVImageManagerIconHandle(hRight));
    Canvas canvas(16, 16, RGB(255, 255, 255));
    pIcon->DrawMono(canvas.DC(), CPoint(0, 0), pIcon->GetIcon(), 16, 16, RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 5), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(12, 5), RGB(255, 0, 0));
    EXPECT_EQ(MonoMismatches(pIcon, 16, RGB(255, 0, 0)), 0);

    // The same through the handle itself.
    pIcon->GetIcon().SetIcon(hRight);   // owned by the handle from now on
    HICON hTop = MakeMaskedIcon(
        16, 16, [](int, int y) { return y < 8; }, [](int, int) { return RGB(40, 40, 40); });
    pIcon->DrawMono(canvas.DC(), CPoint(0, 0), pIcon->GetIcon(), 16, 16, RGB(255, 0, 0));
    pIcon->GetIcon().SetIcon(hTop);
    canvas.Fill(RGB(255, 255, 255));
    pIcon->DrawMono(canvas.DC(), CPoint(0, 0), pIcon->GetIcon(), 16, 16, RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(12, 3), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(12, 12), RGB(255, 255, 255));
}
