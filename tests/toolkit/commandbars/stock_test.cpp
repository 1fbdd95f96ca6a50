// The ready-made controls: numbered captions, the window, tool-bar and recent-file lists generated before
// each layout (and the placeholders alone in customise mode), the hyperlink's targets, the selector grid.
#include <gtest/gtest.h>

#include <framework/Frame.h>
#include <framework/Menu.h>
#include <framework/OleDocument.h>
#include <framework/View.h>
#include <framework/RecentFileList.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include "common/QKVImageManager.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/controls/QKVControlStock.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/test_resource.h"
#include "test_ole_object.h"

using cbtest::CTestSite;

namespace
{
typedef cbtest::CPopupFrame<CQKVMDIFrameWnd> CStockMdiFrame;
typedef cbtest::CPopupFrame<CQKVFrameWnd> CStockFrame;

// A short-lived application object, for its recent-file list.
class CScopedStockApp
{
public:
    // Members initialise in declaration order, so m_pSaved is read before the new CWinApp exists
    // and keeps the thread pointer that was current until then. Moving m_pApp above m_pSaved in
    // the class would change that order.
    CScopedStockApp() : m_pState(AfxGetThreadState()), m_pSaved(m_pState->m_pCurrentWinThread), m_pApp(new CWinApp(_T("St"))) {}
    // The application object goes first and the saved pointer is put back last, so whatever
    // construction and destruction did to the current thread pointer, the next test finds the old
    // value.
    ~CScopedStockApp()
    {
        delete m_pApp;
        m_pState->m_pCurrentWinThread = m_pSaved;
    }
    CWinApp* operator->() const { return m_pApp; }

private:
    _AFX_THREAD_STATE* m_pState;
    CWinThread* m_pSaved;
    CWinApp* m_pApp;
};

// Collects the captions from index nFrom to the end in bar order. Callers pass the number of
// controls that precede the generated items; an nFrom at or past the count gives an empty vector.
std::vector<CString> Captions(CQKVCommandBar* pBar, int nFrom)
{
    std::vector<CString> captions;
    for (int i = nFrom; i < pBar->GetControlCount(); i++)
        captions.push_back(pBar->GetControl(i)->GetCaption());
    return captions;
}
} // namespace

// Item 0 gets no number. Items 1 to 9 have the mnemonic on their digit, item 10 has it on the 0,
// and from 11 on the number is plain. An '&' in the text is doubled whether or not a number
// precedes it: 9 with "a&b" gives "&9 a&&b".
TEST(StockCaptions, NumbersAndLiteralAmpersands)
{
    struct Case
    {
        int nItem;
        LPCTSTR text;
        LPCTSTR caption;
    } cases[] = {
        {0, _T("Tom & Jerry"), _T("Tom && Jerry")},
        {1, _T("report.txt"), _T("&1 report.txt")},
        {9, _T("a&b"), _T("&9 a&&b")},
        {10, _T("ten"), _T("1&0 ten")},
        {11, _T("eleven"), _T("11 eleven")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.caption), QKVListItemCaption(c.nItem, c.text)) << c.nItem;
}

