// The blue style's command bars: tool-bar buttons and split buttons, bar faces and expand buttons,
// menus (selected items, check marks, split items, popup glyphs), check boxes and radio buttons,
// combo and spin buttons, the resize gripper and the status bar.
#include "Office2007BlueKit.h"

using namespace art;
using namespace office2007blue;

namespace
{
Canvas Faces(const ImageEntry& image, const std::vector<Look>& stateLooks, int radius, int open = kClosed)
{
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s], radius, open); });
}

// A split button's command part: hot, pressed, checked, checked and hot, only the other part
// enabled, the other part hot.
std::vector<Look> SplitLooks()
{
    return {looks::Hot(),        looks::Pressed(),       looks::Checked(),
            looks::CheckedHot(), looks::DisabledFrame(), looks::LightHot()};
}

// Its drop-down part: hot or pressed, (unused), popup open, only the other part enabled, the other
// part hot.
std::vector<Look> DropDownLooks()
{
    return {looks::Hot(), looks::CheckedHot(), looks::Pressed(), looks::DisabledFrame(), looks::LightHot()};
}

// Combo and spin buttons: at rest, the control selected, the button hot, pressed, disabled.
std::vector<Look> FieldButtonLooks()
{
    return {looks::Field(), looks::LightHot(), looks::Hot(), looks::Pressed(), looks::Disabled()};
}

// A bar's face, rounded, lighter at the top, with a shadow line along its bottom.
Canvas BarFace(int w, int h)
{
    Look look{StyleColor("Toolbar", "ToolbarFaceShadow").WithAlpha(170), kWhite.WithAlpha(130),
              Stops{{0, StyleColor("Toolbar", "ToolbarFaceLight")}, {0.45, Color(214, 232, 255)},
                    {0.46, Color(199, 224, 255)}, {1, StyleColor("Toolbar", "ToolbarFaceDark")}}};
    return Face(w, h, look, 3);
}

// The status bar's two faces (light on the left, dark on the right of its divider): a top line, a
// light row, an upper and a lower band; every column alike.
Canvas StatusFace(int w, int h, bool dark)
{
    Canvas c(w, h);
    c.HLine(0, w, 0, Color(129, 169, 226));
    c.HLine(0, w, 1, dark ? Color(235, 244, 255) : StyleColor("StatusBar", "StatusBarShadow"));
    if (dark)
    {
        c.GradientV(Rect(0, 2, w, 9), Color(188, 212, 245), Color(167, 199, 240));
        c.GradientV(Rect(0, 9, w, h), Color(142, 180, 232), Color(160, 195, 240));
    }
    else
    {
        c.GradientV(Rect(0, 2, w, 9), StyleColor("StatusBar", "StatusBarFaceTopLight"),
                    StyleColor("StatusBar", "StatusBarFaceTopDark"));
        c.GradientV(Rect(0, 9, w, h), StyleColor("StatusBar", "StatusBarFaceBottomLight"),
                    StyleColor("StatusBar", "StatusBarFaceBottomDark"));
    }
    return c;
}

const Color kGripLight = kWhite;
const Color kGripDark(114, 152, 204);

struct BoxColors
{
    Color border;
    Stops fill;
};

// Check boxes and radio buttons: normal, hot, pressed, disabled.
BoxColors Box(int b)
{
    static const BoxColors boxes[] = {
        {Color(119, 136, 155), Stops{{0, Color(222, 227, 236)}, {1, kWhite}}},
        {Color(214, 184, 108), Stops{{0, Color(255, 232, 170)}, {1, Color(255, 250, 225)}}},
        {Color(194, 118, 43), Stops{{0, Color(252, 190, 120)}, {1, Color(255, 230, 190)}}},
        {Color(186, 186, 186), Stops{{0, Color(244, 244, 244)}, {1, Color(244, 244, 244)}}},
    };
    return boxes[b];
}

// The mark's colour: dark blue, grey when disabled.
Color Mark(int b)
{
    return b == 3 ? kGlyphDisabled : Color(33, 61, 104);
}

Canvas CheckBox(int w, int h, int b, int checked)
{
    Canvas c(w, h);
    BoxColors box = Box(b);
    Rect rc = c.Bounds();
    c.GradientV(rc.Deflated(1), box.fill);
    c.Frame(rc, box.border);
    c.Frame(rc.Deflated(1), kWhite.WithAlpha(120));
    if (checked == 1)
        c.Check(rc.Deflated(2), 1.8, Mark(b));
    else if (checked == 2)
        c.GradientV(rc.Deflated(3), b == 3 ? Stops{{0, kGlyphDisabled}, {1, kGlyphDisabled}}
                                           : Stops{{0, Color(120, 160, 215)}, {1, Color(55, 95, 155)}});
    return c;
}

