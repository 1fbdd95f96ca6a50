// Containers: the page and the single-child rule, panels and their children, the canvas, the border (its
// rounded outline also in pixels), and the stack, wrap, dock and uniform-grid layouts, checked in slot
// rectangles and drawing calls.
#include "markup/QKVMarkupBrush.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupGdiPlusDeviceContext.h"
#include "markup/QKVMarkupLayoutPanels.h"
#include "markup/QKVMarkupPanel.h"
#include "markup_test_support.h"

#include <string>
#include <vector>

namespace
{
// Measures the element with the size and arranges it at (0, 0) with that size.
void Layout(CQKVMarkupUIElement* pElement, int cx, int cy)
{
    CQKVMarkupDrawingContext dc;
    pElement->Measure(&dc, cx, cy);
    pElement->Arrange(Rect(0, 0, cx, cy));
}

// The slot rectangles the panel gave its children, "l,t,r,b" each, separated by blanks.
std::string ChildSlots(CQKVMarkupPanel* pPanel)
{
    std::string str;
    for (int i = 0; i < pPanel->GetChildren()->GetCount(); i++)
        str += (i ? " " : "") + RectText(pPanel->GetChildren()->GetItem(i)->GetFinalRect());
    return str;
}

} // namespace

TEST(MarkupContainers, PageAndBorderTakeOneUIElement)
{
    CMarkupFixture f;
    EXPECT_EQ(NULL, f.Parse("<Page><Border/><Border/></Page>"));
    EXPECT_NE(std::wstring::npos,
              f.Error().find(L"'CQKVMarkupPage' already has a child and cannot add 'CQKVMarkupBorder'. "
                             L"'CQKVMarkupPage' can accept only one child."));
    EXPECT_EQ(NULL, f.Parse("<Border><Page/><Canvas/></Border>"));
    EXPECT_NE(std::wstring::npos,
              f.Error().find(L"'CQKVMarkupBorder' already has a child and cannot add 'CQKVMarkupCanvas'."));
    EXPECT_EQ(NULL, f.Parse("<Page>text</Page>"));
    EXPECT_NE(std::wstring::npos, f.Error().find(L"'CQKVMarkupString' object cannot be added to 'CQKVMarkupPage'. "
                                                 L"Object cannot be converted to type 'CQKVMarkupUIElement'"));
    // A panel takes UI elements only.
    EXPECT_EQ(NULL, f.Parse("<StackPanel><SolidColorBrush/></StackPanel>"));
    EXPECT_NE(std::wstring::npos, f.Error().find(L"'CQKVMarkupSolidColorBrush' object cannot be added to "
                                                 L"'CQKVMarkupCollection'"));

    CQKVMarkupPage* pPage = f.ParseAs<CQKVMarkupPage>("<Page><Border Width='100' Height='50' Background='Red'/></Page>");
    ASSERT_TRUE(pPage != NULL);
    CQKVMarkupUIElement* pChild = pPage->GetChild();
    ASSERT_TRUE(pChild != NULL);
    EXPECT_EQ(pPage, pChild->GetVisualParent());
    EXPECT_EQ(1, pPage->GetVisualChildrenCount());
    EXPECT_EQ(NULL, pPage->GetVisualChild(1));
    CQKVMarkupDrawingContext dc;
    pPage->Measure(&dc, 300, 200);
    EXPECT_EQ(100, pPage->GetDesiredSize().cx);
    EXPECT_EQ(50, pPage->GetDesiredSize().cy);
    pPage->Arrange(Rect(0, 0, 300, 200));
    EXPECT_EQ("0,0,300,200", RectText(pChild->GetFinalRect()));
    // The child is centred (stretch with a fixed size); the page around it is hit by nothing.
    EXPECT_EQ(pChild, pPage->InputHitTest(150, 100));
    EXPECT_EQ(NULL, pPage->InputHitTest(5, 5));

    // The same child set again keeps one reference and its parent.
    pChild->AddRef();
    pPage->SetChild(pChild);
    EXPECT_EQ(1u, pChild->GetRefCount());
    EXPECT_EQ(pPage, pChild->GetLogicalParent());

    // Replacing the child releases the old one and unlinks it.
    pChild->AddRef();
    pPage->SetChild(NULL);
    EXPECT_EQ(NULL, pChild->GetLogicalParent());
    EXPECT_EQ(1u, pChild->GetRefCount());
    pChild->Release();
    EXPECT_EQ(0, pPage->GetVisualChildrenCount());
}

