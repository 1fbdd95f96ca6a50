// The blue style's ribbon: tabs and context tabs, the groups area and groups, reduced-group buttons,
// option and scroll buttons, the quick access toolbar, the application menu and grouped buttons.
#include "Office2007BlueKit.h"

using namespace art;
using namespace office2007blue;

namespace
{
Look TabSelected()
{
    return {Color(141, 178, 227), kWhite.WithAlpha(200), Stops{{0, kWhite}, {1, Color(236, 243, 252)}}};
}

Look TabHot()
{
    return {Color(153, 187, 232), kWhite.WithAlpha(150),
            Stops{{0, Color(242, 248, 255)}, {0.7, Color(222, 236, 253)}, {1, Color(255, 236, 180)}}};
}

Look TabPressed()
{
    return {Color(141, 178, 227), kWhite.WithAlpha(120), Stops{{0, Color(220, 234, 252)}, {1, Color(200, 222, 250)}}};
}

Look TabSelectedHot()
{
    return {Color(219, 190, 120), kWhite.WithAlpha(200),
            Stops{{0, kWhite}, {0.7, Color(245, 247, 250)}, {1, Color(255, 238, 190)}}};
}

Look TabSelectedFocused()
{
    return {Color(230, 170, 80), kWhite.WithAlpha(200),
            Stops{{0, kWhite}, {0.6, Color(250, 246, 238)}, {1, Color(255, 225, 160)}}};
}

// A tab: rounded at the top, open at the bottom where it joins the groups area.
Canvas Tab(const ImageEntry& image, const Look& look)
{
    return Face(image.width, image.stateHeight, look, 3, kOpenBottom);
}

Look GroupsArea()
{
    return {Color(141, 178, 227), kWhite.WithAlpha(150),
            Stops{{0, Color(238, 244, 253)}, {0.18, Color(220, 232, 247)}, {0.85, Color(200, 219, 244)},
                  {1, Color(221, 235, 251)}}};
}

Look GroupBody(bool hot)
{
    return hot ? Look{Color(153, 187, 232), kWhite.WithAlpha(170),
                      Stops{{0, Color(236, 244, 253)}, {1, Color(222, 235, 250)}}}
               : Look{Color(173, 199, 233), kWhite.WithAlpha(140),
                      Stops{{0, Color(222, 232, 245)}, {1, Color(209, 223, 240)}}};
}

Look GroupCaption(bool hot)
{
    return hot ? Look{Color(153, 187, 232), kWhite.WithAlpha(120),
                      Stops{{0, Color(206, 226, 250)}, {1, Color(186, 213, 246)}}}
               : Look{Color(173, 199, 233), kWhite.WithAlpha(100),
                      Stops{{0, Color(193, 216, 241)}, {1, Color(176, 204, 238)}}};
}

// The groups of a context tab: neutral, so that one picture serves every context colour.
Look ContextGroupBody(bool hot)
{
    return {Color(190, 200, 215), kWhite.WithAlpha(hot ? 200 : 150),
            hot ? Stops{{0, Color(250, 252, 255)}, {1, Color(238, 243, 250)}}
                : Stops{{0, Color(240, 244, 250)}, {1, Color(228, 234, 243)}}};
}

Look ContextGroupCaption(bool hot)
{
    return {Color(190, 200, 215), kWhite.WithAlpha(120),
            hot ? Stops{{0, Color(226, 232, 241)}, {1, Color(212, 221, 233)}}
                : Stops{{0, Color(214, 222, 233)}, {1, Color(200, 210, 224)}}};
}

// A reduced group's button: a group in small, its caption band at the bottom.
Look GroupButtonAtRest()
{
    return {Color(173, 199, 233), kWhite.WithAlpha(150),
            Stops{{0, Color(222, 232, 245)}, {0.74, Color(209, 223, 240)}, {0.75, Color(193, 216, 241)},
                  {1, Color(176, 204, 238)}}};
}

Canvas GroupButton(const ImageEntry& image, const Look& rest)
{
    Look stateLooks[] = {rest, looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s], 3); });
}

