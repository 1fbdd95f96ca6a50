/*
 * Runs Jet SQL commands with typed parameters on an SQLite connection and reads the resulting
 * rows. A command translates its text once, keeps the prepared statement between runs, binds the
 * parameters by position and takes the first step itself. Rows come back as a record set that
 * shares the statement and marks it as in use until it is closed; a command run again meanwhile
 * prepares another statement. Fields are light views of a record set and a column index, reading
 * whatever row the statement stands on. Reads come in two kinds: some throw when there is no row,
 * others return false so the caller can fall back.
 */
#include <db/Ado.h>
#include <db/JetSql.h>

#include "Statement.h"

#include <climits>

namespace ADODB
{
// ------------------------------------------------------------------------------------------------
// Parameters

Parameter::Parameter(LPCWSTR pszName, DataTypeEnum eType, ParameterDirectionEnum, long nSize, const VARIANT& value)
    : m_strName(pszName ? pszName : L""), m_eType(eType), m_nSize(nSize), m_value(value)
{
}

// The typed setters store a plain value and mark the variant as stale; it is built here, on the
// first read. Binding a value in its own type therefore needs no variant at all.
const COleVariant& Parameter::GetValue() const
{
    if (m_bVariantStale)
    {
        m_value.Clear();
        switch (m_eHeld)
        {
        case heldLong:
            m_value.vt = VT_I4;
            m_value.lVal = m_nValue;
            break;
        case heldDate:
            m_value.vt = VT_DATE;
            m_value.date = m_dtValue;
            break;
        case heldText:
            m_value.bstrVal = SysAllocStringLen(m_strText, (UINT)m_strText.GetLength());
            if (!m_value.bstrVal)
                throw Exception(E_OUTOFMEMORY, L"Out of memory.");
            // The type is set after the allocation has succeeded, so a failure leaves an empty
            // variant and not a text with a null pointer. The stale mark also stays, and the next
            // call tries again.
            m_value.vt = VT_BSTR;
            break;
        default:
            break;
        }
        m_bVariantStale = false;
    }
    return m_value;
}

// The given variant is now the value itself, so nothing is stale. Bind takes its variant path for
// it, even if its type already suits the parameter.
void Parameter::PutValue(const VARIANT& value)
{
    m_value = value;
    m_eHeld = heldVariant;
    m_bVariantStale = false;
}

void Parameter::PutLong(long nValue)
{
    m_nValue = nValue;
    m_eHeld = heldLong;
    m_bVariantStale = true;
}

void Parameter::PutDate(DATE dtValue)
{
    m_dtValue = dtValue;
    m_eHeld = heldDate;
    m_bVariantStale = true;
}

void Parameter::PutText(LPCWSTR pszText, int nLength)
{
    if (!pszText)
        pszText = L"";
    // A negative length means the text ends at its terminator. With a length given, the text may
    // hold zero characters or lack a terminator.
    if (nLength < 0)
        nLength = (int)wcslen(pszText);
    m_strText.SetString(pszText, nLength);
    m_eHeld = heldText;
    m_bVariantStale = true;
}

void Parameters::Append(const ParameterPtr& pParameter)
{
    if (!pParameter)
        throw Exception(E_POINTER, L"No parameter to append.");
    m_arParameters.push_back(pParameter);
}

// The search starts behind the last hit, so setting parameters in their own order finds each at
// the first try. With A, B, C, finding C sets m_nNext to 3, and 3 % 3 starts the next search at A.
// Where two parameters share a name, the one found depends on the lookup before. An empty list
// skips the loop, and with it the division by zero.
Parameter& Parameters::GetItem(LPCWSTR pszName)
{
    size_t nCount = m_arParameters.size();
    for (size_t n = 0; n < nCount; n++)
    {
        size_t i = (m_nNext + n) % nCount;
        if (NamesEqual(m_arParameters[i]->GetName(), pszName ? pszName : L""))
        {
            m_nNext = i + 1;
            return *m_arParameters[i];
        }
    }
    throw Exception(adErrItemNotFound, CString(L"The command has no parameter \"") + pszName + L"\".");
}

Parameter& Parameters::GetItem(long nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        throw Exception(adErrItemNotFound, L"The command has no parameter of that index.");
    return *m_arParameters[(size_t)nIndex];
}

// ------------------------------------------------------------------------------------------------
// Commands

// Binds one parameter's value as its type asks. A value set in the parameter's own type binds as it is
// held; any other goes through a variant converted to that type. A text bound bStatic stays in the
// parameter's buffer, which the statement reads while it runs (only a statement without rows, which
// runs to its end inside Execute: a record set steps its statement later, and by then the parameter
// may hold another value).
void Command::Bind(Connection& conn, sqlite3_stmt* pStmt, int nIndex, const Parameter& param, bool bStatic)
{
    int nResult;
    // Each fast path needs the held kind and the declared type to agree. A long held by a text
    // parameter goes on to the last branch, where 42 is converted and bound as the text 42.
    if (param.m_eHeld == Parameter::heldLong && param.GetType() == adInteger)
        nResult = sqlite3_bind_int(pStmt, nIndex, param.m_nValue);
    else if (param.m_eHeld == Parameter::heldDate && param.GetType() == adDate)
        nResult = sqlite3_bind_double(pStmt, nIndex, param.m_dtValue);
    else if (param.m_eHeld == Parameter::heldText && param.GetType() != adInteger && param.GetType() != adDate)
        nResult = sqlite3_bind_text16(pStmt, nIndex, (LPCWSTR)param.m_strText, param.m_strText.GetLength() * (int)sizeof(wchar_t),
                                      bStatic ? SQLITE_STATIC : SQLITE_TRANSIENT);
    else
    {
        const VARIANT& value = param.GetValue();
        if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        {
            sqlite3_bind_null(pStmt, nIndex);
            return;
        }
        // Every declared type other than integer and date is bound as text.
        VARTYPE vtWanted = param.GetType() == adInteger ? VT_I4 : param.GetType() == adDate ? VT_DATE : VT_BSTR;
        COleVariant converted;
        const VARIANT* pValue = &value;
        if (value.vt != vtWanted)
        {
            if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, vtWanted)))
                conn.Fail(DISP_E_TYPEMISMATCH, L"The value of the parameter \"" + param.GetName() + L"\" does not suit its type.");
            pValue = &converted;
        }
        if (vtWanted == VT_I4)
            nResult = sqlite3_bind_int(pStmt, nIndex, pValue->lVal);
        else if (vtWanted == VT_DATE)
            nResult = sqlite3_bind_double(pStmt, nIndex, pValue->date);
        else
            nResult = sqlite3_bind_text16(pStmt, nIndex, pValue->bstrVal ? (const void*)pValue->bstrVal : L"",
                                          (int)SysStringByteLen(pValue->bstrVal), SQLITE_TRANSIENT);
    }
    if (nResult != SQLITE_OK)
        conn.FailSqlite(nResult);
}

