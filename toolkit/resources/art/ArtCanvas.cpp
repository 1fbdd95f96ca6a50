/*
 * Draws small pictures in memory, with one colour and its alpha per pixel in a row-by-row vector.
 * Pixels are written through Set, which replaces, or Blend, which lays a colour over what is
 * there; both drop positions outside the picture, so shapes may overhang it. Soft-edged shapes
 * count sample points per pixel, scale the colour's alpha by the share found inside and blend the
 * result. Gradients turn a row or column into a position from 0 to 1 and look it up with StopsAt.
 * RoundClip and ClipCorners scale alpha already present, so they belong after the drawing they
 * cut.
 */
#include "ArtCanvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art
{
namespace
{
// Clamps before the cast, because converting a double outside the range of uint8_t is undefined.
// Halves go up, so 127.5 becomes 128.
inline uint8_t Round255(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return (uint8_t)std::floor(v + 0.5);
}

// Position of row or column i in a span of n, 0 at the first and 1 at the last.
inline double SpanPos(int i, int n)
{
    // A span of one has no last row apart from its first, and the test keeps n - 1 from dividing
    // by zero. Five rows give 0, 0.25, 0.5, 0.75 and 1.
    return n > 1 ? (double)i / (n - 1) : 0.0;
}

// Distance from point p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    // A segment of no length takes t = 0 and so measures to its single point.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    // Beyond an end the distance is taken to that end, which gives strokes round caps. For
    // (0,0)-(10,0) and the point (13,4), t is 1.3, cut to 1, and the distance is 5.
    t = std::max(0.0, std::min(1.0, t));
    double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Sub-pixel sample offsets of the 4 x 4 grid used for coverage.
const double kSamples[4] = {0.125, 0.375, 0.625, 0.875};

// Pixel x spans x to x + 1 in the coordinates handed to the test. An upright edge through the
// middle of a pixel has 8 of the 16 samples inside and gives 0.5.
template <class Inside>
double Coverage(int x, int y, Inside inside)
{
    int n = 0;
    for (double sy : kSamples)
        for (double sx : kSamples)
            if (inside(x + sx, y + sy))
                ++n;
    return n / 16.0;
}
}   // namespace

// Alpha is mixed like the other channels and without weighting them, so mixing towards a
// transparent colour also moves towards its red, green and blue. From 200 to 100 at t = 0.25 a
// channel is 175.
Color Mix(Color a, Color b, double t)
{
    t = std::max(0.0, std::min(1.0, t));
    return Color(Round255(a.r + (b.r - a.r) * t), Round255(a.g + (b.g - a.g) * t), Round255(a.b + (b.b - a.b) * t),
                 Round255(a.a + (b.a - a.a) * t));
}

// Expects the stops in rising order of position. Outside their range the nearest end colour holds,
// and no stops at all give transparent.
Color StopsAt(const Stops& stops, double t)
{
    if (stops.empty())
        return kTransparent;
    if (t <= stops.front().pos)
        return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i)
    {
        // Two stops at one position make a hard change. With A at 0, B and C at 0.5 and D at 1, t
        // = 0.5 still gives B, while 0.6 is a fifth of the way from C to D.
        if (t <= stops[i].pos)
        {
            double span = stops[i].pos - stops[i - 1].pos;
            return span > 0 ? Mix(stops[i - 1].color, stops[i].color, (t - stops[i - 1].pos) / span) : stops[i].color;
        }
    }
    return stops.back().color;
}

Canvas::Canvas(int width, int height, Color fill)
    : m_width(width), m_height(height), m_pixels((size_t)std::max(0, width) * std::max(0, height), fill)
{
    // The pixel vector is sized before this test runs, hence the clamping to 0 in the initialiser:
    // a negative size converted to size_t would ask for a huge block. A size of zero is allowed.
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative picture size");
}

Color Canvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return kTransparent;
    // The cast comes before the multiplication, so that the index is computed in size_t and not in
    // int.
    return m_pixels[(size_t)y * m_width + x];
}

