// The MAPI provider: calendar events as appointment messages and back. The standard properties, the
// named properties of the appointment and common sets, the zone record and the recurrence bytes
// (QKVCalendarMAPI_Recurrence.h) fix the form in which appointments are kept.
#include "calendar/providers/QKVCalendarMAPIDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/providers/QKVCalendarMAPI_Recurrence.h"

#include <cstring>

namespace
{
#define QKV_APPOINTMENT_SET {0x00062002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}
#define QKV_COMMON_SET {0x00062008, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}

// In the order of QKVCalendarMAPINamedProp.
const QKV_MAPI_NAMED_PROP kNamedProps[qkvMAPIPropCount] = {
    {0x8205, PT_LONG, QKV_APPOINTMENT_SET},    // busy status
    {0x8208, PT_STRING8, QKV_APPOINTMENT_SET}, // location
    {0x820D, PT_SYSTIME, QKV_APPOINTMENT_SET}, // start (UTC)
    {0x820E, PT_SYSTIME, QKV_APPOINTMENT_SET}, // end (UTC)
    {0x8214, PT_LONG, QKV_APPOINTMENT_SET},    // label
    {0x8215, PT_BOOLEAN, QKV_APPOINTMENT_SET}, // all day
    {0x8217, PT_LONG, QKV_APPOINTMENT_SET},    // meeting
    {0x8216, PT_BINARY, QKV_APPOINTMENT_SET},  // recurrence bytes
    {0x8223, PT_BOOLEAN, QKV_APPOINTMENT_SET}, // recurring
    {0x8233, PT_BINARY, QKV_APPOINTMENT_SET},  // zone record
    {0x8235, PT_SYSTIME, QKV_APPOINTMENT_SET}, // recurrence clip start (UTC)
    {0x8236, PT_SYSTIME, QKV_APPOINTMENT_SET}, // recurrence clip end (UTC)
    {0x8552, PT_LONG, QKV_COMMON_SET},         // writer's internal version
    {0x8554, PT_STRING8, QKV_COMMON_SET},      // writer's version name
    {0x8501, PT_LONG, QKV_COMMON_SET},         // reminder minutes before start
    {0x8502, PT_SYSTIME, QKV_COMMON_SET},      // reminder time (UTC)
    {0x8503, PT_BOOLEAN, QKV_COMMON_SET},      // reminder set
    {0x8506, PT_BOOLEAN, QKV_COMMON_SET},      // private
    {0x8581, PT_STRING8, QKV_APPOINTMENT_SET}, // the event's custom properties as XML text
};

const GUID kAppointmentSet = QKV_APPOINTMENT_SET;
const GUID kCommonSet = QKV_COMMON_SET;

// Run-only properties of an event: the ids of its message, the zone record of a series, and the
// recurrence bytes of a series that could not be read (kept so that a save leaves them as they are).
const LPCTSTR kEntryIDProperty = _T("MAPIEntryID");
const LPCTSTR kSearchKeyProperty = _T("MAPISearchKey");
const LPCTSTR kZoneRecordProperty = _T("MAPITimeZoneRecord");
const LPCTSTR kUnreadRecurrenceProperty = _T("MAPIUnreadRecurrence");

// Fields of an event the message has no property for, kept in its custom-properties text.
const LPCTSTR kIconsProperty = _T("*qkv*CustomIcons");
const LPCTSTR kCategoriesProperty = _T("*qkv*Categories");
const LPCTSTR kScheduleProperty = _T("*qkv*ScheduleID");

// The cache key of a name of one of the two sets; 0 for any other set.
unsigned long long NamedKey(const GUID& guidSet, LONG lID)
{
    int nSet = IsEqualGUID(guidSet, kAppointmentSet) ? 1 : IsEqualGUID(guidSet, kCommonSet) ? 2 : 0;
    return nSet ? ((unsigned long long)nSet << 32) | (ULONG)lID : 0;
}

void PutLong(CByteArray& ar, INT_PTR nPos, LONG n)
{
    for (int i = 0; i < 4; i++)
        ar[nPos + i] = (BYTE)((ULONG)n >> (8 * i));
}

LONG GetLong(const CByteArray& ar, INT_PTR nPos)
{
    ULONG ul = 0;
    for (int i = 3; i >= 0; i--)
        ul = (ul << 8) | ar[nPos + i];
    return (LONG)ul;
}

// The bytes of a run-only byte-array property; FALSE when the event has none.
BOOL GetRunOnlyBytes(CQKVCalendarEvent* pEvent, LPCTSTR pszName, CByteArray& arBytes)
{
    COleVariant var;
    if (!pEvent->HasCustomProperties() || !pEvent->GetCustomProperties()->GetProperty(pszName, var))
        return FALSE;
    CQKVMAPIBinary bytes;
    bytes.Set(var);
    arBytes.Copy(bytes.m_arBytes);
    return TRUE;
}

// A plain appointment that stands for a series whose recurrence could not be read: its message stays
// a series.
BOOL IsUnreadSeries(CQKVCalendarEvent* pEvent)
{
    return pEvent->GetRecurrenceState() != qkvCalendarRecurrenceMaster && pEvent->HasCustomProperties() &&
           pEvent->GetCustomProperties()->IsRunOnlyProperty(kUnreadRecurrenceProperty);
}

// The custom properties as the message keeps them, as XML text (empty when there are none): the
// event's own, without the run-only ones, with its icon and category ids and its schedule folded in.
BOOL StoredPropertiesXml(CQKVCalendarEvent* pEvent, CString& rXml)
{
    rXml.Empty();
    CQKVCalendarCustomProperties stored;
    if (pEvent->HasCustomProperties())
    {
        CQKVCalendarCustomProperties* pProperties = pEvent->GetCustomProperties();
        for (POSITION pos = pProperties->GetStartPosition(); pos;)
        {
            CString strName;
            COleVariant value;
            pProperties->GetNextProperty(pos, strName, value);
            if (!pProperties->IsRunOnlyProperty(strName))
                stored.SetProperty(strName, value);
        }
    }
    if (pEvent->GetIconIDs()->GetCount() > 0)
        stored.SetProperty(kIconsProperty, COleVariant(pEvent->GetIconIDs()->SaveToString()));
    if (pEvent->GetCategories()->GetCount() > 0)
        stored.SetProperty(kCategoriesProperty, COleVariant(pEvent->GetCategories()->SaveToString()));
    if (pEvent->GetScheduleID() != 0)
        stored.SetProperty(kScheduleProperty, COleVariant((long)pEvent->GetScheduleID()));
    return stored.GetCount() == 0 || stored.SaveToXml(rXml);
}

// Takes a folded field out of the custom properties; its value as text, FALSE when it is not there.
BOOL TakeFolded(CQKVCalendarCustomProperties* pProperties, LPCTSTR pszName, CString& rstrValue)
{
    COleVariant var;
    if (!pProperties->GetProperty(pszName, var))
        return FALSE;
    pProperties->RemoveProperty(pszName);
    rstrValue = SUCCEEDED(::VariantChangeType(&var, &var, 0, VT_BSTR)) ? CString(var.bstrVal) : CString();
    return TRUE;
}

} // namespace

