// Connections, commands, record sets and the catalog over real database files.
#include "DbTestFiles.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

using namespace ADODB;

namespace
{
// Runs the database layer against real files and checks values, error codes and the bytes left on
// disk. The helper here turns a thrown ADODB exception into its code, S_OK when nothing is thrown,
// so that failures compare like values. The AdoFile tests start from a new one-table database that
// the fixture builds through the catalog and then opens on a connection of its own, from which the
// helper methods make commands. The AdoConnection tests create their own files, since they are
// about opening, locking and damage.
HRESULT ErrorOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const Exception& e)
    {
        // Makes each expected failure also prove that it carries a message. Other exception types
        // are not caught here and fail the test by themselves.
        EXPECT_FALSE(e.Description().IsEmpty());
        return e.Error();
    }
    return S_OK;
}

// A database with one table T (Id counter and key, N integer not null default 7, D date, S text).
class AdoFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Path also removes an old file of that name, which matters because Create refuses a file
        // that exists.
        m_strPath = m_files.Path(L"ado.db");
        ADOX::Catalog catalog;
        catalog.Create(CDbTestFiles::ConnectionString(m_strPath));
        ADOX::TablePtr pTable = std::make_shared<ADOX::Table>(L"T");
        // The second constructor argument makes the variant a VT_BOOL; a short alone would become
        // a VT_I2.
        AddColumn(*pTable, L"Id", adInteger, 0, [](ADOX::Column& c) { c.PutProperty(L"AutoIncrement", COleVariant((short)VARIANT_TRUE, VT_BOOL)); });
        AddColumn(*pTable, L"N", adInteger, 0, [](ADOX::Column& c) {
            c.PutProperty(L"Nullable", COleVariant((short)VARIANT_FALSE, VT_BOOL));
            c.PutProperty(L"Default", COleVariant(7L));
            c.PutProperty(L"Description", COleVariant(L"a number"));
        });
        AddColumn(*pTable, L"D", adDate, 0, [](ADOX::Column& c) { c.PutProperty(L"Nullable", COleVariant((short)VARIANT_TRUE, VT_BOOL)); });
        AddColumn(*pTable, L"S", adVarWChar, 40, [](ADOX::Column&) {});
        pTable->GetKeys().Append(L"PK", ADOX::adKeyPrimary, L"Id");
        // The table goes in last, with its columns and key complete: a counter column that is not
        // the key is refused at this point with E_INVALIDARG.
        catalog.GetTables().Append(pTable);

        m_pConnection = std::make_shared<Connection>();
        m_pConnection->Open(CDbTestFiles::ConnectionString(m_strPath));
    }

    static void AddColumn(ADOX::Table& table, LPCWSTR pszName, DataTypeEnum eType, long nSize,
                          const std::function<void(ADOX::Column&)>& setProperties)
    {
        ADOX::ColumnPtr pColumn = std::make_shared<ADOX::Column>(pszName);
        // The properties are set before the column joins the table, so Append sees the finished
        // column.
        setProperties(*pColumn);
        table.GetColumns().Append(pColumn, eType, nSize);
    }

    // The command gets the connection that m_pConnection holds at the time of the call. A test
    // that puts another connection there has to make its commands anew.
    CommandPtr MakeCommand(LPCWSTR pszText)
    {
        CommandPtr pCommand = std::make_shared<Command>();
        pCommand->PutRefActiveConnection(m_pConnection);
        pCommand->PutCommandText(pszText);
        return pCommand;
    }

    // The text given is put right behind the table name, so it must bring its own WHERE; without
    // it all rows count. The column is named C and read as c, which works because field names are
    // found whatever their case.
    long Count(LPCWSTR pszWhere = L"")
    {
        RecordsetPtr rs = MakeCommand(CString(L"SELECT COUNT(*) AS C FROM T ") + pszWhere)->Execute();
        return rs->GetFields().GetItem(L"c").GetValue().lVal;
    }

    // Members are destroyed in reverse order, so the connection lets go of the file before m_files
    // deletes it. Moving this line below m_pConnection would have the files deleted while still
    // open.
    CDbTestFiles m_files;
    CString m_strPath;
    ConnectionPtr m_pConnection;
};
} // namespace

// Inserts two rows with one command and reads both back. The parameters are called text, when and
// count, the clause says prm_S, prm_D and prm_N, so a match by name would find nothing to bind.
TEST_F(AdoFile, ParametersBindByPlaceAndKeepTheirValues)
{
    // The command's names differ from the clause's: the place decides.
    CommandPtr pInsert = MakeCommand(L"PARAMETERS prm_S TEXT, prm_D DateTime, prm_N Integer; INSERT INTO T (S, D, N) VALUES (prm_S, prm_D, prm_N)");
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"text", adBSTR, adParamInput, 0, COleVariant(L"abc")));
    // The zeros are only starting values; PutValue replaces them before the first execution.
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"when", adDate, adParamInput, -1, COleVariant(0L)));
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"count", adInteger, adParamInput, -1, COleVariant(0L)));
    COleVariant varDate;
    varDate.vt = VT_DATE;
    // A negative date with a fraction: the day counts back from 30 December 1899 while the time
    // still counts forward, so this is 29 December 1899, 06:00. The test wants the same double
    // back, not a normalised one.
    varDate.date = -1.25;
    pInsert->GetParameters().GetItem(L"WHEN").PutValue(varDate);
    pInsert->GetParameters().GetItem(L"count").PutValue(COleVariant(5L));
    long nAffected = 0;
    RecordsetPtr rs = pInsert->Execute(&nAffected);
    // A statement that returns no rows gives a closed record set, whereas a query that finds none
    // gives an open one at its end.
    EXPECT_EQ(adStateClosed, rs->GetState());
    EXPECT_EQ(1, nAffected);
    // Only the text changes: the other two keep the last execution's values.
    pInsert->GetParameters().GetItem(L"text").PutValue(COleVariant(CString(L"x\0y\xD83D\xDE00", 4)));
    pInsert->Execute();

    rs = MakeCommand(L"SELECT * FROM T ORDER BY Id")->Execute();
    ASSERT_FALSE(rs->GetEOF());
    Fields fields = rs->GetFields();
    EXPECT_EQ(4, fields.GetCount());
    EXPECT_EQ(VT_I4, fields.GetItem(L"id").GetValue().vt);
    COleVariant d = fields.GetItem(L"d").GetValue();
    EXPECT_EQ(VT_DATE, d.vt);
    EXPECT_EQ(-1.25, d.date);
    EXPECT_STREQ(L"abc", fields.GetItem(L"S").GetValue().bstrVal);
    rs->MoveNext();
    ASSERT_FALSE(rs->GetEOF());
    COleVariant s = rs->GetFields().GetItem(L"s").GetValue();
    ASSERT_EQ(VT_BSTR, s.vt);
    // The text has a null after its first character, so a comparison that stops at nulls would see
    // only x. The length is checked first, then the 8 bytes of its four UTF-16 units.
    EXPECT_EQ(4u, SysStringLen(s.bstrVal));
    EXPECT_EQ(0, memcmp(s.bstrVal, L"x\0y\xD83D\xDE00", 8));
    // The second execution set neither N nor D, so 5 and -1.25 can only come from the values kept
    // since the first.
    EXPECT_EQ(5, rs->GetFields().GetItem(L"N").GetValue().lVal);
    EXPECT_EQ(-1.25, rs->GetFields().GetItem(L"D").GetValue().date);
    rs->MoveNext();
    EXPECT_TRUE(rs->GetEOF());
    // At the end of the rows the record set still hands out its fields, but reading a value fails,
    // and so does another MoveNext. Loops therefore have to test GetEOF before each step.
    EXPECT_EQ(adErrNoCurrentRecord, ErrorOf([&] { rs->GetFields().GetItem(L"N").GetValue(); }));
    EXPECT_EQ(adErrNoCurrentRecord, ErrorOf([&] { rs->MoveNext(); }));
}