// The context name inside an image key ("ContextTabCyanClient" -> "Cyan").
std::string ContextName(const char* key, const char* suffix)
{
    std::string k = key;
    std::string rest = k.substr(std::string("ContextTab").size());
    return rest.substr(0, rest.size() - std::string(suffix).size());
}

Canvas ContextTab(const ImageEntry& image)
{
    Color tint = ContextTint(ContextName(image.key, ""));
    Look stateLooks[] = {Look(), Tinted(TabHot(), tint, 1), Tinted(TabPressed(), tint, 1),
                         Tinted(TabSelected(), tint, 1), Tinted(TabSelectedHot(), tint, 1)};
    return States(image, [&](int s) {
        return s == 0 ? Canvas(image.width, image.stateHeight) : Tab(image, stateLooks[s]);
    });
}

Canvas ContextClient(const ImageEntry& image)
{
    Color tint = ContextTint(ContextName(image.key, "Client"));
    return Face(image.width, image.stateHeight, Tinted(GroupsArea(), tint, 1), 3);
}

Canvas ContextGroupButton(const ImageEntry& image, const char* suffix)
{
    Color tint = ContextTint(ContextName(image.key, suffix));
    return GroupButton(image, Tinted(GroupButtonAtRest(), tint, 1));
}

// The band above a context's tabs in the caption: a strong line, then the colour fading in.
Canvas ContextHeader(const ImageEntry& image)
{
    Color tint = ContextTint(ContextName(image.key, "Header"));
    int w = image.width, h = image.stateHeight;
    Canvas c(w, h);
    c.GradientV(Rect(0, 3, w, h), Lighter(tint, 0.55).WithAlpha(110), Lighter(tint, 0.3).WithAlpha(210));
    c.Fill(Rect(0, 0, w, 3), Darker(tint, 0.1));
    c.VLine(0, 3, h, tint.WithAlpha(150));
    c.VLine(w - 1, 3, h, tint.WithAlpha(150));
    return c;
}

// The dialog launcher: a corner and an arrow pointing out of it to the bottom right.
void DialogLauncher(Canvas& c, int y, Color color)
{
    c.HLine(4, 9, y + 3, color);
    c.VLine(4, y + 3, y + 8, color);
    c.ThickLine(6.5, y + 5.5, 9.5, y + 8.5, 1.0, color);
    c.HLine(7, 11, y + 9, color);
    c.VLine(10, y + 6, y + 10, color);
}

// The customise button's glyph: a bar over an arrow pointing down.
void CustomizeGlyph(Canvas& c, Color color)
{
    c.HLine(4, 9, 8, color);
    c.Arrow(6, 13, Dir::Down, 3, color);
}

// "More controls": two chevrons pointing right.
void MoreGlyph(Canvas& c, Color color)
{
    c.Pattern(4, 8, {"#  #  ", " #  # ", "  #  #", " #  # ", "#  #  "}, Palette{{'#', color}});
}

// Four states of a small quick access button: glyph alone, hot, pressed, disabled glyph.
template <class G>
Canvas QuickAccessButton(const ImageEntry& image, G glyph)
{
    return States(image, [&](int s) {
        Canvas c = s == 1 ? Face(image.width, image.stateHeight, looks::Hot(), 2)
                 : s == 2 ? Face(image.width, image.stateHeight, looks::Pressed(), 2)
                          : Canvas(image.width, image.stateHeight);
        glyph(c, s == 3 ? kGlyphDisabled : s == 0 ? kGlyph : kGlyphDark);
        return c;
    });
}

Canvas QuickAccessArea(const ImageEntry& image, int alpha)
{
    Look look{Color(141, 178, 227), kWhite.WithAlpha(150),
              Stops{{0, Color(223, 236, 252, alpha)}, {1, Color(196, 217, 244, alpha)}}};
    Canvas c(image.width, image.stateHeight);
    c.Draw(Face(image.width, image.stateHeight - 6, look, 9), 0, 3);
    return c;
}

Canvas ScrollButtonLeft(const ImageEntry& image)
{
    Look rest{Color(141, 178, 227, 220), kWhite.WithAlpha(160),
              Stops{{0, kWhite.WithAlpha(200)}, {1, Color(220, 234, 252, 220)}}};
    Look stateLooks[] = {rest, looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s], 4, kOpenRight); });
}

