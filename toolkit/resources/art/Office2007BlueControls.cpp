// The blue style's gallery, scroll bar, slider and progress pictures, the shortcut bar and the
// Access-style document tabs.
#include "Office2007BlueKit.h"

#include <cmath>

using namespace art;
using namespace office2007blue;

namespace
{
// Gallery buttons: at rest, another part hot, hot, pressed, disabled.
std::vector<Look> GalleryButtonLooks()
{
    return {looks::Field(), looks::LightHot(), looks::Hot(), looks::Pressed(), looks::Disabled()};
}

enum class GalleryGlyph
{
    Up,
    Down,
    Popup
};

Canvas GalleryButton(const ImageEntry& image, GalleryGlyph glyph)
{
    std::vector<Look> stateLooks = GalleryButtonLooks();
    return States(image, [&](int s) {
        int w = image.width, h = image.stateHeight;
        Canvas c = Face(w, h, stateLooks[s], 0);
        Color color = s == 4 ? kGlyphDisabled : s >= 2 ? kGlyphDark : kGlyph;
        int cx = w / 2, cy = h / 2;
        switch (glyph)
        {
        case GalleryGlyph::Up:
            c.Arrow(cx, cy - 1, Dir::Up, 3, color);
            break;
        case GalleryGlyph::Down:
            c.Arrow(cx, cy + 1, Dir::Down, 3, color);
            break;
        case GalleryGlyph::Popup:
            c.HLine(cx - 2, cx + 3, cy - 3, color);
            c.Arrow(cx, cy + 2, Dir::Down, 3, color);
            break;
        }
        return c;
    });
}

// A scroll bar's track, across a vertical bar: at rest, and a pressed page area.
Canvas VerticalTrack(int w, int h, bool dark, bool pressed)
{
    Canvas c(w, h);
    Color edge = dark ? Color(141, 178, 227) : Color(196, 206, 218);
    Stops across = dark ? Stops{{0, Color(196, 215, 240)}, {1, Color(214, 229, 248)}}
                        : Stops{{0, Color(233, 238, 242)}, {1, Color(247, 249, 251)}};
    c.GradientH(Rect(1, 0, w - 1, h), across);
    if (pressed)
        c.FillOver(Rect(1, 0, w - 1, h), dark ? Color(60, 100, 160, 70) : Color(90, 110, 140, 50));
    c.VLine(0, 0, h, edge);
    c.VLine(w - 1, 0, h, edge);
    return c;
}

Canvas Track(const ImageEntry& image, bool dark, bool vertical)
{
    return States(image, [&](int s) {
        return vertical ? VerticalTrack(image.width, image.stateHeight, dark, s == 1)
                        : VerticalTrack(image.stateHeight, image.width, dark, s == 1).Transposed();
    });
}

// Arrow buttons of a scroll bar (their glyphs are separate): at rest, another part hot, hot, pressed.
Canvas ScrollArrows(const ImageEntry& image, bool dark)
{
    Look rest = dark ? looks::Idle() : looks::Field();
    std::vector<Look> stateLooks = {rest, dark ? looks::Idle() : looks::LightHot(), looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s], 2); });
}

Look ThumbLook()
{
    return {Color(141, 178, 227), kWhite.WithAlpha(180),
            Stops{{0, Color(238, 244, 252)}, {0.5, Color(218, 232, 250)}, {0.51, Color(204, 222, 247)},
                  {1, Color(220, 234, 251)}}};
}

// Thumbs: at rest, hot, pressed; the gloss runs across the bar.
Canvas Thumb(const ImageEntry& image, bool vertical)
{
    Look stateLooks[] = {ThumbLook(), looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) {
        return vertical ? Face(image.stateHeight, image.width, stateLooks[s], 2).Transposed()
                        : Face(image.width, image.stateHeight, stateLooks[s], 2);
    });
}

// The thumb's grip: four short lines, for a vertical thumb across it.
Canvas Grip(const ImageEntry& image, bool vertical)
{
    Color dark[] = {Color(114, 140, 175), Color(160, 120, 50), Color(130, 90, 40)};
    return States(image, [&](int s) {
        Canvas c(image.width, image.stateHeight);
        for (int y = 0; y < 8; y += 2)
        {
            c.HLine(1, 7, y, dark[s]);
            c.HLine(2, 8, y + 1, kWhite.WithAlpha(200));
        }
        return vertical ? c : c.Transposed();
    });
}

