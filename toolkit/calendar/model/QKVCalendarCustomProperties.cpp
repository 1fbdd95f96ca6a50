// Named variant values of events, patterns and providers.
#include "calendar/model/QKVCalendarCustomProperties.h"

#include <framework/Exceptions.h>

#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cwchar>

IMPLEMENT_DYNAMIC(CQKVCalendarCustomProperties, CCmdTarget)

namespace
{
// The error code of a text written for one: the code in hexadecimal ("0x80020004", as written), or a
// decimal number within 32 bits; nothing else.
BOOL ParseErrorCode(LPCWSTR pszText, SCODE& rCode)
{
    if (!pszText)
        return FALSE;
    while (*pszText == L' ')
        pszText++;
    if (!*pszText)
        return FALSE;
    wchar_t* pEnd = NULL;
    errno = 0;
    const long long nValue = wcstoll(pszText, &pEnd, 0);
    while (*pEnd == L' ')
        pEnd++;
    if (errno != 0 || *pEnd || nValue < INT_MIN || nValue > (long long)UINT_MAX)
        return FALSE;
    rCode = (SCODE)(ULONG)nValue;
    return TRUE;
}

// A text that is one number in the C library's form and nothing else, or one of the texts the system
// writes for the numbers beyond all others.
BOOL ParseCNumber(LPCWSTR pszText, double& rdValue)
{
    if (!pszText || !*pszText || *pszText == L' ')
        return FALSE;
    if (wcscmp(pszText, L"INF") == 0 || wcscmp(pszText, L"-INF") == 0)
    {
        rdValue = *pszText == L'-' ? -HUGE_VAL : HUGE_VAL;
        return TRUE;
    }
    if (wcscmp(pszText, L"NAN") == 0)
    {
        rdValue = std::nan("");
        return TRUE;
    }
    wchar_t* pEnd = NULL;
    const double dValue = wcstod(pszText, &pEnd);
    if (*pEnd || !std::isfinite(dValue))
        return FALSE;
    rdValue = dValue;
    return TRUE;
}

// A currency written with a full stop ("-922337203685477.5808"), read to the last of its four places:
// the system's reading goes through a double and cannot reach the ends of the range.
BOOL ParseCurrency(LPCWSTR pszText, CY& rValue)
{
    if (!pszText)
        return FALSE;
    const BOOL bNegative = *pszText == L'-';
    const wchar_t* p = pszText + (bNegative ? 1 : 0);
    if (*p < L'0' || *p > L'9')
        return FALSE;
    unsigned long long nUnits = 0;   // ten-thousandths
    const unsigned long long nLimit = bNegative ? 9223372036854775808ULL : 9223372036854775807ULL;
    int nPlaces = -1;
    for (; *p; p++)
    {
        if (*p == L'.' && nPlaces < 0)
        {
            nPlaces = 0;
            continue;
        }
        if (*p < L'0' || *p > L'9' || nPlaces == 4)
            return FALSE;
        if (nUnits > (nLimit - (unsigned)(*p - L'0')) / 10)
            return FALSE;
        nUnits = nUnits * 10 + (unsigned)(*p - L'0');
        if (nPlaces >= 0)
            nPlaces++;
    }
    for (int i = nPlaces < 0 ? 0 : nPlaces; i < 4; i++)
    {
        if (nUnits > nLimit / 10)
            return FALSE;
        nUnits *= 10;
    }
    rValue.int64 = bNegative ? (LONGLONG)(0 - nUnits) : (LONGLONG)nUnits;
    return TRUE;
}

// Text back ends hand every value back as a string; the recorded type brings it home. The last
// resort reads numbers written under a locale with a decimal comma.
void ConvertToRecordedType(COleVariant& value, VARTYPE vtRecorded)
{
    SCODE code = 0;
    if (vtRecorded == VT_ERROR && value.vt == VT_BSTR && ParseErrorCode(value.bstrVal, code))
    {
        value.Clear();
        value.vt = VT_ERROR;
        value.scode = code;
        return;
    }
    CY cyValue;
    if (vtRecorded == VT_CY && value.vt == VT_BSTR && ParseCurrency(value.bstrVal, cyValue))
    {
        value.Clear();
        value.vt = VT_CY;
        value.cyVal = cyValue;
        return;
    }
    // Without an exchange locale numbers are written in the C library's form (and so is a date beyond
    // the years a date has a text for): such a text is read in that form, to the last digit.
    double dNumber = 0;
    if ((vtRecorded == VT_R8 || vtRecorded == VT_R4 || vtRecorded == VT_DATE) && value.vt == VT_BSTR &&
        CQKVPropExchange::GetExchangeLocale() == -1 && ParseCNumber(value.bstrVal, dNumber))
    {
        if (vtRecorded == VT_R4)
            value = COleVariant((float)dNumber);
        else
            value = COleVariant(dNumber, vtRecorded);
        return;
    }

    LCID lcidExchange = (LCID)CQKVPropExchange::GetExchangeLocale();
    if (CQKVPropExchange::GetExchangeLocale() == -1)
        lcidExchange = 0;

    const struct
    {
        LCID lcid;
        USHORT wFlags;
    } attempts[] = {
        {lcidExchange, 0},
        {LOCALE_USER_DEFAULT, 0},
        {LOCALE_USER_DEFAULT, VARIANT_NOUSEROVERRIDE},
    };
    // Numbers are saved without digit grouping, so a comma in a saved number is a decimal comma. A
    // locale whose decimal sign is a full stop would take it for a group separator and turn 2,5 into
    // 25; such attempts are skipped and the comma is read as the decimal sign below.
    const BOOL bNumberWithComma =
        value.vt == VT_BSTR && (vtRecorded == VT_R4 || vtRecorded == VT_R8) && value.bstrVal &&
        wcschr(value.bstrVal, L',') != NULL;

    for (const auto& attempt : attempts)
    {
        if (bNumberWithComma)
        {
            TCHAR szDecimal[8] = {0};
            ::GetLocaleInfo(attempt.lcid ? attempt.lcid : LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, szDecimal, 8);
            if (wcscmp(szDecimal, L",") != 0)
                continue;
        }
        COleVariant converted;
        if (SUCCEEDED(::VariantChangeTypeEx(&converted, &value, attempt.lcid, attempt.wFlags, vtRecorded)))
        {
            value = converted;
            return;
        }
    }

    if (value.vt == VT_BSTR && (vtRecorded == VT_R4 || vtRecorded == VT_R8 || vtRecorded == VT_DATE))
    {
        CString strText(value.bstrVal);
        strText.Replace(L',', L'.');
        double dValue = _wtof(strText);
        if (vtRecorded == VT_R4)
            value = COleVariant((float)dValue);
        else
            value = COleVariant(dValue, vtRecorded);
    }
}

// The value as the calendar files can hold it; FALSE when they have no form for it.
BOOL ToStoredForm(const VARIANT& value, COleVariant& rStored)
{
    if (value.vt == VT_DECIMAL)
    {
        // Currency keeps four decimal places exactly; a decimal that it would round stays exact as text.
        COleVariant varDecimal(value), varCurrency, varBack;
        if (SUCCEEDED(::VariantChangeType(&varCurrency, &varDecimal, 0, VT_CY)) &&
            SUCCEEDED(::VariantChangeType(&varBack, &varCurrency, 0, VT_DECIMAL)) &&
            ::VarDecCmp(&varBack.decVal, &varDecimal.decVal) == VARCMP_EQ)
        {
            rStored = varCurrency;
            return TRUE;
        }
        return SUCCEEDED(::VariantChangeTypeEx(&rStored, &varDecimal, LOCALE_INVARIANT, 0, VT_BSTR));
    }
    if (!AfxIsArchivableVariantType(value.vt))
        return FALSE;
    rStored = value;
    return TRUE;
}
} // namespace

