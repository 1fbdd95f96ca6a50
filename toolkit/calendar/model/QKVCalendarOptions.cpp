/*
 * Holds a calendar's settings, ties them to a data provider and exchanges them with a versioned
 * property record. A new object has its built-in defaults and is detached. SetDataProvider then
 * links both sides: this object keeps a plain pointer, while the provider holds the counted
 * reference. DoPropExchange runs the same calls for saving and loading, with the version deciding
 * which of the later options take part. Neither changing a field nor loading a record announces
 * anything here, so whoever does it calls OnOptionsChanged afterwards.
 */
#include "calendar/model/QKVCalendarOptions.h"

#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVNotifyConnection.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"
#include "resources/QKVCalendarResource.h"

IMPLEMENT_DYNAMIC(CQKVCalendarOptions, CCmdTarget)

static const long QKV_CALENDAR_OPTIONS_VERSION = 7;

// Tests bits 0 to 6 one by one. The default working week 62 is binary 0111110: bit 0 (Sunday) and
// bit 6 (Saturday) are clear, and the count is 5.
int AFXAPI CountWeekDaysInMask(int nMask)
{
    int nCount = 0;
    for (int nBit = 0; nBit < 7; nBit++)
    {
        if (nMask & (1 << nBit))
            nCount++;
    }
    return nCount;
}

// The tooltip default comes from the resources so that a translated module changes it.
static CString QKVLoadAddNewTooltipText()
{
    return QKVGetResourceManager()->LoadString(QKV_IDS_CALENDAR_CLICKTOADD_TOOLTIP);
}

// The working hours are set on 30 December 1899, day zero of OLE dates, so their values are pure
// fractions of a day: 8:00 is 8/24, about 0.333, and 17:00 about 0.708.
CQKVCalendarOptions::CQKVCalendarOptions()
    : m_nWorkWeekMask(62),
      m_nFirstDayOfTheWeek(2),
      m_dtWorkDayStartTime(1899, 12, 30, 8, 0, 0),
      m_dtWorkDayEndTime(1899, 12, 30, 17, 0, 0),
      m_bEnableInPlaceEditEventSubject_ByF2(TRUE),
      m_bEnableInPlaceEditEventSubject_ByMouseClick(TRUE),
      m_bEnableInPlaceEditEventSubject_ByTab(TRUE),
      m_bEnableInPlaceEditEventSubject_AfterEventResize(TRUE),
      m_bEnableInPlaceCreateEvent(TRUE),
      m_bUseOutlookFontGlyphs(FALSE),
      m_bDayView_AutoResetBusyFlag(TRUE),
      m_nDayView_ScaleInterval(30),
      m_bDayView_Scale2Visible(FALSE),
      m_nDayView_CurrentTimeMarkVisible(1),
      m_bDayView_TimeScaleShowMinutes(FALSE),
      m_bMonthView_CompressWeekendDays(TRUE),
      m_bMonthView_ShowEndDate(FALSE),
      m_bMonthView_ShowTimeAsClocks(FALSE),
      m_bWeekView_ShowEndDate(FALSE),
      m_bWeekView_ShowTimeAsClocks(FALSE),
      m_bTimelineCompactEvents(TRUE),
      m_dwAdditionalOptions(0x1EF),
      m_bEnableAddNewTooltip(TRUE),
      m_bEnablePrevNextEventButtons(TRUE),
      m_pDataProvider(NULL)
{
    // Cleared first so that the structure has defined content even if the system call fails;
    // DoPropExchange saves it as one block of bytes.
    ZeroMemory(&m_tziDayView_Scale2TimeZone, sizeof(m_tziDayView_Scale2TimeZone));
    ::GetTimeZoneInformation(&m_tziDayView_Scale2TimeZone);
    m_strTooltipAddNewText = QKVLoadAddNewTooltipText();
}

CQKVCalendarOptions::~CQKVCalendarOptions()
{
}

