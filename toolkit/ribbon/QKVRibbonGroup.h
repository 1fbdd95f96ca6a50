// Ribbon groups: CQKVRibbonGroup is a captioned block of controls of one tab, with an optional option
// button in its caption and a popup button that stands for the whole group while it is collapsed;
// CQKVRibbonGroups is the ordered groups of one tab with their layout and size reduction.
//
// The controls of a group live in the host bar's controls collection (the ribbon, or a popup showing a
// copy of the group), side by side and immediately before the group's option button; the group keeps
// an ordered list of the same controls, each holding a reference and pointing back to the group.
// Split over QKVRibbonGroup.cpp, QKVRibbonGroupLayout.cpp (layout).
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/controls/QKVControlPopup.h"

class CDC;
class CQKVCommandBar;
class CQKVControls;
class CQKVPropExchange;
class CQKVRibbonBar;
class CQKVRibbonGroup;
class CQKVRibbonGroups;
class CQKVRibbonTab;

// The button in a group's caption that opens the group's dialog.
class CQKVRibbonGroupOption : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVRibbonGroupOption)

public:
    CQKVRibbonGroupOption();
    CQKVRibbonGroup* GetGroup() const { return m_pGroup; }
    void SetGroup(CQKVRibbonGroup* pGroup) { m_pGroup = pGroup; }
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;

protected:
    CQKVRibbonGroup* m_pGroup;
};

// The button of a collapsed group; it opens the group's controls in a popup.
class CQKVRibbonGroupControlPopup : public CQKVControlPopup
{
    DECLARE_SERIAL(CQKVRibbonGroupControlPopup)

public:
    CQKVRibbonGroupControlPopup();
    CQKVRibbonGroup* GetGroup() const { return m_pGroup; }
    void SetGroup(CQKVRibbonGroup* pGroup) { m_pGroup = pGroup; }
    // The ribbon of its parent bar, or of the popup it sits in.
    CQKVRibbonBar* GetRibbonBar() const;

    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual BOOL IsVisible(DWORD dwSkipFlags = 0) const override;
    virtual BOOL OnSetPopup(BOOL bPopup) override;

protected:
    CQKVRibbonGroup* m_pGroup;
};

class CQKVRibbonGroup : public CCmdTarget
{
    DECLARE_SERIAL(CQKVRibbonGroup)

public:
    // One control's record during a layout.
    struct LAYOUT_RECORD
    {
        CRect rcControl;
        CRect rcRow;
        CSize szControl;
        BOOL bHidden;
        BOOL bWrap;
        BOOL bBeginGroup;
        BOOL bCanWrap;
        int nStyle;
        CQKVControl* pControl;
        int nTail;
    };
    // A size a control answered, with everything its size depends on when it is a plain button: the
    // layout measures the same controls again and again, and each measuring selects fonts.
    struct MEASURED_SIZE
    {
        CQKVControl* pControl;
        int nStyle;
        int nType;
        CString strCaption;
        int nIconId;
        int nImages;
        int nWidth;
        int nHeight;
        HFONT hFont;
        int nTextHeight;
        int nEditHeight;
        BOOL bArrow;
        BOOL bTextBelowIcons;
        CSize szButton;
        CSize szIcon;
        CSize szLargeIcon;
        CSize szControl;
    };
    struct LAYOUT_INFO
    {
        CArray<LAYOUT_RECORD, LAYOUT_RECORD&> arrRecords;
        int nMinWidth;
        int nContentWidth;
        BOOL bWasReduced;
    };

    CQKVRibbonGroup();
    virtual ~CQKVRibbonGroup();

    // --- identity ----------------------------------------------------------------------------------------
    int GetID() const { return m_nId; }
    void SetID(int nId) { m_nId = nId; }
    int GetIconId() const { return m_nIconId; }
    void SetIconId(int nIconId) { m_nIconId = nIconId; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption);
    BOOL IsShowOptionButton() const { return m_bShowOptionButton; }
    void ShowOptionButton(BOOL bShow) { m_bShowOptionButton = bShow; }
    BOOL IsControlsGrouping() const { return m_bControlsGrouping; }
    void SetControlsGrouping(BOOL bGrouping) { m_bControlsGrouping = bGrouping; }
    BOOL IsControlsCentering() const { return m_bControlsCentering; }
    void SetControlsCentering(BOOL bCentering) { m_bControlsCentering = bCentering; }
    BOOL GetVisible() const { return m_bVisible; }
    void SetVisible(BOOL bVisible);
    BOOL IsReduced() const { return m_bReduced; }
    int GetAllowedReductionLevels() const { return m_nAllowReduceLevels; }
    void SetAllowedReductionLevels(int nLevels) { m_nAllowReduceLevels = nLevels; }
    int GetGroupedRowMode() const { return m_nGroupedRowMode; }
    int GetIndex() const { return m_nIndex; }

    // --- surroundings ------------------------------------------------------------------------------------
    CQKVRibbonGroups* GetGroups() const { return m_pGroups; }
    CQKVRibbonTab* GetParentTab() const;
    CQKVRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    CQKVCommandBar* GetHostBar() const { return m_pHostBar; }
    CQKVRibbonGroupOption* GetControlGroupOption() const { return m_pControlGroupOption; }
    CQKVRibbonGroupControlPopup* GetControlGroupPopup() const { return m_pControlGroupPopup; }
    CRect GetRect() const { return m_rcGroup; }
    CRect GetCaptionRect() const;

