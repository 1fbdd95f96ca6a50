/*
 * Renders RTF or plain text without a window, by driving the RichEdit text services and answering
 * their callbacks through the nested text host. SetText streams the text in, GetTextExtent
 * searches for the narrowest width that keeps the text's height, and Draw paints into the caller's
 * DC. Measured sizes come back indirectly: a layout pass makes the services call TxNotify, which
 * stores the size in host fields that MeasureAt then reads. Set the text before measuring or
 * drawing; the host's fields are shared state, so each measurement overwrites the last.
 */
#include "common/QKVRichRender.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const IID IID_QKVTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID IID_QKVTextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// The read position of one StreamIn call. nPos never passes cbData, which keeps the unsigned
// subtraction in ReadStream from wrapping.
struct STREAM_SOURCE
{
    const BYTE* pData;
    size_t cbData;
    size_t nPos;
};

// Hands out the next piece of the source each time the services ask. With 10 bytes and a 4-byte
// buffer the calls deliver 4, 4, 2 and then 0 bytes; the zero count ends the stream, while the
// return value 0 only means no error.
DWORD CALLBACK ReadStream(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb)
{
    STREAM_SOURCE* pSource = (STREAM_SOURCE*)dwCookie;
    size_t cbCopy = pSource->cbData - pSource->nPos;
    if (cbCopy > (size_t)cb)
        cbCopy = (size_t)cb;
    memcpy(pbBuff, pSource->pData + pSource->nPos, cbCopy);
    pSource->nPos += cbCopy;
    *pcb = (LONG)cbCopy;
    return 0;
}

int ScreenPixelsY()
{
    HDC hDC = ::GetDC(NULL);
    int nDpi = ::GetDeviceCaps(hDC, LOGPIXELSY);
    ::ReleaseDC(NULL, hDC);
    return nDpi;
}
} // namespace

BEGIN_INTERFACE_MAP(CQKVRichRender, CCmdTarget)
    INTERFACE_PART(CQKVRichRender, IID_QKVTextHost, TextHost)
END_INTERFACE_MAP()

// A windowless rich text renderer: the default character format is the system's message font in the
// button text colour, and the text services come from RICHED20.dll. Without the library or its services
// the services pointer stays NULL, which the other members check for.
CQKVRichRender::CQKVRichRender()
{
    // Cleared first because the constructor can return early, and the other members and the
    // destructor test this pointer.
    m_xTextHost.m_pTextServices = NULL;
    m_xTextHost.m_nNaturalWidth = 0;
    m_xTextHost.m_nNaturalHeight = 0;
    m_xTextHost.m_bResizeReported = FALSE;

    NONCLIENTMETRICS ncm;
    ZeroMemory(&ncm, sizeof(ncm));
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);

    CHARFORMATW& cf = m_xTextHost.m_charFormat;
    ZeroMemory(&cf, sizeof(cf));
    cf.cbSize = sizeof(cf);
    // The effects named in the mask stay clear in dwEffects, so the default text is explicitly not
    // bold, italic, underlined or struck out. Without an automatic colour effect, crTextColor is
    // what counts.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
    // Converts pixels to twips (1440 per inch). The message font's height is normally negative,
    // hence the sign change: -12 at 96 dpi gives 180 twips, which is 9 points.
    cf.yHeight = -::MulDiv(ncm.lfMessageFont.lfHeight, 1440, ScreenPixelsY());
    cf.crTextColor = ::GetSysColor(COLOR_BTNTEXT);
    cf.bCharSet = 0;
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator for
    // a name of full length.
    wcsncpy(cf.szFaceName, ncm.lfMessageFont.lfFaceName, LF_FACESIZE - 1);

    PARAFORMAT2& pf = m_xTextHost.m_paraFormat;
    ZeroMemory(&pf, sizeof(pf));
    pf.cbSize = sizeof(pf);
    pf.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING |
                PFM_RTLPARA | PFM_OFFSETINDENT;
    pf.wAlignment = PFA_LEFT;

    // Both formats are filled in by now, since the services may ask the host for them as soon as
    // they are created.
    m_xTextHost.m_hRichEdit = ::LoadLibraryW(L"RICHED20.dll");
    if (m_xTextHost.m_hRichEdit == NULL)
        return;
    PCreateTextServices pfnCreate =
        reinterpret_cast<PCreateTextServices>(::GetProcAddress(m_xTextHost.m_hRichEdit, "CreateTextServices"));
    IUnknown* pUnknown = NULL;
    if (pfnCreate == NULL || FAILED(pfnCreate(NULL, &m_xTextHost, &pUnknown)) || pUnknown == NULL)
        return;
    // QueryInterface takes its own reference, so releasing pUnknown leaves the services alive
    // until the destructor releases them.
    pUnknown->QueryInterface(IID_QKVTextServices, (void**)&m_xTextHost.m_pTextServices);
    pUnknown->Release();
}

