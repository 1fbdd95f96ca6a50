// The system button and its menu: the bottom buttons' placement, the recent-file list with its numbered
// items, the list drawing, pages, the button's double click, exclude rectangle and hit test, and copies.
#include "ribbon_test_support.h"

#include <framework/RecentFileList.h>

#include "common/QKVDCGuards.h"
#include "ribbon/QKVRibbonSystemButton.h"

using namespace ribbontest;

namespace
{
// BuildSystemMenu gives the system button this id, and the double-click tests count the commands
// that arrive under it.
const int kSystemButtonId = 5000;

// A ribbon site that keeps the system commands it is sent instead of carrying them out.
class CSystemSite : public CRibbonSite
{
public:
    using CRibbonSite::CRibbonSite;
    // OnWndMsg sees a message before the base class dispatches it, so a system command is caught
    // here ahead of any other handler. Other messages go on to the base class unchanged.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_SYSCOMMAND)
        {
            // The whole wParam is kept, low bits included, so a test can compare the exact value
            // that was sent.
            m_arrSysCommands.push_back((UINT)wParam);
            *pResult = 0;
            // TRUE marks the message as handled, so default processing does not act on the command
            // and the window is still there for the checks that follow.
            return TRUE;
        }
        return CRibbonSite::OnWndMsg(message, wParam, lParam, pResult);
    }
    std::vector<UINT> m_arrSysCommands;
};

// The same, as a child window of another window.
class CChildSite : public cbtest::CTestSite
{
public:
    // Creates the window first, then the command bars that take it as their site, then the dock
    // bars and the ribbon docked at the top. Returns FALSE when the window cannot be created or
    // when the added bar is not a ribbon.
    BOOL Create(CWnd* pParent)
    {
        // WS_CHILD and the parent handle are what set this site apart from a top-level frame, and
        // the child-frame double-click test depends on them.
        if (!CreateEx(0, AfxRegisterWndClass(0), _T("child"), WS_CHILD | WS_VISIBLE, 0, 0, 800, 400,
                      pParent->m_hWnd, NULL))
            return FALSE;
        m_pCommandBars = new CQKVCommandBars();
        m_pCommandBars->SetSite(this);
        m_pCommandBars->CreateDockBars();
        m_pRibbon = dynamic_cast<CQKVRibbonBar*>(
            m_pCommandBars->AddToolBar(_T("Ribbon"), qkvBarTop, RUNTIME_CLASS(CQKVRibbonBar)));
        return m_pRibbon != NULL;
    }
    // Unlike CSystemSite, this one records a system command and still passes it on, so the base
    // class handles it as usual.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (message == WM_SYSCOMMAND)
            m_arrSysCommands.push_back((UINT)wParam);
        return cbtest::CTestSite::OnWndMsg(message, wParam, lParam, pResult);
    }
    // NULL until Create has succeeded.
    CQKVRibbonBar* m_pRibbon = NULL;
    std::vector<UINT> m_arrSysCommands;
};

// A bottom button of a fixed size.
class CFixedButton : public CQKVRibbonControlSystemPopupBarButton
{
public:
    explicit CFixedButton(int cx) : m_cx(cx) {}
    // Ignores the device context, so the layout test can work out button positions from plain
    // numbers instead of font metrics.
    virtual CSize GetSize(CDC* pDC) override
    {
        (void)pDC;
        // The 22 pixel height is the span between sz.cy - 25 and sz.cy - 3 in the placement test.
        return CSize(m_cx, 22);
    }
    int m_cx;
};

