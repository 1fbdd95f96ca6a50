// CArchive: buffering, scalars, counts, text lines and the direction checks.
#include <framework/Archive.h>
#include <framework/File.h>

#include <string.h>

namespace
{
// Smallest buffer the constructor accepts. WriteScalar and ReadScalar rely on it: the widest
// scalar is 8 bytes, so one always fits in an emptied buffer.
const UINT kMinBufSize = 128;
}

// The archive keeps a bare pointer to the file and neither closes nor deletes it, so the file must
// outlive the archive or at least its Close or Abort.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pDocument(NULL), m_nObjectSchema((UINT)-1), m_pFile(pFile), m_nMode(nMode), m_bUserBuf(FALSE),
      m_nBufSize(0), m_lpBufStart(NULL), m_lpBufCur(NULL), m_lpBufMax(NULL), m_nMapCount(0), m_pStoreMap(NULL),
      m_pLoadArray(NULL), m_pLoadIsClass(NULL), m_pSchemaMap(NULL)
{
    if (pFile == NULL)
        AfxThrowInvalidArgException();
    // The name is copied now because Close and Abort clear m_pFile, while the direction checks
    // still put the name in their exceptions afterwards.
    m_strFileName = pFile->GetFilePath();

    // A caller's buffer is used only from 128 bytes up. With 64 bytes offered, it is ignored and a
    // 128-byte one is allocated; m_bUserBuf then stays FALSE, so the destructor frees it.
    if (lpBuf != NULL && nBufSize >= (int)kMinBufSize)
    {
        m_bUserBuf = TRUE;
        m_nBufSize = (UINT)nBufSize;
        m_lpBufStart = (BYTE*)lpBuf;
    }
    else
    {
        m_nBufSize = nBufSize < (int)kMinBufSize ? kMinBufSize : (UINT)nBufSize;
        m_lpBufStart = new BYTE[m_nBufSize];
    }
    m_lpBufCur = m_lpBufStart;
    // A storing buffer is empty room up to its end; a loading one starts with nothing in it.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive()
{
    // With bNoFlushOnDelete set, Close is skipped and Abort below drops whatever is still
    // buffered. Otherwise exceptions from the last flush end here, so a caller who needs to see a
    // write error must call Close before destruction.
    if (m_pFile != NULL && !(m_nMode & bNoFlushOnDelete))
    {
        try
        {
            Close();
        }
        catch (CException* e)
        {
            e->Delete();
        }
        catch (...)
        {
        }
    }
    // Needed even after Close was tried: if its Flush threw, m_pFile is still set and the maps are
    // still allocated.
    Abort();
    if (!m_bUserBuf)
        delete[] m_lpBufStart;
    m_lpBufStart = m_lpBufCur = m_lpBufMax = NULL;
}

// Each pointer is cleared after its delete, so Close, Abort and the destructor can all run this on
// the same archive.
void CArchive::ReleaseMaps()
{
    delete m_pStoreMap;
    m_pStoreMap = NULL;
    delete m_pLoadArray;
    m_pLoadArray = NULL;
    delete m_pLoadIsClass;
    m_pLoadIsClass = NULL;
    delete m_pSchemaMap;
    m_pSchemaMap = NULL;
    m_nMapCount = 0;
}

// Answers the schema once: the value is reset to (UINT)-1, so a second call gets that marker until
// something sets the schema again.
UINT CArchive::GetObjectSchema()
{
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = (UINT)-1;
    return nResult;
}

void CArchive::CheckStoring()
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    // m_pFile is NULL once Close or Abort has run, so storing into a finished archive throws
    // instead of filling a buffer nobody will write.
    if (m_pFile == NULL)
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
}

void CArchive::CheckLoading()
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    if (m_pFile == NULL)
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
}