TEST(MarkupContainers, PanelsAndBordersAreHitOnlyWithABackground)
{
    CMarkupFixture f;
    CQKVMarkupPanel* pPanel = f.ParseAs<CQKVMarkupPanel>(
        "<Canvas><Border Canvas.Left='10' Canvas.Top='10' Width='20' Height='20'/>"
        "<Border Canvas.Left='40' Canvas.Top='10' Width='20' Height='20' Background='Blue'/></Canvas>");
    ASSERT_TRUE(pPanel != NULL);
    Layout(pPanel, 100, 100);
    EXPECT_EQ(NULL, pPanel->InputHitTest(5, 5));
    EXPECT_EQ(NULL, pPanel->InputHitTest(15, 15));   // a border without background
    EXPECT_EQ(pPanel->GetChildren()->GetItem(1), pPanel->InputHitTest(45, 15));
    pPanel->SetValue(CQKVMarkupPanel::m_pBackgroundProperty, new CQKVMarkupSolidColorBrush(RGB(0, 255, 0)));
    EXPECT_EQ(pPanel, pPanel->InputHitTest(5, 5));
    EXPECT_EQ(pPanel, pPanel->InputHitTest(15, 15));

    // The background fills the render size, in pixels.
    wndtest::Dib dib(100, 100);
    RECT rc = Rect(0, 0, 100, 100);
    QKVMarkupRenderElement(pPanel, dib.dc, &rc);
    SavePicture(dib, "canvas");
    EXPECT_EQ(RGB(0, 255, 0), dib.Pixel(0, 0));
    EXPECT_EQ(RGB(0, 255, 0), dib.Pixel(99, 99));
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(45, 15));
}

TEST(MarkupContainers, CanvasPlacesByItsAttachedValues)
{
    CMarkupFixture f;
    CQKVMarkupCanvas* pCanvas = f.ParseAs<CQKVMarkupCanvas>(
        "<Canvas>"
        "<Border Width='30' Height='20' Canvas.Left='10' Canvas.Right='10'/>"    // Left wins
        "<Border Width='30' Height='20' Canvas.Right='10' Canvas.Bottom='5'/>"
        "<Border Width='30' Height='20' Canvas.Top='7' Canvas.Bottom='5'/>"      // Top wins
        "<Border Width='500' Height='400'/>"                                    // at 0, 0 at its own size
        "</Canvas>");
    ASSERT_TRUE(pCanvas != NULL);
    CQKVMarkupDrawingContext dc;
    pCanvas->Measure(&dc, 100, 80);
    EXPECT_EQ(0, pCanvas->GetDesiredSize().cx);
    EXPECT_EQ(0, pCanvas->GetDesiredSize().cy);
    EXPECT_EQ(500, pCanvas->GetChildren()->GetItem(3)->GetDesiredSize().cx);
    pCanvas->Arrange(Rect(0, 0, 100, 80));
    EXPECT_EQ("10,0,40,20 60,55,90,75 0,7,30,27 0,0,500,400", ChildSlots(pCanvas));
}

