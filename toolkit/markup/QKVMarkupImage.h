// CQKVMarkupImage: an image from a file, a resource or a command icon.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"

class CQKVMarkupImage : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupImage)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pSourceProperty;
    static CQKVMarkupDependencyProperty* m_pStretchProperty;
};
