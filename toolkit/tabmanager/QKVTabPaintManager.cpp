// The tab paint manager's settings: options, fonts, position and layout, and the appearance and
// colour sets it installs. Layout and drawing live in QKVTabPaintManagerLayout.cpp and
// QKVTabPaintManagerDraw.cpp.
#include "tabmanager/QKVTabPaintManager.h"

#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabManagerItem.h"

#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOsVersionInfo.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CQKVTabPaintManager, CCmdTarget)

CQKVTabPaintManager::CQKVTabPaintManager()
    : m_bStaticFrame(FALSE), m_bHighlightHotTab(FALSE), m_bIconRoom(TRUE), m_bBoldSelectedTab(FALSE),
      m_bBoldAllTabs(FALSE), m_bNoThemeSchemes(FALSE), m_bTabFacesFromItems(FALSE), m_nClientBorderStyle(0),
      m_bOuterFrame(FALSE), m_rcClientInset(0, 0, 0, 0), m_rcControlInset(0, 0, 0, 0), m_rcTabInset(0, 0, 0, 0),
      m_rcContentSpacing(6, 0, 6, 0), m_bReverseGradient(FALSE), m_bPaintBackground(TRUE), m_szIconExtent(16, 16),
      m_bMiddleEllipsis(FALSE), m_bTrailingEllipsis(TRUE), m_bLiteralAmpersand(TRUE), m_nCaptionFormat(DT_VCENTER),
      m_bRemoveAmpersands(FALSE), m_bHideKeyboardCues(FALSE), m_bFixedRowOrder(FALSE), m_bBalancedRows(TRUE), m_bShowFocusRect(TRUE),
      m_nExtraTabLength(0), m_bSelectOnPress(TRUE), m_bSelectOnDragOver(FALSE), m_bClearTypeFonts(FALSE), m_bTurnVerticalIcons(FALSE),
      m_bClipRowsToHeader(TRUE), m_szHeaderButtonSize(14, 15), m_bHeaderVisible(TRUE), m_nMinTabLength(0),
      m_nMaxTabLength(0), m_nFixedTabLength(70), m_nTabTipMode(2), m_bSystemFont(TRUE), m_pAppearanceSet(NULL),
      m_pColorSet(NULL), m_nAppearance(0), m_nColor(0), m_nPosition(0), m_nLayout(0), m_nItemColor(0)
{
    // The options have their defaults before the first sets are built, since the sets read them.
    SetAppearance(qkvTabAppearancePropertyPage);
    // The sets were already refreshed while being installed, but before any font existed; this
    // builds the system fonts and refreshes both sets again.
    RefreshMetrics();
}

// Both sets are owned and go with the paint manager. The registered managers are only listed, so
// their owners must have removed them by now.
CQKVTabPaintManager::~CQKVTabPaintManager()
{
    delete m_pAppearanceSet;
    delete m_pColorSet;
}

/////////////////////////////////////////////////////////////////////////////
// Sets

CQKVTabPaintManager::CAppearanceSet* CQKVTabPaintManager::SetAppearance(int nAppearance)
{
    CAppearanceSet* pSet;
    switch (nAppearance)
    {
    case qkvTabAppearancePropertyPageSelected: pSet = new CAppearanceSetPropertyPageSelected(); break;
    case qkvTabAppearancePropertyPageFlat: pSet = new CAppearanceSetPropertyPageFlat(); break;
    case qkvTabAppearancePropertyPage2003: pSet = new CAppearanceSetPropertyPage2003(); break;
    case qkvTabAppearanceStateButtons: pSet = new CAppearanceSetStateButtons(); break;
    case qkvTabAppearanceVisualStudio: pSet = new CAppearanceSetVisualStudio(); break;
    case qkvTabAppearanceFlat: pSet = new CAppearanceSetFlat(); break;
    case qkvTabAppearanceExcel: pSet = new CAppearanceSetExcel(); break;
    case qkvTabAppearanceVisio: pSet = new CAppearanceSetVisio(); break;
    case qkvTabAppearanceVisualStudio2005: pSet = new CAppearanceSetVisualStudio2005(); break;
    case qkvTabAppearancePropertyPage2007: pSet = new CAppearanceSetPropertyPage2007(); break;
    case qkvTabAppearancePropertyPageAccess2007: pSet = new CAppearanceSetPropertyPageAccess2007(); break;
    default:
        // An unknown id keeps its number and draws as property pages.
        pSet = new CAppearanceSetPropertyPage();
    }
    // Stored first: the colour sets read it while they refresh.
    m_nAppearance = nAppearance;
    return SetAppearanceSet(pSet);
}

