// GDI objects: ownership, the handle maps with their temporary wrappers, regions, fonts,
// bitmaps and palettes.
#include <framework/Gdi.h>
#include <framework/ImageList.h>
#include <framework/Menu.h>
#include <framework/ModuleState.h>

#include "../../../platform/framework/src/GdiHandleMap.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Counts how wrappers die, to check the map's clean-up without touching freed memory.
struct FakeWrapper
{
    // Totals kept in statics, because a wrapper's own memory is gone by the time the test asks how
    // it died.
    static int s_nDeleted;
    static int s_nDeletedWithHandle;
    void* m_h = nullptr;
    // A handle still set at this point means the map deleted the wrapper without clearing it
    // first. The second counter records exactly that, and the test expects it to stay at zero.
    ~FakeWrapper()
    {
        s_nDeleted++;
        if (m_h != nullptr)
            s_nDeletedWithHandle++;
    }
};
int FakeWrapper::s_nDeleted = 0;
int FakeWrapper::s_nDeletedWithHandle = 0;

// The map receives this and ClearFake as function pointers: this one runs when a handle has no
// wrapper yet, the other before a temporary wrapper is deleted.
FakeWrapper* CreateFake(void* h)
{
    FakeWrapper* p = new FakeWrapper;
    p->m_h = h;
    return p;
}
// Leaves the object alive; deleting it is the map's part. Without this step the destructor would
// count the wrapper as one that died with its handle.
void ClearFake(FakeWrapper* p)
{
    p->m_h = nullptr;
}
} // namespace

// Walks one map through its life: permanent and temporary lookups, letting go of a handle, the
// clean-up, removal of a permanent entry, and finally the map's own destruction.
TEST(GdiHandleMap, TemporaryWrappersAreClearedAndDeleted)
{
    // The counters are static, so they may still hold totals from an earlier run of the test in
    // the same process.
    FakeWrapper::s_nDeleted = FakeWrapper::s_nDeletedWithHandle = 0;
    // The handles are mere keys here. Nothing passes them to GDI or reads through them, so any
    // distinct non-null values do.
    void* const h1 = (void*)0x1000;
    void* const h2 = (void*)0x2000;
    void* const h3 = (void*)0x3000;
    // Declared outside the inner block so that it outlives the map; its own destructor then runs
    // after the last check and does not disturb the counts.
    FakeWrapper permanent;
    permanent.m_h = h3;
    {
        CGdiHandleMapT<FakeWrapper, void*> map(&CreateFake, &ClearFake);
        map.SetPermanent(h3, &permanent);
        EXPECT_EQ(&permanent, map.FromHandle(h3));
        // Null yields null and creates no wrapper. The temporary count of 2 below would be 3 if it
        // did.
        EXPECT_EQ(nullptr, map.FromHandle(nullptr));

        FakeWrapper* p1 = map.FromHandle(h1);
        ASSERT_NE(nullptr, p1);
        EXPECT_EQ(h1, p1->m_h);
        // A repeated lookup finds the existing temporary, so pointers for one handle compare equal
        // until the clean-up.
        EXPECT_EQ(p1, map.FromHandle(h1));
        FakeWrapper* p2 = map.FromHandle(h2);
        EXPECT_NE(p1, p2);
        EXPECT_EQ(2u, map.GetTemporaryCount());

        // A temporary wrapper that lets go of its handle no longer answers for it, but lives
        // until the clean-up because callers may still hold it.
        map.RemoveHandle(h2, p2);
        // Cleared by hand, since RemoveHandle concerns the map's entry. From here p2 is a wrapper
        // without a handle, and the next lookup of h2 has to create a fresh one.
        p2->m_h = nullptr;
        FakeWrapper* p2b = map.FromHandle(h2);
        EXPECT_NE(p2, p2b);
        // The three are p1, the released p2 and its successor p2b: a released wrapper still counts
        // until DeleteTemp.
        EXPECT_EQ(3u, map.GetTemporaryCount());
        EXPECT_EQ(0, FakeWrapper::s_nDeleted);

        // p1, p2 and p2b dangle after this call. Three deletions and none with a handle show that
        // p1 and p2b were cleared before they were deleted; p2 was already empty.
        map.DeleteTemp();
        EXPECT_EQ(3, FakeWrapper::s_nDeleted);
        EXPECT_EQ(0, FakeWrapper::s_nDeletedWithHandle);
        EXPECT_EQ(0u, map.GetTemporaryCount());
        EXPECT_EQ(&permanent, map.FromHandle(h3));

        // Removing a permanent entry for another object leaves the entry alone.
        FakeWrapper other;
        // The object is compared as well as the handle, so a wrapper that never owned the entry
        // cannot remove the owner's.
        map.RemoveHandle(h3, &other);
        EXPECT_EQ(&permanent, map.LookupPermanent(h3));
        map.RemoveHandle(h3, &permanent);
        EXPECT_EQ(nullptr, map.LookupPermanent(h3));

        // Makes one new temporary, left in place on purpose for the map's destructor to collect.
        map.FromHandle(h1);
        // Restarts the count so that it covers just the deaths at the end of this block. Locals
        // die in reverse order: `other` first, then the map with its one temporary, which makes 2.
        FakeWrapper::s_nDeleted = 0;
    }
    // The map's end (the thread's end) deletes what is left, never the permanent object.
    EXPECT_EQ(1 + 1, FakeWrapper::s_nDeleted);  // the temporary, and `other` going out of scope
    // The handle is still set, so the map's end did not run the clear function on the permanent
    // object either.
    EXPECT_EQ(h3, permanent.m_h);
}