TEST(MarkupContainers, BorderInsetsAndRoundedDrawing)
{
    CMarkupFixture f;
    CQKVMarkupBorder* pBorder = f.ParseAs<CQKVMarkupBorder>(
        "<Border BorderThickness='2' Padding='3' BorderBrush='Black' Background='Red' CornerRadius='4'>"
        "<Border Width='20' Height='10'/></Border>");
    ASSERT_TRUE(pBorder != NULL);
    CQKVMarkupDrawingContext dc;
    pBorder->Measure(&dc, 100, 100);
    EXPECT_EQ(30, pBorder->GetDesiredSize().cx);
    EXPECT_EQ(20, pBorder->GetDesiredSize().cy);
    pBorder->Arrange(Rect(0, 0, 100, 100));
    EXPECT_EQ("5,5,95,95", RectText(pBorder->GetChild()->GetFinalRect()));
    // The background's radius loses half the left thickness.
    EXPECT_EQ((std::vector<std::string>{"roundframe 0,0,100,100 r4,4", "roundfill 2,2,98,98 r3,3"}), RenderCalls(pBorder));
    EXPECT_EQ(pBorder, pBorder->InputHitTest(1, 1));

    // Without a child the insets alone; a brush without thickness draws no border; square corners.
    CQKVMarkupBorder* pPlain =
        f.ParseAs<CQKVMarkupBorder>("<Border BorderBrush='Black' Background='Red' Padding='1,2,3,4'/>");
    ASSERT_TRUE(pPlain != NULL);
    pPlain->Measure(&dc, 100, 100);
    EXPECT_EQ(4, pPlain->GetDesiredSize().cx);
    EXPECT_EQ(6, pPlain->GetDesiredSize().cy);
    pPlain->Arrange(Rect(0, 0, 40, 30));
    EXPECT_EQ((std::vector<std::string>{"fill 0,0,40,30"}), RenderCalls(pPlain));
    // An inner rectangle that is empty is not filled; a border without brushes draws nothing.
    CQKVMarkupBorder* pThick = f.ParseAs<CQKVMarkupBorder>("<Border BorderBrush='Black' Background='Red' BorderThickness='20,0,20,0'/>");
    CQKVMarkupBorder* pBare = f.ParseAs<CQKVMarkupBorder>("<Border BorderThickness='2'/>");
    ASSERT_TRUE(pThick && pBare);
    Layout(pThick, 40, 30);
    Layout(pBare, 40, 30);
    EXPECT_EQ((std::vector<std::string>{"frame 0,0,40,30"}), RenderCalls(pThick));
    EXPECT_TRUE(RenderCalls(pBare).empty());
    EXPECT_EQ(NULL, pBare->InputHitTest(1, 1));

    // Measured with less than its insets, it offers its child nothing, never a negative size.
    CQKVMarkupBorder* pTight = f.ParseAs<CQKVMarkupBorder>("<Border Padding='30'><Canvas/></Border>");
    ASSERT_TRUE(pTight != NULL);
    SIZE sz = pTight->MeasureOverride(&dc, 10, 10);
    EXPECT_EQ(60, sz.cx);
    EXPECT_EQ(60, sz.cy);
}

namespace
{
// A drawing context whose device is the plain GDI one, as where GDI+ is missing.
class CGdiDrawingContext : public CQKVMarkupDrawingContext
{
public:
    explicit CGdiDrawingContext(HDC hDC) : CQKVMarkupDrawingContext(hDC)
    {
        delete m_pDeviceContext;
        m_pDeviceContext = new CQKVMarkupDeviceContext(hDC, hDC);
    }
};
} // namespace

