/*
 * Paints the ribbon from named pictures of the Office 2007 image set: background, tabs, groups,
 * frame caption and buttons. A static object registers the creator and a test for controls on
 * glass with CQKVPaintManager. RefreshMetrics sets the heights, fonts and colours that the drawing
 * methods read, so it has to run before they give proper results. Drawing methods turn a control's
 * state into an index and let DrawImage or DrawImageAlpha cut that state out of a picture. For
 * tabs, the owned tab paint manager calls back through its appearance and colour sets.
 */
#include "ribbon/QKVRibbonPaintManager.h"

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVWinThemeWrapper.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFramePaintManager.h"
#include "commandbars/themes/QKVNonClientMetrics.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/themes/QKVRibbonTheme.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonSystemButton.h"
#include "ribbon/QKVRibbonSystemTheme.h"
#include "ribbon/QKVRibbonTab.h"

namespace
{
// Pixels of this colour in a picture are left undrawn when it is passed as the key.
const COLORREF kKeyColor = RGB(255, 0, 255);

// Registers the creator with the command-bar paint managers as soon as the library is linked in.
struct CRibbonPaintManagerRegistration
{
    // Runs while global objects are being constructed, so Register must not rely on globals of
    // other source files.
    CRibbonPaintManagerRegistration() { CQKVRibbonPaintManager::Register(); }
} g_registration;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Free functions

CString AFXAPI GetContextColorName(int nColor)
{
    static LPCTSTR const kNames[] = {_T("BLUE"), _T("YELLOW"), _T("GREEN"), _T("RED"), _T("PURPLE"), _T("CYAN"),
                                     _T("ORANGE")};
    // Colours count from 1, so 1 gives "BLUE" and 7 gives "ORANGE". Any other value, 0 for a plain
    // tab included, gives an empty string.
    return nColor >= 1 && nColor <= 7 ? CString(kNames[nColor - 1]) : CString();
}

// The format must hold exactly one %s. Used to put a colour name into a picture name.
CString AFXAPI FormatString(LPCTSTR lpszFormat, LPCTSTR lpszArgument)
{
    CString str;
    str.Format(lpszFormat, lpszArgument);
    return str;
}

// TRUE only while the desktop composes the caption, so it tells whether something lies on glass
// and not merely in the caption row.
BOOL AFXAPI IsRectInRibbonCaption(CQKVCommandBar* pBar, LPCRECT lpRect)
{
    if (!pBar || !lpRect || !pBar->IsRibbonBar())
        return FALSE;
    CQKVRibbonBar* pRibbonBar = dynamic_cast<CQKVRibbonBar*>(pBar);
    if (!pRibbonBar || !pRibbonBar->IsDwmEnabled())
        return FALSE;
    CRect rc;
    // Any overlap is enough; the rectangle need not lie wholly in the caption.
    return rc.IntersectRect(pRibbonBar->GetCaptionRect(), lpRect);
}

// Relies on the control's parent bar; a control whose parent is no ribbon bar gives FALSE.
BOOL AFXAPI IsControlInRibbonCaption(const CQKVControl* pControl)
{
    if (!pControl)
        return FALSE;
    CRect rc = pControl->GetRect();
    return IsRectInRibbonCaption(pControl->GetParent(), &rc);
}

// ---------------------------------------------------------------------------------------------------------------
// Appearance and colour sets of the tab row

CQKVRibbonPaintManager::CRibbonAppearanceSet::CRibbonAppearanceSet(CQKVRibbonPaintManager* pRibbonPaintManager)
    : m_pRibbonPaintManager(pRibbonPaintManager)
{
    m_rcHeaderMargin.SetRect(0, 1, 0, 0);
}

int CQKVRibbonPaintManager::CRibbonAppearanceSet::GetButtonHeight(const CQKVTabManager* pTabManager)
{
    (void)pTabManager;
    // Read at each call, so a tab height changed by RefreshMetrics is used at once: 23 gives 24.
    return m_pRibbonPaintManager->m_nTabHeight + 1;
}

void CQKVRibbonPaintManager::CRibbonAppearanceSet::DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem)
{
    CQKVRibbonTab* pTab = dynamic_cast<CQKVRibbonTab*>(pItem);
    // The tab's picture comes first, as the icon and text are drawn over it. Items that are no
    // ribbon tabs get only the latter.
    if (pTab)
        m_pRibbonPaintManager->DrawTab(pDC, pTab);
    m_pPaintManager->DrawSingleButtonIconAndText(pDC, pItem, pItem->GetRect(), TRUE);
}

void CQKVRibbonPaintManager::CRibbonColorSet::RefreshMetrics()
{
    CColorSetOffice2003::RefreshMetrics();
}

// Gives the state a tab is to be drawn in, which differs from its real state when the ribbon is
// minimised. DrawTab and SetTextColor both use it, so picture and text colour agree.
void CQKVRibbonPaintManager::GetTabState(CQKVRibbonTab* pTab, BOOL& bSelected, BOOL& bHot, BOOL& bFocused)
{
    CQKVTabManager* pManager = pTab->GetTabManager();
    bSelected = pTab->IsSelected();
    bHot = pTab->IsHighlighted();
    // The focus is the whole tab row's, so only the selected tab can show it.
    bFocused = bSelected && pManager && pManager->IsFocused();
    CQKVRibbonBar* pRibbonBar = pTab->GetRibbonBar();
    CQKVRibbonControlTab* pControlTab = pRibbonBar ? pRibbonBar->GetControlTab() : NULL;
    if (pRibbonBar && pRibbonBar->IsRibbonMinimized() && bSelected && pControlTab)
    {
        // With the groups open in a popup, the tab looks plainly selected.
        if (pControlTab->IsPopupBarTracking())
        {
            bHot = FALSE;
            bFocused = FALSE;
        }
        else
        {
            // Must be worked out before bFocused is cleared. With the popup closed no tab looks
            // selected, but the focused one is drawn hot so that the keyboard position can be
            // seen.
            bHot = bHot || (bFocused && pControlTab->GetSelected() != 0);
            bSelected = FALSE;
            bFocused = FALSE;
        }
    }
}

