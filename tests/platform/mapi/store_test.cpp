// Our mapi32.dll: the default profile and its store, messages with their ids and transacted changes,
// large values as streams, tables, moves, named properties, and notifications in this process and
// from another one.
#include "mapi_test_support.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <set>

using namespace mapitest;

namespace
{
// Drives the library through the MAPI interfaces a client uses, and goes to the store file itself
// where a test needs damage or proof that nothing was written. The MapiLibrary tests cover
// loading, logon and refusal at opening, and make a store directory where they need one; the
// MapiStore tests get an open store from the fixture. CRegistration ties a CHeard to the store
// through a sink bound to the creating thread, so notices are recorded only while that thread
// pumps its messages. Tests on the file close the store before they read or change the bytes.
const GUID kSetA = {0x00062002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const GUID kSetB = {0x00062008, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// When SetUp fails its assertion, Google Test skips the test body, so the tests use m_store
// without asking again whether it is open. Each test has a fixture of its own and counts messages
// from an empty calendar.
class MapiStore : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_store.IsOpen()); }

    // A saved message of the folder with the subject; its entry id.
    std::string AddMessage(LPMAPIFOLDER pFolder, const wchar_t* pszSubject)
    {
        LPMESSAGE pMessage = nullptr;
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns a string. A failed creation is therefore left by hand, with an
        // empty id.
        EXPECT_EQ(S_OK, pFolder->CreateMessage(nullptr, 0, &pMessage));
        if (!pMessage)
            return std::string();
        SPropValue subject = {};
        subject.ulPropTag = PR_SUBJECT_W;
        subject.Value.lpszW = const_cast<LPWSTR>(pszSubject);
        EXPECT_EQ(S_OK, HrSetOneProp(pMessage, &subject));
        // The entry id exists only after the save, so it is read after this line.
        // KEEP_OPEN_READONLY leaves the message usable for that.
        EXPECT_EQ(S_OK, pMessage->SaveChanges(KEEP_OPEN_READONLY));
        std::string entryID = CDefaultStore::GetBinary(pMessage, PR_ENTRYID);
        pMessage->Release();
        return entryID;
    }

    // An object without a subject gives an empty string. The text is copied before the buffer that
    // holds it is freed.
    std::wstring Subject(LPMAPIPROP pObject)
    {
        LPSPropValue pValue = nullptr;
        std::wstring text;
        if (SUCCEEDED(HrGetOneProp(pObject, PR_SUBJECT_W, &pValue)))
            text = pValue->Value.lpszW;
        MAPIFreeBuffer(pValue);
        return text;
    }

    // The order of these two matters: members are made from the top down and destroyed from the
    // bottom up, so the directory is there before the store opens, and the store is closed before
    // the directory goes.
    CTempStoreDir m_dir;
    CDefaultStore m_store;
};

// Records what a sink hears, and on which thread.
struct CHeard
{
    // The copied structures still hold the library's pointers, which are good only during the
    // callback. Afterwards only plain fields such as ulEventType and ulObjType may be read; the
    // ids are kept as bytes of their own below.
    std::vector<NOTIFICATION> notifications;
    // Filled in step with notifications: the same index in each vector belongs to the same notice,
    // so an index from Find serves for all of them.
    std::vector<std::string> entryIDs, parentIDs, oldIDs, oldParentIDs;
    std::set<DWORD> threads;

    // pv is the context given to HrAllocAdviseSink and must be the address of a living CHeard. One
    // call can bring several notices, so the thread is noted once and each notice apart.
    static LONG WINAPI Callback(LPVOID pv, ULONG cNotif, LPNOTIFICATION pNotifs)
    {
        CHeard* pHeard = static_cast<CHeard*>(pv);
        pHeard->threads.insert(GetCurrentThreadId());
        for (ULONG i = 0; i < cNotif; i++)
        {
            pHeard->notifications.push_back(pNotifs[i]);
            const OBJECT_NOTIFICATION& obj = pNotifs[i].info.obj;
            pHeard->entryIDs.push_back(std::string((const char*)obj.lpEntryID, obj.cbEntryID));
            pHeard->parentIDs.push_back(std::string((const char*)obj.lpParentID, obj.cbParentID));
            pHeard->oldIDs.push_back(std::string((const char*)obj.lpOldID, obj.cbOldID));
            pHeard->oldParentIDs.push_back(std::string((const char*)obj.lpOldParentID, obj.cbOldParentID));
        }
        return 0;
    }

    // The index of the first notification of that event about that entry id, or -1.
    int Find(ULONG ulEvent, const std::string& entryID) const
    {
        // The first match ends the search. A repeated event about the same object goes unnoticed
        // here, so a test that expects two of them has to count for itself.
        for (size_t i = 0; i < notifications.size(); i++)
            if (notifications[i].ulEventType == ulEvent && entryIDs[i] == entryID)
                return (int)i;
        return -1;
    }
};

// A sink around CHeard that delivers on the thread that made it, registered store-wide or on a folder.
class CRegistration
{
public:
    // heard is handed to the callback as a bare address and must outlive the registration. Google
    // Test allows no fatal assertion in a constructor, so a failed step is recorded and the later
    // ones are still tried.
    CRegistration(LPMDB pStore, const std::string& entryID, CHeard& heard) : m_pStore(pStore)
    {
        EXPECT_EQ(S_OK, HrAllocAdviseSink(CHeard::Callback, &heard, &m_pSink));
        // The second sink wraps the first and passes each call through this thread's message
        // queue. That is why a test has to pump before it can find anything in its CHeard.
        EXPECT_EQ(S_OK, HrThisThreadAdviseSink(m_pSink, &m_pThreadSink));
        // An empty id becomes a null pointer with length 0, which asks for the whole store; any
        // other id narrows the registration to that object. The mask has to include the created,
        // modified, moved and deleted events that the tests look for.
        EXPECT_EQ(S_OK, pStore->Advise((ULONG)entryID.size(), entryID.empty() ? nullptr : (LPENTRYID)entryID.data(), 0x3C,
                                       m_pThreadSink, &m_ulConnection));
        EXPECT_NE(0u, m_ulConnection);
    }
    // The connection is ended first, before this object's references to the sinks are given up.
    // Each step is guarded, because a failed step in the constructor or an earlier Unadvise leaves
    // its member null or 0.
    ~CRegistration()
    {
        if (m_ulConnection)
            m_pStore->Unadvise(m_ulConnection);
        if (m_pThreadSink)
            m_pThreadSink->Release();
        if (m_pSink)
            m_pSink->Release();
    }
    void Unadvise()
    {
        EXPECT_EQ(S_OK, m_pStore->Unadvise(m_ulConnection));
        // Zero marks the connection as ended, so that the destructor does not give the same number
        // back a second time.
        m_ulConnection = 0;
    }

private:
    // Borrowed without AddRef: the store has to stay open until the registration is destroyed.
    LPMDB m_pStore;
    LPMAPIADVISESINK m_pSink = nullptr;
    LPMAPIADVISESINK m_pThreadSink = nullptr;
    ULONG m_ulConnection = 0;
};
} // namespace

TEST(MapiLibrary, TheLibraryBesideTheProgramIsOurs)
{
    // Wine has a mapi32 of its own; only ours exports the decorated names on 64-bit.
    HMODULE hModule = GetModuleHandleW(L"mapi32.dll");
    // GetModuleHandleW finds a module only when it is loaded already, so a pass also shows that
    // the program is running with the library and not merely that one could be found.
    ASSERT_TRUE(hModule != NULL);
    // The number after the @ is the size of the arguments in bytes on 32-bit: one pointer makes 4,
    // six arguments make 24.
    EXPECT_TRUE(GetProcAddress(hModule, "UlRelease@4") != NULL);
    EXPECT_TRUE(GetProcAddress(hModule, "HrQueryAllRows@24") != NULL);
    // Both names must lead to one function, so that a caller gets the same behaviour whichever
    // form it was linked with.
    EXPECT_EQ(GetProcAddress(hModule, "HrQueryAllRows"), GetProcAddress(hModule, "HrQueryAllRows@24"));
    EXPECT_EQ(0u, MAPIFreeBuffer(nullptr));
}

