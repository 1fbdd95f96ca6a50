/*
 * Keeps the rule of a recurring series, its exceptions and the reminder state of single
 * occurrences, and copies, compares, loads and stores them. The setters normalise what they take,
 * so dates lose their time and an end never precedes a start that was set against it. Exceptions
 * come in through SetException or TakeException, are matched by id or by original times, and carry
 * this pattern's id. CopyFrom passes the source's values through those same setters, and
 * ClonePattern builds on it. The first and last dates worked out for a period are kept beside a
 * snapshot of the rule and count only while the current rule equals it.
 */
#include "calendar/model/QKVCalendarRecurrencePattern.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVPropExchange.h"

#include <typeinfo>

IMPLEMENT_DYNAMIC(CQKVCalendarRecurrencePattern, CCmdTarget)

namespace
{
namespace CUtils = CQKVCalendarUtils;

// A date whose status is null or invalid still holds some number, so the range checks below ask
// this before they compare.
inline BOOL IsValidDate(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}
} // namespace

// A fresh end means a series without end. The date 0.0 is nevertheless a valid date, 30 December
// 1899, so the first SetPatternStartDate with a later day pulls it up to that day even though the
// end date is not in use.
QKV_CALENDAR_PATTERN_END::QKV_CALENDAR_PATTERN_END()
    : m_nUseEnd(qkvCalendarPatternNoEndDate), m_dtPatternEndDate(0.0), m_nEndAfterOccurrences(1)
{
}

// The provider may be NULL; the pattern then holds its rule and exceptions as usual, but
// GetMasterEvent and ClonePattern give empty pointers. The reference counted here is given back in
// the destructor.
CQKVCalendarRecurrencePattern::CQKVCalendarRecurrencePattern(CQKVCalendarData* pDataProvider)
    : m_dwPatternID(0), m_dwMasterEventID(0), m_pExceptions(new CQKVCalendarEvents()), m_pDataProvider(pDataProvider),
      m_dtStartTime(0.0), m_nDurationMinutes(0), m_dtPatternStartDate(0.0),
      m_pCustomProperties(new CQKVCalendarCustomProperties())
{
    // The options are a plain struct without a constructor, so their fields would hold random
    // values if they were not set here.
    m_Options.m_nRecurrenceType = qkvCalendarRecurrenceNone;
    m_Options.m_nData1 = m_Options.m_nData2 = m_Options.m_nData3 = 0;
    if (m_pDataProvider)
        m_pDataProvider->AddEventReference();
}

CQKVCalendarRecurrencePattern::~CQKVCalendarRecurrencePattern()
{
    if (m_pDataProvider)
        m_pDataProvider->ReleaseEventReference();
    m_pDataProvider = NULL;
    // Released instead of deleted, because the object is reference counted and a caller of
    // GetCustomProperties may have added a reference of its own.
    m_pCustomProperties->InternalRelease();
    m_pCustomProperties = NULL;
    m_pExceptions->InternalRelease();
    m_pExceptions = NULL;
}

// --- ids ------------------------------------------------------------------------------------------

UINT CQKVCalendarRecurrencePattern::GetPatternID() const
{
    return m_dwPatternID;
}

void CQKVCalendarRecurrencePattern::SetPatternID(UINT dwPatternID)
{
    m_dwPatternID = dwPatternID;
    // The stored exceptions each carry the pattern id, so they have to follow a change of it or
    // they would go on naming the old pattern. GetAt with FALSE hands out the pointer without
    // adding a reference, so nothing is released here.
    for (int i = 0; i < m_pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = m_pExceptions->GetAt(i, FALSE);
        if (pException)
            pException->SetRecurrencePatternID(dwPatternID);
    }
}

UINT CQKVCalendarRecurrencePattern::GetMasterEventID() const
{
    return m_dwMasterEventID;
}

void CQKVCalendarRecurrencePattern::SetMasterEventID(UINT dwEventID)
{
    m_dwMasterEventID = dwEventID;
}

// Looks the master up by its id on each call. The pattern keeps no pointer to it, so the master
// holding its pattern does not make a reference cycle.
CQKVSmartPtrInternalT<CQKVCalendarEvent> CQKVCalendarRecurrencePattern::GetMasterEvent()
{
    if (!m_pDataProvider)
        return CQKVSmartPtrInternalT<CQKVCalendarEvent>();
    return m_pDataProvider->GetEvent(m_dwMasterEventID);
}

