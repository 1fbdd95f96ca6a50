// Bitmap services behind the image manager: loading, 32-bit DIB helpers, premultiplied alpha,
// strip splitting, icon sizes, alpha blending, transparent copies and the whole-area effects.
#include "common/QKVImageManager.h"
#include "common/QKVGraphicBitmapPng.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOsVersionInfo.h"

#include <framework/Exceptions.h>
#include <framework/File.h>
#include <framework/ModuleState.h>

#include <olectl.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace
{
const BYTE PNG_SIGNATURE[4] = {0x89, 'P', 'N', 'G'};

// The resource bytes, or NULL; nSize receives their count.
const BYTE* LockResourceBytes(HMODULE hModule, LPCTSTR lpszName, LPCTSTR lpszType, DWORD& nSize)
{
    nSize = 0;
    if (!lpszName)
        return NULL;
    HRSRC hRes = ::FindResource(hModule, lpszName, lpszType);
    if (!hRes)
        return NULL;
    HGLOBAL hGlobal = ::LoadResource(hModule, hRes);
    if (!hGlobal)
        return NULL;
    nSize = ::SizeofResource(hModule, hRes);
    return static_cast<const BYTE*>(::LockResource(hGlobal));
}

// The first nBytes of the file; FALSE when it cannot be read or is shorter.
BOOL ReadFileHead(LPCTSTR lpszFileName, void* pBuffer, DWORD nBytes)
{
    if (!lpszFileName)
        return FALSE;
    HANDLE hFile = ::CreateFile(lpszFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD nRead = 0;
    BOOL bResult = ::ReadFile(hFile, pBuffer, nBytes, &nRead, NULL) && nRead == nBytes;
    ::CloseHandle(hFile);
    return bResult;
}

// The header of a bottom-up 32-bit BI_RGB bitmap of cx by cy pixels.
void Init32BitHeader(BITMAPINFOHEADER& bih, int cx, int cy)
{
    memset(&bih, 0, sizeof(bih));
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = cx;
    bih.biHeight = cy;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = (DWORD)cx * cy * 4;
}

BOOL GetBitmapInfo(HBITMAP hBitmap, BITMAP& bm)
{
    memset(&bm, 0, sizeof(bm));
    return hBitmap && ::GetObject(hBitmap, sizeof(BITMAP), &bm) == sizeof(BITMAP) && bm.bmWidth > 0 &&
           bm.bmHeight > 0;
}

inline BYTE Clamp255(int n)
{
    return (BYTE)(n < 0 ? 0 : n > 255 ? 255 : n);
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// Loading

BOOL AFXAPI IsPngResource(HMODULE hModule, LPCTSTR lpszResourceName)
{
    DWORD nSize = 0;
    const BYTE* pData = LockResourceBytes(hModule, lpszResourceName, _T("PNG"), nSize);
    return pData && nSize >= 4 && memcmp(pData, PNG_SIGNATURE, 4) == 0;
}

BOOL AFXAPI IsAlphaBitmapResource(HMODULE hModule, LPCTSTR lpszResourceName)
{
    DWORD nSize = 0;
    const BYTE* pData = LockResourceBytes(hModule, lpszResourceName, RT_BITMAP, nSize);
    if (!pData || nSize < sizeof(BITMAPINFOHEADER))
        return FALSE;
    return ((const BITMAPINFOHEADER*)pData)->biBitCount == 32;
}

// Loads a 32-bit BITMAP resource into a DIB section, pixels and alpha copied as they are. Other depths
// answer NULL, and the header's size is checked against the resource's bytes before anything is copied.
HBITMAP AFXAPI LoadAlphaBitmapResource(HMODULE hModule, LPCTSTR lpszResourceName)
{
    DWORD nSize = 0;
    const BYTE* pData = LockResourceBytes(hModule, lpszResourceName, RT_BITMAP, nSize);
    if (!pData || nSize < sizeof(BITMAPINFOHEADER))
        return NULL;

    BITMAPINFOHEADER bih;
    memcpy(&bih, pData, sizeof(bih));
    if (bih.biBitCount != 32 || bih.biWidth <= 0 || bih.biHeight == 0)
        return NULL;
    ULONGLONG nPixels = (ULONGLONG)bih.biWidth * (ULONGLONG)labs(bih.biHeight) * 4;
    if (nPixels > 0x7FFFFFFF || nSize < sizeof(BITMAPINFOHEADER) + nPixels)
        return NULL;

    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader = bih;
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = (DWORD)nPixels;
    void* pBits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (!hBitmap || !pBits)
    {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        return NULL;
    }
    memcpy(pBits, pData + sizeof(BITMAPINFOHEADER), (size_t)nPixels);
    return hBitmap;
}

HBITMAP AFXAPI LoadBitmapFromModule(HMODULE hModule, LPCTSTR lpszResourceName, BOOL* pbAlpha)
{
    if (IsPngResource(hModule, lpszResourceName))
    {
        CQKVGraphicBitmapPng bmp;
        HRSRC hRes = ::FindResource(hModule, lpszResourceName, _T("PNG"));
        if (!bmp.LoadFromResource(hModule, hRes))
            return NULL;
        if (pbAlpha)
            *pbAlpha = bmp.IsAlpha();
        return (HBITMAP)bmp.Detach();
    }

    BOOL bAlpha = IsAlphaBitmapResource(hModule, lpszResourceName);
    if (pbAlpha)
        *pbAlpha = bAlpha;
    if (bAlpha)
        return LoadAlphaBitmapResource(hModule, lpszResourceName);
    return (HBITMAP)::LoadImage(hModule, lpszResourceName, IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE);
}

HBITMAP AFXAPI LoadBitmapFromResource(LPCTSTR lpszResourceName, BOOL* pbAlpha)
{
    return LoadBitmapFromModule(AfxGetResourceHandle(), lpszResourceName, pbAlpha);
}

BOOL AFXAPI IsPngFile(LPCTSTR lpszFileName)
{
    BYTE sig[4];
    return ReadFileHead(lpszFileName, sig, 4) && memcmp(sig, PNG_SIGNATURE, 4) == 0;
}

BOOL AFXAPI IsAlphaBitmapFile(LPCTSTR lpszFileName)
{
    BYTE head[sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)];
    if (!ReadFileHead(lpszFileName, head, sizeof(head)))
        return FALSE;
    BITMAPINFOHEADER bih;
    memcpy(&bih, head + sizeof(BITMAPFILEHEADER), sizeof(bih));
    return bih.biBitCount == 32;
}

// Loads an image file as a bitmap: PNG through our decoder, BMP through the system (as a DIB section when
// it has alpha), and other formats through the picture loader. Reports whether the result has alpha.
HBITMAP AFXAPI LoadBitmapFromFile(LPCTSTR lpszFileName, BOOL* pbAlpha)
{
    if (!lpszFileName)
        return NULL;
    if (IsPngFile(lpszFileName))
    {
        CQKVGraphicBitmapPng bmp;
        if (!bmp.LoadFromFile(lpszFileName))
            return NULL;
        if (pbAlpha)
            *pbAlpha = bmp.IsAlpha();
        return (HBITMAP)bmp.Detach();
    }

    BOOL bAlpha = IsAlphaBitmapFile(lpszFileName);
    if (pbAlpha)
        *pbAlpha = bAlpha;
    HBITMAP hBitmap = (HBITMAP)::LoadImage(NULL, lpszFileName, IMAGE_BITMAP, 0, 0,
                                           LR_LOADFROMFILE | LR_DEFAULTSIZE | (bAlpha ? LR_CREATEDIBSECTION : 0));
    if (hBitmap)
        return hBitmap;

    // Anything else OLE can read (JPEG, GIF, metafiles), flattened on the button face.
    IPicture* pPicture = NULL;
    CStringW strPath(lpszFileName);
    if (FAILED(::OleLoadPicturePath((LPOLESTR)(LPCWSTR)strPath, NULL, 0, 0, IID_IPicture, (LPVOID*)&pPicture)) ||
        !pPicture)
        return NULL;

    OLE_XSIZE_HIMETRIC cxHi = 0;
    OLE_YSIZE_HIMETRIC cyHi = 0;
    pPicture->get_Width(&cxHi);
    pPicture->get_Height(&cyHi);

    HDC hScreen = ::GetDC(NULL);
    HDC hDC = ::CreateCompatibleDC(hScreen);
    ::ReleaseDC(NULL, hScreen);
    int cx = ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSX), cxHi, 2540);
    int cy = ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), cyHi, 2540);

    hBitmap = cx > 0 && cy > 0 ? Create32BitDIBSection(hDC, cx, cy) : NULL;
    if (hBitmap)
    {
        HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
        RECT rc = {0, 0, cx, cy};
        ::FillRect(hDC, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        pPicture->Render(hDC, 0, 0, cx, cy, 0, cyHi - 1, cxHi, -cyHi, NULL);
        ::SelectObject(hDC, hOld);
    }
    ::DeleteDC(hDC);
    pPicture->Release();
    return hBitmap;
}

