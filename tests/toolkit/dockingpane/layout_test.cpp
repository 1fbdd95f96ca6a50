// Saving and loading layouts: the numbered sections, every back end, old schemas, damaged data that must fail
// without touching the current layout, and the clean-up of containers that lost their purpose.
#include "dockingpane_test_support.h"

#include "common/QKVPropExchangeArchive.h"
#include "dockingpane/QKVDockingPanePaintManager.h"
#include "tabmanager/QKVTabManagerItem.h"
#include "tabmanager/QKVTabPaintManager.h"
#include "common/QKVPropExchangeIniFile.h"
#include "common/QKVPropExchangeRegistry.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/File.h>
#include <framework/OleData.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

using namespace docktest;

namespace
{
// Answers "-" both for NULL and for a node that is no docking pane, so callers can pass the result
// of GetPane(0) on an empty group without a check of their own.
std::wstring Id(CQKVDockingPaneBase* pNode)
{
    CQKVDockingPane* pPane = pNode ? CQKVDockingPane::FromNode(pNode) : NULL;
    return pPane ? std::to_wstring(pPane->GetID()) : L"-";
}

// The tree below a node in one line: S(h|v)[...], T[ids, * selected, ! maximized], C, sizes in braces.
std::wstring Describe(CQKVDockingPaneBase* pNode)
{
    // Only tab groups print this size. Splitters and the client leave it out, so an expected
    // string fixes nothing about their sizes.
    CSize sz = pNode->GetDockingSize();
    std::wstring size = L"{" + std::to_wstring(sz.cx) + L"," + std::to_wstring(sz.cy) + L"}";
    switch (pNode->GetType())
    {
    case qkvPaneTypeSplitterContainer:
    {
        // The orientation letter follows the S directly and children are described recursively, so
        // a nested split shows as brackets within brackets, as in Sh[Sv[T[1*]{150,100}] C].
        CQKVDockingPaneSplitterContainer* p = CQKVDockingPaneSplitterContainer::FromNode(pNode);
        std::wstring s = std::wstring(L"S") + (p->IsHoriz() ? L"h" : L"v") + L"[";
        POSITION pos = p->GetHeadPosition();
        while (pos)
        {
            // GetNext moves pos on before the next line reads it, so a non-NULL pos there means
            // another child follows. That puts a blank between children and none after the last.
            s += Describe(p->GetNext(pos));
            s += pos ? L" " : L"";
        }
        return s + L"]";
    }
    case qkvPaneTypeTabbedContainer:
    {
        CQKVDockingPaneTabbedContainer* p = CQKVDockingPaneTabbedContainer::FromNode(pNode);
        std::wstring s = L"T[";
        POSITION pos = p->GetHeadPosition();
        while (pos)
        {
            CQKVDockingPaneBase* pPane = p->GetNext(pos);
            // pos has already advanced here as well, so it decides the comma. A group of panes 1
            // and 6 with 6 selected gives T[1,6*], and an empty group gives T[].
            s += Id(pPane) + (pPane == p->GetSelected() ? L"*" : L"") + (pos ? L"," : L"");
        }
        return s + L"]" + (p->IsMaximized() ? L"!" : L"") + size;
    }
    case qkvPaneTypeClientContainer:
        return L"C";
    case qkvPaneTypeDockingPane:
        return L"P" + Id(pNode);
    }
    // A node type outside the four cases shows up as a question mark in the compared string
    // instead of vanishing from it.
    return L"?";
}

// The docked tree, then every pane record with its settings and holders (as the first pane of the holder).
std::wstring Describe(CQKVDockingPaneManager& manager)
{
    std::wstring s = Describe(manager.GetTopContainer());
    POSITION pos = manager.GetPaneList().GetHeadPosition();
    while (pos)
    {
        QKV_DOCKINGPANE_INFO& info = manager.GetPaneList().GetNext(pos);
        CQKVDockingPane* p = info.pPane;
        // Holders are named by their first pane and not by address, because a load builds new
        // objects and addresses could never match across it. No holder reads "-", while a holder
        // without panes reads "T-", so the two cases stay apart.
        auto holder = [](CQKVDockingPaneBase* pHolder) -> std::wstring {
            CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pHolder);
            return pGroup ? L"T" + Id(pGroup->GetPane(0)) : L"-";
        };
        // Each value has a letter prefix so that a mismatch can be read off the failure text. The
        // own options and own help ID are printed, and of the maximum track size only the width.
        s += L" | " + std::to_wstring(p->GetID()) + L" '" + (LPCTSTR)p->GetFullTitle() + L"' o" +
             std::to_wstring(p->GetOwnOptions()) + L" c" + std::to_wstring(p->GetTabColor()) + L" h" +
             std::to_wstring(p->GetOwnHelpID()) + L" t" + std::to_wstring(p->GetTag()) + L" i" +
             std::to_wstring(p->GetIconID()) + L" min" + std::to_wstring(p->GetMinTrackSize().cx) + L"x" +
             std::to_wstring(p->GetMinTrackSize().cy) + L" max" + std::to_wstring(p->GetMaxTrackSize().cx) +
             (p->IsClosed() ? L" closed" : L"") + L" d" + holder(info.pDockingHolder) + L" f" +
             holder(info.pFloatingHolder) + L" l" + holder(info.pLastHolder);
    }
    return s;
}

