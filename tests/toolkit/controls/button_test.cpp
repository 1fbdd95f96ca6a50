// Theme manager and themed push button: shared and own themes, the classic, Office XP, Office 2003 and
// visual-style looks, captions, images and their loading, and the messages the button takes over.
#include "controls/QKButton.h"

#include "common/QKVColorManager.h"
#include "common/QKVImageManager.h"
#include "controls_test_support.h"

#include <gtest/gtest.h>

#include <vssym32.h>

#include <typeinfo>
#include <vector>

using wndtest::Dib;

namespace
{
// Expected colours are read from the colour manager at the moment of the check, so the tests
// follow the current palette instead of fixed RGB values.
COLORREF Sys(int nIndex)
{
    return QKVGetColorManager()->GetColor(nIndex);
}

// Each channel is compared on its own, and a difference equal to the tolerance still passes.
// RGB(100, 0, 0) and RGB(112, 0, 0) are near with a tolerance of 12 but not with the default of 8.
bool Near(COLORREF a, COLORREF b, int nTolerance = 8)
{
    return abs(GetRValue(a) - GetRValue(b)) <= nTolerance && abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

// The smallest rectangle holding every pixel for which the test holds; empty when none does.
CRect Bounds(const Dib& dib, const std::function<bool(COLORREF)>& test)
{
    // Starts inside out, so the first matching pixel replaces all four edges. The left edge can
    // stay at INT_MAX only if no pixel matched, which the return below relies on.
    CRect rc(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < dib.cy; y++)
        for (int x = 0; x < dib.cx; x++)
            if (test(dib.Pixel(x, y)))
            {
                rc.left = std::min(rc.left, (LONG)x);
                rc.top = std::min(rc.top, (LONG)y);
                // Right and bottom are exclusive, as usual for a CRect: a single match at (3, 5)
                // gives (3, 5, 4, 6), which is 1 x 1 and not empty.
                rc.right = std::max(rc.right, (LONG)x + 1);
                rc.bottom = std::max(rc.bottom, (LONG)y + 1);
            }
    return rc.left == INT_MAX ? CRect(0, 0, 0, 0) : rc;
}

// A button that counts theme changes, remembers the state it was last drawn in, and answers for the
// keyboard cues of its dialog (Wine keeps no such state: WM_QUERYUISTATE always answers 0).
class CTestButton : public CQKButton
{
public:
    int nThemeChanges = 0;
    UINT nLastState = 0;
    // The default 0 means that no cues are hidden. A test sets UISF_ bits here, and they count
    // from the next time the button asks.
    LRESULT nUIState = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Answered here without reaching the base class, so the result depends on nUIState alone.
        if (message == WM_QUERYUISTATE)
            return nUIState;
        return CQKButton::WindowProc(message, wParam, lParam);
    }
    void OnThemeChanged() override
    {
        nThemeChanges++;
        CQKButton::OnThemeChanged();
    }
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        // Recorded before the base class draws, so a test sees the state exactly as it was handed
        // in.
        nLastState = lpDIS->itemState;
        CQKButton::DrawItem(lpDIS);
    }
};

// Gives every test a shown parent window. The buttons are locals of the test bodies, so they are
// destroyed before TearDown destroys the parent; a button that outlived its test body would break
// that order.
class ButtonTest : public ::testing::Test
{
protected:
    CWnd parent;

    void SetUp() override { ASSERT_TRUE(wndtest::CreateShownPopup(&parent, CRect(100, 100, 500, 400))); }
    void TearDown() override { parent.DestroyWindow(); }
    // The button measures 120 x 30, so the tests can use (5, 5) as a point inside it and (-1, -1)
    // as one outside. The function must return void because ASSERT_TRUE leaves it with a plain
    // return.
    void Make(CQKButton& button, LPCTSTR lpszText, DWORD dwStyle = BS_PUSHBUTTON, UINT nID = 100)
    {
        ASSERT_TRUE(button.Create(lpszText, WS_CHILD | WS_VISIBLE | dwStyle, CRect(10, 10, 130, 40), &parent, nID));
    }
    // SendMessage returns only after the button has handled the request, so the bitmap shows the
    // state at the time of the call, with no wait for a paint message.
    static void Draw(CQKButton& button, Dib& dib)
    {
        button.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    }
    static bool IsText(COLORREF clr) { return wndtest::IsDark(clr); }
};
} // namespace