// Takes ownership of the set. It must come from new and must not be the one already installed,
// since the old set is deleted first. With NULL nothing is replaced, but the managers are still
// notified.
CQKVTabPaintManager::CAppearanceSet* CQKVTabPaintManager::SetAppearanceSet(CAppearanceSet* pAppearanceSet)
{
    if (pAppearanceSet)
    {
        delete m_pAppearanceSet;
        m_pAppearanceSet = pAppearanceSet;
        // The back pointer comes before the refresh, because a set reads the paint manager's
        // options through it.
        pAppearanceSet->m_pPaintManager = this;
        pAppearanceSet->RefreshMetrics();
        // This discards the colour set chosen earlier, so a caller that wants other colours must
        // set them after the appearance. The managers are notified here through SetColorSet and
        // once more below.
        SetColor(pAppearanceSet->GetDefaultColorSet());
    }
    OnPropertyChanged();
    return pAppearanceSet;
}

CQKVTabPaintManager::CColorSet* CQKVTabPaintManager::SetColor(int nColor)
{
    // An unknown id keeps its number and gets the default colours. A set installed directly
    // through SetColorSet leaves this number as it was.
    m_nColor = nColor;
    CColorSet* pSet;
    switch (nColor)
    {
    case qkvTabColorVisualStudio: pSet = new CColorSetVisualStudio(); break;
    case qkvTabColorOffice2003: pSet = new CColorSetOffice2003(); break;
    case qkvTabColorWinXP: pSet = new CColorSetWinXP(); break;
    case qkvTabColorWhidbey: pSet = new CColorSetWhidbey(); break;
    case qkvTabColorOffice2007: pSet = new CColorSetOffice2007(); break;
    case qkvTabColorVisualStudio2008: pSet = new CColorSetVisualStudio2008(); break;
    case qkvTabColorAccess2007: pSet = new CColorSetAccess2007(); break;
    default: pSet = new CColorSetDefault();
    }
    return SetColorSet(pSet);
}

// Owns the set under the same rules as SetAppearanceSet: a new object replaces and deletes the old
// one, and NULL only notifies the managers.
CQKVTabPaintManager::CColorSet* CQKVTabPaintManager::SetColorSet(CColorSet* pColorSet)
{
    if (pColorSet)
    {
        delete m_pColorSet;
        m_pColorSet = pColorSet;
        pColorSet->m_pPaintManager = this;
        pColorSet->RefreshMetrics();
    }
    OnPropertyChanged();
    return pColorSet;
}

void CQKVTabPaintManager::SetPosition(int nPosition)
{
    m_nPosition = nPosition;
    OnPropertyChanged();
}

void CQKVTabPaintManager::SetLayout(int nLayout)
{
    m_nLayout = nLayout;
    OnPropertyChanged();
}

/////////////////////////////////////////////////////////////////////////////
// Managers and notifications

void CQKVTabPaintManager::AddManager(CQKVTabManagerAtom* pManager)
{
    // A manager is listed once however often it is added, so it gets one call per change and a
    // single RemoveManager takes it out.
    if (std::find(m_arrManagers.begin(), m_arrManagers.end(), pManager) == m_arrManagers.end())
        m_arrManagers.push_back(pManager);
}

void CQKVTabPaintManager::RemoveManager(CQKVTabManagerAtom* pManager)
{
    // Removing a manager that is not listed changes nothing.
    m_arrManagers.erase(std::remove(m_arrManagers.begin(), m_arrManagers.end(), pManager), m_arrManagers.end());
}

void CQKVTabPaintManager::OnPropertyChanged()
{
    // A copy: a manager may leave the list while it is told.
    std::vector<CQKVTabManagerAtom*> arrManagers = m_arrManagers;
    // The round follows the list as it stood at the start: a manager added meanwhile is not told
    // of this change.
    for (CQKVTabManagerAtom* pManager : arrManagers)
        pManager->OnPropertyChanged();
}

COLORREF CQKVTabPaintManager::NextAutomaticColor()
{
    // The first call gives the base code plus 0, the eighth plus 7, and the ninth plus 0 again.
    // The codes lie above the 24 bits of an RGB value, so they cannot be mistaken for a real
    // colour.
    return QKV_TAB_COLOR_AUTOMATIC + (m_nItemColor++ % 8);
}

BOOL CQKVTabPaintManager::IsLunaColorsDisabled() const
{
    return m_bNoThemeSchemes || QKVGetColorManager()->IsLunaColorsDisabled();
}

/////////////////////////////////////////////////////////////////////////////
// Metrics and fonts

void CQKVTabPaintManager::RefreshMetrics()
{
    // Skipped once an owner has supplied its own font. Passing TRUE on keeps the flag set, so
    // later refreshes go on following the system font.
    if (m_bSystemFont)
    {
        LOGFONT lf;
        GetIconLogFont(&lf);
        SetFontIndirect(&lf, TRUE);
    }
    if (m_pColorSet)
        m_pColorSet->RefreshMetrics();
    if (m_pAppearanceSet)
        m_pAppearanceSet->RefreshMetrics();
}

