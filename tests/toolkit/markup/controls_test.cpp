// Content controls and buttons: content rules, press, drag out, back and release through a real
// hidden owner window, the toggle cycle and its event order, radio groups, layout, and the themed,
// classic and coloured looks in pixels.
#include "common/QKVWinThemeWrapper.h"
#include "markup/QKVMarkupControls.h"
#include "markup/QKVMarkupLayoutPanels.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_owner_support.h"
#include "markup_test_support.h"

namespace
{
// Records Click, Checked, Unchecked and Indeterminate of the element.
void ListenToButtons(CQKVMarkupObject* pObject, CQKVMarkupDelegate* pDelegate)
{
    CQKVMarkupInputElement* pElement = static_cast<CQKVMarkupInputElement*>(pObject);
    for (CQKVMarkupRoutedEvent* pEvent : {CQKVMarkupButtonBase::m_pClickEvent, CQKVMarkupToggleButton::m_pCheckedEvent,
                                          CQKVMarkupToggleButton::m_pUncheckedEvent,
                                          CQKVMarkupToggleButton::m_pIndeterminateEvent})
        pElement->AddHandler(pEvent, pDelegate);
}

// Makes every theme wrapper report no visual style for its lifetime.
class CUnthemedScope
{
public:
    CUnthemedScope() : m_data(NULL, 0x60000) { m_pOld = CQKVWinThemeWrapper::SetSharedDataOverride(&m_data); }
    ~CUnthemedScope() { CQKVWinThemeWrapper::SetSharedDataOverride(m_pOld); }

private:
    CQKVWinThemeWrapper::CSharedData m_data;
    CQKVWinThemeWrapper::CSharedData* m_pOld;
};

int CheckedOf(CQKVMarkupObject* pObject)
{
    return static_cast<CQKVMarkupToggleButton*>(pObject)->GetChecked();
}

// A click of the owner window's left button at the point.
void Click(COwnerWindow& wnd, int x, int y)
{
    wnd.Move(x, y);
    wnd.Send(WM_LBUTTONDOWN, x, y);
    wnd.Send(WM_LBUTTONUP, x, y);
}
} // namespace

TEST(MarkupControls, ContentRules)
{
    CMarkupFixture f;
    for (const char* pszText : {"<Button>OK</Button>", "<Button Content='OK'/>"})
    {
        CQKVMarkupButton* pButton = f.ParseAs<CQKVMarkupButton>(pszText);
        ASSERT_TRUE(pButton != NULL) << pszText;
        CQKVMarkupTextBlock* pText = QKVMarkupDynamicCastT<CQKVMarkupTextBlock>(pButton->GetContent());
        ASSERT_TRUE(pText != NULL) << pszText;
        ASSERT_EQ(1, pText->GetInlines()->GetCount());
        CQKVMarkupRun* pRun = QKVMarkupDynamicCastT<CQKVMarkupRun>(pText->GetInlines()->GetItem(0));
        ASSERT_TRUE(pRun != NULL);
        EXPECT_STREQ(L"OK", pRun->GetText());
        EXPECT_EQ(1, pButton->GetVisualChildrenCount());
        EXPECT_EQ(pText, pButton->GetVisualChild(0));
        EXPECT_EQ(pButton, pText->GetVisualParent());
        EXPECT_EQ(TRUE, (BOOL) * static_cast<CQKVMarkupBool*>(pButton->GetValue(CQKVMarkupUIElement::m_pFocusableProperty)));
    }
    EXPECT_EQ(NULL, f.Parse("<Button><Border/><Border/></Button>"));
    EXPECT_NE(std::wstring::npos, f.Error().find(L"'CQKVMarkupButton' already has a child and cannot add "
                                                 L"'CQKVMarkupBorder'. 'CQKVMarkupButton' can accept only one child."));
    EXPECT_EQ(NULL, f.Parse("<CheckBox><Border/>text</CheckBox>"));
    EXPECT_NE(std::wstring::npos, f.Error().find(L"'CQKVMarkupCheckBox' already has a child"));
    EXPECT_EQ(NULL, f.Parse("<RadioButton><SolidColorBrush/></RadioButton>"));
    EXPECT_NE(std::wstring::npos, f.Error().find(L"'CQKVMarkupSolidColorBrush' object cannot be added to "
                                                 L"'CQKVMarkupRadioButton'. Object cannot be converted to type "
                                                 L"'CQKVMarkupUIElement'"));
    CQKVMarkupCheckBox* pEmpty = f.ParseAs<CQKVMarkupCheckBox>("<CheckBox IsChecked=''/>");
    ASSERT_TRUE(pEmpty != NULL);
    EXPECT_EQ(CQKVMarkupToggleButton::stateIndeterminate, pEmpty->GetChecked());
    EXPECT_EQ(0, pEmpty->GetVisualChildrenCount());
}

