// The blue style's tooltip frame.
#include "Office2007BlueKit.h"

using namespace art;

// A grey line with softened corners and a faint light line inside; the tooltip's own gradient shows
// through the middle.
KIT_IMAGE(TooltipFrame)
{
    Canvas c(image.width, image.stateHeight);
    c.RoundFrame(c.Bounds(), 2, office2007blue::StyleColor("Window", "TooltipBorder"));
    c.RoundFrame(c.Bounds().Deflated(1), 1, kWhite.WithAlpha(150));
    return c;
}
