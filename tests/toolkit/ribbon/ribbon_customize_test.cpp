// Customising the ribbon by dragging controls onto it: where a drop goes and what it does.
#include "ribbon_test_support.h"

#include "commandbars/controls/QKVControlButton.h"
#include "commandbars/customize/QKVCustomizeDropSource.h"

using namespace ribbontest;

namespace
{
struct DropFixture
{
    DropFixture() : theme(6), site(1000, 400)
    {
        pRibbon = site.m_pRibbon;
        BuildRibbon(pRibbon);
        pRibbon->AddSystemButton();
        pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
        pRibbon->EnableCustomization(TRUE);
        Layout(site);
        pDragged = new CQKVControlButton();
        pDragged->SetID(5000);
        pDragged->SetCaption(_T("New"));
        site.m_pCommandBars->SetCustomizeMode(TRUE);
    }
    ~DropFixture()
    {
        site.m_pCommandBars->SetCustomizeMode(FALSE);
        pDragged->InternalRelease();
    }
    // Drops the dragged control at the point; answers the drop result.
    int Drop(CPoint pt)
    {
        int nResult = qkvDragCopied;
        pRibbon->OnCustomizeDrop(pDragged, nResult, pt, CPoint(-100, -100));
        Layout(site);
        return nResult;
    }

    ThemeScope theme;
    CRibbonSite site;
    CQKVRibbonBar* pRibbon = NULL;
    CQKVControl* pDragged = NULL;
};
} // namespace

TEST(RibbonCustomize, DropsOnTheSystemButtonOrQuickAccessAreRefused)
{
    DropFixture f;
    int nCount = f.pRibbon->GetControlCount();
    for (CQKVControl* pTarget : {f.pRibbon->GetSystemButton(), f.pRibbon->GetQuickAccessControls()->GetAt(0)})
    {
        CRect rcMarker(1, 1, 2, 2);
        int nIndex = 0;
        BOOL bAfter = FALSE;
        CPoint pt = pTarget->GetRect().CenterPoint();
        EXPECT_FALSE(f.pRibbon->FindDropPosition(f.pDragged, pt, rcMarker, nIndex, bAfter));
        EXPECT_TRUE(rcMarker.IsRectEmpty());
        EXPECT_EQ(qkvDragNothing, f.Drop(pt));
        EXPECT_EQ(nCount, f.pRibbon->GetControlCount());
    }
}

TEST(RibbonCustomize, DropsGoIntoGroupsAndTheTabRow)
{
    DropFixture f;
    CQKVRibbonGroup* pClipboard = f.pRibbon->GetTab(0)->GetGroups()->GetAt(0);
    CQKVRibbonGroup* pEmpty = f.pRibbon->GetTab(0)->AddGroup(_T("Empty"), 104);
    Layout(f.site);
    CQKVControl* pSecond = pClipboard->GetAt(1);

    // Right of a control's middle: after it, in its group; the copy becomes the dragged-to control.
    CRect rc = pSecond->GetRect();
    EXPECT_EQ(qkvDragCopied, f.Drop(CPoint(rc.right - 2, rc.CenterPoint().y)));
    ASSERT_EQ(4, pClipboard->GetCount());
    EXPECT_EQ(5000, pClipboard->GetAt(2)->GetID());
    EXPECT_EQ(pClipboard->GetAt(2), f.site.m_pCommandBars->GetDragControl());
    EXPECT_EQ(pClipboard, (CQKVRibbonGroup*)pClipboard->GetAt(2)->GetRibbonGroup());

    // A group with no control near the point: its start, with the marker in its top-left corner.
    CRect rcGroup = pEmpty->GetRect();
    CPoint ptEmpty(rcGroup.CenterPoint().x, rcGroup.top + 10);
    CRect rcMarker;
    int nIndex = -1;
    BOOL bAfter = TRUE;
    ASSERT_TRUE(f.pRibbon->FindDropPosition(f.pDragged, ptEmpty, rcMarker, nIndex, bAfter));
    EXPECT_EQ(CRect(rcGroup.left + 2, rcGroup.top + 2, rcGroup.left + 8, rcGroup.top + 22), rcMarker);
    EXPECT_EQ(pEmpty->GetControlGroupOption()->GetIndex(), nIndex);
    EXPECT_FALSE(bAfter);
    f.Drop(ptEmpty);
    ASSERT_EQ(1, pEmpty->GetCount());
    EXPECT_EQ(5000, pEmpty->GetAt(0)->GetID());
    // A second drop there joins it.
    f.Drop(CPoint(pEmpty->GetRect().right - 2, pEmpty->GetRect().bottom - 20));
    ASSERT_EQ(2, pEmpty->GetCount());

    // The free end of the tab row: right after the tab control, right-aligned there.
    CRect rcLastTab = f.pRibbon->GetTab(2)->GetRect();
    CPoint ptTabs(rcLastTab.right + 20, rcLastTab.CenterPoint().y);
    f.Drop(ptTabs);
    CQKVControl* pInRow = NULL;
    for (int i = 0; i < f.pRibbon->GetControlCount(); i++)
        if (f.pRibbon->GetControl(i)->GetID() == 5000 && !f.pRibbon->GetControl(i)->GetRibbonGroup())
            pInRow = f.pRibbon->GetControl(i);
    ASSERT_NE(nullptr, pInRow);
    EXPECT_EQ(f.pRibbon->GetControlTab()->GetIndex() + 1, pInRow->GetIndex());
    EXPECT_TRUE(pInRow->GetFlags() & qkvControlFlagRightAlign);
    EXPECT_TRUE(pInRow->IsVisible());
    EXPECT_GT(pInRow->GetRect().left, f.pRibbon->GetTab(2)->GetRect().right) << "at the right end of the tab row";
}

