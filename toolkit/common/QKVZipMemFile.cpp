#include "common/QKVZipMemFile.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace
{
const BYTE kSignature[4] = {'Z', 'I', 'P', '!'};
const UINT kHeaderSize = 8;
// Up to this size a block cannot hold a header and a stream, so it is plain data.
const UINT kMaxPlainOnlySize = 11;
// Below this size compressing is not worth trying.
const DWORD kMinCompressSize = 20;
// zlib's streams inflate to at most about 1032 times their length.
const ULONGLONG kMaxInflateRatio = 1040;

DWORD ReadLE32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

void WriteLE32(BYTE* p, DWORD dw)
{
    p[0] = (BYTE)dw;
    p[1] = (BYTE)(dw >> 8);
    p[2] = (BYTE)(dw >> 16);
    p[3] = (BYTE)(dw >> 24);
}
} // namespace

CQKVZipMemFile::CQKVZipMemFile() : CMemFile(1024)
{
}

CQKVZipMemFile::CQKVZipMemFile(BYTE* pBuffer, UINT nSize) : CMemFile(1024)
{
    AttachCompressedBuffer(pBuffer, nSize, FALSE);
}

// Attaches a buffer that may be compressed: a plain buffer is used as it is; a compressed one is inflated
// only when its stated size is believable and it inflates to exactly that size, else it is refused.
BOOL CQKVZipMemFile::AttachCompressedBuffer(BYTE* pBuffer, UINT nSize, BOOL bAutoDelete)
{
    if (m_lpBuffer != NULL)
        Close();

    if (pBuffer == NULL)
        return nSize == 0;

    if (nSize <= kMaxPlainOnlySize || memcmp(pBuffer, kSignature, sizeof(kSignature)) != 0)
    {
        Attach(pBuffer, nSize, 0);
        m_bAutoDelete = bAutoDelete;
        return TRUE;
    }

    // The stated size comes from a file or the registry: it is believed only when it is within the
    // limit, within what a stream of this length can inflate to, and the stream inflates cleanly to
    // exactly that many bytes. Anything else is unreadable and leaves the file empty, never a
    // buffer of garbage.
    DWORD nUncompressed = ReadLE32(pBuffer + 4);
    BYTE* pData = NULL;
    BOOL bOk = FALSE;
    if (nUncompressed <= kMaxUncompressedSize &&
        nUncompressed <= (ULONGLONG)(nSize - kHeaderSize) * kMaxInflateRatio + kMaxInflateRatio)
    {
        pData = (BYTE*)::malloc(nUncompressed != 0 ? nUncompressed : 1);
        if (pData != NULL)
        {
            uLongf nDestLen = nUncompressed;
            int nResult = ::uncompress(pData, &nDestLen, pBuffer + kHeaderSize, nSize - kHeaderSize);
            bOk = nResult == Z_OK && nDestLen == nUncompressed;
        }
    }

    if (bAutoDelete)
        ::free(pBuffer);

    if (!bOk)
    {
        ::free(pData);
        return FALSE;
    }

    Attach(pData, nUncompressed, 0);
    m_bAutoDelete = TRUE;
    return TRUE;
}

// Reads a whole file into memory and opens it as this memory file, unpacked if it was written compressed.
// Files over the size limit, short reads and read errors answer FALSE with nothing kept.
BOOL CQKVZipMemFile::OpenCompressedFile(LPCTSTR lpszFileName)
{
    CFile file;
    if (!file.Open(lpszFileName, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;

    BYTE* pBuffer = NULL;
    UINT nSize = 0;
    try
    {
        ULONGLONG nLength = file.GetLength();
        if (nLength > kMaxUncompressedSize)
        {
            file.Close();
            return FALSE;
        }
        nSize = (UINT)nLength;
        pBuffer = (BYTE*)::malloc(nSize != 0 ? nSize : 1);
        if (pBuffer == NULL || file.Read(pBuffer, nSize) != nSize)
        {
            ::free(pBuffer);
            file.Close();
            return FALSE;
        }
        file.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        ::free(pBuffer);
        return FALSE;
    }

    return AttachCompressedBuffer(pBuffer, nSize, TRUE);
}

// Takes the file's contents out as a malloc'd block for the caller to free, compressed behind the
// signature and original size when that pays (small contents stay plain). The file is left empty.
void CQKVZipMemFile::DetachCompressedBuffer(BYTE*& pBuffer, DWORD& nSize)
{
    nSize = (DWORD)GetLength();
    BOOL bOwned = m_bAutoDelete;
    pBuffer = Detach();
    m_bAutoDelete = TRUE;
    // A caller's block stays the caller's: hand out a copy that may be freed.
    if (!bOwned && pBuffer != NULL)
    {
        BYTE* pCopy = (BYTE*)::malloc(nSize != 0 ? nSize : 1);
        if (pCopy != NULL)
            memcpy(pCopy, pBuffer, nSize);
        pBuffer = pCopy;
        if (pBuffer == NULL)
            nSize = 0;
    }

    if (nSize < kMinCompressSize || pBuffer == NULL)
        return;

    BYTE* pCompressed = (BYTE*)::malloc((size_t)nSize + kHeaderSize);
    if (pCompressed == NULL)
        return;

    // The output may not be larger than the input: then the plain bytes are the better block.
    uLongf nCompressedLen = nSize;
    if (::compress(pCompressed + kHeaderSize, &nCompressedLen, pBuffer, nSize) != Z_OK)
    {
        ::free(pCompressed);
        return;
    }

    memcpy(pCompressed, kSignature, sizeof(kSignature));
    WriteLE32(pCompressed + 4, nSize);
    ::free(pBuffer);
    pBuffer = pCompressed;
    nSize = (DWORD)nCompressedLen + kHeaderSize;
}
