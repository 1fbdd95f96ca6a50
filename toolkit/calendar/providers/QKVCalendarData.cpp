#include "calendar/providers/QKVCalendarData.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"
#include "common/QKVNotifyConnection.h"

#include <cmath>
#include <utility>

IMPLEMENT_DYNAMIC(CQKVCalendarData, CCmdTarget)

// ------------------------------------------------------------------------------------------------
// Temporary ids and day numbers

static LONG s_nNextTempID = -1;

DWORD AFXAPI QKVCalendarGetNextTempID()
{
    // Read, then step down: the ids handed out are -1, -2, ...
    return (DWORD)(InterlockedDecrement(&s_nNextTempID) + 1);
}

void AFXAPI QKVCalendarResetTempID(DWORD dwNext)
{
    InterlockedExchange(&s_nNextTempID, (LONG)dwNext);
}

static double QKVRoundDate(double dValue)
{
    return dValue >= 0 ? dValue + QKV_CALENDAR_HALF_SECOND : dValue - QKV_CALENDAR_HALF_SECOND;
}

int AFXAPI QKVCalendarGetDayNumber(const COleDateTime& dt)
{
    double dDay = QKVRoundDate((DATE)dt);
    // Out-of-range values clamp rather than overflow the conversion.
    if (dDay >= 2147483647.0)
        return INT_MAX;
    if (dDay <= -2147483648.0)
        return INT_MIN;
    return (int)dDay;
}

static COleDateTime QKVDayStart(const COleDateTime& dt)
{
    return COleDateTime((DATE)QKVCalendarGetDayNumber(dt));
}

// ------------------------------------------------------------------------------------------------
// Change stamps

static LONGLONG s_nLastChangeStamp = 0;

void CQKVCalendarData::MarkChanged()
{
    m_nChangeStamp = (ULONGLONG)InterlockedIncrement64(&s_nLastChangeStamp);
}

namespace
{
// Marks the provider changed when an operation begins and again when it ends: a view that reads
// the provider from a notification sent half-way sees the end as another change.
class CChangeBrackets
{
public:
    explicit CChangeBrackets(CQKVCalendarData* pProvider) : m_pProvider(pProvider) { m_pProvider->MarkChanged(); }
    ~CChangeBrackets() { m_pProvider->MarkChanged(); }

private:
    CQKVCalendarData* m_pProvider;
    CChangeBrackets(const CChangeBrackets&) = delete;
    CChangeBrackets& operator=(const CChangeBrackets&) = delete;
};
} // namespace

// ------------------------------------------------------------------------------------------------
// The day cache

CQKVCalendarData::CQKVDPCache::CQKVDPCache() : m_pCacheDP(NULL), m_pOwner(NULL), m_eCacheMode(0), m_mapIsDayInCache(10)
{
    m_mapIsDayInCache.InitHashTable(1021, FALSE);
}

CQKVCalendarData::CQKVDPCache::~CQKVDPCache()
{
    Reset();
}

// The cache's day number: the date value truncated toward zero, with no rounding (the day requests round
// before they get here).
static int QKVCacheDayNumber(const COleDateTime& dt)
{
    const double dDay = (DATE)dt;
    if (dDay >= 2147483647.0)
        return INT_MAX;
    if (dDay <= -2147483648.0)
        return INT_MIN;
    return (int)dDay;
}

BOOL CQKVCalendarData::CQKVDPCache::IsDayInCache(COleDateTime dtDay)
{
    BOOL bValue = FALSE;
    return m_mapIsDayInCache.Lookup(QKVCacheDayNumber(dtDay), bValue) && bValue;
}

void CQKVCalendarData::CQKVDPCache::SetDayInCache(COleDateTime dtDay, BOOL bSet)
{
    int nDay = QKVCacheDayNumber(dtDay);
    if (bSet)
        m_mapIsDayInCache.SetAt(nDay, TRUE);
    else
        m_mapIsDayInCache.RemoveKey(nDay);
}

BOOL CQKVCalendarData::CQKVDPCache::IsEventInCache(CQKVCalendarEvent* pEvent)
{
    if (!pEvent || !m_pCacheDP)
        return FALSE;
    int nState = pEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
        return !m_pCacheDP->GetRecurrencePattern(pEvent->GetRecurrencePatternID()).IsNull();
    return !m_pCacheDP->GetEvent(pEvent->GetEventID()).IsNull();
}

void CQKVCalendarData::CQKVDPCache::AddDayToCache(CQKVCalendarEvents* pEvents, COleDateTime dtDay)
{
    if (pEvents)
    {
        for (int i = 0; i < pEvents->GetCount(); i++)
            AddEventToCache(pEvents->GetAt(i, FALSE));
    }
    SetDayInCache(dtDay, TRUE);
}

void CQKVCalendarData::CQKVDPCache::AddEventToCache(CQKVCalendarEvent* pEvent)
{
    if (!pEvent || !m_pCacheDP)
        return;
    int nState = pEvent->GetRecurrenceState();
    if (nState != qkvCalendarRecurrenceNotRecurring && nState != qkvCalendarRecurrenceMaster)
        return;
    if (!m_pCacheDP->GetEvent(pEvent->GetEventID()).IsNull())
        return;
    CCacheFillScope filling(m_pCacheDP);
    m_pCacheDP->AddEvent(pEvent);
}

