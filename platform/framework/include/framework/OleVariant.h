// OleVariant.h: COleVariant (an owning VARIANT), COleCurrency (a CY with a status) and
// AfxCheckError, with their archive forms.
//
// Failures of the system's variant functions are thrown as COleException (E_OUTOFMEMORY as
// CMemoryException), as the framework does at OLE boundaries.
#pragma once

#include <framework/Core.h>
#include <framework/String.h>
#include <framework/OleDateTime.h>

// In this wide build a "T" string variant is an ordinary BSTR.
#ifndef VT_BSTRT
#define VT_BSTRT VT_BSTR
#endif

class CArchive;
class CByteArray;
class COleCurrency;

// The framework's name for a pointer to a read-only VARIANT (repeating an identical typedef is fine).
typedef const VARIANT* LPCVARIANT;

// Throws for a failed SCODE: CMemoryException for E_OUTOFMEMORY, COleException otherwise.
void AFXAPI AfxCheckError(SCODE sc);

class COleCurrency
{
public:
    enum CurrencyStatus
    {
        valid = 0,
        invalid = 1,
        null = 2
    };

    COleCurrency() : m_status(valid) { m_cur.int64 = 0; }
    COleCurrency(CURRENCY cySrc) : m_cur(cySrc), m_status(valid) {}
    COleCurrency(const COleCurrency& curSrc) = default;
    COleCurrency(const VARIANT& varSrc);
    // nUnits whole units plus nFractionalUnits ten-thousandths (each with its own sign).
    COleCurrency(long nUnits, long nFractionalUnits);

    CurrencyStatus GetStatus() const { return m_status; }
    void SetStatus(CurrencyStatus status) { m_status = status; }

    COleCurrency& operator=(const COleCurrency& curSrc) = default;
    COleCurrency& operator=(CURRENCY cySrc);
    COleCurrency& operator=(const VARIANT& varSrc);

    bool operator==(const COleCurrency& cur) const;
    bool operator!=(const COleCurrency& cur) const { return !(*this == cur); }
    bool operator<(const COleCurrency& cur) const { return m_cur.int64 < cur.m_cur.int64; }
    bool operator>(const COleCurrency& cur) const { return m_cur.int64 > cur.m_cur.int64; }
    bool operator<=(const COleCurrency& cur) const { return m_cur.int64 <= cur.m_cur.int64; }
    bool operator>=(const COleCurrency& cur) const { return m_cur.int64 >= cur.m_cur.int64; }

    // A null operand gives null, an invalid one invalid; overflow (and division by 0) gives invalid.
    COleCurrency operator+(const COleCurrency& cur) const;
    COleCurrency operator-(const COleCurrency& cur) const;
    COleCurrency& operator+=(const COleCurrency& cur);
    COleCurrency& operator-=(const COleCurrency& cur);
    COleCurrency operator-() const;
    COleCurrency operator*(long nOperand) const;
    COleCurrency operator/(long nOperand) const;
    COleCurrency& operator*=(long nOperand);
    COleCurrency& operator/=(long nOperand);

    operator CURRENCY() const { return m_cur; }

    void SetCurrency(long nUnits, long nFractionalUnits);
    // VarCyFromStr; false (value 0, status invalid) when the text is not a currency amount.
    bool ParseCurrency(LPCTSTR lpszCurrency, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);
    // VarBstrFromCy; empty for null, "Invalid Currency" for invalid.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;

    CURRENCY m_cur;
    CurrencyStatus m_status;
};

class COleVariant : public tagVARIANT
{
public:
    COleVariant() { VariantInit(this); }
    ~COleVariant();

    COleVariant(const VARIANT& varSrc);
    COleVariant(LPCVARIANT pSrc);
    COleVariant(const COleVariant& varSrc);
    COleVariant(COleVariant&& varSrc) noexcept;

    COleVariant(LPCTSTR lpszSrc);
    COleVariant(LPCTSTR lpszSrc, VARTYPE vtSrc);  // VT_BSTR (= VT_BSTRT)
    COleVariant(LPCSTR lpszSrc);                  // converted with the ANSI code page
    COleVariant(const CString& strSrc);

