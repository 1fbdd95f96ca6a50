// Golden images: a whole picture drawn into a 32-bit DIB section is compared with a PNG kept under
// tests/. Every pixel must match within 8 per channel, except inside the text areas the caller names
// (where another FreeType may shape the glyphs a little differently): there at most 0.5 % of the
// picture's pixels may differ by more. On a mismatch the actual picture and a difference picture
// (failing pixels red, pixels the text areas excused yellow, on a faded copy) are written to the build
// folder's "golden" directory, and the failure names them.
//
// DUNMARROW_UPDATE_GOLDEN=1 in the environment rewrites the kept PNGs from what is drawn (the check
// then passes and says so); look at the new pictures before committing them.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef DM_TESTS_DIR
#error "DM_TESTS_DIR names the tests folder (set by tests/CMakeLists.txt)"
#endif
#ifndef DM_TEST_OUTPUT_DIR
#error "DM_TEST_OUTPUT_DIR names the folder for actual and difference pictures"
#endif

namespace dm_test
{
struct GoldenTolerance
{
    int nChannel = 8;              // largest difference of one channel that still matches
    double dMaxOutside = 0.005;    // share of the picture's pixels allowed beyond it, inside text areas only
    std::vector<RECT> arTextAreas; // where text is drawn; nothing else may differ beyond nChannel

    bool InTextArea(int x, int y) const
    {
        for (const RECT& rc : arTextAreas)
        {
            if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
                return true;
        }
        return false;
    }
};

// Rows of 3 bytes per pixel (blue, green, red) from a top-down 32-bit DIB.
inline std::vector<unsigned char> DibToBgr(const DWORD* pBits, int cx, int cy)
{
    std::vector<unsigned char> arBgr((size_t)cx * cy * 3);
    for (size_t i = 0; i < (size_t)cx * cy; i++)
    {
        arBgr[i * 3 + 0] = (unsigned char)(pBits[i] & 0xFF);
        arBgr[i * 3 + 1] = (unsigned char)((pBits[i] >> 8) & 0xFF);
        arBgr[i * 3 + 2] = (unsigned char)((pBits[i] >> 16) & 0xFF);
    }
    return arBgr;
}

inline bool WriteBgrPng(const std::string& strPath, const std::vector<unsigned char>& arBgr, int cx, int cy)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)cx;
    image.height = (png_uint_32)cy;
    image.format = PNG_FORMAT_BGR;
    return png_image_write_to_file(&image, strPath.c_str(), 0, arBgr.data(), cx * 3, NULL) != 0;
}

// FALSE (with the reason in strError) when the file is missing or not a PNG.
inline bool ReadBgrPng(const std::string& strPath, std::vector<unsigned char>& arBgr, int& cx, int& cy,
                       std::string& strError)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, strPath.c_str()))
    {
        strError = image.message;
        return false;
    }
    image.format = PNG_FORMAT_BGR;
    arBgr.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, NULL, arBgr.data(), 0, NULL))
    {
        strError = image.message;
        png_image_free(&image);
        return false;
    }
    cx = (int)image.width;
    cy = (int)image.height;
    return true;
}

inline std::string GoldenPath(const char* pszName)
{
    return std::string(DM_TESTS_DIR) + "/" + pszName + ".png";
}

inline std::string GoldenOutputPath(const char* pszName, const char* pszSuffix)
{
    std::string strName(pszName);
    for (char& ch : strName)
        ch = ch == '/' || ch == '\\' ? '_' : ch;
    ::CreateDirectoryA(DM_TEST_OUTPUT_DIR, NULL);
    return std::string(DM_TEST_OUTPUT_DIR) + "/" + strName + pszSuffix + ".png";
}

