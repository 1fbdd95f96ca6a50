/*
 * Measures and paints the day view's time scale: how tall a row must be, how wide the scale is,
 * and the labels, ticks, current-time marker and caption. RefreshMetrics loads the locale's time
 * format and derives the fonts and colours; CalcMinRowHeight and CalcWidth measure with them.
 * AdjustLayout then stores the scale's rectangles and keeps the minutes column and digit widths in
 * the theme part, so it must run before Draw. The big hour font is a copy of the base font whose
 * height follows the row height. The Office 2007 variant runs the plain theme's code first and
 * then replaces formulas and colours.
 */
#include "calendar/themes/QKVCalendarThemeDayViewTimeScale.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"
#include "calendar/views/QKVCalendarDayView.h"
#include "calendar/views/QKVCalendarDayViewTimeScale.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVPropExchange.h"

#include <algorithm>
#include <cmath>

namespace
{
// Gives NULL both for a NULL object and for an object of another class, so each caller has one
// test to make.
CQKVCalendarDayViewTimeScale* AsScale(CCmdTarget* pObject)
{
    return dynamic_cast<CQKVCalendarDayViewTimeScale*>(pObject);
}

CSize TextExtent(CDC* pDC, CFont* pFont, LPCTSTR pcszText)
{
    CQKVFontDC fontDC(pDC, pFont);
    return pDC->GetTextExtent(pcszText);
}

BOOL IsWholeHours(const COleDateTimeSpan& spInterval)
{
    // The span is a fraction of a day, so an hour may come out a hair under 60 minutes; adding 0.5
    // before the cut keeps it at 60. 120 minutes passes, 90 leaves a remainder of 30 and fails,
    // and 0 is refused although its remainder is 0.
    int nMinutes = (int)(spInterval.GetTotalMinutes() + 0.5);
    return nMinutes > 0 && nMinutes % 60 == 0;
}

void DrawSetText(CDC* pDC, CQKVCalendarTheme::CThemeFontColorSetValue* pSet, LPCTSTR pcszText, CRect rc, UINT uFormat)
{
    CQKVFontDC fontDC(pDC, pSet->GetFont(), pSet->GetColor());
    pDC->DrawText(pcszText, rc, uFormat);
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// Time format

void CQKVCalendarTheme::CTODayViewTimeScale::QKV_LC_TIMEFORMAT::RefreshMetrics()
{
    // A locale value of 0 means the 12-hour clock. The AM and PM texts are loaded for that clock
    // only and emptied otherwise, so a switch to the 24-hour clock leaves no old designators
    // behind.
    bAMPM_timeFormat = CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITIME) == 0;
    bLeadingZeroTime = CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITLZERO) != 0;
    strSeparator = CQKVCalendarUtils::GetLocaleString(LOCALE_STIME, 5);
    if (bAMPM_timeFormat)
    {
        strAM = CQKVCalendarUtils::GetLocaleString(LOCALE_S1159, 20);
        strPM = CQKVCalendarUtils::GetLocaleString(LOCALE_S2359, 20);
    }
    else
        strAM.Empty(), strPM.Empty();
}

// ------------------------------------------------------------------------------------------------
// Metrics

CQKVCalendarTheme::CTODayViewTimeScale::CTODayViewTimeScale() : m_nMinutesColumnWidth(0), m_nDigitWidth(0)
{
    m_BigHourFormula.SetStandardValue(2, 1, -13);
}

// Without a system theme the marker is one solid colour with a highlight-coloured line, and clrTo
// goes unused.
void CQKVCalendarTheme::CTODayViewTimeScale::SetNowLineColors(COLORREF clrFrom, COLORREF clrTo)
{
    if (QKVGetColorManager()->GetCurrentSystemTheme() != 0)
    {
        m_grclrNowLineBk.SetStandardValue(clrFrom, clrTo, 0.5f);
        m_clrNowLine.SetStandardValue(RGB(187, 85, 3));
    }
    else
    {
        m_grclrNowLineBk.SetStandardValueSolid(clrFrom);
        m_clrNowLine.SetStandardValue(::GetSysColor(COLOR_HIGHLIGHT));
    }
}