// ---------------------------------------------------------------------------------------------
// Buffering

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    CheckLoading();
    UINT nUnused = (UINT)(m_lpBufMax - m_lpBufCur);
    if (nUnused >= nBytesNeeded)
        return;
    // Keep the unread bytes at the front and fill the rest of the buffer.
    if (nUnused > 0 && m_lpBufCur != m_lpBufStart)
        memmove(m_lpBufStart, m_lpBufCur, nUnused);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + nUnused;
    UINT nTotalNeeded = nBytesNeeded <= m_nBufSize ? nBytesNeeded : m_nBufSize;
    // One read may deliver fewer bytes than asked, so reading goes on until the need is met, and
    // stops there rather than insisting on a full buffer.
    while ((UINT)(m_lpBufMax - m_lpBufStart) < m_nBufSize)
    {
        UINT nRead = m_pFile->Read(m_lpBufMax, m_nBufSize - (UINT)(m_lpBufMax - m_lpBufStart));
        if (nRead == 0)
            break;
        m_lpBufMax += nRead;
        if ((UINT)(m_lpBufMax - m_lpBufStart) >= nTotalNeeded)
            break;
    }
    if ((UINT)(m_lpBufMax - m_lpBufCur) < nBytesNeeded)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

ULONGLONG CArchive::GetBytesLeft()
{
    CheckLoading();
    // The file position is already past the bytes read ahead, so these are added back. With a
    // length of 1000, a position of 512 and 100 bytes unread, the answer is 588.
    const ULONGLONG nBuffered = (ULONGLONG)(m_lpBufMax - m_lpBufCur);
    try
    {
        const ULONGLONG nLength = m_pFile->GetLength();
        const ULONGLONG nPosition = m_pFile->GetPosition();
        return nBuffered + (nLength > nPosition ? nLength - nPosition : 0);
    }
    catch (CException* e)
    {
        e->Delete();
        // A file that can't tell its length or position gives the largest value, so
        // EnsureBytesLeft lets the request pass and the reads themselves find the end.
        return (ULONGLONG)-1;
    }
}

