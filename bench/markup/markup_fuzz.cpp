// Feeds the markup engine damaged markup: the tokenizer must always come to its end token, and the
// whole engine (builder, layout, drawing, mouse routing) must answer every text without harm.
//
// Sample texts are mutated (byte flips, insertions, deletions, splices of tags, attributes, entities
// and declarations, long names, deep nesting, truncation). Each result is first read token by token in
// the ANSI code page or in UTF-8 (sometimes switching half-way, as the builder does after an encoding
// declaration), to the end-of-input or error token; then it is parsed through the entry points in a
// context with a hidden owner window, and a tree that builds is measured, drawn into a small DIB and
// sent mouse moves, clicks, a double click, cursor queries and a leave. Every input ends right before a
// page the process may not touch, so a read past the input's end is a crash. A crash, an input that
// takes more than a second, an unknown token or error text, a name longer than its buffer, a parse
// that fails without an error text (or succeeds with one), or a tree that leaves references behind is a
// failure: the input is written to the failure file and the program stops.
//
//   markup_fuzz [seed] [count] [failure file]
//   markup_fuzz --replay FILE [times]     (runs a written input again and reports its slowest time)

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "common/QKVImageManager.h"
#include "markup/QKVMarkup.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupParser.h"
#include "markup/QKVMarkupUIElement.h"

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
    "<TextBlock TextWrapping='Wrap' TextAlignment='Justify' Padding='2' FontSize='13' Foreground='Navy'>Some "
    "<Bold>bold <Italic>and italic</Italic></Bold> text, <Underline Foreground='Red'>under<Run "
    "Foreground='Blue'>lined</Run></Underline>, <Hyperlink ToolTip='a tip' Cursor='Hand'>a link</Hyperlink>"
    "<LineBreak/><Run FontSize='30' BaselineAlignment='Superscript' TextDecorations='Strikethrough'>big</Run> "
    "<Span Background='#80FFFF00' FontFamily='Courier New'>span <TextBlock Background='Lime' "
    "TextTrimming='CharacterEllipsis' Width='40'>embedded text block</TextBlock></Span></TextBlock>",
    "<TextBlock><TextBlock.Resources><Style x:Key='s' TargetType='TextBlock'><Setter Property='FontSize' "
    "Value='20'/><Style.Triggers><Trigger Property='IsMouseOver' Value='True'><Trigger.Setters><Setter "
    "Property='Foreground' Value='Red'/></Trigger.Setters></Trigger></Style.Triggers></Style><Style "
    "TargetType='Run' BasedOn='{StaticResource s}'><Setter Property='Cursor' Value='IBeam'/></Style>"
    "<SolidColorBrush x:Key='b' Color='{x:Static SystemColors.HighlightColor}'/></TextBlock.Resources><TextBlock "
    "Style='{StaticResource s}' Margin='3' MaxWidth='80' HorizontalAlignment='Center'>styled <Run "
    "Background='{StaticResource b}'>run</Run></TextBlock> <TextBlock Visibility='Collapsed'>x</TextBlock>"
    "<TextBlock Visibility='Hidden' Text='{}{literal}'/></TextBlock>",
    "<TextBlock TextTrimming='WordEllipsis' Width='60' ClipToBounds='True'><TextBlock.Background>"
    "<LinearGradientBrush StartPoint='0,0' EndPoint='1,1'><GradientStop Color='Red' Offset='0'/>"
    "<GradientStop Color='#8000FF00' Offset='0.5'/><GradientStop Color='Blue' Offset='1'/></LinearGradientBrush>"
    "</TextBlock.Background>trimmed words that go on and on</TextBlock>",
};