// ------------------------------------------------------------------------------------------------
// 32-bit DIB helpers

HBITMAP AFXAPI Create32BitDIBSection(HDC hDC, int nWidth, int nHeight, LPBYTE* lpBits)
{
    if (lpBits)
        *lpBits = NULL;
    if (nWidth <= 0 || nHeight <= 0)
        return NULL;

    BITMAPINFO bmi;
    memset(&bmi, 0, sizeof(bmi));
    Init32BitHeader(bmi.bmiHeader, nWidth, nHeight);

    void* pBits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (!hBitmap || !pBits)
    {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        return NULL;
    }
    if (lpBits)
        *lpBits = (LPBYTE)pBits;
    return hBitmap;
}

// Copies a 32-bit bitmap's pixels, alpha included, into memory the caller frees (both blocks with free),
// bottom-up as GetDIBits gives them. Any other depth, or a partial read, answers FALSE with nothing kept.
BOOL AFXAPI GetAlphaBitmapBits(HDC hDC, HBITMAP hBitmap, PBITMAPINFO* ppbmi, LPBYTE* ppBits, UINT* pnSize)
{
    if (ppbmi)
        *ppbmi = NULL;
    if (ppBits)
        *ppBits = NULL;
    if (pnSize)
        *pnSize = 0;

    BITMAP bm;
    if (!ppbmi || !ppBits || !GetBitmapInfo(hBitmap, bm) || bm.bmBitsPixel != 32)
        return FALSE;

    PBITMAPINFO pbmi = (PBITMAPINFO)calloc(1, sizeof(BITMAPINFOHEADER) + 3 * sizeof(RGBQUAD));
    UINT nSize = (UINT)bm.bmWidth * bm.bmHeight * 4;
    LPBYTE pBits = (LPBYTE)malloc(nSize);
    if (!pbmi || !pBits)
    {
        free(pbmi);
        free(pBits);
        return FALSE;
    }
    Init32BitHeader(pbmi->bmiHeader, bm.bmWidth, bm.bmHeight);

    HDC hMemDC = hDC ? NULL : ::CreateCompatibleDC(NULL);
    int nLines = ::GetDIBits(hDC ? hDC : hMemDC, hBitmap, 0, bm.bmHeight, pBits, pbmi, DIB_RGB_COLORS);
    if (hMemDC)
        ::DeleteDC(hMemDC);
    if (nLines != bm.bmHeight)
    {
        free(pbmi);
        free(pBits);
        return FALSE;
    }
    *ppbmi = pbmi;
    *ppBits = pBits;
    if (pnSize)
        *pnSize = nSize;
    return TRUE;
}

