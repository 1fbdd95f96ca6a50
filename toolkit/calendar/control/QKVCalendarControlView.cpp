#include "calendar/control/QKVCalendarControlView.h"

#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"
#include "calendar/control/QKVCalendarControlViewPrintOptions.h"
#include "calendar/dialogs/QKVCalendarPageSetupDialog.h"
#include "common/QKVDrawHelpers.h"

#include <framework/Controls.h>
#include <framework/FrameworkRes.h>
#include <framework/WinApp.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CQKVCalendarControlView, CView)

BEGIN_MESSAGE_MAP(CQKVCalendarControlView, CView)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_VSCROLL()
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
    ON_COMMAND(ID_EDIT_CUT, OnEditCut)
    ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
    ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateEditCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdateEditCommand)
END_MESSAGE_MAP()

CQKVCalendarControlView::CQKVCalendarControlView()
    : m_pExternalControl(NULL),
      m_bReleaseExternalControl(FALSE),
      m_pScrollBar(NULL),
      m_bShowCaptionBar(FALSE),
      m_pPrintOptions(new CQKVCalendarControlViewPrintOptions()),
      m_bPrintLayoutDirty(TRUE),
      m_pPrintRedrawLocked(NULL)
{
    m_printSavedState.bValid = FALSE;
    m_printSavedState.topRow = {0, FALSE};
    m_printTimeline.bValid = FALSE;
    m_printTimeline.nScaleID = 0;
    m_printTimeline.nIntervalWidth = 0;
    m_printTimeline.nPrintDays = 0;
    m_printTimeline.nPrintIntervalWidth = 0;
    m_rcPrintPageHeader.SetRectEmpty();
    m_rcPrintPageFooter.SetRectEmpty();
    m_rcPrintDateHeader.SetRectEmpty();
    m_rcPrintCalendar.SetRectEmpty();
    m_rcPrintBody.SetRectEmpty();
    // The embedded control's theme changes lay the view out too, not only an attached control's.
    m_Sink.Advise(m_wndCalendar.GetConnection(), QKV_NC_CALENDAR_THEME_CHANGED,
                  &CQKVCalendarControlView::OnThemeChanged);
}

CQKVCalendarControlView::~CQKVCalendarControlView()
{
    m_Sink.UnadviseAll();
    // The bar outlives the embedded control among the members: it lets go of the control first.
    if (CQKVCalendarCaptionBarTheme* pTheme = m_wndCaptionBar.GetTheme())
        pTheme->SetCalendarControl(NULL);
    ResetPrintState();
    if (m_pExternalControl && m_bReleaseExternalControl)
        m_pExternalControl->InternalRelease();
    m_pExternalControl = NULL;
    if (m_pPrintOptions)
        m_pPrintOptions->InternalRelease();
    m_pPrintOptions = NULL;
}

CQKVCalendarControl& CQKVCalendarControlView::GetCalendarCtrl()
{
    return m_pExternalControl ? *m_pExternalControl : m_wndCalendar;
}

CQKVCalendarCaptionBarControl& CQKVCalendarControlView::GetCalendarCaptionBarCtrl()
{
    return m_wndCaptionBar;
}

void CQKVCalendarControlView::SetCalendarCtrl(CQKVCalendarControl* pControl, BOOL bReleaseWhenDestroy)
{
    if (m_wndCalendar.GetSafeHwnd())
        m_wndCalendar.DestroyWindow();
    // A replaced control goes out of sight under the one now shown; the reference the view was given
    // with it is dropped once nothing of the view points at it any more.
    CQKVCalendarControl* pReplaced = m_pExternalControl != pControl ? m_pExternalControl : NULL;
    BOOL bReleaseReplaced = pReplaced && m_bReleaseExternalControl;
    if (pReplaced && pReplaced->GetSafeHwnd())
        pReplaced->ShowWindow(SW_HIDE);
    m_bReleaseExternalControl = bReleaseWhenDestroy;
    m_pExternalControl = pControl;
    // On a live view the control now shown needs a window (the embedded one has just lost its own).
    if (GetSafeHwnd())
    {
        if (!GetCalendarCtrl().GetSafeHwnd())
            CreateCalendarWindow();
        else
            GetCalendarCtrl().ShowWindow(SW_SHOWNA);
    }

    m_Sink.UnadviseAll();
    m_Sink.Advise(GetCalendarCtrl().GetConnection(), QKV_NC_CALENDAR_THEME_CHANGED,
                  &CQKVCalendarControlView::OnThemeChanged);
    // A shown caption bar follows the control now shown.
    CQKVCalendarCaptionBarTheme* pTheme = m_wndCaptionBar.GetTheme();
    if (pTheme && m_wndCaptionBar.GetSafeHwnd() && (m_wndCaptionBar.GetStyle() & WS_VISIBLE))
        pTheme->SetCalendarControl(&GetCalendarCtrl());
    AdjustLayout();
    if (bReleaseReplaced)
        pReplaced->InternalRelease();
}

