// Property exchange over an MSXML DOM document: sections as elements, values as attributes (compact
// mode) or child elements, lists as repeated elements; loading and saving of whole documents.
#include "common/QKVPropExchangeXMLNode.h"

#include "common/QKVSavingFile.h"

#include <mlang.h>

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CQKVPropExchangeXMLNode, CQKVPropExchange)

namespace
{
// The version-independent DOM document class of MSXML.
const CLSID kClsidDOMDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// Its free-threaded form, which any thread may use and release.
const CLSID kClsidFreeThreadedDOMDocument = {
    0x2933BF91, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// IXMLDOMDocument2, for parser properties (the import libraries here do not carry its identifier).
const IID kIidDOMDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Holds one interface reference.
template <class T> class CXmlPtr
{
public:
    CXmlPtr() : p(NULL) {}
    ~CXmlPtr() { Release(); }
    void Release()
    {
        if (p != NULL)
            p->Release();
        p = NULL;
    }
    T* Detach()
    {
        T* pResult = p;
        p = NULL;
        return pResult;
    }
    T** operator&() { Release(); return &p; }
    T* operator->() const { return p; }
    operator T*() const { return p; }

    T* p;

private:
    CXmlPtr(const CXmlPtr&) = delete;
    CXmlPtr& operator=(const CXmlPtr&) = delete;
};

// Holds one BSTR.
class CXmlBstr
{
public:
    CXmlBstr() : m_bstr(NULL) {}
    explicit CXmlBstr(LPCTSTR psz) : m_bstr(SysAllocString(psz ? psz : _T(""))) {}
    explicit CXmlBstr(const CString& str) : m_bstr(SysAllocStringLen(str, (UINT)str.GetLength())) {}
    ~CXmlBstr() { SysFreeString(m_bstr); }
    BSTR* operator&()
    {
        SysFreeString(m_bstr);
        m_bstr = NULL;
        return &m_bstr;
    }
    operator BSTR() const { return m_bstr; }
    BSTR Detach()
    {
        BSTR bstr = m_bstr;
        m_bstr = NULL;
        return bstr;
    }
    CString ToString() const { return m_bstr ? CString(m_bstr, (int)SysStringLen(m_bstr)) : CString(); }
    void Attach(BSTR bstr)
    {
        SysFreeString(m_bstr);
        m_bstr = bstr;
    }

private:
    BSTR m_bstr;
    CXmlBstr(const CXmlBstr&) = delete;
    CXmlBstr& operator=(const CXmlBstr&) = delete;
};

// The stored form of a text (backslash, line feed, carriage return and tab escaped as the exchange's
// text form has them, and the characters no document can hold as \uXXXX) in a new BSTR, NULL when it
// cannot be allocated.
BSTR EscapedBstr(LPCWSTR psz, int nLength)
{
    int nExtra = 0;
    for (int i = 0; i < nLength; i++)
    {
        const WCHAR ch = psz[i];
        if (ch >= 0x20 && ch < 0xD800 && ch != L'\\')
            continue;
        if (ch == L'\\' || ch == L'\n' || ch == L'\r' || ch == L'\t')
            nExtra++;
        else if (CQKVPropExchange::IsOutsideXml(psz, i, nLength))
            nExtra += 5;
    }
    BSTR bstr = SysAllocStringLen(NULL, (UINT)(nLength + nExtra));
    if (bstr == NULL || nLength == 0)
        return bstr;
    if (nExtra == 0)
    {
        memcpy(bstr, psz, nLength * sizeof(WCHAR));
        return bstr;
    }
    static const WCHAR s_szHex[] = L"0123456789ABCDEF";
    WCHAR* p = bstr;
    for (int i = 0; i < nLength; i++)
    {
        const WCHAR ch = psz[i];
        switch (ch)
        {
        case L'\\': *p++ = L'\\'; *p++ = L'\\'; break;
        case L'\n': *p++ = L'\\'; *p++ = L'n'; break;
        case L'\r': *p++ = L'\\'; *p++ = L'r'; break;
        case L'\t': *p++ = L'\\'; *p++ = L't'; break;
        default:
            if (CQKVPropExchange::IsOutsideXml(psz, i, nLength))
            {
                *p++ = L'\\';
                *p++ = L'u';
                for (int nShift = 12; nShift >= 0; nShift -= 4)
                    *p++ = s_szHex[(ch >> nShift) & 0xF];
            }
            else
            {
                *p++ = ch;
            }
            break;
        }
    }
    return bstr;
}

template <class T> void ReplaceRef(T*& pTarget, T* pSource)
{
    if (pSource != NULL)
        pSource->AddRef();
    if (pTarget != NULL)
        pTarget->Release();
    pTarget = pSource;
}

// ------------------------------------------------------------------------------------------------
// Indentation: one element per line, one tab per level, text content on its element's line.
// Whitespace runs of carriage returns, line feeds and tabs between tags are dropped first, so
// formatting twice gives the same text. Works on bytes (UTF-8 and ANSI files) and on UTF-16 units.

template <class T> bool IsLayoutSpace(T ch)
{
    return ch == T('\r') || ch == T('\n') || ch == T('\t');
}

template <class T> bool StartsWith(const std::basic_string<T>& s, size_t i, const char* pszLiteral)
{
    for (size_t k = 0; pszLiteral[k] != 0; k++)
    {
        if (i + k >= s.size() || s[i + k] != T(pszLiteral[k]))
            return false;
    }
    return true;
}

// The end (one past) of the markup construct starting with '<' at i.
template <class T> size_t FindTagEnd(const std::basic_string<T>& s, size_t i)
{
    const char* pszClose = NULL;
    if (StartsWith(s, i, "<!--"))
        pszClose = "-->";
    else if (StartsWith(s, i, "<![CDATA["))
        pszClose = "]]>";
    else if (StartsWith(s, i, "<?"))
        pszClose = "?>";
    if (pszClose != NULL)
    {
        for (size_t k = i + 2; k < s.size(); k++)
        {
            if (StartsWith(s, k, pszClose))
                return k + strlen(pszClose);
        }
        return s.size();
    }
    T chQuote = 0;
    for (size_t k = i + 1; k < s.size(); k++)
    {
        const T ch = s[k];
        if (chQuote != 0)
        {
            if (ch == chQuote)
                chQuote = 0;
        }
        else if (ch == T('"') || ch == T('\''))
            chQuote = ch;
        else if (ch == T('>'))
            return k + 1;
    }
    return s.size();
}

template <class T> void AppendLineBreak(std::basic_string<T>& out, int nDepth)
{
    if (out.empty())
        return;
    out += T('\r');
    out += T('\n');
    for (int i = 0; i < nDepth; i++)
        out += T('\t');
}

// Re-indents serialized XML for a readable file: one element per line, nested by depth. Text content is
// kept whole, so values read back exactly as written.
template <class T> std::basic_string<T> IndentMarkup(const std::basic_string<T>& in)
{
    enum Token { tokNone, tokOpen, tokOther };
    std::basic_string<T> out;
    out.reserve(in.size() + in.size() / 4);
    int nDepth = 0;
    Token lastTag = tokNone;
    size_t i = 0;
    while (i < in.size())
    {
        if (in[i] != T('<'))
        {
            size_t nEnd = in.find(T('<'), i);
            if (nEnd == std::basic_string<T>::npos)
                nEnd = in.size();
            size_t nKeep = nEnd - i;
            while (nKeep > 0 && IsLayoutSpace(in[i + nKeep - 1]))
                nKeep--;
            const bool bBeforeClosing = nEnd < in.size() && StartsWith(in, nEnd, "</");
            // Text content before a closing tag belongs to the element and stays whole.
            if (bBeforeClosing && nKeep > 0)
                out.append(in, i, nEnd - i);
            else
                out.append(in, i, nKeep);
            if (nKeep > 0)
                lastTag = tokNone;
            i = nEnd;
            continue;
        }

        const size_t nEnd = FindTagEnd(in, i);
        const size_t nTagLength = nEnd - i;
        if (StartsWith(in, i, "</"))
        {
            nDepth = nDepth > 0 ? nDepth - 1 : 0;
            // A closing tag right after a child's markup gets its own line; one right after its
            // own opening tag or after text stays on that line.
            if (lastTag == tokOther)
                AppendLineBreak(out, nDepth);
            out.append(in, i, nTagLength);
            lastTag = tokOther;
        }
        else
        {
            AppendLineBreak(out, nDepth);
            out.append(in, i, nTagLength);
            const bool bElement = !StartsWith(in, i, "<?") && !StartsWith(in, i, "<!");
            const bool bEmpty = nTagLength >= 2 && in[nEnd - 2] == T('/');
            if (bElement && !bEmpty)
            {
                nDepth++;
                lastTag = tokOpen;
            }
            else
            {
                lastTag = tokOther;
            }
        }
        i = nEnd;
    }
    while (!out.empty() && IsLayoutSpace(out.back()))
        out.pop_back();
    return out;
}

// The markup as a section's text is shown formatted: from the second character on, each element's
// opening tag gets a line of its own one tab deeper than the one before (the first at one tab), a
// closing tag right after another tag a line at its element's depth, and nothing of the text is
// removed. Declarations, comments and other constructs are no elements and stay where they are.
std::wstring FormatSectionMarkup(const std::wstring& in)
{
    std::wstring out;
    out.reserve(in.size() + in.size() / 4);
    int nDepth = 1;
    const auto breakLine = [&out, &nDepth]() {
        out += L"\r\n";
        out.append((size_t)std::max(nDepth, 0), L'\t');
    };
    size_t i = 0;
    while (i < in.size())
    {
        if (in[i] != L'<')
        {
            size_t nEnd = in.find(L'<', i);
            if (nEnd == std::wstring::npos)
                nEnd = in.size();
            out.append(in, i, nEnd - i);
            i = nEnd;
            continue;
        }
        const size_t nEnd = FindTagEnd(in, i);
        if (StartsWith(in, i, "</"))
        {
            nDepth--;
            if (i > 0 && in[i - 1] == L'>')
                breakLine();
        }
        else if (!StartsWith(in, i, "<?") && !StartsWith(in, i, "<!") && i > 0)
        {
            breakLine();
            nDepth++;
            if (nEnd - i >= 2 && in[nEnd - 2] == L'/')
                nDepth--;
        }
        out.append(in, i, nEnd - i);
        i = nEnd;
    }
    return out;
}

// The markup of a node as the document holds it. The engine's own text of a node lays an element whose
// children are all elements out one child per line, so whitespace in that text cannot be told from the
// document's; this text is put together from the engine's text of the node's leaves and of its opening
// tag. The document's own nodes each end their line, as the engine writes them.
void AppendNodeMarkup(IXMLDOMNode* pNode, std::wstring& out)
{
    DOMNodeType nType = NODE_INVALID;
    CXmlPtr<IXMLDOMNode> pChild;
    if (FAILED(pNode->get_nodeType(&nType)) || FAILED(pNode->get_firstChild(&pChild)))
        return;
    if (nType == NODE_DOCUMENT)
    {
        while (pChild.p != NULL)
        {
            AppendNodeMarkup(pChild, out);
            out += L"\r\n";
            CXmlPtr<IXMLDOMNode> pNext;
            if (FAILED(pChild->get_nextSibling(&pNext)))
                return;
            pChild.Release();
            pChild.p = pNext.Detach();
        }
        return;
    }
    if (nType == NODE_TEXT)
    {
        // The engine's text of a text node is not its data whole: blanks at its edges go. Line ends are
        // written as the engine writes them.
        CXmlPtr<IXMLDOMCharacterData> pText;
        CXmlBstr bstrData;
        if (FAILED(pNode->QueryInterface(IID_IXMLDOMCharacterData, (void**)&pText)) || pText.p == NULL ||
            FAILED(pText->get_data(&bstrData)))
            return;
        for (UINT i = 0; i < SysStringLen(bstrData); i++)
        {
            const WCHAR ch = bstrData[i];
            out += ch == L'&'    ? L"&amp;"
                   : ch == L'<'  ? L"&lt;"
                   : ch == L'>'  ? L"&gt;"
                   : ch == L'\n' ? L"\r\n"
                                 : std::wstring(1, ch);
        }
        return;
    }
    CXmlBstr bstrXml;
    if (FAILED(pNode->get_xml(&bstrXml)) || (BSTR)bstrXml == NULL)
        return;
    const std::wstring xml(bstrXml, SysStringLen(bstrXml));
    if (nType != NODE_ELEMENT || pChild.p == NULL)
    {
        out += xml;
        return;
    }
    out.append(xml, 0, FindTagEnd(xml, 0));
    while (pChild.p != NULL)
    {
        AppendNodeMarkup(pChild, out);
        CXmlPtr<IXMLDOMNode> pNext;
        if (FAILED(pChild->get_nextSibling(&pNext)))
            break;
        pChild.Release();
        pChild.p = pNext.Detach();
    }
    CXmlBstr bstrName;
    if (SUCCEEDED(pNode->get_nodeName(&bstrName)) && (BSTR)bstrName != NULL)
        out += L"</" + std::wstring(bstrName, SysStringLen(bstrName)) + L">";
}

// The markup without the line breaks and tabs between tags that the engine's text of a document has
// (one element per line), from nFrom on; what comes before is kept as it is, and text content whole.
template <class T> std::basic_string<T> CompactMarkup(const std::basic_string<T>& in, size_t nFrom)
{
    std::basic_string<T> out;
    out.reserve(in.size());
    out.assign(in, 0, nFrom);
    size_t i = nFrom;
    while (i < in.size())
    {
        size_t nEnd = in[i] == T('<') ? FindTagEnd(in, i) : in.find(T('<'), i);
        if (nEnd == std::basic_string<T>::npos)
            nEnd = in.size();
        bool bLayout = in[i] != T('<');
        for (size_t k = i; bLayout && k < nEnd; k++)
            bLayout = IsLayoutSpace(in[k]);
        if (!bLayout)
            out.append(in, i, nEnd - i);
        i = nEnd;
    }
    return out;
}

bool ReadWholeFile(LPCTSTR lpszFileName, std::string& data)
{
    HANDLE hFile = CreateFile(lpszFileName, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool bOk = GetFileSizeEx(hFile, &size) && size.HighPart == 0 && size.LowPart < 0x7FFFFFFF;
    if (bOk)
    {
        data.resize(size.LowPart);
        DWORD nRead = 0;
        bOk = size.LowPart == 0 || (ReadFile(hFile, &data[0], size.LowPart, &nRead, NULL) && nRead == size.LowPart);
    }
    CloseHandle(hFile);
    return bOk;
}

// Reads a file into a new byte array (an empty one when the file cannot be read, NULL only when no
// array can be made).
bool ReadWholeFileIntoArray(LPCTSTR lpszFileName, SAFEARRAY*& rpArray)
{
    rpArray = NULL;
    HANDLE hFile = CreateFile(lpszFileName, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    LARGE_INTEGER size;
    size.QuadPart = 0;
    bool bOk = hFile != INVALID_HANDLE_VALUE && GetFileSizeEx(hFile, &size) && size.HighPart == 0 && size.LowPart < 0x7FFFFFFF;
    rpArray = SafeArrayCreateVector(VT_UI1, 0, bOk ? size.LowPart : 0);
    void* pvData = NULL;
    if (rpArray == NULL || FAILED(SafeArrayAccessData(rpArray, &pvData)))
        bOk = false;
    else
    {
        DWORD nRead = 0;
        bOk = bOk && (size.LowPart == 0 || (ReadFile(hFile, pvData, size.LowPart, &nRead, NULL) && nRead == size.LowPart));
        SafeArrayUnaccessData(rpArray);
        if (!bOk)
        {
            SafeArrayDestroy(rpArray);
            rpArray = SafeArrayCreateVector(VT_UI1, 0, 0);
        }
    }
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    return bOk;
}

bool WriteWholeFile(LPCTSTR lpszFileName, const std::string& data)
{
    HANDLE hFile = CreateFile(lpszFileName, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD nWritten = 0;
    bool bOk = data.empty() || (WriteFile(hFile, data.data(), (DWORD)data.size(), &nWritten, NULL) && nWritten == data.size());
    bOk = FlushFileBuffers(hFile) && bOk;
    return CloseHandle(hFile) && bOk;
}

// Whether the bytes hold the ASCII text (letters compared without case when bIgnoreCase), one, two or
// four bytes a character: the single-byte, UTF-8, UTF-16 and UTF-32 forms of it.
bool HoldsAsciiText(const BYTE* pBytes, size_t nBytes, const char* pszText, bool bIgnoreCase)
{
    const size_t nText = strlen(pszText);
    const BYTE* pEnd = pBytes + nBytes;
    for (const BYTE* p = pBytes; (p = (const BYTE*)memchr(p, pszText[0], pEnd - p)) != NULL; p++)
    {
        for (size_t nStride : {1, 2, 4})
        {
            if ((size_t)(pEnd - p) < (nText - 1) * nStride + 1)
                continue;
            size_t k = 1;
            while (k < nText && (bIgnoreCase ? toupper(p[k * nStride]) : p[k * nStride]) == (BYTE)pszText[k])
                k++;
            if (k == nText)
                return true;
        }
    }
    return false;
}

// Whether the bytes hold a document type declaration, in any of the encodings the parser reads (one
// byte per character, UTF-16 and UTF-32 of either byte order). Documents with one are refused before
// they are parsed: a declaration may define entities that expand a few bytes into gigabytes, or
// that read other files.
bool HasDocumentType(const BYTE* pBytes, size_t nBytes)
{
    return HoldsAsciiText(pBytes, nBytes, "<!DOCTYPE", true);
}

// Whether a document of these bytes may hold a value named "Count" (a list of older data): any that
// spells it, and any whose markup is not spelt in ASCII at all.
bool MayHoldCount(const BYTE* pBytes, size_t nBytes)
{
    return HoldsAsciiText(pBytes, nBytes, "Count", false) || !HoldsAsciiText(pBytes, nBytes, "<", false);
}

HRESULT LastErrorResult()
{
    const DWORD dwError = GetLastError();
    return dwError != 0 ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
}

// The encoding a declaration's text names ("version=... encoding='...'"); UTF-8 when it names none.
CString DeclaredEncoding(const CString& strDeclaration)
{
    const int nKey = strDeclaration.Find(_T("encoding"));
    int i = nKey < 0 ? -1 : nKey + 8;
    while (i >= 0 && i < strDeclaration.GetLength() && _istspace(strDeclaration[i]))
        i++;
    if (i < 0 || i >= strDeclaration.GetLength() || strDeclaration[i] != _T('='))
        return _T("UTF-8");
    i++;
    while (i < strDeclaration.GetLength() && _istspace(strDeclaration[i]))
        i++;
    if (i >= strDeclaration.GetLength() || (strDeclaration[i] != _T('"') && strDeclaration[i] != _T('\'')))
        return _T("UTF-8");
    const int nClose = strDeclaration.Find(strDeclaration[i], i + 1);
    return nClose < 0 ? CString(_T("UTF-8")) : strDeclaration.Mid(i + 1, nClose - i - 1);
}

// The system's language service, which knows the code pages of the encoding names.
const CLSID kClsidMultiLanguage = {0x275C23E2, 0x3747, 0x11D0, {0x9F, 0xEA, 0x00, 0xAA, 0x00, 0x3F, 0x86, 0x46}};
const IID kIidMultiLanguage2 = {0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};
const UINT kCodePageUtf16 = 1200;

// The code page of an encoding name (kCodePageUtf16 for UTF-16); a failure for a name nobody knows.
HRESULT FindEncodingCodePage(const CString& strEncoding, UINT& rnCodePage)
{
    if (strEncoding.CompareNoCase(_T("UTF-8")) == 0)
    {
        rnCodePage = CP_UTF8;
        return S_OK;
    }
    if (strEncoding.CompareNoCase(_T("UTF-16")) == 0 || strEncoding.CompareNoCase(_T("UCS-2")) == 0)
    {
        rnCodePage = kCodePageUtf16;
        return S_OK;
    }
    CXmlPtr<IMultiLanguage2> pLanguages;
    HRESULT hr = CoCreateInstance(kClsidMultiLanguage, NULL, CLSCTX_INPROC_SERVER, kIidMultiLanguage2, (void**)&pLanguages);
    if (FAILED(hr) || pLanguages.p == NULL)
        return FAILED(hr) ? hr : E_FAIL;
    CXmlBstr bstrName(strEncoding);
    MIMECSETINFO info;
    memset(&info, 0, sizeof(info));
    hr = pLanguages->GetCharsetInfo(bstrName, &info);
    if (FAILED(hr))
        return hr;
    rnCodePage = info.uiInternetEncoding;
    return rnCodePage != 0 ? S_OK : E_FAIL;
}

// The markup as the bytes of a code page (UTF-16 with its byte-order mark). A character the code page
// lacks becomes a character reference, as the engine's own writer gives it.
HRESULT EncodeMarkup(const std::wstring& text, UINT nCodePage, std::string& rBytes)
{
    rBytes.clear();
    if (nCodePage == kCodePageUtf16)
    {
        rBytes.reserve(2 + text.size() * sizeof(WCHAR));
        rBytes.append("\xFF\xFE", 2);
        rBytes.append((const char*)text.data(), text.size() * sizeof(WCHAR));
        return S_OK;
    }
    if (text.empty())
        return S_OK;
    const int nUnits = (int)text.size();
    // Whether anything lacks is asked where the code page can answer it.
    DWORD dwFlags = nCodePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL bLacking = FALSE;
    BOOL* pbLacking = nCodePage == CP_UTF8 ? NULL : &bLacking;
    int nBytes = WideCharToMultiByte(nCodePage, dwFlags, text.data(), nUnits, NULL, 0, NULL, pbLacking);
    if (nBytes == 0 && GetLastError() == ERROR_INVALID_FLAGS)
    {
        dwFlags = 0;
        nBytes = WideCharToMultiByte(nCodePage, dwFlags, text.data(), nUnits, NULL, 0, NULL, pbLacking);
    }
    if (nBytes == 0 && GetLastError() == ERROR_INVALID_PARAMETER && pbLacking != NULL)
    {
        pbLacking = NULL;
        nBytes = WideCharToMultiByte(nCodePage, dwFlags, text.data(), nUnits, NULL, 0, NULL, NULL);
    }
    if (nBytes <= 0)
        return LastErrorResult();
    if (!bLacking)
    {
        rBytes.resize((size_t)nBytes);
        if (WideCharToMultiByte(nCodePage, dwFlags, text.data(), nUnits, &rBytes[0], nBytes, NULL, NULL) != nBytes)
            return LastErrorResult();
        return S_OK;
    }
    // Character by character: markup is ASCII, which every code page a declaration can name keeps as it is.
    rBytes.reserve((size_t)nBytes + 64);
    for (size_t i = 0; i < text.size();)
    {
        const WCHAR ch = text[i];
        if (ch < 0x80)
        {
            rBytes += (char)ch;
            i++;
            continue;
        }
        const int nChar = IS_HIGH_SURROGATE(ch) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]) ? 2 : 1;
        char szBytes[16];
        BOOL bCharLacking = FALSE;
        const int n =
            WideCharToMultiByte(nCodePage, dwFlags, &text[i], nChar, szBytes, (int)sizeof(szBytes), NULL, &bCharLacking);
        if (n > 0 && !bCharLacking)
        {
            rBytes.append(szBytes, (size_t)n);
        }
        else
        {
            const unsigned nCode = nChar == 2 ? 0x10000u + (((unsigned)ch - 0xD800u) << 10) + ((unsigned)text[i + 1] - 0xDC00u)
                                              : (unsigned)ch;
            char szReference[16];
            snprintf(szReference, sizeof(szReference), "&#%u;", nCode);
            rBytes += szReference;
        }
        i += (size_t)nChar;
    }
    return S_OK;
}
// UTF-8 markup as the bytes of another code page (EncodeMarkup).
HRESULT EncodeUtf8Markup(const std::string& text, UINT nCodePage, std::string& rBytes)
{
    std::wstring wide;
    if (!text.empty())
    {
        const int nUnits = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), NULL, 0);
        if (nUnits <= 0)
            return LastErrorResult();
        wide.resize((size_t)nUnits);
        MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), &wide[0], nUnits);
    }
    return EncodeMarkup(wide, nCodePage, rBytes);
}
} // namespace


