// The MAPI provider: logon, the calendar folder, the mirror and the storage operations.
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "common/QKVSmartPtr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

IMPLEMENT_DYNAMIC(CQKVCalendarMAPIDataProvider, CQKVCalendarData)

// ------------------------------------------------------------------------------------------------
// Binary values

CQKVMAPIBinary& CQKVMAPIBinary::operator=(const CQKVMAPIBinary& other)
{
    if (this != &other)
        Set(other.m_cb, other.GetData());
    return *this;
}

void CQKVMAPIBinary::Set(ULONG cb, const void* pv)
{
    if (!pv)
        cb = 0;
    m_arBytes.SetSize((INT_PTR)cb);
    if (cb)
        memcpy(m_arBytes.GetData(), pv, cb);
    m_cb = cb;
}

void CQKVMAPIBinary::Set(const SPropValue* pValue, ULONG ulTag)
{
    if (pValue && pValue->ulPropTag == ulTag && PROP_TYPE(ulTag) == PT_BINARY)
        Set(pValue->Value.bin.cb, pValue->Value.bin.lpb);
    else
        Set(0UL, (const void*)NULL);
}

void CQKVMAPIBinary::Set(const VARIANT& var)
{
    Set(0UL, (const void*)NULL);
    if (var.vt != (VT_ARRAY | VT_UI1) || !var.parray || SafeArrayGetDim(var.parray) != 1)
        return;
    LONG lLower = 0, lUpper = -1;
    SafeArrayGetLBound(var.parray, 1, &lLower);
    SafeArrayGetUBound(var.parray, 1, &lUpper);
    void* pv = NULL;
    if (lUpper >= lLower && SUCCEEDED(SafeArrayAccessData(var.parray, &pv)))
    {
        Set((ULONG)(lUpper - lLower + 1), pv);
        SafeArrayUnaccessData(var.parray);
    }
}

ULONG CQKVMAPIBinary::GetHashKey() const
{
    ULONG ulKey = 0;
    for (ULONG i = 0; i < m_cb && i < 4; i++)
        ulKey = (ulKey << 8) + m_arBytes[(INT_PTR)i];
    return ulKey;
}

bool CQKVMAPIBinary::operator==(const CQKVMAPIBinary& other) const
{
    return m_cb == other.m_cb && (m_cb == 0 || memcmp(GetData(), other.GetData(), m_cb) == 0);
}

// ------------------------------------------------------------------------------------------------
// Suspending notifications and the mirror's forwarding of them

class CQKVCalendarMAPIDataProvider::CSuspendNotifications
{
public:
    explicit CSuspendNotifications(CQKVCalendarMAPIDataProvider* pProvider)
        : m_reset(pProvider->m_bDisableNotificationsSending, FALSE)
    {
        pProvider->m_bDisableNotificationsSending = TRUE;
    }

private:
    CQKVAutoResetValue<BOOL> m_reset;
};

void CQKVCalendarMAPIDataProvider::CQKVCalendarMemDPInternal::SendNotification(DWORD dwCode, WPARAM wParam, LPARAM lParam)
{
    if (IsNotificationsSendingDisabled())
        return;
    if (m_pProvider)
    {
        // A change the owner did not store itself (another program's) leaves its cached days stale.
        if (!m_pProvider->IsNotificationsSendingDisabled())
            m_pProvider->ClearCache();
        m_pProvider->SendNotification(dwCode, wParam, lParam);
    }
    else
        CQKVCalendarMemoryDataProvider::SendNotification(dwCode, wParam, lParam);
}

// ------------------------------------------------------------------------------------------------
// Construction

CQKVCalendarMAPIDataProvider::CQKVCalendarMAPIDataProvider()
    : m_bMAPIInitialized(FALSE), m_lpMAPISession(NULL), m_lpMDB(NULL), m_lpCalendarFolder(NULL),
      m_ulStoreAdviseConnection(0), m_ulFolderAdviseConnection(0), m_lpAdviseSink(NULL), m_lpThreadAdviseSink(NULL),
      m_pMirror(NULL)
{
    m_typeProvider = qkvCalendarDataProviderMAPI;
    m_mapIDToSearchKey.reserve(1021);
    m_mapSearchKeyToID.reserve(1021);
    m_mapNamedIDToPropID.reserve(199);
    m_pMirror = new CQKVCalendarMemDPInternal(this);
}

CQKVCalendarMAPIDataProvider::~CQKVCalendarMAPIDataProvider()
{
    if (m_pMirror)
    {
        CQKVCalendarMemDPInternal* pMirror = m_pMirror;
        m_pMirror = NULL;
        pMirror->m_pProvider = NULL;
        pMirror->InternalRelease();
    }
}

// ------------------------------------------------------------------------------------------------
// Connection string and logon

