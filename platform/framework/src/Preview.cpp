// Print preview: the preview DC (screen output, printer measurement) and the preview view that replaces the
// printing view within its frame.
#include <framework/Preview.h>
#include <framework/Controls.h>
#include <framework/Document.h>
#include <framework/Frame.h>
#include <framework/Print.h>
#include <framework/WinApp.h>

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------------------------
// CPreviewDC

IMPLEMENT_DYNAMIC(CPreviewDC, CDC)

CPreviewDC::CPreviewDC() : m_sizeNum(1, 1), m_sizeDen(1, 1), m_sizeTopLeft(0, 0)
{
}

CPreviewDC::~CPreviewDC()
{
    // Neither DC is ours.
    m_hDC = NULL;
    m_hAttribDC = NULL;
}

void CPreviewDC::SetOutputDC(HDC hDC)
{
    m_hDC = hDC;
    SyncMapping();
}

void CPreviewDC::SetAttribDC(HDC hDC)
{
    m_hAttribDC = hDC;
    SyncMapping();
}

void CPreviewDC::ReleaseOutputDC()
{
    m_hDC = NULL;
}

void CPreviewDC::ReleaseAttribDC()
{
    m_hAttribDC = NULL;
}

void CPreviewDC::SetScaleRatio(CSize sizeNum, CSize sizeDen)
{
    m_sizeNum = sizeNum;
    m_sizeDen.cx = sizeDen.cx != 0 ? sizeDen.cx : 1;
    m_sizeDen.cy = sizeDen.cy != 0 ? sizeDen.cy : 1;
    SyncMapping();
}

void CPreviewDC::SetTopLeftOffset(CSize sizeTopLeft)
{
    m_sizeTopLeft = sizeTopLeft;
    SyncMapping();
}

void CPreviewDC::PrinterDPtoScreenDP(LPPOINT lpPoint) const
{
    lpPoint->x = ::MulDiv(lpPoint->x, m_sizeNum.cx, m_sizeDen.cx);
    lpPoint->y = ::MulDiv(lpPoint->y, m_sizeNum.cy, m_sizeDen.cy);
}

namespace
{
// ext * num / den as a window and a viewport extent: exact while the products fit, else rounded.
void ScaledExtents(LONG nWindowExt, LONG nViewportExt, LONG nNum, LONG nDen, LONG& nWindowOut, LONG& nViewportOut)
{
    long long llWindow = (long long)nWindowExt * nDen;
    long long llViewport = (long long)nViewportExt * nNum;
    if (llabs(llWindow) < 0x3FFFFFFF && llabs(llViewport) < 0x3FFFFFFF)
    {
        nWindowOut = (LONG)llWindow;
        nViewportOut = (LONG)llViewport;
    }
    else
    {
        nWindowOut = nWindowExt;
        nViewportOut = ::MulDiv(nViewportExt, nNum, nDen);
        if (nViewportOut == 0)
            nViewportOut = nViewportExt < 0 ? -1 : 1;
    }
}
} // namespace

void CPreviewDC::SyncMapping()
{
    if (m_hDC == NULL || m_hAttribDC == NULL)
        return;
    // Printer device = (logical - window origin) * viewport ext / window ext + viewport origin;
    // screen = page origin + printer device * num / den. The screen DC gets that as one anisotropic mapping.
    POINT ptWindowOrg, ptViewportOrg;
    SIZE sizeWindowExt, sizeViewportExt;
    ::GetWindowOrgEx(m_hAttribDC, &ptWindowOrg);
    ::GetViewportOrgEx(m_hAttribDC, &ptViewportOrg);
    ::GetWindowExtEx(m_hAttribDC, &sizeWindowExt);
    ::GetViewportExtEx(m_hAttribDC, &sizeViewportExt);

    SIZE sizeWindowOut, sizeViewportOut;
    ScaledExtents(sizeWindowExt.cx, sizeViewportExt.cx, m_sizeNum.cx, m_sizeDen.cx, sizeWindowOut.cx,
                  sizeViewportOut.cx);
    ScaledExtents(sizeWindowExt.cy, sizeViewportExt.cy, m_sizeNum.cy, m_sizeDen.cy, sizeWindowOut.cy,
                  sizeViewportOut.cy);
    POINT ptViewportOut = ptViewportOrg;
    PrinterDPtoScreenDP(&ptViewportOut);
    ptViewportOut.x += m_sizeTopLeft.cx;
    ptViewportOut.y += m_sizeTopLeft.cy;

    ::SetMapMode(m_hDC, MM_ANISOTROPIC);
    ::SetWindowExtEx(m_hDC, sizeWindowOut.cx, sizeWindowOut.cy, NULL);
    ::SetViewportExtEx(m_hDC, sizeViewportOut.cx, sizeViewportOut.cy, NULL);
    ::SetWindowOrgEx(m_hDC, ptWindowOrg.x, ptWindowOrg.y, NULL);
    ::SetViewportOrgEx(m_hDC, ptViewportOut.x, ptViewportOut.y, NULL);
}

