/*
 * Keeps, applies and stores the reminder state of single occurrences. A table entry is found by an
 * occurrence's start and end, and ApplyEntry then writes its flag and snooze time onto the event.
 * The table is stored in a custom property set as one count plus up to four indexed properties per
 * entry. Saving, loading and removing all build those names through MakeIndexedPropertyName, so
 * they agree on the format, and the count bounds both loading and removing.
 */
#include "calendar/model/QKVCalendarReminderForOccurrence.h"

#include <framework/OleVariant.h>

#include <algorithm>
#include <vector>

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/model/QKVCalendarUtils.h"

namespace
{
// DATE is a floating-point count of days, so the same moment computed in two ways may differ in
// its last bits; an exact comparison could miss the matching entry.
BOOL IsSameTime(DATE dt1, DATE dt2)
{
    return CQKVCalendarUtils::IsEqualDateTime(COleDateTime(dt1), COleDateTime(dt2));
}

// The indexed property as the type asked for; FALSE when there is no such property. A value that
// cannot be converted throws the framework's OLE exception.
BOOL GetIndexedProperty(CQKVCalendarCustomProperties* pProps, LPCTSTR pszBase, int nIndex, VARTYPE vt,
                        COleVariant& rValue)
{
    CString strName;
    MakeIndexedPropertyName(pszBase, nIndex, strName);
    if (!pProps->GetProperty(strName, rValue))
        return FALSE;
    rValue.ChangeType(vt);
    return TRUE;
}

void SetIndexedProperty(CQKVCalendarCustomProperties* pProps, LPCTSTR pszBase, int nIndex, const COleVariant& value)
{
    CString strName;
    MakeIndexedPropertyName(pszBase, nIndex, strName);
    pProps->SetProperty(strName, value);
}

// Whether strName is one of the four indexed properties of an entry below nCount.
BOOL IsIndexedPropertyBelow(const CString& strName, long nCount)
{
    static const LPCTSTR s_apszBases[] = {QKV_CALENDAR_PROP_OCCRMD_START, QKV_CALENDAR_PROP_OCCRMD_END,
                                          QKV_CALENDAR_PROP_OCCRMD_ISREMINDER, QKV_CALENDAR_PROP_OCCRMD_SNOOZED};
    for (LPCTSTR pszBase : s_apszBases)
    {
        const int nBase = lstrlen(pszBase);
        // The shortest index is a bracket, one digit and a bracket: the 17 characters of the start
        // base need a name of at least 20. The length test also keeps strName[nBase] inside the
        // string.
        if (strName.GetLength() < nBase + 3 || _wcsnicmp(strName, pszBase, nBase) != 0 || strName[nBase] != _T('[') ||
            strName[strName.GetLength() - 1] != _T(']'))
            continue;
        const int nIndex = _wtoi((LPCTSTR)strName + nBase + 1);
        CString strIndexed;
        // _wtoi stops at the first non-digit and ignores leading zeros, so "[01]" and "[1x]" both
        // read as 1. Comparing the whole name with the rebuilt "[1]" rejects both and, letter case
        // aside, leaves only names a save would write.
        MakeIndexedPropertyName(pszBase, nIndex, strIndexed);
        if (nIndex >= 0 && nIndex < nCount && strIndexed.CompareNoCase(strName) == 0)
            return TRUE;
    }
    return FALSE;
}
} // namespace

CQKVCalendarReminderForOccurrence::CQKVCalendarReminderForOccurrence()
    : m_dtOccurrenceStartTime(0.0), m_dtOccurrenceEndTime(0.0), m_nbIsReminder(QKV_CALENDAR_OCCREMINDER_UNSET),
      m_dtNextReminderTime_Snoozed(QKV_CALENDAR_OCCREMINDER_TIME_UNSET)
{
}

CQKVCalendarReminderForOccurrence::CQKVCalendarReminderForOccurrence(DATE dtStart, DATE dtEnd)
    : m_dtOccurrenceStartTime(dtStart), m_dtOccurrenceEndTime(dtEnd), m_nbIsReminder(QKV_CALENDAR_OCCREMINDER_UNSET),
      m_dtNextReminderTime_Snoozed(QKV_CALENDAR_OCCREMINDER_TIME_UNSET)
{
}

BOOL CQKVCalendarReminderForOccurrence::IsEmpty() const
{
    return m_nbIsReminder == QKV_CALENDAR_OCCREMINDER_UNSET &&
           m_dtNextReminderTime_Snoozed == QKV_CALENDAR_OCCREMINDER_TIME_UNSET;
}

