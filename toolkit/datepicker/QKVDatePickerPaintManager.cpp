/*
 * Measures and draws the parts of a date picker: border, buttons, month titles, weekday initials,
 * week numbers and days. RefreshMetrics fills the colours that the drawing methods read, so it
 * runs in the constructor and again whenever a setting that affects them changes. A day's
 * background is painted at once, while its number and frames are either drawn directly or, between
 * BeginDayTexts and EndDayTexts, kept and drawn together at the end. The Calc methods measure with
 * the same fonts that the drawing uses, so a change of font or margin has to suit both sides.
 */
#include "datepicker/QKVDatePickerPaintManager.h"

#include "QKVCalendarResource.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVResourceManager.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerItems.h"

#include <vssym32.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CQKVDatePickerPaintManager, CCmdTarget)

namespace
{
// Shared by the direct and the gathered drawing so that both place a number alike. DT_NOCLIP lets
// a wide number run over the edge of its cell instead of being cut.
const UINT DAY_TEXT_FORMAT = DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;

// Every other pixel of the rectangle's outline.
void DrawDottedRect(CDC* pDC, const CRect& rc, COLORREF clr)
{
    // The right and bottom edges of a rectangle lie outside it, hence the - 1 for the far sides. A
    // width of 10 from x = 0 puts dots at 0, 2, 4, 6 and 8.
    for (int x = rc.left; x < rc.right; x += 2)
    {
        pDC->SetPixelV(x, rc.top, clr);
        pDC->SetPixelV(x, rc.bottom - 1, clr);
    }
    for (int y = rc.top; y < rc.bottom; y += 2)
    {
        pDC->SetPixelV(rc.left, y, clr);
        pDC->SetPixelV(rc.right - 1, y, clr);
    }
}
} // namespace

// Makes a private copy from the font's description, so the caller may delete its own font
// afterwards. A null or unreadable font leaves the current one in place.
void QKV_DAYITEM_METRICS::SetFont(CFont* pFont)
{
    LOGFONT lf;
    if (!pFont || !pFont->GetSafeHandle() || !pFont->GetLogFont(&lf))
        return;
    // The old copy has to go first, as a CFont must not already hold a font when a new one is
    // created in it. The description has been read by then, so even the record's own font can be
    // passed in.
    m_fntCopy.DeleteObject();
    m_fntCopy.CreateFontIndirect(&lf);
    m_pFont = &m_fntCopy;
}

CQKVDatePickerPaintManager::CQKVDatePickerPaintManager()
    : m_bUseThemeColors(TRUE), m_hCursorHand(NULL), m_nPaintTheme(2), m_pControl(NULL)
{
    // Every font here derives from the system's icon font; only weight and height vary.
    LOGFONT lf;
    GetIconLogFont(&lf);
    m_fontDay.CreateFontIndirect(&lf);
    m_fontNonMonthDay.CreateFontIndirect(&lf);
    m_fontHeader.CreateFontIndirect(&lf);
    m_fontDaysOfWeek.CreateFontIndirect(&lf);
    m_fontListControl.CreateFontIndirect(&lf);
    m_fontButton.CreateFontIndirect(&lf);
    LOGFONT lfBold = lf;
    lfBold.lfWeight = FW_BOLD;
    m_fontDayBold.CreateFontIndirect(&lfBold);
    LOGFONT lfSmall = lf;
    // Takes a third off while keeping the sign, which tells a character height from a cell height:
    // -12 becomes -12 + 4 = -8.
    lfSmall.lfHeight = lf.lfHeight - lf.lfHeight / 3;
    m_fontWeekNumbers.CreateFontIndirect(&lfSmall);

    RefreshMetrics();
    m_hCursorHand = QKVGetResourceManager()->LoadCursor(QKV_IDC_DATEPICKER_HAND);
}

CQKVDatePickerPaintManager::~CQKVDatePickerPaintManager()
{
}