// The order matters, because each set copies what the one before it holds at that moment: caption
// first, then the AM/PM, small and big base sets, then the big hour from the big base. Does
// nothing without a theme.
void CQKVCalendarTheme::CTODayViewTimeScale::RefreshMetrics(BOOL /*bRefreshChildren*/)
{
    CQKVCalendarTheme* pTheme = GetTheme();
    if (!pTheme)
        return;
    // The height formula is optional; CalcMinRowHeight has its own arithmetic for when there is
    // none.
    if (GetHeightFormula())
        GetHeightFormula()->SetStandardValue(14, 10, 1);
    m_BigHourFormula.SetStandardValue(2, 1, -13);
    m_TimeFormat.RefreshMetrics();

    m_clrBackground.SetStandardValue(::GetSysColor(COLOR_BTNFACE));
    m_clrLine.SetStandardValue(::GetSysColor(COLOR_BTNSHADOW));
    m_fcsetCaption.m_clrColor.SetStandardValue(::GetSysColor(COLOR_BTNTEXT));
    m_fcsetCaption.m_fntFont.SetStandardValue(pTheme->m_fntBaseFont.GetValue());
    for (CThemeFontColorSetValue* pSet : {&m_fcsetAMPM, &m_fcsetSmall, &m_fcsetBigBase})
    {
        pSet->m_clrColor.SetStandardValue(m_fcsetCaption.GetColor());
        pSet->m_fntFont.SetStandardValue(m_fcsetCaption.GetFont());
    }
    m_fcsetBigHour.m_clrColor.SetStandardValue(m_fcsetBigBase.GetColor());
    // A big hour font that already exists has a height fitted to the rows, so only its other
    // attributes are taken from the base font. Without one, the base font is taken whole, to be
    // fitted by AdjustBigHourFont later.
    CFont* pBigHour = m_fcsetBigHour.GetFont();
    if (pBigHour && pBigHour->GetSafeHandle())
        SyncBigHourFont(TRUE);
    else
        m_fcsetBigHour.m_fntFont.SetStandardValue(m_fcsetBigBase.GetFont());

    SetNowLineColors(::GetSysColor(COLOR_BTNFACE), RGB(250, 203, 91));
    CQKVCalendarControl* pControl = pTheme->GetControl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    // Without a control or its options the minutes are off.
    m_bShowMinutes.SetStandardValue(pOptions ? pOptions->m_bDayView_TimeScaleShowMinutes : FALSE);
}

// Scales the big hour font so that its digits reach the height the formula gives for the
// rectangle's height; the width of rc plays no part. Nothing changes without a DC or a usable
// font.
void CQKVCalendarTheme::CTODayViewTimeScale::AdjustBigHourFont(CDC* pDC, const CRect& rc)
{
    int nTarget = m_BigHourFormula.Calculate(rc.Height());
    CFont* pFont = m_fcsetBigHour.GetFont();
    LOGFONT lf;
    if (!pDC || !pFont || !pFont->GetSafeHandle() || !pFont->GetLogFont(&lf))
        return;
    int nDigitsHeight = TextExtent(pDC, pFont, _T("88")).cy;
    if (nDigitsHeight <= 0)
        return;
    // The font height is scaled by wanted over measured digit height, which also keeps the sign of
    // lfHeight. With lfHeight -20, digits measuring 25 and a target of 50, the result is -40.
    int nHeight = ::MulDiv(lf.lfHeight, nTarget, nDigitsHeight);
    // Layout and width measuring both come through here, so the font is set again only when its
    // height really changes.
    if (nHeight != lf.lfHeight)
    {
        lf.lfHeight = nHeight;
        m_fcsetBigHour.m_fntFont.SetStandardValue(&lf);
    }
}

// Gives the big hour font every attribute of the base font except the height. bStandard selects
// whether the result is stored as the standard value (metrics refresh) or as a custom one
// (restyling while drawing).
void CQKVCalendarTheme::CTODayViewTimeScale::SyncBigHourFont(BOOL bStandard)
{
    LOGFONT lfBase, lfHour;
    CFont* pBase = m_fcsetBigBase.GetFont();
    CFont* pHour = m_fcsetBigHour.GetFont();
    if (!pBase || !pHour || !pBase->GetLogFont(&lfBase) || !pHour->GetLogFont(&lfHour))
        return;
    // The fitted height goes into the copy before the comparison; otherwise the two fonts would
    // nearly always differ, and the copy would undo the work of AdjustBigHourFont.
    lfBase.lfHeight = lfHour.lfHeight;
    if (memcmp(&lfBase, &lfHour, sizeof(LOGFONT)) == 0)
        return;
    if (bStandard)
        m_fcsetBigHour.m_fntFont.SetStandardValue(&lfBase);
    else
        m_fcsetBigHour.m_fntFont.SetCustomValue(&lfBase);
}

// ------------------------------------------------------------------------------------------------
// Sizes

void CQKVCalendarTheme::CTODayViewTimeScale::AdjustLayout(CCmdTarget* pObject, CDC* pDC, const CRect& rc)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    CQKVCalendarDayView* pView = pScale ? pScale->GetView() : NULL;
    if (!pDC || !pView || !GetTheme())
        return;
    QKV_DAYVIEW_TIMESCALE_LAYOUT& layout = pScale->GetLayout();
    layout.m_rcTimeZone = rc;
    layout.m_nXPosition = rc.left;
    layout.m_rcHeader = rc;
    // The rows begin where the all-day events end; the strip above them, down from the top of rc,
    // is what Draw uses for the caption.
    layout.m_rcHeader.top = pView->GetAllDayEventsRect().bottom;
    // Only the height counts here, so the 500 is just some width.
    AdjustBigHourFont(pDC, CRect(0, 0, 500, pView->GetRowHeight()));
    // Both widths are members of the theme part, not of the scale, and the cell drawing reads them
    // from there.
    m_nMinutesColumnWidth = CalcMinutesColumnWidth(pDC, pObject, &m_nDigitWidth);
}

