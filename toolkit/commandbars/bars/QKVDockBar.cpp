#include "commandbars/bars/QKVDockBar.h"

#include <framework/Gdi.h>

#include "common/QKVDrawHelpers.h"
#include "common/QKVMonitorHelper.h"
#include "commandbars/bars/QKVMouseManager.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVDialogBar.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVToolBar.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CQKVDockBar, CWnd)

BEGIN_MESSAGE_MAP(CQKVDockBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_PAINT()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_ERASEBKGND()
    ON_WM_RBUTTONDOWN()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CQKVDockBar::CQKVDockBar() : m_dwStyle(0), m_pCommandBars(NULL), m_bBarsMoved(FALSE)
{
    m_arrBars.Add(NULL);
    RegisterWindowClass(NULL, _T("QKVDockBar"), 0);
}

CQKVDockBar::~CQKVDockBar()
{
}

BOOL CQKVDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & 0x40FFFF;
    static const LPCTSTR kTexts[4] = {_T("qkvBarTop"), _T("qkvBarBottom"), _T("qkvBarLeft"), _T("qkvBarRight")};
    return CreateEx(0, _T("QKVDockBar"), kTexts[GetPosition()], dwStyle & 0xFFFF0000, 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : NULL, (HMENU)(UINT_PTR)nID);
}

BOOL CQKVDockBar::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS;
    return CWnd::PreCreateWindow(cs);
}

int CQKVDockBar::GetPosition() const
{
    if (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM))
        return qkvBarTop;
    if (m_dwStyle & (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP))
        return qkvBarBottom;
    if (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT))
        return qkvBarLeft;
    return qkvBarRight;
}

void CQKVDockBar::Transpose(CRect& rc) const
{
    if (IsVerticalDock())
        rc = CRect(rc.top, rc.left, rc.bottom, rc.right);
}

int CQKVDockBar::GetBarCount() const
{
    int nCount = 0;
    for (int i = 0; i < m_arrBars.GetSize(); i++)
        nCount += m_arrBars[i] ? 1 : 0;
    return nCount;
}

int CQKVDockBar::FindBar(CQKVToolBar* pBar, int nPosExclude) const
{
    for (int i = 0; i < m_arrBars.GetSize(); i++)
    {
        if (i != nPosExclude && m_arrBars[i] == pBar)
            return i;
    }
    return -1;
}

void CQKVDockBar::GetRowBars(int nPos, CArray<CQKVToolBar*, CQKVToolBar*>& arrBars) const
{
    arrBars.RemoveAll();
    if (nPos < 0 || nPos >= m_arrBars.GetSize())
        return;
    int nStart = nPos;
    while (nStart > 0 && m_arrBars[nStart - 1])
        nStart--;
    for (int i = nStart; i < m_arrBars.GetSize() && (i == nStart || m_arrBars[i]); i++)
    {
        CQKVToolBar* pBar = m_arrBars[i];
        if (pBar && pBar->IsVisible() && pBar->GetSafeHwnd())
            arrBars.Add(pBar);
    }
    BOOL bVertical = IsVerticalDock();
    std::stable_sort(arrBars.GetData(), arrBars.GetData() + arrBars.GetSize(),
                     [bVertical](CQKVToolBar* a, CQKVToolBar* b) {
                         CRect ra, rb;
                         a->GetWindowRect(&ra);
                         b->GetWindowRect(&rb);
                         return bVertical ? ra.top < rb.top : ra.left < rb.left;
                     });
}

DWORD CQKVDockBar::GetDockLayoutMode(CQKVToolBar* pBar) const
{
    DWORD dwMode = IsVerticalDock() ? QKV_LM_VERTDOCK : (QKV_LM_HORZ | QKV_LM_HORZDOCK);
    if (pBar->GetFlags() & qkvFlagStretched)
        dwMode |= QKV_LM_STRETCH;
    if (pBar->GetFlags() & qkvFlagHideWrap)
        dwMode |= QKV_LM_HIDEWRAP;
    return dwMode;
}

// ---------------------------------------------------------------------------------------------------------------
// Docking and removing

CQKVToolBar* CQKVDockBar::GetDockedRibbon() const
{
    CQKVToolBar* pMenuBar = m_pCommandBars ? m_pCommandBars->GetMenuBar() : NULL;
    return pMenuBar && pMenuBar->GetType() == qkvBarTypeRibbon && FindBar(pMenuBar) >= 0 ? pMenuBar : NULL;
}

