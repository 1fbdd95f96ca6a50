// Feeds damaged recurrence bytes (the appointment property that other programs write into a message
// store) to the reader: valid bytes of every kind of pattern, with deleted and changed occurrences,
// mutated at random, cut and grown, then read, applied to a master, expanded over a year and written
// again. It stops at the first crash, hang (an input taking over a second) or wrong answer (accepted bytes
// that, written again and read back, no longer give the same bytes) and writes that input to a file.
//
//   recurrence_blob_fuzz [SEED] [COUNT] [failure file]

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarMAPI_Recurrence.h"
#include "calendar/QKVCalendarMemoryDataProvider.h"
#include "calendar/QKVCalendarRecurrencePattern.h"

#include "../FuzzHarness.h"

typedef CQKVCalendarMAPI_Recurrence CRc;

namespace
{
std::vector<BYTE> Vec(const CByteArray& ar)
{
    return std::vector<BYTE>(ar.GetData(), ar.GetData() + ar.GetSize());
}

// Valid bytes of one kind of pattern, with a deleted and a changed occurrence.
std::vector<BYTE> Seed(CQKVCalendarMemoryDataProvider* pProvider, const QKV_CALENDAR_PATTERN_OPTIONS& options, int nEnd)
{
    CQKVCalendarEventPtr ptrMaster = pProvider->CreateNewEvent();
    ptrMaster->SetSubject(_T("Series"));
    ptrMaster->MakeEventAsRecurrence();
    CQKVCalendarRecurrencePattern* pPattern = ptrMaster->GetRecurrencePattern();
    pPattern->SetStartTime(COleDateTime(1899, 12, 30, 9, 0, 0));
    pPattern->SetDurationMinutes(90);
    pPattern->SetRecurrenceOptions(options);
    pPattern->SetPatternStartDate(COleDateTime(2012, 1, 1, 0, 0, 0));
    if (nEnd == 0)
        pPattern->SetPatternEndDate(COleDateTime(2016, 12, 31, 0, 0, 0));
    else if (nEnd == 1)
        pPattern->SetEndAfterOccurrences(20);
    else
        pPattern->SetNoEndDate();
    ptrMaster->UpdateStartEndFromPattern();

    CQKVCalendarDatesArray arDates;
    pPattern->GetOccurrencesDates(arDates, COleDateTime(2012, 1, 1, 0, 0, 0), COleDateTime(2016, 12, 31, 0, 0, 0));
    for (int i = 0; i < 2 && i < arDates.GetSize(); i++)
    {
        CQKVCalendarEventPtr ptrException = ptrMaster->CloneForOccurrence(arDates[i] + COleDateTimeSpan(0, 9, 0, 0),
                                                                          arDates[i] + COleDateTimeSpan(0, 10, 30, 0));
        ptrException->MakeAsRException();
        if (i == 0)
        {
            ptrException->SetRExceptionDeleted(TRUE);
        }
        else
        {
            ptrException->SetSubject(_T("changed"));
            ptrException->SetLocation(_T("elsewhere"));
            ptrException->SetReminder(TRUE);
            ptrException->SetAllDayEvent(TRUE);
        }
        pPattern->SetException(ptrException);
    }
    CRc::CQKVRcData rcData;
    CByteArray arBytes;
    CRc::PatternToRcData(rcData, pPattern, ptrMaster);
    CRc::WriteRecurrenceBlob(rcData, arBytes);
    return Vec(arBytes);
}
} // namespace

