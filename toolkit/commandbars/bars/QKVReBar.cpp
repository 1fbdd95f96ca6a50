/*
 * Turns tool bars into bands of the frame's rebar and finds them again by the window each band
 * carries. No list is kept here: the rebar control's own bands are the only record, so lookup and
 * removal ask the control each time, and a tool bar needs its window before it can be added.
 */
#include "commandbars/bars/QKVReBar.h"

#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControls.h"

IMPLEMENT_DYNAMIC(CQKVReBar, CReBar)

CQKVReBar::CQKVReBar()
{
}

CQKVReBar::~CQKVReBar()
{
}

BOOL CQKVReBar::AddToolBar(CQKVToolBar* pBar, DWORD dwStyle)
{
    if (!m_hWnd || !pBar || !pBar->GetSafeHwnd())
        return FALSE;
    CSize sz = pBar->CalcDockingLayout(32000, QKV_LM_HORZ | QKV_LM_HORZDOCK | QKV_LM_COMMIT);
    pBar->SetWindowPos(NULL, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The band draws the gripper; the bar no longer belongs to a dock bar.
    pBar->SetShowGripper(FALSE);
    if (CQKVDockBar* pDockBar = pBar->GetDockBar())
        pDockBar->RemoveCommandBar(pBar);
    pBar->SetBarPosition(qkvBarTop);
    if (!AddBar(pBar, NULL, NULL, dwStyle))
        return FALSE;
    // AddBar put the new band at the end, so its index is the count less one. The mask names the
    // id alone, which leaves the band's other settings as AddBar made them.
    REBARBANDINFO rbbi = {};
    rbbi.cbSize = sizeof(rbbi);
    rbbi.fMask = RBBIM_ID;
    rbbi.wID = pBar->GetBarID();
    GetReBarCtrl().SetBandInfo(GetReBarCtrl().GetBandCount() - 1, &rbbi);
    return TRUE;
}

int CQKVReBar::FindBand(CQKVToolBar* pBar)
{
    if (!m_hWnd || !pBar)
        return -1;
    for (int i = (int)GetReBarCtrl().GetBandCount() - 1; i >= 0; i--)
    {
        REBARBANDINFO rbbi = {};
        rbbi.cbSize = sizeof(rbbi);
        rbbi.fMask = RBBIM_CHILD;
        // Without the NULL test, a bar that has no window would match a band that has no child.
        if (GetReBarCtrl().GetBandInfo(i, &rbbi) && rbbi.hwndChild && rbbi.hwndChild == pBar->GetSafeHwnd())
            return i;
    }
    return -1;
}

CQKVToolBar* CQKVReBar::GetBandToolBar(int nBand)
{
    if (!m_hWnd || nBand < 0 || nBand >= (int)GetReBarCtrl().GetBandCount())
        return NULL;
    REBARBANDINFO rbbi = {};
    rbbi.cbSize = sizeof(rbbi);
    rbbi.fMask = RBBIM_CHILD;
    if (!GetReBarCtrl().GetBandInfo(nBand, &rbbi) || !rbbi.hwndChild)
        return NULL;
    // A child without a permanent window object, or of another class, gives NULL.
    return dynamic_cast<CQKVToolBar*>(CWnd::FromHandlePermanent(rbbi.hwndChild));
}

void CQKVReBar::RemoveToolBar(CQKVToolBar* pBar)
{
    int nBand = FindBand(pBar);
    if (nBand >= 0)
        GetReBarCtrl().DeleteBand(nBand);
}