TEST(MapiLibrary, LogonTakesTheDefaultProfileAndRefusesOthers)
{
    CTempStoreDir dir;
    LPMAPISESSION pSession = nullptr;
    // Tried before MAPIInitialize on purpose. The logons that follow also show that this refusal
    // left nothing behind that stops them.
    EXPECT_EQ(MAPI_E_NOT_INITIALIZED, MAPILogonEx(0, nullptr, nullptr, 0, &pSession));
    ASSERT_EQ(S_OK, MAPIInitialize(nullptr));

    // Null and an empty name both stand for the default profile, and the name is compared without
    // regard to case. MAPI_LOGON_UI appears in a case that succeeds and in one that fails, so an
    // unknown profile has to come back as an error even where a dialog is allowed.
    struct Case
    {
        const char* pszProfile;
        ULONG ulFlags;
        HRESULT hr;
    } cases[] = {
        {nullptr, MAPI_LOGON_UI, S_OK},   // no dialog is shown, the default profile is made
        {"", 0, S_OK},
        {"Dunmarrow", 0, S_OK},
        {"dunMARROW", MAPI_EXTENDED, S_OK},
        {"Outlook", MAPI_LOGON_UI, MAPI_E_LOGON_FAILED},
    };
    std::set<std::string> storeIDs;
    for (const Case& c : cases)
    {
        // Cleared for each case, since a refused logon is recognised below by the pointer still
        // being null.
        pSession = nullptr;
        EXPECT_EQ(c.hr, MAPILogonEx(0, (LPTSTR)c.pszProfile, nullptr, c.ulFlags, &pSession)) << c.pszProfile;
        if (!pSession)
            continue;
        // One store, the default one, found through a restricted table as a client looks for it.
        LPMAPITABLE pTable = nullptr;
        LPSRowSet pRows = nullptr;
        // The values of a row come in the order of these columns: lpProps[0] is the entry id and
        // lpProps[1] the name.
        SizedSPropTagArray(2, columns) = {2, {PR_ENTRYID, PR_DISPLAY_NAME_A}};
        SPropValue isDefault = {};
        isDefault.ulPropTag = PR_DEFAULT_STORE;
        isDefault.Value.b = TRUE;
        // Keeps the rows whose PR_DEFAULT_STORE is TRUE. The restriction only points at isDefault,
        // so both have to live until HrQueryAllRows has returned.
        SRestriction restriction = {};
        restriction.rt = RES_PROPERTY;
        restriction.res.resProperty.relop = RELOP_EQ;
        restriction.res.resProperty.ulPropTag = PR_DEFAULT_STORE;
        restriction.res.resProperty.lpProp = &isDefault;
        ASSERT_EQ(S_OK, pSession->GetMsgStoresTable(0, &pTable));
        ASSERT_EQ(S_OK, HrQueryAllRows(pTable, (LPSPropTagArray)&columns, &restriction, nullptr, 0, &pRows));
        ASSERT_EQ(1u, pRows->cRows);
        EXPECT_STREQ("Dunmarrow Personal Folders", pRows->aRow[0].lpProps[1].Value.lpszA);
        // Copied before FreeProws releases the row. The set stays at one element only if all four
        // accepted logons give the same id.
        storeIDs.insert(Bytes(pRows->aRow[0].lpProps[0].Value.bin));
        FreeProws(pRows);
        pTable->Release();
        EXPECT_EQ(S_OK, pSession->Logoff(0, 0, 0));
        // A count of 0 shows that neither the table nor the logoff has left a reference to the
        // session.
        EXPECT_EQ(0u, UlRelease(pSession));
    }
    EXPECT_EQ(1u, storeIDs.size());   // every logon found the same store
    MAPIUninitialize();
}

TEST(MapiLibrary, ADamagedStoreIsRefusedAndLeftAsItWas)
{
    CTempStoreDir dir;
    {
        // Opened only to have the file made, and closed at the end of the block, so that the bytes
        // read next are the finished store and the file is free to be changed.
        CDefaultStore store;
        ASSERT_TRUE(store.IsOpen());
    }
    const std::wstring strStore = StoreFileIn(dir.GetPath());
    ASSERT_FALSE(strStore.empty());
    std::string bytes = dm_test::ReadFileBytes(strStore.c_str());
    const size_t nPage = 4096;
    // The ninth page, the change log's, now holds nonsense: nothing read at opening finds the damage, the
    // first change written would.
    ASSERT_GE(bytes.size(), 9 * nPage);
    // The pattern follows the low byte of the offset: 32768 gets 0x5A, 32769 gets 0x5B, and so on
    // through all 256 values, sixteen times over the page. The other pages stay as they were.
    for (size_t i = 8 * nPage; i < 9 * nPage; i++)
        bytes[i] = (char)(0x5A ^ (i & 0xFF));
    ASSERT_TRUE(dm_test::WriteFileBytes(strStore.c_str(), bytes));

    // Done by hand and not with CDefaultStore, so that each stage has a result of its own: the
    // logon and the table of stores still succeed, and only OpenMsgStore reports the damage.
    LPMAPISESSION pSession = nullptr;
    ASSERT_EQ(S_OK, MAPIInitialize(nullptr));
    ASSERT_EQ(S_OK, MAPILogonEx(0, nullptr, nullptr, 0, &pSession));
    LPMAPITABLE pTable = nullptr;
    LPSRowSet pRows = nullptr;
    SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
    ASSERT_EQ(S_OK, pSession->GetMsgStoresTable(0, &pTable));
    ASSERT_EQ(S_OK, HrQueryAllRows(pTable, (LPSPropTagArray)&columns, nullptr, nullptr, 0, &pRows));
    ASSERT_EQ(1u, pRows->cRows);
    LPMDB pStore = nullptr;
    // A reference into the row set, so FreeProws has to wait until the store has been asked for.
    const SBinary& eid = pRows->aRow[0].lpProps[0].Value.bin;
    EXPECT_EQ(MAPI_E_CORRUPT_STORE, pSession->OpenMsgStore(0, eid.cb, (LPENTRYID)eid.lpb, nullptr, MAPI_BEST_ACCESS, &pStore));
    if (pStore)
        pStore->Release();
    FreeProws(pRows);
    pTable->Release();
    pSession->Logoff(0, 0, 0);
    pSession->Release();
    MAPIUninitialize();
    // Compared with the damaged bytes written above, after everything is closed: a refused store
    // must be neither repaired nor touched, or what could still be rescued from it might be lost.
    EXPECT_TRUE(dm_test::ReadFileBytes(strStore.c_str()) == bytes);
}