// Takes one key's value from a connection string ("key=value;..."): case-insensitive key, a space allowed
// before "=", the value up to the next ";" or, when quoted, up to the closing quote. TRUE when the key is
// there, even with an empty value.
BOOL AFXAPI GetConnectionStringParam(LPCTSTR pszConnection, LPCTSTR pszKey, CString& rstrValue)
{
    rstrValue.Empty();
    if (!pszConnection || !*pszConnection || !pszKey || !*pszKey)
        return FALSE;
    CString strConnection(pszConnection), strLower(pszConnection), strKey(pszKey);
    strLower.MakeLower();
    strKey.MakeLower();
    int nKeyLength = strKey.GetLength();
    int nPos = strLower.Find(strKey + _T("="));
    if (nPos < 0)
        nPos = strLower.Find(strKey + _T(" ="));
    if (nPos < 0)
        return FALSE;

    CString strValue = strConnection.Mid(nPos + nKeyLength);
    if (!strValue.IsEmpty() && strValue[0] == _T(' '))
        strValue = strValue.Mid(1);
    if (!strValue.IsEmpty() && strValue[0] == _T('='))
        strValue = strValue.Mid(1);
    if (strValue.IsEmpty())
        return TRUE;

    TCHAR chFirst = strValue[0];
    if (chFirst == _T('\'') || chFirst == _T('"'))
    {
        if (strValue.GetLength() <= 2)
            return TRUE;
        strValue = strValue.Mid(1);
        int nEnd = strValue.Find(chFirst);
        rstrValue = nEnd >= 0 ? strValue.Left(nEnd) : strValue;
        return TRUE;
    }
    int nEnd = strValue.Find(_T(';'));
    rstrValue = nEnd >= 0 ? strValue.Left(nEnd) : strValue;
    return TRUE;
}

void CQKVCalendarMAPIDataProvider::GetLogonParams(LPCSTR& rpszProfile, LPCSTR& rpszPassword, ULONG& rulFlags)
{
    rpszProfile = NULL;
    rpszPassword = NULL;
    rulFlags = MAPI_LOGON_UI;
    CString strValue;
    if (GetConnectionStringParam(m_strConnectionString, _T("mapiProfileName"), strValue))
    {
        m_strProfileName = strValue;
        rpszProfile = m_strProfileName;
    }
    if (GetConnectionStringParam(m_strConnectionString, _T("mapiPassword"), strValue))
    {
        m_strPassword = strValue;
        rpszPassword = m_strPassword;
    }
    if (GetConnectionStringParam(m_strConnectionString, _T("mapiFlags"), strValue))
    {
        unsigned int uFlags = 0;
        rulFlags = swscanf(strValue, L"%x", &uFlags) == 1 ? (ULONG)uFlags : 0;
    }
}

// Opens the profile's default message store: the store table row marked PR_DEFAULT_STORE gives its entry
// ID. A profile without a default store gives MAPI_E_NOT_FOUND.
HRESULT AFXAPI OpenDefaultMsgStore(LPMAPISESSION lpSession, LPMDB& rlpMDB, CQKVCalendarMAPIDataProvider* pProvider)
{
    rlpMDB = NULL;
    if (!lpSession || !pProvider)
        return E_POINTER;
    LPMAPITABLE lpTable = NULL;
    HRESULT hr = lpSession->GetMsgStoresTable(0, &lpTable);
    if (FAILED(hr))
        return hr;

    SizedSPropTagArray(2, columns) = {2, {PR_ENTRYID, PROP_TAG(PT_STRING8, 0x3001)}};
    SPropValue isDefault;
    memset(&isDefault, 0, sizeof(isDefault));
    isDefault.ulPropTag = PR_DEFAULT_STORE;
    isDefault.Value.b = TRUE;
    SRestriction restriction;
    memset(&restriction, 0, sizeof(restriction));
    restriction.rt = RES_PROPERTY;
    restriction.res.resProperty.relop = RELOP_EQ;
    restriction.res.resProperty.ulPropTag = PR_DEFAULT_STORE;
    restriction.res.resProperty.lpProp = &isDefault;

    LPSRowSet lpRows = NULL;
    hr = pProvider->HrQueryAllRows(lpTable, (LPSPropTagArray)&columns, &restriction, NULL, 0, &lpRows);
    if (SUCCEEDED(hr))
    {
        // A profile without a default store has no row to read.
        if (!lpRows || lpRows->cRows == 0 || lpRows->aRow[0].cValues == 0 ||
            lpRows->aRow[0].lpProps[0].ulPropTag != PR_ENTRYID)
        {
            hr = MAPI_E_NOT_FOUND;
        }
        else
        {
            const SBinary& eid = lpRows->aRow[0].lpProps[0].Value.bin;
            hr = lpSession->OpenMsgStore(0, eid.cb, (LPENTRYID)eid.lpb, NULL, MAPI_BEST_ACCESS, &rlpMDB);
        }
    }
    if (lpRows)
        pProvider->FreeProws(lpRows);
    pProvider->UlRelease(lpTable);
    return hr;
}

HRESULT AFXAPI OpenCalendarFolder(LPMDB lpMDB, LPMAPIFOLDER& rlpReceiveFolder, LPMAPIFOLDER& rlpCalendarFolder,
                                  CQKVCalendarMAPIDataProvider* pProvider)
{
    rlpReceiveFolder = NULL;
    rlpCalendarFolder = NULL;
    if (!lpMDB || !pProvider)
        return E_POINTER;
    ULONG cbEntryID = 0;
    LPENTRYID lpEntryID = NULL;
    HRESULT hr = lpMDB->GetReceiveFolder(NULL, 0, &cbEntryID, &lpEntryID, NULL);
    if (FAILED(hr))
        return hr;
    ULONG ulType = 0;
    hr = lpMDB->OpenEntry(cbEntryID, lpEntryID, NULL, MAPI_BEST_ACCESS, &ulType, (LPUNKNOWN*)&rlpReceiveFolder);
    pProvider->MAPIFreeBuffer(lpEntryID);
    if (FAILED(hr))
        return hr;

    SizedSPropTagArray(1, tags) = {1, {PR_IPM_APPOINTMENT_ENTRYID}};
    ULONG cValues = 0;
    LPSPropValue lpValue = NULL;
    hr = rlpReceiveFolder->GetProps((LPSPropTagArray)&tags, 0, &cValues, &lpValue);
    if ((hr == S_OK || hr == MAPI_W_ERRORS_RETURNED) && lpValue && cValues == 1)
    {
        if (PROP_TYPE(lpValue->ulPropTag) == PT_ERROR)
            hr = lpValue->Value.err;
        else
            hr = lpMDB->OpenEntry(lpValue->Value.bin.cb, (LPENTRYID)lpValue->Value.bin.lpb, NULL, MAPI_BEST_ACCESS,
                                  &ulType, (LPUNKNOWN*)&rlpCalendarFolder);
    }
    else if (SUCCEEDED(hr))
    {
        hr = MAPI_E_NOT_FOUND;
    }
    pProvider->MAPIFreeBuffer(lpValue);
    return hr;
}

