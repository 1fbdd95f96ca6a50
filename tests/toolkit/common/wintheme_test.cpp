// The uxtheme and dwmapi wrappers: unavailable results, forwarding through the entry-point tables,
// exceptions inside calls, the common-controls check and the reload of a moved UXTHEME.DLL.
#include "common/QKVWinThemeWrapper.h"

#include <vssym32.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A stand-in for uxtheme whose answers the tests choose.
struct FakeTheme
{
    // Returned as is by FakeIsThemeActive, so a test can switch styles on or off between two calls
    // on the same wrapper.
    BOOL bActive = FALSE;
    // Makes the open, close and colour fakes throw. FakeGetThemeInt ignores it and throws on any
    // call.
    BOOL bThrow = FALSE;
    // Counts opens that returned a handle. An open that throws or names NOSUCHCLASS leaves it
    // unchanged, and the next handle value is derived from it.
    int nOpened = 0;
    // Handles passed to the close fake, in call order, whichever wrapper they came from. Tests
    // read both the count and the positions.
    std::vector<HTHEME> closed;
    std::wstring strLastClass;
    HTHEME hLastColorTheme = NULL;
    int nLastPart = -1, nLastState = -1, nLastProp = -1;
};
// The entry points are plain function pointers without a context argument, so the fakes can reach
// their settings and records only through a global.
FakeTheme g_fake;

HTHEME WINAPI FakeOpenThemeData(HWND, LPCWSTR pszClassList)
{
    // Recorded before the throw and the NOSUCHCLASS check, so the name is known for failed opens
    // too.
    g_fake.strLastClass = pszClassList;
    if (g_fake.bThrow)
        throw std::runtime_error("open");
    if (wcscmp(pszClassList, L"NOSUCHCLASS") == 0)
        return NULL;
    // Gives 0x101, 0x102 and so on: non-null and distinct even across wrappers, because the
    // counter is shared. These are not real theme handles, so they must go back to the fake close
    // and never to uxtheme itself.
    return (HTHEME)(INT_PTR)(0x100 + ++g_fake.nOpened);
}

HRESULT WINAPI FakeCloseThemeData(HTHEME hTheme)
{
    // The handle is stored before the throw, so a test can still see that a throwing close was
    // reached.
    g_fake.closed.push_back(hTheme);
    if (g_fake.bThrow)
        throw std::runtime_error("close");
    return S_OK;
}

BOOL WINAPI FakeIsAppThemed()
{
    return TRUE;
}

BOOL WINAPI FakeIsThemeActive()
{
    return g_fake.bActive;
}

HRESULT WINAPI FakeGetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor)
{
    // Throws before anything is recorded or written, so the caller's colour must still hold its
    // old value afterwards.
    if (g_fake.bThrow)
        throw std::runtime_error("color");
    // The arguments are kept so that a test can check that the wrapper put its own handle first
    // and passed part, state and property in the right order.
    g_fake.hLastColorTheme = hTheme;
    g_fake.nLastPart = iPartId;
    g_fake.nLastState = iStateId;
    g_fake.nLastProp = iPropId;
    *pColor = 0x00ABCDEF;
    return S_OK;
}

HRESULT WINAPI FakeGetThemeInt(HTHEME, int, int, int, int*)
{
    throw std::runtime_error("int");
}

template <class TPfn>
FARPROC AsProc(TPfn pfn)
{
    // Goes through void (*)() because compilers that warn about casts between unlike function
    // types accept it as a neutral step. The callee must still be called with its real signature.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfn));
}

// A private table over a module that is not uxtheme, with the fakes already in their slots so that
// no lookup replaces them.
CQKVWinThemeWrapper::CSharedData* NewFakeTable(DWORD dwComCtlVersion = MAKELONG(0, 6))
{
    typedef CQKVWinThemeWrapper::CSharedData T;
    // The module is NULL, so a slot that gets no fake has no library to be looked up in and its
    // operation stays unavailable. The version packs the major number in the high word:
    // MAKELONG(0, 6) is 6.0.
    T* pData = new T(NULL, dwComCtlVersion);
    pData->m_rgpfn[T::slotOpenThemeData] = AsProc(&FakeOpenThemeData);
    pData->m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
    pData->m_rgpfn[T::slotIsAppThemed] = AsProc(&FakeIsAppThemed);
    pData->m_rgpfn[T::slotIsThemeActive] = AsProc(&FakeIsThemeActive);
    pData->m_rgpfn[T::slotGetThemeColor] = AsProc(&FakeGetThemeColor);
    pData->m_rgpfn[T::slotGetThemeInt] = AsProc(&FakeGetThemeInt);
    return pData;
}

