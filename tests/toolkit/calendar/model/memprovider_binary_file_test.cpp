// The memory provider's binary calendar file read with what no writer writes: the length of one of its
// texts damaged makes the reader take the bytes of one place for those of another, and such a file is
// refused whole, left as it is, instead of opening with a series gone, an occurrence made a plain event
// or properties scrambled. A custom property's name holding a null character is one of those things.
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarSchedule.h"
#include "calendar_series.h"
#include "common/QKVPropExchangeArchive.h"
#include "test_files.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CProviderPtr;

COleDateTime DT(int y, int m, int d, int h = 0, int mi = 0)
{
    return COleDateTime(y, m, d, h, mi, 0);
}

class BinaryCalendarFileChecks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        TCHAR szTemp[MAX_PATH] = {0};
        GetTempPath(MAX_PATH, szTemp);
        m_strFile.Format(_T("%scalendar_lengths_%lu.qkv_cal"), szTemp, GetCurrentProcessId());
        QKVCalendarResetTempID((DWORD)-1);
    }
    void TearDown() override
    {
        DeleteFile(m_strFile);
        DeleteFile(m_strFile + _T(".bak"));
        CoUninitialize();
    }

    CProviderPtr NewProvider()
    {
        CProviderPtr ptr(new CQKVCalendarMemoryDataProvider());
        ptr->SetConnectionString(_T("Provider=Memory;Data Source='") + m_strFile + _T("';"));
        return ptr;
    }

    // The first occurrence of a series on a day.
    static CQKVCalendarEventPtr Occurrence(CQKVCalendarData* pProvider, COleDateTime dtDay, DWORD dwPatternID)
    {
        CQKVCalendarEventsPtr ptrDay = pProvider->RetrieveDayEvents(dtDay);
        for (int i = 0; ptrDay && i < ptrDay->GetCount(); i++)
        {
            CQKVCalendarEvent* p = ptrDay->GetAt(i);
            if (p->GetRecurrenceState() == qkvCalendarRecurrenceOccurrence && p->GetRecurrencePatternID() == dwPatternID)
                return CQKVCalendarEventPtr(p, TRUE);
        }
        return CQKVCalendarEventPtr();
    }

    // A calendar of several events with custom properties and two daily series, each with a changed
    // occurrence (with properties of its own) and a deleted one; its bytes as saved.
    std::string SavedCalendar()
    {
        CProviderPtr ptrSaved = NewProvider();
        EXPECT_TRUE(ptrSaved->Create());
        const LPCTSTR apszSubjects[] = {_T("standup"), _T("lunch"), _T("review")};
        for (int i = 0; i < 3; i++)
        {
            CQKVCalendarEventPtr ptrEvent = ptrSaved->CreateNewEvent();
            ptrEvent->SetStartTime(DT(2024, 3, 4 + i, 9));
            ptrEvent->SetEndTime(DT(2024, 3, 4 + i, 10));
            ptrEvent->SetSubject(apszSubjects[i]);
            ptrEvent->SetLocation(i == 1 ? _T("canteen") : _T(""));
            ptrEvent->GetCustomProperties()->SetProperty(_T("weight"), COleVariant((long)(10 + i)));
            if (i != 1)
                ptrEvent->GetCustomProperties()->SetProperty(_T("colour"), COleVariant(_T("green")));
            EXPECT_TRUE(ptrSaved->AddEvent(ptrEvent));
        }
        for (int k = 0; k < 2; k++)
        {
            CQKVCalendarEventPtr ptrMaster = ptrSaved->CreateNewEvent();
            ptrMaster->SetSubject(k == 0 ? _T("daily") : _T("training"));
            EXPECT_TRUE(dm_test::MakeDailySeries(ptrMaster, DT(2024, 3, 4), 11 + 2 * k, 60, 6));
            ptrMaster->GetRecurrencePattern()->GetCustomProperties()->SetProperty(_T("series"), COleVariant((long)k));
            EXPECT_TRUE(ptrSaved->AddEvent(ptrMaster));
            const DWORD dwPatternID = ptrMaster->GetRecurrencePatternID();

            CQKVCalendarEventPtr ptrChanged = Occurrence(ptrSaved, DT(2024, 3, 5 + k), dwPatternID);
            EXPECT_TRUE(ptrChanged && ptrChanged->MakeAsRException());
            ptrChanged->SetSubject(_T("moved"));
            ptrChanged->SetStartTime(DT(2024, 3, 5 + k, 15));
            ptrChanged->SetEndTime(DT(2024, 3, 5 + k, 16));
            ptrChanged->GetCustomProperties()->SetProperty(_T("weight"), COleVariant(7L));
            EXPECT_TRUE(ptrSaved->ChangeEvent(ptrChanged));
            CQKVCalendarEventPtr ptrGone = Occurrence(ptrSaved, DT(2024, 3, 7 + k), dwPatternID);
            EXPECT_TRUE(ptrGone && ptrSaved->DeleteEvent(ptrGone));
        }
        EXPECT_TRUE(ptrSaved->GetSchedules()->AddNewSchedule(_T("Home")));
        EXPECT_TRUE(ptrSaved->Save());
        return dm_test::ReadFileBytes(m_strFile);
    }

    CString m_strFile;
};

