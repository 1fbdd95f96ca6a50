// Tooltip context: what the relay sends the tooltip window and in which order, styles and the windows they
// make, cancelling, tool records with their extension, and the window-from-point rule.
#include "common/QKVToolTipContext.h"
#include "common/QKVToolTipContextToolTip.h"

#include "common/QKVColorManager.h"

#include "common/QKVImageManager.h"
#include "imagemanager_test_support.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
// Every recording tip appends here in the order its messages arrive. The log is global, so the
// fixture clears it before each test, and a test clears it again before a step whose messages it
// wants to compare alone.
std::vector<std::string> g_log;

// A toolkit tip that writes down the tooltip messages it gets.
class CRecordingTip : public CQKVToolTipContextToolTip
{
public:
    explicit CRecordingTip(CQKVToolTipContext* pContext) : CQKVToolTipContextToolTip(pContext) {}

protected:
    // Logs before calling the base class, so messages that the base sends to the same window while
    // handling this one would follow it in the log. Messages without a case are not logged but are
    // still handled.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The cast is made for every message, but lParam is a TOOLINFO only in the add, delete and
        // update-text cases, so only those may dereference it.
        const TOOLINFO* pTI = (const TOOLINFO*)lParam;
        switch (message)
        {
        case WM_SETFONT: g_log.push_back("font"); break;
        case TTM_SETMAXTIPWIDTH: g_log.push_back("maxwidth"); break;
        case TTM_SETMARGIN: g_log.push_back("margin"); break;
        // The number is the TTDT_ code: 1 is reshow, 2 is autopop and 3 is initial.
        case TTM_SETDELAYTIME: g_log.push_back("delay" + std::to_string(wParam)); break;
        case TTM_SETTIPBKCOLOR: g_log.push_back("bkcolor"); break;
        case TTM_SETTIPTEXTCOLOR: g_log.push_back("textcolor"); break;
        case TTM_ACTIVATE: g_log.push_back(wParam ? "activate" : "deactivate"); break;
        case TTM_ADDTOOL: g_log.push_back("add" + std::to_string(pTI->uId)); break;
        case TTM_DELTOOL: g_log.push_back("del" + std::to_string(pTI->uId)); break;
        case TTM_UPDATETIPTEXT:
            g_log.push_back("text" + std::to_string(pTI->uId) + ":" + CStringA(pTI->lpszText).GetString());
            break;
        case TTM_SETTITLE:
            // The number is the icon code, so TTI_WARNING gives "title2". A null title is logged
            // as "null" to tell it from an empty string.
            g_log.push_back("title" + std::to_string(wParam) + ":" +
                            (lParam ? CStringA((LPCTSTR)lParam).GetString() : "null"));
            break;
        case QKV_TTM_SETIMAGE: g_log.push_back(lParam ? "image" : "noimage"); break;
        case TTM_RELAYEVENT: g_log.push_back("relay"); break;
        }
        return CQKVToolTipContextToolTip::WindowProc(message, wParam, lParam);
    }
};

class CRecordingContext : public CQKVToolTipContext
{
public:
    // While TRUE, each style gets the recording tip, because the style is not looked at. FALSE
    // leaves the choice of class to the base context, which the tests of real tooltip windows
    // need.
    BOOL bRecord = TRUE;
    CWnd* CreateToolTip(CWnd* pOwner) override
    {
        return bRecord ? new CRecordingTip(this) : CQKVToolTipContext::CreateToolTip(pOwner);
    }
};

