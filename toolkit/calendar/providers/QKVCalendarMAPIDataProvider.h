// The MAPI data provider (type 3): the calendar's events are the appointments of the default calendar
// folder of the default store of a MAPI profile.
//
// Opening logs on, finds the calendar folder, reads every appointment into an internal memory
// provider (the mirror) and registers for change notifications. Every read is answered by the mirror;
// every change is written to the folder first and then to the mirror. Appointments are turned into
// events and back in QKVCalendarMAPIDataProviderConvert.cpp, with the recurrence in Outlook's binary
// form (QKVCalendarMAPI_Recurrence.h); changes that other programs make to the folder reach the
// mirror, and through it the provider's subscribers, by the notifications handled in
// QKVCalendarMAPIDataProviderNotify.cpp.
//
// Event ids of appointments are temporary ids handed out by search key; they hold for the life of the
// provider object, across Close and Open.
// Split over QKVCalendarMAPIDataProvider.cpp and QKVCalendarMAPIDataProvider{Convert,Notify}.cpp.
#pragma once

#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarMAPIWrapper.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include <framework/Collections.h>

#include <unordered_map>
#include <vector>

class CQKVCalendarCustomProperties;

// Tags the system's headers lack.
#ifndef PR_IPM_APPOINTMENT_ENTRYID
#define PR_IPM_APPOINTMENT_ENTRYID PROP_TAG(PT_BINARY, 0x36D0)
#endif
#ifndef PR_ICON_INDEX
#define PR_ICON_INDEX PROP_TAG(PT_LONG, 0x1080)
#endif

// One binary MAPI value: an entry id or a search key.
class CQKVMAPIBinary
{
public:
    CQKVMAPIBinary() : m_cb(0) {}
    CQKVMAPIBinary(ULONG cb, const void* pv) : m_cb(0) { Set(cb, pv); }
    CQKVMAPIBinary(const CQKVMAPIBinary& other) : m_cb(0) { *this = other; }
    CQKVMAPIBinary& operator=(const CQKVMAPIBinary& other);
    virtual ~CQKVMAPIBinary() {}

    void Set(ULONG cb, const void* pv);
    // The value's bytes when it carries that tag; empty otherwise.
    void Set(const SPropValue* pValue, ULONG ulTag = PR_ENTRYID);
    // The bytes of a byte-array variant; empty for any other variant.
    void Set(const VARIANT& var);

    BOOL IsEmpty() const { return m_cb == 0; }
    ULONG GetSize() const { return m_cb; }
    const BYTE* GetData() const { return m_arBytes.GetData(); }
    LPENTRYID GetEntryID() const { return reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(m_arBytes.GetData())); }
    // The first four bytes, most significant first.
    ULONG GetHashKey() const;
    bool operator==(const CQKVMAPIBinary& other) const;
    bool operator!=(const CQKVMAPIBinary& other) const { return !(*this == other); }

    ULONG m_cb;
    CByteArray m_arBytes;
};

struct CQKVMAPIBinaryHash
{
    size_t operator()(const CQKVMAPIBinary& value) const { return value.GetHashKey(); }
};

// Entry ids begin with flag bytes that are mostly zero: their hash takes every byte.
struct CQKVMAPIEntryIDHash
{
    size_t operator()(const CQKVMAPIBinary& value) const
    {
        size_t nHash = 14695981039346656037ULL;
        for (ULONG i = 0; i < value.GetSize(); i++)
            nHash = (nHash ^ value.GetData()[i]) * 1099511628211ULL;
        return nHash;
    }
};