// The place of the length byte of the nth (from 0) wide text pszText of a saved calendar, or npos.
size_t LengthPlace(const std::string& file, LPCWSTR pszText, int nOccurrence)
{
    const size_t nLength = wcslen(pszText);
    std::string stored = "\xFF\xFE\xFF";
    stored += (char)nLength;
    stored.append((const char*)pszText, nLength * sizeof(WCHAR));
    size_t nAt = file.find(stored);
    for (int i = 0; i < nOccurrence && nAt != std::string::npos; i++)
        nAt = file.find(stored, nAt + 1);
    return nAt == std::string::npos ? nAt : nAt + 3;
}
} // namespace

// Each length below made the file open with something else read in place of what was written (a
// series, an occurrence or a property lost or made up, texts taking in the bytes of other fields); the
// last ones are refused as they always were. Each is refused now, with the reason, and the file and
// the provider are left as they were.
TEST_F(BinaryCalendarFileChecks, ADamagedTextLengthIsRefusedInsteadOfMisread)
{
    const std::string good = SavedCalendar();
    struct CASE
    {
        LPCWSTR pszText;   // the text whose length is damaged, and which of the texts so stored
        int nOccurrence;
        std::vector<BYTE> lengths;
    };
    // The empty texts of the file, in order: the options' two scale labels, then for each event its
    // location, body and sound file (an exception's follow its master's pattern).
    const CASE cases[] = {
        {L"", 1, {59, 60}},
        {L"", 2, {3, 135, 247, 250}},
        {L"", 3, {247}},
        {L"", 4, {247}},
        {L"", 5, {3}},
        {L"", 8, {3}},
        {L"", 11, {3, 244, 247}},
        {L"", 12, {186, 244}},
        {L"", 13, {244}},
        {L"", 14, {3}},
        {L"", 17, {3}},
        {L"", 20, {3}},
        {L"", 24, {14}},
        {L"", 25, {3}},
        {L"series", 0, {8, 27}},
        {L"series", 1, {8, 27}},
        {L"*qkv*occrmd_count", 0, {19, 207}},
        {L"*qkv*occrmd_count", 1, {19, 204}},
        {L"weight", 0, {8, 10}},
        {L"weight", 1, {8, 10}},
        {L"weight", 2, {8}},
        {L"weight", 3, {7, 8, 10}},
        {L"weight", 4, {8}},
        {L"daily", 0, {129, 249}},
        {L"colour", 0, {13, 15}},
        {L"colour", 1, {13, 15, 27}},
        {L"canteen", 0, {10, 24}},
        {L"Home", 0, {5}},
        // Refused before too.
        {L"weight", 0, {0xEB}},
        {L"moved", 0, {0xFE, 0xFF, 0}},
    };
    for (const CASE& c : cases)
    {
        const size_t nAt = LengthPlace(good, c.pszText, c.nOccurrence);
        ASSERT_NE(std::string::npos, nAt) << c.pszText << " " << c.nOccurrence;
        for (BYTE byLength : c.lengths)
        {
            SCOPED_TRACE(testing::Message() << "\"" << c.pszText << "\" #" << c.nOccurrence << " length " << (int)byLength);
            std::string damaged = good;
            damaged[nAt] = (char)byLength;
            ASSERT_TRUE(dm_test::WriteFileBytes(m_strFile, damaged));
            CProviderPtr ptrRead = NewProvider();
            EXPECT_FALSE(ptrRead->Open());
            EXPECT_NE(-1, ptrRead->GetLastErrorText().Find(_T("damaged"))) << (LPCTSTR)ptrRead->GetLastErrorText();
            EXPECT_FALSE(ptrRead->IsOpen());
            EXPECT_EQ(0, ptrRead->GetStoredEventCount());
            EXPECT_FALSE(ptrRead->Save());
            EXPECT_EQ(damaged, dm_test::ReadFileBytes(m_strFile));
        }
    }
    // The file as saved opens whole.
    ASSERT_TRUE(dm_test::WriteFileBytes(m_strFile, good));
    CProviderPtr ptrRead = NewProvider();
    ASSERT_TRUE(ptrRead->Open()) << (LPCTSTR)ptrRead->GetLastErrorText();
    EXPECT_EQ(5, ptrRead->GetStoredEventCount());
    EXPECT_EQ(2, ptrRead->GetStoredPatternCount());
}

