// CString / CStringA behaviour: clamping, searching, editing, formatting, buffers, conversions and
// resource strings.
#include <framework/String.h>
#include <framework/Exceptions.h>
#include <framework/ModuleState.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

// Converts in two calls, the first only measuring. With a length of -1 the count n includes the
// terminator, so L"ab" gives n = 3 and a string of two characters. A failed call gives n = 0 and
// an empty string, so a comparison through EXPECT_WSTREQ cannot tell failed input from empty text.
std::string Utf8(LPCWSTR p)
{
    int n = ::WideCharToMultiByte(CP_UTF8, 0, p, -1, NULL, 0, NULL, NULL);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    // With n == 1 there is only a terminator and nothing to copy. Otherwise the call writes n
    // bytes, and the last one, a zero, lands on the string's own closing zero.
    if (n > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, p, -1, &s[0], n, NULL, NULL);
    return s;
}

// Prints wide strings readably in failure messages.
#define EXPECT_WSTREQ(expected, actual) EXPECT_EQ(Utf8(expected), Utf8(actual))

// Runs f and reports whether it threw CInvalidArgException. An exception of another type is not
// caught here, so it reaches the test runner and fails the test instead of counting as "did not
// throw".
template <typename F>
bool ThrowsInvalidArg(F f)
{
    try
    {
        f();
    }
    catch (CInvalidArgException* e)
    {
        // The exception arrives as a pointer, so the handler has to dispose of it; leaving this
        // out would leak one object per expected throw.
        e->Delete();
        return true;
    }
    return false;
}

} // namespace

TEST(CStringTest, MidLeftRightClamp)
{
    const CString s(L"abcdef");
    // A negative start moves to 0 without shortening the count: {-3, 2} gives "ab", not an empty
    // string. {5, INT_MAX} is there because first + count would overflow an int, so the count has
    // to be cut against what remains after the start.
    struct Case { int first, count; LPCWSTR mid; } mids[] = {
        {0, 3, L"abc"}, {2, 2, L"cd"}, {4, 10, L"ef"}, {-3, 2, L"ab"}, {3, -1, L""},
        {6, 1, L""}, {9, 2, L""}, {0, 6, L"abcdef"}, {0, INT_MAX, L"abcdef"}, {5, INT_MAX, L"f"},
    };
    for (const auto& c : mids)
        EXPECT_WSTREQ(c.mid, s.Mid(c.first, c.count)) << c.first << "," << c.count;

    // A negative n means "from the start" for Mid but "no characters" for Left and Right, so -1
    // gives "abcdef", "" and "".
    struct One { int n; LPCWSTR mid, left, right; } ones[] = {
        {-1, L"abcdef", L"", L""}, {0, L"abcdef", L"", L""}, {2, L"cdef", L"ab", L"ef"},
        {6, L"", L"abcdef", L"abcdef"}, {20, L"", L"abcdef", L"abcdef"},
    };
    for (const auto& c : ones)
    {
        EXPECT_WSTREQ(c.mid, s.Mid(c.n)) << c.n;
        EXPECT_WSTREQ(c.left, s.Left(c.n)) << c.n;
        EXPECT_WSTREQ(c.right, s.Right(c.n)) << c.n;
    }
    EXPECT_TRUE(CString().Mid(0, 5).IsEmpty());
    // The argument is a set of characters, so its order does not matter: "cba" accepts a, b and c
    // and the span ends at d. SpanExcluding with "fed" stops at the same place from the other
    // side.
    EXPECT_WSTREQ(L"abc", s.SpanIncluding(L"cba"));
    EXPECT_WSTREQ(L"", s.SpanIncluding(L"xyz"));
    EXPECT_WSTREQ(L"abc", s.SpanExcluding(L"fed"));
    EXPECT_WSTREQ(L"abcdef", s.SpanExcluding(L"xyz"));
}

TEST(CStringTest, FindReverseFindFindOneOf)
{
    const CString s(L"a.b.c/d");
    // The text has 7 characters. An empty pattern is found where the search starts, and start 7,
    // the end of the text, is still valid, while 8 is past it and gives -1. "c/d" begins at 4, so
    // a search from 5 misses it. A negative start finds nothing instead of being moved to 0.
    struct Case { LPCWSTR sub; int start, expected; } subs[] = {
        {L".", 0, 1}, {L".", 2, 3}, {L".", 4, -1}, {L"c/d", 0, 4}, {L"c/d", 5, -1}, {L"x", 0, -1},
        {L".", -1, -1}, {L"", 7, 7}, {L"d", 8, -1}, {L"a.b.c/d!", 0, -1},
    };
    for (const auto& c : subs)
        EXPECT_EQ(c.expected, s.Find(c.sub, c.start)) << Utf8(c.sub) << " from " << c.start;

    // The start position itself is searched: '.' from 1 is found at 1, from 2 only at 3.
    struct ChCase { wchar_t ch; int start, expected; } chars[] = {
        {L'.', 0, 1}, {L'.', 1, 1}, {L'.', 2, 3}, {L'd', 6, 6}, {L'd', 7, -1}, {L'a', 1, -1},
        {L'a', 100, -1}, {L'a', -2, -1},
    };
    for (const auto& c : chars)
        EXPECT_EQ(c.expected, s.Find(c.ch, c.start)) << (char)c.ch << " from " << c.start;

    EXPECT_EQ(3, s.ReverseFind(L'.'));
    EXPECT_EQ(-1, s.ReverseFind(L'z'));
    EXPECT_EQ(-1, CString().ReverseFind(L'a'));
    // The result is the lowest position in the text, not the first hit in the order of the set:
    // '/' is listed first but stands at 5, while '.' stands at 1.
    EXPECT_EQ(1, s.FindOneOf(L"/."));
    EXPECT_EQ(5, s.FindOneOf(L"/"));
    EXPECT_EQ(-1, s.FindOneOf(L"xyz"));
    EXPECT_EQ(-1, s.FindOneOf(L""));
}

