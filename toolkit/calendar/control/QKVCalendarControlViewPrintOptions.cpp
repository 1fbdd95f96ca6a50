/*
 * Sets the calendar's print defaults on top of those the base class has already chosen, and takes
 * the active locale from the calendar utilities.
 */
#include "calendar/control/QKVCalendarControlViewPrintOptions.h"

#include "calendar/model/QKVCalendarUtils.h"
#include "common/QKVDrawHelpers.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CQKVCalendarControlViewPrintOptions, CQKVPrintOptions)

CQKVCalendarControlViewPrintOptions::CQKVCalendarControlViewPrintOptions()
    : m_dtPrintFrom(1899, 12, 30, 8, 0, 0), m_dtPrintTo(1899, 12, 30, 19, 0, 0), m_bPrintFromToExactly(TRUE),
      m_bPrintDateHeader(TRUE), m_bShowNeighbourMonths(TRUE)
{
    GetIconLogFont(&m_lfDateHeaderFont);
    // Copied before the header font is enlarged and made bold, so these two keep the icon font's
    // own weight.
    m_lfDateHeaderWeekDayFont = m_lfDateHeaderCalendarFont = m_lfDateHeaderFont;
    m_lfDateHeaderFont.lfHeight = -24;
    m_lfDateHeaderFont.lfWeight = FW_BOLD;
    // A negative lfHeight asks for character height; abs accepts either sign, so -12 becomes -16
    // while -20 stays -20.
    m_lfDateHeaderWeekDayFont.lfHeight = -std::max(std::abs((int)m_lfDateHeaderWeekDayFont.lfHeight), 16);
    // The base chose its default margins in the system's units; these options measure in the calendar's.
    int nMargin = IsMarginsMeasureInches() ? 500 : 1000;
    m_rcMargins.SetRect(nMargin, nMargin, nMargin, nMargin);
}

CQKVCalendarControlViewPrintOptions::~CQKVCalendarControlViewPrintOptions()
{
}

LCID CQKVCalendarControlViewPrintOptions::GetActiveLCID()
{
    return CQKVCalendarUtils::GetActiveLocaleId();
}