namespace
{
// A new bottom-up DIB section of the 32-bit bitmap's size whose pixels fnFill(pSrc, pDest, nSize)
// writes from the bitmap's own; *lpBits (when given) receives them.
template <class TFill>
HBITMAP CopyAlphaBitmapThrough(HBITMAP hBitmap, LPBYTE* lpBits, TFill fnFill)
{
    if (lpBits)
        *lpBits = NULL;
    PBITMAPINFO pbmi = NULL;
    LPBYTE pSrc = NULL;
    UINT nSize = 0;
    if (!GetAlphaBitmapBits(NULL, hBitmap, &pbmi, &pSrc, &nSize))
        return NULL;

    LPBYTE pDest = NULL;
    HBITMAP hCopy = Create32BitDIBSection(NULL, pbmi->bmiHeader.biWidth, pbmi->bmiHeader.biHeight, &pDest);
    if (hCopy)
        fnFill(pSrc, pDest, nSize);
    free(pbmi);
    free(pSrc);
    if (lpBits)
        *lpBits = pDest;
    return hCopy;
}
}   // namespace

HBITMAP AFXAPI CopyAlphaBitmap(HBITMAP hBitmap, LPBYTE* lpBits)
{
    return CopyAlphaBitmapThrough(hBitmap, lpBits,
                                  [](const BYTE* pSrc, LPBYTE pDest, UINT nSize) { memcpy(pDest, pSrc, nSize); });
}

HBITMAP AFXAPI PreMultiplyAlphaBitmap(HBITMAP hBitmap, int* pnAlpha, LPBYTE* lpBits)
{
    return CopyAlphaBitmapThrough(hBitmap, lpBits, [pnAlpha](const BYTE* pSrc, LPBYTE pDest, UINT nSize) {
        BOOL bTransparentSeen = FALSE;
        for (UINT i = 0; i < nSize; i += 4)
        {
            BYTE a = pSrc[i + 3];
            pDest[i + 0] = (BYTE)(pSrc[i + 0] * a / 255);
            pDest[i + 1] = (BYTE)(pSrc[i + 1] * a / 255);
            pDest[i + 2] = (BYTE)(pSrc[i + 2] * a / 255);
            pDest[i + 3] = a;
            if (pnAlpha)
            {
                if (a == 0)
                    bTransparentSeen = TRUE;
                else if (a < 255)
                    *pnAlpha = 1;
                else if (bTransparentSeen || *pnAlpha == -1)
                    *pnAlpha = 1;
            }
        }
        // Opaque or wholly transparent: no real alpha, keep the colours as they are.
        if (pnAlpha && *pnAlpha == 0)
            memcpy(pDest, pSrc, nSize);
    });
}

COLORREF AFXAPI GetBitmapPixel(CBitmap* pBitmap, int x, int y)
{
    if (!pBitmap || !pBitmap->GetSafeHandle())
        return (COLORREF)-1;
    HDC hDC = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDC, pBitmap->GetSafeHandle());
    COLORREF clr = ::GetPixel(hDC, x, y);
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    return clr;
}