// A rounded border's outline lies on its rectangle's edge pixels, as wide as its thickness, and its
// background begins right inside it: drawn by GDI and by GDI+, alone and inside a grid, with a solid and
// with a gradient background.
TEST(MarkupContainers, RoundedBorderEdgesLieOnItsRectangle)
{
#define GRADIENT_BACKGROUND                                                                                     \
    "<Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'><GradientStop Offset='0' "         \
    "Color='#FF4040'/><GradientStop Offset='1' Color='#4040FF'/></LinearGradientBrush></Border.Background>"
    const struct
    {
        const char* pszMarkup;
        int nThickness;
        bool bFilled;
    } cases[] = {
        {"<Border BorderThickness='1' CornerRadius='2' BorderBrush='Black'/>", 1, false},
        {"<Border BorderThickness='1' CornerRadius='2' BorderBrush='Black' Background='Red'/>", 1, true},
        {"<Grid><Border BorderThickness='1' CornerRadius='3' BorderBrush='Black'>" GRADIENT_BACKGROUND
         "</Border></Grid>",
         1, true},
        {"<Grid><Border BorderThickness='2' CornerRadius='4' BorderBrush='Black' Background='Red'/></Grid>", 2, true},
        {"<Border BorderThickness='3' CornerRadius='5' BorderBrush='Black'>" GRADIENT_BACKGROUND "</Border>", 3, true},
    };
#undef GRADIENT_BACKGROUND
    const RECT rcLogical = Rect(13, 9, 61, 33);
    const COLORREF clrBorder = RGB(0, 0, 0), clrOutside = RGB(255, 255, 255);
    auto IsBorder = [&](COLORREF clr) { return clr == clrBorder; };
    CMarkupFixture f;
    for (const auto& c : cases)
    {
        CQKVMarkupUIElement* pElement = f.Parse(c.pszMarkup);
        ASSERT_TRUE(pElement != NULL) << f.Error();
        for (bool bGdi : {true, false})
        {
            // Also on a DC that shows a unit as two pixels, where GDI+ draws (GDI gives a path whole units,
            // so there its outline may move by half a unit).
            bool bZoom = !bGdi && QKVGetMarkupGdiPlusLoader()->IsAvailable();
            for (int nZoom : bZoom ? std::vector<int>{1, 2} : std::vector<int>{1})
            {
                SCOPED_TRACE(std::string(c.pszMarkup) + (bGdi ? " by GDI" : " by GDI+") + " zoom " +
                             std::to_string(nZoom));
                wndtest::Dib dib(80 * nZoom, 44 * nZoom, clrOutside);
                ::SetMapMode(dib.dc, MM_ANISOTROPIC);
                ::SetViewportExtEx(dib.dc, nZoom, nZoom, NULL);
                {
                    CGdiDrawingContext gdi(dib.dc);
                    CQKVMarkupDrawingContext gdiPlus(dib.dc);
                    CQKVMarkupDrawingContext* pDC = bGdi ? &gdi : &gdiPlus;
                    pElement->Measure(pDC, rcLogical.right - rcLogical.left, rcLogical.bottom - rcLogical.top);
                    pElement->Arrange(rcLogical);
                    pElement->Render(pDC);
                }
                ::GdiFlush();
                SavePicture(dib, ("rounded_border_" + std::to_string(&c - cases) + (bGdi ? "_gdi_" : "_gdiplus_") +
                                  std::to_string(nZoom))
                                     .c_str());
                const RECT rc = Rect(rcLogical.left * nZoom, rcLogical.top * nZoom, rcLogical.right * nZoom,
                                     rcLogical.bottom * nZoom);
                const int cx = dib.cx, cy = dib.cy, nThickness = c.nThickness * nZoom;
                // Nothing of the outline outside the rectangle.
                EXPECT_EQ(0, dib.Count(0, 0, cx, rc.top, IsBorder) + dib.Count(0, rc.bottom, cx, cy, IsBorder) +
                                 dib.Count(0, 0, rc.left, cy, IsBorder) + dib.Count(rc.right, 0, cx, cy, IsBorder));
                // From the middle of each side inwards: outside, the outline's pixels, then the background.
                const int xMid = (rc.left + rc.right) / 2, yMid = (rc.top + rc.bottom) / 2;
                const struct
                {
                    const char* pszSide;
                    int x, y, dx, dy;   // the first pixel of the outline and the way in
                } sides[] = {{"top", xMid, rc.top, 0, 1},
                             {"bottom", xMid, rc.bottom - 1, 0, -1},
                             {"left", rc.left, yMid, 1, 0},
                             {"right", rc.right - 1, yMid, -1, 0}};
                for (const auto& side : sides)
                {
                    EXPECT_EQ(clrOutside, dib.Pixel(side.x - side.dx, side.y - side.dy)) << side.pszSide;
                    for (int i = 0; i < nThickness; i++)
                        EXPECT_EQ(clrBorder, dib.Pixel(side.x + i * side.dx, side.y + i * side.dy))
                            << side.pszSide << " " << i;
                    COLORREF clrInside = dib.Pixel(side.x + nThickness * side.dx, side.y + nThickness * side.dy);
                    if (c.bFilled)
                        EXPECT_TRUE(clrInside != clrBorder && clrInside != clrOutside)
                            << side.pszSide << std::hex << " " << clrInside;
                    else
                        EXPECT_EQ(clrOutside, clrInside) << side.pszSide;
                }
            }
        }
    }
}

