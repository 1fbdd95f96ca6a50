#include "datepicker/QKVDatePickerDaysCollection.h"

#include "datepicker/QKVDatePickerControl.h"

namespace
{
// The date at midnight, limited to the years 100 .. 9999; a null date reads as the earliest day.
COleDateTime ClampToCalendar(const COleDateTime& dt)
{
    const COleDateTime dtFirst(100, 1, 1, 0, 0, 0), dtLast(9999, 12, 31, 0, 0, 0);
    if (dt.GetStatus() == COleDateTime::null)
        return dtFirst;
    COleDateTime dtValue = dt;
    dtValue.SetStatus(COleDateTime::valid);
    int nYear = dtValue.GetYear();
    if (nYear < 0)
        return (DATE)dtValue < 0 ? dtFirst : dtLast;
    return COleDateTime(nYear, dtValue.GetMonth(), dtValue.GetDay(), 0, 0, 0);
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
