// The time-zone list: display-text parsing and ordering, the registry readers against a small fixture
// of zone keys (well-formed and malformed), and the system's own list with conversions through it.
#include "calendar/model/QKVCalendarTimeZone.h"
#include "calendar/model/QKVCalendarUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Turns a CString into a std::wstring so that the checks compare and print the text itself. The
// LPCTSTR cast only fits a build where TCHAR is wchar_t.
std::wstring W(const CString& str)
{
    return std::wstring((LPCTSTR)str);
}

// Offsets are minutes east of UTC, so "(GMT-05:00)" gives -(5 * 60) = -300. This is the opposite
// sign to the Bias of a time-zone record, where the same zone has 300.
TEST(TimeZoneDisplay, ParsesOffsetAndName)
{
    struct { const wchar_t* pszDisplay; int nOffset; const wchar_t* pszName; } cases[] = {
        {L"(GMT-05:00) Eastern Time (US & Canada)", -300, L"Eastern Time (US & Canada)"},
        {L"(GMT+05:30) Chennai", 330, L"Chennai"},
        {L"(UTC+05:45) Kathmandu", 345, L"Kathmandu"},
        {L"(UTC-03:30) Newfoundland", -210, L"Newfoundland"},
        {L"(UTC+00:00)   Dublin, Lisbon", 0, L"Dublin, Lisbon"},
        {L"(GMT) Casablanca", 0, L""},   // no sign: no offset and no name
        {L"(UTC) Coordinated Universal Time", 0, L""},
        {L"Eastern", 0, L""},
        {L"", 0, L""},
    };
    for (const auto& c : cases)
    {
        // Both outputs start with junk, so the rows that expect 0 and an empty name also prove
        // that the parser overwrites them when it finds no offset.
        int nOffset = 12345;
        CString strName = _T("old");
        ParseTimeZoneDisplay(c.pszDisplay, nOffset, strName);
        EXPECT_EQ(nOffset, c.nOffset) << c.pszDisplay;
        EXPECT_EQ(W(strName), c.pszName) << c.pszDisplay;
    }
}

TEST(TimeZoneDisplay, ComparesByOffsetThenNameOrByIndex)
{
    // The local struct derives from the zone class to set the two members directly; its record
    // plays no part in these comparisons.
    auto Zone = [](LPCTSTR pszDisplay, DWORD dwIndex) {
        // Built through a list fixture would need the registry; the comparison needs display and index.
        struct CZone : CQKVCalendarTimeZone
        {
            CZone(LPCTSTR psz, DWORD dw) { m_strDisplayString = psz; m_dwIndex = dw; }
        };
        return CQKVSmartPtrInternalT<CQKVCalendarTimeZone>(new CZone(pszDisplay, dwIndex));
    };
    auto east = Zone(_T("(UTC-05:00) Eastern Time"), 35);
    auto central = Zone(_T("(UTC-06:00) Central Time"), 20);
    auto casablanca = Zone(_T("(UTC) Casablanca"), 0xFFFFFFF0);   // index compared unsigned
    auto dublin = Zone(_T("(UTC+00:00) Dublin"), 85);
    auto london = Zone(_T("(UTC+00:00) London"), 85);

    EXPECT_EQ(CompareTimeZones(east, central, FALSE), 1);
    EXPECT_EQ(CompareTimeZones(central, east, FALSE), -1);
    // Both offsets are 0, so the names decide. By the parser's rules a display without a sign has
    // an empty name, which comes before "Dublin".
    EXPECT_EQ(CompareTimeZones(casablanca, dublin, FALSE), -1);
    EXPECT_EQ(CompareTimeZones(dublin, london, FALSE), -1);
    EXPECT_EQ(CompareTimeZones(london, london, FALSE), 0);

    EXPECT_EQ(CompareTimeZones(east, central, TRUE), 1);
    // Read as a signed number, 0xFFFFFFF0 would be -16 and come before 35; the expected 1 holds
    // only for an unsigned comparison.
    EXPECT_EQ(CompareTimeZones(casablanca, east, TRUE), 1);
    // Both indexes are 85, and the result is 0 although the names differ: ordering by index does
    // not fall back to the name.
    EXPECT_EQ(CompareTimeZones(dublin, london, TRUE), 0);
}

// ---------------------------------------------------------------------------------------------------
// A fixture of zone keys under the current user's hive.