// --- times ----------------------------------------------------------------------------------------

COleDateTime CQKVCalendarRecurrencePattern::GetStartTime() const
{
    return m_dtStartTime;
}

void CQKVCalendarRecurrencePattern::SetStartTime(COleDateTime dtStartTime)
{
    m_dtStartTime = dtStartTime;
}

int CQKVCalendarRecurrencePattern::GetDurationMinutes() const
{
    return m_nDurationMinutes;
}

void CQKVCalendarRecurrencePattern::SetDurationMinutes(int nMinutes)
{
    m_nDurationMinutes = nMinutes;
}

COleDateTimeSpan CQKVCalendarRecurrencePattern::GetDuration() const
{
    return CUtils::MinutesToSpan(m_nDurationMinutes);
}

// Joins the day of dtDate with the time of day of the stored start time. With a stored start of 1
// January 2020 09:30, the date 5 May 2024 gives 5 May 2024 09:30; the stored day plays no part.
COleDateTime CQKVCalendarRecurrencePattern::GetOccurrenceStartTime(COleDateTime dtDate) const
{
    return CUtils::UpdateTimePart(dtDate, m_dtStartTime);
}

// The end may fall on a later day than dtDate: a start at 23:00 with 120 minutes ends at 01:00 on
// the next day.
COleDateTime CQKVCalendarRecurrencePattern::GetOccurrenceEndTime(COleDateTime dtDate) const
{
    return GetOccurrenceStartTime(dtDate) + GetDuration();
}

void CQKVCalendarRecurrencePattern::GetOccurrenceStartEnd(COleDateTime dtDate, COleDateTime& rdtStart,
                                                          COleDateTime& rdtEnd)
{
    // Asked for every occurrence of every day shown: for a whole day well inside the calendar the
    // sums are made directly, exactly as the date objects make them (both stay in range).
    DATE d = (DATE)dtDate;
    // Negative dates are kept out because their fraction counts away from zero, so plain sums
    // would give wrong times. The upper limit leaves room for the longest duration let in here:
    // 2958000 plus 366 days plus a time of day stays below 2958465, the last day of the year 9999.
    // A date with a time part takes the long way, and so does a derived pattern, whose virtual
    // time methods may answer differently.
    if (d >= 0 && d <= 2958000 && d == (DATE)(long long)d && m_nDurationMinutes >= 0 &&
        m_nDurationMinutes <= 366 * 24 * 60 && typeid(*this) == typeid(CQKVCalendarRecurrencePattern))
    {
        // For day 45000, a start of 09:30 and 90 minutes, the start is 45000 + 0.39583 and the end
        // adds 90 / 1440 = 0.0625, giving 45000.45833, which is 11:00 on the same day.
        DATE dStart = d + CUtils::GetTimeOfDay(m_dtStartTime);
        rdtStart = COleDateTime(dStart);
        rdtEnd = COleDateTime(dStart + (double)m_nDurationMinutes / (24.0 * 60.0));
        return;
    }
    rdtStart = GetOccurrenceStartTime(dtDate);
    rdtEnd = rdtStart + GetDuration();
}

// --- rule -----------------------------------------------------------------------------------------

int CQKVCalendarRecurrencePattern::GetRecurrenceType() const
{
    return m_Options.m_nRecurrenceType;
}

const QKV_CALENDAR_PATTERN_OPTIONS& CQKVCalendarRecurrencePattern::GetRecurrenceOptions() const
{
    return m_Options;
}

BOOL CQKVCalendarRecurrencePattern::SetRecurrenceOptions(const QKV_CALENDAR_PATTERN_OPTIONS& options)
{
    m_Options = options;
    // Applied to the pattern's own copy, so the caller's struct stays as it was. Daily options
    // with Data1 = 1 and Data2 = 3 are kept, and given back by GetRecurrenceOptions, with Data2 =
    // 1.
    if (m_Options.m_nRecurrenceType == qkvCalendarRecurrenceDaily && m_Options.m_nData1)
        m_Options.m_nData2 = 1;
    return TRUE;
}

COleDateTime CQKVCalendarRecurrencePattern::GetPatternStartDate() const
{
    return m_dtPatternStartDate;
}