// Fixture with a fresh host frame and manager for each test. The fatal assertions in SetUp keep a
// test body from running without COM or without its host window.
class LayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SUCCEEDED also accepts S_FALSE, which CoInitialize returns when COM was already up on
        // this thread. That answer needs a matching CoUninitialize just as S_OK does, and TearDown
        // makes it.
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(NULL)));
        ASSERT_TRUE(m_frame.CreateHost());
    }
    void TearDown() override { ::CoUninitialize(); }

    CQKVDockingPaneManager& Manager() { return m_frame.m_manager; }

    // Panes on each side of the client, a nested split, a maximised group, a closed pane with holders.
    void BuildRichLayout()
    {
        // The values set below are chosen to differ from the defaults, so a key that a store drops
        // shows up in the description. The tree that results is spelled out in the round trip
        // test, and a change to any step here changes that string too.
        CQKVDockingPaneManager& m = Manager();
        m.ShowMaximizeButton(TRUE);
        CQKVDockingPane* pLeft = m.CreatePane(1, CRect(0, 0, 150, 100), qkvDockLeftOf);
        // The line break inside the title has to survive text stores as well as the binary one.
        // Describe reads the full title, so a store that loses or alters the break fails the
        // comparison.
        pLeft->SetTitle(_T("Left\nL"));
        // Describe prints this in decimal: 0x11 * 65536 + 0x22 * 256 + 0x33 = 1122867, the
        // c1122867 in the expected string.
        pLeft->SetTabColor(0x00112233);
        pLeft->SetHelpID(501);
        // A negative value checks that the sign comes back from every store.
        pLeft->SetTag(-7);
        pLeft->SetIconID(40);
        pLeft->SetOptions(qkvPaneNoFloat | qkvPaneMenuButton);
        pLeft->SetMinTrackSize(CSize(30, 20));
        pLeft->SetMaxTrackSize(CSize(400, 32000));
        m.CreatePane(2, CRect(0, 0, 120, 100), qkvDockRightOf)->SetTitle(_T("Right"));
        m.CreatePane(3, CRect(0, 0, 100, 90), qkvDockTopOf)->SetTitle(_T("Top"));
        m.CreatePane(4, CRect(0, 0, 100, 80), qkvDockBottomOf)->SetTitle(_T("Bottom"));
        // Below the left pane: a vertical split inside the horizontal one.
        CQKVDockingPane* pNested = m.CreatePane(5, CRect(0, 0, 150, 70), qkvDockBottomOf, pLeft);
        pNested->SetTitle(_T("Nested"));
        // A second pane in the left group, and a pane that gets closed but keeps its holders.
        CQKVDockingPane* pTab = m.CreatePane(6, CRect(0, 0, 150, 70), qkvDockBottomOf, pLeft);
        // Pane 6 was docked in a group of its own first. Attaching moves it into pane 1's group
        // and selects it, which gives T[1,6*] with the size of pane 1's group, 150 by 100.
        m.AttachPane(pTab, pLeft);
        CQKVDockingPane* pClosed = m.CreatePane(7, CRect(0, 0, 150, 70), qkvDockRightOf, m.FindPane(2));
        // Closing leaves the group of pane 7 in the tree without panes, the T[]{150,70} of the
        // expected string. It must outlive a save because the closed pane still names it as its
        // holder.
        m.ClosePane(pClosed);
        m_frame.RecalcLayout();
        // The group of pane 5 shares its splitter with the left group: maximise it.
        CQKVDockingPaneTabbedContainer::FromNode(pNested->GetContainer())->Maximize();
    }

    CHostFrame m_frame;
};

// Saves the layout to memory and hands back the raw bytes. A refused save is reported as a test
// failure here, but the bytes written so far are still returned.
std::vector<BYTE> SaveToArchive(CQKVDockingPaneManager& m)
{
    CMemFile file;
    {
        // CArchive buffers its output. Leaving this block closes the archive and flushes the rest
        // into the file, so the length taken afterwards covers the whole layout.
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        EXPECT_TRUE(m.SaveState(&px));
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    // The file position stands at the end after writing, so reading without this step would yield
    // nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

// The vector is taken by value because CMemFile works directly on the buffer it is given. The
// caller's bytes stay as they are and can be loaded again.
BOOL LoadFromArchive(CQKVDockingPaneManager& m, std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), (UINT)bytes.size());
    CArchive ar(&file, CArchive::load);
    CQKVPropExchangeArchive px(ar);
    BOOL bLoaded = FALSE;
    try
    {
        // An MFC archive that runs out of data throws instead of returning an error. Catching it
        // makes truncated or empty input count as an ordinary FALSE, which the damaged data test
        // relies on.
        bLoaded = m.LoadState(&px);
    }
    catch (CException* e)
    {
        // MFC exceptions are caught by pointer, and the catcher must free them through Delete.
        e->Delete();
    }
    return bLoaded;
}

