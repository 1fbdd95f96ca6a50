// Hyperlink label: link colours by state, where the link is, clicks (with and without opening the target),
// the messages for targets the shell cannot open, the background, the tooltip and the cursor.
#include "controls/QKHyperLink.h"

#include "common/QKVColorManager.h"
#include "common/QKVResourceManager.h"
#include "QKVResource.h"
#include "controls_test_support.h"

#include <framework/WinApp.h>

#include <gtest/gtest.h>

#include <shellapi.h>

using wndtest::Dib;

namespace
{
// The parent's message map and Click() both use this id, so a notification sent under another id,
// such as the ID_LINK + 1 of the second link, does not reach OnLinkClicked.
const UINT ID_LINK = 200;

// Records what the application would show.
class CMessageBoxApp : public CWinApp
{
public:
    // Constructing a CWinApp makes it the module's current application, and AfxMessageBox calls
    // that object's DoMessageBox. An instance must therefore exist before the click that is
    // expected to report an error.
    CMessageBoxApp() : CWinApp(_T("HyperLinkTest")) {}
    // Answers IDOK at once without showing a modal box, which would block the test until somebody
    // closed it.
    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) override
    {
        strPrompt = lpszPrompt;
        nLastType = nType;
        nBoxes++;
        return IDOK;
    }
    CString strPrompt;
    UINT nLastType = 0;
    int nBoxes = 0;
};

// Counts the static's click notifications that reach the parent. MFC offers a WM_COMMAND to the
// child control first and goes on to the parent's map only if the child does not consume it, so
// nClicks tells whether the link passed the click on.
class CParentWnd : public CWnd
{
public:
    int nClicks = 0;

protected:
    afx_msg void OnLinkClicked() { nClicks++; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_STN_CLICKED(ID_LINK, OnLinkClicked)
END_MESSAGE_MAP()

class CTestLink : public CQKHyperLink
{
public:
    int nOpened = 0;
    BOOL OpenTarget(LPCTSTR lpszTarget, int nShowCmd, LPCTSTR lpszParams, LPCTSTR lpszDir) override
    {
        // Counted before the base class runs, so an attempt that fails counts as well.
        nOpened++;
        return CQKHyperLink::OpenTarget(lpszTarget, nShowCmd, lpszParams, lpszDir);
    }
};

class HyperLinkTest : public ::testing::Test
{
protected:
    CParentWnd parent;

    void SetUp() override
    {
        ::SetCursorPos(0, 0);   // away from every link, so none turns hot by itself
        // A failed assertion here makes the framework skip the test body, so no test runs without
        // a parent window.
        ASSERT_TRUE(wndtest::CreateShownPopup(&parent, CRect(100, 100, 500, 300)));
    }
    void TearDown() override { parent.DestroyWindow(); }
    // The control is 200 by 20 pixels, so client x runs from 0 to 199: x = 3 is near the left
    // edge, 100 the middle and 195 near the right edge, with y = 10 halfway down. A failed
    // assertion leaves only this helper, not the calling test.
    void Make(CQKHyperLink& link, LPCTSTR lpszText, DWORD dwStyle = SS_LEFT)
    {
        ASSERT_TRUE(link.Create(lpszText, WS_CHILD | WS_VISIBLE | dwStyle, CRect(10, 10, 210, 30), &parent, ID_LINK));
    }
    void CursorAt(CWnd& wnd, int x, int y)
    {
        CPoint pt(x, y);
        wnd.ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
    }
    // The message carries no mouse position, so the link can only judge the click by where the
    // cursor really is. Call CursorAt first.
    void Click(CQKHyperLink& link)
    {
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(ID_LINK, STN_CLICKED), (LPARAM)link.m_hWnd);
    }
    // Counts exact matches only. Blended pixels at the edges of smoothed letters do not count,
    // which is why the tests ask for more than 20 pixels and not for a fixed number.
    static int Count(const Dib& dib, COLORREF clr)
    {
        return dib.Count(0, 0, dib.cx, dib.cy, [clr](COLORREF c) { return c == clr; });
    }
    static void Print(CQKHyperLink& link, Dib& dib)
    {
        link.SendMessage(WM_PRINTCLIENT, (WPARAM)dib.dc.GetSafeHdc(), PRF_CLIENT);
    }
};
} // namespace