BOOL CQKVCalendarData::CQKVDPCache::HoldsDayOf(CQKVCalendarEvent* pEvent)
{
    if (!pEvent || m_mapIsDayInCache.IsEmpty())
        return FALSE;
    // A day before and after: whichever way a day's reader places an end at midnight or a time half a
    // second before it.
    int nFirst = QKVCalendarGetDayNumber(pEvent->GetStartTime()) - 1;
    int nLast = QKVCalendarGetDayNumber(pEvent->GetEndTime()) + 1;
    if (nLast < nFirst)
        std::swap(nFirst, nLast);
    if ((INT_PTR)nLast - nFirst < m_mapIsDayInCache.GetCount())
    {
        for (int nDay = nFirst; nDay <= nLast; nDay++)
        {
            if (IsDayInCache(COleDateTime((DATE)nDay)))
                return TRUE;
        }
        return FALSE;
    }
    // A long event (a series): the cached days are fewer than its days.
    POSITION pos = m_mapIsDayInCache.GetStartPosition();
    while (pos)
    {
        int nDay;
        BOOL bCached;
        m_mapIsDayInCache.GetNextAssoc(pos, nDay, bCached);
        if (bCached && nDay >= nFirst && nDay <= nLast)
            return TRUE;
    }
    return FALSE;
}

void CQKVCalendarData::CQKVDPCache::AddPatternToCache(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pPattern || !m_pCacheDP)
        return;
    if (!m_pCacheDP->GetRecurrencePattern(pPattern->GetPatternID()).IsNull())
        return;
    CQKVCalendarEventPtr ptrMaster = pPattern->GetMasterEvent();
    if (ptrMaster && m_pCacheDP->GetEvent(ptrMaster->GetEventID()).IsNull())
    {
        CCacheFillScope filling(m_pCacheDP);
        m_pCacheDP->AddEvent(ptrMaster);
    }
}

void CQKVCalendarData::CQKVDPCache::OnEventStored(CQKVCalendarEvent* pEvent, BOOL bDeleted)
{
    if (m_eCacheMode == qkvCalendarDPCacheModeOnRepeat)
    {
        if (!IsEventInCache(pEvent))
            return;
        if (bDeleted)
            m_pCacheDP->DeleteEvent(pEvent);
        else
            m_pCacheDP->ChangeEvent(pEvent);
    }
    else if (m_eCacheMode == qkvCalendarDPCacheModeOnClear)
    {
        Clear();
    }
}

void CQKVCalendarData::CQKVDPCache::OnStoreFailed()
{
    if (m_pOwner)
        m_pOwner->MarkChanged();
    // The store kept all, part or none of the change: only the store can tell which.
    if (IsOn())
        Clear();
}

void CQKVCalendarData::CQKVDPCache::Clear()
{
    if (m_pOwner)
        m_pOwner->MarkChanged();
    if (m_pCacheDP)
        m_pCacheDP->RemoveAllEvents();
    m_mapIsDayInCache.RemoveAll();
}

void CQKVCalendarData::CQKVDPCache::Reset()
{
    if (m_pOwner)
        m_pOwner->MarkChanged();
    CQKVCalendarMemoryDataProvider* pCacheDP = m_pCacheDP;
    m_pCacheDP = NULL;
    m_eCacheMode = 0;
    if (pCacheDP)
    {
        if (pCacheDP->IsOpen())
            pCacheDP->Close();
        pCacheDP->InternalRelease();
    }
}

// ------------------------------------------------------------------------------------------------
// Construction

CQKVCalendarData::CQKVCalendarData()
    : m_bOpened(FALSE),
      m_pConnection(new CQKVNotifyConnection()),
      m_bDisableNotificationsSending(FALSE),
      m_pLabelList(new CQKVCalendarEventLabels()),
      m_pSchedules(new CQKVCalendarSchedules()),
      m_pEventCategories(new CQKVCalendarEventCategories()),
      m_pCustomProperties(new CQKVCalendarCustomProperties()),
      m_typeProvider(qkvCalendarDataProviderUnknown),
      m_pCalendarOptions(NULL)
{
    m_pLabelList->InitDefaultValues();
    m_cache.m_pOwner = this;
    MarkChanged();
}

CQKVCalendarData::~CQKVCalendarData()
{
    if (m_pCalendarOptions)
    {
        CQKVCalendarOptions* pOptions = m_pCalendarOptions;
        if (pOptions->m_pDataProvider == this)
            pOptions->m_pDataProvider = NULL;
        m_pCalendarOptions = NULL;
        pOptions->InternalRelease();
    }
    if (m_pLabelList)
        m_pLabelList->InternalRelease();
    if (m_pConnection)
        m_pConnection->InternalRelease();
    if (m_pCustomProperties)
        m_pCustomProperties->InternalRelease();
    if (m_pSchedules)
        m_pSchedules->InternalRelease();
    if (m_pEventCategories)
        m_pEventCategories->InternalRelease();
    m_cache.m_pOwner = NULL;
    m_cache.Reset();
}

void CQKVCalendarData::AddEventReference()
{
    ::InterlockedIncrement(&m_nEventReferences);
    CCmdTarget::InternalAddRef();
}

void CQKVCalendarData::ReleaseEventReference()
{
    ::InterlockedDecrement(&m_nEventReferences);
    CCmdTarget::InternalRelease();
}

DWORD CQKVCalendarData::InternalRelease()
{
    const DWORD nLeft = CCmdTarget::InternalRelease();
    if (nLeft == 0 || nLeft != (DWORD)m_nEventReferences || m_bLettingGo)
        return nLeft;
    // Held by its own events and patterns alone. The reference taken here keeps it while they go.
    CCmdTarget::InternalAddRef();
    m_bLettingGo = TRUE;
    OnOutsideHoldersGone();
    m_bLettingGo = FALSE;
    return CCmdTarget::InternalRelease();
}

