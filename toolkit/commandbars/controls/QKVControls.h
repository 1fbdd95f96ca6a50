// CQKVControls: the ordered controls of one command bar. It creates controls by type and id, inserts,
// finds, removes and copies them, keeps each control's index, collection and parent bar current, loads
// controls from a menu, and lays them out: rows of a tool bar (wrapping, hiding, separators, right
// alignment, stretching, a grouped large-icon mode) and columns of a popup bar. CQKVOriginalControls keeps
// a bar's uncustomised controls.
// Split over QKVControls.cpp, QKVControlsLayout.cpp (layout), state/QKVCommandBarsState.cpp (saved layout).
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Geometry.h>

#include "commandbars/controls/QKVControl.h"

class CMenu;
class CQKVOriginalControls;
struct QKVBarStateParams;

// Layout mode bits of CalcDynamicSize (the framework's layout bits, and the bars' own above them).
#define QKV_LM_STRETCH 0x01
#define QKV_LM_HORZ 0x02
#define QKV_LM_MRUWIDTH 0x04
#define QKV_LM_HORZDOCK 0x08
#define QKV_LM_VERTDOCK 0x10
#define QKV_LM_LENGTHY 0x20
#define QKV_LM_COMMIT 0x40
#define QKV_LM_HIDEWRAP 0x80
#define QKV_LM_POPUP 0x100

class CQKVControls : public CCmdTarget
{
    DECLARE_DYNCREATE(CQKVControls)

public:
    CQKVControls();
    virtual ~CQKVControls();

    int GetCount() const { return (int)m_arrControls.GetSize(); }
    CQKVControl* GetAt(int nIndex) const;
    CQKVCommandBar* GetParent() const { return m_pParent; }
    void SetParent(CQKVCommandBar* pParent);
    // The parent's command bars, else the stored ones.
    CQKVCommandBars* GetCommandBars() const;
    void SetCommandBars(CQKVCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }

    // Index below 0 or past the end appends.
    CQKVControl* InsertControlAt(CQKVControl* pControl, int nIndex);
    CQKVControl* AppendControl(CQKVControl* pControl) { return InsertControlAt(pControl, -1); }
    CQKVControl* InsertCopy(CQKVControl* pControl, int nIndex = -1, BOOL bRecursive = FALSE);
    // Binds the command (an action where actions are kept) and inserts.
    CQKVControl* AddControl(CQKVControl* pControl, int nId = 0, LPCTSTR lpszParameter = NULL, int nBefore = -1,
                            BOOL bTemporary = FALSE);
    // A new control of the type; NULL for a type this collection does not make.
    CQKVControl* Add(int nType, int nId, LPCTSTR lpszParameter = NULL, int nBefore = -1, BOOL bTemporary = FALSE);
    // Between the popup types only the type changes; else a new control of the type replaces the old one.
    CQKVControl* SetControlType(CQKVControl* pControl, int nType);
    CQKVControl* SetControlTypeAt(int nIndex, int nType);

    virtual void Remove(CQKVControl* pControl);
    void RemoveAt(int nIndex);
    void RemoveAll();

    CQKVControl* FindControl(int nType, int nId, BOOL bVisible, BOOL bRecursive) const;
    CQKVControl* FindControlById(int nId) const { return FindControl(qkvControlTypeAny, nId, FALSE, FALSE); }
    CQKVControl* HitTest(CPoint point) const;
    int GetVisibleCount(BOOL bStrict = TRUE) const;
    CQKVControl* GetVisibleAt(int nIndex, BOOL bStrict = TRUE) const;
    // The next selectable control's index, wrapping once; -1 when there is none. bSkipFocusless passes
    // over controls with qkvControlFlagSkipFocus; bStrict counts controls hidden as unused as hidden.
    int GetNext(int nIndex, int nDirection, BOOL bSkipFocusless = TRUE, BOOL bSkipTemporary = FALSE,
                BOOL bStrict = FALSE) const;

    virtual void Copy(CQKVControls* pControls, BOOL bRecursive = FALSE);
    void CreateOriginalControls();
    void SetOriginalControls(CQKVOriginalControls* pOriginalControls);
    CQKVOriginalControls* GetOriginalControls() const { return m_pOriginalControls; }
    BOOL IsChanged() const;
    BOOL IsOriginalControls() const { return m_bOriginalControls; }

