// Pictures only the command-bar tests use: tool-bar image strips whose images a test can tell apart by
// colour.
#include "ArtOutput.h"

using namespace art;

namespace
{
// One image: a solid square of the colour inside a key-coloured margin of one pixel.
Canvas Swatch(int nSize, Color color)
{
    Canvas c(nSize, nSize, kMagenta);
    c.Fill(Rect(1, 1, nSize - 1, nSize - 1), color);
    return c;
}
} // namespace

ART_FAMILY(CommandBarsTest)
{
    const Color colors[4] = {Color(200, 0, 0), Color(0, 160, 0), Color(0, 0, 200), Color(200, 160, 0)};
    std::vector<Canvas> small, large;
    for (const Color& color : colors)
    {
        small.push_back(Swatch(16, color));
        large.push_back(Swatch(24, color));
    }
    out.Bitmap("CommandBarsTest", "IDR_TEST_TOOLBAR", "commandbarstest/ToolBar16.bmp", Canvas::StackH(small));
    out.Bitmap("CommandBarsTest", "IDR_TEST_TOOLBAR24", "commandbarstest/ToolBar24.bmp", Canvas::StackH(large));
    // The icon of the second document menu's template.
    out.Icon("CommandBarsTest", "IDR_TEST_MENU_SECOND", "commandbarstest/Document.ico",
             {Swatch(16, colors[2]), Swatch(32, colors[2])});
}
