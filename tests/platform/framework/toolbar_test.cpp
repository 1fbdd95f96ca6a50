// CToolBar from a toolbar resource (buttons, sizes, image strip), its layout for the frame, its buttons updated
// through the frame's handlers and its tooltips; a rebar band holding it.
#include "shell_support.h"

#include <framework/ReBar.h>
#include <framework/ToolBar.h>

#include <gtest/gtest.h>
#include <test_toolbar.h>

using namespace shelltest;

namespace
{
class ToolBarTest : public SdiFixture
{
};

TEST_F(ToolBarTest, LoadsButtonsSizesAndImagesFromItsResource)
{
    CToolBar bar;
    ASSERT_TRUE(bar.Create(m_pFrame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
    EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_TOOLBAR);
    ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
    EXPECT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.GetItemID(0), (UINT)ID_TEST_TOOL_NEW);
    EXPECT_EQ(bar.GetItemID(1), (UINT)ID_SEPARATOR);
    EXPECT_EQ(bar.GetItemID(2), (UINT)ID_TEST_TOOL_OPEN);
    EXPECT_EQ(bar.CommandToIndex(ID_TEST_TOOL_OPEN), 2);
    EXPECT_EQ(bar.m_sizeImage, CSize(16, 15));
    EXPECT_EQ(bar.m_sizeButton, CSize(23, 22));
    UINT nID, nStyle;
    int iImage;
    bar.GetButtonInfo(2, nID, nStyle, iImage);
    EXPECT_EQ(iImage, 1);   // the second image: separators take none
    ASSERT_NE(bar.m_hbmImageWell, nullptr);
    BITMAP bm = {};
    ::GetObject(bar.m_hbmImageWell, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 15);

    // The same buttons in the other layout read alike.
    for (UINT nID : {IDR_TEST_TOOLBAR, IDR_TEST_TOOLBAR_WORD}) {
        CSize sizeImage;
        CUIntArray ids;
        ASSERT_TRUE(AfxReadToolBarResource(MAKEINTRESOURCE(nID), sizeImage, ids)) << nID;
        EXPECT_EQ(sizeImage, CSize(16, 15));
        ASSERT_EQ(ids.GetSize(), 3);
        EXPECT_EQ(ids[0], (UINT)ID_TEST_TOOL_NEW);
        EXPECT_EQ(ids[1], 0u);
        EXPECT_EQ(ids[2], (UINT)ID_TEST_TOOL_OPEN);
    }

    // A resource of another version, or none, is refused and leaves the buttons.
    EXPECT_FALSE(bar.LoadToolBar(IDR_TEST_TOOLBAR_BAD));
    EXPECT_FALSE(bar.LoadToolBar(0x7F7F));
    EXPECT_EQ(bar.GetItemID(2), (UINT)ID_TEST_TOOL_OPEN);

    // Laid out along the top as high as its buttons (and borders), stretched over the width.
    CSize size = bar.CalcFixedLayout(TRUE, TRUE);
    EXPECT_EQ(size.cx, 32767);
    CRect rectInside(0, 0, 0, 0);
    bar.CalcInsideRect(rectInside, TRUE);
    CRect rectLast;
    bar.GetItemRect(2, &rectLast);
    EXPECT_EQ(rectLast.Height(), 22);
    EXPECT_EQ(size.cy, rectLast.bottom - rectInside.Height());
    CSize sizeFixed = bar.CalcFixedLayout(FALSE, TRUE);
    EXPECT_EQ(sizeFixed.cx, rectLast.right - rectInside.Width());
    // Vertically the buttons stack.
    CSize sizeVert = bar.CalcDynamicLayout(-1, LM_VERTDOCK);
    EXPECT_GT(sizeVert.cy, sizeVert.cx);
    bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
}

TEST_F(ToolBarTest, ButtonsFollowTheHandlersAndShowTheirTips)
{
    CToolBar bar;
    ASSERT_TRUE(bar.Create(m_pFrame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
    // New has the application's handler; Open, in this test, the application maps too (both stay enabled);
    // the button of a command nobody handles is disabled.
    UINT ids[] = {ID_TEST_TOOL_NEW, ID_SEPARATOR, ID_TEST_VIEWCMD, 32899};
    ASSERT_TRUE(bar.SetButtons(ids, 4));
    bar.OnUpdateCmdUI(m_pFrame, TRUE);
    CToolBarCtrl& ctrl = bar.GetToolBarCtrl();
    EXPECT_TRUE(ctrl.IsButtonEnabled(ID_TEST_TOOL_NEW));
    EXPECT_TRUE(ctrl.IsButtonEnabled(ID_TEST_VIEWCMD));
    EXPECT_FALSE(ctrl.IsButtonEnabled(32899));

    // A click goes to the frame and on to the view.
    bar.SendMessage(WM_COMMAND, ID_TEST_VIEWCMD);
    EXPECT_EQ(m_pView->m_nViewCommands, 1);

    // The tool under a button is its command, with its rectangle.
    CRect rectButton;
    bar.GetItemRect(2, &rectButton);
    TOOLINFO ti = {};
    ti.cbSize = sizeof(ti);
    EXPECT_EQ(bar.OnToolHitTest(rectButton.CenterPoint(), &ti), (INT_PTR)ID_TEST_VIEWCMD);
    EXPECT_EQ(ti.uId, (UINT_PTR)ID_TEST_VIEWCMD);
    EXPECT_EQ(CRect(ti.rect), rectButton);
    EXPECT_EQ(ti.lpszText, LPSTR_TEXTCALLBACK);
    CRect rectSeparator;
    bar.GetItemRect(1, &rectSeparator);
    EXPECT_EQ(bar.OnToolHitTest(rectSeparator.CenterPoint(), NULL), -1);
}

TEST_F(ToolBarTest, ARebarBandCarriesTheToolBar)
{
    CReBar rebar;
    ASSERT_TRUE(rebar.Create(m_pFrame));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&rebar, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0),
                             AFX_IDW_TOOLBAR + 7));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TEST_TOOLBAR));
    ASSERT_TRUE(rebar.AddBar(&bar, _T("Tools")));
    CReBarCtrl& ctrl = rebar.GetReBarCtrl();
    ASSERT_EQ(ctrl.GetBandCount(), 1u);
    EXPECT_EQ(ctrl.IDToIndex(AFX_IDW_TOOLBAR + 7), 0);
    REBARBANDINFO rbbi = {};
    rbbi.cbSize = sizeof(rbbi);
    rbbi.fMask = RBBIM_CHILD;
    ASSERT_TRUE(ctrl.GetBandInfo(0, &rbbi));
    EXPECT_EQ(rbbi.hwndChild, bar.m_hWnd);
    // The rebar takes the frame's top as high as its band (and its border).
    m_pFrame->RecalcLayout();
    EXPECT_EQ(RectInParent(&rebar).Height(), rebar.CalcFixedLayout(TRUE, TRUE).cy);
    EXPECT_GE(RectInParent(&rebar).Height(), (int)ctrl.GetBarHeight());
    EXPECT_GE((int)ctrl.GetBarHeight(), 22);
}
} // namespace
