/*
 * Resolves what a drawing part paints with, and moves fonts, colours and gradients to and from a
 * property exchange. A part's colours and font are looked up through its parents at each call, so
 * a change in a parent reaches the children that leave the value unset. The text helpers measure
 * and draw with the values found this way. The exchange functions nest: a gradient opens colour
 * sections and a font value opens LOGFONT sections, with the same functions serving loading and
 * storing.
 */
#include "calendar/views/QKVCalendarViewPart.h"

#include "calendar/themes/QKVCalendarThemeValues.h"
#include "common/QKVDCGuards.h"
#include "common/QKVPropExchange.h"

CQKVCalendarViewPart::CQKVCalendarViewPart(CQKVCalendarViewPart* pParentPart)
    : m_pParentPart(pParentPart), m_pPaintManager(NULL)
{
}

CQKVCalendarViewPart::~CQKVCalendarViewPart()
{
}

// The loop reads the ancestors' fields directly and does not call their virtual getters, so an
// override in a parent part has no effect on what its children inherit. GetTextColor and
// GetTextFont walk the same way.
COLORREF CQKVCalendarViewPart::GetBackgroundColor()
{
    for (CQKVCalendarViewPart* pPart = this; pPart; pPart = pPart->m_pParentPart)
    {
        if (pPart->m_clrBackground.IsCustomValue() || pPart->m_clrBackground.IsStandardValue())
            return pPart->m_clrBackground.GetColor();
    }
    return 0;
}

COLORREF CQKVCalendarViewPart::GetTextColor()
{
    for (CQKVCalendarViewPart* pPart = this; pPart; pPart = pPart->m_pParentPart)
    {
        if (pPart->m_clrTextColor.IsCustomValue() || pPart->m_clrTextColor.IsStandardValue())
            return pPart->m_clrTextColor.GetColor();
    }
    return 0;
}

CFont* CQKVCalendarViewPart::GetTextFont()
{
    for (CQKVCalendarViewPart* pPart = this; pPart; pPart = pPart->m_pParentPart)
    {
        if (pPart->m_fntText.HasFont())
            return pPart->m_fntText.GetValue();
    }
    return &m_fntText.m_fntStandard;
}

CSize CQKVCalendarViewPart::GetTextExtent(CDC* pDC, const CString& strText)
{
    if (!pDC)
        return CSize(0, 0);
    CQKVFontDC fontDC(pDC, GetTextFont());
    return pDC->GetTextExtent(strText);
}

CSize CQKVCalendarViewPart::GetTextExtentInFont(CDC* pDC, CFont* pFont, const CString& strText)
{
    if (!pDC)
        return CSize(0, 0);
    HDC hAttrib = pDC->m_hAttribDC;
    // The shortcut needs the attribute and output DC to be the same handle: with two different
    // ones, the font read from the first says nothing about the second. The guard then gets NULL
    // and leaves the selection alone.
    BOOL bSelected = pFont && hAttrib && hAttrib == pDC->m_hDC &&
                     ::GetCurrentObject(hAttrib, OBJ_FONT) == (HGDIOBJ)pFont->GetSafeHandle();
    CQKVFontDC fontDC(pDC, bSelected ? NULL : pFont);
    return pDC->GetTextExtent(strText);
}

void CQKVCalendarViewPart::DrawText(CDC* pDC, const CString& strText, LPRECT lpRect, UINT nFormat)
{
    if (!pDC)
        return;
    // The previous font comes back; the text colour stays the part's.
    CQKVFontDC fontDC(pDC, GetTextFont());
    pDC->SetTextColor(GetTextColor());
    pDC->DrawText(strText, lpRect, nFormat | DT_NOPREFIX);
}