void CQKVCalendarControlView::ShowCaptionBar(BOOL bShow)
{
    bShow = bShow ? TRUE : FALSE;
    if (m_bShowCaptionBar == bShow)
        return;
    m_bShowCaptionBar = bShow;
    AdjustLayout();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Places the caption bar at the top (its height from its own contents, shown or hidden as the view asks),
// the calendar control below it and the scroll bar beside the control, on the left in a right-to-left
// layout.
void CQKVCalendarControlView::AdjustLayout()
{
    if (!GetSafeHwnd())
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    int nWidth = rcClient.Width(), nHeight = rcClient.Height();
    CQKVCalendarControl& control = GetCalendarCtrl();

    int nCaptionHeight = 0;
    if (m_wndCaptionBar.GetSafeHwnd())
    {
        CQKVCalendarCaptionBarTheme* pTheme = m_wndCaptionBar.GetTheme();
        // Its own visibility, whether or not the view is on the screen yet.
        BOOL bVisible = (m_wndCaptionBar.GetStyle() & WS_VISIBLE) != 0;
        if (m_bShowCaptionBar)
        {
            nCaptionHeight = m_wndCaptionBar.CalcMinRect(FALSE).Height();
            if (!bVisible)
            {
                m_wndCaptionBar.ShowWindow(SW_SHOWNA);
                if (pTheme)
                    pTheme->SetCalendarControl(&control);
            }
        }
        else if (bVisible)
        {
            m_wndCaptionBar.ShowWindow(SW_HIDE);
            if (pTheme)
                pTheme->SetCalendarControl(NULL);
        }
        m_wndCaptionBar.MoveWindow(0, 0, nWidth, nCaptionHeight, TRUE);
    }

    if (!control.GetSafeHwnd())
        return;
    BOOL bRTL = (control.GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    int nScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
    int nControlHeight = std::max(0, nHeight - nCaptionHeight);
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd())
    {
        if (bRTL)
        {
            m_pScrollBar->MoveWindow(0, nCaptionHeight, nScrollWidth, nControlHeight, TRUE);
            control.MoveWindow(nScrollWidth, nCaptionHeight, nWidth - nScrollWidth, nControlHeight, TRUE);
        }
        else
        {
            control.MoveWindow(0, nCaptionHeight, nWidth - nScrollWidth, nControlHeight, TRUE);
            m_pScrollBar->MoveWindow(nWidth - nScrollWidth, nCaptionHeight, nScrollWidth, nControlHeight, TRUE);
        }
    }
    else
    {
        control.MoveWindow(0, nCaptionHeight, nWidth, nControlHeight, TRUE);
    }
}

void CQKVCalendarControlView::OnThemeChanged(QKV_NOTIFY_CODE /*dwCode*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    AdjustLayout();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

CScrollBar* CQKVCalendarControlView::GetScrollBarCtrl(int nBar) const
{
    if (nBar == SB_VERT && m_pScrollBar)
        return DYNAMIC_DOWNCAST(CScrollBar, m_pScrollBar);
    return CView::GetScrollBarCtrl(nBar);
}

void CQKVCalendarControlView::OnDraw(CDC* /*pDC*/)
{
    // The children paint themselves.
}

int CQKVCalendarControlView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    CRect rcEmpty(0, 0, 0, 0);
    if (!m_wndCaptionBar.Create(WS_CHILD | WS_TABSTOP, rcEmpty, this, QKV_IDC_CALENDAR_CAPTIONBAR))
        return -1;
    if (!CreateCalendarWindow())
        return -1;
    AdjustLayout();
    return 0;
}

BOOL CQKVCalendarControlView::CreateCalendarWindow()
{
    return GetCalendarCtrl().Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), this,
                                    QKV_IDC_CALENDAR_CONTROL);
}

BOOL CQKVCalendarControlView::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE;
}

void CQKVCalendarControlView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    AdjustLayout();
}

void CQKVCalendarControlView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    if (GetCalendarCtrl().GetSafeHwnd())
        GetCalendarCtrl().SetFocus();
}