// The XML form of a layout, from a list of sections with their attributes.
CString Xml(int nSchema, LPCTSTR pszSummary, std::initializer_list<LPCTSTR> sections)
{
    // Sections get the numbers 1, 2, 3 and so on in list order, and the references inside the
    // attributes use these same numbers. Moving an entry in a list therefore changes what the
    // other sections point to.
    CString str;
    str.Format(_T("<Layout CompactMode=\"1\" Schema=\"%d\"><Summary %s/>"), nSchema, pszSummary);
    int i = 1;
    for (LPCTSTR psz : sections)
    {
        CString sec;
        sec.Format(_T("<Pane-%d %s/>"), i++, psz);
        str += sec;
    }
    return str + _T("</Layout>");
}

// A string that does not parse fails the test by itself. The damaged cases must be well-formed
// XML, so that their FALSE comes from loading the layout and not from reading the text.
BOOL LoadXml(CQKVDockingPaneManager& m, const CString& strXml)
{
    CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Layout"));
    EXPECT_TRUE(px.LoadFromString(strXml));
    return m.LoadState(&px);
}

// A good layout: pane 1 in a tab group at the left of the client.
const LPCTSTR kPane = _T("Type=\"0\" ID=\"1\" Title=\"One\" DockingHolder=\"3\" LastHolder=\"3\"");
// The references in these constants fit only the order pane, top splitter, group, client, which
// makes this section 3. Selected holds a section number too, not a position in the group: here
// both it and Pane-1 mean section 1.
const LPCTSTR kGroup = _T("Type=\"1\" Panes=\"1\" Selected=\"1\" Pane-1=\"1\"");
// Section 3 is the group and section 4 the client, so the loaded tree reads Sh[T[1*]{0,0} C].
const LPCTSTR kTop = _T("Type=\"2\" Horiz=\"1\" Panes=\"2\" Pane-1=\"3\" Pane-2=\"4\"");
const LPCTSTR kClient = _T("Type=\"4\"");
// Panes counts all sections, containers and client included, not just the docking panes.
const LPCTSTR kSummary = _T("Panes=\"4\" TopContainer=\"2\" Client=\"4\"");
}

// Even without any pane a layout has two nodes, the client and the top splitter around it. This is
// the smallest layout that loads.
TEST_F(LayoutTest, AFreshLayoutSavesTwoNodesAndLoadsBack)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
    ASSERT_TRUE(Manager().SaveState(&px));
    CString strXml = px.GetXML(FALSE);
    EXPECT_NE(strXml.Find(_T("<Summary Panes=\"2\" TopContainer=\"2\" Client=\"1\"")), -1) << (LPCTSTR)strXml;
    EXPECT_NE(strXml.Find(_T("<Pane-1 Type=\"4\"")), -1) << (LPCTSTR)strXml;
    EXPECT_NE(strXml.Find(_T("<Pane-2 Type=\"2\"")), -1) << (LPCTSTR)strXml;
    // Proves the exact number of sections, which the three searches before it cannot do.
    EXPECT_EQ(strXml.Find(_T("Pane-3")), -1) << (LPCTSTR)strXml;

    CQKVDockingPaneLayout* pBefore = Manager().GetCurrentLayout();
    ASSERT_TRUE(LoadXml(Manager(), strXml));
    // A load builds a new layout object instead of refilling the current one. Only the address of
    // the old one is compared, and nothing is read through it.
    EXPECT_NE(Manager().GetCurrentLayout(), pBefore);
    EXPECT_TRUE(Manager().GetCurrentLayout()->IsValid());
    EXPECT_EQ(Describe(Manager()), L"Sh[C]");
}

TEST_F(LayoutTest, PanesAreNumberedFirstAndGroupsReferToThem)
{
    // The ID 8 differs from any section number in this small layout, so the last check can tell
    // the two apart: the group must refer to section 1 and not to ID 8.
    Manager().CreatePane(8, CRect(0, 0, 100, 100), qkvDockLeftOf);
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
    ASSERT_TRUE(Manager().SaveState(&px));
    CString strXml = px.GetXML(FALSE);
    // Pane, then client, top splitter and tab group in the order they were made.
    EXPECT_NE(strXml.Find(_T("<Pane-1 Type=\"0\"")), -1) << (LPCTSTR)strXml;
    EXPECT_NE(strXml.Find(_T("<Pane-2 Type=\"4\"")), -1) << (LPCTSTR)strXml;
    EXPECT_NE(strXml.Find(_T("<Pane-3 Type=\"2\"")), -1) << (LPCTSTR)strXml;
    EXPECT_NE(strXml.Find(_T("<Pane-4 Type=\"1\"")), -1) << (LPCTSTR)strXml;
    EXPECT_NE(strXml.Find(_T("Panes=\"1\" Selected=\"1\" Pane-1=\"1\"")), -1) << (LPCTSTR)strXml;
}

