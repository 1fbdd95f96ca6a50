// A test frame whose command bars hold a ribbon, and a ribbon built in code: two tabs (the second a
// context tab), groups of large and small buttons, and a few helpers.
#pragma once

#include <gtest/gtest.h>

#include "common/QKVOffice2007Images.h"
#include "commandbars/commandbars_test_support.h"
#include "golden_image.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControlTab.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonPaintManager.h"
#include "ribbon/QKVRibbonTab.h"

namespace ribbontest
{
// The ribbon paint manager of the global command-bar paint manager.
inline CQKVRibbonPaintManager* RibbonPM()
{
    return dynamic_cast<CQKVRibbonPaintManager*>(CQKVPaintManager::GetGlobal()->CreateRibbonPaintManager());
}

inline bool SameArea(const wndtest::Dib& a, const wndtest::Dib& b, CRect rc)
{
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

// The hot tab without moving the mouse over an active window.
struct TabAccess : CQKVTabManager
{
    static void Highlight(CQKVTabManager* pManager, CQKVTabManagerItem* pItem)
    {
        (pManager->*(&TabAccess::SetHighlightedItem))(pItem);
    }
};

// The tab as pRibbonPM draws it is state nState of nCount of the style's image (margins 5, keyed with magenta or
// not), inside the tab's rectangle less its end columns, where context tabs have their header's separator lines.
inline bool TabShowsImage(CQKVRibbonPaintManager* pRibbonPM, CQKVRibbonTab* pTab, LPCTSTR lpszImage, int nState,
                          int nCount, BOOL bKeyed)
{
    wndtest::Dib dib(900, 200, RGB(1, 2, 3)), ref(900, 200, RGB(1, 2, 3));
    pRibbonPM->DrawTab(&dib.dc, pTab);
    CRect rc = pTab->GetRect();
    CQKVTabPaintManager::InflateByPosition(rc, CRect(0, 1, -1, -1), 0);
    CQKVOffice2007Image* pImage = QKVGetOffice2007Images()->GetImage(lpszImage);
    if (!pImage)
        return false;
    pImage->DrawImageTransparent(&ref.dc, rc, pImage->GetSourceRect(nState, nCount), CRect(5, 5, 5, 5),
                                 bKeyed ? RGB(255, 0, 255) : (COLORREF)-1);
    ::GdiFlush();
    return SameArea(dib, ref, CRect(rc.left + 1, rc.top, rc.right - 1, rc.bottom));
}

// Sets a command-bar theme for the life of a test and puts theme 0 back.
struct ThemeScope
{
    explicit ThemeScope(int nTheme) { CQKVPaintManager::SetTheme(nTheme); }
    ~ThemeScope() { CQKVPaintManager::SetTheme(0); }
};

// A shown, never activated frame with command bars whose top dock bar holds a ribbon.
class CRibbonSite : public cbtest::CTestSite
{
public:
    explicit CRibbonSite(int nWidth = 800, int nHeight = 400) : m_pRibbon(NULL)
    {
        CreateSite(CRect(0, 0, nWidth, nHeight));
        m_pRibbon = dynamic_cast<CQKVRibbonBar*>(
            m_pCommandBars->AddToolBar(_T("Ribbon"), qkvBarTop, RUNTIME_CLASS(CQKVRibbonBar)));
        m_onMessage = [this](UINT message, WPARAM, LPARAM lParam, LRESULT& lResult) -> BOOL {
            if (message != QKVWM_CONTROLEVENT || !lParam)
                return FALSE;
            int nCode = (int)((NMHDR*)lParam)->code;
            m_arrCodes.push_back(nCode);
            BOOL bTab = nCode == (int)QKV_RN_TABCHANGING || nCode == (int)QKV_RN_TABCHANGED;
            m_arrTabs.push_back(bTab ? ((NMQKVRIBBONTAB*)lParam)->pTab : NULL);
            if (nCode != m_nVetoCode)
                return FALSE;
            lResult = 1;
            return TRUE;
        };
    }

    // The ribbon's own site messages are recorded beside the command bars' ones.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == QKVWM_RIBBONMINIMIZED || message == 0x313)
            m_messages.push_back({message, wParam, lParam, CString()});
        return cbtest::CTestSite::OnWndMsg(message, wParam, lParam, pResult);
    }

    CQKVRibbonBar* m_pRibbon;
    // The codes of the control notifications the site received, in order, and the tab each named.
    std::vector<int> m_arrCodes;
    std::vector<CQKVRibbonTab*> m_arrTabs;
    // A control notification of this code is answered 1.
    int m_nVetoCode = 0;
};

// Adds a group of nLarge large buttons (ids nFirstId ..) and nSmall small ones after them.
inline CQKVRibbonGroup* AddGroup(CQKVRibbonTab* pTab, LPCTSTR lpszCaption, int nId, int nButtons, int nFirstId)
{
    CQKVRibbonGroup* pGroup = pTab->AddGroup(lpszCaption, nId);
    for (int i = 0; i < nButtons; i++)
    {
        CString str;
        str.Format(_T("Button %d"), nFirstId + i);
        pGroup->Add(qkvControlTypeButton, nFirstId + i, str);
    }
    return pGroup;
}

// Home (Clipboard, Font, Paragraph, Editing) and a context tab Format with one group.
inline void BuildRibbon(CQKVRibbonBar* pRibbon)
{
    CQKVRibbonTab* pHome = pRibbon->AddTab(_T("&Home"), 1);
    AddGroup(pHome, _T("Clipboard"), 100, 3, 1000);
    AddGroup(pHome, _T("Font"), 101, 6, 1100);
    AddGroup(pHome, _T("Paragraph"), 102, 6, 1200);
    AddGroup(pHome, _T("Editing"), 103, 3, 1300);
    CQKVRibbonTab* pInsert = pRibbon->AddTab(_T("&Insert"), 2);
    AddGroup(pInsert, _T("Tables"), 200, 2, 2000);
    CQKVRibbonTab* pFormat = pRibbon->AddTab(_T("F&ormat"), 3);
    pFormat->SetContextColor(1);
    pFormat->SetContextCaption(_T("Picture Tools"));
    AddGroup(pFormat, _T("Adjust"), 300, 2, 3000);
}

// Lays the site's bars out for its client size.
inline void Layout(CRibbonSite& site)
{
    site.Layout();
}

// A ribbon of BuildRibbon in the Office 2007 look, laid out 260 pixels wide: too narrow for the Home tab, whose
// Editing group is collapsed into its popup button.
struct CNarrowRibbon
{
    CNarrowRibbon() : m_pRibbon(m_site.m_pRibbon)
    {
        BuildRibbon(m_pRibbon);
        Layout(m_site);
        m_pEditing = m_pRibbon->GetTab(0)->GetGroups()->GetAt(3);
    }

    // The theme first: the ribbon is made and laid out in its look, and the theme outlives the site.
    ThemeScope m_theme{6};
    CRibbonSite m_site{260, 400};
    CQKVRibbonBar* m_pRibbon;
    CQKVRibbonGroup* m_pEditing = NULL;
};

// The bar as drawn, compared with tests/toolkit/ribbon/golden/<name>.png.
inline ::testing::AssertionResult MatchesGolden(CWnd* pBar, const char* pszName)
{
    cbtest::BarPicture pic(pBar);
    std::string strName = std::string("toolkit/ribbon/golden/") + pszName;
    dm_test::GoldenTolerance tolerance;
    RECT rcAll = {0, 0, pic.cx, pic.cy};
    // Captions are text everywhere on a ribbon.
    tolerance.arTextAreas.push_back(rcAll);
    return dm_test::MatchesGolden(pic.pBits, pic.cx, pic.cy, strName.c_str(), tolerance);
}

inline int BarHeight(CQKVCommandBar* pBar)
{
    CRect rc;
    pBar->GetWindowRect(&rc);
    return rc.Height();
}
} // namespace ribbontest