// The zoom slider's round buttons with a plus or a minus: at rest, hot, pressed.
Canvas SliderButton(const ImageEntry& image, bool plus)
{
    Look stateLooks[] = {Look{Color(134, 160, 197), kWhite, Stops{{0, Color(250, 252, 255)}, {1, Color(205, 222, 245)}}},
                         looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) {
        int w = image.width, h = image.stateHeight;
        Canvas c(w, h);
        double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 1.5;
        c.Disc(cx, cy, r, stateLooks[s].fill);
        c.Ring(cx, cy, r, 1.1, stateLooks[s].border);
        Color color = s ? kGlyphDark : kGlyph;
        c.Fill(Rect(w / 2 - 3, h / 2 - 1, w / 2 + 3, h / 2 + 1), color);
        if (plus)
            c.Fill(Rect(w / 2 - 1, h / 2 - 3, w / 2 + 1, h / 2 + 3), color);
        return c;
    });
}

// The document tabs of the Access look: a straight left side, a rounded top-left corner and a right
// side that slants across the last 22 columns.
Canvas AccessTabState(int w, int h, const Look& look)
{
    int slant = 22;
    auto inside = [=](double x, double y, double inset) {
        double right = (w - slant) + (slant - 1) * (y / h) - inset;
        if (x < inset || y < inset || x > right)
            return false;
        // The rounded corner.
        double r = 3;
        if (x < inset + r && y < inset + r)
        {
            double dx = x - (inset + r), dy = y - (inset + r);
            return dx * dx + dy * dy <= r * r;
        }
        return true;
    };
    Canvas c(w, h);
    c.FillShape(c.Bounds(), [&](double x, double y) { return inside(x, y, 0); }, Stops{{0, look.border}, {1, look.border}});
    Canvas fill(w, h);
    fill.FillShape(c.Bounds(), [&](double x, double y) { return inside(x, y, 1); }, look.fill);
    // The inside replaces the border colour, leaving a one-pixel outline (open at the bottom).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (fill.At(x, y).a)
            {
                Color f = fill.At(x, y), b = c.At(x, y);
                c.Set(x, y, Mix(b, f.WithAlpha(b.a), f.a / 255.0));
            }
    c.HLine(0, w, h - 1, kTransparent);
    return c;
}
}   // namespace

KIT_IMAGE(ControlGalleryUp) { return GalleryButton(image, GalleryGlyph::Up); }
KIT_IMAGE(ControlGalleryDown) { return GalleryButton(image, GalleryGlyph::Down); }
KIT_IMAGE(ControlGalleryPopup) { return GalleryButton(image, GalleryGlyph::Popup); }

KIT_IMAGE(ControlGalleryScrollVerticalLight) { return Track(image, false, true); }
KIT_IMAGE(ControlGalleryScrollVerticalDark) { return Track(image, true, true); }
KIT_IMAGE(ControlGalleryScrollHorizontalLight) { return Track(image, false, false); }
KIT_IMAGE(ControlGalleryScrollHorizontalDark) { return Track(image, true, false); }

KIT_IMAGE(ControlGalleryScrollArrowsVerticalLight) { return ScrollArrows(image, false); }
KIT_IMAGE(ControlGalleryScrollArrowsVerticalDark) { return ScrollArrows(image, true); }
KIT_IMAGE(ControlGalleryScrollArrowsHorizontalLight) { return ScrollArrows(image, false); }
KIT_IMAGE(ControlGalleryScrollArrowsHorizontalDark) { return ScrollArrows(image, true); }

KIT_IMAGE(ControlGalleryScrollThumbVertical) { return Thumb(image, true); }
KIT_IMAGE(ControlGalleryScrollThumbHorizontal) { return Thumb(image, false); }
KIT_IMAGE(ControlGalleryScrollThumbGripperVertical) { return Grip(image, true); }
KIT_IMAGE(ControlGalleryScrollThumbGripperHorizontal) { return Grip(image, false); }

KIT_IMAGE(SliderUp) { return SliderButton(image, true); }
KIT_IMAGE(SliderDown) { return SliderButton(image, false); }

// A groove: a dark line over a light one.
KIT_IMAGE(SliderTrack)
{
    Canvas c(image.width, image.stateHeight);
    c.HLine(0, image.width, 0, Color(134, 160, 197));
    c.HLine(0, image.width, 1, kWhite);
    return c;
}

KIT_IMAGE(SliderTick)
{
    Canvas c(image.width, image.stateHeight);
    c.VLine(0, 0, image.stateHeight, Color(134, 160, 197));
    c.VLine(1, 0, image.stateHeight, kWhite);
    return c;
}

