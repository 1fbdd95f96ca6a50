// The calendar event.
#include "calendar/model/QKVCalendarEvent.h"

#include <framework/Collections.h>

#include <framework/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <typeinfo>

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarReminderForOccurrence.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVPropExchange.h"

namespace
{
// Smart pointer to a pattern that holds a counted reference, so a pattern received from the
// provider or from a clone lives until the holder goes out of scope.
typedef CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> CPatternPtr;

// TRUE when the series ends by a date, or after fewer occurrences than are worth listing: only then
// is its last occurrence looked up.
BOOL HasCountableEnd(CQKVCalendarRecurrencePattern* pPattern)
{
    // The count must be strictly below the limit. A series at or above it, like one without an
    // end, is given the far-future end in UpdateStartEndFromPattern instead of having its dates
    // listed.
    int nEnd = pPattern->GetUseEndMethod();
    return nEnd == qkvCalendarPatternEndDate ||
           (nEnd == qkvCalendarPatternEndAfterOccurrences &&
            pPattern->GetEndAfterOccurrences() < QKV_CALENDAR_MAX_EXPANDED_OCCURRENCES);
}

// A date with null or invalid status still holds some number, so the status is tested before a
// date is compared or turned into a day number.
BOOL IsValidDate(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

// The first and the last occurrence date of a series from dtFrom to dtTo; FALSE when it has none.
// A series ending by a date is searched from both ends, a window of days at a time: listing every
// date of a daily series that runs for centuries would take minutes.
BOOL FindFirstAndLastDates(CQKVCalendarRecurrencePattern* pPattern, COleDateTime dtFrom, COleDateTime dtTo,
                           COleDateTime& rdtFirst, COleDateTime& rdtLast)
{
    // Both searches rely on the pattern returning its dates in ascending order: the first entry is
    // taken as the earliest, the last one as the latest.
    CQKVCalendarDatesArray arDates;
    if (pPattern->GetUseEndMethod() != qkvCalendarPatternEndDate)
    {
        // The whole list is fetched at once here. That stays affordable because the caller has
        // already passed HasCountableEnd, which bounds the number of occurrences.
        pPattern->GetOccurrencesDates(arDates, dtFrom, dtTo);
        if (arDates.GetSize() == 0)
            return FALSE;
        rdtFirst = arDates[0];
        rdtLast = arDates[arDates.GetSize() - 1];
        return TRUE;
    }

    COleDateTime dtEnd = pPattern->GetPatternEndDate();
    if (!IsValidDate(dtEnd) || !IsValidDate(dtFrom))
        return FALSE;
    // Days are counted as whole numbers from here on, so a window can be given by its first and
    // last day and neighbouring windows neither overlap nor leave a gap.
    double dFirstDay = (DATE)CQKVCalendarUtils::ResetTime(dtFrom);
    // The search ends at the earlier of the pattern's end date and dtTo. When that lies before the
    // first day the loop below does not run at all and the result is FALSE.
    double dLastDay = (DATE)CQKVCalendarUtils::ResetTime(dtEnd < dtTo ? dtEnd : dtTo);
    // Windows double up to this many days, about eleven years, which bounds the list any single
    // call can return while long empty stretches are still crossed quickly.
    const double dMaxWindow = 4096;
    BOOL bFound = FALSE;
    // The step adds the old width before doubling it, so windows adjoin. From day 1000 they are
    // 1000 to 1063, then 1064 to 1191, then 1192 to 1447, with the last one cut at dLastDay. The
    // search stops at the first window that holds a date.
    for (double dLo = dFirstDay, dWindow = 64; dLo <= dLastDay && !bFound; dLo += dWindow, dWindow = std::min(dWindow * 2, dMaxWindow))
    {
        arDates.RemoveAll();
        pPattern->GetOccurrencesDates(arDates, COleDateTime(dLo), COleDateTime(std::min(dLo + dWindow - 1, dLastDay)));
        if (arDates.GetSize() > 0)
        {
            rdtFirst = arDates[0];
            bFound = TRUE;
        }
    }
    if (!bFound)
        return FALSE;
    // The backward search need not go below the first occurrence, which is known by now.
    dFirstDay = (DATE)CQKVCalendarUtils::ResetTime(rdtFirst);
    // The same doubling, run downwards: from day 5000 the windows are 4937 to 5000, then 4809 to
    // 4936. The first window with a date holds the last occurrence, at the end of its list.
    for (double dHi = dLastDay, dWindow = 64; dHi >= dFirstDay; dHi -= dWindow, dWindow = std::min(dWindow * 2, dMaxWindow))
    {
        arDates.RemoveAll();
        pPattern->GetOccurrencesDates(arDates, COleDateTime(std::max(dHi - dWindow + 1, dFirstDay)), COleDateTime(dHi));
        if (arDates.GetSize() > 0)
        {
            rdtLast = arDates[arDates.GetSize() - 1];
            return TRUE;
        }
    }
    // When the backward search turns up nothing, the one date known to exist serves as both ends,
    // so the caller still gets a complete pair.
    rdtLast = rdtFirst;
    return TRUE;
}

// An id set through the exchange, made only when it has, or reads, any ids.
template <class TIDs>
void ExchangeIDs(CQKVPropExchange* pPX, CQKVCalendarEventPart<TIDs>& rIDs)
{
    // A set that exists is exchanged in place, so pointers to it that callers hold stay good.
    if (TIDs* pIDs = rIDs.Peek())
    {
        pIDs->DoPropExchange(pPX);
        return;
    }
    // The exchange runs on a temporary list even when there is no set. The record then has the
    // same fields either way, and on loading they are consumed whether or not they hold ids.
    TIDs ids;
    ids.DoPropExchange(pPX);
    if (ids.GetCount() > 0)
        rIDs->Copy(ids);
}
} // namespace

// ------------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CQKVCalendarEvent, CCmdTarget)

template <class TPart>
CQKVCalendarEventPart<TPart>::~CQKVCalendarEventPart()
{
    // The part gives up its own reference rather than deleting the object, so a set that someone
    // else still holds a reference to outlives the event.
    if (m_p)
        m_p->InternalRelease();
}

// Makes the object on first use, even through a const event. Code that only wants to look should
// call Peek, which gives NULL for a set not made yet and so spares the memory for the many events
// without one.
template <class TPart>
TPart* CQKVCalendarEventPart<TPart>::Get() const
{
    if (!m_p)
        m_p = new TPart();
    return m_p;
}

// The destructor and Get are defined in this source file only, so other files link against these
// instantiations. A new kind of part needs its own line here.
template class CQKVCalendarEventPart<CQKVCalendarCustomProperties>;
template class CQKVCalendarEventPart<CQKVCalendarIconIDs>;
template class CQKVCalendarEventPart<CQKVCalendarEventCategoryIDs>;

// Events are allocated from a recycling store, and derived classes inherit this pair of operators.
// The size may therefore be larger than that of this class, and must be handed on as received.
void* CQKVCalendarEvent::operator new(size_t nSize)
{
    return CRecycled::Allocate(nSize);
}

// The virtual destructor makes the size passed here that of the object really created, so the
// block goes back under the size it was allocated with.
void CQKVCalendarEvent::operator delete(void* p, size_t nSize)
{
    CRecycled::Free(p, nSize);
}

// The provider may be NULL; the event then works as plain data but cannot be cloned, cleared or
// made recurring. The defaults of 15 reminder minutes and importance 1 are repeated in
// DoPropExchange for absent fields, so change both places together.
CQKVCalendarEvent::CQKVCalendarEvent(CQKVCalendarData* pDataProvider)
    : m_pDataProvider(pDataProvider), m_bMeeting(FALSE), m_bPrivate(FALSE), m_dwEventID(0), m_nLabelID(0),
      m_uScheduleID(0), m_bAllDayEvent(FALSE), m_dtStartTime(0.0), m_dtEndTime(0.0), m_bReminder(FALSE),
      m_nReminderMinutesBeforeStart(15), m_nBusyStatus(0), m_nImportance(1), m_nRecurrenceState(0),
      m_dtCreationTime(0.0), m_dtLastModificationTime(0.0), m_pRPattern(NULL), m_dwRecurrencePatternID(0),
      m_bRExceptionDeleted(FALSE), m_dtRException_StartTimeOrig(0.0), m_dtRException_EndTimeOrig(0.0),
      m_dwPrevPatternID(0)
{
    // Counts this event with its provider. The destructor gives the count back under the same
    // condition, and m_pDataProvider must not change in between.
    if (m_pDataProvider)
        m_pDataProvider->AddEventReference();

    // A copy in the making takes its times from its original right away.
    if (!m_pDataProvider || !m_pDataProvider->IsCreatingEventCopy())
    {
        // One clock reading serves both fields, so a new event has exactly equal creation and
        // modification times.
        m_dtCreationTime = CQKVCalendarUtils::GetCurrentDateTime();
        m_dtLastModificationTime = m_dtCreationTime;
    }
}

CQKVCalendarEvent::~CQKVCalendarEvent()
{
    // The provider is released last: the shared copy and the pattern are let go while this event
    // still counts as one of the provider's.
    SetSharedCopy(NULL);
    ReleaseTexts(m_pTexts);
    if (m_pRPattern)
    {
        // The member is cleared before the release, so any code the release runs finds no pattern
        // here instead of one that is going away.
        CQKVCalendarRecurrencePattern* pPattern = m_pRPattern;
        m_pRPattern = NULL;
        pPattern->InternalRelease();
    }
    if (m_pDataProvider)
        m_pDataProvider->ReleaseEventReference();
}

// Keeps one counted reference to pCopy; NULL drops the present one.
void CQKVCalendarEvent::SetSharedCopy(CQKVCalendarEvent* pCopy)
{
    if (pCopy == m_pSharedCopy)
        return;
    // The new copy is referenced first and stored before the old one is released, because that
    // release may destroy an event and run further code that should already see the new pointer.
    if (pCopy)
        pCopy->InternalAddRef();
    CQKVCalendarEvent* pOld = m_pSharedCopy;
    m_pSharedCopy = pCopy;
    if (pOld)
        pOld->InternalRelease();
}

// ------------------------------------------------------------------------------------------------
// Texts

LPCWSTR CQKVCalendarEvent::CTexts::GetText(int nField) const
{
    // The characters follow the header in the same memory block, field after field, each with a
    // terminating zero. With lengths 5, 0 and 3, field 2 starts at character 5 + 1 + 0 + 1 = 7.
    // There are no stored offsets, so a length must always match its text.
    LPCWSTR psz = reinterpret_cast<LPCWSTR>(this + 1);
    for (int i = 0; i < nField; i++)
        psz += anLength[i] + 1;
    return psz;
}

CString CQKVCalendarEvent::GetTextString(int nField) const
{
    // Built from the stored length rather than up to the first zero, so a text loaded with
    // embedded zeros comes back whole.
    int nLength = GetTextLength(nField);
    return nLength > 0 ? CString(GetText(nField), nLength) : CString();
}

// Drops one reference to a block and frees it with the last one; NULL is allowed. The count is
// interlocked because several events can share one block. The block comes from malloc, hence free.
void CQKVCalendarEvent::ReleaseTexts(CTexts* pTexts)
{
    if (pTexts && InterlockedDecrement(&pTexts->nRefs) == 0)
        free(pTexts);
}

// Takes the source's texts without copying a character. This works because a block is never
// written after it is built: SetTexts always makes a new one, so a later change to either event
// leaves the other's texts alone.
void CQKVCalendarEvent::ShareTexts(const CQKVCalendarEvent* pSource)
{
    CTexts* pTexts = pSource->m_pTexts;
    if (pTexts == m_pTexts)
        return;
    // The new block is referenced before the old one is dropped. A source without texts has a NULL
    // block, which leaves this event without one too.
    if (pTexts)
        InterlockedIncrement(&pTexts->nRefs);
    ReleaseTexts(m_pTexts);
    m_pTexts = pTexts;
}

// Replaces several texts in one step. A NULL entry keeps the present text, while an empty string
// clears it. anLengths, when given, holds the lengths of the entries that are not NULL; without it
// they are measured up to their first zero.
void CQKVCalendarEvent::SetTexts(const LPCWSTR apszTexts[textFieldCount], const int anLengths[textFieldCount])
{
    LPCWSTR apsz[textFieldCount];
    int anLength[textFieldCount];
    size_t nChars = 0;
    BOOL bAnyText = FALSE;
    for (int i = 0; i < textFieldCount; i++)
    {
        apsz[i] = apszTexts[i] ? apszTexts[i] : GetText(i);
        // A kept field uses its stored length, not wcslen, so zeros inside it survive a change to
        // another field.
        size_t nLength = apszTexts[i] ? (anLengths ? (size_t)anLengths[i] : wcslen(apsz[i])) : GetTextLength(i);
        // Four texts at this limit come to about 2^30 characters, or 2^31 bytes, so the size
        // computed for malloc still fits a 32-bit size_t. A negative length becomes a huge value
        // in the cast and is refused here as well.
        if (nLength > (size_t)INT_MAX / 8)
            AfxThrowMemoryException();
        anLength[i] = (int)nLength;
        nChars += nLength + 1;
        bAnyText = bAnyText || nLength > 0;
    }
    // When all four texts are empty no block is made, and the NULL pointer alone stands for that.
    CTexts* pNew = NULL;
    if (bAnyText)
    {
        // Made whole before the old block goes: a new text may be read from it.
        pNew = static_cast<CTexts*>(malloc(sizeof(CTexts) + nChars * sizeof(WCHAR)));
        // Thrown before anything in the event has changed, so it keeps its old texts.
        if (!pNew)
            AfxThrowMemoryException();
        // The single reference is this event's own; ShareTexts adds one for each further event.
        pNew->nRefs = 1;
        LPWSTR pszTo = reinterpret_cast<LPWSTR>(pNew + 1);
        for (int i = 0; i < textFieldCount; i++)
        {
            pNew->anLength[i] = anLength[i];
            // Copied by length, with the terminating zero written separately, since a text given
            // with a length need not end in a zero.
            memcpy(pszTo, apsz[i], anLength[i] * sizeof(WCHAR));
            pszTo[anLength[i]] = 0;
            pszTo += anLength[i] + 1;
        }
    }
    // Only this event's hold on the old block ends here. Events that share it go on reading it.
    ReleaseTexts(m_pTexts);
    m_pTexts = pNew;
}

void CQKVCalendarEvent::SetText(int nField, LPCTSTR pszText)
{
    LPCWSTR apszTexts[textFieldCount] = {NULL, NULL, NULL, NULL};
    // A NULL from the caller means an empty text here, whereas in SetTexts it would mean "keep".
    // The other three entries stay NULL, so those fields carry over.
    apszTexts[nField] = pszText ? pszText : L"";
    SetTexts(apszTexts, NULL);
}

BOOL CQKVCalendarEvent::HasCustomProperties() const
{
    // Peek is used so that asking does not create the set. The count includes run-only values, so
    // an event with nothing but those still has custom properties.
    CQKVCalendarCustomProperties* pProperties = m_pCustomProperties.Peek();
    return pProperties && pProperties->GetCount() > 0;
}

UINT CQKVCalendarEvent::GetEventID() const
{
    return m_dwEventID;
}

void CQKVCalendarEvent::SetEventID(UINT dwEventID)
{
    // A master's pattern records the id of its master, so both must change together.
    m_dwEventID = dwEventID;
    if (m_nRecurrenceState == qkvCalendarRecurrenceMaster && m_pRPattern)
        m_pRPattern->SetMasterEventID(dwEventID);
}

UINT CQKVCalendarEvent::GetScheduleID() const
{
    return m_uScheduleID;
}

void CQKVCalendarEvent::SetScheduleID(UINT uScheduleID)
{
    m_uScheduleID = uScheduleID;
}

CString CQKVCalendarEvent::GetSubject() const
{
    return GetTextString(textSubject);
}

void CQKVCalendarEvent::SetSubject(LPCTSTR pcszSubject)
{
    SetText(textSubject, pcszSubject);
}

CString CQKVCalendarEvent::GetLocation() const
{
    return GetTextString(textLocation);
}

void CQKVCalendarEvent::SetLocation(LPCTSTR pcszLocation)
{
    SetText(textLocation, pcszLocation);
}

void CQKVCalendarEvent::SetTextFields(LPCTSTR pszSubject, LPCTSTR pszLocation, LPCTSTR pszBody, LPCTSTR pszSoundFile)
{
    // A derived event goes through the virtual setters so its overrides see each change. An exact
    // CQKVCalendarEvent builds one new block instead of up to four.
    if (typeid(*this) != typeid(CQKVCalendarEvent))
    {
        if (pszSubject)
            SetSubject(pszSubject);
        if (pszLocation)
            SetLocation(pszLocation);
        if (pszBody)
            SetBody(pszBody);
        if (pszSoundFile)
            SetReminderSoundFile(pszSoundFile);
        return;
    }
    const LPCWSTR apszTexts[textFieldCount] = {pszSubject, pszLocation, pszBody, pszSoundFile};
    SetTexts(apszTexts, NULL);
}

CQKVCalendarEventLabel* CQKVCalendarEvent::GetLabel() const
{
    // The event stores only the label's id, and the label is looked up at each call, so changes to
    // the provider's list show at once. The result is NULL without a provider or a label list.
    if (!m_pDataProvider)
        return NULL;
    CQKVCalendarEventLabels* pLabels = m_pDataProvider->GetLabelList();
    return pLabels ? pLabels->Find(m_nLabelID) : NULL;
}

int CQKVCalendarEvent::GetLabelID() const
{
    return m_nLabelID;
}

void CQKVCalendarEvent::SetLabelID(int nLabelID)
{
    m_nLabelID = nLabelID;
}

BOOL CQKVCalendarEvent::IsAllDayEvent() const
{
    return m_bAllDayEvent;
}

void CQKVCalendarEvent::SetAllDayEvent(BOOL bAllDay)
{
    m_bAllDayEvent = bAllDay;
}

COleDateTime CQKVCalendarEvent::GetStartTime() const
{
    return m_dtStartTime;
}

void CQKVCalendarEvent::SetStartTime(COleDateTime dtStart)
{
    // A master's times come from its pattern and an occurrence's from the series, so both ignore
    // the setter silently. Code that builds an occurrence must set its times before its state, as
    // CloneForOccurrence does.
    if (m_nRecurrenceState == qkvCalendarRecurrenceMaster || m_nRecurrenceState == qkvCalendarRecurrenceOccurrence)
        return;
    m_dtStartTime = dtStart;
    // Keeps start from passing end by pulling the end along; the duration is not preserved. With
    // 10:00 to 11:00, a start of 12:00 gives 12:00 to 12:00. Times that count as equal are made
    // the very same number. Nothing is adjusted while either date is invalid.
    if (IsValidDate(m_dtStartTime) && IsValidDate(m_dtEndTime) &&
        (m_dtStartTime > m_dtEndTime || CQKVCalendarUtils::IsEqualDateTime(m_dtStartTime, m_dtEndTime)))
    {
        m_dtEndTime = m_dtStartTime;
    }
}

COleDateTime CQKVCalendarEvent::GetEndTime() const
{
    return m_dtEndTime;
}

void CQKVCalendarEvent::SetEndTime(COleDateTime dtEnd)
{
    if (m_nRecurrenceState == qkvCalendarRecurrenceMaster || m_nRecurrenceState == qkvCalendarRecurrenceOccurrence)
        return;
    m_dtEndTime = dtEnd;
    // The mirror of the rule in SetStartTime: with 10:00 to 11:00, an end of 9:00 gives 9:00 to
    // 9:00.
    if (IsValidDate(m_dtStartTime) && IsValidDate(m_dtEndTime) &&
        (m_dtEndTime < m_dtStartTime || CQKVCalendarUtils::IsEqualDateTime(m_dtStartTime, m_dtEndTime)))
    {
        m_dtStartTime = m_dtEndTime;
    }
}

int CQKVCalendarEvent::GetDurationMinutes() const
{
    COleDateTimeSpan spDuration;
    if (m_bAllDayEvent)
    {
        // The end day of an all-day event belongs to it, so the span runs to its last second. An
        // event from the 5th to the 6th measures one day, 23:59:59.
        COleDateTime dtLastSecond = CQKVCalendarUtils::ResetTime(m_dtEndTime) + COleDateTimeSpan(0, 23, 59, 59);
        spDuration = dtLastSecond - CQKVCalendarUtils::ResetTime(m_dtStartTime);
    }
    else
    {
        spDuration = m_dtEndTime - m_dtStartTime;
    }
    return CQKVCalendarUtils::GetSpanTotalMinutes(spDuration);
}

COleDateTimeSpan CQKVCalendarEvent::GetDuration() const
{
    // Unlike GetDurationMinutes, this is the plain difference of the two days: zero for a one-day
    // all-day event, one day for the 5th to the 6th.
    if (m_bAllDayEvent)
        return CQKVCalendarUtils::ResetTime(m_dtEndTime) - CQKVCalendarUtils::ResetTime(m_dtStartTime);
    return m_dtEndTime - m_dtStartTime;
}

void CQKVCalendarEvent::SetDuration(COleDateTimeSpan spDuration, BOOL bKeepStart)
{
    // Both branches go through the setters, so the call does nothing on a master or an occurrence,
    // and the ordering rule applies.
    if (bKeepStart)
        SetEndTime(m_dtStartTime + spDuration);
    else
        SetStartTime(m_dtEndTime - spDuration);
}

void CQKVCalendarEvent::MoveEvent(COleDateTime dtNewStart)
{
    // The duration is taken first because SetStartTime may drag the end along. Moving 10:00 to
    // 11:00 to 14:00 gives 14:00 to 14:00 after the first setter, and the second one restores the
    // hour: 14:00 to 15:00.
    COleDateTimeSpan spDuration = m_dtEndTime - m_dtStartTime;
    SetStartTime(dtNewStart);
    SetEndTime(dtNewStart + spDuration);
}

int CQKVCalendarEvent::GetEventPeriodDays() const
{
    COleDateTime dtFirstDay = CQKVCalendarUtils::ResetTime(m_dtStartTime);
    COleDateTime dtLastDay = CQKVCalendarUtils::GetEventLastDay(m_dtStartTime, m_dtEndTime);
    // Counts calendar days touched, not elapsed time: first day the 5th and last day the 7th give
    // 2 + 1 = 3, and an event within one day gives 1.
    return CQKVCalendarUtils::GetSpanTotalDays(dtLastDay - dtFirstDay) + 1;
}

BOOL CQKVCalendarEvent::IsReminder() const
{
    return m_bReminder;
}

void CQKVCalendarEvent::SetReminder(BOOL bReminder)
{
    m_bReminder = bReminder;
}

BOOL CQKVCalendarEvent::HasReminderSoundFile() const
{
    return GetTextLength(textSoundFile) > 0;
}

int CQKVCalendarEvent::GetReminderMinutesBeforeStart() const
{
    return m_nReminderMinutesBeforeStart;
}

void CQKVCalendarEvent::SetReminderMinutesBeforeStart(int nMinutes)
{
    m_nReminderMinutesBeforeStart = nMinutes;
}

CString CQKVCalendarEvent::GetReminderSoundFile() const
{
    return GetTextString(textSoundFile);
}

void CQKVCalendarEvent::SetReminderSoundFile(LPCTSTR pcszSoundFile)
{
    SetText(textSoundFile, pcszSoundFile);
}

CString CQKVCalendarEvent::GetBody() const
{
    return GetTextString(textBody);
}

void CQKVCalendarEvent::SetBody(LPCTSTR pcszBody)
{
    SetText(textBody, pcszBody);
}

int CQKVCalendarEvent::GetBusyStatus() const
{
    return m_nBusyStatus;
}

void CQKVCalendarEvent::SetBusyStatus(int nBusyStatus)
{
    m_nBusyStatus = nBusyStatus;
}

int CQKVCalendarEvent::GetImportance() const
{
    return m_nImportance;
}

void CQKVCalendarEvent::SetImportance(int nImportance)
{
    m_nImportance = nImportance;
}

COleDateTime CQKVCalendarEvent::GetCreationTime() const
{
    return m_dtCreationTime;
}

void CQKVCalendarEvent::SetCreationTime(COleDateTime dtTime)
{
    m_dtCreationTime = dtTime;
}

COleDateTime CQKVCalendarEvent::GetLastModificationTime() const
{
    return m_dtLastModificationTime;
}

void CQKVCalendarEvent::SetLastModificationTime(COleDateTime dtTime)
{
    m_dtLastModificationTime = dtTime;
}

int CQKVCalendarEvent::GetRecurrenceState() const
{
    return m_nRecurrenceState;
}

BOOL CQKVCalendarEvent::MakeEventAsRecurrence()
{
    // Only a normal event with a provider can start a series; an occurrence or exception already
    // belongs to one.
    if (m_nRecurrenceState != qkvCalendarRecurrenceNotRecurring || !m_pDataProvider)
        return FALSE;
    // The provider is told the id of the series this event last left, as saved by ResetRecurrence,
    // or 0 when there is none.
    CPatternPtr ptrPattern = m_pDataProvider->CreateNewRecurrencePattern(m_dwPrevPatternID);
    return AttachRecurrencePattern(ptrPattern);
}

// Makes a normal event the master of pPattern. The pattern is shared, not copied: the event adds
// its own reference, so a caller that wants to keep an independent pattern must pass a clone.
BOOL CQKVCalendarEvent::AttachRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pPattern || m_nRecurrenceState != qkvCalendarRecurrenceNotRecurring)
        return FALSE;

    m_nRecurrenceState = qkvCalendarRecurrenceMaster;
    // The new pattern is referenced before the old one is released, which keeps it alive should
    // they be the same object.
    pPattern->InternalAddRef();
    if (m_pRPattern)
        m_pRPattern->InternalRelease();
    m_pRPattern = pPattern;
    m_dwRecurrencePatternID = pPattern->GetPatternID();
    pPattern->SetMasterEventID(m_dwEventID);
    // The event's own start and end are replaced by the span of the series here, so they cannot be
    // read back from it afterwards.
    return UpdateStartEndFromPattern();
}

