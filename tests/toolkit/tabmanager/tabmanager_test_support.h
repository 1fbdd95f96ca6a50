// A small owner of a tab manager, as the toolkit's owners are: a window deriving from CQKVTabManager
// that lays out through the paint manager, records what it is asked to redraw, and draws icons.
//
// Icons: an item whose data is non-zero has a square icon of that many pixels, so that a test can
// give items exact lengths (with an empty caption and no content spacing the length is the icon's).
#pragma once

#include "tabmanager/QKVTabAppearanceSets.h"
#include "tabmanager/QKVTabColorSets.h"
#include "tabmanager/QKVTabManager.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"

#include "common/QKVOffice2007Images.h"

#include <framework/Clock.h>
#include <framework/Wnd.h>

#include <functional>
#include <ostream>
#include <vector>

inline void PrintTo(const CRect& rc, std::ostream* os)
{
    *os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}

namespace tabtest
{
const COLORREF kIconColor = RGB(0, 200, 0);

class COwner : public CWnd, public CQKVTabManager
{
public:
    explicit COwner(CQKVTabPaintManager* pPaintManager = NULL)
        : m_pPaintManager(pPaintManager ? pPaintManager : new CQKVTabPaintManager()),
          m_bOwnsPaintManager(pPaintManager == NULL), m_rcLayout(0, 0, 300, 200)
    {
        m_pPaintManager->AddManager(this);
    }
    ~COwner() override
    {
        if (m_hWnd)
            DestroyWindow();
        m_pPaintManager->RemoveManager(this);
        if (m_bOwnsPaintManager)
            m_pPaintManager->InternalRelease();
    }

    // A popup at a screen position, shown but never activated.
    BOOL CreateOwnerWindow(const CRect& rcScreen = CRect(40, 40, 340, 240), DWORD dwExStyle = 0)
    {
        if (!CreateEx(dwExStyle | WS_EX_NOACTIVATE, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)),
                      _T("tabs"), WS_POPUP, rcScreen.left, rcScreen.top, rcScreen.Width(), rcScreen.Height(),
                      NULL, NULL))
            return FALSE;
        SetWindowPos(NULL, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }

    // The window's client area and the manager's client rectangle, told apart by their arguments.
    using CWnd::GetClientRect;
    using CQKVTabManager::GetClientRect;

    // Appends a tab; its icon and caption are known before the layout that adding it runs.
    CQKVTabManagerItem* Add(LPCTSTR lpszCaption, int nIcon = 0)
    {
        CQKVTabManagerItem* pItem = new CQKVTabManagerItem();
        pItem->SetData(nIcon);
        pItem->SetCaption(lpszCaption);
        return AddItem(-1, pItem);
    }
    // Lays out in a rectangle of the owner.
    void Layout(const CRect& rc)
    {
        m_rcLayout = rc;
        Reposition();
    }
    void Paint(CDC* pDC) { m_pPaintManager->DrawTabControl(this, pDC, m_rcLayout); }