// Finds where a bar dropped at rc joins the dock: the row its centre falls in, or a new row before the
// first or between rows when it lands on their boundary, or at the end. The docked ribbon's row stays its
// own. Answers the index to insert the bar at.
int CQKVDockBar::InsertBar(CQKVToolBar* pBar, CRect rc)
{
    Transpose(rc);
    int nCentre = rc.CenterPoint().y;
    int nPreviousFar = 0;
    BOOL bFirstRow = TRUE;
    // The ribbon keeps its row to itself: other bars go below it.
    CQKVToolBar* pRibbon = GetDockedRibbon();
    BOOL bSkipFirstRow = pRibbon && pRibbon != pBar;
    // Rows: the runs of entries between NULLs; each starts right after a NULL.
    for (int i = 0; i < m_arrBars.GetSize(); i++)
    {
        if (m_arrBars[i] != NULL)
            continue;
        if (i + 1 >= m_arrBars.GetSize())
            break;
        int nFar = 0;
        for (int j = i + 1; j < m_arrBars.GetSize() && m_arrBars[j]; j++)
        {
            CQKVToolBar* pRowBar = m_arrBars[j];
            if (!pRowBar->IsVisible() || !pRowBar->GetSafeHwnd())
                continue;
            CRect rcBar;
            pRowBar->GetWindowRect(&rcBar);
            ScreenToClient(&rcBar);
            Transpose(rcBar);
            nFar = QKVMax(nFar, rcBar.bottom);
        }
        if (bFirstRow && bSkipFirstRow)
        {
            nPreviousFar = nFar;
            bFirstRow = FALSE;
            continue;
        }
        if (nCentre < 0 || (!bFirstRow && nCentre == nPreviousFar))
        {
            // A new row in front of this one.
            m_arrBars.InsertAt(i + 1, (CQKVToolBar*)NULL);
            return i + 1;
        }
        if (nFar > nCentre)
            return i + 1;
        nPreviousFar = nFar;
        bFirstRow = FALSE;
    }
    // A new row at the end.
    if (m_arrBars[m_arrBars.GetSize() - 1] != NULL)
        m_arrBars.Add(NULL);
    m_arrBars.Add(NULL);
    return (int)m_arrBars.GetSize() - 1;
}

// Docks a bar here: where lpRect falls (remembered as the bar's last dock place), or in a new row at the
// end without one. The bar then leaves its old dock (or its old entry in this one), stretched bars get
// rows of their own, and the frame is laid out again.
void CQKVDockBar::DockCommandBar(CQKVToolBar* pBar, LPCRECT lpRect)
{
    int nExisting = FindBar(pBar);
    if (nExisting >= 0)
    {
        if (!lpRect)
            return;
        CRect rcWindow;
        pBar->GetWindowRect(&rcWindow);
        if (rcWindow == *lpRect)
            return;
    }

    int nNew;
    CQKVDockContext* pContext = pBar->GetDockContext();
    if (lpRect)
    {
        CRect rc = *lpRect;
        ScreenToClient(&rc);
        nNew = InsertBar(pBar, rc);
        m_arrBars.InsertAt(nNew, pBar);
        if (pContext)
            pContext->m_rectMRUDockPos = rc;
    }
    else
    {
        if (m_arrBars[m_arrBars.GetSize() - 1] != NULL)
            m_arrBars.Add(NULL);
        nNew = (int)m_arrBars.GetSize();
        m_arrBars.Add(pBar);
        m_arrBars.Add(NULL);
        if (pContext)
            pContext->m_rectMRUDockPos.SetRectEmpty();
    }

    if (pBar->GetSafeHwnd() && ::GetParent(pBar->m_hWnd) != m_hWnd)
        ::SetParent(pBar->m_hWnd, m_hWnd);

    CQKVDockBar* pOldDock = pBar->GetDockBar();
    if (pOldDock == this)
        RemoveCommandBar(pBar, nNew);
    else if (pOldDock)
        pOldDock->RemoveCommandBar(pBar);
    pBar->SetDockBar(this);
    SeparateStretchedBars();
    if (m_pCommandBars)
        m_pCommandBars->RecalcFrameLayout(TRUE);
}

BOOL CQKVDockBar::RemoveCommandBar(CQKVToolBar* pBar, int nPosExclude)
{
    int nPos = FindBar(pBar, nPosExclude);
    if (nPos < 0)
        return FALSE;
    m_arrBars.RemoveAt(nPos);
    // Two row breaks side by side collapse into one (the leading break always stays).
    for (int i = (int)m_arrBars.GetSize() - 1; i > 0; i--)
    {
        if (m_arrBars[i] == NULL && m_arrBars[i - 1] == NULL)
            m_arrBars.RemoveAt(i);
    }
    if (nPosExclude < 0 && pBar->GetDockBar() == this)
        pBar->SetDockBar(NULL);
    if (m_pCommandBars)
        m_pCommandBars->RecalcFrameLayout(TRUE);
    return TRUE;
}