Canvas ScrollGlyphLeft(const ImageEntry& image)
{
    Color colors[] = {kGlyph, kGlyphDark, kGlyphDark};
    return States(image, [&](int s) {
        Canvas c(image.width, image.stateHeight);
        c.Arrow(1, 4, Dir::Left, 4, colors[s]);
        return c;
    });
}

// Grouped buttons: faces that join their neighbours on the open sides.
Canvas Grouped(const ImageEntry& image, const std::vector<Look>& stateLooks, int open)
{
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s], 2, open); });
}

std::vector<Look> GroupedLooks()
{
    return {looks::Idle(), looks::Hot(), looks::Pressed(), looks::Checked(), looks::CheckedHot()};
}

// The command part of a grouped split button: at rest, then its states 0 to 5.
std::vector<Look> GroupedSplitLooks()
{
    return {looks::Idle(),       looks::Hot(),           looks::Pressed(), looks::Checked(),
            looks::CheckedHot(), looks::DisabledFrame(), looks::LightHot()};
}

// The drop-down part: at rest, then its states 0 to 4.
std::vector<Look> GroupedDropDownLooks()
{
    return {looks::Idle(), looks::Hot(), looks::CheckedHot(), looks::Pressed(), looks::DisabledFrame(),
            looks::LightHot()};
}
}   // namespace

// Idle (nothing), hot, pressed, selected, selected and hot, selected with the keyboard focus.
KIT_IMAGE(RibbonTab)
{
    Look stateLooks[] = {Look(), TabHot(), TabPressed(), TabSelected(), TabSelectedHot(), TabSelectedFocused()};
    return States(image, [&](int s) { return s == 0 ? Canvas(image.width, image.stateHeight) : Tab(image, stateLooks[s]); });
}

KIT_IMAGE(ContextTabBlue) { return ContextTab(image); }
KIT_IMAGE(ContextTabYellow) { return ContextTab(image); }
KIT_IMAGE(ContextTabGreen) { return ContextTab(image); }
KIT_IMAGE(ContextTabRed) { return ContextTab(image); }
KIT_IMAGE(ContextTabPurple) { return ContextTab(image); }
KIT_IMAGE(ContextTabCyan) { return ContextTab(image); }
KIT_IMAGE(ContextTabOrange) { return ContextTab(image); }

KIT_IMAGE(ContextTabBlueClient) { return ContextClient(image); }
KIT_IMAGE(ContextTabYellowClient) { return ContextClient(image); }
KIT_IMAGE(ContextTabGreenClient) { return ContextClient(image); }
KIT_IMAGE(ContextTabRedClient) { return ContextClient(image); }
KIT_IMAGE(ContextTabPurpleClient) { return ContextClient(image); }
KIT_IMAGE(ContextTabCyanClient) { return ContextClient(image); }
KIT_IMAGE(ContextTabOrangeClient) { return ContextClient(image); }

KIT_IMAGE(ContextTabBlueGroupButton) { return ContextGroupButton(image, "GroupButton"); }
KIT_IMAGE(ContextTabYellowGroupButton) { return ContextGroupButton(image, "GroupButton"); }
KIT_IMAGE(ContextTabGreenGroupButton) { return ContextGroupButton(image, "GroupButton"); }
KIT_IMAGE(ContextTabRedGroupButton) { return ContextGroupButton(image, "GroupButton"); }
KIT_IMAGE(ContextTabPurpleGroupButton) { return ContextGroupButton(image, "GroupButton"); }
KIT_IMAGE(ContextTabCyanGroupButtton) { return ContextGroupButton(image, "GroupButtton"); }
KIT_IMAGE(ContextTabOrangeGroupButton) { return ContextGroupButton(image, "GroupButton"); }

KIT_IMAGE(ContextTabBlueHeader) { return ContextHeader(image); }
KIT_IMAGE(ContextTabYellowHeader) { return ContextHeader(image); }
KIT_IMAGE(ContextTabGreenHeader) { return ContextHeader(image); }
KIT_IMAGE(ContextTabRedHeader) { return ContextHeader(image); }
KIT_IMAGE(ContextTabPurpleHeader) { return ContextHeader(image); }
KIT_IMAGE(ContextTabCyanHeader) { return ContextHeader(image); }
KIT_IMAGE(ContextTabOrangeHeader) { return ContextHeader(image); }

