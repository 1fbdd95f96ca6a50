// Structure edits of XML and INI inputs: item names given large numbers, counts added or set just
// above an item present.
#include "FuzzStructure.h"

#include <cwctype>
#include <vector>

namespace fuzz_structure
{
bool SplitNumbered(const std::wstring& strName, std::wstring& rstrBase, unsigned long long& rnIndex)
{
    size_t nDigits = 0;
    while (nDigits < strName.size() && strName[strName.size() - 1 - nDigits] >= L'0' &&
           strName[strName.size() - 1 - nDigits] <= L'9')
        nDigits++;
    const size_t nStart = strName.size() - nDigits;
    if (nDigits == 0 || nDigits == strName.size() || nDigits > 10 || (strName[nStart] == L'0' && nDigits > 1))
        return false;
    unsigned long long nIndex = 0;
    for (size_t i = nStart; i < strName.size(); i++)
        nIndex = nIndex * 10 + (unsigned long long)(strName[i] - L'0');
    if (nIndex > 0xFFFFFFFFull)
        return false;
    rstrBase = strName.substr(0, nStart);
    rnIndex = nIndex;
    return true;
}

bool IsNumberedName(const std::wstring& strName)
{
    std::wstring strBase;
    unsigned long long nIndex = 0;
    return SplitNumbered(strName, strBase, nIndex);
}

std::wstring LastPart(const std::wstring& strPath)
{
    const size_t nSlash = strPath.rfind(L'\\');
    return nSlash == std::wstring::npos ? strPath : strPath.substr(nSlash + 1);
}

unsigned long long LargeIndex(CFuzzByteRandom& rnd)
{
    static const unsigned long long s_anIndexes[] = {4294967295ull, 4294967294ull, 2147483648ull, 2147483647ull,
                                                     1999999999ull, 3806368599ull, 3183630275ull, 1000000000ull,
                                                     65536ull};
    switch (rnd.Below(4))
    {
    case 0:
        return 2 + rnd.Below(60);   // a gap that may be read
    case 1:
        return ((unsigned long long)rnd.Below(0x10000) << 16) | rnd.Below(0x10000);
    default:
        return s_anIndexes[rnd.Below(_countof(s_anIndexes))];
    }
}

std::wstring CountText(CFuzzByteRandom& rnd)
{
    static const wchar_t* const s_apszCounts[] = {L"0",          L"1",          L"2",          L"3",
                                                  L"100",        L"-1",         L"abc",        L"",
                                                  L"4294967295", L"4294967296", L"2147483648", L"2000000000",
                                                  L" 7",         L"0x10"};
    return s_apszCounts[rnd.Below(_countof(s_apszCounts))];
}

std::wstring NumberedName(const std::wstring& strName, unsigned long long nIndex)
{
    std::wstring strBase = strName;
    unsigned long long nOld = 0;
    SplitNumbered(strName, strBase, nOld);
    return strBase + std::to_wstring(nIndex);
}

std::wstring CountAbove(unsigned long long nIndex, CFuzzByteRandom& rnd)
{
    const size_t nKind = rnd.Below(6);
    return std::to_wstring(nKind == 0 ? nIndex : nKind == 1 ? nIndex + 2 : nIndex + 1);
}
} // namespace fuzz_structure

namespace
{
using namespace fuzz_structure;

// A text input as characters, given back in its own form.
class CText
{
public:
    explicit CText(const CFuzzBytes& bytes)
    {
        const size_t n = bytes.size();
        size_t nFrom = 0;
        if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        {
            m_eForm = formUtf16Marked;
            nFrom = 2;
        }
        else if (n >= 4 && n % 2 == 0 && bytes[0] != 0 && bytes[1] == 0 && bytes[3] == 0)
        {
            m_eForm = formUtf16;
        }
        if (m_eForm == formBytes)
        {
            str.assign(bytes.begin(), bytes.end());
            return;
        }
        for (size_t i = nFrom; i + 1 < n; i += 2)
            str += (wchar_t)(bytes[i] | (bytes[i + 1] << 8));
    }

