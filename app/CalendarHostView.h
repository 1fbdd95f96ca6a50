// A document view whose client area is a calendar control supplied by the derived view: it sizes the
// control, passes it the edit commands and prints it. The toolkit's calendar control view takes its
// place once it is there.
#pragma once

#include <framework/View.h>

#include "calendar/QKVCalendarControlViewPrintOptions.h"

class CQKVCalendarControl;

class CCalendarHostView : public CView
{
    DECLARE_DYNAMIC(CCalendarHostView)
public:
    CCalendarHostView();
    ~CCalendarHostView() override;

    void SetCalendarCtrl(CQKVCalendarControl* pControl) { m_pCalendar = pControl; }
    CQKVCalendarControl& GetCalendarCtrl() const { return *m_pCalendar; }
    CQKVCalendarControlViewPrintOptions& GetPrintOptions() { return m_printOptions; }

protected:
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnEditCommand(UINT nID);
    afx_msg void OnUpdateEditCommand(CCmdUI* pCmdUI);
    afx_msg void OnFilePageSetup();
    DECLARE_MESSAGE_MAP()

    CQKVCalendarControl* m_pCalendar;
    CQKVCalendarControlViewPrintOptions m_printOptions;
};