Canvas RadioButton(int w, int h, int b, bool checked)
{
    Canvas c(w, h);
    BoxColors box = Box(b);
    double cx = w / 2.0, cy = h / 2.0;
    c.Disc(cx, cy, w / 2.0 - 0.5, box.fill);
    c.Ring(cx, cy, w / 2.0 - 0.5, 1.1, box.border);
    if (checked)
        c.Disc(cx, cy, 2.6, b == 3 ? Stops{{0, kGlyphDisabled}, {1, kGlyphDisabled}}
                                   : Stops{{0, Color(120, 170, 230)}, {1, Color(33, 61, 104)}});
    return c;
}

// A small arrow centred in a square cell (base 2 * depth - 1 pixels).
Canvas ArrowCell(int size, Dir dir, int depth, Color color)
{
    Canvas c(size, size);
    int mid = size / 2, tipOffset = (depth - 1) / 2;
    switch (dir)
    {
    case Dir::Up:
        c.Arrow(mid, mid - tipOffset, dir, depth, color);
        break;
    case Dir::Down:
        c.Arrow(mid, mid + depth - 1 - tipOffset, dir, depth, color);
        break;
    case Dir::Left:
        c.Arrow(mid - tipOffset, mid, dir, depth, color);
        break;
    case Dir::Right:
        c.Arrow(mid + depth - 1 - tipOffset, mid, dir, depth, color);
        break;
    }
    return c;
}

// Four arrows (up, down, left, right), each at rest, on a drawn button, pressed and disabled.
Canvas ArrowGlyphs(const ImageEntry& image, int depth)
{
    static const Dir dirs[] = {Dir::Up, Dir::Down, Dir::Left, Dir::Right};
    Color colors[] = {kGlyph, kGlyphDark, kGlyphDark, kGlyphDisabled};
    return States(image, [&](int s) { return ArrowCell(image.width, dirs[s / 4], depth, colors[s % 4]); });
}
}   // namespace

// Hot, pressed, checked, checked and hot.
KIT_IMAGE(ToolbarButtons22)
{
    return Faces(image, {looks::Hot(), looks::Pressed(), looks::Checked(), looks::CheckedHot()}, 2);
}

KIT_IMAGE(ToolbarButtons50)
{
    return Faces(image, {looks::Hot(), looks::Pressed(), looks::Checked(), looks::CheckedHot()}, 3);
}

// Small split buttons have their drop-down on the right, large ones at the bottom.
KIT_IMAGE(ToolbarButtonsSplit22) { return Faces(image, SplitLooks(), 2, kOpenRight); }
KIT_IMAGE(ToolbarButtonsSplitDropDown22) { return Faces(image, DropDownLooks(), 2, kOpenLeft); }
KIT_IMAGE(ToolbarButtonsSplit50) { return Faces(image, SplitLooks(), 3, kOpenBottom); }

KIT_IMAGE(ToolbarButtonsSplitDropDown50) { return Faces(image, DropDownLooks(), 3, kOpenTop); }

// A checked menu item's box: enabled, disabled.
KIT_IMAGE(MenuCheckedItem)
{
    Look enabled{Color(242, 149, 54), kWhite.WithAlpha(120), Stops{{0, Color(255, 233, 168)}, {1, Color(255, 220, 130)}}};
    Look disabled{Color(174, 174, 174), kWhite.WithAlpha(120), Stops{{0, Color(240, 240, 240)}, {1, Color(230, 230, 230)}}};
    return Faces(image, {enabled, disabled}, 2);
}

KIT_IMAGE(MenuSelectedItem22) { return Faces(image, {looks::Menu()}, 2); }
KIT_IMAGE(MenuSelectedItem54) { return Faces(image, {looks::Menu()}, 2); }
KIT_IMAGE(MenuSelectedDisabledItem22) { return Faces(image, {looks::MenuDisabled()}, 2); }
KIT_IMAGE(MenuSelectedDisabledItem54) { return Faces(image, {looks::MenuDisabled()}, 2); }

KIT_IMAGE(ToolbarFaceHorizontal) { return BarFace(image.width, image.stateHeight); }
KIT_IMAGE(ToolbarFaceVertical) { return BarFace(image.stateHeight, image.width).Transposed(); }

