// The selection of a date picker: runs of whole days, kept sorted, disjoint and merged where they touch,
// so that a selection of a year is one run and a test for one day is a short walk.
//
// A day is the whole part of its OLE date (days from 30 December 1899, truncated); a run holds its
// first day and the day after its last.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/OleDateTime.h>

class CQKVDatePickerControl;

class CQKVDatePickerDaysCollection : public CCmdTarget
{
public:
    struct SELECTED_BLOCK
    {
        int nDateBegin;
        int nDateEnd;   // the day after the run's last day
    };

    explicit CQKVDatePickerDaysCollection(CQKVDatePickerControl* pControl);
    virtual ~CQKVDatePickerDaysCollection() {}

    void Clear();
    // Adds one day; the control is redrawn unless the day was selected already.
    void Add(const COleDateTime& dtDay);
    // Removes one day, splitting its run; no redraw.
    void Remove(const COleDateTime& dtDay);
    // The selection becomes one run from the earlier to the later date (dates before the year 100 or
    // null read as the year 100, after 9999 as 9999); no redraw.
    void SelectRange(const COleDateTime& dtDayBegin, const COleDateTime& dtDayEnd);
    BOOL Contains(const COleDateTime& dtDay) const;
    // The first and the last selected day; FALSE when nothing is selected.
    BOOL GetMinMax(COleDateTime& dtMinRange, COleDateTime& dtMaxRange) const;
    int GetSelectedDaysCount() const;

    int GetSelectedBlocksCount() const { return (int)m_arSelectedBlocks.GetSize(); }
    SELECTED_BLOCK GetSelectedBlock(int nIndex) const { return m_arSelectedBlocks[nIndex]; }

protected:
    void InsertBlock(int nIndex, int nDateBegin, int nDateEnd);
    void AddBlock(int nDay);

    CQKVDatePickerControl* m_pControl;
    CArray<SELECTED_BLOCK, const SELECTED_BLOCK&> m_arSelectedBlocks;
};
