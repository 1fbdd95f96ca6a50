// The view base's presentation services: event times in the user's locale, the day-header formats
// and the add-appointment tooltip.
#include "calendar/views/QKVCalendarView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"

#include "QKVCalendarResource.h"

// ------------------------------------------------------------------------------------------------
// Event times

void CQKVCalendarView::RefreshTimeFormat()
{
    CString strSeparator = CQKVCalendarUtils::GetLocaleString(LOCALE_STIME, 16);
    BOOL b24Hour = CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITIME) == 1;
    BOOL bLeadingZero = CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITLZERO) == 1;
    BOOL bDesignatorFirst = CQKVCalendarUtils::GetLocaleNumber(LOCALE_ITIMEMARKPOSN) == 1;

    CString strFormat;
    // With ":" as separator and a leading zero this gives "HH:mm".
    if (b24Hour)
        strFormat = (bLeadingZero ? _T("HH") : _T("H")) + strSeparator + _T("mm");
    else
    {
        strFormat = (bLeadingZero ? _T("hh") : _T("h")) + strSeparator + _T("mm");
        // The designator comes out as "tt h:mm" or "h:mmtt", with a space only when it leads.
        strFormat = bDesignatorFirst ? _T("tt ") + strFormat : strFormat + _T("tt");
    }
    m_Layout.tf.strTimeFormat = strFormat;
    m_Layout.tf.b24Hour = b24Hour;
    m_Layout.tf.strAM = CQKVCalendarUtils::GetLocaleString(LOCALE_S1159, 20);
    m_Layout.tf.strPM = CQKVCalendarUtils::GetLocaleString(LOCALE_S2359, 20);
}

// Formats with the picture that RefreshTimeFormat stored, so that method has to run first and
// again after a locale change.
CString CQKVCalendarView::FormatEventTime(COleDateTime dtTime)
{
    CString strTime;
    SYSTEMTIME st;
    if (dtTime.GetStatus() == COleDateTime::valid && dtTime.GetAsSystemTime(st))
        strTime = CQKVCalendarUtils::FormatSystemTime(st, m_Layout.tf.strTimeFormat);
    // This covers an invalid time as well as a formatter that returns nothing. The hour is written
    // on the 24-hour scale without a designator, as in 14:05.
    if (strTime.IsEmpty())
        strTime.Format(_T("%d:%02d"), dtTime.GetHour(), dtTime.GetMinute());
    if (!m_Layout.tf.b24Hour)
    {
        const CString* arDesignators[] = {&m_Layout.tf.strAM, &m_Layout.tf.strPM};
        for (const CString* pDesignator : arDesignators)
        {
            if (pDesignator->IsEmpty())
                continue;
            // The picture yields the designators as the locale writes them, so they are lowered
            // afterwards: "9:05AM" becomes "9:05am".
            CString strLower(*pDesignator);
            strLower.MakeLower();
            strTime.Replace(*pDesignator, strLower);
        }
    }
    return strTime;
}

// ------------------------------------------------------------------------------------------------
// Day-header formats

void CQKVCalendarView::RemoveYearFromFormat(CString& strFormat)
{
    // Only the letters of the first year run go: the separators around them stay. Text in quotes is
    // literal and stays whole.
    BOOL bQuoted = FALSE;
    for (int i = 0; i < strFormat.GetLength(); i++)
    {
        TCHAR ch = strFormat[i];
        // A doubled quote, which stands for a literal one, flips the flag twice and so leaves the
        // state as it was.
        if (ch == _T('\''))
            bQuoted = !bQuoted;
        else if (!bQuoted && ch == _T('y'))
        {
            int nEnd = i;
            // The run is measured first so that "yy" and "yyyy" both go whole: "M/d/yyyy" becomes
            // "M/d/".
            while (nEnd < strFormat.GetLength() && strFormat[nEnd] == _T('y'))
                nEnd++;
            strFormat.Delete(i, nEnd - i);
            return;
        }
    }
}

// Each of the first three defaults is derived from the one before, so the order of the steps
// matters. From "dddd, MMMM d, yyyy" come "dddd, MMMM d, ", then "dddd, MMM d, ", then "ddd, MMM
// d, ". The shortest starts afresh from the locale's short date.
void CQKVCalendarView::InitDayHeaderFormats()
{
    CString strLong = CQKVCalendarUtils::GetLocaleString(LOCALE_SLONGDATE, 81);
    RemoveYearFromFormat(strLong);
    CString strMiddle(strLong);
    strMiddle.Replace(_T("MMMM"), _T("MMM"));
    CString strShort(strMiddle);
    strShort.Replace(_T("dddd"), _T("ddd"));
    CString strShortest = CQKVCalendarUtils::GetLocaleString(LOCALE_SSHORTDATE, 81);
    RemoveYearFromFormat(strShortest);

    m_strDayHeaderFormatDefaultLong = strLong;
    m_strDayHeaderFormatDefaultMiddle = strMiddle;
    m_strDayHeaderFormatDefaultShort = strShort;
    m_strDayHeaderFormatDefaultShortest = strShortest;
}

