// The built-in blue style as the program reads it: the text's layout, every colour and every image
// of the style's tables, the values other components rely on, and its tooltip frame stretched.
#include <gtest/gtest.h>

#include "Office2007BlueStyle.h"
#include "common/QKVOffice2007Images.h"
#include "imagemanager_test_support.h"

#include <string>
#include <vector>

using namespace imgtest;

namespace
{
// Reads the style text straight from the executable's TEXTFILE resource, not through an image set,
// so the layout test sees the raw bytes. An empty string means the resource was not found.
std::string BuiltInText()
{
    HMODULE hModule = ::GetModuleHandle(NULL);
    HRSRC hRes = ::FindResource(hModule, _T("OFFICE2007BLUE_INI"), _T("TEXTFILE"));
    if (!hRes)
        return std::string();
    const char* p = (const char*)::LockResource(::LoadResource(hModule, hRes));
    // Resource data carries no terminating zero, so the length has to come from SizeofResource.
    return std::string(p, ::SizeofResource(hModule, hRes));
}

// Splits at each CR LF pair and drops the pair. Text after the last pair is not returned: "a\r\nb"
// gives only "a".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    return lines;
}

// Accepts one to three digits without a leading zero: "0" and "118" pass; "", "007" and "1234"
// fail. The size of the number is not checked, so "999" passes too.
bool IsDecimal(const std::string& s)
{
    if (s.empty() || s.size() > 3 || (s.size() > 1 && s[0] == '0'))
        return false;
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}
}   // namespace

TEST(StyleKit, TextHasTheSectionsKeysAndLineEndsOfTheStyle)
{
    std::string text = BuiltInText();
    ASSERT_FALSE(text.empty());
    ASSERT_GE(text.size(), 2u);
    // Lines() would silently drop an unterminated last line, so the ending is checked before the
    // text is split.
    EXPECT_EQ("\r\n", text.substr(text.size() - 2));
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Together the two checks allow CR and LF only as a pair; a lone LF would otherwise stay
        // hidden inside a line returned by Lines().
        if (text[i] == '\n')
        {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        }
        if (text[i] == '\r')
        {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare carriage return at " << i;
        }
    }

    std::vector<std::string> sections;
    std::vector<int> counts;
    int nComments = 0;
    for (const std::string& line : Lines(text))
    {
        if (line.empty())
            continue;
        if (line[0] == ';')
        {
            // Only comments below the first section header are counted; those ahead of it are free
            // to change.
            nComments += sections.empty() ? 0 : 1;
            continue;
        }
        if (line[0] == '[')
        {
            ASSERT_EQ(']', line.back()) << line;   // headers stand alone on their line
            sections.push_back(line.substr(1, line.size() - 2));
            // Runs parallel to sections. Starting at 0 on the header lets a section without keys
            // show up as 0 instead of going missing.
            counts.push_back(0);
            continue;
        }
        ASSERT_FALSE(sections.empty()) << line;
        ++counts.back();
        size_t eq = line.find(" = ");
        ASSERT_NE(std::string::npos, eq) << line;
        std::string key = line.substr(0, eq), value = line.substr(eq + 3);
        if (sections.back() == "Images")
        {
            // The value follows from the key, letter case included: a key X needs the value
            // Office2007Blue\X.bmp.
            EXPECT_EQ("Office2007Blue\\" + key + ".bmp", value);
            continue;
        }
        // Three decimal numbers without leading zeros.
        size_t a = value.find(' '), b = value.find(' ', a + 1);
        // Also catches a value without a single blank: a is then npos, a + 1 wraps to 0, and the
        // second search finds nothing either.
        ASSERT_NE(std::string::npos, b) << line;
        // For "59 90 130" a is 2 and b is 5, which gives "59", "90" and "130". A fourth number
        // would leave a blank in the last piece, and IsDecimal refuses that.
        EXPECT_TRUE(IsDecimal(value.substr(0, a)) && IsDecimal(value.substr(a + 1, b - a - 1)) &&
                    IsDecimal(value.substr(b + 1)))
            << line;
    }

    const std::vector<std::string> expectedSections = {
        "Window",       "Workspace", "StatusBar",     "MessageBar",      "Toolbar",    "Ribbon",
        "DockingPane",  "TabManager", "ShortcutBar",  "Controls",        "PopupControl",
        "PropertyGrid", "ListBox",   "ReportControl", "CalendarControl", "DatePicker", "Images"};
    EXPECT_EQ(expectedSections, sections);
    // In the order of expectedSections. The first sixteen add up to 164, the size of the colour
    // table, and the last is the 155 of the image table; the tests below check both table sizes,
    // so a new key changes both places.
    const std::vector<int> expectedCounts = {29, 4, 6, 5, 29, 17, 15, 9, 15, 1, 9, 8, 1, 12, 4, 0, 155};
    EXPECT_EQ(expectedCounts, counts);
    EXPECT_EQ(3, nComments);   // the date picker's keys, commented out
}

TEST(StyleKit, EveryColourReadsBackAsInTheTable)
{
    CQKVOffice2007Images images;
    // The size is checked on its own because the loop would pass just as well over a shortened
    // table.
    ASSERT_EQ(164, office2007blue::kColorCount);
    for (const office2007blue::ColorEntry& c : office2007blue::kColors)
    {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // A missing key cannot pass by chance: it reads as -1, which has its top byte set, while
        // RGB leaves that byte 0.
        EXPECT_EQ(RGB(c.r, c.g, c.b), images.GetImageColor(CString(c.section), CString(c.key)));
    }
}

