// RTF or plain text drawn into any device context without a window.
//
// CQKVRichRender hosts the windowless RichEdit 2.0 text services of RICHED20.dll (loaded at run time) and
// is their text host: it supplies the default character and paragraph formats (the message font, left
// aligned) and takes the resize requests by which the text reports its natural size. Without the library
// or its entry point the renderer is inert: sizes are 0 x 0 and nothing is drawn.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Gdi.h>

#include <richedit.h>
#include <textserv.h>

class CQKVRichRender : public CCmdTarget
{
public:
    CQKVRichRender();
    virtual ~CQKVRichRender();

    BOOL HasTextServices() const { return m_xTextHost.m_pTextServices != NULL; }

    // Copies the format into the host's default (and applies it as the text's default).
    void SetDefaultCharFormat(const CHARFORMATW* pcf);
    // A text that starts with "{" is read as RTF first; when that reads nothing it is read as plain text.
    // Answers the number of characters read (0 for an empty text or without text services).
    LRESULT SetText(LPCWSTR lpszText);
    // The natural size of the text for a maximum width, in pixels of the DC.
    CSize GetTextExtent(CDC* pDC, int nMaxWidth);
    void Draw(CDC* pDC, LPCRECT lpRect);

    ITextServices* GetTextServices() const { return m_xTextHost.m_pTextServices; }

protected:
    LRESULT StreamIn(const BYTE* pData, size_t cbData, UINT nFormat);
    // Lays the text out at one width and answers its height (and, in *pcx, the width it takes).
    int MeasureAt(CDC* pDC, int nWidth, int* pcx);

    BEGIN_INTERFACE_PART(TextHost, ITextHost)
        HDC TxGetDC() override;
        INT TxReleaseDC(HDC hdc) override;
        WINBOOL TxShowScrollBar(INT fnBar, WINBOOL fShow) override;
        WINBOOL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) override;
        WINBOOL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL fRedraw) override;
        WINBOOL TxSetScrollPos(INT fnBar, INT nPos, WINBOOL fRedraw) override;
        void TxInvalidateRect(LPCRECT prc, WINBOOL fMode) override;
        void TxViewChange(WINBOOL fUpdate) override;
        WINBOOL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override;
        WINBOOL TxShowCaret(WINBOOL fShow) override;
        WINBOOL TxSetCaretPos(INT x, INT y) override;
        WINBOOL TxSetTimer(UINT idTimer, UINT uTimeout) override;
        void TxKillTimer(UINT idTimer) override;
        void TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate,
                              LPRECT lprcUpdate, UINT fuScroll) override;
        void TxSetCapture(WINBOOL fCapture) override;
        void TxSetFocus() override;
        void TxSetCursor(HCURSOR hcur, WINBOOL fText) override;
        WINBOOL TxScreenToClient(LPPOINT lppt) override;
        WINBOOL TxClientToScreen(LPPOINT lppt) override;
        HRESULT TxActivate(LONG* plOldState) override;
        HRESULT TxDeactivate(LONG lNewState) override;
        HRESULT TxGetClientRect(LPRECT prc) override;
        HRESULT TxGetViewInset(LPRECT prc) override;
        HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override;
        HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override;
        COLORREF TxGetSysColor(int nIndex) override;
        HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
        HRESULT TxGetMaxLength(DWORD* plength) override;
        HRESULT TxGetScrollBars(DWORD* pdwScrollBar) override;
        HRESULT TxGetPasswordChar(TCHAR* pch) override;
        HRESULT TxGetAcceleratorPos(LONG* pcp) override;
        HRESULT TxGetExtent(LPSIZEL lpExtent) override;
        HRESULT OnTxCharFormatChange(const CHARFORMATW* pcf) override;
        HRESULT OnTxParaFormatChange(const PARAFORMAT* ppf) override;
        HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
        HRESULT TxNotify(DWORD iNotify, void* pv) override;
        HIMC TxImmGetContext() override;
        void TxImmReleaseContext(HIMC himc) override;
        HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) override;

        ITextServices* m_pTextServices;
        CHARFORMATW m_charFormat;
        PARAFORMAT2 m_paraFormat;
        LONG m_nNaturalWidth;
        LONG m_nNaturalHeight;
        BOOL m_bResizeReported;
        HMODULE m_hRichEdit;
    END_INTERFACE_PART(TextHost)

    DECLARE_INTERFACE_MAP()
};
