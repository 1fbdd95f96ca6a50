// Text of the print preview DC: laid out on the printer, placed on the screen. A font shrunk to a preview's
// scale measures wider than the printer's (glyphs cannot get narrower than a pixel or two), so a text drawn by
// the screen alone overflows the place the printer measured for it and is cut or wraps differently. Here every
// decision (line breaks, ellipsis, alignment) is the printer's, and each character is put on the screen at the
// printer's advance.
#include <framework/Preview.h>
#include <framework/String.h>

#include <algorithm>
#include <vector>

namespace
{
const TCHAR ELLIPSIS[] = _T("...");

// One line of a laid-out text: its characters and, when it has one, the character drawn underlined.
struct PrinterLine
{
    CString strText;
    int nUnderline = -1;
};

// Removes the prefix marks: "&&" stands for "&", "&x" underlines x. Answers the index of the last underlined
// character in the result (or -1).
int StripPrefixes(CString& str)
{
    CString strOut;
    int nUnderline = -1;
    for (int i = 0; i < str.GetLength(); i++)
    {
        TCHAR ch = str[i];
        if (ch == _T('&') && i + 1 < str.GetLength())
        {
            ch = str[++i];
            if (ch != _T('&'))
                nUnderline = strOut.GetLength();
        }
        else if (ch == _T('&'))
            continue;   // a mark at the very end marks nothing
        strOut += ch;
    }
    str = strOut;
    return nUnderline;
}

int TextWidth(HDC hDC, const CString& str)
{
    SIZE size = {0, 0};
    if (!str.IsEmpty())
        ::GetTextExtentPoint32(hDC, str, str.GetLength(), &size);
    return size.cx;
}

// How many leading characters of str fit in nWidth on hDC.
int FitCount(HDC hDC, LPCTSTR psz, int nLen, int nWidth)
{
    if (nLen <= 0 || nWidth <= 0)
        return 0;
    int nFit = 0;
    SIZE size;
    if (!::GetTextExtentExPoint(hDC, psz, nLen, nWidth, &nFit, NULL, &size))
        return 0;
    return std::max(0, std::min(nFit, nLen));
}

// Cuts a line wider than nWidth and ends it with an ellipsis.
void AddEllipsis(HDC hDC, PrinterLine& line, int nWidth)
{
    if (TextWidth(hDC, line.strText) <= nWidth)
        return;
    int nRoom = nWidth - TextWidth(hDC, CString(ELLIPSIS));
    int nKeep = FitCount(hDC, line.strText, line.strText.GetLength(), nRoom);
    line.strText = line.strText.Left(nKeep) + ELLIPSIS;
    if (line.nUnderline >= nKeep)
        line.nUnderline = -1;
}

// Breaks one paragraph into lines no wider than nWidth between words. A word wider than a line by itself is
// broken within (bBreakWords, as an edit control does) or left to run past the edge.
void BreakParagraph(HDC hDC, const CString& strPara, int nUnderline, int nWidth, BOOL bBreakWords,
                    std::vector<PrinterLine>& lines)
{
    int nLen = strPara.GetLength();
    int nPos = 0;
    do
    {
        int nRest = nLen - nPos;
        int nFit = FitCount(hDC, (LPCTSTR)strPara + nPos, nRest, nWidth);
        int nLine = nRest, nNext = nLen;
        if (nFit < nRest)
        {
            // The last blank at or before the first character that does not fit.
            int nBreak = -1;
            for (int i = nPos + nFit; i > nPos; i--)
            {
                if (strPara[i] == _T(' '))
                {
                    nBreak = i;
                    break;
                }
            }
            if (nBreak > nPos)
            {
                // The blanks at the break stay with the line: they count in its width, as they do when the
                // printer lays the text out.
                nNext = nBreak;
                while (nNext < nLen && strPara[nNext] == _T(' '))
                    nNext++;
                nLine = nNext - nPos;
            }
            else if (bBreakWords)
            {
                nLine = std::max(1, nFit);
                nNext = nPos + nLine;
            }
            else
            {
                // The word runs past the edge, whole; its blanks are not counted.
                nNext = nPos + nFit;
                while (nNext < nLen && strPara[nNext] != _T(' '))
                    nNext++;
                nLine = nNext - nPos;
                while (nNext < nLen && strPara[nNext] == _T(' '))
                    nNext++;
            }
        }
        PrinterLine line;
        line.strText = strPara.Mid(nPos, nLine);
        if (nUnderline >= nPos && nUnderline < nPos + nLine)
            line.nUnderline = nUnderline - nPos;
        lines.push_back(line);
        nPos = nNext;
    } while (nPos < nLen);
}
} // namespace

