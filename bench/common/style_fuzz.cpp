// Feeds the readers of a style library damaged input: the style's INI text (colour and image-name
// lookups) and a module's resource directory (the walk that finds named resources).
//
// The built-in style text and this program's own resource directory are mutated (byte flips,
// insertions and deletions, pieces of INI syntax, long names, huge offsets and counts, truncation)
// and every input ends right before a page the process may not touch, so a read past its end is a
// crash. A crash, an input that takes more than a second, a colour that is neither -1 nor RGB, a
// value holding a carriage return (lines end there; a lone line feed is text), or a directory entry
// outside the directory is a failure: the input is written to the failure file and the program stops.
//
//   style_fuzz [seed] [count] [failure file]
#include "../FuzzHarness.h"

#include "common/QKVFindResource.h"
#include "common/QKVOffice2007Images.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
const size_t MAX_INPUT = 1 << 20;

// A style set reading whatever text it is handed.
class CTextStyle : public CQKVOffice2007Images
{
public:
    void SetText(const BYTE* pText, size_t nLength)
    {
        m_lpTextFile = (LPCSTR)pText;
        m_lpTextFileEnd = (LPCSTR)pText + nLength;
    }
};

typedef std::mt19937 CRandom;

size_t Pick(CRandom& rng, size_t n)
{
    return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0;
}

const char* const TEXT_FRAGMENTS[] = {
    "[", "]", "[Window]", "[Images]", "[Window] ", ";", "; comment", "=", " = ", "\r", "\n", "\r\n", " ", "\t",
    "0x", "0X1F", "010", "-1", "4294967296", "99999999999999999999", "%s%n", "1 2", "a b c", "\xFF", "\x80",
    "BorderActive0 = 1 2 3\r\n", "PushButton = a\\b.c\r\n", "\0",
};

std::string MutateText(CRandom& rng, std::string str)
{
    int nMutations = 1 + (int)Pick(rng, 8);
    for (int i = 0; i < nMutations; i++)
    {
        size_t nAt = Pick(rng, str.size() + 1);
        switch (Pick(rng, 7))
        {
        case 0:
            if (!str.empty())
                str[Pick(rng, str.size())] ^= (char)(1 << Pick(rng, 8));
            break;
        case 1:
            str.insert(nAt, 1, (char)Pick(rng, 256));
            break;
        case 2:
            if (!str.empty())
            {
                size_t nFrom = Pick(rng, str.size());
                str.erase(nFrom, 1 + Pick(rng, std::min<size_t>(200, str.size() - nFrom)));
            }
            break;
        case 3:
        case 4:
        {
            const char* pszFragment = TEXT_FRAGMENTS[Pick(rng, _countof(TEXT_FRAGMENTS))];
            str.insert(nAt, pszFragment, std::max<size_t>(1, strlen(pszFragment)));
            break;
        }
        case 5:   // a long line, key or section name
            str.insert(nAt, std::string(100 + Pick(rng, 5000), "A=[ ;0\r"[Pick(rng, 7)]));
            break;
        case 6:   // cut the end off (often in the middle of a line)
            str.resize(nAt);
            break;
        }
        if (str.size() > MAX_INPUT)
            str.resize(MAX_INPUT);
    }
    return str;
}

std::string MutateDirectory(CRandom& rng, std::string str)
{
    int nMutations = 1 + (int)Pick(rng, 6);
    for (int i = 0; i < nMutations && !str.empty(); i++)
    {
        size_t nAt = Pick(rng, str.size());
        switch (Pick(rng, 5))
        {
        case 0:
            str[nAt] ^= (char)(1 << Pick(rng, 8));
            break;
        case 1:   // a 32-bit field: huge, high bit (directory flag), small or random
        case 2:
        {
            const DWORD values[] = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x80000000 | (DWORD)Pick(rng, 4096),
                                    (DWORD)Pick(rng, 64), (DWORD)rng()};
            DWORD v = values[Pick(rng, _countof(values))];
            size_t nField = nAt & ~(size_t)3;
            if (nField + 4 <= str.size())
                memcpy(&str[nField], &v, 4);
            break;
        }
        case 3:   // an entry count
        {
            WORD w = (WORD)(Pick(rng, 2) ? 0xFFFF : Pick(rng, 40));
            size_t nField = (nAt & ~(size_t)1);
            if (nField + 2 <= str.size())
                memcpy(&str[nField], &w, 2);
            break;
        }
        case 4:
            str.resize(nAt);
            break;
        }
    }
    return str;
}

