/*
 * Draws a window frame and its caption buttons from markup templates that take their colours from
 * the system caption colours. DrawFrame paints the borders first, then either the whole caption
 * with its contents or just the strips around a caption row drawn elsewhere.
 * DrawFrameCaptionButton layers a state background and a centred glyph, with GetGlyphMarkup
 * choosing the template. Every template goes through RenderMarkup and so shares the one markup
 * context that lives as long as the theme object. RefreshMetrics supplies the border and text
 * colours, which are plain fields separate from the templates.
 */
#include "commandbars/frame/QKVRibbonSystemFrameTheme.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVMarkupServices.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"

namespace
{
// Adjacent literals join with no separator, so a space that ends one piece before the next
// attribute must stay. The last gradient stop lies past the end at 1.5, so the bottom edge gets
// only (1 - 0.2) / (1.5 - 0.2), about 62%, of the way back to the gradient colour.
const char kActiveCaption[] =
    "<Grid><Border BorderThickness='0,0,0,1'><Border.Background><LinearGradientBrush StartPoint='0,0' "
    "EndPoint='0,1'><GradientStop Offset='0' Color='{x:Static SystemColors.GradientActiveCaptionColor}'/>"
    "<GradientStop Offset='0.2' Color='{x:Static SystemColors.ActiveCaptionColor}'/><GradientStop Offset='1.5' "
    "Color='{x:Static SystemColors.GradientActiveCaptionColor}'/></LinearGradientBrush></Border.Background>"
    "</Border><Border BorderThickness='1' CornerRadius='5, 5, 0, 0' "
    "BorderBrush='{x:Static SystemColors.ActiveCaptionBrush}'/></Grid>";
// Same layout as the active caption with the inactive colours; a change of shape belongs in both,
// or the caption changes form on activation.
const char kInactiveCaption[] =
    "<Grid><Border BorderThickness='0,0,0,1'><Border.Background><LinearGradientBrush StartPoint='0,0' "
    "EndPoint='0,1'><GradientStop Offset='0' Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/>"
    "<GradientStop Offset='0.2' Color='{x:Static SystemColors.InactiveCaptionColor}'/><GradientStop Offset='1.5' "
    "Color='{x:Static SystemColors.GradientInactiveCaptionColor}'/></LinearGradientBrush></Border.Background>"
    "</Border><Border BorderThickness='1' CornerRadius='5, 5, 0, 0' "
    "BorderBrush='{x:Static SystemColors.InactiveCaptionBrush}'/></Grid>";
// The stops at -0.5 and 2.0 lie outside the button, so the visible diagonal runs from 20% to 60%
// of the way to black and never reaches either end colour.
const char kPressedButton[] =
    "<Grid><Border Margin='1' BorderThickness='1' CornerRadius ='2' "
    "BorderBrush='{x:Static SystemColors.ActiveCaptionTextBrush}'><Border.Background><LinearGradientBrush "
    "StartPoint='0,0' EndPoint='1,1'><GradientStop Offset='-0.5' Color='{x:Static SystemColors.ActiveCaptionColor}'/>"
    "<GradientStop Offset='2.0' Color='Black'/></LinearGradientBrush></Border.Background></Border></Grid>";
// The highlight fades out at 0.8 of the diagonal, so the caption beneath shows through the lower
// right corner.
const char kHotButton[] =
    "<Grid><Border Margin='1' BorderThickness='1' CornerRadius ='2' "
    "BorderBrush='{x:Static SystemColors.ActiveCaptionTextBrush}'><Border.Background><LinearGradientBrush "
    "StartPoint='0,0' EndPoint='1,1'><GradientStop Offset='-0.5' "
    "Color='{x:Static SystemColors.ControlLightLightColor}'/><GradientStop Offset='0.8' Color='Transparent'/>"
    "<GradientStop Offset='1' Color='Transparent'/></LinearGradientBrush></Border.Background></Border></Grid>";

// Coordinates left out count as zero: the first line runs from 0,0 to 9,9 and the second from 9,0
// to 0,9.
const char kCloseSmall[] =
    "<Canvas><Line X2='9' Y2='9' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/>"
    "<Line X1='9' Y2='9' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>";
const char kCloseLarge[] =
    "<Canvas><Line X2='11' Y2='11' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/>"
    "<Line X1='11' Y2='11' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>";
// A stroke is centred on its line, so thickness 2 at Y 8 covers 7 to 9 and rests on the bottom of
// the 9-unit box.
const char kMinimizeSmall[] =
    "<Canvas><Line X1 ='0' X2='7' Y1='8' Y2='8' StrokeThickness='2' "
    "Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>";
const char kMinimizeLarge[] =
    "<Canvas><Line X1 ='0' X2='8' Y1='9' Y2='9' StrokeThickness='3' "
    "Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>";
// The top margin of 1 plus the height of 8 fills the 9-unit box; the thick line over the top edge
// stands for the title bar.
const char kMaximizeSmall[] =
    "<Canvas Margin='0, 1, 0, 0'><Line X1 ='0' X2='9'  StrokeThickness='2' "
    "Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Rectangle Width='9' Height='8'  StrokeThickness='1' "
    "Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>";
const char kMaximizeLarge[] =
    "<Canvas Margin='0, 1, 0, 0'><Line X1 ='0' X2='11'  StrokeThickness='3' "
    "Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Rectangle Width='11' Height='10'  "
    "StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/></Canvas>";
// The rear window is drawn as separate lines, not a rectangle, because the front one has no fill
// and would let its hidden edges show.
const char kRestoreSmall[] =
    "<Canvas Margin='0, 1, 0, 0'><Line X1 ='2' X2='8' Y1='1' Y2='1' StrokeThickness='2' "
    "Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='8' X2='8' Y1='0' Y2 = '5' "
    "StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='7' X2='8' Y1='5' "
    "Y2 = '5' StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='0' Y1='4' "
    "X2='7' Y2='4' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Rectangle "
    "Canvas.Top='4' Width='7' Height='5' StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/>"
    "</Canvas>";
const char kRestoreLarge[] =
    "<Canvas Margin='0, 1, 0, 0'><Line X1 ='3' X2='9' Y1='1' Y2='1' StrokeThickness='2' "
    "Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='9' X2='9' Y1='0' Y2 = '6' "
    "StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='8' X2='9' Y1='6' "
    "Y2 = '6' StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Line X1 ='0' Y1='4' "
    "X2='7' Y2='4' StrokeThickness='2' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/><Rectangle "
    "Canvas.Top='4' Width='7' Height='6' StrokeThickness='1' Stroke='{x:Static SystemColors.ActiveCaptionTextBrush}'/>"
    "</Canvas>";
} // namespace