    // One menu item; NULL for id 0xFF00 and for types it does not make.
    CQKVControl* AddMenuItem(CMenu* pMenu, int nIndex);
    // Every item of the menu (separators give the next control a group start).
    BOOL LoadMenu(CMenu* pMenu);

    virtual BOOL IsSavedControl(CQKVControl* pControl) const { return !pControl->IsTemporary(); }
    virtual void OnControlAdded(CQKVControl* pControl);
    virtual void OnControlRemoved(CQKVControl* pControl);
    virtual BOOL IsControlKept(CQKVControl* pControl) const { (void)pControl; return FALSE; }
    virtual void RefreshIndexes();
    // The saved controls (and the original ones when the layout asks for them).
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    // Before saving: the popups of these controls (temporary ones skipped) add their bars to the list, then
    // those of the original controls while the parameters ask for original controls.
    void GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList, const QKVBarStateParams* pParams);
    // After loading: the popups of these controls and of the original ones take their bars from the list.
    void RestoreCommandBarList(CQKVCommandBarList* pCommandBarList);

    // Tool-bar layout (rows); rcBorder holds the four margins. Returns the size with the borders. Without a
    // DC, kept control sizes are used and a DC of the bar is made only for controls that need measuring.
    CSize CalcDynamicSize(CDC* pDC, int nLength, DWORD dwMode, const CRect& rcBorder, int nMinThickness = 0);
    // Popup layout (columns).
    CSize CalcPopupSize(CDC* pDC, int nLength, int nWidth, const CRect& rcBorder);

    // Spacing between items and rows (0 unless a derived bar sets them).
    int m_nItemSpacing;
    int m_nRowSpacing;

protected:
    struct LAYOUT_ITEM;
    struct LAYOUT_PARAMS;
    int WrapToolBar(LAYOUT_PARAMS& lp, int nLength, BOOL& bReportWrap) const;
    CSize ArrangeItems(LAYOUT_PARAMS& lp) const;
    CSize WrapAndArrange(LAYOUT_PARAMS& lp, int nLength, BOOL& bReportWrap) const;
    CSize SmartLayout(LAYOUT_PARAMS& lp, CDC* pDC, int nLength) const;
    void AlignRows(LAYOUT_PARAMS& lp, const CRect& rcBorder, CSize szBar) const;
    // The steps of CalcDynamicSize, in order, and what they share.
    struct CDynamicLayout;
    int MeasureItems(CDynamicLayout& d);
    CSize EmptyBarSize(CDynamicLayout& d);
    CSize WrapIntoRows(CDynamicLayout& d) const;
    CSize WrapNearSquare(LAYOUT_PARAMS& lp, int nWidth, BOOL& bReportWrap) const;
    CSize WrapToHeight(LAYOUT_PARAMS& lp, int nAvail, BOOL& bReportWrap) const;
    CSize WrapToWidth(LAYOUT_PARAMS& lp, int nAvail, BOOL& bReportWrap) const;
    void ShiftIntoBar(CDynamicLayout& d, CSize szBar) const;
    void CommitItems(CDynamicLayout& d, CSize szLayout, CSize szBar);
    CQKVControl* CreateControlOfType(int nType, int nId, LPCTSTR lpszCaption, CMenu* pSubMenu, BOOL bFromMenu);
    // The popup bar of a popup control: from the site (QKVWM_MAKEBAR) when it offers a popup bar, else a new one.
    CQKVCommandBar* CreatePopupBarFor(int nId, LPCTSTR lpszCaption);
    // The two parts of DoPropExchange, in order: the "Control" list, then the original controls' keys.
    void ExchangeControlList(CQKVPropExchange* pPX);
    void ExchangeOriginalControls(CQKVPropExchange* pPX);

    CArray<CQKVControl*, CQKVControl*> m_arrControls;
    CQKVCommandBar* m_pParent;
    CQKVCommandBars* m_pCommandBars;
    CQKVOriginalControls* m_pOriginalControls;
    BOOL m_bOriginalControls;
};

class CQKVOriginalControls : public CQKVControls
{
    DECLARE_DYNCREATE(CQKVOriginalControls)

public:
    CQKVOriginalControls();
};
