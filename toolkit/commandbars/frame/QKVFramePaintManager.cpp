/*
 * Paints the frame of a skinned window: borders, caption row with icon, buttons and text, and the
 * edge pieces beside a status bar. RefreshMetrics loads the border colours, text colours and
 * caption font that painting uses, so it has to run before the first DrawFrame and again when the
 * theme or system metrics change. DrawFrame measures the window once into a FRAMEGEOMETRY and
 * passes it on, which keeps the border and caption steps in agreement. Coordinates count from the
 * window's top left corner, not the client's. Images are fetched by name at each paint, and a
 * missing one is skipped. CreateWindowRegion separately shapes the window's outline.
 */
#include "commandbars/frame/QKVFramePaintManager.h"

#include <framework/Frame.h>
#include <framework/FrameworkRes.h>

#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVOsVersionInfo.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVNonClientMetrics.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"

#include <utility>

namespace
{
// Passed to DrawImageTransparent as the transparent colour for the bottom corners, the button
// background and the glyphs.
const COLORREF kKeyColor = RGB(255, 0, 255);
} // namespace

// The colours hold -1 as a not-loaded mark until RefreshMetrics fills them. The paint manager may
// be NULL; RefreshMetrics then keeps the system's caption face and font quality.
CQKVFramePaintManager::CQKVFramePaintManager(CQKVPaintManager* pPaintManager)
    : m_bFrameStatusBar(FALSE), m_nFrameCaption(0), m_clrFrameCaptionTextActive((COLORREF)-1),
      m_clrFrameCaptionTextInActive((COLORREF)-1), m_clrFrameCaptionTextActiveTitle((COLORREF)-1),
      m_pPaintManager(pPaintManager)
{
    for (int i = 0; i < 4; i++)
        m_clrFrameBorderActive[i] = m_clrFrameBorderInactive[i] = (COLORREF)-1;
}

CQKVFramePaintManager::~CQKVFramePaintManager()
{
    m_fontFrameCaption.DeleteObject();
}

CQKVOffice2007Image* CQKVFramePaintManager::GetImage(LPCTSTR lpszName)
{
    // Callers test the result for NULL before drawing with it.
    return QKVGetOffice2007Images()->GetImage(lpszName);
}

void CQKVFramePaintManager::RefreshMetrics()
{
    // The caption height never falls below 17: a system value of 15 becomes 17, while 23 stays 23.
    m_nFrameCaption = QKVMax(::GetSystemMetrics(SM_CYCAPTION), 17);

    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    for (int i = 0; i < 4; i++)
    {
        CString strKey;
        // The index counts inwards from the window's edge: DrawFrameBorders uses colour 0 for the
        // outermost line and colour 3 for everything from the fourth pixel on.
        strKey.Format(_T("BorderActive%d"), i);
        m_clrFrameBorderActive[i] = pImages->GetImageColor(_T("Window"), strKey);
        strKey.Format(_T("BorderInactive%d"), i);
        m_clrFrameBorderInactive[i] = pImages->GetImageColor(_T("Window"), strKey);
    }
    m_clrFrameCaptionTextActiveTitle = pImages->GetImageColor(_T("Window"), _T("CaptionTextActiveTitle"));
    m_clrFrameCaptionTextInActive = pImages->GetImageColor(_T("Window"), _T("CaptionTextInActive"));
    m_clrFrameCaptionTextActive = pImages->GetImageColor(_T("Window"), _T("CaptionTextActive"));

    CQKVNonClientMetrics ncm;
    LOGFONT lf = ncm.lfCaptionFont;
    lf.lfWeight = FW_NORMAL;
    // ClearType needs both the paint manager's setting and support by the system; otherwise the
    // quality of the system's caption font stays.
    if (m_pPaintManager && m_pPaintManager->m_bClearTypeTextQuality &&
        QKVGetOsVersionInfo()->IsClearTypeTextQualitySupported())
        lf.lfQuality = CLEARTYPE_QUALITY;
    // The face is replaced only when the font exists, so a missing one leaves the system's caption
    // face. The copy is cut to LF_FACESIZE characters including the terminator, which keeps it
    // inside lfFaceName.
    if (m_pPaintManager && m_pPaintManager->m_bUseOfficeFont &&
        CQKVPaintManager::FontExists(m_pPaintManager->m_strOfficeFont))
        lstrcpyn(lf.lfFaceName, m_pPaintManager->m_strOfficeFont, LF_FACESIZE);
    lf.lfHeight = CQKVNonClientMetrics::AdjustFontHeight(lf.lfHeight);
    m_fontFrameCaption.SetStandardFontIndirect(&lf);
}

