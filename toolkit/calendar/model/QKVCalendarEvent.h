// One appointment of the calendar: its times, texts, flags, reminder settings, label, categories,
// custom properties and its place in a recurring series.
//
// Every event belongs to a data provider, which creates and stores it and which the event asks for
// labels, new events and recurrence patterns. Events are shared, reference-counted objects held
// through smart pointers and event collections. Recurrence states: 0 normal, 1 master (owns the
// series' pattern, spans the whole series), 2 occurrence (made on demand, never stored), 3 exception
// (kept with its pattern, remembers the times of the occurrence it replaces).
#pragma once

#include <framework/CmdTarget.h>
#include <framework/String.h>
#include <framework/OleDateTime.h>

#include "common/QKVRecycledBlocks.h"
#include "common/QKVSmartPtr.h"

class CQKVPropExchange;
class CQKVCalendarData;
class CQKVCalendarRecurrencePattern;
class CQKVCalendarEventLabel;
class CQKVCalendarCustomProperties;
class CQKVCalendarIconIDs;
class CQKVCalendarEventCategoryIDs;

enum QKVCalendarEventRecurrenceState
{
    qkvCalendarRecurrenceNotRecurring = 0,
    qkvCalendarRecurrenceMaster = 1,
    qkvCalendarRecurrenceOccurrence = 2,
    qkvCalendarRecurrenceException = 3,
};

// The custom property under which a snoozed reminder keeps its next time.
#define QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED L"*qkv*NextReminderTime_Snoozed"

// A sub-object of an event (custom properties, icon ids, category ids), made on first use: most
// events never have any, and the copies handed out for every day shown would otherwise each make
// three objects only to throw them away. Used like the pointer it replaces; the event owns the one
// counted reference.
template <class TPart>
class CQKVCalendarEventPart
{
public:
    CQKVCalendarEventPart() : m_p(NULL) {}
    ~CQKVCalendarEventPart();
    // The object, made when there is none yet; never NULL.
    TPart* Get() const;
    TPart* operator->() const { return Get(); }
    // The object if it was made, else NULL.
    TPart* Peek() const { return m_p; }

private:
    mutable TPart* m_p;

    CQKVCalendarEventPart(const CQKVCalendarEventPart&) = delete;
    CQKVCalendarEventPart& operator=(const CQKVCalendarEventPart&) = delete;
};

class CQKVCalendarEvent : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarEvent)