CQKVCalendarReminderForOccurrenceArray::CQKVCalendarReminderForOccurrenceArray(
    const CQKVCalendarReminderForOccurrenceArray& rSrc)
{
    Copy(rSrc);
}

CQKVCalendarReminderForOccurrenceArray& CQKVCalendarReminderForOccurrenceArray::operator=(
    const CQKVCalendarReminderForOccurrenceArray& rSrc)
{
    if (this != &rSrc)
        Copy(rSrc);
    return *this;
}

// Scans from the front, so with duplicate keys the lowest index wins. Both times must match: the
// same start with another end is a different occurrence.
int CQKVCalendarReminderForOccurrenceArray::Find(DATE dtStart, DATE dtEnd) const
{
    for (INT_PTR i = 0; i < GetSize(); i++)
    {
        const CQKVCalendarReminderForOccurrence& rEntry = GetData()[i];
        if (IsSameTime(rEntry.m_dtOccurrenceStartTime, dtStart) && IsSameTime(rEntry.m_dtOccurrenceEndTime, dtEnd))
            return (int)i;
    }
    return -1;
}

int CQKVCalendarReminderForOccurrenceArray::FindByEvent(CQKVCalendarEvent* pEvent) const
{
    if (!pEvent)
        return -1;
    return Find((DATE)pEvent->GetStartTime(), (DATE)pEvent->GetEndTime());
}

BOOL CQKVCalendarReminderForOccurrenceArray::ApplyToOccurrence(CQKVCalendarEvent* pOcc,
                                                               CQKVCalendarRecurrencePattern* pPattern) const
{
    if (!pOcc || !pPattern)
        return FALSE;
    int nIndex = FindByEvent(pOcc);
    if (nIndex < 0)
        return FALSE;
    // A match alone does not give TRUE: an entry that needs the master's flag fails when the
    // pattern has no master.
    return ApplyEntry(pOcc, GetData()[nIndex], pPattern);
}

BOOL CQKVCalendarReminderForOccurrenceArray::LoadFromCustomProperties(CQKVCalendarCustomProperties* pProps)
{
    if (!pProps)
        return FALSE;
    RemoveAll();

    COleVariant varCount;
    // A set without a count holds no table, which is a success with zero entries; FALSE is kept
    // for a NULL set.
    if (!pProps->GetProperty(QKV_CALENDAR_PROP_OCCRMD_COUNT, varCount))
        return TRUE;
    varCount.ChangeType(VT_I4);

    // The count comes from a file: an entry takes properties of its own, so the set cannot hold
    // more entries than it has properties.
    const long nCount = std::min<long>(varCount.lVal, pProps->GetCount());
    // A stored count of 1000 in a set of nine properties gives nine passes, and a negative count
    // gives none.
    for (long i = 0; i < nCount; i++)
    {
        // A new entry on each pass leaves the constructor's value wherever a property is missing.
        // Saving relies on this for the snooze time, which it leaves out when unset.
        CQKVCalendarReminderForOccurrence entry;
        COleVariant var;
        if (GetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_START, i, VT_DATE, var))
            entry.m_dtOccurrenceStartTime = var.date;
        if (GetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_END, i, VT_DATE, var))
            entry.m_dtOccurrenceEndTime = var.date;
        if (GetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_ISREMINDER, i, VT_I4, var))
            entry.m_nbIsReminder = var.lVal;
        if (GetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_SNOOZED, i, VT_DATE, var))
            entry.m_dtNextReminderTime_Snoozed = var.date;
        Add(entry);
    }
    return TRUE;
}

BOOL CQKVCalendarReminderForOccurrenceArray::SaveToCustomProperties(CQKVCalendarCustomProperties* pProps,
                                                                    CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pProps)
        return FALSE;
    // The new table may be shorter: going from three entries to one would otherwise leave the
    // properties of [1] and [2] behind, outside the new count.
    RemoveOccurrenceReminderProperties(pProps);

    // An occurrence that has become an exception carries its own reminder now.
    if (pPattern)
    {
        // Runs backwards because RemoveAt moves the later entries down by one, and those have been
        // checked already. The entries leave the table in memory too, not just its stored form.
        for (INT_PTR i = GetSize() - 1; i >= 0; i--)
        {
            const CQKVCalendarReminderForOccurrence& rEntry = GetData()[i];
            if (pPattern->FindExceptionIndex(COleDateTime(rEntry.m_dtOccurrenceStartTime),
                                             COleDateTime(rEntry.m_dtOccurrenceEndTime)) >= 0)
                RemoveAt(i);
        }
    }

    for (INT_PTR i = 0; i < GetSize(); i++)
    {
        const CQKVCalendarReminderForOccurrence& rEntry = GetData()[i];
        int nIndex = (int)i;
        SetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_START, nIndex,
                           COleVariant(rEntry.m_dtOccurrenceStartTime, VT_DATE));
        SetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_END, nIndex, COleVariant(rEntry.m_dtOccurrenceEndTime, VT_DATE));
        SetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_ISREMINDER, nIndex, COleVariant((long)rEntry.m_nbIsReminder));
        if (rEntry.m_dtNextReminderTime_Snoozed != QKV_CALENDAR_OCCREMINDER_TIME_UNSET)
            SetIndexedProperty(pProps, QKV_CALENDAR_PROP_OCCRMD_SNOOZED, nIndex,
                               COleVariant(rEntry.m_dtNextReminderTime_Snoozed, VT_DATE));
    }
    pProps->SetProperty(QKV_CALENDAR_PROP_OCCRMD_COUNT, COleVariant((long)GetSize()));
    return TRUE;
}