TEST(CStringTest, ReplaceRemoveInsertDelete)
{
    // Replacements that are shorter, equally long and longer than the pattern are all covered,
    // since the text then shrinks, stays or has to grow. The count is the number of matches
    // replaced, not of characters: "aaaa" with "aa" gives 2.
    struct Case { LPCWSTR text, from, to; int count; LPCWSTR result; } cases[] = {
        {L"a-b-c", L"-", L"+", 2, L"a+b+c"},
        {L"aaaa", L"aa", L"b", 2, L"bb"},
        {L"aaa", L"aa", L"x", 1, L"xa"},            // matches do not overlap
        {L"abc", L"", L"x", 0, L"abc"},             // empty pattern changes nothing
        {L"abc", L"b", L"", 1, L"ac"},
        {L"a", L"a", L"aa", 1, L"aa"},              // the new text is not searched again
        {L"", L"a", L"b", 0, L""},
        {L"xyz", L"xyz", L"longer text", 1, L"longer text"},
        {L"abc", L"abcd", L"x", 0, L"abc"},
    };
    for (const auto& c : cases)
    {
        CString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.from, c.to)) << Utf8(c.text);
        EXPECT_WSTREQ(c.result, s);
    }

    CString s(L"banana");
    // These calls build on each other: three a's become o's, the failed Replace changes nothing,
    // and Remove then takes the three o's out of "bonono", leaving "bnn".
    EXPECT_EQ(3, s.Replace(L'a', L'o'));
    EXPECT_WSTREQ(L"bonono", s);
    EXPECT_EQ(0, s.Replace(L'x', L'y'));
    EXPECT_EQ(3, s.Remove(L'o'));
    EXPECT_WSTREQ(L"bnn", s);
    EXPECT_EQ(0, s.Remove(L'z'));

    // The index is clamped to the range 0 to length, so 99 appends and -5 puts the text in front.
    // Insert returns the new length, which the loop checks against the expected text.
    struct Ins { int index; LPCWSTR what; LPCWSTR result; } inserts[] = {
        {0, L"<", L"<abc"}, {3, L">", L"abc>"}, {99, L">", L"abc>"}, {-5, L"<", L"<abc"}, {1, L"--", L"a--bc"},
        {1, L"", L"abc"},
    };
    for (const auto& c : inserts)
    {
        CString t(L"abc");
        EXPECT_EQ((int)wcslen(c.result), t.Insert(c.index, c.what));
        EXPECT_WSTREQ(c.result, t);
    }
    CString t(L"abc");
    EXPECT_EQ(4, t.Insert(2, L'X'));
    EXPECT_WSTREQ(L"abXc", t);

    // A negative index becomes 0 and the count stays whole: {-1, 2} removes "ab", not just "a". A
    // count past the end is cut, as {4, 10} removes "ef". An index at or past the end, or a count
    // of zero or less, changes nothing; the length is returned either way.
    struct Del { int index, count; LPCWSTR result; } deletes[] = {
        {0, 1, L"bcdef"}, {1, 2, L"adef"}, {4, 10, L"abcd"}, {6, 1, L"abcdef"}, {10, 1, L"abcdef"},
        {-1, 2, L"cdef"}, {2, 0, L"abcdef"}, {2, -3, L"abcdef"}, {0, 6, L""},
    };
    for (const auto& c : deletes)
    {
        CString d(L"abcdef");
        EXPECT_EQ((int)wcslen(c.result), d.Delete(c.index, c.count)) << c.index << "," << c.count;
        EXPECT_WSTREQ(c.result, d);
    }
}

TEST(CStringTest, TrimWhitespaceCharAndSet)
{
    // A NULL set selects the overloads without an argument, which trim whitespace. An empty set is
    // a different case: it names no characters, so nothing is trimmed. Inner characters of the set
    // stay, as the x in "axb".
    struct Case { LPCWSTR text; LPCWSTR set; LPCWSTR both, left, right; } cases[] = {
        {L" \t\r\n ab c \n", NULL, L"ab c", L"ab c \n", L" \t\r\n ab c"},
        {L"   ", NULL, L"", L"", L""},
        {L"", NULL, L"", L"", L""},
        {L"xxaxbxx", L"x", L"axb", L"axbxx", L"xxaxb"},
        {L"-+-a+b-+", L"+-", L"a+b", L"a+b-+", L"-+-a+b"},
        {L"abc", L"", L"abc", L"abc", L"abc"},
        {L"++++", L"+", L"", L"", L""},
    };
    for (const auto& c : cases)
    {
        CString both(c.text), left(c.text), right(c.text);
        if (c.set)
        {
            both.Trim(c.set), left.TrimLeft(c.set), right.TrimRight(c.set);
        }
        else
        {
            both.Trim(), left.TrimLeft(), right.TrimRight();
        }
        EXPECT_WSTREQ(c.both, both) << Utf8(c.text);
        EXPECT_WSTREQ(c.left, left) << Utf8(c.text);
        EXPECT_WSTREQ(c.right, right) << Utf8(c.text);
    }
    CString s(L"..a..");
    // TrimLeft changes the string itself besides returning it, so the next line starts from "a.."
    // and ends with "a".
    EXPECT_WSTREQ(L"a..", s.TrimLeft(L'.'));
    EXPECT_WSTREQ(L"a", s.TrimRight(L'.'));
    CString u(L"//x//");
    EXPECT_WSTREQ(L"x", u.Trim(L'/'));
}

