// The two owner-drawn lists of the event properties dialog: one event label (a colour square and its
// name), or any number of event categories (a check list whose closed field shows the checked
// categories as a row of colour squares; a click or the space bar toggles a category and leaves the
// list open). Both sit on a drop-down list with variable item heights.
#pragma once

#include <framework/Controls.h>

#include "calendar/model/QKVCalendarUIntArray.h"
#include "common/QKVSmartPtr.h"

class CQKVCalendarEventLabels;
class CQKVCalendarEventCategories;

class CQKVCalendarEventLabelComboBox : public CComboBox
{
public:
    CQKVCalendarEventLabelComboBox();
    virtual ~CQKVCalendarEventLabelComboBox();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    // One item per label, in list order (the name, the id as item data); empty without labels.
    virtual void Init(CQKVCalendarEventLabels* pLabels);
    // The selected label's id; 9060 when nothing is selected.
    virtual int GetSelectedLabelID();
    // Selects the first item of that id, or nothing when none has it.
    virtual void SetSelectedLabel(int nLabelID);

protected:
    CQKVSmartPtrInternalT<CQKVCalendarEventLabels> m_ptrLabels;
};

class CQKVCalendarEventCategoryComboBox : public CComboBox
{
public:
    CQKVCalendarEventCategoryComboBox();
    virtual ~CQKVCalendarEventCategoryComboBox();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    // One item per category (the name, the category as item data) and a copy of the checked ids;
    // FALSE (and an empty list) when either is missing.
    virtual BOOL Init(CQKVCalendarEventCategories* pCategories, CQKVCalendarEventCategoryIDs* pChecked);
    // The checked ids into pIDs; *pbChanged becomes TRUE when they differ from what pIDs held (in
    // count or order).
    virtual void GetCheckedCategories(CQKVCalendarEventCategoryIDs* pIDs, BOOL* pbChanged = NULL);
    // The dropped list's current item; -1 while the list is closed.
    virtual int GetDropDownCurSel();
    virtual void RedrawDropDown(BOOL bUpdateNow = FALSE);
    // While the list is dropped: unchecks the item's category when checked, else checks it first.
    virtual void ToggleCategory(int nIndex);

    // This box's own dropped list (not another box's); NULL when the system does not say.
    HWND GetDropDownListWnd() const;

protected:
    // The dropped list, subclassed so that a click on an item toggles it and leaves the list open.
    class CDropList : public CWnd
    {
    public:
        CQKVCalendarEventCategoryComboBox* m_pCombo = NULL;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    };

    // A click on item nIndex of the dropped list.
    virtual void OnDropListClick(int nIndex);

    afx_msg void OnDropDown();
    afx_msg void OnSelEndOK();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    DECLARE_MESSAGE_MAP()

    CQKVSmartPtrInternalT<CQKVCalendarEventCategories> m_ptrCategories;
    CQKVCalendarEventCategoryIDs m_arCheckedIDs;
    UINT m_nLastKey;
    CDropList m_wndDropList;
};