Command::Command() : m_nDeclared(-1), m_bTranslated(false)
{
}

Command::~Command()
{
}

// A prepared statement belongs to the connection it was made on, so another connection drops it
// along with the closed record set. The translated text does not depend on the connection and is
// kept.
void Command::PutRefActiveConnection(const ConnectionPtr& pConnection)
{
    if (!pConnection || pConnection->GetState() != adStateOpen)
        throw Exception(adErrObjectClosed, L"The connection is not open.");
    if (pConnection != m_pConnection)
    {
        m_pStatement.reset();
        m_pClosed.reset();
    }
    m_pConnection = pConnection;
}

void Command::PutCommandText(LPCWSTR pszText)
{
    CString strText(pszText ? pszText : L"");
    // Setting the same text again keeps the translation and the prepared statement, which makes
    // repeated runs cheap.
    if (strText == m_strText)
        return;
    m_strText = strText;
    m_bTranslated = false;
    // Gives up just the command's share; a record set still reading from the old statement keeps
    // it alive.
    m_pStatement.reset();
}

// The parameter is not added to the command here. The caller has to append it, and the order of
// appending decides its marker.
ParameterPtr Command::CreateParameter(LPCWSTR pszName, DataTypeEnum eType, ParameterDirectionEnum eDirection, long nSize,
                                      const VARIANT& value)
{
    if (eType != adInteger && eType != adDate && eType != adBSTR && eType != adVarWChar && eType != adLongVarWChar)
        throw Exception(E_INVALIDARG, L"Parameters are integers, dates or texts.");
    if (eDirection != adParamInput)
        throw Exception(E_INVALIDARG, L"Parameters are input parameters only.");
    return std::make_shared<Parameter>(pszName, eType, eDirection, nSize, value);
}

