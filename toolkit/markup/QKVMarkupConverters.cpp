/*
 * Turns the text of markup attributes into typed values: enumerations, cursors, sizes, content,
 * colours and numbers. The converters take a markup object, read its string and return a new
 * object, or NULL when the text does not fit; the parsers take plain text and report failure
 * through their result. Enumeration converters differ only in the word table they hand to a shared
 * lookup, which compares without regard to ASCII case. Nothing here depends on the user's locale,
 * so the same markup reads alike everywhere. The tables are constant, and their order matters for
 * both named and system colours.
 */
#include "markup/QKVMarkupConverters.h"

#include "markup/QKVMarkupBuilder.h"
#include "markup/QKVMarkupTextBlock.h"
#include "markup/QKVMarkupTextElement.h"
#include "markup/QKVMarkupValues.h"

#include <climits>
#include <cmath>
#include <cwchar>

namespace
{
// One word and the number it stands for. The tables carry no end marker, because the lookup takes
// the array by reference and knows its size.
struct CWord
{
    LPCWSTR lpszWord;
    int nValue;
};

// Folds only A to Z, so the result does not change with the locale; any other character has to
// match exactly.
WCHAR AsciiLower(WCHAR ch)
{
    return ch >= 'A' && ch <= 'Z' ? (WCHAR)(ch + ('a' - 'A')) : ch;
}

// The value of the first word of the table equal to the text, or FALSE. Candidates are chosen by
// length first, so blanks around a word match nothing.
template <size_t N>
BOOL FindWord(const CWord (&words)[N], CQKVMarkupObject* pValue, int* pnValue)
{
    // A value that is not a string has no text and so matches no word.
    int nLength = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pValue, &nLength);
    if (lpsz == NULL)
        return FALSE;
    for (const CWord& word : words)
    {
        // The length test comes first for a second reason: the comparison does not stop at a
        // terminator, so both texts must be known to hold nLength characters.
        if ((int)wcslen(word.lpszWord) == nLength && QKVMarkupEqualNoCase(lpsz, word.lpszWord, nLength))
        {
            *pnValue = word.nValue;
            return TRUE;
        }
    }
    // The caller's value is left as it was when no word matches.
    return FALSE;
}

// Looks the text up in a table and wraps the number in a new enumeration value: L"hidden" with the
// visibility table gives 1. NULL tells the caller that the text is not one of the words.
template <size_t N>
CQKVMarkupObject* ConvertEnum(const CWord (&words)[N], CQKVMarkupObject* pValue)
{
    int nValue = 0;
    return FindWord(words, pValue, &nValue) ? QKVMarkupCreateEnumValue(nValue) : NULL;
}

// Brings a 64-bit result back into int range, so an enormous size becomes the largest int instead
// of wrapping to a negative one.
int Saturate(long long nValue)
{
    return nValue > INT_MAX ? INT_MAX : nValue < INT_MIN ? INT_MIN : (int)nValue;
}

// The limits are tested before the cast, because converting a double outside the range of int is
// undefined.
int SaturateDouble(double dValue)
{
    return dValue >= (double)INT_MAX ? INT_MAX : dValue <= (double)INT_MIN ? INT_MIN : (int)dValue;
}

// The numbers are what the rest of the toolkit sees after conversion, so renumbering a word
// changes the meaning of stored values, not just the parsing.
const CWord c_visibility[] = {{L"Visible", 0}, {L"Hidden", 1}, {L"Collapsed", 2}};
const CWord c_orientation[] = {{L"Horizontal", 0}, {L"Vertical", 1}};
const CWord c_horizontalAlignment[] = {{L"Left", 0}, {L"Center", 1}, {L"Right", 2}, {L"Stretch", 3}};
const CWord c_verticalAlignment[] = {{L"Top", 0}, {L"Center", 1}, {L"Bottom", 2}, {L"Stretch", 3}};
// The numbering differs from the horizontal alignment above: here Right is 1 and Center 2, there
// Center is 1 and Right 2. The two tables cannot stand in for each other.
const CWord c_textAlignment[] = {{L"Left", 0}, {L"Right", 1}, {L"Center", 2}, {L"Justify", 3}};
const CWord c_textWrapping[] = {{L"NoWrap", 0}, {L"Wrap", 1}, {L"WrapWithOverflow", 2}};
const CWord c_textTrimming[] = {{L"None", 0}, {L"CharacterEllipsis", 1}, {L"WordEllipsis", 2}};
const CWord c_baselineAlignment[] = {{L"Top", 0},      {L"Center", 1},     {L"Bottom", 2},
                                     {L"Baseline", 3}, {L"TextTop", 4},    {L"TextBottom", 5},
                                     {L"Subscript", 6}, {L"Superscript", 7}};
