// Themable colour values carried through the paint managers.
//
// A CQKVPaintManagerColor has a standard value (set by the paint manager from the system or the
// theme) and an optional custom value (the application's override); -1 means unset. A gradient is
// two such colours and the weight of the light colour in the middle of a gradient fill.
#pragma once

#include <framework/Core.h>

class CArchive;

class CQKVPaintManagerColor
{
public:
    CQKVPaintManagerColor() : m_clrStandardValue((COLORREF)-1), m_clrCustomValue((COLORREF)-1) {}
    CQKVPaintManagerColor(COLORREF clrStandard) : m_clrStandardValue(clrStandard), m_clrCustomValue((COLORREF)-1) {}
    virtual ~CQKVPaintManagerColor() {}

    // The effective colour: the custom value when set, else the standard value.
    COLORREF GetColor() const { return m_clrCustomValue != (COLORREF)-1 ? m_clrCustomValue : m_clrStandardValue; }
    operator COLORREF() const { return GetColor(); }

    COLORREF GetStandardColor() const { return m_clrStandardValue; }
    COLORREF GetCustomColor() const { return m_clrCustomValue; }
    void SetStandardValue(COLORREF clr) { m_clrStandardValue = clr; }
    void SetCustomValue(COLORREF clr) { m_clrCustomValue = clr; }
    // Drops the custom value, so the standard value shows again.
    void SetDefaultValue() { m_clrCustomValue = (COLORREF)-1; }

    BOOL IsDefaultValue() const { return m_clrCustomValue == (COLORREF)-1; }
    BOOL IsCustomValue() const { return m_clrCustomValue != (COLORREF)-1; }
    BOOL IsStandardValue() const { return m_clrStandardValue != (COLORREF)-1; }

    // The standard value, then the custom value, each as 32 bits.
    virtual void Serialize(CArchive& ar);

public:
    COLORREF m_clrStandardValue;
    COLORREF m_clrCustomValue;
};

class CQKVPaintManagerColorGradient
{
public:
    CQKVPaintManagerColorGradient() : fGradientFactor(0.5f) {}
    CQKVPaintManagerColorGradient(COLORREF clrLightValue, COLORREF clrDarkValue)
        : clrLight(clrLightValue), clrDark(clrDarkValue), fGradientFactor(0.5f) {}
    virtual ~CQKVPaintManagerColorGradient() {}

    void SetStandardValue(COLORREF clrLightValue, COLORREF clrDarkValue, float fFactor = 0.5f);
    void SetStandardValueSolid(COLORREF clr);
    // The other gradient's effective colours and its factor become this gradient's standard values.
    void SetStandardValueFrom(const CQKVPaintManagerColorGradient& grc);
    void SetCustomValue(COLORREF clrLightValue, COLORREF clrDarkValue);
    void SetCustomValueSolid(COLORREF clr);
    // The other gradient's effective colours become the custom values; its factor is copied.
    void SetCustomValueFrom(const CQKVPaintManagerColorGradient& grc);
    // Drops both custom values.
    void SetDefaultValue();

    BOOL IsNull() const { return clrLight.GetColor() == (COLORREF)-1 || clrDark.GetColor() == (COLORREF)-1; }

    // The light colour, the dark colour, then the factor as a 32-bit float.
    virtual void Serialize(CArchive& ar);

public:
    CQKVPaintManagerColor clrLight;
    CQKVPaintManagerColor clrDark;
    float fGradientFactor;
};
