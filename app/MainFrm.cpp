/*
 * Builds the main window's bars, applies the chosen theme, moves the keyboard focus between the
 * panes and guards the commands that replace or close the calendar. Creation sets up the status
 * bar, command bars and dialog bars in turn; loading the tool bar comes back here for the theme
 * combo box, whose later selections end in SetTheme, which passes the theme on to the command
 * bars, the frame and the view. Calendar commands, closing and the end of the session go through
 * the application's BeginCalendarCommand, and each successful begin is matched by
 * EndCalendarCommand. A refused close is put off and posted again when the frame is enabled.
 */
#include "MainFrm.h"

#include "DunmarrowApp.h"
#include "DunmarrowDoc.h"
#include "DunmarrowView.h"
#include "TestProbe.h"
#include "resource.h"

#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControl.h"
#include "commandbars/controls/QKVControlComboBox.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"

#include <framework/ModuleState.h>
#include <framework/WinApp.h>

// ---------------------------------------------------------------------------------------------------------------
// CDatePickerDialogBar

BEGIN_MESSAGE_MAP(CDatePickerDialogBar, CDialogBar)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

LRESULT CDatePickerDialogBar::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = HandleInitDialog(wParam, lParam);
    // The picker object takes over the control that the dialog template made; without that control
    // there is no window to set up, and the bar still initializes.
    if (m_wndDatePicker.SubclassDlgItem(IDC_DATEPICKER, this))
    {
        m_wndDatePicker.SetBorderStyle(3);
        m_wndDatePicker.SetShowWeekNumbers(TRUE);
    }
    return lResult;
}

void CDatePickerDialogBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    // A size message can arrive before WM_INITDIALOG has attached the picker; it then has no
    // window handle and there is nothing to move.
    if (m_wndDatePicker.GetSafeHwnd())
    {
        CRect rc;
        GetClientRect(&rc);
        m_wndDatePicker.MoveWindow(rc, TRUE);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CMainFrame

IMPLEMENT_DYNCREATE(CMainFrame, CQKVFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CQKVFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_ENABLE()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_MESSAGE(QKVWM_MAKECONTROL, OnCreateControl)
    ON_COMMAND_EX(ID_VIEW_DATEPICKER_BAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_YEAR_DATEPICKER_BAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_OPTIONS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_DATEPICKER_BAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_YEAR_DATEPICKER_BAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_OPTIONS_BAR, OnUpdateControlBarMenu)
    ON_NOTIFY(QKV_CBN_EXECUTE, ID_THEME_COMBO, OnThemeSelected)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : m_pStandardBar(NULL), m_nTheme(-1), m_nThemeData(-1) {}

CMainFrame::~CMainFrame() {}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The base fills in cs first, so the class name and the cleared client edge set below are not
    // overwritten by it.
    if (!CQKVFrameWnd::PreCreateWindow(cs))
        return FALSE;
    HICON hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    if (!RegisterWindowClass(AfxGetInstanceHandle(), _T("QKVMainFrame"), CS_DBLCLKS, hIcon))
        return FALSE;
    cs.lpszClass = _T("QKVMainFrame");
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

// Path of the library for style 1 to 3, in the Styles folder beside the executable and not the
// current directory: for C:\App\x.exe, style 1 gives C:\App\Styles\Office2007Silver.dll. Any other
// number gives an empty path, which SetTheme passes on for the themes that have no library.
CString AFX_CDECL CMainFrame::GetStylePath(int nStyle)
{
    static const TCHAR* const kLibraries[] = {_T("Office2007Silver.dll"), _T("Office2007Black.dll"),
                                              _T("Office2007Aqua.dll")};
    if (nStyle < 1 || nStyle > 3)
        return CString();
    TCHAR szModule[MAX_PATH] = {};
    GetModuleFileName(NULL, szModule, MAX_PATH);
    CString strPath(szModule);
    int nSlash = strPath.ReverseFind(_T('\\'));
    strPath = strPath.Left(nSlash + 1);
    return strPath + _T("Styles\\") + kLibraries[nStyle - 1];
}

// Fills pItems, which must have room for six entries, and returns how many were used. The first
// four are there in any case, so index 3 is the blue theme; silver and black follow only if their
// library file exists. Their data is 103 plus the style number, which SetTheme takes apart again.
int AFX_CDECL CMainFrame::GetThemeItems(THEMEITEM* pItems)
{
    int nCount = 0;
    pItems[nCount++] = {_T("Office 2000"), 0};
    pItems[nCount++] = {_T("Office XP"), 1};
    pItems[nCount++] = {_T("Office 2003"), 2};
    pItems[nCount++] = {_T("Office 2007 (Blue)"), 3};
    if (FileExists(GetStylePath(1)))
        pItems[nCount++] = {_T("Office 2007 (Silver)"), 104};
    if (FileExists(GetStylePath(2)))
        pItems[nCount++] = {_T("Office 2007 (Black)"), 105};
    return nCount;
}

// Builds the frame's bars: the status bar, then the command bars (menu and standard tool bar with their
// icons, the shortcuts, and the saved layout), then the three dialog bars. The options bar starts floating
// and hidden; the date picker is the only one shown.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Each return of -1 from here on makes the creation of the frame fail.
    if (CQKVFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndStatusBar.Create(this, 0x56008200, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, _countof(kIndicators)))
        return -1;

    if (!InitCommandBars())
        return -1;
    CQKVCommandBars* pCommandBars = CQKVFrameWnd::GetCommandBars();
    // The status bar draws with the command bars' looks and pictures.
    m_wndStatusBar.SetCommandBars(pCommandBars);
    // This theme lasts only while the menu and tool bar are loaded; SetTheme(3) below replaces it
    // once the command bars are complete.
    CQKVPaintManager::SetTheme(2);
    if (!pCommandBars->SetMenu(_T("Menu Bar"), IDR_MAINFRAME))
        return -1;
    // The pointer is kept because GetToolBarControl searches this bar; until it is set, the
    // lookups return NULL.
    m_pStandardBar = pCommandBars->AddToolBar(_T("Standard"), qkvBarTop);
    if (!m_pStandardBar || !m_pStandardBar->LoadToolBar(IDR_MAINFRAME, FALSE))
        return -1;
    pCommandBars->GetImageManager()->SetIconsFromToolBar(IDR_MAINFRAME, IDB_TOOLBAR_ICONS);
    // With a table of its own the shortcut manager alone translates keys (the frame lets its table go), and
    // the stored shortcuts loaded next have a table to replace.
    pCommandBars->GetShortcutManager()->SetAccelerators(IDR_MAINFRAME);
    // The saved layout and shortcuts are read, never written: the program does not save its bars.
    LoadCommandBars(_T("CommandBars"));

    EnableDocking(CBRS_ALIGN_ANY);
    // The value is the data of list item 3, the one OnCreateControl selects, so the combo box and
    // the theme agree from the start.
    SetTheme(3);

    if (!m_wndDatePickerBar.Create(this, IDD_DATEPICKER_BAR, 0x103C, ID_VIEW_DATEPICKER_BAR) ||
        !m_wndYearDatePickerBar.Create(this, IDD_YEAR_DATEPICKER_BAR, 0x203C, ID_VIEW_YEAR_DATEPICKER_BAR) ||
        !m_wndOptionsBar.Create(this, IDD_OPTIONS_BAR, 0x2038, ID_VIEW_OPTIONS_BAR))
        return -1;

    // Floating, the bar still takes its command states from this frame and sends it its buttons' commands.
    m_wndOptionsBar.SetOwner(this);
    // No side is allowed for docking, so the user can move the bar but not dock it to the frame.
    m_wndOptionsBar.EnableDocking(0);
    m_wndOptionsBar.SetWindowText(_T("Options"));
    ShowControlBar(&m_wndOptionsBar, FALSE, FALSE);
    FloatControlBar(&m_wndOptionsBar, CPoint(100, 200), CBRS_ALIGN_TOP);
    // Floating puts the bar into a frame of its own, shown; it stays hidden, and its frame with it.
    ShowControlBar(&m_wndOptionsBar, FALSE, FALSE);

    m_wndDatePickerBar.SetWindowText(_T("Date Picker"));
    ShowControlBar(&m_wndDatePickerBar, TRUE, FALSE);
    ShowControlBar(&m_wndYearDatePickerBar, FALSE, FALSE);
    return 0;
}

// While the tool bar loads, the command bars ask the frame for each button's control: the theme button
// becomes the "Theme:" combo box, shown only with this program's document template.
LRESULT CMainFrame::OnCreateControl(WPARAM, LPARAM lParam)
{
    QKV_MAKECONTROL_REQUEST* pRequest = (QKV_MAKECONTROL_REQUEST*)lParam;
    // FALSE leaves the request unanswered for buttons other than the theme button.
    if (!pRequest || pRequest->nID != ID_THEME_COMBO)
        return FALSE;
    // The combo box belongs to the command bars of the bar that asks; the frame's own are used
    // when the request names no bar.
    CQKVControlComboBox* pCombo =
        new CQKVControlComboBox(pRequest->pCommandBar ? pRequest->pCommandBar->GetCommandBars() : CQKVFrameWnd::GetCommandBars());
    pCombo->SetCaption(_T("Theme:"));
    pCombo->SetStyle(qkvStyleCaptionOnly);
    // 200 pixels at 96 dpi; with larger fonts the caption and the items grow, and so must the box.
    CWindowDC dcScreen(NULL);
    pCombo->SetWidth(::MulDiv(200, dcScreen.GetDeviceCaps(LOGPIXELSX), 96));
    pCombo->SetFlags(qkvControlFlagManualUpdate);
    pCombo->GetDocTemplatesAssigned().SetAt(IDR_MAINFRAME, TRUE);

    HWND hList = pCombo->GetListBoxWindow();
    // Six is the most GetThemeItems can write; a theme added there needs a larger array here.
    THEMEITEM items[6];
    int nCount = GetThemeItems(items);
    for (int i = 0; i < nCount && hList; i++)
    {
        // The data is stored at the index LB_ADDSTRING returns, so text and theme stay together
        // wherever the list puts the item.
        int nItem = (int)::SendMessage(hList, LB_ADDSTRING, 0, (LPARAM)items[i].lpszText);
        ::SendMessage(hList, LB_SETITEMDATA, nItem, items[i].nData);
    }
    pCombo->SetCurSel(3);
    pRequest->pControl = pCombo;
    return TRUE;
}

CQKVControl* CMainFrame::GetToolBarControl(int nID) const
{
    return m_pStandardBar ? m_pStandardBar->GetControls()->FindControlById(nID) : NULL;
}

// NULL before the tool bar exists, when it has no such control, or when the control is not a combo
// box.
CQKVControlComboBox* CMainFrame::GetThemeCombo() const
{
    return dynamic_cast<CQKVControlComboBox*>(GetToolBarControl(ID_THEME_COMBO));
}

// Applies the theme stored with the selected item. The index alone would not do: without the
// silver library, black is item 4, but its data is still 105. With no valid selection nothing
// changes and the result is left as it was.
void CMainFrame::OnThemeSelected(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMQKVCONTROL* pNM = (NMQKVCONTROL*)pNMHDR;
    CQKVControlComboBox* pCombo = pNM ? dynamic_cast<CQKVControlComboBox*>(pNM->pControl) : NULL;
    if (!pCombo || pCombo->GetType() != qkvControlTypeComboBox)
        return;
    HWND hList = pCombo->GetListBoxWindow();
    int nIndex = pCombo->GetCurSel();
    if (hList && nIndex >= 0 && nIndex < (int)::SendMessage(hList, LB_GETCOUNT, 0, 0))
    {
        SetTheme((int)::SendMessage(hList, LB_GETITEMDATA, nIndex, 0));
        *pResult = 1;
    }
}

// Splits a theme's data into a theme from 0 to 3 and an Office 2007 style. Data 2 gives theme 2
// and style 0; data 105 gives theme 3 and style 2, the black library. The style library is loaded
// before the paint manager switches, and the windows are redrawn only after both.
void CMainFrame::SetTheme(int nData)
{
    int nStyle = nData <= 3 ? 0 : nData - 103;
    int nTheme = nData <= 3 ? nData : 3;
    QKVGetOffice2007Images()->LoadStyleLibrary(GetStylePath(nStyle), NULL);
    // The paint manager's numbers differ from the frame's only for theme 3, which is its theme 6.
    static const int kCommandBarThemes[] = {0, 1, 2, 6};
    CQKVPaintManager::SetTheme(kCommandBarThemes[nTheme < 0 ? 0 : nTheme]);

    // The frame takes on the Office 2007 look only with theme 3; NULL switches it off again.
    if (CQKVFrameWnd::GetCommandBars())
        EnableOffice2007Frame(nTheme == 3 ? CQKVFrameWnd::GetCommandBars() : NULL);

    m_nTheme = nTheme;
    m_nThemeData = nData;
    if (GetSafeHwnd())
    {
        RecalcLayout();
        if (CQKVCommandBars* pCommandBars = CQKVFrameWnd::GetCommandBars())
            pCommandBars->RedrawCommandBars();
        RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The view gets the theme, not the data, so blue, silver and black all reach it as 3.
    if (CDunmarrowView* pView = DYNAMIC_DOWNCAST(CDunmarrowView, GetActiveView()))
        pView->SetPaintTheme(nTheme);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // Plain or shifted Tab and F6 move between the panes; GetKeyState is negative while a key is
    // down, so combinations with Ctrl or Alt go on to the base class. So does a key that
    // MovePaneFocus declines.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_TAB || pMsg->wParam == VK_F6) &&
        ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0 &&
        MovePaneFocus(::GetFocus(), pMsg->wParam == VK_F6, ::GetKeyState(VK_SHIFT) < 0))
        return TRUE;
    return CQKVFrameWnd::PreTranslateMessage(pMsg);
}

// Moves the focus to the next pane in the order of arPanes, or the previous one with bBack. FALSE
// means the key keeps its usual handling; TRUE means it is used up.
BOOL CMainFrame::MovePaneFocus(HWND hFocus, BOOL bF6, BOOL bBack)
{
    CDunmarrowView* pView = DYNAMIC_DOWNCAST(CDunmarrowView, GetActiveView());
    HWND hCalendar = pView ? pView->GetCalendarCtrl().GetSafeHwnd() : NULL;
    HWND hOptions = m_wndOptionsBar.GetSafeHwnd();
    HWND arPanes[] = {m_wndDatePickerBar.m_wndDatePicker.GetSafeHwnd(),
                      m_wndYearDatePickerBar.m_wndDatePicker.GetSafeHwnd(), hCalendar, hOptions};
    const int nPanes = _countof(arPanes);
    int nCurrent = -1;
    // The focus may be in a child window of a pane, which counts as the pane. A pane without a
    // window is passed over.
    for (int i = 0; i < nPanes && hFocus; i++)
        if (arPanes[i] && (hFocus == arPanes[i] || ::IsChild(arPanes[i], hFocus)))
            nCurrent = i;
    if (nCurrent < 0)
        return FALSE;
    // Tab stays with the calendar control; only F6 leads out of it.
    if (!bF6 && arPanes[nCurrent] == hCalendar)
        return FALSE;
    if (!bF6 && arPanes[nCurrent] == hOptions)
    {
        // Tab goes from control to control inside the bar, and on to the next pane past its last one.
        HWND hFirst = ::GetNextDlgTabItem(hOptions, NULL, FALSE);
        // The item before the first wraps round to the last one.
        HWND hLast = hFirst ? ::GetNextDlgTabItem(hOptions, hFirst, TRUE) : NULL;
        HWND hControl = hFocus;
        // The focus may be deeper, as in the edit field of a combo box, so this climbs to the
        // bar's direct child, which can be compared with the first and last. If the bar itself has
        // the focus, the climb ends at NULL and the focus moves on to another pane.
        while (hControl && ::GetParent(hControl) != hOptions)
            hControl = ::GetParent(hControl);
        if (hControl && hControl != (bBack ? hFirst : hLast))
            return FALSE;
    }
    for (int nStep = 1; nStep < nPanes; nStep++)
    {
        // Adding nPanes keeps the index from going negative: one step back from pane 0 of 4 is (0
        // + 4 - 1) % 4 = 3.
        HWND hPane = arPanes[(nCurrent + (bBack ? nPanes - nStep : nStep)) % nPanes];
        if (!hPane || !::IsWindowVisible(hPane) || !::IsWindowEnabled(hPane))
            continue;
        HWND hTarget = hPane;
        // The focus goes to a control in the options bar, not to the bar: the first when moving
        // forward, the last when moving back. A bar with no control to take it is skipped.
        if (hPane == hOptions)
            hTarget = ::GetNextDlgTabItem(hOptions, NULL, FALSE);
        if (hTarget && hPane == hOptions && bBack)
            hTarget = ::GetNextDlgTabItem(hOptions, hTarget, TRUE);
        if (!hTarget)
            continue;
        ::SetFocus(hTarget);
        return TRUE;
    }
    // No other pane can take the focus, so it stays where it is and the key is still used up.
    return TRUE;
}

namespace
{
// The commands that put another calendar in place of the one shown, or close it.
BOOL ReplacesCalendar(UINT nID)
{
    switch (nID)
    {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_CLOSE:
    case ID_MULTISCHEDULES_SIMPLE:
    case ID_MULTISCHEDULES_EXTENDED:
    case ID_MULTISCHEDULES_CONFIG:
        return TRUE;
    }
    return nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST;
}
}   // namespace

// Runs commands that replace the calendar between BeginCalendarCommand and EndCalendarCommand; the
// rest go straight to the base class. A refused command is dropped with a beep, not kept for
// later, and reported as handled so that nothing else acts on it.
BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!ReplacesCalendar(LOWORD(wParam)))
        return CQKVFrameWnd::OnCommand(wParam, lParam);
    CDunmarrowApp* pApp = GetDunmarrowApp();
    if (!pApp->BeginCalendarCommand())
    {
        DunmarrowTestProbe::NoteCommandRefused();
        MessageBeep(MB_OK);
        return TRUE;
    }
    const BOOL bHandled = CQKVFrameWnd::OnCommand(wParam, lParam);
    pApp->EndCalendarCommand();
    return bHandled;
}

