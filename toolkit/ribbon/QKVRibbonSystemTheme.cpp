/*
 * Paints the ribbon in the colours of the current Windows scheme. Most surfaces are markup
 * templates, fixed strings that name system colours; a drawing method picks one by the control's
 * state and renders it into the control's rectangle. Small glyphs are drawn with GDI over those
 * surfaces, and texts, icons and window caption details are left to the base class or the general
 * paint manager. The markup context created in the constructor is needed by each template drawing
 * and lives until the destructor. Colours used outside the templates are copied in RefreshMetrics,
 * so it has to run again after a change of scheme.
 */
#include "ribbon/QKVRibbonSystemTheme.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVMarkupServices.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonTab.h"

// The templates, written out once; SC names a system colour or brush.
#define SC(x) "{x:Static SystemColors." x "}"
#define STOP(offset, color) "<GradientStop Offset='" offset "' Color='" color "'/>"
// The arguments must be string literals, since the compiler joins them into one constant. The
// markup uses single quotes so that they need no escapes.
#define GRADIENT(start, end, stops) \
    "<LinearGradientBrush StartPoint='" start "' EndPoint='" end "'>" stops "</LinearGradientBrush>"
// Start and end are relative to the shape, so this runs from its top edge to its bottom edge at
// any height.
#define VERTICAL(stops) GRADIENT("0,0", "0,1", stops)

