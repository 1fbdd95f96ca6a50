// Customisable values of the calendar's drawing parts: a standard value, which a part computes when it
// refreshes its metrics, and a custom value, which an application or saved settings put on top and
// which wins while it is set. Removing the custom value brings the standard one back; a refresh never
// touches a custom value.
//
// The value family (int, BOOL, CRect, CString) holds values by value; the object family (CFont,
// CBrush) holds GDI objects by pointer with ownership flags. Both save themselves through property
// exchange and an archive; the archive form lets a part undo temporary changes (the props state).
#pragma once

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/Gdi.h>
#include <framework/Geometry.h>
#include <framework/String.h>

#include "common/QKVPropExchange.h"

// The archive forms of one value of each stored type.
void QKVSerializeThemeValue(CArchive& ar, int& nValue);
void QKVSerializeThemeValue(CArchive& ar, CRect& rcValue);
void QKVSerializeThemeValue(CArchive& ar, CString& strValue);

template <class T, class TArg>
class CQKVCalendarThemeCustomizableXValueT
{
public:
    CQKVCalendarThemeCustomizableXValueT()
        : m_Standard(), m_bStandardOwned(FALSE), m_bStandardSet(FALSE), m_Custom(), m_bCustomOwned(FALSE),
          m_bCustomSet(FALSE)
    {
    }
    virtual ~CQKVCalendarThemeCustomizableXValueT() {}

    virtual void DestroyValue(T* /*pValue*/) {}

    virtual BOOL IsDefaultValue() const { return !m_bStandardSet && !m_bCustomSet; }
    virtual BOOL IsStandardValue() const { return m_bStandardSet && !m_bCustomSet; }
    virtual BOOL IsCustomValue() const { return m_bCustomSet; }

    virtual void SetStandardValue(TArg value) { SetStandardValue(value, m_bStandardOwned); }
    virtual void SetStandardValue(TArg value, BOOL bOwned)
    {
        if (m_bStandardSet && m_bStandardOwned)
            DestroyValue(&m_Standard);
        m_Standard = value;
        m_bStandardOwned = bOwned;
        m_bStandardSet = TRUE;
    }
    virtual void SetCustomValue(TArg value) { SetCustomValue(value, m_bCustomOwned); }
    virtual void SetCustomValue(TArg value, BOOL bOwned)
    {
        if (m_bCustomSet && m_bCustomOwned)
            DestroyValue(&m_Custom);
        m_Custom = value;
        m_bCustomOwned = bOwned;
        m_bCustomSet = TRUE;
    }
    // Drops the custom value, but only while a standard value exists to fall back on.
    virtual void SetDefaultValue()
    {
        if (!m_bStandardSet)
            return;
        if (m_bCustomSet && m_bCustomOwned)
            DestroyValue(&m_Custom);
        m_bCustomSet = FALSE;
        m_bCustomOwned = FALSE;
    }

    virtual TArg GetValue() const { return m_bCustomSet ? (TArg)m_Custom : (TArg)m_Standard; }
    virtual T* GetValuePtr() { return m_bCustomSet ? &m_Custom : &m_Standard; }
    virtual TArg GetStandardValue() const { return (TArg)m_Standard; }

    // Both set flags, then the standard and the custom value; the owned flags are not stored.
    virtual void Serialize(CArchive& ar)
    {
        if (ar.IsStoring())
            ar << (LONG)m_bStandardSet << (LONG)m_bCustomSet;
        else
        {
            LONG lStandardSet = 0, lCustomSet = 0;
            ar >> lStandardSet >> lCustomSet;
            m_bStandardSet = lStandardSet;
            m_bCustomSet = lCustomSet;
        }
        QKVSerializeThemeValue(ar, m_Standard);
        QKVSerializeThemeValue(ar, m_Custom);
    }

    // A section with "IsStandardSet", "IsCustomSet", "Standard" and "Custom"; keys missing on load
    // leave what they would have set.
    virtual void DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pszSection)
    {
        if (!pPX || !pszSection)
            return;
        CQKVPropExchangeSection secValue(pPX->GetSection(pszSection));
        if (!secValue.GetExchange())
            return;
        if (secValue->IsStoring())
            secValue->EmptySection();
        QKVExchangeBoolNoDefault(secValue, _T("IsStandardSet"), m_bStandardSet);
        QKVExchangeBoolNoDefault(secValue, _T("IsCustomSet"), m_bCustomSet);
        ExchangeValue(secValue, _T("Standard"), &m_Standard, TRUE);
        ExchangeValue(secValue, _T("Custom"), &m_Custom, FALSE);
    }

    virtual void ExchangeValue(CQKVPropExchange* /*pPX*/, LPCTSTR /*pszKey*/, T* /*pValue*/, BOOL /*bStandard*/) {}

public:
    T m_Standard;
    BOOL m_bStandardOwned;
    BOOL m_bStandardSet;
    T m_Custom;
    BOOL m_bCustomOwned;
    BOOL m_bCustomSet;