// Index 0 is the longest format and 3 the shortest, the order in which CalcDayHeaderFormat tries
// them. An empty custom format means the locale default; an index out of range gives an empty
// string.
CString CQKVCalendarView::GetDayHeaderFormatByIndex(int nIndex)
{
    const CString* arCustom[] = {&m_strDayHeaderFormatLong, &m_strDayHeaderFormatMiddle, &m_strDayHeaderFormatShort,
                                 &m_strDayHeaderFormatShortest};
    const CString* arDefault[] = {&m_strDayHeaderFormatDefaultLong, &m_strDayHeaderFormatDefaultMiddle,
                                  &m_strDayHeaderFormatDefaultShort, &m_strDayHeaderFormatDefaultShortest};
    if (nIndex < 0 || nIndex > 3)
        return CString();
    return arCustom[nIndex]->IsEmpty() ? *arDefault[nIndex] : *arCustom[nIndex];
}

// NULL or an empty string brings the locale default back. The setters store the text without
// choosing a format again, so a change shows in m_strDayHeaderFormat after the next
// CalcDayHeaderFormat.
void CQKVCalendarView::SetDayHeaderFormatLong(LPCTSTR pcszCustomFormat)
{
    m_strDayHeaderFormatLong = pcszCustomFormat ? pcszCustomFormat : _T("");
}

void CQKVCalendarView::SetDayHeaderFormatMiddle(LPCTSTR pcszCustomFormat)
{
    m_strDayHeaderFormatMiddle = pcszCustomFormat ? pcszCustomFormat : _T("");
}

void CQKVCalendarView::SetDayHeaderFormatShort(LPCTSTR pcszCustomFormat)
{
    m_strDayHeaderFormatShort = pcszCustomFormat ? pcszCustomFormat : _T("");
}

void CQKVCalendarView::SetDayHeaderFormatShortest(LPCTSTR pcszCustomFormat)
{
    m_strDayHeaderFormatShortest = pcszCustomFormat ? pcszCustomFormat : _T("");
}

// Compares measured widths, not character counts, because letters differ in width. The result
// depends on the font selected in pDC, which the caller must set beforehand.
CString CQKVCalendarView::GetLongestFormatPartText(CDC* pDC, LPCTSTR pcszPicture, BOOL bMonth)
{
    if (!pDC || !pcszPicture)
        return CString();
    int nYear = CQKVCalendarUtils::GetCurrentDateTime().GetYear();
    CString strLongest;
    // Starting at -1 lets the first text win even if it measures 0; on a tie the earlier text
    // stays.
    int nLongest = -1;
    for (int i = 0; i < (bMonth ? 12 : 7); i++)
    {
        // Day 20 of each month, or seven days from the 20th of January: every weekday once.
        COleDateTime dt = bMonth ? COleDateTime(nYear, i + 1, 20, 0, 0, 0) : COleDateTime(nYear, 1, 20 + i, 0, 0, 0);
        CString strText = CQKVCalendarUtils::FormatDate(dt, pcszPicture);
        int nWidth = pDC->GetTextExtent(strText).cx;
        if (nWidth > nLongest)
        {
            nLongest = nWidth;
            strLongest = strText;
        }
    }
    return strLongest;
}

// Measures the format with its elements replaced by their widest texts, so the outcome does not
// hang on the date being shown. The format is passed by value, and the caller's string stays
// unchanged.
int CQKVCalendarView::CalcFormatTextWidth(CDC* pDC, CString strFormat)
{
    if (!pDC)
        return 1;
    // Longer elements stand before their shorter forms: looking for "d" first would break up
    // "dddd".
    static const LPCTSTR arElements[] = {_T("yyyy"), _T("yyy"), _T("yy"),  _T("y"),   _T("MMMM"),
                                         _T("MMM"),  _T("dddd"), _T("ddd"), _T("dd"), _T("d")};
    for (LPCTSTR pcszElement : arElements)
    {
        if (strFormat.Find(pcszElement) < 0)
            continue;
        BOOL bMonth = pcszElement[0] == _T('M');
        strFormat.Replace(pcszElement, GetLongestFormatPartText(pDC, pcszElement, bMonth));
    }
    return pDC->GetTextExtent(strFormat).cx;
}

// Picks the first format, from long to shortest, that fits the column less its margin. At a width
// of 150 the long one must measure under 110, the middle one under 115, the short one under 130
// and the shortest under 150.
void CQKVCalendarView::CalcDayHeaderFormat(CDC* pDC, int nWidth, CFont* pFont)
{
    if (!m_pControl || !pFont || !pDC)
        return;
    // The defaults are read again on each call, so a changed locale is picked up here.
    InitDayHeaderFormats();
    CQKVFontDC fontDC(pDC, pFont);
    static const int arMargins[4] = {40, 35, 20, 0};
    for (int i = 0; i < 4; i++)
    {
        // Stored before the test, so the shortest format remains in place when none fits.
        m_strDayHeaderFormat = GetDayHeaderFormatByIndex(i);
        if (CalcFormatTextWidth(pDC, m_strDayHeaderFormat) < nWidth - arMargins[i])
            return;
    }
}

