/*
 * Holds the state and behaviour that one shown piece of a calendar event needs in its view:
 * rectangles, texts, tooltip and in-place subject editor. A layout pass places the piece and
 * measures its text, joins the pieces of a multi-day event under a master piece, and then settles
 * text and icons in OnPostAdjustLayout. View and control are looked up through the parent group at
 * each call, so a piece without a group mostly does nothing. Texts pass through GetItemText, where
 * the application may replace them. Facts and text size are kept for stored events, and must be
 * dropped whenever the event pointer changes. The list class at the end finds and removes pieces
 * by the event they show.
 */
#include "calendar/views/QKVCalendarViewEvent.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewEventSubjectEditor.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVMarkupServices.h"
#include "markup/QKVMarkup.h"

#include <framework/OleVariant.h>
#include <algorithm>

namespace
{
const int QKV_MAX_ITEM_TEXT = 255;
const int ICON_HEIGHT = 11;

} // namespace

// Takes its own reference on the event, which the destructor, Recycle or GetEvent gives back
// later. A NULL event is accepted, which is why the methods below test m_pEvent.
CQKVCalendarViewEvent::CQKVCalendarViewEvent(CQKVCalendarEvent* pEvent)
    : m_szText(0, 0), m_nMultiDayEventFlags(0), m_pMarkupUIElement(NULL), m_pEvent(pEvent), m_pMasterEvent(NULL),
      m_nEventPlaceNumber(0), m_nEventTimelinePlaceNumber(0), m_nTimerID_ShowToolTip(0), m_pSubjectEditor(NULL),
      m_bMultyDayTextAlign(FALSE), m_bShowToolTip(TRUE), m_bShowingToolTip(FALSE), m_bHideTime(TRUE)
{
    if (m_pEvent)
        m_pEvent->InternalAddRef();
}

// Frees what the object itself owns. The tooltip timer, a shown tooltip and an edit known to the
// view are ended in OnBeforeDestroy, which needs the parent group.
CQKVCalendarViewEvent::~CQKVCalendarViewEvent()
{
    DestroySubjectEditor();
    if (m_pEvent)
        m_pEvent->InternalRelease();
    if (m_pMasterEvent)
        m_pMasterEvent->InternalRelease();
    QKVMarkupReleaseElement(&m_pMarkupUIElement);
    DropTextLater();
}

// Swaps a stored event for a clone before giving it out, so a caller's changes do not reach the
// stored object. If cloning yields nothing, the event already held is returned. No reference is
// added for the caller, who has to add one to keep the event beyond the life of this object.
CQKVCalendarEvent* CQKVCalendarViewEvent::GetEvent()
{
    // Whoever takes the event may change it, the copy made here or an event that is no stored one.
    if (m_pEvent)
        OnHandedOut();
    if (m_pEvent && m_pEvent->IsStoredObject())
    {
        if (CQKVCalendarEventPtr ptrCopy = m_pEvent->CloneEvent())
        {
            m_pEvent->InternalRelease();
            // Detach passes the smart pointer's reference on to m_pEvent, so no further
            // InternalAddRef is needed.
            m_pEvent = ptrCopy.Detach();
            // The kept facts and text size belong to the event just released. NULL here makes
            // GetEventFacts read again, and a context of 0 never matches in MeasureText.
            m_pFactsOf = NULL;
            m_nKeptTextContext = 0;
        }
    }
    return m_pEvent;
}

// The object may be refilled when its holder has the last reference and nothing visible or pending
// is tied to it. A slave piece that still points here as its master holds a reference too, which
// keeps the master from being reused.
BOOL CQKVCalendarViewEvent::IsRecyclable() const
{
    return m_dwRef == 1 && !m_pSubjectEditor && !m_nTimerID_ShowToolTip && !m_bShowingToolTip;
}

// Brings a used object back to an empty layout state for the next event. Editor, timer and shown
// tooltip are not touched, so IsRecyclable has to be true before the call.
void CQKVCalendarViewEvent::Recycle(CQKVCalendarEvent* pEvent)
{
    // Refilled with the event it holds, it keeps its reference and what it knows of a stored event.
    if (pEvent != m_pEvent)
    {
        // The new reference is taken before the old one is dropped, so the new event stays alive
        // even if the old one was what held it.
        if (pEvent)
            pEvent->InternalAddRef();
        if (m_pEvent)
            m_pEvent->InternalRelease();
        m_pEvent = pEvent;
        m_pFactsOf = NULL;
        // Without this reset the new event could be laid out with the text width of the previous
        // one, because MeasureText trusts a matching context.
        m_nKeptTextContext = 0;
    }
    if (m_pMasterEvent)
        m_pMasterEvent->InternalRelease();
    m_pMasterEvent = NULL;
    QKVMarkupReleaseElement(&m_pMarkupUIElement);
    m_pMarkupUIElement = NULL;
    // Emptied together with the element, since GetMarkupUIElement compares against this text to
    // decide whether to parse again.
    m_strMarkupSource.Empty();
    m_rcEvent = m_rcEventMax = m_rcText = CRect();
    m_rcStartTime = m_rcEndTime = m_rcFirstClock = m_rcLastClock = CRect();
    m_rcReminderIcon = m_rcRecurrenceIcon = m_rcMeetingIcon = m_rcPrivateIcon = CRect();
    m_rcSubjectEditor = m_rcToolTip = m_rcTimeFrame = CRect();
    m_szText = CSize(0, 0);
    DropTextLater();
    m_nMultiDayEventFlags = 0;
    m_nEventPlaceNumber = m_nEventTimelinePlaceNumber = 0;
    m_bMultyDayTextAlign = FALSE;
    EnableToolTip(TRUE);
    m_bHideTime = TRUE;
    m_dwThemeLayoutFlags = 0;
}

// Cancels a waiting tooltip and hides a shown one, both of which go through the group. An open
// subject edit is left running, unlike in OnBeforeDestroy.
void CQKVCalendarViewEvent::StopToolTipOfGroup()
{
    if (m_nTimerID_ShowToolTip)
        KillTimer(m_nTimerID_ShowToolTip);
    m_nTimerID_ShowToolTip = 0;
    if (m_bShowingToolTip)
        HideToolTip();
}