// Sets a master's start and end to the days the whole series covers, so that it can be found by
// date range like any other event. It has to run again whenever the pattern changes.
BOOL CQKVCalendarEvent::UpdateStartEndFromPattern()
{
    if (m_nRecurrenceState != qkvCalendarRecurrenceMaster || !m_pRPattern)
        return FALSE;

    // Also the end kept for a series that never ends or has too many occurrences to list.
    const COleDateTime dtFarFuture(9999, 1, 1, 0, 0, 0);
    COleDateTime dtFirst = m_pRPattern->GetPatternStartDate();
    COleDateTime dtLast = dtFarFuture;

    if (HasCountableEnd(m_pRPattern))
    {
        COleDateTime dtFirstDate, dtLastDate;
        BOOL bFound = FALSE;
        // The search can be costly, so the pattern remembers its result for this range, including
        // the result that no date was found. A new search runs only when it has none to give.
        if (!m_pRPattern->FindKeptFirstAndLastDates(dtFirst, dtFarFuture, bFound, dtFirstDate, dtLastDate))
        {
            bFound = FindFirstAndLastDates(m_pRPattern, dtFirst, dtFarFuture, dtFirstDate, dtLastDate);
            m_pRPattern->KeepFirstAndLastDates(dtFirst, dtFarFuture, bFound, dtFirstDate, dtLastDate);
        }
        if (!bFound)
        {
            // A series without a single occurrence covers just its start day.
            dtLast = dtFirst;
        }
        else
        {
            dtFirst = dtFirstDate;
            dtLast = dtLastDate;

            // The first occurrence's own length decides how far the last one reaches.
            m_dtStartTime = m_pRPattern->GetOccurrenceStartTime(dtFirst);
            // The event's own fields are borrowed here so that GetEventPeriodDays can measure the
            // first occurrence; they get their final values below.
            m_dtEndTime = m_pRPattern->GetOccurrenceEndTime(dtFirst);
            int nDays = std::max(1, GetEventPeriodDays());
            // An occurrence touching two days adds one day to the last date, so a last date of 10
            // March makes the series reach 11 March. One that stays within its day adds nothing.
            dtLast += COleDateTimeSpan((double)(nDays - 1));
        }
    }

    // A master keeps whole days only. The time of day of its occurrences stays in the pattern.
    m_dtStartTime = CQKVCalendarUtils::ResetTime(dtFirst);
    m_dtEndTime = CQKVCalendarUtils::ResetTime(dtLast);

    // Must follow the two assignments above, since it widens the range they set. Its result only
    // tells whether anything moved, so it is not passed on.
    UpdateStartEndFromExceptions();
    return TRUE;
}

