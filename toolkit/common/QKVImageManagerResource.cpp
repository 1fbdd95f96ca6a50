// Image handles and the shared strips that pool copies of images of one size.
#include "common/QKVImageManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVModuleHandle.h"

#include <framework/ModuleState.h>

#include <string.h>

// ------------------------------------------------------------------------------------------------
// CQKVImageManagerIconHandle

CQKVImageManagerIconHandle::CQKVImageManagerIconHandle()
    : m_hIcon(NULL), m_hBitmap(NULL), m_pBits(NULL), m_bOwnsHandle(FALSE), m_pImageManager(NULL), m_pRInfo(NULL),
      m_nWidth(0), m_nHeight(0), m_hbmMono(NULL), m_bMonoReverted(FALSE)
{
}

// Wraps the icon without owning it: the caller must keep it alive and destroy it, as Clear leaves
// unowned handles alone.
CQKVImageManagerIconHandle::CQKVImageManagerIconHandle(HICON hIcon)
    : m_hIcon(hIcon), m_hBitmap(NULL), m_pBits(NULL), m_bOwnsHandle(FALSE), m_pImageManager(NULL), m_pRInfo(NULL),
      m_nWidth(0), m_nHeight(0), m_hbmMono(NULL), m_bMonoReverted(FALSE)
{
    CalcExtent();
}

CQKVImageManagerIconHandle::CQKVImageManagerIconHandle(HBITMAP hBitmap)
    : m_hIcon(NULL), m_hBitmap(hBitmap), m_pBits(NULL), m_bOwnsHandle(FALSE), m_pImageManager(NULL),
      m_pRInfo(NULL), m_nWidth(0), m_nHeight(0), m_hbmMono(NULL), m_bMonoReverted(FALSE)
{
    CalcExtent();
}

// Copying gives a borrowing view, not a second image: handles and slot are shared with
// m_bOwnsHandle FALSE, so the source has to outlive it. The mono mask is not carried over, since
// each handle deletes its own. CopyHandle makes an independent copy.
CQKVImageManagerIconHandle::CQKVImageManagerIconHandle(const CQKVImageManagerIconHandle& hHandle)
    : m_hIcon(hHandle.m_hIcon), m_hBitmap(hHandle.m_hBitmap), m_pBits(hHandle.m_pBits), m_bOwnsHandle(FALSE),
      m_pImageManager(hHandle.m_pImageManager), m_pRInfo(hHandle.m_pRInfo), m_nWidth(hHandle.m_nWidth),
      m_nHeight(hHandle.m_nHeight), m_hbmMono(NULL), m_bMonoReverted(FALSE)
{
}

// Assignment borrows like the copy constructor, after releasing what this handle owned. The image
// manager is not taken over, so the target stays tied to the one it had.
CQKVImageManagerIconHandle& CQKVImageManagerIconHandle::operator=(const CQKVImageManagerIconHandle& hHandle)
{
    if (this != &hHandle)
    {
        Clear();
        m_hIcon = hHandle.m_hIcon;
        m_hBitmap = hHandle.m_hBitmap;
        m_pBits = hHandle.m_pBits;
        m_pRInfo = hHandle.m_pRInfo;
        m_nWidth = hHandle.m_nWidth;
        m_nHeight = hHandle.m_nHeight;
        m_bOwnsHandle = FALSE;
    }
    return *this;
}

CQKVImageManagerIconHandle::~CQKVImageManagerIconHandle()
{
    Clear();
}

// Returns the handle to the empty state but keeps m_pImageManager, so it can be filled again under
// the same manager.
void CQKVImageManagerIconHandle::Clear()
{
    // The mask is freed whether or not the image is owned, because this handle made it itself.
    FreeMonoMask();
    if (m_bOwnsHandle)
    {
        if (m_hIcon)
            ::DestroyIcon(m_hIcon);
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
        // An owned slot goes back to its strip. That call may delete the slot record or even the
        // resource, so m_pRInfo must not be read afterwards.
        if (m_pRInfo && m_pRInfo->pResource)
            m_pRInfo->pResource->Clear(m_pRInfo);
    }
    m_hIcon = NULL;
    m_hBitmap = NULL;
    m_pBits = NULL;
    m_pRInfo = NULL;
    m_bOwnsHandle = FALSE;
    m_nWidth = m_nHeight = 0;
}

// Takes ownership of the icon. Clear runs first, so hIcon must not be the one this handle already
// owns, and the ownership flag can only be set after it.
void CQKVImageManagerIconHandle::SetIcon(HICON hIcon)
{
    Clear();
    m_hIcon = hIcon;
    m_bOwnsHandle = TRUE;
    CalcExtent();
}

void CQKVImageManagerIconHandle::SetBitmap(HBITMAP hBitmap)
{
    Clear();
    m_hBitmap = hBitmap;
    m_bOwnsHandle = TRUE;
    CalcExtent();
}

// Having a handle is not enough: one whose size could not be read has a 0 by 0 extent and counts
// as empty too, which makes Draw skip it.
BOOL CQKVImageManagerIconHandle::IsEmpty() const
{
    return (!m_hIcon && !m_hBitmap && !m_pRInfo) || (m_nWidth == 0 && m_nHeight == 0);
}

// A bitmap of its own counts as alpha whatever its pixels hold. A plain icon reports FALSE, even
// if it was made with an alpha channel.
BOOL CQKVImageManagerIconHandle::IsAlpha() const
{
    return m_hBitmap != NULL || (m_pRInfo && m_pRInfo->bAlpha);
}