TEST(MarkupControls, PressDragOutBackAndRelease)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupUIElement* pRoot =
        f.Parse("<StackPanel><Button Name='ok' Width='80' Height='30' HorizontalAlignment='Left'>OK</Button></StackPanel>");
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    LayOut(pRoot);
    g_pRoot = pRoot;
    CQKVMarkupButton* pButton = static_cast<CQKVMarkupButton*>(FindByName(pRoot, L"ok"));
    ASSERT_TRUE(pButton != NULL);
    CMarkupRef<CRecordingDelegate> recorder(new CRecordingDelegate());
    ListenToButtons(pButton, recorder);

    // Pressed over it, dragged out (shown released), back in (pressed again), released: one click.
    wnd.Move(40, 15);
    EXPECT_TRUE(IsMouseOver(pButton));
    wnd.Send(WM_LBUTTONDOWN, 40, 15);
    EXPECT_TRUE(pButton->IsPressed());
    EXPECT_EQ(pButton, f.Context()->GetCapturedElement());
    wnd.Move(200, 100);
    EXPECT_FALSE(pButton->IsPressed());
    EXPECT_TRUE(IsMouseOver(pButton));   // kept while the button holds the capture
    wnd.Move(10, 10);
    EXPECT_TRUE(pButton->IsPressed());
    wnd.Send(WM_LBUTTONUP, 10, 10);
    EXPECT_FALSE(pButton->IsPressed());
    EXPECT_EQ(NULL, f.Context()->GetCapturedElement());
    EXPECT_EQ((std::vector<std::wstring>{L"Click:ok"}), g_events);

    // Pressed, dragged out and released there: nothing, and the normal state.
    g_events.clear();
    wnd.Send(WM_LBUTTONDOWN, 10, 10);
    wnd.Move(200, 100);
    wnd.Send(WM_LBUTTONUP, 200, 100);
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(pButton->IsPressed());
    EXPECT_FALSE(IsMouseOver(pButton));

    // A release without a press is not the button's; a lost capture ends the press.
    wnd.Move(10, 10);
    wnd.Send(WM_LBUTTONUP, 10, 10);
    EXPECT_TRUE(g_events.empty());
    wnd.Send(WM_LBUTTONDOWN, 10, 10);
    ::ReleaseCapture();
    EXPECT_FALSE(pButton->IsPressed());
    wnd.Send(WM_LBUTTONUP, 10, 10);
    EXPECT_TRUE(g_events.empty());
}