BOOL CPreviewDC::IsScaledText() const
{
    return m_hDC != NULL && m_hAttribDC != NULL && m_hDC != m_hAttribDC;
}

int CPreviewDC::PrinterAdvances(LPCTSTR lpszString, int nCount, INT* pAdvances) const
{
    if (nCount <= 0)
        return 0;
    // The printer's extent after each character: the advances are the steps between them, so they add up to
    // the width the printer measures for the whole text (kerning and overhang included).
    std::vector<INT> extents(nCount, 0);
    SIZE size = {0, 0};
    if (::GetTextExtentExPoint(m_hAttribDC, lpszString, nCount, 0, NULL, extents.data(), &size))
    {
        int nPrev = 0;
        for (int i = 0; i < nCount; i++)
        {
            pAdvances[i] = extents[i] - nPrev;
            nPrev = extents[i];
        }
        return size.cx;
    }
    int nTotal = 0;
    for (int i = 0; i < nCount; i++)
    {
        SIZE sizeChar = {0, 0};
        ::GetTextExtentPoint32(m_hAttribDC, lpszString + i, 1, &sizeChar);
        pAdvances[i] = sizeChar.cx;
        nTotal += sizeChar.cx;
    }
    return nTotal;
}

BOOL CPreviewDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    return ExtTextOut(x, y, 0, NULL, lpszString, (UINT)std::max(0, nCount), NULL);
}

BOOL CPreviewDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                            LPINT lpDxWidths)
{
    // Advances the caller gives, and glyph indices (which the printer cannot measure as text), stay as they are.
    if (!IsScaledText() || lpDxWidths != NULL || lpszString == NULL || nCount == 0 || (nOptions & ETO_GLYPH_INDEX))
        return CDC::ExtTextOut(x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    std::vector<INT> advances(nCount, 0);
    PrinterAdvances(lpszString, (int)nCount, advances.data());
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, advances.data());
}

int CPreviewDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    return DrawPrinterText(lpszString, nCount, lpRect, nFormat);
}

int CPreviewDC::DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams)
{
    // Margins and tab lengths, and a text the caller wants back modified, are left to the screen.
    if (lpDTParams != NULL || (nFormat & DT_MODIFYSTRING))
        return CDC::DrawTextEx(lpszString, nCount, lpRect, nFormat, lpDTParams);
    return DrawPrinterText(lpszString, nCount, lpRect, nFormat);
}

