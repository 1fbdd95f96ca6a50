// A store file: objects (the store, its folders and messages), their properties, the named-property
// ids of the store, and the change log that other processes' notifications are made from.
#include "MapiStore.h"

#include <mapi/LocalStore.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <set>
#include <stdexcept>

namespace dmapi
{
namespace
{
// Changes are kept this long for listeners that fall behind.
const sqlite3_int64 kChangeLogSeconds = 600;

class CLock
{
public:
    explicit CLock(CRITICAL_SECTION* pcs) : m_pcs(pcs) { EnterCriticalSection(m_pcs); }
    ~CLock() { LeaveCriticalSection(m_pcs); }

private:
    CRITICAL_SECTION* m_pcs;
};

// Resets the statement when the scope ends.
class CStatement
{
public:
    explicit CStatement(sqlite3_stmt* p) : m_p(p) {}
    ~CStatement()
    {
        sqlite3_reset(m_p);
        sqlite3_clear_bindings(m_p);
    }
    operator sqlite3_stmt*() const { return m_p; }

private:
    sqlite3_stmt* m_p;
};

// How long reads in quick succession share one snapshot of the file.
const ULONGLONG kSharedReadMs = 50;

// The store files this process has open: a commit through one makes the others read afresh.
CRITICAL_SECTION* OpenStoresLock()
{
    static CRITICAL_SECTION s_cs;
    static LONG s_nInit = 0;
    if (InterlockedCompareExchange(&s_nInit, 1, 0) == 0)
    {
        InitializeCriticalSection(&s_cs);
        InterlockedExchange(&s_nInit, 2);
    }
    while (s_nInit != 2)
        Sleep(0);
    return &s_cs;
}

std::multimap<std::wstring, CStoreDb*>& OpenStores()
{
    static std::multimap<std::wstring, CStoreDb*> s_stores;
    return s_stores;
}

void Check(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error("store file");
}

bool Step(sqlite3_stmt* p)
{
    int rc = sqlite3_step(p);
    Check(rc);
    return rc == SQLITE_ROW;
}

std::string ColumnBlob(sqlite3_stmt* p, int i)
{
    const void* pv = sqlite3_column_blob(p, i);
    int n = sqlite3_column_bytes(p, i);
    return pv ? std::string(static_cast<const char*>(pv), (size_t)n) : std::string();
}

// An object's properties are one record: for each, its id and type (2 bytes each), the length of its
// value (4 bytes) and the value. A record cut short gives the properties before the cut.
std::string EncodeProps(const CPropMap& props)
{
    std::string record;
    for (const auto& entry : props)
    {
        const CPropVal& val = entry.second;
        WORD aw[2] = {(WORD)PROP_ID(val.ulTag), (WORD)PROP_TYPE(val.ulTag)};
        DWORD dwLength = (DWORD)val.bytes.size();
        record.append(reinterpret_cast<const char*>(aw), sizeof(aw));
        record.append(reinterpret_cast<const char*>(&dwLength), sizeof(dwLength));
        record.append(val.bytes);
    }
    return record;
}

// Reads a record as the store writes it: whole entries to its end, ids rising (so each once), values of
// kept types (IsKeptValue). FALSE for any other record; props then holds the entries before the fault.
bool ParseProps(const void* pv, size_t cb, CPropMap& props)
{
    const char* p = static_cast<const char*>(pv);
    size_t nPos = 0;
    int nLastId = -1;
    while (p && cb - nPos >= 8)
    {
        WORD aw[2];
        DWORD dwLength;
        memcpy(aw, p + nPos, sizeof(aw));
        memcpy(&dwLength, p + nPos + 4, sizeof(dwLength));
        nPos += 8;
        if (dwLength > cb - nPos || (int)aw[0] <= nLastId || !IsKeptValue(aw[1], p + nPos, dwLength))
            return false;
        nLastId = aw[0];
        CPropVal& val = props[aw[0]];
        val.ulTag = PROP_TAG(aw[1], aw[0]);
        val.bytes.assign(p + nPos, dwLength);
        nPos += dwLength;
    }
    return nPos == cb || !p;
}

// A record that another program damaged after the store was opened gives the properties before the fault.
void DecodeProps(const void* pv, size_t cb, CPropMap& props)
{
    ParseProps(pv, cb, props);
}

void BindBlob(sqlite3_stmt* p, int i, const std::string& s)
{
    Check(sqlite3_bind_blob(p, i, s.data(), (int)s.size(), SQLITE_TRANSIENT));
}

} // namespace

// The store's lock, within a shared read of the file.
class CReadScope
{
public:
    explicit CReadScope(CStoreDb* pDb) : m_lock(&pDb->m_cs) { pDb->BeginRead(); }

private:
    CLock m_lock;
};

void CStoreDb::BeginRead()
{
    if (m_bInTransaction)
        return;
    ULONGLONG ullNow = GetTickCount64();
    if (m_bReading && (m_bChanged.exchange(false) || ullNow - m_ullReadStart > kSharedReadMs))
        EndRead();
    if (!m_bReading)
    {
        m_bChanged = false;
        Exec("BEGIN");
        m_bReading = true;
        m_ullReadStart = ullNow;
    }
}

void CStoreDb::EndRead()
{
    if (m_bReading)
    {
        m_bReading = false;
        sqlite3_exec(m_pConn, "COMMIT", nullptr, nullptr, nullptr);
    }
}

void CStoreDb::EndOldRead()
{
    CLock lock(&m_cs);
    if (m_bReading && GetTickCount64() - m_ullReadStart > kSharedReadMs)
        EndRead();
}

namespace
{
// A store's tables, made in one step with the store's first rows.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS info(key TEXT PRIMARY KEY, value);"
    "CREATE TABLE IF NOT EXISTS object(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, parent INTEGER NOT NULL,"
    " serial INTEGER NOT NULL UNIQUE, skey BLOB, props BLOB);"
    "CREATE INDEX IF NOT EXISTS object_parent ON object(parent, kind);"
    "CREATE TABLE IF NOT EXISTS named(pid INTEGER PRIMARY KEY, guid BLOB NOT NULL, kind INTEGER NOT NULL,"
    " lid INTEGER NOT NULL, name TEXT NOT NULL, UNIQUE(guid, kind, lid, name));"
    "CREATE TABLE IF NOT EXISTS changelog(seq INTEGER PRIMARY KEY AUTOINCREMENT, t INTEGER NOT NULL,"
    " event INTEGER, objtype INTEGER, eid BLOB, parent BLOB, oldid BLOB, oldparent BLOB);"
    "CREATE TABLE IF NOT EXISTS listener(name TEXT PRIMARY KEY);";

sqlite3* Connect(const std::wstring& strPath)
{
    sqlite3* pConn = nullptr;
    if (sqlite3_open_v2(Utf8FromWide(strPath).c_str(), &pConn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
    {
        sqlite3_close(pConn);
        return nullptr;
    }
    sqlite3_busy_timeout(pConn, 10000);
    // What is deleted is overwritten, so a removed item leaves nothing of itself in the file (and the rows
    // that come and go with each session, such as the listeners, leave no trace either). Both settings
    // belong to the connection: nothing is written to the file.
    sqlite3_exec(pConn, "PRAGMA synchronous=NORMAL; PRAGMA secure_delete=ON;", nullptr, nullptr, nullptr);
    return pConn;
}

// Several processes read and write the file; the write-ahead log lets readers go on beside a writer. The
// setting is kept in the file.
void UseSharedJournal(sqlite3* pConn)
{
    sqlite3_exec(pConn, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

// The tables, indexes and triggers of the file's schema, one line each.
std::set<std::string> SchemaOf(sqlite3* pConn)
{
    std::set<std::string> entries;
    sqlite3_stmt* p = nullptr;
    if (sqlite3_prepare_v2(pConn, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &p, nullptr) != SQLITE_OK)
        return {std::string()};   // unreadable: matches no schema
    while (sqlite3_step(p) == SQLITE_ROW)
    {
        std::string entry;
        for (int i = 0; i < 4; i++)
        {
            const unsigned char* psz = sqlite3_column_text(p, i);
            entry.append(psz ? reinterpret_cast<const char*>(psz) : "").append(1, '\n');
        }
        entries.insert(entry);
    }
    sqlite3_finalize(p);
    return entries;
}

// The schema of a store of ours, as SQLite keeps it.
const std::set<std::string>& StoreSchema()
{
    static const std::set<std::string> s_schema = [] {
        sqlite3* pConn = nullptr;
        std::set<std::string> schema;
        if (sqlite3_open_v2(":memory:", &pConn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
            sqlite3_exec(pConn, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK)
            schema = SchemaOf(pConn);
        sqlite3_close(pConn);
        return schema;
    }();
    return s_schema;
}

enum StoreState { storeNew, storeOurs, storeDamaged };

// The first column of the first row of a query, as an integer; fallback when there is no row or the
// query fails.
sqlite3_int64 QueryInt(sqlite3* pConn, const char* pszSql, sqlite3_int64 fallback)
{
    sqlite3_stmt* p = nullptr;
    sqlite3_int64 n = fallback;
    if (sqlite3_prepare_v2(pConn, pszSql, -1, &p, nullptr) == SQLITE_OK && sqlite3_step(p) == SQLITE_ROW &&
        sqlite3_column_type(p, 0) == SQLITE_INTEGER)
        n = sqlite3_column_int64(p, 0);
    sqlite3_finalize(p);
    return n;
}

bool IsEntryIDOf(const GUID& uid, sqlite3_stmt* p, int i)
{
    if (sqlite3_column_type(p, i) != SQLITE_BLOB)
        return false;
    std::string bytes = ColumnBlob(p, i);
    GUID found;
    DWORD dwSerial;
    return ParseEntryID((ULONG)bytes.size(), bytes.data(), found, dwSerial) && bytes.compare(0, 4, std::string(4, '\0')) == 0 &&
           IsEqualGUID(found, uid);
}

bool IsEmpty(sqlite3_stmt* p, int i)
{
    return sqlite3_column_type(p, i) == SQLITE_NULL || (sqlite3_column_type(p, i) == SQLITE_BLOB && sqlite3_column_bytes(p, i) == 0);
}

// Properties an object works out for itself: never kept in its record.
bool IsWorkedOutOf(int nKind, ULONG ulPropId)
{
    switch (ulPropId)
    {
    case PROP_ID(PR_ENTRYID):
    case PROP_ID(PR_OBJECT_TYPE):
        return true;
    case PROP_ID(PR_SEARCH_KEY):
        return nKind == CStoreDb::kindMessage;
    case PROP_ID(PR_PARENT_ENTRYID):
        return nKind != CStoreDb::kindStore;
    case PROP_ID(PR_CONTENT_COUNT):
        return nKind == CStoreDb::kindFolder;
    case PROP_ID(PR_IPM_SUBTREE_ENTRYID):
    case PROP_ID(PR_IPM_WASTEBASKET_ENTRYID):
    case PROP_ID(PR_STORE_SUPPORT_MASK):
        return nKind == CStoreDb::kindStore;
    default:
        return false;
    }
}

// Whether the rows of a store whose schema is ours say only what the store itself writes. Every count,
// id and reference in the file is a claim, checked here before anything is read from it: the ids to
// hand out lie above those handed out; the objects make one tree under the one store object, with
// the folders every store has where they belong and messages only in folders; each record reads to its
// end; a named id lies in the named range with a well-formed name, and a property in that range has
// one; the change log names objects of this store.
bool ContentsAreSound(sqlite3* pConn, const GUID& uid)
{
    // info: the store's id (read by the caller) and the next serial number, nothing else.
    if (QueryInt(pConn, "SELECT count(*) FROM info", -1) != 2 ||
        QueryInt(pConn, "SELECT count(*) FROM info WHERE key = 'nextserial' AND typeof(value) = 'integer'"
                        " AND value > (SELECT coalesce(max(serial), 0) FROM object) AND value <= 4294967295", 0) != 1)
        return false;

    // Objects: kinds, ids and serial numbers of the right form.
    if (QueryInt(pConn, "SELECT count(*) FROM object WHERE kind NOT IN (1, 3, 5) OR typeof(kind) <> 'integer'"
                        " OR typeof(parent) <> 'integer' OR typeof(serial) <> 'integer' OR serial NOT BETWEEN 0 AND 4294967295"
                        " OR id <= 0 OR (skey IS NOT NULL AND typeof(skey) <> 'blob')"
                        " OR (props IS NOT NULL AND typeof(props) <> 'blob')", -1) != 0)
        return false;
    // The store object and the folders every store has, each in its place.
    if (QueryInt(pConn, "SELECT count(*) FROM object WHERE kind = 1", -1) != 1 ||
        QueryInt(pConn, "SELECT count(*) FROM object s, object r, object i, object c, object d"
                        " WHERE s.serial = 0 AND s.kind = 1 AND s.parent = 0 AND r.serial = 1 AND r.kind = 3 AND r.parent = s.id"
                        " AND i.serial = 2 AND i.kind = 3 AND i.parent = r.id AND c.serial = 3 AND c.kind = 3 AND c.parent = r.id"
                        " AND d.serial = 4 AND d.kind = 3 AND d.parent = r.id", 0) != 1)
        return false;
    // Every other object lies in a folder (a folder may lie in the store too, but only the root does), and
    // messages have a search key of their own.
    if (QueryInt(pConn, "SELECT count(*) FROM object o LEFT JOIN object f ON f.id = o.parent WHERE o.kind <> 1 AND"
                        " (f.id IS NULL OR f.kind = 5 OR (f.kind = 1 AND o.serial <> 1)"
                        " OR (o.kind = 5 AND (typeof(o.skey) <> 'blob' OR length(o.skey) <> 16))"
                        " OR (o.kind <> 5 AND o.skey IS NOT NULL))", -1) != 0 ||
        QueryInt(pConn, "SELECT count(*) - count(DISTINCT skey) FROM object WHERE kind = 5", -1) != 0)
        return false;
    // One tree: each object has one parent, so the objects reached from the store are all of them only
    // when no parent chain runs in a circle.
    if (QueryInt(pConn, "WITH RECURSIVE tree(id) AS (SELECT id FROM object WHERE kind = 1"
                        " UNION SELECT o.id FROM object o JOIN tree t ON o.parent = t.id AND o.kind <> 1)"
                        " SELECT (SELECT count(*) FROM tree) = (SELECT count(*) FROM object)", 0) != 1)
        return false;

    // Named properties: ids of the named range, names of the two kinds.
    std::set<ULONG> named;
    {
        sqlite3_stmt* p = nullptr;
        if (sqlite3_prepare_v2(pConn, "SELECT pid, guid, kind, lid, name, typeof(lid), typeof(name), typeof(kind)"
                                      " FROM named", -1, &p, nullptr) != SQLITE_OK)
            return false;
        bool bSound = true;
        int rc;
        while (bSound && (rc = sqlite3_step(p)) == SQLITE_ROW)
        {
            sqlite3_int64 pid = sqlite3_column_int64(p, 0);
            sqlite3_int64 kind = sqlite3_column_int64(p, 2);
            sqlite3_int64 lid = sqlite3_column_int64(p, 3);
            const char* pszName = reinterpret_cast<const char*>(sqlite3_column_text(p, 4));
            int cbName = sqlite3_column_bytes(p, 4);
            bSound = pid >= 0x8000 && pid <= 0xFFFE && sqlite3_column_type(p, 1) == SQLITE_BLOB &&
                     sqlite3_column_bytes(p, 1) == (int)sizeof(GUID) &&
                     strcmp(reinterpret_cast<const char*>(sqlite3_column_text(p, 5)), "integer") == 0 &&
                     strcmp(reinterpret_cast<const char*>(sqlite3_column_text(p, 6)), "text") == 0 &&
                     strcmp(reinterpret_cast<const char*>(sqlite3_column_text(p, 7)), "integer") == 0 && pszName &&
                     (int)strlen(pszName) == cbName;
            if (bSound && kind == MNID_ID)
                bSound = lid >= LONG_MIN && lid <= LONG_MAX && cbName == 0;
            else if (bSound && kind == MNID_STRING)
                bSound = lid == 0 && cbName > 0 &&
                         MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pszName, cbName, nullptr, 0) > 0;
            else
                bSound = false;
            named.insert((ULONG)pid);
        }
        sqlite3_finalize(p);
        if (!bSound || rc != SQLITE_DONE)
            return false;
    }

    // Every record, read to its end; a named id in it has a name.
    {
        sqlite3_stmt* p = nullptr;
        if (sqlite3_prepare_v2(pConn, "SELECT kind, props FROM object", -1, &p, nullptr) != SQLITE_OK)
            return false;
        bool bSound = true;
        int rc;
        while (bSound && (rc = sqlite3_step(p)) == SQLITE_ROW)
        {
            int nKind = sqlite3_column_int(p, 0);
            CPropMap props;
            bSound = ParseProps(sqlite3_column_blob(p, 1), (size_t)sqlite3_column_bytes(p, 1), props);
            for (auto it = props.begin(); bSound && it != props.end(); ++it)
                bSound = !IsWorkedOutOf(nKind, it->first) && (it->first < 0x8000 || named.count(it->first));
        }
        sqlite3_finalize(p);
        if (!bSound || rc != SQLITE_DONE)
            return false;
    }

    // The change log: events the store logs, about objects of this store.
    {
        sqlite3_stmt* p = nullptr;
        if (sqlite3_prepare_v2(pConn, "SELECT eid, parent, oldid, oldparent, event, objtype FROM changelog WHERE"
                                      " typeof(t) <> 'integer' OR seq <= 0 OR typeof(event) <> 'integer'"
                                      " OR typeof(objtype) <> 'integer' OR event NOT IN (4, 8, 16, 32) OR objtype NOT IN (3, 5)"
                                      " UNION ALL SELECT eid, parent, oldid, oldparent, event, objtype FROM changelog",
                               -1, &p, nullptr) != SQLITE_OK)
            return false;
        bool bSound = true;
        int rc;
        sqlite3_int64 nRows = 0;
        while (bSound && (rc = sqlite3_step(p)) == SQLITE_ROW)
        {
            nRows++;
            bool bMoved = sqlite3_column_int(p, 4) == fnevObjectMoved;
            // Only a move has the object's former id and folder.
            bSound = IsEntryIDOf(uid, p, 0) && IsEntryIDOf(uid, p, 1) &&
                     (bMoved ? IsEntryIDOf(uid, p, 2) && IsEntryIDOf(uid, p, 3)
                             : IsEmpty(p, 2) && IsEmpty(p, 3));
        }
        sqlite3_finalize(p);
        // The first part of the query lists the rows of a wrong form: there are none when the whole gives
        // the log once.
        if (!bSound || rc != SQLITE_DONE || nRows != QueryInt(pConn, "SELECT count(*) FROM changelog", -1))
            return false;
    }
    // What AUTOINCREMENT keeps of the change log: one number, at or above the last one handed out.
    if (QueryInt(pConn, "SELECT count(*) FROM sqlite_sequence WHERE name <> 'changelog' OR typeof(seq) <> 'integer'"
                        " OR seq < (SELECT coalesce(max(seq), 0) FROM changelog) OR seq > 4611686018427387904", -1) != 0)
        return false;
    // Listeners: the names of wake-up events, as the watchers make them.
    std::string hex8 = "";
    for (int i = 0; i < 8; i++)
        hex8 += "[0-9A-F]";
    std::string query = "SELECT count(*) FROM listener WHERE typeof(name) <> 'text' OR name NOT GLOB 'DunmarrowMAPI-" + hex8 +
                        hex8 + "-" + hex8 + "-" + hex8 + "'";
    return QueryInt(pConn, query.c_str(), -1) == 0;
}

// What the file holds, read before anything is written to it, so that a store that is refused is left as
// it was found: nothing yet, a sound store of ours (its id then in ruid), or something else. Every
// statement of the store then finds its tables and columns, and no trigger of the file's own runs with
// them. It is read in one snapshot, so that a change another process makes meanwhile is seen whole or not
// at all.
StoreState ReadStoreState(sqlite3* pConn, GUID& ruid)
{
    // The full check: a quick one does not see an index that lacks rows of its table, or holds others.
    sqlite3_stmt* p = nullptr;
    bool bSound = sqlite3_prepare_v2(pConn, "PRAGMA integrity_check(1)", -1, &p, nullptr) == SQLITE_OK &&
                  sqlite3_step(p) == SQLITE_ROW &&
                  sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(p, 0)), "ok") == 0;
    sqlite3_finalize(p);
    if (!bSound)
        return storeDamaged;
    std::set<std::string> schema = SchemaOf(pConn);
    if (schema.empty())
        return storeNew;
    if (schema != StoreSchema())
        return storeDamaged;
    // The store's id is made with its tables.
    p = nullptr;
    std::string uid;
    if (sqlite3_prepare_v2(pConn, "SELECT value FROM info WHERE key = 'uid'", -1, &p, nullptr) == SQLITE_OK &&
        sqlite3_step(p) == SQLITE_ROW && sqlite3_column_type(p, 0) == SQLITE_BLOB)
        uid = ColumnBlob(p, 0);
    sqlite3_finalize(p);
    if (uid.size() != sizeof(GUID))
        return storeDamaged;
    memcpy(&ruid, uid.data(), sizeof(GUID));
    return ContentsAreSound(pConn, ruid) ? storeOurs : storeDamaged;
}

StoreState CheckStore(sqlite3* pConn, GUID& ruid)
{
    if (sqlite3_exec(pConn, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return storeDamaged;
    StoreState state = ReadStoreState(pConn, ruid);
    sqlite3_exec(pConn, "COMMIT", nullptr, nullptr, nullptr);
    return state;
}
} // namespace

sqlite3* CStoreDb::OpenConnection(const std::wstring& strPath)
{
    sqlite3* pConn = Connect(strPath);
    if (pConn)
        UseSharedJournal(pConn);
    return pConn;
}

CStoreDb::CStoreDb()
{
    InitializeCriticalSection(&m_cs);
}

CStoreDb::~CStoreDb()
{
    EnterCriticalSection(OpenStoresLock());
    for (auto it = OpenStores().begin(); it != OpenStores().end(); ++it)
    {
        if (it->second == this)
        {
            OpenStores().erase(it);
            break;
        }
    }
    LeaveCriticalSection(OpenStoresLock());
    EndRead();
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second);
    if (m_pConn)
        sqlite3_close(m_pConn);
    DeleteCriticalSection(&m_cs);
}

HRESULT CStoreDb::Open(const std::wstring& strPath, const std::wstring& strDisplayName, std::shared_ptr<CStoreDb>& rDb)
{
    std::shared_ptr<CStoreDb> db(new CStoreDb());
    db->m_strPath = strPath;
    db->m_pConn = Connect(strPath);
    if (!db->m_pConn)
        return MAPI_E_NOT_FOUND;
    StoreState state = CheckStore(db->m_pConn, db->m_uid);
    if (state == storeDamaged)
        return MAPI_E_CORRUPT_STORE;
    if (state == storeNew)
    {
        try
        {
            db->CreateStore(strDisplayName);
        }
        catch (...)
        {
            return MAPI_E_CORRUPT_STORE;
        }
    }
    EnterCriticalSection(OpenStoresLock());
    OpenStores().insert(std::make_pair(strPath, db.get()));
    LeaveCriticalSection(OpenStoresLock());
    rDb = db;
    return S_OK;
}

sqlite3_stmt* CStoreDb::Prepare(const char* pszSql)
{
    auto it = m_statements.find(pszSql);
    if (it != m_statements.end())
        return it->second;
    sqlite3_stmt* p = nullptr;
    Check(sqlite3_prepare_v2(m_pConn, pszSql, -1, &p, nullptr));
    m_statements[pszSql] = p;
    return p;
}

void CStoreDb::Exec(const char* pszSql)
{
    Check(sqlite3_exec(m_pConn, pszSql, nullptr, nullptr, nullptr));
}

// Makes the store's schema and, for a new file, its id, the store object and the folders every store has
// (root, inbox, calendar, deleted items). Another process may have made the store meanwhile: then its id
// is read back and nothing else is written.
void CStoreDb::CreateStore(const std::wstring& strDisplayName)
{
    CTransaction transaction(this);
    Exec(kSchema);
    {
        // Another process may have made it meanwhile.
        CStatement uid(Prepare("SELECT value FROM info WHERE key = 'uid'"));
        if (Step(uid))
        {
            std::string bytes = ColumnBlob(uid, 0);
            if (bytes.size() != sizeof(GUID))
                throw std::runtime_error("store id");
            memcpy(&m_uid, bytes.data(), sizeof(GUID));
            return;
        }
    }

    // A new store: its id, the store object and the folders every store has.
    std::string uid = NewGuidBytes();
    memcpy(&m_uid, uid.data(), sizeof(GUID));
    {
        CStatement insert(Prepare("INSERT INTO info(key, value) VALUES('uid', ?1), ('nextserial', 5)"));
        BindBlob(insert, 1, uid);
        Step(insert);
    }
    auto make = [this](int nKind, sqlite3_int64 parent, DWORD dwSerial) {
        CStatement insert(Prepare("INSERT INTO object(kind, parent, serial, skey) VALUES(?1, ?2, ?3, NULL)"));
        sqlite3_bind_int(insert, 1, nKind);
        sqlite3_bind_int64(insert, 2, parent);
        sqlite3_bind_int64(insert, 3, dwSerial);
        Step(insert);
        return sqlite3_last_insert_rowid(m_pConn);
    };
    sqlite3_int64 store = make(kindStore, 0, serialStore);
    sqlite3_int64 root = make(kindFolder, store, serialRoot);
    sqlite3_int64 inbox = make(kindFolder, root, serialInbox);
    sqlite3_int64 calendar = make(kindFolder, root, serialCalendar);
    sqlite3_int64 deleted = make(kindFolder, root, serialDeleted);

    WriteProp(store, TextVal(PR_DISPLAY_NAME_W, strDisplayName));
    WriteProp(root, TextVal(PR_DISPLAY_NAME_W, L""));
    WriteProp(inbox, TextVal(PR_DISPLAY_NAME_W, DUNMARROW_MAPI_INBOX_NAME));
    WriteProp(inbox, TextVal(PR_CONTAINER_CLASS_W, L"IPF.Note"));
    WriteProp(inbox, BinaryVal(PR_IPM_APPOINTMENT_ENTRYID, EntryIDOf(serialCalendar)));
    WriteProp(calendar, TextVal(PR_DISPLAY_NAME_W, DUNMARROW_MAPI_CALENDAR_NAME));
    WriteProp(calendar, TextVal(PR_CONTAINER_CLASS_W, L"IPF.Appointment"));
    WriteProp(deleted, TextVal(PR_DISPLAY_NAME_W, DUNMARROW_MAPI_DELETED_NAME));
    transaction.Commit();
}

// ------------------------------------------------------------------------------------------------
// Transactions

void CStoreDb::BeginWrite()
{
    // A write starts from the file as it is now, not from a shared read's snapshot.
    EndRead();
    // The file's journal is set by the first write, not at opening: a store that is opened and then
    // refused by its caller (a folder missing, say) is left as it was.
    if (!m_bSharedJournal)
    {
        UseSharedJournal(m_pConn);
        m_bSharedJournal = true;
    }
}

CStoreDb::CTransaction::CTransaction(CStoreDb* pDb) : m_pDb(pDb), m_bDone(false)
{
    EnterCriticalSection(&m_pDb->m_cs);
    m_pDb->BeginWrite();
    try
    {
        m_pDb->Exec("BEGIN IMMEDIATE");
    }
    catch (...)
    {
        LeaveCriticalSection(&m_pDb->m_cs);
        throw;
    }
    m_pDb->m_bInTransaction = true;
    m_pDb->m_bChangesLogged = false;
}

CStoreDb::CTransaction::~CTransaction()
{
    if (!m_bDone)
        sqlite3_exec(m_pDb->m_pConn, "ROLLBACK", nullptr, nullptr, nullptr);
    m_pDb->m_bInTransaction = false;
    LeaveCriticalSection(&m_pDb->m_cs);
}

void CStoreDb::CTransaction::Commit()
{
    m_pDb->Exec("COMMIT");
    m_bDone = true;
    m_pDb->m_bInTransaction = false;
    // Other openings of the file in this process read afresh; other processes hear of it.
    EnterCriticalSection(OpenStoresLock());
    auto range = OpenStores().equal_range(m_pDb->m_strPath);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second != m_pDb)
            it->second->MarkChanged();
    LeaveCriticalSection(OpenStoresLock());
    if (m_pDb->m_bChangesLogged)
        m_pDb->WakeListeners();
}

// ------------------------------------------------------------------------------------------------
// Objects

namespace
{
void ReadObject(sqlite3_stmt* p, CStoreDb::CObject& obj)
{
    obj.id = sqlite3_column_int64(p, 0);
    obj.nKind = sqlite3_column_int(p, 1);
    obj.parent = sqlite3_column_int64(p, 2);
    obj.dwSerial = (DWORD)sqlite3_column_int64(p, 3);
    obj.searchKey = ColumnBlob(p, 4);
}
} // namespace

bool CStoreDb::FindByEntryID(ULONG cb, const void* pv, CObject& obj)
{
    GUID uid;
    DWORD dwSerial;
    if (!ParseEntryID(cb, pv, uid, dwSerial) || !IsEqualGUID(uid, m_uid))
        return false;
    return FindBySerial(dwSerial, obj);
}

bool CStoreDb::FindBySerial(DWORD dwSerial, CObject& obj)
{
    CReadScope lock(this);
    CStatement find(Prepare("SELECT id, kind, parent, serial, skey FROM object WHERE serial = ?1"));
    sqlite3_bind_int64(find, 1, dwSerial);
    if (!Step(find))
        return false;
    ReadObject(find, obj);
    return true;
}

bool CStoreDb::LoadEntry(DWORD dwSerial, CObject& obj, CObject& parent, CPropMap& props)
{
    // One statement, so one read of the file: each read costs a round of file locks.
    CReadScope lock(this);
    CStatement load(Prepare("SELECT o.id, o.kind, o.parent, o.serial, o.skey, f.id, f.kind, f.parent, f.serial, f.skey,"
                            " o.props FROM object o LEFT JOIN object f ON f.id = o.parent WHERE o.serial = ?1"));
    sqlite3_bind_int64(load, 1, dwSerial);
    if (!Step(load))
        return false;
    ReadObject(load, obj);
    parent.id = sqlite3_column_int64(load, 5);
    parent.nKind = sqlite3_column_int(load, 6);
    parent.parent = sqlite3_column_int64(load, 7);
    parent.dwSerial = (DWORD)sqlite3_column_int64(load, 8);
    parent.searchKey = ColumnBlob(load, 9);
    DecodeProps(sqlite3_column_blob(load, 10), (size_t)sqlite3_column_bytes(load, 10), props);
    return true;
}

bool CStoreDb::FindById(sqlite3_int64 id, CObject& obj)
{
    CReadScope lock(this);
    CStatement find(Prepare("SELECT id, kind, parent, serial, skey FROM object WHERE id = ?1"));
    sqlite3_bind_int64(find, 1, id);
    if (!Step(find))
        return false;
    ReadObject(find, obj);
    return true;
}

void CStoreDb::ListChildren(sqlite3_int64 parent, int nKind, std::vector<CObject>& children)
{
    CReadScope lock(this);
    CStatement list(Prepare("SELECT id, kind, parent, serial, skey FROM object WHERE parent = ?1 AND kind = ?2 ORDER BY id"));
    sqlite3_bind_int64(list, 1, parent);
    sqlite3_bind_int(list, 2, nKind);
    while (Step(list))
    {
        CObject obj;
        ReadObject(list, obj);
        children.push_back(obj);
    }
}

LONG CStoreDb::CountChildren(sqlite3_int64 parent, int nKind)
{
    CReadScope lock(this);
    CStatement count(Prepare("SELECT count(*) FROM object WHERE parent = ?1 AND kind = ?2"));
    sqlite3_bind_int64(count, 1, parent);
    sqlite3_bind_int(count, 2, nKind);
    return Step(count) ? (LONG)sqlite3_column_int64(count, 0) : 0;
}

CStoreDb::CObject CStoreDb::CreateObject(int nKind, sqlite3_int64 parent, const std::string& searchKey)
{
    CLock lock(&m_cs);
    CObject obj;
    {
        CStatement next(Prepare("UPDATE info SET value = value + 1 WHERE key = 'nextserial' RETURNING value - 1"));
        if (!Step(next))
            throw std::runtime_error("serial");
        obj.dwSerial = (DWORD)sqlite3_column_int64(next, 0);
    }
    CStatement insert(Prepare("INSERT INTO object(kind, parent, serial, skey) VALUES(?1, ?2, ?3, ?4)"));
    sqlite3_bind_int(insert, 1, nKind);
    sqlite3_bind_int64(insert, 2, parent);
    sqlite3_bind_int64(insert, 3, obj.dwSerial);
    BindBlob(insert, 4, searchKey);
    Step(insert);
    obj.id = sqlite3_last_insert_rowid(m_pConn);
    obj.nKind = nKind;
    obj.parent = parent;
    obj.searchKey = searchKey;
    return obj;
}

void CStoreDb::DeleteObject(sqlite3_int64 id)
{
    CLock lock(&m_cs);
    CStatement object(Prepare("DELETE FROM object WHERE id = ?1"));
    sqlite3_bind_int64(object, 1, id);
    Step(object);
}

DWORD CStoreDb::MoveObject(sqlite3_int64 id, sqlite3_int64 newParent)
{
    CLock lock(&m_cs);
    DWORD dwSerial;
    {
        CStatement next(Prepare("UPDATE info SET value = value + 1 WHERE key = 'nextserial' RETURNING value - 1"));
        if (!Step(next))
            throw std::runtime_error("serial");
        dwSerial = (DWORD)sqlite3_column_int64(next, 0);
    }
    CStatement move(Prepare("UPDATE object SET parent = ?2, serial = ?3 WHERE id = ?1"));
    sqlite3_bind_int64(move, 1, id);
    sqlite3_bind_int64(move, 2, newParent);
    sqlite3_bind_int64(move, 3, dwSerial);
    Step(move);
    return dwSerial;
}

// ------------------------------------------------------------------------------------------------
// Properties

void CStoreDb::LoadProps(sqlite3_int64 id, CPropMap& props)
{
    CReadScope lock(this);
    CStatement load(Prepare("SELECT props FROM object WHERE id = ?1"));
    sqlite3_bind_int64(load, 1, id);
    if (Step(load))
        DecodeProps(sqlite3_column_blob(load, 0), (size_t)sqlite3_column_bytes(load, 0), props);
}

bool CStoreDb::LoadProp(sqlite3_int64 id, ULONG ulPropId, CPropVal& val)
{
    CPropMap props;
    LoadProps(id, props);
    auto it = props.find(ulPropId);
    if (it == props.end())
        return false;
    val = std::move(it->second);
    return true;
}

void CStoreDb::WriteProps(sqlite3_int64 id, const CPropMap& props)
{
    CLock lock(&m_cs);
    CStatement write(Prepare("UPDATE object SET props = ?2 WHERE id = ?1"));
    sqlite3_bind_int64(write, 1, id);
    BindBlob(write, 2, EncodeProps(props));
    Step(write);
}

void CStoreDb::WriteProp(sqlite3_int64 id, const CPropVal& val)
{
    CLock lock(&m_cs);
    CPropMap props;
    LoadProps(id, props);
    props[PROP_ID(val.ulTag)] = val;
    WriteProps(id, props);
}

void CStoreDb::DeleteProp(sqlite3_int64 id, ULONG ulPropId)
{
    CLock lock(&m_cs);
    CPropMap props;
    LoadProps(id, props);
    if (props.erase(ulPropId))
        WriteProps(id, props);
}

// ------------------------------------------------------------------------------------------------
// Named properties

// The property id of a named property (GUID with a number or a name), made on request. Ids are handed
// out from 0x8000 up, the named-property range, and stop at 0xFFFE; 0 means none (or the range is full).
ULONG CStoreDb::GetNamedId(const GUID& guid, ULONG ulKind, LONG lID, const std::wstring& strName, bool bCreate)
{
    CReadScope lock(this);
    std::string name = ulKind == MNID_STRING ? Utf8FromWide(strName) : std::string();
    LONG lKey = ulKind == MNID_ID ? lID : 0;
    auto find = [&]() -> ULONG {
        CStatement find(Prepare("SELECT pid FROM named WHERE guid = ?1 AND kind = ?2 AND lid = ?3 AND name = ?4"));
        BindBlob(find, 1, GuidBytes(guid));
        sqlite3_bind_int(find, 2, (int)ulKind);
        sqlite3_bind_int(find, 3, lKey);
        sqlite3_bind_text(find, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        return Step(find) ? (ULONG)sqlite3_column_int(find, 0) : 0;
    };
    ULONG ulPropId = find();
    if (ulPropId || !bCreate)
        return ulPropId;

    // Another process may have made it meanwhile: look again inside the transaction.
    CTransaction transaction(this);
    if ((ulPropId = find()) != 0)
        return ulPropId;
    {
        CStatement next(Prepare("SELECT coalesce(max(pid) + 1, 32768) FROM named"));
        Step(next);
        ulPropId = (ULONG)sqlite3_column_int(next, 0);
    }
    if (ulPropId > 0xFFFE)
        return 0;
    {
        CStatement insert(Prepare("INSERT INTO named(pid, guid, kind, lid, name) VALUES(?1, ?2, ?3, ?4, ?5)"));
        sqlite3_bind_int(insert, 1, (int)ulPropId);
        BindBlob(insert, 2, GuidBytes(guid));
        sqlite3_bind_int(insert, 3, (int)ulKind);
        sqlite3_bind_int(insert, 4, lKey);
        sqlite3_bind_text(insert, 5, name.c_str(), -1, SQLITE_TRANSIENT);
        Step(insert);
    }
    transaction.Commit();
    return ulPropId;
}

bool CStoreDb::GetNameOfId(ULONG ulPropId, GUID& guid, ULONG& ulKind, LONG& lID, std::wstring& strName)
{
    CReadScope lock(this);
    CStatement find(Prepare("SELECT guid, kind, lid, name FROM named WHERE pid = ?1"));
    sqlite3_bind_int(find, 1, (int)ulPropId);
    if (!Step(find))
        return false;
    std::string bytes = ColumnBlob(find, 0);
    if (bytes.size() != sizeof(GUID))
        return false;
    memcpy(&guid, bytes.data(), sizeof(GUID));
    ulKind = (ULONG)sqlite3_column_int(find, 1);
    lID = sqlite3_column_int(find, 2);
    strName = WideFromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find, 3)));
    return true;
}

void CStoreDb::ListNamedIds(std::vector<ULONG>& ids)
{
    CReadScope lock(this);
    CStatement list(Prepare("SELECT pid FROM named ORDER BY pid"));
    while (Step(list))
        ids.push_back((ULONG)sqlite3_column_int(list, 0));
}

// ------------------------------------------------------------------------------------------------
// Changes

void CStoreDb::LogChange(ULONG ulEvent, ULONG ulObjType, const std::string& entryID, const std::string& parentID,
                         const std::string& oldID, const std::string& oldParentID)
{
    CLock lock(&m_cs);
    sqlite3_int64 now = (sqlite3_int64)time(nullptr);
    if (++m_nCommits % 64 == 1)
    {
        CStatement prune(Prepare("DELETE FROM changelog WHERE t < ?1"));
        sqlite3_bind_int64(prune, 1, now - kChangeLogSeconds);
        Step(prune);
    }
    CStatement log(Prepare("INSERT INTO changelog(t, event, objtype, eid, parent, oldid, oldparent)"
                           " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    sqlite3_bind_int64(log, 1, now);
    sqlite3_bind_int(log, 2, (int)ulEvent);
    sqlite3_bind_int(log, 3, (int)ulObjType);
    BindBlob(log, 4, entryID);
    BindBlob(log, 5, parentID);
    BindBlob(log, 6, oldID);
    BindBlob(log, 7, oldParentID);
    Step(log);
    m_bChangesLogged = true;
}

sqlite3_int64 CStoreDb::GetLastChange()
{
    CReadScope lock(this);
    CStatement last(Prepare("SELECT coalesce(max(seq), 0) FROM changelog"));
    return Step(last) ? sqlite3_column_int64(last, 0) : 0;
}

void CStoreDb::AddListener(const std::wstring& strEventName)
{
    CLock lock(&m_cs);
    BeginWrite();
    CStatement add(Prepare("INSERT OR REPLACE INTO listener(name) VALUES(?1)"));
    std::string name = Utf8FromWide(strEventName);
    sqlite3_bind_text(add, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    Step(add);
}

void CStoreDb::RemoveListener(const std::wstring& strEventName)
{
    CLock lock(&m_cs);
    BeginWrite();
    CStatement remove(Prepare("DELETE FROM listener WHERE name = ?1"));
    std::string name = Utf8FromWide(strEventName);
    sqlite3_bind_text(remove, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    Step(remove);
}

void CStoreDb::WakeListeners()
{
    std::vector<std::string> gone;
    {
        CStatement list(Prepare("SELECT name FROM listener"));
        while (sqlite3_step(list) == SQLITE_ROW)
        {
            const char* pszName = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
            HANDLE hEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, WideFromUtf8(pszName).c_str());
            if (hEvent)
            {
                SetEvent(hEvent);
                CloseHandle(hEvent);
            }
            else if (GetLastError() == ERROR_FILE_NOT_FOUND)
            {
                gone.push_back(pszName ? pszName : "");   // its process has ended
            }
        }
    }
    for (const std::string& name : gone)
    {
        CStatement remove(Prepare("DELETE FROM listener WHERE name = ?1"));
        sqlite3_bind_text(remove, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(remove);
    }
}

void CStoreDb::ReadChanges(sqlite3* pConn, sqlite3_int64 after, std::vector<CChange>& changes)
{
    sqlite3_stmt* p = nullptr;
    if (sqlite3_prepare_v2(pConn, "SELECT seq, event, objtype, eid, parent, oldid, oldparent FROM changelog"
                                  " WHERE seq > ?1 ORDER BY seq", -1, &p, nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_int64(p, 1, after);
    while (sqlite3_step(p) == SQLITE_ROW)
    {
        CChange change;
        change.seq = sqlite3_column_int64(p, 0);
        change.ulEvent = (ULONG)sqlite3_column_int(p, 1);
        change.ulObjType = (ULONG)sqlite3_column_int(p, 2);
        change.entryID = ColumnBlob(p, 3);
        change.parentID = ColumnBlob(p, 4);
        change.oldID = ColumnBlob(p, 5);
        change.oldParentID = ColumnBlob(p, 6);
        changes.push_back(change);
    }
    sqlite3_finalize(p);
}
} // namespace dmapi