// The first source present decides: strip slot, then icon, then bitmap. If GetObject fails the
// extent stays 0 by 0 and IsEmpty reports the handle as empty.
void CQKVImageManagerIconHandle::CalcExtent()
{
    m_nWidth = m_nHeight = 0;
    if (m_pRInfo && m_pRInfo->pResource)
    {
        CSize sz = m_pRInfo->pResource->GetExtent();
        m_nWidth = sz.cx;
        m_nHeight = sz.cy;
    }
    else if (m_hIcon)
    {
        CSize sz = GetIconExtent(m_hIcon);
        m_nWidth = sz.cx;
        m_nHeight = sz.cy;
    }
    else if (m_hBitmap)
    {
        BITMAP bm;
        if (::GetObject(m_hBitmap, sizeof(bm), &bm))
        {
            m_nWidth = bm.bmWidth;
            m_nHeight = bm.bmHeight;
        }
    }
}

// Swaps the bitmap for a premultiplied one on first use. A non-null m_pBits marks the work as
// done, since multiplying by alpha twice would darken the image. On failure the old bitmap stays,
// NULL is returned and the next call tries again.
LPBYTE CQKVImageManagerIconHandle::PreMultiply()
{
    if (m_hBitmap && !m_pBits)
    {
        LPBYTE pBits = NULL;
        HBITMAP hPre = PreMultiplyAlphaBitmap(m_hBitmap, NULL, &pBits);
        if (hPre)
        {
            // A borrowed bitmap is left to its owner; only one held by this handle is deleted
            // before being replaced.
            if (m_bOwnsHandle)
                ::DeleteObject(m_hBitmap);
            m_hBitmap = hPre;
            m_pBits = pBits;
            m_bOwnsHandle = TRUE;   // the handle holds only this bitmap, which it made
        }
    }
    return m_pBits;
}

// Makes this handle an owned copy of another image: a copied icon or alpha bitmap of its own, or, when
// the manager keeps its images in shared strips, a new slot in the strip for its size. An image taken
// from a strip is cut out first, so the copy never shares a slot with the original.
void CQKVImageManagerIconHandle::CopyHandle(const CQKVImageManagerIconHandle& hHandle)
{
    if (this == &hHandle)
        return;
    Clear();

    // A separate copy is made when there is no manager, the source is empty or the manager does
    // not use shared strips.
    if (!m_pImageManager || hHandle.IsEmpty() || !m_pImageManager->IsUseResources())
    {
        if (hHandle.m_hIcon)
            m_hIcon = ::CopyIcon(hHandle.m_hIcon);
        else if (hHandle.m_hBitmap)
        {
            LPBYTE pBits = NULL;
            m_hBitmap = CopyAlphaBitmap(hHandle.m_hBitmap, &pBits);
            // The pixel pointer is kept only if the source was already premultiplied. Otherwise it
            // stays NULL, so that PreMultiply still converts the copy at its first draw.
            if (hHandle.m_pBits)
                m_pBits = pBits;
        }
        else if (hHandle.m_pRInfo && hHandle.m_pRInfo->pResource)
            hHandle.m_pRInfo->pResource->CreateIcon(*this, hHandle.m_pRInfo);
    }
    else
    {
        CQKVImageManagerResource* pResource = m_pImageManager->GetResource(hHandle.GetExtent());
        if (hHandle.m_pRInfo && hHandle.m_pRInfo->pResource)
        {
            // The temporary owns the cut-out image and frees it at the end of the block. That is
            // fine because Add copies the pixels into the strip and keeps no reference to the
            // handle.
            CQKVImageManagerIconHandle hTemp;
            hHandle.m_pRInfo->pResource->CreateIcon(hTemp, hHandle.m_pRInfo);
            m_pRInfo = pResource ? pResource->Add(hTemp) : NULL;
        }
        else
            m_pRInfo = pResource ? pResource->Add(hHandle) : NULL;
    }
    // If no slot could be had, m_pRInfo is NULL and the handle still counts as empty, despite the
    // size set below.
    m_bOwnsHandle = TRUE;
    m_nWidth = hHandle.m_nWidth;
    m_nHeight = hHandle.m_nHeight;
}

BOOL CQKVImageManagerIconHandle::LoadIcon(UINT nIDResourceIcon, int nWidth, int nHeight)
{
    return LoadIcon(MAKEINTRESOURCE(nIDResourceIcon), nWidth, nHeight);
}

// AfxFindResourceHandle picks the module that holds the icon group, so icons in extension or
// language DLLs are found as well.
BOOL CQKVImageManagerIconHandle::LoadIcon(LPCTSTR lpszResourceName, int nWidth, int nHeight)
{
    HMODULE hModule = AfxFindResourceHandle(lpszResourceName, RT_GROUP_ICON);
    return CreateIconFromResource(hModule, lpszResourceName, nWidth, nHeight, TRUE);
}

namespace
{
#pragma pack(push, 2)
// One entry as it lies in the resource, 14 bytes long. Without the two-byte packing the compiler
// would pad it to 16 for the DWORD, and each entry after the first would be read from the wrong
// place.
struct QKV_GRPICONDIRENTRY
{
    BYTE bWidth;
    BYTE bHeight;
    BYTE bColorCount;
    BYTE bReserved;
    WORD wPlanes;
    WORD wBitCount;
    DWORD dwBytesInRes;
    WORD nID;
};
// The 6-byte header in front of the entries.
struct QKV_GRPICONDIR
{
    WORD idReserved;
    WORD idType;
    WORD idCount;
};
#pragma pack(pop)

// The directory entries of a group icon resource, or NULL.
const QKV_GRPICONDIRENTRY* FindIconGroup(HMODULE hModule, LPCTSTR lpszResourceName, int& nCount)
{
    // Set first so that a caller who gets NULL also sees a count of 0.
    nCount = 0;
    HRSRC hRes = lpszResourceName ? ::FindResource(hModule, lpszResourceName, RT_GROUP_ICON) : NULL;
    HGLOBAL hGlobal = hRes ? ::LoadResource(hModule, hRes) : NULL;
    const BYTE* pData = hGlobal ? (const BYTE*)::LockResource(hGlobal) : NULL;
    DWORD nSize = hRes ? ::SizeofResource(hModule, hRes) : 0;
    if (!pData || nSize < sizeof(QKV_GRPICONDIR))
        return NULL;
    const QKV_GRPICONDIR* pDir = (const QKV_GRPICONDIR*)pData;
    nCount = pDir->idCount;
    // The stated count is cut to what the data can hold. With 3 entries declared, 6 + 3 * 14 = 48
    // bytes are needed; a 40-byte resource gives (40 - 6) / 14 = 2.
    if (sizeof(QKV_GRPICONDIR) + (size_t)nCount * sizeof(QKV_GRPICONDIRENTRY) > nSize)
        nCount = (int)((nSize - sizeof(QKV_GRPICONDIR)) / sizeof(QKV_GRPICONDIRENTRY));
    // The result points into the loaded resource itself, so it needs no freeing but must not
    // outlive the module.
    return (const QKV_GRPICONDIRENTRY*)(pData + sizeof(QKV_GRPICONDIR));
}
}   // namespace