const TCHAR kFixtureRoot[] = _T("Software\\DunmarrowTests\\CalendarTimeZones");

// Builds the raw bytes of a "TZI" value: three LONGs and two SYSTEMTIMEs, 3 * 4 + 2 * 16 = 44
// bytes. The standard date comes before the daylight date; both have the same type, so swapping
// them would still compile.
std::vector<BYTE> Tzi(LONG nBias, LONG nStandardBias, LONG nDaylightBias, SYSTEMTIME stStandard, SYSTEMTIME stDaylight)
{
    QKV_REG_TZI_RECORD rec = {nBias, nStandardBias, nDaylightBias, stStandard, stDaylight};
    const BYTE* p = reinterpret_cast<const BYTE*>(&rec);
    return std::vector<BYTE>(p, p + sizeof(rec));
}

// Works on real registry keys. The fixture root is deleted before and after each test, so zones
// from one test, or from a run that was cut short, do not show up in the next list.
class TimeZoneRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::RegDeleteTree(HKEY_CURRENT_USER, kFixtureRoot);
        // With the year left 0 the dates are yearly rules: month 11, weekday 0, day 1, hour 2 is
        // the first Sunday of November at 2:00, and day 2 in March is the second Sunday.
        m_tziEastern = Tzi(300, 0, -60, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0});
        // Bias is UTC minus local time in minutes, so -330 is UTC+05:30. The zeroed dates mean
        // that the zone has no daylight time.
        m_tziPlain = Tzi(-330, 0, 0, {}, {});
    }
    void TearDown() override
    {
        ::RegDeleteTree(HKEY_CURRENT_USER, kFixtureRoot);
        ::RegDeleteKey(HKEY_CURRENT_USER, _T("Software\\DunmarrowTests"));   // only when nothing else is left
    }

    // Returns an open handle that the caller must close. A failure is recorded with EXPECT because
    // a fatal ASSERT cannot be used in a function that returns a value.
    HKEY CreateZone(LPCTSTR pszSubKey)
    {
        CString strPath = CString(kFixtureRoot) + _T("\\") + pszSubKey;
        HKEY hKey = NULL;
        EXPECT_EQ(::RegCreateKeyEx(HKEY_CURRENT_USER, strPath, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &hKey, NULL),
                  ERROR_SUCCESS);
        return hKey;
    }

    // The registry takes the size in bytes, terminator included: "Plain text" has 10 characters
    // and is stored as (10 + 1) * 2 = 22 bytes.
    static void SetText(HKEY hKey, LPCTSTR pszName, LPCTSTR pszValue, DWORD dwType = REG_SZ)
    {
        ::RegSetValueEx(hKey, pszName, 0, dwType, reinterpret_cast<const BYTE*>(pszValue),
                        (DWORD)((wcslen(pszValue) + 1) * sizeof(TCHAR)));
    }
    // Stores the bytes unchecked under whatever type is given, which lets tests write values whose
    // type or size does not suit the reader.
    static void SetBytes(HKEY hKey, LPCTSTR pszName, const std::vector<BYTE>& bytes, DWORD dwType = REG_BINARY)
    {
        ::RegSetValueEx(hKey, pszName, 0, dwType, bytes.data(), (DWORD)bytes.size());
    }

    // A complete zone; the caller may spoil one value afterwards.
    HKEY AddZone(LPCTSTR pszSubKey, LPCTSTR pszDisplay, LPCTSTR pszStd, const std::vector<BYTE>& tzi)
    {
        HKEY hKey = CreateZone(pszSubKey);
        SetText(hKey, _T("Display"), pszDisplay);
        SetText(hKey, _T("Std"), pszStd);
        // The daylight name is made from the standard one, so "Eastern Standard Time" gets
        // "Eastern Standard Time Daylight", which the list test expects back.
        SetText(hKey, _T("Dlt"), CString(pszStd) + _T(" Daylight"));
        SetBytes(hKey, _T("TZI"), tzi);
        return hKey;
    }

    std::vector<BYTE> m_tziEastern, m_tziPlain;
};

