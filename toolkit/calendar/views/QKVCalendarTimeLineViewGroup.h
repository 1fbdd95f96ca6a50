// The timeline view's single group and its events, and the view's collection of groups. The view hands
// the group its sorted events; each event becomes a bar whose left and right follow its start and end on
// the time scale (at least 2 pixels past its end and as wide as its text), stacked in rows of 26 pixels.
// With compact events a row collects a chain of bars that do not overlap, and the rows below close up.
#pragma once

#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/paint/QKVCalendarPaintManager.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "calendar/views/QKVCalendarTimeLineViewRows.h"
#include "calendar/views/QKVCalendarViewGroup.h"

#include <functional>
#include <memory>
#include <vector>

class CQKVCalendarEvents;
class CQKVCalendarTimeLineView;
class CQKVCalendarTimeLineViewGroup;

class CQKVCalendarTimeLineViewEvent : public CQKVCalendarViewEvent
{
public:
    CQKVCalendarTimeLineViewEvent(CQKVCalendarEvent* pEvent, CQKVCalendarTimeLineViewGroup* pGroup);

    // The view hit-tests its events itself.
    BOOL HitTestEx(CPoint /*point*/, QKV_CALENDAR_HITTESTINFO* /*pHitTest*/) override { return FALSE; }
    CQKVCalendarViewGroup* GetViewGroup_() override;
    BOOL IsVisible() override { return FALSE; }
    // Whether the view's selection holds a view event of the same data event.
    BOOL IsSelected() override;
    // The horizontal place from the start and end times; the row is set apart.
    void AdjustLayout(CDC* pDC, const CRect& rcEventMax, int nEventPlaceNumber) override;
    // The same with the size the bar part measures for it (CalcEventSize) given.
    void AdjustLayout(const CSize& szText);
    void AdjustLayout2(CDC* /*pDC*/, const CRect& /*rcEventMax*/, int /*nEventPlaceNumber*/) override {}
    // The group draws its events as a whole.
    void Draw(CDC* /*pDC*/) override {}
    // Row nRow of 26 pixels, from 2 pixels below the group's top.
    void SetEventPlaceNumber(int nRow) override;

    virtual CQKVCalendarPaintManager::CTimeLineViewPart* GetTimeLinePart();
    // Pixels of the time span, at least 0.
    virtual int GetTimeLength() const { return m_nTimeLength; }
    CQKVCalendarTimeLineView* GetTimeLineView() const;
    // What AdjustLayout with the size and SetEventPlaceNumber with the row make of the bar, from the
    // view's left, the group's top and the view's start and scale, worked out once for all bars.
    void PlaceInRow(int nViewLeft, int nGroupTop, const COleDateTime& dtStart, double dDaysPerPixel, const CSize& szText,
                    int nRow, int nRowHeight);
    // The left and right edges the bar would have counted from dtFrom instead of the view's start.
    void GetPlaceFrom(const COleDateTime& dtFrom, double dDaysPerPixel, const CSize& szText, int& nLeft,
                      int& nRight) const;
    // The same for a bar of an event from dtStart to dtEnd.
    static void GetPlaceFrom(const COleDateTime& dtStart, const COleDateTime& dtEnd, const COleDateTime& dtFrom,
                             double dDaysPerPixel, const CSize& szText, int& nLeft, int& nRight);
    // Empties the view event for pEvent of pGroup, as a new one would be.
    void Recycle(CQKVCalendarEvent* pEvent, CQKVCalendarTimeLineViewGroup* pGroup);

protected:
    CQKVCalendarTimeLineViewGroup* m_pTimeLineGroup;
    int m_nTimeLength;

private:
    friend class CQKVCalendarTimeLineViewGroup;
    int m_nPlacedStamp = 0;   // the group's placing this bar last took (0: none)
};

// The group's view events: a step moves them to their new places without touching each one (a long
// timeline's view events are not in the processor's cache).
class CQKVCalendarTimeLineViewEvents : public CQKVCalendarPtrCollectionT<CQKVCalendarTimeLineViewEvent>
{
public:
    // Every element taken out with the list's reference, which the caller takes over, into arOut;
    // the list keeps its size, with empty elements.
    void DetachAll(std::vector<CQKVCalendarTimeLineViewEvent*>& arOut);
};

class CQKVCalendarTimeLineViewGroup : public CQKVCalendarViewGroup
{
public:
    CQKVCalendarTimeLineViewGroup(CQKVCalendarTimeLineView* pView, int nGroup);
    virtual ~CQKVCalendarTimeLineViewGroup();