// Makes an icon of the given size from a resource: in an icon group, the matching entry (the last one
// listed wins); a single icon resource is taken as it is.
BOOL CQKVImageManagerIconHandle::CreateIconFromResource(HMODULE hModule, LPCTSTR lpszResourceName, int nWidth,
                                                        int nHeight, BOOL bGroupResource)
{
    // The old image is dropped before anything is looked up, so a failed load leaves the handle
    // empty rather than unchanged.
    Clear();
    int nCount = 0;
    // If no group is found, or a single icon was asked for, the code below looks the name up as an
    // RT_ICON resource.
    const QKV_GRPICONDIRENTRY* pEntries = bGroupResource ? FindIconGroup(hModule, lpszResourceName, nCount) : NULL;
    if (pEntries)
    {
        // Walking backwards lets the last match win. An entry that matches in size but cannot be
        // made into an image is passed over for an earlier one.
        for (int i = nCount - 1; i >= 0; --i)
        {
            // The directory stores sizes in one byte, with 256 written as 0. The cast turns a
            // requested 256 into 0 as well, so it matches. The nested call passes FALSE and thus
            // goes straight to the single icon code.
            if (pEntries[i].bWidth == (BYTE)nWidth && pEntries[i].bHeight == (BYTE)nHeight &&
                CreateIconFromResource(hModule, MAKEINTRESOURCE(pEntries[i].nID), nWidth, nHeight, FALSE))
                return TRUE;
        }
        return FALSE;
    }

    HRSRC hRes = lpszResourceName ? ::FindResource(hModule, lpszResourceName, RT_ICON) : NULL;
    HGLOBAL hGlobal = hRes ? ::LoadResource(hModule, hRes) : NULL;
    BYTE* pData = hGlobal ? (BYTE*)::LockResource(hGlobal) : NULL;
    DWORD nSize = hRes ? ::SizeofResource(hModule, hRes) : 0;
    if (!pData || nSize < sizeof(BITMAPINFOHEADER))
        return FALSE;

    // Copied to a local so that the header fields are read from properly aligned memory.
    BITMAPINFOHEADER bih;
    memcpy(&bih, pData, sizeof(bih));
    // The size test also sends PNG-compressed icons, which do not begin with this header, to the
    // system call below. A height above 1 makes sure that half of it is at least one row.
    if (bih.biSize == sizeof(BITMAPINFOHEADER) && bih.biBitCount == 32 && bih.biWidth > 0 && bih.biHeight > 1)
    {
        // A 32-bit image keeps its alpha as a DIB section; the stored height counts colour and mask.
        int cx = bih.biWidth, cy = bih.biHeight / 2;
        // Computed in 64 bits because the product could overflow an int. A 32 by 32 icon has a
        // stored height of 64, so cy is 32, nBytes is 4096, and the resource must hold at least
        // 4136 bytes.
        ULONGLONG nBytes = (ULONGLONG)cx * cy * 4;
        if (nBytes > 0x7FFFFFFF || sizeof(BITMAPINFOHEADER) + nBytes > nSize)
            return FALSE;
        LPBYTE pBits = NULL;
        HBITMAP hBitmap = Create32BitDIBSection(NULL, cx, cy, &pBits);
        if (!hBitmap)
            return FALSE;
        memcpy(pBits, pData + sizeof(BITMAPINFOHEADER), (size_t)nBytes);
        // SetBitmap leaves m_pBits NULL, so these pixels still get premultiplied before they are
        // drawn. The extent comes from the stored image, not from nWidth and nHeight; drawing
        // scales it.
        SetBitmap(hBitmap);
    }
    else
    {
        HICON hIcon = ::CreateIconFromResourceEx(pData, nSize, TRUE, 0x30000, nWidth, nHeight, 0);
        if (!hIcon)
            return FALSE;
        SetIcon(hIcon);
    }
    return !IsEmpty();
}

// Needed whenever the image changes, or DrawMono would go on using the shape of the previous one.
void CQKVImageManagerIconHandle::FreeMonoMask()
{
    if (m_hbmMono)
        ::DeleteObject(m_hbmMono);
    m_hbmMono = NULL;
}

