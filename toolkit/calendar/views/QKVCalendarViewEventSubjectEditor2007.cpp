/*
 * The constructor takes the event's gradient from the theme once, and OnEraseBkgnd paints it at
 * the event's position, limited to the edit box. CtlColor makes the text transparent, so old
 * glyphs vanish only when the background is erased, and OnChange therefore asks for an erase after
 * each edit. CQKVTextDC stands apart from this and restores in its destructor the colours it
 * replaced.
 */
#include "calendar/views/QKVCalendarViewEventSubjectEditor2007.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "common/QKVDrawHelpers.h"

BEGIN_MESSAGE_MAP(CQKVCalendarViewEventSubjectEditor2007, CQKVCalendarViewEventSubjectEditor)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

CQKVCalendarViewEventSubjectEditor2007::CQKVCalendarViewEventSubjectEditor2007(CQKVCalendarControl* pControl,
                                                                               CQKVCalendarViewEvent* pViewEvent,
                                                                               CQKVCalendarThemeOffice2007* pTheme)
    : CQKVCalendarViewEventSubjectEditor(pControl), m_pViewEvent(pViewEvent), m_pTheme(pTheme)
{
    CQKVCalendarThemeOffice2007::CTOEvent* pPart =
        pViewEvent && pTheme ? pTheme->GetEventPartForViewEvent(pViewEvent) : NULL;
    if (!pPart)
        return;
    COLORREF clrBorder, clrBorderNotSel;
    pPart->GetEventColors(NULL, pViewEvent, clrBorder, clrBorderNotSel, m_grclrBackground, FALSE);
    // An end of the gradient counts as set when its standard or custom colour is not -1. One set
    // end keeps the theme's gradient; solid white replaces it only when both are unset.
    const CQKVPaintManagerColor* arColors[] = {&m_grclrBackground.clrLight, &m_grclrBackground.clrDark};
    for (const CQKVPaintManagerColor* pColor : arColors)
        if (pColor->GetStandardColor() != (COLORREF)-1 || pColor->GetCustomColor() != (COLORREF)-1)
            return;
    m_grclrBackground.SetStandardValueSolid(RGB(255, 255, 255));
}

BOOL CQKVCalendarViewEventSubjectEditor2007::OnEraseBkgnd(CDC* pDC)
{
    if (!m_pViewEvent || !m_pControl || !pDC)
        return FALSE;
    // The event rectangle goes from control to screen to edit box coordinates. With the event's
    // left at 100 and the box's at 103, the gradient starts at -3.
    CRect rcEvent = m_pViewEvent->GetEventRect();
    m_pControl->ClientToScreen(&rcEvent);
    ScreenToClient(&rcEvent);
    CRect rcClient;
    GetClientRect(&rcClient);
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcEvent, m_grclrBackground, FALSE, rcClient);
    return TRUE;
}

HBRUSH CQKVCalendarViewEventSubjectEditor2007::CtlColor(CDC* pDC, UINT /*nCtlColor*/)
{
    if (pDC)
        pDC->SetBkMode(TRANSPARENT);
    // A multiline box gets a hollow brush, which leaves the painted gradient alone; NULL passes
    // the choice of brush on to the default handling.
    return (GetStyle() & ES_MULTILINE) ? (HBRUSH)::GetStockObject(NULL_BRUSH) : NULL;
}

void CQKVCalendarViewEventSubjectEditor2007::OnChange()
{
    InvalidateRect(NULL, TRUE);
}

// ------------------------------------------------------------------------------------------------

CQKVTextDC::CQKVTextDC(CDC* pDC, COLORREF clrText, COLORREF clrBk)
    : m_pDC(pDC), m_clrOldText((COLORREF)-1), m_clrOldBk((COLORREF)-1)
{
    if (!m_pDC)
        return;
    // SetTextColor returns CLR_INVALID, also -1, on failure, so the destructor then restores
    // nothing.
    if (clrText != (COLORREF)-1)
        m_clrOldText = m_pDC->SetTextColor(clrText);
    if (clrBk != (COLORREF)-1)
        m_clrOldBk = m_pDC->SetBkColor(clrBk);
}

CQKVTextDC::~CQKVTextDC()
{
    if (!m_pDC)
        return;
    if (m_clrOldText != (COLORREF)-1)
        m_pDC->SetTextColor(m_clrOldText);
    if (m_clrOldBk != (COLORREF)-1)
        m_pDC->SetBkColor(m_clrOldBk);
}
