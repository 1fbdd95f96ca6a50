// The application's own pictures: its icon, the standard tool bar's strip and the two event icons the
// calendar shows beside subjects.
#include "ArtOutput.h"

#include <functional>

using namespace art;

namespace
{
const Color kInk(40, 40, 40);
const Color kBlue(40, 90, 180);
const Color kLightBlue(170, 200, 240);
const Color kRed(200, 40, 40);
const Color kPaper(255, 255, 255);
const Color kYellow(245, 200, 60);
const Color kGreen(50, 150, 60);

// A calendar page: a coloured header band over a white sheet with a grid of days.
void CalendarPage(Canvas& c, const Rect& rc, Color header)
{
    c.Fill(rc, kPaper);
    c.Frame(rc, kInk);
    int band = rc.Height() / 4;
    c.Fill(Rect(rc.left + 1, rc.top + 1, rc.right - 1, rc.top + 1 + band), header);
    int cell = rc.Width() >= 24 ? 6 : 3;
    for (int y = rc.top + band + 3; y < rc.bottom - 2; y += cell)
        for (int x = rc.left + 3; x < rc.right - 3; x += cell)
            c.Fill(Rect::Sized(x, y, cell - 1 > 1 ? cell - 2 : 1, cell - 1 > 1 ? cell - 2 : 1), kLightBlue);
}

// The grid of a view button: `columns` day columns under a header.
Canvas ViewGlyph(int columns, int rows)
{
    Canvas c(16, 16);
    c.Fill(Rect(1, 2, 15, 15), kPaper);
    c.Frame(Rect(1, 2, 15, 15), kBlue);
    c.Fill(Rect(2, 3, 14, 5), kBlue);
    int width = 12 / columns;
    for (int i = 1; i < columns; ++i)
        c.VLine(2 + i * width, 5, 14, kLightBlue);
    int height = 9 / rows;
    for (int i = 1; i < rows; ++i)
        c.HLine(2, 13, 5 + i * height, kLightBlue);
    return c;
}

Canvas Glyph(const std::function<void(Canvas&)>& draw)
{
    Canvas c(16, 16);
    draw(c);
    return c;
}
}   // namespace