// The application menu: three commands, the recent-file list and two bottom buttons, opened by a system
// button of the site's ribbon.
CQKVRibbonSystemPopupBar* BuildSystemMenu(CQKVRibbonBar* pRibbon, CQKVRibbonControlSystemButton** ppButton = NULL)
{
    // The cast yields NULL if the ribbon hands back another kind of control. The menu is then
    // built all the same, but it is not attached to a button.
    CQKVRibbonControlSystemButton* pButton =
        dynamic_cast<CQKVRibbonControlSystemButton*>(pRibbon->AddSystemButton(kSystemButtonId));
    CQKVRibbonSystemPopupBar* pMenu = new CQKVRibbonSystemPopupBar();
    pMenu->SetCommandBars(pRibbon->GetCommandBars());
    CQKVControls* pControls = pMenu->GetControls();
    LPCTSTR captions[] = {_T("&New"), _T("&Open..."), _T("&Save")};
    // The three commands get the ids 100, 101 and 102.
    for (int i = 0; i < 3; i++)
        pControls->Add(qkvControlTypeButton, 100 + i)->SetCaption(captions[i]);
    // The list must come before the bottom buttons: its file items are inserted directly behind
    // it, and FileItems reads them from that place. Tests find these controls again by the ids
    // 110, 120 and 121.
    pControls->AddControl(new CQKVRibbonControlSystemRecentFileList(), 110)->SetCaption(_T("Recent Documents"));
    pControls->AddControl(new CQKVRibbonControlSystemPopupBarButton(), 120)->SetCaption(_T("Opt&ions"));
    pControls->AddControl(new CQKVRibbonControlSystemPopupBarButton(), 121)->SetCaption(_T("E&xit"));
    if (pButton)
    {
        // The button takes the menu over and the creation reference is dropped, so the returned
        // pointer is borrowed and callers do not release it. If there is no button, that reference
        // stays with the caller.
        pButton->SetCommandBar(pMenu);
        pMenu->InternalRelease();
    }
    if (ppButton)
        *ppButton = pButton;
    return pMenu;
}

// The application's recent file list for the life of a test.
class CRecentFiles
{
public:
    // Fills the list from index 0 in the order given; entries past the last path stay empty. There
    // must be no more paths than nSize, since the index is not checked here.
    explicit CRecentFiles(std::initializer_list<LPCTSTR> paths, int nSize = 12)
        : m_pList(new CRecentFileList(QKV_ID_FILE_MRU_FILE1, _T("Recent File List"), _T("File%d"), nSize))
    {
        int i = 0;
        for (LPCTSTR path : paths)
            (*m_pList)[i++] = path;
        // From here on, code that asks the application for its recent files gets this list.
        m_app->m_pRecentFileList = m_pList;
    }
    ~CRecentFiles()
    {
        // The application's pointer is cleared before the list is deleted, so it never refers to
        // freed memory. The m_app member is destroyed after this body has run, so it can still be
        // used here.
        m_app->m_pRecentFileList = NULL;
        delete m_pList;
    }
    // Gives the live list, not a copy: a test that changes an entry through it sees the effect at
    // the menu's next layout.
    CRecentFileList& operator*() const { return *m_pList; }

private:
    // Declared before m_pList, so the application exists before the list is created and outlives
    // it.
    cbtest::CScopedApp m_app;
    CRecentFileList* m_pList;
};

// The file items that follow the list control, in order.
std::vector<CQKVControl*> FileItems(CQKVControl* pList)
{
    std::vector<CQKVControl*> items;
    CQKVControls* pControls = pList->GetControls();
    // Starts just behind the list control and stops at the first control of another class. With no
    // file items the next control is a bottom button, and the result is empty.
    for (int i = pList->GetIndex() + 1; i < pControls->GetCount(); i++)
    {
        CQKVControl* p = pControls->GetAt(i);
        if (!dynamic_cast<CQKVRibbonControlSystemRecentFileList::CControlFileItem*>(p))
            break;
        items.push_back(p);
    }
    return items;
}

// The first and last columns in [x0, x1) of a row band that hold a dark pixel; -1 when none.
std::pair<int, int> InkColumns(const wndtest::Dib& dib, int x0, int x1, int y0, int y1)
{
    // Scans column by column: nFirst is set once, nLast at each column with ink. Gaps do not
    // matter, so dark pixels in columns 8 and 12 alone give {8, 12}.
    int nFirst = -1, nLast = -1;
    for (int x = x0; x < x1; x++)
    {
        if (dib.Count(x, y0, x + 1, y1, wndtest::IsDark) == 0)
            continue;
        if (nFirst < 0)
            nFirst = x;
        nLast = x;
    }
    return {nFirst, nLast};
}
} // namespace