// Closes and deletes the editor without reading its text. Since the object is deleted here, an
// editor made by a theme must come from new and must not delete itself when its window is
// destroyed.
void CQKVCalendarViewEvent::DestroySubjectEditor()
{
    CWnd* pEditor = m_pSubjectEditor;
    // Cleared before DestroyWindow, because the messages sent while the window closes can lead
    // back here. A nested call then finds no editor and cannot delete it twice.
    m_pSubjectEditor = NULL;
    if (!pEditor)
        return;
    if (pEditor->GetSafeHwnd())
        pEditor->DestroyWindow();
    delete pEditor;
}

// Climbs from group to day to view and returns NULL as soon as one step is absent, for example for
// a piece that has no group.
CQKVCalendarView* CQKVCalendarViewEvent::GetView()
{
    CQKVCalendarViewGroup* pGroup = GetViewGroup_();
    CQKVCalendarViewDay* pDay = pGroup ? pGroup->GetViewDay_() : NULL;
    return pDay ? pDay->GetView_() : NULL;
}

CQKVCalendarControl* CQKVCalendarViewEvent::GetCalendarControl()
{
    CQKVCalendarViewGroup* pGroup = GetViewGroup_();
    return pGroup ? pGroup->GetCalendarControl() : NULL;
}

// Looks for the event by its IDs and times, not for this object. All pieces of one multi-day event
// therefore report the same selection state.
BOOL CQKVCalendarViewEvent::IsSelected()
{
    CQKVCalendarView* pView = GetView();
    CQKVCalendarViewEvents* pSelected = pView ? pView->GetSelectedViewEvents() : NULL;
    return pSelected && m_pEvent && pSelected->Find(m_pEvent) >= 0;
}

// The selection is kept by the view, with no flag here, so without a view the result is FALSE and
// nothing is selected.
BOOL CQKVCalendarViewEvent::SetSelected(BOOL bSelect)
{
    CQKVCalendarView* pView = GetView();
    return pView ? pView->SelectViewEvent(this, bSelect) : FALSE;
}

// Reads the event's properties once and answers from the copy while the same stored event is held.
// Callers must make sure that m_pEvent is set.
const CQKVCalendarViewEvent::EVENT_FACTS& CQKVCalendarViewEvent::GetEventFacts()
{
    if (m_pEvent == m_pFactsOf)
        return m_facts;
    m_facts.bAllDay = m_pEvent->IsAllDayEvent() != FALSE;
    // An all-day event counts as multi-day even when it covers one day, so it is laid out as a
    // bar. A timed event does so from a period of 2 days upwards.
    m_facts.bMultiday = m_facts.bAllDay || m_pEvent->GetEventPeriodDays() > 1;
    m_facts.bReminder = m_pEvent->IsReminder() != FALSE;
    m_facts.bPrivate = m_pEvent->IsPrivate() != FALSE;
    m_facts.bMeeting = m_pEvent->IsMeeting() != FALSE;
    m_facts.nRecurrenceState = m_pEvent->GetRecurrenceState();
    // An event that is not stored can change at any time, so it is not remembered and its facts
    // are read again on the next call.
    m_pFactsOf = m_pEvent->IsStoredObject() ? m_pEvent : NULL;
    return m_facts;
}

BOOL CQKVCalendarViewEvent::IsMultidayEvent()
{
    return m_pEvent && GetEventFacts().bMultiday;
}

CString CQKVCalendarViewEvent::FormatEventTime(COleDateTime dtTime)
{
    CQKVCalendarView* pView = GetView();
    return pView ? pView->FormatEventTime(dtTime) : CString();
}

// Returns 0 when there is no group. Since 0 also stands for "no timer pending", a failed start is
// simply tried again on a later mouse move.
UINT CQKVCalendarViewEvent::SetTimer(UINT uElapse)
{
    CQKVCalendarViewGroup* pGroup = GetViewGroup_();
    return pGroup ? pGroup->SetTimer(uElapse) : 0;
}

void CQKVCalendarViewEvent::KillTimer(UINT nIDEvent)
{
    if (CQKVCalendarViewGroup* pGroup = GetViewGroup_())
        pGroup->KillTimer(nIDEvent);
}

// ------------------------------------------------------------------------------------------------
// Layout

void CQKVCalendarViewEvent::AdjustLayout(CDC* /*pDC*/, const CRect& rcEventMax, int nEventPlaceNumber)
{
    // The whole area is the starting point for event, text, editor and tooltip, and later steps
    // narrow it. The two clock rectangles start empty at the top left corner.
    m_rcEvent = m_rcEventMax = m_rcSubjectEditor = m_rcToolTip = m_rcText = rcEventMax;
    m_rcFirstClock = m_rcLastClock = CRect(rcEventMax.TopLeft(), rcEventMax.TopLeft());
    m_nEventPlaceNumber = nEventPlaceNumber;
    DropTextLater();
}

// Gets the text size in one of three ways: the size kept from an earlier call, a postponed
// measurement that GetTextSize completes, or a measurement at once. After postponing, m_szText is
// not up to date until GetTextSize has run.
void CQKVCalendarViewEvent::MeasureText(CDC* pDC, CQKVCalendarTextSizeCache& sizes,
                                        CQKVCalendarPaintManager* pPaintManager, BOOL bLater)
{
    DropTextLater();
    // The text of a stored event never changes (a change replaces the event) unless the application
    // gives it: measured in the same context, it measures as it did.
    CQKVCalendarControl* pControl = GetCalendarControl();
    // A match with m_pFactsOf means that GetEventFacts found this event to be stored. Any other
    // event gets context 0, and its size is never reused. An application that supplies subject or
    // location also rules out reuse, as its answer can differ from call to call.
    const BOOL bKeep = m_pEvent && m_pEvent == m_pFactsOf && pControl &&
                       !(pControl->GetAskItemTextFlags() & (qkvCalendarItemTextSubject | qkvCalendarItemTextLocation));
    const UINT nContext = bKeep ? sizes.GetEventTextContext(pDC, pPaintManager) : 0;
    if (nContext && nContext == m_nKeptTextContext)
    {
        m_szText = m_szKeptText;
        return;
    }
    // When the cache offers no postponed measurement, the pointer is NULL and the text is measured
    // right below.
    m_pTextLater = bLater ? sizes.GetLater(pDC, pPaintManager) : NULL;
    if (m_pTextLater)
        return;
    m_szText = sizes.GetEventTextExtent(pDC, pPaintManager, GetSubjectAndLocationText());
    m_szKeptText = m_szText;
    m_nKeptTextContext = nContext;
}