namespace
{
// Tabs: the outer border's brush and gradient, the inner border's brush, and what follows.
#define TAB(outerBrush, stop1, stop2, innerBrush, extra)                                                         \
    "<Grid Margin='0, 0, 0, 0' ClipToBounds='True'><Border Margin='2, 2, 2, -2' BorderThickness='1' "           \
    "CornerRadius='3' BorderBrush='" outerBrush "'><Border.Background>" VERTICAL(STOP("0.2", stop1)             \
        STOP("1.3", stop2)) "</Border.Background></Border><Border Margin='3, 3, 3, -2' CornerRadius='2' "       \
                            "BorderThickness='1' BorderBrush='" innerBrush "'/>" extra "</Grid>"

// The bottom margin of -2 in TAB pushes the lower border out of the grid, which clips it. The tab
// is therefore open at the bottom and runs into the groups area.
const char kTabHot[] = TAB(SC("ControlDarkBrush"), "Transparent", SC("ControlDarkColor"), "#A0FFFFFF", "");
const char kTabSelected[] =
    TAB(SC("ControlDarkBrush"), SC("ControlLightLightColor"), SC("ControlColor"), SC("ControlLightLightBrush"), "");
// Adds a three-pixel glow over the selected tab. Its stops at -0.2 and 2 leave about 9 percent of
// the highlight colour at the top and 55 percent at the bottom.
const char kTabSelectedHot[] =
    TAB(SC("ControlDarkBrush"), SC("ControlLightLightColor"), SC("ControlColor"), SC("ControlLightLightBrush"),
        "<Border Margin='1, 1, 1, -3' BorderThickness='3' CornerRadius='3'><Border.BorderBrush>" VERTICAL(
            STOP("-0.2", "Transparent") STOP("2", SC("HighlightColor"))) "</Border.BorderBrush></Border>");
// Keyboard focus shows in the highlight colour, used for both the outline and the lower end of the
// fill.
const char kTabSelectedFocused[] =
    TAB(SC("HighlightBrush"), SC("ControlLightLightColor"), SC("HighlightColor"), SC("ControlLightLightBrush"), "");

// Three layers from back to front: a shade that darkens downwards, the rounded panel, and a white
// inner line that is invisible in the upper fifth. The first two digits of an eight-digit colour
// are its opacity, so #00FFFFFF is fully transparent.
const char kGroupsArea[] =
    "<Grid><Border><Border.Background>" VERTICAL(STOP("0", "#00FFFFFF") STOP("1.5", SC("ControlDarkColor")))
    "</Border.Background></Border><Border Margin='1, 0, 1, 2' CornerRadius='3' BorderThickness='1'>"
    "<Border.Background>" VERTICAL(STOP("0", SC("ControlLightLightColor")) STOP("0.2", SC("ControlColor")))
    "</Border.Background><Border.BorderBrush>" VERTICAL(STOP("0", SC("ControlDarkColor"))
        STOP("0.6", SC("ControlDarkColor")) STOP("1.2", SC("ControlDarkDarkColor")))
    "</Border.BorderBrush></Border><Border Margin='2, 1, 2, 3' CornerRadius='3' BorderThickness='1, 1, 1, 1'>"
    "<Border.BorderBrush>" VERTICAL(STOP("0", "#00FFFFFF") STOP("0.2", "#00FFFFFF") STOP("1", "#6FFFFFFF"))
    "</Border.BorderBrush></Border></Grid>";

// The light ring lies one pixel inside the dark one on all four sides.
const char kGroupButtonNormal[] =
    "<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' "
    "BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' CornerRadius = '2' "
    "BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>";
// The normal rings with a white wash over the button: 5F is 95 of 255, about 37 percent opaque.
const char kGroupButtonSelected[] =
    "<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' "
    "BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' Background='#5FFFFFFF' "
    "CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>";
const char kGroupButtonPopup[] =
    "<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' "
    "BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' Background='#5FFFFFFF' "
    "CornerRadius = '2' BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'>"
    "<Border.Background>" VERTICAL(STOP("-0.2", SC("ControlDarkColor")) STOP("2", "Transparent"))
    "</Border.Background></Border></Grid>";

// Here the light frame is shifted one pixel right and down against the dark one, not set inside
// it, which gives the group an etched edge.
const char kGroupNormal[] =
    "<Grid><Border Margin='1, 1, 0, 0' CornerRadius = '2' BorderThickness='1' "
    "BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/><Border Margin='0, 0, 1, 1' CornerRadius = '2' "
    "BorderThickness='1' BorderBrush='{x:Static SystemColors.ControlDarkBrush}'/></Grid>";
// The margins keep the fill off the group's frame lines. The start point is a parameter because it
// decides how much of the light end is visible.
#define GROUP_CAPTION(start)                                                                                     \
    "<Grid><Border Margin='1, 0, 2, 2'><Border.Background>" GRADIENT(start, "0,1.2",                             \
        STOP("0", SC("ControlColor")) STOP("1", SC("ControlDarkColor"))) "</Border.Background></Border></Grid>"
const char kGroupCaptionNormal[] = GROUP_CAPTION("0,-0.2");
const char kGroupHot[] =
    "<Grid><Border Margin='1, 1, 0, 0' CornerRadius='2' BorderThickness='1' BorderBrush='" SC(
        "ControlLightLightBrush") "'/><Border Margin='1, 1, 2, 2' CornerRadius='2' BorderThickness='1' "
                                  "BorderBrush='" SC("ControlLightLightBrush") "'/><Border Margin='0, 0, 1, 1' "
                                  "Background='#5FFFFFFF' CornerRadius='2' BorderThickness='1' BorderBrush='" SC(
                                      "ControlDarkBrush") "'/></Grid>";
// The gradient runs from -0.4 to 1, so the strip begins about 29 percent dark and ends fully dark;
// the normal one, from -0.2 to 1.2, goes from about 14 to 86 percent.
const char kGroupCaptionHot[] =
    "<Grid><Border Margin='1, 0, 2, 2'><Border.Background>" GRADIENT("0,-0.4", "0,1",
        STOP("0", SC("ControlColor")) STOP("1", SC("ControlDarkColor"))) "</Border.Background></Border></Grid>";
// Repeats the inner light ring of the hot group alone, because the caption fill drawn in between
// covers the ring's lower part.
const char kGroupHotInner[] =
    "<Grid><Border Margin='1, 1, 2, 2' CornerRadius = '2' BorderThickness='1' "
    "BorderBrush='{x:Static SystemColors.ControlLightLightBrush}'/></Grid>";

// The frame lines at 5, 17, 5, 28 end where the menu's borders of 6, 18, 6, 29 end, so the
// controls start right inside them. The bottom strip is 26 pixels high and one pixel off the edge;
// the 22-pixel buttons placed by the menu's layout sit in it with two pixels above and below.
const char kSystemMenu[] =
    "<Grid><Border BorderThickness='1' BorderBrush='" SC("ControlDarkBrush") "' Background='" SC("WindowBrush")
    "'/><Border Margin='1' BorderThickness='5, 17, 5, 28' BorderBrush='" SC("ControlBrush")
    "'/><Border Margin='1, 1, 1, 0' Height='10' VerticalAlignment='Top'><Border.Background>" VERTICAL(
        STOP("0", SC("ControlLightLightColor")) STOP("1", SC("ControlColor"))) "</Border.Background></Border>"
    "<Border Margin='5, 17, 5, 28' BorderThickness='1' BorderBrush='" SC("ControlDarkBrush")
    "'/><Border Margin='4, 16, 4, 27' BorderThickness='1' BorderBrush='" SC("ControlLightLightBrush")
    "'/><Border Margin='1, 0, 1, 1' Height='26' VerticalAlignment='Bottom'><Border.Background>" VERTICAL(
        STOP("0", SC("ControlColor")) STOP("1", SC("ControlDarkColor"))) "</Border.Background></Border></Grid>";
#define SYSTEM_MENU_BUTTON(stop1, stop2)                                                                         \
    "<Grid><Border BorderThickness='1' CornerRadius='2' BorderBrush='" SC("ControlDarkBrush")                    \
    "'><Border.Background>" VERTICAL(STOP("0", stop1) STOP("1", stop2)) "</Border.Background></Border></Grid>"
// Also serves as the complete frame of a control that stands alone in a grouped row.
const char kSystemMenuButtonNormal[] = SYSTEM_MENU_BUTTON(SC("ControlLightLightColor"), SC("ControlColor"));
const char kSystemMenuButtonSelected[] = SYSTEM_MENU_BUTTON(SC("ControlColor"), SC("ControlColor"));

// The round button: a shadow, the face (its fill given), the glass and an inner ring of the given alpha.
#define SYSTEM_BUTTON(faceFill, ringAlpha)                                                                       \
    "<Grid Margin='0, 2, 0, 0'><Ellipse Width='38' Height='38' Margin='0, 0, -1, -1'><Ellipse.Fill>" GRADIENT(  \
        "1, 1", "0,0", STOP("0", "#32000000") STOP("0.95", "#01000000") STOP("1", "Transparent"))                 \
    "</Ellipse.Fill></Ellipse><Ellipse Width='37' Height='37'><Ellipse.Fill>" faceFill "</Ellipse.Fill>"         \
    "</Ellipse><Ellipse Width='37' Height='37' StrokeThickness='1'><Ellipse.Fill>" GRADIENT("0, 0", "0, 1",      \
        STOP("0", "#FEFFFFFF") STOP("0.25", "#AAFFFFFF") STOP("0.5", "#55FFFFFF") STOP("0.5", "#00FFFFFF")        \
            STOP("1", "#66FFFFFF")) "</Ellipse.Fill><Ellipse.Stroke>" VERTICAL(STOP("0", SC("ControlDarkColor")) \
        STOP("0.5", SC("ControlDarkColor")) STOP("1", SC("ControlDarkColor")))                                    \
    "</Ellipse.Stroke></Ellipse><Ellipse Width='35' Height='35' StrokeThickness='1'><Ellipse.Stroke>" GRADIENT(  \
        "0,0", "1,1", STOP("0", "#" ringAlpha "E1E7EF") STOP("0.5", "#" ringAlpha "BCC8DB")                        \
            STOP("1", "#" ringAlpha "FFFFFF")) "</Ellipse.Stroke></Ellipse></Grid>"
// The empty alpha makes the ring colours six digits long, "#E1E7EF", and so fully opaque. The
// other two states pass "55", which gives "#55E1E7EF", about one third opaque.
const char kSystemButtonNormal[] =
    SYSTEM_BUTTON("<SolidColorBrush Color='" SC("ControlDarkColor") "'/>", "");
// The glass over the face has two stops at 0.5, with opacities 55 and 00; this double stop makes
// the hard edge across the middle of the button.
const char kSystemButtonSelected[] =
    SYSTEM_BUTTON(VERTICAL(STOP("0", SC("ControlDarkColor")) STOP("1", SC("HighlightColor"))), "55");
const char kSystemButtonPopup[] = SYSTEM_BUTTON("<SolidColorBrush Color='" SC("HighlightColor") "'/>", "55");

// The outer border is pushed three pixels out on one side and clipped there, so only the other
// side shows round corners. The inner border draws the straight line on the cut side.
#define SCROLL(outerMargin, innerMargin, innerThickness)                                                        \
    "<Grid ClipToBounds='True' Background='" SC("ControlBrush") "' Margin='0, 0, 0, 2'><Border Margin='"        \
    outerMargin "' Background='" SC("ControlBrush") "' BorderThickness='1' CornerRadius='3' BorderBrush='" SC(  \
        "ControlDarkBrush") "'/><Border Margin='" innerMargin "' BorderThickness='" innerThickness               \
                            "' BorderBrush='" SC("ControlDarkBrush") "'/></Grid>"
// Left and right are mirror images: the left button is cut on its right side, towards the groups,
// and the right button on its left.
const char kScrollLeft[] = SCROLL("1, 0, -3, 0", "1, 0, 0, 0", "0, 0, 1, 0");
const char kScrollRight[] = SCROLL("-3, 0, 1, 0", "0, 0, 1, 0", "1, 0, 0, 0");

// A margin of -2 on a side hides the frame's end there behind the clip edge, so neighbouring
// controls look like one long frame.
#define GROUPED(margin, rectangle)                                                                               \
    "<Grid ClipToBounds='True'><Border Margin='" margin "' BorderThickness='1' CornerRadius='2' BorderBrush='" SC( \
        "ControlDarkBrush") "'><Border.Background>" VERTICAL(STOP("0", SC("ControlLightLightColor"))             \
        STOP("1", SC("ControlColor"))) "</Border.Background></Border>" rectangle "</Grid>"
// One-pixel line at the right edge that separates a control from the next; the last control goes
// without it.
#define GROUPED_RULE                                                                                             \
    "<Rectangle Width='1' Stretch='Fill' Fill='" SC("ControlDarkBrush") "' HorizontalAlignment='Right'/>"
const char kGroupedMiddle[] = GROUPED("-2, 0, -2, 0", GROUPED_RULE);
const char kGroupedFirst[] = GROUPED("0, 0, -2, 0", GROUPED_RULE);
const char kGroupedLast[] = GROUPED("-2, 0, 0, 0", "");

// The colour is full at 0.2 and then heads back to the gradient colour at 1.5, of which the lower
// edge has reached 0.8 / 1.3, about 62 percent.
#define CAPTION(brush, gradient, color)                                                                          \
    "<Border BorderThickness='0,0,0,1' BorderBrush='" SC(brush) "'><Border.Background>" VERTICAL(               \
        STOP("0", SC(gradient)) STOP("0.2", SC(color)) STOP("1.5", SC(gradient))) "</Border.Background></Border>"
const char kCaptionActive[] = CAPTION("ActiveCaptionBrush", "GradientActiveCaptionColor", "ActiveCaptionColor");
const char kCaptionInactive[] =
    CAPTION("InactiveCaptionBrush", "GradientInactiveCaptionColor", "InactiveCaptionColor");

// Takes fourteen integers. Formatting does not check them, so their number and order must match
// the argument list in FormatQuickAccessArea.
const char kQuickAccessArea[] = "<Path Data='M0 0 S %i %i %i %i L %i %i S %i %i %i %i l 0 0 S  %i %i %i %i Z' "
                                "Stroke='#22FFFFFF' StrokeThickness='2' Fill='#44FFFFFF' ></Path>";

COLORREF SysColor(int nIndex)
{
    return ::GetSysColor(nIndex);
}

// Needs at least one point, since the first is read without a test. LineTo leaves out the end
// pixel, so a line from x to x + 6 covers x to x + 5.
void Line(CDC* pDC, std::initializer_list<POINT> points)
{
    const POINT* p = points.begin();
    pDC->MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p)
        pDC->LineTo(p->x, p->y);
}
} // namespace

