/*
 * Wraps the framework's frame classes so that callers can pass a plain CWnd as the site. Each
 * exported function first narrows the site through AsFrame or AsMDIFrame, and a NULL result
 * selects the fallback: nothing done, FALSE, NULL or 0, or a WM_SIZE for layout. No state is kept
 * here; pending work lives in the frame's own m_nIdleFlags, which one function sets and another
 * consumes.
 */
#include "commandbars/frame/QKVFrameSupport.h"

#include <framework/DocTemplate.h>
#include <framework/Document.h>
#include <framework/Frame.h>
#include <framework/MDI.h>
#include <framework/WinApp.h>
#include <framework/Wnd.h>

namespace
{
// A site without a window handle counts as no frame, so calls made before creation or after
// destruction take the fallback. IsFrameWnd is what makes the static_cast valid.
CFrameWnd* AsFrame(CWnd* pSite)
{
    return (pSite && pSite->GetSafeHwnd() && pSite->IsFrameWnd()) ? static_cast<CFrameWnd*>(pSite) : NULL;
}

CMDIFrameWnd* AsMDIFrame(CWnd* pSite)
{
    CFrameWnd* pFrame = AsFrame(pSite);
    return (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) ? static_cast<CMDIFrameWnd*>(pFrame) : NULL;
}

// The template's shared menu (an MDI template's), NULL for others.
HMENU SharedMenuOf(CDocTemplate* pTemplate)
{
    CMultiDocTemplate* pMulti = DYNAMIC_DOWNCAST(CMultiDocTemplate, pTemplate);
    return pMulti ? pMulti->m_hMenuShared : NULL;
}
} // namespace

BOOL AFXAPI QKVIsFrameSite(CWnd* pSite)
{
    return AsFrame(pSite) != NULL;
}

void AFXAPI QKVRecalcSiteLayout(CWnd* pSite, BOOL bDelay)
{
    if (!pSite || !pSite->GetSafeHwnd())
        return;
    if (CFrameWnd* pFrame = AsFrame(pSite))
    {
        if (bDelay)
            pFrame->DelayRecalcLayout(FALSE);
        else
            pFrame->RecalcLayout(FALSE);
        return;
    }
    CRect rc;
    pSite->GetClientRect(&rc);
    // Sent, not posted, so a plain window is laid out before this returns, whatever bDelay says.
    // An 800 by 600 client area packs 800 into the low word and 600 into the high word.
    pSite->SendMessage(WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
}

BOOL AFXAPI QKVFlushSiteLayout(CWnd* pSite)
{
    CFrameWnd* pFrame = AsFrame(pSite);
    if (!pFrame || !(pFrame->m_nIdleFlags & CFrameWnd::idleLayout))
        return FALSE;
    BOOL bNotify = (pFrame->m_nIdleFlags & CFrameWnd::idleNotify) != 0;
    // Cleared before the layout runs, so a request raised during RecalcLayout stays pending;
    // bNotify must therefore be read first.
    pFrame->m_nIdleFlags &= ~(CFrameWnd::idleLayout | CFrameWnd::idleNotify);
    pFrame->RecalcLayout(bNotify);
    return TRUE;
}

void AFXAPI QKVSetSiteIdleFlags(CWnd* pSite, UINT nFlags)
{
    if (CFrameWnd* pFrame = AsFrame(pSite))
        pFrame->m_nIdleFlags |= nFlags;
}

BOOL AFXAPI QKVIsSiteInHelpMode(CWnd* pSite)
{
    CFrameWnd* pFrame = AsFrame(pSite);
    return pFrame && pFrame->m_bHelpMode;
}

void AFXAPI QKVUpdateSiteFrameMenu(CWnd* pSite)
{
    if (CFrameWnd* pFrame = AsFrame(pSite))
        pFrame->OnUpdateFrameMenu(NULL);
}

BOOL AFXAPI QKVIsMDIFrameSite(CWnd* pSite)
{
    return AsMDIFrame(pSite) != NULL;
}

HWND AFXAPI QKVGetMDIClient(CWnd* pSite)
{
    CMDIFrameWnd* pFrame = AsMDIFrame(pSite);
    return pFrame ? pFrame->m_hWndMDIClient : NULL;
}

UINT AFXAPI QKVGetActiveDocTemplateId(CWnd* pSite, UINT nDefaultMenuID)
{
    CMDIFrameWnd* pFrame = AsMDIFrame(pSite);
    if (!pFrame)
        return 0;
    CMDIChildWnd* pChild = pFrame->MDIGetActive();
    if (!pChild)
        return nDefaultMenuID;
    CDocument* pDocument = pChild->GetActiveDocument();
    if (!pDocument)
        return pChild->m_nIDHelp;
    HMENU hMenu = pChild->m_hMenuShared;
    CDocTemplate* pOwn = pDocument->GetDocTemplate();
    // SharedMenuOf gives NULL for a template that is not a CMultiDocTemplate, so such a template
    // matches a child whose m_hMenuShared is NULL.
    if (pOwn && SharedMenuOf(pOwn) == hMenu)
        return pOwn->m_nIDResource;
    CWinApp* pApp = AfxGetApp();
    if (pApp)
    {
        POSITION pos = pApp->GetFirstDocTemplatePosition();
        while (pos)
        {
            CDocTemplate* pTemplate = pApp->GetNextDocTemplate(pos);
            if (pTemplate && SharedMenuOf(pTemplate) == hMenu)
                return pTemplate->m_nIDResource;
        }
    }
    return 0;
}
