// Compressed memory file: the "ZIP!" block layout, plain blocks, and damaged blocks read as unreadable.
#include "common/QKVZipMemFile.h"

#include <framework/Archive.h>
#include <framework/String.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
typedef std::vector<BYTE> Bytes;

Bytes Compressible(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (BYTE)("layout:"[i % 7]);
    return b;
}

Bytes Noise(size_t n, unsigned nSeed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
    {
        nSeed = nSeed * 1103515245u + 12345u;
        b[i] = (BYTE)(nSeed >> 16);
    }
    return b;
}

// Writes the bytes into a fresh file and detaches them as a block (freed by the caller).
Bytes Detach(const Bytes& data)
{
    CQKVZipMemFile file;
    if (!data.empty())
        file.Write(data.data(), (UINT)data.size());
    BYTE* pBuffer = NULL;
    DWORD nSize = 0;
    file.DetachCompressedBuffer(pBuffer, nSize);
    Bytes block(pBuffer, pBuffer + nSize);
    free(pBuffer);
    return block;
}

Bytes ReadAll(CFile& file)
{
    Bytes b((size_t)file.GetLength());
    file.SeekToBegin();
    if (!b.empty())
    {
        EXPECT_EQ((UINT)b.size(), file.Read(b.data(), (UINT)b.size()));
    }
    return b;
}

BYTE* MallocCopy(const Bytes& b)
{
    BYTE* p = (BYTE*)malloc(b.size() ? b.size() : 1);
    if (!b.empty())
        memcpy(p, b.data(), b.size());
    return p;
}

// A block with a chosen stated size around a real zlib stream of the data.
Bytes MakeBlock(const Bytes& data, DWORD nStatedSize)
{
    uLongf nLen = compressBound((uLong)data.size());
    Bytes block(8 + nLen);
    compress(block.data() + 8, &nLen, data.data(), (uLong)data.size());
    block.resize(8 + nLen);
    memcpy(block.data(), "ZIP!", 4);
    for (int i = 0; i < 4; i++)
        block[4 + i] = (BYTE)(nStatedSize >> (8 * i));
    return block;
}
} // namespace

TEST(ZipMemFile, BlockIsSignatureSizeAndZlibStreamAndReadsBack)
{
    Bytes data = Compressible(1000);
    Bytes block = Detach(data);
    ASSERT_GE(block.size(), 12u);
    EXPECT_LT(block.size(), data.size());
    EXPECT_EQ(0, memcmp(block.data(), "ZIP!", 4));
    EXPECT_EQ(0xE8, block[4]);   // 1000, little-endian
    EXPECT_EQ(0x03, block[5]);
    EXPECT_EQ(0x00, block[6]);
    EXPECT_EQ(0x00, block[7]);

    // The rest is an ordinary zlib stream.
    Bytes inflated(1000);
    uLongf nLen = 1000;
    ASSERT_EQ(Z_OK, uncompress(inflated.data(), &nLen, block.data() + 8, (uLong)(block.size() - 8)));
    EXPECT_EQ(data, inflated);

    CQKVZipMemFile file;
    EXPECT_TRUE(file.AttachCompressedBuffer(MallocCopy(block), (UINT)block.size(), TRUE));
    EXPECT_EQ(data, ReadAll(file));
}

TEST(ZipMemFile, SmallOrIncompressibleContentStaysPlain)
{
    struct Case
    {
        Bytes data;
        bool bCompressed;
    } cases[] = {
        {Bytes(), false},
        {Compressible(19), false},   // below 20 bytes: never compressed
        {Bytes(20, 0), true},        // 20 zeros fit easily
        {Noise(20, 7), false},       // zlib cannot make 20 random bytes smaller
        {Noise(4000, 9), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data.size());
        Bytes block = Detach(c.data);
        if (c.bCompressed)
        {
            EXPECT_EQ(0, memcmp(block.data(), "ZIP!", 4));
            EXPECT_LT(block.size(), c.data.size());
        }
        else
            EXPECT_EQ(c.data, block);

        CQKVZipMemFile file;
        EXPECT_TRUE(file.AttachCompressedBuffer(MallocCopy(block), (UINT)block.size(), TRUE));
        EXPECT_EQ(c.data, ReadAll(file));
    }
}