CQKVRibbonSystemTheme::CQKVRibbonSystemTheme(CQKVPaintManager* pPaintManager) : CQKVRibbonPaintManager(pPaintManager)
{
    // The theme owns this context and gives it back in the destructor.
    m_pMarkupContext = QKVGetMarkupServices()->pfnCreateContext(NULL);
}

CQKVRibbonSystemTheme::~CQKVRibbonSystemTheme()
{
    QKVGetMarkupServices()->pfnReleaseContext(&m_pMarkupContext);
}

void CQKVRibbonSystemTheme::DrawMarkup(CDC* pDC, CRect rc, LPCSTR lpszMarkup)
{
    QKVRenderMarkup(m_pMarkupContext, pDC->GetSafeHdc(), rc, lpszMarkup);
}

// Builds the outline in local coordinates, with d the height, e half of it and f the width. For
// 100 x 26 that is d = 22, e = 11, f = 111: a curve from 0,0 to 11,22, a line to 100,22, a round
// right end through 111,11 to 100,0, and back. The 11 and the 4 match the rectangles the caption
// methods pass to DrawQuickAccessBand; change them together.
CStringA CQKVRibbonSystemTheme::FormatQuickAccessArea(int nWidth, int nHeight)
{
    int d = nHeight - 4, e = d / 2, f = nWidth + 11;
    CStringA str;
    str.Format(kQuickAccessArea, e, 0, e, d, f - e, d, f, d, f, e, f, 0, f - e, 0);
    return str;
}