// The named properties of appointments, by their place in the provider's table.
enum QKVCalendarMAPINamedProp
{
    qkvMAPIPropBusyStatus,
    qkvMAPIPropLocation,
    qkvMAPIPropStart,
    qkvMAPIPropEnd,
    qkvMAPIPropLabel,
    qkvMAPIPropAllDay,
    qkvMAPIPropMeeting,
    qkvMAPIPropRecurrence,
    qkvMAPIPropRecurring,
    qkvMAPIPropTimeZone,
    qkvMAPIPropClipStart,
    qkvMAPIPropClipEnd,
    qkvMAPIPropInternalVersion,
    qkvMAPIPropVersion,
    qkvMAPIPropReminderMinutes,
    qkvMAPIPropReminderTime,
    qkvMAPIPropReminderSet,
    qkvMAPIPropPrivate,
    qkvMAPIPropCustomProperties,
    qkvMAPIPropCount
};

struct QKV_MAPI_NAMED_PROP
{
    LONG lID;
    ULONG ulType;
    GUID guidSet;
};

class CQKVCalendarMAPIDataProvider : public CQKVCalendarData, public CQKVCalendarMAPIWrapper
{
    DECLARE_DYNAMIC(CQKVCalendarMAPIDataProvider)

public:
    // The mirror: a memory provider whose notifications go out as its owner's.
    class CQKVCalendarMemDPInternal : public CQKVCalendarMemoryDataProvider
    {
    public:
        explicit CQKVCalendarMemDPInternal(CQKVCalendarMAPIDataProvider* pProvider) : m_pProvider(pProvider) {}
        virtual void SendNotification(DWORD dwCode, WPARAM wParam, LPARAM lParam) override;

        CQKVCalendarMAPIDataProvider* m_pProvider;
    };

    CQKVCalendarMAPIDataProvider();
    virtual ~CQKVCalendarMAPIDataProvider();

    virtual BOOL Open() override;
    virtual BOOL Create() override;
    virtual BOOL Save() override;
    virtual void Close() override;
    virtual BOOL IsOpen() override;
    virtual BOOL ReloadAllEvents() override;