TEST(StockWindowList, TwelveChildrenListNineWithTheActiveChecked)
{
    // Constructed before the frame and destroyed at the end of the scope, so an application object
    // is there during the whole life of the frame.
    CScopedStockApp app;
    CStockMdiFrame* pFrame = new CStockMdiFrame();
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST_MENU));
    pFrame->SetWindowPos(NULL, 100, 100, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ASSERT_TRUE(pFrame->InitCommandBars());
    CQKVCommandBars* pCommandBars = pFrame->GetCommandBars();
    std::vector<CMDIChildWnd*> children;
    // Twelve children are three more than the list may show, so the limit is really reached. The
    // second one is titled "R&D 2" to bring an ampersand into a caption.
    for (int i = 0; i < 12; i++)
    {
        CMDIChildWnd* pChild = new CMDIChildWnd();
        CString strTitle;
        strTitle.Format(i == 1 ? _T("R&D %d") : _T("Doc %d"), i + 1);
        ASSERT_TRUE(pChild->Create(NULL, strTitle, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                                   pFrame));
        children.push_back(pChild);
    }
    // The third child is activated so that the checked item falls inside the list, at i == 2, and
    // neither its first nor its last entry can pass by accident.
    pFrame->MDIActivate(children[2]);
    ASSERT_EQ(children[2], pFrame->MDIGetActive());

    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pMenu->GetControls()->Add(qkvControlTypeButton, ID_TEST_NEW);
    CQKVControl* pPlaceholder = pMenu->GetControls()->Add(qkvControlTypeButton, QKV_ID_WINDOWLIST);
    ASSERT_NE(nullptr, dynamic_cast<CQKVControlWindowList*>(pPlaceholder)) << "the id makes the placeholder";
    // The items are generated by this call, not by adding the placeholder. A second pass that kept
    // the old items would leave 2 + 9 + 9 = 20 controls instead of 11.
    pPlaceholder->OnCalcDynamicSize(0);
    pPlaceholder->OnCalcDynamicSize(0);   // again: last time's items go first

    // Index 0 is the ordinary command, index 1 the placeholder, and 2 to 10 are the windows in
    // creation order. Doc 10 to Doc 12 get no item.
    ASSERT_EQ(2 + 9, pMenu->GetControlCount()) << "at most nine windows";
    // The hidden placeholder stays in the bar and is still counted, which is why the generated
    // items start at index 2.
    EXPECT_FALSE(pPlaceholder->IsVisible());
    std::vector<CString> captions = Captions(pMenu, 2);
    EXPECT_EQ(CString(_T("&1 Doc 1")), captions[0]);
    EXPECT_EQ(CString(_T("&2 R&&D 2")), captions[1]) << "an '&' of a title shows literally";
    EXPECT_EQ(CString(_T("&9 Doc 9")), captions[8]);
    for (int i = 0; i < 9; i++)
    {
        CQKVControl* pItem = pMenu->GetControl(2 + i);
        EXPECT_TRUE(pItem->IsTemporary());
        // The item carries the child window's own id as its command id, so the two must agree for
        // each entry.
        EXPECT_EQ(children[i]->GetDlgCtrlID(), pItem->GetID());
        EXPECT_EQ(i == 2, pItem->GetChecked() != 0) << "the active window is checked";
        // Just the first window starts a group, which sets the list off from the command above it.
        EXPECT_EQ(i == 0, pItem->GetBeginGroup() != 0);
        EXPECT_EQ(QKV_IDS_MDICHILD, pItem->GetHelpId());
        EXPECT_EQ(CString(_T("Activate this window")), pItem->GetDescription());
    }

    // In customise mode only the placeholder shows, to be moved; it goes only into menus.
    pCommandBars->SetCustomizeMode(TRUE);
    // The mode takes effect on the menu at the next size calculation: the nine items go, the count
    // falls from 11 to 2, and the placeholder becomes visible again.
    pPlaceholder->OnCalcDynamicSize(0);
    EXPECT_EQ(2, pMenu->GetControlCount());
    EXPECT_TRUE(pPlaceholder->IsVisible());
    pCommandBars->SetCustomizeMode(FALSE);
    CQKVToolBar* pToolBar = pCommandBars->AddToolBar(_T("Bar"), qkvBarTop);
    EXPECT_TRUE(pPlaceholder->IsCustomizeDragOverAvail(pMenu));
    EXPECT_FALSE(pPlaceholder->IsCustomizeDragOverAvail(pToolBar));

    // The menu was created on the frame's command bars, so it is released while the frame still
    // exists.
    pMenu->InternalRelease();
    pFrame->DestroyWindow();
}

