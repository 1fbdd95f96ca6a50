// CQKVMarkupTextBlock: rich text made of inlines. It owns its inline collection, which is its one
// logical child, so the text properties set on the block reach its runs. Line building, arrangement
// and drawing come with their own code.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupTextElement.h"

class CQKVMarkupTextBlock : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupTextBlock)
public:
    CQKVMarkupTextBlock();

    CQKVMarkupInlineCollection* GetInlines() const { return m_pInlines; }

    virtual int GetLogicalChildrenCount() const override { return 1; }
    virtual CQKVMarkupObject* GetLogicalChild(int nIndex) const override { return nIndex == 0 ? m_pInlines : NULL; }

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pForegroundProperty;
    static CQKVMarkupDependencyProperty* m_pFontSizeProperty;
    static CQKVMarkupDependencyProperty* m_pFontWeightProperty;
    static CQKVMarkupDependencyProperty* m_pFontFamilyProperty;
    static CQKVMarkupDependencyProperty* m_pFontStyleProperty;
    static CQKVMarkupDependencyProperty* m_pTextDecorationsProperty;
    static CQKVMarkupDependencyProperty* m_pFontQualityProperty;
    static CQKVMarkupDependencyProperty* m_pTextWrappingProperty;
    static CQKVMarkupDependencyProperty* m_pTextTrimmingProperty;
    static CQKVMarkupDependencyProperty* m_pTextAlignmentProperty;
    static CQKVMarkupDependencyProperty* m_pPaddingProperty;
    static CQKVMarkupDependencyProperty* m_pTextProperty;

protected:
    virtual ~CQKVMarkupTextBlock();

    CQKVMarkupInlineCollection* m_pInlines;
};
