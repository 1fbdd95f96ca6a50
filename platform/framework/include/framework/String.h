// String.h: CString (wide; CStringW is the same class) and CStringA (narrow), the conversion
// helpers CW2A/CA2W/CT2A/... with the USES_CONVERSION-style macros, and the free string helpers
// (AfxExtractSubString, AfxFormatString1/2).
//
// Both string classes share one implementation (CStringCoreT) instantiated for wchar_t and char in
// String.cpp. A string is a single pointer to its characters; the length and the allocated capacity
// sit in a small header just before them, and an empty string points at a shared read-only empty
// buffer. Strings have plain value semantics (each string owns its buffer), so GetBuffer never has
// to un-share anything and LockBuffer/UnlockBuffer need no reference counting.
//
// A CString passed through "..." (Format, TRACE) must be passed as (LPCTSTR)str or str.GetString():
// this compiler passes class objects through "..." by hidden reference, so the callee would read the
// object's address as the text. The pragma below makes the compiler warn about that mistake (it
// also warns about casts between function and object pointers, which are harmless here).
#pragma once
#pragma GCC diagnostic warning "-Wconditionally-supported"

#include <framework/Core.h>

#include <cstdarg>
#include <type_traits>
#include <oleauto.h>
#include <tchar.h>

// Declared here rather than taken from Exceptions.h, which itself needs CString.
void AFXAPI AfxThrowMemoryException();
void AFXAPI AfxThrowInvalidArgException();

class CString;
class CStringA;

// Length and capacity of a string's buffer, stored just before its first character.
struct CStringData
{
    int nDataLength;   // characters in use, not counting the terminating zero
    int nAllocLength;  // characters that fit, not counting the terminating zero; 0 for the shared empty buffer
};

template <typename BaseType, class Derived>
class CStringCoreT
{
public:
    typedef BaseType XCHAR;
    typedef BaseType* PXSTR;
    typedef const BaseType* PCXSTR;
    typedef typename std::conditional<sizeof(BaseType) == 1, wchar_t, char>::type YCHAR;
    typedef YCHAR* PYSTR;
    typedef const YCHAR* PCYSTR;

    CStringCoreT() noexcept;
    CStringCoreT(const CStringCoreT& src);
    CStringCoreT(CStringCoreT&& src) noexcept;
    CStringCoreT(PCXSTR psz);
    CStringCoreT(PCYSTR psz);
    CStringCoreT(PCXSTR pch, int nLength);
    CStringCoreT(PCYSTR pch, int nLength);
    CStringCoreT(XCHAR ch, int nRepeat = 1);
    CStringCoreT(YCHAR ch, int nRepeat = 1);
    CStringCoreT(const unsigned char* psz);
    ~CStringCoreT();

    Derived& operator=(const CStringCoreT& src);
    Derived& operator=(CStringCoreT&& src) noexcept;
    Derived& operator=(PCXSTR psz);
    Derived& operator=(PCYSTR psz);
    Derived& operator=(XCHAR ch);
    Derived& operator=(YCHAR ch);
    Derived& operator=(const unsigned char* psz);

    Derived& operator+=(const CStringCoreT& str);
    Derived& operator+=(PCXSTR psz);
    Derived& operator+=(PCYSTR psz);
    Derived& operator+=(XCHAR ch);
    Derived& operator+=(YCHAR ch);

    // Size and element access
    int GetLength() const noexcept { return GetData()->nDataLength; }
    int GetAllocLength() const noexcept { return GetData()->nAllocLength; }
    bool IsEmpty() const noexcept { return GetData()->nDataLength == 0; }
    void Empty() noexcept;
    XCHAR GetAt(int iChar) const;
    void SetAt(int iChar, XCHAR ch);
    XCHAR operator[](int iChar) const { return GetAt(iChar); }
    PCXSTR GetString() const noexcept { return m_pszData; }
    operator PCXSTR() const noexcept { return m_pszData; }

