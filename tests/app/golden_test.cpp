// Golden pictures of the maximised main window: the sample events at the fixed clock in each view and in
// year mode, under each of the six themes. A mismatch writes the picture drawn and a difference picture to
// build/golden; `DUNMARROW_UPDATE_GOLDEN=1 scripts/wine-run build/tests/app/app_tests.exe
// --gtest_filter=AppGolden.*` rewrites the PNGs in tests/app/golden (look at them before committing).
#include "app_harness.h"

#include <golden_image.h>

using namespace dm_app;

namespace
{
enum
{
    idDay = 32771, idWorkWeek = 32772, idWeek = 32773, idMonth = 32774, idTimeline = 32815, idYearMode = 32817,
};

// The picture once it stays the same (for up to 20 s: a loaded machine paints late).
bool CaptureSettled(AppRun& app, std::vector<DWORD>& pixels, int& cx, int& cy)
{
    if (!app.Capture(pixels, cx, cy))
        return false;
    for (int nTry = 0; nTry < 80; nTry++)
    {
        Sleep(250);
        std::vector<DWORD> next;
        if (!app.Capture(next, cx, cy))
            return false;
        if (next == pixels)
            return true;
        pixels.swap(next);
    }
    return false;
}
}   // namespace

TEST(AppGolden, ViewsUnderEachTheme)
{
    AppRun app(L"golden");
    app.CopyStyles();
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.AnswerStartQuestion(IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));
    // The sample's due reminders open their window over the calendar: it is put away.
    ASSERT_TRUE(app.AnswerBox(L"2 Reminders", IDCANCEL));
    // Maximised, whatever the start-up's placement made of it under a display without a window manager.
    if (!IsZoomed(app.Frame()))
        ShowWindowAsync(app.Frame(), SW_MAXIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(app.Frame()) != FALSE; }));
    // The pointer rests on the status bar's corner, away from anything that follows it.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

    const struct
    {
        int nIndex;
        const char* lpszName;
    } themes[] = {{0, "office2000"},     {1, "officexp"},         {2, "office2003"},
                  {3, "office2007blue"}, {4, "office2007silver"}, {5, "office2007black"}};
    // Each view is reached from the month view and left for it again (the timeline and year mode by their
    // command once more).
    const struct
    {
        UINT nOn, nOff;
        const char* lpszName;
    } views[] = {{idDay, idMonth, "day"}, {idWorkWeek, idMonth, "workweek"}, {idWeek, idMonth, "week"},
                 {idMonth, 0, "month"},   {idTimeline, idTimeline, "timeline"}, {idYearMode, idYearMode, "year"}};
    for (const auto& theme : themes)
    {
        ASSERT_TRUE(app.ChooseTheme(theme.nIndex)) << theme.lpszName;
        for (const auto& view : views)
        {
            app.Command(view.nOn);
            std::vector<DWORD> pixels;
            int cx = 0, cy = 0;
            ASSERT_TRUE(CaptureSettled(app, pixels, cx, cy)) << theme.lpszName << " " << view.lpszName;
            const std::string strName = std::string("app/golden/") + theme.lpszName + "_" + view.lpszName;
            EXPECT_TRUE(dm_test::MatchesGolden(pixels.data(), cx, cy, strName.c_str()));
            if (view.nOff)
                app.Command(view.nOff);
        }
    }
    EXPECT_TRUE(app.Close());
}