CQKVRibbonSystemFrameTheme::CQKVRibbonSystemFrameTheme(CQKVPaintManager* pPaintManager)
    : CQKVFramePaintManager(pPaintManager)
{
    // Created once here and reused by each draw; the destructor releases it.
    m_pMarkupContext = QKVGetMarkupServices()->pfnCreateContext(NULL);
}

CQKVRibbonSystemFrameTheme::~CQKVRibbonSystemFrameTheme()
{
    QKVGetMarkupServices()->pfnReleaseContext(&m_pMarkupContext);
}

void CQKVRibbonSystemFrameTheme::RefreshMetrics()
{
    // The base runs first, so the system colours set below win over whatever it puts in the same
    // fields.
    CQKVFramePaintManager::RefreshMetrics();
    CQKVColorManager* pColors = QKVGetColorManager();
    m_clrFrameBorderActive[0] = pColors->GetColor(COLOR_ACTIVECAPTION);
    m_clrFrameBorderInactive[0] = pColors->GetColor(COLOR_INACTIVECAPTION);
    // Entry 0 holds the caption colour and entries 1 to 3 the gradient colour. DrawFrame also uses
    // entry 1 as the plain fill under the caption.
    for (int i = 1; i < 4; i++)
    {
        m_clrFrameBorderActive[i] = pColors->GetColor(COLOR_GRADIENTACTIVECAPTION);
        m_clrFrameBorderInactive[i] = pColors->GetColor(COLOR_GRADIENTINACTIVECAPTION);
    }
    m_clrFrameCaptionTextActive = m_clrFrameCaptionTextActiveTitle = pColors->GetColor(COLOR_CAPTIONTEXT);
    m_clrFrameCaptionTextInActive = pColors->GetColor(COLOR_INACTIVECAPTIONTEXT);
}