// Runs the command's text: translates it from Jet SQL once, prepares it (reusing the statement unless a
// record set still reads from it), binds the parameters and steps it. A statement that returns rows
// hands back an open record set; any other runs to its end and reports the rows it changed.
RecordsetPtr Command::Execute(long* pnRecordsAffected, long nOptions)
{
    if (!m_pConnection)
        throw Exception(adErrInvalidConnection, L"The command has no connection.");
    Connection& conn = *m_pConnection;
    conn.GetErrors().Clear();
    if (conn.GetState() != adStateOpen)
        conn.Fail(adErrObjectClosed, L"The connection is closed.");
    if (nOptions != adCmdText)
        conn.Fail(E_INVALIDARG, L"Commands are statement texts.");

    // A statement is reused while no record set reads from it and its connection has not closed.
    if (!m_pStatement || !m_pStatement->Get() || m_pStatement->m_bInUse)
    {
        if (!m_bTranslated)
        {
            try
            {
                // The translator knows no connection, so its exception is raised again through
                // this one, like the other failures of Execute.
                JetTranslation translation = TranslateJetSql(m_strText);
                m_strSql = translation.strSql;
                m_nDeclared = translation.nParameters;
            }
            catch (const Exception& e)
            {
                conn.Fail(e.Error(), e.Description());
            }
            // Reached just when the translation succeeded; a refused text is tried, and refused,
            // again at the next run.
            m_bTranslated = true;
        }
        // If the old statement is still in use, its record set keeps it and reads on undisturbed.
        m_pStatement = std::make_shared<Statement>(&conn, m_strSql);
    }

    sqlite3_stmt* pStmt = m_pStatement->Get();
    // SQLite refuses to bind to a statement that has been stepped and not reset. A reset keeps the
    // old bindings, so each marker is bound anew below.
    sqlite3_reset(pStmt);
    int nMarkers = sqlite3_bind_parameter_count(pStmt);
    // With a PARAMETERS clause the declared names count, not the markers. SQLite's count is the
    // highest marker number: for declared a, b, a text using just b holds ?2 and counts 2, one
    // using just a counts 1.
    int nExpected = m_nDeclared >= 0 ? m_nDeclared : nMarkers;
    if (m_parameters.GetCount() != nExpected)
    {
        CString str;
        str.Format(L"The statement takes %d parameters; the command has %ld.", nExpected, m_parameters.GetCount());
        conn.Fail(E_FAIL, str);
    }
    // A declared parameter that the statement never uses has no marker to bind. Texts of a statement
    // without rows are bound where the parameters keep them, unless a marker may keep its binding
    // past this execution (more markers than parameters).
    bool bStatic = sqlite3_column_count(pStmt) == 0 && nMarkers <= nExpected;
    // Parameter i goes to marker i + 1. With two declared and just the first used, the loop ends
    // after ?1, as binding ?2 would be a range error.
    for (int i = 0; i < nExpected && i < nMarkers; i++)
        Bind(conn, pStmt, i + 1, m_parameters.GetItem((long)i), bStatic);

    int nResult = sqlite3_step(pStmt);
    // The first step is already taken, so the record set starts on its first row. A query that
    // finds nothing ends at once but still has columns, which tells it from an INSERT; it gives an
    // open record set at its end.
    if (nResult == SQLITE_ROW || (nResult == SQLITE_DONE && sqlite3_column_count(pStmt) > 0))
    {
        // Keeps the next Execute from resetting this statement under the record set.
        // Recordset::Close takes the mark away.
        m_pStatement->m_bInUse = true;
        return std::make_shared<Recordset>(Recordset::CMadeByCommand(), m_pConnection, m_pStatement, true,
                                           nResult == SQLITE_DONE);
    }
    if (nResult != SQLITE_DONE)
    {
        // Ends the failed run before the exception leaves, so the statement is not left active and
        // can be run again.
        sqlite3_reset(pStmt);
        conn.FailSqlite(nResult);
    }
    // Statements with rows have returned above, so for them the caller's count is left untouched.
    if (pnRecordsAffected)
        *pnRecordsAffected = sqlite3_changes(conn.GetHandle());
    // Texts bound in place stay bound after this, but the next run binds every marker again before
    // it steps, so a pointer to an outdated buffer is not read.
    sqlite3_reset(pStmt);
    // A closed record set holds nothing that changes: the one made for this statement serves again.
    if (!m_pClosed || m_pClosed->m_pStatement != m_pStatement)
        m_pClosed = std::make_shared<Recordset>(Recordset::CMadeByCommand(), m_pConnection, m_pStatement, false, true);
    return m_pClosed;
}

