/*
 * Keeps a calendar control stretched over the view's client area, and forwards focus and edit
 * commands to it. The control is not created or owned as an object here: SetCalendarCtrl must
 * supply it before the view's window is created, or OnCreate fails. Printing borrows the same
 * control, laying it out for the paper in OnPrint and for the window again in OnEndPrinting.
 */
#include "CalendarHostView.h"

#include "calendar/QKVCalendarControl.h"
#include "calendar/QKVCalendarPageSetupDialog.h"

#include <framework/FrameworkRes.h>
#include <framework/Print.h>

IMPLEMENT_DYNAMIC(CCalendarHostView, CView)

BEGIN_MESSAGE_MAP(CCalendarHostView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_COMMAND_RANGE(ID_EDIT_CLEAR, ID_EDIT_REDO, OnEditCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_CLEAR, ID_EDIT_REDO, OnUpdateEditCommand)
    ON_COMMAND(ID_FILE_PAGE_SETUP, OnFilePageSetup)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CCalendarHostView::CCalendarHostView() : m_pCalendar(NULL) {}

CCalendarHostView::~CCalendarHostView() {}

int CCalendarHostView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1 || !m_pCalendar)
        return -1;
    // Created with an empty rectangle, since OnSize gives the control its real size.
    if (!m_pCalendar->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
        return -1;
    return 0;
}

void CCalendarHostView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the control has no window, so the handle is tested as well as the
    // pointer.
    if (m_pCalendar && m_pCalendar->GetSafeHwnd())
        m_pCalendar->MoveWindow(0, 0, cx, cy);
}

// Reports the background as erased without painting, because the control covers the whole client
// area and erasing beneath it would only flicker.
BOOL CCalendarHostView::OnEraseBkgnd(CDC*) { return TRUE; }

void CCalendarHostView::OnSetFocus(CWnd*)
{
    if (m_pCalendar && m_pCalendar->GetSafeHwnd())
        m_pCalendar->SetFocus();
}

void CCalendarHostView::OnDraw(CDC*) {}

void CCalendarHostView::OnEditCommand(UINT nID)
{
    if (m_pCalendar)
        m_pCalendar->OnEditCommand(nID);
}

void CCalendarHostView::OnUpdateEditCommand(CCmdUI* pCmdUI)
{
    if (m_pCalendar)
        m_pCalendar->OnUpdateEditCommand(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CCalendarHostView::OnFilePageSetup()
{
    CQKVCalendarPageSetupDialog dlg(&m_printOptions, PSD_MARGINS, this);
    dlg.DoModal();
}

BOOL CCalendarHostView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // Limits the print dialog and the preview to the single page that OnPrint draws.
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

// One page: the active view laid out for the paper inside the margins, with the control's notifications
// off, and laid out for its window again afterwards.
void CCalendarHostView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_pCalendar)
        return;
    CRect rcPage = pInfo->m_rectDraw;
    // The margins are asked for in the logical units of this device context, the same units as the
    // page rectangle they are taken from.
    CRect rcMargins = m_printOptions.GetMarginsLP(pDC);
    rcPage.DeflateRect(rcMargins);
    m_pCalendar->EnableSendNotifications(FALSE);
    m_pCalendar->LockRedraw();
    m_pCalendar->AdjustLayout(pDC, rcPage);
    m_pCalendar->OnDraw(pDC);
    m_pCalendar->UnlockRedraw();
    m_pCalendar->EnableSendNotifications(TRUE);
}

void CCalendarHostView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CView::OnEndPrinting(pDC, pInfo);
    if (m_pCalendar && m_pCalendar->GetSafeHwnd())
    {
        // The restoring waits until printing ends because a preview may call OnPrint repeatedly,
        // each time leaving the control laid out for paper.
        m_pCalendar->AdjustLayout();
        m_pCalendar->RedrawControl();
    }
}