// Values set without a variant store as the same values set through one, read back as variants of
// the parameter's kind, and convert through a variant when set in another kind than the parameter's.
TEST_F(AdoFile, TypedValuesBindAsTheirVariants)
{
    CommandPtr pInsert = MakeCommand(L"PARAMETERS prm_S TEXT, prm_D DateTime, prm_N Integer; INSERT INTO T (S, D, N) VALUES (prm_S, prm_D, prm_N)");
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"S", adBSTR, adParamInput, 0, COleVariant(L"placeholder")));
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"D", adDate, adParamInput, -1, COleVariant(0L)));
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"N", adInteger, adParamInput, -1, COleVariant(0L)));
    Parameters& params = pInsert->GetParameters();
    // The longest text comes first, so that remains of it would show in the shorter ones after it.
    // The second row has a null inside its text and the largest 32-bit number, the third an empty
    // text and zeros.
    const struct
    {
        LPCWSTR pszText;
        // -1 stands for a text that ends at its null; otherwise this is the exact count of
        // characters, as in the 4 of ab, null, c.
        int nLength;
        DATE dt;
        long n;
    } rows[] = {{L"a longer text first", -1, -1.25, -3}, {L"ab\0c", 4, 45000.5, 2147483647}, {L"", 0, 0, 0}};
    for (const auto& row : rows)
    {
        params.GetItem(L"S").PutText(row.pszText, row.nLength);
        params.GetItem(L"D").PutDate(row.dt);
        params.GetItem(L"N").PutLong(row.n);
        pInsert->Execute();
    }
    // The variant a typed value gives, and a typed value of another kind than the parameter's.
    EXPECT_EQ(VT_DATE, params.GetItem(L"D").GetValue().vt);
    EXPECT_EQ(VT_BSTR, params.GetItem(L"S").GetValue().vt);
    // The last row's empty text stays a string of length 0 and does not turn into a null.
    EXPECT_EQ(0u, SysStringLen(params.GetItem(L"S").GetValue().bstrVal));
    // Each parameter now gets a value of another kind: 12 for the text, the text 34 for the
    // integer, 2 for the date. They must be stored as the text 12, the number 34 and the date 2.0.
    params.GetItem(L"S").PutLong(12);
    params.GetItem(L"N").PutText(L"34");
    params.GetItem(L"D").PutLong(2);
    // The value keeps the kind it was set in; the conversion waits for Execute. That is why a text
    // that is no number is accepted by PutText below and fails only when the command runs.
    EXPECT_EQ(VT_BSTR, params.GetItem(L"N").GetValue().vt);
    pInsert->Execute();
    params.GetItem(L"N").PutText(L"not a number");
    EXPECT_EQ(DISP_E_TYPEMISMATCH, ErrorOf([&] { pInsert->Execute(); }));

    RecordsetPtr rs = MakeCommand(L"SELECT S, D, N FROM T ORDER BY Id")->Execute();
    for (const auto& row : rows)
    {
        ASSERT_FALSE(rs->GetEOF());
        COleVariant s = rs->GetFields().GetItem(L"S").GetValue();
        ASSERT_EQ(VT_BSTR, s.vt);
        int nLength = row.nLength < 0 ? (int)wcslen(row.pszText) : row.nLength;
        // Both strings are built with their lengths, so that the characters behind the null in the
        // second row are compared too.
        EXPECT_EQ(CString(row.pszText, nLength), CString(s.bstrVal, (int)SysStringLen(s.bstrVal)));
        EXPECT_EQ(row.dt, rs->GetFields().GetItem(L"D").GetValue().date);
        EXPECT_EQ(row.n, rs->GetFields().GetItem(L"N").GetValue().lVal);
        rs->MoveNext();
    }
    // The fourth row is the one with the converted values. The end right after it shows that the
    // failed execution stored nothing.
    ASSERT_FALSE(rs->GetEOF());
    EXPECT_STREQ(L"12", rs->GetFields().GetItem(L"S").GetValue().bstrVal);
    EXPECT_EQ(2.0, rs->GetFields().GetItem(L"D").GetValue().date);
    EXPECT_EQ(34, rs->GetFields().GetItem(L"N").GetValue().lVal);
    rs->MoveNext();
    EXPECT_TRUE(rs->GetEOF());
}