// The end of a tool bar that opens its hidden controls: at rest, selected, popup open. Horizontal
// bars end on the right, vertical ones at the bottom.
KIT_IMAGE(ToolbarExpandButtonHorizontal)
{
    Look rest{Color(101, 147, 207), kWhite.WithAlpha(120),
              Stops{{0, StyleColor("Toolbar", "ControlToolbarExpandLight")},
                    {1, StyleColor("Toolbar", "ControlToolbarExpandDark")}}};
    return Faces(image, {rest, looks::Hot(), looks::Pressed()}, 3, kOpenLeft);
}

KIT_IMAGE(ToolbarExpandButtonVertical)
{
    Look rest{Color(101, 147, 207), kWhite.WithAlpha(120),
              Stops{{0, StyleColor("Toolbar", "ControlToolbarExpandLight")},
                    {1, StyleColor("Toolbar", "ControlToolbarExpandDark")}}};
    Look stateLooks[] = {rest, looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) {
        return Face(image.stateHeight, image.width, stateLooks[s], 3, kOpenLeft).Transposed();
    });
}

// The resize band of popups, and its grips for resizing in height or in both directions.
KIT_IMAGE(PopupBarResizeGripperFace)
{
    Canvas c(image.width, image.stateHeight);
    c.GradientV(c.Bounds(), Color(233, 238, 238), Color(221, 231, 238));
    c.HLine(0, image.width, 0, Color(197, 197, 197));
    return c;
}

KIT_IMAGE(PopupBarResizeGripperHeight)
{
    Canvas c(image.width, image.stateHeight);
    for (int x = 2; x + 3 <= image.width; x += 4)
        c.GripDot(x, 1, kGripLight, kGripDark);
    return c;
}

KIT_IMAGE(PopupBarResizeGripperWidth)
{
    Canvas c(image.width, image.stateHeight);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col <= row; ++col)
            c.GripDot(7 - 3 * col, 6 - 3 * (2 - row), kGripLight, kGripDark);
    return c;
}

KIT_IMAGE(StatusBarLight) { return StatusFace(image.width, image.stateHeight, false); }
KIT_IMAGE(StatusBarDark) { return StatusFace(image.width, image.stateHeight, true); }

// From the light face to the dark one, across a dark and a light line.
KIT_IMAGE(StatusBarDevider)
{
    int w = image.width, h = image.stateHeight;
    Canvas c = StatusFace(w, h, false);
    c.Copy(StatusFace(w - 5, h, true), 5, 0);
    c.VLine(3, 2, h, Color(129, 169, 226));
    c.VLine(4, 2, h, kWhite.WithAlpha(200));
    return c;
}

KIT_IMAGE(StatusBarSeparator)
{
    Canvas c(image.width, image.stateHeight);
    c.GradientV(Rect(0, 0, 1, image.stateHeight), Stops{{0, Color(129, 169, 226, 0)}, {0.15, Color(129, 169, 226)},
                                                       {0.85, Color(129, 169, 226)}, {1, Color(129, 169, 226, 0)}});
    c.GradientV(Rect(1, 0, 2, image.stateHeight), Stops{{0, kWhite.WithAlpha(0)}, {0.15, kWhite},
                                                       {0.85, kWhite}, {1, kWhite.WithAlpha(0)}});
    return c;
}

// Six dots in a right-angled triangle in the bottom-right corner.
KIT_IMAGE(StatusBarGripper)
{
    Canvas c(image.width, image.stateHeight);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3 - row; ++col)
            c.GripDot(8 - 4 * col, 8 - 4 * row, kGripLight, kGripDark);
    return c;
}

// Status-bar switches: at rest, hot, pressed, checked, checked and hot, disabled; each state holds
// four segments: a first switch, a middle one, a last one and a single one.
KIT_IMAGE(StatusBarSwitches)
{
    int segment = image.width / 4, h = image.stateHeight;
    Look rest{Color(129, 169, 226, 0), kWhite.WithAlpha(0), Stops{{0, kTransparent}, {1, kTransparent}}};
    Look stateLooks[] = {rest, looks::Hot(), looks::Pressed(), looks::Checked(), looks::CheckedHot(), rest};
    int opens[] = {kOpenRight, kOpenLeft | kOpenRight, kOpenLeft, kClosed};
    return States(image, [&](int s) {
        std::vector<Canvas> parts;
        for (int open : opens)
        {
            Canvas part = Face(segment, h, stateLooks[s], 2, open);
            if (s == 0 && (open & kOpenRight))
                part.VLine(segment - 1, 3, h - 3, Color(129, 169, 226));   // dividers between switches at rest
            parts.push_back(part);
        }
        return Canvas::StackH(parts);
    });
}