void CQKVDockBar::SeparateStretchedBars()
{
    for (int i = 1; i < m_arrBars.GetSize(); i++)
    {
        CQKVToolBar* pBar = m_arrBars[i];
        if (!pBar || !(pBar->GetFlags() & qkvFlagStretched))
            continue;
        if (m_arrBars[i - 1] != NULL)
        {
            m_arrBars.InsertAt(i, (CQKVToolBar*)NULL);
            i++;
        }
        if (i + 1 < m_arrBars.GetSize() && m_arrBars[i + 1] != NULL)
            m_arrBars.InsertAt(i + 1, (CQKVToolBar*)NULL);
    }
    if (m_arrBars[m_arrBars.GetSize() - 1] != NULL)
        m_arrBars.Add(NULL);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

// Lays out one row of docked bars along nLength: every bar wants its remembered place, overlaps push
// bars along in their order, the row is kept inside its length, and bars that can hide controls shrink
// before anything wraps. Answers the index of a bar that must go to a row of its own (the caller moves it
// and lays out again), or -1 when the row fits; the row's thickness is given back in nThickness. Only
// with bCommit are the windows moved.
int CQKVDockBar::LayoutRow(CDockInfoArray& arrInfo, int nLength, BOOL bCommit, int nOffset, int& nThickness,
                           AFX_SIZEPARENTPARAMS* lpLayout)
{
    MeasureRowBars(arrInfo, nLength);
    PushOverlapsAlong(arrInfo);
    KeepInsideRow(arrInfo, nLength);
    int nWrap = ShrinkRowToFit(arrInfo, nLength);
    if (nWrap >= 0)
        return nWrap;
    nThickness = GetRowThickness(arrInfo);
    if (bCommit)
        PlaceRowBars(arrInfo, nLength, nOffset, nThickness, lpLayout);
    return -1;
}

// Each bar's size for the row length, at its remembered place.
void CQKVDockBar::MeasureRowBars(CDockInfoArray& arrInfo, int nLength)
{
    BOOL bVertical = IsVerticalDock();
    for (int i = 0; i < (int)arrInfo.GetSize(); i++)
    {
        DOCK_INFO& info = arrInfo[i];
        CSize sz = info.pBar->CalcDockingLayout(nLength, GetDockLayoutMode(info.pBar));
        int nAlong = bVertical ? sz.cy : sz.cx;
        int nAcross = bVertical ? sz.cx : sz.cy;
        CRect rcMRU = info.pBar->GetDockContext() ? info.pBar->GetDockContext()->m_rectMRUDockPos : CRect(0, 0, 0, 0);
        Transpose(rcMRU);
        info.rcMRUPos = rcMRU;
        info.rcBar = CRect(rcMRU.left, 0, rcMRU.left + nAlong, nAcross);
        info.nMinWidth = nAlong;
        info.nTotalWidth = nAlong;
    }
}

// Sorts the bars by left edge (an earlier entry first where they start together), then walks them left
// to right moving overlaps right; where an earlier entry that has not moved overlaps a later one, the
// later one takes its place and the walk starts again.
void CQKVDockBar::PushOverlapsAlong(CDockInfoArray& arrInfo)
{
    int nCount = (int)arrInfo.GetSize();
    std::stable_sort(arrInfo.GetData(), arrInfo.GetData() + nCount, [](const DOCK_INFO& a, const DOCK_INFO& b) {
        return a.rcBar.left != b.rcBar.left ? a.rcBar.left < b.rcBar.left : a.nIndex < b.nIndex;
    });

    CArray<BOOL, BOOL> arrMoved;
    arrMoved.SetSize(nCount);
    for (int i = 0; i < nCount; i++)
        arrMoved[i] = FALSE;
    for (int i = 1; i < nCount; i++)
    {
        DOCK_INFO& prev = arrInfo[i - 1];
        DOCK_INFO& cur = arrInfo[i];
        if (cur.rcBar.left >= prev.rcBar.right)
            continue;
        if (!arrMoved[i - 1] && prev.nIndex > cur.nIndex)
        {
            prev.rcBar.OffsetRect(cur.rcBar.right - prev.rcBar.left, 0);
            DOCK_INFO tmp = prev;
            prev = cur;
            cur = tmp;
            arrMoved[i] = TRUE;
            i = 0;
            continue;
        }
        cur.rcBar.OffsetRect(prev.rcBar.right - cur.rcBar.left, 0);
        arrMoved[i] = TRUE;
    }
}

// Right to left against the row's end, then left to right again so that no overlap remains.
void CQKVDockBar::KeepInsideRow(CDockInfoArray& arrInfo, int nLength)
{
    int nCount = (int)arrInfo.GetSize();
    int nLimit = nLength;
    for (int i = nCount - 1; i >= 0; i--)
    {
        DOCK_INFO& info = arrInfo[i];
        if (info.rcBar.right > nLimit)
            info.rcBar.OffsetRect(nLimit - info.rcBar.right, 0);
        nLimit = info.rcBar.left;
    }
    for (int i = 0; i < nCount; i++)
    {
        int nMin = i == 0 ? 0 : arrInfo[i - 1].rcBar.right;
        if (arrInfo[i].rcBar.left < nMin)
            arrInfo[i].rcBar.OffsetRect(nMin - arrInfo[i].rcBar.left, 0);
    }
}

// A row still too long: bars that hide what does not fit shrink, from the right, down to their least
// length. Answers the index of the rightmost bar when even that is not enough (it wraps), else -1.
int CQKVDockBar::ShrinkRowToFit(CDockInfoArray& arrInfo, int nLength)
{
    int nCount = (int)arrInfo.GetSize();
    if (nCount == 0 || arrInfo[nCount - 1].rcBar.right <= nLength)
        return -1;
    BOOL bVertical = IsVerticalDock();
    for (int i = 0; i < nCount; i++)
    {
        DOCK_INFO& info = arrInfo[i];
        if (info.pBar->GetFlags() & qkvFlagHideWrap)
        {
            CSize szMin = info.pBar->CalcDockingLayout(1, GetDockLayoutMode(info.pBar));
            info.nMinWidth = bVertical ? szMin.cy : szMin.cx;
        }
        else
        {
            info.nMinWidth = nLength;
        }
    }
    int nLimitRight = nLength;
    for (int i = nCount - 1; i >= 0; i--)
    {
        DOCK_INFO& info = arrInfo[i];
        int nSumLeft = 0;
        for (int k = 0; k < i; k++)
            nSumLeft += arrInfo[k].nMinWidth;
        int nRight = info.rcBar.right;
        int nLeft = QKVMax(QKVMin(info.rcMRUPos.left, info.rcBar.left), info.rcBar.left + nLimitRight - nRight);
        nLeft = QKVMax(nLeft, nSumLeft);
        nLeft = QKVMin(nLeft, nLimitRight - info.nMinWidth);
        if ((nLimitRight - nLeft < info.nMinWidth || nLeft < nSumLeft) && nCount > 1)
        {
            int nRightmost = 0;
            for (int k = 1; k < nCount; k++)
                if (arrInfo[k].rcBar.left >= arrInfo[nRightmost].rcBar.left)
                    nRightmost = k;
            return nRightmost;
        }
        info.rcBar.left = nLeft;
        info.rcBar.right = nLimitRight;
        nLimitRight = QKVMax(nLeft, 0);
    }
    return -1;
}

// The row's thickness: the thickest bar at its final length.
int CQKVDockBar::GetRowThickness(CDockInfoArray& arrInfo)
{
    BOOL bVertical = IsVerticalDock();
    int nThickness = 0;
    for (int i = 0; i < (int)arrInfo.GetSize(); i++)
    {
        DOCK_INFO& info = arrInfo[i];
        CSize sz = info.pBar->CalcDockingLayout(info.rcBar.Width(), GetDockLayoutMode(info.pBar));
        nThickness = QKVMax(nThickness, bVertical ? (int)sz.cx : (int)sz.cy);
    }
    return nThickness;
}

// Commits each bar's layout at its length and the row's thickness (a shared stretched bar spans the gap
// to its neighbours) and moves the windows that changed, in the caller's deferred batch when there is one.
void CQKVDockBar::PlaceRowBars(CDockInfoArray& arrInfo, int nLength, int nOffset, int nThickness,
                               AFX_SIZEPARENTPARAMS* lpLayout)
{
    int nCount = (int)arrInfo.GetSize();
    for (int i = 0; i < nCount; i++)
    {
        DOCK_INFO& info = arrInfo[i];
        DWORD dwMode = GetDockLayoutMode(info.pBar) | QKV_LM_COMMIT;
        if (info.pBar->GetFlags() & qkvFlagStretchedShared)
        {
            int nRight = i + 1 < nCount ? arrInfo[i + 1].rcBar.left : nLength;
            int nLeft = i > 0 ? QKVMin(info.rcBar.left, arrInfo[i - 1].rcBar.right) : info.rcBar.left;
            info.rcBar.left = nLeft;
            info.rcBar.right = nRight;
            dwMode |= QKV_LM_STRETCH;
        }
        info.pBar->CalcDockingLayout(info.rcBar.Width(), dwMode, nThickness);
        if (info.pBar->GetDockContext())
            info.pBar->GetDockContext()->m_uMRUDockPosition = GetPosition();
        CRect rcWindow(info.rcBar.left, nOffset, info.rcBar.right, nOffset + nThickness);
        Transpose(rcWindow);
        CRect rcOld;
        info.pBar->GetWindowRect(&rcOld);
        ScreenToClient(&rcOld);
        if (rcOld != rcWindow)
        {
            // The batch begins with the first bar that moves: a layout that moves nothing costs no batch.
            // The erase the system would run on the dock after each move waits for the paint that follows.
            if (lpLayout && !lpLayout->hDWP)
                lpLayout->hDWP = ::BeginDeferWindowPos((int)m_arrBars.GetSize());
            if (lpLayout && lpLayout->hDWP)
                lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, info.pBar->m_hWnd, NULL, rcWindow.left, rcWindow.top,
                                                  rcWindow.Width(), rcWindow.Height(),
                                                  SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_DEFERERASE);
            else
                info.pBar->SetWindowPos(NULL, rcWindow.left, rcWindow.top, rcWindow.Width(), rcWindow.Height(),
                                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE);
            info.pBar->Redraw();
            m_bBarsMoved = TRUE;
        }
    }
}

