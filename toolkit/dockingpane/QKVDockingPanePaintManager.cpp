/*
 * Measures and paints the parts of docked panes: captions, caption buttons, tab rows, splitters
 * and side panels. RefreshMetrics loads the colour table, the theme handles and, through
 * SetCaptionFontIndirect, the caption fonts and m_nCaptionHeight; the caption rectangles are built
 * on that height, so it has to run before layout or drawing. AdjustClientRect and DrawPane both
 * cut the caption off with AdjustCaptionRect, which keeps the measured and the painted tab row in
 * the same place. Drawing the caption buttons also stores their rectangles in the button objects,
 * so button positions are as fresh as the last paint.
 */
#include "dockingpane/QKVDockingPanePaintManager.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneMiniWnd.h"
#include "dockingpane/QKVDockingPaneSidePanel.h"
#include "dockingpane/QKVDockingPaneSplitterWnd.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "tabmanager/QKVTabPaintManager.h"

#include <algorithm>

#include <vssym32.h>

// Paints rc as a slice of one gradient that spans the whole parent window, so neighbouring strips
// line up instead of each showing the full colour range. rc is in hWnd's client coordinates.
void FillGradientByParent(CDC* pDC, CRect rc, HWND hWnd, HWND hWndParent, const CQKVPaintManagerColorGradient& grc,
                          BOOL bHorz)
{
    // Few colours cannot show a smooth blend, so the light end is filled flat. This comes before
    // the window check, so it works without a parent too.
    if (CQKVColorManager::IsLowResolution(pDC->GetSafeHdc()))
    {
        pDC->FillSolidRect(rc, grc.clrLight.GetColor());
        return;
    }
    if (hWndParent == NULL || hWnd == NULL)
        return;
    // The parent's screen rectangle is mapped into hWnd's coordinates, the same ones rc uses;
    // without this the offsets below would mix two origins.
    CRect rcParent;
    ::GetWindowRect(hWndParent, &rcParent);
    ::MapWindowPoints(NULL, hWnd, (LPPOINT)&rcParent, 2);
    int nStart = bHorz ? rcParent.left : rcParent.top;
    // A horizontal blend spans at least half the full-screen width, so a narrow parent shows just
    // part of the range. With a 400 pixel parent and a 1920 pixel screen the span is 960, and a
    // strip from 200 to 204 past the parent's left edge blends from about 0.208 to 0.213.
    int nSpan = bHorz ? std::max((int)rcParent.Width(), ::GetSystemMetrics(SM_CXFULLSCREEN) / 2) : rcParent.Height();
    // A parent of no height would otherwise cause a division by zero below.
    if (nSpan <= 0)
        return;
    double t0 = double((bHorz ? rc.left : rc.top) - nStart) / nSpan;
    double t1 = double((bHorz ? rc.right : rc.bottom) - nStart) / nSpan;
    COLORREF clrDark = grc.clrDark.GetColor(), clrLight = grc.clrLight.GetColor();
    QKVGetDrawHelpers()->GradientFill(pDC, rc, BlendColors(clrDark, clrLight, t0), BlendColors(clrDark, clrLight, t1),
                                      bHorz);
}

// The colours and the caption height start at zero and mean nothing until RefreshMetrics has run.
// The top and bottom caption margins of 2 and 1 add 3 pixels to the height that AdjustCaptionRect
// takes.
CQKVDockingPanePaintManager::CQKVDockingPanePaintManager()
    : m_bBoldCaptionFont(TRUE), m_bHighlightActiveCaption(TRUE), m_nSplitterSize(4), m_bShowCaption(TRUE),
      m_bAlwaysShowTabs(FALSE), m_bDrawCaptionIcon(FALSE), m_nSplitterIndent(0), m_nCaptionButtonStyle(0),
      m_dwSplitterStyle(0), m_nCaptionHeight(0), m_nCaptionFontGap(5), m_bUseTahoma(FALSE), m_bUseSystemFont(TRUE),
      m_pTabPaintManager(new CQKVTabPaintManager()), m_pPanelPaintManager(new CQKVTabPaintManager()), m_nTheme(0),
      m_strCaptionFontFace(_T("Tahoma")), m_rcCaptionMargin(0, 2, 0, 1), m_systemTheme(7),
      m_bLunaCaptionButtons(FALSE)
{
    for (COLORREF& clr : m_arrColor)
        clr = 0;

    // Tab groups: every tab shrinks to fit one row at the bottom, each with a tooltip.
    m_pTabPaintManager->SetLayout(qkvTabLayoutSizeToFit);
    m_pTabPaintManager->SetPosition(qkvTabPositionBottom);
    m_pTabPaintManager->m_nClientBorderStyle = qkvTabFrameSingleLine;
    m_pTabPaintManager->m_nTabTipMode = 1;

    // Auto-hide panels: only the selected tab shows its text.
    m_pPanelPaintManager->SetLayout(qkvTabLayoutCompressed);
    m_pPanelPaintManager->m_nClientBorderStyle = qkvTabFrameNone;
    m_pPanelPaintManager->m_bReverseGradient = TRUE;
    m_pPanelPaintManager->m_bPaintBackground = FALSE;
}

