#include "commandbars/frame/QKVFrameWnd.h"

#include "commandbars/controls/QKVCommandBarEditCtrl.h"

BOOL AFXAPI QKVIsKeyForBarFocusWindow(const MSG* pMsg)
{
    if (!pMsg || pMsg->message < WM_KEYDOWN || pMsg->message > 0x108)   // key and character messages
        return FALSE;
    if (pMsg->wParam == VK_TAB || pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
        return FALSE;
    // Only the bars' own edit fields take the keys untranslated; a hosted window of a custom control leaves
    // the frame's shortcuts working.
    HWND hFocus = ::GetFocus();
    return hFocus && dynamic_cast<CQKVCommandBarEditCtrl*>(CWnd::FromHandlePermanent(hFocus)) != NULL;
}

IMPLEMENT_DYNCREATE(CQKVFrameWnd, CFrameWnd)

CQKVFrameWnd::CQKVFrameWnd()
{
}

IMPLEMENT_DYNCREATE(CQKVMDIFrameWnd, CMDIFrameWnd)

CQKVMDIFrameWnd::CQKVMDIFrameWnd()
{
}
