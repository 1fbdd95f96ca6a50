// Pictures the markup image tests load from the test program's resources: a numbered bitmap, a named
// bitmap, an icon group and a PNG with alpha, each in colours a test can tell apart.
#include "ArtOutput.h"

using namespace art;

ART_FAMILY(MarkupTest)
{
    // 32 x 16: blue on the left half, yellow on the right.
    Canvas numbered(32, 16);
    numbered.Fill(Rect(0, 0, 16, 16), Color(0, 0, 200));
    numbered.Fill(Rect(16, 0, 32, 16), Color(240, 220, 0));
    out.Bitmap("MarkupTest", "130", "markuptest/Numbered.bmp", numbered);

    // 8 x 8 teal, by name.
    Canvas named(8, 8);
    named.Fill(Rect(0, 0, 8, 8), Color(0, 160, 160));
    out.Bitmap("MarkupTest", "MARKUP_TEST_NAMED", "markuptest/Named.bmp", named);

    // An icon group of 16 and 24 pixels, in different colours.
    Canvas small(16, 16), large(24, 24);
    small.Fill(Rect(0, 0, 16, 16), Color(200, 0, 200));
    large.Fill(Rect(0, 0, 24, 24), Color(0, 200, 0));
    out.Icon("MarkupTest", "MARKUP_TEST_ICON", "markuptest/Icon.ico", {small, large});

    // 10 x 10: an opaque red square in a half-transparent black frame.
    Canvas alpha(10, 10);
    alpha.Fill(Rect(0, 0, 10, 10), Color(0, 0, 0, 128));
    alpha.Fill(Rect(2, 2, 8, 8), Color(255, 0, 0));
    out.Png("MarkupTest", "MARKUP_TEST_ALPHA", "markuptest/Alpha.png", alpha);
}