TEST(StockRecentFiles, TenFilesAreNumberedAndAnEmptyListDisablesThePlaceholder)
{
    CScopedStockApp app;
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 300, 200)));
    // Room for ten names, all empty at first. The list is created by the test and deleted by it at
    // the end.
    CRecentFileList* pList = new CRecentFileList(ID_FILE_MRU_FILE1, _T("Recent"), _T("File%d"), 10);
    // The control is never handed the list; it is reached through the current application object,
    // which is why the test needs one.
    app->m_pRecentFileList = pList;

    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    CQKVControl* pPlaceholder = pMenu->GetControls()->Add(qkvControlTypeButton, QKV_ID_FILE_MRU);
    ASSERT_NE(nullptr, dynamic_cast<CQKVControlRecentFileList*>(pPlaceholder));
    // With no names nothing is generated, and unlike the window list the placeholder then stays
    // visible, but disabled.
    pPlaceholder->OnCalcDynamicSize(0);
    EXPECT_EQ(1, pMenu->GetControlCount());
    EXPECT_TRUE(pPlaceholder->IsVisible());
    EXPECT_FALSE(pPlaceholder->GetEnabled()) << "no recent file: shown disabled";

    // The names are written straight into the list's entries, so no such files have to exist.
    // Entry 0 becomes file1.txt and entry 9 becomes file10.txt.
    for (int i = 0; i < 10; i++)
        (*pList)[i].Format(_T("C:\\Work\\file%d.txt"), i + 1);
    pPlaceholder->OnCalcDynamicSize(0);
    ASSERT_EQ(11, pMenu->GetControlCount());
    EXPECT_FALSE(pPlaceholder->IsVisible());
    // Ids run on from ID_FILE_MRU_FILE1 in list order: the item at index 1 has the first id, the
    // one at index 10 that id plus 9.
    EXPECT_EQ(ID_FILE_MRU_FILE1, pMenu->GetControl(1)->GetID());
    EXPECT_EQ(ID_FILE_MRU_FILE1 + 9, pMenu->GetControl(10)->GetID());
    // Find returning 0 means that the caption begins with the number. The path behind it is left
    // out of the comparison, so the test does not depend on how the list displays it.
    EXPECT_EQ(0, pMenu->GetControl(1)->GetCaption().Find(_T("&1 "))) << (LPCTSTR)pMenu->GetControl(1)->GetCaption();
    EXPECT_EQ(0, pMenu->GetControl(9)->GetCaption().Find(_T("&9 ")));
    EXPECT_EQ(0, pMenu->GetControl(10)->GetCaption().Find(_T("1&0 "))) << "the tenth has the 0 as mnemonic";
    EXPECT_NE(-1, pMenu->GetControl(10)->GetCaption().Find(_T("file10.txt")));
    EXPECT_FALSE(pMenu->GetControl(1)->GetBeginGroup()) << "the first control of its bar starts no group";

    // Fewer files next time: the old items go.
    (*pList)[3].Empty();
    pPlaceholder->OnCalcDynamicSize(0);
    EXPECT_EQ(1 + 3, pMenu->GetControlCount()) << "the list stops at the first entry it cannot name";

    pMenu->InternalRelease();
    // The application object outlives the list here, so its pointer is cleared before the delete
    // and cannot be left dangling or be used for a second delete.
    app->m_pRecentFileList = NULL;
    delete pList;
}

TEST(StockToolbars, ListsClosableBarsCheckedWhenShownAndTogglesThem)
{
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 400, 300)));
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    pCommandBars->AddToolBar(_T("Standard"), qkvBarTop);
    CQKVToolBar* pSecond = pCommandBars->AddToolBar(_T("Format & Style"), qkvBarTop);
    // Three bars cover the three outcomes: Standard is listed and checked, the hidden second bar
    // is listed unchecked, and Fixed is left out because it is not closeable.
    CQKVToolBar* pFixed = pCommandBars->AddToolBar(_T("Fixed"), qkvBarTop);
    pFixed->SetCloseable(FALSE);
    pSecond->SetVisible(FALSE);
    site.Layout();

    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(pCommandBars);
    CQKVControl* pPlaceholder = pMenu->GetControls()->Add(qkvControlTypeButton, QKV_ID_TOOLBARLIST);
    ASSERT_NE(nullptr, dynamic_cast<CQKVControlToolbars*>(pPlaceholder));
    // The placeholder's own group flag is expected on the first generated item, since the
    // placeholder itself is not what the user sees in the menu.
    pPlaceholder->SetBeginGroup(TRUE);
    pPlaceholder->OnCalcDynamicSize(0);
    ASSERT_EQ(3, pMenu->GetControlCount()) << "a bar the user may not close is not listed";
    CQKVControl* pItem1 = pMenu->GetControl(1);
    CQKVControl* pItem2 = pMenu->GetControl(2);
    EXPECT_EQ(CString(_T("Standard")), pItem1->GetCaption());
    EXPECT_EQ(CString(_T("Format && Style")), pItem2->GetCaption());
    EXPECT_TRUE(pItem1->GetChecked());
    EXPECT_FALSE(pItem2->GetChecked());
    EXPECT_TRUE(pItem1->GetBeginGroup());
    EXPECT_EQ(CString(_T("CQKVControlToolbar")), pItem2->GetParameter());

    // Executing the item acts on the bar itself. The check mark is a matter of the next
    // generation, so the list is calculated again before it is tested.
    pItem2->OnExecute();
    EXPECT_TRUE(pSecond->IsVisible()) << "executing shows the hidden bar";
    pPlaceholder->OnCalcDynamicSize(0);
    EXPECT_EQ(3, pMenu->GetControlCount());
    // Looked up anew rather than through pItem2, which points to an item of the previous pass.
    EXPECT_TRUE(pMenu->GetControl(2)->GetChecked());
    pMenu->InternalRelease();
}