TEST(MarkupControls, ToggleCycleAndEventOrder)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupUIElement* pRoot = f.Parse(
        "<StackPanel><CheckBox Name='three' IsThreeState='True'>three</CheckBox><CheckBox Name='two'>two</CheckBox>"
        "<Border Height='10'/><RadioButton Name='r1' IsChecked='True'>1</RadioButton><RadioButton Name='r2'>2</RadioButton>"
        "<RadioButton Name='r3'>3</RadioButton><StackPanel><RadioButton Name='nested' IsChecked='True'>n</RadioButton>"
        "</StackPanel></StackPanel>");
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    LayOut(pRoot);
    g_pRoot = pRoot;
    CMarkupRef<CRecordingDelegate> recorder(new CRecordingDelegate());
    for (LPCWSTR lpszName : {L"three", L"two", L"r1", L"r2", L"r3", L"nested"})
        ListenToButtons(FindByName(pRoot, lpszName), recorder);
    auto centre = [&](LPCWSTR lpszName) {
        CQKVMarkupUIElement* pElement = static_cast<CQKVMarkupUIElement*>(FindByName(pRoot, lpszName));
        RECT rc = pElement->GetFinalRect();
        POINT pt = {5, (rc.top + rc.bottom) / 2};
        for (CQKVMarkupVisual* p = pElement->GetVisualParent(); p != pRoot && p; p = p->GetVisualParent())
            pt.y += p->GetVisualOffset().y;
        return pt;
    };

    POINT pt = centre(L"three");
    for (int i = 0; i < 3; i++)
        Click(wnd, pt.x, pt.y);
    EXPECT_EQ((std::vector<std::wstring>{L"Checked:three", L"Click:three", L"Indeterminate:three", L"Click:three",
                                         L"Unchecked:three", L"Click:three"}),
              g_events);
    g_events.clear();
    pt = centre(L"two");
    Click(wnd, pt.x, pt.y);
    Click(wnd, pt.x, pt.y);
    EXPECT_EQ((std::vector<std::wstring>{L"Checked:two", L"Click:two", L"Unchecked:two", L"Click:two"}), g_events);

    // The second radio button unchecks the first; the one in the nested panel keeps its state.
    g_events.clear();
    pt = centre(L"r2");
    Click(wnd, pt.x, pt.y);
    EXPECT_EQ(0, CheckedOf(FindByName(pRoot, L"r1")));
    EXPECT_EQ(1, CheckedOf(FindByName(pRoot, L"r2")));
    EXPECT_EQ(0, CheckedOf(FindByName(pRoot, L"r3")));
    EXPECT_EQ(1, CheckedOf(FindByName(pRoot, L"nested")));
    EXPECT_EQ((std::vector<std::wstring>{L"Unchecked:r1", L"Checked:r2", L"Click:r2"}), g_events);
    // Clicking a checked radio button leaves it checked.
    g_events.clear();
    Click(wnd, pt.x, pt.y);
    EXPECT_EQ(1, CheckedOf(FindByName(pRoot, L"r2")));
    EXPECT_EQ((std::vector<std::wstring>{L"Checked:r2", L"Click:r2"}), g_events);
}

// A bubbling event climbs every input element above its source, then reaches the context's own
// handlers; a handler that marks it handled stops it where it is.
TEST(MarkupControls, ClickBubblesUpToTheContextUnlessHandled)
{
    CMarkupFixture f;
    CQKVMarkupStackPanel* pPanel = f.ParseAs<CQKVMarkupStackPanel>(
        "<StackPanel Name='panel'><Border Name='border'><Button Name='ok'>OK</Button></Border></StackPanel>");
    ASSERT_TRUE(pPanel != NULL) << f.Error();
    CQKVMarkupButton* pButton = static_cast<CQKVMarkupButton*>(FindByName(pPanel, L"ok"));
    CQKVMarkupInputElement* pBorder = static_cast<CQKVMarkupInputElement*>(FindByName(pPanel, L"border"));
    ASSERT_TRUE(pButton && pBorder);
    CMarkupRef<CRecordingDelegate> recorder(new CRecordingDelegate());
    for (CQKVMarkupInputElement* pElement : {(CQKVMarkupInputElement*)pButton, pBorder, (CQKVMarkupInputElement*)pPanel})
        pElement->AddHandler(CQKVMarkupButtonBase::m_pClickEvent, recorder);
    f.Context()->AddHandler(CQKVMarkupButtonBase::m_pClickEvent, recorder);

    auto Raise = [&]() {
        g_events.clear();
        CQKVMarkupRoutedEventArgs* pArgs = new CQKVMarkupRoutedEventArgs(CQKVMarkupButtonBase::m_pClickEvent, pButton);
        pButton->RaiseEvent(pArgs);
        pArgs->Release();
        return g_events;
    };
    // The context's handlers get the source as sender.
    EXPECT_EQ((std::vector<std::wstring>{L"Click:ok", L"Click:border", L"Click:panel", L"Click:ok"}), Raise());

    CMarkupRef<CRecordingDelegate> stopper(new CRecordingDelegate(TRUE));
    pBorder->AddHandler(CQKVMarkupButtonBase::m_pClickEvent, stopper);
    EXPECT_EQ((std::vector<std::wstring>{L"Click:ok", L"Click:border", L"Click:border"}), Raise());
}

