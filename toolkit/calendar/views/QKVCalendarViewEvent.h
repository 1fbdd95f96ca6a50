// The on-screen form of one data event inside one view group.
//
// A view event holds the rectangles the layouts compute, builds the texts the drawing shows (subject,
// location, body, times, tooltip, markup), shows the event's tooltip after a hover delay, reports and
// changes its selection through the view, and creates, places and ends the in-place subject editor.
// A data event spanning several days gets one view event per day; where the pieces of a week are
// joined, the first (the master) is stretched over the following ones (its slaves).
#pragma once

#include "calendar/control/QKVCalendarHitTest.h"
#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/views/QKVCalendarTextSizeCache.h"
#include "calendar/views/QKVCalendarWMHandler.h"

#include <framework/Geometry.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

class CDC;
class CFont;
class CWnd;
class CQKVCalendarControl;
class CQKVCalendarPaintManager;
class CQKVCalendarEvent;
class CQKVCalendarView;
class CQKVCalendarViewGroup;
class CQKVMarkupUIElement;

// Multi-day piece flags.
enum QKVCalendarMultiDayEventFlags
{
    qkvCalendarMultiDayNoMultiDay = 0x01,
    qkvCalendarMultiDayFirst = 0x02,
    qkvCalendarMultiDayMiddle = 0x04,
    qkvCalendarMultiDayLast = 0x08,
    qkvCalendarMultiDayMaster = 0x10,
    qkvCalendarMultiDaySlave = 0x20,
};

class CQKVCalendarViewEvent : public CQKVCalendarWMHandler
{
public:
    // Takes a reference to the data event.
    explicit CQKVCalendarViewEvent(CQKVCalendarEvent* pEvent);
    virtual ~CQKVCalendarViewEvent();

    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnTimer(UINT_PTR nIDEvent) override;
    void OnPostAdjustLayout() override;
    void OnBeforeDestroy() override;