// Takes the colours again from the system scheme (on start and on every colour or theme change). With theme
// colours on and a themed look, the Luna/Aero schemes give the month header their tint and the selection
// and today mark their warm colours; the classic looks keep the button face for the selection.
void CQKVDatePickerPaintManager::RefreshMetrics()
{
    QKVRefreshColors();
    CQKVColorManager* pColors = QKVGetColorManager();

    m_clrButtonShadow = pColors->GetColor(COLOR_BTNSHADOW);
    m_clrButtonFace = pColors->GetColor(COLOR_BTNFACE);
    m_clr3DLight = pColors->GetColor(COLOR_3DLIGHT);
    m_clrControlBack = pColors->GetColor(COLOR_WINDOW);
    m_clrDayBack = pColors->GetColor(COLOR_WINDOW);
    m_clrDayText = pColors->GetColor(COLOR_WINDOWTEXT);
    // From here on many colours are copies of ones set above, so the order of these assignments
    // matters: a colour has to be read before others are derived from it.
    m_clrNonMonthDayBack = m_clrDayBack;
    m_clrNonMonthDayText = m_clrButtonShadow;
    m_clrSelectedDayBack = pColors->GetColor(36);
    m_clrSelectedDayText = m_clrDayText;
    m_clrMonthHeaderBack = m_clrButtonFace;
    m_clrMonthHeaderText = m_clrDayText;
    m_clrDaysOfWeekBack = m_clrDayBack;
    m_clrDaysOfWeekText = m_clrDayText;
    m_clrWeekNumbersBack = m_clrDayBack;
    m_clrWeekNumbersText = m_clrDayText;
    m_clrListControlBack = m_clrControlBack;
    m_clrListControlText = m_clrDayText;
    m_clrHighlightToday = pColors->GetColor(COLOR_HIGHLIGHT);
    m_clrButtonText = pColors->GetColor(COLOR_BTNTEXT);
    m_clrStaticBorder = pColors->GetColor(57);

    // Closed on every refresh and reopened only under the condition below. Without theme data
    // IsThemed returns FALSE, and borders and buttons fall back to their classic drawing.
    m_themeButton.CloseThemeData();
    if (m_bUseThemeColors && m_nPaintTheme >= 2 && !pColors->IsLunaColorsDisabled())
    {
        // Marks that no scheme matched. RGB leaves the top byte zero, so no real tint can equal
        // it.
        COLORREF clrHeader = (COLORREF)-1;
        switch (pColors->GetCurrentSystemTheme())
        {
        case qkvWinThemeLunaBlue:
        case qkvWinThemeRoyale:
        case qkvWinThemeAero:
            clrHeader = RGB(158, 190, 245);
            break;
        case qkvWinThemeLunaOlive:
            clrHeader = RGB(217, 217, 167);
            break;
        case qkvWinThemeLunaSilver:
            clrHeader = RGB(215, 215, 229);
            break;
        }
        // An unmatched scheme keeps the plain system colours set above, yet the button theme is
        // still opened.
        if (clrHeader != (COLORREF)-1)
        {
            m_clrMonthHeaderBack = clrHeader;
            m_clrSelectedDayBack = RGB(251, 230, 148);
            m_clrHighlightToday = RGB(187, 85, 3);
        }
        m_themeButton.OpenThemeData(NULL, L"BUTTON");
    }
    if (m_nPaintTheme < 2)
    {
        // The selection is a band of the button face; white numbers on it could hardly be read where that
        // face is the light grey of today's schemes, so they keep the day text colour.
        m_clrSelectedDayBack = m_clrButtonFace;
        m_clrSelectedDayText = m_clrDayText;
        m_clrHighlightToday = RGB(130, 0, 0);
    }
}

void CQKVDatePickerPaintManager::SetPaintTheme(int nPaintTheme)
{
    // Values above 2 are stored as 2. Lower ones are kept as they are, and everything below 2 gets
    // the classic title band and colours.
    m_nPaintTheme = std::min(nPaintTheme, 2);
    RefreshMetrics();
}

void CQKVDatePickerPaintManager::SetUseThemeColors(BOOL bUseThemeColors)
{
    m_bUseThemeColors = bUseThemeColors;
    // The flag takes effect through the refresh, which picks the colours and opens or closes the
    // button theme.
    RefreshMetrics();
}

BOOL CQKVDatePickerPaintManager::IsThemed()
{
    return m_themeButton.HasThemeData() && m_themeButton.IsAppThemed();
}

// ------------------------------------------------------------------------------------------------
// Background, border, arrows, buttons

void CQKVDatePickerPaintManager::DrawBackground(CDC* pDC, CRect rcClient)
{
    pDC->FillSolidRect(rcClient, GetBackgroundColor());
}