    CFuzzBytes Bytes() const
    {
        CFuzzBytes bytes;
        if (m_eForm == formBytes)
        {
            for (wchar_t ch : str)
                bytes.push_back((BYTE)ch);
            return bytes;
        }
        if (m_eForm == formUtf16Marked)
            bytes = {0xFF, 0xFE};
        for (wchar_t ch : str)
        {
            bytes.push_back((BYTE)(ch & 0xFF));
            bytes.push_back((BYTE)(ch >> 8));
        }
        return bytes;
    }

    std::wstring str;

private:
    enum
    {
        formBytes,
        formUtf16,
        formUtf16Marked,
    } m_eForm = formBytes;
};

// ------------------------------------------------------------------------------------------------
// XML

struct CElement
{
    size_t nStart = 0;     // its '<'
    size_t nNameEnd = 0;   // just after its name
    size_t nTagEnd = 0;    // just after its start tag
    size_t nEndTag = std::wstring::npos;   // its end tag's '<', none for an empty element
    int nParent = -1;
    int nCountChild = -1;   // a child element "Count" holding the count (element mode)
    bool bNumberedChild = false;
    std::wstring strName;
};

size_t SkipPast(const std::wstring& s, size_t i, const wchar_t* pszClose)
{
    const size_t n = s.find(pszClose, i);
    return n == std::wstring::npos ? n : n + wcslen(pszClose);
}

std::vector<CElement> ParseXml(const std::wstring& s)
{
    std::vector<CElement> elements;
    std::vector<int> open;
    size_t i = 0;
    while (i < s.size() && (i = s.find(L'<', i)) != std::wstring::npos)
    {
        if (s.compare(i, 4, L"<!--") == 0)
            i = SkipPast(s, i + 4, L"-->");
        else if (s.compare(i, 9, L"<![CDATA[") == 0)
            i = SkipPast(s, i + 9, L"]]>");
        else if (s.compare(i, 2, L"<?") == 0)
            i = SkipPast(s, i + 2, L"?>");
        else if (s.compare(i, 2, L"<!") == 0)
            i = SkipPast(s, i + 2, L">");
        else if (s.compare(i, 2, L"</") == 0)
        {
            if (!open.empty())
            {
                elements[open.back()].nEndTag = i;
                open.pop_back();
            }
            i = SkipPast(s, i + 2, L">");
        }
        else
        {
            CElement e;
            e.nStart = i;
            size_t k = i + 1;
            while (k < s.size() && !iswspace(s[k]) && s[k] != L'/' && s[k] != L'>')
                k++;
            e.nNameEnd = k;
            e.strName = s.substr(i + 1, k - i - 1);
            wchar_t chQuote = 0;
            for (; k < s.size(); k++)
            {
                if (chQuote != 0)
                {
                    if (s[k] == chQuote)
                        chQuote = 0;
                }
                else if (s[k] == L'"' || s[k] == L'\'')
                    chQuote = s[k];
                else if (s[k] == L'>')
                    break;
            }
            if (k >= s.size())
                break;
            e.nTagEnd = k + 1;
            e.nParent = open.empty() ? -1 : open.back();
            elements.push_back(e);
            if (s[k - 1] != L'/')
                open.push_back((int)elements.size() - 1);
            i = k + 1;
        }
    }
    for (size_t n = 0; n < elements.size(); n++)
    {
        const int nParent = elements[n].nParent;
        if (nParent < 0)
            continue;
        if (elements[n].strName == L"Count")
            elements[nParent].nCountChild = (int)n;
        else if (IsNumberedName(elements[n].strName))
            elements[nParent].bNumberedChild = true;
    }
    return elements;
}

// The value of the attribute "Count" in the start tag: its first character and its end; false when
// the tag has none.
bool FindCountAttribute(const std::wstring& s, const CElement& e, size_t& rnValue, size_t& rnValueEnd)
{
    for (size_t k = e.nNameEnd; k + 5 < e.nTagEnd; k++)
    {
        if (!iswspace(s[k]) || s.compare(k + 1, 5, L"Count") != 0)
            continue;
        size_t j = k + 6;
        while (j < e.nTagEnd && iswspace(s[j]))
            j++;
        if (j >= e.nTagEnd || s[j] != L'=')
            continue;
        j++;
        while (j < e.nTagEnd && iswspace(s[j]))
            j++;
        if (j >= e.nTagEnd || (s[j] != L'"' && s[j] != L'\''))
            continue;
        const size_t nEnd = s.find(s[j], j + 1);
        if (nEnd == std::wstring::npos || nEnd >= e.nTagEnd)
            return false;
        rnValue = j + 1;
        rnValueEnd = nEnd;
        return true;
    }
    return false;
}

bool HasCount(const std::wstring& s, const std::vector<CElement>& elements, size_t n)
{
    size_t nValue = 0, nValueEnd = 0;
    return elements[n].nCountChild >= 0 || FindCountAttribute(s, elements[n], nValue, nValueEnd);
}

// Sets the count of element n: the text of its child "Count" when it has one, else its attribute.
void SetCount(std::wstring& s, const std::vector<CElement>& elements, size_t n, const std::wstring& strCount)
{
    const CElement& e = elements[n];
    if (e.nCountChild >= 0 && elements[e.nCountChild].nEndTag != std::wstring::npos)
    {
        const CElement& count = elements[e.nCountChild];
        s.replace(count.nTagEnd, count.nEndTag - count.nTagEnd, strCount);
        return;
    }
    size_t nValue = 0, nValueEnd = 0;
    if (FindCountAttribute(s, e, nValue, nValueEnd))
        s.replace(nValue, nValueEnd - nValue, strCount);
    else
        s.insert(e.nNameEnd, L" Count=\"" + strCount + L"\"");
}

void Rename(std::wstring& s, const CElement& e, const std::wstring& strName)
{
    if (e.nEndTag != std::wstring::npos && s.compare(e.nEndTag + 2, e.strName.size(), e.strName) == 0)
        s.replace(e.nEndTag + 2, e.strName.size(), strName);
    s.replace(e.nStart + 1, e.strName.size(), strName);
}

// A random element that has a parent; -1 when there is none.
int AnyChild(const std::vector<CElement>& elements, CFuzzByteRandom& rnd)
{
    std::vector<int> children;
    for (size_t n = 0; n < elements.size(); n++)
    {
        if (elements[n].nParent >= 0 && elements[n].strName != L"Count")
            children.push_back((int)n);
    }
    return children.empty() ? -1 : children[rnd.Below(children.size())];
}

// ------------------------------------------------------------------------------------------------
// INI

struct CSection
{
    size_t nHeader = 0;      // its '['
    size_t nBodyStart = 0;   // after its header line
    size_t nEnd = 0;         // the next header line, or the end
    std::wstring strName;
};

std::vector<CSection> ParseIni(const std::wstring& s)
{
    std::vector<CSection> sections;
    for (size_t nLine = 0; nLine < s.size();)
    {
        size_t nLineEnd = s.find(L'\n', nLine);
        nLineEnd = nLineEnd == std::wstring::npos ? s.size() : nLineEnd + 1;
        size_t k = nLine;
        while (k < nLineEnd && (s[k] == L' ' || s[k] == L'\t'))
            k++;
        if (k < nLineEnd && s[k] == L'[')
        {
            if (!sections.empty())
                sections.back().nEnd = nLine;
            CSection section;
            section.nHeader = k;
            size_t nClose = k + 1;
            while (nClose < nLineEnd && s[nClose] != L']' && s[nClose] != L'\r' && s[nClose] != L'\n')
                nClose++;
            section.strName = s.substr(k + 1, nClose - k - 1);
            section.nBodyStart = nLineEnd;
            section.nEnd = s.size();
            sections.push_back(section);
        }
        nLine = nLineEnd;
    }
    return sections;
}

// The key line "Count" of a section: its value's start and end; false when there is none.
bool FindCountKey(const std::wstring& s, const CSection& section, size_t& rnValue, size_t& rnValueEnd)
{
    for (size_t nLine = section.nBodyStart; nLine < section.nEnd;)
    {
        size_t nLineEnd = s.find(L'\n', nLine);
        nLineEnd = nLineEnd == std::wstring::npos || nLineEnd > section.nEnd ? section.nEnd : nLineEnd;
        size_t k = nLine;
        while (k < nLineEnd && (s[k] == L' ' || s[k] == L'\t'))
            k++;
        if (_wcsnicmp(s.c_str() + k, L"Count", 5) == 0)
        {
            size_t j = k + 5;
            while (j < nLineEnd && (s[j] == L' ' || s[j] == L'\t'))
                j++;
            if (j < nLineEnd && s[j] == L'=')
            {
                rnValue = j + 1;
                rnValueEnd = nLineEnd > rnValue && s[nLineEnd - 1] == L'\r' ? nLineEnd - 1 : nLineEnd;
                return true;
            }
        }
        nLine = nLineEnd + 1;
    }
    return false;
}

bool HasNumberedChild(const std::vector<CSection>& sections, const std::wstring& strName)
{
    for (const CSection& section : sections)
    {
        if (section.strName.size() > strName.size() + 1 &&
            _wcsnicmp(section.strName.c_str(), strName.c_str(), strName.size()) == 0 &&
            section.strName[strName.size()] == L'\\' &&
            section.strName.find(L'\\', strName.size() + 1) == std::wstring::npos &&
            IsNumberedName(section.strName.substr(strName.size() + 1)))
            return true;
    }
    return false;
}

// Sets the key "Count" of the section named strName, adding the key, or the section, where missing;
// answers whether the section had the key.
bool SetIniCount(std::wstring& s, const std::wstring& strName, const std::wstring& strCount, const std::wstring& strEol)
{
    for (const CSection& section : ParseIni(s))
    {
        if (_wcsicmp(section.strName.c_str(), strName.c_str()) != 0)
            continue;
        size_t nValue = 0, nValueEnd = 0;
        if (FindCountKey(s, section, nValue, nValueEnd))
        {
            s.replace(nValue, nValueEnd - nValue, strCount);
            return true;
        }
        size_t nAt = section.nBodyStart;
        if (nAt >= s.size())
        {
            if (s.back() != L'\n')
                s += strEol;
            nAt = s.size();
        }
        s.insert(nAt, L"Count=" + strCount + strEol);
        return false;
    }
    if (!s.empty() && s.back() != L'\n')
        s += strEol;
    s += L"[" + strName + L"]" + strEol + L"Count=" + strCount + strEol;
    return false;
}
} // namespace