// A record set steps its statement after Execute has returned: a text set again in the meantime (in
// the same buffer) does not change the rows it finds.
TEST_F(AdoFile, RowsKeepTheTextsTheyWereAskedWith)
{
    // The rows get the ids 1 to 5 in this order, so aa stands at 2 and 4 and bb at 1, 3 and 5.
    for (LPCWSTR psz : {L"bb", L"aa", L"bb", L"aa", L"bb"})
    {
        CommandPtr pInsert = MakeCommand(L"INSERT INTO T (S) VALUES (?)");
        pInsert->GetParameters().Append(pInsert->CreateParameter(L"S", adBSTR, adParamInput, 0, COleVariant(psz)));
        pInsert->Execute();
    }
    CommandPtr pSelect = MakeCommand(L"SELECT Id FROM T WHERE S = ? ORDER BY Id");
    pSelect->GetParameters().Append(pSelect->CreateParameter(L"S", adBSTR, adParamInput, 0, COleVariant(L"")));
    pSelect->GetParameters().GetItem(L"S").PutText(L"aa");
    RecordsetPtr rs = pSelect->Execute();
    // Set after Execute and before the rows are read on. If the running statement saw the new text
    // after finding row 2, it would go on with 3 and 5 instead of 4.
    pSelect->GetParameters().GetItem(L"S").PutText(L"bb");
    std::vector<long> arIds;
    for (; !rs->GetEOF(); rs->MoveNext())
        arIds.push_back(rs->GetFields().GetItem(L"Id").GetValue().lVal);
    EXPECT_EQ((std::vector<long>{2, 4}), arIds);
}

// Fields found by name, out of the order of the columns, by the same text again, and by another text
// written over the first one's buffer.
TEST_F(AdoFile, FieldsAreFoundByTheirNamesWhateverTheOrderAndBuffer)
{
    MakeCommand(L"INSERT INTO T (N, D, S) VALUES (3, 4.5, 'x')")->Execute();
    RecordsetPtr rs = MakeCommand(L"SELECT Id, N, D, S, N AS n2 FROM T")->Execute();
    ASSERT_FALSE(rs->GetEOF());
    Fields fields = rs->GetFields();
    // The second round asks for the same names in the same order, so positions remembered from the
    // first round are put to use and must still be right.
    for (int nRound = 0; nRound < 2; nRound++)
    {
        EXPECT_EQ(4.5, fields.GetItem(L"D").GetValue().date);
        EXPECT_EQ(1, fields.GetItem(L"Id").GetValue().lVal);
        EXPECT_STREQ(L"x", fields.GetItem(L"s").GetValue().bstrVal);
        EXPECT_EQ(3, fields.GetItem(L"N").GetValue().lVal);
        EXPECT_EQ(3, fields.GetItem(L"n2").GetValue().lVal);
    }
    // One buffer takes each name in turn, so the address stays the same while the text changes. A
    // lookup that knew a name again by its pointer alone would return the previous field.
    wchar_t szName[8] = L"D";
    for (LPCWSTR psz : {L"D", L"S", L"Id", L"S", L"N", L"Nope", L"D"})
    {
        wcscpy(szName, psz);
        long nIndex = -1;
        // Finds the expected column by comparing names one by one, independently of the lookup
        // under test. Nope is not among them, leaves -1 and must fail; the D after it shows that a
        // failed lookup does not disturb the next.
        for (long i = 0; i < fields.GetCount(); i++)
        {
            if (_wcsicmp(fields.GetItem(i).GetName(), psz) == 0)
            {
                nIndex = i;
                break;
            }
        }
        if (nIndex < 0)
        {
            EXPECT_EQ(adErrItemNotFound, ErrorOf([&] { fields.GetItem(szName); })) << psz;
            continue;
        }
        // The same value as by index: the field of the name now in the buffer.
        EXPECT_EQ(fields.GetItem(nIndex).GetValue().vt, fields.GetItem(szName).GetValue().vt) << psz;
        // The kind of value alone could not tell Id from N, as both are integers; the name does.
        EXPECT_EQ(fields.GetItem(nIndex).GetName(), fields.GetItem(szName).GetName()) << psz;
    }
}

TEST_F(AdoFile, RowsFieldsAndTheirFailures)
{
    // Only S is given, and as null: the row gets Id 1 from the counter, 7 in N from the column
    // default and null in D.
    MakeCommand(L"INSERT INTO T (S) VALUES (NULL)")->Execute();
    CommandPtr pSelect = MakeCommand(L"SELECT Id, N, D, S, N + 1 AS Expr FROM T WHERE Id = ?");
    pSelect->GetParameters().Append(pSelect->CreateParameter(L"Id", adInteger, adParamInput, -1, COleVariant(1L)));
    RecordsetPtr rs = pSelect->Execute();
    ASSERT_FALSE(rs->GetEOF());
    EXPECT_EQ(7, rs->GetFields().GetItem(L"N").GetValue().lVal) << "the column default";
    EXPECT_EQ(VT_NULL, rs->GetFields().GetItem(L"D").GetValue().vt);
    EXPECT_EQ(VT_NULL, rs->GetFields().GetItem(L"S").GetValue().vt);
    EXPECT_EQ(8, rs->GetFields().GetItem(L"EXPR").GetValue().lVal);
    EXPECT_EQ(adErrItemNotFound, ErrorOf([&] { rs->GetFields().GetItem(L"Nope"); }));
    // The failed field lookup is recorded in the error list of the connection, though it was made
    // on a record set.
    EXPECT_EQ(1, m_pConnection->GetErrors().GetCount());

    // Run again while the first rows are still read: each record set keeps its own place.
    RecordsetPtr rs2 = pSelect->Execute();
    EXPECT_FALSE(rs2->GetEOF());
    rs->MoveNext();
    EXPECT_TRUE(rs->GetEOF());
    EXPECT_FALSE(rs2->GetEOF());
    rs->Close();
    EXPECT_EQ(adErrObjectClosed, ErrorOf([&] { rs->GetFields(); }));

    // A query without rows is open and at its end; a parameter that does not convert fails.
    pSelect->GetParameters().GetItem(L"id").PutValue(COleVariant(99L));
    RecordsetPtr rsNone = pSelect->Execute();
    EXPECT_EQ(adStateOpen, rsNone->GetState());
    EXPECT_TRUE(rsNone->GetEOF());
    pSelect->GetParameters().GetItem(L"id").PutValue(COleVariant(L"seven"));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, ErrorOf([&] { pSelect->Execute(); }));

    // NOT NULL is kept; a statement with too few parameters and a broken one fail.
    EXPECT_EQ(E_FAIL, ErrorOf([&] { MakeCommand(L"INSERT INTO T (N) VALUES (NULL)")->Execute(); }));
    // SQLite itself treats a parameter without a value as null and would run this, deleting
    // nothing. The layer has to report the missing parameter instead.
    EXPECT_EQ(E_FAIL, ErrorOf([&] { MakeCommand(L"DELETE FROM T WHERE Id = ?")->Execute(); }));
    EXPECT_EQ(E_FAIL, ErrorOf([&] { MakeCommand(L"SELECT FROM WHERE")->Execute(); }));
    // An unsupported type is refused when the parameter is created, before any statement sees it.
    EXPECT_EQ(E_INVALIDARG, ErrorOf([&] { pSelect->CreateParameter(L"x", adDouble, adParamInput, 0, COleVariant(1L)); }));

    // A closed connection fails its commands and closes their record sets.
    m_pConnection->Close();
    // rs2 was still on its row when the connection closed. It is closed along with it, and later
    // calls fail with an error code instead of touching a finished statement.
    EXPECT_EQ(adStateClosed, rs2->GetState());
    EXPECT_EQ(adErrObjectClosed, ErrorOf([&] { pSelect->Execute(); }));
    EXPECT_EQ(adErrObjectClosed, ErrorOf([&] { rs2->MoveNext(); }));
}

