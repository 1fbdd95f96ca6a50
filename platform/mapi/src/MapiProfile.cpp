// The profile list: which stores a logon opens. The default profile is made on first use, with one
// default store of its own.
#include "MapiStore.h"

#include <mapi/LocalStore.h>

#include <cstdio>

namespace dmapi
{
namespace
{
// Closes the connection, rolling back what was not committed.
class CProfileDb
{
public:
    // Takes over the connection: the destructor closes it, so the caller must not.
    explicit CProfileDb(sqlite3* p) : m_p(p) {}
    ~CProfileDb()
    {
        // Covers the early returns of LogonProfile between Begin and Commit, so a half-made
        // default profile leaves no rows behind.
        if (m_bInTransaction)
            sqlite3_exec(m_p, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_p);
    }
    bool Exec(const char* pszSql) { return sqlite3_exec(m_p, pszSql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // IMMEDIATE takes the write lock at once. Two first logons at the same time then run one after
    // the other, and the second finds the profile the first has made instead of adding its own.
    bool Begin() { return m_bInTransaction = Exec("BEGIN IMMEDIATE"); }
    bool Commit()
    {
        // Cleared before the attempt, so the destructor sends no ROLLBACK afterwards. If COMMIT
        // fails with the transaction still open, closing the connection rolls it back.
        m_bInTransaction = false;
        return Exec("COMMIT");
    }
    operator sqlite3*() const { return m_p; }

private:
    sqlite3* m_p;
    bool m_bInTransaction = false;
};

// Must run inside the caller's transaction: the two inserts are kept or undone together by what
// LogonProfile does next. The store is created first because its uid goes into the msgstore row.
bool MakeDefaultProfile(CProfileDb& db, const std::wstring& strDir)
{
    GUID uid;
    if (FAILED(CoCreateGuid(&uid)))
        return false;
    wchar_t szFile[64];
    // Gives 32 hex digits and ".db", 35 characters in all, well within the buffer. This guid names
    // the file only; the store's identity is the uid read from it below.
    swprintf(szFile, 64, L"%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.db", uid.Data1, uid.Data2, uid.Data3, uid.Data4[0],
             uid.Data4[1], uid.Data4[2], uid.Data4[3], uid.Data4[4], uid.Data4[5], uid.Data4[6], uid.Data4[7]);
    std::shared_ptr<CStoreDb> store;
    if (FAILED(CStoreDb::Open(strDir + L"\\" + szFile, DUNMARROW_MAPI_STORE_NAME, store)))
        return false;

    sqlite3_stmt* p = nullptr;
    bool bDone = sqlite3_prepare_v2(db, "INSERT INTO profile(name, isdefault) VALUES(?1, 1)", -1, &p, nullptr) == SQLITE_OK &&
                 sqlite3_bind_text(p, 1, DUNMARROW_MAPI_PROFILE_NAME, -1, SQLITE_STATIC) == SQLITE_OK &&
                 sqlite3_step(p) == SQLITE_DONE;
    // Finalizing is needed on failure as well, and does nothing if prepare left the pointer null.
    sqlite3_finalize(p);
    if (!bDone)
        return false;
    std::string uidBytes = GuidBytes(store->GetUid());
    // The file is recorded without its directory, which LogonProfile puts in front again, so the
    // rows stay valid if the directory moves.
    std::string displayName = Utf8FromWide(DUNMARROW_MAPI_STORE_NAME), file = Utf8FromWide(szFile);
    bDone = sqlite3_prepare_v2(db, "INSERT INTO msgstore(profile, uid, displayname, file, isdefault) VALUES(?1, ?2, ?3, ?4, 1)",
                               -1, &p, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(p, 1, DUNMARROW_MAPI_PROFILE_NAME, -1, SQLITE_STATIC) == SQLITE_OK &&
            sqlite3_bind_blob(p, 2, uidBytes.data(), (int)uidBytes.size(), SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_text(p, 3, displayName.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_bind_text(p, 4, file.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(p) == SQLITE_DONE;
    sqlite3_finalize(p);
    return bDone;
}
} // namespace

// Logs on to a profile (the default one when no name is given) and lists its message stores with their
// files under the store directory. A default profile is made first where there is none, and kept even
// when the named profile then proves unknown; stores with a malformed id are skipped.
HRESULT LogonProfile(const std::wstring& strProfile, std::vector<CProfileStore>& stores)
{
    std::wstring strDir = GetStoreDirectory();
    if (strDir.empty())
        return MAPI_E_LOGON_FAILED;
    sqlite3* pConn = CStoreDb::OpenConnection(strDir + L"\\profiles.db");
    if (!pConn)
        return MAPI_E_LOGON_FAILED;
    CProfileDb db(pConn);
    // NOCASE makes profile names match whatever the case of their ASCII letters, in both tables,
    // so a logon as "work" finds "Work" and its stores.
    if (!db.Exec("CREATE TABLE IF NOT EXISTS profile(name TEXT PRIMARY KEY COLLATE NOCASE, isdefault INTEGER NOT NULL);"
                 "CREATE TABLE IF NOT EXISTS msgstore(profile TEXT NOT NULL COLLATE NOCASE, uid BLOB NOT NULL,"
                 " displayname TEXT NOT NULL, file TEXT NOT NULL, isdefault INTEGER NOT NULL);") ||
        !db.Begin())
        return MAPI_E_LOGON_FAILED;

    std::string name;
    // On a hit, sets name to the spelling in the table; on a miss, leaves it alone. After the
    // default lookup, name therefore holds the default profile, and stays so unless a named
    // profile is found later.
    auto findProfile = [&db, &name](const char* pszSql, const std::string& param) {
        sqlite3_stmt* p = nullptr;
        bool bFound = false;
        if (sqlite3_prepare_v2(db, pszSql, -1, &p, nullptr) == SQLITE_OK)
        {
            if (!param.empty())
                sqlite3_bind_text(p, 1, param.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(p) == SQLITE_ROW)
            {
                name = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
                bFound = true;
            }
        }
        sqlite3_finalize(p);
        return bFound;
    };
    const char* pszDefault = "SELECT name FROM profile WHERE isdefault = 1";
    // The second lookup after MakeDefaultProfile fills in name, which making the profile does not
    // do.
    if (!findProfile(pszDefault, std::string()) && (!MakeDefaultProfile(db, strDir) || !findProfile(pszDefault, std::string())))
        return MAPI_E_LOGON_FAILED;
    // The default profile stays, whatever this logon asked for.
    if (!db.Commit())
        return MAPI_E_LOGON_FAILED;
    if (!strProfile.empty() && !findProfile("SELECT name FROM profile WHERE name = ?1", Utf8FromWide(strProfile)))
        return MAPI_E_LOGON_FAILED;

    sqlite3_stmt* p = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT uid, displayname, file, isdefault FROM msgstore WHERE profile = ?1 ORDER BY rowid", -1, &p,
                           nullptr) != SQLITE_OK)
        return MAPI_E_LOGON_FAILED;
    sqlite3_bind_text(p, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(p) == SQLITE_ROW)
    {
        CProfileStore store;
        // The blob must be exactly the size of a GUID, 16 bytes, or the memcpy below would read
        // past its end.
        if (sqlite3_column_bytes(p, 0) != (int)sizeof(GUID))
            continue;
        memcpy(&store.uid, sqlite3_column_blob(p, 0), sizeof(GUID));
        store.strDisplayName = WideFromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p, 1)));
        store.strPath = strDir + L"\\" + WideFromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p, 2)));
        store.bDefault = sqlite3_column_int(p, 3) != 0;
        // Rows are added to whatever stores already holds, in rowid order. A profile without
        // usable stores still logs on, with nothing added.
        stores.push_back(store);
    }
    sqlite3_finalize(p);
    return S_OK;
}
} // namespace dmapi
