// The toolkit's cursors.
#include "ArtOutput.h"

using namespace art;

namespace
{
// A hand pointing up with its index finger, black outline over white; the hot spot is the fingertip.
Canvas Hand()
{
    Canvas c(32, 32);
    c.Pattern(0, 0,
              {
                  "     ##          ",
                  "    #oo#         ",
                  "    #oo#         ",
                  "    #oo#         ",
                  "    #oo#         ",
                  "    #oo###       ",
                  "    #oo#oo###    ",
                  "    #oo#oo#oo##  ",
                  " ## #oo#oo#oo#o# ",
                  "#oo##oo#oo#oo#o# ",
                  "#ooo#ooooooooooo#",
                  " #oo#ooooooooooo#",
                  "  #oooooooooooo# ",
                  "  #oooooooooooo# ",
                  "   #ooooooooooo# ",
                  "   #oooooooooo#  ",
                  "    #ooooooooo#  ",
                  "    #ooooooooo#  ",
                  "     #ooooooo#   ",
                  "     #ooooooo#   ",
                  "     #########   ",
              },
              Palette{{'#', kBlack}, {'o', kWhite}});
    return c;
}

// A vertical bar with arrows to the left and the right; the hot spot is the bar's middle.
Canvas HorizontalResize()
{
    Canvas c(32, 32);
    c.Pattern(4, 8,
              {
                  "           ....           ",
                  "           .##.           ",
                  "           .##.           ",
                  "           .##.           ",
                  "     .     .##.     .     ",
                  "    .#.    .##.    .#.    ",
                  "   .##.    .##.    .##.   ",
                  "  .###......##......###.  ",
                  " .######################. ",
                  "  .###......##......###.  ",
                  "   .##.    .##.    .##.   ",
                  "    .#.    .##.    .#.    ",
                  "     .     .##.     .     ",
                  "           .##.           ",
                  "           .##.           ",
                  "           ....           ",
              },
              Palette{{'#', kBlack}, {'.', kWhite}});
    return c;
}
}   // namespace

ART_FAMILY(Cursors)
{
    out.Cursor("Toolkit", "QKV_IDC_HAND", "cursors/Hand.cur", Hand(), 5, 0);
    out.Cursor("Toolkit", "QKV_IDC_HRESIZE", "cursors/HorizontalResize.cur", HorizontalResize(), 16, 16);
}