void CQKVCalendarControlView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The lent scroll bar stands for the control's own: the control scrolls its active view.
    if (pScrollBar && m_pScrollBar && pScrollBar->GetSafeHwnd() == m_pScrollBar->GetSafeHwnd() &&
        GetCalendarCtrl().GetSafeHwnd())
        GetCalendarCtrl().SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), 0);
    CView::OnVScroll(nSBCode, nPos, pScrollBar);
}

// ------------------------------------------------------------------------------------------------
// Edit commands

void CQKVCalendarControlView::ForwardEditCommand(UINT nID, UINT nFallbackMessage)
{
    HWND hFocus = ::GetFocus();
    if (!hFocus)
        return;
    if (::SendMessage(hFocus, WM_COMMAND, nID, 0) == 0)
        ::SendMessage(hFocus, nFallbackMessage, 0, 0);
}

void CQKVCalendarControlView::OnEditUndo()
{
    GetCalendarCtrl().Undo();
}

void CQKVCalendarControlView::OnEditCut()
{
    ForwardEditCommand(ID_EDIT_CUT, WM_CUT);
}

void CQKVCalendarControlView::OnEditCopy()
{
    ForwardEditCommand(ID_EDIT_COPY, WM_COPY);
}

void CQKVCalendarControlView::OnEditPaste()
{
    ForwardEditCommand(ID_EDIT_PASTE, WM_PASTE);
}

void CQKVCalendarControlView::OnEditSelectAll()
{
    HWND hFocus = ::GetFocus();
    if (!hFocus)
        return;
    if (::SendMessage(hFocus, WM_COMMAND, ID_EDIT_SELECT_ALL, 0) != 0)
        return;
    // Only an edit window that has an edit object of ours (the in-place subject editor), not any
    // window that happens to have the focus.
    CWnd* pFocus = CWnd::FromHandlePermanent(hFocus);
    if (pFocus && pFocus->IsKindOf(RUNTIME_CLASS(CEdit)))
    {
        pFocus->SendMessage(EM_SETSEL, 0, -1);
        pFocus->SendMessage(EM_SCROLLCARET, 0, 0);
    }
}

void CQKVCalendarControlView::OnUpdateEditCommand(CCmdUI* pCmdUI)
{
    GetCalendarCtrl().OnUpdateEditCommand(pCmdUI);
}

// ------------------------------------------------------------------------------------------------
// Page setup

namespace
{
// A copy of a device handle; NULL for none or when memory runs out.
HGLOBAL CopyDeviceHandle(HGLOBAL hSource)
{
    SIZE_T nSize = hSource ? ::GlobalSize(hSource) : 0;
    if (nSize == 0)
        return NULL;
    HGLOBAL hCopy = ::GlobalAlloc(GMEM_MOVEABLE, nSize);
    const void* pSource = ::GlobalLock(hSource);
    void* pCopy = hCopy ? ::GlobalLock(hCopy) : NULL;
    if (pSource && pCopy)
        memcpy(pCopy, pSource, nSize);
    if (pCopy)
        ::GlobalUnlock(hCopy);
    if (pSource)
        ::GlobalUnlock(hSource);
    if (hCopy && (!pSource || !pCopy))
        hCopy = ::GlobalFree(hCopy);
    return hCopy;
}
} // namespace

void CQKVCalendarControlView::OnFilePageSetup()
{
    CQKVCalendarPageSetupDialog dlg(m_pPrintOptions, PSD_MARGINS, this);
    // The system dialog writes the user's paper and orientation into the handles while it runs, so it
    // works on copies of the application's: Cancel leaves the printer as it was.
    HGLOBAL hDevMode = NULL, hDevNames = NULL;
    if (::GetDefaultPrinterHandles(hDevMode, hDevNames))
    {
        dlg.m_psd.hDevMode = CopyDeviceHandle(hDevMode);
        dlg.m_psd.hDevNames = CopyDeviceHandle(hDevNames);
    }
    CWinApp* pApp = AfxGetApp();
    if (dlg.DoModal() == IDOK && pApp)
    {
        // The application's printer from now on; its old handles are no one else's.
        pApp->SelectPrinter(dlg.m_psd.hDevNames, dlg.m_psd.hDevMode, TRUE);
        return;
    }
    if (dlg.m_psd.hDevMode)
        ::GlobalFree(dlg.m_psd.hDevMode);
    if (dlg.m_psd.hDevNames)
        ::GlobalFree(dlg.m_psd.hDevNames);
}