int CPreviewDC::SetMapMode(int nMapMode)
{
    int nOld = ::SetMapMode(m_hAttribDC, nMapMode);
    SyncMapping();
    return nOld;
}

CPoint CPreviewDC::SetViewportOrg(int x, int y)
{
    CPoint point;
    ::SetViewportOrgEx(m_hAttribDC, x, y, &point);
    SyncMapping();
    return point;
}

CPoint CPreviewDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    CPoint point;
    ::OffsetViewportOrgEx(m_hAttribDC, nWidth, nHeight, &point);
    SyncMapping();
    return point;
}

CSize CPreviewDC::SetViewportExt(int cx, int cy)
{
    CSize size;
    ::SetViewportExtEx(m_hAttribDC, cx, cy, &size);
    SyncMapping();
    return size;
}

CSize CPreviewDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    CSize size;
    ::ScaleViewportExtEx(m_hAttribDC, xNum, xDenom, yNum, yDenom, &size);
    SyncMapping();
    return size;
}

CPoint CPreviewDC::SetWindowOrg(int x, int y)
{
    CPoint point;
    ::SetWindowOrgEx(m_hAttribDC, x, y, &point);
    SyncMapping();
    return point;
}

CPoint CPreviewDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    CPoint point;
    ::OffsetWindowOrgEx(m_hAttribDC, nWidth, nHeight, &point);
    SyncMapping();
    return point;
}

CSize CPreviewDC::SetWindowExt(int cx, int cy)
{
    CSize size;
    ::SetWindowExtEx(m_hAttribDC, cx, cy, &size);
    SyncMapping();
    return size;
}

CSize CPreviewDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    CSize size;
    ::ScaleWindowExtEx(m_hAttribDC, xNum, xDenom, yNum, yDenom, &size);
    SyncMapping();
    return size;
}

// ---------------------------------------------------------------------------------------------------------------
// CPreviewView

namespace
{
const int PAGE_GAP = 8;      // pixels around and between the pages
const int PAGE_SHADOW = 3;
} // namespace

IMPLEMENT_DYNCREATE(CPreviewView, CView)

BEGIN_MESSAGE_MAP(CPreviewView, CView)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
    ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NUMPAGE, OnUpdateNumPageChange)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_NEXT, OnUpdateNextPage)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_PREV, OnUpdatePrevPage)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMIN, OnUpdateZoomIn)
    ON_UPDATE_COMMAND_UI(AFX_ID_PREVIEW_ZOOMOUT, OnUpdateZoomOut)
END_MESSAGE_MAP()

CPreviewView::CPreviewView()
    : m_pPrintView(NULL), m_pOrigView(NULL), m_pPreviewDC(NULL), m_pPreviewInfo(NULL), m_pToolBar(NULL),
      m_pPreviewState(NULL), m_nPages(1), m_nMaxPages(1), m_nCurrentPage(1), m_nZoomState(ZOOM_OUT),
      m_nZoomOutPages(1), m_sizeTotal(0, 0), m_ptScroll(0, 0), m_bBeganPrinting(FALSE), m_pageInfo()
{
}

CPreviewView::~CPreviewView()
{
    delete m_pPreviewDC;
    delete m_pPreviewInfo;
    delete m_pPreviewState;
}