TEST(MapiLibrary, AStoreOfAnotherMakeIsRefusedWithNothingWritten)
{
    // Each store is changed as another program might change it, in the journal of a single file; opening
    // used to set the shared journal before anything was checked, and the first case used to fail only
    // after the listener had been written.
    const struct
    {
        // Run after the journal has been switched, so an empty string is a case too: it separates
        // the effect of the journal from that of a change to the tables.
        const char* pszChange;
        HRESULT hr;
    } cases[] = {
        {"ALTER TABLE changelog RENAME COLUMN seq TO sxq", MAPI_E_CORRUPT_STORE},
        {"DROP TABLE listener", MAPI_E_CORRUPT_STORE},   // a table or an index missing, which used to be made again
        {"DROP INDEX object_parent", MAPI_E_CORRUPT_STORE},
        {"CREATE TABLE extra(x)", MAPI_E_CORRUPT_STORE},
        {"CREATE TRIGGER t AFTER INSERT ON listener BEGIN DELETE FROM object; END", MAPI_E_CORRUPT_STORE},
        {"DELETE FROM info WHERE key = 'uid'", MAPI_E_CORRUPT_STORE},
        {"UPDATE info SET value = x'0102' WHERE key = 'uid'", MAPI_E_CORRUPT_STORE},
        {"", S_OK},   // only the journal: the store opens, and still nothing is written until it is changed
    };
    for (const auto& c : cases)
    {
        // A new directory for every case, so that none sees the change made by an earlier one.
        CTempStoreDir dir;
        {
            CDefaultStore store;
            ASSERT_TRUE(store.IsOpen());
        }
        const std::wstring strStore = StoreFileIn(dir.GetPath());
        sqlite3* pDb = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open16(strStore.c_str(), &pDb));
        // The switch to DELETE goes first. It brings what the shared journal still holds into the
        // store file, so that the whole store is in the one file whose bytes are compared later.
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(pDb, (std::string("PRAGMA journal_mode=DELETE;") + c.pszChange).c_str(), nullptr,
                                          nullptr, nullptr))
            << c.pszChange;
        sqlite3_close(pDb);
        const std::string bytes = dm_test::ReadFileBytes(strStore.c_str());
        // Offset 18 of an SQLite file is its write version: 1 with a rollback journal, 2 with
        // write-ahead logging. It is checked here because the comparison below says nothing about
        // the journal unless the file starts from 1.
        ASSERT_EQ(1, bytes[18]) << c.pszChange;   // the journal of a single file
        {
            CDefaultStore store;
            // The code tells a damaged store from any other failure to open, and IsOpen must agree
            // with it.
            EXPECT_EQ(c.hr, store.StoreResult()) << c.pszChange;
            EXPECT_EQ(c.hr == S_OK, store.IsOpen()) << c.pszChange;
        }
        // Read after the block has closed the store, so that a write made while closing would show
        // as well.
        EXPECT_TRUE(dm_test::ReadFileBytes(strStore.c_str()) == bytes) << c.pszChange;
        if (c.hr != S_OK)
            continue;
        // The first write, a listener, sets the shared journal.
        {
            CDefaultStore store;
            CHeard heard;
            // Destruction runs backwards: the registration unadvises while heard and the store
            // still exist. The check below then finds the shared journal still set, although the
            // listener is gone and the store closed.
            CRegistration registration(store.Store(), std::string(), heard);
        }
        EXPECT_EQ(2, dm_test::ReadFileBytes(strStore.c_str())[18]);
    }
}

// Rows that only damage or another program can have written, in a file whose tables are the store's
// own and which SQLite finds sound. Each case is SQL run on the store file, in steps on connections of
// their own (a new line between them: a changed schema is read again only by a new connection). The store
// used to open every one of them: a record cut short gave the properties before the cut, a parent
// chain in a circle or a serial handed out again was followed as it was, and a folder that the parent
// index lacked went missing from its folder's table.
TEST(MapiLibrary, AStoreWhoseRowsClaimWhatTheStoreNeverWroteIsRefused)
{
    // A message in the calendar, made as the store makes one.
    const std::string kMessage = "INSERT INTO object(kind, parent, serial, skey) SELECT 5, id, 5, randomblob(16) FROM object"
                                 " WHERE serial = 3; UPDATE info SET value = 6 WHERE key = 'nextserial';";
    // Entry ids of this store (the concatenation of blobs is text until cast).
    auto entryID = [](const char* pszSerial, const char* pszUid = "(SELECT value FROM info WHERE key = 'uid')") {
        // Puts together 4 zero bytes, the store's uid and a serial of 4 bytes with the low byte
        // first, so "05000000" is serial 5. With a uid of 16 bytes that makes the 24 bytes which
        // other tests expect of an entry id. Another pszUid makes the id of a foreign store.
        return std::string("CAST(x'00000000' || ") + pszUid + " || x'" + pszSerial + "' AS BLOB)";
    };
    // The serial picks out a folder: 2 is the Inbox, as 3 is the calendar in kMessage. A new store
    // has used the numbers up to 4, which is why the rows added here begin with 5 and move
    // nextserial to 6.
    const std::string kInbox = " WHERE serial = 2";
    // The first case needs its three steps: WHERE 0 is appended to the definition of the index so
    // that the insert adds no entry to it, and then the last 8 characters, exactly what was
    // appended, are cut off again. The table then has a folder that its index lacks, while the
    // schema reads as it should.
    const struct
    {
        // Accepted cases stand beside refused ones that differ in one point. An entry appended to
        // props passes, and the same bytes put in front are refused for their order. An entry with
        // the named id 32768, 0x8000, is refused until the named table has a row for it.
        // nextserial has to be above every serial in use, so 4 fails while object 4 exists, and
        // 4294967296 does not fit the four bytes an entry id has for it.
        std::string change;
        HRESULT hr;
    } cases[] = {
        // The parent index lacks a folder of the root (its definition changed for the insert, then back).
        {"PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = sql || ' WHERE 0' WHERE name = 'object_parent'"
         "\nINSERT INTO object(kind, parent, serial) SELECT 3, id, 5 FROM object WHERE serial = 1;"
         " UPDATE info SET value = 6 WHERE key = 'nextserial'"
         "\nPRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 8) WHERE name = 'object_parent'",
         MAPI_E_CORRUPT_STORE},
        // The next serial number: a claim about those handed out.
        {"UPDATE info SET value = 4 WHERE key = 'nextserial'", MAPI_E_CORRUPT_STORE},
        {"UPDATE info SET value = 4294967296 WHERE key = 'nextserial'", MAPI_E_CORRUPT_STORE},
        {"UPDATE info SET value = 'five' WHERE key = 'nextserial'", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO info VALUES('other', 1)", MAPI_E_CORRUPT_STORE},
        // Objects: their kinds, the folders every store has, and one tree under the store.
        {kMessage, S_OK},
        {"UPDATE object SET kind = 7 WHERE serial = 4", MAPI_E_CORRUPT_STORE},
        {"DELETE FROM object WHERE serial = 3", MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET parent = 999 WHERE serial = 4", MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET parent = (SELECT id FROM object WHERE serial = 2) WHERE serial = 3", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO object(kind, parent, serial) VALUES(1, 0, 5); UPDATE info SET value = 6 WHERE key = 'nextserial'",
         MAPI_E_CORRUPT_STORE},
        {kMessage + "UPDATE object SET parent = (SELECT id FROM object WHERE serial = 0) WHERE serial = 5", MAPI_E_CORRUPT_STORE},
        {kMessage + "INSERT INTO object(kind, parent, serial) SELECT 3, id, 6 FROM object WHERE serial = 5;"
                    " UPDATE info SET value = 7 WHERE key = 'nextserial'",
         MAPI_E_CORRUPT_STORE},
        {"INSERT INTO object(id, kind, parent, serial) VALUES(100, 3, 101, 5), (101, 3, 100, 6);"
         " UPDATE info SET value = 7 WHERE key = 'nextserial'",
         MAPI_E_CORRUPT_STORE},
        {"INSERT INTO object(id, kind, parent, serial) VALUES(100, 3, 100, 5); UPDATE info SET value = 6 WHERE key = 'nextserial'",
         MAPI_E_CORRUPT_STORE},
        {kMessage + "UPDATE object SET serial = 'x' WHERE serial = 5", MAPI_E_CORRUPT_STORE},
        {kMessage + "UPDATE object SET skey = x'01' WHERE serial = 5", MAPI_E_CORRUPT_STORE},
        {kMessage + "INSERT INTO object(kind, parent, serial, skey) SELECT 5, parent, 6, skey FROM object WHERE serial = 5;"
                    " UPDATE info SET value = 7 WHERE key = 'nextserial'",
         MAPI_E_CORRUPT_STORE},
        // Records: every entry whole, in order, of a type and size the store keeps.
        {"UPDATE object SET props = substr(props, 1, length(props) - 1)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'007F0300FFFFFFFF' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'0000' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || props AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(x'007F03000400000001000000' || props AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'007F0300020000000000' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'007F0D0000000000' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'007F0A000400000000000000' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'007F1F000100000041' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'007F1E0003000000410042' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(x'FF0F020100000000' || props AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = 'text'" + kInbox, MAPI_E_CORRUPT_STORE},
        {"UPDATE object SET props = CAST(props || x'007F03000400000001000000' AS BLOB)" + kInbox, S_OK},
        // Named properties: ids of the named range, names of either kind, and a name for every such id in a record.
        {"UPDATE object SET props = CAST(props || x'008003000400000001000000' AS BLOB)" + kInbox, MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 0, 33293, '');"
         " UPDATE object SET props = CAST(props || x'008003000400000001000000' AS BLOB)" + kInbox,
         S_OK},
        {"INSERT INTO named VALUES(32768, randomblob(16), 1, 0, 'Name')", S_OK},
        {"INSERT INTO named VALUES(5, randomblob(16), 0, 1, '')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(65535, randomblob(16), 0, 1, '')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(15), 0, 1, '')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 2, 1, '')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 0, 1, 'x')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 0, 4294967296, '')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 1, 0, '')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 1, 7, 'x')", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 1, 0, CAST(x'C328' AS TEXT))", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO named VALUES(32768, randomblob(16), 1, 0, CAST(x'610062' AS TEXT))", MAPI_E_CORRUPT_STORE},
        // The change log: events the store logs, about objects of this store; AUTOINCREMENT's number.
        {"INSERT INTO changelog(t, event, objtype, eid, parent, oldid, oldparent) VALUES(1, 4, 5, " + entryID("05000000") +
             ", " + entryID("03000000") + ", x'', x'')",
         S_OK},
        {"INSERT INTO changelog(t, event, objtype, eid, parent, oldid, oldparent) VALUES(1, 3, 5, " + entryID("05000000") +
             ", " + entryID("03000000") + ", x'', x'')",
         MAPI_E_CORRUPT_STORE},
        {"INSERT INTO changelog(t, event, objtype, eid, parent, oldid, oldparent) VALUES(1, 4, 5, x'0102', " +
             entryID("03000000") + ", x'', x'')",
         MAPI_E_CORRUPT_STORE},
        {"INSERT INTO changelog(t, event, objtype, eid, parent, oldid, oldparent) VALUES(1, 4, 5, " +
             entryID("05000000", "randomblob(16)") + ", " + entryID("03000000") + ", x'', x'')",
         MAPI_E_CORRUPT_STORE},
        {"INSERT INTO changelog(t, event, objtype, eid, parent, oldid, oldparent) VALUES(1, 32, 5, " + entryID("05000000") +
             ", " + entryID("03000000") + ", x'', x'')",
         MAPI_E_CORRUPT_STORE},
        {"INSERT INTO sqlite_sequence VALUES('other', 1)", MAPI_E_CORRUPT_STORE},
        {"INSERT INTO listener VALUES('x')", MAPI_E_CORRUPT_STORE},
    };
    for (const auto& c : cases)
    {
        CTempStoreDir dir;
        {
            CDefaultStore store;
            ASSERT_TRUE(store.IsOpen());
        }
        const std::wstring strStore = StoreFileIn(dir.GetPath());
        std::string steps = "PRAGMA journal_mode=DELETE\n" + c.change;
        for (size_t nStart = 0; nStart <= steps.size();)
        {
            size_t nEnd = steps.find('\n', nStart);
            if (nEnd == std::string::npos)
                nEnd = steps.size();
            sqlite3* pDb = nullptr;
            ASSERT_EQ(SQLITE_OK, sqlite3_open16(strStore.c_str(), &pDb));
            EXPECT_EQ(SQLITE_OK, sqlite3_exec(pDb, steps.substr(nStart, nEnd - nStart).c_str(), nullptr, nullptr, nullptr))
                << c.change << ": " << sqlite3_errmsg(pDb);
            // Closed before the next step and before the bytes are read, but only after
            // sqlite3_errmsg has been asked, since the message belongs to the connection.
            sqlite3_close(pDb);
            nStart = nEnd + 1;
        }
        // What the SQL left is the state to keep: whether the store is accepted or refused,
        // opening it must not change a byte.
        const std::string bytes = dm_test::ReadFileBytes(strStore.c_str());
        {
            CDefaultStore store;
            EXPECT_EQ(c.hr, store.StoreResult()) << c.change;
            EXPECT_EQ(c.hr == S_OK, store.IsOpen()) << c.change;
        }
        EXPECT_TRUE(dm_test::ReadFileBytes(strStore.c_str()) == bytes) << c.change;
    }
}