void Canvas::Set(int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[(size_t)y * m_width + x] = c;
}

// Source-over blending on colours not multiplied by their alpha.
void Canvas::Blend(int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || c.a == 0)
        return;
    Color& d = m_pixels[(size_t)y * m_width + x];
    // An opaque source hides what is below, and a fully transparent pixel has no visible colour to
    // contribute, so both cases are plain replacements.
    if (c.a == 255 || d.a == 0)
    {
        d = c;
        return;
    }
    double sa = c.a / 255.0, da = d.a / 255.0;
    double oa = sa + da * (1 - sa);
    // Dividing by the resulting alpha takes the weighting out again. A source of 200 at alpha 51
    // (0.2) over 100 at alpha 153 (0.6) gives oa = 0.68, a channel of (40 + 48) / 0.68 = 129 and a
    // stored alpha of 173.
    auto channel = [&](uint8_t s, uint8_t t) { return Round255((s * sa + t * da * (1 - sa)) / oa); };
    d = Color(channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), Round255(oa * 255));
}

// Replaces alpha too, so filling with a transparent colour erases. The right and bottom edges are
// exclusive.
void Canvas::Fill(const Rect& rc, Color c)
{
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            Set(x, y, c);
}

void Canvas::FillOver(const Rect& rc, Color c)
{
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            Blend(x, y, c);
}

void Canvas::GradientV(const Rect& rc, Color top, Color bottom)
{
    GradientV(rc, Stops{{0, top}, {1, bottom}});
}

// The first row gets position 0 and the last row 1, so both end colours appear unmixed. Rows are
// replaced, not blended.
void Canvas::GradientV(const Rect& rc, const Stops& stops)
{
    for (int y = rc.top; y < rc.bottom; ++y)
        HLine(rc.left, rc.right, y, StopsAt(stops, SpanPos(y - rc.top, rc.Height())));
}

void Canvas::GradientH(const Rect& rc, Color left, Color right)
{
    GradientH(rc, Stops{{0, left}, {1, right}});
}

void Canvas::GradientH(const Rect& rc, const Stops& stops)
{
    for (int x = rc.left; x < rc.right; ++x)
        VLine(x, rc.top, rc.bottom, StopsAt(stops, SpanPos(x - rc.left, rc.Width())));
}

void Canvas::HLine(int x0, int x1, int y, Color c)
{
    for (int x = x0; x < x1; ++x)
        Set(x, y, c);
}

void Canvas::VLine(int x, int y0, int y1, Color c)
{
    for (int y = y0; y < y1; ++y)
        Set(x, y, c);
}