// Takes the taller of the AM/PM text (12-hour clock only) and the digits, then adds room through
// the height formula. Without a formula a text height of 20 gives 20 * 12 / 10 + 1 = 25. Returns 0
// without a DC or a scale.
int CQKVCalendarTheme::CTODayViewTimeScale::CalcMinRowHeight(CDC* pDC, CCmdTarget* pObject)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    if (!pDC || !pScale)
        return 0;
    int nHeight = 0;
    if (m_TimeFormat.bAMPM_timeFormat)
        nHeight = TextExtent(pDC, m_fcsetAMPM.GetFont(), m_TimeFormat.strAM + m_TimeFormat.strPM).cy;
    // Must pick the same font as Draw does: rows of whole hours are labelled in the small font,
    // shorter rows show minutes in the big base font.
    CFont* pFont = IsWholeHours(pScale->GetScaleInterval()) ? m_fcsetSmall.GetFont() : m_fcsetBigBase.GetFont();
    nHeight = std::max(nHeight, (int)TextExtent(pDC, pFont, _T("01")).cy);
    CTOFormula_MulDivC* pFormula = GetHeightFormula();
    return pFormula ? pFormula->Calculate(nHeight) : nHeight * 12 / 10 + 1;
}

// The column holds either a designator or the minutes, so it is as wide as the wider of the two,
// each measured with a leading or trailing space. When it returns 0 for a missing DC or scale,
// *pnDigitWidth is left untouched.
int CQKVCalendarTheme::CTODayViewTimeScale::CalcMinutesColumnWidth(CDC* pDC, CCmdTarget* pObject, int* pnDigitWidth)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    if (!pDC || !pScale)
        return 0;
    int nAMPM = 0;
    if (m_TimeFormat.bAMPM_timeFormat)
        nAMPM = std::max(TextExtent(pDC, m_fcsetAMPM.GetFont(), m_TimeFormat.strAM).cx,
                         TextExtent(pDC, m_fcsetAMPM.GetFont(), m_TimeFormat.strPM).cx) +
                TextExtent(pDC, m_fcsetAMPM.GetFont(), _T(" ")).cx;
    CFont* pFont = IsWholeHours(pScale->GetScaleInterval()) ? m_fcsetSmall.GetFont() : m_fcsetBigBase.GetFont();
    int nMinutes = TextExtent(pDC, pFont, _T(" 00")).cx;
    // The measured text has three characters, so a third of it stands for one digit: 21 pixels
    // give 7.
    if (pnDigitWidth)
        *pnDigitWidth = nMinutes / 3;
    return std::max(nAMPM, nMinutes);
}

// Adds up the right margin, two hour digits, the minutes column, one digit of spacing and 4
// pixels. With a margin of 4, hour digits of 20, a column of 21 and a digit of 7 this is 4 + 20 +
// 28 + 4 = 56. The result is never below 42, except for 0 without a DC or a scale.
int CQKVCalendarTheme::CTODayViewTimeScale::CalcWidth(CDC* pDC, CCmdTarget* pObject, int nRowHeight)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    if (!pDC || !pScale)
        return 0;
    int nDigit = 0;
    int nWidth = CalcMinutesColumnWidth(pDC, pObject, &nDigit) + nDigit;
    // The big hour font has to fit the given row height before its digits are measured, since
    // their width grows with it.
    AdjustBigHourFont(pDC, CRect(0, 0, 500, nRowHeight));
    CFont* pHourFont = m_fcsetBigHour.GetFont();
    if (IsWholeHours(pScale->GetScaleInterval()))
    {
        // Hour rows get one more digit of spacing, and their hour is measured in the small font
        // that DrawTimeCell is given.
        nWidth += nDigit;
        pHourFont = m_fcsetSmall.GetFont();
    }
    int nResult = GetRightMargin(pDC, pObject) + TextExtent(pDC, pHourFont, _T("88")).cx + nWidth + 4;
    return std::max(nResult, 42);
}

int CQKVCalendarTheme::CTODayViewTimeScale::GetRightMargin(CDC* pDC, CCmdTarget* pObject)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    if (!pDC || !pScale)
        return 4;
    CQKVCalendarDayView* pView = pScale->GetView();
    // The view's second scale has no right margin; the first, or a scale without a view, has 4
    // pixels.
    return pView && pView->GetTimeScale(2) == pScale ? 0 : 4;
}

// ------------------------------------------------------------------------------------------------
// Texts

