// CQKVRibbonPaintManager: draws every part of the ribbon that is not an ordinary command-bar control:
// the ribbon background, the tab row (through a tab paint manager of its own), groups with their captions
// and option buttons, the buttons of collapsed groups, the group scroll buttons, the quick access frame
// and buttons, the round system button, the caption row and the context-tab headers. Almost everything
// comes from the images of the process-wide visual style, addressed by name; colours from its "Ribbon"
// section.
//
// One belongs to each command-bar paint manager, made on its first request through the creator this
// library registers (CQKVPaintManager::SetRibbonPaintManagerCreator) and refreshed with it.
#pragma once

#include <framework/Gdi.h>
#include <framework/String.h>

#include "commandbars/themes/QKVPaintManager.h"
#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabPaintManager.h"

class CQKVCommandBar;
class CQKVControl;
class CQKVRibbonBar;
class CQKVRibbonTab;
class CQKVRibbonGroup;
class CQKVRibbonTabContextHeader;
class CQKVOffice2007Image;

class CQKVRibbonPaintManager : public CQKVRibbonPaintManagerBase
{
public:
    // Flat property-page tabs whose face is the ribbon's tab image.
    class CRibbonAppearanceSet : public CQKVTabPaintManager::CAppearanceSetPropertyPageFlat
    {
    public:
        explicit CRibbonAppearanceSet(CQKVRibbonPaintManager* pRibbonPaintManager);
        virtual int GetButtonHeight(const CQKVTabManager* pTabManager) override;
        virtual void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;

        CQKVRibbonPaintManager* m_pRibbonPaintManager;
    };

    class CRibbonColorSet : public CQKVTabPaintManager::CColorSetOffice2003
    {
    public:
        virtual void RefreshMetrics() override;
        virtual void SetTextColor(CDC* pDC, CQKVTabManagerItem* pItem) override;
    };

    explicit CQKVRibbonPaintManager(CQKVPaintManager* pPaintManager);
    virtual ~CQKVRibbonPaintManager();

    virtual void FillGroupsArea(CDC* pDC, CQKVRibbonTab* pTab, CRect rcGroups);
    virtual void FillRibbonBar(CDC* pDC, CQKVRibbonBar* pRibbonBar);
    virtual void RefreshMetrics() override;
    virtual void DrawGroup(CDC* pDC, CQKVRibbonGroup* pGroup);
    virtual CSize DrawGroupPopupButton(CDC* pDC, CQKVControl* pControl, BOOL bDraw);
    virtual CSize DrawGroupOptionButton(CDC* pDC, CQKVControl* pControl, BOOL bDraw);
    virtual void DrawTab(CDC* pDC, CQKVRibbonTab* pTab);
    virtual void FillGroupPopupToolBar(CDC* pDC, CQKVRibbonGroup* pGroup, CQKVCommandBar* pPopup);
    virtual void DrawFrameCaption(CDC* pDC, CQKVRibbonBar* pRibbonBar, BOOL bActive);
    virtual void DrawCaptionBar(CDC* pDC, CQKVRibbonBar* pRibbonBar);
    virtual void DrawSystemButton(CDC* pDC, CQKVControl* pControl, CRect rc);
    virtual void DrawContextHeaders(CDC* pDC, CQKVRibbonBar* pRibbonBar,
                                    const CArray<CQKVRibbonTabContextHeader*, CQKVRibbonTabContextHeader*>& arrHeaders);
    virtual void DrawQuickAccessCustomizeButton(CDC* pDC, CQKVControl* pControl);
    virtual void DrawQuickAccessMoreButton(CDC* pDC, CQKVControl* pControl);
    virtual void DrawGroupsScrollButton(CDC* pDC, CQKVControl* pControl, BOOL bScrollLeft);
    virtual void FillMorePopupToolBar(CDC* pDC, CQKVCommandBar* pBar);
    virtual void FillSystemPopupBar(CDC* pDC, CQKVCommandBar* pBar);
    virtual void DrawSystemPopupBarButton(CDC* pDC, CQKVControl* pControl);
    virtual BOOL DrawGroupedControlEntry(CDC* pDC, CQKVControl* pControl) override;
    virtual BOOL DrawGroupedSplitButtonFrame(CDC* pDC, CQKVControl* pControl, CRect rc) override;
    virtual BOOL IsQuickAccessControl(CQKVControl* pControl) override;
    virtual BOOL IsGroupPopupButton(CQKVControl* pControl) override;
    virtual CQKVTabPaintManager* CreateTabPaintManager();

    void FillTabPopupToolBar(CDC* pDC, CQKVCommandBar* pPopupBar);
    int GetFontHeight() const;
    // The command-bar paint manager's edit height, at least 22.
    int GetControlHeight() const;
    void DrawDwmCaptionText(CDC* pDC, CRect rc, CString strText, CWnd* pSite, BOOL bActive);

    CQKVPaintManager* GetPaintManager() const { return m_pPaintManager; }
    CQKVTabPaintManager* GetTabPaintManager() const { return m_pTabPaintManager; }
    CFont* GetRibbonFont() { return &m_fontRibbon; }