    virtual BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) = 0;
    virtual CQKVCalendarViewGroup* GetViewGroup_() = 0;
    // The event shown, the view event's own: one that shows a provider's stored event (views read
    // those without copying them) takes a copy of it first, so that what its callers change never
    // reaches the store behind the provider's back.
    virtual CQKVCalendarEvent* GetEvent();
    // The event shown, for reading only: never makes a copy.
    CQKVCalendarEvent* PeekEvent() const { return m_pEvent; }
    virtual CQKVCalendarControl* GetCalendarControl();
    virtual BOOL IsVisible() = 0;
    virtual BOOL IsSelected();
    virtual BOOL SetSelected(BOOL bSelect = TRUE);
    virtual BOOL IsMultidayEvent();
    // Opens the editor (a slave forwards to its master); the view event that edits, NULL on failure.
    virtual CQKVCalendarViewEvent* StartEditSubject();
    // The editor's text with its line breaks turned into blanks; empty without an editor.
    virtual CString GetEditingSubjectFromEditor();
    // Closes the editor and answers its text.
    virtual CString EndEditSubject();
    virtual void ShowToolTip();
    virtual void HideToolTip();
    virtual BOOL IsEditingSubject() { return m_pSubjectEditor != NULL; }
    virtual CRect GetSubjectEditorRect() { return m_rcSubjectEditor; }
    virtual CWnd* GetSubjectEditor() { return m_pSubjectEditor; }
    virtual BOOL IsShowingToolTip() { return m_bShowingToolTip; }
    virtual CString FormatEventTime(COleDateTime dtTime);
    virtual CRect GetMultiDayStartRect() { return m_rcStartTime; }
    virtual CRect GetMultiDayEndRect() { return m_rcEndTime; }
    virtual CRect GetTextRect() { return m_rcText; }
    virtual CRect GetStartTimeRect() { return m_rcFirstClock; }
    virtual CRect GetEndTimeRect() { return m_rcLastClock; }
    virtual CRect GetEventRect() { return m_rcEvent; }
    // The size of the text as the last layout measured it (or left to be measured when asked); (0, 0)
    // when it did not.
    CSize GetTextSize();
    virtual CRect GetEventMaxRect() { return m_rcEventMax; }
    virtual CRect GetReminderIconRect() { return m_rcReminderIcon; }
    virtual CRect GetRecurrenceIconRect() { return m_rcRecurrenceIcon; }
    virtual CRect GetMeetingIconRect() { return m_rcMeetingIcon; }
    virtual CRect GetPrivateIconRect() { return m_rcPrivateIcon; }
    virtual BOOL IsMultiDayTextAlign() { return m_bMultyDayTextAlign; }
    virtual DWORD GetMultiDayEventFlags() { return m_nMultiDayEventFlags; }
    // Marks the piece a master, or a slave of pMaster (holding a reference to the master).
    virtual void SetMultiDayMasterSlave(BOOL bMaster, CQKVCalendarViewEvent* pMaster);
    virtual void AddMultiDaySlave(CQKVCalendarViewEvent* pSlave, int nPlace);
    virtual void EnableToolTip(BOOL bEnable = TRUE)
    {
        m_bToolTipWaits = FALSE;
        m_bShowToolTip = bEnable;
    }
    virtual BOOL IsToolTipEnabled();
    virtual int GetEventPlaceNumber() { return m_nEventPlaceNumber; }
    virtual int GetTimelinePlaceNumber() { return m_nEventTimelinePlaceNumber; }
    // Every rectangle becomes rcEventMax, the two time rectangles its top-left point.
    virtual void AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber);
    virtual void AdjustLayout2(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) = 0;
    virtual void Draw(CDC* pDC) = 0;
    // Moves the open editor window to the editor rectangle without repainting it.
    virtual void AdjustSubjectEditor();
    virtual CString GetItemTextSubject();
    virtual CString GetItemTextLocation();
    // The text the month and week views measure: "subject (location)", or the subject alone.
    CString GetSubjectAndLocationText();
    virtual CString GetItemTextBody();
    virtual CString GetItemTextStartTime();
    virtual CString GetItemTextEndTime();
    // The text of the first kind in nFlags (or pcszDefault), cut to 255 characters except the markup
    // template, and offered to receivers of 10663 when the control asks for that kind.
    virtual CString GetItemText(DWORD dwFlags, LPCTSTR pcszDefault = NULL);
    virtual CString GetMarkupText();
    // The element parsed from the markup text, kept until the text changes; NULL without markup.
    virtual CQKVMarkupUIElement* GetMarkupUIElement();
    virtual void AdjustMultiDayEvent(CRect rcArea, int nPlace);
    virtual CString GetToolTipText();
    // Places the state icons from rc's top-left; answers the width they need.
    virtual int CalcIconsRect(CRect rc);
    virtual UINT SetTimer(UINT uElapse);
    virtual void KillTimer(UINT nIDEvent);
    virtual UINT GetToolTipTimeOut() { return 400; }
    virtual DWORD GetSubjectEditorStyles() { return ES_AUTOHSCROLL | ES_NOHIDESEL; }
    virtual CFont* GetSubjectEditorFont() { return NULL; }
    virtual void SetEventPlaceNumber(int nPlace);
    // Moves every rectangle vertically by nNewTop - nOldTop; answers the text rectangle's new top.
    virtual int ChangeEventPlace(int nPlace, int nOldTop, int nNewTop);

    // What the classic day-view drawing reads of a timed event: the bar marking the part of its rows
    // the event covers (top and bottom INT_MAX for a zero-length event), and whether its times are left
    // out of its text. The day view's events set them in their layout.
    virtual CRect GetTimeFrameRect() { return m_rcTimeFrame; }
    virtual BOOL IsHideTime() { return m_bHideTime; }

    CQKVCalendarViewEvent* GetMasterEvent() const { return m_pMasterEvent; }

    // Whether only its list holds it and it has no editor, tooltip or timer: a populate may refill it
    // instead of freeing it and making a new one.
    BOOL IsRecyclable() const;
    // Starts over as a new view event of pEvent (NULL: of none), taking a reference to it and dropping
    // what the last one held; every other member is as a new object has it, except what it knows of
    // a stored event it showed already.
    void Recycle(CQKVCalendarEvent* pEvent);
    // Ends its tooltip timer and tooltip while its group still lives: the group lets go of it, but
    // others still hold it and may let it go after the group is gone.
    void StopToolTipOfGroup();

    // The rectangles a theme's event part writes while it lays the event out.
    CRect& GetEventRectRef() { return m_rcEvent; }
    CRect& GetEventMaxRectRef() { return m_rcEventMax; }
    CRect& GetTextRectRef() { return m_rcText; }
    CRect& GetSubjectEditorRectRef() { return m_rcSubjectEditor; }
    CRect& GetTimeFrameRectRef() { return m_rcTimeFrame; }
    CRect& GetToolTipRectRef() { return m_rcToolTip; }
    CRect& GetStartTimeRectRef() { return m_rcFirstClock; }
    CRect& GetEndTimeRectRef() { return m_rcLastClock; }
    // Bit 0: laid out by a theme's timed-event part.
    DWORD m_dwThemeLayoutFlags = 0;