CQKVCalendarCustomProperties::CQKVCalendarCustomProperties(BOOL bLowerCaseNames)
    : m_mapProperties(10), m_bLowerCaseNames(bLowerCaseNames)
{
    m_mapProperties.InitHashTable(127, FALSE);
}

CQKVCalendarCustomProperties::~CQKVCalendarCustomProperties()
{
    m_mapProperties.RemoveAll();
}

CString CQKVCalendarCustomProperties::PrepareName(LPCTSTR pszName) const
{
    CString strName(pszName ? pszName : L"");
    if (m_bLowerCaseNames)
        strName.MakeLower();
    return strName;
}

// The look-ups and removals take the name as it is given where the names keep their case (the map
// compares it as the key it would make of it): a store asks for properties of sets that mostly lack
// them, and each name copied first was a block of the heap.
BOOL CQKVCalendarCustomProperties::GetProperty(LPCTSTR pszName, COleVariant& rValue)
{
    if (m_mapProperties.IsEmpty())
        return FALSE;
    if (!m_bLowerCaseNames)
        return m_mapProperties.Lookup(pszName ? pszName : L"", rValue);
    return m_mapProperties.Lookup(PrepareName(pszName), rValue);
}

BOOL CQKVCalendarCustomProperties::SetProperty(LPCTSTR pszName, const VARIANT& value)
{
    COleVariant varStored;
    if (!ToStoredForm(value, varStored))
        return FALSE;
    if (!m_bLowerCaseNames && m_mapRunOnly.IsEmpty())
    {
        m_mapProperties.SetAt(pszName ? pszName : L"", varStored);
        return TRUE;
    }
    CString strName = PrepareName(pszName);
    m_mapRunOnly.RemoveKey(strName);
    m_mapProperties.SetAt(strName, varStored);
    return TRUE;
}