TEST(StockToolbars, TheToolbarsContextMenuListsTheBarsAndOffersCustomiseWhenAllowed)
{
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 400, 300)));
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    CQKVToolBar* pFirst = pCommandBars->AddToolBar(_T("Standard"), qkvBarTop);
    CQKVToolBar* pSecond = pCommandBars->AddToolBar(_T("Format"), qkvBarTop);
    site.Layout();
    // The site sees the menu before it shows; taking its controls away keeps it from being tracked.
    std::vector<CString> offered;
    // wParam is the bar the menu was asked for and lParam the popup about to show. Returning FALSE
    // passes other messages on. The locals are captured by reference, so the handler fills the
    // offered vector that the loop below compares.
    site.m_onMessage = [&](UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT&) {
        if (nMessage != QKVWM_BARLISTMENU)
            return FALSE;
        EXPECT_EQ((WPARAM)pFirst, wParam);
        CQKVPopupBar* pPopup = (CQKVPopupBar*)lParam;
        // The menu has not been laid out yet at this point, so its list has to be generated by
        // hand. The placeholder is expected at index 0.
        if (pPopup->GetControlCount() > 0)
            pPopup->GetControl(0)->OnCalcDynamicSize(0);   // the list control generates its items
        offered.clear();
        for (int i = 0; i < pPopup->GetControlCount(); i++)
        {
            CQKVControl* pControl = pPopup->GetControl(i);
            CString str;
            BOOL bList = pControl->GetID() == QKV_ID_TOOLBARLIST;
            // Each control becomes "id:", a bar sign if it begins a group, its caption if it is a
            // list item, and a star if checked. A shown Standard bar reads "59392:Standard*";
            // other commands are recorded without their caption.
            str.Format(_T("%d:%s%s%s"), pControl->GetID(), pControl->GetBeginGroup() ? _T("|") : _T(""),
                       bList ? (LPCTSTR)pControl->GetCaption() : _T(""), pControl->GetChecked() ? _T("*") : _T(""));
            // Hidden controls are left out, which drops the placeholder once its items exist.
            if (pControl->IsVisible())
                offered.push_back(str);
        }
        // Executed after the recording, so the star in the text tells the state before the toggle,
        // and before RemoveAll, which takes the item out of the menu.
        for (int i = 0; i < pPopup->GetControlCount(); i++)
            if (pPopup->GetControl(i)->GetCaption() == _T("Format"))
                pPopup->GetControl(i)->OnExecute();
        pPopup->GetControls()->RemoveAll();
        return TRUE;
    };
    for (BOOL bCustomize : {FALSE, TRUE})
    {
        SCOPED_TRACE(bCustomize);
        pCommandBars->SetCustomizeAvail(bCustomize);
        // Read before the menu is shown, because the handler toggles the bar during that call. The
        // first pass finds Format shown and hides it; the second finds it hidden and shows it
        // again.
        BOOL bShown = pSecond->IsVisible();
        pCommandBars->ShowToolbarsContextMenu(pFirst, CPoint(50, 50));
        std::vector<CString> expected = {_T("59392:Standard*"), bShown ? _T("59392:Format*") : _T("59392:Format")};
        // The customise command is expected last and in a group of its own, and solely when
        // customising is allowed.
        if (bCustomize)
            expected.push_back(_T("35001:|"));
        EXPECT_EQ(expected, offered);
        EXPECT_EQ(!bShown, pSecond->IsVisible()) << "choosing a bar toggles it";
    }
}

