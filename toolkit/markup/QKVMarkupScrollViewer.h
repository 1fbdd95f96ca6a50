// The scroll viewer, its scroll bars and their gripper.
#pragma once

#include "markup/QKVMarkupControls.h"

class CQKVMarkupScrollViewer : public CQKVMarkupContentControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupScrollViewer)
public:
    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pVerticalScrollBarVisibilityProperty;
    static CQKVMarkupDependencyProperty* m_pHorizontalScrollBarVisibilityProperty;
};

class CQKVMarkupScrollBar : public CQKVMarkupControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupScrollBar)
};

class CQKVMarkupScrollBarGripper : public CQKVMarkupUIElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupScrollBarGripper)
};
