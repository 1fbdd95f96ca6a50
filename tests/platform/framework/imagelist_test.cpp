// CImageList: building lists from bitmaps and icons, drawing images into a DIB and the handle map.
#include <framework/ImageList.h>
#include <framework/Gdi.h>
#include <framework/ModuleState.h>

#include <gtest/gtest.h>

namespace
{
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);

// A top-down 32-bit DIB section in a memory CDC.
struct DibDC
{
    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld = nullptr;
    DWORD* pBits = nullptr;
    int cx;

    DibDC(int width, int height, COLORREF fill) : cx(width)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* pv = nullptr;
        bitmap.Attach(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pv, nullptr, 0));
        pBits = static_cast<DWORD*>(pv);
        dc.CreateCompatibleDC(nullptr);
        pOld = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~DibDC() { dc.SelectObject(pOld); }
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        DWORD v = pBits[y * cx + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

// A 32 x 16 strip: image 0 red with a magenta 4 x 4 corner, image 1 blue.
void MakeStrip(CBitmap& strip)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    HDC hScreen = ::GetDC(nullptr);
    strip.Attach(::CreateCompatibleBitmap(hScreen, 32, 16));
    ::ReleaseDC(nullptr, hScreen);
    CBitmap* pOld = screen.SelectObject(&strip);
    screen.FillSolidRect(0, 0, 16, 16, kRed);
    screen.FillSolidRect(0, 0, 4, 4, kMagenta);
    screen.FillSolidRect(16, 0, 16, 16, kBlue);
    screen.SelectObject(pOld);
}
} // namespace

TEST(CImageListTest, AddDrawRemoveAndCount)
{
    CImageList list;
    EXPECT_EQ(0, list.GetImageCount());  // no list yet
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    EXPECT_EQ(0, list.GetImageCount());

    CBitmap strip;
    MakeStrip(strip);
    EXPECT_EQ(0, list.Add(&strip, kMagenta));  // index of the first new image
    EXPECT_EQ(2, list.GetImageCount());
    int cx = 0, cy = 0;
    EXPECT_TRUE(list.GetIconSize(cx, cy));
    EXPECT_EQ(16, cx);
    EXPECT_EQ(16, cy);
    IMAGEINFO info = {};
    EXPECT_TRUE(list.GetImageInfo(1, &info));
    EXPECT_EQ(16, info.rcImage.right - info.rcImage.left);
    EXPECT_NE(nullptr, info.hbmMask);

    // Drawn transparently, the masked corner shows the background.
    DibDC d(40, 20, kGreen);
    EXPECT_TRUE(list.Draw(&d.dc, 0, CPoint(2, 2), ILD_TRANSPARENT));
    EXPECT_TRUE(list.Draw(&d.dc, 1, CPoint(20, 2), ILD_NORMAL));
    EXPECT_EQ(kGreen, d.At(3, 3));    // masked corner
    EXPECT_EQ(kRed, d.At(8, 8));
    EXPECT_EQ(kRed, d.At(17, 17));
    EXPECT_EQ(kGreen, d.At(18, 18));  // outside image 0
    EXPECT_EQ(kBlue, d.At(20, 2));
    EXPECT_EQ(kBlue, d.At(35, 17));
    EXPECT_EQ(kGreen, d.At(36, 10));

    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(1, list.GetImageCount());
    DibDC after(16, 16, kWhite);
    list.Draw(&after.dc, 0, CPoint(0, 0), ILD_NORMAL);
    EXPECT_EQ(kBlue, after.At(8, 8));  // the blue image moved to index 0
    EXPECT_FALSE(list.Remove(5));

    // Icons: extract one, add it back, replace with it.
    HICON hIcon = list.ExtractIcon(0);
    ASSERT_NE(nullptr, hIcon);
    EXPECT_EQ(1, list.Add(hIcon));
    EXPECT_EQ(2, list.GetImageCount());
    EXPECT_EQ(1, list.Replace(1, hIcon));
    ::DestroyIcon(hIcon);

    // Replace a bitmap image, then copy and swap within the list.
    CBitmap red;
    HDC hScreen = ::GetDC(nullptr);
    red.Attach(::CreateCompatibleBitmap(hScreen, 16, 16));
    ::ReleaseDC(nullptr, hScreen);
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap* pOld = mem.SelectObject(&red);
        mem.FillSolidRect(0, 0, 16, 16, kRed);
        mem.SelectObject(pOld);
    }
    EXPECT_TRUE(list.Replace(1, &red, nullptr));
    DibDC replaced(32, 16, kWhite);
    list.Draw(&replaced.dc, 0, CPoint(0, 0), ILD_NORMAL);
    list.Draw(&replaced.dc, 1, CPoint(16, 0), ILD_NORMAL);
    EXPECT_EQ(kBlue, replaced.At(8, 8));
    EXPECT_EQ(kRed, replaced.At(24, 8));
    EXPECT_TRUE(list.Copy(0, 1));  // ILCF_MOVE: image 1 copied over image 0
    list.Draw(&replaced.dc, 0, CPoint(0, 0), ILD_NORMAL);
    EXPECT_EQ(kRed, replaced.At(8, 8));
    EXPECT_EQ(2, list.GetImageCount());
}