// Stretches a master's range over exceptions that were moved outside it. For a series of 1 to 5
// March with an exception ending on 9 March, the end becomes that exception's end. The range only
// grows here; UpdateStartEndFromPattern is what shrinks it. TRUE means the range changed.
BOOL CQKVCalendarEvent::UpdateStartEndFromExceptions()
{
    if (!m_pRPattern)
        return FALSE;
    CQKVCalendarEvents* pExceptions = m_pRPattern->GetStoredExceptions();
    if (!pExceptions)
        return FALSE;

    COleDateTime dtStart = m_dtStartTime;
    COleDateTime dtEnd = m_dtEndTime;
    for (int i = 0; i < pExceptions->GetCount(); i++)
    {
        CQKVCalendarEvent* pException = pExceptions->GetAt(i, FALSE);
        if (!pException)
            continue;
        if (pException->GetStartTime() < dtStart)
            dtStart = pException->GetStartTime();
        if (pException->GetEndTime() > dtEnd)
            dtEnd = pException->GetEndTime();
    }

    if (dtStart == m_dtStartTime && dtEnd == m_dtEndTime)
        return FALSE;
    m_dtStartTime = dtStart;
    m_dtEndTime = dtEnd;
    return TRUE;
}

BOOL CQKVCalendarEvent::UpdateRecurrence(CQKVCalendarRecurrencePattern* pNewPattern)
{
    if (m_nRecurrenceState != qkvCalendarRecurrenceMaster || !m_pDataProvider || !pNewPattern || !m_pRPattern)
        return FALSE;
    // The new pattern's contents go into the pattern object the event already has, so pointers to
    // that object stay good and the caller keeps its own.
    if (!m_pRPattern->CopyFrom(pNewPattern))
        return FALSE;
    // The copy may have brought another pattern id and master id with it, so the event's id is
    // taken again and the pattern is pointed back at this event.
    m_dwRecurrencePatternID = m_pRPattern->GetPatternID();
    m_pRPattern->SetMasterEventID(m_dwEventID);
    return UpdateStartEndFromPattern();
}