CQKVDockingPanePaintManager::~CQKVDockingPanePaintManager()
{
    // The two tab paint managers are reference counted, so the reference taken with new in the
    // constructor is released here rather than the objects being deleted.
    m_pTabPaintManager->InternalRelease();
    m_pPanelPaintManager->InternalRelease();
}

// Accepts either an index into the colour table or a colour value: a number outside the table
// comes back unchanged as the colour. A colour whose value falls below the table size is therefore
// read as an index; 0 gives entry 0, not black.
COLORREF CQKVDockingPanePaintManager::GetColor(int nIndex) const
{
    if (nIndex >= 0 && nIndex < QKV_DOCKINGPANE_COLOR_COUNT)
        return m_arrColor[nIndex];
    return (COLORREF)nIndex;
}

int CQKVDockingPanePaintManager::GetCurrentSystemTheme() const
{
    CQKVColorManager* pColorManager = QKVGetColorManager();
    // 7, the constructor's setting, follows the colour manager, or gives 0 when its Luna colours
    // are disabled; 6 asks the theme wrapper instead. Other values are a fixed choice and are
    // returned as they are.
    if (m_systemTheme == 7)
        return pColorManager->IsLunaColorsDisabled() ? 0 : pColorManager->GetCurrentSystemTheme();
    if (m_systemTheme == 6)
        return pColorManager->GetWinThemeWrapperTheme();
    return m_systemTheme;
}

// Overrides single table entries; indices outside the table are skipped. Both arrays must hold
// cElements items. The values last until the next RefreshMetrics, which reloads the whole table.
void CQKVDockingPanePaintManager::SetColors(int cElements, const int* pIndices, const COLORREF* pColors)
{
    for (int i = 0; i < cElements; i++)
        if (pIndices[i] >= 0 && pIndices[i] < QKV_DOCKINGPANE_COLOR_COUNT)
            m_arrColor[pIndices[i]] = pColors[i];
}

// Takes the colours, the caption font (the system's small caption font unless one was set) and the
// visual-style handles again, after a colour, font or theme change; the tab and panel paint managers
// refresh with it. Themes derived from this one change the values afterwards.
void CQKVDockingPanePaintManager::RefreshMetrics()
{
    CQKVColorManager* pColorManager = QKVGetColorManager();
    // The colour manager has to refresh first, since the loop copies its values into the table and
    // the standard values below are then taken from that table.
    pColorManager->RefreshColors();
    for (int i = 0; i < QKV_DOCKINGPANE_COLOR_COUNT; i++)
        m_arrColor[i] = pColorManager->GetColor(i);

    m_clrSplitterGripper.SetStandardValue(GetColor(COLOR_BTNSHADOW));
    m_clrSplitter.SetStandardValue(GetColor(COLOR_BTNFACE));
    m_clrDisabledCaptionText.SetStandardValue(GetColor(COLOR_GRAYTEXT));
    m_clrSplitterGradient.SetStandardValue(
        ::GetSysColor(COLOR_BTNFACE),
        CQKVColorManager::BlendColors(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOW), 205), 0.5f);

    // False after a caller has set a font of its own with bUseSystemFont FALSE, so a refresh
    // leaves that font and the caption height alone. If the system call fails, the earlier font
    // stays as well.
    if (m_bUseSystemFont)
    {
        // The whole wide record: a shorter size than the system expects makes the call fail or overrun.
        NONCLIENTMETRICSW ncm;
        ZeroMemory(&ncm, sizeof(ncm));
        ncm.cbSize = sizeof(ncm);
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
        {
            LOGFONT lf = ncm.lfSmCaptionFont;
            if (!m_bBoldCaptionFont)
                lf.lfWeight = FW_NORMAL;
            lf.lfCharSet = QKVGetResourceManager()->GetFontCharset();
            // TRUE keeps m_bUseSystemFont set, so the next refresh follows the system font again.
            SetCaptionFontIndirect(&lf, TRUE);
        }
    }

    m_pTabPaintManager->RefreshMetrics();
    m_pPanelPaintManager->RefreshMetrics();

    m_themeExplorer.OpenThemeData(NULL, L"EXPLORERBAR");
    m_themeButton.OpenThemeData(NULL, L"BUTTON");
    m_themeToolbar.OpenThemeData(NULL, L"TOOLBAR");
    m_themeWindow.OpenThemeData(NULL, L"WINDOW");

    // Cleared on each refresh, so a theme that wants the Luna button faces must set it again after
    // calling this method.
    m_bLunaCaptionButtons = FALSE;
}

