// The ordinary command button of tool bars and item of menus, and the small controls built on it: a
// text label, a check box and a radio button.
#pragma once

#include "commandbars/controls/QKVControl.h"

class CQKVControlButton : public CQKVControl
{
    DECLARE_SERIAL(CQKVControlButton)

public:
    CQKVControlButton();

    // Keyboard: executes. Mouse on a tool bar: the press loop; on popups the button executes on button up.
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual void OnLButtonUp(CPoint point) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
};

// A caption that cannot be focused, updated or moved.
class CQKVControlLabel : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlLabel)

public:
    CQKVControlLabel();
    // A label is text, not a command: it never looks chosen, and a click only moves it while customising.
    virtual int GetSelected() const override { return 0; }
    virtual void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    virtual void OnLButtonUp(CPoint point) override { (void)point; }
};

class CQKVControlCheckBox : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlCheckBox)

public:
    CQKVControlCheckBox();
};

class CQKVControlRadioButton : public CQKVControlButton
{
    DECLARE_SERIAL(CQKVControlRadioButton)

public:
    CQKVControlRadioButton();
};