TEST(RibbonCustomize, AControlDroppedBesideItselfStartsOrEndsItsGroup)
{
    DropFixture f;
    CQKVRibbonGroup* pClipboard = f.pRibbon->GetTab(0)->GetGroups()->GetAt(0);
    CQKVControl* pSecond = pClipboard->GetAt(1);
    // Offsets from the control's left or right edge (negative: from the right), on its middle line.
    struct Case
    {
        int nDrag, nDrop;
        BOOL bBeginGroup;
    } cases[] = {
        // Right half, moved past the 4-pixel dead zone: a new group starts with it.
        {2, -2, TRUE},
        // Left half: it starts none.
        {-2, 2, FALSE},
        // Within 4 pixels of where the drag started: nothing changes.
        {-6, -2, FALSE},
    };
    int nCount = pClipboard->GetCount();
    for (const Case& c : cases)
    {
        // Starting a group moves the control: its place is taken anew each time.
        CRect rc = pSecond->GetRect();
        auto at = [&](int nOffset) { return CPoint(nOffset >= 0 ? rc.left + nOffset : rc.right + nOffset, rc.CenterPoint().y); };
        int nResult = qkvDragMoved;
        f.pRibbon->OnCustomizeDrop(pSecond, nResult, at(c.nDrop), at(c.nDrag));
        Layout(f.site);
        EXPECT_EQ(qkvDragNothing, nResult) << c.nDrop;
        EXPECT_EQ(c.bBeginGroup, pSecond->GetBeginGroup()) << c.nDrop;
        EXPECT_EQ(nCount, pClipboard->GetCount());
    }
}

namespace
{
// Every pixel of a rectangle's outline is black.
bool OutlineIsBlack(const wndtest::Dib& pic, CRect rc)
{
    auto black = [](COLORREF clr) { return clr == RGB(0, 0, 0); };
    return pic.Count(rc.left, rc.top, rc.right, rc.top + 1, black) == rc.Width() &&
           pic.Count(rc.left, rc.bottom - 1, rc.right, rc.bottom, black) == rc.Width() &&
           pic.Count(rc.left, rc.top, rc.left + 1, rc.bottom, black) == rc.Height() &&
           pic.Count(rc.right - 1, rc.top, rc.right, rc.bottom, black) == rc.Height();
}
} // namespace

