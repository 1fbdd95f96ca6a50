// CStdioFile: text lines over CFile's handle. Lines are read through a small read-ahead buffer;
// every other operation first gives the unread bytes back to the handle (seeks back), so the
// byte-level CFile operations keep working on the same file.
#include <framework/File.h>

#include <string>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace
{
const size_t kReadAheadSize = 4096;
}

CStdioFile::CStdioFile() : m_bText(TRUE), m_nReadPos(0)
{
}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_bText(TRUE), m_nReadPos(0)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    m_readAhead.clear();
    m_nReadPos = 0;
    // Text unless binary is asked for, as the C run-time's default mode.
    m_bText = (nOpenFlags & typeBinary) == 0;
    return CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError);
}

void CStdioFile::DropReadAhead()
{
    size_t nUnread = m_readAhead.size() - m_nReadPos;
    m_readAhead.clear();
    m_nReadPos = 0;
    if (nUnread > 0)
        CFile::Seek(-(LONGLONG)nUnread, current);
}

BOOL CStdioFile::NextByte(BYTE& b)
{
    if (m_nReadPos >= m_readAhead.size())
    {
        m_readAhead.resize(kReadAheadSize);
        m_nReadPos = 0;
        UINT nRead = CFile::Read(m_readAhead.data(), (UINT)kReadAheadSize);
        m_readAhead.resize(nRead);
        if (nRead == 0)
            return FALSE;
    }
    b = m_readAhead[m_nReadPos++];
    return TRUE;
}

// Reads one line, at most nMaxUnits characters (0: no limit). Binary files hand back raw UTF-16 units with
// the "\n" kept; text files read bytes up to the line end, turn "\r\n" into "\n" and convert from the
// ANSI code page.
// Returns FALSE only at the end of the file with nothing read.
BOOL CStdioFile::ReadLineUnits(std::vector<WCHAR>& rLine, size_t nMaxUnits)
{
    rLine.clear();
    if (m_hFile == INVALID_HANDLE_VALUE)
        AfxThrowFileException(CFileException::invalidFile);

    if (!m_bText)
    {
        // UTF-16 units, no translation; the line keeps its "\n".
        BYTE lo, hi;
        while (nMaxUnits == 0 || rLine.size() < nMaxUnits)
        {
            if (!NextByte(lo))
                break;
            if (!NextByte(hi))
                break;   // a dangling odd byte is not a character
            WCHAR ch = (WCHAR)(lo | (hi << 8));
            rLine.push_back(ch);
            if (ch == L'\n')
                break;
        }
        return !rLine.empty();
    }

    // ANSI bytes; "\r\n" becomes "\n".
    std::vector<char> bytes;
    BOOL bAny = FALSE;
    BYTE b;
    while (nMaxUnits == 0 || bytes.size() < nMaxUnits)
    {
        if (!NextByte(b))
            break;
        bAny = TRUE;
        if (b == '\r')
        {
            BYTE next;
            if (NextByte(next))
            {
                if (next == '\n')
                {
                    bytes.push_back('\n');
                    break;
                }
                --m_nReadPos;   // not a line end: leave the byte for the next read
            }
            bytes.push_back('\r');
            continue;
        }
        bytes.push_back((char)b);
        if (b == '\n')
            break;
        // Never split a double-byte character at the limit.
        if (nMaxUnits != 0 && bytes.size() == nMaxUnits && ::IsDBCSLeadByte(b) && bytes.size() > 1)
        {
            bytes.pop_back();
            --m_nReadPos;
            break;
        }
    }
    if (!bAny)
        return FALSE;
    if (!bytes.empty())
    {
        int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), NULL, 0);
        rLine.resize(n);
        if (n > 0)
            ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), rLine.data(), n);
    }
    return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (lpsz == NULL || nMax == 0)
        AfxThrowInvalidArgException();
    if (nMax == 1)
    {
        lpsz[0] = 0;
        return lpsz;
    }
    std::vector<WCHAR> line;
    if (!ReadLineUnits(line, nMax - 1))
        return NULL;
    size_t n = line.size() < nMax - 1 ? line.size() : nMax - 1;
    memcpy(lpsz, line.data(), n * sizeof(WCHAR));
    lpsz[n] = 0;
    return lpsz;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    std::vector<WCHAR> line;
    if (!ReadLineUnits(line, 0))
        return FALSE;
    size_t n = line.size();
    if (n > 0 && line[n - 1] == L'\n')
        --n;
    rString.SetString(line.data(), (int)n);
    return TRUE;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz == NULL)
        AfxThrowInvalidArgException();
    size_t nLen = wcslen(lpsz);
    if (nLen == 0)
        return;
    if (!m_bText)
    {
        Write(lpsz, (UINT)(nLen * sizeof(WCHAR)));
        return;
    }
    // "\n" goes to disk as "\r\n" (a "\r\n" already in the text becomes "\r\r\n", as with the C
    // run-time's text mode).
    std::wstring text;
    text.reserve(nLen + 16);
    for (size_t i = 0; i < nLen; ++i)
    {
        if (lpsz[i] == L'\n')
            text.push_back(L'\r');
        text.push_back(lpsz[i]);
    }
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    if (n <= 0)
        return;
    std::vector<char> bytes(n);
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), (int)text.size(), bytes.data(), n, NULL, NULL);
    Write(bytes.data(), (UINT)n);
}

ULONGLONG CStdioFile::GetPosition() const
{
    return CFile::GetPosition() - (m_readAhead.size() - m_nReadPos);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    DropReadAhead();
    return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetLength() const
{
    return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG dwNewLen)
{
    DropReadAhead();
    CFile::SetLength(dwNewLen);
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (lpBuf == NULL)
        AfxThrowInvalidArgException();
    UINT nDone = 0;
    size_t nUnread = m_readAhead.size() - m_nReadPos;
    if (nUnread > 0)
    {
        nDone = (UINT)(nUnread < nCount ? nUnread : nCount);
        memcpy(lpBuf, m_readAhead.data() + m_nReadPos, nDone);
        m_nReadPos += nDone;
    }
    if (nDone < nCount)
        nDone += CFile::Read((BYTE*)lpBuf + nDone, nCount - nDone);
    return nDone;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    DropReadAhead();
    CFile::Write(lpBuf, nCount);
}

void CStdioFile::Flush()
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return;
    DropReadAhead();
    CFile::Flush();
}

void CStdioFile::Close()
{
    m_readAhead.clear();
    m_nReadPos = 0;
    CFile::Close();
}

void CStdioFile::Abort()
{
    m_readAhead.clear();
    m_nReadPos = 0;
    CFile::Abort();
}

CFile* CStdioFile::Duplicate() const
{
    AfxThrowNotSupportedException();
    return NULL;
}
