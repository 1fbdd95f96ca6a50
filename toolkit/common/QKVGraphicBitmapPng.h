// PNG data to a GDI bitmap.
//
// Every "PNG" resource and PNG file of the program becomes a bitmap here: libpng decodes it to
// 8-bit RGB or RGBA rows, which are copied into a top-down 32-bit DIB section (blue, green, red,
// alpha; colours as stored, not premultiplied; alpha 0 for images without an alpha channel).
#pragma once

#include <framework/Gdi.h>
#include <framework/File.h>

class CQKVGraphicBitmapPng : public CBitmap
{
public:
    CQKVGraphicBitmapPng();

    // Each load first drops the bitmap held and clears the alpha flag; FALSE leaves no bitmap.
    // A resource of 9 bytes or less is refused before decoding.
    BOOL LoadFromResource(HMODULE hModule, HRSRC hRes);
    BOOL LoadFromFile(LPCTSTR lpszFileName);
    BOOL LoadFromStream(CFile* pFile);

    // TRUE when the decoded image had an alpha channel (four channels).
    BOOL IsAlpha() const { return m_bAlpha; }

    // The largest decoded pixel buffer accepted (row bytes x height), against hostile headers.
    enum : size_t { nMaxImageBytes = 256u * 1024u * 1024u };
    // libpng's own limits, set to what an image of the program can need: the width and height, the
    // number of ancillary chunks kept (text, palettes, unknown chunks) and the largest chunk
    // reserved in memory (a text or colour profile).
    enum : UINT { nMaxDimension = 16384, nMaxAncillaryChunks = 128, nMaxChunkBytes = 1024 * 1024 };

protected:
    // Decodes the stream; on success *ppPixels holds height rows of nRowBytes bytes (free with free()).
    BOOL ReadPng(CFile* pFile, BYTE** ppPixels, UINT& nWidth, UINT& nHeight, UINT& nChannels, size_t& nRowBytes);
    // A top-down 32-bit DIB section from 8-bit RGB or RGBA rows; NULL on failure.
    HBITMAP CreateDIB(const BYTE* pPixels, UINT nWidth, UINT nHeight, UINT nChannels, size_t nRowBytes);

    BOOL m_bAlpha;
};