// ------------------------------------------------------------------------------------------------
// Open and close

// Logs on to MAPI, opens the default store's calendar folder, registers for its change notices and then
// fills the memory mirror with all the folder's events. The provider counts as opened even when a step fails,
// so that Close releases whatever the failed attempt did open.
BOOL CQKVCalendarMAPIDataProvider::Open()
{
    // Logging on again would read the folder into the mirror a second time (every event twice) and
    // leave the first session and its notifications behind.
    if (IsOpen())
        return TRUE;
    if (m_pMirror && !m_pMirror->IsOpen())
        m_pMirror->Open();

    LPMAPIFOLDER lpReceiveFolder = NULL;
    HRESULT hr = MAPIInitialize(NULL);
    if (SUCCEEDED(hr))
    {
        m_bMAPIInitialized = TRUE;
        LPCSTR pszProfile = NULL, pszPassword = NULL;
        ULONG ulFlags = 0;
        GetLogonParams(pszProfile, pszPassword, ulFlags);
        hr = MAPILogonEx(0, (LPTSTR)pszProfile, (LPTSTR)pszPassword, ulFlags, &m_lpMAPISession);
        if (SUCCEEDED(hr))
            hr = OpenDefaultMsgStore(m_lpMAPISession, m_lpMDB, this);
        if (SUCCEEDED(hr))
            hr = OpenCalendarFolder(m_lpMDB, lpReceiveFolder, m_lpCalendarFolder, this);
        if (SUCCEEDED(hr))
        {
            LPSPropValue lpEntryID = NULL;
            hr = HrGetOneProp(m_lpCalendarFolder, PR_ENTRYID, &lpEntryID);
            if (SUCCEEDED(hr))
                m_calendarFolderEntryID.Set(lpEntryID);
            MAPIFreeBuffer(lpEntryID);
        }
        // Registered before the folder is read, so that no change another program makes while it is
        // read goes unnoticed (a notice of what was read already changes nothing).
        if (SUCCEEDED(hr))
        {
            hr = HrAllocAdviseSink(OnMAPINotification, this, &m_lpAdviseSink);
            if (SUCCEEDED(hr))
                hr = HrThisThreadAdviseSink(m_lpAdviseSink, &m_lpThreadAdviseSink);
            if (SUCCEEDED(hr) && m_lpThreadAdviseSink)
            {
                const ULONG ulMask = fnevObjectCreated | fnevObjectDeleted | fnevObjectModified | fnevObjectMoved;
                hr = m_lpMDB->Advise(0, NULL, ulMask, m_lpThreadAdviseSink, &m_ulStoreAdviseConnection);
                if (SUCCEEDED(hr))
                    hr = m_lpMDB->Advise(m_calendarFolderEntryID.GetSize(), m_calendarFolderEntryID.GetEntryID(), ulMask,
                                         m_lpThreadAdviseSink, &m_ulFolderAdviseConnection);
                if (SUCCEEDED(hr))
                {
                    ULONG cValues = 0;
                    LPSPropValue lpProps = NULL;
                    hr = m_lpMDB->GetProps(NULL, 0, &cValues, &lpProps);
                    MAPIFreeBuffer(lpProps);
                }
            }
        }
        if (SUCCEEDED(hr) && m_pMirror)
        {
            CSuspendNotifications suspend(this);
            CQKVCalendarEventsPtr ptrEvents = ReadAllEvents(NULL);
            m_pMirror->AddEvents(ptrEvents);
            OnFolderRead();
        }
    }

    if (lpReceiveFolder)
        UlRelease(lpReceiveFolder);
    m_bOpened = TRUE;
    if (FAILED(hr))
    {
        Close();
        return FALSE;
    }
    return TRUE;
}

BOOL CQKVCalendarMAPIDataProvider::Create()
{
    return Open();
}

BOOL CQKVCalendarMAPIDataProvider::Save()
{
    return TRUE;
}

