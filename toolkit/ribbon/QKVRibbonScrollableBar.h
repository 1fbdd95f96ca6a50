// CQKVRibbonScrollableBar: what every bar that shows ribbon groups shares: the horizontal scroll offset
// of its groups with two scroll buttons, the highlighted group, the group hit test, and the
// two-dimensional keyboard navigation among the bar's controls.
// Split over QKVRibbonScrollableBar.cpp, QKVRibbonKeyboardTips.cpp (its keyboard tips).
#pragma once

#include <framework/Geometry.h>

#include "commandbars/controls/QKVControlButton.h"

class CQKVCommandBar;
class CQKVCommandBarKeyboardTip;
class CQKVRibbonBar;
class CQKVRibbonGroup;
class CQKVRibbonGroups;
class CQKVRibbonTab;

// Timer of the held scroll button.
const UINT QKV_TID_RIBBON_GROUPS_SCROLL = 17821;
// Pixels the groups move per scroll step.
const int QKV_RIBBON_SCROLL_STEP = 40;

class CQKVRibbonScrollableBar
{
public:
    // A group scroll button (left or right edge of the groups area).
    class CControlGroupsScroll : public CQKVControlButton
    {
    public:
        CControlGroupsScroll(CQKVRibbonScrollableBar* pScrollableBar = NULL, BOOL bScrollLeft = TRUE);
        BOOL IsScrollLeft() const { return m_bScrollLeft; }
        virtual void Draw(CDC* pDC) override;
        virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
        virtual BOOL IsCustomizeMovable() const override { return FALSE; }

    protected:
        CQKVRibbonScrollableBar* m_pScrollableBar;
        BOOL m_bScrollLeft;
    };

    CQKVRibbonScrollableBar();
    virtual ~CQKVRibbonScrollableBar() {}

    virtual void OnGroupsScroll(BOOL bScrollLeft) = 0;
    virtual CRect GetGroupsRect() const = 0;
    virtual CQKVRibbonGroup* HitTestGroup(CPoint point) const = 0;

    CQKVCommandBar* GetParentBar() const { return m_pScrollableParent; }
    int GetGroupsScrollPos() const { return m_nGroupsScrollPos; }
    void SetGroupsScrollPos(int nPos) { m_nGroupsScrollPos = nPos; }
    CQKVRibbonGroup* GetHighlightedGroup() const { return m_pHighlightedGroup; }
    void HighlightGroup(CQKVRibbonGroup* pGroup);
    CControlGroupsScroll* GetScrollButton(BOOL bLeft) const { return bLeft ? m_pControlScrollGroupsLeft : m_pControlScrollGroupsRight; }
    void ShowScrollButtons(BOOL bScrollLeft, BOOL bScrollRight);
    // Scrolls the groups so that a control between nLeft and nRight is inside the groups rectangle.
    void EnsureVisible(CQKVRibbonGroups* pGroups, int nLeft, int nRight);
    // The scroll-button press loop: a step at once, again after 4/5 and then every 1/10 of the
    // double-click time while the button is held.
    void TrackScrollButton(CControlGroupsScroll* pButton);

    // After the bar's tooltip hit test at point found a tool (nHit not -1): when the bar's tooltip context
    // places tips below the host's area, the tip of a group's control opens below the whole groups area.
    void PlaceTipBelowGroups(CPoint point, INT_PTR nHit, TOOLINFO* pTI) const;

    // Arrow keys move between the controls by their rectangles; Return and Space run the selected one.
    BOOL ProcessNavigationKey(int nKey);
    CRect GetNavigationRect(CQKVControl* pControl, BOOL bCurrent, int nKey) const;

    // Key tips (QKVRibbonKeyboardTips.cpp): the bar adds its tips for the command bars' tip level to their
    // tips; a chosen tip runs its control, opening a collapsed group for a control hidden in it.
    virtual void CreateKeyboardTips() = 0;
    virtual void OnKeyboardTip(CQKVCommandBarKeyboardTip* pTip);
    // The tips of the controls, option buttons and popup buttons of a tab's groups.
    void CreateGroupKeyboardTips(CQKVRibbonTab* pTab);
    void AddGroupKeyboardTips(CQKVRibbonGroup* pGroup, BOOL bVisible);
    void AddControlKeyboardTip(CQKVRibbonGroup* pGroup, CQKVControl* pControl, LPCTSTR lpszPrefix, BOOL bVisible);

protected:
    // Adds the two scroll buttons to the bar's controls.
    void InitScrollableBar(CQKVCommandBar* pParent);

    CQKVCommandBar* m_pScrollableParent;
    int m_nGroupsScrollPos;
    CControlGroupsScroll* m_pControlScrollGroupsLeft;
    CControlGroupsScroll* m_pControlScrollGroupsRight;
    CQKVRibbonGroup* m_pHighlightedGroup;
};