// Gives back the reference on a postponed measurement that is no longer wanted. It can be called
// repeatedly, as the pointer is NULL afterwards.
void CQKVCalendarViewEvent::DropTextLater()
{
    if (m_pTextLater)
        m_pTextLater->Release();
    m_pTextLater = NULL;
}

// Completes a postponed measurement on the first request and returns the stored size from then on.
CSize CQKVCalendarViewEvent::GetTextSize()
{
    if (CQKVCalendarTextSizeCache::CLater* pLater = m_pTextLater)
    {
        // Cleared before the text is built, because building it may notify the application, and
        // code run from there can come back to this object. The measurement is thus used and
        // released once.
        m_pTextLater = NULL;
        m_szText = pLater->GetTextExtent(GetSubjectAndLocationText());
        pLater->Release();
    }
    return m_szText;
}

// Turns the tooltip on when the text does not fit. With a width of 80, a text of 120 enables it
// and a text of exactly 80 does not. If the measurement is postponed, the width is noted and
// IsToolTipEnabled decides later.
void CQKVCalendarViewEvent::EnableToolTipForTextWiderThan(int nWidth)
{
    if (m_pTextLater)
    {
        m_bToolTipWaits = TRUE;
        m_nToolTipTextWidth = nWidth;
    }
    else
        EnableToolTip(nWidth < m_szText.cx);
}

BOOL CQKVCalendarViewEvent::IsToolTipEnabled()
{
    // The postponed text is measured here, when the answer is really needed, so events the mouse
    // never visits are spared that cost.
    if (m_bToolTipWaits)
        EnableToolTip(m_nToolTipTextWidth < GetTextSize().cx);
    return m_bShowToolTip;
}

// Runs after the rectangles and multi-day joins are set, since it uses the final event width and
// both clock widths. For a bar it centres icons and text together, then moves an open editor to
// the new place.
void CQKVCalendarViewEvent::OnPostAdjustLayout()
{
    if (IsMultidayEvent())
    {
        m_rcSubjectEditor = m_rcEvent;
        m_rcSubjectEditor.left += 1;

        m_rcText = m_rcEvent;
        // Leaves room for the clock and 4 pixels, but keeps at least one pixel of text. A text 20
        // wide beside a clock of 30 moves by min(19, 34) = 19. The outer max stops an empty
        // rectangle from growing outwards.
        m_rcText.left += std::max(0, std::min(m_rcText.Width() - 1, m_rcStartTime.Width() + 4));
        m_rcText.right -= std::max(0, std::min(m_rcText.Width() - 1, m_rcEndTime.Width() + 4));

        // This first call is made for the width of the icons. The rectangles it stores are
        // overwritten by the second call below, once the left edge x is known.
        int nIcons = CalcIconsRect(m_rcEvent);
        int nCenter = (m_rcText.left + m_rcText.right) / 2;
        int nHalf = m_szText.cx / 2;
        // Example: text area 0 to 200, text 60 wide, icons 15. The centre is 100, so the icons
        // start at 100 - 30 - 15 - 3 = 52 and end 3 pixels before the centred text at 70.
        int x = std::max(nCenter - nHalf - nIcons - 3, (int)m_rcText.left);
        if (nCenter > m_rcText.left + nHalf + nIcons)
        {
            CalcIconsRect(CRect(x, m_rcText.top, m_rcText.right, m_rcText.bottom));
            m_bMultyDayTextAlign = FALSE;
        }
        else
        {
            // Too narrow for centring: in an area of 0 to 80 with the same text and icons, 40 is
            // not above 45. The icons then start at the left edge and the text begins after them
            // at 15.
            int w = CalcIconsRect(CRect(x, m_rcText.top, m_rcText.right, m_rcText.bottom));
            // When the icons use up the whole width, the text becomes empty instead of getting a
            // left edge beyond its right one.
            if (m_rcText.left + w < m_rcText.right)
                m_rcText.left += w;
            else
                m_rcText.left = m_rcText.right;
            m_bMultyDayTextAlign = TRUE;
        }
    }
    m_rcToolTip = m_rcEvent;
    AdjustSubjectEditor();
}