// Cuts a 32-bit strip into nCount equal bitmaps, keeping their alpha.
BOOL AFX_CDECL CQKVImageManager::SplitBitmap(HBITMAP hbmSource, int nCount, HBITMAP* pDest)
{
    if (nCount <= 0 || !pDest)
        return FALSE;
    PBITMAPINFO pbmi = NULL;
    LPBYTE pSrc = NULL;
    UINT nSize = 0;
    if (!GetAlphaBitmapBits(NULL, hbmSource, &pbmi, &pSrc, &nSize))
        return FALSE;

    int nWidth = pbmi->bmiHeader.biWidth;
    int nHeight = pbmi->bmiHeader.biHeight;
    int nPartWidth = nWidth / nCount;
    BOOL bResult = nPartWidth > 0;

    LPBYTE* ppParts = (LPBYTE*)calloc(nCount, sizeof(LPBYTE));
    if (!ppParts)
        bResult = FALSE;
    for (int i = 0; bResult && i < nCount; ++i)
    {
        pDest[i] = Create32BitDIBSection(NULL, nPartWidth, nHeight, &ppParts[i]);
        if (!pDest[i])
        {
            for (int j = 0; j < i; ++j)
            {
                ::DeleteObject(pDest[j]);
                pDest[j] = NULL;
            }
            bResult = FALSE;
        }
    }
    if (bResult)
    {
        const DWORD* pRow = (const DWORD*)pSrc;
        for (int y = 0; y < nHeight; ++y, pRow += nWidth)
            for (int i = 0; i < nCount; ++i)
                memcpy(ppParts[i] + (size_t)y * nPartWidth * 4, pRow + i * nPartWidth, (size_t)nPartWidth * 4);
    }
    free(ppParts);
    free(pbmi);
    free(pSrc);
    return bResult;
}

// ------------------------------------------------------------------------------------------------
// Icons

CSize AFXAPI GetIconExtent(HICON hIcon)
{
    CSize sz(0, 0);
    ICONINFO ii;
    if (!hIcon || !::GetIconInfo(hIcon, &ii))
        return sz;
    BITMAP bm;
    if (ii.hbmMask && ::GetObject(ii.hbmMask, sizeof(bm), &bm))
    {
        sz.cx = bm.bmWidth;
        // Monochrome icons stack the AND and XOR masks in one bitmap.
        sz.cy = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    }
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    return sz;
}

HICON AFXAPI ScaleIconToWidth(HICON hIcon, int nWidth, int nHeight, int nNewWidth)
{
    if (!hIcon || nNewWidth == 0 || (nWidth == 0 && nHeight == 0))
        return NULL;
    if (nNewWidth == nWidth)
        return ::CopyIcon(hIcon);
    if (nWidth == 0)
        return NULL;

    int nNewHeight = ::MulDiv(nHeight, nNewWidth, nWidth);
    HIMAGELIST hList = ImageList_Create(nNewWidth, nNewHeight, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (!hList)
        return NULL;
    HICON hResult = NULL;
    if (ImageList_AddIcon(hList, hIcon) == 0)
        hResult = ImageList_GetIcon(hList, 0, ILD_NORMAL);
    ImageList_Destroy(hList);
    return hResult;
}

// ------------------------------------------------------------------------------------------------
// Blending

BOOL AFX_CDECL CQKVImageManager::AlphaBlend(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc)
{
    if (IsPrinterDC(hdcDest))
        return PrinterAlphaBlend(hdcDest, rcDest, hdcSrc, rcSrc);
    CQKVDrawHelpers::PFNALPHABLEND pfnAlphaBlend = QKVGetDrawHelpers()->m_pfnAlphaBlend;
    CQKVOsVersionInfo* pOS = QKVGetOsVersionInfo();

    BOOL bSoftware = (GetDCLayout(hdcDest) != 0 && pOS->IsWin9x()) || !pfnAlphaBlend ||
                     (!pOS->IsWin2KOrGreater() && (rcSrc.left != 0 || rcSrc.top != 0 || rcDest.top < 0));
    if (bSoftware)
        return SoftwareAlphaBlend(hdcDest, rcDest, hdcSrc, rcSrc);

    BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return pfnAlphaBlend(hdcDest, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), hdcSrc, rcSrc.left,
                         rcSrc.top, rcSrc.Width(), rcSrc.Height(), bf);
}