void CQKVCalendarMAPIDataProvider::Close()
{
    if (!m_bOpened)
        return;
    if (m_pMirror)
        m_pMirror->Close();
    if (m_lpMDB && m_ulStoreAdviseConnection)
        m_lpMDB->Unadvise(m_ulStoreAdviseConnection);
    if (m_lpMDB && m_ulFolderAdviseConnection)
        m_lpMDB->Unadvise(m_ulFolderAdviseConnection);
    m_ulStoreAdviseConnection = m_ulFolderAdviseConnection = 0;

    LPUNKNOWN* objects[] = {(LPUNKNOWN*)&m_lpThreadAdviseSink, (LPUNKNOWN*)&m_lpAdviseSink, (LPUNKNOWN*)&m_lpCalendarFolder,
                            (LPUNKNOWN*)&m_lpMDB};
    for (LPUNKNOWN* ppObject : objects)
    {
        if (*ppObject)
            UlRelease(*ppObject);
        *ppObject = NULL;
    }
    if (m_lpMAPISession)
    {
        m_lpMAPISession->Logoff(0, 0, 0);
        UlRelease(m_lpMAPISession);
        m_lpMAPISession = NULL;
    }
    if (m_bMAPIInitialized)
    {
        MAPIUninitialize();
        m_bMAPIInitialized = FALSE;
    }
    m_cache.Reset();
    // Named-property ids belong to one store file: the next opening may find another file, or the same
    // one changed, and learns them again.
    m_mapNamedIDToPropID.clear();
    m_bOpened = FALSE;
}

BOOL CQKVCalendarMAPIDataProvider::IsOpen()
{
    return m_lpCalendarFolder != NULL;
}

BOOL CQKVCalendarMAPIDataProvider::ReloadAllEvents()
{
    if (!IsOpen())
        return FALSE;
    if (m_pMirror)
    {
        CSuspendNotifications suspend(this);
        m_pMirror->RemoveAllEvents();
        CQKVCalendarEventsPtr ptrEvents = ReadAllEvents(NULL);
        m_pMirror->AddEvents(ptrEvents);
        ClearCache();
    }
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Reads, all answered by the mirror

CQKVCalendarEventsPtr CQKVCalendarMAPIDataProvider::DoRetrieveDayEvents(COleDateTime dtDay)
{
    return m_pMirror ? m_pMirror->RetrieveDayEvents(dtDay) : CQKVCalendarEventsPtr();
}

BOOL CQKVCalendarMAPIDataProvider::DoRemoveAllEvents()
{
    return m_pMirror && m_pMirror->RemoveAllEvents();
}

CQKVCalendarEventPtr CQKVCalendarMAPIDataProvider::DoReadEvent(DWORD dwEventID)
{
    return m_pMirror ? m_pMirror->GetEvent(dwEventID) : CQKVCalendarEventPtr();
}

CQKVCalendarRecurrencePatternPtr CQKVCalendarMAPIDataProvider::DoReadRecurrencePattern(DWORD dwPatternID)
{
    return m_pMirror ? m_pMirror->GetRecurrencePattern(dwPatternID) : CQKVCalendarRecurrencePatternPtr();
}

CQKVCalendarEventsPtr CQKVCalendarMAPIDataProvider::DoGetUpcomingEvents(COleDateTime, COleDateTimeSpan)
{
    return DoGetAllEvents();
}

CQKVCalendarEventsPtr CQKVCalendarMAPIDataProvider::DoGetAllEvents()
{
    return m_pMirror ? m_pMirror->GetAllEvents() : CQKVCalendarEventsPtr();
}

// ------------------------------------------------------------------------------------------------
// Writes: the folder first, then the mirror

static BOOL QKVIsKeptInMaster(CQKVCalendarEvent* pEvent)
{
    int nState = pEvent->GetRecurrenceState();
    return nState == qkvCalendarRecurrenceOccurrence || nState == qkvCalendarRecurrenceException;
}

void CQKVCalendarMAPIDataProvider::RememberMessage(const CQKVMAPIBinary& entryID, DWORD dwEventID)
{
    if (!entryID.IsEmpty())
        m_mapEntryIDToID[entryID] = dwEventID;
}

BOOL CQKVCalendarMAPIDataProvider::CanStore(CQKVCalendarEvent* pEvent) const
{
    return m_bOpened && m_lpCalendarFolder && m_pMirror && pEvent;
}

// Adds an event as a new message of the calendar folder and gives the event the ID of the message's search
// key. Exceptions are kept inside their master's message and only get an ID here; if anything fails after
// the message was saved, the message is deleted again, so that no event appears that was never added.
BOOL CQKVCalendarMAPIDataProvider::DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID)
{
    if (!CanStore(pEvent))
        return FALSE;
    CSuspendNotifications suspend(this);
    if (QKVIsKeptInMaster(pEvent))
    {
        rdwNewEventID = GetNextFreeEventID(pEvent->GetEventID());
        return TRUE;
    }

    LPMESSAGE lpMessage = NULL;
    if (FAILED(m_lpCalendarFolder->CreateMessage(NULL, 0, &lpMessage)))
        return FALSE;
    if (!ExportEvent(lpMessage, pEvent) || FAILED(lpMessage->SaveChanges(KEEP_OPEN_READONLY)))
    {
        UlRelease(lpMessage);
        return FALSE;
    }

    // The message is in the folder now: whatever fails from here on takes it out again, or the next
    // reading would find an event that was never added.
    StoreMAPIIDs(pEvent->GetCustomProperties(), lpMessage);
    CByteArray arKey, arEntryID;
    BOOL bResult = SUCCEEDED(GetPropBytes(lpMessage, PR_SEARCH_KEY, arKey)) &&
                   SUCCEEDED(GetPropBytes(lpMessage, PR_ENTRYID, arEntryID));
    CQKVMAPIBinary entryID((ULONG)arEntryID.GetSize(), arEntryID.GetData());
    if (bResult)
    {
        DWORD dwNewID = GetEventIDBySearchKey(CQKVMAPIBinary((ULONG)arKey.GetSize(), arKey.GetData()), TRUE);
        pEvent->SetEventID(dwNewID);
        RememberMessage(entryID, dwNewID);
        rdwNewEventID = dwNewID;
        bResult = m_pMirror->AddEvent(pEvent);
    }
    if (!bResult && !entryID.IsEmpty())
    {
        SBinary bin = {entryID.GetSize(), const_cast<LPBYTE>(entryID.GetData())};
        ENTRYLIST list = {1, &bin};
        m_lpCalendarFolder->DeleteMessages(&list, 0, NULL, 0);
    }
    UlRelease(lpMessage);
    return bResult;
}

