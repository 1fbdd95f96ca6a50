// Property exchange over a CArchive.
#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

IMPLEMENT_DYNAMIC(CQKVPropExchangeArchive, CQKVPropExchange)

namespace
{
// Items of an archive are only places in the stream, read in turn: naming them "Item0", "Item1" and
// so on, as the base enumerator does for the back ends that store names, would be wasted on every
// record of a file.
class CArchiveEnumerator : public CQKVPropExchangeEnumerator
{
public:
    explicit CArchiveEnumerator(CQKVPropExchange* pContainer) : CQKVPropExchangeEnumerator(pContainer, _T("")) {}

    virtual POSITION GetPosition(DWORD dwCount, BOOL bUseCountOperations) override
    {
        POSITION pos = CQKVPropExchangeEnumerator::GetPosition(dwCount, bUseCountOperations);
        // Every item takes at least a byte: a count the data cannot hold is damage, found before
        // the caller loops over it.
        if (m_pContainer->IsLoading())
            m_pContainer->GetArchive(NULL)->EnsureBytesLeft(m_nCount);
        return pos;
    }

    virtual CQKVPropExchange* GetNext(POSITION& pos) override
    {
        const DWORD_PTR nIndex = (DWORD_PTR)pos;
        if (nIndex == 0 || m_pContainer == NULL)
        {
            pos = NULL;
            return NULL;
        }
        CQKVPropExchange* pSection = m_pContainer->GetSection(_T(""));
        pos = nIndex + 1 > m_nCount ? NULL : (POSITION)(nIndex + 1);
        return pSection;
    }
};
} // namespace

CQKVPropExchangeArchive::CQKVPropExchangeArchive(CArchive& ar) : m_ar(ar)
{
    m_bLoading = ar.IsLoading();
}

CQKVPropExchangeArchive::~CQKVPropExchangeArchive()
{
}

