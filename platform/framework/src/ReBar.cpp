// CReBar and CReBarCtrl: a control bar over the common rebar control.
#include <framework/ReBar.h>
#include <framework/Controls.h>
#include <framework/Frame.h>
#include <framework/Gdi.h>

// Puts child windows into the bands of a common rebar control and fits that control into the
// frame's layout. Both AddBar overloads fill a band description and pass it to AddBandForBar,
// which measures the child, inserts the band and has the frame lay itself out. Later height
// changes come back as a reflected notification and lead to a delayed layout, in which
// CalcFixedLayout asks the control for its height.
IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)

BOOL CReBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls();
    return CWnd::Create(REBARCLASSNAME, NULL, dwStyle, rect, pParentWnd, nID);
}

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_NOTIFY_REFLECT(RBN_HEIGHTCHANGE, OnHeightChange)
END_MESSAGE_MAP()

CReBar::CReBar()
{
    SetBorders(0, 0, 0, 0);
}

CReBar::~CReBar()
{
    // Destroyed here and not left to the base destructor, because virtual calls made during
    // destruction still reach CReBar only while this body runs.
    DestroyWindow();
}

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // The CBRS_ bits are kept in m_dwStyle and taken out of the window style, where the same bits
    // mean other things to the control. This must come before the CCS_ and RBS_ bits are added, or
    // some of those would be stripped too.
    m_dwStyle = dwStyle & CBRS_ALL;
    dwStyle &= ~CBRS_ALL;
    dwStyle |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | RBS_VARHEIGHT | dwCtrlStyle |
               WS_CHILD;
    AfxInitCommonControls();
    return CWnd::Create(REBARCLASSNAME, NULL, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CReBar::AddBandForBar(CWnd* pBar, REBARBANDINFO* prbbi)
{
    if (m_hWnd == NULL || pBar == NULL || pBar->m_hWnd == NULL)
        return FALSE;
    // The band is at least as big as the bar wants to be.
    CSize size;
    CControlBar* pControlBar = DYNAMIC_DOWNCAST(CControlBar, pBar);
    BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    if (pControlBar != NULL)
    {
        size = pControlBar->CalcFixedLayout(FALSE, bHorz);
    }
    else
    {
        CRect rect;
        pBar->GetWindowRect(&rect);
        size = rect.Size();
    }
    prbbi->cbSize = sizeof(REBARBANDINFO);
    // Added to the mask with OR, so the text, bitmap or colour bits set by AddBar survive.
    prbbi->fMask |= RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_STYLE;
    prbbi->hwndChild = pBar->m_hWnd;
    // Band sizes run along and across the band, so a vertical bar swaps them: a child 30 wide and
    // 200 high gives cxMinChild 200 and cyMinChild 30.
    prbbi->cxMinChild = bHorz ? size.cx : size.cy;
    prbbi->cyMinChild = bHorz ? size.cy : size.cx;
    prbbi->wID = (UINT)pBar->GetDlgCtrlID();
    // Index -1 appends the band after the existing ones.
    if (!::SendMessage(m_hWnd, RB_INSERTBAND, (WPARAM)-1, (LPARAM)prbbi))
        return FALSE;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != NULL)
        pFrame->RecalcLayout();
    return TRUE;
}

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR pszText, CBitmap* pbmp, DWORD dwStyle)
{
    REBARBANDINFO rbbi = {};
    rbbi.fStyle = dwStyle;
    if (pszText != NULL)
    {
        rbbi.fMask |= RBBIM_TEXT;
        rbbi.lpText = const_cast<LPTSTR>(pszText);
    }
    if (pbmp != NULL)
    {
        rbbi.fMask |= RBBIM_BACKGROUND;
        rbbi.hbmBack = (HBITMAP)pbmp->GetSafeHandle();
    }
    return AddBandForBar(pBar, &rbbi);
}

BOOL CReBar::AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCTSTR pszText, DWORD dwStyle)
{
    REBARBANDINFO rbbi = {};
    rbbi.fStyle = dwStyle;
    rbbi.fMask = RBBIM_COLORS;
    rbbi.clrFore = clrFore;
    rbbi.clrBack = clrBack;
    if (pszText != NULL)
    {
        rbbi.fMask |= RBBIM_TEXT;
        rbbi.lpText = const_cast<LPTSTR>(pszText);
    }
    return AddBandForBar(pBar, &rbbi);
}

CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The rebar knows its own height for the width it has.
    CRect rectInside(0, 0, 0, 0);
    CalcInsideRect(rectInside, bHorz);
    // The inside rectangle starts empty, so borders taken off it leave a negative height, and
    // subtracting that adds them to the thickness.
    int nThickness = (int)::SendMessage(m_hWnd, RB_GETBARHEIGHT, 0, 0) - rectInside.Height();
    if (bHorz)
        return CSize(bStretch ? 32767 : 0, nThickness);
    return CSize(nThickness, bStretch ? 32767 : 0);
}

CSize CReBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & (LM_HORZ | LM_HORZDOCK)) != 0);
}

void CReBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    // The bands hold bars that update themselves.
}

INT_PTR CReBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    return CControlBar::OnToolHitTest(point, pTI);
}

void CReBar::OnHeightChange(NMHDR*, LRESULT* pResult)
{
    // Bands moved to another row: the frame makes room.
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame != NULL)
        pFrame->DelayRecalcLayout();
    *pResult = 0;
}

void CReBar::OnPaint()
{
    // Default hands the message to the rebar control's own window procedure, so the control paints
    // itself and CControlBar's painting is bypassed.
    Default();
}

BOOL CReBar::OnEraseBkgnd(CDC*)
{
    return (BOOL)Default();
}