const QKV_MAPI_NAMED_PROP& AFX_CDECL CQKVCalendarMAPIDataProvider::GetNamedPropEntry(int nEntry)
{
    return kNamedProps[nEntry >= 0 && nEntry < qkvMAPIPropCount ? nEntry : 0];
}

void CQKVCalendarMAPIDataProvider::ReadTimeZoneInformation(TIME_ZONE_INFORMATION& tzi)
{
    memset(&tzi, 0, sizeof(tzi));
    ::GetTimeZoneInformation(&tzi);
}

// ------------------------------------------------------------------------------------------------
// Named properties

ULONG CQKVCalendarMAPIDataProvider::GetNamedPropTag(LPMAPIPROP pObject, int nEntry)
{
    if (nEntry < 0 || nEntry >= qkvMAPIPropCount)
        return 0;
    const QKV_MAPI_NAMED_PROP& entry = kNamedProps[nEntry];
    unsigned long long key = NamedKey(entry.guidSet, entry.lID);
    auto it = m_mapNamedIDToPropID.find(key);
    if (it == m_mapNamedIDToPropID.end())
    {
        LoadNamedPropIDs(pObject);
        it = m_mapNamedIDToPropID.find(key);
        if (it == m_mapNamedIDToPropID.end())
            return RegisterNamedProp(pObject, nEntry);
    }
    return PROP_TAG(entry.ulType, it->second);
}