// A label is text, not a command: hovered or chosen it never takes the highlighted look. A markup label
// measures its parsed caption (a caption that is no markup measures as plain text), a picture label the
// image of its id.
TEST(StockLabels, LabelsNeverLookSelectedAndMeasureWhatTheyShow)
{
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 400, 200)));
    CQKVCommandBars* pCommandBars = site.m_pCommandBars;
    CQKVToolBar* pBar = pCommandBars->AddToolBar(_T("Labels"), qkvBarTop);
    pBar->ShowExpandButton(FALSE);
    CQKVControl* pLabel = pBar->GetControls()->Add(qkvControlTypeLabel, 0);
    pLabel->SetCaption(_T("Label"));
    pLabel->SetStyle(qkvStyleCaptionOnly);
    // The mask 0x1A covers three flag bits, 0x02, 0x08 and 0x10. All three must be set, while
    // other flags may have either value.
    EXPECT_EQ(0x1Au, pLabel->GetFlags() & 0x1A) << "no keyboard focus, no command update, not movable";
    site.Layout();
    // The bar is pictured before and after the label is chosen and the two are compared pixel by
    // pixel, so a highlight drawn in spite of GetSelected being 0 would also be found.
    cbtest::BarPicture before(pBar);
    pBar->SetSelected(pLabel->GetIndex(), FALSE);
    EXPECT_EQ(0, pLabel->GetSelected());
    cbtest::BarPicture after(pBar);
    int nDiffer = 0;
    for (int y = 0; y < before.cy; y++)
        for (int x = 0; x < before.cx; x++)
            nDiffer += before.Pixel(x, y) != after.Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(0, nDiffer) << "the label looks the same chosen or not";
    // An index of -1 chooses no control, which leaves the bar unselected for the measurements
    // below.
    pBar->SetSelected(-1);

    CClientDC dc(pBar);
    auto* pMarkup = static_cast<CQKVControlMarkupLabel*>(
        pBar->GetControls()->AddControl((CQKVControl*)RUNTIME_CLASS(CQKVControlMarkupLabel)->CreateObject()));
    pMarkup->SetCaption(_T("<TextBlock>W</TextBlock>"));
    ASSERT_NE(nullptr, pMarkup->GetMarkupElement());
    CSize szOne = pMarkup->GetSize(&dc);
    pMarkup->SetCaption(_T("<TextBlock>WWWWWWWW</TextBlock>"));
    ASSERT_NE(nullptr, pMarkup->GetMarkupElement());
    CSize szEight = pMarkup->GetSize(&dc);
    EXPECT_GT(szOne.cx, 0);
    // Eight letters need not be exactly eight times as wide, as fixed margins may count in both
    // sizes. A factor of four leaves room for that and still fails if the first caption's size
    // were kept.
    EXPECT_GT(szEight.cx, 4 * szOne.cx) << "the new caption is parsed";
    // The closing tag is missing, so parsing fails. The element of the previous caption must go as
    // well, or the label would go on measuring the old text.
    pMarkup->SetCaption(_T("<TextBlock>W"));
    EXPECT_EQ(nullptr, pMarkup->GetMarkupElement()) << "no markup: the plain label";
    EXPECT_GT(pMarkup->GetSize(&dc).cx, 0);

    const UINT nPictureId = 4700;
    auto* pPicture = pBar->GetControls()->AddControl((CQKVControl*)RUNTIME_CLASS(CQKVControlBitmap)->CreateObject(),
                                                     nPictureId);
    EXPECT_EQ(CSize(0, 0), pPicture->GetSize(&dc)) << "no image yet";
    CBitmap bmp;
    // The bitmap's contents do not matter, as just its size is measured. Width and height differ
    // so that swapping them would show.
    bmp.Attach(::CreateCompatibleBitmap(dc.GetSafeHdc(), 24, 20));
    UINT nId = nPictureId;
    ASSERT_TRUE(pBar->GetImageManager()->SetIconsFromBitmap(bmp, &nId, 1, 24, 20, qkvImageNormal, FALSE));
    EXPECT_EQ(CSize(24, 20), pPicture->GetSize(&dc));
}

TEST(StockHyperlink, OpensOnlyWebAndMailAddresses)
{
    struct Case
    {
        LPCTSTR link;
        BOOL bOpened;
    } cases[] = {
        {_T("https://example.org/help"), TRUE},
        {_T("HTTP://example.org"), TRUE},
        {_T("mailto:team@example.org"), TRUE},
        {_T("calc.exe"), FALSE},
        {_T("C:\\Windows\\system32\\cmd.exe"), FALSE},
        {_T("file:///C:/boot.ini"), FALSE},
        {_T("javascript:alert(1)"), FALSE},
        {_T("http://"), FALSE},
        {_T(""), FALSE},
    };
    // Static because the replacement below must convert to a plain function pointer: a lambda that
    // captured a local vector could not.
    static std::vector<CString> s_opened;
    auto pfnOld = CQKVControlHyperlink::s_pfnShellExecute;
    // The launch call is replaced by one that records the verb and the target, so no browser or
    // mail program starts. Until the old pointer is restored the test uses EXPECT and no ASSERT,
    // since an early return would leave the replacement in place for later tests.
    CQKVControlHyperlink::s_pfnShellExecute = [](HWND, LPCTSTR lpszVerb, LPCTSTR lpszFile, LPCTSTR, LPCTSTR,
                                                 INT) -> HINSTANCE {
        s_opened.push_back(CString(lpszVerb) + _T(" ") + lpszFile);
        // ShellExecute reports success with a value greater than 32.
        return (HINSTANCE)33;
    };
    CQKVControlHyperlink* pLink = (CQKVControlHyperlink*)RUNTIME_CLASS(CQKVControlHyperlink)->CreateObject();
    for (const Case& c : cases)
    {
        s_opened.clear();
        pLink->SetTooltip(c.link);
        pLink->OnClick();
        EXPECT_EQ(c.bOpened ? 1u : 0u, s_opened.size()) << c.link;
        if (c.bOpened && !s_opened.empty())
        {
            EXPECT_EQ(CString(_T("open ")) + c.link, s_opened[0]);
        }
    }
    CQKVControlHyperlink::s_pfnShellExecute = pfnOld;
    pLink->InternalRelease();
}

