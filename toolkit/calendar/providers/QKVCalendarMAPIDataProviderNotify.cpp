// The MAPI provider: changes that the store reports (made by this provider or by any other program)
// applied to the mirror, whose notifications reach the provider's subscribers.
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"

#include <unordered_set>

// The store's callback for changes in the calendar folder, made by this provider or by any other
// program: new, changed, moved and deleted appointments are applied to the provider's mirror, whose
// own notifications then reach the views. Messages this provider wrote are already known and skipped;
// a message moved in from another folder is added; a message that left the folder makes the mirror
// match the folder again, since the notice does not say which of ours it was.
LONG WINAPI CQKVCalendarMAPIDataProvider::OnMAPINotification(LPVOID pvContext, ULONG cNotification,
                                                             LPNOTIFICATION lpNotifications)
{
    if (!pvContext)
        return E_INVALIDARG;
    CQKVCalendarMAPIDataProvider* pProvider = static_cast<CQKVCalendarMAPIDataProvider*>(pvContext);
    CQKVCalendarMemDPInternal* pMirror = pProvider->m_pMirror;
    if (!pMirror || !lpNotifications)
        return 0;

    for (ULONG i = 0; i < cNotification; i++)
    {
        const NOTIFICATION& notification = lpNotifications[i];
        const OBJECT_NOTIFICATION& obj = notification.info.obj;
        BOOL bMessage = obj.ulObjType == MAPI_MESSAGE;
        CQKVMAPIBinary folderID;
        if (obj.ulObjType == MAPI_FOLDER)
            folderID.Set(obj.cbEntryID, obj.lpEntryID);
        else if (bMessage)
            folderID.Set(obj.cbParentID, obj.lpParentID);

        if (folderID.IsEmpty() || !pProvider->CompareEntryIDs(folderID, pProvider->m_calendarFolderEntryID))
        {
            // A message that has left the calendar: the folder as a whole tells which one.
            CQKVMAPIBinary oldParentID(obj.cbOldParentID, obj.lpOldParentID);
            if (bMessage && !oldParentID.IsEmpty() && pProvider->CompareEntryIDs(oldParentID, pProvider->m_calendarFolderEntryID))
                pProvider->SyncWithFolder();
            continue;
        }

        CQKVMAPIBinary entryID(obj.cbEntryID, obj.lpEntryID);
        if (notification.ulEventType == fnevObjectDeleted)
        {
            // A deleted message can no longer be opened: its entry id, kept when it was read, leads to it.
            auto it = pProvider->m_mapEntryIDToID.find(entryID);
            if (it != pProvider->m_mapEntryIDToID.end())
            {
                CQKVCalendarEventPtr ptrEvent = pMirror->GetEvent(it->second);
                pProvider->m_mapEntryIDToID.erase(it);
                if (ptrEvent)
                    pMirror->DeleteEvent(ptrEvent);
            }
            continue;
        }

        CQKVMAPIBinary searchKey = pProvider->GetSearchKeyByEntryID(entryID);
        DWORD dwID = pProvider->GetEventIDBySearchKey(searchKey, FALSE);
        CQKVCalendarEventPtr ptrKnown = dwID ? pMirror->GetEvent(dwID) : CQKVCalendarEventPtr();

        if (notification.ulEventType == fnevObjectCreated && bMessage)
        {
            // One this provider made itself is known already.
            if (dwID)
                continue;
            CQKVCalendarEventPtr ptrEvent = pProvider->ReadEventByEntryID(entryID);
            if (ptrEvent)
                pMirror->AddEvent(ptrEvent);
        }
        else if (notification.ulEventType == fnevObjectMoved && bMessage)
        {
            CQKVCalendarEventPtr ptrFound = pProvider->FindEventByEntryID(entryID);
            if (ptrKnown)
            {
                if (ptrFound)
                    pMirror->ChangeEvent(ptrFound);
                else
                    pMirror->DeleteEvent(ptrKnown);
            }
            else if (ptrFound)
            {
                // Moved into the calendar from another folder: a new appointment here.
                pMirror->AddEvent(ptrFound);
            }
        }
        else if (notification.ulEventType == fnevObjectModified && bMessage && ptrKnown)
        {
            CQKVCalendarEventPtr ptrEvent = pProvider->ReadEventByEntryID(entryID);
            if (ptrEvent)
            {
                if (ptrKnown->GetRecurrencePatternID() != 0)
                    ptrEvent->SetRecurrencePatternID(ptrKnown->GetRecurrencePatternID());
                pMirror->ChangeEvent(ptrEvent);
            }
        }
    }
    return 0;
}

// Brings the mirror in line with the folder's contents, for notices that do not say which message they
// mean (a message moved out of the calendar): messages not yet known are read and added, known ones left as
// they are, and events whose messages are gone leave the mirror and the ID maps. Returns whether any changed.
BOOL CQKVCalendarMAPIDataProvider::SyncWithFolder()
{
    if (!m_pMirror || !m_lpCalendarFolder)
        return FALSE;
    LPMAPITABLE lpTable = NULL;
    if (FAILED(m_lpCalendarFolder->GetContentsTable(0, &lpTable)))
        return FALSE;
    SizedSPropTagArray(2, columns) = {2, {PR_ENTRYID, PR_SEARCH_KEY}};
    LPSRowSet lpRows = NULL;
    BOOL bChanged = FALSE;
    if (SUCCEEDED(HrQueryAllRows(lpTable, (LPSPropTagArray)&columns, NULL, NULL, 0, &lpRows)) && lpRows)
    {
        std::unordered_set<DWORD> seen;
        for (ULONG i = 0; i < lpRows->cRows; i++)
        {
            const SRow& row = lpRows->aRow[i];
            if (row.cValues < 2 || row.lpProps[1].ulPropTag != PR_SEARCH_KEY)
                continue;
            CQKVMAPIBinary searchKey;
            searchKey.Set(&row.lpProps[1], PR_SEARCH_KEY);
            DWORD dwID = GetEventIDBySearchKey(searchKey, FALSE);
            if (dwID)
            {
                seen.insert(dwID);
                continue;
            }
            CQKVCalendarEventPtr ptrEvent = ReadEventFromRow(row);
            if (ptrEvent)
            {
                seen.insert(ptrEvent->GetEventID());
                bChanged |= m_pMirror->AddEvent(ptrEvent);
            }
        }
        // Messages that have gone: their events leave the mirror and their keys the maps, or every
        // later comparison would report them gone again.
        std::vector<DWORD> gone;
        for (const auto& entry : m_mapIDToSearchKey)
            if (!seen.count(entry.first))
                gone.push_back(entry.first);
        for (DWORD dwID : gone)
        {
            bChanged = TRUE;
            if (CQKVCalendarEventPtr ptrEvent = m_pMirror->GetEvent(dwID))
                m_pMirror->DeleteEvent(ptrEvent);
            ForgetEventID(dwID);
        }
    }
    if (lpRows)
        FreeProws(lpRows);
    UlRelease(lpTable);
    return bChanged;
}
