#include <db/Adox.h>

#include "Statement.h"

#include <algorithm>

namespace ADOX
{
using namespace ADODB;

namespace
{
// Where the layer keeps the column descriptions, which SQLite has no place for.
const wchar_t kDescriptions[] = L"dm_ColumnDescriptions";
// The two-column key is what lets INSERT OR REPLACE overwrite a description. IF NOT EXISTS makes
// it harmless to run again, as Create and Tables::Append do.
const wchar_t kCreateDescriptions[] = L"CREATE TABLE IF NOT EXISTS dm_ColumnDescriptions (TableName TEXT NOT NULL, "
                                      L"ColumnName TEXT NOT NULL, Description TEXT, PRIMARY KEY (TableName, ColumnName))";

// The place of a name here is its index in a column's m_properties and matches the enum below. A
// new property needs an entry in both, and the loop bound in PropertyIndex raised.
const LPCWSTR s_apszProperties[] = {L"AutoIncrement", L"Nullable", L"Default", L"Description"};
enum
{
    propAutoIncrement,
    propNullable,
    propDefault,
    propDescription
};

// Doubling the inner quotes keeps a name from ending early: a"b becomes "a""b". Names cannot be
// bound as parameters, so each name put into SQL text here goes through this.
CString QuoteName(const CString& str)
{
    CString strOut = str;
    strOut.Replace(L"\"", L"\"\"");
    return L"\"" + strOut + L"\"";
}

// Empty, null and values that do not convert to a boolean count as false, so a property that was
// never set reads as off. The cast is there because VariantChangeType takes a non-const source,
// which it leaves alone.
bool IsTrue(const COleVariant& value)
{
    COleVariant converted;
    return value.vt != VT_EMPTY && value.vt != VT_NULL &&
           SUCCEEDED(VariantChangeType(&converted, const_cast<COleVariant*>(&value), 0, VT_BOOL)) && converted.boolVal != VARIANT_FALSE;
}

// The SQL literal of a default value: integers and texts.
CString DefaultLiteral(Connection& conn, const COleVariant& value)
{
    COleVariant converted;
    CString str;
    if (value.vt == VT_BSTR)
    {
        str = value.bstrVal;
        // A quote inside the text is doubled, so O'Neil becomes 'O''Neil'; a single one would end
        // the literal.
        str.Replace(L"'", L"''");
        return L"'" + str + L"'";
    }
    // Other types pass if they convert to a 32-bit integer, so a boolean true is written as -1.
    if (FAILED(VariantChangeType(&converted, const_cast<COleVariant*>(&value), 0, VT_I4)))
        conn.Fail(E_INVALIDARG, L"A column default is an integer or a text.");
    str.Format(L"%ld", converted.lVal);
    return str;
}

// A statement with texts bound to ?1, ?2, ...; Step gives TRUE while there are rows.
class CQuery
{
public:
    // A NULL argument leaves its marker unbound, which SQLite reads as NULL. The query is prepared
    // here but does not run before the first Step.
    CQuery(Connection& conn, LPCWSTR pszSql, LPCWSTR pszArg1 = NULL, LPCWSTR pszArg2 = NULL, LPCWSTR pszArg3 = NULL)
        : m_conn(conn), m_statement(&conn, pszSql)
    {
        LPCWSTR apszArgs[] = {pszArg1, pszArg2, pszArg3};
        for (int i = 0; i < 3; i++)
        {
            // Markers count from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite copy the text, so
            // the argument need not outlive the constructor.
            if (apszArgs[i])
                sqlite3_bind_text16(m_statement.Get(), i + 1, apszArgs[i], -1, SQLITE_TRANSIENT);
        }
    }
    // A failure goes to FailSqlite, so a FALSE means the rows have ended and not that something
    // went wrong.
    bool Step()
    {
        int nResult = sqlite3_step(m_statement.Get());
        if (nResult != SQLITE_ROW && nResult != SQLITE_DONE)
            m_conn.FailSqlite(nResult);
        return nResult == SQLITE_ROW;
    }
    // Copies the text out of the row, because SQLite's pointer lasts just until the next Step or
    // the end of the statement.
    CString Text(int nColumn) { return (LPCWSTR)sqlite3_column_text16(m_statement.Get(), nColumn); }
    int Type(int nColumn) { return sqlite3_column_type(m_statement.Get(), nColumn); }
    int Int(int nColumn) { return sqlite3_column_int(m_statement.Get(), nColumn); }

private:
    Connection& m_conn;
    Statement m_statement;
};

// The name that "CONSTRAINT name PRIMARY KEY" gives the primary key in a table's SQL, else "PrimaryKey".
CString PrimaryKeyName(const CString& strSql)
{
    // The search runs on an upper-case copy while the name is taken from the original, which keeps
    // its spelling. Positions found in one are used in the other.
    CString strUpper = strSql;
    strUpper.MakeUpper();
    // Other constraints may come first: in CONSTRAINT u UNIQUE (A), CONSTRAINT pk PRIMARY KEY (B)
    // the first hit fails the test for PRIMARY and the second gives pk.
    for (int nPos = strUpper.Find(L"CONSTRAINT"); nPos >= 0; nPos = strUpper.Find(L"CONSTRAINT", nPos + 1))
    {
        // 10 is the length of CONSTRAINT, so i stands just behind the word.
        int i = nPos + 10;
        while (i < strSql.GetLength() && iswspace(strSql[i]))
            i++;
        CString strName;
        if (i < strSql.GetLength() && strSql[i] == L'"')
        {
            for (i++; i < strSql.GetLength(); i++)
            {
                // A doubled quote stands for one in the name. The i++ here passes the first and
                // the loop's own i++ the second, so "My""Key" gives My"Key.
                if (strSql[i] == L'"' && i + 1 < strSql.GetLength() && strSql[i + 1] == L'"')
                    strName += strSql[i++];
                else if (strSql[i] == L'"')
                    break;
                else
                    strName += strSql[i];
            }
            // Steps over the closing quote, so the test for PRIMARY starts behind the name.
            i++;
        }
        else
        {
            while (i < strSql.GetLength() && (iswalnum(strSql[i]) || strSql[i] == L'_'))
                strName += strSql[i++];
        }
        while (i < strSql.GetLength() && iswspace(strSql[i]))
            i++;
        if (!strName.IsEmpty() && strUpper.Mid(i, 7) == L"PRIMARY")
            return strName;
    }
    return L"PrimaryKey";
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Columns and keys

Column::Column(LPCWSTR pszName, DataTypeEnum eType, long nDefinedSize)
    : m_strName(pszName ? pszName : L""), m_eType(eType), m_nDefinedSize(nDefinedSize)
{
}

// Gives the slot in m_properties for a name. An unknown name throws, so a misspelt property is not
// silently lost.
int Column::PropertyIndex(LPCWSTR pszName) const
{
    for (int i = 0; i < 4; i++)
    {
        if (NamesEqual(s_apszProperties[i], pszName ? pszName : L""))
            return i;
    }
    throw Exception(adErrItemNotFound, CString(L"Columns have no property \"") + pszName + L"\".");
}

// The value's type is not checked here. Tables::Append judges it when it writes the SQL.
void Column::PutProperty(LPCWSTR pszName, const VARIANT& value)
{
    m_properties[PropertyIndex(pszName)] = value;
}

COleVariant Column::GetProperty(LPCWSTR pszName) const
{
    return m_properties[PropertyIndex(pszName)];
}

// The type and size given here replace those the column was made with. The list shares the column
// with the caller, so properties put later through the same pointer still reach the table;
// Tables::GetItem relies on that.
void Columns::Append(const ColumnPtr& pColumn, DataTypeEnum eType, long nDefinedSize)
{
    if (!pColumn)
        throw Exception(E_POINTER, L"No column to append.");
    pColumn->PutType(eType);
    pColumn->PutDefinedSize(nDefinedSize);
    m_arColumns.push_back(pColumn);
}

Column& Columns::GetItem(LPCWSTR pszName) const
{
    for (const ColumnPtr& pColumn : m_arColumns)
    {
        if (NamesEqual(pColumn->GetName(), pszName ? pszName : L""))
            return *pColumn;
    }
    throw Exception(adErrItemNotFound, CString(L"The table has no column \"") + pszName + L"\".");
}

Column& Columns::GetItem(long nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        throw Exception(adErrItemNotFound, L"The table has no column of that index.");
    return *m_arColumns[(size_t)nIndex];
}

// Each call makes a separate key of one column; calling it twice does not build a two-column key.
void Keys::Append(LPCWSTR pszName, KeyTypeEnum eType, LPCWSTR pszColumn, LPCWSTR pszRelatedTable, LPCWSTR)
{
    if (eType != adKeyPrimary || (pszRelatedTable && *pszRelatedTable))
        throw Exception(E_INVALIDARG, L"Only primary keys are supported.");
    Key key;
    key.Name = pszName;
    key.Type = eType;
    key.Columns.push_back(pszColumn);
    m_arKeys.push_back(key);
}

const Key& Keys::GetItem(long nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        throw Exception(adErrItemNotFound, L"The table has no key of that index.");
    return m_arKeys[(size_t)nIndex];
}

// ------------------------------------------------------------------------------------------------
// Catalog

Connection& Catalog::GetConnection()
{
    // Checked at each use, since the connection is shared and may have been closed after it was
    // set.
    if (!m_pConnection || m_pConnection->GetState() != adStateOpen)
        throw Exception(adErrObjectClosed, L"The catalog has no open connection.");
    return *m_pConnection;
}

// If CreateNew throws, the cleanup below is not reached and no file is deleted. The new connection
// is stored at the very end, so after a failure the catalog keeps the one it had.
void Catalog::Create(LPCWSTR pszConnectionString)
{
    ConnectionPtr pConnection = std::make_shared<Connection>();
    pConnection->CreateNew(pszConnectionString);
    CString strFile = pConnection->GetDataSource();
    try
    {
        // Writes the database header, so the file is a database even before it has a table.
        pConnection->ExecuteDirect(kCreateDescriptions);
    }
    catch (const Exception&)
    {
        // The file must be closed before it is deleted, as Windows refuses to delete a file that
        // is held open.
        pConnection->Close();
        DeleteFileW(strFile);
        throw;
    }
    m_pConnection = pConnection;
}

void Catalog::PutRefActiveConnection(const ConnectionPtr& pConnection)
{
    if (!pConnection || pConnection->GetState() != adStateOpen)
        throw Exception(adErrObjectClosed, L"The connection is not open.");
    m_pConnection = pConnection;
}

// ------------------------------------------------------------------------------------------------
// Tables

// Creates a table from its columns and first key as one CREATE TABLE. An AutoIncrement column must be the
// integer single-column primary key, since only there SQLite counts. Column descriptions go to our own
// table in the same transaction, which is rolled back whole on a failure.
void Tables::Append(const TablePtr& pTable)
{
    if (!pTable)
        throw Exception(E_POINTER, L"No table to append.");
    Connection& conn = m_pCatalog->GetConnection();
    conn.GetErrors().Clear();
    Table& table = *pTable;
    Columns& columns = table.GetColumns();
    if (table.GetName().IsEmpty() || columns.GetCount() == 0)
        conn.Fail(E_INVALIDARG, L"A table needs a name and a column.");
    const Key* pPrimary = table.GetKeys().GetCount() > 0 ? &table.GetKeys().GetItem(0L) : NULL;

    // An integer AutoIncrement column Id with key PK and a text column Name of size 50 give CREATE
    // TABLE "T" ("Id" INTEGER CONSTRAINT "PK" PRIMARY KEY AUTOINCREMENT, "Name" VARCHAR(50)).
    CString strSql = L"CREATE TABLE " + QuoteName(table.GetName()) + L" (";
    bool bKeyInColumn = false;
    for (long i = 0; i < columns.GetCount(); i++)
    {
        Column& column = columns.GetItem(i);
        CString strType;
        switch (column.GetType())
        {
        // The word has to be exactly INTEGER: SQLite refuses AUTOINCREMENT on other type names,
        // INT included.
        case adInteger: strType = L"INTEGER"; break;
        case adDate: strType = L"DATETIME"; break;
        case adLongVarWChar: strType = L"LONGTEXT"; break;
        case adVarWChar: strType.Format(L"VARCHAR(%ld)", column.GetDefinedSize()); break;
        default: conn.Fail(E_INVALIDARG, L"The column \"" + column.GetName() + L"\" has a type the database does not take.");
        }
        strSql += (i ? L", " : L"") + QuoteName(column.GetName()) + L" " + strType;
        if (IsTrue(column.GetProperty(L"AutoIncrement")))
        {
            // SQLite counts only in the primary key, and AUTOINCREMENT never hands a value out again.
            if (column.GetType() != adInteger || !pPrimary || pPrimary->Columns.size() != 1 ||
                !NamesEqual(pPrimary->Columns[0], column.GetName()))
                conn.Fail(E_INVALIDARG, L"An AutoIncrement column must be an integer and the table's primary key.");
            strSql += L" CONSTRAINT " + QuoteName(pPrimary->Name) + L" PRIMARY KEY AUTOINCREMENT";
            // Keeps the key from being written again after the columns; SQLite refuses a table
            // with two primary keys.
            bKeyInColumn = true;
        }
        // A property that was never set adds no clause, which leaves the column nullable. A value
        // that is set but not true gives NOT NULL.
        COleVariant varNullable = column.GetProperty(L"Nullable");
        if (varNullable.vt != VT_EMPTY && !IsTrue(varNullable))
            strSql += L" NOT NULL";
        COleVariant varDefault = column.GetProperty(L"Default");
        if (varDefault.vt != VT_EMPTY && varDefault.vt != VT_NULL)
            strSql += L" DEFAULT " + DefaultLiteral(conn, varDefault);
    }
    if (pPrimary && !bKeyInColumn)
    {
        strSql += L", CONSTRAINT " + QuoteName(pPrimary->Name) + L" PRIMARY KEY (";
        for (size_t i = 0; i < pPrimary->Columns.size(); i++)
            strSql += (i ? L", " : L"") + QuoteName(pPrimary->Columns[i]);
        strSql += L")";
    }
    strSql += L")";

    conn.BeginTrans();
    try
    {
        conn.ExecuteDirect(strSql);
        for (long i = 0; i < columns.GetCount(); i++)
        {
            COleVariant varDescription = columns.GetItem(i).GetProperty(L"Description");
            if (varDescription.vt != VT_BSTR)
                continue;
            // A database not made by Create may have no description table yet, so it is made when
            // the first description needs it.
            conn.ExecuteDirect(kCreateDescriptions);
            // REPLACE takes over a row left by an earlier table with the same table and column
            // name, which would otherwise break the primary key.
            CQuery insert(conn, CString(L"INSERT OR REPLACE INTO ") + kDescriptions + L" VALUES (?1, ?2, ?3)",
                          table.GetName(), columns.GetItem(i).GetName(), varDescription.bstrVal);
            insert.Step();
        }
        conn.CommitTrans();
    }
    catch (const Exception&)
    {
        // The errors are copied before the rollback and put back after it, so the caller sees why
        // the table failed and not what the rollback left. A failing rollback is swallowed for the
        // same reason, and the first exception goes on.
        Errors errors = conn.GetErrors();
        try
        {
            conn.RollbackTrans();
        }
        catch (const Exception&)
        {
        }
        conn.GetErrors() = errors;
        throw;
    }
}

std::vector<CString> Tables::GetNames()
{
    Connection& conn = m_pCatalog->GetConnection();
    // In LIKE a bare _ matches any character; the escape makes it literal, so sqlite_sequence is
    // left out while a table called sqliteX stays. The order by rowid settles which index each
    // table has.
    CQuery query(conn, CString(L"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite~_%' "
                               L"ESCAPE '~' AND name <> '") + kDescriptions + L"' ORDER BY rowid");
    std::vector<CString> arNames;
    while (query.Step())
        arNames.push_back(query.Text(0));
    return arNames;
}

// Queries the database on each call, so the count follows tables that come and go. Indexes may
// shift for the same reason.
long Tables::GetCount()
{
    return (long)GetNames().size();
}

TablePtr Tables::GetItem(long nIndex)
{
    std::vector<CString> arNames = GetNames();
    if (nIndex < 0 || nIndex >= (long)arNames.size())
        m_pCatalog->GetConnection().Fail(adErrItemNotFound, L"The database has no table of that index.");
    return GetItem(arNames[(size_t)nIndex]);
}

// Reads a table's definition back from SQLite's catalog: its columns with their Jet types, nullability and
// defaults, its primary key under the name it was made with, and the column descriptions we keep aside.
TablePtr Tables::GetItem(LPCWSTR pszName)
{
    Connection& conn = m_pCatalog->GetConnection();
    CString strName, strSql;
    {
        CQuery query(conn, CString(L"SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                   L"COLLATE NOCASE AND name <> '") + kDescriptions + L"'",
                     pszName ? pszName : L"");
        if (!query.Step())
            conn.Fail(adErrItemNotFound, CString(L"The database has no table \"") + pszName + L"\".");
        // From here on the stored spelling is used, not the caller's, since the lookup ignores
        // case.
        strName = query.Text(0);
        strSql = query.Text(1);
    }
    CString strSqlUpper = strSql;
    strSqlUpper.MakeUpper();

    TablePtr pTable = std::make_shared<Table>(strName);
    Key key;
    key.Name = PrimaryKeyName(strSql);
    std::vector<std::pair<int, CString>> arKeyColumns;
    {
        CQuery query(conn, L"SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid",
                     strName);
        while (query.Step())
        {
            long nSize = 0;
            DataTypeEnum eType = DeclaredTypeOf(query.Text(1), &nSize);
            ColumnPtr pColumn = std::make_shared<Column>(query.Text(0));
            pTable->GetColumns().Append(pColumn, eType, nSize);
            // pk is 0 for a column outside the key, else its place in the key counted from 1.
            int nKey = query.Int(4);
            if (nKey > 0)
                arKeyColumns.push_back(std::make_pair(nKey, pColumn->GetName()));
            // SQLite accepts AUTOINCREMENT on an integer primary key alone, so a key column of
            // such a table is the counting one. It gets AutoIncrement in place of Nullable.
            if (nKey > 0 && eType == adInteger && strSqlUpper.Find(L"AUTOINCREMENT") >= 0)
                pColumn->PutProperty(L"AutoIncrement", COleVariant((short)VARIANT_TRUE, VT_BOOL));
            else
                pColumn->PutProperty(L"Nullable", COleVariant((short)(query.Int(2) ? VARIANT_FALSE : VARIANT_TRUE), VT_BOOL));
            if (query.Type(3) != SQLITE_NULL)
            {
                CString strDefault = query.Text(3);
                wchar_t* pEnd = NULL;
                long nValue = wcstol(strDefault, &pEnd, 10);
                // The default arrives as SQL text. 5 is read to its end and becomes a number; the
                // text '5' keeps its quotes, stops wcstol at the first character and stays a text.
                if (!strDefault.IsEmpty() && pEnd && !*pEnd)
                    pColumn->PutProperty(L"Default", COleVariant(nValue));
                else
                    pColumn->PutProperty(L"Default", COleVariant(strDefault.Trim(L'\'')));
            }
        }
    }
    // Rows come in table order, the key may not: PRIMARY KEY (B, A) over columns A, B gives the
    // pairs (2, A), (1, B), which sort to B, A.
    std::sort(arKeyColumns.begin(), arKeyColumns.end(),
              [](const std::pair<int, CString>& a, const std::pair<int, CString>& b) { return a.first < b.first; });
    for (const auto& keyColumn : arKeyColumns)
        key.Columns.push_back(keyColumn.second);
    // Pushed straight into the list because Keys::Append takes a single column, while a key read
    // back may have several.
    if (!key.Columns.empty())
        pTable->GetKeys().m_arKeys.push_back(key);

    // A database made elsewhere may lack the descriptions; reading never writes.
    {
        CQuery exists(conn, L"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", kDescriptions);
        if (!exists.Step())
            return pTable;
    }
    CQuery descriptions(conn, CString(L"SELECT ColumnName, Description FROM ") + kDescriptions +
                                  L" WHERE TableName = ?1 COLLATE NOCASE",
                        strName);
    while (descriptions.Step())
    {
        for (long i = 0; i < pTable->GetColumns().GetCount(); i++)
        {
            Column& column = pTable->GetColumns().GetItem(i);
            // A description whose column is not in the table matches nothing and is passed over.
            if (NamesEqual(column.GetName(), descriptions.Text(0)))
                column.PutProperty(L"Description", COleVariant(descriptions.Text(1)));
        }
    }
    return pTable;
}
} // namespace ADOX
