// Clipboard transfer through COleDataSource (our IDataObject) and COleDataObject.
#include <framework/OleData.h>
#include <framework/File.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The block is movable, so it has to be locked for the copy and unlocked before the handle is
// passed on. The tests hand it to CacheGlobalData or return it from a render callback and do not
// free it themselves.
HGLOBAL MakeBlock(const std::string& bytes)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes.size());
    memcpy(::GlobalLock(h), bytes.data(), bytes.size());
    ::GlobalUnlock(h);
    return h;
}

// Takes the length from the caller because GlobalSize may report more than was requested at
// allocation. Embedded zero bytes survive the copy, and the handle stays the caller's to free.
std::string ReadBlock(HGLOBAL h, size_t nBytes)
{
    const char* p = static_cast<const char*>(::GlobalLock(h));
    std::string s(p, p + nBytes);
    ::GlobalUnlock(h);
    return s;
}

// Counts live sources so the tests can see who owns them.
int g_nLiveSources = 0;

class CCountedSource : public COleDataSource
{
public:
    CCountedSource() { ++g_nLiveSources; }
    // Runs when the last reference goes, whether the clipboard or InternalRelease dropped it, so a
    // count of 0 proves that nobody still holds a source.
    ~CCountedSource() override { --g_nLiveSources; }
};

// Renders its delayed format on request.
class CRenderingSource : public CCountedSource
{
public:
    int m_nRenders = 0;
    BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal) override
    {
        // Registering a name again returns the same number, so the callback can recognise its
        // format without storing it.
        if (lpFormatEtc->cfFormat != ::RegisterClipboardFormat(_T("CtlTest_Rendered")))
            return FALSE;
        ++m_nRenders;
        *phGlobal = MakeBlock("rendered");
        return TRUE;
    }
};

class OleDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxOleInit());
        m_cfEvent = (CLIPFORMAT)::RegisterClipboardFormat(_T("CtlTest_CF_Event"));
        ASSERT_NE(0, m_cfEvent);
    }
    void TearDown() override
    {
        // Leave nothing of ours on the clipboard for the next test.
        ::OleSetClipboard(NULL);
        // Holds only if a test gave its source to the clipboard or dropped its own reference with
        // InternalRelease; a forgotten release shows up here.
        EXPECT_EQ(0, g_nLiveSources);
    }
    CLIPFORMAT m_cfEvent = 0;
};

TEST_F(OleDataTest, RegisteredFormatRoundTripsThroughTheClipboard)
{
    // The explicit length keeps the zero bytes, at which a plain C string would end: 4 header
    // bytes, 16 characters of text and 2 trailing bytes make 22.
    const std::string payload("\x02\x00\x00\x00version-2 events\xff\xfe", 22);
    COleDataSource* pSource = new CCountedSource;
    pSource->CacheGlobalData(m_cfEvent, MakeBlock(payload));
    // Success hands the source over to the clipboard, which is why this test has no
    // InternalRelease.
    ASSERT_TRUE(pSource->SetClipboard());
    EXPECT_EQ(pSource, COleDataSource::GetClipboardOwner());

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    EXPECT_TRUE(data.IsDataAvailable(m_cfEvent));
    EXPECT_FALSE(data.IsDataAvailable((CLIPFORMAT)::RegisterClipboardFormat(_T("CtlTest_NotOffered"))));

    // Two reads give two independent copies of the same bytes.
    for (int i = 0; i < 2; ++i)
    {
        HGLOBAL h = data.GetGlobalData(m_cfEvent);
        ASSERT_NE(nullptr, h);
        ASSERT_GE(::GlobalSize(h), payload.size());
        EXPECT_EQ(payload, ReadBlock(h, payload.size()));
        ::GlobalFree(h);
    }

    // The same bytes through a memory file.
    CFile* pFile = data.GetFileData(m_cfEvent);
    ASSERT_NE(nullptr, pFile);
    char buffer[22] = {};
    EXPECT_EQ(22u, pFile->Read(buffer, 22));
    EXPECT_EQ(payload, std::string(buffer, 22));
    delete pFile;
    data.Release();

    // A new clipboard content releases the source the clipboard owned.
    ::OleSetClipboard(NULL);
    EXPECT_EQ(0, g_nLiveSources);
    EXPECT_EQ(nullptr, COleDataSource::GetClipboardOwner());
}