TEST(RibbonSystemMenu, BottomButtonsStandRightAlignedInTheBottomBorder)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonSystemPopupBar* pMenu = new CQKVRibbonSystemPopupBar();
    pMenu->SetCommandBars(site.m_pCommandBars);
    // Left and right borders are 6, the top is 18 and the bottom 29. The widths, heights and
    // positions below are all derived from these.
    EXPECT_EQ(CRect(6, 18, 6, 29), pMenu->GetBorders());
    EXPECT_FALSE(pMenu->IsShowGripper());
    // One list row 388 wide makes the menu 400 wide.
    CQKVRibbonControlSystemPopupBarListItem* pItem = new CQKVRibbonControlSystemPopupBarListItem();
    // 388 plus the borders of 6 on either side gives the width of 400.
    pItem->SetItemSize(388, 21);
    pMenu->GetControls()->AddControl(pItem, 10);
    CQKVControl* pFirst = pMenu->GetControls()->AddControl(new CFixedButton(80), 11);
    CQKVControl* pSecond = pMenu->GetControls()->AddControl(new CFixedButton(60), 12);

    // The layout sets the control rectangles checked below, so it has to run before they are read.
    CSize sz = pMenu->CalcDynamicLayout(0, QKV_LM_POPUP);
    EXPECT_EQ(400, sz.cx);
    // Only the list row counts for the height: 18 + 21 + 29.
    EXPECT_EQ(68, sz.cy);
    // The last button ends 5 pixels short of the right edge: 400 - 5 = 395, and 395 - 60 = 335.
    // The one before it ends 6 pixels further left, at 329, and starts at 329 - 80 = 249. With a
    // height of 68 both span rows 43 to 65, inside the bottom border that begins at row 39.
    EXPECT_EQ(CRect(335, sz.cy - 25, 395, sz.cy - 3), pSecond->GetRect());
    EXPECT_EQ(CRect(249, sz.cy - 25, 329, sz.cy - 3), pFirst->GetRect());
    EXPECT_TRUE(pFirst->IsVisible());
    EXPECT_TRUE(pSecond->IsVisible());
    EXPECT_EQ(CRect(6, 18, 394, 39), pItem->GetRect());
    // No button took this menu over, so the test drops the creation reference itself.
    pMenu->InternalRelease();
}

TEST(RibbonSystemMenu, BottomButtonsMeasureAsToolBarButtonsOnlyOnTheMenu)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonSystemPopupBar* pMenu = BuildSystemMenu(site.m_pRibbon);
    CQKVControl* pExit = pMenu->GetControls()->FindControlById(121);
    ASSERT_NE(nullptr, pExit);
    auto* pButton = dynamic_cast<CQKVRibbonControlSystemPopupBarButton*>(pExit);
    ASSERT_NE(nullptr, pButton);
    EXPECT_EQ(CSize(22, 22), pButton->GetButtonSize());
    EXPECT_EQ(CSize(16, 16), pButton->GetIconSize());
    EXPECT_TRUE(pButton->IsOnSystemPopupBar());
    EXPECT_TRUE(pButton->IsPopupArrowHidden());
    wndtest::Dib dib(10, 10);
    // The expected size is measured directly on this device context, so the command bar font has
    // to be selected into it first.
    CQKVFontDC font(&dib.dc, pButton->GetPaintManager()->GetCommandBarFont(pMenu));
    // The size depends on the font, so it is compared with the paint manager's own tool bar
    // measurement instead of fixed numbers.
    EXPECT_EQ(pButton->GetPaintManager()->DrawControlToolbarParent(&dib.dc, pButton, FALSE),
              pButton->GetSize(&dib.dc));

    // In an ordinary popup it is an ordinary menu item again.
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    // The clone has the same class as the original; what differs is the bar it is added to, and
    // the answers below must change with that.
    CQKVControl* pCopy = pPopup->GetControls()->AddControl(pButton->Clone(), 121);
    auto* pPlain = dynamic_cast<CQKVRibbonControlSystemPopupBarButton*>(pCopy);
    ASSERT_NE(nullptr, pPlain);
    EXPECT_FALSE(pPlain->IsOnSystemPopupBar());
    EXPECT_FALSE(pPlain->IsPopupArrowHidden());
    // A plain button with the same id and caption serves as the yardstick, so a difference in size
    // can only come from the class.
    CQKVControl* pOrdinary = pPopup->GetControls()->AddControl(new CQKVControlButton(), 121);
    pOrdinary->SetCaption(_T("E&xit"));
    EXPECT_EQ(pOrdinary->GetSize(&dib.dc), pPlain->GetSize(&dib.dc));
    pPopup->InternalRelease();
}