TEST(MarkupPanels, StackPanel)
{
    CMarkupFixture f;
    const char* pszChildren = "<Border Width='30' Height='10'/><Border Width='60' Height='20'/><Border Width='20' Height='5'/>";
    std::string strVertical = std::string("<StackPanel>") + pszChildren + "</StackPanel>";
    std::string strHorizontal = std::string("<StackPanel Orientation='horizontal'>") + pszChildren + "</StackPanel>";
    CQKVMarkupStackPanel* pVertical = f.ParseAs<CQKVMarkupStackPanel>(strVertical.c_str());
    CQKVMarkupStackPanel* pHorizontal = f.ParseAs<CQKVMarkupStackPanel>(strHorizontal.c_str());
    ASSERT_TRUE(pVertical && pHorizontal);
    EXPECT_EQ(1, pVertical->GetOrientation());
    EXPECT_EQ(0, pHorizontal->GetOrientation());

    CQKVMarkupDrawingContext dc;
    pVertical->Measure(&dc, 100, 100);
    EXPECT_EQ(60, pVertical->GetDesiredSize().cx);
    EXPECT_EQ(35, pVertical->GetDesiredSize().cy);
    pVertical->Arrange(Rect(0, 0, 80, 100));
    EXPECT_EQ("0,0,80,10 0,10,80,30 0,30,80,35", ChildSlots(pVertical));
    // Given less than a child wants (the framework element keeps its panels from that, so asked
    // directly): that child keeps its own width and sticks out; the others get the panel's.
    pVertical->ArrangeOverride(40, 100);
    EXPECT_EQ("0,0,40,10 0,10,60,30 0,30,40,35", ChildSlots(pVertical));

    pHorizontal->Measure(&dc, 200, 100);
    EXPECT_EQ(110, pHorizontal->GetDesiredSize().cx);
    EXPECT_EQ(20, pHorizontal->GetDesiredSize().cy);
    pHorizontal->ArrangeOverride(200, 15);
    EXPECT_EQ("0,0,30,15 30,0,90,20 90,0,110,15", ChildSlots(pHorizontal));
}

TEST(MarkupPanels, WrapPanel)
{
    CMarkupFixture f;
    struct
    {
        const char* pszText;
        int cx, cy;          // available and final size
        int cxDesired, cyDesired;
        const char* pszSlots;
    } cases[] = {
        // "ItemWidth" 50 in 120: two per line.
        {"<WrapPanel ItemWidth='50'><Border Width='30' Height='10'/><Border Width='40' Height='20'/>"
         "<Border Width='10' Height='5'/></WrapPanel>",
         120, 100, 100, 25, "0,0,50,20 50,0,100,20 0,20,50,25"},
        // Items wider than the line: an empty line before the first, then a line of its own each.
        {"<WrapPanel ItemWidth='120'><Border Width='10' Height='10'/><Border Width='40' Height='20'/></WrapPanel>",
         100, 100, 120, 30, "0,0,120,10 0,10,120,30"},
        // Vertical: lines are columns, limited by the height.
        {"<WrapPanel Orientation='Vertical' ItemHeight='30'><Border Width='10' Height='10'/>"
         "<Border Width='20' Height='10'/><Border Width='5' Height='10'/></WrapPanel>",
         100, 70, 25, 60, "0,0,20,30 0,30,20,60 20,0,25,30"},
    };
    for (const auto& c : cases)
    {
        CQKVMarkupWrapPanel* pPanel = f.ParseAs<CQKVMarkupWrapPanel>(c.pszText);
        ASSERT_TRUE(pPanel != NULL) << c.pszText;
        // Asked directly, as the framework element would cut a desired size above the available one.
        CQKVMarkupDrawingContext dc;
        SIZE sz = pPanel->MeasureOverride(&dc, c.cx, c.cy);
        EXPECT_EQ(c.cxDesired, sz.cx) << c.pszText;
        EXPECT_EQ(c.cyDesired, sz.cy) << c.pszText;
        pPanel->ArrangeOverride(c.cx, c.cy);
        EXPECT_EQ(c.pszSlots, ChildSlots(pPanel)) << c.pszText;
    }
}

