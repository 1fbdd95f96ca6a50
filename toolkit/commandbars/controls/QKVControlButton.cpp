/*
 * Turns clicks into command execution for buttons, check boxes and radio buttons, and keeps labels
 * inert. OnClick deals with the keyboard, with presses on tool bars and with the start of a
 * customise drag, while on popups the command waits for OnLButtonUp. Here the check box and the
 * radio button differ from the plain button in their type code alone.
 */
#include "commandbars/controls/QKVControlButton.h"

#include <framework/Archive.h>

#include "common/QKVPropExchange.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"

IMPLEMENT_SERIAL(CQKVControlButton, CQKVControl, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlLabel, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlCheckBox, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlRadioButton, CQKVControlButton, QKV_CONTROL_SCHEMA)

CQKVControlButton::CQKVControlButton()
{
    m_controlType = qkvControlTypeButton;
}

void CQKVControlButton::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!GetEnabled())
        return;
    if (IsCustomizeMode())
    {
        if (m_pParent)
        {
            m_pParent->SetPopuped(-1);
            m_pParent->SetSelected(-1);
        }
        CustomizeStartDrag(pt);
        return;
    }
    if (bKeyboard)
    {
        OnExecute();
        return;
    }
    if (m_pParent && !m_pParent->IsPopupBar())
        ClickToolBarButton();
}

void CQKVControlButton::OnLButtonUp(CPoint point)
{
    (void)point;
    // OnClick ignores the press on a popup bar, so there the command runs once, on release.
    if (GetEnabled() && m_pParent && (m_pParent->IsPopupBar() || m_pParent->GetPosition() == qkvBarPopup))
        OnExecute();
}

void CQKVControlButton::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControl::Copy(pControl, bRecursive);
}

void CQKVControlButton::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControl::DoPropExchange(pPX);
    // Archives before schema 18 carry the button's style at this point; from 18 on nothing is
    // added to the base class's data.
    if (pPX->GetSchema() < 18)
        QKVExchangeLong(pPX, _T("Style"), m_buttonStyle, 0);
}

CQKVControlLabel::CQKVControlLabel()
{
    m_controlType = qkvControlTypeLabel;
    m_dwFlags |= qkvControlFlagSkipFocus | qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
}

void CQKVControlLabel::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!bKeyboard && IsCustomizeMode() && IsCustomizeMovable())
        CustomizeStartDrag(pt);
}

CQKVControlCheckBox::CQKVControlCheckBox()
{
    m_controlType = qkvControlTypeCheckBox;
}

CQKVControlRadioButton::CQKVControlRadioButton()
{
    m_controlType = qkvControlTypeRadioButton;
}
