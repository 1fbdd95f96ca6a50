// libpng reports errors by longjmp, so nothing in the decoding frames may own C++ objects with
// destructors, and no C++ exception may cross libpng: the read callback catches what CFile throws
// and turns it into png_error, and every buffer lives in a plain context block freed after setjmp.
#include "common/QKVGraphicBitmapPng.h"

#include <framework/Exceptions.h>

#include <png.h>

#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace
{
struct PngReadContext
{
    CFile* pFile;
    png_structp png;
    png_infop info;
    BYTE* pPixels;
    png_bytep* pRows;
};

void PNGCBAPI QKVPngReadData(png_structp png, png_bytep pData, png_size_t nLength)
{
    PngReadContext* pContext = static_cast<PngReadContext*>(png_get_io_ptr(png));
    UINT nRead = 0;
    bool bFailed = false;
    try
    {
        nRead = pContext->pFile->Read(pData, static_cast<UINT>(nLength));
    }
    catch (CException* e)
    {
        e->Delete();
        bFailed = true;
    }
    catch (...)
    {
        bFailed = true;
    }
    if (bFailed || nRead != nLength)
        png_error(png, "unexpected end of data");
}

void PNGCBAPI QKVPngError(png_structp png, png_const_charp)
{
    // No message: a damaged image is an ordinary failure of the load.
    png_longjmp(png, 1);
}

void PNGCBAPI QKVPngWarning(png_structp, png_const_charp)
{
}

// Everything between setjmp and the end of decoding; returns false on a libpng error.
bool DecodeRows(PngReadContext& ctx, UINT& nWidth, UINT& nHeight, UINT& nChannels, size_t& nRowBytes)
{
    png_structp png = ctx.png;
    png_infop info = ctx.info;

    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, &ctx, QKVPngReadData);
    png_set_sig_bytes(png, 8);
    // libpng believes the sizes a file states up to its own far limits: a chunk of text may be
    // reserved at 2 GB before the data runs out (an oversized chunk is only a warning to it). The
    // program's images need none of that: the limits are what they can need, and the chunks of
    // variable size that decoding does not use are skipped unread.
    png_set_user_limits(png, CQKVGraphicBitmapPng::nMaxDimension, CQKVGraphicBitmapPng::nMaxDimension);
    png_set_chunk_cache_max(png, CQKVGraphicBitmapPng::nMaxAncillaryChunks);
    png_set_chunk_malloc_max(png, CQKVGraphicBitmapPng::nMaxChunkBytes);
    static const png_byte s_abUnused[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL\0hIST\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, s_abUnused, (int)(sizeof(s_abUnused) / 5));
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, NULL, 0);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int nBitDepth = 0, nColorType = 0;
    png_get_IHDR(png, info, &width, &height, &nBitDepth, &nColorType, NULL, NULL, NULL);

    if (nBitDepth == 16)
        png_set_strip_16(png);
    if (nColorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (nBitDepth < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
    if (nColorType == PNG_COLOR_TYPE_GRAY || nColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);

    png_color_16p pBackground = NULL;
    if (png_get_bKGD(png, info, &pBackground) && pBackground)
        png_set_background(png, pBackground, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);

    double dFileGamma = 0;
    if (png_get_gAMA(png, info, &dFileGamma))
        png_set_gamma(png, 2.2, dFileGamma);

    // An interlaced image is read whole: libpng puts its seven passes together row by row.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &nBitDepth, &nColorType, NULL, NULL, NULL);
    size_t nRow = png_get_rowbytes(png, info);
    UINT nChan = png_get_channels(png, info);

    // The buffer is row bytes x height: refuse sizes that overflow or exceed any sane image.
    if (width == 0 || height == 0 || nRow == 0 || (nChan != 3 && nChan != 4) || nBitDepth != 8)
        png_error(png, "unsupported layout");
    if (nRow > CQKVGraphicBitmapPng::nMaxImageBytes / height)
        png_error(png, "image too large");

    ctx.pPixels = static_cast<BYTE*>(malloc(nRow * height));
    ctx.pRows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!ctx.pPixels || !ctx.pRows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        ctx.pRows[y] = ctx.pPixels + y * nRow;

    png_read_image(png, ctx.pRows);
    png_read_end(png, NULL);

    nWidth = width;
    nHeight = height;
    nChannels = nChan;
    nRowBytes = nRow;
    return true;
}
}   // namespace

CQKVGraphicBitmapPng::CQKVGraphicBitmapPng() : m_bAlpha(FALSE)
{
}

