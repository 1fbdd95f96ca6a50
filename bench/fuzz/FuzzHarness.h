// The fuzzing loop shared by the fuzz programs: each program lists its targets in a table, and the
// harness mutates the targets' seeds and feeds every input to the target's loader, in one process.
//
// A target is three things:
//   - a seed maker: valid inputs, written with the program's own writers;
//   - a loader: reads one input into a fresh object set to a known state and answers whether it
//     opened; an input that does not open must leave the object (and any file) as it was;
//   - a save step (inside the loader): what the opened object writes when saved.
// Every input that opens is saved, the saved form is loaded and saved again, and the two saved forms
// must be equal. Targets that read text may add a structure editor: an input that it changed only by
// adding a count must save as its seed does.
//
// The harness watches each input: a watchdog thread names and saves an input that runs over a second;
// a single allocation request over 256 MB is refused and counted (the allocator is wrapped); private
// bytes past a limit stop the run; a crash or an escaping exception saves the input before the
// process ends. See bench/fuzz/README.md.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

typedef std::vector<BYTE> CFuzzBytes;

enum FuzzLoad
{
    fuzzRefused,     // the input was refused, and the object and file are as they were
    fuzzOpened,      // the input opened; the loader filled the saved form
    fuzzLeftBehind,  // refused, but something of the input stayed in the object or the file changed
    fuzzNotSaved,    // opened, but what was opened could not be saved
    fuzzWrong,       // the reader answered something that cannot be right (a value out of its range,
                     // a pointer outside the input)
};

// ------------------------------------------------------------------------------------------------
// Helpers for loaders

// TRUE while one saved input is replayed: loaders may then say why they answered as they did.
bool FuzzVerbose();

// A file in this process's own folder below the temporary folder, named after nSlot. The folder, with
// whatever the targets made in it, is removed when the process ends.
const std::wstring& FuzzTempPath(int nSlot, const wchar_t* pszExtension);
bool FuzzWriteFile(const std::wstring& strPath, const CFuzzBytes& bytes);
bool FuzzReadFile(const std::wstring& strPath, CFuzzBytes& rBytes);

// A copy of the input that ends right before a page the process may not touch, for readers that take
// a pointer and a length: a read past the end is then a crash, not a quiet read of the heap. The copy
// lives until the next call.
const BYTE* FuzzGuarded(const CFuzzBytes& input);

// The bytes of a memory file from its start (the file's position is left at its end).
class CMemFile;
CFuzzBytes FuzzMemFileBytes(CMemFile& file);
// What fnWrite writes to a storing archive.
class CArchive;
CFuzzBytes FuzzStored(const std::function<void(CArchive&)>& fnWrite);

// Random numbers drawn from the bytes of an input, for fix-up steps and structure edits: the same input
// is always changed the same way, so a run's inputs can be made again.
class CFuzzByteRandom
{
public:
    CFuzzByteRandom(const BYTE* p, size_t n, ULONGLONG nSalt) : m_n(14695981039346656037ull ^ nSalt)
    {
        for (size_t i = 0; i < n; i++)
            m_n = (m_n ^ p[i]) * 1099511628211ull;
    }
    size_t Below(size_t n)
    {
        m_n += 0x9E3779B97F4A7C15ull;
        ULONGLONG z = m_n;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return n ? (size_t)((z ^ (z >> 31)) % n) : 0;
    }

private:
    ULONGLONG m_n;
};

// ------------------------------------------------------------------------------------------------

struct CFuzzTarget
{
    const char* pszName;
    // Valid inputs, made with the program's own writers.
    void (*pfnSeeds)(std::vector<CFuzzBytes>& rSeeds);
    // Reads one input; on fuzzOpened rSaved holds what saving the opened object writes.
    FuzzLoad (*pfnLoad)(const CFuzzBytes& input, CFuzzBytes& rSaved);
    // Optional: mends the check sums of a mutated input (three inputs in four), so that mutations
    // reach past the checks into what the reader does with the data.
    void (*pfnFixup)(CFuzzBytes& rInput);
    // Optional, for the readers of text and of stores with lists: edits the structure of a seed (one
    // input in four, every input with --structure) in place of most byte mutations, as the editors of
    // FuzzStructure.h do. TRUE when its only edit added a count where none was and no numbered item
    // lay below it: the input must then read as its seed (the same saved form), or it counts as
    // emptied.
    bool (*pfnEditStructure)(CFuzzBytes& rInput, CFuzzByteRandom& rnd);
    // Optional, for a sweep: input nIndex made from the seeds by a fixed rule in place of random
    // mutations (every input is run once, in order); false past the last input, which ends the run.
    bool (*pfnSweep)(const std::vector<CFuzzBytes>& seeds, ULONGLONG nIndex, CFuzzBytes& rInput);
};

// A loaded object compared by its saved form: the saved form before the load, to compare with the
// one after a refused load.
inline FuzzLoad FuzzRefusedUnless(bool bSameAsBefore)
{
    return bSameAsBefore ? fuzzRefused : fuzzLeftBehind;
}

// Runs the program: "list", "<target> <seed> <count>", "<target> --replay <file>" or
// "<target> --seeds <folder>". Answers the process exit code.
int FuzzMain(int argc, wchar_t** argv, const CFuzzTarget* pTargets, size_t nTargets);