TEST(MarkupControls, Layout)
{
    CMarkupFixture f;
    CQKVMarkupDrawingContext dc;
    CQKVMarkupCheckBox* pEmpty = f.ParseAs<CQKVMarkupCheckBox>("<CheckBox/>");
    CQKVMarkupRadioButton* pPadded =
        f.ParseAs<CQKVMarkupRadioButton>("<RadioButton Padding='1,2,3,4'><Border Width='20' Height='30'/></RadioButton>");
    CQKVMarkupButton* pButton =
        f.ParseAs<CQKVMarkupButton>("<Button Padding='2'><Border Width='20' Height='10'/></Button>");
    CQKVMarkupButton* pBare = f.ParseAs<CQKVMarkupButton>("<Button/>");
    ASSERT_TRUE(pEmpty && pPadded && pButton && pBare);
    SIZE sz = pEmpty->MeasureOverride(&dc, 100, 100);
    EXPECT_EQ(16, sz.cx);
    EXPECT_EQ(13, sz.cy);
    sz = pPadded->MeasureOverride(&dc, 100, 100);
    EXPECT_EQ(20 + 4 + 16, sz.cx);
    EXPECT_EQ(30 + 6, sz.cy);
    pPadded->Measure(&dc, 100, 100);
    pPadded->Arrange(Rect(0, 0, 100, 36));
    EXPECT_EQ("17,2,97,32", RectText(pPadded->GetContent()->GetFinalRect()));
    sz = pButton->MeasureOverride(&dc, 100, 100);
    EXPECT_EQ(20 + 4 + 8, sz.cx);
    EXPECT_EQ(10 + 4 + 8, sz.cy);
    sz = pBare->MeasureOverride(&dc, 100, 100);
    EXPECT_EQ(8, sz.cx);
    EXPECT_EQ(8, sz.cy);

    // A pressed classic button shows its content a pixel down and to the right.
    pButton->Measure(&dc, 100, 100);
    pButton->Arrange(Rect(0, 0, 60, 40));
    EXPECT_EQ("6,6,54,34", RectText(pButton->GetContent()->GetFinalRect()));
    {
        CUnthemedScope unthemed;
        pButton->SetPressed(TRUE);
        pButton->ArrangeOverride(60, 40);
        EXPECT_EQ("7,7,55,35", RectText(pButton->GetContent()->GetFinalRect()));
        pButton->SetPressed(FALSE);
    }
}

TEST(MarkupControls, Looks)
{
    CMarkupFixture f;
    auto draw = [&](const char* pszText, wndtest::Dib& dib, const char* pszPicture) {
        CQKVMarkupUIElement* pRoot = f.Parse(pszText);
        ASSERT_TRUE(pRoot != NULL) << pszText;
        RECT rc = Rect(0, 0, dib.cx, dib.cy);
        QKVMarkupRenderElement(pRoot, dib.dc, &rc);
        SavePicture(dib, pszPicture);
    };
    // A background of its own: filled with it, edges in lighter and darker shades of it.
    wndtest::Dib red(60, 30);
    draw("<Button Background='#C00000'/>", red, "button_red");
    EXPECT_EQ(RGB(0xC0, 0, 0), red.Pixel(30, 15));
    COLORREF clrLight = red.Pixel(30, 0), clrShadow = red.Pixel(30, 28), clrDark = red.Pixel(30, 29);
    EXPECT_GT(GetGValue(clrLight), 0x40);   // lighter: towards white
    EXPECT_GT(GetRValue(clrLight), GetRValue(clrShadow));
    EXPECT_EQ(0, GetGValue(clrShadow));
    EXPECT_LT(GetRValue(clrShadow), 0xC0);
    EXPECT_EQ(GetRValue(clrShadow) / 2, GetRValue(clrDark));

    // A gradient background (through GDI+ where it is loaded) lies under the edges, which are one colour
    // each along the top and left, and along the bottom and right.
    wndtest::Dib gradient(60, 30);
    draw("<Button><Button.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'><GradientStop "
         "Color='#4080C0' Offset='0'/><GradientStop Color='#C04000' Offset='1'/></LinearGradientBrush>"
         "</Button.Background></Button>",
         gradient, "button_gradient");
    EXPECT_EQ(gradient.Pixel(30, 0), gradient.Pixel(0, 15));
    EXPECT_EQ(gradient.Pixel(59, 15), gradient.Pixel(30, 29));
    EXPECT_NE(gradient.Pixel(30, 1), gradient.Pixel(30, 27));   // the gradient between them

    // The visual style draws the plain button; without one it is the classic face with its edges.
    wndtest::Dib themed(60, 30), classic(60, 30);
    draw("<Button/>", themed, "button_themed");
    {
        CUnthemedScope unthemed;
        draw("<Button/>", classic, "button_classic");
    }
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), classic.Pixel(30, 15));
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), classic.Pixel(30, 0));
    EXPECT_EQ(::GetSysColor(COLOR_3DDKSHADOW), classic.Pixel(59, 15));
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), classic.Pixel(58, 15));
    int nDifferent = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 60; x++)
            nDifferent += themed.Pixel(x, y) != classic.Pixel(x, y);
    EXPECT_GT(nDifferent, 0);
    EXPECT_NE(RGB(255, 255, 255), themed.Pixel(30, 0));   // the style's outline

    // Pressed, the classic button is framed in the window-frame colour with the shadow inside.
    wndtest::Dib pressed(60, 30);
    {
        CUnthemedScope unthemed;
        CQKVMarkupButton* pPressed = f.ParseAs<CQKVMarkupButton>("<Button/>");
        ASSERT_TRUE(pPressed != NULL);
        pPressed->SetPressed(TRUE);
        RECT rc = Rect(0, 0, 60, 30);
        QKVMarkupRenderElement(pPressed, pressed.dc, &rc);
    }
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWFRAME), pressed.Pixel(30, 0));
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWFRAME), pressed.Pixel(59, 15));
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), pressed.Pixel(30, 1));
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), pressed.Pixel(1, 15));
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), pressed.Pixel(30, 15));

    // Check boxes: the box is drawn in its 13 pixels, checked ones differ from unchecked ones.
    wndtest::Dib unchecked(40, 20), checked(40, 20);
    {
        CUnthemedScope unthemed;
        draw("<CheckBox/>", unchecked, "checkbox_unchecked");
        draw("<CheckBox IsChecked='True'/>", checked, "checkbox_checked");
    }
    EXPECT_NE(unchecked.Pixel(6, 10), checked.Pixel(6, 10));
    EXPECT_EQ(RGB(255, 255, 255), checked.Pixel(20, 10));
}

