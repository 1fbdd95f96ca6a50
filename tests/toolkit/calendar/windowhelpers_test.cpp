// The calendar's helpers that measure with a DC or track the mouse over a window.
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarDrawUtils.h"

#include <framework/Gdi.h>

#include <gtest/gtest.h>

namespace
{
TEST(CalendarUtilsHelpers, TallestFontByLogFontAndByDC)
{
    CFont fontSmall, fontBoldLarge, fontLarge, fontHuge, fontEmpty;
    fontSmall.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, _T("Tahoma"));
    fontLarge.CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, _T("Tahoma"));
    fontBoldLarge.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, _T("Tahoma"));
    fontHuge.CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, _T("Tahoma"));

    // Without a DC the bold font of the same height counts one pixel taller.
    CFont* fonts[] = {&fontSmall, &fontLarge, &fontEmpty, &fontBoldLarge};
    int nHeight = -1;
    EXPECT_EQ(CQKVCalendarDrawUtils::GetTallestFont(fonts, 4, NULL, &nHeight), &fontBoldLarge);
    EXPECT_EQ(nHeight, 21);

    // Ties keep the first.
    CFont* ties[] = {&fontLarge, &fontSmall, &fontLarge};
    EXPECT_EQ(CQKVCalendarDrawUtils::GetTallestFont(ties, 3, NULL, &nHeight), ties[0]);

    // With a DC the extent of the text decides, and the DC's font is put back.
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
    HGDIOBJ hOldFont = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT);
    CArray<CFont*, CFont*> arFonts;
    arFonts.Add(&fontSmall);
    arFonts.Add(&fontHuge);
    arFonts.Add(&fontLarge);
    EXPECT_EQ(CQKVCalendarDrawUtils::GetTallestFont(arFonts, &dc, &nHeight), &fontHuge);
    EXPECT_GE(nHeight, 40);
    EXPECT_EQ(::GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT), hOldFont);

    CFont* none[] = {&fontEmpty, NULL};
    EXPECT_EQ(CQKVCalendarDrawUtils::GetTallestFont(none, 2, &dc, &nHeight), nullptr);
    EXPECT_EQ(nHeight, 0);
}

TEST(CalendarUtilsHelpers, MouseTrackingNeedsAWindow)
{
    HWND hWnd = ::CreateWindowEx(0, _T("STATIC"), _T(""), WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    EXPECT_TRUE(CQKVCalendarUtils::StartMouseTracking(TME_LEAVE, hWnd));
    ::DestroyWindow(hWnd);
    EXPECT_FALSE(CQKVCalendarUtils::StartMouseTracking(TME_LEAVE, hWnd));
}
} // namespace