TEST(RibbonSystemMenu, FileItemCaptionsNumberTheFirstNineAndDoubleAmpersands)
{
    // Stands alone without a bar, since formatting a caption needs only the title and the number.
    CQKVRibbonControlSystemRecentFileList list;
    struct
    {
        LPCTSTR title;
        int n;
        LPCTSTR expected;
    } cases[] = {
        {_T("Report.txt"), 1, _T("&1 Report.txt")},
        {_T("Salt & Pepper.doc"), 2, _T("&2 Salt && Pepper.doc")},
        {_T("Nine"), 9, _T("&9 Nine")},
        {_T("Ten"), 10, _T("Ten")},
        {_T("A&&B"), 11, _T("A&&&&B")},
        {_T("Zero"), 0, _T("Zero")},
    };
    // Numbers 1 to 9 put an ampersand, the digit and a space in front; 0, 10 and 11 add nothing.
    // Ampersands in the title are doubled in either case, one by one, so the two in the title for
    // 11 become four. The number is streamed to show which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(CString(c.expected), list.FormatCaption(c.title, c.n)) << c.n;
}

TEST(RibbonSystemMenu, RecentFileListBuildsItsItemsAtEveryLayout)
{
    ThemeScope theme(6);
    CRibbonSite site;
    // Ten entries, one more than can be numbered, and one name with an ampersand, so that both
    // caption rules show up in a real layout.
    CRecentFiles files({_T("C:\\Docs\\One.txt"), _T("C:\\Docs\\Salt & Pepper.txt"), _T("C:\\3.txt"),
                        _T("C:\\4.txt"), _T("C:\\5.txt"), _T("C:\\6.txt"), _T("C:\\7.txt"), _T("C:\\8.txt"),
                        _T("C:\\9.txt"), _T("C:\\Docs\\Tenth.txt")});
    CQKVRibbonSystemPopupBar* pMenu = BuildSystemMenu(site.m_pRibbon);
    CQKVControl* pList = pMenu->GetControls()->FindControlById(110);
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(0x9Au, pList->GetFlags());

    // Twice: the second layout replaces the items rather than adding to them.
    for (int nPass = 0; nPass < 2; nPass++)
    {
        pMenu->CalcDynamicLayout(0, QKV_LM_POPUP);
        std::vector<CQKVControl*> items = FileItems(pList);
        ASSERT_EQ(10u, items.size()) << nPass;
        for (int i = 0; i < 10; i++)
        {
            EXPECT_EQ(QKV_ID_FILE_MRU_FILE1 + i, items[i]->GetID());
            EXPECT_TRUE(items[i]->IsTemporary());
            EXPECT_EQ(0x48u, items[i]->GetFlags());
            // The tooltip keeps the full path, while the captions checked below show just the file
            // name.
            EXPECT_EQ(CString((*files)[i]), items[i]->GetTooltip());
            EXPECT_TRUE(items[i]->GetDescription().IsEmpty());
        }
        EXPECT_EQ(_T("&1 One.txt"), items[0]->GetCaption());
        EXPECT_EQ(_T("&2 Salt && Pepper.txt"), items[1]->GetCaption());
        EXPECT_EQ(_T("&9 9.txt"), items[8]->GetCaption());
        EXPECT_EQ(_T("Tenth.txt"), items[9]->GetCaption());
    }
    // The list heads a new column, and the bottom buttons follow the items.
    EXPECT_TRUE(pList->GetWrap());
    // Ten items stand between the two: with the list at index n they take n + 1 to n + 10, and the
    // first bottom button follows at n + 11.
    EXPECT_EQ(pMenu->GetControls()->FindControlById(120)->GetIndex(), pList->GetIndex() + 11);

    // A shorter list leaves fewer items; an empty first entry none.
    (*files)[2] = _T("");
    // Entries 0 and 1 are left in front of the gap. Entries 3 to 9 are still filled, yet they give
    // no items, because building stops at the first empty entry.
    pMenu->CalcDynamicLayout(0, QKV_LM_POPUP);
    EXPECT_EQ(2u, FileItems(pList).size());
    (*files)[0] = _T("");
    // Entry 1 still holds a path, but with entry 0 empty the building stops at once.
    pMenu->CalcDynamicLayout(0, QKV_LM_POPUP);
    EXPECT_EQ(0u, FileItems(pList).size());
}