void CQKVCalendarRecurrencePattern::SetPatternStartDate(COleDateTime dtStart)
{
    m_dtPatternStartDate = CUtils::ResetTime(dtStart);
    // Moves the end along whichever end method is in use. With an end of 10 March, a new start of
    // 15 March makes both 15 March, a range of one day; a start of 5 March leaves the end alone.
    if (IsValidDate(m_PatternEnd.m_dtPatternEndDate) && m_PatternEnd.m_dtPatternEndDate < m_dtPatternStartDate)
        m_PatternEnd.m_dtPatternEndDate = m_dtPatternStartDate;
}

COleDateTime CQKVCalendarRecurrencePattern::GetPatternEndDate() const
{
    return m_PatternEnd.m_dtPatternEndDate;
}

void CQKVCalendarRecurrencePattern::SetPatternEndDate(COleDateTime dtEnd)
{
    m_PatternEnd.m_dtPatternEndDate = CUtils::ResetTime(dtEnd);
    // Setting a date also selects the end by date, so a count or a "no end" chosen before no
    // longer applies.
    m_PatternEnd.m_nUseEnd = qkvCalendarPatternEndDate;
    // The mirror of SetPatternStartDate: here the value just set wins and the start gives way.
    // With a start of 10 June, an end of 1 June moves the start to 1 June.
    if (IsValidDate(m_dtPatternStartDate) && m_PatternEnd.m_dtPatternEndDate < m_dtPatternStartDate)
        m_dtPatternStartDate = m_PatternEnd.m_dtPatternEndDate;
}

int CQKVCalendarRecurrencePattern::GetEndAfterOccurrences() const
{
    return m_PatternEnd.m_nEndAfterOccurrences;
}

void CQKVCalendarRecurrencePattern::SetEndAfterOccurrences(int nOccurrences)
{
    m_PatternEnd.m_nEndAfterOccurrences = nOccurrences;
    // As with the end date, setting the count selects this way of ending. The count is taken as
    // given, and the stored end date stays but is no longer the one in use.
    m_PatternEnd.m_nUseEnd = qkvCalendarPatternEndAfterOccurrences;
}

BOOL CQKVCalendarRecurrencePattern::IsNoEndDate() const
{
    return m_PatternEnd.m_nUseEnd == qkvCalendarPatternNoEndDate;
}

// Changes only the method. The date and the count keep their last values, so the getters still
// return them; ask GetUseEndMethod or IsNoEndDate before relying on either.
void CQKVCalendarRecurrencePattern::SetNoEndDate()
{
    m_PatternEnd.m_nUseEnd = qkvCalendarPatternNoEndDate;
}

int CQKVCalendarRecurrencePattern::GetUseEndMethod() const
{
    return m_PatternEnd.m_nUseEnd;
}

// Returns a reference to the member itself, so it shows later changes; take a copy to keep the
// present state.
const QKV_CALENDAR_PATTERN_END& CQKVCalendarRecurrencePattern::GetPatternEnd() const
{
    return m_PatternEnd;
}

void CQKVCalendarRecurrencePattern::SetPatternEnd(const QKV_CALENDAR_PATTERN_END& patternEnd)
{
    m_PatternEnd.m_nUseEnd = patternEnd.m_nUseEnd;
    // From a date that is not valid only the status is taken over, and the number stored here
    // before stays beneath it.
    if (IsValidDate(patternEnd.m_dtPatternEndDate))
        m_PatternEnd.m_dtPatternEndDate = patternEnd.m_dtPatternEndDate;
    else
        m_PatternEnd.m_dtPatternEndDate.SetStatus(patternEnd.m_dtPatternEndDate.GetStatus());
    m_PatternEnd.m_nEndAfterOccurrences = patternEnd.m_nEndAfterOccurrences;

    // Only an end by date is cut to midnight and may move the start. With the other methods the
    // date is carried along as given and has no effect on the start.
    if (m_PatternEnd.m_nUseEnd == qkvCalendarPatternEndDate)
    {
        m_PatternEnd.m_dtPatternEndDate = CUtils::ResetTime(m_PatternEnd.m_dtPatternEndDate);
        if (IsValidDate(m_dtPatternStartDate) && m_dtPatternStartDate > m_PatternEnd.m_dtPatternEndDate)
            m_dtPatternStartDate = m_PatternEnd.m_dtPatternEndDate;
    }
}

// --- exceptions -----------------------------------------------------------------------------------