TEST(MapiLibrary, AProgramMayLoadAndFreeTheLibraryForEachSession)
{
    // The calendar's provider loads the library when it is made and frees it when it goes, a thousand
    // times in a long run. A copy under another name is loaded apart from the one this program links.
    CTempStoreDir dir;
    wchar_t szOurs[MAX_PATH], szTemp[MAX_PATH];
    // The library this program runs with is the source, so the copy is the same build under
    // another name.
    ASSERT_NE(0u, GetModuleFileNameW(GetModuleHandleW(L"mapi32.dll"), szOurs, MAX_PATH));
    GetTempPathW(MAX_PATH, szTemp);
    // The process id keeps test programs that run at the same time from using each other's copy.
    const std::wstring strCopy = std::wstring(szTemp) + L"dm-mapi-copy-" + std::to_wstring(GetCurrentProcessId()) + L".dll";
    ASSERT_TRUE(CopyFileW(szOurs, strCopy.c_str(), FALSE));
    // A failed assertion in this lambda leaves only the session, not the test. The number i tells
    // in the output which load it was.
    auto session = [&strCopy](int i) {
        HMODULE hModule = LoadLibraryW(strCopy.c_str());
        ASSERT_TRUE(hModule != NULL) << "load " << i;
        // Each function is looked up in the copy. A plain call would reach the linked library, a
        // separate module with its own state, and say nothing about the one being loaded and
        // freed.
        auto pfnInitialize = reinterpret_cast<HRESULT(WINAPI*)(LPVOID)>(GetProcAddress(hModule, "MAPIInitialize"));
        auto pfnUninitialize = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(hModule, "MAPIUninitialize"));
        auto pfnLogon = reinterpret_cast<HRESULT(WINAPI*)(ULONG_PTR, LPTSTR, LPTSTR, ULONG, LPMAPISESSION*)>(
            GetProcAddress(hModule, "MAPILogonEx"));
        auto pfnFreeProws = reinterpret_cast<void(WINAPI*)(LPSRowSet)>(GetProcAddress(hModule, "FreeProws"));
        auto pfnAllocSink = reinterpret_cast<HRESULT(WINAPI*)(LPNOTIFCALLBACK, LPVOID, LPMAPIADVISESINK*)>(
            GetProcAddress(hModule, "HrAllocAdviseSink"));
        ASSERT_TRUE(pfnInitialize && pfnUninitialize && pfnLogon && pfnFreeProws && pfnAllocSink);
        ASSERT_EQ(S_OK, pfnInitialize(nullptr)) << "load " << i;
        // A session as the provider has one: the default store opened and listened to.
        LPMAPISESSION pSession = nullptr;
        LPMAPITABLE pTable = nullptr;
        LPSRowSet pRows = nullptr;
        LPMDB pStore = nullptr;
        LPMAPIADVISESINK pSink = nullptr;
        ULONG ulConnection = 0;
        SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
        EXPECT_EQ(S_OK, pfnLogon(0, nullptr, nullptr, 0, &pSession)) << "load " << i;
        // Each step runs only if the one before it worked, so a failure leaves pStore null and is
        // reported below. SetColumns and QueryRows do here what HrQueryAllRows does in the other
        // tests, since that function is not fetched from the copy.
        if (pSession && SUCCEEDED(pSession->GetMsgStoresTable(0, &pTable)) &&
            SUCCEEDED(pTable->SetColumns((LPSPropTagArray)&columns, 0)) && SUCCEEDED(pTable->QueryRows(1, 0, &pRows)) &&
            pRows->cRows == 1)
        {
            const SBinary& eid = pRows->aRow[0].lpProps[0].Value.bin;
            pSession->OpenMsgStore(0, eid.cb, (LPENTRYID)eid.lpb, nullptr, MAPI_BEST_ACCESS, &pStore);
        }
        EXPECT_TRUE(pStore != nullptr) << "load " << i;
        // The lambda captures nothing, so it converts to the plain function pointer that the sink
        // takes. The registration is made and ended at once: what matters is that the library is
        // freed after a listener has existed.
        if (pStore && SUCCEEDED(pfnAllocSink([](LPVOID, ULONG, LPNOTIFICATION) -> LONG { return 0; }, nullptr, &pSink)))
        {
            EXPECT_EQ(S_OK, pStore->Advise(0, nullptr, fnevObjectCreated, pSink, &ulConnection)) << "load " << i;
            pStore->Unadvise(ulConnection);
            pSink->Release();
        }
        // What the copy has handed out goes back before its MAPIUninitialize, and FreeLibrary
        // comes last, because the release calls run code inside the module.
        if (pRows)
            pfnFreeProws(pRows);
        for (IUnknown* p : {(IUnknown*)pStore, (IUnknown*)pTable})
            if (p)
                p->Release();
        if (pSession)
        {
            pSession->Logoff(0, 0, 0);
            pSession->Release();
        }
        pfnUninitialize();
        FreeLibrary(hModule);
    };
    // Freed after a session, the library is still there for the next one: what its runtime keeps from
    // each load is kept once, not a thousand times.
    session(0);
    // GetModuleHandleW adds no reference, and the session has given up its own, so the copy is
    // found only because something else keeps it loaded.
    EXPECT_TRUE(GetModuleHandleW(strCopy.c_str()) != NULL);
    // The second session runs in the module that stayed, which shows that it can be initialized
    // again after MAPIUninitialize.
    session(1);
    DeleteFileW(strCopy.c_str());   // refused while the copy is loaded; the temporary folder is cleared later
}