void CQKVCalendarMAPIDataProvider::LoadNamedPropIDs(LPMAPIPROP pObject)
{
    if (!pObject)
        return;
    LPSPropTagArray lpTags = NULL;
    if (FAILED(pObject->GetPropList(0, &lpTags)) || !lpTags)
        return;
    ULONG cNames = 0;
    LPMAPINAMEID* lppNames = NULL;
    if (SUCCEEDED(pObject->GetNamesFromIDs(&lpTags, NULL, MAPI_NO_STRINGS, &cNames, &lppNames)) && lppNames)
    {
        for (ULONG i = 0; i < cNames && i < lpTags->cValues; i++)
        {
            const MAPINAMEID* pName = lppNames[i];
            // Only the two sets of appointments are kept: an id of another set may be the same number.
            unsigned long long key = pName && pName->ulKind == MNID_ID && pName->lpguid ? NamedKey(*pName->lpguid, pName->Kind.lID) : 0;
            if (key)
                m_mapNamedIDToPropID[key] = PROP_ID(lpTags->aulPropTag[i]);
        }
    }
    MAPIFreeBuffer(lppNames);
    MAPIFreeBuffer(lpTags);
}

ULONG CQKVCalendarMAPIDataProvider::RegisterNamedProp(LPMAPIPROP pObject, int nEntry)
{
    if (!pObject || nEntry < 0 || nEntry >= qkvMAPIPropCount)
        return 0;
    const QKV_MAPI_NAMED_PROP& entry = kNamedProps[nEntry];
    LPVOID pv = NULL;
    if (FAILED(MAPIAllocateBuffer(sizeof(MAPINAMEID), &pv)) || !pv)
        return 0;
    LPMAPINAMEID pName = static_cast<LPMAPINAMEID>(pv);
    pName->lpguid = const_cast<LPGUID>(&entry.guidSet);
    pName->ulKind = MNID_ID;
    pName->Kind.lID = entry.lID;
    LPSPropTagArray lpTags = NULL;
    ULONG ulTag = 0;
    if (SUCCEEDED(pObject->GetIDsFromNames(1, &pName, MAPI_CREATE, &lpTags)) && lpTags && lpTags->cValues >= 1 &&
        PROP_TYPE(lpTags->aulPropTag[0]) != PT_ERROR)
    {
        ULONG ulPropID = PROP_ID(lpTags->aulPropTag[0]);
        m_mapNamedIDToPropID[NamedKey(entry.guidSet, entry.lID)] = ulPropID;
        ulTag = PROP_TAG(entry.ulType, ulPropID);
    }
    MAPIFreeBuffer(lpTags);
    MAPIFreeBuffer(pv);
    return ulTag;
}

LONG CQKVCalendarMAPIDataProvider::GetNamedPropLong(LPMAPIPROP pObject, int nEntry)
{
    ULONG ulTag = GetNamedPropTag(pObject, nEntry);
    return ulTag ? GetPropLong(pObject, ulTag) : 0;
}

SYSTEMTIME CQKVCalendarMAPIDataProvider::GetNamedPropTime(LPMAPIPROP pObject, int nEntry)
{
    return GetPropTime(pObject, GetNamedPropTag(pObject, nEntry));
}

CString CQKVCalendarMAPIDataProvider::GetNamedPropString(LPMAPIPROP pObject, int nEntry)
{
    ULONG ulTag = GetNamedPropTag(pObject, nEntry);
    return ulTag ? GetPropString(pObject, ulTag) : CString();
}

// ------------------------------------------------------------------------------------------------
// Custom properties

LONG CQKVCalendarMAPIDataProvider::GetCustomPropertyLong(LPCTSTR pszName, LONG nDefault)
{
    COleVariant var;
    if (!GetCustomProperties() || !GetCustomProperties()->GetProperty(pszName, var) ||
        FAILED(::VariantChangeType(&var, &var, 0, VT_I4)))
        return nDefault;
    return var.lVal;
}

CString CQKVCalendarMAPIDataProvider::GetCustomPropertyString(LPCTSTR pszName, LPCTSTR pszDefault)
{
    COleVariant var;
    if (!GetCustomProperties() || !GetCustomProperties()->GetProperty(pszName, var) ||
        FAILED(::VariantChangeType(&var, &var, 0, VT_BSTR)))
        return CString(pszDefault);
    return CString(var.bstrVal);
}