TEST(CGdiObjectTest, OwnershipAttachDetachAndNullSafety)
{
    CGdiObject* volatile pNull = nullptr;
    EXPECT_EQ(nullptr, pNull->GetSafeHandle());
    CPen* volatile pNullPen = nullptr;
    EXPECT_EQ(nullptr, (HPEN)*pNullPen);

    // Kept outside the block because the check that the GDI object is gone has to run after the
    // CBrush has been destroyed.
    HGDIOBJ hBrush;
    {
        CBrush brush(RGB(1, 2, 3));
        hBrush = brush.m_hObject;
        EXPECT_EQ((DWORD)OBJ_BRUSH, brush.GetObjectType());
        // The constructor registered the brush as the permanent wrapper of its handle, so both the
        // base and the typed lookup return the object itself and not a temporary.
        EXPECT_EQ(&brush, CGdiObject::FromHandle(hBrush));
        EXPECT_EQ(&brush, CBrush::FromHandle((HBRUSH)hBrush));
    }
    EXPECT_EQ(0u, ::GetObjectType(hBrush));  // the owner deleted it

    CPen pen;
    // An empty wrapper has nothing to delete and reports FALSE. The wrapper stays usable, as
    // CreatePen shows next.
    EXPECT_FALSE(pen.DeleteObject());
    EXPECT_EQ(0u, pen.GetObjectType());
    EXPECT_TRUE(pen.CreatePen(PS_DASH, 1, RGB(9, 8, 7)));
    // Detach hands the handle to the caller: the wrapper becomes empty, yet the GDI pen lives on,
    // and from here the test must see to its deletion.
    HGDIOBJ hPen = pen.Detach();
    EXPECT_EQ(nullptr, pen.m_hObject);
    EXPECT_EQ((DWORD)OBJ_PEN, ::GetObjectType(hPen));
    // Detach also took the pen out of the map, so this lookup has to build a temporary wrapper
    // around the same handle.
    CGdiObject* pTemp = CGdiObject::FromHandle(hPen);
    ASSERT_NE(&pen, pTemp);
    EXPECT_EQ(hPen, pTemp->m_hObject);
    // A temporary wrapper for this handle still exists. The lookup after Attach must nevertheless
    // return the new owner, so the permanent entry takes precedence.
    ASSERT_TRUE(pen.Attach(hPen));
    EXPECT_EQ(&pen, CGdiObject::FromHandle(hPen));
    // Ownership is back with the wrapper, so this destroys the GDI pen and also empties the
    // member. A handle left behind would be deleted a second time by the destructor.
    EXPECT_TRUE(pen.DeleteObject());
    EXPECT_EQ(0u, ::GetObjectType(hPen));
    EXPECT_EQ(nullptr, pen.m_hObject);
    // Drops the temporary made above, whose handle no longer exists. GDI may reuse a handle value,
    // and a stale wrapper must not answer for the new object. pTemp is invalid from here on.
    AfxDeleteTempMaps();

    CBrush stock;
    // A stock object is shared by the process, so the wrapper holds the very handle that
    // GetStockObject returns, not a copy.
    EXPECT_TRUE(stock.CreateStockObject(GRAY_BRUSH));
    EXPECT_EQ(::GetStockObject(GRAY_BRUSH), stock.m_hObject);
    CBrush sys;
    EXPECT_TRUE(sys.CreateSysColorBrush(COLOR_WINDOW));
    LOGBRUSH lb = {};
    // On success the return value is the number of bytes written, so a full LOGBRUSH is expected.
    EXPECT_EQ((int)sizeof(lb), sys.GetLogBrush(&lb));
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), lb.lbColor);
}