// Starts the preview of a view: it prepares printing as for a real job (the printer DC then belongs to
// the preview) and begins printing, then picks one or two pages at a time and shows the first page.
BOOL CPreviewView::SetPrintView(CView* pPrintView)
{
    m_pPrintView = pPrintView;
    m_pPreviewInfo = new CPrintInfo;
    m_pPreviewInfo->m_bPreview = TRUE;
    if (!m_pPrintView->OnPreparePrinting(m_pPreviewInfo))
        return FALSE;
    PRINTDLG& pd = m_pPreviewInfo->m_pPD->m_pd;
    if (pd.hDC == NULL)
        return FALSE;
    // The printer DC belongs to the preview from now on.
    m_dcPrint.Attach(pd.hDC);
    pd.hDC = NULL;

    m_pPreviewDC = new CPreviewDC;
    m_pPreviewDC->m_bPrinting = TRUE;
    m_pPreviewDC->SetAttribDC(m_dcPrint.m_hDC);

    // Beginning to print may draw: it gets the window to draw on meanwhile.
    HDC hdcScreen = ::GetDC(m_hWnd);
    m_pPreviewDC->SetOutputDC(hdcScreen);
    m_pPrintView->OnBeginPrinting(m_pPreviewDC, m_pPreviewInfo);
    m_bBeganPrinting = TRUE;
    m_pPreviewDC->ReleaseOutputDC();
    ::ReleaseDC(m_hWnd, hdcScreen);

    // One page or two side by side: the view's choice, else the application's.
    m_nMaxPages = m_pPreviewInfo->m_nNumPreviewPages;
    CWinApp* pApp = AfxGetApp();
    if (m_nMaxPages == 0 && pApp != NULL)
        m_nMaxPages = (UINT)pApp->m_nNumPreviewPages;
    m_nMaxPages = std::max(1u, std::min(2u, m_nMaxPages));
    if (m_pPreviewInfo->GetMaxPage() < 2)
        m_nMaxPages = 1;
    m_nPages = m_nMaxPages;
    m_nZoomOutPages = m_nPages;
    m_nZoomState = ZOOM_OUT;
    SetCurrentPage(m_pPreviewInfo->GetFromPage(), TRUE);
    return TRUE;
}

CSize CPreviewView::GetPaperSize() const
{
    CSize size(m_dcPrint.GetDeviceCaps(PHYSICALWIDTH), m_dcPrint.GetDeviceCaps(PHYSICALHEIGHT));
    if (size.cx <= 0 || size.cy <= 0)
        size = CSize(m_dcPrint.GetDeviceCaps(HORZRES), m_dcPrint.GetDeviceCaps(VERTRES));
    return size;
}

CSize CPreviewView::GetPrintableOffset() const
{
    return CSize(m_dcPrint.GetDeviceCaps(PHYSICALOFFSETX), m_dcPrint.GetDeviceCaps(PHYSICALOFFSETY));
}

// The size of a page on screen for a zoom state: zoomed in, the paper at its true size on this screen;
// zoomed out, the shown pages fitted to the window with their gaps; the middle zoom halfway between.
CSize CPreviewView::CalcPageSize(UINT nZoomState) const
{
    CSize sizePaper = GetPaperSize();
    if (sizePaper.cx <= 0 || sizePaper.cy <= 0)
        return CSize(0, 0);
    // The paper at its true size on this screen.
    HDC hdcScreen = ::GetDC(NULL);
    int nScreenX = ::GetDeviceCaps(hdcScreen, LOGPIXELSX);
    int nScreenY = ::GetDeviceCaps(hdcScreen, LOGPIXELSY);
    ::ReleaseDC(NULL, hdcScreen);
    int nPrinterX = std::max(1, m_dcPrint.GetDeviceCaps(LOGPIXELSX));
    int nPrinterY = std::max(1, m_dcPrint.GetDeviceCaps(LOGPIXELSY));
    CSize sizeTrue(::MulDiv(sizePaper.cx, nScreenX, nPrinterX), ::MulDiv(sizePaper.cy, nScreenY, nPrinterY));

    // Zoomed out: the pages shown fit the window.
    CRect rectClient;
    GetClientRect(&rectClient);
    int nPagesAcross = (int)(nZoomState == ZOOM_OUT ? m_nPages : 1);
    int cxAvail = std::max(1, (int)((rectClient.Width() - PAGE_GAP * (nPagesAcross + 1)) / nPagesAcross));
    int cyAvail = std::max(1, (int)rectClient.Height() - 2 * PAGE_GAP);
    CSize sizeFit;
    if ((long long)sizeTrue.cx * cyAvail <= (long long)sizeTrue.cy * cxAvail)
        sizeFit = CSize(std::max(1, ::MulDiv(sizeTrue.cx, cyAvail, sizeTrue.cy)), cyAvail);
    else
        sizeFit = CSize(cxAvail, std::max(1, ::MulDiv(sizeTrue.cy, cxAvail, sizeTrue.cx)));

    switch (nZoomState)
    {
    case ZOOM_IN:
        return sizeTrue;
    case ZOOM_MIDDLE:
        return CSize((sizeFit.cx + sizeTrue.cx) / 2, (sizeFit.cy + sizeTrue.cy) / 2);
    default:
        return sizeFit;
    }
}