// A window whose tools are a table; each hit fills the record as the toolkit's hosts do.
class CToolHost : public CWnd
{
public:
    // The member order matters, because SetUp fills the table with brace lists. The rectangle is
    // in client coordinates of the host.
    struct Tool
    {
        UINT_PTR nID;
        CRect rc;
        CString strText, strTitle, strDescription;
        UINT uFlags;
    };
    std::vector<Tool> tools;
    CQKVImageManager* pImages = NULL;
    CRect rcExclude = CRect(0, 0, 0, 0);
    // One entry per hit test, misses included, paired by index with recordParams.
    std::vector<size_t> recordSizes;
    std::vector<LPARAM> recordParams;

    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override
    {
        // Both values are taken before the record is filled, so they show what the context passed
        // in. The method must be const to override the base one, hence the cast; the hosts
        // themselves are not const objects.
        const_cast<CToolHost*>(this)->recordSizes.push_back(pTI->cbSize);
        const_cast<CToolHost*>(this)->recordParams.push_back(pTI->lParam);
        // The first matching entry wins. PtInRect leaves out the right and bottom edges, so x =
        // 100 belongs to the second tool of the fixture and not to the first.
        for (const Tool& tool : tools)
        {
            if (!tool.rc.PtInRect(point))
                continue;
            CQKVToolTipContext::InitToolInfoEx(pTI, m_hWnd, tool.rc, tool.nID, tool.strText, tool.strTitle,
                                               tool.strDescription, pImages);
            // Added after the fill and with OR, so flags that InitToolInfoEx has set are kept.
            pTI->uFlags |= tool.uFlags;
            // A record without an extension yields null here, and then there is nowhere to put the
            // rectangle.
            if (QKV_TOOLTIP_EXTENSION* pExt = CQKVToolTipContext::GetToolInfoExtension(pTI))
                pExt->rcExclude = rcExclude;
            return (INT_PTR)tool.nID;
        }
        // -1 is the MFC answer for "no tool at this point".
        return -1;
    }
};

// Joins a shown host window with two tools side by side and a context that makes recording tips. A
// test drives it with MoveTo and then compares g_log with the expected messages.
class ToolTipContextTest : public ::testing::Test
{
protected:
    CToolHost host;
    CRecordingContext context;

    void SetUp() override
    {
        g_log.clear();
        ASSERT_TRUE(wndtest::CreateShownPopup(&host, CRect(100, 100, 400, 200)));
        // The tools cover x from 0 to 199 of a popup 300 wide, so a move to x = 250 finds no tool.
        // TTF_ALWAYSTIP lets them tip although the host is never activated.
        host.tools = {{1, CRect(0, 0, 100, 100), _T("One"), _T(""), _T(""), TTF_ALWAYSTIP},
                      {2, CRect(100, 0, 200, 100), _T("Two"), _T(""), _T(""), TTF_ALWAYSTIP}};
        context.SetStyle(qkvToolTipClassic);
    }
    void TearDown() override
    {
        context.SetStyle(qkvToolTipStandard);   // drops the tip before its owner goes
        host.DestroyWindow();
    }
    // Moves the mouse to a point of the host and relays a mouse move.
    void MoveTo(int x, int y, UINT message = WM_MOUSEMOVE)
    {
        // The point is given both as the real cursor position and in lParam, so the two sources
        // agree whichever one is read.
        CPoint pt(x, y);
        host.ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
        context.FilterToolTipMessage(&host, message, 0, MAKELPARAM(x, y));
    }
    // Builds the same type as g_log, so one EXPECT_EQ compares the number, order and text of the
    // entries.
    std::vector<std::string> Log(std::initializer_list<const char*> entries)
    {
        return std::vector<std::string>(entries.begin(), entries.end());
    }
};
} // namespace

TEST_F(ToolTipContextTest, RegistersEachNewToolAndDropsThePreviousOneAfterRelaying)
{
    // Only this delay is set, so just one "delay" entry is expected when the window is made.
    context.SetDelayTime(TTDT_INITIAL, 300);
    MoveTo(10, 10);
    // The first move makes the window: its settings come first, then the tool is added, the title
    // is cleared because the tool has none, and the relay comes last.
    EXPECT_EQ(g_log, Log({"font", "maxwidth", "margin", "delay3", "deactivate", "add1", "title0:null", "activate",
                          "relay"}));

    g_log.clear();
    MoveTo(20, 20);   // same tool, same rectangle: only relayed
    EXPECT_EQ(g_log, Log({"relay"}));

    g_log.clear();
    MoveTo(150, 10);
    // The new tool is added before the old one is deleted, so the window has a registered tool
    // throughout the switch.
    EXPECT_EQ(g_log, Log({"add2", "title0:null", "activate", "relay", "del1"}));

    g_log.clear();
    MoveTo(250, 10);   // no tool
    // Leaving the tools hides the tip first; the old registration again goes only after the relay.
    EXPECT_EQ(g_log, Log({"deactivate", "relay", "del2"}));

    g_log.clear();
    MoveTo(260, 10);   // still none: nothing to say
    EXPECT_TRUE(g_log.empty());

    // The same tool with a new rectangle is registered again, the old registration first removed.
    MoveTo(150, 10);
    g_log.clear();
    // Only the right edge moves, from 200 to 210, and the next point still lies inside, so the
    // rectangle is the sole reason to register again. Here the deletion must come first, since
    // both registrations have the same window and ID.
    host.tools[1].rc = CRect(100, 0, 210, 100);
    MoveTo(150, 20);
    EXPECT_EQ(g_log, Log({"del2", "add2", "title0:null", "activate", "relay"}));
}