// A one-bit mask of the image at a size: white where it draws nothing or white, black elsewhere, used by
// DrawMono to draw the image flat in one colour. Kept for the last size and mirroring, since the same icon
// is drawn so again and again.
HBITMAP CQKVImageManagerIconHandle::GetMonoMask(HDC hdc, int nWidth, int nHeight)
{
    // A fresh memory DC is left to right, so only the manager's own setting can mirror the image.
    BOOL bReverted = IsDrawReverted(NULL);
    // Size and mirroring together are the cache key. The bitmap returned belongs to this handle:
    // callers must not delete it, and it is valid only until Clear or a call with another key.
    if (m_hbmMono && m_szMono == CSize(nWidth, nHeight) && m_bMonoReverted == bReverted)
        return m_hbmMono;
    FreeMonoMask();

    // The image over white, then white to 1 and every other colour to 0 by the blit to one bit.
    HBITMAP hColor = ::CreateCompatibleBitmap(hdc, nWidth, nHeight);
    HBITMAP hMono = ::CreateBitmap(nWidth, nHeight, 1, 1, NULL);
    if (!hColor || !hMono)
    {
        if (hColor)
            ::DeleteObject(hColor);
        if (hMono)
            ::DeleteObject(hMono);
        return NULL;
    }
    // Draw wants a CDC, so the memory DC is attached to one. It is detached before being deleted
    // below, or the CDC destructor would delete it a second time.
    CDC dcColor;
    dcColor.Attach(::CreateCompatibleDC(hdc));
    HGDIOBJ hOldColor = ::SelectObject(dcColor, hColor);
    RECT rc = {0, 0, nWidth, nHeight};
    ::FillRect(dcColor, &rc, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    // An empty image draws nothing here and yields a mask that is white all over.
    Draw(&dcColor, CPoint(0, 0), nWidth, nHeight, FALSE);
    // In a blit from colour to one bit, GDI turns pixels equal to the source DC's background
    // colour into 1 and the rest into 0. That is why the background colour is set to white on the
    // colour DC, not on this one.
    HDC hMonoDC = ::CreateCompatibleDC(hdc);
    HGDIOBJ hOldMono = ::SelectObject(hMonoDC, hMono);
    ::SetBkColor(dcColor, RGB(255, 255, 255));
    ::BitBlt(hMonoDC, 0, 0, nWidth, nHeight, dcColor, 0, 0, SRCCOPY);
    ::SelectObject(hMonoDC, hOldMono);
    ::DeleteDC(hMonoDC);
    ::SelectObject(dcColor, hOldColor);
    ::DeleteDC(dcColor.Detach());
    ::DeleteObject(hColor);

    m_hbmMono = hMono;
    m_szMono = CSize(nWidth, nHeight);
    m_bMonoReverted = bReverted;
    return m_hbmMono;
}

// A handle with no manager of its own follows the global one, which is used without a null test
// and so has to exist by then.
BOOL CQKVImageManagerIconHandle::IsDrawReverted(CDC* pDC) const
{
    CQKVImageManager* pManager = m_pImageManager ? m_pImageManager : QKVGetImageManager();
    return pManager->IsDrawReverted(pDC);
}

// Gives an icon drawn by GDI a usable alpha channel. It is painted over magenta in a 32-bit
// bitmap, and each pixel that is still magenta becomes transparent while the others become opaque.
// An icon pixel of exactly that colour therefore vanishes too.
void CQKVImageManagerIconHandle::DrawIconComposited(CDC* pDC, CPoint pt, CSize szIcon)
{
    LPBYTE pBits = NULL;
    HBITMAP hBitmap = Create32BitDIBSection(NULL, szIcon.cx, szIcon.cy, &pBits);
    if (!hBitmap)
        return;
    HDC hMemDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
    HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
    RECT rc = {0, 0, szIcon.cx, szIcon.cy};
    HBRUSH hBrush = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(hMemDC, &rc, hBrush);
    ::DeleteObject(hBrush);
    ::DrawIconEx(hMemDC, 0, 0, m_hIcon, szIcon.cx, szIcon.cy, 0, NULL, DI_NORMAL);
    ::GdiFlush();
    // The flush above finishes pending GDI drawing before the bits are read directly. A pixel
    // 0x00336699 becomes 0xFF336699 and magenta becomes 0. With alpha only 0 or 255, the result is
    // already in premultiplied form.
    DWORD* p = (DWORD*)pBits;
    for (int i = 0; i < szIcon.cx * szIcon.cy; ++i)
        p[i] = (p[i] & 0xFFFFFF) == 0xFF00FF ? 0 : (p[i] | 0xFF000000);
    CQKVImageManager::AlphaBlend(pDC->GetSafeHdc(), CRect(pt, szIcon), hMemDC, CRect(CPoint(0, 0), szIcon));
    ::SelectObject(hMemDC, hOld);
    ::DeleteDC(hMemDC);
    ::DeleteObject(hBitmap);
}

// Draws the icon at pt in the given size: through its shared resource strip when it has one, else from its
// own icon or bitmap. Mirrored device contexts get the image flipped so icons do not read backwards.
void CQKVImageManagerIconHandle::Draw(CDC* pDC, CPoint pt, int nWidth, int nHeight, BOOL bDrawComposited)
{
    if (IsEmpty() || !pDC || !pDC->GetSafeHdc())
        return;
    CSize sz(nWidth, nHeight);

    // A slot is drawn by its resource, which holds the pixels and the lock that guards them.
    if (m_pRInfo && m_pRInfo->pResource)
    {
        m_pRInfo->pResource->Draw(pDC, m_pRInfo, pt, sz, bDrawComposited);
        return;
    }

    if (m_hIcon)
    {
        if (IsDrawReverted(pDC))
        {
            // Mirror through a mask and image pair stretched with a negative width.
            HDC hdc = pDC->GetSafeHdc();
            // The image is drawn over black and the mask kept apart, because the two are combined
            // on the target by AND and then XOR. Black leaves the target unchanged in the XOR
            // step.
            HDC hImageDC = ::CreateCompatibleDC(hdc);
            HDC hMaskDC = ::CreateCompatibleDC(hdc);
            HBITMAP hbmImage = ::CreateCompatibleBitmap(hdc, nWidth, nHeight);
            HBITMAP hbmMask = ::CreateBitmap(nWidth, nHeight, 1, 1, NULL);
            HGDIOBJ hOldImage = ::SelectObject(hImageDC, hbmImage);
            HGDIOBJ hOldMask = ::SelectObject(hMaskDC, hbmMask);
            RECT rc = {0, 0, nWidth, nHeight};
            ::FillRect(hImageDC, &rc, (HBRUSH)::GetStockObject(BLACK_BRUSH));
            ::DrawIconEx(hImageDC, 0, 0, m_hIcon, nWidth, nHeight, 0, NULL, DI_NORMAL);
            ::DrawIconEx(hMaskDC, 0, 0, m_hIcon, nWidth, nHeight, 0, NULL, DI_MASK);
            // A one-bit source is expanded with the target's text and background colours. Black
            // for 0 clears the pixels the icon will cover, white for 1 keeps the rest. With pt.x
            // 10 and nWidth 16, the blits then start at column 25 and run left to 10.
            COLORREF clrText = ::SetTextColor(hdc, RGB(0, 0, 0));
            COLORREF clrBk = ::SetBkColor(hdc, RGB(255, 255, 255));
            ::StretchBlt(hdc, pt.x + nWidth - 1, pt.y, -nWidth, nHeight, hMaskDC, 0, 0, nWidth, nHeight, SRCAND);
            ::StretchBlt(hdc, pt.x + nWidth - 1, pt.y, -nWidth, nHeight, hImageDC, 0, 0, nWidth, nHeight,
                         SRCINVERT);
            ::SetTextColor(hdc, clrText);
            ::SetBkColor(hdc, clrBk);
            ::SelectObject(hImageDC, hOldImage);
            ::SelectObject(hMaskDC, hOldMask);
            ::DeleteObject(hbmImage);
            ::DeleteObject(hbmMask);
            ::DeleteDC(hImageDC);
            ::DeleteDC(hMaskDC);
        }
        else if (bDrawComposited)
            DrawIconComposited(pDC, pt, sz);
        else
            ::DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, m_hIcon, nWidth, nHeight, 0, NULL, DI_NORMAL);
        return;
    }

    if (m_hBitmap)
    {
        // Has to come before the bitmap is selected below: the blend expects premultiplied
        // colours, and this call may replace m_hBitmap.
        PreMultiply();
        CRect rcSrc(0, 0, m_nWidth, m_nHeight);
        CRect rcDest(pt, sz);
        // Only done when the height is not scaled, since then one source row equals one target
        // row. With height 16 and pt.y -5, source rows 5 to 15 land on target rows 0 to 10.
        if (pt.y < 0 && nHeight == m_nHeight)
        {
            // Rows above the DC's top are left out rather than handed to the blend.
            int nSkip = -pt.y;
            if (nSkip >= m_nHeight)
                return;
            rcSrc.top = nSkip;
            rcDest = CRect(pt.x, 0, pt.x + nWidth, nHeight - nSkip);
        }
        HDC hMemDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
        HGDIOBJ hOld = ::SelectObject(hMemDC, m_hBitmap);
        CQKVImageManager::AlphaBlend(pDC->GetSafeHdc(), rcDest, hMemDC, rcSrc);
        ::SelectObject(hMemDC, hOld);
        ::DeleteDC(hMemDC);
    }
}