void CQKVCalendarOptions::SetDataProvider(CQKVCalendarData* pProvider)
{
    // The old provider lets go of its reference on us; that must not be the last one while we work.
    InternalAddRef();
    // The pointer is cleared before the old provider is told, so a call back into this object
    // finds it detached. The old provider is told only if it still holds these options, as it may
    // have been given others since.
    CQKVCalendarData* pOld = m_pDataProvider;
    m_pDataProvider = NULL;
    if (pOld && pOld->GetCalendarOptions() == this)
        pOld->SetCalendarOptions(NULL);

    if (pProvider)
    {
        m_pDataProvider = pProvider;
        pProvider->SetCalendarOptions(this);
    }
    // This may be the last reference, for instance after detaching from a provider that was the
    // only holder. Nothing may touch a member after it.
    InternalRelease();
}

void CQKVCalendarOptions::OnOptionsChanged()
{
    // Without a provider, or with one that has no connection, nothing is sent.
    if (m_pDataProvider && m_pDataProvider->GetConnection())
        m_pDataProvider->GetConnection()->SendEvent(QKV_NC_CALENDAR_OPTIONS_WERE_CHANGED, (WPARAM)-1, 0, 0);
}

// Saves or loads the calendar's options under their names in the current record version. Options that
// came in later versions are read only from records that have them; older records give their defaults
// (some reset here, the later ones keep what the object has). The second time zone is taken only as a
// block of exactly its size, so a damaged record cannot write past it.
void CQKVCalendarOptions::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;

    long nVersion = QKV_CALENDAR_OPTIONS_VERSION;
    QKVExchangeLong(pPX, _T("Version"), nVersion, QKV_CALENDAR_OPTIONS_VERSION);
    // Saving always writes the current version, so every version test below passes and the record
    // is complete. When loading, a version 5 record takes the blocks for 2 to 5, while the options
    // of versions 6 and 7 keep their present values.
    if (pPX->IsStoring())
        nVersion = QKV_CALENDAR_OPTIONS_VERSION;

    // The defaults passed here, such as 62 and 2, repeat the constructor's, so change both
    // together. The names identify the options in the record; a renamed one no longer matches
    // records already saved.
    QKVExchangeLong(pPX, _T("WorkWeekMask"), m_nWorkWeekMask, 62);
    QKVExchangeLong(pPX, _T("FirstDayOfTheWeek"), m_nFirstDayOfTheWeek, 2);
    QKVExchangeDateTime(pPX, _T("WorkDayStartTime"), m_dtWorkDayStartTime);
    QKVExchangeDateTime(pPX, _T("WorkDayEndTime"), m_dtWorkDayEndTime);
    QKVExchangeBool(pPX, _T("EnableInPlaceEditEventSubject_ByF2"), m_bEnableInPlaceEditEventSubject_ByF2, TRUE);
    QKVExchangeBool(pPX, _T("EnableInPlaceEditEventSubject_ByMouseClick"),
                    m_bEnableInPlaceEditEventSubject_ByMouseClick, TRUE);
    QKVExchangeBool(pPX, _T("EnableInPlaceEditEventSubject_ByTab"), m_bEnableInPlaceEditEventSubject_ByTab, TRUE);
    QKVExchangeBool(pPX, _T("EnableInPlaceEditEventSubject_AfterEventResize"),
                    m_bEnableInPlaceEditEventSubject_AfterEventResize, TRUE);
    QKVExchangeBool(pPX, _T("EnableInPlaceCreateEvent"), m_bEnableInPlaceCreateEvent, TRUE);

    if (nVersion >= 2)
        QKVExchangeBool(pPX, _T("UseOutlookFontGlyphs"), m_bUseOutlookFontGlyphs, FALSE);
    else if (pPX->IsLoading())
        m_bUseOutlookFontGlyphs = FALSE;

    QKVExchangeBool(pPX, _T("DayView_AutoResetBusyFlag"), m_bDayView_AutoResetBusyFlag, TRUE);
    QKVExchangeLong(pPX, _T("DayView_ScaleInterval"), m_nDayView_ScaleInterval, 30);
    QKVExchangeString(pPX, _T("DayView_ScaleLabel"), m_strDayView_ScaleLabel, _T(""));
    QKVExchangeString(pPX, _T("DayView_Scale2Label"), m_strDayView_Scale2Label, _T(""));
    QKVExchangeBool(pPX, _T("DayView_Scale2Visible"), m_bDayView_Scale2Visible, FALSE);

    if (nVersion >= 3)
        QKVExchangeLong(pPX, _T("DayView_CurrentTimeMarkVisible"), m_nDayView_CurrentTimeMarkVisible, 1);
    else if (pPX->IsLoading())
        m_nDayView_CurrentTimeMarkVisible = 1;

    QKVExchangeBool(pPX, _T("DayView_TimeScaleShowMinutes"), m_bDayView_TimeScaleShowMinutes, FALSE);

    // A block of the wrong size is not taken: the zone read so far stays.
    TIME_ZONE_INFORMATION tzi = m_tziDayView_Scale2TimeZone;
    // The exchange works on a copy: saving hands out the present zone through it, and loading must
    // not touch the member until the size is checked.
    BYTE* pData = (BYTE*)&tzi;
    DWORD nBytes = sizeof(tzi);
    // The member changes only after a successful load of exactly sizeof(tzi) bytes, which is 172
    // on Windows; a 100-byte block is ignored. When saving there is nothing to take back.
    if (QKVExchangeBlob(pPX, _T("DayView_Scale2TimeZone"), pData, nBytes) && pPX->IsLoading() &&
        nBytes == sizeof(tzi))
    {
        m_tziDayView_Scale2TimeZone = tzi;
    }

    QKVExchangeBool(pPX, _T("MonthView_CompressWeekendDays"), m_bMonthView_CompressWeekendDays, TRUE);
    QKVExchangeBool(pPX, _T("MonthView_ShowEndDate"), m_bMonthView_ShowEndDate, FALSE);
    QKVExchangeBool(pPX, _T("MonthView_ShowTimeAsClocks"), m_bMonthView_ShowTimeAsClocks, FALSE);
    QKVExchangeBool(pPX, _T("WeekView_ShowEndDate"), m_bWeekView_ShowEndDate, FALSE);
    QKVExchangeBool(pPX, _T("WeekView_ShowTimeAsClocks"), m_bWeekView_ShowTimeAsClocks, FALSE);

    // A record older than version 4 clears these flags to 0, not to the 0x1EF that a new object
    // starts with.
    if (nVersion >= 4)
        QKVExchangeLong(pPX, _T("AdditionalOptions"), m_dwAdditionalOptions, 0);
    else if (pPX->IsLoading())
        m_dwAdditionalOptions = 0;

    if (nVersion >= 5)
    {
        QKVExchangeBool(pPX, _T("EnableAddNewTooltip"), m_bEnableAddNewTooltip, TRUE);
        // The default is loaded again for each exchange rather than taken from the member, whose
        // text may have been changed since construction.
        CString strDefault = QKVLoadAddNewTooltipText();
        QKVExchangeString(pPX, _T("TooltipAddNewText"), m_strTooltipAddNewText, strDefault);
    }
    if (nVersion >= 6)
        QKVExchangeBool(pPX, _T("EnablePrevNextEventButtons"), m_bEnablePrevNextEventButtons, TRUE);
    // A further option needs the next version number, a test like this one and a raised
    // QKV_CALENDAR_OPTIONS_VERSION; otherwise older records would be asked for a value they do not
    // have.
    if (nVersion >= 7)
        QKVExchangeBool(pPX, _T("CompactTimelineEvents"), m_bTimelineCompactEvents, TRUE);
}