BOOL CQKVCalendarEvent::RemoveRecurrence()
{
    // A former master becomes a single event at the pattern's start date. An occurrence or
    // exception keeps the times it has.
    BOOL bWasMaster = m_nRecurrenceState == qkvCalendarRecurrenceMaster && m_pRPattern;
    COleDateTime dtNewStart, dtNewEnd;
    if (bWasMaster)
    {
        // Worked out before ResetRecurrence lets the pattern go. A pattern starting on 3 March at
        // 9:00 and lasting an hour gives 3 March, 9:00 to 10:00.
        dtNewStart = CQKVCalendarUtils::UpdateTimePart(m_pRPattern->GetPatternStartDate(), m_pRPattern->GetStartTime());
        dtNewEnd = dtNewStart + m_pRPattern->GetDuration();
    }
    if (!ResetRecurrence())
        return FALSE;
    if (bWasMaster)
    {
        // The setters ignore a master, so they can be used only now that the state is reset.
        SetStartTime(dtNewStart);
        SetEndTime(dtNewEnd);
    }
    return TRUE;
}

// Turns the event into a normal one without touching its start and end. It succeeds for an event
// that was in no series too.
BOOL CQKVCalendarEvent::ResetRecurrence()
{
    // Others may still hold the pattern after this event lets go of it, so it is told that it has
    // no master any more.
    if (m_pRPattern)
        m_pRPattern->SetMasterEventID(0);
    // Remembered for MakeEventAsRecurrence. A second reset in a row overwrites it with 0, because
    // the current id is cleared below.
    m_dwPrevPatternID = m_dwRecurrencePatternID;
    m_nRecurrenceState = qkvCalendarRecurrenceNotRecurring;
    if (m_pRPattern)
    {
        CQKVCalendarRecurrencePattern* pPattern = m_pRPattern;
        m_pRPattern = NULL;
        pPattern->InternalRelease();
    }
    m_dwRecurrencePatternID = 0;
    return TRUE;
}