// Builds the horizontal and vertical caption fonts from one record and derives m_nCaptionHeight
// from the horizontal one. The flag is stored even when pLogFont is NULL, so a NULL call changes
// just whether later refreshes take the system font.
void CQKVDockingPanePaintManager::SetCaptionFontIndirect(LOGFONT* pLogFont, BOOL bUseSystemFont)
{
    m_bUseSystemFont = bUseSystemFont;
    if (pLogFont == NULL)
        return;
    LOGFONT lf = *pLogFont;
    // Tahoma replaces the face only for a system font, with character sets 0 to 2 (ANSI, default,
    // symbol) and the face installed; other scripts keep the face the system chose for them.
    if (m_bUseTahoma && lf.lfCharSet <= 2 && bUseSystemFont && FontExists(_T("Tahoma")))
        lstrcpyn(lf.lfFaceName, _T("Tahoma"), LF_FACESIZE);

    // The old font object has to go first: CreateFontIndirect attaches a new handle and expects
    // the CFont to be empty.
    m_fntCaption.DeleteObject();
    m_fntCaption.CreateFontIndirect(&lf);

    LOGFONT lfVert = lf;
    // Escapement counts tenths of a degree anticlockwise, so 2700 makes the text run downwards.
    lfVert.lfEscapement = 2700;
    lfVert.lfOrientation = 900;
    // A negative height is a character height in pixels; small ones are raised to 11 for the
    // rotated text, so -9 becomes -11. Zero and positive heights pass unchanged.
    if (lfVert.lfHeight < 0 && lfVert.lfHeight > -11)
        lfVert.lfHeight = -11;
    lstrcpyn(lfVert.lfFaceName, GetDefaultFontFace(m_bUseTahoma), LF_FACESIZE);
    m_fntCaptionVertical.DeleteObject();
    m_fntCaptionVertical.CreateFontIndirect(&lfVert);

    HDC hDC = ::GetDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDC, m_fntCaption.GetSafeHandle());
    SIZE sz = {0, 0};
    ::GetTextExtentPoint32W(hDC, L" ", 1, &sz);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(NULL, hDC);
    // The height of a space stands for the line height, with 13 as the least. With the default gap
    // of 5, a line of 15 gives a caption of 20 and a line of 11 gives 18.
    m_nCaptionHeight = std::max(13, (int)sz.cy) + m_nCaptionFontGap;
}

// Fills the background, then draws the tab row in what the caption leaves, then the caption.
// DrawCaption gets the full rectangle, because only the copy for the tabs was reduced.
void CQKVDockingPanePaintManager::DrawPane(CDC* pDC, CQKVDockingPaneTabbedContainer* pPane, CRect rc)
{
    pDC->FillSolidRect(rc, GetColor(COLOR_BTNFACE));
    pDC->SetBkMode(TRANSPARENT);
    if (pPane->IsTabsVisible())
    {
        CRect rcTabs(rc);
        AdjustCaptionRect(pPane, rcTabs);
        m_pTabPaintManager->DrawTabControl(pPane, pDC, rcTabs);
    }
    if (pPane->IsCaptionVisible())
        DrawCaption(pDC, pPane, rc);
}

