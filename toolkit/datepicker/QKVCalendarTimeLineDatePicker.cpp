#include "datepicker/QKVCalendarTimeLineDatePicker.h"

#include "calendar/control/QKVCalendarControl.h"
#include "datepicker/QKVDatePickerControl.h"
#include "datepicker/QKVDatePickerPaintManager.h"
#include "datepicker/QKVDatePickerTheme.h"

void AFXAPI QKVEnableTimeLineDatePicker()
{
    CQKVCalendarTimeLineView::SetDatePickerPopup(&QKVRunTimeLineDatePicker);
}

// The timeline's drop-down date picker: one month in the calendar's look, at the click just over the
// time scale, run modally. The last day of the chosen range is the answer; FALSE if the user cancels.
BOOL AFX_CDECL QKVRunTimeLineDatePicker(CQKVCalendarTimeLineView* pView, const COleDateTime& dtDate, CPoint ptScreen,
                                        int nScaleBottom, COleDateTime& dtPicked)
{
    CQKVCalendarControl* pControl = pView ? pView->GetCalendarControl() : NULL;
    if (!pControl || !pControl->GetSafeHwnd())
        return FALSE;

    CQKVDatePickerControl picker;
    picker.SetButtonsVisible(TRUE, FALSE);
    picker.SetShowWeekNumbers(FALSE);
    picker.SetBorderStyle(2);
    picker.GetPaintManager()->SetUseThemeColors(FALSE);
    int nTheme = pControl->GetPaintTheme();
    if (nTheme == 3)
    {
        CQKVDatePickerThemeOffice2007* pTheme = new CQKVDatePickerThemeOffice2007();
        pTheme->SetPaintTheme(3);
        picker.SetTheme(pTheme);
    }
    else
    {
        picker.GetPaintManager()->SetUseThemeColors(TRUE);
        picker.SetPaintTheme(nTheme);
    }

    // One month, measured with the look above (its border and button row); to the left of the click
    // when it would leave the desktop.
    CRect rcMonth;
    if (!picker.GetMinReqRect(&rcMonth))
        return FALSE;
    CRect rcDesktop;
    ::GetWindowRect(::GetDesktopWindow(), &rcDesktop);
    int nLeft = ptScreen.x;
    if (nLeft + rcMonth.Width() > rcDesktop.right)
        nLeft -= rcMonth.Width();
    CRect rcPicker(nLeft, nScaleBottom - 31, nLeft + rcMonth.Width(), nScaleBottom - 31 + rcMonth.Height());

    // Made as a popup from the start: a child turned into one takes Wine seconds to destroy.
    if (!picker.CreateEx(WS_EX_TOOLWINDOW, QKV_DATEPICKER_CLASSNAME, NULL, WS_POPUP, rcPicker, pControl, 0))
        return FALSE;
    picker.Select(dtDate);
    picker.SetToday(pView->GetStartViewDate());
    picker.EnsureVisibleSelection();
    if (!picker.GoModal(rcPicker, pControl))
        return FALSE;
    COleDateTime dtFirst, dtLast;
    if (!picker.GetSelRange(dtFirst, dtLast))
        return FALSE;
    dtPicked = dtLast;
    return TRUE;
}
