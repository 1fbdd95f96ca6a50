/*
 * Implements the value objects of the markup: numbers, Booleans, enumerations, colours, strings
 * and thicknesses, with their comparison and their conversion from text. A conversion fetches the
 * characters through QKVMarkupGetString, parses them and returns an object, or NULL when the
 * source is not a string or the text is rejected. Frequent values come from one set of shared
 * instances, so a caller releases what it receives but must not alter it. Strings have two memory
 * layouts, and CreateValue, the inline constructor and OnFinalRelease must agree on the size and
 * ownership of the block.
 */
#include "markup/QKVMarkupValues.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupConverters.h"
#include "markup/QKVMarkupType.h"

#include <climits>
#include <cwchar>
#include <new>

namespace
{
// Space and codes 9 to 13: tab, line feed, vertical tab, form feed and carriage return. Other
// Unicode blanks, such as the no-break space, are not skipped.
BOOL IsScanSpace(WCHAR ch)
{
    return ch == ' ' || (ch >= 9 && ch <= 13);
}

// Digits of one base, accumulated with saturation: a run too long for an int stays at the limit.
LPCWSTR AccumulateDigits(LPCWSTR lpsz, int nBase, BOOL bNegative, int* pnValue, int* pnDigits)
{
    long long nValue = 0;
    // The digits are gathered as a positive magnitude, so negatives get a limit one higher:
    // 2147483648 negates to exactly INT_MIN.
    const long long nLimit = bNegative ? -(long long)INT_MIN : (long long)INT_MAX;
    int nDigits = 0;
    for (;; lpsz++)
    {
        WCHAR ch = *lpsz;
        int nDigit;
        if (ch >= '0' && ch <= '9')
            nDigit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            nDigit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            nDigit = ch - 'A' + 10;
        else
            break;
        // A digit too large for the base ends the run: in base 8, "08" yields the value 0 with one
        // digit and stops at the 8.
        if (nDigit >= nBase)
            break;
        nDigits++;
        nValue = nValue * nBase + nDigit;
        // Clamping after every digit keeps the next product, at most the limit times 16 plus 15,
        // well inside a long long. The remaining digits are still consumed, so the returned
        // pointer lies behind the whole run.
        if (nValue > nLimit)
            nValue = nLimit;
    }
    *pnValue = (int)(bNegative ? -nValue : nValue);
    *pnDigits = nDigits;
    return lpsz;
}

// The shared instances, made on first request and released when the process ends.
struct CSharedValues
{
    CQKVMarkupBool* pTrue = NULL;
    CQKVMarkupBool* pFalse = NULL;
    // Indexed by the enumeration value itself; the range check in QKVMarkupCreateEnumValue has to
    // match this size.
    CQKVMarkupEnum* pEnums[8] = {};
    CQKVMarkupString* pEmpty = NULL;
    CQKVMarkupString* pSpace = NULL;
    CQKVMarkupString* pLineFeed = NULL;
    CQKVMarkupThickness* pZeroThickness = NULL;

    // Gives up only the references held here, so an object still referenced elsewhere outlives the
    // set.
    ~CSharedValues()
    {
        Drop(pTrue);
        Drop(pFalse);
        for (CQKVMarkupEnum*& pEnum : pEnums)
            Drop(pEnum);
        Drop(pEmpty);
        Drop(pSpace);
        Drop(pLineFeed);
        Drop(pZeroThickness);
    }