HRGN CQKVFramePaintManager::CreateWindowRegion(CQKVOffice2007FrameHook* pFrameHook, int cx, int cy)
{
    HWND hWnd = pFrameHook->GetSite();
    // A maximised window gets no shaped region, and callers have to expect NULL.
    if (hWnd && (::GetWindowLong(hWnd, GWL_STYLE) & WS_MAXIMIZE))
        return NULL;
    // The bottom is rounded only with a status bar and a border wider than 3, much as DrawFrame
    // draws its bottom corner images only then.
    BOOL bRoundedBottom = pFrameHook->HasFrameStatusBar() && pFrameHook->GetFrameBorder() > 3;
    const int a = cx, b = cy;
    // Horizontal bands that step in towards the corners; right and bottom edges are exclusive. For
    // a width of 100 the first row covers x 4 to 95, the second 2 to 97, the next two 1 to 98, and
    // from the fifth row on the full width is covered. The last three bands narrow again at the
    // bottom.
    const RECT arrRounded[8] = {{4, 0, a - 4, 1},         {2, 1, a - 2, 2},         {1, 2, a - 1, 3},
                                {1, 3, a - 1, 4},         {0, 4, a, b - 4},         {1, b - 4, a - 1, b - 2},
                                {2, b - 2, a - 2, b - 1}, {4, b - 1, a - 4, b}};
    if (bRoundedBottom)
        return CQKVPaintManager::CreateRegionFromRects(arrRounded, 8, cx, cy);
    RECT arrPlain[6];
    // The square-bottomed shape shares the first five bands, so their order in arrRounded matters.
    // A sixth band then fills the last four rows at full width.
    memcpy(arrPlain, arrRounded, 5 * sizeof(RECT));
    arrPlain[5] = {0, b - 4, a, b};
    return CQKVPaintManager::CreateRegionFromRects(arrPlain, 6, cx, cy);
}

CQKVFramePaintManager::FRAMEGEOMETRY CQKVFramePaintManager::GetFrameGeometry(CQKVOffice2007FrameHook* pFrameHook)
{
    FRAMEGEOMETRY g;
    ZeroMemory(&g, sizeof(g));
    HWND hWnd = pFrameHook->GetSite();
    CRect rcWindow, rcClient;
    ::GetWindowRect(hWnd, &rcWindow);
    ::GetClientRect(hWnd, &rcClient);
    ::MapWindowPoints(hWnd, NULL, (LPPOINT)&rcClient, 2);
    if (rcClient.left > rcClient.right)   // a right-to-left window maps its client corners mirrored
        std::swap(rcClient.left, rcClient.right);
    // All values are sizes or distances from the window's edges, so they hold wherever the window
    // stands. A window at screen x 100 with its client at 108 gives L = 8. The drawing code uses L
    // for the right border as well.
    g.W = rcWindow.Width();
    g.H = rcWindow.Height();
    g.L = rcClient.left - rcWindow.left;
    g.B = rcWindow.bottom - rcClient.bottom;
    g.Y = rcClient.top - rcWindow.top;
    g.F = pFrameHook->GetFrameBorder();
    g.C = pFrameHook->GetCaptionHeight();
    g.bStatusBar = pFrameHook->HasFrameStatusBar(&g.S);
    // Painting subtracts S from heights, so it has to be zero without a status bar, whatever the
    // call left there.
    if (!g.bStatusBar)
        g.S = 0;
    g.bActive = pFrameHook->IsActive();
    g.bMaximized = (::GetWindowLong(hWnd, GWL_STYLE) & WS_MAXIMIZE) != 0;
    return g;
}