class WinThemeWrapperFake : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so counts start at 0 and handles at 0x101 again, and
    // no throw setting leaks from one test into the next.
    void SetUp() override { g_fake = FakeTheme(); }
};
} // namespace

TEST(WinThemeWrapper, WithoutUxthemeEveryOperationIsUnavailable)
{
    CQKVWinThemeWrapper wrapper;
    // A private table without a module and without fakes. The test does not delete it after
    // handing it over.
    wrapper.SetSharedData(new CQKVWinThemeWrapper::CSharedData(NULL, MAKELONG(0, 6)));

    HDC hDC = ::CreateCompatibleDC(NULL);
    RECT rc = {0, 0, 10, 10};
    // An arbitrary start value that is checked again after the failed GetThemeColor call, to show
    // that the output was not touched.
    COLORREF clr = 0x123456;
    int n = 7;
    SIZE sz = {1, 1};
    WCHAR szName[MAX_PATH] = L"", szColor[MAX_PATH] = L"", szSize[MAX_PATH] = L"";
    HDC hdcPaint = NULL;

    EXPECT_EQ(NULL, wrapper.OpenThemeData(NULL, L"BUTTON"));
    EXPECT_FALSE(wrapper.HasThemeData());
    EXPECT_EQ(E_FAIL, wrapper.DrawThemeBackground(hDC, 1, 1, &rc, NULL));
    EXPECT_EQ(E_FAIL, wrapper.DrawThemeTextEx(hDC, 1, 1, L"x", 1, 0, &rc, NULL));
    EXPECT_EQ(E_FAIL, wrapper.GetThemeColor(0, 0, 3801, &clr));
    EXPECT_EQ(0x123456u, clr);
    EXPECT_EQ(E_FAIL, wrapper.GetThemeInt(0, 0, 1, &n));
    EXPECT_EQ(E_FAIL, wrapper.GetThemePartSize(hDC, 1, 1, &rc, TS_TRUE, &sz));
    EXPECT_FALSE(wrapper.GetThemeSysBool(TMT_FLATMENUS));
    EXPECT_EQ(E_FAIL, wrapper.GetCurrentThemeName(szName, MAX_PATH, szColor, MAX_PATH, szSize, MAX_PATH));
    EXPECT_FALSE(wrapper.IsAppThemed());
    EXPECT_FALSE(wrapper.IsThemeActive());
    EXPECT_FALSE(wrapper.IsAppThemeReady());
    EXPECT_EQ(NULL, wrapper.BeginBufferedPaint(hDC, &rc, BPBF_TOPDOWNDIB, NULL, &hdcPaint));
    wrapper.EndBufferedPaint((HPAINTBUFFER)1, TRUE);  // must simply do nothing
    wrapper.CloseThemeData();
    EXPECT_FALSE(wrapper.HasThemeData());
    ::DeleteDC(hDC);
}

TEST(WinThemeWrapper, RealUxthemeAnswersThroughTheSharedTables)
{
    // Whatever style the desktop runs, the wrapper must give the system's own answers.
    CQKVWinThemeWrapper wrapper;
    CQKVWinThemeWrapper::CSharedData& data = wrapper.GetSharedData();
    // A wrapper built without an argument works on table A; the one built with TRUE at the end of
    // the test works on table B.
    EXPECT_EQ(&CQKVWinThemeWrapper::GetSharedDataA(), &data);
    ASSERT_NE((HMODULE)NULL, data.m_hThemeDll);
    EXPECT_GE(HIWORD(data.m_dwComCtlVersion), 4);

    EXPECT_EQ(::IsThemeActive(), wrapper.IsThemeActive());
    // The slot was filled from the real module by name.
    EXPECT_EQ(::GetProcAddress(data.m_hThemeDll, "IsThemeActive"),
              data.m_rgpfn[CQKVWinThemeWrapper::CSharedData::slotIsThemeActive]);
    // Ready means that styles are active and the common controls have major version 6 or higher,
    // as the high word alone decides.
    EXPECT_EQ(::IsThemeActive() && HIWORD(data.m_dwComCtlVersion) > 5, wrapper.IsAppThemeReady());

    // Holds on a themed desktop as well, since this wrapper has not opened a theme yet.
    EXPECT_FALSE(wrapper.IsAppThemed());
    HTHEME hTheme = wrapper.OpenThemeData(NULL, L"BUTTON");
    // With no visual style on the desktop the open may return NULL. The test then checks just that
    // the wrapper agrees and skips the colour comparison.
    EXPECT_EQ(hTheme != NULL, wrapper.HasThemeData());
    if (hTheme != NULL)
    {
        EXPECT_EQ(::IsAppThemed(), wrapper.IsAppThemed());
        // The two start values differ, so if both calls reported success without writing a colour,
        // the comparison below would still fail.
        COLORREF clrWrapped = 0x010203, clrDirect = 0x040506;
        HRESULT hrWrapped = wrapper.GetThemeColor(BP_PUSHBUTTON, PBS_NORMAL, TMT_TEXTCOLOR, &clrWrapped);
        HRESULT hrDirect = ::GetThemeColor(hTheme, BP_PUSHBUTTON, PBS_NORMAL, TMT_TEXTCOLOR, &clrDirect);
        EXPECT_EQ(hrDirect, hrWrapped);
        if (SUCCEEDED(hrDirect))
        {
            EXPECT_EQ(clrDirect, clrWrapped);
        }
    }
    wrapper.CloseThemeData();
    EXPECT_FALSE(wrapper.IsAppThemed());

    CQKVWinThemeWrapper wrapperB(TRUE);
    EXPECT_EQ(&CQKVWinThemeWrapper::GetSharedDataB(), &wrapperB.GetSharedData());
}