    template <class T>
    static void Drop(T*& p)
    {
        if (p)
            p->Release();
        p = NULL;
    }
};

CSharedValues& Shared()
{
    // Constructed by the first call, so a request made while other static objects are being
    // initialised already finds it ready.
    static CSharedValues s_values;
    return s_values;
}

// The slot keeps one reference, which CSharedValues releases, and the caller gets another that it
// must release. The make function runs only while the slot is empty.
template <class T, class MAKE>
T* HandOut(T*& pShared, MAKE make)
{
    if (pShared == NULL)
        pShared = make();
    pShared->AddRef();
    return pShared;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

int AFX_CDECL QKVMarkupParseLeadingInt(LPCWSTR lpsz)
{
    // Reports no error: "12px" gives 12, while "abc" and NULL give 0. The base is fixed at 10, so
    // "010" gives 10 here but 8 in QKVMarkupScanInt.
    if (lpsz == NULL)
        return 0;
    while (IsScanSpace(*lpsz))
        lpsz++;
    BOOL bNegative = *lpsz == '-';
    if (*lpsz == '-' || *lpsz == '+')
        lpsz++;
    int nValue = 0, nDigits = 0;
    AccumulateDigits(lpsz, 10, bNegative, &nValue, &nDigits);
    return nValue;
}

// Reads an integer as the C library's %i does: leading spaces, a sign, then decimal, octal after a
// leading 0 or hexadecimal after 0x. ppszEnd gets where the number ended; FALSE when no digit was read.
BOOL AFX_CDECL QKVMarkupScanInt(LPCWSTR lpsz, int* pnValue, LPCWSTR* ppszEnd)
{
    *pnValue = 0;
    // Set before the NULL check so that both outputs are defined on that path too.
    if (ppszEnd)
        *ppszEnd = lpsz;
    if (lpsz == NULL)
        return FALSE;
    while (IsScanSpace(*lpsz))
        lpsz++;
    BOOL bNegative = *lpsz == '-';
    if (*lpsz == '-' || *lpsz == '+')
        lpsz++;
    int nBase = 10;
    int nPrefixDigits = 0;
    if (lpsz[0] == '0')
    {
        if (lpsz[1] == 'x' || lpsz[1] == 'X')
        {
            // The digits start behind the prefix, so "0x1F" gives 31 and "-0x10" gives -16.
            nBase = 16;
            lpsz += 2;
            nPrefixDigits = 1;   // "0x" alone still read the 0
        }
        else
            nBase = 8;           // the leading 0 is itself an octal digit
    }
    int nDigits = 0;
    LPCWSTR lpszEnd = AccumulateDigits(lpsz, nBase, bNegative, pnValue, &nDigits);
    // For "0xg" the pointer stands on the g; one step back is the x, so the value is 0 and the
    // caller goes on reading at the x.
    if (nDigits == 0 && nPrefixDigits)
        lpszEnd = lpsz - 1;      // only the "0" of "0x" belongs to the number
    if (ppszEnd)
        *ppszEnd = lpszEnd;
    return nDigits + nPrefixDigits > 0;
}

// Answers the object's own buffer, which is valid only as long as the object lives. On NULL or
// another type the result is NULL and *pnLength is left as it was.
LPCWSTR AFX_CDECL QKVMarkupGetString(const CQKVMarkupObject* pObject, int* pnLength)
{
    if (pObject == NULL || !pObject->IsKindOf(CQKVMarkupString::GetMarkupType()))
        return NULL;
    const CQKVMarkupString* pString = static_cast<const CQKVMarkupString*>(pObject);
    if (pnLength)
        *pnLength = pString->GetLength();
    return pString->GetBuffer();
}

// ---------------------------------------------------------------------------------------------
// Shared instances

CQKVMarkupBool* AFX_CDECL QKVMarkupTrueValue()
{
    return HandOut(Shared().pTrue, [] { return new CQKVMarkupBool(TRUE); });
}

CQKVMarkupBool* AFX_CDECL QKVMarkupFalseValue()
{
    return HandOut(Shared().pFalse, [] { return new CQKVMarkupBool(FALSE); });
}

CQKVMarkupEnum* AFX_CDECL QKVMarkupCreateEnumValue(int nValue)
{
    // Values outside the shared table get an object of their own. Either way the caller ends up
    // with one reference to release.
    if (nValue < 0 || nValue > 7)
        return new CQKVMarkupEnum(nValue);
    return HandOut(Shared().pEnums[nValue], [nValue] { return new CQKVMarkupEnum(nValue); });
}

CQKVMarkupThickness* AFX_CDECL QKVMarkupDefaultThickness()
{
    return HandOut(Shared().pZeroThickness, [] { return new CQKVMarkupThickness(); });
}

// ---------------------------------------------------------------------------------------------
// Integer, double, Boolean, enumeration

BOOL CQKVMarkupInt::IsEqual(const CQKVMarkupObject* pObject) const
{
    return pObject && pObject->IsKindOf(GetMarkupType()) &&
           static_cast<const CQKVMarkupInt*>(pObject)->m_nValue == m_nValue;
}

CQKVMarkupObject* CQKVMarkupInt::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    // NULL comes back only when the source is not a string; text without digits converts to 0.
    LPCWSTR lpsz = QKVMarkupGetString(pObject);
    return lpsz ? new CQKVMarkupInt(QKVMarkupParseLeadingInt(lpsz)) : NULL;
}

BOOL CQKVMarkupDouble::IsEqual(const CQKVMarkupObject* pObject) const
{
    // Compares exactly, with no tolerance, so a computed 0.1 + 0.2 does not equal 0.3.
    return pObject && pObject->IsKindOf(GetMarkupType()) &&
           static_cast<const CQKVMarkupDouble*>(pObject)->m_dValue == m_dValue;
}

CQKVMarkupObject* CQKVMarkupDouble::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    LPCWSTR lpsz = QKVMarkupGetString(pObject);
    double dValue = 0;
    return lpsz && QKVMarkupParseNumber(lpsz, &dValue) ? new CQKVMarkupDouble(dValue) : NULL;
}

