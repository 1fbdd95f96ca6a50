/*
 * Saves and loads themable colours, and sets both ends of a gradient together. Standard and custom
 * values are kept apart, so changing the standard colours does not show where a custom value is
 * set. The gradient factor has no such pair: whichever setter writes it last wins.
 */
#include "common/QKVPaintManagerColor.h"

#include <framework/Archive.h>

void CQKVPaintManagerColor::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << (DWORD)m_clrStandardValue;
        ar << (DWORD)m_clrCustomValue;
    }
    else
    {
        // Read into locals first, so an archive that ends early and throws leaves both members
        // unchanged.
        DWORD dwStandard = 0, dwCustom = 0;
        ar >> dwStandard;
        ar >> dwCustom;
        m_clrStandardValue = dwStandard;
        m_clrCustomValue = dwCustom;
    }
}

void CQKVPaintManagerColorGradient::SetStandardValue(COLORREF clrLightValue, COLORREF clrDarkValue, float fFactor)
{
    clrLight.SetStandardValue(clrLightValue);
    clrDark.SetStandardValue(clrDarkValue);
    fGradientFactor = fFactor;
}

void CQKVPaintManagerColorGradient::SetStandardValueSolid(COLORREF clr)
{
    // Equal ends give one colour throughout, whatever the factor.
    SetStandardValue(clr, clr, 0.5f);
}

void CQKVPaintManagerColorGradient::SetStandardValueFrom(const CQKVPaintManagerColorGradient& grc)
{
    // Read everything first: grc may be this gradient.
    COLORREF clrL = grc.clrLight.GetColor(), clrD = grc.clrDark.GetColor();
    SetStandardValue(clrL, clrD, grc.fGradientFactor);
}

void CQKVPaintManagerColorGradient::SetCustomValue(COLORREF clrLightValue, COLORREF clrDarkValue)
{
    clrLight.SetCustomValue(clrLightValue);
    clrDark.SetCustomValue(clrDarkValue);
}

void CQKVPaintManagerColorGradient::SetCustomValueSolid(COLORREF clr)
{
    // Passing -1 clears both custom values, as -1 means unset.
    SetCustomValue(clr, clr);
}

void CQKVPaintManagerColorGradient::SetCustomValueFrom(const CQKVPaintManagerColorGradient& grc)
{
    COLORREF clrL = grc.clrLight.GetColor(), clrD = grc.clrDark.GetColor();
    SetCustomValue(clrL, clrD);
    // This overwrites the only factor there is, so a later SetDefaultValue restores the standard
    // colours but not the earlier factor.
    fGradientFactor = grc.fGradientFactor;
}

void CQKVPaintManagerColorGradient::SetDefaultValue()
{
    clrLight.SetDefaultValue();
    clrDark.SetDefaultValue();
}

void CQKVPaintManagerColorGradient::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        clrLight.Serialize(ar);
        clrDark.Serialize(ar);
        ar << fGradientFactor;
        return;
    }
    // Read whole before anything changes: a gradient cut short keeps the values it had.
    CQKVPaintManagerColor light, dark;
    float fFactor = 0;
    light.Serialize(ar);
    dark.Serialize(ar);
    ar >> fFactor;
    clrLight = light;
    clrDark = dark;
    fGradientFactor = fFactor;
}