TEST(StyleKit, ColoursOtherPartsRelyOn)
{
    CQKVOffice2007Images images;
    struct
    {
        LPCTSTR section, key;
        COLORREF expected;
    } cases[] = {
        {_T("Window"), _T("BorderActive0"), RGB(59, 90, 130)},
        {_T("Window"), _T("ButtonFace"), RGB(191, 219, 255)},
        {_T("Window"), _T("TooltipBorder"), RGB(118, 118, 118)},
        {_T("Window"), _T("TooltipLight"), RGB(255, 255, 255)},
        {_T("Window"), _T("TooltipDark"), RGB(201, 217, 239)},
        {_T("CalendarControl"), _T("BaseColor"), RGB(93, 140, 201)},
        {_T("CalendarControl"), _T("SelectedBk"), RGB(41, 76, 122)},
        {_T("CalendarControl"), _T("MultiDayEventFromToDates"), RGB(41, 76, 122)},
        {_T("CalendarControl"), _T("MonthViewEventTime"), RGB(41, 76, 122)},
        {_T("StatusBar"), _T("StatusBarText"), RGB(9, 32, 97)},
        {_T("Toolbar"), _T("MenuBarText"), RGB(0, 0, 0)},
        {_T("Toolbar"), _T("ControlGallerySelected"), RGB(236, 243, 251)},
        {_T("Ribbon"), _T("RibbonFace"), RGB(191, 219, 255)},
        {_T("Ribbon"), _T("GroupClientText"), RGB(21, 66, 139)},
        {_T("DockingPane"), _T("ActiveCaptionDark"), RGB(255, 166, 76)},
        {_T("Workspace"), _T("WorkspaceClientMiddle"), RGB(86, 126, 177)},
        // The date picker keeps its own colours: its keys are only comments.
        {_T("DatePicker"), _T("MonthHeaderBk"), (COLORREF)-1},
        {_T("Ribbon"), _T("RibbonGrayText"), (COLORREF)-1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(CStringA(c.key).GetString());
        EXPECT_EQ(c.expected, images.GetImageColor(c.section, c.key));
    }
}

TEST(StyleKit, EveryImageLoadsWithItsSizeAndStates)
{
    CQKVOffice2007Images images;
    ASSERT_EQ(155, office2007blue::kImageCount);
    for (const office2007blue::ImageEntry& e : office2007blue::kImages)
    {
        SCOPED_TRACE(e.key);
        CQKVOffice2007Image* pImage = images.GetImage(CString(e.key));
        EXPECT_TRUE(pImage != NULL);
        // Goes on with the next entry instead of ending the test, so one run reports every image
        // that fails to load.
        if (!pImage)
            continue;
        // The states are stacked vertically in one bitmap: a state height of 22 with 4 states
        // needs an image 88 high.
        EXPECT_EQ(CSize(e.width, e.stateHeight * e.states), pImage->GetExtent());
        EXPECT_EQ(0, pImage->GetHeight() % e.states);
        // Keyed entries must load without an alpha channel and all others with one. The comparison
        // with FALSE turns the BOOL into a bool that can be compared with the negated flag.
        EXPECT_EQ(!e.keyed, pImage->IsAlphaImage() != FALSE);
    }
    // The style's own spellings, which the drawing code looks up.
    EXPECT_TRUE(images.GetImage(_T("CONTEXTTABCYANGROUPBUTTTON")) != NULL);
    EXPECT_TRUE(images.GetImage(_T("STATUSBARDEVIDER")) != NULL);
    EXPECT_EQ(CSize(499, 96), images.GetImage(_T("WORKSPACETOPLEFT"))->GetExtent());
}

TEST(StyleKit, StretchedTooltipFrameKeepsItsCorners)
{
    CQKVOffice2007Images images;
    CQKVOffice2007Image* pFrame = images.GetImage(_T("TOOLTIPFRAME"));
    ASSERT_TRUE(pFrame != NULL);
    CRect rcSrc = pFrame->GetSourceRect(0, 1);
    CRect rcMargins(3, 3, 3, 3);
    const COLORREF back = RGB(230, 240, 250), magenta = RGB(255, 0, 255);

    // 13 x 13 is the bitmap's own size, so nothing is stretched here and this canvas serves as the
    // reference for the larger one.
    Canvas natural(13, 13, back);
    pFrame->DrawImageTransparent(natural.DC(), CRect(0, 0, 13, 13), rcSrc, rcMargins, magenta);
    Canvas stretched(200, 60, back);
    pFrame->DrawImageTransparent(stretched.DC(), CRect(0, 0, 200, 60), rcSrc, rcMargins, magenta);

    // Each 3 x 3 corner as at the natural size.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(natural.Pixel(x, y), stretched.Pixel(x, y));
            // Positions are mirrored from the far edges: 12 is the last column and row of the
            // small canvas, 199 and 59 those of the large one.
            EXPECT_EQ(natural.Pixel(12 - x, y), stretched.Pixel(199 - x, y));
            EXPECT_EQ(natural.Pixel(x, 12 - y), stretched.Pixel(x, 59 - y));
            EXPECT_EQ(natural.Pixel(12 - x, 12 - y), stretched.Pixel(199 - x, 59 - y));
        }
    // The edges stretch along, the middle lets the background through.
    EXPECT_EQ(RGB(118, 118, 118), stretched.Pixel(100, 0));
    EXPECT_EQ(RGB(118, 118, 118), stretched.Pixel(0, 30));
    // Row 1 lies within the top margin of 3, which is stretched only sideways, so the middle
    // column must keep its natural colour.
    EXPECT_EQ(natural.Pixel(6, 1), stretched.Pixel(100, 1));
    EXPECT_EQ(back, stretched.Pixel(100, 30));
    // The corner pixel itself is softened, not the full border colour.
    EXPECT_NE(RGB(118, 118, 118), stretched.Pixel(0, 0));
}