void CQKVCalendarViewPart::DrawTextFit(CDC* pDC, const CString& strText, LPRECT lpRect, UINT nFormatFit,
                                       UINT nFormatNoFit)
{
    if (!pDC || !lpRect)
        return;
    CQKVFontDC fontDC(pDC, GetTextFont());
    pDC->SetTextColor(GetTextColor());
    CSize szText = pDC->GetTextExtent(strText);
    // A text exactly as wide as the rectangle counts as not fitting: in one from 10 to 110, 99
    // pixels take nFormatFit and 100 take nFormatNoFit. abs lets a rectangle with swapped sides be
    // measured too.
    UINT nFormat = szText.cx < abs(lpRect->right - lpRect->left) ? nFormatFit : nFormatNoFit;
    pDC->DrawText(strText, lpRect, nFormat | DT_SINGLELINE | DT_NOPREFIX);
}

// ------------------------------------------------------------------------------------------------
// Exchange of fonts, colours and gradients

// Exchanges a LOGFONT field by field with a section of its own (version 1), so that the font survives in
// XML as well as in the binary form. A loaded face name is cut to fit with its terminator.
BOOL AFXAPI QKVExchangeLogFont(CQKVPropExchange* pPX, LPCTSTR pszSection, LOGFONT* pLogFont)
{
    if (!pPX || !pszSection || !pLogFont)
        return FALSE;
    CQKVPropExchangeSection secFont(pPX->GetSection(pszSection));
    if (!secFont.GetExchange())
        return FALSE;
    // Zeroing comes before the version check, so a refused section leaves a blank LOGFONT. When
    // the section cannot be opened, the function has already returned and the caller's values
    // stand.
    if (secFont->IsLoading())
        ZeroMemory(pLogFont, sizeof(LOGFONT));
    else
        secFont->EmptySection();

    long nVersion = 1;
    QKVExchangeLong(secFont, _T("Version"), nVersion, 1);
    if (secFont->IsLoading() && nVersion != 1)
        return FALSE;

    QKVExchangeLong(secFont, _T("Height"), pLogFont->lfHeight, 0);
    QKVExchangeLong(secFont, _T("Width"), pLogFont->lfWidth, 0);
    QKVExchangeLong(secFont, _T("Escapement"), pLogFont->lfEscapement, 0);
    QKVExchangeLong(secFont, _T("Orientation"), pLogFont->lfOrientation, 0);
    QKVExchangeLong(secFont, _T("Weight"), pLogFont->lfWeight, 0);
    QKVExchangeByte(secFont, _T("Italic"), pLogFont->lfItalic, 0);
    QKVExchangeByte(secFont, _T("Underline"), pLogFont->lfUnderline, 0);
    QKVExchangeByte(secFont, _T("StrikeOut"), pLogFont->lfStrikeOut, 0);
    QKVExchangeByte(secFont, _T("CharSet"), pLogFont->lfCharSet, 0);
    QKVExchangeByte(secFont, _T("OutPrecision"), pLogFont->lfOutPrecision, 0);
    QKVExchangeByte(secFont, _T("ClipPrecision"), pLogFont->lfClipPrecision, 0);
    QKVExchangeByte(secFont, _T("Quality"), pLogFont->lfQuality, 0);
    QKVExchangeByte(secFont, _T("PitchAndFamily"), pLogFont->lfPitchAndFamily, 0);

    CString strFaceName;
    if (secFont->IsStoring())
        strFaceName = pLogFont->lfFaceName;
    QKVExchangeString(secFont, _T("FaceName"), strFaceName, _T(""));
    if (secFont->IsLoading())
    {
        // At most 31 characters: the name always keeps its terminator.
        lstrcpyn(pLogFont->lfFaceName, strFaceName, LF_FACESIZE);
        pLogFont->lfFaceName[LF_FACESIZE - 1] = 0;
    }
    return TRUE;
}