UINT CQKVCalendarEvent::GetRecurrencePatternID() const
{
    return m_dwRecurrencePatternID;
}

CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> CQKVCalendarEvent::RetrieveRecurrencePattern()
{
    // A master hands out a clone, so the caller can edit it freely; the changes take effect only
    // through UpdateRecurrence. GetRecurrencePattern gives the live object instead.
    if (m_nRecurrenceState == qkvCalendarRecurrenceMaster && m_pRPattern)
        return m_pRPattern->ClonePattern();
    // An occurrence or exception holds only the id of its pattern, so the provider is asked for
    // it.
    if (m_pDataProvider)
        return m_pDataProvider->GetRecurrencePattern(m_dwRecurrencePatternID);
    return CPatternPtr();
}

BOOL CQKVCalendarEvent::MakeAsRException(UINT dwPatternID)
{
    // The present times are recorded as the original ones, so call this while the event still has
    // the times of the occurrence it replaces, before moving it.
    return SetRecurrenceState(qkvCalendarRecurrenceException, dwPatternID);
}

BOOL CQKVCalendarEvent::IsRExceptionDeleted() const
{
    return m_bRExceptionDeleted;
}

void CQKVCalendarEvent::SetRExceptionDeleted(BOOL bDeleted)
{
    m_bRExceptionDeleted = bDeleted;
}

BOOL CQKVCalendarEvent::SetRecurrenceState(int nState, UINT dwPatternID)
{
    // A master has to be reset first, or its pattern would be left behind under another state. The
    // way to become a master is AttachRecurrencePattern.
    if (m_pRPattern || m_nRecurrenceState == qkvCalendarRecurrenceMaster)
        return FALSE;
    if (nState == qkvCalendarRecurrenceException)
    {
        // These times identify the occurrence that the exception stands for, as IsEqualIDs uses
        // them. Calling this again on an exception already moved records the moved times.
        m_dtRException_StartTimeOrig = m_dtStartTime;
        m_dtRException_EndTimeOrig = m_dtEndTime;
    }
    m_nRecurrenceState = nState;
    // An id of 0 means "leave the pattern id as it is", so it cannot be used to clear one.
    if (dwPatternID != 0)
        m_dwRecurrencePatternID = dwPatternID;
    return TRUE;
}

void CQKVCalendarEvent::SetRecurrencePatternID(UINT dwPatternID)
{
    m_dwRecurrencePatternID = dwPatternID;
    // The live pattern of a master must carry the same id as the event, so it is changed along
    // with it.
    if (m_nRecurrenceState == qkvCalendarRecurrenceMaster && m_pRPattern)
        m_pRPattern->SetPatternID(dwPatternID);
}

BOOL CQKVCalendarEvent::IsPlainCopy(const CQKVCalendarEvent* pSource) const
{
    // Both types must match exactly. A derived class may hold more fields or override accessors,
    // which a direct copy of the members would miss.
    return typeid(*this) == typeid(CQKVCalendarEvent) && typeid(*pSource) == typeid(CQKVCalendarEvent);
}

namespace
{
// Equal id lists; a list never made is empty.
BOOL SameIDs(const CQKVCalendarUIntArray* pA, const CQKVCalendarUIntArray* pB)
{
    const int nCount = pA ? pA->GetCount() : 0;
    if (nCount != (pB ? pB->GetCount() : 0))
        return FALSE;
    // The order counts: the same ids in another order are different lists. For two empty lists the
    // data pointers are not touched, as either list may be NULL.
    return nCount == 0 || memcmp(pA->GetData(), pB->GetData(), nCount * sizeof(UINT)) == 0;
}

// The very same stored value: a copy takes it as it is.
bool SameDate(const COleDateTime& a, const COleDateTime& b)
{
    // Status and number must match exactly, without the tolerance of IsEqualDateTime, so that even
    // the smallest change to a time is noticed.
    return a.m_status == b.m_status && a.m_dt == b.m_dt;
}
} // namespace

BOOL CQKVCalendarEvent::IsUnchangedCopyOf(const CQKVCalendarEvent* pOriginal) const
{
    // Events with a pattern or custom properties are never reported as unchanged, even when these
    // are alike, because their contents are not compared here. FALSE therefore means "changed or
    // not known".
    if (!pOriginal || m_pRPattern || pOriginal->m_pRPattern || HasCustomProperties() ||
        pOriginal->HasCustomProperties())
        return FALSE;
    // A new field of the event has to be compared here too, or a change to it alone would go
    // unnoticed.
    if (m_dwEventID != pOriginal->m_dwEventID || m_uScheduleID != pOriginal->m_uScheduleID ||
        m_nLabelID != pOriginal->m_nLabelID || m_bAllDayEvent != pOriginal->m_bAllDayEvent ||
        !SameDate(m_dtStartTime, pOriginal->m_dtStartTime) || !SameDate(m_dtEndTime, pOriginal->m_dtEndTime) ||
        m_bReminder != pOriginal->m_bReminder ||
        m_nReminderMinutesBeforeStart != pOriginal->m_nReminderMinutesBeforeStart ||
        m_nBusyStatus != pOriginal->m_nBusyStatus || m_nImportance != pOriginal->m_nImportance ||
        !SameDate(m_dtCreationTime, pOriginal->m_dtCreationTime) ||
        !SameDate(m_dtLastModificationTime, pOriginal->m_dtLastModificationTime) ||
        m_bMeeting != pOriginal->m_bMeeting || m_bPrivate != pOriginal->m_bPrivate ||
        m_nRecurrenceState != pOriginal->m_nRecurrenceState ||
        m_dwRecurrencePatternID != pOriginal->m_dwRecurrencePatternID ||
        m_bRExceptionDeleted != pOriginal->m_bRExceptionDeleted ||
        !SameDate(m_dtRException_StartTimeOrig, pOriginal->m_dtRException_StartTimeOrig) ||
        !SameDate(m_dtRException_EndTimeOrig, pOriginal->m_dtRException_EndTimeOrig))
        return FALSE;
    if (!SameIDs(m_pIconIDs.Peek(), pOriginal->m_pIconIDs.Peek()) ||
        !SameIDs(m_pCategoryIDs.Peek(), pOriginal->m_pCategoryIDs.Peek()))
        return FALSE;
    // A copy shares its original's block of texts until it changes a text.
    if (m_pTexts == pOriginal->m_pTexts)
        return TRUE;
    // Lengths are compared first, so wmemcmp never reads past the shorter text, and texts with
    // embedded zeros are compared in full.
    for (int i = 0; i < textFieldCount; i++)
        if (GetTextLength(i) != pOriginal->GetTextLength(i) ||
            wmemcmp(GetText(i), pOriginal->GetText(i), GetTextLength(i)) != 0)
            return FALSE;
    return TRUE;
}