void CQKVCalendarData::OnOutsideHoldersGone()
{
}

BOOL CQKVCalendarData::Open()
{
    CChangeBrackets changing(this);
    m_bOpened = TRUE;
    return TRUE;
}

BOOL CQKVCalendarData::Create()
{
    return Open();
}

BOOL CQKVCalendarData::Save()
{
    return TRUE;
}

void CQKVCalendarData::Close()
{
    CChangeBrackets changing(this);
    m_cache.Reset();
    m_bOpened = FALSE;
}

void CQKVCalendarData::SetCalendarOptions(CQKVCalendarOptions* pOptions)
{
    if (pOptions == m_pCalendarOptions)
        return;
    if (pOptions)
        pOptions->InternalAddRef();
    CQKVCalendarOptions* pOld = m_pCalendarOptions;
    m_pCalendarOptions = pOptions;
    if (pOld)
    {
        // Options replaced behind their back must not keep pointing at us.
        if (pOld->m_pDataProvider == this)
            pOld->m_pDataProvider = NULL;
        pOld->InternalRelease();
    }
}

void CQKVCalendarData::SetLabelList(CQKVCalendarEventLabels* pLabelList)
{
    if (pLabelList)
        pLabelList->InternalAddRef();
    CQKVCalendarEventLabels* pOld = m_pLabelList;
    m_pLabelList = pLabelList;
    if (pOld)
        pOld->InternalRelease();
}

void CQKVCalendarData::SetConnectionString(LPCTSTR pszConnectionString)
{
    if (pszConnectionString)
        m_strConnectionString = pszConnectionString;
}

CString CQKVCalendarData::GetDataSource()
{
    return GetDataSourceFromConnectionString(m_strConnectionString);
}

// The data source named in a connection string (the value of "data source=", unquoted), or the whole
// string when it names none. The key is found in any letter case; the value keeps the spelling it was
// given, so that a file is made, named and shown as its user wrote it (two sources are compared
// without regard to case).
CString AFX_CDECL CQKVCalendarData::GetDataSourceFromConnectionString(LPCTSTR pszConnectionString)
{
    CString strConnection(pszConnectionString ? pszConnectionString : _T(""));
    if (strConnection.IsEmpty())
        return CString();

    static const TCHAR szKey[] = _T("data source=");
    CString strLower = strConnection;
    strLower.MakeLower();
    int nPos = strLower.Find(szKey);
    if (nPos < 0)
        return strConnection;

    CString strSource = strConnection.Mid(nPos + (int)_tcslen(szKey));
    if (strSource.GetLength() > 2 && (strSource[0] == _T('\'') || strSource[0] == _T('"')))
    {
        // The value ends at the next quote of the same kind; a doubled one stands for one
        // (QuoteConnectionStringValue), so a path such as C:\O'Neil\cal.xml survives.
        TCHAR chQuote = strSource[0];
        CString strUnquoted;
        for (int i = 1; i < strSource.GetLength(); i++)
        {
            if (strSource[i] == chQuote)
            {
                if (i + 1 < strSource.GetLength() && strSource[i + 1] == chQuote)
                {
                    strUnquoted += chQuote;
                    i++;
                    continue;
                }
                break;
            }
            strUnquoted += strSource[i];
        }
        strSource = strUnquoted;
    }
    return strSource;
}

CString AFX_CDECL CQKVCalendarData::QuoteConnectionStringValue(LPCTSTR pszValue)
{
    CString strValue(pszValue ? pszValue : _T(""));
    strValue.Replace(_T("'"), _T("''"));
    return strValue;
}

// ------------------------------------------------------------------------------------------------
// Day cache switches

void CQKVCalendarData::SetCacheMode(int eCacheMode, CQKVCalendarMemoryDataProvider* pCacheDP)
{
    CChangeBrackets changing(this);
    if (eCacheMode == qkvCalendarDPCacheModeOff)
    {
        // A provider handed in is taken over even when it is not needed.
        if (pCacheDP)
            pCacheDP->InternalRelease();
        m_cache.Reset();
        return;
    }

    if (!m_cache.m_pCacheDP)
    {
        m_cache.m_pCacheDP = pCacheDP ? pCacheDP : new CQKVCalendarMemoryDataProvider();
    }
    else if (pCacheDP && pCacheDP != m_cache.m_pCacheDP)
    {
        m_cache.Reset();
        m_cache.m_pCacheDP = pCacheDP;
    }
    else if (pCacheDP)
    {
        // The same provider again: the caller's reference is not needed.
        pCacheDP->InternalRelease();
    }

    if (m_cache.m_pCacheDP)
    {
        if (!m_cache.m_pCacheDP->IsOpen())
            m_cache.m_pCacheDP->Open();
        m_cache.Clear();
        m_cache.m_eCacheMode = eCacheMode;
    }
}

void CQKVCalendarData::ClearCache()
{
    CChangeBrackets changing(this);
    m_cache.Clear();
}

// ------------------------------------------------------------------------------------------------
// Reading