int CQKVCalendarRecurrencePattern::FindExceptionIndex(COleDateTime dtStartOrig, COleDateTime dtEndOrig) const
{
    // Compares the times of the occurrence that was replaced, not the exception's present ones. An
    // occurrence of 09:00 to 10:00 that was moved to 14:00 is still found under 09:00 to 10:00.
    // The first match wins.
    for (int i = 0; i < m_pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = m_pExceptions->GetAt(i, FALSE);
        if (pException && CUtils::IsEqualDateTime(pException->GetRExceptionStartTimeOrig(), dtStartOrig) &&
            CUtils::IsEqualDateTime(pException->GetRExceptionEndTimeOrig(), dtEndOrig))
            return i;
    }
    return -1;
}

CQKVCalendarEvent* CQKVCalendarRecurrencePattern::FindException(COleDateTime dtStartOrig, COleDateTime dtEndOrig) const
{
    int nIndex = FindExceptionIndex(dtStartOrig, dtEndOrig);
    // The pointer is borrowed from the list and is good only as long as the exception stays
    // stored; a caller that keeps it longer needs a reference of its own.
    return nIndex < 0 ? NULL : m_pExceptions->GetAt(nIndex, FALSE);
}

BOOL CQKVCalendarRecurrencePattern::SetException(CQKVCalendarEvent* pException, CQKVCalendarEvent* pMasterEvent)
{
    if (!pException)
        return FALSE;

    CQKVCalendarEvent* pStored = m_pExceptions->FindByID(pException->GetEventID());
    // The id is tried first, so an event already stored under it is updated even if its original
    // times differ. The times are the second try, which keeps one occurrence from getting two
    // exceptions when the new one comes with another id.
    if (!pStored)
        pStored = FindException(pException->GetRExceptionStartTimeOrig(), pException->GetRExceptionEndTimeOrig());

    BOOL bResult = FALSE;
    if (pStored)
    {
        // The stored event may have been found by its times while it had another id, so it takes
        // over the incoming one.
        pStored->SetEventID(pException->GetEventID());
        bResult = pStored->CopyFrom(pException);
    }
    else
    {
        CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrClone = pException->CloneEvent();
        pStored = ptrClone.GetInterface();
        if (!pStored)
            return FALSE;
        // The list takes its own reference here. ptrClone gives up its reference at the end of
        // this block, and pStored is still used after it.
        m_pExceptions->Add(pStored, TRUE);
        bResult = TRUE;
    }
    // The copied event may name another pattern, for example when CopyFrom fills this one from its
    // source, so the id is set whichever way it was stored.
    pStored->SetRecurrencePatternID(m_dwPatternID);

    // Widens the range only. A master that is not passed keeps its old range, and the caller has
    // to see to it.
    if (pMasterEvent)
        pMasterEvent->UpdateStartEndFromExceptions();
    return bResult;
}

BOOL CQKVCalendarRecurrencePattern::TakeException(CQKVCalendarEvent* pException)
{
    // If one condition fails, SetException does the work and stores a copy. The NULL test has to
    // come first, since the later ones read the event. The two searches at the end make sure that
    // neither the id nor the original times are stored already, because Add below does not replace
    // anything.
    if (!pException || typeid(*this) != typeid(CQKVCalendarRecurrencePattern) ||
        typeid(*pException) != typeid(CQKVCalendarEvent) || !pException->GetDataProvider() ||
        pException->GetEventID() == 0 || pException->GetRecurrenceState() != qkvCalendarRecurrenceException ||
        (pException->HasCustomProperties() && pException->GetCustomProperties()->GetCount() > 1) ||
        m_pExceptions->FindByID(pException->GetEventID()) ||
        FindException(pException->GetRExceptionStartTimeOrig(), pException->GetRExceptionEndTimeOrig()))
        return SetException(pException);
    // From here on the caller and the pattern share one object, so a change the caller makes to
    // the event changes the stored exception.
    m_pExceptions->Add(pException, TRUE);
    pException->SetRecurrencePatternID(m_dwPatternID);
    return TRUE;
}

