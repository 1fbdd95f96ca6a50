// The application's other Office 2007 colour styles (silver, black, aqua): the blue kit drawn again
// through a palette that moves its blue tones and leaves every other tone (the orange highlights,
// white, the greys) as it is. Each style is a fragment of its own, compiled into a resource library
// that the application loads from its "Styles" folder.
#include "Office2007BlueKit.h"

#include <algorithm>
#include <cmath>

using namespace art;

namespace
{
struct Hsl
{
    double h, s, l;   // hue in degrees, saturation and lightness 0 .. 1
};

Hsl ToHsl(Color c)
{
    double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out = {0, 0, (mx + mn) / 2};
    double d = mx - mn;
    if (d <= 0)
        return out;
    out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
        out.h = 60 * std::fmod((g - b) / d + 6, 6.0);
    else if (mx == g)
        out.h = 60 * ((b - r) / d + 2);
    else
        out.h = 60 * ((r - g) / d + 4);
    return out;
}

Color FromHsl(Hsl v, int alpha)
{
    double c = (1 - std::fabs(2 * v.l - 1)) * v.s;
    double hp = std::fmod(v.h + 360, 360.0) / 60;
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch ((int)hp)
    {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    double m = v.l - c / 2;
    auto channel = [&](double value) { return (int)std::lround(std::clamp(value + m, 0.0, 1.0) * 255); };
    return Color(channel(r), channel(g), channel(b), alpha);
}

// The kit's blue tones: hues from cyan to violet with some colour in them.
bool IsBlueTone(const Hsl& v) { return v.s > 0.08 && v.h >= 170 && v.h <= 275; }

// A palette: what a blue tone becomes.
template <class F>
office2007blue::Recolor BlueTones(F toneOf)
{
    return [toneOf](Color c) {
        Hsl v = ToHsl(c);
        return IsBlueTone(v) ? FromHsl(toneOf(v), c.a) : c;
    };
}
}   // namespace

ART_FAMILY(Office2007Styles)
{
    // Silver: the blues drained to cool greys, as light as they were.
    office2007blue::WriteStyle(out, "StyleSilver", "Office2007Silver", BlueTones([](Hsl v) {
        v.s *= 0.12;
        return v;
    }));
    // Black: greys again, the light ones pulled down to a dark frame while text stays dark enough.
    office2007blue::WriteStyle(out, "StyleBlack", "Office2007Black", BlueTones([](Hsl v) {
        v.s *= 0.06;
        if (v.l > 0.3)
            v.l = 0.3 + (v.l - 0.3) * 0.55;
        return v;
    }));
    // Aqua: the blues turned towards sea green.
    office2007blue::WriteStyle(out, "StyleAqua", "Office2007Aqua", BlueTones([](Hsl v) {
        v.h -= 35;
        v.s *= 0.9;
        return v;
    }));
}