const CWord c_fontStyle[] = {{L"Normal", 0}, {L"Italic", 1}};
// The values are the font weights themselves, not positions, and several words share one: Normal
// and Regular are both 400, SemiBold and DemiBold both 600.
const CWord c_fontWeight[] = {{L"Thin", 100},      {L"ExtraLight", 200}, {L"Light", 300},     {L"Normal", 400},
                              {L"Regular", 400},   {L"Medium", 500},     {L"SemiBold", 600},  {L"DemiBold", 600},
                              {L"Bold", 700},      {L"ExtraBold", 800},  {L"UltraBold", 800}, {L"Black", 900},
                              {L"Heavy", 900},     {L"ExtraBlack", 950}};
const CWord c_fontQuality[] = {{L"ClearType", CLEARTYPE_QUALITY}};
const CWord c_textDecorations[] = {{L"", 0}, {L"Underline", 1}, {L"Strikethrough", 2}};
const CWord c_scrollBarVisibility[] = {{L"Disabled", 0}, {L"Auto", 1}, {L"Visible", 2}};
const CWord c_stretch[] = {{L"None", 0}, {L"Fill", 1}, {L"Uniform", 2}, {L"UniformToFill", 3}};
const CWord c_tabNavigation[] = {{L"Continue", 0}, {L"Once", 1},      {L"Cycle", 2},
                                 {L"None", 3},     {L"Contained", 4}, {L"Local", 5}};
const CWord c_dock[] = {{L"Left", 0}, {L"Top", 1}, {L"Right", 2}, {L"Bottom", 3}};
// The numbers match the state constants of CQKVMarkupToggleButton, whose change callback compares
// them directly: "True" gives 1, stateChecked.
const CWord c_isChecked[] = {{L"False", 0}, {L"True", 1}, {L"", 2}};
// Apart from None, these are the resource identifiers of the standard Windows cursors; IDC_ARROW,
// for one, is 32512.
const CWord c_cursors[] = {{L"None", 0},         {L"Arrow", 32512},    {L"IBeam", 32513},
                           {L"Wait", 32514},     {L"Cross", 32515},    {L"UpArrow", 32516},
                           {L"Hand", 32649},     {L"SizeNWSE", 32642}, {L"SizeNESW", 32643},
                           {L"SizeWE", 32644},   {L"SizeNS", 32645},   {L"SizeAll", 32646},
                           {L"No", 32648},       {L"AppStarting", 32650}};