    // The ribbon paint manager of a command-bar paint manager (of the global one for NULL), made on first use.
    static CQKVRibbonPaintManager* AFX_CDECL From(CQKVPaintManager* pPaintManager);
    // The creator the command-bar paint managers call; registered when this library starts.
    static CQKVRibbonPaintManagerBase* AFX_CDECL Create(CQKVPaintManager* pOwner, int nKind);
    static void AFX_CDECL Register();

protected:
    // State nState of nCount of a style image into rcDest with margins; FALSE when the style lacks it.
    // clrKey -1 draws without key colour.
    BOOL DrawImage(CDC* pDC, LPCTSTR lpszImage, CRect rcDest, int nState, int nCount, CRect rcMargins,
                   COLORREF clrKey, BOOL bMirror = FALSE);
    BOOL DrawImageAlpha(CDC* pDC, LPCTSTR lpszImage, CRect rcDest, int nState, int nCount, CRect rcMargins,
                        BOOL bAlpha);
    CQKVOffice2007Image* GetImage(LPCTSTR lpszImage) const;
    // "CONTEXTTAB<colour>CLIENT" for a context tab, else "RIBBONGROUPS".
    CString GetGroupsAreaImage(CQKVRibbonTab* pTab) const;
    // The quick access band behind the toolbar in the caption.
    void DrawQuickAccessArea(CDC* pDC, CQKVRibbonBar* pRibbonBar, CRect rc, BOOL bAllowDwm);
    // Selected, hot and focused as the tab is drawn (a minimised ribbon draws its selected tab apart).
    static void GetTabState(CQKVRibbonTab* pTab, BOOL& bSelected, BOOL& bHot, BOOL& bFocused);

    // The pieces the looks draw differently; the rest of each part is drawn the same way in every look.
    virtual void DrawQuickAccessBelowFrame(CDC* pDC, CRect rc);
    virtual void DrawQuickAccessGroupButtonFace(CDC* pDC, CQKVControl* pControl, int nState);
    virtual void DrawGroupButtonFace(CDC* pDC, CQKVControl* pControl, CQKVRibbonGroup* pGroup, int nState);
    virtual void DrawGroupButtonIconFrame(CDC* pDC, CRect rc);
    void DrawGroupCaptionText(CDC* pDC, CQKVRibbonGroup* pGroup, CRect rcCaption);
    // The small icon (without a system button), the context headers and the title of the frame caption.
    void DrawFrameCaptionDetails(CDC* pDC, CQKVRibbonBar* pRibbonBar, BOOL bActive);
    // The ordinary drawing of a button that is not round, or a large icon of its own; FALSE when neither.
    BOOL DrawSystemButtonFallback(CDC* pDC, CQKVControl* pControl, CRect rc);
    // 4 popup open, 2 selected, 0 normal.
    static int SystemButtonState(CQKVControl* pControl);
    void DrawSystemButtonIcon(CDC* pDC, CQKVControl* pControl, CRect rc, int nOffset);
    // The button's own icon at pt in the button's state.
    void DrawSystemButtonImage(CDC* pDC, CQKVControl* pControl, CQKVImageManagerIcon* pIcon, CPoint pt);
    // The round button again over the system menu's top border, where the two overlap.
    void DrawSystemButtonOverMenu(CDC* pDC, CQKVCommandBar* pBar);
    // Whether a control of a grouped row starts and ends its run of joined buttons.
    static void GetGroupedPosition(CQKVControl* pControl, BOOL& bFirst, BOOL& bLast);
    // The row of the first control that starts a new column of a menu, in one colour.
    static void FillFirstColumnBreak(CDC* pDC, CQKVCommandBar* pBar, COLORREF clr);

public:
    BOOL m_bHotTrackingGroups;
    int m_nTabHeight;
    CQKVPaintManagerFont m_fontRibbon;
    COLORREF m_clrRecentFileListEdgeShadow;
    COLORREF m_clrRecentFileListEdgeHighLight;
    int m_nGroupCaptionHeight;
    CQKVTabPaintManager* m_pTabPaintManager;
    COLORREF m_clrRibbonFace;
    COLORREF m_clrGroupCaptionText;
    COLORREF m_clrMinimizedFrameEdgeHighLight;
    COLORREF m_clrMinimizedFrameEdgeShadow;
    CQKVPaintManager* m_pPaintManager;
    int m_nCaptionHeight;
};

// The word of a context colour in image names: 1 "BLUE" .. 7 "ORANGE"; empty for 0 and others.
CString AFXAPI GetContextColorName(int nColor);
// The format with its one argument.
CString AFXAPI FormatString(LPCTSTR lpszFormat, LPCTSTR lpszArgument);
// TRUE when the bar is a ribbon whose frame skin draws on glass and the rectangle meets its caption.
BOOL AFXAPI IsRectInRibbonCaption(CQKVCommandBar* pBar, LPCRECT lpRect);
BOOL AFXAPI IsControlInRibbonCaption(const CQKVControl* pControl);