TEST(MarkupPanels, DockPanel)
{
    CMarkupFixture f;
    const char* pszChildren = "<Border Width='10' Height='10' DockPanel.Dock='Left'/>"
                              "<Border Width='20' Height='15' DockPanel.Dock='top'/>"
                              "<Border Width='30' Height='20' DockPanel.Dock='Right'/>"
                              "<Border Width='25' Height='5' DockPanel.Dock='Bottom'/>"
                              "<Border Width='5' Height='5'/>";
    struct
    {
        const char* pszPanel;
        const char* pszSlots;
    } cases[] = {
        {"<DockPanel>", "0,0,10,100 10,0,100,15 70,15,100,100 10,95,70,100 10,15,70,95"},
        {"<DockPanel LastChildFill='False'>", "0,0,10,100 10,0,100,15 70,15,100,100 10,95,70,100 10,15,15,95"},
    };
    for (const auto& c : cases)
    {
        std::string strText = std::string(c.pszPanel) + pszChildren + "</DockPanel>";
        CQKVMarkupDockPanel* pPanel = f.ParseAs<CQKVMarkupDockPanel>(strText.c_str());
        ASSERT_TRUE(pPanel != NULL) << c.pszPanel;
        CQKVMarkupDrawingContext dc;
        pPanel->Measure(&dc, 100, 100);
        // Width: 10 + 30 beside the 25 of the bottom child; height: the right child's 20 below the top's 15.
        EXPECT_EQ(65, pPanel->GetDesiredSize().cx);
        EXPECT_EQ(35, pPanel->GetDesiredSize().cy);
        pPanel->Arrange(Rect(0, 0, 100, 100));
        EXPECT_EQ(c.pszSlots, ChildSlots(pPanel)) << c.pszPanel;
    }

    // One child fills everything whatever its side; changing a child's side lays the panel out again.
    CQKVMarkupDockPanel* pSingle =
        f.ParseAs<CQKVMarkupDockPanel>("<DockPanel><Border Height='10' DockPanel.Dock='Bottom'/><Border/></DockPanel>");
    ASSERT_TRUE(pSingle != NULL);
    Layout(pSingle, 50, 40);
    EXPECT_EQ("0,30,50,40 0,0,50,30", ChildSlots(pSingle));
    CQKVMarkupUIElement* pFirst = pSingle->GetChildren()->GetItem(0);
    pFirst->SetValue(CQKVMarkupDockPanel::m_pDockProperty, QKVMarkupCreateEnumValue(CQKVMarkupDockPanel::dockTop));
    EXPECT_EQ("0,0,50,10 0,10,50,40", ChildSlots(pSingle));
    EXPECT_EQ(NULL, f.Parse("<DockPanel><Border DockPanel.Dock='Middle'/></DockPanel>"));
}

