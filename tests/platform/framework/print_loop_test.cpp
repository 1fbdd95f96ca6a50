// The print command of a view: the pages printed to the file printer through the print dialog, a cancelled
// dialog, Cancel pressed while the job runs, commands, a close or a quit arriving while it runs, a job that
// cannot start and one that cannot be written; after OnBeginPrinting, OnEndPrinting always runs once.
#include "shell_support.h"

#include <gtest/gtest.h>
#include <test_printer.h>

using namespace shelltest;

namespace
{
class PrintLoopTest : public SdiFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dm_test::EnsureTestPrinter());
        SdiFixture::SetUp();
        m_strOutput = dm_test::TestPrinterOutputPath();
        ::DeleteFileW(m_strOutput.c_str());
    }

    void Print() { m_pFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT); }
    std::string Output() { return dm_test::ReadWholeFile(m_strOutput); }

    std::wstring m_strOutput;
};

TEST_F(PrintLoopTest, BothPagesGoToTheFileInPrinterUnitsOfOneNinetySixthInch)
{
    m_pView->m_nPages = 2;
    m_pView->m_nPrintDialogAnswer = IDOK;
    Print();
    EXPECT_EQ(m_pView->m_printedPages, (std::vector<UINT>{1, 2}));
    EXPECT_EQ(m_pView->m_nBeginPrinting, 1);
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
    // The printable area of a Letter page at 300 dpi less a quarter inch all round, in 1/96 inch.
    EXPECT_EQ(m_pView->m_rectLastDraw, CRect(0, 0, 768, 1008));
    std::string strPostScript = Output();
    EXPECT_EQ(strPostScript.compare(0, 4, "%!PS"), 0);
    EXPECT_NE(strPostScript.find("%%Page: 1"), std::string::npos);
    EXPECT_NE(strPostScript.find("%%Page: 2"), std::string::npos);
    EXPECT_NE(strPostScript.find("%%Title: TestDoc"), std::string::npos);
    EXPECT_TRUE(m_app.m_messages.empty());
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());   // the application is back
}

TEST_F(PrintLoopTest, ACancelledDialogPrintsNothing)
{
    m_pView->m_nPrintDialogAnswer = IDCANCEL;
    Print();
    EXPECT_TRUE(m_pView->m_printedPages.empty());
    EXPECT_EQ(m_pView->m_nBeginPrinting, 0);
    EXPECT_EQ(m_pView->m_nEndPrinting, 0);
    EXPECT_TRUE(Output().empty());
    EXPECT_TRUE(m_app.m_messages.empty());
}

TEST_F(PrintLoopTest, CancelWhileTheJobRunsStopsAfterThePageAndEndsPrinting)
{
    m_pView->m_nPages = 2;
    m_pView->m_nPrintDialogAnswer = IDOK;
    m_pView->m_bCancelOnFirstPage = TRUE;
    Print();
    EXPECT_EQ(m_pView->m_printedPages, std::vector<UINT>{1});
    EXPECT_EQ(m_pView->m_nBeginPrinting, 1);
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
    EXPECT_TRUE(m_app.m_messages.empty());   // the user's own decision is not an error
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());
}

// The job pumps messages so its status dialog works, and the main window is only disabled: posted commands
// and a close still arrive. They wait until the job is over, then run in their order.
struct HeldMessagesCase
{
    const char* pszName;
    std::vector<std::pair<UINT, WPARAM>> messages;   // posted to the frame while page 1 prints
    std::vector<std::string> eventsAfter;           // what they do once the job is over
    bool bFrameCloses;
    friend void PrintTo(const HeldMessagesCase& c, std::ostream* os) { *os << c.pszName; }
};

class PrintLoopHeldMessagesTest : public PrintLoopTest, public ::testing::WithParamInterface<HeldMessagesCase>
{
};

TEST_P(PrintLoopHeldMessagesTest, WaitForTheJobToEnd)
{
    const HeldMessagesCase& c = GetParam();
    m_pView->m_nPages = 2;
    m_pView->m_nPrintDialogAnswer = IDOK;
    m_pView->m_frameMessagesOnFirstPage = c.messages;
    Events().clear();
    Print();
    std::vector<std::string> expected = {"view:begin printing", "view:end printing"};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(m_pView->m_printedPages, (std::vector<UINT>{1, 2}));
    EXPECT_NE(Output().find("%%Page: 2"), std::string::npos);
    EXPECT_TRUE(m_app.m_messages.empty());
    ASSERT_TRUE(m_pFrame->IsWindowEnabled());

    HWND hFrame = m_pFrame->m_hWnd;
    PumpPosted();
    expected.insert(expected.end(), c.eventsAfter.begin(), c.eventsAfter.end());
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(::IsWindow(hFrame) == FALSE, c.bFrameCloses);
}

