// Feeds the calendar theme damaged saved settings and the connection-string readers damaged strings,
// and checks that neither ever crashes or hangs.
//
// The settings of a theme with a header, its height formula and the event-glyph switches are stored
// as XML, then mutated (byte flips, deletions, truncation, numbers at the edges of their range, long
// names, wrong versions) and loaded into a fresh theme, which then measures and draws a header with
// what it loaded. Connection strings are random mixtures of their keys, quotes and bytes. A crash or
// an input that takes more than two seconds is a failure: the input is written to the failure file and
// the program stops.
//
//   theme_fuzz [seed] [count] [failure file]

#include "calendar/QKVCalendarControl.h"
#include "calendar/QKVCalendarData.h"
#include "calendar/QKVCalendarThemeParts.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Gdi.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
struct CFuzzState
{
    std::wstring strInput;
    volatile ULONGLONG nStartTick = 0;   // 0 between inputs
    volatile long long nIndex = -1;
    const char* pszFailureFile = "theme_fuzz_failure.txt";
};
CFuzzState g_state;

void WriteFailure(const char* pszWhy)
{
    FILE* pFile = fopen(g_state.pszFailureFile, "wb");
    if (pFile)
    {
        fwrite(g_state.strInput.data(), sizeof(wchar_t), g_state.strInput.size(), pFile);
        fclose(pFile);
    }
    fprintf(stderr, "FAILURE (%s) at input %lld; written to %s\n", pszWhy, g_state.nIndex, g_state.pszFailureFile);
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
        if (nStart != 0 && ::GetTickCount64() - nStart > 2000)
        {
            WriteFailure("hang: more than two seconds");
            ::ExitProcess(3);
        }
    }
}

class CFuzzHeader : public CQKVCalendarTheme::CTOHeader
{
public:
    CFuzzHeader() { SetPartName(_T("Header")); }
    CQKVCalendarTheme::CTOFormula_MulDivC* GetHeightFormula() override { return m_pFormula; }
    CQKVCalendarThemePart* GetSubPart0() override
    {
        m_pFormula = new CQKVCalendarTheme::CTOFormula_MulDivC();
        m_pFormula->SetPartName(_T("HeightFormula"));
        return m_pFormula;
    }
    CQKVCalendarTheme::CTOFormula_MulDivC* m_pFormula = NULL;
};

class CFuzzTheme : public CQKVCalendarTheme
{
public:
    CFuzzTheme()
    {
        AttachParts();
        RefreshAllMetrics();
    }
    CQKVCalendarThemePart* GetSubPart0() override { return m_pHeader = new CFuzzHeader(); }
    CQKVCalendarThemePart* GetSubPart1() override
    {
        m_pIcons = new CTOEventIconsToDraw();
        m_pIcons->SetPartName(_T("Event"));
        return m_pIcons;
    }
    CTOHeader* GetHeaderPart() override { return m_pHeader; }

    CFuzzHeader* m_pHeader = NULL;
    CTOEventIconsToDraw* m_pIcons = NULL;
};

typedef std::mt19937 CRandom;

size_t Pick(CRandom& rng, size_t n)
{
    return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0;
}

const wchar_t* const c_values[] = {
    L"-1", L"0", L"2147483647", L"-2147483648", L"4294967296", L"99999999999999999999", L"FFFFFFFF", L"0000FF",
    L" 00 FF 00 ", L"zz", L"", L"1e308", L"NaN", L"2", L"-0", L"0x10", L"1,2,3,4", L"-5,-5,-5,-5",
};
const wchar_t* const c_keys[] = {
    L"Version", L"Height", L"Width", L"Weight", L"CharSet", L"FaceName", L"Standard", L"Custom", L"IsStandardSet",
    L"IsCustomSet", L"Multiplier", L"Divisor", L"Constant", L"BitmapID", L"BitmapBorder", L"GradientFactor",
    L"CompactMode", L"ShowReminder",
};