// Two buttons are followed through three steps: one gets its own theme, the shared theme is
// replaced, and the own theme is dropped again. The change counters show which button was told at
// each step.
TEST_F(ButtonTest, ButtonsShareTheFactorysThemeUnlessGivenTheirOwn)
{
    CTestButton first, second;
    Make(first, _T("First"));
    Make(second, _T("Second"), BS_PUSHBUTTON, 101);
    // Must hold before the typeid checks, since typeid of a dereferenced null pointer throws.
    ASSERT_NE(first.GetTheme(), nullptr);
    EXPECT_EQ(first.GetTheme(), second.GetTheme());
    // typeid compares the exact dynamic type, so a theme class derived from the classic one would
    // not pass.
    EXPECT_TRUE(typeid(*first.GetTheme()) == typeid(CQKButtonTheme));   // theme id 0: classic
    CQKThemeManagerStyleFactory* pShared = QKGetThemeManager()->GetFactory(RUNTIME_CLASS(CQKButtonThemeFactory));
    EXPECT_EQ(first.GetFactory(), pShared);
    // Kept only to compare with the second button's theme while the shared theme is unchanged; it
    // is not used after the factory gets a new one.
    CQKButtonTheme* pSharedTheme = first.GetTheme();

    first.SetStyle(new CQKButtonThemeOfficeXP(TRUE));
    EXPECT_TRUE(first.HasOwnStyle());
    EXPECT_TRUE(typeid(*first.GetTheme()) == typeid(CQKButtonThemeOfficeXP));
    EXPECT_EQ(second.GetTheme(), pSharedTheme);
    EXPECT_EQ(first.nThemeChanges, 1);
    EXPECT_EQ(second.nThemeChanges, 0);

    // A new shared theme reaches the buttons that use it, not the one with its own.
    pShared->SetStyle(new CQKButtonThemeOffice2003(FALSE));
    EXPECT_EQ(second.nThemeChanges, 1);
    EXPECT_EQ(first.nThemeChanges, 1);
    EXPECT_TRUE(typeid(*second.GetTheme()) == typeid(CQKButtonThemeOffice2003));

    // Without a theme of its own the button goes back to the shared one.
    first.SetStyle(NULL);
    EXPECT_FALSE(first.HasOwnStyle());
    EXPECT_EQ(first.GetTheme(), second.GetTheme());
    // The factory comes from the theme manager and outlives this test, so a classic theme is put
    // back for the tests that run after it.
    pShared->SetStyle(new CQKButtonTheme());
}

TEST_F(ButtonTest, TheFactoryMakesTheLookOfTheThemeId)
{
    CQKButtonThemeFactory factory;
    struct
    {
        int nTheme;
        // A reference, because type_info objects cannot be copied; they live until the program
        // ends.
        const std::type_info& type;
    } cases[] = {{0, typeid(CQKButtonTheme)}, {1, typeid(CQKButtonThemeOfficeXP)},
                 {2, typeid(CQKButtonThemeOffice2003)}, {7, typeid(CQKButtonTheme)}};
    // Id 7 has no look of its own and falls back to the classic class, yet the theme still carries
    // 7 in m_nTheme rather than 0.
    for (const auto& c : cases)
    {
        // The caller owns a theme made this way, so each one is deleted at the end of its round.
        CQKThemeManagerStyle* pTheme = factory.CreateStyle(c.nTheme);
        EXPECT_TRUE(typeid(*pTheme) == c.type) << c.nTheme;
        EXPECT_EQ(pTheme->m_nTheme, c.nTheme);
        delete pTheme;
    }
}

