/*
 * Turns a header or footer format text into three printed columns, and keeps page margins in the
 * units of the user's locale. FormatTexts expands the codes for one page and fills the left,
 * centre and right texts; Draw then measures them, shrinks the caller's rectangle to the band they
 * need and paints them. Draw reads just those three texts, so FormatTexts has to run first for
 * every page. The options object owns one header and one footer, and they ask it back for the
 * locale that also decides the margin units. The menu function at the end types the same codes
 * into an edit box.
 */
#include "common/QKVPrintOptions.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "QKVResource.h"

#include <framework/Clock.h>
#include <framework/Controls.h>
#include <framework/Menu.h>
#include <framework/Print.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
// Indexed like the text arrays below: left, centre, right.
const UINT kAlignments[3] = {0, DT_CENTER, DT_RIGHT};

// Height of a text laid out in a column of the width.
int TextHeight(CDC* pDC, const CString& strText, int nWidth, UINT nAlign)
{
    CRect rc(0, 0, nWidth, 32000);
    pDC->DrawText(strText, rc, DT_WORDBREAK | DT_CALCRECT | nAlign);
    return rc.Height();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CQKVPrintPageHeaderFooter

IMPLEMENT_DYNAMIC(CQKVPrintPageHeaderFooter, CCmdTarget)

CQKVPrintPageHeaderFooter::CQKVPrintPageHeaderFooter(CQKVPrintOptions* pOwner, BOOL bHeader)
    : m_clrColor(0), m_bHeader(bHeader), m_pOwner(pOwner)
{
    GetIconLogFont(&m_lfFont);
}

CQKVPrintPageHeaderFooter::~CQKVPrintPageHeaderFooter()
{
}

// Takes over the look, the format and the expanded texts, but not m_bHeader or m_pOwner: a footer
// filled from a header stays a footer of its own options object.
void CQKVPrintPageHeaderFooter::Copy(CQKVPrintPageHeaderFooter* pSrc)
{
    if (pSrc == NULL)
        return;
    m_lfFont = pSrc->m_lfFont;
    m_clrColor = pSrc->m_clrColor;
    m_strFormatString = pSrc->m_strFormatString;
    m_strLeft = pSrc->m_strLeft;
    m_strCenter = pSrc->m_strCenter;
    m_strRight = pSrc->m_strRight;
}

void CQKVPrintPageHeaderFooter::Clear()
{
    GetIconLogFont(&m_lfFont);
    m_clrColor = 0;
    m_strFormatString.Empty();
    m_strLeft.Empty();
    m_strCenter.Empty();
    m_strRight.Empty();
}

// Judges the expanded texts, not the format, so a header with a format still counts as empty until
// FormatTexts has run.
BOOL CQKVPrintPageHeaderFooter::IsEmpty()
{
    return m_strLeft.IsEmpty() && m_strCenter.IsEmpty() && m_strRight.IsEmpty();
}

void CQKVPrintPageHeaderFooter::FormatTexts(CPrintInfo* pInfo, LPCTSTR pcszWndTitle)
{
    // Without a format or print info the three texts keep what they held.
    if (m_strFormatString.IsEmpty() || pInfo == NULL)
        return;
    LCID lcid = m_pOwner != NULL ? m_pOwner->GetActiveLCID() : LOCALE_USER_DEFAULT;

    // An escaped ampersand takes no part in what follows.
    CString strFormat = m_strFormatString;
    // The placeholder keeps the second ampersand from starting a code: "&&d" becomes "\x01d",
    // which no later replacement matches, and ends as the plain text "&d".
    strFormat.Replace(_T("&&"), _T("\x01"));

    CString strPage, strPages;
    strPage.Format(_T("%d"), (int)pInfo->m_nCurPage);
    // 0xFFFF stands for an unknown last page, also when there is no print dialog data to ask; it
    // prints as "*".
    UINT nMaxPage = pInfo->m_pPD != NULL ? pInfo->GetMaxPage() : 0xFFFF;
    if (nMaxPage == 0xFFFF)
        strPages = _T("*");
    else
        strPages.Format(_T("%d"), (int)nMaxPage);
    strFormat.Replace(_T("&p"), strPage);
    strFormat.Replace(_T("&P"), strPages);
    strFormat.Replace(_T("\\n"), _T("\n"));

    // The split comes before the title goes in, so a title holding "&b" cannot open another
    // column, nor can a "\n" inside a path break the line.
    SplitFormatText(strFormat);
    CString* pTexts[3] = {&m_strLeft, &m_strCenter, &m_strRight};
    for (CString* pText : pTexts)
    {
        // Dates go before the title: in a title such as "R&D" the "&D" would otherwise turn into
        // the long date.
        FormatDateTime(*pText, lcid);
        if (pcszWndTitle != NULL)
            pText->Replace(_T("&w"), pcszWndTitle);
        pText->Replace(_T("\x01"), _T("&"));
    }
}

// Cuts at the first two "&b" only; a further one stays in the right text. "A&bB&bC" gives A, B and
// C, while a text without any separator goes wholly to the left.
void CQKVPrintPageHeaderFooter::SplitFormatText(CString strFormat)
{
    m_strLeft.Empty();
    m_strCenter.Empty();
    m_strRight.Empty();
    int nPos = strFormat.Find(_T("&b"));
    if (nPos < 0)
    {
        m_strLeft = strFormat;
        return;
    }
    m_strLeft = strFormat.Left(nPos);
    strFormat = strFormat.Mid(nPos + 2);
    nPos = strFormat.Find(_T("&b"));
    if (nPos < 0)
    {
        m_strCenter = strFormat;
        return;
    }
    m_strCenter = strFormat.Left(nPos);
    m_strRight = strFormat.Mid(nPos + 2);
}

void CQKVPrintPageHeaderFooter::FormatDateTime(CString& strFormat, LCID lcidLocale)
{
    SYSTEMTIME st;
    AfxGetCurrentLocalTime(&st);
    // The buffers start empty, so a format call that writes nothing removes its code from the text
    // instead of inserting stray characters.
    TCHAR szShortDate[200] = _T(""), szLongDate[200] = _T(""), szTime[200] = _T(""), szTime24[200] = _T("");
    ::GetDateFormat(lcidLocale, DATE_SHORTDATE, &st, NULL, szShortDate, 200);
    ::GetDateFormat(lcidLocale, DATE_LONGDATE, &st, NULL, szLongDate, 200);
    ::GetTimeFormat(lcidLocale, 0, &st, NULL, szTime, 200);
    ::GetTimeFormat(lcidLocale, TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT, &st, NULL, szTime24, 200);
    strFormat.Replace(_T("&d"), szShortDate);
    strFormat.Replace(_T("&D"), szLongDate);
    strFormat.Replace(_T("&t"), szTime);
    strFormat.Replace(_T("&T"), szTime24);
}

// Rounds up: an extent of 250 in a width of 100 gives (250 + 99) / 100 = 3 lines, and 200 gives
// exactly 2. This is an estimate, as real wrapping breaks at words.
int AFX_CDECL CQKVPrintPageHeaderFooter::CountLines(int nWidth, int nExtent)
{
    nWidth = std::max(nWidth, 1);
    return (nExtent + nWidth - 1) / nWidth;
}

// Tries left and centre widths in steps of 15 and gives the rest to the right column. For a width
// of 900 the smallest column is 100, the left one runs from 100 up to at most 350, and the centre
// one leaves the right at least 100.
void AFX_CDECL CQKVPrintPageHeaderFooter::SearchColumnWidths(int nWidth, const int* pExtents, int* pWidths)
{
    // A narrow page must not make the smallest column 0 pixels wide.
    int nMin = std::max(nWidth / 9, 1);
    int nThird = nWidth / 3;
    int nBestCount = INT_MAX, nBestSpread = INT_MAX;
    pWidths[0] = pWidths[1] = pWidths[2] = 1;
    for (int w1 = nMin; w1 <= nWidth / 2 - nMin; w1 += 15)
    {
        for (int w2 = nMin; w2 <= nWidth - nMin - w1; w2 += 15)
        {
            int w3 = nWidth - w1 - w2;
            int nCenter = CountLines(w2, pExtents[1]);
            // A wider centre may still fit, so the search goes on with the next w2.
            if (nCenter > nBestCount)
                continue;
            int nRight = CountLines(w3, pExtents[2]);
            // The right column only gets narrower as w2 grows, so no later w2 can do better for
            // this w1.
            if (nRight > nBestCount)
                break;
            int nCount = std::max(std::max(CountLines(w1, pExtents[0]), nCenter), nRight);
            int nSpread = abs(nThird - w1) + abs(nThird - w2) + abs(nThird - w3);
            // With width 900 and extents 1000, 100 and 100, three lines are first reached at w1 =
            // 340. The spread then falls to 80 at 340, 265, 295; later splits with the same spread
            // do not replace it.
            if (nCount < nBestCount || (nCount == nBestCount && nSpread < nBestSpread))
            {
                nBestCount = nCount;
                nBestSpread = nSpread;
                pWidths[0] = w1;
                pWidths[1] = w2;
                pWidths[2] = w3;
            }
        }
    }
}

int CQKVPrintPageHeaderFooter::CalcSingleTextLayout(CDC* pDC, int nWidth, const CString& strLeft,
                                                    const CString& strCenter, const CString& strRight,
                                                    CSize& szLeft, CSize& szCenter, CSize& szRight)
{
    const CString* pTexts[3] = {&strLeft, &strCenter, &strRight};
    CSize* pSizes[3] = {&szLeft, &szCenter, &szRight};
    int nPresent = -1, nCount = 0;
    for (int i = 0; i < 3; i++)
    {
        CString strTrimmed = *pTexts[i];
        // A text of nothing but white space counts as absent; the trimmed copy serves this test
        // alone, and the text is measured as it stands.
        strTrimmed.TrimLeft();
        if (!strTrimmed.IsEmpty())
        {
            nPresent = i;
            nCount++;
        }
    }
    if (nCount != 1)
        return -1;
    for (int i = 0; i < 3; i++)
        *pSizes[i] = CSize(0, 0);
    int nHeight = TextHeight(pDC, *pTexts[nPresent], nWidth, kAlignments[nPresent]);
    *pSizes[nPresent] = CSize(nWidth, nHeight);
    return nHeight;
}

// Shares the page width among the left, centre and right texts of a header or footer and answers the
// height it takes. When the texts cannot simply sit in one line each, the widths are searched for so
// that the column needing most lines needs as few as possible, nearest equal thirds among equals.
int CQKVPrintPageHeaderFooter::CalcColumnWidths(CDC* pDC, int nWidth, const CString& strLeft,
                                                const CString& strCenter, const CString& strRight, CSize& szLeft,
                                                CSize& szCenter, CSize& szRight)
{
    // Zeroed first, so that each early return below leaves defined sizes.
    szLeft = szCenter = szRight = CSize(0, 0);
    if (pDC == NULL || pDC->GetSafeHdc() == NULL)
        return 0;
    int nSingle = CalcSingleTextLayout(pDC, nWidth, strLeft, strCenter, strRight, szLeft, szCenter, szRight);
    if (nSingle >= 0)
        return nSingle;
    if (nWidth <= 0)
        return 0;

    const CString* pTexts[3] = {&strLeft, &strCenter, &strRight};
    int nExtents[3];
    // In print preview the two handles differ, and the attribute DC is the one with the printer's
    // text metrics.
    HDC hAttribDC = pDC->m_hAttribDC != NULL ? pDC->m_hAttribDC : pDC->m_hDC;
    for (int i = 0; i < 3; i++)
    {
        // These extents ignore line breaks and only steer the search; the heights returned come
        // from real wrapping in TextHeight.
        SIZE sz = {0, 0};
        ::GetTextExtentPoint32(hAttribDC, *pTexts[i], pTexts[i]->GetLength(), &sz);
        nExtents[i] = sz.cx;
    }
    if (nExtents[0] == 0 && nExtents[1] == 0 && nExtents[2] == 0)
        return 0;
    for (int& nExtent : nExtents)
        nExtent = std::max(nExtent, 1);

    int nWidths[3];
    SearchColumnWidths(nWidth, nExtents, nWidths);
    CSize* pSizes[3] = {&szLeft, &szCenter, &szRight};
    int nHeight = 0;
    for (int i = 0; i < 3; i++)
    {
        *pSizes[i] = CSize(nWidths[i], TextHeight(pDC, *pTexts[i], nWidths[i], kAlignments[i]));
        nHeight = std::max(nHeight, (int)pSizes[i]->cy);
    }
    return nHeight;
}

void CQKVPrintPageHeaderFooter::Draw(CDC* pDC, CRect& rcRect, BOOL bCalculateOnly)
{
    // Declared before fontDC, which receives its address, and therefore destroyed after it.
    CFont font;
    font.CreateFontIndirect(&m_lfFont);
    CQKVFontDC fontDC(pDC, &font, m_clrColor);

    CSize szLeft, szCenter, szRight;
    int nHeight = CalcColumnWidths(pDC, rcRect.Width(), m_strLeft, m_strCenter, m_strRight, szLeft, szCenter, szRight);
    // A header keeps its top edge and a footer its bottom edge, with 3 units added to the text
    // height: 20 high from top 100 ends at 123. With nothing to print the band collapses to no
    // height. This happens before the return below, so a calculating call gets the band too.
    if (m_bHeader)
        rcRect.bottom = nHeight > 0 ? rcRect.top + nHeight + 3 : rcRect.top;
    else
        rcRect.top = nHeight > 0 ? rcRect.bottom - nHeight - 3 : rcRect.bottom;
    if (bCalculateOnly || nHeight == 0)
        return;

    int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcLeft(rcRect.left, rcRect.top, rcRect.left + szLeft.cx, rcRect.bottom);
    // DT_NOPREFIX prints an ampersand as a character; DrawText would otherwise drop it and
    // underline the next one.
    pDC->DrawText(m_strLeft, rcLeft, DT_WORDBREAK | DT_NOPREFIX);
    CRect rcCenter(rcLeft.right, rcRect.top, rcLeft.right + szCenter.cx, rcRect.bottom);
    pDC->DrawText(m_strCenter, rcCenter, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    // Anchored at the right edge, so a lone right text, whose neighbours have width 0, still gets
    // the full width.
    CRect rcRight(rcRect.right - szRight.cx, rcRect.top, rcRect.right, rcRect.bottom);
    pDC->DrawText(m_strRight, rcRight, DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX);
    pDC->SetBkMode(nOldBkMode);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVPrintOptions

IMPLEMENT_DYNAMIC(CQKVPrintOptions, CCmdTarget)

CQKVPrintOptions::CQKVPrintOptions() : m_bBlackWhitePrinting(FALSE), m_nBlackWhiteContrast(0)
{
    // Virtual calls from here reach this class: the base locale decides the units.
    int nMargin = IsMarginsMeasureInches() ? 500 : 1000;
    // Half an inch or 10 mm. The unit is not stored with the numbers: GetMarginsHimetric asks the
    // locale again at each call.
    m_rcMargins.SetRect(nMargin, nMargin, nMargin, nMargin);
    m_pPageHeader = new CQKVPrintPageHeaderFooter(this, TRUE);
    m_pPageFooter = new CQKVPrintPageHeaderFooter(this, FALSE);
}

CQKVPrintOptions::~CQKVPrintOptions()
{
    // These objects are reference counted, so the destructor gives up its reference rather than
    // deleting them.
    m_pPageHeader->InternalRelease();
    m_pPageFooter->InternalRelease();
}

// Overriding this changes both the margin units and the date and time texts.
LCID CQKVPrintOptions::GetActiveLCID()
{
    return LOCALE_USER_DEFAULT;
}

BOOL CQKVPrintOptions::IsMarginsMeasureInches()
{
    TCHAR szMeasure[4] = _T("");
    ::GetLocaleInfo(GetActiveLCID(), LOCALE_IMEASURE, szMeasure, 4);
    // The system answers "0" for metric; a failed call leaves the buffer empty, which also reads
    // as metric.
    return _ttoi(szMeasure) != 0;
}

CRect CQKVPrintOptions::GetMarginsHimetric()
{
    if (!IsMarginsMeasureInches())
        return m_rcMargins;
    // A thousandth of an inch is 2.54 hundredths of a millimetre, so 500 becomes 1270; fractions
    // are cut off.
    return CRect(m_rcMargins.left * 254 / 100, m_rcMargins.top * 254 / 100, m_rcMargins.right * 254 / 100,
                 m_rcMargins.bottom * 254 / 100);
}

CRect CQKVPrintOptions::GetMarginsLP(CDC* pDC)
{
    if (pDC == NULL || pDC->GetSafeHdc() == NULL)
        return CRect(0, 0, 0, 0);
    CRect rc = GetMarginsHimetric();
    // The four margins are distances, not corners, so they are converted as two sizes, each
    // pairing a horizontal with a vertical value.
    CSize szTopLeft(rc.left, rc.top), szBottomRight(rc.right, rc.bottom);
    pDC->HIMETRICtoLP(&szTopLeft);
    pDC->HIMETRICtoLP(&szBottomRight);
    return CRect(szTopLeft.cx, szTopLeft.cy, szBottomRight.cx, szBottomRight.cy);
}

// ---------------------------------------------------------------------------------------------------------------
// The specifier menu

// The menu under the page setup's format button: the chosen field (date, time, page, pages, title, a
// literal & or a line break) is typed into the header or footer box as its field code, at the caret.
void AFXAPI ShowHeaderFooterFormatMenu(CWnd* pParent, CEdit* pEdit, CWnd* pButton)
{
    // These texts must match the codes that FormatTexts, SplitFormatText and FormatDateTime look
    // for, including case.
    static const struct
    {
        UINT nID;
        LPCTSTR lpszSpecifier;
    } s_specifiers[] = {
        {QKV_ID_HF_SHORTDATE, _T("&d")},   {QKV_ID_HF_LONGDATE, _T("&D")},  {QKV_ID_HF_TIME, _T("&t")},
        {QKV_ID_HF_TIME24, _T("&T")},      {QKV_ID_HF_PAGE, _T("&p")},      {QKV_ID_HF_PAGES, _T("&P")},
        {QKV_ID_HF_SECTIONS, _T("&b")},    {QKV_ID_HF_TITLE, _T("&w")},     {QKV_ID_HF_AMPERSAND, _T("&&")},
        {QKV_ID_HF_NEWLINE, _T("\\n")},
    };
    if (pParent == NULL || pEdit == NULL || pButton == NULL)
        return;
    CMenu menu;
    if (!QKVGetResourceManager()->LoadMenu(&menu, QKV_IDR_PRINT_HEADERFOOTER))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == NULL)
        return;
    CRect rcButton;
    pButton->GetWindowRect(&rcButton);
    // TPM_RETURNCMD makes the call return the chosen ID, or 0 when cancelled, instead of sending a
    // command to the parent.
    UINT nID = (UINT)pPopup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, rcButton.left, rcButton.bottom + 1,
                                            pParent);
    // Focus goes back to the box even after a cancelled menu, so typing can continue.
    pEdit->SetFocus();
    for (const auto& specifier : s_specifiers)
    {
        if (specifier.nID == nID)
        {
            pEdit->ReplaceSel(specifier.lpszSpecifier, TRUE);
            break;
        }
    }
}
