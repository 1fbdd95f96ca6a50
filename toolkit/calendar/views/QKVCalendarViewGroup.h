// One group of a view day: one schedule column in the day view, the whole day elsewhere. It holds the
// resources whose events it shows and, in its typed layer, the on-screen events and the owning day.
// A group's child handlers are its view events.
#pragma once

#include "calendar/control/QKVCalendarHitTest.h"
#include "calendar/model/QKVCalendarPtrCollection.h"
#include "calendar/views/QKVCalendarWMHandler.h"
#include "common/QKVSmartPtr.h"

#include <framework/Geometry.h>
#include <framework/OleDateTime.h>
#include <framework/String.h>

class CDC;
class CQKVCalendarControl;
class CQKVCalendarData;
class CQKVCalendarEvent;
class CQKVCalendarEvents;
class CQKVCalendarResource;
class CQKVCalendarResources;
class CQKVCalendarViewDay;
class CQKVCalendarViewEvent;

class CQKVCalendarViewGroup : public CQKVCalendarWMHandler
{
public:
    CQKVCalendarViewGroup();
    virtual ~CQKVCalendarViewGroup();

    // The view events are the children.
    int GetChildHandlersCount() override { return GetViewEventsCount(); }
    CQKVCalendarWMHandler* GetChildHandlerAt(int nIndex) override;

    // Never NULL.
    virtual CQKVCalendarResources* GetResources() { return m_pResources; }
    // The first resource's provider; NULL without resources.
    virtual CQKVCalendarData* GetDataProvider();
    // bWeakRef: the caller keeps its reference and the group adds its own; otherwise the group takes
    // the caller's reference over. NULL is ignored.
    virtual void AddResource(CQKVCalendarResource* pResource, BOOL bWeakRef);
    virtual void SetResources(CQKVCalendarResources* pResources);
    // The first resource's first schedule id; 0 when there is none.
    virtual UINT GetScheduleID();
    virtual void Populate(COleDateTime dtDayDate) = 0;
    // Stores the rectangle and lays out each view event in it with its index as place number.
    virtual void AdjustLayout(CDC* pDC, const CRect& rcGroup);
    virtual void AdjustLayout2(CDC* pDC, const CRect& rcGroup);
    // Draws the visible view events in index order.
    virtual void Draw(CDC* pDC);
    virtual BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) = 0;
    virtual CRect GetRect() { return m_rcGroup; }
    virtual CRect GetHeaderRect() { return m_rcHeader; }
    virtual CRect GetTooltipRect(CPoint /*point*/, const QKV_CALENDAR_HITTESTINFO& /*hitTest*/) { return CRect(0, 0, 0, 0); }
    virtual int GetViewEventsCount() = 0;
    virtual CQKVCalendarViewEvent* GetViewEvent_(int nIndex) = 0;
    virtual CQKVCalendarViewDay* GetViewDay_() = 0;
    // The position in the day's groups; -1 when not found.
    virtual int GetGroupIndex();
    // The resources' names joined by ", ", offered to receivers of 10659.
    virtual CString GetCaption();
    // The first view event showing the same event with the same times; NULL for NULL.
    virtual CQKVCalendarViewEvent* FindViewEvent(CQKVCalendarEvent* pEvent);
    virtual CQKVCalendarViewEvent* GetViewEventByPlace(int nPlace);
    virtual CQKVCalendarControl* GetCalendarControl();
    // Moves the view event to the place, giving its old place to the one that held the new place.
    virtual void ExchangeEventPlace(CQKVCalendarViewEvent* pViewEvent, int nNewPlace);
    virtual UINT SetTimer(UINT uElapse);
    virtual void KillTimer(UINT nIDEvent);
    // Sends 10660 with the events the group is about to show.
    virtual LRESULT OnPrePopulate(CQKVCalendarEvents* pEvents);
    // One of its events was handed out to be changed (CQKVCalendarViewEvent::GetEvent): what the view
    // keeps of its cells' events and layout no longer stands.
    virtual void OnEventHandedOut();
    virtual CRect& GetRectRef() { return m_rcGroup; }
    CRect& GetHeaderRectRef() { return m_rcHeader; }
    // The busy status of the group's all-day area at a time: the highest status among its multi-day
    // events that are all-day or cover the time; -1 when none does.
    virtual int GetBusyStatus(COleDateTime dtTime);

protected:
    // The events the group shows on the day, in view order: every resource's events, sorted, without
    // same-provider copies of one stored event, the dragged copy first while it is new, as the
    // application leaves them (10660), and without events ending at the day's midnight. NULL without
    // a view or resources.
    CQKVSmartPtrInternalT<CQKVCalendarEvents> RetrieveGroupDayEvents(COleDateTime dtDay);

    CRect m_rcGroup;
    CRect m_rcHeader;
    CQKVCalendarResources* m_pResources;   // one reference
};

template <class TDay, class TEvent, class THitTest, class TGroup>
class CQKVCalendarViewGroupT : public CQKVCalendarViewGroup
{
public:
    CQKVCalendarViewGroupT() : m_pViewDay(NULL) {}
    virtual ~CQKVCalendarViewGroupT() { m_arEvents.RemoveAll(); }

    using CQKVCalendarViewGroup::HitTestEx;

    BOOL HitTestEx(CPoint point, QKV_CALENDAR_HITTESTINFO* pHitTest) override
    {
        THitTest hitTest;
        BOOL bResult = HitTestEx(point, &hitTest);
        if (bResult && pHitTest)
            *pHitTest = (const QKV_CALENDAR_HITTESTINFO&)hitTest;
        return bResult;
    }
    int GetViewEventsCount() override { return m_arEvents.GetCount(); }
    CQKVCalendarViewEvent* GetViewEvent_(int nIndex) override { return GetViewEvent(nIndex); }
    CQKVCalendarViewDay* GetViewDay_() override { return m_pViewDay; }

    virtual BOOL HitTestEx(CPoint point, THitTest* pHitTest)
    {
        if (!pHitTest || !m_rcGroup.PtInRect(point))
            return FALSE;
        if (m_rcHeader.PtInRect(point))
        {
            FillHitTestEx(pHitTest);
            pHitTest->uHitCode = qkvCalendarHitTestGroupHeader;
            return TRUE;
        }
        for (int i = 0; i < m_arEvents.GetCount(); i++)
        {
            TEvent* pEvent = m_arEvents.GetAt(i);
            if (pEvent && pEvent->HitTestEx(point, pHitTest))
            {
                pHitTest->nEvent = i;
                pHitTest->pViewEvent = pEvent;
                return TRUE;
            }
        }
        FillHitTestEx(pHitTest);
        pHitTest->uHitCode = qkvCalendarHitTestDayArea;
        return TRUE;
    }
    // The day's form of the record, then this group.
    virtual void FillHitTestEx(THitTest* pHitTest) = 0;
    virtual TEvent* GetViewEvent(int nIndex)
    {
        return nIndex >= 0 && nIndex < m_arEvents.GetCount() ? m_arEvents.GetAt(nIndex) : NULL;
    }
    virtual TGroup* GetThisGroup() = 0;

    TDay* GetViewDay() const { return m_pViewDay; }

protected:
    CQKVCalendarPtrCollectionT<TEvent> m_arEvents;
    TDay* m_pViewDay;
};
