/*
 * Moves theme values between memory, archives and property exchange, and gives font values their
 * own copies of the fonts handed in. Plain values go field by field through the overloaded archive
 * functions and the ExchangeValue overrides, which first clear unset values when storing. Fonts
 * travel as LOGFONT descriptions: setters build a new CFont from one, and the archive keeps the
 * standard and custom fonts as two fixed-size narrow blocks. On load both blocks are read before
 * ApplyLoaded compares them with the current fonts and replaces those that differ.
 */
#include "calendar/themes/QKVCalendarThemeValues.h"

#include <cstring>

void QKVSerializeThemeValue(CArchive& ar, int& nValue)
{
    if (ar.IsStoring())
        ar << (LONG)nValue;
    else
    {
        // The extraction needs a LONG to bind to, so an int goes through a temporary.
        LONG lValue = 0;
        ar >> lValue;
        nValue = lValue;
    }
}

void QKVSerializeThemeValue(CArchive& ar, CRect& rcValue)
{
    if (ar.IsStoring())
        ar << (const RECT&)rcValue;
    else
    {
        RECT rc;
        // Read reports a short archive through its count, so without this check a partly filled
        // rectangle would be accepted. Throwing here leaves rcValue as it was.
        if (ar.Read(&rc, sizeof(rc)) != sizeof(rc))
            AfxThrowArchiveException(CArchiveException::endOfFile);
        rcValue = rc;
    }
}

void QKVSerializeThemeValue(CArchive& ar, CString& strValue)
{
    if (ar.IsStoring())
        ar << strValue;
    else
        ar >> strValue;
}

// ------------------------------------------------------------------------------------------------

void CQKVCalendarThemeIntValue::ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, int* pValue, BOOL bStandard)
{
    // Must precede the exchange: when storing, an unset custom value that still holds 5 is zeroed
    // and written as 0. When loading, this changes nothing.
    ResetIfUnsetForStoring(pPX, pValue, bStandard);
    QKVExchangeLongNoDefault(pPX, pszKey, *pValue);
}

void CQKVCalendarThemeBOOLValue::ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, int* pValue, BOOL bStandard)
{
    ResetIfUnsetForStoring(pPX, pValue, bStandard);
    QKVExchangeBoolNoDefault(pPX, pszKey, *pValue);
}

void CQKVCalendarThemeRectValue::ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, CRect* pValue,
                                               BOOL bStandard)
{
    ResetIfUnsetForStoring(pPX, pValue, bStandard);
    QKVExchangeRect(pPX, pszKey, *pValue, CRect(0, 0, 0, 0));
}

void CQKVCalendarThemeStringValue::ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, CString* pValue,
                                                 BOOL bStandard)
{
    ResetIfUnsetForStoring(pPX, pValue, bStandard);
    QKVExchangeStringNoDefault(pPX, pszKey, *pValue);
}

// ------------------------------------------------------------------------------------------------
// Font value