void CQKVRibbonSystemFrameTheme::RenderMarkup(CDC* pDC, CRect rc, LPCSTR lpszMarkup)
{
    QKVRenderMarkup(m_pMarkupContext, pDC->GetSafeHdc(), rc, lpszMarkup);
}

// Returns a static template the caller must not free, or NULL for an id without a glyph. Only size
// 9 selects the small set; any other size gets the large one.
LPCSTR CQKVRibbonSystemFrameTheme::GetGlyphMarkup(int nId, int nSize)
{
    BOOL bSmall = nSize == 9;
    switch (nId)
    {
    case SC_CLOSE:
        return bSmall ? kCloseSmall : kCloseLarge;
    case SC_MINIMIZE:
        return bSmall ? kMinimizeSmall : kMinimizeLarge;
    case SC_MAXIMIZE:
        return bSmall ? kMaximizeSmall : kMaximizeLarge;
    case SC_RESTORE:
        return bSmall ? kRestoreSmall : kRestoreLarge;
    }
    return NULL;
}

void CQKVRibbonSystemFrameTheme::DrawFrame(CDC* pDC, CQKVOffice2007FrameHook* pFrameHook)
{
    if (!pFrameHook->GetSite())
        return;
    FRAMEGEOMETRY g = GetFrameGeometry(pFrameHook);
    DrawFrameBorders(pDC, g);
    // Spans the full window width from the top edge, so the caption template also paints over the
    // top parts of the borders.
    CRect rcCaption(0, 0, g.W, g.C);
    LPCSTR lpszCaption = g.bActive ? kActiveCaption : kInactiveCaption;
    if (pFrameHook->IsCaptionVisible())
    {
        CQKVBufferDC dc(pDC->GetSafeHdc(), rcCaption);
        // The caption colour under the template, so a caption the markup cannot draw is still plain.
        dc.FillSolidRect(rcCaption, g.bActive ? m_clrFrameBorderActive[1] : m_clrFrameBorderInactive[1]);
        RenderMarkup(&dc, rcCaption, lpszCaption);
        DrawCaptionContents(&dc, pFrameHook, g);
        return;
    }
    // The ribbon draws the caption row: only the strips of the caption around it.
    int nSaved = pDC->SaveDC();
    // Cuts out the caption row but still renders the template at full size, so its gradient and
    // rounded corners match a complete caption. With W 800, L 8, Y 4 and C 30 the hole is 8,4 to
    // 792,30, leaving 4 rows on top and 8 columns at each side. Restoring the DC afterwards
    // removes the clip for later drawing.
    pDC->ExcludeClipRect(g.L, g.Y, g.W - g.L, g.C);
    RenderMarkup(pDC, rcCaption, lpszCaption);
    pDC->RestoreDC(nSaved);
}

void CQKVRibbonSystemFrameTheme::DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bSelected, BOOL bPressed,
                                                        BOOL bActive)
{
    (void)bActive;
    // Both flags give the pressed look, either one alone the hot look, and neither leaves the
    // caption background untouched.
    if (bPressed && bSelected)
        RenderMarkup(pDC, rc, kPressedButton);
    else if (bPressed || bSelected)
        RenderMarkup(pDC, rc, kHotButton);
    // Buttons up to 20 wide get the 9-unit glyph, wider ones the 11-unit glyph. These two sizes
    // must match the boxes the templates are drawn for and the test in GetGlyphMarkup.
    int g = rc.Width() <= 20 ? 9 : 11;
    LPCSTR lpszGlyph = GetGlyphMarkup(nId, g);
    // Integer division puts an odd spare pixel on the right or bottom: for a button from 100 to
    // 120 the glyph starts at (220 - 9) / 2 = 105 and ends at 114, with 5 pixels before it and 6
    // after.
    if (lpszGlyph)
        RenderMarkup(pDC, CRect(CPoint((rc.left + rc.right - g) / 2, (rc.top + rc.bottom - g) / 2), CSize(g, g)),
                     lpszGlyph);
}