// ---------------------------------------------------------------------------------------------------------------
// Metrics and backgrounds

void CQKVRibbonSystemTheme::RefreshMetrics()
{
    // The base class goes first, so the system colours set below replace what it may have chosen
    // for the same members.
    CQKVRibbonPaintManager::RefreshMetrics();
    m_clrRibbonFace = SysColor(COLOR_BTNFACE);
    m_clrGroupCaptionText = SysColor(COLOR_BTNTEXT);
    m_clrMinimizedFrameEdgeShadow = SysColor(COLOR_BTNSHADOW);
    m_clrMinimizedFrameEdgeHighLight = SysColor(COLOR_BTNHIGHLIGHT);
    m_clrRecentFileListEdgeShadow = SysColor(COLOR_BTNSHADOW);
    m_clrRecentFileListEdgeHighLight = SysColor(COLOR_BTNHIGHLIGHT);
    CQKVTabPaintManager::CColorSet* pColors = m_pTabPaintManager->GetColorSet();
    // Normal, selected and hot tabs share one text colour; their states are told apart by the
    // templates alone.
    pColors->m_clrTabText.SetStandardValue(SysColor(COLOR_BTNTEXT));
    pColors->m_clrSelectedTabText.SetStandardValue(SysColor(COLOR_BTNTEXT));
    pColors->m_clrHotTabText.SetStandardValue(SysColor(COLOR_BTNTEXT));
}