// One key holds values of several types and sizes, and each reader is tried on ones it must accept
// and ones it must refuse.
TEST_F(TimeZoneRegistry, ReadersCheckTypeAndSize)
{
    HKEY hKey = CreateZone(_T("Readers"));
    SetText(hKey, _T("Sz"), _T("Plain text"));
    SetText(hKey, _T("Expand"), _T("%Expanded%"), REG_EXPAND_SZ);
    SetBytes(hKey, _T("Number"), {1, 0, 0, 0}, REG_DWORD);
    SetBytes(hKey, _T("BigEndian"), {0, 0, 0, 5}, REG_DWORD_BIG_ENDIAN);
    SetBytes(hKey, _T("Binary16"), std::vector<BYTE>(16, 0x11), REG_BINARY);
    SetBytes(hKey, _T("Binary17"), std::vector<BYTE>(17, 0x11), REG_BINARY);
    SetBytes(hKey, _T("Tzi"), m_tziEastern);

    CString str;
    EXPECT_TRUE(ReadRegString(hKey, _T("Sz"), str));
    EXPECT_EQ(W(str), L"Plain text");
    EXPECT_TRUE(ReadRegString(hKey, _T("Expand"), str));
    EXPECT_EQ(W(str), L"%Expanded%");   // read as stored, not expanded
    EXPECT_FALSE(ReadRegString(hKey, _T("Number"), str));
    EXPECT_FALSE(ReadRegString(hKey, _T("Missing"), str));

    // The reader frees the text passed in and puts a new one in its place, so the variable must
    // hold a real BSTR or NULL, not a literal.
    BSTR bstr = ::SysAllocString(L"previous");
    EXPECT_TRUE(ReadRegWideString(hKey, L"Sz", bstr));
    EXPECT_STREQ(bstr, L"Plain text");
    EXPECT_FALSE(ReadRegWideString(hKey, L"Missing", bstr));
    EXPECT_EQ(bstr, nullptr);   // the previous text is freed even when the read fails
    ::SysFreeString(bstr);

    DWORD dw = 0;
    EXPECT_TRUE(ReadRegDWord(hKey, _T("Number"), dw));
    EXPECT_EQ(dw, 1u);
    EXPECT_TRUE(ReadRegDWord(hKey, _T("BigEndian"), dw));
    // The bytes are 0, 0, 0, 5. Read in little-endian order the last one is the highest, giving 5
    // * 2^24 instead of 5.
    EXPECT_EQ(dw, 0x05000000u);   // the bytes as stored, no swapping
    // A binary value of 16 bytes is still accepted and its first four bytes become the number; one
    // byte more and the read is refused.
    EXPECT_TRUE(ReadRegDWord(hKey, _T("Binary16"), dw));
    EXPECT_EQ(dw, 0x11111111u);
    EXPECT_FALSE(ReadRegDWord(hKey, _T("Binary17"), dw));
    EXPECT_FALSE(ReadRegDWord(hKey, _T("Sz"), dw));

    QKV_REG_TZI_RECORD tzi;
    EXPECT_TRUE(ReadRegTzi(hKey, _T("Tzi"), tzi));
    EXPECT_EQ(tzi.Bias, 300);
    EXPECT_EQ(tzi.DaylightBias, -60);
    EXPECT_EQ(tzi.StandardDate.wMonth, 11);
    EXPECT_EQ(tzi.DaylightDate.wDay, 2);
    EXPECT_FALSE(ReadRegTzi(hKey, _T("Binary17"), tzi));
    // The successful read above left 300 here, so 0 shows that a failed read clears the record and
    // does not keep the old contents.
    EXPECT_EQ(tzi.Bias, 0);   // zeroed first
    ::RegCloseKey(hKey);
}

