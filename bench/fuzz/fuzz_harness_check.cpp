// Checks the fuzzing loop's own judgement of time, with two readers that read nothing:
//
//   paused   waits 1.3 s at every read, as a reader does on a machine loaded far past its cores: each
//            run is over the second on the clock, but the reader's thread hardly runs (a stall)
//   busy     works 1.3 s of its thread's own time at every read: a slow reader (slow)
//
// The seed itself reads at once. The tests run one input of each and read the counts the run prints.
#include "FuzzHarness.h"

namespace
{
const CFuzzBytes s_seed{'s', 'e', 'e', 'd'};

void OneSeed(std::vector<CFuzzBytes>& rSeeds)
{
    rSeeds.push_back(s_seed);
}

ULONGLONG ThreadRunMilliseconds()
{
    FILETIME ftCreation, ftExit, ftKernel, ftUser;
    GetThreadTimes(GetCurrentThread(), &ftCreation, &ftExit, &ftKernel, &ftUser);
    return ((((ULONGLONG)ftKernel.dwHighDateTime << 32) | ftKernel.dwLowDateTime) +
            (((ULONGLONG)ftUser.dwHighDateTime << 32) | ftUser.dwLowDateTime)) / 10000;
}

FuzzLoad LoadPaused(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    // The seed reads at once: the loop checks it before the inputs.
    if (input != s_seed)
        Sleep(1300);
    rSaved = input;
    return fuzzOpened;
}

FuzzLoad LoadBusy(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    // Bounded on the clock too, so that a system without thread times cannot make this spin for ever.
    const ULONGLONG nStart = ThreadRunMilliseconds();
    const DWORD dwStart = GetTickCount();
    volatile size_t nSum = 0;
    while (input != s_seed && ThreadRunMilliseconds() - nStart < 1300 && GetTickCount() - dwStart < 20000)
        for (size_t i = 0; i < 100000; i++)
            nSum = nSum + input.size() + i;
    rSaved = input;
    return fuzzOpened;
}
} // namespace

static const CFuzzTarget s_targets[] = {
    {"paused", OneSeed, LoadPaused, NULL},
    {"busy", OneSeed, LoadBusy, NULL},
};

int wmain(int argc, wchar_t** argv)
{
    return FuzzMain(argc, argv, s_targets, _countof(s_targets));
}