TEST(ZipMemFile, PlainBlocksAreReadAsTheyAreAndStayTheCallers)
{
    // No signature, or too short to hold a header and a stream: plain data, even with "ZIP!" in front.
    Bytes cases[] = {Compressible(50), Bytes{'Z', 'I', 'P', '!', 1, 0, 0, 0, 9, 9, 9}};
    for (Bytes& plain : cases)
    {
        CQKVZipMemFile file(plain.data(), (UINT)plain.size());
        EXPECT_EQ(plain, ReadAll(file));
        file.Close();   // must not free the caller's vector storage (a double free would crash here)
    }

    // Detaching a file that does not own its block hands out a copy the caller may free.
    Bytes caller = Compressible(40);
    Bytes keep = caller;
    CQKVZipMemFile file(caller.data(), (UINT)caller.size());
    BYTE* pBuffer = NULL;
    DWORD nSize = 0;
    file.DetachCompressedBuffer(pBuffer, nSize);
    ASSERT_NE(nullptr, pBuffer);
    EXPECT_NE(caller.data(), pBuffer);
    free(pBuffer);
    EXPECT_EQ(keep, caller);
}

TEST(ZipMemFile, DamagedOrLyingBlocksAreUnreadableAndLeaveTheFileEmpty)
{
    Bytes data = Compressible(500);
    Bytes corrupt = MakeBlock(data, 500);
    for (size_t i = 10; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5A;
    Bytes truncated = MakeBlock(data, 500);
    truncated.resize(truncated.size() / 2);

    struct Case
    {
        const char* name;
        Bytes block;
    } cases[] = {
        {"states more than the stream holds", MakeBlock(data, 501)},
        {"states less than the stream holds", MakeBlock(data, 499)},
        {"states an absurd size", MakeBlock(data, 0xFFFFFFF0u)},
        {"states just above the limit", MakeBlock(data, CQKVZipMemFile::kMaxUncompressedSize + 1)},
        {"corrupt stream", corrupt},
        {"truncated stream", truncated},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CQKVZipMemFile file;
        EXPECT_FALSE(file.AttachCompressedBuffer(MallocCopy(c.block), (UINT)c.block.size(), TRUE));
        EXPECT_EQ(0u, file.GetLength());
        BYTE b;
        EXPECT_EQ(0u, file.Read(&b, 1));

        // Without auto-delete the caller's block is left alone.
        CQKVZipMemFile borrowed(const_cast<BYTE*>(c.block.data()), (UINT)c.block.size());
        EXPECT_EQ(0u, borrowed.GetLength());
    }

    // The honest block next to them still reads.
    CQKVZipMemFile file;
    Bytes good = MakeBlock(data, 500);
    EXPECT_TRUE(file.AttachCompressedBuffer(good.data(), (UINT)good.size(), FALSE));
    EXPECT_EQ(data, ReadAll(file));
}

TEST(ZipMemFile, ArchiveContentSurvivesTheCompressedRoundTrip)
{
    Bytes block;
    {
        CQKVZipMemFile file;
        CArchive ar(&file, CArchive::store);
        for (int i = 0; i < 200; i++)
            ar << (DWORD)i << CString(_T("Standard toolbar"));
        ar.Close();
        BYTE* pBuffer = NULL;
        DWORD nSize = 0;
        file.DetachCompressedBuffer(pBuffer, nSize);
        block.assign(pBuffer, pBuffer + nSize);
        free(pBuffer);
    }
    ASSERT_EQ(0, memcmp(block.data(), "ZIP!", 4));

    CQKVZipMemFile file(block.data(), (UINT)block.size());
    CArchive ar(&file, CArchive::load);
    for (int i = 0; i < 200; i++)
    {
        DWORD dw = 0;
        CString str;
        ar >> dw >> str;
        ASSERT_EQ((DWORD)i, dw);
        ASSERT_STREQ(_T("Standard toolbar"), (LPCTSTR)str);
    }
    ar.Close();
}

TEST(ZipMemFile, OpenCompressedFileReadsAWholeFile)
{
    TCHAR szDir[MAX_PATH], szPath[MAX_PATH];
    ::GetTempPath(MAX_PATH, szDir);
    ::GetTempFileName(szDir, _T("qkz"), 0, szPath);

    Bytes data = Compressible(3000);
    Bytes block = Detach(data);
    {
        CFile out(szPath, CFile::modeCreate | CFile::modeWrite);
        out.Write(block.data(), (UINT)block.size());
    }
    CQKVZipMemFile file;
    EXPECT_TRUE(file.OpenCompressedFile(szPath));
    EXPECT_EQ(data, ReadAll(file));

    // A damaged file on disk fails like a damaged block.
    block[block.size() - 3] ^= 0xFF;
    {
        CFile out(szPath, CFile::modeCreate | CFile::modeWrite);
        out.Write(block.data(), (UINT)block.size());
    }
    CQKVZipMemFile damaged;
    EXPECT_FALSE(damaged.OpenCompressedFile(szPath));
    EXPECT_EQ(0u, damaged.GetLength());

    ::DeleteFile(szPath);
    CQKVZipMemFile missing;
    EXPECT_FALSE(missing.OpenCompressedFile(szPath));
}
