// The month view: days made on demand, scrolling by weeks, showing a day and the day-header pictures.
#include "calendar/QKVCalendarMonthView.h"

#include "calendar/QKVCalendarControl.h"
#include "calendar/QKVCalendarUtils.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CQKVCalendarMonthView, CQKVCalendarView)

namespace
{
typedef CQKVCalendarUtils U;
typedef CQKVCalendarControl::CUpdateContext CUpdateContext;
typedef CQKVCalendarControl::CViewChangedContext CViewChangedContext;

const int SCROLL_MAX = 105;

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

// If the clock gives an invalid date, that date is handed back as it is, because its year and
// month could not be read.
COleDateTime FirstOfCurrentMonth()
{
    COleDateTime dtNow = U::GetCurrentDateTime();
    return IsValid(dtNow) ? COleDateTime(dtNow.GetYear(), dtNow.GetMonth(), 1, 0, 0, 0) : dtNow;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Grid

CQKVCalendarMonthView::CMonthViewGrid::CMonthViewGrid(CQKVCalendarMonthView* pView)
    : CQKVCalendarMonthViewGrid(pView), m_pMonthView(pView)
{
}

CQKVCalendarMonthViewDay* CQKVCalendarMonthView::CMonthViewGrid::GetViewDay(int nWeek, int nDay)
{
    // Days are stored row by row: week 2, day 3 is index 2 * 7 + 3 = 17.
    return m_pMonthView ? m_pMonthView->GetViewDay(nWeek * 7 + nDay) : NULL;
}

void CQKVCalendarMonthView::CMonthViewGrid::SetWeeksCount(int nWeeks)
{
    if (!m_pMonthView)
        return;
    CQKVCalendarMonthViewGrid::SetWeeksCount(nWeeks);
    // The member is compared rather than nWeeks, since the base call may have clamped the number.
    // With an unchanged count the days are kept and no view change is opened.
    if (m_nWeeksCount * 7 == m_pMonthView->GetViewDayCount())
        return;
    m_pMonthView->ResizeDays();
    CViewChangedContext context(m_pMonthView);
}

void CQKVCalendarMonthView::CMonthViewGrid::AdjustLayout(CDC* pDC)
{
    if (!m_pMonthView || !pDC)
        return;
    CRect rcGrid = m_pMonthView->GetViewRect();
    // The header height is capped at the view's bottom, so a view lower than its header gets an
    // empty grid rectangle rather than one turned upside down.
    rcGrid.top = std::min<int>(rcGrid.top + m_nWeekDayHeaderHeight, rcGrid.bottom);
    CalcGridLayout(rcGrid);
    for (int nWeek = 0; nWeek < m_nWeeksCount; nWeek++)
    {
        for (int nDay = 0; nDay < 7; nDay++)
        {
            if (CQKVCalendarMonthViewDay* pDay = GetViewDay(nWeek, nDay))
                pDay->AdjustLayout(pDC, GetDayRect(nWeek, nDay, TRUE));
        }
    }
    // Every day must be laid out first: joining reads the place numbers and the visibility of
    // pieces, also in days to the right of the one being handled.
    AdjustMultiDayEvents(pDC);
    // Joined bars move pieces to their master's row, which may hide them: place the signs again.
    for (int i = 0; i < m_nWeeksCount * 7; i++)
    {
        if (CQKVCalendarMonthViewDay* pDay = m_pMonthView->GetViewDay(i))
            pDay->AdjustExpandSignRect();
    }
}

void CQKVCalendarMonthView::CMonthViewGrid::AdjustMultiDayEvents(CDC* /*pDC*/)
{
    // With the compressed weekend (always Monday first) Sunday, the last index, shares Saturday's
    // column, so a bar stops before it.
    int nLastDay = IsCompressWeekendDays() ? 5 : 6;
    for (int nWeek = 0; nWeek < m_nWeeksCount; nWeek++)
    {
        for (int nDay = 0; nDay < 7; nDay++)
        {
            CQKVCalendarMonthViewDay* pDay = GetViewDay(nWeek, nDay);
            CQKVCalendarMonthViewGroup* pGroup = pDay ? pDay->GetViewGroup(0) : NULL;
            for (int i = 0; pGroup && i < pGroup->GetViewEventsCount(); i++)
            {
                CQKVCalendarMonthViewEvent* pViewEvent = pGroup->GetViewEvent(i);
                DWORD dwFlags = pViewEvent ? pViewEvent->GetMultiDayEventFlags() : 0;
                // Skips pieces that already have a role, such as those joined to a master further
                // left, and events without any first, middle or last flag. Without this a slave
                // would start a second bar inside the first.
                if ((dwFlags & (qkvCalendarMultiDayMaster | qkvCalendarMultiDaySlave)) ||
                    !(dwFlags & (qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast)))
                    continue;
                // Even a last piece becomes a master: when an event runs over from the previous
                // week and ends on this week's first day, it forms a bar of one cell.
                pViewEvent->SetMultiDayMasterSlave(TRUE, NULL);
                int nPlace = pViewEvent->GetEventPlaceNumber();
                if (dwFlags & qkvCalendarMultiDayLast)
                    continue;
                // Slaves must follow without a gap. A piece on day 2 whose event is also found on
                // days 3 and 4 but not on day 5 takes two slaves and stops.
                for (int nNext = nDay + 1; nNext <= nLastDay; nNext++)
                {
                    CQKVCalendarMonthViewDay* pNextDay = GetViewDay(nWeek, nNext);
                    CQKVCalendarMonthViewGroup* pNextGroup = pNextDay ? pNextDay->GetViewGroup(0) : NULL;
                    CQKVCalendarViewEvent* pSlave = pNextGroup ? pNextGroup->FindViewEvent(pViewEvent->GetEvent()) : NULL;
                    if (!pSlave)
                        break;
                    pViewEvent->AddMultiDaySlave(pSlave, nPlace);
                    // A hidden slave is still joined, but the bar goes no further than it.
                    if (!pSlave->IsVisible())
                        break;
                }
            }
        }
    }
}

// ------------------------------------------------------------------------------------------------
// View

CQKVCalendarMonthView::CQKVCalendarMonthView(CQKVCalendarControl* pControl)
    : CQKVCalendarViewT(pControl, qkvCalendarMonthView), m_nEventTimeMode(1), m_nEventTimeWidth(0), m_pGrid(NULL)
{
    // The pointer must be set before SetWeeksCount, which comes back through ResizeDays and reads
    // the week count from m_pGrid. Five weeks make 35 day slots.
    m_pGrid = new CMonthViewGrid(this);
    m_pGrid->SetWeeksCount(5);
    // Aligned once to the grid's first day, then again to the control's, so the first row always
    // holds the first of the month.
    m_pGrid->SetBeginDate(FirstOfCurrentMonth());
    m_pGrid->UpdateFirstDayOfWeek();
    m_pGrid->SetBeginDate(FirstOfCurrentMonth());
}

CQKVCalendarMonthView::~CQKVCalendarMonthView()
{
    delete m_pGrid;
    // Cleared before the days are released, so a call into the view from then on meets the NULL
    // checks instead of a deleted grid.
    m_pGrid = NULL;
    m_arDays.RemoveAll();
}

void CQKVCalendarMonthView::ResizeDays()
{
    m_arDays.SetSize(m_pGrid ? m_pGrid->GetWeeksCount() * 7 : 0);
}

CQKVCalendarMonthViewDay* CQKVCalendarMonthView::GetViewDay(int nIndex)
{
    // Both upper limits are needed: SetWeeksCount changes the grid's count before ResizeDays
    // changes the array, so for a moment the two can differ.
    if (!m_pGrid || nIndex < 0 || nIndex >= m_pGrid->GetWeeksCount() * 7 || nIndex >= m_arDays.GetCount())
        return NULL;
    CQKVCalendarMonthViewDay* pDay = m_arDays.GetAt(nIndex);
    if (!pDay)
    {
        // The reverse of the grid's index: 17 gives week 17 / 7 = 2 and day 17 % 7 = 3. The new
        // day is kept in its slot, so later calls return the same object.
        pDay = new CQKVCalendarMonthViewDay(this, nIndex / 7, nIndex % 7);
        m_arDays.SetAt(nIndex, pDay);
    }
    return pDay;
}

COleDateTime CQKVCalendarMonthView::GetViewDayDate(int nIndex)
{
    if (!m_pGrid)
        return COleDateTime(0.0);
    // The index is not checked against the number of weeks here, unlike in GetViewDay. Without a
    // grid the answer is the zero date, 30 December 1899.
    return m_pGrid->GetDayDate(nIndex / 7, nIndex % 7);
}

void CQKVCalendarMonthView::Populate()
{
    if (!m_pGrid)
        return;
    // Done before the base populates, because the first day of the week decides which date each
    // cell stands for.
    m_pGrid->UpdateFirstDayOfWeek();
    CQKVCalendarView::Populate();
}

void CQKVCalendarMonthView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    if (!m_pGrid || !pDC)
        return;
    // FALSE holds back the closing step, which may run only after the header pictures are chosen
    // and the grid is laid out.
    CQKVCalendarView::AdjustLayout(pDC, rcView, FALSE);
    CalcDayHeaderFormats(pDC);
    m_pGrid->AdjustLayout(pDC);
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
}

BOOL CQKVCalendarMonthView::GetScrollBarInfoV(SCROLLINFO* pSI)
{
    if (!pSI || !IsVScrollEnabled() || !m_pGrid)
        return FALSE;
    pSI->nPos = m_pGrid->GetScrollPos();
    pSI->nMax = SCROLL_MAX;
    // Windows stops the thumb at nMax - nPage + 1, so with five weeks shown the highest position
    // it reaches is 105 - 5 + 1 = 101.
    pSI->nPage = (UINT)m_pGrid->GetWeeksCount();
    return TRUE;
}

void CQKVCalendarMonthView::ScrollV(int /*nPos*/, int nPosRequested)
{
    if (!m_pGrid || !IsVScrollEnabled())
        return;
    // The edit is ended while the grid still shows the old dates.
    if (IsEditingSubject())
        EndEditSubject(1, FALSE);

    // The requested position, not the clamped one, so line and page steps go on past both ends.
    COleDateTime dtOld = m_pGrid->GetBeginDate();
    m_pGrid->SetScrollPos(nPosRequested);
    COleDateTime dtNew = m_pGrid->GetBeginDate();

    // The stored ends move as they are (GetSelection reports an all-day end one day later).
    if (GetSelection())
    {
        CSelectionChangedContext context(this, 1);
        // The shift is taken from the real begin dates, not from the positions, so the selection
        // stays in the same cells. A scroll by two weeks moves both ends by 14 days.
        COleDateTimeSpan spShift = dtNew - dtOld;
        m_dtSelectionBegin += spShift;
        m_dtSelectionEnd += spShift;
    }
    UnselectAllEvents();
    Populate();
}

void CQKVCalendarMonthView::ShowDay(const COleDateTime& dtDay, BOOL bSelect)
{
    if (!m_pGrid)
        return;
    CUpdateContext update(m_pControl, 15);
    m_pGrid->SetBeginDate(dtDay);
    Populate();
    UnselectAllEvents();
    // Selection comes last, when the cells already hold the new dates. The time is cut off, so
    // 14:30 selects the same day as midnight.
    if (bSelect)
        SelectDay(U::ResetTime(dtDay), 0);
}

// ------------------------------------------------------------------------------------------------
// Day-header pictures

namespace
{
// The quote is not among these, so a quoted literal at the end of a picture is not trimmed away.
const LPCTSTR TRIM_CHARS = _T(" ,.-_=+|?/<>~`!@#$%^&*()");

BOOL IsFormatLetter(TCHAR ch)
{
    switch (ch)
    {
    case _T('d'): case _T('D'): case _T('m'): case _T('M'): case _T('y'): case _T('Y'): case _T('g'): case _T('G'):
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs of one format letter (any case), runs of blanks, quoted literals ('' is a quote inside one)
// and runs of anything else. A separator run keeps the blanks that follow it ("d. MMMM").
void TokenizePicture(const CString& strPicture, CStringArray& arTokens)
{
    int nLength = strPicture.GetLength();
    int i = 0;
    // "dddd, d. MMMM yyyy" becomes "dddd", ", ", "d", ". ", "MMMM", " " and "yyyy". Each pass
    // takes at least one character, so the loop ends.
    while (i < nLength)
    {
        int nStart = i;
        TCHAR ch = strPicture[i];
        if (ch == _T('\''))
        {
            i++;
            while (i < nLength)
            {
                if (strPicture[i] == _T('\''))
                {
                    // A doubled quote is stepped over as a pair, so it does not end the literal. A
                    // literal with no closing quote runs to the end of the picture.
                    if (i + 1 < nLength && strPicture[i + 1] == _T('\''))
                    {
                        i += 2;
                        continue;
                    }
                    i++;
                    break;
                }
                i++;
            }
        }
        else if (IsFormatLetter(ch) || ch == _T(' '))
        {
            TCHAR chLower = (TCHAR)towlower(ch);
            while (i < nLength && (TCHAR)towlower(strPicture[i]) == chLower)
                i++;
        }
        else
        {
            while (i < nLength && !IsFormatLetter(strPicture[i]) && strPicture[i] != _T('\''))
                i++;
        }
        arTokens.Add(strPicture.Mid(nStart, i - nStart));
    }
}

// The comparison respects case, unlike the tokenizer: "MM" counts as a month, "mm" does not.
BOOL IsOneOf(const CString& strToken, std::initializer_list<LPCTSTR> lstValues)
{
    for (LPCTSTR pcsz : lstValues)
    {
        if (strToken == pcsz)
            return TRUE;
    }
    return FALSE;
}

BOOL IsTrimChar(TCHAR ch)
{
    // The zero test is needed because _tcschr also finds the terminating zero of the list.
    return ch && _tcschr(TRIM_CHARS, ch) != NULL;
}

void TrimEnd(CString& str)
{
    while (!str.IsEmpty() && IsTrimChar(str[str.GetLength() - 1]))
        str.Truncate(str.GetLength() - 1);
}
} // namespace

// Takes the first day and first month token, each with the separator after it, and drops week day
// and year. "dddd, d. MMMM yyyy" gives "d. MMMM" and "d"; "yyyy-MM-dd" gives "MM-d" and "d".
void CQKVCalendarMonthView::DeriveDayHeaderPictures(const CString& strLongDate, CString& strLong, CString& strShort)
{
    CStringArray arTokens;
    TokenizePicture(strLongDate, arTokens);
    strLong.Empty();
    strShort.Empty();
    BOOL bDay = FALSE, bMonth = FALSE, bStop = FALSE;
    int nCount = (int)arTokens.GetSize();
    for (int i = 0; i < nCount; i++)
    {
        const CString strToken = arTokens[i];
        CString strNext = i + 1 < nCount ? arTokens[i + 1] : CString();
        // Day and month are tested before bStop, so they are still found after a week day or year.
        // "dd" is shortened to "d", and i++ passes over the separator already added.
        if (!bDay && IsOneOf(strToken, {_T("d"), _T("dd")}))
        {
            strLong += _T("d") + strNext;
            strShort += _T("d") + strNext;
            bDay = TRUE;
            i++;
            continue;
        }
        if (!bMonth && IsOneOf(strToken, {_T("M"), _T("MM"), _T("MMM"), _T("MMMM")}))
        {
            strLong += strToken + strNext;
            bMonth = TRUE;
            i++;
            continue;
        }
        if (bStop)
            continue;
        // An unwanted field stops the collecting of loose text and discards the text gathered so
        // far, unless a wanted field is already in it.
        if (IsOneOf(strToken, {_T("ddd"), _T("dddd"), _T("gg"), _T("y"), _T("yy"), _T("yyyy")}))
        {
            bStop = TRUE;
            if (!bDay)
                strShort.Empty();
            if (!bDay && !bMonth)
                strLong.Empty();
        }
        else if (!bDay && !bMonth)
        {
            // Loose text is kept only ahead of the first wanted field. In "d 'de' MMMM" the
            // literal comes after the day and is dropped, which leaves "d MMMM".
            strLong += strToken;
            strShort += strToken;
        }
    }
    TrimEnd(strLong);
    TrimEnd(strShort);

    if (!bDay && !bMonth)
    {
        strLong = _T("M-d");
        strShort = _T("d");
    }
    else if (!bDay || !bMonth)
    {
        // The missing half is added behind a dash: "d" alone becomes "d-M", and "MMMM" alone
        // becomes "MMMM-d" with "d" as the short picture.
        if (!strLong.IsEmpty() && !IsTrimChar(strLong[strLong.GetLength() - 1]))
            strLong += _T("-");
        strLong += bDay ? _T("M") : _T("d");
        if (!bDay)
            strShort = _T("d");
    }
}

void CQKVCalendarMonthView::BuildLocaleDayHeaderFormats()
{
    CString strLong, strShort;
    DeriveDayHeaderPictures(U::GetLocaleString(LOCALE_SLONGDATE, 81), strLong, strShort);
    CString strMiddle(strLong);
    // Each picture is made from the one before: "d. MMMM", "d. MMM", "d. MM". A locale that
    // already uses "M" or "MM" gets the same picture three times.
    strMiddle.Replace(_T("MMMM"), _T("MMM"));
    CString strShortMonth(strMiddle);
    strShortMonth.Replace(_T("MMM"), _T("MM"));
    m_strDayHeaderFormatDefaultLong = strLong;
    m_strDayHeaderFormatDefaultMiddle = strMiddle;
    m_strDayHeaderFormatDefaultShort = strShortMonth;
    m_strDayHeaderFormatDefaultShortest = strShort;
}

void CQKVCalendarMonthView::CalcDayHeaderFormats(CDC* pDC)
{
    if (!m_pGrid || !m_pControl || !GetPaintManager() || !pDC)
        return;
    BuildLocaleDayHeaderFormats();
    // Read after the rebuild above, as GetDayHeaderText works from these two copies.
    m_strMonthDayHeaderFormatLong = GetDayHeaderFormatByIndex(0);
    m_strMonthDayHeaderFormatShort = GetDayHeaderFormatByIndex(3);
}

CString CQKVCalendarMonthView::GetDayHeaderText(COleDateTime dtDay, BOOL bLong)
{
    if (!IsValid(dtDay))
        return CString();
    // The first of a month takes the long picture even when the short one is asked for, so the
    // change of month shows inside the grid.
    const CString& strPicture = bLong || dtDay.GetDay() == 1 ? m_strMonthDayHeaderFormatLong
                                                              : m_strMonthDayHeaderFormatShort;
    CString strText = U::FormatDate(dtDay, strPicture);
    if (strText.IsEmpty())
        strText.Format(_T("%d-%d"), dtDay.GetMonth(), dtDay.GetDay());
    return strText;
}
