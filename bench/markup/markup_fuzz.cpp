// Feeds the markup tokenizer damaged markup and checks that it always comes to its end token.
//
// Sample texts are mutated (byte flips, insertions, deletions, splices of tags, attributes, entities
// and declarations, long names, deep nesting, truncation) and each result is read token by token in
// the ANSI code page or in UTF-8 (sometimes switching half-way, as the builder does after an encoding
// declaration), to the end-of-input or error token. Every input ends right before a page the process
// may not touch, so a read past the input's end is a crash. A crash, an input that takes more than a
// second, an unknown token or error text, or a name longer than its buffer is a failure: the input is
// written to the failure file and the program stops.
//
//   markup_fuzz [seed] [count] [failure file]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "markup/QKVMarkupParser.h"

namespace
{
const size_t c_nMaxInput = 1 << 20;

const char* const c_samples[] = {
    "<TextBlock>Hello <Bold>world</Bold> &amp; friends</TextBlock>",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Page xmlns='x'><StackPanel Orientation='Vertical' "
    "Margin='1, 2, 3, 4'><TextBlock FontSize='12pt' Foreground='#80FF0000'>caf\xC3\xA9 \xF0\x9F\x98\x80"
    "</TextBlock></StackPanel></Page>",
    "<Border BorderBrush=\"Red\" BorderThickness=\"1\" CornerRadius=\"3\"><!-- a comment --><Grid>"
    "<Grid.ColumnDefinitions><ColumnDefinition Width='Auto'/><ColumnDefinition Width='2*'/>"
    "</Grid.ColumnDefinitions><TextBlock Grid.Column='1' Text='{StaticResource key}'/></Grid></Border>",
    "<TextBlock><![CDATA[ <not> a tag ]]>&#65;&#x42;&#X43;&nbsp;&lt;&gt;&apos;&quot;<LineBreak/>"
    "<Hyperlink Click='OnClick'>link</Hyperlink></TextBlock>",
    "<Canvas><Rectangle Canvas.Left='10' Fill='LightGoldenrodYellow' Stroke='{x:Static "
    "SystemColors.WindowTextBrush}'/><Ellipse Width='5cm' Height='1in'/><Path Data='M 0,0 L 10,10 Z'/></Canvas>",
    "<Page><Page.Resources><SolidColorBrush x:Key='b' Color='Transparent'/><Style TargetType='{x:Type Button}'>"
    "<Setter Property='Background' Value='Blue'/></Style></Page.Resources><Button Content='OK'/></Page>",
    "\t \n<TextBlock   TextWrapping = \"Wrap\"\n\tTextTrimming='WordEllipsis'  >  many   words\r\n"
    "across \r lines </TextBlock  >",
};

const char* const c_fragments[] = {
    "<", ">", "/>", "</", "<a>", "</a>", "<TextBlock>", "</TextBlock>", "<Bold/>", " x='1'", " y=\"2\"",
    "=", "'", "\"", "&amp;", "&lt;", "&#65;", "&#x1F600;", "&#xFFFFFFFFFF;", "&#-1;", "&", ";", "&#",
    "<!--", "-->", "--", "<![CDATA[", "]]>", "]]", "<?", "?>", "<?xml version='1.0' encoding='utf-8'?>",
    "<!DOCTYPE x>", "\r\n", "\r", "\n", "\t", " ", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xC0\xBC", "\xE2\x82",
    "\xF0\x9F", "\xFF", "\x80", "\xEF\xBB\xBF", "{", "}", "{}", "{StaticResource ", "x:", "xmlns='a'",
};

struct CFuzzState
{
    const BYTE* pbInput = NULL;
    size_t nInput = 0;
    volatile ULONGLONG nStartTick = 0;   // 0 between inputs
    volatile LONGLONG nIndex = -1;
    const char* pszFailureFile = "markup_fuzz_failure.bin";
};
CFuzzState g_state;

void WriteFailure(const char* pszWhy)
{
    FILE* pFile = fopen(g_state.pszFailureFile, "wb");
    if (pFile)
    {
        fwrite(g_state.pbInput, 1, g_state.nInput, pFile);
        fclose(pFile);
    }
    fprintf(stderr, "FAILURE (%s) at input %lld of %zu bytes; written to %s\n", pszWhy, (long long)g_state.nIndex,
            g_state.nInput, g_state.pszFailureFile);
    fflush(stderr);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* pInfo)
{
    char szWhy[64];
    sprintf(szWhy, "crash, exception 0x%08lX", pInfo->ExceptionRecord->ExceptionCode);
    WriteFailure(szWhy);
    ::ExitProcess(2);
}

DWORD WINAPI Watchdog(LPVOID)
{
    for (;;)
    {
        ::Sleep(100);
        ULONGLONG nStart = g_state.nStartTick;
        if (nStart != 0 && ::GetTickCount64() - nStart > 1000)
        {
            WriteFailure("hang: more than one second");
            ::ExitProcess(3);
        }
    }
}

typedef std::mt19937 CRandom;

size_t Pick(CRandom& rng, size_t n)
{
    return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0;
}

std::string Mutate(CRandom& rng, std::string str)
{
    int nMutations = 1 + (int)Pick(rng, 8);
    for (int i = 0; i < nMutations; i++)
    {
        size_t nAt = Pick(rng, str.size() + 1);
        switch (Pick(rng, 11))
        {
        case 0:   // flip bits of a byte
            if (!str.empty())
                str[Pick(rng, str.size())] ^= (char)(1 << Pick(rng, 8));
            break;
        case 1:   // a random byte
            str.insert(nAt, 1, (char)Pick(rng, 256));
            break;
        case 2:   // delete a run
            if (!str.empty())
            {
                size_t nFrom = Pick(rng, str.size());
                str.erase(nFrom, 1 + Pick(rng, std::min<size_t>(64, str.size() - nFrom)));
            }
            break;
        case 3:   // a fragment of markup syntax
        case 4:
            str.insert(nAt, c_fragments[Pick(rng, _countof(c_fragments))]);
            break;
        case 5:   // a splice of another sample
        {
            std::string strOther = c_samples[Pick(rng, _countof(c_samples))];
            size_t nFrom = Pick(rng, strOther.size());
            str.insert(nAt, strOther.substr(nFrom, Pick(rng, strOther.size() - nFrom + 1)));
            break;
        }
        case 6:   // a copy of a piece of itself (a tag or an attribute, often)
            if (!str.empty())
            {
                size_t nFrom = Pick(rng, str.size());
                std::string strPiece = str.substr(nFrom, 1 + Pick(rng, 80));
                str.insert(Pick(rng, str.size() + 1), strPiece);
            }
            break;
        case 7:   // a long name, in a tag, an attribute or an entity
        {
            std::string strName(100 + Pick(rng, 2000), (char)('a' + Pick(rng, 26)));
            const char* const forms[] = {"<%s>", "<a %s='v'>", "&%s;", "</%s>", "<a x='%s'>", "<?%s?>"};
            std::string strForm = forms[Pick(rng, _countof(forms))];
            strForm.replace(strForm.find("%s"), 2, strName);
            str.insert(nAt, strForm);
            break;
        }
        case 8:   // deep nesting
        {
            size_t nDepth = 10 + Pick(rng, 3000);
            std::string strOpen, strClose;
            for (size_t d = 0; d < nDepth; d++)
            {
                strOpen += "<Span>";
                strClose += "</Span>";
            }
            str.insert(nAt, strOpen + "x" + (Pick(rng, 2) ? strClose : ""));
            break;
        }
        case 9:   // cut the end off
            str.resize(nAt);
            break;
        case 10:   // a long comment, CDATA section or instruction, possibly unterminated
        {
            const char* const opens[] = {"<!--", "<![CDATA[", "<?"};
            const char* const closes[] = {"-->", "]]>", "?>"};
            size_t nKind = Pick(rng, 3);
            std::string strBody(1000 + Pick(rng, 3000), "-]? x"[Pick(rng, 5)]);
            str.insert(nAt, std::string(opens[nKind]) + strBody + (Pick(rng, 4) ? closes[nKind] : ""));
            break;
        }
        }
        if (str.size() > c_nMaxInput)
            str.resize(c_nMaxInput);
    }
    return str;
}

BOOL IsKnownError(LPCWSTR lpszMessage)
{
    static const LPCWSTR s_messages[] = {
        L"Unexpected end of file has occurred.",
        L"Unexpected token. The expected token is '>'",
        L"'>' is an unexpected token. The expected token is '='",
        L"'<' is an unexpected token. The expected token is '='",
        L"Unexpected token. The expected token is '='",
        L"Unexpected token. The expected token is '\"' or '''",
    };
    for (LPCWSTR lpsz : s_messages)
    {
        if (wcscmp(lpsz, lpszMessage) == 0)
            return TRUE;
    }
    return FALSE;
}
} // namespace