// A custom property may have an empty name (the programming interface, an XML file or a database row
// can give one): the binary file writes and reads it like any other, in the file and in the provider's
// archive form. A name holding a null character is no name a writer writes: such a file is refused as
// damage and left as it was.
TEST_F(BinaryCalendarFileChecks, ACustomPropertyWithAnEmptyNameIsWrittenAndRead)
{
    CProviderPtr ptrSaved = NewProvider();
    ASSERT_TRUE(ptrSaved->Create());
    CQKVCalendarEventPtr ptrEvent = ptrSaved->CreateNewEvent();
    ptrEvent->SetStartTime(DT(2024, 3, 4, 9));
    ptrEvent->SetEndTime(DT(2024, 3, 4, 10));
    ptrEvent->GetCustomProperties()->SetProperty(_T("weight"), COleVariant(3L));
    ptrEvent->GetCustomProperties()->SetProperty(_T(""), COleVariant(5L));
    ASSERT_TRUE(ptrSaved->AddEvent(ptrEvent));
    const DWORD dwID = ptrEvent->GetEventID();
    auto expectBothValues = [dwID](CQKVCalendarData* pRead) {
        CQKVCalendarEventPtr ptrRead = pRead->GetEvent(dwID);
        ASSERT_TRUE(ptrRead);
        COleVariant varEmpty, varWeight;
        EXPECT_TRUE(ptrRead->GetCustomProperties()->GetProperty(_T(""), varEmpty));
        EXPECT_TRUE(ptrRead->GetCustomProperties()->GetProperty(_T("weight"), varWeight));
        EXPECT_EQ(VT_I4, varEmpty.vt);
        EXPECT_EQ(5, varEmpty.lVal);
        EXPECT_EQ(3, varWeight.lVal);
    };

    ASSERT_TRUE(ptrSaved->Save()) << (LPCTSTR)ptrSaved->GetLastErrorText();
    const std::string saved = dm_test::ReadFileBytes(m_strFile);
    CProviderPtr ptrRead = NewProvider();
    ASSERT_TRUE(ptrRead->Open()) << (LPCTSTR)ptrRead->GetLastErrorText();
    EXPECT_EQ(1, ptrRead->GetStoredEventCount());
    expectBothValues(ptrRead);

    // The provider's archive form, written to a file of its own, opens as well.
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        ptrSaved->Serialize(ar);
        ar.Close();
    }
    std::string serialized((size_t)memory.GetLength(), '\0');
    memory.SeekToBegin();
    memory.Read(&serialized[0], (UINT)serialized.size());
    ASSERT_TRUE(dm_test::WriteFileBytes(m_strFile, serialized));
    CProviderPtr ptrSerialized = NewProvider();
    ASSERT_TRUE(ptrSerialized->Open()) << (LPCTSTR)ptrSerialized->GetLastErrorText();
    expectBothValues(ptrSerialized);

    // A name whose first character is null would be stored as no name at all.
    std::string nullLed = saved;
    const size_t nWeight = LengthPlace(nullLed, L"weight", 0);
    ASSERT_NE(std::string::npos, nWeight);
    nullLed[nWeight + 1] = 0;
    ASSERT_TRUE(dm_test::WriteFileBytes(m_strFile, nullLed));
    CProviderPtr ptrNullLed = NewProvider();
    EXPECT_FALSE(ptrNullLed->Open());
    EXPECT_NE(-1, ptrNullLed->GetLastErrorText().Find(_T("damaged: a custom property's name holds a null character")))
        << (LPCTSTR)ptrNullLed->GetLastErrorText();
    EXPECT_FALSE(ptrNullLed->Save());
    EXPECT_EQ(nullLed, dm_test::ReadFileBytes(m_strFile));
}