TEST_F(MapiStore, TheInboxNamesTheCalendar)
{
    LPSPropValue pValue = nullptr;
    ASSERT_EQ(S_OK, HrGetOneProp(m_store.Calendar(), PR_DISPLAY_NAME_W, &pValue));
    EXPECT_STREQ(L"Calendar", pValue->Value.lpszW);
    MAPIFreeBuffer(pValue);
    // CalendarID and the folder's own PR_ENTRYID must be the same bytes: the notification tests
    // register with CalendarID and compare the parents they hear of with it.
    EXPECT_EQ(m_store.CalendarID(), CDefaultStore::GetBinary(m_store.Calendar(), PR_ENTRYID));
    EXPECT_NE(m_store.CalendarID(), CDefaultStore::GetBinary(m_store.Inbox(), PR_ENTRYID));
    // Only its presence is checked here; the test of moved messages opens the folder behind it.
    EXPECT_EQ(S_OK, HrGetOneProp(m_store.Store(), PR_IPM_WASTEBASKET_ENTRYID, &pValue));
    MAPIFreeBuffer(pValue);
}

TEST_F(MapiStore, MessagesGetUniqueIdsAndKeepChangesUntilSaved)
{
    LPMESSAGE pMessage = nullptr;
    ASSERT_EQ(S_OK, m_store.Calendar()->CreateMessage(nullptr, 0, &pMessage));
    // The search key is there from the start, the entry id once the message is saved.
    EXPECT_EQ(16u, CDefaultStore::GetBinary(pMessage, PR_SEARCH_KEY).size());
    LPSPropValue pValue = nullptr;
    EXPECT_EQ(MAPI_E_NOT_FOUND, HrGetOneProp(pMessage, PR_ENTRYID, &pValue));

    FILETIME ft = {0x12345678, 0x01D9ABCD};
    const BYTE abBlob[] = {1, 0, 2, 0xFF};
    // Text outside ASCII, a number, a time and a binary value. The blob has a zero byte inside, so
    // a value cut at the first zero would be noticed.
    SPropValue props[4] = {};
    props[0].ulPropTag = PR_SUBJECT_W;
    props[0].Value.lpszW = const_cast<LPWSTR>(L"Caf\u00e9 \u2603");
    props[1].ulPropTag = PR_IMPORTANCE;
    props[1].Value.l = 2;
    props[2].ulPropTag = PR_CREATION_TIME;
    props[2].Value.ft = ft;
    props[3].ulPropTag = PROP_TAG(PT_BINARY, 0x6700);
    props[3].Value.bin.cb = sizeof(abBlob);
    props[3].Value.bin.lpb = const_cast<LPBYTE>(abBlob);
    LPSPropProblemArray pProblems = nullptr;
    ASSERT_EQ(S_OK, pMessage->SetProps(4, props, &pProblems));
    // SetProps can return S_OK and still refuse single properties in the problem array, so the
    // null pointer is what shows that all four were taken.
    EXPECT_TRUE(pProblems == nullptr);
    // Its own ids are the store's to give.
    SPropValue entryID = {};
    entryID.ulPropTag = PR_ENTRYID;
    EXPECT_EQ(MAPI_E_COMPUTED, HrSetOneProp(pMessage, &entryID));

    // Nothing is in the folder before SaveChanges.
    EXPECT_EQ(0u, CDefaultStore::EntryIDs(m_store.Calendar()).size());
    ASSERT_EQ(S_OK, pMessage->SaveChanges(KEEP_OPEN_READWRITE));
    std::string firstID = CDefaultStore::GetBinary(pMessage, PR_ENTRYID);
    std::string firstKey = CDefaultStore::GetBinary(pMessage, PR_SEARCH_KEY);
    EXPECT_EQ(24u, firstID.size());
    ASSERT_EQ(1u, CDefaultStore::EntryIDs(m_store.Calendar()).size());

    // A change made since is seen by another opening only when saved.
    props[1].Value.l = 0;
    // The saved importance is 2 and this sets 0. The other opening must still read 2; the 0 is
    // found after the next save.
    ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &props[1]));
    LPMESSAGE pOther = m_store.Open(firstID);
    ASSERT_TRUE(pOther != nullptr);
    ASSERT_EQ(S_OK, HrGetOneProp(pOther, PR_IMPORTANCE, &pValue));
    EXPECT_EQ(2, pValue->Value.l);
    MAPIFreeBuffer(pValue);
    pOther->Release();
    // The flag decides what the open object may still do: the save with KEEP_OPEN_READWRITE
    // allowed the change above, and this one ends all writing through pMessage.
    ASSERT_EQ(S_OK, pMessage->SaveChanges(KEEP_OPEN_READONLY));
    EXPECT_EQ(MAPI_E_NO_ACCESS, HrSetOneProp(pMessage, &props[1]));
    pMessage->Release();

    pOther = m_store.Open(firstID);
    ASSERT_TRUE(pOther != nullptr);
    // The checks below go by position in this list. The last property was never set, which turns
    // the whole result into a warning; its slot carries the property's id with the type PT_ERROR,
    // and the reason as its value.
    SizedSPropTagArray(6, tags) = {6, {PR_SUBJECT_W, PR_SUBJECT_A, PR_IMPORTANCE, PR_CREATION_TIME,
                                       PROP_TAG(PT_BINARY, 0x6700), PR_BODY_W}};
    ULONG cValues = 0;
    LPSPropValue pValues = nullptr;
    ASSERT_EQ(MAPI_W_ERRORS_RETURNED, pOther->GetProps((LPSPropTagArray)&tags, 0, &cValues, &pValues));
    ASSERT_EQ(6u, cValues);
    EXPECT_STREQ(L"Caf\u00e9 \u2603", pValues[0].Value.lpszW);
    EXPECT_STREQ("Caf\xe9 ?", pValues[1].Value.lpszA);   // an 8-bit reader gets the ANSI code page's best
    EXPECT_EQ(0, pValues[2].Value.l);
    EXPECT_EQ(0, memcmp(&ft, &pValues[3].Value.ft, sizeof(ft)));
    EXPECT_EQ(std::string((const char*)abBlob, sizeof(abBlob)), Bytes(pValues[4].Value.bin));
    EXPECT_EQ(PROP_TAG(PT_ERROR, PROP_ID(PR_BODY_W)), pValues[5].ulPropTag);
    EXPECT_EQ(MAPI_E_NOT_FOUND, pValues[5].Value.err);
    MAPIFreeBuffer(pValues);

    // Deleted properties are gone once saved; another message has ids of its own.
    SizedSPropTagArray(1, importance) = {1, {PR_IMPORTANCE}};
    ASSERT_EQ(S_OK, pOther->DeleteProps((LPSPropTagArray)&importance, nullptr));
    ASSERT_EQ(S_OK, pOther->SaveChanges(0));
    pOther->Release();
    pOther = m_store.Open(firstID);
    EXPECT_EQ(MAPI_E_NOT_FOUND, HrGetOneProp(pOther, PR_IMPORTANCE, &pValue));
    pOther->Release();

    std::string secondID = AddMessage(m_store.Calendar(), L"second");
    LPMESSAGE pSecond = m_store.Open(secondID);
    EXPECT_NE(firstID, secondID);
    EXPECT_NE(firstKey, CDefaultStore::GetBinary(pSecond, PR_SEARCH_KEY));
    pSecond->Release();

    // Opened for reading, a message takes no change.
    ULONG ulType = 0;
    LPMESSAGE pReadOnly = nullptr;
    // Flags of 0 ask for reading only, unlike MAPI_BEST_ACCESS elsewhere, so the refusal comes
    // from the way the message was opened and not from an earlier save.
    ASSERT_EQ(S_OK, m_store.Store()->OpenEntry((ULONG)firstID.size(), (LPENTRYID)firstID.data(), nullptr, 0, &ulType,
                                               (LPUNKNOWN*)&pReadOnly));
    EXPECT_EQ((ULONG)MAPI_MESSAGE, ulType);
    EXPECT_EQ(MAPI_E_NO_ACCESS, HrSetOneProp(pReadOnly, &props[1]));
    pReadOnly->Release();
}