    CQKVTabPaintManager* GetPaintManager() const override { return m_pPaintManager; }
    void Reposition() override
    {
        m_nRepositions++;
        m_pPaintManager->RepositionTabControl(this, NULL, m_rcLayout);
    }
    void RedrawControl(LPCRECT lpRect, BOOL bAnimate) override
    {
        m_arrRedraws.push_back({lpRect ? CRect(*lpRect) : CRect(0, 0, 0, 0), lpRect == NULL, bAnimate});
    }
    BOOL DrawIcon(CDC* pDC, CPoint pt, CQKVTabManagerItem* pItem, BOOL bDraw, CSize& szIcon) const override
    {
        if (pItem == NULL || pItem->GetData() == 0)
            return FALSE;
        szIcon = CSize((int)pItem->GetData(), (int)pItem->GetData());
        if (bDraw)
            pDC->FillSolidRect(pt.x, pt.y, szIcon.cx, szIcon.cy, kIconColor);
        return TRUE;
    }
    void GetItemMetrics(CSize* lpszNormal, CSize* lpszMin, CSize* lpszMax) const override
    {
        CQKVTabManager::GetItemMetrics(lpszNormal, lpszMin, lpszMax);
        if (lpszMin)
            lpszMin->cy = m_nMinHeight;
    }
    BOOL IsMouseLocked() const override { return m_bMouseLocked; }
    BOOL IsFocused() const override { return m_bFocused; }
    void OnNavigateButtonClick(CQKVTabManagerNavigateButton* pButton) override
    {
        m_arrClicked.push_back(pButton->GetID());
        if (m_onButton)
            m_onButton(pButton);
        else
            CQKVTabManager::OnNavigateButtonClick(pButton);
    }
    void OnItemsSwapped(CQKVTabManagerItem* pItem, CQKVTabManagerItem* pOther) override
    {
        m_arrSwaps.push_back({pItem->GetIndex(), pOther->GetIndex()});
    }
    BOOL OnBeforeItemClick(CQKVTabManagerItem* pItem) override
    {
        m_nBeforeClicks++;
        return m_bAllowClicks;
    }

    // Marks a tab hot without hot tracking (which needs the active window).
    void SetHighlight(CQKVTabManagerItem* pItem) { m_pHighlighted = pItem; }
    void SetHotButton(CQKVTabManagerNavigateButton* pButton) { m_pHighlightedNavigateButton = pButton; }

    // Captions in display order, joined by spaces.
    CString Order() const
    {
        CString str;
        for (int i = 0; i < GetItemCount(); i++)
            str += (i ? _T(" ") : _T("")) + GetItem(i)->GetCaption();
        return str;
    }

    struct Redraw
    {
        CRect rc;
        BOOL bAll;
        BOOL bAnimate;
    };

    CQKVTabPaintManager* m_pPaintManager;
    BOOL m_bOwnsPaintManager;
    CRect m_rcLayout;
    int m_nRepositions = 0;
    int m_nMinHeight = 0;
    BOOL m_bMouseLocked = FALSE;
    BOOL m_bFocused = FALSE;
    BOOL m_bAllowClicks = TRUE;
    int m_nBeforeClicks = 0;
    std::vector<Redraw> m_arrRedraws;
    std::vector<int> m_arrClicked;
    std::vector<std::pair<int, int>> m_arrSwaps;
    std::function<void(CQKVTabManagerNavigateButton*)> m_onButton;
    // Called for WM_APP messages the loops dispatch (tests post them to act in the middle of a loop).
    std::function<void()> m_onApp;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && m_onApp)
        {
            m_onApp();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override {}
};

// Chooses the visual style the process-wide image set reads, for a scope: a module (NULL for none)
// and an INI name (NULL for the built-in one; "TABTEST_INI" is the tests' own, TabTestStyle.rc).
class CStyleScope
{
public:
    explicit CStyleScope(HMODULE hModule, LPCTSTR lpszIni = NULL) : m_hOld(QKVGetOffice2007Images()->GetHandle())
    {
        QKVGetOffice2007Images()->SetHandle(hModule, lpszIni);
    }
    ~CStyleScope() { QKVGetOffice2007Images()->SetHandle(m_hOld); }

private:
    HMODULE m_hOld;
};

// A paint manager with a small fixed font, so that the button height is the minimum the owner asks for.
inline void UseFixedMetrics(CQKVTabPaintManager* pPaintManager)
{
    LOGFONT lf = {};
    lf.lfHeight = -11;
    lstrcpy(lf.lfFaceName, _T("Tahoma"));
    pPaintManager->SetFontIndirect(&lf, FALSE);
    pPaintManager->m_bIconRoom = FALSE;
    pPaintManager->m_rcContentSpacing.SetRect(0, 0, 0, 0);
    pPaintManager->RefreshMetrics();
}
} // namespace tabtest
