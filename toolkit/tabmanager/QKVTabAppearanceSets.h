// Appearance sets: the shapes of tabs.
//
// An appearance set gives the header margins and button height, the header and client geometry, how
// header and client are filled and framed, and how one tab is drawn before the paint manager adds its
// icon and caption. Most sets keep the paint manager's default layout and drawing and override the
// fills and the single tab. Colours come from the paint manager's colour set. Outlines are written
// for tabs at the top; the other positions turn them.
#pragma once

#include "tabmanager/QKVTabPaintManager.h"

class CQKVTabPaintManager::CAppearanceSet
{
public:
    CAppearanceSet();
    virtual ~CAppearanceSet();

    // Button height from the normal font: a space's height + 3 when that is at least 15, else 18.
    virtual void RefreshMetrics();
    // The strip of the rectangle at the manager's position, GetHeaderHeight thick.
    virtual CRect GetHeaderRect(CRect rcControl, CQKVTabManager* pTabManager);
    virtual CRect GetHeaderClipBox(CDC* pDC, CQKVTabManager* pTabManager);
    // The rectangle less the header, overlapping it by one pixel.
    virtual CRect GetClientRect(CRect rcControl, CQKVTabManager* pTabManager);
    virtual CRect GetHeaderMargin();
    virtual CRect GetClientMargin();
    virtual int GetButtonLength(CDC* pDC, CQKVTabManagerItem* pItem);
    virtual int GetButtonHeight(const CQKVTabManager* pTabManager);
    // The area a tab may paint: its rectangle inflated by 2.
    virtual CRect GetButtonDrawRect(const CQKVTabManagerItem* pItem);
    virtual void DrawTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl);
    // Fills header and client; answers the header rectangle.
    virtual CRect FillTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl);
    virtual void RepositionTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient);
    virtual void AdjustClientRect(CQKVTabManager* pTabManager, CRect& rcClient);
    virtual void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem);
    // For owners that draw the client frame in pieces: 0 whole frame, 1 top adjustment, 2 right
    // edge, 3 bottom edge.
    virtual void DrawFramePart(CDC* pDC, CRect& rc, int nPart);
    virtual int GetSupportedColorSets();
    virtual int GetDefaultColorSet();

public:
    // margin.top + margin.bottom + the rows of buttons (overlapping by the row spacing); 0 without a header.
    int GetHeaderHeight(const CQKVTabManager* pTabManager);
    // Fills a polygon (absolute points, or steps after the first) with the colour set's tab face, so
    // that gradients follow the outline; answers the fill colour.
    COLORREF FillPolygonButton(CDC* pDC, CQKVTabManagerItem* pItem, const POINT* pts, int nCount, BOOL bAbsolute);
    CQKVTabPaintManager* GetPaintManager() const { return m_pPaintManager; }
    CColorSet* GetColorSet() const;

    // Line utilities; nothing for the colour -1.
    static void AFX_CDECL DrawPolyline(CDC* pDC, COLORREF clr, const POINT* pts, int nCount);
    static void AFX_CDECL DrawLine(CDC* pDC, COLORREF clr, int x1, int y1, int x2, int y2);
    static void AFX_CDECL DrawEdgeLine(CDC* pDC, CRect rc, int nPosition, COLORREF clr1, COLORREF clr2);
    static void AFX_CDECL DrawVerticalLine(CDC* pDC, int x, int y, int nLength, COLORREF clr);
    static void AFX_CDECL DrawHorizontalLine(CDC* pDC, int x, int y, int nLength, COLORREF clr);

    // A top-position outline turned to another position: points of a tab at the top, written over
    // (L, T, R, B) = (0, 0, length, thickness), mapped into the item rectangle.
    static CPoint AFX_CDECL TurnPoint(const CRect& rcItem, int nPosition, int x, int y);

protected:
    // ClientBorderStyle 0: the colour set fills the client and a frame goes round it; 1: only the
    // edge next to the tabs; 2: nothing.
    void FillClientFramed(CDC* pDC, const CRect& rcClient, CQKVTabManager* pTabManager, COLORREF clrTopLeft,
                          COLORREF clrBottomRight);
    // The colour set's header fill, then FillClientFramed; answers the header rectangle.
    CRect FillHeaderAndClient(CQKVTabManager* pTabManager, CDC* pDC, const CRect& rcControl, COLORREF clrTopLeft,
                              COLORREF clrBottomRight);
    // The base drawing area reaching further before and after the tab along the row.
    CRect ReachAlongRow(const CQKVTabManagerItem* pItem, int nBefore, int nAfter);
    // The tab's extent across the row.
    int GetThickness(const CQKVTabManagerItem* pItem) const;

public:
    CRect m_rcHeaderMargin;
    int m_nRowMargin;
    int m_nButtonHeight;
    CQKVTabPaintManager* m_pPaintManager;
    BOOL m_bButtonsReverseZOrder;   // rows are drawn toward the selected tab
};

// The default set: classic property-page tabs with a 3-D outline.
class CQKVTabPaintManager::CAppearanceSetPropertyPage : public CAppearanceSet
{
public:
    CAppearanceSetPropertyPage();

    CRect GetHeaderClipBox(CDC* pDC, CQKVTabManager* pTabManager) override;
    CRect GetClientMargin() override;
    CRect FillTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return 13; }

protected:
    void DrawPropertyPageShape(CDC* pDC, CQKVTabManagerItem* pItem);
};