CQKVCalendarEventsPtr CQKVCalendarData::RetrieveDayEvents(COleDateTime dtDay)
{
    if (!m_bOpened)
        return CQKVCalendarEventsPtr();

    dtDay = QKVDayStart(dtDay);

    if (m_cache.IsOn() && m_cache.m_pCacheDP && m_cache.IsDayInCache(dtDay))
        return m_cache.m_pCacheDP->RetrieveDayEvents(dtDay);

    m_pCompleteDayAnswer = NULL;
    m_bAskingDay = TRUE;
    CQKVCalendarEventsPtr ptrEvents = DoRetrieveDayEvents(dtDay);
    m_bAskingDay = FALSE;
    if (!ptrEvents)
    {
        m_pCompleteDayAnswer = NULL;
        return CQKVCalendarEventsPtr();
    }

    ProcessRecurrenceProperties(ptrEvents);
    if (m_cache.IsOn())
        m_cache.AddDayToCache(ptrEvents, dtDay);
    ExpandDayOccurrences(dtDay, ptrEvents);
    FilterDayEvents(dtDay, ptrEvents);
    m_pCompleteDayAnswer = NULL;
    return ptrEvents;
}

CQKVCalendarEventPtr CQKVCalendarData::CreateNewEvent(DWORD dwEventID)
{
    CQKVCalendarEventPtr ptrEvent(new CQKVCalendarEvent(this));
    ptrEvent->SetEventID(dwEventID ? dwEventID : QKVCalendarGetNextTempID());
    return ptrEvent;
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarData::CreateNewRecurrencePattern(DWORD dwPatternID)
{
    CQKVCalendarRecurrencePatternPtr ptrPattern(new CQKVCalendarRecurrencePattern(this));
    ptrPattern->SetPatternID(dwPatternID ? dwPatternID : QKVCalendarGetNextTempID());
    return ptrPattern;
}

CQKVCalendarEventPtr CQKVCalendarData::GetEvent(DWORD dwEventID)
{
    if (!m_bOpened)
        return CQKVCalendarEventPtr();

    if (m_cache.IsOn() && m_cache.m_pCacheDP)
    {
        CQKVCalendarEventPtr ptrCached = m_cache.m_pCacheDP->GetEvent(dwEventID);
        if (ptrCached)
            return ptrCached;
    }

    CQKVCalendarEventPtr ptrEvent = ReadEvent(dwEventID);
    if (!ptrEvent)
        return ptrEvent;
    int nState = ptrEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
        return CQKVCalendarEventPtr();

    if (m_cache.IsOn())
        m_cache.AddEventToCache(ptrEvent);
    return ptrEvent;
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarData::GetRecurrencePattern(DWORD dwPatternID)
{
    if (!m_bOpened)
        return CQKVCalendarRecurrencePatternPtr();

    if (m_cache.IsOn() && m_cache.m_pCacheDP)
    {
        CQKVCalendarRecurrencePatternPtr ptrCached = m_cache.m_pCacheDP->GetRecurrencePattern(dwPatternID);
        if (ptrCached)
            return ptrCached;
    }

    CQKVCalendarRecurrencePatternPtr ptrPattern = ReadRecurrencePattern(dwPatternID);
    if (ptrPattern && m_cache.IsOn())
        m_cache.AddPatternToCache(ptrPattern);
    return ptrPattern;
}

CQKVCalendarEventPtr CQKVCalendarData::ReadEvent(DWORD dwEventID)
{
    if (!m_bOpened)
        return CQKVCalendarEventPtr();
    CQKVCalendarEventPtr ptrEvent = DoReadEvent(dwEventID);
    if (ptrEvent)
        ProcessEventRecurrenceProperties(ptrEvent);
    return ptrEvent;
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarData::ReadRecurrencePattern(DWORD dwPatternID)
{
    CQKVCalendarRecurrencePatternPtr ptrPattern = DoReadRecurrencePattern(dwPatternID);
    if (ptrPattern)
        TakeOccurrenceReminders(ptrPattern);
    return ptrPattern;
}

void CQKVCalendarData::TakeOccurrenceReminders(CQKVCalendarRecurrencePattern* pPattern)
{
    // The reminders of single occurrences come from the file: when a value of theirs is no number they
    // are dropped, rather than the conversion's exception reaching the view that asked for the pattern.
    try
    {
        pPattern->GetOccReminders().LoadFromCustomProperties(pPattern->GetCustomProperties());
    }
    catch (CException* pException)
    {
        pException->Delete();
        pPattern->GetOccReminders().RemoveAll();
    }
    RemoveOccurrenceReminderProperties(pPattern->GetCustomProperties());
}

CQKVCalendarEventsPtr CQKVCalendarData::GetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod)
{
    CQKVCalendarEventsPtr ptrEvents = DoGetUpcomingEvents(dtFrom, spPeriod);
    ProcessRecurrenceProperties(ptrEvents);
    return ptrEvents;
}

CQKVCalendarEventsPtr CQKVCalendarData::GetAllEvents()
{
    CQKVCalendarEventsPtr ptrEvents = DoGetAllEvents();
    ProcessRecurrenceProperties(ptrEvents);
    return ptrEvents;
}

// ------------------------------------------------------------------------------------------------
// Changing

static void QKVStampForStore(CQKVCalendarEvent* pEvent)
{
    pEvent->PrepareForStore();
    pEvent->SetLastModificationTime(CQKVCalendarUtils::GetCurrentDateTime());
}

// Writes the pattern's per-occurrence reminders into its custom properties around one store call.
class CQKVOccRemindersInProperties
{
public:
    explicit CQKVOccRemindersInProperties(CQKVCalendarRecurrencePattern* pPattern) : m_pPattern(pPattern)
    {
        m_pPattern->GetOccReminders().SaveToCustomProperties(m_pPattern->GetCustomProperties(), m_pPattern);
    }
    ~CQKVOccRemindersInProperties() { RemoveOccurrenceReminderProperties(m_pPattern->GetCustomProperties()); }

private:
    CQKVCalendarRecurrencePattern* m_pPattern;
};

BOOL CQKVCalendarData::AddEvent(CQKVCalendarEvent* pEvent)
{
    CChangeBrackets changing(this);
    if (!m_bOpened || !pEvent)
        return FALSE;

    BOOL bMaster = pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster;
    // A master without its pattern cannot be stored whole: refuse it before anything is written.
    if (bMaster && !pEvent->GetRecurrencePattern())
        return FALSE;

    if (!IsFillingCache())
        QKVStampForStore(pEvent);

    DWORD dwNewEventID = pEvent->GetEventID();
    if (!DoCreateEvent(pEvent, dwNewEventID))
        return FALSE;
    pEvent->SetEventID(dwNewEventID);

    DWORD dwPatternID = 0;
    if (bMaster)
    {
        CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern();
        pPattern->SetMasterEventID(dwNewEventID);

        DWORD dwOldPatternID = pPattern->GetPatternID();
        dwPatternID = dwOldPatternID;
        BOOL bStored;
        {
            CQKVOccRemindersInProperties occReminders(pPattern);
            bStored = DoCreateRecurrencePattern(pPattern, dwPatternID);
        }
        if (bStored)
        {
            pEvent->SetRecurrencePatternID(dwPatternID);
            if (dwPatternID != dwOldPatternID)
                bStored = DoUpdateEvent(pEvent);
        }
        if (!bStored)
        {
            // Take the master back out: a stored master without its pattern would break every
            // later expansion of the series.
            DoDeleteEvent(pEvent);
            DoDeleteRecurrencePattern(pPattern);
            return FALSE;
        }
    }

    // A copy only where a cached day shows it: the other days read it from the store with the rest
    // of the day (a calendar filled event by event would copy every event for nothing).
    if (m_cache.m_eCacheMode == qkvCalendarDPCacheModeOnRepeat && m_cache.m_pCacheDP)
    {
        if (m_cache.HoldsDayOf(pEvent))
        {
            CCacheFillScope filling(m_cache.m_pCacheDP);
            m_cache.m_pCacheDP->AddEvent(pEvent);
        }
    }
    else if (m_cache.m_eCacheMode == qkvCalendarDPCacheModeOnClear)
        m_cache.Clear();

    SendNotification(QKV_NC_CALENDAR_EVENT_ADDED, (WPARAM)pEvent->GetEventID(), (LPARAM)pEvent);
    if (bMaster)
        SendNotification(QKV_NC_CALENDAR_PATTERN_ADDED, (WPARAM)dwPatternID, 0);
    return TRUE;
}

BOOL CQKVCalendarData::AddEvents(CQKVCalendarEvents* pEvents)
{
    if (!pEvents)
        return FALSE;
    BOOL bResult = TRUE;
    for (int i = 0; i < pEvents->GetCount(); i++)
    {
        if (!AddEvent(pEvents->GetAt(i, FALSE)))
            bResult = FALSE;
    }
    return bResult;
}

BOOL CQKVCalendarData::RemoveAllEvents()
{
    CChangeBrackets changing(this);
    if (!m_bOpened)
        return FALSE;
    m_cache.Clear();
    return DoRemoveAllEvents();
}

// Changes a stored event. An occurrence or exception goes to the series; a plain event becoming a series
// adds its pattern, a series becoming plain drops its exceptions, and a series stays a series with its
// pattern changed. The notifications go out only once the event was written, the pattern's last.
BOOL CQKVCalendarData::ChangeEvent(CQKVCalendarEvent* pEvent)
{
    CChangeBrackets changing(this);
    if (!m_bOpened || !pEvent)
        return FALSE;
    QKVStampForStore(pEvent);

    int nNewState = pEvent->GetRecurrenceState();
    if (nNewState == qkvCalendarRecurrenceOccurrence || nNewState == qkvCalendarRecurrenceException)
        return ChangeRecurrenceOccurrence(pEvent, FALSE);

    CQKVCalendarEventPtr ptrOld = GetEvent(pEvent->GetEventID());
    if (!ptrOld)
        return FALSE;

    enum { patternNone, patternAdded, patternChanged, patternDeleted } ePatternWork = patternNone;
    DWORD dwPatternID = 0;
    int nOldState = ptrOld->GetRecurrenceState();

    if (nOldState != qkvCalendarRecurrenceMaster && nNewState == qkvCalendarRecurrenceMaster)
    {
        CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern();
        if (!AddRecurrencePattern(pPattern))
            return FALSE;
        dwPatternID = pPattern->GetPatternID();
        pEvent->SetRecurrencePatternID(dwPatternID);
        ePatternWork = patternAdded;
    }
    else if (nOldState == qkvCalendarRecurrenceMaster && nNewState != qkvCalendarRecurrenceMaster)
    {
        if (!RemoveRecurrenceExceptions(ptrOld->GetRecurrencePattern()))
            return FALSE;
        dwPatternID = ptrOld->GetRecurrencePatternID();
        ePatternWork = patternDeleted;
    }
    else if (nOldState == qkvCalendarRecurrenceMaster && nNewState == qkvCalendarRecurrenceMaster)
    {
        CQKVCalendarRecurrencePattern* pPattern = pEvent->GetRecurrencePattern();
        if (!ChangeRecurrencePattern(pPattern))
            return FALSE;
        dwPatternID = pPattern->GetPatternID();
        ePatternWork = patternChanged;
    }

    if (!DoUpdateEvent(pEvent))
        return FALSE;
    // The store may have numbered a new pattern while writing the event.
    if (ePatternWork == patternAdded || ePatternWork == patternChanged)
        dwPatternID = pEvent->GetRecurrencePatternID();

    m_cache.OnEventStored(pEvent, FALSE);

    SendNotification(QKV_NC_CALENDAR_EVENT_CHANGED, (WPARAM)pEvent->GetEventID(), (LPARAM)pEvent);
    if (ePatternWork == patternAdded)
        SendNotification(QKV_NC_CALENDAR_PATTERN_ADDED, (WPARAM)dwPatternID, 0);
    else if (ePatternWork == patternChanged)
        SendNotification(QKV_NC_CALENDAR_PATTERN_CHANGED, (WPARAM)dwPatternID, 0);
    else if (ePatternWork == patternDeleted)
        SendNotification(QKV_NC_CALENDAR_PATTERN_DELETED, (WPARAM)dwPatternID, 0);
    return TRUE;
}

// Deletes an event. An occurrence or exception becomes a deleted exception of its series; a master goes
// with its exceptions and pattern. The event is held through the notifications even when the store had
// the last reference, and they go out only when the deletion succeeded.
BOOL CQKVCalendarData::DeleteEvent(CQKVCalendarEvent* pEvent)
{
    CChangeBrackets changing(this);
    if (!m_bOpened || !pEvent)
        return FALSE;

    int nState = pEvent->GetRecurrenceState();
    if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
    {
        CQKVCalendarEventPtr ptrClone = pEvent->CloneEvent();
        if (!ptrClone)
            return FALSE;
        if (nState == qkvCalendarRecurrenceOccurrence)
            ptrClone->MakeAsRException();
        ptrClone->SetRExceptionDeleted(TRUE);
        return ChangeRecurrenceOccurrence(ptrClone, TRUE);
    }

    // Keep the event alive through the notifications even when the store held the last reference.
    CQKVCalendarEventPtr ptrKeep(pEvent, TRUE);
    BOOL bResult = DoDeleteEvent(pEvent);
    BOOL bPatternDeleted = FALSE;
    DWORD dwPatternID = pEvent->GetRecurrencePatternID();
    if (nState == qkvCalendarRecurrenceMaster)
    {
        BOOL bExceptions = RemoveRecurrenceExceptions(pEvent->GetRecurrencePattern());
        bResult = bResult && bExceptions;
        bPatternDeleted = bResult;
    }

    if (bResult)
        m_cache.OnEventStored(pEvent, TRUE);
    else
        m_cache.OnStoreFailed();

    if (bResult)
    {
        SendNotification(QKV_NC_CALENDAR_EVENT_DELETED, (WPARAM)pEvent->GetEventID(), (LPARAM)pEvent);
        if (bPatternDeleted)
            SendNotification(QKV_NC_CALENDAR_PATTERN_DELETED, (WPARAM)dwPatternID, 0);
    }
    return bResult;
}

// Stores a change to one occurrence: it becomes (or, back to the series' values, stops being) an exception
// of the master's pattern, and the pattern and master are written. The change and pattern notifications go
// out only after a successful store.
BOOL CQKVCalendarData::ChangeRecurrenceOccurrence(CQKVCalendarEvent* pEvent, BOOL bDeleted)
{
    CChangeBrackets changing(this);
    if (!pEvent)
        return FALSE;
    int nState = pEvent->GetRecurrenceState();
    if (nState != qkvCalendarRecurrenceOccurrence && nState != qkvCalendarRecurrenceException)
        return FALSE;
    pEvent->PrepareForStore();

    CQKVCalendarRecurrencePatternPtr ptrPattern = GetRecurrencePattern(pEvent->GetRecurrencePatternID());
    if (!ptrPattern)
        return FALSE;
    CQKVCalendarEventPtr ptrMaster = GetEvent(ptrPattern->GetMasterEventID());
    if (!ptrMaster)
        return FALSE;
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    if (!pPattern)
        return FALSE;

    BOOL bResult;
    if (nState == qkvCalendarRecurrenceException)
        bResult = pPattern->SetException(pEvent, ptrMaster);
    else
        bResult = pPattern->RemoveException(pEvent, ptrMaster);

    BOOL bPatternChanged = FALSE;
    if (bResult)
    {
        bResult = bPatternChanged = ChangeRecurrencePattern(pPattern);
        if (bResult)
            bResult = DoUpdateEvent(ptrMaster);
    }

    if (bResult)
        m_cache.OnEventStored(ptrMaster, FALSE);
    else
        m_cache.OnStoreFailed();

    if (bResult)
        SendNotification(bDeleted ? QKV_NC_CALENDAR_EVENT_DELETED : QKV_NC_CALENDAR_EVENT_CHANGED,
                         (WPARAM)pEvent->GetEventID(), (LPARAM)pEvent);
    if (bPatternChanged)
        SendNotification(QKV_NC_CALENDAR_PATTERN_CHANGED, (WPARAM)pPattern->GetPatternID(), 0);
    return bResult;
}

BOOL CQKVCalendarData::AddRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    CChangeBrackets changing(this);
    if (!m_bOpened || !pPattern)
        return FALSE;

    DWORD dwNewID = pPattern->GetPatternID();
    BOOL bStored;
    {
        CQKVOccRemindersInProperties occReminders(pPattern);
        bStored = DoCreateRecurrencePattern(pPattern, dwNewID);
    }
    if (!bStored)
        return FALSE;
    pPattern->SetPatternID(dwNewID);

    BOOL bResult = TRUE;
    CQKVCalendarEventsPtr ptrExceptions = pPattern->GetExceptions();
    // Emptying the exception list empties the occurrences' reminder states too; they are the same
    // after the exceptions are set again.
    CQKVCalendarReminderForOccurrenceArray arOccReminders(pPattern->GetOccReminders());
    pPattern->RemoveAllExceptions();
    for (int i = 0; ptrExceptions && i < ptrExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = ptrExceptions->GetAt(i, FALSE);
        if (!pException)
            continue;
        DWORD dwExceptionID = pException->GetEventID();
        if (DoCreateEvent(pException, dwExceptionID))
            pException->SetEventID(dwExceptionID);
        else
            bResult = FALSE;
        pPattern->SetException(pException);
    }
    pPattern->GetOccReminders().Copy(arOccReminders);
    return bResult;
}

BOOL CQKVCalendarData::RemoveRecurrenceExceptions(CQKVCalendarRecurrencePattern* pPattern)
{
    CChangeBrackets changing(this);
    if (!m_bOpened || !pPattern)
        return FALSE;

    BOOL bResult = TRUE;
    CQKVCalendarEventsPtr ptrExceptions = pPattern->GetExceptions();
    for (int i = 0; ptrExceptions && i < ptrExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = ptrExceptions->GetAt(i, FALSE);
        if (pException && !DoDeleteEvent(pException))
            bResult = FALSE;
    }
    if (!DoDeleteRecurrencePattern(pPattern))
        return FALSE;
    return bResult;
}

// Stores a changed pattern and brings its exceptions in the store in line: those no longer in the pattern
// are deleted, new ones created (taking the ID the store gives them, re-entered in the pattern under it) and
// the others updated. A failed exception does not stop the rest; it only makes the result FALSE.
BOOL CQKVCalendarData::ChangeRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    CChangeBrackets changing(this);
    if (!m_bOpened || !pPattern)
        return FALSE;

    CQKVCalendarRecurrencePatternPtr ptrOld = GetRecurrencePattern(pPattern->GetPatternID());
    if (!ptrOld)
        return FALSE;

    BOOL bStored;
    {
        CQKVOccRemindersInProperties occReminders(pPattern);
        bStored = DoUpdateRecurrencePattern(pPattern);
    }
    if (!bStored)
        return FALSE;

    BOOL bResult = TRUE;
    CQKVCalendarEventsPtr ptrOldExceptions = ptrOld->GetExceptions();
    CQKVCalendarEventsPtr ptrNewExceptions = pPattern->GetExceptions();

    for (int i = 0; ptrOldExceptions && i < ptrOldExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pOldException = ptrOldExceptions->GetAt(i, FALSE);
        if (!pOldException)
            continue;
        if (!ptrNewExceptions || ptrNewExceptions->FindIndexByID(pOldException->GetEventID()) < 0)
        {
            if (!DoDeleteEvent(pOldException))
                bResult = FALSE;
        }
    }

    for (int i = 0; ptrNewExceptions && i < ptrNewExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = ptrNewExceptions->GetAt(i, FALSE);
        if (!pException)
            continue;
        if (!ptrOldExceptions || ptrOldExceptions->FindIndexByID(pException->GetEventID()) < 0)
        {
            DWORD dwNewID = pException->GetEventID();
            if (DoCreateEvent(pException, dwNewID))
            {
                pPattern->RemoveException(pException);
                pException->SetEventID(dwNewID);
                pPattern->SetException(pException);
            }
            else
            {
                bResult = FALSE;
            }
        }
        else if (!DoUpdateEvent(pException))
        {
            bResult = FALSE;
        }
    }
    return bResult;
}