// Six usable zones and five spoilt ones share the root. The spoilt ones must vanish without making
// the whole fill fail.
TEST_F(TimeZoneRegistry, FillsSortsAndDropsIncompleteZones)
{
    ::RegCloseKey(AddZone(_T("Eastern"), _T("(UTC-05:00) Eastern Time (US & Canada)"), _T("Eastern Standard Time"),
                          m_tziEastern));
    ::RegCloseKey(AddZone(_T("India"), _T("(UTC+05:30) Chennai, Kolkata"), _T("India Standard Time"), m_tziPlain));
    ::RegCloseKey(AddZone(_T("Morocco"), _T("(UTC) Casablanca"), _T("Morocco Standard Time"), m_tziPlain));
    ::RegCloseKey(AddZone(_T("GMT"), _T("(UTC+00:00) Dublin, London"), _T("GMT Standard Time"), m_tziPlain));
    HKEY hKey = AddZone(_T("Zurich"), _T("(UTC+01:00) Z\u00FCrich"), _T("W. Europe Standard Time"), m_tziPlain);
    // Stores the same text again as REG_EXPAND_SZ, so the list must accept a display string of
    // either text type.
    SetText(hKey, _T("Display"), _T("(UTC+01:00) Z\u00FCrich"), REG_EXPAND_SZ);
    ::RegCloseKey(hKey);
    // The name is longer than StandardName can hold, which is 32 wide characters with the
    // terminator.
    hKey = AddZone(_T("LongName"), _T("(UTC-03:00) Long"), _T("A standard name of forty characters, ok"), m_tziPlain);
    ::RegCloseKey(hKey);

    // Spoilt zones: each lacks one usable value.
    struct { LPCTSTR pszKey; std::vector<BYTE> tzi; DWORD dwType; } badTzi[] = {
        {_T("Short"), std::vector<BYTE>(43, 0), REG_BINARY},
        {_T("Long"), std::vector<BYTE>(45, 0), REG_BINARY},
        {_T("Dword"), {1, 0, 0, 0}, REG_DWORD},
    };
    // Each zone is written complete first and then only its "TZI" is replaced, so nothing else can
    // be the reason it is dropped. 43 and 45 bytes lie one either side of the 44 required.
    for (const auto& b : badTzi)
    {
        hKey = AddZone(b.pszKey, _T("(UTC+02:00) Bad"), _T("Bad"), m_tziPlain);
        SetBytes(hKey, _T("TZI"), b.tzi, b.dwType);
        ::RegCloseKey(hKey);
    }
    hKey = AddZone(_T("NoDlt"), _T("(UTC+03:00) No daylight name"), _T("NoDlt"), m_tziPlain);
    ::RegDeleteValue(hKey, _T("Dlt"));
    ::RegCloseKey(hKey);
    hKey = AddZone(_T("NumberDisplay"), _T("(UTC+04:00) x"), _T("NumberDisplay"), m_tziPlain);
    SetBytes(hKey, _T("Display"), {1, 0, 0, 0}, REG_DWORD);
    ::RegCloseKey(hKey);

    CQKVCalendarTimeZones zones;
    ASSERT_TRUE(zones.InitFromRegistryKey(HKEY_CURRENT_USER, kFixtureRoot, FALSE));
    std::vector<std::wstring> displays;
    for (int i = 0; i < zones.GetCount(); i++)
        displays.push_back(W(zones.GetAt(i)->GetDisplayString()));
    // Offsets run -300, -180, 0, 0, 60, 330. All zones but Eastern share a Bias of -330, so this
    // order can only come from the display strings.
    std::vector<std::wstring> expected = {
        L"(UTC-05:00) Eastern Time (US & Canada)", L"(UTC-03:00) Long", L"(UTC) Casablanca",
        L"(UTC+00:00) Dublin, London", L"(UTC+01:00) Z\u00FCrich", L"(UTC+05:30) Chennai, Kolkata",
    };
    // Comparing the whole vector checks the order, the count and the absence of the spoilt zones
    // at once.
    EXPECT_EQ(displays, expected);

    CQKVCalendarTimeZone* pEastern = zones.GetAt(0);
    ASSERT_NE(pEastern, nullptr);
    const TIME_ZONE_INFORMATION& tzi = pEastern->GetTimeZoneInfo();
    EXPECT_EQ(tzi.Bias, 300);
    EXPECT_EQ(tzi.DaylightBias, -60);
    EXPECT_STREQ(tzi.StandardName, L"Eastern Standard Time");
    EXPECT_STREQ(tzi.DaylightName, L"Eastern Standard Time Daylight");
    EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
    // A missing "Index" reads as 0 and the zone stays in the list, whereas a missing "Dlt" drops
    // it.
    EXPECT_EQ(pEastern->GetIndex(), 0u);   // no "Index" value

    // A standard name of 32 or more characters keeps 31 of them.
    EXPECT_EQ(std::wstring(zones.GetAt(1)->GetTimeZoneInfo().StandardName), L"A standard name of forty charac");

    EXPECT_EQ(zones.GetAt(-1), nullptr);
    EXPECT_EQ(zones.GetAt(zones.GetCount()), nullptr);

    // The sort's exchanges keep exactly one list reference per zone: with one of ours added, each zone
    // outlives the list and goes with our release.
    {
        CQKVCalendarTimeZones sorted;
        ASSERT_TRUE(sorted.InitFromRegistryKey(HKEY_CURRENT_USER, kFixtureRoot, FALSE));
        std::vector<CQKVCalendarTimeZone*> held;
        for (int i = 0; i < sorted.GetCount(); i++)
        {
            held.push_back(sorted.GetAt(i));
            // The list's reference plus ours makes 2. RemoveAll takes it to 1 and our release to
            // 0. Ours must be added before RemoveAll, or the zones would be gone by then.
            held.back()->InternalAddRef();
        }
        sorted.RemoveAll();
        for (CQKVCalendarTimeZone* pZone : held)
            EXPECT_EQ(pZone->InternalRelease(), 0u);
    }

    // Refilling starts from an empty list; an unreadable key leaves it empty.
    ASSERT_TRUE(zones.InitFromRegistryKey(HKEY_CURRENT_USER, kFixtureRoot, FALSE));
    // Six again, not twelve: the second fill replaces the first.
    EXPECT_EQ(zones.GetCount(), 6);
    EXPECT_FALSE(zones.InitFromRegistryKey(HKEY_CURRENT_USER, _T("Software\\DunmarrowTests\\NoSuchKey"), FALSE));
    EXPECT_EQ(zones.GetCount(), 0);
}