    virtual CQKVCalendarEventsPtr DoRetrieveDayEvents(COleDateTime dtDay) override;
    virtual BOOL DoRemoveAllEvents() override;
    virtual CQKVCalendarEventPtr DoReadEvent(DWORD dwEventID) override;
    virtual CQKVCalendarRecurrencePatternPtr DoReadRecurrencePattern(DWORD dwPatternID) override;
    virtual BOOL DoCreateEvent(CQKVCalendarEvent* pEvent, DWORD& rdwNewEventID) override;
    virtual BOOL DoUpdateEvent(CQKVCalendarEvent* pEvent) override;
    virtual BOOL DoDeleteEvent(CQKVCalendarEvent* pEvent) override;
    // A pattern is kept inside its master's message: these only give its own id or say TRUE.
    virtual BOOL DoCreateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern, DWORD& rdwNewPatternID) override;
    virtual BOOL DoUpdateRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual BOOL DoDeleteRecurrencePattern(CQKVCalendarRecurrencePattern* pPattern) override;
    virtual CQKVCalendarEventsPtr DoGetUpcomingEvents(COleDateTime dtFrom, COleDateTimeSpan spPeriod) override;
    virtual CQKVCalendarEventsPtr DoGetAllEvents() override;

    // The logon values of the connection string: "mapiProfileName" and "mapiPassword" (null when
    // absent) and "mapiFlags" as a hexadecimal number (MAPI_LOGON_UI when absent).
    virtual void GetLogonParams(LPCSTR& rpszProfile, LPCSTR& rpszPassword, ULONG& rulFlags);

    CQKVCalendarMemDPInternal* GetMirror() const { return m_pMirror; }

    // --- ids ----------------------------------------------------------------------------------------
    DWORD GetNextFreeEventID(DWORD dwEventID);
    // 0 when the key has no id and none is to be made.
    DWORD GetEventIDBySearchKey(const CQKVMAPIBinary& searchKey, BOOL bCreate);
    CQKVMAPIBinary GetEntryIDBySearchKey(const CQKVMAPIBinary& searchKey);
    CQKVMAPIBinary GetSearchKeyByEntryID(const CQKVMAPIBinary& entryID);
    BOOL CompareEntryIDs(const CQKVMAPIBinary& entryID1, const CQKVMAPIBinary& entryID2);

    // --- the calendar folder -------------------------------------------------------------------------
    CQKVCalendarEventsPtr ReadAllEvents(LPSRestriction pRestriction);
    CQKVCalendarEventPtr ReadEventFromRow(const SRow& row);
    CQKVCalendarEventPtr ReadEventByEntryID(const CQKVMAPIBinary& entryID);
    CQKVCalendarEventPtr FindEventByEntryID(const CQKVMAPIBinary& entryID);
    // One restriction record for the whole process, valid until the next call.
    static LPSRestriction AFX_CDECL MakePropertyRestriction(const CQKVMAPIBinary& value, ULONG ulTag);

    // --- property access -----------------------------------------------------------------------------
    HRESULT GetPropBytes(LPMAPIPROP pObject, ULONG ulTag, CByteArray& arBytes);
    LONG GetPropLong(LPMAPIPROP pObject, ULONG ulTag);
    SYSTEMTIME GetPropTime(LPMAPIPROP pObject, ULONG ulTag);
    // Texts are read as PT_UNICODE whatever type the tag names: the store converts 8-bit ones.
    CString GetPropString(LPMAPIPROP pObject, ULONG ulTag);
    BOOL SetPropLong(LPMAPIPROP pObject, ULONG ulTag, LONG nValue);
    // Written as PT_UNICODE whatever text type the tag names, so that nothing typed is lost.
    BOOL SetPropString(LPMAPIPROP pObject, ULONG ulTag, LPCTSTR pszText);
    BOOL SetPropTime(LPMAPIPROP pObject, ULONG ulTag, const SYSTEMTIME& st);
    BOOL SetPropBinary(LPMAPIPROP pObject, ULONG ulTag, const CByteArray& arBytes);
    HRESULT DeleteProps(LPMAPIPROP pObject, const CDWordArray& arTags);
    HRESULT DeleteProp(LPMAPIPROP pObject, ULONG ulTag);
    static int AFX_CDECL GetMAPIPropTypeSize(ULONG ulType);

    // --- appointments ---------------------------------------------------------------------------------
    // FALSE for a null message or event, and when any property could not be written.
    BOOL ExportEvent(LPMESSAGE pMessage, CQKVCalendarEvent* pEvent);
    // Null when the message has no readable search key.
    CQKVCalendarEventPtr ImportEvent(LPMESSAGE pMessage);
    BOOL UpdateMessageClassAndVersion(LPMESSAGE pMessage, CQKVCalendarEvent* pEvent);

    static const QKV_MAPI_NAMED_PROP& AFX_CDECL GetNamedPropEntry(int nEntry);
    // 0 when the name cannot be resolved.
    ULONG GetNamedPropTag(LPMAPIPROP pObject, int nEntry);
    void LoadNamedPropIDs(LPMAPIPROP pObject);
    ULONG RegisterNamedProp(LPMAPIPROP pObject, int nEntry);
    LONG GetNamedPropLong(LPMAPIPROP pObject, int nEntry);
    SYSTEMTIME GetNamedPropTime(LPMAPIPROP pObject, int nEntry);
    CString GetNamedPropString(LPMAPIPROP pObject, int nEntry);

    LONG GetCustomPropertyLong(LPCTSTR pszName, LONG nDefault);
    CString GetCustomPropertyString(LPCTSTR pszName, LPCTSTR pszDefault);
    // The message's entry id and search key as the run-only byte arrays "MAPIEntryID" and
    // "MAPISearchKey".
    void StoreMAPIIDs(CQKVCalendarCustomProperties* pProperties, LPMESSAGE pMessage);

    static COleDateTime AFX_CDECL UtcToLocal(const TIME_ZONE_INFORMATION& tzi, const SYSTEMTIME& stUtc);
    // The zone's offset at that local time (standard or daylight by its rules).
    static SYSTEMTIME AFX_CDECL LocalToUtc(const TIME_ZONE_INFORMATION& tzi, const COleDateTime& dtLocal);
    // FALSE, with the zone unchanged, for fewer than 48 bytes.
    static BOOL AFX_CDECL TimeZoneRecordToTZI(const CByteArray& arBytes, TIME_ZONE_INFORMATION& tzi);
    static void AFX_CDECL TZIToTimeZoneRecord(const TIME_ZONE_INFORMATION& tzi, CByteArray& arBytes);

    // --- changes made by others ------------------------------------------------------------------------
    static LONG WINAPI OnMAPINotification(LPVOID pvContext, ULONG cNotification, LPNOTIFICATION lpNotifications);
    // TRUE when the mirror was changed or a message the maps knew has gone (its key leaves them).
    BOOL SyncWithFolder();