TEST_F(LayoutTest, ARichLayoutRoundTripsThroughEveryBackEnd)
{
    BuildRichLayout();
    // Taken once before the first load and compared after each store. Every load replaces the
    // current layout, so each store saves what the previous one restored, and a loss anywhere in
    // the chain shows at the next comparison.
    const std::wstring expected = Describe(Manager());
    // The tree is what the building steps make; the details come back through each store.
    EXPECT_EQ(expected.substr(0, expected.find(L" |")),
              L"Sv[T[3*]{100,90} Sh[Sv[T[1,6*]{150,100} T[5*]!{150,70}] C T[2*]{120,100} T[]{150,70}] T[4*]{100,80}]");
    EXPECT_NE(expected.find(L"1 'Left\nL' o20 c1122867 h501 t-7 i40 min30x20 max400 dT1 f- lT1"), std::wstring::npos)
        << expected;
    // Pane 7 had nothing set, so this checks that defaults come back as defaults. Its docking and
    // last holder are the group it left empty, hence T- and not "-".
    EXPECT_NE(expected.find(L"7 '' o0 c-1 h0 t0 i-1 min0x0 max32000 closed dT- f- lT-"), std::wstring::npos)
        << expected;

    // Archive.
    ASSERT_TRUE(LoadFromArchive(Manager(), SaveToArchive(Manager())));
    EXPECT_EQ(Describe(Manager()), expected);
    // The loaded layout is the current one, with its windows: bars between the top container's three children.
    EXPECT_EQ(Manager().GetCurrentLayout()->GetTopContainer()->GetSplitters().GetCount(), 2);
    EXPECT_NE(Manager().FindPane(2)->GetContainer()->GetPaneHwnd(), (HWND)NULL);

    // XML.
    {
        CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
        ASSERT_TRUE(Manager().SaveState(&px));
        ASSERT_TRUE(LoadXml(Manager(), px.GetXML(FALSE)));
        EXPECT_EQ(Describe(Manager()), expected);
    }

    // Registry.
    CString strKey;
    // The process ID in the key name keeps test runs at the same time out of each other's data.
    strKey.Format(_T("Software\\QKVDockTest-%lu"), GetCurrentProcessId());
    HKEY hRoot = NULL;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, strKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hRoot, NULL), ERROR_SUCCESS);
    {
        CQKVPropExchangeRegistry px(FALSE, hRoot, _T("Layout"));
        EXPECT_TRUE(Manager().SaveState(&px));
    }
    {
        // A second exchange object does the reading, so it can only find what really reached the
        // registry.
        CQKVPropExchangeRegistry px(TRUE, hRoot, _T("Layout"));
        ASSERT_TRUE(Manager().LoadState(&px));
        EXPECT_EQ(Describe(Manager()), expected);
    }
    RegCloseKey(hRoot);
    // The results of both deletions are ignored, so a failed clean-up does not turn into a test
    // failure.
    RegDeleteTree(HKEY_CURRENT_USER, strKey);
    RegDeleteKey(HKEY_CURRENT_USER, strKey);

    // INI.
    TCHAR szDir[MAX_PATH], szPath[MAX_PATH];
    ::GetTempPath(MAX_PATH, szDir);
    ::GetTempFileName(szDir, _T("dck"), 0, szPath);
    {
        CQKVPropExchangeIniFile px(FALSE, NULL, _T("Layout"));
        // GetTempFileName was called with 0 as its number, which creates the file at once. The
        // save therefore meets an existing empty file, and the test has to delete it afterwards.
        px.AssignFile(szPath);
        EXPECT_TRUE(Manager().SaveState(&px));
    }
    {
        CQKVPropExchangeIniFile px(TRUE, NULL, _T("Layout"));
        px.AssignFile(szPath);
        ASSERT_TRUE(Manager().LoadState(&px));
        EXPECT_EQ(Describe(Manager()), expected);
    }
    ::DeleteFile(szPath);
}