void CQKVFramePaintManager::DrawFrameBorders(CDC* pDC, const FRAMEGEOMETRY& g)
{
    const COLORREF* clr = g.bActive ? m_clrFrameBorderActive : m_clrFrameBorderInactive;
    const int W = g.W, H = g.H, L = g.L, y0 = g.C;
    // With a status bar the inner lines stop above it, since DrawFrame paints separate edge pieces
    // there. For H 600, C 30 and S 22 the inner height is 547, ending at y 577, while the
    // outermost line still runs the full 570 to the bottom.
    int hInner = g.bStatusBar ? H - y0 - g.S - 1 : H - y0;
    // The test against L keeps a thin border from painting over the client: with L = 2 only two
    // lines are drawn on each side.
    for (int x = 0; x < 3 && x < L; x++)
    {
        int h = x == 0 ? H - y0 : hInner;
        pDC->FillSolidRect(x, y0, 1, h, clr[x]);
        pDC->FillSolidRect(W - 1 - x, y0, 1, h, clr[x]);
    }
    // The rest of a wide border takes one colour. With L = 8 the left fill covers x 3 to 7,
    // directly beside the client.
    if (L > 3)
    {
        pDC->FillSolidRect(3, y0, L - 3, hInner, clr[3]);
        pDC->FillSolidRect(W - L, y0, L - 3, hInner, clr[3]);
    }
    // The bottom line; an active maximised window keeps its inner colour there.
    pDC->FillSolidRect(0, H - 1, W, 1, g.bActive && g.bMaximized ? m_clrFrameBorderActive[3] : clr[0]);
    // Fills the bottom border above its last line, leaving out the outermost column on both sides
    // so that the side lines stay unbroken. B = 8 fills seven rows.
    if (g.B > 1)
        pDC->FillSolidRect(1, H - g.B, W - 2, g.B - 1, clr[3]);
}

void CQKVFramePaintManager::DrawCaptionContents(CDC* pDC, CQKVOffice2007FrameHook* pFrameHook,
                                                const FRAMEGEOMETRY& g)
{
    HWND hWnd = pFrameHook->GetSite();
    CRect rcText(7, g.F, g.W, g.C - 3);
    HICON hIcon = GetFrameSmallIcon(CWnd::FromHandle(hWnd));
    if (hIcon)
    {
        int cx = ::GetSystemMetrics(SM_CXSMICON), cy = ::GetSystemMetrics(SM_CYSMICON);
        // Centres the icon between the row above F and the caption's bottom. For F 4, C 30 and an
        // icon 16 high, y = 3 + (30 - 3 - 16 - 1) / 2 = 8.
        int y = (g.F - 1) + (g.C - (g.F - 1) - cy - 1) / 2;
        // An icon keeps its orientation on a right-to-left caption.
        DWORD dwLayout = ::GetLayout(pDC->GetSafeHdc());
        if (dwLayout & LAYOUT_RTL)
            ::SetLayout(pDC->GetSafeHdc(), dwLayout | LAYOUT_BITMAPORIENTATIONPRESERVED);
        ::DrawIconEx(pDC->GetSafeHdc(), 7, y, hIcon, cx, cy, 0, NULL, DI_NORMAL);
        // The layout is put back at once, so that the buttons and text drawn next see the flags
        // they had before.
        if (dwLayout & LAYOUT_RTL)
            ::SetLayout(pDC->GetSafeHdc(), dwLayout);
        // The icon starts at 7, so this leaves a gap of 5 after it: an icon 16 wide ends at 23 and
        // the text starts at 28.
        rcText.left = cx + 12;
    }
    CQKVControls* pButtons = pFrameHook->GetCaptionButtons();
    for (int i = 0; pButtons && i < pButtons->GetCount(); i++)
    {
        CQKVControl* pButton = pButtons->GetAt(i);
        // A hidden button is neither drawn nor allowed to shorten the text.
        if (!pButton->IsVisible())
            continue;
        CRect rcButton = pButton->GetRect();
        // A disabled button gets the same glyph state as one on an inactive window.
        DrawFrameCaptionButton(pDC, rcButton, pButton->GetID(), pButton->GetSelected(), pButton->GetPressed(),
                               pButton->GetEnabled() && g.bActive);
        // The minimum makes the text end at the leftmost visible button, whatever order the
        // buttons are stored in.
        rcText.right = QKVMin(rcText.right, rcButton.left);
    }
    DrawCaptionText(pDC, CRect(rcText.left, rcText.top, rcText.right - g.L, rcText.bottom), CWnd::FromHandle(hWnd),
                    g.bActive);
}