// ------------------------------------------------------------------------------------------------
// CQKVImageManagerResource::CBitmapDC

CQKVImageManagerResource::CBitmapDC::CBitmapDC() : m_hOldBitmap(NULL)
{
    HDC hScreen = ::GetDC(NULL);
    Attach(::CreateCompatibleDC(hScreen));
    ::ReleaseDC(NULL, hScreen);
}

// The DC's first bitmap goes back in before the DC is deleted, so no strip bitmap is still
// selected. Detaching keeps the base class from deleting the DC again.
CQKVImageManagerResource::CBitmapDC::~CBitmapDC()
{
    SetBitmap(NULL);
    HDC hDC = Detach();
    if (hDC)
        ::DeleteDC(hDC);
}

// Selects a bitmap, or with NULL puts back the one the DC was created with. The DC never owns what
// is selected; callers must pass NULL before deleting a bitmap or selecting it into another DC.
void CQKVImageManagerResource::CBitmapDC::SetBitmap(HBITMAP hBitmap)
{
    if (!m_hDC)
        return;
    if (hBitmap)
    {
        HBITMAP hPrev = (HBITMAP)::SelectObject(m_hDC, hBitmap);
        // Only the first bitmap displaced is remembered. When the image is followed directly by
        // the mask, the second call displaces the image, which must not be taken for the original.
        if (!m_hOldBitmap)
            m_hOldBitmap = hPrev;
    }
    else if (m_hOldBitmap)
    {
        ::SelectObject(m_hDC, m_hOldBitmap);
        m_hOldBitmap = NULL;
    }
}

// ------------------------------------------------------------------------------------------------
// CQKVImageManagerResource

CQKVImageManagerResource::CQKVImageManagerResource(CQKVImageManager* pImageManager, CSize szIcon)
    : m_hbmpImage(NULL), m_hbmpMask(NULL), m_pBits(NULL), m_pImageManager(pImageManager), m_nWidth(szIcon.cx),
      m_nHeight(szIcon.cy), m_nAllocWidth(0), m_bOrphaned(FALSE)
{
}

// RemoveAll does nothing while slots are in use, so the object may only be destroyed once
// m_arrAlloc is empty. Release and Clear both keep to this.
CQKVImageManagerResource::~CQKVImageManagerResource()
{
    RemoveAll();
}

// Ends the manager's hold on the strip. With no slot in use the object deletes itself at once;
// otherwise it lives on until Clear takes back the last slot. The manager must not use the pointer
// after this call.
void CQKVImageManagerResource::Release()
{
    CSingleLock lock(&m_cs, TRUE);
    m_pImageManager = NULL;
    m_bOrphaned = TRUE;
    BOOL bUnused = m_arrAlloc.GetSize() == 0;
    // The lock is a member of this object and has to be let go before the delete.
    lock.Unlock();
    if (bUnused)
        delete this;
}

