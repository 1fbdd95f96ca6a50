// Whole texts as the application and the other components hand them to the engine: the sample event's
// template and the dynamic-text template (no blank between two attributes), and a caption template
// with the features the ribbon's themes use (grids, borders and canvases with property elements, lines,
// rectangles, ellipses and paths, system colours, gradients with stops outside 0..1, negative margins).
#include "markup/QKVMarkupLayoutPanels.h"
#include "markup/QKVMarkupPanel.h"
#include "markup_test_support.h"

namespace
{
const char c_szSampleEvent[] =
    "<StackPanel Margin='5, 5, 5, 5' VerticalAlignment='Top'HorizontalAlignment='Center'><TextBlock "
    "Padding='0,10,0,0' TextWrapping='Wrap'><Bold>Subject:</Bold> <Bold>Kestrelon</Bold> <Run "
    "Foreground='White'>2008</Run> Released!</TextBlock><TextBlock Padding='0,10,0,0'><Bold>Body:</Bold></TextBlock>"
    "<TextBlock Padding='10,10,0,0' TextWrapping='Wrap'><Bold><Run Foreground='Blue'>Quorvane</Run> Software</Bold> "
    "released <Bold>Kestrelon</Bold> <Run Foreground='White'>2008</Run> today.  All development machines "
    "<Bold>must</Bold> be updated no later than <Run Foreground='Red'>06/15/08</Run>.</TextBlock><TextBlock "
    "Padding='10,10,0,0'>   - Management</TextBlock></StackPanel>";

const char c_szDynamicText[] =
    "<StackPanel Margin='2, 2, 2, 2' VerticalAlignment='Top'HorizontalAlignment='Center'><TextBlock "
    "Padding='0,10,0,0' TextWrapping='Wrap'><Italic>Dynamically Customized Subject:</Italic><Bold>Team "
    "meeting</Bold></TextBlock><TextBlock Padding='0,10,0,0'>Dynamically Customized Body:</TextBlock><TextBlock "
    "Padding='10,10,0,0' TextWrapping='Wrap'>Agenda and notes</TextBlock><TextBlock Padding='10,10,0,0'> - "
    "Regards</TextBlock></StackPanel>";

const char c_szCaption[] =
    "<Grid><Grid.ColumnDefinitions><ColumnDefinition Width='Auto'/><ColumnDefinition Width='*'/>"
    "</Grid.ColumnDefinitions>"
    "<Border BorderThickness='1' CornerRadius='3' Margin='1' Grid.ColumnSpan='2'>"
    "<Border.BorderBrush><SolidColorBrush Color='{x:Static SystemColors.ActiveCaptionColor}'/></Border.BorderBrush>"
    "<Border.Background><LinearGradientBrush StartPoint='0,0' EndPoint='0,1'>"
    "<GradientStop Offset='-0.5' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/>"
    "<GradientStop Offset='0.45' Color='#FFE0ECFF'/><GradientStop Offset='1.5' Color='Transparent'/>"
    "</LinearGradientBrush></Border.Background></Border>"
    "<Canvas Margin='-2,4,0,0' Width='24' Height='24' ClipToBounds='True'>"
    "<Line X1='2' Y1='2' X2='20' Y2='2' StrokeThickness='2' Stroke='Black'/>"
    "<Rectangle Canvas.Top='6' Width='20' Height='6' StrokeThickness='1' Stroke='#80000000'/>"
    "<Ellipse Canvas.Top='13' Width='10' Height='10'><Ellipse.Fill><SolidColorBrush "
    "Color='{x:Static SystemColors.ControlLightLightColor}'/></Ellipse.Fill><Ellipse.Stroke><SolidColorBrush "
    "Color='Black'/></Ellipse.Stroke></Ellipse>"
    "<Path Canvas.Left='12' Canvas.Top='13' Data='M 0,0 L 8,0 S 10,5 8,10 l -8,0 Z' Fill='{x:Static "
    "SystemColors.ActiveCaptionBrush}' Stretch='Fill' Width='10' Height='10'/></Canvas>"
    "<TextBlock Grid.Column='1' VerticalAlignment='Center' HorizontalAlignment='Left' Margin='4,0,4,0' "
    "Foreground='{x:Static SystemColors.ActiveCaptionTextBrush}' Background='{x:Static "
    "SystemColors.InactiveCaptionBrush}'>Caption</TextBlock></Grid>";
} // namespace

