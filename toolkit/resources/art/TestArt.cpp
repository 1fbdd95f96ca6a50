// Pictures that only the tests use: one of each file format but the cursor, so that every writer is
// proved by a test that loads its result from the resources.
#include "ArtOutput.h"

using namespace art;

ART_FAMILY(Test)
{
    // A keyed bitmap: magenta around a 4 x 2 block.
    Canvas keyed(8, 6);
    keyed.Fill(Rect::Sized(2, 2, 4, 2), Color(0, 128, 255));
    out.Bitmap("Test", "TEST_ART_KEYED", "test/Keyed.bmp", keyed);

    // The same as a keyed PNG (three channels, no alpha).
    out.PngKeyed("Test", "TEST_ART_KEYED_PNG", "test/Keyed.png", keyed);

    // No cursor here: every cursor lives in the toolkit's group (see Output::Cursor), and the toolkit's
    // hand proves the cursor writer.

    // An icon with two sizes of different colour, so that a test can tell which one it got.
    Canvas small(16, 16), large(32, 32);
    small.Disc(8, 8, 6, Color(220, 30, 30));
    large.Fill(Rect::Sized(4, 4, 24, 24), Color(30, 60, 220));
    out.Icon("Test", "TEST_ART_ICON", "test/Two.ico", {small, large});
}