// ------------------------------------------------------------------------------------------------
// Record sets

Recordset::Recordset(CMadeByCommand, const ConnectionPtr& pConnection, const std::shared_ptr<Statement>& pStatement,
                     bool bOpen, bool bEOF)
    : m_pConnection(pConnection), m_pStatement(pStatement), m_bOpen(bOpen), m_bEOF(bEOF)
{
}

// Letting go of a record set closes it, which frees the statement for the command's next run.
Recordset::~Recordset()
{
    Close();
}

long Recordset::GetState() const
{
    // The statement's handle is gone once its connection has closed, so the record set then counts
    // as closed too, even if nobody closed it.
    return m_bOpen && m_pStatement->Get() ? adStateOpen : adStateClosed;
}

Statement& Recordset::GetOpenStatement() const
{
    if (GetState() != adStateOpen)
    {
        // An open connection reports the failure itself; with a closed one the exception is thrown
        // directly.
        if (m_pConnection->GetState() == adStateOpen)
            m_pConnection->Fail(adErrObjectClosed, L"The record set is closed.");
        throw Exception(adErrObjectClosed, L"The record set is closed.");
    }
    return *m_pStatement;
}

void Recordset::MoveNext()
{
    Statement& statement = GetOpenStatement();
    // Stepping past the end must be stopped here, since SQLite would start the query over from its
    // first row.
    if (m_bEOF)
        m_pConnection->Fail(adErrNoCurrentRecord, L"There is no current row.");
    int nResult = sqlite3_step(statement.Get());
    if (nResult == SQLITE_ROW)
        return;
    // Set before the error is raised, so after a failed step the record set stands at its end and
    // no row can be read from it.
    m_bEOF = true;
    if (nResult != SQLITE_DONE)
    {
        sqlite3_reset(statement.Get());
        m_pConnection->FailSqlite(nResult);
    }
}

void Recordset::Close()
{
    // A second Close must do nothing: the command may have given the same statement to a newer
    // record set, which a reset would send back to its start.
    if (!m_bOpen)
        return;
    m_bOpen = false;
    m_bEOF = true;
    // After the connection has closed there is no handle left to reset.
    if (m_pStatement->Get())
        sqlite3_reset(m_pStatement->Get());
    m_pStatement->m_bInUse = false;
}

Fields Recordset::GetFields()
{
    // Called for its check alone, so a closed record set fails here. The Fields object points back
    // to this record set, which must outlive it.
    GetOpenStatement();
    return Fields(this);
}

// Returns NULL for a closed record set, the end, a lost handle or an index out of range. The
// readers below turn that into false and do not throw.
Statement* Recordset::GetRowAt(long nIndex) const
{
    if (!m_bOpen || m_bEOF || !m_pStatement->Get() || nIndex < 0 || nIndex >= m_pStatement->GetColumnCount())
        return NULL;
    return m_pStatement.get();
}

bool Recordset::GetLongAt(long nIndex, long& rnValue) const
{
    // One call into the statement per column: the value's own accessors check nothing more. (The
    // value is the statement's own; a connection is opened without its mutex and used on one thread.)
    Statement* pStatement = GetRowAt(nIndex);
    // A date that falls on midnight may be stored as a whole number; it is refused here so that it
    // is not taken for a plain integer.
    if (!pStatement || pStatement->GetDeclaredType((int)nIndex) == adDate)
        return false;
    sqlite3_value* pValue = sqlite3_column_value(pStatement->Get(), (int)nIndex);
    if (sqlite3_value_type(pValue) != SQLITE_INTEGER)
        return false;
    sqlite3_int64 n = sqlite3_value_int64(pValue);
    // A long has 32 bits on Windows, so 3000000000 is refused rather than cut.
    if (n < INT_MIN || n > INT_MAX)
        return false;
    rnValue = (long)n;
    return true;
}