namespace
{
// A 32-bit top-down DIB section selected into a memory DC, filled with one colour.
struct DibCanvas
{
    HDC hDC = NULL;
    HBITMAP hBitmap = NULL, hOld = NULL;
    DWORD* pBits = NULL;
    int cx, cy;

    DibCanvas(int cxIn, int cyIn, DWORD dwFill) : cx(cxIn), cy(cyIn)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = cx;
        // A negative height makes the DIB top-down: row 0 comes first in memory and pixel (x, y)
        // is at index y * cx + x, which the drawing test relies on.
        bmi.bmiHeader.biHeight = -cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        hDC = ::CreateCompatibleDC(NULL);
        hBitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, (void**)&pBits, NULL, 0);
        // The previous bitmap is kept because the destructor must select it back before deleting
        // this one; a bitmap still selected into a DC cannot be deleted.
        hOld = (HBITMAP)::SelectObject(hDC, hBitmap);
        // Written straight to memory instead of through GDI, so all 32 bits of each pixel, the top
        // byte included, have a known start value.
        for (int i = 0; i < cx * cy; i++)
            pBits[i] = dwFill;
    }
    ~DibCanvas()
    {
        ::SelectObject(hDC, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hDC);
    }
};
} // namespace

TEST(WinThemeWrapper, DrawsWhatTheStyleDrawsForThePartAndState)
{
    CQKVWinThemeWrapper wrapper;
    HTHEME hTheme = wrapper.OpenThemeData(NULL, L"BUTTON");
    if (hTheme == NULL)
        GTEST_SKIP() << "the desktop has no visual style";

    // Leaves a border of 2 pixels on all sides of the 40 x 24 canvas, so the part is 36 x 20 and
    // drawing outside the rectangle would show.
    const RECT rc = {2, 2, 38, 22};
    // All three start in the same magenta. The first two get the pressed button, through the
    // wrapper and directly; the third gets the normal state for contrast.
    DibCanvas wrapped(40, 24, 0x00FF00FF), direct(40, 24, 0x00FF00FF), other(40, 24, 0x00FF00FF);
    ASSERT_EQ(S_OK, wrapper.DrawThemeBackground(wrapped.hDC, BP_PUSHBUTTON, PBS_PRESSED, &rc, NULL));
    ASSERT_EQ(S_OK, ::DrawThemeBackground(hTheme, direct.hDC, BP_PUSHBUTTON, PBS_PRESSED, &rc, NULL));
    ::DrawThemeBackground(hTheme, other.hDC, BP_PUSHBUTTON, PBS_NORMAL, &rc, NULL);
    ::GdiFlush();

    // GDI may batch drawing calls, so the GdiFlush above has to come before the bits of the DIB
    // sections are read here.
    int nPainted = 0, nDiffersFromNormal = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 40; x++)
        {
            int i = y * 40 + x;
            // Compares all 32 bits, top byte included. ASSERT ends the test at the first wrong
            // pixel instead of reporting up to 960 of them.
            ASSERT_EQ(direct.pBits[i], wrapped.pBits[i]) << x << "," << y;
            bool bInside = x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
            if (!bInside)
            {
                // The top byte is masked off here, so just the colour has to be untouched outside
                // the rectangle.
                EXPECT_EQ(0x00FF00FFu, wrapped.pBits[i] & 0x00FFFFFF) << "outside " << x << "," << y;
            }
            nPainted += bInside && (wrapped.pBits[i] & 0x00FFFFFF) != 0x00FF00FF;
            nDiffersFromNormal += wrapped.pBits[i] != other.pBits[i];
        }
    // Two canvases on which nothing was drawn would also match pixel for pixel, so some pixels
    // must have changed.
    EXPECT_GT(nPainted, 0);
    EXPECT_GT(nDiffersFromNormal, 0);  // the state reached the style
}