void CQKVRibbonPaintManager::CRibbonColorSet::SetTextColor(CDC* pDC, CQKVTabManagerItem* pItem)
{
    BOOL bSelected = pItem->IsSelected(), bHot = pItem->IsHighlighted(), bFocused = FALSE;
    if (CQKVRibbonTab* pTab = dynamic_cast<CQKVRibbonTab*>(pItem))
        CQKVRibbonPaintManager::GetTabState(pTab, bSelected, bHot, bFocused);
    // The first that applies wins: a disabled tab keeps the disabled colour even if it is selected
    // or hot.
    COLORREF clr = !pItem->IsEnabled() ? (COLORREF)m_clrDisabledTabText
                   : bSelected         ? (COLORREF)m_clrSelectedTabText
                   : bHot              ? (COLORREF)m_clrHotTabText
                                       : (COLORREF)m_clrTabText;
    pDC->SetTextColor(clr);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and metrics

CQKVRibbonPaintManager::CQKVRibbonPaintManager(CQKVPaintManager* pPaintManager)
    : m_bHotTrackingGroups(TRUE), m_nTabHeight(23), m_clrRecentFileListEdgeShadow(0),
      m_clrRecentFileListEdgeHighLight(0), m_nGroupCaptionHeight(17), m_pTabPaintManager(NULL),
      m_clrRibbonFace(0), m_clrGroupCaptionText(0), m_clrMinimizedFrameEdgeHighLight(0),
      m_clrMinimizedFrameEdgeShadow(0), m_pPaintManager(pPaintManager), m_nCaptionHeight(20)
{
    // Marks the font as one that RefreshMetrics may replace.
    m_fontRibbon.SetStandardFont(TRUE);
    m_pTabPaintManager = CreateTabPaintManager();
    // Refreshes the tab paint manager alone. The ribbon's own colours stay 0 and its heights at
    // their defaults until RefreshMetrics is called.
    m_pTabPaintManager->RefreshMetrics();
}

CQKVRibbonPaintManager::~CQKVRibbonPaintManager()
{
    // The tab paint manager is reference counted, so it is released and not deleted.
    if (m_pTabPaintManager)
        m_pTabPaintManager->InternalRelease();
    m_fontRibbon.DeleteObject();
}

// Hands over two callbacks, so that the command bar code can make a ribbon painter and test for
// glass without knowing the ribbon classes.
void CQKVRibbonPaintManager::Register()
{
    CQKVPaintManager::SetRibbonPaintManagerCreator(&CQKVRibbonPaintManager::Create);
    CQKVPaintManager::SetControlOnGlassTest([](const CQKVControl* pControl)
                                            { return IsControlInRibbonCaption(pControl); });
}

CQKVRibbonPaintManagerBase* CQKVRibbonPaintManager::Create(CQKVPaintManager* pOwner, int nKind)
{
    // The Office 2007 looks draw from the style images, every other look in the system colours.
    if (nKind == 1)
        return new CQKVRibbonPaintManager(pOwner);
    return new CQKVRibbonSystemTheme(pOwner);
}

// A null argument stands for the global paint manager. The result is null when that manager's
// ribbon painter is of another class, so callers have to test it.
CQKVRibbonPaintManager* CQKVRibbonPaintManager::From(CQKVPaintManager* pPaintManager)
{
    if (!pPaintManager)
        pPaintManager = CQKVPaintManager::GetGlobal();
    return dynamic_cast<CQKVRibbonPaintManager*>(pPaintManager->CreateRibbonPaintManager());
}

// 0 means that there is no owner; RefreshMetrics then goes by the menu font.
int CQKVRibbonPaintManager::GetFontHeight() const
{
    return m_pPaintManager ? m_pPaintManager->m_nFontHeight : 0;
}

// At least 22: an edit height of 20 gives 22, one of 26 stays 26.
int CQKVRibbonPaintManager::GetControlHeight() const
{
    return QKVMax(m_pPaintManager ? m_pPaintManager->m_nEditHeight : 0, 22);
}

// Rebuilds the ribbon's fonts from the system menu font (never smaller than a readable size) and reads the
// ribbon's colours from the current theme.
void CQKVRibbonPaintManager::RefreshMetrics()
{
    // The whole record is asked for and the answer checked (a failed read keeps the stock font's height).
    CQKVNonClientMetrics ncm;
    // Font heights are negative when they give the character height, hence abs. This value sets
    // the group caption height only; the font itself is read further down.
    int h = ncm.IsRead() ? abs(ncm.lfMenuFont.lfHeight) : 0;
    // A height above 11 set on the paint manager goes before the menu font.
    if (GetFontHeight() > 11)
        h = GetFontHeight();
    // Anything up to 12, a failed read included, becomes 11; 15 stays 15.
    if (h <= 12)
        h = 11;

    // The ribbon's font follows the paint manager's regular font, or the stock GUI font when that
    // one is missing or cannot be read.
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    CFont* pRegular = m_pPaintManager ? m_pPaintManager->GetRegularFont() : NULL;
    if (!pRegular || !pRegular->GetSafeHandle() || !pRegular->GetLogFont(&lf))
        ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    // A font that was set from outside is not standard and is kept as long as it has a handle.
    if (m_fontRibbon.IsStandardFont() || !m_fontRibbon.GetSafeHandle())
    {
        // Frees the old handle, which would leak if a new font were made over it.
        m_fontRibbon.DeleteObject();
        m_fontRibbon.CreateFontIndirect(&lf);
    }

    int nControlHeight = GetControlHeight();
    // 22 is a case of its own and gives 23; above it two are added, so 26 gives 28.
    m_nTabHeight = nControlHeight == 22 ? 23 : nControlHeight + 2;
    // One and a half times the font height, at least 17: 11 gives 16 and thus 17, 15 gives 22.
    m_nGroupCaptionHeight = QKVMax(17, h * 144 / 96);

    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    auto color = [pImages](LPCTSTR lpszKey) { return pImages->GetImageColor(_T("Ribbon"), lpszKey); };
    m_clrRibbonFace = color(_T("RibbonFace"));

    // The tab paint manager refreshes first; the font and the style's text colours are then put on
    // top of what it has set.
    m_pTabPaintManager->RefreshMetrics();
    m_pTabPaintManager->SetFontIndirect(&lf, TRUE);
    CQKVTabPaintManager::CColorSet* pColors = m_pTabPaintManager->GetColorSet();
    pColors->m_clrTabText.SetStandardValue(color(_T("TabNormalText")));
    pColors->m_clrSelectedTabText.SetStandardValue(color(_T("TabSelectedText")));
    // A hot tab keeps the normal text colour, so its picture alone shows the state.
    pColors->m_clrHotTabText.SetStandardValue(color(_T("TabNormalText")));

    m_clrGroupCaptionText = color(_T("GroupCaptionText"));
    m_clrMinimizedFrameEdgeHighLight = color(_T("MinimizedFrameEdgeHighLight"));
    m_clrMinimizedFrameEdgeShadow = color(_T("MinimizedFrameEdgeShadow"));
    m_clrRecentFileListEdgeShadow = color(_T("RecentFileListEdgeShadow"));
    m_clrRecentFileListEdgeHighLight = color(_T("RecentFileListEdgeHighLight"));

    // One more than the system's caption height and at least 18: 22 gives 23, 15 gives 18.
    m_nCaptionHeight = QKVMax(18, ::GetSystemMetrics(SM_CYCAPTION) + 1);
}

// Called from the constructor, so it can use only members that the initialiser list has set;
// m_pPaintManager is one of them.
CQKVTabPaintManager* CQKVRibbonPaintManager::CreateTabPaintManager()
{
    CQKVTabPaintManager* pTabPaintManager = new CQKVTabPaintManager();
    // The set keeps a plain pointer back to this painter and calls it while drawing, so it must
    // not be used after the painter is gone.
    pTabPaintManager->SetAppearanceSet(new CRibbonAppearanceSet(this));
    pTabPaintManager->SetLayout(qkvTabLayoutSizeToFit);
    pTabPaintManager->SetColorSet(new CRibbonColorSet());
    pTabPaintManager->m_bStaticFrame = FALSE;
    pTabPaintManager->m_bHighlightHotTab = TRUE;
    pTabPaintManager->m_nClientBorderStyle = qkvTabFrameSingleLine;
    pTabPaintManager->m_bLiteralAmpersand = FALSE;
    pTabPaintManager->m_rcTabInset.SetRect(0, 2, 0, 2);
    pTabPaintManager->m_rcContentSpacing.SetRect(4, 0, 4, 0);
    pTabPaintManager->m_nExtraTabLength = 21;
    pTabPaintManager->m_bTrailingEllipsis = FALSE;
    pTabPaintManager->m_bShowFocusRect = FALSE;
    pTabPaintManager->m_bClearTypeFonts = m_pPaintManager ? m_pPaintManager->m_bClearTypeTextQuality : FALSE;
    pTabPaintManager->m_bClipRowsToHeader = FALSE;
    // The ribbon fills its tab row itself; the tab paint manager draws the tabs only.
    pTabPaintManager->m_bPaintBackground = FALSE;
    return pTabPaintManager;
}

// ---------------------------------------------------------------------------------------------------------------
// Image helpers

CQKVOffice2007Image* CQKVRibbonPaintManager::GetImage(LPCTSTR lpszImage) const
{
    // May return null for a picture that the style lacks; the callers test for it and leave that
    // part undrawn or take another picture.
    return QKVGetOffice2007Images()->GetImage(lpszImage);
}

// Draws one state of a named picture into rcDest. FALSE means that the picture is missing and
// nothing was drawn, which some callers use to fall back on another.
BOOL CQKVRibbonPaintManager::DrawImage(CDC* pDC, LPCTSTR lpszImage, CRect rcDest, int nState, int nCount,
                                       CRect rcMargins, COLORREF clrKey, BOOL bMirror)
{
    CQKVOffice2007Image* pImage = GetImage(lpszImage);
    if (!pImage)
        return FALSE;
    // The flag stays on the image object after the call, so it is written each time, also when
    // FALSE.
    pImage->m_bMirrorRTL = bMirror;
    // States count from 0, so nState must be below nCount.
    CRect rcSrc = pImage->GetSourceRect(nState, nCount);
    // A key of -1 means that the picture has no transparent colour.
    if (clrKey == (COLORREF)-1)
        pImage->DrawImage(pDC, rcDest, rcSrc, rcMargins);
    else
        pImage->DrawImageTransparent(pDC, rcDest, rcSrc, rcMargins, clrKey);
    return TRUE;
}

// Like DrawImage, but always with the key colour. Callers pass bAlpha as TRUE for a control on
// glass.
BOOL CQKVRibbonPaintManager::DrawImageAlpha(CDC* pDC, LPCTSTR lpszImage, CRect rcDest, int nState, int nCount,
                                            CRect rcMargins, BOOL bAlpha)
{
    CQKVOffice2007Image* pImage = GetImage(lpszImage);
    if (!pImage)
        return FALSE;
    pImage->DrawImageTransparentAlpha(pDC, rcDest, pImage->GetSourceRect(nState, nCount), rcMargins, kKeyColor,
                                      bAlpha);
    return TRUE;
}

// Colour 3 gives "CONTEXTTABGREENCLIENT". No tab, or one without a colour, gives the plain groups
// picture.
CString CQKVRibbonPaintManager::GetGroupsAreaImage(CQKVRibbonTab* pTab) const
{
    if (pTab && pTab->GetContextColor() != 0)
        return FormatString(_T("CONTEXTTAB%sCLIENT"), GetContextColorName(pTab->GetContextColor()));
    return _T("RIBBONGROUPS");
}

// ---------------------------------------------------------------------------------------------------------------
// Backgrounds

void CQKVRibbonPaintManager::FillRibbonBar(CDC* pDC, CQKVRibbonBar* pRibbonBar)
{
    CRect rc;
    pRibbonBar->GetClientRect(&rc);
    // The caption row is left alone when the ribbon stands in for the frame's caption, as it is
    // painted by other methods.
    if (pRibbonBar->IsFrameThemeEnabled())
        rc.top += m_nCaptionHeight;
    // The tab row and the rest are filled one after the other. With a client height of 140, a
    // caption of 24 and tabs of 23, the fills cover 24 to 47 and 47 to 140.
    pDC->FillSolidRect(rc.left, rc.top, rc.Width(), m_nTabHeight, m_clrRibbonFace);
    pDC->FillSolidRect(rc.left, rc.top + m_nTabHeight, rc.Width(), rc.bottom - rc.top - m_nTabHeight, m_clrRibbonFace);

    if (pRibbonBar->IsQuickAccessBelowRibbon())
        DrawQuickAccessBelowFrame(pDC, pRibbonBar->GetQuickAccessRect());

    // The two edge lines close off a minimised ribbon. When groups or the quick access row lie
    // below the tabs, the bottom of the bar belongs to them.
    if (pRibbonBar->IsGroupsVisible() || pRibbonBar->IsQuickAccessBelowRibbon())
        return;
    CQKVPaintManager::HorizontalLine(pDC, rc.left, rc.bottom - 2, rc.right, m_clrMinimizedFrameEdgeShadow);
    CQKVPaintManager::HorizontalLine(pDC, rc.left, rc.bottom - 1, rc.right, m_clrMinimizedFrameEdgeHighLight);
}

void CQKVRibbonPaintManager::DrawQuickAccessBelowFrame(CDC* pDC, CRect rc)
{
    DrawImage(pDC, _T("RIBBONQUICKACCESSFRAME"), rc, 0, 1, CRect(3, 3, 3, 3), (COLORREF)-1);
}

void CQKVRibbonPaintManager::FillGroupsArea(CDC* pDC, CQKVRibbonTab* pTab, CRect rcGroups)
{
    DrawImage(pDC, GetGroupsAreaImage(pTab), rcGroups, 0, 1, CRect(8, 8, 8, 8), (COLORREF)-1);
}

void CQKVRibbonPaintManager::FillTabPopupToolBar(CDC* pDC, CQKVCommandBar* pPopupBar)
{
    CRect rc;
    pPopupBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, m_clrRibbonFace);
}

