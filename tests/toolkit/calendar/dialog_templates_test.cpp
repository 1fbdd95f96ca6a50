// The calendar's dialog templates as the resource manager hands them out: their size in dialog units,
// caption, font and the styles the windows depend on.
#include "common/QKVResourceManager.h"

#include "QKVResource.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct TEMPLATE_HEADER
{
    DWORD dwStyle = 0;
    int cx = 0, cy = 0;
    std::wstring strCaption, strFont;
    WORD wPointSize = 0;
};

// Reads an extended template's header; the menu and class fields are skipped (none or an ordinal here).
bool ReadHeader(UINT nID, TEMPLATE_HEADER& header)
{
    const WORD* p = reinterpret_cast<const WORD*>(QKVGetResourceManager()->LoadDialogTemplate(nID));
    if (!p || p[0] != 1 || p[1] != 0xFFFF)
        return false;
    header.dwStyle = *reinterpret_cast<const DWORD*>(p + 6);
    header.cx = (short)p[11];
    header.cy = (short)p[12];
    p += 13;
    for (int nField = 0; nField < 2; nField++)   // menu, window class
        p += *p == 0xFFFF ? 2 : *p == 0 ? 1 : (int)wcslen((const wchar_t*)p) + 1;
    header.strCaption = (const wchar_t*)p;
    p += header.strCaption.size() + 1;
    header.wPointSize = p[0];
    header.strFont = (const wchar_t*)(p + 3);
    return true;
}
} // namespace

TEST(CalendarDialogTemplates, SizesCaptionsAndFonts)
{
    struct CASE
    {
        UINT nID;
        int cx, cy;
        const wchar_t* pszCaption;
        DWORD dwStyle, dwNotStyle;
    } cases[] = {
        {QKV_IDD_CALENDAR_OCCURSERIES_CHOOSE, 175, 90, L"", WS_CAPTION, WS_VISIBLE},
        {QKV_IDD_CALENDAR_PRINT_PAGE_SETUP, 283, 326, L"Calendar Page Setup", WS_CAPTION, WS_VISIBLE},
        {QKV_IDD_CALENDAR_EVENT_PROPERTIES, 450, 231, L"Appointment and Event Details", WS_CAPTION, WS_VISIBLE},
        {QKV_IDD_CALENDAR_RECURRENCE_PROPERTIES, 340, 362, L"Appointment Recurrence", WS_CAPTION, WS_VISIBLE},
        // Modeless and created hidden, with a minimize box.
        {QKV_IDD_CALENDAR_REMINDERS, 303, 181, L"Reminders", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
         WS_VISIBLE | DS_MODALFRAME},
    };
    for (const CASE& c : cases)
    {
        TEMPLATE_HEADER header;
        ASSERT_TRUE(ReadHeader(c.nID, header)) << c.nID;
        EXPECT_EQ(c.cx, header.cx) << c.nID;
        EXPECT_EQ(c.cy, header.cy) << c.nID;
        EXPECT_EQ(std::wstring(c.pszCaption), header.strCaption) << c.nID;
        EXPECT_EQ(8, header.wPointSize) << c.nID;
        EXPECT_EQ(std::wstring(L"MS Shell Dlg"), header.strFont) << c.nID;
        EXPECT_EQ(c.dwStyle, header.dwStyle & c.dwStyle) << c.nID;
        EXPECT_EQ(0u, header.dwStyle & c.dwNotStyle) << c.nID;
    }
}
