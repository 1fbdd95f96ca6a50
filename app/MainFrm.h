// The main frame: command bars (menu bar and standard tool bar with the theme switcher), a status bar,
// and three dialog bars: the date picker, the year date picker and the options bar.
#pragma once

#include "OptionsDialogBar.h"

#include "commandbars/bars/QKVStatusBar.h"
#include "commandbars/frame/QKVFrameWnd.h"
#include "commandbars/frame/QKVOffice2007FrameHook.h"
#include "datepicker/QKVDatePickerControl.h"
#include "dockingpane/QKVDockingPaneManager.h"

#include <framework/DialogBar.h>

class CQKVControl;
class CQKVControlComboBox;

// A dialog bar holding one date picker that fills it.
class CDatePickerDialogBar : public CDialogBar
{
public:
    CQKVDatePickerControl m_wndDatePicker;

protected:
    afx_msg LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

// The frame skin (the Office 2007 frame) is a second base: attached for the Office 2007 themes.
class CMainFrame : public CQKVFrameWnd, public CQKVOffice2007FrameHook
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The themes of the switcher: its text and the number SetTheme takes.
    struct THEMEITEM
    {
        LPCTSTR lpszText;
        int nData;
    };
    // The items offered: the four built-in ones, then silver and black when their style library exists.
    static int AFX_CDECL GetThemeItems(THEMEITEM* pItems);
    // 0 Office 2000, 1 Office XP, 2 Office 2003, 3 Office 2007 blue, 104 silver, 105 black.
    void SetTheme(int nData);
    int GetTheme() const { return m_nTheme; }
    int GetThemeData() const { return m_nThemeData; }
    // The style library of a style index (1 silver, 2 black, 3 aqua) in the "Styles" folder beside the
    // program; empty for the built-in style (0) and other indices.
    static CString AFX_CDECL GetStylePath(int nStyle);

    CDatePickerDialogBar& GetDatePickerBar() { return m_wndDatePickerBar; }
    CDatePickerDialogBar& GetYearDatePickerBar() { return m_wndYearDatePickerBar; }
    COptionsDialogBar& GetOptionsBar() { return m_wndOptionsBar; }
    CQKVStatusBar& GetStatusBar() { return m_wndStatusBar; }
    // The standard tool bar's control of a command, NULL without one.
    CQKVControl* GetToolBarControl(int nID) const;
    // The tool bar's "Theme:" combo box (item data: the numbers SetTheme takes).
    CQKVControlComboBox* GetThemeCombo() const;

    // Tab and Shift+Tab from a date picker or past the ends of the options bar, and F6 and Shift+F6 from any of
    // them, move the focus on to the next or back to the previous shown one of: the date picker, the year date
    // picker, the calendar and the options bar. The calendar keeps Tab for going from event to event.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL MovePaneFocus(HWND hFocus, BOOL bF6, BOOL bBack);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
    afx_msg void OnThemeSelected(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CDatePickerDialogBar m_wndDatePickerBar;
    CDatePickerDialogBar m_wndYearDatePickerBar;
    COptionsDialogBar m_wndOptionsBar;
    CQKVStatusBar m_wndStatusBar;
    CQKVDockingPaneManager m_paneManager;   // made for the frame; it shows no pane
    CQKVToolBar* m_pStandardBar;
    int m_nTheme;
    int m_nThemeData;
};