void CQKVImageManagerResource::RemoveAll()
{
    CSingleLock lock(&m_cs, TRUE);
    // A slot in use belongs to its handle: the strips stay while any is held.
    if (m_arrAlloc.GetSize() > 0)
        return;
    // GDI does not delete a bitmap that is still selected into a DC.
    m_dc.SetBitmap(NULL);
    for (INT_PTR i = 0; i < m_arrFree.GetSize(); ++i)
        delete m_arrFree[i];
    m_arrFree.RemoveAll();
    if (m_hbmpImage)
        ::DeleteObject(m_hbmpImage);
    if (m_hbmpMask)
        ::DeleteObject(m_hbmpMask);
    m_hbmpImage = m_hbmpMask = NULL;
    m_pBits = NULL;
    // Back to zero, so the next AllocBitmap starts a new strip at column 0.
    m_nAllocWidth = 0;
}

// Hands out a slot of the strip: one freed before, else the image and mask bitmaps are grown by one slot
// with the existing images copied over. Returns NULL when the bigger bitmaps cannot be made.
QKV_IMAGERESOURCE_INFO* CQKVImageManagerResource::AllocBitmap()
{
    if (m_arrFree.GetSize() > 0)
    {
        // A reused slot keeps its rectangle, but also its old pixels and alpha flag, which Add has
        // to overwrite.
        QKV_IMAGERESOURCE_INFO* pRInfo = m_arrFree[m_arrFree.GetSize() - 1];
        m_arrFree.RemoveAt(m_arrFree.GetSize() - 1);
        m_arrAlloc.Add(pRInfo);
        return pRInfo;
    }

    int nNewWidth = m_nAllocWidth + m_nWidth;
    LPBYTE pNewBits = NULL;
    // Both new bitmaps are made before the old ones are touched, so a failure leaves the strip and
    // its slots as they were.
    HBITMAP hbmpImage = Create32BitDIBSection(NULL, nNewWidth, m_nHeight, &pNewBits);
    HBITMAP hbmpMask = ::CreateBitmap(nNewWidth, m_nHeight, 1, 1, NULL);
    if (!hbmpImage || !hbmpMask)
    {
        if (hbmpImage)
            ::DeleteObject(hbmpImage);
        if (hbmpMask)
            ::DeleteObject(hbmpMask);
        return NULL;
    }

    // A bitmap can be selected into only one DC at a time, and the old mask is about to be
    // selected into another and then deleted.
    m_dc.SetBitmap(NULL);
    if (m_hbmpImage)
    {
        ::GdiFlush();
        // Copied row by row because the row length changes. Growing from two 16-pixel slots to
        // three, row 1 moves from byte 128 to byte 192.
        for (int y = 0; y < m_nHeight; ++y)
            memcpy(pNewBits + (size_t)y * nNewWidth * 4, (LPBYTE)m_pBits + (size_t)y * m_nAllocWidth * 4,
                   (size_t)m_nAllocWidth * 4);

        HDC hSrc = ::CreateCompatibleDC(NULL);
        HDC hDest = ::CreateCompatibleDC(NULL);
        HGDIOBJ hOldSrc = ::SelectObject(hSrc, m_hbmpMask);
        HGDIOBJ hOldDest = ::SelectObject(hDest, hbmpMask);
        ::BitBlt(hDest, 0, 0, m_nAllocWidth, m_nHeight, hSrc, 0, 0, SRCCOPY);
        ::SelectObject(hSrc, hOldSrc);
        ::SelectObject(hDest, hOldDest);
        ::DeleteDC(hSrc);
        ::DeleteDC(hDest);

        ::DeleteObject(m_hbmpImage);
        ::DeleteObject(m_hbmpMask);
    }
    m_hbmpImage = hbmpImage;
    m_hbmpMask = hbmpMask;
    // The pixels have moved, so no pointer into the strip may be kept across this call. Slots are
    // held as rectangles, which stay valid when the strip grows.
    m_pBits = (LPDWORD)pNewBits;

    // The rectangle spans the columns just added: with 32-pixel slots and a strip 96 wide, the new
    // one runs from 96 to 128.
    QKV_IMAGERESOURCE_INFO* pRInfo = new QKV_IMAGERESOURCE_INFO;
    pRInfo->bAlpha = FALSE;
    pRInfo->pResource = this;
    ::SetRect(&pRInfo->rc, m_nAllocWidth, 0, nNewWidth, m_nHeight);
    m_nAllocWidth = nNewWidth;
    m_arrAlloc.Add(pRInfo);
    return pRInfo;
}