TEST_F(AdoFile, DirectReadsAgreeWithTheVariantAndNamesFindTheirFirstColumn)
{
    // Each value read straight is the variant's value, or refused where the variant is of another kind.
    // (A date column holding a whole number reads as a date.)
    MakeCommand(L"INSERT INTO T (D, S) VALUES (45000, 'text')")->Execute();
    // Seven columns, 0 to 6, with A at both 0 and 5. The names D and F are swapped against the
    // table: here D is the text column S, and F is the date column D.
    RecordsetPtr rs = MakeCommand(L"SELECT N AS A, 3000000000 AS B, 2.5 AS C, S AS D, NULL AS E, 1 AS A, D AS F FROM T")->Execute();
    // An integer can be read as long and as double. B is above 2147483647, the largest long, so
    // only the double read takes it, and the date in F also reads as a double only. Null is
    // refused by all the value reads.
    const struct
    {
        LPCWSTR pszName;
        bool bLong, bDouble, bText, bNull;
    } fields[] = {
        {L"A", true, true, false, false},  {L"B", false, true, false, false}, {L"C", false, true, false, false},
        {L"D", false, false, true, false}, {L"E", false, false, false, true}, {L"F", false, true, false, false},
    };
    for (const auto& f : fields)
    {
        Field field = rs->GetFields().GetItem(f.pszName);
        COleVariant value = field.GetValue();
        long n = 0;
        double d = 0;
        CString str;
        LPCWSTR pszInRow = NULL;
        int nInRow = -1;
        EXPECT_EQ(f.bLong, field.GetIfLong(n)) << f.pszName;
        EXPECT_EQ(f.bDouble, field.GetIfDouble(d)) << f.pszName;
        EXPECT_EQ(f.bText, field.GetIfText(str)) << f.pszName;
        EXPECT_EQ(f.bText, field.GetIfTextInRow(pszInRow, nInRow)) << f.pszName;
        EXPECT_EQ(f.bNull, field.IsNull()) << f.pszName;
        // The record set's reads by index give what the field's give.
        const long nIndex = rs->GetFields().Find(f.pszName);
        long nAt = 0;
        double dAt = 0;
        LPCWSTR pszAt = NULL;
        int nLengthAt = -1;
        EXPECT_EQ(f.bLong, rs->GetLongAt(nIndex, nAt)) << f.pszName;
        EXPECT_EQ(f.bDouble, rs->GetDoubleAt(nIndex, dAt)) << f.pszName;
        EXPECT_EQ(f.bText, rs->GetTextInRowAt(nIndex, pszAt, nLengthAt)) << f.pszName;
        // Values are compared only where the read was accepted, since a refused read has nothing
        // to compare.
        if (f.bLong)
        {
            EXPECT_EQ(value.lVal, n) << f.pszName;
            EXPECT_EQ(n, nAt) << f.pszName;
        }
        if (f.bDouble)
        {
            EXPECT_EQ(d, dAt) << f.pszName;
        }
        if (f.bText)
        {
            EXPECT_STREQ(pszInRow, pszAt) << f.pszName;
            EXPECT_EQ(nInRow, nLengthAt) << f.pszName;
        }
        if (f.bDouble)
        {
            // For A the variant holds a long and has to be widened first. B and C hold a double,
            // and the date of F lies in the same storage of the variant as dblVal, so one
            // comparison serves all three.
            EXPECT_EQ(value.vt == VT_I4 ? (double)value.lVal : value.dblVal, d) << f.pszName;
        }
        if (f.bText)
        {
            EXPECT_STREQ(value.bstrVal, str) << f.pszName;
            EXPECT_STREQ(value.bstrVal, pszInRow) << f.pszName;
            EXPECT_EQ((int)SysStringLen(value.bstrVal), nInRow) << f.pszName;
        }
    }
    // Found once by name, a field is the one GetItem gives; a missing name is -1, not a failure.
    for (LPCWSTR psz : {L"A", L"a", L"C", L"F"})
        EXPECT_EQ(psz[0] == L'F' ? 6 : psz[0] == L'C' ? 2 : 0, rs->GetFields().Find(psz)) << psz;
    EXPECT_EQ(-1, rs->GetFields().Find(L"G"));
    // Asked after a later column, a repeated name still means its first column.
    for (LPCWSTR psz : {L"E", L"A", L"F", L"a"})
        EXPECT_EQ(psz[0] == L'E' ? VT_NULL : psz[0] == L'F' ? VT_DATE : VT_I4, rs->GetFields().GetItem(psz).GetValue().vt) << psz;
    // 7 is the value of N in column 0; the second A, in column 5, would give 1.
    EXPECT_EQ(7, rs->GetFields().GetItem(L"a").GetValue().lVal);
    // Outside the columns, past the last row or closed, the reads by index refuse without throwing.
    long n = 0;
    double d = 0;
    LPCWSTR psz = NULL;
    int nLength = 0;
    // The two indexes just outside 0 to 6. -1 is also what Find returns for a missing name, so its
    // result can go straight into these reads and gives a refusal.
    for (long nIndex : {-1L, 7L})
    {
        EXPECT_FALSE(rs->GetLongAt(nIndex, n)) << nIndex;
        EXPECT_FALSE(rs->GetDoubleAt(nIndex, d)) << nIndex;
        EXPECT_FALSE(rs->GetTextInRowAt(nIndex, psz, nLength)) << nIndex;
    }
    rs->MoveNext();
    // Past the last row the two ways differ: a read through the field throws, while a read by
    // index returns false. Columns 0, 2 and 3 are a long, a double and a text, so each of these
    // reads would succeed on a row.
    EXPECT_EQ(adErrNoCurrentRecord, ErrorOf([&] { rs->GetFields().GetItem(L"A").GetIfLong(n); }));
    EXPECT_FALSE(rs->GetLongAt(0, n));
    EXPECT_FALSE(rs->GetDoubleAt(2, d));
    EXPECT_FALSE(rs->GetTextInRowAt(3, psz, nLength));
    rs->Close();
    EXPECT_FALSE(rs->GetLongAt(0, n));
}