protected:
    // While storing, an unset value is written (and kept) as its empty form.
    void ResetIfUnsetForStoring(CQKVPropExchange* pPX, T* pValue, BOOL bStandard)
    {
        if (pPX->IsStoring() && !(bStandard ? m_bStandardSet : m_bCustomSet))
            *pValue = T();
    }
};

class CQKVCalendarThemeIntValue : public CQKVCalendarThemeCustomizableXValueT<int, int>
{
public:
    void ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, int* pValue, BOOL bStandard) override;
};

class CQKVCalendarThemeBOOLValue : public CQKVCalendarThemeCustomizableXValueT<int, int>
{
public:
    void ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, int* pValue, BOOL bStandard) override;
};

class CQKVCalendarThemeRectValue : public CQKVCalendarThemeCustomizableXValueT<CRect, CRect>
{
public:
    void ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, CRect* pValue, BOOL bStandard) override;
};

class CQKVCalendarThemeStringValue : public CQKVCalendarThemeCustomizableXValueT<CString, LPCTSTR>
{
public:
    void DestroyValue(CString* pValue) override { pValue->Empty(); }
    void ExchangeValue(CQKVPropExchange* pPX, LPCTSTR pszKey, CString* pValue, BOOL bStandard) override;
};

// A GDI object pair; owned objects are deleted when replaced and with the value.
template <class T>
class CQKVCalendarViewPartCustomizableValueT
{
public:
    CQKVCalendarViewPartCustomizableValueT()
        : m_pStandard(NULL), m_bStandardOwned(FALSE), m_pCustom(NULL), m_bCustomOwned(FALSE)
    {
    }
    virtual ~CQKVCalendarViewPartCustomizableValueT()
    {
        if (m_bCustomOwned)
            delete m_pCustom;
        if (m_bStandardOwned)
            delete m_pStandard;
    }

    virtual BOOL IsDefaultValue() const { return !m_pCustom && !m_pStandard; }
    virtual BOOL IsStandardValue() const { return m_pStandard && !m_pCustom; }
    virtual BOOL IsCustomValue() const { return m_pCustom != NULL; }

    virtual void SetStandardValue(T* pObject, BOOL bOwned)
    {
        if (m_bStandardOwned && m_pStandard != pObject)
            delete m_pStandard;
        m_pStandard = pObject;
        m_bStandardOwned = bOwned;
    }
    virtual void SetCustomValue(T* pObject, BOOL bOwned)
    {
        if (m_bCustomOwned && m_pCustom != pObject)
            delete m_pCustom;
        m_pCustom = pObject;
        m_bCustomOwned = bOwned;
    }
    virtual void SetDefaultValue()
    {
        if (!m_pStandard)
            return;
        if (m_bCustomOwned)
            delete m_pCustom;
        m_pCustom = NULL;
        m_bCustomOwned = FALSE;
    }

    virtual T* GetValue() const { return m_pCustom ? m_pCustom : m_pStandard; }
    virtual T* GetStandardValue() const { return m_pStandard; }

protected:
    T* m_pStandard;
    BOOL m_bStandardOwned;
    T* m_pCustom;
    BOOL m_bCustomOwned;

private:
    CQKVCalendarViewPartCustomizableValueT(const CQKVCalendarViewPartCustomizableValueT&) = delete;
    CQKVCalendarViewPartCustomizableValueT& operator=(const CQKVCalendarViewPartCustomizableValueT&) = delete;
};

typedef CQKVCalendarViewPartCustomizableValueT<CBrush> CQKVCalendarViewPartBrushValue;

// A font value that always owns copies: the fonts handed in stay the caller's.
class CQKVCalendarThemeFontValue : public CQKVCalendarViewPartCustomizableValueT<CFont>
{
public:
    using CQKVCalendarViewPartCustomizableValueT<CFont>::SetStandardValue;
    using CQKVCalendarViewPartCustomizableValueT<CFont>::SetCustomValue;

    // NULL clears the value; a font whose LOGFONT cannot be read is ignored.
    virtual void SetStandardValue(CFont* pFont);
    virtual void SetStandardValue(const LOGFONT* pLogFont);
    virtual void SetCustomValue(CFont* pFont);
    virtual void SetCustomValue(const LOGFONT* pLogFont);

    // Two 60-byte narrow LOGFONT blocks, the standard then the custom font (zeros for none).
    virtual void Serialize(CArchive& ar);

    // The LOGFONT of a font; all zeros without a font or when it cannot be read.
    static void GetLogFontOf(CFont* pFont, LOGFONT* pLogFont);
    // Applies a loaded standard and custom LOGFONT as a reload does: only blocks that differ from the
    // current ones change anything, and an empty block clears (standard) or resets (custom).
    void ApplyLoaded(const LOGFONT& lfStandard, const LOGFONT& lfCustom);
};

// The archive form of a LOGFONT: 60 bytes, the face name narrowed to 32 bytes.
void QKVWriteNarrowLogFont(CArchive& ar, const LOGFONT& lf);
void QKVReadNarrowLogFont(CArchive& ar, LOGFONT& lf);