// With the keyboard focus a control draws a dotted focus rectangle: a button 3 pixels inside its edge, a check
// box around its content only (none without content).
TEST(MarkupControls, FocusedControlsDrawTheirFocusRectangle)
{
    CMarkupFixture f;
    CUnthemedScope unthemed;
    auto Draw = [&](const char* pszText, BOOL bFocused, wndtest::Dib& dib) {
        CQKVMarkupUIElement* pControl = f.Parse(pszText);
        ASSERT_TRUE(pControl != NULL) << pszText;
        if (bFocused)
            pControl->SetValue(CQKVMarkupInputElement::m_pIsKeyboardFocusedProperty, QKVMarkupTrueValue());
        RECT rc = Rect(0, 0, dib.cx, dib.cy);
        QKVMarkupRenderElement(pControl, dib.dc, &rc);
    };
    // The pixels of [x0, x1) x [y0, y1) that differ between the two pictures.
    auto Differ = [](const wndtest::Dib& a, const wndtest::Dib& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += a.Pixel(x, y) != b.Pixel(x, y);
        return n;
    };
    struct
    {
        const char* pszText;
        RECT rcCue;   // the focus rectangle's frame, or empty for none
    } cases[] = {
        {"<Button Width='60' Height='30'/>", {3, 3, 57, 27}},
        {"<CheckBox Width='60' Height='30'>text</CheckBox>", {15, 0, 60, 30}},
        {"<CheckBox Width='60' Height='30'/>", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        wndtest::Dib plain(60, 30), focused(60, 30);
        Draw(c.pszText, FALSE, plain);
        Draw(c.pszText, TRUE, focused);
        if (::IsRectEmpty(&c.rcCue))
        {
            EXPECT_EQ(0, Differ(plain, focused, 0, 0, 60, 30));
            continue;
        }
        const RECT& r = c.rcCue;
        // Every other pixel of each side changes; nothing inside or outside the frame does.
        EXPECT_GE(Differ(plain, focused, r.left, r.top, r.right, r.top + 1), (r.right - r.left) / 2 - 1);
        EXPECT_GE(Differ(plain, focused, r.left, r.top, r.left + 1, r.bottom), (r.bottom - r.top) / 2 - 1);
        int nFrame = Differ(plain, focused, r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(nFrame, Differ(plain, focused, 0, 0, 60, 30));
        EXPECT_EQ(0, Differ(plain, focused, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
    }
}
