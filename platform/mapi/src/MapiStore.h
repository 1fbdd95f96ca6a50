// The insides of our mapi32.dll: property values, buffers, entry ids, the SQLite store file and the
// objects handed out through the MAPI interfaces.
//
// Nothing may throw across an export or an interface method (the caller is C code or another module,
// and a fault there is not caught by catch (...) under this compiler): every such entry point runs its
// body inside DMAPI_TRY / DMAPI_CATCH, which turns any exception into MAPI_E_NOT_ENOUGH_MEMORY.
#pragma once

#include <windows.h>
#include <mapix.h>
#include <mapiutil.h>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The entry id of the calendar folder, on the Inbox (not among the headers' tags).
#ifndef PR_IPM_APPOINTMENT_ENTRYID
#define PR_IPM_APPOINTMENT_ENTRYID PROP_TAG(PT_BINARY, 0x36D0)
#endif

#define DMAPI_TRY try {
#define DMAPI_CATCH                         \
    }                                       \
    catch (...)                             \
    {                                       \
        return MAPI_E_NOT_ENOUGH_MEMORY;    \
    }

namespace dmapi
{
// ------------------------------------------------------------------------------------------------
// Buffers (MAPIAllocateBuffer and MAPIAllocateMore: a block and the blocks chained to it are freed
// together).

SCODE AllocateBuffer(ULONG cb, void** ppv);
SCODE AllocateMore(ULONG cb, void* pvParent, void** ppv);
ULONG FreeBuffer(void* pv);

// ------------------------------------------------------------------------------------------------
// Property values, kept as their tag and the bytes of the value: fixed-size types little-endian,
// texts without their terminator (PT_UNICODE as UTF-16), binaries as they are.

struct CPropVal
{
    ULONG ulTag = 0;
    std::string bytes;
};
typedef std::map<ULONG, CPropVal> CPropMap;   // by property id: one value per id

// FALSE for a type that is not kept (multi-valued, objects, nulls).
bool ToPropVal(const SPropValue& spv, CPropVal& val);
// Fills spv, with what it points to allocated with AllocateMore on pvParent.
HRESULT FromPropVal(const CPropVal& val, SPropValue& spv, void* pvParent);
// The value as the requested type: the same type, PT_UNSPECIFIED, or the other kind of text; FALSE
// when the types do not convert.
bool ConvertPropVal(const CPropVal& stored, ULONG ulType, CPropVal& val);
// Whether the bytes of a stored value can be of that type, as the store writes values.
bool IsKeptValue(ULONG ulType, const char* pb, size_t cb);
CPropVal LongVal(ULONG ulTag, LONG l);
CPropVal BoolVal(ULONG ulTag, bool b);
CPropVal BinaryVal(ULONG ulTag, const std::string& bytes);
CPropVal TextVal(ULONG ulTag, const std::wstring& text);   // as PT_UNICODE

std::wstring WideFromAnsi(const std::string& s);
std::string AnsiFromWide(const std::wstring& s);
std::wstring WideFromUtf8(const char* psz);
std::string Utf8FromWide(const std::wstring& s);

// QueryInterface of an object with one interface besides IUnknown.
HRESULT QueryOneInterface(IUnknown* pObject, const IID& iid, REFIID riid, LPVOID* ppvObj);

// ------------------------------------------------------------------------------------------------
// Entry ids: four flag bytes, the store's 16-byte id and the object's serial number.

std::string MakeEntryID(const GUID& uid, DWORD dwSerial);
bool ParseEntryID(ULONG cb, const void* pv, GUID& uid, DWORD& dwSerial);
std::string GuidBytes(const GUID& guid);
std::string NewGuidBytes();

// ------------------------------------------------------------------------------------------------
// The folder of the profile list and the store files.

std::wstring GetStoreDirectory();

// One store file on one connection. Every call takes the object's lock, so several threads may use
// it; writes that belong together run in one transaction (CTransaction) and end by waking the change
// listeners of every process.
class CStoreDb
{
public:
    // Kinds of objects, as the MAPI object types.
    enum { kindStore = MAPI_STORE, kindFolder = MAPI_FOLDER, kindMessage = MAPI_MESSAGE };
    // Serial numbers of the objects every store has.
    enum { serialStore = 0, serialRoot = 1, serialInbox = 2, serialCalendar = 3, serialDeleted = 4 };

    struct CObject
    {
        sqlite3_int64 id = 0;
        int nKind = 0;
        sqlite3_int64 parent = 0;
        DWORD dwSerial = 0;
        std::string searchKey;
    };