TEST_F(WinThemeWrapperFake, OpenClosesThePreviousHandleAndForwardsIt)
{
    CQKVWinThemeWrapper wrapper;
    // The table goes in before the first open, so the handles of this wrapper come from the fakes
    // and go back to them.
    wrapper.SetSharedData(NewFakeTable());

    // IsAppThemed answers FALSE for a wrapper with no handle even though the application is themed.
    EXPECT_FALSE(wrapper.IsAppThemed());

    HTHEME hFirst = wrapper.OpenThemeData(NULL, L"TREEVIEW");
    ASSERT_NE((HTHEME)NULL, hFirst);
    EXPECT_EQ(L"TREEVIEW", g_fake.strLastClass);
    EXPECT_TRUE(wrapper.HasThemeData());
    EXPECT_TRUE(wrapper.IsAppThemed());

    COLORREF clr = 0;
    // Part 2, state 3 and property 3801 all differ, so swapped arguments would show in the
    // recorded values.
    EXPECT_EQ(S_OK, wrapper.GetThemeColor(2, 3, 3801, &clr));
    EXPECT_EQ(0x00ABCDEFu, clr);
    EXPECT_EQ(hFirst, g_fake.hLastColorTheme);
    EXPECT_EQ(2, g_fake.nLastPart);
    EXPECT_EQ(3, g_fake.nLastState);
    EXPECT_EQ(3801, g_fake.nLastProp);

    // Opening while a handle is held closes the old one: 0x101 goes to the close fake and 0x102
    // becomes the current handle.
    HTHEME hSecond = wrapper.OpenThemeData(NULL, L"BUTTON");
    ASSERT_EQ(1u, g_fake.closed.size());
    EXPECT_EQ(hFirst, g_fake.closed[0]);
    EXPECT_NE(hFirst, hSecond);

    // A failing open still closed the handle before it and leaves none.
    EXPECT_EQ(NULL, wrapper.OpenThemeData(NULL, L"NOSUCHCLASS"));
    ASSERT_EQ(2u, g_fake.closed.size());
    EXPECT_EQ(hSecond, g_fake.closed[1]);
    EXPECT_FALSE(wrapper.HasThemeData());
    EXPECT_FALSE(wrapper.IsAppThemed());

    {
        // The inner block ends this wrapper's life before the last checks, so its destructor has
        // run by then.
        CQKVWinThemeWrapper scoped;
        scoped.SetSharedData(NewFakeTable());
        HTHEME hScoped = scoped.OpenThemeData(NULL, L"EDIT");
        ASSERT_NE((HTHEME)NULL, hScoped);
        // Still 2: a wrapper without a handle has nothing to close when it opens its first theme.
        EXPECT_EQ(2u, g_fake.closed.size());
    }
    // The destructor closed the scoped wrapper's handle.
    ASSERT_EQ(3u, g_fake.closed.size());
    // The third close received 0x103, the scoped wrapper's own handle, not a second close of
    // 0x102.
    EXPECT_NE(hSecond, g_fake.closed[2]);
}

TEST_F(WinThemeWrapperFake, ExceptionsInsideCallsGiveTheUnavailableResult)
{
    CQKVWinThemeWrapper wrapper;
    wrapper.SetSharedData(NewFakeTable());
    // Opened while bThrow is still FALSE, so there is a held handle for the throwing close further
    // down.
    ASSERT_NE((HTHEME)NULL, wrapper.OpenThemeData(NULL, L"BUTTON"));

    int n = 5;
    // This fake throws without bThrow. The exception must not leave the wrapper: the caller gets
    // E_FAIL and n keeps its 5.
    EXPECT_EQ(E_FAIL, wrapper.GetThemeInt(0, 0, 1, &n));
    EXPECT_EQ(5, n);

    g_fake.bThrow = TRUE;
    COLORREF clr = 0x111111;
    EXPECT_EQ(E_FAIL, wrapper.GetThemeColor(0, 0, 3801, &clr));
    EXPECT_EQ(0x111111u, clr);
    // A throwing close still forgets the handle; a throwing open gives 0.
    wrapper.CloseThemeData();
    // The fake recorded the handle before it threw, which proves that the close was attempted and
    // not skipped.
    EXPECT_EQ(1u, g_fake.closed.size());
    EXPECT_FALSE(wrapper.HasThemeData());
    EXPECT_EQ(NULL, wrapper.OpenThemeData(NULL, L"BUTTON"));
    EXPECT_FALSE(wrapper.HasThemeData());
}

