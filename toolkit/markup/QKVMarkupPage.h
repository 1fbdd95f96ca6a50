// Single-child containers: the page (the usual root of a markup text) and the decorator under the
// border. The decorator has no type record of its own: it reports the framework element's.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"

class CQKVMarkupPage : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupPage)
};

class CQKVMarkupDecorator : public CQKVMarkupFrameworkElement
{
};