CQKVRichRender::~CQKVRichRender()
{
    // The services must go before the library is freed, because their code lives in it.
    if (m_xTextHost.m_pTextServices != NULL)
    {
        m_xTextHost.m_pTextServices->Release();
        m_xTextHost.m_pTextServices = NULL;
    }
    if (m_xTextHost.m_hRichEdit != NULL)
        ::FreeLibrary(m_xTextHost.m_hRichEdit);
}

void CQKVRichRender::SetDefaultCharFormat(const CHARFORMATW* pcf)
{
    if (pcf == NULL)
        return;
    // The host keeps the copy even without text services. cbSize is set again because only the
    // CHARFORMATW part is copied, whatever size the caller's structure states.
    m_xTextHost.m_charFormat = *pcf;
    m_xTextHost.m_charFormat.cbSize = sizeof(CHARFORMATW);
    LRESULT lResult = 0;
    if (ITextServices* pServices = m_xTextHost.m_pTextServices)
        pServices->TxSendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&m_xTextHost.m_charFormat, &lResult);
}

// Replaces the whole text with the given bytes and answers what EM_STREAMIN reports. The source
// can live on the stack because the message is handled before TxSendMessage returns. The caller
// must have checked that the services exist.
LRESULT CQKVRichRender::StreamIn(const BYTE* pData, size_t cbData, UINT nFormat)
{
    STREAM_SOURCE source = {pData, cbData, 0};
    EDITSTREAM es;
    es.dwCookie = (DWORD_PTR)&source;
    es.dwError = 0;
    es.pfnCallback = ReadStream;
    LRESULT lResult = 0;
    m_xTextHost.m_pTextServices->TxSendMessage(EM_STREAMIN, nFormat, (LPARAM)&es, &lResult);
    return lResult;
}

// Sets the text to render: text starting with '{' is tried as RTF first and taken as plain text when it
// does not read as RTF, anything else is plain Unicode text. Answers what was read (0 when cleared).
LRESULT CQKVRichRender::SetText(LPCWSTR lpszText)
{
    ITextServices* pServices = m_xTextHost.m_pTextServices;
    if (pServices == NULL)
        return 0;
    if (lpszText == NULL || *lpszText == 0)
    {
        pServices->TxSetText(L"");
        return 0;
    }
    if (lpszText[0] == L'{')
    {
        // RTF is a byte stream: characters beyond ASCII travel as \uN? escapes.
        std::string strRtf;
        for (LPCWSTR p = lpszText; *p; ++p)
        {
            if (*p < 128)
            {
                strRtf += (char)*p;
            }
            else
            {
                char szEscape[16];
                sprintf(szEscape, "\\u%d?", (int)(short)*p);
                strRtf += szEscape;
            }
        }
        LRESULT lRead = StreamIn((const BYTE*)strRtf.data(), strRtf.size(), SF_RTF);
        if (lRead > 0)
            return lRead;
    }
    return StreamIn((const BYTE*)lpszText, wcslen(lpszText) * sizeof(WCHAR), SF_TEXT | SF_UNICODE);
}