void CPreviewView::PositionPage(UINT nIndex)
{
    CRect rectClient;
    GetClientRect(&rectClient);
    CSize sizePage = CalcPageSize(m_nZoomState);
    PAGE_INFO& info = m_pageInfo[nIndex];
    info.sizeUnscaled = GetPaperSize();
    info.sizeScaleRatio = sizePage;
    int nPages = (int)m_nPages;
    int x, y;
    if (m_nZoomState == ZOOM_OUT)
    {
        int cxAll = nPages * sizePage.cx + (nPages - 1) * PAGE_GAP;
        x = (rectClient.Width() - cxAll) / 2 + (int)nIndex * (sizePage.cx + PAGE_GAP);
        y = (rectClient.Height() - sizePage.cy) / 2;
    }
    else
    {
        // Zoomed in: one page, scrolled when it is bigger than the window.
        x = std::max(PAGE_GAP, (int)(rectClient.Width() - sizePage.cx) / 2) - m_ptScroll.x;
        y = std::max(PAGE_GAP, (int)(rectClient.Height() - sizePage.cy) / 2) - m_ptScroll.y;
    }
    info.rectScreen.SetRect(x, y, x + sizePage.cx, y + sizePage.cy);
}

void CPreviewView::UpdateScrollBars()
{
    CRect rectClient;
    GetClientRect(&rectClient);
    if (m_nZoomState == ZOOM_OUT)
    {
        m_sizeTotal = CSize(0, 0);
        m_ptScroll = CPoint(0, 0);
    }
    else
    {
        CSize sizePage = CalcPageSize(m_nZoomState);
        m_sizeTotal = CSize(sizePage.cx + 2 * PAGE_GAP, sizePage.cy + 2 * PAGE_GAP);
    }
    SCROLLINFO si = {};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = std::max(0, (int)m_sizeTotal.cx - 1);
    si.nPage = (UINT)rectClient.Width();
    m_ptScroll.x = std::max(0, std::min((int)m_ptScroll.x, (int)m_sizeTotal.cx - rectClient.Width()));
    si.nPos = m_ptScroll.x;
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = std::max(0, (int)m_sizeTotal.cy - 1);
    si.nPage = (UINT)rectClient.Height();
    m_ptScroll.y = std::max(0, std::min((int)m_ptScroll.y, (int)m_sizeTotal.cy - rectClient.Height()));
    si.nPos = m_ptScroll.y;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL)
{
    if (m_pPreviewInfo == NULL)
        return;
    UINT nMin = m_pPreviewInfo->GetMinPage();
    UINT nMax = m_pPreviewInfo->GetMaxPage();
    UINT nLastFirst = nMax >= nMin + m_nPages - 1 ? nMax - (m_nPages - 1) : nMin;
    m_nCurrentPage = std::max(nMin, std::min(nPage, nLastFirst));
    UpdateScrollBars();
    for (UINT i = 0; i < m_nPages; i++)
        PositionPage(i);
    Invalidate(TRUE);
}