TEST_F(AdoFile, CountersAreNeverHandedOutTwiceAndIdentityIsTheOwnRow)
{
    CommandPtr pInsert = MakeCommand(L"INSERT INTO T (N) VALUES (1)");
    CommandPtr pIdentity = MakeCommand(L"SELECT @@IDENTITY AS NewID");
    pInsert->Execute();
    pInsert->Execute();
    EXPECT_EQ(2, pIdentity->Execute()->GetFields().GetItem(L"NewID").GetValue().lVal);
    MakeCommand(L"DELETE FROM T WHERE Id = 2")->Execute();
    // Row 2 had the highest id and is gone. Numbering from the highest id still present would hand
    // out 2 again; the counter has to go on to 3.
    pInsert->Execute();
    EXPECT_EQ(3, pIdentity->Execute()->GetFields().GetItem(L"NewID").GetValue().lVal);

    // Another connection's insert does not change this one's identity.
    ConnectionPtr pOther = std::make_shared<Connection>();
    pOther->Open(CDbTestFiles::ConnectionString(m_strPath));
    // This row gets id 4 from the same counter, yet each connection goes on reporting the last row
    // it inserted itself.
    pOther->ExecuteDirect(L"INSERT INTO T (N) VALUES (9)");
    EXPECT_EQ(3, pIdentity->Execute()->GetFields().GetItem(L"NewID").GetValue().lVal);
    // Asked straight, the same rows; none inserted is 0, a closed connection fails.
    EXPECT_EQ(3, m_pConnection->GetLastInsertedID());
    EXPECT_EQ(4, pOther->GetLastInsertedID());
    ConnectionPtr pIdle = std::make_shared<Connection>();
    pIdle->Open(CDbTestFiles::ConnectionString(m_strPath));
    EXPECT_EQ(0, pIdle->GetLastInsertedID());
    pIdle->Close();
    EXPECT_EQ(adErrObjectClosed, ErrorOf([&] { pIdle->GetLastInsertedID(); }));
}

// BeginTrans returns the new depth, 1 and then 2. The inner rollback undoes only the second
// insert, so one row is left for the outer commit. After that the depth is 0, and one more commit
// has nothing to close and fails.
TEST_F(AdoFile, TransactionsNestCommitAndRollBack)
{
    CommandPtr pInsert = MakeCommand(L"INSERT INTO T (N) VALUES (1)");
    EXPECT_EQ(1, m_pConnection->BeginTrans());
    pInsert->Execute();
    EXPECT_EQ(2, m_pConnection->BeginTrans());
    pInsert->Execute();
    m_pConnection->RollbackTrans();
    EXPECT_EQ(1, Count());
    m_pConnection->CommitTrans();
    EXPECT_EQ(0, m_pConnection->GetTransactionLevel());
    EXPECT_EQ(E_FAIL, ErrorOf([&] { m_pConnection->CommitTrans(); }));

    m_pConnection->BeginTrans();
    pInsert->Execute();
    m_pConnection->RollbackTrans();
    EXPECT_EQ(1, Count());

    // Closing with a transaction open rolls it back.
    m_pConnection->BeginTrans();
    pInsert->Execute();
    m_pConnection->Close();
    // The same connection object is opened again after its Close. The single row is the one from
    // the first commit; the insert left open has not reached the file.
    m_pConnection->Open(CDbTestFiles::ConnectionString(m_strPath));
    EXPECT_EQ(1, Count());
}

// A commit that finds the file read by another program fails; it must not leave its transaction open,
// or every later write would join it, report success and be undone when the connection closes.
TEST_F(AdoFile, AFailedCommitLeavesNoTransactionOpen)
{
    CommandPtr pInsert = MakeCommand(L"INSERT INTO T (N) VALUES (1)");
    // No waiting for locks, so the commit below fails at once.
    m_pConnection->PutCommandTimeout(0);
    Connection reader;
    reader.Open(CDbTestFiles::ConnectionString(m_strPath));
    m_pConnection->BeginTrans();
    pInsert->Execute();
    // BEGIN alone locks nothing yet; the SELECT after it takes the read lock, and the open
    // transaction keeps it. The writer's insert can stand beside a reader, but its commit has to
    // write the file and needs the reader gone.
    reader.ExecuteDirect(L"BEGIN");
    reader.ExecuteDirect(L"SELECT COUNT(*) FROM T");
    EXPECT_EQ(adErrBusy, ErrorOf([&] { m_pConnection->CommitTrans(); }));
    EXPECT_EQ(0, m_pConnection->GetTransactionLevel());
    // One failed commit leaves one entry, whatever the layer does afterwards to end the
    // transaction.
    EXPECT_EQ(1, m_pConnection->GetErrors().GetCount());
    reader.ExecuteDirect(L"COMMIT");

    // The failed transaction's row is gone; a later write stands on its own.
    MakeCommand(L"INSERT INTO T (N) VALUES (2)")->Execute();
    // A second connection sees only what has really been committed to the file. Reading through
    // the first one would also show rows of a transaction still open there.
    ConnectionPtr pFresh = std::make_shared<Connection>();
    pFresh->Open(CDbTestFiles::ConnectionString(m_strPath));
    Command count;
    count.PutRefActiveConnection(pFresh);
    count.PutCommandText(L"SELECT N FROM T");
    RecordsetPtr rs = count.Execute();
    ASSERT_FALSE(rs->GetEOF());
    EXPECT_EQ(2, rs->GetFields().GetItem(0L).GetValue().lVal);
    rs->MoveNext();
    EXPECT_TRUE(rs->GetEOF());
}