TEST_F(ButtonTest, ExtendedStylesInstallThemes)
{
    CQKButton button;
    Make(button, _T("Styled"));
    EXPECT_EQ(button.GetExtendedStyle(), 0x11u);
    EXPECT_FALSE(button.HasOwnStyle());

    // The setter returns the style that was in force before the call, so each call here also
    // checks what the one before it stored.
    EXPECT_EQ(button.SetExtendedStyle(qkvButtonFlat), 0x11u);
    EXPECT_TRUE(button.HasOwnStyle());
    EXPECT_TRUE(typeid(*button.GetTheme()) == typeid(CQKButtonTheme));
    EXPECT_EQ(button.SetExtendedStyle(qkvButtonOfficeXP), (DWORD)qkvButtonFlat);
    auto* pXP = dynamic_cast<CQKButtonThemeOfficeXP*>(button.GetTheme());
    ASSERT_NE(pXP, nullptr);

    // Office XP colours are for a theme the factory made for theme id 1 only.
    COLORREF clrHot = pXP->m_crBackHot.GetColor();
    // This theme came from the extended style and not from the factory, so the call must leave its
    // colours alone.
    button.SetOfficeXPColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    EXPECT_EQ(pXP->m_crBackHot.GetColor(), clrHot);
    button.SetStyle(CQKButtonThemeFactory().CreateStyle(1));
    // The pointer is fetched again because SetStyle has put another theme object in place of the
    // one pXP referred to.
    pXP = dynamic_cast<CQKButtonThemeOfficeXP*>(button.GetTheme());
    ASSERT_NE(pXP, nullptr);
    button.SetOfficeXPColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    // The first colour goes to both border members, the second to the hot background and the third
    // to the pushed one.
    EXPECT_EQ(pXP->m_crBorderHilite.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(pXP->m_crBorderShadow.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(pXP->m_crBackHot.GetColor(), RGB(4, 5, 6));
    EXPECT_EQ(pXP->m_crBackPushed.GetColor(), RGB(7, 8, 9));

    button.SetFaceColor(RGB(10, 20, 30));
    EXPECT_EQ(button.GetFaceColor(), RGB(10, 20, 30));
}

// Draws the same button raised and pressed, then compares single pixels going inwards from the
// corners: ring 0 is the default frame, ring 1 the outer border and ring 2 the inner border.
TEST_F(ButtonTest, APressedDefaultButtonIsSunkenInsideItsDarkFrame)
{
    CQKButton button;
    Make(button, _T("OK"), BS_DEFPUSHBUTTON);
    button.SetExtendedStyle(qkvButtonShowFocus);   // neither flat nor semi-flat
    CRect rc;
    button.GetClientRect(&rc);
    int cx = rc.Width(), cy = rc.Height();

    Dib up(cx, cy), down(cx, cy);
    Draw(button, up);
    // Puts the button in the pushed state directly, without mouse input or a click.
    button.SendMessage(BM_SETSTATE, TRUE);
    EXPECT_TRUE(button.IsPushed());
    Draw(button, down);

    COLORREF clrDark = Sys(COLOR_3DDKSHADOW), clrLight = Sys(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(up.Pixel(0, 0), clrDark);
    EXPECT_EQ(up.Pixel(1, 1), clrLight);                 // raised outer border
    EXPECT_EQ(up.Pixel(cx - 2, cy - 2), clrDark);
    EXPECT_EQ(down.Pixel(0, 0), clrDark);                // the default frame
    EXPECT_EQ(down.Pixel(cx - 1, cy - 1), clrDark);
    EXPECT_EQ(down.Pixel(1, 1), clrDark);                // sunken outer border
    EXPECT_EQ(down.Pixel(cx - 2, cy - 2), clrLight);
    EXPECT_EQ(down.Pixel(2, 2), Sys(COLOR_BTNSHADOW));   // sunken inner border
    EXPECT_EQ(down.Pixel(cx - 3, cy - 3), Sys(COLOR_BTNFACE));

    CRect rcUp = Bounds(up, IsText), rcDown = Bounds(down, IsText);
    // Cuts off the outer four pixels on each side, so that frame and borders cannot count as
    // caption.
    CRect rcInside(4, 4, cx - 4, cy - 4);
    rcUp.IntersectRect(rcUp, rcInside);
    rcDown.IntersectRect(rcDown, rcInside);
    ASSERT_FALSE(rcUp.IsRectEmpty());
    // Pressing moves the caption one pixel right and down without changing its size: bounds of
    // (40, 8, 80, 20) would become (41, 9, 81, 21).
    EXPECT_EQ(rcDown, rcUp + CPoint(1, 1));
}

// The caption is empty and one pixel, the bottom right corner, tells the borders apart: a raised
// or semi-flat border leaves the shadow colour there.
TEST_F(ButtonTest, FlatAndSemiFlatBorders)
{
    CQKButton button;
    Make(button, _T(""));
    CRect rc;
    button.GetClientRect(&rc);
    Dib dib(rc.Width(), rc.Height());
    COLORREF clrFace = Sys(COLOR_BTNFACE), clrShadow = Sys(COLOR_BTNSHADOW);
    struct
    {
        DWORD dwStyle;
        BOOL bHot, bPushed;
        COLORREF clrBottomRight;
    } cases[] = {
        {qkvButtonFlat, FALSE, FALSE, clrFace},       // flat and cold: no border
        {qkvButtonFlat, TRUE, FALSE, clrShadow},      // hot: raised
        {qkvButtonFlat, FALSE, TRUE, clrFace},        // pressed: sunken, light at the bottom right
        {qkvButtonSemiFlat, FALSE, FALSE, clrShadow}, // semi-flat: always one border
    };
    for (const auto& c : cases)
    {
        button.SetExtendedStyle(c.dwStyle);
        // One button serves all cases, so each case sets both hot and pushed, whatever the last
        // one left. MAKELPARAM(-1, -1) puts 0xFFFF in both words, which reads as -1 when taken as
        // signed: a point outside the button.
        button.SendMessage(WM_MOUSEMOVE, 0, c.bHot ? MAKELPARAM(5, 5) : MAKELPARAM(-1, -1));
        button.SendMessage(BM_SETSTATE, c.bPushed);
        Draw(button, dib);
        EXPECT_EQ(dib.Pixel(rc.right - 1, rc.bottom - 1), c.clrBottomRight) << c.dwStyle << c.bHot << c.bPushed;
        EXPECT_EQ(dib.Pixel(rc.right - 1, rc.bottom - 1) == clrShadow, c.clrBottomRight == clrShadow);
    }
}

TEST_F(ButtonTest, ADisabledOfficeXPButtonIsGreyWhateverTheMouse)
{
    CQKButton button;
    Make(button, _T("Disabled"));
    button.SetExtendedStyle(qkvButtonOfficeXP);
    // The test owns this handle and destroys it before the first Draw, so the button must be able
    // to draw its image without it.
    HICON hIcon = ctltest::RedIcon(16);
    ASSERT_TRUE(button.SetIcon(CSize(16, 16), hIcon));
    ::DestroyIcon(hIcon);
    CRect rc;
    button.GetClientRect(&rc);
    Dib enabled(rc.Width(), rc.Height()), disabled(rc.Width(), rc.Height());

    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(button.IsHotFlag());
    Draw(button, enabled);
    // The icon has 16 x 16 = 256 red pixels; more than 100 of them must show while the button is
    // enabled and hot.
    EXPECT_GT(enabled.Count(0, 0, rc.Width(), rc.Height(), ctltest::IsRed), 100);

    button.EnableWindow(FALSE);
    // The system sends no mouse input to a disabled window, but SendMessage still delivers the
    // message, so this checks that a late mouse move does not bring the hot look back.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    Draw(button, disabled);
    EXPECT_EQ(disabled.Count(0, 0, rc.Width(), rc.Height(), ctltest::IsRed), 0);
    COLORREF clrGrey = Sys(COLOR_GRAYTEXT);
    // The caption has to be in the system's grey text colour, and the next check rules out any
    // pure black left from the enabled look.
    EXPECT_GT(disabled.Count(0, 0, rc.Width(), rc.Height(), [&](COLORREF c) { return c == clrGrey; }), 10);
    EXPECT_EQ(disabled.Count(0, 0, rc.Width(), rc.Height(), [](COLORREF c) { return c == RGB(0, 0, 0); }), 0);
}

TEST_F(ButtonTest, Office2003UsesTheOrangeGradientsOnAClassicDesktop)
{
    // The colour manager is shared by the whole program. The classic theme is fixed here so that
    // the gradients do not depend on the desktop, and detection is switched back on at the end.
    QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeClassic);
    CQKButton button;
    Make(button, _T(""));
    button.SetStyle(new CQKButtonThemeOffice2003(FALSE));
    CRect rc;
    button.GetClientRect(&rc);
    Dib dib(rc.Width(), rc.Height());
    CQKVColorManager* pColors = QKVGetColorManager();
    struct
    {
        BOOL bHot, bPushed, bChecked;
        // Points into the colour manager, so the gradient's colours are read when they are
        // compared and not when the table is built. NULL stands for the plain button face.
        const CQKVPaintManagerColorGradient* pGradient;
    } cases[] = {
        {FALSE, FALSE, FALSE, NULL},
        {TRUE, FALSE, FALSE, &pColors->grcHighlightHot},
        {FALSE, TRUE, FALSE, &pColors->grcHighlightPushed},
        {FALSE, FALSE, TRUE, &pColors->grcHighlightChecked},
    };
    for (const auto& c : cases)
    {
        button.SendMessage(WM_MOUSEMOVE, 0, c.bHot ? MAKELPARAM(5, 5) : MAKELPARAM(-1, -1));
        button.SendMessage(BM_SETSTATE, c.bPushed);
        button.SetChecked(c.bChecked);
        Draw(button, dib);
        // The middle column keeps clear of the side borders; rows 1 and height - 2 keep clear of
        // the top and bottom ones.
        int x = rc.Width() / 2;
        if (c.pGradient == NULL)
        {
            EXPECT_EQ(dib.Pixel(x, 1), Sys(COLOR_BTNFACE));
            EXPECT_EQ(dib.Pixel(x, rc.Height() - 2), Sys(COLOR_BTNFACE));
            continue;
        }
        // Row 1 is already a little way into the gradient and not at its very start, hence the
        // wider tolerance of 12. The light colour belongs at the top and the dark one at the
        // bottom.
        EXPECT_TRUE(Near(dib.Pixel(x, 1), c.pGradient->clrLight.GetColor(), 12)) << std::hex << dib.Pixel(x, 1);
        EXPECT_TRUE(Near(dib.Pixel(x, rc.Height() - 2), c.pGradient->clrDark.GetColor(), 12))
            << std::hex << dib.Pixel(x, rc.Height() - 2);
    }
    QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected);
}

TEST_F(ButtonTest, HiddenKeyboardCuesDropTheMnemonicUnderline)
{
    CTestButton button;
    Make(button, _T("&Save"));
    CRect rc;
    button.GetClientRect(&rc);
    Dib shown(rc.Width(), rc.Height()), hidden(rc.Width(), rc.Height());

    Draw(button, shown);
    EXPECT_FALSE(button.nLastState & (ODS_NOACCEL | ODS_NOFOCUSRECT));
    // No message announces the change, so the next Draw shows it only if the button asks for the
    // cues each time it draws.
    button.nUIState = UISF_HIDEACCEL | UISF_HIDEFOCUS;
    Draw(button, hidden);
    EXPECT_TRUE(button.nLastState & ODS_NOACCEL);
    EXPECT_TRUE(button.nLastState & ODS_NOFOCUSRECT);

    // The same letters, less the underline below the "S".
    int nShown = shown.Count(0, 0, rc.Width(), rc.Height(), wndtest::IsDark);
    int nHidden = hidden.Count(0, 0, rc.Width(), rc.Height(), wndtest::IsDark);
    EXPECT_GT(nHidden, 10);
    // The margin of two pixels makes sure that a whole underline is gone and not just a stray dot.
    EXPECT_GT(nShown, nHidden + 2);
    // The underline lies below the letters.
    EXPECT_GT(Bounds(shown, wndtest::IsDark).bottom, Bounds(hidden, wndtest::IsDark).bottom);
}

namespace
{
// A visual style that paints magenta faces and green text, and remembers the state it was asked for.
int g_nVisualState = -1;
// Any handle other than NULL will do, since none of the fakes looks at it.
HTHEME WINAPI FakeOpenThemeData(HWND, LPCWSTR)
{
    return (HTHEME)(INT_PTR)0x4321;
}
HRESULT WINAPI FakeCloseThemeData(HTHEME)
{
    return S_OK;
}
// Stands in for both IsThemeActive and IsAppThemed, which share this signature.
BOOL WINAPI FakeTrue()
{
    return TRUE;
}
HRESULT WINAPI FakeDrawThemeBackground(HTHEME, HDC hDC, int iPartId, int iStateId, const RECT* pRect, const RECT*)
{
    // Only the push button part is painted; a request for another part fails and leaves
    // g_nVisualState as it was.
    if (iPartId != BP_PUSHBUTTON)
        return E_FAIL;
    g_nVisualState = iStateId;
    HBRUSH hBrush = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(hDC, pRect, hBrush);
    ::DeleteObject(hBrush);
    return S_OK;
}
HRESULT WINAPI FakeGetThemeColor(HTHEME, int, int, int iPropId, COLORREF* pColor)
{
    if (iPropId != TMT_TEXTCOLOR)
        return E_FAIL;
    *pColor = RGB(0, 128, 0);
    return S_OK;
}
// The step through void (*)() avoids the compiler's warning about casts between unlike function
// types. The pointer must be cast back to its true type before it is called.
template <class TPfn>
FARPROC AsProc(TPfn pfn)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfn));
}
} // namespace