TEST(MarkupPanels, UniformGrid)
{
    CMarkupFixture f;
    struct
    {
        const char* pszAttributes;
        int nChildren;
        int nColumns, nRows, nFirstColumn;
    } cases[] = {
        {"", 5, 3, 3, 0},
        {"", 4, 2, 2, 0},
        {"", 0, 1, 1, 0},
        {"Columns='2'", 5, 2, 3, 0},
        {"Columns='3' FirstColumn='1'", 5, 3, 2, 1},
        {"Columns='3' FirstColumn='3'", 5, 3, 2, 0},   // a first column past the last is 0
        {"Rows='2'", 5, 3, 2, 0},
        {"Rows='4' Columns='1'", 5, 1, 4, 0},
        // Counts below 1 are unset and a negative first column is 0: never a zero divisor.
        {"Rows='-2' Columns='-3' FirstColumn='-1'", 5, 3, 3, 0},
        {"Columns='-1'", 5, 3, 3, 0},
        {"Rows='-4' Columns='2' FirstColumn='-9'", 3, 2, 2, 0},
    };
    for (const auto& c : cases)
    {
        std::string strText = std::string("<UniformGrid ") + c.pszAttributes + ">";
        for (int i = 0; i < c.nChildren; i++)
            strText += "<Border Width='8' Height='6'/>";
        strText += "</UniformGrid>";
        CQKVMarkupUniformGrid* pGrid = f.ParseAs<CQKVMarkupUniformGrid>(strText.c_str());
        ASSERT_TRUE(pGrid != NULL) << strText;
        CQKVMarkupDrawingContext dc;
        pGrid->Measure(&dc, 90, 60);
        EXPECT_EQ(c.nColumns, pGrid->GetComputedColumns()) << strText;
        EXPECT_EQ(c.nRows, pGrid->GetComputedRows()) << strText;
        EXPECT_EQ(c.nFirstColumn, pGrid->GetComputedFirstColumn()) << strText;
        EXPECT_EQ(c.nChildren ? 8 * c.nColumns : 0, pGrid->GetDesiredSize().cx) << strText;
        EXPECT_EQ(c.nChildren ? 6 * c.nRows : 0, pGrid->GetDesiredSize().cy) << strText;
        pGrid->Arrange(Rect(0, 0, 90, 60));
    }

    // Cells in order from the first column, wrapping; a collapsed child is not counted and takes no cell.
    CQKVMarkupUniformGrid* pGrid = f.ParseAs<CQKVMarkupUniformGrid>(
        "<UniformGrid Columns='3' FirstColumn='1'><Border/><Border Visibility='Collapsed'/><Border/><Border/>"
        "<Border/></UniformGrid>");
    ASSERT_TRUE(pGrid != NULL);
    Layout(pGrid, 90, 60);
    EXPECT_EQ(2, pGrid->GetComputedRows());
    EXPECT_EQ("30,0,60,30 60,0,90,30 60,0,90,30 0,30,30,60 30,30,60,60", ChildSlots(pGrid));
}

// What each panel offers a child decides how text in it wraps: children that want more than they are offered
// (500 by 500) show the offer in their desired size, cut to it.
TEST(MarkupPanels, PanelsOfferEachChildItsShareOfTheRoom)
{
    CMarkupFixture f;
    const char* pszBig = "<Border Width='500' Height='500'/>";
    struct
    {
        std::string strText;
        const char* pszDesired;
    } cases[] = {
        // A stack gives its width and unbounded length.
        {std::string("<StackPanel>") + pszBig + "</StackPanel>", "100x500"},
        {std::string("<StackPanel Orientation='Horizontal'>") + pszBig + "</StackPanel>", "500x100"},
        // A wrap panel gives the item size where set, else the whole room.
        {std::string("<WrapPanel ItemWidth='50' ItemHeight='40'>") + pszBig + "</WrapPanel>", "50x40"},
        {std::string("<WrapPanel>") + pszBig + "</WrapPanel>", "100x100"},
        // A dock panel gives each child what the ones before it left.
        {std::string("<DockPanel LastChildFill='False'><Border Width='30' Height='20'/>"
                     "<Border Width='500' Height='25' DockPanel.Dock='Top'/>") + pszBig + "</DockPanel>",
         "30x20 70x25 70x75"},
        // A uniform grid gives one cell.
        {std::string("<UniformGrid Columns='2' Rows='4'>") + pszBig + pszBig + "</UniformGrid>", "50x25 50x25"},
    };
    for (const auto& c : cases)
    {
        CQKVMarkupPanel* pPanel = f.ParseAs<CQKVMarkupPanel>(c.strText.c_str());
        ASSERT_TRUE(pPanel != NULL) << c.strText;
        CQKVMarkupDrawingContext dc;
        pPanel->Measure(&dc, 100, 100);
        std::string strDesired;
        for (int i = 0; i < pPanel->GetChildren()->GetCount(); i++)
        {
            SIZE sz = pPanel->GetChildren()->GetItem(i)->GetDesiredSize();
            strDesired += (i ? " " : "") + std::to_string(sz.cx) + "x" + std::to_string(sz.cy);
        }
        EXPECT_EQ(c.pszDesired, strDesired) << c.strText;
    }
}