int CQKVDockBar::AdjustRow(CDockInfoArray& arrInfo, int nLength, int nOffset, AFX_SIZEPARENTPARAMS* lpLayout,
                           CArray<CQKVToolBar*, CQKVToolBar*>& arrOverflow)
{
    int nThickness = 0;
    for (;;)
    {
        int nFailed = LayoutRow(arrInfo, nLength, FALSE, nOffset, nThickness, NULL);
        if (nFailed < 0)
            break;
        arrOverflow.InsertAt(0, arrInfo[nFailed].pBar);
        arrInfo.RemoveAt(nFailed);
    }
    if (lpLayout)
        LayoutRow(arrInfo, nLength, TRUE, nOffset, nThickness, lpLayout);
    return nThickness;
}

// Lays out the docked bars row by row and answers the dock's thickness. A row whose bars do not fit in
// nLength is split: the bars that fail are moved, in order, to a new visual row below, until every bar has
// a place. Windows are moved together in one deferred batch, and only when the layout is committed.
CSize CQKVDockBar::CalcLayout(int nLength, DWORD dwMode, AFX_SIZEPARENTPARAMS* lpLayout)
{
    BOOL bVertical = IsVerticalDock();
    CSize szStart(0, 0);
    if (dwMode & QKV_LM_STRETCH)
        szStart = bVertical ? CSize(0, 32767) : CSize(32767, 0);
    BOOL bCommit = lpLayout && lpLayout->hDWP;
    AFX_SIZEPARENTPARAMS layout;
    if (bCommit)
    {
        layout = *lpLayout;
        layout.hDWP = NULL;   // begun by the first bar that moves (PlaceRowBars)
    }

    int nOffset = 0;
    int i = 0;
    while (i < m_arrBars.GetSize())
    {
        if (m_arrBars[i] == NULL)
        {
            i++;
            continue;
        }
        CArray<CQKVToolBar*, CQKVToolBar*> arrPending;
        for (; i < m_arrBars.GetSize() && m_arrBars[i]; i++)
        {
            CQKVToolBar* pBar = m_arrBars[i];
            if (pBar->IsVisible() && pBar->GetSafeHwnd())
                arrPending.Add(pBar);
        }
        // One dock row may give several visual rows.
        int nGuard = 0;
        while (arrPending.GetSize() > 0 && nGuard++ < 64)
        {
            CDockInfoArray arrInfo;
            for (int k = 0; k < arrPending.GetSize(); k++)
            {
                DOCK_INFO info;
                info.pBar = arrPending[k];
                info.nIndex = FindBar(arrPending[k]);
                info.nMinWidth = info.nTotalWidth = 0;
                arrInfo.Add(info);
            }
            CArray<CQKVToolBar*, CQKVToolBar*> arrOverflow;
            nOffset += AdjustRow(arrInfo, nLength, nOffset, bCommit ? &layout : NULL, arrOverflow);
            arrPending.Copy(arrOverflow);
        }
    }
    if (bCommit && layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
    return bVertical ? CSize(QKVMax(szStart.cx, nOffset), szStart.cy) : CSize(szStart.cx, QKVMax(szStart.cy, nOffset));
}

// Takes the dock's strip off the frame's layout rectangle: the bars are laid out along the side, the strip
// is as thick as they need (at most the space left) and the dock is moved there with the frame's batch.
LRESULT CQKVDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    AFX_SIZEPARENTPARAMS* pLayout = (AFX_SIZEPARENTPARAMS*)lParam;
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    BOOL bVertical = IsVerticalDock();
    DWORD dwMode = bVertical ? QKV_LM_VERTDOCK : (QKV_LM_HORZ | QKV_LM_HORZDOCK);
    if (pLayout->bStretch)
        dwMode |= QKV_LM_STRETCH;
    CRect rc = pLayout->rect;
    int nLength = bVertical ? rc.Height() : rc.Width();
    CSize sz = CalcLayout(nLength, dwMode, pLayout);
    sz.cx = QKVMin(sz.cx, rc.Width());
    sz.cy = QKVMin(sz.cy, rc.Height());

    CRect rcDock = rc;
    switch (GetPosition())
    {
    case qkvBarTop:
        rcDock.bottom = rc.top + sz.cy;
        pLayout->rect.top += sz.cy;
        break;
    case qkvBarBottom:
        rcDock.top = rc.bottom - sz.cy;
        pLayout->rect.bottom -= sz.cy;
        break;
    case qkvBarLeft:
        rcDock.right = rc.left + sz.cx;
        pLayout->rect.left += sz.cx;
        break;
    default:
        rcDock.left = rc.right - sz.cx;
        pLayout->rect.right -= sz.cx;
        break;
    }
    if (bVertical)
    {
        pLayout->sizeTotal.cx += sz.cx;
        pLayout->sizeTotal.cy = QKVMax(pLayout->sizeTotal.cy, sz.cy);
    }
    else
    {
        pLayout->sizeTotal.cy += sz.cy;
        pLayout->sizeTotal.cx = QKVMax(pLayout->sizeTotal.cx, sz.cx);
    }
    // Moved with the frame's batch only when its rectangle changes; the erase the system would run on the frame
    // after the move waits for the paint that follows. The dock is painted again only when it takes a new
    // rectangle or a bar in it moved: a layout that changes nothing (the frame's second layout after a resize,
    // an idle layout) leaves every window as it is.
    if (pLayout->hDWP)
    {
        CRect rcOld;
        GetWindowRect(&rcOld);
        ::MapWindowPoints(NULL, ::GetParent(m_hWnd), (LPPOINT)&rcOld, 2);
        BOOL bNewRect = rcOld != rcDock;
        if (bNewRect)
            pLayout->hDWP = ::DeferWindowPos(pLayout->hDWP, m_hWnd, NULL, rcDock.left, rcDock.top, rcDock.Width(),
                                             rcDock.Height(), SWP_NOACTIVATE | SWP_NOZORDER | SWP_DEFERERASE);
        if (bNewRect || m_bBarsMoved)
            ::InvalidateRect(m_hWnd, NULL, FALSE);
    }
    m_bBarsMoved = FALSE;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Painting and mouse

void CQKVDockBar::OnPaint()
{
    CPaintDC dc(this);
    CQKVPaintManager* pPaintManager = m_pCommandBars ? m_pCommandBars->GetPaintManager() : CQKVPaintManager::GetGlobal();
    pPaintManager->FillDockBar(&dc, this);
}

LRESULT CQKVDockBar::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    CQKVPaintManager* pPaintManager = m_pCommandBars ? m_pCommandBars->GetPaintManager() : CQKVPaintManager::GetGlobal();
    pPaintManager->FillDockBar(CDC::FromHandle((HDC)wParam), this);
    return 1;
}

