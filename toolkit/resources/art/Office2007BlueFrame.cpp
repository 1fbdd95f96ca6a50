// The blue style's window frame: caption pieces, bottom corners, caption buttons and their glyphs,
// the application button and the workspace backdrop.
#include "Office2007BlueKit.h"

#include <algorithm>

using namespace art;
using namespace office2007blue;

namespace
{
// The window's border colours 0 (outermost) to 3 (inner fill), active or inactive.
Color Border(bool active, int n)
{
    static const char* const activeKeys[] = {"BorderActive0", "BorderActive1", "BorderActive2", "BorderActive3"};
    static const char* const inactiveKeys[] = {"BorderInactive0", "BorderInactive1", "BorderInactive2",
                                               "BorderInactive3"};
    return StyleColor("Window", (active ? activeKeys : inactiveKeys)[n]);
}

// The caption strip, all columns alike: the outer line, a light line, a light upper band, a deeper
// lower band, and the border's fill colour in the last three rows.
Canvas CaptionStrip(int width, int height, bool active)
{
    Canvas c(width, height);
    Color light = active ? Color(227, 238, 255) : Color(236, 240, 246);
    Color upper = active ? Color(210, 228, 252) : Color(222, 229, 239);
    Color lower = active ? Color(196, 220, 252) : Color(214, 223, 235);
    Color bottom = active ? Color(191, 216, 250) : Color(210, 220, 233);
    c.GradientV(Rect(0, 1, width, 12), light, upper);
    c.GradientV(Rect(0, 12, width, height - 3), lower, bottom);
    c.HLine(0, width, 0, Border(active, 0));
    c.HLine(0, width, 1, kWhite.WithAlpha(active ? 200 : 150));
    c.Fill(Rect(0, height - 3, width, height), Border(active, 3));
    return c;
}

// The caption's left end: the strip with the border's side columns and a rounded top corner.
Canvas CaptionLeft(int width, int height, bool active)
{
    Canvas c = CaptionStrip(width, height, active);
    for (int x = 1; x < 3; ++x)
        c.VLine(x, 2, height, Border(active, x));
    c.ClipCorners(c.Bounds(), 6, "tl");
    c.RoundFrame(Rect(0, 0, width * 3, height * 3), 6, Border(active, 0));
    return c;
}

// A bottom corner of the window: the border's columns and bottom line, rounded.
Canvas BottomLeft(int size, bool active)
{
    Canvas c(size, size, Border(active, 3));
    for (int x = 0; x < 3; ++x)
        c.VLine(x, 0, size, Border(active, x));
    c.HLine(0, size, size - 1, Border(active, 0));
    c.ClipCorners(c.Bounds(), 4, "bl");
    c.RoundFrame(Rect(0, -size * 2, size * 3, size), 4, Border(active, 0));
    return c;
}

enum class CaptionGlyph
{
    Close,
    Maximize,
    Minimize,
    Restore
};

// The colours of the five glyph states: normal, hot, pressed, inactive window, disabled.
Color GlyphColor(int state)
{
    static const Color colors[] = {Color(71, 93, 125), Color(46, 68, 102), Color(26, 46, 80), Color(150, 158, 170),
                                   Color(190, 196, 205)};
    return colors[state];
}

// One glyph centred in w x h, its lines scaled to the size, with a light shadow for contrast.
Canvas CaptionGlyphState(CaptionGlyph glyph, int w, int h, Color color)
{
    int box = w <= 13 ? 7 : w <= 17 ? 9 : 11;   // the glyph's square
    int thick = w <= 13 ? 2 : w <= 17 ? 2 : 3;  // heavy strokes
    int x0 = (w - box) / 2, y0 = (h - box) / 2;
    Canvas shape(w, h);
    switch (glyph)
    {
    case CaptionGlyph::Close:
        shape.ThickLine(x0 + 0.5, y0 + 0.5, x0 + box - 0.5, y0 + box - 0.5, thick * 0.85, color);
        shape.ThickLine(x0 + box - 0.5, y0 + 0.5, x0 + 0.5, y0 + box - 0.5, thick * 0.85, color);
        break;
    case CaptionGlyph::Minimize:
        shape.Fill(Rect(x0, y0 + box - thick, x0 + box, y0 + box), color);
        break;
    case CaptionGlyph::Maximize:
        shape.Frame(Rect(x0, y0, x0 + box, y0 + box), color);
        shape.Fill(Rect(x0, y0, x0 + box, y0 + thick), color);
        break;
    case CaptionGlyph::Restore:
    {
        int small = box - 3;
        // The back window, then the front one over it with its inside cleared.
        shape.Frame(Rect(x0 + 3, y0, x0 + 3 + small, y0 + small), color);
        shape.Fill(Rect(x0 + 3, y0, x0 + 3 + small, y0 + thick), color);
        Rect front(x0, y0 + 3, x0 + small, y0 + 3 + small);
        shape.Fill(front.Deflated(1), kTransparent);
        shape.Frame(front, color);
        shape.Fill(Rect(front.left, front.top, front.right, front.top + thick), color);
        break;
    }
    }
    Canvas c(w, h);
    Canvas shadow = shape.Mapped([](Color p) { return kWhite.WithAlpha(p.a * 150 / 255); });
    c.Draw(shadow, 1, 1);
    c.Draw(shape, 0, 0);
    return c;
}

Canvas CaptionGlyphImage(const ImageEntry& image, CaptionGlyph glyph)
{
    return States(image, [&](int s) { return CaptionGlyphState(glyph, image.width, image.stateHeight, GlyphColor(s)); });
}

// The round application button: a glass orb, blue at rest, warm when hot or pressed.
Canvas Orb(int size, int state)
{
    Canvas c(size, size);
    double r = size / 2.0 - 1, cx = size / 2.0, cy = size / 2.0;
    Color rim[] = {Color(56, 96, 160), Color(190, 130, 40), Color(170, 90, 20)};
    Stops fill[] = {
        {{0, Color(220, 236, 255)}, {0.5, Color(110, 158, 222)}, {0.51, Color(80, 132, 205)}, {1, Color(150, 196, 245)}},
        {{0, Color(255, 245, 215)}, {0.5, Color(252, 196, 100)}, {0.51, Color(245, 165, 50)}, {1, Color(255, 220, 130)}},
        {{0, Color(252, 215, 170)}, {0.5, Color(240, 150, 60)}, {0.51, Color(225, 120, 30)}, {1, Color(250, 185, 90)}},
    };
    c.Disc(cx, cy, r + 1, Color(0, 0, 0, 40));   // a soft shadow ring
    c.Disc(cx, cy, r, fill[state]);
    c.Ring(cx, cy, r, 1.2, rim[state]);
    // The gloss: a light ellipse over the upper half, fading downwards.
    double gx = r * 0.72, gy = r * 0.48, gcy = cy - r * 0.40;
    c.FillShape(Rect(0, (int)(gcy - gy), size, (int)(gcy + gy) + 1),
                [&](double x, double y) {
                    double dx = (x - cx) / gx, dy = (y - gcy) / gy;
                    return dx * dx + dy * dy <= 1;
                },
                Stops{{0, kWhite.WithAlpha(170)}, {1, kWhite.WithAlpha(10)}});
    return c;
}
}   // namespace