void CPreviewView::SetZoomState(UINT nNewState, UINT nPage, CPoint point)
{
    if (nNewState > ZOOM_IN || nNewState == m_nZoomState)
        return;
    (void)point;
    if (m_nZoomState == ZOOM_OUT)
        m_nZoomOutPages = m_nPages;
    m_nZoomState = nNewState;
    // Zoomed in, the page chosen is shown alone; zoomed out, as many as before.
    m_nPages = nNewState == ZOOM_OUT ? m_nZoomOutPages : 1;
    m_ptScroll = CPoint(0, 0);
    SetCurrentPage(nPage, TRUE);
}

// Paints the preview: each shown page as a white sheet with a frame and a shadow, and the view's own
// printing drawn into it through the preview device context, scaled to the sheet.
void CPreviewView::OnDraw(CDC* pDC)
{
    if (m_pPreviewDC == NULL || m_pPreviewInfo == NULL)
        return;
    CRect rectClient;
    GetClientRect(&rectClient);
    pDC->FillSolidRect(&rectClient, ::GetSysColor(COLOR_APPWORKSPACE));

    CSize sizePaper = GetPaperSize();
    CSize sizeOffset = GetPrintableOffset();
    for (UINT nPage = 0; nPage < m_nPages; nPage++)
    {
        m_pPreviewInfo->m_nCurPage = m_nCurrentPage + nPage;
        if (m_pPreviewInfo->m_nCurPage > m_pPreviewInfo->GetMaxPage())
            break;
        PositionPage(nPage);
        CRect rectPage = m_pageInfo[nPage].rectScreen;

        // The sheet: white with a frame and a shadow.
        pDC->FillSolidRect(rectPage.left + PAGE_SHADOW, rectPage.top + PAGE_SHADOW, rectPage.Width(),
                           rectPage.Height(), ::GetSysColor(COLOR_3DDKSHADOW));
        pDC->FillSolidRect(&rectPage, RGB(255, 255, 255));
        pDC->Draw3dRect(rectPage.left - 1, rectPage.top - 1, rectPage.Width() + 2, rectPage.Height() + 2,
                        RGB(0, 0, 0), RGB(0, 0, 0));

        // The printing view draws the page through the preview DC, clipped to the sheet; each page starts from
        // a fresh printer mapping, as a new page of a print job does.
        int nSavedOutput = ::SaveDC(pDC->m_hDC);
        int nSavedPrinter = ::SaveDC(m_dcPrint.m_hDC);
        ::IntersectClipRect(pDC->m_hDC, rectPage.left, rectPage.top, rectPage.right, rectPage.bottom);
        m_pPreviewDC->SetOutputDC(pDC->m_hDC);
        m_pPreviewDC->SetScaleRatio(rectPage.Size(), sizePaper);
        CPoint ptOffset(sizeOffset.cx, sizeOffset.cy);
        m_pPreviewDC->PrinterDPtoScreenDP(&ptOffset);
        m_pPreviewDC->SetTopLeftOffset(CSize(rectPage.left + ptOffset.x, rectPage.top + ptOffset.y));

        m_pPrintView->OnPrepareDC(m_pPreviewDC, m_pPreviewInfo);
        BOOL bContinue = m_pPreviewInfo->m_bContinuePrinting;
        if (bContinue)
        {
            m_pPreviewInfo->m_rectDraw.SetRect(0, 0, m_dcPrint.GetDeviceCaps(HORZRES),
                                               m_dcPrint.GetDeviceCaps(VERTRES));
            m_pPreviewDC->DPtoLP(&m_pPreviewInfo->m_rectDraw);
            m_pPrintView->OnPrint(m_pPreviewDC, m_pPreviewInfo);
        }
        m_pPreviewDC->ReleaseOutputDC();
        ::RestoreDC(m_dcPrint.m_hDC, nSavedPrinter);
        ::RestoreDC(pDC->m_hDC, nSavedOutput);
        if (!bContinue)
            break;
    }
    m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
}

BOOL CPreviewView::OnEraseBkgnd(CDC*)
{
    return TRUE;   // OnDraw paints everything
}

void CPreviewView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    SetCurrentPage(m_nCurrentPage, TRUE);
}

