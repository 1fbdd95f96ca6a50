// The in-place edit box of an event's subject. Every message it receives goes to the calendar
// control's OnSubjectEditorMessage first (a mouse move with its point in the control's coordinates);
// what the control does not take, the edit box handles as usual. It asks for every key.
#pragma once

#include <framework/Controls.h>

class CQKVCalendarControl;

class CQKVCalendarViewEventSubjectEditor : public CEdit
{
public:
    explicit CQKVCalendarViewEventSubjectEditor(CQKVCalendarControl* pControl) : m_pControl(pControl) {}

    CQKVCalendarControl* GetCalendarControl() const { return m_pControl; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS.
    virtual UINT OnGetDlgCodeEditor() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; }

    CQKVCalendarControl* m_pControl;
};