void CQKVRibbonSystemTheme::DrawQuickAccessBelowFrame(CDC* pDC, CRect rc)
{
    pDC->Draw3dRect(rc, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNSHADOW));
}

// The tab is ignored, so a contextual tab does not tint the area.
void CQKVRibbonSystemTheme::FillGroupsArea(CDC* pDC, CQKVRibbonTab* pTab, CRect rcGroups)
{
    (void)pTab;
    DrawMarkup(pDC, rcGroups, kGroupsArea);
}

void CQKVRibbonSystemTheme::FillGroupPopupToolBar(CDC* pDC, CQKVRibbonGroup* pGroup, CQKVCommandBar* pPopup)
{
    (void)pGroup;
    pDC->SetBkMode(TRANSPARENT);
    CRect rc;
    pPopup->GetClientRect(&rc);
    pDC->FillSolidRect(rc, m_clrRibbonFace);
}

void CQKVRibbonSystemTheme::FillMorePopupToolBar(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, m_clrRibbonFace);
    COLORREF clrFrame = QKVGetColorManager()->GetColor(16);
    pDC->Draw3dRect(rc, clrFrame, clrFrame);
}

// The order matters: the menu template fills the whole client area, and the menu overlaps the
// round button, so the button's part has to be painted after it.
void CQKVRibbonSystemTheme::FillSystemPopupBar(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    DrawMarkup(pDC, rc, kSystemMenu);
    DrawSystemButtonOverMenu(pDC, pBar);
    FillFirstColumnBreak(pDC, pBar, QKVGetColorManager()->GetColor(30));
}

// ---------------------------------------------------------------------------------------------------------------
// Tabs and groups

void CQKVRibbonSystemTheme::DrawTab(CDC* pDC, CQKVRibbonTab* pTab)
{
    // A tab with a context colour is left entirely to the base class, because the templates know
    // nothing but system colours.
    if (pTab->GetContextColor() != 0)
    {
        CQKVRibbonPaintManager::DrawTab(pDC, pTab);
        return;
    }
    CRect rc = pTab->GetRect();
    CQKVTabPaintManager::InflateByPosition(rc, CRect(0, 1, -1, -1), m_pTabPaintManager->GetPosition());
    BOOL bSelected, bHot, bFocused;
    GetTabState(pTab, bSelected, bHot, bFocused);
    // Focus is tested before hot, so a selected tab with both looks focused. A tab that is neither
    // selected nor hot gets no template and shows the background.
    if (bSelected && bFocused)
        DrawMarkup(pDC, rc, kTabSelectedFocused);
    else if (bSelected && bHot)
        DrawMarkup(pDC, rc, kTabSelectedHot);
    else if (bSelected)
        DrawMarkup(pDC, rc, kTabSelected);
    else if (bHot)
        DrawMarkup(pDC, rc, kTabHot);
}

