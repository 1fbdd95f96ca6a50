// Entry points and the markup context: neutral answers, the services table, fonts, and the routing of
// an owner window's mouse messages (enter and leave order, capture, double click, handled events,
// cursor, tooltip hit test, the redraw message) and of its keys and focus changes (left to the window)
// with a real hidden window.
#include "common/QKVMarkupServices.h"
#include "common/QKVResourceManager.h"
#include "common/QKVToolTipContextToolTip.h"
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup_owner_support.h"
#include "markup_test_support.h"

#include <string>
#include <vector>

namespace
{
// The text parsed, laid out and made the tree the owner window relays to; NULL when it does not parse.
CQKVMarkupTextBlock* ShowRoot(CMarkupFixture& f, const char* pszText)
{
    CQKVMarkupTextBlock* pRoot = f.ParseAs<CQKVMarkupTextBlock>(pszText);
    if (pRoot)
    {
        LayOut(pRoot);
        g_pRoot = pRoot;
    }
    return pRoot;
}

// The centre of the first piece of the run whose text is lpszText, in the text block's coordinates
// (the root sits at (0, 0)).
POINT PointOfRun(CQKVMarkupTextBlock* pTextBlock, LPCWSTR lpszText)
{
    for (const CQKVMarkupTextBlock::CLine* pLine = pTextBlock->GetFirstLine(); pLine; pLine = pLine->pNext)
    {
        for (const CQKVMarkupTextBlock::CLinePiece* p = pLine->pFirstPiece; p; p = p->pNext)
        {
            if (p->pInline->IsKindOf(CQKVMarkupRun::GetMarkupType()) &&
                wcscmp(static_cast<CQKVMarkupRun*>(p->pInline)->GetText(), lpszText) == 0)
            {
                RECT rc = p->GetRect();
                POINT pt = {(rc.left + rc.right) / 2 + pTextBlock->GetVisualOffset().x,
                            (rc.top + rc.bottom) / 2 + pTextBlock->GetVisualOffset().y};
                return pt;
            }
        }
    }
    ADD_FAILURE() << "no piece of the run";
    POINT pt = {-1, -1};
    return pt;
}

// Handlers for every mouse event on the element, recording into g_events.
void Listen(CQKVMarkupObject* pObject, CQKVMarkupDelegate* pDelegate)
{
    CQKVMarkupInputElement* pElement = static_cast<CQKVMarkupInputElement*>(pObject);
    for (CQKVMarkupRoutedEvent* pEvent :
         {CQKVMarkupInputElement::m_pMouseEnterEvent, CQKVMarkupInputElement::m_pMouseLeaveEvent,
          CQKVMarkupInputElement::m_pMouseLeftButtonDownEvent, CQKVMarkupInputElement::m_pMouseLeftButtonUpEvent,
          CQKVMarkupInputElement::m_pMouseRightButtonDownEvent, CQKVMarkupInputElement::m_pLostMouseCaptureEvent})
        pElement->AddHandler(pEvent, pDelegate);
}

const char c_szThreeRuns[] =
    "<TextBlock Name='block'><Run Name='a'>aaaa</Run> <Bold Name='bold'><Run Name='b'>bbbb</Run></Bold></TextBlock>";
} // namespace