TEST_F(LayoutTest, OlderSchemasLeaveOutTheirLaterKeys)
{
    // The same sections are loaded under three schema numbers, with all the keys present each
    // time. Keys newer than the stated schema must be ignored, so the pane falls back to c-1 h0 t0
    // under schema 9 although the values stand in the data.
    const LPCTSTR kPaneWithAll = _T("Type=\"0\" ID=\"1\" TabColor=\"255\" HelpId=\"9\" Tag=\"4\"");
    const LPCTSTR kGroupPair = _T("Type=\"1\" Panes=\"1\" Selected=\"1\" Maximized=\"1\" Pane-1=\"1\"");
    const LPCTSTR kOther = _T("Type=\"0\" ID=\"2\"");
    const LPCTSTR kGroup2 = _T("Type=\"1\" Panes=\"1\" Selected=\"2\" Pane-1=\"2\"");
    // Here the two panes are sections 1 and 2, their groups 3 and 4, this splitter 5 and the
    // client 6.
    const LPCTSTR kTop3 = _T("Type=\"2\" Horiz=\"1\" Panes=\"3\" Pane-1=\"3\" Pane-2=\"4\" Pane-3=\"6\"");
    const LPCTSTR kSummary6 = _T("Panes=\"6\" TopContainer=\"5\" Client=\"6\"");
    Manager().ShowMaximizeButton(TRUE);
    struct Case
    {
        int schema;
        // Only the beginning of the description: the tree and the first pane's settings up to its
        // tag. Schema 32 must read colour, help ID and tag but not yet the maximised mark, and 34
        // must read that too, shown by the "!" after T[1*].
        LPCTSTR expected;
    } cases[] = {
        {9, L"Sh[T[1*]{0,0} T[2*]{0,0} C] | 1 '' o0 c-1 h0 t0"},
        {32, L"Sh[T[1*]{0,0} T[2*]{0,0} C] | 1 '' o0 c255 h9 t4"},
        {34, L"Sh[T[1*]!{0,0} T[2*]{0,0} C] | 1 '' o0 c255 h9 t4"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(LoadXml(Manager(), Xml(c.schema, kSummary6, {kPaneWithAll, kOther, kGroupPair, kGroup2, kTop3,
                                                                   kClient})))
            << c.schema;
        std::wstring s = Describe(Manager());
        // Cuts the description to the length of the expected text, so the icon, track sizes,
        // holders and the second pane are not compared.
        EXPECT_EQ(s.substr(0, wcslen(c.expected)), c.expected) << c.schema;
    }
}

TEST_F(LayoutTest, DamagedDataFailsAndLeavesTheCurrentLayout)
{
    // The sections the cases damage load as they stand.
    ASSERT_TRUE(LoadXml(Manager(), Xml(34, kSummary, {kPane, kTop, kGroup, kClient})));
    // The undamaged sections must load first. Otherwise the cases below could fail for some shared
    // mistake in the constants and prove nothing about their own damage. The 16 characters are the
    // whole docked tree.
    ASSERT_EQ(Describe(Manager()).substr(0, 16), L"Sh[T[1*]{0,0} C]");
    // BuildRichLayout creates pane 1 itself, an ID the layout just loaded already has, so it
    // starts from an empty layout again.
    Manager().SetLayout(Manager().CreateLayout());
    BuildRichLayout();
    EXPECT_FALSE(LoadFromArchive(Manager(), std::vector<BYTE>())) << "an empty archive";

    // Also claims section 1, like kGroup. With both present, the pane sits in two groups. In the
    // case about the selected pane, section 3 is empty instead, so this group is the pane's only
    // place and the stray Selected of section 3 is what is wrong.
    const LPCTSTR kSecondGroup = _T("Type=\"1\" Panes=\"1\" Pane-1=\"1\"");
    struct Case
    {
        const char* what;
        // In the case of two splitters in a cycle, section 5 holds 6 and 6 holds 5, and neither
        // hangs below the top container. A walk down from the top would never meet them, so this
        // case needs a check over all nodes.
        CString xml;
    } cases[] = {
        {"one node only", Xml(34, _T("Panes=\"1\" TopContainer=\"1\" Client=\"1\""), {kTop})},
        {"no summary", Xml(34, _T(""), {kPane, kTop, kGroup, kClient})},
        {"pane id 0", Xml(34, kSummary, {_T("Type=\"0\" ID=\"0\""), kTop, kGroup, kClient})},
        {"negative pane id", Xml(34, kSummary, {_T("Type=\"0\" ID=\"-4\""), kTop, kGroup, kClient})},
        {"unknown type", Xml(34, kSummary, {kPane, kTop, kGroup, _T("Type=\"9\"")})},
        {"type not yet built", Xml(34, kSummary, {kPane, kTop, kGroup, _T("Type=\"3\"")})},
        {"missing section", Xml(34, _T("Panes=\"5\" TopContainer=\"2\" Client=\"4\""), {kPane, kTop, kGroup, kClient})},
        {"reference out of range", Xml(34, kSummary, {kPane, _T("Type=\"2\" Panes=\"2\" Pane-1=\"3\" Pane-2=\"9\""), kGroup, kClient})},
        {"group holds a splitter", Xml(34, kSummary, {kPane, kTop, _T("Type=\"1\" Panes=\"1\" Pane-1=\"2\""), kClient})},
        {"group holds the client", Xml(34, kSummary, {kPane, kTop, _T("Type=\"1\" Panes=\"1\" Pane-1=\"4\""), kClient})},
        {"selected pane not in the group",
         Xml(34, _T("Panes=\"5\" TopContainer=\"2\" Client=\"4\""),
             {kPane, kTop, _T("Type=\"1\" Panes=\"0\" Selected=\"1\""), kClient, kSecondGroup})},
        {"splitter holds a pane", Xml(34, kSummary, {kPane, _T("Type=\"2\" Panes=\"2\" Pane-1=\"1\" Pane-2=\"4\""), kGroup, kClient})},
        {"pane in two groups",
         Xml(34, _T("Panes=\"5\" TopContainer=\"2\" Client=\"4\""), {kPane, kTop, kGroup, kClient, kSecondGroup})},
        {"node in two splitters",
         Xml(34, _T("Panes=\"5\" TopContainer=\"2\" Client=\"4\""),
             {kPane, kTop, kGroup, kClient, _T("Type=\"2\" Panes=\"1\" Pane-1=\"3\"")})},
        {"splitter inside itself", Xml(34, kSummary, {kPane, _T("Type=\"2\" Panes=\"3\" Pane-1=\"3\" Pane-2=\"4\" Pane-3=\"2\""), kGroup, kClient})},
        {"cycle of two splitters",
         Xml(34, _T("Panes=\"6\" TopContainer=\"2\" Client=\"4\""),
             {kPane, kTop, kGroup, kClient, _T("Type=\"2\" Panes=\"1\" Pane-1=\"6\""),
              _T("Type=\"2\" Panes=\"1\" Pane-1=\"5\"")})},
        {"holder is a splitter", Xml(34, kSummary, {_T("Type=\"0\" ID=\"1\" DockingHolder=\"2\""), kTop, kGroup, kClient})},
        {"top container is a tab group", Xml(34, _T("Panes=\"4\" TopContainer=\"3\" Client=\"4\""), {kPane, kTop, kGroup, kClient})},
        {"top container has a parent",
         Xml(34, _T("Panes=\"5\" TopContainer=\"5\" Client=\"4\""),
             {kPane, kTop, kGroup, kClient, _T("Type=\"2\" Panes=\"0\"")})},
        {"client is a pane", Xml(34, _T("Panes=\"4\" TopContainer=\"2\" Client=\"1\""), {kPane, kTop, kGroup, kClient})},
        {"client outside the docked tree",
         Xml(34, kSummary, {kPane, _T("Type=\"2\" Horiz=\"1\" Panes=\"1\" Pane-1=\"3\""), kGroup, kClient})},
        {"two clients",
         Xml(34, _T("Panes=\"5\" TopContainer=\"2\" Client=\"4\""), {kPane, kTop, kGroup, kClient, kClient})},
        {"no top container", Xml(34, _T("Panes=\"4\" Client=\"4\""), {kPane, kTop, kGroup, kClient})},
    };
    for (const Case& c : cases)
    {
        // Taken anew for each case, so a case that did change the layout is reported under its own
        // name and the following ones are still judged fairly.
        CQKVDockingPaneLayout* pCurrent = Manager().GetCurrentLayout();
        std::wstring current = Describe(Manager());
        EXPECT_FALSE(LoadXml(Manager(), c.xml)) << c.what;
        EXPECT_EQ(Manager().GetCurrentLayout(), pCurrent) << c.what;
        // The pointer alone would not show a load that altered the current layout in place before
        // it gave up. The description covers that.
        EXPECT_EQ(Describe(Manager()), current) << c.what;
    }
}

TEST_F(LayoutTest, SavingAnswersWhatTheStoreAnswered)
{
    Manager().CreatePane(8, CRect(0, 0, 100, 100), qkvDockLeftOf);
    CString strKey;
    strKey.Format(_T("Software\\QKVDockTestRO-%lu"), GetCurrentProcessId());
    HKEY hRoot = NULL;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, strKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hRoot, NULL), ERROR_SUCCESS);
    {
        CQKVPropExchangeRegistry px(FALSE, hRoot, _T("Layout"));
        // The same layout and key succeed first, so the FALSE further down can only come from the
        // closed parent key.
        EXPECT_TRUE(Manager().SaveState(&px));
    }
    // A parent key that is gone: the store refuses every write.
    RegCloseKey(hRoot);
    {
        CQKVPropExchangeRegistry px(FALSE, hRoot, _T("Layout"));
        // SaveState must pass on the refusal of the store. If it answered TRUE after merely
        // walking its nodes, an application would believe its layout was kept.
        EXPECT_FALSE(Manager().SaveState(&px));
    }
    // Deletes by name from the root key, since the handle is no longer valid at this point.
    RegDeleteTree(HKEY_CURRENT_USER, strKey);
    RegDeleteKey(HKEY_CURRENT_USER, strKey);
}

