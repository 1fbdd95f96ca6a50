// CArchive: strings, class records and the object graph (tags, maps, schemas).
#include <framework/Archive.h>

#include <string.h>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Strings

void AFXAPI AfxWriteStringLength(CArchive& ar, ULONGLONG nLength, BOOL bUnicode)
{
    if (bUnicode)
    {
        ar << (BYTE)0xFF;
        ar << (WORD)0xFFFE;
    }
    if (nLength < 0xFF)
    {
        ar << (BYTE)nLength;
        return;
    }
    ar << (BYTE)0xFF;
    if (nLength < 0xFFFE)
    {
        ar << (WORD)nLength;
        return;
    }
    ar << (WORD)0xFFFF;
    if (nLength < 0xFFFFFFFF)
    {
        ar << (DWORD)nLength;
        return;
    }
    ar << (DWORD)0xFFFFFFFF;
    ar << (ULONGLONG)nLength;
}

ULONGLONG AFXAPI AfxReadStringLength(CArchive& ar, int& nCharSize)
{
    nCharSize = 1;
    BYTE bLength;
    ar >> bLength;
    if (bLength < 0xFF)
        return bLength;
    WORD wLength;
    ar >> wLength;
    if (wLength == 0xFFFE)
    {
        // The wide marker; the real length follows in the same steps.
        nCharSize = 2;
        ar >> bLength;
        if (bLength < 0xFF)
            return bLength;
        ar >> wLength;
    }
    if (wLength < 0xFFFF)
        return wLength;
    DWORD dwLength;
    ar >> dwLength;
    if (dwLength < 0xFFFFFFFF)
        return dwLength;
    ULONGLONG qwLength;
    ar >> qwLength;
    return qwLength;
}

namespace
{

// Reads nCount units of nUnitSize bytes in bounded chunks, so that a corrupt length fails with
// end-of-file at the end of the data instead of asking for an absurd amount of memory first.
void ReadUnits(CArchive& ar, ULONGLONG nCount, size_t nUnitSize, std::vector<BYTE>& rBytes)
{
    if (nCount > (ULONGLONG)0x7FFFFFFF)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    const size_t nTotal = (size_t)nCount * nUnitSize;
    ar.EnsureBytesLeft(nTotal);
    const size_t nChunk = 1 << 20;
    rBytes.clear();
    while (rBytes.size() < nTotal)
    {
        size_t nHave = rBytes.size();
        size_t nNow = nTotal - nHave < nChunk ? nTotal - nHave : nChunk;
        rBytes.resize(nHave + nNow);
        if (ar.Read(rBytes.data() + nHave, (UINT)nNow) != nNow)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
}

std::wstring AnsiToWide(LPCSTR psz, int nLength)
{
    std::wstring text;
    if (nLength <= 0)
        return text;
    int n = ::MultiByteToWideChar(CP_ACP, 0, psz, nLength, NULL, 0);
    if (n > 0)
    {
        text.resize(n);
        ::MultiByteToWideChar(CP_ACP, 0, psz, nLength, &text[0], n);
    }
    return text;
}

// Wide strings up to this many units (a megabyte) are read in one piece.
const ULONGLONG kDirectReadUnits = 1 << 19;

// A string as UTF-16 units, from either stored form, its length prefix already read.
std::wstring ReadWideTextOfLength(CArchive& ar, ULONGLONG nLength, int nCharSize)
{
    std::vector<BYTE> bytes;
    ReadUnits(ar, nLength, (size_t)nCharSize, bytes);
    std::wstring text;
    if (nLength == 0)
        return text;
    if (nCharSize == 2)
    {
        text.resize((size_t)nLength);
        memcpy(&text[0], bytes.data(), bytes.size());
        return text;
    }
    return AnsiToWide((LPCSTR)bytes.data(), (int)bytes.size());
}

// A string as UTF-16 units, from either stored form.
std::wstring ReadWideText(CArchive& ar)
{
    int nCharSize;
    ULONGLONG nLength = AfxReadStringLength(ar, nCharSize);
    return ReadWideTextOfLength(ar, nLength, nCharSize);
}

void WriteWideText(CArchive& ar, LPCWSTR psz, size_t nLength)
{
    AfxWriteStringLength(ar, nLength, TRUE);
    // Write in pieces: Write takes a UINT count.
    const BYTE* p = (const BYTE*)psz;
    size_t nBytes = nLength * sizeof(WCHAR);
    while (nBytes > 0)
    {
        UINT nNow = nBytes > 0x40000000 ? 0x40000000 : (UINT)nBytes;
        ar.Write(p, nNow);
        p += nNow;
        nBytes -= nNow;
    }
}

}  // namespace

CArchive& AFXAPI operator<<(CArchive& ar, const CString& str)
{
    WriteWideText(ar, str.GetString(), (size_t)str.GetLength());
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CString& str)
{
    int nCharSize;
    ULONGLONG nLength = AfxReadStringLength(ar, nCharSize);
    if (nCharSize == 2 && nLength > 0 && nLength <= kDirectReadUnits)
    {
        // The usual wide string goes straight into a string of its own, which replaces str only
        // when it was read whole.
        CString strRead;
        LPWSTR pBuffer = strRead.GetBufferSetLength((int)nLength);
        if (ar.Read(pBuffer, (UINT)nLength * 2) != (UINT)nLength * 2)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        strRead.ReleaseBuffer((int)nLength);
        str = std::move(strRead);
        return ar;
    }
    std::wstring text = ReadWideTextOfLength(ar, nLength, nCharSize);
    str.SetString(text.c_str(), (int)text.size());
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, const CStringA& str)
{
    std::wstring text = AnsiToWide(str.GetString(), str.GetLength());
    WriteWideText(ar, text.c_str(), text.size());
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CStringA& str)
{
    std::wstring text = ReadWideText(ar);
    str.Empty();
    if (!text.empty())
    {
        int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), NULL, 0, NULL, NULL);
        if (n > 0)
        {
            std::vector<char> bytes(n);
            ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), bytes.data(), n, NULL, NULL);
            str.SetString(bytes.data(), n);
        }
    }
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, LPCWSTR psz)
{
    WriteWideText(ar, psz != NULL ? psz : L"", psz != NULL ? wcslen(psz) : 0);
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, LPCSTR psz)
{
    std::wstring text = psz != NULL ? AnsiToWide(psz, (int)strlen(psz)) : std::wstring();
    WriteWideText(ar, text.c_str(), text.size());
    return ar;
}