TEST_F(OleDataTest, FormatsAreEnumeratedAndDelayedDataIsRenderedOnDemand)
{
    CLIPFORMAT cfRendered = (CLIPFORMAT)::RegisterClipboardFormat(_T("CtlTest_Rendered"));
    CRenderingSource* pSource = new CRenderingSource;
    pSource->CacheGlobalData(m_cfEvent, MakeBlock("cached"));
    pSource->DelayRenderData(cfRendered);

    // Directly on the source's IDataObject, without the clipboard in between.
    COleDataObject data;
    // FALSE leaves the source's reference with the test, which drops it with InternalRelease after
    // data has been released.
    data.Attach(pSource->GetDataObject(), FALSE);
    std::vector<CLIPFORMAT> formats;
    data.BeginEnumFormats();
    FORMATETC fmt;
    while (data.GetNextFormat(&fmt))
    {
        EXPECT_EQ((DWORD)TYMED_HGLOBAL, fmt.tymed);
        formats.push_back(fmt.cfFormat);
    }
    // Formats come back in the order they were added, the cached one first, and listing them
    // renders nothing, as the next check shows.
    EXPECT_EQ((std::vector<CLIPFORMAT>{m_cfEvent, cfRendered}), formats);

    EXPECT_EQ(0, pSource->m_nRenders);
    HGLOBAL h = data.GetGlobalData(cfRendered);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ("rendered", ReadBlock(h, 8));
    ::GlobalFree(h);
    EXPECT_EQ(1, pSource->m_nRenders);

    // A medium the source does not offer.
    STGMEDIUM medium = {};
    // Names the format of the cached block, so what makes the request fail is the stream medium.
    FORMATETC streamFmt = {m_cfEvent, NULL, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    EXPECT_FALSE(data.GetData(m_cfEvent, &medium, &streamFmt));
    data.Release();
    pSource->InternalRelease();
}

// Renders a delayed format by writing into a memory file.
class CFileRenderingSource : public CCountedSource
{
public:
    // Writes 13 bytes without a terminator. One callback serves both media: the reader's request,
    // not this code, decides whether the bytes arrive as global memory or as a stream.
    BOOL OnRenderFileData(LPFORMATETC, CFile* pFile) override
    {
        pFile->Write("file-rendered", 13);
        return TRUE;
    }
};

TEST_F(OleDataTest, FileRenderedDataComesAsGlobalMemoryOrStream)
{
    CFileRenderingSource* pSource = new CFileRenderingSource;
    pSource->DelayRenderFileData(m_cfEvent);
    COleDataObject data;
    data.Attach(pSource->GetDataObject(), FALSE);

    HGLOBAL h = data.GetGlobalData(m_cfEvent);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ("file-rendered", ReadBlock(h, 13));
    ::GlobalFree(h);

    STGMEDIUM medium = {};
    FORMATETC streamFmt = {m_cfEvent, NULL, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    ASSERT_TRUE(data.GetData(m_cfEvent, &medium, &streamFmt));
    ASSERT_EQ((DWORD)TYMED_ISTREAM, medium.tymed);
    STATSTG stat = {};
    medium.pstm->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(13u, stat.cbSize.QuadPart);   // the file's length, not its memory block's
    char buffer[16] = {};
    ULONG nRead = 0;
    LARGE_INTEGER zero = {};
    // Rendering may leave the position at the end, so the read starts from an explicit rewind.
    medium.pstm->Seek(zero, STREAM_SEEK_SET, NULL);
    // Asking for 16 bytes and getting 13 shows that the stream ends with the text.
    medium.pstm->Read(buffer, sizeof(buffer), &nRead);
    EXPECT_EQ(13u, nRead);
    EXPECT_EQ("file-rendered", std::string(buffer, 13));
    ::ReleaseStgMedium(&medium);
    data.Release();
    pSource->InternalRelease();
}

TEST_F(OleDataTest, FlushKeepsTheDataAfterTheSourceIsGone)
{
    COleDataSource* pSource = new CCountedSource;
    pSource->CacheGlobalData(m_cfEvent, MakeBlock("flushed"));
    ASSERT_TRUE(pSource->SetClipboard());
    // Puts the data itself on the clipboard in place of the source, so the source can go while the
    // bytes stay readable.
    COleDataSource::FlushClipboard();
    EXPECT_EQ(0, g_nLiveSources);
    EXPECT_EQ(nullptr, COleDataSource::GetClipboardOwner());

    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    HGLOBAL h = data.GetGlobalData(m_cfEvent);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ("flushed", ReadBlock(h, 7));
    ::GlobalFree(h);
}

TEST_F(OleDataTest, EmptySourceOffersNothing)
{
    COleDataSource* pSource = new CCountedSource;
    pSource->CacheGlobalData(m_cfEvent, MakeBlock("x"));
    pSource->Empty();
    EXPECT_EQ(0, pSource->GetFormatCount());
    COleDataObject data;
    data.Attach(pSource->GetDataObject(), FALSE);
    EXPECT_FALSE(data.IsDataAvailable(m_cfEvent));
    EXPECT_EQ(nullptr, data.GetGlobalData(m_cfEvent));
    data.Release();
    pSource->InternalRelease();
}
} // namespace

// A thread without OLE cannot reach the clipboard: the caller hears so and keeps the source, and
// the clipboard keeps what it had.
TEST_F(OleDataTest, RefusedClipboardIsReportedAndLeavesTheSourceToTheCaller)
{
    COleDataSource* pOld = new CCountedSource;
    pOld->CacheGlobalData(m_cfEvent, MakeBlock("before"));
    ASSERT_TRUE(pOld->SetClipboard());

    struct CArgs
    {
        COleDataSource* pSource;
        // Starts as TRUE, so the check below passes only if the thread really stored a refusal.
        BOOL bResult;
    } args = {new CCountedSource, TRUE};
    args.pSource->CacheGlobalData(m_cfEvent, MakeBlock("after"));
    HANDLE hThread = ::CreateThread(
        NULL, 0,
        [](LPVOID pv) -> DWORD {
            CArgs* pArgs = (CArgs*)pv;
            // This thread has not initialised OLE, which the clipboard call needs. The argument
            // block lives on the stack of the test, which waits for the thread to end before it
            // reads the result.
            pArgs->bResult = pArgs->pSource->SetClipboard();
            return 0;
        },
        &args, 0, NULL);
    ASSERT_NE(nullptr, hThread);
    ::WaitForSingleObject(hThread, INFINITE);
    ::CloseHandle(hThread);

    EXPECT_FALSE(args.bResult);
    // One is pOld, still held by the clipboard, the other the refused source.
    EXPECT_EQ(2, g_nLiveSources) << "the refused source still belongs to the caller";
    args.pSource->InternalRelease();
    EXPECT_EQ(pOld, COleDataSource::GetClipboardOwner());
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    HGLOBAL h = data.GetGlobalData(m_cfEvent);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ("before", ReadBlock(h, 6));
    ::GlobalFree(h);
}
