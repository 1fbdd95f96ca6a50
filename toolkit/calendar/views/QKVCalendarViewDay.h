// One day of a calendar view: the middle layer between the view and its groups.
//
// The untyped base holds the day's rectangles, date and optional own resources; the typed layer,
// instantiated by every concrete view with its own view, group, hit-test record and day types, holds
// the groups and the owning view and walks the groups in the hit test and the layout. A day's child
// handlers are its groups. Every accessor tolerates missing links (no view, no control, no resources).
#pragma once

#include "calendar/control/QKVCalendarHitTest.h"
#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/views/QKVCalendarWMHandler.h"

#include <framework/Geometry.h>
#include <framework/OleDateTime.h>

#include <climits>

class CDC;
class CFont;
class CQKVCalendarControl;
class CQKVCalendarResources;
class CQKVCalendarView;
class CQKVCalendarViewEvent;
class CQKVCalendarViewGroup;

class CQKVCalendarViewDay : public CQKVCalendarWMHandler
{
public:
    CQKVCalendarViewDay();
    virtual ~CQKVCalendarViewDay();

    // The groups are the children.
    int GetChildHandlersCount() override { return GetViewGroupsCount(); }
    CQKVCalendarWMHandler* GetChildHandlerAt(int nIndex) override;

    virtual void Populate(COleDateTime dtDayDate) = 0;
    // Stores the day rectangle, empties the header, collapses the expand sign to the bottom-right
    // corner and clears the layout state.
    virtual void AdjustLayout(CDC* pDC, const CRect& rcDay);
    virtual void Draw(CDC* /*pDC*/) {}
    virtual BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) = 0;
    virtual CQKVCalendarView* GetView_() = 0;
    virtual CQKVCalendarControl* GetCalendarControl();
    // The day's own resources, else the view's.
    virtual CQKVCalendarResources* GetResources();
    // Copies the resources into the day's own collection (NULL drops it) and sends 10641 (wParam 2).
    virtual void SetResources(CQKVCalendarResources* pResources);
    // The single group's; 0 / NULL unless the day has exactly one group.
    virtual int GetViewEventsCount();
    virtual CQKVCalendarViewEvent* GetViewEvent_(int nIndex);
    virtual int GetViewGroupsCount() = 0;
    virtual CQKVCalendarViewGroup* GetViewGroup_(int nIndex) = 0;
    virtual COleDateTime GetDayDate() { return m_dtDate; }
    // Stores the whole day of the date; returns the previous date.
    virtual COleDateTime SetDayDate(COleDateTime dtDate);
    virtual BOOL HasHiddenEvents();
    // How many of the day's events its rows leave out (pieces of spanning events count in each day),
    // counted up to nAtMost.
    int GetHiddenEventsCount(int nAtMost = INT_MAX);
    // Paper cannot open the day as the expand sign does: it says how many events were left out instead,
    // in the bottom-right corner of the day's count place (see DrawMoreEventsBox). Answers the box, empty
    // when nothing is hidden.
    CRect DrawHiddenEventsCount(CDC* pDC);
    // The count takes its own room on paper: a shown entry whose text would run under the count's box
    // ends before it (its text is drawn with an ellipsis). Called once the paper's layout is done, since a
    // bar's text may come from a day to the left.
    virtual void MakeRoomForHiddenEventsCount(CDC* pDC);
    // The box DrawMoreEventsBox draws, without drawing it.
    static CRect GetMoreEventsBoxRect(CDC* pDC, CFont* pFont, int nCount, const CRect& rcArea, BOOL bTop);
    // "+nCount" in a framed white box in the top-right (bTop) or bottom-right corner of rcArea, in pFont
    // (the DC's font when NULL); nothing for a count below 1. Black on white in every look, so that it
    // reads on any cell colour and in black and white. Answers the box.
    static CRect DrawMoreEventsBox(CDC* pDC, CFont* pFont, int nCount, const CRect& rcArea, BOOL bTop);
    virtual BOOL IsSelected();
    virtual void SetSelected();
    virtual CRect GetDayRect() { return m_rcDay; }
    virtual void SetDayRect(const CRect& rc) { m_rcDay = rc; }
    virtual BOOL IsExpandSignShown() { return m_rcExpandSign.Width() > 0; }
    virtual CRect GetExpandSignRect() { return m_rcExpandSign; }
    // Where a theme drew its expand glyph.
    void SetExpandSignRect(const CRect& rc) { m_rcExpandSign = rc; }
    virtual UINT SetTimer(UINT uElapse);
    virtual void KillTimer(UINT nIDEvent);
    // The position in the view's days; -1 when not found.
    virtual int GetDayIndex();
    // Sends 10664 (expand day) and answers the receivers' cancel flag.
    virtual BOOL OnUserActionExpandDay(int nButton);
    // Sends 10665; called by each day populate.
    virtual LRESULT OnPrePopulateDay();
    virtual CRect& GetRectRef() { return m_rcDay; }

    CRect GetHeaderRect() const { return m_rcHeader; }
    void SetHeaderRect(const CRect& rc) { m_rcHeader = rc; }
    DWORD GetLayoutState() const { return m_dwLayoutState; }
    void SetLayoutState(DWORD dwState) { m_dwLayoutState = dwState; }