// Places the reminder, private, recurrence and meeting icons of an event. The reminder icon comes first; the
// others go down in a column while the event is tall enough, else to the right in a row. All rectangles are
// clipped to the event; returns the width the icons take beside the text. A crowded view places the icons of
// every event, shown or not, most of them with no icon at all: the rectangles are made in locals and stored
// once.
int CQKVCalendarViewEvent::CalcIconsRect(CRect rc)
{
    rc.OffsetRect(0, 2);
    // Taking the minimum on both edges shrinks an icon that crosses the right border and empties
    // one that lies beyond it. With a right border of 20, 15 to 30 becomes 15 to 20, and 30 to 45
    // becomes 20 to 20.
    const auto Clipped = [&rc](int nLeft, int nTop, int nRight, int nBottom) {
        return CRect(std::min<int>(nLeft, rc.right), std::min<int>(nTop, rc.bottom), std::min<int>(nRight, rc.right),
                     std::min<int>(nBottom, rc.bottom));
    };
    if (!m_pEvent)
    {
        m_rcReminderIcon = m_rcRecurrenceIcon = m_rcMeetingIcon = m_rcPrivateIcon =
            CRect(rc.left, rc.top, rc.left, rc.top + ICON_HEIGHT);
        return 0;
    }
    // An icon that does not apply gets this rectangle without width, so no stale position from an
    // earlier layout remains.
    const CRect rcZero = Clipped(rc.left, rc.top, rc.left, rc.top + ICON_HEIGHT);
    const EVENT_FACTS* pFacts = &GetEventFacts();
    const int nState = pFacts->nRecurrenceState;
    // State 2 and every odd state show the recurrence icon; states such as 0 or 4 do not.
    const BOOL bRecurrence = (nState & 1) || nState == 2 || nState == 3;
    if (!(pFacts->bReminder || pFacts->bPrivate || pFacts->bMeeting || bRecurrence))
    {
        m_rcReminderIcon = m_rcRecurrenceIcon = m_rcMeetingIcon = m_rcPrivateIcon = rcZero;
        return 0;
    }

    CRect rcReminder = rcZero, rcPrivate = rcZero, rcRecurrence = rcZero, rcMeeting = rcZero;
    // The next free place is tracked in both directions, because a column goes on below the
    // reminder icon and a row goes on to its right.
    int nNextRowTop = rc.top;
    int nNextColumnLeft = rc.left;
    if (pFacts->bReminder)
    {
        rcReminder = Clipped(rc.left, rc.top, rc.left + 15, rc.top + ICON_HEIGHT);
        nNextRowTop = rc.top + ICON_HEIGHT;
        nNextColumnLeft = rc.left + 15;
    }
    struct ICON
    {
        BOOL bShow;
        CRect* pRect;
        int nWidth;
    };
    // The order here is the order of placing, so the first entries get the column and later ones
    // may be pushed into the row.
    const ICON arIcons[] = {{pFacts->bPrivate, &rcPrivate, 11},
                            {bRecurrence, &rcRecurrence, 15},
                            {pFacts->bMeeting, &rcMeeting, 15}};
    BOOL bOtherIcon = FALSE;
    for (const ICON& icon : arIcons)
    {
        if (!icon.bShow)
            continue;
        bOtherIcon = TRUE;
        // A place in the column needs more than 22 pixels below the icons already there. In a
        // height of 40 with a reminder, the private icon fits at 11 (29 left), but the recurrence
        // icon would start at 22 (18 left) and goes into the row at 15.
        if (rc.bottom - nNextRowTop - ICON_HEIGHT > ICON_HEIGHT)
        {
            *icon.pRect = Clipped(rc.left, nNextRowTop, rc.left + icon.nWidth, nNextRowTop + ICON_HEIGHT);
            nNextRowTop += ICON_HEIGHT;
        }
        else
        {
            *icon.pRect = Clipped(nNextColumnLeft, rc.top, nNextColumnLeft + icon.nWidth, rc.top + ICON_HEIGHT);
            nNextColumnLeft += icon.nWidth;
        }
    }
    m_rcReminderIcon = rcReminder;
    m_rcPrivateIcon = rcPrivate;
    m_rcRecurrenceIcon = rcRecurrence;
    m_rcMeetingIcon = rcMeeting;
    int nWidth = nNextColumnLeft - rc.left;
    // Icons in the column do not advance nNextColumnLeft, so a width of at least 15 is reserved
    // for them. A lone private icon in a column gives 0 and returns 15; a reminder with one 15
    // wide icon in the row returns 30.
    return bOtherIcon ? std::max(nWidth, 15) : nWidth;
}

// Places a piece of an event bar in its row (nPlace) of the day's area and tells which piece it is: first,
// middle or last day of a multi-day event. The first piece of a timed event keeps room for a start clock.
void CQKVCalendarViewEvent::AdjustMultiDayEvent(CRect rcArea, int nPlace)
{
    CQKVCalendarViewGroup* pGroup = GetViewGroup_();
    CQKVCalendarViewDay* pDay = pGroup ? pGroup->GetViewDay_() : NULL;
    CQKVCalendarView* pView = pDay ? pDay->GetView_() : NULL;
    CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
    if (!pPaintManager || !m_pEvent)
        return;

    int nRowHeight = pView->GetRowHeight();
    // One pixel is left free above and below: with the area at 100 and rows of 20, place 2 runs
    // from 141 to 159. Left and right are not set here and must already be right from the earlier
    // layout.
    m_rcEventMax.top = rcArea.top + nPlace * nRowHeight + 1;
    m_rcEventMax.bottom = rcArea.top + (nPlace + 1) * nRowHeight - 1;
    // Drops the flags of an earlier layout, including master and slave, so pieces must be joined
    // after this call.
    m_nMultiDayEventFlags = 0;
    m_rcEvent = m_rcEventMax;
    m_rcEvent.DeflateRect(4, 0);

    if (!IsMultidayEvent())
    {
        m_nMultiDayEventFlags = qkvCalendarMultiDayNoMultiDay;
        return;
    }

    m_rcText = m_rcEvent;
    // Starts without width, so a piece that shows no start clock takes no room for one in
    // OnPostAdjustLayout.
    m_rcStartTime.SetRect(m_rcEvent.left, m_rcEvent.top, m_rcEvent.left, m_rcEvent.top);
    CSize szClock = pPaintManager->GetClockSize();

    COleDateTime dtDay = CQKVCalendarUtils::ResetTime(pDay->GetDayDate());
    COleDateTime dtStart = m_pEvent->GetStartTime();
    COleDateTime dtStartDay = CQKVCalendarUtils::ResetTime(dtStart);
    COleDateTime dtLastDay = CQKVCalendarUtils::GetEventLastDay(m_pEvent);
    if (CQKVCalendarUtils::IsEqualDateTime(dtDay, dtStartDay))
    {
        m_nMultiDayEventFlags |= qkvCalendarMultiDayFirst;
        // An event that starts at midnight shows no clock, just like an all-day event.
        if (!m_pEvent->IsAllDayEvent() && !CQKVCalendarUtils::IsZeroTime(dtStart))
        {
            m_rcStartTime.right = m_rcStartTime.left + szClock.cx;
            m_rcStartTime.bottom = m_rcStartTime.top + szClock.cy;
            m_rcText.left += szClock.cx + 4;
        }
    }
    // First and last are tested separately, so an all-day event of one day gets both flags. Middle
    // applies strictly between the two days, and a day outside the event gets none.
    if (CQKVCalendarUtils::IsEqualDateTime(dtDay, dtLastDay))
        m_nMultiDayEventFlags |= qkvCalendarMultiDayLast;
    else if (dtDay > dtStartDay && dtDay < dtLastDay)
        m_nMultiDayEventFlags |= qkvCalendarMultiDayMiddle;

    m_rcFirstClock.SetRect(m_rcEventMax.left, m_rcEventMax.top, m_rcEventMax.left, m_rcEventMax.bottom);
    m_rcLastClock = m_rcEventMax;
}