TEST(CStringFormat, ConversionsWidthsAndPrecision)
{
    // Each lambda is called on the spot, so all the formatting is done before the loop compares
    // anything. In these wide formats %s and %ls take wide text, %S and %hs narrow text. In
    // "%-5.2s" the precision first cuts "abc" to "ab", then the width pads it to five. Each *
    // takes its width from the arguments, so 4, 7 prints "   7".
    struct Case { LPCWSTR expected; CString actual; } cases[] = {
        {L"[wide]", [] { CString s; s.Format(L"[%s]", L"wide"); return s; }()},
        {L"[  abc|ab   |abc]", [] { CString s; s.Format(L"[%5s|%-5.2s|%.3s]", L"abc", L"abc", L"abcdef"); return s; }()},
        {L"narrow+wide", [] { CString s; s.Format(L"%S+%ls", "narrow", L"wide"); return s; }()},
        {L"hs", [] { CString s; s.Format(L"%hs", "hs"); return s; }()},
        {L"-42|42|  -42|-0042|42  |+42", [] { CString s; s.Format(L"%d|%i|%5d|%05d|%-4d|%+d", -42, 42, -42, -42, 42, 42); return s; }()},
        {L"4294967295|ff|FF|0x1f|377", [] { CString s; s.Format(L"%u|%x|%X|%#x|%o", 0xFFFFFFFFu, 255, 255, 31, 255); return s; }()},
        {L"-2147483648|4294967295", [] { CString s; s.Format(L"%ld|%lu", (long)INT_MIN, 0xFFFFFFFFul); return s; }()},
        {L"-9000000000|9000000000|12345678901", [] { CString s; s.Format(L"%I64d|%lld|%I64u", -9000000000LL, 9000000000LL, 12345678901ULL); return s; }()},
        {L"3.14|3.141593|  2.50|100000|0.5|-0.25", [] { CString s; s.Format(L"%.2f|%f|%6.2f|%g|%g|%.2f", 3.14159, 3.1415926, 2.5, 1e5, 0.5, -0.25); return s; }()},
        {L"c=x C=y", [] { CString s; s.Format(L"c=%c C=%C", L'x', 'y'); return s; }()},
        {L"100%", [] { CString s; s.Format(L"%d%%", 100); return s; }()},
        {L"[   7|x  ]", [] { CString s; s.Format(L"[%*d|%-*s]", 4, 7, 3, L"x"); return s; }()},
        {L"", [] { CString s(L"old"); s.Format(L""); return s; }()},
    };
    for (const auto& c : cases)
        EXPECT_WSTREQ(c.expected, c.actual);

    // Non-ASCII text passes through %s untouched.
    CString s;
    s.Format(L"<%s>", L"\u65e5\u672c \u0416 \U0001F600");
    EXPECT_WSTREQ(L"<\u65e5\u672c \u0416 \U0001F600>", s);

    // %e and %p: the exponent width and pointer digits belong to the run-time; check the value.
    s.Format(L"%.3e", 12345.678);
    // Run-times may write the exponent as e+04 or e+004; the prefix up to "e+0" fits both.
    // 12345.678 rounds to 1.235 at three decimals.
    EXPECT_EQ(0, s.Find(L"1.235e+0"));
    s.Format(L"%p", (void*)0xABCD);
    // Searching instead of comparing leaves room for a different number of leading zeros.
    EXPECT_NE(-1, s.Find(L"ABCD"));

    // A CString argument goes through its pointer.
    CString arg(L"arg");
    s.Format(L"%s!", (LPCTSTR)arg);
    EXPECT_WSTREQ(L"arg!", s);
    // Formatting into itself from its own text keeps the old text readable.
    s.Format(L"%s+%s", (LPCTSTR)s, (LPCTSTR)s);
    // Both arguments point into the buffer of s, so the old text has to stay alive until the
    // output is complete. Releasing or overwriting it first would lose "arg!" before it is read.
    EXPECT_WSTREQ(L"arg!+arg!", s);
}

TEST(CStringFormat, AppendFormatAndLongOutput)
{
    CString s(L"x=");
    s.AppendFormat(L"%d", 5);
    s.AppendFormat(L", y=%s", L"z");
    EXPECT_WSTREQ(L"x=5, y=z", s);

    // Output far beyond any small fixed buffer.
    CString big;
    big.Format(L"%3000d|%s", 1, L"end");
    // 3000 characters for the padded number, one for the bar and three for "end". The digit stands
    // last in its field, which is why the five rightmost characters are "1|end".
    EXPECT_EQ(3004, big.GetLength());
    EXPECT_WSTREQ(L"1|end", big.Right(5));
    EXPECT_EQ(L' ', big[0]);

    CString many;
    for (int i = 0; i < 1000; ++i)
        many.AppendFormat(L"%d,", i % 10);
    // Each pass appends a digit and a comma, 1000 times two characters. The last two passes, 998
    // and 999, append "8," and "9,", so lost text at a buffer growth would show in the length or
    // the tail.
    EXPECT_EQ(2000, many.GetLength());
    EXPECT_WSTREQ(L"8,9,", many.Right(4));
}