TEST(MarkupEntryPoints, NullArgumentsGetNeutralAnswers)
{
    CQKVMarkupContext* pNoContext = NULL;
    QKVMarkupReleaseContext(&pNoContext);
    EXPECT_EQ(NULL, pNoContext);
    QKVMarkupReleaseContext(NULL);
    EXPECT_EQ(0u, QKVMarkupReleaseElement(NULL));
    EXPECT_EQ(NULL, QKVMarkupParseText(NULL, "<TextBlock/>"));
    CQKVMarkupUIElement* pNoElement = NULL;
    EXPECT_EQ(0u, QKVMarkupReleaseElement(&pNoElement));
    EXPECT_EQ(NULL, pNoElement);
    EXPECT_EQ(NULL, QKVMarkupGetElementContext(NULL));
    QKVMarkupSetDefaultFont(NULL, (HFONT)::GetStockObject(DEFAULT_GUI_FONT), 0);
    LRESULT lResult = 7;
    EXPECT_FALSE(QKVMarkupRelayMessage(NULL, WM_MOUSEMOVE, 0, 0, &lResult));
    EXPECT_EQ(7, lResult);
    SIZE sz = QKVMarkupMeasureElement(NULL, 100, 100);
    EXPECT_EQ(0, sz.cx);
    EXPECT_EQ(0, sz.cy);

    CMarkupFixture f;
    EXPECT_EQ(NULL, f.Parse(NULL));
    EXPECT_EQ(NULL, f.Parse("<TextBlock>"));
    EXPECT_FALSE(f.Error().empty());
    CQKVMarkupUIElement* pElement = QKVMarkupParseText(f.Context(), "<TextBlock>x</TextBlock>");
    ASSERT_TRUE(pElement != NULL);
    EXPECT_EQ(f.Context(), QKVMarkupGetElementContext(pElement));

    // Any NULL argument of the render entry point draws nothing.
    wndtest::Dib dib(50, 20);
    RECT rc = {0, 0, 50, 20};
    QKVMarkupRenderElement(pElement, NULL, &rc);
    QKVMarkupRenderElement(pElement, dib.dc, NULL);
    QKVMarkupRenderElement(NULL, dib.dc, &rc);
    EXPECT_EQ(0, dib.Count(0, 0, 50, 20, wndtest::IsDark));
    QKVMarkupRenderElement(pElement, dib.dc, &rc);
    EXPECT_GT(dib.Count(0, 0, 50, 20, wndtest::IsDark), 0);

    // A held element: the remaining count comes back and the pointer is cleared.
    CQKVMarkupUIElement* pSecond = pElement;
    pSecond->AddRef();
    EXPECT_EQ(1u, QKVMarkupReleaseElement(&pElement));
    EXPECT_EQ(NULL, pElement);
    EXPECT_EQ(0u, QKVMarkupReleaseElement(&pSecond));
}

TEST(MarkupEntryPoints, DefaultFontAndColour)
{
    CMarkupFixture f;
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof(ncm);
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
    const LOGFONTW& lf = f.Context()->GetDefaultFont();
    EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, lf.lfFaceName);
    EXPECT_EQ(ncm.lfMessageFont.lfHeight, lf.lfHeight);
    EXPECT_EQ(QKVGetResourceManager()->GetFontCharset(), lf.lfCharSet);
    EXPECT_EQ(0u, f.Context()->GetDefaultTextColor());

    // NULL and -1 change nothing; a font gives its description, a colour 0 is black.
    f.Context()->SetDefaultTextColor(RGB(1, 2, 3));
    QKVMarkupSetDefaultFont(f.Context(), NULL, (COLORREF)-1);
    EXPECT_EQ(RGB(1, 2, 3), f.Context()->GetDefaultTextColor());
    EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, f.Context()->GetDefaultFont().lfFaceName);
    HFONT hFont = ::CreateFontW(-31, 0, 0, 0, FW_BOLD, TRUE, 0, 0, 0, 0, 0, 0, 0, L"Courier New");
    QKVMarkupSetDefaultFont(f.Context(), hFont, 0);
    EXPECT_EQ(-31, f.Context()->GetDefaultFont().lfHeight);
    EXPECT_EQ(FW_BOLD, f.Context()->GetDefaultFont().lfWeight);
    EXPECT_EQ(0u, f.Context()->GetDefaultTextColor());
    ::DeleteObject(hFont);

    // Text measured after the change uses the new font.
    CQKVMarkupUIElement* pSmall = f.Parse("<TextBlock FontSize='10'>x</TextBlock>");
    CQKVMarkupUIElement* pDefault = f.Parse("<TextBlock>x</TextBlock>");
    EXPECT_GT(QKVMarkupMeasureElement(pDefault, INT_MAX, INT_MAX).cy, QKVMarkupMeasureElement(pSmall, INT_MAX, INT_MAX).cy);
}