TEST_F(MapiStore, LargeValuesComeThroughStreams)
{
    // 80,000 bytes in UTF-16. The one different character stands at the very end, so a lost tail
    // or a wrong conversion shows in the comparison.
    std::wstring body(40000, L'x');
    body[39999] = L'\u00e9';
    LPMESSAGE pMessage = nullptr;
    ASSERT_EQ(S_OK, m_store.Calendar()->CreateMessage(nullptr, 0, &pMessage));
    SPropValue value = {};
    value.ulPropTag = PR_BODY_W;
    value.Value.lpszW = const_cast<LPWSTR>(body.c_str());
    ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &value));
    value.ulPropTag = PR_SUBJECT_W;
    value.Value.lpszW = const_cast<LPWSTR>(L"short");
    ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &value));
    ASSERT_EQ(S_OK, pMessage->SaveChanges(0));
    std::string entryID = CDefaultStore::GetBinary(pMessage, PR_ENTRYID);
    pMessage->Release();

    pMessage = m_store.Open(entryID);
    LPSPropValue pValue = nullptr;
    // The body is too large to be handed over as a property value, and the error says so. The
    // short subject of the same message still comes directly.
    EXPECT_EQ(MAPI_E_NOT_ENOUGH_MEMORY, HrGetOneProp(pMessage, PR_BODY_W, &pValue));
    EXPECT_EQ(S_OK, HrGetOneProp(pMessage, PR_SUBJECT_W, &pValue));
    MAPIFreeBuffer(pValue);

    IStream* pStream = nullptr;
    ASSERT_EQ(S_OK, pMessage->OpenProperty(PR_BODY_W, &IID_IStream, 0, 0, (LPUNKNOWN*)&pStream));
    STATSTG stat = {};
    ASSERT_EQ(S_OK, pStream->Stat(&stat, STATFLAG_NONAME));
    // 40,000 characters of two bytes each, with no terminator counted.
    ASSERT_EQ(body.size() * 2, stat.cbSize.QuadPart);
    std::wstring read(body.size(), L'\0');
    ULONG cbRead = 0;
    ASSERT_EQ(S_OK, pStream->Read(&read[0], (ULONG)(body.size() * 2), &cbRead));
    EXPECT_EQ(body, read);
    pStream->Release();
    // The 8-bit form of the same text, and no stream to write into.
    ASSERT_EQ(S_OK, pMessage->OpenProperty(PR_BODY_A, &IID_IStream, 0, 0, (LPUNKNOWN*)&pStream));
    ASSERT_EQ(S_OK, pStream->Stat(&stat, STATFLAG_NONAME));
    // One byte for each character makes 40,000: the accented one at the end also takes a single
    // byte in the code page expected here.
    EXPECT_EQ(body.size(), stat.cbSize.QuadPart);
    pStream->Release();
    EXPECT_EQ(MAPI_E_NO_SUPPORT, pMessage->OpenProperty(PR_BODY_W, &IID_IStream, 0, MAPI_MODIFY, (LPUNKNOWN*)&pStream));
    EXPECT_EQ(MAPI_E_NOT_FOUND, pMessage->OpenProperty(PR_RTF_COMPRESSED, &IID_IStream, 0, 0, (LPUNKNOWN*)&pStream));
    pMessage->Release();
}

TEST_F(MapiStore, TablesAreRestrictedByPropertyAndMessagesDeleted)
{
    // Made one after the other, in the order in which the table is expected to list them.
    std::string a = AddMessage(m_store.Calendar(), L"a"), b = AddMessage(m_store.Calendar(), L"b"),
                c = AddMessage(m_store.Calendar(), L"c");
    AddMessage(m_store.Inbox(), L"b");   // another folder's
    LPMESSAGE pB = m_store.Open(b);
    std::string keyB = CDefaultStore::GetBinary(pB, PR_SEARCH_KEY);
    pB->Release();

    // Gives the entry ids found, and the result through rhr, so that it serves for queries meant
    // to fail as well. pRows starts as null and the loop tests it, so a query without rows yields
    // an empty list.
    auto query = [this](const SRestriction* pRestriction, LONG crowsMax, HRESULT& rhr) {
        std::vector<std::string> ids;
        LPMAPITABLE pTable = nullptr;
        LPSRowSet pRows = nullptr;
        SizedSPropTagArray(1, columns) = {1, {PR_ENTRYID}};
        EXPECT_EQ(S_OK, m_store.Calendar()->GetContentsTable(0, &pTable));
        rhr = HrQueryAllRows(pTable, (LPSPropTagArray)&columns, const_cast<LPSRestriction>(pRestriction), nullptr, crowsMax,
                             &pRows);
        for (ULONG i = 0; pRows && i < pRows->cRows; i++)
            ids.push_back(Bytes(pRows->aRow[i].lpProps[0].Value.bin));
        FreeProws(pRows);
        pTable->Release();
        return ids;
    };
    SPropValue key = {};
    key.ulPropTag = PR_SEARCH_KEY;
    key.Value.bin.cb = (ULONG)keyB.size();
    key.Value.bin.lpb = (LPBYTE)keyB.data();
    SPropValue subject = {};
    // The subjects were set as wide strings and this one is asked for in 8 bits, so the two forms
    // have to be matched inside the store.
    subject.ulPropTag = PR_SUBJECT_A;
    subject.Value.lpszA = const_cast<LPSTR>("c");
    SRestriction byKey = {}, bySubject = {}, notKey = {}, both = {};
    byKey.rt = bySubject.rt = notKey.rt = RES_PROPERTY;
    byKey.res.resProperty = {RELOP_EQ, PR_SEARCH_KEY, &key};
    bySubject.res.resProperty = {RELOP_EQ, PR_SUBJECT_A, &subject};
    notKey.res.resProperty = {RELOP_NE, PR_SEARCH_KEY, &key};
    both.rt = RES_AND;
    // With a single condition this means the same as byKey. It is refused all the same, so the
    // refusal depends on the kind of restriction and not on how much it holds.
    both.res.resAnd.cRes = 1;
    both.res.resAnd.lpRes = &byKey;

    HRESULT hr;
    EXPECT_EQ(std::vector<std::string>({a, b, c}), query(nullptr, 0, hr));
    EXPECT_EQ(std::vector<std::string>({b}), query(&byKey, 0, hr));
    EXPECT_EQ(std::vector<std::string>({c}), query(&bySubject, 0, hr));
    EXPECT_EQ(std::vector<std::string>({a, c}), query(&notKey, 0, hr));
    query(&both, 0, hr);
    EXPECT_EQ(MAPI_E_TOO_COMPLEX, hr);
    // A limit of 2 with three messages is an error, not a list cut to two. The 0 in the other
    // queries sets no limit.
    query(nullptr, 2, hr);
    EXPECT_EQ(MAPI_E_TABLE_TOO_BIG, hr);

    SBinary bins[2] = {{(ULONG)b.size(), (LPBYTE)b.data()}, {(ULONG)b.size(), (LPBYTE)b.data()}};
    ENTRYLIST list = {1, bins};
    EXPECT_EQ(S_OK, m_store.Calendar()->DeleteMessages(&list, 0, nullptr, 0));
    EXPECT_EQ(std::vector<std::string>({a, c}), query(nullptr, 0, hr));
    EXPECT_TRUE(m_store.Open(b) == nullptr);
    // The message is gone already. The second attempt gives a warning and not an error, so a
    // caller that tests with SUCCEEDED would take it for a deletion.
    EXPECT_EQ(MAPI_W_PARTIAL_COMPLETION, m_store.Calendar()->DeleteMessages(&list, 0, nullptr, 0));
}

