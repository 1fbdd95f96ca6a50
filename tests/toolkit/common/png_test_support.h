// PNG bytes assembled in the tests with zlib, and small pixel helpers for 32-bit DIB sections.
#pragma once

#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace pngtest
{
typedef std::vector<unsigned char> Bytes;

inline void PutBE32(Bytes& out, unsigned long v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

inline void PutChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutBE32(out, static_cast<unsigned long>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, crc32(0, body.data(), static_cast<uInt>(body.size())));
}

struct Chunk
{
    const char* type;
    Bytes data;
};

// rows: one entry per scanline, the packed samples without the filter byte.
inline Bytes MakePng(unsigned long width, unsigned long height, int bitDepth, int colorType,
                     const std::vector<Bytes>& rows, const std::vector<Chunk>& before = {})
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    ihdr.insert(ihdr.end(), {static_cast<unsigned char>(bitDepth), static_cast<unsigned char>(colorType), 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    for (const Chunk& c : before)
        PutChunk(png, c.type, c.data);
    Bytes raw;
    for (const Bytes& row : rows)
    {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(size);
    compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(size);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

// The same image as MakePng gives for 8-bit samples of nBytes bytes per pixel, stored interlaced: the seven
// passes of Adam7, each a small image of the pixels it picks.
inline Bytes MakeInterlacedPng(unsigned long width, unsigned long height, int colorType, int nBytes,
                               const std::vector<Bytes>& rows)
{
    static const int s_passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};   // x0, y0, dx, dy
    Bytes raw;
    for (const auto& pass : s_passes)
    {
        if ((unsigned long)pass[0] >= width || (unsigned long)pass[1] >= height)
            continue;
        for (unsigned long y = pass[1]; y < height; y += pass[3])
        {
            raw.push_back(0);
            for (unsigned long x = pass[0]; x < width; x += pass[2])
                raw.insert(raw.end(), rows[y].begin() + x * nBytes, rows[y].begin() + (x + 1) * nBytes);
        }
    }
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, static_cast<unsigned char>(colorType), 0, 0, 1});
    PutChunk(png, "IHDR", ihdr);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(size);
    compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(size);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

// A 2x2 RGBA image: red, green / blue, half-transparent grey.
inline Bytes MakeRgbaPng()
{
    return MakePng(2, 2, 8, 6, {{255, 0, 0, 255, 0, 255, 0, 255}, {0, 0, 255, 255, 100, 100, 100, 128}});
}

inline std::wstring TempPath(const wchar_t* prefix)
{
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    ::GetTempFileNameW(dir, prefix, 0, path);
    return path;
}

inline bool WriteFileBytes(const std::wstring& path, const Bytes& bytes)
{
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = ::WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
    ::CloseHandle(h);
    return ok;
}

// The pixel (B, G, R, A as a DWORD) of a 32-bit bitmap at (x, y) counted from the top row, read
// through GetDIBits so the bitmap's own row order does not matter.
inline DWORD DibPixel(HBITMAP hBitmap, int x, int y)
{
    BITMAP bm;
    if (!hBitmap || !::GetObject(hBitmap, sizeof(bm), &bm) || x >= bm.bmWidth || y >= bm.bmHeight)
        return 0xDEADBEEF;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    bmi.bmiHeader.biHeight = -bm.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bits((size_t)bm.bmWidth * bm.bmHeight);
    HDC hDC = ::CreateCompatibleDC(NULL);
    int lines = ::GetDIBits(hDC, hBitmap, 0, bm.bmHeight, bits.data(), &bmi, DIB_RGB_COLORS);
    ::DeleteDC(hDC);
    return lines == bm.bmHeight ? bits[(size_t)y * bm.bmWidth + x] : 0xDEADBEEF;
}

// The first pixel in the bitmap's memory: the top-left one for a top-down DIB section.
inline DWORD FirstStoredPixel(HBITMAP hBitmap)
{
    DIBSECTION ds;
    if (!hBitmap || ::GetObject(hBitmap, sizeof(ds), &ds) != sizeof(ds) || !ds.dsBm.bmBits)
        return 0xDEADBEEF;
    ::GdiFlush();
    return *(const DWORD*)ds.dsBm.bmBits;
}

inline bool IsDibSection(HBITMAP hBitmap)
{
    DIBSECTION ds;
    return hBitmap && ::GetObject(hBitmap, sizeof(ds), &ds) == sizeof(ds);
}
}   // namespace pngtest