// Copies an icon of this resource's size into a free slot of the shared strip bitmap. Icons with an alpha
// channel are stored premultiplied and drawn by alpha blending; others keep a mask beside the image.
// Returns NULL for an icon of another size.
QKV_IMAGERESOURCE_INFO* CQKVImageManagerResource::Add(const CQKVImageManagerIconHandle& hIcon)
{
    CSingleLock lock(&m_cs, TRUE);
    // Images that live in a strip slot are refused as well; CopyHandle cuts them out with
    // CreateIcon first.
    if (hIcon.GetExtent() != CSize(m_nWidth, m_nHeight) || (!hIcon.m_hIcon && !hIcon.m_hBitmap))
        return NULL;

    QKV_IMAGERESOURCE_INFO* pRInfo = AllocBitmap();
    if (!pRInfo)
        return NULL;
    int x0 = pRInfo->rc.left;

    if (hIcon.m_hIcon)
    {
        BOOL bAlpha = FALSE;
        // An icon's alpha channel is looked for only with common controls 6 or later. Before that,
        // icons take the mask route.
        if (HIWORD(QKVGetComCtlVersion()) >= 6)
        {
            ICONINFO ii;
            // GetIconInfo hands out new bitmaps that the caller must delete, which is done below
            // on success and failure alike. The colour bitmap is NULL for a black and white icon.
            if (::GetIconInfo(hIcon.m_hIcon, &ii))
            {
                int nAlpha = -1;
                LPBYTE pBits = NULL;
                HBITMAP hPre = ii.hbmColor ? PreMultiplyAlphaBitmap(ii.hbmColor, &nAlpha, &pBits) : NULL;
                BITMAP bm;
                // The size is checked because the copy below reads rows of exactly m_nWidth pixels
                // from this bitmap.
                if (hPre && nAlpha == 1 && ::GetObject(hPre, sizeof(bm), &bm) && bm.bmWidth == m_nWidth &&
                    bm.bmHeight == m_nHeight)
                {
                    ::GdiFlush();
                    // m_pBits counts in pixels but pBits in bytes, hence the factor 4 on one side
                    // only. For row 2 of the second 16-pixel slot in a strip 32 wide, the target
                    // index is 2 * 32 + 16 = 80.
                    for (int y = 0; y < m_nHeight; ++y)
                        memcpy(m_pBits + (size_t)y * m_nAllocWidth + x0, pBits + (size_t)y * m_nWidth * 4,
                               (size_t)m_nWidth * 4);
                    bAlpha = TRUE;
                }
                if (hPre)
                    ::DeleteObject(hPre);
                if (ii.hbmColor)
                    ::DeleteObject(ii.hbmColor);
                if (ii.hbmMask)
                    ::DeleteObject(ii.hbmMask);
            }
        }
        if (!bAlpha)
        {
            // Image and mask are both cleared first, since a reused slot still shows its former
            // icon. The image needs black around it so that the XOR in Draw leaves transparent
            // parts alone.
            RECT rcSlot = {x0, 0, x0 + m_nWidth, m_nHeight};
            m_dc.SetBitmap(m_hbmpImage);
            ::FillRect(m_dc, &rcSlot, (HBRUSH)::GetStockObject(BLACK_BRUSH));
            ::DrawIconEx(m_dc, x0, 0, hIcon.m_hIcon, m_nWidth, m_nHeight, 0, NULL, DI_NORMAL);
            m_dc.SetBitmap(m_hbmpMask);
            ::FillRect(m_dc, &rcSlot, (HBRUSH)::GetStockObject(BLACK_BRUSH));
            ::DrawIconEx(m_dc, x0, 0, hIcon.m_hIcon, m_nWidth, m_nHeight, 0, NULL, DI_MASK);
            m_dc.SetBitmap(NULL);
            ::GdiFlush();
        }
        // Written every time, because a reused slot carries the flag of its last image.
        pRInfo->bAlpha = bAlpha;
    }
    else
    {
        LPBYTE pBits = hIcon.m_pBits;
        HBITMAP hPre = NULL;
        // The source handle is const, so its pixels are premultiplied into a temporary bitmap that
        // is deleted after the copy.
        if (!pBits)
            hPre = PreMultiplyAlphaBitmap(hIcon.m_hBitmap, NULL, &pBits);
        if (pBits)
        {
            ::GdiFlush();
            for (int y = 0; y < m_nHeight; ++y)
                memcpy(m_pBits + (size_t)y * m_nAllocWidth + x0, pBits + (size_t)y * m_nWidth * 4,
                       (size_t)m_nWidth * 4);
        }
        if (hPre)
            ::DeleteObject(hPre);
        pRInfo->bAlpha = TRUE;
    }
    return pRInfo;
}

// Takes a slot back from its handle. The record moves to the free list for AllocBitmap to reuse,
// and a record not in use is ignored. When the last slot comes back, the strip is freed or the
// whole object deleted, so callers must not touch pRInfo afterwards.
void CQKVImageManagerResource::Clear(QKV_IMAGERESOURCE_INFO* pRInfo)
{
    CSingleLock lock(&m_cs, TRUE);
    for (INT_PTR i = 0; i < m_arrAlloc.GetSize(); ++i)
    {
        if (m_arrAlloc[i] == pRInfo)
        {
            m_arrAlloc.RemoveAt(i);
            m_arrFree.Add(pRInfo);
            break;
        }
    }
    if (m_arrAlloc.GetSize() == 0)
    {
        // The flag is read while locked, and the lock released before the delete destroys it.
        // RemoveAll locks and checks again by itself, so a slot handed out in between keeps the
        // strip alive.
        BOOL bOrphaned = m_bOrphaned;
        lock.Unlock();
        if (bOrphaned)
            delete this;   // its manager let it go; the last slot held was this one
        else
            RemoveAll();
    }
}

