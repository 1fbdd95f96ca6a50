#include <db/JetSql.h>

#include <db/Ado.h>

#include <cwctype>
#include <vector>

namespace ADODB
{
namespace
{
bool IsNameStart(wchar_t ch)
{
    return iswalpha(ch) || ch == L'_' || ch == L'@' || ch >= 0x80;
}

bool IsNameChar(wchar_t ch)
{
    return IsNameStart(ch) || iswdigit(ch);
}

[[noreturn]] void Refuse(LPCWSTR pszWhy)
{
    CString str;
    str.Format(L"The statement cannot be run: %s.", pszWhy);
    throw Exception(E_FAIL, str);
}

// Walks a Jet statement one token at a time: blanks, names and quoted runs.
class CJetReader
{
public:
    explicit CJetReader(LPCWSTR psz) : m_p(psz) {}

    void SkipBlanks()
    {
        while (*m_p && iswspace(*m_p))
            m_p++;
    }
    // A name made of name characters; empty when none starts here.
    CString ReadName()
    {
        LPCWSTR pStart = m_p;
        if (IsNameStart(*m_p))
        {
            while (IsNameChar(*m_p))
                m_p++;
        }
        return CString(pStart, (int)(m_p - pStart));
    }
    // A quoted run starting at the opening character; the text between the delimiters with doubled
    // closing characters made single.
    CString ReadQuoted(wchar_t chClose)
    {
        CString str;
        m_p++;
        for (;;)
        {
            if (!*m_p)
                Refuse(L"a text or name is not closed");
            if (*m_p == chClose)
            {
                if (m_p[1] == chClose && chClose != L']')
                {
                    str += chClose;
                    m_p += 2;
                    continue;
                }
                m_p++;
                return str;
            }
            str += *m_p++;
        }
    }
    bool KeywordAhead(LPCWSTR pszKeyword) const
    {
        size_t n = wcslen(pszKeyword);
        return _wcsnicmp(m_p, pszKeyword, n) == 0 && !IsNameChar(m_p[n]);
    }

    LPCWSTR m_p;
};

CString QuoteText(const CString& str)
{
    CString strOut = L"'";
    for (int i = 0; i < str.GetLength(); i++)
    {
        if (str[i] == L'\'')
            strOut += L'\'';
        strOut += str[i];
    }
    return strOut + L"'";
}

CString QuoteName(const CString& str)
{
    CString strOut = L"\"";
    for (int i = 0; i < str.GetLength(); i++)
    {
        if (str[i] == L'"')
            strOut += L'"';
        strOut += str[i];
    }
    return strOut + L"\"";
}

// The declared names of a PARAMETERS clause; the reader ends after its ";".
std::vector<CString> ReadParametersClause(CJetReader& rd)
{
    std::vector<CString> arNames;
    rd.m_p += wcslen(L"PARAMETERS");
    for (;;)
    {
        rd.SkipBlanks();
        CString strName = *rd.m_p == L'[' ? rd.ReadQuoted(L']') : rd.ReadName();
        if (strName.IsEmpty())
            Refuse(L"a PARAMETERS clause lacks a name");
        arNames.push_back(strName);
        // The type: words and a size in brackets, up to "," or ";".
        while (*rd.m_p && *rd.m_p != L',' && *rd.m_p != L';')
            rd.m_p++;
        if (!*rd.m_p)
            Refuse(L"the PARAMETERS clause does not end with \";\"");
        if (*rd.m_p++ == L';')
            return arNames;
    }
}
} // namespace

// Rewrites one Jet statement as SQLite takes it, token by token: quoted texts and [names] are requoted,
// names from a PARAMETERS clause become numbered markers, "SELECT TOP n" becomes a trailing LIMIT and
// @@IDENTITY the last row id. A second statement, or both a PARAMETERS clause and "?" markers, is refused.
JetTranslation AFXAPI TranslateJetSql(LPCWSTR pszJet)
{
    JetTranslation result;
    result.nParameters = -1;
    CJetReader rd(pszJet ? pszJet : L"");

    std::vector<CString> arNames;
    rd.SkipBlanks();
    if (rd.KeywordAhead(L"PARAMETERS"))
    {
        arNames = ReadParametersClause(rd);
        result.nParameters = (int)arNames.size();
        rd.SkipBlanks();
    }

    CString& strOut = result.strSql;
    CString strLimit;
    bool bMarkers = false;
    CString strPrevWord;   // the last keyword or name, upper-cased, for "SELECT TOP n"
    while (*rd.m_p)
    {
        wchar_t ch = *rd.m_p;
        if (ch == L'"')
        {
            strOut += QuoteText(rd.ReadQuoted(L'"'));
            strPrevWord.Empty();
        }
        else if (ch == L'\'')
        {
            strOut += QuoteText(rd.ReadQuoted(L'\''));
            strPrevWord.Empty();
        }
        else if (ch == L'[')
        {
            strOut += QuoteName(rd.ReadQuoted(L']'));
            strPrevWord.Empty();
        }
        else if (ch == L'?')
        {
            bMarkers = true;
            strOut += ch;
            rd.m_p++;
        }
        else if (ch == L';')
        {
            rd.m_p++;
            rd.SkipBlanks();
            if (*rd.m_p)
                Refuse(L"it holds more than one statement");
        }
        else if (IsNameStart(ch))
        {
            CString strName = rd.ReadName();
            CString strUpper = strName;
            strUpper.MakeUpper();
            if (strUpper == L"TOP" && (strPrevWord == L"SELECT" || strPrevWord == L"DISTINCT"))
            {
                rd.SkipBlanks();
                LPCWSTR pDigits = rd.m_p;
                while (iswdigit(*rd.m_p))
                    rd.m_p++;
                if (rd.m_p == pDigits)
                    Refuse(L"TOP is not followed by a number");
                strLimit = CString(pDigits, (int)(rd.m_p - pDigits));
                rd.SkipBlanks();
                continue;
            }
            strPrevWord = strUpper;
            if (strUpper == L"@@IDENTITY")
            {
                strOut += L"last_insert_rowid()";
                continue;
            }
            size_t i = 0;
            while (i < arNames.size() && arNames[i].CompareNoCase(strName) != 0)
                i++;
            if (i < arNames.size())
            {
                CString strMarker;
                strMarker.Format(L"?%d", (int)i + 1);
                strOut += strMarker;
            }
            else
            {
                strOut += strName;
            }
        }
        else
        {
            strOut += ch;
            rd.m_p++;
        }
    }
    if (bMarkers && result.nParameters >= 0)
        Refuse(L"it has both a PARAMETERS clause and \"?\" markers");
    strOut.TrimRight();
    if (!strLimit.IsEmpty())
        strOut += L" LIMIT " + strLimit;
    return result;
}
} // namespace ADODB
