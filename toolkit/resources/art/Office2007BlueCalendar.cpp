// The blue style's calendar pictures: the caption bar's buttons and the previous/next appointment
// buttons at the sides of the day view.
#include "Office2007BlueKit.h"

using namespace art;
using namespace office2007blue;

namespace
{
Look BarAtRest()
{
    return {Color(141, 178, 227), kWhite.WithAlpha(200),
            Stops{{0, Color(227, 239, 255)}, {0.45, Color(205, 226, 252)}, {0.46, Color(190, 215, 250)},
                  {1, Color(213, 231, 253)}}};
}

// (checked ? 3 : 0) + (pressed ? 2 : hot ? 1 : 0).
std::vector<Look> CheckableLooks()
{
    return {BarAtRest(), looks::Hot(), looks::Pressed(), looks::Checked(), looks::CheckedHot(), looks::Pressed()};
}

// A round button with an arrow.
Canvas RoundButton(int w, int h, const Look& look, Dir arrow)
{
    Canvas c(w, h);
    double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 1;
    c.Disc(cx, cy, r, look.fill);
    c.Ring(cx, cy, r - 1, 1, look.inner);
    c.Ring(cx, cy, r, 1.1, look.border);
    int mid = w / 2;
    switch (arrow)
    {
    case Dir::Left:
        c.Arrow(mid - 2, mid, Dir::Left, 4, kGlyph);
        break;
    case Dir::Right:
        c.Arrow(mid + 1, mid, Dir::Right, 4, kGlyph);
        break;
    case Dir::Down:
        c.Arrow(mid, mid + 1, Dir::Down, 4, kGlyph);
        break;
    case Dir::Up:
        c.Arrow(mid, mid - 2, Dir::Up, 4, kGlyph);
        break;
    }
    return c;
}

// Previous or next date: normal, hot, pressed, and the focus ring drawn over them.
Canvas DateButton(const ImageEntry& image, Dir arrow)
{
    Look stateLooks[] = {BarAtRest(), looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) {
        if (s < 3)
            return RoundButton(image.width, image.stateHeight, stateLooks[s], arrow);
        Canvas c(image.width, image.stateHeight);
        c.RoundFrame(c.Bounds(), 6, Color(97, 143, 207));
        return c;
    });
}

// The previous-appointment button at the left edge: flat on the left, rounded on the right, on
// magenta (keyed out); at rest and hot. The next one mirrors it.
Canvas EventButton(int w, int h, bool hot)
{
    Look look = hot ? looks::Hot()
                    : Look{Color(141, 174, 217), kWhite.WithAlpha(170),
                           Stops{{0, Color(227, 239, 255)}, {1, Color(193, 217, 250)}}};
    // The face runs horizontally: drawn across and turned.
    Canvas face = Face(h, w, look, 4, kOpenTop).Transposed();
    Canvas c(w, h);
    c.Draw(face, 0, 0);
    return c;
}

Canvas EventArrow(int w, int h, Dir dir, bool enabled)
{
    Canvas c(w, h);
    Color color = enabled ? StyleColor("CalendarControl", "SelectedBk") : kGlyphDisabled;
    if (dir == Dir::Left)
        c.Arrow(2, h / 2, Dir::Left, 4, color);
    else
        c.Arrow(w - 3, h / 2, Dir::Right, 4, color);
    return c;
}
}   // namespace

// The view switches: every column alike, so that the picture stretches to any width.
KIT_IMAGE(CalendarCaptionBarSwitchViewButton)
{
    std::vector<Look> stateLooks = CheckableLooks();
    return States(image, [&](int s) {
        Canvas c(image.width, image.stateHeight);
        c.GradientV(c.Bounds(), stateLooks[s].fill);
        c.HLine(0, image.width, 0, stateLooks[s].border);
        c.HLine(0, image.width, 1, stateLooks[s].inner);
        c.HLine(0, image.width, image.stateHeight - 1, stateLooks[s].border);
        return c;
    });
}

KIT_IMAGE(CalendarCaptionBarPrevDateButton) { return DateButton(image, Dir::Left); }
KIT_IMAGE(CalendarCaptionBarNextDateButton) { return DateButton(image, Dir::Right); }

// Unchecked (arrow down) and checked (arrow up), each normal, hot, pressed.
KIT_IMAGE(CalendarCaptionBarExpandButton)
{
    std::vector<Look> stateLooks = CheckableLooks();
    return States(image, [&](int s) {
        return RoundButton(image.width, image.stateHeight, stateLooks[s], s >= 3 ? Dir::Up : Dir::Down);
    });
}

// Previous normal, previous hot, next normal, next hot.
KIT_IMAGE(CalendarPrevNextEventButton)
{
    return States(image, [&](int s) {
        Canvas c = EventButton(image.width, image.stateHeight, s % 2 == 1);
        return s >= 2 ? c.MirroredH() : c;
    });
}

// Previous enabled, previous disabled, next enabled, next disabled.
KIT_IMAGE(CalendarPrevNextEventButtonArr)
{
    return States(image, [&](int s) {
        return EventArrow(image.width, image.stateHeight, s < 2 ? Dir::Left : Dir::Right, s % 2 == 0);
    });
}
