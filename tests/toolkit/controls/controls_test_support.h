// A parent window for the controls, and a module of resources made at run time (an icon and a bitmap
// under string names) for the loading paths of the themed button.
#pragma once

#include "common/imagemanager_test_support.h"
#include "common/window_test_support.h"

#include <framework/ModuleState.h>

#include <string>
#include <vector>

namespace ctltest
{
const COLORREF TEST_RED = RGB(255, 0, 0);

// A copy of this program with an opaque red 16 x 16 icon "QKTESTICON" (and icon id 77) and a 16 x 16
// 24-bit bitmap 78 (magenta corner, blue elsewhere) added, loaded as a data file.
class CResourceModule
{
public:
    CResourceModule() : m_hModule(NULL)
    {
        wchar_t szExe[MAX_PATH], szTemp[MAX_PATH];
        ::GetModuleFileNameW(NULL, szExe, MAX_PATH);
        ::GetTempPathW(MAX_PATH, szTemp);
        m_strPath = std::wstring(szTemp) + L"qk_controls_resources.dll";
        if (!::CopyFileW(szExe, m_strPath.c_str(), FALSE))
            return;
        HANDLE hUpdate = ::BeginUpdateResourceW(m_strPath.c_str(), FALSE);
        if (hUpdate == NULL)
            return;
        WORD wLang = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

        // The icon image: header with double height, 32-bit colours, a 1-bit AND mask of zeros.
        std::vector<BYTE> icon(sizeof(BITMAPINFOHEADER) + 16 * 16 * 4 + 16 * 4, 0);
        BITMAPINFOHEADER* pHeader = (BITMAPINFOHEADER*)icon.data();
        pHeader->biSize = sizeof(BITMAPINFOHEADER);
        pHeader->biWidth = 16;
        pHeader->biHeight = 32;
        pHeader->biPlanes = 1;
        pHeader->biBitCount = 32;
        DWORD* pPixels = (DWORD*)(icon.data() + sizeof(BITMAPINFOHEADER));
        for (int i = 0; i < 16 * 16; i++)
            pPixels[i] = 0xFFFF0000;
        ::UpdateResourceW(hUpdate, RT_ICON, MAKEINTRESOURCEW(1), wLang, icon.data(), (DWORD)icon.size());

#pragma pack(push, 2)
        struct
        {
            WORD idReserved, idType, idCount;
            BYTE bWidth, bHeight, bColorCount, bReserved;
            WORD wPlanes, wBitCount;
            DWORD dwBytesInRes;
            WORD nID;
        } group = {0, 1, 1, 16, 16, 0, 0, 1, 32, (DWORD)icon.size(), 1};
#pragma pack(pop)
        ::UpdateResourceW(hUpdate, RT_GROUP_ICON, L"QKTESTICON", wLang, &group, sizeof(group));
        ::UpdateResourceW(hUpdate, RT_GROUP_ICON, MAKEINTRESOURCEW(77), wLang, &group, sizeof(group));

        std::vector<BYTE> bitmap(sizeof(BITMAPINFOHEADER) + 16 * 16 * 3, 0);
        pHeader = (BITMAPINFOHEADER*)bitmap.data();
        pHeader->biSize = sizeof(BITMAPINFOHEADER);
        pHeader->biWidth = 16;
        pHeader->biHeight = 16;
        pHeader->biPlanes = 1;
        pHeader->biBitCount = 24;
        BYTE* pRgb = bitmap.data() + sizeof(BITMAPINFOHEADER);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
            {
                BYTE* p = pRgb + (y * 16 + x) * 3;   // rows from the bottom, B G R
                bool bCorner = y == 15 && x == 0;     // the top-left pixel
                p[0] = 255;
                p[1] = 0;
                p[2] = bCorner ? 255 : 0;
            }
        ::UpdateResourceW(hUpdate, RT_BITMAP, MAKEINTRESOURCEW(78), wLang, bitmap.data(), (DWORD)bitmap.size());
        if (::EndUpdateResourceW(hUpdate, FALSE))
            m_hModule = ::LoadLibraryExW(m_strPath.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~CResourceModule()
    {
        if (m_hModule != NULL)
            ::FreeLibrary(m_hModule);
        ::DeleteFileW(m_strPath.c_str());
    }
    HMODULE m_hModule;
    std::wstring m_strPath;
};

// While it lives, resources are looked up in the given module first.
class CResourceScope
{
public:
    explicit CResourceScope(HMODULE hModule) : m_hOld(AfxGetResourceHandle()) { AfxSetResourceHandle(hModule); }
    ~CResourceScope() { AfxSetResourceHandle(m_hOld); }

private:
    HINSTANCE m_hOld;
};

// An opaque red icon of a size; the caller destroys it.
inline HICON RedIcon(int nSize)
{
    return imgtest::MakeMaskedIcon(nSize, nSize, [](int, int) { return true; }, [](int, int) { return TEST_RED; });
}

inline bool IsRed(COLORREF clr)
{
    return GetRValue(clr) > 200 && GetGValue(clr) < 60 && GetBValue(clr) < 60;
}
} // namespace ctltest