// Stand-ins for a theme library that faults: each reads through a null pointer, as a damaged style would
// make it do.
int* volatile g_pNowhere = NULL;

HRESULT WINAPI FaultingDrawThemeBackground(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    // The pointer itself is volatile, so the compiler has to load it at run time and cannot treat
    // the null read as known beforehand and drop it.
    return (HRESULT)*g_pNowhere;
}

HRESULT WINAPI FaultingGetThemePartSize(HTHEME, HDC, int, int, RECT*, THEMESIZE, SIZE* psz)
{
    // The fault comes while the right-hand side is read, before psz->cx is stored, so the caller's
    // size stays as it was and the return is not reached.
    psz->cx = *g_pNowhere;
    return S_OK;
}

TEST_F(WinThemeWrapperFake, FaultsInsideCallsGiveTheUnavailableResult)
{
    typedef CQKVWinThemeWrapper::CSharedData T;
    CQKVWinThemeWrapper wrapper;
    T* pData = NewFakeTable();
    // Both faulting functions are put in before the wrapper gets the table; the other slots keep
    // the ordinary fakes, which the last call of the test needs.
    pData->m_rgpfn[T::slotDrawThemeBackground] = AsProc(&FaultingDrawThemeBackground);
    pData->m_rgpfn[T::slotGetThemePartSize] = AsProc(&FaultingGetThemePartSize);
    wrapper.SetSharedData(pData);
    ASSERT_NE((HTHEME)NULL, wrapper.OpenThemeData(NULL, L"BUTTON"));

    RECT rc = {0, 0, 10, 10};
    SIZE sz = {7, 8};
    // The second round shows that recovery works again after earlier faults and after the C++
    // exception thrown by GetThemeInt in between.
    for (int nRound = 0; nRound < 2; nRound++)
    {
        EXPECT_EQ(E_FAIL, wrapper.DrawThemeBackground(NULL, 1, 1, &rc, NULL));
        EXPECT_EQ(E_FAIL, wrapper.GetThemePartSize(NULL, 1, 1, NULL, TS_TRUE, &sz));
        // The start value 7 survives, because the fault happened before the store.
        EXPECT_EQ(7, sz.cx);
        // A C++ exception between faults leaves no stale recovery point behind.
        int n = 5;
        EXPECT_EQ(E_FAIL, wrapper.GetThemeInt(0, 0, 1, &n));
    }
    // The thread runs on, and calls that do not fault still answer.
    COLORREF clr = 0;
    EXPECT_EQ(S_OK, wrapper.GetThemeColor(0, 0, 3801, &clr));
    EXPECT_EQ(0x00ABCDEFu, clr);
}

TEST_F(WinThemeWrapperFake, AppThemeReadyNeedsActiveStylesAndCommonControls6)
{
    struct Case
    {
        BOOL bActive;
        // Minor version in the low word, major in the high word: MAKELONG(82, 5) is 5.82 and not
        // enough, while MAKELONG(10, 6) is 6.10 and is.
        DWORD dwComCtl;
        BOOL bReady;
    } cases[] = {
        {FALSE, MAKELONG(0, 6), FALSE},
        {TRUE, MAKELONG(82, 5), FALSE},
        {TRUE, MAKELONG(0, 6), TRUE},
        {TRUE, MAKELONG(10, 6), TRUE},
    };
    for (const Case& c : cases)
    {
        CQKVWinThemeWrapper wrapper;
        // A new wrapper and table for each row, because the version is given when the table is
        // constructed.
        wrapper.SetSharedData(NewFakeTable(c.dwComCtl));
        g_fake.bActive = c.bActive;
        EXPECT_EQ(c.bActive, wrapper.IsThemeActive());  // answers without a handle
        EXPECT_EQ(c.bReady, wrapper.IsAppThemeReady()) << c.bActive << " " << std::hex << c.dwComCtl;
    }
}

