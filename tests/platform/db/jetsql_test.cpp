// Jet SQL into SQLite's dialect, and the date functions the statements call.
#include <db/Ado.h>
#include <db/JetSql.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace ADODB;

// Feeds Jet statements to TranslateJetSql and compares the SQLite text and parameter count that
// come back, then checks the date functions such statements call. Each test walks a table of
// cases: accepted statements must match to the character, refused ones must throw an ADODB
// exception, and the date cases compare OLE date numbers with results worked out by hand. The
// tests share no state and may run in any order.
TEST(JetSql, TranslatesTheJetForms)
{
    const struct
    {
        LPCWSTR pszJet;
        LPCWSTR pszSql;
        // Number of names the PARAMETERS clause declares, or -1 when the statement has no such
        // clause, even if it carries a ? of its own as the DELETE row does.
        int nParameters;
    } cases[] = {
        // The clause goes; names become the marker of their place, wherever and however often used.
        {L"PARAMETERS prm_A DateTime, prm_B Integer; SELECT * FROM T WHERE x = prm_B AND y <= PRM_A OR z = prm_b",
         L"SELECT * FROM T WHERE x = ?2 AND y <= ?1 OR z = ?2", 2},
        {L"PARAMETERS p TEXT(255), q CHARACTER; INSERT INTO T ( a,b) VALUES (p, q)",
         L"INSERT INTO T ( a,b) VALUES (?1, ?2)", 2},
        // A declared name inside a text or as part of a longer name stays.
        {L"PARAMETERS p Integer; SELECT 'p', p_x, [p] FROM T WHERE a = p", L"SELECT 'p', p_x, \"p\" FROM T WHERE a = ?1", 1},
        {L"DELETE FROM Event WHERE EventID = ?", L"DELETE FROM Event WHERE EventID = ?", -1},
        {L"SELECT TOP 1 OptionsID, XMLData FROM Options ORDER BY OptionsID DESC;",
         L"SELECT OptionsID, XMLData FROM Options ORDER BY OptionsID DESC LIMIT 1", -1},
        {L"SELECT x FROM T WHERE DATEADD(\"n\", -1 * m, s) <= 5 AND t = \"it's \"\"q\"\"\"",
         L"SELECT x FROM T WHERE DATEADD('n', -1 * m, s) <= 5 AND t = 'it''s \"q\"'", -1},
        {L"SELECT @@IDENTITY AS NewID", L"SELECT last_insert_rowid() AS NewID", -1},
        {L"  SELECT 1 ;  ", L"SELECT 1", -1},
    };
    for (const auto& c : cases)
    {
        JetTranslation t = TranslateJetSql(c.pszJet);
        EXPECT_STREQ(c.pszSql, t.strSql) << (LPCSTR)CStringA(c.pszJet);
        EXPECT_EQ(c.nParameters, t.nParameters) << (LPCSTR)CStringA(c.pszJet);
    }
}

TEST(JetSql, RefusesWhatItCannotTake)
{
    // In order: an unclosed text, an unclosed bracket, a clause without its semicolon, a ? mixed
    // with declared names, a second statement, and a TOP without a number.
    const LPCWSTR cases[] = {
        L"SELECT 'open",
        L"SELECT [open",
        L"PARAMETERS p Integer SELECT p",
        L"PARAMETERS p Integer; SELECT ? , p",
        L"SELECT 1; DROP TABLE Event",
        L"SELECT TOP x FROM T",
    };
    for (LPCWSTR psz : cases)
    {
        try
        {
            TranslateJetSql(psz);
            ADD_FAILURE() << "accepted " << (LPCSTR)CStringA(psz);
        }
        catch (const Exception& e)
        {
            EXPECT_EQ(E_FAIL, e.Error());
            EXPECT_FALSE(e.Description().IsEmpty());
        }
    }
}

TEST(JetSql, DateValueAndDateAddKeepOleDatesBeforeTheEpoch)
{
    // 1899-12-29 06:00 is -1.25: the whole part counts the day, the fraction the time, both ways.
    const struct
    {
        // dDay is dDate cut towards zero. Rounding down would turn -1.75 into -2, a day too early,
        // and -0.5 into -1.
        double dDate, dDay;
    } days[] = {{45000.75, 45000}, {0.5, 0}, {-0.5, 0}, {-1.25, -1}, {-1.75, -1}, {-2.0, -2}};
    for (const auto& d : days)
        EXPECT_EQ(d.dDay, OleDateValue(d.dDate)) << d.dDate;

    const struct
    {
        LPCWSTR pszInterval;
        // Plain addition goes wrong before the epoch: -1.25 less 6 hours would give -1.5, which is
        // 12:00 of the same day instead of 00:00.
        double dNumber, dDate, dResult;
    } adds[] = {
        {L"n", -30, 45000.5, 45000.5 - 30.0 / 1440},
        {L"n", -360, -1.25, -1.0},      // 1899-12-29 06:00 minus 6 hours: 1899-12-29 00:00
        {L"h", 12, -1.25, -1.75},       // 1899-12-29 18:00
        {L"N", 60 * 30, -1.25, 0.5},    // 30 hours later: 1899-12-30 12:00
        {L"d", -1, 0.25, -1.25},
    };
    for (const auto& a : adds)
    {
        double dResult = 0;
        ASSERT_TRUE(OleDateAdd(a.pszInterval, a.dNumber, a.dDate, dResult));
        EXPECT_NEAR(a.dResult, dResult, 1e-9) << (LPCSTR)CStringA(a.pszInterval) << " " << a.dNumber << " " << a.dDate;
    }
    // The interval "m" is refused through the return value, not by an exception.
    double dIgnored = 0;
    EXPECT_FALSE(OleDateAdd(L"m", 1, 0, dIgnored));
}