// Stores or loads one property in a binary archive, by type only: names and defaults play no part here,
// so the values must be exchanged in the same order both ways. Types it does not know return FALSE.
BOOL CQKVPropExchangeArchive::ExchangeProp(LPCTSTR /*pszPropName*/, VARTYPE vtProp, void* pvProp, const void* /*pvDefault*/)
{
    if (pvProp == NULL || !OnBeforeExchange())
        return FALSE;

    if (IsStoring())
    {
        switch (vtProp)
        {
        case VT_I2:
            m_ar << *(const short*)pvProp;
            return TRUE;
        case VT_I4:
        case VT_BOOL:
            m_ar << (LONG) * (const long*)pvProp;
            return TRUE;
        case VT_R4:
            m_ar << *(const float*)pvProp;
            return TRUE;
        case VT_R8:
            m_ar << *(const double*)pvProp;
            return TRUE;
        case VT_CY:
        {
            const CY& cy = *(const CY*)pvProp;
            m_ar << (DWORD)cy.Lo << (LONG)cy.Hi;
            return TRUE;
        }
        case VT_DATE:
            m_ar << *(const COleDateTime*)pvProp;
            return TRUE;
        case VT_BSTR:
        {
            // A BSTR goes in the string form so that it comes back as the same text.
            BSTR bstr = *(const BSTR*)pvProp;
            m_ar << CString(bstr, bstr ? (int)SysStringLen(bstr) : 0);
            return TRUE;
        }
        case VT_VARIANT:
            try
            {
                m_ar << *(const COleVariant*)pvProp;
            }
            catch (COleException* e)
            {
                // A variant type without a stored form: nothing was written.
                e->Delete();
                return FALSE;
            }
            return TRUE;
        case VT_UI1:
            m_ar << *(const BYTE*)pvProp;
            return TRUE;
        case VT_LPSTR:
            m_ar << *(const CString*)pvProp;
            return TRUE;
        case QKV_VT_RECT:
            m_ar << *(const RECT*)(const CRect*)pvProp;
            return TRUE;
        case QKV_VT_SIZE:
            m_ar << *(const SIZE*)(const CSize*)pvProp;
            return TRUE;
        default:
            return FALSE;
        }
    }

    switch (vtProp)
    {
    case VT_I2:
        m_ar >> *(short*)pvProp;
        return TRUE;
    case VT_I4:
    case VT_BOOL:
    {
        LONG nValue = 0;
        m_ar >> nValue;
        *(long*)pvProp = nValue;
        return TRUE;
    }
    case VT_R4:
        m_ar >> *(float*)pvProp;
        return TRUE;
    case VT_R8:
        m_ar >> *(double*)pvProp;
        return TRUE;
    case VT_CY:
    {
        DWORD nLo = 0;
        LONG nHi = 0;
        m_ar >> nLo >> nHi;
        ((CY*)pvProp)->Lo = nLo;
        ((CY*)pvProp)->Hi = nHi;
        return TRUE;
    }
    case VT_DATE:
        m_ar >> *(COleDateTime*)pvProp;
        return TRUE;
    case VT_BSTR:
    {
        CString strValue;
        m_ar >> strValue;
        BSTR bstrNew = SysAllocStringLen(strValue, (UINT)strValue.GetLength());
        if (bstrNew == NULL)
            AfxThrowMemoryException();
        BSTR& bstrDest = *(BSTR*)pvProp;
        if (bstrDest != NULL)
            SysFreeString(bstrDest);
        bstrDest = bstrNew;
        return TRUE;
    }
    case VT_VARIANT:
    {
        COleVariant varValue;
        try
        {
            m_ar >> varValue;
        }
        catch (COleException* e)
        {
            e->Delete();
            return FALSE;
        }
        *(COleVariant*)pvProp = varValue;
        return TRUE;
    }
    case VT_UI1:
        m_ar >> *(BYTE*)pvProp;
        return TRUE;
    case VT_LPSTR:
        m_ar >> *(CString*)pvProp;
        return TRUE;
    case QKV_VT_RECT:
    {
        RECT rc;
        m_ar >> rc;
        *(CRect*)pvProp = rc;
        return TRUE;
    }
    case QKV_VT_SIZE:
    {
        SIZE sz;
        m_ar >> sz;
        *(CSize*)pvProp = sz;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CQKVPropExchangeArchive::ExchangeBlob(LPCTSTR /*pszPropName*/, BYTE*& pData, DWORD& nBytes)
{
    if (IsStoring())
    {
        if (nBytes > 0 && pData == NULL)
            return FALSE;
        m_ar.WriteCount(nBytes);
        if (nBytes > 0)
            m_ar.Write(pData, nBytes);
        return TRUE;
    }

    const DWORD_PTR nCount = m_ar.ReadCount();
    // A block longer than the data left is a cut or damaged stream, found before anything is reserved
    // for it. Like any value read past the end it ends the reading: answering FALSE would leave the
    // stream in the middle of the block, and a positional reader would take its bytes for the values
    // that follow.
    m_ar.EnsureBytesLeft(nCount);
    if (nCount > 0xFFFFFFFEu)
        return FALSE;
    const DWORD nStored = (DWORD)nCount;
    return LoadBlob(pData, nBytes, nStored,
                    [&](BYTE* pBuffer) { return nStored == 0 || m_ar.Read(pBuffer, nStored) == nStored; });
}

BOOL CQKVPropExchangeArchive::ExchangeRuntimeClass(LPCTSTR /*pszPropName*/, CRuntimeClass*& pClass,
                                                   CRuntimeClass* pDefaultClass)
{
    if (IsStoring())
    {
        // Only serialisable classes have an archive record; refuse others before writing anything.
        if (pClass == NULL || pClass->m_wSchema == 0xFFFF)
            return FALSE;
        m_ar.WriteClass(pClass);
        return TRUE;
    }

    UINT nSchema = (UINT)m_nSchema;
    CRuntimeClass* pLoaded = m_ar.ReadClass(pDefaultClass, &nSchema);
    if (pLoaded == NULL)
        return FALSE;
    pClass = pLoaded;
    m_nSchema = (int)nSchema;
    return TRUE;
}

BOOL CQKVPropExchangeArchive::ExchangeObjectInstance(CObject*& pObject, CRuntimeClass* pObjectRuntime)
{
    if (!CQKVPropExchange::ExchangeObjectInstance(pObject, pObjectRuntime))
        return FALSE;

    m_ar.CheckCount();
    if (IsStoring())
        m_ar.MapObject(NULL);
    m_ar.MapObject(pObject);
    return TRUE;
}

CArchive* CQKVPropExchangeArchive::GetArchive(LPCTSTR /*pszPropName*/)
{
    return &m_ar;
}

void CQKVPropExchangeArchive::ReleaseArchive(LPCTSTR /*pszPropName*/, CArchive* /*pArchive*/)
{
}

CQKVPropExchange* CQKVPropExchangeArchive::GetSection(LPCTSTR /*pszSection*/)
{
    CQKVPropExchangeArchive* pSection = new CQKVPropExchangeArchive(m_ar);
    pSection->InitSection(this);
    return pSection;
}

void CQKVPropExchangeArchive::WriteCount(DWORD dwCount)
{
    m_ar.WriteCount(dwCount);
}

DWORD CQKVPropExchangeArchive::ReadCount()
{
    return (DWORD)m_ar.ReadCount();
}

void CQKVPropExchangeArchive::Write(LPCTSTR /*pszPropName*/, const void* lpBuf, UINT nCount)
{
    m_ar.Write(lpBuf, nCount);
}

UINT CQKVPropExchangeArchive::Read(LPCTSTR /*pszPropName*/, void* lpBuf, UINT nCount)
{
    return m_ar.Read(lpBuf, nCount);
}

CQKVPropExchangeEnumerator* CQKVPropExchangeArchive::GetEnumerator(LPCTSTR /*pszSection*/)
{
    return new CArchiveEnumerator(this);
}

BOOL CQKVPropExchangeArchive::IsAllowDefaultValues()
{
    return FALSE;
}

BOOL CQKVPropExchangeArchive::IsAllowBlobValues()
{
    return TRUE;
}

void CQKVPropExchangeArchive::ExchangeSchema()
{
    if (IsStoring())
    {
        m_ar << (DWORD)dwSchemaMarker << (LONG)m_nSchema;
        return;
    }

    LONG nMarker = 0;
    if (PeekLong(nMarker) && (DWORD)nMarker == dwSchemaMarker)
    {
        DWORD dwMarker = 0;
        LONG nSchema = 0;
        m_ar >> dwMarker >> nSchema;
        m_nSchema = (int)nSchema;
    }
    else
    {
        m_nSchema = nSchemaWithoutMarker;
    }
}

BOOL CQKVPropExchangeArchive::PeekLong(LONG& nValue)
{
    // Hand the read-ahead back to the file, peek there, and rewind.
    m_ar.Flush();
    CFile* pFile = m_ar.GetFile();
    if (pFile == NULL)
        return FALSE;
    const ULONGLONG nPosition = pFile->GetPosition();
    LONG nRead = 0;
    UINT nBytes = pFile->Read(&nRead, sizeof(nRead));
    pFile->Seek((LONGLONG)nPosition, CFile::begin);
    if (nBytes != sizeof(nRead))
        return FALSE;
    nValue = nRead;
    return TRUE;
}
