// The contact sheet: every picture enlarged over a checkerboard, labelled, for looking at the art.
#include "ArtOutput.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace art
{
namespace
{
// A 5 x 7 font for the labels (upper-case letters, digits and a few signs).
const std::map<char, std::vector<std::string>>& Font()
{
    // Built once, on the first call, and shared by every later one. Each glyph is seven strings of
    // five characters, top row first, in the form Canvas::Pattern takes: '#' is ink and a space
    // leaves the sheet as it is. A new glyph must keep that size, since the label spacing counts
    // on it.
    static const std::map<char, std::vector<std::string>> font = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
        {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
        {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
        {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
        {'/', {"     ", "    #", "   # ", "  #  ", " #   ", "#    ", "     "}},
    };
    return font;
}

// Five columns of glyph and one blank column between letters.
const int kGlyphAdvance = 6;
// Room for the seven glyph rows and some space below them.
const int kLabelHeight = 10;

// Draws text in one line with its top left corner at (x, y), without wrapping. WriteContactSheet
// reserves the width beforehand from the same kGlyphAdvance, so the two must stay in step.
void DrawLabel(Canvas& sheet, int x, int y, const std::string& text)
{
    for (char ch : text)
    {
        // The font has no lower-case letters, so they are drawn as capitals. The cast to unsigned
        // char is needed because toupper is undefined for negative values other than EOF.
        auto it = Font().find((char)std::toupper((unsigned char)ch));
        if (it != Font().end())
            sheet.Pattern(x, y, it->second, Palette{{'#', Color(20, 20, 20)}});
        // Advances for characters without a glyph too: a space, or an unknown character, shows as
        // a gap.
        x += kGlyphAdvance;
    }
}
}   // namespace

// Lays the pictures whose labels contain filter out in rows (at most kMaxWidth wide), each scaled up and
// labelled with its name and size, over a checkerboard so that transparent parts show.
void WriteContactSheet(const Output& out, const std::string& path, int scale, const std::string& filter)
{
    const int kMaxWidth = 1800, kGap = 8;
    struct Placed
    {
        // Points into the list owned by out, which must not change until the drawing below is
        // done.
        const Output::Picture* picture;
        std::string label;
        int x, y;
    };
    // Two passes: the first only places the pictures, because the sheet's size must be known
    // before the canvas can be created.
    std::vector<Placed> placed;
    int x = kGap, y = kGap, rowHeight = 0, width = 0;
    for (const Output::Picture& picture : out.Pictures())
    {
        // Case-sensitive, and tested before the size is appended, so a filter such as "16X16" does
        // not select by size.
        if (!filter.empty() && picture.label.find(filter) == std::string::npos)
            continue;
        std::string label = picture.label + " " + std::to_string(picture.canvas.Width()) + "X" +
                            std::to_string(picture.canvas.Height());
        // A cell is as wide as the wider of picture and label. At scale 3 a 16 x 16 picture
        // labelled "check 16X16" takes max(48, 11 * 6) = 66 by 48 + 10 + 2 = 60 pixels, so the
        // next one starts at x = 8 + 66 + 8 = 82.
        int w = std::max(picture.canvas.Width() * scale, (int)label.size() * kGlyphAdvance);
        int h = picture.canvas.Height() * scale + kLabelHeight + 2;
        // The second test keeps a picture too wide for any row from wrapping out of a row that is
        // still empty; it gets the row to itself and the sheet grows beyond kMaxWidth.
        if (x + w + kGap > kMaxWidth && x > kGap)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({&picture, label, x, y});
        x += w + kGap;
        // x already includes the gap after the picture, which becomes the right margin.
        width = std::max(width, x);
        rowHeight = std::max(rowHeight, h);
    }
    // y is still the top of the last row, so its height is added here. With no picture selected
    // this gives a blank sheet of 1 x 16 pixels.
    Canvas sheet(std::max(width, 1), y + rowHeight + kGap, Color(200, 200, 200));
    for (const Placed& p : placed)
    {
        const Canvas& c = p.picture->canvas;
        for (int py = 0; py < c.Height() * scale; ++py)
            for (int px = 0; px < c.Width() * scale; ++px)
            {
                // Squares are 6 sheet pixels wide at any scale, counted from the picture's own
                // corner: px = 7, py = 3 gives 1 + 0, odd, hence dark.
                bool dark = ((px / 6) + (py / 6)) % 2 != 0;
                sheet.Set(p.x + px, p.y + py, dark ? Color(150, 150, 150) : Color(235, 235, 235));
                // Integer division repeats each source pixel as a scale x scale block, with no
                // smoothing. The square must be set first, as the picture is blended over it.
                sheet.Blend(p.x + px, p.y + py, c.At(px / scale, py / scale));
            }
        DrawLabel(sheet, p.x, p.y + c.Height() * scale + 2, p.label);
    }
    Bytes bytes = EncodePngPremultiplied(sheet);
    FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked as well, because buffered data may fail to reach the disk only then.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + path);
}
}   // namespace art
