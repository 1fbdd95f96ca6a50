// The application's entry point: a main frame whose client area is the calendar control, opened on an
// empty calendar of its own in the work-week view of today.
#include "calendar/QKVCalendarControl.h"
#include "calendar/QKVCalendarView.h"

#include <framework/Frame.h>
#include <framework/WinApp.h>

namespace
{
class CMainFrame : public CFrameWnd
{
protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    CQKVCalendarControl m_wndCalendar;
};

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The first pane of the frame: the frame's layout gives it the whole client area.
    if (!m_wndCalendar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
        return -1;
    m_wndCalendar.SwitchActiveView(qkvCalendarWorkWeekView);
    return 0;
}

class CDunmarrowApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        CMainFrame* pFrame = new CMainFrame;
        if (!pFrame->Create(NULL, _T("Dunmarrow Calendar")))
        {
            delete pFrame;
            return FALSE;
        }
        m_pMainWnd = pFrame;
        pFrame->SetWindowPos(NULL, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
        pFrame->ShowWindow(m_nCmdShow);
        pFrame->UpdateWindow();
        return TRUE;
    }
} theApp;
} // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
