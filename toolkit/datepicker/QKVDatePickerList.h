// The month list that drops down over a date picker's month title while the mouse button is held: seven
// consecutive months centred on the title's month. Holding the cursor above or below it scrolls on each
// tick of the control's timer (the further away, the faster); releasing over an item scrolls the
// control by the distance from the title's month.
#pragma once

#include <framework/Geometry.h>
#include <framework/OleDateTime.h>
#include <framework/Wnd.h>

class CQKVDatePickerControl;

class CQKVDatePickerList : public CWnd
{
public:
    CQKVDatePickerList(CQKVDatePickerControl* pControl, COleDateTime dtStartMonth);
    virtual ~CQKVDatePickerList();

    // A bordered popup of the control centred on the title rectangle (client coordinates of the
    // control); FALSE when the window cannot be created.
    virtual BOOL Create(CRect rcHeader);
    // Months from the opening month to the highlighted one; 0 while none is highlighted.
    virtual int GetSelMonthDelta() const;
    virtual void ScrollUp(int nCount = 1);
    virtual void ScrollDown(int nCount = 1);
    // One tick of the control's timer: scrolls when the cursor is above or below the list.
    virtual void OnTimer();

    COleDateTime GetMiddleMonth() const { return m_dtMiddleMonth; }
    COleDateTime GetSelMonth() const { return m_dtSelMonth; }
    // The first item's month as the list draws it.
    COleDateTime GetFirstItemMonth() const;
    int GetItemHeight() const { return m_nItemHeight; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    void Draw(CDC* pDC, const CRect& rcClient);

    CQKVDatePickerControl* m_pControl;
    COleDateTime m_dtStartMonth;
    COleDateTime m_dtMiddleMonth;
    COleDateTime m_dtSelMonth;   // null while no item is under the cursor
    int m_nItemsAbove;
    int m_nItemsBelow;
    CRect m_rcListControl;       // screen coordinates
    int m_nItemHeight;
};