int main(int argc, char* argv[])
{
    unsigned nSeed = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 20090101u;
    long long nCount = argc > 2 ? strtoll(argv[2], NULL, 10) : 200000;
    const char* pszFailureFile = argc > 3 ? argv[3] : "recurrence_blob_fuzz_failure.bin";

    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrProvider(new CQKVCalendarMemoryDataProvider());
    ptrProvider->Open();
    const QKV_CALENDAR_PATTERN_OPTIONS kinds[] = {{1, 0, 2, 0}, {1, 1, 1, 0},      {2, 1, 0x22, 0}, {3, 2, 31, 0},
                                                  {4, 1, 5, 0x3E}, {5, 2, 29, 0}, {6, 1, 0x41, 6}};
    std::vector<std::vector<BYTE>> seeds;
    size_t nMaxInput = 0;
    for (const QKV_CALENDAR_PATTERN_OPTIONS& kind : kinds)
        for (int nEnd = 0; nEnd < 3; nEnd++)
        {
            seeds.push_back(Seed(ptrProvider, kind, nEnd));
            nMaxInput = std::max(nMaxInput, seeds.back().size());
        }
    // Mutations grow an input by at most one byte each.
    if (!CFuzzHarness::Start(nMaxInput + 64, pszFailureFile))
    {
        fprintf(stderr, "cannot set up the guarded input area\n");
        return 1;
    }

    std::mt19937 rng(nSeed);
    long long nRead = 0, nApplied = 0, nOccurrences = 0;
    ULONGLONG nLongest = 0, nBegin = ::GetTickCount64();
    const COleDateTime dtFrom(2012, 1, 1, 0, 0, 0), dtTo(2012, 12, 31, 0, 0, 0);
    for (long long n = 0; n < nCount; n++)
    {
        std::vector<BYTE> v = seeds[(size_t)n % seeds.size()];
        int nMutations = 1 + (int)(rng() % 8);
        for (int m = 0; m < nMutations; m++)
        {
            switch (rng() % 6)
            {
            case 0:
                v[rng() % v.size()] = (BYTE)rng();
                break;
            case 1:
                v[rng() % v.size()] = (rng() & 1) ? 0xFF : 0x00;
                break;
            case 2:
                v[rng() % v.size()] ^= (BYTE)(1u << (rng() % 8));
                break;
            case 3:
                v.resize(rng() % (v.size() + 1));
                break;
            case 4:
                v.insert(v.begin() + (rng() % (v.size() + 1)), (BYTE)rng());
                break;
            default:
                v.erase(v.begin() + (rng() % v.size()));
                break;
            }
            if (v.empty())
                v.push_back((BYTE)rng());
        }

        const BYTE* pInput = CFuzzHarness::Begin(n, v.data(), v.size());
        CRc::CQKVRcData rcData;
        if (CRc::ReadRecurrenceBlob(rcData, pInput, v.size()))
        {
            nRead++;
            // Accepted bytes, written and read back, write the same bytes again.
            CByteArray arAgain, arThird;
            if (CRc::WriteRecurrenceBlob(rcData, arAgain))
            {
                CRc::CQKVRcData rcAgain;
                if (!CRc::ReadRecurrenceBlob(rcAgain, arAgain) || !CRc::WriteRecurrenceBlob(rcAgain, arThird) ||
                    Vec(arAgain) != Vec(arThird))
                {
                    CFuzzHarness::Fail("accepted bytes that do not read back as written");
                    return 4;
                }
            }
            // And a master takes them over and lists a year of occurrences.
            CQKVCalendarEventPtr ptrMaster = ptrProvider->CreateNewEvent();
            ptrMaster->MakeEventAsRecurrence();
            CQKVCalendarRecurrencePatternPtr ptrPattern = ptrMaster->RetrieveRecurrencePattern();
            CRc::RcDataToPattern(ptrPattern, rcData);
            CRc::RcExceptionsToPattern(ptrMaster, ptrPattern, rcData);
            if (ptrMaster->UpdateRecurrence(ptrPattern))
            {
                CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
                ptrMaster->GetRecurrencePattern()->GetOccurrences(ptrEvents, dtFrom, dtTo, ptrMaster);
                nApplied++;
                nOccurrences += ptrEvents->GetCount();
            }
        }
        nLongest = std::max(nLongest, CFuzzHarness::End());
    }
    ptrProvider->Close();

    printf("recurrence_blob_fuzz seed %u: %lld inputs from %d valid ones, %lld read (all written again alike), "
           "%lld refused; %lld applied to a master, %lld occurrences in %d; no crash, no hang; longest input %llu ms "
           "(limit 1000), %.1f s in all\n",
           nSeed, nCount, (int)seeds.size(), nRead, nCount - nRead, nApplied, nOccurrences, dtFrom.GetYear(), nLongest,
           (::GetTickCount64() - nBegin) / 1000.0);
    return 0;
}