namespace
{
BOOL IsEmptyLogFont(const LOGFONT& lf)
{
    // Only height, width and face name count, so a LOGFONT with weight 700 and nothing else still
    // means no font.
    return lf.lfHeight == 0 && lf.lfWidth == 0 && lf.lfFaceName[0] == 0;
}

BOOL IsSameLogFont(const LOGFONT& a, const LOGFONT& b)
{
    // Compares fields instead of raw memory, because the characters after the face name's
    // terminator may differ between equal fonts.
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// The caller owns the returned font; NULL means that GDI could not create it.
CFont* NewFont(const LOGFONT* pLogFont)
{
    CFont* pFont = new CFont();
    if (!pFont->CreateFontIndirect(pLogFont))
    {
        delete pFont;
        return NULL;
    }
    return pFont;
}
} // namespace

void CQKVCalendarThemeFontValue::GetLogFontOf(CFont* pFont, LOGFONT* pLogFont)
{
    ZeroMemory(pLogFont, sizeof(LOGFONT));
    // A partly filled structure is zeroed again, so callers see either a complete description or
    // the empty one.
    if (pFont && pFont->GetSafeHandle() && pFont->GetLogFont(pLogFont) != sizeof(LOGFONT))
        ZeroMemory(pLogFont, sizeof(LOGFONT));
}

void CQKVCalendarThemeFontValue::SetStandardValue(CFont* pFont)
{
    if (!pFont)
    {
        SetStandardValue((CFont*)NULL, FALSE);
        return;
    }
    // The description is taken before the old font is deleted, so passing in the font this value
    // currently holds works. An unreadable font leaves the value unchanged.
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    if (pFont->GetSafeHandle() && pFont->GetLogFont(&lf))
        SetStandardValue(&lf);
}

void CQKVCalendarThemeFontValue::SetStandardValue(const LOGFONT* pLogFont)
{
    if (!pLogFont)
    {
        SetStandardValue((CFont*)NULL, FALSE);
        return;
    }
    // The replacement is created first, so a failure keeps the old font. TRUE hands ownership to
    // the value, which deletes the font later.
    CFont* pFont = NewFont(pLogFont);
    if (pFont)
        SetStandardValue(pFont, TRUE);
}

void CQKVCalendarThemeFontValue::SetCustomValue(CFont* pFont)
{
    if (!pFont)
    {
        SetCustomValue((CFont*)NULL, FALSE);
        return;
    }
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    if (pFont->GetSafeHandle() && pFont->GetLogFont(&lf))
        SetCustomValue(&lf);
}

void CQKVCalendarThemeFontValue::SetCustomValue(const LOGFONT* pLogFont)
{
    if (!pLogFont)
    {
        SetCustomValue((CFont*)NULL, FALSE);
        return;
    }
    CFont* pFont = NewFont(pLogFont);
    if (pFont)
        SetCustomValue(pFont, TRUE);
}

// Equal blocks leave the existing CFont objects in place, so pointers obtained from GetValue stay
// valid across a reload that changes nothing.
void CQKVCalendarThemeFontValue::ApplyLoaded(const LOGFONT& lfStandard, const LOGFONT& lfCustom)
{
    LOGFONT lfCurrent;
    GetLogFontOf(m_pStandard, &lfCurrent);
    if (!IsSameLogFont(lfStandard, lfCurrent))
    {
        // The cast selects the CFont overload, since a bare NULL would fit both pointer overloads.
        if (IsEmptyLogFont(lfStandard))
            SetStandardValue((CFont*)NULL);
        else
            SetStandardValue(&lfStandard);
    }

    // The standard font has to be settled first: SetDefaultValue drops the custom font only while
    // a standard one exists.
    GetLogFontOf(m_pCustom, &lfCurrent);
    if (!IsSameLogFont(lfCustom, lfCurrent))
    {
        if (IsEmptyLogFont(lfCustom))
            SetDefaultValue();
        else
            SetCustomValue(&lfCustom);
    }
}

void CQKVCalendarThemeFontValue::Serialize(CArchive& ar)
{
    LOGFONT lfStandard, lfCustom;
    if (ar.IsStoring())
    {
        GetLogFontOf(m_pStandard, &lfStandard);
        GetLogFontOf(m_pCustom, &lfCustom);
        QKVWriteNarrowLogFont(ar, lfStandard);
        QKVWriteNarrowLogFont(ar, lfCustom);
    }
    else
    {
        // Both blocks are read before either is applied, so an archive that ends early throws with
        // both fonts untouched.
        QKVReadNarrowLogFont(ar, lfStandard);
        QKVReadNarrowLogFont(ar, lfCustom);
        ApplyLoaded(lfStandard, lfCustom);
    }
}

// ------------------------------------------------------------------------------------------------
// The narrow 60-byte LOGFONT of the archives

namespace
{
#pragma pack(push, 4)
// Five LONGs (20 bytes), eight BYTEs and 32 narrow characters make 60 bytes without padding. The
// wide LOGFONT takes 92, so it cannot be written directly.
struct NARROW_LOGFONT
{
    LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
#pragma pack(pop)
static_assert(sizeof(NARROW_LOGFONT) == 60, "the archives keep the 60-byte narrow LOGFONT");
} // namespace

void QKVWriteNarrowLogFont(CArchive& ar, const LOGFONT& lf)
{
    NARROW_LOGFONT nlf;
    // The conversion fills the name only up to its terminator; zeroing keeps stray stack bytes out
    // of the archive and makes equal fonts produce equal blocks.
    ZeroMemory(&nlf, sizeof(nlf));
    nlf.lfHeight = lf.lfHeight;
    nlf.lfWidth = lf.lfWidth;
    nlf.lfEscapement = lf.lfEscapement;
    nlf.lfOrientation = lf.lfOrientation;
    nlf.lfWeight = lf.lfWeight;
    nlf.lfItalic = lf.lfItalic;
    nlf.lfUnderline = lf.lfUnderline;
    nlf.lfStrikeOut = lf.lfStrikeOut;
    nlf.lfCharSet = lf.lfCharSet;
    nlf.lfOutPrecision = lf.lfOutPrecision;
    nlf.lfClipPrecision = lf.lfClipPrecision;
    nlf.lfQuality = lf.lfQuality;
    nlf.lfPitchAndFamily = lf.lfPitchAndFamily;
    WCHAR szFace[LF_FACESIZE];
    // wcsncpy adds no terminator when the name fills the limit, yet the conversion below, given
    // length -1, runs until it finds one.
    wcsncpy(szFace, lf.lfFaceName, LF_FACESIZE - 1);
    szFace[LF_FACESIZE - 1] = 0;
    ::WideCharToMultiByte(CP_ACP, 0, szFace, -1, nlf.lfFaceName, LF_FACESIZE, NULL, NULL);
    // In a double-byte code page 31 characters can need more than 32 bytes; the conversion then
    // fails, and this still ends the field.
    nlf.lfFaceName[LF_FACESIZE - 1] = 0;
    ar.Write(&nlf, sizeof(nlf));
}

void QKVReadNarrowLogFont(CArchive& ar, LOGFONT& lf)
{
    NARROW_LOGFONT nlf;
    if (ar.Read(&nlf, sizeof(nlf)) != sizeof(nlf))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    // Cleared only after a complete read, so a short archive leaves lf alone. If the name cannot
    // be converted, the zeroed field starts out as an empty name.
    ZeroMemory(&lf, sizeof(lf));
    lf.lfHeight = nlf.lfHeight;
    lf.lfWidth = nlf.lfWidth;
    lf.lfEscapement = nlf.lfEscapement;
    lf.lfOrientation = nlf.lfOrientation;
    lf.lfWeight = nlf.lfWeight;
    lf.lfItalic = nlf.lfItalic;
    lf.lfUnderline = nlf.lfUnderline;
    lf.lfStrikeOut = nlf.lfStrikeOut;
    lf.lfCharSet = nlf.lfCharSet;
    lf.lfOutPrecision = nlf.lfOutPrecision;
    lf.lfClipPrecision = nlf.lfClipPrecision;
    lf.lfQuality = nlf.lfQuality;
    lf.lfPitchAndFamily = nlf.lfPitchAndFamily;
    // A stored name may fill all 32 bytes: it is cut, never left without its terminator.
    nlf.lfFaceName[LF_FACESIZE - 1] = 0;
    ::MultiByteToWideChar(CP_ACP, 0, nlf.lfFaceName, -1, lf.lfFaceName, LF_FACESIZE);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
}