BOOL CQKVCalendarRecurrencePattern::RemoveException(CQKVCalendarEvent* pEvent, CQKVCalendarEvent* pMasterEvent)
{
    if (!pEvent)
        return FALSE;

    COleDateTime dtStart, dtEnd;
    // An occurrence still has the times the rule gave it, so its present times are the key. An
    // exception may have been moved, so its original times are. An event in any other state, such
    // as the master, stands for no single occurrence and is refused.
    switch (pEvent->GetRecurrenceState())
    {
    case qkvCalendarRecurrenceOccurrence:
        dtStart = pEvent->GetStartTime();
        dtEnd = pEvent->GetEndTime();
        break;
    case qkvCalendarRecurrenceException:
        dtStart = pEvent->GetRExceptionStartTimeOrig();
        dtEnd = pEvent->GetRExceptionEndTimeOrig();
        break;
    default:
        return FALSE;
    }

    int nIndex = FindExceptionIndex(dtStart, dtEnd);
    if (nIndex < 0)
        return FALSE;
    // pEvent may be the stored event itself, whose reference goes with the list entry, so it is
    // not read after this point.
    m_pExceptions->RemoveAt(nIndex);

    // The exception may have widened the master's range; derive it again so that it can shrink too.
    if (pMasterEvent)
        pMasterEvent->UpdateStartEndFromPattern();
    return TRUE;
}

void CQKVCalendarRecurrencePattern::RemoveAllExceptions()
{
    m_pExceptions->RemoveAll();
    m_arOccReminders.RemoveAll();
}

CQKVSmartPtrInternalT<CQKVCalendarEvents> CQKVCalendarRecurrencePattern::GetExceptions()
{
    CQKVSmartPtrInternalT<CQKVCalendarEvents> ptrList(new CQKVCalendarEvents());
    for (int i = 0; i < m_pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = m_pExceptions->GetAt(i, FALSE);
        if (!pException)
            continue;
        // Empty slots and events that cannot be cloned are left out, so the result may be shorter
        // than the stored list and its indexes need not match those of FindExceptionIndex.
        CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrClone = pException->CloneEvent();
        if (ptrClone.GetInterface())
            ptrList.GetInterface()->Add(ptrClone.GetInterface(), TRUE);
    }
    return ptrList;
}

// --- copies ---------------------------------------------------------------------------------------

BOOL CQKVCalendarRecurrencePattern::CopyFrom(CQKVCalendarRecurrencePattern* pSource)
{
    // Copying a pattern onto itself has to stop here: RemoveAllExceptions below would empty the
    // very list that is then read.
    if (pSource == this)
        return TRUE;
    if (!pSource)
        return FALSE;

    m_dtStartTime = pSource->m_dtStartTime;
    m_nDurationMinutes = pSource->m_nDurationMinutes;
    m_Options = pSource->m_Options;
    SetPatternStartDate(pSource->m_dtPatternStartDate);
    SetPatternEnd(pSource->m_PatternEnd);

    // Has to run before the reminders are copied further down, because it clears them together
    // with the exceptions.
    RemoveAllExceptions();
    // SetException stores copies: the source's own exceptions are copied straight, where GetExceptions
    // (unless a derived pattern answers it otherwise) would only copy each once more first.
    CQKVSmartPtrInternalT<CQKVCalendarEvents> ptrExceptions;
    CQKVCalendarEvents* pExceptions = pSource->m_pExceptions;
    if (typeid(*pSource) != typeid(CQKVCalendarRecurrencePattern))
    {
        // ptrExceptions keeps the list alive while the loop reads it through the plain pointer.
        ptrExceptions = pSource->GetExceptions();
        pExceptions = ptrExceptions.GetInterface();
    }
    for (int i = 0; pExceptions && i < pExceptions->GetCount(); i++)
    {
        // The stored copies get this pattern's id instead of the source's. No master is passed, so
        // no event's range changes during the copy.
        if (CQKVCalendarEvent* pException = pExceptions->GetAt(i, FALSE))
            SetException(pException, NULL);
    }

    pSource->m_pCustomProperties->CopyTo(m_pCustomProperties);
    m_arOccReminders.Copy(pSource->m_arOccReminders);
    // The rule is the source's now: what was worked out from it holds here too (and is checked
    // against the rule on use).
    m_firstAndLast = pSource->m_firstAndLast;
    return TRUE;
}