BOOL AFXAPI ApplyEntry(CQKVCalendarEvent* pOcc, const CQKVCalendarReminderForOccurrence& rEntry,
                       CQKVCalendarRecurrencePattern* pPattern)
{
    if (!pOcc || !pPattern)
        return FALSE;

    // An unset flag copies the master's, the keep marker leaves the occurrence's flag alone, and
    // any other value is applied as on or off: 1 turns the reminder on, 0 turns it off.
    if (rEntry.m_nbIsReminder == QKV_CALENDAR_OCCREMINDER_UNSET)
    {
        // The occurrence follows its master; without one nothing of the entry is applied.
        CQKVSmartPtrInternalT<CQKVCalendarEvent> ptrMaster = pPattern->GetMasterEvent();
        if (!ptrMaster.GetInterface())
            return FALSE;
        pOcc->SetReminder(ptrMaster.GetInterface()->IsReminder());
    }
    else if (rEntry.m_nbIsReminder != QKV_CALENDAR_OCCREMINDER_KEEP)
    {
        pOcc->SetReminder(rEntry.m_nbIsReminder != 0);
    }

    // An unset time removes the property instead of skipping it, so an earlier snooze does not
    // survive on the occurrence. The value is written as VT_R8, the same number as the DATE, while
    // the table's own properties use VT_DATE.
    if (rEntry.m_dtNextReminderTime_Snoozed == QKV_CALENDAR_OCCREMINDER_TIME_UNSET)
        pOcc->GetCustomProperties()->RemoveProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED);
    else if (rEntry.m_dtNextReminderTime_Snoozed != QKV_CALENDAR_OCCREMINDER_TIME_KEEP)
        pOcc->GetCustomProperties()->SetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED,
                                                 COleVariant(rEntry.m_dtNextReminderTime_Snoozed, VT_R8));
    return TRUE;
}

void AFXAPI RemoveOccurrenceReminderProperties(CQKVCalendarCustomProperties* pProps)
{
    if (!pProps)
        return;
    COleVariant varCount;
    if (!pProps->GetProperty(QKV_CALENDAR_PROP_OCCRMD_COUNT, varCount))
        return;
    COleVariant varLong;
    long nCount = 0;
    // VariantChangeType reports a failure in its result where ChangeType would throw. A count that
    // cannot be converted acts as 0, so no indexed name matches and just the count property is
    // removed.
    if (SUCCEEDED(VariantChangeType(&varLong, &varCount, 0, VT_I4)))
        nCount = varLong.lVal;

    // The indexed properties below the count, found by walking the set: the count comes from a file
    // and may be far larger than the set.
    std::vector<CString> arRemove;
    // Names are gathered first and removed afterwards, because removing a property during the walk
    // could invalidate pos.
    POSITION pos = pProps->GetStartPosition();
    while (pos)
    {
        CString strName;
        COleVariant value;
        pProps->GetNextProperty(pos, strName, value);
        if (IsIndexedPropertyBelow(strName, nCount))
            arRemove.push_back(strName);
    }
    for (const CString& strName : arRemove)
        pProps->RemoveProperty(strName);
    pProps->RemoveProperty(QKV_CALENDAR_PROP_OCCRMD_COUNT);
}

void AFXAPI MakeIndexedPropertyName(LPCTSTR pszBase, int nIndex, CString& rstrName)
{
    // Index 2 on the start base gives "*qkv*OccRMD_Start[2]"; a NULL base gives "[2]". Format
    // replaces whatever rstrName held.
    rstrName.Format(_T("%s[%d]"), pszBase ? pszBase : _T(""), nIndex);
}