// Cuts rect down to the area left for the pane's content and returns the pixels the tab row took,
// without the caption's share; 0 when no tabs show. With bApply FALSE it only measures, with TRUE
// it also places the tabs.
int CQKVDockingPanePaintManager::AdjustClientRect(CQKVDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bApply)
{
    // Kept before the caption is cut off, because the tab rectangle has to be relative to the
    // group's corner. A group at (100, 50) with a 21 pixel caption on top gets its tab area
    // starting at (0, 21).
    CPoint ptOrigin = rect.TopLeft();
    AdjustCaptionRect(pPane, rect);
    if (!pPane->IsTabsVisible())
        return 0;
    if (bApply)
    {
        // The tab row lives in the group window's own coordinates.
        CRect rcTabs(rect);
        rcTabs.OffsetRect(-ptOrigin.x, -ptOrigin.y);
        CClientDC dc(pPane);
        m_pTabPaintManager->RepositionTabControl(pPane, &dc, rcTabs);
    }
    CRect rcBefore(rect);
    m_pTabPaintManager->AdjustClientRect(pPane, rect);
    // Only the tab manager's cut lies between the two rectangles, so the sum is the tab row's
    // thickness plus whatever border the tab manager took off.
    return (rcBefore.Width() - rect.Width()) + (rcBefore.Height() - rect.Height());
}

// Moves the left edge for a vertical caption, else the top edge. With a caption height of 18 and
// the default margins the edge moves by 18 + 2 + 1 = 21.
void CQKVDockingPanePaintManager::AdjustCaptionRect(const CQKVDockingPaneTabbedContainer* pPane, CRect& rc)
{
    if (!pPane->IsCaptionVisible())
        return;
    int nCaption = m_nCaptionHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom;
    if (pPane->IsCaptionVertical())
        rc.left += nCaption;
    else
        rc.top += nCaption;
}

// No gripper here: an empty rectangle contains no point.
CRect CQKVDockingPanePaintManager::GetCaptionGripperRect(const CQKVDockingPaneTabbedContainer* /*pPane*/)
{
    return CRect(0, 0, 0, 0);
}

// Places and draws the caption's visible buttons from its far end inwards (from the bottom on a vertical
// caption), hidden ones getting an empty rectangle so they cannot be hit. The buttons are greyed when the
// selected pane's actions are disabled; rcCaption comes back without the room the buttons took.
void CQKVDockingPanePaintManager::DrawCaptionButtons(CDC* pDC, CQKVDockingPaneCaptionButtons* pButtons,
                                                     CRect& rcCaption, COLORREF clr, int nButtonSize, int nButtonGap,
                                                     BOOL bVertical)
{
    if (pButtons == NULL)
        return;
    // The first rectangle sits flush with the far end and centred across the caption. With a right
    // edge of 200, size 14 and gap 2, two visible buttons get 186 to 200 and 170 to 184, and the
    // caption comes back ending at 168. A hidden button does not move the position on, so it
    // leaves no hole.
    CRect rcButton = bVertical ? CRect(CPoint((rcCaption.left + rcCaption.right) / 2 - nButtonSize / 2,
                                              rcCaption.bottom - nButtonSize),
                                       CSize(nButtonSize, nButtonSize))
                               : CRect(CPoint(rcCaption.right - nButtonSize,
                                              (rcCaption.top + rcCaption.bottom) / 2 - nButtonSize / 2),
                                       CSize(nButtonSize, nButtonSize));
    for (INT_PTR i = 0; i < pButtons->GetSize(); i++)
    {
        CQKVDockingPaneCaptionButton* pButton = pButtons->GetAt(i);
        // The first button's pane decides for the whole row: clr is overwritten once and stays so
        // for the buttons that follow.
        if (i == 0)
        {
            CQKVDockingPane* pSelected = CQKVDockingPaneCaptionButton::GetSelectedPane(pButton->GetPane());
            if (pSelected && !(pSelected->GetEnabled() & qkvPaneEnableActions))
                clr = m_clrDisabledCaptionText;
        }
        if (pButton->IsVisible())
        {
            pButton->SetRect(rcButton);
            DrawCaptionButton(pDC, pButton, clr);
            if (bVertical)
                rcButton.OffsetRect(0, -(nButtonSize + nButtonGap));
            else
                rcButton.OffsetRect(-(nButtonSize + nButtonGap), 0);
        }
        else
        {
            pButton->SetRect(CRect(0, 0, 0, 0));
        }
    }
    if (bVertical)
        rcCaption.bottom = rcButton.bottom;
    else
        rcCaption.right = rcButton.right;
}

