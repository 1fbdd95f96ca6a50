// A docking pane: one tool window of the application shown in a tab group. The pane owns no window; it places,
// shows and enables the application's child window in the rectangle its tab group gives it.
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

#include "common/QKVAccessible.h"

#include <framework/String.h>

class CQKVImageManagerIcon;

// Each option is one bit, so a pane's options combine with OR and are tested with AND: no close
// plus no float is 0x01 | 0x04 = 0x05.
enum QKVDockingPaneOptions
{
    qkvPaneNoClose = 0x01,
    qkvPaneNoAutoHide = 0x02,
    qkvPaneNoFloat = 0x04,
    qkvPaneNoCaption = 0x08,
    qkvPaneMenuButton = 0x10,
    qkvPaneNoDock = 0x20,
    qkvPaneNoTabDoubleClick = 0x40,
    qkvPaneNoCaptionDoubleClick = 0x80,
};

// Bits of the value that SetEnabled takes and GetEnabled returns. The auto-hide panel draws a
// pane's tab as enabled only if the client bit is set, so a value of 2 leaves the tab disabled.
enum QKVDockingPaneEnableOptions
{
    qkvPaneEnableClient = 1,
    qkvPaneEnableActions = 2,
};

// Sent to a pane's child window for its tab colour; a non-zero answer is the colour.
#define QKV_WM_DOCKINGPANE_TABCOLOR (WM_USER + 9401)
// The automatic tab colours: this base plus the pane id modulo 8.
#define QKV_DOCKINGPANE_AUTOCOLOR 0x1000000

// CCmdTarget stays the first base, as MFC's message and interface maps expect. With several bases,
// a CQKVDockingPane* and a CQKVDockingPaneBase* to the same pane can hold different addresses. A
// pane pointer passed through an LPARAM or an item's data must therefore be cast back to exactly
// the type it was stored as.
class CQKVDockingPane : public CCmdTarget, public CQKVDockingPaneBase, public CQKVAccessible
{
public:
    explicit CQKVDockingPane(CQKVDockingPaneLayout* pLayout);
    ~CQKVDockingPane() override;

    // Gives NULL for a null node and for a node of another kind, such as a tab group, so it also
    // serves as the type test.
    static CQKVDockingPane* FromNode(CQKVDockingPaneBase* pNode) { return dynamic_cast<CQKVDockingPane*>(pNode); }

    virtual void SetFocus();
    virtual CString GetTitle() const;
    virtual CString GetShortTitle() const;
    virtual CQKVImageManagerIcon* GetIcon(int nWidth = 16) const;
    // The automatic colours lie just above 0xFFFFFF, the largest RGB value, so they can't be
    // mistaken for a real colour: pane id 13 gives 0x1000000 + 5.
    virtual COLORREF GetItemColor();
    virtual void Copy(CQKVDockingPane* pPane);

    // Node operations.
    void GetMinMaxInfo(LPMINMAXINFO pMinMaxInfo) const override;
    CWnd* GetDockingSite() const override;
    BOOL IsHidden() const override;
    void OnSizeParent(CWnd* pParent, CRect rect, AFX_SIZEPARENTPARAMS* lpLayout) override;
    void SetParentContainer(CQKVDockingPaneBase* pContainer) override;
    void Copy(CQKVDockingPaneBase* pClone, CQKVDockingPaneBaseMap* pMap, DWORD dwIgnoredOptions) override;
    BOOL DoPropExchange(CQKVPropExchange* pPX) override;
    void DeletePane() override;

    void Select();
    void Close();
    void Hide();
    // A pane counts as closed only while it is in no tab group. An auto-hidden pane still has its
    // group as parent and is therefore not closed.
    BOOL IsClosed() const { return m_pParentContainer == NULL; }
    BOOL IsFloating() const;
    BOOL IsSelected() const;
    BOOL IsFocused() const;
    DWORD GetOptions() const;
    void ShowChildWindow(BOOL bShow);

    // Settings.
    int GetID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    int GetIconID() const { return m_nIconID; }
    void SetIconID(int nIconID) { m_nIconID = nIconID; }
    CString GetFullTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR lpszTitle);
    DWORD GetOwnOptions() const { return m_dwOptions; }
    // Only stores the bits; a layout or redraw that depends on them has to be started separately.
    void SetOptions(DWORD dwOptions) { m_dwOptions = dwOptions; }
    int GetTag() const { return m_nTag; }
    void SetTag(int nTag) { m_nTag = nTag; }
    // Kept as a point, the type MINMAXINFO uses for its track sizes; the getter turns it back into
    // a size.
    void SetMinTrackSize(CSize sz) { m_ptMinTrackSize = CPoint(sz.cx, sz.cy); }
    CSize GetMinTrackSize() const { return CSize(m_ptMinTrackSize.x, m_ptMinTrackSize.y); }
    void SetMaxTrackSize(CSize sz) { m_ptMaxTrackSize = CPoint(sz.cx, sz.cy); }
    CSize GetMaxTrackSize() const { return CSize(m_ptMaxTrackSize.x, m_ptMaxTrackSize.y); }
    int GetTabColor() const { return m_clrItemTab; }
    void SetTabColor(int clr) { m_clrItemTab = clr; }
    // Zero means that no help id was set, and the pane id takes its place: id 120 with help id 0
    // gives 120. SetID then changes this result too, while GetOwnHelpID still returns the 0.
    int GetHelpID() const { return m_nHelpID ? m_nHelpID : m_nID; }
    int GetOwnHelpID() const { return m_nHelpID; }
    void SetHelpID(int nHelpID) { m_nHelpID = nHelpID; }
    DWORD GetEnabled() const { return m_dwEnabled; }
    void SetEnabled(DWORD dwEnabled);
    HWND GetChild() const { return m_hwndChild; }
    void Attach(CWnd* pWnd);
    // Lays its tab group out again unless the caller lays out afterwards.
    void Attach(HWND hWnd, BOOL bRecalcLayout = TRUE);
    HWND Detach();

    // Accessibility: a page tab whose one child is the pane's window.
    CCmdTarget* GetAccessibleCmdTarget() override { return this; }
    HRESULT GetAccessibleParent(IDispatch** ppdispParent) override;
    HRESULT GetAccessibleChildCount(long* pcountChildren) override;
    HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName) override;
    HRESULT GetAccessibleDescription(VARIANT varChild, BSTR* pszDescription) override;
    HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    HRESULT AccessibleSelect(long flagsSelect, VARIANT varChild) override;
    HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) override;
    HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    HRESULT AccessibleDoDefaultAction(VARIANT varChild) override;

protected:
    DECLARE_INTERFACE_MAP()

    HWND m_hwndChild;
    int m_nID;
    int m_nIconID;
    CString m_strTitle;
    DWORD m_dwOptions;
    int m_nTag;
    CPoint m_ptMinTrackSize;
    CPoint m_ptMaxTrackSize;
    int m_clrItemTab;
    int m_nHelpID;
    // A combination of QKVDockingPaneEnableOptions bits, not a BOOL, so test the single bits and
    // don't compare with TRUE.
    DWORD m_dwEnabled;
};