// Marks a piece as master, or ties it as slave to its master. A slave holds a reference on its
// master, which keeps that pointer valid for StartEditSubject.
void CQKVCalendarViewEvent::SetMultiDayMasterSlave(BOOL bMaster, CQKVCalendarViewEvent* pMaster)
{
    if (bMaster)
    {
        m_nMultiDayEventFlags |= qkvCalendarMultiDayMaster;
        return;
    }
    m_nMultiDayEventFlags |= qkvCalendarMultiDaySlave;
    // Added before the old master is released, so passing the same master again cannot free it in
    // between.
    if (pMaster)
        pMaster->InternalAddRef();
    if (m_pMasterEvent)
        m_pMasterEvent->InternalRelease();
    m_pMasterEvent = pMaster;
}

// Called on the master for a piece on a later day: the slave moves to the given row and the
// master's rectangles stretch over it. Each visible slave sets the right edge anew, so slaves have
// to be added in day order. A master from 10 to 100 with a slave ending at 200 then covers 10 to
// 200.
void CQKVCalendarViewEvent::AddMultiDaySlave(CQKVCalendarViewEvent* pSlave, int nPlace)
{
    CQKVCalendarViewGroup* pSlaveGroup = pSlave ? pSlave->GetViewGroup_() : NULL;
    if (!pSlaveGroup || !m_pEvent)
        return;
    pSlaveGroup->ExchangeEventPlace(pSlave, nPlace);
    pSlave->SetMultiDayMasterSlave(FALSE, this);

    // A hidden slave does not widen the bar, but it is still linked and can still mark the bar's
    // last day below.
    if (pSlave->IsVisible())
    {
        m_rcEvent.right = pSlave->GetEventRect().right;
        m_rcText.right = m_rcEvent.right;
        m_rcEventMax.right = pSlave->GetEventMaxRect().right;
        // Kept without width until the last day is joined, so a bar that continues beyond the
        // shown days has no end clock.
        m_rcEndTime.SetRect(m_rcText.right, m_rcText.top, m_rcText.right, m_rcText.top);
    }
    if (pSlave->GetMultiDayEventFlags() & qkvCalendarMultiDayLast)
    {
        m_nMultiDayEventFlags |= qkvCalendarMultiDayLast;
        if (!m_pEvent->IsAllDayEvent() && !CQKVCalendarUtils::IsZeroTime(m_pEvent->GetEndTime()))
        {
            CQKVCalendarView* pView = GetView();
            CQKVCalendarPaintManager* pPaintManager = pView ? pView->GetPaintManager() : NULL;
            CSize szClock = pPaintManager ? pPaintManager->GetClockSize() : CSize(0, 0);
            // Puts the end clock at the right end of the bar. OnPostAdjustLayout later works out
            // the text area again from m_rcEvent and the widths of both clocks.
            m_rcEndTime.SetRect(m_rcText.right - szClock.cx - 1, m_rcText.top, m_rcText.right, m_rcText.top + szClock.cy);
            m_rcText.right -= szClock.cx;
        }
    }
}

// Moves by the difference between the rows: from place 1 to place 3 with rows of 20, everything
// goes down by 40.
void CQKVCalendarViewEvent::SetEventPlaceNumber(int nPlace)
{
    CQKVCalendarView* pView = GetView();
    int nRowHeight = pView ? pView->GetRowHeight() : 1;
    ChangeEventPlace(nPlace, m_rcEvent.top, m_rcEvent.top + nRowHeight * (nPlace - m_nEventPlaceNumber));
}

// Shifts the piece by nNewTop - nOldTop, records its place and returns the new top of the text.
// The two tops count just through their difference.
int CQKVCalendarViewEvent::ChangeEventPlace(int nPlace, int nOldTop, int nNewTop)
{
    int dy = nNewTop - nOldTop;
    // The placing of a crowded week sets every place number with nothing to move.
    if (dy != 0)
    {
        // These rectangles must move together, or painting, hit testing and editor would disagree
        // on where the event is. A new rectangle that follows the event belongs in this list.
        CRect* arRects[] = {&m_rcStartTime,  &m_rcEndTime,        &m_rcFirstClock,  &m_rcLastClock,
                            &m_rcReminderIcon, &m_rcRecurrenceIcon, &m_rcMeetingIcon, &m_rcPrivateIcon,
                            &m_rcEvent,      &m_rcEventMax,       &m_rcSubjectEditor, &m_rcToolTip,
                            &m_rcText};
        for (CRect* pRect : arRects)
            pRect->OffsetRect(0, dy);
    }
    m_nEventPlaceNumber = nPlace;
    return m_rcText.top;
}

// ------------------------------------------------------------------------------------------------
// Texts

CString CQKVCalendarViewEvent::GetItemTextSubject()
{
    return GetItemText(qkvCalendarItemTextSubject);
}

CString CQKVCalendarViewEvent::GetItemTextLocation()
{
    return GetItemText(qkvCalendarItemTextLocation);
}

// Builds the text that gets measured, such as "Lunch (Cafe)" for subject "Lunch" and location
// "Cafe". Both parts go through GetItemText separately, so the length limit applies to each part
// and not to the sum.
CString CQKVCalendarViewEvent::GetSubjectAndLocationText()
{
    CString strText = GetItemTextSubject();
    CString strLocation = GetItemTextLocation();
    if (!strLocation.IsEmpty())
        strText += _T(" (") + strLocation + _T(")");
    return strText;
}

CString CQKVCalendarViewEvent::GetItemTextBody()
{
    return GetItemText(qkvCalendarItemTextBody);
}

CString CQKVCalendarViewEvent::GetItemTextStartTime()
{
    return GetItemText(qkvCalendarItemTextStartTime);
}