// Draws the frame and takes its width off rcClient. The rectangle shrinks even when bDraw is FALSE
// or pDC is null, so a caller can use it just to find the area inside the border, as
// DrawMonthHeader does.
void CQKVDatePickerPaintManager::DrawBorder(CDC* pDC, const CQKVDatePickerControl* pControl, CRect& rcClient,
                                            BOOL bDraw)
{
    int nStyle = pControl ? pControl->GetBorderStyle() : 0;
    BOOL bThin = nStyle == 3 || (nStyle == 2 && IsThemed());
    // The width has to equal the number of rings drawn below: four for style 1, three for a
    // classic style 2 and one for a thin border. Any other style gives 0 and leaves the rectangle
    // alone.
    int nWidth = nStyle == 1 ? 4 : bThin ? 1 : nStyle == 2 ? 3 : 0;
    if (bDraw && pDC && nWidth > 0)
    {
        CRect rc = rcClient;
        if (bThin)
            pDC->Draw3dRect(rc, m_clrStaticBorder, m_clrStaticBorder);
        else
        {
            pDC->Draw3dRect(rc, m_clrButtonFace, m_clrButtonText);
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(rc, m_clrControlBack, m_clrButtonShadow);
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(rc, m_clrButtonFace, m_clrButtonFace);
            if (nStyle == 1)
            {
                rc.DeflateRect(1, 1);
                pDC->Draw3dRect(rc, m_clrButtonShadow, m_clrControlBack);
            }
        }
    }
    rcClient.DeflateRect(nWidth, nWidth);
}

// The global helper of the same name needs the :: prefix, as an unqualified call would find this
// method and recurse without end.
void CQKVDatePickerPaintManager::DrawTriangle(CDC* pDC, CPoint pt1, CPoint pt2, CPoint pt3, COLORREF clrColor)
{
    ::DrawTriangle(pDC, pt1, pt2, pt3, clrColor);
}

void CQKVDatePickerPaintManager::DrawScrollTriangle(CDC* pDC, CRect rcSpot, BOOL bLeftDirection, COLORREF clrColor,
                                                    BOOL bYears)
{
    int cx = (rcSpot.left + rcSpot.right) / 2, cy = (rcSpot.top + rcSpot.bottom) / 2;
    // One triangle for the months; the years' double triangle on the outer side.
    int nSign = bLeftDirection ? 1 : -1;
    // The tip sits at the centre and the base 4 pixels away on the side given by nSign. With cx at
    // 50, a left arrow has its base at 54 and a right arrow at 46.
    DrawTriangle(pDC, CPoint(cx, cy), CPoint(cx + 4 * nSign, cy - 4), CPoint(cx + 4 * nSign, cy + 4), clrColor);
    if (!bYears)
        return;
    int arTips[2] = {cx - 8 * nSign, cx + 4 * nSign};
    for (int nTip : arTips)
        DrawTriangle(pDC, CPoint(nTip, cy), CPoint(nTip + 4 * nSign, cy - 4), CPoint(nTip + 4 * nSign, cy + 4),
                     clrColor);
}

// Two nested rings give the relief. Pressing puts the dark colours on the top and left instead of
// the bottom and right, so the button looks sunken.
void CQKVDatePickerPaintManager::DrawClassicButtonFrame(CDC* pDC, const CRect& rcButton, BOOL bIsDown)
{
    pDC->FillSolidRect(rcButton, m_clrButtonFace);
    CRect rcInner = rcButton;
    rcInner.DeflateRect(1, 1);
    if (bIsDown)
    {
        pDC->Draw3dRect(rcButton, m_clrButtonText, m_clrButtonFace);
        pDC->Draw3dRect(rcInner, m_clrButtonShadow, m_clrControlBack);
    }
    else
    {
        pDC->Draw3dRect(rcButton, m_clrButtonFace, m_clrButtonText);
        pDC->Draw3dRect(rcInner, m_clrControlBack, m_clrButtonShadow);
    }
}