CQKVMAPIBinary CQKVCalendarMAPIDataProvider::GetEntryIDOfEvent(CQKVCalendarEvent* pEvent)
{
    auto itKey = m_mapIDToSearchKey.find(pEvent->GetEventID());
    return itKey == m_mapIDToSearchKey.end() ? CQKVMAPIBinary() : GetEntryIDBySearchKey(itKey->second);
}

void CQKVCalendarMAPIDataProvider::ForgetEventID(DWORD dwEventID)
{
    auto itKey = m_mapIDToSearchKey.find(dwEventID);
    if (itKey != m_mapIDToSearchKey.end())
    {
        m_mapSearchKeyToID.erase(itKey->second);
        m_mapIDToSearchKey.erase(itKey);
    }
    for (auto it = m_mapEntryIDToID.begin(); it != m_mapEntryIDToID.end();)
        it = it->second == dwEventID ? m_mapEntryIDToID.erase(it) : std::next(it);
}

BOOL CQKVCalendarMAPIDataProvider::DoUpdateEvent(CQKVCalendarEvent* pEvent)
{
    if (!CanStore(pEvent))
        return FALSE;
    CSuspendNotifications suspend(this);
    if (QKVIsKeptInMaster(pEvent))
        return TRUE;

    CQKVMAPIBinary entryID = GetEntryIDOfEvent(pEvent);
    ULONG ulType = 0;
    LPMESSAGE lpMessage = NULL;
    if (entryID.IsEmpty() || FAILED(m_lpCalendarFolder->OpenEntry(entryID.GetSize(), entryID.GetEntryID(), NULL,
                                                                  MAPI_BEST_ACCESS, &ulType, (LPUNKNOWN*)&lpMessage)))
        return FALSE;
    // The message first: the mirror answers every read, so it must never show what the store lacks.
    BOOL bResult = ExportEvent(lpMessage, pEvent) && SUCCEEDED(lpMessage->SaveChanges(KEEP_OPEN_READONLY));
    UlRelease(lpMessage);
    return bResult && m_pMirror->ChangeEvent(pEvent);
}

BOOL CQKVCalendarMAPIDataProvider::DoDeleteEvent(CQKVCalendarEvent* pEvent)
{
    if (!CanStore(pEvent))
        return FALSE;
    CSuspendNotifications suspend(this);
    if (QKVIsKeptInMaster(pEvent))
        return TRUE;

    CQKVMAPIBinary entryID = GetEntryIDOfEvent(pEvent);
    if (entryID.IsEmpty())
        return FALSE;
    SBinary bin = {entryID.GetSize(), const_cast<LPBYTE>(entryID.GetData())};
    ENTRYLIST list = {1, &bin};
    if (FAILED(m_lpCalendarFolder->DeleteMessages(&list, 0, NULL, 0)))
        return FALSE;
    return m_pMirror->DeleteEvent(pEvent);
}

BOOL CQKVCalendarMAPIDataProvider::DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern,
                                                             DWORD& rdwNewPatternID)
{
    if (!pPattern)
        return FALSE;
    rdwNewPatternID = pPattern->GetPatternID();
    return TRUE;
}

BOOL CQKVCalendarMAPIDataProvider::DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern*)
{
    return TRUE;
}

BOOL CQKVCalendarMAPIDataProvider::DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern*)
{
    return TRUE;
}

// ------------------------------------------------------------------------------------------------
// Ids

DWORD CQKVCalendarMAPIDataProvider::GetNextFreeEventID(DWORD dwEventID)
{
    if (dwEventID == 0)
        dwEventID = QKVCalendarGetNextTempID();
    while (m_mapIDToSearchKey.count(dwEventID))
        dwEventID = QKVCalendarGetNextTempID();
    return dwEventID;
}

DWORD CQKVCalendarMAPIDataProvider::GetEventIDBySearchKey(const CQKVMAPIBinary& searchKey, BOOL bCreate)
{
    auto it = m_mapSearchKeyToID.find(searchKey);
    if (it != m_mapSearchKeyToID.end())
        return it->second;
    if (!bCreate)
        return 0;
    DWORD dwID = GetNextFreeEventID(0);
    m_mapSearchKeyToID[searchKey] = dwID;
    m_mapIDToSearchKey[dwID] = searchKey;
    return dwID;
}

