// The objects of a store: messages (changes kept until SaveChanges), folders (changes written at once),
// the store itself, and the session of a logon with its list of stores.
#include "MapiStore.h"

#include <mapi/LocalStore.h>

#include <cstring>

namespace dmapi
{
namespace
{
// MAPI_BEST_ACCESS counts as a wish to write, so a caller that passes it gets a writable object
// just as with MAPI_MODIFY. With flags 0 the object is read-only.
bool AllowsModify(ULONG ulFlags)
{
    return (ulFlags & (MAPI_MODIFY | MAPI_BEST_ACCESS)) != 0;
}

// The rows of a folder's messages or subfolders.
struct CObjectRows
{
    // Shared, so the store database stays open for as long as these rows are held, even after the
    // folder object is released.
    std::shared_ptr<CStoreDb> db;
    // The list is taken once, when the table is made. Values outside the fixed cases of
    // GetObjectCell are read from the store when a cell is asked for, so they can be newer than
    // the list.
    std::vector<CStoreDb::CObject> objects;
    // Worked out once, since the rows of one table all have the same parent.
    std::string parentEntryID;
};

// Cell callback for the contents and hierarchy tables. It compares property ids only, so the type
// half of ulTag plays no part in the choice. A false return means the row has no such property.
// nRow is not checked here and has to be below the row count given to CTable.
bool GetObjectCell(void* pvContext, size_t nRow, ULONG ulTag, CPropVal& val)
{
    CObjectRows* pRows = static_cast<CObjectRows*>(pvContext);
    const CStoreDb::CObject& obj = pRows->objects[nRow];
    switch (PROP_ID(ulTag))
    {
    case PROP_ID(PR_ENTRYID):
        val = BinaryVal(PR_ENTRYID, pRows->db->EntryIDOf(obj.dwSerial));
        return true;
    case PROP_ID(PR_SEARCH_KEY):
        // Subfolders share this callback but have no search key to show, so the cell is reported
        // as missing for them.
        if (obj.nKind != CStoreDb::kindMessage)
            return false;
        val = BinaryVal(PR_SEARCH_KEY, obj.searchKey);
        return true;
    case PROP_ID(PR_PARENT_ENTRYID):
        val = BinaryVal(PR_PARENT_ENTRYID, pRows->parentEntryID);
        return true;
    case PROP_ID(PR_OBJECT_TYPE):
        // The stored kind goes out unconverted, which holds only while the CStoreDb kinds have the
        // same numbers as the MAPI object types. OpenStoreEntry relies on the same match.
        val = LongVal(PR_OBJECT_TYPE, obj.nKind);
        return true;
    default:
        return pRows->db->LoadProp(obj.id, PROP_ID(ulTag), val);
    }
}

// The rows of a profile's stores.
struct CValueRows
{
    // One map for each store, keyed by property id without the type. CSession::GetMsgStoresTable
    // fills it completely before the table is made.
    std::vector<CPropMap> rows;
};

// Needs no database, since every cell was worked out beforehand. The value comes back with the tag
// it was stored under, whatever type ulTag names.
bool GetValueCell(void* pvContext, size_t nRow, ULONG ulTag, CPropVal& val)
{
    const CPropMap& row = static_cast<CValueRows*>(pvContext)->rows[nRow];
    auto it = row.find(PROP_ID(ulTag));
    if (it == row.end())
        return false;
    val = it->second;
    return true;
}

// No reference is added here, so the one the new object starts with passes to the caller. Callers
// first cast to the object's own MAPI interface, because the client will turn the IUnknown pointer
// back into that interface.
HRESULT HandOut(IUnknown* pObject, LPUNKNOWN* ppUnk)
{
    *ppUnk = pObject;
    return S_OK;
}
} // namespace

// Opens a folder or message for the folder, the store and the session alike. An empty entry id
// means the root folder. A given one must parse and carry this store's uid, or an id from another
// store could match an unrelated serial here.
HRESULT OpenStoreEntry(const std::shared_ptr<CStoreDb>& db, ULONG cbEntryID, LPENTRYID pEntryID, ULONG ulFlags,
                       ULONG* pulObjType, LPUNKNOWN* ppUnk)
{
    if (!ppUnk)
        return MAPI_E_INVALID_PARAMETER;
    *ppUnk = nullptr;
    GUID uid;
    DWORD dwSerial = CStoreDb::serialRoot;
    if (cbEntryID && (!ParseEntryID(cbEntryID, pEntryID, uid, dwSerial) || !IsEqualGUID(uid, db->GetUid())))
        return MAPI_E_INVALID_ENTRYID;
    // LoadEntry fetches the object, its parent and its properties in one call. A message keeps the
    // properties as its working copy, while a folder drops them and reads the store on each
    // request.
    CStoreDb::CObject obj, parent;
    CPropMap props;
    if (!db->LoadEntry(dwSerial, obj, parent, props))
        return MAPI_E_NOT_FOUND;
    // Written before the kind is checked, so the type is reported even when the switch then
    // refuses the object with MAPI_E_INVALID_ENTRYID.
    if (pulObjType)
        *pulObjType = (ULONG)obj.nKind;
    switch (obj.nKind)
    {
    case CStoreDb::kindFolder:
        return HandOut(static_cast<IMAPIFolder*>(new CFolder(db, obj, AllowsModify(ulFlags))), ppUnk);
    case CStoreDb::kindMessage:
        return HandOut(static_cast<IMessage*>(new CMessage(db, obj, parent, std::move(props), AllowsModify(ulFlags))), ppUnk);
    default:
        return MAPI_E_INVALID_ENTRYID;
    }
}

// ------------------------------------------------------------------------------------------------
// Messages

CMessage::CMessage(std::shared_ptr<CStoreDb> db, const CStoreDb::CObject& folder)
    : CPropObject<IMessage>(std::move(db)), m_folder(folder), m_bModify(true)
{
    // An id of 0 marks the message as not yet saved, and GetValue, ListValues and Save all test
    // for it. The search key is made now, so it can be read before the first save and stays the
    // same afterwards, because Save passes it to CreateObject.
    m_obj.nKind = CStoreDb::kindMessage;
    m_obj.parent = folder.id;
    m_obj.searchKey = NewGuidBytes();
}

// Opens a stored message. props is a private copy taken at opening, so later reads do not see what
// other logons write.
CMessage::CMessage(std::shared_ptr<CStoreDb> db, const CStoreDb::CObject& obj, const CStoreDb::CObject& folder,
                   CPropMap props, bool bModify)
    : CPropObject<IMessage>(std::move(db)), m_obj(obj), m_folder(folder), m_props(std::move(props)), m_bModify(bModify)
{
}

// These are the ids that GetValue's switch answers from m_obj and m_folder, not from m_props. Keep
// the two lists in step when adding a property.
bool CMessage::IsWorkedOut(ULONG ulPropId)
{
    return ulPropId == PROP_ID(PR_ENTRYID) || ulPropId == PROP_ID(PR_SEARCH_KEY) ||
           ulPropId == PROP_ID(PR_PARENT_ENTRYID) || ulPropId == PROP_ID(PR_OBJECT_TYPE);
}

// Tries the computed properties first, then the working copy, so unsaved changes are visible
// through this object at once.
bool CMessage::GetValue(ULONG ulPropId, CPropVal& val)
{
    switch (ulPropId)
    {
    case PROP_ID(PR_ENTRYID):
        if (!m_obj.id)
            return false;   // a message has its entry id once it is saved
        val = BinaryVal(PR_ENTRYID, m_db->EntryIDOf(m_obj.dwSerial));
        return true;
    case PROP_ID(PR_SEARCH_KEY):
        val = BinaryVal(PR_SEARCH_KEY, m_obj.searchKey);
        return true;
    case PROP_ID(PR_PARENT_ENTRYID):
        // Uses the folder known at opening or at the last save. If another logon moves the
        // message, the old parent shows until Save refreshes m_folder.
        val = BinaryVal(PR_PARENT_ENTRYID, m_db->EntryIDOf(m_folder.dwSerial));
        return true;
    case PROP_ID(PR_OBJECT_TYPE):
        val = LongVal(PR_OBJECT_TYPE, MAPI_MESSAGE);
        return true;
    }
    auto it = m_props.find(ulPropId);
    if (it == m_props.end())
        return false;
    val = it->second;
    return true;
}

void CMessage::ListValues(std::vector<ULONG>& tags)
{
    // Listed under the same condition as in GetValue, so a new message never names an entry id it
    // cannot supply.
    if (m_obj.id)
        tags.push_back(PR_ENTRYID);
    tags.push_back(PR_SEARCH_KEY);
    tags.push_back(PR_PARENT_ENTRYID);
    tags.push_back(PR_OBJECT_TYPE);
    for (const auto& entry : m_props)
        tags.push_back(entry.second.ulTag);
}

// Changes memory only; Save does the writing. The key is the property id, so one property has one
// value whatever its type: setting tag 0x0037001E after 0x0037001F replaces the value under id
// 0x0037.
HRESULT CMessage::PutValue(const CPropVal& val)
{
    m_props[PROP_ID(val.ulTag)] = val;
    m_changed[PROP_ID(val.ulTag)] = true;
    return S_OK;
}

// Leaves a false mark in m_changed so that Save also erases the stored value. Dropping the entry
// from m_props alone would let the old value survive the merge. Removing a property that is not
// there still succeeds.
HRESULT CMessage::RemoveValue(ULONG ulPropId)
{
    m_props.erase(ulPropId);
    m_changed[ulPropId] = false;
    return S_OK;
}

// Writes the message's changed properties in one transaction, creating its row first when it is new. The
// changes go over what the store holds now, since another logon may have changed other properties or
// moved or deleted the message meanwhile.
HRESULT CMessage::Save(ULONG ulFlags)
{
    if (!m_bModify)
        return MAPI_E_NO_ACCESS;
    // Works on a copy, so the early returns below leave m_obj, m_folder and m_changed as they were
    // and the changes are still pending.
    CStoreDb::CObject obj = m_obj, folder;
    {
        CStoreDb::CTransaction transaction(m_db.get());
        bool bNew = obj.id == 0;
        if (bNew)
        {
            // The folder may have been deleted since CreateMessage, which wrote nothing to the
            // store, so it is looked up again before a row is placed in it.
            if (!m_db->FindById(m_folder.id, folder))
                return MAPI_E_NOT_FOUND;
            obj = m_db->CreateObject(CStoreDb::kindMessage, folder.id, obj.searchKey);
        }
        else
        {
            // Another logon may have moved or deleted it meanwhile.
            if (!m_db->FindById(obj.id, obj) || !m_db->FindById(obj.parent, folder))
                return MAPI_E_OBJECT_DELETED;
        }
        // The changes made here go over what the store has now (another logon may have changed other
        // properties meanwhile).
        CPropMap props;
        // A new message has nothing stored to merge with. Its whole content is in m_props, which
        // is written as it stands below.
        if (!bNew)
            m_db->LoadProps(obj.id, props);
        // Suppose the store held A=1 and B=2 at opening, this object set A=5, and another logon
        // has since set B=3. Only A is in m_changed, so A=5 and B=3 are written. Writing m_props
        // instead would put B back to 2.
        for (const auto& change : m_changed)
        {
            if (change.second)
                props[change.first] = m_props[change.first];
            else
                props.erase(change.first);
        }
        m_db->WriteProps(obj.id, bNew ? m_props : props);
        // Logged inside the transaction, before Commit, so the event and the change it tells of
        // belong together. The folder is the one just looked up, which is the right parent even
        // after a move.
        m_db->LogChange(bNew ? fnevObjectCreated : fnevObjectModified, MAPI_MESSAGE, m_db->EntryIDOf(obj.dwSerial),
                        m_db->EntryIDOf(folder.dwSerial));
        transaction.Commit();
    }
    // Taken over only after Commit. For a new message this brings in the id and serial, so it now
    // has an entry id and the next Save updates the row instead of creating another.
    m_obj = obj;
    m_folder = folder;
    m_changed.clear();
    // Kept open for reading only unless asked to stay writable.
    if (!(ulFlags & KEEP_OPEN_READWRITE))
        m_bModify = false;
    return S_OK;
}

// Attachments, recipients, submission and read flags are not offered. This method and those after
// it, down to SetReadFlag, leave their output arguments untouched, so callers must go by the
// result code.
HRESULT CMessage::GetAttachmentTable(ULONG, LPMAPITABLE*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMessage::OpenAttach(ULONG, LPCIID, ULONG, LPATTACH*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMessage::CreateAttach(LPCIID, ULONG, ULONG*, LPATTACH*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMessage::DeleteAttach(ULONG, ULONG, LPMAPIPROGRESS, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMessage::GetRecipientTable(ULONG, LPMAPITABLE*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMessage::ModifyRecipients(ULONG, LPADRLIST)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMessage::SubmitMessage(ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMessage::SetReadFlag(ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

// ------------------------------------------------------------------------------------------------
// Folders

CFolder::CFolder(std::shared_ptr<CStoreDb> db, const CStoreDb::CObject& obj, bool bModify)
    : CPropObject<IMAPIFolder>(std::move(db)), m_obj(obj), m_bModify(bModify)
{
}

// Matches the cases of CFolder::GetValue. Unlike a message, a folder has no computed search key,
// so a request for one goes to the stored properties.
bool CFolder::IsWorkedOut(ULONG ulPropId)
{
    return ulPropId == PROP_ID(PR_ENTRYID) || ulPropId == PROP_ID(PR_PARENT_ENTRYID) ||
           ulPropId == PROP_ID(PR_OBJECT_TYPE) || ulPropId == PROP_ID(PR_CONTENT_COUNT);
}

// Nothing is cached apart from m_obj, so every call reads the store and sees what other logons
// have committed.
bool CFolder::GetValue(ULONG ulPropId, CPropVal& val)
{
    switch (ulPropId)
    {
    case PROP_ID(PR_ENTRYID):
        val = BinaryVal(PR_ENTRYID, m_db->EntryIDOf(m_obj.dwSerial));
        return true;
    case PROP_ID(PR_PARENT_ENTRYID):
    {
        CStoreDb::CObject parent;
        // The root has no parent to report, and neither has a folder whose parent row is gone.
        // Both answer that the property is missing.
        if (m_obj.dwSerial == CStoreDb::serialRoot || !m_db->FindById(m_obj.parent, parent))
            return false;
        val = BinaryVal(PR_PARENT_ENTRYID, m_db->EntryIDOf(parent.dwSerial));
        return true;
    }
    case PROP_ID(PR_OBJECT_TYPE):
        val = LongVal(PR_OBJECT_TYPE, MAPI_FOLDER);
        return true;
    case PROP_ID(PR_CONTENT_COUNT):
        // Counted afresh on each request, so it needs no upkeep when messages are created, moved
        // or deleted.
        val = LongVal(PR_CONTENT_COUNT, m_db->CountChildren(m_obj.id, CStoreDb::kindMessage));
        return true;
    }
    return m_db->LoadProp(m_obj.id, ulPropId, val);
}

// Leaves out the parent entry id for the root, in line with GetValue. Stored tags are pushed
// whole, with their type, which the map key does not hold.
void CFolder::ListValues(std::vector<ULONG>& tags)
{
    tags.push_back(PR_ENTRYID);
    if (m_obj.dwSerial != CStoreDb::serialRoot)
        tags.push_back(PR_PARENT_ENTRYID);
    tags.push_back(PR_OBJECT_TYPE);
    tags.push_back(PR_CONTENT_COUNT);
    CPropMap props;
    m_db->LoadProps(m_obj.id, props);
    for (const auto& entry : props)
        tags.push_back(entry.second.ulTag);
}

// Call this only within an open transaction, as PutValue and RemoveValue do, so the event is
// committed together with the property change.
void CFolder::LogFolderModified()
{
    CStoreDb::CObject parent;
    m_db->FindById(m_obj.parent, parent);
    m_db->LogChange(fnevObjectModified, MAPI_FOLDER, m_db->EntryIDOf(m_obj.dwSerial), m_db->EntryIDOf(parent.dwSerial));
}

// Takes effect at once: each call is a transaction of its own, and there is no SaveChanges step
// that could still discard it.
HRESULT CFolder::PutValue(const CPropVal& val)
{
    CStoreDb::CTransaction transaction(m_db.get());
    m_db->WriteProp(m_obj.id, val);
    LogFolderModified();
    transaction.Commit();
    return S_OK;
}

HRESULT CFolder::RemoveValue(ULONG ulPropId)
{
    CStoreDb::CTransaction transaction(m_db.get());
    m_db->DeleteProp(m_obj.id, ulPropId);
    LogFolderModified();
    transaction.Commit();
    return S_OK;
}

// Lists the messages as they are now; ones that arrive later need a new table. With
// MAPI_ASSOCIATED the caller gets an empty table and S_OK, not an error. The shared rows are
// handed to the table, which uses them after this method returns.
HRESULT CFolder::GetContentsTable(ULONG ulFlags, LPMAPITABLE* lppTable)
{
    DMAPI_TRY
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    std::shared_ptr<CObjectRows> rows = std::make_shared<CObjectRows>();
    rows->db = m_db;
    rows->parentEntryID = m_db->EntryIDOf(m_obj.dwSerial);
    // No folder-associated messages are kept.
    if (!(ulFlags & MAPI_ASSOCIATED))
        m_db->ListChildren(m_obj.id, CStoreDb::kindMessage, rows->objects);
    size_t nRows = rows->objects.size();
    *lppTable = new CTable({PR_ENTRYID, PR_SEARCH_KEY}, nRows, GetObjectCell, rows);
    return S_OK;
    DMAPI_CATCH
}

// Same scheme as GetContentsTable, with folders as the rows. The flags are not looked at, so
// asking for a deeper listing gives the same rows.
HRESULT CFolder::GetHierarchyTable(ULONG, LPMAPITABLE* lppTable)
{
    DMAPI_TRY
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    std::shared_ptr<CObjectRows> rows = std::make_shared<CObjectRows>();
    rows->db = m_db;
    rows->parentEntryID = m_db->EntryIDOf(m_obj.dwSerial);
    m_db->ListChildren(m_obj.id, CStoreDb::kindFolder, rows->objects);
    size_t nRows = rows->objects.size();
    *lppTable = new CTable({PR_ENTRYID, PR_DISPLAY_NAME_W}, nRows, GetObjectCell, rows);
    return S_OK;
    DMAPI_CATCH
}

// Not limited to this folder's children: a folder or message anywhere in the same store can be
// opened. Write access follows ulFlags, not the way this folder was opened.
HRESULT CFolder::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, ULONG* lpulObjType,
                           LPUNKNOWN* lppUnk)
{
    DMAPI_TRY
    return OpenStoreEntry(m_db, cbEntryID, lpEntryID, ulFlags, lpulObjType, lppUnk);
    DMAPI_CATCH
}

HRESULT CFolder::SetSearchCriteria(LPSRestriction, LPENTRYLIST, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::GetSearchCriteria(ULONG, LPSRestriction*, LPENTRYLIST*, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}

// Writes nothing to the store. The message keeps a copy of this folder's record and gets its row
// at the first Save, so releasing it unsaved leaves no trace.
HRESULT CFolder::CreateMessage(LPCIID, ULONG, LPMESSAGE* lppMessage)
{
    DMAPI_TRY
    if (!lppMessage)
        return MAPI_E_INVALID_PARAMETER;
    *lppMessage = nullptr;
    if (!m_bModify)
        return MAPI_E_NO_ACCESS;
    *lppMessage = new CMessage(m_db, m_obj);
    return S_OK;
    DMAPI_CATCH
}

HRESULT CFolder::CopyMessages(LPENTRYLIST lpMsgList, LPCIID, LPVOID lpDestFolder, ULONG, LPMAPIPROGRESS,
                              ULONG ulFlags)
{
    DMAPI_TRY
    if (!lpMsgList || !lpDestFolder)
        return MAPI_E_INVALID_PARAMETER;
    // Only moves within the store are offered.
    CFolder* pDest = dynamic_cast<CFolder*>(static_cast<IMAPIFolder*>(lpDestFolder));
    // The dynamic_cast gives null for a folder of another implementation, whose members could not
    // be reached. Uids are compared, not database pointers, so two folders that opened the same
    // store separately still match.
    if (!pDest || !IsEqualGUID(pDest->m_db->GetUid(), m_db->GetUid()))
        return MAPI_E_INVALID_PARAMETER;
    // Checked after the arguments, so a copy request with a bad destination gets
    // MAPI_E_INVALID_PARAMETER, not MAPI_E_NO_SUPPORT.
    if (!(ulFlags & MESSAGE_MOVE))
        return MAPI_E_NO_SUPPORT;
    if (!m_bModify)
        return MAPI_E_NO_ACCESS;
    return MoveOrCopy(lpMsgList, pDest, true);
    DMAPI_CATCH
}

// Handles the whole list in one transaction but lets single entries fail. If one of three ids
// belongs to another folder, the other two are moved and the result is MAPI_W_PARTIAL_COMPLETION,
// a warning that the FAILED macro does not catch.
HRESULT CFolder::MoveOrCopy(LPENTRYLIST lpMsgList, CFolder* pDest, bool)
{
    bool bPartial = false;
    CStoreDb::CTransaction transaction(m_db.get());
    for (ULONG i = 0; i < lpMsgList->cValues; i++)
    {
        CStoreDb::CObject obj;
        const SBinary& eid = lpMsgList->lpbin[i];
        // The parent check matters because an entry id names a message anywhere in the store.
        // Without it a message lying in another folder would be moved, and the event would give
        // the wrong old parent.
        if (!m_db->FindByEntryID(eid.cb, eid.lpb, obj) || obj.nKind != CStoreDb::kindMessage || obj.parent != m_obj.id)
        {
            bPartial = true;
            continue;
        }
        // A move into the same folder counts as done. Skipping it keeps the entry id and logs no
        // event.
        if (pDest->m_obj.id == m_obj.id)
            continue;
        // The move gives the message a serial, and the entry id is built from that, so ids held by
        // clients must be replaced. The event therefore names the id and parent after the move
        // first, then those from before it.
        DWORD dwSerial = m_db->MoveObject(obj.id, pDest->m_obj.id);
        m_db->LogChange(fnevObjectMoved, MAPI_MESSAGE, m_db->EntryIDOf(dwSerial), m_db->EntryIDOf(pDest->m_obj.dwSerial),
                        m_db->EntryIDOf(obj.dwSerial), m_db->EntryIDOf(m_obj.dwSerial));
    }
    transaction.Commit();
    return bPartial ? MAPI_W_PARTIAL_COMPLETION : S_OK;
}

// Follows the pattern of MoveOrCopy: one transaction, with entries that are unknown, not messages
// or not in this folder skipped and reported as partial completion. An empty list gives S_OK.
HRESULT CFolder::DeleteMessages(LPENTRYLIST lpMsgList, ULONG, LPMAPIPROGRESS, ULONG)
{
    DMAPI_TRY
    if (!lpMsgList)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_bModify)
        return MAPI_E_NO_ACCESS;
    bool bPartial = false;
    CStoreDb::CTransaction transaction(m_db.get());
    for (ULONG i = 0; i < lpMsgList->cValues; i++)
    {
        CStoreDb::CObject obj;
        const SBinary& eid = lpMsgList->lpbin[i];
        if (!m_db->FindByEntryID(eid.cb, eid.lpb, obj) || obj.nKind != CStoreDb::kindMessage || obj.parent != m_obj.id)
        {
            bPartial = true;
            continue;
        }
        m_db->DeleteObject(obj.id);
        // obj was filled before the deletion, so its serial is still at hand to name the deleted
        // message in the event.
        m_db->LogChange(fnevObjectDeleted, MAPI_MESSAGE, m_db->EntryIDOf(obj.dwSerial), m_db->EntryIDOf(m_obj.dwSerial));
    }
    transaction.Commit();
    return bPartial ? MAPI_W_PARTIAL_COMPLETION : S_OK;
    DMAPI_CATCH
}

// Managing subfolders, message status, saved sort orders and emptying a folder are not offered.
// These methods, down to EmptyFolder, fail without setting their outputs.
HRESULT CFolder::CreateFolder(ULONG, LPTSTR, LPTSTR, LPCIID, ULONG, LPMAPIFOLDER*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::CopyFolder(ULONG, LPENTRYID, LPCIID, LPVOID, LPTSTR, ULONG, LPMAPIPROGRESS, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::DeleteFolder(ULONG, LPENTRYID, ULONG, LPMAPIPROGRESS, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::SetReadFlags(LPENTRYLIST, ULONG, LPMAPIPROGRESS, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::GetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::SetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::SaveContentsSort(LPSSortOrderSet, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CFolder::EmptyFolder(ULONG, LPMAPIPROGRESS, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

// ------------------------------------------------------------------------------------------------
// The store

CMsgStore::CMsgStore(std::shared_ptr<CStoreDb> db, bool bModify) : CPropObject<IMsgStore>(std::move(db)), m_bModify(bModify)
{
}

// The watcher is shared, so dropping this reference need not destroy it, and it has to be told to
// stop. It is null if Advise was never called.
CMsgStore::~CMsgStore()
{
    if (m_watcher)
        m_watcher->Stop();
}

// The ids that CMsgStore::GetValue answers from constants and fixed serials. ListValues names the
// same five.
bool CMsgStore::IsWorkedOut(ULONG ulPropId)
{
    return ulPropId == PROP_ID(PR_ENTRYID) || ulPropId == PROP_ID(PR_OBJECT_TYPE) ||
           ulPropId == PROP_ID(PR_IPM_SUBTREE_ENTRYID) || ulPropId == PROP_ID(PR_IPM_WASTEBASKET_ENTRYID) ||
           ulPropId == PROP_ID(PR_STORE_SUPPORT_MASK);
}

bool CMsgStore::GetValue(ULONG ulPropId, CPropVal& val)
{
    switch (ulPropId)
    {
    case PROP_ID(PR_ENTRYID):
        // The store and its root folder are separate objects with separate serials. This id is the
        // one OpenMsgStore accepts, while the subtree id below opens the root folder.
        val = BinaryVal(PR_ENTRYID, m_db->EntryIDOf(CStoreDb::serialStore));
        return true;
    case PROP_ID(PR_OBJECT_TYPE):
        val = LongVal(PR_OBJECT_TYPE, MAPI_STORE);
        return true;
    case PROP_ID(PR_IPM_SUBTREE_ENTRYID):
        val = BinaryVal(PR_IPM_SUBTREE_ENTRYID, m_db->EntryIDOf(CStoreDb::serialRoot));
        return true;
    case PROP_ID(PR_IPM_WASTEBASKET_ENTRYID):
        val = BinaryVal(PR_IPM_WASTEBASKET_ENTRYID, m_db->EntryIDOf(CStoreDb::serialDeleted));
        return true;
    case PROP_ID(PR_STORE_SUPPORT_MASK):
        // Tells clients what they may try. STORE_SEARCH_OK, STORE_ATTACH_OK and STORE_SUBMIT_OK
        // are left out, in line with the methods that answer MAPI_E_NO_SUPPORT. Extend the mask
        // when one of those gains support.
        val = LongVal(PR_STORE_SUPPORT_MASK, STORE_ENTRYID_UNIQUE | STORE_MODIFY_OK | STORE_CREATE_OK | STORE_NOTIFY_OK |
                                                 STORE_RESTRICTION_OK);
        return true;
    }
    // Other properties hang on the store's own object, which is found by its fixed serial because
    // its row id is not kept here.
    CStoreDb::CObject store;
    return m_db->FindBySerial(CStoreDb::serialStore, store) && m_db->LoadProp(store.id, ulPropId, val);
}

void CMsgStore::ListValues(std::vector<ULONG>& tags)
{
    tags.insert(tags.end(), {PR_ENTRYID, PR_OBJECT_TYPE, PR_IPM_SUBTREE_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID,
                             PR_STORE_SUPPORT_MASK});
    CStoreDb::CObject store;
    CPropMap props;
    // If the store object cannot be found, props stays empty and just the computed tags are
    // listed.
    if (m_db->FindBySerial(CStoreDb::serialStore, store))
        m_db->LoadProps(store.id, props);
    for (const auto& entry : props)
        tags.push_back(entry.second.ulTag);
}

// Written at once in its own transaction. Unlike a folder's PutValue it logs no change, so no
// event comes from it. A missing store object is reported as MAPI_E_CORRUPT_STORE.
HRESULT CMsgStore::PutValue(const CPropVal& val)
{
    CStoreDb::CObject store;
    if (!m_db->FindBySerial(CStoreDb::serialStore, store))
        return MAPI_E_CORRUPT_STORE;
    CStoreDb::CTransaction transaction(m_db.get());
    m_db->WriteProp(store.id, val);
    transaction.Commit();
    return S_OK;
}

HRESULT CMsgStore::RemoveValue(ULONG ulPropId)
{
    CStoreDb::CObject store;
    if (!m_db->FindBySerial(CStoreDb::serialStore, store))
        return MAPI_E_CORRUPT_STORE;
    CStoreDb::CTransaction transaction(m_db.get());
    m_db->DeleteProp(store.id, ulPropId);
    transaction.Commit();
    return S_OK;
}

HRESULT CMsgStore::Advise(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink,
                          ULONG* lpulConnection)
{
    DMAPI_TRY
    if (!lpAdviseSink || !lpulConnection || (cbEntryID && !lpEntryID))
        return MAPI_E_INVALID_PARAMETER;
    // Made on the first Advise, so a store that nobody listens to has no watcher. Later calls
    // share it, and the destructor stops it.
    if (!m_watcher)
        m_watcher = std::make_shared<CStoreWatcher>(m_db);
    // The id is copied as raw bytes, since the caller's buffer need only last for this call.
    std::string entryID = cbEntryID ? std::string(reinterpret_cast<const char*>(lpEntryID), cbEntryID) : std::string();
    return m_watcher->Advise(entryID, ulEventMask, lpAdviseSink, lpulConnection);
    DMAPI_CATCH
}

// With no watcher there was never a connection, so the answer is MAPI_E_NOT_FOUND.
HRESULT CMsgStore::Unadvise(ULONG ulConnection)
{
    DMAPI_TRY
    return m_watcher ? m_watcher->Unadvise(ulConnection) : MAPI_E_NOT_FOUND;
    DMAPI_CATCH
}

// Ids are equal when their lengths and bytes are. The length test comes first, so memcmp never
// reads past the shorter id. Nothing is parsed or looked up, so the ids a message had before and
// after a move compare as different.
HRESULT CMsgStore::CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2, ULONG,
                                   ULONG* lpulResult)
{
    if (!lpulResult || (cbEntryID1 && !lpEntryID1) || (cbEntryID2 && !lpEntryID2))
        return MAPI_E_INVALID_PARAMETER;
    *lpulResult = cbEntryID1 == cbEntryID2 && memcmp(lpEntryID1, lpEntryID2, cbEntryID1) == 0;
    return S_OK;
}

HRESULT CMsgStore::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, ULONG* lpulObjType,
                             LPUNKNOWN* lppUnk)
{
    DMAPI_TRY
    return OpenStoreEntry(m_db, cbEntryID, lpEntryID, ulFlags, lpulObjType, lppUnk);
    DMAPI_CATCH
}

HRESULT CMsgStore::SetReceiveFolder(LPTSTR, ULONG, ULONG, LPENTRYID)
{
    return MAPI_E_NO_SUPPORT;
}

// The message class is ignored. Outputs are written only after both buffers have been allocated,
// so a failure hands out nothing. On success the buffers belong to the caller.
HRESULT CMsgStore::GetReceiveFolder(LPTSTR, ULONG ulFlags, ULONG* lpcbEntryID, LPENTRYID* lppEntryID,
                                    LPTSTR* lppszExplicitClass)
{
    DMAPI_TRY
    if (!lpcbEntryID || !lppEntryID)
        return MAPI_E_INVALID_PARAMETER;
    // Every message class is received in the Inbox.
    std::string eid = m_db->EntryIDOf(CStoreDb::serialInbox);
    void* pv = nullptr;
    if (FAILED(AllocateBuffer((ULONG)eid.size(), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    memcpy(pv, eid.data(), eid.size());
    if (lppszExplicitClass)
    {
        void* pvClass = nullptr;
        // Room for a single character, in the width that MAPI_UNICODE selects.
        if (FAILED(AllocateBuffer((ulFlags & MAPI_UNICODE) ? sizeof(wchar_t) : 1, &pvClass)))
        {
            // The entry id buffer has not been handed out yet, so it would leak if it were not
            // freed here.
            FreeBuffer(pv);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        *lppszExplicitClass = static_cast<LPTSTR>(pvClass);
    }
    *lpcbEntryID = (ULONG)eid.size();
    *lppEntryID = static_cast<LPENTRYID>(pv);
    return S_OK;
    DMAPI_CATCH
}

HRESULT CMsgStore::GetReceiveFolderTable(ULONG, LPMAPITABLE*)
{
    return MAPI_E_NO_SUPPORT;
}

// Has nothing to do: writes to the store are committed as they happen, and the watcher is stopped
// in the destructor.
HRESULT CMsgStore::StoreLogoff(ULONG*)
{
    return S_OK;
}

HRESULT CMsgStore::AbortSubmit(ULONG, LPENTRYID, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMsgStore::GetOutgoingQueue(ULONG, LPMAPITABLE*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMsgStore::SetLockState(LPMESSAGE, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMsgStore::FinishedMsg(ULONG, ULONG, LPENTRYID)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CMsgStore::NotifyNewMail(LPNOTIFICATION)
{
    return MAPI_E_NO_SUPPORT;
}

// ------------------------------------------------------------------------------------------------
// The session

CSession::CSession(std::vector<CProfileStore> stores) : m_stores(std::move(stores))
{
}

HRESULT CSession::QueryInterface(REFIID riid, LPVOID* ppvObj)
{
    return QueryOneInterface(this, IID_IMAPISession, riid, ppvObj);
}

ULONG CSession::AddRef()
{
    return (ULONG)InterlockedIncrement(&m_cRef);
}

ULONG CSession::Release()
{
    // The count is kept in a local because m_cRef may not be read once the object has deleted
    // itself.
    LONG c = InterlockedDecrement(&m_cRef);
    if (c == 0)
        delete this;
    return (ULONG)c;
}

// A null error pointer together with S_OK is how MAPI says there are no further details.
HRESULT CSession::GetLastError(HRESULT, ULONG, LPMAPIERROR* lppMAPIError)
{
    if (!lppMAPIError)
        return MAPI_E_INVALID_PARAMETER;
    *lppMAPIError = nullptr;
    return S_OK;
}

// Built from the profile's list alone, so no store file is opened and a store whose file is
// missing still gets a row.
HRESULT CSession::GetMsgStoresTable(ULONG, LPMAPITABLE* lppTable)
{
    DMAPI_TRY
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    if (m_bLoggedOff)
        return MAPI_E_END_OF_SESSION;
    std::shared_ptr<CValueRows> rows = std::make_shared<CValueRows>();
    for (const CProfileStore& store : m_stores)
    {
        CPropMap row;
        // Uses the store's own serial, so a client can pass this column straight to OpenMsgStore.
        row[PROP_ID(PR_ENTRYID)] = BinaryVal(PR_ENTRYID, MakeEntryID(store.uid, CStoreDb::serialStore));
        row[PROP_ID(PR_DISPLAY_NAME_W)] = TextVal(PR_DISPLAY_NAME_W, store.strDisplayName);
        row[PROP_ID(PR_DEFAULT_STORE)] = BoolVal(PR_DEFAULT_STORE, store.bDefault);
        row[PROP_ID(PR_OBJECT_TYPE)] = LongVal(PR_OBJECT_TYPE, MAPI_STORE);
        row[PROP_ID(PR_RESOURCE_FLAGS)] = LongVal(PR_RESOURCE_FLAGS, store.bDefault ? STATUS_DEFAULT_STORE : 0);
        rows->rows.push_back(row);
    }
    size_t nRows = rows->rows.size();
    *lppTable = new CTable({PR_ENTRYID, PR_DISPLAY_NAME_W, PR_DEFAULT_STORE}, nRows, GetValueCell, rows);
    return S_OK;
    DMAPI_CATCH
}

// Only stores of this profile can be reached; a uid that is not in the list gives
// MAPI_E_NOT_FOUND. Should a uid be listed twice, the first one is taken.
HRESULT CSession::OpenStoreDb(const GUID& uid, std::shared_ptr<CStoreDb>& db)
{
    for (const CProfileStore& store : m_stores)
        if (IsEqualGUID(store.uid, uid))
            return CStoreDb::Open(store.strPath, store.strDisplayName, db);
    return MAPI_E_NOT_FOUND;
}

HRESULT CSession::OpenMsgStore(ULONG_PTR, ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, LPMDB* lppMDB)
{
    DMAPI_TRY
    if (!lppMDB)
        return MAPI_E_INVALID_PARAMETER;
    *lppMDB = nullptr;
    if (m_bLoggedOff)
        return MAPI_E_END_OF_SESSION;
    GUID uid;
    DWORD dwSerial;
    // Just the id of a store itself is accepted here. The id of a folder or message parses too,
    // but has another serial and is refused; OpenEntry takes those.
    if (!ParseEntryID(cbEntryID, lpEntryID, uid, dwSerial) || dwSerial != CStoreDb::serialStore)
        return MAPI_E_INVALID_ENTRYID;
    std::shared_ptr<CStoreDb> db;
    HRESULT hr = OpenStoreDb(uid, db);
    if (FAILED(hr))
        return hr;
    *lppMDB = new CMsgStore(db, (ulFlags & (MDB_WRITE | MAPI_BEST_ACCESS)) != 0);
    return S_OK;
    DMAPI_CATCH
}

HRESULT CSession::OpenAddressBook(ULONG_PTR, LPCIID, ULONG, LPADRBOOK*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::OpenProfileSection(LPMAPIUID, LPCIID, ULONG, LPPROFSECT*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::GetStatusTable(ULONG, LPMAPITABLE*)
{
    return MAPI_E_NO_SUPPORT;
}

// Reads the entry id twice: here for the uid, to choose the store, then in OpenStoreEntry for the
// serial within it. The opened object shares ownership of the database, so it works without a
// CMsgStore.
HRESULT CSession::OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID, ULONG ulFlags, ULONG* lpulObjType,
                            LPUNKNOWN* lppUnk)
{
    DMAPI_TRY
    if (!lppUnk)
        return MAPI_E_INVALID_PARAMETER;
    *lppUnk = nullptr;
    GUID uid;
    DWORD dwSerial;
    if (!ParseEntryID(cbEntryID, lpEntryID, uid, dwSerial))
        return MAPI_E_INVALID_ENTRYID;
    std::shared_ptr<CStoreDb> db;
    HRESULT hr = OpenStoreDb(uid, db);
    if (FAILED(hr))
        return hr;
    return OpenStoreEntry(db, cbEntryID, lpEntryID, ulFlags, lpulObjType, lppUnk);
    DMAPI_CATCH
}

HRESULT CSession::CompareEntryIDs(ULONG cbEntryID1, LPENTRYID lpEntryID1, ULONG cbEntryID2, LPENTRYID lpEntryID2, ULONG,
                                  ULONG* lpulResult)
{
    if (!lpulResult || (cbEntryID1 && !lpEntryID1) || (cbEntryID2 && !lpEntryID2))
        return MAPI_E_INVALID_PARAMETER;
    *lpulResult = cbEntryID1 == cbEntryID2 && memcmp(lpEntryID1, lpEntryID2, cbEntryID1) == 0;
    return S_OK;
}

// Change notifications are offered by the store object, not by the session.
HRESULT CSession::Advise(ULONG, LPENTRYID, ULONG, LPMAPIADVISESINK, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::Unadvise(ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::MessageOptions(ULONG_PTR, ULONG, LPTSTR, LPMESSAGE)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::QueryDefaultMessageOpt(LPTSTR, ULONG, ULONG*, LPSPropValue*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::EnumAdrTypes(ULONG, ULONG*, LPTSTR**)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::QueryIdentity(ULONG*, LPENTRYID*)
{
    return MAPI_E_NO_SUPPORT;
}

// Only sets the flag that makes GetMsgStoresTable and OpenMsgStore answer MAPI_E_END_OF_SESSION.
// The session object itself lives until its last Release.
HRESULT CSession::Logoff(ULONG_PTR, ULONG, ULONG)
{
    m_bLoggedOff = true;
    return S_OK;
}

HRESULT CSession::SetDefaultStore(ULONG, ULONG, LPENTRYID)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::AdminServices(ULONG, LPSERVICEADMIN*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::ShowForm(ULONG_PTR, LPMDB, LPMAPIFOLDER, LPCIID, ULONG, LPMESSAGE, ULONG, ULONG, ULONG, ULONG, LPSTR)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CSession::PrepareForm(LPCIID, LPMESSAGE, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}
} // namespace dmapi