// Rebuilds all four fonts but neither refreshes the sets nor notifies the managers; that is left
// to the caller. With a NULL font only the flag changes, and after TRUE the system font arrives
// with the next RefreshMetrics.
void CQKVTabPaintManager::SetFontIndirect(LOGFONT* pLogFont, BOOL bUseStandardFont)
{
    m_bSystemFont = bUseStandardFont;
    if (pLogFont == NULL)
        return;

    // Worked on as a copy, since quality, weight, face and angles are changed below and the
    // caller's structure must stay as it was.
    LOGFONT lf = *pLogFont;
    if (m_bClearTypeFonts && QKVGetOsVersionInfo()->IsClearTypeTextQualitySupported())
        lf.lfQuality = CLEARTYPE_QUALITY;

    // The old handles go before new ones are created in the same CFont objects. Pointers from
    // GetFont and GetBoldFont stay good across a rebuild, but none of these fonts may be selected
    // into a DC at this point.
    m_fntNormal.DeleteObject();
    m_fntBold.DeleteObject();
    m_fntVerticalNormal.DeleteObject();
    m_fntVerticalBold.DeleteObject();

    // The caller's weight is ignored: the normal font is bold only with m_bBoldAllTabs. That
    // option and m_bClearTypeFonts are read while the fonts are built, so changing either shows
    // only after the next build.
    int nNormalWeight = m_bBoldAllTabs ? FW_BOLD : FW_NORMAL;
    lf.lfWeight = nNormalWeight;
    m_fntNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fntBold.CreateFontIndirect(&lf);

    // The turned pair: a face known to turn, reading downwards, never smaller than 11 pixels.
    lstrcpyn(lf.lfFaceName, GetDefaultFontFace(FALSE), LF_FACESIZE);
    // Escapement counts tenths of a degree counterclockwise, so 2700 makes the text run downwards.
    lf.lfEscapement = 2700;
    lf.lfOrientation = 900;
    // Negative heights are character heights: -8 becomes -11 while -12 stays. Zero and positive
    // heights pass unchanged.
    if (lf.lfHeight < 0 && lf.lfHeight >= -10)
        lf.lfHeight = -11;
    lf.lfWeight = nNormalWeight;
    m_fntVerticalNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fntVerticalBold.CreateFontIndirect(&lf);
}

CFont* CQKVTabPaintManager::GetItemFont(const CQKVTabManagerItem* pItem, BOOL bVertical)
{
    CQKVTabManager* pManager = pItem->GetTabManager();
    // Bold needs the option, the selected item and an active manager together; an item without a
    // manager gets the normal font.
    BOOL bBold = m_bBoldSelectedTab && pItem->IsSelected() && pManager && pManager->IsActive();
    return bBold ? GetBoldFont(bVertical) : GetFont(bVertical);
}

BOOL CQKVTabPaintManager::IsVerticalText() const
{
    BOOL bVerticalPosition = !IsHorizontal(m_nPosition);
    // Text normally follows the side: upright at top and bottom, turned at left and right. The
    // rotated layout swaps this, so top tabs get turned captions and left tabs upright ones.
    return m_nLayout == qkvTabLayoutRotated ? !bVerticalPosition : bVerticalPosition;
}

/////////////////////////////////////////////////////////////////////////////
// Margins by position

void AFX_CDECL CQKVTabPaintManager::DeflateByPosition(CRect& rc, const CRect& rcMargin, int nPosition)
{
    // For example, margins of left 2, top 3, right 4 and bottom 1 on a rectangle (0, 0, 100, 50)
    // give (3, 2, 99, 46) for left tabs and (2, 1, 96, 47) for bottom tabs: the top margin stays
    // on the outer edge.
    switch (nPosition)
    {
    case qkvTabPositionLeft:
        rc.top += rcMargin.left;
        rc.bottom -= rcMargin.right;
        rc.left += rcMargin.top;
        rc.right -= rcMargin.bottom;
        break;
    case qkvTabPositionBottom:
        rc.left += rcMargin.left;
        rc.right -= rcMargin.right;
        rc.bottom -= rcMargin.top;
        rc.top += rcMargin.bottom;
        break;
    case qkvTabPositionRight:
        rc.top += rcMargin.left;
        rc.bottom -= rcMargin.right;
        rc.right -= rcMargin.top;
        rc.left += rcMargin.bottom;
        break;
    default:
        rc.left += rcMargin.left;
        rc.top += rcMargin.top;
        rc.right -= rcMargin.right;
        rc.bottom -= rcMargin.bottom;
    }
}

void AFX_CDECL CQKVTabPaintManager::InflateByPosition(CRect& rc, const CRect& rcMargin, int nPosition)
{
    // Negated margins sent through the same mapping make this the exact inverse of
    // DeflateByPosition at each position, so a change to the cases there serves both.
    CRect rcNegative(-rcMargin.left, -rcMargin.top, -rcMargin.right, -rcMargin.bottom);
    DeflateByPosition(rc, rcNegative, nPosition);
}