TEST(CStringFormat, FormatMessageInserts)
{
    CString s;
    // The numbers in the format pick the inserts, not their order of appearance, so %2 prints the
    // second argument first.
    s.FormatMessage(L"%2 before %1", L"one", L"two");
    EXPECT_WSTREQ(L"two before one", s);
    // The part between exclamation marks is a printf-style format for that insert; without one the
    // insert is taken as a string. 255 with 04x gives "00ff".
    s.FormatMessage(L"%1!d! items, %2!s!, %3!04x!", 12, L"ok", 255);
    EXPECT_WSTREQ(L"12 items, ok, 00ff", s);
    s.FormatMessage(L"");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, TokenizeSequence)
{
    // Separators at the start and end and runs of them produce no empty tokens: ",,a,,b,," yields
    // just a and b. Compare AfxExtractSubString below, which does count empty fields.
    struct Case { LPCWSTR text, seps; std::vector<std::wstring> tokens; } cases[] = {
        {L"a,b;c", L",;", {L"a", L"b", L"c"}},
        {L",,a,,b,,", L",", {L"a", L"b"}},
        {L";;;", L";", {}},
        {L"", L",", {}},
        {L"single", L",", {L"single"}},
        {L" lead and trail ", L" ", {L"lead", L"and", L"trail"}},
    };
    for (const auto& c : cases)
    {
        CString s(c.text);
        std::vector<std::wstring> got;
        int pos = 0;
        // The bound keeps a Tokenize that fails to reach -1 from hanging the test; the check of
        // pos after the loop then reports it.
        for (int guard = 0; guard < 20; ++guard)
        {
            CString tok = s.Tokenize(c.seps, pos);
            // The end shows in pos, not in the token. The call that returns the last token leaves
            // pos at a valid value, and it takes one more call to get -1 with an empty string.
            if (pos == -1)
            {
                EXPECT_TRUE(tok.IsEmpty());
                break;
            }
            got.push_back(tok.GetString());
        }
        EXPECT_EQ(c.tokens, got) << Utf8(c.text);
        EXPECT_EQ(-1, pos);
    }
    // Positions after each token point just past its separator.
    CString s(L"ab,cd");
    int pos = 0;
    EXPECT_WSTREQ(L"ab", s.Tokenize(L",", pos));
    EXPECT_EQ(3, pos);
    EXPECT_WSTREQ(L"cd", s.Tokenize(L",", pos));
    // The last token ends at 5 with no separator behind it, yet pos moves on by one as if there
    // were one, to 6, which is past the length of 5.
    EXPECT_EQ(6, pos);
    // A finished position must not be passed in again: -1 is an invalid argument, not another "no
    // more tokens".
    pos = -1;
    EXPECT_TRUE(ThrowsInvalidArg([&] { s.Tokenize(L",", pos); }));
}

TEST(CStringTest, BufferAccess)
{
    CString s(L"abc");
    LPWSTR p = s.GetBuffer(10);
    ASSERT_NE(nullptr, p);
    EXPECT_WSTREQ(L"abc", p);                   // the text is kept
    wcscpy(p, L"0123456789");                   // 10 characters + terminator fit
    s.ReleaseBuffer();
    EXPECT_EQ(10, s.GetLength());
    EXPECT_WSTREQ(L"0123456789", s);

    p = s.GetBuffer(0);                         // never smaller than the text
    p[2] = 0;
    s.ReleaseBuffer();                          // -1: up to the first zero
    EXPECT_EQ(2, s.GetLength());
    EXPECT_WSTREQ(L"01", s);

    p = s.GetBuffer(5);
    wmemcpy(p, L"wxyz!", 5);
    // Five characters are written without a terminator, and the given length keeps four. The '!'
    // at index 4 has to be replaced by a zero, which the read of GetString()[4] confirms.
    s.ReleaseBuffer(4);                         // explicit length cuts and terminates
    EXPECT_WSTREQ(L"wxyz", s);
    EXPECT_EQ(0, s.GetString()[4]);

    CString e;
    p = e.GetBuffer(0);                         // an empty string still gets a writable buffer
    p[0] = 0;
    e.ReleaseBuffer();
    EXPECT_TRUE(e.IsEmpty());

    CString g;
    p = g.GetBufferSetLength(3);
    // The length is 3 as soon as the buffer is handed out, before any text is in it. The copy
    // below writes no terminator, so ReleaseBuffer has to end at three characters without the
    // caller's help.
    EXPECT_EQ(3, g.GetLength());
    wmemcpy(p, L"xyz", 3);
    g.ReleaseBuffer();
    EXPECT_WSTREQ(L"xyz", g);

    // A buffer the caller filled without a terminator: the length stops at the capacity.
    CString f;
    p = f.GetBuffer(4);
    // The capacity may be larger than the 4 asked for, so the test takes the real one. The loop
    // runs to nAlloc inclusive and also overwrites the terminator's place, leaving no zero in the
    // buffer for ReleaseBuffer to find.
    int nAlloc = f.GetAllocLength();
    for (int i = 0; i <= nAlloc; ++i)
        p[i] = L'q';
    f.ReleaseBuffer();
    EXPECT_EQ(nAlloc, f.GetLength());
    EXPECT_EQ(0, f.GetString()[nAlloc]);

    CString pre(L"keep");
    pre.Preallocate(100);
    EXPECT_GE(pre.GetAllocLength(), 100);
    EXPECT_WSTREQ(L"keep", pre);
    // Gives back the room Preallocate reserved beyond the text. Capacity is compared with 100
    // rather than an exact number, as it may be rounded.
    pre.FreeExtra();
    EXPECT_LT(pre.GetAllocLength(), 100);
    EXPECT_WSTREQ(L"keep", pre);
    EXPECT_WSTREQ(L"keep", pre.LockBuffer());
    pre.UnlockBuffer();

    pre.Truncate(2);
    EXPECT_WSTREQ(L"ke", pre);
    // Truncate can only shorten: the string now has 2 characters, so 3 is out of range and throws.
    EXPECT_TRUE(ThrowsInvalidArg([&] { pre.Truncate(3); }));
}