void CQKVCalendarMAPIDataProvider::StoreMAPIIDs(CQKVCalendarCustomProperties* pProperties, LPMESSAGE pMessage)
{
    if (!pProperties || !pMessage)
        return;
    CByteArray arBytes;
    if (SUCCEEDED(GetPropBytes(pMessage, PR_ENTRYID, arBytes)))
        pProperties->SetRunOnlyProperty(kEntryIDProperty, COleVariant(arBytes));
    if (SUCCEEDED(GetPropBytes(pMessage, PR_SEARCH_KEY, arBytes)))
        pProperties->SetRunOnlyProperty(kSearchKeyProperty, COleVariant(arBytes));
}

// ------------------------------------------------------------------------------------------------
// Times and zones

COleDateTime AFX_CDECL CQKVCalendarMAPIDataProvider::UtcToLocal(const TIME_ZONE_INFORMATION& tzi, const SYSTEMTIME& stUtc)
{
    SYSTEMTIME stLocal;
    if (!CQKVCalendarUtils::SystemTimeToTzLocalTime(&tzi, &stUtc, &stLocal))
        return COleDateTime(0.0);
    return COleDateTime(stLocal);
}

SYSTEMTIME AFX_CDECL CQKVCalendarMAPIDataProvider::LocalToUtc(const TIME_ZONE_INFORMATION& tzi, const COleDateTime& dtLocal)
{
    SYSTEMTIME stZero;
    memset(&stZero, 0, sizeof(stZero));
    if (dtLocal.GetStatus() != COleDateTime::valid)
        return stZero;
    // The local time stands for the instant whose local time it is under the zone's rules: the
    // standard offset, else the daylight one (in the hour that a change to standard time repeats,
    // standard time is taken; a time skipped by the change to daylight time keeps the standard offset).
    const LONG anBias[2] = {tzi.Bias + tzi.StandardBias, tzi.Bias + tzi.DaylightBias};
    SYSTEMTIME stFirst = stZero;
    for (int i = 0; i < 2; i++)
    {
        COleDateTime dtUtc = dtLocal + CQKVCalendarUtils::MinutesToSpan((int)anBias[i]);
        SYSTEMTIME stUtc;
        if (dtUtc.GetStatus() != COleDateTime::valid || !dtUtc.GetAsSystemTime(stUtc))
            continue;
        if (i == 0)
            stFirst = stUtc;
        if (CQKVCalendarUtils::IsEqualDateTime(UtcToLocal(tzi, stUtc), dtLocal))
            return stUtc;
    }
    return stFirst;
}

BOOL AFX_CDECL CQKVCalendarMAPIDataProvider::TimeZoneRecordToTZI(const CByteArray& arBytes, TIME_ZONE_INFORMATION& tzi)
{
    if (arBytes.GetSize() < 48)
        return FALSE;
    memset(&tzi, 0, sizeof(tzi));
    tzi.Bias = GetLong(arBytes, 0);
    tzi.StandardBias = GetLong(arBytes, 4);
    tzi.DaylightBias = GetLong(arBytes, 8);
    memcpy(&tzi.StandardDate, arBytes.GetData() + 14, sizeof(SYSTEMTIME));
    memcpy(&tzi.DaylightDate, arBytes.GetData() + 32, sizeof(SYSTEMTIME));
    return TRUE;
}

void AFX_CDECL CQKVCalendarMAPIDataProvider::TZIToTimeZoneRecord(const TIME_ZONE_INFORMATION& tzi, CByteArray& arBytes)
{
    arBytes.SetSize(48);
    memset(arBytes.GetData(), 0, 48);
    PutLong(arBytes, 0, tzi.Bias);
    PutLong(arBytes, 4, tzi.StandardBias);
    PutLong(arBytes, 8, tzi.DaylightBias);
    memcpy(arBytes.GetData() + 14, &tzi.StandardDate, sizeof(SYSTEMTIME));
    memcpy(arBytes.GetData() + 32, &tzi.DaylightDate, sizeof(SYSTEMTIME));
}

// ------------------------------------------------------------------------------------------------
// Export