const char* const c_fragments[] = {
    "<", ">", "/>", "</", "<a>", "</a>", "<TextBlock>", "</TextBlock>", "<Bold/>", " x='1'", " y=\"2\"",
    "=", "'", "\"", "&amp;", "&lt;", "&#65;", "&#x1F600;", "&#xFFFFFFFFFF;", "&#-1;", "&", ";", "&#",
    "<!--", "-->", "--", "<![CDATA[", "]]>", "]]", "<?", "?>", "<?xml version='1.0' encoding='utf-8'?>",
    "<!DOCTYPE x>", "\r\n", "\r", "\n", "\t", " ", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xC0\xBC", "\xE2\x82",
    "\xF0\x9F", "\xFF", "\x80", "\xEF\xBB\xBF", "{", "}", "{}", "{StaticResource ", "x:", "xmlns='a'",
    "<Bold>", "</Bold>", "<Hyperlink>", "</Hyperlink>", "<LineBreak/>", "<Run>", "</Run>", " TextWrapping='Wrap'",
    " TextTrimming='CharacterEllipsis'", " Width='7'", " MaxWidth='0'", " Margin='-5'", " FontSize='0'",
    " FontSize='2147483647'", " Padding='1073741824'", " Style='{StaticResource s}'", "{x:Static SystemColors.",
    "WindowBrush}", "{x:Type TextBlock}", " Visibility='Collapsed'", " MouseEnter='x'", "<TextBlock.Resources>",
    "</TextBlock.Resources>", "<Style TargetType='TextBlock'>", "</Style>", "<Setter Property='Width' Value='10'/>",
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
    // Half the inputs are changed only a little, so that trees still build and reach layout and drawing.
    int nMutations = Pick(rng, 2) ? (int)Pick(rng, 3) : 1 + (int)Pick(rng, 8);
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
        if (str.size() >= c_nMaxInput)
            str.resize(c_nMaxInput - 1);   // room for the terminating NUL of the engine's copy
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

// Everything a tree can be asked: measuring for a random size, drawing, and the owner window's mouse
// messages at random points. Answers FALSE (after writing the failure) for a wrong answer.
BOOL Exercise(CRandom& rng, CQKVMarkupContext* pContext, const char* pszText, HDC hdcDraw, long long* pnTrees)
{
    CQKVMarkupUIElement* pRoot = QKVMarkupParseText(pContext, pszText);
    BOOL bError = pContext->GetLastErrorText()[0] != 0;
    if ((pRoot == NULL) != bError)
    {
        WriteFailure(pRoot ? "a tree and an error text" : "no tree and no error text");
        return FALSE;
    }
    if (pRoot)
    {
        static const int c_sizes[] = {INT_MAX, 0, 1, 17, 64, 300, 1073741824};
        (*pnTrees)++;
        QKVMarkupMeasureElement(pRoot, c_sizes[Pick(rng, _countof(c_sizes))], c_sizes[Pick(rng, _countof(c_sizes))]);
        RECT rc = {(LONG)Pick(rng, 8), (LONG)Pick(rng, 8), 8 + (LONG)Pick(rng, 120), 8 + (LONG)Pick(rng, 60)};
        QKVMarkupRenderElement(pRoot, hdcDraw, &rc);
        static const UINT c_messages[] = {WM_MOUSEMOVE,   WM_MOUSEMOVE,  WM_MOUSEMOVE,    WM_LBUTTONDOWN,
                                          WM_LBUTTONUP,   WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                                          WM_SETCURSOR,   WM_MOUSEWHEEL, WM_MOUSELEAVE,   WM_CAPTURECHANGED};
        int nMessages = (int)Pick(rng, 12);
        for (int i = 0; i < nMessages; i++)
        {
            LRESULT lResult = 0;
            LPARAM lParam = MAKELPARAM((int)Pick(rng, 140) - 10, (int)Pick(rng, 80) - 10);
            QKVMarkupRelayMessage(pRoot, c_messages[Pick(rng, _countof(c_messages))], MAKEWPARAM(0, 120), lParam,
                                  &lResult);
        }
        QKVMarkupRenderElement(pRoot, hdcDraw, &rc);   // after what the mouse changed
        QKVMarkupReleaseElement(pRoot);
    }
    if (pContext->GetRefCount() != 1)
    {
        WriteFailure("references left behind");
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char** argv)
{
    const char* pszReplay = argc > 2 && strcmp(argv[1], "--replay") == 0 ? argv[2] : NULL;
    unsigned nSeed = pszReplay == NULL && argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 1;
    long long nCount = argc > 2 ? strtoll(argv[2], NULL, 10) : 100000;
    if (pszReplay)
        nCount = argc > 3 ? strtoll(argv[3], NULL, 10) : 100;
    else if (argc > 3)
        g_state.pszFailureFile = argv[3];
    std::string strReplay;
    if (pszReplay)
    {
        FILE* pFile = fopen(pszReplay, "rb");
        if (pFile == NULL)
        {
            fprintf(stderr, "cannot read %s\n", pszReplay);
            return 1;
        }
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pFile)) > 0;)
            strReplay.append(buffer, n);
        fclose(pFile);
        g_state.pszFailureFile = "markup_fuzz_replay_failure.bin";
    }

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

    // One context for the run, with a hidden owner window, and a small drawing surface.
    HWND hwndOwner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, NULL, NULL, NULL, NULL);
    CQKVMarkupContext* pContext = QKVMarkupCreateContext(hwndOwner);
    HDC hdcDraw = ::CreateCompatibleDC(NULL);
    HBITMAP hbmDraw = Create32BitDIBSection(hdcDraw, 140, 80, NULL);
    HGDIOBJ hOldBitmap = ::SelectObject(hdcDraw, hbmDraw);
    long long nTrees = 0;

    CRandom rng(nSeed);
    long long nTokens = 0, nErrors = 0, nEnds = 0;
    ULONGLONG nLongest = 0;
    size_t nBytes = 0;
    ULONGLONG nBegin = ::GetTickCount64();
    for (long long i = 0; i < nCount; i++)
    {
        std::string strInput = pszReplay ? strReplay : Mutate(rng, c_samples[Pick(rng, _countof(c_samples))]);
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

        // The same bytes through the whole engine, NUL-terminated right before the guard page.
        BYTE* pbText = pbGuard - strInput.size() - 1;
        memcpy(pbText, strInput.data(), strInput.size());
        pbText[strInput.size()] = 0;
        if (!Exercise(rng, pContext, (const char*)pbText, hdcDraw, &nTrees))
            return 4;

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
           "%lld trees built, measured, drawn and sent mouse messages; no crash, no hang, no leak; longest input "
           "%llu ms (limit 1000), %.1f s in all\n",
           nSeed, nCount, nBytes / 1048576.0, nTokens, nEnds, nErrors, nTrees, nLongest, dSeconds);
    ::SelectObject(hdcDraw, hOldBitmap);
    ::DeleteObject(hbmDraw);
    ::DeleteDC(hdcDraw);
    QKVMarkupReleaseContext(pContext);
    ::DestroyWindow(hwndOwner);
    return 0;
}
