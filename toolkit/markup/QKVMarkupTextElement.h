// Text elements: the framework content element, the text element with the font and colour properties
// every inline inherits, the inline kinds and the inline collection.
#pragma once

#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupInputElement.h"

class CQKVMarkupFrameworkContentElement : public CQKVMarkupInputElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupFrameworkContentElement)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pTagProperty;
};

class CQKVMarkupTextElement : public CQKVMarkupFrameworkContentElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupTextElement)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pForegroundProperty;
    static CQKVMarkupDependencyProperty* m_pFontSizeProperty;
    static CQKVMarkupDependencyProperty* m_pFontWeightProperty;
    static CQKVMarkupDependencyProperty* m_pFontFamilyProperty;
    static CQKVMarkupDependencyProperty* m_pFontStyleProperty;
    static CQKVMarkupDependencyProperty* m_pTextDecorationsProperty;
    static CQKVMarkupDependencyProperty* m_pFontQualityProperty;
};

class CQKVMarkupInline : public CQKVMarkupTextElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupInline)
public:
    CQKVMarkupInline() : m_nIndex(-1) {}

    // The index in the parent inline collection; -1 while in none.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBaselineAlignmentProperty;

protected:
    int m_nIndex;
};

class CQKVMarkupInlineCollection : public CQKVMarkupCollection
{
    DECLARE_MARKUPCLASS(CQKVMarkupInlineCollection)
public:
    CQKVMarkupInlineCollection();

protected:
    virtual void OnItemAdded(CQKVMarkupObject* pItem, int nIndex) override;
};

class CQKVMarkupRun : public CQKVMarkupInline
{
    DECLARE_MARKUPCLASS(CQKVMarkupRun)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pTextProperty;
};

class CQKVMarkupLineBreak : public CQKVMarkupRun
{
    DECLARE_MARKUPCLASS(CQKVMarkupLineBreak)
};

class CQKVMarkupSpan : public CQKVMarkupInline
{
    DECLARE_MARKUPCLASS(CQKVMarkupSpan)
};

class CQKVMarkupBold : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupBold)
};

class CQKVMarkupItalic : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupItalic)
};

class CQKVMarkupUnderline : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupUnderline)
};

class CQKVMarkupHyperlink : public CQKVMarkupSpan
{
    DECLARE_MARKUPCLASS(CQKVMarkupHyperlink)
};

class CQKVMarkupInlineUIContainer : public CQKVMarkupInline
{
    DECLARE_MARKUPCLASS(CQKVMarkupInlineUIContainer)
};