BOOL CQKVDockBar::OnEraseBkgnd(CDC* pDC)
{
    (void)pDC;
    return TRUE;
}

void CQKVDockBar::OnRButtonDown(UINT nFlags, CPoint point)
{
    (void)nFlags;
    if (!m_pCommandBars)
        return;
    CPoint pt = point;
    ClientToScreen(&pt);
    m_pCommandBars->ShowToolbarsContextMenu(NULL, pt);
}

LRESULT CQKVDockBar::OnNcHitTest(CPoint point)
{
    // The ribbon lets clicks through to the caption buttons under it; so does the dock bar holding it.
    if (GetPosition() == qkvBarTop && GetDockedRibbon())
        return HTTRANSPARENT;
    return CWnd::OnNcHitTest(point);
}

// ---------------------------------------------------------------------------------------------------------------
// CQKVDockContext

CQKVDockContext::CQKVDockContext(CQKVToolBar* pBar)
    : m_pBar(pBar), m_nHitTest(0), m_ptLast(0, 0), m_ptResizeAnchor(0, 0), m_uMRUDockPosition(qkvBarTop), m_rectMRUDockPos(0, 0, 0, 0),
      m_ptMRUFloatPos(100, 100), m_rectDragDock(0, 0, 0, 0), m_rectFrameDragHorz(0, 0, 0, 0)
{
}

