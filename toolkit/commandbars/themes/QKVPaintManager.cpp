// The paint manager base: the global instance and the theme factory, colours, fonts, metrics and the
// drawing helpers the themes share.
#include "commandbars/themes/QKVPaintManager.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVOsVersionInfo.h"
#include "common/QKVResourceManager.h"
#include "common/QKVShadowManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/themes/QKVNativeXPTheme.h"
#include "commandbars/themes/QKVNonClientMetrics.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/frame/QKVRibbonSystemFrameTheme.h"
#include "commandbars/themes/QKVRibbonTheme.h"
#include "commandbars/themes/QKVWhidbeyTheme.h"

#include <cmath>

// Keeps one paint manager for the whole program and supplies the sizes, colours, fonts and drawing
// that themes build on. SetTheme builds a theme by number and hands it to SetCustomTheme, which
// swaps the static pointer, releases the old object and calls RefreshMetrics; GetGlobal does this
// with theme 0 on first use. RefreshMetrics loads fonts, then colours, then the values derived
// from them, and last the helper managers, so sizes and colours are not ready before it has run.
// The drawing routines that take colour indices resolve them through GetColor.
IMPLEMENT_DYNAMIC(CQKVPaintManager, CCmdTarget)

CQKVPaintManager* CQKVPaintManager::s_pInstance = NULL;
// Indexed directly by theme number. SetThemeCreator accepts 1 to 7, so entry 0 stays NULL.
CQKVPaintManager::PFNCREATETHEME CQKVPaintManager::s_pfnCreateTheme[8] = {};
CQKVPaintManager::PFNCREATERIBBONPAINTMANAGER CQKVPaintManager::s_pfnCreateRibbon = NULL;
CQKVPaintManager::PFNISCONTROLONGLASS CQKVPaintManager::s_pfnIsControlOnGlass = NULL;
UINT CQKVPaintManager::s_nMetricsGeneration = 0;