namespace
{
// pDest takes pSource's contents; an empty or missing source leaves no set to make.
template <class TPart, class TCopy>
void CopyPart(const CQKVCalendarEventPart<TPart>& source, const CQKVCalendarEventPart<TPart>& dest, TCopy fnCopy)
{
    // An existing set in the target is emptied rather than dropped, so a pointer obtained from the
    // target earlier still works.
    TPart* pSource = source.Peek();
    if (pSource && pSource->GetCount() > 0)
        fnCopy(pSource, dest.Get());
    else if (TPart* pDest = dest.Peek())
        pDest->RemoveAll();
}
} // namespace

// The direct copy used between plain events. The event id, the recurrence state, the pattern and
// its id are left alone for the callers to handle. A new field must be added here, to CopyFrom's
// list of setters, to IsUnchangedCopyOf and to DoPropExchange.
void CQKVCalendarEvent::CopyFieldsFrom(const CQKVCalendarEvent* pSource)
{
    m_uScheduleID = pSource->m_uScheduleID;
    // Copies no characters: both events read one block until one of them sets a text.
    ShareTexts(pSource);
    m_nLabelID = pSource->m_nLabelID;
    m_bAllDayEvent = pSource->m_bAllDayEvent;
    m_dtStartTime = pSource->m_dtStartTime;
    m_dtEndTime = pSource->m_dtEndTime;
    m_bReminder = pSource->m_bReminder;
    m_nReminderMinutesBeforeStart = pSource->m_nReminderMinutesBeforeStart;
    m_nBusyStatus = pSource->m_nBusyStatus;
    m_nImportance = pSource->m_nImportance;
    m_dtCreationTime = pSource->m_dtCreationTime;
    m_dtLastModificationTime = pSource->m_dtLastModificationTime;
    m_bMeeting = pSource->m_bMeeting;
    m_bPrivate = pSource->m_bPrivate;
    m_bRExceptionDeleted = pSource->m_bRExceptionDeleted;
    m_dtRException_StartTimeOrig = pSource->m_dtRException_StartTimeOrig;
    m_dtRException_EndTimeOrig = pSource->m_dtRException_EndTimeOrig;

    CopySetsFrom(pSource);
}

void CQKVCalendarEvent::CopySetsFrom(const CQKVCalendarEvent* pSource)
{
    // Sets are copied as the source holds them, without making any that neither event has.
    CopyPart(pSource->m_pCustomProperties, m_pCustomProperties,
             [](CQKVCalendarCustomProperties* pFrom, CQKVCalendarCustomProperties* pTo) { pFrom->CopyTo(pTo); });
    CopyPart(pSource->m_pIconIDs, m_pIconIDs,
             [](CQKVCalendarIconIDs* pFrom, CQKVCalendarIconIDs* pTo) { pTo->Copy(*pFrom); });
    CopyPart(pSource->m_pCategoryIDs, m_pCategoryIDs,
             [](CQKVCalendarEventCategoryIDs* pFrom, CQKVCalendarEventCategoryIDs* pTo) { pTo->Copy(*pFrom); });
}

// Copies the fields and sets of another event into this one (not its ID or recurrence). Between two plain
// events the fields are copied directly; a derived event goes through the setters so that its overrides
// see each change, except start and end, whose ordering rule would disturb a pair copied in two steps.
BOOL CQKVCalendarEvent::CopyFrom(CQKVCalendarEvent* pSource)
{
    if (pSource == this)
        return TRUE;
    if (!pSource)
        return FALSE;

    if (IsPlainCopy(pSource))
    {
        CopyFieldsFrom(pSource);
        return TRUE;
    }

    // This path is also taken when only the source is derived, so its overridden getters supply
    // the values.
    SetScheduleID(pSource->GetScheduleID());
    SetSubject(pSource->GetSubject());
    SetLocation(pSource->GetLocation());
    SetLabelID(pSource->GetLabelID());
    SetAllDayEvent(pSource->IsAllDayEvent());
    // Taken as they are: the ordering rule of the setters would disturb a pair copied in two steps.
    m_dtStartTime = pSource->GetStartTime();
    m_dtEndTime = pSource->GetEndTime();
    SetReminder(pSource->IsReminder());
    SetReminderMinutesBeforeStart(pSource->GetReminderMinutesBeforeStart());
    SetReminderSoundFile(pSource->GetReminderSoundFile());
    SetBody(pSource->GetBody());
    SetBusyStatus(pSource->GetBusyStatus());
    SetImportance(pSource->GetImportance());
    SetCreationTime(pSource->GetCreationTime());
    SetLastModificationTime(pSource->GetLastModificationTime());
    SetMeeting(pSource->IsMeeting());
    SetPrivate(pSource->IsPrivate());
    SetRExceptionDeleted(pSource->IsRExceptionDeleted());
    SetRExceptionStartTimeOrig(pSource->GetRExceptionStartTimeOrig());
    SetRExceptionEndTimeOrig(pSource->GetRExceptionEndTimeOrig());

    CopySetsFrom(pSource);
    return TRUE;
}

BOOL CQKVCalendarEvent::CopyEventTo(CQKVCalendarEvent* pTarget)
{
    if (!m_pDataProvider || !pTarget)
        return FALSE;
    if (pTarget == this)
        return TRUE;

    // Clearing takes the target out of any series first; AttachRecurrencePattern and
    // SetRecurrenceState would otherwise refuse a target that is a master. The target keeps its
    // own event id.
    pTarget->ClearEventData();
    if (!pTarget->CopyFrom(this))
        return FALSE;
    return CopyRecurrenceTo(pTarget);
}

// The second half of a copy, after the fields. It expects a target that is in no series; a source
// that does not recur leaves the target's state as it is.
BOOL CQKVCalendarEvent::CopyRecurrenceTo(CQKVCalendarEvent* pTarget)
{
    BOOL bResult = TRUE;
    if (m_nRecurrenceState == qkvCalendarRecurrenceMaster)
    {
        // The target gets a clone of the pattern, so a later change to one series does not reach
        // the other. Attaching it also recalculates the target's start and end.
        CPatternPtr ptrPattern = RetrieveRecurrencePattern();
        bResult = pTarget->AttachRecurrencePattern(ptrPattern);
    }
    else if (m_nRecurrenceState == qkvCalendarRecurrenceOccurrence ||
             m_nRecurrenceState == qkvCalendarRecurrenceException)
    {
        bResult = pTarget->SetRecurrenceState(m_nRecurrenceState, m_dwRecurrencePatternID);
        if (m_nRecurrenceState == qkvCalendarRecurrenceException)
        {
            // SetRecurrenceState has just recorded the target's current times as the original
            // ones. For an exception that was moved these are wrong, so the source's recorded
            // originals replace them.
            pTarget->SetRExceptionStartTimeOrig(m_dtRException_StartTimeOrig);
            pTarget->SetRExceptionEndTimeOrig(m_dtRException_EndTimeOrig);
        }
    }
    pTarget->m_dwPrevPatternID = m_dwPrevPatternID;
    return bResult;
}

namespace
{
// A new event of the provider made to become a copy, handed straight to the caller's holder: every
// day shown makes dozens of these, and each holder copied on the way takes and drops a reference
// with a locked instruction.
CQKVCalendarEventPtr NewEventForCopy(CQKVCalendarData* pProvider, UINT dwEventID)
{
    // The scope must last through the creation: the event's constructor asks the provider whether
    // a copy is being made and then skips reading the clock.
    CQKVCalendarData::CEventCopyScope scope(pProvider);
    return pProvider->CreateNewEvent(dwEventID);
}
} // namespace