bool CQKVCalendarRecurrencePattern::CRule::operator==(const CRule& other) const
{
    // Must cover every field of CRule. A field left out here or in GetRule would let kept dates
    // pass as current after the rule had changed. Dates are compared exactly, by number and by
    // status, since an invalid date may hold the same number as a valid one.
    return options.m_nRecurrenceType == other.options.m_nRecurrenceType && options.m_nData1 == other.options.m_nData1 &&
           options.m_nData2 == other.options.m_nData2 && options.m_nData3 == other.options.m_nData3 &&
           dtStart == other.dtStart && nStartStatus == other.nStartStatus && nUseEnd == other.nUseEnd &&
           dtEnd == other.dtEnd && nEndStatus == other.nEndStatus && nEndAfter == other.nEndAfter;
}

CQKVCalendarRecurrencePattern::CRule CQKVCalendarRecurrencePattern::GetRule() const
{
    // The start time and the duration are not part of the snapshot: kept values are days, so
    // changing the time of day does not discard them.
    CRule rule;
    rule.options = m_Options;
    rule.dtStart = (DATE)m_dtPatternStartDate;
    rule.nStartStatus = (int)m_dtPatternStartDate.GetStatus();
    rule.nUseEnd = m_PatternEnd.m_nUseEnd;
    rule.dtEnd = (DATE)m_PatternEnd.m_dtPatternEndDate;
    rule.nEndStatus = (int)m_PatternEnd.m_dtPatternEndDate.GetStatus();
    rule.nEndAfter = m_PatternEnd.m_nEndAfterOccurrences;
    return rule;
}

BOOL CQKVCalendarRecurrencePattern::FindKeptFirstAndLastDates(const COleDateTime& dtFrom, const COleDateTime& dtTo,
                                                              BOOL& rbFound, COleDateTime& rdtFirst,
                                                              COleDateTime& rdtLast) const
{
    const CFirstAndLast& kept = m_firstAndLast;
    // The period has to be the same, not merely contained: dates kept for 1 January to 31 December
    // do not answer for 1 January to 30 June. On FALSE the output values are left untouched.
    if (!kept.bValid || typeid(*this) != typeid(CQKVCalendarRecurrencePattern) || kept.dtFrom != (DATE)dtFrom ||
        kept.nFromStatus != (int)dtFrom.GetStatus() || kept.dtTo != (DATE)dtTo ||
        kept.nToStatus != (int)dtTo.GetStatus() || !(kept.rule == GetRule()))
        return FALSE;
    // A return of TRUE with rbFound FALSE is an answer too: the period is known to hold no
    // occurrence, and the two dates are then not set.
    rbFound = kept.bFound;
    if (kept.bFound)
    {
        rdtFirst = kept.dtFirst;
        rdtLast = kept.dtLast;
    }
    return TRUE;
}

void CQKVCalendarRecurrencePattern::KeepFirstAndLastDates(const COleDateTime& dtFrom, const COleDateTime& dtTo,
                                                          BOOL bFound, const COleDateTime& dtFirst,
                                                          const COleDateTime& dtLast)
{
    // There is room for one period only, so each call replaces what was kept before. For a derived
    // pattern the entry is filled in but marked not valid, and FindKeptFirstAndLastDates passes
    // over it.
    CFirstAndLast& kept = m_firstAndLast;
    kept.bValid = typeid(*this) == typeid(CQKVCalendarRecurrencePattern);
    kept.rule = GetRule();
    kept.dtFrom = (DATE)dtFrom;
    kept.nFromStatus = (int)dtFrom.GetStatus();
    kept.dtTo = (DATE)dtTo;
    kept.nToStatus = (int)dtTo.GetStatus();
    kept.bFound = bFound;
    kept.dtFirst = dtFirst;
    kept.dtLast = dtLast;
}

CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> CQKVCalendarRecurrencePattern::ClonePattern()
{
    if (!m_pDataProvider)
        return CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern>();

    CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> ptrNew = m_pDataProvider->CreateNewRecurrencePattern(0);
    CQKVCalendarRecurrencePattern* pNew = ptrNew.GetInterface();
    if (!pNew)
        return ptrNew;
    // CopyFrom leaves the ids alone, so they are set here, and before it, so that the exceptions
    // it stores get the right pattern id at once.
    pNew->SetPatternID(m_dwPatternID);
    pNew->SetMasterEventID(m_dwMasterEventID);
    if (!pNew->CopyFrom(this))
        return CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern>();
    return ptrNew;
}

// --- occurrence reminders -------------------------------------------------------------------------