    struct CChange
    {
        sqlite3_int64 seq = 0;
        ULONG ulEvent = 0;
        ULONG ulObjType = 0;
        std::string entryID, parentID, oldID, oldParentID;
    };

    // Opens the file, making a new store with its folders when the file is new. A damaged file, or one
    // that holds anything but a store of ours, is refused (MAPI_E_CORRUPT_STORE) with nothing written.
    static HRESULT Open(const std::wstring& strPath, const std::wstring& strDisplayName, std::shared_ptr<CStoreDb>& rDb);
    ~CStoreDb();

    const GUID& GetUid() const { return m_uid; }
    const std::wstring& GetPath() const { return m_strPath; }
    std::string EntryIDOf(DWORD dwSerial) const { return MakeEntryID(m_uid, dwSerial); }
    // The object of an entry id of this store.
    bool FindByEntryID(ULONG cb, const void* pv, CObject& obj);
    bool FindBySerial(DWORD dwSerial, CObject& obj);
    // The object of a serial number with its parent and its properties, read at once.
    bool LoadEntry(DWORD dwSerial, CObject& obj, CObject& parent, CPropMap& props);
    bool FindById(sqlite3_int64 id, CObject& obj);
    void ListChildren(sqlite3_int64 parent, int nKind, std::vector<CObject>& children);
    LONG CountChildren(sqlite3_int64 parent, int nKind);

    void LoadProps(sqlite3_int64 id, CPropMap& props);
    bool LoadProp(sqlite3_int64 id, ULONG ulPropId, CPropVal& val);
    void WriteProps(sqlite3_int64 id, const CPropMap& props);
    void WriteProp(sqlite3_int64 id, const CPropVal& val);
    void DeleteProp(sqlite3_int64 id, ULONG ulPropId);

    // Within a transaction.
    CObject CreateObject(int nKind, sqlite3_int64 parent, const std::string& searchKey);
    void DeleteObject(sqlite3_int64 id);
    // The object in its new folder, under a new serial number.
    DWORD MoveObject(sqlite3_int64 id, sqlite3_int64 newParent);
    void LogChange(ULONG ulEvent, ULONG ulObjType, const std::string& entryID, const std::string& parentID,
                   const std::string& oldID = std::string(), const std::string& oldParentID = std::string());

    // Named properties: the id of (set, id or name), made from 0x8000 on with bCreate; 0 when none.
    ULONG GetNamedId(const GUID& guid, ULONG ulKind, LONG lID, const std::wstring& strName, bool bCreate);
    bool GetNameOfId(ULONG ulPropId, GUID& guid, ULONG& ulKind, LONG& lID, std::wstring& strName);
    void ListNamedIds(std::vector<ULONG>& ids);

    sqlite3_int64 GetLastChange();
    // Change listeners: a named event per listening store object of any process.
    void AddListener(const std::wstring& strEventName);
    void RemoveListener(const std::wstring& strEventName);

    class CTransaction
    {
    public:
        explicit CTransaction(CStoreDb* pDb);
        ~CTransaction();   // rolls back unless committed
        void Commit();

    private:
        CStoreDb* m_pDb;
        bool m_bDone;
    };

    // The store's lock, held by every call and by a transaction from start to end.
    CRITICAL_SECTION* GetLock() { return &m_cs; }

    // Reads changes after a sequence number on a connection of the caller's own (another thread).
    static sqlite3* OpenConnection(const std::wstring& strPath);
    static void ReadChanges(sqlite3* pConn, sqlite3_int64 after, std::vector<CChange>& changes);

    // Reads that follow each other closely share one read of the file (under Wine every read of its own
    // costs some 0.1 ms of file locking): the snapshot they see is taken again after a short while, and
    // at once when the file is known to have changed.
    void MarkChanged() { m_bChanged = true; }
    // Ends a shared read that has lasted its while, so that an idle store holds no old snapshot.
    void EndOldRead();

private:
    friend class CReadScope;
    CStoreDb();
    void BeginRead();
    void EndRead();
    sqlite3_stmt* Prepare(const char* pszSql);
    void Exec(const char* pszSql);
    void CreateStore(const std::wstring& strDisplayName);
    void BeginWrite();
    void WakeListeners();

