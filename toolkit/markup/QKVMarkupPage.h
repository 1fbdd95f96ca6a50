// Single-child containers: the page (the usual root of a markup text) and the decorator under the
// border. The decorator has no type record of its own: it reports the framework element's.
#pragma once

#include "markup/QKVMarkupFrameworkElement.h"

// The child slot and the content rule the page, the decorator and the border share.
class CQKVMarkupSingleChildElement : public CQKVMarkupFrameworkElement
{
public:
    CQKVMarkupSingleChildElement();

    // Releases the old child (dropping its parent link) and takes over the caller's reference to the new
    // one, whose logical parent becomes this element. NULL clears the slot.
    void SetChild(CQKVMarkupUIElement* pChild);
    CQKVMarkupUIElement* GetChild() const { return m_pChild; }

    // Only one UI element is accepted; anything else, or a second child, raises a builder error.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override { return m_pChild != NULL; }
    virtual int GetVisualChildrenCount() const override { return m_pChild ? 1 : 0; }
    virtual CQKVMarkupVisual* GetVisualChild(int nIndex) const override;

protected:
    virtual ~CQKVMarkupSingleChildElement();

    CQKVMarkupUIElement* m_pChild;
};

class CQKVMarkupPage : public CQKVMarkupSingleChildElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupPage)
public:
    // The page itself is never hit, only what its child holds.
    virtual CQKVMarkupInputElement* InputHitTestOverride(int x, int y) override;
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;
};

class CQKVMarkupDecorator : public CQKVMarkupSingleChildElement
{
};