CString CQKVCalendarTheme::CTODayViewTimeScale::FormatTime(COleDateTime dtTime, BOOL bShowDesignator,
                                                           CString& strHour, CString& strMinutes,
                                                           CString& strDesignator)
{
    // Fills the three parts separately, since the drawing sets hour and right-hand text in
    // different fonts. The returned text is hour, separator and minutes, without the designator.
    strHour = dtTime.Format(m_TimeFormat.bAMPM_timeFormat ? _T("%I") : _T("%H"));
    // Turns "09" into "9" and "00" into "0"; the length test keeps a lone "0" from being emptied.
    if (!m_TimeFormat.bLeadingZeroTime && strHour.GetLength() == 2 && strHour[0] == _T('0'))
        strHour = strHour.Mid(1);
    strMinutes = dtTime.Format(_T("%M"));
    strDesignator.Empty();
    // On the 12-hour clock noon and midnight both read 12, so exactly 12:00 gets its designator
    // even when the caller did not ask for one. 12:30 gets it only on request.
    if (m_TimeFormat.bAMPM_timeFormat && (bShowDesignator || (strHour == _T("12") && dtTime.GetMinute() == 0)))
    {
        SYSTEMTIME st;
        // A time that is invalid or cannot be converted counts as AM.
        BOOL bAM = dtTime.GetStatus() != COleDateTime::valid || !dtTime.GetAsSystemTime(st) || st.wHour < 12;
        strDesignator = bAM ? m_TimeFormat.strAM : m_TimeFormat.strPM;
        strDesignator.MakeLower();
    }
    return strHour + m_TimeFormat.strSeparator + strMinutes;
}

// ------------------------------------------------------------------------------------------------
// Drawing

void CQKVCalendarTheme::CTODayViewTimeScale::DrawCaption(CDC* pDC, const CRect& rc, LPCTSTR pcszCaption,
                                                         CThemeFontColorSetValue* pSet)
{
    if (!pDC || !pSet)
        return;
    pDC->FillSolidRect(rc, m_clrBackground.GetColor());
    DrawSetText(pDC, pSet, pcszCaption ? pcszCaption : _T(""),
                CRect(rc.left + 1, rc.top + 2, rc.right - 2, rc.bottom - 2), DT_SINGLELINE | DT_BOTTOM);
}

void CQKVCalendarTheme::CTODayViewTimeScale::DrawTimeCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc,
                                                          LPCTSTR pcszHour, LPCTSTR pcszRight,
                                                          CThemeFontColorSetValue* pHourSet,
                                                          CThemeFontColorSetValue* pRightSet,
                                                          CQKVPropsStateContext* pContext,
                                                          QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams)
{
    if (!pDC || !AsScale(pObject) || !pHourSet || !pRightSet)
        return;
    int nMargin = GetRightMargin(pDC, pObject);
    CRect rcHour(rc);
    // The hour ends one minutes column, one digit and the margin before the right edge. For a cell
    // from 0 to 60 with a column of 21, a digit of 7 and a margin of 4 that is 28; on the second
    // scale the margin is 0 and half a digit goes off instead, giving 29. The lower bound stops a
    // narrow cell from turning the rectangle inside out.
    rcHour.right = std::max((int)rc.right - m_nMinutesColumnWidth - m_nDigitWidth - nMargin -
                                (nMargin == 0 ? m_nDigitWidth / 2 : 0),
                            (int)rc.left);
    CRect rcRight(rc);
    rcRight.left = rcHour.right + std::max(m_nDigitWidth / 4, 1);
    DrawSetText(pDC, pHourSet, pcszHour, rcHour, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    // The hour is already drawn, so restyling done in this notification reaches only the
    // right-hand text and the line below. The state is restored by the caller, not here.
    if (pParams)
    {
        pParams->nMinute = 0;
        if (pContext)
            pContext->SendBeforeDrawThemeObject((LPARAM)pParams);
    }
    DrawSetText(pDC, pRightSet, pcszRight, rcRight, DT_VCENTER | DT_SINGLELINE);
    pDC->FillSolidRect(rc.left + 5, rc.bottom - 1, rc.right - nMargin - rc.left - 5, 1, m_clrLine.GetColor());
}

// Draws one hour of the day view's time scale: the hour in large digits, the minutes column beside it and,
// when the hour has more than two rows, a tick and (if shown) the minutes at each row. Each minute can be
// restyled by the application's before-draw notification, the part's state restored after it.
void CQKVCalendarTheme::CTODayViewTimeScale::DrawHourCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc,
                                                          int nRowsPerHour, LPCTSTR pcszHour, LPCTSTR pcszRight,
                                                          CThemeFontColorSetValue* pHourSet,
                                                          CThemeFontColorSetValue* pRightSet,
                                                          CQKVPropsStateContext* pContext,
                                                          QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams)
{
    if (!pDC || !AsScale(pObject) || !pHourSet || !pRightSet)
        return;
    // At least one row, so that the divisions by r below cannot fail. Draw passes a cell of
    // exactly r rows, which makes hr the row height.
    int r = std::max(nRowsPerHour, 1);
    int hr = rc.Height() / r;
    int nMargin = GetRightMargin(pDC, pObject);
    // The inset from the right edge: the margin on the first scale, half a digit on the second,
    // which has no margin.
    int e = nMargin ? nMargin : m_nDigitWidth / 2;
    // With a right edge of 60, a digit of 7, a margin of 4 and a column of 21 the minutes run from
    // 38 to 56, and the hour ends at 35.
    CRect rcMinutes(std::max((int)rc.right + m_nDigitWidth / 2 - e - m_nMinutesColumnWidth, (int)rc.left),
                    rc.top + 2, rc.right - e, rc.bottom);
    CRect rcHour(rc.left, rc.top + 2, rcMinutes.left - m_nDigitWidth / 2, rc.bottom);
    DrawSetText(pDC, pHourSet, pcszHour, rcHour, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);

    auto sendMinute = [&](int nMinute) {
        if (!pParams || !pContext)
            return;
        pParams->nMinute = nMinute;
        pContext->SendBeforeDrawThemeObject((LPARAM)pParams);
    };
    // Read before the first notification, so what the application does for minute 0 does not
    // decide about the later rows.
    BOOL bShow = m_bShowMinutes.GetValue();
    sendMinute(0);
    // Read again after the notification, so the application can show or hide this one text.
    // Without an active context the text is drawn whatever the setting says.
    if (!pContext || !pContext->IsActive() || m_bShowMinutes.GetValue())
        DrawSetText(pDC, pRightSet, pcszRight, rcMinutes, DT_SINGLELINE | DT_NOCLIP);
    if (pContext)
        pContext->RestoreState();

    // Four rows per hour give a step of 15 and ticks for 15, 30 and 45; two rows per hour get
    // none.
    if (r > 2)
    {
        int x = std::max((int)rc.right - m_nMinutesColumnWidth - std::max(nMargin, 1), (int)rc.left);
        int nStep = 60 / r;
        for (int k = 1; k < r; k++)
        {
            // The tick takes the last pixel line of the row above, just as the closing line takes
            // the last one of the cell.
            pDC->FillSolidRect(x, rc.top + k * hr - 1, m_nMinutesColumnWidth, 1, m_clrLine.GetColor());
            // With minutes off only the ticks are drawn and no notification goes out, so the
            // application can hide single minutes here but not switch them on.
            if (!bShow)
                continue;
            sendMinute(k * nStep);
            if (m_bShowMinutes.GetValue())
            {
                CString strMinute;
                strMinute.Format(_T("%02d"), k * nStep);
                DrawSetText(pDC, pRightSet, strMinute,
                            CRect(rcMinutes.left, rc.top + k * hr, rcMinutes.right, rc.top + (k + 1) * hr),
                            DT_SINGLELINE | DT_NOCLIP);
            }
            if (pContext)
                pContext->RestoreState();
        }
    }
    pDC->FillSolidRect(rc.left + 5, rc.bottom - 1, rc.right - e - rc.left - 5, 1, m_clrLine.GetColor());
}

