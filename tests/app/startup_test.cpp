// Start-up and the first Open of a run: the sample-data question and what each answer and each stored
// provider choice leads to, and the sample event set itself.
#include "app_harness.h"

#include <algorithm>

using namespace dm_app;

namespace
{
std::vector<std::wstring> Sorted(std::vector<std::wstring> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}
}   // namespace

// Yes fills a memory provider without file with the eight sample events around the fixed clock (Wednesday
// 2026-03-11 22:30, so that the events cross midnight), the lunch series included (its master spans the
// pattern's dates), yesterday's event with its markup template; the title names the provider and no file.
TEST(AppStartup, YesGivesTheSampleEventsOfAMemoryProviderWithoutFile)
{
    AppRun app(L"yes");
    ASSERT_TRUE(app.Start(L"", L"2026-03-11 22:30:00"));
    ASSERT_TRUE(app.AnswerStartQuestion(IDYES));
    ASSERT_TRUE(WaitUntil([&] { return app.Query(qEventCount) == 8; }));
    EXPECT_EQ(1, app.Query(qProviderType));
    EXPECT_EQ(L"Memory Data Provider [] - Quorvane Calendar Sample", app.Title());

    // subject|location|start|end|busy|label|all-day|private|meeting|reminder|recurrence state[|pattern][|markup]
    std::vector<std::wstring> expected = {
        L"Event &Now [Tentative]|New Location|2026-03-11 22:30|2026-03-11 23:30|1|0|0|0|0|10|0",
        L"Event Now + 15 min (4 hours)|[Free]|2026-03-11 22:45|2026-03-12 02:30|0|8|0|0|0|-1|0",
        L"Event Now + Hour (2 hours) |[OutOfOffice]|2026-03-11 23:30|2026-03-12 00:30|3|0|0|0|0|-1|0",
        L"Yesterday Event|Old Location|2026-03-10 21:30|2026-03-11 01:30|0|0|0|0|0|-1|0|markup="
        L"<StackPanel Margin='5, 5, 5, 5' VerticalAlignment='Top'HorizontalAlignment='Center'><TextBlock "
        L"Padding='0,10,0,0' TextWrapping='Wrap'><Bold>Subject:</Bold> <Bold>Kestrelon</Bold> <Run "
        L"Foreground='White'>2008</Run> Released!</TextBlock><TextBlock Padding='0,10,0,0'><Bold>Body:</Bold>"
        L"</TextBlock><TextBlock Padding='10,10,0,0' TextWrapping='Wrap'><Bold><Run Foreground='Blue'>Quorvane"
        L"</Run> Software</Bold> released <Bold>Kestrelon</Bold> <Run Foreground='White'>2008</Run> today.  All "
        L"development machines <Bold>must</Bold> be updated no later than <Run Foreground='Red'>06/15/08</Run>."
        L"</TextBlock><TextBlock Padding='10,10,0,0'>   - Management</TextBlock></StackPanel>",
        L"Multi day Event|Multi day Location|2026-03-09 23:30|2026-03-12 00:00|0|0|0|0|0|10|0",
        L"AllDay Event|Old Location|2026-03-11 22:30|2026-03-21 22:30|0|0|1|0|0|-1|0",
        L"Private|Old Location|2026-03-11 20:30|2026-03-11 21:30|0|0|0|1|1|-1|0",
        L"Recurrence event - lunch|Recurrence location|2026-03-01 00:00|2026-03-31 00:00|0|5|0|0|1|10|1"
        L"|1899-12-30 13:08|90|2026-03-01 00:00|2026-03-31 00:00|1,0,3,0",
    };
    EXPECT_EQ(Sorted(expected), Sorted(app.DumpEvents()));
    EXPECT_TRUE(app.Close());
}