TEST(CStringTest, ValueSemanticsAndAliasing)
{
    CString a(L"one");
    CString b = a;
    // Whether or not the copy shares its buffer with a, both ways of writing, SetAt and the raw
    // pointer, must leave a as it was.
    b.SetAt(0, L'O');
    b.GetBuffer()[1] = L'N';
    b.ReleaseBuffer();
    EXPECT_WSTREQ(L"one", a);
    EXPECT_WSTREQ(L"ONe", b);

    CString c(L"xy");
    c += c;                                     // appending itself while the buffer grows
    c += c;
    EXPECT_WSTREQ(L"xyxyxyxy", c);
    // From here the source pointer lies inside the string being changed, so its text must be read
    // before the buffer is moved or overwritten. "xyxyxyxy" from index 5 is "yxy"; inserting that
    // at 1 gives "yyxyxy"; the two characters from index 4, "xy", appended give "yyxyxyxy".
    c = c.GetString() + 5;                      // assigning a tail of itself
    EXPECT_WSTREQ(L"yxy", c);
    c.Insert(1, c.GetString());
    EXPECT_WSTREQ(L"yyxyxy", c);
    c.Append(c.GetString() + 4, 2);
    EXPECT_WSTREQ(L"yyxyxyxy", c);

    // The cast selects the move constructor. The source is left empty but usable, and the
    // assignment of "reuse" proves it.
    CString moved = static_cast<CString&&>(c);
    EXPECT_WSTREQ(L"yyxyxyxy", moved);
    EXPECT_TRUE(c.IsEmpty());
    c = L"reuse";
    EXPECT_WSTREQ(L"reuse", c);

    CString r(L'-', 3);
    EXPECT_WSTREQ(L"---", r);
    EXPECT_WSTREQ(L"ab", CString(L"abcdef", 2));
    EXPECT_TRUE(CString(L'x', 0).IsEmpty());
    EXPECT_TRUE(CString((LPCWSTR)NULL).IsEmpty());

    EXPECT_EQ(L'b', CString(L"abc")[1]);
    // Reading allows 0 to length, writing just 0 to length - 1. For "abc" GetAt(3) returns the
    // closing zero, while SetAt(3) throws, since overwriting the zero would leave the text without
    // an end.
    EXPECT_EQ(0, CString(L"abc").GetAt(3));    // the terminator may be read
    EXPECT_TRUE(ThrowsInvalidArg([] { CString(L"abc").GetAt(4); }));
    EXPECT_TRUE(ThrowsInvalidArg([] { CString(L"abc").SetAt(3, L'x'); }));
    EXPECT_TRUE(ThrowsInvalidArg([] { CString(L"abc").GetAt(-1); }));

    CString m(L"MiXeD \u00c4\u00d6");
    // MakeUpper, MakeLower and MakeReverse work in place, so each runs on a temporary copy and m
    // keeps its mixed case for the next line.
    EXPECT_WSTREQ(L"MIXED \u00c4\u00d6", CString(m).MakeUpper());
    EXPECT_WSTREQ(L"mixed \u00e4\u00f6", CString(m).MakeLower());
    EXPECT_WSTREQ(L"\u00d6\u00c4 DeXiM", CString(m).MakeReverse());
}

TEST(CStringTest, ConcatenationOperators)
{
    CString s(L"ab");
    // The + operators build new strings, so s is still "ab" on every line up to the first +=.
    // Narrow operands are converted to wide text on the way.
    EXPECT_WSTREQ(L"abcd", s + L"cd");
    EXPECT_WSTREQ(L"cdab", L"cd" + s);
    EXPECT_WSTREQ(L"abab", s + s);
    EXPECT_WSTREQ(L"ab!", s + L'!');
    EXPECT_WSTREQ(L"!ab", L'!' + s);
    EXPECT_WSTREQ(L"abn", s + "n");
    EXPECT_WSTREQ(L"nab", "n" + s);
    EXPECT_WSTREQ(L"ab?", s + '?');
    // One += for each operand type: wide, narrow, character, and both string classes. Each adds
    // its own letter, so a skipped or misconverted operand is visible in the result.
    s += L"c";
    s += L'd';
    s += "e";
    s += 'f';
    s += CString(L"g");
    s += CStringA("h");
    EXPECT_WSTREQ(L"abcdefgh", s);
}

