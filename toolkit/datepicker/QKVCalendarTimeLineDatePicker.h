// The date picker that a click on the timeline's time scale opens: one month with a Today button,
// laid over the lower band of the time scale at the click, in the calendar's look.
#pragma once

#include "calendar/views/QKVCalendarTimeLineView.h"

// Installs QKVRunTimeLineDatePicker as the timeline views' popup (the date-picker library does so
// when the program starts).
void AFXAPI QKVEnableTimeLineDatePicker();

// Runs the picker modally over the control; TRUE with the last picked day.
BOOL AFX_CDECL QKVRunTimeLineDatePicker(CQKVCalendarTimeLineView* pView, const COleDateTime& dtDate, CPoint ptScreen,
                                        int nScaleBottom, COleDateTime& dtPicked);