// Date columns are not refused here, unlike in GetLongAt; they give their day number.
bool Recordset::GetDoubleAt(long nIndex, double& rdValue) const
{
    Statement* pStatement = GetRowAt(nIndex);
    if (!pStatement)
        return false;
    sqlite3_value* pValue = sqlite3_column_value(pStatement->Get(), (int)nIndex);
    switch (sqlite3_value_type(pValue))
    {
    case SQLITE_FLOAT:
        rdValue = sqlite3_value_double(pValue);
        return true;
    case SQLITE_INTEGER:
        rdValue = (double)sqlite3_value_int64(pValue);
        return true;
    default:
        return false;
    }
}

bool Recordset::GetTextInRowAt(long nIndex, LPCWSTR& rpszText, int& rnLength) const
{
    Statement* pStatement = GetRowAt(nIndex);
    if (!pStatement)
        return false;
    sqlite3_value* pValue = sqlite3_column_value(pStatement->Get(), (int)nIndex);
    // The type is asked before the text is fetched, because a conversion may change what SQLite
    // reports for the value.
    if (sqlite3_value_type(pValue) != SQLITE_TEXT)
        return false;
    const wchar_t* pText = (const wchar_t*)sqlite3_value_text16(pValue);
    if (!pText)
        return false;   // out of memory converting it: the field tells
    // The text is not copied. The pointer belongs to the statement and goes bad when it is stepped
    // or reset, so the caller must use it before MoveNext or Close.
    rpszText = pText;
    // The byte count comes after the call for the UTF-16 text, so it measures that form; halved,
    // it gives the characters without the terminator.
    rnLength = sqlite3_value_bytes16(pValue) / 2;
    return true;
}

long Fields::GetCount() const
{
    return m_pRecordset->GetOpenStatement().GetColumnCount();
}

Field Fields::GetItem(LPCWSTR pszName) const
{
    int nIndex = m_pRecordset->GetOpenStatement().FindColumn(pszName ? pszName : L"");
    if (nIndex < 0)
        m_pRecordset->m_pConnection->Fail(adErrItemNotFound, CString(L"The record set has no field \"") + pszName + L"\".");
    // The field stores the column's place and not its value, so one that is kept across MoveNext
    // reads the new row.
    return Field(m_pRecordset, nIndex);
}

// Gives a negative index for an unknown name where GetItem throws, for callers that can do without
// the column.
long Fields::Find(LPCWSTR pszName) const
{
    return m_pRecordset->GetOpenStatement().FindColumn(pszName ? pszName : L"");
}

Field Fields::GetItem(long nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        m_pRecordset->m_pConnection->Fail(adErrItemNotFound, L"The record set has no field of that index.");
    return Field(m_pRecordset, (int)nIndex);
}

const CString& Field::GetName() const
{
    return m_pRecordset->GetOpenStatement().GetColumnName(m_nIndex);
}

DataTypeEnum Field::GetType() const
{
    Statement& statement = m_pRecordset->GetOpenStatement();
    DataTypeEnum eType = statement.GetDeclaredType(m_nIndex);
    // An expression such as COUNT(*) has no declared type, so the current row's value decides. The
    // answer may then change from row to row, and it is adEmpty for a NULL or at the end.
    if (eType != adEmpty || m_pRecordset->m_bEOF)
        return eType;
    switch (sqlite3_column_type(statement.Get(), m_nIndex))
    {
    case SQLITE_INTEGER: return adInteger;
    case SQLITE_FLOAT: return adDouble;
    case SQLITE_TEXT: return adLongVarWChar;
    default: return adEmpty;
    }
}

// The current row's statement, positioned on a row.
sqlite3_stmt* Field::GetRow() const
{
    Statement& statement = m_pRecordset->GetOpenStatement();
    if (m_pRecordset->m_bEOF)
        m_pRecordset->m_pConnection->Fail(adErrNoCurrentRecord, L"There is no current row.");
    return statement.Get();
}

// Returns false for a value that is not a 32-bit integer, but throws without a current row, which
// GetLongAt does not.
bool Field::GetIfLong(long& rnValue) const
{
    sqlite3_stmt* pStmt = GetRow();
    if (sqlite3_column_type(pStmt, m_nIndex) != SQLITE_INTEGER ||
        m_pRecordset->GetOpenStatement().GetDeclaredType(m_nIndex) == adDate)
        return false;
    sqlite3_int64 n = sqlite3_column_int64(pStmt, m_nIndex);
    if (n < INT_MIN || n > INT_MAX)
        return false;
    rnValue = (long)n;
    return true;
}