namespace
{
// Tab groups and floating frames report their focus; any other owner counts as active.
BOOL IsOwnerActive(CQKVDockingPaneBase* pOwner)
{
    if (CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pOwner))
        return pGroup->IsActive();
    if (CQKVDockingPaneMiniWnd* pFrame = CQKVDockingPaneMiniWnd::FromNode(pOwner))
        return pFrame->IsActive();
    return TRUE;
}
}

// Draws a pane caption button (close, auto-hide, menu, maximise) in the current button style: themed where
// the system theme has the part, else flat, raised or with a hot and pressed face, then its glyph.
// Raised styles show the press by moving the glyph.
void CQKVDockingPanePaintManager::DrawCaptionButton(CDC* pDC, CQKVDockingPaneCaptionButton* pButton,
                                                    COLORREF clrButton)
{
    // Reads the rectangle stored by SetRect, so the button must be placed before it is drawn.
    // Styles 3 to 6 need a visual style and drop to a simpler one when it is lacking, so the order
    // of these tests matters: 3 may become 4, and 4 may become 1.
    CRect rc = pButton->GetRect();
    CPoint pt = rc.CenterPoint();
    BOOL bPressed = pButton->IsPressed(), bHot = pButton->IsHighlighted();
    int nID = pButton->GetID();
    int nStyle = m_nCaptionButtonStyle;

    if (nStyle == 3 && !m_themeExplorer.HasThemeData())
        nStyle = 1;
    if (nStyle == 3)
    {
        // The explorer bar has close and pin pictures; a failed draw of one, and every other button, take the
        // button theme.
        if (nID == QKV_IDS_DOCKINGPANE_CLOSE || nID == QKV_IDS_DOCKINGPANE_AUTOHIDE)
        {
            HRESULT hr;
            if (nID == QKV_IDS_DOCKINGPANE_CLOSE)
            {
                // An idle close button takes the hot picture while its owner is active and active
                // captions are highlighted; pressed still wins over both.
                int nState = bPressed ? 3
                             : bHot || (m_bHighlightActiveCaption && IsOwnerActive(pButton->GetPane())) ? 2
                                                                                                         : 1;
                hr = m_themeExplorer.DrawThemeBackground(pDC->GetSafeHdc(), 2, nState, rc, NULL);
            }
            else
            {
                int nState = bPressed ? 3 : bHot ? 2 : 1;
                // The pin states come in two groups of three, the second for a button without
                // state bit 2. A hot button without that bit gets 2 + 3 = 5.
                if (!(pButton->GetState() & 2))
                    nState += 3;
                hr = m_themeExplorer.DrawThemeBackground(pDC->GetSafeHdc(), 3, nState, rc, NULL);
            }
            if (SUCCEEDED(hr))
                return;
        }
        nStyle = 4;
    }
    if (nStyle == 4)
    {
        if (m_themeButton.HasThemeData())
        {
            // An idle button has state 0 and gets no face, just the glyph in the caller's colour.
            // Once a face is drawn, the theme's text colour, if it has one, replaces the glyph
            // colour so that the two match.
            int nState = bPressed ? PBS_PRESSED : bHot ? PBS_HOT : 0;
            if (nState)
            {
                m_themeButton.DrawThemeBackground(pDC->GetSafeHdc(), BP_PUSHBUTTON, nState, rc, NULL);
                COLORREF clrText;
                if (SUCCEEDED(m_themeButton.GetThemeColor(BP_PUSHBUTTON, nState, TMT_TEXTCOLOR, &clrText)))
                    clrButton = clrText;
            }
            DrawCaptionButtonGlyph(pDC, pButton, pt, clrButton);
            return;
        }
        nStyle = 1;
    }
    if (nStyle == 5)
    {
        if (m_themeToolbar.HasThemeData())
        {
            if (bPressed || bHot)
                m_themeToolbar.DrawThemeBackground(pDC->GetSafeHdc(), TP_BUTTON, bPressed ? TS_PRESSED : TS_HOT, rc,
                                                   NULL);
            DrawCaptionButtonGlyph(pDC, pButton, pt, clrButton);
            return;
        }
        nStyle = 1;
    }
    if (nStyle == 6)
    {
        // Only the close button has a part here; the others fall through to style 1. The method
        // returns without drawing a glyph over the theme's picture.
        if (m_themeWindow.HasThemeData() && nID == QKV_IDS_DOCKINGPANE_CLOSE)
        {
            int nState = bPressed ? 3 : bHot ? 2 : IsOwnerActive(pButton->GetPane()) ? 1 : 5;
            m_themeWindow.DrawThemeBackground(pDC->GetSafeHdc(), WP_SMALLCLOSEBUTTON, nState, rc, NULL);
            return;
        }
        nStyle = 1;
    }

    switch (nStyle)
    {
    case 0:
    {
        // DFCS_ADJUSTRECT makes the call shrink the rectangle it is given, so it works on a copy.
        CRect rcFrame(rc);
        ::DrawFrameControl(pDC->GetSafeHdc(), &rcFrame, DFC_BUTTON,
                           DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (bPressed ? DFCS_PUSHED : 0));
        break;
    }
    case 2:
        if (bHot)
        {
            if (m_bLunaCaptionButtons)
            {
                QKVGetDrawHelpers()->GradientFill(pDC, rc, RGB(255, 242, 200), RGB(255, 212, 151), FALSE);
                clrButton = 0;
            }
            else
            {
                pDC->FillSolidRect(rc, GetColor(31));
                clrButton = GetColor(45);
            }
            pDC->Draw3dRect(rc, GetColor(32), GetColor(32));
        }
        // Not an else: a button both hot and pressed has the hot face painted over, and the
        // pressed glyph colour wins.
        if (bPressed)
        {
            if (m_bLunaCaptionButtons)
            {
                QKVGetDrawHelpers()->GradientFill(pDC, rc, RGB(254, 142, 75), RGB(255, 207, 139), FALSE);
                clrButton = 0;
            }
            else
            {
                pDC->FillSolidRect(rc, GetColor(33));
                clrButton = GetColor(47);
            }
            pDC->Draw3dRect(rc, GetColor(32), GetColor(32));
        }
        break;
    default:
        // The same two edge colours swapped: dark at the top left looks sunken, light at the top
        // left looks raised. An idle button gets no edge.
        if (bPressed)
            pDC->Draw3dRect(rc, GetColor(COLOR_BTNTEXT), GetColor(COLOR_BTNHIGHLIGHT));
        else if (bHot)
            pDC->Draw3dRect(rc, GetColor(COLOR_BTNHIGHLIGHT), GetColor(COLOR_BTNTEXT));
        break;
    }
    // Raised styles show the press by moving the glyph.
    if (bPressed && nStyle != 2)
        pt.Offset(1, 1);
    DrawCaptionButtonGlyph(pDC, pButton, pt, clrButton);
}

