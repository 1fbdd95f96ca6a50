// CMemFile and CSharedFile: files whose bytes live in one memory block.
#include <framework/File.h>

#include <stdlib.h>
#include <string.h>

// Keeps a file's contents in one memory block, with the position, the file length and the block
// size held as separate numbers. Writing and lengthening go through GrowFile, which enlarges the
// block in whole steps by calling Alloc or Realloc; reading stops at the file length, not at the
// block size. The shared variant replaces those allocation hooks with global-memory calls and
// keeps a handle beside the locked pointer, so the two must change together. Detach hands the
// block to the caller, while Close releases it if the file owns it.
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

// ---------------------------------------------------------------------------------------------
// CMemFile

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(NULL),
      m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(0), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(NULL),
      m_bAutoDelete(TRUE)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // Close through this class: a derived class's Free is gone by now, and derived classes close
    // their own blocks in their destructors.
    if (m_lpBuffer != NULL && m_bAutoDelete)
        ::free(m_lpBuffer);
    m_lpBuffer = NULL;
}

// The growth step decides what the block means. With 0, a 100-byte block is a file of length 100
// that cannot grow; with 16, it is an empty file with room for 100 bytes. A block attached with a
// growth step may be passed to Realloc, so it must come from a matching allocator.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (lpBuffer == NULL && nBufferSize != 0)
        AfxThrowInvalidArgException();
    ASSERT(m_lpBuffer == NULL);
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nBufferSize = nBufferSize;
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_lpBuffer = lpBuffer;
    m_bAutoDelete = FALSE;
}

// The caller takes over the block and must release it. The growth step is kept, so a growable file
// can be written again and then starts a fresh block.
BYTE* CMemFile::Detach()
{
    BYTE* lpBuffer = m_lpBuffer;
    m_lpBuffer = NULL;
    m_nFileSize = 0;
    m_nBufferSize = 0;
    m_nPosition = 0;
    return lpBuffer;
}

BYTE* CMemFile::Alloc(SIZE_T nBytes)
{
    return (BYTE*)::malloc(nBytes);
}

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return (BYTE*)::realloc(lpMem, nBytes);
}

BYTE* CMemFile::Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes)
{
    return (BYTE*)::memcpy(lpMemTarget, lpMemSource, nBytes);
}

void CMemFile::Free(BYTE* lpMem)
{
    ::free(lpMem);
}

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    // A file on a caller's block without a growth step cannot move to a bigger one.
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();

    SIZE_T nNewBufferSize = m_nBufferSize;
    // Rounds the missing bytes up to whole growth steps: with a step of 1024, an empty block and
    // 1500 bytes needed, (1500 + 1023) / 1024 gives 2 steps, so 2048 bytes.
    SIZE_T nSteps = (dwNewLen - nNewBufferSize + m_nGrowBytes - 1) / m_nGrowBytes;
    nNewBufferSize += nSteps * m_nGrowBytes;
    if (nNewBufferSize < dwNewLen)   // overflow
        AfxThrowMemoryException();

    BOOL bFresh = m_lpBuffer == NULL;
    BYTE* lpNew = bFresh ? Alloc(nNewBufferSize) : Realloc(m_lpBuffer, nNewBufferSize);
    // The members are still unchanged here, so when malloc or realloc fails, the exception leaves
    // the old block and its contents in place.
    if (lpNew == NULL)
        AfxThrowMemoryException();
    if (bFresh)
        m_bAutoDelete = TRUE;   // a block the file allocated itself is the file's to free
    m_lpBuffer = lpNew;
    m_nBufferSize = nNewBufferSize;
}

ULONGLONG CMemFile::GetPosition() const
{
    return m_nPosition;
}