// ------------------------------------------------------------------------------------------------

CQKVPropExchangeXMLNode::CQKVPropExchangeXMLNode(BOOL bLoading, IXMLDOMNode* pParent, LPCTSTR lpszSection)
    : m_pDocument(NULL), m_pParentNode(NULL), m_pSectionNode(NULL), m_pSectionElement(NULL),
      m_strSectionName(lpszSection ? lpszSection : _T("")), m_bCompactMode(TRUE),
      m_bFreeThreaded(FALSE), m_bDocumentFreeThreaded(FALSE), m_bAppendSection(FALSE), m_bFreshSection(FALSE),
      m_bAttributesRead(FALSE)
{
    m_bLoading = bLoading;
    if (pParent != NULL)
    {
        ReplaceRef(m_pParentNode, pParent);
        if (pParent->get_ownerDocument(&m_pDocument) != S_OK || m_pDocument == NULL)
        {
            if (m_pDocument != NULL)
                m_pDocument->Release();
            m_pDocument = NULL;
            pParent->QueryInterface(IID_IXMLDOMDocument, (void**)&m_pDocument);
        }
    }
}

CQKVPropExchangeXMLNode::~CQKVPropExchangeXMLNode()
{
    SetSectionNode(NULL);
    if (m_pParentNode != NULL)
        m_pParentNode->Release();
    if (m_pDocument != NULL)
        m_pDocument->Release();
}