// Unchecked, checked, indeterminate; each normal, hot, pressed, disabled.
KIT_IMAGE(ToolbarButtonCheckBox)
{
    return States(image, [&](int s) { return CheckBox(image.width, image.stateHeight, s % 4, s / 4); });
}

// Unchecked, checked; each normal, hot, pressed, disabled.
KIT_IMAGE(ToolbarButtonRadioButton)
{
    return States(image, [&](int s) { return RadioButton(image.width, image.stateHeight, s % 4, s >= 4); });
}

// Check enabled and disabled, dot enabled and disabled.
KIT_IMAGE(MenuCheckedItemMark)
{
    return States(image, [&](int s) {
        Canvas c(image.width, image.stateHeight);
        Color color = s % 2 ? kGlyphDisabled : Color(36, 59, 104);
        if (s < 2)
            c.Check(Rect(4, 4, 12, 12), 1.8, color);
        else
            c.Disc(8, 8, 3, color);
        return c;
    });
}

// A small arrow pointing down: normal, selected, (as normal), disabled.
KIT_IMAGE(ToolbarButtonDropDownGlyph)
{
    Color colors[] = {kGlyph, kBlack, kGlyph, kGlyphDisabled};
    return States(image, [&](int s) {
        Canvas c(image.width, image.stateHeight);
        c.Arrow(2, 3, Dir::Down, 3, colors[s]);
        return c;
    });
}

// The arrow of a menu item with a submenu: enabled, disabled.
KIT_IMAGE(MenuPopupGlyph)
{
    return States(image, [&](int s) {
        Canvas c(image.width, image.stateHeight);
        c.Arrow(3, 3, Dir::Right, 4, s ? kGlyphDisabled : kBlack);
        return c;
    });
}

// Split menu items: nothing, the other part selected, this part selected.
KIT_IMAGE(MenuSplitItem)
{
    return States(image, [&](int s) {
        return s == 0 ? Canvas(image.width, image.stateHeight)
                      : Face(image.width, image.stateHeight, s == 1 ? looks::LightHot() : looks::Menu(), 2, kOpenRight);
    });
}

KIT_IMAGE(MenuSplitDropDown)
{
    return States(image, [&](int s) {
        if (s > 0)
            return Face(image.width, image.stateHeight, s == 1 ? looks::LightHot() : looks::Menu(), 2, kOpenLeft);
        Canvas c(image.width, image.stateHeight);
        c.VLine(0, 3, image.stateHeight - 3, Color(197, 197, 197));   // the divider between the parts
        return c;
    });
}

KIT_IMAGE(ToolbarButtonsComboDropDown) { return Faces(image, FieldButtonLooks(), 0); }

// Upper button states 0-4, then the lower button's.
KIT_IMAGE(ToolbarButtonSpinArrowsVertical)
{
    std::vector<Look> stateLooks = FieldButtonLooks();
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s % 5], 0); });
}

// Left button states 0-4, then the right button's.
KIT_IMAGE(ToolbarButtonSpinArrowsHorizontal)
{
    std::vector<Look> stateLooks = FieldButtonLooks();
    return States(image, [&](int s) { return Face(image.stateHeight, image.width, stateLooks[s % 5], 0).Transposed(); });
}

KIT_IMAGE(ToolbarButtonSpinArrowGlyphs) { return ArrowGlyphs(image, 3); }
KIT_IMAGE(ControlGalleryScrollArrowGlyphs) { return ArrowGlyphs(image, 4); }

// Push buttons: normal, hot, pressed, disabled, default.
KIT_IMAGE(PushButton)
{
    Look normal{Color(112, 141, 179), kWhite.WithAlpha(200),
                Stops{{0, Color(246, 250, 255)}, {0.45, Color(222, 234, 250)}, {0.46, Color(206, 223, 246)},
                      {1, Color(226, 237, 252)}}};
    return States(image, [&](int s) {
        Look stateLooks[] = {normal, looks::Hot(), looks::Pressed(), looks::Disabled(), normal};
        Canvas c = Face(image.width, image.stateHeight, stateLooks[s], 3);
        if (s == 4)
            c.RoundFrame(c.Bounds().Deflated(1), 2, Color(97, 143, 207));   // the default button's ring
        return c;
    });
}

// List items: at rest, hot, selected, selected and hot.
KIT_IMAGE(ListBox)
{
    return States(image, [&](int s) {
        Look stateLooks[] = {Look(), looks::Menu(), looks::Checked(), looks::CheckedHot()};
        return s == 0 ? Canvas(image.width, image.stateHeight) : Face(image.width, image.stateHeight, stateLooks[s], 2);
    });
}