TEST(MarkupEntryPoints, ServicesTableReachesTheEngine)
{
    // Filled when the program started, because it links the entry points.
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    EXPECT_EQ(&QKVMarkupCreateContext, pServices->pfnCreateContext);
    EXPECT_EQ(&QKVMarkupMeasureElement, pServices->pfnMeasureElement);

    // A caller of the table (the foundation's tooltips) sees the engine work through it.
    QKVSetMarkupServices(NULL);
    EXPECT_EQ(NULL, QKVGetMarkupServices()->pfnCreateContext(NULL));
    QKVMarkupRegisterServices();
    pServices = QKVGetMarkupServices();
    CQKVMarkupContext* pContext = pServices->pfnCreateContext(NULL);
    ASSERT_TRUE(pContext != NULL);
    CQKVMarkupUIElement* pElement = pServices->pfnParseText(pContext, "<TextBlock>tip</TextBlock>");
    ASSERT_TRUE(pElement != NULL);
    EXPECT_GT(pServices->pfnMeasureElement(pElement, INT_MAX, INT_MAX).cx, 0);
    EXPECT_EQ(0u, pServices->pfnReleaseElement(&pElement));
    pServices->pfnReleaseContext(&pContext);
    EXPECT_EQ(NULL, pContext);

    // Creating a context fills an emptied table again.
    QKVSetMarkupServices(NULL);
    CMarkupFixture f;
    EXPECT_EQ(&QKVMarkupCreateContext, QKVGetMarkupServices()->pfnCreateContext);
}

// The foundation's markup tooltip reaches the engine through the table: sizes follow the markup, not the
// characters of its text, and the tip draws the parsed text.
TEST(MarkupEntryPoints, FoundationMarkupTooltipShowsParsedText)
{
    CWnd host;
    ASSERT_TRUE(wndtest::CreateShownPopup(&host, CRect(200, 200, 500, 300)));
    CQKVToolTipContext context;
    CQKVToolTipContext::CMarkupToolTip tip(&context);
    ASSERT_TRUE(tip.Create(&host, TTS_NOPREFIX));
    // Texts of the same length: as plain text they would measure alike.
    LPCTSTR texts[] = {_T("<TextBlock FontSize='10'>x <Bold>\u00FF</Bold></TextBlock>"),
                       _T("<TextBlock FontSize='40'>x <Bold>\u00FF</Bold></TextBlock>")};
    for (UINT_PTR i = 0; i < 2; i++)
    {
        TOOLINFO ti = {};
        ti.cbSize = TTTOOLINFO_V1_SIZE;
        ti.hwnd = host.m_hWnd;
        ti.uId = i + 1;
        ti.rect = CRect(0, 0, 100, 100);
        ti.lpszText = (LPTSTR)texts[i];
        ASSERT_TRUE(tip.SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti));
    }
    CSize szSmall = tip.CalcToolSize(tip.GetTool(0));
    ASSERT_TRUE(tip.GetElement() != NULL);
    CSize szLarge = tip.CalcToolSize(tip.GetTool(1));
    ASSERT_TRUE(tip.GetElement() != NULL);
    EXPECT_GT(szLarge.cy, szSmall.cy + 20);
    EXPECT_GT(szLarge.cx, szSmall.cx);
    // Characters beyond ASCII reach the engine whole: one character after the blank, not two.
    CQKVMarkupTextBlock* pTextBlock = QKVMarkupDynamicCastT<CQKVMarkupTextBlock>(tip.GetElement());
    ASSERT_TRUE(pTextBlock != NULL);
    CQKVMarkupSpan* pBold = static_cast<CQKVMarkupSpan*>(pTextBlock->GetInlines()->GetInline(1));
    EXPECT_STREQ(L"\u00FF", static_cast<CQKVMarkupRun*>(pBold->GetInlines()->GetInline(0))->GetText());

    wndtest::Dib dib(szLarge.cx, szLarge.cy);
    tip.DrawToolEntry(&dib.dc, tip.GetTool(1), CRect(0, 0, szLarge.cx, szLarge.cy));
    SavePicture(dib, "tooltip");
    EXPECT_GT(dib.Count(0, 0, szLarge.cx, szLarge.cy, wndtest::IsDark), 40);
    tip.DestroyWindow();
    host.DestroyWindow();
}

