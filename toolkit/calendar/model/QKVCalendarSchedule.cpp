/*
 * Keeps a list of named schedules looked up by unsigned id and moves it to and from a property
 * exchange. Reading a name, renaming and removing go through FindIndex, a linear scan, so with
 * duplicate ids they act on the first match. GetNextFreeId numbers new schedules from 1, which
 * leaves 0 free as its failure result. DoPropExchange saves or loads according to the exchange's
 * direction, and both ways use a version number and one "Schedule" item per element.
 */
#include "calendar/model/QKVCalendarSchedule.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "common/QKVPropExchange.h"

IMPLEMENT_DYNAMIC(CQKVCalendarSchedule, CCmdTarget)
IMPLEMENT_DYNAMIC(CQKVCalendarSchedules, CCmdTarget)

CQKVCalendarSchedule::CQKVCalendarSchedule(UINT uScheduleID, LPCTSTR pszName)
    : m_dwScheduleID(uScheduleID), m_strName(pszName ? pszName : _T("")),
      m_pCustomProperties(new CQKVCalendarCustomProperties())
{
}

CQKVCalendarSchedule::~CQKVCalendarSchedule()
{
    // Gives back the one reference held since construction instead of deleting, because the object
    // is reference counted.
    if (m_pCustomProperties)
        m_pCustomProperties->InternalRelease();
}

// ------------------------------------------------------------------------------------------------

CQKVCalendarSchedules::CQKVCalendarSchedules()
{
}

CQKVCalendarSchedules::~CQKVCalendarSchedules()
{
}

BOOL CQKVCalendarSchedules::AddNewSchedule(LPCTSTR pszName)
{
    if (!pszName)
        return FALSE;
    UINT uID = GetNextFreeId();
    if (uID == 0)
        return FALSE;   // every id is taken
    // FALSE adds no reference: the list takes over the one from creation, so nothing is released
    // here.
    Add(new CQKVCalendarSchedule(uID, pszName), FALSE);
    return TRUE;
}

BOOL CQKVCalendarSchedules::RemoveSchedule(UINT uScheduleID)
{
    int nIndex = FindIndex(uScheduleID);
    if (nIndex < 0)
        return FALSE;
    RemoveAt(nIndex);
    return TRUE;
}

LPCTSTR CQKVCalendarSchedules::GetScheduleName(UINT uScheduleID)
{
    int nIndex = FindIndex(uScheduleID);
    if (nIndex < 0)
        return NULL;
    CQKVCalendarSchedule* pSchedule = GetAt(nIndex, FALSE);
    // Points into the schedule's own string, since GetName would return a temporary copy. The
    // pointer is good only until the schedule is renamed or destroyed.
    return pSchedule ? (LPCTSTR)pSchedule->m_strName : NULL;
}

int CQKVCalendarSchedules::FindIndex(UINT uScheduleID)
{
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarSchedule* pSchedule = GetAt(i, FALSE);
        if (pSchedule && pSchedule->GetID() == uScheduleID)
            return i;
    }
    return -1;
}

void CQKVCalendarSchedules::SetScheduleName(UINT uScheduleID, LPCTSTR pszName)
{
    int nIndex = FindIndex(uScheduleID);
    if (nIndex < 0)
        return;
    CQKVCalendarSchedule* pSchedule = GetAt(nIndex, FALSE);
    if (pSchedule)
        pSchedule->SetName(pszName);
}

UINT CQKVCalendarSchedules::GetNextFreeId()
{
    UINT uMax = 0;
    int nCount = GetCount();
    for (int i = 0; i < nCount; i++)
    {
        CQKVCalendarSchedule* pSchedule = GetAt(i, FALSE);
        if (pSchedule && pSchedule->GetID() > uMax)
            uMax = pSchedule->GetID();
    }
    // Gaps are not filled here: ids 1, 2 and 7 give 8. Once 7 is removed the next id is 3.
    if (uMax != UINT_MAX)
        return uMax + 1;

    // The largest id is taken: plus 1 would wrap to 0, so hand out the smallest id not in use
    // instead. 0 only when every id is taken.
    for (UINT uID = 1; uID != 0; uID++)
    {
        // Ids 1, 2 and UINT_MAX give 3.
        if (FindIndex(uID) < 0)
            return uID;
    }
    return 0;
}

void CQKVCalendarSchedules::DoPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX)
        return;
    if (pPX->IsLoading())
        LoadFromPropExchange(pPX);
    else
        SaveToPropExchange(pPX);
}

void CQKVCalendarSchedules::SaveToPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX || !pPX->IsStoring())
        return;

    // Emptied before writing, so that items of an earlier, longer list do not stay behind.
    pPX->EmptySection();
    long nVersion = 2;
    QKVExchangeLong(pPX, L"Version", nVersion, 2);

    int nCount = GetCount();
    CQKVPropExchangeEnumeratorPtr pEnum(pPX->GetEnumerator(L"Schedule"));
    POSITION posItem = pEnum->GetPosition((DWORD)nCount, TRUE);
    for (int i = 0; i < nCount && posItem; i++)
    {
        CQKVCalendarSchedule* pSchedule = GetAt(i, FALSE);
        CQKVPropExchangeSection secItem(pEnum->GetNext(posItem));
        // A NULL element still fills its item, as id 0 with an empty name, and loads back as a
        // real schedule with those values.
        DWORD dwID = pSchedule ? pSchedule->GetID() : 0;
        CString strName = pSchedule ? pSchedule->GetName() : CString();
        QKVExchangeLongNoDefault(secItem, L"ID", dwID);
        QKVExchangeStringNoDefault(secItem, L"Name", strName);
        if (pSchedule)
            pSchedule->GetCustomProperties()->DoPropExchange(secItem);
    }
}

// Reads the schedules (version 2 sections: ID, name and custom properties), replacing the current ones;
// another version leaves the list empty.
void CQKVCalendarSchedules::LoadFromPropExchange(CQKVPropExchange* pPX)
{
    if (!pPX || !pPX->IsLoading())
        return;

    RemoveAll();
    long nVersion = 2;
    QKVExchangeLong(pPX, L"Version", nVersion, 2);
    if (nVersion != 2)
        return;

    CQKVPropExchangeEnumeratorPtr pEnum(pPX->GetEnumerator(L"Schedule"));
    POSITION pos = pEnum->GetPosition(0, TRUE);
    while (pos)
    {
        CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
        DWORD dwID = 0;
        CString strName;
        QKVExchangeLong(secItem, L"ID", dwID, 0);
        QKVExchangeStringNoDefault(secItem, L"Name", strName);

        CQKVCalendarSchedule* pSchedule = NULL;
        try
        {
            pSchedule = new CQKVCalendarSchedule(dwID, strName);
        }
        catch (CException* e)
        {
            e->Delete();
        }
        catch (...)
        {
        }
        // A failed construction ends the load but keeps the schedules already read.
        if (!pSchedule)
            break;
        pSchedule->GetCustomProperties()->DoPropExchange(secItem);
        // Stored ids are taken as they are, so 0 and duplicates can enter the list here.
        Add(pSchedule, FALSE);
    }
}
