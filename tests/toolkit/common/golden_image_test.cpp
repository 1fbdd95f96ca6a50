// The golden-image comparison the view tests share: what it lets pass, what it catches, and the
// pictures it leaves behind for a mismatch.
#include "golden_image.h"

namespace
{
const int PIC_CX = 40, PIC_CY = 50;   // 2000 pixels: 0.5 % is 10 of them

// A picture with a gradient, so that a damaged read or a shifted row shows.
std::vector<unsigned char> Picture()
{
    std::vector<unsigned char> arBgr((size_t)PIC_CX * PIC_CY * 3);
    for (int y = 0; y < PIC_CY; y++)
    {
        for (int x = 0; x < PIC_CX; x++)
        {
            // Rows are packed without padding, so pixel (x, y) starts at byte (y * 40 + x) * 3,
            // blue first. Blue peaks at 39 * 6 = 234 and green at 49 * 5 = 245, so neither
            // gradient wraps around within its byte.
            unsigned char* p = &arBgr[((size_t)y * PIC_CX + x) * 3];
            p[0] = (unsigned char)(x * 6);
            p[1] = (unsigned char)(y * 5);
            p[2] = 128;
        }
    }
    return arBgr;
}

// Changes the green channel of n pixels, row by row from (x, y).
void Spoil(std::vector<unsigned char>& arBgr, int x, int y, int n, int nBy)
{
    // The run continues on the next row once it passes the right edge. The sum wraps at 256, which
    // a change of 8 avoids even in the last row: 245 + 8 = 253.
    for (int i = 0; i < n; i++)
        arBgr[((size_t)(y + (x + i) / PIC_CX) * PIC_CX + (x + i) % PIC_CX) * 3 + 1] += (unsigned char)nBy;
}

// The reference is written anew on each call under one shared name, so no test depends on another
// having run first. EXPECT_TRUE is used because the ASSERT macros cannot return from a function
// that has a result.
std::string ExpectedPng()
{
    std::string strPath = dm_test::GoldenOutputPath("selftest", "_expected");
    EXPECT_TRUE(dm_test::WriteBgrPng(strPath, Picture(), PIC_CX, PIC_CY));
    return strPath;
}
} // namespace

TEST(GoldenImage, ToleranceHoldsOnlyInsideTheTextAreas)
{
    std::string strExpected = ExpectedPng();
    dm_test::GoldenTolerance text;
    text.arTextAreas.push_back(RECT{0, 0, 40, 10});   // the top 400 pixels

    // The rows probe both sides of each limit. A difference of 8 passes anywhere and 9 fails
    // outside the text; ten bad pixels are 0.5 % of all 2000, not of the 400 in the text area, and
    // the eleventh is too many. Row 10 is already outside, as the bottom of a RECT is exclusive.
    struct
    {
        const char* pszCase;
        int x, y, n, nBy;
        bool bMatches;
    } cases[] = {
        {"identical", 0, 0, 0, 0, true},
        {"every pixel off by 8", 0, 0, PIC_CX * PIC_CY, 8, true},
        {"one pixel off by 9 below the text", 5, 30, 1, 9, false},
        {"ten pixels off by 50 in the text", 0, 2, 10, 50, true},
        {"eleven pixels off in the text", 0, 2, 11, 50, false},
        {"one pixel just below the text area", 0, 10, 1, 50, false},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> arActual = Picture();
        Spoil(arActual, c.x, c.y, c.n, c.nBy);
        EXPECT_EQ(c.bMatches, (bool)dm_test::CompareWithPng(arActual, PIC_CX, PIC_CY, strExpected, "selftest", text))
            << c.pszCase;
    }

    // Without text areas nothing is excused.
    std::vector<unsigned char> arActual = Picture();
    // The same kind of pixel passes above while its area is declared as text.
    Spoil(arActual, 0, 2, 1, 50);
    EXPECT_FALSE(dm_test::CompareWithPng(arActual, PIC_CX, PIC_CY, strExpected, "selftest", dm_test::GoldenTolerance()));
}

TEST(GoldenImage, AMismatchLeavesTheActualAndTheDifferencePictures)
{
    // The actual and difference pictures are deleted before comparing, so what is read back below
    // cannot stem from an earlier run.
    std::string strExpected = ExpectedPng();
    std::string strActual = dm_test::GoldenOutputPath("selftest", "_actual");
    std::string strDiff = dm_test::GoldenOutputPath("selftest", "_diff");
    ::DeleteFileA(strActual.c_str());
    ::DeleteFileA(strDiff.c_str());
    dm_test::GoldenTolerance text;
    text.arTextAreas.push_back(RECT{0, 0, 40, 10});

    std::vector<unsigned char> arActual = Picture();
    Spoil(arActual, 3, 1, 1, 40);    // excused: in the text
    Spoil(arActual, 7, 20, 1, 40);   // failing
    ::testing::AssertionResult result = dm_test::CompareWithPng(arActual, PIC_CX, PIC_CY, strExpected, "selftest", text);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string::npos, std::string(result.message()).find(strDiff)) << result.message();

    std::vector<unsigned char> arRead, arDiff;
    int cx = 0, cy = 0;
    std::string strError;
    ASSERT_TRUE(dm_test::ReadBgrPng(strActual, arRead, cx, cy, strError)) << strError;
    EXPECT_EQ(arActual, arRead);
    ASSERT_TRUE(dm_test::ReadBgrPng(strDiff, arDiff, cx, cy, strError)) << strError;
    // The buffer holds blue first while RGB takes red first, hence the reversed indexes.
    auto Bgr = [&](int x, int y) {
        const unsigned char* p = &arDiff[((size_t)y * PIC_CX + x) * 3];
        return RGB(p[2], p[1], p[0]);
    };
    EXPECT_EQ(RGB(255, 0, 0), Bgr(7, 20)) << "failing";
    EXPECT_EQ(RGB(255, 255, 0), Bgr(3, 1)) << "excused";
    // Each channel is faded to 192 + value / 4: red 128 gives 224, green 25 gives 198 and blue 36
    // gives 201.
    EXPECT_EQ(RGB(192 + 128 / 4, 192 + 5 * 5 / 4, 192 + 6 * 6 / 4), Bgr(6, 5)) << "a faded copy elsewhere";
}

TEST(GoldenImage, MissingOrDifferentlySizedPicturesFail)
{
    std::string strExpected = ExpectedPng();
    // The buffer matches its own stated 20 x 10, so the size of the reference is the only thing to
    // object to; the message must name that size.
    std::vector<unsigned char> arSmall(20 * 10 * 3);
    ::testing::AssertionResult sized =
        dm_test::CompareWithPng(arSmall, 20, 10, strExpected, "selftest", dm_test::GoldenTolerance());
    ASSERT_FALSE(sized);
    EXPECT_NE(std::string::npos, std::string(sized.message()).find("40x50")) << sized.message();

    // This name is deleted first as well, so that the comparison really meets an absent file.
    std::string strMissing = dm_test::GoldenOutputPath("selftest", "_nowhere");
    ::DeleteFileA(strMissing.c_str());
    ::testing::AssertionResult missing =
        dm_test::CompareWithPng(Picture(), PIC_CX, PIC_CY, strMissing, "selftest", dm_test::GoldenTolerance());
    ASSERT_FALSE(missing);
    EXPECT_NE(std::string::npos, std::string(missing.message()).find("no golden image")) << missing.message();
}
