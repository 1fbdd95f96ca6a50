// The tab paint manager: how tab managers look and are laid out.
//
// One paint manager may serve several tab managers; they register in its list (AddManager) and are
// told of every setting change (OnPropertyChanged). It holds the options and metrics, four fonts, the
// tab position and layout style, the current appearance set (tab shapes and geometry,
// QKVTabAppearanceSets.h) and the current colour set (QKVTabColorSets.h). The layout places rows,
// items and header buttons of a manager inside a control rectangle and writes them into the manager;
// the drawing paints header, client frame, rows and buttons.
//
// Margins are written as for tabs at the top (left = start of the row, right = its end, top = the
// outer edge, bottom = the side toward the client) and turned to the position when applied.
#pragma once

#include "tabmanager/QKVTabManager.h"

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>

#include <functional>
#include <vector>

enum QKVTabAppearanceStyle
{
    qkvTabAppearancePropertyPage = 0,
    qkvTabAppearancePropertyPageSelected = 1,
    qkvTabAppearancePropertyPageFlat = 2,
    qkvTabAppearancePropertyPage2003 = 3,
    qkvTabAppearanceStateButtons = 4,
    qkvTabAppearanceVisualStudio = 5,
    qkvTabAppearanceFlat = 6,
    qkvTabAppearanceExcel = 7,
    qkvTabAppearanceVisio = 8,
    qkvTabAppearanceVisualStudio2005 = 9,
    qkvTabAppearancePropertyPage2007 = 10,
    qkvTabAppearancePropertyPageAccess2007 = 11
};

// Colour ids are bits, so that an appearance set can report the colour sets it supports as a mask.
enum QKVTabColorStyle
{
    qkvTabColorDefault = 0x0001,
    qkvTabColorVisualStudio = 0x0002,
    qkvTabColorOffice2003 = 0x0004,
    qkvTabColorWinXP = 0x0008,
    qkvTabColorWhidbey = 0x0010,
    qkvTabColorOffice2007 = 0x0020,
    qkvTabColorVisualStudio2008 = 0x0040,
    qkvTabColorAccess2007 = 0x0080
};

enum QKVTabClientFrame
{
    qkvTabFrameBorder = 0,       // a full frame, 2 pixels all round
    qkvTabFrameSingleLine = 1,   // one line on the tab side
    qkvTabFrameNone = 2
};

class CQKVTabPaintManager : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVTabPaintManager)
public:
    class CAppearanceSet;
    class CAppearanceSetPropertyPage;
    class CAppearanceSetPropertyPageSelected;
    class CAppearanceSetPropertyPageFlat;
    class CAppearanceSetPropertyPage2003;
    class CAppearanceSetStateButtons;
    class CAppearanceSetVisualStudio;
    class CAppearanceSetFlat;
    class CAppearanceSetExcel;
    class CAppearanceSetVisio;
    class CAppearanceSetVisualStudio2005;
    class CAppearanceSetPropertyPage2007;
    class CAppearanceSetPropertyPageAccess2007;

    class CColorSet;
    class CColorSetDefault;
    class CColorSetVisualStudio;
    class CColorSetOffice2003;
    class CColorSetWinXP;
    class CColorSetWhidbey;
    class CColorSetOffice2007;
    class CColorSetVisualStudio2008;
    class CColorSetAccess2007;

public:
    CQKVTabPaintManager();
    virtual ~CQKVTabPaintManager();

    // Forwards to the appearance set.
    virtual void DrawTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl);
    virtual void AdjustClientRect(CQKVTabManager* pTabManager, CRect& rcClient);
    virtual void RepositionTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient);
    virtual void DrawNavigateButton(CDC* pDC, CQKVTabManagerNavigateButton* pButton, CRect& rc);
    // Measures (bDraw FALSE, answers the item's length) or draws an item's icon, caption and buttons.
    virtual int DrawSingleButtonIconAndText(CDC* pDC, CQKVTabManagerItem* pItem, CRect rcItem, BOOL bDraw);
    // Fonts from the system when SystemFont is on, then the colour and appearance sets.
    virtual void RefreshMetrics();
    // Tells every registered manager.
    virtual void OnPropertyChanged();
    virtual void DrawFocusRect(CDC* pDC, CQKVTabManagerItem* pItem, CRect rcItem);