TEST_F(WinThemeWrapperFake, SharedOverrideServesWrappersWithoutAPrivateTable)
{
    // Unlike the tables handed to SetSharedData, this one stays with the test, which deletes it
    // after taking the override away.
    CQKVWinThemeWrapper::CSharedData* pFake = NewFakeTable();
    g_fake.bActive = TRUE;
    // Returns the override that was in force before, which is kept so that it can be put back.
    CQKVWinThemeWrapper::CSharedData* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(pFake);
    {
        // The block ends the wrappers before the table is deleted, so none of them outlives the
        // table it uses.
        CQKVWinThemeWrapper wrapperA, wrapperB(TRUE), wrapperPrivate;
        // A private table goes before the override. With a NULL module and no fakes it answers
        // FALSE, although the override would say TRUE.
        wrapperPrivate.SetSharedData(new CQKVWinThemeWrapper::CSharedData(NULL, 0));
        EXPECT_TRUE(wrapperA.IsThemeActive());
        EXPECT_TRUE(wrapperB.IsThemeActive());
        EXPECT_FALSE(wrapperPrivate.IsThemeActive());
    }
    // Putting the old value back returns the fake, which shows it was in force until now. This
    // must come before the delete, or new wrappers would use freed memory.
    EXPECT_EQ(pFake, CQKVWinThemeWrapper::SetSharedDataOverride(pOld));
    delete pFake;
    // The fake is set to the opposite of the system's answer, so the match below can come only
    // from the real function.
    g_fake.bActive = !::IsThemeActive();
    CQKVWinThemeWrapper wrapper;
    EXPECT_EQ(::IsThemeActive(), wrapper.IsThemeActive());
}

TEST_F(WinThemeWrapperFake, TableBFollowsAMovedUxthemeButTableADoesNot)
{
    typedef CQKVWinThemeWrapper::CSharedData T;
    HMODULE hUxTheme = ::GetModuleHandleW(L"UXTHEME.DLL");
    HMODULE hElsewhere = ::GetModuleHandleW(NULL);  // any module other than uxtheme
    FARPROC pfnRealOpen = ::GetProcAddress(hUxTheme, "OpenThemeData");
    ASSERT_NE((FARPROC)NULL, pfnRealOpen);

    T& dataB = CQKVWinThemeWrapper::GetSharedDataB();
    T& dataA = CQKVWinThemeWrapper::GetSharedDataA();
    // Both tables are shared by the whole process, so their module handles are saved here and put
    // back at the end for later tests.
    const HMODULE hSavedB = dataB.m_hThemeDll, hSavedA = dataA.m_hThemeDll;

    // Table B, module unchanged: its filled slot is used as it is.
    dataB.m_rgpfn[T::slotOpenThemeData] = AsProc(&FakeOpenThemeData);
    // The close slot needs its fake too: the wrapper's destructor closes the made-up handle, which
    // must not reach the real uxtheme.
    dataB.m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
    {
        CQKVWinThemeWrapper wrapper(TRUE);
        EXPECT_NE((HTHEME)NULL, wrapper.OpenThemeData(NULL, L"BUTTON"));
        EXPECT_EQ(1, g_fake.nOpened);
    }

    // Table B, the DLL now sits elsewhere: the next open empties the table and uses the new module.
    dataB.m_hThemeDll = hElsewhere;
    dataB.m_rgpfn[T::slotOpenThemeData] = AsProc(&FakeOpenThemeData);
    // Planted as a witness. Nothing calls IsAppThemed after the open, so a NULL slot afterwards
    // shows that the whole table was emptied and not just the open slot replaced.
    dataB.m_rgpfn[T::slotIsAppThemed] = AsProc(&FakeIsAppThemed);
    {
        CQKVWinThemeWrapper wrapper(TRUE);
        // The result is not checked, because the real function may return NULL on a desktop
        // without a visual style.
        wrapper.OpenThemeData(NULL, L"BUTTON");
        EXPECT_EQ(1, g_fake.nOpened);  // the real function answered, not the stale one
        EXPECT_EQ(hUxTheme, dataB.m_hThemeDll);
        EXPECT_EQ(pfnRealOpen, dataB.m_rgpfn[T::slotOpenThemeData]);
        EXPECT_EQ(NULL, dataB.m_rgpfn[T::slotIsAppThemed]);
    }

    // Table A never re-checks: its slots stay as they are.
    dataA.m_hThemeDll = hElsewhere;
    dataA.m_rgpfn[T::slotOpenThemeData] = AsProc(&FakeOpenThemeData);
    dataA.m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
    {
        CQKVWinThemeWrapper wrapper(FALSE);
        EXPECT_NE((HTHEME)NULL, wrapper.OpenThemeData(NULL, L"BUTTON"));
        // The count goes from 1 to 2, so the fake answered again even though the module handle no
        // longer matches uxtheme.
        EXPECT_EQ(2, g_fake.nOpened);
        EXPECT_EQ(hElsewhere, dataA.m_hThemeDll);
    }

    dataA.m_hThemeDll = hSavedA;
    // The module handle is put back first, then Reset is called, so that the fakes planted above
    // do not stay behind for other tests.
    dataA.Reset();
    dataB.m_hThemeDll = hSavedB;
    dataB.Reset();
}

