// Bitmaps, icons and a drawing surface for the image tests.
#pragma once

#include "png_test_support.h"

#include <framework/Gdi.h>

#include <functional>

namespace imgtest
{
// A bottom-up 32-bit DIB section; fn(x, y) gives the straight B, G, R, A word of the pixel at (x, y)
// counted from the top.
inline HBITMAP MakeBitmap32(int cx, int cy, const std::function<DWORD(int, int)>& fn)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pv = NULL;
    HBITMAP h = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pv, NULL, 0);
    DWORD* p = (DWORD*)pv;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            p[(cy - 1 - y) * cx + x] = fn(x, y);
    return h;
}

inline HBITMAP SolidBitmap32(int cx, int cy, DWORD bgra)
{
    return MakeBitmap32(cx, cy, [=](int, int) { return bgra; });
}

// An icon whose colour bitmap has no alpha: opaque(x, y) pixels get colour(x, y), the rest are
// transparent through the mask.
inline HICON MakeMaskedIcon(int cx, int cy, const std::function<bool(int, int)>& opaque,
                            const std::function<COLORREF(int, int)>& colour)
{
    HBITMAP hColor = MakeBitmap32(cx, cy, [&](int x, int y) {
        if (!opaque(x, y))
            return (DWORD)0;
        COLORREF c = colour(x, y);
        return (DWORD)(GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16));
    });
    // One-bit mask, rows padded to 16 bits: 1 = transparent.
    int stride = ((cx + 15) / 16) * 2;
    std::vector<BYTE> maskBits((size_t)stride * cy, 0);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if (!opaque(x, y))
                maskBits[y * stride + x / 8] |= (BYTE)(0x80 >> (x % 8));
    HBITMAP hMask = ::CreateBitmap(cx, cy, 1, 1, maskBits.data());
    ICONINFO ii = {TRUE, 0, 0, hMask, hColor};
    HICON hIcon = ::CreateIconIndirect(&ii);
    ::DeleteObject(hColor);
    ::DeleteObject(hMask);
    return hIcon;
}

inline DWORD Bgra(BYTE r, BYTE g, BYTE b, BYTE a)
{
    return (DWORD)b | ((DWORD)g << 8) | ((DWORD)r << 16) | ((DWORD)a << 24);
}

// A 32-bit DIB section selected into a memory DC, filled with one colour.
class Canvas
{
public:
    Canvas(int cx, int cy, COLORREF fill) : m_cx(cx), m_cy(cy)
    {
        m_hBitmap = MakeBitmap32(cx, cy, [](int, int) { return (DWORD)0; });
        m_dc.Attach(::CreateCompatibleDC(NULL));
        m_hOld = ::SelectObject(m_dc, m_hBitmap);
        Fill(fill);
    }
    ~Canvas()
    {
        ::SelectObject(m_dc, m_hOld);
        ::DeleteDC(m_dc.Detach());
        ::DeleteObject(m_hBitmap);
    }
    void Fill(COLORREF fill)
    {
        HBRUSH hBrush = ::CreateSolidBrush(fill);
        RECT rc = {0, 0, m_cx, m_cy};
        ::FillRect(m_dc, &rc, hBrush);
        ::DeleteObject(hBrush);
    }
    // The colour part of the pixel, as a COLORREF.
    COLORREF Pixel(int x, int y)
    {
        ::GdiFlush();
        DWORD d = pngtest::DibPixel(m_hBitmap, x, y);
        return RGB((d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF);
    }
    CDC* DC() { return &m_dc; }
    HDC hDC() { return m_dc.GetSafeHdc(); }
    HBITMAP Bitmap() { return m_hBitmap; }

private:
    int m_cx, m_cy;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    CDC m_dc;
};
}   // namespace imgtest
