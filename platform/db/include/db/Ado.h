// Ado.h: database access with the names and behaviour of ADO, on an embedded SQLite database.
//
// A Connection opens a database file named by a Jet-style connection string
// ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='path';"); a Command runs one statement written in
// Jet SQL (translated by JetSql.h) with parameters appended in order and bound by position; a
// Recordset walks the rows forward. Every failing call throws ADODB::Exception with an HRESULT and a
// text; a connection also keeps the texts of its last failure in its Errors collection.
//
// Opening never creates a file (ADOX::Catalog::Create does), refuses a file that is empty, not a
// database or damaged, and waits up to CommandTimeout seconds for a file another program has
// locked. Texts are stored and read as UTF-16; dates are OLE dates (days since 1899-12-30).
// Objects are shared through std::shared_ptr and used on one thread.
#pragma once

#include <framework/OleVariant.h>
#include <framework/String.h>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ADODB
{
enum DataTypeEnum
{
    adEmpty = 0,
    adInteger = 3,        // 32-bit integer
    adDouble = 5,
    adDate = 7,           // OLE date
    adBSTR = 8,           // text
    adVarWChar = 130,     // text of a defined size
    adLongVarWChar = 203, // long text
};

enum ParameterDirectionEnum
{
    adParamInput = 1,
};

enum CommandTypeEnum
{
    adCmdText = 1,
};

enum ObjectStateEnum
{
    adStateClosed = 0,
    adStateOpen = 1,
};

enum ConnectOptionEnum
{
    adConnectUnspecified = -1,
};

// HRESULTs of the layer's own failures (the rest are E_FAIL with the database's text, E_INVALIDARG,
// E_OUTOFMEMORY and DISP_E_TYPEMISMATCH).
const HRESULT adErrItemNotFound = (HRESULT)0x800A0CC1;      // no field or parameter of that name
const HRESULT adErrNoCurrentRecord = (HRESULT)0x800A0BCD;   // at the end of the rows
const HRESULT adErrObjectClosed = (HRESULT)0x800A0E78;      // the connection or record set is closed
const HRESULT adErrObjectOpen = (HRESULT)0x800A0E79;        // the connection is open already
const HRESULT adErrProviderNotFound = (HRESULT)0x800A0E7A;  // not the Jet provider, or an ODBC DSN
const HRESULT adErrInvalidConnection = (HRESULT)0x800A0E7D; // no usable connection
const HRESULT adErrBusy = HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION);   // locked by another program
const HRESULT adErrNotADatabase = HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);   // empty, foreign or damaged
const HRESULT adErrFileNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
const HRESULT adErrFileExists = HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);

// The one exception type of the layer.
class Exception
{
public:
    Exception(HRESULT hr, const CString& strDescription) : m_hr(hr), m_strDescription(strDescription) {}
    HRESULT Error() const { return m_hr; }
    const CString& Description() const { return m_strDescription; }

private:
    HRESULT m_hr;
    CString m_strDescription;
};

// One entry of a connection's Errors collection.
struct Error
{
    HRESULT Number;
    CString Description;
    CString Source;
};

// The errors of the connection's last failed operation; emptied when an operation starts.
class Errors
{
public:
    long GetCount() const { return (long)m_arErrors.size(); }
    // Throws adErrItemNotFound for an index outside 0 to Count-1.
    const Error& GetItem(long nIndex) const;
    void Clear() { m_arErrors.clear(); }

private:
    friend class Connection;
    std::vector<Error> m_arErrors;
};

class Connection;
class Command;
class Recordset;
class Statement;
typedef std::shared_ptr<Connection> ConnectionPtr;
typedef std::shared_ptr<Command> CommandPtr;
typedef std::shared_ptr<Recordset> RecordsetPtr;

class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection();
    ~Connection();

    // Opens the file of the connection string. User and password are accepted empty only (the
    // files carry no password). Throws with adErrProviderNotFound for another provider or a DSN,
    // adErrFileNotFound for a missing file, adErrNotADatabase for a file that is empty, foreign or
    // damaged, adErrBusy when another program keeps it locked past the timeout.
    void Open(LPCWSTR pszConnectionString, LPCWSTR pszUserID = L"", LPCWSTR pszPassword = L"",
              long nOptions = adConnectUnspecified);
    // Rolls back an open transaction and finishes every statement of the connection; the record
    // sets and commands on it fail from then on. Nothing when closed.
    void Close();
    long GetState() const { return m_pDb ? adStateOpen : adStateClosed; }
    Errors& GetErrors() { return m_errors; }
    CString GetConnectionString() const { return m_strConnectionString; }
    // The database file opened (empty when closed).
    CString GetDataSource() const { return m_strDataSource; }

    // Transactions nest; each returns or takes one level. Commit and rollback without a
    // transaction throw. A commit or rollback that fails throws too, and still takes its level,
    // with that level's changes undone.
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    long GetTransactionLevel() const { return m_nTransLevel; }

    // How long a statement waits for a file locked by another program (seconds, default 5).
    long GetCommandTimeout() const { return m_nCommandTimeout; }
    void PutCommandTimeout(long nSeconds);

    // --- the layer's own -------------------------------------------------------------------------
    // Makes the file of the connection string as a new database and opens it (ADOX::Catalog::Create);
    // throws adErrFileExists when the file exists, even empty. A failure removes the file it made.
    void CreateNew(LPCWSTR pszConnectionString);
    // Runs a statement of SQLite's own dialect without rows (schema work of the catalog).
    void ExecuteDirect(LPCWSTR pszSql);
    // Records the failure in Errors and throws it.
    [[noreturn]] void Fail(HRESULT hr, const CString& strDescription);
    // Fails with the database's last error for the SQLite result code.
    [[noreturn]] void FailSqlite(int nResult, LPCWSTR pszContext = NULL);
    // The database handle of an open connection; throws adErrObjectClosed when closed.
    sqlite3* GetHandle();
    // The row id of the row this connection inserted last (what "SELECT @@IDENTITY" reads, without a
    // statement: a writer of many rows asks after each); 0 when it inserted none. Throws
    // adErrObjectClosed when closed.
    long long GetLastInsertedID();
    // How many statements were prepared on this connection: a command reuses its statement, so
    // repeated operations add none.
    long GetPreparedCount() const { return m_nPrepared; }

