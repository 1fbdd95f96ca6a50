// The stored forms of the image manager: icons in archives (bitmap records) and the manager's icon
// sets in property exchanges.
//
// Bitmap records come from files and the registry, so nothing in a record is trusted: the header
// size, dimensions, bit depth, compression and pixel size are checked before anything is allocated
// or copied, and a bad record fails the load with an archive exception.
#include "common/QKVImageManager.h"
#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

#include <string.h>

#include <memory>
#include <new>
#include <vector>

namespace
{
const DWORD ICON_SCHEMA = 34;
const LPCTSTR ICONSET_CHECKSUM = _T("CQKVImageManagerIcons");

// Limits for records read back: no toolkit image comes near them.
const LONG MAX_RECORD_DIMENSION = 0x4000;
const DWORD MAX_RECORD_PIXEL_BYTES = 64u * 1024u * 1024u;

int ColorTableEntries(int nBitCount)
{
    return nBitCount == 4 ? 16 : nBitCount == 8 ? 256 : 3;
}

DWORD StrideBytes(LONG nWidth, int nBitCount)
{
    return (DWORD)((((ULONGLONG)nWidth * nBitCount + 31) / 32) * 4);
}

// Writes a bitmap as a record of its header and pixels, read back by ReadBitmapRecord. No bitmap, or one
// that cannot be read, is written as an empty record.
void WriteBitmapRecord(CArchive& ar, HBITMAP hBitmap)
{
    BITMAP bm;
    if (!hBitmap || !::GetObject(hBitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    {
        ar.WriteCount(0);
        return;
    }
    int nBitCount = bm.bmBitsPixel * bm.bmPlanes;
    if (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 16 && nBitCount != 24)
        nBitCount = 32;

    DWORD nHeaderSize = sizeof(BITMAPINFOHEADER) + ColorTableEntries(nBitCount) * sizeof(RGBQUAD);
    DWORD nPixelSize = StrideBytes(bm.bmWidth, nBitCount) * bm.bmHeight;

    std::unique_ptr<BYTE[]> pHeader(new (std::nothrow) BYTE[nHeaderSize]);
    std::unique_ptr<BYTE[]> pPixels(new (std::nothrow) BYTE[nPixelSize]);
    if (!pHeader || !pPixels)
    {
        ar.WriteCount(0);
        return;
    }
    memset(pHeader.get(), 0, nHeaderSize);
    BITMAPINFO* pbmi = (BITMAPINFO*)pHeader.get();
    pbmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    pbmi->bmiHeader.biWidth = bm.bmWidth;
    pbmi->bmiHeader.biHeight = bm.bmHeight;
    pbmi->bmiHeader.biPlanes = 1;
    pbmi->bmiHeader.biBitCount = (WORD)nBitCount;
    pbmi->bmiHeader.biCompression = BI_RGB;
    pbmi->bmiHeader.biSizeImage = nPixelSize;

    // A memory DC of its own: the screen's would cost a trip to the display for every record.
    HDC hDC = ::CreateCompatibleDC(NULL);
    int nLines = ::GetDIBits(hDC, hBitmap, 0, bm.bmHeight, pPixels.get(), pbmi, DIB_RGB_COLORS);
    ::DeleteDC(hDC);
    if (nLines != bm.bmHeight)
    {
        ar.WriteCount(0);
        return;
    }
    pbmi->bmiHeader.biSizeImage = nPixelSize;

    ar.WriteCount(nHeaderSize);
    ar.Write(pHeader.get(), nHeaderSize);
    ar.WriteCount(nPixelSize);
    ar.Write(pPixels.get(), nPixelSize);
}

void ReadExactly(CArchive& ar, void* pBuffer, UINT nBytes)
{
    if (ar.Read(pBuffer, nBytes) != nBytes)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

void ThrowBadRecord()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

bool IsRecordDimension(DWORD n)
{
    return n > 0 && n <= (DWORD)MAX_RECORD_DIMENSION;
}

// A DIB section from one bitmap record, NULL for a missing one; *ppBits receives its pixels.
HBITMAP ReadBitmapRecord(CArchive& ar, LPBYTE* ppBits = NULL)
{
    if (ppBits)
        *ppBits = NULL;
    DWORD_PTR nHeaderSize = ar.ReadCount();
    if (nHeaderSize == 0)
        return NULL;
    if (nHeaderSize < sizeof(BITMAPINFOHEADER) || nHeaderSize > sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD))
        ThrowBadRecord();

    // Room for a full colour table whatever the record holds, so GDI never reads past our buffer.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    ReadExactly(ar, header.data(), (UINT)nHeaderSize);
    BITMAPINFOHEADER& bih = *(BITMAPINFOHEADER*)header.data();

    int nBitCount = bih.biBitCount;
    LONG nWidth = bih.biWidth;
    LONG nHeight = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    if (bih.biSize != sizeof(BITMAPINFOHEADER) || bih.biPlanes != 1 || nWidth <= 0 ||
        nWidth > MAX_RECORD_DIMENSION || nHeight <= 0 || nHeight > MAX_RECORD_DIMENSION)
        ThrowBadRecord();
    if (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 16 && nBitCount != 24 &&
        nBitCount != 32)
        ThrowBadRecord();
    if (!(bih.biCompression == BI_RGB ||
          (bih.biCompression == BI_BITFIELDS && (nBitCount == 16 || nBitCount == 32))))
        ThrowBadRecord();
    DWORD nTableBytes = 0;
    if (nBitCount <= 8)
    {
        DWORD nEntries = bih.biClrUsed ? bih.biClrUsed : (1u << nBitCount);
        if (nEntries > (1u << nBitCount))
            ThrowBadRecord();
        nTableBytes = nEntries * sizeof(RGBQUAD);
    }
    else if (bih.biCompression == BI_BITFIELDS)
        nTableBytes = 3 * sizeof(DWORD);
    if (sizeof(BITMAPINFOHEADER) + nTableBytes > nHeaderSize)
        ThrowBadRecord();

    DWORD nNeeded = StrideBytes(nWidth, nBitCount) * (DWORD)nHeight;
    DWORD_PTR nPixelSize = ar.ReadCount();
    if (bih.biSizeImage != 0 && bih.biSizeImage < nNeeded)
        ThrowBadRecord();
    if (nPixelSize < nNeeded || nPixelSize > MAX_RECORD_PIXEL_BYTES)
        ThrowBadRecord();
    // A stated size beyond the data is damage: refused before anything is reserved for it.
    ar.EnsureBytesLeft(nPixelSize);

    std::vector<BYTE> pixels((size_t)nPixelSize);
    ReadExactly(ar, pixels.data(), (UINT)nPixelSize);

    bih.biSizeImage = nNeeded;
    void* pBits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(NULL, (BITMAPINFO*)header.data(), DIB_RGB_COLORS, &pBits, NULL, 0);
    if (!hBitmap || !pBits)
    {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        AfxThrowMemoryException();
    }
    memcpy(pBits, pixels.data(), nNeeded);
    if (ppBits)
        *ppBits = bih.biHeight > 0 && nBitCount == 32 ? (LPBYTE)pBits : NULL;
    return hBitmap;
}
}   // namespace

// ------------------------------------------------------------------------------------------------

// Stores an icon as a colour bitmap record and a mask record (the colour premultiplied), or loads them back
// into an icon handle. A failure while reading frees what was already read before the exception goes on.
void CQKVImageManagerIcon::SerializeIcon(CQKVImageManagerIconHandle& hIcon, CArchive& ar, long nSchema)
{
    if (ar.IsStoring())
    {
        CQKVImageManagerIconHandle hCopy;
        hCopy.CopyHandle(hIcon);
        hCopy.PreMultiply();
        if (hCopy.GetBitmap())
        {
            WriteBitmapRecord(ar, hCopy.GetBitmap());
            WriteBitmapRecord(ar, NULL);
        }
        else if (hCopy.GetIcon())
        {
            ICONINFO ii;
            if (::GetIconInfo(hCopy.GetIcon(), &ii))
            {
                WriteBitmapRecord(ar, ii.hbmColor);
                WriteBitmapRecord(ar, ii.hbmMask);
                if (ii.hbmColor)
                    ::DeleteObject(ii.hbmColor);
                if (ii.hbmMask)
                    ::DeleteObject(ii.hbmMask);
            }
            else
            {
                WriteBitmapRecord(ar, NULL);
                WriteBitmapRecord(ar, NULL);
            }
        }
        else
        {
            WriteBitmapRecord(ar, NULL);
            WriteBitmapRecord(ar, NULL);
        }
        return;
    }

    LPBYTE pBits = NULL;
    HBITMAP hColor = ReadBitmapRecord(ar, &pBits);
    HBITMAP hMask = NULL;
    try
    {
        hMask = ReadBitmapRecord(ar);
    }
    catch (...)
    {
        if (hColor)
            ::DeleteObject(hColor);
        throw;
    }

    CQKVImageManagerIconHandle hLoaded;
    if (hColor && hMask)
    {
        BITMAP bm;
        ::GetObject(hColor, sizeof(bm), &bm);
        HIMAGELIST hList = ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 1);
        if (hList)
        {
            if (ImageList_Add(hList, hColor, hMask) == 0)
            {
                HICON hNew = ImageList_GetIcon(hList, 0, ILD_NORMAL);
                if (hNew)
                    hLoaded.SetIcon(hNew);
            }
            ImageList_Destroy(hList);
        }
        ::DeleteObject(hColor);
        ::DeleteObject(hMask);
    }
    else if (hColor)
    {
        hLoaded.SetBitmap(hColor);
        // Newer data holds premultiplied pixels; older data is premultiplied on first use.
        if (nSchema > 24)
            hLoaded.m_pBits = pBits;
    }
    else if (hMask)
        ::DeleteObject(hMask);

    hIcon.CopyHandle(hLoaded);
}

// Saves or loads one icon size: its height, the record's schema, then the normal, disabled, hot, checked
// and pressed images. Older schemas lack the checked (up to 7) and pressed (up to 16) images; a record
// with an impossible size, or a normal image of another height, is rejected as damaged.
void CQKVImageManagerIcon::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << (DWORD)m_nHeight;
        ar << ICON_SCHEMA;
        SerializeIcon(m_hIcon, ar, ICON_SCHEMA);
        SerializeIcon(m_hDisabled, ar, ICON_SCHEMA);
        SerializeIcon(m_hHot, ar, ICON_SCHEMA);
        SerializeIcon(m_hChecked, ar, ICON_SCHEMA);
        SerializeIcon(m_hPressed, ar, ICON_SCHEMA);
        return;
    }

    DWORD dwHeight = 0, dwSchema = 0;
    ar >> dwHeight;
    ar >> dwSchema;
    // Sizes scale each other when the icon is drawn: only what an image can have is taken.
    if (!IsRecordDimension(dwHeight) || !IsRecordDimension((DWORD)m_nWidth))
        ThrowBadRecord();
    m_nHeight = (int)dwHeight;
    Refresh();
    SerializeIcon(m_hIcon, ar, (long)dwSchema);
    if (!m_hIcon.IsEmpty() && m_hIcon.GetExtent().cy != m_nHeight)
    {
        m_hIcon.Clear();
        ThrowBadRecord();
    }
    SerializeIcon(m_hDisabled, ar, (long)dwSchema);
    SerializeIcon(m_hHot, ar, (long)dwSchema);
    if (dwSchema > 7)
        SerializeIcon(m_hChecked, ar, (long)dwSchema);
    if (dwSchema > 16)
        SerializeIcon(m_hPressed, ar, (long)dwSchema);
}