// ------------------------------------------------------------------------------------------------
// The add-appointment tooltip

CRect CQKVCalendarView::GetTooltipRect(CPoint point, const QKV_CALENDAR_HITTESTINFO& hitTest)
{
    if (!hitTest.pViewGroup)
        return CRect(0, 0, 0, 0);
    // The group proposes the rectangle; the steps below only trim its left and right sides.
    CRect rc = hitTest.pViewGroup->GetTooltipRect(point, hitTest);

    // The hint stays clear of the previous/next appointment buttons: a click on one of them must
    // not also be taken as a click on the hint.
    CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons* pButtons = QKVGetPrevNextEventButtonsPart(GetTheme());
    if (!pButtons)
        return rc;
    auto ButtonRect = [](CQKVCalendarThemeOffice2007::CTOPrevNextEventButton* pButton) {
        return pButton ? pButton->GetButtonRect() : CRect(0, 0, 0, 0);
    };
    auto OverlapsVertically = [&rc](const CRect& rcButton) {
        // A missing button has an empty rectangle and must not trim anything. Touching edges count
        // as overlap.
        return !rcButton.IsRectEmpty() && rc.top <= rcButton.bottom && rc.bottom >= rcButton.top;
    };
    CRect rcNext = ButtonRect(pButtons->GetNextEventButtonX());
    // A hint from 100 to 300 with the next button starting at 280 ends at 279.
    if (OverlapsVertically(rcNext) && rc.right >= rcNext.left)
        rc.right = rcNext.left - 1;
    CRect rcPrev = ButtonRect(pButtons->GetPrevEventButtonX());
    if (OverlapsVertically(rcPrev) && rcPrev.right >= rc.left)
        rc.left = rcPrev.right + 1;
    return rc;
}

// Shows or hides the view's tooltip. In the timeline it shows the subject of the event under the cursor;
// in the other views only over an empty place, as the "click to add" hint when in-place creation is on. It
// is shown only while the cursor stays on the place the timer was started for, with no other window over it.
void CQKVCalendarView::ShowToolTip(BOOL bShow)
{
    // A window timer repeats until it is killed, so it is stopped on showing and hiding alike, and
    // the id is cleared to keep it from being killed twice.
    if (m_nTimerID_ShowToolTip)
    {
        KillTimer(m_nTimerID_ShowToolTip);
        m_nTimerID_ShowToolTip = 0;
    }
    if (!m_pControl)
        return;
    if (!bShow)
    {
        m_pControl->HideToolTip();
        return;
    }
    if (m_pControl->IsToolTipVisible() || !m_pControl->IsUnderPointer())
        return;

    CQKVClientCursorPos ptCursor(m_pControl);
    QKV_CALENDAR_HITTESTINFO hitInfo;
    // The place is worked out again from the present cursor position. If it differs from the
    // stored one, m_rcToolTip is emptied, which ends this call and keeps later ones from showing
    // until a new rectangle is stored.
    CRect rcHit = HitTestEx(ptCursor, &hitInfo) ? GetTooltipRect(ptCursor, hitInfo) : CRect(0, 0, 0, 0);
    if (m_rcToolTip != rcHit)
        m_rcToolTip.SetRectEmpty();
    if (m_rcToolTip.IsRectEmpty())
        return;

    CString strText;
    if (GetViewType() == qkvCalendarTimeLineView)
    {
        if (hitInfo.pViewEvent && hitInfo.pViewEvent->GetEvent())
            strText = hitInfo.pViewEvent->GetEvent()->GetSubject();
    }
    else
    {
        if (hitInfo.pViewEvent)
            return;
        CQKVCalendarOptions* pOptions = m_pControl->GetCalendarOptions();
        // Both options must be on. Without an options object the hint is still shown, with its
        // text from the resources.
        if (pOptions && !(pOptions->m_bEnableAddNewTooltip && pOptions->m_bEnableInPlaceCreateEvent))
            return;
        strText = pOptions ? pOptions->m_strTooltipAddNewText
                           : CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_CLICKTOADD_TOOLTIP);
        // The literal stands in only for a missing resource string; an empty text set in the
        // options is left empty.
        if (!pOptions && strText.IsEmpty())
            strText = _T("Click to add appointment");
    }

    // The day view's event font serves all view types here; without a paint manager the font is
    // passed as NULL.
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CFont* pFont = pPaintManager ? pPaintManager->m_pDayViewEventPart->GetTextFont() : NULL;
    m_pControl->ShowToolTip(strText, m_rcToolTip, pFont, TRUE);
}