BOOL CQKVPropExchangeXMLNode::CreateDocument()
{
    CXmlPtr<IXMLDOMDocument> pDocument;
    if (FAILED(CoCreateInstance(m_bFreeThreaded ? kClsidFreeThreadedDOMDocument : kClsidDOMDocument, NULL, CLSCTX_ALL,
                                IID_IXMLDOMDocument, (void**)&pDocument)) ||
        pDocument.p == NULL)
        return FALSE;
    pDocument->put_preserveWhiteSpace(VARIANT_TRUE);
    // Loads must be complete when load() returns.
    pDocument->put_async(VARIANT_FALSE);
    // Files come from outside: the parser fetches nothing a document names and validates against no
    // document type, and where it knows the property it refuses a document type while parsing, before
    // any entity is expanded. The scan of the bytes and the check after loading stay behind this.
    pDocument->put_resolveExternals(VARIANT_FALSE);
    pDocument->put_validateOnParse(VARIANT_FALSE);
    CXmlPtr<IXMLDOMDocument2> pDocument2;
    if (SUCCEEDED(pDocument->QueryInterface(kIidDOMDocument2, (void**)&pDocument2)) && pDocument2.p != NULL)
    {
        CXmlBstr bstrProperty(_T("ProhibitDTD"));
        VARIANT varTrue;
        VariantInit(&varTrue);
        varTrue.vt = VT_BOOL;
        varTrue.boolVal = VARIANT_TRUE;
        pDocument2->setProperty(bstrProperty, varTrue);
        // Queries are XPath (the lists checked after a load).
        CXmlBstr bstrLanguage(_T("SelectionLanguage")), bstrXPath(_T("XPath"));
        VARIANT varXPath;
        VariantInit(&varXPath);
        varXPath.vt = VT_BSTR;
        varXPath.bstrVal = bstrXPath;
        pDocument2->setProperty(bstrLanguage, varXPath);
    }
    ReplaceRef(m_pDocument, pDocument.p);
    m_bDocumentFreeThreaded = m_bFreeThreaded;
    return TRUE;
}

namespace
{
// The threads freeing documents let go of by ReleaseDocumentAside; the program waits for those still
// running when it ends, so that none is cut off inside the heap.
class CReleaseThreads
{
public:
    CReleaseThreads() { InitializeCriticalSection(&m_cs); }
    ~CReleaseThreads()
    {
        for (HANDLE hThread : m_arThreads)
        {
            WaitForSingleObject(hThread, INFINITE);
            CloseHandle(hThread);
        }
        DeleteCriticalSection(&m_cs);
    }

    // Releases pDocument (free-threaded) on a new thread; FALSE, with nothing released, when no thread
    // could be started.
    BOOL Release(IXMLDOMDocument* pDocument)
    {
        BOOL bStarted = FALSE;
        EnterCriticalSection(&m_cs);
        try
        {
            // Those already done are forgotten; room for the new one is made before it starts.
            size_t nKept = 0;
            for (HANDLE hOld : m_arThreads)
            {
                if (WaitForSingleObject(hOld, 0) == WAIT_OBJECT_0)
                    CloseHandle(hOld);
                else
                    m_arThreads[nKept++] = hOld;
            }
            m_arThreads.resize(nKept);
            m_arThreads.reserve(nKept + 1);
            // The engine's library stays loaded for the thread until it is done, whoever lets go of the
            // library meanwhile; the thread gives this hold back as it ends.
            HMODULE hEngine = NULL;
            if (GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, InEngine(pDocument), &hEngine))
            {
                HANDLE hThread = CreateThread(NULL, 0, &CReleaseThreads::Run, pDocument, 0, NULL);
                if (hThread != NULL)
                {
                    m_arThreads.push_back(hThread);
                    bStarted = TRUE;
                }
                else
                    FreeLibrary(hEngine);
            }
        }
        catch (const std::bad_alloc&)
        {
        }
        LeaveCriticalSection(&m_cs);
        return bStarted;
    }

private:
    // An address within the engine's library: the document's table of methods.
    static LPCTSTR InEngine(IXMLDOMDocument* pDocument)
    {
        return reinterpret_cast<LPCTSTR>(*reinterpret_cast<void**>(pDocument));
    }

    static DWORD WINAPI Run(LPVOID pvDocument)
    {
        IXMLDOMDocument* pDocument = (IXMLDOMDocument*)pvDocument;
        HMODULE hEngine = NULL;
        GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          InEngine(pDocument), &hEngine);
        const HRESULT hrInit = CoInitializeEx(NULL, COINIT_MULTITHREADED);
        pDocument->Release();
        if (SUCCEEDED(hrInit))
            CoUninitialize();
        if (hEngine != NULL)
            FreeLibraryAndExitThread(hEngine, 0);
        return 0;
    }

    CRITICAL_SECTION m_cs;
    std::vector<HANDLE> m_arThreads;
};
} // namespace

