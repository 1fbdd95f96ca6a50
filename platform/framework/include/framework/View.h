// CView: a child window of a frame that shows a document. It draws through OnDraw (on the screen, the printer and
// the print preview alike), routes the commands it does not handle to its document, and drives printing: the
// print command (OnFilePrint) asks OnPreparePrinting (which calls DoPreparePrinting for the print dialog), then
// runs OnBeginPrinting, for each page OnPrepareDC and OnPrint, and OnEndPrinting; the print-preview command
// (OnFilePrintPreview) shows the same pages in a preview view (Preview.h). A derived view maps ID_FILE_PRINT,
// ID_FILE_PRINT_DIRECT and ID_FILE_PRINT_PREVIEW to these handlers to offer them.
#pragma once

#include <framework/Core.h>
#include <framework/Wnd.h>
#include <framework/FrameworkRes.h>

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;
class CPreviewView;
struct CPrintPreviewState;

// The style a frame gives the views it creates.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
protected:
    CView();

public:
    virtual ~CView();

    CDocument* GetDocument() const { return m_pDocument; }

    // Drawing. OnPrepareDC sets up the DC (nothing on the screen); while printing, a document whose page count
    // is unknown prints one page.
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = NULL);
    virtual BOOL IsSelected(const CObject* pDocItem) const;

    // Updates: the first one after the frame is made (OnUpdate(NULL, 0, NULL)), and the document's changes
    // (invalidate).
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);

    // Activation within the frame.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    virtual void OnActivateFrame(UINT nState, CFrameWnd* pFrameWnd);

    // Printing. OnPreparePrinting must call DoPreparePrinting (the default does just that); FALSE stops.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);   // OnDraw
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // The preview closed: OnEndPrinting, then the frame leaves preview mode.
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);
    // The print dialog (or, printing directly or previewing, the application's printer) and its DC; FALSE
    // when the user cancelled or there is no printer.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // Enters print preview: the frame hides its bars and view (OnSetPreviewMode) and shows a preview view of
    // pPreviewViewClass with the toolbar of dialog resource nIDResource. FALSE when it could not start.
    BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                        CPrintPreviewState* pState);

    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder) override;
    virtual void PostNcDestroy() override;   // deletes the view

    CDocument* m_pDocument;

    // Print and print-preview commands, for a derived view's message map.
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    friend class CDocument;
    friend class CPreviewView;
};