    // The view fills the group through the list form.
    void Populate(COleDateTime /*dtDayDate*/) override {}
    // One view event per event of the list (sorted; may be NULL), in its order.
    virtual void Populate(CQKVCalendarEvents* pEvents);
    // The list populated from, when populated again: the view events stay, and are laid out anew,
    // except those that somebody else holds (a reference, an editor, a tooltip), which are left to
    // their holders and give way to new ones.
    void Repopulate();
    CQKVCalendarEvents* GetSource() const { return m_ptrSource.GetInterface(FALSE); }
    // The same, filling anew the view events of pPrevious (a group about to go) that nobody else holds
    // instead of making new ones: a scroll step populates thousands of them.
    void Populate(CQKVCalendarEvents* pEvents, CQKVCalendarTimeLineViewGroup* pPrevious);
    // The same from the list the group was populated from, made into pEvents (arFrom: for each of its
    // elements, the index in the list before, or -1 for a new one): the view events of the events that
    // stay move along, and the next layout takes their sizes from the rows kept for the list before
    // instead of measuring them again.
    void Populate(CQKVCalendarEvents* pEvents, const std::vector<int>& arFrom);
    // Packs the rows; the bottom follows the lowest row. With rows kept from an earlier packing of
    // the same list, a bar is placed only when it is asked for (GetViewEvent and the calls below):
    // the three months hold many more bars than the view shows.
    void AdjustLayout(CDC* pDC, const CRect& rcGroup) override;
    BOOL HitTestEx(CPoint /*point*/, QKV_CALENDAR_HITTESTINFO* /*pHitTest*/) override { return FALSE; }
    // Nothing to do after a layout from kept rows: each bar took its finishing touches as it was
    // placed, while it was at hand (a long timeline's bars do not stay in the processor's cache).
    void OnPostAdjustLayout() override;
    int GetViewEventsCount() override { return m_arEvents.GetCount(); }
    CQKVCalendarViewEvent* GetViewEvent_(int nIndex) override { return GetViewEvent(nIndex); }
    CQKVCalendarViewDay* GetViewDay_() override { return NULL; }
    CQKVCalendarControl* GetCalendarControl() override;
    // The group moved down by the offset, through the paint manager's timeline part.
    virtual void DrawGroup(CDC* pDC, int nOffsetY);
    // An index outside 0 .. count - 1 raises the invalid-argument exception. The bar comes placed by the
    // last layout; one that somebody else has held since the last populate has given way to a new one.
    virtual CQKVCalendarTimeLineViewEvent* GetViewEvent(int nIndex) const;
    // Calls fn with the index and the bar, in the group's order, for every bar whose rectangle may
    // reach into the columns nLeft..nRight of the view (a few more, never fewer) until fn answers
    // TRUE. Only those are placed.
    void ForEachViewEventAcross(int nLeft, int nRight,
                                const std::function<BOOL(int, CQKVCalendarTimeLineViewEvent*)>& fn);
    CQKVCalendarTimeLineView* GetTimeLineView() const { return m_pView; }
    // The height of a row of bars, set by AdjustLayout.
    int GetRowHeight() const { return m_nRowHeight; }

protected:
    CQKVCalendarTimeLineView* m_pView;
    int m_nGroup;
    int m_nRowHeight;
    CQKVCalendarTimeLineViewEvents m_arEvents;
    CQKVSmartPtrInternalT<CQKVCalendarEvents> m_ptrSource;   // the list populated from

private:
    // The bar at nIndex as GetViewEvent hands it out: a held one replaced (after a populate), then
    // placed from the kept rows when the last layout did not place it.
    CQKVCalendarTimeLineViewEvent* Resolve(int nIndex);
    // Starts placing bars on demand from rows kept under the key, for the view's start and left.
    void PlaceFromRows(const CQKVCalendarTimeLineViewRows::KEY& key,
                       std::shared_ptr<const CQKVCalendarTimeLineViewRows::PLACES> ptrPlaces, const CRect& rcGroup,
                       const COleDateTime& dtAnchor);

    // The steps of AdjustLayout, in order, and what they share.
    struct CLayoutPass;
    void BeginLayoutPass(CDC* pDC, CLayoutPass& pass);
    BOOL ReuseKeptRows(const CLayoutPass& pass, const CRect& rcGroup);
    BOOL CarryKeptSizes(CDC* pDC, CLayoutPass& pass);
    BOOL PackRowsFirstFit(CLayoutPass& pass);
    void MeasureBars(CDC* pDC, const CRect& rcGroup, CLayoutPass& pass);
    void FindBarEdges(CLayoutPass& pass);
    void PackSortedRows(CLayoutPass& pass);
    BOOL KeepRows(CLayoutPass& pass, const CRect& rcGroup);
    void PackRowsPairwise(CLayoutPass& pass);
    void FinishBars(const CLayoutPass& pass, const CRect& rcGroup);

    // The list populated from before the last populate, and where each element of the new one was
    // in it; the next layout's.
    CQKVSmartPtrInternalT<CQKVCalendarEvents> m_ptrCarriedFrom;
    std::vector<int> m_arCarriedFrom;
    // Room kept from one step to the next: a step's arrays are as long as the list, and memory
    // taken anew each time is slow to fill.
    std::vector<CQKVCalendarTimeLineViewEvent*> m_arDetached;
    std::vector<bool> m_arStays;
    std::shared_ptr<CQKVCalendarTimeLineViewRows::PLACES> m_ptrSparePlaces;
    std::vector<int> m_arPackHeads, m_arPackNext;   // PackRowsFirstFit's buckets

    // Placing from kept rows, bar by bar as they are asked for: each bar notes the stamp of the
    // placing it took; those below the refresh stamp were there before the last populate.
    BOOL m_bPlaceOnDemand = FALSE;
    int m_nPlaceStamp = 1;
    int m_nRefreshStamp = 0;
    std::shared_ptr<const CQKVCalendarTimeLineViewRows::PLACES> m_ptrPlaces;
    int m_nPlaceViewLeft = 0;
    int m_nPlaceTop = 0;
    COleDateTime m_dtPlaceStart;
    double m_dPlacePerPixel = 0;
    double m_dPlaceShift = 0;   // pixels from the anchor to the view's start

    // The last layout from kept rows, which a layout with nothing changed repeats without placing
    // every bar again (a frame may lay the view out more than once).
    BOOL m_bPlacedFromRows = FALSE;   // and each bar's OnPostAdjustLayout done
    CQKVCalendarTimeLineViewRows::KEY m_placedKey = {};
    CRect m_rcPlaced;
    int m_nPlacedBottom = 0;
    int m_nPlacedViewLeft = 0;
    COleDateTime m_dtPlacedStart;
};

// The timeline view's groups (one after a populate), each held with a reference.
typedef CQKVCalendarPtrCollectionT<CQKVCalendarTimeLineViewGroup> CQKVCalendarTimeLineViewGroups;