// ------------------------------------------------------------------------------------------------
// Lists

void CQKVCalendarData::ExpandDayOccurrences(COleDateTime dtDay, CQKVCalendarEvents* pEvents)
{
    ExpandRecurrenceOccurrences(dtDay, dtDay, pEvents);
}

void CQKVCalendarData::ExpandRecurrenceOccurrences(COleDateTime dtStart, COleDateTime dtEnd, CQKVCalendarEvents* pEvents)
{
    if (!pEvents || IsCompleteDayAnswer(pEvents))
        return;
    for (int i = pEvents->GetCount() - 1; i >= 0; i--)
    {
        CQKVCalendarEvent* pEvent = pEvents->GetAt(i, FALSE);
        if (!pEvent || pEvent->GetRecurrenceState() != qkvCalendarRecurrenceMaster)
            continue;
        CQKVCalendarEventPtr ptrMaster(pEvent, TRUE);
        pEvents->RemoveAt(i);
        CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
        if (pPattern)
            pPattern->GetOccurrences(pEvents, dtStart, dtEnd, ptrMaster);
    }
}

// In one pass: a crowded day drops thousands of events that end at its midnight, and removing them
// one at a time moved the rest of the list each time.
void CQKVCalendarData::FilterDayEvents(COleDateTime dtDay, CQKVCalendarEvents* pEvents)
{
    if (!pEvents || IsCompleteDayAnswer(pEvents))
        return;
    double dDay = (double)QKVCalendarGetDayNumber(dtDay);
    // The kept ones are swapped forward in their order, the dropped ones end up behind them, and the
    // list is cut from its end, which moves nothing.
    const int nCount = pEvents->GetCount();
    CQKVCalendarEvent** ppEvents = pEvents->GetData();
    int nKept = 0;
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarEvent* pEvent = ppEvents[i];
        if (pEvent && pEvent->GetRecurrenceState() != qkvCalendarRecurrenceMaster &&
            (double)QKVCalendarGetDayNumber(pEvent->GetStartTime()) < dDay &&
            fabs((DATE)pEvent->GetEndTime() - dDay) <= QKV_CALENDAR_HALF_SECOND)
            continue;
        std::swap(ppEvents[nKept++], ppEvents[i]);
    }
    for (int i = nCount - 1; i >= nKept; i--)
        pEvents->RemoveAt(i);
}