// ---------------------------------------------------------------------------------------------
// Class records

void CRuntimeClass::Store(CArchive& ar) const
{
    size_t nLen = strlen(m_lpszClassName);
    if (nLen > 0xFFFF)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    ar << (WORD)m_wSchema << (WORD)nLen;
    ar.Write(m_lpszClassName, (UINT)nLen);
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema, nLen;
    ar >> wSchema >> nLen;
    if (pwSchemaNum != NULL)
        *pwSchemaNum = wSchema;
    std::string name(nLen, '\0');
    if (nLen > 0 && ar.Read(&name[0], nLen) != nLen)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    return CRuntimeClass::FromName(name.c_str());
}

// ---------------------------------------------------------------------------------------------
// Object maps

void CArchive::CheckCount()
{
    if (m_nMapCount >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
}

void CArchive::EnterStored(const void* p)
{
    CheckCount();
    (*m_pStoreMap)[p] = m_nMapCount++;
}

size_t CArchive::EnterLoaded(void* p, bool bClass)
{
    CheckCount();
    m_pLoadArray->push_back(p);
    m_pLoadIsClass->push_back(bClass);
    ++m_nMapCount;
    return m_pLoadArray->size() - 1;
}

void CArchive::EnsureStoreMap()
{
    if (m_pStoreMap != NULL)
        return;
    m_pStoreMap = new std::unordered_map<const void*, DWORD>();
    m_nMapCount = 1;   // index 0 is the null reference
}

void CArchive::EnsureLoadArray()
{
    if (m_pLoadArray != NULL)
        return;
    m_pLoadArray = new std::vector<void*>();
    m_pLoadIsClass = new std::vector<bool>();
    m_pLoadArray->push_back(NULL);
    m_pLoadIsClass->push_back(false);
    m_nMapCount = 1;
}

void CArchive::SetStoreParams(UINT nHashSize, UINT /*nBlockSize*/)
{
    ASSERT(IsStoring());
    EnsureStoreMap();
    m_pStoreMap->reserve(nHashSize);
}

void CArchive::SetLoadParams(UINT nGrowBy)
{
    ASSERT(IsLoading());
    EnsureLoadArray();
    m_pLoadArray->reserve(nGrowBy);
    m_pLoadIsClass->reserve(nGrowBy);
}

void CArchive::MapObject(const CObject* pOb)
{
    if (IsStoring())
    {
        EnsureStoreMap();
        if (pOb != NULL)
            EnterStored(pOb);
    }
    else
    {
        EnsureLoadArray();
        if (pOb != NULL)
            EnterLoaded((void*)pOb, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

void CArchive::WriteReference(DWORD nIndex, bool bClass)
{
    if (nIndex < wBigObjectTag)
        *this << (WORD)(bClass ? (wClassTag | nIndex) : nIndex);
    else
    {
        *this << (WORD)wBigObjectTag;
        *this << (DWORD)(bClass ? (dwBigClassTag | nIndex) : nIndex);
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (pClassRef == NULL)
        AfxThrowInvalidArgException();
    // Only classes declared serialisable have a schema.
    if (pClassRef->m_wSchema == 0xFFFF)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    EnsureStoreMap();

    auto it = m_pStoreMap->find(pClassRef);
    if (it != m_pStoreMap->end())
    {
        WriteReference(it->second, true);
        return;
    }

    *this << (WORD)wNewClassTag;
    pClassRef->Store(*this);
    EnterStored(pClassRef);
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    EnsureStoreMap();
    if (pOb == NULL)
    {
        *this << (WORD)wNullTag;
        return;
    }

    auto it = m_pStoreMap->find(pOb);
    if (it != m_pStoreMap->end())
    {
        WriteReference(it->second, false);
        return;
    }

    WriteClass(pOb->GetRuntimeClass());
    // Enter the object before it writes itself, so references back to it resolve.
    EnterStored(pOb);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef, NULL, NULL);
}

// ---------------------------------------------------------------------------------------------
// Reading

// Reads a class tag: either a reference to an object read before (handed back through pObTag), a class
// read before, or a new class by name and schema. The stored class must exist, derive from the one asked
// for and have a matching schema; anything else throws an archive exception.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    // pClassRefRequested is only a base to check against: it may be a class without a schema of
    // its own (CObject, an abstract base). The class actually stored must have one.
    EnsureLoadArray();

    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag))
    {
        // An object reference (or null): only a caller that reads objects can take it.
        if (pObTag == NULL)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        *pObTag = obTag;
        return NULL;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag)
    {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (pClassRef == NULL || pClassRef->m_wSchema == 0xFFFF)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema)
        {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
                AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
            // Remember the stored schema for the later references to this class.
            if (m_pSchemaMap == NULL)
                m_pSchemaMap = new std::unordered_map<const CRuntimeClass*, UINT>();
            (*m_pSchemaMap)[pClassRef] = nSchema;
        }
        EnterLoaded(pClassRef, true);
    }
    else
    {
        DWORD nClassIndex = obTag & ~dwBigClassTag;
        if (nClassIndex == 0 || nClassIndex >= m_pLoadArray->size() || !(*m_pLoadIsClass)[nClassIndex])
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClassRef = (CRuntimeClass*)(*m_pLoadArray)[nClassIndex];
        nSchema = pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA;
        if (m_pSchemaMap != NULL)
        {
            auto it = m_pSchemaMap->find(pClassRef);
            if (it != m_pSchemaMap->end())
                nSchema = it->second;
        }
    }

    if (pClassRefRequested != NULL && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);

    if (pSchema != NULL)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag != NULL)
        *pObTag = obTag;
    return pClassRef;
}