TEST(RibbonSystemMenu, RecentFileListShowsNoItemsInCustomiseModeOrWithoutAList)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonSystemPopupBar* pMenu = BuildSystemMenu(site.m_pRibbon);
    CQKVControl* pList = pMenu->GetControls()->FindControlById(110);
    // Taken before the first layout, so an item added by that layout would change the count.
    int nCount = pMenu->GetControlCount();
    // No application list: nothing happens.
    pMenu->CalcDynamicLayout(0, QKV_LM_POPUP);
    EXPECT_EQ(nCount, pMenu->GetControlCount());

    // Created only after the first layout, so that layout ran without this list.
    CRecentFiles files({_T("C:\\a.txt"), _T("C:\\b.txt")});
    pMenu->CalcDynamicLayout(0, QKV_LM_POPUP);
    EXPECT_EQ(2u, FileItems(pList).size());
    // The list is disabled and hidden beforehand, so that the layout in customise mode has both to
    // undo.
    pList->SetEnabled(FALSE);
    pList->SetHideFlag(qkvHideGeneric, TRUE);
    // The mode is on just for the one layout; the checks afterwards read the state which that
    // layout left behind.
    site.m_pCommandBars->SetCustomizeMode(TRUE);
    pMenu->CalcDynamicLayout(0, QKV_LM_POPUP);
    site.m_pCommandBars->SetCustomizeMode(FALSE);
    EXPECT_EQ(0u, FileItems(pList).size());
    EXPECT_EQ(0u, pList->GetHideFlags());
    EXPECT_TRUE(pList->GetEnabled());
}

TEST(RibbonSystemMenu, NumberedItemsDrawTheirDigitInAColumnOfItsOwn)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonSystemPopupBar* pMenu = BuildSystemMenu(site.m_pRibbon);
    wndtest::Dib dib(300, 21);
    CQKVFontDC font(&dib.dc, pMenu->GetPaintManager()->GetRegularFont());
    // The number column is as wide as a zero in the regular font, with 7 pixels on either side. If
    // a digit is 6 wide, the text starts at 7 + 6 + 7 = 20.
    int nDigit = dib.dc.GetTextExtent(_T("0"), 1).cx;

    struct
    {
        LPCTSTR caption;
        BOOL numbered;
        // A numbered item keeps its text at this offset even when the caption has no number. A
        // caption of a number alone, with no name after it, is drawn in the text column and leaves
        // the number column empty.
        int textLeft;   // where the text after the number starts
        bool digit;     // ink in the number column
    } cases[] = {
        {_T("&3 Name"), TRUE, 7 + nDigit + 7, true},
        {_T("&3"), TRUE, 7 + nDigit + 7, false},
        {_T("Name"), TRUE, 7 + nDigit + 7, false},
        {_T("Name"), FALSE, 7, false},
    };
    for (const auto& c : cases)
    {
        CQKVRibbonControlSystemPopupBarListItem* pItem = new CQKVRibbonControlSystemPopupBarListItem();
        pMenu->GetControls()->AddControl(pItem, 300);
        pItem->SetNumbered(c.numbered);
        pItem->SetCaption(c.caption);
        pItem->SetRect(CRect(0, 0, 300, 21));
        // Wipes the previous case's drawing, whose ink would otherwise be counted again.
        dib.dc.FillSolidRect(0, 0, 300, 21, RGB(255, 255, 255));
        pItem->Draw(&dib.dc);
        std::pair<int, int> ink = InkColumns(dib, 0, 300, 0, 21);
        // The image is split at textLeft. InkColumns gives -1 for a part without ink, so the test
        // for >= 7 below is false when no digit was drawn.
        std::pair<int, int> number = InkColumns(dib, 0, c.textLeft, 0, 21);
        std::pair<int, int> text = InkColumns(dib, c.textLeft, 300, 0, 21);
        EXPECT_NE(-1, ink.first) << (LPCSTR)CStringA(c.caption);
        EXPECT_EQ(c.digit, number.first >= 7) << (LPCSTR)CStringA(c.caption);
        EXPECT_NE(-1, text.first) << (LPCSTR)CStringA(c.caption);
        // Two pixels of slack allow for the blank space a glyph may have at its left edge.
        EXPECT_LE(text.first, c.textLeft + 2) << (LPCSTR)CStringA(c.caption);
        if (c.digit)
        {
            // The digit is underlined as a mnemonic: a dark run at least as wide as the digit near the bottom.
            int nUnderline = 0;
            // Takes the row with the most dark pixels in the lower part of the item. An underline
            // fills nearly the whole digit width in a single row.
            for (int y = 12; y < 21; y++)
                nUnderline = QKVMax(nUnderline, dib.Count(7, y, 7 + nDigit + 2, y + 1, wndtest::IsDark));
            EXPECT_GE(nUnderline, nDigit - 1);
        }
        // Taken out again so that the next case does not share the menu with this item.
        pMenu->GetControls()->Remove(pItem);
    }
}