// The pages go through the layer's own file access (SQLite's for Windows, the pages read and written
// without an OVERLAPPED structure): a transaction of many pages and one rolled back from its journal
// leave a file that another connection opens (checked whole) and reads back as written.
TEST_F(AdoFile, PagesGoThroughTheLayersFileAccess)
{
    sqlite3_vfs* pVfs = NULL;
    // Asks SQLite which file access object the open database uses, so the check is on the one in
    // use and not just on one that is registered.
    ASSERT_EQ(SQLITE_OK, sqlite3_file_control(m_pConnection->GetHandle(), "main", SQLITE_FCNTL_VFS_POINTER, &pVfs));
    ASSERT_TRUE(pVfs != NULL);
    EXPECT_STREQ("dm-win32", pVfs->zName);

    const long nRows = 3000;
    CommandPtr pInsert = MakeCommand(L"INSERT INTO T (N, S) VALUES (?, ?)");
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"N", adInteger, adParamInput, -1, COleVariant(0L)));
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"S", adBSTR, adParamInput, 40, COleVariant(L"")));
    long long nSum = 0;
    m_pConnection->BeginTrans();
    for (long i = 0; i < nRows; i++)
    {
        CString strText;
        strText.Format(L"row %ld of the many that fill pages", i);
        // 0L picks the lookup by index; a plain 0 could just as well be converted to a null name
        // pointer.
        pInsert->GetParameters().GetItem(0L).PutLong(i * 7);
        pInsert->GetParameters().GetItem(1L).PutText(strText);
        pInsert->Execute();
        nSum += i * 7;
    }
    m_pConnection->CommitTrans();
    // Well over what one page holds, so the commit had many pages to write.
    EXPECT_GT(CDbTestFiles::ReadBytes(m_strPath).size(), 100u * 1024);

    // Undone from the journal.
    m_pConnection->BeginTrans();
    MakeCommand(L"DELETE FROM T WHERE N > 70")->Execute();
    MakeCommand(L"UPDATE T SET S = 'changed'")->Execute();
    // N runs in steps of 7, so the rows up to 70 are those with i from 0 to 10, which makes 11.
    EXPECT_EQ(11, Count());
    m_pConnection->RollbackTrans();
    EXPECT_EQ(nRows, Count());
    m_pConnection->Close();
    // A journal left behind would mean that the rollback had not been finished.
    EXPECT_FALSE(CDbTestFiles::Exists(m_strPath + L"-journal"));

    m_pConnection = std::make_shared<Connection>();
    m_pConnection->Open(CDbTestFiles::ConnectionString(m_strPath));
    EXPECT_EQ(nRows, Count());
    // A row that still said changed would be missed by the LIKE and lower the sum, so this checks
    // the texts and the numbers together. The sum is 7 * (2999 * 3000 / 2) = 31489500, which fits
    // a long, hence the VT_I4 expected below.
    RecordsetPtr rs = MakeCommand(L"SELECT SUM(N) AS Total FROM T WHERE S LIKE 'row %'")->Execute();
    COleVariant total = rs->GetFields().GetItem(L"Total").GetValue();
    ASSERT_EQ(VT_I4, total.vt);
    EXPECT_EQ(nSum, (long long)total.lVal);
}

// Statements run row after row take their cursors and records from the connection's lookaside
// memory, not from the heap, even with as many statements prepared as the calendar keeps.
TEST_F(AdoFile, RowsWrittenOneByOneTakeNoHeapBlocks)
{
    std::vector<CommandPtr> arKept;
    // The number in the text makes 24 different statements. Each runs once, so that it is
    // prepared, and is kept in arKept, so that it still holds its memory while the inserts are
    // measured.
    for (int i = 0; i < 24; i++)
    {
        CString strSql;
        strSql.Format(L"SELECT Id, N, D, S FROM T WHERE N = ? AND S <> 'kept %d' ORDER BY D", i);
        CommandPtr pCommand = MakeCommand(strSql);
        pCommand->GetParameters().Append(pCommand->CreateParameter(L"N", adInteger, adParamInput, -1, COleVariant(0L)));
        pCommand->Execute()->Close();
        arKept.push_back(pCommand);
    }
    CommandPtr pInsert = MakeCommand(L"INSERT INTO T (N, D, S) VALUES (?, ?, ?)");
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"N", adInteger, adParamInput, -1, COleVariant(0L)));
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"D", adDate, adParamInput, -1, COleVariant(0L)));
    pInsert->GetParameters().Append(pInsert->CreateParameter(L"S", adBSTR, adParamInput, 40, COleVariant(L"")));
    // Run once before the measurement, so that preparing the insert is not counted with the rows.
    // This row is the one that makes 201 in the end.
    pInsert->Execute();

    int nCurrent = 0, nHighest = 0;
    sqlite3* pDb = m_pConnection->GetHandle();
    // The last argument 1 resets the counter. For this status SQLite reports the count in the
    // highest value and leaves the current one at 0, so nHighest is what is tested: the requests
    // that found all lookaside slots taken.
    sqlite3_db_status(pDb, SQLITE_DBSTATUS_LOOKASIDE_MISS_FULL, &nCurrent, &nHighest, 1);
    m_pConnection->BeginTrans();
    for (long i = 0; i < 200; i++)
    {
        pInsert->GetParameters().GetItem(0L).PutLong(i);
        pInsert->GetParameters().GetItem(1L).PutDate(45000.0 + i);
        pInsert->GetParameters().GetItem(2L).PutText(L"a row of text");
        pInsert->Execute();
    }
    m_pConnection->CommitTrans();
    ASSERT_EQ(SQLITE_OK, sqlite3_db_status(pDb, SQLITE_DBSTATUS_LOOKASIDE_MISS_FULL, &nCurrent, &nHighest, 0));
    EXPECT_EQ(0, nHighest);
    EXPECT_EQ(201, Count());
}