TEST(CStringTest, ComparisonOperators)
{
    const CString a(L"apple"), b(L"banana");
    EXPECT_TRUE(a == L"apple");
    EXPECT_TRUE(L"apple" == a);
    EXPECT_TRUE(a == CString(L"apple"));
    EXPECT_FALSE(a == L"apples");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(L"x" != a);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < L"b");
    // A string sorts before a longer one that starts with it; "apple" against "apples" below
    // follows the same rule.
    EXPECT_TRUE(L"a" < a);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(L"b" > a);
    EXPECT_TRUE(a > L"Apple");                  // ordinal: lower case after upper case
    EXPECT_TRUE(a <= L"apple");
    EXPECT_TRUE(L"apple" <= a);
    EXPECT_TRUE(a >= L"apple");
    EXPECT_TRUE(b >= a);
    EXPECT_FALSE(b <= a);
    EXPECT_TRUE(CString(L"x") == L'x');
    // A character equals a string only when it is the whole string, not just its first character.
    EXPECT_FALSE(CString(L"xx") == L'x');

    EXPECT_LT(a.Compare(L"apples"), 0);
    EXPECT_GT(a.Compare(L"Apple"), 0);
    EXPECT_EQ(0, a.Compare(L"apple"));
    EXPECT_EQ(0, a.CompareNoCase(L"APPLE"));
    EXPECT_LT(a.CompareNoCase(L"BANANA"), 0);
    EXPECT_EQ(0, CString(L"\u00c4rger").CompareNoCase(L"\u00e4RGER"));
    // Case folding goes to lower case, so letters sort after '_' as the run-time always did.
    EXPECT_LT(CString(L"_x").CompareNoCase(L"Ax"), 0);
    EXPECT_EQ(0, a.CollateNoCase(L"APPLE"));
    EXPECT_LT(a.Collate(L"banana"), 0);
    EXPECT_GT(CString(L"b").Collate(L"A"), 0);  // the locale order ignores case first
}

TEST(CStringTest, NarrowAndWideConversions)
{
    // Characters outside any ANSI code page survive in CString.
    const wchar_t kText[] = L"Grüße \u65e5\u672c \u0416 \U0001F600";
    CString w(kText);
    CString copy = w.Left(w.GetLength());
    EXPECT_WSTREQ(kText, copy);
    // The length counts wchar_t units, as wcslen does, not visible characters: with a 16-bit
    // wchar_t the last symbol counts as two.
    EXPECT_EQ((int)wcslen(kText), w.GetLength());

    // UTF-8 round trip through the conversion helpers.
    CW2A utf8(kText, CP_UTF8);
    // The converter object owns the converted text, so it is kept in a named variable while its
    // pointer is used here and for the way back.
    EXPECT_EQ(Utf8(kText), std::string((LPSTR)utf8));
    CA2W back((LPSTR)utf8, CP_UTF8);
    EXPECT_WSTREQ(kText, (LPWSTR)back);

    // A long text goes beyond the helpers' built-in buffers.
    CString longText(L'\u0416', 500);
    CW2A longUtf8(longText, CP_UTF8);
    // U+0416 takes two bytes in UTF-8, so 500 characters become 1000 bytes.
    EXPECT_EQ(1000u, strlen(longUtf8));
    CA2W longBack(longUtf8, CP_UTF8);
    EXPECT_WSTREQ(longText, (LPWSTR)longBack);

    // A null pointer stays null through the conversion and does not turn into an empty string.
    EXPECT_EQ(nullptr, (LPSTR)CT2A(NULL));
    EXPECT_EQ(nullptr, (LPWSTR)CA2T(NULL));

    // ASCII through the ANSI code page both ways.
    CStringA a(CString(L"plain ascii"));
    EXPECT_STREQ("plain ascii", a);
    CString w2(a);
    EXPECT_WSTREQ(L"plain ascii", w2);
    CString w3("narrow literal");
    EXPECT_WSTREQ(L"narrow literal", w3);
    EXPECT_STREQ("abc", (LPCSTR)CT2A(L"abc"));
    EXPECT_WSTREQ(L"abc", (LPCWSTR)CA2T("abc"));
    EXPECT_WSTREQ(L"same", (LPCWSTR)CT2W(L"same"));

    // A character the ANSI code page cannot hold is replaced in the narrow form only.
    CStringA lossy(CString(L"x\u65e5y"));
    // Just the two ends and a non-zero middle are checked, because the replacement and its number
    // of bytes depend on the code page. That is also why y is looked up from the end and not at
    // index 2.
    EXPECT_EQ('x', lossy[0]);
    EXPECT_NE('\0', lossy[1]);
    EXPECT_EQ('y', lossy[lossy.GetLength() - 1]);

    // Macros
    USES_CONVERSION;
    EXPECT_STREQ("m", T2A(L"m"));
    EXPECT_WSTREQ(L"m", A2T("m"));
    EXPECT_STREQ("m", T2CA(L"m"));
}