// Paints the skinned frame: the borders, then the caption row from the three top images (through a buffer,
// with the caption's contents) or, when a ribbon draws the caption itself, only the border strips of those
// images. With a status bar the frame's bottom corners and the bar's edge pieces are drawn to join it.
void CQKVFramePaintManager::DrawFrame(CDC* pDC, CQKVOffice2007FrameHook* pFrameHook)
{
    // Without a window there is nothing to measure, and GetFrameGeometry does not check for it.
    if (!pFrameHook->GetSite())
        return;
    FRAMEGEOMETRY g = GetFrameGeometry(pFrameHook);
    DrawFrameBorders(pDC, g);
    const int W = g.W, H = g.H, L = g.L, B = g.B, C = g.C, F = g.F, S = g.S;
    // The row of a two-state image: 0 for an active window, 1 for an inactive one.
    int s = g.bActive ? 0 : 1;
    CQKVOffice2007Image* pTopLeft = GetImage(_T("FRAMETOPLEFT"));
    CQKVOffice2007Image* pTopRight = GetImage(_T("FRAMETOPRIGHT"));
    CQKVOffice2007Image* pTopCenter = GetImage(_T("FRAMETOPCENTER"));
    const CRect rcMargins(0, 5, 0, 3);
    if (pFrameHook->IsCaptionVisible())
    {
        CQKVBufferDC dc(pDC->GetSafeHdc(), CRect(0, 0, W, C));
        // A missing corner image counts as width 0, so the centre image then reaches the window's
        // edge. With W 800 and corners of 10 it spans 10 to 790.
        int cxLeft = pTopLeft ? pTopLeft->GetWidth() : 0;
        int cxRight = pTopRight ? pTopRight->GetWidth() : 0;
        if (pTopLeft)
            pTopLeft->DrawImage(&dc, CRect(0, 0, cxLeft, C), pTopLeft->GetSourceRect(s, 2), rcMargins);
        if (pTopRight)
            pTopRight->DrawImage(&dc, CRect(W - cxRight, 0, W, C), pTopRight->GetSourceRect(s, 2), rcMargins);
        if (pTopCenter)
            pTopCenter->DrawImage(&dc, CRect(cxLeft, 0, W - cxRight, C), pTopCenter->GetSourceRect(s, 2),
                                  rcMargins);
        DrawCaptionContents(&dc, pFrameHook, g);
    }
    else
    {
        // The ribbon draws the caption row: only the border parts of the top images.
        if (pTopLeft)
        {
            CRect rcSrc = pTopLeft->GetSourceRect(s, 2);
            // Cuts the source to the border's width instead of squeezing the whole corner image
            // into it. The right image keeps its last L columns and the centre one its first F
            // rows.
            rcSrc.right = rcSrc.left + L;
            pTopLeft->DrawImage(pDC, CRect(0, 0, L, C), rcSrc, rcMargins);
        }
        if (pTopRight)
        {
            CRect rcSrc = pTopRight->GetSourceRect(s, 2);
            rcSrc.left = rcSrc.right - L;
            pTopRight->DrawImage(pDC, CRect(W - L, 0, W, C), rcSrc, rcMargins);
        }
        if (pTopCenter)
        {
            CRect rcSrc = pTopCenter->GetSourceRect(s, 2);
            rcSrc.bottom = rcSrc.top + F;
            pTopCenter->DrawImageNoMargins(pDC, CRect(L, 0, W - L, F), rcSrc);
        }
    }

    if (g.bStatusBar)
    {
        CQKVOffice2007Image* pLight = GetImage(_T("STATUSBARLIGHT"));
        CQKVOffice2007Image* pDark = GetImage(_T("STATUSBARDARK"));
        // Starts at x 1 to spare the outermost line, so the piece is L - 1 wide. The source has
        // the same width and is therefore not stretched sideways; L = 1 would leave nothing to
        // draw.
        if (pLight && L > 1)
            pLight->DrawImageNoMargins(pDC, CRect(1, H - B - S, L, H - B), CRect(0, 0, L - 1, pLight->GetHeight()));
        if (pDark && L > 1)
            pDark->DrawImageNoMargins(pDC, CRect(W - L, H - B - S, W - 1, H - B),
                                      CRect(0, 0, L - 1, pDark->GetHeight()));
        // The corners come last because they cover ends of the border lines and edge pieces
        // already painted. They are drawn at the images' own size, not scaled to the border.
        if (L > 3)
        {
            CQKVOffice2007Image* pBottomLeft = GetImage(_T("FRAMEBOTTOMLEFT"));
            CQKVOffice2007Image* pBottomRight = GetImage(_T("FRAMEBOTTOMRIGHT"));
            if (pBottomLeft)
            {
                CRect rcSrc = pBottomLeft->GetSourceRect(s, 2);
                pBottomLeft->DrawImageTransparent(pDC, CRect(0, H - rcSrc.Height(), rcSrc.Width(), H), rcSrc,
                                                  CRect(0, 0, 0, 0), kKeyColor);
            }
            if (pBottomRight)
            {
                CRect rcSrc = pBottomRight->GetSourceRect(s, 2);
                pBottomRight->DrawImageTransparent(pDC, CRect(W - rcSrc.Width(), H - rcSrc.Height(), W, H), rcSrc,
                                                   CRect(0, 0, 0, 0), kKeyColor);
            }
        }
    }
}

