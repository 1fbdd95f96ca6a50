// The markup tokenizer: token streams for tags, attributes, content, entities, comments, CDATA and
// processing instructions; every error text; line and position counting; and the decoding of UTF-8
// and ANSI bytes, including damaged input.
#include "markup/QKVMarkupParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The tokens of the text, one readable item each, up to the end or the first error.
std::wstring Tokens(CQKVMarkupParser& parser, int nMaxTokens = 1000)
{
    std::wstring strResult;
    for (int i = 0; i < nMaxTokens; i++)
    {
        int nToken = parser.GetToken();
        std::wstring strItem;
        switch (nToken)
        {
        case qkvMarkupTokenError: strItem = L"ERR(" + std::wstring(parser.GetValue()) + L")"; break;
        case qkvMarkupTokenEof: strItem = L"EOF"; break;
        case qkvMarkupTokenTagStart: strItem = L"<" + std::wstring(parser.GetTagName()); break;
        case qkvMarkupTokenTagEnd: strItem = L"/" + std::wstring(parser.GetTagName()); break;
        case qkvMarkupTokenAttribute:
            strItem = L"@" + std::wstring(parser.GetAttributeName()) + L"=" + parser.GetValue();
            break;
        case qkvMarkupTokenWord: strItem = L"W(" + std::wstring(parser.GetValue()) + L")"; break;
        case qkvMarkupTokenSpace: strItem = L"S(" + std::wstring(parser.GetValue()) + L")"; break;
        case qkvMarkupTokenData: strItem = L"D(" + std::wstring(parser.GetValue()) + L")"; break;
        case qkvMarkupTokenCommentStart: strItem = L"<!--"; break;
        case qkvMarkupTokenCommentEnd: strItem = L"-->"; break;
        case qkvMarkupTokenCDataStart: strItem = L"<![CDATA["; break;
        case qkvMarkupTokenCDataEnd: strItem = L"]]>"; break;
        case qkvMarkupTokenPIStart: strItem = L"<?"; break;
        case qkvMarkupTokenPIEnd: strItem = L"?>"; break;
        default: strItem = L"?" + std::to_wstring(nToken); break;
        }
        strResult += (strResult.empty() ? L"" : L" ") + strItem;
        if (nToken == qkvMarkupTokenEof || nToken == qkvMarkupTokenError)
            break;
    }
    return strResult;
}

std::wstring Tokens(const std::string& strText, UINT nCodePage = 0)
{
    CQKVMarkupParser parser;
    parser.SetInput((const BYTE*)strText.data(), (const BYTE*)strText.data() + strText.size());
    parser.SetCodePage(nCodePage);
    return Tokens(parser);
}
} // namespace

