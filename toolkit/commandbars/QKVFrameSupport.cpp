/*
 * Answers questions about the window that hosts the bars and makes that window lay itself out
 * again. The checks accept a NULL site or one whose window does not exist yet, so callers need not
 * test for either.
 */
#include "commandbars/QKVFrameSupport.h"

#include <framework/Wnd.h>

BOOL AFXAPI QKVIsFrameSite(CWnd* pSite)
{
    return pSite && pSite->GetSafeHwnd() && pSite->IsFrameWnd();
}

void AFXAPI QKVRecalcSiteLayout(CWnd* pSite, BOOL bDelay)
{
    (void)bDelay;
    if (!pSite || !pSite->GetSafeHwnd())
        return;
    CRect rc;
    pSite->GetClientRect(&rc);
    // The message carries the present client size, so nothing is resized; it only makes the site's
    // size handler run, and that has finished when this returns.
    pSite->SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
}

BOOL AFXAPI QKVFlushSiteLayout(CWnd* pSite)
{
    (void)pSite;
    return FALSE;
}

void AFXAPI QKVSetSiteIdleFlags(CWnd* pSite, UINT nFlags)
{
    (void)pSite;
    (void)nFlags;
}

BOOL AFXAPI QKVIsSiteInHelpMode(CWnd* pSite)
{
    (void)pSite;
    return FALSE;
}

void AFXAPI QKVUpdateSiteFrameMenu(CWnd* pSite)
{
    (void)pSite;
}

BOOL AFXAPI QKVIsMDIFrameSite(CWnd* pSite)
{
    (void)pSite;
    return FALSE;
}

HWND AFXAPI QKVGetMDIClient(CWnd* pSite)
{
    (void)pSite;
    return NULL;
}