// Table B looks for a moved UXTHEME.DLL before an open, before the theme name, and before the active check
// of a wrapper that holds no theme; other calls use the table as it stands.
TEST_F(WinThemeWrapperFake, TableBLooksForAMovedUxthemeOnlyBeforeTheCallsThatMayComeFirst)
{
    typedef CQKVWinThemeWrapper::CSharedData T;
    HMODULE hUxTheme = ::GetModuleHandleW(L"UXTHEME.DLL");
    HMODULE hElsewhere = ::GetModuleHandleW(NULL);
    T& dataB = CQKVWinThemeWrapper::GetSharedDataB();
    const HMODULE hSaved = dataB.m_hThemeDll;
    // Starts from a module handle that is right, so the open below finds nothing moved and keeps
    // the fakes planted after the Reset.
    dataB.m_hThemeDll = hUxTheme;
    dataB.Reset();
    dataB.m_rgpfn[T::slotOpenThemeData] = AsProc(&FakeOpenThemeData);
    dataB.m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
    {
        // One wrapper will hold a theme and the other never opens one, because the active check
        // treats the two differently.
        CQKVWinThemeWrapper holding(TRUE), empty(TRUE);
        ASSERT_NE((HTHEME)NULL, holding.OpenThemeData(NULL, L"BUTTON"));
        WCHAR szFile[MAX_PATH], szColor[MAX_PATH];
        COLORREF clr = 0;
        const struct
        {
            const char* pszCall;
            // The calls capture the wrappers and buffers by reference, so they must run inside
            // this block.
            std::function<void()> fnCall;
            bool bLooks;
        } cases[] = {
            {"IsThemeActive holding a theme", [&] { holding.IsThemeActive(); }, false},
            {"GetThemeColor", [&] { holding.GetThemeColor(0, 0, 3801, &clr); }, false},
            {"GetCurrentThemeName", [&] { holding.GetCurrentThemeName(szFile, MAX_PATH, szColor, MAX_PATH, NULL, 0); },
             true},
            {"IsThemeActive holding none", [&] { empty.IsThemeActive(); }, true},
        };
        for (const auto& c : cases)
        {
            // Made stale again for each case, since a call that looks for the DLL puts the right
            // handle back.
            dataB.m_hThemeDll = hElsewhere;
            // A call that looks also empties the slots, so the close fake is planted again before
            // each case.
            dataB.m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
            c.fnCall();
            // The module handle tells whether the call looked: it is corrected to uxtheme if so
            // and stays stale if not.
            EXPECT_EQ(c.bLooks ? hUxTheme : hElsewhere, dataB.m_hThemeDll) << c.pszCall;
        }
        // The held theme is closed through the fake.
        dataB.m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
    }
    // One close in all, from the wrapper that held a theme; the other had nothing to close.
    EXPECT_EQ(1u, g_fake.closed.size());
    dataB.m_hThemeDll = hSaved;
    dataB.Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Desktop composition

namespace
{
struct FakeDwm
{
    HRESULT hrComposition = S_OK;
    BOOL bComposition = FALSE;
    // Starts with values that no test passes, so margins that were never written cannot be taken
    // for the expected ones.
    MARGINS margins = {-9, -9, -9, -9};
    HWND hWnd = NULL;
    BOOL bHandled = FALSE;
};
FakeDwm g_dwm;

HRESULT WINAPI FakeDwmIsCompositionEnabled(BOOL* pfEnabled)
{
    *pfEnabled = g_dwm.bComposition;
    // The flag has been written by now whatever the result says, so a failing call can still leave
    // TRUE behind it.
    return g_dwm.hrComposition;
}

BOOL WINAPI FakeDwmDefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT* plResult)
{
    *plResult = 42;
    return g_dwm.bHandled;
}

HRESULT WINAPI FakeDwmExtendFrameIntoClientArea(HWND hWnd, const MARGINS* pMargins)
{
    g_dwm.hWnd = hWnd;
    // Copied by value, because the caller's structure need not outlive the call.
    g_dwm.margins = *pMargins;
    return S_OK;
}

// Puts the fakes (or nothing at all) into the process-wide table and restores it afterwards.
class WinDwmWrapperFake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_dwm = FakeDwm();
        // Copies the whole table before the fakes go in; the reference on the next line then
        // changes the live table itself.
        m_saved = CQKVWinDwmWrapper::GetSharedData();
        CQKVWinDwmWrapper::CSharedData& data = CQKVWinDwmWrapper::GetSharedData();
        data.m_pfnDwmIsCompositionEnabled = &FakeDwmIsCompositionEnabled;
        data.m_pfnDwmDefWindowProc = &FakeDwmDefWindowProc;
        data.m_pfnDwmExtendFrameIntoClientArea = &FakeDwmExtendFrameIntoClientArea;
    }
    // Assigns the whole table back, which also undoes the cleared module handle and pointers of
    // the test without dwmapi.
    void TearDown() override { CQKVWinDwmWrapper::GetSharedData() = m_saved; }

    CQKVWinDwmWrapper::CSharedData m_saved;
};
} // namespace