// Draws into a scratch DC so that the services lay the text out at nWidth and report its size
// through TxNotify. Needs existing services, a valid DC and the resize event enabled, which
// GetTextExtent sees to.
int CQKVRichRender::MeasureAt(CDC* pDC, int nWidth, int* pcx)
{
    ITextServices* pServices = m_xTextHost.m_pTextServices;
    // Laid out in a memory DC like the target, so that measuring paints nothing.
    HDC hdcMeasure = ::CreateCompatibleDC(pDC->GetSafeHdc());
    // Reset before each pass, so that a report from an earlier width is not taken for this one.
    m_xTextHost.m_bResizeReported = FALSE;
    RECTL rcBounds = {0, 0, nWidth, 1};
    pServices->TxDraw(DVASPECT_CONTENT, 0, NULL, NULL, hdcMeasure, NULL, &rcBounds, NULL, NULL, NULL, 0,
                      TXTVIEW_ACTIVE);
    // Some text services report no resize, or a width that cannot be; then the size is asked for.
    if (!m_xTextHost.m_bResizeReported || m_xTextHost.m_nNaturalWidth < 0 ||
        m_xTextHost.m_nNaturalWidth > nWidth || m_xTextHost.m_nNaturalHeight < 0)
    {
        LONG cx = nWidth, cy = 0;
        SIZEL szExtent = {-1, -1};
        if (SUCCEEDED(pServices->TxGetNaturalSize(DVASPECT_CONTENT, hdcMeasure, NULL, NULL, TXTNS_FITTOCONTENT,
                                                  &szExtent, &cx, &cy)))
        {
            m_xTextHost.m_nNaturalWidth = cx;
            m_xTextHost.m_nNaturalHeight = cy;
        }
    }
    ::DeleteDC(hdcMeasure);
    if (pcx != NULL)
        *pcx = m_xTextHost.m_nNaturalWidth;
    return m_xTextHost.m_nNaturalHeight;
}

CSize CQKVRichRender::GetTextExtent(CDC* pDC, int nMaxWidth)
{
    ITextServices* pServices = m_xTextHost.m_pTextServices;
    if (pServices == NULL || pDC == NULL || pDC->GetSafeHdc() == NULL)
        return CSize(0, 0);
    LRESULT lResult = 0;
    // Without this event mask the services send no EN_REQUESTRESIZE, and TxNotify would never
    // record a size.
    pServices->TxSendMessage(EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE, &lResult);
    m_xTextHost.m_nNaturalWidth = m_xTextHost.m_nNaturalHeight = 0;

    // The narrowest width that keeps the height the text has at the maximum width.
    int nLow = 0, nHigh = 2 * nMaxWidth, nWidth = nMaxWidth, nReference = -1, nLaidOut = 0;
    // The first pass measures at nMaxWidth, since half of 2 * nMaxWidth is the midpoint, and sets
    // the reference height. If the text needs 60 pixels and the maximum is 100, the widths tried
    // are 100, 50, 75, 63, 57, 60 and 59; nLow and nHigh then meet at 60.
    BOOL bLastTaller = FALSE, bMeasured = FALSE;
    while (nLow < nHigh)
    {
        int cy = MeasureAt(pDC, nWidth, NULL);
        nLaidOut = nWidth;
        bMeasured = TRUE;
        if (nReference < 0)
            nReference = cy;
        bLastTaller = cy > nReference;
        if (bLastTaller)
            nLow = nWidth + 1;
        else
            nHigh = nWidth;
        nWidth = (nLow + nHigh) / 2;
    }
    // When the last width tried was too narrow, the host fields hold the taller layout, so the
    // text is laid out again one pixel above the width found (61 in the example above). With a
    // maximum of 0 the loop never runs and this is the only measurement.
    if (bLastTaller || !bMeasured)
    {
        nLaidOut = bMeasured ? nHigh + 1 : nHigh;
        MeasureAt(pDC, nLaidOut, NULL);
    }
    // Some text services report the width of the longest line without the blanks at which lines break; laid
    // out that narrow the text wraps once more and its last line is cut off. The width it was laid out at
    // keeps the measured height.
    return CSize(std::max((int)m_xTextHost.m_nNaturalWidth, nLaidOut), m_xTextHost.m_nNaturalHeight);
}

