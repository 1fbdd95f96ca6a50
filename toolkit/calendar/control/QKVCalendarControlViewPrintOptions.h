// What the calendar control view prints besides the base print options (margins, black and white,
// page header and footer): the hours a day-view page must show, whether the calendar shrinks to
// exactly those rows, and the date header band with its fonts. All sizes are in 1/96 inch, the
// logical unit of printed calendar pages. Margin units and date formats follow the calendar's locale.
#pragma once

#include "common/QKVPrintOptions.h"

#include <framework/OleDateTime.h>

class CQKVCalendarControlViewPrintOptions : public CQKVPrintOptions
{
    DECLARE_DYNAMIC(CQKVCalendarControlViewPrintOptions)
public:
    CQKVCalendarControlViewPrintOptions();
    virtual ~CQKVCalendarControlViewPrintOptions();

    // The calendar's active locale.
    LCID GetActiveLCID() override;

    COleDateTime m_dtPrintFrom;        // 08:00 on the zero date
    COleDateTime m_dtPrintTo;          // 19:00
    BOOL m_bPrintFromToExactly;        // the calendar area holds exactly the rows of that range
    BOOL m_bPrintDateHeader;
    LOGFONT m_lfDateHeaderFont;        // the icon-title font, 24 units high, bold
    LOGFONT m_lfDateHeaderWeekDayFont; // the icon-title font, at least 16 units high
    LOGFONT m_lfDateHeaderCalendarFont;// the icon-title font (week numbers use 80 % of its height)
    BOOL m_bShowNeighbourMonths;       // a one-month header shows the months before and after too
};