bool FuzzEditXmlStructure(CFuzzBytes& rInput, CFuzzByteRandom& rnd)
{
    CText text(rInput);
    std::wstring& s = text.str;
    const size_t nEdits = rnd.Below(3) == 0 ? 1 + rnd.Below(3) : 1;
    bool bCountOnly = false;
    for (size_t nEdit = 0; nEdit < nEdits; nEdit++)
    {
        const std::vector<CElement> elements = ParseXml(s);
        if (elements.empty())
            break;
        switch (rnd.Below(3))
        {
        case 0: // an item name given a large number
        {
            const int n = AnyChild(elements, rnd);
            if (n >= 0)
                Rename(s, elements[n], NumberedName(elements[n].strName, LargeIndex(rnd)));
            break;
        }
        case 1: // a count added to any element, or set where it has one
        {
            const size_t n = rnd.Below(elements.size());
            const bool bNeutral = !HasCount(s, elements, n) && !elements[n].bNumberedChild;
            SetCount(s, elements, n, CountText(rnd));
            bCountOnly = nEdits == 1 && bNeutral;
            break;
        }
        default: // a count just above the number of an item present
        {
            std::vector<int> numbered;
            for (size_t n = 0; n < elements.size(); n++)
            {
                if (elements[n].nParent >= 0 && IsNumberedName(elements[n].strName))
                    numbered.push_back((int)n);
            }
            int n = numbered.empty() ? AnyChild(elements, rnd) : numbered[rnd.Below(numbered.size())];
            if (n < 0)
                break;
            std::wstring strBase;
            unsigned long long nIndex = 0;
            std::vector<CElement> now = elements;
            // An item there, or one given a large number first: the count that claims a large gap.
            if (numbered.empty() || rnd.Below(2) == 0)
            {
                Rename(s, elements[n], NumberedName(elements[n].strName, LargeIndex(rnd)));
                now = ParseXml(s);
            }
            if (!SplitNumbered(now[n].strName, strBase, nIndex))
                break;
            SetCount(s, now, now[n].nParent, CountAbove(nIndex, rnd));
            break;
        }
        }
    }
    rInput = text.Bytes();
    return bCountOnly;
}