// Callers hold wide texts; the engine reads the ANSI code page unless told UTF-8 by a declaration.
TEST(MarkupEntryPoints, EncodedWideTextsKeepEveryCharacter)
{
    CMarkupFixture f;
    auto TextOf = [&](const char* pszText) -> std::wstring {
        CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>(pszText);
        if (pTextBlock == NULL)
            return L"(no tree) " + f.Error();
        return static_cast<CQKVMarkupRun*>(pTextBlock->GetInlines()->GetInline(0))->GetText();
    };
    const struct
    {
        LPCWSTR lpszText;
        LPCWSTR lpszRun;
    } cases[] = {
        {L"<TextBlock>caf\u00E9 \u0391\u03B8\u03AE</TextBlock>", L"caf\u00E9 \u0391\u03B8\u03AE"},
        {L"<?xml version='1.0'?><TextBlock>\u00FCber</TextBlock>", L"\u00FCber"},   // a declaration of its own
        {L"<TextBlock>plain</TextBlock>", L"plain"},
        {L"<TextBlock>a\xD800z</TextBlock>", L"a\xFFFDz"},   // a lone surrogate becomes a replacement, not damage
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.lpszRun), TextOf(QKVMarkupEncodeText(c.lpszText))) << c.lpszRun;

    // ASCII goes as it is; without the declaration UTF-8 bytes would be read as ANSI characters.
    EXPECT_STREQ("<TextBlock>plain</TextBlock>", QKVMarkupEncodeText(L"<TextBlock>plain</TextBlock>"));
    EXPECT_NE(std::wstring(L"caf\u00E9"), TextOf("<TextBlock>caf\xC3\xA9</TextBlock>"));
    EXPECT_TRUE(QKVMarkupEncodeText(NULL).IsEmpty());
}

TEST(MarkupContext, FontCacheSharesFontsOfTheSameDescription)
{
    CMarkupFixture f;
    LOGFONTW lf = f.Context()->GetDefaultFont();
    CQKVMarkupFont* pFirst = f.Context()->GetFont(&lf);
    CQKVMarkupFont* pSame = f.Context()->GetFont(&lf);
    ASSERT_TRUE(pFirst != NULL);
    EXPECT_EQ(pFirst, pSame);
    EXPECT_EQ(2u, pFirst->GetRefCount());
    LOGFONTW lfBold = lf;
    lfBold.lfWeight = FW_BOLD;
    CQKVMarkupFont* pBold = f.Context()->GetFont(&lfBold);
    EXPECT_NE(pFirst, pBold);
    LOGFONTW lfOtherFace = lf;
    wcscpy(lfOtherFace.lfFaceName, L"courier new");
    CQKVMarkupFont* pOtherFace = f.Context()->GetFont(&lfOtherFace);
    EXPECT_NE(pFirst, pOtherFace);   // faces compare case-sensitively
    pOtherFace->Release();
    pBold->Release();
    pSame->Release();
    pFirst->Release();

    // The runs of one text with the same attributes share one font.
    CQKVMarkupTextBlock* pTextBlock = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock>a <Run>b</Run> <Bold>c</Bold></TextBlock>");
    QKVMarkupMeasureElement(pTextBlock, INT_MAX, INT_MAX);
    CQKVMarkupInlineCollection* pInlines = pTextBlock->GetInlines();
    CQKVMarkupRun* pA = static_cast<CQKVMarkupRun*>(pInlines->GetInline(0));
    CQKVMarkupRun* pB = static_cast<CQKVMarkupRun*>(pInlines->GetInline(1));
    CQKVMarkupRun* pC = static_cast<CQKVMarkupRun*>(pInlines->GetInline(3)->GetFirstInline());
    EXPECT_EQ(pA->GetFont(), pB->GetFont());
    EXPECT_NE(pA->GetFont(), pC->GetFont());
}

TEST(MarkupContext, LivesUntilItsLastElementIsReleased)
{
    CQKVMarkupContext* pContext = QKVMarkupCreateContext(NULL);
    CQKVMarkupUIElement* pElement = QKVMarkupParseText(pContext, "<TextBlock>a <Bold>b</Bold></TextBlock>");
    ASSERT_TRUE(pElement != NULL);
    EXPECT_GT(pContext->GetRefCount(), 1u);
    CQKVMarkupContext* pKept = pContext;
    QKVMarkupReleaseContext(&pContext);
    EXPECT_EQ(pKept, QKVMarkupGetElementContext(pElement));
    EXPECT_GT(QKVMarkupMeasureElement(pElement, INT_MAX, INT_MAX).cx, 0);   // still usable
    QKVMarkupReleaseElement(&pElement);

    // A failed parse releases everything it made.
    CMarkupFixture f;
    EXPECT_EQ(NULL, f.Parse("<TextBlock><TextBlock.Resources><SolidColorBrush x:Key='k' Color='Red'/>"
                            "</TextBlock.Resources><Bold><Run>a</Run><Italic>b</Nope></Bold></TextBlock>"));
    EXPECT_EQ(1u, f.Context()->GetRefCount());
}