// Draws the glyph of a caption button centred on its rectangle: a cross for close, a pin for auto-hide
// (lying on its side when the pane is hidden), the maximise and restore shapes, and an arrow for the menu.
void CQKVDockingPanePaintManager::DrawCaptionButtonGlyph(CDC* pDC, CQKVDockingPaneCaptionButton* pButton, CPoint pt,
                                                         COLORREF clr)
{
    int x = pt.x, y = pt.y;
    CQKVPenDC pen(pDC, clr);
    // LineTo leaves out the end pixel, so a line from x - 4 to x + 3 covers seven pixels. The
    // coordinates below allow for that.
    auto line = [pDC](int x1, int y1, int x2, int y2) {
        pDC->MoveTo(x1, y1);
        pDC->LineTo(x2, y2);
    };
    switch (pButton->GetID())
    {
    case QKV_IDS_DOCKINGPANE_CLOSE:
        // Each diagonal is drawn twice, one pixel apart, to give strokes two pixels wide; the
        // cross covers 8 columns and 7 rows.
        line(x - 4, y - 4, x + 3, y + 3);
        line(x - 4, y + 2, x + 3, y - 5);
        line(x - 3, y - 4, x + 4, y + 3);
        line(x - 3, y + 2, x + 4, y - 5);
        break;
    case QKV_IDS_DOCKINGPANE_AUTOHIDE:
        if (pButton->GetState() & 2)
        {
            // Lying on its side: the pane is auto-hidden.
            line(x - 4, y - 1, x - 1, y - 1);
            line(x - 1, y - 4, x - 1, y + 3);
            POINT arPoints[] = {{x - 1, y + 1}, {x + 3, y + 1}, {x + 3, y - 3}, {x - 1, y - 3}};
            pDC->Polyline(arPoints, 4);
            line(x - 1, y, x + 3, y);
        }
        else
        {
            line(x - 3, y, x + 4, y);
            line(x, y, x, y + 4);
            // The outline is left open at the bottom, where the crossbar at y already closes it;
            // the extra line beside the right edge makes that side two pixels thick.
            POINT arPoints[] = {{x - 2, y}, {x - 2, y - 5}, {x + 2, y - 5}, {x + 2, y}};
            pDC->Polyline(arPoints, 4);
            line(x + 1, y, x + 1, y - 5);
        }
        break;
    case QKV_IDS_DOCKINGPANE_MAXIMIZE:
        pDC->Draw3dRect(x - 5, y - 5, 9, 9, clr, clr);
        pDC->FillSolidRect(x - 5, y - 5, 9, 2, clr);
        break;
    case QKV_IDS_DOCKINGPANE_RESTORE:
        pDC->Draw3dRect(x - 4, y - 2, 6, 6, clr, clr);
        pDC->FillSolidRect(x - 4, y - 2, 6, 2, clr);
        // The front window is a whole 6 by 6 box. Of the one behind it, shifted 2 right and 3 up,
        // only the parts not covered are drawn: the title bar, a left pixel, the right side and a
        // bottom pixel.
        pDC->FillSolidRect(x - 2, y - 5, 6, 2, clr);
        pDC->SetPixel(x - 2, y - 3, clr);
        pDC->FillSolidRect(x + 3, y - 3, 1, 4, clr);
        pDC->SetPixel(x + 2, y, clr);
        break;
    case QKV_IDS_DOCKINGPANE_MENU:
    {
        CQKVBrushDC brush(pDC, clr);
        // Outline and fill together give rows of 8, 6, 4 and 2 pixels, pointing down.
        POINT arPoints[] = {{x - 4, y - 1}, {x - 1, y + 2}, {x, y + 2}, {x + 3, y - 1}};
        pDC->Polygon(arPoints, 4);
        break;
    }
    }
}

