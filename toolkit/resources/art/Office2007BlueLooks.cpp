// The blue style's shared looks: the colours of faces in each state, and faces cut to join their
// neighbours.
#include "Office2007BlueKit.h"

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace art;

namespace office2007blue
{
namespace
{
// Light upper half, a step at 42 %, stronger lower half brightening again towards the bottom.
Stops Gloss(Color top, Color upper, Color lower, Color bottom)
{
    // The two middle stops lie only 0.01 apart, so the colour jumps there instead of blending: on
    // a face 22 pixels high the change takes about a fifth of a pixel.
    return Stops{{0, top}, {0.42, upper}, {0.43, lower}, {1, bottom}};
}
}   // namespace

namespace looks
{
Look Hot()
{
    return {Color(221, 207, 155), kWhite.WithAlpha(160),
            Gloss(Color(255, 252, 217), Color(255, 238, 175), Color(255, 220, 115), Color(255, 236, 160))};
}

Look Pressed()
{
    return {Color(160, 130, 90), kWhite.WithAlpha(70),
            Gloss(Color(248, 190, 120), Color(251, 160, 80), Color(250, 135, 50), Color(253, 180, 90))};
}

Look Checked()
{
    return {Color(194, 150, 90), kWhite.WithAlpha(110),
            Gloss(Color(255, 222, 170), Color(255, 200, 120), Color(252, 175, 75), Color(255, 214, 130))};
}

Look CheckedHot()
{
    return {Color(160, 130, 90), kWhite.WithAlpha(90),
            Gloss(Color(254, 205, 140), Color(252, 175, 90), Color(250, 150, 55), Color(253, 195, 110))};
}

Look Idle()
{
    return {Color(155, 187, 227), kWhite.WithAlpha(170),
            Gloss(Color(244, 249, 255), Color(226, 238, 254), Color(210, 228, 252), Color(226, 238, 254))};
}

Look LightHot()
{
    return {Color(221, 207, 155, 200), kWhite.WithAlpha(120),
            Stops{{0, kWhite.WithAlpha(110)}, {1, Color(255, 245, 210, 110)}}};
}

Look DisabledFrame()
{
    return {Color(185, 200, 220), kWhite.WithAlpha(80), Stops{{0, kWhite.WithAlpha(60)}, {1, kWhite.WithAlpha(60)}}};
}

Look Menu()
{
    return {Color(229, 195, 101), kWhite.WithAlpha(140),
            Stops{{0, Color(255, 252, 235)}, {0.45, Color(255, 243, 207)}, {0.46, Color(255, 236, 181)},
                  {1, Color(255, 243, 210)}}};
}

Look MenuDisabled()
{
    return {Color(205, 205, 205), kWhite.WithAlpha(120), Stops{{0, Color(245, 245, 245)}, {1, Color(232, 232, 232)}}};
}

Look Field()
{
    return {Color(171, 193, 222), kWhite.WithAlpha(150), Stops{{0, Color(234, 242, 252)}, {1, Color(212, 228, 249)}}};
}

Look Disabled()
{
    return {Color(190, 198, 208), kWhite.WithAlpha(100), Stops{{0, Color(243, 245, 248)}, {1, Color(230, 234, 240)}}};
}

Look BlueHot()
{
    return {Color(101, 147, 207), kWhite.WithAlpha(170),
            Gloss(Color(240, 247, 255), Color(215, 232, 255), Color(190, 218, 255), Color(215, 232, 255))};
}

Look BluePressed()
{
    return {Color(79, 117, 168), kWhite.WithAlpha(90),
            Gloss(Color(200, 222, 250), Color(170, 200, 240), Color(145, 185, 235), Color(175, 205, 245))};
}
}   // namespace looks

// Only the border and the fill stops are recoloured; the inner line is copied as it is. Each
// colour keeps its alpha, so a half-transparent look stays half transparent.
Look Tinted(const Look& look, Color tint, double amount)
{
    // Each colour becomes the tint made as light as the colour was (a pastel of the tint), so that
    // light blues turn into light yellows or greens rather than greys.
    auto pastel = [&](Color c) {
        double lightness = (c.r + c.g + c.b) / (3.0 * 255);
        // A mean channel value of 0.5 or less gives the pure tint. Color(141, 178, 227) has a mean
        // of about 0.714 and gets 0.34 of white; white itself gets 0.8, so even the lightest fill
        // still shows some tint.
        double toWhite = std::max(0.0, std::min(1.0, (lightness - 0.5) * 1.6));
        return Mix(c, Mix(tint, kWhite, toWhite).WithAlpha(c.a), amount);
    };
    Look out = look;
    out.border = Mix(look.border, Mix(Darker(tint, 0.15), look.border, 0.4).WithAlpha(look.border.a), amount);
    for (Stop& stop : out.fill)
        stop.color = pastel(stop.color);
    return out;
}

Color ContextTint(const std::string& name)
{
    static const std::map<std::string, Color> tints = {
        {"Blue", Color(140, 183, 240)},  {"Yellow", Color(250, 220, 100)}, {"Green", Color(150, 210, 110)},
        {"Red", Color(238, 128, 120)},   {"Purple", Color(180, 150, 225)}, {"Cyan", Color(110, 205, 220)},
        {"Orange", Color(250, 170, 90)},
    };
    auto it = tints.find(name);
    // An unknown name ends in an exception rather than a default colour, so a new context needs
    // its entry in the map first.
    if (it == tints.end())
        throw std::invalid_argument("no context colour " + name);
    return it->second;
}

Canvas Face(int width, int height, const Look& look, int radius, int open)
{
    // Drawn larger on the open sides and cut back, so that those sides run on without an edge.
    int ext = radius + 2;
    int l = (open & kOpenLeft) ? ext : 0, r = (open & kOpenRight) ? ext : 0;
    int t = (open & kOpenTop) ? ext : 0, b = (open & kOpenBottom) ? ext : 0;
    // With radius 3 the margin is 5: a face 20 wide and open on the right is drawn 25 wide, and
    // the cut at 20 takes away the rounded corners and both frame lines on that side.
    Canvas big(width + l + r, height + t + b);
    Rect all = big.Bounds();
    // The gradient covers only the face's own height and the margins take its end colours, so an
    // open face shows the same colours as a closed one of its size.
    big.GradientV(Rect(0, t, all.right, t + height), look.fill);
    big.Fill(Rect(0, 0, all.right, t), StopsAt(look.fill, 0));
    big.Fill(Rect(0, t + height, all.right, all.bottom), StopsAt(look.fill, 1));
    big.RoundClip(all, radius);
    big.RoundFrame(all.Deflated(1), std::max(radius - 1, 0), look.inner);
    big.RoundFrame(all, radius, look.border);
    Canvas face = big.Sub(Rect(l, t, l + width, t + height));
    Color divider = look.border.WithAlpha(look.border.a * 3 / 5);
    // Only open left and top sides get this fainter divider, so two joined neighbours share a
    // single line. For height 22 it runs from 2 to 19 between closed ends, and from 0 to 21
    // between open ones.
    if (open & kOpenLeft)
        face.Line(0, (open & kOpenTop) ? 0 : 2, 0, height - ((open & kOpenBottom) ? 1 : 3), divider);
    // With the left side open too, the line starts at 1, because the left divider already covers
    // the corner pixel and this translucent colour would darken it twice.
    if (open & kOpenTop)
        face.Line((open & kOpenLeft) ? 1 : 2, 0, width - ((open & kOpenRight) ? 1 : 3), 0, divider);
    return face;
}
}   // namespace office2007blue