TEST_F(ToolTipContextTest, ANewWindowGetsTheColoursAndEveryDelaySet)
{
    context.SetTipBkColor(RGB(1, 2, 3));
    context.SetTipTextColor(RGB(4, 5, 6));
    context.SetDelayTime(TTDT_AUTOPOP, 9000);
    context.SetDelayTime(TTDT_INITIAL, 300);
    context.SetDelayTime(TTDT_RESHOW, 50);
    MoveTo(10, 10);
    // Takes at most nine entries. With a shorter log the comparison fails instead of the iterator
    // running past the end.
    std::vector<std::string> head(g_log.begin(), g_log.begin() + std::min<size_t>(g_log.size(), 9));
    // The delays are expected as reshow, initial, autopop, which is not the order in which they
    // were set above.
    EXPECT_EQ(head, Log({"font", "maxwidth", "margin", "bkcolor", "textcolor", "delay1", "delay3", "delay2",
                         "deactivate"}));
}

// The host is never activated here: a tool that does not always tip is registered but stays hidden,
// and a tip on show is put away by the next move. Moves with a mouse button down (a drag) leave the tip
// alone.
TEST_F(ToolTipContextTest, AnInactiveHostShowsOnlyToolsThatAlwaysTipAndADragShowsNothing)
{
    // Without TTF_ALWAYSTIP the tool depends on the host being active, so "activate" is absent
    // from the log below while "add1" and "relay" remain.
    host.tools[0].uFlags = 0;
    MoveTo(10, 10);
    EXPECT_EQ(g_log, Log({"font", "maxwidth", "margin", "deactivate", "add1", "title0:null", "relay"}));

    CQKVToolTipContextToolTip* pTip = dynamic_cast<CQKVToolTipContextToolTip*>(context.GetToolTip());
    ASSERT_NE(pTip, nullptr);
    // The context would not show this tip, so the test activates and shows it by hand. The log is
    // cleared afterwards to drop the entries this causes.
    pTip->SendMessage(TTM_ACTIVATE, TRUE);
    pTip->ShowTool(pTip->GetTool(0));
    ASSERT_TRUE(pTip->IsWindowVisible());
    g_log.clear();
    MoveTo(150, 10);
    // Tool 2 always tips, yet it is not added: a move that finds a visible tip on an inactive host
    // only puts the tip away.
    EXPECT_EQ(g_log, Log({"deactivate"}));
    EXPECT_FALSE(pTip->IsWindowVisible());

    g_log.clear();
    {
        // The left button counts as pressed until the end of this block. Both the move and the
        // button release inside it must log nothing.
        wndtest::CKeyStateScope button({VK_LBUTTON});
        MoveTo(150, 10);
        MoveTo(160, 10, WM_LBUTTONUP);
    }
    EXPECT_TRUE(g_log.empty());
    MoveTo(150, 10);
    // "del1" shows that tool 1 stayed registered through the hidden tip and the drag; only this
    // move replaces it.
    EXPECT_EQ(g_log, Log({"add2", "title0:null", "activate", "relay", "del1"}));
}

