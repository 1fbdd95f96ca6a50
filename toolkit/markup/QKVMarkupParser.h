// CQKVMarkupParser: the pull tokenizer under the markup builder.
//
// It reads a range of bytes in the ANSI code page (or UTF-8 once the builder switched to 65001),
// decodes it into 16-bit characters and hands out one token per call: tags, attributes, runs of words
// and of white space in content, and the pieces of comments, CDATA sections and processing
// instructions. It checks only the surface syntax; the first syntax error comes back as an error
// token whose value is the message. It never reads outside its input: a damaged UTF-8 sequence, or a
// byte the ANSI code page does not convert, ends the input where it stands.
#pragma once

#include <framework/Core.h>

#include <cstring>

enum QKVMarkupToken
{
    qkvMarkupTokenError = -1,
    qkvMarkupTokenEof = 0,
    qkvMarkupTokenTagStart = 1,
    qkvMarkupTokenTagEnd = 2,
    qkvMarkupTokenAttribute = 3,
    qkvMarkupTokenWord = 4,
    qkvMarkupTokenSpace = 5,
    qkvMarkupTokenData = 6,
    qkvMarkupTokenCommentStart = 7,
    qkvMarkupTokenCommentEnd = 8,
    qkvMarkupTokenCDataStart = 9,
    qkvMarkupTokenCDataEnd = 10,
    qkvMarkupTokenPIStart = 11,
    qkvMarkupTokenPIEnd = 12,
};

class CQKVMarkupParser
{
public:
    CQKVMarkupParser();
    virtual ~CQKVMarkupParser();

    // The bytes to read: [pbFirst, pbEnd). The parser does not copy them.
    void SetInput(const BYTE* pbFirst, const BYTE* pbEnd);
    void SetInput(LPCSTR lpszText) { SetInput((const BYTE*)lpszText, (const BYTE*)lpszText + strlen(lpszText)); }

    int GetToken();

    LPCWSTR GetValue() const { return m_pValue; }
    int GetValueLength() const { return m_nValueLength; }
    LPCWSTR GetTagName() const { return m_szTagName; }
    LPCWSTR GetAttributeName() const { return m_szAttributeName; }

    // Reads past white space: TRUE when a "<" follows (it stays to be read), FALSE otherwise.
    BOOL SkipToFirstTag();

    int GetLine() const { return m_nLine; }
    int GetPosition() const { return m_nPosition; }
    UINT GetCodePage() const { return m_nCodePage; }
    // 0 (the ANSI code page) or 65001 (UTF-8); applies to the bytes not yet read.
    void SetCodePage(UINT nCodePage) { m_nCodePage = nCodePage; }

    // A character reference other than the five named entities ("#65", "#x41"); 0 when unresolved.
    virtual WCHAR ResolveEntity(LPCWSTR lpszName, int nLength);

    enum { nMaxNameLength = 127, nMaxDataPiece = 1023 };

protected:
    enum State
    {
        stateBody,
        stateTag,
        stateComment,
        stateCData,
        statePI,
        stateError,
    };

    WCHAR ReadChar();
    WCHAR DecodeChar();
    WCHAR DecodeUtf8();
    WCHAR DecodeAnsi();
    // Character 0: the rest of the input is not read.
    WCHAR EndInput();
    void PushBack(WCHAR ch) { m_chPushBack = ch; }
    static BOOL IsWhiteSpace(WCHAR ch) { return ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 32; }

    void ClearValue();
    void AppendValue(WCHAR ch);
    void AppendValue(LPCWSTR lpsz, int nLength);
    int Error(LPCWSTR lpszMessage);

    int ReadBody();
    int ReadTagStart();
    int ReadTag();
    int ReadData(LPCWSTR lpszTerminator, int nEndToken);
    // After "&": the decoded character, or the text as read (appended to the value) when it resolves to
    // nothing. Answers 0 at the end of input, 1 when the text was appended, 2 when *pch holds the character.
    int ReadEntity(WCHAR* pch);

    State m_nState;
    BOOL m_bTail;
    LPWSTR m_pValue;
    int m_nValueLength;
    int m_nValueSize;
    WCHAR m_szTagName[nMaxNameLength + 1];
    int m_nTagNameLength;
    WCHAR m_szAttributeName[nMaxNameLength + 1];
    int m_nAttributeNameLength;
    WCHAR m_chPushBack;
    WCHAR m_chPendingLow;       // the second half of a character beyond U+FFFF
    BOOL m_bAfterCR;            // a line feed right after a carriage return ends no further line
    int m_nLine;
    int m_nPosition;
    UINT m_nCodePage;
    const BYTE* m_pbInput;
    const BYTE* m_pbEnd;
    // The start of a comment, CDATA or processing-instruction terminator seen at the end of a piece.
    WCHAR m_szHeldTerminator[4];
    int m_nHeldTerminator;
};
