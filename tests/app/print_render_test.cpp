// What a printer makes of a page: every view that prints, under each of the six looks, with the sample
// events, printed through the PostScript test printer. Each job must be one whole page of PostScript; the
// jobs are kept (in DUNMARROW_PRINT_JOBS, a host folder, when set) for print_render_test.sh, which renders
// each with Ghostscript and counts its pages and errors.
#include "app_harness.h"

#include <framework/FrameworkRes.h>

#include <cstdlib>

using namespace dm_app;

namespace
{
enum
{
    idDay = 32771, idWorkWeek = 32772, idWeek = 32773, idMonth = 32774, idTimeline = 32815,
};

// Where the jobs are kept: the host folder the script names, else the run's own folder.
std::wstring JobFolder(const AppRun& app)
{
    const char* lpszHost = std::getenv("DUNMARROW_PRINT_JOBS");
    if (!lpszHost || !*lpszHost)
        return app.Dir();
    std::wstring strDir = L"Z:";
    for (const char* p = lpszHost; *p; p++)
        strDir += *p == '/' ? L'\\' : (wchar_t)(unsigned char)*p;
    if (strDir.back() != L'\\')
        strDir += L'\\';
    return strDir;
}

size_t CountOf(const std::string& strText, const std::string& strWhat)
{
    size_t nCount = 0;
    for (size_t n = strText.find(strWhat); n != std::string::npos; n = strText.find(strWhat, n + 1))
        nCount++;
    return nCount;
}
}   // namespace

TEST(AppPrintRender, EachViewUnderEachLook)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    const std::wstring strJob = dm_test::TestPrinterOutputPath();

    AppRun app(L"printrender");
    app.CopyStyles();
    ASSERT_TRUE(app.StartWithSampleEvents());
    if (HWND hReminders = app.WaitForBox(L"Reminder", 1000))
        AppRun::Answer(hReminders, IDCANCEL);
    const std::wstring strFolder = JobFolder(app);

    const struct
    {
        int nIndex;
        const char* lpszName;
    } looks[] = {{0, "office2000"},     {1, "officexp"},         {2, "office2003"},
                 {3, "office2007blue"}, {4, "office2007silver"}, {5, "office2007black"}};
    // Each view is reached from the month view and left for it again (the timeline by its command once more).
    const struct
    {
        UINT nOn, nOff;
        const char* lpszName;
    } views[] = {{idDay, idMonth, "day"},
                 {idWorkWeek, idMonth, "workweek"},
                 {idWeek, idMonth, "week"},
                 {idMonth, 0, "month"},
                 {idTimeline, idTimeline, "timeline"}};
    for (const auto& look : looks)
    {
        ASSERT_TRUE(app.ChooseTheme(look.nIndex)) << look.lpszName;
        for (const auto& view : views)
        {
            const std::string strName = std::string(look.lpszName) + "_" + view.lpszName;
            app.Command(view.nOn);
            DeleteFileW(strJob.c_str());
            // Printed without a dialog; the job is whole once its trailer is written and the frame is back.
            app.PostCommand(ID_FILE_PRINT_DIRECT);
            std::string strPostScript;
            EXPECT_TRUE(WaitUntil(
                [&] {
                    strPostScript = dm_test::ReadWholeFile(strJob);
                    return strPostScript.find("%%EOF") != std::string::npos && IsWindowEnabled(app.Frame());
                },
                60000))
                << strName << ": " << app.ListBoxes();
            EXPECT_EQ(0u, strPostScript.rfind("%!PS", 0)) << strName;
            EXPECT_EQ(1u, CountOf(strPostScript, "%%Page: ")) << strName;
            EXPECT_TRUE(
                dm_test::WriteWholeFile(strFolder + std::wstring(strName.begin(), strName.end()) + L".ps", strPostScript))
                << strName;
            if (view.nOff)
                app.Command(view.nOff);
        }
    }
    EXPECT_TRUE(app.Close());
}