// Decides from the option's bits: 1 shows the marker while today is visible, 2 shows it on other
// days as well, and 4 is needed in addition when printing. A value of 1 thus gives a marker on
// screen for today only, and 5 prints it too. Without options there is no marker.
BOOL CQKVCalendarTheme::CTODayViewTimeScale::IsDrawNowLine(CDC* pDC, CCmdTarget* pObject)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    CQKVCalendarDayView* pView = pScale ? pScale->GetView() : NULL;
    if (!pDC || !pView || !GetTheme() || !pScale->IsDrawCurrentTimeMarker())
        return FALSE;
    CQKVCalendarControl* pControl = GetTheme()->GetControl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    int m = pOptions ? pOptions->m_nDayView_CurrentTimeMarkVisible : 0;
    BOOL bShown = pView->IsTodayVisible() ? (m & 3) != 0 : (m & 2) != 0;
    if (pDC->IsPrinting())
        bShown = bShown && (m & 4);
    return bShown;
}

// Maps the time of day linearly onto the visible rows. With ten hours over 500 pixels and a top
// row at 8:00, 10:30 lies 9000 of 36000 seconds down, which is 125 pixels. The scale's own time
// offset is not applied, because the cell times compared with are the view's.
CRect CQKVCalendarTheme::CTODayViewTimeScale::GetNowLineRect(CCmdTarget* pObject)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    CQKVCalendarDayView* pView = pScale ? pScale->GetView() : NULL;
    if (!pView)
        return CRect(0, 0, 0, 0);
    COleDateTime dt0 = pView->GetCellTime(pView->GetTopRow());
    COleDateTime dt1 = pView->GetCellTime(pView->GetTopRow() + pView->GetVisibleRowCount());
    double dSeconds = (double)(dt1 - dt0) * 86400.0;
    // No visible row: no span to place the marker in.
    if (dSeconds <= 0)
        return CRect(0, 0, 0, 0);
    const QKV_DAYVIEW_TIMESCALE_LAYOUT& layout = pScale->GetLayout();
    double dPixelsPerSecond = layout.m_rcHeader.Height() / dSeconds;
    COleDateTime dtNow = CQKVCalendarUtils::GetCurrentDateTime();
    // Drops the date, so this only works against cell times that carry no date of their own.
    COleDateTime dtTimeOfDay = (DATE)(dtNow.m_dt - std::floor(dtNow.m_dt));
    int y = layout.m_rcHeader.top + (int)((double)(dtTimeOfDay - dt0) * 86400.0 * dPixelsPerSecond);
    int nAbove = pScale->GetScaleInterval() < COleDateTimeSpan(0, 1, 0, 0) ? 10 : 5;
    // The bottom pixel line, at y, is the marker line itself; the 5 or 10 pixels above it are its
    // background.
    return CRect(layout.m_rcTimeZone.left + 5, y - nAbove, layout.m_rcTimeZone.right - 1, y + 1);
}

