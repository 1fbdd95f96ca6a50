// The node model and the pane: containers, searches, limits, cloning, the factory, titles, tab colours,
// options and laying a pane out.
#include "dockingpane_test_support.h"

#include "dockingpane/QKVDockingPaneSidePanel.h"

#include "common/QKVImageManager.h"

#include <gtest/gtest.h>

using namespace docktest;

namespace
{
// A layout of a manager without a window: nodes only, no container windows.
class NodeTest : public ::testing::Test
{
protected:
    // The layout is reference counted: CreateLayout hands over one reference and TearDown returns
    // it with InternalRelease, not delete. The tests release none of the nodes they make in it.
    void SetUp() override { m_pLayout = m_manager.CreateLayout(); }
    void TearDown() override { m_pLayout->InternalRelease(); }

    // Makes a pane straight through the factory, without docking it. Its entry in the layout's
    // pane list is added here by hand, and it has no container until a test puts it into a group.
    // Without a second argument the pane goes to the fixture's layout.
    CQKVDockingPane* Pane(int nID, CQKVDockingPaneLayout* pLayout = NULL)
    {
        pLayout = pLayout ? pLayout : m_pLayout;
        CQKVDockingPane* pPane =
            CQKVDockingPane::FromNode(m_manager.OnCreatePane(qkvPaneTypeDockingPane, pLayout));
        pPane->SetID(nID);
        QKV_DOCKINGPANE_INFO info(pPane);
        pLayout->GetPaneList().AddTail(info);
        return pPane;
    }
    // Attaches the panes in the order given, so the first becomes index 0. An empty list gives a
    // group with no pane. The group itself hangs in no tree until a test inserts it into a
    // splitter.
    CQKVDockingPaneTabbedContainer* Group(std::initializer_list<CQKVDockingPane*> panes)
    {
        CQKVDockingPaneTabbedContainer* pGroup =
            CQKVDockingPaneTabbedContainer::FromNode(m_manager.OnCreatePane(qkvPaneTypeTabbedContainer, m_pLayout));
        for (CQKVDockingPane* pPane : panes)
            pGroup->AttachPane(pPane, FALSE);
        return pGroup;
    }

    // As a fixture member the manager is destroyed only after TearDown, so it is still alive when
    // the layout is released.
    CQKVDockingPaneManager m_manager;
    CQKVDockingPaneLayout* m_pLayout = NULL;
};
}

TEST_F(NodeTest, ANodeAndItsObjectAreApartAndConvertThroughTheClass)
{
    CQKVDockingPane* pPane = Pane(1);
    CQKVDockingPaneBase* pNode = pPane;
    CCmdTarget* pObject = QKVDockingNodeObject(pNode);
    // The object has CCmdTarget and the node class as separate bases, so the two pointers hold
    // different addresses. Code that goes from one to the other through void* or a reinterpreting
    // cast would land in the wrong base.
    EXPECT_NE((void*)pNode, (void*)pObject);
    EXPECT_EQ(pObject, static_cast<CCmdTarget*>(pPane));
    EXPECT_EQ(CQKVDockingPane::FromNode(pNode), pPane);
    // FromNode checks the class: a node of another class gives NULL, not a pointer of the wrong
    // type.
    EXPECT_EQ(CQKVDockingPaneTabbedContainer::FromNode(pNode), (CQKVDockingPaneTabbedContainer*)NULL);

    CQKVDockingPaneBase* pGroup = Group({});
    EXPECT_NE((void*)pGroup, (void*)QKVDockingNodeObject(pGroup));
    EXPECT_EQ(QKVDockingNodeObject(pGroup), static_cast<CCmdTarget*>(CQKVDockingPaneTabbedContainer::FromNode(pGroup)));
}