void CQKVRibbonPaintManager::FillGroupPopupToolBar(CDC* pDC, CQKVRibbonGroup* pGroup, CQKVCommandBar* pPopup)
{
    pDC->SetBkMode(TRANSPARENT);
    CRect rc;
    pPopup->GetClientRect(&rc);
    pDC->FillSolidRect(rc, RGB(191, 219, 255));
    // Pushes the outer three units of the picture out of the client area on each side, so that its
    // border is not seen: 0 to 100 becomes -3 to 103.
    rc.InflateRect(3, 3);
    DrawImage(pDC, GetGroupsAreaImage(pGroup ? pGroup->GetParentTab() : NULL), rc, 0, 1, CRect(8, 8, 8, 8),
              (COLORREF)-1);
}

void CQKVRibbonPaintManager::FillMorePopupToolBar(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    // A style without a picture for this popup gets the general popup frame.
    if (!DrawImage(pDC, _T("MOREPOPUPBARFRAME"), rc, 0, 1, CRect(4, 4, 4, 4), (COLORREF)-1))
        DrawImage(pDC, _T("POPUPBARFRAME"), rc, 0, 1, CRect(4, 4, 4, 4), (COLORREF)-1);
}

void CQKVRibbonPaintManager::FillSystemPopupBar(CDC* pDC, CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    // Without the menu's own picture, the button and the column are left out as well.
    if (!DrawImage(pDC, _T("RIBBONSYSTEMMENU"), rc, 0, 1, pBar->GetBorders(), (COLORREF)-1))
        return;
    DrawSystemButtonOverMenu(pDC, pBar);
    // Comes after the frame picture, which would otherwise cover the column.
    FillFirstColumnBreak(pDC, pBar, QKVGetOffice2007Images()->GetImageColor(_T("Ribbon"), _T("RecentFileListBackground")));
}

void CQKVRibbonPaintManager::DrawSystemButtonOverMenu(CDC* pDC, CQKVCommandBar* pBar)
{
    // The menu's top border lies behind the lower part of the round button: the button is drawn again there.
    CQKVPopupBar* pPopup = dynamic_cast<CQKVPopupBar*>(pBar);
    // Each step may give null: the bar must be a popup, opened by the system button, whose parent
    // is a ribbon. Any other popup is left alone.
    CQKVRibbonControlSystemButton* pButton =
        pPopup ? dynamic_cast<CQKVRibbonControlSystemButton*>(pPopup->GetControlPopup()) : NULL;
    CQKVRibbonBar* pRibbonBar = pButton ? dynamic_cast<CQKVRibbonBar*>(pButton->GetParent()) : NULL;
    if (!pRibbonBar || !pRibbonBar->IsCaptionVisible() || !pRibbonBar->GetSafeHwnd() || !pBar->GetSafeHwnd())
        return;
    CRect rcButton = pButton->GetRect(), rcClient;
    // Brings the button into the menu's coordinates by way of the screen. Its top is negative when
    // the button begins above the menu, which DrawSystemButton allows for.
    pRibbonBar->ClientToScreen(&rcButton);
    pBar->ScreenToClient(&rcButton);
    pBar->GetClientRect(&rcClient);
    CRect rcMeet;
    if (rcMeet.IntersectRect(rcButton, rcClient))
        DrawSystemButton(pDC, pButton, rcButton);
}