// The extended colour keywords, sorted without regard to case, as alpha << 24 | blue << 16 | green << 8 | red.
const struct CNamedColor
{
    // The order is a requirement, since QKVMarkupParseNamedColor does a binary search. A name
    // added out of place could be missed, and could hide its neighbours too.
    LPCWSTR lpszName;
    // Red sits in the low byte as in a COLORREF, the reverse of the usual web notation: Orange,
    // written #FFA500 there, is 0xFF00A5FF here.
    DWORD clrValue;
} c_namedColors[] = {
    {L"AliceBlue", 0xFFFFF8F0},
    {L"AntiqueWhite", 0xFFD7EBFA},
    {L"Aqua", 0xFFFFFF00},
    {L"Aquamarine", 0xFFD4FF7F},
    {L"Azure", 0xFFFFFFF0},
    {L"Beige", 0xFFDCF5F5},
    {L"Bisque", 0xFFC4E4FF},
    {L"Black", 0xFF000000},
    {L"BlanchedAlmond", 0xFFCDEBFF},
    {L"Blue", 0xFFFF0000},
    {L"BlueViolet", 0xFFE22B8A},
    {L"Brown", 0xFF2A2AA5},
    {L"BurlyWood", 0xFF87B8DE},
    {L"CadetBlue", 0xFFA09E5F},
    {L"Chartreuse", 0xFF00FF7F},
    {L"Chocolate", 0xFF1E69D2},
    {L"Coral", 0xFF507FFF},
    {L"CornflowerBlue", 0xFFED9564},
    {L"Cornsilk", 0xFFDCF8FF},
    {L"Crimson", 0xFF3C14DC},
    {L"Cyan", 0xFFFFFF00},
    {L"DarkBlue", 0xFF8B0000},
    {L"DarkCyan", 0xFF8B8B00},
    {L"DarkGoldenrod", 0xFF0B86B8},
    {L"DarkGray", 0xFFA9A9A9},
    {L"DarkGreen", 0xFF006400},
    {L"DarkKhaki", 0xFF6BB7BD},
    {L"DarkMagenta", 0xFF8B008B},
    {L"DarkOliveGreen", 0xFF2F6B55},
    {L"DarkOrange", 0xFF008CFF},
    {L"DarkOrchid", 0xFFCC3299},
    {L"DarkRed", 0xFF00008B},
    {L"DarkSalmon", 0xFF7A96E9},
    {L"DarkSeaGreen", 0xFF8FBC8F},
    {L"DarkSlateBlue", 0xFF8B3D48},
    {L"DarkSlateGray", 0xFF4F4F2F},
    {L"DarkTurquoise", 0xFFD1CE00},
    {L"DarkViolet", 0xFFD30094},
    {L"DeepPink", 0xFF9314FF},
    {L"DeepSkyBlue", 0xFFFFBF00},
    {L"DimGray", 0xFF696969},
    {L"DodgerBlue", 0xFFFF901E},
    {L"FireBrick", 0xFF2222B2},
    {L"FloralWhite", 0xFFF0FAFF},
    {L"ForestGreen", 0xFF228B22},
    {L"Fuchsia", 0xFFFF00FF},
    {L"Gainsboro", 0xFFDCDCDC},
    {L"GhostWhite", 0xFFFFF8F8},
    {L"Gold", 0xFF00D7FF},
    {L"Goldenrod", 0xFF20A5DA},
    {L"Gray", 0xFF808080},
    {L"Green", 0xFF008000},
    {L"GreenYellow", 0xFF2FFFAD},
    {L"Honeydew", 0xFFF0FFF0},
    {L"HotPink", 0xFFB469FF},
    {L"IndianRed", 0xFF5C5CCD},
    {L"Indigo", 0xFF82004B},
    {L"Ivory", 0xFFF0FFFF},
    {L"Khaki", 0xFF8CE6F0},
    {L"Lavender", 0xFFFAE6E6},
    {L"LavenderBlush", 0xFFF5F0FF},
    {L"LawnGreen", 0xFF00FC7C},
    {L"LemonChiffon", 0xFFCDFAFF},
    {L"LightBlue", 0xFFE6D8AD},
    {L"LightCoral", 0xFF8080F0},
    {L"LightCyan", 0xFFFFFFE0},
    {L"LightGoldenrodYellow", 0xFFD2FAFA},
    {L"LightGray", 0xFFD3D3D3},
    {L"LightGreen", 0xFF90EE90},
    {L"LightPink", 0xFFC1B6FF},
    {L"LightSalmon", 0xFF7AA0FF},
    {L"LightSeaGreen", 0xFFAAB220},
    {L"LightSkyBlue", 0xFFFACE87},
    {L"LightSlateGray", 0xFF998877},
    {L"LightSteelBlue", 0xFFDEC4B0},
    {L"LightYellow", 0xFFE0FFFF},
    {L"Lime", 0xFF00FF00},
    {L"LimeGreen", 0xFF32CD32},
    {L"Linen", 0xFFE6F0FA},
    {L"Magenta", 0xFFFF00FF},
    {L"Maroon", 0xFF000080},
    {L"MediumAquamarine", 0xFFAACD66},
    {L"MediumBlue", 0xFFCD0000},
    {L"MediumOrchid", 0xFFD355BA},
    {L"MediumPurple", 0xFFDB7093},
    {L"MediumSeaGreen", 0xFF71B33C},
    {L"MediumSlateBlue", 0xFFEE687B},
    {L"MediumSpringGreen", 0xFF9AFA00},
    {L"MediumTurquoise", 0xFFCCD148},
    {L"MediumVioletRed", 0xFF8515C7},
    {L"MidnightBlue", 0xFF701919},
    {L"MintCream", 0xFFFAFFF5},
    {L"MistyRose", 0xFFE1E4FF},
    {L"Moccasin", 0xFFB5E4FF},
    {L"NavajoWhite", 0xFFADDEFF},
    {L"Navy", 0xFF800000},
    {L"OldLace", 0xFFE6F5FD},
    {L"Olive", 0xFF008080},
    {L"OliveDrab", 0xFF238E6B},
    {L"Orange", 0xFF00A5FF},
    {L"OrangeRed", 0xFF0045FF},
    {L"Orchid", 0xFFD670DA},
    {L"PaleGoldenrod", 0xFFAAE8EE},
    {L"PaleGreen", 0xFF98FB98},
    {L"PaleTurquoise", 0xFFEEEEAF},
    {L"PaleVioletRed", 0xFF9370DB},
    {L"PapayaWhip", 0xFFD5EFFF},
    {L"PeachPuff", 0xFFB9DAFF},
    {L"Peru", 0xFF3F85CD},
    {L"Pink", 0xFFCBC0FF},
    {L"Plum", 0xFFDDA0DD},
    {L"PowderBlue", 0xFFE6E0B0},
    {L"Purple", 0xFF800080},
    {L"Red", 0xFF0000FF},
    {L"RosyBrown", 0xFF8F8FBC},
    {L"RoyalBlue", 0xFFE16941},
    {L"SaddleBrown", 0xFF13458B},
    {L"Salmon", 0xFF7280FA},
    {L"SandyBrown", 0xFF60A4F4},
    {L"SeaGreen", 0xFF578B2E},
    {L"SeaShell", 0xFFEEF5FF},
    {L"Sienna", 0xFF2D52A0},
    {L"Silver", 0xFFC0C0C0},
    {L"SkyBlue", 0xFFEBCE87},
    {L"SlateBlue", 0xFFCD5A6A},
    {L"SlateGray", 0xFF908070},
    {L"Snow", 0xFFFAFAFF},
    {L"SpringGreen", 0xFF7FFF00},
    {L"SteelBlue", 0xFFB48246},
    {L"Tan", 0xFF8CB4D2},
    {L"Teal", 0xFF808000},
    {L"Thistle", 0xFFD8BFD8},
    {L"Tomato", 0xFF4763FF},
    {L"Transparent", 0x00FFFFFF},   // white, fully transparent
    {L"Turquoise", 0xFFD0E040},
    {L"Violet", 0xFFEE82EE},
    {L"Wheat", 0xFFB3DEF5},
    {L"White", 0xFFFFFFFF},
    {L"WhiteSmoke", 0xFFF5F5F5},
    {L"Yellow", 0xFF00FFFF},
    {L"YellowGreen", 0xFF32CD9A},
};

