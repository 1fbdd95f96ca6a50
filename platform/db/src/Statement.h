// One prepared statement of a connection, shared by the command that prepared it and the record set
// reading its rows. The connection finishes it when it closes; its users then find it gone.
#pragma once

#include <db/Ado.h>

#include <sqlite3.h>

namespace ADODB
{
class Statement
{
public:
    // Prepares the SQLite text on the connection; throws with the database's text on failure.
    Statement(Connection* pConnection, const CString& strSql);
    ~Statement();

    sqlite3_stmt* Get() const { return m_pStmt; }
    Connection* GetConnection() const { return m_pConnection; }
    // Finishes the statement (the connection closes, or the statement is dropped).
    void Finish();

    // A record set is reading the rows: the command prepares another for its next execution.
    bool m_bInUse = false;

    int GetColumnCount() const { return (int)m_arColumns.size(); }
    const CString& GetColumnName(int nIndex) const { return m_arColumns[nIndex].strName; }
    // The column's type as declared, adEmpty for an expression.
    DataTypeEnum GetDeclaredType(int nIndex) const { return m_arColumns[nIndex].eDeclared; }
    // The index of the first column of that name (ASCII letters compared without case), or -1. The
    // column after the one found last is tried first: readers mostly ask in the order of the columns;
    // then the column last found for the same text at the same address (readers ask with the same
    // literal names row after row, not always in the order of the columns).
    int FindColumn(LPCWSTR pszName) const;

private:
    struct CColumn
    {
        CString strName;
        DataTypeEnum eDeclared;
        bool bRepeated;   // an earlier column has the same name
    };

    Connection* m_pConnection;   // NULL once finished
    sqlite3_stmt* m_pStmt;
    std::vector<CColumn> m_arColumns;
    mutable size_t m_nNextColumn = 0;
    // Names asked for before, by the address of their text (hashed); each entry is checked against the
    // column's name, so a text at a reused address finds its own column.
    struct CAsked
    {
        LPCWSTR pszName = NULL;
        int nIndex = -1;
    };
    mutable CAsked m_asked[64];

    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// The ADO type of an SQLite column declaration (the names ADOX::Catalog writes), adEmpty when none.
DataTypeEnum DeclaredTypeOf(LPCWSTR pszDeclaration, long* pnDefinedSize = NULL);
// ASCII letters compared without case; other characters exactly.
bool NamesEqual(LPCWSTR psz1, LPCWSTR psz2);
} // namespace ADODB