// Bresenham's line with both end points included, unlike HLine and VLine. Each pixel is visited
// once, so a translucent colour stays even. From (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and
// (3,1).
void Canvas::Line(int x0, int y0, int x1, int y1, Color c)
{
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;)
    {
        Blend(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

// Coordinates are continuous, with pixel centres at .5. A level stroke of width 1 at y = 4.5 fills
// row 4, while at y = 4 it covers rows 3 and 4 by half each.
void Canvas::ThickLine(double x0, double y0, double x1, double y1, double width, Color c)
{
    double half = width / 2;
    int left = (int)std::floor(std::min(x0, x1) - half - 1), right = (int)std::ceil(std::max(x0, x1) + half + 1);
    int top = (int)std::floor(std::min(y0, y1) - half - 1), bottom = (int)std::ceil(std::max(y0, y1) + half + 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            double cov = Coverage(x, y, [&](double px, double py) {
                return SegmentDistance(px, py, x0, y0, x1, y1) <= half;
            });
            if (cov > 0)
                Blend(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
}

void Canvas::Frame(const Rect& rc, Color c)
{
    // With no width, the upright lines would otherwise still be drawn, at left and at left - 1.
    if (rc.Empty())
        return;
    HLine(rc.left, rc.right, rc.top, c);
    HLine(rc.left, rc.right, rc.bottom - 1, c);
    VLine(rc.left, rc.top, rc.bottom, c);
    VLine(rc.right - 1, rc.top, rc.bottom, c);
}

// Gives the share of pixel (x, y) that lies in the rounded rectangle, from 0 to 1. The other
// rounded shapes and clips build on it.
double Canvas::RoundCoverage(const Rect& rc, int radius, int x, int y)
{
    if (x < rc.left || y < rc.top || x >= rc.right || y >= rc.bottom)
        return 0;
    if (radius <= 0)
        return 1;
    bool left = x < rc.left + radius, right = x >= rc.right - radius;
    bool top = y < rc.top + radius, bottom = y >= rc.bottom - radius;
    // Only pixels in the corner squares can meet an arc; the rest skip the sampling.
    if (!(left || right) || !(top || bottom))
        return 1;
    if (radius == 1)
        return 0;   // a one-pixel rounding only leaves the corner pixel out
    // The arc's centre lies radius in from both edges. For radius 2 with the corner at (0,0) it is
    // (2,2), and 6 of the corner pixel's 16 samples lie within, giving 0.375.
    double cx = left ? rc.left + radius : rc.right - radius;
    double cy = top ? rc.top + radius : rc.bottom - radius;
    double r2 = (double)radius * radius;
    return Coverage(x, y, [&](double px, double py) {
        double dx = px - cx, dy = py - cy;
        bool outsideX = left ? px < cx : px > cx;
        bool outsideY = top ? py < cy : py > cy;
        if (!outsideX || !outsideY)
            return true;
        return dx * dx + dy * dy <= r2;
    });
}

// The outline is the outer shape's coverage less that of the shape one pixel further in: 1 - 0 on
// a straight side, 1 - 1 in the middle. When the inner rectangle has no area, nothing is
// subtracted and the shape comes out filled.
void Canvas::RoundFrame(const Rect& rc, int radius, Color c)
{
    Rect inner = rc.Deflated(1);
    int innerRadius = std::max(0, radius - 1);
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
        {
            double cov = RoundCoverage(rc, radius, x, y) - RoundCoverage(inner, innerRadius, x, y);
            if (cov > 0)
                Blend(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
}

void Canvas::RoundFill(const Rect& rc, int radius, Color c)
{
    RoundFill(rc, radius, Stops{{0, c}, {1, c}});
}

void Canvas::RoundFill(const Rect& rc, int radius, const Stops& vertical)
{
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        Color c = StopsAt(vertical, SpanPos(y - rc.top, rc.Height()));
        for (int x = rc.left; x < rc.right; ++x)
        {
            double cov = RoundCoverage(rc, radius, x, y);
            if (cov > 0)
                Blend(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
    }
}

// Walks the whole canvas, so pixels outside the rectangle lose their alpha altogether. A second
// call cuts the soft edges again: 0.375 becomes about 0.14.
void Canvas::RoundClip(const Rect& rc, int radius)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
        {
            double cov = RoundCoverage(rc, radius, x, y);
            if (cov < 1)
            {
                Color c = At(x, y);
                Set(x, y, c.WithAlpha(Round255(c.a * cov)));
            }
        }
}

// Touches only the corner squares named in the text and nothing outside the rectangle. Names are
// found as substrings, so "tltr" and "tl tr" both mean the two top corners.
void Canvas::ClipCorners(const Rect& rc, int radius, const std::string& corners)
{
    auto has = [&](const char* name) { return corners.find(name) != std::string::npos; };
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
        {
            bool left = x < rc.left + radius, right = x >= rc.right - radius;
            bool top = y < rc.top + radius, bottom = y >= rc.bottom - radius;
            bool named = (top && left && has("tl")) || (top && right && has("tr")) || (bottom && left && has("bl")) ||
                         (bottom && right && has("br"));
            if (!named)
                continue;
            double cov = RoundCoverage(rc, radius, x, y);
            Color c = At(x, y);
            Set(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
}

// The test receives canvas coordinates, not ones relative to the rectangle, and runs 16 times per
// pixel. Parts of the shape beyond the rectangle are not drawn.
void Canvas::FillShape(const Rect& rc, const std::function<bool(double, double)>& inside, const Stops& vertical)
{
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        Color c = StopsAt(vertical, SpanPos(y - rc.top, rc.Height()));
        for (int x = rc.left; x < rc.right; ++x)
        {
            double cov = Coverage(x, y, inside);
            if (cov > 0)
                Blend(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
    }
}

void Canvas::Disc(double cx, double cy, double radius, Color c)
{
    Disc(cx, cy, radius, Stops{{0, c}, {1, c}});
}

void Canvas::Disc(double cx, double cy, double radius, const Stops& vertical)
{
    int top = (int)std::floor(cy - radius), bottom = (int)std::ceil(cy + radius);
    int left = (int)std::floor(cx - radius), right = (int)std::ceil(cx + radius);
    double r2 = radius * radius;
    for (int y = top; y < bottom; ++y)
    {
        // The position is taken at the row's centre, so the end colours are not quite reached:
        // radius 4 around y = 4 runs from 0.0625 to 0.9375. The lower limit of 1 guards the
        // division when the radius is 0.
        Color c = StopsAt(vertical, (y + 0.5 - top) / std::max(1, bottom - top));
        for (int x = left; x < right; ++x)
        {
            double cov = Coverage(x, y, [&](double px, double py) {
                return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r2;
            });
            if (cov > 0)
                Blend(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
    }
}

void Canvas::Ring(double cx, double cy, double radius, double width, Color c)
{
    int top = (int)std::floor(cy - radius), bottom = (int)std::ceil(cy + radius);
    int left = (int)std::floor(cx - radius), right = (int)std::ceil(cx + radius);
    // The width is measured inwards from the radius. A width of the radius or more leaves an inner
    // radius of 0, and the ring closes to a disc.
    double outer = radius * radius, inner = std::max(0.0, radius - width);
    inner *= inner;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            double cov = Coverage(x, y, [&](double px, double py) {
                double d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
                return d <= outer && d > inner;
            });
            if (cov > 0)
                Blend(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
}

// The given point is the tip, and each step away from it adds a line two pixels longer. Down with
// depth 3 draws 1, 3 and 5 pixels in rows y, y - 1 and y - 2.
void Canvas::Arrow(int x, int y, Dir dir, int depth, Color c)
{
    for (int i = 0; i < depth; ++i)
    {
        switch (dir)
        {
        case Dir::Down:
            HLine(x - i, x + i + 1, y - i, c);
            break;
        case Dir::Up:
            HLine(x - i, x + i + 1, y + i, c);
            break;
        case Dir::Right:
            VLine(x - i, y - i, y + i + 1, c);
            break;
        case Dir::Left:
            VLine(x + i, y - i, y + i + 1, c);
            break;
        }
    }
}

void Canvas::Check(const Rect& rc, double width, Color c)
{
    // The stroke's points are fractions of the rectangle, so the mark scales with it. In a 20 x 20
    // rectangle at the origin it runs (2.4, 10.4), (8, 16), (17.6, 3.6).
    double w = rc.Width(), h = rc.Height();
    double ax = rc.left + w * 0.12, ay = rc.top + h * 0.52;
    double bx = rc.left + w * 0.40, by = rc.top + h * 0.80;
    double cx = rc.left + w * 0.88, cy = rc.top + h * 0.18;
    // Both strokes into one coverage pass, so that the joint is not blended twice.
    double half = width / 2;
    for (int y = rc.top - 1; y <= rc.bottom; ++y)
        for (int x = rc.left - 1; x <= rc.right; ++x)
        {
            double cov = Coverage(x, y, [&](double px, double py) {
                return SegmentDistance(px, py, ax, ay, bx, by) <= half ||
                       SegmentDistance(px, py, bx, by, cx, cy) <= half;
            });
            if (cov > 0)
                Blend(x, y, c.WithAlpha(Round255(c.a * cov)));
        }
}

void Canvas::GripDot(int x, int y, Color light, Color dark)
{
    // The light square goes first; the dark one then takes the pixel they share, leaving three
    // light pixels at the lower right.
    Fill(Rect::Sized(x + 1, y + 1, 2, 2), light);
    Fill(Rect::Sized(x, y, 2, 2), dark);
}

void Canvas::Pattern(int x, int y, const std::vector<std::string>& rows, const Palette& palette)
{
    for (size_t row = 0; row < rows.size(); ++row)
        for (size_t col = 0; col < rows[row].size(); ++col)
        {
            char ch = rows[row][col];
            if (ch == ' ' || ch == '.')
                continue;
            auto it = palette.find(ch);
            // Pixels before the unknown character have already been drawn when this throws.
            if (it == palette.end())
                throw std::invalid_argument(std::string("pattern character without colour: ") + ch);
            Blend(x + (int)col, y + (int)row, it->second);
        }
}

void Canvas::Draw(const Canvas& src, int x, int y)
{
    for (int sy = 0; sy < src.m_height; ++sy)
        for (int sx = 0; sx < src.m_width; ++sx)
            Blend(x + sx, y + sy, src.At(sx, sy));
}

// Transparent source pixels are copied too and erase what was there, whereas Draw leaves it
// showing.
void Canvas::Copy(const Canvas& src, int x, int y)
{
    for (int sy = 0; sy < src.m_height; ++sy)
        for (int sx = 0; sx < src.m_width; ++sx)
            Set(x + sx, y + sy, src.At(sx, sy));
}

// Areas of the rectangle beyond the picture come out transparent; a negative width or height
// throws in the constructor.
Canvas Canvas::Sub(const Rect& rc) const
{
    Canvas out(rc.Width(), rc.Height());
    for (int y = 0; y < out.m_height; ++y)
        for (int x = 0; x < out.m_width; ++x)
            out.Set(x, y, At(rc.left + x, rc.top + y));
    return out;
}

Canvas Canvas::MirroredH() const
{
    Canvas out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.Set(m_width - 1 - x, y, At(x, y));
    return out;
}

Canvas Canvas::MirroredV() const
{
    Canvas out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.Set(x, m_height - 1 - y, At(x, y));
    return out;
}

// Mirrors along the main diagonal rather than rotating, so a second call restores the picture.
Canvas Canvas::Transposed() const
{
    Canvas out(m_height, m_width);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.Set(y, x, At(x, y));
    return out;
}

// All parts must have the width of the first. An empty list gives a default canvas.
Canvas Canvas::StackV(const std::vector<Canvas>& parts)
{
    if (parts.empty())
        return Canvas();
    int width = parts.front().Width(), height = 0;
    for (const Canvas& part : parts)
    {
        if (part.Width() != width)
            throw std::invalid_argument("stacked states differ in width");
        height += part.Height();
    }
    Canvas out(width, height);
    int y = 0;
    for (const Canvas& part : parts)
    {
        out.Copy(part, 0, y);
        y += part.Height();
    }
    return out;
}

// Turning the parts lets StackV do the work, so here the heights must agree. Parts of 3 x 5 and 4
// x 5 become 5 x 3 and 5 x 4, stack to 5 x 7 and turn back to 7 x 5.
Canvas Canvas::StackH(const std::vector<Canvas>& parts)
{
    std::vector<Canvas> turned;
    for (const Canvas& part : parts)
        turned.push_back(part.Transposed());
    return StackV(turned).Transposed();
}

// A picture without pixels counts as opaque.
bool Canvas::IsOpaque() const
{
    for (const Color& c : m_pixels)
        if (c.a != 255)
            return false;
    return true;
}
}   // namespace art
