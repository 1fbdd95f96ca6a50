// Archive.h: CArchive, the buffered binary stream that objects serialise themselves through.
// Scalars are little-endian; strings are written in the wide form (0xFF, 0xFFFE, length, UTF-16)
// and read in the wide or the narrow form; counts are a WORD or 0xFFFF + DWORD; objects and
// classes use the classic tag scheme (new class, class reference, object reference, big tags), so
// the files stay readable by the classic framework's archives. Errors are thrown as
// CArchiveException pointers (end of data, bad class, bad schema, wrong direction ...).
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>
#include <framework/Exceptions.h>

#include <unordered_map>
#include <vector>

class CFile;
class CDocument;

class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4,
    };

    // lpBuf (nBufSize bytes) is used as the buffer when given; the caller keeps it alive.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = NULL);
    // Closes the archive (flushing a storing one) unless bNoFlushOnDelete was given; never throws.
    ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    // TRUE when a loading archive has no bytes left in its buffer.
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being loaded; reading it resets it to (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    CDocument* m_pDocument;     // the document being serialised, for the objects' use
    UINT m_nObjectSchema;
    CString m_strFileName;      // reported in exceptions

    // Raw bytes. Read returns fewer bytes than asked only at the end of the data.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Storing: writes the buffer to the file. Loading: gives unread buffered bytes back to the
    // file (seeks back), so the file position is where the archive stopped reading.
    void Flush();
    void Close();
    // Closes without writing the buffer and without throwing.
    void Abort();

    // Text lines of UTF-16 characters: WriteString writes the text as it is (add "\r\n"
    // yourself); ReadString stops at "\n" or "\r\n" and drops it.
    void WriteString(LPCTSTR lpsz);
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);   // NULL at end of data
    BOOL ReadString(CString& rString);           // FALSE at end of data

    // Scalars
    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(LONGLONG dwdw);
    CArchive& operator<<(ULONGLONG dwdw);
    CArchive& operator<<(int i);
    CArchive& operator<<(short w);
    CArchive& operator<<(char ch);
    CArchive& operator<<(wchar_t ch);
    CArchive& operator<<(unsigned u);
    CArchive& operator<<(bool b);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(LONGLONG& dwdw);
    CArchive& operator>>(ULONGLONG& dwdw);
    CArchive& operator>>(int& i);
    CArchive& operator>>(short& w);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(wchar_t& ch);
    CArchive& operator>>(unsigned& u);
    CArchive& operator>>(bool& b);

    // Objects
    friend CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb);
    friend CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb);
    friend CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb);

    // Compact counts: a WORD below 0xFFFF, else 0xFFFF and a DWORD (and, for 0xFFFFFFFF and
    // more, 0xFFFFFFFF and a QWORD).
    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    void WriteObject(const CObject* pOb);
    // The object read (NULL for a null reference); pClassRefRequested, when given, is the class
    // the object must be of or derive from.
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);

    void WriteClass(const CRuntimeClass* pClassRef);
    // Reads a class record. The stored schema goes to *pSchema, or to m_nObjectSchema when pSchema
    // is NULL. When the tag read is an object reference (or null) and pObTag is given, the tag goes
    // there and the result is NULL.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = NULL, UINT* pSchema = NULL,
                             DWORD* pObTag = NULL);
    // WriteClass when storing, ReadClass when loading.
    void SerializeClass(const CRuntimeClass* pClassRef);

    // Enters an object in the archive's object map under the next index without writing or
    // reading it, so that later references to it resolve (NULL only sets the map up).
    void MapObject(const CObject* pOb);
    // Throws CArchiveException::badIndex when the object map is full.
    void CheckCount();

    // Sizing hints of the classic maps; kept for source compatibility (the maps here grow freely).
    void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
    void SetLoadParams(UINT nGrowBy = 1024);

    // Makes sure nBytesNeeded more bytes are in the buffer of a loading archive; throws endOfFile
    // when the data ends first.
    void FillBuffer(UINT nBytesNeeded);

    // Loading: the bytes the data still holds (read ahead into the buffer and left in the file);
    // (ULONGLONG)-1 when the file cannot tell.
    ULONGLONG GetBytesLeft();
    // Loading: throws endOfFile unless the data still holds nBytes more bytes. A count read from
    // the data is checked this way before anything is reserved or looped over for it (each item
    // takes at least one byte).
    void EnsureBytesLeft(ULONGLONG nBytes);

    // Tag values of the object stream.
    enum : WORD
    {
        wNullTag = 0,
        wNewClassTag = 0xFFFF,
        wClassTag = 0x8000,
        wBigObjectTag = 0x7FFF,
    };
    enum : DWORD
    {
        dwBigClassTag = 0x80000000,
        nMaxMapCount = 0x3FFFFFFE,
    };

