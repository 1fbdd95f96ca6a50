// Property exchange base: default rules, value helpers, text forms, blobs as letters, run-time
// classes, temporary archives, the numbered enumerator and the free helpers.
#include "common/QKVPropExchange.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

IMPLEMENT_DYNAMIC(CQKVPropExchange, CCmdTarget)

long CQKVPropExchange::s_nExchangeLocale = -1;

namespace
{
const long kDefaultSchemaWhenMissing = 32;
const UINT kIdsDateFormatFailed = 61593;

// BSTRs may hold embedded zeros, so they compare by length and content; NULL counts as empty.
bool SameBstr(BSTR a, BSTR b)
{
    const UINT na = a ? SysStringLen(a) : 0;
    const UINT nb = b ? SysStringLen(b) : 0;
    return na == nb && (na == 0 || memcmp(a, b, na * sizeof(OLECHAR)) == 0);
}

// Replaces the caller's BSTR (NULL or owned) with a copy of the text.
BOOL AssignBstr(BSTR* pDest, const OLECHAR* psz, UINT nLength)
{
    BSTR bstrNew = SysAllocStringLen(psz, nLength);
    if (bstrNew == NULL && psz != NULL)
        return FALSE;
    if (*pDest != NULL)
        SysFreeString(*pDest);
    *pDest = bstrNew;
    return TRUE;
}
} // namespace

CQKVPropExchange::CQKVPropExchange()
    : m_pContextData(NULL), m_pOwner(NULL), m_bLoading(FALSE), m_nSchema(QKV_PROPEXCHANGE_CURRENT_SCHEMA),
      m_bChildSection(FALSE), m_bEmptySection(FALSE), m_bPrepared(FALSE), m_bUseDefaultOnLoad(TRUE),
      m_bUseDefaultOnSave(TRUE),
      m_bKeepVariantText(FALSE)
{
}

CQKVPropExchange::~CQKVPropExchange()
{
}

void CQKVPropExchange::InitSection(CQKVPropExchange* pParent)
{
    m_bChildSection = TRUE;
    if (pParent == NULL)
        return;
    m_nSchema = pParent->m_nSchema;
    m_pContextData = pParent->m_pContextData;
    m_bEmptySection = pParent->m_bEmptySection;
    m_bUseDefaultOnLoad = pParent->m_bUseDefaultOnLoad;
    m_bUseDefaultOnSave = pParent->m_bUseDefaultOnSave;
}

long CQKVPropExchange::GetExchangeLocale()
{
    return s_nExchangeLocale;
}

void CQKVPropExchange::SetExchangeLocale(long nLocale)
{
    s_nExchangeLocale = nLocale;
}

// ------------------------------------------------------------------------------------------------
// Blobs as text

// A block of bytes as a text property for stores that hold only text: two letters per byte ('A' plus the
// low nibble, then 'A' plus the high one), the form the INI settings use. A value of odd length is refused.
BOOL CQKVPropExchange::ExchangeBlob(LPCTSTR pszPropName, BYTE*& pData, DWORD& nBytes)
{
    if (IsStoring())
    {
        CString strValue;
        if (nBytes > 0)
        {
            if (pData == NULL)
                return FALSE;
            LPTSTR p = strValue.GetBuffer((int)nBytes * 2);
            for (DWORD i = 0; i < nBytes; i++)
            {
                p[2 * i] = (TCHAR)(_T('A') + (pData[i] & 0x0F));
                p[2 * i + 1] = (TCHAR)(_T('A') + (pData[i] >> 4));
            }
            strValue.ReleaseBuffer((int)nBytes * 2);
        }
        return ExchangeProp(pszPropName, VT_LPSTR, &strValue, _T(""));
    }

    CString strValue;
    if (!ExchangeProp(pszPropName, VT_LPSTR, &strValue, NULL))
        return FALSE;
    const int nLength = strValue.GetLength();
    if (nLength % 2 != 0)
        return FALSE;
    if (nLength == 0)
        return TRUE;

    const DWORD nNeeded = (DWORD)(nLength / 2);
    return LoadBlob(pData, nBytes, nNeeded, [&](BYTE* pBuffer) {
        LPCTSTR p = strValue;
        for (DWORD i = 0; i < nNeeded; i++)
            pBuffer[i] = (BYTE)(((p[2 * i] - _T('A')) + 16 * (p[2 * i + 1] - _T('A'))) & 0xFF);
        return TRUE;
    });
}

// ------------------------------------------------------------------------------------------------
// Run-time classes and object instances

BOOL CQKVPropExchange::ExchangeRuntimeClass(LPCTSTR pszPropName, CRuntimeClass*& pClass, CRuntimeClass* pDefaultClass)
{
    if (IsStoring())
    {
        CString strName(pClass ? pClass->m_lpszClassName : "");
        CString strDefault(pDefaultClass ? pDefaultClass->m_lpszClassName : "");
        return ExchangeProp(pszPropName, VT_LPSTR, &strName, (LPCTSTR)strDefault);
    }

    CString strName;
    if (!ExchangeProp(pszPropName, VT_LPSTR, &strName, NULL))
    {
        pClass = pDefaultClass;
        return TRUE;
    }
    CRuntimeClass* pFound = CRuntimeClass::FromName((LPCTSTR)strName);
    if (pFound == NULL)
        return FALSE;
    pClass = pFound;
    return TRUE;
}