// Every looked-up value must lie within one line; every colour is -1 or RGB.
bool CheckText(CTextStyle& style, CRandom& rng)
{
    static const LPCTSTR names[][2] = {
        {_T("Window"), _T("BorderActive0")},         {_T("window"), _T("TOOLTIPBORDER")},
        {_T("CalendarControl"), _T("MonthViewEventTime")}, {_T("Images"), _T("PushButton")},
        {_T("DatePicker"), _T("MonthHeaderBk")},     {_T(""), _T("")},
        {_T("Images"), _T("A")},                     {_T("["), _T("=")},
    };
    for (const auto& name : names)
    {
        CString strValue = style.GetImageValue(name[0], name[1]);
        if (strValue.Find(_T('\r')) >= 0)
            return false;
        COLORREF clr = style.GetImageColor(name[0], name[1]);
        if (clr != (COLORREF)-1 && clr > 0xFFFFFF)
            return false;
        style.GetImageResourceName(name[1]);
    }
    // A long name takes the other road of the name conversion.
    CString strLong(_T('A'), 100 + (int)Pick(rng, 400));
    style.GetImageColor(strLong, strLong);
    return true;
}

bool CheckDirectory(const BYTE* pRoot, DWORD nSize, long long& nFound)
{
    static const LPCTSTR lookups[][2] = {
        {_T("OFFICE2007BLUE_RIBBONTAB_BMP"), _T("PNG")},
        {_T("OFFICE2007BLUE_INI"), _T("TEXTFILE")},
        {_T("OFFICE2007BLUE_TOOLTIPFRAME_BMP"), _T("PNG")},
        {MAKEINTRESOURCE(1), _T("PNG")},
        {_T("X"), RT_BITMAP},
    };
    for (const auto& lookup : lookups)
    {
        const BYTE* pEntry = (const BYTE*)QKVFindResourceInDirectory(pRoot, nSize, lookup[0], lookup[1]);
        if (pEntry && (pEntry < pRoot || pEntry + sizeof(IMAGE_RESOURCE_DATA_ENTRY) > pRoot + nSize))
            return false;
        nFound += pEntry != NULL;
    }
    return true;
}

std::string OwnResourceDirectory()
{
    const BYTE* pBase = (const BYTE*)::GetModuleHandle(NULL);
    const IMAGE_NT_HEADERS* pNt = (const IMAGE_NT_HEADERS*)(pBase + ((const IMAGE_DOS_HEADER*)pBase)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    return std::string((const char*)pBase + dir.VirtualAddress, dir.Size);
}

std::string BuiltInText()
{
    HMODULE hModule = ::GetModuleHandle(NULL);
    HRSRC hRes = QKVFindResource(hModule, _T("OFFICE2007BLUE_INI"), _T("TEXTFILE"));
    if (!hRes)
        return std::string();
    return std::string((const char*)::LockResource(::LoadResource(hModule, hRes)), ::SizeofResource(hModule, hRes));
}
}   // namespace

int main(int argc, char** argv)
{
    unsigned nSeed = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 1;
    long long nCount = argc > 2 ? strtoll(argv[2], NULL, 10) : 20000;
    const char* pszFailureFile = argc > 3 ? argv[3] : "style_fuzz_failure.bin";

    std::string strText = BuiltInText(), strDirectory = OwnResourceDirectory();
    if (strText.empty() || strDirectory.empty())
    {
        fprintf(stderr, "the built-in style or the resource directory is missing\n");
        return 1;
    }

    if (!CFuzzHarness::Start(MAX_INPUT, pszFailureFile))
    {
        fprintf(stderr, "cannot set up the guarded input area\n");
        return 1;
    }

    CRandom rng(nSeed);
    CTextStyle style;
    long long nTexts = 0, nDirectories = 0, nFound = 0;
    ULONGLONG nLongest = 0, nBegin = ::GetTickCount64();
    for (long long i = 0; i < nCount; i++)
    {
        bool bText = i % 2 == 0;
        std::string strInput = bText ? MutateText(rng, strText) : MutateDirectory(rng, strDirectory);
        const BYTE* pInput = CFuzzHarness::Begin(i, strInput.data(), strInput.size());
        bool bGood;
        if (bText)
        {
            style.SetText(pInput, strInput.size());
            bGood = CheckText(style, rng);
            ++nTexts;
        }
        else
        {
            bGood = CheckDirectory(pInput, (DWORD)strInput.size(), nFound);
            ++nDirectories;
        }
        if (!bGood)
        {
            CFuzzHarness::Fail(bText ? "a colour out of range or a carriage return in a value"
                                     : "an entry outside the directory");
            return 4;
        }
        nLongest = std::max(nLongest, CFuzzHarness::End());
    }
    style.SetText(NULL, 0);
    printf("style_fuzz seed %u: %lld style texts, %lld resource directories (%lld resources still found), no "
           "crash, no hang; longest input %llu ms (limit 1000), %.1f s in all\n",
           nSeed, nTexts, nDirectories, nFound, nLongest, (::GetTickCount64() - nBegin) / 1000.0);
    return 0;
}
