// The docking panes' splitter cursors: a double bar with arrows pointing away from it, black outline over
// white; the hot spot is the middle of the bar.
#include "ArtOutput.h"

using namespace art;

namespace
{
const std::vector<std::string> kSideBySide = {
    "     #   #     ",
    "     #o o#     ",
    "     #o o#     ",
    "   # #o o# #   ",
    "  ## #o o# ##  ",
    " #o###o o###o# ",
    "#oooooo oooooo#",
    " #o###o o###o# ",
    "  ## #o o# ##  ",
    "   # #o o# #   ",
    "     #o o#     ",
    "     #o o#     ",
    "     #   #     ",
};

// The same picture turned a quarter round.
Canvas Turned(const std::vector<std::string>& rows, bool bTurn)
{
    std::vector<std::string> out = rows;
    if (bTurn)
    {
        out.assign(rows[0].size(), std::string(rows.size(), ' '));
        for (size_t y = 0; y < rows.size(); y++)
            for (size_t x = 0; x < rows[y].size(); x++)
                out[x][y] = rows[y][x];
    }
    Canvas c(32, 32);
    int nLeft = 16 - (int)out[0].size() / 2, nTop = 16 - (int)out.size() / 2;
    c.Pattern(nLeft, nTop, out, Palette{{'#', kBlack}, {'o', kWhite}});
    return c;
}
}   // namespace

ART_FAMILY(DockingPane)
{
    out.Cursor("Toolkit", "QKV_IDC_VSPLITBAR", "cursors/VSplitBar.cur", Turned(kSideBySide, false), 16, 16);
    out.Cursor("Toolkit", "QKV_IDC_HSPLITBAR", "cursors/HSplitBar.cur", Turned(kSideBySide, true), 16, 16);
}
