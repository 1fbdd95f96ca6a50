/*
 * Draws and measures the date picker through parts that each hold their own colours and fonts. The
 * theme's day, title, week-day and week-number calls go to the matching part, which reads the
 * month or day item and calls back into the theme for shared drawing. A refresh runs one way:
 * system colours and base fonts go into the theme's members first, and the parts derive their
 * standard values from those. A derived theme must therefore attach its parts before it refreshes.
 * While a control is set, a change of visual style runs the same refresh and redraws the control.
 */
#include "datepicker/QKVDatePickerTheme.h"

#include "calendar/paint/QKVCalendarDrawUtils.h"
#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVOffice2007Images.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerItems.h"

#include <algorithm>

// The base theme has no dynamic creation because its part getters are pure virtual; only the
// Office 2007 theme can be made from its runtime class.
IMPLEMENT_DYNAMIC(CQKVDatePickerTheme, CQKVDatePickerPaintManager)
IMPLEMENT_DYNCREATE(CQKVDatePickerThemeOffice2007, CQKVDatePickerTheme)

namespace
{
COLORREF SysColor(int nIndex)
{
    // System colours go through the shared colour manager and not ::GetSysColor, so the theme and
    // its parts read them from one place.
    return QKVGetColorManager()->GetColor(nIndex);
}

// Standard values of a text style: a colour, a font and a background.
void SetStyle(CQKVDatePickerThemeTextStyle& ts, COLORREF clrText, CFont* pFont, COLORREF clrBack)
{
    ts.clrText.SetStandardValue(clrText);
    ts.fntText.SetStandardValue(pFont);
    ts.clrBack.SetStandardValue(clrBack);
}

// The base font with its height reduced by a third.
void SetSmallFont(CQKVCalendarThemeFontValue& fntValue, CFont* pBaseFont)
{
    LOGFONT lf;
    CQKVCalendarThemeFontValue::GetLogFontOf(pBaseFont, &lf);
    // Works for either sign of lfHeight, as integer division rounds toward zero: -12 becomes -12 +
    // 4 = -8, and -11 becomes -11 + 3 = -8. Only the copied LOGFONT changes, not the base font.
    lf.lfHeight -= lf.lfHeight / 3;
    fntValue.SetStandardValue(&lf);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Theme

CQKVDatePickerTheme::CQKVDatePickerTheme()
{
}

CQKVDatePickerTheme::~CQKVDatePickerTheme()
{
    // The sink goes first, so that no style notification can start a refresh while the parts are
    // being released.
    m_Sink.UnadviseAll();
    m_arParts.RemoveAll();
}

void CQKVDatePickerTheme::AttachPart(CQKVDatePickerThemePart* pPart)
{
    // Needed before the first refresh, since a part's RefreshMetrics returns early without a
    // theme. The pointer back to the theme is not counted, so the two do not keep each other
    // alive.
    pPart->SetTheme(this);
    m_arParts.Add(pPart, FALSE);
}

void CQKVDatePickerTheme::RefreshMetrics()
{
    // The order matters: the parts read the background and both fonts back from the theme, so
    // these must be up to date before the loop. The fonts in turn come from the base manager,
    // which has to refresh first.
    CQKVDatePickerPaintManager::RefreshMetrics();
    m_clrBackground.SetStandardValue(SysColor(COLOR_WINDOW));
    m_clrWeekDayLine.SetStandardValue(SysColor(COLOR_BTNSHADOW));
    m_clrWeekNumberLine.SetStandardValue(SysColor(COLOR_BTNSHADOW));
    m_fntBaseFont.SetStandardValue(GetDayTextFont());
    m_fntBoldFont.SetStandardValue(GetDayTextFontBold());
    for (int i = 0; i < m_arParts.GetCount(); i++)
        m_arParts.GetAt(i)->RefreshMetrics();
}

COLORREF CQKVDatePickerTheme::GetStyleColor(LPCTSTR pcszKey, COLORREF clrDefault)
{
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    if (!pImages || !pImages->IsValid())
        return clrDefault;
    // (COLORREF)-1 is the answer for a missing key. It cannot be mistaken for a real colour, as
    // RGB values end at 0x00FFFFFF.
    COLORREF clr = pImages->GetImageColor(_T("DatePicker"), pcszKey);
    return clr == (COLORREF)-1 ? clrDefault : clr;
}

void CQKVDatePickerTheme::SetControl(CQKVDatePickerControl* pControl)
{
    // Dropping the old subscription first keeps a second SetControl from subscribing twice. With a
    // NULL control nothing is subscribed again, which is how the theme stops following the style.
    m_Sink.UnadviseAll();
    CQKVDatePickerPaintManager::SetControl(pControl);
    CQKVOffice2007Images* pImages = pControl ? QKVGetOffice2007Images() : NULL;
    if (pImages && pImages->GetConnection())
        m_Sink.Advise(pImages->GetConnection(), QKV_NC_STYLE_IMAGES_CHANGED, &CQKVDatePickerTheme::OnStyleNotification);
}

void CQKVDatePickerTheme::OnStyleNotification(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (dwCode != QKV_NC_STYLE_IMAGES_CHANGED)
        return;
    // Metrics before redraw, or the control would paint with the old style's colours. The call is
    // virtual, so a derived theme's own colours are refreshed too.
    RefreshMetrics();
    if (m_pControl)
        m_pControl->RedrawControl();
}

void CQKVDatePickerTheme::DrawBackground(CDC* pDC, CRect rcClient)
{
    // Uses the theme's m_clrBackground and not the base's m_clrControlBack, so a custom background
    // shows here at once and behind the day cells after the next refresh.
    pDC->FillSolidRect(rcClient, m_clrBackground);
}

void CQKVDatePickerTheme::DrawButton(CDC* pDC, const CRect& rcButton, const CString& strButton, BOOL bIsDown,
                                     BOOL bIsHighLight)
{
    // The base gets an empty caption, because the text is drawn below in the button part's font
    // and colour. Passing strButton on could draw it twice.
    CQKVDatePickerPaintManager::DrawButton(pDC, rcButton, CString(), bIsDown, bIsHighLight);
    CTOButton* pPart = GetButtonPart();
    if (strButton.IsEmpty() || !pPart)
        return;
    CRect rcText = rcButton;
    rcText.DeflateRect(1, 1);
    CQKVFontDC fontDC(pDC, pPart->m_tsText.fntText.GetValue(), pPart->m_tsText.clrText);
    // Keeps the button face visible behind the letters.
    pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(strButton, rcText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

BOOL CQKVDatePickerTheme::DrawDay(CDC* pDC, CQKVDatePickerItemDay* pDay)
{
    return GetDayPart() ? GetDayPart()->Draw(pDC, pDay) : FALSE;
}

void CQKVDatePickerTheme::DrawMonthHeader(CDC* pDC, CQKVDatePickerItemMonth* pMonth)
{
    if (GetMonthHeaderPart())
        GetMonthHeaderPart()->Draw(pDC, pMonth);
}

void CQKVDatePickerTheme::DrawDaysOfWeek(CDC* pDC, CQKVDatePickerItemMonth* pMonth)
{
    if (GetWeekDayPart())
        GetWeekDayPart()->Draw(pDC, pMonth);
}

void CQKVDatePickerTheme::DrawWeekNumbers(CDC* pDC, CQKVDatePickerItemMonth* pMonth)
{
    if (GetWeekNumberPart())
        GetWeekNumberPart()->Draw(pDC, pMonth);
}

CSize CQKVDatePickerTheme::CalcDayRect(CDC* pDC)
{
    // Exactly as many slots as CTODay::GetFonts writes; the two have to change together.
    CFont* arFonts[8];
    int nCount = GetDayPart() ? GetDayPart()->GetFonts(arFonts) : 0;
    CFont* pFont = CQKVCalendarDrawUtils::GetTallestFont(arFonts, nCount, pDC);
    // Nothing can be measured without a font or a DC, so a fixed cell size keeps the layout from
    // working with empty cells.
    if (!pFont || !pDC)
        return CSize(10, 10);
    CSize sz = QKVDatePickerTextExtent(pDC, pFont, _T("30"));
    // The tallest font sets the height, but a lower font may still be wider, so the others are
    // measured too. If "30" is 12 x 13 in the tallest font and 14 wide in another, the width comes
    // from QKVDatePickerDayCellWidth(12, 14) and the height is 13 + 2 = 15.
    int cxWidest = sz.cx;
    for (int i = 0; i < nCount; i++)
    {
        if (arFonts[i] && arFonts[i]->GetSafeHandle())
            cxWidest = std::max<int>(cxWidest, QKVDatePickerTextExtent(pDC, arFonts[i], _T("30")).cx);
    }
    return CSize(QKVDatePickerDayCellWidth(sz.cx, cxWidest), sz.cy + 2);
}

CSize CQKVDatePickerTheme::CalcMonthHeaderRect(CDC* pDC)
{
    if (!GetMonthHeaderPart() || !pDC)
        return CQKVDatePickerPaintManager::CalcMonthHeaderRect(pDC);
    CQKVFontDC fontDC(pDC, GetMonthHeaderPart()->m_fntText.GetValue());
    // One blank is enough, as the height of a text line does not depend on its characters: 13
    // gives 13 + 4 = 17. The width is that of the blank, not of a title.
    CSize sz = pDC->GetTextExtent(_T(" "), 1);
    return CSize(sz.cx, sz.cy + 4);
}

CSize CQKVDatePickerTheme::CalcDayOfWeekRect(CDC* pDC)
{
    if (!GetWeekDayPart() || !pDC)
        return CQKVDatePickerPaintManager::CalcDayOfWeekRect(pDC);
    CQKVFontDC fontDC(pDC, GetWeekDayPart()->m_tsText.fntText.GetValue());
    // Measured like the month title but in the week-day font, so a custom font can give the two
    // rows different heights.
    CSize sz = pDC->GetTextExtent(_T(" "), 1);
    return CSize(sz.cx, sz.cy + 4);
}

CSize CQKVDatePickerTheme::CalcWeekNumbersRect(CDC* pDC)
{
    if (!GetWeekNumberPart() || !pDC)
        return CQKVDatePickerPaintManager::CalcWeekNumbersRect(pDC);
    CQKVFontDC fontDC(pDC, GetWeekNumberPart()->m_tsText.fntText.GetValue());
    // A week number has at most two digits, so "88" stands for a full-width one; a text 10 wide
    // gives a column of 18. The height gets no padding, unlike the title and week-day rows.
    CSize sz = pDC->GetTextExtent(_T("88"), 2);
    return CSize(sz.cx + 8, sz.cy);
}

// ------------------------------------------------------------------------------------------------
// Parts

void CQKVDatePickerTheme::CTODay::RefreshMetrics()
{
    if (!m_pTheme)
        return;
    // Read back through the value wrappers, so that a custom background or font on the theme
    // becomes the standard value of the styles below.
    COLORREF clrBack = m_pTheme->m_clrBackground;
    CFont* pBase = m_pTheme->m_fntBaseFont.GetValue();
    CFont* pBold = m_pTheme->m_fntBoldFont.GetValue();
    SetStyle(m_normal.tsText, SysColor(COLOR_WINDOWTEXT), pBase, clrBack);
    // Bold styles take their text colour from the plain style set just before, not from the system
    // again. A custom plain colour thus reaches them, and swapping the lines would hand on the
    // colour of the previous refresh.
    SetStyle(m_normal.tsTextBold, m_normal.tsText.clrText, pBold, clrBack);
    SetStyle(m_normal.tsNonMonth, SysColor(COLOR_BTNSHADOW), pBase, clrBack);
    SetStyle(m_normal.tsNonMonthBold, m_normal.tsNonMonth.clrText, pBold, clrBack);

    SetStyle(m_selected.tsText, SysColor(COLOR_WINDOWTEXT), pBase, QKVGetColorManager()->GetColor(36));
    // Read back after it was set, so that a custom selection background spreads to the other three
    // selected styles. Their bold text colours come from the normal block instead.
    COLORREF clrSelected = m_selected.tsText.clrBack;
    SetStyle(m_selected.tsTextBold, m_normal.tsTextBold.clrText, pBold, clrSelected);
    SetStyle(m_selected.tsNonMonth, SysColor(COLOR_BTNSHADOW), pBase, clrSelected);
    SetStyle(m_selected.tsNonMonthBold, m_normal.tsNonMonthBold.clrText, pBold, clrSelected);
    m_clrTodayFrame.SetStandardValue(SysColor(COLOR_HIGHLIGHT));
}

int CQKVDatePickerTheme::CTODay::GetFonts(CFont** ppFonts)
{
    // The order is plain, bold, non-month and non-month bold, first normal and then selected. The
    // fonts are not checked here; CalcDayRect tests each entry before measuring it.
    CDayBlock* arBlocks[2] = {&m_normal, &m_selected};
    int n = 0;
    for (CDayBlock* pBlock : arBlocks)
    {
        ppFonts[n++] = pBlock->tsText.fntText.GetValue();
        ppFonts[n++] = pBlock->tsTextBold.fntText.GetValue();
        ppFonts[n++] = pBlock->tsNonMonth.fntText.GetValue();
        ppFonts[n++] = pBlock->tsNonMonthBold.fntText.GetValue();
    }
    return n;
}

BOOL CQKVDatePickerThemePart::Draw(CDC* /*pDC*/, CCmdTarget* /*pItem*/)
{
    return FALSE;
}

BOOL CQKVDatePickerTheme::CTODay::Draw(CDC* pDC, CCmdTarget* pItem)
{
    CQKVDatePickerItemDay* pDay = dynamic_cast<CQKVDatePickerItemDay*>(pItem);
    if (!pDC || !pDay || !pDay->GetDatePickerControl() || !m_pTheme)
        return FALSE;
    BOOL bInMonth = FALSE;
    if (!m_pTheme->IsDayShown(pDay, &bInMonth))
        return FALSE;
    CQKVDatePickerControl* pControl = pDay->GetDatePickerControl();
    // The selection look goes out with the record, so that a receiver can still change it.
    CDayBlock& block = pControl->IsSelected(pDay->GetDate()) ? m_selected : m_normal;
    // Only the plain styles are chosen here; a receiver can still bold the day through
    // GetDayMetrics. GetFonts counts the bold fonts all the same, so that the cell is measured
    // with them in mind.
    CQKVDatePickerThemeTextStyle& ts = bInMonth ? block.tsText : block.tsNonMonth;
    QKV_DAYITEM_METRICS* pMetrics = new QKV_DAYITEM_METRICS();
    pMetrics->clrBackground = ts.clrBack;
    pMetrics->clrForeground = ts.clrText;
    // The font is lent, not copied, which saves a font per day. It has to outlive the drawing of
    // the whole month, since DrawDayContent may keep the day's text until EndDayTexts.
    pMetrics->LendFont(ts.fntText.GetValue());
    pControl->GetDayMetrics(pDay->GetDate(), pMetrics);
    m_pTheme->DrawDayContent(pDC, pDay, pMetrics, m_clrTodayFrame);
    // Gives up the reference that came with new.
    pMetrics->InternalRelease();
    return TRUE;
}

void CQKVDatePickerTheme::CTOMonthHeader::RefreshMetrics()
{
    if (!m_pTheme)
        return;
    m_clrBack.SetStandardValue(SysColor(COLOR_BTNFACE));
    m_clrText.SetStandardValue(SysColor(COLOR_WINDOWTEXT));
    m_fntText.SetStandardValue(m_pTheme->m_fntBaseFont.GetValue());
    m_clrArrows.SetStandardValue(SysColor(COLOR_WINDOWTEXT));
}

BOOL CQKVDatePickerTheme::CTOMonthHeader::Draw(CDC* pDC, CCmdTarget* pItem)
{
    CQKVDatePickerItemMonth* pMonth = dynamic_cast<CQKVDatePickerItemMonth*>(pItem);
    CQKVDatePickerControl* pControl = pMonth ? pMonth->GetDatePickerControl() : NULL;
    if (!pDC || !pControl || !m_pTheme || pMonth->m_rcHeader.IsRectEmpty())
        return FALSE;
    pDC->FillSolidRect(pMonth->m_rcHeader, m_clrBack);
    {
        CQKVFontDC fontDC(pDC, m_fntText.GetValue(), m_clrText);
        pDC->SetBkMode(TRANSPARENT);
        // The title is centred over the whole header, arrows included, so it stays in the middle
        // whether or not they show.
        CRect rcTitle = pMonth->m_rcHeader;
        pDC->DrawText(pControl->FormatMonthTitle(pMonth->GetMonth()), rcTitle,
                      DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    const CRect* arRects[2] = {&pMonth->m_rcLeftScroll, &pMonth->m_rcRightScroll};
    BOOL arShown[2] = {pMonth->m_bShowLeftScroll, pMonth->m_bShowRightScroll};
    for (int i = 0; i < 2; i++)
    {
        if (arRects[i]->IsRectEmpty())
            continue;
        // Filled even when the arrow is not shown, so a long title is cut off the same way on both
        // sides. The triangle has to follow the fill, or it would be painted over.
        pDC->FillSolidRect(arRects[i], m_clrBack);
        if (arShown[i])
            m_pTheme->DrawScrollTriangle(pDC, *arRects[i], i == 0, m_clrArrows, pControl->m_bYearsTriangle);
    }
    return TRUE;
}

void CQKVDatePickerTheme::CTOWeekDay::RefreshMetrics()
{
    if (!m_pTheme)
        return;
    SetStyle(m_tsText, SysColor(COLOR_WINDOWTEXT), m_pTheme->m_fntBaseFont.GetValue(), m_pTheme->m_clrBackground);
}

BOOL CQKVDatePickerTheme::CTOWeekDay::Draw(CDC* pDC, CCmdTarget* pItem)
{
    CQKVDatePickerItemMonth* pMonth = dynamic_cast<CQKVDatePickerItemMonth*>(pItem);
    if (!pDC || !pMonth || !m_pTheme || pMonth->m_rcDaysOfWeek.IsRectEmpty())
        return FALSE;
    // The line colour is read from the theme while drawing and not copied into the part, so a
    // derived theme can set it after the parts were refreshed.
    m_pTheme->DrawDaysOfWeekText(pDC, pMonth, m_tsText.fntText.GetValue(), m_tsText.clrText, m_pTheme->m_clrWeekDayLine);
    return TRUE;
}

void CQKVDatePickerTheme::CTOWeekNumber::RefreshMetrics()
{
    if (!m_pTheme)
        return;
    // The NULL font is only a placeholder; the next line replaces it with the base font reduced by
    // a third.
    SetStyle(m_tsText, SysColor(COLOR_WINDOWTEXT), NULL, m_pTheme->m_clrBackground);
    SetSmallFont(m_tsText.fntText, m_pTheme->m_fntBaseFont.GetValue());
}

BOOL CQKVDatePickerTheme::CTOWeekNumber::Draw(CDC* pDC, CCmdTarget* pItem)
{
    CQKVDatePickerItemMonth* pMonth = dynamic_cast<CQKVDatePickerItemMonth*>(pItem);
    CQKVDatePickerControl* pControl = pMonth ? pMonth->GetDatePickerControl() : NULL;
    // The switch is tested besides the rectangle, so a rectangle left from an earlier layout draws
    // nothing once week numbers are off.
    if (!pDC || !pControl || !m_pTheme || !pControl->GetShowWeekNumbers() || pMonth->m_rcWeekNumbers.IsRectEmpty())
        return FALSE;
    m_pTheme->DrawWeekNumbersText(pDC, pMonth, m_tsText.fntText.GetValue(), m_tsText.clrText,
                                  m_pTheme->m_clrWeekNumberLine);
    return TRUE;
}

void CQKVDatePickerTheme::CTOButton::RefreshMetrics()
{
    if (!m_pTheme)
        return;
    SetStyle(m_tsText, SysColor(COLOR_WINDOWTEXT), m_pTheme->m_fntBaseFont.GetValue(), m_pTheme->m_clrBackground);
}

// ------------------------------------------------------------------------------------------------
// Office 2007

CQKVDatePickerThemeOffice2007::CQKVDatePickerThemeOffice2007()
    : m_pDay(new CTODay()), m_pMonthHeader(new CTOMonthHeader()), m_pWeekDay(new CTOWeekDay()),
      m_pWeekNumber(new CTOWeekNumber()), m_pButton(new CTOButton())
{
    m_nPaintTheme = 3;
    // Each part came from new with one reference, which the list takes over. The typed members are
    // plain pointers to the same objects and must not be released separately.
    AttachPart(m_pDay);
    AttachPart(m_pMonthHeader);
    AttachPart(m_pWeekDay);
    AttachPart(m_pWeekNumber);
    AttachPart(m_pButton);
    // Comes last, because parts without a theme ignore a refresh. Called from a constructor it
    // runs this class's override, so a further derived class has to refresh again for its own
    // values.
    RefreshMetrics();
}

void CQKVDatePickerThemeOffice2007::RefreshMetrics()
{
    // The base gives both lines the button shadow colour, so it must run before they are replaced
    // here.
    CQKVDatePickerTheme::RefreshMetrics();
    COLORREF clrLines = GetStyleColor(_T("Lines"), RGB(154, 198, 255));
    m_clrWeekDayLine.SetStandardValue(clrLines);
    m_clrWeekNumberLine.SetStandardValue(clrLines);
}

void CQKVDatePickerThemeOffice2007::CTODay::RefreshMetrics()
{
    CTODay_base::RefreshMetrics();
    if (!m_pTheme)
        return;
    // Taken from the base's result, so a custom selected text colour also reaches the selected
    // days of neighbouring months, which the base shows in the button shadow colour.
    COLORREF clrSelectedText = m_selected.tsText.clrText;
    m_selected.tsNonMonth.clrText.SetStandardValue(clrSelectedText);
    m_selected.tsNonMonthBold.clrText.SetStandardValue(clrSelectedText);
    m_selected.tsText.clrBack.SetStandardValue(RGB(251, 200, 79));
    // Read back rather than repeating the RGB value: a custom background on tsText spreads to the
    // other three styles. Without custom values all four end at RGB(251, 200, 79).
    COLORREF clrSelectedBack = m_selected.tsText.clrBack;
    m_selected.tsTextBold.clrBack.SetStandardValue(clrSelectedBack);
    m_selected.tsNonMonth.clrBack.SetStandardValue(clrSelectedBack);
    m_selected.tsNonMonthBold.clrBack.SetStandardValue(clrSelectedBack);
    m_clrTodayFrame.SetStandardValue(RGB(187, 85, 3));
}

void CQKVDatePickerThemeOffice2007::CTOMonthHeader::RefreshMetrics()
{
    CTOMonthHeader_base::RefreshMetrics();
    if (!m_pTheme)
        return;
    // Replaces the button face and window text colours the base has just set; the title's own
    // colour and font stay as they are.
    m_clrBack.SetStandardValue(m_pTheme->GetStyleColor(_T("MonthHeaderBk"), RGB(191, 218, 255)));
    m_clrArrows.SetStandardValue(m_pTheme->GetStyleColor(_T("MonthHeaderScrollBattons"), RGB(111, 157, 217)));
}
