/*
 * Owns the button records from AddButton until RemoveButtons or the destructor deletes them, and
 * works out the area left for the message.
 */
#include "commandbars/bars/QKVMessageBar.h"

IMPLEMENT_DYNAMIC(CQKVMessageBar, CWnd)

CQKVMessageBar::CQKVMessageBar() : m_rcMargins(0, 0, 0, 0)
{
}

CQKVMessageBar::~CQKVMessageBar()
{
    RemoveButtons();
    if (m_hWnd)
        DestroyWindow();
}

CQKVMessageBarButton* CQKVMessageBar::AddButton(UINT nID, LPCTSTR lpszCaption, CRect rcButton)
{
    // A repeated id gets a second record, which FindButton does not reach.
    CQKVMessageBarButton* pButton = new CQKVMessageBarButton(nID, lpszCaption);
    pButton->m_rcButton = rcButton;
    m_arrButtons.Add(pButton);
    return pButton;
}

void CQKVMessageBar::RemoveButtons()
{
    for (int i = 0; i < GetButtonCount(); i++)
        delete m_arrButtons[i];
    m_arrButtons.RemoveAll();
}

CQKVMessageBarButton* CQKVMessageBar::FindButton(UINT nID) const
{
    for (int i = 0; i < GetButtonCount(); i++)
        if (m_arrButtons[i]->m_nID == nID)
            return m_arrButtons[i];
    return NULL;
}

CRect CQKVMessageBar::GetMessageRect() const
{
    CRect rc(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&rc);
    rc.DeflateRect(m_rcMargins.left, m_rcMargins.top, m_rcMargins.right, m_rcMargins.bottom);
    // A client 400 wide with side margins of 10 gives 10 to 390, or 10 to 372 with the close
    // button.
    if (FindButton(closeButtonId))
        rc.right -= closeButtonWidth;
    return rc;
}