// Makes one raw handle of several GDI kinds, looks them up through the base class, and checks that
// the wrapper created has the matching runtime class and does not delete the handle when it goes.
TEST(CGdiObjectTest, TemporaryWrappersHaveTheHandlesClassAndSpareTheHandle)
{
    struct Case
    {
        HGDIOBJ h;
        CRuntimeClass* pClass;
    };
    HPEN hPen = ::CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    LOGBRUSH lb = {BS_SOLID, RGB(2, 2, 2), 0};
    // A geometric pen has the GDI type OBJ_EXTPEN instead of OBJ_PEN. Having both pens in the
    // table checks that both types lead to CPen.
    HPEN hExtPen = ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &lb, 0, nullptr);
    HBRUSH hBrush = ::CreateSolidBrush(RGB(3, 3, 3));
    HFONT hFont = ::CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    HBITMAP hBitmap = ::CreateBitmap(4, 4, 1, 1, nullptr);
    HRGN hRgn = ::CreateRectRgn(0, 0, 3, 3);
    // The structure has room for one palette entry, which matches the count of 1, so no extra
    // storage is needed.
    LOGPALETTE pal = {0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE hPal = ::CreatePalette(&pal);
    const Case cases[] = {
        {hPen, RUNTIME_CLASS(CPen)},       {hExtPen, RUNTIME_CLASS(CPen)},   {hBrush, RUNTIME_CLASS(CBrush)},
        {hFont, RUNTIME_CLASS(CFont)},     {hBitmap, RUNTIME_CLASS(CBitmap)}, {hRgn, RUNTIME_CLASS(CRgn)},
        {hPal, RUNTIME_CLASS(CPalette)},
    };
    for (const Case& c : cases)
    {
        CGdiObject* p = CGdiObject::FromHandle(c.h);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.h, p->m_hObject);
        // The lookup goes through CGdiObject, so the class can come only from the handle's type.
        // The class name in the message tells which case failed.
        EXPECT_TRUE(p->IsKindOf(c.pClass)) << c.pClass->m_lpszClassName;
        EXPECT_EQ(p, CGdiObject::FromHandle(c.h));
    }
    EXPECT_EQ(nullptr, CGdiObject::FromHandle(nullptr));
    // The loop has already created a wrapper for this handle. The typed lookup gives access to
    // CFont's own calls, and the height of -12 read back proves that they reach the real font.
    CFont* pFont = CFont::FromHandle(hFont);
    LOGFONT lf = {};
    EXPECT_EQ((int)sizeof(lf), pFont->GetLogFont(&lf));
    EXPECT_EQ(-12, lf.lfHeight);

    // Deletes the temporaries from the loop, so pFont must not be used below. The raw handles stay
    // with the test.
    AfxDeleteTempMaps();
    for (const Case& c : cases)
    {
        // GetObjectType returns 0 for a handle that no longer exists. The test created the handles
        // itself, so it deletes them once this check is done.
        EXPECT_NE(0u, ::GetObjectType(c.h)) << c.pClass->m_lpszClassName << " was destroyed";
        ::DeleteObject(c.h);
    }
}

// Looks up one handle from two threads. The second thread must not be given the first one's
// object, because the maps are kept per thread.
TEST(CGdiObjectTest, EachThreadHasItsOwnMap)
{
    CBrush owner(RGB(5, 6, 7));
    HGDIOBJ h = owner.m_hObject;
    // Results are carried out of the thread in locals. The wrapper may be gone once the thread
    // ends, so pSeen is later compared as an address and not followed.
    CGdiObject* pSeen = nullptr;
    HGDIOBJ hSeen = nullptr;
    // The handle is read inside the thread, while its wrapper still exists. The join comes before
    // the checks, so both locals are written by then and the thread's map has been torn down.
    std::thread([&] {
        pSeen = CGdiObject::FromHandle(h);
        hSeen = pSeen->m_hObject;
    }).join();
    // The other thread got a wrapper of its own, and its end spared the handle.
    EXPECT_NE(static_cast<CGdiObject*>(&owner), pSeen);
    EXPECT_EQ(h, hSeen);
    EXPECT_EQ((DWORD)OBJ_BRUSH, ::GetObjectType(h));
    // The owner's entry in this thread is unaffected by the other thread's lookup and clean-up.
    EXPECT_EQ(&owner, CGdiObject::FromHandle(h));
}