// Cuts one image out of the shared strip into a handle of its own: an alpha image as a 32-bit DIB
// (whose bits the handle keeps for drawing), any other as an icon made with the strip's mask for its
// transparent parts.
void CQKVImageManagerResource::CreateIcon(CQKVImageManagerIconHandle& hIcon, QKV_IMAGERESOURCE_INFO* pRInfo)
{
    CSingleLock lock(&m_cs, TRUE);
    // On any failure the target is left empty. It must not own pRInfo itself, as this would give
    // the slot back before it is read.
    hIcon.Clear();
    if (!pRInfo || !m_pBits)
        return;

    LPBYTE pBits = NULL;
    HBITMAP hBitmap = Create32BitDIBSection(NULL, m_nWidth, m_nHeight, &pBits);
    if (!hBitmap)
        return;
    ::GdiFlush();
    int x0 = pRInfo->rc.left;
    for (int y = 0; y < m_nHeight; ++y)
        memcpy(pBits + (size_t)y * m_nWidth * 4, m_pBits + (size_t)y * m_nAllocWidth + x0, (size_t)m_nWidth * 4);

    if (pRInfo->bAlpha)
    {
        // SetBitmap resets m_pBits, so the pointer is stored after it. The strip's pixels are
        // already premultiplied, and the pointer keeps PreMultiply from doing it again.
        hIcon.SetBitmap(hBitmap);
        hIcon.m_pBits = pBits;
        return;
    }

    HBITMAP hMask = ::CreateBitmap(m_nWidth, m_nHeight, 1, 1, NULL);
    HDC hDest = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDest, hMask);
    m_dc.SetBitmap(m_hbmpMask);
    ::BitBlt(hDest, 0, 0, m_nWidth, m_nHeight, m_dc, x0, 0, SRCCOPY);
    m_dc.SetBitmap(NULL);
    ::SelectObject(hDest, hOld);
    ::DeleteDC(hDest);

    // CreateIconIndirect copies both bitmaps, so they are deleted right after, whether or not the
    // icon was made.
    ICONINFO ii = {TRUE, 0, 0, hMask, hBitmap};
    HICON hNew = ::CreateIconIndirect(&ii);
    ::DeleteObject(hMask);
    ::DeleteObject(hBitmap);
    if (hNew)
        hIcon.SetIcon(hNew);
}

// Draws one slot of the strip: alpha slots by blending, others through their mask. Composited drawing
// turns the masked image into an alpha one first, since plain raster operations lose the alpha there.
void CQKVImageManagerResource::Draw(CDC* pDC, QKV_IMAGERESOURCE_INFO* pRInfo, CPoint pt, CSize szIcon,
                                    BOOL bDrawComposited)
{
    CSingleLock lock(&m_cs, TRUE);
    // The strip may have been freed or the target size may be empty; in both cases nothing is
    // drawn.
    if (!pDC || !pRInfo || !m_hbmpImage || szIcon.cx <= 0 || szIcon.cy <= 0)
        return;
    HDC hdc = pDC->GetSafeHdc();
    CRect rcSrc(pRInfo->rc);

    if (pRInfo->bAlpha)
    {
        // The strip bitmap is selected only for the time of the blit. Leaving m_dc with its
        // original bitmap between calls is what lets AllocBitmap and RemoveAll replace or delete
        // the strips.
        m_dc.SetBitmap(m_hbmpImage);
        CQKVImageManager::AlphaBlend(hdc, CRect(pt, szIcon), m_dc, rcSrc);
        m_dc.SetBitmap(NULL);
        return;
    }

    if (bDrawComposited)
    {
        LPBYTE pBits = NULL;
        HBITMAP hBitmap = Create32BitDIBSection(NULL, szIcon.cx, szIcon.cy, &pBits);
        if (!hBitmap)
            return;
        HDC hMemDC = ::CreateCompatibleDC(hdc);
        // The stretch mode set next drops pixels instead of combining them, so a scaled mask stays
        // purely black and white for the test below.
        HGDIOBJ hOld = ::SelectObject(hMemDC, hBitmap);
        ::SetStretchBltMode(hMemDC, COLORONCOLOR);
        m_dc.SetBitmap(m_hbmpMask);
        ::StretchBlt(hMemDC, 0, 0, szIcon.cx, szIcon.cy, m_dc, rcSrc.left, 0, rcSrc.Width(), rcSrc.Height(),
                     SRCCOPY);
        ::GdiFlush();
        DWORD* p = (DWORD*)pBits;
        // Black in the mask marks the icon's own pixels, which become opaque black; white becomes
        // fully transparent. The XOR that follows puts the colours in: 0xFF000000 with 0x00336699
        // gives 0xFF336699, while 0 with the black surround stays 0.
        for (int i = 0; i < szIcon.cx * szIcon.cy; ++i)
            p[i] = (p[i] & 0xFFFFFF) == 0 ? 0xFF000000 : 0;
        m_dc.SetBitmap(m_hbmpImage);
        ::StretchBlt(hMemDC, 0, 0, szIcon.cx, szIcon.cy, m_dc, rcSrc.left, 0, rcSrc.Width(), rcSrc.Height(),
                     SRCINVERT);
        m_dc.SetBitmap(NULL);
        ::GdiFlush();
        CQKVImageManager::AlphaBlend(hdc, CRect(pt, szIcon), hMemDC, CRect(CPoint(0, 0), szIcon));
        ::SelectObject(hMemDC, hOld);
        ::DeleteDC(hMemDC);
        ::DeleteObject(hBitmap);
        return;
    }

    int x = pt.x, cx = szIcon.cx;
    // After Release there is no manager any more, so slots still held ask the global one.
    if (m_pImageManager ? m_pImageManager->IsDrawReverted(pDC) : QKVGetImageManager()->IsDrawReverted(pDC))
    {
        // A negative width makes StretchBlt flip the image, starting from its right edge: x 10 and
        // width 16 become 25 and -16.
        x = x + cx - 1;
        cx = -cx;
    }
    COLORREF clrText = ::SetTextColor(hdc, RGB(0, 0, 0));
    COLORREF clrBk = ::SetBkColor(hdc, RGB(255, 255, 255));
    // The mask has to go first: its AND blacks out the icon's shape on the target, and the XOR
    // then fills in the colours. In the other order the AND would wipe out the image.
    m_dc.SetBitmap(m_hbmpMask);
    ::StretchBlt(hdc, x, pt.y, cx, szIcon.cy, m_dc, rcSrc.left, 0, rcSrc.Width(), rcSrc.Height(), SRCAND);
    m_dc.SetBitmap(m_hbmpImage);
    ::StretchBlt(hdc, x, pt.y, cx, szIcon.cy, m_dc, rcSrc.left, 0, rcSrc.Width(), rcSrc.Height(), SRCINVERT);
    m_dc.SetBitmap(NULL);
    ::SetTextColor(hdc, clrText);
    ::SetBkColor(hdc, clrBk);
}
