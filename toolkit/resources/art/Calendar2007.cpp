// The Office 2007 calendar look's own pictures: header glosses drawn over the theme's base colour,
// today's orange headers, the expand tab of month and week days, the continuation arrows of all-day
// events and the event glyphs.
#include "ArtOutput.h"

using namespace art;

namespace
{
const int kStateHeight = 19;

// Six header states (left, middle, right, then the same hot) of a gloss that lets the base colour
// through: a light top half, a clear lower half, dark edges where headers meet.
Canvas HeaderGloss(int width, int topAlpha, int hotAlpha)
{
    std::vector<Canvas> states;
    for (int s = 0; s < 6; s++)
    {
        bool hot = s >= 3;
        int place = s % 3;   // 0 left, 1 middle, 2 right
        Canvas c(width, kStateHeight);
        int alpha = hot ? hotAlpha : topAlpha;
        c.GradientV(Rect(0, 0, width, kStateHeight / 2), kWhite.WithAlpha(alpha), kWhite.WithAlpha(alpha / 3));
        c.GradientV(Rect(0, kStateHeight / 2, width, kStateHeight), kWhite.WithAlpha(0), kWhite.WithAlpha(alpha / 4));
        Color edge = kBlack.WithAlpha(70);
        c.HLine(0, width, 0, kWhite.WithAlpha(hot ? 230 : 160));
        c.HLine(0, width, kStateHeight - 1, edge);
        if (place == 0)
            c.VLine(0, 0, kStateHeight, edge);
        if (place == 2 || place == 1)
            c.VLine(width - 1, 0, kStateHeight, edge);
        states.push_back(c);
    }
    return Canvas::StackV(states);
}

// Today's header: an opaque orange gradient (or, with alpha, one that lets a little of the base
// colour through).
Canvas TodayHeader(int width, int alpha)
{
    std::vector<Canvas> states;
    for (int s = 0; s < 6; s++)
    {
        bool hot = s >= 3;
        int place = s % 3;
        Canvas c(width, kStateHeight);
        Color top = hot ? Color(255, 224, 160, alpha) : Color(250, 208, 140, alpha);
        c.GradientV(Rect(0, 0, width, kStateHeight / 2), top, Color(246, 178, 74, alpha));
        c.GradientV(Rect(0, kStateHeight / 2, width, kStateHeight), Color(238, 147, 17, alpha),
                    Color(244, 170, 60, alpha));
        Color edge(196, 112, 8, alpha);
        c.HLine(0, width, kStateHeight - 1, edge);
        if (place == 0)
            c.VLine(0, 0, kStateHeight, edge);
        if (place >= 1)
            c.VLine(width - 1, 0, kStateHeight, edge);
        states.push_back(c);
    }
    return Canvas::StackV(states);
}

// The expand tab: top, bottom, top hot, bottom hot, each 13 x 9; clear round the tab, since the hit
// test reads the alpha.
Canvas ExpandDay()
{
    std::vector<Canvas> states;
    for (int s = 0; s < 4; s++)
    {
        bool top = s % 2 == 0, hot = s >= 2;
        Canvas c(13, 9);
        Rect tab(1, 1, 12, 8);
        c.RoundFill(tab, 2, hot ? Stops{{0, Color(255, 231, 162)}, {1, Color(255, 190, 90)}}
                                : Stops{{0, Color(255, 255, 255)}, {1, Color(205, 222, 245)}});
        c.RoundFrame(tab, 2, Color(93, 140, 201));
        if (top)
            c.Arrow(6, 3, Dir::Up, 3, Color(21, 66, 139));
        else
            c.Arrow(6, 5, Dir::Down, 3, Color(21, 66, 139));
        states.push_back(c);
    }
    return Canvas::StackV(states);
}

// Left and right arrows, 9 x 9 each, on the key colour.
Canvas AllDayEventArrows()
{
    Canvas left(9, 9, kMagenta), right(9, 9, kMagenta);
    left.Arrow(2, 4, Dir::Left, 5, Color(0, 0, 0));
    right.Arrow(6, 4, Dir::Right, 5, Color(0, 0, 0));
    return Canvas::StackV({left, right});
}

// 10 x 10 line drawings: reminder, occurrence, exception, meeting, private.
const std::vector<std::vector<std::string>> kGlyphs = {
    {"....##....", "...#..#...", "..#....#..", "..#....#..", "..#....#..", ".#......#.", ".#......#.",
     "##########", "....##....", ".........."},
    {"...####...", "..#....##.", ".#.....##.", ".#....###.", "..........", ".###....#.", ".##.....#.",
     ".##....#..", "..#####...", ".........."},
    {"...####.#.", "..#....##.", ".#....###.", ".#...#....", "....#.....", "...#....#.", "..#.....#.",
     ".#.....#..", "#.#####...", ".........."},
    {"..##...##.", ".#..#.#..#", ".#..#.#..#", "..##...##.", "..........", ".####.####", "#....#...#",
     "#....#...#", "##########", ".........."},
    {"...####...", "..#....#..", "..#....#..", ".########.", ".#......#.", ".#..##..#.", ".#..##..#.",
     ".#......#.", ".########.", ".........."},
};

Canvas EventGlyphs()
{
    const Palette ink = {{'#', Color(21, 66, 139)}};
    std::vector<Canvas> states;
    for (const auto& rows : kGlyphs)
    {
        Canvas c(10, 10, kMagenta);
        c.Pattern(0, 0, rows, ink);
        states.push_back(c);
    }
    return Canvas::StackV(states);
}
}   // namespace

ART_FAMILY(Calendar2007)
{
    const char* glossy[][2] = {{"CalendarHeader", "160"},
                               {"CalendarHeaderDVGroup", "120"},
                               {"CalendarHeaderMVDay", "140"},
                               {"CalendarHeaderMVWeek", "110"},
                               {"CalendarHeaderWVDay", "150"}};
    for (auto& entry : glossy)
    {
        std::string name = entry[0];
        int alpha = std::stoi(entry[1]);
        out.Png("Toolkit", "Office2007_" + name + "_BMP", "calendar2007/" + name + ".png",
                HeaderGloss(19, alpha, 230));
    }
    out.PngKeyed("Toolkit", "Office2007_CalendarTodayHeader_BMP", "calendar2007/CalendarTodayHeader.png",
            TodayHeader(48, 255));
    out.Png("Toolkit", "Office2007_CalendarTodayHeaderMVDay_BMP", "calendar2007/CalendarTodayHeaderMVDay.png",
            TodayHeader(49, 220));
    out.Png("Toolkit", "Office2007_CalendarExpandDay_BMP", "calendar2007/CalendarExpandDay.png", ExpandDay());
    out.PngKeyed("Toolkit", "Office2007_CalendarAllDayEventArrowsLR_BMP", "calendar2007/CalendarAllDayEventArrowsLR.png",
                 AllDayEventArrows());
    out.PngKeyed("Toolkit", "Office2007_CalendarEventGlyphs_BMP", "calendar2007/CalendarEventGlyphs.png",
                 EventGlyphs());
}
