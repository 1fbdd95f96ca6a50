// The built-in blue visual style: the pictures of the Office 2007 look in blue.
#include "ArtOutput.h"

using namespace art;

namespace
{
void Image(Output& out, const std::string& key, const Canvas& canvas)
{
    std::string name = "OFFICE2007BLUE_";
    for (char ch : key)
        name += (char)toupper((unsigned char)ch);
    out.Png("Toolkit", name + "_BMP", "office2007blue/" + key + ".png", canvas);
}

// The tooltip border: a grey line with softened corners and a faint light line inside it; the
// tooltip's own gradient shows through the middle.
Canvas TooltipFrame()
{
    Canvas c(13, 13);
    c.RoundFrame(c.Bounds(), 2, Color(118, 118, 118));
    c.RoundFrame(c.Bounds().Deflated(1), 1, kWhite.WithAlpha(150));
    return c;
}
}   // namespace

ART_FAMILY(Office2007Blue)
{
    Image(out, "TooltipFrame", TooltipFrame());
}