TEST_F(NodeTest, TheFactoryMakesEachRegisteredTypeAndNothingElse)
{
    struct Case
    {
        int type;
        bool made;
    } cases[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}};
    for (const Case& c : cases)
    {
        // The count taken beforehand shows that a refused type, here -1 and 7 on either side of
        // the range 0 to 6, leaves nothing behind in the layout's node list.
        INT_PTR nBefore = m_pLayout->GetNodeList().GetCount();
        CQKVDockingPaneBase* pNode = m_manager.OnCreatePane(c.type, m_pLayout);
        EXPECT_EQ(pNode != NULL, c.made) << c.type;
        if (pNode)
        {
            EXPECT_EQ(pNode->GetType(), c.type);
            EXPECT_EQ(m_pLayout->GetNodeList().GetTail(), pNode) << "a node joins its layout's list";
        }
        else
        {
            EXPECT_EQ(m_pLayout->GetNodeList().GetCount(), nBefore);
        }
    }

    // A later node class fills its type in.
    CQKVDockingPaneManager::RegisterNodeClass(
        qkvPaneTypeSidePanel, [](CQKVDockingPaneLayout* pLayout) -> CQKVDockingPaneBase* {
            // A stand-alone node with the same two bases as the real ones. The lambda's declared
            // return type makes it answer the node base, with the address adjusted past
            // CCmdTarget.
            struct CSide : CCmdTarget, CQKVDockingPaneBase
            {
                explicit CSide(CQKVDockingPaneLayout* p) : CQKVDockingPaneBase(qkvPaneTypeSidePanel, p) {}
                void DeletePane() override { InternalRelease(); }
            };
            return new CSide(pLayout);
        });
    CQKVDockingPaneBase* pSide = m_manager.OnCreatePane(qkvPaneTypeSidePanel, m_pLayout);
    // NULL empties the entry for this type. The node already made stays valid, and the checks
    // below still read it, while a further request for the type gives NULL.
    CQKVDockingPaneManager::RegisterNodeClass(qkvPaneTypeSidePanel, NULL);
    ASSERT_NE(pSide, (CQKVDockingPaneBase*)NULL);
    EXPECT_EQ(pSide->GetType(), qkvPaneTypeSidePanel);
    // The replacement reports the side panel's type number but is not of that class, so FromNode
    // refuses it: the class decides, not GetType.
    EXPECT_EQ(CQKVDockingPaneSidePanel::FromNode(pSide), (CQKVDockingPaneSidePanel*)NULL) << "the replacement";
    EXPECT_EQ(m_manager.OnCreatePane(qkvPaneTypeSidePanel, m_pLayout), (CQKVDockingPaneBase*)NULL);
    // Registration belongs to the class, not to m_manager, so it outlasts this test. Without this
    // step, managers used by later tests in the same process could make no side panel.
    CQKVDockingPaneManager::RegisterNodeClass(qkvPaneTypeSidePanel, [](CQKVDockingPaneLayout* pLayout) {
        return static_cast<CQKVDockingPaneBase*>(new CQKVDockingPaneSidePanel(pLayout));
    });
}

TEST_F(NodeTest, EmptinessAndLimitsOfTheClientArea)
{
    CQKVDockingPaneBase* pClient = m_pLayout->GetClientContainer();
    CQKVDockingPaneSplitterContainer* pTop = m_pLayout->GetTopContainer();
    CQKVDockingPaneTabbedContainer* pGroup = Group({});
    EXPECT_TRUE(pGroup->IsEmpty());

    MINMAXINFO mmi;
    EXPECT_FALSE(pClient->IsEmpty());
    EXPECT_FALSE(pTop->IsEmpty());
    pClient->GetMinMaxInfo(&mmi);
    EXPECT_EQ(CPoint(mmi.ptMinTrackSize), CPoint(60, 60));
    EXPECT_EQ(CPoint(mmi.ptMaxTrackSize), CPoint(32000, 32000));

    // Hiding the client changes what the tree reports without removing a node: the client becomes
    // empty, and the splitter takes its own emptiness from its children.
    m_manager.HideClient(TRUE);
    EXPECT_TRUE(pClient->IsEmpty());
    EXPECT_TRUE(pTop->IsEmpty()) << "a splitter whose only child is the hidden client";
    // The structure still holds 60 x 60 from the first call, so reading 0 x 0 proves that the
    // minimum is written for a hidden client too, not skipped.
    pClient->GetMinMaxInfo(&mmi);
    EXPECT_EQ(CPoint(mmi.ptMinTrackSize), CPoint(0, 0));
    EXPECT_EQ(CPoint(mmi.ptMaxTrackSize), CPoint(32000, 32000));
}