// A thumb pointing down: at rest, hot, pressed.
KIT_IMAGE(SliderThumb)
{
    Look stateLooks[] = {Look{Color(96, 125, 165), kWhite, Stops{{0, Color(250, 252, 255)}, {1, Color(190, 210, 240)}}},
                         looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) {
        int w = image.width, h = image.stateHeight;
        double mid = w / 2.0, body = h - mid;
        auto inside = [=](double x, double y, double inset) {
            if (x < inset || x > w - inset || y < inset)
                return false;
            return y <= body || std::fabs(x - mid) <= (h - inset * 1.4 - y);
        };
        Canvas c(w, h);
        c.FillShape(c.Bounds(), [&](double x, double y) { return inside(x, y, 0) && !inside(x, y, 1); },
                    Stops{{0, stateLooks[s].border}, {1, stateLooks[s].border}});
        c.FillShape(c.Bounds(), [&](double x, double y) { return inside(x, y, 1); }, stateLooks[s].fill);
        return c;
    });
}

KIT_IMAGE(ProgressTrack)
{
    Look look{Color(134, 160, 197), kWhite.WithAlpha(200), Stops{{0, Color(236, 241, 248)}, {1, kWhite}}};
    return Face(image.width, image.stateHeight, look, 2);
}

// A green bar whose last four columns fade out (the soft leading edge of the progress).
KIT_IMAGE(ProgressChunk)
{
    int w = image.width, h = image.stateHeight;
    Canvas c(w, h);
    c.GradientV(c.Bounds(), Stops{{0, Color(203, 240, 180)}, {0.45, Color(110, 200, 70)}, {0.46, Color(70, 170, 40)},
                                  {1, Color(130, 210, 90)}});
    for (int x = w - 4; x < w; ++x)
        for (int y = 0; y < h; ++y)
            c.Set(x, y, c.At(x, y).WithAlpha(200 - 45 * (x - (w - 4))));
    return c;
}

// Navigation-pane items: at rest, hot, selected, selected and hot.
KIT_IMAGE(ShortcutBarItems)
{
    Look rest{StyleColor("ShortcutBar", "ItemCaptionShadow"), StyleColor("ShortcutBar", "ItemCaptionTop"),
              Stops{{0, StyleColor("ShortcutBar", "ItemNormalCaptionLight")}, {0.42, Color(199, 224, 255)},
                    {0.43, Color(175, 210, 255)}, {1, StyleColor("ShortcutBar", "ItemNormalCaptionDark")}}};
    Look stateLooks[] = {rest, looks::Hot(), looks::Checked(), looks::CheckedHot()};
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s], 0, kOpenLeft | kOpenRight); });
}

// Chevrons of the navigation pane: up, down, right, left.
KIT_IMAGE(ShortcutBarGlyphs)
{
    return States(image, [&](int s) {
        Canvas c(image.width, image.stateHeight);
        Palette palette{{'#', kGlyph}};
        std::vector<std::string> up = {"   #   ", "  # #  ", " #   # ", "#  #  #", "  # #  ", " #   # ", "#     #"};
        Canvas glyph(7, 7);
        glyph.Pattern(0, 0, up, palette);
        if (s == 1)
            glyph = glyph.MirroredV();
        else if (s == 2)
            glyph = glyph.Transposed().MirroredH();
        else if (s == 3)
            glyph = glyph.Transposed();
        c.Draw(glyph, 4, 4);
        return c;
    });
}

// The splitter above the navigation buttons: a blue band with a row of grip dots.
KIT_IMAGE(ShortcutBarGripper)
{
    int w = image.width, h = image.stateHeight;
    Canvas c(w, h);
    c.GradientV(c.Bounds(), StyleColor("ShortcutBar", "CaptionDark"), Color(139, 183, 240));
    c.HLine(0, w, 0, StyleColor("ShortcutBar", "FrameBorder"));
    for (int x = w / 2 - 12; x < w / 2 + 12; x += 4)
        c.GripDot(x, 2, kWhite, Color(39, 65, 118));
    return c;
}

// At rest, hot, selected, selected and hot.
KIT_IMAGE(AccessTab)
{
    Look rest{Color(141, 178, 227), kWhite, Stops{{0, Color(227, 239, 255)}, {1, Color(199, 224, 255)}}};
    Look hot{Color(141, 178, 227), kWhite, Stops{{0, Color(250, 250, 240)}, {1, Color(255, 230, 160)}}};
    Look selected{Color(101, 147, 207), kWhite, Stops{{0, kWhite}, {1, Color(234, 242, 253)}}};
    Look selectedHot{Color(230, 170, 80), kWhite, Stops{{0, kWhite}, {1, Color(255, 240, 200)}}};
    Look stateLooks[] = {rest, hot, selected, selectedHot};
    return States(image, [&](int s) { return AccessTabState(image.width, image.stateHeight, stateLooks[s]); });
}
