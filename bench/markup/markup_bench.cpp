// Times the markup engine on generated documents: parsing, the first layout and drawing at 1280 x 1024,
// and a second layout at the same size, which the caches should serve.
//
// Two documents of 2,000 elements each: text (a text block of paragraphs, each an embedded text block of
// runs, spans, bold, italic, hyperlinks and line breaks) and a screen (a grid of cards: rounded borders
// with gradients, stack, wrap and dock panels, shapes, paths and text), the screen drawn once with GDI+
// and once with GDI alone. Targets: parsing at 20 MB/s or more; layout plus drawing into a 32-bit DIB
// section under 16 ms; the second layout far below the first; the screen through GDI+ within 3 times
// its time through GDI (the two timed in alternate rounds), and with repeated shapes copied from tiles
// the same byte for byte as with every shape drawn by GDI+. Each figure is the median of the rounds,
// in which the engine reuses the memory of the round before; the fastest rounds and the very first
// round are shown apart.
//
//   markup_bench [elements] [rounds]

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/QKVImageManager.h"
#include "markup/QKVMarkup.h"
#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupContext.h"
#include "markup/QKVMarkupParser.h"
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupGdiPlusDeviceContext.h"
#include "markup/QKVMarkupUIElement.h"

#include "../BenchVerdict.h"