TEST_F(NodeTest, SearchesWalkTheTreeInOrder)
{
    CQKVDockingPane* p1 = Pane(1);
    CQKVDockingPane* p2 = Pane(2);
    CQKVDockingPaneTabbedContainer* pGroup = Group({p1, p2});
    CQKVDockingPaneSplitterContainer* pTop = m_pLayout->GetTopContainer();
    // The top splitter already holds the client container, so after this insertion it has two
    // child subtrees for the searches to tell apart.
    pTop->InsertChild(pGroup, NULL, FALSE);

    CQKVDockingPaneBaseList lst;
    pGroup->FindPane(qkvPaneTypeDockingPane, &lst);
    ASSERT_EQ(lst.GetCount(), 2);
    EXPECT_EQ(lst.GetHead(), p1);
    EXPECT_EQ(lst.GetTail(), p2);

    // The list is emptied between searches so that each count covers the matches of one search
    // only.
    lst.RemoveAll();
    pTop->FindPane(qkvPaneTypeTabbedContainer, &lst);
    ASSERT_EQ(lst.GetCount(), 1);
    EXPECT_EQ(lst.GetHead(), pGroup);

    // The position answered is that of the child subtree holding the pane.
    POSITION pos = pTop->ContainsPane(p2);
    ASSERT_NE(pos, (POSITION)NULL);
    EXPECT_EQ(pTop->GetChildren().GetAt(pos), pGroup);
    // For a direct child the position answered is the child's own, whereas for p2 above it was
    // that of the group around it.
    EXPECT_EQ(pTop->GetChildren().GetAt(pTop->ContainsPane(m_pLayout->GetClientContainer())),
              m_pLayout->GetClientContainer());
    // This pane is in the layout's pane list but was never put into the tree. ContainsPane goes by
    // the tree, so it answers NULL.
    CQKVDockingPane* pOther = Pane(3);
    EXPECT_EQ(pTop->ContainsPane(pOther), (POSITION)NULL);

    // A tab group that lost its panes is no longer listed among tab groups.
    pGroup->RemovePane(p1);
    pGroup->RemovePane(p2);
    lst.RemoveAll();
    pTop->FindPane(qkvPaneTypeTabbedContainer, &lst);
    EXPECT_EQ(lst.GetCount(), 0);
}

TEST_F(NodeTest, CloneWithAMapCopiesTheTreeIntoAnotherLayout)
{
    CQKVDockingPane* p1 = Pane(1);
    CQKVDockingPane* p2 = Pane(2);
    // Each source pane gets a different mark, a title on the first and an option on the second, so
    // the checks on the copies also prove that their order was kept.
    p1->SetTitle(_T("One"));
    p2->SetOptions(qkvPaneNoClose);
    CQKVDockingPaneTabbedContainer* pGroup = Group({p1, p2});
    pGroup->SetDockingSize(CSize(120, 80));
    CQKVDockingPaneSplitterContainer* pSplitter =
        CQKVDockingPaneSplitterContainer::FromNode(m_manager.OnCreatePane(qkvPaneTypeSplitterContainer, m_pLayout));
    pSplitter->Init(pGroup, FALSE, NULL);

    CQKVDockingPaneLayout* pTarget = m_manager.CreateLayout();
    CQKVDockingPaneBaseMap map;
    CQKVDockingPaneBase* pCopy = pSplitter->Clone(pTarget, &map, 0);
    ASSERT_NE(pCopy, (CQKVDockingPaneBase*)NULL);
    // The map leads from each source node to its copy. Four entries: the splitter, the group and
    // the two panes.
    EXPECT_EQ(map.GetCount(), 4);
    EXPECT_EQ(pCopy->GetLayout(), pTarget);
    EXPECT_FALSE(CQKVDockingPaneSplitterContainer::FromNode(pCopy)->IsHoriz());

    CQKVDockingPaneBase* pGroupCopy = NULL;
    ASSERT_TRUE(map.Lookup(pGroup, pGroupCopy));
    EXPECT_EQ(pGroupCopy->GetContainer(), pCopy);
    EXPECT_EQ(pGroupCopy->GetDockingSize(), CSize(120, 80));
    CQKVDockingPaneTabbedContainer* pNewGroup = CQKVDockingPaneTabbedContainer::FromNode(pGroupCopy);
    ASSERT_EQ(pNewGroup->GetCount(), 2);
    EXPECT_EQ(pNewGroup->GetPane(0)->GetTitle(), CString(_T("One")));
    EXPECT_EQ(pNewGroup->GetPane(1)->GetOwnOptions(), (DWORD)qkvPaneNoClose);
    // Nothing here adds to the target's pane list by hand, so the two entries come from Clone
    // itself.
    EXPECT_EQ(pTarget->GetPaneList().GetCount(), 2);
    // The source is untouched.
    EXPECT_EQ(pGroup->GetCount(), 2);
    EXPECT_EQ(p1->GetContainer(), pGroup);
    // TearDown releases only the fixture's layout, so this second one has to be released here.
    pTarget->InternalRelease();
}