// A one-pixel line that fades out at both ends.
KIT_IMAGE(RibbonTabSeparator)
{
    Canvas c(image.width, image.stateHeight);
    c.GradientV(c.Bounds(), Stops{{0, Color(170, 198, 235, 0)}, {0.3, Color(170, 198, 235)},
                                  {0.7, Color(170, 198, 235)}, {1, Color(170, 198, 235, 0)}});
    return c;
}

KIT_IMAGE(ContextTabSeparator)
{
    Canvas c(image.width, image.stateHeight);
    c.GradientV(c.Bounds(), Stops{{0, Color(160, 170, 190)}, {0.8, Color(160, 170, 190)},
                                  {1, Color(160, 170, 190, 0)}});
    return c;
}

KIT_IMAGE(RibbonGroups) { return Face(image.width, image.stateHeight, GroupsArea(), 3); }

// At rest and hot; the body is open at the bottom, where the caption joins it.
KIT_IMAGE(RibbonGroupClient)
{
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, GroupBody(s == 1), 3, kOpenBottom); });
}

KIT_IMAGE(RibbonGroupCaption)
{
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, GroupCaption(s == 1), 3, kOpenTop); });
}

KIT_IMAGE(ContextTabGroupClient)
{
    return States(image, [&](int s) {
        return Face(image.width, image.stateHeight, ContextGroupBody(s == 1), 3, kOpenBottom);
    });
}

KIT_IMAGE(ContextTabGroupCaption)
{
    return States(image, [&](int s) {
        return Face(image.width, image.stateHeight, ContextGroupCaption(s == 1), 3, kOpenTop);
    });
}

// At rest, selected, popup open.
KIT_IMAGE(RibbonGroupButton) { return GroupButton(image, GroupButtonAtRest()); }

// The frame behind a small icon on a reduced group's button.
KIT_IMAGE(RibbonGroupButtonIcon)
{
    Look look{Color(173, 199, 233), kWhite.WithAlpha(200), Stops{{0, kWhite}, {1, Color(220, 234, 250)}}};
    return Face(image.width, image.stateHeight, look, 3);
}

// A reduced group on the quick access toolbar: at rest, selected, popup open.
KIT_IMAGE(RibbonGroupQuickAccess)
{
    Look stateLooks[] = {looks::Idle(), looks::Hot(), looks::Pressed()};
    return States(image, [&](int s) { return Face(image.width, image.stateHeight, stateLooks[s], 2); });
}

// The group's dialog launcher: at rest, selected, pressed, disabled.
KIT_IMAGE(RibbonOptionButton)
{
    return States(image, [&](int s) {
        Canvas c = s == 1 ? Face(image.width, image.stateHeight, looks::Hot(), 2)
                 : s == 2 ? Face(image.width, image.stateHeight, looks::Pressed(), 2)
                          : Canvas(image.width, image.stateHeight);
        DialogLauncher(c, 0, s == 3 ? kGlyphDisabled : s == 0 ? kGlyph : kGlyphDark);
        return c;
    });
}

// At rest, selected, pressed; the left one is rounded on its outer side, the right one mirrors it.
KIT_IMAGE(RibbonGroupsScrollLeft) { return ScrollButtonLeft(image); }
KIT_IMAGE(RibbonGroupsScrollRight) { return ScrollButtonLeft(image).MirroredH(); }
KIT_IMAGE(RibbonGroupsScrollLeftGlyph) { return ScrollGlyphLeft(image); }

KIT_IMAGE(RibbonGroupsScrollRightGlyph) { return ScrollGlyphLeft(image).MirroredH(); }

// The quick access toolbar's band below the ribbon.
KIT_IMAGE(RibbonQuickAccessFrame)
{
    Look look{Color(141, 178, 227), kWhite.WithAlpha(150), Stops{{0, Color(222, 235, 252)}, {1, Color(199, 218, 243)}}};
    return Face(image.width, image.stateHeight, look, 3);
}

