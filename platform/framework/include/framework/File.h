// File.h: files. CFile wraps a Win32 file handle; CMemFile keeps the bytes in a growable memory
// block (malloc'd by default; derived classes change the allocator, as CSharedFile does with an
// HGLOBAL for the clipboard); CStdioFile adds text lines on top of CFile. CFileStatus describes a
// file. Errors are thrown as CFileException pointers (Open reports them through its argument).
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>
#include <framework/Exceptions.h>
#include <framework/Time.h>

#include <vector>

struct CFileStatus
{
    CTime m_ctime;          // creation time
    CTime m_mtime;          // last write time
    CTime m_atime;          // last access time
    ULONGLONG m_size;       // length in bytes
    BYTE m_attribute;       // CFile::Attribute bits
    BYTE m_padding;
    TCHAR m_szFullName[_MAX_PATH];   // absolute path
};

class CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)

public:
    enum OpenFlags
    {
        modeRead = 0x00000,
        modeWrite = 0x00001,
        modeReadWrite = 0x00002,
        shareCompat = 0x00000,
        shareExclusive = 0x00010,
        shareDenyWrite = 0x00020,
        shareDenyRead = 0x00030,
        shareDenyNone = 0x00040,
        modeNoInherit = 0x00080,
        modeCreate = 0x01000,
        modeNoTruncate = 0x02000,
        typeText = 0x04000,
        typeBinary = 0x08000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };

    enum Attribute
    {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };

    enum SeekPosition
    {
        begin = 0x0,
        current = 0x1,
        end = 0x2,
    };

    // Direct buffer access (used by archives over memory files).
    enum BufferCommand
    {
        bufferRead,
        bufferWrite,
        bufferCommit,
        bufferCheck,
    };
    enum BufferFlags
    {
        bufferDirect = 0x01,
        bufferBlocking = 0x02,
    };

    static const HANDLE hFileNull;

    CFile();
    explicit CFile(HANDLE hFile);                   // not closed on delete
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);   // throws CFileException on failure
    virtual ~CFile();

    HANDLE m_hFile;
    BOOL m_bCloseOnDelete;

    operator HANDLE() const { return m_hFile; }

    // Attributes
    virtual ULONGLONG GetPosition() const;
    BOOL GetStatus(CFileStatus& rStatus) const;
    virtual CString GetFileName() const;    // "name.ext"
    virtual CString GetFileTitle() const;   // as the shell shows it
    virtual CString GetFilePath() const;    // full path
    virtual void SetFilePath(LPCTSTR lpszNewName);

    // Operations
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);

    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void PASCAL Remove(LPCTSTR lpszFileName);
    static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);

    ULONGLONG SeekToEnd();
    void SeekToBegin();

    // Overridables
    virtual CFile* Duplicate() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetLength() const;
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void Abort();   // closes without ever throwing
    virtual void Flush();
    virtual void Close();
    virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL);

protected:
    // Throws the CFileException that matches a Win32 error code.
    void ThrowOsError(DWORD dwError) const;

    CString m_strFileName;   // full path of the open file

private:
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
};

// A file in memory. The block grows in steps of m_nGrowBytes (the new size is rounded up to the
// next step); a file built on a caller's block with nGrowBytes 0 cannot grow and throws
// CMemoryException when a write would need more room.
class CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)

public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    virtual ~CMemFile();

    // With nGrowBytes 0 the file's length is nBufferSize (the block is the file's content); with a
    // growth step the block is only room and the file starts empty (the block must then come from
    // malloc, since growing reallocates it). The file never frees an attached block.
    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Hands the block to the caller (free it with free()) and leaves the file empty.
    BYTE* Detach();

    virtual ULONGLONG GetPosition() const override;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    virtual void SetLength(ULONGLONG dwNewLen) override;
    virtual ULONGLONG GetLength() const override;
    virtual UINT Read(void* lpBuf, UINT nCount) override;
    virtual void Write(const void* lpBuf, UINT nCount) override;
    virtual void Abort() override;
    virtual void Flush() override;
    virtual void Close() override;
    virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL) override;

    // Not possible on memory: these throw CNotSupportedException.
    virtual CFile* Duplicate() const override;
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;

protected:
    virtual BYTE* Alloc(SIZE_T nBytes);
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
    virtual BYTE* Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes);
    virtual void Free(BYTE* lpMem);
    virtual void GrowFile(SIZE_T dwNewLen);

    SIZE_T m_nGrowBytes;
    SIZE_T m_nPosition;
    SIZE_T m_nBufferSize;
    SIZE_T m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete;   // TRUE when the file frees the block on Close
};

// A memory file over a global memory handle (for the clipboard and OLE data transfer).
class CSharedFile : public CMemFile
{
    DECLARE_DYNAMIC(CSharedFile)

public:
    explicit CSharedFile(UINT nAllocFlags = GMEM_DDESHARE | GMEM_MOVEABLE, UINT nGrowBytes = 4096);
    virtual ~CSharedFile();

    // Hands the handle (unlocked) to the caller and leaves the file empty.
    HGLOBAL Detach();
    // Takes over the handle: the file's content is the whole block (GlobalSize), the file frees
    // the block on Close unless it is detached first. Without bAllowGrow a write past the block
    // throws CMemoryException.
    void SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow = TRUE);

protected:
    virtual BYTE* Alloc(SIZE_T nBytes) override;
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes) override;
    virtual void Free(BYTE* lpMem) override;
    virtual void GrowFile(SIZE_T dwNewLen) override;

    UINT m_nAllocFlags;
    HGLOBAL m_hGlobalMemory;
    BOOL m_bAllowGrow;
};

// Text lines over a CFile handle. In text mode (the default) a line is ANSI text ending in
// "\r\n" on disk; in binary mode (typeBinary) it is UTF-16 text ending in "\n" with no
// translation. ReadString(CString&) drops the line end; ReadString(LPTSTR, UINT) keeps a "\n".
class CStdioFile : public CFile
{
    DECLARE_DYNAMIC(CStdioFile)

public:
    CStdioFile();
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);   // throws CFileException on failure
    virtual ~CStdioFile();

    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;

    virtual void WriteString(LPCTSTR lpsz);
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);   // NULL at end of file
    virtual BOOL ReadString(CString& rString);           // FALSE at end of file

    virtual ULONGLONG GetPosition() const override;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    virtual ULONGLONG GetLength() const override;
    virtual void SetLength(ULONGLONG dwNewLen) override;
    virtual UINT Read(void* lpBuf, UINT nCount) override;
    virtual void Write(const void* lpBuf, UINT nCount) override;
    virtual void Abort() override;
    virtual void Flush() override;
    virtual void Close() override;
    virtual CFile* Duplicate() const override;

    BOOL IsTextMode() const { return m_bText; }

private:
    // Reads one line's bytes (up to and including the line end) into rLine; FALSE at end of file.
    // With nMaxUnits > 0 reading stops after that many characters.
    BOOL ReadLineUnits(std::vector<WCHAR>& rLine, size_t nMaxUnits);
    BOOL NextByte(BYTE& b);
    void DropReadAhead();

    BOOL m_bText;
    std::vector<BYTE> m_readAhead;   // bytes read from the handle but not yet consumed
    size_t m_nReadPos;
};