BOOL CQKVPropExchange::ExchangeObjectInstance(CObject*& pObject, CRuntimeClass* pObjectRuntime)
{
    if (IsStoring())
    {
        if (pObject == NULL)
            return FALSE;
        CRuntimeClass* pClass = pObject->GetRuntimeClass();
        return ExchangeRuntimeClass(_T("Class"), pClass, pObjectRuntime);
    }

    CRuntimeClass* pClass = NULL;
    if (!ExchangeRuntimeClass(_T("Class"), pClass, pObjectRuntime))
        return FALSE;
    CObject* pNew = NULL;
    // Checking the class before creating keeps a foreign object from being made at all.
    if (pClass != NULL && (pObjectRuntime == NULL || pClass->IsDerivedFrom(pObjectRuntime)))
        pNew = pClass->CreateObject();
    if (pNew != NULL && pObjectRuntime != NULL && !pNew->IsKindOf(pObjectRuntime))
    {
        delete pNew;
        pNew = NULL;
    }
    pObject = pNew;
    return pNew != NULL;
}

// ------------------------------------------------------------------------------------------------
// Temporary archives over a blob

CArchive* CQKVPropExchange::GetArchive(LPCTSTR pszPropName)
{
    if (IsLoading())
    {
        BYTE* pData = NULL;
        DWORD nBytes = 0;
        if (!ExchangeBlob(pszPropName, pData, nBytes) || pData == NULL || nBytes == 0)
        {
            free(pData);
            return NULL;
        }
        CMemFile* pFile = new CMemFile(pData, (UINT)nBytes, 0);
        return new CArchive(pFile, CArchive::load, 4096);
    }

    CMemFile* pFile = new CMemFile(1024);
    return new CArchive(pFile, CArchive::store, 4096);
}

// Finishes an archive made by GetArchive: when saving, what was written goes into the property as a blob;
// either way the archive, its memory file and the bytes are freed. A flush failing at the end still
// saves what the file holds.
void CQKVPropExchange::ReleaseArchive(LPCTSTR pszPropName, CArchive* pArchive)
{
    if (pArchive == NULL)
        return;
    CMemFile* pFile = dynamic_cast<CMemFile*>(pArchive->GetFile());
    if (pFile == NULL)
        return;

    BYTE* pData = NULL;
    if (pArchive->IsStoring())
    {
        try
        {
            pArchive->Flush();
        }
        catch (CException* e)
        {
            e->Delete();
        }
        DWORD nBytes = (DWORD)pFile->GetLength();
        pData = pFile->Detach();
        ExchangeBlob(pszPropName, pData, nBytes);
    }
    else
    {
        pData = pFile->Detach();
    }

    pArchive->Abort();
    pFile->Close();
    free(pData);
    delete pFile;
    delete pArchive;
}

// ------------------------------------------------------------------------------------------------
// The remaining base operations

void CQKVPropExchange::EmptySection()
{
    m_bEmptySection = TRUE;
}

void CQKVPropExchange::WriteCount(DWORD dwCount)
{
    long nCount = (long)dwCount;
    const long nDefault = 0;
    ExchangeProp(_T("Count"), VT_I4, &nCount, &nDefault);
}

DWORD CQKVPropExchange::ReadCount()
{
    long nCount = 0;
    const long nDefault = 0;
    ExchangeProp(_T("Count"), VT_I4, &nCount, &nDefault);
    return (DWORD)nCount;
}

void CQKVPropExchange::Write(LPCTSTR pszPropName, const void* lpBuf, UINT nCount)
{
    BYTE* pData = (BYTE*)lpBuf;
    DWORD nBytes = nCount;
    ExchangeBlob(pszPropName, pData, nBytes);
}

UINT CQKVPropExchange::Read(LPCTSTR pszPropName, void* lpBuf, UINT nCount)
{
    if (lpBuf == NULL)
        return 0;
    BYTE* pData = (BYTE*)lpBuf;
    DWORD nBytes = nCount;
    return ExchangeBlob(pszPropName, pData, nBytes) ? nCount : 0;
}

BOOL CQKVPropExchange::IsAllowDefaultValues()
{
    return TRUE;
}

BOOL CQKVPropExchange::IsAllowBlobValues()
{
    return FALSE;
}

BOOL CQKVPropExchange::OnBeforeExchange()
{
    m_bPrepared = TRUE;
    return TRUE;
}

CQKVPropExchangeEnumerator* CQKVPropExchange::GetEnumerator(LPCTSTR pszSection)
{
    return new CQKVPropExchangeEnumerator(this, pszSection);
}

BOOL CQKVPropExchange::ParseItemName(LPCTSTR pszName, LPCTSTR pszItemName, BOOL bIgnoreCase, DWORD& rnIndex)
{
    const size_t nPrefix = wcslen(pszItemName);
    if ((bIgnoreCase ? _wcsnicmp(pszName, pszItemName, nPrefix) : wcsncmp(pszName, pszItemName, nPrefix)) != 0)
        return FALSE;
    LPCTSTR psz = pszName + nPrefix;
    if (*psz < _T('0') || *psz > _T('9') || (psz[0] == _T('0') && psz[1] != 0))
        return FALSE;
    ULONGLONG n = 0;
    for (; *psz; psz++)
    {
        if (*psz < _T('0') || *psz > _T('9'))
            return FALSE;
        n = n * 10 + (ULONGLONG)(*psz - _T('0'));
        if (n > 0xFFFFFFFFull)
            return FALSE;
    }
    rnIndex = (DWORD)n;
    return TRUE;
}

BOOL CQKVPropExchange::GetStoredItemIndexes(LPCTSTR /*pszItemName*/, DWORD /*nCount*/, std::vector<DWORD>& rIndexes)
{
    rIndexes.clear();
    return FALSE;
}

void CQKVPropExchange::ExchangeSchema()
{
    long nSchema = m_nSchema;
    ExchangeProp(_T("Schema"), VT_I4, &nSchema, &kDefaultSchemaWhenMissing);
    m_nSchema = (int)nSchema;
}