CQKVDockContext::~CQKVDockContext()
{
}

void CQKVDockContext::KeepOnScreen(CRect& rc, const CRect& rcWork)
{
    if (rc.top > rcWork.bottom - 10)
        rc.OffsetRect(0, rcWork.bottom - 10 - rc.top);
    if (rc.bottom < rcWork.top + 10)
        rc.OffsetRect(0, rcWork.top + 10 - rc.bottom);
    if (rc.left > rcWork.right - 10)
        rc.OffsetRect(rcWork.right - 10 - rc.left, 0);
    if (rc.right < rcWork.left + 10)
        rc.OffsetRect(rcWork.left + 10 - rc.right, 0);
}

void CQKVDockContext::StartDrag(CPoint pt)
{
    int nMRUPosition = m_uMRUDockPosition;
    CRect rcMRU = m_rectMRUDockPos;
    BOOL bStartedDocked = m_pBar->GetPosition() != qkvBarFloating;
    m_nHitTest = 1;
    CRect rcWindow;
    m_pBar->GetWindowRect(&rcWindow);
    if (!rcWindow.PtInRect(pt))
        rcWindow.OffsetRect(pt.x - rcWindow.left - 2, pt.y - rcWindow.top - 2);
    m_rectDragDock = rcWindow;
    m_rectFrameDragHorz = rcWindow;
    m_ptLast = pt;
    ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));

    CQKVCommandBars* pCommandBars = m_pBar->GetCommandBars();
    CQKVMouseManager* pMouseManager = pCommandBars ? pCommandBars->GetMouseManager() : QKVGetThreadMouseManager();
    pMouseManager->LockMouseMove();
    Track();
    pMouseManager->UnlockMouseMove();

    if (m_pBar->GetPosition() == qkvBarFloating && m_pBar->GetSafeHwnd())
    {
        CRect rc;
        m_pBar->GetWindowRect(&rc);
        m_ptMRUFloatPos = rc.TopLeft();
        if (bStartedDocked)
        {
            m_uMRUDockPosition = nMRUPosition;
            m_rectMRUDockPos = rcMRU;
        }
    }
}