BOOL CQKVCalendarCustomProperties::SetRunOnlyProperty(LPCTSTR pszName, const VARIANT& value)
{
    CString strName = PrepareName(pszName);
    m_mapRunOnly.SetAt(strName, TRUE);
    m_mapProperties.SetAt(strName, value);
    return TRUE;
}

BOOL CQKVCalendarCustomProperties::IsRunOnlyProperty(LPCTSTR pszName) const
{
    BOOL bRunOnly = FALSE;
    if (m_mapRunOnly.IsEmpty())
        return FALSE;
    if (!m_bLowerCaseNames)
        return m_mapRunOnly.Lookup(pszName ? pszName : L"", bRunOnly);
    return m_mapRunOnly.Lookup(PrepareName(pszName), bRunOnly);
}

BOOL CQKVCalendarCustomProperties::RemoveProperty(LPCTSTR pszName)
{
    if (m_mapProperties.IsEmpty() && m_mapRunOnly.IsEmpty())
        return FALSE;
    // One map to look in: the name is used up to its removal only (it may be that key's own text).
    if (!m_bLowerCaseNames && m_mapRunOnly.IsEmpty())
        return m_mapProperties.RemoveKey(pszName ? pszName : L"");
    CString strName = PrepareName(pszName);
    m_mapRunOnly.RemoveKey(strName);
    return m_mapProperties.RemoveKey(strName);
}

void CQKVCalendarCustomProperties::RemoveAll()
{
    m_mapProperties.RemoveAll();
    m_mapRunOnly.RemoveAll();
}

int CQKVCalendarCustomProperties::GetCount()
{
    return (int)m_mapProperties.GetCount();
}

POSITION CQKVCalendarCustomProperties::GetStartPosition() const
{
    return m_mapProperties.GetStartPosition();
}

void CQKVCalendarCustomProperties::GetNextProperty(POSITION& rPos, CString& rName, COleVariant& rValue) const
{
    m_mapProperties.GetNextAssoc(rPos, rName, rValue);
}

void CQKVCalendarCustomProperties::CopyTo(CQKVCalendarCustomProperties* pDest)
{
    if (!pDest || pDest == this)
        return;
    pDest->RemoveAll();
    POSITION pos = GetStartPosition();
    while (pos)
    {
        CString strName;
        COleVariant varValue;
        GetNextProperty(pos, strName, varValue);
        if (IsRunOnlyProperty(strName))
            pDest->SetRunOnlyProperty(strName, varValue);
        else
            pDest->SetProperty(strName, varValue);
    }
}

