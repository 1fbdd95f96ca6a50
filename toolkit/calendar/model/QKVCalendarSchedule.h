// Schedules: the people, rooms or calendars whose events one data provider keeps, numbered by id.
//
// Each provider owns one CQKVCalendarSchedules list and saves it with its data; events name their
// schedule by id, and the calendar's resources choose which schedule ids they show.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/String.h>

#include "calendar/model/QKVCalendarPtrCollection.h"

class CQKVPropExchange;
class CQKVCalendarCustomProperties;

class CQKVCalendarSchedule : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarSchedule)

public:
    // A NULL name gives an empty one.
    CQKVCalendarSchedule(UINT uScheduleID = 0, LPCTSTR pszName = NULL);
    virtual ~CQKVCalendarSchedule();

    UINT GetID() const { return m_dwScheduleID; }
    void SetID(UINT uScheduleID) { m_dwScheduleID = uScheduleID; }
    CString GetName() const { return m_strName; }
    // A NULL name gives an empty one.
    void SetName(LPCTSTR pszName) { m_strName = pszName ? pszName : _T(""); }

    // Never NULL.
    CQKVCalendarCustomProperties* GetCustomProperties() const { return m_pCustomProperties; }

protected:
    friend class CQKVCalendarSchedules;   // lends the name text itself

    DWORD m_dwScheduleID;
    CString m_strName;
    CQKVCalendarCustomProperties* m_pCustomProperties;   // one reference

private:
    CQKVCalendarSchedule(const CQKVCalendarSchedule&) = delete;
    CQKVCalendarSchedule& operator=(const CQKVCalendarSchedule&) = delete;
};

class CQKVCalendarSchedules : public CQKVCalendarPtrCollectionT<CQKVCalendarSchedule>
{
    DECLARE_DYNAMIC(CQKVCalendarSchedules)

public:
    CQKVCalendarSchedules();
    virtual ~CQKVCalendarSchedules();

    // Appends a schedule with the next free id; FALSE for a NULL name.
    virtual BOOL AddNewSchedule(LPCTSTR pszName);
    // FALSE when no schedule has that id.
    virtual BOOL RemoveSchedule(UINT uScheduleID);
    // NULL when no schedule has that id. The text belongs to the schedule.
    virtual LPCTSTR GetScheduleName(UINT uScheduleID);
    // The index of the first schedule with that id, or -1.
    virtual int FindIndex(UINT uScheduleID);
    // A NULL name sets an empty one; nothing when no schedule has that id.
    virtual void SetScheduleName(UINT uScheduleID, LPCTSTR pszName);
    // Loads when the exchange loads, saves otherwise; nothing for NULL.
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    // The largest id plus 1 (ids compared unsigned); 1 for an empty list.
    virtual UINT GetNextFreeId();
    virtual void LoadFromPropExchange(CQKVPropExchange* pPX);
    virtual void SaveToPropExchange(CQKVPropExchange* pPX);

private:
    CQKVCalendarSchedules(const CQKVCalendarSchedules&) = delete;
    CQKVCalendarSchedules& operator=(const CQKVCalendarSchedules&) = delete;
};