CQKVMAPIBinary CQKVCalendarMAPIDataProvider::GetEntryIDBySearchKey(const CQKVMAPIBinary& searchKey)
{
    CQKVMAPIBinary entryID;
    if (searchKey.IsEmpty() || !m_lpCalendarFolder)
        return entryID;
    LPMAPITABLE lpTable = NULL;
    if (FAILED(m_lpCalendarFolder->GetContentsTable(0, &lpTable)))
        return entryID;
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    LPSRowSet lpRows = NULL;
    if (SUCCEEDED(HrQueryAllRows(lpTable, (LPSPropTagArray)&columns, MakePropertyRestriction(searchKey, PR_SEARCH_KEY), NULL,
                                 0, &lpRows)) &&
        lpRows && lpRows->cRows > 0 && lpRows->aRow[0].cValues > 0)
    {
        entryID.Set(lpRows->aRow[0].lpProps);
    }
    if (lpRows)
        FreeProws(lpRows);
    UlRelease(lpTable);
    return entryID;
}

CQKVMAPIBinary CQKVCalendarMAPIDataProvider::GetSearchKeyByEntryID(const CQKVMAPIBinary& entryID)
{
    CQKVMAPIBinary searchKey;
    if (entryID.IsEmpty() || !m_lpCalendarFolder)
        return searchKey;
    ULONG ulType = 0;
    LPMAPIPROP lpObject = NULL;
    if (FAILED(m_lpCalendarFolder->OpenEntry(entryID.GetSize(), entryID.GetEntryID(), NULL, MAPI_BEST_ACCESS, &ulType,
                                             (LPUNKNOWN*)&lpObject)))
        return searchKey;
    CByteArray arKey;
    if (SUCCEEDED(GetPropBytes(lpObject, PR_SEARCH_KEY, arKey)))
        searchKey.Set((ULONG)arKey.GetSize(), arKey.GetData());
    UlRelease(lpObject);
    return searchKey;
}

BOOL CQKVCalendarMAPIDataProvider::CompareEntryIDs(const CQKVMAPIBinary& entryID1, const CQKVMAPIBinary& entryID2)
{
    if (entryID1 == entryID2)
        return TRUE;
    if (!m_lpMAPISession)
        return FALSE;
    ULONG ulResult = 0;
    if (FAILED(m_lpMAPISession->CompareEntryIDs(entryID1.GetSize(), entryID1.GetEntryID(), entryID2.GetSize(),
                                                entryID2.GetEntryID(), 0, &ulResult)))
        return FALSE;
    return ulResult != 0;
}

// ------------------------------------------------------------------------------------------------
// Folder queries

LPSRestriction AFX_CDECL CQKVCalendarMAPIDataProvider::MakePropertyRestriction(const CQKVMAPIBinary& value, ULONG ulTag)
{
    static SPropValue s_value;
    static SRestriction s_restriction;
    memset(&s_value, 0, sizeof(s_value));
    memset(&s_restriction, 0, sizeof(s_restriction));
    s_value.ulPropTag = ulTag;
    s_value.Value.bin.cb = value.GetSize();
    s_value.Value.bin.lpb = const_cast<LPBYTE>(value.GetData());
    s_restriction.rt = RES_PROPERTY;
    s_restriction.res.resProperty.relop = RELOP_EQ;
    s_restriction.res.resProperty.ulPropTag = ulTag;
    s_restriction.res.resProperty.lpProp = &s_value;
    return &s_restriction;
}

CQKVCalendarEventsPtr CQKVCalendarMAPIDataProvider::ReadAllEvents(LPSRestriction pRestriction)
{
    CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
    if (!m_lpCalendarFolder)
        return ptrEvents;
    LPMAPITABLE lpTable = NULL;
    if (FAILED(m_lpCalendarFolder->GetContentsTable(0, &lpTable)))
        return ptrEvents;
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    LPSRowSet lpRows = NULL;
    if (SUCCEEDED(HrQueryAllRows(lpTable, (LPSPropTagArray)&columns, pRestriction, NULL, 0, &lpRows)) && lpRows)
    {
        for (ULONG i = 0; i < lpRows->cRows; i++)
        {
            CQKVCalendarEventPtr ptrEvent = ReadEventFromRow(lpRows->aRow[i]);
            if (ptrEvent)
                ptrEvents->Add(ptrEvent, TRUE);
        }
    }
    if (lpRows)
        FreeProws(lpRows);
    UlRelease(lpTable);
    return ptrEvents;
}

CQKVCalendarEventPtr CQKVCalendarMAPIDataProvider::ReadEventFromRow(const SRow& row)
{
    if (row.cValues == 0 || !row.lpProps || row.lpProps[0].ulPropTag != PR_ENTRYID)
        return CQKVCalendarEventPtr();
    CQKVMAPIBinary entryID;
    entryID.Set(row.lpProps);
    return ReadEventByEntryID(entryID);
}

CQKVCalendarEventPtr CQKVCalendarMAPIDataProvider::ReadEventByEntryID(const CQKVMAPIBinary& entryID)
{
    if (!m_lpCalendarFolder || entryID.IsEmpty())
        return CQKVCalendarEventPtr();
    ULONG ulType = 0;
    LPMESSAGE lpMessage = NULL;
    if (FAILED(m_lpCalendarFolder->OpenEntry(entryID.GetSize(), entryID.GetEntryID(), NULL, MAPI_BEST_ACCESS, &ulType,
                                             (LPUNKNOWN*)&lpMessage)))
        return CQKVCalendarEventPtr();
    CQKVCalendarEventPtr ptrEvent = ImportEvent(lpMessage);
    UlRelease(lpMessage);
    return ptrEvent;
}

CQKVCalendarEventPtr CQKVCalendarMAPIDataProvider::FindEventByEntryID(const CQKVMAPIBinary& entryID)
{
    CQKVCalendarEventsPtr ptrEvents = ReadAllEvents(MakePropertyRestriction(entryID, PR_ENTRYID));
    if (!ptrEvents || ptrEvents->GetCount() == 0)
        return CQKVCalendarEventPtr();
    return CQKVCalendarEventPtr(ptrEvents->GetAt(0), TRUE);
}

