/*
 * WindowProc gives the calendar control first refusal on each message and falls back to CEdit;
 * without a control window the edit box works alone.
 */
#include "calendar/views/QKVCalendarViewEventSubjectEditor.h"

#include "calendar/control/QKVCalendarControl.h"

LRESULT CQKVCalendarViewEventSubjectEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pControl && m_pControl->GetSafeHwnd())
    {
        LPARAM lParamControl = lParam;
        if (message == WM_MOUSEMOVE)
        {
            // The short casts keep coordinates negative when a captured mouse is left of or above
            // the box.
            POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
            ::MapWindowPoints(m_hWnd, m_pControl->GetSafeHwnd(), &pt, 1);
            lParamControl = MAKELPARAM((WORD)(short)pt.x, (WORD)(short)pt.y);
        }
        LRESULT lResult = 0;
        if (m_pControl->OnSubjectEditorMessage(message, wParam, lParamControl, &lResult))
            return lResult;
    }
    if (message == WM_GETDLGCODE)
        return OnGetDlgCodeEditor();
    return CEdit::WindowProc(message, wParam, lParam);
}