void CQKVCalendarTheme::CTODayViewTimeScale::DrawNowLineBackground(CDC* pDC, const CRect& rc)
{
    if (!pDC || rc.IsRectEmpty())
        return;
    // Leaves the last pixel line free for DrawNowLine.
    CRect rcFill(rc.left, rc.top, rc.right, rc.bottom - 1);
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcFill, m_grclrNowLineBk, FALSE);
}

void CQKVCalendarTheme::CTODayViewTimeScale::DrawNowLine(CDC* pDC, const CRect& rc)
{
    if (!pDC || rc.IsRectEmpty())
        return;
    pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, m_clrNowLine.GetColor());
}

// Draws one time scale of the day view in the theme's look: with rows shorter than an hour, one big hour
// label per hour (the first visible one with its AM/PM sign), laid out from the scale's offset so a
// second scale in another time zone lines up with its own hours; with hour rows and longer, one small
// label per row. Each cell may be restyled by the application through the theme's before-draw
// notification; the current-time line and the caption go on top.
void CQKVCalendarTheme::CTODayViewTimeScale::Draw(CCmdTarget* pObject, CDC* pDC)
{
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    CQKVCalendarDayView* pView = pScale ? pScale->GetView() : NULL;
    if (!pDC || !pView)
        return;
    int nScale = pView->GetTimeScale(1) == pScale ? 1 : 2;
    CQKVPropsStateContext contextScale(this, 1, TRUE);
    // Sent before any colour is read, so restyling by the application covers the whole scale until
    // the state is restored at the end.
    contextScale.SendBeforeDrawThemeObject((LPARAM)nScale);

    const QKV_DAYVIEW_TIMESCALE_LAYOUT& layout = pScale->GetLayout();
    const CRect rcRows = layout.m_rcHeader;
    pDC->FillSolidRect(layout.m_rcTimeZone, m_clrBackground.GetColor());
    pDC->SetBkMode(TRANSPARENT);

    CRect rcNow(0, 0, 0, 0);
    // The marker's background goes under the labels, its line over them, so the two are drawn at
    // different times with the same rectangle.
    if (IsDrawNowLine(pDC, pObject))
    {
        rcNow = GetNowLineRect(pObject);
        DrawNowLineBackground(pDC, rcNow);
    }
    if (nScale == 2)
        pDC->FillSolidRect(rcRows.right - 1, rcRows.top, 1, rcRows.Height(), m_clrLine.GetColor());

    int h = pView->GetRowHeight();
    // With no row height only the background is drawn; the steps below divide by values derived
    // from it.
    if (h >= 1)
    {
        int nRows = pView->GetVisibleRowCount(), nTopRow = pView->GetTopRow();
        COleDateTimeSpan spInterval = pScale->GetScaleInterval();
        // An interval under a minute is replaced by five minutes, which keeps c and the pixels per
        // minute usable.
        if (spInterval < COleDateTimeSpan(0, 0, 1, 0))
            spInterval = COleDateTimeSpan(0, 0, 5, 0);
        int c = std::max((int)(spInterval.GetTotalMinutes() + 0.5), 1);
        double ppm = (double)h / c;
        int nOffset = pScale->GetTimeOffset();

        CQKVPropsStateContext contextCell(this, 4);
        QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS params = {nScale, -1, 0, -1, 0};
        BOOL bCellNotify = GetTheme() && GetTheme()->IsFlagSet(4);
        CString strHour, strMinutes, strDesignator;
        if (spInterval < COleDateTimeSpan(0, 1, 0, 0))
        {
            // Minutes from a whole hour at the top row down to the next whole hour on this scale.
            // An offset of 330 gives 30, an offset of -210 gives 90, since the remainder keeps its
            // sign.
            int nFirst = nOffset % 60 == 0 ? 0 : 60 - nOffset % 60;
            // Rounded up to whole rows, so that an hour label starts on a row boundary.
            int nFirstRounded = c * (int)std::ceil((double)nFirst / c);
            int y0 = (int)(nFirstRounded * ppm);
            COleDateTimeSpan spShift(0, 0, nOffset + nFirst, 0);
            // The tiny addend keeps a quotient such as 2.9999999 from being cut to 2. An interval
            // of 40 minutes gives 1.
            int r = std::max((int)((double)COleDateTimeSpan(0, 1, 0, 0) / (double)spInterval + 1.0 / 172800), 1);
            int N = r * h;
            int nCount = (int)std::ceil((double)rcRows.Height() / N);
            // Offset and first gap together give the hour that belongs at y0: with offset 330 and
            // a top row at 8:00, 6 hours are added, so 14:00 is placed 30 minutes down.
            COleDateTime t = pView->GetCellTime(nTopRow) + spShift;
            int M = rcRows.top + y0, P = M + N;
            // When the top row is not on a whole hour, the hour it lies in is drawn from its start
            // above the visible area. At 8:30 the label becomes 8:00, the cell moves up by 30
            // minutes, and one more cell is needed to reach the bottom.
            if (t.GetMinute() != 0)
            {
                int m = t.GetMinute();
                t = COleDateTime(1899, 12, 30, t.GetHour(), 0, 0);
                nCount++;
                M -= (int)(m * ppm);
                P -= (int)(m * ppm);
            }
            // If the first cell starts below the top, cells are added upwards hour by hour to fill
            // the gap. In the example with 14:00 one step back gives 13:00, partly above the top.
            // The guard bounds the loop.
            for (int nGuard = 0; rcRows.top < M && nGuard < 100; nGuard++)
            {
                t -= COleDateTimeSpan(0, 1, 0, 0);
                nCount++;
                M -= N;
                P -= N;
            }
            BOOL bFirstVisible = TRUE;
            const COleDateTime dtTopRow = pView->GetCellTime(nTopRow);
            for (int i = 0; i < nCount; i++)
            {
                CRect rcCell(rcRows.left, M + i * N, rcRows.right, P + i * N);
                // An hour placed after a change of offset on the day shown is labelled with the offset then.
                int nMinutesDown = std::max(0, (int)((rcCell.top - rcRows.top) / ppm + 0.5));
                // How far the offset at this cell differs from the scale's usual one, in minutes:
                // 60 when it goes from 60 to 120. A cell starting above the top uses the top row's
                // time.
                int nChange = pScale->GetTimeOffsetAt(dtTopRow + COleDateTimeSpan(0, 0, nMinutesDown, 0)) - nOffset;
                COleDateTime dtTime = t + COleDateTimeSpan(0, i, nChange, 0);
                BOOL bShowDesignator = bFirstVisible;
                // A cell cut off at the top does not use up the flag, so the first cell fully in
                // view still gets its designator.
                if (bFirstVisible && rcCell.top >= rcRows.top)
                    bFirstVisible = FALSE;
                FormatTime(dtTime, bShowDesignator, strHour, strMinutes, strDesignator);
                params = {nScale, dtTime.GetStatus() == COleDateTime::valid ? dtTime.GetHour() : -1, dtTime.m_dt, -1,
                          0};
                if (bCellNotify)
                {
                    contextCell.SendBeforeDrawThemeObject((LPARAM)&params);
                    // The application may have restyled the base set, and the big hour set has to
                    // follow it before the cell is drawn; the fitted height stays.
                    m_fcsetBigHour.m_clrColor = m_fcsetBigBase.m_clrColor;
                    SyncBigHourFont(FALSE);
                }
                BOOL bDesignator = !strDesignator.IsEmpty();
                // A designator takes the place of the minutes, so such a cell shows "am" or "pm"
                // where the others show "00".
                DrawHourCell(pDC, pObject, rcCell, r, strHour, bDesignator ? strDesignator : strMinutes,
                             &m_fcsetBigHour, bDesignator ? &m_fcsetAMPM : &m_fcsetBigBase, &contextCell, &params);
                contextCell.RestoreState();
            }
        }
        else
        {
            for (int i = 0; i < nRows; i++)
            {
                CRect rcCell(rcRows.left, rcRows.top + i * h, rcRows.right, rcRows.top + (i + 1) * h);
                COleDateTime dtTime = pScale->GetLabelTime(pView->GetCellTime(nTopRow + i));
                BOOL bValid = dtTime.GetStatus() == COleDateTime::valid;
                // Asks for a designator in any row of hour 0 or 12, not only at the full hour; on
                // the 24-hour clock FormatTime still leaves it empty.
                BOOL bShowDesignator = bValid && (dtTime.GetHour() == 12 || dtTime.GetHour() == 0);
                FormatTime(dtTime, bShowDesignator, strHour, strMinutes, strDesignator);
                BOOL bDesignator = !strDesignator.IsEmpty();
                CString strRight = bDesignator ? _T(" ") + strDesignator : m_TimeFormat.strSeparator + strMinutes;
                // The second value is the row index here, while the hour cells above put the hour
                // there.
                params = {nScale, nTopRow + i, dtTime.m_dt, -1, 0};
                if (bCellNotify)
                    contextCell.SendBeforeDrawThemeObject((LPARAM)&params);
                DrawTimeCell(pDC, pObject, rcCell, strHour, strRight, &m_fcsetSmall,
                             bDesignator ? &m_fcsetAMPM : &m_fcsetSmall, &contextCell, &params);
                contextCell.RestoreState();
            }
        }
        contextCell.Discard();
        // Restyled cells may have given the big hour set a custom font, so font and colour are
        // reset before the next scale is drawn.
        m_fcsetBigHour.m_fntFont.SetDefaultValue();
        m_fcsetBigHour.m_clrColor = m_fcsetBigBase.m_clrColor;
        if (!rcNow.IsRectEmpty())
            DrawNowLine(pDC, rcNow);

        contextScale.SendBeforeDrawThemeObject((LPARAM)nScale, 2);
        CRect rcCaption(layout.m_rcTimeZone);
        rcCaption.bottom = rcRows.top;
        DrawCaption(pDC, rcCaption, pScale->GetCaption(), &m_fcsetCaption);
        // Comes after the caption, whose background fill covers this pixel line too.
        pDC->FillSolidRect(rcRows.left, rcRows.top - 1, rcRows.Width(), 1, m_clrLine.GetColor());
    }
    contextScale.RestoreState();
}