void CQKVCalendarData::ProcessRecurrenceProperties(CQKVCalendarEvents* pEvents)
{
    if (!pEvents || IsCompleteDayAnswer(pEvents))
        return;
    for (int i = 0; i < pEvents->GetCount(); i++)
    {
        CQKVCalendarEvent* pEvent = pEvents->GetAt(i, FALSE);
        if (pEvent)
            ProcessEventRecurrenceProperties(pEvent);
    }
}

static BOOL QKVTakeIntProperty(CQKVCalendarCustomProperties* pProps, LPCTSTR pszName, long& rValue)
{
    COleVariant varValue;
    if (!pProps->GetProperty(pszName, varValue))
        return FALSE;
    pProps->RemoveProperty(pszName);
    rValue = 0;
    if (SUCCEEDED(::VariantChangeType(&varValue, &varValue, 0, VT_I4)))
        rValue = varValue.lVal;
    return TRUE;
}

BOOL CQKVCalendarData::ProcessEventRecurrenceProperties(CQKVCalendarEvent* pEvent)
{
    // Most events have no custom property at all: nothing to take, and no empty set made for them.
    if (!pEvent || !pEvent->HasCustomProperties())
        return FALSE;
    CQKVCalendarCustomProperties* pProps = pEvent->GetCustomProperties();

    long nState = 0, nPatternID = 0;
    BOOL bHasState = QKVTakeIntProperty(pProps, _T("process_RecurrenceState"), nState);
    BOOL bHasPatternID = QKVTakeIntProperty(pProps, _T("process_RecurrencePatternID"), nPatternID);
    if (!bHasState)
        return FALSE;

    if (nState == qkvCalendarRecurrenceMaster)
    {
        if (!bHasPatternID)
            return FALSE;
        CQKVCalendarRecurrencePatternPtr ptrPattern = ReadRecurrencePattern((DWORD)nPatternID);
        if (!ptrPattern)
            return FALSE;
        pEvent->MakeEventAsRecurrence();
        pEvent->SetRecurrencePatternID((DWORD)nPatternID);
        pEvent->UpdateRecurrence(ptrPattern);
        return TRUE;
    }
    if (nState == qkvCalendarRecurrenceException)
    {
        pEvent->SetRecurrencePatternID((DWORD)nPatternID);
        if (pEvent->GetRecurrenceState() != qkvCalendarRecurrenceException)
            pEvent->MakeAsRException((DWORD)nPatternID);
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Storage: the base has no store. Reads find nothing and writes fail, so a provider that leaves one
// of them out cannot appear to have stored anything.

CQKVCalendarEventsPtr CQKVCalendarData::DoRetrieveDayEvents(COleDateTime)
{
    return CQKVCalendarEventsPtr();
}

BOOL CQKVCalendarData::DoRemoveAllEvents()
{
    return FALSE;
}

CQKVCalendarEventPtr CQKVCalendarData::DoReadEvent(DWORD)
{
    return CQKVCalendarEventPtr();
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarData::DoReadRecurrencePattern(DWORD)
{
    return CQKVCalendarRecurrencePatternPtr();
}

BOOL CQKVCalendarData::DoCreateEvent(CQKVCalendarEvent*, DWORD&)
{
    return FALSE;
}

BOOL CQKVCalendarData::DoUpdateEvent(CQKVCalendarEvent*)
{
    return FALSE;
}

BOOL CQKVCalendarData::DoDeleteEvent(CQKVCalendarEvent*)
{
    return FALSE;
}

BOOL CQKVCalendarData::DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern*, DWORD&)
{
    return FALSE;
}

BOOL CQKVCalendarData::DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern*)
{
    return FALSE;
}

BOOL CQKVCalendarData::DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern*)
{
    return FALSE;
}

CQKVCalendarEventsPtr CQKVCalendarData::DoGetUpcomingEvents(COleDateTime, COleDateTimeSpan)
{
    return CQKVCalendarEventsPtr();
}

CQKVCalendarEventsPtr CQKVCalendarData::DoGetAllEvents()
{
    return CQKVCalendarEventsPtr();
}

// ------------------------------------------------------------------------------------------------

void CQKVCalendarData::SendNotification(DWORD dwCode, WPARAM wParam, LPARAM lParam)
{
    // Sent or not, it reports a change or asks the application for data that may differ each time.
    MarkChanged();
    if (m_pConnection && !m_bDisableNotificationsSending)
        m_pConnection->SendEvent(dwCode, wParam, lParam, 0);
}

BOOL CQKVCalendarData::ReloadAllEvents()
{
    CChangeBrackets changing(this);
    return FALSE;
}