TEST(StockSelector, GridSizeAndTheSelectionUnderThePointer)
{
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 400, 300)));
    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
    CQKVControlSelector* pSelector = (CQKVControlSelector*)RUNTIME_CLASS(CQKVControlSelector)->CreateObject();
    pMenu->GetControls()->AddControl(pSelector, 4000);
    std::vector<UINT> codes;
    // Records the notification codes of this selector alone. Returning FALSE leaves the message to
    // its normal handling.
    site.m_onMessage = [&](UINT nMessage, WPARAM, LPARAM lParam, LRESULT&) -> BOOL {
        if (nMessage == QKVWM_CONTROLEVENT && ((NMQKVCONTROL*)lParam)->pControl == pSelector)
            codes.push_back(((NMQKVCONTROL*)lParam)->hdr.code);
        return FALSE;
    };
    pSelector->OnCalcDynamicSize(0);
    CDC dc;
    dc.CreateCompatibleDC(NULL);
    // Five columns and four rows of 28 pixels make 140 by 112.
    EXPECT_EQ(CSize(5 * 28, 4 * 28), pSelector->GetSize(&dc));
    // The menu is never laid out here, so the control gets its place by hand, with the grid's
    // corner at (10, 10).
    pSelector->SetRect(CRect(10, 10, 10 + 5 * 28, 10 + 4 * 28));

    codes.clear();
    // The point is (69, 15), which is 59 and 5 pixels from the corner. 59 / 28 gives column index
    // 2 and 5 / 28 row index 0. A selection counts cells including the one under the pointer,
    // hence 3 by 1. The next move stays in that cell.
    pSelector->OnMouseMove(CPoint(10 + 2 * 28 + 3, 10 + 5));
    EXPECT_EQ(CSize(3, 1), pSelector->GetSelection());
    pSelector->OnMouseMove(CPoint(10 + 2 * 28 + 4, 10 + 6));
    EXPECT_EQ(1u, codes.size()) << "notified only when the selection changes";
    EXPECT_EQ((UINT)QKV_SELECTOR_SELCHANGE, codes[0]);
    pSelector->OnMouseMove(CPoint(500, 500));
    EXPECT_EQ(CSize(5, 4), pSelector->GetSelection()) << "no more than the grid";
    // The button is released outside the grid, yet the choice is 5 by 4: it is taken from the
    // current selection, not worked out from this point.
    pSelector->OnLButtonUp(CPoint(0, 0));
    EXPECT_EQ(CSize(5, 4), pSelector->GetChosen());

    // Drawn: cells inside the selection in the highlight colour.
    pSelector->OnMouseMove(CPoint(10 + 28 + 3, 10 + 28 + 3));
    wndtest::Dib dib(200, 150);
    pSelector->Draw(&dib.dc);
    EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), dib.Pixel(10 + 28 + 10, 10 + 28 + 10));
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), dib.Pixel(10 + 2 * 28 + 10, 10 + 10));
    pMenu->InternalRelease();
}