public:
    // Takes a reference to the provider when one is given.
    explicit CQKVCalendarEvent(CQKVCalendarData* pDataProvider);
    virtual ~CQKVCalendarEvent();

    // Every day shown makes and drops dozens of events (copies and occurrences): the memory of
    // dropped ones is kept for the next ones instead of going back to the heap each time.
    static void* operator new(size_t nSize);
    static void operator delete(void* p, size_t nSize);

    // Never NULL.
    CQKVCalendarCustomProperties* GetCustomProperties() const { return m_pCustomProperties.Get(); }
    // TRUE when the event has at least one custom property; makes no property set when it has none.
    BOOL HasCustomProperties() const;

    virtual UINT GetEventID() const;
    // A master passes the id on to its pattern.
    virtual void SetEventID(UINT dwEventID);
    virtual UINT GetScheduleID() const;
    virtual void SetScheduleID(UINT uScheduleID);
    virtual CString GetSubject() const;
    virtual void SetSubject(LPCTSTR pcszSubject);
    virtual CString GetLocation() const;
    virtual void SetLocation(LPCTSTR pcszLocation);
    // Subject, location, body and reminder sound file at once (NULL keeps one as it is), as the four
    // setters would set them, in one block of memory instead of one after each (a store reads many
    // events); an event of a derived class gets them through its setters.
    void SetTextFields(LPCTSTR pszSubject, LPCTSTR pszLocation, LPCTSTR pszBody, LPCTSTR pszSoundFile);
    // The label of the label id in the provider's list; NULL without provider, list or label.
    virtual CQKVCalendarEventLabel* GetLabel() const;
    virtual int GetLabelID() const;
    virtual void SetLabelID(int nLabelID);
    virtual BOOL IsAllDayEvent() const;
    virtual void SetAllDayEvent(BOOL bAllDay);

    // Masters and occurrences ignore these (their times come from the pattern). The end never stays
    // before the start: the other end follows when it would.
    virtual COleDateTime GetStartTime() const;
    virtual void SetStartTime(COleDateTime dtStart);
    virtual COleDateTime GetEndTime() const;
    virtual void SetEndTime(COleDateTime dtEnd);

    // All-day events count whole days: minutes run to the last second of the end's date, the span
    // from date to date.
    virtual int GetDurationMinutes() const;
    virtual COleDateTimeSpan GetDuration() const;
    virtual void SetDuration(COleDateTimeSpan spDuration, BOOL bKeepStart = TRUE);
    virtual void MoveEvent(COleDateTime dtNewStart);
    // The number of calendar days the event touches (an end at midnight belongs to the day before).
    virtual int GetEventPeriodDays() const;

    virtual BOOL IsReminder() const;
    virtual void SetReminder(BOOL bReminder);
    virtual BOOL HasReminderSoundFile() const;
    virtual int GetReminderMinutesBeforeStart() const;
    virtual void SetReminderMinutesBeforeStart(int nMinutes);
    virtual CString GetReminderSoundFile() const;
    virtual void SetReminderSoundFile(LPCTSTR pcszSoundFile);
    virtual CString GetBody() const;
    virtual void SetBody(LPCTSTR pcszBody);
    virtual int GetBusyStatus() const;
    virtual void SetBusyStatus(int nBusyStatus);
    virtual int GetImportance() const;
    virtual void SetImportance(int nImportance);
    virtual COleDateTime GetCreationTime() const;
    virtual void SetCreationTime(COleDateTime dtTime);
    virtual COleDateTime GetLastModificationTime() const;
    virtual void SetLastModificationTime(COleDateTime dtTime);

    virtual int GetRecurrenceState() const;
    // A normal event with a provider becomes a master of a new pattern from the provider.
    virtual BOOL MakeEventAsRecurrence();
    // A master's pattern takes over the new pattern's rule.
    virtual BOOL UpdateRecurrence(CQKVCalendarRecurrencePattern* pNewPattern);
    // A master becomes a normal event at the series' first occurrence.
    virtual BOOL RemoveRecurrence();
    virtual UINT GetRecurrencePatternID() const;
    // A master's own pattern copied, otherwise the provider's pattern of the pattern id.
    virtual CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> RetrieveRecurrencePattern();
    virtual BOOL MakeAsRException(UINT dwPatternID = 0);
    virtual BOOL IsRExceptionDeleted() const;
    virtual void SetRExceptionDeleted(BOOL bDeleted = TRUE);

    // Copies everything but the ids, the recurrence state and the provider.
    virtual BOOL CopyFrom(CQKVCalendarEvent* pSource);
    // A new event of the provider with the same id and contents (pattern copied for a master).
    virtual CQKVSmartPtrInternalT<CQKVCalendarEvent> CloneEvent();
    virtual BOOL CopyEventTo(CQKVCalendarEvent* pTarget);
    // A master's occurrence at the given times; dwNewEventID 0 asks the provider for a temporary id.
    virtual CQKVSmartPtrInternalT<CQKVCalendarEvent> CloneForOccurrence(COleDateTime dtStart, COleDateTime dtEnd,
                                                                       UINT dwNewEventID = 0);

    // Same event: equal ids for normal events; otherwise same pattern and the same times within one
    // second (an exception counts with the times of the occurrence it replaces).
    virtual BOOL IsEqualIDs(CQKVCalendarEvent* pOther) const;
    // Both starts and both ends within one second.
    virtual BOOL IsEqualStartEnd(CQKVCalendarEvent* pOther) const;
    // TRUE when this event, a copy of pOriginal, still holds all pOriginal holds: fields, texts, ids,
    // recurrence state, icons and categories. An event with custom properties (sets not compared) or
    // with a pattern of its own never passes.
    BOOL IsUnchangedCopyOf(const CQKVCalendarEvent* pOriginal) const;

    virtual void SetMeeting(BOOL bMeeting = TRUE);
    virtual BOOL IsMeeting() const;
    virtual void SetPrivate(BOOL bPrivate = TRUE);
    virtual BOOL IsPrivate() const;
    virtual CQKVCalendarIconIDs* GetIconIDs() const;
    virtual CQKVCalendarEventCategoryIDs* GetCategories() const;
    // For a writer of many events, on an event of this very class (FALSE for a derived one, whose
    // getters may answer otherwise): the subject, location, body and reminder sound file as the getters
    // give them, without copies (valid until a text of the event changes), and the icon and category
    // ids without making the lists that were never made (NULL for those).
    BOOL PeekTextFields(LPCWSTR apszTexts[4], int anLengths[4]) const;
    BOOL PeekIdLists(CQKVCalendarIconIDs*& rpIcons, CQKVCalendarEventCategoryIDs*& rpCategories) const;

    // The event's record, "Version" 3; versions 1 and 2 are read too.
    virtual void DoPropExchange(CQKVPropExchange* pPX);

    virtual COleDateTime GetRExceptionStartTimeOrig() const;
    virtual void SetRExceptionStartTimeOrig(COleDateTime dtStartOrig);
    virtual COleDateTime GetRExceptionEndTimeOrig() const;
    virtual void SetRExceptionEndTimeOrig(COleDateTime dtEndOrig);
    // A master passes the id on to its pattern (and the pattern to its exceptions).
    virtual void SetRecurrencePatternID(UINT dwPatternID);
    // No reference added.
    virtual CQKVCalendarData* GetDataProvider() const;
    // Every field but the id, the provider and the previous pattern id back to its initial value.
    virtual void ClearEventData();
    virtual BOOL UpdateStartEndFromPattern();
    // Widens the master's range to its exceptions; TRUE when it changed.
    virtual BOOL UpdateStartEndFromExceptions();
    virtual BOOL AttachRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern);
    virtual BOOL SetRecurrenceState(int nState, UINT dwPatternID = 0);
    virtual BOOL ResetRecurrence();
    // Called by the provider before it stores the event.
    virtual void PrepareForStore();
    // A master's pattern (no reference added); NULL otherwise.
    virtual CQKVCalendarRecurrencePattern* GetRecurrencePattern() const;

    UINT GetPreviousPatternID() const { return m_dwPrevPatternID; }

    // Set on the objects a provider keeps as its store, which it may hand to views that only show
    // them: whoever else wants to change one works on a copy (a copy is never a stored object).
    BOOL IsStoredObject() const { return m_bStoredObject; }
    void SetStoredObject(BOOL bStored) { m_bStoredObject = bStored; }

    // The copy of this stored event that its provider hands to readers that only show events, while
    // the copy still equals it; NULL when none. Held here rather than looked up, as a crowded view
    // asks for every stored event's copy on each populate.
    CQKVCalendarEvent* PeekSharedCopy() const { return m_pSharedCopy; }
    // Holds pCopy (a reference of its own) in place of the copy held before; NULL drops it.
    void SetSharedCopy(CQKVCalendarEvent* pCopy);

    // Asks the memory for the texts a copy of the event reads, ahead of the copy (a hint only).
    void PrefetchTexts() const { __builtin_prefetch(m_pTexts); }
    // TRUE when this event and pOther hold the very same block of texts (copies share it until
    // either changes a text).
    BOOL SharesTextsWith(const CQKVCalendarEvent* pOther) const
    {
        return pOther && m_pTexts && m_pTexts == pOther->m_pTexts;
    }