TEST(MarkupSamples, ApplicationTemplatesRender)
{
    CMarkupFixture f;
    struct
    {
        const char* pszText;
        const char* pszPicture;
    } samples[] = {{c_szSampleEvent, "sample_event"}, {c_szDynamicText, "sample_dynamic_text"}};
    for (const auto& s : samples)
    {
        CQKVMarkupStackPanel* pPanel = f.ParseAs<CQKVMarkupStackPanel>(s.pszText);
        ASSERT_TRUE(pPanel != NULL) << s.pszPicture << ": " << (const char*)CStringA(f.Error().c_str());
        EXPECT_EQ(4, pPanel->GetChildren()->GetCount());
        SIZE sz = QKVMarkupMeasureElement(pPanel, 220, INT_MAX);
        EXPECT_GT(sz.cy, 60);
        EXPECT_LE(sz.cx, 220);
        wndtest::Dib dib(220, sz.cy, RGB(0xF0, 0xF0, 0xA0));
        RECT rc = Rect(0, 0, 220, sz.cy);
        QKVMarkupRenderElement(pPanel, dib.dc, &rc);
        SavePicture(dib, s.pszPicture);
        // Text was drawn: some pixels are dark, the 10-pixel top padding of the first line is not.
        int nDark = 0;
        for (int y = 0; y < dib.cy; y++)
            for (int x = 0; x < dib.cx; x++)
                nDark += GetGValue(dib.Pixel(x, y)) < 0x60;
        EXPECT_GT(nDark, 50);
        for (int x = 0; x < dib.cx; x++)
            EXPECT_EQ(RGB(0xF0, 0xF0, 0xA0), dib.Pixel(x, 8)) << x;
        // Centred: the panel's margin and the free space at the sides.
        RECT rcPanel = pPanel->GetFinalRect();
        EXPECT_EQ(0, rcPanel.left);
    }
}

TEST(MarkupSamples, CaptionTemplateRenders)
{
    CMarkupFixture f;
    CQKVMarkupPanel* pGrid = f.ParseAs<CQKVMarkupPanel>(c_szCaption);
    ASSERT_TRUE(pGrid != NULL) << (const char*)CStringA(f.Error().c_str());
    wndtest::Dib dib(160, 32, RGB(255, 255, 255));
    RECT rc = Rect(0, 0, 160, 32);
    QKVMarkupRenderElement(pGrid, dib.dc, &rc);
    SavePicture(dib, "sample_caption");
    // The border's frame in the caption colour (the first pixel down from the top that is not white),
    // the black line across the canvas near its top, and the text's background.
    int y = 0;
    while (y < 8 && dib.Pixel(80, y) == RGB(255, 255, 255))
        y++;
    EXPECT_LE(y, 2);
    // Exactly the colour through GDI; GDI+ strokes the rounded outline on half pixels, so it may mix.
    COLORREF clrFrame = dib.Pixel(80, y), clrCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
    EXPECT_LT(GetRValue(clrFrame), 0xC0);
    EXPECT_EQ(GetBValue(clrFrame) > GetRValue(clrFrame), GetBValue(clrCaption) > GetRValue(clrCaption));
    int nLine = 0;
    for (y = 3; y < 10; y++)
        nLine += dib.Pixel(10, y) == RGB(0, 0, 0);
    EXPECT_EQ(2, nLine);
    CQKVMarkupUIElement* pText = pGrid->GetChildren()->GetItem(2);
    const RECT& rcText = pText->GetFinalRect();
    EXPECT_GE(rcText.left, 22);   // after the auto column the canvas sizes
    EXPECT_EQ(::GetSysColor(COLOR_INACTIVECAPTION),
              dib.Pixel(rcText.left + pText->GetVisualOffset().x - rcText.left + 4 + 1, 16));
}