// Alpha blending for device contexts where AlphaBlend is missing or unreliable: copies source and target
// into 32-bit DIBs, mixes each pixel with the source's premultiplied alpha and copies the result back,
// taking mirrored layouts into account.
BOOL AFX_CDECL CQKVImageManager::SoftwareAlphaBlend(HDC hdcDest, const CRect& rcDest, HDC hdcSrc,
                                                    const CRect& rcSrc)
{
    int cx = rcDest.Width(), cy = rcDest.Height();
    if (cx <= 0 || cy <= 0)
        return FALSE;

    DWORD dwSrcLayout = GetDCLayout(hdcSrc);
    DWORD dwDestLayout = GetDCLayout(hdcDest);

    LPBYTE pSrcBits = NULL, pDestBits = NULL, pResultBits = NULL;
    HBITMAP hbmSrc = Create32BitDIBSection(hdcSrc, cx, cy, &pSrcBits);
    HBITMAP hbmDest = Create32BitDIBSection(hdcSrc, cx, cy, &pDestBits);
    HBITMAP hbmResult = Create32BitDIBSection(hdcSrc, cx, cy, &pResultBits);
    HDC hdc1 = ::CreateCompatibleDC(hdcSrc);
    HDC hdc2 = ::CreateCompatibleDC(hdcSrc);

    BOOL bResult = FALSE;
    if (hbmSrc && hbmDest && hbmResult && hdc1 && hdc2)
    {
        SetDCLayout(hdc1, 0);
        SetDCLayout(hdc2, 0);
        ::SetStretchBltMode(hdc1, COLORONCOLOR);
        ::SetStretchBltMode(hdc2, COLORONCOLOR);
        HGDIOBJ hOld1 = ::SelectObject(hdc1, hbmSrc);
        HGDIOBJ hOld2 = ::SelectObject(hdc2, hbmDest);

        bResult = ::StretchBlt(hdc1, 0, 0, cx, cy, hdcSrc, rcSrc.left, rcSrc.top, rcSrc.Width(), rcSrc.Height(),
                               SRCCOPY) &&
                  ::BitBlt(hdc2, 0, 0, cx, cy, hdcDest, rcDest.left, rcDest.top, SRCCOPY);
        ::GdiFlush();

        if (bResult)
        {
            const DWORD* pS = (const DWORD*)pSrcBits;
            const DWORD* pD = (const DWORD*)pDestBits;
            DWORD* pR = (DWORD*)pResultBits;
            for (int y = 0; y < cy; ++y)
            {
                for (int x = 0; x < cx; ++x)
                {
                    DWORD s = pS[y * cx + (dwSrcLayout ? cx - 1 - x : x)];
                    DWORD d = pD[y * cx + (dwDestLayout ? cx - 1 - x : x)];
                    UINT nInvAlpha = 255 - (s >> 24);
                    DWORD r = 0;
                    for (int nShift = 0; nShift < 24; nShift += 8)
                    {
                        UINT c = ((s >> nShift) & 0xFF) + ((d >> nShift) & 0xFF) * nInvAlpha / 255;
                        r |= (DWORD)(c > 255 ? 255 : c) << nShift;
                    }
                    pR[y * cx + x] = r;
                }
            }
            ::SelectObject(hdc1, hbmResult);
            bResult = ::BitBlt(hdcDest, rcDest.left, rcDest.top, cx, cy, hdc1, 0, 0,
                               SRCCOPY | (dwDestLayout ? NOMIRRORBITMAP : 0));
        }
        ::SelectObject(hdc1, hOld1);
        ::SelectObject(hdc2, hOld2);
    }
    if (hdc1)
        ::DeleteDC(hdc1);
    if (hdc2)
        ::DeleteDC(hdc2);
    if (hbmSrc)
        ::DeleteObject(hbmSrc);
    if (hbmDest)
        ::DeleteObject(hbmDest);
    if (hbmResult)
        ::DeleteObject(hbmResult);
    return bResult;
}

// A printer's driver drops an alpha-blended picture without a trace, and what lies under it on the page cannot
// be read back to blend with. The picture goes as an opaque 24-bit picture of its own colours (the
// premultiplied ones divided by their cover), clipped to the pixels that are at least half covering; edges of
// partial cover come out hard, the way a printer's dots are anyway.
BOOL AFX_CDECL CQKVImageManager::PrinterAlphaBlend(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc)
{
    return PrinterCoverBlt(hdcDest, rcDest, hdcSrc, rcSrc, (COLORREF)-1);
}

// Nor can a printer's driver key out a colour: the masks of a transparent blit are raster operations it does
// not carry out, and the keyed pixels come out black. The picture goes opaque, clipped to its other pixels.
BOOL AFX_CDECL CQKVImageManager::PrinterTransparentBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc,
                                                       const CRect& rcSrc, UINT crTransparent)
{
    return PrinterCoverBlt(hdcDest, rcDest, hdcSrc, rcSrc, crTransparent & 0xFFFFFF);
}

