// The docking panes' pictures: the splitter cursors (a double bar with arrows pointing away from it, black
// outline over white; the hot spot is the middle of the bar) and the docking stickers.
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

// Docking stickers. Everything outside the buttons is the key colour; no button pixel is pure black, since
// the program finds a button's shape from its non-black pixels.
const Color kKeyGreen(0, 255, 0);

struct StickerLook
{
    Color light, dark, border, arrow;
};

// One button of a sticker inside its source rectangle: a rounded face with an arrow (or, for the centre, a
// small window with a tab) and a pane bar on the side the arrow points to.
void StickerButton(Canvas& c, Rect rc, int nKind, bool bHighlighted, const StickerLook& look, int nRadius)
{
    Rect face = rc.Deflated(1);
    Color light = bHighlighted ? Color(255, 236, 180) : look.light;
    Color dark = bHighlighted ? Color(247, 186, 83) : look.dark;
    Color border = bHighlighted ? Color(186, 120, 30) : look.border;
    c.RoundFill(face, nRadius, Stops{{0.0, light}, {1.0, dark}});
    c.RoundFrame(face, nRadius, border);
    int cx = (face.left + face.right) / 2, cy = (face.top + face.bottom) / 2;
    Color glyph = look.arrow;
    switch (nKind)
    {
    case 0:   // up
        c.Fill(Rect(face.left + 5, face.top + 4, face.right - 5, face.top + 7), glyph);
        c.Arrow(cx, cy - 2, Dir::Up, 5, glyph);
        break;
    case 1:   // down
        c.Fill(Rect(face.left + 5, face.bottom - 7, face.right - 5, face.bottom - 4), glyph);
        c.Arrow(cx, cy + 2, Dir::Down, 5, glyph);
        break;
    case 2:   // left
        c.Fill(Rect(face.left + 4, face.top + 5, face.left + 7, face.bottom - 5), glyph);
        c.Arrow(cx - 2, cy, Dir::Left, 5, glyph);
        break;
    case 3:   // right
        c.Fill(Rect(face.right - 7, face.top + 5, face.right - 4, face.bottom - 5), glyph);
        c.Arrow(cx + 2, cy, Dir::Right, 5, glyph);
        break;
    default:   // centre: a window with a tab under it
    {
        Rect win(face.left + 6, face.top + 6, face.right - 6, face.bottom - 10);
        c.Fill(win, kWhite);
        c.Frame(win, glyph);
        c.Fill(Rect(win.left, win.top, win.right, win.top + 3), glyph);
        c.Frame(Rect(win.left + 2, win.bottom - 1, win.left + 10, win.bottom + 4), glyph);
        break;
    }
    }
}

// The grey octagon behind the cross of the rounded style.
Canvas StickerCrossBackground()
{
    Canvas c(43, 43);
    const int nCut = 12;
    auto inside = [nCut](double x, double y) {
        double dx = x < 21.5 ? x : 43 - x, dy = y < 21.5 ? y : 43 - y;
        return dx + dy >= nCut;
    };
    c.FillShape(Rect(0, 0, 43, 43), inside, Stops{{0.0, Color(236, 236, 236)}, {1.0, Color(214, 214, 214)}});
    for (int i = 0; i < nCut; i++)
    {
        c.Set(nCut - i, i, Color(150, 150, 150));
        c.Set(42 - nCut + i, i, Color(150, 150, 150));
        c.Set(nCut - i, 42 - i, Color(150, 150, 150));
        c.Set(42 - nCut + i, 42 - i, Color(150, 150, 150));
    }
    c.HLine(nCut, 43 - nCut, 0, Color(150, 150, 150));
    c.HLine(nCut, 43 - nCut, 42, Color(150, 150, 150));
    c.VLine(0, nCut, 43 - nCut, Color(150, 150, 150));
    c.VLine(42, nCut, 43 - nCut, Color(150, 150, 150));
    return c;
}

// The rounded style's buttons, in one colour: normal on the upper rows, highlighted on the lower ones.
Canvas StickerRounded(const StickerLook& look)
{
    Canvas c(120, 109);
    struct Entry
    {
        Rect rc;
        int nKind;
        bool bHighlighted;
    } entries[] = {
        {Rect(0, 0, 43, 30), 0, false},   {Rect(30, 33, 60, 76), 2, false}, {Rect(43, 0, 86, 30), 1, false},
        {Rect(0, 33, 30, 76), 3, false},  {Rect(0, 76, 43, 106), 0, true}, {Rect(90, 33, 120, 76), 2, true},
        {Rect(43, 76, 86, 106), 1, true}, {Rect(60, 33, 90, 76), 3, true}, {Rect(86, 0, 119, 33), 4, false},
        {Rect(86, 76, 119, 109), 4, true},
    };
    for (const Entry& e : entries)
        StickerButton(c, e.rc, e.nKind, e.bHighlighted, look, 4);
    return c;
}