// The keys A, B, C carry the indexes 235, 4 and 105, so the order in which they were created is
// not the order expected.
TEST_F(TimeZoneRegistry, SortsByIndexWhenAsked)
{
    struct { LPCTSTR pszKey; LPCTSTR pszDisplay; DWORD dwIndex; } entries[] = {
        {_T("A"), _T("(UTC+09:00) Tokyo"), 235},
        {_T("B"), _T("(UTC-08:00) Pacific"), 4},
        {_T("C"), _T("(UTC+01:00) Paris"), 105},
    };
    for (const auto& e : entries)
    {
        HKEY hKey = AddZone(e.pszKey, e.pszDisplay, e.pszKey, m_tziPlain);
        // Writes the index as a little-endian DWORD from its two low bytes, which is enough up to
        // 65535; 105 becomes 105, 0, 0, 0.
        SetBytes(hKey, _T("Index"), {BYTE(e.dwIndex), BYTE(e.dwIndex >> 8), 0, 0}, REG_DWORD);
        ::RegCloseKey(hKey);
    }
    CQKVCalendarTimeZones zones;
    ASSERT_TRUE(zones.InitFromRegistryKey(HKEY_CURRENT_USER, kFixtureRoot, TRUE));
    ASSERT_EQ(zones.GetCount(), 3);
    EXPECT_EQ(zones.GetAt(0)->GetIndex(), 4u);
    EXPECT_EQ(zones.GetAt(1)->GetIndex(), 105u);
    EXPECT_EQ(zones.GetAt(2)->GetIndex(), 235u);
}

// ---------------------------------------------------------------------------------------------------
// The system's list