TEST_F(HyperLinkTest, TheTextTakesTheColourOfItsState)
{
    CQKHyperLink link;
    Make(link, _T("Visit the site"));
    EXPECT_EQ(link.GetTarget(), CString(_T("Visit the site")));
    // Make() does not pass SS_NOTIFY, so the link adds it itself. Without that style a static
    // control sends its parent no STN_CLICKED.
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    Dib dib(200, 20);

    Print(link, dib);
    EXPECT_GT(Count(dib, RGB(0, 0, 255)), 20);
    link.SetVisitedState(TRUE);
    Print(link, dib);
    // The bitmap still held the blue text of the first print, so a count of zero also shows that
    // printing covers what was there before.
    EXPECT_EQ(Count(dib, RGB(0, 0, 255)), 0);
    EXPECT_GT(Count(dib, RGB(128, 0, 128)), 20);

    // Hot while the cursor is over the text; the timer notices it leave.
    CursorAt(link, 5, 10);
    link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 10));
    // A tick with the cursor still over the text must leave the link hot. The link is also visited
    // by now, so the red below shows that hot takes precedence over visited.
    link.SendMessage(WM_TIMER, CQKHyperLink::TIMERID_HOT);
    EXPECT_TRUE(link.IsHot());
    Print(link, dib);
    EXPECT_GT(Count(dib, RGB(255, 0, 0)), 20);
    // This point is inside the control but to the right of the short left-aligned text, so leaving
    // the text is enough to end the hot state.
    CursorAt(link, 195, 10);
    link.SendMessage(WM_TIMER, CQKHyperLink::TIMERID_HOT);
    EXPECT_FALSE(link.IsHot());

    // The font is the control's own, underlined unless asked otherwise.
    LOGFONT lf;
    ASSERT_TRUE(::GetObject((HFONT)link.SendMessage(WM_GETFONT), sizeof(lf), &lf));
    EXPECT_TRUE(lf.lfUnderline);
    link.SetUnderlined(FALSE);
    // The handle is fetched again because an existing HFONT cannot change its underline; another
    // font has to take its place.
    ASSERT_TRUE(::GetObject((HFONT)link.SendMessage(WM_GETFONT), sizeof(lf), &lf));
    EXPECT_FALSE(lf.lfUnderline);
}

TEST_F(HyperLinkTest, TheLinkIsWhereTheTextIs)
{
    struct
    {
        DWORD dwStyle;
        int x;
        bool bOver;
    } cases[] = {
        {SS_LEFT, 3, true},    {SS_LEFT, 195, false}, {SS_RIGHT, 195, true},
        {SS_RIGHT, 3, false},  {SS_CENTER, 100, true}, {SS_CENTER, 3, false},
        {SS_LEFT | SS_NOPREFIX, 3, true}, {SS_ICON, 195, true},   // not a text: everywhere
    };
    for (const auto& c : cases)
    {
        CQKHyperLink link;
        Make(link, _T("Link"), c.dwStyle);
        CursorAt(link, c.x, 10);
        EXPECT_EQ(link.IsCursorOverLink() != FALSE, c.bOver) << std::hex << c.dwStyle << " " << c.x;
        link.DestroyWindow();
    }
}