TEST_F(AdoFile, CatalogReadsTheTableBackAndRefusesExistingFiles)
{
    ADOX::Catalog catalog;
    // Works on the connection already open, so the table is read back from the database and not
    // from the objects that SetUp built.
    catalog.PutRefActiveConnection(m_pConnection);
    EXPECT_EQ(1, catalog.GetTables().GetCount());
    ADOX::TablePtr pTable = catalog.GetTables().GetItem(L"t");
    EXPECT_STREQ(L"T", pTable->GetName());
    ADOX::Columns& cols = pTable->GetColumns();
    ASSERT_EQ(4, cols.GetCount());
    // VT_EMPTY means that the column does not report the property at all: Id has no Nullable, and
    // the other columns have no AutoIncrement instead of a false one. S was given no properties in
    // SetUp and still reads back as nullable. bNullable counts only where the property exists.
    const struct
    {
        LPCWSTR pszName;
        DataTypeEnum eType;
        long nSize;
        VARTYPE vtAutoIncrement, vtNullable;
        bool bNullable;
    } expected[] = {{L"Id", adInteger, 0, VT_BOOL, VT_EMPTY, false},
                    {L"N", adInteger, 0, VT_EMPTY, VT_BOOL, false},
                    {L"D", adDate, 0, VT_EMPTY, VT_BOOL, true},
                    {L"S", adVarWChar, 40, VT_EMPTY, VT_BOOL, true}};
    for (long i = 0; i < 4; i++)
    {
        const auto& e = expected[i];
        ADOX::Column& col = cols.GetItem(i);
        EXPECT_STREQ(e.pszName, col.GetName());
        EXPECT_EQ(e.eType, col.GetType()) << i;
        EXPECT_EQ(e.nSize, col.GetDefinedSize()) << i;
        EXPECT_EQ(e.vtAutoIncrement, col.GetProperty(L"AutoIncrement").vt) << i;
        COleVariant varNullable = col.GetProperty(L"Nullable");
        EXPECT_EQ(e.vtNullable, varNullable.vt) << i;
        if (varNullable.vt == VT_BOOL)
        {
            EXPECT_EQ(e.bNullable, varNullable.boolVal != VARIANT_FALSE) << i;
        }
    }
    EXPECT_EQ(7, cols.GetItem(L"n").GetProperty(L"Default").lVal);
    EXPECT_STREQ(L"a number", cols.GetItem(L"N").GetProperty(L"Description").bstrVal);
    ASSERT_EQ(1, pTable->GetKeys().GetCount());
    EXPECT_STREQ(L"PK", pTable->GetKeys().GetItem(0L).Name);
    ASSERT_EQ(1u, pTable->GetKeys().GetItem(0L).Columns.size());
    EXPECT_STREQ(L"Id", pTable->GetKeys().GetItem(0L).Columns[0]);
    EXPECT_EQ(adErrItemNotFound, ErrorOf([&] { catalog.GetTables().GetItem(L"Missing"); }));

    // A second table of the same name fails whole; a counter that is not the key is refused.
    ADOX::TablePtr pAgain = std::make_shared<ADOX::Table>(L"T");
    // The columns differ from those of the existing T, so the name alone must make Append fail.
    pAgain->GetColumns().Append(std::make_shared<ADOX::Column>(L"X"), adInteger, 0);
    EXPECT_EQ(E_FAIL, ErrorOf([&] { catalog.GetTables().Append(pAgain); }));
    ADOX::TablePtr pBadCounter = std::make_shared<ADOX::Table>(L"U");
    ADOX::ColumnPtr pCounter = std::make_shared<ADOX::Column>(L"C");
    pCounter->PutProperty(L"AutoIncrement", COleVariant((short)VARIANT_TRUE, VT_BOOL));
    pBadCounter->GetColumns().Append(pCounter, adInteger, 0);
    EXPECT_EQ(E_INVALIDARG, ErrorOf([&] { catalog.GetTables().Append(pBadCounter); }));
    // Still only T: neither of the refused tables left anything behind.
    EXPECT_EQ(1, catalog.GetTables().GetCount());

    // Create never overwrites: an existing database and an empty file stay as they were.
    std::string before = CDbTestFiles::ReadBytes(m_strPath);
    ADOX::Catalog other;
    EXPECT_EQ(adErrFileExists, ErrorOf([&] { other.Create(CDbTestFiles::ConnectionString(m_strPath)); }));
    EXPECT_EQ(before, CDbTestFiles::ReadBytes(m_strPath));
    CString strEmpty = m_files.Path(L"empty.db");
    CDbTestFiles::WriteBytes(strEmpty, "");
    EXPECT_EQ(adErrFileExists, ErrorOf([&] { other.Create(CDbTestFiles::ConnectionString(strEmpty)); }));
    // SQLite by itself takes an empty file for a new, empty database. The layer must refuse it,
    // and the check below shows that nothing was written to it.
    EXPECT_EQ(adErrNotADatabase, ErrorOf([&] { Connection().Open(CDbTestFiles::ConnectionString(strEmpty)); }));
    EXPECT_TRUE(CDbTestFiles::ReadBytes(strEmpty).empty());
}