TEST(TimeZoneSystem, ListIsSortedAndSearchableByStandardName)
{
    // Reads the zones installed on the machine running the test, so the count is only checked
    // against a loose lower limit.
    CQKVCalendarTimeZones zones;
    ASSERT_TRUE(zones.InitFromRegistry());
    ASSERT_GT(zones.GetCount(), 50);

    // Starts at the lowest int so that the first zone passes whatever its offset.
    int nPrevOffset = INT_MIN;
    for (int i = 0; i < zones.GetCount(); i++)
    {
        int nOffset = 0;
        CString strName;
        ParseTimeZoneDisplay(zones.GetAt(i)->GetDisplayString(), nOffset, strName);
        EXPECT_GE(nOffset, nPrevOffset) << W(zones.GetAt(i)->GetDisplayString());
        nPrevOffset = nOffset;
        if (i > 0)
        {
            // The offset check above lets zones with equal offsets stand in any order; comparing
            // neighbours also checks their names.
            EXPECT_LE(CompareTimeZones(zones.GetAt(i - 1), zones.GetAt(i), FALSE), 0);
        }
    }

    TIME_ZONE_INFORMATION tzi = {};
    // Only the name is filled in, and in another letter case. The record's Bias is 0 while the
    // zone found has 300, so the match rests on the standard name alone, ignoring case.
    wcscpy(tzi.StandardName, L"eastern STANDARD time");
    CQKVCalendarTimeZone* pEastern = zones.Find(&tzi);
    ASSERT_NE(pEastern, nullptr);
    EXPECT_EQ(pEastern->GetTimeZoneInfo().Bias, 300);
    EXPECT_TRUE(pEastern->IsEqual(&tzi));
    EXPECT_FALSE(pEastern->IsEqual(NULL));
    EXPECT_EQ(zones.Find(NULL), nullptr);
    wcscpy(tzi.StandardName, L"No Such Standard Time");
    EXPECT_EQ(zones.Find(&tzi), nullptr);

    // The zone's record converts as the system does, and the rule-based conversion agrees for every zone
    // of the list away from its transition days.
    SYSTEMTIME stSummer = {2009, 7, 0, 1, 12, 0, 0, 0}, stLocal = {};
    ASSERT_TRUE(CQKVCalendarUtils::SystemTimeToTzLocalTime(*pEastern, &stSummer, &stLocal));
    // In July the daylight bias applies: 300 - 60 = 240 minutes behind UTC, so 12:00 becomes 8:00.
    EXPECT_EQ(stLocal.wHour, 8);

    for (int i = 0; i < zones.GetCount(); i++)
    {
        const TIME_ZONE_INFORMATION& zone = zones.GetAt(i)->GetTimeZoneInfo();
        // One date in January and one in July, so that zones with daylight time are tried on both
        // sides of their changes, in either hemisphere.
        for (SYSTEMTIME stUtc : {SYSTEMTIME{2009, 1, 0, 15, 12, 0, 0, 0}, SYSTEMTIME{2009, 7, 0, 15, 12, 0, 0, 0}})
        {
            SYSTEMTIME stSystem = {}, stRules = {};
            ASSERT_TRUE(CQKVCalendarUtils::SystemTimeToTzLocalTime(&zone, &stUtc, &stSystem));
            ASSERT_TRUE(CQKVCalendarUtils::SystemTimeToTzLocalTimeByRules(&zone, &stUtc, &stRules));
            // Counting minutes from the day number catches a wrong date as well as a wrong hour:
            // at UTC+13, noon on the 15th is 01:00 on the 16th, 16 * 1440 + 60 = 23100. From the
            // 15th no offset reaches another month, so the month is left out.
            EXPECT_EQ(stRules.wDay * 24 * 60 + stRules.wHour * 60 + stRules.wMinute,
                      stSystem.wDay * 24 * 60 + stSystem.wHour * 60 + stSystem.wMinute)
                << W(zones.GetAt(i)->GetDisplayString()) << " month " << stUtc.wMonth;
        }
    }
}

// A zone built from a record takes over its fields but has no display string and index 0, as those
// do not come from the record.
TEST(TimeZoneZone, ConstructsFromARecordOrEmpty)
{
    TIME_ZONE_INFORMATION tzi = {};
    tzi.Bias = -60;
    wcscpy(tzi.StandardName, L"W. Europe Standard Time");
    CQKVSmartPtrInternalT<CQKVCalendarTimeZone> zone(new CQKVCalendarTimeZone(&tzi));
    EXPECT_EQ(zone->GetTimeZoneInfo().Bias, -60);
    EXPECT_STREQ(zone->GetTimeZoneInfo().StandardName, L"W. Europe Standard Time");
    EXPECT_TRUE(zone->GetDisplayString().IsEmpty());
    EXPECT_EQ(zone->GetIndex(), 0u);
    EXPECT_TRUE(zone->IsKindOf(RUNTIME_CLASS(CQKVCalendarTimeZone)));
    EXPECT_STREQ(zone->GetRuntimeClass()->m_lpszClassName, "CQKVCalendarTimeZone");

    // A NULL record is allowed and gives a zeroed one.
    CQKVSmartPtrInternalT<CQKVCalendarTimeZone> empty(new CQKVCalendarTimeZone(NULL));
    EXPECT_EQ(empty->GetTimeZoneInfo().Bias, 0);
    EXPECT_EQ(empty->GetTimeZoneInfo().StandardName[0], 0);
    // An empty name equals only an empty name.
    EXPECT_FALSE(empty->IsEqual(&tzi));
    // Asked from the named zone's side too, so an empty name does not act as a wildcard in either
    // direction.
    EXPECT_FALSE(zone->IsEqual(&empty->GetTimeZoneInfo()));
}
} // namespace
