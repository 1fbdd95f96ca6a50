#include <db/Ado.h>

#include <framework/OleDateTime.h>

#include "FileAccess.h"
#include "Statement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ADODB
{
namespace
{
const wchar_t kJetProvider[] = L"Microsoft.Jet.OLEDB.4.0";
const wchar_t kSource[] = L"Dunmarrow database";

// What a connection string says.
struct CConnectionSettings
{
    CString strProvider;
    CString strDataSource;
    bool bDsn = false;
};

// Reads an OLE DB style connection string ("key=value;..."): values may be quoted with ' or " (a doubled
// quote standing for itself, so a path may hold ';' or '='). Only the provider and data source are kept,
// and whether an ODBC DSN or driver was named; a malformed string throws.
CConnectionSettings ParseConnectionString(LPCWSTR psz)
{
    CConnectionSettings settings;
    LPCWSTR p = psz ? psz : L"";
    for (;;)
    {
        while (*p == L';' || iswspace(*p))
            p++;
        if (!*p)
            return settings;
        LPCWSTR pKey = p;
        while (*p && *p != L'=' && *p != L';')
            p++;
        if (*p != L'=')
            throw Exception(E_FAIL, L"The connection string does not have the form key=value;...");
        CString strKey(pKey, (int)(p - pKey));
        strKey.Trim();
        p++;
        while (iswspace(*p))
            p++;
        CString strValue;
        if (*p == L'\'' || *p == L'"')
        {
            wchar_t chQuote = *p++;
            for (;;)
            {
                if (!*p)
                    throw Exception(E_FAIL, L"A quoted value of the connection string is not closed.");
                if (*p == chQuote && p[1] == chQuote)
                {
                    strValue += chQuote;
                    p += 2;
                }
                else if (*p == chQuote)
                {
                    p++;
                    break;
                }
                else
                {
                    strValue += *p++;
                }
            }
            while (*p && *p != L';')
                p++;
        }
        else
        {
            LPCWSTR pValue = p;
            while (*p && *p != L';')
                p++;
            strValue = CString(pValue, (int)(p - pValue));
            strValue.Trim();
        }
        if (strKey.CompareNoCase(L"Provider") == 0)
            settings.strProvider = strValue;
        else if (strKey.CompareNoCase(L"Data Source") == 0)
            settings.strDataSource = strValue;
        else if (strKey.CompareNoCase(L"DSN") == 0 || strKey.CompareNoCase(L"Driver") == 0)
            settings.bDsn = true;
    }
}

CStringA ToUtf8(const CString& str)
{
    int nBytes = WideCharToMultiByte(CP_UTF8, 0, str, str.GetLength(), NULL, 0, NULL, NULL);
    CStringA strOut;
    if (nBytes > 0)
    {
        WideCharToMultiByte(CP_UTF8, 0, str, str.GetLength(), strOut.GetBuffer(nBytes), nBytes, NULL, NULL);
        strOut.ReleaseBuffer(nBytes);
    }
    return strOut;
}

HRESULT HResultOf(int nResult)
{
    switch (nResult & 0xFF)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return adErrBusy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return adErrNotADatabase;
    case SQLITE_NOMEM:
        return E_OUTOFMEMORY;
    default:
        return E_FAIL;
    }
}

// DateValue(date): the date without its time; NULL for NULL or a value that is no number.
void DateValueFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    int nType = sqlite3_value_numeric_type(ppArgs[0]);
    if (nType != SQLITE_INTEGER && nType != SQLITE_FLOAT)
    {
        sqlite3_result_null(pContext);
        return;
    }
    sqlite3_result_double(pContext, OleDateValue(sqlite3_value_double(ppArgs[0])));
}

// DATEADD(interval, number, date).
void DateAddFunction(sqlite3_context* pContext, int, sqlite3_value** ppArgs)
{
    int nNumber = sqlite3_value_numeric_type(ppArgs[1]);
    int nDate = sqlite3_value_numeric_type(ppArgs[2]);
    const void* pInterval = sqlite3_value_text16(ppArgs[0]);
    if (!pInterval || (nNumber != SQLITE_INTEGER && nNumber != SQLITE_FLOAT) ||
        (nDate != SQLITE_INTEGER && nDate != SQLITE_FLOAT))
    {
        sqlite3_result_null(pContext);
        return;
    }
    double dResult = 0;
    if (!OleDateAdd((LPCWSTR)pInterval, sqlite3_value_double(ppArgs[1]), sqlite3_value_double(ppArgs[2]), dResult))
    {
        sqlite3_result_error(pContext, "DATEADD: the interval is not one of d, y, w, h, n, s", -1);
        return;
    }
    sqlite3_result_double(pContext, dResult);
}