TEST_F(ButtonTest, TheVisualStylePaintsFaceAndTextWhenAskedForAndAvailable)
{
    CTestButton button;
    Make(button, _T("Themed"), BS_DEFPUSHBUTTON);
    CRect rc;
    button.GetClientRect(&rc);
    Dib dib(rc.Width(), rc.Height());
    auto isMagenta = [](COLORREF c) { return c == RGB(255, 0, 255); };

    // Here the common controls are older than version 6: the button paints itself.
    button.SetExtendedStyle(qkvButtonVisualStyle);
    // The style bit alone is not enough: the visual style must also be available.
    EXPECT_FALSE(button.GetTheme()->UsesVisualStyle(&button));
    Draw(button, dib);
    EXPECT_EQ(dib.Count(0, 0, rc.Width(), rc.Height(), isMagenta), 0);

    typedef CQKVWinThemeWrapper::CSharedData T;
    // MAKELONG takes the low word first, so this is 0x00060000, with major version 6 in the high
    // word.
    T* pFake = new T(NULL, MAKELONG(0, 6));
    pFake->m_rgpfn[T::slotOpenThemeData] = AsProc(&FakeOpenThemeData);
    pFake->m_rgpfn[T::slotCloseThemeData] = AsProc(&FakeCloseThemeData);
    pFake->m_rgpfn[T::slotIsThemeActive] = AsProc(&FakeTrue);
    pFake->m_rgpfn[T::slotIsAppThemed] = AsProc(&FakeTrue);
    pFake->m_rgpfn[T::slotDrawThemeBackground] = AsProc(&FakeDrawThemeBackground);
    pFake->m_rgpfn[T::slotGetThemeColor] = AsProc(&FakeGetThemeColor);
    // Returns the data used until now, which must be put back before pFake is deleted.
    T* pOld = CQKVWinThemeWrapper::SetSharedDataOverride(pFake);
    // Installed after the override, so nothing the former theme found out before it can carry
    // over. The button keeps its visual style bit when its theme changes.
    button.SetStyle(new CQKButtonTheme());
    EXPECT_TRUE(button.GetTheme()->UsesVisualStyle(&button));

    struct
    {
        // The cases show which state wins: disabled over pressed, pressed over hot, and hot over
        // the default button's own look.
        BOOL bHot, bPushed, bEnabled;
        int nState;
    } cases[] = {
        {FALSE, FALSE, TRUE, PBS_DEFAULTED}, {TRUE, FALSE, TRUE, PBS_HOT}, {TRUE, TRUE, TRUE, PBS_PRESSED},
        {TRUE, TRUE, FALSE, PBS_DISABLED},
    };
    for (const auto& c : cases)
    {
        button.EnableWindow(c.bEnabled);
        button.SendMessage(WM_MOUSEMOVE, 0, c.bHot ? MAKELPARAM(5, 5) : MAKELPARAM(-1, -1));
        button.SendMessage(BM_SETSTATE, c.bPushed);
        Draw(button, dib);
        // The variable is not reset between cases, but a stale value cannot pass: it starts at -1
        // and every case expects a different state.
        EXPECT_EQ(g_nVisualState, c.nState);
        EXPECT_EQ(dib.Pixel(0, 0), RGB(255, 0, 255));
        EXPECT_GT(dib.Count(0, 0, rc.Width(), rc.Height(), [](COLORREF c) { return c == RGB(0, 128, 0); }), 10);
    }
    // Without the style bit the classic look comes back.
    button.SetExtendedStyle(qkvButtonShowFocus);
    Draw(button, dib);
    EXPECT_EQ(dib.Count(0, 0, rc.Width(), rc.Height(), isMagenta), 0);

    // The order matters: the theme made under the override goes first, then the old data comes
    // back, and only then is the fake table deleted, when nothing should call through it any more.
    button.SetStyle(NULL);
    CQKVWinThemeWrapper::SetSharedDataOverride(pOld);
    delete pFake;
}

