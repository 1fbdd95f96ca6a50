// CView, the window side of a document view: a child window that paints through OnDraw and goes with
// its window. Hosted controls ask their parent view for the scroll bars it lends
// (GetScrollBarCtrl). The document side (document, frame, printing) comes with the application shell.
#pragma once

#include <framework/Wnd.h>

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)

public:
    CView();
    virtual ~CView();

protected:
    // Draws the view; the paint DC for the screen.
    virtual void OnDraw(CDC* pDC) = 0;
    // A view is made with new and deletes itself with its window.
    void PostNcDestroy() override;

    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