TEST(RibbonSystemMenu, ListCaptionIsBoldOverAnEtchedLine)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonSystemPopupBar* pMenu = BuildSystemMenu(site.m_pRibbon);
    CQKVControl* pList = pMenu->GetControls()->FindControlById(110);
    CQKVRibbonPaintManager* pRibbon = RibbonPM();
    ASSERT_NE(nullptr, pRibbon);
    EXPECT_EQ(RGB(216, 216, 216), pRibbon->m_clrRecentFileListEdgeShadow);
    EXPECT_EQ(RGB(245, 245, 245), pRibbon->m_clrRecentFileListEdgeHighLight);
    // A background different from both line colours, so that an untouched pixel can be told from
    // the highlight row.
    const COLORREF clrBack = RGB(200, 220, 255);
    wndtest::Dib dib(300, 27, clrBack);
    CQKVFontDC font(&dib.dc, pMenu->GetPaintManager()->GetRegularFont());
    pList->SetRect(CRect(0, 0, 300, 27));
    pList->Draw(&dib.dc);
    // Both ends and the middle are sampled to show that the line spans the full width: shadow in
    // row 21, highlight in row 22, background again from row 23.
    for (int x : {0, 150, 299})
    {
        EXPECT_EQ(RGB(216, 216, 216), dib.Pixel(x, 21)) << x;
        EXPECT_EQ(RGB(245, 245, 245), dib.Pixel(x, 22)) << x;
        EXPECT_EQ(clrBack, dib.Pixel(x, 23)) << x;
    }
    // The caption text starts 7 pixels in and sits above the line.
    std::pair<int, int> ink = InkColumns(dib, 0, 300, 0, 21);
    EXPECT_GE(ink.first, 7);
    EXPECT_LE(ink.first, 9);
    // The top four rows hold no ink, so the caption keeps clear of the upper edge.
    EXPECT_EQ(0, dib.Count(0, 0, 300, 4, wndtest::IsDark));
}

TEST(RibbonSystemMenu, SystemButtonDoubleClickClosesATopLevelFrame)
{
    ThemeScope theme(6);
    CSystemSite site;
    CQKVRibbonControlSystemButton* pButton = NULL;
    BuildSystemMenu(site.m_pRibbon, &pButton);
    ASSERT_NE(nullptr, pButton);
    EXPECT_EQ(0x18u, pButton->GetFlags());
    EXPECT_FALSE(pButton->GetShowShadow());
    // The button has no useful rectangle until the site is laid out, and the click point is taken
    // from that rectangle.
    Layout(site);
    EXPECT_TRUE(pButton->OnLButtonDblClk(pButton->GetRect().CenterPoint()));
    // Exactly one system command is expected, and the button's own command must not run as well.
    EXPECT_EQ((std::vector<UINT>{0xF063}), site.m_arrSysCommands);
    EXPECT_EQ(0, site.CommandCount(kSystemButtonId));
}

TEST(RibbonSystemMenu, SystemButtonDoubleClickInAChildFrameRunsItsCommand)
{
    ThemeScope theme(6);
    CWnd parent;
    // The site is created inside this window, which makes it a child frame instead of a top-level
    // one.
    ASSERT_TRUE(wndtest::CreateShownPopup(&parent, CRect(0, 0, 800, 400)));
    CChildSite site;
    ASSERT_TRUE(site.Create(&parent));
    CQKVRibbonControlSystemButton* pButton = NULL;
    BuildSystemMenu(site.m_pRibbon, &pButton);
    site.Layout();
    EXPECT_TRUE(pButton->OnLButtonDblClk(pButton->GetRect().CenterPoint()));
    // The reverse of the top-level case: no system command, and the button's own command once.
    EXPECT_TRUE(site.m_arrSysCommands.empty());
    EXPECT_EQ(1, site.CommandCount(kSystemButtonId));
    // The child goes first; destroying the parent would take the child window down with it.
    site.DestroyWindow();
    parent.DestroyWindow();
}