    void SetString(PCXSTR psz);
    void SetString(PCXSTR pch, int nLength);
    void Append(PCXSTR psz);
    void Append(PCXSTR pch, int nLength);
    void Append(const CStringCoreT& str);
    void AppendChar(XCHAR ch);
    void Truncate(int nNewLength);

    // Buffer access: GetBuffer(n) returns room for at least n characters plus the terminator;
    // ReleaseBuffer(-1) takes the length up to the first zero.
    PXSTR GetBuffer();
    PXSTR GetBuffer(int nMinBufferLength);
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength);
    PXSTR LockBuffer();
    void UnlockBuffer() noexcept;
    void Preallocate(int nLength);
    void FreeExtra();

    // Comparison: Compare is ordinal, CompareNoCase ordinal after case folding, Collate/CollateNoCase
    // use the user's locale.
    int Compare(PCXSTR psz) const;
    int CompareNoCase(PCXSTR psz) const;
    int Collate(PCXSTR psz) const;
    int CollateNoCase(PCXSTR psz) const;

    // Extraction (counts are clamped to the string; a negative count gives an empty string)
    Derived Mid(int iFirst) const;
    Derived Mid(int iFirst, int nCount) const;
    Derived Left(int nCount) const;
    Derived Right(int nCount) const;
    Derived SpanIncluding(PCXSTR pszCharSet) const;
    Derived SpanExcluding(PCXSTR pszCharSet) const;
    Derived Tokenize(PCXSTR pszTokens, int& iStart) const;

    // Changing the text
    Derived& MakeUpper();
    Derived& MakeLower();
    Derived& MakeReverse();
    int Replace(XCHAR chOld, XCHAR chNew);
    int Replace(PCXSTR pszOld, PCXSTR pszNew);
    int Remove(XCHAR chRemove);
    int Insert(int iIndex, XCHAR ch);
    int Insert(int iIndex, PCXSTR psz);
    int Delete(int iIndex, int nCount = 1);

    // Searching (results are indexes, -1 when not found)
    int Find(XCHAR ch, int iStart = 0) const noexcept;
    int Find(PCXSTR pszSub, int iStart = 0) const noexcept;
    int ReverseFind(XCHAR ch) const noexcept;
    int FindOneOf(PCXSTR pszCharSet) const noexcept;

    // Trimming: no argument trims white space, a character trims that character, a string trims
    // every character of the set.
    Derived& Trim();
    Derived& Trim(XCHAR chTarget);
    Derived& Trim(PCXSTR pszTargets);
    Derived& TrimLeft();
    Derived& TrimLeft(XCHAR chTarget);
    Derived& TrimLeft(PCXSTR pszTargets);
    Derived& TrimRight();
    Derived& TrimRight(XCHAR chTarget);
    Derived& TrimRight(PCXSTR pszTargets);

    // printf-style formatting. In the wide class %s and %c take wide arguments and %S/%C narrow
    // ones; in the narrow class it is the other way round. %hs/%ls and %hc/%lc are fixed.
    void __cdecl Format(PCXSTR pszFormat, ...);
    void __cdecl Format(UINT nFormatID, ...);
    void FormatV(PCXSTR pszFormat, va_list args);
    void __cdecl AppendFormat(PCXSTR pszFormat, ...);
    void __cdecl AppendFormat(UINT nFormatID, ...);
    void AppendFormatV(PCXSTR pszFormat, va_list args);

    // Resource strings: from AfxFindResourceHandle's module or the given one; FALSE when missing.
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID, WORD wLanguageID);

    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* pbstr) const;
    BOOL GetEnvironmentVariable(PCXSTR pszVar);

    static int StringLength(PCXSTR psz) noexcept;

    // Shared comparisons; hidden friends so they are found for both classes by argument lookup.
    friend bool operator==(const Derived& a, const Derived& b) { return a.Compare(b) == 0; }
    friend bool operator==(const Derived& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const Derived& b) { return b.Compare(a) == 0; }
    friend bool operator==(const Derived& a, XCHAR b) { return a.GetLength() == 1 && a.GetAt(0) == b; }
    friend bool operator==(XCHAR a, const Derived& b) { return b.GetLength() == 1 && b.GetAt(0) == a; }
    friend bool operator!=(const Derived& a, const Derived& b) { return a.Compare(b) != 0; }
    friend bool operator!=(const Derived& a, PCXSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const Derived& b) { return b.Compare(a) != 0; }
    friend bool operator!=(const Derived& a, XCHAR b) { return !(a == b); }
    friend bool operator!=(XCHAR a, const Derived& b) { return !(b == a); }
    friend bool operator<(const Derived& a, const Derived& b) { return a.Compare(b) < 0; }
    friend bool operator<(const Derived& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator<(PCXSTR a, const Derived& b) { return b.Compare(a) > 0; }
    friend bool operator>(const Derived& a, const Derived& b) { return a.Compare(b) > 0; }
    friend bool operator>(const Derived& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator>(PCXSTR a, const Derived& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const Derived& a, const Derived& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const Derived& a, PCXSTR b) { return a.Compare(b) <= 0; }
    friend bool operator<=(PCXSTR a, const Derived& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const Derived& a, const Derived& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const Derived& a, PCXSTR b) { return a.Compare(b) >= 0; }
    friend bool operator>=(PCXSTR a, const Derived& b) { return b.Compare(a) <= 0; }

    friend Derived operator+(const Derived& a, const Derived& b) { return Concat(a, a.GetLength(), b, b.GetLength()); }
    friend Derived operator+(const Derived& a, PCXSTR b) { return Concat(a, a.GetLength(), b, StringLength(b)); }
    friend Derived operator+(PCXSTR a, const Derived& b) { return Concat(a, StringLength(a), b, b.GetLength()); }
    friend Derived operator+(const Derived& a, XCHAR b) { return Concat(a, a.GetLength(), &b, 1); }
    friend Derived operator+(XCHAR a, const Derived& b) { return Concat(&a, 1, b, b.GetLength()); }
    friend Derived operator+(const Derived& a, PCYSTR b) { Derived r(a); r += b; return r; }
    friend Derived operator+(PCYSTR a, const Derived& b) { Derived r(a); r += b; return r; }
    friend Derived operator+(const Derived& a, YCHAR b) { Derived r(a); r += b; return r; }
    friend Derived operator+(YCHAR a, const Derived& b) { Derived r(a); r += b; return r; }

protected:
    CStringData* GetData() const noexcept { return reinterpret_cast<CStringData*>(m_pszData) - 1; }
    Derived& Self() noexcept { return static_cast<Derived&>(*this); }
    static Derived Concat(PCXSTR p1, int n1, PCXSTR p2, int n2);
    void AssignOther(PCYSTR pch, int nLength);   // converts through the thread's ANSI code page
    void AppendOther(PCYSTR pch, int nLength);
    PXSTR PrepareWrite(int nLength);            // own a buffer for nLength characters, keep the text
    void Reallocate(int nLength);
    void SetLength(int nLength);
    void ReleaseData() noexcept;

    PXSTR m_pszData;
};

extern template class CStringCoreT<wchar_t, CString>;
extern template class CStringCoreT<char, CStringA>;

class CString : public CStringCoreT<wchar_t, CString>
{
    typedef CStringCoreT<wchar_t, CString> Base;

public:
    CString() noexcept {}
    CString(const CString& src) : Base(src) {}
    CString(CString&& src) noexcept : Base(static_cast<Base&&>(src)) {}
    // A MAKEINTRESOURCE value loads the string resource of that id, as the framework always allowed.
    CString(LPCWSTR psz);
    CString(LPCSTR psz) : Base(psz) {}
    CString(LPCWSTR pch, int nLength) : Base(pch, nLength) {}
    CString(LPCSTR pch, int nLength) : Base(pch, nLength) {}
    CString(wchar_t ch, int nRepeat = 1) : Base(ch, nRepeat) {}
    CString(char ch, int nRepeat = 1) : Base(ch, nRepeat) {}
    CString(const unsigned char* psz) : Base(psz) {}
    CString(const CStringA& str);

    CString& operator=(const CString& src) { return Base::operator=(src); }
    CString& operator=(CString&& src) noexcept { return Base::operator=(static_cast<Base&&>(src)); }
    CString& operator=(LPCWSTR psz) { return Base::operator=(psz); }
    CString& operator=(LPCSTR psz) { return Base::operator=(psz); }
    CString& operator=(wchar_t ch) { return Base::operator=(ch); }
    CString& operator=(char ch) { return Base::operator=(ch); }
    CString& operator=(const unsigned char* psz) { return Base::operator=(psz); }
    CString& operator=(const CStringA& str);
    using Base::operator+=;
    CString& operator+=(const CStringA& str);

    // FormatMessage-style (%1, %2!d! ...) formatting, from a string or a string resource.
    void __cdecl FormatMessage(LPCWSTR pszFormat, ...);
    void __cdecl FormatMessage(UINT nFormatID, ...);
    void FormatMessageV(LPCWSTR pszFormat, va_list* pArgList);
};

typedef CString CStringW;

// Collections may move elements with memmove: a string is one pointer to a buffer that never
// points back at the string itself.
static_assert(sizeof(CString) == sizeof(void*), "CString must stay one relocatable pointer");

class CStringA : public CStringCoreT<char, CStringA>
{
    typedef CStringCoreT<char, CStringA> Base;

public:
    CStringA() noexcept {}
    CStringA(const CStringA& src) : Base(src) {}
    CStringA(CStringA&& src) noexcept : Base(static_cast<Base&&>(src)) {}
    CStringA(LPCSTR psz) : Base(psz) {}
    CStringA(LPCWSTR psz) : Base(psz) {}
    CStringA(LPCSTR pch, int nLength) : Base(pch, nLength) {}
    CStringA(LPCWSTR pch, int nLength) : Base(pch, nLength) {}
    CStringA(char ch, int nRepeat = 1) : Base(ch, nRepeat) {}
    CStringA(wchar_t ch, int nRepeat = 1) : Base(ch, nRepeat) {}
    CStringA(const unsigned char* psz) : Base(psz) {}
    CStringA(const CString& str) : Base(str.GetString(), str.GetLength()) {}

    CStringA& operator=(const CStringA& src) { return Base::operator=(src); }
    CStringA& operator=(CStringA&& src) noexcept { return Base::operator=(static_cast<Base&&>(src)); }
    CStringA& operator=(LPCSTR psz) { return Base::operator=(psz); }
    CStringA& operator=(LPCWSTR psz) { return Base::operator=(psz); }
    CStringA& operator=(char ch) { return Base::operator=(ch); }
    CStringA& operator=(wchar_t ch) { return Base::operator=(ch); }
    CStringA& operator=(const unsigned char* psz) { return Base::operator=(psz); }
    CStringA& operator=(const CString& str) { AssignOther(str.GetString(), str.GetLength()); return *this; }
    using Base::operator+=;
    CStringA& operator+=(const CString& str) { AppendOther(str.GetString(), str.GetLength()); return *this; }
};

inline CString::CString(const CStringA& str) : Base(str.GetString(), str.GetLength()) {}
inline CString& CString::operator=(const CStringA& str) { AssignOther(str.GetString(), str.GetLength()); return *this; }
inline CString& CString::operator+=(const CStringA& str) { AppendOther(str.GetString(), str.GetLength()); return *this; }

// ---------------------------------------------------------------------------------------------
// Conversion helpers. Each object holds its own converted copy (small texts in a fixed buffer),
// so the pointer it yields lives as long as the object. A NULL source gives NULL.

class CW2A
{
public:
    CW2A(LPCWSTR psz, UINT nCodePage = CP_THREAD_ACP);
    ~CW2A();
    operator LPSTR() const noexcept { return m_psz; }
private:
    CW2A(const CW2A&) = delete;
    CW2A& operator=(const CW2A&) = delete;
    LPSTR m_psz;
    char m_szBuffer[128];
};

class CA2W
{
public:
    CA2W(LPCSTR psz, UINT nCodePage = CP_THREAD_ACP);
    ~CA2W();
    operator LPWSTR() const noexcept { return m_psz; }
private:
    CA2W(const CA2W&) = delete;
    CA2W& operator=(const CA2W&) = delete;
    LPWSTR m_psz;
    wchar_t m_szBuffer[128];
};

// Same-width conversion: a private copy of the text (code page ignored).
class CW2W
{
public:
    CW2W(LPCWSTR psz, UINT nCodePage = CP_THREAD_ACP);
    ~CW2W();
    operator LPWSTR() const noexcept { return m_psz; }
private:
    CW2W(const CW2W&) = delete;
    CW2W& operator=(const CW2W&) = delete;
    LPWSTR m_psz;
    wchar_t m_szBuffer[128];
};

// In this Unicode build TCHAR/OLECHAR are wchar_t.
typedef CW2A CT2A;
typedef CW2A CT2CA;
typedef CW2A CW2CA;
typedef CA2W CA2T;
typedef CA2W CA2CT;
typedef CA2W CA2CW;
typedef CW2W CT2W;
typedef CW2W CT2CW;
typedef CW2W CW2T;
typedef CW2W CW2CT;
typedef CW2W CT2OLE;
typedef CW2W CT2COLE;
typedef CW2W COLE2T;
typedef CW2W COLE2CT;

// Old-style macros: the result lives until the end of the full expression that uses it (not to
// the end of the function as it once did), so copy it if it has to outlive the statement.
#define USES_CONVERSION ((void)0)
#define USES_CONVERSION_EX ((void)0)
#define W2A(lpw) ((LPSTR)CW2A(lpw))
#define A2W(lpa) ((LPWSTR)CA2W(lpa))
#define W2CA(lpw) ((LPCSTR)CW2A(lpw))
#define A2CW(lpa) ((LPCWSTR)CA2W(lpa))
#define T2A(lpt) W2A(lpt)
#define A2T(lpa) A2W(lpa)
#define T2CA(lpt) W2CA(lpt)
#define A2CT(lpa) A2CW(lpa)
#define T2W(lpt) ((LPWSTR)(lpt))
#define W2T(lpw) ((LPWSTR)(lpw))
#define T2CW(lpt) ((LPCWSTR)(lpt))
#define W2CT(lpw) ((LPCWSTR)(lpw))
#define T2OLE(lpt) ((LPOLESTR)(lpt))
#define OLE2T(lpo) ((LPTSTR)(lpo))
#define T2COLE(lpt) ((LPCOLESTR)(lpt))
#define OLE2CT(lpo) ((LPCTSTR)(lpo))

// ---------------------------------------------------------------------------------------------
// Free helpers

// The iSubString-th field of a text whose fields are separated by chSep; FALSE (and an empty
// result) when there are fewer fields.
BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = _T('\n'));

// Replace %1 (and %2) in lpszFormat with the given texts.
void AFXAPI AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);
void AFXAPI AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString);
void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

// Reads string nID from the string table of hInstance into a caller buffer (like ::LoadString);
// returns the number of characters copied, 0 when missing.
int AFXAPI AfxLoadString(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf = 256);

// Finds string nID in the string table of hInstance without copying: *ppch points into the
// resource (not zero-terminated), the result is its length, or -1 when the string is missing.
int AFXAPI AfxGetStringResource(HINSTANCE hInstance, UINT nID, LPCWSTR* ppch, WORD wLanguageID = 0xFFFF);