BOOL CQKVCalendarMAPIDataProvider::UpdateMessageClassAndVersion(LPMESSAGE pMessage, CQKVCalendarEvent* pEvent)
{
    if (!pMessage || !pEvent)
        return FALSE;
    BOOL bSeries = pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster || IsUnreadSeries(pEvent);
    BOOL bResult = SetPropLong(pMessage, PR_ICON_INDEX, bSeries ? 0x401 : 0x400);
    bResult &= SetPropString(pMessage, PR_MESSAGE_CLASS_A, GetCustomPropertyString(_T("AppointmentMessageClass"), _T("IPM.Appointment")));
    if (GetNamedPropLong(pMessage, qkvMAPIPropInternalVersion) == 0)
        bResult &= SetPropLong(pMessage, GetNamedPropTag(pMessage, qkvMAPIPropInternalVersion),
                               GetCustomPropertyLong(_T("OutlookInternalVersion"), 115608));
    if (GetNamedPropString(pMessage, qkvMAPIPropVersion).IsEmpty())
        bResult &= SetPropString(pMessage, GetNamedPropTag(pMessage, qkvMAPIPropVersion),
                                 GetCustomPropertyString(_T("OutlookVersion"), _T("11")));
    return bResult;
}

// Writes an event into its appointment message: subject, body, times in UTC, reminder, status, flags and
// custom properties, and for a series master its recurrence record, time zone and clip range, with the
// appointment's own times those of the first occurrence as other clients expect. A series is written in
// the zone it was read with so an edit does not move it; a series this provider could not read keeps
// its record untouched. FALSE when any property failed to be written (the rest are still written).
BOOL CQKVCalendarMAPIDataProvider::ExportEvent(LPMESSAGE pMessage, CQKVCalendarEvent* pEvent)
{
    if (!pMessage || !pEvent)
        return FALSE;
    auto tag = [this, pMessage](int nEntry) { return GetNamedPropTag(pMessage, nEntry); };
    BOOL bMaster = pEvent->GetRecurrenceState() == qkvCalendarRecurrenceMaster;
    BOOL bUnreadSeries = IsUnreadSeries(pEvent);
    // A series is written in the zone it was read with, so that an edit leaves its times where they
    // were; the machine's zone is for everything else.
    TIME_ZONE_INFORMATION tzi;
    ReadTimeZoneInformation(tzi);
    CByteArray arZone;
    if (!(bMaster || bUnreadSeries) || !GetRunOnlyBytes(pEvent, kZoneRecordProperty, arZone) ||
        !TimeZoneRecordToTZI(arZone, tzi))
        TZIToTimeZoneRecord(tzi, arZone);
    if (bMaster && pEvent->HasCustomProperties())
        pEvent->GetCustomProperties()->RemoveProperty(kUnreadRecurrenceProperty);   // a series of its own now

    BOOL bResult = UpdateMessageClassAndVersion(pMessage, pEvent);
    bResult &= SetPropString(pMessage, PR_SUBJECT_A, pEvent->GetSubject());
    bResult &= SetPropString(pMessage, PR_BODY_A, pEvent->GetBody());

    // A master's own times are those of its series (widened to any exception that lies further out):
    // the appointment carries its first occurrence, which the pattern alone gives.
    COleDateTime dtStart = pEvent->GetStartTime(), dtEnd = pEvent->GetEndTime();
    CQKVCalendarRecurrencePatternPtr ptrPattern = bMaster ? pEvent->RetrieveRecurrencePattern() : CQKVCalendarRecurrencePatternPtr();
    if (bMaster)
    {
        if (!ptrPattern)
            return FALSE;
        CQKVCalendarEventPtr ptrPlain = pEvent->CloneEvent();
        if (!ptrPlain || !ptrPlain->GetRecurrencePattern())
            return FALSE;
        ptrPlain->GetRecurrencePattern()->RemoveAllExceptions();
        ptrPlain->UpdateStartEndFromPattern();
        dtStart = CQKVCalendarUtils::UpdateTimePart(CQKVCalendarUtils::ResetTime(ptrPlain->GetStartTime()), ptrPattern->GetStartTime());
        dtEnd = dtStart + CQKVCalendarUtils::MinutesToSpan(ptrPattern->GetDurationMinutes());
    }
    SYSTEMTIME stStart = LocalToUtc(tzi, dtStart), stEnd = LocalToUtc(tzi, dtEnd);
    bResult &= SetPropTime(pMessage, tag(qkvMAPIPropStart), stStart);
    bResult &= SetPropTime(pMessage, tag(qkvMAPIPropEnd), stEnd);

    bResult &= SetPropString(pMessage, tag(qkvMAPIPropLocation), pEvent->GetLocation());
    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropAllDay), pEvent->IsAllDayEvent() ? 1 : 0);
    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropReminderSet), pEvent->IsReminder() ? 1 : 0);
    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropReminderMinutes), pEvent->GetReminderMinutesBeforeStart());
    if (pEvent->IsReminder())
        bResult &= SetPropTime(pMessage, tag(qkvMAPIPropReminderTime), stStart);
    else
        bResult &= SUCCEEDED(DeleteProp(pMessage, tag(qkvMAPIPropReminderTime)));

    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropBusyStatus), pEvent->GetBusyStatus());
    bResult &= SetPropLong(pMessage, PR_IMPORTANCE, pEvent->GetImportance());
    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropLabel), pEvent->GetLabelID());
    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropMeeting), pEvent->IsMeeting() ? 1 : 0);
    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropPrivate), pEvent->IsPrivate() ? 1 : 0);
    bResult &= SetPropLong(pMessage, PR_SENSITIVITY, pEvent->IsPrivate() ? 2 : 0);

    bResult &= SetPropTime(pMessage, PR_CREATION_TIME, LocalToUtc(tzi, pEvent->GetCreationTime()));
    bResult &= SetPropTime(pMessage, PR_LAST_MODIFICATION_TIME, LocalToUtc(tzi, pEvent->GetLastModificationTime()));

    // An empty set leaves no text to read back.
    CString strXml;
    if (!StoredPropertiesXml(pEvent, strXml))
        bResult = FALSE;
    else if (strXml.IsEmpty())
        bResult &= SUCCEEDED(DeleteProp(pMessage, tag(qkvMAPIPropCustomProperties)));
    else
        bResult &= SetPropString(pMessage, tag(qkvMAPIPropCustomProperties), strXml);

    bResult &= SetPropLong(pMessage, tag(qkvMAPIPropRecurring), (bMaster || bUnreadSeries) ? 1 : 0);
    if (bMaster)
    {
        CQKVCalendarMAPI_Recurrence::CQKVRcData rcData;
        CByteArray arBytes;
        bResult &= CQKVCalendarMAPI_Recurrence::PatternToRcData(rcData, ptrPattern, pEvent) &&
                   CQKVCalendarMAPI_Recurrence::WriteRecurrenceBlob(rcData, arBytes) &&
                   SetPropBinary(pMessage, tag(qkvMAPIPropRecurrence), arBytes);
        bResult &= SetPropBinary(pMessage, tag(qkvMAPIPropTimeZone), arZone);
        bResult &= SetPropTime(pMessage, tag(qkvMAPIPropClipStart), stStart);
        bResult &= SetPropTime(pMessage, tag(qkvMAPIPropClipEnd), stEnd);
        if (ptrPattern->GetUseEndMethod() == qkvCalendarPatternNoEndDate)
        {
            COleDateTime dtFirstEnd =
                dtStart + CQKVCalendarUtils::MinutesToSpan((int)(rcData.dwEndTimeOffset - rcData.dwStartTimeOffset));
            bResult &= SetPropTime(pMessage, tag(qkvMAPIPropEnd), LocalToUtc(tzi, dtFirstEnd));
        }
    }
    else if (!bUnreadSeries)
    {
        CDWordArray arTags;
        for (int nEntry : {qkvMAPIPropRecurrence, qkvMAPIPropClipStart, qkvMAPIPropClipEnd, qkvMAPIPropTimeZone})
            arTags.Add(tag(nEntry));
        bResult &= SUCCEEDED(DeleteProps(pMessage, arTags));
    }
    return bResult;
}