CString CQKVCalendarViewEvent::GetItemTextEndTime()
{
    return GetItemText(qkvCalendarItemTextEndTime);
}

// The text the views show for one part of an event (subject, location, body, times or markup template),
// cut to the maximum item length. The application may replace it through the item-text notification, asked
// only for the parts it said it wants to provide.
CString CQKVCalendarViewEvent::GetItemText(DWORD dwFlags, LPCTSTR pcszDefault)
{
    // The control is needed for the notification settings, so a piece without a group yields an
    // empty text.
    CQKVCalendarControl* pControl = GetCalendarControl();
    if (!pControl || !m_pEvent)
        return CString();

    CString strText;
    BOOL bTemplate = FALSE;   // a markup template is taken whole
    // A given default wins over the event's own data, and dwFlags then just tells the application
    // which part it is. Otherwise the first matching branch decides; start and end time are the
    // two flags that can be combined.
    if (pcszDefault)
        strText = pcszDefault;
    else if (dwFlags & qkvCalendarItemTextSubject)
        strText = m_pEvent->GetSubject();
    else if (dwFlags & qkvCalendarItemTextLocation)
        strText = m_pEvent->GetLocation();
    else if (dwFlags & qkvCalendarItemTextBody)
        strText = m_pEvent->GetBody();
    else if (dwFlags & (qkvCalendarItemTextStartTime | qkvCalendarItemTextEndTime))
    {
        if (dwFlags & qkvCalendarItemTextStartTime)
            strText = FormatEventTime(m_pEvent->GetStartTime());
        if (dwFlags & qkvCalendarItemTextEndTime)
        {
            // The dash is added between two times, so an end time asked for alone stands without
            // it.
            if (!strText.IsEmpty())
                strText += _T("-");
            strText += FormatEventTime(m_pEvent->GetEndTime());
        }
    }
    else if (dwFlags & qkvCalendarItemTextMarkupTemplate)
    {
        bTemplate = TRUE;
        COleVariant varTemplate;
        if (m_pEvent->GetCustomProperties()->GetProperty(_T("qkvMarkupTemplate"), varTemplate) &&
            varTemplate.vt == VT_BSTR)
            strText = varTemplate.bstrVal;
    }
    else
        return CString();

    // The cut comes before the application is asked, so a text it supplies is not shortened here.
    if (!bTemplate && strText.GetLength() > QKV_MAX_ITEM_TEXT)
        strText = strText.Left(QKV_MAX_ITEM_TEXT);

    // One shared flag is enough: a request for start and end time also reaches an application that
    // asked for start times alone.
    if (pControl->GetAskItemTextFlags() & dwFlags)
    {
        // The handler changes the text through the address of this local variable, so it must not
        // keep that address after it returns.
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {(int)dwFlags, &strText, this, NULL, 0};
        pControl->SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
    }
    return strText;
}

// A single-day event leads with its times, or just the start when start and end are equal; a
// multi-day event shows none. The application can replace the parts and, at the end, the finished
// text.
CString CQKVCalendarViewEvent::GetToolTipText()
{
    if (!m_pEvent)
        return CString();
    CString strText;
    if (!IsMultidayEvent())
    {
        BOOL bSameTimes = CQKVCalendarUtils::IsEqualDateTime(m_pEvent->GetStartTime(), m_pEvent->GetEndTime());
        strText = GetItemText(bSameTimes ? qkvCalendarItemTextStartTime
                                         : qkvCalendarItemTextStartTime | qkvCalendarItemTextEndTime);
        if (!strText.IsEmpty())
            strText += _T(" ");
    }
    strText += GetItemTextSubject();

    CQKVCalendarControl* pControl = GetCalendarControl();
    if (pControl && pControl->GetPaintTheme() == 3)
    {
        CString strLocation = GetItemTextLocation();
        if (!strLocation.IsEmpty())
            strText += _T("\n(") + strLocation + _T(")");
    }
    if (pControl && (pControl->GetAskItemTextFlags() & qkvCalendarItemTextToolTip))
    {
        QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {qkvCalendarItemTextToolTip, &strText, this, NULL, 0};
        pControl->SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
    }
    return strText;
}

CString CQKVCalendarViewEvent::GetMarkupText()
{
    CString strMarkup = GetItemText(qkvCalendarItemTextMarkupTemplate);
    strMarkup.Trim(_T(" \t\n\r"));
    struct FIELD
    {
        LPCTSTR pcszPath;
        DWORD dwItem;
    };
    // A match covers the start of the remaining text, so ".../Event/BodyText" gives the body
    // followed by "Text". The search below does not stop at the first hit, so of two paths where
    // one begins with the other, the longer has to come later.
    static const FIELD arFields[] = {{_T("/Calendar/Events/Event/Subject"), qkvCalendarItemTextSubject},
                                     {_T("/Calendar/Events/Event/Location"), qkvCalendarItemTextLocation},
                                     {_T("/Calendar/Events/Event/Body"), qkvCalendarItemTextBody},
                                     {_T("/Calendar/Events/Event/StartTime"), qkvCalendarItemTextStartTime},
                                     {_T("/Calendar/Events/Event/EndTime"), qkvCalendarItemTextEndTime}};
    // One pass over the template: an event's text is escaped, and a path inside it stays text.
    CString strResult;
    for (LPCTSTR p = strMarkup; *p;)
    {
        const FIELD* pField = NULL;
        for (const FIELD& field : arFields)
        {
            if (_tcsncmp(p, field.pcszPath, _tcslen(field.pcszPath)) == 0)
                pField = &field;
        }
        if (pField == NULL)
        {
            strResult += *p++;
            continue;
        }
        strResult += QKVMarkupEscapeText(GetItemText(pField->dwItem));
        p += _tcslen(pField->pcszPath);
    }
    return strResult;
}