KIT_IMAGE(FrameTopLeft)
{
    return Canvas::StackV({CaptionLeft(image.width, image.stateHeight, true),
                           CaptionLeft(image.width, image.stateHeight, false)});
}

KIT_IMAGE(FrameTopRight)
{
    return Canvas::StackV({CaptionLeft(image.width, image.stateHeight, true).MirroredH(),
                           CaptionLeft(image.width, image.stateHeight, false).MirroredH()});
}

KIT_IMAGE(FrameTopCenter)
{
    return Canvas::StackV({CaptionStrip(image.width, image.stateHeight, true),
                           CaptionStrip(image.width, image.stateHeight, false)});
}

KIT_IMAGE(FrameBottomLeft)
{
    return Canvas::StackV({BottomLeft(image.width, true), BottomLeft(image.width, false)});
}

KIT_IMAGE(FrameBottomRight)
{
    return Canvas::StackV({BottomLeft(image.width, true).MirroredH(), BottomLeft(image.width, false).MirroredH()});
}

// Hot and pressed backgrounds of the caption buttons.
KIT_IMAGE(FrameCaptionButton)
{
    return Canvas::StackV({Face(image.width, image.stateHeight, looks::BlueHot(), 2),
                           Face(image.width, image.stateHeight, looks::BluePressed(), 2)});
}

KIT_IMAGE(FrameCaptionClose13) { return CaptionGlyphImage(image, CaptionGlyph::Close); }
KIT_IMAGE(FrameCaptionClose17) { return CaptionGlyphImage(image, CaptionGlyph::Close); }
KIT_IMAGE(FrameCaptionClose23) { return CaptionGlyphImage(image, CaptionGlyph::Close); }
KIT_IMAGE(FrameCaptionMaximize13) { return CaptionGlyphImage(image, CaptionGlyph::Maximize); }
KIT_IMAGE(FrameCaptionMaximize17) { return CaptionGlyphImage(image, CaptionGlyph::Maximize); }
KIT_IMAGE(FrameCaptionMaximize23) { return CaptionGlyphImage(image, CaptionGlyph::Maximize); }
KIT_IMAGE(FrameCaptionMinimize13) { return CaptionGlyphImage(image, CaptionGlyph::Minimize); }
KIT_IMAGE(FrameCaptionMinimize17) { return CaptionGlyphImage(image, CaptionGlyph::Minimize); }
KIT_IMAGE(FrameCaptionMinimize23) { return CaptionGlyphImage(image, CaptionGlyph::Minimize); }
KIT_IMAGE(FrameCaptionRestore13) { return CaptionGlyphImage(image, CaptionGlyph::Restore); }
KIT_IMAGE(FrameCaptionRestore17) { return CaptionGlyphImage(image, CaptionGlyph::Restore); }
KIT_IMAGE(FrameCaptionRestore23) { return CaptionGlyphImage(image, CaptionGlyph::Restore); }

// Normal, hot and pressed.
KIT_IMAGE(FrameSystemButton)
{
    return States(image, [&](int s) { return Orb(image.width, s); });
}

KIT_IMAGE(FrameSystemButton52)
{
    return States(image, [&](int s) { return Orb(image.width, s); });
}

// The backdrop of an empty workspace: a gradient ending in the workspace's top colour, with a soft
// light sweep on the left that fades out long before the last column (which is stretched).
KIT_IMAGE(WorkspaceTopLeft)
{
    int w = image.width, h = image.stateHeight;
    Canvas c(w, h);
    c.GradientV(c.Bounds(), StyleColor("Workspace", "AppWorkspace"), StyleColor("Workspace", "WorkspaceClientTop"));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            double fade = 1.0 - x / 380.0 - y / (double)(h * 2);
            double band = 1.0 - (double)(x - 3 * y) * (x - 3 * y) / (160.0 * 160.0);
            double a = 70 * std::max(0.0, fade) * std::max(0.0, band);
            if (a > 0)
                c.Blend(x, y, kWhite.WithAlpha((int)a));
        }
    return c;
}