    sqlite3* m_pConn = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
    std::wstring m_strPath;
    GUID m_uid = {};
    CRITICAL_SECTION m_cs;
    bool m_bChangesLogged = false;
    unsigned m_nCommits = 0;
    bool m_bInTransaction = false;
    bool m_bSharedJournal = false;
    bool m_bReading = false;
    ULONGLONG m_ullReadStart = 0;
    std::atomic<bool> m_bChanged{false};
};

// ------------------------------------------------------------------------------------------------
// Objects

class CMsgStore;
class CStoreWatcher;

// A table: rows of property values fetched when asked for, a column set and a restriction.
class CTable : public IMAPITable
{
public:
    // The value of one column of one row; FALSE when the row has none.
    typedef bool (*PFNGETCELL)(void* pvContext, size_t nRow, ULONG ulTag, CPropVal& val);

    CTable(std::vector<ULONG> defaultColumns, size_t nRows, PFNGETCELL pfnGetCell, std::shared_ptr<void> context);
    virtual ~CTable() {}

    STDMETHOD(QueryInterface)(REFIID riid, LPVOID* ppvObj) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    MAPI_IMAPITABLE_METHODS(override);

private:
    bool Matches(size_t nRow, const SRestriction* pRes);

    LONG m_cRef = 1;
    std::vector<ULONG> m_columns;
    size_t m_nRows;
    std::vector<size_t> m_rows;   // the rows the restriction lets through
    size_t m_nPos = 0;
    PFNGETCELL m_pfnGetCell;
    std::shared_ptr<void> m_context;
};

// The IMAPIProp part shared by the store, its folders and its messages. A derived object says which
// values it has (stored ones and those it works out) and how a change is kept.
template <class TInterface>
class CPropObject : public TInterface
{
public:
    explicit CPropObject(std::shared_ptr<CStoreDb> db) : m_db(std::move(db)) {}
    virtual ~CPropObject() {}

    STDMETHOD(QueryInterface)(REFIID riid, LPVOID* ppvObj) override;
    STDMETHOD_(ULONG, AddRef)() override { return (ULONG)InterlockedIncrement(&m_cRef); }
    STDMETHOD_(ULONG, Release)() override
    {
        LONG c = InterlockedDecrement(&m_cRef);
        if (c == 0)
            delete this;
        return (ULONG)c;
    }
    MAPI_IMAPIPROP_METHODS(override);

protected:
    // A value by property id (the stored type, or a worked-out one); FALSE when there is none.
    virtual bool GetValue(ULONG ulPropId, CPropVal& val) = 0;
    // The tags of every value there is.
    virtual void ListValues(std::vector<ULONG>& tags) = 0;
    virtual HRESULT PutValue(const CPropVal& val) = 0;
    virtual HRESULT RemoveValue(ULONG ulPropId) = 0;
    virtual HRESULT Save(ULONG ulFlags) = 0;
    virtual bool IsWorkedOut(ULONG ulPropId) = 0;   // read-only values the object works out
    virtual bool CanModify() = 0;

    LONG m_cRef = 1;
    std::shared_ptr<CStoreDb> m_db;
};

class CFolder;

class CMessage : public CPropObject<IMessage>
{
public:
    // A new message of the folder, not yet saved.
    CMessage(std::shared_ptr<CStoreDb> db, const CStoreDb::CObject& folder);
    // A saved message, with its folder and properties.
    CMessage(std::shared_ptr<CStoreDb> db, const CStoreDb::CObject& obj, const CStoreDb::CObject& folder, CPropMap props,
             bool bModify);

    MAPI_IMESSAGE_METHODS(override);

protected:
    bool GetValue(ULONG ulPropId, CPropVal& val) override;
    void ListValues(std::vector<ULONG>& tags) override;
    HRESULT PutValue(const CPropVal& val) override;
    HRESULT RemoveValue(ULONG ulPropId) override;
    HRESULT Save(ULONG ulFlags) override;
    bool IsWorkedOut(ULONG ulPropId) override;
    bool CanModify() override { return m_bModify; }

private:
    CStoreDb::CObject m_obj;   // id 0 until saved
    CStoreDb::CObject m_folder;
    CPropMap m_props;
    std::map<ULONG, bool> m_changed;   // property id -> written (true) or deleted (false)
    bool m_bModify;
};

class CFolder : public CPropObject<IMAPIFolder>
{
public:
    CFolder(std::shared_ptr<CStoreDb> db, const CStoreDb::CObject& obj, bool bModify);

    MAPI_IMAPICONTAINER_METHODS(override);
    MAPI_IMAPIFOLDER_METHODS(override);

