// The built-in blue style's painters. Office2007BlueStyle.h says which images exist, at which size
// and with how many states; each painter (one per image key, in the Office2007Blue*.cpp files by
// kind of control) draws one image with all its states stacked. The Office2007Blue family runs them
// in the order of the table and refuses a missing painter or a picture of the wrong size.
#pragma once

#include "ArtCanvas.h"
#include "ArtOutput.h"
#include "Office2007BlueStyle.h"

#include <functional>
#include <string>
#include <vector>

namespace office2007blue
{
typedef art::Canvas (*Painter)(const ImageEntry& image);

struct PainterRegistration
{
    PainterRegistration(const char* key, Painter painter);
};

Painter FindPainter(const std::string& key);

// Every colour of a style (INI values and image pixels) goes through it; empty keeps the blue ones.
typedef std::function<art::Color(art::Color)> Recolor;
// Writes the whole kit as the style `style` ("Office2007Blue"): its INI text "<STYLE>_INI" naming the
// images "<Style>\<Key>.bmp", and the images as "<STYLE>_<KEY>_BMP", into the group's fragment.
void WriteStyle(art::Output& out, const std::string& group, const std::string& style, const Recolor& recolor);

// The style's colour of a section and key, from the table.
art::Color StyleColor(const char* section, const char* key);

// A glossy face: a one-pixel border, a light line inside it and a fill whose upper part is lighter
// than its lower part (buttons, tabs, bars).
struct Look
{
    art::Color border;
    art::Color inner;
    art::Stops fill;
};

namespace looks
{
Look Hot();            // the mouse is over it
Look Pressed();
Look Checked();
Look CheckedHot();
Look Idle();           // blue glass, for faces that show without the mouse (grouped buttons)
Look LightHot();       // the other part of a split control is hot
Look DisabledFrame();  // the enabled other part of a split control is hot
Look Menu();           // a highlighted menu item
Look MenuDisabled();
Look Field();          // combo and spin buttons at rest
Look Disabled();
Look BlueHot();        // blue faces: caption buttons, scroll buttons
Look BluePressed();
}   // namespace looks

// A look mixed with a tint colour (context tabs).
Look Tinted(const Look& look, art::Color tint, double amount);
// The context colour of a ribbon tab by its name in image keys ("Blue", "Yellow", ...).
art::Color ContextTint(const std::string& name);

// Edges of a face that continue into a neighbour: drawn without border or rounding there (an open
// left or top edge gets a soft divider line instead).
enum Open
{
    kClosed = 0,
    kOpenLeft = 1,
    kOpenRight = 2,
    kOpenTop = 4,
    kOpenBottom = 8
};
art::Canvas Face(int width, int height, const Look& look, int radius, int open = kClosed);

// Glyph colours: at rest, hot or pressed, disabled.
const art::Color kGlyph(38, 60, 100);
const art::Color kGlyphDark(16, 32, 64);
const art::Color kGlyphDisabled(160, 160, 160);

// Stacks one picture per state; each is drawn by paint(state) at the size of one state.
template <class F>
art::Canvas States(const ImageEntry& image, F paint)
{
    std::vector<art::Canvas> states;
    for (int i = 0; i < image.states; ++i)
        states.push_back(paint(i));
    return art::Canvas::StackV(states);
}
}   // namespace office2007blue

// Defines the painter of one image key: KIT_IMAGE(PushButton) { ... return canvas; }
#define KIT_IMAGE(key)                                                                                 \
    static art::Canvas KitPaint_##key(const office2007blue::ImageEntry& image);                        \
    static office2007blue::PainterRegistration s_kitPainter_##key(#key, KitPaint_##key);               \
    static art::Canvas KitPaint_##key(const office2007blue::ImageEntry& image)