// ------------------------------------------------------------------------------------------------

// Stores or loads one command's icons, one entry per width and state. A wrong checksum is refused as a bad
// class, so data of another layout is never read as icons.
void CQKVImageManager::DoPropExchangeIconSet(UINT nCommand, CQKVPropExchange* pPX)
{
    CString strCheckSum = ICONSET_CHECKSUM;
    QKVExchangeString(pPX, _T("CheckSum"), strCheckSum, ICONSET_CHECKSUM);
    if (pPX->IsLoading() && strCheckSum != ICONSET_CHECKSUM)
        AfxThrowArchiveException(CArchiveException::badClass);

    CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Icon")));

    if (pPX->IsStoring())
    {
        CQKVImageManagerIconSet* pIconSet = GetIconSet(nCommand);
        DWORD dwCount = pIconSet ? (DWORD)pIconSet->m_mapIcons.GetCount() : 0;
        POSITION posEnum = pEnumerator->GetPosition(dwCount);
        POSITION pos = pIconSet ? pIconSet->m_mapIcons.GetStartPosition() : NULL;
        while (posEnum && pos)
        {
            UINT nWidth = 0;
            CQKVImageManagerIcon* pIcon = NULL;
            pIconSet->m_mapIcons.GetNextAssoc(pos, nWidth, pIcon);
            CQKVPropExchangeSection sec(pEnumerator->GetNext(posEnum));
            QKVExchangeLong(sec, _T("Width"), nWidth, 16);
            QKVExchangeSerialize(sec, _T("Data"), pIcon);
        }
        return;
    }

    CQKVImageManagerIconSet* pIconSet = GetIconSet(nCommand);
    if (pIconSet)
        pIconSet->RemoveAll();
    else
    {
        pIconSet = new CQKVImageManagerIconSet(nCommand, this);
        m_mapImages.SetAt(nCommand, pIconSet);
    }

    POSITION posEnum = pEnumerator->GetPosition(0);
    while (posEnum)
    {
        CQKVPropExchangeSection sec(pEnumerator->GetNext(posEnum));
        UINT nWidth = 16;
        QKVExchangeLong(sec, _T("Width"), nWidth, 16);
        if (!IsRecordDimension(nWidth))
            continue;   // no icon has such a width: the record is refused

        CQKVImageManagerIcon* pIcon = new CQKVImageManagerIcon(nCommand, (int)nWidth, 15, pIconSet);
        // A damaged image keeps what was read of it; the next icon is still loaded.
        QKVExchangeSerialize(sec, _T("Data"), pIcon);

        CQKVImageManagerIcon* pOld = NULL;
        if (pIconSet->m_mapIcons.Lookup(nWidth, pOld) && pOld)
        {
            pOld->m_pIconSet = NULL;
            pOld->InternalRelease();
        }
        pIconSet->m_mapIcons.SetAt(nWidth, pIcon);
    }
}