TEST(MarkupContext, EnterAndLeaveSkipSharedAncestorsInnermostFirst)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = ShowRoot(f, c_szThreeRuns);
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    CMarkupRef<CRecordingDelegate> recorder(new CRecordingDelegate());
    for (LPCWSTR lpszName : {L"block", L"a", L"bold", L"b"})
        Listen(FindByName(pRoot, lpszName), recorder);

    POINT ptB = PointOfRun(pRoot, L"bbbb"), ptA = PointOfRun(pRoot, L"aaaa");
    wnd.Move(ptB.x, ptB.y);
    EXPECT_EQ((std::vector<std::wstring>{L"MouseEnter:b", L"MouseEnter:bold", L"MouseEnter:block"}), g_events);
    EXPECT_TRUE(IsMouseOver(FindByName(pRoot, L"bold")));

    // From a child to a sibling: the shared parent gets neither event.
    g_events.clear();
    wnd.Move(ptA.x, ptA.y);
    EXPECT_EQ((std::vector<std::wstring>{L"MouseLeave:b", L"MouseLeave:bold", L"MouseEnter:a"}), g_events);
    EXPECT_FALSE(IsMouseOver(FindByName(pRoot, L"bold")));
    EXPECT_TRUE(IsMouseOver(pRoot));

    // Outside the text: everything is left, innermost first.
    g_events.clear();
    SIZE szText = pRoot->GetTextSize();
    wnd.Move(szText.cx + 50, 150);
    EXPECT_EQ(pRoot, f.Context()->GetMouseOverElement());   // the block's own area, beside its text
    wnd.Move(ptA.x, ptA.y);
    g_events.clear();
    wnd.Send(WM_MOUSELEAVE);
    EXPECT_EQ((std::vector<std::wstring>{L"MouseLeave:a", L"MouseLeave:block"}), g_events);
    EXPECT_EQ(NULL, f.Context()->GetMouseOverElement());
    EXPECT_EQ(NULL, f.Context()->GetActiveRoot());
    EXPECT_FALSE(IsMouseOver(pRoot));
}

TEST(MarkupContext, ButtonsDoubleClickAndHandledEvents)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = ShowRoot(f, c_szThreeRuns);
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    CMarkupRef<CRecordingDelegate> recorder(new CRecordingDelegate());
    for (LPCWSTR lpszName : {L"block", L"bold", L"b"})
        Listen(FindByName(pRoot, lpszName), recorder);
    POINT ptB = PointOfRun(pRoot, L"bbbb");
    wnd.Move(ptB.x, ptB.y);

    g_events.clear();
    wnd.Send(WM_LBUTTONDOWN, ptB.x, ptB.y);
    wnd.Send(WM_LBUTTONUP, ptB.x, ptB.y);
    wnd.Send(WM_LBUTTONDBLCLK, ptB.x, ptB.y);   // a second press
    EXPECT_EQ((std::vector<std::wstring>{L"MouseLeftButtonDown:b", L"MouseLeftButtonDown:bold",
                                         L"MouseLeftButtonDown:block", L"MouseLeftButtonUp:b", L"MouseLeftButtonUp:bold",
                                         L"MouseLeftButtonUp:block", L"MouseLeftButtonDown:b",
                                         L"MouseLeftButtonDown:bold", L"MouseLeftButtonDown:block"}),
              g_events);

    // A handler that marks the event handled keeps every outer element from it.
    CMarkupRef<CRecordingDelegate> stopper(new CRecordingDelegate(TRUE));
    static_cast<CQKVMarkupInputElement*>(FindByName(pRoot, L"bold"))
        ->AddHandler(CQKVMarkupInputElement::m_pMouseRightButtonDownEvent, stopper);
    g_events.clear();
    LRESULT lResult = 0;
    EXPECT_TRUE(QKVMarkupRelayMessage(pRoot, WM_RBUTTONDOWN, 0, MAKELPARAM(ptB.x, ptB.y), &lResult));
    EXPECT_EQ((std::vector<std::wstring>{L"MouseRightButtonDown:b", L"MouseRightButtonDown:bold",
                                         L"MouseRightButtonDown:bold"}),
              g_events);
    EXPECT_FALSE(QKVMarkupRelayMessage(pRoot, WM_LBUTTONDOWN, 0, MAKELPARAM(ptB.x, ptB.y), &lResult));
    EXPECT_FALSE(QKVMarkupRelayMessage(pRoot, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, &lResult));

    // The event's point in an element's coordinates takes off every visual offset above it.
    CQKVMarkupMouseEventArgs args(NULL, NULL, wnd, 50, 40);
    CQKVMarkupTextBlock* pInner = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock Padding='7,5,0,0'><Run>x</Run><TextBlock Margin='3' Name='inner'>y</TextBlock></TextBlock>");
    RECT rc = {10, 20, 300, 200};
    wndtest::Dib dib(300, 200);
    QKVMarkupRenderElement(pInner, dib.dc, &rc);
    CQKVMarkupUIElement* pNested = static_cast<CQKVMarkupUIElement*>(FindByName(pInner, L"inner"));
    POINT ptNested = pNested->GetVisualOffset();
    POINT pt = args.GetPosition(pNested);
    EXPECT_EQ(50 - 10 - ptNested.x, pt.x);
    EXPECT_EQ(40 - 20 - ptNested.y, pt.y);
    EXPECT_GE(ptNested.x, 7 + 3);   // the padding, the run before it and its own margin
}