void CQKVPropExchange::ExchangeSchemaAssumeCurrent()
{
    long nSchema = m_nSchema;
    const long nDefault = QKV_PROPEXCHANGE_CURRENT_SCHEMA;
    ExchangeProp(_T("Schema"), VT_I4, &nSchema, &nDefault);
    m_nSchema = (int)nSchema;
}

BOOL CQKVPropExchange::ExchangeLocale()
{
    long nLocale = s_nExchangeLocale;
    const long nDefault = -1;
    BOOL bResult = ExchangeProp(_T("Locale"), VT_I4, &nLocale, &nDefault);
    // A locale read from data is taken only when dates and numbers come back through its text:
    // with any other (unknown, or of another calendar) the next save would write every date as text
    // that cannot be read back.
    if (IsLoading())
        s_nExchangeLocale = IsRoundTripLocale(nLocale) ? nLocale : -1;
    return bResult;
}

BOOL CQKVPropExchange::IsRoundTripLocale(long nLocale)
{
    if (nLocale == -1)
        return TRUE;
    const LCID lcid = (LCID)nLocale;
    if (nLocale < 0 || !IsValidLocale(lcid, LCID_INSTALLED))
        return FALSE;
    try
    {
        const COleDateTime dtProbe(2001, 11, 23, 14, 5, 36);
        COleDateTime dtBack;
        if (!dtBack.ParseDateTime(dtProbe.Format(0, lcid), 0, lcid) || dtBack != dtProbe)
            return FALSE;
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    VARIANT varNumber, varText, varBack;
    VariantInit(&varNumber);
    VariantInit(&varText);
    VariantInit(&varBack);
    varNumber.vt = VT_R8;
    varNumber.dblVal = -1234.5;
    const BOOL bNumber = SUCCEEDED(VariantChangeTypeEx(&varText, &varNumber, lcid, 0, VT_BSTR)) &&
                         SUCCEEDED(VariantChangeTypeEx(&varBack, &varText, lcid, 0, VT_R8)) &&
                         varBack.dblVal == varNumber.dblVal;
    VariantClear(&varText);
    return bNumber;
}

// ------------------------------------------------------------------------------------------------
// Value helpers

int CQKVPropExchange::GetPropSize(VARTYPE vtProp)
{
    switch (vtProp)
    {
    case VT_I2:
        return 2;
    case VT_I4:
    case VT_R4:
    case VT_BSTR:
    case VT_BOOL:
        return 4;
    case VT_R8:
    case VT_CY:
    case QKV_VT_SIZE:
        return 8;
    case VT_DATE:
        return 12;
    case VT_VARIANT:
    case QKV_VT_RECT:
        return 16;
    case VT_UI1:
        return 1;
    default:
        return 0;
    }
}

// For VT_LPSTR pv1 is the CString and pv2 the default text (LPCTSTR).
BOOL CQKVPropExchange::IsSamePropValue(VARTYPE vtProp, const void* pv1, const void* pv2)
{
    if (pv1 == pv2)
        return TRUE;
    if (pv1 == NULL || pv2 == NULL)
        return FALSE;

    switch (vtProp)
    {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_BOOL:
    case VT_UI1:
    case QKV_VT_RECT:
    case QKV_VT_SIZE:
        return memcmp(pv1, pv2, GetPropSize(vtProp)) == 0;
    case VT_DATE:
        return *(const COleDateTime*)pv1 == *(const COleDateTime*)pv2;
    case VT_BSTR:
        return SameBstr(*(const BSTR*)pv1, *(const BSTR*)pv2);
    case VT_VARIANT:
        return *(const COleVariant*)pv1 == *(const VARIANT*)pv2;
    case VT_LPSTR:
        return ((const CString*)pv1)->Compare((LPCTSTR)pv2) == 0;
    default:
        return FALSE;
    }
}

// For VT_LPSTR pvDest is the CString and pvSrc the default text (LPCTSTR).
BOOL CQKVPropExchange::CopyPropValue(VARTYPE vtProp, void* pvDest, const void* pvSrc)
{
    if (pvSrc == NULL || pvDest == NULL)
        return FALSE;
    if (pvSrc == pvDest)
        return GetPropSize(vtProp) != 0 || vtProp == VT_LPSTR;

    switch (vtProp)
    {
    case VT_I2:
        *(short*)pvDest = *(const short*)pvSrc;
        return TRUE;
    case VT_I4:
        *(long*)pvDest = *(const long*)pvSrc;
        return TRUE;
    case VT_R4:
        *(float*)pvDest = *(const float*)pvSrc;
        return TRUE;
    case VT_R8:
        *(double*)pvDest = *(const double*)pvSrc;
        return TRUE;
    case VT_CY:
        *(CY*)pvDest = *(const CY*)pvSrc;
        return TRUE;
    case VT_DATE:
        *(COleDateTime*)pvDest = *(const COleDateTime*)pvSrc;
        return TRUE;
    case VT_BSTR:
    {
        BSTR bstrSrc = *(const BSTR*)pvSrc;
        return AssignBstr((BSTR*)pvDest, bstrSrc, bstrSrc ? SysStringLen(bstrSrc) : 0);
    }
    case VT_BOOL:
        *(BOOL*)pvDest = *(const BOOL*)pvSrc;
        return TRUE;
    case VT_VARIANT:
        try
        {
            *(COleVariant*)pvDest = *(const COleVariant*)pvSrc;
        }
        catch (CException* e)
        {
            e->Delete();
            return FALSE;
        }
        return TRUE;
    case VT_UI1:
        *(BYTE*)pvDest = *(const BYTE*)pvSrc;
        return TRUE;
    case VT_LPSTR:
        *(CString*)pvDest = (LPCTSTR)pvSrc;
        return TRUE;
    case QKV_VT_RECT:
        *(CRect*)pvDest = *(const CRect*)pvSrc;
        return TRUE;
    case QKV_VT_SIZE:
        *(CSize*)pvDest = *(const CSize*)pvSrc;
        return TRUE;
    default:
        return FALSE;
    }
}

// ------------------------------------------------------------------------------------------------
// Text forms

void CQKVPropExchange::PreformatString(CString& str)
{
    PreformatString(str, m_bLoading);
}

BOOL CQKVPropExchange::IsOutsideXml(LPCTSTR psz, int nIndex, int nLength)
{
    const TCHAR ch = psz[nIndex];
    if (ch < 0x20)
        return ch != _T('\t') && ch != _T('\n') && ch != _T('\r');
    if (ch == 0xFFFE || ch == 0xFFFF)
        return TRUE;
    if (ch >= 0xD800 && ch <= 0xDBFF)
        return nIndex + 1 >= nLength || psz[nIndex + 1] < 0xDC00 || psz[nIndex + 1] > 0xDFFF;
    if (ch >= 0xDC00 && ch <= 0xDFFF)
        return nIndex == 0 || psz[nIndex - 1] < 0xD800 || psz[nIndex - 1] > 0xDBFF;
    return FALSE;
}

BOOL CQKVPropExchange::IsEscapedCode(UINT nCode)
{
    return (nCode < 0x20 && nCode != 0x09 && nCode != 0x0A && nCode != 0x0D) || nCode == 0xFFFE ||
           nCode == 0xFFFF || (nCode >= 0xD800 && nCode <= 0xDFFF);
}

// Escapes backslashes, line breaks and tabs in a string before it is stored, and undoes that when it is
// loaded, so multi-line values survive stores that keep one line per value. The characters no XML
// document can hold are written as \uXXXX: an XML file holding one as it is could not be read again.
void CQKVPropExchange::PreformatString(CString& str, BOOL bLoading)
{
    if (!bLoading)
    {
        const int nLength = str.GetLength();
        LPCTSTR psz = str;
        int nFirst = 0;
        for (; nFirst < nLength; nFirst++)
        {
            const TCHAR ch = psz[nFirst];
            // Most characters of most texts: printable, below the surrogates, no backslash.
            if (ch >= 0x20 && ch < 0xD800 && ch != _T('\\'))
                continue;
            if (ch == _T('\\') || ch == _T('\n') || ch == _T('\r') || ch == _T('\t') || IsOutsideXml(psz, nFirst, nLength))
                break;
        }
        if (nFirst == nLength)
            return;
        CString strOut;
        strOut.Preallocate(nLength + 8);
        strOut.SetString(psz, nFirst);
        for (int i = nFirst; i < nLength; i++)
        {
            const TCHAR ch = psz[i];
            switch (ch)
            {
            case _T('\\'): strOut += _T("\\\\"); break;
            case _T('\n'): strOut += _T("\\n"); break;
            case _T('\r'): strOut += _T("\\r"); break;
            case _T('\t'): strOut += _T("\\t"); break;
            default:
                if (IsOutsideXml(psz, i, nLength))
                    strOut.AppendFormat(_T("\\u%04X"), (unsigned)ch);
                else
                    strOut.AppendChar(ch);
                break;
            }
        }
        str = strOut;
        return;
    }

    if (str.Find(_T('\\')) < 0)
        return;
    // One left-to-right pass: every escape pair is decoded exactly once, so whatever was escaped
    // comes back unchanged. A backslash that starts no known pair is kept as it is, and so is a
    // \uXXXX that the writer never writes.
    CString strOut;
    strOut.Preallocate(str.GetLength());
    const int nLength = str.GetLength();
    for (int i = 0; i < nLength; i++)
    {
        const TCHAR ch = str[i];
        if (ch != _T('\\') || i + 1 >= nLength)
        {
            strOut.AppendChar(ch);
            continue;
        }
        const TCHAR chNext = str[i + 1];
        switch (chNext)
        {
        case _T('\\'): strOut.AppendChar(_T('\\')); i++; break;
        case _T('n'): strOut.AppendChar(_T('\n')); i++; break;
        case _T('r'): strOut.AppendChar(_T('\r')); i++; break;
        case _T('t'): strOut.AppendChar(_T('\t')); i++; break;
        case _T('u'):
        {
            UINT nCode = 0;
            int nDigits = 0;
            for (; nDigits < 4 && i + 2 + nDigits < nLength; nDigits++)
            {
                const TCHAR chDigit = str[i + 2 + nDigits];
                const int nDigit = chDigit >= _T('0') && chDigit <= _T('9')   ? chDigit - _T('0')
                                   : chDigit >= _T('A') && chDigit <= _T('F') ? chDigit - _T('A') + 10
                                                                              : -1;
                if (nDigit < 0)
                    break;
                nCode = nCode * 16 + (UINT)nDigit;
            }
            if (nDigits == 4 && IsEscapedCode(nCode))
            {
                strOut.AppendChar((TCHAR)nCode);
                i += 5;
            }
            else
            {
                strOut.AppendChar(ch);
            }
            break;
        }
        default: strOut.AppendChar(ch); break;
        }
    }
    str = strOut;
}

// Stores a date as text, or reads it back. With a locale set the locale's own format is used both ways;
// otherwise a fixed, locale-free year-day-month form is written, with only the date or only the time
// where the other part is zero.
BOOL CQKVPropExchange::ExchangePropDateHelper(CString& strValue, COleDateTime& dt)
{
    const long nLocale = s_nExchangeLocale;
    if (IsStoring())
    {
        if (nLocale != -1)
        {
            try
            {
                strValue = dt.Format(0, (LCID)nLocale);
            }
            catch (CException* e)
            {
                e->Delete();
                if (!strValue.LoadString(kIdsDateFormatFailed))
                    strValue.Empty();
            }
            return TRUE;
        }
        const double dValue = (double)dt.m_dt;
        const double dWhole = std::trunc(dValue);
        if (dWhole == 0.0)
            strValue = dt.Format(_T("%H:%M:%S"));
        else if (dValue != dWhole)
            strValue = dt.Format(_T("%Y-%d-%mT%H:%M:%S"));
        else
            strValue = dt.Format(_T("%Y-%d-%m"));
        return TRUE;
    }

    if (nLocale != -1)
    {
        COleDateTime dtParsed;
        if (!dtParsed.ParseDateTime(strValue, 0, (LCID)nLocale))
            return FALSE;
        dt = dtParsed;
        return TRUE;
    }

    unsigned short nYear = 0, nDay = 0, nMonth = 0, nHour = 0, nMinute = 0, nSecond = 0;
    int nFields = swscanf(strValue, L"%hu-%hu-%huT%hu:%hu:%hu", &nYear, &nDay, &nMonth, &nHour, &nMinute, &nSecond);
    if (nFields == 3 || nFields == 5 || nFields == 6)
    {
        if (nFields == 3)
            nHour = 0;
        if (nFields < 6)
            nSecond = 0;
        COleDateTime dtParsed;
        if (dtParsed.SetDateTime(nYear, nMonth, nDay, nHour, nMinute, nSecond) != 0)
            return FALSE;
        dt = dtParsed;
        return TRUE;
    }

    nHour = nMinute = nSecond = 0;
    nFields = swscanf(strValue, L"%hu:%hu:%hu", &nHour, &nMinute, &nSecond);
    if (nFields == 2 || nFields == 3)
    {
        if (nFields == 2)
            nSecond = 0;
        COleDateTime dtTime((DATE)((nHour * 3600.0 + nMinute * 60.0 + nSecond) / 86400.0));
        dtTime.SetStatus(COleDateTime::valid);
        dt = dtTime;
        return TRUE;
    }
    return FALSE;
}

namespace
{
// Appends the decimal digits of n, at least nMinDigits of them (zeros in front).
TCHAR* AppendDecimal(TCHAR* p, unsigned long long n, int nMinDigits)
{
    TCHAR szDigits[24];
    int nCount = 0;
    do
    {
        szDigits[nCount++] = (TCHAR)(_T('0') + n % 10);
        n /= 10;
    } while (n != 0);
    while (nCount < nMinDigits)
        szDigits[nCount++] = _T('0');
    while (nCount > 0)
        *p++ = szDigits[--nCount];
    return p;
}

// "%i" of a 32-bit value.
TCHAR* AppendInt(TCHAR* p, int n)
{
    if (n < 0)
    {
        *p++ = _T('-');
        return AppendDecimal(p, (unsigned long long)(-(long long)n), 1);
    }
    return AppendDecimal(p, (unsigned long long)n, 1);
}

// "%i, %i, ..." of nCount values.
TCHAR* AppendIntList(TCHAR* p, const int* anValues, int nCount)
{
    for (int i = 0; i < nCount; i++)
    {
        if (i > 0)
        {
            *p++ = _T(',');
            *p++ = _T(' ');
        }
        p = AppendInt(p, anValues[i]);
    }
    return p;
}
} // namespace

// Written by hand rather than through the C library's or the system's formatting: a large calendar
// file holds hundreds of thousands of these, and the text forms are fixed.
int CQKVPropExchange::FormatFixedPropText(VARTYPE vtProp, const void* pvProp, LPTSTR pszBuffer)
{
    if (pvProp == NULL || pszBuffer == NULL)
        return -1;
    TCHAR* p = pszBuffer;
    switch (vtProp)
    {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1:
    {
        DWORD dwValue = 0;
        memcpy(&dwValue, pvProp, GetPropSize(vtProp));
        p = AppendInt(p, (int)dwValue);
        break;
    }
    case VT_DATE:
    {
        if (s_nExchangeLocale != -1)
            return -1;
        const COleDateTime& dt = *(const COleDateTime*)pvProp;
        SYSTEMTIME st;
        if (!dt.GetAsSystemTime(st))
            return -1;
        // Only the time when the whole part is zero, only the date when there is no fraction.
        const double dValue = (double)dt.m_dt;
        const double dWhole = std::trunc(dValue);
        if (dWhole != 0.0)
        {
            p = AppendDecimal(p, st.wYear, 4);
            *p++ = _T('-');
            p = AppendDecimal(p, st.wDay, 2);
            *p++ = _T('-');
            p = AppendDecimal(p, st.wMonth, 2);
            if (dValue == dWhole)
                break;
            *p++ = _T('T');
        }
        p = AppendDecimal(p, st.wHour, 2);
        *p++ = _T(':');
        p = AppendDecimal(p, st.wMinute, 2);
        *p++ = _T(':');
        p = AppendDecimal(p, st.wSecond, 2);
        break;
    }
    case QKV_VT_RECT:
    {
        const CRect& rc = *(const CRect*)pvProp;
        const int anValues[] = {(int)rc.left, (int)rc.top, (int)rc.right, (int)rc.bottom};
        p = AppendIntList(p, anValues, 4);
        break;
    }
    case QKV_VT_SIZE:
    {
        const CSize& sz = *(const CSize*)pvProp;
        const int anValues[] = {(int)sz.cx, (int)sz.cy};
        p = AppendIntList(p, anValues, 2);
        break;
    }
    default:
        return -1;
    }
    *p = 0;
    return (int)(p - pszBuffer);
}

namespace
{
// The number of nDigits decimal digits at psz, or -1 when one of them is not a digit.
int ReadDigits(LPCTSTR psz, int nDigits)
{
    int nValue = 0;
    for (int i = 0; i < nDigits; i++)
    {
        if (psz[i] < _T('0') || psz[i] > _T('9'))
            return -1;
        nValue = nValue * 10 + (psz[i] - _T('0'));
    }
    return nValue;
}
} // namespace

BOOL CQKVPropExchange::ParseFixedPropText(VARTYPE vtProp, LPCTSTR pszText, int nLength, void* pvProp)
{
    if (pvProp == NULL)
        return FALSE;
    switch (vtProp)
    {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1:
    {
        // Through 64 bits so that "4294967295" and "-1" both give the same low-order bytes.
        const long long nValue = pszText != NULL ? _wtoi64(pszText) : 0;
        const DWORD dwValue = (DWORD)nValue;
        memcpy(pvProp, &dwValue, GetPropSize(vtProp));
        return TRUE;
    }
    case VT_DATE:
    {
        if (s_nExchangeLocale != -1 || pszText == NULL)
            return FALSE;
        COleDateTime dtParsed;
        if (nLength == 8 && pszText[2] == _T(':') && pszText[5] == _T(':'))
        {
            const int nHour = ReadDigits(pszText, 2), nMinute = ReadDigits(pszText + 3, 2),
                      nSecond = ReadDigits(pszText + 6, 2);
            if (nHour < 0 || nMinute < 0 || nSecond < 0)
                return FALSE;
            dtParsed = COleDateTime((DATE)((nHour * 3600.0 + nMinute * 60.0 + nSecond) / 86400.0));
            dtParsed.SetStatus(COleDateTime::valid);
        }
        else if ((nLength == 10 || nLength == 19) && pszText[4] == _T('-') && pszText[7] == _T('-'))
        {
            const int nYear = ReadDigits(pszText, 4), nDay = ReadDigits(pszText + 5, 2),
                      nMonth = ReadDigits(pszText + 8, 2);
            int nHour = 0, nMinute = 0, nSecond = 0;
            if (nLength == 19)
            {
                if (pszText[10] != _T('T') || pszText[13] != _T(':') || pszText[16] != _T(':'))
                    return FALSE;
                nHour = ReadDigits(pszText + 11, 2);
                nMinute = ReadDigits(pszText + 14, 2);
                nSecond = ReadDigits(pszText + 17, 2);
            }
            // A date that does not exist is left to the general reading, which refuses it.
            if (nYear < 0 || nDay < 0 || nMonth < 0 || nHour < 0 || nMinute < 0 || nSecond < 0 ||
                dtParsed.SetDateTime(nYear, nMonth, nDay, nHour, nMinute, nSecond) != 0)
                return FALSE;
        }
        else
        {
            return FALSE;
        }
        *(COleDateTime*)pvProp = dtParsed;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

namespace
{
// The shortest of the texts "%.<n>g" that the C library reads back as the same number (as the same
// float with bFloat); FALSE, with nothing written, for a number that is not finite.
bool FormatExactNumber(CString& rstr, double dValue, bool bFloat)
{
    if (!std::isfinite(dValue))
        return false;
    for (int nDigits = bFloat ? 6 : 15; nDigits <= (bFloat ? 9 : 17); nDigits++)
    {
        rstr.Format(_T("%.*g"), nDigits, dValue);
        const double dBack = wcstod(rstr, NULL);
        if (bFloat ? (float)dBack == (float)dValue : dBack == dValue)
            return true;
    }
    return true;
}
} // namespace

// Converts one property to its text form when storing, or parses it back when loading, for the back ends
// that keep text (XML, INI files). Numbers parse leniently, as the C library does; a variant takes a
// date when the text reads as one (unless asked to keep its text), else the text itself. Types with no
// text form return FALSE.
BOOL CQKVPropExchange::ExchangePropStringHelper(CString& strValue, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    if (pvProp == NULL)
        return FALSE;

    if (IsStoring())
    {
        TCHAR szFixed[kFixedPropTextMax + 1];
        const int nFixed = FormatFixedPropText(vtProp, pvProp, szFixed);
        if (nFixed >= 0)
        {
            strValue.SetString(szFixed, nFixed);
            return TRUE;
        }
        // Whole numbers, rectangles and sizes always have their fixed form; dates have it unless an
        // exchange locale is set or the date is not valid.
        switch (vtProp)
        {
        case VT_R4:
            // Nine significant digits give back the same float; seventeen the same double.
            strValue.Format(_T("%.9g"), (double)*(const float*)pvProp);
            return TRUE;
        case VT_R8:
            strValue.Format(_T("%.17g"), *(const double*)pvProp);
            return TRUE;
        case VT_DATE:
            return ExchangePropDateHelper(strValue, *(COleDateTime*)pvProp);
        case VT_VARIANT:
        {
            const COleVariant& var = *(const COleVariant*)pvProp;
            if (s_nExchangeLocale == -1 && var.vt == VT_DATE)
            {
                COleDateTime dt(var.date);
                SYSTEMTIME st;
                if (dt.GetStatus() == COleDateTime::valid && dt.GetAsSystemTime(st))
                    return ExchangePropDateHelper(strValue, dt);
                // Beyond the years a date has a text for: its number, which a reader of the
                // recorded type takes back.
                if (FormatExactNumber(strValue, var.date, false))
                    return TRUE;
            }
            // Numbers in the C library's form with the digits that give the same number back (the
            // system's text has fifteen at most, which a double may need seventeen beyond).
            if (s_nExchangeLocale == -1 && var.vt == VT_R8 && FormatExactNumber(strValue, var.dblVal, false))
                return TRUE;
            if (s_nExchangeLocale == -1 && var.vt == VT_R4 && FormatExactNumber(strValue, var.fltVal, true))
                return TRUE;
            if (var.vt == VT_ERROR)
            {
                // The system gives an error code no text; it is written as the code itself.
                strValue.Format(_T("0x%08lX"), (unsigned long)(ULONG)var.scode);
                return TRUE;
            }
            VARIANT varText;
            VariantInit(&varText);
            const LCID lcid = s_nExchangeLocale == -1 ? 0 : (LCID)s_nExchangeLocale;
            if (FAILED(VariantChangeTypeEx(&varText, const_cast<COleVariant*>(&var), lcid, 0, VT_BSTR)))
                return FALSE;
            strValue = CString(varText.bstrVal, varText.bstrVal ? (int)SysStringLen(varText.bstrVal) : 0);
            VariantClear(&varText);
            return TRUE;
        }
        case VT_LPSTR:
            strValue = *(const CString*)pvProp;
            PreformatString(strValue, FALSE);
            return TRUE;
        default:
            return FALSE;
        }
    }

    switch (vtProp)
    {
    case VT_I2:
    case VT_I4:
    case VT_BOOL:
    case VT_UI1:
    {
        // Through 64 bits so that "4294967295" and "-1" both give the same low-order bytes.
        const long long nValue = _wtoi64(strValue);
        const DWORD dwValue = (DWORD)nValue;
        memcpy(pvProp, &dwValue, GetPropSize(vtProp));
        return TRUE;
    }
    case VT_R4:
        *(float*)pvProp = (float)wcstod(strValue, NULL);
        return TRUE;
    case VT_R8:
        *(double*)pvProp = wcstod(strValue, NULL);
        return TRUE;
    case VT_DATE:
        return ExchangePropDateHelper(strValue, *(COleDateTime*)pvProp);
    case VT_VARIANT:
    {
        COleVariant& var = *(COleVariant*)pvProp;
        if (s_nExchangeLocale == -1 && !m_bKeepVariantText)
        {
            COleDateTime dt;
            if (ExchangePropDateHelper(strValue, dt))
            {
                var = dt;
                return TRUE;
            }
        }
        var = strValue;
        return TRUE;
    }
    case VT_LPSTR:
    {
        CString strText(strValue);
        PreformatString(strText, TRUE);
        *(CString*)pvProp = strText;
        return TRUE;
    }
    case QKV_VT_RECT:
    {
        int l = 0, t = 0, r = 0, b = 0;
        if (swscanf(strValue, L"%i, %i, %i, %i", &l, &t, &r, &b) < 4)
            return CopyPropValue(vtProp, pvProp, pvDefault);
        ((CRect*)pvProp)->SetRect(l, t, r, b);
        return TRUE;
    }
    case QKV_VT_SIZE:
    {
        int cx = 0, cy = 0;
        if (swscanf(strValue, L"%i, %i", &cx, &cy) < 2)
            return CopyPropValue(vtProp, pvProp, pvDefault);
        ((CSize*)pvProp)->cx = cx;
        ((CSize*)pvProp)->cy = cy;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// ------------------------------------------------------------------------------------------------
// Numbered enumerator

CQKVPropExchangeEnumerator::CQKVPropExchangeEnumerator(CQKVPropExchange* pContainer, LPCTSTR pszSection)
    : m_pContainer(pContainer), m_strSectionName(pszSection), m_nCount(0)
{
}

CQKVPropExchangeEnumerator::~CQKVPropExchangeEnumerator()
{
}

POSITION CQKVPropExchangeEnumerator::GetPosition(DWORD dwCount, BOOL bUseCountOperations)
{
    m_nCount = dwCount;
    if (m_pContainer == NULL)
        return NULL;

    if (!bUseCountOperations)
    {
        long nCount = (long)dwCount;
        const long nDefault = 0;
        m_pContainer->ExchangeProp(_T("Count"), VT_I4, &nCount, &nDefault);
        if (m_pContainer->IsLoading())
            m_nCount = (DWORD)nCount;
    }
    else if (m_pContainer->IsStoring())
    {
        m_pContainer->WriteCount(dwCount);
    }
    else
    {
        m_nCount = m_pContainer->ReadCount();
    }
    if (m_pContainer->IsLoading())
    {
        // A stored count is believed up to the last item that is there, so that a damaged count costs
        // nothing; an item missing below it is read with its defaults at its own index, as long as
        // such items are few.
        std::vector<DWORD> arStored;
        if (m_pContainer->GetStoredItemIndexes(m_strSectionName, m_nCount, arStored))
        {
            m_nCount = arStored.empty() ? 0 : arStored.back() + 1;
            if (!IsPlausibleLength(m_nCount, arStored.size()))
                ThrowImplausibleList(m_strSectionName);
        }
    }
    return m_nCount != 0 ? (POSITION)(DWORD_PTR)1 : NULL;
}

BOOL CQKVPropExchangeEnumerator::IsPlausibleLength(DWORD nLength, size_t nPresent)
{
    const ULONGLONG nAbsentAllowed = 4 * (ULONGLONG)nPresent + 16;
    return nLength <= nPresent || nLength - nPresent <= nAbsentAllowed;
}

void CQKVPropExchangeEnumerator::ThrowImplausibleList(LPCTSTR pszItemName)
{
    CString strList;
    strList.Format(_T("The list of \"%s\" items"), pszItemName != NULL ? pszItemName : _T(""));
    AfxThrowArchiveException(CArchiveException::badIndex, strList);
}

CQKVPropExchange* CQKVPropExchangeEnumerator::GetNext(POSITION& pos)
{
    const DWORD_PTR nIndex = (DWORD_PTR)pos;
    if (nIndex == 0 || m_pContainer == NULL || nIndex > m_nCount)
    {
        pos = NULL;
        return NULL;
    }
    const DWORD nItem = (DWORD)(nIndex - 1);
    CString strSection;
    strSection.Format(_T("%s%u"), (LPCTSTR)m_strSectionName, nItem);
    CQKVPropExchange* pSection = m_pContainer->GetSection(strSection);
    pos = nIndex + 1 > m_nCount ? NULL : (POSITION)(nIndex + 1);
    return pSection;
}

// ------------------------------------------------------------------------------------------------
// Holders

CQKVPropExchangeSection::CQKVPropExchangeSection(CQKVPropExchange* pExchange) : m_pExchange(pExchange)
{
}

CQKVPropExchangeSection::~CQKVPropExchangeSection()
{
    if (m_pExchange != NULL)
        m_pExchange->InternalRelease();
}

// ------------------------------------------------------------------------------------------------
// Free helpers

BOOL AFXAPI QKVExchangeByte(CQKVPropExchange* pPX, LPCTSTR pszPropName, BYTE& nValue, BYTE nDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_UI1, &nValue, &nDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeShort(CQKVPropExchange* pPX, LPCTSTR pszPropName, short& sValue, short sDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I2, &sValue, &sDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, long& lValue, long lDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &lValue, &lDefault) : FALSE;
}

static_assert(sizeof(int) == sizeof(long) && sizeof(DWORD) == sizeof(long) && sizeof(UINT) == sizeof(long),
              "long exchanges cover int, DWORD and UINT");

BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, int& nValue, long lDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &nValue, &lDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, DWORD& dwValue, long lDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &dwValue, &lDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeLong(CQKVPropExchange* pPX, LPCTSTR pszPropName, UINT& nValue, long lDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &nValue, &lDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, long& lValue)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &lValue, NULL) : FALSE;
}

BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, int& nValue)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &nValue, NULL) : FALSE;
}

BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, DWORD& dwValue)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &dwValue, NULL) : FALSE;
}

