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

void DragArrow(Canvas& c);

// The drag cursors of the calendar and of the command bars: the arrow over a dotted box (what is
// carried); the copy cursor adds a framed plus at the box's corner. The hot spot is the arrow's tip.
Canvas Drag(bool copy)
{
    Canvas c(32, 32);
    // A white box whose black border is every other pixel, so it reads as an outline, not a frame.
    const Rect box = Rect::Sized(9, 18, 14, 10);
    c.Fill(box, kWhite);
    for (int x = box.left; x < box.right; x++)
        for (int y : {box.top, box.bottom - 1})
            if ((x + y) % 2 == 0)
                c.Set(x, y, kBlack);
    for (int y = box.top; y < box.bottom; y++)
        for (int x : {box.left, box.right - 1})
            if ((x + y) % 2 == 0)
                c.Set(x, y, kBlack);
    if (copy)
    {
        const Rect badge = Rect::Sized(19, 21, 11, 11);
        c.Fill(badge, kWhite);
        c.Frame(badge, kBlack);
        c.Fill(Rect::Sized(24, 23, 1, 7), kBlack);
        c.Fill(Rect::Sized(21, 26, 7, 1), kBlack);
    }
    DragArrow(c);
    return c;
}

// The arrow that the drag cursors share, its tip at the top-left corner.
void DragArrow(Canvas& c)
{
    c.Pattern(0, 0,
              {
                  "#           ",
                  "##          ",
                  "#o#         ",
                  "#oo#        ",
                  "#ooo#       ",
                  "#oooo#      ",
                  "#ooooo#     ",
                  "#oooooo#    ",
                  "#ooooooo#   ",
                  "#oooooooo#  ",
                  "#ooooooooo# ",
                  "#oooooo#####",
                  "#ooo#oo#    ",
                  "#oo# #oo#   ",
                  "#o#  #oo#   ",
                  "##    #oo#  ",
                  "#     #oo#  ",
                  "       ##   ",
              },
              Palette{{'#', kBlack}, {'o', kWhite}});
}

// A tab dragged over the MDI client: the arrow over a small window page with a tab on its top edge.
Canvas WorkspaceDrag()
{
    Canvas c(32, 32);
    c.Fill(Rect::Sized(10, 16, 8, 4), kWhite);
    c.Frame(Rect::Sized(10, 16, 8, 4), kBlack);
    c.Fill(Rect::Sized(10, 19, 18, 11), kWhite);
    c.Frame(Rect::Sized(10, 19, 18, 11), kBlack);
    c.HLine(12, 26, 22, kBlack);
    DragArrow(c);
    return c;
}

// A tab dragged outside the client: the arrow over a ring crossed by a slash.
Canvas WorkspaceNoDrop()
{
    Canvas c(32, 32);
    c.Ring(20.5, 21.5, 8, 4, kWhite);
    c.Ring(20.5, 21.5, 7, 2, kBlack);
    c.ThickLine(15.5, 16.5, 25.5, 26.5, 3, kWhite);
    c.ThickLine(15.5, 16.5, 25.5, 26.5, 2, kBlack);
    DragArrow(c);
    return c;
}

// A no-entry sign: a ring crossed by a bar from top left to bottom right, black with a white halo so that
// it shows on dark and light ground; the hot spot is its centre.
Canvas NoDrop()
{
    Canvas c(32, 32);
    c.Ring(16, 16, 10, 6, kWhite);
    c.ThickLine(9.5, 9.5, 22.5, 22.5, 6, kWhite);
    c.Ring(16, 16, 10, 3, kBlack);
    c.ThickLine(9.5, 9.5, 22.5, 22.5, 3, kBlack);
    return c;
}
}   // namespace

ART_FAMILY(Cursors)
{
    out.Cursor("Toolkit", "QKV_IDC_HAND", "cursors/Hand.cur", Hand(), 5, 0);
    // The date picker's own id for it, over its month titles.
    out.Cursor("Toolkit", "QKV_IDC_DATEPICKER_HAND", "cursors/DatePickerHand.cur", Hand(), 5, 0);
    out.Cursor("Toolkit", "QKV_IDC_HRESIZE", "cursors/HorizontalResize.cur", HorizontalResize(), 16, 16);
    out.Cursor("Toolkit", "QKV_IDC_CALENDAR_DRAGMOVE", "cursors/CalendarDragMove.cur", Drag(false), 0, 0);
    out.Cursor("Toolkit", "QKV_IDC_CALENDAR_DRAGCOPY", "cursors/CalendarDragCopy.cur", Drag(true), 0, 0);
    // Dragging a control of the command bars: the arrow carries the control, with a plus when copying.
    out.Cursor("Toolkit", "QKV_IDC_COMMANDBARS_DRAGCOPY", "cursors/CommandBarsDragCopy.cur", Drag(true), 0, 0);
    out.Cursor("Toolkit", "QKV_IDC_COMMANDBARS_DRAGMOVE", "cursors/CommandBarsDragMove.cur", Drag(false), 0, 0);
    out.Cursor("Toolkit", "QKV_IDC_COMMANDBARS_DRAGNONE", "cursors/CommandBarsDragNone.cur", NoDrop(), 16, 16);
    out.Cursor("Toolkit", "QKV_IDC_WORKSPACE_DRAG", "cursors/WorkspaceDrag.cur", WorkspaceDrag(), 0, 0);
    out.Cursor("Toolkit", "QKV_IDC_WORKSPACE_NODROP", "cursors/WorkspaceNoDrop.cur", WorkspaceNoDrop(), 0, 0);
}