// Reads an object: either one read before (by its index) or a new one created from its stored class and
// loaded with Serialize. An object that fails to load is deleted and its slot cleared before the exception
// goes on, so no reference points at it.
CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    CheckLoading();
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (pClassRef == NULL)
    {
        // A reference to an object read before (or the null tag, index 0).
        if (obTag >= m_pLoadArray->size() || (*m_pLoadIsClass)[obTag])
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        CObject* pOb = (CObject*)(*m_pLoadArray)[obTag];
        if (pOb != NULL && pClassRefRequested != NULL && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        return pOb;
    }

    CObject* pOb = pClassRef->CreateObject();
    if (pOb == NULL)
        AfxThrowMemoryException();

    // Enter the object before it reads itself, so references back to it resolve.
    const size_t nIndex = EnterLoaded(pOb, false);

    UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try
    {
        pOb->Serialize(*this);
    }
    catch (...)
    {
        // The half-read object is of no use to anyone; do not leave a dangling map entry.
        m_nObjectSchema = nSchemaSave;
        if (m_pLoadArray != NULL && nIndex < m_pLoadArray->size())
            (*m_pLoadArray)[nIndex] = NULL;
        delete pOb;
        throw;
    }
    m_nObjectSchema = nSchemaSave;
    return pOb;
}

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb)
{
    pOb = ar.ReadObject(NULL);
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(NULL);
    return ar;
}