// The picture as an opaque 24-bit picture clipped to the pixels that cover: those at least half opaque
// (clrKey -1, premultiplied alpha), or those not of the key colour. Picture and cover are made at the
// printer's own resolution and the picture goes one device pixel for one: a driver that crops a stretched
// picture to the clip scales the part it keeps wrongly, and the cover would then miss the picture.
BOOL AFX_CDECL CQKVImageManager::PrinterCoverBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc,
                                                 COLORREF clrKey)
{
    const BOOL bKeyed = clrKey != (COLORREF)-1;
    // The key as a pixel of the 32-bit picture (blue in the low byte).
    const DWORD dwKey = bKeyed ? (DWORD)(GetBValue(clrKey) | (GetGValue(clrKey) << 8) | (GetRValue(clrKey) << 16)) : 0;
    const int cx = rcSrc.Width(), cy = rcSrc.Height();
    if (cx <= 0 || cy <= 0 || rcDest.Width() <= 0 || rcDest.Height() <= 0)
        return FALSE;
    CRect rcDevice = rcDest;
    ::LPtoDP(hdcDest, (LPPOINT)&rcDevice, 2);
    rcDevice.NormalizeRect();
    const int dx = rcDevice.Width(), dy = rcDevice.Height();
    if (dx <= 0 || dy <= 0)
        return TRUE;   // smaller than a dot: nothing to print

    LPBYTE pSrcBits = NULL;
    HBITMAP hbmSrc = Create32BitDIBSection(hdcSrc, cx, cy, &pSrcBits);
    LPBYTE pOpaqueBits = NULL;
    HBITMAP hbmOpaque = CreateOpaqueDIBSection(hdcSrc, dx, dy, (void**)&pOpaqueBits);
    HDC hdcMem = ::CreateCompatibleDC(hdcSrc);
    HRGN hrgnCover = NULL;
    BOOL bResult = FALSE;
    if (hbmSrc && pSrcBits && hbmOpaque && pOpaqueBits && hdcMem)
    {
        SetDCLayout(hdcMem, 0);
        HGDIOBJ hOld = ::SelectObject(hdcMem, hbmSrc);
        if (::BitBlt(hdcMem, 0, 0, cx, cy, hdcSrc, rcSrc.left, rcSrc.top, SRCCOPY))
        {
            ::GdiFlush();
            // Each source pixel's own colour (premultiplied ones divided by their cover) and whether it covers.
            DWORD* pSrc = (DWORD*)pSrcBits;
            std::vector<BYTE> arCovers((size_t)cx * cy);
            for (size_t i = 0; i < arCovers.size(); i++)
            {
                DWORD dw = pSrc[i];
                if (bKeyed)
                {
                    arCovers[i] = (dw & 0xFFFFFF) != dwKey;
                    continue;
                }
                const UINT nAlpha = dw >> 24;
                arCovers[i] = nAlpha >= 128;
                DWORD dwOwn = 0;
                for (int nShift = 0; nShift < 24; nShift += 8)
                {
                    UINT c = nAlpha ? ((dw >> nShift) & 0xFF) * 255 / nAlpha : 255;
                    dwOwn |= (DWORD)(c > 255 ? 255 : c) << nShift;
                }
                pSrc[i] = dwOwn;
            }
            // Device pixel (x, y) shows source pixel (x * cx / dx, y * cy / dy); the covering ones in runs.
            const int nRowBytes = (dx * 3 + 3) & ~3;
            for (int y = 0; y < dy; y++)
            {
                const size_t nSrcRow = (size_t)(y * (LONGLONG)cy / dy) * cx;
                LPBYTE pOut = pOpaqueBits + (size_t)y * nRowBytes;
                int xRun = -1;
                for (int x = 0; x <= dx; x++)
                {
                    BOOL bCovers = FALSE;
                    if (x < dx)
                    {
                        const size_t nSrc = nSrcRow + (size_t)(x * (LONGLONG)cx / dx);
                        bCovers = arCovers[nSrc];
                        pOut[x * 3] = (BYTE)pSrc[nSrc];
                        pOut[x * 3 + 1] = (BYTE)(pSrc[nSrc] >> 8);
                        pOut[x * 3 + 2] = (BYTE)(pSrc[nSrc] >> 16);
                    }
                    if (bCovers && xRun < 0)
                        xRun = x;
                    else if (!bCovers && xRun >= 0)
                    {
                        HRGN hrgnRun = ::CreateRectRgn(rcDevice.left + xRun, rcDevice.top + y, rcDevice.left + x,
                                                       rcDevice.top + y + 1);
                        if (!hrgnCover)
                            hrgnCover = hrgnRun;
                        else
                        {
                            ::CombineRgn(hrgnCover, hrgnCover, hrgnRun, RGN_OR);
                            ::DeleteObject(hrgnRun);
                        }
                        xRun = -1;
                    }
                }
            }
            if (!hrgnCover)
                bResult = TRUE;   // nothing covers: nothing to print
            else
            {
                // The page's own clip stays in force; the picture's cover narrows it for this one picture.
                HRGN hrgnSaved = ::CreateRectRgn(0, 0, 0, 0);
                BOOL bHadClip = ::GetClipRgn(hdcDest, hrgnSaved) == 1;
                ::ExtSelectClipRgn(hdcDest, hrgnCover, bHadClip ? RGN_AND : RGN_COPY);
                ::SelectObject(hdcMem, hbmOpaque);
                int nOldMode = ::SetStretchBltMode(hdcDest, COLORONCOLOR);
                bResult = ::StretchBlt(hdcDest, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), hdcMem, 0,
                                       0, dx, dy, SRCCOPY);
                ::SetStretchBltMode(hdcDest, nOldMode);
                ::SelectClipRgn(hdcDest, bHadClip ? hrgnSaved : NULL);
                ::DeleteObject(hrgnSaved);
            }
        }
        ::SelectObject(hdcMem, hOld);
    }
    if (hrgnCover)
        ::DeleteObject(hrgnCover);
    if (hdcMem)
        ::DeleteDC(hdcMem);
    if (hbmSrc)
        ::DeleteObject(hbmSrc);
    if (hbmOpaque)
        ::DeleteObject(hbmOpaque);
    return bResult;
}

