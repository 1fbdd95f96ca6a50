/*
 * Gives a button its caption and answers questions about the button list by walking it from the
 * start, so the first match wins where ids repeat or rectangles overlap.
 */
#include "datepicker/QKVDatePickerButtons.h"

#include "calendar/model/QKVCalendarUtils.h"

CQKVDatePickerButton::CQKVDatePickerButton()
    : m_nID(0), m_rcButton(0, 0, 0, 0), m_bVisible(TRUE), m_bPressed(FALSE), m_bHighlight(FALSE)
{
}

CString CQKVDatePickerButton::GetCaption() const
{
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    return CQKVCalendarUtils::LoadResourceString(m_nID);
}

void CQKVDatePickerButton::SetCaption(LPCTSTR pcszCaption)
{
    m_strCaption = pcszCaption ? pcszCaption : _T("");
}

int CQKVDatePickerButtons::GetVisibleButtonCount() const
{
    int nCount = 0;
    for (int i = 0; i < GetSize(); i++)
        nCount += GetAt(i)->m_bVisible ? 1 : 0;
    return nCount;
}

CQKVDatePickerButton* CQKVDatePickerButtons::FindButton(int nID) const
{
    for (int i = 0; i < GetSize(); i++)
    {
        if (GetAt(i)->m_nID == nID)
            return GetAt(i);
    }
    return NULL;
}

CQKVDatePickerButton* CQKVDatePickerButtons::HitTest(CPoint point) const
{
    for (int i = 0; i < GetSize(); i++)
    {
        CQKVDatePickerButton* pButton = GetAt(i);
        // Layout passes over a hidden button and leaves its old rectangle in place, so the flag
        // has to be tested as well as the point.
        if (pButton->m_bVisible && pButton->m_rcButton.PtInRect(point))
            return pButton;
    }
    return NULL;
}