void CQKVFramePaintManager::DrawFrameCaptionButton(CDC* pDC, CRect rc, int nId, BOOL bSelected, BOOL bPressed,
                                                   BOOL bActive)
{
    // Picks one of five glyph states: 0 idle, 1 selected or pressed alone, 2 pressed while
    // selected, 3 inactive, which wins over the others. State 4 of the image is not used here. A
    // button pressed but no longer selected shows glyph 1 on background 0.
    int nGlyphState = !bActive ? 3 : (bPressed && bSelected) ? 2 : (bPressed || bSelected) ? 1 : 0;
    if (bSelected || bPressed)
    {
        CQKVOffice2007Image* pButton = GetImage(_T("FRAMECAPTIONBUTTON"));
        if (pButton)
            pButton->DrawImageTransparent(pDC, rc, pButton->GetSourceRect(bPressed && bSelected ? 1 : 0, 2),
                                          CRect(3, 3, 3, 3), kKeyColor);
    }
    int w = rc.Width();
    // Chooses the glyph size that suits the button: widths up to 14 take 13, 15 to 26 take 17,
    // wider ones 23. The number becomes part of the image name, so a new size needs images of that
    // name.
    int nSize = w <= 14 ? 13 : w <= 26 ? 17 : 23;
    // Any ID other than close, minimise or maximise falls through to the restore glyph.
    LPCTSTR lpszKind = nId == SC_CLOSE ? _T("CLOSE") : nId == SC_MINIMIZE ? _T("MINIMIZE")
                                                     : nId == SC_MAXIMIZE ? _T("MAXIMIZE") : _T("RESTORE");
    CString strGlyph;
    // A close button 25 wide asks for FRAMECAPTIONCLOSE17.
    strGlyph.Format(_T("FRAMECAPTION%s%i"), lpszKind, nSize);
    CQKVOffice2007Image* pGlyph = GetImage(strGlyph);
    // The background drawn above stays even when there is no glyph.
    if (!pGlyph)
        return;
    CRect rcSrc = pGlyph->GetSourceRect(nGlyphState, 5);
    // The glyph is centred at its own size, never scaled: a button from 700 to 725 with a glyph 17
    // wide gives x = 704.
    int x = (rc.left + rc.right - rcSrc.Width()) / 2;
    int y = (rc.top + rc.bottom - rcSrc.Height()) / 2;
    pGlyph->DrawImageTransparent(pDC, CRect(CPoint(x, y), rcSrc.Size()), rcSrc, CRect(0, 0, 0, 0), kKeyColor);
}

