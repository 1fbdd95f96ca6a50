// CFile over real files in a temporary folder, CMemFile growth and attached blocks, CSharedFile
// over HGLOBAL, and CStdioFile lines.
#include <framework/Archive.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The cause of the CFileException that fn throws, or -1 when it throws none.
template <typename Fn>
int FileCause(Fn fn)
{
    try
    {
        fn();
    }
    catch (CFileException* e)
    {
        // The cause has to be copied first, since Delete may free the object. Exceptions of other
        // types are not caught here and fail the calling test.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Runs fn and tells whether it threw a CMemoryException, which is freed here. An exception of
// another type passes through, so it can't be mistaken for the expected one.
template <typename Fn>
bool ThrowsMemory(Fn fn)
{
    try
    {
        fn();
    }
    catch (CMemoryException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}

// A fresh folder under the temporary path, removed with everything in it afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TCHAR szTemp[MAX_PATH];
        ::GetTempPath(MAX_PATH, szTemp);
        // GetTempPath returns a path that ends in a backslash, so the format adds none. The
        // process id keeps test programs running side by side apart, and the tick count helps to
        // tell one start from the next.
        m_strDir.Format(_T("%sfwfile_%lu_%lu"), szTemp, ::GetCurrentProcessId(), ::GetTickCount());
        // CreateDirectory fails when the folder exists, so a test never starts with leftover
        // files. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(::CreateDirectory(m_strDir, NULL));
    }
    // The test body's local files are already destroyed when this runs, so their handles no longer
    // stand in the way of deleting.
    void TearDown() override
    {
        WIN32_FIND_DATA fd;
        HANDLE h = ::FindFirstFile(m_strDir + _T("\\*"), &fd);
        if (h != INVALID_HANDLE_VALUE)
        {
            do
            {
                // This skips "." and "..", but also real subfolders. A test that made one would
                // leave it behind, and RemoveDirectory would then fail on a folder that isn't
                // empty.
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                {
                    // Windows refuses to delete a read-only file, so the attributes are reset
                    // before DeleteFile. The search handle is closed before the folder goes,
                    // because an open one can keep it alive.
                    CString path = m_strDir + _T("\\") + fd.cFileName;
                    ::SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
                    ::DeleteFile(path);
                }
            } while (::FindNextFile(h, &fd));
            ::FindClose(h);
        }
        ::RemoveDirectory(m_strDir);
    }
    CString Path(LPCTSTR name) const { return m_strDir + _T("\\") + name; }

    void WriteBytes(LPCTSTR name, const std::string& bytes)
    {
        // modeCreate without modeNoTruncate discards earlier content, so a test can call this
        // again for the same name. The destructor closes the file, which leaves it free to be
        // opened on return.
        CFile f(Path(name), CFile::modeCreate | CFile::modeWrite);
        f.Write(bytes.data(), (UINT)bytes.size());
    }
    std::string ReadBytes(LPCTSTR name)
    {
        CFile f(Path(name), CFile::modeRead | CFile::shareDenyNone);
        std::string s((size_t)f.GetLength(), '\0');
        // For an empty file there is nothing to read, and the result is simply the empty string.
        if (!s.empty())
        {
            EXPECT_EQ(s.size(), f.Read(&s[0], (UINT)s.size()));
        }
        return s;
    }

    CString m_strDir;
};

// The empty subclasses only give the tests their group names; folder handling and helpers come
// from TempDirTest.
class CFileTest : public TempDirTest
{
};
class CStdioFileTest : public TempDirTest
{
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFile

TEST_F(CFileTest, CreateFlagsTruncateOrKeep)
{
    struct Case
    {
        UINT nFlags;
        bool bOpens;
        const char* expected;   // content after writing "xy" at the start
    } cases[] = {
        {CFile::modeReadWrite, true, "xyllo"},
        {CFile::modeReadWrite | CFile::modeCreate, true, "xy"},
        {CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate, true, "xyllo"},
    };
    for (const Case& c : cases)
    {
        // Each round starts from the same five bytes. Writing "xy" over a kept "hello" leaves
        // "xyllo", while a truncated file holds just "xy".
        WriteBytes(_T("a.bin"), "hello");
        CFile f;
        ASSERT_TRUE(f.Open(Path(_T("a.bin")), c.nFlags)) << c.nFlags;
        f.Write("xy", 2);
        // The file is closed first so that reading it back doesn't compete with this handle's
        // share mode.
        f.Close();
        EXPECT_EQ(c.expected, ReadBytes(_T("a.bin"))) << c.nFlags;
    }

    // modeNoTruncate also creates a missing file.
    CFile f;
    ASSERT_TRUE(f.Open(Path(_T("new.bin")), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(0u, f.GetLength());
}

TEST_F(CFileTest, OpenFailureFillsTheExceptionAndTheConstructorThrows)
{
    CString missing = Path(_T("missing.bin"));
    CFileException e;
    CFile f;
    // With an exception object passed in, Open returns FALSE and fills it instead of throwing. The
    // constructor has no return value, so further down it throws for the same missing file.
    EXPECT_FALSE(f.Open(missing, CFile::modeRead, &e));
    EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
    EXPECT_EQ((LONG)ERROR_FILE_NOT_FOUND, e.m_lOsError);
    EXPECT_TRUE(e.m_strFileName == missing);
    EXPECT_EQ(CFile::hFileNull, f.m_hFile);

    // Here the folder is missing, not just the file. The system reports that with another code,
    // which becomes badPath.
    EXPECT_FALSE(f.Open(Path(_T("nodir\\x.bin")), CFile::modeRead, &e));
    EXPECT_EQ(CFileException::badPath, e.m_cause);

    EXPECT_EQ(CFileException::fileNotFound, FileCause([&] { CFile f2(missing, CFile::modeRead); }));

    // Refused before the system is asked: no name, the unused access mode, an unknown share mode.
    struct Refusal
    {
        CString name;
        UINT nFlags;
        int nCause;
        LONG lOsError;
    } refusals[] = {
        {_T(""), CFile::modeRead, CFileException::badPath, ERROR_INVALID_NAME},
        {Path(_T("a.bin")), 3u, CFileException::genericException, ERROR_INVALID_PARAMETER},
        {Path(_T("b.bin")), CFile::modeCreate | CFile::modeWrite | 0x50u, CFileException::genericException,
         ERROR_INVALID_PARAMETER},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.nFlags);
        EXPECT_FALSE(f.Open(r.name, r.nFlags, &e));
        EXPECT_EQ(r.nCause, e.m_cause);
        EXPECT_EQ(r.lOsError, e.m_lOsError);
        EXPECT_TRUE(e.m_strFileName == r.name);
        // A refused Open must leave no trace in the object: no path and no handle, so it can be
        // used for the next attempt.
        EXPECT_TRUE(f.GetFilePath().IsEmpty());
        EXPECT_EQ(CFile::hFileNull, f.m_hFile);
    }
    // The last row asked for modeCreate. That no such file exists shows the flags were refused
    // before anything was created.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributes(Path(_T("b.bin"))));
}

TEST_F(CFileTest, ReadWriteSeekLength)
{
    CFile f(Path(_T("rw.bin")), CFile::modeCreate | CFile::modeReadWrite);
    EXPECT_TRUE(f.m_bCloseOnDelete);
    f.Write("0123456789", 10);
    EXPECT_EQ(10u, f.GetPosition());
    EXPECT_EQ(10u, f.GetLength());
    EXPECT_EQ(3u, f.Seek(3, CFile::begin));
    char buf[16] = {0};
    EXPECT_EQ(4u, f.Read(buf, 4));
    EXPECT_STREQ("3456", buf);
    // Reading four bytes from 3 moved the position to 7, and two back from there is 5.
    EXPECT_EQ(5u, f.Seek(-2, CFile::current));
    // Seeking from the end adds the offset to the length: 10 - 2 = 8, which leaves two bytes for
    // the next read.
    EXPECT_EQ(8u, f.Seek(-2, CFile::end));
    EXPECT_EQ(2u, f.Read(buf, 10));   // short read at the end, no error
    EXPECT_EQ(0u, f.Read(buf, 10));
    // The position is 10, so the target would be -10, before the start of the file.
    EXPECT_EQ(CFileException::badSeek, FileCause([&] { f.Seek(-20, CFile::current); }));

    f.SetLength(4);
    EXPECT_EQ(4u, f.GetLength());
    EXPECT_EQ(4u, f.GetPosition());   // the position moved back inside the file
    EXPECT_EQ(4u, f.SeekToEnd());
    f.SeekToBegin();
    EXPECT_EQ(0u, f.GetPosition());
}

TEST_F(CFileTest, AccessModeAndSharingAreEnforced)
{
    WriteBytes(_T("s.bin"), "data");
    {
        CFile w(Path(_T("s.bin")), CFile::modeWrite);
        char c;
        // The sharing allows the file to be opened; it is the access mode of the handle that makes
        // the read fail.
        EXPECT_EQ(CFileException::accessDenied, FileCause([&] { w.Read(&c, 1); }));
    }
    {
        CFile r(Path(_T("s.bin")), CFile::modeRead);
        EXPECT_EQ(CFileException::accessDenied, FileCause([&] { r.Write("x", 1); }));
    }
    {
        CFile excl(Path(_T("s.bin")), CFile::modeRead | CFile::shareExclusive);
        CFileException e;
        CFile other;
        // The second open is willing to share with everyone, but the first handle's exclusive mode
        // decides.
        EXPECT_FALSE(other.Open(Path(_T("s.bin")), CFile::modeRead | CFile::shareDenyNone, &e));
        EXPECT_EQ(CFileException::sharingViolation, e.m_cause);
    }
    {
        CFile a(Path(_T("s.bin")), CFile::modeRead | CFile::shareDenyWrite);
        CFile b;
        // Two readers that both deny writing get along, since neither asks for what the other
        // forbids.
        EXPECT_TRUE(b.Open(Path(_T("s.bin")), CFile::modeRead | CFile::shareDenyWrite));
        CFile c;
        // A writer is refused because of the handles already open, however generous its own share
        // mode is.
        EXPECT_FALSE(c.Open(Path(_T("s.bin")), CFile::modeWrite | CFile::shareDenyNone));
    }
}

TEST_F(CFileTest, NamesStatusRenameRemove)
{
    WriteBytes(_T("Report.txt"), "12345");
    {
        CFile f(Path(_T("Report.txt")), CFile::modeRead);
        EXPECT_TRUE(f.GetFilePath() == Path(_T("Report.txt")));
        EXPECT_STREQ(_T("Report.txt"), f.GetFileName());
        // Whether the title keeps its extension can depend on the system's settings, so only its
        // start is checked.
        EXPECT_EQ(0, f.GetFileTitle().Find(_T("Report")));

        CFileStatus st;
        ASSERT_TRUE(f.GetStatus(st));
        EXPECT_EQ(5u, st.m_size);
        EXPECT_STREQ(Path(_T("Report.txt")), st.m_szFullName);
        EXPECT_GT(st.m_mtime.GetTime(), 0);

        // The named form reads the same times, size and attributes as the open file's.
        CFileStatus byName;
        ASSERT_TRUE(CFile::GetStatus(Path(_T("Report.txt")), byName));
        EXPECT_EQ(st.m_ctime.GetTime(), byName.m_ctime.GetTime());
        EXPECT_EQ(st.m_mtime.GetTime(), byName.m_mtime.GetTime());
        EXPECT_EQ(st.m_size, byName.m_size);
        EXPECT_EQ(st.m_attribute, byName.m_attribute);
    }

    ::SetFileAttributes(Path(_T("Report.txt")), FILE_ATTRIBUTE_READONLY);
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(Path(_T("Report.txt")), st));
    EXPECT_EQ(5u, st.m_size);
    // Other attribute bits may be set as well, so the value is masked before comparing.
    EXPECT_EQ(CFile::readOnly, st.m_attribute & CFile::readOnly);
    // Asking for the status of a missing file is not an error: it returns FALSE, while Rename and
    // Remove below throw.
    EXPECT_FALSE(CFile::GetStatus(Path(_T("none.txt")), st));
    ::SetFileAttributes(Path(_T("Report.txt")), FILE_ATTRIBUTE_NORMAL);

    CFile::Rename(Path(_T("Report.txt")), Path(_T("Moved.txt")));
    EXPECT_FALSE(CFile::GetStatus(Path(_T("Report.txt")), st));
    EXPECT_EQ("12345", ReadBytes(_T("Moved.txt")));
    EXPECT_EQ(CFileException::fileNotFound, FileCause([&] { CFile::Rename(Path(_T("Report.txt")), Path(_T("x"))); }));

    CFile::Remove(Path(_T("Moved.txt")));
    EXPECT_FALSE(CFile::GetStatus(Path(_T("Moved.txt")), st));
    EXPECT_EQ(CFileException::fileNotFound, FileCause([&] { CFile::Remove(Path(_T("Moved.txt"))); }));
}

TEST_F(CFileTest, CloseAbortDuplicateAndAttachedHandles)
{
    CFile f(Path(_T("d.bin")), CFile::modeCreate | CFile::modeReadWrite);
    f.Write("ab", 2);
    // Duplicate returns a heap object that the caller must delete. Its handle refers to the same
    // open file, so "cd" lands after "ab" and f sees position 4 without having written it.
    CFile* pDup = f.Duplicate();
    pDup->Write("cd", 2);   // same file, same position
    EXPECT_EQ(4u, f.GetPosition());
    EXPECT_TRUE(pDup->GetFilePath() == f.GetFilePath());
    delete pDup;            // closes its own handle only
    f.SeekToBegin();
    char buf[4];
    EXPECT_EQ(4u, f.Read(buf, 4));
    // The buffer has no room for a terminator, so it is compared as bytes and not as a string.
    EXPECT_EQ(0, memcmp(buf, "abcd", 4));

    // A file made on a handle does not close it.
    HANDLE h = f.m_hFile;
    {
        CFile onHandle(h);
        // This flag decides whether the destructor closes the handle. It is clear for a borrowed
        // handle and set for a file the object opened itself.
        EXPECT_FALSE(onHandle.m_bCloseOnDelete);
    }
    EXPECT_EQ(0u, f.Seek(0, CFile::begin));   // the handle still works

    f.Close();
    EXPECT_EQ(CFile::hFileNull, f.m_hFile);
    EXPECT_TRUE(f.GetFilePath().IsEmpty());
    f.Close();   // closing twice is harmless
    // Abort, too, must accept a file that is already closed.
    f.Abort();
}

TEST_F(CFileTest, LockedRangeRefusesOtherHandles)
{
    WriteBytes(_T("l.bin"), "0123456789");
    // Both handles have to allow sharing, or the second open would fail before any lock was tried.
    CFile a(Path(_T("l.bin")), CFile::modeReadWrite | CFile::shareDenyNone);
    CFile b(Path(_T("l.bin")), CFile::modeReadWrite | CFile::shareDenyNone);
    // The arguments are start and count, so bytes 2 to 5 are locked. The range (0, 3) meets them
    // at byte 2 and (5, 1) at byte 5, while (6, 2) begins just behind them.
    a.LockRange(2, 4);
    // (Wine does not refuse plain reads of a locked range, so only locks are checked here.)
    EXPECT_EQ(CFileException::lockViolation, FileCause([&] { b.LockRange(0, 3); }));
    EXPECT_EQ(CFileException::lockViolation, FileCause([&] { b.LockRange(5, 1); }));
    b.LockRange(6, 2);   // next to the locked range
    a.UnlockRange(2, 4);
    b.LockRange(0, 3);
    // FileCause gives -1 when nothing was thrown, so this asks for some file exception without
    // fixing its cause.
    EXPECT_NE(-1, FileCause([&] { a.UnlockRange(2, 4); }));   // nothing locked there any more
    b.UnlockRange(0, 3);
    b.UnlockRange(6, 2);
}

TEST_F(CFileTest, ArchiveOverADiskFile)
{
    {
        CFile f(Path(_T("doc.bin")), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store, 128);   // small buffer: several writes to disk
        for (int i = 0; i < 100; ++i)
            ar << i << CString(_T("line"));
        // Close writes out what is still in the archive's buffer; the length checked next would be
        // too small without it.
        ar.Close();
        // Each round stores 16 bytes: 4 for the int, 4 in front of the text and 8 for its four
        // two-byte characters. A hundred rounds make 1600 bytes.
        EXPECT_EQ(100u * (4 + 4 + 8), f.GetLength());
    }
    CFile f(Path(_T("doc.bin")), CFile::modeRead);
    {
        // The first buffer takes in far more than the one record read here, so the file's own
        // position runs ahead of the archive until the archive is closed.
        CArchive ar(&f, CArchive::load, 128);
        EXPECT_TRUE(ar.m_strFileName == Path(_T("doc.bin")));
        int n;
        CString s;
        ar >> n >> s;
        EXPECT_EQ(0, n);
        EXPECT_STREQ(_T("line"), s);
    }   // closing hands the read-ahead back
    EXPECT_EQ(16u, f.GetPosition());

    // Data that ends early names the file in the exception.
    f.Close();
    WriteBytes(_T("doc.bin"), "ab");
    CFile g(Path(_T("doc.bin")), CFile::modeRead);
    // The archive is declared after its file, so it is destroyed first, while the file it refers
    // to still exists.
    CArchive ar(&g, CArchive::load);
    bool bThrown = false;
    try
    {
        int n;
        // An int needs four bytes and the file holds two. The archive reports this as its own
        // exception type, not as a file exception.
        ar >> n;
    }
    catch (CArchiveException* e)
    {
        bThrown = true;
        EXPECT_EQ(CArchiveException::endOfFile, e->m_cause);
        EXPECT_TRUE(e->m_strFileName == Path(_T("doc.bin")));
        e->Delete();
    }
    EXPECT_TRUE(bThrown);
}

// ---------------------------------------------------------------------------------------------
// CMemFile

namespace
{

// Exposes the block bookkeeping and counts the allocator calls.
class CProbeMemFile : public CMemFile
{
public:
    explicit CProbeMemFile(UINT nGrowBytes) : CMemFile(nGrowBytes), m_nAllocs(0), m_nReallocs(0), m_nFrees(0) {}
    SIZE_T BufferSize() const { return m_nBufferSize; }
    int m_nAllocs, m_nReallocs, m_nFrees;

protected:
    // The overrides count and then call the base version, so memory is handled just as in a plain
    // CMemFile.
    BYTE* Alloc(SIZE_T n) override { ++m_nAllocs; return CMemFile::Alloc(n); }
    BYTE* Realloc(BYTE* p, SIZE_T n) override { ++m_nReallocs; return CMemFile::Realloc(p, n); }
    void Free(BYTE* p) override { ++m_nFrees; CMemFile::Free(p); }
};

// Reads the whole content from the start, whatever the position was, and leaves the position at
// the end. A test that writes afterwards must seek first.
std::string ReadAll(CFile& f)
{
    f.SeekToBegin();
    std::string s((size_t)f.GetLength(), '\0');
    if (!s.empty())
        f.Read(&s[0], (UINT)s.size());
    return s;
}

}  // namespace

TEST(CMemFileTest, GrowsInStepsThroughTheVirtualAllocator)
{
    CProbeMemFile f(100);
    // No block exists before the first write. Its single byte then brings a full step of 100.
    EXPECT_EQ(0u, f.BufferSize());
    f.Write("a", 1);
    EXPECT_EQ(100u, f.BufferSize());
    EXPECT_EQ(1, f.m_nAllocs);
    std::string big(249, 'b');
    f.Write(big.data(), (UINT)big.size());   // 250 bytes: rounded up to 300
    EXPECT_EQ(300u, f.BufferSize());
    EXPECT_EQ(1, f.m_nReallocs);
    // This is byte 251 in a block of 300, so no further call to Realloc is allowed.
    f.Write("c", 1);                          // still fits
    EXPECT_EQ(1, f.m_nReallocs);
    EXPECT_EQ(251u, f.GetLength());
    EXPECT_EQ("a" + big + "c", ReadAll(f));
    // The explicit Close matters for the count: in a base class destructor, virtual calls no
    // longer reach the overrides of the derived class, so a Free made there would go uncounted.
    f.Close();
    EXPECT_EQ(1, f.m_nFrees);
    EXPECT_EQ(0u, f.GetLength());
}

TEST(CMemFileTest, SeekReadAndLength)
{
    CMemFile f;
    f.Write("hello", 5);
    EXPECT_EQ(2u, f.Seek(-3, CFile::end));
    char buf[8] = {0};
    EXPECT_EQ(3u, f.Read(buf, 8));
    EXPECT_STREQ("llo", buf);
    EXPECT_EQ(0u, f.Read(buf, 8));
    // The length is 5, so the target would be -1.
    EXPECT_EQ(CFileException::badSeek, FileCause([&] { f.Seek(-6, CFile::end); }));

    // Writing past the end leaves zeros in the gap.
    f.Seek(8, CFile::begin);
    f.Write("!", 1);
    // The length of 9 has to be given, as a string built from the pointer alone would stop at the
    // first zero. Bytes 5 to 7 are the gap between "hello" and position 8.
    EXPECT_EQ(std::string("hello\0\0\0!", 9), ReadAll(f));

    f.Seek(7, CFile::begin);
    f.SetLength(3);
    // The position was 7, behind the new end, and is pulled back to 3.
    EXPECT_EQ(3u, f.GetPosition());
    f.SetLength(5);   // growing again shows zeros, not the old bytes
    EXPECT_EQ(std::string("hel\0\0", 5), ReadAll(f));

    // The lambda turns the expected exception into true and frees it; a Duplicate that returned
    // normally would give false.
    EXPECT_TRUE([&] {
        try
        {
            f.Duplicate();
        }
        catch (CNotSupportedException* e)
        {
            e->Delete();
            return true;
        }
        return false;
    }());
}

TEST(CMemFileTest, AttachedFixedBlockIsTheContentAndCannotGrow)
{
    BYTE block[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    // Without a growth step the block counts as finished content, so the length is 6 from the
    // start.
    CMemFile f(block, sizeof block);
    EXPECT_EQ(6u, f.GetLength());
    EXPECT_EQ("abcdef", ReadAll(f));
    f.Seek(4, CFile::begin);
    f.Write("XY", 2);              // fits: written into the caller's block
    EXPECT_EQ('Y', block[5]);
    // The write before this ended at position 6, the end of the block. One more byte would need
    // growth, which a fixed block refuses.
    EXPECT_TRUE(ThrowsMemory([&] { f.Write("Z", 1); }));
    EXPECT_EQ(6u, f.GetLength());

    // Detach hands back the very block that was attached, not a copy, and leaves the file empty.
    EXPECT_EQ(block, f.Detach());
    EXPECT_EQ(0u, f.GetLength());
    // The file never frees a block it was given; after Detach it is empty and usable.
    f.Attach(block, 3);
    EXPECT_EQ("abc", ReadAll(f));
    // The block lives on the stack, so a Close that freed it would corrupt memory.
    f.Close();
    EXPECT_EQ('a', block[0]);
}

TEST(CMemFileTest, AttachedGrowableBlockStartsEmptyAndDetachHandsOverTheBytes)
{
    // A block that the file may grow has to come from malloc, because the file reallocates it with
    // the matching function.
    BYTE* p = (BYTE*)malloc(4);
    memcpy(p, "old!", 4);
    CMemFile f;
    // The third argument is the growth step. Being non-zero, it makes the block writable room and
    // lets it grow past 4 bytes.
    f.Attach(p, 4, 16);
    EXPECT_EQ(0u, f.GetLength());   // the block is room, not content
    f.Write("0123456789", 10);      // grows the caller's malloc block
    EXPECT_EQ(10u, f.GetLength());
    // Growing may have moved the block, so p must not be used any more; only the pointer from
    // Detach is valid.
    BYTE* pOut = f.Detach();
    ASSERT_NE(nullptr, pOut);
    EXPECT_EQ(0, memcmp(pOut, "0123456789", 10));
    EXPECT_EQ(0u, f.GetLength());
    free(pOut);   // the caller owns it now

    // Detaching the file's own block works the same way.
    CMemFile g(8);
    g.Write("xyz", 3);
    BYTE* pOwn = g.Detach();
    EXPECT_EQ(0, memcmp(pOwn, "xyz", 3));
    free(pOwn);
}

TEST(CMemFileTest, DirectBufferAccess)
{
    CMemFile growable(64);
    // bufferCheck only asks whether direct access is supported. A growable file says yes, the
    // fixed one at the end of this test answers 0.
    EXPECT_EQ((UINT)CFile::bufferDirect, growable.GetBufferPtr(CFile::bufferCheck));
    void *pStart, *pMax;
    // bufferWrite makes room for five bytes and returns the range to fill. They become part of the
    // file with the bufferCommit below, which is told how many were really written.
    EXPECT_EQ(5u, growable.GetBufferPtr(CFile::bufferWrite, 5, &pStart, &pMax));
    memcpy(pStart, "abcde", 5);
    growable.GetBufferPtr(CFile::bufferCommit, 5);
    EXPECT_EQ("abcde", ReadAll(growable));

    growable.Seek(1, CFile::begin);
    // From position 1 only four of the five bytes are left, so the request for ten is cut to 4.
    // Reading moves the position at once and needs no commit.
    EXPECT_EQ(4u, growable.GetBufferPtr(CFile::bufferRead, 10, &pStart, &pMax));
    EXPECT_EQ(4, (BYTE*)pMax - (BYTE*)pStart);
    EXPECT_EQ('b', *(BYTE*)pStart);
    EXPECT_EQ(5u, growable.GetPosition());

    BYTE block[4];
    CMemFile fixed(block, 4);
    EXPECT_EQ(0u, fixed.GetBufferPtr(CFile::bufferCheck));
}

// ---------------------------------------------------------------------------------------------
// CSharedFile

TEST(CSharedFileTest, DetachGivesAGlobalBlockThatSetHandleReadsBack)
{
    HGLOBAL h;
    {
        CSharedFile f(GMEM_MOVEABLE | GMEM_DDESHARE, 16);
        std::string text(40, 'q');
        f.Write(text.data(), (UINT)text.size());
        EXPECT_EQ(40u, f.GetLength());
        // Detach passes the global block to the test, so it outlives the file that goes out of
        // scope right after.
        h = f.Detach();
        EXPECT_EQ(0u, f.GetLength());
    }
    ASSERT_NE(nullptr, h);
    EXPECT_GE(::GlobalSize(h), 40u);
    EXPECT_EQ(48u, ::GlobalSize(h));   // three 16-byte steps
    BYTE* p = (BYTE*)::GlobalLock(h);
    EXPECT_EQ('q', p[39]);
    ::GlobalUnlock(h);

    // Read back without growth: the content is the whole block, and it cannot get longer.
    CSharedFile r;
    r.SetHandle(h, FALSE);
    // A global block doesn't record how much of it was used, so the length is the full 48 and not
    // the 40 bytes written. Whoever passes data this way must mark its end within the data.
    EXPECT_EQ(48u, r.GetLength());
    char c;
    r.Seek(39, CFile::begin);
    EXPECT_EQ(1u, r.Read(&c, 1));
    EXPECT_EQ('q', c);
    r.SeekToEnd();
    EXPECT_TRUE(ThrowsMemory([&] { r.Write("x", 1); }));
    // Taking the handle back before r is destroyed leaves a single owner, the test, which then
    // frees it once.
    EXPECT_EQ(h, r.Detach());
    ::GlobalFree(h);
}

TEST(CSharedFileTest, GrowableHandleGrowsAndIsFreedByTheFile)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(::GlobalLock(h), "abcd", 4);
    ::GlobalUnlock(h);
    CSharedFile f(GMEM_MOVEABLE, 100);
    f.SetHandle(h);
    // The old four bytes count as content, so without this the write would start at 0 and replace
    // them.
    f.SeekToEnd();
    f.Write("efgh", 4);
    EXPECT_EQ(8u, f.GetLength());
    EXPECT_EQ("abcdefgh", ReadAll(f));
    // Growing may have given the block another handle, so the test goes on with the one returned
    // here and not with h.
    HGLOBAL hNow = f.Detach();
    // The step is added to the block's own size: 4 + 100 gives 104.
    EXPECT_GE(::GlobalSize(hNow), 104u);
    ::GlobalFree(hNow);
}

// ---------------------------------------------------------------------------------------------
// CStdioFile

TEST_F(CStdioFileTest, TextModeTranslatesLineEnds)
{
    {
        CStdioFile f(Path(_T("t.txt")), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString(_T("one\ntwo\n"));
        // The text ends without a line break, to check below that such a last line is still
        // returned.
        f.WriteString(_T("\nlast"));
    }
    EXPECT_EQ("one\r\ntwo\r\n\r\nlast", ReadBytes(_T("t.txt")));

    CStdioFile f(Path(_T("t.txt")), CFile::modeRead);   // text is the default
    CString line;
    std::vector<CString> lines;
    while (f.ReadString(line))
        lines.push_back(line);
    // Four lines come back: the two with text, the empty one between two breaks, and the
    // unfinished last one. A fatal check, since the indexing below relies on it.
    ASSERT_EQ(4u, lines.size());
    EXPECT_STREQ(_T("one"), lines[0]);
    EXPECT_STREQ(_T("two"), lines[1]);
    EXPECT_STREQ(_T(""), lines[2]);
    EXPECT_STREQ(_T("last"), lines[3]);
    EXPECT_TRUE(line.IsEmpty());

    // The buffer form keeps the "\n" and splits lines longer than the buffer.
    f.SeekToBegin();
    TCHAR buf[4];
    // A size of 4 holds three characters and the terminator. "one" fills it, so its "\n" comes
    // alone with the next call.
    EXPECT_STREQ(_T("one"), f.ReadString(buf, 4));
    EXPECT_STREQ(_T("\n"), f.ReadString(buf, 4));
    EXPECT_STREQ(_T("two"), f.ReadString(buf, 4));
    EXPECT_EQ(8u, f.GetPosition());   // after "one\r\ntwo": the read-ahead is not counted
    f.SeekToEnd();
    // The buffer form signals the end with NULL, where the CString form returns FALSE.
    EXPECT_EQ(NULL, f.ReadString(buf, 4));
}

TEST_F(CStdioFileTest, LongLinesAndMixingWithByteAccess)
{
    std::string longLine(5000, 'x');
    WriteBytes(_T("m.txt"), "head\r\n" + longLine + "\r\ntail\r\n");
    CStdioFile f(Path(_T("m.txt")), CFile::modeReadWrite | CFile::typeText);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(_T("head"), line);
    ASSERT_TRUE(f.ReadString(line));
    // A CString has no size limit to split at, so the long line must arrive whole, however many
    // reads it takes.
    EXPECT_EQ(5000, line.GetLength());
    // Writing after reading goes where the reading stopped.
    f.Write("TA", 2);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(_T("il"), line);
    EXPECT_FALSE(f.ReadString(line));
    // Closed before the check, so that the bytes written above are in the file when it is read
    // back.
    f.Close();
    EXPECT_EQ("head\r\n" + longLine + "\r\nTAil\r\n", ReadBytes(_T("m.txt")));
}

TEST_F(CStdioFileTest, BinaryModeIsUtf16WithoutTranslation)
{
    const wchar_t* text = L"\x00E9t\x00E9\n\x4E2D\x6587\r\n";
    {
        CStdioFile f(Path(_T("u.txt")), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        EXPECT_FALSE(f.IsTextMode());
        f.WriteString(text);
    }
    std::string bytes = ReadBytes(_T("u.txt"));
    // Eight characters must give exactly 16 bytes: no byte order mark in front, and no "\r" added
    // before the first "\n".
    ASSERT_EQ(wcslen(text) * 2, bytes.size());
    EXPECT_EQ(0, memcmp(bytes.data(), text, bytes.size()));

    // The mode isn't stored in the file. Since text is the default, binary must be asked for
    // again, or these bytes would be read as text.
    CStdioFile f(Path(_T("u.txt")), CFile::modeRead | CFile::typeBinary);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(L"\x00E9t\x00E9", line);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(L"\x4E2D\x6587\r", line);   // only the "\n" is a line end here
    EXPECT_FALSE(f.ReadString(line));
}