// Covers combining, copying, moving, hit tests, the data round trip and the shaped regions.
TEST(CRgnTest, CombineContainsAndCompare)
{
    // The box alone would not tell the modes apart. For OR, DIFF and XOR the outside point lies
    // within the bounding box but not in the region: (7,7) is in both a and b, so XOR drops it
    // although the box runs from (0,0) to (15,15).
    struct Case
    {
        int nMode;
        int nExpected;
        POINT inside;
        POINT outside;
        RECT box;
    };
    // a = (0,0)-(10,10), b = (5,5)-(15,15)
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}, {5, 5, 10, 10}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}, {0, 0, 15, 15}},
        {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}, {0, 0, 10, 10}},
        {RGN_XOR, COMPLEXREGION, {12, 12}, {7, 7}, {0, 0, 15, 15}},
    };
    CRgn a, b;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    CRect rcB(5, 5, 15, 15);
    ASSERT_TRUE(b.CreateRectRgnIndirect(&rcB));
    for (const Case& c : cases)
    {
        CRgn result;
        // CombineRgn writes into an existing region, so the target needs a handle first. An empty
        // rectangle serves, as its old contents are replaced.
        result.CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.nExpected, result.CombineRgn(&a, &b, c.nMode)) << c.nMode;
        EXPECT_TRUE(result.PtInRegion(c.inside)) << c.nMode;
        EXPECT_FALSE(result.PtInRegion(c.outside.x, c.outside.y)) << c.nMode;
        CRect box;
        result.GetRgnBox(&box);
        EXPECT_EQ(CRect(c.box), box) << c.nMode;
    }

    CRgn copy;
    // CopyRgn likewise needs a region that already exists as its target.
    copy.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(SIMPLEREGION, copy.CopyRgn(&a));
    EXPECT_TRUE(copy.EqualRgn(&a));
    // Moving the copy of a by (5,5) gives (5,5)-(15,15), which is exactly b.
    EXPECT_EQ(SIMPLEREGION, copy.OffsetRgn(5, 5));
    EXPECT_TRUE(copy.EqualRgn(&b));
    EXPECT_FALSE(copy.EqualRgn(&a));
    // Right and bottom edges are exclusive. The first probe stops at 5, just short of the region's
    // first pixel; the second reaches 6 and so covers pixel (5,5).
    CRect probe(0, 0, 5, 5), touching(0, 0, 6, 6);
    EXPECT_FALSE(copy.RectInRegion(&probe));
    EXPECT_TRUE(copy.RectInRegion(&touching));
    // Replaces the shape within the same handle. The new region (1,1)-(2,2) is the single pixel
    // (1,1), so (2,2) is already outside.
    copy.SetRectRgn(1, 1, 2, 2);
    EXPECT_TRUE(copy.PtInRegion(1, 1));
    EXPECT_FALSE(copy.PtInRegion(2, 2));

    // Region data round trip: the size query, then a region made from the data.
    int nSize = b.GetRegionData(nullptr, 0);
    // With no buffer the call returns the bytes needed. A non-empty region stores rectangles after
    // the header, so the size must exceed the header alone.
    ASSERT_GT(nSize, (int)sizeof(RGNDATAHEADER));
    std::vector<BYTE> data(nSize);
    EXPECT_EQ(nSize, b.GetRegionData((LPRGNDATA)data.data(), nSize));
    CRgn fromData;
    // The null first argument means no transformation, so the rebuilt region has to equal b
    // exactly.
    ASSERT_TRUE(fromData.CreateFromData(nullptr, nSize, (const RGNDATA*)data.data()));
    EXPECT_TRUE(fromData.EqualRgn(&b));

    CRgn ellipse, round, poly;
    EXPECT_TRUE(ellipse.CreateEllipticRgn(0, 0, 20, 10));
    EXPECT_TRUE(ellipse.PtInRegion(10, 5));
    EXPECT_FALSE(ellipse.PtInRegion(0, 0));
    EXPECT_TRUE(round.CreateRoundRectRgn(0, 0, 20, 20, 10, 10));
    EXPECT_FALSE(round.PtInRegion(0, 0));
    // The rounding cuts away the corner at (0,0), but the middle of the top edge still belongs to
    // the region.
    EXPECT_TRUE(round.PtInRegion(10, 0));
    POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_TRUE(poly.CreatePolygonRgn(tri, 3, ALTERNATE));
    // The slanted side runs along x + y = 10: the sum for (2,2) is 4 and lies inside, the sum for
    // (8,8) is 16 and lies beyond it.
    EXPECT_TRUE(poly.PtInRegion(2, 2));
    EXPECT_FALSE(poly.PtInRegion(8, 8));
}

