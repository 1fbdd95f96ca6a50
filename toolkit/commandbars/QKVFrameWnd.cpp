/*
 * Decides whether a key message should be left to a control sitting directly on a command bar, and
 * supplies the runtime class data by which the two frame classes can be created dynamically.
 */
#include "commandbars/QKVFrameWnd.h"

BOOL AFXAPI QKVIsKeyForBarFocusWindow(const MSG* pMsg)
{
    if (!pMsg || pMsg->message < WM_KEYDOWN || pMsg->message > 0x108)   // key and character messages
        return FALSE;
    if (pMsg->wParam == VK_TAB || pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
        return FALSE;
    HWND hFocus = ::GetFocus();
    HWND hParent = hFocus ? ::GetParent(hFocus) : NULL;
    // The permanent map holds only windows attached to a lasting C++ object, so any other parent
    // gives NULL and the answer is FALSE.
    return hParent && dynamic_cast<CQKVCommandBar*>(CWnd::FromHandlePermanent(hParent)) != NULL;
}

IMPLEMENT_DYNCREATE(CQKVFrameWnd, CFrameWnd)

CQKVFrameWnd::CQKVFrameWnd()
{
}

IMPLEMENT_DYNCREATE(CQKVMDIFrameWnd, CMDIFrameWnd)

CQKVMDIFrameWnd::CQKVMDIFrameWnd()
{
}