// TRUE comes back on every path, also for a null argument or a section that cannot be opened, so
// the result does not tell whether a font was exchanged. QKVExchangeColor and
// QKVExchangeColorGradient keep the same rule.
BOOL AFXAPI QKVExchangeFontValue(CQKVPropExchange* pPX, LPCTSTR pszSection, CQKVCalendarThemeFontValue* pFontValue)
{
    if (!pPX || !pszSection || !pFontValue)
        return TRUE;
    // Both LOGFONTs are filled from the present fonts in either direction: storing writes them
    // out, and on loading they stay as they are if a subsection cannot be opened.
    LOGFONT lfStandard, lfCustom;
    CQKVCalendarThemeFontValue::GetLogFontOf(pFontValue->GetStandardValue(), &lfStandard);
    CQKVCalendarThemeFontValue::GetLogFontOf(pFontValue->IsCustomValue() ? pFontValue->GetValue() : NULL, &lfCustom);

    CQKVPropExchangeSection secValue(pPX->GetSection(pszSection));
    if (!secValue.GetExchange())
        return TRUE;
    if (secValue->IsStoring())
    {
        secValue->EmptySection();
        QKVExchangeLogFont(secValue, _T("Standard"), &lfStandard);
        QKVExchangeLogFont(secValue, _T("Custom"), &lfCustom);
    }
    else
    {
        QKVExchangeLogFont(secValue, _T("Standard"), &lfStandard);
        QKVExchangeLogFont(secValue, _T("Custom"), &lfCustom);
        pFontValue->ApplyLoaded(lfStandard, lfCustom);
    }
    return TRUE;
}

// The digits follow the COLORREF layout 0x00BBGGRR: RGB(255, 128, 0) is 0x0080FF, stored as
// "0080FF" and read back in base 16. On loading, *pColor is set whatever the exchange returns.
BOOL AFXAPI QKVExchangeColorRef(CQKVPropExchange* pPX, LPCTSTR pszName, COLORREF* pColor)
{
    if (!pPX || !pszName || !pColor)
        return FALSE;
    CString strColor;
    if (pPX->IsStoring())
    {
        if (*pColor == (COLORREF)-1)
            strColor = _T("-1");
        else
            strColor.Format(_T("%06X"), (UINT)*pColor);
        return QKVExchangeStringNoDefault(pPX, pszName, strColor);
    }

    BOOL bResult = QKVExchangeString(pPX, pszName, strColor, _T("-1"));
    // Blanks and tabs go before the comparison, so " -1 " still reads as unset. Text that does not
    // start as a hexadecimal number becomes 0, which is black.
    strColor.Remove(_T(' '));
    strColor.Remove(_T('\t'));
    if (strColor == _T("-1"))
        *pColor = (COLORREF)-1;
    else
        *pColor = (COLORREF)_tcstoul(strColor, NULL, 16);
    return bResult;
}

BOOL AFXAPI QKVExchangeColor(CQKVPropExchange* pPX, LPCTSTR pszSection, CQKVPaintManagerColor* pColor)
{
    if (!pPX || !pszSection || !pColor)
        return TRUE;
    CQKVPropExchangeSection secColor(pPX->GetSection(pszSection));
    if (!secColor.GetExchange())
        return TRUE;
    if (secColor->IsStoring())
        secColor->EmptySection();
    // Both values are exchanged, not the effective colour, so an unset custom colour comes back
    // unset with the standard one kept beside it.
    QKVExchangeColorRef(secColor, _T("Standard"), &pColor->m_clrStandardValue);
    QKVExchangeColorRef(secColor, _T("Custom"), &pColor->m_clrCustomValue);
    return TRUE;
}

BOOL AFXAPI QKVExchangeColorGradient(CQKVPropExchange* pPX, LPCTSTR pszSection,
                                     CQKVPaintManagerColorGradient* pGradient)
{
    if (!pPX || !pszSection || !pGradient)
        return TRUE;
    CQKVPropExchangeSection secGradient(pPX->GetSection(pszSection));
    if (!secGradient.GetExchange())
        return TRUE;
    if (secGradient->IsStoring())
        secGradient->EmptySection();
    QKVExchangeColor(secGradient, _T("LightColor"), &pGradient->clrLight);
    QKVExchangeColor(secGradient, _T("DarkColor"), &pGradient->clrDark);
    QKVExchangeFloat(secGradient, _T("GradientFactor"), pGradient->fGradientFactor, 0.5f);
    return TRUE;
}