void CQKVRichRender::Draw(CDC* pDC, LPCRECT lpRect)
{
    ITextServices* pServices = m_xTextHost.m_pTextServices;
    if (pServices == NULL || pDC == NULL || pDC->GetSafeHdc() == NULL || lpRect == NULL)
        return;
    RECTL rcBounds = {lpRect->left, lpRect->top, lpRect->right, lpRect->bottom};
    pServices->TxDraw(DVASPECT_CONTENT, 0, NULL, NULL, pDC->GetSafeHdc(), NULL, &rcBounds, NULL, NULL, NULL, 0,
                      TXTVIEW_ACTIVE);
}

// ---------------------------------------------------------------------------------------------------------------
// The text host. The renderer owns it for its whole life, so it counts no references.

STDMETHODIMP_(ULONG) CQKVRichRender::XTextHost::AddRef()
{
    return 1;
}

STDMETHODIMP_(ULONG) CQKVRichRender::XTextHost::Release()
{
    return 1;
}

// Looks the id up in the renderer's interface map. An id it does not answer leaves *ppvObj NULL.
STDMETHODIMP CQKVRichRender::XTextHost::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(CQKVRichRender, TextHost)
    if (ppvObj == NULL)
        return E_POINTER;
    *ppvObj = pThis->GetInterface(&iid);
    return *ppvObj != NULL ? S_OK : E_NOINTERFACE;
}

// There is no window to take a DC from; measuring and drawing pass their own to TxDraw.
HDC CQKVRichRender::XTextHost::TxGetDC()
{
    return NULL;
}

INT CQKVRichRender::XTextHost::TxReleaseDC(HDC)
{
    return 1;
}

WINBOOL CQKVRichRender::XTextHost::TxShowScrollBar(INT, WINBOOL)
{
    return FALSE;
}

WINBOOL CQKVRichRender::XTextHost::TxEnableScrollBar(INT, INT)
{
    return FALSE;
}

WINBOOL CQKVRichRender::XTextHost::TxSetScrollRange(INT, LONG, INT, WINBOOL)
{
    return FALSE;
}

WINBOOL CQKVRichRender::XTextHost::TxSetScrollPos(INT, INT, WINBOOL)
{
    return FALSE;
}

// Changes to the text repaint nothing by themselves; the owner has to call Draw again.
void CQKVRichRender::XTextHost::TxInvalidateRect(LPCRECT, WINBOOL)
{
}

void CQKVRichRender::XTextHost::TxViewChange(WINBOOL)
{
}

WINBOOL CQKVRichRender::XTextHost::TxCreateCaret(HBITMAP, INT, INT)
{
    return FALSE;
}

WINBOOL CQKVRichRender::XTextHost::TxShowCaret(WINBOOL)
{
    return FALSE;
}

WINBOOL CQKVRichRender::XTextHost::TxSetCaretPos(INT, INT)
{
    return FALSE;
}

WINBOOL CQKVRichRender::XTextHost::TxSetTimer(UINT, UINT)
{
    return FALSE;
}

void CQKVRichRender::XTextHost::TxKillTimer(UINT)
{
}

void CQKVRichRender::XTextHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT)
{
}

void CQKVRichRender::XTextHost::TxSetCapture(WINBOOL)
{
}

void CQKVRichRender::XTextHost::TxSetFocus()
{
}

void CQKVRichRender::XTextHost::TxSetCursor(HCURSOR, WINBOOL)
{
}

WINBOOL CQKVRichRender::XTextHost::TxScreenToClient(LPPOINT)
{
    return FALSE;
}