private:
    friend class Statement;
    void OpenFile(LPCWSTR pszConnectionString, BOOL bNew);
    void Register(Statement* pStatement)
    {
        m_arStatements.push_back(pStatement);
        m_nPrepared++;
    }
    void Unregister(Statement* pStatement);
    // Undoes the innermost transaction level and takes it, whatever a failed commit or rollback
    // left behind.
    void AbandonInnermostTrans();
    // Runs a transaction statement, prepared once and kept while the connection is open (each
    // store operation begins and ends a level).
    void ExecuteKept(const CString& strSql);

    sqlite3* m_pDb;
    Errors m_errors;
    CString m_strConnectionString;
    CString m_strDataSource;
    long m_nTransLevel;
    long m_nCommandTimeout;
    std::vector<Statement*> m_arStatements;   // prepared on this connection, finished by Close
    long m_nPrepared = 0;
    std::vector<std::pair<CString, std::shared_ptr<Statement>>> m_arKept;   // of ExecuteKept, by text

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

class Parameter
{
public:
    Parameter(LPCWSTR pszName, DataTypeEnum eType, ParameterDirectionEnum eDirection, long nSize,
              const VARIANT& value);
    const CString& GetName() const { return m_strName; }
    DataTypeEnum GetType() const { return m_eType; }
    long GetSize() const { return m_nSize; }
    // The value as a variant, whichever way it was set.
    const COleVariant& GetValue() const;
    // Kept until set again: a command runs with the values of its previous execution.
    void PutValue(const VARIANT& value);

    // --- the layer's own, for writers of many rows: the value set without a variant (the same as
    // PutValue with a VT_I4, VT_DATE or VT_BSTR variant). A text is copied into a buffer the
    // parameter keeps, so setting texts row after row allocates nothing once the buffer is large
    // enough.
    void PutLong(long nValue);
    void PutDate(DATE dtValue);
    void PutText(LPCWSTR pszText, int nLength = -1);

private:
    friend class Command;
    // How the value is held: a variant, or one of the typed forms (the variant then made on demand).
    enum EHeld
    {
        heldVariant,
        heldLong,
        heldDate,
        heldText,
    };

    CString m_strName;
    DataTypeEnum m_eType;
    long m_nSize;
    EHeld m_eHeld = heldVariant;
    long m_nValue = 0;
    DATE m_dtValue = 0;
    CString m_strText;
    mutable COleVariant m_value;
    mutable bool m_bVariantStale = false;   // a typed value is newer than m_value
};
typedef std::shared_ptr<Parameter> ParameterPtr;

// A command's parameters, in the order in which they bind to the statement.
class Parameters
{
public:
    long GetCount() const { return (long)m_arParameters.size(); }
    void Append(const ParameterPtr& pParameter);
    // By name without regard to case; throws adErrItemNotFound.
    Parameter& GetItem(LPCWSTR pszName);
    Parameter& GetItem(long nIndex);

private:
    std::vector<ParameterPtr> m_arParameters;
    size_t m_nNext = 0;   // where the next look-up by name starts: values are mostly set in order
};

class Command
{
public:
    Command();
    ~Command();

    // Throws adErrObjectClosed for a connection that is not open.
    void PutRefActiveConnection(const ConnectionPtr& pConnection);
    ConnectionPtr GetActiveConnection() const { return m_pConnection; }
    void PutCommandText(LPCWSTR pszText);
    CString GetCommandText() const { return m_strText; }

    // Types adInteger, adDate and adBSTR (adVarWChar and adLongVarWChar bind as adBSTR), input
    // parameters only; throws E_INVALIDARG for others.
    ParameterPtr CreateParameter(LPCWSTR pszName, DataTypeEnum eType, ParameterDirectionEnum eDirection, long nSize,
                                 const VARIANT& value);
    Parameters& GetParameters() { return m_parameters; }