ULONGLONG CMemFile::GetLength() const
{
    return m_nFileSize;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG lBase;
    switch (nFrom)
    {
    case begin: lBase = 0; break;
    case current: lBase = (LONGLONG)m_nPosition; break;
    case end: lBase = (LONGLONG)m_nFileSize; break;
    default: AfxThrowFileException(CFileException::badSeek); return 0;
    }
    LONGLONG lNewPos = lBase + lOff;
    // A position before the start is refused, but one past the end is accepted: the length stays
    // as it is, reads there return 0, and a later Write fills the gap.
    if (lNewPos < 0 || (lOff > 0 && lNewPos < lBase))
        AfxThrowFileException(CFileException::badSeek);
    m_nPosition = (SIZE_T)lNewPos;
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    // SIZE_T can be narrower than the 64-bit length, so the range is checked before the casts
    // below could cut the value short.
    if (dwNewLen > (ULONGLONG)(SIZE_T)-1)
        AfxThrowMemoryException();
    if (dwNewLen > m_nBufferSize)
        GrowFile((SIZE_T)dwNewLen);
    // Bytes that become part of the file read as zero, not as old content.
    if (dwNewLen > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, (SIZE_T)dwNewLen - m_nFileSize);
    // Shortening pulls the position back to the new end; the block keeps its size, so the room can
    // be reused without another allocation.
    if (dwNewLen < m_nPosition)
        m_nPosition = (SIZE_T)dwNewLen;
    m_nFileSize = (SIZE_T)dwNewLen;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    if (m_nPosition >= m_nFileSize)
        return 0;
    SIZE_T nRead = m_nFileSize - m_nPosition;
    if (nRead > nCount)
        nRead = nCount;
    Memcpy((BYTE*)lpBuf, m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return (UINT)nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    // With length 10 and position 15, writing 5 bytes gives an end of 20: bytes 10 to 14 are
    // zeroed, 15 to 19 are copied, and the length becomes 20. A sum that wraps round is smaller
    // than the position, which the next check catches.
    SIZE_T nEnd = m_nPosition + nCount;
    if (nEnd < m_nPosition)
        AfxThrowMemoryException();
    if (nEnd > m_nBufferSize)
        GrowFile(nEnd);
    // Writing after a seek past the end leaves a gap; fill it with zeros.
    if (m_nPosition > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    Memcpy(m_lpBuffer + m_nPosition, (const BYTE*)lpBuf, nCount);
    m_nPosition = nEnd;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

void CMemFile::Flush()
{
}

void CMemFile::Close()
{
    // Clearing the growth step means a closed file cannot allocate again: a later Write of any
    // bytes throws from GrowFile.
    m_nGrowBytes = 0;
    m_nPosition = 0;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    // Free has to run before the pointer is cleared, because the shared variant asserts that it is
    // given the current block. A block still owned by the caller is only forgotten.
    if (m_lpBuffer != NULL && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = NULL;
}

void CMemFile::Abort()
{
    Close();
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
    return NULL;
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

// Direct access to the memory block, which lets an archive read and write in place instead of copying
// through its own buffer. Reading hands out what is there and moves on; writing grows the block and moves
// on only at the commit.
UINT CMemFile::GetBufferPtr(UINT nCommand, UINT nCount, void** ppBufStart, void** ppBufMax)
{
    switch (nCommand)
    {
    case bufferCheck:
        // Only a growable file can hand out room for writing.
        return m_nGrowBytes > 0 ? bufferDirect : 0;

    case bufferCommit:
        // nCount is the number of bytes really placed in the block since bufferWrite, which may be
        // fewer than were requested there.
        m_nPosition += nCount;
        if (m_nPosition > m_nFileSize)
            m_nFileSize = m_nPosition;
        return 0;

    case bufferWrite:
        if (ppBufStart == NULL || ppBufMax == NULL)
            AfxThrowInvalidArgException();
        // Growing may move the block, so pointers handed out by an earlier call must not be used
        // after this one.
        if (m_nPosition + nCount > m_nBufferSize)
            GrowFile(m_nPosition + nCount);
        *ppBufStart = m_lpBuffer + m_nPosition;
        *ppBufMax = m_lpBuffer + (m_nPosition + nCount < m_nBufferSize ? m_nPosition + nCount : m_nBufferSize);
        return nCount;

    case bufferRead:
    {
        if (ppBufStart == NULL || ppBufMax == NULL)
            AfxThrowInvalidArgException();
        SIZE_T nAvail = m_nPosition < m_nFileSize ? m_nFileSize - m_nPosition : 0;
        // A count of (UINT)-1 asks for everything left. With length 10 and position 4, a request
        // for 20 bytes yields 6 and leaves the position at 10.
        SIZE_T nGive = (nCount == (UINT)-1 || nCount > nAvail) ? nAvail : nCount;
        *ppBufStart = m_lpBuffer + m_nPosition;
        *ppBufMax = m_lpBuffer + m_nPosition + nGive;
        m_nPosition += nGive;
        return (UINT)nGive;
    }

    default:
        AfxThrowInvalidArgException();
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// CSharedFile

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags), m_hGlobalMemory(NULL), m_bAllowGrow(TRUE)
{
}

CSharedFile::~CSharedFile()
{
    // The block must go now, while Close still reaches this class's Free; the base destructor
    // would pass global memory to the C run-time's free.
    if (m_lpBuffer != NULL)
        Close();
    ASSERT(m_lpBuffer == NULL);
}

// The handle is returned unlocked and belongs to the caller, who must lock it again to reach the
// bytes.
HGLOBAL CSharedFile::Detach()
{
    HGLOBAL hMem = m_hGlobalMemory;
    if (hMem != NULL)
        ::GlobalUnlock(hMem);
    m_hGlobalMemory = NULL;
    m_lpBuffer = NULL;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    return hMem;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow)
{
    ASSERT(m_hGlobalMemory == NULL && m_lpBuffer == NULL);
    if (hGlobalMemory == NULL)
        AfxThrowInvalidArgException();
    BYTE* lpBuffer = (BYTE*)::GlobalLock(hGlobalMemory);
    if (lpBuffer == NULL)
        AfxThrowMemoryException();
    m_hGlobalMemory = hGlobalMemory;
    m_lpBuffer = lpBuffer;
    // The length is taken from GlobalSize, which may be larger than the size first requested, so
    // the file can end with extra bytes after the real data.
    m_nBufferSize = m_nFileSize = ::GlobalSize(hGlobalMemory);
    m_nPosition = 0;
    m_bAllowGrow = bAllowGrow;
    // The file now owns the handle: Close unlocks and frees it unless Detach takes it back first.
    m_bAutoDelete = TRUE;
}

BYTE* CSharedFile::Alloc(SIZE_T nBytes)
{
    HGLOBAL hMem = ::GlobalAlloc(m_nAllocFlags, nBytes);
    if (hMem == NULL)
        return NULL;
    BYTE* lpBuffer = (BYTE*)::GlobalLock(hMem);
    if (lpBuffer == NULL)
    {
        ::GlobalFree(hMem);
        return NULL;
    }
    // The handle is stored only after the lock succeeds, so a failed allocation leaves no handle
    // behind.
    m_hGlobalMemory = hMem;
    return lpBuffer;
}

BYTE* CSharedFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    ASSERT(m_hGlobalMemory != NULL && lpMem == m_lpBuffer);
    UNUSED(lpMem);
    ::GlobalUnlock(m_hGlobalMemory);
    // GlobalReAlloc accepts only the moveable and zero-init flags.
    HGLOBAL hNew = ::GlobalReAlloc(m_hGlobalMemory, nBytes, m_nAllocFlags & (GMEM_MOVEABLE | GMEM_ZEROINIT));
    if (hNew == NULL)
    {
        // The old block is still valid: lock it again so the file stays usable.
        m_lpBuffer = (BYTE*)::GlobalLock(m_hGlobalMemory);
        return NULL;
    }
    // Reallocation may return a different handle as well as a different address; GrowFile stores
    // the address returned here.
    m_hGlobalMemory = hNew;
    return (BYTE*)::GlobalLock(hNew);
}

void CSharedFile::Free(BYTE* lpMem)
{
    ASSERT(m_hGlobalMemory != NULL && lpMem == m_lpBuffer);
    UNUSED(lpMem);
    ::GlobalUnlock(m_hGlobalMemory);
    ::GlobalFree(m_hGlobalMemory);
    m_hGlobalMemory = NULL;
}

void CSharedFile::GrowFile(SIZE_T dwNewLen)
{
    // This refusal comes on top of the base rule: growth also needs a nonzero step. Writes that
    // fit in the present block are still allowed.
    if (dwNewLen > m_nBufferSize && !m_bAllowGrow)
        AfxThrowMemoryException();
    CMemFile::GrowFile(dwNewLen);
}