// Draws the frame, the caption strip and the caption text in that order. A reduced group gets none
// of them here.
void CQKVRibbonSystemTheme::DrawGroup(CDC* pDC, CQKVRibbonGroup* pGroup)
{
    if (pGroup->IsReduced())
        return;
    CRect rcGroup = pGroup->GetRect();
    // The caption is the lowest strip of the group: with a bottom of 90 and a caption height of 17
    // it runs from 73 to 90.
    CRect rcCaption(rcGroup.left, rcGroup.bottom - m_nGroupCaptionHeight, rcGroup.right, rcGroup.bottom);
    if (pGroup->IsHighlighted())
    {
        DrawMarkup(pDC, rcGroup, kGroupHot);
        DrawMarkup(pDC, rcCaption, kGroupCaptionHot);
        DrawMarkup(pDC, rcGroup, kGroupHotInner);
    }
    else
    {
        DrawMarkup(pDC, rcGroup, kGroupNormal);
        DrawMarkup(pDC, rcCaption, kGroupCaptionNormal);
    }
    DrawGroupCaptionText(pDC, pGroup, rcCaption);
}

// The state is not used; the general paint manager reads what it needs from the control.
void CQKVRibbonSystemTheme::DrawQuickAccessGroupButtonFace(CDC* pDC, CQKVControl* pControl, int nState)
{
    (void)nState;
    m_pPaintManager->DrawControlEntry(pDC, pControl);
}

void CQKVRibbonSystemTheme::DrawGroupButtonFace(CDC* pDC, CQKVControl* pControl, CQKVRibbonGroup* pGroup, int nState)
{
    (void)pGroup;
    // State 2 is the open popup, 1 the selected button, and other values look normal.
    DrawMarkup(pDC, pControl->GetRect(),
               nState == 2 ? kGroupButtonPopup : nState == 1 ? kGroupButtonSelected : kGroupButtonNormal);
}

// With bDraw FALSE it only reports the size and touches neither the DC nor the control. The same
// 15 x 14 is returned after drawing.
CSize CQKVRibbonSystemTheme::DrawGroupOptionButton(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    if (!bDraw)
        return CSize(15, 14);
    CRect rc = pControl->GetRect();
    m_pPaintManager->DrawRectangle(pDC, rc, pControl->GetSelected(), pControl->GetPressed(), TRUE, FALSE, FALSE, 1, 0);
    // Centres the glyph. In a 15 x 14 button at 0,0 this gives x = 4 and y = 3.
    int x = (rc.left + rc.right - 6) / 2, y = (rc.top + rc.bottom - 8) / 2;
    {
        // The block ends the pen guard, declared after the pen and so destroyed before it, ahead
        // of the white pen's turn.
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CQKVPenDC penDC(pDC, &pen);
        Line(pDC, {{x, y + 5}, {x, y}, {x + 6, y}});
        Line(pDC, {{x + 3, y + 3}, {x + 7, y + 7}});
    }
    CQKVPaintManager::DrawTriangle(pDC, CPoint(x + 3, y + 6), CPoint(x + 6, y + 3), CPoint(x + 6, y + 6), RGB(0, 0, 0));
    {
        // White lines beside the black ones give the corner and the arrow a light edge.
        CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
        CQKVPenDC penDC(pDC, &pen);
        Line(pDC, {{x + 1, y + 5}, {x + 1, y + 1}, {x + 6, y + 1}});
        Line(pDC, {{x + 4, y + 7}, {x + 7, y + 7}, {x + 7, y + 2}});
    }
    pDC->SetPixel(x + 4, y + 3, RGB(255, 255, 255));
    return CSize(15, 14);
}