// False when the header of a database file names a format version SQLite has never written: SQLite would
// read such a file and refuse every change to it. A file too short for a header is SQLite's to refuse.
bool FormatVersionKnown(LPCWSTR pszPath)
{
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return true;
    BYTE header[100];
    DWORD dwRead = 0;
    BOOL bRead = ReadFile(h, header, sizeof(header), &dwRead, NULL);
    CloseHandle(h);
    if (!bRead || dwRead < sizeof(header) || memcmp(header, "SQLite format 3", 16) != 0)
        return true;
    // The versions that write and that read the file: 1 with a rollback journal, 2 with a write-ahead log.
    return header[18] >= 1 && header[18] <= 2 && header[19] >= 1 && header[19] <= 2;
}

// False when the database's sqlite_sequence table is defined otherwise than SQLite defines it (SQLite
// finds the table by that exact text: a letter of another case, or a lost column, and it does not).
bool SequenceTableSound(sqlite3* pDb)
{
    sqlite3_stmt* p = NULL;
    bool bSound = sqlite3_prepare_v2(pDb, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'", -1,
                                     &p, NULL) == SQLITE_OK;
    if (bSound && sqlite3_step(p) == SQLITE_ROW)
    {
        const char* pszSql = reinterpret_cast<const char*>(sqlite3_column_text(p, 0));
        bSound = pszSql && strcmp(pszSql, "CREATE TABLE sqlite_sequence(name,seq)") == 0;
    }
    sqlite3_finalize(p);
    return bSound;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Dates

double AFXAPI OleDateValue(double dDate)
{
    // Toward zero: before the epoch the whole part is negative and the time a positive fraction.
    double dDay = std::trunc(dDate);
    return dDay == 0 ? 0.0 : dDay;
}

BOOL AFXAPI OleDateAdd(LPCWSTR pszInterval, double dNumber, double dDate, double& rdResult)
{
    static const struct
    {
        LPCWSTR pszInterval;
        double dDays;
    } s_units[] = {{L"d", 1}, {L"y", 1}, {L"w", 1}, {L"h", 1.0 / 24}, {L"n", 1.0 / 1440}, {L"s", 1.0 / 86400}};
    for (const auto& unit : s_units)
    {
        if (_wcsicmp(pszInterval, unit.pszInterval) == 0)
        {
            rdResult = COleDateTime::LinearToDate(COleDateTime::DateToLinear(dDate) + dNumber * unit.dDays);
            return TRUE;
        }
    }
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Errors

const Error& Errors::GetItem(long nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        throw Exception(adErrItemNotFound, L"There is no error of that index.");
    return m_arErrors[(size_t)nIndex];
}

// ------------------------------------------------------------------------------------------------
// Connection

Connection::Connection() : m_pDb(NULL), m_nTransLevel(0), m_nCommandTimeout(5)
{
}

Connection::~Connection()
{
    Close();
}

void Connection::Fail(HRESULT hr, const CString& strDescription)
{
    m_errors.m_arErrors.push_back(Error{hr, strDescription, kSource});
    throw Exception(hr, strDescription);
}

void Connection::FailSqlite(int nResult, LPCWSTR pszContext)
{
    CString strText = m_pDb ? CString((LPCWSTR)sqlite3_errmsg16(m_pDb)) : CString(sqlite3_errstr(nResult));
    if ((nResult & 0xFF) == SQLITE_BUSY)
        strText = L"The database is locked by another program: " + strText;
    if (pszContext)
        strText = CString(pszContext) + L": " + strText;
    Fail(HResultOf(nResult), strText);
}

sqlite3* Connection::GetHandle()
{
    if (!m_pDb)
        Fail(adErrObjectClosed, L"The connection is closed.");
    return m_pDb;
}

long long Connection::GetLastInsertedID()
{
    return sqlite3_last_insert_rowid(GetHandle());
}

void Connection::Unregister(Statement* pStatement)
{
    auto it = std::find(m_arStatements.begin(), m_arStatements.end(), pStatement);
    if (it != m_arStatements.end())
        m_arStatements.erase(it);
}

void Connection::Open(LPCWSTR pszConnectionString, LPCWSTR, LPCWSTR, long)
{
    OpenFile(pszConnectionString, FALSE);
}

void Connection::CreateNew(LPCWSTR pszConnectionString)
{
    OpenFile(pszConnectionString, TRUE);
}

// Opens (or, with bNew, creates) the database a Jet connection string names. Only the Jet provider and a
// file are taken; an existing file must pass SQLite's quick check and have a sound counter table before
// anything touches it. On any failure the connection is closed again, keeping its errors, and a file
// made here is deleted.
void Connection::OpenFile(LPCWSTR pszConnectionString, BOOL bNew)
{
    m_errors.Clear();
    if (m_pDb)
        Fail(adErrObjectOpen, L"The connection is open already.");

    CConnectionSettings settings;
    try
    {
        settings = ParseConnectionString(pszConnectionString);
    }
    catch (const Exception& e)
    {
        Fail(e.Error(), e.Description());
    }
    if (settings.bDsn)
        Fail(adErrProviderNotFound, L"ODBC data sources are not supported; the connection string must name the "
                                    L"provider Microsoft.Jet.OLEDB.4.0 and a Data Source.");
    if (settings.strProvider.CompareNoCase(kJetProvider) != 0)
        Fail(adErrProviderNotFound, L"The provider \"" + settings.strProvider +
                                        L"\" is not supported; only Microsoft.Jet.OLEDB.4.0 is.");
    if (settings.strDataSource.IsEmpty())
        Fail(adErrInvalidConnection, L"The connection string names no Data Source.");

    // SQLite would take a missing file as a new database and an empty one as an empty database:
    // only the catalog makes databases, and never over a file that exists.
    if (bNew)
    {
        HANDLE hFile = CreateFileW(settings.strDataSource, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile == INVALID_HANDLE_VALUE)
        {
            DWORD dwError = GetLastError();
            if (dwError == ERROR_FILE_EXISTS || dwError == ERROR_ALREADY_EXISTS)
                Fail(adErrFileExists, L"The file '" + settings.strDataSource + L"' exists already.");
            Fail(HRESULT_FROM_WIN32(dwError), L"Cannot create the file '" + settings.strDataSource + L"'.");
        }
        CloseHandle(hFile);
    }
    else
    {
        WIN32_FILE_ATTRIBUTE_DATA fad;
        if (!GetFileAttributesExW(settings.strDataSource, GetFileExInfoStandard, &fad))
            Fail(adErrFileNotFound, L"Could not find the file '" + settings.strDataSource + L"'.");
        if ((fad.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (fad.nFileSizeHigh == 0 && fad.nFileSizeLow == 0))
            Fail(adErrNotADatabase, L"The file '" + settings.strDataSource + L"' is not a database.");
        if (!FormatVersionKnown(settings.strDataSource))
            Fail(adErrNotADatabase, L"The database file is damaged: its format version is unknown.");
    }

    sqlite3* pDb = NULL;
    // SQLite's own file access but for the pages' reads and writes (FileAccess.h).
    int nResult = sqlite3_open_v2(ToUtf8(settings.strDataSource), &pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                  FileAccessName());
    m_pDb = pDb;
    m_strDataSource = settings.strDataSource;
    m_strConnectionString = pszConnectionString;
    try
    {
        if (nResult != SQLITE_OK)
            FailSqlite(nResult, L"Cannot open the database");
        // Lookaside memory for the statements' cursors and records: SQLite's default 48 KB is held
        // whole by the provider's prepared statements, and every statement then took its cursors and
        // each record it built from the heap (a dozen blocks for each row inserted).
        sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_LOOKASIDE, NULL, 1200, 256);
        sqlite3_extended_result_codes(m_pDb, 0);
        PutCommandTimeout(m_nCommandTimeout);
        // Room for a calendar's pages: a full cache spills in the middle of a transaction, and each
        // spill waits for the disk; a read that misses it is a call to the file system, dear under
        // Wine. The cache takes memory only for the pages read, at most the file's size.
        ExecuteDirect(L"PRAGMA cache_size = -262144");
        const int nFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        sqlite3_create_function(m_pDb, "DateValue", 1, nFlags, NULL, DateValueFunction, NULL, NULL);
        sqlite3_create_function(m_pDb, "DATEADD", 3, nFlags, NULL, DateAddFunction, NULL, NULL);
        if (bNew)
        {
            // Texts stay UTF-16 as the program has them.
            ExecuteDirect(L"PRAGMA encoding = 'UTF-16le'");
        }
        else
        {
            // A damaged file is refused before anything is read from it or written to it.
            Statement check(this, L"PRAGMA quick_check(1)");
            int nStep = sqlite3_step(check.Get());
            if (nStep != SQLITE_ROW)
                FailSqlite(nStep, L"Cannot read the database");
            CString strVerdict((LPCWSTR)sqlite3_column_text16(check.Get(), 0));
            if (strVerdict.CompareNoCase(L"ok") != 0)
                Fail(adErrNotADatabase, L"The database file is damaged: " + strVerdict);
            // SQLite's own table of counters is written by every insert into a table that counts its keys;
            // a damaged definition of it passes the check above, and each such insert would fail.
            if (!SequenceTableSound(m_pDb))
                Fail(adErrNotADatabase, L"The database file is damaged: its table sqlite_sequence is not SQLite's.");
        }
    }
    catch (const Exception&)
    {
        Errors errors = m_errors;
        Close();
        m_errors = errors;
        if (bNew)
            DeleteFileW(settings.strDataSource);
        throw;
    }
}

void Connection::Close()
{
    if (!m_pDb)
        return;
    // Finishing a statement unregisters it.
    while (!m_arStatements.empty())
        m_arStatements.back()->Finish();
    if (m_nTransLevel > 0 && !sqlite3_get_autocommit(m_pDb))
        sqlite3_exec(m_pDb, "ROLLBACK", NULL, NULL, NULL);
    m_nTransLevel = 0;
    sqlite3_close_v2(m_pDb);
    m_pDb = NULL;
    m_strDataSource.Empty();
}

void Connection::PutCommandTimeout(long nSeconds)
{
    m_nCommandTimeout = nSeconds < 0 ? 0 : nSeconds;
    if (m_pDb)
        sqlite3_busy_timeout(m_pDb, (int)std::min<long>(m_nCommandTimeout, 86400) * 1000);
}

void Connection::ExecuteDirect(LPCWSTR pszSql)
{
    Statement statement(this, pszSql);
    int nResult = sqlite3_step(statement.Get());
    if (nResult != SQLITE_DONE && nResult != SQLITE_ROW)
        FailSqlite(nResult);
}

void Connection::ExecuteKept(const CString& strSql)
{
    auto it = std::find_if(m_arKept.begin(), m_arKept.end(), [&](const auto& kept) { return kept.first == strSql; });
    if (it == m_arKept.end())
        it = m_arKept.insert(m_arKept.end(), std::make_pair(strSql, std::shared_ptr<Statement>()));
    // Finished when the connection closed: prepared again.
    if (!it->second || !it->second->Get())
        it->second = std::make_shared<Statement>(this, strSql);
    sqlite3_stmt* pStmt = it->second->Get();
    int nResult = sqlite3_step(pStmt);
    sqlite3_reset(pStmt);
    if (nResult != SQLITE_DONE && nResult != SQLITE_ROW)
        FailSqlite(nResult);
}

long Connection::BeginTrans()
{
    m_errors.Clear();
    CString strSql;
    strSql.Format(L"SAVEPOINT dm_trans%ld", m_nTransLevel + 1);
    ExecuteKept(strSql);
    return ++m_nTransLevel;
}

void Connection::CommitTrans()
{
    m_errors.Clear();
    if (m_nTransLevel <= 0)
        Fail(E_FAIL, L"There is no transaction to commit.");
    CString strSql;
    strSql.Format(L"RELEASE dm_trans%ld", m_nTransLevel);
    try
    {
        ExecuteKept(strSql);
    }
    catch (const Exception&)
    {
        AbandonInnermostTrans();
        throw;
    }
    m_nTransLevel--;
}

void Connection::RollbackTrans()
{
    m_errors.Clear();
    if (m_nTransLevel <= 0)
        Fail(E_FAIL, L"There is no transaction to roll back.");
    CString strSql;
    try
    {
        strSql.Format(L"ROLLBACK TO dm_trans%ld", m_nTransLevel);
        ExecuteKept(strSql);
        strSql.Format(L"RELEASE dm_trans%ld", m_nTransLevel);
        ExecuteKept(strSql);
    }
    catch (const Exception&)
    {
        AbandonInnermostTrans();
        throw;
    }
    m_nTransLevel--;
}

void Connection::AbandonInnermostTrans()
{
    // The outermost level goes with the whole transaction: a commit that found the file busy leaves
    // it open, and every later statement would join it, to be undone at Close.
    char szSql[96];
    if (m_nTransLevel == 1)
        strcpy(szSql, "ROLLBACK");
    else
        sprintf(szSql, "ROLLBACK TO dm_trans%ld; RELEASE dm_trans%ld", m_nTransLevel, m_nTransLevel);
    if (m_pDb)
        sqlite3_exec(m_pDb, szSql, NULL, NULL, NULL);
    m_nTransLevel--;
}

// ------------------------------------------------------------------------------------------------
// Statements

Statement::Statement(Connection* pConnection, const CString& strSql) : m_pConnection(NULL), m_pStmt(NULL)
{
    sqlite3* pDb = pConnection->GetHandle();
    const void* pTail = NULL;
    int nResult = sqlite3_prepare16_v2(pDb, (LPCWSTR)strSql, -1, &m_pStmt, &pTail);
    if (nResult != SQLITE_OK)
        pConnection->FailSqlite(nResult);
    for (LPCWSTR p = (LPCWSTR)pTail; p && *p; p++)
    {
        if (!iswspace(*p) && *p != L';')
        {
            sqlite3_finalize(m_pStmt);
            pConnection->Fail(E_FAIL, L"The command text holds more than one statement.");
        }
    }
    if (!m_pStmt)
        pConnection->Fail(E_FAIL, L"The command text is empty.");

    int nColumns = sqlite3_column_count(m_pStmt);
    m_arColumns.resize((size_t)nColumns);
    for (int i = 0; i < nColumns; i++)
    {
        m_arColumns[i].strName = (LPCWSTR)sqlite3_column_name16(m_pStmt, i);
        m_arColumns[i].eDeclared = DeclaredTypeOf((LPCWSTR)sqlite3_column_decltype16(m_pStmt, i));
        m_arColumns[i].bRepeated = false;
        for (int j = 0; j < i; j++)
            m_arColumns[i].bRepeated |= NamesEqual(m_arColumns[j].strName, m_arColumns[i].strName);
    }
    m_pConnection = pConnection;
    pConnection->Register(this);
}

Statement::~Statement()
{
    Finish();
}

void Statement::Finish()
{
    if (m_pConnection)
        m_pConnection->Unregister(this);
    m_pConnection = NULL;
    if (m_pStmt)
        sqlite3_finalize(m_pStmt);
    m_pStmt = NULL;
}

int Statement::FindColumn(LPCWSTR pszName) const
{
    // The column after the one found last, then the one found for this address before, else the first
    // of that name.
    size_t nCount = m_arColumns.size();
    size_t nNext = m_nNextColumn < nCount ? m_nNextColumn : 0;
    if (nCount && !m_arColumns[nNext].bRepeated && NamesEqual(m_arColumns[nNext].strName, pszName))
    {
        m_nNextColumn = nNext + 1;
        return (int)nNext;
    }
    CAsked& asked = m_asked[((UINT_PTR)pszName >> 1) % _countof(m_asked)];
    if (asked.pszName == pszName && NamesEqual(m_arColumns[asked.nIndex].strName, pszName))
    {
        m_nNextColumn = asked.nIndex + 1;
        return asked.nIndex;
    }
    for (size_t i = 0; i < nCount; i++)
    {
        if (NamesEqual(m_arColumns[i].strName, pszName))
        {
            m_nNextColumn = i + 1;
            asked.pszName = pszName;
            asked.nIndex = (int)i;
            return (int)i;
        }
    }
    return -1;
}

bool NamesEqual(LPCWSTR psz1, LPCWSTR psz2)
{
    for (;; psz1++, psz2++)
    {
        wchar_t ch1 = *psz1, ch2 = *psz2;
        // Names are mostly asked for as they were written.
        if (ch1 == ch2)
        {
            if (!ch1)
                return true;
            continue;
        }
        if (ch1 >= L'a' && ch1 <= L'z')
            ch1 -= L'a' - L'A';
        if (ch2 >= L'a' && ch2 <= L'z')
            ch2 -= L'a' - L'A';
        if (ch1 != ch2)
            return false;
        if (!ch1)
            return true;
    }
}

DataTypeEnum DeclaredTypeOf(LPCWSTR pszDeclaration, long* pnDefinedSize)
{
    if (pnDefinedSize)
        *pnDefinedSize = 0;
    if (!pszDeclaration)
        return adEmpty;
    if (_wcsicmp(pszDeclaration, L"INTEGER") == 0)
        return adInteger;
    if (_wcsicmp(pszDeclaration, L"DATETIME") == 0)
        return adDate;
    if (_wcsicmp(pszDeclaration, L"LONGTEXT") == 0)
        return adLongVarWChar;
    if (_wcsnicmp(pszDeclaration, L"VARCHAR", 7) == 0)
    {
        LPCWSTR pSize = wcschr(pszDeclaration, L'(');
        if (pnDefinedSize && pSize)
            *pnDefinedSize = wcstol(pSize + 1, NULL, 10);
        return adVarWChar;
    }
    return adEmpty;
}
} // namespace ADODB
