// The system's time zones, read from the registry's time-zone database.
//
// CQKVCalendarTimeZone is one zone (its TIME_ZONE_INFORMATION, display text and index);
// CQKVCalendarTimeZones is the sorted list that the time-scale dialog offers. The zones convert nothing
// themselves: conversions use the plain TIME_ZONE_INFORMATION (CQKVCalendarUtils::SystemTimeToTzLocalTime).
#pragma once

#include <framework/Core.h>
#include <framework/String.h>
#include <framework/CmdTarget.h>
#include <framework/Collections.h>

#include "calendar/model/QKVCalendarPtrCollection.h"

// The registry's "TZI" value: 44 bytes, little-endian.
#pragma pack(push, 1)
struct QKV_REG_TZI_RECORD
{
    LONG Bias;
    LONG StandardBias;
    LONG DaylightBias;
    SYSTEMTIME StandardDate;
    SYSTEMTIME DaylightDate;
};
#pragma pack(pop)
static_assert(sizeof(QKV_REG_TZI_RECORD) == 44, "the registry's TZI record is 44 bytes");

class CQKVCalendarTimeZone : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarTimeZone)
    friend class CQKVCalendarTimeZones;

public:
    // Copies the record, or starts zero-filled for NULL.
    explicit CQKVCalendarTimeZone(const TIME_ZONE_INFORMATION* pTzi = NULL);
    ~CQKVCalendarTimeZone() override;

    const TIME_ZONE_INFORMATION& GetTimeZoneInfo() const { return m_tzi; }
    operator const TIME_ZONE_INFORMATION*() const { return &m_tzi; }

    // The registry's "Display" text, e.g. "(UTC-05:00) Eastern Time (US & Canada)".
    CString GetDisplayString() const { return m_strDisplayString; }
    // The registry's "Index" value; 0 when the zone has none.
    DWORD GetIndex() const { return m_dwIndex; }

    // Same standard name, ignoring case (at most 32 characters); FALSE for NULL.
    BOOL IsEqual(const TIME_ZONE_INFORMATION* pTzi) const;

protected:
    TIME_ZONE_INFORMATION m_tzi;
    CString m_strDisplayString;
    DWORD m_dwIndex;
};

class CQKVCalendarTimeZones : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarTimeZones)

public:
    CQKVCalendarTimeZones();
    ~CQKVCalendarTimeZones() override;

    // Fills the list from the system's time-zone keys, sorted; FALSE only when no key can be opened.
    BOOL InitFromRegistry();
    // Fills the list from any key of the same layout (a zone per subkey); FALSE when it cannot be opened.
    BOOL InitFromRegistryKey(HKEY hKeyRoot, LPCTSTR pcszKeyPath, BOOL bSortByIndex);

    int GetCount() const;
    // The zone at nIndex without an added reference; NULL outside the list.
    CQKVCalendarTimeZone* GetAt(int nIndex) const;
    // The first zone with the record's standard name; NULL for NULL or none.
    CQKVCalendarTimeZone* Find(const TIME_ZONE_INFORMATION* pTzi) const;

    void RemoveAll();

protected:
    CQKVCalendarPtrCollectionT<CQKVCalendarTimeZone> m_arZones;
};

// Orders two zones: by "Index" (unsigned) when bByIndex, else by the offset and then the name parsed from
// their display texts. 1, 0 or -1.
int CompareTimeZones(const CQKVCalendarTimeZone* pTZI1, const CQKVCalendarTimeZone* pTZI2, BOOL bByIndex);

// Reads "(UTC+05:30) Chennai" as +330 minutes and "Chennai". A text without a sign gives offset 0.
void ParseTimeZoneDisplay(LPCTSTR pcszDisplay, int& rnOffsetMinutes, CString& rstrName);

// Registry readers: each is FALSE when the value is missing or not of an accepted type and size.
BOOL ReadRegString(HKEY hKey, LPCTSTR pcszValueName, CString& rstrValue);
BOOL ReadRegWideString(HKEY hKey, LPCWSTR pcszValueName, BSTR& rbstrValue);
BOOL ReadRegDWord(HKEY hKey, LPCTSTR pcszValueName, DWORD& rdwValue);
BOOL ReadRegTzi(HKEY hKey, LPCTSTR pcszValueName, QKV_REG_TZI_RECORD& rTzi);