TEST(MarkupContext, CaptureKeepsTheMouseWithTheCapturingElement)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = ShowRoot(f, c_szThreeRuns);
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    CMarkupRef<CRecordingDelegate> recorder(new CRecordingDelegate());
    CQKVMarkupInputElement* pBold = static_cast<CQKVMarkupInputElement*>(FindByName(pRoot, L"bold"));
    Listen(pBold, recorder);
    POINT ptA = PointOfRun(pRoot, L"aaaa"), ptB = PointOfRun(pRoot, L"bbbb");

    wnd.Move(ptB.x, ptB.y);
    pBold->CaptureMouse();
    EXPECT_EQ(pBold, f.Context()->GetCapturedElement());
    EXPECT_EQ((HWND)wnd, ::GetCapture());
    // Over an unrelated element nothing is under the mouse; back over a child, the captured element is.
    wnd.Move(ptA.x, ptA.y);
    EXPECT_EQ(NULL, f.Context()->GetMouseOverElement());
    wnd.Move(ptB.x, ptB.y);
    EXPECT_EQ(pBold, f.Context()->GetMouseOverElement());
    // Buttons go to the captured element even from elsewhere.
    wnd.Move(ptA.x, ptA.y);
    g_events.clear();
    wnd.Send(WM_LBUTTONUP, ptA.x, ptA.y);
    EXPECT_EQ((std::vector<std::wstring>{L"MouseLeftButtonUp:bold"}), g_events);

    // Losing the window's capture tells the element.
    g_events.clear();
    ::ReleaseCapture();
    EXPECT_EQ((std::vector<std::wstring>{L"LostMouseCapture:bold"}), g_events);
    EXPECT_EQ(NULL, f.Context()->GetCapturedElement());

    // Releasing it on purpose, and parsing a new text, raise nothing.
    pBold->CaptureMouse();
    g_events.clear();
    pBold->ReleaseMouseCapture();
    EXPECT_EQ(NULL, ::GetCapture());
    pBold->CaptureMouse();
    f.Parse("<TextBlock/>");
    EXPECT_EQ(NULL, f.Context()->GetCapturedElement());
    EXPECT_EQ(NULL, ::GetCapture());
    EXPECT_TRUE(g_events.empty());
}