BOOL CQKVMarkupBool::IsEqual(const CQKVMarkupObject* pObject) const
{
    return pObject && pObject->IsKindOf(GetMarkupType()) &&
           static_cast<const CQKVMarkupBool*>(pObject)->m_bValue == m_bValue;
}

CQKVMarkupObject* CQKVMarkupBool::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    int nLength = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pObject, &nLength);
    if (lpsz == NULL)
        return NULL;
    // Testing the length as well makes the match cover the whole text: "True1" has five characters
    // and fails both tests.
    if (nLength == 4 && QKVMarkupEqualNoCase(lpsz, L"True", 4))
        return QKVMarkupTrueValue();
    if (nLength == 5 && QKVMarkupEqualNoCase(lpsz, L"False", 5))
        return QKVMarkupFalseValue();
    return NULL;
}

BOOL CQKVMarkupEnum::IsEqual(const CQKVMarkupObject* pObject) const
{
    return pObject && pObject->IsKindOf(GetMarkupType()) &&
           static_cast<const CQKVMarkupEnum*>(pObject)->m_nValue == m_nValue;
}

// ---------------------------------------------------------------------------------------------
// Colour

BOOL CQKVMarkupColor::IsEqual(const CQKVMarkupObject* pObject) const
{
    return pObject && pObject->IsKindOf(GetMarkupType()) &&
           static_cast<const CQKVMarkupColor*>(pObject)->m_clrValue == m_clrValue;
}

CQKVMarkupObject* CQKVMarkupColor::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    DWORD clr = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pObject);
    if (lpsz == NULL || !QKVMarkupParseColor(lpsz, &clr))
        return NULL;
    // The top byte is also passed on its own: 0x80FF0000 gives 0x80 as the first argument.
    return new CQKVMarkupColor((BYTE)(clr >> 24), clr);
}

// The caller's reference to the content is used up here: a parsed colour releases it, and anything
// else is handed on unreleased to the base class.
void CQKVMarkupColor::SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent)
{
    DWORD clr = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pContent);
    if (lpsz == NULL || !QKVMarkupParseColor(lpsz, &clr))
    {
        CQKVMarkupObject::SetContentObject(pBuilder, pContent);
        return;
    }
    m_clrValue = clr;
    pContent->Release();
}

// ---------------------------------------------------------------------------------------------
// String

CQKVMarkupString::CQKVMarkupString() : m_lpszValue(new WCHAR[1]), m_nLength(0), m_bInline(FALSE)
{
    m_lpszValue[0] = 0;
}

CQKVMarkupString::CQKVMarkupString(LPCWSTR lpszValue, int nLength) : m_lpszValue(NULL), m_nLength(0), m_bInline(FALSE)
{
    // NULL text counts as empty whatever the length, and a negative length means up to the
    // terminator. Any other length is taken as given, so the text must have that many readable
    // characters.
    if (lpszValue == NULL)
        nLength = 0;
    else if (nLength < 0)
        nLength = (int)wcslen(lpszValue);
    m_lpszValue = new WCHAR[nLength + 1];
    if (nLength > 0)
        wmemcpy(m_lpszValue, lpszValue, nLength);
    m_lpszValue[nLength] = 0;
    m_nLength = nLength;
}

CQKVMarkupString::~CQKVMarkupString()
{
    // Inline characters are part of the object's own block, so only a separate array is deleted.
    if (!m_bInline)
        delete[] m_lpszValue;
}

void CQKVMarkupString::OnFinalRelease()
{
    if (!m_bInline)
    {
        delete this;
        return;
    }
    // Worked out before the destructor runs, because m_nLength is gone afterwards. It must equal
    // what CreateValue allocated: the object plus the characters and their terminator, so four
    // WCHARs for a text of three.
    size_t nSize = sizeof(CQKVMarkupString) + (m_nLength + 1) * sizeof(WCHAR);
    this->~CQKVMarkupString();
    CQKVMarkupObject::operator delete(this, nSize);
}