// Paints just the shared background of a grouped row. It returns FALSE on both paths, so the
// caller goes on with its own drawing. A selected control is skipped and keeps only that ordinary
// look.
BOOL CQKVRibbonSystemTheme::DrawGroupedControlEntry(CDC* pDC, CQKVControl* pControl)
{
    CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pControl->GetRibbonGroup();
    if (!pGroup || !pGroup->IsControlsGrouping() || pControl->GetSelected())
        return FALSE;
    BOOL bFirst, bLast;
    GetGroupedPosition(pControl, bFirst, bLast);
    // First and last together means a row of one, which needs a closed frame on both sides, so
    // this case is tested before the others.
    LPCSTR lpszMarkup = bFirst && bLast ? kSystemMenuButtonNormal
                        : bFirst        ? kGroupedFirst
                        : bLast         ? kGroupedLast
                                        : kGroupedMiddle;
    DrawMarkup(pDC, pControl->GetRect(), lpszMarkup);
    // The ordinary highlight is still drawn over it.
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Small buttons

CPoint CQKVRibbonSystemTheme::DrawSmallButtonFrame(CDC* pDC, CQKVControl* pControl)
{
    // Draws the state background for the two small quick access buttons and returns the centre,
    // from which they place their glyphs.
    CRect rc = pControl->GetRect();
    m_pPaintManager->DrawRectangle(pDC, rc, pControl->GetSelected(), pControl->GetPressed(), pControl->GetEnabled(),
                                   FALSE, pControl->IsPopupOpen(), 1, 0);
    return CPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void CQKVRibbonSystemTheme::DrawQuickAccessCustomizeButton(CDC* pDC, CQKVControl* pControl)
{
    CPoint c = DrawSmallButtonFrame(pDC, pControl);
    // A light pass one pixel lower, then the glyph itself.
    for (int nPass = 0; nPass < 2; nPass++)
    {
        COLORREF clr = SysColor(nPass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT);
        int dy = nPass == 0 ? 1 : 0;
        CPen pen(PS_SOLID, 1, clr);
        CQKVPenDC penDC(pDC, &pen);
        // The end pixel is not drawn, so the bar covers c.x - 2 to c.x + 2, as wide as the top of
        // the triangle below it.
        Line(pDC, {{c.x - 2, c.y - 3 + dy}, {c.x + 3, c.y - 3 + dy}});
        CQKVPaintManager::DrawTriangle(pDC, CPoint(c.x - 2, c.y + dy), CPoint(c.x + 2, c.y + dy),
                                       CPoint(c.x, c.y + 2 + dy), clr);
    }
}

void CQKVRibbonSystemTheme::DrawQuickAccessMoreButton(CDC* pDC, CQKVControl* pControl)
{
    CPoint c = DrawSmallButtonFrame(pDC, pControl);
    COLORREF clrLight = SysColor(COLOR_BTNHIGHLIGHT), clrText = SysColor(COLOR_BTNTEXT);
    // Two arrowheads side by side: with the centre at 10 they start at 7 and 11. In each, a
    // smaller dark triangle lies over a light one, whose edge stays visible as a rim.
    for (int dx : {-3, 1})
    {
        CQKVPaintManager::DrawTriangle(pDC, CPoint(c.x + dx, c.y - 2), CPoint(c.x + dx + 2, c.y),
                                       CPoint(c.x + dx, c.y + 2), clrLight);
        CQKVPaintManager::DrawTriangle(pDC, CPoint(c.x + dx, c.y - 1), CPoint(c.x + dx + 1, c.y),
                                       CPoint(c.x + dx, c.y + 1), clrText);
    }
}

// The arrow is three pixels wide and five high, and its tip points the way the groups scroll.
void CQKVRibbonSystemTheme::DrawGroupsScrollButton(CDC* pDC, CQKVControl* pControl, BOOL bScrollLeft)
{
    CRect rc = pControl->GetRect();
    DrawMarkup(pDC, rc, bScrollLeft ? kScrollLeft : kScrollRight);
    CPoint c = rc.CenterPoint();
    COLORREF clr = SysColor(COLOR_BTNTEXT);
    if (bScrollLeft)
        CQKVPaintManager::DrawTriangle(pDC, CPoint(c.x - 1, c.y), CPoint(c.x + 1, c.y - 2), CPoint(c.x + 1, c.y + 2), clr);
    else
        CQKVPaintManager::DrawTriangle(pDC, CPoint(c.x - 1, c.y - 2), CPoint(c.x + 1, c.y), CPoint(c.x - 1, c.y + 2), clr);
}

void CQKVRibbonSystemTheme::DrawSystemPopupBarButton(CDC* pDC, CQKVControl* pControl)
{
    // The face goes first, since the call after it draws icon and text over it. That call, with
    // drawing off, also gives the button its size.
    DrawMarkup(pDC, pControl->GetRect(), pControl->GetSelected() ? kSystemMenuButtonSelected : kSystemMenuButtonNormal);
    m_pPaintManager->DrawControlToolbarParent(pDC, pControl, TRUE);
}

// Draws the round face in a fixed 46 x 45 box centred in rc, then the icon over it.
void CQKVRibbonSystemTheme::DrawSystemButton(CDC* pDC, CQKVControl* pControl, CRect rc)
{
    // A TRUE result means the fallback has dealt with the button, so the template is not drawn.
    if (DrawSystemButtonFallback(pDC, pControl, rc))
        return;
    int nOffset = 0;
    // A rectangle that starts above 0 is moved down to 0 and the shift kept apart, so the halving
    // below works on positive sums. For top -4 and bottom 42 the face goes to -4 + (46 - 45) / 2 =
    // -4; halving the raw sum, -7, would round to -3, one pixel lower.
    if (rc.top < 0)
    {
        nOffset = rc.top;
        rc.OffsetRect(0, -rc.top);
    }
    int s = SystemButtonState(pControl);
    CPoint pt((rc.left + rc.right - 46) / 2, nOffset + (rc.top + rc.bottom - 45) / 2);
    DrawMarkup(pDC, CRect(pt, CSize(46, 45)),
               s == 4 ? kSystemButtonPopup : s == 2 ? kSystemButtonSelected : kSystemButtonNormal);
    // The icon gets the moved rectangle together with the shift, so it has to add the shift itself
    // to stay on the face.
    DrawSystemButtonIcon(pDC, pControl, rc, nOffset);
}

// ---------------------------------------------------------------------------------------------------------------
// Caption row

void CQKVRibbonSystemTheme::DrawQuickAccessBand(CDC* pDC, CQKVRibbonBar* pRibbonBar, CRect rc)
{
    // No band when the quick access bar is below the ribbon, hidden, or has no visible control.
    if (pRibbonBar->IsQuickAccessBelowRibbon() || !pRibbonBar->IsQuickAccessVisible() ||
        pRibbonBar->GetQuickAccessControls()->GetVisibleCount(FALSE) == 0)
        return;
    CRect qa = pRibbonBar->GetQuickAccessRect();
    // The formatted string is a temporary that lives until the call returns. The outline has its
    // own pixel size and is not fitted to rc, so rc must have matching dimensions.
    DrawMarkup(pDC, rc, FormatQuickAccessArea(qa.Width(), pRibbonBar->GetStoredQuickAccessHeight()));
}

void CQKVRibbonSystemTheme::DrawFrameCaption(CDC* pDC, CQKVRibbonBar* pRibbonBar, BOOL bActive)
{
    // With desktop composition on, the base class draws the whole caption and the templates here
    // are not used.
    if (pRibbonBar->IsDwmEnabled())
    {
        CQKVRibbonPaintManager::DrawFrameCaption(pDC, pRibbonBar, bActive);
        return;
    }
    DrawMarkup(pDC, pRibbonBar->GetCaptionRect(), bActive ? kCaptionActive : kCaptionInactive);
    CRect qa = pRibbonBar->GetQuickAccessRect();
    int h = pRibbonBar->GetStoredQuickAccessHeight();
    // For a quick access bar from 60 to 160 across, top 2 and height 26, the band is 46 to 157 by
    // 6 to 28. That is 111 x 22, the size FormatQuickAccessArea computes for 100 x 26.
    DrawQuickAccessBand(pDC, pRibbonBar, CRect(qa.left - 14, qa.top + 4, qa.right - 3, qa.top + h));
    // Comes last so that the details lie over both the caption fill and the band.
    DrawFrameCaptionDetails(pDC, pRibbonBar, bActive);
}

// This variant takes no active state and uses the active caption's template.
void CQKVRibbonSystemTheme::DrawCaptionBar(CDC* pDC, CQKVRibbonBar* pRibbonBar)
{
    CRect rc = pRibbonBar->GetCaptionRect();
    rc.top -= 1;
    DrawMarkup(pDC, rc, kCaptionActive);
    CRect qa = pRibbonBar->GetQuickAccessRect();
    int h = pRibbonBar->GetStoredQuickAccessHeight();
    // The vertical position is fixed, not taken from the quick access bar, but the height is again
    // h - 4, as the band's outline expects.
    DrawQuickAccessBand(pDC, pRibbonBar, CRect(qa.left - 14, 2, qa.right - 3, h - 2));
    // Context headers are painted over the finished caption, and only when there are some.
    if (pRibbonBar->GetContextHeaderCount() > 0)
        DrawContextHeaders(pDC, pRibbonBar, pRibbonBar->GetContextHeaders());
}