protected:
    // Where the day's count of hidden events goes: its font (NULL for the DC's) and the area whose
    // bottom-right corner holds it. FALSE for a day that shows no such count.
    virtual BOOL GetHiddenEventsCountPlace(CFont*& /*pFont*/, CRect& /*rcArea*/) { return FALSE; }
    // The count's place in a month or week cell: under a theme a little inside the cell's border, in the
    // theme's base font; else the whole cell, in pClassicFont.
    BOOL GetCellHiddenEventsCountPlace(CFont* pClassicFont, CFont*& pFont, CRect& rcArea);
    // The expand sign's rectangle from the paint manager's sign size (left alone under a theme);
    // FALSE, with the sign collapsed, when no event is hidden.
    BOOL AdjustExpandSignRectImpl();
    // Whether the day's view draws through the paint manager (no view, or a view without theme).
    BOOL IsDrawnByPaintManager();

    CRect m_rcDay;
    CRect m_rcHeader;
    CRect m_rcExpandSign;
    DWORD m_dwLayoutState;   // 0x1: the theme's expand glyph is hot
    COleDateTime m_dtDate;
    CQKVCalendarResources* m_pResources;   // one reference, or NULL
};

// The typed layer. HitTest is the view's own form of the hit-test record (a class derived from
// QKV_CALENDAR_HITTESTINFO).
template <class TView, class TGroup, class THitTest, class TDay>
class CQKVCalendarViewDayT : public CQKVCalendarViewDay
{
public:
    CQKVCalendarViewDayT() : m_pView(NULL) {}
    virtual ~CQKVCalendarViewDayT() { m_arViewGroups.RemoveAll(); }

    using CQKVCalendarViewDay::HitTestEx;

    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override
    {
        THitTest hitTest;
        BOOL bResult = HitTestEx(point, &hitTest);
        if (bResult && pHitTest)
            *pHitTest = (const QKV_CALENDAR_HITTESTINFO&)hitTest;
        return bResult;
    }
    CQKVCalendarView* GetView_() override { return m_pView; }
    int GetViewGroupsCount() override { return m_arViewGroups.GetCount(); }
    CQKVCalendarViewGroup* GetViewGroup_(int nIndex) override { return GetViewGroup(nIndex); }
    void AdjustLayout(CDC* pDC, const CRect& rcDay) override
    {
        CQKVCalendarViewDay::AdjustLayout(pDC, rcDay);
        for (int i = 0; i < m_arViewGroups.GetCount(); i++)
        {
            if (TGroup* pGroup = m_arViewGroups.GetAt(i))
                pGroup->AdjustLayout(pDC, rcDay);
        }
    }

    virtual BOOL HitTestEx(CPoint point, THitTest* pHitTest)
    {
        if (!pHitTest || !m_rcDay.PtInRect(point))
            return FALSE;
        if (m_rcHeader.PtInRect(point))
        {
            FillHitTestEx(pHitTest);
            pHitTest->uHitCode = qkvCalendarHitTestDayHeader;
            return TRUE;
        }
        if (m_rcExpandSign.PtInRect(point) && IsDrawnByPaintManager())
        {
            FillHitTestEx(pHitTest);
            pHitTest->uHitCode = qkvCalendarHitTestDayExpandButton;
            return TRUE;
        }
        for (int i = 0; i < m_arViewGroups.GetCount(); i++)
        {
            TGroup* pGroup = m_arViewGroups.GetAt(i);
            if (pGroup && pGroup->HitTestEx(point, pHitTest))
            {
                pHitTest->nGroup = i;
                pHitTest->pViewGroup = pGroup;
                return TRUE;
            }
        }
        FillHitTestEx(pHitTest);
        pHitTest->uHitCode = qkvCalendarHitTestDayArea;
        return TRUE;
    }
    // The view's form: the day's date, this day, no group or event, hit code 0.
    virtual void FillHitTestEx(THitTest* pHitTest) = 0;
    virtual TGroup* GetViewGroup(int nIndex)
    {
        return nIndex >= 0 && nIndex < m_arViewGroups.GetCount() ? m_arViewGroups.GetAt(nIndex) : NULL;
    }
    virtual BOOL AdjustExpandSignRect() { return AdjustExpandSignRectImpl(); }
    virtual TDay* GetThisDay() = 0;

    TView* GetView() const { return m_pView; }

protected:
    CQKVCalendarPtrCollectionT<TGroup> m_arViewGroups;
    TView* m_pView;
};