protected:
    CQKVCalendarData* m_pDataProvider;
    BOOL m_bMeeting;
    BOOL m_bPrivate;
    UINT m_dwEventID;
    int m_nLabelID;
    UINT m_uScheduleID;
    BOOL m_bAllDayEvent;
    COleDateTime m_dtStartTime;
    COleDateTime m_dtEndTime;
    BOOL m_bReminder;
    int m_nReminderMinutesBeforeStart;
    int m_nBusyStatus;
    int m_nImportance;
    int m_nRecurrenceState;
    COleDateTime m_dtCreationTime;
    COleDateTime m_dtLastModificationTime;
    // One counted reference while the event is a master.
    CQKVCalendarRecurrencePattern* m_pRPattern;
    UINT m_dwRecurrencePatternID;
    BOOL m_bRExceptionDeleted;
    COleDateTime m_dtRException_StartTimeOrig;
    COleDateTime m_dtRException_EndTimeOrig;
    UINT m_dwPrevPatternID;
    CQKVCalendarEventPart<CQKVCalendarCustomProperties> m_pCustomProperties;
    CQKVCalendarEventPart<CQKVCalendarIconIDs> m_pIconIDs;
    CQKVCalendarEventPart<CQKVCalendarEventCategoryIDs> m_pCategoryIDs;
    BOOL m_bStoredObject = FALSE;