void CQKVFramePaintManager::DrawCaptionText(CDC* pDC, CRect rcCaptionText, CWnd* pSite, BOOL bActive)
{
    CString strText;
    if (pSite && pSite->GetSafeHwnd())
        pSite->GetWindowText(strText);
    const UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // The old mode has to be restored on both ways out, the early return of the two-colour case
    // included.
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CQKVFontDC font(pDC, &m_fontFrameCaption);
    pDC->SetTextColor(bActive ? m_clrFrameCaptionTextActive : m_clrFrameCaptionTextInActive);

    // "Document - Application": the application's title in its own colour after the document's name.
    if (pSite && pSite->GetSafeHwnd() && (pSite->GetStyle() & FWS_PREFIXTITLE))
    {
        // A site that is not a CFrameWnd yields an empty title and so ends in the one-colour
        // drawing below.
        CFrameWnd* pFrame = dynamic_cast<CFrameWnd*>(pSite);
        CString strTitle = pFrame ? pFrame->GetTitle() : CString();
        // The title must be the very end of the text: with the title "Studio", "Report - Studio"
        // leaves "Report - " as the document's part. Text that does not end so, or a right-to-left
        // window, is drawn in one colour.
        if (!strTitle.IsEmpty() && strText.GetLength() >= strTitle.GetLength() &&
            strText.Right(strTitle.GetLength()) == strTitle && !(pSite->GetExStyle() & WS_EX_LAYOUTRTL))
        {
            // The whole text in the title's colour, then the document's part over it from the same place: the
            // title stands where one line of text puts it. Placed by the measured width of the document's
            // part instead, it would stand apart wherever glyphs are drawn narrower than measured (Wine draws
            // the 11-pixel Tahoma of captions from the font's bitmap strike, a pixel narrower a glyph).
            CString strRest = strText.Left(strText.GetLength() - strTitle.GetLength());
            // The title is drawn only when more than 7 pixels remain after the document's part.
            // With the text at 28 and a part 100 wide, the right edge must lie beyond 135;
            // otherwise the document's part is drawn alone, shortened with an ellipsis if needed.
            if (rcCaptionText.left + pDC->GetTextExtent(strRest).cx + 2 < rcCaptionText.right - 5)
            {
                pDC->SetTextColor(bActive ? m_clrFrameCaptionTextActiveTitle : m_clrFrameCaptionTextInActive);
                pDC->DrawText(strText, rcCaptionText, nFormat);
                pDC->SetTextColor(bActive ? m_clrFrameCaptionTextActive : m_clrFrameCaptionTextInActive);
            }
            pDC->DrawText(strRest, rcCaptionText, nFormat);
            pDC->SetBkMode(nOldMode);
            return;
        }
    }
    pDC->DrawText(strText, rcCaptionText, nFormat);
    pDC->SetBkMode(nOldMode);
}

HICON CQKVFramePaintManager::GetFrameSmallIcon(CWnd* pFrame)
{
    HWND hWnd = pFrame ? pFrame->GetSafeHwnd() : NULL;
    if (!hWnd)
        return NULL;
    DWORD dwStyle = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
    DWORD dwExStyle = (DWORD)::GetWindowLong(hWnd, GWL_EXSTYLE);
    // Tool windows and windows without a system menu show no caption icon, so DrawCaptionContents
    // starts their text at 7.
    if ((dwExStyle & WS_EX_TOOLWINDOW) || !(dwStyle & WS_SYSMENU))
        return NULL;
    // The window's own small icon goes before its class's; the later steps are fallbacks for
    // windows that have neither.
    HICON hIcon = (HICON)::SendMessage(hWnd, WM_GETICON, ICON_SMALL, 0);
    if (hIcon)
        return hIcon;
    hIcon = (HICON)::GetClassLongPtr(hWnd, GCLP_HICONSM);
    if (hIcon)
        return hIcon;
    // A dialog-style frame without an icon of its own stays without one instead of getting the
    // default logo.
    if (((dwStyle & WS_DLGFRAME) && !(dwStyle & WS_BORDER)) || (dwExStyle & WS_EX_DLGMODALFRAME))
        return NULL;
    // Asked at every call: a window's drag icon may change, and a handle may come back for another window.
    DWORD_PTR dwResult = 0;
    // The timeout limits the wait for a window of another thread to 100 milliseconds, as this runs
    // while painting. A failed call and a zero answer both lead to the default icon.
    if (::SendMessageTimeout(hWnd, WM_QUERYDRAGICON, 0, 0, 0, 100, &dwResult) && dwResult)
        return (HICON)dwResult;
    // This is a shared system icon, and the handles returned above belong to the window or its
    // class, so callers must not destroy the result.
    return ::LoadIcon(NULL, IDI_WINLOGO);
}

HICON CQKVFramePaintManager::GetFrameLargeIcon(CWnd* pFrame)
{
    HWND hWnd = pFrame ? pFrame->GetSafeHwnd() : NULL;
    if (!hWnd)
        return NULL;
    // Unlike the small icon there is no style test and no default, so the result may be NULL.
    HICON hIcon = (HICON)::SendMessage(hWnd, WM_GETICON, ICON_BIG, 0);
    return hIcon ? hIcon : (HICON)::GetClassLongPtr(hWnd, GCLP_HICON);
}