TEST_F(ButtonTest, ImagesSitWhereTheLayoutOrTheUserPutsThem)
{
    CQKButton button;
    Make(button, _T("Go"));
    HICON hIcon = ctltest::RedIcon(16);
    ASSERT_TRUE(button.SetIcon(CSize(0, 0), hIcon));   // the image's own size
    ::DestroyIcon(hIcon);
    EXPECT_EQ(button.GetImageSize(), CSize(16, 16));
    CRect rc;
    button.GetClientRect(&rc);
    Dib dib(rc.Width(), rc.Height());

    // Beside the text at the border gap, vertically centred.
    Draw(button, dib);
    CRect rcRed = Bounds(dib, ctltest::IsRed);
    // With a client height of 30 the top is (30 - 16) / 2 = 7, and the left edge is the gap of 4.
    EXPECT_EQ(rcRed, CRect(CPoint(4, (rc.Height() - 16) / 2), CSize(16, 16)));

    // Above the text, centred together.
    button.SetExtendedStyle(0x10 | qkvButtonImageAboveText);
    Draw(button, dib);
    rcRed = Bounds(dib, ctltest::IsRed);
    // With a client width of 120 this is (120 - 16) / 2 = 52.
    EXPECT_EQ(rcRed.left, (rc.Width() - 16) / 2);
    EXPECT_LT(rcRed.top, Bounds(dib, wndtest::IsDark).top + 2);

    // The user's positions win over the layout, although the image-above-text bit is still set.
    button.SetUserPositions(CPoint(30, 2), CPoint(60, 5));
    Draw(button, dib);
    EXPECT_EQ(Bounds(dib, ctltest::IsRed).TopLeft(), CPoint(30, 2));

    // Hidden images take no room and draw nothing.
    button.ToggleShowIcon();
    EXPECT_EQ(button.GetImageSize(), CSize(0, 0));
    // The position reads as (0, 0) too, even though the user's point of (30, 2) was set before.
    EXPECT_EQ(button.GetImagePoint(), CPoint(0, 0));
    Draw(button, dib);
    EXPECT_EQ(dib.Count(0, 0, rc.Width(), rc.Height(), ctltest::IsRed), 0);
    button.ToggleShowIcon();
}