CQKVSmartPtrInternalT<CQKVCalendarEvent> CQKVCalendarEvent::CloneEvent()
{
    CQKVCalendarEventPtr ptrClone = m_pDataProvider ? NewEventForCopy(m_pDataProvider, GetEventID()) : CQKVCalendarEventPtr();
    // Without a provider, or when it creates nothing, the caller gets an empty pointer. The same
    // result stands for a copy that fails part way, so a half-filled clone is never returned.
    if (!ptrClone)
        return ptrClone;
    // A new plain event with an id is already what clearing it would make (clearing only asks the
    // provider for yet another new event to copy from): the copy alone is enough.
    if (ptrClone->GetEventID() != 0 && ptrClone->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring &&
        ptrClone->IsPlainCopy(this))
    {
        // Fields come first, then recurrence: attaching a pattern sets the clone's start and end,
        // which a later field copy would overwrite.
        ptrClone->CopyFieldsFrom(this);
        if (!CopyRecurrenceTo(ptrClone))
            ptrClone = NULL;
    }
    else if (!CopyEventTo(ptrClone))
    {
        ptrClone = NULL;
    }
    return ptrClone;
}

// Makes one occurrence of a master with the given times and id. It gives an empty pointer when
// called on anything but a master, or without a provider.
CQKVSmartPtrInternalT<CQKVCalendarEvent> CQKVCalendarEvent::CloneForOccurrence(COleDateTime dtStart,
                                                                               COleDateTime dtEnd,
                                                                               UINT dwNewEventID)
{
    CQKVCalendarEventPtr ptrOccurrence = m_nRecurrenceState == qkvCalendarRecurrenceMaster && m_pDataProvider
                                             ? NewEventForCopy(m_pDataProvider, dwNewEventID)
                                             : CQKVCalendarEventPtr();
    if (ptrOccurrence)
    {
        // CopyFrom leaves the recurrence alone, so the new event is still a normal one and accepts
        // the times set next.
        ptrOccurrence->CopyFrom(this);
        ptrOccurrence->SetStartTime(dtStart);
        ptrOccurrence->SetEndTime(dtEnd);
        // Must come after the times, because the setters ignore an occurrence.
        ptrOccurrence->SetRecurrenceState(qkvCalendarRecurrenceOccurrence, m_dwRecurrencePatternID);
        ptrOccurrence->SetRExceptionDeleted(FALSE);
    }
    return ptrOccurrence;
}

BOOL CQKVCalendarEvent::IsEqualIDs(CQKVCalendarEvent* pOther) const
{
    if (!pOther)
        return FALSE;
    // Two normal events are the same when their ids are. In every other case the event id is not
    // looked at, and the pattern id with the times decides.
    if (m_nRecurrenceState == qkvCalendarRecurrenceNotRecurring &&
        pOther->GetRecurrenceState() == qkvCalendarRecurrenceNotRecurring)
    {
        return m_dwEventID == pOther->GetEventID();
    }

    BOOL bException1 = m_nRecurrenceState == qkvCalendarRecurrenceException;
    BOOL bException2 = pOther->GetRecurrenceState() == qkvCalendarRecurrenceException;
    // An exception is matched by the times it had before it was moved. An exception moved from
    // 9:00 to 14:00 still equals the 9:00 occurrence it replaces, whichever of the two is asked.
    COleDateTime dtStart1 = bException1 ? m_dtRException_StartTimeOrig : m_dtStartTime;
    COleDateTime dtEnd1 = bException1 ? m_dtRException_EndTimeOrig : m_dtEndTime;
    COleDateTime dtStart2 = bException2 ? pOther->GetRExceptionStartTimeOrig() : pOther->GetStartTime();
    COleDateTime dtEnd2 = bException2 ? pOther->GetRExceptionEndTimeOrig() : pOther->GetEndTime();

    return m_dwRecurrencePatternID == pOther->GetRecurrencePatternID() &&
           CQKVCalendarUtils::IsEqualDateTime(dtStart1, dtStart2, TRUE) &&
           CQKVCalendarUtils::IsEqualDateTime(dtEnd1, dtEnd2, TRUE);
}

BOOL CQKVCalendarEvent::IsEqualStartEnd(CQKVCalendarEvent* pOther) const
{
    if (!pOther)
        return FALSE;
    return CQKVCalendarUtils::IsEqualDateTime(m_dtStartTime, pOther->GetStartTime(), TRUE) &&
           CQKVCalendarUtils::IsEqualDateTime(m_dtEndTime, pOther->GetEndTime(), TRUE);
}

void CQKVCalendarEvent::SetMeeting(BOOL bMeeting)
{
    m_bMeeting = bMeeting;
}

BOOL CQKVCalendarEvent::IsMeeting() const
{
    return m_bMeeting;
}

void CQKVCalendarEvent::SetPrivate(BOOL bPrivate)
{
    m_bPrivate = bPrivate;
}

BOOL CQKVCalendarEvent::IsPrivate() const
{
    return m_bPrivate;
}

CQKVCalendarIconIDs* CQKVCalendarEvent::GetIconIDs() const
{
    // Creates an empty list when there is none, so the result can be filled straight away.
    // PeekIdLists reads without creating.
    return m_pIconIDs.Get();
}

CQKVCalendarEventCategoryIDs* CQKVCalendarEvent::GetCategories() const
{
    return m_pCategoryIDs.Get();
}

BOOL CQKVCalendarEvent::PeekTextFields(LPCWSTR apszTexts[4], int anLengths[4]) const
{
    // A derived event may answer differently from its getters, so the caller gets FALSE with
    // nothing filled in and has to use those. On success the pointers lead into the event's own
    // block and hold only until its texts change or it goes away.
    if (typeid(*this) != typeid(CQKVCalendarEvent))
        return FALSE;
    static_assert(textFieldCount == 4, "subject, location, body, sound file");
    for (int i = 0; i < textFieldCount; i++)
    {
        apszTexts[i] = GetText(i);
        anLengths[i] = GetTextLength(i);
    }
    return TRUE;
}

BOOL CQKVCalendarEvent::PeekIdLists(CQKVCalendarIconIDs*& rpIcons, CQKVCalendarEventCategoryIDs*& rpCategories) const
{
    if (typeid(*this) != typeid(CQKVCalendarEvent))
        return FALSE;
    // Either pointer may be NULL, which stands for an empty list. The lists still belong to the
    // event and no reference is added.
    rpIcons = m_pIconIDs.Peek();
    rpCategories = m_pCategoryIDs.Peek();
    return TRUE;
}