WINBOOL CQKVRichRender::XTextHost::TxClientToScreen(LPPOINT)
{
    return FALSE;
}

HRESULT CQKVRichRender::XTextHost::TxActivate(LONG*)
{
    return E_FAIL;
}

HRESULT CQKVRichRender::XTextHost::TxDeactivate(LONG)
{
    return E_FAIL;
}

// No client rectangle exists; the layout area is the bounds given to each TxDraw call.
HRESULT CQKVRichRender::XTextHost::TxGetClientRect(LPRECT)
{
    return E_FAIL;
}

HRESULT CQKVRichRender::XTextHost::TxGetViewInset(LPRECT prc)
{
    ::SetRectEmpty(prc);
    return S_OK;
}

HRESULT CQKVRichRender::XTextHost::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    *ppCF = &m_charFormat;
    return S_OK;
}

// PARAFORMAT2 begins with the members of PARAFORMAT, and its cbSize tells the reader that the
// longer form is there.
HRESULT CQKVRichRender::XTextHost::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    *ppPF = (const PARAFORMAT*)&m_paraFormat;
    return S_OK;
}

COLORREF CQKVRichRender::XTextHost::TxGetSysColor(int nIndex)
{
    return ::GetSysColor(nIndex);
}

// Transparent, so whatever the caller has already painted in the DC shows behind the text.
HRESULT CQKVRichRender::XTextHost::TxGetBackStyle(TXTBACKSTYLE* pstyle)
{
    *pstyle = TXTBACK_TRANSPARENT;
    return S_OK;
}

HRESULT CQKVRichRender::XTextHost::TxGetMaxLength(DWORD* plength)
{
    *plength = 0x1000000;
    return S_OK;
}

HRESULT CQKVRichRender::XTextHost::TxGetScrollBars(DWORD* pdwScrollBar)
{
    *pdwScrollBar = 0;
    return S_OK;
}

HRESULT CQKVRichRender::XTextHost::TxGetPasswordChar(TCHAR*)
{
    return S_FALSE;
}

HRESULT CQKVRichRender::XTextHost::TxGetAcceleratorPos(LONG* pcp)
{
    *pcp = -1;
    return S_OK;
}

HRESULT CQKVRichRender::XTextHost::TxGetExtent(LPSIZEL)
{
    return E_NOTIMPL;
}

HRESULT CQKVRichRender::XTextHost::OnTxCharFormatChange(const CHARFORMATW*)
{
    return E_FAIL;
}

HRESULT CQKVRichRender::XTextHost::OnTxParaFormatChange(const PARAFORMAT*)
{
    return E_FAIL;
}

// Answers only the bits asked for in dwMask. Multiline and word wrap are what make the height
// depend on the width, on which the search in GetTextExtent relies.
HRESULT CQKVRichRender::XTextHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits)
{
    *pdwBits = dwMask & (TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP);
    return S_OK;
}

// Receives the resize request during TxDraw and keeps the rectangle's size, not its position, for
// MeasureAt. Other notifications are accepted and ignored.
HRESULT CQKVRichRender::XTextHost::TxNotify(DWORD iNotify, void* pv)
{
    if (iNotify == EN_REQUESTRESIZE && pv != NULL)
    {
        const REQRESIZE* pResize = (const REQRESIZE*)pv;
        m_nNaturalWidth = pResize->rc.right - pResize->rc.left;
        m_nNaturalHeight = pResize->rc.bottom - pResize->rc.top;
        m_bResizeReported = TRUE;
    }
    return S_OK;
}

HIMC CQKVRichRender::XTextHost::TxImmGetContext()
{
    return NULL;
}

void CQKVRichRender::XTextHost::TxImmReleaseContext(HIMC)
{
}

// No selection margin, so none of the measured width is taken up by one.
HRESULT CQKVRichRender::XTextHost::TxGetSelectionBarWidth(LONG* lSelBarWidth)
{
    *lSelBarWidth = 0;
    return S_OK;
}