    // --- controls ----------------------------------------------------------------------------------------
    int GetCount() const { return (int)m_arrControls.GetSize(); }
    CQKVControl* GetAt(int nIndex) const;
    // A new control of the type inserted at nIndex (appended outside 0..count); NULL when it cannot be made.
    CQKVControl* Add(int nType, int nId, LPCTSTR lpszCaption = NULL, int nIndex = -1);
    CQKVControl* InsertCopy(CQKVControl* pControl, int nIndex = -1, BOOL bRecursive = FALSE);
    // Removing a control that is not in the group changes nothing.
    int Remove(CQKVControl* pControl);
    void RemoveAt(int nIndex);
    void RemoveAll();
    // Its position within the group, or -1.
    int IndexOf(CQKVControl* pControl) const;

    BOOL IsVisible() const;
    BOOL IsHighlighted() const;
    BOOL IsOptionButtonVisible() const { return m_bShowOptionButton && !m_bReduced; }

    // --- virtual operations ------------------------------------------------------------------------------
    virtual void SetRect(CRect rc);
    virtual void Copy(CQKVRibbonGroup* pGroup);
    virtual void Draw(CDC* pDC, CRect rcClipBox);
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    virtual void RepositionInRow(CDC* pDC);
    virtual void OnGroupAdded();
    virtual void OnGroupRemoved();
    virtual int GetMinimumWidth(CDC* pDC);
    virtual void BeforeCalcSize(CDC* pDC);
    virtual void AfterCalcSize();
    virtual int GetWidth(CDC* pDC);
    virtual BOOL ReduceSize(int nLevel, int nWidthAvail);
    virtual BOOL ExpandSize(int nWidthAvail);
    virtual void Reposition(int nWidth, int x, int y);
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // The group's link to a control that leaves the host bar's collection: out of the list, released.
    void DetachControl(CQKVControl* pControl);
    void SetGroupsLink(CQKVRibbonGroups* pGroups, CQKVRibbonBar* pRibbonBar, CQKVCommandBar* pHostBar);
    LAYOUT_INFO* GetLayoutInfo() const { return m_pLayoutInfo; }

protected:
    CQKVControls* GetHostControls() const;
    int GetGroupCaptionHeight() const;
    int GetGroupsHeight() const;
    // The column layout and the grouped-row layout of GetWidth.
    int CalcColumnWidth(CDC* pDC);
    int CalcGroupedWidth(CDC* pDC);
    int CountBreaks(int nLimit, BOOL bAllowMany);
    BOOL SplitThreeRows(int nSingleRowWidth);
    void ArrangeRows(int nRows);
    // A run of nCount records ending at index nLast that may be taken as one column.
    BOOL IsColumnRun(int nLast, int nCount) const;
    void MeasureRecord(CDC* pDC, LAYOUT_RECORD& record);
    // The key of a measured size for the control as it is now; FALSE for a control whose size is always asked.
    BOOL GetMeasureKey(CQKVControl* pControl, MEASURED_SIZE& key) const;
    // Forgets the sizes of controls that are no longer in the group.
    void PruneMeasuredSizes();

protected:
    CArray<CQKVControl*, CQKVControl*> m_arrControls;
    CString m_strCaption;
    int m_nId;
    int m_nIconId;
    BOOL m_bShowOptionButton;
    BOOL m_bControlsGrouping;
    BOOL m_bControlsCentering;
    BOOL m_bVisible;
    BOOL m_bReduced;
    int m_nAllowReduceLevels;
    int m_nGroupedRowMode;
    int m_nIndex;
    CQKVRibbonGroups* m_pGroups;
    CQKVRibbonBar* m_pRibbonBar;
    CQKVCommandBar* m_pHostBar;
    CRect m_rcGroup;
    CQKVRibbonGroupOption* m_pControlGroupOption;
    CQKVRibbonGroupControlPopup* m_pControlGroupPopup;
    LAYOUT_INFO* m_pLayoutInfo;
    CArray<MEASURED_SIZE, const MEASURED_SIZE&> m_arrMeasured;

    friend class CQKVRibbonGroups;
};

class CQKVRibbonGroups : public CCmdTarget
{
    DECLARE_DYNCREATE(CQKVRibbonGroups)

public:
    CQKVRibbonGroups();
    virtual ~CQKVRibbonGroups();

    CQKVRibbonTab* GetParentTab() const { return m_pParentTab; }
    void SetParentTab(CQKVRibbonTab* pTab) { m_pParentTab = pTab; }
    int GetCount() const { return (int)m_arrGroups.GetSize(); }
    CQKVRibbonGroup* GetAt(int nIndex) const;
    // A new group appended (nIndex -1) or inserted.
    CQKVRibbonGroup* Add(LPCTSTR lpszCaption, int nId = -1, int nIndex = -1);
    CQKVRibbonGroup* InsertAt(int nIndex, CQKVRibbonGroup* pGroup);
    void RemoveAll();
    void Copy(CQKVRibbonGroups* pGroups);
    CQKVRibbonGroup* HitTest(CPoint point) const;
    // Loading raises the archive exception for a group of a foreign class.
    void DoPropExchange(CQKVPropExchange* pPX);
    int GetScrollPos() const { return m_nScrollPos; }

    // Lays out every group into rows of width nWidth with margins (left, top, right, bottom).
    void CalcLayout(CDC* pDC, int nWidth, DWORD dwMode, CRect rcMargins);
    void ReduceGroups(CDC* pDC, CArray<int, int>& arrWidths, int nAvailable);
    int GetTotalWidth(const CArray<int, int>& arrWidths) const;

    CQKVRibbonBar* GetRibbonBar() const;
    CQKVCommandBar* GetHostBar() const;

protected:
    void RefreshIndexes();

    CArray<CQKVRibbonGroup*, CQKVRibbonGroup*> m_arrGroups;
    CQKVRibbonTab* m_pParentTab;
    int m_nScrollPos;
};

// The gap between two groups of a row.
const int QKV_RIBBON_GROUP_GAP = 7;
