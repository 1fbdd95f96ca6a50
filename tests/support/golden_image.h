// Golden images: a whole picture drawn into a 32-bit DIB section is compared with a PNG kept under
// tests/ (each channel within 8, at most 0.5 % of the pixels outside). On a mismatch the actual
// picture and a difference picture (differing pixels red on a faded copy) are written to the build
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
    int nChannel = 8;            // largest difference of one channel that still matches
    double dMaxOutside = 0.005;  // share of the pixels allowed outside it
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

// pszName is the PNG's path under tests/ without ".png" ("toolkit/calendar/golden/dayview_theme0").
inline ::testing::AssertionResult MatchesGolden(const DWORD* pBits, int cx, int cy, const char* pszName,
                                                GoldenTolerance tolerance = GoldenTolerance())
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

    size_t nOutside = 0;
    std::vector<unsigned char> arDiff(arActual.size());
    for (size_t i = 0; i < (size_t)cx * cy; i++)
    {
        bool bOutside = false;
        for (int c = 0; c < 3; c++)
            bOutside = bOutside || abs((int)arActual[i * 3 + c] - (int)arExpected[i * 3 + c]) > tolerance.nChannel;
        nOutside += bOutside ? 1 : 0;
        for (int c = 0; c < 3; c++)
            arDiff[i * 3 + c] = bOutside ? (c == 2 ? 255 : 0) : (unsigned char)(192 + arActual[i * 3 + c] / 4);
    }
    double dOutside = (double)nOutside / ((double)cx * cy);
    if (dOutside <= tolerance.dMaxOutside)
        return ::testing::AssertionSuccess();

    std::string strDiffPath = GoldenOutputPath(pszName, "_diff");
    WriteBgrPng(strActualPath, arActual, cx, cy);
    WriteBgrPng(strDiffPath, arDiff, cx, cy);
    return ::testing::AssertionFailure() << nOutside << " pixels (" << dOutside * 100 << " %) differ from "
                                         << strGolden << " by more than " << tolerance.nChannel
                                         << "; drawn: " << strActualPath << ", differences: " << strDiffPath
                                         << " (DUNMARROW_UPDATE_GOLDEN=1 rewrites the golden image)";
}
} // namespace dm_test