    COleVariant(BYTE nSrc);
    COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);  // VT_I2 or VT_BOOL
    COleVariant(int nSrc, VARTYPE vtSrc = VT_I4);    // VT_I4, VT_INT, VT_ERROR or VT_BOOL
    COleVariant(long lSrc, VARTYPE vtSrc = VT_I4);   // VT_I4, VT_ERROR or VT_BOOL
    COleVariant(LONGLONG nSrc);
    COleVariant(ULONGLONG nSrc);
    COleVariant(bool bSrc);
    COleVariant(float fltSrc);
    COleVariant(double dblSrc, VARTYPE vtSrc = VT_R8);  // VT_R8 or VT_DATE
    COleVariant(const COleCurrency& curSrc);
    COleVariant(const COleDateTime& timeSrc);
    // A one-dimensional byte array (VT_ARRAY | VT_UI1) holding a copy of the bytes.
    COleVariant(const CByteArray& arrSrc);

    // Assigning a number keeps the present type when it is a compatible one (a short into VT_BOOL
    // stays a bool, a double into VT_DATE stays a date), as the framework always did.
    const COleVariant& operator=(const VARIANT& varSrc);
    const COleVariant& operator=(LPCVARIANT pSrc);
    const COleVariant& operator=(const COleVariant& varSrc);
    const COleVariant& operator=(COleVariant&& varSrc) noexcept;
    const COleVariant& operator=(LPCTSTR lpszSrc);
    const COleVariant& operator=(const CString& strSrc);
    const COleVariant& operator=(BYTE nSrc);
    const COleVariant& operator=(short nSrc);
    const COleVariant& operator=(int nSrc);
    const COleVariant& operator=(long lSrc);
    const COleVariant& operator=(LONGLONG nSrc);
    const COleVariant& operator=(ULONGLONG nSrc);
    const COleVariant& operator=(bool bSrc);
    const COleVariant& operator=(float fltSrc);
    const COleVariant& operator=(double dblSrc);
    const COleVariant& operator=(const COleCurrency& curSrc);
    const COleVariant& operator=(const COleDateTime& dateSrc);

    // Same type and same value (strings by content, arrays of plain elements by content).
    bool operator==(const VARIANT& varSrc) const;
    bool operator==(LPCVARIANT pSrc) const;
    bool operator!=(const VARIANT& varSrc) const { return !(*this == varSrc); }
    bool operator!=(LPCVARIANT pSrc) const { return !(*this == pSrc); }

    void Clear();
    // Converts in place (pSrc NULL) or from pSrc into this variant; throws COleException on failure.
    void ChangeType(VARTYPE vartype, LPVARIANT pSrc = NULL);
    // Takes over varSrc's contents (varSrc becomes VT_EMPTY) / gives up its own.
    void Attach(VARIANT& varSrc);
    VARIANT Detach();

    void SetString(LPCTSTR lpszSrc, VARTYPE vtSrc);  // vtSrc: VT_BSTR (= VT_BSTRT)

    operator LPVARIANT() { return this; }
    operator LPCVARIANT() const { return this; }
};

// Archive forms. A variant is its WORD type followed by the value: VT_UI1/VT_I1 1 byte; VT_I2,
// VT_UI2 and VT_BOOL 2 bytes; VT_I4, VT_UI4, VT_INT, VT_UINT, VT_ERROR and VT_R4 4 bytes; VT_R8,
// VT_DATE, VT_CY (low half first), VT_I8 and VT_UI8 8 bytes; VT_BSTR a DWORD byte count and the
// string's bytes; VT_EMPTY and VT_NULL nothing. Other types throw COleException (E_INVALIDARG).
// A currency is its status as a LONG, then the low and high halves.
CArchive& AFXAPI operator<<(CArchive& ar, COleVariant varSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleVariant& varSrc);
// TRUE for the variant types listed above, which have an archive form.
BOOL AFXAPI AfxIsArchivableVariantType(VARTYPE vt);
CArchive& AFXAPI operator<<(CArchive& ar, COleCurrency curSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleCurrency& curSrc);

// Collections of variants and currencies store each element in its archive form.
template <>
void AFXAPI SerializeElements<COleVariant>(CArchive& ar, COleVariant* pElements, INT_PTR nCount);
template <>
void AFXAPI SerializeElements<COleCurrency>(CArchive& ar, COleCurrency* pElements, INT_PTR nCount);