void CQKVRibbonPaintManager::FillFirstColumnBreak(CDC* pDC, CQKVCommandBar* pBar, COLORREF clr)
{
    for (int i = 0; i < pBar->GetControlCount(); i++)
    {
        CQKVControl* pControl = pBar->GetControl(i);
        // The first wrapped control after the start marks the break between the columns. A wrap on
        // control 0 separates nothing, and later wraps are ignored.
        if (pControl->GetWrap() && i > 0)
        {
            pDC->FillSolidRect(pControl->GetRowRect(), clr);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Groups

void CQKVRibbonPaintManager::DrawGroup(CDC* pDC, CQKVRibbonGroup* pGroup)
{
    // A collapsed group is shown by its popup button, drawn in DrawGroupPopupButton.
    if (pGroup->IsReduced())
        return;
    CRect rcGroup = pGroup->GetRect();
    // Group and caption share an edge: with a bottom of 90 and a caption height of 17, the client
    // part ends at 73 and the caption takes 73 to 90.
    CRect rcClient(rcGroup.left, rcGroup.top, rcGroup.right, rcGroup.bottom - m_nGroupCaptionHeight);
    CRect rcCaption(rcGroup.left, rcGroup.bottom - m_nGroupCaptionHeight, rcGroup.right, rcGroup.bottom);
    CQKVRibbonTab* pTab = pGroup->GetParentTab();
    BOOL bContext = pTab && pTab->GetContextColor() != 0;
    int nState = pGroup->IsHighlighted() ? 1 : 0;
    // These pictures are the same for each context colour, unlike those of the groups area and the
    // popup button.
    DrawImage(pDC, bContext ? _T("CONTEXTTABGROUPCLIENT") : _T("RIBBONGROUPCLIENT"), rcClient, nState, 2,
              CRect(5, 5, 5, 5), (COLORREF)-1);
    DrawImage(pDC, bContext ? _T("CONTEXTTABGROUPCAPTION") : _T("RIBBONGROUPCAPTION"), rcCaption, nState, 2,
              CRect(5, 5, 5, 5), (COLORREF)-1);
    DrawGroupCaptionText(pDC, pGroup, rcCaption);
}

void CQKVRibbonPaintManager::DrawGroupCaptionText(CDC* pDC, CQKVRibbonGroup* pGroup, CRect rcCaption)
{
    CRect rcText = rcCaption;
    rcText.OffsetRect(0, -1);
    // Keeps the text clear of the option button, so the caption is centred in what is left and not
    // in the whole group.
    if (pGroup->IsShowOptionButton())
        rcText.right -= m_nGroupCaptionHeight + 1;
    rcText.DeflateRect(2, 2);
    CQKVFontDC font(pDC, &m_fontRibbon, m_clrGroupCaptionText);
    pDC->SetBkMode(TRANSPARENT);
    // The markers are taken out, and DT_NOPREFIX below makes an ampersand that remains show as
    // itself.
    CString strCaption = CQKVPaintManager::StripMnemonics(pGroup->GetCaption());
    pDC->DrawText(strCaption, rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Returns the same size whether it draws or not, so it can be called to measure with bDraw FALSE.
CSize CQKVRibbonPaintManager::DrawGroupOptionButton(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    if (bDraw)
    {
        int nState = pControl->GetPressed() ? 2 : pControl->GetSelected() ? 1 : 0;
        DrawImage(pDC, _T("RIBBONOPTIONBUTTON"), pControl->GetRect(), nState, 4, CRect(3, 2, 2, 2), kKeyColor);
    }
    return CSize(15, 14);
}

// Draws or measures a collapsed group's popup button: its face in the group's state, its icon in the
// themed icon frame and its caption beneath. The same button on the quick access toolbar is drawn as a toolbar button.
CSize CQKVRibbonPaintManager::DrawGroupPopupButton(CDC* pDC, CQKVControl* pControl, BOOL bDraw)
{
    // An open popup goes before a hot button.
    int nState = pControl->IsPopupOpen() ? 2 : pControl->GetSelected() ? 1 : 0;
    CQKVRibbonGroupControlPopup* pPopup = dynamic_cast<CQKVRibbonGroupControlPopup*>(pControl);
    CQKVRibbonGroup* pGroup = pPopup ? pPopup->GetGroup() : NULL;
    CRect rc = pControl->GetRect();

    // No group of its own, and not the popup that its group holds: this is the copy on the quick
    // access toolbar.
    if (!pControl->GetRibbonGroup() && !(pGroup && pControl == pGroup->GetControlGroupPopup()))
    {
        // The face goes under the icon, which the call below draws together with the size.
        if (bDraw)
            DrawQuickAccessGroupButtonFace(pDC, pControl, nState);
        return m_pPaintManager->DrawControlToolbarParent(pDC, pControl, bDraw);
    }

    if (bDraw)
        DrawGroupButtonFace(pDC, pControl, pGroup, nState);

    int nTextHeight = m_pPaintManager->GetTextHeight();
    // At least 42 wide: a text height of 13 gives 23 and so 42, one of 30 gives 57.
    int cx = QKVMax(42, 2 * nTextHeight - 3);
    // As high as three rows of controls: 66 with the smallest control height.
    int cy = 3 * GetControlHeight();
    CQKVFontDC font(pDC, m_pPaintManager->GetControlFont(pControl));
    int d = m_pPaintManager->GetSplitDropDownHeight();

    if (bDraw)
    {
        CQKVImageManagerIcon* pIcon = pControl->GetImage(0);
        if (pIcon)
        {
            int iw = pIcon->GetWidth(), ih = pIcon->GetHeight();
            CPoint pt(rc.CenterPoint().x - iw / 2, rc.top + 4);
            // A small icon is set into a frame and moved down from 4 to 9 to sit inside it. The
            // frame must be drawn first, or it would cover the icon.
            if (iw < 20)
            {
                DrawGroupButtonIconFrame(pDC, rc);
                pt.y = rc.top + 9;
            }
            int nEnabled = pControl->GetEnabled();
            m_pPaintManager->DrawImage(pDC, pt, CSize(iw, ih), pIcon, pControl->GetSelected(), pControl->GetPressed(),
                                       nEnabled, FALSE, pControl->IsPopupOpen());
        }
        pDC->SetTextColor(m_pPaintManager->GetControlTextColor(pControl));
        // Stands directly above the strip where an open group has its caption: a bottom of 90 and
        // a caption height of 17 put the text's lower edge at 71.
        CRect rcCaption(rc.left, rc.bottom - m_nGroupCaptionHeight - 2 - d, rc.right, rc.bottom - m_nGroupCaptionHeight - 2);
        m_pPaintManager->DrawLargeButtonCaption(pDC, pControl, rcCaption, TRUE, FALSE, TRUE);
    }
    else
    {
        // Measures with an empty rectangle, so the button can widen to fit its caption.
        CSize sz = m_pPaintManager->DrawLargeButtonCaption(pDC, pControl, CRect(0, 0, 0, 0), FALSE, FALSE, TRUE);
        cx = QKVMax(cx, sz.cx + 5);
    }
    // When drawing, the width does not take the caption into account; the layout has to use the
    // size from the measuring call.
    return CSize(cx, cy);
}

void CQKVRibbonPaintManager::DrawQuickAccessGroupButtonFace(CDC* pDC, CQKVControl* pControl, int nState)
{
    DrawImageAlpha(pDC, _T("RIBBONGROUPQUICKACCESS"), pControl->GetRect(), nState, 3, CRect(2, 2, 2, 2),
                   IsControlInRibbonCaption(pControl));
}

// Colour 1 gives "CONTEXTTABBLUEGROUPBUTTON". Without a group or tab the plain button picture is
// used.
void CQKVRibbonPaintManager::DrawGroupButtonFace(CDC* pDC, CQKVControl* pControl, CQKVRibbonGroup* pGroup, int nState)
{
    CQKVRibbonTab* pTab = pGroup ? pGroup->GetParentTab() : NULL;
    CString strImage = pTab && pTab->GetContextColor() != 0
                           ? FormatString(_T("CONTEXTTAB%sGROUPBUTTON"), GetContextColorName(pTab->GetContextColor()))
                           : CString(_T("RIBBONGROUPBUTTON"));
    DrawImage(pDC, strImage, pControl->GetRect(), nState, 3, CRect(5, 5, 5, 5), (COLORREF)-1);
}

void CQKVRibbonPaintManager::DrawGroupButtonIconFrame(CDC* pDC, CRect rc)
{
    CQKVOffice2007Image* pFrame = GetImage(_T("RIBBONGROUPBUTTONICON"));
    if (!pFrame)
        return;
    int fw = pFrame->GetWidth(), fh = pFrame->GetHeight();
    // The right edge is the left edge plus the full width, so an odd width is not cut: 25 gives
    // centre - 12 to centre + 13. The frame is thus drawn in its own size.
    CRect rcFrame(rc.CenterPoint().x - fw / 2, rc.top + 2, rc.CenterPoint().x - fw / 2 + fw, rc.top + 2 + fh);
    pFrame->DrawImage(pDC, rcFrame, pFrame->GetSourceRect(0, 1), CRect(0, 0, 0, 0));
}

// ---------------------------------------------------------------------------------------------------------------
// Tabs

// A ribbon tab in the style's pictures: the plain tab picture when selected or hot (a contextual tab
// uses its colour's picture unless it is both selected and focused or hot), the separator when the tab
// is squeezed below its text, and the contextual group's separators at its first and last tab.
void CQKVRibbonPaintManager::DrawTab(CDC* pDC, CQKVRibbonTab* pTab)
{
    CRect rc = pTab->GetRect();
    CQKVTabManager* pManager = pTab->GetTabManager();
    int nPosition = m_pTabPaintManager->GetPosition();
    CQKVTabPaintManager::InflateByPosition(rc, CRect(0, 1, -1, -1), nPosition);

    BOOL bSelected, bHot, bFocused;
    GetTabState(pTab, bSelected, bHot, bFocused);
    BOOL bPressed = pManager && pManager->GetPressedItem() == pTab;

    if (bSelected || bHot)
    {
        if (pTab->GetContextColor() == 0 || (bSelected && (bFocused || bHot)))
        {
            // The strongest state wins: 5 selected with focus, 4 selected and hot, 3 selected, 2
            // pressed, 1 hot. State 0 is not used, as a tab at rest has no picture.
            int nState = bSelected && bFocused ? 5 : bSelected && bHot ? 4 : bSelected ? 3 : bPressed ? 2 : 1;
            DrawImage(pDC, _T("RIBBONTAB"), rc, nState, 6, CRect(5, 5, 5, 5), kKeyColor);
        }
        else
        {
            // Colour 4 gives "CONTEXTTABRED". This picture has five states and no key colour, and
            // pressed is not told from hot.
            DrawImage(pDC, FormatString(_T("CONTEXTTAB%s"), GetContextColorName(pTab->GetContextColor())), rc,
                      bSelected ? 3 : 1, 5, CRect(5, 5, 5, 5), (COLORREF)-1);
        }
    }

    // A tab 40 long whose content needs 55 gets a line one unit wide just beyond its right edge,
    // to part it from the next tab.
    if (pTab->GetButtonLength() < pTab->GetContentLength())
        DrawImage(pDC, _T("RIBBONTABSEPARATOR"), CRect(rc.right, rc.top, rc.right + 1, rc.bottom), 0, 1,
                  CRect(0, 0, 0, 0), (COLORREF)-1);

    CQKVRibbonTabContextHeader* pHeader = pTab->GetContextHeader();
    if (pTab->GetContextColor() != 0 && pHeader)
    {
        if (pHeader->m_pFirstTab == pTab)
            DrawImage(pDC, _T("CONTEXTTABSEPARATOR"), CRect(rc.left, rc.top, rc.left + 1, rc.bottom - 1), 0, 1,
                      CRect(0, 0, 0, 0), (COLORREF)-1);
        // Not an else, because a context with a single tab has it as both first and last and needs
        // both lines.
        if (pHeader->m_pLastTab == pTab)
            DrawImage(pDC, _T("CONTEXTTABSEPARATOR"), CRect(rc.right, rc.top, rc.right + 1, rc.bottom - 1), 0, 1,
                      CRect(0, 0, 0, 0), (COLORREF)-1);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Caption row

void CQKVRibbonPaintManager::DrawQuickAccessArea(CDC* pDC, CQKVRibbonBar* pRibbonBar, CRect rc, BOOL bAllowDwm)
{
    // Applies to the toolbar in the caption only; the one below the ribbon has its frame drawn by
    // FillRibbonBar.
    if (pRibbonBar->IsQuickAccessBelowRibbon() || !pRibbonBar->IsQuickAccessVisible())
        return;
    CQKVRibbonQuickAccessControls* pQuickAccess = pRibbonBar->GetQuickAccessControls();
    // Without visible controls the picture would stand there empty.
    if (pQuickAccess->GetVisibleCount(FALSE) == 0)
        return;
    // The glass picture needs both the caller's consent and a rectangle that lies in a composed
    // caption.
    LPCTSTR lpszImage = bAllowDwm && IsRectInRibbonCaption(pRibbonBar, &rc) ? _T("RIBBONQUICKACCESSAREADWM")
                                                                             : _T("RIBBONQUICKACCESSAREA");
    DrawImage(pDC, lpszImage, rc, 0, 1, CRect(16, 3, 16, 3), (COLORREF)-1, TRUE);
}

// The frame's caption when the ribbon draws it: black under desktop composition (so the glass shows
// through), else the style's left, centre and right caption pictures in the active or inactive state;
// then the quick access area and the caption's icon, headers and title.
void CQKVRibbonPaintManager::DrawFrameCaption(CDC* pDC, CQKVRibbonBar* pRibbonBar, BOOL bActive)
{
    CRect rc = pRibbonBar->GetCaptionRect();
    if (pRibbonBar->IsDwmEnabled())
    {
        // On glass, black with zero alpha is what the desktop treats as fully transparent.
        pDC->FillSolidRect(rc, RGB(0, 0, 0));
    }
    else
    {
        CQKVOffice2007Image* pLeft = GetImage(_T("FRAMETOPLEFT"));
        // A style without this piece has no caption pictures to offer, so the title and headers
        // are left out too.
        if (!pLeft)
            return;
        CQKVOffice2007Image* pRight = GetImage(_T("FRAMETOPRIGHT"));
        int nState = bActive ? 0 : 1;
        CRect rcLeft(rc.left, rc.top, rc.left + pLeft->GetWidth(), rc.bottom);
        pLeft->DrawImageTransparent(pDC, rcLeft, pLeft->GetSourceRect(nState, 2), CRect(0, 5, 0, 3), kKeyColor);
        // Without a right piece the centre runs on to the edge.
        int nRight = rc.right;
        if (pRight)
        {
            CRect rcRight(rc.right - pRight->GetWidth(), rc.top, rc.right, rc.bottom);
            pRight->DrawImage(pDC, rcRight, pRight->GetSourceRect(nState, 2), CRect(0, 5, 0, 3));
            nRight = rcRight.left;
        }
        // Fills the gap between the two end pieces, so it can only be placed once both widths are
        // known.
        DrawImage(pDC, _T("FRAMETOPCENTER"), CRect(rcLeft.right, rc.top, nRight, rc.bottom), nState, 2,
                  CRect(0, 5, 0, 3), (COLORREF)-1);
    }

    // The picture begins 15 left of the controls and 2 below their top, and takes the stored
    // height rather than that of the rectangle.
    CRect qa = pRibbonBar->GetQuickAccessRect();
    DrawQuickAccessArea(pDC, pRibbonBar,
                        CRect(qa.left - 15, qa.top + 2, qa.right, qa.top + 2 + pRibbonBar->GetStoredQuickAccessHeight()),
                        TRUE);
    // Comes last, as the background would cover the icon, headers and title.
    DrawFrameCaptionDetails(pDC, pRibbonBar, bActive);
}

// What the ribbon draws in the frame's caption besides the background: the window's small icon when there
// is no system button, the contextual tab headers, and the title centred in the room left (lower when
// maximised, with the glass text API when the desktop composes the frame).
void CQKVRibbonPaintManager::DrawFrameCaptionDetails(CDC* pDC, CQKVRibbonBar* pRibbonBar, BOOL bActive)
{
    CRect rc = pRibbonBar->GetCaptionRect();
    CWnd* pSite = pRibbonBar->GetSite();
    // The system button stands where the icon would go, so the icon is drawn only in its absence.
    if (!pRibbonBar->GetSystemButton() && pSite)
    {
        HICON hIcon = CQKVFramePaintManager::GetFrameSmallIcon(pSite);
        if (hIcon)
        {
            int cx = ::GetSystemMetrics(SM_CXSMICON), cy = ::GetSystemMetrics(SM_CYSMICON);
            ::DrawIconEx(pDC->GetSafeHdc(), rc.left + 10, (rc.bottom - cy - rc.top) / 2, hIcon, cx, cy, 0, NULL,
                         DI_NORMAL);
        }
    }

    if (pRibbonBar->GetContextHeaderCount() > 0)
        DrawContextHeaders(pDC, pRibbonBar, pRibbonBar->GetContextHeaders());

    // The title and the maximised state come from the site window, so nothing more can be drawn
    // without it.
    if (!pSite)
        return;
    CQKVFramePaintManager* pFrame = m_pPaintManager->GetFramePaintManager();
    CString strTitle;
    pSite->GetWindowText(strTitle);
    CRect t = pRibbonBar->GetCaptionTextRect();
    int nTextWidth = 0;
    {
        // The block ends the font guard before the text is drawn, since the methods called below
        // choose their own font.
        CQKVFontDC font(pDC, pFrame ? pFrame->GetCaptionFont() : NULL);
        nTextWidth = pDC->GetTextExtent(strTitle).cx;
    }
    // A text of 100 in a room of 400 moves in by 150. One wider than the room starts at the left
    // edge and is shortened at its end.
    t.left += QKVMax(0, (t.Width() - nTextWidth) / 2);
    // Moves the title down by half the frame border: 8 gives 4.
    if (pSite->GetStyle() & WS_MAXIMIZE)
        t.top += (pRibbonBar->GetFrameHook() ? pRibbonBar->GetFrameHook()->GetFrameBorder() : 0) / 2;
    if (pRibbonBar->IsDwmEnabled())
        DrawDwmCaptionText(pDC, t, strTitle, pSite, bActive);
    else if (pFrame)
        pFrame->DrawCaptionText(pDC, t, pSite, bActive);
}

// The caption as drawn inside the bar. It always takes the first of the two states, so it does not
// change with the window's activation, and draws neither icon nor title.
void CQKVRibbonPaintManager::DrawCaptionBar(CDC* pDC, CQKVRibbonBar* pRibbonBar)
{
    CRect rc = pRibbonBar->GetCaptionRect();
    rc.top -= 1;
    DrawImage(pDC, _T("FRAMETOPCENTER"), rc, 0, 2, CRect(0, 5, 0, 3), (COLORREF)-1);
    CRect qa = pRibbonBar->GetQuickAccessRect();
    // FALSE keeps the ordinary picture here even when the area would count as glass.
    DrawQuickAccessArea(pDC, pRibbonBar, CRect(qa.left - 15, 0, qa.right, pRibbonBar->GetStoredQuickAccessHeight()),
                        FALSE);
    if (pRibbonBar->GetContextHeaderCount() > 0)
        DrawContextHeaders(pDC, pRibbonBar, pRibbonBar->GetContextHeaders());
}

void CQKVRibbonPaintManager::DrawContextHeaders(
    CDC* pDC, CQKVRibbonBar* pRibbonBar, const CArray<CQKVRibbonTabContextHeader*, CQKVRibbonTabContextHeader*>& arrHeaders)
{
    if (arrHeaders.GetSize() == 0)
        return;
    // The headers use the font and normal text colour of the tabs below them.
    CQKVFontDC font(pDC, m_pTabPaintManager->GetFont(), m_pTabPaintManager->GetColorSet()->m_clrTabText);
    pDC->SetBkMode(TRANSPARENT);
    CQKVOffice2007FrameHook* pFrameHook = pRibbonBar->GetFrameHook();
    for (int i = 0; i < arrHeaders.GetSize(); i++)
    {
        CQKVRibbonTabContextHeader* pHeader = arrHeaders[i];
        CQKVOffice2007Image* pImage =
            GetImage(FormatString(_T("ContextTab%sHeader"), GetContextColorName(pHeader->m_nColor)));
        // Ends the loop, so the headers after this one are left out too.
        if (!pImage)
            return;
        pImage->DrawImage(pDC, pHeader->m_rcHeader, pImage->GetSourceRect(0, 1), CRect(1, 1, 1, 1));
        CRect rcText = pHeader->m_rcHeader;
        rcText.left += 6;
        // Moves the text down by the frame border less 2: a border of 8 gives 6.
        rcText.top += (pFrameHook ? pFrameHook->GetFrameBorder() : 0) - 2;
        // Plain GDI text writes no alpha and would look washed out on glass, so a composed caption
        // needs the glass text method.
        if (pRibbonBar->IsDwmEnabled())
            DrawDwmCaptionText(pDC, rcText, pHeader->m_strCaption, pRibbonBar->GetSite(),
                               pFrameHook ? pFrameHook->IsActive() : TRUE);
        else
            pDC->DrawText(pHeader->m_strCaption, rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

// Caption text on a composited caption: plain white over a maximised frame (the glass there is dark), plain
// black without a visual style, else black text with the style's glow through a paint buffer, which keeps it
// readable on any glass colour.
void CQKVRibbonPaintManager::DrawDwmCaptionText(CDC* pDC, CRect rc, CString strText, CWnd* pSite, BOOL bActive)
{
    const UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    pDC->SetBkMode(TRANSPARENT);
    CQKVFramePaintManager* pFrame = m_pPaintManager->GetFramePaintManager();
    // This font is also the one handed on to the paint buffer further down, so it must be selected
    // before that.
    CQKVFontDC font(pDC, pFrame ? pFrame->GetCaptionFont() : NULL);
    if (pSite && (pSite->GetStyle() & WS_MAXIMIZE))
    {
        pDC->SetTextColor(RGB(255, 255, 255));
        pDC->DrawText(strText, rc, nFormat);
        return;
    }
    CQKVWinThemeWrapper theme;
    theme.OpenThemeData(pSite ? pSite->GetSafeHwnd() : NULL, L"WINDOW");
    pDC->SetTextColor(RGB(0, 0, 0));
    if (!theme.IsAppThemed())
    {
        pDC->DrawText(strText, rc, nFormat);
        return;
    }
    CRect rcBuffer = rc;
    // Gives the glow 5 more on the left and right: text from 100 to 200 gets a buffer from 95 to
    // 205.
    rcBuffer.InflateRect(5, 0);
    HDC hdcPaint = NULL;
    // DTT_COMPOSITED text needs a top-down bitmap with alpha, which this buffer format supplies.
    HPAINTBUFFER hBuffer = theme.BeginBufferedPaint(pDC->GetSafeHdc(), rcBuffer, BPBF_TOPDOWNDIB, NULL, &hdcPaint);
    if (!hBuffer || !hdcPaint)
        return;
    ::BitBlt(hdcPaint, rcBuffer.left, rcBuffer.top, rcBuffer.Width(), rcBuffer.Height(), pDC->GetSafeHdc(),
             rcBuffer.left, rcBuffer.top, SRCCOPY);
    ::SetTextColor(hdcPaint, RGB(0, 0, 0));
    // The buffer has its own device context with a default font, so the caption font is taken over
    // from the target. The old font goes back in before the buffer is ended.
    HGDIOBJ hOldFont = ::SelectObject(hdcPaint, ::GetCurrentObject(pDC->GetSafeHdc(), OBJ_FONT));
    // Sets the size member that the theme API checks; the other members start at zero and count
    // only if a flag names them.
    DTTOPTS opts = {sizeof(DTTOPTS)};
    opts.dwFlags = DTT_COMPOSITED | DTT_GLOWSIZE;
    opts.iGlowSize = 8;
    // The window class's caption part, in its active or inactive state.
    theme.DrawThemeTextEx(hdcPaint, 1, bActive ? 1 : 2, strText, strText.GetLength(), nFormat, rc, &opts);
    ::SelectObject(hdcPaint, hOldFont);
    // TRUE copies the finished buffer to the target. The call also frees the buffer, so it must
    // follow each successful begin.
    theme.EndBufferedPaint(hBuffer, TRUE);
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons

void CQKVRibbonPaintManager::DrawSystemButton(CDC* pDC, CQKVControl* pControl, CRect rc)
{
    // Buttons that do not have the round shape are finished here.
    if (DrawSystemButtonFallback(pDC, pControl, rc))
        return;
    int s = SystemButtonState(pControl);
    CQKVOffice2007Image* pImage = NULL;
    // The large picture needs more than 54 both ways. A style that lacks it uses the normal one.
    if (rc.Width() > 54 && rc.Height() > 54)
        pImage = GetImage(_T("FRAMESYSTEMBUTTON52"));
    if (!pImage)
        pImage = GetImage(_T("FRAMESYSTEMBUTTON"));
    if (!pImage)
        return;
    int nOffset = 0;
    // A button that begins above the bar is moved to 0 and the shift added back later, because
    // halving a negative sum rounds the other way. From -31 to 20 the centre would be -5; moved to
    // 0 to 51 it is 25 - 31 = -6.
    if (rc.top < 0)
    {
        nOffset = rc.top;
        rc.OffsetRect(0, -rc.top);
    }
    // Turns the values 0, 2 and 4 of SystemButtonState into the places 0, 1 and 2 in the picture.
    int nState = s == 4 ? 2 : s == 2 ? 1 : 0;
    CRect rcSrc = pImage->GetSourceRect(nState, 3);
    // Centred in its own size and not stretched to the button.
    CRect rcDest(CPoint(rc.CenterPoint().x - rcSrc.Width() / 2, rc.CenterPoint().y - rcSrc.Height() / 2 + nOffset),
                 rcSrc.Size());
    pImage->DrawImage(pDC, rcDest, rcSrc, CRect(0, 0, 0, 0));
    // The icon lies over the button and takes the same shift.
    DrawSystemButtonIcon(pDC, pControl, rc, nOffset);
}

// TRUE means that the button has been drawn and the caller has nothing left to do.
BOOL CQKVRibbonPaintManager::DrawSystemButtonFallback(CDC* pDC, CQKVControl* pControl, CRect rc)
{
    CQKVRibbonBar* pRibbonBar = dynamic_cast<CQKVRibbonBar*>(pControl->GetParent());
    // Without a ribbon caption or tabs there is no room for a round button, so it becomes an
    // ordinary toolbar button.
    if (!pRibbonBar || !pRibbonBar->IsCaptionVisible() || !pRibbonBar->IsTabsVisible())
    {
        m_pPaintManager->DrawControlToolbarParent(pDC, pControl, TRUE);
        return TRUE;
    }
    CQKVImageManagerIcon* pIcon = pControl->GetImage(32);
    // An image wider than 32 stands for the whole button, so no button picture is put behind it.
    if (pIcon && pIcon->GetWidth() > 32)
    {
        CPoint pt(rc.CenterPoint().x - pIcon->GetWidth() / 2, rc.CenterPoint().y - pIcon->GetHeight() / 2);
        DrawSystemButtonImage(pDC, pControl, pIcon, pt);
        return TRUE;
    }
    return FALSE;
}

// The values are also handed to the icon to pick its image, so they cannot be renumbered for the
// button picture alone.
int CQKVRibbonPaintManager::SystemButtonState(CQKVControl* pControl)
{
    return pControl->IsPopupOpen() ? 4 : pControl->GetSelected() ? 2 : 0;
}

void CQKVRibbonPaintManager::DrawSystemButtonImage(CDC* pDC, CQKVControl* pControl, CQKVImageManagerIcon* pIcon,
                                                   CPoint pt)
{
    // In a caption on glass the icon is blended, so that it keeps its alpha there.
    pIcon->m_bDrawComposited = pControl->IsInRibbonCaption();
    pIcon->Draw(pDC, pt, pIcon->GetIconForState(SystemButtonState(pControl)), pIcon->GetWidth(), pIcon->GetHeight());
    // The icon object outlives this call and may be drawn off the glass next time, so the flag
    // does not stay on.
    pIcon->m_bDrawComposited = FALSE;
}

void CQKVRibbonPaintManager::DrawSystemButtonIcon(CDC* pDC, CQKVControl* pControl, CRect rc, int nOffset)
{
    CQKVRibbonBar* pRibbonBar = dynamic_cast<CQKVRibbonBar*>(pControl->GetParent());
    CQKVImageManagerIcon* pIcon = pControl->GetImage(32);
    if (pIcon)
    {
        // The added 1 rounds an odd gap up: an icon 32 high in a button from 0 to 45 starts at 7
        // and not at 6.
        CPoint pt(rc.CenterPoint().x - pIcon->GetWidth() / 2,
                  (rc.top + rc.bottom - pIcon->GetHeight() + 1) / 2 + nOffset);
        DrawSystemButtonImage(pDC, pControl, pIcon, pt);
    }
    else if (CWnd* pSite = pRibbonBar ? pRibbonBar->GetSite() : NULL)
    {
        // Without an image of its own, the button shows the large icon of the frame window.
        HICON hIcon = CQKVFramePaintManager::GetFrameLargeIcon(pSite);
        if (hIcon)
            ::DrawIconEx(pDC->GetSafeHdc(), (rc.left + rc.right - 33) / 2, (rc.top + rc.bottom - 31) / 2 + nOffset,
                         hIcon, 32, 32, 0, NULL, DI_NORMAL);
    }
}

void CQKVRibbonPaintManager::DrawQuickAccessCustomizeButton(CDC* pDC, CQKVControl* pControl)
{
    // An open menu looks pressed and goes before hot. The picture holds four states, of which the
    // first three are used.
    int nState = pControl->IsPopupOpen() ? 2 : pControl->GetSelected() ? 1 : 0;
    DrawImageAlpha(pDC, _T("RIBBONQUICKACCESSBUTTON"), pControl->GetRect(), nState, 4, CRect(2, 2, 2, 2),
                   IsControlInRibbonCaption(pControl));
}

void CQKVRibbonPaintManager::DrawQuickAccessMoreButton(CDC* pDC, CQKVControl* pControl)
{
    int nState = pControl->IsPopupOpen() ? 2 : pControl->GetSelected() ? 1 : 0;
    DrawImageAlpha(pDC, _T("RIBBONQUICKACCESSMORE"), pControl->GetRect(), nState, 4, CRect(2, 2, 2, 2),
                   IsControlInRibbonCaption(pControl));
}

void CQKVRibbonPaintManager::DrawGroupsScrollButton(CDC* pDC, CQKVControl* pControl, BOOL bScrollLeft)
{
    int nState = pControl->GetPressed() ? 2 : pControl->GetSelected() ? 1 : 0;
    CRect rc = pControl->GetRect();
    // TRUE lets the button's picture be mirrored for a right to left layout. Without the picture
    // the arrow is left out as well.
    if (!DrawImage(pDC, bScrollLeft ? _T("RIBBONGROUPSSCROLLLEFT") : _T("RIBBONGROUPSSCROLLRIGHT"), rc, nState, 3,
                   CRect(4, 6, 3, 6), kKeyColor, TRUE))
        return;
    CQKVOffice2007Image* pGlyph = GetImage(bScrollLeft ? _T("RIBBONGROUPSSCROLLLEFTGLYPH") : _T("RIBBONGROUPSSCROLLRIGHTGLYPH"));
    if (!pGlyph)
        return;
    // The arrow takes the same state as the button and is centred in its own size.
    CRect rcSrc = pGlyph->GetSourceRect(nState, 3);
    CRect rcDest(CPoint(rc.CenterPoint().x - rcSrc.Width() / 2, rc.CenterPoint().y - rcSrc.Height() / 2), rcSrc.Size());
    pGlyph->DrawImageTransparent(pDC, rcDest, rcSrc, CRect(0, 0, 0, 0), kKeyColor);
}

void CQKVRibbonPaintManager::DrawSystemPopupBarButton(CDC* pDC, CQKVControl* pControl)
{
    DrawImage(pDC, _T("RIBBONSYSTEMMENUBUTTON"), pControl->GetRect(), pControl->GetSelected() ? 1 : 0, 2,
              CRect(2, 2, 2, 2), kKeyColor);
    // Icon and text go over the highlight picture.
    m_pPaintManager->DrawControlToolbarParent(pDC, pControl, TRUE);
}

// Tells whether a control begins or ends a joined strip, going by group starts and line wraps. A
// single control on its line is both.
void CQKVRibbonPaintManager::GetGroupedPosition(CQKVControl* pControl, BOOL& bFirst, BOOL& bLast)
{
    bFirst = pControl->GetBeginGroup() || pControl->GetWrap();
    bLast = TRUE;
    CQKVControls* pControls = pControl->GetControls();
    if (pControls)
    {
        int nNext = pControls->GetNext(pControl->GetIndex(), +1);
        CQKVControl* pNext = pControls->GetAt(nNext);
        // The search for the next control can come round to the start; an index that is not higher
        // than this one therefore means that nothing follows.
        bLast = !pNext || nNext <= pControl->GetIndex() || pNext->GetBeginGroup() || pNext->GetWrap();
    }
}

// In a group with grouped controls, a small button is drawn as a piece of one joined strip: the left,
// centre, right or single picture by its place among its neighbours, in the state row for disabled, hot,
// pressed, checked or open. FALSE when the control is not drawn so (the caller then draws it normally).
BOOL CQKVRibbonPaintManager::DrawGroupedControlEntry(CDC* pDC, CQKVControl* pControl)
{
    // The cast is not checked, so GetRibbonGroup must return either null or a CQKVRibbonGroup.
    CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pControl->GetRibbonGroup();
    if (!pGroup || !pGroup->IsControlsGrouping() || pControl->GetStyle() == qkvStyleIconAboveCaption)
        return FALSE;

    BOOL bFirst, bLast;
    GetGroupedPosition(pControl, bFirst, bLast);
    LPCTSTR lpszImage = bFirst && bLast ? _T("TOOLBARBUTTONSSPECIALSINGLE")
                        : bFirst        ? _T("TOOLBARBUTTONSSPECIALLEFT")
                        : bLast         ? _T("TOOLBARBUTTONSSPECIALRIGHT")
                                        : _T("TOOLBARBUTTONSSPECIALCENTER");
    CQKVOffice2007Image* pImage = GetImage(lpszImage);
    if (!pImage)
        return FALSE;

    BOOL bEnabled = pControl->GetEnabled();
    // Only a plain check counts; any other check value is drawn as unchecked.
    BOOL bChecked = pControl->GetChecked() == 1;
    int nSelected = pControl->GetSelected(), nPressed = pControl->GetPressed();
    int nState;
    // The order of the tests decides. Disabled comes first and shows only a keyboard selection,
    // then open, then checked, so that a checked button being pressed falls through to the pressed
    // states.
    if (!bEnabled)
        nState = CQKVControl::IsKeyboardSelected(nSelected) ? 1 : 0;
    else if (pControl->IsPopupOpen())
        nState = 3;
    else if (bChecked && !nPressed)
        nState = nSelected ? 4 : 3;
    else if (CQKVControl::IsKeyboardSelected(nPressed))
        nState = 2;
    else if (nSelected && nPressed)
        nState = 2;
    else if (nSelected || nPressed)
        nState = 1;
    else
        nState = 0;
    // Each state is a cell of 22 by 22, one below the other: state 3 is cut from 66 to 88.
    CRect rcSrc(0, nState * 22, 22, nState * 22 + 22);
    pImage->DrawImageTransparent(pDC, pControl->GetRect(), rcSrc, CRect(2, 2, 2, 2), kKeyColor);
    return TRUE;
}

// FALSE leaves the frame to the caller; TRUE means that nothing more is to be drawn for it.
BOOL CQKVRibbonPaintManager::DrawGroupedSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rc)
{
    // The joined split segments belong to the ribbon look; every other look keeps its own split frame.
    CQKVRibbonGroup* pGroup = (CQKVRibbonGroup*)pControl->GetRibbonGroup();
    if (!pGroup || !pGroup->IsControlsGrouping() || !dynamic_cast<CQKVRibbonTheme*>(m_pPaintManager))
        return FALSE;
    BOOL bFirst, bLast;
    GetGroupedPosition(pControl, bFirst, bLast);
    // The command half looks at the left neighbour and the arrow half at the right one, so each
    // takes its own end or middle piece.
    CQKVOffice2007Image* pCommand =
        GetImage(bFirst ? _T("TOOLBARBUTTONSSPECIALSPLITLEFT") : _T("TOOLBARBUTTONSSPECIALSPLITCENTER"));
    CQKVOffice2007Image* pDropDown = GetImage(bLast ? _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNRIGHT")
                                                    : _T("TOOLBARBUTTONSSPECIALSPLITDROPDOWNCENTER"));
    // A style without the joined segments leaves the frame undrawn, as any missing image leaves its part.
    if (!pCommand || !pDropDown)
        return TRUE;
    int S = pControl->GetSelected(), P = pControl->GetPressed(), E = pControl->GetEnabled(),
        C = pControl->GetChecked();
    BOOL U = pControl->IsPopupOpen();
    pDC->SetBkMode(TRANSPARENT);
    CRect rcCommand = rc, rcDropDown = rc;
    // The halves share an edge: a button from 0 to 40 with an arrow part of 12 is split at 28.
    rcCommand.right = rcDropDown.left = rc.right - m_pPaintManager->m_nSplitButtonDropDownWidth;
    // The joined segments have an idle look of their own before the states of the free-standing images.
    int r = CQKVRibbonTheme::GetSplitCommandState(S, P, E, C, U) + 1;
    int w = CQKVRibbonTheme::GetSplitDropDownState(S, P, E, C, U) + 1;
    BOOL bGlass = pControl->IsInRibbonCaption();
    // The two pictures hold 7 and 6 states. With the 1 added above, the shared state functions may
    // return at most 5 for the command and 4 for the arrow.
    pCommand->DrawImageTransparentAlpha(pDC, rcCommand, pCommand->GetSourceRect(r, 7), CRect(2, 2, 2, 2), kKeyColor,
                                        bGlass);
    pDropDown->DrawImageTransparentAlpha(pDC, rcDropDown, pDropDown->GetSourceRect(w, 6), CRect(2, 2, 2, 2),
                                         kKeyColor, bGlass);
    // The arrow is centred in its half, less 1: with a right edge at 40 and a width of 12 it
    // stands at 33. An enabled value of 4 is passed on as 0.
    m_pPaintManager->DrawPopupArrow(pDC, pControl, rc.right - rcDropDown.Width() / 2 - 1, rc.CenterPoint().y, S, U,
                                    E == 4 ? 0 : E, FALSE);
    return TRUE;
}

// FALSE for a control whose parent is no ribbon bar.
BOOL CQKVRibbonPaintManager::IsQuickAccessControl(CQKVControl* pControl)
{
    CQKVRibbonBar* pRibbonBar = dynamic_cast<CQKVRibbonBar*>(pControl->GetParent());
    return pRibbonBar && pRibbonBar->IsQuickAccessControl(pControl);
}

// Goes by the class alone, so it is also TRUE for a group popup that stands on the quick access
// toolbar.
BOOL CQKVRibbonPaintManager::IsGroupPopupButton(CQKVControl* pControl)
{
    return dynamic_cast<CQKVRibbonGroupControlPopup*>(pControl) != NULL;
}