int main(int argc, char** argv)
{
    unsigned nSeed = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 1;
    long long nCount = argc > 2 ? strtoll(argv[2], NULL, 10) : 100000;
    if (argc > 3)
        g_state.pszFailureFile = argv[3];

    // Inputs are copied to end right before a page that may not be touched.
    SYSTEM_INFO si;
    ::GetSystemInfo(&si);
    size_t nArea = (c_nMaxInput + si.dwPageSize - 1) / si.dwPageSize * si.dwPageSize;
    BYTE* pbArea = (BYTE*)::VirtualAlloc(NULL, nArea + si.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    DWORD dwOld = 0;
    if (pbArea == NULL || !::VirtualProtect(pbArea + nArea, si.dwPageSize, PAGE_NOACCESS, &dwOld))
    {
        fprintf(stderr, "cannot set up the guarded input area\n");
        return 1;
    }
    BYTE* pbGuard = pbArea + nArea;

    ::SetUnhandledExceptionFilter(OnCrash);
    ::CreateThread(NULL, 0, Watchdog, NULL, 0, NULL);

    CRandom rng(nSeed);
    long long nTokens = 0, nErrors = 0, nEnds = 0;
    ULONGLONG nLongest = 0;
    size_t nBytes = 0;
    ULONGLONG nBegin = ::GetTickCount64();
    for (long long i = 0; i < nCount; i++)
    {
        std::string strInput = Mutate(rng, c_samples[Pick(rng, _countof(c_samples))]);
        BYTE* pbInput = pbGuard - strInput.size();
        memcpy(pbInput, strInput.data(), strInput.size());
        UINT nCodePage = Pick(rng, 2) ? CP_UTF8 : 0;
        long long nSwitchAt = Pick(rng, 4) == 0 ? (long long)Pick(rng, 40) : -1;

        g_state.pbInput = pbInput;
        g_state.nInput = strInput.size();
        g_state.nIndex = i;
        g_state.nStartTick = ::GetTickCount64();

        CQKVMarkupParser parser;
        parser.SetInput(pbInput, pbGuard);
        parser.SetCodePage(nCodePage);
        if (Pick(rng, 2))
            parser.SkipToFirstTag();
        for (long long nToken = 0;; nToken++)
        {
            if (nToken == nSwitchAt)
                parser.SetCodePage(CP_UTF8);
            int nCode = parser.GetToken();
            nTokens++;
            if (nCode < qkvMarkupTokenError || nCode > qkvMarkupTokenPIEnd)
            {
                WriteFailure("unknown token code");
                return 4;
            }
            if (wcslen(parser.GetTagName()) > CQKVMarkupParser::nMaxNameLength ||
                wcslen(parser.GetAttributeName()) > CQKVMarkupParser::nMaxNameLength)
            {
                WriteFailure("a name longer than its buffer");
                return 4;
            }
            if (nCode == qkvMarkupTokenError)
            {
                if (!IsKnownError(parser.GetValue()))
                {
                    WriteFailure("unknown error text");
                    return 4;
                }
                nErrors++;
                break;
            }
            if (nCode == qkvMarkupTokenEof)
            {
                nEnds++;
                break;
            }
        }
        ULONGLONG nTook = ::GetTickCount64() - g_state.nStartTick;
        g_state.nStartTick = 0;
        nLongest = std::max(nLongest, nTook);
        nBytes += strInput.size();
        if ((i + 1) % 100000 == 0)
        {
            printf("%lld inputs\n", i + 1);
            fflush(stdout);
        }
    }
    double dSeconds = (::GetTickCount64() - nBegin) / 1000.0;
    printf("markup_fuzz seed %u: %lld inputs (%.1f MB), %lld tokens, %lld ended, %lld with a syntax error, "
           "no crash, no hang; longest input %llu ms (limit 1000), %.1f s in all\n",
           nSeed, nCount, nBytes / 1048576.0, nTokens, nEnds, nErrors, nLongest, dSeconds);
    return 0;
}
