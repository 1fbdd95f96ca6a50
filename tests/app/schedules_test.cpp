// The multiple-schedules samples, each run twice: the simple one (two people of one memory file, the
// second eight hours ahead) and the extended one (a resources manager with four schedules shown as three
// resources), and what a second run keeps.
#include "app_harness.h"

using namespace dm_app;

namespace
{
enum
{
    idExtended = 32800, idSimple = 32801,
};

std::wstring Resources(AppRun& app)
{
    if (app.Query(qResources) < 0)
        return L"<none>";
    return FromUtf8(dm_test::ReadWholeFile(app.DumpPath()));
}
}   // namespace

TEST(AppSchedules, SimpleAndExtendedSamplesTwice)
{
    AppRun app(L"schedules");
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qProviderOpen) == 1; }));
    EXPECT_EQ(-1, app.Query(qManagerCounts));

    // Simple: the file beside the program gets two schedules and the sample set for each.
    app.PostCommand(idSimple);
    ASSERT_TRUE(app.AnswerBox(L"Would You like to add default test events set?", IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 16; })) << app.ListBoxes();
    EXPECT_EQ(L"Multiple Schedules sample N1 - Quorvane Calendar Sample", app.Title());
    EXPECT_EQ(L"Harriet|1\nOswin (TimeZone: +8)|2\n", Resources(app));
    EXPECT_TRUE(FileExists(app.Path(L"CalendarMultipleSchedulesSample.qkv_cal")));
    // The second person's events are eight hours later.
    bool bShifted = false;
    for (const std::wstring& strLine : app.DumpEvents())
        bShifted = bShifted || strLine.rfind(L"Event &Now [Tentative]|New Location|2026-03-11 18:00|", 0) == 0;
    EXPECT_TRUE(bShifted);

    // Again: the schedules are found in the file; the file's events go only after a second Yes.
    app.PostCommand(idSimple);
    ASSERT_TRUE(app.AnswerBox(L"Would You like to add default test events set?", IDYES));
    ASSERT_TRUE(app.AnswerBox(L"Would You like to replace them", IDNO));
    EXPECT_EQ(L"Harriet|1\nOswin (TimeZone: +8)|2\n", Resources(app));
    EXPECT_EQ(16, app.Query(qEventCount));

    // Extended, twice: one provider and three resources, "Rooms" showing two schedules.
    for (int nRun = 0; nRun < 2; nRun++)
    {
        app.Command(idExtended);
        EXPECT_EQ(103, app.Query(qManagerCounts)) << nRun;
        EXPECT_EQ(L"Harriet|1\nMaelle|2\nRooms|3,4\n", Resources(app)) << nRun;
        EXPECT_EQ(L"Multiple Schedules sample N2 - Quorvane Calendar Sample", app.Title());
    }
    EXPECT_TRUE(FileExists(app.Path(L"CalendarMultipleSchedulesSample.xml")));
    EXPECT_TRUE(app.Close());
    EXPECT_TRUE(FileExists(app.Path(L"CalendarMultipleSchedulesExt.qkv_cal")));
}