TEST_F(HyperLinkTest, OnlyTextLinksColourTheirTextAndPassClicksOn)
{
    for (DWORD dwStyle : {(DWORD)SS_LEFT, (DWORD)SS_ICON})
    {
        CTestLink link;
        Make(link, _T("Link"), dwStyle);
        // With opening switched off a click can still mark the link visited, while nOpened has to
        // stay 0.
        link.EnableShellExecute(FALSE);
        HDC hDC = ::CreateCompatibleDC(NULL);
        ::SetTextColor(hDC, RGB(0, 128, 0));
        // A static sends this message to its parent before painting. The green set above is
        // neither expected result, so it would show up if nobody chose a colour.
        parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)link.m_hWnd);
        // Other controls keep what the parent's default gives.
        EXPECT_EQ(::GetTextColor(hDC), dwStyle == SS_LEFT ? RGB(0, 0, 255) : ::GetSysColor(COLOR_WINDOWTEXT));
        ::DeleteDC(hDC);

        // A click away from the text of a text link does nothing; on it, it marks the link visited.
        parent.nClicks = 0;
        CursorAt(link, 195, 10);
        Click(link);
        // x = 195 is past the text of the SS_LEFT link, which stays unvisited, but the SS_ICON
        // link counts as link everywhere and is visited after this first click.
        EXPECT_EQ(link.IsVisited() != FALSE, dwStyle == SS_ICON);
        CursorAt(link, 3, 10);
        Click(link);
        EXPECT_TRUE(link.IsVisited());
        EXPECT_EQ(link.nOpened, 0);
        // The text link passes on both clicks, even the one beside its text, giving 2. The icon
        // link consumes both, giving 0.
        EXPECT_EQ(parent.nClicks, dwStyle == SS_LEFT ? 2 : 0);
        link.DestroyWindow();
    }
}

TEST_F(HyperLinkTest, ATargetTheShellCannotOpenIsReported)
{
    CMessageBoxApp app;
    CTestLink link;
    Make(link, _T("Missing"));
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    // GetTempPathW returns a path ending in a backslash, so the name can be appended directly. The
    // folder exists and only the file is missing, hence the message about the file and not the one
    // about the path.
    CString strMissing = CString(szTemp) + _T("qk_no_such_file.qkvtest");
    link.SetTarget(strMissing);
    CursorAt(link, 3, 10);
    Click(link);
    EXPECT_EQ(link.nOpened, 1);
    EXPECT_FALSE(link.IsVisited());
    EXPECT_EQ(app.nBoxes, 1);
    EXPECT_EQ(app.strPrompt, CString(_T("The specified file was not found.")));
    EXPECT_TRUE(app.nLastType & MB_ICONEXCLAMATION);
}

TEST(HyperLinkErrors, EveryShellResultHasItsMessage)
{
    struct
    {
        // ShellExecute reports failure with values up to 32. 99 lies outside that range and
        // reaches the fallback text, which must contain the number itself.
        int nCode;
        const TCHAR* text;
    } cases[] = {
        {0, _T("The operating system is out of memory or resources.")},
        {SE_ERR_FNF, _T("The specified file was not found.")},
        {SE_ERR_PNF, _T("The specified path was not found.")},
        {SE_ERR_ACCESSDENIED, _T("The operating system denied access to the specified file.")},
        {SE_ERR_OOM, _T("There was not enough memory to complete the operation.")},
        {ERROR_BAD_FORMAT, _T("The .exe file is invalid (non-Win32\u00AE .exe or error in .exe image).")},
        {SE_ERR_SHARE, _T("A sharing violation occurred.")},
        {SE_ERR_ASSOCINCOMPLETE, _T("The file name association is incomplete or invalid.")},
        {SE_ERR_DDETIMEOUT, _T("The DDE transaction could not be completed because the request timed out.")},
        {SE_ERR_DDEFAIL, _T("The DDE transaction failed.")},
        {SE_ERR_DDEBUSY,
         _T("The DDE transaction could not be completed because other DDE transactions were being processed.")},
        {SE_ERR_NOASSOC, _T("There is no application associated with the given file name extension.")},
        {SE_ERR_DLLNOTFOUND, _T("The specified dynamic-link library was not found.")},
        {99, _T("An unknown error number 99 occured.")},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CQKHyperLink::GetOpenErrorText(c.nCode), c.text) << c.nCode;
}