BOOL AFXAPI QKVExchangeLongNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, UINT& nValue)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_I4, &nValue, NULL) : FALSE;
}

BOOL AFXAPI QKVExchangeBool(CQKVPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_BOOL, &bValue, &bDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeBoolNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_BOOL, &bValue, NULL) : FALSE;
}

BOOL AFXAPI QKVExchangeString(CQKVPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, LPCTSTR pszDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_LPSTR, &strValue, pszDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeStringNoDefault(CQKVPropExchange* pPX, LPCTSTR pszPropName, CString& strValue)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_LPSTR, &strValue, NULL) : FALSE;
}

BOOL AFXAPI QKVExchangeFloat(CQKVPropExchange* pPX, LPCTSTR pszPropName, float& fValue, float fDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_R4, &fValue, &fDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeDateTime(CQKVPropExchange* pPX, LPCTSTR pszPropName, COleDateTime& dtValue)
{
    return pPX ? pPX->ExchangeProp(pszPropName, VT_DATE, &dtValue, NULL) : FALSE;
}

BOOL AFXAPI QKVExchangeSize(CQKVPropExchange* pPX, LPCTSTR pszPropName, CSize& szValue, CSize szDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, QKV_VT_SIZE, &szValue, &szDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeRect(CQKVPropExchange* pPX, LPCTSTR pszPropName, CRect& rcValue, CRect rcDefault)
{
    return pPX ? pPX->ExchangeProp(pszPropName, QKV_VT_RECT, &rcValue, &rcDefault) : FALSE;
}

BOOL AFXAPI QKVExchangeVariant(CQKVPropExchange* pPX, LPCTSTR pszPropName, COleVariant& varValue, COleVariant varDefault)
{
    BOOL bResult = pPX ? pPX->ExchangeProp(pszPropName, VT_VARIANT, &varValue, &varDefault) : FALSE;
    varDefault.Clear();
    return bResult;
}

BOOL AFXAPI QKVExchangeRuntimeClass(CQKVPropExchange* pPX, LPCTSTR pszPropName, CRuntimeClass*& pClass,
                                    CRuntimeClass* pDefaultClass)
{
    return pPX ? pPX->ExchangeRuntimeClass(pszPropName, pClass, pDefaultClass) : FALSE;
}

BOOL AFXAPI QKVExchangeBlob(CQKVPropExchange* pPX, LPCTSTR pszPropName, BYTE*& pData, DWORD& nBytes)
{
    return pPX ? pPX->ExchangeBlob(pszPropName, pData, nBytes) : FALSE;
}

BOOL AFXAPI QKVExchangeSerialize(CQKVPropExchange* pPX, LPCTSTR pszPropName, CObject* pObject)
{
    if (pPX == NULL || pObject == NULL)
        return FALSE;
    CArchive* pArchive = pPX->GetArchive(pszPropName);
    if (pArchive == NULL)
        return FALSE;

    BOOL bResult = TRUE;
    try
    {
        pObject->Serialize(*pArchive);
    }
    catch (CArchiveException* e)
    {
        e->Delete();
        bResult = FALSE;
    }
    catch (COleException* e)
    {
        e->Delete();
        bResult = FALSE;
    }
    catch (CFileException* e)
    {
        e->Delete();
        bResult = FALSE;
    }
    pPX->ReleaseArchive(pszPropName, pArchive);
    return bResult;
}