TEST(MarkupContext, CursorComesFromTheInnermostElementThatHasOne)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = ShowRoot(f, 
        "<TextBlock Name='block' Cursor='Hand'><Run Name='a'>aaaa</Run> <Run Name='b' Cursor='IBeam'>bbbb</Run></TextBlock>");
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    POINT ptA = PointOfRun(pRoot, L"aaaa"), ptB = PointOfRun(pRoot, L"bbbb");
    HCURSOR hHand = ::LoadCursor(NULL, IDC_HAND), hBeam = ::LoadCursor(NULL, IDC_IBEAM);

    wnd.Move(ptA.x, ptA.y);
    ::SetCursor(NULL);
    EXPECT_EQ(1, wnd.Send(WM_SETCURSOR));
    EXPECT_EQ(hHand, ::GetCursor());   // the run has none: its text block's
    wnd.Move(ptB.x, ptB.y);
    EXPECT_EQ(hBeam, ::GetCursor());   // set at once when the element under the mouse changes

    // Changing "Cursor" of the element under the mouse changes the cursor at once.
    CQKVMarkupObject* pB = FindByName(pRoot, L"b");
    pB->SetValue(CQKVMarkupInputElement::m_pCursorProperty, new CQKVMarkupInt(32515));   // the cross
    EXPECT_EQ(::LoadCursor(NULL, IDC_CROSS), ::GetCursor());

    // Without any cursor along the chain: not handled, and the arrow after a move.
    CQKVMarkupTextBlock* pPlain = f.ParseAs<CQKVMarkupTextBlock>("<TextBlock>plain</TextBlock>");
    LayOut(pPlain);
    g_pRoot = pPlain;
    wnd.Move(PointOfRun(pPlain, L"plain").x, PointOfRun(pPlain, L"plain").y);
    EXPECT_EQ(::LoadCursor(NULL, IDC_ARROW), ::GetCursor());
    EXPECT_EQ(0, wnd.Send(WM_SETCURSOR));
}

TEST(MarkupContext, TooltipHitTestTakesTheFirstStringTip)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = ShowRoot(f, 
        "<TextBlock Name='block' ToolTip='outer tip'><Run Name='a'>aaaa</Run> <Bold ToolTip='bold tip'>bbbb</Bold> "
        "<Run Name='c'><Run.ToolTip><TextBlock>not a string</TextBlock></Run.ToolTip>cccc</Run></TextBlock>");
    ASSERT_TRUE(pRoot != NULL) << f.Error();
    CQKVMarkupContext::CTooltipContext* pTips = f.Context()->GetToolTipContext();
    EXPECT_EQ(qkvToolTipMarkup, pTips->GetStyle());

    struct
    {
        LPCWSTR lpszRun;
        LPCWSTR lpszTip;
    } cases[] = {{L"bbbb", L"bold tip"}, {L"aaaa", L"outer tip"}, {L"cccc", L"outer tip"}};
    for (const auto& c : cases)
    {
        POINT pt = PointOfRun(pRoot, c.lpszRun);
        wnd.Move(pt.x, pt.y);
        TOOLINFO ti = {};
        ti.cbSize = TTTOOLINFO_V1_SIZE;
        INT_PTR nHit = pTips->OnToolHitTest(CWnd::FromHandle(wnd), CPoint(pt), &ti);
        ASSERT_NE(-1, nHit) << c.lpszRun;
        EXPECT_STREQ(c.lpszTip, ti.lpszText) << c.lpszRun;
        EXPECT_EQ((HWND)wnd, ti.hwnd);
        EXPECT_EQ((UINT_PTR)nHit, ti.uId);
        EXPECT_TRUE(::PtInRect(&ti.rect, pt)) << c.lpszRun;
        free(ti.lpszText);
    }
    wnd.Send(WM_MOUSELEAVE);
    TOOLINFO ti = {};
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    EXPECT_EQ(-1, pTips->OnToolHitTest(CWnd::FromHandle(wnd), CPoint(0, 0), &ti));
}