void CQKVDockingPanePaintManager::DrawFloatingFrame(CDC*, CQKVDockingPaneMiniWnd*, CRect) {}

// Draws a splitter between docked panes in the current style: flat with edge lines, or with a gripper in
// its middle.
void CQKVDockingPanePaintManager::DrawSplitter(CDC* pDC, CQKVDockingPaneSplitterWnd* pSplitter)
{
    CRect rc;
    pSplitter->GetClientRect(&rc);
    int w = rc.Width(), h = rc.Height();
    BOOL bHorz = pSplitter->IsHorizontal();
    COLORREF clrSplitter = m_clrSplitter;

    // The background styles exclude each other and the first match wins: flat, 3D, gradient, then
    // a plain fill. The grippers further down are tested separately, so they can lie over any
    // background and be combined.
    if (m_dwSplitterStyle & qkvPaneSplitterFlat)
    {
        pDC->FillSolidRect(rc, clrSplitter);
        if (bHorz)
        {
            pDC->FillSolidRect(0, 0, w, 1, GetColor(COLOR_BTNHIGHLIGHT));
            pDC->FillSolidRect(0, h - 2, w, 1, GetColor(52));
            pDC->FillSolidRect(0, h - 1, w, 1, GetColor(COLOR_BTNTEXT));
        }
        else
        {
            pDC->FillSolidRect(0, 0, 1, h, GetColor(COLOR_BTNHIGHLIGHT));
            pDC->FillSolidRect(w - 2, 0, 1, h, GetColor(52));
            pDC->FillSolidRect(w - 1, 0, 1, h, GetColor(COLOR_BTNTEXT));
        }
    }
    else if (m_dwSplitterStyle & qkvPaneSplitter3D)
    {
        // The light band fills the first half inside the dark edge. With a size and height of 4,
        // row 0 is dark, row 1 light, row 2 the splitter colour and row 3 dark.
        int nHalf = m_nSplitterSize / 2;
        if (bHorz)
        {
            pDC->FillSolidRect(0, 0, w, 1, GetColor(COLOR_3DDKSHADOW));
            pDC->FillSolidRect(0, h - 1, w, 1, GetColor(COLOR_3DDKSHADOW));
            pDC->FillSolidRect(0, 1, w, nHalf - 1, GetColor(COLOR_WINDOW));
            pDC->FillSolidRect(0, nHalf, w, h - nHalf - 1, clrSplitter);
        }
        else
        {
            pDC->FillSolidRect(0, 0, 1, h, GetColor(COLOR_3DDKSHADOW));
            pDC->FillSolidRect(w - 1, 0, 1, h, GetColor(COLOR_3DDKSHADOW));
            pDC->FillSolidRect(1, 0, nHalf - 1, h, GetColor(COLOR_WINDOW));
            pDC->FillSolidRect(nHalf, 0, w - nHalf - 1, h, clrSplitter);
        }
    }
    else if (m_dwSplitterStyle & (qkvPaneSplitterGradient | qkvPaneSplitterGradientVert))
    {
        // The gradient's direction comes from the style flag, not from the splitter's own
        // direction; with both flags set it runs horizontally.
        FillGradientByParent(pDC, rc, pSplitter->GetSafeHwnd(), ::GetParent(pSplitter->GetSafeHwnd()),
                             m_clrSplitterGradient, (m_dwSplitterStyle & qkvPaneSplitterGradient) != 0);
    }
    else
    {
        pDC->FillSolidRect(rc, clrSplitter);
    }

    COLORREF clrGripper = m_clrSplitterGripper;
    if (m_dwSplitterStyle & qkvPaneSplitterSoft3D)
    {
        if (bHorz)
        {
            pDC->FillSolidRect(w / 2, 2, 11, 1, clrGripper);
            pDC->FillSolidRect(w / 2, 4, 11, 1, clrGripper);
        }
        else
        {
            pDC->FillSolidRect(2, h / 2, 1, 11, clrGripper);
            pDC->FillSolidRect(4, h / 2, 1, 11, clrGripper);
        }
    }
    if (m_dwSplitterStyle & qkvPaneSplitterDots)
    {
        int nLength = bHorz ? w : h;
        int c = nLength / 2;
        // Dots reach at most 32 pixels either side of the middle and keep 10 pixels from the ends.
        // A length of 200 gives starts from 68 to 128, 16 dots; a length of 40 gives 5; at 20 or
        // less n is not positive and the loop draws none.
        int n = std::min(nLength / 2 - 10, 32);
        int m = bHorz ? (rc.top + rc.bottom) / 2 : (rc.left + rc.right) / 2;
        for (int p = c - n + 3; p - 3 < c + n; p += 4)
        {
            if (bHorz)
            {
                // The highlight square goes first, because the gripper square, one pixel up and
                // left, must cover part of it to look raised.
                pDC->FillSolidRect(p - 2, m, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
                pDC->FillSolidRect(p - 3, m - 1, 2, 2, clrGripper);
            }
            else
            {
                pDC->FillSolidRect(m, p - 2, 2, 2, GetColor(COLOR_BTNHIGHLIGHT));
                pDC->FillSolidRect(m - 1, p - 3, 2, 2, clrGripper);
            }
        }
    }
}

void CQKVDockingPanePaintManager::DrawSidePanel(CDC* /*pDC*/, CQKVDockingPaneSidePanel* /*pPanel*/, CRect /*rc*/) {}

// The caption strip inside a one pixel border, on the edge that the panel's direction names.
// Without a window the calculation starts from an empty rectangle.
CRect CQKVDockingPanePaintManager::GetSidePanelCaptionRect(const CQKVDockingPaneSidePanel* pPanel)
{
    CRect rc(0, 0, 0, 0);
    if (pPanel->GetSafeHwnd())
        pPanel->GetClientRect(&rc);
    rc.DeflateRect(1, 1);
    rc = QKVDockingPaneEdgeStrip(rc, pPanel->GetDirection(), m_nCaptionHeight);
    return rc;
}

void CQKVDockingPanePaintManager::AdjustSidePanelClientRect(const CQKVDockingPaneSidePanel* pPanel, CRect& rc)
{
    // A 3 pixel border comes off before the caption. A 300 by 200 panel of direction 2 with a
    // caption height of 18 leaves (3, 21) to (297, 197).
    rc.DeflateRect(3, 3);
    AdjustSidePanelCaptionRect(pPanel, rc);
}

// Takes the caption's height off the edge it lies on: 0 left, 1 right, 2 top, any other value
// bottom. Unlike AdjustCaptionRect it leaves out m_rcCaptionMargin.
void CQKVDockingPanePaintManager::AdjustSidePanelCaptionRect(const CQKVDockingPaneSidePanel* pPanel, CRect& rc)
{
    switch (pPanel->GetDirection())
    {
    case 0:
        rc.left += m_nCaptionHeight;
        break;
    case 1:
        rc.right -= m_nCaptionHeight;
        break;
    case 2:
        rc.top += m_nCaptionHeight;
        break;
    default:
        rc.bottom -= m_nCaptionHeight;
        break;
    }
}