// Returns NULL when the control has no markup context or the event no template. The element stays
// owned by this object and is released when the text changes, so callers should not hold on to it.
CQKVMarkupUIElement* CQKVCalendarViewEvent::GetMarkupUIElement()
{
    CQKVCalendarControl* pControl = GetCalendarControl();
    if (!pControl || !pControl->GetMarkupContext())
        return NULL;
    CString strMarkup = GetMarkupText();
    if (strMarkup.IsEmpty())
        return NULL;
    // The text is built on every call, which catches changes made by the application, while
    // parsing runs when it differs from the last source or no element exists.
    if (!m_pMarkupUIElement || strMarkup != m_strMarkupSource)
    {
        QKVMarkupReleaseElement(&m_pMarkupUIElement);
        // Declared as UTF-8 when it goes beyond ASCII, so every character a user typed survives.
        m_pMarkupUIElement = QKVMarkupParseText(pControl->GetMarkupContext(), QKVMarkupEncodeText(strMarkup));
        m_strMarkupSource = strMarkup;
    }
    return m_pMarkupUIElement;
}

// ------------------------------------------------------------------------------------------------
// Tooltip

// Mouse over an event: the resize and move grips set the cursor (unless the view forbids that edit), the text
// starts the tooltip timer. The tooltip waits while a button is down or a drag or subject edit is running,
// and a multi-day event gets one only when resources are shown side by side.
void CQKVCalendarViewEvent::OnMouseMove(UINT nFlags, CPoint point)
{
    CQKVCalendarView* pView = GetView();
    CQKVCalendarControl* pControl = pView ? pView->GetCalendarControl() : NULL;
    if (!pControl)
        return;

    QKV_CALENDAR_HITTESTINFO hitEvent, hitView;
    // Lying inside this event is not enough: the view must also name this piece as the one hit.
    // hitView is filled by the second test, so its codes may be used after both have succeeded.
    BOOL bOnThis = HitTestEx(point, &hitEvent) && pView->HitTestEx(point, &hitView) &&
                   (hitView.uHitCode & qkvCalendarHitEventAreaMask) && hitView.pViewEvent == this;
    if (!bOnThis)
    {
        // The pointer has left, so a waiting tooltip must not appear later over something else.
        if (m_nTimerID_ShowToolTip)
        {
            KillTimer(m_nTimerID_ShowToolTip);
            m_nTimerID_ShowToolTip = 0;
        }
        if (m_bShowingToolTip)
            HideToolTip();
        return;
    }

    UINT uCode = hitView.uHitCode;
    if (uCode &
        (qkvCalendarHitTestEventResizeArea | qkvCalendarHitEventResizeVertical | qkvCalendarHitTestEventDragArea))
    {
        // The resize ends take priority. Otherwise it is a drag, and a negative key state means
        // that Ctrl is held, which makes it a copy.
        int eOperation = (uCode & qkvCalendarHitTestEventResizeBegin) ? qkvCalendarEO_DragResizeBegin
                         : (uCode & qkvCalendarHitTestEventResizeEnd) ? qkvCalendarEO_DragResizeEnd
                         : (::GetKeyState(VK_CONTROL) < 0)            ? qkvCalendarEO_DragCopy
                                                                      : qkvCalendarEO_DragMove;
        if (!pView->IsEditOperationDisabled(eOperation, this))
        {
            if (uCode & qkvCalendarHitTestEventResizeArea)
                pControl->SetMouseMode(CQKVCalendarControl::qkvCursorResizeH);
            else if (uCode & qkvCalendarHitEventResizeVertical)
                pControl->SetMouseMode(CQKVCalendarControl::qkvCursorResizeV);
            else
                pControl->SetMouseMode(CQKVCalendarControl::qkvCursorMove);
        }
        if (m_bShowingToolTip)
            HideToolTip();
        return;
    }

    if (uCode & qkvCalendarHitTestEventTextArea)
    {
        CQKVCalendarResources* pResources = pView->GetResources();
        BOOL bEligible = (!IsMultidayEvent() || (pResources && pResources->GetCount() > 1)) &&
                         pView->GetDraggingMode() == 0 && !IsEditingSubject() && !pView->IsEditingSubject() &&
                         !m_bShowingToolTip;
        BOOL bButtonDown = (nFlags & MK_LBUTTON) != 0;
        if (bEligible && !bButtonDown)
        {
            // One timer runs at a time, and further moves over the text do not restart it, so the
            // delay counts from the first move.
            if (IsToolTipEnabled() && !m_nTimerID_ShowToolTip)
                m_nTimerID_ShowToolTip = SetTimer(GetToolTipTimeOut());
            return;
        }
        if (bButtonDown && m_bShowingToolTip)
            HideToolTip();
        return;
    }

    if (m_bShowingToolTip)
        HideToolTip();
}

// FALSE means that the timer is not this event's. The test for 0 keeps a timer ID of 0 from
// matching when none is pending.
BOOL CQKVCalendarViewEvent::OnTimer(UINT_PTR nIDEvent)
{
    if (m_nTimerID_ShowToolTip == 0 || nIDEvent != m_nTimerID_ShowToolTip)
        return FALSE;
    ShowToolTip();
    return TRUE;
}

void CQKVCalendarViewEvent::ShowToolTip()
{
    // The timer is ended before the checks below, so it fires once. If the tooltip may not be
    // shown now, another mouse move has to start a new wait.
    if (m_nTimerID_ShowToolTip)
    {
        KillTimer(m_nTimerID_ShowToolTip);
        m_nTimerID_ShowToolTip = 0;
    }
    CQKVCalendarControl* pControl = GetCalendarControl();
    // Only over the window that has the keyboard focus, while the pointer rests on it.
    if (!pControl || !pControl->GetSafeHwnd() || ::GetFocus() != pControl->GetSafeHwnd() || !pControl->IsUnderPointer())
        return;
    pControl->ShowToolTip(GetToolTipText(), m_rcToolTip, GetSubjectEditorFont(), FALSE);
    m_bShowingToolTip = TRUE;
}

void CQKVCalendarViewEvent::HideToolTip()
{
    if (CQKVCalendarControl* pControl = GetCalendarControl())
        pControl->HideToolTip();
    // Cleared even when the control can no longer be reached, so the event does not go on
    // believing that its tooltip is up.
    m_bShowingToolTip = FALSE;
}