// Stores or loads every icon set of the manager, one section each; the binary form goes through an archive.
// A failed load puts back the sets held before it (kept aside in a binary snapshot), never half of them.
void CQKVImageManager::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("IconSet")));

    if (pPX->IsStoring())
    {
        POSITION posEnum = pEnumerator->GetPosition((DWORD)m_mapImages.GetCount());
        POSITION pos = m_mapImages.GetStartPosition();
        while (posEnum && pos)
        {
            UINT nID = 0;
            CQKVImageManagerIconSet* pIconSet = NULL;
            m_mapImages.GetNextAssoc(pos, nID, pIconSet);
            CQKVPropExchangeSection sec(pEnumerator->GetNext(posEnum));
            QKVExchangeLong(sec, _T("Id"), nID, 0);
            DoPropExchangeIconSet(nID, sec);
        }
        return;
    }

    // A load that fails part-way (a damaged file or registry value) leaves the manager as it was:
    // what it held is kept in an archive meanwhile.
    CMemFile snapshot;
    const BOOL bSnapshot = m_mapImages.GetCount() > 0;
    if (bSnapshot)
    {
        CArchive ar(&snapshot, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        DoPropExchange(&px);
        ar.Close();
    }
    try
    {
        RemoveAll();
        POSITION posEnum = pEnumerator->GetPosition(0);
        while (posEnum)
        {
            CQKVPropExchangeSection sec(pEnumerator->GetNext(posEnum));
            UINT nID = 0;
            QKVExchangeLong(sec, _T("Id"), nID, 0);
            DoPropExchangeIconSet(nID, sec);
        }
    }
    catch (...)
    {
        RemoveAll();
        if (bSnapshot)
        {
            snapshot.SeekToBegin();
            CArchive ar(&snapshot, CArchive::load);
            CQKVPropExchangeArchive px(ar);
            DoPropExchange(&px);
            ar.Close();
        }
        throw;
    }
}

void CQKVImageManager::Serialize(CArchive& ar)
{
    CQKVPropExchangeArchive px(ar);
    DoPropExchange(&px);
}