TEST_F(NodeTest, CloneWithoutAMapMovesThePanesButTheIgnoredOnes)
{
    CQKVDockingPane* p1 = Pane(1);
    CQKVDockingPane* p2 = Pane(2);
    p2->SetOptions(qkvPaneNoAutoHide);
    CQKVDockingPaneTabbedContainer* pGroup = Group({p1, p2});
    // With NULL for the map the panes themselves change groups instead of being copied. The last
    // argument is a mask of pane options: p2 carries the masked option and stays behind, p1 moves.
    CQKVDockingPaneTabbedContainer* pMoved =
        CQKVDockingPaneTabbedContainer::FromNode(pGroup->Clone(m_pLayout, NULL, qkvPaneNoAutoHide));
    ASSERT_NE(pMoved, (CQKVDockingPaneTabbedContainer*)NULL);
    EXPECT_EQ(pMoved->GetCount(), 1);
    EXPECT_EQ(p1->GetContainer(), pMoved);
    EXPECT_EQ(p2->GetContainer(), pGroup);
    // The source group must not keep a selection on the pane it lost, so the one left, p2, is now
    // selected.
    EXPECT_EQ(pGroup->GetSelected(), p2);
}

TEST_F(NodeTest, PaneTitlesSplitAtTheFirstLineFeed)
{
    struct Case
    {
        LPCTSTR title, window, tab;
    } cases[] = {{_T("Output"), _T("Output"), _T("Output")},
                 {_T("Solution Explorer\nFiles"), _T("Solution Explorer"), _T("Files")},
                 {_T("a\nb\nc"), _T("a"), _T("b\nc")},
                 {_T(""), _T(""), _T("")},
                 {_T("\nTab"), _T(""), _T("Tab")}};
    CQKVDockingPane* pPane = Pane(1);
    for (const Case& c : cases)
    {
        // Only the first line feed splits, so "a\nb\nc" gives the window title "a" and the tab
        // title "b\nc". Without a line feed both are the whole text. A leading one leaves the
        // window title empty, with no fallback to the tab's.
        pPane->SetTitle(c.title);
        EXPECT_EQ(pPane->GetTitle(), CString(c.window)) << c.title;
        EXPECT_EQ(pPane->GetShortTitle(), CString(c.tab)) << c.title;
    }
}

namespace
{
// A pane's child window that answers the tab-colour query with a set value.
class CColorChild : public CWnd
{
public:
    // Zero counts as no answer from the child, and the pane then falls back to its automatic
    // colour.
    LRESULT m_clr = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == QKV_WM_DOCKINGPANE_TABCOLOR)
            return m_clr;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
}

TEST_F(NodeTest, TabColourIsOwnThenTheChildsThenAutomatic)
{
    CColorChild child;
    // The query reaches the child as a window message, so a real window is needed.
    // WS_EX_NOACTIVATE keeps it from taking the activation.
    ASSERT_TRUE(child.CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("c"), WS_POPUP, 0, 0, 5, 5, NULL, NULL));
    struct Case
    {
        int id, own;
        LRESULT child;
        COLORREF expected;
    } cases[] = {
        {10, -1, 0, 0x1000002},           {16, -1, 0, 0x1000000},
        {-3, -1, 0, 0x1000000 - 3},       {7, -1, 0x00123456, 0x00123456},
        {7, 0x00ABCDEF, 0x00123456, 0x00ABCDEF},
    };
    CQKVDockingPane* pPane = Pane(1);
    pPane->Attach(child.GetSafeHwnd());
    for (const Case& c : cases)
    {
        pPane->SetID(c.id);
        pPane->SetTabColor(c.own);
        child.m_clr = c.child;
        EXPECT_EQ(pPane->GetItemColor(), c.expected) << c.id << " " << c.own;
    }
    // The child window ends with this function while the pane lives on until TearDown, so the pane
    // has to let go of the handle first.
    pPane->Detach();
}