TEST_F(HyperLinkTest, WithoutABackgroundColourItPaintsLikeAStatic)
{
    CQKHyperLink link;
    Make(link, _T("Link"));
    CStatic plain;
    ASSERT_TRUE(plain.Create(_T("Plain"), WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 50, 210, 70), &parent, 201));
    // Both windows have to handle their pending paint messages before their pictures are captured.
    wndtest::Pump(100);
    Dib dibLink(200, 20), dibPlain(200, 20);
    wndtest::CaptureWindow(link.m_hWnd, dibLink);
    wndtest::CaptureWindow(plain.m_hWnd, dibPlain);
    // x = 190 is to the right of both short texts, so this compares background with background.
    EXPECT_EQ(dibLink.Pixel(190, 10), dibPlain.Pixel(190, 10));
    EXPECT_EQ(link.GetBackgroundColor(), QKVGetColorManager()->GetColor(COLOR_BTNFACE));

    link.SetBackgroundColor(RGB(255, 255, 0));
    wndtest::Pump(100);
    wndtest::CaptureWindow(link.m_hWnd, dibLink);
    EXPECT_EQ(dibLink.Pixel(190, 10), RGB(255, 255, 0));
    EXPECT_GT(Count(dibLink, RGB(0, 0, 255)), 20);
}

TEST_F(HyperLinkTest, TheTargetIsTheTooltipAndTheHandTheCursor)
{
    CQKHyperLink link;
    link.SetTarget(_T("https://example.invalid/"));   // before the window: kept for later
    Make(link, _T("Home page"));
    // The target set before creation wins over the window text "Home page", which would otherwise
    // have become the target.
    EXPECT_EQ(link.GetTarget(), CString(_T("https://example.invalid/")));
    CToolTipCtrl& tip = link.GetToolTipCtrl();
    ASSERT_TRUE(::IsWindow(tip.m_hWnd));
    EXPECT_EQ(tip.GetToolCount(), 1);
    CString strTip;
    // Tool id 0 stands for the window itself, not for a rectangle inside it.
    tip.GetText(strTip, &link, 0);
    EXPECT_EQ(strTip, CString(_T("https://example.invalid/")));
    link.SetToolTipText(_T("Our home page"));
    tip.GetText(strTip, &link, 0);
    EXPECT_EQ(strTip, CString(_T("Our home page")));

    // The About box's order: the window text becomes the target and the tip, then a target is set.
    CQKHyperLink shown;
    ASSERT_TRUE(shown.Create(_T("www.example.invalid"), WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 40, 210, 60),
                             &parent, ID_LINK + 1));
    shown.SetTarget(_T("https://www.example.invalid/"));
    ASSERT_TRUE(::IsWindow(shown.GetToolTipCtrl().m_hWnd));
    shown.GetToolTipCtrl().GetText(strTip, &shown, 0);
    EXPECT_EQ(strTip, CString(_T("https://www.example.invalid/")));

    // Checked first because the cursor comparison below would also hold if both handles were null.
    ASSERT_NE(link.GetHandCursor(), nullptr);
    // The toolkit's own hand, for systems without one.
    EXPECT_NE(QKVGetResourceManager()->LoadCursor(QKV_IDC_HAND), nullptr);
    CursorAt(link, 3, 10);
    link.SendMessage(WM_SETCURSOR, (WPARAM)link.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor(), link.GetHandCursor());
    // A static without SS_NOTIFY answers HTTRANSPARENT here and gets no mouse messages. The point
    // is screen position (0, 0), outside the link, so the answer does not depend on where the text
    // is.
    EXPECT_EQ(link.SendMessage(WM_NCHITTEST, 0, 0), HTCLIENT);
}
