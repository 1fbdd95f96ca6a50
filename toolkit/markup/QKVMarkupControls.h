// Controls: the control base, the content control, and the push, toggle, check-box and radio buttons.
#pragma once

#include "common/QKVWinThemeWrapper.h"
#include "markup/QKVMarkupFrameworkElement.h"
#include "markup/QKVMarkupInputElement.h"

class CQKVMarkupBrush;
class CQKVMarkupThickness;

class CQKVMarkupControl : public CQKVMarkupFrameworkElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupControl)
public:
    // Never NULL.
    const CQKVMarkupThickness* GetPadding() const;
    CQKVMarkupBrush* GetBackground() const;

    // The first visual child, measured with the whole size and arranged over it.
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pPaddingProperty;
    static CQKVMarkupDependencyProperty* m_pBackgroundProperty;
    static CQKVMarkupDependencyProperty* m_pForegroundProperty;
};

class CQKVMarkupContentControl : public CQKVMarkupControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupContentControl)
public:
    // Borrowed; NULL without content.
    CQKVMarkupUIElement* GetContent() const;
    // Takes over the caller's reference.
    void SetContent(CQKVMarkupUIElement* pContent);

    // One child: a UI element, or a string, which becomes a text block.
    virtual void SetContentObject(CQKVMarkupBuilder* pBuilder, CQKVMarkupObject* pContent) override;
    virtual BOOL HasContentObject() const override { return GetContent() != NULL; }
    virtual int GetVisualChildrenCount() const override { return GetContent() ? 1 : 0; }
    virtual CQKVMarkupVisual* GetVisualChild(int nIndex) const override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pContentProperty;
};

class CQKVMarkupButtonBase : public CQKVMarkupContentControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupButtonBase)
public:
    CQKVMarkupButtonBase();

    BOOL IsPressed() const;
    void SetPressed(BOOL bPressed);
    // Raises "Click".
    virtual void OnClick();

    virtual void OnMouseEnter(CQKVMarkupMouseEventArgs* pArgs) override;
    virtual void OnMouseLeave(CQKVMarkupMouseEventArgs* pArgs) override;
    virtual void OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs) override;
    virtual void OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs* pArgs) override;
    virtual void OnLostMouseCapture(CQKVMarkupMouseEventArgs* pArgs) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pIsPressedProperty;
    static CQKVMarkupRoutedEvent* m_pClickEvent;

protected:
    // TRUE when the "BUTTON" visual style is there to draw with.
    BOOL OpenTheme();
    BOOL IsMouseOverSet() const;
    // The state of a themed part: 3 pressed, 2 under the mouse, 1 normal.
    int GetThemeState() const;

    CQKVWinThemeWrapper m_theme;
    BOOL m_bPressed;
    BOOL m_bMouseOver;
};

class CQKVMarkupButton : public CQKVMarkupButtonBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupButton)
public:
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    virtual void OnRenderFocusVisual(CQKVMarkupDrawingContext* pDC) override;
};

class CQKVMarkupToggleButton : public CQKVMarkupButtonBase
{
    DECLARE_MARKUPCLASS(CQKVMarkupToggleButton)
public:
    enum
    {
        stateUnchecked = 0,
        stateChecked = 1,
        stateIndeterminate = 2,
    };
    int GetChecked() const;

    // Toggles, then raises "Click".
    virtual void OnClick() override;
    virtual void OnToggle();
    virtual void OnChecked(CQKVMarkupRoutedEventArgs* pArgs);
    virtual void OnUnchecked(CQKVMarkupRoutedEventArgs* pArgs);
    virtual void OnIndeterminate(CQKVMarkupRoutedEventArgs* pArgs);

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pIsCheckedProperty;
    static CQKVMarkupDependencyProperty* m_pIsThreeStateProperty;
    static CQKVMarkupRoutedEvent* m_pCheckedEvent;
    static CQKVMarkupRoutedEvent* m_pUncheckedEvent;
    static CQKVMarkupRoutedEvent* m_pIndeterminateEvent;
};

// The layout and drawing check boxes and radio buttons share: a 13-pixel box at the left, the content
// 16 pixels in.
class CQKVMarkupBoxedToggleButton : public CQKVMarkupToggleButton
{
public:
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    virtual void OnRenderFocusVisual(CQKVMarkupDrawingContext* pDC) override;

protected:
    virtual BOOL IsRadio() const = 0;
};

class CQKVMarkupCheckBox : public CQKVMarkupBoxedToggleButton
{
    DECLARE_MARKUPCLASS(CQKVMarkupCheckBox)
protected:
    virtual BOOL IsRadio() const override { return FALSE; }
};

class CQKVMarkupRadioButton : public CQKVMarkupBoxedToggleButton
{
    DECLARE_MARKUPCLASS(CQKVMarkupRadioButton)
public:
    // Always checked; a click on a checked one leaves it checked.
    virtual void OnToggle() override;
    // Unchecks the radio buttons among the visual parent's children, then raises "Checked".
    virtual void OnChecked(CQKVMarkupRoutedEventArgs* pArgs) override;

protected:
    virtual BOOL IsRadio() const override { return TRUE; }
    // The group is every radio button directly inside one parent: all but this one become unchecked.
    void UncheckSiblings();
};