INSTANTIATE_TEST_SUITE_P(
    PrintLoop, PrintLoopHeldMessagesTest,
    ::testing::Values(
        // The close would delete the view, document and frame the job is printing.
        HeldMessagesCase{"PreviewThenClose",
                         {{WM_COMMAND, ID_FILE_PRINT_PREVIEW}, {WM_COMMAND, AFX_ID_PREVIEW_CLOSE}, {WM_CLOSE, 0}},
                         {"view:begin preview", "view:end preview", "doc:close views=1", "doc:destruct"},
                         true},
        // A second job inside the first would take over the status dialog and the abort flag.
        HeldMessagesCase{"PrintAgain", {{WM_COMMAND, ID_FILE_PRINT}}, {"view:begin printing", "view:end printing"}, false}),
    [](const ::testing::TestParamInfo<HeldMessagesCase>& info) { return std::string(info.param.pszName); });

TEST_F(PrintLoopTest, AQuitWhileTheJobRunsStopsItAndIsPassedOn)
{
    m_pView->m_nPages = 2;
    m_pView->m_nPrintDialogAnswer = IDOK;
    m_pView->m_frameMessagesOnFirstPage = {{WM_QUIT, 7}};
    Print();
    EXPECT_EQ(m_pView->m_printedPages, std::vector<UINT>{1});
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());
    // The application's own loop still gets to end.
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(PrintLoopTest, AJobThatCannotStartEndsPrintingAndSaysSo)
{
    // A DC that is no printer's: StartDoc refuses it.
    m_pView->m_nPrintDialogAnswer = IDOK;
    m_pView->m_hPrintDCReplacement = ::CreateCompatibleDC(NULL);
    Print();
    EXPECT_TRUE(m_pView->m_printedPages.empty());
    EXPECT_EQ(m_pView->m_nBeginPrinting, 1);
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
    ASSERT_EQ(m_app.m_messages.size(), 1u);
    EXPECT_STREQ(m_app.m_messages[0], _T("Could not start print job."));
    EXPECT_TRUE(m_pFrame->IsWindowEnabled());
}

TEST_F(PrintLoopTest, AJobThatCannotBeWrittenOutIsReported)
{
    const wchar_t* pszBroken = L"Dunmarrow Unwritable Printer";
    ASSERT_TRUE(dm_test::EnsureTestPrinter(pszBroken, L"C:\\no-such-folder\\dunmarrow.ps", false));
    m_pView->m_nPrintDialogAnswer = IDOK;
    m_pView->m_hPrintDCReplacement = ::CreateDC(L"wineps.drv", pszBroken, NULL, NULL);
    ASSERT_NE(m_pView->m_hPrintDCReplacement, nullptr);
    Print();
    EXPECT_EQ(m_pView->m_printedPages, std::vector<UINT>{1});
    EXPECT_EQ(m_pView->m_nEndPrinting, 1);
    ASSERT_EQ(m_app.m_messages.size(), 1u);
    EXPECT_STREQ(m_app.m_messages[0], _T("The document could not be printed."));
}

TEST_F(PrintLoopTest, AViewOutsideAnyFrameNamesTheJobAfterItself)
{
    // A view an application hosts in a window of its own has neither a document nor a frame.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), _T("Host"), WS_POPUP, CRect(-2000, 0, -1600, 300),
                              NULL, 0));
    CTestView* pView = new CTestView;   // deletes itself with its window
    ASSERT_TRUE(pView->Create(NULL, _T("Loose view"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 1));
    ASSERT_EQ(pView->GetParentFrame(), nullptr);
    pView->m_nPrintDialogAnswer = IDOK;
    pView->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(pView->m_printedPages, std::vector<UINT>{1});
    EXPECT_NE(Output().find("%%Title: Loose view"), std::string::npos);
    host.DestroyWindow();
}
} // namespace