void CQKVPropExchangeXMLNode::ReleaseDocumentAside()
{
    SetSectionNode(NULL);
    if (m_pParentNode != NULL)
        m_pParentNode->Release();
    m_pParentNode = NULL;
    IXMLDOMDocument* pDocument = m_pDocument;
    m_pDocument = NULL;
    m_bPrepared = FALSE;
    if (pDocument == NULL)
        return;
    static CReleaseThreads s_threads;
    if (!m_bDocumentFreeThreaded || !s_threads.Release(pDocument))
        pDocument->Release();
    m_bDocumentFreeThreaded = FALSE;
}

void CQKVPropExchangeXMLNode::SetSectionNode(IXMLDOMNode* pNode)
{
    ReplaceRef(m_pSectionNode, pNode);
    if (m_pSectionElement != NULL)
        m_pSectionElement->Release();
    m_pSectionElement = NULL;
    if (pNode != NULL && FAILED(pNode->QueryInterface(IID_IXMLDOMElement, (void**)&m_pSectionElement)))
        m_pSectionElement = NULL;
    m_bFreshSection = FALSE;
    m_bAttributesRead = FALSE;
    m_arAttributes.clear();
    for (BSTR bstr : m_arOwned)
        SysFreeString(bstr);
    m_arOwned.clear();
    SysFreeString(m_bstrMarkup);
    m_bstrMarkup = NULL;
}