bool Field::GetIfDouble(double& rdValue) const
{
    sqlite3_stmt* pStmt = GetRow();
    int nType = sqlite3_column_type(pStmt, m_nIndex);
    if (nType != SQLITE_INTEGER && nType != SQLITE_FLOAT)
        return false;
    rdValue = nType == SQLITE_FLOAT ? sqlite3_column_double(pStmt, m_nIndex) : (double)sqlite3_column_int64(pStmt, m_nIndex);
    return true;
}

bool Field::GetIfText(CString& rstrValue) const
{
    sqlite3_stmt* pStmt = GetRow();
    if (sqlite3_column_type(pStmt, m_nIndex) != SQLITE_TEXT)
        return false;
    const wchar_t* pText = (const wchar_t*)sqlite3_column_text16(pStmt, m_nIndex);
    int nBytes = sqlite3_column_bytes16(pStmt, m_nIndex);
    // Copied by length, so zero characters inside the text survive, and the copy stays good after
    // MoveNext.
    rstrValue = CString(pText ? pText : L"", nBytes / 2);
    return true;
}

// The pointer lasts as long as the row, as in GetTextInRowAt; GetIfText gives a copy that may be
// kept.
bool Field::GetIfTextInRow(LPCWSTR& rpszText, int& rnLength) const
{
    sqlite3_stmt* pStmt = GetRow();
    if (sqlite3_column_type(pStmt, m_nIndex) != SQLITE_TEXT)
        return false;
    const wchar_t* pText = (const wchar_t*)sqlite3_column_text16(pStmt, m_nIndex);
    if (!pText)
        return false;   // out of memory converting it: GetValue tells
    rpszText = pText;
    rnLength = sqlite3_column_bytes16(pStmt, m_nIndex) / 2;
    return true;
}

bool Field::IsNull() const
{
    return sqlite3_column_type(GetRow(), m_nIndex) == SQLITE_NULL;
}

// Reads the current row's column as a variant. Columns declared as dates come back as VT_DATE, and whole
// numbers past the 32-bit range as doubles so no value is cut.
COleVariant Field::GetValue() const
{
    sqlite3_stmt* pStmt = GetRow();
    bool bDate = m_pRecordset->GetOpenStatement().GetDeclaredType(m_nIndex) == adDate;
    COleVariant value;
    switch (sqlite3_column_type(pStmt, m_nIndex))
    {
    case SQLITE_INTEGER:
    {
        sqlite3_int64 n = sqlite3_column_int64(pStmt, m_nIndex);
        // 3000000000 does not fit VT_I4 and comes back as a VT_R8. Dates get here because SQLite
        // stores a whole double in a DATETIME column as an integer: midnight as 36526.0 is read
        // back as 36526.
        if (bDate || n < INT_MIN || n > INT_MAX)
        {
            value.vt = bDate ? VT_DATE : VT_R8;
            // The date and dblVal members of a VARIANT share their storage, so this one assignment
            // serves both types.
            value.dblVal = (double)n;
        }
        else
        {
            value.vt = VT_I4;
            value.lVal = (LONG)n;
        }
        break;
    }
    case SQLITE_FLOAT:
        value.vt = bDate ? VT_DATE : VT_R8;
        value.dblVal = sqlite3_column_double(pStmt, m_nIndex);
        break;
    // A text stays a text even in a column declared as a date; it is not parsed.
    case SQLITE_TEXT:
    {
        const wchar_t* pText = (const wchar_t*)sqlite3_column_text16(pStmt, m_nIndex);
        int nBytes = sqlite3_column_bytes16(pStmt, m_nIndex);
        value.bstrVal = SysAllocStringLen(pText ? pText : L"", (UINT)(nBytes / 2));
        if (!value.bstrVal)
            throw Exception(E_OUTOFMEMORY, L"Out of memory.");
        // Set after the allocation, so the variant destroyed by the exception does not claim to
        // own a text.
        value.vt = VT_BSTR;
        break;
    }
    default:
        // NULL, and the byte blobs that no column of ours holds.
        value.vt = VT_NULL;
        break;
    }
    return value;
}
} // namespace ADODB