// ------------------------------------------------------------------------------------------------
// Property access

int AFX_CDECL CQKVCalendarMAPIDataProvider::GetMAPIPropTypeSize(ULONG ulType)
{
    switch (ulType)
    {
    case PT_I2:
    case PT_BOOLEAN:
        return 2;
    case PT_LONG:
    case PT_R4:
    case PT_ERROR:
        return 4;
    case PT_DOUBLE:
    case PT_CURRENCY:
    case PT_APPTIME:
    case PT_I8:
    case PT_SYSTIME:
        return 8;
    case PT_CLSID:
        return 16;
    default:
        return 0;
    }
}

// Reads any MAPI property as raw bytes: fixed-size values as they lie in the value, strings with their
// terminating zero, binaries as they are. A value too large for a single property read (long recurrence
// or time zone blobs) is read through a stream instead.
HRESULT CQKVCalendarMAPIDataProvider::GetPropBytes(LPMAPIPROP pObject, ULONG ulTag, CByteArray& arBytes)
{
    arBytes.RemoveAll();
    if (!pObject || !ulTag)
        return E_INVALIDARG;
    LPSPropValue lpValue = NULL;
    HRESULT hr = HrGetOneProp(pObject, ulTag, &lpValue);
    if (hr == MAPI_E_NOT_ENOUGH_MEMORY)
    {
        // Too large for one value: the whole property as a stream.
        IStream* pStream = NULL;
        hr = pObject->OpenProperty(ulTag, &IID_IStream, 0, 0, (LPUNKNOWN*)&pStream);
        if (FAILED(hr))
            return hr;
        LARGE_INTEGER liZero = {};
        ULARGE_INTEGER uliSize = {};
        hr = pStream->Seek(liZero, STREAM_SEEK_END, &uliSize);
        if (SUCCEEDED(hr))
            hr = pStream->Seek(liZero, STREAM_SEEK_SET, NULL);
        if (SUCCEEDED(hr) && (uliSize.QuadPart == 0 || uliSize.QuadPart > 0x7FFFFFFF))
            hr = E_FAIL;
        if (SUCCEEDED(hr))
        {
            arBytes.SetSize((INT_PTR)uliSize.QuadPart);
            ULONG cbRead = 0;
            hr = pStream->Read(arBytes.GetData(), (ULONG)uliSize.QuadPart, &cbRead);
            if (SUCCEEDED(hr))
                arBytes.SetSize(cbRead);
        }
        pStream->Release();
        if (FAILED(hr))
            arBytes.RemoveAll();
        return hr;
    }
    if (FAILED(hr) || !lpValue)
        return FAILED(hr) ? hr : E_FAIL;

    ULONG ulType = PROP_TYPE(lpValue->ulPropTag);
    int nFixed = GetMAPIPropTypeSize(ulType);
    if (nFixed > 0)
    {
        arBytes.SetSize(nFixed);
        memcpy(arBytes.GetData(), ulType == PT_CLSID ? (const void*)lpValue->Value.lpguid : (const void*)&lpValue->Value,
               (size_t)nFixed);
    }
    else if (ulType == PT_STRING8 && lpValue->Value.lpszA)
    {
        size_t n = strlen(lpValue->Value.lpszA) + 1;
        arBytes.SetSize((INT_PTR)n);
        memcpy(arBytes.GetData(), lpValue->Value.lpszA, n);
    }
    else if (ulType == PT_UNICODE && lpValue->Value.lpszW)
    {
        size_t n = (wcslen(lpValue->Value.lpszW) + 1) * sizeof(WCHAR);
        arBytes.SetSize((INT_PTR)n);
        memcpy(arBytes.GetData(), lpValue->Value.lpszW, n);
    }
    else if (ulType == PT_BINARY && lpValue->Value.bin.cb)
    {
        arBytes.SetSize((INT_PTR)lpValue->Value.bin.cb);
        memcpy(arBytes.GetData(), lpValue->Value.bin.lpb, lpValue->Value.bin.cb);
    }
    MAPIFreeBuffer(lpValue);
    return hr;
}

LONG CQKVCalendarMAPIDataProvider::GetPropLong(LPMAPIPROP pObject, ULONG ulTag)
{
    CByteArray arBytes;
    if (FAILED(GetPropBytes(pObject, ulTag, arBytes)))
        return 0;
    INT_PTR n = arBytes.GetSize();
    if (n == 0 || (n > 4 && n != 8))
        return 0;
    ULONG ulValue = 0;
    for (INT_PTR i = std::min<INT_PTR>(n, 4) - 1; i >= 0; i--)
        ulValue = (ulValue << 8) | arBytes[i];
    return (LONG)ulValue;
}

SYSTEMTIME CQKVCalendarMAPIDataProvider::GetPropTime(LPMAPIPROP pObject, ULONG ulTag)
{
    SYSTEMTIME st;
    memset(&st, 0, sizeof(st));
    CByteArray arBytes;
    if (!ulTag || PROP_TYPE(ulTag) != PT_SYSTIME || FAILED(GetPropBytes(pObject, ulTag, arBytes)) || arBytes.GetSize() != 8)
        return st;
    FILETIME ft;
    memcpy(&ft, arBytes.GetData(), sizeof(ft));
    if (!::FileTimeToSystemTime(&ft, &st))
        memset(&st, 0, sizeof(st));
    return st;
}

