// The calendar's classic pictures: the expand signs of the time scale, the event state icons and the
// two tentative busy patterns.
#include "ArtOutput.h"

using namespace art;

namespace
{
const Color kYellow(255, 255, 0);
const Color kBlue(0, 0, 255);

// 20 x 8: a black frame round a white ground dotted with yellow, a triangle pointing down (rows of
// 7, 5, 3 and 1 pixels) and three 2 x 2 dots: "more events below".
Canvas ExpandSignDown()
{
    Canvas c(20, 8, kWhite);
    for (int y = 1; y < 7; y++)
        for (int x = 1; x < 19; x++)
            if ((x + y) % 2)
                c.Set(x, y, kYellow);
    c.Frame(c.Bounds(), kBlack);
    for (int row = 0; row < 4; row++)
        c.HLine(3 + row, 10 - row, 2 + row, kBlack);
    for (int x : {11, 14, 17})
        c.Fill(Rect::Sized(x, 3, 2, 2), kBlack);
    return c;
}

// 16 x 11 line drawings of the event states, in the order of the state icon list.
const std::vector<std::string> kReminder = {
    "......####......",
    ".....#....#.....",
    "....#......#....",
    "....#......#....",
    "....#......#....",
    "...#........#...",
    "...#........#...",
    "..#..........#..",
    "..############..",
    "......#..#......",
    ".......##.......",
};
const std::vector<std::string> kRecurrence = {
    ".....######.....",
    "...##......##.#.",
    "..#..........##.",
    "..#.........###.",
    ".#..............",
    ".#............#.",
    "..............#.",
    ".###.........#..",
    ".##..........#..",
    ".#.##......##...",
    ".....######.....",
};
const std::vector<std::string> kMeeting = {
    "...###....###...",
    "..#...#..#...#..",
    "..#...#..#...#..",
    "..#...#..#...#..",
    "...###....###...",
    "................",
    "..#####..#####..",
    ".#.....##.....#.",
    ".#.....##.....#.",
    ".#.....##.....#.",
    ".##############.",
};
const std::vector<std::string> kPrivate = {
    "......####......",
    ".....#....#.....",
    ".....#....#.....",
    ".....#....#.....",
    "...##########...",
    "...#........#...",
    "...#...##...#...",
    "...#...##...#...",
    "...#........#...",
    "...#........#...",
    "...##########...",
};

Canvas EventGlyphs()
{
    const Palette ink = {{'#', kBlack}};
    Canvas c(80, 11);
    c.Pattern(0, 0, kReminder, ink);
    c.Pattern(16, 0, kRecurrence, ink);
    // The exception: the recurrence arrows struck through.
    c.Pattern(32, 0, kRecurrence, ink);
    c.Line(32 + 2, 10, 32 + 13, 0, kBlack);
    c.Pattern(48, 0, kMeeting, ink);
    c.Pattern(64, 0, kPrivate, ink);
    return c;
}

// 8 x 8 blue crossed by a white stripe two pixels wide: x 1 and 2 in the top row, one pixel further
// left in each row below, wrapping round.
Canvas TentativePattern()
{
    Canvas c(8, 8, kBlue);
    for (int y = 0; y < 8; y++)
        for (int x : {1, 2})
            c.Set(((x - y) % 8 + 8) % 8, y, kWhite);
    return c;
}

// The Office 2007 look's tentative pattern: a fine blue hatch on white.
Canvas TentativePattern2007()
{
    Canvas c(8, 8, kWhite);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            if ((x + y) % 4 == 0)
                c.Set(x, y, Color(90, 130, 210));
    return c;
}
}   // namespace

ART_FAMILY(Calendar)
{
    Canvas down = ExpandSignDown();
    out.Bitmap("Toolkit", "QKV_IDB_CALENDAR_EXPANDSIGNDOWN", "calendar/ExpandSignDown.bmp", down);
    out.Bitmap("Toolkit", "QKV_IDB_CALENDAR_EXPANDSIGNUP", "calendar/ExpandSignUp.bmp", down.MirroredV());
    out.Bitmap("Toolkit", "QKV_IDB_CALENDAR_EVENTGLYPHS", "calendar/EventGlyphs.bmp", EventGlyphs());
    out.Bitmap("Toolkit", "QKV_IDB_CALENDAR_TENTATIVEPATTERN", "calendar/TentativePattern.bmp", TentativePattern());
    out.Bitmap("Toolkit", "QKV_IDB_CALENDAR_TENTATIVEPATTERN_2007", "calendar/TentativePattern2007.bmp",
               TentativePattern2007());
}