// The system colour names with their GetSysColor indexes, in the order they are tried.
const CWord c_systemColors[] = {
    {L"ActiveBorder", COLOR_ACTIVEBORDER},
    {L"ActiveCaption", COLOR_ACTIVECAPTION},
    {L"ActiveCaptionText", COLOR_CAPTIONTEXT},
    {L"AppWorkspace", COLOR_APPWORKSPACE},
    {L"Control", COLOR_BTNFACE},
    {L"ControlDark", COLOR_BTNSHADOW},
    {L"ControlDarkDark", COLOR_3DDKSHADOW},
    {L"ControlLight", COLOR_3DLIGHT},
    {L"ControlLightLight", COLOR_BTNHIGHLIGHT},
    {L"ControlText", COLOR_BTNTEXT},
    {L"Desktop", COLOR_DESKTOP},
    {L"GradientActiveCaption", COLOR_GRADIENTACTIVECAPTION},
    {L"GradientInactiveCaption", COLOR_GRADIENTINACTIVECAPTION},
    {L"GrayText", COLOR_GRAYTEXT},
    {L"Highlight", COLOR_HIGHLIGHT},
    {L"HighlightText", COLOR_HIGHLIGHTTEXT},
    {L"HotTrack", COLOR_HOTLIGHT},
    {L"InactiveBorder", COLOR_INACTIVEBORDER},
    {L"InactiveCaption", COLOR_INACTIVECAPTION},
    {L"InactiveCaptionText", COLOR_INACTIVECAPTIONTEXT},
    {L"Info", COLOR_INFOBK},
    {L"InfoText", COLOR_INFOTEXT},
    {L"Menu", COLOR_MENU},
    {L"MenuBar", COLOR_MENUBAR},
    {L"MenuHighlight", COLOR_MENUHILIGHT},
    {L"MenuText", COLOR_MENUTEXT},
    {L"ScrollBar", COLOR_SCROLLBAR},
    {L"Window", COLOR_WINDOW},
    {L"WindowFrame", COLOR_WINDOWFRAME},
    {L"WindowText", COLOR_WINDOWTEXT},
};
} // namespace

