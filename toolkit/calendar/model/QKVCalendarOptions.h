// The user-visible settings of one calendar: working week and hours, first day of the week, the ways
// of in-place editing and the settings of the day, month, week and timeline views.
//
// The control owns one options object and attaches it to the data provider it shows, so that the
// provider keeps the options with its events and loads them when its store is opened.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/String.h>
#include <framework/OleDateTime.h>

class CQKVCalendarData;
class CQKVPropExchange;

// Notification sent on the provider's connection when options change (wParam: view type, -1 all).
#define QKV_NC_CALENDAR_OPTIONS_WERE_CHANGED 10640

// How many of the seven day bits 0x01 (Sunday) to 0x40 (Saturday) are set; higher bits are ignored.
int AFXAPI CountWeekDaysInMask(int nMask);

class CQKVCalendarOptions : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarOptions)

public:
    CQKVCalendarOptions();
    virtual ~CQKVCalendarOptions();

    // Saves or loads every option (current version 7; older versions load with their defaults).
    void DoPropExchange(CQKVPropExchange* pPX);

    // Detaches from the present provider and attaches to pProvider (which keeps a reference on the
    // options); NULL leaves the options detached.
    void SetDataProvider(CQKVCalendarData* pProvider);
    CQKVCalendarData* GetDataProvider() const { return m_pDataProvider; }

    // Sends the options-changed notification on the attached provider's connection.
    void OnOptionsChanged();

public:
    int m_nWorkWeekMask;
    int m_nFirstDayOfTheWeek;
    COleDateTime m_dtWorkDayStartTime;
    COleDateTime m_dtWorkDayEndTime;

    BOOL m_bEnableInPlaceEditEventSubject_ByF2;
    BOOL m_bEnableInPlaceEditEventSubject_ByMouseClick;
    BOOL m_bEnableInPlaceEditEventSubject_ByTab;
    BOOL m_bEnableInPlaceEditEventSubject_AfterEventResize;
    BOOL m_bEnableInPlaceCreateEvent;
    BOOL m_bUseOutlookFontGlyphs;

    BOOL m_bDayView_AutoResetBusyFlag;
    int m_nDayView_ScaleInterval;
    CString m_strDayView_ScaleLabel;
    CString m_strDayView_Scale2Label;
    BOOL m_bDayView_Scale2Visible;
    TIME_ZONE_INFORMATION m_tziDayView_Scale2TimeZone;
    int m_nDayView_CurrentTimeMarkVisible;
    BOOL m_bDayView_TimeScaleShowMinutes;

    BOOL m_bMonthView_CompressWeekendDays;
    BOOL m_bMonthView_ShowEndDate;
    BOOL m_bMonthView_ShowTimeAsClocks;
    BOOL m_bWeekView_ShowEndDate;
    BOOL m_bWeekView_ShowTimeAsClocks;

    BOOL m_bTimelineCompactEvents;
    DWORD m_dwAdditionalOptions;
    BOOL m_bEnableAddNewTooltip;
    CString m_strTooltipAddNewText;
    BOOL m_bEnablePrevNextEventButtons;

protected:
    friend class CQKVCalendarData;
    CQKVCalendarData* m_pDataProvider;   // not reference-counted: the provider holds the options
};