TEST(CImageListTest, DuplicateBkColorAndDrawEx)
{
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 2));
    CBitmap strip;
    MakeStrip(strip);
    list.Add(&strip, kMagenta);

    EXPECT_EQ(CLR_NONE, list.SetBkColor(kWhite));
    EXPECT_EQ(kWhite, list.GetBkColor());

    CImageList copy;
    ASSERT_TRUE(copy.Create(&list));
    EXPECT_NE(list.m_hImageList, copy.m_hImageList);
    EXPECT_EQ(2, copy.GetImageCount());
    list.Remove(-1);  // removes all
    EXPECT_EQ(0, list.GetImageCount());
    EXPECT_EQ(2, copy.GetImageCount());

    // Drawing only part of an image.
    DibDC d(20, 20, kGreen);
    EXPECT_TRUE(copy.DrawEx(&d.dc, 1, CPoint(0, 0), CSize(5, 5), CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(kBlue, d.At(4, 4));
    EXPECT_EQ(kGreen, d.At(5, 5));
    EXPECT_TRUE(copy.DrawIndirect(&d.dc, 1, CPoint(10, 10), CSize(3, 3), CPoint(0, 0)));
    EXPECT_EQ(kBlue, d.At(12, 12));
    EXPECT_EQ(kGreen, d.At(13, 13));

    // The caller's parameter block gets this list and the right size filled in.
    IMAGELISTDRAWPARAMS params = {};
    params.i = 0;
    params.hdcDst = d.dc.m_hDC;
    params.x = 0;
    params.y = 10;
    params.cx = 16;
    params.cy = 10;
    params.rgbBk = CLR_NONE;
    params.fStyle = ILD_TRANSPARENT;
    EXPECT_TRUE(copy.DrawIndirect(&params));
    EXPECT_EQ(copy.m_hImageList, params.himl);
    EXPECT_EQ(kRed, d.At(8, 16));
    EXPECT_EQ(kGreen, d.At(1, 11));  // the magenta corner is masked out

    EXPECT_TRUE(copy.SetOverlayImage(0, 1));
    EXPECT_TRUE(copy.SetIconSize(8, 8));  // empties the list
    EXPECT_EQ(0, copy.GetImageCount());
}

TEST(CImageListTest, HandleMapAndNullSafety)
{
    CImageList* volatile pNull = nullptr;
    EXPECT_EQ(nullptr, pNull->GetSafeHandle());
    EXPECT_EQ(nullptr, (HIMAGELIST)*pNull);

    HIMAGELIST hList = ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
    CImageList* pTemp = CImageList::FromHandle(hList);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_EQ(hList, pTemp->m_hImageList);
    EXPECT_EQ(pTemp, CImageList::FromHandle(hList));
    EXPECT_EQ(nullptr, CImageList::FromHandlePermanent(hList));
    AfxDeleteTempMaps();
    EXPECT_EQ(0, ImageList_GetImageCount(hList));  // still a working list
    EXPECT_TRUE(ImageList_SetImageCount(hList, 3));

    {
        CImageList owner;
        ASSERT_TRUE(owner.Attach(hList));
        EXPECT_EQ(&owner, CImageList::FromHandle(hList));
        EXPECT_EQ(&owner, CImageList::FromHandlePermanent(hList));
        EXPECT_EQ(3, owner.GetImageCount());
        EXPECT_EQ(hList, owner.Detach());
        EXPECT_EQ(nullptr, CImageList::FromHandlePermanent(hList));
    }
    EXPECT_EQ(3, ImageList_GetImageCount(hList));  // detached lists survive their object
    ImageList_Destroy(hList);

    CImageList empty;
    EXPECT_FALSE(empty.DeleteImageList());
    EXPECT_FALSE(empty.Create(54321u, 16, 0, CLR_NONE));  // no such bitmap resource
    EXPECT_EQ(nullptr, empty.m_hImageList);
}