// Runs the drag of a floating bar's caption or edge until the button is let go or Escape is pressed,
// moving or resizing as the mouse goes. Delayed layouts are flushed at each step so the frame follows;
// the layout is marked changed so it is saved.
BOOL CQKVDockContext::Track()
{
    if (::GetCapture() != NULL)
        return FALSE;
    HWND hWnd = m_pBar->GetSafeHwnd();
    ::SetCapture(hWnd);
    CQKVCommandBars* pCommandBars = m_pBar->GetCommandBars();
    while (::GetCapture() == hWnd)
    {
        MSG msg;
        if (!QKVGetCaptureLoopMessage(&msg, hWnd))
            break;
        if (msg.message == WM_LBUTTONUP)
            break;
        if (msg.message == WM_MOUSEMOVE)
        {
            CPoint pt;
            ::GetCursorPos(&pt);
            if (pt != m_ptLast)
            {
                if (m_nHitTest == 1)
                    Move(pt);
                else if (m_pBar->IsDialogBar())
                    ResizeDialogBar(pt);
                else
                    ResizeToolBar(pt);
                m_ptLast = pt;
            }
        }
        else if (msg.message == WM_KEYDOWN)
        {
            if (msg.wParam == VK_ESCAPE)
                break;
        }
        else
        {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if (pCommandBars)
            pCommandBars->FlushDelayedLayout();
        hWnd = m_pBar->GetSafeHwnd();
    }
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    if (pCommandBars)
        pCommandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
    return TRUE;
}

// Follows the mouse while a bar is dragged: over a dock the bar allows, it is docked there at once; else a
// bar that may float is floated at its last floating width, moved the least needed to keep the cursor
// on it, and kept on the monitor's work area.
void CQKVDockContext::Move(CPoint pt)
{
    CPoint ptOffset = pt - m_ptLast;
    m_rectDragDock.OffsetRect(ptOffset);
    m_rectFrameDragHorz.OffsetRect(ptOffset);
    CQKVCommandBars* pCommandBars = m_pBar->GetCommandBars();
    if (!pCommandBars)
        return;

    static const DWORD kDockFlags[4] = {qkvFlagAlignTop, qkvFlagAlignBottom, qkvFlagAlignLeft, qkvFlagAlignRight};
    CQKVDockBar* pDock = pCommandBars->CanDock(pt, m_pBar->GetDockBar());
    if (pDock && (m_pBar->GetFlags() & kDockFlags[pDock->GetPosition()]))
    {
        BOOL bWasFloating = m_pBar->GetPosition() == qkvBarFloating;
        CQKVDockBar* pOld = m_pBar->GetDockBar();
        pCommandBars->DockCommandBar(m_pBar, m_rectDragDock, pDock);
        if (pOld != pDock || bWasFloating)
        {
            pCommandBars->RecalcFrameLayout(FALSE);
            m_pBar->GetWindowRect(&m_rectDragDock);
        }
        return;
    }
    if (!(m_pBar->GetFlags() & qkvFlagFloating))
        return;
    if (m_pBar->GetPosition() != qkvBarFloating)
    {
        pCommandBars->FloatCommandBar(m_pBar);
        pCommandBars->RecalcFrameLayout(FALSE);
        CSize sz = m_pBar->CalcDynamicLayout(-1, QKV_LM_HORZ | QKV_LM_MRUWIDTH | QKV_LM_COMMIT);
        CRect rc(m_rectFrameDragHorz.TopLeft(), sz);
        // The least move that puts the cursor inside.
        if (pt.x < rc.left)
            rc.OffsetRect(pt.x - rc.left, 0);
        else if (pt.x >= rc.right)
            rc.OffsetRect(pt.x - rc.right + 1, 0);
        if (pt.y < rc.top)
            rc.OffsetRect(0, pt.y - rc.top);
        else if (pt.y >= rc.bottom)
            rc.OffsetRect(0, pt.y - rc.bottom + 1);
        m_rectFrameDragHorz = rc;
    }
    CRect rcWork = QKVGetMonitorHelper()->GetWorkAreaFromPoint(pt);
    KeepOnScreen(m_rectFrameDragHorz, rcWork);
    m_pBar->SetWindowPos(NULL, m_rectFrameDragHorz.left, m_rectFrameDragHorz.top, m_rectFrameDragHorz.Width(),
                         m_rectFrameDragHorz.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Resizes a floating tool bar by the edge being dragged: the bar is laid out for the new length, the
// window keeps the opposite edge where it was, and it is kept on the monitor's work area.
void CQKVDockContext::ResizeToolBar(CPoint pt)
{
    CRect rc = m_rectFrameDragHorz;
    int nLength;
    DWORD dwMode;
    switch (m_nHitTest)
    {
    case HTLEFT:
        nLength = rc.right - pt.x;
        dwMode = QKV_LM_HORZ | QKV_LM_COMMIT;
        break;
    case HTRIGHT:
        nLength = pt.x - rc.left;
        dwMode = QKV_LM_HORZ | QKV_LM_COMMIT;
        break;
    case HTTOP:
        nLength = rc.bottom - pt.y;
        dwMode = QKV_LM_HORZ | QKV_LM_LENGTHY | QKV_LM_COMMIT;
        break;
    case HTBOTTOM:
        nLength = pt.y - rc.top;
        dwMode = QKV_LM_HORZ | QKV_LM_LENGTHY | QKV_LM_COMMIT;
        break;
    default:
        return;
    }
    nLength = QKVMax(nLength, 0);
    CSize sz = m_pBar->CalcDynamicLayout(nLength, dwMode);
    if (sz == rc.Size())
        return;
    CRect rcNew;
    switch (m_nHitTest)
    {
    case HTLEFT:
        rcNew = CRect(rc.right - sz.cx, rc.top, rc.right, rc.top + sz.cy);
        break;
    case HTTOP:
        rcNew = CRect(rc.left, rc.bottom - sz.cy, rc.left + sz.cx, rc.bottom);
        break;
    default:
        rcNew = CRect(rc.TopLeft(), sz);
        break;
    }
    CRect rcWork = QKVGetMonitorHelper()->GetWorkAreaFromWnd(m_pBar->GetSafeHwnd());
    KeepOnScreen(rcNew, rcWork);
    m_rectFrameDragHorz = rcNew;
    m_pBar->SetWindowPos(NULL, rcNew.left, rcNew.top, rcNew.Width(), rcNew.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    m_pBar->Redraw();
}

void CQKVDockContext::ResizeDialogBar(CPoint pt)
{
    CQKVDialogBar* pDialogBar = dynamic_cast<CQKVDialogBar*>(m_pBar);
    if (!pDialogBar)
        return;
    // Measured from the last size the bar took, so that a refused size does not make the edge lag.
    CRect rc = m_rectFrameDragHorz;
    CPoint ptDelta = pt - m_ptResizeAnchor;
    if (m_nHitTest == HTLEFT || m_nHitTest == HTTOPLEFT || m_nHitTest == HTBOTTOMLEFT)
        rc.left += ptDelta.x;
    if (m_nHitTest == HTRIGHT || m_nHitTest == HTTOPRIGHT || m_nHitTest == HTBOTTOMRIGHT)
        rc.right += ptDelta.x;
    if (m_nHitTest == HTTOP || m_nHitTest == HTTOPLEFT || m_nHitTest == HTTOPRIGHT)
        rc.top += ptDelta.y;
    if (m_nHitTest == HTBOTTOM || m_nHitTest == HTBOTTOMLEFT || m_nHitTest == HTBOTTOMRIGHT)
        rc.bottom += ptDelta.y;
    CRect rcWindow;
    m_pBar->GetWindowRect(&rcWindow);
    CRect rcWork = QKVGetMonitorHelper()->GetWorkAreaFromWnd(m_pBar->GetSafeHwnd());
    CRect rcMeet;
    if (rc.Size() == rcWindow.Size() || !rcMeet.IntersectRect(rc, rcWork))
        return;
    m_rectFrameDragHorz = rc;
    m_ptResizeAnchor = pt;
    pDialogBar->ResizeTo(rc, m_nHitTest);
}

void CQKVDockContext::StartResize(int nHitTest, CPoint pt)
{
    m_nHitTest = nHitTest;
    m_ptLast = pt;
    m_ptResizeAnchor = pt;
    m_pBar->GetWindowRect(&m_rectFrameDragHorz);
    Track();
    if (!m_pBar->GetSafeHwnd())
        return;
    m_pBar->GetWindowRect(&m_rectFrameDragHorz);
    if (m_pBar->GetPosition() == qkvBarFloating)
        m_ptMRUFloatPos = m_rectFrameDragHorz.TopLeft();
    m_pBar->SetWidth(m_rectFrameDragHorz.Width());
}

// A double click on a bar's gripper or caption: a floating bar goes back to where it was last docked, a
// docked one floats at its last floating place (or where it was docked) when the options allow it.
// FALSE when the bar may not move that way.
BOOL CQKVDockContext::ToggleDocking()
{
    CQKVCommandBars* pCommandBars = m_pBar->GetCommandBars();
    if (!pCommandBars)
        return FALSE;
    if (m_pBar->GetPosition() == qkvBarFloating)
    {
        if (!(m_pBar->GetFlags() & qkvFlagAlignAny) || m_uMRUDockPosition > qkvBarRight)
            return FALSE;
        CQKVDockBar* pDock = pCommandBars->GetDockBar(m_uMRUDockPosition);
        if (!pDock)
            return FALSE;
        CRect rcMRU = m_rectMRUDockPos;
        if (!rcMRU.IsRectEmpty())
        {
            pDock->ClientToScreen(&rcMRU);
            pCommandBars->DockCommandBar(m_pBar, rcMRU, pDock);
        }
        else
        {
            pCommandBars->DockCommandBar(m_pBar, NULL, pDock);
        }
        pCommandBars->RecalcFrameLayout();
    }
    else
    {
        if (!(m_pBar->GetFlags() & qkvFlagFloating) || !pCommandBars->GetCommandBarsOptions()->bDblClickFloat)
            return FALSE;
        CPoint pt = m_ptMRUFloatPos;
        if (pt.x <= 0 || pt.y <= 0)
        {
            CRect rcMRU = m_rectMRUDockPos;
            if (m_pBar->GetDockBar())
                m_pBar->GetDockBar()->ClientToScreen(&rcMRU);
            pt = rcMRU.TopLeft();
        }
        pCommandBars->FloatCommandBar(m_pBar);
        pCommandBars->RecalcFrameLayout();
        CSize sz = m_pBar->CalcDynamicLayout(-1, QKV_LM_HORZ | QKV_LM_MRUWIDTH | QKV_LM_COMMIT);
        m_pBar->SetWindowPos(NULL, pt.x, pt.y, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    pCommandBars->GetCommandBarsOptions()->bDirtyState = TRUE;
    return TRUE;
}