// Unlike a refused command, a refused close is remembered through DeferClose, and OnEnable has it
// posted later. The application pointer is fetched first because no member may be used after the
// base call.
void CMainFrame::OnClose()
{
    CDunmarrowApp* pApp = GetDunmarrowApp();
    if (!pApp->BeginCalendarCommand(TRUE))
    {
        pApp->DeferClose();
        return;
    }
    // The frame, and this object, are gone once the close went ahead.
    CQKVFrameWnd::OnClose();
    pApp->EndCalendarCommand();
}

// A modal dialog disables the frame while it is open, so being enabled again is the moment to
// retry a close that OnClose had to put off.
void CMainFrame::OnEnable(BOOL bEnable)
{
    CQKVFrameWnd::OnEnable(bEnable);
    if (bEnable)
        GetDunmarrowApp()->PostDeferredClose();
}

// Answers FALSE, which objects to the end of the session, while a calendar command cannot begin.
// The command ends again before the answer goes back, so OnEndSession has to begin its own.
BOOL CMainFrame::OnQueryEndSession()
{
    CDunmarrowApp* pApp = GetDunmarrowApp();
    if (!pApp->BeginCalendarCommand())
        return FALSE;
    const BOOL bMayEnd = CQKVFrameWnd::OnQueryEndSession();
    pApp->EndCalendarCommand();
    return bMayEnd;
}

void CMainFrame::OnEndSession(BOOL bEnding)
{
    // The session goes on after all, for instance because another program objected, so nothing is
    // saved or closed.
    if (!bEnding)
        return;
    CDunmarrowApp* pApp = GetDunmarrowApp();
    if (pApp->BeginCalendarCommand(TRUE))
    {
        CQKVFrameWnd::OnEndSession(bEnding);
        pApp->EndCalendarCommand();
        return;
    }
    // The process ends after this: what the stores hold is written, and the calendar stays as the running
    // command knows it.
    CDunmarrowView* pView = pApp->GetDunmarrowView();
    // Without a view or a document there is nothing to write.
    if (CDunmarrowDoc* pDoc = pView ? pView->GetDocument() : NULL)
        pDoc->SaveProvidersOrAsk(TRUE, TRUE);
}

// The test probe sees each message before the message map does; one that it answers goes no
// further, and its result is returned.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (DunmarrowTestProbe::Answer(this, message, wParam, lParam, &lResult))
        return lResult;
    return CQKVFrameWnd::WindowProc(message, wParam, lParam);
}