// Checks the PNG signature and decodes the file into 8-bit rows; returns FALSE on any error, never half a
// picture.
BOOL CQKVGraphicBitmapPng::ReadPng(CFile* pFile, BYTE** ppPixels, UINT& nWidth, UINT& nHeight, UINT& nChannels,
                                   size_t& nRowBytes)
{
    *ppPixels = NULL;
    if (!pFile)
        return FALSE;

    BYTE sig[8];
    UINT nSig = 0;
    try
    {
        nSig = pFile->Read(sig, 8);
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    if (nSig != 8 || png_sig_cmp(sig, 0, 8) != 0)
        return FALSE;

    PngReadContext ctx = {pFile, NULL, NULL, NULL, NULL};
    ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, QKVPngError, QKVPngWarning);
    if (!ctx.png)
        return FALSE;
    ctx.info = png_create_info_struct(ctx.png);
    if (!ctx.info)
    {
        png_destroy_read_struct(&ctx.png, NULL, NULL);
        return FALSE;
    }

    bool bOK = DecodeRows(ctx, nWidth, nHeight, nChannels, nRowBytes);

    png_destroy_read_struct(&ctx.png, &ctx.info, NULL);
    free(ctx.pRows);
    if (!bOK)
    {
        free(ctx.pPixels);
        return FALSE;
    }
    *ppPixels = ctx.pPixels;
    return TRUE;
}

// Makes a top-down 32-bit DIB section from decoded RGB or RGBA rows, swapping to GDI's BGR order. Alpha is
// copied as it is (not premultiplied); an image without one gets 0. Oversized images are refused before
// anything is allocated.
HBITMAP CQKVGraphicBitmapPng::CreateDIB(const BYTE* pPixels, UINT nWidth, UINT nHeight, UINT nChannels,
                                        size_t nRowBytes)
{
    if (!pPixels || nWidth == 0 || nHeight == 0 || nChannels < 3)
        return NULL;
    if ((uint64_t)nWidth * nHeight * 4 > nMaxImageBytes)
        return NULL;

    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = (LONG)nWidth;
    bmi.bmiHeader.biHeight = -(LONG)nHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    void* pvBits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pvBits, NULL, 0);
    if (!hBitmap || !pvBits)
    {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        return NULL;
    }

    BYTE* pDest = static_cast<BYTE*>(pvBits);
    for (UINT y = 0; y < nHeight; ++y)
    {
        const BYTE* pSrc = pPixels + (size_t)y * nRowBytes;
        for (UINT x = 0; x < nWidth; ++x, pSrc += nChannels, pDest += 4)
        {
            pDest[0] = pSrc[2];
            pDest[1] = pSrc[1];
            pDest[2] = pSrc[0];
            pDest[3] = nChannels == 4 ? pSrc[3] : 0;
        }
    }
    ::GdiFlush();
    return hBitmap;
}

BOOL CQKVGraphicBitmapPng::LoadFromStream(CFile* pFile)
{
    m_bAlpha = FALSE;
    DeleteObject();

    BYTE* pPixels = NULL;
    UINT nWidth = 0, nHeight = 0, nChannels = 0;
    size_t nRowBytes = 0;
    if (!ReadPng(pFile, &pPixels, nWidth, nHeight, nChannels, nRowBytes))
        return FALSE;

    HBITMAP hBitmap = CreateDIB(pPixels, nWidth, nHeight, nChannels, nRowBytes);
    free(pPixels);
    if (!hBitmap)
        return FALSE;

    Attach(hBitmap);
    m_bAlpha = nChannels == 4;
    return m_hObject != NULL;
}

BOOL CQKVGraphicBitmapPng::LoadFromFile(LPCTSTR lpszFileName)
{
    m_bAlpha = FALSE;
    DeleteObject();

    CFile file;
    if (!lpszFileName || !file.Open(lpszFileName, CFile::modeRead | CFile::shareDenyNone))
        return FALSE;
    return LoadFromStream(&file);
}

BOOL CQKVGraphicBitmapPng::LoadFromResource(HMODULE hModule, HRSRC hRes)
{
    m_bAlpha = FALSE;
    DeleteObject();

    if (!hRes)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hModule, hRes);
    if (!hGlobal)
        return FALSE;
    BYTE* pData = static_cast<BYTE*>(::LockResource(hGlobal));
    DWORD nSize = ::SizeofResource(hModule, hRes);
    if (!pData || nSize <= 9)
        return FALSE;

    CMemFile file(pData, nSize, 0);
    return LoadFromStream(&file);
}