// Compares the picture with the PNG at strGolden; pszName names the pictures written on a mismatch.
inline ::testing::AssertionResult CompareWithPng(const std::vector<unsigned char>& arActual, int cx, int cy,
                                                 const std::string& strGolden, const char* pszName,
                                                 const GoldenTolerance& tolerance)
{
    std::vector<unsigned char> arExpected;
    int cxExpected = 0, cyExpected = 0;
    std::string strError;
    std::string strActualPath = GoldenOutputPath(pszName, "_actual");
    if (!ReadBgrPng(strGolden, arExpected, cxExpected, cyExpected, strError))
    {
        WriteBgrPng(strActualPath, arActual, cx, cy);
        return ::testing::AssertionFailure() << "no golden image " << strGolden << " (" << strError
                                             << "); the picture drawn is " << strActualPath;
    }
    if (cxExpected != cx || cyExpected != cy)
    {
        WriteBgrPng(strActualPath, arActual, cx, cy);
        return ::testing::AssertionFailure() << "golden image " << strGolden << " is " << cxExpected << "x"
                                             << cyExpected << ", the picture drawn " << cx << "x" << cy << " ("
                                             << strActualPath << ")";
    }

    size_t nFailing = 0, nExcused = 0;
    std::vector<unsigned char> arDiff(arActual.size());
    for (int y = 0; y < cy; y++)
    {
        for (int x = 0; x < cx; x++)
        {
            size_t i = (size_t)y * cx + x;
            bool bOutside = false;
            for (int c = 0; c < 3; c++)
                bOutside = bOutside || abs((int)arActual[i * 3 + c] - (int)arExpected[i * 3 + c]) > tolerance.nChannel;
            bool bExcusable = bOutside && tolerance.InTextArea(x, y);
            nFailing += bOutside && !bExcusable ? 1 : 0;
            nExcused += bExcusable ? 1 : 0;
            // Blue, green, red: failing red, excused yellow, matching a faded copy.
            for (int c = 0; c < 3; c++)
            {
                unsigned char chFaded = (unsigned char)(192 + arActual[i * 3 + c] / 4);
                arDiff[i * 3 + c] = !bOutside ? chFaded : (c == 2 || (bExcusable && c == 1)) ? 255 : 0;
            }
        }
    }
    double dExcused = (double)nExcused / ((double)cx * cy);
    if (nFailing == 0 && dExcused <= tolerance.dMaxOutside)
        return ::testing::AssertionSuccess();

    std::string strDiffPath = GoldenOutputPath(pszName, "_diff");
    WriteBgrPng(strActualPath, arActual, cx, cy);
    WriteBgrPng(strDiffPath, arDiff, cx, cy);
    return ::testing::AssertionFailure() << nFailing << " pixels outside the text areas and " << nExcused
                                         << " inside them (" << dExcused * 100 << " % of the picture) differ from "
                                         << strGolden << " by more than " << tolerance.nChannel
                                         << "; drawn: " << strActualPath << ", differences: " << strDiffPath
                                         << " (DUNMARROW_UPDATE_GOLDEN=1 rewrites the golden image)";
}

// pszName is the PNG's path under tests/ without ".png" ("toolkit/calendar/golden/dayview_theme0").
inline ::testing::AssertionResult MatchesGolden(const DWORD* pBits, int cx, int cy, const char* pszName,
                                                const GoldenTolerance& tolerance = GoldenTolerance())
{
    ::GdiFlush();
    std::vector<unsigned char> arActual = DibToBgr(pBits, cx, cy);
    std::string strGolden = GoldenPath(pszName);
    const char* pszUpdate = getenv("DUNMARROW_UPDATE_GOLDEN");
    if (pszUpdate && strcmp(pszUpdate, "1") == 0)
    {
        if (!WriteBgrPng(strGolden, arActual, cx, cy))
            return ::testing::AssertionFailure() << "cannot write the golden image " << strGolden;
        std::printf("golden image rewritten: %s\n", strGolden.c_str());
        return ::testing::AssertionSuccess();
    }
    return CompareWithPng(arActual, cx, cy, strGolden, pszName, tolerance);
}
} // namespace dm_test
