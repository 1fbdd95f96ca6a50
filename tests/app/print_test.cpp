// Printing the calendar: "/p" on the command line prints the file named and ends the program; the File
// menu's page setup, print preview and print work on the same calendar.
#include "app_harness.h"

#include <test_printer.h>

#include <framework/FrameworkRes.h>

using namespace dm_app;

TEST(AppPrint, CommandLinePrintAndTheFileMenu)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    const std::wstring strJob = dm_test::TestPrinterOutputPath();

    std::wstring strFile;
    {
        // A memory file with the sample set to print, made through the settings.
        AppRun app(L"print");
        strFile = app.Path(L"print.qkv_cal");
        ASSERT_TRUE(app.StartWithSampleStore(L"Mem", strFile));

        // The frame's title names the calendar before and after each of the File menu's print commands.
        const std::wstring strTitle = ProviderTitle(L"Memory Data Provider", strFile);
        ASSERT_EQ(strTitle, app.Title());
        // Page setup opens the calendar's page setup dialog, cancelled and taken.
        for (int nAnswer : {IDCANCEL, IDOK})
        {
            app.PostCommand(0xE105);
            EXPECT_TRUE(app.AnswerBox(L"Page Setup", nAnswer));
            EXPECT_EQ(strTitle, app.Title());
        }
        // Print: the print dialog, then a job on the printer.
        DeleteFileW(strJob.c_str());
        app.PostCommand(0xE107);
        EXPECT_TRUE(app.AnswerBox(L"Print", IDOK));
        // The job reaches its file when it ends, which a machine loaded far past its cores delays by seconds.
        EXPECT_TRUE(
            WaitUntil([&] { return dm_test::ReadWholeFile(strJob).find("%!PS") != std::string::npos; }, 30000));
        EXPECT_EQ(strTitle, app.Title());
        // Print preview takes the view's place until it is closed.
        app.PostCommand(0xE109);
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qViewType) == -1; }));
        app.PostCommand(AFX_ID_PREVIEW_CLOSE);
        EXPECT_TRUE(WaitUntil([&] { return app.Query(qViewType) == 3; }));
        EXPECT_EQ(strTitle, app.Title());
        ASSERT_TRUE(app.Close());
    }

    // "/p": the file is printed without a dialog and the program ends.
    DeleteFileW(strJob.c_str());
    AppRun app(L"print", true);
    ASSERT_TRUE(app.StartProcess(L"/p \"" + strFile + L"\""));
    EXPECT_TRUE(app.WaitForExit(20000)) << app.ListBoxes();
    EXPECT_NE(std::string::npos, dm_test::ReadWholeFile(strJob).find("%!PS"));
}
