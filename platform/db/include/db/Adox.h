// Adox.h: making databases and tables with the names of ADOX, on the database files of Ado.h.
//
// A Catalog makes a new database file (Create) or works on an open connection; appending a Table to
// its Tables creates it with its columns and its primary key, and Tables reads a table back with
// what was given. Column types: adInteger, adDate, adVarWChar (with a defined size) and
// adLongVarWChar. Column properties: "AutoIncrement" (a counter whose values are never handed out
// twice; the column must be the table's primary key), "Nullable", "Default" and "Description".
// Failures throw ADODB::Exception.
#pragma once

#include <db/Ado.h>

namespace ADOX
{
using ADODB::DataTypeEnum;

enum KeyTypeEnum
{
    adKeyPrimary = 1,
};

class Column
{
public:
    explicit Column(LPCWSTR pszName = L"", DataTypeEnum eType = ADODB::adVarWChar, long nDefinedSize = 0);

    const CString& GetName() const { return m_strName; }
    void PutName(LPCWSTR pszName) { m_strName = pszName; }
    DataTypeEnum GetType() const { return m_eType; }
    void PutType(DataTypeEnum eType) { m_eType = eType; }
    long GetDefinedSize() const { return m_nDefinedSize; }
    void PutDefinedSize(long nSize) { m_nDefinedSize = nSize; }

    // One of the four properties; throws adErrItemNotFound for another name.
    void PutProperty(LPCWSTR pszName, const VARIANT& value);
    // VT_EMPTY when the property is not set.
    COleVariant GetProperty(LPCWSTR pszName) const;

private:
    int PropertyIndex(LPCWSTR pszName) const;

    CString m_strName;
    DataTypeEnum m_eType;
    long m_nDefinedSize;
    COleVariant m_properties[4];
};
typedef std::shared_ptr<Column> ColumnPtr;

class Key
{
public:
    CString Name;
    KeyTypeEnum Type = adKeyPrimary;
    std::vector<CString> Columns;
};

class Columns
{
public:
    // The column takes the type and size given.
    void Append(const ColumnPtr& pColumn, DataTypeEnum eType, long nDefinedSize);
    long GetCount() const { return (long)m_arColumns.size(); }
    // By name without regard to case, or by index; throws adErrItemNotFound.
    Column& GetItem(LPCWSTR pszName) const;
    Column& GetItem(long nIndex) const;

private:
    std::vector<ColumnPtr> m_arColumns;
};

class Keys
{
public:
    // Primary keys only; a related table is not supported.
    void Append(LPCWSTR pszName, KeyTypeEnum eType, LPCWSTR pszColumn, LPCWSTR pszRelatedTable = L"",
                LPCWSTR pszRelatedColumn = L"");
    long GetCount() const { return (long)m_arKeys.size(); }
    // Throws adErrItemNotFound.
    const Key& GetItem(long nIndex) const;

private:
    friend class Tables;
    std::vector<Key> m_arKeys;
};

class Table
{
public:
    explicit Table(LPCWSTR pszName = L"") : m_strName(pszName) {}
    const CString& GetName() const { return m_strName; }
    void PutName(LPCWSTR pszName) { m_strName = pszName; }
    Columns& GetColumns() { return m_columns; }
    Keys& GetKeys() { return m_keys; }

private:
    CString m_strName;
    Columns m_columns;
    Keys m_keys;
};
typedef std::shared_ptr<Table> TablePtr;

class Catalog;

// The tables of the catalog's database (the layer's own bookkeeping left out).
class Tables
{
public:
    // Creates the table in the database, whole or not at all.
    void Append(const TablePtr& pTable);
    long GetCount();
    // The table as the database holds it, by name without regard to case or by index (in order of
    // creation); throws adErrItemNotFound.
    TablePtr GetItem(LPCWSTR pszName);
    TablePtr GetItem(long nIndex);

private:
    friend class Catalog;
    explicit Tables(Catalog* pCatalog) : m_pCatalog(pCatalog) {}
    std::vector<CString> GetNames();
    Catalog* m_pCatalog;
};

class Catalog
{
public:
    Catalog() : m_tables(this) {}

    // Makes the database file of the connection string and works on it; throws adErrFileExists
    // when the file exists, even empty.
    void Create(LPCWSTR pszConnectionString);
    // Works on an open connection.
    void PutRefActiveConnection(const ADODB::ConnectionPtr& pConnection);
    ADODB::ConnectionPtr GetActiveConnection() const { return m_pConnection; }
    Tables& GetTables() { return m_tables; }

private:
    friend class Tables;
    // The open connection; throws adErrObjectClosed without one.
    ADODB::Connection& GetConnection();

    ADODB::ConnectionPtr m_pConnection;
    Tables m_tables;

    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;
};
} // namespace ADOX