BOOL AFX_CDECL CQKVImageManager::TransparentBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc, const CRect& rcSrc,
                                                UINT crTransparent)
{
    if (IsPrinterDC(hdcDest))
        return PrinterTransparentBlt(hdcDest, rcDest, hdcSrc, rcSrc, crTransparent);
    CQKVDrawHelpers::PFNTRANSPARENTBLT pfnTransparentBlt = QKVGetDrawHelpers()->m_pfnTransparentBlt;
    if (QKVGetOsVersionInfo()->IsWin2KOrGreater() && pfnTransparentBlt)
        return pfnTransparentBlt(hdcDest, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), hdcSrc,
                                 rcSrc.left, rcSrc.top, rcSrc.Width(), rcSrc.Height(), crTransparent);
    return SoftwareTransparentBlt(hdcDest, rcDest, hdcSrc, rcSrc, crTransparent);
}

// TransparentBlt for where it is missing: builds a mask of the transparent colour and paints the image
// through it, so those pixels leave the target as it was.
BOOL AFX_CDECL CQKVImageManager::SoftwareTransparentBlt(HDC hdcDest, const CRect& rcDest, HDC hdcSrc,
                                                        const CRect& rcSrc, UINT crTransparent)
{
    int cxSrc = rcSrc.Width(), cySrc = rcSrc.Height();
    if (cxSrc <= 0 || cySrc <= 0)
        return FALSE;

    HDC hdcImage = ::CreateCompatibleDC(hdcDest);
    HDC hdcMask = ::CreateCompatibleDC(hdcDest);
    HBITMAP hbmImage = ::CreateCompatibleBitmap(hdcDest, cxSrc, cySrc);
    HBITMAP hbmMask = ::CreateBitmap(cxSrc, cySrc, 1, 1, NULL);
    BOOL bResult = FALSE;
    if (hdcImage && hdcMask && hbmImage && hbmMask)
    {
        HGDIOBJ hOldImage = ::SelectObject(hdcImage, hbmImage);
        HGDIOBJ hOldMask = ::SelectObject(hdcMask, hbmMask);
        ::BitBlt(hdcImage, 0, 0, cxSrc, cySrc, hdcSrc, rcSrc.left, rcSrc.top, SRCCOPY);

        // Transparent pixels white in the mask.
        COLORREF clrOldBk = ::SetBkColor(hdcImage, crTransparent);
        ::BitBlt(hdcMask, 0, 0, cxSrc, cySrc, hdcImage, 0, 0, SRCCOPY);
        ::SetBkColor(hdcImage, clrOldBk);

        if (crTransparent != RGB(0, 0, 0))
        {
            COLORREF clrText = ::SetTextColor(hdcImage, RGB(255, 255, 255));
            COLORREF clrBk = ::SetBkColor(hdcImage, RGB(0, 0, 0));
            ::BitBlt(hdcImage, 0, 0, cxSrc, cySrc, hdcMask, 0, 0, SRCAND);
            ::SetTextColor(hdcImage, clrText);
            ::SetBkColor(hdcImage, clrBk);
        }

        COLORREF clrDestText = ::SetTextColor(hdcDest, RGB(0, 0, 0));
        COLORREF clrDestBk = ::SetBkColor(hdcDest, RGB(255, 255, 255));
        if (rcDest.Width() == cxSrc && rcDest.Height() == cySrc)
        {
            ::BitBlt(hdcDest, rcDest.left, rcDest.top, cxSrc, cySrc, hdcMask, 0, 0, SRCAND);
            bResult = ::BitBlt(hdcDest, rcDest.left, rcDest.top, cxSrc, cySrc, hdcImage, 0, 0, SRCPAINT);
        }
        else
        {
            ::StretchBlt(hdcDest, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), hdcMask, 0, 0, cxSrc,
                         cySrc, SRCAND);
            bResult = ::StretchBlt(hdcDest, rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), hdcImage, 0,
                                   0, cxSrc, cySrc, SRCPAINT);
        }
        ::SetTextColor(hdcDest, clrDestText);
        ::SetBkColor(hdcDest, clrDestBk);
        ::SelectObject(hdcImage, hOldImage);
        ::SelectObject(hdcMask, hOldMask);
    }
    if (hdcImage)
        ::DeleteDC(hdcImage);
    if (hdcMask)
        ::DeleteDC(hdcMask);
    if (hbmImage)
        ::DeleteObject(hbmImage);
    if (hbmMask)
        ::DeleteObject(hbmMask);
    return bResult;
}