TEST_F(MapiStore, AMovedMessageKeepsItsSearchKeyUnderANewEntryId)
{
    std::string entryID = AddMessage(m_store.Calendar(), L"moving");
    LPMESSAGE pMessage = m_store.Open(entryID);
    // Read before the move, because the old entry id opens nothing afterwards.
    std::string key = CDefaultStore::GetBinary(pMessage, PR_SEARCH_KEY);
    pMessage->Release();

    std::string deletedID = CDefaultStore::GetBinary(m_store.Store(), PR_IPM_WASTEBASKET_ENTRYID);
    ULONG ulType = 0;
    LPMAPIFOLDER pDeleted = nullptr;
    ASSERT_EQ(S_OK, m_store.Store()->OpenEntry((ULONG)deletedID.size(), (LPENTRYID)deletedID.data(), nullptr,
                                               MAPI_BEST_ACCESS, &ulType, (LPUNKNOWN*)&pDeleted));
    SBinary bin = {(ULONG)entryID.size(), (LPBYTE)entryID.data()};
    ENTRYLIST list = {1, &bin};
    ASSERT_EQ(S_OK, m_store.Calendar()->CopyMessages(&list, nullptr, pDeleted, 0, nullptr, MESSAGE_MOVE));

    EXPECT_TRUE(CDefaultStore::EntryIDs(m_store.Calendar()).empty());
    EXPECT_TRUE(m_store.Open(entryID) == nullptr);
    // The move hands back no new id, so it is found by listing the target folder, where nothing
    // else has been put.
    std::vector<std::string> moved = CDefaultStore::EntryIDs(pDeleted);
    ASSERT_EQ(1u, moved.size());
    EXPECT_NE(entryID, moved[0]);
    pMessage = m_store.Open(moved[0]);
    EXPECT_EQ(key, CDefaultStore::GetBinary(pMessage, PR_SEARCH_KEY));
    EXPECT_EQ(deletedID, CDefaultStore::GetBinary(pMessage, PR_PARENT_ENTRYID));
    pMessage->Release();
    // Entry ids are never given twice.
    std::string newID = AddMessage(m_store.Calendar(), L"new");
    EXPECT_NE(entryID, newID);
    EXPECT_NE(moved[0], newID);
    pDeleted->Release();
}

TEST_F(MapiStore, NamedPropertiesHaveOneIdPerSetAndIdInTheStore)
{
    std::string entryID = AddMessage(m_store.Calendar(), L"named");
    LPMESSAGE pMessage = m_store.Open(entryID);
    // Takes the names by value, so that the pointers collected here refer to copies which live as
    // long as the call. The tags come back in the order of the names.
    auto ids = [pMessage](std::vector<MAPINAMEID> names, ULONG ulFlags, HRESULT& rhr) {
        std::vector<LPMAPINAMEID> pointers;
        for (MAPINAMEID& name : names)
            pointers.push_back(&name);
        LPSPropTagArray pTags = nullptr;
        rhr = pMessage->GetIDsFromNames((ULONG)pointers.size(), pointers.data(), ulFlags, &pTags);
        // Without an array both ends of the range are null, which makes an empty vector.
        std::vector<ULONG> tags(pTags ? pTags->aulPropTag : nullptr, pTags ? pTags->aulPropTag + pTags->cValues : nullptr);
        MAPIFreeBuffer(pTags);
        return tags;
    };
    // 0x8205 appears in two sets, and the first set also has 0x8208: neither the set nor the
    // number alone may decide which id is given.
    MAPINAMEID a8205 = {const_cast<LPGUID>(&kSetA), MNID_ID, {0x8205}};
    MAPINAMEID b8205 = {const_cast<LPGUID>(&kSetB), MNID_ID, {0x8205}};
    MAPINAMEID a8208 = {const_cast<LPGUID>(&kSetA), MNID_ID, {0x8208}};
    MAPINAMEID named = {const_cast<LPGUID>(&kSetA), MNID_STRING, {0}};
    // Kind is a union and its braces fill the number, so the pointer to the string has to be
    // assigned afterwards.
    named.Kind.lpwstrName = const_cast<LPWSTR>(L"Keywords");

    HRESULT hr;
    // Without MAPI_CREATE an unknown name is not added. It comes back as a tag of type PT_ERROR
    // with the id 0, under a warning.
    std::vector<ULONG> none = ids({a8205}, 0, hr);
    EXPECT_EQ(MAPI_W_ERRORS_RETURNED, hr);
    EXPECT_EQ(std::vector<ULONG>({PROP_TAG(PT_ERROR, 0)}), none);

    std::vector<ULONG> made = ids({a8205, b8205, a8208, named}, MAPI_CREATE, hr);
    EXPECT_EQ(S_OK, hr);
    // Ids are handed out upwards from 0x8000 in the order asked for, and the type is left at 0:
    // the second name gets the id 0x8001 and so the tag 0x80010000.
    EXPECT_EQ(std::vector<ULONG>({0x80000000u, 0x80010000u, 0x80020000u, 0x80030000u}), made);
    // MAPI_CREATE on known names makes nothing new: both keep their ids, and the answer follows
    // the new order of the question.
    EXPECT_EQ(std::vector<ULONG>({0x80010000u, 0x80000000u}), ids({b8205, a8205}, MAPI_CREATE, hr));

    // The same ids for every object of the store.
    LPMESSAGE pOther = m_store.Open(AddMessage(m_store.Calendar(), L"other"));
    MAPINAMEID* pName = &a8208;
    LPSPropTagArray pTags = nullptr;
    ASSERT_EQ(S_OK, pOther->GetIDsFromNames(1, &pName, 0, &pTags));
    EXPECT_EQ(0x80020000u, pTags->aulPropTag[0]);
    MAPIFreeBuffer(pTags);
    pOther->Release();

    // And back to names: without strings, the string name stays out; an id below 0x8000 has no name.
    SizedSPropTagArray(4, tags) = {4, {PROP_TAG(PT_LONG, 0x8001), PROP_TAG(PT_LONG, 0x8003), PROP_TAG(PT_LONG, 0x8002), PR_SUBJECT_W}};
    // GetNamesFromIDs takes the address of a pointer to the tags, so the array needs a pointer
    // variable of its own.
    LPSPropTagArray pAsked = (LPSPropTagArray)&tags;
    ULONG cNames = 0;
    LPMAPINAMEID* ppNames = nullptr;
    ASSERT_EQ(MAPI_W_ERRORS_RETURNED, pMessage->GetNamesFromIDs(&pAsked, nullptr, MAPI_NO_STRINGS, &cNames, &ppNames));
    ASSERT_EQ(4u, cNames);
    ASSERT_TRUE(ppNames[0] != nullptr);
    // The answers keep the places of the question: 0x8001 is 0x8205 of kSetB and 0x8002 is 0x8208
    // of kSetA. Places 1 and 3 are null, which is why the whole result is a warning.
    EXPECT_TRUE(IsEqualGUID(kSetB, *ppNames[0]->lpguid));
    EXPECT_EQ(0x8205, ppNames[0]->Kind.lID);
    EXPECT_TRUE(ppNames[1] == nullptr);
    ASSERT_TRUE(ppNames[2] != nullptr);
    EXPECT_EQ(0x8208, ppNames[2]->Kind.lID);
    EXPECT_TRUE(ppNames[3] == nullptr);
    MAPIFreeBuffer(ppNames);
    pMessage->Release();
}