TEST_F(NodeTest, OptionsCombineWithTheManagersAndCopyLeavesColourAndHelp)
{
    CQKVDockingPane* pPane = Pane(5);
    pPane->SetOptions(qkvPaneNoClose);
    // The manager's defaults are combined in when GetOptions is asked and are never stored in the
    // pane, as GetOwnOptions shows.
    m_manager.SetDefaultPaneOptions(qkvPaneNoFloat);
    EXPECT_EQ(pPane->GetOptions(), (DWORD)(qkvPaneNoClose | qkvPaneNoFloat));
    EXPECT_EQ(pPane->GetOwnOptions(), (DWORD)qkvPaneNoClose);
    m_manager.SetDefaultPaneOptions(0);

    pPane->SetTitle(_T("T"));
    pPane->SetTabColor(0x123);
    pPane->SetHelpID(77);
    pPane->SetMinTrackSize(CSize(30, 40));
    pPane->SetEnabled(qkvPaneEnableClient);
    EXPECT_EQ(pPane->GetHelpID(), 77);
    // The id 9 is there to be overwritten. After Copy the pane has id 5, and since help id 77 is
    // not taken over, GetHelpID falls back to 5, not 9.
    CQKVDockingPane* pCopy = Pane(9);
    pCopy->Copy(pPane);
    EXPECT_EQ(pCopy->GetID(), 5);
    EXPECT_EQ(pCopy->GetOwnOptions(), (DWORD)qkvPaneNoClose);
    EXPECT_EQ(pCopy->GetFullTitle(), CString(_T("T")));
    EXPECT_EQ(pCopy->GetMinTrackSize(), CSize(30, 40));
    EXPECT_EQ(pCopy->GetEnabled(), (DWORD)qkvPaneEnableClient);
    EXPECT_EQ(pCopy->GetTabColor(), -1);
    EXPECT_EQ(pCopy->GetHelpID(), 5) << "no own help id: the pane id";

    MINMAXINFO mmi;
    pPane->GetMinMaxInfo(&mmi);
    EXPECT_EQ(CPoint(mmi.ptMinTrackSize), CPoint(30, 40));
    EXPECT_EQ(CPoint(mmi.ptMaxTrackSize), CPoint(32000, 32000));
}

TEST(PaneLayoutTest, MeasuringStoresNothingAndAnEmptyPlaceHidesWithoutNotice)
{
    CHostFrame frame;
    ASSERT_TRUE(frame.CreateHost());
    CQKVDockingPaneManager& manager = frame.m_manager;
    CQKVDockingPane* pPane = manager.CreatePane(3, CRect(0, 0, 100, 100), qkvDockLeftOf);
    ASSERT_NE(pPane, (CQKVDockingPane*)NULL);
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), _T("child"), WS_CHILD, 0, 0, 5, 5,
                               frame.GetSafeHwnd(), NULL));
    pPane->Attach(&child);
    frame.RecalcLayout();
    CRect rcBefore = pPane->GetPaneWindowRect();
    ASSERT_FALSE(rcBefore.IsRectEmpty());
    // The style bit is read because IsWindowVisible would also depend on whether the parent
    // windows are shown.
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);

    // Measuring: no deferred-positioning handle.
    frame.m_owner.log.clear();
    // Zero initialisation leaves hDWP NULL, which marks the call as measuring only. The place
    // passed differs from the current one, so storing it by mistake would show in
    // GetPaneWindowRect.
    AFX_SIZEPARENTPARAMS measure = {};
    measure.rect = CRect(0, 0, 50, 50);
    pPane->OnSizeParent(&frame, CRect(1, 2, 30, 40), &measure);
    EXPECT_EQ(pPane->GetPaneWindowRect(), rcBefore);
    EXPECT_TRUE(frame.m_owner.log.empty());

    // An empty place hides the child window and announces nothing.
    AFX_SIZEPARENTPARAMS layout = {};
    // The same structure serves all three real layout calls, and the batch is ended through its
    // hDWP, since deferring a window can replace the handle.
    layout.hDWP = ::BeginDeferWindowPos(1);
    pPane->OnSizeParent(&frame, CRect(0, 0, 0, 0), &layout);
    // Checked before the batch is ended, so hiding takes effect at once and does not wait for
    // EndDeferWindowPos.
    EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(frame.m_owner.log.empty());

    // A visible place shows it, announcing the pane each time.
    pPane->OnSizeParent(&frame, CRect(10, 10, 60, 60), &layout);
    pPane->OnSizeParent(&frame, CRect(10, 10, 60, 60), &layout);
    ::EndDeferWindowPos(layout.hDWP);
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    ASSERT_EQ(frame.m_owner.log.size(), 2u);
    EXPECT_EQ(frame.m_owner.log[0].code, (WPARAM)QKV_DPN_PANE_SHOWN);
    EXPECT_EQ(frame.m_owner.log[0].paneId, 3);
    // The child is destroyed before the frame, as locals go in reverse order, so the pane must
    // drop it while both still exist.
    pPane->Detach();
}

