// The art generator's drawing surface: an RGBA picture with straight (not premultiplied) alpha,
// rows top-down, and the small set of primitives the project's pictures are made of. Everything is
// integer or fixed arithmetic over exact inputs, so a picture comes out the same on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace art
{
struct Color
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue, int alpha = 255)
        : r((uint8_t)red), g((uint8_t)green), b((uint8_t)blue), a((uint8_t)alpha)
    {
    }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
    // The same colour with another opacity.
    constexpr Color WithAlpha(int alpha) const { return Color(r, g, b, alpha); }
};

constexpr Color kTransparent(0, 0, 0, 0);
constexpr Color kWhite(255, 255, 255);
constexpr Color kBlack(0, 0, 0);
constexpr Color kMagenta(255, 0, 255);

// a at t = 0, b at t = 1, every channel (alpha too) rounded to the nearest value.
Color Mix(Color a, Color b, double t);
inline Color Lighter(Color c, double t) { return Mix(c, kWhite.WithAlpha(c.a), t); }
inline Color Darker(Color c, double t) { return Mix(c, kBlack.WithAlpha(c.a), t); }

// Half-open like a Windows RECT: columns left .. right - 1, rows top .. bottom - 1.
struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    static constexpr Rect Sized(int x, int y, int w, int h) { return Rect(x, y, x + w, y + h); }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    Rect Deflated(int l, int t, int r, int b) const { return Rect(left + l, top + t, right - r, bottom - b); }
    Rect Deflated(int d) const { return Deflated(d, d, d, d); }
    Rect Offset(int dx, int dy) const { return Rect(left + dx, top + dy, right + dx, bottom + dy); }
};

// One colour of a gradient at a position from 0 (start) to 1 (end).
struct Stop
{
    double pos;
    Color color;
};
typedef std::vector<Stop> Stops;

// The colour of a gradient at position t (0 .. 1).
Color StopsAt(const Stops& stops, double t);

enum class Dir
{
    Left,
    Right,
    Up,
    Down
};

// Characters of a pattern and their colours; ' ' and '.' are always left alone.
typedef std::map<char, Color> Palette;

class Canvas
{
public:
    Canvas() = default;
    Canvas(int width, int height, Color fill = kTransparent);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Rect Bounds() const { return Rect(0, 0, m_width, m_height); }
    const std::vector<Color>& Pixels() const { return m_pixels; }

    // Outside the picture: transparent.
    Color At(int x, int y) const;
    // Pixel operations clip silently, so shapes may run over the edges.
    void Set(int x, int y, Color c);
    // Source over: c drawn on top of what is there.
    void Blend(int x, int y, Color c);

    void Fill(const Rect& rc, Color c);                 // replaces
    void FillOver(const Rect& rc, Color c);             // blends
    void Clear(Color c = kTransparent) { Fill(Bounds(), c); }
    // Gradients replace what is there; vertical ones run top to bottom, horizontal ones left to right.
    void GradientV(const Rect& rc, Color top, Color bottom);
    void GradientV(const Rect& rc, const Stops& stops);
    void GradientH(const Rect& rc, Color left, Color right);
    void GradientH(const Rect& rc, const Stops& stops);

    // Lines: horizontal and vertical ones are half-open ([x0, x1), [y0, y1)); Line includes both ends.
    void HLine(int x0, int x1, int y, Color c);
    void VLine(int x, int y0, int y1, Color c);
    void Line(int x0, int y0, int x1, int y1, Color c);
    // A line of the given thickness (in pixels across), anti-aliased, blended.
    void ThickLine(double x0, double y0, double x1, double y1, double width, Color c);

    // A one-pixel frame just inside rc.
    void Frame(const Rect& rc, Color c);
    // A one-pixel frame with rounded corners of the given radius (0: square; 1: the corner pixel is
    // left out; 2 and more: an anti-aliased arc). Blended.
    void RoundFrame(const Rect& rc, int radius, Color c);
    // Fills the rounded rectangle (blended, anti-aliased at the corners).
    void RoundFill(const Rect& rc, int radius, Color c);
    void RoundFill(const Rect& rc, int radius, const Stops& vertical);
    // Makes everything outside the rounded rectangle transparent (and softens its corners).
    void RoundClip(const Rect& rc, int radius);
    // Clears the corners of rc that `corners` names ("tl", "tr", "bl", "br" in any combination)
    // outside a circle of the radius; the other corners stay square.
    void ClipCorners(const Rect& rc, int radius, const std::string& corners);

    // Any shape: pixels of rc covered by inside(x, y) (sampled 4 x 4 per pixel), coloured from the
    // vertical gradient over rc, blended.
    void FillShape(const Rect& rc, const std::function<bool(double, double)>& inside, const Stops& vertical);

    // Anti-aliased discs and rings centred on (cx, cy) in pixel coordinates (pixel centres at +0.5).
    void Disc(double cx, double cy, double radius, Color c);
    void Disc(double cx, double cy, double radius, const Stops& vertical);
    void Ring(double cx, double cy, double radius, double width, Color c);

    // A filled arrow head pointing in dir whose tip is at (x, y) and which is `depth` pixels deep
    // (its base is 2 * depth - 1 pixels long), drawn pixel-exact.
    void Arrow(int x, int y, Dir dir, int depth, Color c);
    // A check mark fitted into rc, `width` pixels thick.
    void Check(const Rect& rc, double width, Color c);
    // A gripper dot: a 2 x 2 square of light one pixel right and down, then one of dark.
    void GripDot(int x, int y, Color light, Color dark);

    // A pattern of text rows: each character is one pixel, coloured through the palette.
    void Pattern(int x, int y, const std::vector<std::string>& rows, const Palette& palette);

    // Another picture drawn over this one (blended) or copied onto it (replacing), at (x, y).
    void Draw(const Canvas& src, int x, int y);
    void Copy(const Canvas& src, int x, int y);

    Canvas Sub(const Rect& rc) const;
    Canvas MirroredH() const;
    Canvas MirroredV() const;
    // Rows become columns (the picture mirrored across its main diagonal).
    Canvas Transposed() const;
    // The picture with every pixel's colour replaced by f(pixel), alpha kept unless f changes it.
    template <class F>
    Canvas Mapped(F f) const
    {
        Canvas out(*this);
        for (Color& c : out.m_pixels)
            c = f(c);
        return out;
    }

    // States stacked top to bottom (all of one width), or strips side by side (all of one height).
    static Canvas StackV(const std::vector<Canvas>& parts);
    static Canvas StackH(const std::vector<Canvas>& parts);

    bool IsOpaque() const;

private:
    // Coverage (0 .. 1) of pixel (x, y) by the rounded rectangle, sampled 4 x 4.
    static double RoundCoverage(const Rect& rc, int radius, int x, int y);

    int m_width = 0;
    int m_height = 0;
    std::vector<Color> m_pixels;
};
}   // namespace art
