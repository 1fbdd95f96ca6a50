#include "datepicker/QKVDatePickerDaysCollection.h"

#include "datepicker/QKVDatePickerControl.h"

namespace
{
// The proleptic Gregorian year, month and day of a day number (days since 30 December 1899), for any
// year, also those the date type cannot name.
void CivilDate(long long nDay, long long& nYear, int& nMonth, int& nDayOfMonth)
{
    long long z = nDay - 25569 + 719468;   // days since 1 March of the year 0
    long long nEra = (z >= 0 ? z : z - 146096) / 146097;
    long long nDayOfEra = z - nEra * 146097;
    long long nYearOfEra = (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    long long nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    long long nMonthFromMarch = (5 * nDayOfYear + 2) / 153;
    nDayOfMonth = (int)(nDayOfYear - (153 * nMonthFromMarch + 2) / 5 + 1);
    nMonth = (int)(nMonthFromMarch < 10 ? nMonthFromMarch + 3 : nMonthFromMarch - 9);
    nYear = nYearOfEra + nEra * 400 + (nMonth <= 2 ? 1 : 0);
}

// The date at midnight, its year limited to 100 .. 9999 with month and day kept (29 February becomes
// the 28th in a common year); a null date reads as the earliest day.
COleDateTime ClampToCalendar(const COleDateTime& dt)
{
    const COleDateTime dtFirst(100, 1, 1, 0, 0, 0), dtLast(9999, 12, 31, 0, 0, 0);
    if (dt.GetStatus() == COleDateTime::null)
        return dtFirst;
    // Far beyond every calendar (or not a number) the month and day mean nothing: the ends are taken.
    const double dMaxDays = 1e12;
    double dDays = (DATE)dt;
    if (dDays > dMaxDays)
        return dtLast;
    if (!(dDays > -dMaxDays))
        return dtFirst;
    long long nYear;
    int nMonth, nDay;
    CivilDate((long long)dDays, nYear, nMonth, nDay);
    int nClampedYear = (int)(nYear < 100 ? 100 : nYear > 9999 ? 9999 : nYear);
    bool bLeap = (nClampedYear % 4 == 0 && nClampedYear % 100 != 0) || nClampedYear % 400 == 0;
    if (nMonth == 2 && nDay == 29 && !bLeap)
        nDay = 28;
    return COleDateTime(nClampedYear, nMonth, nDay, 0, 0, 0);
}
} // namespace

CQKVDatePickerDaysCollection::CQKVDatePickerDaysCollection(CQKVDatePickerControl* pControl) : m_pControl(pControl)
{
}

void CQKVDatePickerDaysCollection::Clear()
{
    m_arSelectedBlocks.RemoveAll();
}

void CQKVDatePickerDaysCollection::InsertBlock(int nIndex, int nDateBegin, int nDateEnd)
{
    SELECTED_BLOCK block = {nDateBegin, nDateEnd};
    m_arSelectedBlocks.InsertAt(nIndex, block);
}

// Adds one day to the sorted list of selected blocks (half-open day ranges). Days are mostly added in
// order, so the last block is tried first; otherwise the day joins the block it touches (closing the gap
// to the next block if that was all that lay between them) or starts a block of its own in place.
void CQKVDatePickerDaysCollection::AddBlock(int nDay)
{
    int nEnd = nDay + 1;
    int nCount = (int)m_arSelectedBlocks.GetSize();
    if (nCount == 0)
    {
        InsertBlock(0, nDay, nEnd);
        return;
    }
    SELECTED_BLOCK& last = m_arSelectedBlocks[nCount - 1];
    if (last.nDateEnd == nDay)
    {
        last.nDateEnd = nEnd;
        return;
    }
    if (last.nDateEnd < nDay)
    {
        InsertBlock(nCount, nDay, nEnd);
        return;
    }
    for (int i = 0; i < nCount; i++)
    {
        SELECTED_BLOCK& block = m_arSelectedBlocks[i];
        if (block.nDateBegin <= nDay && nDay < block.nDateEnd)
            return;
        if (block.nDateEnd == nDay)
        {
            block.nDateEnd = nEnd;
            if (i + 1 < nCount && m_arSelectedBlocks[i + 1].nDateBegin == nEnd)
            {
                block.nDateEnd = m_arSelectedBlocks[i + 1].nDateEnd;
                m_arSelectedBlocks.RemoveAt(i + 1);
            }
            return;
        }
        if (block.nDateBegin == nEnd)
        {
            block.nDateBegin = nDay;
            return;
        }
        if (block.nDateBegin > nDay)
        {
            InsertBlock(i, nDay, nEnd);
            return;
        }
    }
}

void CQKVDatePickerDaysCollection::Add(const COleDateTime& dtDay)
{
    if (Contains(dtDay))
        return;
    AddBlock(CQKVDatePickerControl::DayNumber(dtDay));
    if (m_pControl)
        m_pControl->InvalidateControl(FALSE);
}

void CQKVDatePickerDaysCollection::Remove(const COleDateTime& dtDay)
{
    int nDay = CQKVDatePickerControl::DayNumber(dtDay);
    for (int i = 0; i < m_arSelectedBlocks.GetSize(); i++)
    {
        SELECTED_BLOCK block = m_arSelectedBlocks[i];
        if (nDay < block.nDateBegin || nDay >= block.nDateEnd)
            continue;
        m_arSelectedBlocks.RemoveAt(i);
        if (nDay + 1 < block.nDateEnd)
            InsertBlock(i, nDay + 1, block.nDateEnd);
        if (block.nDateBegin < nDay)
            InsertBlock(i, block.nDateBegin, nDay);
        return;
    }
}

void CQKVDatePickerDaysCollection::SelectRange(const COleDateTime& dtDayBegin, const COleDateTime& dtDayEnd)
{
    int nBegin = CQKVDatePickerControl::DayNumber(ClampToCalendar(dtDayBegin));
    int nEnd = CQKVDatePickerControl::DayNumber(ClampToCalendar(dtDayEnd));
    if (nBegin > nEnd)
    {
        int nSwap = nBegin;
        nBegin = nEnd;
        nEnd = nSwap;
    }
    if (m_arSelectedBlocks.GetSize() == 1 && m_arSelectedBlocks[0].nDateBegin == nBegin &&
        m_arSelectedBlocks[0].nDateEnd == nEnd + 1)
        return;
    Clear();
    InsertBlock(0, nBegin, nEnd + 1);
}

BOOL CQKVDatePickerDaysCollection::Contains(const COleDateTime& dtDay) const
{
    int nDay = CQKVDatePickerControl::DayNumber(dtDay);
    for (int i = 0; i < m_arSelectedBlocks.GetSize(); i++)
    {
        const SELECTED_BLOCK& block = m_arSelectedBlocks[i];
        if (nDay < block.nDateBegin)
            return FALSE;
        if (nDay < block.nDateEnd)
            return TRUE;
    }
    return FALSE;
}

BOOL CQKVDatePickerDaysCollection::GetMinMax(COleDateTime& dtMinRange, COleDateTime& dtMaxRange) const
{
    int nCount = (int)m_arSelectedBlocks.GetSize();
    if (nCount == 0)
        return FALSE;
    dtMinRange = COleDateTime((DATE)m_arSelectedBlocks[0].nDateBegin);
    dtMaxRange = COleDateTime((DATE)(m_arSelectedBlocks[nCount - 1].nDateEnd - 1));
    return TRUE;
}

int CQKVDatePickerDaysCollection::GetSelectedDaysCount() const
{
    int nCount = 0;
    for (int i = 0; i < m_arSelectedBlocks.GetSize(); i++)
        nCount += m_arSelectedBlocks[i].nDateEnd - m_arSelectedBlocks[i].nDateBegin;
    return nCount;
}