TEST(AdoConnection, ConnectionStringForms)
{
    CDbTestFiles files;
    CString strPath = files.Path(L"forms.db");
    {
        ADOX::Catalog catalog;
        catalog.Create(CDbTestFiles::ConnectionString(strPath));
    }
    // The path may stand in single quotes, double quotes or none, with blanks around names and
    // values. Case does not matter, and the unknown Mode entry is ignored. A provider that is
    // missing or another one fails as not found, and so does a DSN even beside the right provider.
    // A missing path, an unclosed quote and a missing file each have their own code.
    const struct
    {
        CString strConnection;
        HRESULT hr;
    } cases[] = {
        {L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strPath + L"';", S_OK},
        {L"provider=MICROSOFT.JET.OLEDB.4.0; data source=\"" + strPath + L"\"", S_OK},
        {L" Data Source = " + strPath + L" ; Provider = Microsoft.Jet.OLEDB.4.0 ; Mode=Share Deny None", S_OK},
        {L"Provider=SQLOLEDB;Data Source='" + strPath + L"';", adErrProviderNotFound},
        {L"DSN=Calendar;Provider=Microsoft.Jet.OLEDB.4.0;", adErrProviderNotFound},
        {L"Data Source='" + strPath + L"';", adErrProviderNotFound},
        {L"Provider=Microsoft.Jet.OLEDB.4.0;", adErrInvalidConnection},
        {L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strPath + L"", E_FAIL},
        {L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='" + strPath + L".missing';", adErrFileNotFound},
    };
    for (const auto& c : cases)
    {
        Connection conn;
        HRESULT hr = ErrorOf([&] { conn.Open(c.strConnection); });
        EXPECT_EQ(c.hr, hr) << (LPCSTR)CStringA(c.strConnection);
        EXPECT_EQ(hr == S_OK ? adStateOpen : adStateClosed, conn.GetState());
        // A failed Open leaves the connection closed with exactly one error listed, and that entry
        // carries the same code as the exception.
        EXPECT_EQ(hr == S_OK ? 0 : 1, conn.GetErrors().GetCount());
        if (hr != S_OK && conn.GetErrors().GetCount() == 1)
        {
            EXPECT_EQ(hr, conn.GetErrors().GetItem(0).Number);
            EXPECT_FALSE(conn.GetErrors().GetItem(0).Description.IsEmpty());
        }
    }
    // Opening a missing file never makes it.
    EXPECT_FALSE(CDbTestFiles::Exists(strPath + L".missing"));
}

TEST(AdoConnection, LockedFileWaitsThenFails)
{
    CDbTestFiles files;
    CString strPath = files.Path(L"locked.db");
    {
        ADOX::Catalog catalog;
        catalog.Create(CDbTestFiles::ConnectionString(strPath));
    }
    ConnectionPtr pMine = std::make_shared<Connection>();
    pMine->Open(CDbTestFiles::ConnectionString(strPath));
    // The timeout is in seconds; the bounds on dwWaited below check it against the clock.
    pMine->PutCommandTimeout(1);

    Connection holder;
    holder.Open(CDbTestFiles::ConnectionString(strPath));
    // An exclusive transaction keeps out readers as well, so a plain SELECT is enough to run into
    // it.
    holder.ExecuteDirect(L"BEGIN EXCLUSIVE");

    Command select;
    select.PutRefActiveConnection(pMine);
    // Each SQLite database has this table, so the test needs none of its own.
    select.PutCommandText(L"SELECT COUNT(*) FROM sqlite_master");
    DWORD dwStart = GetTickCount();
    EXPECT_EQ(adErrBusy, ErrorOf([&] { select.Execute(); }));
    // The unsigned difference stays right even if the tick count wraps round to 0 in between.
    DWORD dwWaited = GetTickCount() - dwStart;
    // Somewhat under the 1000 ms asked for, since the tick count moves in coarse steps. The upper
    // bound leaves room for a slow machine but still catches a wait that goes on too long.
    EXPECT_GE(dwWaited, 900u);
    EXPECT_LT(dwWaited, 4000u);

    holder.ExecuteDirect(L"COMMIT");
    // The same command works once the lock is gone: running into it did not spoil the statement or
    // the connection.
    EXPECT_EQ(S_OK, ErrorOf([&] { select.Execute(); }));
}

TEST(AdoConnection, DamagedFilesAreRefusedAndLeftAlone)
{
    CDbTestFiles files;
    CString strGood = files.Path(L"good.db");
    {
        ADOX::Catalog catalog;
        catalog.Create(CDbTestFiles::ConnectionString(strGood));
        Connection& conn = *catalog.GetActiveConnection();
        conn.ExecuteDirect(L"CREATE TABLE T (A INTEGER PRIMARY KEY, B LONGTEXT)");
        // AUTOINCREMENT makes SQLite add its own table of counters, whose definition two of the
        // cases below damage.
        conn.ExecuteDirect(L"CREATE TABLE Counted (A INTEGER PRIMARY KEY AUTOINCREMENT)");
        // One transaction for all 300 rows, which saves a commit to disk for each.
        conn.BeginTrans();
        for (int i = 0; i < 300; i++)
            conn.ExecuteDirect(L"INSERT INTO T (B) VALUES (hex(randomblob(200)))");
        conn.CommitTrans();
    }
    std::string good = CDbTestFiles::ReadBytes(strGood);
    // The cases need a file of several pages: one cuts it in half, another changes bytes from 8192
    // on.
    ASSERT_GT(good.size(), 16384u);
    {
        Connection conn;
        // The undamaged file opens, so the refusals below are due to the damage and not to the way
        // the file was made.
        EXPECT_EQ(S_OK, ErrorOf([&] { conn.Open(CDbTestFiles::ConnectionString(strGood)); }));
    }

    std::string notSqlite = "This is a text file, not a database at all.\n";
    notSqlite.resize(4096, 'x');
    std::string header = good;
    header[20] = 99;   // a page layout no database has
    std::string version = good;
    version[18] = 9;   // a format SQLite reads but refuses every change to
    std::string cut = good.substr(0, good.size() / 2);
    std::string pages = good;
    // The first 8192 bytes stay as they are, so the header still looks right and only a check of
    // the later pages can find the damage. XOR with a value other than 0 changes each byte it
    // touches.
    for (size_t i = 4096 * 2; i < pages.size(); i += 97)
        pages[i] = (char)(pages[i] ^ 0x5A);
    // SQLite's table of counters with two characters of its definition (UTF-16) overwritten: the file
    // passes SQLite's checks, and every insert into Counted fails.
    std::string sequence = good;
    // The lengths are given because the texts contain nulls; without them each string would end at
    // its first one.
    const std::string comma(",\0s\0", 4);
    size_t nAt = sequence.find(std::string("n\0a\0m\0e\0", 8) + comma + std::string("e\0q\0)\0", 6));
    ASSERT_NE(std::string::npos, nAt);
    // The match starts at the n of name,seq). Skipping four characters of two bytes each gives 8,
    // and the 4 bytes from there are the comma and the s. The length of the file stays the same.
    sequence.replace(nAt + 8, 4, "\xFF\xFF\xFF\xFF", 4);
    // Or one letter of its name in its definition made a capital: SQLite no longer takes it for its own.
    std::string sequenceName = good;
    // The bracket at the end finds the name inside the definition, where it is followed by the
    // column list; 16 characters make the 32 bytes.
    nAt = sequenceName.find(std::string("s\0q\0l\0i\0t\0e\0_\0s\0e\0q\0u\0e\0n\0c\0e\0(\0", 32));
    ASSERT_NE(std::string::npos, nAt);
    // Byte 4 is the third character, so the name becomes sqLite_sequence.
    sequenceName[nAt + 4] = 'L';
    const struct
    {
        const char* pszName;
        std::string bytes;
    } cases[] = {{"text", notSqlite}, {"header", header}, {"version", version}, {"cut", cut}, {"pages", pages},
                 {"sequence", sequence}, {"sequence name", sequenceName}};
    for (const auto& c : cases)
    {
        CString strPath = files.Path(CString(c.pszName) + L".db");
        CDbTestFiles::WriteBytes(strPath, c.bytes);
        Connection conn;
        EXPECT_EQ(adErrNotADatabase, ErrorOf([&] { conn.Open(CDbTestFiles::ConnectionString(strPath)); })) << c.pszName;
        // Refusing a file must not alter it: no repair, no change to the header and no journal
        // beside it, so that the damaged file can still be examined or rescued.
        EXPECT_EQ(c.bytes, CDbTestFiles::ReadBytes(strPath)) << c.pszName;
        EXPECT_FALSE(CDbTestFiles::Exists(strPath + L"-journal")) << c.pszName;
    }
}
