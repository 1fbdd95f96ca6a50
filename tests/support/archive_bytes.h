// Archives over memory, for tests that look at the exact bytes an archive writes or feed it made-up ones.
#pragma once

#include <framework/Archive.h>
#include <framework/File.h>

#include <functional>
#include <vector>

namespace dm_test
{
// Runs fn on a storing archive over a memory file and answers the bytes written.
inline std::vector<BYTE> Store(const std::function<void(CArchive&)>& fn, int nBufSize = 4096)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, nBufSize);
        fn(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

// Runs fn on a loading archive over a copy of the bytes.
inline void Load(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& fn, int nBufSize = 4096)
{
    CMemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), (UINT)bytes.size());
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, nBufSize);
    fn(ar);
}
} // namespace dm_test