TEST(PaneLayoutTest, TheChildWindowLivesInItsTabGroupAtThePanesPlaceAndHidesUnderTheManagerWhenClosed)
{
    CHostFrame frame;
    ASSERT_TRUE(frame.CreateHost());
    CQKVDockingPaneManager& manager = frame.m_manager;
    CQKVDockingPane* pPane = manager.CreatePane(3, CRect(0, 0, 100, 100), qkvDockLeftOf);
    ASSERT_NE(pPane, (CQKVDockingPane*)NULL);
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), _T("child"), WS_CHILD, 0, 0, 5, 5, frame.GetSafeHwnd(), NULL));
    pPane->Attach(&child);
    frame.RecalcLayout();
    auto ScreenRect = [](HWND hWnd) {
        CRect rc;
        ::GetWindowRect(hWnd, &rc);
        return rc;
    };

    // In its group's window, covering the pane's place, shown and enabled by the pane's client flag.
    EXPECT_EQ(child.GetParent()->GetSafeHwnd(), pPane->GetContainer()->GetPaneHwnd());
    // The pane's place is in the frame's client coordinates, but the child sits in the group's
    // window. Both are turned into screen coordinates to be comparable.
    CRect rcPlace = pPane->GetPaneWindowRect();
    frame.ClientToScreen(&rcPlace);
    EXPECT_EQ(ScreenRect(child.GetSafeHwnd()), rcPlace);
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    // Disabled behind the pane's back: the next layout sets the state from the pane's flag again,
    // so EnableWindow on the child alone does not last.
    child.EnableWindow(FALSE);
    frame.RecalcLayout();
    EXPECT_TRUE(child.IsWindowEnabled()) << "a layout enables it again by the pane's flag";

    // Closed: hidden, kept under the manager's window; shown again: back in its group.
    manager.ClosePane(pPane);
    EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);
    EXPECT_EQ(child.GetParent()->GetSafeHwnd(), manager.GetSafeHwnd());
    manager.ShowPane(pPane, FALSE);
    frame.RecalcLayout();
    // The container is asked for anew because closing took the pane out of its place. The test
    // does not assume that it returns to the same group.
    EXPECT_EQ(child.GetParent()->GetSafeHwnd(), pPane->GetContainer()->GetPaneHwnd());
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    pPane->Detach();
}

TEST(PaneIconTest, APaneShowsTheIconOfItsIconIdOrElseOfItsId)
{
    // A manager whose pane icons the test registers.
    class CIconManager : public CQKVDockingPaneManager
    {
    public:
        // Registers one square icon of cx pixels under nID. The bitmap's content does not matter,
        // as the test compares icon objects only.
        void AddIcon(UINT nID, int cx)
        {
            CBitmap bitmap;
            HDC hScreen = ::GetDC(NULL);
            // Made compatible with the screen, because a fresh memory DC would give a monochrome
            // bitmap. The CBitmap owns the handle and deletes it when AddIcon returns.
            bitmap.Attach(::CreateCompatibleBitmap(hScreen, cx, cx));
            ::ReleaseDC(NULL, hScreen);
            m_pImageManager->SetIconsFromBitmap(bitmap, &nID, 1, cx, cx, qkvImageNormal, FALSE);
        }
    } manager;
    manager.AddIcon(7, 16);
    manager.AddIcon(30, 20);
    CQKVDockingPaneLayout* pLayout = manager.CreateLayout();
    CQKVDockingPane* pPane = CQKVDockingPane::FromNode(manager.OnCreatePane(qkvPaneTypeDockingPane, pLayout));
    pPane->SetID(7);
    // Checked for NULL first, otherwise the comparison below would also pass if both lookups found
    // nothing.
    ASSERT_NE(pPane->GetIcon(16), (CQKVImageManagerIcon*)NULL);
    EXPECT_EQ(pPane->GetIcon(16), manager.GetImage(7, 16));
    // The pane keeps id 7, which still has an icon of its own, so the checks below show that the
    // icon id takes precedence.
    pPane->SetIconID(30);
    ASSERT_NE(pPane->GetIcon(20), (CQKVImageManagerIcon*)NULL);
    EXPECT_EQ(pPane->GetIcon(20), manager.GetImage(30, 20));
    EXPECT_NE(pPane->GetIcon(20), manager.GetImage(7, 20));
    // This test has no fixture, so it releases the layout itself while the local manager still
    // exists.
    pLayout->InternalRelease();
}
