// Print preview. CPreviewDC draws on the screen and measures on the printer: its output DC is the preview
// window's, its attribute DC the printer's; every mapping the printing view sets is applied to the printer DC as
// given and to the screen DC composed with the preview's scale and page position, so a page looks on the screen
// as it will on paper. Text is laid out on the printer and placed on the screen character by character at the
// printer's advances, so a text that fits on paper (as measured through this DC) fits on the screen as well.
// CPreviewView is the view that replaces the printing view while the preview is shown: one or two pages side by
// side, zoomed out to fit, or in two steps up to the printer's true size (then scrolled), with a toolbar (print,
// next and previous page, one or two pages, zoom in and out, close).
#pragma once

#include <framework/Core.h>
#include <framework/Gdi.h>
#include <framework/View.h>
#include <framework/DialogBar.h>

class CPrintInfo;
struct CPrintPreviewState;

class CPreviewDC : public CDC
{
    DECLARE_DYNAMIC(CPreviewDC)
public:
    CPreviewDC();
    virtual ~CPreviewDC();

    // The screen DC to draw into (not owned) and the printer DC to measure on (not owned).
    virtual void SetOutputDC(HDC hDC) override;
    virtual void SetAttribDC(HDC hDC) override;
    virtual void ReleaseOutputDC() override;
    virtual void ReleaseAttribDC() override;
    // The scale from printer device units to screen pixels (num / den on each axis) and where the printer's
    // device origin lies on the screen.
    void SetScaleRatio(CSize sizeNum, CSize sizeDen);
    void SetTopLeftOffset(CSize sizeTopLeft);
    // Puts the output DC's mapping in step with the attribute DC's (after a change the DC did not see).
    void SyncMapping();
    // Printer device units to screen pixels (relative to the page origin).
    void PrinterDPtoScreenDP(LPPOINT lpPoint) const;

    virtual int SetMapMode(int nMapMode) override;
    virtual CPoint SetViewportOrg(int x, int y) override;
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight) override;
    virtual CSize SetViewportExt(int cx, int cy) override;
    virtual CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) override;
    virtual CPoint SetWindowOrg(int x, int y) override;
    virtual CPoint OffsetWindowOrg(int nWidth, int nHeight) override;
    virtual CSize SetWindowExt(int cx, int cy) override;
    virtual CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) override;

    // Text output: the lines, their breaks, ellipses and positions are those of the printer; each character
    // then sits on the screen where the printer puts it. Formats the printer layout does not cover (path
    // ellipsis, expanded tabs in the text, right-to-left reading, prefix only, tab stops, margins) are drawn
    // by the screen alone.
    using CDC::TextOut;
    using CDC::ExtTextOut;
    using CDC::DrawText;
    using CDC::DrawTextEx;
    virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) override;
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                            LPINT lpDxWidths) override;
    virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) override;
    virtual int DrawTextEx(LPTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat,
                           LPDRAWTEXTPARAMS lpDTParams) override;

    CSize m_sizeNum;
    CSize m_sizeDen;
    CSize m_sizeTopLeft;

private:
    // TRUE while text goes to a screen that measures differently from the printer.
    BOOL IsScaledText() const;
    // The printer's advance of each character (logical units); returns the text's width on the printer.
    int PrinterAdvances(LPCTSTR lpszString, int nCount, INT* pAdvances) const;
    int DrawPrinterText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
};

class CPreviewView : public CView
{
    DECLARE_DYNCREATE(CPreviewView)
public:
    CPreviewView();
    virtual ~CPreviewView();

    // Prepares printing of pPrintView for the preview (OnPreparePrinting, the printer DC, OnBeginPrinting);
    // FALSE when that failed (the preview does not start).
    virtual BOOL SetPrintView(CView* pPrintView);

    enum ZoomState { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };
    void SetZoomState(UINT nNewState, UINT nPage, CPoint point);
    UINT GetZoomState() const { return m_nZoomState; }
    // Shows page nPage first (from 1); the page count shown is m_nPages.
    void SetCurrentPage(UINT nPage, BOOL bClearRatios);
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    // The screen rectangle of the i-th page shown (client coordinates).
    CRect GetPageRect(UINT nIndex) const { return m_pageInfo[nIndex].rectScreen; }
    // Draws the pages shown into pDC (the window's own paint goes through here too).
    virtual void OnDraw(CDC* pDC) override;
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    CView* m_pPrintView;
    CView* m_pOrigView;
    CPreviewDC* m_pPreviewDC;
    CPrintInfo* m_pPreviewInfo;
    CDialogBar* m_pToolBar;
    CPrintPreviewState* m_pPreviewState;
    UINT m_nPages;          // pages shown side by side: 1 or 2
    UINT m_nMaxPages;       // at most 2
    UINT m_nCurrentPage;
    UINT m_nZoomState;
    UINT m_nZoomOutPages;   // the page count to go back to when zooming out
    CDC m_dcPrint;          // the printer DC (the preview's attribute DC)
    CSize m_sizeTotal;      // the scrollable size while zoomed in
    CPoint m_ptScroll;      // the scroll position
    BOOL m_bBeganPrinting;  // OnBeginPrinting ran (OnEndPrinting runs once at the end)

    struct PAGE_INFO
    {
        CRect rectScreen;   // the page (paper) on the screen
        CSize sizeUnscaled; // the paper in printer device units
        CSize sizeScaleRatio;  // screen pixels : printer units (cx / cy)
        CSize sizeZoomOutRatio;
    };
    PAGE_INFO m_pageInfo[2];

    afx_msg void OnPreviewClose();
    afx_msg void OnPreviewPrint();

protected:
    // The paper size and printable offset of the printer, in its device units.
    CSize GetPaperSize() const;
    CSize GetPrintableOffset() const;
    void PositionPage(UINT nIndex);
    // The size of one page on the screen at the zoom state.
    CSize CalcPageSize(UINT nZoomState) const;
    void UpdateScrollBars();

    afx_msg void OnNextPage();
    afx_msg void OnPrevPage();
    afx_msg void OnNumPageChange();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePrevPage(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNumPageChange(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// The close procedure a frame uses while it shows a preview (closing the frame closes the preview).
BOOL CALLBACK AfxPreviewCloseProc(CFrameWnd* pFrameWnd);
