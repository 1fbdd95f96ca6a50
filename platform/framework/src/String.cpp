// CString / CStringA: buffer management, editing, searching, formatting and resource strings.
#include <framework/String.h>
#include <framework/ModuleState.h>

#include <algorithm>
#include <climits>
#include <ctype.h>
#include <stdio.h>
#include <wchar.h>
#include <wctype.h>

namespace
{

// The shared empty buffer: a header with no capacity followed by a zero. It is constant-initialised,
// so strings built during static initialisation can use it.
template <typename T>
struct NilString
{
    // The header must come directly before the characters, as in a heap block, where the text
    // starts right behind the CStringData. A zero nAllocLength marks this buffer as shared, so
    // ReleaseData does not free it.
    CStringData data;
    T chars[4];
};
NilString<wchar_t> g_nilW = {{0, 0}, {0, 0, 0, 0}};
NilString<char> g_nilA = {{0, 0}, {0, 0, 0, 0}};

// The argument only selects the overload; callers pass a null pointer of the character type.
inline wchar_t* NilChars(wchar_t*) { return g_nilW.chars; }
inline char* NilChars(char*) { return g_nilA.chars; }

// Character-type helpers, one overload per type.
inline int Len(const wchar_t* p) { return p ? (int)wcslen(p) : 0; }
inline int Len(const char* p) { return p ? (int)strlen(p) : 0; }
inline int Cmp(const wchar_t* a, const wchar_t* b) { return wcscmp(a, b); }
inline int Cmp(const char* a, const char* b) { return strcmp(a, b); }
inline const wchar_t* XStrStr(const wchar_t* s, const wchar_t* sub) { return wcsstr(s, sub); }
inline const char* XStrStr(const char* s, const char* sub) { return strstr(s, sub); }
inline const wchar_t* XStrChr(const wchar_t* s, wchar_t c) { return wcschr(s, c); }
inline const char* XStrChr(const char* s, char c) { return strchr(s, c); }
inline const wchar_t* XStrRChr(const wchar_t* s, wchar_t c) { return wcsrchr(s, c); }
inline const char* XStrRChr(const char* s, char c) { return strrchr(s, c); }
inline const wchar_t* XStrPBrk(const wchar_t* s, const wchar_t* set) { return wcspbrk(s, set); }
inline const char* XStrPBrk(const char* s, const char* set) { return strpbrk(s, set); }
inline int Span(const wchar_t* s, const wchar_t* set) { return (int)wcsspn(s, set); }
inline int Span(const char* s, const char* set) { return (int)strspn(s, set); }
inline int CSpan(const wchar_t* s, const wchar_t* set) { return (int)wcscspn(s, set); }
inline int CSpan(const char* s, const char* set) { return (int)strcspn(s, set); }
inline bool IsSpace(wchar_t c) { return iswspace(c) != 0; }
// The cast matters: isspace takes an int that must be EOF or fit an unsigned char, and a plain
// char above 127 may be negative.
inline bool IsSpace(char c) { return isspace((unsigned char)c) != 0; }

// Case folding for CompareNoCase: to lower case, like the C run-time's case-insensitive compare,
// so that the order of letters against '_' and '[' stays the familiar one.
inline unsigned Fold(wchar_t c)
{
    // Plain ASCII is folded without a system call: 'A' is 65 and becomes 97. Since '_' is 95,
    // letters of either case sort after it; folding to upper case would put them before it.
    if (c < 0x80)
        return (c >= L'A' && c <= L'Z') ? c + 32u : (unsigned)c;
    // CharLowerW takes a single character in the low word of its pointer argument when the rest is
    // zero, and returns the result the same way.
    return LOWORD((ULONG_PTR)::CharLowerW((LPWSTR)(ULONG_PTR)c));
}
inline unsigned Fold(char c)
{
    // Made unsigned first, so that a negative char is not sign-extended into what CharLowerA would
    // take for a real pointer.
    unsigned char u = (unsigned char)c;
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') ? u + 32u : u;
    return LOBYTE((ULONG_PTR)::CharLowerA((LPSTR)(ULONG_PTR)u));
}

// Compares unit by unit after folding and returns exactly -1, 0 or 1. A shorter string sorts
// first, because its terminating zero is less than whatever the other still has. Neither pointer
// may be null.
template <typename T>
int CmpNoCase(const T* a, const T* b)
{
    for (;; ++a, ++b)
    {
        unsigned ca = Fold(*a), cb = Fold(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

// CompareString answers 1, 2 or 3 for less, equal and greater; taking off CSTR_EQUAL, which is 2,
// gives the usual -1, 0 or 1.
inline int Collate(const wchar_t* a, const wchar_t* b, DWORD flags)
{
    return ::CompareStringW(LOCALE_USER_DEFAULT, flags, a, -1, b, -1) - CSTR_EQUAL;
}
inline int Collate(const char* a, const char* b, DWORD flags)
{
    return ::CompareStringA(LOCALE_USER_DEFAULT, flags, a, -1, b, -1) - CSTR_EQUAL;
}

// Works by count and not up to a terminator, so text after an embedded zero is changed as well.
inline void UpperBuff(wchar_t* p, int n) { if (n > 0) ::CharUpperBuffW(p, (DWORD)n); }
inline void UpperBuff(char* p, int n) { if (n > 0) ::CharUpperBuffA(p, (DWORD)n); }
inline void LowerBuff(wchar_t* p, int n) { if (n > 0) ::CharLowerBuffW(p, (DWORD)n); }
inline void LowerBuff(char* p, int n) { if (n > 0) ::CharLowerBuffA(p, (DWORD)n); }

// printf family: the Microsoft run-time's own functions, where %s in the wide form is a wide
// string (mingw's C99 printf would read it as narrow).
inline int FormatCount(const wchar_t* fmt, va_list args) { return _vscwprintf(fmt, args); }
inline int FormatCount(const char* fmt, va_list args) { return _vscprintf(fmt, args); }
inline int FormatInto(wchar_t* buf, int n, const wchar_t* fmt, va_list args) { return _vsnwprintf(buf, (size_t)n, fmt, args); }
inline int FormatInto(char* buf, int n, const char* fmt, va_list args) { return _vsnprintf(buf, (size_t)n, fmt, args); }

// Conversions between the two widths through a code page; the count excludes any terminator.
inline int ConvertedLength(const char* p, int n, UINT cp) { return n > 0 ? ::MultiByteToWideChar(cp, 0, p, n, NULL, 0) : 0; }
inline int ConvertedLength(const wchar_t* p, int n, UINT cp) { return n > 0 ? ::WideCharToMultiByte(cp, 0, p, n, NULL, 0, NULL, NULL) : 0; }
inline int Convert(const char* p, int n, wchar_t* out, int cch, UINT cp) { return n > 0 ? ::MultiByteToWideChar(cp, 0, p, n, out, cch) : 0; }
inline int Convert(const wchar_t* p, int n, char* out, int cch, UINT cp) { return n > 0 ? ::WideCharToMultiByte(cp, 0, p, n, out, cch, NULL, NULL) : 0; }

// Environment
inline DWORD GetEnv(const wchar_t* name, wchar_t* buf, DWORD n) { return ::GetEnvironmentVariableW(name, buf, n); }
inline DWORD GetEnv(const char* name, char* buf, DWORD n) { return ::GetEnvironmentVariableA(name, buf, n); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Resource strings

int AFXAPI AfxGetStringResource(HINSTANCE hInstance, UINT nID, LPCWSTR* ppch, WORD wLanguageID)
{
    // Cleared at once, so that on a failure the caller holds NULL. On success it points into the
    // resource itself, and as that text has no terminator, the returned count must be used with
    // it.
    if (ppch)
        *ppch = NULL;
    // Strings live in blocks of 16: block nID/16 + 1, entry nID%16, each entry a length word
    // followed by that many UTF-16 units (no terminator).
    LPCWSTR pszBlock = MAKEINTRESOURCEW((nID >> 4) + 1);
    // 0xFFFF stands for no particular language and leaves the choice to the system's resource
    // lookup. Note that the two calls take name and type in opposite order.
    HRSRC hRes = (wLanguageID == 0xFFFF) ? ::FindResourceW(hInstance, pszBlock, (LPCWSTR)RT_STRING)
                                         : ::FindResourceExW(hInstance, (LPCWSTR)RT_STRING, pszBlock, wLanguageID);
    if (hRes == NULL)
        return -1;
    HGLOBAL hGlobal = ::LoadResource(hInstance, hRes);
    DWORD cbSize = ::SizeofResource(hInstance, hRes);
    const WORD* p = hGlobal ? (const WORD*)::LockResource(hGlobal) : NULL;
    if (p == NULL)
        return -1;
    const WORD* pEnd = p + cbSize / sizeof(WORD);
    // Walks over the entries before the wanted one. For ID 100 the block is 6 + 1 = 7 and four
    // entries are skipped, each by its length word plus its text.
    for (UINT i = nID & 15; i > 0; --i)
    {
        if (p >= pEnd)
            return -1;
        p += 1 + *p;
    }
    // Tests p against the end before reading the length word, then checks that the whole text lies
    // within the resource.
    if (p >= pEnd || *p == 0 || p + 1 + *p > pEnd)
        return -1;   // an empty entry means the id is not defined
    if (ppch)
        *ppch = (LPCWSTR)(p + 1);
    return *p;
}

// The lookup is by block, not by single string: IDs 96 to 111 all ask for block 7. The string
// itself can therefore still be missing from the module found.
static HINSTANCE FindStringModule(UINT nID)
{
    return AfxFindResourceHandle(MAKEINTRESOURCE((nID >> 4) + 1), RT_STRING);
}

int AFXAPI AfxLoadString(UINT nID, LPTSTR lpszBuf, UINT nMaxBuf)
{
    if (lpszBuf == NULL || nMaxBuf == 0)
        return 0;
    LPCWSTR pch = NULL;
    int n = AfxGetStringResource(FindStringModule(nID), nID, &pch);
    if (n < 0)
    {
        lpszBuf[0] = 0;
        return 0;
    }
    // Text that is too long is cut to leave room for the terminator: 300 characters into a buffer
    // of 256 copies 255 and puts the zero at index 255.
    n = std::min(n, (int)nMaxBuf - 1);
    memcpy(lpszBuf, pch, n * sizeof(wchar_t));
    lpszBuf[n] = 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// CStringCoreT: storage

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT() noexcept : m_pszData(NilChars((T*)nullptr))
{
}

// Delegating to the default constructor first gives m_pszData a valid buffer, whose header
// SetString reads. It also means that the destructor runs if the copy throws.
template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(const CStringCoreT& src) : CStringCoreT()
{
    SetString(src.m_pszData, src.GetLength());
}

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(CStringCoreT&& src) noexcept : m_pszData(src.m_pszData)
{
    // The source is left on the shared empty buffer, so it stays usable and its destructor does
    // not free the block that was taken over.
    src.m_pszData = NilChars((T*)nullptr);
}

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(PCXSTR psz) : CStringCoreT()
{
    SetString(psz);
}

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(PCYSTR psz) : CStringCoreT()
{
    AssignOther(psz, Len(psz));
}

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(PCXSTR pch, int nLength) : CStringCoreT()
{
    SetString(pch, nLength);
}

// The arguments are checked here because AssignOther would quietly turn a negative length into an
// empty string.
template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(PCYSTR pch, int nLength) : CStringCoreT()
{
    if (nLength < 0 || (pch == NULL && nLength > 0))
        AfxThrowInvalidArgException();
    AssignOther(pch, nLength);
}

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(XCHAR ch, int nRepeat) : CStringCoreT()
{
    if (nRepeat > 0)
    {
        // The characters are written before SetLength, which records the length and adds the
        // terminator. A repeat count of zero or less leaves the string empty.
        PXSTR p = PrepareWrite(nRepeat);
        std::fill(p, p + nRepeat, ch);
        SetLength(nRepeat);
    }
}

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(YCHAR ch, int nRepeat) : CStringCoreT()
{
    if (nRepeat > 0)
    {
        // The character is converted once and the result appended nRepeat times, since one
        // character may become several units, or none, in the other width.
        CStringCoreT one;
        one.AssignOther(&ch, 1);
        for (int i = 0; i < nRepeat; ++i)
            Append(one);
    }
}

template <typename T, class D>
CStringCoreT<T, D>::CStringCoreT(const unsigned char* psz) : CStringCoreT()
{
    // Decided at compile time: bytes are taken as they are by the narrow string and converted by
    // the wide one.
    if constexpr (sizeof(T) == 1)
        SetString((PCXSTR)psz);
    else
        AssignOther((PCYSTR)psz, Len((PCYSTR)psz));
}

template <typename T, class D>
CStringCoreT<T, D>::~CStringCoreT()
{
    ReleaseData();
}

// Frees only a heap block and then points back at the shared empty buffer, so the object remains
// valid and a second call does nothing.
template <typename T, class D>
void CStringCoreT<T, D>::ReleaseData() noexcept
{
    if (GetData()->nAllocLength != 0)
        free(GetData());
    m_pszData = NilChars((T*)nullptr);
}

// Gives the string a private heap block for at least nLength characters, keeping the text that
// fits. Pointers into the previous buffer are invalid afterwards.
template <typename T, class D>
void CStringCoreT<T, D>::Reallocate(int nLength)
{
    // The limit keeps the byte size computed below within INT_MAX, with room for header and
    // terminator.
    if (nLength < 0 || (size_t)nLength >= (INT_MAX - sizeof(CStringData)) / sizeof(T) - 1)
        AfxThrowMemoryException();
    // With at least 7 characters of capacity, a heap block cannot have nAllocLength 0, the value
    // reserved for the shared buffer.
    int nAlloc = std::max(nLength, 7);
    size_t cb = sizeof(CStringData) + (size_t)(nAlloc + 1) * sizeof(T);
    // The shared buffer did not come from the heap, so realloc gets NULL instead and acts as
    // malloc.
    CStringData* pOld = GetData()->nAllocLength ? GetData() : NULL;
    int nKeep = GetLength();
    CStringData* pNew = (CStringData*)realloc(pOld, cb);
    // When realloc fails the old block is still valid and m_pszData still points to it, so the
    // string is unchanged when the exception leaves.
    if (pNew == NULL)
        AfxThrowMemoryException();
    if (pOld == NULL)
    {
        // A fresh block has no meaningful header or text yet. For a block that was resized,
        // realloc has carried both over.
        pNew->nDataLength = 0;
        ((T*)(pNew + 1))[0] = 0;
    }
    else if (nKeep > nAlloc)
    {
        // The new block is shorter than the text, so the text is cut at the capacity and
        // terminated again.
        pNew->nDataLength = nAlloc;
        ((T*)(pNew + 1))[nAlloc] = 0;
    }
    pNew->nAllocLength = nAlloc;
    m_pszData = (T*)(pNew + 1);
}

// Returns a private, writable buffer with room for nLength characters plus the terminator. The
// present text and length stay as they are, so the caller writes its characters and then calls
// SetLength. Even a request for 0 leaves the shared buffer behind.
template <typename T, class D>
typename CStringCoreT<T, D>::PXSTR CStringCoreT<T, D>::PrepareWrite(int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgException();
    if (GetData()->nAllocLength == 0 || GetData()->nAllocLength < nLength)
    {
        // Grow by half again when appending, so that repeated += stays linear.
        int nAlloc = GetData()->nAllocLength;
        int nNew = nLength;
        // A capacity of 100 asked for 101 grows to 150, while a first allocation gets just what
        // was asked for, subject to the minimum of 7. Very large buffers grow only as far as
        // needed.
        if (nAlloc > 0 && nLength > nAlloc && nAlloc < INT_MAX / 4)
            nNew = std::max(nLength, nAlloc + nAlloc / 2);
        Reallocate(nNew);
    }
    return m_pszData;
}

// Ends each edit: it records the length and writes the terminator. The length may not exceed the
// capacity, so PrepareWrite has to come first when the text grows.
template <typename T, class D>
void CStringCoreT<T, D>::SetLength(int nLength)
{
    if (nLength < 0 || nLength > GetData()->nAllocLength)
    {
        if (nLength == 0)
            return;   // the shared empty buffer already says "empty"
        AfxThrowInvalidArgException();
    }
    GetData()->nDataLength = nLength;
    m_pszData[nLength] = 0;
}

template <typename T, class D>
void CStringCoreT<T, D>::Empty() noexcept
{
    // Gives the block back and does not just set the length to 0, so capacity reserved earlier is
    // lost and pointers from GetBuffer become invalid.
    ReleaseData();
}

template <typename T, class D>
int CStringCoreT<T, D>::StringLength(PCXSTR psz) noexcept
{
    return Len(psz);
}

template <typename T, class D>
void CStringCoreT<T, D>::SetString(PCXSTR psz)
{
    SetString(psz, Len(psz));
}

template <typename T, class D>
void CStringCoreT<T, D>::SetString(PCXSTR pch, int nLength)
{
    // Checked before the pointer, so a null pointer with length 0 is a valid way to empty the
    // string.
    if (nLength == 0)
    {
        Empty();
        return;
    }
    if (pch == NULL || nLength < 0)
        AfxThrowInvalidArgException();
    // The source may be a part of this string: it fits in the current buffer, so move it in place.
    if (GetData()->nAllocLength && pch >= m_pszData && pch <= m_pszData + GetLength())
    {
        // The ranges may overlap, hence memmove. The trim functions depend on this path: for two
        // spaces followed by "ab", the two letters move down by two and the length becomes 2.
        memmove(m_pszData, pch, nLength * sizeof(T));
        SetLength(nLength);
        return;
    }
    // Nothing is kept of the old text, but PrepareWrite may still reuse its buffer when the
    // capacity is enough.
    PXSTR p = PrepareWrite(nLength);
    memcpy(p, pch, nLength * sizeof(T));
    SetLength(nLength);
}

template <typename T, class D>
void CStringCoreT<T, D>::Append(PCXSTR psz)
{
    Append(psz, Len(psz));
}

template <typename T, class D>
void CStringCoreT<T, D>::Append(PCXSTR pch, int nLength)
{
    // A negative length is ignored here, whereas SetString throws for it.
    if (nLength <= 0)
        return;
    if (pch == NULL)
        AfxThrowInvalidArgException();
    int nOld = GetLength();
    // Written as a subtraction so that the test itself cannot overflow.
    if (nLength > INT_MAX / 2 - nOld)
        AfxThrowMemoryException();
    // Appending a part of this string: remember its offset, the buffer may move.
    ptrdiff_t nOffset = -1;
    if (GetData()->nAllocLength && pch >= m_pszData && pch <= m_pszData + nOld)
        nOffset = pch - m_pszData;
    PXSTR p = PrepareWrite(nOld + nLength);
    // PrepareWrite may have freed the block pch pointed into, so the source is found again from
    // its offset in the new one.
    if (nOffset >= 0)
        pch = p + nOffset;
    memmove(p + nOld, pch, nLength * sizeof(T));
    SetLength(nOld + nLength);
}

template <typename T, class D>
void CStringCoreT<T, D>::Append(const CStringCoreT& str)
{
    Append(str.m_pszData, str.GetLength());
}

template <typename T, class D>
void CStringCoreT<T, D>::AppendChar(XCHAR ch)
{
    // Appends by count, so a zero character is added as well and lengthens the string by one.
    Append(&ch, 1);
}

// Converts from the other character width through the calling thread's code page, first measuring
// and then writing into a buffer of sufficient size. Empty input or a failed conversion leaves the
// string empty.
template <typename T, class D>
void CStringCoreT<T, D>::AssignOther(PCYSTR pch, int nLength)
{
    int n = ConvertedLength(pch, nLength, CP_THREAD_ACP);
    if (n <= 0)
    {
        Empty();
        return;
    }
    PXSTR p = PrepareWrite(n);
    n = Convert(pch, nLength, p, n, CP_THREAD_ACP);
    SetLength(n);
}

template <typename T, class D>
void CStringCoreT<T, D>::AppendOther(PCYSTR pch, int nLength)
{
    // Converting into a temporary keeps the present text out of AssignOther's way; if the
    // conversion gives nothing, nothing is appended.
    CStringCoreT tmp;
    tmp.AssignOther(pch, nLength);
    Append(tmp);
}

template <typename T, class D>
D CStringCoreT<T, D>::Concat(PCXSTR p1, int n1, PCXSTR p2, int n2)
{
    D r;
    // Both lengths are known, so the result needs a single allocation and no intermediate string.
    PXSTR p = r.PrepareWrite(n1 + n2);
    memcpy(p, p1, n1 * sizeof(T));
    memcpy(p + n1, p2, n2 * sizeof(T));
    r.SetLength(n1 + n2);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Assignment and concatenation

template <typename T, class D>
D& CStringCoreT<T, D>::operator=(const CStringCoreT& src)
{
    if (this != &src)
        SetString(src.m_pszData, src.GetLength());
    return Self();
}

// Takes over the source's block after freeing the old one. Without the self test, moving a string
// to itself would free the text it is meant to keep.
template <typename T, class D>
D& CStringCoreT<T, D>::operator=(CStringCoreT&& src) noexcept
{
    if (this != &src)
    {
        ReleaseData();
        m_pszData = src.m_pszData;
        src.m_pszData = NilChars((T*)nullptr);
    }
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator=(PCXSTR psz)
{
    SetString(psz);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator=(PCYSTR psz)
{
    AssignOther(psz, Len(psz));
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator=(XCHAR ch)
{
    // The explicit count of 1 means that assigning a zero character gives a string of length 1,
    // not an empty one.
    SetString(&ch, 1);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator=(YCHAR ch)
{
    AssignOther(&ch, 1);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator=(const unsigned char* psz)
{
    // The temporary picks conversion or plain copy by character width, and its buffer is then
    // moved in, not copied.
    return operator=(CStringCoreT(psz));
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator+=(const CStringCoreT& str)
{
    Append(str);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator+=(PCXSTR psz)
{
    Append(psz);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator+=(PCYSTR psz)
{
    AppendOther(psz, Len(psz));
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator+=(XCHAR ch)
{
    AppendChar(ch);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::operator+=(YCHAR ch)
{
    AppendOther(&ch, 1);
    return Self();
}

// ---------------------------------------------------------------------------------------------
// Element and buffer access

template <typename T, class D>
T CStringCoreT<T, D>::GetAt(int iChar) const
{
    // The terminating zero may be read, as it always could.
    if (iChar < 0 || iChar > GetLength())
        AfxThrowInvalidArgException();
    return m_pszData[iChar];
}

template <typename T, class D>
void CStringCoreT<T, D>::SetAt(int iChar, XCHAR ch)
{
    // The terminator cannot be overwritten, and an empty string has no valid index. Storing a zero
    // does not shorten the string, since the length is kept in the header.
    if (iChar < 0 || iChar >= GetLength())
        AfxThrowInvalidArgException();
    m_pszData[iChar] = ch;
}

template <typename T, class D>
void CStringCoreT<T, D>::Truncate(int nNewLength)
{
    if (nNewLength < 0 || nNewLength > GetLength())
        AfxThrowInvalidArgException();
    // This can only shorten, so no buffer has to be prepared; a length equal to the present one
    // changes nothing.
    if (nNewLength < GetLength())
        SetLength(nNewLength);
}

template <typename T, class D>
typename CStringCoreT<T, D>::PXSTR CStringCoreT<T, D>::GetBuffer()
{
    return PrepareWrite(GetLength());
}

template <typename T, class D>
typename CStringCoreT<T, D>::PXSTR CStringCoreT<T, D>::GetBuffer(int nMinBufferLength)
{
    if (nMinBufferLength < 0)
        AfxThrowInvalidArgException();
    // The capacity never goes below the current length, so a small request does not cut the text.
    // Whoever writes through the pointer must call ReleaseBuffer afterwards to bring the length in
    // the header up to date.
    return PrepareWrite(std::max(nMinBufferLength, GetLength()));
}

template <typename T, class D>
typename CStringCoreT<T, D>::PXSTR CStringCoreT<T, D>::GetBufferSetLength(int nLength)
{
    PXSTR p = GetBuffer(nLength);
    // The length is set before the caller has written anything. Characters beyond the old text are
    // undefined until then, and a smaller nLength cuts the text.
    SetLength(nLength);
    return p;
}

template <typename T, class D>
void CStringCoreT<T, D>::ReleaseBuffer(int nNewLength)
{
    int nAlloc = GetData()->nAllocLength;
    if (nNewLength == -1)
    {
        // Up to the first zero, but never past the buffer if the caller wrote no terminator.
        int n = 0;
        // If the scan reaches the capacity without finding a zero, SetLength puts the terminator
        // in the extra slot that Reallocate adds to each block.
        while (n < nAlloc && m_pszData[n] != 0)
            ++n;
        nNewLength = n;
    }
    SetLength(nNewLength);
}

template <typename T, class D>
void CStringCoreT<T, D>::ReleaseBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        AfxThrowInvalidArgException();
    SetLength(nNewLength);
}

template <typename T, class D>
typename CStringCoreT<T, D>::PXSTR CStringCoreT<T, D>::LockBuffer()
{
    // Plain value semantics: the buffer is never shared, so locking only makes it writable.
    return GetBuffer();
}

template <typename T, class D>
void CStringCoreT<T, D>::UnlockBuffer() noexcept
{
}

template <typename T, class D>
void CStringCoreT<T, D>::Preallocate(int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgException();
    // Reserves just what is asked for, without the half-again growth of PrepareWrite, and never
    // shrinks the buffer.
    if (nLength > GetData()->nAllocLength)
        Reallocate(nLength);
}

template <typename T, class D>
void CStringCoreT<T, D>::FreeExtra()
{
    int n = GetLength();
    if (n == 0)
        Empty();
    else if (GetData()->nAllocLength > n)
        Reallocate(n);
}

// ---------------------------------------------------------------------------------------------
// Comparison

template <typename T, class D>
int CStringCoreT<T, D>::Compare(PCXSTR psz) const
{
    if (psz == NULL)
        AfxThrowInvalidArgException();
    int r = Cmp(m_pszData, psz);
    // The run-time promises only the sign of its result, so it is reduced to -1, 0 or 1. The
    // comparison stops at the first zero, even one inside the string.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

template <typename T, class D>
int CStringCoreT<T, D>::CompareNoCase(PCXSTR psz) const
{
    if (psz == NULL)
        AfxThrowInvalidArgException();
    return CmpNoCase(m_pszData, psz);
}

template <typename T, class D>
int CStringCoreT<T, D>::Collate(PCXSTR psz) const
{
    if (psz == NULL)
        AfxThrowInvalidArgException();
    // The leading :: is required, because the member of the same name hides the free function.
    return ::Collate(m_pszData, psz, 0);
}

template <typename T, class D>
int CStringCoreT<T, D>::CollateNoCase(PCXSTR psz) const
{
    if (psz == NULL)
        AfxThrowInvalidArgException();
    return ::Collate(m_pszData, psz, NORM_IGNORECASE);
}

// ---------------------------------------------------------------------------------------------
// Extraction

template <typename T, class D>
D CStringCoreT<T, D>::Mid(int iFirst) const
{
    // A negative start counts as 0, so Mid(-2) gives the whole string. A start past the end makes
    // the count negative, which the other overload turns into 0.
    return Mid(iFirst, GetLength() - std::max(iFirst, 0));
}

template <typename T, class D>
D CStringCoreT<T, D>::Mid(int iFirst, int nCount) const
{
    int nLength = GetLength();
    if (iFirst < 0)
        iFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (iFirst > nLength)
        nCount = 0;
    else if (nCount > nLength - iFirst)
        nCount = nLength - iFirst;
    if (nCount == 0)
        return D();
    return D(m_pszData + iFirst, nCount);
}

template <typename T, class D>
D CStringCoreT<T, D>::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    return D(m_pszData, std::min(nCount, GetLength()));
}

template <typename T, class D>
D CStringCoreT<T, D>::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    nCount = std::min(nCount, GetLength());
    // For "Hello" and a count of 2 the copy starts at 5 - 2 = 3 and gives "lo"; a count above the
    // length gives the whole string.
    return D(m_pszData + GetLength() - nCount, nCount);
}

template <typename T, class D>
D CStringCoreT<T, D>::SpanIncluding(PCXSTR pszCharSet) const
{
    if (pszCharSet == NULL)
        AfxThrowInvalidArgException();
    // Gives the leading run of characters found in the set, so it is empty when the first
    // character is not in it.
    return Left(Span(m_pszData, pszCharSet));
}

template <typename T, class D>
D CStringCoreT<T, D>::SpanExcluding(PCXSTR pszCharSet) const
{
    if (pszCharSet == NULL)
        AfxThrowInvalidArgException();
    // Gives the text before the first character of the set, or up to the first zero when none
    // occurs.
    return Left(CSpan(m_pszData, pszCharSet));
}

// Returns the next token and moves iStart behind it. At the end iStart becomes -1 with an empty
// result, and callers must stop there, since a further call with -1 throws.
template <typename T, class D>
D CStringCoreT<T, D>::Tokenize(PCXSTR pszTokens, int& iStart) const
{
    if (iStart < 0)
        AfxThrowInvalidArgException();
    int nLength = GetLength();
    if (pszTokens == NULL || *pszTokens == 0)
    {
        // No separators: the rest is one token. Move the start past it so a loop ends.
        if (iStart < nLength)
        {
            D r(m_pszData + iStart, nLength - iStart);
            iStart = nLength;
            return r;
        }
    }
    else if (iStart < nLength)
    {
        PCXSTR pszPlace = m_pszData + iStart;
        // Separators in front of the token are skipped, so empty tokens are not returned. With
        // "a,,b" and ",", the first call gives "a" and sets iStart to 2; the second skips one
        // comma, gives "b" and sets it to 5.
        int nIncluding = Span(pszPlace, pszTokens);
        if (iStart + nIncluding < nLength)
        {
            int iFrom = iStart + nIncluding;
            int nUntil = CSpan(m_pszData + iFrom, pszTokens);
            // The + 1 steps over the separator that ended the token. After the last token this may
            // be one past the length, which the test against nLength catches on the next call.
            iStart = iFrom + nUntil + 1;
            return Mid(iFrom, nUntil);
        }
    }
    iStart = -1;
    return D();
}

// ---------------------------------------------------------------------------------------------
// Changing the text

template <typename T, class D>
D& CStringCoreT<T, D>::MakeUpper()
{
    int n = GetLength();
    if (n)
        UpperBuff(PrepareWrite(n), n);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::MakeLower()
{
    int n = GetLength();
    if (n)
        LowerBuff(PrepareWrite(n), n);
    return Self();
}

template <typename T, class D>
D& CStringCoreT<T, D>::MakeReverse()
{
    int n = GetLength();
    // Reverses single units, so in the wide string the two halves of a surrogate pair change
    // places.
    if (n > 1)
    {
        PXSTR p = PrepareWrite(n);
        std::reverse(p, p + n);
    }
    return Self();
}

// Works in place, as the length stays the same, and covers the full length including text after an
// embedded zero. Returns the number of characters changed.
template <typename T, class D>
int CStringCoreT<T, D>::Replace(XCHAR chOld, XCHAR chNew)
{
    int nCount = 0;
    int n = GetLength();
    if (chOld == chNew)
        return 0;
    for (int i = 0; i < n; ++i)
    {
        if (m_pszData[i] == chOld)
        {
            m_pszData[i] = chNew;
            ++nCount;
        }
    }
    return nCount;
}

template <typename T, class D>
int CStringCoreT<T, D>::Replace(PCXSTR pszOld, PCXSTR pszNew)
{
    int nOld = Len(pszOld);
    if (nOld == 0)
        return 0;
    // A null replacement has length 0, so matches are simply deleted.
    int nNew = Len(pszNew);
    int nCount = 0;
    // The result is built apart from this string, so pszOld and pszNew may point into it; they are
    // last used before the move at the end.
    D r;
    PCXSTR p = m_pszData;
    PCXSTR pEnd = m_pszData + GetLength();
    // Non-overlapping matches from left to right; the text after a zero inside the string (only
    // possible after GetBufferSetLength) is kept as it is.
    while (p < pEnd)
    {
        PCXSTR pFound = XStrStr(p, pszOld);
        if (pFound == NULL)
            break;
        r.Append(p, (int)(pFound - p));
        r.Append(pszNew, nNew);
        // The search goes on behind the match and does not look at inserted text: replacing "aa"
        // by "b" in "aaa" gives "ba" and a count of 1.
        p = pFound + nOld;
        ++nCount;
    }
    if (nCount)
    {
        r.Append(p, (int)(pEnd - p));
        *this = static_cast<CStringCoreT&&>(r);
    }
    return nCount;
}

template <typename T, class D>
int CStringCoreT<T, D>::Remove(XCHAR chRemove)
{
    int n = GetLength();
    // std::remove moves the kept characters forward and returns their new end, leaving the length
    // alone: "a-b-c" without '-' ends at 3, so 2 were removed and SetLength cuts the rest.
    PXSTR pEnd = std::remove(m_pszData, m_pszData + n, chRemove);
    int nRemoved = (int)(m_pszData + n - pEnd);
    if (nRemoved)
        SetLength(n - nRemoved);
    return nRemoved;
}

template <typename T, class D>
int CStringCoreT<T, D>::Insert(int iIndex, XCHAR ch)
{
    // The text is measured up to its terminator in the other overload, so inserting a zero
    // character adds nothing.
    return Insert(iIndex, D(ch, 1));
}

template <typename T, class D>
int CStringCoreT<T, D>::Insert(int iIndex, PCXSTR psz)
{
    int nLength = GetLength();
    // An index outside the string is moved to the nearer end: a negative one inserts in front, a
    // large one appends.
    iIndex = std::max(0, std::min(iIndex, nLength));
    int nInsert = Len(psz);
    if (nInsert > 0)
    {
        D tmp(psz, nInsert);   // psz may point into this string
        PXSTR p = PrepareWrite(nLength + nInsert);
        // The tail has to move before the gap is filled. Inserting "cd" at 2 in "abef" moves "ef"
        // from index 2 to 4, then copies "cd" to index 2.
        memmove(p + iIndex + nInsert, p + iIndex, (nLength - iIndex) * sizeof(T));
        memcpy(p + iIndex, tmp.GetString(), nInsert * sizeof(T));
        SetLength(nLength + nInsert);
    }
    return GetLength();
}

template <typename T, class D>
int CStringCoreT<T, D>::Delete(int iIndex, int nCount)
{
    int nLength = GetLength();
    if (iIndex < 0)
        iIndex = 0;
    if (nCount < 0)
        nCount = 0;
    if (iIndex < nLength && nCount > 0)
    {
        // Cut to what is left after iIndex. Deleting 2 at index 1 of "abcdef" then moves the 3
        // characters "def" down to index 1 and sets the length to 4.
        nCount = std::min(nCount, nLength - iIndex);
        memmove(m_pszData + iIndex, m_pszData + iIndex + nCount, (nLength - iIndex - nCount) * sizeof(T));
        SetLength(nLength - nCount);
    }
    return GetLength();
}

// ---------------------------------------------------------------------------------------------
// Searching

template <typename T, class D>
int CStringCoreT<T, D>::Find(XCHAR ch, int iStart) const noexcept
{
    int n = GetLength();
    // A start equal to the length is refused here but allowed in the string overload, where an
    // empty pattern matches at the end.
    if (iStart < 0 || iStart >= n)
        return -1;
    // The run-time search counts the terminator as part of the text, so looking for 0 in a
    // non-empty string finds it unless an embedded zero comes first.
    PCXSTR p = XStrChr(m_pszData + iStart, ch);
    return p ? (int)(p - m_pszData) : -1;
}

template <typename T, class D>
int CStringCoreT<T, D>::Find(PCXSTR pszSub, int iStart) const noexcept
{
    if (pszSub == NULL || iStart < 0 || iStart > GetLength())
        return -1;
    if (*pszSub == 0)
        return iStart;   // not every run-time's strstr agrees on an empty pattern
    PCXSTR p = XStrStr(m_pszData + iStart, pszSub);
    return p ? (int)(p - m_pszData) : -1;
}

template <typename T, class D>
int CStringCoreT<T, D>::ReverseFind(XCHAR ch) const noexcept
{
    // Searches up to the first zero, so text behind an embedded zero is not seen.
    PCXSTR p = XStrRChr(m_pszData, ch);
    return p ? (int)(p - m_pszData) : -1;
}

template <typename T, class D>
int CStringCoreT<T, D>::FindOneOf(PCXSTR pszCharSet) const noexcept
{
    if (pszCharSet == NULL)
        return -1;
    PCXSTR p = XStrPBrk(m_pszData, pszCharSet);
    return p ? (int)(p - m_pszData) : -1;
}

// ---------------------------------------------------------------------------------------------
// Trimming

namespace
{
// Narrows the range from the chosen sides without changing the text. Both loops stop when the ends
// meet, so a string made up only of trimmed characters leaves an empty range.
template <typename T, typename Pred>
void TrimWith(T*& pStart, T*& pEnd, bool bLeft, bool bRight, Pred pred)
{
    if (bLeft)
        while (pStart < pEnd && pred(*pStart))
            ++pStart;
    if (bRight)
        while (pEnd > pStart && pred(pEnd[-1]))
            --pEnd;
}
} // namespace

// Defines three overloads of one trim function: for white space, for one character and for a set.
// Each narrows the range and passes it to SetString, which moves it to the front in place or
// empties the string. The c != 0 test is needed because the run-time search would find a zero at
// the end of the set itself.
#define FRAMEWORK_STRING_TRIM(Name, bLeft, bRight)                                                    \
    template <typename T, class D>                                                                    \
    D& CStringCoreT<T, D>::Name()                                                                     \
    {                                                                                                 \
        PXSTR b = m_pszData, e = m_pszData + GetLength();                                             \
        TrimWith(b, e, bLeft, bRight, [](T c) { return IsSpace(c); });                                \
        SetString(b, (int)(e - b));                                                                   \
        return Self();                                                                                \
    }                                                                                                 \
    template <typename T, class D>                                                                    \
    D& CStringCoreT<T, D>::Name(XCHAR chTarget)                                                       \
    {                                                                                                 \
        PXSTR b = m_pszData, e = m_pszData + GetLength();                                             \
        TrimWith(b, e, bLeft, bRight, [chTarget](T c) { return c == chTarget; });                     \
        SetString(b, (int)(e - b));                                                                   \
        return Self();                                                                                \
    }                                                                                                 \
    template <typename T, class D>                                                                    \
    D& CStringCoreT<T, D>::Name(PCXSTR pszTargets)                                                    \
    {                                                                                                 \
        if (pszTargets == NULL || *pszTargets == 0)                                                   \
            return Self();                                                                            \
        PXSTR b = m_pszData, e = m_pszData + GetLength();                                             \
        TrimWith(b, e, bLeft, bRight, [pszTargets](T c) { return c != 0 && XStrChr(pszTargets, c); }); \
        SetString(b, (int)(e - b));                                                                   \
        return Self();                                                                                \
    }

FRAMEWORK_STRING_TRIM(Trim, true, true)
FRAMEWORK_STRING_TRIM(TrimLeft, true, false)
FRAMEWORK_STRING_TRIM(TrimRight, false, true)
#undef FRAMEWORK_STRING_TRIM

// ---------------------------------------------------------------------------------------------
// Formatting

template <typename T, class D>
void CStringCoreT<T, D>::FormatV(PCXSTR pszFormat, va_list args)
{
    // Formatted into a separate string, so that an argument may point into this one, as in
    // s.Format(L"%s!", s.GetString()). If formatting throws, the old text is still there.
    D r;
    r.AppendFormatV(pszFormat, args);
    *this = static_cast<CStringCoreT&&>(r);
}

template <typename T, class D>
void CStringCoreT<T, D>::AppendFormatV(PCXSTR pszFormat, va_list args)
{
    if (pszFormat == NULL)
        AfxThrowInvalidArgException();
    va_list argsCount;
    // The arguments are read twice, once to measure and once to write. Each pass uses up its list,
    // so it gets its own copy.
    va_copy(argsCount, args);
    int n = FormatCount(pszFormat, argsCount);
    va_end(argsCount);
    if (n < 0)
        AfxThrowInvalidArgException();
    if (n == 0)
        return;
    int nOld = GetLength();
    if (n > INT_MAX / 2 - nOld)
        AfxThrowMemoryException();
    PXSTR p = PrepareWrite(nOld + n);
    va_list argsWrite;
    va_copy(argsWrite, args);
    // The count n + 1 includes the terminator, for which PrepareWrite has reserved a slot behind
    // nOld + n characters.
    int nWritten = FormatInto(p + nOld, n + 1, pszFormat, argsWrite);
    va_end(argsWrite);
    // A negative result counts as nothing written. With 4 characters before and 6 written, the
    // length becomes 10.
    SetLength(nOld + std::max(0, std::min(nWritten, n)));
}

template <typename T, class D>
void __cdecl CStringCoreT<T, D>::Format(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

template <typename T, class D>
void __cdecl CStringCoreT<T, D>::Format(UINT nFormatID, ...)
{
    D strFormat;
    // A format ID that cannot be loaded throws before the arguments are touched, leaving this
    // string as it was.
    if (!strFormat.LoadString(nFormatID))
        AfxThrowInvalidArgException();
    va_list args;
    va_start(args, nFormatID);
    FormatV(strFormat, args);
    va_end(args);
}

template <typename T, class D>
void __cdecl CStringCoreT<T, D>::AppendFormat(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

template <typename T, class D>
void __cdecl CStringCoreT<T, D>::AppendFormat(UINT nFormatID, ...)
{
    D strFormat;
    if (!strFormat.LoadString(nFormatID))
        AfxThrowInvalidArgException();
    va_list args;
    va_start(args, nFormatID);
    AppendFormatV(strFormat, args);
    va_end(args);
}

// ---------------------------------------------------------------------------------------------
// Resource strings, BSTRs, environment

template <typename T, class D>
BOOL CStringCoreT<T, D>::LoadString(UINT nID)
{
    // Uses the module that has the ID's string block, and 0xFFFF for no particular language.
    return LoadString(FindStringModule(nID), nID, 0xFFFF);
}

template <typename T, class D>
BOOL CStringCoreT<T, D>::LoadString(HINSTANCE hInstance, UINT nID)
{
    return LoadString(hInstance, nID, 0xFFFF);
}

template <typename T, class D>
BOOL CStringCoreT<T, D>::LoadString(HINSTANCE hInstance, UINT nID, WORD wLanguageID)
{
    LPCWSTR pch = NULL;
    int n = AfxGetStringResource(hInstance, nID, &pch, wLanguageID);
    // On failure the present text is kept, so callers have to test the result and not whether the
    // string is empty.
    if (n < 0)
        return FALSE;
    // Resource text is UTF-16: the wide string copies it, while the narrow one converts it through
    // the thread's code page.
    if constexpr (sizeof(T) == sizeof(wchar_t))
        SetString(pch, n);
    else
        AssignOther(pch, n);
    return TRUE;
}

template <typename T, class D>
BSTR CStringCoreT<T, D>::AllocSysString() const
{
    BSTR bstr;
    if constexpr (sizeof(T) == sizeof(wchar_t))
    {
        // Copies by length, so embedded zeros are kept; the system adds the terminator. The caller
        // owns the result and frees it with SysFreeString.
        bstr = ::SysAllocStringLen(m_pszData, (UINT)GetLength());
    }
    else
    {
        int n = ConvertedLength(m_pszData, GetLength(), CP_THREAD_ACP);
        // With NULL as the source only the space is allocated, and the conversion then fills it.
        bstr = ::SysAllocStringLen(NULL, (UINT)n);
        if (bstr)
            Convert(m_pszData, GetLength(), bstr, n, CP_THREAD_ACP);
    }
    if (bstr == NULL)
        AfxThrowMemoryException();
    return bstr;
}

template <typename T, class D>
BSTR CStringCoreT<T, D>::SetSysString(BSTR* pbstr) const
{
    if (pbstr == NULL)
        AfxThrowInvalidArgException();
    // Allocated before the old string is freed, so if this throws, *pbstr is still valid.
    // Afterwards *pbstr owns the new string, and the returned value is the same pointer, not a
    // second copy.
    BSTR bstrNew = AllocSysString();
    ::SysFreeString(*pbstr);
    *pbstr = bstrNew;
    return bstrNew;
}

template <typename T, class D>
BOOL CStringCoreT<T, D>::GetEnvironmentVariable(PCXSTR pszVar)
{
    if (pszVar == NULL)
        AfxThrowInvalidArgException();
    for (;;)
    {
        // With no buffer the call gives the size including the terminator: 4 for the value "abc".
        // An existing but empty variable gives 1, so 0 means that there is nothing to read.
        DWORD n = GetEnv(pszVar, NULL, 0);
        if (n == 0)
        {
            Empty();
            return FALSE;
        }
        PXSTR p = GetBuffer((int)n);
        DWORD nGot = GetEnv(pszVar, p, n + 1);
        // On success the length excludes the terminator and is at most n; for "abc" it is 3. A
        // larger value is the new size needed.
        if (nGot <= n)
        {
            ReleaseBuffer((int)nGot);
            return TRUE;
        }
        // The variable grew between the two calls: try again.
        ReleaseBuffer(0);
    }
}

// The template bodies live in this source file, so other units can link only to the two forms
// instantiated here.
template class CStringCoreT<wchar_t, CString>;
template class CStringCoreT<char, CStringA>;

// ---------------------------------------------------------------------------------------------
// CString

CString::CString(LPCWSTR psz)
{
    // A pointer with nothing above its low word is an ID made by MAKEINTRESOURCE, and its string
    // is loaded. NULL looks the same and has to be ruled out first. If the load fails, the string
    // stays empty.
    if (psz != NULL && IS_INTRESOURCE(psz))
        LoadString(LOWORD((ULONG_PTR)psz));
    else
        SetString(psz);
}

void __cdecl CString::FormatMessage(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // FormatMessageW wants a pointer to the argument list, hence the address.
    FormatMessageV(pszFormat, &args);
    va_end(args);
}

void __cdecl CString::FormatMessage(UINT nFormatID, ...)
{
    CString strFormat;
    if (!strFormat.LoadString(nFormatID))
        AfxThrowInvalidArgException();
    va_list args;
    va_start(args, nFormatID);
    FormatMessageV(strFormat, &args);
    va_end(args);
}

void CString::FormatMessageV(LPCWSTR pszFormat, va_list* pArgList)
{
    if (pszFormat == NULL)
        AfxThrowInvalidArgException();
    if (*pszFormat == 0)
    {
        Empty();
        return;
    }
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the result and stores its address
    // here, which is why a pointer to this pointer is passed, cast to LPWSTR. It must be released
    // with LocalFree.
    LPWSTR pszResult = NULL;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, pszFormat, 0, 0,
                               (LPWSTR)&pszResult, 0, pArgList);
    if (n == 0 || pszResult == NULL)
    {
        // An empty result is not an error; anything else (bad inserts, no memory) is reported as
        // lack of memory, as the framework always did.
        DWORD dwErr = ::GetLastError();
        if (pszResult)
            ::LocalFree(pszResult);
        if (dwErr == ERROR_SUCCESS)
        {
            Empty();
            return;
        }
        AfxThrowMemoryException();
    }
    // The text is copied before the system's buffer is freed. As the result was built apart from
    // this string, pszFormat may point into it.
    SetString(pszResult, (int)n);
    ::LocalFree(pszResult);
}

// ---------------------------------------------------------------------------------------------
// Conversion helpers

CW2A::CW2A(LPCWSTR psz, UINT nCodePage) : m_psz(NULL)
{
    // A null source leaves m_psz null, so null stays distinct from an empty text.
    if (psz == NULL)
        return;
    // The length -1 makes the call include the terminator, so n is the full buffer size and the
    // converted text ends in a zero.
    int n = ::WideCharToMultiByte(nCodePage, 0, psz, -1, NULL, 0, NULL, NULL);
    if (n <= 0)
    {
        m_szBuffer[0] = 0;   // the code page cannot be used: an empty text rather than garbage
        m_psz = m_szBuffer;
        return;
    }
    // Short text goes into the buffer inside the object and only longer text is allocated. The
    // resulting pointer lives no longer than this object.
    m_psz = n <= (int)_countof(m_szBuffer) ? m_szBuffer : (LPSTR)malloc(n);
    if (m_psz == NULL)
        AfxThrowMemoryException();
    ::WideCharToMultiByte(nCodePage, 0, psz, -1, m_psz, n, NULL, NULL);
}

CW2A::~CW2A()
{
    // Comparing with the member buffer tells whether m_psz was allocated; free accepts the null
    // left by a null source.
    if (m_psz != m_szBuffer)
        free(m_psz);
}

CA2W::CA2W(LPCSTR psz, UINT nCodePage) : m_psz(NULL)
{
    if (psz == NULL)
        return;
    int n = ::MultiByteToWideChar(nCodePage, 0, psz, -1, NULL, 0);
    if (n <= 0)
    {
        m_szBuffer[0] = 0;
        m_psz = m_szBuffer;
        return;
    }
    // Here n counts wide characters, so the allocation multiplies by their size.
    m_psz = n <= (int)_countof(m_szBuffer) ? m_szBuffer : (LPWSTR)malloc(n * sizeof(wchar_t));
    if (m_psz == NULL)
        AfxThrowMemoryException();
    ::MultiByteToWideChar(nCodePage, 0, psz, -1, m_psz, n);
}

CA2W::~CA2W()
{
    if (m_psz != m_szBuffer)
        free(m_psz);
}

// No conversion is needed, so the code page is ignored, but the text is still copied and does not
// depend on the source afterwards.
CW2W::CW2W(LPCWSTR psz, UINT) : m_psz(NULL)
{
    if (psz == NULL)
        return;
    size_t n = wcslen(psz) + 1;
    m_psz = n <= _countof(m_szBuffer) ? m_szBuffer : (LPWSTR)malloc(n * sizeof(wchar_t));
    if (m_psz == NULL)
        AfxThrowMemoryException();
    memcpy(m_psz, psz, n * sizeof(wchar_t));
}

CW2W::~CW2W()
{
    if (m_psz != m_szBuffer)
        free(m_psz);
}

// ---------------------------------------------------------------------------------------------
// Free helpers

BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep)
{
    if (lpszFullString == NULL || iSubString < 0)
    {
        rString.Empty();
        return FALSE;
    }
    // Each round steps over one separator. For L"a,b,c", index 1 and ',', one round leaves the
    // pointer at "b,c", and the text up to the next separator is "b".
    while (iSubString--)
    {
        lpszFullString = wcschr(lpszFullString, chSep);
        // Searching for a zero finds the terminator, and stepping over that would leave the
        // string. With chSep 0 only index 0 exists, and it is the whole text.
        if (lpszFullString == NULL || chSep == 0)
        {
            rString.Empty();
            return FALSE;
        }
        ++lpszFullString;
    }
    LPCTSTR lpchEnd = chSep ? wcschr(lpszFullString, chSep) : NULL;
    int nLen = lpchEnd ? (int)(lpchEnd - lpszFullString) : (int)wcslen(lpszFullString);
    // An empty field between or after separators succeeds with an empty string; only a missing
    // field returns FALSE.
    rString.SetString(lpszFullString, nLen);
    return TRUE;
}

void AFXAPI AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString)
{
    // %1..%9 then %A..%Z name the inserts; an insert that was not given shows as '?'.
    CString r;
    for (LPCTSTR p = lpszFormat ? lpszFormat : L""; *p; ++p)
    {
        // Reading one ahead is valid even at the last character, where it gives the terminator and
        // a lone '%' is copied as it is.
        wchar_t c = p[1];
        bool bDigit = c >= L'0' && c <= L'9';
        if (*p == L'%' && (bDigit || (c >= L'A' && c <= L'Z')))
        {
            // '1' to '9' give 0 to 8, and 'A' to 'Z' give 9 to 34. "%0" gives -1 and so shows as
            // '?'.
            int i = bDigit ? c - L'1' : c - L'A' + 9;
            if (i < 0 || i >= nString || rglpsz == NULL)
                r += L'?';
            else if (rglpsz[i] != NULL)
                r += rglpsz[i];
            ++p;
        }
        else
        {
            r += *p;
        }
    }
    // Built in r and moved at the end, so the format and the inserts may point into rString.
    rString = static_cast<CString&&>(r);
}

void AFXAPI AfxFormatStrings(CString& rString, UINT nIDS, LPCTSTR const* rglpsz, int nString)
{
    CString strFormat;
    if (!strFormat.LoadString(nIDS))
        return;   // missing format: the result is left as it was
    AfxFormatStrings(rString, strFormat, rglpsz, nString);
}

void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    // The single parameter serves as an array of one, so "%2" in such a format shows as '?'.
    AfxFormatStrings(rString, nIDS, &lpsz1, 1);
}

void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    LPCTSTR rglpsz[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, nIDS, rglpsz, 2);
}