// The square style: cross arrows, outer arrows, the cross backgrounds and the centre button.
Canvas StickerSquare()
{
    const StickerLook look = {Color(250, 250, 250), Color(205, 212, 225), Color(120, 130, 150), Color(40, 80, 160)};
    Canvas c(161, 122);
    struct Entry
    {
        Rect rc;
        int nKind;
        bool bHighlighted;
    } entries[] = {
        // the cross: top, left, bottom, right, normal then highlighted
        {Rect(61, 29, 90, 59), 0, false}, {Rect(90, 30, 120, 59), 2, false}, {Rect(91, 0, 120, 30), 1, false},
        {Rect(62, 0, 91, 29), 3, false},  {Rect(61, 90, 90, 120), 0, true}, {Rect(90, 91, 120, 120), 2, true},
        {Rect(91, 61, 120, 91), 1, true}, {Rect(62, 61, 91, 90), 3, true},
        // outer stickers: top, left, bottom, right, normal then highlighted
        {Rect(0, 29, 29, 61), 0, false},  {Rect(29, 32, 61, 61), 2, false}, {Rect(32, 0, 61, 32), 1, false},
        {Rect(0, 0, 32, 29), 3, false},   {Rect(0, 90, 29, 122), 0, true}, {Rect(29, 93, 61, 122), 2, true},
        {Rect(32, 61, 61, 93), 1, true},  {Rect(0, 61, 32, 90), 3, true},
        // the centre
        {Rect(120, 82, 148, 111), 4, false},
    };
    // Cross backgrounds: a rounded square framing the buttons, plain and with the centre lit.
    for (int i = 0; i < 2; i++)
    {
        Rect rc(120, 41 * i, 161, 41 * i + 41);
        c.RoundFill(rc.Deflated(1), 6, Stops{{0.0, Color(238, 238, 240)}, {1.0, Color(210, 212, 218)}});
        c.RoundFrame(rc.Deflated(1), 6, Color(140, 140, 150));
        if (i == 1)
            c.RoundFill(rc.Deflated(5), 3, Color(247, 186, 83));
    }
    for (const Entry& e : entries)
        StickerButton(c, e.rc, e.nKind, e.bHighlighted, look, 2);
    return c;
}
}   // namespace

ART_FAMILY(DockingPane)
{
    const StickerLook kBlue = {Color(236, 244, 255), Color(160, 196, 240), Color(60, 100, 170), Color(30, 60, 140)};
    const StickerLook kOlive = {Color(244, 247, 222), Color(190, 204, 140), Color(110, 128, 60), Color(70, 90, 30)};
    const StickerLook kSilver = {Color(248, 248, 252), Color(198, 198, 212), Color(110, 110, 130), Color(60, 60, 90)};
    out.PngKeyed("Toolkit", "QKV_IDB_DOCKINGPANE_STICKER_CROSS", "dockingpane/StickerCross.png",
                 StickerCrossBackground(), kKeyGreen);
    out.PngKeyed("Toolkit", "QKV_IDB_DOCKINGPANE_STICKER_BLUE", "dockingpane/StickerBlue.png", StickerRounded(kBlue),
                 kKeyGreen);
    out.PngKeyed("Toolkit", "QKV_IDB_DOCKINGPANE_STICKER_OLIVE", "dockingpane/StickerOlive.png",
                 StickerRounded(kOlive), kKeyGreen);
    out.PngKeyed("Toolkit", "QKV_IDB_DOCKINGPANE_STICKER_SILVER", "dockingpane/StickerSilver.png",
                 StickerRounded(kSilver), kKeyGreen);
    out.PngKeyed("Toolkit", "QKV_IDB_DOCKINGPANE_STICKER_SQUARE", "dockingpane/StickerSquare.png", StickerSquare(),
                 kKeyGreen);
    out.Cursor("Toolkit", "QKV_IDC_VSPLITBAR", "cursors/VSplitBar.cur", Turned(kSideBySide, false), 16, 16);
    out.Cursor("Toolkit", "QKV_IDC_HSPLITBAR", "cursors/HSplitBar.cur", Turned(kSideBySide, true), 16, 16);
}