// Point sizes come in tenths of a point and must turn into logical heights that suit the DC's
// mapping mode.
TEST(CFontTest, PointFontsFollowTheDCsMapping)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    int dpi = dc.GetDeviceCaps(LOGPIXELSY);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, L"Arial", &dc));
    LOGFONT lf = {};
    font.GetLogFont(&lf);
    // There are 720 tenths of a point to the inch. At 96 dpi a size of 120 gives 96 * 120 / 720 =
    // 16, stored as -16, since a negative height means character height.
    EXPECT_EQ(-::MulDiv(dpi, 120, 720), lf.lfHeight);
    EXPECT_STREQ(L"Arial", lf.lfFaceName);

    // Two device pixels per logical unit halve the logical height; the origin does not count.
    dc.SetMapMode(MM_ANISOTROPIC);
    // The extents take effect because the mode is already MM_ANISOTROPIC; in the fixed mapping
    // modes GDI ignores these calls.
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(2, 2);
    // Shifts the origin so that a conversion which treats the height as a position, not a
    // distance, would be off by the origin.
    dc.SetViewportOrg(100, 100);
    CFont scaled;
    ASSERT_TRUE(scaled.CreatePointFont(240, L"Arial", &dc));
    scaled.GetLogFont(&lf);
    // At 96 dpi, 240 is 32 device pixels, and at two pixels per unit that leaves a logical height
    // of 16.
    EXPECT_EQ(-::MulDiv(dpi, 240, 720) / 2, lf.lfHeight);

    // An upward y axis still gives a negative (character) height.
    dc.SetViewportExt(1, -1);
    LOGFONT in = {};
    // On input lfHeight is in tenths of a point, so 90 asks for 9 points, which is -12 at 96 dpi.
    // The other fields, such as the bold weight, must come through unchanged.
    in.lfHeight = 90;
    ::lstrcpy(in.lfFaceName, L"Arial");
    in.lfWeight = FW_BOLD;
    CFont upward;
    ASSERT_TRUE(upward.CreatePointFontIndirect(&in, &dc));
    upward.GetLogFont(&lf);
    EXPECT_EQ(-::MulDiv(dpi, 90, 720), lf.lfHeight);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);

    // Without a DC the screen's resolution is used.
    HDC hScreen = ::GetDC(nullptr);
    // Asked separately from the memory DC above, because this case is defined by the screen's own
    // value.
    int screenDpi = ::GetDeviceCaps(hScreen, LOGPIXELSY);
    ::ReleaseDC(nullptr, hScreen);
    CFont screen;
    ASSERT_TRUE(screen.CreatePointFont(100, L"Arial"));
    screen.GetLogFont(&lf);
    EXPECT_EQ(-::MulDiv(screenDpi, 100, 720), lf.lfHeight);
}