TEST(StockSelector, DraggingPastTheEdgeGrowsTheGridUpToItsMaximum)
{
    CTestSite site;
    ASSERT_TRUE(site.CreateSite(CRect(0, 0, 600, 500)));
    CQKVToolBar* pBar = site.m_pCommandBars->AddToolBar(_T("Grid"), qkvBarTop);
    ASSERT_TRUE(pBar && pBar->GetSafeHwnd());
    CQKVControlSelector* pSelector = (CQKVControlSelector*)RUNTIME_CLASS(CQKVControlSelector)->CreateObject();
    pBar->GetControls()->AddControl(pSelector, 4000);
    pSelector->OnCalcDynamicSize(0);
    site.Layout();
    ASSERT_EQ(CSize(5, 4), pSelector->GetGrid());
    // Read after the layout, which gives the control its place. The pointer positions below are
    // all measured from this corner.
    const CPoint ptOrigin = pSelector->GetRect().TopLeft();
    const int n = 28;

    // Two copies of the thread's key state are kept, the present one and one with the high bit of
    // VK_LBUTTON set, which marks the button as down.
    BYTE state[256], held[256];
    ::GetKeyboardState(state);
    memcpy(held, state, sizeof(held));
    held[VK_LBUTTON] = 0x80;
    struct Case
    {
        const char* name;
        CPoint ptCells;   // the pointer, in cells from the grid's corner (plus a few pixels)
        BOOL bButton;
        CSize szGrid, szSelection;
    } cases[] = {
        {"inside: the selection goes", CPoint(2, 1), TRUE, CSize(5, 4), CSize(0, 0)},
        {"without the button nothing grows", CPoint(7, 1), FALSE, CSize(5, 4), CSize(0, 0)},
        {"right of it", CPoint(7, 1), TRUE, CSize(8, 4), CSize(8, 2)},
        {"below it", CPoint(7, 6), TRUE, CSize(8, 7), CSize(8, 7)},
        {"far away: the maximum", CPoint(40, 40), TRUE, CSize(12, 12), CSize(12, 12)},
    };
    for (const Case& c : cases)
    {
        CPoint pt(ptOrigin.x + c.ptCells.x * n + 3, ptOrigin.y + c.ptCells.y * n + 3);
        pBar->ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
        // Starting from 1 by 1 makes a cleared selection of 0 by 0 distinguishable from one that
        // was not touched.
        pSelector->SetSelection(CSize(1, 1));
        pSelector->SetSelected(TRUE);
        ::SetKeyboardState(c.bButton ? held : state);
        // Losing the selected state is what makes the control look at the pointer and the button.
        // The cursor and the key state must therefore be set before this call, and the key state
        // is put back right after it.
        pSelector->SetSelected(FALSE);
        ::SetKeyboardState(state);
        EXPECT_EQ(c.szGrid, pSelector->GetGrid()) << c.name;
        // Without the button just the grid size is checked; the selection in that row of the table
        // is not compared.
        if (c.bButton)
        {
            EXPECT_EQ(c.szSelection, pSelector->GetSelection()) << c.name;
        }
        // The test does not call Layout again, so the new rectangle must come from the growth
        // itself: 8 by 4 cells give 224 by 112 pixels.
        EXPECT_EQ(CSize(c.szGrid.cx * n, c.szGrid.cy * n), pSelector->GetRect().Size()) << "the bar made room: " << c.name;
    }
}

namespace
{
// A view whose selection the test sets directly: it reports one item as selected, or none while
// m_pSelected is null. OnDraw is empty because nothing is drawn.
class CSelectingView : public CView
{
public:
    void OnDraw(CDC*) override {}
    BOOL IsSelected(const CObject* pItem) const override { return pItem == m_pSelected; }
    const CObject* m_pSelected = nullptr;
};
} // namespace