protected:
    // The event is handed out to be changed (GetEvent).
    virtual void OnHandedOut() {}
    // The group's day's view; NULL on any missing link.
    CQKVCalendarView* GetView();
    void DestroySubjectEditor();
    // Measures the subject and location text in the event font on the DC (the month and week views),
    // or, bLater, leaves it to be measured in the layout's context when first asked for: for an event
    // the layout shows nowhere. A DC whose context cannot be made again measures now.
    void MeasureText(CDC* pDC, CQKVCalendarTextSizeCache& sizes, CQKVCalendarPaintManager* pPaintManager, BOOL bLater);
    // Enables the tooltip when the text is wider than nWidth, deciding only when asked if its size is
    // not measured yet.
    void EnableToolTipForTextWiderThan(int nWidth);
    void DropTextLater();

    CRect m_rcEvent;
    CRect m_rcEventMax;
    CRect m_rcText;
    CSize m_szText;
    CRect m_rcStartTime;      // start clock of a multi-day bar
    CRect m_rcEndTime;        // end clock of a multi-day bar
    CRect m_rcFirstClock;     // start time of a single-day event
    CRect m_rcLastClock;      // end time of a single-day event
    DWORD m_nMultiDayEventFlags;
    CRect m_rcReminderIcon;
    CRect m_rcRecurrenceIcon;
    CRect m_rcMeetingIcon;
    CRect m_rcPrivateIcon;
    CRect m_rcSubjectEditor;
    CRect m_rcToolTip;
    CQKVMarkupUIElement* m_pMarkupUIElement;   // one reference, or NULL
    CString m_strMarkupSource;
    CQKVCalendarEvent* m_pEvent;                // one reference
    CQKVCalendarViewEvent* m_pMasterEvent;      // one reference, on a slave
    int m_nEventPlaceNumber;
    int m_nEventTimelinePlaceNumber;
    UINT m_nTimerID_ShowToolTip;
    CWnd* m_pSubjectEditor;                     // owned
    BOOL m_bMultyDayTextAlign;
    BOOL m_bShowToolTip;
    BOOL m_bShowingToolTip;
    CRect m_rcTimeFrame;
    BOOL m_bHideTime;
    CQKVCalendarTextSizeCache::CLater* m_pTextLater = NULL;   // one reference, while m_szText waits
    // What the layouts ask of the event. A provider's stored event never changes (a change replaces
    // it), so its answers are kept while the view event shows it, also when a populate refills the
    // view event with it: a crowded view's layout then reads no hidden event at all.
    struct EVENT_FACTS
    {
        bool bMultiday;
        bool bAllDay;
        bool bReminder;
        bool bPrivate;
        bool bMeeting;
        int nRecurrenceState;
    };
    // Never called without an event.
    const EVENT_FACTS& GetEventFacts();
    CQKVCalendarEvent* m_pFactsOf = NULL;   // the stored event m_facts answer for
    EVENT_FACTS m_facts = {};
    // The size of the text last measured of the stored event shown, and the number of the context it
    // was measured in (0: none): kept like the facts, for the layouts to come. A crowded view's
    // multi-day pieces would otherwise each read their event's texts and look them up every layout.
    CSize m_szKeptText = CSize(0, 0);
    UINT m_nKeptTextContext = 0;
    BOOL m_bToolTipWaits = FALSE;   // the tooltip waits for m_szText: shown when wider than the width below
    int m_nToolTipTextWidth = 0;
};

// The typed layer: the owning group (typed) and the view's form of the hit test.
template <class TGroup, class THitTest>
class CQKVCalendarViewEventT : public CQKVCalendarViewEvent
{
public:
    CQKVCalendarViewEventT(CQKVCalendarEvent* pEvent, TGroup* pGroup) : CQKVCalendarViewEvent(pEvent), m_pViewGroup(pGroup) {}

    using CQKVCalendarViewEvent::HitTestEx;

    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override
    {
        THitTest hitTest;
        BOOL bResult = HitTestEx(point, &hitTest);
        if (bResult && pHitTest)
            *pHitTest = (const QKV_CALENDAR_HITTESTINFO&)hitTest;
        return bResult;
    }
    CQKVCalendarViewGroup* GetViewGroup_() override { return m_pViewGroup; }

    virtual BOOL HitTestEx(CPoint point, THitTest* pHitTest) = 0;

    // Starts over in pGroup (NULL while spare) as a new view event of pEvent.
    void Recycle(CQKVCalendarEvent* pEvent, TGroup* pGroup)
    {
        CQKVCalendarViewEvent::Recycle(pEvent);
        m_pViewGroup = pGroup;
    }

    TGroup* GetViewGroup() const { return m_pViewGroup; }
    // A group that keeps what it read while nothing changed watches its events while it holds them:
    // it hears of each one handed out to be changed. An event that outlives its group is not watched.
    void SetWatchedByGroup(BOOL bWatched) { m_bWatchedByGroup = bWatched; }

protected:
    void OnHandedOut() override
    {
        if (m_pViewGroup && m_bWatchedByGroup)
            m_pViewGroup->OnEventHandedOut();
    }

    TGroup* m_pViewGroup;
    BOOL m_bWatchedByGroup = FALSE;
};

// The view's selected view events.
class CQKVCalendarViewEvents : public CQKVCalendarPtrCollectionT<CQKVCalendarViewEvent>
{
public:
    // The first member showing the same event with the same times; -1 for NULL or none.
    int Find(CQKVCalendarEvent* pEvent) const;
    using CQKVCalendarPtrCollectionT<CQKVCalendarViewEvent>::Find;
    // Removes every member showing the same event with the same times.
    void Remove(CQKVCalendarEvent* pEvent);
    using CQKVCalendarPtrCollectionT<CQKVCalendarViewEvent>::Remove;
};