void CPreviewView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// The preview's new scroll position for a scroll bar code: 16 pixels a line, a page a page, kept
// between 0 and the last position that still fills the window.
static int NewScrollPos(UINT nSBCode, UINT nPos, int nCurrent, int nPage, int nMax)
{
    int nNew = nCurrent;
    switch (nSBCode)
    {
    case SB_LINEUP:
        nNew -= 16;
        break;
    case SB_LINEDOWN:
        nNew += 16;
        break;
    case SB_PAGEUP:
        nNew -= nPage;
        break;
    case SB_PAGEDOWN:
        nNew += nPage;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        nNew = (int)nPos;
        break;
    case SB_TOP:
        nNew = 0;
        break;
    case SB_BOTTOM:
        nNew = nMax;
        break;
    default:
        break;
    }
    return std::max(0, std::min(nNew, std::max(0, nMax - nPage)));
}

void CPreviewView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    CRect rect;
    GetClientRect(&rect);
    m_ptScroll.x = NewScrollPos(nSBCode, nPos, m_ptScroll.x, rect.Width(), m_sizeTotal.cx);
    SetCurrentPage(m_nCurrentPage, FALSE);
}

void CPreviewView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    CRect rect;
    GetClientRect(&rect);
    m_ptScroll.y = NewScrollPos(nSBCode, nPos, m_ptScroll.y, rect.Height(), m_sizeTotal.cy);
    SetCurrentPage(m_nCurrentPage, FALSE);
}

void CPreviewView::OnLButtonDown(UINT, CPoint point)
{
    // A click on a page zooms in on it, step by step, and then out again.
    for (UINT i = 0; i < m_nPages; i++)
    {
        if (m_pageInfo[i].rectScreen.PtInRect(point))
        {
            SetZoomState(m_nZoomState == ZOOM_IN ? ZOOM_OUT : m_nZoomState + 1, m_nCurrentPage + i, point);
            return;
        }
    }
}

void CPreviewView::OnNextPage()
{
    SetCurrentPage(m_nCurrentPage + 1, TRUE);
}

void CPreviewView::OnPrevPage()
{
    if (m_nCurrentPage > 1)
        SetCurrentPage(m_nCurrentPage - 1, TRUE);
}

void CPreviewView::OnNumPageChange()
{
    if (m_nZoomState != ZOOM_OUT)
        return;
    m_nPages = m_nPages == 1 ? std::min(2u, m_nMaxPages == 1 ? 2u : m_nMaxPages) : 1;
    m_nZoomOutPages = m_nPages;
    SetCurrentPage(m_nCurrentPage, TRUE);
}

void CPreviewView::OnZoomIn()
{
    if (m_nZoomState != ZOOM_IN)
        SetZoomState(m_nZoomState + 1, m_nCurrentPage, CPoint(0, 0));
}

void CPreviewView::OnZoomOut()
{
    if (m_nZoomState != ZOOM_OUT)
        SetZoomState(m_nZoomState - 1, m_nCurrentPage, CPoint(0, 0));
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pPreviewInfo != NULL && m_nCurrentPage + m_nPages - 1 < m_pPreviewInfo->GetMaxPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pPreviewInfo != NULL && m_nCurrentPage > m_pPreviewInfo->GetMinPage());
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI)
{
    UINT nPages = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
    pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_pPreviewInfo != NULL && m_pPreviewInfo->GetMaxPage() > 1);
    CString strText;
    strText.LoadString(nPages == 1 ? AFX_IDS_TWOPAGE : AFX_IDS_ONEPAGE);
    if (!strText.IsEmpty())
        pCmdUI->SetText(strText);
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nZoomState != ZOOM_IN);
}

void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nZoomState != ZOOM_OUT);
}

void CPreviewView::OnPreviewClose()
{
    if (m_pToolBar != NULL)
    {
        m_pToolBar->DestroyWindow();   // it deletes itself
        m_pToolBar = NULL;
    }
    if (m_pPreviewInfo != NULL)
        m_pPreviewInfo->m_nCurPage = m_nCurrentPage;
    // The printing view ends printing, brings the frame back and destroys this view.
    m_pPrintView->OnEndPrintPreview(m_pPreviewDC, m_pPreviewInfo, CPoint(0, 0), this);
}