TEST_F(ToolTipContextTest, TitleDescriptionAndImageGoBeforeActivation)
{
    CQKVImageManager images;
    HBITMAP hRed = imgtest::SolidBitmap32(16, 16, 0xFFFF0000);
    // The image ID is the base given to ShowImage plus the tool ID: 100 + 1 = 101.
    ASSERT_TRUE(images.SetIconFromHandle(CQKVImageManagerIconHandle(hRed), 101, 16, 16));
    ::DeleteObject(hRed);
    host.pImages = &images;
    host.tools[0].strTitle = _T("Bold title");
    host.tools[0].strDescription = _T("Longer description");
    host.tools[1].strTitle = _T("Same");
    host.tools[1].strDescription = _T("Same");
    context.ShowTitleAndDescription(TRUE, TTI_WARNING);
    context.ShowImage(TRUE, 100, 16);

    MoveTo(10, 10);
    // Looks at the last six entries only, skipping the settings sent when the window was made.
    std::vector<std::string> tail(g_log.end() - 6, g_log.end());
    // The tool is added with its plain text first; "text1" then replaces that with the
    // description, while the title goes separately with its icon.
    EXPECT_EQ(tail, Log({"add1", "title2:Bold title", "text1:Longer description", "image", "activate", "relay"}));
    CQKVToolTipContextToolTip* pTip = dynamic_cast<CQKVToolTipContextToolTip*>(context.GetToolTip());
    ASSERT_NE(pTip, nullptr);
    EXPECT_EQ(pTip->GetImage(), images.GetImage(101, 16));
    EXPECT_EQ(pTip->GetTool(0)->strText, _T("Longer description"));

    // A description equal to its title makes a plain tip; tool 2 has no image (id 102).
    g_log.clear();
    MoveTo(150, 10);
    // "title0:null" and "noimage" are needed because the same window still holds the title and
    // image of tool 1.
    EXPECT_EQ(g_log, Log({"add2", "title0:null", "noimage", "activate", "relay", "del1"}));

    // The records carried the extension in full: 64-bit pointers are not cut to 32 bits.
    ASSERT_FALSE(host.recordSizes.empty());
    EXPECT_EQ(host.recordSizes.back(), (size_t)TTTOOLINFO_V2_SIZE);
    EXPECT_GT((ULONGLONG)host.recordParams.back(), 0ull);
}

TEST_F(ToolTipContextTest, AmpersandsGoUnlessTheTipKeepsPrefixes)
{
    host.tools[0].strText = _T("Save && &Close");
    // The first argument names the bits to remove and the second the bits to add.
    context.ModifyToolTipStyle(TTS_NOPREFIX, 0);
    MoveTo(10, 10);
    CQKVToolTipContextToolTip* pTip = dynamic_cast<CQKVToolTipContextToolTip*>(context.GetToolTip());
    ASSERT_NE(pTip, nullptr);
    ASSERT_EQ(pTip->GetToolCount(), 1);
    // A doubled ampersand becomes one and a single one disappears, so "Save && &Close" turns into
    // "Save & Close".
    EXPECT_EQ(pTip->GetTool(0)->strText, _T("Save & Close"));

    context.ModifyToolTipStyle(0, TTS_NOPREFIX);
    MoveTo(12, 12);   // the same tool again, registered with the new window
    // The style change has dropped the old tip, so the earlier pointer must not be used and is
    // fetched again.
    pTip = dynamic_cast<CQKVToolTipContextToolTip*>(context.GetToolTip());
    ASSERT_NE(pTip, nullptr);
    ASSERT_EQ(pTip->GetToolCount(), 1);
    EXPECT_EQ(pTip->GetTool(0)->strText, _T("Save && &Close"));
}