TEST(CStringTest, NarrowStringSubset)
{
    CStringA a("abc");
    a += "def";
    a += 'g';
    a += CString(L"h");
    EXPECT_STREQ("abcdefgh", a);
    EXPECT_EQ(8, a.GetLength());
    EXPECT_TRUE(a == "abcdefgh");
    EXPECT_TRUE("abc" < a);
    EXPECT_TRUE(a != CStringA("x"));

    CStringA f;
    f.Format("%s-%d-%.1f|%5s", "n", 7, 1.26, "r");
    // 1.26 rounds to 1.3 at one decimal, and %s takes narrow text here, unlike in the wide formats
    // above.
    EXPECT_STREQ("n-7-1.3|    r", f);

    char* p = f.GetBuffer(20);
    strcpy(p, "rewritten");
    f.ReleaseBuffer();
    EXPECT_EQ(9, f.GetLength());
    // The conversion happens in place, so Find and Mid below work on the upper-case text: "WR" at
    // 2, and three characters from there "WRI".
    EXPECT_STREQ("REWRITTEN", f.MakeUpper());
    EXPECT_EQ(2, f.Find("WR"));
    EXPECT_STREQ("WRI", f.Mid(2, 3));
}

TEST(CStringTest, SysStringsAndEnvironment)
{
    CString s(L"b\u00e4r");
    // The caller owns the returned BSTR and has to free it with SysFreeString; it is independent
    // of s.
    BSTR bstr = s.AllocSysString();
    ASSERT_NE(nullptr, bstr);
    EXPECT_EQ(3u, ::SysStringLen(bstr));
    EXPECT_WSTREQ(L"b\u00e4r", bstr);
    CString t(L"longer text");
    // SetSysString replaces the text behind bstr and may store a new pointer there. The comparison
    // holds bstr by reference, so it sees the updated value, and that is the one to free.
    EXPECT_EQ(t.SetSysString(&bstr), bstr);
    EXPECT_EQ(11u, ::SysStringLen(bstr));
    EXPECT_WSTREQ(L"longer text", bstr);
    ::SysFreeString(bstr);

    // An empty string yields a real BSTR of length 0, not a null pointer, and it needs freeing
    // like any other.
    BSTR empty = CString().AllocSysString();
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, ::SysStringLen(empty));
    ::SysFreeString(empty);

    ASSERT_TRUE(::SetEnvironmentVariableW(L"FRAMEWORK_STRING_TEST", L"value \u0416"));
    CString env(L"old");
    EXPECT_TRUE(env.GetEnvironmentVariable(L"FRAMEWORK_STRING_TEST"));
    EXPECT_WSTREQ(L"value \u0416", env);
    ::SetEnvironmentVariableW(L"FRAMEWORK_STRING_TEST", NULL);
    // A missing variable gives FALSE and also empties the string. LoadString differs: on failure
    // it keeps the old text.
    EXPECT_FALSE(env.GetEnvironmentVariable(L"FRAMEWORK_STRING_TEST"));
    EXPECT_TRUE(env.IsEmpty());
}

TEST(CStringTest, ExtractAndFormatStrings)
{
    // The index counts fields from 0. Empty fields count, so "x||z" has an empty field 1 and z as
    // field 2. An empty text has one empty field and succeeds at index 0, while a NULL text has
    // none and fails.
    struct Case { LPCWSTR full; int index; wchar_t sep; BOOL ok; LPCWSTR result; } cases[] = {
        {L"a\nbb\nccc", 0, L'\n', TRUE, L"a"},
        {L"a\nbb\nccc", 1, L'\n', TRUE, L"bb"},
        {L"a\nbb\nccc", 2, L'\n', TRUE, L"ccc"},
        {L"a\nbb\nccc", 3, L'\n', FALSE, L""},
        {L"x||z", 1, L'|', TRUE, L""},
        {L"x||z", 2, L'|', TRUE, L"z"},
        {L"", 0, L'|', TRUE, L""},
        {NULL, 0, L'|', FALSE, L""},
    };
    for (const auto& c : cases)
    {
        // Starts with old text so that the failing cases prove the output is cleared rather than
        // left alone.
        CString out(L"stale");
        EXPECT_EQ(c.ok, AfxExtractSubString(out, c.full, c.index, c.sep)) << c.index;
        EXPECT_WSTREQ(c.result, out);
    }

    LPCTSTR inserts[] = {L"first", L"second"};
    CString r;
    AfxFormatStrings(r, L"%2 then %1, %3 unknown, 100%", inserts, 2);
    // %3 is beyond the two inserts given and becomes a question mark. The last % has no digit
    // behind it and is copied as it is.
    EXPECT_WSTREQ(L"second then first, ? unknown, 100%", r);
}

// ---------------------------------------------------------------------------------------------
// Resource strings, read from a system DLL's string table loaded as a data file.

namespace
{

// Holds the first of the listed DLLs that loads and has numbered string blocks. After construction
// a non-null hModule means blocks is not empty, which the test relies on when it takes the highest
// block. The object owns the handle and frees it at the end, so it must not be copied.
struct StringTableModule
{
    HMODULE hModule = NULL;
    std::set<UINT> blocks;