    const CStoreDb::CObject& GetObject() const { return m_obj; }

protected:
    bool GetValue(ULONG ulPropId, CPropVal& val) override;
    void ListValues(std::vector<ULONG>& tags) override;
    HRESULT PutValue(const CPropVal& val) override;
    HRESULT RemoveValue(ULONG ulPropId) override;
    HRESULT Save(ULONG) override { return S_OK; }
    bool IsWorkedOut(ULONG ulPropId) override;
    bool CanModify() override { return m_bModify; }

private:
    HRESULT MoveOrCopy(LPENTRYLIST pMsgList, CFolder* pDest, bool bMove);
    void LogFolderModified();

    CStoreDb::CObject m_obj;
    bool m_bModify;
};

// Opens an object of the store by entry id (no entry id: the root folder).
HRESULT OpenStoreEntry(const std::shared_ptr<CStoreDb>& db, ULONG cbEntryID, LPENTRYID pEntryID, ULONG ulFlags,
                       ULONG* pulObjType, LPUNKNOWN* ppUnk);

class CMsgStore : public CPropObject<IMsgStore>
{
public:
    CMsgStore(std::shared_ptr<CStoreDb> db, bool bModify);
    ~CMsgStore();

    MAPI_IMSGSTORE_METHODS(override);

protected:
    bool GetValue(ULONG ulPropId, CPropVal& val) override;
    void ListValues(std::vector<ULONG>& tags) override;
    HRESULT PutValue(const CPropVal& val) override;
    HRESULT RemoveValue(ULONG ulPropId) override;
    HRESULT Save(ULONG) override { return S_OK; }
    bool IsWorkedOut(ULONG ulPropId) override;
    bool CanModify() override { return m_bModify; }

private:
    bool m_bModify;
    std::shared_ptr<CStoreWatcher> m_watcher;   // made by the first Advise
};

// The stores of one profile, as the session lists them.
struct CProfileStore
{
    GUID uid = {};
    std::wstring strDisplayName;
    std::wstring strPath;
    bool bDefault = false;
};

class CSession : public IMAPISession
{
public:
    explicit CSession(std::vector<CProfileStore> stores);
    virtual ~CSession() {}

    STDMETHOD(QueryInterface)(REFIID riid, LPVOID* ppvObj) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    MAPI_IMAPISESSION_METHODS(override);

private:
    HRESULT OpenStoreDb(const GUID& uid, std::shared_ptr<CStoreDb>& db);

    LONG m_cRef = 1;
    std::vector<CProfileStore> m_stores;
    bool m_bLoggedOff = false;
};

// The logon: the stores of the profile of that name (empty: the default profile, made when there is
// none yet); MAPI_E_LOGON_FAILED for an unknown profile.
HRESULT LogonProfile(const std::wstring& strProfile, std::vector<CProfileStore>& stores);

// ------------------------------------------------------------------------------------------------
// Notifications

// The Advise registrations of one store object, served by a thread that reads the change log
// whenever a writer of any process wakes it (and once a second in case a wake-up was missed).
class CStoreWatcher : public std::enable_shared_from_this<CStoreWatcher>
{
public:
    explicit CStoreWatcher(std::shared_ptr<CStoreDb> db);
    ~CStoreWatcher();

    HRESULT Advise(const std::string& entryID, ULONG ulMask, LPMAPIADVISESINK pSink, ULONG* pulConnection);
    HRESULT Unadvise(ULONG ulConnection);
    // Ends the thread; called when the store object goes.
    void Stop();

private:
    struct CRegistration
    {
        ULONG ulConnection;
        std::string entryID;   // empty: the whole store
        ULONG ulMask;
        LPMAPIADVISESINK pSink;
        sqlite3_int64 afterSeq;
    };
    static DWORD WINAPI ThreadProc(LPVOID pv);
    void Run();
    HRESULT Start();
    void Dispatch(const std::vector<CStoreDb::CChange>& changes);

    std::shared_ptr<CStoreDb> m_db;
    CRITICAL_SECTION m_cs;
    std::vector<CRegistration> m_registrations;
    ULONG m_ulNextConnection = 1;
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    HANDLE m_hStop = nullptr;
    HANDLE m_hWake = nullptr;
    std::wstring m_strWakeName;
    sqlite3_int64 m_lastSeq = 0;
};

// A deep copy of notifications in one buffer, for delivery on another thread.
SCODE CopyNotifications(ULONG cNotif, const NOTIFICATION* pNotifs, NOTIFICATION** ppCopy);

HINSTANCE GetModuleInstance();
} // namespace dmapi