TEST_F(MapiStore, BothRegistrationsHearChangesOnTheirThread)
{
    // Declared before the registrations, which hold their addresses, and so destroyed after them.
    CHeard store, folder;
    CRegistration storeWide(m_store.Store(), std::string(), store);
    CRegistration onCalendar(m_store.Store(), m_store.CalendarID(), folder);

    std::string entryID = AddMessage(m_store.Calendar(), L"new");
    std::string inboxID = AddMessage(m_store.Inbox(), L"mail");
    // Delivered through this thread's messages only.
    EXPECT_TRUE(store.notifications.empty());
    // The Inbox message is made last, so once the store-wide registration has heard of it, the
    // notice of the calendar's message has come as well. nCreated can therefore be asserted
    // without another wait.
    ASSERT_TRUE(PumpUntil([&] { return store.Find(fnevObjectCreated, inboxID) >= 0 && folder.Find(fnevObjectCreated, entryID) >= 0; }));
    EXPECT_EQ(std::set<DWORD>({GetCurrentThreadId()}), store.threads);
    EXPECT_EQ(std::set<DWORD>({GetCurrentThreadId()}), folder.threads);
    int nCreated = store.Find(fnevObjectCreated, entryID);
    ASSERT_GE(nCreated, 0);
    EXPECT_EQ((ULONG)MAPI_MESSAGE, store.notifications[nCreated].info.obj.ulObjType);
    EXPECT_EQ(m_store.CalendarID(), store.parentIDs[nCreated]);
    EXPECT_LT(folder.Find(fnevObjectCreated, inboxID), 0);   // another folder's change

    LPMESSAGE pMessage = m_store.Open(entryID);
    SPropValue subject = {};
    subject.ulPropTag = PR_SUBJECT_W;
    subject.Value.lpszW = const_cast<LPWSTR>(L"changed");
    ASSERT_EQ(S_OK, HrSetOneProp(pMessage, &subject));
    ASSERT_EQ(S_OK, pMessage->SaveChanges(0));
    pMessage->Release();
    ASSERT_TRUE(PumpUntil([&] { return folder.Find(fnevObjectModified, entryID) >= 0 && store.Find(fnevObjectModified, entryID) >= 0; }));

    SBinary bin = {(ULONG)entryID.size(), (LPBYTE)entryID.data()};
    ENTRYLIST list = {1, &bin};
    // A move out of the calendar is news for the calendar's registration, although the message now
    // lies in the Inbox. The notice is found under the new id and carries the old id and the old
    // folder beside it.
    ASSERT_EQ(S_OK, m_store.Calendar()->CopyMessages(&list, nullptr, m_store.Inbox(), 0, nullptr, MESSAGE_MOVE));
    std::vector<std::string> inbox = CDefaultStore::EntryIDs(m_store.Inbox());
    ASSERT_EQ(2u, inbox.size());
    // The call returns no new id. Of the two messages in the Inbox, the moved one is the one that
    // is not inboxID.
    std::string movedID = inbox[0] == inboxID ? inbox[1] : inbox[0];
    ASSERT_TRUE(PumpUntil([&] { return folder.Find(fnevObjectMoved, movedID) >= 0; }));
    int nMoved = folder.Find(fnevObjectMoved, movedID);
    EXPECT_EQ(entryID, folder.oldIDs[nMoved]);
    EXPECT_EQ(m_store.CalendarID(), folder.oldParentIDs[nMoved]);
    EXPECT_EQ(CDefaultStore::GetBinary(m_store.Inbox(), PR_ENTRYID), folder.parentIDs[nMoved]);

    // Once unadvised, the folder's registration hears nothing more.
    onCalendar.Unadvise();
    size_t nHeard = folder.notifications.size();
    std::string lastID = AddMessage(m_store.Calendar(), L"last");
    // The store-wide registration is still active and signals that the change has been announced;
    // only then does an unchanged count say something about the other one.
    ASSERT_TRUE(PumpUntil([&] { return store.Find(fnevObjectCreated, lastID) >= 0; }));
    EXPECT_EQ(nHeard, folder.notifications.size());
}

TEST_F(MapiStore, NoticesWaitingWhenTheSinkIsReleasedAreDropped)
{
    // Declared outside the block, so that it can still be looked at when the registration is gone.
    CHeard heard;
    {
        CRegistration onCalendar(m_store.Store(), m_store.CalendarID(), heard);
        AddMessage(m_store.Calendar(), L"unheard");
        // The notice is in this thread's queue before anyone takes it.
        DWORD dwStart = GetTickCount();
        MSG msg;
        // PM_NOREMOVE leaves the message in the queue, so nothing is delivered here. The unsigned
        // difference of the tick counts stays right when the counter wraps, and after 10 seconds
        // the assertion below fails instead of the loop running on.
        while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && GetTickCount() - dwStart < 10000)
            Sleep(10);
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
    // Whoever made the sink is gone: its context may be too, so the callback must not run.
    PumpUntil([] { return false; }, 200);
    // The pump above had 200 milliseconds and a condition that is never met, so a notice still
    // bound for the callback had its chance to be recorded.
    EXPECT_TRUE(heard.notifications.empty());
}

// Each step waits for the writer's end and then for the notice of its change, however long a loaded
// machine takes: the limit only ends a wait that would hang.
TEST_F(MapiStore, ChangesOfAnotherProcessAreHeard)
{
    // Two minutes in milliseconds, for each wait and not for the whole test.
    const DWORD kHang = 120000;
    CHeard heard;
    // Registered before the writer is started, so that no change can come ahead of the listener.
    CRegistration onCalendar(m_store.Store(), m_store.CalendarID(), heard);

    std::string hex;
    // The inner quotes keep the two words one argument. The writer prints the entry id, 48 hex
    // digits for 24 bytes, and that tells this process which message to expect.
    ASSERT_TRUE(RunWriter(L"create \"From afar\" 202403151000 45", &hex));
    std::string entryID = FromHex(hex);
    ASSERT_EQ(24u, entryID.size());
    ASSERT_TRUE(PumpUntil([&] { return heard.Find(fnevObjectCreated, entryID) >= 0; }, kHang));
    LPMESSAGE pMessage = m_store.Open(entryID);
    ASSERT_TRUE(pMessage != nullptr);
    EXPECT_EQ(L"From afar", Subject(pMessage));
    pMessage->Release();

    // Hex digits are plain ASCII, so widening them one by one is enough.
    ASSERT_TRUE(RunWriter(L"modify " + std::wstring(hex.begin(), hex.end()) + L" Renamed"));
    ASSERT_TRUE(PumpUntil([&] { return heard.Find(fnevObjectModified, entryID) >= 0; }, kHang));
    ASSERT_TRUE(RunWriter(L"move " + std::wstring(hex.begin(), hex.end())));
    ASSERT_TRUE(PumpUntil([&] {
        // The writer prints nothing for a move, so the new id is not known here and the notice is
        // searched by its old one. Find would not do, since it compares the current id.
        for (size_t i = 0; i < heard.notifications.size(); i++)
            if (heard.notifications[i].ulEventType == fnevObjectMoved && heard.oldIDs[i] == entryID)
                return true;
        return false;
    }, kHang));

    ASSERT_TRUE(RunWriter(L"create Second 202403161000 30", &hex));
    std::string secondID = FromHex(hex);
    ASSERT_TRUE(RunWriter(L"delete " + std::wstring(hex.begin(), hex.end())));
    ASSERT_TRUE(PumpUntil([&] { return heard.Find(fnevObjectDeleted, secondID) >= 0; }, kHang));
    // The deletion may be at most one place behind the creation, with no other notice between
    // them. If the creation was never heard, Find gives -1, and a deletion at 0 would still pass
    // with a difference of 1, so the next check is needed too.
    EXPECT_LT(heard.Find(fnevObjectDeleted, secondID) - heard.Find(fnevObjectCreated, secondID), 2);
    EXPECT_GE(heard.Find(fnevObjectCreated, secondID), 0);
}