public:
    // Stores the id first (colour sets read it while refreshing), then installs the matching set.
    CAppearanceSet* SetAppearance(int nAppearance);
    int GetAppearance() const { return m_nAppearance; }
    // Replaces the set (NULL keeps the current one), refreshes it and installs its default colours.
    CAppearanceSet* SetAppearanceSet(CAppearanceSet* pAppearanceSet);
    CAppearanceSet* GetAppearanceSet() const { return m_pAppearanceSet; }
    CColorSet* SetColor(int nColor);
    int GetColor() const { return m_nColor; }
    CColorSet* SetColorSet(CColorSet* pColorSet);
    CColorSet* GetColorSet() const { return m_pColorSet; }

    void SetPosition(int nPosition);
    int GetPosition() const { return m_nPosition; }
    void SetLayout(int nLayout);
    int GetLayout() const { return m_nLayout; }

    // Builds the four fonts from a LOGFONT; bUseStandardFont becomes SystemFont, so a font of the
    // owner's survives RefreshMetrics.
    void SetFontIndirect(LOGFONT* pLogFont, BOOL bUseStandardFont = FALSE);
    CFont* GetFont(BOOL bVertical = FALSE) { return bVertical ? &m_fntVerticalNormal : &m_fntNormal; }
    CFont* GetBoldFont(BOOL bVertical = FALSE) { return bVertical ? &m_fntVerticalBold : &m_fntBold; }

    // NoThemeSchemes, or the colour manager's own switch.
    BOOL IsLunaColorsDisabled() const;

    // Owners register the managers that use this paint manager, and remove them before either goes.
    void AddManager(CQKVTabManagerAtom* pManager);
    void RemoveManager(CQKVTabManagerAtom* pManager);
    int GetManagerCount() const { return (int)m_arrManagers.size(); }

    // The next automatic colour code (0x1000000 + n mod 8); counts across every manager.
    COLORREF NextAutomaticColor();

    // Layout steps the appearance sets build on.
    void RepositionTabControlDefault(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient);
    CRect GetHeaderItemsRect(CQKVTabManager* pTabManager, CRect rcControl);
    void EnsureVisible(CQKVTabManager* pTabManager, CQKVTabManagerItem* pItem);
    void DrawTabControlDefault(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl);
    void DrawRowItems(CQKVTabManager* pTabManager, CDC* pDC, const CRect& rcClipBox, int nRow);
    // Layout 1: the items share the available length; longer ones are shrunk evenly.
    void ShrinkItemsToFit(CQKVTabManager* pTabManager, int nAvailable);
    int ClampItemLength(const CQKVTabManager* pTabManager, int nLength) const;

    // A caption cut in the middle ("first...last"), or by the system's path ellipsis when it holds '\'.
    static void AFX_CDECL DrawTextPathEllipsis(CDC* pDC, LPCTSTR lpszText, CRect rc, UINT nFormat);

    // Margins written for top tabs applied to a rectangle at a position.
    static void AFX_CDECL DeflateByPosition(CRect& rc, const CRect& rcMargin, int nPosition);
    static void AFX_CDECL InflateByPosition(CRect& rc, const CRect& rcMargin, int nPosition);
    static BOOL AFX_CDECL IsHorizontal(int nPosition) { return nPosition == 0 || nPosition == 2; }

    // Draws a picture made in the top orientation into rc at a position: left turned by transposing,
    // bottom flipped, right turned a quarter clockwise. The picture starts as the screen under rc
    // brought into the top orientation (clrFill -1) or as a fill; draw paints on it with the DC and
    // the rectangle (0, 0, length along the row, thickness). FALSE when the bitmaps cannot be made.
    static BOOL AFX_CDECL DrawTurned(CDC* pDC, CRect rc, int nPosition, COLORREF clrFill,
                                     const std::function<void(CDC*, CRect)>& draw);

protected:
    void RepositionMultiRow(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient);
    BOOL FillRows(CQKVTabManager* pTabManager, int nLength, int nRow, int nRemaining);
    int MeasureItems(CQKVTabManager* pTabManager, CDC* pDC, BOOL bExtraLength);
    void DrawCaption(CDC* pDC, CQKVTabManagerItem* pItem, CRect rcItem, CFont* pFont, BOOL bVertical, BOOL bIconPlaced);
    CFont* GetItemFont(const CQKVTabManagerItem* pItem, BOOL bVertical);
    BOOL IsVerticalText() const;

public:
    // Options and metrics (see the table of defaults in the constructor).
    BOOL m_bStaticFrame;
    BOOL m_bHighlightHotTab;
    BOOL m_bIconRoom;
    BOOL m_bBoldSelectedTab;
    BOOL m_bBoldAllTabs;
    BOOL m_bNoThemeSchemes;
    BOOL m_bTabFacesFromItems;
    int m_nClientBorderStyle;
    BOOL m_bOuterFrame;
    CRect m_rcClientInset;
    CRect m_rcControlInset;
    CRect m_rcTabInset;
    CRect m_rcContentSpacing;
    BOOL m_bReverseGradient;
    BOOL m_bPaintBackground;
    CSize m_szIconExtent;
    BOOL m_bMiddleEllipsis;
    BOOL m_bTrailingEllipsis;
    BOOL m_bLiteralAmpersand;
    UINT m_nCaptionFormat;
    BOOL m_bRemoveAmpersands;
    // Mnemonic underlines are left out of captions (their owner hides keyboard cues until Alt).
    BOOL m_bHideKeyboardCues;
    BOOL m_bFixedRowOrder;
    BOOL m_bBalancedRows;
    BOOL m_bShowFocusRect;
    int m_nExtraTabLength;
    BOOL m_bSelectOnPress;
    // Owners with an OLE drop target select the tab under a drag passing over it.
    BOOL m_bSelectOnDragOver;
    BOOL m_bClearTypeFonts;
    BOOL m_bTurnVerticalIcons;
    BOOL m_bClipRowsToHeader;
    CSize m_szHeaderButtonSize;
    BOOL m_bHeaderVisible;
    int m_nMinTabLength;
    int m_nMaxTabLength;
    int m_nFixedTabLength;
    int m_nTabTipMode;
    BOOL m_bSystemFont;

protected:
    CAppearanceSet* m_pAppearanceSet;
    CColorSet* m_pColorSet;
    std::vector<CQKVTabManagerAtom*> m_arrManagers;
    CFont m_fntNormal;
    CFont m_fntBold;
    CFont m_fntVerticalNormal;
    CFont m_fntVerticalBold;
    int m_nAppearance;
    int m_nColor;
    int m_nPosition;
    int m_nLayout;
    int m_nItemColor;
    // Multi-row: the (row, first item) pairs already known not to fit, so the search never repeats one.
    std::vector<unsigned char> m_arrFailedRows;
};
