// COleVariant and COleCurrency: owning wrappers over VARIANT and CY, with the classic archive forms.
#include <framework/OleVariant.h>
#include <framework/Archive.h>
#include <framework/Collections.h>
#include <framework/Exceptions.h>

#include "ArchiveElements.h"

#include <string.h>
#include <vector>

// Turns failed status codes into exceptions and builds on that an owning VARIANT wrapper, a
// currency amount with a status, and the archive forms of both. Constructors and assignments set
// the type tag together with the matching union field, and strings and arrays are deep-copied
// unless a move, Attach or Detach hands them over. Comparison goes through VariantsEqual, which
// calls itself for arrays of variants. Currency arithmetic never throws on overflow but marks the
// result invalid. The stream operators write a type or status first and read the fields back in
// the same order, so each pair must change together.
void AFXAPI AfxCheckError(SCODE sc)
{
    // FAILED is true only for negative codes, so a success code other than S_OK, such as S_FALSE,
    // returns normally.
    if (FAILED(sc))
    {
        if (sc == E_OUTOFMEMORY)
            AfxThrowMemoryException();
        AfxThrowOleException(sc);
    }
}

namespace
{

const wchar_t kInvalidCurrency[] = L"Invalid Currency";

// Copies exactly nLength characters, embedded zeros included. The caller owns the returned BSTR
// and must store or free it.
BSTR AllocBstr(LPCWSTR psz, UINT nLength)
{
    BSTR bstr = SysAllocStringLen(psz, nLength);
    if (bstr == NULL)
        AfxThrowMemoryException();
    return bstr;
}

// Makes v an empty variant of type vtNew, unless it already has that type (then the caller's
// assignment overwrites the value in place).
void ClearUnlessOfType(COleVariant& v, VARTYPE vtNew)
{
    // Skipping the clear is right only for types that own nothing, and the callers pass just
    // numbers, booleans, currency and dates. With VT_BSTR the old string would leak when
    // overwritten.
    if (v.vt != vtNew)
    {
        v.Clear();
        v.vt = vtNew;
    }
}

// VARIANT_TRUE is -1, all sixteen bits set, so an input of 5 is stored as -1 and not as 5.
VARIANT_BOOL ToVariantBool(long n)
{
    return n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
}

// Lengths are compared in bytes and the content with memcmp, so embedded zeros count. A NULL BSTR
// has length 0 and therefore equals an empty one; memcmp is not reached in that case.
bool BstrEqual(BSTR a, BSTR b)
{
    const UINT na = SysStringByteLen(a);
    const UINT nb = SysStringByteLen(b);
    return na == nb && (na == 0 || memcmp(a, b, na) == 0);
}

// Declared ahead because a variant can hold an array whose elements are variants, so the two
// comparisons call each other.
bool VariantsEqual(const VARIANT& a, const VARIANT& b);

// Compares two safe arrays of the same element type: same bounds in every dimension, then each element
// (strings and variants by value, other types byte for byte).
bool SafeArraysEqual(SAFEARRAY* a, SAFEARRAY* b, VARTYPE vtElement)
{
    // Also settles the case of two null arrays, so the next test only has to catch one null.
    if (a == b)
        return true;
    if (a == NULL || b == NULL)
        return false;
    const UINT dims = SafeArrayGetDim(a);
    const UINT elemSize = SafeArrayGetElemsize(a);
    if (dims != SafeArrayGetDim(b) || elemSize != SafeArrayGetElemsize(b))
        return false;
    ULONGLONG count = 1;
    for (UINT d = 1; d <= dims; ++d)
    {
        LONG la, ua, lb, ub;
        if (FAILED(SafeArrayGetLBound(a, d, &la)) || FAILED(SafeArrayGetUBound(a, d, &ua)) ||
            FAILED(SafeArrayGetLBound(b, d, &lb)) || FAILED(SafeArrayGetUBound(b, d, &ub)))
            return false;
        if (la != lb || ua != ub)
            return false;
        // Bounds are inclusive: dimensions 0..2 and 1..4 give 3 * 4 = 12 elements. An empty
        // dimension has its upper bound one below the lower, which makes the count 0 and the
        // arrays equal.
        count *= (ULONGLONG)(ua - la + 1);
    }
    void* pa = NULL;
    void* pb = NULL;
    if (FAILED(SafeArrayAccessData(a, &pa)))
        return false;
    // The first array is already locked at this point and must be unlocked before leaving, or it
    // could not be destroyed or resized later.
    if (FAILED(SafeArrayAccessData(b, &pb)))
    {
        SafeArrayUnaccessData(a);
        return false;
    }
    // The result is gathered in a variable rather than returned from the branches, so both arrays
    // reach the unlock calls below.
    bool equal = true;
    if (vtElement == VT_BSTR)
    {
        for (ULONGLONG i = 0; equal && i < count; ++i)
            equal = BstrEqual(static_cast<BSTR*>(pa)[i], static_cast<BSTR*>(pb)[i]);
    }
    else if (vtElement == VT_VARIANT)
    {
        for (ULONGLONG i = 0; equal && i < count; ++i)
            equal = VariantsEqual(static_cast<VARIANT*>(pa)[i], static_cast<VARIANT*>(pb)[i]);
    }
    else
    {
        // Plain values (and interface pointers, compared by identity).
        equal = memcmp(pa, pb, (size_t)(count * elemSize)) == 0;
    }
    SafeArrayUnaccessData(b);
    SafeArrayUnaccessData(a);
    return equal;
}

// Compares two variants by type and value: strings by content, arrays element by element, interfaces and
// by-reference values by their pointer.
bool VariantsEqual(const VARIANT& a, const VARIANT& b)
{
    // No conversion is tried: a VT_I2 holding 5 and a VT_I4 holding 5 are different.
    if (a.vt != b.vt)
        return false;
    // The array and by-reference flags are handled before the switch, whose cases name bare types
    // and would not match a tag with a flag set.
    if (a.vt & VT_ARRAY)
    {
        // Here the variant holds the address of someone else's array pointer, and only that
        // address is compared.
        if (a.vt & VT_BYREF)
            return a.pparray == b.pparray;
        return SafeArraysEqual(a.parray, b.parray, (VARTYPE)(a.vt & VT_TYPEMASK));
    }
    if (a.vt & VT_BYREF)
        return a.byref == b.byref;
    switch (a.vt)
    {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_UI1:
    // Signed and unsigned types of one width share the same bytes in the union, so one field
    // serves both; the tags are already known to match.
    case VT_I1:
        return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
        return a.iVal == b.iVal;
    case VT_BOOL:
        // Compared as truth values, so a nonstandard 1 equals VARIANT_TRUE.
        return (a.boolVal != 0) == (b.boolVal != 0);
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return a.lVal == b.lVal;
    case VT_I8:
    case VT_UI8:
        return a.llVal == b.llVal;
    case VT_R4:
        // Floating-point rules apply: 0.0 equals -0.0, and a NaN is unequal even to itself.
        return a.fltVal == b.fltVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_CY:
        return a.cyVal.int64 == b.cyVal.int64;
    case VT_BSTR:
        return BstrEqual(a.bstrVal, b.bstrVal);
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return a.punkVal == b.punkVal;
    case VT_DECIMAL:
        // The DECIMAL overlays the whole VARIANT; its first WORD is the type.
        return a.decVal.scale == b.decVal.scale && a.decVal.sign == b.decVal.sign &&
               a.decVal.Hi32 == b.decVal.Hi32 && a.decVal.Lo64 == b.decVal.Lo64;
    // A type without a case is unequal to everything, including itself.
    default:
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// COleVariant

COleVariant::~COleVariant()
{
    // Frees the string or array, or releases the interface, that the variant holds. Data behind a
    // by-reference variant belongs to someone else and is left alone.
    VariantClear(this);
}

COleVariant::COleVariant(const VARIANT& varSrc)
{
    // VariantCopy clears its destination first, so the tag must be valid before the call;
    // uninitialised bytes could be taken for a string to free.
    VariantInit(this);
    AfxCheckError(VariantCopy(this, const_cast<VARIANT*>(&varSrc)));
}

COleVariant::COleVariant(LPCVARIANT pSrc)
{
    VariantInit(this);
    // A null pointer leaves the variant VT_EMPTY rather than failing.
    if (pSrc != NULL)
        AfxCheckError(VariantCopy(this, const_cast<VARIANT*>(pSrc)));
}

COleVariant::COleVariant(const COleVariant& varSrc) : tagVARIANT()
{
    VariantInit(this);
    AfxCheckError(VariantCopy(this, const_cast<COleVariant*>(&varSrc)));
}

COleVariant::COleVariant(COleVariant&& varSrc) noexcept : tagVARIANT()
{
    // Moves the raw bytes without copying strings or arrays. Marking the source empty leaves one
    // owner, so the value is freed once.
    memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&varSrc), sizeof(VARIANT));
    varSrc.vt = VT_EMPTY;
}

COleVariant::COleVariant(LPCTSTR lpszSrc)
{
    VariantInit(this);
    SetString(lpszSrc, VT_BSTR);
}

COleVariant::COleVariant(LPCTSTR lpszSrc, VARTYPE vtSrc)
{
    // SetString clears the old value, so there has to be a valid empty one first.
    VariantInit(this);
    SetString(lpszSrc, vtSrc);
}

COleVariant::COleVariant(LPCSTR lpszSrc)
{
    VariantInit(this);
    if (lpszSrc != NULL)
    {
        // CString widens the narrow text, and its length in wide characters sizes the BSTR. A null
        // pointer yields a VT_BSTR with a NULL string, not VT_EMPTY.
        CString str(lpszSrc);
        bstrVal = AllocBstr(str, (UINT)str.GetLength());
    }
    else
    {
        bstrVal = NULL;
    }
    vt = VT_BSTR;
}

COleVariant::COleVariant(const CString& strSrc)
{
    VariantInit(this);
    bstrVal = AllocBstr(strSrc, (UINT)strSrc.GetLength());
    vt = VT_BSTR;
}

COleVariant::COleVariant(BYTE nSrc)
{
    VariantInit(this);
    vt = VT_UI1;
    bVal = nSrc;
}

COleVariant::COleVariant(short nSrc, VARTYPE vtSrc)
{
    VariantInit(this);
    // The assertion states the accepted types; where assertions are compiled out, a type other
    // than VT_BOOL is stored as VT_I2.
    ASSERT(vtSrc == VT_I2 || vtSrc == VT_BOOL);
    if (vtSrc == VT_BOOL)
    {
        vt = VT_BOOL;
        boolVal = ToVariantBool(nSrc);
    }
    else
    {
        vt = VT_I2;
        iVal = nSrc;
    }
}

COleVariant::COleVariant(int nSrc, VARTYPE vtSrc)
{
    VariantInit(this);
    ASSERT(vtSrc == VT_I4 || vtSrc == VT_INT || vtSrc == VT_ERROR || vtSrc == VT_BOOL);
    switch (vtSrc)
    {
    case VT_BOOL:
        vt = VT_BOOL;
        boolVal = ToVariantBool(nSrc);
        break;
    case VT_INT:
        vt = VT_INT;
        intVal = nSrc;
        break;
    case VT_ERROR:
        vt = VT_ERROR;
        scode = nSrc;
        break;
    // Covers VT_I4, and also an unexpected type when assertions are off.
    default:
        vt = VT_I4;
        lVal = nSrc;
        break;
    }
}

COleVariant::COleVariant(long lSrc, VARTYPE vtSrc)
{
    VariantInit(this);
    ASSERT(vtSrc == VT_I4 || vtSrc == VT_ERROR || vtSrc == VT_BOOL);
    switch (vtSrc)
    {
    case VT_BOOL:
        vt = VT_BOOL;
        boolVal = ToVariantBool(lSrc);
        break;
    case VT_ERROR:
        vt = VT_ERROR;
        scode = lSrc;
        break;
    default:
        vt = VT_I4;
        lVal = lSrc;
        break;
    }
}

COleVariant::COleVariant(LONGLONG nSrc)
{
    VariantInit(this);
    vt = VT_I8;
    llVal = nSrc;
}

COleVariant::COleVariant(ULONGLONG nSrc)
{
    VariantInit(this);
    vt = VT_UI8;
    ullVal = nSrc;
}

COleVariant::COleVariant(bool bSrc)
{
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
}

COleVariant::COleVariant(float fltSrc)
{
    VariantInit(this);
    vt = VT_R4;
    fltVal = fltSrc;
}

COleVariant::COleVariant(double dblSrc, VARTYPE vtSrc)
{
    VariantInit(this);
    ASSERT(vtSrc == VT_R8 || vtSrc == VT_DATE);
    if (vtSrc == VT_DATE)
    {
        vt = VT_DATE;
        // A VT_DATE is a double counting days from 30 December 1899, with the time as the
        // fraction: 2.5 is noon on 1 January 1900.
        date = dblSrc;
    }
    else
    {
        vt = VT_R8;
        dblVal = dblSrc;
    }
}

COleVariant::COleVariant(const COleCurrency& curSrc)
{
    VariantInit(this);
    vt = VT_CY;
    // Only the 64-bit amount crosses over; m_status is not consulted.
    cyVal = curSrc.m_cur;
}

COleVariant::COleVariant(const COleDateTime& timeSrc)
{
    VariantInit(this);
    vt = VT_DATE;
    date = timeSrc.m_dt;
}

// Copies the bytes into a new one-dimensional array with lower bound 0. An empty source still
// gives a VT_ARRAY | VT_UI1 variant, with zero elements.
COleVariant::COleVariant(const CByteArray& arrSrc)
{
    VariantInit(this);
    SAFEARRAY* pArray = SafeArrayCreateVector(VT_UI1, 0, (ULONG)arrSrc.GetSize());
    if (pArray == NULL)
        AfxThrowMemoryException();
    if (arrSrc.GetSize() > 0)
    {
        void* pData = NULL;
        HRESULT hr = SafeArrayAccessData(pArray, &pData);
        if (FAILED(hr))
        {
            // The array is not yet stored in the variant, and a destructor does not run for a
            // constructor that throws, so it is destroyed by hand first.
            SafeArrayDestroy(pArray);
            AfxCheckError(hr);
        }
        memcpy(pData, arrSrc.GetData(), (size_t)arrSrc.GetSize());
        SafeArrayUnaccessData(pArray);
    }
    vt = VT_ARRAY | VT_UI1;
    parray = pArray;
}

const COleVariant& COleVariant::operator=(const VARIANT& varSrc)
{
    // Assigning a variant to itself is skipped, since the copy would have to clear its own source.
    if (static_cast<const VARIANT*>(this) != &varSrc)
        AfxCheckError(VariantCopy(this, const_cast<VARIANT*>(&varSrc)));
    return *this;
}

const COleVariant& COleVariant::operator=(LPCVARIANT pSrc)
{
    if (pSrc == NULL)
        Clear();
    else
        *this = *pSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(const COleVariant& varSrc)
{
    // The cast selects the VARIANT overload, which holds the self-assignment test. Without it this
    // operator would call itself endlessly.
    return *this = static_cast<const VARIANT&>(varSrc);
}

const COleVariant& COleVariant::operator=(COleVariant&& varSrc) noexcept
{
    // Without this test a self-move would free the value and then mark it empty.
    if (this != &varSrc)
    {
        VariantClear(this);
        memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&varSrc), sizeof(VARIANT));
        varSrc.vt = VT_EMPTY;
    }
    return *this;
}