TEST_F(LayoutTest, SavingDropsContainersThatLostTheirPurpose)
{
    CQKVDockingPaneManager& m = Manager();
    CQKVDockingPane* p1 = m.CreatePane(1, CRect(0, 0, 100, 100), qkvDockLeftOf);
    CQKVDockingPane* p2 = m.CreatePane(2, CRect(0, 0, 100, 100), qkvDockRightOf);
    // Fetched while pane 2 is still open. After the close, this pointer is used to see that the
    // group still exists and is empty.
    CQKVDockingPaneTabbedContainer* pGroup2 = CQKVDockingPaneTabbedContainer::FromNode(p2->GetContainer());

    // A tab group without panes that is no holder goes; one that is a closed pane's holder stays.
    CQKVDockingPaneTabbedContainer* pEmpty =
        CQKVDockingPaneTabbedContainer::FromNode(m.OnCreatePane(qkvPaneTypeTabbedContainer, m.GetCurrentLayout()));
    // With no neighbour given, TRUE puts the child at the end and FALSE, used for the outer
    // splitter below, at the front. The expected string shows both positions.
    m.GetCurrentLayout()->GetTopContainer()->InsertChild(pEmpty, NULL, TRUE);
    m.ClosePane(p2);
    EXPECT_EQ(pGroup2->GetCount(), 0);

    // A splitter holding only another splitter with one child collapses into it.
    CQKVDockingPaneLayout* pLayout = m.GetCurrentLayout();
    CQKVDockingPaneSplitterContainer* pOuter =
        CQKVDockingPaneSplitterContainer::FromNode(m.OnCreatePane(qkvPaneTypeSplitterContainer, pLayout));
    CQKVDockingPaneSplitterContainer* pInner =
        CQKVDockingPaneSplitterContainer::FromNode(m.OnCreatePane(qkvPaneTypeSplitterContainer, pLayout));
    CQKVDockingPaneBase* pGroup1 = p1->GetContainer();
    CQKVDockingPaneSplitterContainer* pTop = pLayout->GetTopContainer();
    // The group leaves its old parent before it gets a new one, so that it is never the child of
    // two splitters, a state that loading refuses.
    pTop->RemovePane(pGroup1);
    // FALSE makes a vertical splitter and TRUE a horizontal one. Together the two calls build
    // Sh[Sv[T[1*]]], a chain in which each splitter has a single child.
    pInner->Init(pGroup1, FALSE, m.GetSite());
    pOuter->Init(pInner, TRUE, m.GetSite());
    pTop->InsertChild(pOuter, NULL, FALSE);
    // Both empty groups are still here. They can be told apart by size: {100,100} is the holder of
    // closed pane 2, and {0,0} is the one nobody refers to.
    EXPECT_EQ(Describe(m.GetTopContainer()), L"Sh[Sh[Sv[T[1*]{100,100}]] C T[]{100,100} T[]{0,0}]");

    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
    ASSERT_TRUE(m.SaveState(&px));
    // Saving tidies the live tree itself and not just the stored copy. The unused group and one
    // level of the splitter chain are gone, while a splitter with a single tab group as its child
    // stays.
    EXPECT_EQ(Describe(m.GetTopContainer()), L"Sh[Sh[T[1*]{100,100}] C T[]{100,100}]");
    // The dropped group and splitter must leave the node list as well as the tree. Otherwise they
    // would still be numbered and saved as sections.
    EXPECT_EQ(pLayout->GetNodeList().GetCount(), 7) << "two panes, client, two splitters, two groups";
    ASSERT_TRUE(LoadXml(m, px.GetXML(FALSE)));
    EXPECT_EQ(Describe(m.GetTopContainer()), L"Sh[Sh[T[1*]{100,100}] C T[]{100,100}]");
    // The closed pane returns to its holder.
    CQKVDockingPane* p2Loaded = m.FindPane(2);
    ASSERT_NE(p2Loaded, (CQKVDockingPane*)NULL);
    EXPECT_TRUE(p2Loaded->IsClosed());
    m.ShowPane(p2Loaded, FALSE);
    EXPECT_EQ(Describe(m.GetTopContainer()), L"Sh[Sh[T[1*]{100,100}] C T[2*]{100,100}]");
}