// The quick access toolbar in the caption: a rounded band, half transparent over glass.
KIT_IMAGE(RibbonQuickAccessArea) { return QuickAccessArea(image, 255); }
KIT_IMAGE(RibbonQuickAccessAreaDwm) { return QuickAccessArea(image, 150); }

KIT_IMAGE(RibbonQuickAccessButton) { return QuickAccessButton(image, CustomizeGlyph); }
KIT_IMAGE(RibbonQuickAccessMore) { return QuickAccessButton(image, MoreGlyph); }

// Popup menus: a grey frame with a white line inside; the overflow popup of the quick access
// toolbar is blue.
KIT_IMAGE(PopupBarFrame)
{
    Look look{Color(134, 134, 134), kWhite, Stops{{0, Color(250, 250, 250)}, {1, Color(250, 250, 250)}}};
    return Face(image.width, image.stateHeight, look, 2);
}

KIT_IMAGE(MorePopupBarFrame)
{
    Look look{Color(101, 147, 207), kWhite.WithAlpha(200), Stops{{0, Color(233, 241, 252)}, {1, Color(214, 230, 250)}}};
    return Face(image.width, image.stateHeight, look, 2);
}

// The application menu: a blue frame with bands of 18 pixels at the top (under the application
// button) and 29 at the bottom (its buttons), 6 at the sides, and a light middle.
KIT_IMAGE(RibbonSystemMenu)
{
    int w = image.width, h = image.stateHeight;
    Look look{Color(111, 138, 177), kWhite.WithAlpha(160),
              Stops{{0, Color(216, 230, 248)}, {0.3, Color(198, 218, 245)}, {1, Color(210, 226, 248)}}};
    Canvas c = Face(w, h, look, 3);
    Rect middle(6, 18, w - 6, h - 29);
    c.Fill(middle, Color(250, 250, 250));
    c.Frame(middle, Color(166, 187, 214));
    return c;
}

// The buttons at the bottom of the application menu: at rest, selected.
KIT_IMAGE(RibbonSystemMenuButton)
{
    Look rest{Color(140, 160, 190), kWhite.WithAlpha(200),
              Stops{{0, kWhite}, {0.45, Color(240, 244, 250)}, {0.46, Color(226, 233, 244)}, {1, Color(236, 241, 249)}}};
    return Canvas::StackV({Face(image.width, image.stateHeight, rest, 2),
                           Face(image.width, image.stateHeight, looks::Hot(), 2)});
}

KIT_IMAGE(ToolbarButtonsSpecialSingle) { return Grouped(image, GroupedLooks(), kClosed); }
KIT_IMAGE(ToolbarButtonsSpecialLeft) { return Grouped(image, GroupedLooks(), kOpenRight); }
KIT_IMAGE(ToolbarButtonsSpecialCenter) { return Grouped(image, GroupedLooks(), kOpenLeft | kOpenRight); }
KIT_IMAGE(ToolbarButtonsSpecialRight) { return Grouped(image, GroupedLooks(), kOpenLeft); }

// The command part of a split button always has its drop-down on the right.
KIT_IMAGE(ToolbarButtonsSpecialSplitLeft) { return Grouped(image, GroupedSplitLooks(), kOpenRight); }
KIT_IMAGE(ToolbarButtonsSpecialSplitCenter) { return Grouped(image, GroupedSplitLooks(), kOpenLeft | kOpenRight); }
KIT_IMAGE(ToolbarButtonsSpecialSplitRight) { return Grouped(image, GroupedSplitLooks(), kOpenLeft | kOpenRight); }
KIT_IMAGE(ToolbarButtonsSpecialSplitDropDownRight) { return Grouped(image, GroupedDropDownLooks(), kOpenLeft); }
KIT_IMAGE(ToolbarButtonsSpecialSplitDropDownCenter)
{
    return Grouped(image, GroupedDropDownLooks(), kOpenLeft | kOpenRight);
}
KIT_IMAGE(ToolbarButtonsSpecialSplitDropDownLeft)
{
    return Grouped(image, GroupedDropDownLooks(), kOpenLeft | kOpenRight);
}
