// The main frame's status bar: the message pane (prompts, "Ready") and key-state indicators whose texts
// come from the string table. It stands in for the toolkit's command-bar status bar until that exists.
#pragma once

#include <framework/ControlBar.h>

class CIndicatorStatusBar : public CControlBar
{
public:
    CIndicatorStatusBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    // The first id is the message pane (0); the others are indicators named by their strings. FALSE when
    // a string is missing.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    CString GetPaneText(int nIndex) const;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void DoPaint(CDC* pDC) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct PANE
    {
        UINT nID;
        CString strText;
        BOOL bOn;
    };
    CArray<PANE, const PANE&> m_arrPanes;
    CString m_strMessage;
};