CQKVMarkupString* AFX_CDECL CQKVMarkupString::CreateValue(LPCWSTR lpszValue, int nLength)
{
    if (lpszValue != NULL && nLength < 0)
        nLength = (int)wcslen(lpszValue);
    // Empty text, a single space and a single line feed are served from shared instances, so equal
    // strings may or may not be the same object; compare them with IsEqual, not by pointer.
    if (lpszValue == NULL || nLength == 0)
        return HandOut(Shared().pEmpty, [] { return new CQKVMarkupString(); });
    if (nLength == 1 && lpszValue[0] == ' ')
        return HandOut(Shared().pSpace, [] { return new CQKVMarkupString(L" ", 1); });
    if (nLength == 1 && lpszValue[0] == '\n')
        return HandOut(Shared().pLineFeed, [] { return new CQKVMarkupString(L"\n", 1); });

    // One block for the object and its characters: texts are made by the thousand while a tree is built.
    void* pBlock = CQKVMarkupObject::operator new(sizeof(CQKVMarkupString) + (nLength + 1) * sizeof(WCHAR));
    return ::new (pBlock) CQKVMarkupString(lpszValue, nLength, TRUE);
}

// The unnamed BOOL only selects this overload. The characters start directly behind the object, so
// it may be constructed only in a block with room there for nLength + 1 of them.
CQKVMarkupString::CQKVMarkupString(LPCWSTR lpszValue, int nLength, BOOL)
    : m_lpszValue(reinterpret_cast<LPWSTR>(this + 1)), m_nLength(nLength), m_bInline(TRUE)
{
    wmemcpy(m_lpszValue, lpszValue, nLength);
    m_lpszValue[nLength] = 0;
}

UINT_PTR CQKVMarkupString::GetHashKey() const
{
    UINT nHash = 0;
    // Unsigned arithmetic, so long texts wrap around harmlessly. "ab" gives 97 * 33 + 98 = 3299,
    // and strings that IsEqual accepts get the same key.
    for (int i = 0; i < m_nLength; i++)
        nHash = nHash * 33 + (UINT)m_lpszValue[i];
    return nHash;
}

BOOL CQKVMarkupString::IsEqual(const CQKVMarkupObject* pObject) const
{
    if (pObject == NULL || !pObject->IsKindOf(GetMarkupType()))
        return FALSE;
    const CQKVMarkupString* pString = static_cast<const CQKVMarkupString*>(pObject);
    // Comparing the lengths first keeps wmemcmp within both buffers. The match is case-sensitive.
    return pString->m_nLength == m_nLength && wmemcmp(pString->m_lpszValue, m_lpszValue, m_nLength) == 0;
}

// ---------------------------------------------------------------------------------------------
// Thickness

void AFX_CDECL CQKVMarkupThickness::DeflateRect(RECT& rc, const CQKVMarkupThickness* pThickness)
{
    if (pThickness == NULL)
        return;
    rc.left += pThickness->left;
    rc.top += pThickness->top;
    // The far edges are held at the already moved near edges, so too large a thickness leaves an
    // empty rectangle, not an inverted one: 0 to 10 with left 6 and right 8 becomes 6 to 6.
    LONG nRight = rc.right - pThickness->right;
    LONG nBottom = rc.bottom - pThickness->bottom;
    rc.right = nRight > rc.left ? nRight : rc.left;
    rc.bottom = nBottom > rc.top ? nBottom : rc.top;
}

BOOL CQKVMarkupThickness::IsEqual(const CQKVMarkupObject* pObject) const
{
    if (pObject == NULL || !pObject->IsKindOf(GetMarkupType()))
        return FALSE;
    const CQKVMarkupThickness* p = static_cast<const CQKVMarkupThickness*>(pObject);
    return p->left == left && p->top == top && p->right == right && p->bottom == bottom;
}

CQKVMarkupObject* CQKVMarkupThickness::ConvertFrom(CQKVMarkupBuilder*, CQKVMarkupObject* pObject) const
{
    LPCWSTR lpsz = QKVMarkupGetString(pObject);
    if (lpsz == NULL)
        return NULL;
    // Without a comma one number serves all four sides, so "4" gives 4,4,4,4 and text without
    // digits gives zeros.
    if (wcschr(lpsz, ',') == NULL)
    {
        int n = QKVMarkupParseLeadingInt(lpsz);
        return new CQKVMarkupThickness(n, n, n, n);
    }
    // "%i, %i, %i, %i": each comma must follow its number at once; a blank matches any white space.
    int nValues[4] = {};
    // "1, 2, 3, 4" is accepted; "1 ,2,3,4" fails at the blank before the comma, and "1,2" fails
    // because the third number has no comma before it. Text behind the fourth number is not looked
    // at.
    for (int i = 0; i < 4; i++)
    {
        if (i > 0)
        {
            if (*lpsz != ',')
                return NULL;
            lpsz++;
            while (IsScanSpace(*lpsz))
                lpsz++;
        }
        if (!QKVMarkupScanInt(lpsz, &nValues[i], &lpsz))
            return NULL;
    }
    return new CQKVMarkupThickness(nValues[0], nValues[1], nValues[2], nValues[3]);
}
