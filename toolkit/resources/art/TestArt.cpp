// Pictures that only the tests use: one of each file format but the cursor, so that every writer is
// proved by a test that loads its result from the resources.
#include "ArtOutput.h"

using namespace art;

// One picture per writer (keyed bitmap, keyed PNG, two-size icon) and a style text full of edge cases;
// each is small and plainly coloured so that a test can tell what it loaded.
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

    // A style text with the cases the style reader must get right: what counts as a section header,
    // comments, blanks, repeated keys and sections, number forms, and a last line without CR.
    out.Text("Test", "STYLEEDGES_INI", "TEXTFILE", "test/StyleEdges.ini",
             "Orphan = 1 2 3\r\n"
             "; a comment line\r\n"
             "[Colors]\r\n"
             "Numbers = 0x10 010 16\r\n"
             "Plain = 1 2 3\r\n"
             "  Spaced   =   4 5 6   ; after the value\r\n"
             "Partial = 7\r\n"
             "Unreadable = blue\r\n"
             "Empty =\r\n"
             "= 9 9 9\r\n"
             "Plain = 200 200 200\r\n"
             "[Images] ; a blank before the comment stays in the header\r\n"
             "Hidden = Somewhere\\Hidden.png\r\n"
             "[Window]\r\n"
             "First = 10 20 30\r\n"
             "[Window]\r\n"
             "Second = 40 50 60\r\n"
             "[Last]\r\n"
             "Tail = 1 1 1");
}

// A style library of its own: another INI name, a colour and an image.
ART_FAMILY(TestStyle)
{
    out.Text("TestStyle", "TESTSTYLE_INI", "TEXTFILE", "teststyle/TestStyle.ini",
             "[Window]\r\n"
             "ButtonFace = 1 2 3\r\n"
             "[Images]\r\n"
             "Sample = TestStyle\\Sample.png\r\n");
    // Two states of 4 x 4: opaque red over half-transparent blue.
    Canvas sample(4, 8);
    sample.Fill(Rect(0, 0, 4, 4), Color(255, 0, 0));
    sample.Fill(Rect(0, 4, 4, 8), Color(0, 0, 255, 128));
    out.Png("TestStyle", "TESTSTYLE_SAMPLE_PNG", "teststyle/Sample.png", sample);
}

// The calendar and date-picker tests' style: colours of their own for the keys the built-in style
// leaves out, and no images, so that every caption-bar picture is missing.
ART_FAMILY(CalendarTest)
{
    out.Text("CalendarTest", "CALENDARTESTSTYLE_INI", "TEXTFILE", "calendartest/CalendarTestStyle.ini",
             "[CalendarControl]\r\n"
             "CaptionBarSwitchViewBarBk = 10 20 30\r\n"
             "CaptionBarDateBarBk = 40 50 60\r\n"
             "CaptionBarBorders = 70 80 90\r\n"
             "[DatePicker]\r\n"
             "MonthHeaderBk = 200 210 220\r\n");
    // The timeline bar's optional picture, which the toolkit does not ship: a program may bring one.
    // Green over a 1-pixel red frame, 12 x 14.
    Canvas bar(12, 14);
    bar.Fill(Rect(0, 0, 12, 14), Color(255, 0, 0));
    bar.Fill(Rect(1, 1, 11, 13), Color(0, 160, 0));
    out.Png("CalendarTest", "QKV_IDB_CALENDAR_TLV_EVENT", "calendartest/TimeLineEvent.png", bar);
}