namespace
{
// Releases the global paint manager when the program ends.
struct QKVPaintManagerExit
{
    // The instance pointer is a plain static without a destructor, so it can still be read when
    // this runs during program exit.
    ~QKVPaintManagerExit() { CQKVPaintManager::Done(); }
} s_paintManagerExit;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CQKVPaintManagerFont

void CQKVPaintManagerFont::SetStandardFontIndirect(const LOGFONT* pLogFont)
{
    // A font set through SetCustomFont has cleared the flag and owns a handle, so a metrics
    // refresh leaves it alone. Without a handle the standard font is created whatever the flag
    // says.
    if (!m_bStandardFont && m_hObject)
        return;
    // The old handle has to go first, because a CFont can hold only one.
    DeleteObject();
    CreateFontIndirect(pLogFont);
    CQKVPaintManager::OnMetricsChanged();
}

// Clearing m_bStandardFont is what makes the font last: later SetStandardFontIndirect calls from
// UpdateFonts then return early.
void CQKVPaintManagerFont::SetCustomFont(const LOGFONT* pLogFont)
{
    DeleteObject();
    CreateFontIndirect(pLogFont);
    m_bStandardFont = FALSE;
    CQKVPaintManager::OnMetricsChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVPaintManager::CQKVPaintManager()
    : m_clrStatusTextColor(0), m_clrMessageBarText(0), m_bThickCheckMark(FALSE), m_bShowShadow(TRUE),
      m_bThemedStatusBar(FALSE), m_bThemedCheckBox(FALSE), m_bClearTypeTextQuality(FALSE), m_bFlatToolBar(FALSE),
      m_bFlatMenuBar(FALSE), m_nPopupBarTextPadding(4), m_bFullRowPopupHighlight(FALSE), m_bEnableAnimation(FALSE),
      m_bTightCaptionSpacing(FALSE), m_bShowLabelIconColumn(TRUE), m_bSplitLargeCaptions(TRUE),
      m_nSplitButtonDropDownWidth(11), m_nSplitButtonPopupWidth(20), m_bAutoResizeIcons(FALSE),
      m_nStatusBarMinHeight(20), m_pGalleryPaintManager(NULL), m_pSliderPaintManager(NULL),
      m_pProgressPaintManager(NULL), m_pRibbonPaintManager(NULL), m_pFramePaintManager(NULL),
      m_pfnSetLayeredWindowAttributes(NULL), m_rcStatusBarBorder(0, 0, 0, 0), m_bUseOfficeFont(FALSE),
      m_strOfficeFont(_T("Tahoma")), m_nTextHeight(0), m_nEditHeight(0), m_nFontHeight(0), m_bUseStandardFont(TRUE),
      m_bEmbossedDisabledText(TRUE), m_themeCurrent(0), m_bUseFadedIcons(FALSE), m_bUseDisabledIcons(FALSE),
      m_bIconsWithShadow(FALSE), m_bCreateDisabledIcons(FALSE), m_nAnimationSteps(10), m_nAnimationTime(100),
      m_bShowKeyboardCues(-1), m_systemTheme(qkvWinThemeSystem), m_pShadowManager(NULL)
{
    QKVGetImageManager()->RefreshAll();
    // The helpers receive this object while it is still under construction, so a virtual call they
    // made on it now would reach the base version and not the theme's override.
    m_pGalleryPaintManager = new CQKVControlGalleryPaintManager(this);
    m_pSliderPaintManager = new CQKVSliderPaintManager(this);
    m_pProgressPaintManager = new CQKVProgressPaintManager(this);
    // GetModuleHandle adds no reference, so there is nothing to free. The function is looked up at
    // run time and the pointer stays NULL where it is not found, so test it before calling.
    HMODULE hUser32 = ::GetModuleHandle(_T("USER32"));
    if (hUser32)
        m_pfnSetLayeredWindowAttributes =
            (PFNSETLAYEREDWINDOWATTRIBUTES)(void*)::GetProcAddress(hUser32, "SetLayeredWindowAttributes");
    m_pShadowManager = new CQKVShadowManager();
    OnMetricsChanged();
}

CQKVPaintManager::~CQKVPaintManager()
{
    OnMetricsChanged();
    delete m_pGalleryPaintManager;
    delete m_pSliderPaintManager;
    delete m_pProgressPaintManager;
    delete m_pFramePaintManager;
    // The shadow and ribbon managers are reference counted and are released, while the other
    // helpers belong to this object alone and are deleted.
    if (m_pShadowManager)
        m_pShadowManager->InternalRelease();
    if (m_pRibbonPaintManager)
        m_pRibbonPaintManager->InternalRelease();
    m_themeStatusBar.CloseThemeData();
    m_themeButton.CloseThemeData();
}

// ---------------------------------------------------------------------------------------------------------------
// The global instance and the theme factory

CQKVPaintManager* CQKVPaintManager::CreateTheme(int nTheme)
{
    CQKVPaintManager* pPaintManager = NULL;
    if (nTheme >= 1 && nTheme <= 7 && s_pfnCreateTheme[nTheme])
        pPaintManager = s_pfnCreateTheme[nTheme]();
    if (!pPaintManager)
    {
        switch (nTheme)
        {
        case 1: pPaintManager = new CQKVOfficeTheme(); break;
        case 2: pPaintManager = new CQKVOffice2003Theme(); break;
        case 3: pPaintManager = new CQKVNativeXPTheme(); break;
        case 4: pPaintManager = new CQKVWhidbeyTheme(); break;
        case 5: pPaintManager = new CQKVOffice2007Theme(); break;
        case 6: pPaintManager = new CQKVRibbonTheme(); break;
        case 7: pPaintManager = new CQKVVisualStudio2008Theme(); break;
        default: pPaintManager = new CQKVDefaultTheme(); break;
        }
    }
    pPaintManager->m_themeCurrent = nTheme;
    return pPaintManager;
}

// Affects only themes created afterwards, not the one installed now. Passing NULL brings back the
// built-in class, and a number outside 1 to 7 is ignored.
void CQKVPaintManager::SetThemeCreator(int nTheme, PFNCREATETHEME pfnCreate)
{
    if (nTheme >= 1 && nTheme <= 7)
        s_pfnCreateTheme[nTheme] = pfnCreate;
}

// Takes over the caller's reference: none is added here, and the object is released when another
// replaces it or Done runs. NULL is allowed and leaves no instance until the next GetGlobal
// creates theme 0.
void CQKVPaintManager::SetCustomTheme(CQKVPaintManager* pPaintManager)
{
    // Installing the manager that is already installed must not release it first.
    if (pPaintManager == s_pInstance)
        return;
    // The pointer is switched before the release and the refresh, so code that calls GetGlobal
    // during either one gets the new manager and not the one being destroyed.
    CQKVPaintManager* pOld = s_pInstance;
    s_pInstance = pPaintManager;
    if (pOld)
        pOld->InternalRelease();
    if (pPaintManager)
    {
        // 8 marks a theme supplied by the application, one past the built-in numbers. SetTheme
        // overwrites it afterwards.
        pPaintManager->m_themeCurrent = 8;
        pPaintManager->RefreshMetrics();
    }
}

void CQKVPaintManager::SetTheme(int nTheme)
{
    SetCustomTheme(CreateTheme(nTheme));
    // SetCustomTheme has just stamped the theme as 8, so the real number is put back here.
    if (s_pInstance)
        s_pInstance->m_themeCurrent = nTheme;
}

// Creates theme 0 when nothing is installed, so it can build fonts and load colours on the first
// call. Do not keep the pointer across a theme change, as SetCustomTheme releases the old object.
CQKVPaintManager* CQKVPaintManager::GetGlobal()
{
    if (!s_pInstance)
        SetTheme(0);
    return s_pInstance;
}

void CQKVPaintManager::Done()
{
    // The pointer is cleared before the release so that nothing can reach the dying object through
    // it. A GetGlobal call after this would create theme 0 again.
    CQKVPaintManager* pOld = s_pInstance;
    s_pInstance = NULL;
    if (pOld)
        pOld->InternalRelease();
}

// Creates the ribbon manager once and keeps it, so nKind counts only on the first successful call
// and later calls return the same object whatever kind they ask for. Returns NULL while no creator
// is registered in s_pfnCreateRibbon or when the creator fails.
CQKVRibbonPaintManagerBase* CQKVPaintManager::CreateRibbonPaintManagerOfKind(int nKind)
{
    if (!m_pRibbonPaintManager && s_pfnCreateRibbon)
    {
        m_pRibbonPaintManager = s_pfnCreateRibbon(this, nKind);
        if (m_pRibbonPaintManager)
            m_pRibbonPaintManager->RefreshMetrics();
    }
    return m_pRibbonPaintManager;
}

// Created on first request and refreshed at once, because the owner's RefreshMetrics may already
// have run. From then on RefreshMetrics keeps it up to date and the destructor deletes it.
CQKVFramePaintManager* CQKVPaintManager::CreateFramePaintManager()
{
    if (!m_pFramePaintManager)
    {
        m_pFramePaintManager = new CQKVRibbonSystemFrameTheme(this);
        m_pFramePaintManager->RefreshMetrics();
    }
    return m_pFramePaintManager;
}

CQKVRibbonPaintManagerBase* CQKVPaintManager::CreateRibbonPaintManager()
{
    return CreateRibbonPaintManagerOfKind(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Colours

COLORREF CQKVPaintManager::GetColor(int nIndex) const
{
    if (nIndex < 0 || nIndex >= QKV_COLOR_COUNT)
        return (COLORREF)nIndex;
    return m_arrColor[nIndex].GetColor();
}

// Both arrays must hold nCount entries; pairs with an index outside the table are skipped.
// UpdateColors writes the same standard values, so a theme has to set its colours again after each
// UpdateColors.
void CQKVPaintManager::SetColors(int nCount, const int* pIndices, const COLORREF* pColors)
{
    for (int i = 0; i < nCount; i++)
    {
        if (pIndices[i] >= 0 && pIndices[i] < QKV_COLOR_COUNT)
            m_arrColor[pIndices[i]].SetStandardValue(pColors[i]);
    }
}

// The detected setting reports what the colour manager finds, the system setting does the same
// unless Luna colours are disabled, which gives classic, and any other setting is returned as it
// is.
int CQKVPaintManager::GetCurrentSystemTheme() const
{
    CQKVColorManager* pColorManager = QKVGetColorManager();
    if (m_systemTheme == qkvWinThemeDetected)
        return pColorManager->GetCurrentSystemTheme();
    if (m_systemTheme == qkvWinThemeSystem)
        return pColorManager->IsLunaColorsDisabled() ? qkvWinThemeClassic : pColorManager->GetCurrentSystemTheme();
    return m_systemTheme;
}

void CQKVPaintManager::UpdateColors()
{
    // The shared colours are refreshed first, since the loop below copies them.
    QKVRefreshColors();
    CQKVColorManager* pColorManager = QKVGetColorManager();
    for (int i = 0; i < QKV_COLOR_COUNT; i++)
        m_arrColor[i].SetStandardValue(pColorManager->GetColor(i));
    // The last entry is the themes' own: unset unless the application overrides it.
    if (pColorManager->GetColor(62) == pColorManager->GetStandardColor(62))
        m_arrColor[62].SetStandardValue((COLORREF)-1);
}

// ---------------------------------------------------------------------------------------------------------------
// Fonts and metrics

void CQKVPaintManager::UpdateFonts()
{
    CQKVNonClientMetrics ncm;
    BYTE nCharSet = QKVGetResourceManager()->GetFontCharset();
    BOOL bClearType = m_bClearTypeTextQuality && QKVGetOsVersionInfo()->IsClearTypeTextQualitySupported();

    // Skipped once the application has supplied its own command bar font with bUseStandardFont
    // FALSE, so that a refresh does not replace it.
    if (m_bUseStandardFont)
    {
        LOGFONT lf;
        // Only the fields set below are taken from the menu font. The rest, such as width and
        // escapement, must be zero and not stack contents.
        ZeroMemory(&lf, sizeof(lf));
        lf.lfHeight = CQKVNonClientMetrics::AdjustFontHeight(ncm.lfMenuFont.lfHeight);
        lf.lfWeight = ncm.lfMenuFont.lfWeight;
        lf.lfItalic = ncm.lfMenuFont.lfItalic;
        lf.lfQuality = ncm.lfMenuFont.lfQuality;
        lf.lfCharSet = nCharSet;
        lstrcpyn(lf.lfFaceName, ncm.lfMenuFont.lfFaceName, LF_FACESIZE);
        if (bClearType)
            lf.lfQuality = CLEARTYPE_QUALITY;
        // TRUE keeps m_bUseStandardFont set, so the next refresh follows the system font again.
        SetCommandBarsFontIndirect(&lf, TRUE);
    }

    LOGFONT lfIcon;
    GetIconLogFont(&lfIcon);
    LOGFONT lfSmCaption = ncm.lfSmCaptionFont;
    LOGFONT lfStatus = ncm.lfStatusFont;
    if (bClearType)
        lfIcon.lfQuality = lfSmCaption.lfQuality = lfStatus.lfQuality = CLEARTYPE_QUALITY;
    lfIcon.lfCharSet = lfSmCaption.lfCharSet = lfStatus.lfCharSet = nCharSet;

    m_fontSmCaption.SetStandardFontIndirect(&lfSmCaption);
    m_fontIcon.SetStandardFontIndirect(&lfIcon);
    // Copied after quality and character set are final, so the bold font differs from the icon
    // font in weight alone.
    LOGFONT lfIconBold = lfIcon;
    lfIconBold.lfWeight = FW_BOLD;
    m_fontIconBold.SetStandardFontIndirect(&lfIconBold);
    m_fontStatus.SetStandardFontIndirect(&lfStatus);
}

// Rebuilds the regular, bold and vertical fonts and the text height. NULL only stores the flag and
// leaves the fonts as they are until the next UpdateFonts. The caller's LOGFONT may be changed:
// its quality when ClearType is on, its face name when the Office font is used.
void CQKVPaintManager::SetCommandBarsFontIndirect(LOGFONT* pLogFont, BOOL bUseStandardFont)
{
    OnMetricsChanged();
    m_bUseStandardFont = bUseStandardFont;
    if (!pLogFont)
        return;
    if (m_bClearTypeTextQuality && QKVGetOsVersionInfo()->IsClearTypeTextQualitySupported())
        pLogFont->lfQuality = CLEARTYPE_QUALITY;

    m_fontRegular.DeleteObject();
    m_fontRegularBold.DeleteObject();
    m_fontVert.DeleteObject();
    m_fontVertBold.DeleteObject();
    m_fontIconBold.DeleteObject();

    // Asking for the Office font by name turns the option on, and nothing here turns it off again.
    // The replacement below applies only to the standard font and only if the face is installed.
    if (m_strOfficeFont.CompareNoCase(pLogFont->lfFaceName) == 0)
        m_bUseOfficeFont = TRUE;
    if (bUseStandardFont && m_bUseOfficeFont && FontExists(m_strOfficeFont))
        lstrcpyn(pLogFont->lfFaceName, m_strOfficeFont, LF_FACESIZE);

    m_fontRegular.CreateFontIndirect(pLogFont);
    LOGFONT lfBold = *pLogFont;
    lfBold.lfWeight = FW_BOLD;
    m_fontRegularBold.CreateFontIndirect(&lfBold);

    LOGFONT lfVert = *pLogFont;
    // In tenths of a degree: 270 degrees counterclockwise, so text runs downwards.
    lfVert.lfEscapement = 2700;
    lfVert.lfOrientation = 900;
    lstrcpyn(lfVert.lfFaceName, ::GetDefaultFontFace(m_bUseOfficeFont), LF_FACESIZE);
    m_fontVert.CreateFontIndirect(&lfVert);
    lfVert.lfWeight = FW_BOLD;
    m_fontVertBold.CreateFontIndirect(&lfVert);

    CWindowDC dc(NULL);
    // Declared after the window DC so that it is destroyed first, while that DC still exists.
    CQKVFontDC font(&dc, &m_fontRegular);
    // The height of one space in the regular font plus 6 pixels: a 13 pixel font gives 19.
    // GetControlHeight then raises this to its minimum of 22, while an 18 pixel font gives 24 and
    // is used as it is.
    m_nTextHeight = dc.GetTextExtent(_T(" "), 1).cy + 6;
}

int CQKVPaintManager::GetControlHeight() const
{
    return QKVMax(m_nTextHeight, 22);
}

// With a text height of 24 this gives 31 when an edit height is set, and 2 * 27 - 17 = 37
// otherwise.
int CQKVPaintManager::GetSplitDropDownHeight() const
{
    if (m_nEditHeight > 0)
        return 2 * m_nTextHeight - 17;
    return 2 * QKVMax(m_nTextHeight + 3, 22) - 17;
}

CSize CQKVPaintManager::GetAutoIconSize(BOOL bLarge) const
{
    if (!m_bAutoResizeIcons)
        return bLarge ? CSize(32, 32) : CSize(16, 16);
    int nHeight = GetControlHeight() - 4;
    if (bLarge)
        nHeight *= 2;
    // Rounds down to a multiple of 8 and never below 16. A control height of 22 leaves 18, giving
    // 16, or 36 for large icons, giving 32. A height of 30 gives 24 and 48.
    int n = QKVMax(nHeight / 8, 2);
    return CSize(n * 8, n * 8);
}

// An explicit width or height on the control replaces the measured one, and zero or less keeps it.
// On a vertical bar the axes swap, so the control's width sets cy.
CSize CQKVPaintManager::GetControlSize(CQKVControl* pControl, CSize sz, BOOL bVertical) const
{
    if (pControl->GetWidth() > 0)
    {
        if (bVertical)
            sz.cy = pControl->GetWidth();
        else
            sz.cx = pControl->GetWidth();
    }
    if (pControl->GetHeight() > 0)
    {
        if (bVertical)
            sz.cx = pControl->GetHeight();
        else
            sz.cy = pControl->GetHeight();
    }
    return sz;
}

CSize CQKVPaintManager::GetControlIconSize(CQKVControl* pControl) const
{
    CQKVCommandBar* pBar = pControl->GetParent();
    if (pControl->GetStyle() == qkvStyleIconAboveCaption && pBar && !pBar->IsPopupBar())
        return pBar->GetLargeIconSize(TRUE);
    return pControl->GetIconSize();
}

// Shrinks an image to fit and keeps its proportions, but never enlarges it. Without an image, or
// with an empty one, the requested size is returned.
CSize CQKVPaintManager::GetStretchIconSize(CQKVImageManagerIcon* pImage, CSize szIcon)
{
    if (!pImage)
        return szIcon;
    CSize sz(pImage->GetWidth(), pImage->GetHeight());
    if (sz.cx <= 0 || sz.cy <= 0)
        return szIcon;
    if (sz.cx > szIcon.cx || sz.cy > szIcon.cy)
    {
        // Scaled in whole thousandths and then truncated: 48 x 32 into 16 x 16 takes the smaller
        // of 333 and 500, and 0.333 gives 15 x 10.
        double dScale = QKVMin(1000 * szIcon.cx / sz.cx, 1000 * szIcon.cy / sz.cy) / 1000.0;
        sz.cx = (int)(sz.cx * dScale);
        sz.cy = (int)(sz.cy * dScale);
    }
    return sz;
}

CSize CQKVPaintManager::GetIconButtonSize(CQKVCommandBar* pBar)
{
    CSize szIcon = pBar ? pBar->GetIconSize() : CSize(16, 16);
    return CSize(QKVMax(szIcon.cx + 4, m_nTextHeight + 4), QKVMax(szIcon.cy + 6, m_nTextHeight));
}

// Zero for anything but a popup bar, which also makes the cast below valid. With 16 x 16 icons and
// a text height of 19 the button is 23 wide, so the column is 24, or 47 when doubled.
int CQKVPaintManager::GetPopupBarGripperWidth(CQKVCommandBar* pBar)
{
    if (!pBar || !pBar->IsPopupBar())
        return 0;
    CQKVPopupBar* pPopup = (CQKVPopupBar*)pBar;
    int n = pPopup->IsDoubleGripper() ? 2 : 1;
    return n * GetIconButtonSize(pBar).cx + 1;
}

BOOL CQKVPaintManager::IsFlatToolBar(CQKVCommandBar* pBar)
{
    return pBar && pBar->GetType() == qkvBarTypeMenuBar ? m_bFlatMenuBar : m_bFlatToolBar;
}

CRect CQKVPaintManager::GetCommandBarBorders(CQKVCommandBar* pBar)
{
    (void)pBar;
    return CRect(2, 2, 2, 2);
}

// Returns 1 for vertical text and 2 for horizontal. The bar's own setting wins unless it is 0;
// then bars docked left or right get vertical text.
int CQKVPaintManager::GetControlTextOrientation(CQKVControl* pControl)
{
    CQKVCommandBar* pBar = pControl->GetParent();
    if (!pBar)
        return 2;
    if (pBar->GetTextOrientation() != 0)
        return pBar->GetTextOrientation();
    return (pBar->GetPosition() == qkvBarLeft || pBar->GetPosition() == qkvBarRight) ? 1 : 2;
}

CFont* CQKVPaintManager::GetControlFont(CQKVControl* pControl)
{
    BOOL bBold = pControl->IsDefaultItem();
    if (GetControlTextOrientation(pControl) == 1)
        return bBold ? &m_fontVertBold : &m_fontVert;
    return bBold ? &m_fontRegularBold : &m_fontRegular;
}

CFont* CQKVPaintManager::GetCommandBarFont(CQKVCommandBar* pCommandBar)
{
    BOOL bVertical;
    if (pCommandBar && pCommandBar->GetTextOrientation() != 0)
        bVertical = pCommandBar->GetTextOrientation() == 1;
    else
        bVertical = pCommandBar &&
                    (pCommandBar->GetPosition() == qkvBarLeft || pCommandBar->GetPosition() == qkvBarRight);
    return bVertical ? &m_fontVert : &m_fontRegular;
}

// ---------------------------------------------------------------------------------------------------------------
// RefreshMetrics

void CQKVPaintManager::RefreshMetrics()
{
    OnMetricsChanged();
    UpdateFonts();
    // Must come before the GetColor calls below, which read the table it fills.
    UpdateColors();
    m_pShadowManager->SetShadowColor(0);

    m_clrStatusTextColor = GetColor(COLOR_BTNTEXT);
    m_clrMessageBarText = GetColor(COLOR_INFOTEXT);
    m_clrFloatingGripper.SetStandardValue(GetColor(COLOR_3DSHADOW));
    m_clrFloatingGripperText.SetStandardValue(GetColor(COLOR_3DHIGHLIGHT));
    m_clrDisabledIcon.SetStandardValue(GetColor(COLOR_3DFACE), GetColor(COLOR_3DSHADOW), 0.5f);

    m_themeStatusBar.CloseThemeData();
    if (m_bThemedStatusBar)
    {
        m_themeStatusBar.OpenThemeData(NULL, L"STATUS");
        COLORREF clr;
        // If theming is off or the lookup fails, the button text colour set above remains.
        if (m_themeStatusBar.IsAppThemed() && SUCCEEDED(m_themeStatusBar.GetThemeColor(1, 0, 3803, &clr)))
            m_clrStatusTextColor = clr;
    }
    m_themeButton.CloseThemeData();
    if (m_bThemedCheckBox)
        m_themeButton.OpenThemeData(NULL, L"BUTTON");

    // The helpers were given this manager, so they are refreshed after its own fonts and colours
    // are current.
    m_pGalleryPaintManager->RefreshMetrics();
    m_pSliderPaintManager->RefreshMetrics();
    m_pProgressPaintManager->RefreshMetrics();
    if (m_pFramePaintManager)
        m_pFramePaintManager->RefreshMetrics();
    if (m_pRibbonPaintManager)
        m_pRibbonPaintManager->RefreshMetrics();
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing helpers

void CQKVPaintManager::Draw3dRect(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight)
{
    pDC->Draw3dRect(rc, GetColor(nTopLeft), GetColor(nBottomRight));
}

void CQKVPaintManager::Rectangle(CDC* pDC, CRect rc, int nPen, int nBrush)
{
    COLORREF clrBrush = GetColor(nBrush);
    COLORREF clrPen = GetColor(nPen);
    // -1 means leave out the fill or frame, whether passed as the index or found as the entry's
    // value, as with an unset entry 62. The frame is drawn over the fill, and skipped when both
    // indices are equal.
    if (nBrush != -1 && clrBrush != (COLORREF)-1)
        pDC->FillSolidRect(rc, clrBrush);
    if (nPen != nBrush && nPen != -1 && clrPen != (COLORREF)-1)
        pDC->Draw3dRect(rc, clrPen, clrPen);
}

void CQKVPaintManager::DrawLine(CDC* pDC, int x0, int y0, int x1, int y1, int nPen)
{
    CQKVPenDC pen(pDC, GetColor(nPen));
    Line(pDC, x0, y0, x1, y1);
}

void CQKVPaintManager::Line(CDC* pDC, int x0, int y0, int x1, int y1)
{
    pDC->MoveTo(x0, y0);
    pDC->LineTo(x1, y1);
}

// x1 is not painted, as with LineTo: from 2 to 5 covers pixels 2, 3 and 4.
void CQKVPaintManager::HorizontalLine(CDC* pDC, int x0, int y, int x1, COLORREF clr)
{
    pDC->FillSolidRect(x0, y, x1 - x0, 1, clr);
}

void CQKVPaintManager::VerticalLine(CDC* pDC, int x, int y0, int y1, COLORREF clr)
{
    pDC->FillSolidRect(x, y0, 1, y1 - y0, clr);
}

void CQKVPaintManager::DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr)
{
    ::DrawTriangle(pDC, pt0, pt1, pt2, clr);
}

void CQKVPaintManager::GradientFillClipped(CDC* pDC, LPCRECT lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz,
                                           LPCRECT lpRectClip)
{
    QKVGetDrawHelpers()->GradientFillClipped(pDC, lpRect, crFrom, crTo, bHorz, lpRectClip);
}

CString CQKVPaintManager::StripMnemonics(CString str)
{
    ::StripMnemonics(str);
    return str;
}

BOOL CQKVPaintManager::FontExists(LPCTSTR lpszFaceName)
{
    // The scope operator is needed, because a plain call would find this member again and recurse
    // without end.
    return ::FontExists(lpszFaceName);
}

// Breaks a caption at the space nearest its middle. Without a space, or with one at the very
// start, the whole text stays in the first row.
void CQKVPaintManager::SplitString(const CString& str, CString& strFirstRow, CString& strSecondRow)
{
    strFirstRow = str;
    strSecondRow.Empty();
    int nLength = str.GetLength();
    int nFirstSpace = str.Find(_T(' '));
    if (nFirstSpace <= 0)
        return;
    // "Insert Page Break" has 17 characters, so the search starts at 8. At d = 2 it tests 6 before
    // 11, both spaces, and splits into "Insert" and "Page Break".
    int nMiddle = nLength / 2;
    // Outward from the middle, the position at or before it first.
    for (int d = 0; d <= nLength; d++)
    {
        int nBefore = nMiddle - d;
        int nAfter = nMiddle + d + 1;
        int nSplit = -1;
        if (nBefore >= 0 && nBefore < nLength && str[nBefore] == _T(' '))
            nSplit = nBefore;
        else if (nAfter < nLength && str[nAfter] == _T(' '))
            nSplit = nAfter;
        if (nSplit >= 0)
        {
            strFirstRow = str.Left(nSplit);
            strSecondRow = str.Mid(nSplit + 1);
            return;
        }
        if (nBefore < 0 && nAfter >= nLength)
            break;
    }
}

// On glass the text goes through a paint buffer, because plain GDI text does not set the alpha
// that composition needs. Without glass or theming, or if the buffer cannot be created, it falls
// through to DrawText.
void CQKVPaintManager::DrawTextOnGlass(CDC* pDC, CString str, LPRECT lpRect, UINT nFormat, BOOL bGlass)
{
    if (bGlass)
    {
        CQKVWinThemeWrapper theme;
        theme.OpenThemeData(NULL, L"GLOBALS");
        if (theme.IsAppThemed())
        {
            BP_PAINTPARAMS params = {sizeof(BP_PAINTPARAMS)};
            HDC hdcPaint = NULL;
            HPAINTBUFFER hBuffer = theme.BeginBufferedPaint(pDC->GetSafeHdc(), lpRect, BPBF_TOPDOWNDIB, &params, &hdcPaint);
            if (hBuffer && hdcPaint)
            {
                ::BitBlt(hdcPaint, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                         lpRect->bottom - lpRect->top, pDC->GetSafeHdc(), lpRect->left, lpRect->top, SRCCOPY);
                // The buffer's DC does not carry over the target's font, so it is selected here
                // and the old one restored before the buffer ends.
                HGDIOBJ hOldFont = ::SelectObject(hdcPaint, ::GetCurrentObject(pDC->GetSafeHdc(), OBJ_FONT));
                DTTOPTS opts = {sizeof(DTTOPTS)};
                opts.dwFlags = DTT_COMPOSITED | DTT_TEXTCOLOR;
                opts.crText = pDC->GetTextColor();
                theme.DrawThemeTextEx(hdcPaint, 0, 0, str, str.GetLength(), nFormat, lpRect, &opts);
                ::SelectObject(hdcPaint, hOldFont);
                theme.EndBufferedPaint(hBuffer, TRUE);
                return;
            }
        }
    }
    pDC->DrawText(str, lpRect, nFormat);
}

// Copies the area into a 32-bit bitmap, sets its alpha and copies it back, for use after GDI
// drawing that leaves alpha at zero and would show as transparent on glass.
void CQKVPaintManager::SetRectAlphaOpaque(CDC* pDC, CRect rc)
{
    if (rc.IsRectEmpty())
        return;
    LPBYTE pBits = NULL;
    HBITMAP hBitmap = Create32BitDIBSection(pDC->GetSafeHdc(), rc.Width(), rc.Height(), &pBits);
    if (!hBitmap)
        return;
    HDC hdcMem = ::CreateCompatibleDC(pDC->GetSafeHdc());
    HGDIOBJ hOld = ::SelectObject(hdcMem, hBitmap);
    ::BitBlt(hdcMem, 0, 0, rc.Width(), rc.Height(), pDC->GetSafeHdc(), rc.left, rc.top, SRCCOPY);
    ::GdiFlush();
    // The flush above makes sure the batched copy has reached the bits before they are touched.
    // Rows of 32-bit pixels need no padding, so one running index covers the bitmap; byte 3 is
    // alpha.
    for (int i = 0; i < rc.Width() * rc.Height(); i++)
        pBits[i * 4 + 3] = 255;
    ::BitBlt(pDC->GetSafeHdc(), rc.left, rc.top, rc.Width(), rc.Height(), hdcMem, 0, 0, SRCCOPY);
    ::SelectObject(hdcMem, hOld);
    ::DeleteDC(hdcMem);
    ::DeleteObject(hBitmap);
}

// Moves from clrA towards a base colour by the size of fFactor, which should lie between -1 and 1.
// A negative factor takes clrB as the base, any other the pixel already on the DC. With a channel
// of 0 in clrA, 200 in the base and a factor of 0.25, the result is 50.
void CQKVPaintManager::BlendPixel(CDC* pDC, int x, int y, COLORREF clrA, COLORREF clrB, double fFactor)
{
    COLORREF clrBase;
    if (fFactor < 0)
    {
        clrBase = clrB;
        fFactor = -fFactor;
    }
    else
    {
        clrBase = pDC->GetPixel(x, y);
    }
    auto channel = [&](int a, int b) { return (int)(a + fFactor * (b - a)); };
    pDC->SetPixel(x, y, RGB(channel(GetRValue(clrA), GetRValue(clrBase)), channel(GetGValue(clrA), GetGValue(clrBase)),
                            channel(GetBValue(clrA), GetBValue(clrBase))));
}

// Draws nothing unless rc is a non-empty square. Pixels beyond the edge band are left alone, so
// the background shows in the corners.
void CQKVPaintManager::DrawAntialiasedCircle(CDC* pDC, CRect rc, COLORREF clrEdge, COLORREF clrFill)
{
    if (rc.Width() != rc.Height() || rc.Width() <= 0)
        return;
    double xc = (rc.left + rc.right - 1) / 2.0;
    double yc = (rc.top + rc.bottom - 1) / 2.0;
    // For a 13 x 13 square at the origin the centre is 6 and r is 5.75. Pixel (0, 6) lies at 6, so
    // its factor 0.25 mixes a quarter of the background into the edge; pixel (1, 6) lies at 5, and
    // -0.75 mixes in three quarters of the fill.
    double r = (rc.Width() - 1) / 2.0 - 0.25;
    for (int y = rc.top; y < rc.bottom; y++)
    {
        for (int x = rc.left; x < rc.right; x++)
        {
            double d = sqrt((x - xc) * (x - xc) + (y - yc) * (y - yc));
            if (d >= r - 1 && d <= r + 1)
                BlendPixel(pDC, x, y, clrEdge, clrFill, d - r);
            else if (d < r - 1)
                pDC->SetPixel(x, y, clrFill);
        }
    }
}

// Mixes two 32-bit images of cx * cy pixels, with nFactor from 0 (first) to 255 (second). Alpha is
// taken from the second image unblended. pDest may be the same buffer as either source, since each
// byte is read before it is overwritten.
void CQKVPaintManager::AlphaBlendBits(LPBYTE pDest, const BYTE* pFirst, int cx, int cy, const BYTE* pSecond,
                                      int nFactor)
{
    for (int i = 0; i < cx * cy; i++)
    {
        for (int c = 0; c < 3; c++)
            pDest[i * 4 + c] = (BYTE)((pSecond[i * 4 + c] * nFactor + pFirst[i * 4 + c] * (255 - nFactor)) / 256);
        pDest[i * 4 + 3] = pSecond[i * 4 + 3];
    }
}

void CQKVPaintManager::FillDockBar(CDC* pDC, CQKVDockBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(rc, GetColor(COLOR_3DFACE));
}

// Builds the region in one call from a header followed by the rectangles, which should lie within
// 0, 0, cx, cy. Returns NULL if memory or the region cannot be had; otherwise the caller owns the
// region.
HRGN CQKVPaintManager::CreateRegionFromRects(const RECT* pRects, int nCount, int cx, int cy)
{
    // The header takes 32 bytes and each rectangle 16, so two rectangles need 64.
    const int nSize = (int)(sizeof(RGNDATAHEADER) + nCount * sizeof(RECT));
    RGNDATA* pData = (RGNDATA*)malloc(nSize);
    if (!pData)
        return NULL;
    ZeroMemory(pData, nSize);
    pData->rdh.dwSize = sizeof(RGNDATAHEADER);
    pData->rdh.iType = RDH_RECTANGLES;
    pData->rdh.nCount = nCount;
    pData->rdh.nRgnSize = 0;
    ::SetRect(&pData->rdh.rcBound, 0, 0, cx, cy);
    memcpy(pData->Buffer, pRects, nCount * sizeof(RECT));
    HRGN hRgn = ::ExtCreateRegion(NULL, nSize, pData);
    free(pData);
    return hRgn;
}

void CQKVPaintManager::FillWorkspace(CDC* pDC, CRect rc)
{
    pDC->FillSolidRect(rc, GetColor(COLOR_APPWORKSPACE));
}