void CQKVDatePickerPaintManager::DrawButton(CDC* pDC, const CRect& rcButton, const CString& strButton, BOOL bIsDown,
                                            BOOL bIsHighLight)
{
    pDC->SetBkMode(TRANSPARENT);
    // Pressed takes precedence over hot. The classic frame has no hot state, so bIsHighLight
    // changes nothing there.
    if (IsThemed() && m_nPaintTheme > 1)
        m_themeButton.DrawThemeBackground(pDC->GetSafeHdc(), BP_PUSHBUTTON,
                                          bIsDown ? PBS_PRESSED : bIsHighLight ? PBS_HOT : PBS_NORMAL, rcButton, NULL);
    else
        DrawClassicButtonFrame(pDC, rcButton, bIsDown);
    if (strButton.IsEmpty())
        return;
    CRect rcText = rcButton;
    rcText.DeflateRect(1, 1);
    CQKVFontDC fontDC(pDC, &m_fontButton, m_clrButtonText);
    pDC->DrawText(strButton, rcText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

// ------------------------------------------------------------------------------------------------
// Months and days

// A month's title row: in the classic looks one button-face band runs across all the titles of a row of
// months, with a groove between them; the themed looks fill each month's own header. Then the centred
// month name and, on the outer months, the scroll triangles.
void CQKVDatePickerPaintManager::DrawMonthHeader(CDC* pDC, CQKVDatePickerItemMonth* pMonth)
{
    CQKVDatePickerControl* pControl = pMonth ? pMonth->GetDatePickerControl() : NULL;
    if (!pDC || !pControl || pMonth->m_rcHeader.IsRectEmpty())
        return;
    // Spans the month's full width rather than that of m_rcHeader, so the background also reaches
    // beside the title.
    CRect rcBack(pMonth->m_rcMonth.left, pMonth->m_rcMonth.top, pMonth->m_rcMonth.right, pMonth->m_rcHeader.bottom);
    if (m_nPaintTheme < 2)
    {
        // One band over the whole row of titles, grooves between them.
        CRect rcInner = CQKVClientRect(pControl);
        // Only takes the border width off rcInner; nothing is drawn without a DC.
        DrawBorder(NULL, pControl, rcInner, FALSE);
        BOOL bLastColumn = pMonth->GetColumn() == pControl->GetColumns() - 1;
        if (pMonth->GetColumn() == 0)
            rcBack.left = rcInner.left + 1;
        // Runs 2 pixels past the month so that the bands of neighbouring months join up; the last
        // one is stretched to the inner edge of the border.
        rcBack.right = bLastColumn ? rcInner.right : pMonth->m_rcMonth.right + 2;
        pDC->FillSolidRect(rcBack, m_clrMonthHeaderBack);
        pDC->FillSolidRect(rcBack.left - 1, rcBack.bottom - 1, rcBack.Width() + 1, 1, m_clrButtonShadow);
        if (!bLastColumn)
        {
            // A dark and a light line side by side look like a groove. For a month whose right
            // edge is 150 the band ends at 152, and the lines fall on 148 and 149. The reduced
            // height keeps them clear of the shadow line along the bottom.
            int x = rcBack.right - 4;
            pDC->FillSolidRect(x, rcBack.top + 1, 1, rcBack.Height() - 3, m_clrButtonShadow);
            pDC->FillSolidRect(x + 1, rcBack.top + 1, 1, rcBack.Height() - 3, m_clrControlBack);
        }
        else
            pDC->FillSolidRect(rcBack.right - 1, rcBack.top - 1, 1, rcBack.Height() + 1, m_clrButtonShadow);
    }
    else
        pDC->FillSolidRect(rcBack, m_clrMonthHeaderBack);

    {
        // The braces limit the font guard to the title, so it ends before the triangles are drawn.
        CQKVFontDC fontDC(pDC, &m_fontHeader, m_clrMonthHeaderText);
        pDC->SetBkMode(TRANSPARENT);
        CRect rcTitle = pMonth->m_rcHeader;
        pDC->DrawText(pControl->FormatMonthTitle(pMonth->GetMonth()), rcTitle,
                      DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    if (pMonth->m_bShowLeftScroll && !pMonth->m_rcLeftScroll.IsRectEmpty())
        DrawScrollTriangle(pDC, pMonth->m_rcLeftScroll, TRUE, GetDayTextColor(), pControl->m_bYearsTriangle);
    if (pMonth->m_bShowRightScroll && !pMonth->m_rcRightScroll.IsRectEmpty())
        DrawScrollTriangle(pDC, pMonth->m_rcRightScroll, FALSE, GetDayTextColor(), pControl->m_bYearsTriangle);
}

// Takes both the names and the column positions from the month's first seven days. The initials
// thus stand above their days whichever weekday the weeks start on.
void CQKVDatePickerPaintManager::DrawDaysOfWeekText(CDC* pDC, CQKVDatePickerItemMonth* pMonth, CFont* pFont,
                                                    COLORREF clrText, COLORREF clrLine)
{
    CQKVDatePickerControl* pControl = pMonth->GetDatePickerControl();
    const CRect& rcRow = pMonth->m_rcDaysOfWeek;
    CQKVFontDC fontDC(pDC, pFont, clrText);
    pDC->SetBkMode(TRANSPARENT);
    int nRight = rcRow.left;
    for (int i = 0; i < 7 && i < pMonth->GetDayCount(); i++)
    {
        CQKVDatePickerItemDay* pDay = pMonth->GetDay(i);
        CString strName = pControl->GetDayName(pDay->GetDate().GetDayOfWeek());
        // The initial only (a surrogate pair is one character).
        int nLength = strName.GetLength() > 1 && IS_HIGH_SURROGATE(strName[0]) ? 2 : 1;
        strName = strName.Left(nLength);
        CRect rcText(pDay->GetRect().left, rcRow.top, pDay->GetRect().right, rcRow.bottom - 2);
        pDC->DrawText(strName, rcText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        nRight = pDay->GetRect().right;
    }
    // Starts at the last pixel column of the week numbers, the same x at which DrawWeekNumbersText
    // draws its vertical line.
    int nLeft = pMonth->m_rcWeekNumbers.right - 1;
    pDC->FillSolidRect(nLeft, rcRow.bottom - 2, nRight - nLeft, 1, clrLine);
}

void CQKVDatePickerPaintManager::DrawDaysOfWeek(CDC* pDC, CQKVDatePickerItemMonth* pMonth)
{
    if (!pDC || !pMonth || pMonth->m_rcDaysOfWeek.IsRectEmpty())
        return;
    pDC->FillSolidRect(pMonth->m_rcDaysOfWeek, m_clrDaysOfWeekBack);
    DrawDaysOfWeekText(pDC, pMonth, &m_fontDaysOfWeek, m_clrDaysOfWeekText, m_clrNonMonthDayText);
}

// Tells whether a day cell is drawn at all and, through pbInMonth, whether it belongs to the month
// itself. Cells of neighbouring months depend on the month's two flags; pbInMonth is set on every
// path, so the caller may read it after either result.
BOOL CQKVDatePickerPaintManager::IsDayShown(CQKVDatePickerItemDay* pDay, BOOL* pbInMonth) const
{
    CQKVDatePickerItemMonth* pMonth = pDay->GetMonth();
    *pbInMonth = FALSE;
    if (pDay->GetDate().GetYear() < 0)
        return FALSE;   // past the end of the calendar
    // Negative for days before the month and positive for days after it: in a May grid, 30 April
    // gives -1 and 1 June gives 1.
    int nDelta = CQKVDatePickerControl::MonthsBetween(pDay->GetDate(), pMonth->GetMonth());
    *pbInMonth = nDelta == 0;
    if (nDelta < 0)
        return pMonth->m_bShowDaysBefore;
    if (nDelta > 0)
        return pMonth->m_bShowDaysAfter;
    return TRUE;
}

void CQKVDatePickerPaintManager::DrawDayContent(CDC* pDC, CQKVDatePickerItemDay* pDay, QKV_DAYITEM_METRICS* pMetrics,
                                                COLORREF clrToday)
{
    CQKVDatePickerControl* pControl = pDay->GetDatePickerControl();
    DAY_TEXT text;
    text.rcDay = pDay->GetRect();
    COleDateTime dtDay = pDay->GetDate();
    // Painted at once even when the text is kept. In a gathered run all the backgrounds are
    // therefore down before the first number, and a neighbouring cell cannot paint over a number
    // that sticks out.
    pDC->FillSolidRect(text.rcDay, pMetrics->clrBackground);

    wsprintf(text.szNumber, _T("%i"), dtDay.GetDay());
    text.clrText = pMetrics->clrForeground;
    text.hFont = pMetrics->GetFont() ? (HFONT)pMetrics->GetFont()->GetSafeHandle() : NULL;
    text.bOwnFont = FALSE;
    text.bToday = pControl->GetHighlightToday() && pDay->IsToday(dtDay);
    // The focus mark needs both the focused date and the keyboard focus, so it disappears while
    // another window has the input.
    text.bFocused = pControl->IsFocused(dtDay) && ::GetFocus() == pControl->GetSafeHwnd();
    text.clrToday = clrToday;
    if (!m_bKeepDayTexts)
    {
        DrawDayText(pDC, text);
        DrawDayFrames(pDC, text);
        return;
    }
    // The record goes after this call: its own copy of a font now belongs to the kept text.
    if (pMetrics->OwnsFont())
    {
        text.hFont = pMetrics->DetachFontCopy();
        text.bOwnFont = TRUE;
    }
    // A font that was only lent is kept as a bare handle, so it has to stay alive until
    // EndDayTexts has run.
    m_arDayTexts.push_back(text);
}

void CQKVDatePickerPaintManager::DrawDayText(CDC* pDC, const DAY_TEXT& text)
{
    // FromHandle gives a temporary wrapper that does not own the font, so the handle is not
    // deleted here.
    CQKVFontDC fontDC(pDC, text.hFont ? CFont::FromHandle(text.hFont) : NULL, text.clrText);
    pDC->SetBkMode(TRANSPARENT);
    CRect rcDay = text.rcDay;
    pDC->DrawText(text.szNumber, lstrlen(text.szNumber), rcDay, DAY_TEXT_FORMAT);
}

void CQKVDatePickerPaintManager::DrawDayFrames(CDC* pDC, const DAY_TEXT& text)
{
    if (text.bToday)
        pDC->Draw3dRect(text.rcDay, text.clrToday, text.clrToday);
    if (!text.bFocused)
        return;
    if (text.bToday)
    {
        CRect rcFocus = text.rcDay;
        rcFocus.DeflateRect(1, 1);
        // The dots go one pixel inside the today frame, in a colour derived from it so that they
        // stand out. The XOR inverts red and flips the top bit of green and blue: RGB(187, 85, 3)
        // becomes RGB(68, 213, 131).
        DrawDottedRect(pDC, rcFocus, text.clrToday ^ 0x8080FF);
        return;
    }
    // DrawFocusRect works by XOR and its result depends on the DC's text and background colours.
    // Black on white gives the usual dotted look, and the old colours are put back for whatever is
    // drawn next. Drawing it twice on the same rectangle would erase it.
    COLORREF clrOldText = pDC->SetTextColor(RGB(0, 0, 0));
    COLORREF clrOldBack = pDC->SetBkColor(RGB(255, 255, 255));
    pDC->DrawFocusRect(text.rcDay);
    pDC->SetTextColor(clrOldText);
    pDC->SetBkColor(clrOldBack);
}

void CQKVDatePickerPaintManager::BeginDayTexts()
{
    // Clearing the list does not delete the fonts that kept texts own; EndDayTexts does that. Each
    // call therefore needs its matching EndDayTexts before the next one.
    m_arDayTexts.clear();
    m_bKeepDayTexts = TRUE;
}

// Draws the day numbers gathered since BeginDayTexts, grouped by font so that each font is selected only
// once for the whole picker rather than once per day, then the days' frames, and frees the fonts made
// for single days.
void CQKVDatePickerPaintManager::EndDayTexts(CDC* pDC)
{
    // Switched off first, so a day drawn after this call goes straight to the DC again.
    m_bKeepDayTexts = FALSE;
    HDC hDC = pDC->GetSafeHdc();
    // Serves the texts without a font of their own and is selected back at the end.
    HGDIOBJ hOldFont = ::GetCurrentObject(hDC, OBJ_FONT);
    pDC->SetBkMode(TRANSPARENT);
    // Font by font, in the order the fonts first came: each is selected once.
    std::vector<bool> arDone(m_arDayTexts.size(), false);
    // Each pass takes the first text not yet drawn and draws all later ones with the same font.
    // Fonts in the order A, B, A, C need three selections: A for the first and third, then B, then
    // C.
    for (size_t i = 0; i < m_arDayTexts.size(); i++)
    {
        if (arDone[i])
            continue;
        HFONT hFont = m_arDayTexts[i].hFont;
        ::SelectObject(hDC, hFont ? (HGDIOBJ)hFont : hOldFont);
        for (size_t j = i; j < m_arDayTexts.size(); j++)
        {
            if (arDone[j] || m_arDayTexts[j].hFont != hFont)
                continue;
            arDone[j] = true;
            // The colour can differ between days that share a font, so it is set for each text. It
            // is not put back afterwards, and neither is the transparent mode.
            pDC->SetTextColor(m_arDayTexts[j].clrText);
            CRect rcDay = m_arDayTexts[j].rcDay;
            pDC->DrawText(m_arDayTexts[j].szNumber, lstrlen(m_arDayTexts[j].szNumber), rcDay, DAY_TEXT_FORMAT);
        }
    }
    ::SelectObject(hDC, hOldFont);
    for (const DAY_TEXT& text : m_arDayTexts)
    {
        DrawDayFrames(pDC, text);
        // Deleted only now that the old font is back in the DC, since GDI will not delete a font
        // that is still selected.
        if (text.bOwnFont)
            ::DeleteObject(text.hFont);
    }
    m_arDayTexts.clear();
}

// Returns TRUE only if the day was drawn or, in a gathered run, recorded. Cells hidden by the
// month's flags or without a valid date give FALSE and leave the DC untouched.
BOOL CQKVDatePickerPaintManager::DrawDay(CDC* pDC, CQKVDatePickerItemDay* pDay)
{
    if (!pDC || !pDay || !pDay->GetDatePickerControl())
        return FALSE;
    BOOL bInMonth = FALSE;
    if (!IsDayShown(pDay, &bInMonth))
        return FALSE;
    CQKVDatePickerControl* pControl = pDay->GetDatePickerControl();
    // Allocated on the heap because its life ends through InternalRelease below, not through
    // delete or the end of a scope.
    QKV_DAYITEM_METRICS* pMetrics = new QKV_DAYITEM_METRICS();
    pMetrics->clrBackground = bInMonth ? m_clrDayBack : m_clrNonMonthDayBack;
    pMetrics->clrForeground = bInMonth ? m_clrDayText : m_clrNonMonthDayText;
    // Lent rather than copied, which saves creating a GDI font for each day that keeps the
    // default.
    pMetrics->LendFont(bInMonth ? &m_fontDay : &m_fontNonMonthDay);
    // The order sets the priority: the defaults go in first, this call may change them, and the
    // selection then replaces the two colours only. A selected day given a bold font therefore
    // stays bold.
    pControl->GetDayMetrics(pDay->GetDate(), pMetrics);
    // The selection wins over the application's colours.
    if (pControl->IsSelected(pDay->GetDate()))
    {
        pMetrics->clrBackground = m_clrSelectedDayBack;
        pMetrics->clrForeground = m_clrSelectedDayText;
    }
    DrawDayContent(pDC, pDay, pMetrics, m_clrHighlightToday);
    pMetrics->InternalRelease();
    return TRUE;
}

int CQKVDatePickerPaintManager::GetWeekNumber(const COleDateTime& dtLastDay, int nFirstWeekOfYearDays)
{
    return CQKVCalendarUtils::GetWeekNumber(dtLastDay, nFirstWeekOfYearDays);
}

void CQKVDatePickerPaintManager::DrawWeekNumbersText(CDC* pDC, CQKVDatePickerItemMonth* pMonth, CFont* pFont,
                                                     COLORREF clrText, COLORREF clrLine)
{
    CQKVDatePickerControl* pControl = pMonth->GetDatePickerControl();
    const CRect& rcColumn = pMonth->m_rcWeekNumbers;
    CQKVFontDC fontDC(pDC, pFont, clrText);
    pDC->SetBkMode(TRANSPARENT);
    int nBottom = rcColumn.top;
    // Rows are found by index, seven cells each. A 30-day month starting in the third column fills
    // cells 2 to 31, so row 4 starts at cell 28 with day 27, while row 5 starts at cell 35, past
    // the month's end.
    for (int nRow = 0; nRow < 6; nRow++)
    {
        CQKVDatePickerItemDay* pFirst = pMonth->GetDay(nRow * 7);
        CQKVDatePickerItemDay* pLast = pMonth->GetDay(nRow * 7 + 6);
        // The first four rows always hold days of the month; the last two may be hidden days.
        if (!pFirst || !pLast || (nRow > 3 && !pFirst->IsVisible()))
            continue;
        TCHAR szNumber[8];
        // The last day of the row decides the number, which matters for a week that spans two
        // years.
        wsprintf(szNumber, _T("%d"), GetWeekNumber(pLast->GetDate(), pControl->GetFirstWeekOfYearDays()));
        // Vertical position comes from the day cells, so number and week line up. The 3 pixels on
        // the right leave a gap before the dividing line.
        CRect rcText(rcColumn.left, pFirst->GetRect().top, rcColumn.right - 3, pFirst->GetRect().bottom);
        pDC->DrawText(szNumber, lstrlen(szNumber), rcText, DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_NOPREFIX);
        nBottom = rcText.bottom;
    }
    // Ends at the last row that got a number, so the line does not run on beside hidden weeks.
    pDC->FillSolidRect(rcColumn.right - 1, rcColumn.top - 1, 1, nBottom - rcColumn.top + 1, clrLine);
}

void CQKVDatePickerPaintManager::DrawWeekNumbers(CDC* pDC, CQKVDatePickerItemMonth* pMonth)
{
    CQKVDatePickerControl* pControl = pMonth ? pMonth->GetDatePickerControl() : NULL;
    if (!pDC || !pControl || !pControl->GetShowWeekNumbers() || pMonth->m_rcWeekNumbers.IsRectEmpty())
        return;
    pDC->FillSolidRect(pMonth->m_rcWeekNumbers, m_clrWeekNumbersBack);
    DrawWeekNumbersText(pDC, pMonth, &m_fontWeekNumbers, m_clrWeekNumbersText, m_clrNonMonthDayText);
}

// ------------------------------------------------------------------------------------------------
// Measuring

CSize QKVDatePickerTextExtent(CDC* pDC, CFont* pFont, LPCTSTR pcszText)
{
    // Without a DC the text counts as empty and the callers return just their margins; CalcDayRect
    // would then give 4 by 2.
    if (!pDC || !pDC->GetSafeHdc())
        return CSize(0, 0);
    CQKVFontDC fontDC(pDC, pFont);
    return pDC->GetTextExtent(pcszText, lstrlen(pcszText));
}

// A plain width of 12 and a bold one of 14 give a cell of 18, which leaves 2 pixels on each side
// of the bold number and 3 beside the plain one.
int QKVDatePickerDayCellWidth(int cxPlain, int cxWidest)
{
    // Busy days come bold, two pixels wider than the plain "30" at small sizes and four at large ones.
    // The widest number keeps the two pixels on either side that a plain one has: with less, a week of
    // bold numbers stands no further apart than the digits inside one and reads as a single run.
    return std::max(cxPlain, cxWidest) + 4;
}

CSize CQKVDatePickerPaintManager::CalcDayRect(CDC* pDC)
{
    // The text "30" stands in for every day number, so all cells get the same size whatever they
    // show. The height comes from the plain font alone.
    CSize sz = QKVDatePickerTextExtent(pDC, &m_fontDay, _T("30"));
    CSize szBold = QKVDatePickerTextExtent(pDC, &m_fontDayBold, _T("30"));
    return CSize(QKVDatePickerDayCellWidth(sz.cx, std::max(sz.cx, szBold.cx)), sz.cy + 2);
}

CSize CQKVDatePickerPaintManager::CalcMonthHeaderRect(CDC* pDC)
{
    // A blank is enough, since CalcMonthRect uses only the height of this result and of the
    // weekday row.
    CSize sz = QKVDatePickerTextExtent(pDC, &m_fontHeader, _T(" "));
    return CSize(sz.cx, sz.cy + 4);
}

CSize CQKVDatePickerPaintManager::CalcDayOfWeekRect(CDC* pDC)
{
    CSize sz = QKVDatePickerTextExtent(pDC, &m_fontDaysOfWeek, _T(" "));
    return CSize(sz.cx, sz.cy + 4);
}

CSize CQKVDatePickerPaintManager::CalcWeekNumbersRect(CDC* pDC)
{
    // Two digits are enough for any week number. The 8 extra pixels hold the gap and the dividing
    // line on the right and leave some room on the left.
    CSize sz = QKVDatePickerTextExtent(pDC, &m_fontWeekNumbers, _T("88"));
    return CSize(sz.cx + 8, sz.cy);
}

CSize CQKVDatePickerPaintManager::CalcMonthRect(CDC* pDC)
{
    CSize szDay = CalcDayRect(pDC), szHeader = CalcMonthHeaderRect(pDC);
    CSize szDaysOfWeek = CalcDayOfWeekRect(pDC), szWeekNumbers = CalcWeekNumbersRect(pDC);
    // Six week rows and two week-number widths are counted whatever the month or the settings, so
    // the size does not change from month to month. Days of 18 by 15, a title and a weekday row of
    // 17 each and week numbers 18 wide give 7 * 18 + 2 * 18 = 162 by 17 + 6 * 15 + 17 = 124.
    return CSize(7 * szDay.cx + 2 * szWeekNumbers.cx, szHeader.cy + 6 * szDay.cy + szDaysOfWeek.cy);
}