void AFXAPI DrawAlphaBitmap(CDC* pDC, HBITMAP hBitmap, int xDest, int yDest, int cxDest, int cyDest, int xSrc,
                            int ySrc, int cxSrc, int cySrc)
{
    if (!pDC || !pDC->GetSafeHdc() || !hBitmap)
        return;
    if (cxSrc == 0 && cySrc == 0)
    {
        cxSrc = cxDest;
        cySrc = cyDest;
    }
    HDC hMemDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
    CQKVImageManager::AlphaBlend(pDC->GetSafeHdc(), CRect(xDest, yDest, xDest + cxDest, yDest + cyDest), hMemDC,
                                 CRect(xSrc, ySrc, xSrc + cxSrc, ySrc + cySrc));
    ::SelectObject(hMemDC, hOld);
    ::DeleteDC(hMemDC);
}

// ------------------------------------------------------------------------------------------------
// Effects

// Turns a 32-bit DIB's pixels into the disabled look in place, by their brightness: between two given
// colours, or grey (nContrast -1 brightens it along a curve, else it is lifted towards white by nContrast).
// Alpha is left alone; other bitmaps are not touched.
void AFX_CDECL CQKVImageManager::DisableBitmap(HBITMAP hBitmap, COLORREF clrLight, COLORREF clrDark, int nContrast)
{
    DIBSECTION ds;
    if (!hBitmap || ::GetObject(hBitmap, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBitsPixel != 32 ||
        !ds.dsBm.bmBits)
        return;
    ::GdiFlush();

    BOOL bTwoColours = clrLight != (COLORREF)-1 && clrDark != (COLORREF)-1;
    BYTE* p = (BYTE*)ds.dsBm.bmBits;
    size_t nPixels = (size_t)ds.dsBm.bmWidth * ds.dsBm.bmHeight;
    for (size_t i = 0; i < nPixels; ++i, p += 4)
    {
        int B = p[0], G = p[1], R = p[2];
        if (bTwoColours)
        {
            double t = (0.299 * R + 0.587 * G + 0.114 * B) / 255.0;
            p[0] = Clamp255((int)(GetBValue(clrDark) * (1 - t) + GetBValue(clrLight) * t));
            p[1] = Clamp255((int)(GetGValue(clrDark) * (1 - t) + GetGValue(clrLight) * t));
            p[2] = Clamp255((int)(GetRValue(clrDark) * (1 - t) + GetRValue(clrLight) * t));
        }
        else if (nContrast == -1)
        {
            double t = (0.299 * R + 0.587 * G + 0.114 * B) / 255.0;
            BYTE g = Clamp255((int)(255 * pow(t, 0.5)));
            p[0] = p[1] = p[2] = g;
        }
        else
        {
            int g = (299 * R + 587 * G + 114 * B) / 1000;
            g = g + (255 - g) * nContrast / 255;
            p[0] = p[1] = p[2] = Clamp255(g);
        }
    }
}

namespace
{
BOOL ApplyEffect(HDC hDC, const CRect& rc, COLORREF clrLight, COLORREF clrDark, int nContrast)
{
    int cx = rc.Width(), cy = rc.Height();
    if (!hDC || cx <= 0 || cy <= 0)
        return FALSE;
    HBITMAP hBitmap = Create32BitDIBSection(hDC, cx, cy);
    HDC hMemDC = ::CreateCompatibleDC(hDC);
    BOOL bResult = FALSE;
    if (hBitmap && hMemDC)
    {
        HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
        if (::BitBlt(hMemDC, 0, 0, cx, cy, hDC, rc.left, rc.top, SRCCOPY))
        {
            ::GdiFlush();
            CQKVImageManager::DisableBitmap(hBitmap, clrLight, clrDark, nContrast);
            bResult = ::BitBlt(hDC, rc.left, rc.top, cx, cy, hMemDC, 0, 0, SRCCOPY);
        }
        ::SelectObject(hMemDC, hOld);
    }
    if (hMemDC)
        ::DeleteDC(hMemDC);
    if (hBitmap)
        ::DeleteObject(hBitmap);
    return bResult;
}
}   // namespace

BOOL AFX_CDECL CQKVImageManager::ApplyDisabledEffect(HDC hDC, const CRect& rc, COLORREF clrLight, COLORREF clrDark)
{
    return ApplyEffect(hDC, rc, clrLight, clrDark, -1);
}

BOOL AFX_CDECL CQKVImageManager::ApplyBlackWhiteEffect(HDC hDC, const CRect& rc, int nContrast)
{
    return ApplyEffect(hDC, rc, (COLORREF)-1, (COLORREF)-1, nContrast);
}