TEST_F(ToolTipContextTest, KeysAndButtonPressesCancelTheTip)
{
    MoveTo(10, 10);
    const UINT cancelling[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_RBUTTONDBLCLK,
                               WM_MBUTTONDOWN, WM_NCLBUTTONDOWN, WM_NCRBUTTONDBLCLK};
    for (UINT message : cancelling)
    {
        g_log.clear();
        context.FilterToolTipMessage(&host, message, 0, 0);
        // Each cancelling message logs its own "deactivate", even though the one before has
        // already hidden the tip.
        EXPECT_EQ(g_log, Log({"deactivate"})) << std::hex << message;
    }
    g_log.clear();
    // A message that is neither input nor a mouse move leaves the tip alone.
    context.FilterToolTipMessage(&host, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ToolTipContextTest, StyleChangesRecreateTheTooltipWindow)
{
    context.bRecord = FALSE;
    struct
    {
        int nStyle;
        // A reference, because type_info objects cannot be copied; they live as long as the
        // program.
        const std::type_info& type;
        DWORD dwBits;   // of the toolkit's bits
    } cases[] = {
        {qkvToolTipStandard, typeid(CQKVToolTipContext::CStandardToolTip), 0},
        {qkvToolTipBalloon, typeid(CQKVToolTipContext::CStandardToolTip), 0},
        {qkvToolTipClassic, typeid(CQKVToolTipContextToolTip), QKV_TTS_BTNFACEBORDER | QKV_TTS_NOSHADOW},
        {qkvToolTipRichText, typeid(CQKVToolTipContext::CRichEditToolTip), 0},
        {qkvToolTipLuna, typeid(CQKVToolTipContext::CLunaToolTip), 0},
        {qkvToolTipOffice2007, typeid(CQKVToolTipContextToolTip), QKV_TTS_OFFICE2007},
        {qkvToolTipHTML, typeid(CQKVToolTipContext::CHTMLToolTip), 0},
        {qkvToolTipMarkup, typeid(CQKVToolTipContext::CMarkupToolTip), 0},
    };
    for (const auto& c : cases)
    {
        context.SetStyle(c.nStyle);
        EXPECT_EQ(context.GetStyle(), c.nStyle);
        // Setting the style only drops the window. The next relayed move over a tool makes the new
        // one.
        EXPECT_EQ(context.GetToolTip(), nullptr) << c.nStyle;
        MoveTo(10 + c.nStyle, 10);
        CWnd* pTip = context.GetToolTip();
        ASSERT_NE(pTip, nullptr) << c.nStyle;
        // Compares the exact dynamic type, so a class derived from the expected one would fail.
        EXPECT_TRUE(typeid(*pTip) == c.type) << c.nStyle;
        EXPECT_TRUE(::IsWindow(pTip->m_hWnd)) << c.nStyle;
        EXPECT_EQ(context.GetToolTipStyle() & 0x7000, c.dwBits) << c.nStyle;
        // Standard and balloon tips share one class, so the TTS_BALLOON bit of the real window is
        // what tells them apart.
        EXPECT_EQ(pTip->GetStyle() & (0x7000 | TTS_BALLOON),
                  c.dwBits | (c.nStyle == qkvToolTipBalloon ? TTS_BALLOON : 0)) << c.nStyle;
    }

    // Bits that do not change keep the window; new bits drop it.
    CWnd* pTip = context.GetToolTip();
    context.ModifyToolTipStyle(0, TTS_NOPREFIX);
    EXPECT_EQ(context.GetToolTip(), pTip);
    context.ModifyToolTipStyle(0, QKV_TTS_NOSHADOW);
    EXPECT_EQ(context.GetToolTip(), nullptr);
}

TEST_F(ToolTipContextTest, BalloonsNeedCommonControlsOfVersion580)
{
    context.SetStyle(qkvToolTipStandard);
    // The major version is in the high word and the minor one in the low word: 0x4F is 79 and 0x50
    // is 80.
    context.SetComCtlVersion(0x0005004F);   // 5.79
    EXPECT_FALSE(context.IsBalloonStyleSupported());
    context.SetStyle(qkvToolTipBalloon);
    // The refused style leaves the earlier one in place.
    EXPECT_EQ(context.GetStyle(), qkvToolTipStandard);

    context.SetComCtlVersion(0x00050050);
    context.SetStyle(qkvToolTipBalloon);
    EXPECT_EQ(context.GetStyle(), qkvToolTipBalloon);
}

TEST_F(ToolTipContextTest, OldCommonControlsGetNoTitleInTheStandardStyle)
{
    context.SetStyle(qkvToolTipStandard);
    context.bRecord = TRUE;
    context.SetComCtlVersion(0x0005004F);
    // The standard style is recorded through the toolkit tip; what matters is what it is sent.
    MoveTo(10, 10);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("title0:null")), 0);
    context.SetComCtlVersion(0x00050051);
    MoveTo(150, 10);
    // The log was not cleared and held no title before, so the single entry comes from this second
    // move, made with version 5.81.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("title0:null")), 1);
}