namespace
{
BOOL IsMarkupSpace(WCHAR ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\r';
}

// The character an entity or character reference at p (after its '&', up to pEnd) stands for, with the
// position after its ';'; FALSE for anything else. Above the basic plane a reference gives two units.
BOOL ReadReference(LPCWSTR& p, LPCWSTR pEnd, WCHAR* pUnits, int& rnUnits)
{
    LPCWSTR pSemicolon = p;
    while (pSemicolon < pEnd && *pSemicolon != L';' && pSemicolon - p < 12)
        pSemicolon++;
    if (pSemicolon >= pEnd || *pSemicolon != L';')
        return FALSE;
    const std::wstring strName(p, pSemicolon);
    static const struct
    {
        LPCWSTR pszName;
        WCHAR ch;
    } s_arNamed[] = {{L"lt", L'<'}, {L"gt", L'>'}, {L"amp", L'&'}, {L"quot", L'"'}, {L"apos", L'\''}};
    rnUnits = 1;
    for (const auto& named : s_arNamed)
    {
        if (strName == named.pszName)
        {
            pUnits[0] = named.ch;
            p = pSemicolon + 1;
            return TRUE;
        }
    }
    if (strName.size() < 2 || strName[0] != L'#')
        return FALSE;
    const BOOL bHex = strName[1] == L'x';
    size_t i = bHex ? 2 : 1;
    if (i >= strName.size())
        return FALSE;
    unsigned long nCode = 0;
    for (; i < strName.size(); i++)
    {
        const WCHAR ch = strName[i];
        int nDigit = ch >= L'0' && ch <= L'9' ? ch - L'0' : -1;
        if (bHex && nDigit < 0)
            nDigit = ch >= L'a' && ch <= L'f' ? ch - L'a' + 10 : ch >= L'A' && ch <= L'F' ? ch - L'A' + 10 : -1;
        if (nDigit < 0 || nCode > 0x10FFFF)
            return FALSE;
        nCode = nCode * (bHex ? 16 : 10) + nDigit;
    }
    if (nCode == 0 || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return FALSE;
    if (nCode >= 0x10000)
    {
        nCode -= 0x10000;
        pUnits[0] = (WCHAR)(0xD800 + (nCode >> 10));
        pUnits[1] = (WCHAR)(0xDC00 + (nCode & 0x3FF));
        rnUnits = 2;
    }
    else
        pUnits[0] = (WCHAR)nCode;
    p = pSemicolon + 1;
    return TRUE;
}
} // namespace

BOOL CQKVPropExchangeXMLNode::ReadAttributesFromMarkup()
{
    CXmlBstr bstrMarkup;
    if (m_pSectionNode == NULL || FAILED(m_pSectionNode->get_xml(&bstrMarkup)) || (BSTR)bstrMarkup == NULL)
        return FALSE;
    LPCWSTR p = bstrMarkup;
    LPCWSTR const pEnd = p + SysStringLen(bstrMarkup);
    // "<name", then name="text" pairs up to "/>" or ">".
    if (p >= pEnd || *p != L'<')
        return FALSE;
    while (p < pEnd && !IsMarkupSpace(*p) && *p != L'/' && *p != L'>')
        p++;
    std::vector<LOADED_ATTRIBUTE> arRead;
    arRead.reserve(std::count(p, pEnd, L'='));
    std::vector<BSTR> arUnescaped;
    auto Fail = [&arUnescaped]() {
        for (BSTR bstr : arUnescaped)
            SysFreeString(bstr);
        return FALSE;
    };
    for (;;)
    {
        while (p < pEnd && IsMarkupSpace(*p))
            p++;
        if (p >= pEnd)
            return Fail();
        if (*p == L'/' || *p == L'>')
            break;
        LPCWSTR pName = p;
        while (p < pEnd && *p != L'=' && !IsMarkupSpace(*p) && *p != L'/' && *p != L'>')
            p++;
        const int nNameLength = (int)(p - pName);
        while (p < pEnd && IsMarkupSpace(*p))
            p++;
        if (nNameLength == 0 || p >= pEnd || *p != L'=')
            return Fail();
        p++;
        while (p < pEnd && IsMarkupSpace(*p))
            p++;
        if (p >= pEnd || (*p != L'"' && *p != L'\''))
            return Fail();
        const WCHAR chQuote = *p++;
        LPCWSTR pText = p;
        BOOL bReferences = FALSE;
        while (p < pEnd && *p != chQuote)
        {
            if (*p == L'<')
                return Fail();
            bReferences = bReferences || *p == L'&';
            p++;
        }
        if (p >= pEnd)
            return Fail();
        LOADED_ATTRIBUTE attribute = {pName, nNameLength, pText, (int)(p - pText)};
        p++;
        if (bReferences)
        {
            // The text the engine gives for the attribute: its references stand for their characters.
            BSTR bstrText = SysAllocStringLen(NULL, (UINT)attribute.nTextLength);
            if (bstrText == NULL)
                return Fail();
            arUnescaped.push_back(bstrText);
            WCHAR* pOut = bstrText;
            for (LPCWSTR q = attribute.pszText; q < attribute.pszText + attribute.nTextLength;)
            {
                if (*q != L'&')
                {
                    *pOut++ = *q++;
                    continue;
                }
                q++;
                WCHAR arUnits[2];
                int nUnits = 0;
                if (!ReadReference(q, attribute.pszText + attribute.nTextLength, arUnits, nUnits))
                    return Fail();
                for (int u = 0; u < nUnits; u++)
                    *pOut++ = arUnits[u];
            }
            *pOut = 0;
            attribute.pszText = bstrText;
            attribute.nTextLength = (int)(pOut - bstrText);
        }
        arRead.push_back(attribute);
    }
    m_bstrMarkup = bstrMarkup.Detach();
    m_arOwned.insert(m_arOwned.end(), arUnescaped.begin(), arUnescaped.end());
    m_arAttributes.swap(arRead);
    return TRUE;
}

void CQKVPropExchangeXMLNode::ReadLoadedAttributes()
{
    m_bAttributesRead = TRUE;
    if (m_pSectionNode == NULL)
        return;
    // An element with children would give its whole subtree as markup.
    VARIANT_BOOL bChildren = VARIANT_TRUE;
    if (SUCCEEDED(m_pSectionNode->hasChildNodes(&bChildren)) && bChildren == VARIANT_FALSE &&
        ReadAttributesFromMarkup())
        return;
    // One walk over the attribute map costs less than a lookup per value asked for, most of which are
    // absent (values equal to their defaults are not written).
    CXmlPtr<IXMLDOMNamedNodeMap> pAttributes;
    if (FAILED(m_pSectionNode->get_attributes(&pAttributes)) || pAttributes.p == NULL)
        return;
    m_arAttributes.reserve(16);
    m_arOwned.reserve(32);
    for (;;)
    {
        CXmlPtr<IXMLDOMNode> pAttribute;
        if (pAttributes->nextNode(&pAttribute) != S_OK || pAttribute.p == NULL)
            break;
        CXmlBstr bstrName, bstrText;
        if (FAILED(pAttribute->get_nodeName(&bstrName)) || FAILED(pAttribute->get_text(&bstrText)))
            continue;
        if ((BSTR)bstrName == NULL)
            continue;
        LOADED_ATTRIBUTE attribute = {bstrName, (int)SysStringLen(bstrName), bstrText,
                                      (BSTR)bstrText != NULL ? (int)SysStringLen(bstrText) : 0};
        m_arOwned.push_back(bstrName.Detach());
        if ((BSTR)bstrText != NULL)
            m_arOwned.push_back(bstrText.Detach());
        m_arAttributes.push_back(attribute);
    }
}

// The text of the section's attribute pszName when loading, or FALSE when it has none. The attributes are
// read once per section into a list and looked up there.
BOOL CQKVPropExchangeXMLNode::FindLoadedAttributeText(LPCTSTR pszName, LPCWSTR& rpszText, int& rnLength)
{
    if (pszName == NULL)
        return FALSE;
    if (!m_bAttributesRead)
        ReadLoadedAttributes();
    const int nName = (int)wcslen(pszName);
    for (const LOADED_ATTRIBUTE& attribute : m_arAttributes)
    {
        if (attribute.nNameLength == nName && wmemcmp(attribute.pszName, pszName, nName) == 0)
        {
            rpszText = attribute.pszText;
            rnLength = attribute.nTextLength;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CQKVPropExchangeXMLNode::FindLoadedAttribute(LPCTSTR pszName, CString& rstrValue)
{
    LPCWSTR pszText = NULL;
    int nLength = 0;
    if (!FindLoadedAttributeText(pszName, pszText, nLength))
        return FALSE;
    rstrValue = CString(pszText, nLength);
    return TRUE;
}

void CQKVPropExchangeXMLNode::BindSectionNode(IXMLDOMNode* pNode)
{
    SetSectionNode(pNode);
    m_bAppendSection = FALSE;
    m_bPrepared = TRUE;
}

namespace
{
// Whether pNode is an element named strName ("*": any element).
bool IsElementNamed(IXMLDOMNode* pNode, const CString& strName)
{
    DOMNodeType eType = NODE_INVALID;
    if (FAILED(pNode->get_nodeType(&eType)) || eType != NODE_ELEMENT)
        return false;
    if (strName == _T("*"))
        return true;
    CXmlBstr bstrName;
    if (FAILED(pNode->get_nodeName(&bstrName)) || (BSTR)bstrName == NULL)
        return false;
    return SysStringLen(bstrName) == (UINT)strName.GetLength() && wcscmp(bstrName, strName) == 0;
}

// From pNode (included, the result of a call that answered hr) on along its siblings: the first
// element named strName.
IXMLDOMNode* FindElementFrom(HRESULT hr, IXMLDOMNode* pNode, const CString& strName)
{
    CXmlPtr<IXMLDOMNode> pCurrent;
    pCurrent.p = pNode;
    if (hr != S_OK)
        return NULL;
    while (pCurrent.p != NULL)
    {
        if (IsElementNamed(pCurrent, strName))
            return pCurrent.Detach();
        CXmlPtr<IXMLDOMNode> pNext;
        if (pCurrent->get_nextSibling(&pNext) != S_OK)
            pNext.Release();
        pCurrent.Release();
        pCurrent.p = pNext.Detach();
    }
    return NULL;
}
} // namespace

// Walking the children is much cheaper than a query, which the engine compiles and evaluates anew
// on every call; the result is the same first element of that name in document order.
IXMLDOMNode* CQKVPropExchangeXMLNode::FindChildElement(IXMLDOMNode* pParent, const CString& strName)
{
    if (pParent == NULL)
        return NULL;
    IXMLDOMNode* pFirst = NULL;
    const HRESULT hr = pParent->get_firstChild(&pFirst);
    return FindElementFrom(hr, pFirst, strName);
}

IXMLDOMNode* CQKVPropExchangeXMLNode::FindNextSiblingElement(IXMLDOMNode* pNode, const CString& strName)
{
    if (pNode == NULL)
        return NULL;
    IXMLDOMNode* pNext = NULL;
    const HRESULT hr = pNode->get_nextSibling(&pNext);
    return FindElementFrom(hr, pNext, strName);
}

// Prepares the exchange once, before the first property: makes the document and finds or creates this
// section's element. Returns FALSE when a child section has no parent to live in.
BOOL CQKVPropExchangeXMLNode::OnBeforeExchange()
{
    if (m_bPrepared)
        return m_pDocument != NULL && m_pParentNode != NULL && m_pSectionNode != NULL;
    m_bPrepared = TRUE;

    if (m_pDocument == NULL)
    {
        if (m_bChildSection || !CreateDocument())
            return FALSE;
    }
    if (m_pParentNode == NULL)
    {
        if (m_bChildSection)
            return FALSE;
        m_pDocument->QueryInterface(IID_IXMLDOMNode, (void**)&m_pParentNode);
        if (m_pParentNode == NULL)
            return FALSE;
    }

    if (m_pSectionNode == NULL)
    {
        CXmlPtr<IXMLDOMNode> pNode;
        if (!m_bAppendSection)
            pNode.p = FindChildElement(m_pParentNode, m_strSectionName);
        BOOL bCreated = FALSE;
        // Made when missing, also while loading: its values then take their defaults, and a root learns
        // the element mode of a document that does not name its mode.
        if (pNode.p == NULL)
        {
            CXmlPtr<IXMLDOMElement> pElement;
            CXmlBstr bstrName(m_strSectionName);
            if (FAILED(m_pDocument->createElement(bstrName, &pElement)) || pElement.p == NULL)
                return FALSE;
            // The element made stands for itself once appended: no second object is asked for.
            if (FAILED(m_pParentNode->appendChild(pElement, NULL)) ||
                FAILED(pElement->QueryInterface(IID_IXMLDOMNode, (void**)&pNode)) || pNode.p == NULL)
                return FALSE;
            bCreated = TRUE;
        }
        SetSectionNode(pNode);
        m_bFreshSection = bCreated;
        // A new element has no attributes to read back.
        m_bAttributesRead = bCreated;
        m_bAppendSection = FALSE;
    }

    if (!m_bChildSection)
        QKVExchangeBool(this, _T("CompactMode"), m_bCompactMode, FALSE);
    return TRUE;
}

// The node holding a property in a section: an attribute in compact mode, else a child element of that
// name. With bCreate a missing one is added (for saving). The caller owns the reference it answers.
IXMLDOMNode* CQKVPropExchangeXMLNode::FindPropertyNode(IXMLDOMNode* pSection, LPCTSTR pszName, BOOL bCreate)
{
    if (pSection == NULL)
        return NULL;
    CXmlBstr bstrName(pszName);
    CXmlPtr<IXMLDOMNode> pNode;
    if (m_bCompactMode)
    {
        CXmlPtr<IXMLDOMNamedNodeMap> pAttributes;
        if (FAILED(pSection->get_attributes(&pAttributes)) || pAttributes.p == NULL)
            return NULL;
        if (pAttributes->getNamedItem(bstrName, &pNode) == S_OK && pNode.p != NULL)
            return pNode.Detach();
        if (!bCreate || m_pDocument == NULL)
            return NULL;
        CXmlPtr<IXMLDOMAttribute> pAttribute;
        if (FAILED(m_pDocument->createAttribute(bstrName, &pAttribute)) || pAttribute.p == NULL)
            return NULL;
        pNode.Release();
        if (FAILED(pAttributes->setNamedItem(pAttribute, &pNode)))
            return NULL;
        return pNode.Detach();
    }

    pNode.p = FindChildElement(pSection, pszName);
    if (pNode.p != NULL)
        return pNode.Detach();
    if (!bCreate || m_pDocument == NULL)
        return NULL;
    CXmlPtr<IXMLDOMElement> pElement;
    if (FAILED(m_pDocument->createElement(bstrName, &pElement)) || pElement.p == NULL)
        return NULL;
    pNode.Release();
    if (FAILED(pSection->appendChild(pElement, &pNode)))
        return NULL;
    return pNode.Detach();
}

IXMLDOMNode* CQKVPropExchangeXMLNode::FindExistingSectionNode()
{
    if (m_bPrepared)
    {
        if (m_pSectionNode != NULL)
            m_pSectionNode->AddRef();
        return m_pSectionNode;
    }
    if (m_pParentNode == NULL || m_bAppendSection)
        return NULL;
    return FindChildElement(m_pParentNode, m_strSectionName);
}

void CQKVPropExchangeXMLNode::RemoveProperty(IXMLDOMNode* pSection, LPCTSTR pszName)
{
    if (pSection == m_pSectionNode && m_bFreshSection)
        return;   // a new element holds nothing stored before this exchange
    CXmlPtr<IXMLDOMNode> pNode;
    pNode.p = FindPropertyNode(pSection, pszName, FALSE);
    if (pNode.p == NULL)
        return;
    CXmlPtr<IXMLDOMNode> pRemoved;
    if (m_bCompactMode)
    {
        CXmlPtr<IXMLDOMNamedNodeMap> pAttributes;
        if (SUCCEEDED(pSection->get_attributes(&pAttributes)) && pAttributes.p != NULL)
        {
            CXmlBstr bstrName(pszName);
            pAttributes->removeNamedItem(bstrName, &pRemoved);
        }
    }
    else
    {
        pSection->removeChild(pNode, &pRemoved);
    }
}

// Stores or loads one property as a child element's text. A value equal to its default is left out, and
// an element of that name kept from an earlier save is removed so it does not read back instead;
// a missing element loads the default.
BOOL CQKVPropExchangeXMLNode::ExchangeProp(LPCTSTR pszPropName, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    if (pvProp == NULL)
        return FALSE;

    if (IsStoring())
    {
        if (!m_bUseDefaultOnSave)
            pvDefault = NULL;
        if (pvDefault != NULL && IsSamePropValue(vtProp, pvProp, pvDefault))
        {
            // Left out; a value of that name kept from an earlier save would otherwise read back in
            // place of the default. Storing a default never creates the section.
            if (!m_bEmptySection)
            {
                CXmlPtr<IXMLDOMNode> pSection;
                pSection.p = FindExistingSectionNode();
                if (pSection.p != NULL)
                    RemoveProperty(pSection, pszPropName);
            }
            return TRUE;
        }
        // The section is there before the value is converted, whether or not that succeeds.
        if (!OnBeforeExchange())
            return FALSE;
        // Every code, strings included, goes through the same text form as loading reads back; the
        // fixed forms and the texts are written straight into the value's BSTR.
        CXmlBstr bstrValue;
        TCHAR szFixed[kFixedPropTextMax + 1];
        const int nFixed = FormatFixedPropText(vtProp, pvProp, szFixed);
        if (nFixed >= 0)
        {
            bstrValue.Attach(SysAllocStringLen(szFixed, (UINT)nFixed));
        }
        else if (vtProp == VT_LPSTR)
        {
            const CString& str = *(const CString*)pvProp;
            bstrValue.Attach(EscapedBstr(str, str.GetLength()));
        }
        else if (vtProp == VT_BSTR)
        {
            const BSTR bstr = *(const BSTR*)pvProp;
            bstrValue.Attach(EscapedBstr(bstr, bstr != NULL ? (int)SysStringLen(bstr) : 0));
        }
        else
        {
            CString strValue;
            if (!ExchangePropStringHelper(strValue, vtProp, pvProp, pvDefault))
                return FALSE;
            // A variant's text is written as it is: one holding a character no document can hold is
            // refused rather than written into a document that could not be read again.
            LPCTSTR pszValue = strValue;
            for (int i = 0, nLength = strValue.GetLength(); i < nLength; i++)
                if ((pszValue[i] < 0x20 || pszValue[i] >= 0xD800) && IsOutsideXml(pszValue, i, nLength))
                    return FALSE;
            bstrValue.Attach(SysAllocStringLen(strValue, (UINT)strValue.GetLength()));
        }
        if ((BSTR)bstrValue == NULL)
            return FALSE;
        if (m_bCompactMode && m_pSectionElement != NULL)
        {
            // One call sets or replaces the attribute.
            CXmlBstr bstrName(pszPropName);
            VARIANT varValue;
            varValue.vt = VT_BSTR;
            varValue.bstrVal = bstrValue;
            return SUCCEEDED(m_pSectionElement->setAttribute(bstrName, varValue));
        }
        CXmlPtr<IXMLDOMNode> pNode;
        pNode.p = FindPropertyNode(m_pSectionNode, pszPropName, TRUE);
        if (pNode.p == NULL)
            return FALSE;
        return SUCCEEDED(pNode->put_text(bstrValue));
    }

    if (!m_bUseDefaultOnLoad)
        pvDefault = NULL;
    if (!OnBeforeExchange())
        return CopyPropValue(vtProp, pvProp, pvDefault);
    if (m_bCompactMode)
    {
        LPCWSTR pszText = NULL;
        int nLength = 0;
        if (!FindLoadedAttributeText(pszPropName, pszText, nLength))
            return CopyPropValue(vtProp, pvProp, pvDefault);
        // The text as read need not end where it does: the fixed forms, short, are read from a copy.
        WCHAR szFixed[kFixedPropTextMax + 1];
        CString strLong;
        LPCWSTR pszParse = pszText;
        if (pszText != NULL && nLength <= kFixedPropTextMax)
        {
            wmemcpy(szFixed, pszText, nLength);
            szFixed[nLength] = 0;
            pszParse = szFixed;
        }
        else if (pszText != NULL)
        {
            strLong.SetString(pszText, nLength);
            pszParse = strLong;
        }
        if (ParseFixedPropText(vtProp, pszParse, nLength, pvProp))
            return TRUE;
        if (vtProp == VT_LPSTR)
        {
            // As the general reading does it, straight into the string: a calendar file reads one for every
            // event's subject, where copies on the way took a heap block each.
            CString& strValue = *(CString*)pvProp;
            if (nLength > 0)
                strValue.SetString(pszText, nLength);
            else
                strValue.Empty();
            PreformatString(strValue, TRUE);
            return TRUE;
        }
        CString strValue(pszText, nLength);
        return LoadPropText(strValue, vtProp, pvProp, pvDefault);
    }
    CXmlPtr<IXMLDOMNode> pNode;
    pNode.p = FindPropertyNode(m_pSectionNode, pszPropName, FALSE);
    if (pNode.p == NULL)
        return CopyPropValue(vtProp, pvProp, pvDefault);
    CXmlBstr bstrText;
    if (FAILED(pNode->get_text(&bstrText)))
        return CopyPropValue(vtProp, pvProp, pvDefault);
    CString strValue = bstrText.ToString();
    return LoadPropText(strValue, vtProp, pvProp, pvDefault);
}

// A BSTR, which the base's text form leaves out, comes back as the escaped text it was stored as.
BOOL CQKVPropExchangeXMLNode::LoadPropText(CString& strValue, VARTYPE vtProp, void* pvProp, const void* pvDefault)
{
    if (vtProp != VT_BSTR)
        return ExchangePropStringHelper(strValue, vtProp, pvProp, pvDefault);
    PreformatString(strValue, TRUE);
    CXmlBstr bstrValue(strValue);
    BSTR bstr = bstrValue;
    return bstr != NULL && CopyPropValue(VT_BSTR, pvProp, &bstr);
}

CQKVPropExchange* CQKVPropExchangeXMLNode::GetSection(LPCTSTR pszSection)
{
    OnBeforeExchange();
    m_bSectionsAsked = TRUE;
    // The child shares this section's document; handing it over spares asking the node for it.
    CQKVPropExchangeXMLNode* pSection = new CQKVPropExchangeXMLNode(m_bLoading, NULL, pszSection);
    ReplaceRef(pSection->m_pParentNode, m_pSectionNode);
    if (m_pSectionNode != NULL)
        ReplaceRef(pSection->m_pDocument, m_pDocument);
    pSection->InitSection(this);
    pSection->m_bCompactMode = m_bCompactMode;
    if (m_bEncodingSet)
        pSection->SetEncoding(m_strEncoding);
    return pSection;
}

void CQKVPropExchangeXMLNode::EmptySection()
{
    m_bEmptySection = TRUE;
    // An element that is not there yet need not be made only to be removed again.
    CXmlPtr<IXMLDOMNode> pSection;
    pSection.p = FindExistingSectionNode();
    if (pSection.p == NULL && !m_bPrepared)
    {
        // Nothing to remove; a root exchange still gets its document now, as preparing gives it.
        if (!m_bChildSection && m_pDocument == NULL)
            CreateDocument();
        m_bAppendSection = TRUE;
        return;
    }
    if (pSection.p == NULL || m_pParentNode == NULL)
        return;
    CXmlPtr<IXMLDOMNode> pRemoved;
    m_pParentNode->removeChild(pSection, &pRemoved);
    SetSectionNode(NULL);
    m_bPrepared = FALSE;
    m_bAppendSection = TRUE;
}

BOOL CQKVPropExchangeXMLNode::IsAllowDefaultValues()
{
    return TRUE;
}

BOOL CQKVPropExchangeXMLNode::IsAllowBlobValues()
{
    return FALSE;
}

CQKVPropExchangeEnumerator* CQKVPropExchangeXMLNode::GetEnumerator(LPCTSTR pszSection)
{
    return new CXMLEnumerator(this, pszSection);
}

BOOL CQKVPropExchangeXMLNode::IsPropertyExists(LPCTSTR pszName)
{
    if (!OnBeforeExchange())
        return FALSE;
    CString strValue;
    if (IsLoading() && m_bCompactMode)
        return FindLoadedAttribute(pszName, strValue);
    CXmlPtr<IXMLDOMNode> pNode;
    pNode.p = FindPropertyNode(m_pSectionNode, pszName, FALSE);
    return pNode.p != NULL;
}

// ------------------------------------------------------------------------------------------------
// Documents

void CQKVPropExchangeXMLNode::BindLoadedDocument()
{
    if (m_pParentNode != NULL)
        m_pParentNode->Release();
    m_pParentNode = NULL;
    m_pDocument->QueryInterface(IID_IXMLDOMNode, (void**)&m_pParentNode);
    SetSectionNode(NULL);
    m_bAppendSection = FALSE;
    m_bPrepared = FALSE;
}

// Loads settings from an XML file, read whole into memory first. A failed load leaves an empty document,
// and documents with a document type are refused.
BOOL CQKVPropExchangeXMLNode::LoadFromFile(LPCTSTR lpszFileName)
{
    m_strLoadError.Empty();
    if (lpszFileName == NULL)
        return FALSE;
    const DWORD dwAttributes = GetFileAttributes(lpszFileName);
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    if (m_pDocument == NULL && !CreateDocument())
        return FALSE;

    // The file's bytes are handed over whole: the engine's own file reading grows its buffer piece
    // by piece and takes many times longer on large files. The declaration still decides the encoding.
    // An unreadable file is loaded as no bytes, which fails and empties the document like any failed load.
    SAFEARRAY* pArray = NULL;
    bool bRead = ReadWholeFileIntoArray(lpszFileName, pArray);
    if (pArray == NULL)
        return FALSE;
    void* pvData = NULL;
    bool bMayHoldCount = false;
    if (bRead && SUCCEEDED(SafeArrayAccessData(pArray, &pvData)))
    {
        const bool bTyped = HasDocumentType((const BYTE*)pvData, pArray->rgsabound[0].cElements);
        bMayHoldCount = MayHoldCount((const BYTE*)pvData, pArray->rgsabound[0].cElements);
        SafeArrayUnaccessData(pArray);
        if (bTyped)
        {
            // Loaded as no bytes instead, which fails and empties the document.
            SafeArrayDestroy(pArray);
            pArray = SafeArrayCreateVector(VT_UI1, 0, 0);
            bRead = false;
            if (pArray == NULL)
                return FALSE;
        }
    }

    VARIANT varSource;
    VariantInit(&varSource);
    varSource.vt = VT_ARRAY | VT_UI1;
    varSource.parray = pArray;
    VARIANT_BOOL bSuccess = VARIANT_FALSE;
    const HRESULT hr = m_pDocument->load(varSource, &bSuccess);
    VariantClear(&varSource);
    // A failed load leaves the document empty: the old section element is gone with it.
    BindLoadedDocument();
    return bRead && SUCCEEDED(hr) && bSuccess == VARIANT_TRUE && !RefuseLoadedDocument(bMayHoldCount);
}

BOOL CQKVPropExchangeXMLNode::LoadFromString(LPCTSTR lpszXml)
{
    m_strLoadError.Empty();
    if (lpszXml == NULL)
        return FALSE;
    if (m_pDocument == NULL && !CreateDocument())
        return FALSE;
    // The text is already characters: it is parsed as such, whatever encoding its declaration names.
    // A document type is refused before parsing (HasDocumentType): the text is loaded as nothing.
    const size_t nLength = wcslen(lpszXml);
    CXmlBstr bstrXml(HasDocumentType((const BYTE*)lpszXml, nLength * sizeof(WCHAR)) ? _T("") : lpszXml);
    VARIANT_BOOL bSuccess = VARIANT_FALSE;
    const HRESULT hr = m_pDocument->loadXML(bstrXml, &bSuccess);
    BindLoadedDocument();
    return SUCCEEDED(hr) && bSuccess == VARIANT_TRUE && !RefuseLoadedDocument(wcsstr(lpszXml, L"Count") != NULL);
}

BOOL CQKVPropExchangeXMLNode::RefuseLoadedDocument(BOOL bMayHoldCount)
{
    // Whatever encoding slipped past the check of the bytes, a loaded document type is refused too.
    CXmlPtr<IXMLDOMDocumentType> pType;
    const BOOL bTyped = m_pDocument->get_doctype(&pType) == S_OK && pType.p != NULL;
    CString strList;
    if (!bTyped && !(bMayHoldCount && FindImplausibleList(strList)))
        return FALSE;
    CXmlBstr bstrNothing(_T(""));
    VARIANT_BOOL bSuccess = VARIANT_FALSE;
    m_pDocument->loadXML(bstrNothing, &bSuccess);
    BindLoadedDocument();
    if (!bTyped)
        m_strLoadError.Format(_T("The list of \"%s\" items claims far more items than the document holds, ")
                              _T("or holds them in two forms."),
                              (LPCTSTR)strList);
    return TRUE;
}

namespace
{
// Splits an element name of the form numbered items have, a name and a number written as the
// enumerator writes it ("Event7", never "Event07"), into the two; FALSE for any other name.
bool SplitNumberedName(BSTR bstrName, std::wstring& rstrItemName, DWORD& rnIndex)
{
    const UINT nLength = SysStringLen(bstrName);
    UINT nDigits = 0;
    while (nDigits < nLength && bstrName[nLength - 1 - nDigits] >= L'0' && bstrName[nLength - 1 - nDigits] <= L'9')
        nDigits++;
    const WCHAR* pDigits = bstrName + nLength - nDigits;
    if (nDigits == 0 || nDigits == nLength || nDigits > 10 || (pDigits[0] == L'0' && nDigits > 1))
        return false;
    ULONGLONG nIndex = 0;
    for (UINT i = 0; i < nDigits; i++)
        nIndex = nIndex * 10 + (ULONGLONG)(pDigits[i] - L'0');
    if (nIndex > 0xFFFFFFFFull)
        return false;
    rstrItemName.assign(bstrName, nLength - nDigits);
    rnIndex = (DWORD)nIndex;
    return true;
}

// A stored count as reading it gives it.
DWORD ParseCount(BSTR bstrText)
{
    long nCount = 0;
    CQKVPropExchange::ParseFixedPropText(VT_I4, bstrText, bstrText != NULL ? (int)SysStringLen(bstrText) : 0, &nCount);
    return (DWORD)nCount;
}
} // namespace

// The lists of older data are the elements holding a count (an attribute in compact mode, an element
// otherwise). Reading one walks every index up to the last item below its count, so each must hold
// its items in one form, with few absent among them (CQKVPropExchangeEnumerator::IsPlausibleLength).
// The enumerator refuses such a list too, but only part-way through a reading: found here, every
// reader sees the document refused at its load, before any value is read.
BOOL CQKVPropExchangeXMLNode::FindImplausibleList(CString& rstrList)
{
    CXmlPtr<IXMLDOMNodeList> pLists;
    CXmlBstr bstrQuery(_T("//@Count/.. | //Count/.."));
    if (FAILED(m_pDocument->selectNodes(bstrQuery, &pLists)) || pLists.p == NULL)
        return FALSE;
    const CString strAny(_T("*")), strCount(_T("Count"));
    for (;;)
    {
        CXmlPtr<IXMLDOMNode> pList;
        if (pLists->nextNode(&pList) != S_OK || pList.p == NULL)
            return FALSE;
        std::vector<DWORD> arCounts;
        CXmlPtr<IXMLDOMNamedNodeMap> pAttributes;
        CXmlPtr<IXMLDOMNode> pCountNode;
        CXmlBstr bstrCountName(strCount);
        if (SUCCEEDED(pList->get_attributes(&pAttributes)) && pAttributes.p != NULL &&
            pAttributes->getNamedItem(bstrCountName, &pCountNode) == S_OK && pCountNode.p != NULL)
        {
            CXmlBstr bstrText;
            if (SUCCEEDED(pCountNode->get_text(&bstrText)))
                arCounts.push_back(ParseCount(bstrText));
        }
        pCountNode.Release();
        pCountNode.p = FindChildElement(pList, strCount);
        if (pCountNode.p != NULL)
        {
            CXmlBstr bstrText;
            if (SUCCEEDED(pCountNode->get_text(&bstrText)))
                arCounts.push_back(ParseCount(bstrText));
        }

        std::map<std::wstring, std::vector<DWORD>> mapNumbered;
        std::set<std::wstring> setOthers;
        for (CXmlPtr<IXMLDOMNode> pNode;;)
        {
            IXMLDOMNode* pNext =
                pNode.p == NULL ? FindChildElement(pList, strAny) : FindNextSiblingElement(pNode, strAny);
            pNode.Release();
            pNode.p = pNext;
            if (pNode.p == NULL)
                break;
            CXmlBstr bstrName;
            if (FAILED(pNode->get_nodeName(&bstrName)) || (BSTR)bstrName == NULL)
                continue;
            std::wstring strItemName;
            DWORD nIndex = 0;
            if (SplitNumberedName(bstrName, strItemName, nIndex))
                mapNumbered[strItemName].push_back(nIndex);
            else
                setOthers.insert(std::wstring(bstrName, SysStringLen(bstrName)));
        }

        for (auto& numbered : mapNumbered)
        {
            rstrList = CString(numbered.first.c_str(), (int)numbered.first.size());
            if (setOthers.count(numbered.first) != 0)
                return TRUE;
            std::vector<DWORD>& arIndexes = numbered.second;
            std::sort(arIndexes.begin(), arIndexes.end());
            arIndexes.erase(std::unique(arIndexes.begin(), arIndexes.end()), arIndexes.end());
            for (DWORD nCount : arCounts)
            {
                const size_t nPresent =
                    std::lower_bound(arIndexes.begin(), arIndexes.end(), nCount) - arIndexes.begin();
                const DWORD nLength = nPresent == 0 ? 0 : arIndexes[nPresent - 1] + 1;
                if (!CQKVPropExchangeEnumerator::IsPlausibleLength(nLength, nPresent))
                    return TRUE;
            }
        }
    }
}

// Writes the document to a file: the XML declaration first, then the markup, optionally indented, in the
// encoding the declaration names. The file is written as "<name>.saving" beside the target, which it then
// replaces (keeping the replaced file as the backup when one is named), so a failed save never leaves a
// truncated settings file.
//
// The engine writes the document without a declaration (in UTF-8), and the file is made from those bytes
// here: the engine keeps every document it saved under a declaration that names an encoding alive to the
// end of the process (some megabytes for each save of a calendar), whoever releases it. A declaration the
// document holds is taken out for the save and put back. (The engine's text of a document, get_xml,
// frees it too, but takes time that grows with the square of the document's size.)
HRESULT CQKVPropExchangeXMLNode::SaveToFile(LPCTSTR lpszFileName, BOOL bFormatted, LPCTSTR lpszBackupFile)
{
    if (lpszFileName == NULL || *lpszFileName == 0)
        return E_INVALIDARG;
    if (!OnBeforeExchange())
        return E_FAIL;

    // The document goes to a new file beside the target, which it replaces only once complete.
    CString strFullPath;
    LPTSTR pszFilePart = NULL;
    DWORD nLength = GetFullPathName(lpszFileName, MAX_PATH, strFullPath.GetBuffer(MAX_PATH + 1), &pszFilePart);
    strFullPath.ReleaseBuffer(nLength <= MAX_PATH ? (int)nLength : 0);
    if (nLength == 0 || nLength > MAX_PATH)
        return nLength == 0 ? LastErrorResult() : HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    const CString strSaving = QKVGetSavingFileName(strFullPath);

    // A declaration the document holds is kept, and names the file's encoding; otherwise one naming the
    // exchange's encoding. The engine writes the document without it (see above), in UTF-8.
    CString strDeclaration;
    CString strEncoding = GetEncoding();
    strDeclaration.Format(_T("version=\"1.0\" encoding=\"%s\""), (LPCTSTR)strEncoding);
    CXmlPtr<IXMLDOMNode> pDeclaration;
    {
        CXmlPtr<IXMLDOMNode> pFirst;
        CXmlBstr bstrName, bstrData;
        if (m_pDocument->get_firstChild(&pFirst) == S_OK && pFirst.p != NULL &&
            SUCCEEDED(pFirst->get_nodeName(&bstrName)) && bstrName.ToString() == _T("xml") &&
            SUCCEEDED(pFirst->get_text(&bstrData)))
        {
            strDeclaration = bstrData.ToString();
            strEncoding = DeclaredEncoding(strDeclaration);
            CXmlPtr<IXMLDOMNode> pRemoved;
            if (FAILED(m_pDocument->removeChild(pFirst, &pRemoved)))
                return E_FAIL;
            pDeclaration.p = pFirst.Detach();
        }
    }
    UINT nCodePage = 0;
    HRESULT hr = FindEncodingCodePage(strEncoding, nCodePage);
    VARIANT varTarget;
    VariantInit(&varTarget);
    varTarget.vt = VT_BSTR;
    varTarget.bstrVal = SysAllocString(strSaving);
    if (SUCCEEDED(hr))
        hr = varTarget.bstrVal != NULL ? m_pDocument->save(varTarget) : E_OUTOFMEMORY;
    VariantClear(&varTarget);
    if (pDeclaration.p != NULL)
    {
        // Back in its place, before whatever comes first now.
        CXmlPtr<IXMLDOMNode> pFirst, pInserted;
        VARIANT varBefore;
        VariantInit(&varBefore);
        if (m_pDocument->get_firstChild(&pFirst) == S_OK && pFirst.p != NULL)
        {
            varBefore.vt = VT_UNKNOWN;
            varBefore.punkVal = pFirst.p;
        }
        m_pDocument->insertBefore(pDeclaration, varBefore, &pInserted);
    }

    // The declaration, then the document's markup after one the engine may have written itself.
    std::string bytes;
    if (SUCCEEDED(hr) && !ReadWholeFile(strSaving, bytes))
        hr = LastErrorResult();
    if (SUCCEEDED(hr))
    {
        size_t nBody = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        if (bytes.compare(nBody, 5, "<?xml") == 0)
        {
            const size_t nClose = bytes.find("?>", nBody);
            nBody = nClose != std::string::npos ? nClose + 2 : bytes.size();
        }
        CStringA strOpening;
        strOpening = CStringA("<?xml ") + CStringA(strDeclaration) + "?>\r\n";
        std::string text;
        text.reserve((size_t)strOpening.GetLength() + bytes.size() - nBody + 2);
        text.assign((LPCSTR)strOpening, (size_t)strOpening.GetLength());
        text.append(bytes, nBody, std::string::npos);
        std::string().swap(bytes);
        // Indented, or the declaration on a line of its own and the rest as the document holds it.
        text = bFormatted ? IndentMarkup(text) : CompactMarkup(text, (size_t)strOpening.GetLength());
        text += "\r\n";
        if (nCodePage == CP_UTF8)
            bytes.swap(text);
        else
            hr = EncodeUtf8Markup(text, nCodePage, bytes);
    }
    if (SUCCEEDED(hr) && (!WriteWholeFile(strSaving, bytes) || !QKVPutSavingFileInPlace(strSaving, strFullPath, lpszBackupFile)))
        hr = LastErrorResult();
    if (FAILED(hr))
        DeleteFile(strSaving);
    return hr;
}

CString CQKVPropExchangeXMLNode::GetXML(BOOL bFormatted)
{
    if (!OnBeforeExchange())
        return CString();
    CXmlBstr bstrXml;
    if (bFormatted)
    {
        CXmlPtr<IXMLDOMNode> pDocumentNode;
        IXMLDOMNode* pNode = m_pSectionNode;
        if (!m_bChildSection)
        {
            if (FAILED(m_pDocument->QueryInterface(IID_IXMLDOMNode, (void**)&pDocumentNode)) || pDocumentNode.p == NULL)
                return CString();
            pNode = pDocumentNode;
        }
        std::wstring markup;
        AppendNodeMarkup(pNode, markup);
        const std::wstring result = FormatSectionMarkup(markup);
        return CString(result.c_str(), (int)result.size());
    }
    HRESULT hr = m_bChildSection ? m_pSectionNode->get_xml(&bstrXml) : m_pDocument->get_xml(&bstrXml);
    if (FAILED(hr))
        return CString();
    return bstrXml.ToString();
}

// ------------------------------------------------------------------------------------------------
// Enumerator of repeated item elements

CQKVPropExchangeXMLNode::CXMLEnumerator::CXMLEnumerator(CQKVPropExchangeXMLNode* pContainer, LPCTSTR pszSection)
    : CQKVPropExchangeEnumerator(pContainer, pszSection), m_pCurrentNode(NULL), m_bNumbered(FALSE), m_nNextNumbered(0)
{
}

CQKVPropExchangeXMLNode::CXMLEnumerator::~CXMLEnumerator()
{
    if (m_pCurrentNode != NULL)
        m_pCurrentNode->Release();
    ReleaseNumberedItems();
}

void CQKVPropExchangeXMLNode::CXMLEnumerator::ReleaseNumberedItems()
{
    for (auto& item : m_arNumbered)
        item.second->Release();
    m_arNumbered.clear();
    m_nNextNumbered = 0;
}

POSITION CQKVPropExchangeXMLNode::CXMLEnumerator::GetPosition(DWORD dwCount, BOOL /*bUseCountOperations*/)
{
    m_nCount = dwCount;
    CQKVPropExchangeXMLNode* pContainer = (CQKVPropExchangeXMLNode*)m_pContainer;
    if (pContainer == NULL)
        return NULL;
    if (pContainer->IsStoring())
        return (POSITION)(DWORD_PTR)1;

    if (!pContainer->OnBeforeExchange())
        return NULL;
    if (m_pCurrentNode != NULL)
        m_pCurrentNode->Release();
    m_pCurrentNode = NULL;
    ReleaseNumberedItems();
    m_bNumbered = FALSE;
    // An element made for the reading holds no items, unless sections were made in it since.
    if (pContainer->m_bFreshSection && !pContainer->m_bSectionsAsked)
        return NULL;
    // The items are the section's child elements of that name, in document order.
    m_strItemName = m_strSectionName.IsEmpty() ? CString(_T("*")) : m_strSectionName;
    m_pCurrentNode = FindChildElement(pContainer->m_pSectionNode, m_strItemName);
    if (m_strSectionName.IsEmpty() || !pContainer->IsPropertyExists(_T("Count")))
        return m_pCurrentNode != NULL ? (POSITION)(DWORD_PTR)1 : NULL;

    // A count marks the numbered form. Where repeated items are there as well, those are read: a
    // count added to a list of repeated items must not hide them, and a list written in both
    // forms is damage.
    const BOOL bNumberedThere = FindNumberedItems();
    if (m_pCurrentNode != NULL)
    {
        if (bNumberedThere)
            CQKVPropExchangeEnumerator::ThrowImplausibleList(m_strSectionName);
        ReleaseNumberedItems();
        return (POSITION)(DWORD_PTR)1;
    }
    m_bNumbered = TRUE;
    return m_nCount != 0 ? (POSITION)(DWORD_PTR)1 : NULL;
}

// One pass over the section finds the numbered items; the count stored is believed up to the last
// of them below it, and only while the absent ones among them are few (IsPlausibleLength).
BOOL CQKVPropExchangeXMLNode::CXMLEnumerator::FindNumberedItems()
{
    CQKVPropExchangeXMLNode* pContainer = (CQKVPropExchangeXMLNode*)m_pContainer;
    const DWORD nStoredCount = pContainer->ReadCount();
    BOOL bAny = FALSE;
    const CString strAny(_T("*"));
    for (CXmlPtr<IXMLDOMNode> pNode;;)
    {
        IXMLDOMNode* pNext = pNode.p == NULL ? FindChildElement(pContainer->m_pSectionNode, strAny)
                                             : FindNextSiblingElement(pNode, strAny);
        pNode.Release();
        pNode.p = pNext;
        if (pNode.p == NULL)
            break;
        CXmlBstr bstrName;
        DWORD nIndex = 0;
        if (FAILED(pNode->get_nodeName(&bstrName)) || (BSTR)bstrName == NULL ||
            !ParseItemName(bstrName, m_strSectionName, FALSE, nIndex))
            continue;
        bAny = TRUE;
        if (nIndex >= nStoredCount)
            continue;
        pNode->AddRef();
        m_arNumbered.emplace_back(nIndex, pNode.p);
    }
    // By index; of two elements of one name the first in the document is the item, as looking the
    // name up finds it.
    std::stable_sort(m_arNumbered.begin(), m_arNumbered.end(),
                     [](const CNumberedItem& a, const CNumberedItem& b) { return a.first < b.first; });
    auto itEnd = std::unique(m_arNumbered.begin(), m_arNumbered.end(),
                             [](const CNumberedItem& a, const CNumberedItem& b) { return a.first == b.first; });
    for (auto it = itEnd; it != m_arNumbered.end(); ++it)
        it->second->Release();
    m_arNumbered.erase(itEnd, m_arNumbered.end());

    m_nCount = m_arNumbered.empty() ? 0 : m_arNumbered.back().first + 1;
    if (!IsPlausibleLength(m_nCount, m_arNumbered.size()))
        ThrowImplausibleList(m_strSectionName);
    return bAny;
}

// Steps to the next section of an enumeration: when loading, the next element of the section's name
// (or the next numbered item, there or not); when storing, a new element appended for it.
CQKVPropExchange* CQKVPropExchangeXMLNode::CXMLEnumerator::GetNext(POSITION& pos)
{
    const DWORD_PTR nIndex = (DWORD_PTR)pos;
    CQKVPropExchangeXMLNode* pContainer = (CQKVPropExchangeXMLNode*)m_pContainer;
    if (nIndex == 0 || pContainer == NULL)
    {
        pos = NULL;
        return NULL;
    }

    if (pContainer->IsLoading() && m_bNumbered)
    {
        if (nIndex > m_nCount)
        {
            pos = NULL;
            return NULL;
        }
        const DWORD nItem = (DWORD)(nIndex - 1);
        CString strName;
        strName.Format(_T("%s%u"), (LPCTSTR)m_strSectionName, nItem);
        CQKVPropExchangeXMLNode* pSection = (CQKVPropExchangeXMLNode*)pContainer->GetSection(strName);
        // An item that is not there has no element: its values are the defaults.
        IXMLDOMNode* pNode = NULL;
        if (m_nNextNumbered < m_arNumbered.size() && m_arNumbered[m_nNextNumbered].first == nItem)
            pNode = m_arNumbered[m_nNextNumbered++].second;
        pSection->BindSectionNode(pNode);
        pos = nIndex + 1 > m_nCount ? NULL : (POSITION)(nIndex + 1);
        return pSection;
    }

    if (pContainer->IsLoading())
    {
        if (m_pCurrentNode == NULL)
        {
            pos = NULL;
            return NULL;
        }
        CString strAnyName;
        if (m_strSectionName.IsEmpty())
        {
            CXmlBstr bstrName;
            m_pCurrentNode->get_nodeName(&bstrName);
            strAnyName = bstrName.ToString();
        }
        CQKVPropExchangeXMLNode* pSection = (CQKVPropExchangeXMLNode*)pContainer->GetSection(
            m_strSectionName.IsEmpty() ? (LPCTSTR)strAnyName : (LPCTSTR)m_strSectionName);
        pSection->BindSectionNode(m_pCurrentNode);
        IXMLDOMNode* pNext = FindNextSiblingElement(m_pCurrentNode, m_strItemName);
        m_pCurrentNode->Release();
        m_pCurrentNode = pNext;
        pos = pNext != NULL ? (POSITION)(nIndex + 1) : NULL;
        return pSection;
    }

    CQKVPropExchangeXMLNode* pSection = (CQKVPropExchangeXMLNode*)pContainer->GetSection(m_strSectionName);
    if (pContainer->m_pSectionNode != NULL && pContainer->m_pDocument != NULL)
    {
        CXmlBstr bstrName(m_strSectionName);
        CXmlPtr<IXMLDOMElement> pElement;
        CXmlPtr<IXMLDOMNode> pNode;
        if (SUCCEEDED(pContainer->m_pDocument->createElement(bstrName, &pElement)) && pElement.p != NULL &&
            SUCCEEDED(pContainer->m_pSectionNode->appendChild(pElement, &pNode)) && pNode.p != NULL)
        {
            pSection->BindSectionNode(pNode);
            pSection->m_bFreshSection = TRUE;
        }
    }
    pos = nIndex + 1 > m_nCount ? NULL : (POSITION)(nIndex + 1);
    return pSection;
}