void CQKVCalendarRecurrencePattern::SetOccurrenceReminder(CQKVCalendarEvent* pOcc, int nbIsReminder,
                                                          DATE dtNextReminderTime_Snoozed)
{
    if (!pOcc)
        return;

    // An entry is found by the occurrence and is made from its start and end when there is none
    // yet, so the steps below can treat a new entry and an old one alike.
    int nIndex = m_arOccReminders.FindByEvent(pOcc);
    if (nIndex < 0)
        nIndex = (int)m_arOccReminders.Add(
            CQKVCalendarReminderForOccurrence((DATE)pOcc->GetStartTime(), (DATE)pOcc->GetEndTime()));

    CQKVCalendarReminderForOccurrence& rEntry = m_arOccReminders[nIndex];
    if (nbIsReminder != QKV_CALENDAR_OCCREMINDER_KEEP)
        rEntry.m_nbIsReminder = nbIsReminder;
    if (dtNextReminderTime_Snoozed != QKV_CALENDAR_OCCREMINDER_TIME_KEEP)
        rEntry.m_dtNextReminderTime_Snoozed = dtNextReminderTime_Snoozed;

    // rEntry refers into the array and would not survive a change to it, so the work goes on with
    // a copy. The entry is applied before the test for emptiness so that a reset also reaches
    // pOcc; an entry with nothing left in it is then dropped.
    CQKVCalendarReminderForOccurrence entry = rEntry;
    ApplyEntry(pOcc, entry, this);
    if (entry.IsEmpty())
        m_arOccReminders.RemoveAt(nIndex);
}

// --- persistence ----------------------------------------------------------------------------------

void CQKVCalendarRecurrencePattern::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;

    long nVersion = 1;
    QKVExchangeLong(pPX, _T("Version"), nVersion, 1);
    // The quoted names are the keys of the stored values and serve both loading and storing, so
    // renaming one cuts off data that was stored before.
    QKVExchangeLong(pPX, _T("PatternID"), m_dwPatternID, 0);
    QKVExchangeDateTime(pPX, _T("StartTime"), m_dtStartTime);
    QKVExchangeLong(pPX, _T("DurationMinutes"), m_nDurationMinutes, 0);
    QKVExchangeLong(pPX, _T("RecurrenceType"), m_Options.m_nRecurrenceType, 0);
    QKVExchangeLong(pPX, _T("RecurrenceOpt_Data1"), m_Options.m_nData1, 0);
    QKVExchangeLong(pPX, _T("RecurrenceOpt_Data2"), m_Options.m_nData2, 0);
    QKVExchangeLong(pPX, _T("RecurrenceOpt_Data3"), m_Options.m_nData3, 0);
    QKVExchangeDateTime(pPX, _T("PatternStartDate"), m_dtPatternStartDate);
    // Has to be exchanged before the end date and the count: when loading, the value read here
    // decides which of the two is read next. The other one keeps the value it had.
    QKVExchangeLong(pPX, _T("UseEndMethod"), m_PatternEnd.m_nUseEnd, qkvCalendarPatternNoEndDate);
    if (m_PatternEnd.m_nUseEnd == qkvCalendarPatternEndDate)
        QKVExchangeDateTime(pPX, _T("PatternEndDate"), m_PatternEnd.m_dtPatternEndDate);
    else if (m_PatternEnd.m_nUseEnd == qkvCalendarPatternEndAfterOccurrences)
        QKVExchangeLong(pPX, _T("EndAfterOccurrences"), m_PatternEnd.m_nEndAfterOccurrences, 1);
    QKVExchangeLong(pPX, _T("MasterEventID"), m_dwMasterEventID, 0);

    // The occurrence reminders travel inside the custom properties, which the program never sees
    // with them: they are taken out again at once.
    if (pPX->IsStoring())
        m_arOccReminders.SaveToCustomProperties(m_pCustomProperties, this);
    m_pCustomProperties->DoPropExchange(pPX);
    // The order depends on the direction. Storing puts the reminders into the properties before
    // these are written; loading can take them out only after the properties have been read.
    if (pPX->IsLoading())
        m_arOccReminders.LoadFromCustomProperties(m_pCustomProperties);
    // Runs in both directions, so the custom properties are left without the reminder entries
    // after a save as well as after a load.
    RemoveOccurrenceReminderProperties(m_pCustomProperties);
}