TEST_F(ToolTipContextTest, TheSystemTooltipKeepsOneToolRegistered)
{
    context.bRecord = FALSE;
    context.SetStyle(qkvToolTipStandard);
    MoveTo(10, 10);
    CWnd* pTip = context.GetToolTip();
    ASSERT_NE(pTip, nullptr);
    EXPECT_EQ(pTip->SendMessage(TTM_GETTOOLCOUNT), 1);
    TOOLINFO ti = {};
    // The control finds a tool by window and ID, so those two fields and the size are enough for
    // the query. Later only the ID has to change.
    ti.cbSize = TTTOOLINFO_V1_SIZE;
    ti.hwnd = host.m_hWnd;
    ti.uId = 1;
    EXPECT_TRUE(pTip->SendMessage(TTM_GETTOOLINFO, 0, (LPARAM)&ti));
    MoveTo(150, 10);
    EXPECT_EQ(pTip->SendMessage(TTM_GETTOOLCOUNT), 1);
    ti.uId = 2;
    EXPECT_TRUE(pTip->SendMessage(TTM_GETTOOLINFO, 0, (LPARAM)&ti));
    MoveTo(250, 10);
    EXPECT_EQ(pTip->SendMessage(TTM_GETTOOLCOUNT), 0);
}

TEST_F(ToolTipContextTest, ANewOwnerGetsANewWindow)
{
    MoveTo(10, 10);
    // Keeps the handle and not the object pointer, since the window is expected to be gone when it
    // is checked again.
    HWND hWndFirst = context.GetToolTip()->m_hWnd;
    EXPECT_EQ(::GetWindow(hWndFirst, GW_OWNER), host.m_hWnd);

    CToolHost other;
    ASSERT_TRUE(wndtest::CreateShownPopup(&other, CRect(100, 300, 400, 400)));
    // Same IDs and rectangles as the first host, so only the owner differs.
    other.tools = host.tools;
    CPoint pt(10, 10);
    other.ClientToScreen(&pt);
    ::SetCursorPos(pt.x, pt.y);
    g_log.clear();
    context.FilterToolTipMessage(&other, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(::IsWindow(hWndFirst));
    ASSERT_TRUE(::IsWindow(context.GetToolTip()->m_hWnd));
    EXPECT_EQ(::GetWindow(context.GetToolTip()->m_hWnd, GW_OWNER), other.m_hWnd);
    // The new window knew no tool, so none is deleted from it.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("del1")), 0);
    // The tip must go before its owner, and the owner is a local that is destroyed before TearDown
    // runs.
    context.SetStyle(qkvToolTipStandard);
    other.DestroyWindow();
}

TEST(ToolTipContextColours, UnsetColoursComeFromTheColourManagerAndTheOffice2007Look)
{
    CQKVToolTipContext context;
    EXPECT_EQ(QKVGetColorManager()->GetColor(COLOR_INFOBK), context.GetTipBkColor());
    EXPECT_EQ(QKVGetColorManager()->GetColor(COLOR_INFOTEXT), context.GetTipTextColor());
    // This look replaces only the text colour; the background still comes from the colour manager.
    // Colours set explicitly win over both.
    context.SetStyle(qkvToolTipOffice2007);
    EXPECT_EQ(RGB(0x4C, 0x4C, 0x4C), context.GetTipTextColor());
    EXPECT_EQ(QKVGetColorManager()->GetColor(COLOR_INFOBK), context.GetTipBkColor());
    context.SetTipTextColor(RGB(1, 2, 3));
    context.SetTipBkColor(RGB(4, 5, 6));
    EXPECT_EQ(RGB(1, 2, 3), context.GetTipTextColor());
    EXPECT_EQ(RGB(4, 5, 6), context.GetTipBkColor());
}

TEST(ToolTipContextRecords, InitToolInfoFillsOnlyRecordsLargeEnough)
{
    TOOLINFO ti = {};
    // One byte too small, so the record must stay untouched. A null record must likewise be
    // accepted without effect.
    ti.cbSize = TTTOOLINFO_V1_SIZE - 1;
    CQKVToolTipContext::InitToolInfo(&ti, (HWND)0x10, CRect(1, 2, 3, 4), 7, _T("tip"));
    EXPECT_EQ(ti.lpszText, nullptr);
    CQKVToolTipContext::InitToolInfo(NULL, (HWND)0x10, CRect(1, 2, 3, 4), 7, _T("tip"));

    ti.cbSize = TTTOOLINFO_V1_SIZE;
    CQKVToolTipContext::InitToolInfo(&ti, (HWND)0x10, CRect(1, 2, 3, 4), 7, _T("tip"));
    EXPECT_EQ(ti.hwnd, (HWND)0x10);
    EXPECT_EQ(ti.uId, 7u);
    EXPECT_EQ(CRect(ti.rect), CRect(1, 2, 3, 4));
    ASSERT_NE(ti.lpszText, nullptr);
    EXPECT_STREQ(ti.lpszText, L"tip");
    // The text is a heap copy that belongs to whoever holds the record and is released with free.
    free(ti.lpszText);
    EXPECT_EQ(CQKVToolTipContext::GetToolInfoExtension(&ti), nullptr);
}

TEST(ToolTipContextRecords, TheExtensionGetsTitleAndDescriptionOnlyTogether)
{
    CQKVImageManager images;
    struct
    {
        const TCHAR* title;
        const TCHAR* description;
        bool bCopied;
    } cases[] = {{_T("T"), _T("D"), true}, {_T(""), _T("D"), false}, {_T("T"), _T(""), false}};
    for (const auto& c : cases)
    {
        // Starts zeroed in each round, so a non-null string can only come from the call under
        // test.
        QKV_TOOLTIP_EXTENSION ext = {};
        TOOLINFO ti = {};
        ti.cbSize = TTTOOLINFO_V2_SIZE;
        ti.lParam = (LPARAM)&ext;
        CQKVToolTipContext::InitToolInfoEx(&ti, NULL, CRect(), 1, _T("tip"), c.title, c.description, &images);
        EXPECT_EQ(CQKVToolTipContext::GetToolInfoExtension(&ti), &ext);
        // The image manager is stored in every case, also when title and description are left out.
        EXPECT_EQ(ext.pImageManager, &images);
        EXPECT_EQ(ext.lpszTitle != NULL, c.bCopied);
        EXPECT_EQ(ext.lpszDescription != NULL, c.bCopied);
        if (c.bCopied)
        {
            EXPECT_STREQ(ext.lpszTitle, c.title);
            EXPECT_STREQ(ext.lpszDescription, c.description);
        }
        // In the rounds where nothing was copied these pointers are null, which free accepts.
        free(ext.lpszTitle);
        free(ext.lpszDescription);
        free(ti.lpszText);
    }
}

namespace
{
// A child that lets its parent own its tips when asked.
class CChildWnd : public CWnd
{
public:
    BOOL bParentOwns = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Answered here without the base class. A nonzero result hands the tips to the parent.
        if (message == QKV_WM_TOOLTIP_PARENTOWNS)
            return bParentOwns ? 1 : 0;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST(ToolTipContextWindows, AChildCanHandItsTipsToItsParent)
{
    CWnd parent;
    ASSERT_TRUE(wndtest::CreateShownPopup(&parent, CRect(500, 500, 700, 600)));
    CChildWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), _T("child"), WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60),
                               &parent, 1));
    // The child covers (10, 10) to (60, 60) of the parent, so this point lies over both windows
    // and only the child's answer decides between them.
    CPoint pt(20, 20);
    parent.ClientToScreen(&pt);
    EXPECT_EQ(CQKVToolTipContext::WindowFromPoint(pt), child.m_hWnd);
    child.bParentOwns = TRUE;
    EXPECT_EQ(CQKVToolTipContext::WindowFromPoint(pt), parent.m_hWnd);
    // Destroying the parent window takes the child window with it, while both C++ objects still
    // exist.
    parent.DestroyWindow();
}