// Throws endOfFile when the data can't hold nBytes more; nothing is consumed either way.
void CArchive::EnsureBytesLeft(ULONGLONG nBytes)
{
    CheckLoading();
    // Bytes already in the buffer need no question to the file.
    if (nBytes <= (ULONGLONG)(m_lpBufMax - m_lpBufCur))
        return;
    if (nBytes > GetBytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// Reads up to nMax bytes, answering how many came (fewer only at the end of the file). Whatever is in
// the buffer goes first; a remainder of a buffer's size or more is read straight into lpBuf.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    if (nMax == 0)
        return 0;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    BYTE* pDest = (BYTE*)lpBuf;
    UINT nDone = 0;
    while (nDone < nMax)
    {
        UINT nAvail = (UINT)(m_lpBufMax - m_lpBufCur);
        if (nAvail > 0)
        {
            UINT nCopy = nAvail < nMax - nDone ? nAvail : nMax - nDone;
            memcpy(pDest + nDone, m_lpBufCur, nCopy);
            m_lpBufCur += nCopy;
            nDone += nCopy;
            continue;
        }
        UINT nLeft = nMax - nDone;
        // Example with a 128-byte buffer holding 50 bytes and a request for 300: 50 are copied,
        // then the remaining 250 are read directly. A remainder of 100 would go through the buffer
        // instead.
        if (nLeft >= m_nBufSize)
        {
            // Large reads bypass the buffer.
            UINT nRead = m_pFile->Read(pDest + nDone, nLeft);
            if (nRead == 0)
                break;
            nDone += nRead;
            continue;
        }
        // The buffer is marked empty before the read, so if the file throws, no stale bytes look
        // unread.
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        UINT nRead = m_pFile->Read(m_lpBufStart, m_nBufSize);
        if (nRead == 0)
            break;
        m_lpBufMax = m_lpBufStart + nRead;
    }
    return nDone;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    if (nMax == 0)
        return;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    const BYTE* pSrc = (const BYTE*)lpBuf;
    // Example with a 128-byte buffer, 28 bytes of room and 300 to write: 28 fill the buffer, Flush
    // writes 128, 256 of the remaining 272 go out directly, and 16 stay buffered.
    UINT nRoom = (UINT)(m_lpBufMax - m_lpBufCur);
    if (nMax <= nRoom)
    {
        memcpy(m_lpBufCur, pSrc, nMax);
        m_lpBufCur += nMax;
        return;
    }
    // Fill the buffer, write it out, then write whole buffers directly and keep the tail.
    memcpy(m_lpBufCur, pSrc, nRoom);
    m_lpBufCur += nRoom;
    pSrc += nRoom;
    nMax -= nRoom;
    Flush();
    if (nMax >= m_nBufSize)
    {
        UINT nDirect = nMax - nMax % m_nBufSize;
        m_pFile->Write(pSrc, nDirect);
        pSrc += nDirect;
        nMax -= nDirect;
    }
    // The tail is always shorter than the buffer, which Flush has just emptied, so it fits.
    memcpy(m_lpBufCur, pSrc, nMax);
    m_lpBufCur += nMax;
}

// When storing, writes out the buffered bytes; when loading, moves the file back to the first byte
// not yet consumed. If 40 of 128 buffered bytes were used, it seeks back 88. Both ways the buffer
// ends up empty.
void CArchive::Flush()
{
    if (m_pFile == NULL)
        return;
    if (IsLoading())
    {
        // Give the bytes read ahead back to the file.
        if (m_lpBufMax != m_lpBufCur)
            m_pFile->Seek(-(LONGLONG)(m_lpBufMax - m_lpBufCur), CFile::current);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
    }
    else
    {
        if (m_lpBufCur != m_lpBufStart)
        {
            UINT nBytes = (UINT)(m_lpBufCur - m_lpBufStart);
            m_lpBufCur = m_lpBufStart;   // even when the write throws, those bytes are gone
            m_pFile->Write(m_lpBufStart, nBytes);
        }
        m_lpBufMax = m_lpBufStart + m_nBufSize;
    }
}

void CArchive::Close()
{
    if (m_pFile == NULL)
        return;
    // Must come before m_pFile is cleared, since Flush does nothing without a file. If it throws,
    // the archive stays attached and keeps its maps.
    Flush();
    m_pFile = NULL;
    ReleaseMaps();
}

// Detaches without touching the file: unwritten bytes are lost, and bytes read ahead are not given
// back.
void CArchive::Abort()
{
    m_pFile = NULL;
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    ReleaseMaps();
}

// ---------------------------------------------------------------------------------------------
// Scalars (the platform is little-endian, the archive format too)

template <typename T>
void CArchive::WriteScalar(T value)
{
    CheckStoring();
    if ((size_t)(m_lpBufMax - m_lpBufCur) < sizeof(T))
        Flush();
    memcpy(m_lpBufCur, &value, sizeof(T));
    m_lpBufCur += sizeof(T);
}

template <typename T>
T CArchive::ReadScalar()
{
    CheckLoading();
    if ((size_t)(m_lpBufMax - m_lpBufCur) < sizeof(T))
        FillBuffer((UINT)sizeof(T));
    T value;
    // Copied rather than read through a T pointer, because m_lpBufCur can stand at any alignment.
    memcpy(&value, m_lpBufCur, sizeof(T));
    m_lpBufCur += sizeof(T);
    return value;
}

CArchive& CArchive::operator<<(BYTE by) { WriteScalar(by); return *this; }
CArchive& CArchive::operator<<(WORD w) { WriteScalar(w); return *this; }
CArchive& CArchive::operator<<(LONG l) { WriteScalar((INT32)l); return *this; }
CArchive& CArchive::operator<<(DWORD dw) { WriteScalar((UINT32)dw); return *this; }
CArchive& CArchive::operator<<(float f) { WriteScalar(f); return *this; }
CArchive& CArchive::operator<<(double d) { WriteScalar(d); return *this; }
CArchive& CArchive::operator<<(LONGLONG dwdw) { WriteScalar((INT64)dwdw); return *this; }
CArchive& CArchive::operator<<(ULONGLONG dwdw) { WriteScalar((UINT64)dwdw); return *this; }
CArchive& CArchive::operator<<(int i) { WriteScalar((INT32)i); return *this; }
CArchive& CArchive::operator<<(short w) { WriteScalar((INT16)w); return *this; }
CArchive& CArchive::operator<<(char ch) { WriteScalar((BYTE)ch); return *this; }
CArchive& CArchive::operator<<(wchar_t ch) { WriteScalar((WORD)ch); return *this; }
CArchive& CArchive::operator<<(unsigned u) { WriteScalar((UINT32)u); return *this; }
CArchive& CArchive::operator<<(bool b) { WriteScalar((BYTE)(b ? 1 : 0)); return *this; }

// Each reader takes the same width as its writer above. A value read back with another type's
// operator shifts everything after it.
CArchive& CArchive::operator>>(BYTE& by) { by = ReadScalar<BYTE>(); return *this; }
CArchive& CArchive::operator>>(WORD& w) { w = ReadScalar<WORD>(); return *this; }
CArchive& CArchive::operator>>(LONG& l) { l = ReadScalar<INT32>(); return *this; }
CArchive& CArchive::operator>>(DWORD& dw) { dw = ReadScalar<UINT32>(); return *this; }
CArchive& CArchive::operator>>(float& f) { f = ReadScalar<float>(); return *this; }
CArchive& CArchive::operator>>(double& d) { d = ReadScalar<double>(); return *this; }
CArchive& CArchive::operator>>(LONGLONG& dwdw) { dwdw = ReadScalar<INT64>(); return *this; }
CArchive& CArchive::operator>>(ULONGLONG& dwdw) { dwdw = ReadScalar<UINT64>(); return *this; }
CArchive& CArchive::operator>>(int& i) { i = ReadScalar<INT32>(); return *this; }
CArchive& CArchive::operator>>(short& w) { w = ReadScalar<INT16>(); return *this; }
CArchive& CArchive::operator>>(char& ch) { ch = (char)ReadScalar<BYTE>(); return *this; }
CArchive& CArchive::operator>>(wchar_t& ch) { ch = (wchar_t)ReadScalar<WORD>(); return *this; }
CArchive& CArchive::operator>>(unsigned& u) { u = ReadScalar<UINT32>(); return *this; }
// Any non-zero byte reads as true, though the writer stores only 0 or 1.
CArchive& CArchive::operator>>(bool& b) { b = ReadScalar<BYTE>() != 0; return *this; }

// ---------------------------------------------------------------------------------------------
// Counts

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount < 0xFFFF)
    {
        *this << (WORD)dwCount;
        return;
    }
    *this << (WORD)0xFFFF;
    if (dwCount < 0xFFFFFFFF)
    {
        *this << (DWORD)dwCount;
        return;
    }
    *this << (DWORD)0xFFFFFFFF;
    *this << (ULONGLONG)dwCount;
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    // Mirrors WriteCount step by step: only an all-ones value means that a wider one follows.
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount;
    *this >> dwCount;
    if (dwCount != 0xFFFFFFFF)
        return dwCount;
    ULONGLONG qwCount;
    *this >> qwCount;
    return (DWORD_PTR)qwCount;
}