TEST_F(ButtonTest, IconsAndBitmapsLoadByIdAndByName)
{
    ctltest::CResourceModule module;
    ASSERT_NE(module.m_hModule, nullptr);
    // Declared after the module, so it is destroyed first and the former resource handle is back
    // before the module is unloaded.
    ctltest::CResourceScope scope(module.m_hModule);
    CQKButton button;
    Make(button, _T(""));
    EXPECT_EQ(button.GetHotIcon(), nullptr);   // no icon, no hot image

    EXPECT_TRUE(button.SetIcon(CSize(16, 16), _T("QKTESTICON")));   // a string name
    CQKVImageManagerIcon* pFirst = button.GetIcon();
    ASSERT_NE(pFirst, nullptr);
    // The hot image is part of the icon object, so both calls must give the same address.
    EXPECT_EQ(button.GetHotIcon(), &pFirst->GetHotIcon());
    EXPECT_FALSE(button.SetIcon(CSize(16, 16), _T("QKMISSING")));
    // The first name exists, but one missing name makes the whole call fail.
    EXPECT_FALSE(button.SetIcon(CSize(16, 16), _T("QKTESTICON"), _T("QKMISSING")));
    EXPECT_EQ(button.GetIcon(), pFirst);   // failures keep the icon
    // Id 77 and the name QKTESTICON lead to the same red picture, so this tests the lookup by
    // number.
    EXPECT_TRUE(button.SetIcon(CSize(16, 16), 77u));
    EXPECT_NE(button.GetIcon(), pFirst);

    CRect rc;
    button.GetClientRect(&rc);
    Dib dib(rc.Width(), rc.Height());
    Draw(button, dib);
    // Exactly 256 red pixels: the icon is drawn opaque and unscaled.
    EXPECT_EQ(dib.Count(0, 0, rc.Width(), rc.Height(), ctltest::IsRed), 16 * 16);

    // A plain bitmap: its top-left colour (magenta) becomes transparent.
    EXPECT_FALSE(button.SetBitmap(CSize(16, 16), 999));
    ASSERT_TRUE(button.SetBitmap(CSize(16, 16), 78));
    Draw(button, dib);
    auto isBlue = [](COLORREF c) { return c == RGB(0, 0, 255); };
    CRect rcBlue = Bounds(dib, isBlue);
    // Still the full 16 x 16, because the rest of the top row and left column is blue; only the
    // count below drops by one, to 255.
    EXPECT_EQ(rcBlue.Size(), CSize(16, 16));
    EXPECT_EQ(dib.Count(0, 0, rc.Width(), rc.Height(), isBlue), 16 * 16 - 1);
    EXPECT_EQ(dib.Pixel(rcBlue.left, rcBlue.top), Sys(COLOR_BTNFACE));
}