// ------------------------------------------------------------------------------------------------
// Saving

void CQKVCalendarTheme::CTODayViewTimeScale::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    CQKVPropExchangeSection sec(pPX->GetSection(_T("DayViewTimeScale")));
    if (!sec.GetExchange())
        return;
    // Emptied before writing, so that entries from an earlier save do not remain.
    if (sec->IsStoring())
        sec->EmptySection();
    QKVExchangeColor(sec, _T("BackgroundColor"), &m_clrBackground);
    QKVExchangeColor(sec, _T("LineColor"), &m_clrLine);
    m_fcsetCaption.DoPropExchange(sec, _T("Caption"), GetTheme());
    m_fcsetAMPM.DoPropExchange(sec, _T("AMPM"), GetTheme());
    m_fcsetSmall.DoPropExchange(sec, _T("Small"), GetTheme());
    // The big hour set is not saved, as its font and colour are derived from this one.
    m_fcsetBigBase.DoPropExchange(sec, _T("BigBase"), GetTheme());
    QKVExchangeColorGradient(sec, _T("NowLineBk"), &m_grclrNowLineBk);
    QKVExchangeColor(sec, _T("NowLineColor"), &m_clrNowLine);
    m_bShowMinutes.DoPropExchange(sec, _T("ShowMinutes"));
    CQKVCalendarThemePart::DoPropExchange(sec);
}