TEST(MarkupParser, TokenStreams)
{
    const struct
    {
        const char* pszText;
        const wchar_t* pszTokens;
    } cases[] = {
        {"<a/>", L"<a /a EOF"},
        {"<a></a >", L"<a /a EOF"},
        {"<a  x = 'one'\ty=\"t'wo\"/>", L"<a @x=one @y=t'wo /a EOF"},
        {"<a x='1'y='2'>", L"<a @x=1 @y=2 EOF"},                       // no blank between attributes
        {"<a x='a &amp; b\n<c>'/>", L"<a @x=a &amp; b\n<c> /a EOF"},   // values stay as written
        {"<a>x &amp;y</a>", L"<a W(x) S( ) W(&y) /a EOF"},
        {"<a>\t\r\n x  y </a>", L"<a S(\t\r\n ) W(x) S(  ) W(y) S( ) /a EOF"},
        {"<a>&#65;&#x41;&#0x41;&#0101;</a>", L"<a W(A) W(A) W(A) W(A) /a EOF"},
        {"<a>&#X41;&nbsp;&lt;&gt;&apos;&quot;&AMP;</a>", L"<a W(&#X41;) W(&nbsp;) W(<) W(>) W(') W(\") W(&AMP;) /a EOF"},
        {"<a>&#0;&#;&#x;</a>", L"<a W(&#0;) W(&#;) W(&#x;) /a EOF"},
        {"<a>&#32;b</a>", L"<a W( b) /a EOF"},                         // an entity always starts a word
        {"<a>&amp", L"<a EOF"},                                        // the input ends inside the reference
        {"<!---->", L"<!-- D() --> EOF"},
        {"<!-- a -- b --->", L"<!-- D( a -- b -) --> EOF"},
        {"<![CDATA[<x>]]]]>", L"<![CDATA[ D(<x>]]) ]]> EOF"},
        {"<?xml version=\"1.0\"  encoding=\"utf-8\" ?>", L"<? D(xmlversion=\"1.0\"encoding=\"utf-8\") ?> EOF"},
        {"<? a ?? >", L"<? D(a?) ?> EOF"},
        {"<!-- never closed", L"<!-- EOF"},
        {"<a xy", L"<a EOF"},                                          // the builder reports what is open
        {"<a x ", L"<a EOF"},
        {"< a/>", L"< ERR('>' is an unexpected token. The expected token is '=')"},   // a blank ends the name
        {"", L"EOF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pszTokens, Tokens(c.pszText)) << c.pszText;
}

TEST(MarkupParser, ErrorTexts)
{
    const struct
    {
        const char* pszText;
        const wchar_t* pszTokens;
    } cases[] = {
        {"<a", L"ERR(Unexpected end of file has occurred.)"},
        {"</", L"ERR(Unexpected end of file has occurred.)"},
        {"</a  ", L"ERR(Unexpected end of file has occurred.)"},
        {"</a x>", L"ERR(Unexpected token. The expected token is '>')"},
        {"</a/>", L"ERR(Unexpected token. The expected token is '>')"},
        {"<a /x>", L"<a ERR(Unexpected token. The expected token is '>')"},
        {"<a x>", L"<a ERR('>' is an unexpected token. The expected token is '=')"},
        {"<a x<", L"<a ERR('<' is an unexpected token. The expected token is '=')"},
        {"<a x y='1'>", L"<a ERR(Unexpected token. The expected token is '=')"},
        {"<a x=1>", L"<a ERR(Unexpected token. The expected token is '\"' or ''')"},
        {"<a x=\"1>", L"<a ERR(Unexpected token. The expected token is '\"' or ''')"},
        {"<a x=", L"<a ERR(Unexpected token. The expected token is '\"' or ''')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pszTokens, Tokens(c.pszText)) << c.pszText;

    // The caller stops at an error; asking again gives the same error, never a read past the input.
    CQKVMarkupParser parser;
    parser.SetInput("<a x>");
    EXPECT_EQ(qkvMarkupTokenTagStart, parser.GetToken());
    EXPECT_EQ(qkvMarkupTokenError, parser.GetToken());
    EXPECT_EQ(qkvMarkupTokenError, parser.GetToken());
    EXPECT_STREQ(L"'>' is an unexpected token. The expected token is '='", parser.GetValue());
}

TEST(MarkupParser, NamesAreCutAndEntitiesReadAtMost31Characters)
{
    std::string strLong(200, 'n');
    CQKVMarkupParser parser;
    std::string strText = "<" + strLong + " " + strLong + "='v'/>";
    parser.SetInput(strText.c_str());
    EXPECT_EQ(qkvMarkupTokenTagStart, parser.GetToken());
    EXPECT_EQ(std::wstring(127, 'n'), parser.GetTagName());
    EXPECT_EQ(qkvMarkupTokenAttribute, parser.GetToken());
    EXPECT_EQ(std::wstring(127, 'n'), parser.GetAttributeName());
    EXPECT_STREQ(L"v", parser.GetValue());
    EXPECT_EQ(qkvMarkupTokenTagEnd, parser.GetToken());

    // 31 characters without ";" stay as read, and reading stops there: the next reference is its own.
    std::string str31(31, 'b');
    EXPECT_EQ(L"<a W(&" + std::wstring(31, 'b') + L") W(&) /a EOF", Tokens("<a>&" + str31 + "&amp;</a>"));
    EXPECT_EQ(L"<a W(&" + std::wstring(40, 'b') + L") /a EOF", Tokens("<a>&" + std::string(40, 'b') + "</a>"));

    // Long content grows the value without limit.
    std::string strWord(5000, 'w');
    EXPECT_EQ(L"<a W(" + std::wstring(5000, 'w') + L") /a EOF", Tokens("<a>" + strWord + "</a>"));
}

TEST(MarkupParser, LongCommentsCDataAndInstructionsFindTheirEndAcrossPieces)
{
    const struct
    {
        const char* pszOpen;
        const char* pszClose;
        const wchar_t* pszStart;
        int nEndToken;
    } kinds[] = {
        {"<!--", "-->", L"<!--", qkvMarkupTokenCommentEnd},
        {"<![CDATA[", "]]>", L"<![CDATA[", qkvMarkupTokenCDataEnd},
        {"<?", "?>", L"<?", qkvMarkupTokenPIEnd},
    };
    for (const auto& kind : kinds)
    {
        for (size_t nLength : {1020u, 1021u, 1022u, 1023u, 1024u, 2045u, 2046u, 3000u})
        {
            std::string strBody(nLength, 'x');
            CQKVMarkupParser parser;
            std::string strText = std::string(kind.pszOpen) + strBody + kind.pszClose + "<b/>";
            parser.SetInput(strText.c_str());
            std::wstring strStart = Tokens(parser, 1);
            EXPECT_EQ(kind.pszStart, strStart);
            std::wstring strData;
            int nToken;
            int nPieces = 0;
            while ((nToken = parser.GetToken()) == qkvMarkupTokenData)
            {
                EXPECT_LE(wcslen(parser.GetValue()), 1023u);
                strData += parser.GetValue();
                nPieces++;
            }
            EXPECT_EQ(std::wstring(nLength, 'x'), strData) << kind.pszOpen << nLength;
            EXPECT_EQ((int)(nLength / 1023) + 1, nPieces) << kind.pszOpen << nLength;
            EXPECT_EQ(kind.nEndToken, nToken) << kind.pszOpen << nLength;
            EXPECT_EQ(L"<b /b EOF", Tokens(parser)) << kind.pszOpen << nLength;
        }
    }
}

TEST(MarkupParser, LinesAndPositions)
{
    // Carriage return with line feed is one line break, like either alone.
    for (const char* pszBreak : {"\n", "\r\n", "\r"})
    {
        std::string strText = std::string("<a>") + pszBreak + "<b x='1'" + pszBreak + "y='2'/>" + pszBreak + pszBreak +
                              "word</a>";
        CQKVMarkupParser parser;
        parser.SetInput(strText.c_str());
        std::vector<std::pair<int, int>> positions;
        int nToken;
        while ((nToken = parser.GetToken()) > qkvMarkupTokenEof)
            positions.push_back({parser.GetLine(), parser.GetPosition()});
        // After each token, counting what was read to find its end.
        std::vector<std::pair<int, int>> expected = {
            {0, 3},   // <a (its ">" read and given back)
            {1, 1},   // the line break, as space (the "<" after it read and given back)
            {1, 4},   // <b
            {1, 8},   // x='1'
            {2, 5},   // y='2'
            {2, 7},   // />
            {4, 1},   // two line breaks
            {4, 5},   // word
            {4, 8},   // </a>
        };
        EXPECT_EQ(expected, positions) << (pszBreak[0] == '\r' ? (pszBreak[1] ? "CRLF" : "CR") : "LF");
    }
}

TEST(MarkupParser, SkipToFirstTag)
{
    const struct
    {
        const char* pszText;
        BOOL bTag;
    } cases[] = {
        {"  \r\n\t<a/>", TRUE}, {"<a/>", TRUE}, {"x<a/>", FALSE}, {"", FALSE}, {"   ", FALSE},
        {"\xEF\xBB\xBF<a/>", FALSE},   // a UTF-8 signature is no white space
    };
    for (const auto& c : cases)
    {
        CQKVMarkupParser parser;
        parser.SetInput(c.pszText);
        EXPECT_EQ(c.bTag, parser.SkipToFirstTag()) << c.pszText;
        if (c.bTag)
        {
            EXPECT_EQ(qkvMarkupTokenTagStart, parser.GetToken());
        }
    }
}

TEST(MarkupParser, DamagedUtf8EndsTheInputWhereItStands)
{
    const struct
    {
        const char* pszContent;
        const wchar_t* pszTokens;   // after the start tag
    } cases[] = {
        {"caf\xC3\xA9", L"W(caf\u00E9) /a EOF"},
        {"\xE2\x82\xAC", L"W(\u20AC) /a EOF"},
        {"x\xF0\x9F\x98\x80y", L"W(x\xD83D\xDE00y) /a EOF"},   // a four-byte character as a surrogate pair
        {"\xF4\x8F\xBF\xBF", L"W(\xDBFF\xDFFF) /a EOF"},         // U+10FFFF
        {"\xC0\xBC", L"EOF"},                                     // an overlong "<" is no "<"
        {"\xE0\x80\xBC", L"EOF"},                                 // overlong three-byte form
        {"\xED\xA0\x80", L"EOF"},                                 // an encoded surrogate
        {"\xF4\x90\x80\x80", L"EOF"},                             // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", L"EOF"},
        {"a\x80z", L"W(a) EOF"},                                  // a follow byte out of place
        {"a \x80z", L"W(a) S( ) EOF"},
        {"\xC3(", L"EOF"},                                        // a lead byte without its follow byte
        {"\xE2\x82(", L"EOF"},
        {"x\xF0\x9F\x98(", L"W(x) EOF"},
    };
    for (const auto& c : cases)
    {
        std::string strText = std::string("<a>") + c.pszContent + "</a>";
        EXPECT_EQ(std::wstring(L"<a ") + c.pszTokens, Tokens(strText, CP_UTF8)) << c.pszContent;
    }
    // A sequence cut off by the end of the input ends it there too; so does damage inside a tag.
    for (const char* pszTail : {"\xC3", "\xE2\x82", "\xF0\x9F\x98"})
    {
        std::string strText = std::string("<a>x") + pszTail;
        EXPECT_EQ(L"<a W(x) EOF", Tokens(strText, CP_UTF8)) << strlen(pszTail);
    }
    EXPECT_EQ(L"<a ERR(Unexpected token. The expected token is '\"' or ''')", Tokens("<a n='x\x80y'/>", CP_UTF8));
    EXPECT_EQ(L"ERR(Unexpected end of file has occurred.)", Tokens("<a\x80" "b/>", CP_UTF8));
    // Names and attribute values decode the same way; the code page may change between tokens.
    EXPECT_EQ(L"<caf\u00E9 @n=\u00E9 /caf\u00E9 EOF", Tokens("<caf\xC3\xA9 n='\xC3\xA9'/>", CP_UTF8));
    CQKVMarkupParser parser;
    parser.SetInput("<a>\xC3\xA9 \xC3\xA9</a>");
    EXPECT_EQ(qkvMarkupTokenTagStart, parser.GetToken());
    EXPECT_EQ(qkvMarkupTokenWord, parser.GetToken());
    EXPECT_STREQ(L"\u00C3\u00A9", parser.GetValue());   // ANSI (1252) until switched
    parser.SetCodePage(CP_UTF8);
    EXPECT_EQ(L"S( ) W(\u00E9) /a EOF", Tokens(parser));
}

TEST(MarkupParser, AnsiBytesDecodeInTheAnsiCodePage)
{
    ASSERT_EQ(1252u, ::GetACP());   // the prefix's en-US code page
    EXPECT_EQ(L"<a W(\u00E9t\u00E9\u20AC) /a EOF", Tokens("<a>\xE9t\xE9\x80</a>"));
    EXPECT_EQ(L"<a W(\u00FF) EOF", Tokens("<a>\xFF"));   // a high byte at the very end
    // A byte that converts to no character (here in a code page the system lacks) ends the input too.
    EXPECT_EQ(L"<a W(x) EOF", Tokens("<a>x\xE9y</a>", 12345));
}

TEST(MarkupParser, ResolveEntityMayBeExtended)
{
    class CNamedParser : public CQKVMarkupParser
    {
    public:
        WCHAR ResolveEntity(LPCWSTR lpszName, int nLength) override
        {
            if (nLength == 4 && wcsncmp(lpszName, L"nbsp", 4) == 0)
                return 0xA0;
            return CQKVMarkupParser::ResolveEntity(lpszName, nLength);
        }
    };
    CNamedParser parser;
    parser.SetInput("<a>&nbsp;&#66;&copy;</a>");
    EXPECT_EQ(L"<a W(\u00A0) W(B) W(&copy;) /a EOF", Tokens(parser));
}
