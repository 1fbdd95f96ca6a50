// The in-place subject editor of the Office 2007 look: the event's own background gradient painted
// behind transparent text, lined up with the event shape around the edit box, so that the box blends
// into the event. CQKVTextDC sets a DC's text and background colours for a scope.
#pragma once

#include "calendar/views/QKVCalendarViewEventSubjectEditor.h"
#include "common/QKVPaintManagerColor.h"

class CQKVCalendarViewEvent;
class CQKVCalendarThemeOffice2007;

class CQKVCalendarViewEventSubjectEditor2007 : public CQKVCalendarViewEventSubjectEditor
{
public:
    // The colours are those of the unselected event, fixed here.
    CQKVCalendarViewEventSubjectEditor2007(CQKVCalendarControl* pControl, CQKVCalendarViewEvent* pViewEvent,
                                           CQKVCalendarThemeOffice2007* pTheme);

    const CQKVPaintManagerColorGradient& GetBackground() const { return m_grclrBackground; }

protected:
    virtual BOOL OnEraseBkgnd(CDC* pDC);
    virtual HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    virtual void OnChange();

    DECLARE_MESSAGE_MAP()

    CQKVCalendarViewEvent* m_pViewEvent;
    CQKVCalendarThemeOffice2007* m_pTheme;
    CQKVPaintManagerColorGradient m_grclrBackground;
};

class CQKVTextDC
{
public:
    // -1 leaves a colour as it is.
    explicit CQKVTextDC(CDC* pDC, COLORREF clrText = (COLORREF)-1, COLORREF clrBk = (COLORREF)-1);
    virtual ~CQKVTextDC();

protected:
    CDC* m_pDC;
    COLORREF m_clrOldText;
    COLORREF m_clrOldBk;

private:
    CQKVTextDC(const CQKVTextDC&) = delete;
    CQKVTextDC& operator=(const CQKVTextDC&) = delete;
};
