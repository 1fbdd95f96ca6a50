// The small value objects property values are made of: integer, double, Boolean, enumeration, colour,
// string and thickness. Each converts itself from markup text (ConvertFrom) and compares by value.
//
// Frequent values exist once and are handed out with a new reference every time (True, False, the
// enumeration values 0 to 7, the empty string, " ", the line feed and the zero thickness), so that a
// large tree does not allocate an object per default or per space between words. They are released
// when the process ends.
#pragma once

#include "markup/QKVMarkupObject.h"

class CQKVMarkupInt : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupInt)
public:
    explicit CQKVMarkupInt(int nValue = 0) : m_nValue(nValue) {}
    operator int() const { return m_nValue; }
    int GetValue() const { return m_nValue; }

    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;
    // The leading decimal integer of a string ("12px" is 12, "abc" 0), saturated at the int range.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

protected:
    int m_nValue;
};

class CQKVMarkupDouble : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupDouble)
public:
    explicit CQKVMarkupDouble(double dValue = 0.0) : m_dValue(dValue) {}
    operator double() const { return m_dValue; }
    double GetValue() const { return m_dValue; }

    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;
    // The whole string in the number grammar ("1.5", ".5"; no exponent, nothing after the number).
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

protected:
    double m_dValue;
};

class CQKVMarkupBool : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupBool)
public:
    explicit CQKVMarkupBool(BOOL bValue = FALSE) : m_bValue(bValue ? 1 : 0) {}
    operator BOOL() const { return m_bValue; }
    BOOL GetValue() const { return m_bValue; }

    virtual UINT_PTR GetHashKey() const override { return (UINT_PTR)m_bValue; }
    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;
    // "True" or "False" in any letter case, as the shared instances.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

protected:
    BOOL m_bValue;
};

// Enumeration values convert through their properties' converters, never by themselves.
class CQKVMarkupEnum : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupEnum)
public:
    explicit CQKVMarkupEnum(int nValue = 0) : m_nValue(nValue) {}
    operator int() const { return m_nValue; }
    int GetValue() const { return m_nValue; }

    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;

protected:
    int m_nValue;
};

// A 32-bit colour: the alpha in the top byte, a COLORREF (0x00BBGGRR) below it.
class CQKVMarkupColor : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupColor)
public:
    CQKVMarkupColor() : m_clrValue(0) {}
    // An opaque colour.
    explicit CQKVMarkupColor(COLORREF clr) : m_clrValue(0xFF000000 | (clr & 0xFFFFFF)) {}
    CQKVMarkupColor(BYTE bAlpha, COLORREF clr) : m_clrValue(((DWORD)bAlpha << 24) | (clr & 0xFFFFFF)) {}

    DWORD GetValue() const { return m_clrValue; }
    COLORREF GetRGB() const { return m_clrValue & 0xFFFFFF; }
    BYTE GetAlpha() const { return (BYTE)(m_clrValue >> 24); }

    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;
    // The colour grammar: "#RRGGBB", "#AARRGGBB" or a colour name.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;
    // A Color element may hold its value as text.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;

protected:
    DWORD m_clrValue;
};

class CQKVMarkupString : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupString)
public:
    // An empty string of its own (not the shared one).
    CQKVMarkupString();
    // A copy of nLength characters (-1: up to the terminating NUL).
    CQKVMarkupString(LPCWSTR lpszValue, int nLength = -1);

    // The shared empty string for NULL or empty text, the shared " " or line feed for those one-character
    // texts, else a new string holding a copy. One reference for the caller either way.
    static CQKVMarkupString* AFX_CDECL CreateValue(LPCWSTR lpszValue, int nLength = -1);

    operator LPCWSTR() const { return m_lpszValue; }
    LPCWSTR GetBuffer() const { return m_lpszValue; }
    int GetLength() const { return m_nLength; }

    // h = h * 33 + c over the characters, so that equal strings hash alike.
    virtual UINT_PTR GetHashKey() const override;
    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;

protected:
    virtual ~CQKVMarkupString();
    // A string made by CreateValue carries its characters in its own block, given back here.
    virtual void OnFinalRelease() override;
    // For CreateValue: the characters follow the object in its block.
    CQKVMarkupString(LPCWSTR lpszValue, int nLength, BOOL bInline);

    LPWSTR m_lpszValue;
    int m_nLength;
    BOOL m_bInline;
};

class CQKVMarkupThickness : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupThickness)
public:
    CQKVMarkupThickness() : left(0), top(0), right(0), bottom(0) {}
    CQKVMarkupThickness(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int GetLeft() const { return left; }
    int GetTop() const { return top; }
    int GetRight() const { return right; }
    int GetBottom() const { return bottom; }

    // The rectangle moved in by the thickness on each side, never inverted; a NULL thickness leaves it.
    static void AFX_CDECL DeflateRect(RECT& rc, const CQKVMarkupThickness* pThickness);

    virtual BOOL IsEqual(const CQKVMarkupObject* pObject) const override;
    // "l, t, r, b" (each "%i": decimal, 0x hexadecimal or 0 octal) or one integer for all four sides.
    virtual CQKVMarkupObject* ConvertFrom(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pObject) const override;

    int left;
    int top;
    int right;
    int bottom;
};

// The shared instances; each call hands out a new reference.
CQKVMarkupBool* AFX_CDECL QKVMarkupTrueValue();
CQKVMarkupBool* AFX_CDECL QKVMarkupFalseValue();
inline CQKVMarkupBool* QKVMarkupBoolValue(BOOL bValue) { return bValue ? QKVMarkupTrueValue() : QKVMarkupFalseValue(); }
// Shared for 0 to 7, a new object for any other value.
CQKVMarkupEnum* AFX_CDECL QKVMarkupCreateEnumValue(int nValue);
CQKVMarkupThickness* AFX_CDECL QKVMarkupDefaultThickness();

// Integer conversions shared by the value classes and the converters. Both saturate at the int range.
// The leading decimal integer after optional white space and sign; 0 when there are no digits.
int AFX_CDECL QKVMarkupParseLeadingInt(LPCWSTR lpsz);
// One "%i" field: optional white space and sign, then 0x hexadecimal, 0 octal or decimal digits.
// Answers FALSE when no digit was read; *ppszEnd gets the first character not read.
BOOL AFX_CDECL QKVMarkupScanInt(LPCWSTR lpsz, int* pnValue, LPCWSTR* ppszEnd);
// The string of a markup string object, or NULL when the object is not a string.
LPCWSTR AFX_CDECL QKVMarkupGetString(const CQKVMarkupObject* pObject, int* pnLength = NULL);