// ---------------------------------------------------------------------------------------------
// Text lines

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz == NULL)
        AfxThrowInvalidArgException();
    // Only the characters are written, with no terminator or line end. The caller must add "\n" if
    // ReadString is to find where the line stops.
    Write(lpsz, (UINT)(wcslen(lpsz) * sizeof(TCHAR)));
}

namespace
{

struct LinePiece
{
    UINT nRead;      // characters put in the buffer
    bool bLineEnd;   // the line is complete: its end was read, or the data ran out
    bool bDataEnd;   // the data ran out
    bool bAny;       // at least one character (line ends included) was read
};

// Reads up to nMax characters of a text line into buf. "\n" or "\r\n" ends the line and is
// dropped (after "\r" the next character is taken as its "\n"); the end of the data ends it too.
LinePiece ReadLinePiece(CArchive& ar, wchar_t* buf, UINT nMax)
{
    LinePiece piece = {0, false, false, false};
    try
    {
        // Leaving through this condition means the buffer filled first and bLineEnd stays false.
        // For "abc\n" with nMax 3, the first call gives 3 characters, and the next gives none but
        // reports the line end.
        while (piece.nRead < nMax)
        {
            wchar_t ch;
            ar >> ch;
            piece.bAny = true;
            if (ch == L'\n' || ch == L'\r')
            {
                if (ch == L'\r')
                    ar >> ch;
                piece.bLineEnd = true;
                break;
            }
            buf[piece.nRead++] = ch;
        }
    }
    catch (CArchiveException* e)
    {
        // Only the end of the data is an ordinary result; every other archive error goes on to the
        // caller.
        if (e->m_cause != CArchiveException::endOfFile)
            throw;
        e->Delete();
        piece.bLineEnd = true;
        piece.bDataEnd = true;
    }
    return piece;
}

}  // namespace

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (lpsz == NULL || nMax == 0)
        AfxThrowInvalidArgException();
    // nMax counts the characters without the terminator, as the classic archive does.
    const LinePiece piece = ReadLinePiece(*this, lpsz, nMax);
    // NULL means the data ran out before any character was stored, and lpsz is then untouched. An
    // empty line still returns lpsz, holding "".
    if (piece.bDataEnd && piece.nRead == 0)
        return NULL;
    // The terminator can land at index nMax, so the caller's buffer needs room for nMax + 1
    // characters.
    lpsz[piece.nRead] = 0;
    return lpsz;
}