TEST(RibbonSystemMenu, MenuTucksItsTopBorderBehindTheRoundButton)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonControlSystemButton* pButton = NULL;
    BuildSystemMenu(site.m_pRibbon, &pButton);
    BuildRibbon(site.m_pRibbon);
    Layout(site);
    // The tucked position applies while the ribbon shows its caption, so this is checked before
    // the rectangles are.
    ASSERT_TRUE(site.m_pRibbon->IsCaptionVisible());
    CRect rc(10, 10, 50, 60);
    pButton->AdjustExcludeRect(rc, FALSE);
    // The bottom edge moves up by the menu's top border, 60 - 18 = 42; the other edges stay.
    EXPECT_EQ(CRect(10, 10, 50, 42), rc);

    // Opened, the menu lies 18 pixels over the button, and that part of the button still hits the button.
    CRibbonSite& s = site;
    s.m_pRibbon->SetTrackingMode(TRUE, FALSE, FALSE);
    ASSERT_TRUE(s.m_pRibbon->SetPopuped(pButton->GetIndex()));
    CQKVRibbonSystemPopupBar* pMenu = dynamic_cast<CQKVRibbonSystemPopupBar*>(pButton->GetCommandBar());
    ASSERT_NE(nullptr, pMenu);
    ASSERT_TRUE(pMenu->GetSafeHwnd());
    CRect rcMenu, rcButton = pButton->GetRect();
    pMenu->GetWindowRect(&rcMenu);
    // The button's rectangle is in ribbon client coordinates and the menu's in screen coordinates,
    // so one is converted before they are compared.
    s.m_pRibbon->ClientToScreen(&rcButton);
    EXPECT_EQ(rcButton.bottom - 18, rcMenu.top);
    // Two pixels below the menu's top edge and level with the button's centre: inside the 18
    // pixels where the two overlap.
    CPoint ptOverlap(rcButton.CenterPoint().x, rcMenu.top + 2);
    // HTTRANSPARENT makes Windows offer the mouse message to the window beneath, which here is the
    // ribbon with the button.
    EXPECT_EQ(HTTRANSPARENT, (int)pMenu->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptOverlap.x, ptOverlap.y)));
    // A point below the top border and away from the button must belong to the menu itself.
    CPoint ptInside(rcMenu.right - 20, rcMenu.top + 40);
    EXPECT_EQ(HTCLIENT, (int)pMenu->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptInside.x, ptInside.y)));
    // Ends tracking and lets pending messages run, so the menu is no longer open when the tabs are
    // switched off.
    s.m_pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);

    // Without tabs (or with an ordinary popup) the popup control's own adjustment holds.
    site.m_pRibbon->ShowTabs(FALSE);
    // Both rectangles start out equal; one goes through the button, the other straight to the
    // paint manager, and the results must agree.
    CRect rcPlain(10, 10, 50, 60), rcAdjusted(10, 10, 50, 60);
    pButton->AdjustExcludeRect(rcAdjusted, FALSE);
    pButton->GetPaintManager()->AdjustExcludeRect(rcPlain, pButton, FALSE);
    EXPECT_EQ(rcPlain, rcAdjusted);
}

TEST(RibbonSystemMenu, PagesCoverTheMenusRightColumn)
{
    ThemeScope theme(6);
    CRibbonSite site(800, 400);
    CQKVRibbonControlSystemButton* pButton = NULL;
    CQKVRibbonSystemPopupBar* pMenu = BuildSystemMenu(site.m_pRibbon, &pButton);
    CQKVControlPopup* pSaveAs = dynamic_cast<CQKVControlPopup*>(
        pMenu->GetControls()->Add(qkvControlTypeSplitPopup, 104, NULL, 3));
    ASSERT_NE(nullptr, pSaveAs);
    pSaveAs->SetCaption(_T("Save &As"));
    // Nothing handles the command here: keep the update from disabling it.
    pSaveAs->SetFlags(qkvControlFlagManualUpdate);
    CQKVRibbonSystemPopupBarPage* pPage = new CQKVRibbonSystemPopupBarPage();
    pPage->SetCommandBars(site.m_pCommandBars);
    pPage->GetControls()->Add(qkvControlTypeButton, 130)->SetCaption(_T("Plain text"));
    // The popup control takes the page over, and the release below drops the creation reference,
    // as BuildSystemMenu does with the menu.
    pSaveAs->SetCommandBar(pPage);
    pPage->InternalRelease();
    BuildRibbon(site.m_pRibbon);
    Layout(site);

    site.m_pRibbon->SetTrackingMode(TRUE, FALSE, FALSE);
    // The menu has to be open before its own item can open the page, since the page is placed
    // relative to the menu's window.
    ASSERT_TRUE(site.m_pRibbon->SetPopuped(pButton->GetIndex()));
    ASSERT_TRUE(pMenu->GetSafeHwnd());
    ASSERT_TRUE(pMenu->SetPopuped(pSaveAs->GetIndex()));
    ASSERT_TRUE(pPage->GetSafeHwnd());
    // Read once the menu is open, so the layout has placed the item. It is converted to screen
    // coordinates below to match the window rectangles.
    CRect rcMenu, rcPage, rcMenuClient, rcSaveAs = pSaveAs->GetRect();
    pMenu->GetWindowRect(&rcMenu);
    pMenu->GetClientRect(&rcMenuClient);
    pPage->GetWindowRect(&rcPage);
    pMenu->ClientToScreen(&rcSaveAs);
    // Beside the command column at the top of the menu's content, at least as tall as that content.
    EXPECT_EQ(rcSaveAs.right + 1, rcPage.left);
    // The content begins under the 18 pixel top border, and the page sits one pixel below that.
    EXPECT_EQ(rcMenu.top + 18 + 1, rcPage.top);
    // 18 and 29 are the menu's top and bottom borders, and the last 2 pixels are slack.
    EXPECT_GE(rcPage.Height(), rcMenuClient.Height() - 18 - 29 - 2);
    site.m_pRibbon->SetTrackingMode(FALSE);
    cbtest::Pump(20);
}

