// The push buttons under a date picker's months ("Today", "None", or an application's own). The
// control owns them and lays the visible ones out side by side; a click is a release over the button
// that was pressed.
#pragma once

#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/String.h>

class CQKVDatePickerButton
{
public:
    CQKVDatePickerButton();
    virtual ~CQKVDatePickerButton() {}

    // The caption when set, else the string resource of the id.
    virtual CString GetCaption() const;
    virtual void SetCaption(LPCTSTR pcszCaption);

public:
    int m_nID;
    CRect m_rcButton;
    BOOL m_bVisible;
    BOOL m_bPressed;
    BOOL m_bHighlight;
    CString m_strCaption;
};

class CQKVDatePickerButtons : public CArray<CQKVDatePickerButton*, CQKVDatePickerButton*>
{
public:
    int GetVisibleButtonCount() const;
    // The first button of the id, else NULL.
    CQKVDatePickerButton* FindButton(int nID) const;
    // The first visible button that holds the point, else NULL.
    CQKVDatePickerButton* HitTest(CPoint point) const;
};
