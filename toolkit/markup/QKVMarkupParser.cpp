#include "markup/QKVMarkupParser.h"

#include "markup/QKVMarkupValues.h"
#include "common/QKVOsVersionInfo.h"

namespace
{
const LPCWSTR c_szErrorEof = L"Unexpected end of file has occurred.";
const LPCWSTR c_szErrorExpectedGreater = L"Unexpected token. The expected token is '>'";
const LPCWSTR c_szErrorGreaterForEqual = L"'>' is an unexpected token. The expected token is '='";
const LPCWSTR c_szErrorLessForEqual = L"'<' is an unexpected token. The expected token is '='";
const LPCWSTR c_szErrorExpectedEqual = L"Unexpected token. The expected token is '='";
const LPCWSTR c_szErrorExpectedQuote = L"Unexpected token. The expected token is '\"' or '''";

const int c_nInitialValueSize = 1024;
const int c_nMaxEntityName = 31;

int HexDigit(WCHAR ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A "%x" field: optional white space and sign, an optional 0x, then hexadecimal digits. Only the low
// 16 bits of the result matter to the caller, so the value may wrap.
BOOL ScanHex(LPCWSTR lpsz, UINT* pnValue)
{
    while (*lpsz == ' ' || (*lpsz >= 9 && *lpsz <= 13))
        lpsz++;
    BOOL bNegative = *lpsz == '-';
    if (*lpsz == '-' || *lpsz == '+')
        lpsz++;
    if (lpsz[0] == '0' && (lpsz[1] == 'x' || lpsz[1] == 'X') && HexDigit(lpsz[2]) >= 0)
        lpsz += 2;
    UINT nValue = 0;
    int nDigits = 0;
    for (; HexDigit(*lpsz) >= 0; lpsz++, nDigits++)
        nValue = nValue * 16 + (UINT)HexDigit(*lpsz);
    *pnValue = bNegative ? 0u - nValue : nValue;
    return nDigits > 0;
}
} // namespace

CQKVMarkupParser::CQKVMarkupParser()
    : m_nState(stateBody), m_bTail(FALSE), m_pValue(NULL), m_nValueLength(0), m_nValueSize(0),
      m_nTagNameLength(0), m_nAttributeNameLength(0), m_chPushBack(0), m_chPendingLow(0), m_bAfterCR(FALSE),
      m_nLine(0), m_nPosition(0), m_nCodePage(0), m_pbInput(NULL), m_pbEnd(NULL), m_nHeldTerminator(0)
{
    m_pValue = new WCHAR[c_nInitialValueSize];
    m_nValueSize = c_nInitialValueSize;
    m_pValue[0] = 0;
    m_szTagName[0] = 0;
    m_szAttributeName[0] = 0;
    m_szHeldTerminator[0] = 0;
}

CQKVMarkupParser::~CQKVMarkupParser()
{
    delete[] m_pValue;
}

void CQKVMarkupParser::SetInput(const BYTE* pbFirst, const BYTE* pbEnd)
{
    m_pbInput = pbFirst;
    m_pbEnd = pbFirst && pbEnd >= pbFirst ? pbEnd : pbFirst;
}

// ---------------------------------------------------------------------------------------------
// Characters

// Decodes one UTF-8 character, handing out characters past the basic plane as a surrogate pair over two
// calls. A damaged sequence (a follow byte out of place, a lead byte without its follow bytes, an overlong
// form, an encoded surrogate, a value beyond U+10FFFF) reads as character 0: the input ends there.
WCHAR CQKVMarkupParser::DecodeUtf8()
{
    BYTE b0 = *m_pbInput++;
    if (b0 < 0x80)
        return b0;

    int nFollow;
    UINT nChar;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        nFollow = 1, nChar = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        nFollow = 2, nChar = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        nFollow = 3, nChar = b0 & 0x07;
    else
        return EndInput();   // a follow byte out of place, an overlong lead (C0, C1) or beyond U+10FFFF

    for (int i = 1; i <= nFollow; i++)
    {
        if (m_pbInput >= m_pbEnd)
            return EndInput();   // cut off by the end of the input
        BYTE b = *m_pbInput;
        // The second byte also rules out overlong forms, surrogates and characters beyond U+10FFFF.
        BYTE bLow = 0x80, bHigh = 0xBF;
        if (i == 1)
        {
            if (b0 == 0xE0)
                bLow = 0xA0;
            else if (b0 == 0xED)
                bHigh = 0x9F;
            else if (b0 == 0xF0)
                bLow = 0x90;
            else if (b0 == 0xF4)
                bHigh = 0x8F;
        }
        if (b < bLow || b > bHigh)
            return EndInput();
        m_pbInput++;
        nChar = (nChar << 6) | (b & 0x3F);
    }
    if (nChar >= 0x10000)
    {
        nChar -= 0x10000;
        m_chPendingLow = (WCHAR)(0xDC00 | (nChar & 0x3FF));
        return (WCHAR)(0xD800 | (nChar >> 10));
    }
    return (WCHAR)nChar;
}

WCHAR CQKVMarkupParser::DecodeAnsi()
{
    const BYTE* pbChar = m_pbInput++;
    if (*pbChar < 0x80)
        return *pbChar;

    WCHAR szChar[2] = {0, 0};
    int nChars = 0;
    if (QKVGetOemMaxCharSize() > 1 && ::IsDBCSLeadByteEx(m_nCodePage, *pbChar) && m_pbInput < m_pbEnd)
    {
        nChars = ::MultiByteToWideChar(m_nCodePage, 0, (LPCSTR)pbChar, 2, szChar, 2);
        if (nChars == 1)
            m_pbInput++;
    }
    // A single byte, also a lead byte at the input's end or one whose trail byte does not belong to it.
    if (nChars != 1)
        nChars = ::MultiByteToWideChar(m_nCodePage, 0, (LPCSTR)pbChar, 1, szChar, 2);
    // A byte that converts to no character reads as character 0, which ends the input.
    return nChars == 1 && szChar[0] != 0 ? szChar[0] : EndInput();
}

// Character 0 ends the input for every routine; since a pushed-back 0 is no character at all, the rest of
// the bytes is dropped here, so that reading never resumes past a damaged character (which would silently
// lose it from the text).
WCHAR CQKVMarkupParser::EndInput()
{
    m_pbInput = m_pbEnd;
    return 0;
}

WCHAR CQKVMarkupParser::DecodeChar()
{
    if (m_chPendingLow != 0)
    {
        WCHAR ch = m_chPendingLow;
        m_chPendingLow = 0;
        return ch;
    }
    if (m_pbInput == NULL || m_pbInput >= m_pbEnd)
        return 0;
    return m_nCodePage == CP_UTF8 ? DecodeUtf8() : DecodeAnsi();
}

WCHAR CQKVMarkupParser::ReadChar()
{
    if (m_chPushBack != 0)
    {
        WCHAR ch = m_chPushBack;
        m_chPushBack = 0;
        return ch;
    }
    WCHAR ch = DecodeChar();
    if (ch == 0)
        return 0;

    m_nPosition++;
    if (ch == '\r')
    {
        m_nLine++;
        m_nPosition = 0;
    }
    else if (ch == '\n')
    {
        if (!m_bAfterCR)
            m_nLine++;
        m_nPosition = 0;
    }
    m_bAfterCR = ch == '\r';
    return ch;
}

// ---------------------------------------------------------------------------------------------
// The value buffer

void CQKVMarkupParser::ClearValue()
{
    m_nValueLength = 0;
    m_pValue[0] = 0;
}

void CQKVMarkupParser::AppendValue(WCHAR ch)
{
    if (m_nValueLength + 1 >= m_nValueSize)
    {
        int nNewSize = m_nValueSize * 2;
        LPWSTR pNew = new WCHAR[nNewSize];
        memcpy(pNew, m_pValue, m_nValueLength * sizeof(WCHAR));
        delete[] m_pValue;
        m_pValue = pNew;
        m_nValueSize = nNewSize;
    }
    m_pValue[m_nValueLength++] = ch;
    m_pValue[m_nValueLength] = 0;
}

void CQKVMarkupParser::AppendValue(LPCWSTR lpsz, int nLength)
{
    for (int i = 0; i < nLength; i++)
        AppendValue(lpsz[i]);
}

int CQKVMarkupParser::Error(LPCWSTR lpszMessage)
{
    ClearValue();
    for (int i = 0; lpszMessage[i] != 0 && i < c_nInitialValueSize - 1; i++)
        AppendValue(lpszMessage[i]);
    m_nState = stateError;
    return qkvMarkupTokenError;
}

// ---------------------------------------------------------------------------------------------
// Tokens

int CQKVMarkupParser::GetToken()
{
    switch (m_nState)
    {
    case stateTag:
        return ReadTag();
    case stateComment:
        return ReadData(L"-->", qkvMarkupTokenCommentEnd);
    case stateCData:
        return ReadData(L"]]>", qkvMarkupTokenCDataEnd);
    case statePI:
        return ReadData(L"?>", qkvMarkupTokenPIEnd);
    case stateError:
        return qkvMarkupTokenError;   // the message stays in the value
    case stateBody:
    default:
        return ReadBody();
    }
}

BOOL CQKVMarkupParser::SkipToFirstTag()
{
    WCHAR ch = ReadChar();
    while (IsWhiteSpace(ch))
        ch = ReadChar();
    if (ch != '<')
        return FALSE;
    PushBack(ch);
    return TRUE;
}

// The next token of element content: a tag, or a run of text that is either all white space or all not,
// with entities resolved. Handing spaces and words over separately lets the builder fold white space the
// way markup text is shown.
int CQKVMarkupParser::ReadBody()
{
    ClearValue();
    WCHAR ch = ReadChar();
    if (ch == 0)
        return qkvMarkupTokenEof;
    if (ch == '<')
        return ReadTagStart();

    BOOL bSpace = FALSE;
    if (ch == '&')
    {
        int nEntity = ReadEntity(&ch);
        if (nEntity == 0)
            return qkvMarkupTokenEof;
        if (nEntity == 2)
            AppendValue(ch);
    }
    else
    {
        bSpace = IsWhiteSpace(ch);
        AppendValue(ch);
    }

    for (;;)
    {
        ch = ReadChar();
        if (ch == 0 || ch == '<' || ch == '&' || IsWhiteSpace(ch) != bSpace)
        {
            PushBack(ch);
            break;
        }
        AppendValue(ch);
    }
    return bSpace ? qkvMarkupTokenSpace : qkvMarkupTokenWord;
}

// Resolves an entity reference after "&": the five XML names first, then the others the resolver knows.
// An unknown or malformed reference stays in the text as it was read.
int CQKVMarkupParser::ReadEntity(WCHAR* pch)
{
    WCHAR szName[c_nMaxEntityName + 1];
    int nLength = 0;
    BOOL bSemicolon = FALSE;
    while (nLength < c_nMaxEntityName)
    {
        WCHAR ch = ReadChar();
        if (ch == 0)
            return 0;
        if (ch == ';')
        {
            bSemicolon = TRUE;
            break;
        }
        szName[nLength++] = ch;
    }
    szName[nLength] = 0;

    static const struct
    {
        LPCWSTR lpszName;
        WCHAR ch;
    } c_entities[] = {{L"lt", '<'}, {L"gt", '>'}, {L"amp", '&'}, {L"apos", '\''}, {L"quot", '"'}};
    for (const auto& entity : c_entities)
    {
        if (wcscmp(szName, entity.lpszName) == 0)
        {
            *pch = entity.ch;
            return 2;
        }
    }
    WCHAR ch = ResolveEntity(szName, nLength);
    if (ch != 0)
    {
        *pch = ch;
        return 2;
    }
    // Unresolved references stay in the text as they were read.
    AppendValue('&');
    AppendValue(szName, nLength);
    if (bSemicolon)
        AppendValue(';');
    return 1;
}

WCHAR CQKVMarkupParser::ResolveEntity(LPCWSTR lpszName, int nLength)
{
    if (lpszName == NULL || nLength < 2 || lpszName[0] != '#')
        return 0;
    WCHAR szName[c_nMaxEntityName + 1];   // a terminated copy
    if (nLength > c_nMaxEntityName)
        nLength = c_nMaxEntityName;
    memcpy(szName, lpszName, nLength * sizeof(WCHAR));
    szName[nLength] = 0;
    UINT nValue = 0;
    if (nLength >= 3 && szName[1] == 'x')
    {
        if (!ScanHex(szName + 2, &nValue))
            return 0;
    }
    else
    {
        int n = 0;
        if (!QKVMarkupScanInt(szName + 1, &n, NULL))
            return 0;
        nValue = (UINT)n;
    }
    return (WCHAR)(nValue & 0xFFFF);
}

// Reads the start of a tag after "<": a processing instruction, an end tag with its name, or a start tag's
// name. Names longer than the limit and a missing ">" after an end tag are errors.
int CQKVMarkupParser::ReadTagStart()
{
    m_nTagNameLength = 0;
    m_szTagName[0] = 0;

    WCHAR ch = ReadChar();
    if (ch == '?')
    {
        m_nState = statePI;
        return qkvMarkupTokenPIStart;
    }
    BOOL bEndTag = ch == '/';
    if (bEndTag)
    {
        ch = ReadChar();
        if (ch == 0)
            return Error(c_szErrorEof);
    }

    for (;;)
    {
        if (ch == 0)
            return Error(c_szErrorEof);
        if (IsWhiteSpace(ch))
        {
            do
                ch = ReadChar();
            while (IsWhiteSpace(ch));
            if (ch == 0)
                return Error(c_szErrorEof);
            break;
        }
        if (ch == '/' || ch == '>')
            break;
        if (m_nTagNameLength < nMaxNameLength)
        {
            m_szTagName[m_nTagNameLength++] = ch;
            m_szTagName[m_nTagNameLength] = 0;
        }
        if (wcscmp(m_szTagName, L"!--") == 0)
        {
            m_nState = stateComment;
            return qkvMarkupTokenCommentStart;
        }
        if (wcscmp(m_szTagName, L"![CDATA[") == 0)
        {
            m_nState = stateCData;
            return qkvMarkupTokenCDataStart;
        }
        ch = ReadChar();
    }

    if (bEndTag)
        return ch == '>' ? qkvMarkupTokenTagEnd : Error(c_szErrorExpectedGreater);

    PushBack(ch);
    m_nState = stateTag;
    return qkvMarkupTokenTagStart;
}

// Reads what follows a tag's name: the end of the start tag, a self-closing "/>", or the next attribute
// as name="value" (either quote). An attribute's value is kept as written; errors name what was expected.
int CQKVMarkupParser::ReadTag()
{
    WCHAR ch = ReadChar();
    while (IsWhiteSpace(ch))
        ch = ReadChar();

    if (ch == '>')
    {
        m_nState = stateBody;
        return ReadBody();
    }
    if (ch == '/')
    {
        ch = ReadChar();
        if (ch != '>')
        {
            PushBack(ch);
            return Error(c_szErrorExpectedGreater);
        }
        m_nState = stateBody;
        return qkvMarkupTokenTagEnd;
    }

    m_nAttributeNameLength = 0;
    m_szAttributeName[0] = 0;
    ClearValue();
    for (;;)
    {
        if (ch == 0)
            return qkvMarkupTokenEof;   // the builder reports what is left open
        if (ch == '=')
            break;
        if (ch == '>')
            return Error(c_szErrorGreaterForEqual);
        if (ch == '<')
            return Error(c_szErrorLessForEqual);
        if (IsWhiteSpace(ch))
        {
            do
                ch = ReadChar();
            while (IsWhiteSpace(ch));
            if (ch == 0)
                return qkvMarkupTokenEof;
            if (ch != '=')
                return Error(c_szErrorExpectedEqual);
            break;
        }
        if (m_nAttributeNameLength < nMaxNameLength)
        {
            m_szAttributeName[m_nAttributeNameLength++] = ch;
            m_szAttributeName[m_nAttributeNameLength] = 0;
        }
        ch = ReadChar();
    }

    ch = ReadChar();
    while (IsWhiteSpace(ch))
        ch = ReadChar();
    if (ch != '"' && ch != '\'')
        return Error(c_szErrorExpectedQuote);
    WCHAR chQuote = ch;
    for (;;)
    {
        ch = ReadChar();
        if (ch == 0)
            return Error(c_szErrorExpectedQuote);
        if (ch == chQuote)
            break;
        AppendValue(ch);   // entities, line breaks and "<" stay as written
    }
    return qkvMarkupTokenAttribute;
}

// Reads the data of a comment or a CDATA section up to its terminator, in pieces of bounded size.
// The end token follows the last piece on the next call; a missing terminator is an error at the end.
int CQKVMarkupParser::ReadData(LPCWSTR lpszTerminator, int nEndToken)
{
    if (m_bTail)
    {
        m_bTail = FALSE;
        m_nState = stateBody;
        return nEndToken;
    }

    ClearValue();
    const int nTerminator = (int)wcslen(lpszTerminator);
    for (;;)
    {
        // A full piece goes out; a terminator begun at its end is held over to the next piece.
        if (m_nValueLength >= nMaxDataPiece)
            return qkvMarkupTokenData;
        WCHAR ch = ReadChar();
        if (ch == 0)
            return qkvMarkupTokenEof;
        if (m_nState == statePI && IsWhiteSpace(ch))
            continue;

        for (;;)
        {
            if (ch == lpszTerminator[m_nHeldTerminator])
            {
                m_szHeldTerminator[m_nHeldTerminator++] = ch;
                break;
            }
            if (m_nHeldTerminator == 0)
            {
                AppendValue(ch);
                break;
            }
            // The held characters were no terminator after all: the first is text, the rest may still
            // begin one (the terminators start with repeated characters: "--", "]]").
            AppendValue(m_szHeldTerminator[0]);
            memmove(m_szHeldTerminator, m_szHeldTerminator + 1, (--m_nHeldTerminator) * sizeof(WCHAR));
        }
        if (m_nHeldTerminator == nTerminator)
        {
            m_nHeldTerminator = 0;
            m_bTail = TRUE;
            return qkvMarkupTokenData;
        }
    }
}