TEST(RibbonSystemMenu, ClonesKeepTheirClassAndSizes)
{
    CQKVRibbonControlSystemPopupBarListItem item;
    // Sizes other than the defaults, so a clone that lost them would be noticed. The file item and
    // the recent-file list are left at their defaults, 300 x 21 and 300 x 27.
    item.SetItemSize(250, 30);
    item.SetNumbered(TRUE);
    CQKVRibbonControlSystemPopupBarListCaption caption;
    caption.SetItemSize(320, 24);
    CQKVRibbonControlSystemRecentFileList::CControlFileItem fileItem;
    CQKVRibbonControlSystemButton button;
    CQKVRibbonControlSystemRecentFileList list;

    wndtest::Dib dib(4, 4);
    struct
    {
        CQKVControl* pControl;
        CSize size;   // 0 x 0: not a sized list control
    } cases[] = {{&item, CSize(250, 30)},
                 {&caption, CSize(320, 24)},
                 {&fileItem, CSize(300, 21)},
                 {&button, CSize(0, 0)},
                 {&list, CSize(300, 27)}};
    for (const auto& c : cases)
    {
        CQKVControl* pClone = c.pControl->Clone();
        ASSERT_NE(nullptr, pClone);
        // typeid compares the actual classes, so a clone made as a mere base class fails here.
        EXPECT_EQ(typeid(*c.pControl), typeid(*pClone)) << c.pControl->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(c.pControl->GetFlags(), pClone->GetFlags());
        // The system button has the size 0 x 0 in the table and skips this comparison.
        if (c.size.cx)
        {
            EXPECT_EQ(c.size, pClone->GetSize(&dib.dc)) << c.pControl->GetRuntimeClass()->m_lpszClassName;
        }
        if (auto* pItem = dynamic_cast<CQKVRibbonControlSystemPopupBarListItem*>(pClone))
        {
            // Numbering was switched on for the item above, so its clone must have copied that
            // setting.
            EXPECT_TRUE(pItem->IsNumbered());
        }
        // The originals live on the stack; the clones are separate objects that the test has to
        // release.
        pClone->InternalRelease();
    }
}

// Copies made through the run-time class, into a bar as a layout or customising makes them and into a ribbon
// group, are file items again.
TEST(RibbonSystemMenu, CopiesOfAFileItemAreFileItems)
{
    typedef CQKVRibbonControlSystemRecentFileList::CControlFileItem CFileItem;
    CRibbonSite site;
    CQKVRibbonGroup* pGroup = site.m_pRibbon->AddTab(_T("Home"))->AddGroup(_T("Files"), 10);
    CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    CFileItem item;
    item.SetCaption(_T("&1 Notes.txt"));
    // The same item is copied by two routes, a popup's controls and a ribbon group, and both must
    // preserve the class.
    CQKVControl* copies[] = {pPopup->GetControls()->InsertCopy(&item), pGroup->InsertCopy(&item)};
    for (CQKVControl* pCopy : copies)
    {
        ASSERT_NE(nullptr, pCopy);
        EXPECT_NE(nullptr, dynamic_cast<CFileItem*>(pCopy));
        // The run-time class is checked by its full nested name too, because a class without its
        // own run-time information would report its base's name even though the cast succeeds.
        EXPECT_STREQ("CQKVRibbonControlSystemRecentFileList::CControlFileItem",
                     pCopy->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(item.GetCaption(), pCopy->GetCaption());
    }
    pPopup->InternalRelease();
}
