// Feeds damaged recurrence bytes (the appointment property that other programs write into a message
// store) to the reader: valid bytes of every kind of pattern, with deleted and changed occurrences,
// mutated at random, cut and grown, then read, applied to a master, expanded over a year and written
// again. It checks that nothing crashes, that no single input takes long (a hang shows as the slowest
// input), and that what the reader accepts writes again and reads back the same.
//
//   recurrence_blob_fuzz [inputs] [--seed N]

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "calendar/QKVCalendarEvent.h"
#include "calendar/QKVCalendarEvents.h"
#include "calendar/QKVCalendarMAPI_Recurrence.h"
#include "calendar/QKVCalendarMemoryDataProvider.h"
#include "calendar/QKVCalendarRecurrencePattern.h"

typedef CQKVCalendarMAPI_Recurrence CRc;

namespace
{
double Now()
{
    static LARGE_INTEGER freq = {};
    if (!freq.QuadPart)
        QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)freq.QuadPart;
}

std::vector<BYTE> Vec(const CByteArray& ar)
{
    return std::vector<BYTE>(ar.GetData(), ar.GetData() + ar.GetSize());
}

void ToArray(const std::vector<BYTE>& v, CByteArray& ar)
{
    ar.SetSize((INT_PTR)v.size());
    if (!v.empty())
        memcpy(ar.GetData(), v.data(), v.size());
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
    int nInputs = 200000;
    unsigned nSeed = 20090101u;
    for (int i = 1; i < argc; i++)
    {
        if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            nSeed = (unsigned)strtoul(argv[++i], NULL, 10);
        else if (atoi(argv[i]) > 0)
            nInputs = atoi(argv[i]);
    }

    CQKVSmartPtrInternalT<CQKVCalendarMemoryDataProvider> ptrProvider(new CQKVCalendarMemoryDataProvider());
    ptrProvider->Open();

    const QKV_CALENDAR_PATTERN_OPTIONS kinds[] = {{1, 0, 2, 0}, {1, 1, 1, 0},      {2, 1, 0x22, 0}, {3, 2, 31, 0},
                                                  {4, 1, 5, 0x3E}, {5, 2, 29, 0}, {6, 1, 0x41, 6}};
    std::vector<std::vector<BYTE>> seeds;
    for (const QKV_CALENDAR_PATTERN_OPTIONS& kind : kinds)
        for (int nEnd = 0; nEnd < 3; nEnd++)
            seeds.push_back(Seed(ptrProvider, kind, nEnd));

    std::mt19937 rng(nSeed);
    long long nRead = 0, nRefused = 0, nMismatch = 0, nApplied = 0, nOccurrences = 0;
    double dSlowest = 0, dStart = Now();
    std::vector<BYTE> slowest;
    const COleDateTime dtFrom(2012, 1, 1, 0, 0, 0), dtTo(2012, 12, 31, 0, 0, 0);
    for (int n = 0; n < nInputs; n++)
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

        double dOne = Now();
        CByteArray arBytes;
        ToArray(v, arBytes);
        CRc::CQKVRcData rcData;
        if (CRc::ReadRecurrenceBlob(rcData, arBytes))
        {
            nRead++;
            // Accepted bytes write again and read back to the same record.
            CByteArray arAgain;
            if (CRc::WriteRecurrenceBlob(rcData, arAgain))
            {
                CRc::CQKVRcData rcAgain;
                CByteArray arThird;
                if (!CRc::ReadRecurrenceBlob(rcAgain, arAgain) || !CRc::WriteRecurrenceBlob(rcAgain, arThird) ||
                    Vec(arAgain) != Vec(arThird))
                {
                    if (nMismatch++ < 3)
                    {
                        printf("mismatch:\n");
                        for (BYTE b : Vec(arAgain)) printf(" %02X", b);
                        printf("\n");
                        for (BYTE b : Vec(arThird)) printf(" %02X", b);
                        printf("\n");
                    }
                }
            }
            CQKVCalendarEventPtr ptrMaster = ptrProvider->CreateNewEvent();
            ptrMaster->MakeEventAsRecurrence();
            if (CRc::ApplyRecurrenceBlob(ptrMaster, arBytes))
            {
                CQKVCalendarEventsPtr ptrEvents(new CQKVCalendarEvents());
                ptrMaster->GetRecurrencePattern()->GetOccurrences(ptrEvents, dtFrom, dtTo, ptrMaster);
                nApplied++;
                nOccurrences += ptrEvents->GetCount();
            }
        }
        else
        {
            nRefused++;
        }
        dOne = Now() - dOne;
        if (dOne > dSlowest)
        {
            dSlowest = dOne;
            slowest = v;
        }
    }
    double dTotal = Now() - dStart;
    ptrProvider->Close();

    printf("recurrence blob fuzz: %d inputs from %d seeds, seed %u\n", nInputs, (int)seeds.size(), nSeed);
    printf("  read %lld, refused %lld, written again differently %lld\n", nRead, nRefused, nMismatch);
    printf("  applied to a master %lld, giving %lld occurrences in %d\n", nApplied, nOccurrences, dtFrom.GetYear());
    printf("  %.1f s total, %.1f us per input, slowest input %.2f ms (%d bytes)\n", dTotal, dTotal * 1e6 / nInputs,
           dSlowest * 1000, (int)slowest.size());
    printf("  slowest input:");
    for (BYTE b : slowest)
        printf(" %02X", b);
    printf("\n");
    return nMismatch == 0 ? 0 : 1;
}