// Only the selected and the highlighted tab get the property-page shape.
class CQKVTabPaintManager::CAppearanceSetPropertyPageSelected : public CAppearanceSetPropertyPage
{
public:
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
};

// Flat tabs: rectangles framed in the border colour.
class CQKVTabPaintManager::CAppearanceSetFlat : public CAppearanceSet
{
public:
    CAppearanceSetFlat();

    CRect FillTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return 7; }
    int GetDefaultColorSet() override { return qkvTabColorVisualStudio; }
};

// Flat property-page tabs with rounded or softened corners, optionally separated.
class CQKVTabPaintManager::CAppearanceSetPropertyPageFlat : public CAppearanceSetFlat
{
public:
    CAppearanceSetPropertyPageFlat();

    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetDefaultColorSet() override { return qkvTabColorDefault; }

public:
    BOOL m_bSoftCorners;
    BOOL m_bSeparators;   // separators between tabs instead of outlines
};

// Office 2003 tabs: trapezoids slanting at the start of the row.
class CQKVTabPaintManager::CAppearanceSetPropertyPage2003 : public CAppearanceSet
{
public:
    CAppearanceSetPropertyPage2003();

    CRect GetHeaderMargin() override;
    CRect GetButtonDrawRect(const CQKVTabManagerItem* pItem) override;
    CRect FillTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return 85; }
    int GetDefaultColorSet() override { return qkvTabColorOffice2003; }

public:
    BOOL m_bDoubleHighlightedBorder;   // highlighted tabs take the state-button frame colour

protected:
    COLORREF GetBorderColor(CQKVTabManagerItem* pItem);
};

// State buttons: the selected tab is a pushed button, the others are separated by etched lines.
class CQKVTabPaintManager::CAppearanceSetStateButtons : public CAppearanceSet
{
public:
    CAppearanceSetStateButtons();

    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return 95; }
    int GetDefaultColorSet() override { return qkvTabColorVisualStudio; }
};

// Visual Studio tabs: only the selected one is framed, the others are separated.
class CQKVTabPaintManager::CAppearanceSetVisualStudio : public CAppearanceSet
{
public:
    CAppearanceSetVisualStudio();

    CRect FillTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return 7; }
    int GetDefaultColorSet() override { return qkvTabColorVisualStudio; }
};

// Excel sheet tabs: trapezoids slanting at both ends.
class CQKVTabPaintManager::CAppearanceSetExcel : public CAppearanceSetFlat
{
public:
    CAppearanceSetExcel();

    CRect GetHeaderMargin() override;
    CRect GetButtonDrawRect(const CQKVTabManagerItem* pItem) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
};

// A vertical stack of full-width tabs with the client between the selected tab and the next.
class CQKVTabPaintManager::CAppearanceSetVisio : public CAppearanceSet
{
public:
    CAppearanceSetVisio();

    CRect GetHeaderRect(CRect rcControl, CQKVTabManager* pTabManager) override;
    CRect GetClientRect(CRect rcControl, CQKVTabManager* pTabManager) override;
    void RepositionTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcClient) override;
    void AdjustClientRect(CQKVTabManager* pTabManager, CRect& rcClient) override;
    void DrawTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return 5; }
};

// Visual Studio 2005 tabs: slanting at both ends over half the thickness, drawn toward the selected one.
class CQKVTabPaintManager::CAppearanceSetVisualStudio2005 : public CAppearanceSetPropertyPage2003
{
public:
    CAppearanceSetVisualStudio2005();

    CRect GetHeaderMargin() override;
    CRect GetButtonDrawRect(const CQKVTabManagerItem* pItem) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
};

// Office 2007 ribbon-like tabs from the visual-style images; nothing without them.
class CQKVTabPaintManager::CAppearanceSetPropertyPage2007 : public CAppearanceSet
{
public:
    CAppearanceSetPropertyPage2007();

    CRect FillTabControl(CQKVTabManager* pTabManager, CDC* pDC, CRect rcControl) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return qkvTabColorOffice2007; }
    int GetDefaultColorSet() override { return qkvTabColorOffice2007; }
    // Paints the tab image.
    virtual void DrawTabBackground(CDC* pDC, CQKVTabManagerItem* pItem, CRect rc);

protected:
    // The client under the header: the groups image, or the edge line.
    virtual void DrawClient(CDC* pDC, const CRect& rcClient, CQKVTabManager* pTabManager);
    BOOL IsStyleLoaded() const;
    // Draws states of a style image over rc in the top orientation and turns it to the position.
    void DrawTabImage(CDC* pDC, CRect rc, LPCTSTR lpszImage, int nState, int nStates, CRect rcSizing,
                      BOOL bCopyScreen);
};

// Access 2007 tabs: every tab an image, neighbours overlapping.
class CQKVTabPaintManager::CAppearanceSetPropertyPageAccess2007 : public CAppearanceSetPropertyPage2007
{
public:
    CAppearanceSetPropertyPageAccess2007();

    void RefreshMetrics() override;
    CRect GetHeaderMargin() override;
    CRect GetButtonDrawRect(const CQKVTabManagerItem* pItem) override;
    void DrawSingleButton(CDC* pDC, CQKVTabManagerItem* pItem) override;
    int GetSupportedColorSets() override { return qkvTabColorAccess2007; }
    int GetDefaultColorSet() override { return qkvTabColorAccess2007; }
    void DrawTabBackground(CDC* pDC, CQKVTabManagerItem* pItem, CRect rc) override;

protected:
    void DrawClient(CDC* pDC, const CRect& rcClient, CQKVTabManager* pTabManager) override;
};