TEST(CBitmapTest, CreateQueryBitsAndDimension)
{
    CBitmap bmp;
    const BYTE bits[4 * 2] = {0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0};  // rows are WORD-aligned
    ASSERT_TRUE(bmp.CreateBitmap(8, 4, 1, 1, bits));
    BITMAP bm = {};
    EXPECT_EQ((int)sizeof(bm), bmp.GetBitmap(&bm));
    EXPECT_EQ(8, bm.bmWidth);
    EXPECT_EQ(4, bm.bmHeight);
    EXPECT_EQ(1, bm.bmBitsPixel);
    BYTE read[8] = {};
    // Eight one-bit pixels fill one byte and a padding byte brings the row to a WORD, so 4 rows of
    // 2 bytes make 8. Even indexes hold pixels: read[6] is the fourth row.
    EXPECT_EQ(8u, bmp.GetBitmapBits(sizeof(read), read));
    EXPECT_EQ(0xF0, read[0]);
    EXPECT_EQ(0x55, read[6]);
    const BYTE other[8] = {1, 0, 2, 0, 3, 0, 4, 0};
    EXPECT_EQ(8u, bmp.SetBitmapBits(sizeof(other), other));
    bmp.GetBitmapBits(sizeof(read), read);
    EXPECT_EQ(4, read[6]);

    // The setter returns the previous dimension, which is (0,0) for a new bitmap. This is a stored
    // note for the application's use and does not change the size in pixels.
    EXPECT_EQ(CSize(0, 0), bmp.SetBitmapDimension(30, 40));
    EXPECT_EQ(CSize(30, 40), bmp.GetBitmapDimension());

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap compatible;
    // Just the size is checked: a new memory DC has a monochrome bitmap selected, so the colour
    // depth says nothing about the screen.
    ASSERT_TRUE(compatible.CreateCompatibleBitmap(&dc, 5, 6));
    compatible.GetBitmap(&bm);
    EXPECT_EQ(5, bm.bmWidth);

    // A missing resource fails cleanly; a system bitmap loads.
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(54321));
    // After a failed load the wrapper stays empty, with no handle to delete.
    EXPECT_EQ(nullptr, missing.m_hObject);
    CBitmap oem;
    EXPECT_TRUE(oem.LoadOEMBitmap(32760));  // OBM_CHECK
    EXPECT_EQ((DWORD)OBJ_BITMAP, oem.GetObjectType());

    // A pattern brush from a bitmap.
    CBrush pattern(&bmp);
    LOGBRUSH lb = {};
    pattern.GetLogBrush(&lb);
    EXPECT_EQ((UINT)BS_PATTERN, lb.lbStyle);
}

TEST(CPaletteTest, EntriesAndNearestIndex)
{
    // LOGPALETTE declares a single entry, so the other three are placed directly behind it. The
    // structures leave no gap, and GDI reads all four as one array.
    struct
    {
        LOGPALETTE header;
        PALETTEENTRY more[3];
    } pal = {{0x300, 4, {{255, 0, 0, 0}}}, {{0, 255, 0, 0}, {0, 0, 255, 0}, {10, 20, 30, 0}}};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(&pal.header));
    EXPECT_EQ(4, palette.GetEntryCount());
    // Neither colour is in the palette exactly. (0,0,250) is closest to the pure blue at index 2,
    // and (12,20,28) to (10,20,30) at index 3.
    EXPECT_EQ(2u, palette.GetNearestPaletteIndex(RGB(0, 0, 250)));
    EXPECT_EQ(3u, palette.GetNearestPaletteIndex(RGB(12, 20, 28)));

    PALETTEENTRY entry = {1, 2, 3, 0};
    // Replaces one entry starting at index 1. The return value is the number of entries set, and
    // the reads below check that entry 0 kept its red.
    EXPECT_EQ(1u, palette.SetPaletteEntries(1, 1, &entry));
    PALETTEENTRY read[4] = {};
    EXPECT_EQ(4u, palette.GetPaletteEntries(0, 4, read));
    EXPECT_EQ(1, read[1].peRed);
    EXPECT_EQ(3, read[1].peBlue);
    EXPECT_EQ(255, read[0].peRed);
    EXPECT_TRUE(palette.ResizePalette(2));
    EXPECT_EQ(2, palette.GetEntryCount());

    CPalette halftone;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    EXPECT_TRUE(halftone.CreateHalftonePalette(&dc));
    // A lower bound is enough here, so the test does not depend on the exact number of entries.
    EXPECT_GT(halftone.GetEntryCount(), 8);
}