protected:
    // The zone of times written and read: the machine's own.
    virtual void ReadTimeZoneInformation(TIME_ZONE_INFORMATION& tzi);
    // Called by Open once it has read the folder into the mirror (already registered for changes).
    virtual void OnFolderRead() {}

    // Notifications of changes made by the folder's owner are not to be sent while it writes.
    class CSuspendNotifications;

    // The event a message's entry id stands for from now on.
    void RememberMessage(const CQKVMAPIBinary& entryID, DWORD dwEventID);
    // Open, with a folder and a mirror to write to, and an event to write.
    BOOL CanStore(CQKVCalendarEvent* pEvent) const;
    // The entry id of the message of a stored event, found by its search key; empty when it has none.
    CQKVMAPIBinary GetEntryIDOfEvent(CQKVCalendarEvent* pEvent);
    // Takes an event id out of the maps.
    void ForgetEventID(DWORD dwEventID);

    std::unordered_map<DWORD, CQKVMAPIBinary> m_mapIDToSearchKey;
    std::unordered_map<CQKVMAPIBinary, DWORD, CQKVMAPIBinaryHash> m_mapSearchKeyToID;
    // Entry ids of the messages read or written, so that a deleted one (which can no longer be opened)
    // still leads to its event.
    std::unordered_map<CQKVMAPIBinary, DWORD, CQKVMAPIEntryIDHash> m_mapEntryIDToID;
    // Named-property ids of the appointment and common sets, by set and id.
    std::unordered_map<unsigned long long, ULONG> m_mapNamedIDToPropID;

    BOOL m_bMAPIInitialized;
    LPMAPISESSION m_lpMAPISession;
    LPMDB m_lpMDB;
    LPMAPIFOLDER m_lpCalendarFolder;
    CQKVMAPIBinary m_calendarFolderEntryID;
    ULONG m_ulStoreAdviseConnection;
    ULONG m_ulFolderAdviseConnection;
    LPMAPIADVISESINK m_lpAdviseSink;
    LPMAPIADVISESINK m_lpThreadAdviseSink;
    CQKVCalendarMemDPInternal* m_pMirror;
    CStringA m_strProfileName;
    CStringA m_strPassword;
};

// The value of one key of a connection string ("key=value;" pairs; quoted values may hold ";").
BOOL AFXAPI GetConnectionStringParam(LPCTSTR pszConnection, LPCTSTR pszKey, CString& rstrValue);
// The profile's default store; MAPI_E_NOT_FOUND when the profile has none.
HRESULT AFXAPI OpenDefaultMsgStore(LPMAPISESSION lpSession, LPMDB& rlpMDB, CQKVCalendarMAPIDataProvider* pProvider);
// The store's receive folder and the calendar folder it names; the caller releases both.
HRESULT AFXAPI OpenCalendarFolder(LPMDB lpMDB, LPMAPIFOLDER& rlpReceiveFolder, LPMAPIFOLDER& rlpCalendarFolder,
                                  CQKVCalendarMAPIDataProvider* pProvider);