CString CQKVCalendarMAPIDataProvider::GetPropString(LPMAPIPROP pObject, ULONG ulTag)
{
    ULONG ulType = PROP_TYPE(ulTag);
    if (!ulTag || (ulType != PT_STRING8 && ulType != PT_UNICODE))
        return CString();
    CByteArray arBytes;
    if (FAILED(GetPropBytes(pObject, CHANGE_PROP_TYPE(ulTag, PT_UNICODE), arBytes)))
        return CString();
    int nChars = (int)(arBytes.GetSize() / sizeof(WCHAR));
    const WCHAR* pch = reinterpret_cast<const WCHAR*>(arBytes.GetData());
    while (nChars > 0 && pch[nChars - 1] == 0)
        nChars--;
    return CString(pch, nChars);
}

BOOL CQKVCalendarMAPIDataProvider::SetPropLong(LPMAPIPROP pObject, ULONG ulTag, LONG nValue)
{
    if (!pObject || !ulTag)
        return FALSE;
    SPropValue value;
    memset(&value, 0, sizeof(value));
    value.ulPropTag = ulTag;
    switch (PROP_TYPE(ulTag))
    {
    case PT_I2:
        value.Value.i = (short)nValue;
        break;
    case PT_BOOLEAN:
        value.Value.b = (unsigned short)nValue;
        break;
    case PT_LONG:
        value.Value.l = nValue;
        break;
    case PT_ERROR:
        value.Value.err = nValue;
        break;
    default:
        return FALSE;
    }
    return SUCCEEDED(HrSetOneProp(pObject, &value));
}

BOOL CQKVCalendarMAPIDataProvider::SetPropString(LPMAPIPROP pObject, ULONG ulTag, LPCTSTR pszText)
{
    ULONG ulType = PROP_TYPE(ulTag);
    if (!pObject || !ulTag || (ulType != PT_STRING8 && ulType != PT_UNICODE))
        return FALSE;
    size_t nChars = pszText ? wcslen(pszText) : 0;
    // The value and its text in one block, sized for this platform's value record.
    LPVOID pv = NULL;
    if (FAILED(MAPIAllocateBuffer((ULONG)(sizeof(SPropValue) + (nChars + 1) * sizeof(WCHAR)), &pv)) || !pv)
        return FALSE;
    LPSPropValue lpValue = static_cast<LPSPropValue>(pv);
    memset(lpValue, 0, sizeof(SPropValue));
    LPWSTR pszCopy = reinterpret_cast<LPWSTR>(lpValue + 1);
    if (nChars)
        memcpy(pszCopy, pszText, nChars * sizeof(WCHAR));
    pszCopy[nChars] = 0;
    lpValue->ulPropTag = CHANGE_PROP_TYPE(ulTag, PT_UNICODE);
    lpValue->Value.lpszW = pszCopy;
    BOOL bResult = SUCCEEDED(HrSetOneProp(pObject, lpValue));
    MAPIFreeBuffer(pv);
    return bResult;
}

BOOL CQKVCalendarMAPIDataProvider::SetPropTime(LPMAPIPROP pObject, ULONG ulTag, const SYSTEMTIME& st)
{
    if (!pObject || !ulTag || PROP_TYPE(ulTag) != PT_SYSTIME)
        return FALSE;
    SPropValue value;
    memset(&value, 0, sizeof(value));
    value.ulPropTag = ulTag;
    if (!::SystemTimeToFileTime(&st, &value.Value.ft))
        return FALSE;
    return SUCCEEDED(HrSetOneProp(pObject, &value));
}

BOOL CQKVCalendarMAPIDataProvider::SetPropBinary(LPMAPIPROP pObject, ULONG ulTag, const CByteArray& arBytes)
{
    if (!pObject || !ulTag || PROP_TYPE(ulTag) != PT_BINARY)
        return FALSE;
    SPropValue value;
    memset(&value, 0, sizeof(value));
    value.ulPropTag = ulTag;
    value.Value.bin.cb = (ULONG)arBytes.GetSize();
    value.Value.bin.lpb = const_cast<LPBYTE>(arBytes.GetData());
    return SUCCEEDED(HrSetOneProp(pObject, &value));
}

HRESULT CQKVCalendarMAPIDataProvider::DeleteProps(LPMAPIPROP pObject, const CDWordArray& arTags)
{
    if (!pObject || arTags.GetSize() == 0)
        return E_INVALIDARG;
    LPVOID pv = NULL;
    if (FAILED(MAPIAllocateBuffer((ULONG)CbNewSPropTagArray(arTags.GetSize()), &pv)) || !pv)
        return E_OUTOFMEMORY;
    LPSPropTagArray lpTags = static_cast<LPSPropTagArray>(pv);
    lpTags->cValues = (ULONG)arTags.GetSize();
    for (INT_PTR i = 0; i < arTags.GetSize(); i++)
        lpTags->aulPropTag[i] = arTags[i];
    HRESULT hr = pObject->DeleteProps(lpTags, NULL);
    MAPIFreeBuffer(pv);
    return hr;
}

HRESULT CQKVCalendarMAPIDataProvider::DeleteProp(LPMAPIPROP pObject, ULONG ulTag)
{
    CDWordArray arTags;
    arTags.Add(ulTag);
    return DeleteProps(pObject, arTags);
}