// The customise pick on the ribbon is framed as on every command bar: black, its rectangle and the rectangle one
// pixel inside, for a control, a tab and a group.
TEST(RibbonCustomize, APickIsFramedTwoPixelsThick)
{
    DropFixture f;
    CQKVRibbonTab* pTab = f.pRibbon->GetTab(0);
    CQKVRibbonGroup* pGroup = pTab->GetGroups()->GetAt(0);
    ASSERT_GT(pGroup->GetCount(), 0);
    CCmdTarget* arrPicks[] = {pGroup->GetAt(0), pTab, pGroup};
    for (CCmdTarget* pPick : arrPicks)
    {
        CRect rc = pPick == pTab ? pTab->GetRect() : pPick == pGroup ? pGroup->GetRect() : pGroup->GetAt(0)->GetRect();
        ASSERT_FALSE(rc.IsRectEmpty());
        f.site.m_pCommandBars->SetDragObject(pPick);
        cbtest::BarPicture pic(f.pRibbon);
        CRect rcInside(rc);
        rcInside.DeflateRect(1, 1);
        EXPECT_TRUE(OutlineIsBlack(pic, rc)) << rc.left << "," << rc.top;
        EXPECT_TRUE(OutlineIsBlack(pic, rcInside)) << rc.left << "," << rc.top;
    }
    f.site.m_pCommandBars->SetDragObject(NULL);
}

// In customise mode a click on the empty part of a group picks the group itself: the site hears of it and the
// group is framed, until a drop picks the dropped copy. Away from customise mode, or on a ribbon that is not
// customisable, such a click picks nothing; a picked group that leaves its tab is no longer framed.
TEST(RibbonCustomize, AClickOnAGroupsEmptyPartPicksTheGroup)
{
    DropFixture f;
    CQKVCommandBars* pCommandBars = f.site.m_pCommandBars;
    CQKVRibbonGroup* pEmpty = f.pRibbon->GetTab(0)->AddGroup(_T("Empty"), 104);
    Layout(f.site);
    CRect rcGroup = pEmpty->GetRect();
    ASSERT_FALSE(rcGroup.IsRectEmpty());
    CPoint pt(rcGroup.CenterPoint().x, rcGroup.top + 10);
    auto click = [&] {
        f.pRibbon->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        f.pRibbon->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    };
    // Every pixel of the group's outline is black.
    auto framed = [&] {
        cbtest::BarPicture pic(f.pRibbon);
        auto black = [](COLORREF clr) { return clr == RGB(0, 0, 0); };
        return pic.Count(rcGroup.left, rcGroup.top, rcGroup.right, rcGroup.top + 1, black) == rcGroup.Width() &&
               pic.Count(rcGroup.left, rcGroup.bottom - 1, rcGroup.right, rcGroup.bottom, black) == rcGroup.Width() &&
               pic.Count(rcGroup.left, rcGroup.top, rcGroup.left + 1, rcGroup.bottom, black) == rcGroup.Height() &&
               pic.Count(rcGroup.right - 1, rcGroup.top, rcGroup.right, rcGroup.bottom, black) == rcGroup.Height();
    };

    struct
    {
        BOOL bCustomizable, bCustomizeMode;
    } refused[] = {{FALSE, TRUE}, {TRUE, FALSE}};
    for (const auto& c : refused)
    {
        f.pRibbon->EnableCustomization(c.bCustomizable);
        pCommandBars->SetCustomizeMode(c.bCustomizeMode);
        click();
        EXPECT_EQ(NULL, pCommandBars->GetDragObject()) << c.bCustomizable;
        EXPECT_FALSE(framed()) << c.bCustomizable;
    }

    f.pRibbon->EnableCustomization(TRUE);
    pCommandBars->SetCustomizeMode(TRUE);
    int nPicks = f.site.Count(QKVWM_CUSTOMIZEPICKCHANGED);
    click();
    EXPECT_EQ(pEmpty, pCommandBars->GetDragObject());
    EXPECT_EQ(NULL, pCommandBars->GetDragControl());
    EXPECT_EQ(nPicks + 1, f.site.Count(QKVWM_CUSTOMIZEPICKCHANGED));
    EXPECT_TRUE(framed());

    // A drop into the group picks the dropped copy.
    f.Drop(pt);
    ASSERT_EQ(1, pEmpty->GetCount());
    EXPECT_EQ(pEmpty->GetAt(0), pCommandBars->GetDragObject());
    EXPECT_FALSE(framed());

    // Picked again, then taken out of the ribbon with the other groups of its tab: the pick keeps it alive but
    // no longer tied to the ribbon.
    pEmpty->RemoveAll();
    Layout(f.site);
    click();
    ASSERT_EQ(pEmpty, pCommandBars->GetDragObject());
    f.pRibbon->GetTab(0)->GetGroups()->RemoveAll();
    Layout(f.site);
    EXPECT_EQ(NULL, pEmpty->GetHostBar());
    EXPECT_FALSE(framed());
    pCommandBars->SetDragObject(NULL);
}