TEST(MarkupContext, RedrawMessageFollowsInvalidationNotParsing)
{
    COwnerWindow wnd(TRUE);
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock Foreground='Green' FontSize='20' TextWrapping='Wrap'>one <Run Name='r'>two</Run></TextBlock>");
    ASSERT_TRUE(pRoot != NULL);
    EXPECT_EQ(0, g_nRedraws);   // building a tree invalidates nothing
    LayOut(pRoot);
    ::ValidateRect(wnd, NULL);

    // A repaint-only change invalidates the element's area and says so.
    CQKVMarkupObject* pRun = FindByName(pRoot, L"r");
    pRun->SetValue(CQKVMarkupTextElement::m_pForegroundProperty, new CQKVMarkupSolidColorBrush(RGB(255, 0, 0)));
    EXPECT_EQ(1, g_nRedraws);
    RECT rcUpdate;
    EXPECT_TRUE(::GetUpdateRect(wnd, &rcUpdate, FALSE));
    EXPECT_EQ(pRoot->GetRenderSize().cx, rcUpdate.right - rcUpdate.left);

    // A change of the root's size invalidates the whole window.
    ::ValidateRect(wnd, NULL);
    g_nRedraws = 0;
    pRoot->SetValue(CQKVMarkupTextElement::m_pFontSizeProperty, new CQKVMarkupInt(40));
    EXPECT_GE(g_nRedraws, 1);
    EXPECT_TRUE(::GetUpdateRect(wnd, &rcUpdate, FALSE));
    EXPECT_EQ(400, rcUpdate.right - rcUpdate.left);
}

TEST(MarkupContext, HyperlinkTurnsRedUnderTheMouseAndClicks)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = f.ParseAs<CQKVMarkupTextBlock>(
        "<TextBlock FontSize='20'>see <Hyperlink Name='link'>here</Hyperlink></TextBlock>");
    ASSERT_TRUE(pRoot != NULL);
    g_pRoot = pRoot;
    CMarkupRef<CRecordingDelegate> recorder(new CRecordingDelegate());
    f.Context()->AddHandler(CQKVMarkupHyperlink::m_pClickEvent, recorder);

    const char* pszPicture = "hyperlink";
    auto CountColour = [&](COLORREF clr) {
        wndtest::Dib dib(200, 40);
        RECT rc = {0, 0, 200, 40};
        QKVMarkupRenderElement(pRoot, dib.dc, &rc);
        SavePicture(dib, pszPicture);
        return dib.Count(0, 0, 200, 40, [clr](COLORREF c) { return c == clr; });
    };
    EXPECT_GT(CountColour(RGB(0, 0, 255)), 20);
    EXPECT_EQ(0, CountColour(RGB(255, 0, 0)));

    POINT pt = PointOfRun(pRoot, L"here");
    wnd.Move(pt.x, pt.y);
    pszPicture = "hyperlink_over";
    EXPECT_GE(g_nRedraws, 1);   // the trigger's colour change repaints
    EXPECT_EQ(::LoadCursor(NULL, IDC_HAND), ::GetCursor());
    EXPECT_GT(CountColour(RGB(255, 0, 0)), 20);
    EXPECT_EQ(0, CountColour(RGB(0, 0, 255)));

    wnd.Send(WM_LBUTTONDOWN, pt.x, pt.y);
    wnd.Send(WM_LBUTTONUP, pt.x, pt.y);
    EXPECT_EQ((std::vector<std::wstring>{L"Click:link"}), g_events);

    wnd.Send(WM_MOUSELEAVE);
    pszPicture = "hyperlink_left";
    EXPECT_GT(CountColour(RGB(0, 0, 255)), 20);
    EXPECT_EQ(0, CountColour(RGB(255, 0, 0)));
}

// Keys and focus changes are offered to keyboard navigation, which handles none: the relay answers FALSE
// and leaves the result alone, so that the host window goes on to handle its own keys.
TEST(MarkupContext, KeysAndFocusChangesAreLeftToTheHost)
{
    COwnerWindow wnd;
    CMarkupFixture f(wnd);
    CQKVMarkupTextBlock* pRoot = ShowRoot(f, c_szThreeRuns);
    ASSERT_TRUE(pRoot != NULL);
    POINT pt = PointOfRun(pRoot, L"aaaa");
    LRESULT lResult = 0;
    QKVMarkupRelayMessage(pRoot, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y), &lResult);   // the tree is active
    for (UINT message : {(UINT)WM_KEYDOWN, (UINT)WM_SETFOCUS, (UINT)WM_KILLFOCUS})
    {
        for (WPARAM wParam : {(WPARAM)VK_TAB, (WPARAM)VK_RETURN, (WPARAM)(HWND)wnd})
        {
            lResult = 12345;
            EXPECT_FALSE(QKVMarkupRelayMessage(pRoot, message, wParam, 0, &lResult)) << message;
            EXPECT_EQ(12345, lResult) << message;
        }
    }
    g_pRoot = NULL;
}