protected:
    void CheckStoring();
    void CheckLoading();
    void EnsureStoreMap();
    void EnsureLoadArray();
    void ReleaseMaps();
    template <typename T> void WriteScalar(T value);
    template <typename T> T ReadScalar();

    CFile* m_pFile;
    UINT m_nMode;
    BOOL m_bUserBuf;
    UINT m_nBufSize;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;

    // Object maps: storing maps pointers (objects and classes) to their index; loading keeps the
    // entries by index (index 0 is the null reference), with a flag telling classes from objects.
    DWORD m_nMapCount;
    std::unordered_map<const void*, DWORD>* m_pStoreMap;
    std::vector<void*>* m_pLoadArray;
    std::vector<bool>* m_pLoadIsClass;
    // Stored schema of VERSIONABLE_SCHEMA classes whose stored schema differs from their own.
    std::unordered_map<const CRuntimeClass*, UINT>* m_pSchemaMap;

private:
    // Enters p in the object map under the next index (after CheckCount). A loading archive also
    // notes whether the entry is a class; EnterLoaded answers the entry's index.
    void EnterStored(const void* p);
    size_t EnterLoaded(void* p, bool bClass);
    // A reference to an entry written before: the index in one WORD while it is below the
    // big-object tag, else that tag and a DWORD; a class reference carries the class bit.
    void WriteReference(DWORD nIndex, bool bClass);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
};

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb);
CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb);
CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb);

// Strings: written in the wide form; read from either form (narrow text through the ANSI code page).
CArchive& AFXAPI operator<<(CArchive& ar, const CString& str);
CArchive& AFXAPI operator>>(CArchive& ar, CString& str);
CArchive& AFXAPI operator<<(CArchive& ar, const CStringA& str);
CArchive& AFXAPI operator>>(CArchive& ar, CStringA& str);
// A literal or character pointer is stored as a string (and not, through the pointer-to-bool
// conversion, as a bool).
CArchive& AFXAPI operator<<(CArchive& ar, LPCWSTR psz);
CArchive& AFXAPI operator<<(CArchive& ar, LPCSTR psz);

// The string length prefix on its own. AfxReadStringLength answers the length in characters and
// sets nCharSize to 1 (narrow) or 2 (wide).
void AFXAPI AfxWriteStringLength(CArchive& ar, ULONGLONG nLength, BOOL bUnicode);
ULONGLONG AFXAPI AfxReadStringLength(CArchive& ar, int& nCharSize);

// Geometry: POINT and SIZE as two LONGs, RECT as four (left, top, right, bottom).
CArchive& AFXAPI operator<<(CArchive& ar, SIZE size);
CArchive& AFXAPI operator<<(CArchive& ar, POINT point);
CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rect);
CArchive& AFXAPI operator>>(CArchive& ar, SIZE& size);
CArchive& AFXAPI operator>>(CArchive& ar, POINT& point);
CArchive& AFXAPI operator>>(CArchive& ar, RECT& rect);