    // Runs the statement with the parameters' values. A statement with result columns gives an open
    // record set on its first row; one without gives a closed record set. pnRecordsAffected, when
    // given, receives the number of rows changed. Only adCmdText is supported.
    RecordsetPtr Execute(long* pnRecordsAffected = NULL, long nOptions = adCmdText);

private:
    static void Bind(Connection& conn, sqlite3_stmt* pStmt, int nIndex, const Parameter& param, bool bStatic);

    ConnectionPtr m_pConnection;
    CString m_strText;
    CString m_strSql;       // m_strText in SQLite's dialect, once translated
    int m_nDeclared;        // names of its PARAMETERS clause, -1 without one
    bool m_bTranslated;
    Parameters m_parameters;
    std::shared_ptr<Statement> m_pStatement;   // prepared from m_strSql, reused while free
    RecordsetPtr m_pClosed;                    // what a statement without rows gives, made once
};

class Field
{
public:
    const CString& GetName() const;
    // The type of the column: from its declaration, else from the value of the current row.
    DataTypeEnum GetType() const;
    // VT_I4, VT_R8, VT_DATE, VT_BSTR or VT_NULL; throws adErrNoCurrentRecord at the end.
    COleVariant GetValue() const;

    // --- the layer's own, for readers of many rows: the value without a variant when the column holds
    // it as GetValue would give it (a whole number in the 32-bit range; a number, for a double or a
    // date; a text), else false, and GetValue tells what it holds. They throw as GetValue does.
    bool GetIfLong(long& rnValue) const;
    bool GetIfDouble(double& rdValue) const;
    bool GetIfText(CString& rstrValue) const;
    // The text in the row itself, without a copy: valid, with its zero, until the record set moves
    // or closes.
    bool GetIfTextInRow(LPCWSTR& rpszText, int& rnLength) const;
    // True for NULL.
    bool IsNull() const;

private:
    friend class Fields;
    Field(Recordset* pRecordset, int nIndex) : m_pRecordset(pRecordset), m_nIndex(nIndex) {}
    sqlite3_stmt* GetRow() const;
    Recordset* m_pRecordset;
    int m_nIndex;
};

class Fields
{
public:
    long GetCount() const;
    // By name without regard to case; throws adErrItemNotFound.
    Field GetItem(LPCWSTR pszName) const;
    Field GetItem(long nIndex) const;
    // The index of the field of that name (as GetItem finds it), or -1: a reader of many rows finds
    // its columns once.
    long Find(LPCWSTR pszName) const;

private:
    friend class Recordset;
    explicit Fields(Recordset* pRecordset) : m_pRecordset(pRecordset) {}
    Recordset* m_pRecordset;
};

class Recordset
{
public:
    ~Recordset();

    long GetState() const;
    // TRUE past the last row (and for a closed record set).
    bool GetEOF() const { return m_bEOF; }
    // Throws adErrNoCurrentRecord at the end, adErrObjectClosed when closed.
    void MoveNext();
    // Frees the statement for the command's next execution; nothing when closed.
    void Close();
    // Throws adErrObjectClosed when closed.
    Fields GetFields();

    // --- the layer's own, for readers of many rows: the current row's column at an index found
    // before (Fields::Find), read straight from the statement, without a field object. Each gives the
    // value only where the field's GetIfLong, GetIfDouble or GetIfTextInRow would give it, and false
    // otherwise (a value of another kind, NULL, an index outside the columns, no current row or a
    // closed record set): the field then tells what it holds, or throws. They never throw.
    bool GetLongAt(long nIndex, long& rnValue) const;
    bool GetDoubleAt(long nIndex, double& rdValue) const;
    bool GetTextInRowAt(long nIndex, LPCWSTR& rpszText, int& rnLength) const;

private:
    // Only a command makes record sets (through std::make_shared: the object and its count in one
    // heap block).
    struct CMadeByCommand
    {
        explicit CMadeByCommand() = default;
    };

public:
    Recordset(CMadeByCommand, const ConnectionPtr& pConnection, const std::shared_ptr<Statement>& pStatement, bool bOpen,
              bool bEOF);

private:
    friend class Command;
    friend class Field;
    friend class Fields;
    Statement& GetOpenStatement() const;
    // The statement on its current row, when nIndex is one of its columns; else NULL.
    Statement* GetRowAt(long nIndex) const;

    ConnectionPtr m_pConnection;
    std::shared_ptr<Statement> m_pStatement;
    bool m_bOpen;
    bool m_bEOF;
};

// The OLE date rules the database functions keep: DateValue drops the time toward the epoch (a date
// before 1899-12-30 keeps its negative whole part), DateAdd adds minutes, hours, seconds or days
// through the linear time line.
double AFXAPI OleDateValue(double dDate);
// Interval "d", "y", "w" (days), "h", "n" (minutes) or "s"; FALSE for another interval.
BOOL AFXAPI OleDateAdd(LPCWSTR pszInterval, double dNumber, double dDate, double& rdResult);
} // namespace ADODB