// ------------------------------------------------------------------------------------------------
// Import

// Makes a calendar event of a MAPI appointment message; its ID comes from the message's search key, so that
// the same message keeps the same event ID. Times are taken from UTC with the event's own zone when it is a
// series; a recurrence that cannot be read keeps its bytes so that the next save writes them back unchanged.
CQKVCalendarEventPtr CQKVCalendarMAPIDataProvider::ImportEvent(LPMESSAGE pMessage)
{
    if (!pMessage)
        return CQKVCalendarEventPtr();
    CByteArray arKey, arEntryID;
    if (FAILED(GetPropBytes(pMessage, PR_SEARCH_KEY, arKey)))
        return CQKVCalendarEventPtr();
    DWORD dwID = GetEventIDBySearchKey(CQKVMAPIBinary((ULONG)arKey.GetSize(), arKey.GetData()), TRUE);
    CQKVCalendarEventPtr ptrEvent = CreateNewEvent(dwID);
    if (!ptrEvent)
        return ptrEvent;
    if (SUCCEEDED(GetPropBytes(pMessage, PR_ENTRYID, arEntryID)))
        RememberMessage(CQKVMAPIBinary((ULONG)arEntryID.GetSize(), arEntryID.GetData()), dwID);

    BOOL bRecurring = GetNamedPropLong(pMessage, qkvMAPIPropRecurring) != 0;
    TIME_ZONE_INFORMATION tzi;
    ReadTimeZoneInformation(tzi);
    CByteArray arZone;
    BOOL bZone = bRecurring && SUCCEEDED(GetPropBytes(pMessage, GetNamedPropTag(pMessage, qkvMAPIPropTimeZone), arZone)) &&
                 TimeZoneRecordToTZI(arZone, tzi);

    ptrEvent->SetSubject(GetPropString(pMessage, PR_SUBJECT_A));
    ptrEvent->SetBody(GetPropString(pMessage, PR_BODY_A));
    ptrEvent->SetStartTime(UtcToLocal(tzi, GetNamedPropTime(pMessage, qkvMAPIPropStart)));
    ptrEvent->SetEndTime(UtcToLocal(tzi, GetNamedPropTime(pMessage, qkvMAPIPropEnd)));
    ptrEvent->SetLocation(GetNamedPropString(pMessage, qkvMAPIPropLocation));
    ptrEvent->SetAllDayEvent(GetNamedPropLong(pMessage, qkvMAPIPropAllDay) != 0);
    ptrEvent->SetReminder(GetNamedPropLong(pMessage, qkvMAPIPropReminderSet) != 0);
    ptrEvent->SetReminderMinutesBeforeStart(GetNamedPropLong(pMessage, qkvMAPIPropReminderMinutes));
    ptrEvent->SetBusyStatus(GetNamedPropLong(pMessage, qkvMAPIPropBusyStatus));
    ptrEvent->SetImportance(GetPropLong(pMessage, PR_IMPORTANCE));
    ptrEvent->SetLabelID(GetNamedPropLong(pMessage, qkvMAPIPropLabel));
    ptrEvent->SetMeeting(GetNamedPropLong(pMessage, qkvMAPIPropMeeting) != 0);
    ptrEvent->SetPrivate(GetNamedPropLong(pMessage, qkvMAPIPropPrivate) != 0);
    ptrEvent->SetCreationTime(UtcToLocal(tzi, GetPropTime(pMessage, PR_CREATION_TIME)));
    ptrEvent->SetLastModificationTime(UtcToLocal(tzi, GetPropTime(pMessage, PR_LAST_MODIFICATION_TIME)));

    CQKVCalendarCustomProperties* pProperties = ptrEvent->GetCustomProperties();
    CString strXml = GetNamedPropString(pMessage, qkvMAPIPropCustomProperties), strValue;
    if (!strXml.IsEmpty())
        pProperties->LoadFromXml(strXml);
    if (TakeFolded(pProperties, kIconsProperty, strValue))
        ptrEvent->GetIconIDs()->LoadFromString(strValue);
    if (TakeFolded(pProperties, kCategoriesProperty, strValue))
        ptrEvent->GetCategories()->LoadFromString(strValue);
    if (TakeFolded(pProperties, kScheduleProperty, strValue))
        ptrEvent->SetScheduleID((UINT)_wtol(strValue));
    StoreMAPIIDs(pProperties, pMessage);
    if (bZone)
        pProperties->SetRunOnlyProperty(kZoneRecordProperty, COleVariant(arZone));

    if (bRecurring)
    {
        // A series whose recurrence cannot be read (another writer's kind, damaged bytes) is shown as
        // the one appointment its times give, and its bytes are kept for the next save.
        CByteArray arBytes;
        GetPropBytes(pMessage, GetNamedPropTag(pMessage, qkvMAPIPropRecurrence), arBytes);
        CQKVCalendarMAPI_Recurrence::CQKVRcData rcData;
        if (CQKVCalendarMAPI_Recurrence::ReadRecurrenceBlob(rcData, arBytes) && ptrEvent->MakeEventAsRecurrence())
            CQKVCalendarMAPI_Recurrence::ApplyRecurrenceBlob(ptrEvent, arBytes);
        else
            pProperties->SetRunOnlyProperty(kUnreadRecurrenceProperty, COleVariant(arBytes));
    }
    return ptrEvent;
}