TEST_F(WinDwmWrapperFake, CompositionAnswerNeedsASuccessfulCall)
{
    CQKVWinDwmWrapper dwm;
    g_dwm.bComposition = TRUE;
    EXPECT_TRUE(dwm.IsCompositionEnabled());
    g_dwm.hrComposition = E_FAIL;  // a failing call is FALSE whatever it wrote
    EXPECT_FALSE(dwm.IsCompositionEnabled());
    g_dwm.hrComposition = S_OK;
    g_dwm.bComposition = FALSE;
    EXPECT_FALSE(dwm.IsCompositionEnabled());
}

TEST_F(WinDwmWrapperFake, ExtendFrameBuildsMarginsLeftRightTopBottom)
{
    CQKVWinDwmWrapper dwm;
    // An invented handle. The fake merely records it, so no window has to exist.
    HWND hWnd = (HWND)(INT_PTR)0x1234;
    // The arguments run left, top, right, bottom, while MARGINS is declared left, right, top,
    // bottom. Passed straight through, 2 would end up as the right width; four different numbers
    // make such a mix-up visible.
    EXPECT_EQ(S_OK, dwm.ExtendFrameIntoClientArea(hWnd, 1, 2, 3, 4));
    EXPECT_EQ(hWnd, g_dwm.hWnd);
    EXPECT_EQ(1, g_dwm.margins.cxLeftWidth);
    EXPECT_EQ(3, g_dwm.margins.cxRightWidth);
    EXPECT_EQ(2, g_dwm.margins.cyTopHeight);
    EXPECT_EQ(4, g_dwm.margins.cyBottomHeight);
}

TEST_F(WinDwmWrapperFake, DefWindowProcTellsHandledFromNotHandled)
{
    CQKVWinDwmWrapper dwm;
    LRESULT lResult = 0;
    g_dwm.bHandled = TRUE;
    // The result has three cases: S_OK when DWM handled the message, S_FALSE when it did not, and
    // E_FAIL when the entry point is unavailable. A caller that tests with SUCCEEDED would take
    // S_FALSE for handled.
    EXPECT_EQ(S_OK, dwm.DefWindowProc(NULL, WM_NCHITTEST, 0, 0, &lResult));
    EXPECT_EQ(42, lResult);
    g_dwm.bHandled = FALSE;
    EXPECT_EQ(S_FALSE, dwm.DefWindowProc(NULL, WM_NCHITTEST, 0, 0, &lResult));
}

TEST_F(WinDwmWrapperFake, WithoutDwmapiEverythingIsUnavailable)
{
    CQKVWinDwmWrapper::CSharedData& data = CQKVWinDwmWrapper::GetSharedData();
    data.m_pfnDwmIsCompositionEnabled = NULL;
    data.m_pfnDwmDefWindowProc = NULL;
    data.m_pfnDwmExtendFrameIntoClientArea = NULL;
    // Cleared along with the pointers, so there is no module left to look the names up in.
    data.m_hDwmApiDll = NULL;

    CQKVWinDwmWrapper dwm;
    LRESULT lResult = 0;
    EXPECT_FALSE(dwm.IsCompositionEnabled());
    EXPECT_EQ(E_FAIL, dwm.DefWindowProc(NULL, WM_NCHITTEST, 0, 0, &lResult));
    EXPECT_EQ(E_FAIL, dwm.ExtendFrameIntoClientArea(NULL, 1, 2, 3, 4));
}

TEST(WinDwmWrapper, SetProcessDPIAwareMarksTheProcess)
{
    typedef BOOL(WINAPI * PFNISPROCESSDPIAWARE)();
    // Looked up by name instead of linked, so the test program still starts where user32 does not
    // export it and the test can be skipped.
    PFNISPROCESSDPIAWARE pfnIsAware = reinterpret_cast<PFNISPROCESSDPIAWARE>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "IsProcessDPIAware")));
    if (pfnIsAware == NULL)
        GTEST_SKIP() << "user32 has no IsProcessDPIAware";
    CQKVWinDwmWrapper dwm;
    // This marks the whole process and cannot be taken back, so tests that run later in the same
    // process are DPI aware too.
    dwm.SetProcessDPIAware();
    EXPECT_TRUE(pfnIsAware());
}
