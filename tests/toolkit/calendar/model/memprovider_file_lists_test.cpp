// The memory provider's XML calendar file and its list of events: a count in the file never hides the
// events that are there, and a list read through its count is bounded by what the file holds.
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
typedef CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> CProviderPtr;

class CalendarFileLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        TCHAR szTemp[MAX_PATH] = {0};
        GetTempPath(MAX_PATH, szTemp);
        m_strFile.Format(_T("%scalendar_lists_%lu.xml"), szTemp, GetCurrentProcessId());
        m_strConnection.Format(_T("Provider=XML;Data Source='%s';"), (LPCTSTR)m_strFile);
    }
    void TearDown() override
    {
        DeleteFile(m_strFile);
        DeleteFile(m_strFile + _T(".bak"));
        CoUninitialize();
    }

    // The text of a calendar file holding the events A, B and C.
    std::string SavedCalendar()
    {
        CProviderPtr ptrProvider(new CQKVCalendarMemoryDataProvider());
        ptrProvider->SetConnectionString(m_strConnection);
        EXPECT_TRUE(ptrProvider->Create());
        for (LPCTSTR pszSubject : {_T("A"), _T("B"), _T("C")})
        {
            CQKVCalendarEventPtr ptrEvent = ptrProvider->CreateNewEvent();
            ptrEvent->SetStartTime(COleDateTime(2024, 5, 6, 9, 0, 0));
            ptrEvent->SetEndTime(COleDateTime(2024, 5, 6, 10, 0, 0));
            ptrEvent->SetSubject(pszSubject);
            EXPECT_TRUE(ptrProvider->AddEvent(ptrEvent));
        }
        EXPECT_TRUE(ptrProvider->Save());
        return dm_test::ReadFileBytes(m_strFile);
    }

    // The calendar text with the list given these attributes and, when indexes are given, the event
    // elements of A, B and C renamed Event<index> with the index given for each ("": kept as they are).
    static std::string Edited(std::string strText, const std::string& strListAttributes,
                              const std::vector<std::string>& arIndexes = {})
    {
        size_t nAt = strText.find("<Events>");
        if (nAt == std::string::npos)
            return std::string();
        strText.replace(nAt, 8, "<Events" + strListAttributes + ">");
        for (size_t nEvents = 0; nEvents < arIndexes.size(); nEvents++)
        {
            nAt = strText.find("<Event ", nAt);
            const size_t nSubject = strText.find("Subject=\"", nAt);
            if (nAt == std::string::npos || nSubject == std::string::npos)
                return std::string();
            const std::string& strIndex = arIndexes[strText[nSubject + 9] - 'A'];
            strText.insert(nAt + 6, strIndex);
            nAt += 7 + strIndex.size();
        }
        return strText;
    }

    // Opens the text as the calendar file: the subjects of its events, sorted ("-" for none), or
    // "refused" (the provider then closed and empty).
    std::string Open(const std::string& strText, CString* pstrError = NULL)
    {
        EXPECT_TRUE(dm_test::WriteFileBytes(m_strFile, strText));
        CProviderPtr ptrProvider(new CQKVCalendarMemoryDataProvider());
        ptrProvider->SetConnectionString(m_strConnection);
        if (!ptrProvider->Open())
        {
            EXPECT_FALSE(ptrProvider->IsOpen());
            CQKVCalendarEventsPtr ptrLeft = ptrProvider->GetAllEvents();
            EXPECT_TRUE(!ptrLeft || ptrLeft->GetCount() == 0);
            if (pstrError)
                *pstrError = ptrProvider->GetLastErrorText();
            return "refused";
        }
        std::vector<std::string> subjects;
        CQKVCalendarEventsPtr ptrAll = ptrProvider->GetAllEvents();
        for (int i = 0; ptrAll && i < ptrAll->GetCount(); i++)
        {
            CStringA strSubject(ptrAll->GetAt(i)->GetSubject());
            subjects.push_back(strSubject.IsEmpty() ? "-" : strSubject.GetString());
        }
        std::sort(subjects.begin(), subjects.end());
        std::string strSubjects;
        for (const std::string& s : subjects)
            strSubjects += s;
        return strSubjects;
    }

    CString m_strFile;
    CString m_strConnection;
};

TEST_F(CalendarFileLists, ACountBesideRepeatedEventsNeverHidesThem)
{
    const std::string strSaved = SavedCalendar();
    ASSERT_EQ("ABC", Open(strSaved));
    for (const char* pszCount : {"0", "3", "100", "-1", "abc", "4294967295"})
    {
        SCOPED_TRACE(pszCount);
        EXPECT_EQ("ABC", Open(Edited(strSaved, std::string(" Count=\"") + pszCount + "\"")));
    }
}

TEST_F(CalendarFileLists, ANumberedListIsReadUpToWhatTheFileHolds)
{
    const std::string strSaved = SavedCalendar();
    const struct
    {
        const char* pszCount;
        std::vector<std::string> arIndexes;
        const char* pszExpected;   // the subjects, sorted; "-" for an event read with its defaults
    } cases[] = {
        {"3", {"0", "1", "2"}, "ABC"},
        // An item left out keeps the later ones; beyond the count nothing is read.
        {"3", {"0", "2", "3"}, "-AB"},
        {"1000", {"0", "2", "1"}, "ABC"},
        // A count far beyond the events there, in a file of a kilobyte: refused at once.
        {"2000000000", {"0", "1", "1999999999"}, "refused"},
        {"3853420873", {"0", "3806368599", "1"}, "refused"},
        // Two events repeated and one numbered: which of them make the list cannot be told.
        {"3", {"", "", "2"}, "refused"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszCount) + " " + c.arIndexes[0] + "," + c.arIndexes[1] + "," + c.arIndexes[2]);
        const std::string strText = Edited(strSaved, std::string(" Count=\"") + c.pszCount + "\"", c.arIndexes);
        ASSERT_FALSE(strText.empty());
        CString strError;
        EXPECT_EQ(c.pszExpected, Open(strText, &strError));
        if (std::string(c.pszExpected) == "refused")
        {
            EXPECT_NE(-1, strError.Find(_T("\"Event\""))) << CStringA(strError).GetString();
        }
    }
}
} // namespace