bool FuzzEditIniStructure(CFuzzBytes& rInput, CFuzzByteRandom& rnd)
{
    CText text(rInput);
    std::wstring& s = text.str;
    const std::wstring strEol =
        s.find(L"\r\n") != std::wstring::npos || s.find(L'\n') == std::wstring::npos ? L"\r\n" : L"\n";
    const size_t nEdits = rnd.Below(3) == 0 ? 1 + rnd.Below(3) : 1;
    bool bCountOnly = false;
    for (size_t nEdit = 0; nEdit < nEdits; nEdit++)
    {
        const std::vector<CSection> sections = ParseIni(s);
        if (sections.empty())
            break;
        const CSection& section = sections[rnd.Below(sections.size())];
        switch (rnd.Below(3))
        {
        case 0: // a section given a large number, alone or with the sections below it
        {
            const std::wstring strOld = section.strName;
            const std::wstring strNew = strOld.substr(0, strOld.size() - LastPart(strOld).size()) +
                                        NumberedName(LastPart(strOld), LargeIndex(rnd));
            const bool bSubtree = rnd.Below(2) == 0;
            // From the end, so that the places found stay right.
            for (size_t n = sections.size(); n-- > 0;)
            {
                const std::wstring& strName = sections[n].strName;
                const bool bBelow = bSubtree && strName.size() > strOld.size() &&
                                    _wcsnicmp(strName.c_str(), strOld.c_str(), strOld.size()) == 0 &&
                                    strName[strOld.size()] == L'\\';
                if (strName == strOld || bBelow)
                    s.replace(sections[n].nHeader + 1, strOld.size(), strNew);
            }
            break;
        }
        case 1: // a count added to any section, or set where it has one
        {
            const bool bHadCount = SetIniCount(s, section.strName, CountText(rnd), strEol);
            bCountOnly = nEdits == 1 && !bHadCount && !HasNumberedChild(sections, section.strName);
            break;
        }
        default: // a count just above the number of an item present
        {
            std::vector<size_t> numbered;
            for (size_t n = 0; n < sections.size(); n++)
            {
                if (sections[n].strName.find(L'\\') != std::wstring::npos &&
                    IsNumberedName(LastPart(sections[n].strName)))
                    numbered.push_back(n);
            }
            // An item there, or one given a large number first: the count that claims a large gap.
            const CSection& item = numbered.empty() ? section : sections[numbered[rnd.Below(numbered.size())]];
            std::wstring strItem = item.strName;
            if (strItem.find(L'\\') == std::wstring::npos)
                break;
            if (numbered.empty() || rnd.Below(2) == 0)
            {
                strItem = strItem.substr(0, strItem.size() - LastPart(strItem).size()) +
                          NumberedName(LastPart(strItem), LargeIndex(rnd));
                s.replace(item.nHeader + 1, item.strName.size(), strItem);
            }
            std::wstring strBase;
            unsigned long long nIndex = 0;
            SplitNumbered(LastPart(strItem), strBase, nIndex);
            SetIniCount(s, strItem.substr(0, strItem.rfind(L'\\')), CountAbove(nIndex, rnd), strEol);
            break;
        }
        }
    }
    rInput = text.Bytes();
    return bCountOnly;
}