TEST(StockOleItems, TheSelectedItemsVerbsFollowThePlaceholderAsASubmenu)
{
    using dm_test::TestVerb;
    CStockFrame* pFrame = new CStockFrame();
    ASSERT_TRUE(pFrame->LoadFrame(IDR_TEST_MENU));
    ASSERT_TRUE(pFrame->InitCommandBars());
    COleDocument doc;
    CSelectingView view;
    doc.AddView(&view);
    // The selected item is found by way of the frame's active view and its document, so the view
    // must be attached to both.
    pFrame->SetActiveView(&view, FALSE);
    const DWORD kOnMenu = OLEVERBATTRIB_ONCONTAINERMENU;
    // The two objects differ in the number of verbs, which decides whether a submenu is made.
    dm_test::CTestOleObject twoVerbs(L"Picture", {{0, L"&Edit", kOnMenu, 0}, {1, L"&Open", kOnMenu, 0}});
    dm_test::CTestOleObject oneVerb(L"Sound", {{0, L"&Play", kOnMenu, 0}});
    COleClientItem* pItem = new COleClientItem;
    doc.AddItem(pItem);

    // The placeholder comes from the menu item of its id and caption.
    CMenu menu;
    // The placeholder's item stands between two ordinary ones, so the test also shows that the
    // submenu goes directly behind it and not at the end of the menu.
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_TEST_NEW, _T("&New"));
    menu.AppendMenu(MF_STRING, QKV_ID_OLE_VERB_FIRST, QKV_OLE_VERBS_CAPTION);
    menu.AppendMenu(MF_STRING, ID_TEST_NEW + 1, _T("&Close"));
    CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(pFrame->GetCommandBars());
    ASSERT_TRUE(pMenu->LoadMenu(&menu));
    CQKVControl* pPlaceholder = pMenu->GetControl(1);
    ASSERT_NE(nullptr, dynamic_cast<CQKVControlOleItems*>(pPlaceholder));

    struct Case
    {
        const char* name;
        IOleObject* pObject;
        BOOL bSelected;
        UINT nState;
        const wchar_t* caption;   // NULL: nothing generated
    } cases[] = {
        {"nothing selected", &twoVerbs, FALSE, COleClientItem::loadedState, NULL},
        {"two verbs", &twoVerbs, TRUE, COleClientItem::loadedState, L"Picture &Object"},
        {"again: the old submenu goes first", &twoVerbs, TRUE, COleClientItem::openState, L"Picture &Object"},
        {"active in place", &twoVerbs, TRUE, COleClientItem::activeState, NULL},
        {"one verb gives no submenu", &oneVerb, TRUE, COleClientItem::loadedState, NULL},
    };
    for (const Case& c : cases)
    {
        pItem->SetOleObject(c.pObject);
        pItem->m_nItemState = c.nState;
        view.m_pSelected = c.bSelected ? pItem : nullptr;
        pPlaceholder->OnCalcDynamicSize(0);
        // Hidden even when nothing is generated, unlike the recent-file placeholder, which then
        // shows disabled.
        EXPECT_FALSE(pPlaceholder->IsVisible()) << c.name;
        // Three controls come from the loaded menu, and the submenu is one more.
        ASSERT_EQ(c.caption ? 4 : 3, pMenu->GetControlCount()) << c.name;
        if (!c.caption)
            continue;
        CQKVControl* pVerbs = pMenu->GetControl(2);
        EXPECT_EQ(qkvControlTypePopup, pVerbs->GetType()) << c.name;
        EXPECT_EQ(CString(_T("OLEMENUPOPUP")), pVerbs->GetParameter());
        EXPECT_EQ(CString(c.caption), pVerbs->GetCaption());
        EXPECT_TRUE(pVerbs->IsTemporary());
        CQKVCommandBar* pVerbBar = pVerbs->GetCommandBar();
        ASSERT_NE(nullptr, pVerbBar);
        ASSERT_EQ(2, pVerbBar->GetControlCount());
        // The verbs' ids count up from QKV_ID_OLE_VERB_FIRST, which is the placeholder's own id
        // too. The first verb therefore cannot be told from the placeholder by id alone.
        EXPECT_EQ(QKV_ID_OLE_VERB_FIRST, pVerbBar->GetControl(0)->GetID());
        EXPECT_EQ(QKV_ID_OLE_VERB_FIRST + 1, pVerbBar->GetControl(1)->GetID());
        EXPECT_EQ(CString(_T("&Open")), pVerbBar->GetControl(1)->GetCaption());
    }

    // In customise mode only the placeholder shows; it goes only into menus.
    pItem->SetOleObject(&twoVerbs);
    pItem->m_nItemState = COleClientItem::loadedState;
    view.m_pSelected = pItem;
    // The submenu is generated first, so that the fall from 4 to 3 controls in customise mode
    // shows its removal.
    pPlaceholder->OnCalcDynamicSize(0);
    ASSERT_EQ(4, pMenu->GetControlCount());
    pFrame->GetCommandBars()->SetCustomizeMode(TRUE);
    pPlaceholder->OnCalcDynamicSize(0);
    EXPECT_EQ(3, pMenu->GetControlCount());
    EXPECT_TRUE(pPlaceholder->IsVisible());
    pFrame->GetCommandBars()->SetCustomizeMode(FALSE);
    EXPECT_FALSE(pPlaceholder->IsCustomizeDragOverAvail(pFrame->GetCommandBars()->AddToolBar(_T("Bar"), qkvBarTop)));
    EXPECT_TRUE(pPlaceholder->IsCustomizeDragOverAvail(pMenu));

    pMenu->InternalRelease();
    // The view lives on the stack, so the frame must let go of it before the test returns.
    pFrame->SetActiveView(NULL, FALSE);
    doc.RemoveView(&view);
    // The item still refers to twoVerbs, which as a later local is destroyed before doc. Emptying
    // the document here gets rid of the item while that object still exists.
    doc.DeleteContents();
    pFrame->DestroyWindow();
}