// Values are stored by position, without names, so loading depends on this exact order; moving or
// inserting a member makes existing archives unreadable.
void CQKVCalendarTheme::CTODayViewTimeScale::Serialize(CArchive& ar)
{
    m_clrBackground.Serialize(ar);
    m_clrLine.Serialize(ar);
    m_fcsetCaption.Serialize(ar);
    m_fcsetAMPM.Serialize(ar);
    m_fcsetSmall.Serialize(ar);
    m_fcsetBigBase.Serialize(ar);
    m_grclrNowLineBk.Serialize(ar);
    m_clrNowLine.Serialize(ar);
    m_bShowMinutes.Serialize(ar);
    CQKVCalendarThemePart::Serialize(ar);
}

// ------------------------------------------------------------------------------------------------
// Office 2007

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTODayViewTimeScale::GetSubPart0()
{
    return m_pHeightFormula = QKVNewNamedPart<CTOFormula_MulDivC>(_T("HeightFormula"));
}

void CQKVCalendarThemeOffice2007::CTODayViewTimeScale::SetHeightFormula(CTOFormula_MulDivC* pFormula)
{
    m_pHeightFormula = pFormula;
    // Same slot and name as in GetSubPart0, so the given formula takes the place of the one
    // created there.
    QKVPlaceChildPart(this, 0, _T("HeightFormula"), pFormula);
}

int CQKVCalendarThemeOffice2007::CTODayViewTimeScale::CalcMinRowHeight(CDC* pDC, CCmdTarget* pObject)
{
    int nHeight = CQKVCalendarTheme::CTODayViewTimeScale::CalcMinRowHeight(pDC, pObject);
    CQKVCalendarDayViewTimeScale* pScale = AsScale(pObject);
    // Rows of whole hours are one pixel lower; the test for a positive height keeps the base's 0
    // for a missing DC or scale.
    if (pScale && nHeight > 0 && IsWholeHours(pScale->GetScaleInterval()))
        nHeight--;
    return nHeight;
}

void CQKVCalendarThemeOffice2007::CTODayViewTimeScale::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarTheme* pTheme = GetTheme();
    if (!pTheme)
        return;
    // Has to come first, since the base version sets the same formulas and colours from system
    // values and would overwrite those below.
    CQKVCalendarTheme::CTODayViewTimeScale::RefreshMetrics(bRefreshChildren);
    if (m_pHeightFormula)
        m_pHeightFormula->SetStandardValue(18, 13, 5);
    m_BigHourFormula.SetStandardValue(1, 1, -1);
    m_clrBackground.SetStandardValue(pTheme->GetStyleColor(_T("TimeScaleBk"), RGB(227, 239, 255)));
    m_clrLine.SetStandardValue(pTheme->GetStyleColor(_T("TimeScaleLine"), RGB(101, 147, 207)));
    // The base version copied the system text colour into these sets, so each gets the line colour
    // anew, and the big hour follows after its base set.
    for (CThemeFontColorSetValue* pSet : {&m_fcsetCaption, &m_fcsetAMPM, &m_fcsetSmall, &m_fcsetBigBase})
        pSet->m_clrColor.SetStandardValue(m_clrLine.GetColor());
    m_fcsetBigHour.m_clrColor.SetStandardValue(m_fcsetBigBase.GetColor());
    // Uses the background set above, so the marker's gradient starts from the scale's own colour.
    SetNowLineColors(m_clrBackground.GetColor(), RGB(247, 202, 95));
}