// Exchanges the custom properties with a file section. Each value is written with its variant type so that
// reading gives back the same type; run-only properties are never written. A section of another version
// reads as empty.
void CQKVCalendarCustomProperties::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;

    if (pPX->IsLoading())
    {
        RemoveAll();
        CQKVPropExchangeSection secProps(pPX->GetSection(L"CustomProperties"));
        long nVersion = 1;
        QKVExchangeLong(secProps, L"Version", nVersion, 1);
        if (nVersion != 1)
            return;

        CQKVPropExchangeEnumeratorPtr pEnum(secProps->GetEnumerator(L"CustomProperty"));
        POSITION pos = pEnum->GetPosition(0, TRUE);
        while (pos)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            CString strName;
            COleVariant varValue;
            long nType = 0;
            QKVExchangeString(secItem, L"Name", strName, L"");
            // The value's text as written: a text that merely looks like a date stays that text.
            secItem->KeepVariantText();
            QKVExchangeVariant(secItem, L"Value", varValue, COleVariant());
            QKVExchangeLong(secItem, L"VariantType", nType, 0);
            if (nType == VT_LPSTR && varValue.vt == VT_BSTR)
            {
                CString strText(varValue.bstrVal, (int)SysStringLen(varValue.bstrVal));
                CQKVPropExchange::PreformatString(strText, TRUE);
                varValue.Clear();
                varValue.vt = VT_BSTR;
                varValue.bstrVal = ::SysAllocStringLen(strText, (UINT)strText.GetLength());
                if (!varValue.bstrVal)
                    AfxThrowMemoryException();
                nType = VT_BSTR;
            }
            // Dates come back in the form the text back ends write them in (a value of no recorded
            // type, too, is read as a date where its text is one, as these back ends read variants).
            COleDateTime dtValue;
            if (varValue.vt == VT_BSTR && (nType == VT_DATE || nType == 0) &&
                CQKVPropExchange::GetExchangeLocale() == -1)
            {
                CString strText(varValue.bstrVal);
                if (secItem->ExchangePropDateHelper(strText, dtValue))
                    varValue = dtValue;
            }

            // A recorded type the program never writes is not taken: the value stays as read. A
            // decimal (written by others) is taken in the form a decimal set here gets.
            if (nType != 0 && (VARTYPE)nType != varValue.vt &&
                (AfxIsArchivableVariantType((VARTYPE)nType) || nType == VT_DECIMAL))
                ConvertToRecordedType(varValue, (VARTYPE)nType);
            SetProperty(strName, varValue);
        }
    }
    else
    {
        CQKVPropExchangeSection secProps(pPX->GetSection(L"CustomProperties"));
        secProps->EmptySection();
        long nVersion = 1;
        QKVExchangeLong(secProps, L"Version", nVersion, 1);

        DWORD nStored = (DWORD)(m_mapProperties.GetCount() - m_mapRunOnly.GetCount());
        CQKVPropExchangeEnumeratorPtr pEnum(secProps->GetEnumerator(L"CustomProperty"));
        POSITION posItem = pEnum->GetPosition(nStored, TRUE);
        POSITION pos = GetStartPosition();
        while (pos && posItem)
        {
            CString strName;
            COleVariant varValue;
            GetNextProperty(pos, strName, varValue);
            if (IsRunOnlyProperty(strName))
                continue;
            CQKVPropExchangeSection secItem(pEnum->GetNext(posItem));
            long nType = varValue.vt;
            QKVExchangeStringNoDefault(secItem, L"Name", strName);
            if (!QKVExchangeVariant(secItem, L"Value", varValue, COleVariant()) && varValue.vt == VT_BSTR)
            {
                // A text that the back end cannot hold as it is (an XML document has no place for
                // some characters) goes in the escaped form of texts, and is recorded as such.
                CString strText(varValue.bstrVal, (int)SysStringLen(varValue.bstrVal));
                QKVExchangeStringNoDefault(secItem, L"Value", strText);
                nType = VT_LPSTR;
            }
            QKVExchangeLongNoDefault(secItem, L"VariantType", nType);
        }
    }
}

BOOL CQKVCalendarCustomProperties::LoadFromXml(LPCTSTR pszXml)
{
    if (!pszXml)
        return FALSE;
    RemoveAll();
    if (*pszXml == 0)
        return TRUE;

    CQKVPropExchangeXMLNode px(TRUE, NULL, L"Calendar");
    if (!px.LoadFromString(pszXml))
        return FALSE;
    px.ExchangeLocale();
    DoPropExchange(&px);
    return TRUE;
}

BOOL CQKVCalendarCustomProperties::SaveToXml(CString& rXml)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, L"Calendar");
    px.ExchangeLocale();
    DoPropExchange(&px);
    rXml = px.GetXML(FALSE);
    // Even an empty set gives a "Calendar" element; no text means no XML document could be made.
    return !rXml.IsEmpty();
}