// Reads a line of any length in chunks: 300 characters arrive as 128, 128 and 44. FALSE means
// nothing was left to read; an empty line gives TRUE with an empty string.
BOOL CArchive::ReadString(CString& rString)
{
    rString.Empty();
    const UINT nChunk = 128;
    wchar_t buf[nChunk];
    CheckLoading();
    BOOL bAny = FALSE;
    for (;;)
    {
        // Read up to the line end or a full chunk, whichever comes first.
        const LinePiece piece = ReadLinePiece(*this, buf, nChunk);
        // Kept across chunks, because the last piece may be empty. If the data ends right after
        // 128 characters, the second piece reads nothing, yet a line was read.
        if (piece.bAny)
            bAny = TRUE;
        // The chunk has no terminator, so its length is passed along.
        rString.Append(buf, (int)piece.nRead);
        if (piece.bLineEnd)
            break;
    }
    return bAny;
}

// ---------------------------------------------------------------------------------------------
// Geometry

CArchive& AFXAPI operator<<(CArchive& ar, SIZE size)
{
    return ar << size.cx << size.cy;
}

CArchive& AFXAPI operator<<(CArchive& ar, POINT point)
{
    return ar << point.x << point.y;
}

CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rect)
{
    return ar << rect.left << rect.top << rect.right << rect.bottom;
}

CArchive& AFXAPI operator>>(CArchive& ar, SIZE& size)
{
    return ar >> size.cx >> size.cy;
}

CArchive& AFXAPI operator>>(CArchive& ar, POINT& point)
{
    return ar >> point.x >> point.y;
}

CArchive& AFXAPI operator>>(CArchive& ar, RECT& rect)
{
    return ar >> rect.left >> rect.top >> rect.right >> rect.bottom;
}