private:
    // The subject, location, body and reminder sound file in one block of memory, each followed by
    // its zero: a copy of an event (every day shown makes dozens) takes a reference to its original's
    // block instead of four texts of its own, and an event that changes a text gets a new block, so
    // its copies keep theirs. No block at all while every text is empty.
    enum ETextField
    {
        textSubject,
        textLocation,
        textBody,
        textSoundFile,
        textFieldCount
    };
    struct CTexts
    {
        volatile LONG nRefs;
        int anLength[textFieldCount];
        // The characters follow the header.
        LPCWSTR GetText(int nField) const;
    };
    LPCWSTR GetText(int nField) const { return m_pTexts ? m_pTexts->GetText(nField) : L""; }
    int GetTextLength(int nField) const { return m_pTexts ? m_pTexts->anLength[nField] : 0; }
    CString GetTextString(int nField) const;
    // A new block with the given texts (NULL where one stays as it is), of the given lengths (NULL:
    // up to their zeros).
    void SetTexts(const LPCWSTR apszTexts[textFieldCount], const int anLengths[textFieldCount]);
    void SetText(int nField, LPCTSTR pszText);
    // Takes a reference to pSource's block, dropping its own.
    void ShareTexts(const CQKVCalendarEvent* pSource);
    static void ReleaseTexts(CTexts* pTexts);

    CTexts* m_pTexts = NULL;
    CQKVCalendarEvent* m_pSharedCopy = NULL;   // one reference; never copied with the event

    // Both events are of this very class, so copying the fields directly is what the virtual
    // getters and setters would do.
    BOOL IsPlainCopy(const CQKVCalendarEvent* pSource) const;
    void CopyFieldsFrom(const CQKVCalendarEvent* pSource);
    // The custom properties, icon ids and category ids.
    void CopySetsFrom(const CQKVCalendarEvent* pSource);
    // The recurrence part of CopyEventTo: pTarget becomes a master, occurrence or exception like this.
    BOOL CopyRecurrenceTo(CQKVCalendarEvent* pTarget);

    // A few days' worth of copies and occurrences.
    typedef CQKVRecycledBlocks<CQKVCalendarEvent, 4096> CRecycled;

    CQKVCalendarEvent(const CQKVCalendarEvent&) = delete;
    CQKVCalendarEvent& operator=(const CQKVCalendarEvent&) = delete;
};

typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> CQKVCalendarEventPtr;