// Has to run while group and view can still be reached, since ending the edit, killing the timer
// and hiding the tooltip all go through them. The destructor does not make up for a missed call.
void CQKVCalendarViewEvent::OnBeforeDestroy()
{
    if (IsEditingSubject())
    {
        if (CQKVCalendarView* pView = GetView())
            pView->EndEditSubject(1, FALSE);
    }
    if (m_nTimerID_ShowToolTip)
    {
        KillTimer(m_nTimerID_ShowToolTip);
        m_nTimerID_ShowToolTip = 0;
    }
    if (m_bShowingToolTip)
        HideToolTip();
}

// ------------------------------------------------------------------------------------------------
// In-place subject editor

// Opens the in-place subject editor over the event: the theme's own editor when it makes one, else a
// multi-line edit with the event's font and subject. A piece of a joined multi-day event hands the edit to
// its master piece, so that one event never has two editors. Returns the view event that edits.
CQKVCalendarViewEvent* CQKVCalendarViewEvent::StartEditSubject()
{
    if ((m_nMultiDayEventFlags & qkvCalendarMultiDaySlave) && m_pMasterEvent)
    {
        // StartEditSubject begins by destroying an open editor, so calling it on a master already
        // being edited would lose what the user typed.
        if (!m_pMasterEvent->IsEditingSubject())
            m_pMasterEvent->StartEditSubject();
        return m_pMasterEvent;
    }

    DestroySubjectEditor();
    CQKVCalendarControl* pControl = GetCalendarControl();
    if (!pControl || !pControl->GetSafeHwnd())
        return NULL;
    if (m_bShowingToolTip)
        HideToolTip();

    if (CQKVCalendarTheme* pTheme = pControl->GetTheme())
    {
        // The theme's editor is taken over as it is: text, font and focus are not set here. From
        // now on DestroySubjectEditor will delete it.
        if (CWnd* pEditor = pTheme->CreateSubjectEditor(this))
        {
            m_pSubjectEditor = pEditor;
            return this;
        }
    }

    CQKVCalendarViewEventSubjectEditor* pEditor = new CQKVCalendarViewEventSubjectEditor(pControl);
    DWORD dwStyle = GetSubjectEditorStyles() | WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL;
    if (!pEditor->Create(dwStyle, m_rcSubjectEditor, pControl, 0))
    {
        delete pEditor;
        return NULL;
    }
    // Stored after the window exists but before SetFocus, so code run by the focus change already
    // finds the editor.
    m_pSubjectEditor = pEditor;
    pEditor->SetFocus();
    if (CFont* pFont = GetSubjectEditorFont())
        pEditor->SetFont(pFont, TRUE);
    // Uses the event's own subject and not GetItemTextSubject, whose text may be shortened or
    // replaced by the application and would then be edited in place of the real one.
    pEditor->SetWindowText(m_pEvent ? (LPCTSTR)m_pEvent->GetSubject() : _T(""));
    // Puts the caret at the start and scrolls to it, so a long subject is shown from its
    // beginning.
    pEditor->SetSel(0, 0);
    pEditor->SendMessage(EM_SCROLLCARET, 0, 0);
    return this;
}

CString CQKVCalendarViewEvent::GetEditingSubjectFromEditor()
{
    if (!m_pSubjectEditor || !m_pSubjectEditor->GetSafeHwnd())
        return CString();
    CString strText;
    m_pSubjectEditor->GetWindowText(strText);
    // Longer breaks come first, because a shorter one would match part of them and leave extra
    // spaces. Carriage return plus line feed between "A" and "B" gives "A B" with one space, where
    // replacing the two characters singly would give two.
    static const LPCTSTR arBreaks[] = {_T(" \r\r\n "), _T(" \r\r\n"), _T("\r\r\n "), _T("\r\n"), _T("\n"), _T("\r")};
    for (LPCTSTR pcszBreak : arBreaks)
        strText.Replace(pcszBreak, _T(" "));
    return strText;
}

// Hands back the typed text and closes the editor; storing it in the event is up to the caller. An
// empty result can mean an empty subject or no open editor.
CString CQKVCalendarViewEvent::EndEditSubject()
{
    if (!m_pSubjectEditor)
        return CString();
    // Read first, since the text is gone once the window is destroyed.
    CString strText = GetEditingSubjectFromEditor();
    DestroySubjectEditor();
    return strText;
}

// Follows a new layout without taking the focus, changing the window order or redrawing at once,
// so the user can go on typing.
void CQKVCalendarViewEvent::AdjustSubjectEditor()
{
    if (m_pSubjectEditor && m_pSubjectEditor->GetSafeHwnd())
        m_pSubjectEditor->SetWindowPos(NULL, m_rcSubjectEditor.left, m_rcSubjectEditor.top, m_rcSubjectEditor.Width(),
                                       m_rcSubjectEditor.Height(), SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// ------------------------------------------------------------------------------------------------

int CQKVCalendarViewEvents::Find(CQKVCalendarEvent* pEvent) const
{
    if (!pEvent)
        return -1;
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVCalendarViewEvent* pViewEvent = GetAt(i);
        // GetEvent would replace a stored event by a copy just for this comparison, so the event
        // is only peeked at.
        CQKVCalendarEvent* pShown = pViewEvent ? pViewEvent->PeekEvent() : NULL;
        // Compares IDs and times instead of pointers, because a piece may hold a clone of the
        // event searched for. The first match counts.
        if (pShown && pEvent->IsEqualIDs(pShown) && pEvent->IsEqualStartEnd(pShown))
            return i;
    }
    return -1;
}

void CQKVCalendarViewEvents::Remove(CQKVCalendarEvent* pEvent)
{
    if (!pEvent)
        return;
    // Goes backwards because RemoveAt moves the later entries down; a forward loop would skip the
    // one after each removal. Unlike Find, it handles every match, such as the several pieces of a
    // multi-day event.
    for (int i = GetCount() - 1; i >= 0; i--)
    {
        CQKVCalendarViewEvent* pViewEvent = GetAt(i);
        CQKVCalendarEvent* pShown = pViewEvent ? pViewEvent->PeekEvent() : NULL;
        if (pShown && pEvent->IsEqualIDs(pShown) && pEvent->IsEqualStartEnd(pShown))
            RemoveAt(i);
    }
}
