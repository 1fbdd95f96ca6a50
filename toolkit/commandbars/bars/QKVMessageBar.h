// CQKVMessageBar: the bar above a frame's client area that holds a message and a few buttons (one of them,
// command 61536, closes the bar). The paint manager fills the bar, frames the message area and draws the
// buttons from the records kept here.
#pragma once

#include <framework/Collections.h>
#include <framework/Wnd.h>

class CQKVMessageBarButton
{
public:
    CQKVMessageBarButton(UINT nID, LPCTSTR lpszCaption) : m_bPressed(FALSE), m_bHot(FALSE), m_nID(nID), m_strCaption(lpszCaption) {}

    CRect m_rcButton;
    BOOL m_bPressed;
    BOOL m_bHot;
    UINT m_nID;
    CString m_strCaption;
};

class CQKVMessageBar : public CWnd
{
    DECLARE_DYNAMIC(CQKVMessageBar)

public:
    enum
    {
        closeButtonId = 61536,  // SC_CLOSE
        closeButtonWidth = 18
    };

    CQKVMessageBar();
    virtual ~CQKVMessageBar();

    CQKVMessageBarButton* AddButton(UINT nID, LPCTSTR lpszCaption, CRect rcButton);
    void RemoveButtons();
    int GetButtonCount() const { return (int)m_arrButtons.GetSize(); }
    CQKVMessageBarButton* GetButton(int nIndex) const
    {
        return nIndex >= 0 && nIndex < GetButtonCount() ? m_arrButtons[nIndex] : NULL;
    }
    // The first button with that command, or NULL.
    CQKVMessageBarButton* FindButton(UINT nID) const;
    void SetMargins(int cxLeft, int cyTop, int cxRight, int cyBottom) { m_rcMargins.SetRect(cxLeft, cyTop, cxRight, cyBottom); }
    CRect GetMargins() const { return m_rcMargins; }
    // The client rectangle less the margins, and less the close button's column when there is one.
    CRect GetMessageRect() const;

protected:
    CRect m_rcMargins;
    CArray<CQKVMessageBarButton*, CQKVMessageBarButton*> m_arrButtons;
};