int CPreviewDC::DrawPrinterText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    if (lpszString == NULL || lpRect == NULL)
        return CDC::DrawText(lpszString, nCount, lpRect, nFormat);
    int nLen = nCount < 0 ? lstrlen(lpszString) : nCount;
    CString strText(lpszString, nLen);
    const UINT nScreenOnly = DT_PATH_ELLIPSIS | DT_RTLREADING | DT_PREFIXONLY | DT_TABSTOP | DT_INTERNAL;
    BOOL bTabs = (nFormat & DT_EXPANDTABS) && strText.Find(_T('\t')) >= 0;
    if (!IsScaledText() || (nFormat & nScreenOnly) || bTabs)
        return CDC::DrawText(lpszString, nCount, lpRect, nFormat);
    // An empty text has no lines to lay out and nothing to draw; its measure is still the printer's.
    if (nLen == 0)
    {
        if (nFormat & DT_CALCRECT)
            return ::DrawText(m_hAttribDC, lpszString, nCount, lpRect, nFormat & ~DT_MODIFYSTRING);
        return 0;
    }

    HDC hAttrib = m_hAttribDC;
    int nUnderline = (nFormat & DT_NOPREFIX) ? -1 : StripPrefixes(strText);
    const int nWidth = std::max(0, (int)(lpRect->right - lpRect->left));
    const BOOL bSingle = (nFormat & DT_SINGLELINE) != 0;

    // The lines as the printer lays them out.
    std::vector<PrinterLine> lines;
    if (bSingle)
        lines.push_back(PrinterLine{strText, nUnderline});
    else
    {
        int nStart = 0;
        for (;;)
        {
            int nEnd = nStart;
            while (nEnd < strText.GetLength() && strText[nEnd] != _T('\r') && strText[nEnd] != _T('\n'))
                nEnd++;
            CString strPara = strText.Mid(nStart, nEnd - nStart);
            int nParaUnderline = nUnderline >= nStart && nUnderline < nEnd ? nUnderline - nStart : -1;
            if ((nFormat & DT_WORDBREAK) && !strPara.IsEmpty())
                BreakParagraph(hAttrib, strPara, nParaUnderline, nWidth, (nFormat & DT_EDITCONTROL) != 0, lines);
            else
                lines.push_back(PrinterLine{strPara, nParaUnderline});
            if (nEnd >= strText.GetLength())
                break;
            // "\r\n" is one break.
            BOOL bCrLf = strText[nEnd] == _T('\r') && nEnd + 1 < strText.GetLength() && strText[nEnd + 1] == _T('\n');
            nStart = nEnd + (bCrLf ? 2 : 1);
        }
    }
    if (nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
    {
        for (PrinterLine& line : lines)
            AddEllipsis(hAttrib, line, nWidth);
    }

    TEXTMETRIC tm = {};
    ::GetTextMetrics(hAttrib, &tm);
    const int nLineHeight = tm.tmHeight + ((nFormat & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int nWidest = 0;
    for (const PrinterLine& line : lines)
        nWidest = std::max(nWidest, TextWidth(hAttrib, line.strText));
    const int nTotalHeight = nLineHeight * (int)lines.size();

    if (nFormat & DT_CALCRECT)
    {
        lpRect->right = lpRect->left + nWidest;
        lpRect->bottom = lpRect->top + nTotalHeight;
        return nTotalHeight;
    }

    int y = lpRect->top;
    if (bSingle && (nFormat & DT_VCENTER))
        y = lpRect->top + (lpRect->bottom - lpRect->top - nLineHeight) / 2;
    else if (bSingle && (nFormat & DT_BOTTOM))
        y = lpRect->bottom - nLineHeight;

    // Text alignment is DrawText's own business: the lines are placed by their top left corners.
    UINT nAlignOld = ::SetTextAlign(m_hDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const UINT nOptions = (nFormat & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    std::vector<INT> advances;
    for (const PrinterLine& line : lines)
    {
        // A multi-line edit control shows no partly visible last line.
        if ((nFormat & DT_EDITCONTROL) && !bSingle && y + nLineHeight > lpRect->bottom && y != lpRect->top)
            break;
        int nChars = line.strText.GetLength();
        advances.assign(std::max(1, nChars), 0);
        int nLineWidth = PrinterAdvances(line.strText, nChars, advances.data());
        int x = lpRect->left;
        if (nFormat & DT_CENTER)
            x = lpRect->left + (nWidth - nLineWidth) / 2;
        else if (nFormat & DT_RIGHT)
            x = lpRect->right - nLineWidth;
        if (nChars > 0)
            ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, line.strText, (UINT)nChars, advances.data());
        if (line.nUnderline >= 0 && !(nFormat & DT_HIDEPREFIX))
        {
            int xUnderline = x;
            for (int i = 0; i < line.nUnderline; i++)
                xUnderline += advances[i];
            RECT rcLine = {xUnderline, y + tm.tmAscent + 1, xUnderline + advances[line.nUnderline],
                           y + tm.tmAscent + 1 + std::max(1, (int)(tm.tmHeight / 16))};
            if (nOptions & ETO_CLIPPED)
                ::IntersectRect(&rcLine, &rcLine, lpRect);
            HBRUSH hBrush = ::CreateSolidBrush(::GetTextColor(m_hDC));
            ::FillRect(m_hDC, &rcLine, hBrush);
            ::DeleteObject(hBrush);
        }
        y += nLineHeight;
    }
    ::SetTextAlign(m_hDC, nAlignOld);
    if (bSingle && (nFormat & (DT_VCENTER | DT_BOTTOM)))
        return y - lpRect->top;
    return nTotalHeight;
}