std::wstring Mutate(CRandom& rng, std::wstring str)
{
    int nMutations = 1 + (int)Pick(rng, 6);
    for (int i = 0; i < nMutations; i++)
    {
        size_t nAt = Pick(rng, str.size() + 1);
        switch (Pick(rng, 7))
        {
        case 0:   // flip bits of a character
            if (!str.empty())
                str[Pick(rng, str.size())] ^= (wchar_t)(1 << Pick(rng, 8));
            break;
        case 1:   // delete a run
            if (!str.empty())
            {
                size_t nFrom = Pick(rng, str.size());
                str.erase(nFrom, 1 + Pick(rng, std::min<size_t>(40, str.size() - nFrom)));
            }
            break;
        case 2:   // cut the end off
            str.resize(nAt);
            break;
        case 3:   // an attribute with an edge value
        case 4:
            str.insert(nAt, std::wstring(L" ") + c_keys[Pick(rng, _countof(c_keys))] + L"=\"" +
                                c_values[Pick(rng, _countof(c_values))] + L"\" ");
            break;
        case 5:   // replace the value of an existing attribute
        {
            size_t nQuote = str.find(L"=\"", nAt);
            if (nQuote != std::wstring::npos)
            {
                size_t nEnd = str.find(L'"', nQuote + 2);
                if (nEnd != std::wstring::npos)
                    str.replace(nQuote + 2, nEnd - nQuote - 2, c_values[Pick(rng, _countof(c_values))]);
            }
            break;
        }
        case 6:   // a long face name or an element name
            str.insert(nAt, L" FaceName=\"" + std::wstring(33 + Pick(rng, 400), L'A' + (wchar_t)Pick(rng, 26)) + L"\" ");
            break;
        }
    }
    return str;
}

std::wstring RandomConnectionString(CRandom& rng)
{
    const wchar_t* const c_parts[] = {L"Provider=", L"provider=custom", L"PROVIDER=MAPI", L"provider=xml", L"dsn=",
                                      L"Data Source=", L"data source=", L"'", L"\"", L"''", L";", L"c:\\a.xml",
                                      L"Encoding=", L" ", L"=", L"\x00e9"};
    std::wstring str;
    size_t nParts = Pick(rng, 12);
    for (size_t i = 0; i < nParts; i++)
    {
        if (Pick(rng, 4) == 0)
            str += (wchar_t)(1 + Pick(rng, 0xFFFE));
        else
            str += c_parts[Pick(rng, _countof(c_parts))];
    }
    return str;
}
} // namespace

int main(int argc, char** argv)
{
    unsigned nSeed = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 1;
    long long nCount = argc > 2 ? strtoll(argv[2], NULL, 10) : 2000;
    if (argc > 3)
        g_state.pszFailureFile = argv[3];
    ::SetUnhandledExceptionFilter(OnCrash);
    ::CreateThread(NULL, 0, Watchdog, NULL, 0, NULL);
    ::CoInitialize(NULL);

    // The settings of a theme with every value set, as the samples to mutate.
    std::wstring strSample;
    {
        CQKVSmartPtrInternalT<CFuzzTheme> ptrTheme(new CFuzzTheme());
        ptrTheme->m_clrBase.SetCustomValue(RGB(10, 20, 30));
        ptrTheme->m_pHeader->m_bkToday.m_nBitmapID.SetCustomValue(-5);
        ptrTheme->m_pHeader->m_pFormula->m_nDivisor.SetCustomValue(3);
        ptrTheme->m_pIcons->SetStandardValue(TRUE, FALSE, TRUE, FALSE, TRUE);
        CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Root"));
        ptrTheme->DoPropExchange(&px);
        strSample = (LPCTSTR)px.GetXML(FALSE);
    }

    CRandom rng(nSeed);
    HDC hdcScreen = ::GetDC(NULL);
    CDC dc;
    dc.Attach(::CreateCompatibleDC(hdcScreen));
    HBITMAP hbmp = ::CreateCompatibleBitmap(hdcScreen, 200, 40);
    ::SelectObject(dc, hbmp);
    for (long long i = 0; i < nCount; i++)
    {
        g_state.nIndex = i;
        g_state.strInput = Mutate(rng, strSample);
        g_state.nStartTick = ::GetTickCount64();
        {
            CQKVSmartPtrInternalT<CFuzzTheme> ptrTheme(new CFuzzTheme());
            CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Root"));
            if (px.LoadFromString(g_state.strInput.c_str()))
                ptrTheme->DoPropExchange(&px);
            CFuzzHeader* pHeader = ptrTheme->m_pHeader;
            pHeader->CalcHeight(&dc, 200);
            pHeader->DrawText(&dc, CRect(0, 0, 200, 40), i & 3, L"Monday", DT_SINGLELINE);
            pHeader->DrawTextCenter(&dc, CRect(0, 0, 200, 40), i & 3, L"4");
        }
        g_state.strInput = RandomConnectionString(rng);
        GetDataProviderTypeFromConnectionString(g_state.strInput.c_str(), 1);
        GetDataSourceFromConnectionString(g_state.strInput.c_str());
        CQKVSmartPtrInternalT<CQKVCalendarData> ptrProvider(CreateDataProviderFromConnectionString(g_state.strInput.c_str()));
        g_state.nStartTick = 0;
        if ((i + 1) % 1000 == 0)
        {
            printf("%lld inputs\n", i + 1);
            fflush(stdout);
        }
    }
    printf("theme_fuzz: %lld inputs, seed %u: no failure\n", nCount, nSeed);
    fflush(stdout);
    return 0;
}