    StringTableModule()
    {
        for (LPCWSTR name : {L"user32.dll", L"comctl32.dll", L"shell32.dll"})
        {
            // Loaded as a data file, the DLL's resources can be read without running its code.
            hModule = ::LoadLibraryExW(name, NULL, LOAD_LIBRARY_AS_DATAFILE);
            if (hModule == NULL)
                continue;
            ::EnumResourceNamesW(hModule, (LPCWSTR)RT_STRING, &Collect, (LONG_PTR)this);
            if (!blocks.empty())
                break;
            ::FreeLibrary(hModule);
            hModule = NULL;
        }
    }
    ~StringTableModule()
    {
        if (hModule)
            ::FreeLibrary(hModule);
    }
    // Called once per string-table resource, whose integer name is its block number; resources
    // named by text are skipped. param carries the object being built. Returning TRUE keeps the
    // enumeration going, and the set keeps the numbers sorted.
    static BOOL CALLBACK Collect(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
    {
        if (IS_INTRESOURCE(name))
            ((StringTableModule*)param)->blocks.insert(LOWORD((ULONG_PTR)name));
        return TRUE;
    }
    // Finds an id with a non-empty string (the system's own LoadString is the reference).
    bool FindDefined(UINT& nID, std::wstring& text) const
    {
        for (UINT block : blocks)
            for (UINT i = 0; i < 16; ++i)
            {
                LPCWSTR p = NULL;
                // Block b holds the 16 ids from (b - 1) * 16, so block 7 covers 96 to 111. With a
                // buffer size of 0, LoadStringW stores a pointer to the resource itself in p and
                // returns its length. That text need not end in a zero, hence the assign with n.
                int n = ::LoadStringW(hModule, (block - 1) * 16 + i, (LPWSTR)&p, 0);
                if (n > 0 && p)
                {
                    nID = (block - 1) * 16 + i;
                    text.assign(p, n);
                    return true;
                }
            }
        return false;
    }
};

} // namespace

TEST(CStringResource, LoadStringFromModule)
{
    StringTableModule mod;
    ASSERT_NE(nullptr, mod.hModule) << "no system DLL with a string table";
    UINT nID = 0;
    std::wstring expected;
    ASSERT_TRUE(mod.FindDefined(nID, expected));

    CString s;
    EXPECT_TRUE(s.LoadString(mod.hModule, nID));
    EXPECT_EQ(expected, std::wstring(s.GetString()));

    // A block the module does not have: FALSE, and the string is left alone.
    UINT nMissing = (*mod.blocks.rbegin()) * 16 + 3;
    CString keep(L"unchanged");
    // With N as the highest block, id N * 16 + 3 belongs to block N + 1, which the module lacks.
    // For N = 7 that is 115, in block 8.
    EXPECT_FALSE(keep.LoadString(mod.hModule, nMissing));
    EXPECT_WSTREQ(L"unchanged", keep);
    LPCWSTR pch = L"x";
    // The lookup reports a missing string as -1, apart from any length, and resets the pointer,
    // which was set to "x" to make that visible.
    EXPECT_EQ(-1, AfxGetStringResource(mod.hModule, nMissing, &pch));
    EXPECT_EQ(nullptr, pch);

    // An id inside an existing block whose entry is empty is missing too.
    UINT nEmpty = 0;
    bool bHaveEmpty = false;
    for (auto it = mod.blocks.begin(); it != mod.blocks.end() && !bHaveEmpty; ++it)
        for (UINT i = 0; i < 16 && !bHaveEmpty; ++i)
        {
            // Both loops stop as soon as bHaveEmpty is set, so nEmpty still holds the id that was
            // found. A module without an empty entry leaves the flag false and the check is
            // skipped.
            LPCWSTR p = NULL;
            nEmpty = (*it - 1) * 16 + i;
            bHaveEmpty = ::LoadStringW(mod.hModule, nEmpty, (LPWSTR)&p, 0) == 0;
        }
    if (bHaveEmpty)
    {
        EXPECT_FALSE(keep.LoadString(mod.hModule, nEmpty)) << nEmpty;
    }

    // Through the framework's resource handle: LoadString(id), the MAKEINTRESOURCE constructor
    // and AfxLoadString.
    HINSTANCE hOld = AfxGetResourceHandle();
    // The resource handle is shared state of the framework, so the old one is saved and put back
    // at the end. The checks in between are EXPECT and not ASSERT, since an early return would
    // leave the handle pointing at a module that mod is about to free.
    AfxSetResourceHandle(mod.hModule);
    CString viaHandle;
    EXPECT_TRUE(viaHandle.LoadString(nID));
    EXPECT_EQ(expected, std::wstring(viaHandle.GetString()));
    // MAKEINTRESOURCE packs the id into a pointer value; the constructor must recognise it as an
    // id and load the string rather than read from that address.
    CString viaCtor(MAKEINTRESOURCE(nID));
    EXPECT_EQ(expected, std::wstring(viaCtor.GetString()));
    wchar_t buf[4];
    int n = AfxLoadString(nID, buf, 4);
    // The buffer holds three characters and the terminator, so a longer string is cut: ten
    // characters give n = 3, two give n = 2. The return value is the number copied, without the
    // terminator.
    EXPECT_EQ(std::min<int>(3, (int)expected.size()), n);
    EXPECT_EQ(expected.substr(0, n), std::wstring(buf));
    EXPECT_FALSE(viaHandle.LoadString(nMissing));
    // Format/AppendFormat by id use the string as the format; a missing id is an invalid argument.
    if (expected.find(L'%') == std::wstring::npos)
    {
        CString f;
        // The loaded text is itself the format, and no arguments are passed. The condition above
        // rules out a percent sign, which would be read as a conversion with nothing behind it.
        f.Format(nID);
        EXPECT_EQ(expected, std::wstring(f.GetString()));
        f.AppendFormat(nID);
        EXPECT_EQ(expected + expected, std::wstring(f.GetString()));
    }
    // Unlike LoadString, which returns FALSE for a missing id, Format has no result to report it
    // with and throws.
    EXPECT_TRUE(ThrowsInvalidArg([&] { CString f; f.Format(nMissing); }));
    AfxSetResourceHandle(hOld);
}