// Compares exactly nLength characters and does not stop at a terminator, so the caller must make
// sure that both texts are that long. A length of 0 counts as equal.
BOOL AFX_CDECL QKVMarkupEqualNoCase(LPCWSTR lpsz1, LPCWSTR lpsz2, int nLength)
{
    for (int i = 0; i < nLength; i++)
    {
        if (AsciiLower(lpsz1[i]) != AsciiLower(lpsz2[i]))
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Enumerations

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertVisibility(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // The builder is unused here and in the other word converters; they share one signature so
    // that any of them can be given to a property's metadata as its converter.
    return ConvertEnum(c_visibility, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertOrientation(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_orientation, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertHorizontalAlignment(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_horizontalAlignment, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertVerticalAlignment(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // Shares the words Center and Stretch with the horizontal converter, but "Left" and "Right"
    // match nothing here and give NULL.
    return ConvertEnum(c_verticalAlignment, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextAlignment(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_textAlignment, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextWrapping(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_textWrapping, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextTrimming(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_textTrimming, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertBaselineAlignment(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_baselineAlignment, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertFontStyle(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // The two words are the whole choice; "Oblique" matches neither and gives NULL.
    return ConvertEnum(c_fontStyle, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertFontWeight(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // Only the words are understood: "Bold" gives 700, while the text "700" is in no table and
    // gives NULL.
    return ConvertEnum(c_fontWeight, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertFontQuality(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // Only one word is known, so the name of any other quality gives NULL.
    return ConvertEnum(c_fontQuality, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTextDecorations(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // Takes a single word. A list such as "Underline, Strikethrough" equals no entry and gives
    // NULL.
    return ConvertEnum(c_textDecorations, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertScrollBarVisibility(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_scrollBarVisibility, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertStretch(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_stretch, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertTabNavigation(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_tabNavigation, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertDock(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    return ConvertEnum(c_dock, pValue);
}

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertIsChecked(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // The result is the enumeration object that CQKVMarkupToggleButton::GetChecked later casts the
    // property value to, so it must not become a boolean value.
    return ConvertEnum(c_isChecked, pValue);
}

// ---------------------------------------------------------------------------------------------
// Cursors, sizes, content

CQKVMarkupObject* AFX_CDECL QKVMarkupConvertCursor(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    // Checked here as well as in FindWord, because a failed lookup falls through to the number
    // parser, which needs the text.
    LPCWSTR lpsz = QKVMarkupGetString(pValue);
    if (lpsz == NULL)
        return NULL;
    int nValue = 0;
    // Known names come first and anything else is read as a number, so "Hand" and "32649" give the
    // same cursor. Unlike the enumerations, the result is an integer object.
    if (!FindWord(c_cursors, pValue, &nValue))
        nValue = QKVMarkupParseLeadingInt(lpsz);
    return new CQKVMarkupInt(nValue);
}

// Reads a length and returns it in pixels at 96 to the inch. A plain number, or one with a unit
// not handled below, is kept as it is.
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertSize(CQKVMarkupBuilder*, CQKVMarkupObject* pValue)
{
    int nLength = 0;
    LPCWSTR lpsz = QKVMarkupGetString(pValue, &nLength);
    if (lpsz == NULL)
        return NULL;
    // INT_MAX stands for an automatic size. The whole text must be the word, in any case.
    if (nLength == 4 && QKVMarkupEqualNoCase(lpsz, L"Auto", 4))
        return new CQKVMarkupInt(INT_MAX);

    int n = QKVMarkupParseLeadingInt(lpsz);
    // Zero is the same in every unit and needs no scaling. The length test leaves room for at
    // least one character before a two-letter unit.
    if (n != 0 && nLength > 2)
    {
        // The unit is the last two characters. "2in" gives 192, and "2cm" gives 75.59, cut to 75,
        // because only points are rounded.
        LPCWSTR lpszUnit = lpsz + nLength - 2;
        if (QKVMarkupEqualNoCase(lpszUnit, L"pt", 2))
        {
            // MulDiv(n, 96, 72), rounding halves away from zero, without its overflow answer of -1.
            long long nScaled = (long long)n * 96;
            // For "10pt" this is (960 + 36) / 72 = 13. Division drops the fraction towards zero,
            // so the half added must have the sign of the number: -10 gives -13.
            n = Saturate((nScaled + (nScaled < 0 ? -36 : 36)) / 72);
        }
        else if (QKVMarkupEqualNoCase(lpszUnit, L"in", 2))
            n = Saturate((long long)n * 96);
        else if (QKVMarkupEqualNoCase(lpszUnit, L"cm", 2))
            n = SaturateDouble(n * 37.79528);
    }
    return new CQKVMarkupInt(n);
}

// Makes text usable as the content of a control by building a text block that holds one run with
// the text. The caller receives the new text block.
CQKVMarkupObject* AFX_CDECL QKVMarkupConvertContent(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pValue)
{
    // Anything but a string is declined with NULL; this converter handles no other kind of
    // content.
    if (QKVMarkupGetString(pValue) == NULL)
        return NULL;
    // Serves only when no builder is passed, as creating the two elements needs one.
    CQKVMarkupBuilder builder;
    if (pBuilder == NULL)
        pBuilder = &builder;
    CQKVMarkupTextBlock* pTextBlock = static_cast<CQKVMarkupTextBlock*>(
        pBuilder->CreateMarkupObject(CQKVMarkupTextBlock::GetMarkupType()));
    CQKVMarkupRun* pRun = static_cast<CQKVMarkupRun*>(pBuilder->CreateMarkupObject(CQKVMarkupRun::GetMarkupType()));
    // SetValue takes over a reference, but the string still belongs to the caller. The extra
    // reference keeps the later release by the run from taking the caller's away.
    pValue->AddRef();
    pRun->SetValue(CQKVMarkupRun::m_pTextProperty, pValue);
    // The run gets its text before it joins the block, so the block never holds an empty run.
    pTextBlock->GetInlines()->Add(pRun);
    return pTextBlock;
}

// ---------------------------------------------------------------------------------------------
// Colours

BOOL AFX_CDECL QKVMarkupParseNamedColor(LPCWSTR lpszName, DWORD* pclrValue)
{
    // No name in the table starts with anything but an ASCII letter, so numbers and empty text are
    // turned away before the search.
    if (lpszName == NULL || !((lpszName[0] >= 'a' && lpszName[0] <= 'z') || (lpszName[0] >= 'A' && lpszName[0] <= 'Z')))
        return FALSE;
    // Both bounds are inclusive, and the search ends without a match once they cross.
    int nLow = 0, nHigh = (int)_countof(c_namedColors) - 1;
    while (nLow <= nHigh)
    {
        int nMid = (nLow + nHigh) / 2;
        LPCWSTR p1 = lpszName;
        LPCWSTR p2 = c_namedColors[nMid].lpszName;
        // Stops at the first difference or at the end of the given name. If the table's name is
        // shorter, its terminator differs from the next character, so neither text is read past
        // its end.
        while (*p1 && AsciiLower(*p1) == AsciiLower(*p2))
            p1++, p2++;
        // The terminator counts as 0, so a shorter name sorts before a longer one that starts with
        // it: "Blue" against "BlueViolet" is negative and the search goes on in the lower half. A
        // match needs both names to end together.
        int nCompare = (int)AsciiLower(*p1) - (int)AsciiLower(*p2);
        if (nCompare == 0)
        {
            *pclrValue = c_namedColors[nMid].clrValue;
            return TRUE;
        }
        if (nCompare < 0)
            nHigh = nMid - 1;
        else
            nLow = nMid + 1;
    }
    return FALSE;
}

// Reads a markup colour: a name, "#RRGGBB" or "#AARRGGBB" (opaque when no alpha is given), into a
// DWORD with alpha on top and red in the low byte. Anything else answers FALSE and leaves the value.
BOOL AFX_CDECL QKVMarkupParseColor(LPCWSTR lpszValue, DWORD* pclrValue)
{
    if (lpszValue == NULL)
        return FALSE;
    // Text without the leading # can only be one of the named colours; system colour names are
    // looked up separately by QKVMarkupFindSystemColor.
    if (lpszValue[0] != '#')
        return QKVMarkupParseNamedColor(lpszValue, pclrValue);

    // The short form "#FFF" has 4 characters and is refused.
    size_t nLength = wcslen(lpszValue);
    if (nLength != 7 && nLength != 9)
        return FALSE;
    // Fields as "%2x" reads them: blanks before a field are skipped, then at most two characters, an
    // optional sign among them, and at least one hexadecimal digit. A negative field is refused: its
    // bits would run into the other channels.
    int nFields[4] = {};
    // The 6 or 8 characters after the # make 3 or 4 fields of two.
    int nCount = (int)(nLength - 1) / 2;
    LPCWSTR p = lpszValue + 1;
    for (int i = 0; i < nCount; i++)
    {
        // Also skips the characters from tab to carriage return. Because of this "#F F F " has the
        // right length and reads as three fields of 0x0F.
        while (*p == ' ' || (*p >= 9 && *p <= 13))
            p++;
        int nWidth = 2;
        BOOL bNegative = FALSE;
        if (*p == '+' || *p == '-')
        {
            bNegative = *p == '-';
            p++;
            // The sign uses up one of the two places, so "+F" is 15 and a sign can be followed by
            // one digit only.
            nWidth--;
        }
        int nDigits = 0;
        for (; nDigits < nWidth; nDigits++, p++)
        {
            WCHAR ch = *p;
            int nDigit = ch >= '0' && ch <= '9' ? ch - '0'
                         : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                         : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                  : -1;
            // The field ends here but the character stays unread, so the next field starts on it.
            // In "#1G0000" the first field is 1 and the second finds no digit at G, which refuses
            // the text.
            if (nDigit < 0)
                break;
            // "A5" becomes 10 and then 10 * 16 + 5 = 165. Two digits at most keep each field
            // within 0 to 255, so it fits its byte.
            nFields[i] = nFields[i] * 16 + nDigit;
        }
        // "-0" passes, since its value sets no stray bits.
        if (nDigits == 0 || (bNegative && nFields[i] != 0))
            return FALSE;
    }
    // With three fields the colour is opaque. With four, alpha comes first: "#80FF0000" has alpha
    // 0x80 and red 0xFF and is stored as 0x800000FF.
    int nAlpha = 0xFF, nRed, nGreen, nBlue;
    if (nCount == 3)
        nRed = nFields[0], nGreen = nFields[1], nBlue = nFields[2];
    else
        nAlpha = nFields[0], nRed = nFields[1], nGreen = nFields[2], nBlue = nFields[3];
    *pclrValue = ((DWORD)nAlpha << 24) | ((DWORD)nBlue << 16) | ((DWORD)nGreen << 8) | (DWORD)nRed;
    return TRUE;
}

// Returns an index for GetSysColor, or -1 when nothing fits. Callers must test for -1 and not for
// 0, because 0 is itself a valid index, that of the scroll bar colour.
int AFX_CDECL QKVMarkupFindSystemColor(LPCWSTR lpszName, int nLength)
{
    if (lpszName == NULL)
        return -1;
    // A negative length means the whole text; a caller with a name inside longer text passes its
    // length instead.
    if (nLength < 0)
        nLength = (int)wcslen(lpszName);
    if (nLength == 0)
        return -1;   // an empty name names no colour
    for (const CWord& entry : c_systemColors)
    {
        // Compares only the first nLength characters, so an entry that merely begins with the text
        // also matches and the first one wins. The table therefore lists "Control" before
        // "ControlDark" and that before "ControlDarkDark", which lets each full name find its own
        // entry. "Active" alone gives ActiveBorder.
        if ((int)wcslen(entry.lpszWord) >= nLength && QKVMarkupEqualNoCase(lpszName, entry.lpszWord, nLength))
            return entry.nValue;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Numbers

// Parses a decimal number with an optional sign and fraction in the fixed, locale-free form markup uses,
// stopping at chSeparator. With bWholeText nothing may follow it.
BOOL AFX_CDECL QKVMarkupParseNumber(LPCWSTR lpsz, double* pdValue, WCHAR chSeparator, BOOL bWholeText,
                                    LPCWSTR* ppszEnd)
{
    if (lpsz == NULL)
        return FALSE;
    LPCWSTR p = lpsz;
    // Only spaces are skipped, so a leading tab makes the parse fail.
    while (*p == ' ')
        p++;
    BOOL bNegative = *p == '-';
    // One sign at most. A space between it and the digits is refused further down, because no
    // digit has been seen by then.
    if (*p == '-' || *p == '+')
        p++;

    double dValue = 0;
    // bDigits is what makes the text a number: ".5" and "5." are both accepted, while "." or "-"
    // alone is not.
    BOOL bDigits = FALSE, bPoint = FALSE;
    int nFraction = 0;
    for (;; p++)
    {
        WCHAR ch = *p;
        if (ch >= '0' && ch <= '9')
        {
            bDigits = TRUE;
            // "12.5" goes 1, 12 and then 12 + 5 * 0.1. Each further digit counts for a tenth of
            // the one before.
            if (bPoint)
                dValue += (ch - '0') * pow(10.0, -(++nFraction));
            else
                dValue = dValue * 10 + (ch - '0');
        }
        else if (ch == '.')
        {
            // A second point is an error even without whole-text parsing, so "1.2.3" is never read
            // as 1.2.
            if (bPoint)
                return FALSE;
            bPoint = TRUE;
        }
        else if (ch == 0)
            break;
        else if (ch == ' ' || (chSeparator != 0 && ch == chSeparator))
        {
            // A separator or space before any digit means that the number is missing, as in ",5"
            // with a comma as separator.
            if (!bDigits)
                return FALSE;
            // Skips the spaces and then one separator at most, so "10 , 20" and "10 20" both
            // continue at the 20. A second separator is left for the next call, which refuses it.
            while (*p == ' ')
                p++;
            if (chSeparator != 0 && *p == chSeparator)
                p++;
            break;
        }
        else
            return FALSE;
    }
    // Reached with no digits when the text ends early, as with empty text or a lone sign.
    if (!bDigits)
        return FALSE;
    while (*p == ' ')
        p++;
    // With bWholeText "10 20" fails because the 20 is left over; without it the result is 10. Text
    // joined to the digits, as in "10px", has already failed in the loop.
    if (bWholeText && *p != 0)
        return FALSE;
    *pdValue = bNegative ? -dValue : dValue;
    // Points past the spaces and the separator, so a caller reading a list can start its next call
    // there. Neither output is written when the parse fails.
    if (ppszEnd)
        *ppszEnd = p;
    return TRUE;
}