// Saves or loads the event's fields under their names, in the record layout of version 3 (older
// records, read, get the defaults of what they lack: version 1 had no reminder flag and called the body
// "Description", version 2 had no categories). A series master gets its pattern from the caller after
// loading; exception fields are there only for exceptions. Every field is always exchanged in the same
// order, even when the event cannot become what the record says, so a positional archive stays in step.
void CQKVCalendarEvent::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;

    const BOOL bLoading = pPX->IsLoading();
    long nVersion = 3;
    // A record without a version field is read as version 3. The version must come first, because
    // it decides which of the fields below exist.
    QKVExchangeLong(pPX, L"Version", nVersion, 3);
    if (!bLoading)
        nVersion = 3;

    QKVExchangeLong(pPX, L"ScheduleID", m_uScheduleID, 0);
    QKVExchangeLong(pPX, L"EventID", m_dwEventID, 0);
    // Both times are read straight into the members, past the ordering rule of the setters, so a
    // stored pair is taken exactly as it is.
    QKVExchangeDateTime(pPX, L"StartTime", m_dtStartTime);
    QKVExchangeDateTime(pPX, L"EndTime", m_dtEndTime);
    // The texts go through strings of their own, and a loaded record gets one new block of them.
    CString astrTexts[textFieldCount];
    if (!bLoading)
        for (int i = 0; i < textFieldCount; i++)
            astrTexts[i] = GetTextString(i);
    QKVExchangeString(pPX, L"Subject", astrTexts[textSubject], L"");
    QKVExchangeString(pPX, L"Location", astrTexts[textLocation], L"");
    QKVExchangeString(pPX, nVersion >= 2 ? L"Body" : L"Description", astrTexts[textBody], L"");
    QKVExchangeBool(pPX, L"AllDayEvent", m_bAllDayEvent, FALSE);
    QKVExchangeLong(pPX, L"LabelID", m_nLabelID, 0);
    QKVExchangeLong(pPX, L"BusyStatus", m_nBusyStatus, 0);
    QKVExchangeLong(pPX, L"Importance", m_nImportance, 1);
    // A version 1 record has no such field, so nothing is exchanged. The flag is cleared by hand
    // because the event being loaded may have had a reminder before.
    if (nVersion >= 2)
        QKVExchangeBool(pPX, L"IsReminder", m_bReminder, FALSE);
    else if (bLoading)
        m_bReminder = FALSE;
    QKVExchangeLong(pPX, L"ReminderMinutesBeforeStart", m_nReminderMinutesBeforeStart, 15);
    QKVExchangeString(pPX, L"ReminderSoundFile", astrTexts[textSoundFile], L"");
    if (bLoading)
    {
        // Taken at their read lengths: a text from a file keeps whatever it holds.
        const LPCWSTR apszTexts[textFieldCount] = {astrTexts[0], astrTexts[1], astrTexts[2], astrTexts[3]};
        const int anLengths[textFieldCount] = {astrTexts[0].GetLength(), astrTexts[1].GetLength(),
                                               astrTexts[2].GetLength(), astrTexts[3].GetLength()};
        SetTexts(apszTexts, anLengths);
    }
    QKVExchangeDateTime(pPX, L"CreationTime", m_dtCreationTime);
    QKVExchangeDateTime(pPX, L"LastModificationTime", m_dtLastModificationTime);
    QKVExchangeBool(pPX, L"IsMeeting", m_bMeeting, FALSE);
    QKVExchangeBool(pPX, L"IsPrivate", m_bPrivate, FALSE);

    if (bLoading)
    {
        // A record read over an event that was a master leaves the old series first.
        if (m_nRecurrenceState != qkvCalendarRecurrenceNotRecurring || m_pRPattern)
            ResetRecurrence();
        m_nRecurrenceState = qkvCalendarRecurrenceNotRecurring;

        // State and pattern id are read into locals and applied through the usual methods, so the
        // members never claim a series the event does not have. An unknown state leaves the event
        // a normal one.
        long nState = 0, nPatternID = 0;
        QKVExchangeLong(pPX, L"RecurrenceState", nState, 0);
        QKVExchangeLong(pPX, L"RecurrencePatternID", nPatternID, 0);
        if (nState == qkvCalendarRecurrenceMaster)
        {
            // The file reader attaches the stored pattern afterwards through UpdateRecurrence. When no
            // series can be made the event stays normal, but the rest of the record is still read: a
            // positional archive would otherwise be out of step for every record after this one.
            MakeEventAsRecurrence();
        }
        else if (nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException)
        {
            // The times were loaded above, and for an exception this records them as its original
            // ones. The exception fields further down then replace them with the stored originals.
            SetRecurrenceState((int)nState, (UINT)nPatternID);
        }
    }
    else
    {
        long nState = m_nRecurrenceState, nPatternID = (long)m_dwRecurrencePatternID;
        QKVExchangeLong(pPX, L"RecurrenceState", nState, 0);
        QKVExchangeLong(pPX, L"RecurrencePatternID", nPatternID, 0);
    }

    // When loading, this tests the state just applied from the record, so the extra fields are
    // read under the same condition they were written under.
    if (m_nRecurrenceState == qkvCalendarRecurrenceException)
    {
        QKVExchangeBool(pPX, L"RExceptionDeleted", m_bRExceptionDeleted, FALSE);
        QKVExchangeDateTime(pPX, L"RException_StartTimeOrig", m_dtRException_StartTimeOrig);
        QKVExchangeDateTime(pPX, L"RException_EndTimeOrig", m_dtRException_EndTimeOrig);
    }

    // A set not made yet is written as an empty one, and one read is kept only when it holds anything.
    if (CQKVCalendarCustomProperties* pProperties = m_pCustomProperties.Peek())
    {
        pProperties->DoPropExchange(pPX);
    }
    else
    {
        CQKVCalendarCustomProperties props(TRUE);
        props.DoPropExchange(pPX);
        if (props.GetCount() > 0)
        {
            // A copy has the names of one hash bucket in reverse order; a copy of that has them as read.
            CQKVCalendarCustomProperties reversed(TRUE);
            props.CopyTo(&reversed);
            reversed.CopyTo(GetCustomProperties());
        }
    }
    ExchangeIDs(pPX, m_pIconIDs);
    // Older records have no category field to read, so categories left from before the load are
    // removed instead.
    if (nVersion >= 3)
        ExchangeIDs(pPX, m_pCategoryIDs);
    else if (bLoading && m_pCategoryIDs.Peek())
        m_pCategoryIDs->RemoveAll();
}

COleDateTime CQKVCalendarEvent::GetRExceptionStartTimeOrig() const
{
    return m_dtRException_StartTimeOrig;
}

void CQKVCalendarEvent::SetRExceptionStartTimeOrig(COleDateTime dtStartOrig)
{
    m_dtRException_StartTimeOrig = dtStartOrig;
}

COleDateTime CQKVCalendarEvent::GetRExceptionEndTimeOrig() const
{
    return m_dtRException_EndTimeOrig;
}

void CQKVCalendarEvent::SetRExceptionEndTimeOrig(COleDateTime dtEndOrig)
{
    m_dtRException_EndTimeOrig = dtEndOrig;
}

CQKVCalendarData* CQKVCalendarEvent::GetDataProvider() const
{
    return m_pDataProvider;
}

// Puts the event back to what the provider gives a new one, keeping its event id. Without a
// provider, or when no fresh event can be made, nothing changes.
void CQKVCalendarEvent::ClearEventData()
{
    if (!m_pDataProvider)
        return;
    CQKVCalendarEventPtr ptrFresh = m_pDataProvider->CreateNewEvent(m_dwEventID);
    if (!ptrFresh)
        return;
    // CopyFrom does not touch recurrence, so the series is left separately. The id of that series
    // remains available to MakeEventAsRecurrence.
    ResetRecurrence();
    CopyFrom(ptrFresh);
}

void CQKVCalendarEvent::PrepareForStore()
{
    // Once the event is stored, the id of a series it left earlier is no longer offered for reuse.
    m_dwPrevPatternID = 0;
    if (!m_bReminder)
    {
        // With the reminder off, a snooze time left from before would be saved with the event, so
        // it is removed. Peek avoids creating a set just to delete from it.
        if (CQKVCalendarCustomProperties* pProperties = m_pCustomProperties.Peek())
            pProperties->RemoveProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED);
        if (m_nRecurrenceState == qkvCalendarRecurrenceMaster && m_pRPattern)
            {
            // Reminders of single occurrences are kept both as a list in the pattern and among its
            // custom properties, so both places are cleared for a master.
            m_pRPattern->GetOccReminders().RemoveAll();
            RemoveOccurrenceReminderProperties(m_pRPattern->GetCustomProperties());
        }
    }
}

CQKVCalendarRecurrencePattern* CQKVCalendarEvent::GetRecurrencePattern() const
{
    // Gives the live pattern without adding a reference. It may be gone after the event's
    // recurrence is reset, so a caller that keeps it needs a reference of its own. After changing
    // it directly, UpdateStartEndFromPattern brings the event's range up to date.
    return m_nRecurrenceState == qkvCalendarRecurrenceMaster ? m_pRPattern : NULL;
}