// Writes the application's pictures under the resource names its .rc file uses. The tool bar strip must
// keep the buttons' order in the tool bar resource, since each button takes its picture by position.
ART_FAMILY(DunmarrowApp)
{
    // Icon 128: the program's calendar page with a red header.
    Canvas small(16, 16), large(32, 32);
    CalendarPage(small, Rect(1, 1, 15, 15), kRed);
    CalendarPage(large, Rect(2, 2, 30, 30), kRed);
    large.Disc(22, 22, 5, kBlue);
    out.Icon("App", "IDR_MAINFRAME", "app/Dunmarrow.ico", {small, large});

    // Bitmap 129: one 16 x 16 picture per button of tool bar 128, in its order.
    std::vector<Canvas> strip;
    strip.push_back(Glyph([](Canvas& c) {   // New
        c.Fill(Rect(3, 1, 13, 15), kPaper);
        c.Frame(Rect(3, 1, 13, 15), kInk);
        c.Fill(Rect(10, 1, 13, 4), kYellow);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Open
        c.Fill(Rect(1, 5, 15, 14), kYellow);
        c.Frame(Rect(1, 5, 15, 14), kInk);
        c.Fill(Rect(1, 3, 7, 5), kYellow);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Save
        c.Fill(Rect(2, 2, 14, 14), kBlue);
        c.Fill(Rect(4, 2, 12, 7), kPaper);
        c.Fill(Rect(5, 10, 11, 14), kLightBlue);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Page setup
        c.Fill(Rect(3, 1, 13, 15), kPaper);
        c.Frame(Rect(3, 1, 13, 15), kInk);
        c.Frame(Rect(5, 3, 11, 13), kLightBlue);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Print preview
        c.Fill(Rect(2, 1, 12, 15), kPaper);
        c.Frame(Rect(2, 1, 12, 15), kInk);
        c.Ring(10, 9, 3.5, 1.2, kBlue);
        c.ThickLine(12, 11, 15, 14, 1.5, kInk);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Print
        c.Fill(Rect(4, 1, 12, 6), kPaper);
        c.Frame(Rect(4, 1, 12, 6), kInk);
        c.Fill(Rect(1, 6, 15, 12), Color(150, 150, 150));
        c.Frame(Rect(1, 6, 15, 12), kInk);
        c.Fill(Rect(4, 11, 12, 15), kPaper);
        c.Frame(Rect(4, 11, 12, 15), kInk);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Undo
        c.Ring(9, 9, 4.5, 1.5, kBlue);
        c.Fill(Rect(9, 9, 15, 15), kTransparent);
        c.Arrow(3, 9, Dir::Down, 3, kBlue);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Cut
        c.ThickLine(4, 1, 11, 10, 1.3, kInk);
        c.ThickLine(11, 1, 4, 10, 1.3, kInk);
        c.Ring(4, 12, 2.5, 1.2, kBlue);
        c.Ring(11, 12, 2.5, 1.2, kBlue);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Copy
        c.Fill(Rect(1, 1, 10, 11), kPaper);
        c.Frame(Rect(1, 1, 10, 11), kInk);
        c.Fill(Rect(6, 5, 15, 15), kPaper);
        c.Frame(Rect(6, 5, 15, 15), kBlue);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Paste
        c.Fill(Rect(2, 2, 12, 15), Color(180, 130, 70));
        c.Fill(Rect(5, 1, 9, 4), Color(120, 120, 120));
        c.Fill(Rect(7, 6, 15, 15), kPaper);
        c.Frame(Rect(7, 6, 15, 15), kInk);
    }));
    strip.push_back(ViewGlyph(1, 4));   // Day
    strip.push_back(ViewGlyph(5, 4));   // Work week
    strip.push_back(ViewGlyph(2, 3));   // Week
    strip.push_back(ViewGlyph(6, 5));   // Month
    strip.push_back(Glyph([](Canvas& c) {   // Date picker bar
        CalendarPage(c, Rect(1, 1, 15, 15), kBlue);
        c.Fill(Rect(7, 9, 10, 12), kRed);
    }));
    strip.push_back(Glyph([](Canvas& c) {   // Options bar
        for (int y : {3, 8, 13})
        {
            c.HLine(1, 14, y, kInk);
            c.Fill(Rect::Sized(y == 8 ? 9 : 4, y - 2, 3, 5), kBlue);
        }
    }));
    strip.push_back(Canvas(16, 16));   // the theme box takes a slot and shows no picture
    strip.push_back(Glyph([](Canvas& c) {   // About
        c.Disc(8, 8, 7, kBlue);
        c.Fill(Rect(7, 3, 9, 5), kPaper);
        c.Fill(Rect(7, 7, 9, 13), kPaper);
    }));
    out.Bitmap("App", "IDB_TOOLBAR_ICONS", "app/Toolbar.bmp", Canvas::StackH(strip));

    // Icons 1146 and 1147: the event glyphs the application adds to the calendar theme (a flag and a
    // star).
    Canvas flag(16, 16);
    flag.VLine(3, 1, 15, kInk);
    flag.Fill(Rect(4, 2, 13, 8), kRed);
    out.Icon("App", "IDI_EVENT_FLAG", "app/EventFlag.ico", {flag});
    Canvas star(16, 16);
    star.Pattern(0, 1, {"       #        ",
                        "       #        ",
                        "      ###       ",
                        "      ###       ",
                        "##############  ",
                        " ############   ",
                        "   ########     ",
                        "    ######      ",
                        "    #######     ",
                        "   ###   ###    ",
                        "   ##     ##    ",
                        "  #         #   "},
                 {{'#', kGreen}});
    out.Icon("App", "IDI_EVENT_STAR", "app/EventStar.ico", {star});
}
