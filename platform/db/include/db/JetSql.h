// JetSql.h: statements written in Jet SQL turned into SQLite's dialect.
//
// - A leading "PARAMETERS name type, ...;" clause is dropped; each use of a declared name becomes the
//   numbered marker of its place in the clause (?1, ?2, ...), so the command's parameters bind by
//   position whatever they are called on the command's side.
// - "?" markers stay; they bind in order.
// - Jet texts in double quotes become SQLite texts; [bracketed] names become quoted names.
// - "SELECT TOP n" becomes a LIMIT n at the end; "@@IDENTITY" the id of the row this connection
//   inserted last.
// - The closing ";" is dropped; a second statement is refused.
// DateValue and DATEADD are functions registered on every connection (Ado.h).
#pragma once

#include <framework/String.h>

namespace ADODB
{
struct JetTranslation
{
    CString strSql;      // SQLite text
    int nParameters;     // names in the PARAMETERS clause, or -1 without one (markers counted by SQLite)
};

// Throws ADODB::Exception (E_FAIL) for text it cannot take: an unfinished text or name, a PARAMETERS
// clause without its ";", a clause beside "?" markers, or more than one statement.
JetTranslation AFXAPI TranslateJetSql(LPCWSTR pszJet);
} // namespace ADODB