TEST(CPenTest, CreateFormsAndLogPen)
{
    CPen pen(PS_DOT, 1, RGB(10, 20, 30));
    LOGPEN lp = {};
    EXPECT_EQ((int)sizeof(lp), pen.GetLogPen(&lp));
    EXPECT_EQ((UINT)PS_DOT, lp.lopnStyle);
    EXPECT_EQ(RGB(10, 20, 30), lp.lopnColor);

    // The pen width is stored as a POINT of which GDI uses x alone; y is left at 0.
    LOGPEN in = {PS_SOLID, {3, 0}, RGB(1, 2, 3)};
    CPen indirect;
    ASSERT_TRUE(indirect.CreatePenIndirect(&in));
    indirect.GetLogPen(&lp);
    EXPECT_EQ(3, lp.lopnWidth.x);

    LOGBRUSH lb = {BS_SOLID, RGB(4, 5, 6), 0};
    CPen ext;
    ASSERT_TRUE(ext.ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, &lb));
    // GDI reports extended pens under a type of their own, though the wrapper is still a CPen.
    EXPECT_EQ((DWORD)OBJ_EXTPEN, ext.GetObjectType());
    // An EXTLOGPEN ends in a style array of variable length, so the buffer has 64 bytes to spare
    // beyond the fixed structure. The lambda lets the colour be read within a single expectation.
    EXPECT_EQ(RGB(4, 5, 6), [&] {
        BYTE buffer[sizeof(EXTLOGPEN) + 64] = {};
        ext.GetObject(sizeof(buffer), buffer);
        return ((EXTLOGPEN*)buffer)->elpColor;
    }());

    CBrush hatch(HS_CROSS, RGB(7, 8, 9));
    LOGBRUSH got = {};
    hatch.GetLogBrush(&got);
    EXPECT_EQ((UINT)BS_HATCHED, got.lbStyle);
    // For a hatched brush lbHatch holds the hatch style itself, while for other brush styles the
    // field can mean something else.
    EXPECT_EQ((ULONG_PTR)HS_CROSS, got.lbHatch);
}

// Bitmaps, menus and image lists load from the resource module. The test program has no
// resources of its own, so system modules stand in for the application's resources.
TEST(GdiResources, LoadFromTheResourceModule)
{
    HINSTANCE hUser = ::GetModuleHandle(L"user32.dll");
    HINSTANCE hComCtl = ::LoadLibrary(L"comctl32.dll");
    ASSERT_NE(nullptr, hUser);
    ASSERT_NE(nullptr, hComCtl);
    // Resets the resource handle on any way out, including the early return of a failed ASSERT.
    // Otherwise later tests would go on loading from a system module.
    struct RestoreResourceHandle
    {
        ~RestoreResourceHandle() { AfxSetResourceHandle(nullptr); }
    } restore;
    const UINT nCheckBitmap = 32760;  // OBM_CHECK
    // Loaded directly from user32 to learn the expected size, which therefore need not be written
    // into the test.
    HBITMAP hExpected = ::LoadBitmap(hUser, MAKEINTRESOURCE(nCheckBitmap));
    BITMAP expected = {};
    ::GetObject(hExpected, sizeof(expected), &expected);
    ::DeleteObject(hExpected);

    CBitmap bmp;
    // Has to run before the resource handle is switched: it shows that the later success comes
    // from the switch.
    EXPECT_FALSE(bmp.LoadBitmap(nCheckBitmap));  // not in the program itself
    AfxSetResourceHandle(hUser);
    ASSERT_TRUE(bmp.LoadBitmap(nCheckBitmap));
    BITMAP bm = {};
    bmp.GetBitmap(&bm);
    EXPECT_EQ(expected.bmWidth, bm.bmWidth);
    EXPECT_EQ(expected.bmHeight, bm.bmHeight);
    CBitmap mapped;
    EXPECT_TRUE(mapped.LoadMappedBitmap(nCheckBitmap));

    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(L"SYSMENU"));
    EXPECT_GT(menu.GetMenuItemCount(), 0u);

    // An image list cut from a toolbar strip: one image per 16 pixels.
    AfxSetResourceHandle(hComCtl);
    // Read raw first for the width and height that the image list is checked against. It must be
    // the same resource id that list.Create loads below.
    HBITMAP hStrip = ::LoadBitmap(hComCtl, MAKEINTRESOURCE(120));
    ASSERT_NE(nullptr, hStrip);
    ::GetObject(hStrip, sizeof(bm), &bm);
    ::DeleteObject(hStrip);
    CImageList list;
    ASSERT_TRUE(list.Create(120u, 16, 2, RGB(192, 192, 192)));
    // The count follows from the strip's width: 160 pixels, for instance, would give 10 images.
    // Their height is the full height of the strip.
    EXPECT_EQ(bm.bmWidth / 16, list.GetImageCount());
    int cx = 0, cy = 0;
    list.GetIconSize(cx, cy);
    EXPECT_EQ(16, cx);
    EXPECT_EQ(bm.bmHeight, cy);
}