TEST_F(ButtonTest, StateAndTextChangesLeaveTheDrawingToTheButton)
{
    CQKButton button;
    Make(button, _T("Before"));
    // Lets the first paint finish, so that the capture holds the complete button.
    wndtest::Pump(100);
    CRect rc;
    button.GetClientRect(&rc);
    Dib before(rc.Width(), rc.Height()), after(rc.Width(), rc.Height());
    wndtest::CaptureWindow(button.m_hWnd, before);
    ASSERT_GT(before.Count(0, 0, rc.Width(), rc.Height(), wndtest::IsDark), 10);

    // The system's own drawing of the pressed state and of the new text would show at once.
    button.SendMessage(BM_SETSTATE, TRUE);
    button.SetWindowText(_T("After text"));
    // Holding back the system's drawing must not leave the window hidden.
    EXPECT_TRUE(button.IsWindowVisible());
    // Captured before any messages are pumped, so a difference could only come from drawing done
    // inside the two calls above.
    wndtest::CaptureWindow(button.m_hWnd, after);
    EXPECT_EQ(memcmp(before.pBits, after.pBits, (size_t)rc.Width() * rc.Height() * 4), 0);

    CString strText;
    button.GetWindowText(strText);
    EXPECT_EQ(strText, CString(_T("After text")));
    EXPECT_TRUE(button.IsPushed());
    // Now the pending paint can arrive, and the button draws the pressed state and the new text
    // itself.
    wndtest::Pump(200);
    wndtest::CaptureWindow(button.m_hWnd, after);
    EXPECT_NE(memcmp(before.pBits, after.pBits, (size_t)rc.Width() * rc.Height() * 4), 0);
}

TEST_F(ButtonTest, AnOwnerDrawnButtonStaysOwnerDrawnAndKnowsWhenItIsTheDefault)
{
    CQKButton button;
    Make(button, _T("Owner"), BS_OWNERDRAW);
    EXPECT_TRUE(button.IsOwnerDrawn());
    EXPECT_FALSE(button.IsDefaultButton());
    // Asks for another button type, as a dialog does when the default button moves. The type stays
    // BS_OWNERDRAW, while BS_LEFT is taken over and the default role is remembered apart from the
    // style.
    button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_LEFT, TRUE);
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, (UINT)BS_OWNERDRAW);
    EXPECT_TRUE(button.GetButtonStyle() & BS_LEFT);
    EXPECT_TRUE(button.IsDefaultButton());
    button.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_FALSE(button.IsDefaultButton());
    // The exact comparison also rules out DLGC_DEFPUSHBUTTON and DLGC_UNDEFPUSHBUTTON.
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), (LRESULT)DLGC_BUTTON);

    // Hot while the mouse is over it.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(button.IsHotFlag());
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(button.IsHotFlag());
}