void CPreviewView::OnPreviewPrint()
{
    CWnd* pMainWnd = AfxGetMainWnd();
    OnPreviewClose();   // this view is gone after this
    if (pMainWnd != NULL)
        pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

BOOL CALLBACK AfxPreviewCloseProc(CFrameWnd* pFrameWnd)
{
    CPreviewView* pView = DYNAMIC_DOWNCAST(CPreviewView, pFrameWnd->GetDlgItem(AFX_IDW_PANE_FIRST));
    if (pView != NULL)
        pView->OnPreviewClose();
    return FALSE;   // the frame stays open
}

// ---------------------------------------------------------------------------------------------------------------
// CView: entering and leaving the preview

void CView::OnFilePrintPreview()
{
    CPrintPreviewState* pState = new CPrintPreviewState;
    if (!DoPrintPreview(AFX_IDD_PREVIEW_TOOLBAR, this, RUNTIME_CLASS(CPreviewView), pState))
    {
        AfxMessageBox(AFX_IDP_COMMAND_FAILURE);
        delete pState;
    }
}

// Switches the main frame into print preview: the frame hides its bars and menu, the preview toolbar and
// view are made, and on any failure the frame is put back as it was.
BOOL CView::DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                           CPrintPreviewState* pState)
{
    CFrameWnd* pParent = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
    if (pParent == NULL)
        pParent = GetTopLevelFrame();
    if (pParent == NULL || pParent->IsPreviewMode())
        return FALSE;
    CPreviewView* pView = DYNAMIC_DOWNCAST(CPreviewView, pPreviewViewClass->CreateObject());
    if (pView == NULL)
        return FALSE;
    pView->m_pOrigView = this;

    pState->pViewActiveOld = pParent->GetActiveView();
    pParent->OnSetPreviewMode(TRUE, pState);

    pView->m_pToolBar = new CDialogBar;
    if (!pView->m_pToolBar->Create(pParent, MAKEINTRESOURCE(nIDResource), CBRS_TOP | WS_VISIBLE,
                                   AFX_IDW_PREVIEW_BAR)) {
        pParent->OnSetPreviewMode(FALSE, pState);
        delete pView->m_pToolBar;
        delete pView;
        return FALSE;
    }
    pView->m_pToolBar->m_bAutoDelete = TRUE;

    CCreateContext context;
    context.m_pCurrentFrame = pParent;
    context.m_pCurrentDoc = GetDocument();
    context.m_pLastView = this;
    if (!pView->Create(NULL, NULL, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), pParent, AFX_IDW_PANE_FIRST, &context))
    {
        // The view deleted itself.
        pParent->OnSetPreviewMode(FALSE, pState);
        return FALSE;
    }
    pView->m_pPreviewState = pState;   // the preview view owns it now

    if (pState->pViewActiveOld != NULL)
        pState->pViewActiveOld->OnActivateView(FALSE, pState->pViewActiveOld, pState->pViewActiveOld);
    if (!pView->SetPrintView(pPrintView))
    {
        pView->OnPreviewClose();
        return TRUE;   // already cleaned up and told
    }
    pParent->SetActiveView(pView);
    pView->m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, (WPARAM)TRUE);
    pParent->RecalcLayout();
    pView->UpdateWindow();
    return TRUE;
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT, CPreviewView* pView)
{
    if (pView->m_bBeganPrinting)
    {
        pView->m_bBeganPrinting = FALSE;
        OnEndPrinting(pDC, pInfo);
    }
    CFrameWnd* pParent = pView->GetParentFrame();
    CPrintPreviewState* pState = pView->m_pPreviewState;
    pView->m_pPreviewState = NULL;   // outlives the view: the frame is restored from it below
    // The preview view goes first; then the frame shows its own view and bars again.
    pParent->SetActiveView(NULL, FALSE);
    pView->DestroyWindow();   // deletes the view
    if (pState == NULL)
        return;
    pParent->OnSetPreviewMode(FALSE, pState);
    pParent->SetActiveView(pState->pViewActiveOld);
    delete pState;
    // The preview view left the document while no view was active, which took the document's name out of
    // the frame's title: it comes back with the view.
    pParent->OnUpdateFrameTitle(TRUE);
    pParent->RecalcLayout();
    pParent->SendMessage(WM_SETMESSAGESTRING, (WPARAM)AFX_IDS_IDLEMESSAGE);
    pParent->UpdateWindow();
}