namespace
{
double Now()
{
    static LARGE_INTEGER s_frequency = {};
    if (s_frequency.QuadPart == 0)
        ::QueryPerformanceFrequency(&s_frequency);
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return (double)now.QuadPart * 1000.0 / (double)s_frequency.QuadPart;   // milliseconds
}

const char* const c_words[] = {"calendar", "meeting",  "review", "the",     "quarterly", "plan",  "with",
                               "team",     "room",     "agenda", "notes",   "follow",    "up",    "on",
                               "project",  "deadline", "budget", "and",     "a",         "draft", "report"};

std::string Words(unsigned& nSeed, int nCount)
{
    std::string str;
    for (int i = 0; i < nCount; i++)
    {
        nSeed = nSeed * 1103515245 + 12345;
        if (i > 0)
            str += ' ';
        str += c_words[(nSeed >> 16) % (sizeof(c_words) / sizeof(c_words[0]))];
    }
    return str;
}

// A text block of paragraphs; *pnElements gets the number of elements (tags) it holds.
std::string MakeDocument(int nTargetElements, int* pnElements)
{
    unsigned nSeed = 1;
    std::string str = "<TextBlock TextWrapping='Wrap' Background='White'>";
    int nElements = 1;
    for (int nParagraph = 0; nElements < nTargetElements; nParagraph++)
    {
        str += "<TextBlock TextWrapping='Wrap' Width='1260' Margin='0,0,0,4'>";
        str += "<Bold>" + std::to_string(nParagraph + 1) + ".</Bold> " + Words(nSeed, 8) + " ";
        str += "<Run Foreground='DarkRed'>" + Words(nSeed, 5) + "</Run> ";
        str += "<Italic>" + Words(nSeed, 4) + " <Bold>" + Words(nSeed, 2) + "</Bold></Italic> ";
        str += Words(nSeed, 12) + " <Hyperlink>" + Words(nSeed, 2) + "</Hyperlink> ";
        str += "<Span FontSize='15' Foreground='Navy'>" + Words(nSeed, 6) + "</Span><LineBreak/>";
        str += Words(nSeed, 10) + " <Underline>" + Words(nSeed, 3) + "</Underline>.";
        str += "</TextBlock><LineBreak/>";
        nElements += 10;
    }
    str += "</TextBlock>";
    *pnElements = nElements;
    return str;
}

// A screen of cards in a grid; *pnElements gets the number of elements it holds.
std::string MakeScreen(int nTargetElements, int* pnElements)
{
    unsigned nSeed = 7;
    const int nColumns = 8;
    int nCards = std::max(1, (nTargetElements - 2) / 25);
    int nRows = (nCards + nColumns - 1) / nColumns;
    std::string str = "<Grid Background='White'><Grid.ColumnDefinitions>";
    for (int i = 0; i < nColumns; i++)
        str += i % 2 ? "<ColumnDefinition Width='2*'/>" : "<ColumnDefinition Width='*' MinWidth='60'/>";
    str += "</Grid.ColumnDefinitions><Grid.RowDefinitions>";
    for (int i = 0; i < nRows; i++)
        str += "<RowDefinition Height='Auto'/>";
    str += "</Grid.RowDefinitions>";
    int nElements = 1 + nColumns + nRows;
    for (int nCard = 0; nCard < nCards; nCard++)
    {
        str += "<Border Grid.Column='" + std::to_string(nCard % nColumns) + "' Grid.Row='" +
               std::to_string(nCard / nColumns) + "' Margin='3' BorderThickness='1' CornerRadius='5' "
               "BorderBrush='#FF6080A0' Padding='3'><Border.Background><LinearGradientBrush StartPoint='0,0' "
               "EndPoint='0,1'><GradientStop Color='#FFF4F8FF' Offset='0'/><GradientStop Color='#C0D0E4F8' "
               "Offset='1'/></LinearGradientBrush></Border.Background><DockPanel><StackPanel DockPanel.Dock='Top' "
               "Orientation='Horizontal'><Ellipse Width='10' Height='10' Fill='#FF3070C0' Stroke='Navy'/>"
               "<TextBlock Margin='3,0,0,0'><Bold>" + Words(nSeed, 2) + "</Bold></TextBlock></StackPanel>"
               "<WrapPanel DockPanel.Dock='Bottom'><Rectangle Width='12' Height='6' RadiusX='2' RadiusY='2' "
               "Fill='#8040A040'/><Line X1='0' Y1='0' X2='12' Y2='6' Stroke='Gray' StrokeThickness='2'/><Path "
               "Width='8' Height='8' Stretch='Fill' Fill='#FFE08020' Data='M 0,0 L 8,0 S 10,5 8,10 l -8,0 Z'/>"
               "<Polygon Points='0,6 6,0 12,6' Fill='Teal'/></WrapPanel><TextBlock TextWrapping='Wrap'>" +
               Words(nSeed, 6) + " <Italic>" + Words(nSeed, 3) + "</Italic></TextBlock></DockPanel></Border>";
        nElements += 24;
    }
    str += "</Grid>";
    *pnElements = nElements;
    return str;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The fastest round: on a machine busy with other work the median also counts the waits for a processor.
double Best(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Parses, lays out and draws the document the rounds asked, and prints the figures under the title.
int Run(const char* pszTitle, const std::string& strDocument, int nElements, int nRounds, CQKVMarkupContext* pContext,
        HDC hdc, const RECT& rc)
{
    const int cx = rc.right, cy = rc.bottom;
    // The first round, into memory the process has not touched yet (costly under Wine), for reference.
    double tCold0 = Now();
    CQKVMarkupUIElement* pCold = QKVMarkupParseText(pContext, strDocument.c_str());
    double tCold1 = Now();
    if (pCold == NULL)
    {
        CQKVMarkupParser parser;
        parser.SetInput(strDocument.c_str());
        CQKVMarkupBuilder builder(pContext);
        if (CQKVMarkupUIElement* pAgain = builder.Parse(&parser))
            pAgain->Release();
        printf("the document does not parse: %ls\n", builder.GetErrorText());
        return 1;
    }
    QKVMarkupRenderElement(pCold, hdc, &rc);
    double tCold2 = Now();
    QKVMarkupReleaseElement(&pCold);

    std::vector<double> parse, first, second, redraw;
    for (int i = 0; i < nRounds; i++)
    {
        double t0 = Now();
        CQKVMarkupUIElement* pRoot = QKVMarkupParseText(pContext, strDocument.c_str());
        double t1 = Now();
        // The first layout (the first arrange measures) and drawing.
        QKVMarkupRenderElement(pRoot, hdc, &rc);
        double t2 = Now();
        // A second layout at the same size.
        QKVMarkupMeasureElement(pRoot, cx, cy);
        pRoot->Arrange(rc);
        double t3 = Now();
        QKVMarkupRenderElement(pRoot, hdc, &rc);
        double t4 = Now();
        QKVMarkupReleaseElement(&pRoot);
        parse.push_back(t1 - t0);
        first.push_back(t2 - t1);
        second.push_back(t3 - t2);
        redraw.push_back(t4 - t3);
    }

    double dParse = Median(parse), dFirst = Median(first), dSecond = Median(second), dRedraw = Median(redraw);
    double dMBs = strDocument.size() / 1048576.0 / (dParse / 1000.0);
    printf("%s: %d elements, %zu bytes of markup, %d rounds (medians)\n", pszTitle, nElements, strDocument.size(),
           nRounds);
    printf("  parse                 %8.2f ms  %7.1f MB/s   (target: 20 MB/s or more)  %s\n", dParse, dMBs,
           VerdictAtLeast(dMBs, 20));
    printf("  first layout + render %8.2f ms               (target: under 16 ms)      %s\n", dFirst,
           VerdictOf(dFirst < 16));
    printf("  second layout         %8.3f ms               (target: served by the caches) %s\n", dSecond,
           VerdictOf(dSecond < dFirst / 10));
    printf("  render again          %8.2f ms\n", dRedraw);
    printf("  fastest rounds        parse %.2f ms (%.1f MB/s), first layout + render %.2f ms, second layout %.3f ms\n",
           Best(parse), strDocument.size() / 1048576.0 / (Best(parse) / 1000.0), Best(first), Best(second));
    printf("  first round (cold)    parse %.2f ms, layout + render %.2f ms\n", tCold1 - tCold0, tCold2 - tCold1);
    return 0;
}
// Shapes drawn again are copied from the pixels GDI+ gave them the time before: the screen so drawn (with
// tiles made in the paint, and with the tiles kept from the paint before) must be the screen with every
// shape drawn by GDI+, byte for byte. The figures are the medians of the rounds of each way, one way after
// the other (in turns, the tiles made anew leave the next paint fresh memory to touch, costly under Wine).
int CompareTiles(const std::string& strScreen, int nRounds, CQKVMarkupContext* pContext, HDC hdc, const RECT& rc,
                 const DWORD* pBits)
{
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    size_t nPixels = (size_t)rc.right * rc.bottom;
    std::vector<DWORD> drawn[3];
    std::vector<double> times[3];
    size_t nDiffering[3] = {};
    int nTiles = 0, nCopied = 0;
    size_t cbTiles = 0;
    for (int i = 0; i < 3; i++)
    {
        for (int nRound = 0; nRound < std::max(1, nRounds); nRound++)
        {
            pLoader->m_bNoShapeTiles = i == 0;
            CQKVMarkupGdiPlusShapeCache* pShapes = pLoader->m_spareLayer.pShapes;
            if (i == 1 && pShapes)
                pShapes->Clear();
            int nCopiedBefore = pShapes ? pShapes->m_nCopied : 0;
            CQKVMarkupUIElement* pRoot = QKVMarkupParseText(pContext, strScreen.c_str());
            ::PatBlt(hdc, 0, 0, rc.right, rc.bottom, BLACKNESS);
            double t0 = Now();
            QKVMarkupRenderElement(pRoot, hdc, &rc);
            ::GdiFlush();
            times[i].push_back(Now() - t0);
            QKVMarkupReleaseElement(&pRoot);
            if (nRound == 0)
                drawn[i].assign(pBits, pBits + nPixels);
            else
                for (size_t n = 0; n < nPixels; n++)
                    nDiffering[i] += pBits[n] != drawn[0][n];
            pShapes = pLoader->m_spareLayer.pShapes;
            if (i == 2 && pShapes && nRound == 0)
            {
                nTiles = pShapes->GetCount();
                cbTiles = pShapes->GetPixelBytes();
                nCopied = pShapes->m_nCopied - nCopiedBefore;
            }
        }
    }
    pLoader->m_bNoShapeTiles = FALSE;
    for (size_t n = 0; n < nPixels; n++)
        for (int i = 1; i < 3; i++)
            nDiffering[i] += drawn[i][n] != drawn[0][n];
    BOOL bSame = nDiffering[0] + nDiffering[1] + nDiffering[2] == 0;
    printf("markup_bench screen, GDI+ with repeated shapes copied: %zu pixels differ with tiles made in the paint, %zu "
           "with the tiles kept  %s\n", nDiffering[1], nDiffering[2], VerdictOf(bSame));
    printf("  layout + render       %.2f ms every shape drawn, %.2f ms tiles made in the paint, %.2f ms tiles kept "
           "(%d shapes copied from %d entries, %zu KB)\n", Median(times[0]), Median(times[1]), Median(times[2]),
           nCopied, nTiles, cbTiles / 1024);
    return bSame ? 0 : 1;
}

// The screen's layout and drawing through GDI+ against GDI alone, in alternate rounds so that both ways
// meet the same load on the machine; the medians of the two ways are compared.
void CompareWithGdi(const std::string& strScreen, int nRounds, CQKVMarkupContext* pContext, HDC hdc, const RECT& rc)
{
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    const ULONG_PTR nToken = pLoader->m_nToken;
    std::vector<double> times[2];
    for (int nRound = 0; nRound < std::max(1, nRounds); nRound++)
        for (int i = 0; i < 2; i++)
        {
            // The device contexts fall back to GDI while the loader reports no started GDI+.
            pLoader->m_nToken = i == 0 ? nToken : 0;
            CQKVMarkupUIElement* pRoot = QKVMarkupParseText(pContext, strScreen.c_str());
            double t0 = Now();
            QKVMarkupRenderElement(pRoot, hdc, &rc);
            ::GdiFlush();
            times[i].push_back(Now() - t0);
            QKVMarkupReleaseElement(&pRoot);
        }
    pLoader->m_nToken = nToken;
    const double dGdiPlus = Median(times[0]), dGdi = Median(times[1]);
    printf("markup_bench screen: GDI+ takes %.1f times as long as GDI (target: 3 times or less)  %s\n"
           "  first layout + render %.2f ms through GDI+, %.2f ms through GDI (medians of %d alternate rounds)\n",
           dGdiPlus / dGdi, VerdictOf(dGdiPlus <= 3 * dGdi), dGdiPlus, dGdi, std::max(1, nRounds));
}
} // namespace

int main(int argc, char** argv)
{
    int nTargetElements = argc > 1 ? atoi(argv[1]) : 2000;
    int nRounds = argc > 2 ? atoi(argv[2]) : 20;

    CQKVMarkupContext* pContext = QKVMarkupCreateContext(NULL);
    const int cx = 1280, cy = 1024;
    HDC hdc = ::CreateCompatibleDC(NULL);
    LPBYTE pBits = NULL;
    HBITMAP hBitmap = Create32BitDIBSection(hdc, cx, cy, &pBits);
    HGDIOBJ hOld = ::SelectObject(hdc, hBitmap);
    RECT rc = {0, 0, cx, cy};

    int nElements = 0, nResult = 0;
    std::string strText = MakeDocument(nTargetElements, &nElements);
    nResult |= Run("markup_bench text", strText, nElements, nRounds, pContext, hdc, rc);
    std::string strScreen = MakeScreen(nTargetElements, &nElements);
    CQKVMarkupGdiPlusLoader* pLoader = QKVGetMarkupGdiPlusLoader();
    if (pLoader->IsAvailable())
        nResult |= Run("markup_bench screen, GDI+", strScreen, nElements, nRounds, pContext, hdc, rc);
    else
        printf("markup_bench screen, GDI+: GDI+ is not available\n");
    if (pLoader->IsAvailable())
        nResult |= CompareTiles(strScreen, nRounds, pContext, hdc, rc, (const DWORD*)pBits);
    // The device contexts fall back to GDI while the loader reports no started GDI+.
    ULONG_PTR nToken = pLoader->m_nToken;
    pLoader->m_nToken = 0;
    nResult |= Run("markup_bench screen, GDI", strScreen, nElements, nRounds, pContext, hdc, rc);
    pLoader->m_nToken = nToken;
    if (pLoader->IsAvailable())
        CompareWithGdi(strScreen, nRounds, pContext, hdc, rc);

    ::SelectObject(hdc, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hdc);
    QKVMarkupReleaseContext(&pContext);
    return BenchExitStatus(nResult);
}