TEST_F(LayoutTest, LoadingKeepsTheApplicationsWindowsAndReusesGroupWindows)
{
    CQKVDockingPaneManager& m = Manager();
    CQKVDockingPane* p1 = m.CreatePane(1, CRect(0, 0, 150, 100), qkvDockLeftOf);
    CQKVDockingPane* p2 = m.CreatePane(2, CRect(0, 0, 150, 100), qkvDockRightOf);
    m.CreatePane(3, CRect(0, 0, 150, 100), qkvDockBottomOf);
    m_frame.RecalcLayout();
    // The stored state has panes 1 to 3, each in its own group. The steps that follow make the
    // current layout differ from it in grouping, in a closed pane and in an extra pane.
    std::vector<BYTE> saved = SaveToArchive(m);

    // Pane 1 joins pane 2's group and pane 3 closes; pane 4 exists only now.
    m.AttachPane(p1, p2);
    m.ClosePane(m.FindPane(3));
    m.CreatePane(4, CRect(0, 0, 150, 100), qkvDockTopOf);
    m_frame.RecalcLayout();
    CWnd arChildren[4];
    for (int i = 0; i < 4; i++)
    {
        // Created without WS_VISIBLE, so the visible style found after the load was set by the
        // docking code.
        arChildren[i].CreateEx(0, AfxRegisterWndClass(0), _T("child"), WS_CHILD, 0, 0, 10, 10, m_frame.GetSafeHwnd(),
                               NULL);
        m.FindPane(i + 1)->Attach(&arChildren[i]);
    }
    // Kept as plain handles, because the group objects go with the old layout while their windows
    // may live on. Panes 1 and 2 share this one window now but have separate groups after the
    // load, so either group may take it over, which the check below allows for.
    HWND hwndGroup2 = p2->GetContainer()->GetPaneHwnd();
    HWND hwndGroup4 = m.FindPane(4)->GetContainer()->GetPaneHwnd();

    ASSERT_TRUE(LoadFromArchive(m, saved));
    // Each window is in the group of the pane with its id; the group of pane 2 kept its window, and the
    // window of pane 4 (no pane in the loaded layout) waits hidden under the manager.
    for (int nID : {1, 2, 3})
    {
        CQKVDockingPane* pPane = m.FindPane(nID);
        EXPECT_EQ(pPane->GetChild(), arChildren[nID - 1].GetSafeHwnd()) << nID;
        EXPECT_EQ(::GetParent(pPane->GetChild()), pPane->GetContainer()->GetPaneHwnd()) << nID;
        // Tests the style bit of the window itself. IsWindowVisible would also depend on whether
        // all of its parents are visible.
        EXPECT_TRUE(::GetWindowLong(pPane->GetChild(), GWL_STYLE) & WS_VISIBLE) << nID;
        CQKVDockingPaneTabbedContainer* pGroup = CQKVDockingPaneTabbedContainer::FromNode(pPane->GetContainer());
        // The handle map must lead from the window to the new group object. A reused window still
        // tied to its old group would send its messages there.
        EXPECT_EQ(CWnd::FromHandlePermanent(pGroup->GetSafeHwnd()), pGroup) << nID;
    }
    EXPECT_TRUE(m.FindPane(2)->GetContainer()->GetPaneHwnd() == hwndGroup2 ||
                m.FindPane(1)->GetContainer()->GetPaneHwnd() == hwndGroup2);
    EXPECT_FALSE(::IsWindow(hwndGroup4)) << "a group without a successor goes";
    EXPECT_EQ(::GetParent(arChildren[3].GetSafeHwnd()), m.GetSafeHwnd());
    EXPECT_FALSE(::GetWindowLong(arChildren[3].GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
    // The layout that was loaded is drawn and used by the reused windows: a tab group there answers hit tests.
    CQKVDockingPaneTabbedContainer* pGroup1 = CQKVDockingPaneTabbedContainer::FromNode(m.FindPane(1)->GetContainer());
    EXPECT_EQ(pGroup1->HitTest(CPoint(5, 3)), -2);
}

TEST_F(LayoutTest, ReloadingALayoutKeepsEveryWindow)
{
    BuildRichLayout();
    auto windows = [this]() {
        std::vector<HWND> v;
        for (HWND h = ::GetWindow(m_frame.GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
            v.push_back(h);
        // Sorted because the walk follows the Z order, which a load may change. The comparison is
        // about which windows exist, not about how they are stacked.
        std::sort(v.begin(), v.end());
        return v;
    };
    std::vector<HWND> before = windows();
    // Guards the comparison after the load, since two nearly empty lists would be equal without
    // proving anything.
    ASSERT_GT(before.size(), 8u) << "view, manager, five groups and their bars";
    ASSERT_TRUE(LoadFromArchive(Manager(), SaveToArchive(Manager())));
    EXPECT_EQ(windows(), before);
    // Each window belongs to an object of the new layout.
    for (HWND h : before)
        EXPECT_NE(CWnd::FromHandlePermanent(h), (CWnd*)NULL);
    // The drop target registered on a reused window serves the new group: an OLE drag over a tab selects it
    // (the left group's tabs show again once its maximised neighbour is restored).
    CQKVDockingPaneTabbedContainer::FromNode(Manager().FindPane(5)->GetContainer())->Restore();
    // Layout and pending messages are dealt with before the tab rectangles are read, so the drag
    // point is taken from the current positions.
    m_frame.RecalcLayout();
    PumpMessages();
    Manager().GetPaintManager()->GetTabPaintManager()->m_bSelectOnDragOver = TRUE;
    CQKVDockingPaneTabbedContainer* pLeft =
        CQKVDockingPaneTabbedContainer::FromNode(Manager().FindPane(1)->GetContainer());
    ASSERT_EQ(pLeft->GetItemCount(), 2);
    // Picks whichever of the two panes is not selected, so the drag has to change the selection to
    // pass.
    CQKVDockingPane* pOther =
        pLeft->GetSelected() == Manager().FindPane(1) ? Manager().FindPane(6) : Manager().FindPane(1);
    int nOther = pLeft->GetPane(0) == pOther ? 0 : 1;
    CPoint pt = pLeft->GetItem(nOther)->GetRect().CenterPoint();
    // Item rectangles are in client coordinates, whereas the drop target methods take screen
    // coordinates.
    pLeft->ClientToScreen(&pt);
    // OLE keeps the registered target as a window property under this name. GetProp adds no
    // reference, so the pointer must not be released here.
    IDropTarget* pTarget = (IDropTarget*)::GetProp(pLeft->GetSafeHwnd(), _T("OleDropTargetInterface"));
    ASSERT_NE(pTarget, nullptr);
    COleDataSource source;
    DWORD dwEffect = DROPEFFECT_MOVE;
    // The calls follow the order OLE itself uses: enter, over, leave. The data source is empty, as
    // selecting a tab does not depend on what is dragged.
    ASSERT_EQ(pTarget->DragEnter((LPDATAOBJECT)source.GetInterface(&IID_IDataObject), 0, POINTL{pt.x, pt.y}, &dwEffect),
              S_OK);
    // The effect goes in as what the source allows and comes out as the target's answer, so it is
    // set again before each call.
    dwEffect = DROPEFFECT_MOVE;
    EXPECT_EQ(pTarget->DragOver(0, POINTL{pt.x, pt.y}, &dwEffect), S_OK);
    // Hovering over a tab selects its pane but offers no drop.
    EXPECT_EQ(dwEffect, (DWORD)DROPEFFECT_NONE);
    EXPECT_EQ(pLeft->GetSelected(), pOther);
    // Ends the drag while the data source, a local object, still exists, so that the target does
    // not hold on to it.
    pTarget->DragLeave();
}