const COleVariant& COleVariant::operator=(LPCTSTR lpszSrc)
{
    SetString(lpszSrc, VT_BSTR);
    return *this;
}

const COleVariant& COleVariant::operator=(const CString& strSrc)
{
    // The new string is allocated before the old value goes, so a failed allocation throws with
    // the variant unchanged.
    BSTR bstr = AllocBstr(strSrc, (UINT)strSrc.GetLength());
    Clear();
    vt = VT_BSTR;
    bstrVal = bstr;
    return *this;
}

const COleVariant& COleVariant::operator=(BYTE nSrc)
{
    ClearUnlessOfType(*this, VT_UI1);
    bVal = nSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(short nSrc)
{
    // A boolean variant stays boolean: assigning 7 stores VARIANT_TRUE, while other types end up
    // as VT_I2 with the value 7.
    if (vt == VT_BOOL)
    {
        boolVal = ToVariantBool(nSrc);
        return *this;
    }
    ClearUnlessOfType(*this, VT_I2);
    iVal = nSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(int nSrc)
{
    // The four types that can take an int keep their tag. Anything else is cleared first, since it
    // may own a string or array, and becomes VT_I4: assigning 7 to a VT_R8 gives a VT_I4 of 7.
    switch (vt)
    {
    case VT_I4: lVal = nSrc; break;
    case VT_INT: intVal = nSrc; break;
    case VT_ERROR: scode = nSrc; break;
    case VT_BOOL: boolVal = ToVariantBool(nSrc); break;
    default:
        Clear();
        vt = VT_I4;
        lVal = nSrc;
        break;
    }
    return *this;
}

const COleVariant& COleVariant::operator=(long lSrc)
{
    // VT_INT is not among the kept types here, unlike in the int overload, so it becomes VT_I4.
    switch (vt)
    {
    case VT_I4: lVal = lSrc; break;
    case VT_ERROR: scode = lSrc; break;
    case VT_BOOL: boolVal = ToVariantBool(lSrc); break;
    default:
        Clear();
        vt = VT_I4;
        lVal = lSrc;
        break;
    }
    return *this;
}

const COleVariant& COleVariant::operator=(LONGLONG nSrc)
{
    ClearUnlessOfType(*this, VT_I8);
    llVal = nSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(ULONGLONG nSrc)
{
    ClearUnlessOfType(*this, VT_UI8);
    ullVal = nSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(bool bSrc)
{
    ClearUnlessOfType(*this, VT_BOOL);
    boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
    return *this;
}

const COleVariant& COleVariant::operator=(float fltSrc)
{
    ClearUnlessOfType(*this, VT_R4);
    fltVal = fltSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(double dblSrc)
{
    // A date stays a date and takes the number as its day count; other types become VT_R8.
    if (vt == VT_DATE)
    {
        date = dblSrc;
        return *this;
    }
    ClearUnlessOfType(*this, VT_R8);
    dblVal = dblSrc;
    return *this;
}

const COleVariant& COleVariant::operator=(const COleCurrency& curSrc)
{
    ClearUnlessOfType(*this, VT_CY);
    cyVal = curSrc.m_cur;
    return *this;
}

const COleVariant& COleVariant::operator=(const COleDateTime& dateSrc)
{
    ClearUnlessOfType(*this, VT_DATE);
    date = dateSrc.m_dt;
    return *this;
}

bool COleVariant::operator==(const VARIANT& varSrc) const
{
    return VariantsEqual(*this, varSrc);
}

bool COleVariant::operator==(LPCVARIANT pSrc) const
{
    // A null pointer equals nothing, not even an empty variant.
    return pSrc != NULL && VariantsEqual(*this, *pSrc);
}

void COleVariant::Clear()
{
    // VariantClear can refuse, for example when the array is locked, and VERIFY reports that in
    // debug builds.
    VERIFY(VariantClear(this) == S_OK);
}

void COleVariant::ChangeType(VARTYPE vartype, LPVARIANT pSrc)
{
    // A null source means converting this variant in place, which VariantChangeType supports.
    if (pSrc == NULL)
        pSrc = this;
    // An in-place change to the current type is skipped. A failed conversion, such as text that is
    // not a number to VT_I4, throws.
    if (pSrc != this || vartype != vt)
        AfxCheckError(VariantChangeType(this, pSrc, 0, vartype));
}

void COleVariant::Attach(VARIANT& varSrc)
{
    // Attaching a variant to itself would clear the value before taking it.
    if (&varSrc == static_cast<VARIANT*>(this))
        return;
    Clear();
    memcpy(static_cast<VARIANT*>(this), &varSrc, sizeof(VARIANT));
    // Ownership has passed to this object; the emptied source can still be cleared by its owner
    // without freeing the value twice.
    varSrc.vt = VT_EMPTY;
}

VARIANT COleVariant::Detach()
{
    // The caller receives the value with its ownership and must call VariantClear on it or attach
    // it elsewhere.
    VARIANT varResult;
    memcpy(&varResult, static_cast<VARIANT*>(this), sizeof(VARIANT));
    vt = VT_EMPTY;
    return varResult;
}

void COleVariant::SetString(LPCTSTR lpszSrc, VARTYPE vtSrc)
{
    ASSERT(vtSrc == VT_BSTR);
    (void)vtSrc;
    // The copy is made before Clear, so lpszSrc may point into this variant's own string, and a
    // failed allocation leaves the old value. A null pointer stores a VT_BSTR with a NULL string.
    BSTR bstr = NULL;
    if (lpszSrc != NULL)
        bstr = AllocBstr(lpszSrc, (UINT)wcslen(lpszSrc));
    Clear();
    vt = VT_BSTR;
    bstrVal = bstr;
}

// ---------------------------------------------------------------------------------------------
// COleCurrency

COleCurrency::COleCurrency(const VARIANT& varSrc) : m_status(valid)
{
    m_cur.int64 = 0;
    *this = varSrc;
}

COleCurrency::COleCurrency(long nUnits, long nFractionalUnits) : m_status(valid)
{
    SetCurrency(nUnits, nFractionalUnits);
}

COleCurrency& COleCurrency::operator=(CURRENCY cySrc)
{
    m_cur = cySrc;
    m_status = valid;
    return *this;
}

COleCurrency& COleCurrency::operator=(const VARIANT& varSrc)
{
    if (varSrc.vt == VT_CY)
    {
        m_cur = varSrc.cyVal;
        m_status = valid;
        return *this;
    }
    // The conversion goes to a temporary so that varSrc stays untouched. Failure does not throw:
    // it leaves amount 0 with status invalid, which is also what VT_NULL gives, since it cannot be
    // converted to VT_CY.
    VARIANT varTemp;
    VariantInit(&varTemp);
    if (SUCCEEDED(VariantChangeType(&varTemp, const_cast<VARIANT*>(&varSrc), 0, VT_CY)))
    {
        m_cur = varTemp.cyVal;
        m_status = valid;
    }
    else
    {
        m_cur.int64 = 0;
        m_status = invalid;
    }
    VariantClear(&varTemp);
    return *this;
}

bool COleCurrency::operator==(const COleCurrency& cur) const
{
    // Status and amount must both match. Results of the arithmetic carry amount 0 when not valid,
    // so two invalid ones compare equal.
    return m_status == cur.m_status && m_cur.int64 == cur.m_cur.int64;
}

namespace
{

// Status rule of the arithmetic: null wins over invalid, which wins over valid.
COleCurrency::CurrencyStatus CombinedStatus(COleCurrency::CurrencyStatus a, COleCurrency::CurrencyStatus b)
{
    if (a == COleCurrency::null || b == COleCurrency::null)
        return COleCurrency::null;
    if (a == COleCurrency::invalid || b == COleCurrency::invalid)
        return COleCurrency::invalid;
    return COleCurrency::valid;
}

COleCurrency MakeCurrency(LONGLONG value, COleCurrency::CurrencyStatus status)
{
    COleCurrency result;
    // Forces the amount to 0 unless the status is valid, which drops the wrapped value the
    // overflow builtins leave behind.
    result.m_cur.int64 = status == COleCurrency::valid ? value : 0;
    result.m_status = status;
    return result;
}

}  // namespace

COleCurrency COleCurrency::operator+(const COleCurrency& cur) const
{
    CurrencyStatus status = CombinedStatus(m_status, cur.m_status);
    LONGLONG value = 0;
    // The sum is tried only when both operands are valid. The builtin returns true if it does not
    // fit in 64 bits, and the result becomes invalid instead of wrapping.
    if (status == valid && __builtin_add_overflow(m_cur.int64, cur.m_cur.int64, &value))
        status = invalid;
    return MakeCurrency(value, status);
}

COleCurrency COleCurrency::operator-(const COleCurrency& cur) const
{
    CurrencyStatus status = CombinedStatus(m_status, cur.m_status);
    LONGLONG value = 0;
    if (status == valid && __builtin_sub_overflow(m_cur.int64, cur.m_cur.int64, &value))
        status = invalid;
    return MakeCurrency(value, status);
}

COleCurrency& COleCurrency::operator+=(const COleCurrency& cur)
{
    return *this = *this + cur;
}

COleCurrency& COleCurrency::operator-=(const COleCurrency& cur)
{
    return *this = *this - cur;
}

COleCurrency COleCurrency::operator-() const
{
    CurrencyStatus status = m_status;
    LONGLONG value = 0;
    // Only the smallest 64-bit value overflows here, as its positive counterpart does not exist.
    if (status == valid && __builtin_sub_overflow((LONGLONG)0, m_cur.int64, &value))
        status = invalid;
    return MakeCurrency(value, status);
}

COleCurrency COleCurrency::operator*(long nOperand) const
{
    CurrencyStatus status = m_status;
    LONGLONG value = 0;
    // The amount is in ten-thousandths and the operand is a plain integer, so no rescaling is
    // needed: 2.5 * 3 is 25000 * 3 = 75000, or 7.5.
    if (status == valid && __builtin_mul_overflow(m_cur.int64, (LONGLONG)nOperand, &value))
        status = invalid;
    return MakeCurrency(value, status);
}

COleCurrency COleCurrency::operator/(long nOperand) const
{
    CurrencyStatus status = m_status;
    LONGLONG value = 0;
    if (status == valid)
    {
        // Both excluded cases are undefined in C++: division by zero, and the smallest value
        // divided by -1. Otherwise the quotient is cut toward zero: 1 / 3 is 10000 / 3 = 3333, or
        // 0.3333.
        if (nOperand == 0 || (nOperand == -1 && m_cur.int64 == LLONG_MIN))
            status = invalid;
        else
            value = m_cur.int64 / nOperand;
    }
    return MakeCurrency(value, status);
}

COleCurrency& COleCurrency::operator*=(long nOperand)
{
    return *this = *this * nOperand;
}

COleCurrency& COleCurrency::operator/=(long nOperand)
{
    return *this = *this / nOperand;
}

void COleCurrency::SetCurrency(long nUnits, long nFractionalUnits)
{
    // The fraction counts ten-thousandths: 12 and 3400 give 123400, or 12.34. It is added with its
    // own sign, so -1.5 needs -1 and -5000; -1 with 5000 gives -0.5.
    m_cur.int64 = (LONGLONG)nUnits * 10000 + nFractionalUnits;
    m_status = valid;
}

// Sets amount and status from text under the rules of lcid. Text that cannot be parsed returns
// false with amount 0 and status invalid; only lack of memory throws.
bool COleCurrency::ParseCurrency(LPCTSTR lpszCurrency, DWORD dwFlags, LCID lcid)
{
    // SysAllocString returns NULL for a null pointer, which the next test would take for lack of
    // memory, so a null argument is replaced first.
    BSTR bstr = SysAllocString(lpszCurrency != NULL ? lpszCurrency : L"");
    if (bstr == NULL)
        AfxThrowMemoryException();
    CY cy;
    cy.int64 = 0;
    HRESULT hr = VarCyFromStr(bstr, lcid, dwFlags, &cy);
    SysFreeString(bstr);
    if (hr == E_OUTOFMEMORY)
        AfxThrowMemoryException();
    if (FAILED(hr))
    {
        m_cur.int64 = 0;
        m_status = invalid;
        return false;
    }
    m_cur = cy;
    m_status = valid;
    return true;
}

CString COleCurrency::Format(DWORD dwFlags, LCID lcid) const
{
    // A null currency formats as an empty string and an invalid one as a fixed text, so neither
    // reaches the system conversion.
    if (m_status == null)
        return CString();
    if (m_status != valid)
        return CString(kInvalidCurrency);
    BSTR bstr = NULL;
    AfxCheckError(VarBstrFromCy(m_cur, lcid, dwFlags, &bstr));
    // CString takes its own copy, using the BSTR's stored length, after which the BSTR must be
    // freed here.
    CString str(bstr, (int)SysStringLen(bstr));
    SysFreeString(bstr);
    return str;
}

// ---------------------------------------------------------------------------------------------
// Archive forms

BOOL AFXAPI AfxIsArchivableVariantType(VARTYPE vt)
{
    // This list must agree with the switches in both stream operators. A type added here alone
    // would be written as a bare tag with no value, and then refused on reading.
    switch (vt)
    {
    case VT_EMPTY: case VT_NULL: case VT_UI1: case VT_I1: case VT_I2: case VT_UI2: case VT_BOOL:
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: case VT_R8:
    case VT_DATE: case VT_CY: case VT_I8: case VT_UI8: case VT_BSTR:
        return TRUE;
    default:
        return FALSE;
    }
}

// Writes a variant as its type followed by its value. Types with no stored form are refused before
// anything is written, so the archive never holds half a value.
CArchive& AFXAPI operator<<(CArchive& ar, COleVariant varSrc)
{
    const VARIANT& v = varSrc;
    // Check first so that nothing is written for a type that has no stored form.
    if (!AfxIsArchivableVariantType(v.vt))
        AfxThrowOleException(E_INVALIDARG);
    // The tag comes first because the reader needs it to know how many bytes follow.
    ar << (WORD)v.vt;
    switch (v.vt)
    {
    case VT_UI1:
    case VT_I1:
        ar << (BYTE)v.bVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        // The union overlays uiVal on iVal and boolVal, so the same sixteen bits are written
        // whatever the type; the tag restores the meaning.
        ar << (WORD)v.uiVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        ar << (LONG)v.lVal;
        break;
    case VT_R4:
        ar << v.fltVal;
        break;
    case VT_R8:
        ar << v.dblVal;
        break;
    case VT_DATE:
        ar << (double)v.date;
        break;
    case VT_CY:
        // The amount is split into an unsigned low half and a signed high half, and the reader
        // expects them in that order.
        ar << (DWORD)v.cyVal.Lo;
        ar << (LONG)v.cyVal.Hi;
        break;
    case VT_I8:
    case VT_UI8:
        ar << (LONGLONG)v.llVal;
        break;
    case VT_BSTR:
    {
        // The length is in bytes, not characters, so embedded zeros and odd byte counts survive. A
        // NULL string is written as 0 and comes back as an allocated BSTR of length zero, which
        // BstrEqual treats as equal.
        const DWORD nBytes = SysStringByteLen(v.bstrVal);
        ar << nBytes;
        if (nBytes > 0)
            ar.Write(v.bstrVal, nBytes);
        break;
    }
    // Reached by VT_EMPTY and VT_NULL, whose tag is their whole stored form.
    default:
        break;
    }
    return ar;
}

// Reads a variant in the form operator<< wrote it. The value is built aside and attached to varSrc only
// once read whole, so a short or damaged archive leaves varSrc as it was; an unknown type is refused.
CArchive& AFXAPI operator>>(CArchive& ar, COleVariant& varSrc)
{
    // varSrc changes only once the whole value has been read.
    WORD vt;
    ar >> vt;
    VARIANT v;
    // The tag stays VT_EMPTY while the value is read, and the one case that allocates does so
    // last, so an exception on the way leaves no string behind.
    VariantInit(&v);
    switch (vt)
    {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_UI1:
    case VT_I1:
    {
        BYTE b;
        ar >> b;
        v.bVal = b;
        break;
    }
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
    {
        WORD w;
        ar >> w;
        v.uiVal = w;
        break;
    }
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    {
        LONG l;
        ar >> l;
        v.lVal = l;
        break;
    }
    case VT_R4:
        ar >> v.fltVal;
        break;
    case VT_R8:
        ar >> v.dblVal;
        break;
    case VT_DATE:
    {
        double d;
        ar >> d;
        v.date = d;
        break;
    }
    case VT_CY:
    {
        DWORD lo;
        LONG hi;
        ar >> lo;
        ar >> hi;
        v.cyVal.Lo = lo;
        v.cyVal.Hi = hi;
        break;
    }
    case VT_I8:
    case VT_UI8:
    {
        LONGLONG ll;
        ar >> ll;
        v.llVal = ll;
        break;
    }
    case VT_BSTR:
    {
        DWORD nBytes;
        ar >> nBytes;
        // Read in steps so that a damaged length cannot ask for a huge block before the data ends.
        std::vector<BYTE> bytes;
        DWORD nDone = 0;
        while (nDone < nBytes)
        {
            // A length of 150000 is read as 65536, 65536 and 18928 bytes. The buffer grows only
            // after the previous step was delivered in full.
            const DWORD nStep = (nBytes - nDone) < 65536 ? (nBytes - nDone) : 65536;
            bytes.resize(nDone + nStep);
            // A short read means the data ended before the announced length, and it throws before
            // the string is allocated.
            if (ar.Read(bytes.data() + nDone, nStep) != nStep)
                AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
            nDone += nStep;
        }
        v.bstrVal = SysAllocStringByteLen(nBytes > 0 ? reinterpret_cast<LPCSTR>(bytes.data()) : "", nBytes);
        if (v.bstrVal == NULL)
            AfxThrowMemoryException();
        break;
    }
    default:
        AfxThrowOleException(E_INVALIDARG);
    }
    // Setting the tag makes v the owner of its value, and Attach then clears the old content of
    // varSrc and takes that value over.
    v.vt = vt;
    varSrc.Attach(v);
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, COleCurrency curSrc)
{
    // Status goes first, then the low and high halves of the amount. The amount is written for
    // null and invalid currencies too, so the stored size is constant.
    ar << (LONG)curSrc.m_status;
    ar << (DWORD)curSrc.m_cur.Lo;
    return ar << (LONG)curSrc.m_cur.Hi;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleCurrency& curSrc)
{
    LONG status;
    DWORD lo;
    LONG hi;
    // All three fields are read into locals first, so an exception from a read leaves curSrc as it
    // was.
    ar >> status;
    ar >> lo;
    ar >> hi;
    // The stored number is converted to the enumeration by a helper rather than by a plain cast.
    curSrc.m_status = AfxStatusFromStored<COleCurrency::CurrencyStatus>(status);
    curSrc.m_cur.Lo = lo;
    curSrc.m_cur.Hi = hi;
    return ar;
}

// Replaces the generic SerializeElements, which in MFC transfers elements as raw bytes. For a
// string variant that would store a pointer, meaningless when loaded again, instead of the text.
template <>
void AFXAPI SerializeElements<COleVariant>(CArchive& ar, COleVariant* pElements, INT_PTR nCount)
{
    AfxSerializeElementsThroughArchive(ar, pElements, nCount);
}

// Specialized as well, so collections of currencies do not fall back to the generic raw-byte
// transfer, which would tie the stored form to the memory layout of the class.
template <>
void AFXAPI SerializeElements<COleCurrency>(CArchive& ar, COleCurrency* pElements, INT_PTR nCount)
{
    AfxSerializeElementsThroughArchive(ar, pElements, nCount);
}
