// The toolkit's own tooltip windows.
//
// CQKVToolTipContextToolTip answers the standard tooltip messages the tooltip context sends (TTM_ADDTOOL,
// TTM_RELAYEVENT, TTM_ACTIVATE ...), keeps its own tools, decides itself when a tip shows and hides (an
// initial delay, a shorter reshow delay, no tip for a tool just clicked, a thread mouse hook that hides the
// tip when the mouse leaves its tool) and paints the tip in the classic or the Office 2007 look. The
// subclasses change only how the content is measured, drawn and backed: Luna gradient, rich text, markup
// and HTML. Delays are measured with the framework's tick seam.
#pragma once

#include "common/QKVRichRender.h"
#include "common/QKVToolTipContext.h"

#include <framework/Collections.h>
#include <framework/Wnd.h>

#include <mshtmhst.h>

class CQKVImageManagerIcon;
class CQKVMarkupContext;
class CQKVMarkupUIElement;

class CQKVToolTipContextToolTip : public CWnd
{
public:
    struct TOOLITEM
    {
        CString strText;
        BOOL bCallback;      // the text is asked for with TTN_GETDISPINFO when first needed
        UINT uFlags;
        CRect rect;          // client coordinates of the tool window
        HINSTANCE hInst;
        HWND hwnd;
        UINT_PTR uId;
        CRect rcExclude;     // the tip is placed below it when not empty

        // Same window and id; a NULL item equals an item without a window.
        BOOL IsSameTool(const TOOLITEM* pOther) const
        {
            return pOther == NULL ? hwnd == NULL : (hwnd == pOther->hwnd && uId == pOther->uId);
        }
    };

    enum
    {
        TIMERID_PENDING = 1
    };

    explicit CQKVToolTipContextToolTip(CQKVToolTipContext* pContext);
    virtual ~CQKVToolTipContextToolTip();

    // A popup tool window owned by pOwner; dwStyle carries the TTS_* and QKV_TTS_* bits.
    virtual BOOL Create(CWnd* pOwner, DWORD dwStyle);

    // The tip's size for a tool; (0, 0) shows nothing.
    virtual CSize CalcToolSize(TOOLITEM* pItem);
    virtual void DrawToolEntry(CDC* pDC, TOOLITEM* pItem, CRect rc);
    virtual void DrawBackground(CDC* pDC, TOOLITEM* pItem, CRect rc);
    virtual void OnVisibleChanged(BOOL bVisible);

    // What the tip shows and where it is.
    TOOLITEM* GetCurrentTool() const { return m_pCurrentTool; }
    TOOLITEM* GetPendingTool() const { return m_pPendingTool; }
    TOOLITEM* GetPressedTool() const { return m_pPressedTool; }
    int GetToolCount() const { return (int)m_arrTools.GetSize(); }
    TOOLITEM* GetTool(int nIndex) const { return m_arrTools[nIndex]; }
    BOOL IsActive() const { return m_bActive; }
    const CString& GetTitle() const { return m_strTitle; }
    CQKVImageManagerIcon* GetImage() const { return m_pImage; }
    CQKVToolTipContext* GetContext() const { return m_pContext; }
    // The text of a tool (asked for once from a callback tool).
    CString GetToolText(TOOLITEM* pItem);

    // Shows the tip of a tool now (NULL hides it).
    void ShowTool(TOOLITEM* pItem);
    // The relayed message decides what the tip does next.
    void RelayEvent(const MSG* pMsg);
    // The first tool whose area holds the cursor; NULL while a mouse button is down.
    TOOLITEM* GetToolUnderCursor();
    // The first tool whose area holds a screen point, whatever the mouse buttons are.
    TOOLITEM* HitTestTool(CPoint point);

    // The process's mouse hook and the tip that installed it (NULL while none).
    static HHOOK AFX_CDECL GetMouseHook();

protected:
    // The drawing area: the client rectangle inside the margins plus 3.
    CRect GetContentRect(CRect rcClient) const;
    // The margins plus 6 in each direction.
    CSize GetMarginSize() const;
    // The widest text line the tip may take.
    int GetAvailableWidth() const;
    // How far below the cursor's hotspot its visible part ends (21 when the cursor cannot be examined).
    static int AFX_CDECL GetCursorBottom();
    // A colour of the visual style (QKVGetOffice2007Images), or the given default when it has none.
    COLORREF GetStyleColor(LPCTSTR lpszSection, LPCTSTR lpszKey, COLORREF clrDefault);

    void InstallHook();
    void RemoveHook();
    void KillPendingTimer();
    void RemoveAllTools();
    int FindTool(HWND hWnd, UINT_PTR uId) const;
    static LRESULT CALLBACK MouseProc(int nCode, WPARAM wParam, LPARAM lParam);

    afx_msg LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetDelayTime(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAddTool(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDelTool(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRelayEvent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdateTipText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWindowFromPoint(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetTitle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetImage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

protected:
    CArray<TOOLITEM*, TOOLITEM*> m_arrTools;
    BOOL m_bActive;
    CQKVToolTipContext* m_pContext;
    TOOLITEM* m_pCurrentTool;
    TOOLITEM* m_pPressedTool;
    TOOLITEM* m_pPendingTool;
    UINT_PTR m_nPendingTimer;
    DWORD m_dwLastShowTick;
    int m_nInitialDelay;
    int m_nReshowDelay;
    CString m_strTitle;
    CQKVImageManagerIcon* m_pImage;
    BOOL m_bRegionSet;
};

// The Luna look: a blue or theme-coloured gradient.
class CQKVToolTipContext::CLunaToolTip : public CQKVToolTipContextToolTip
{
public:
    explicit CLunaToolTip(CQKVToolTipContext* pContext) : CQKVToolTipContextToolTip(pContext) {}
    virtual void DrawBackground(CDC* pDC, TOOLITEM* pItem, CRect rc) override;
};

// The text as RTF (or plain text when it is not RTF).
class CQKVToolTipContext::CRichEditToolTip : public CQKVToolTipContextToolTip
{
public:
    explicit CRichEditToolTip(CQKVToolTipContext* pContext) : CQKVToolTipContextToolTip(pContext) {}
    virtual CSize CalcToolSize(TOOLITEM* pItem) override;
    virtual void DrawToolEntry(CDC* pDC, TOOLITEM* pItem, CRect rc) override;

    CQKVRichRender& GetRenderer() { return m_renderer; }

protected:
    CQKVRichRender m_renderer;
};

// The text as markup; the classic content when it does not parse or no markup engine is linked in.
class CQKVToolTipContext::CMarkupToolTip : public CQKVToolTipContextToolTip
{
public:
    explicit CMarkupToolTip(CQKVToolTipContext* pContext);
    virtual ~CMarkupToolTip();
    virtual CSize CalcToolSize(TOOLITEM* pItem) override;
    virtual void DrawToolEntry(CDC* pDC, TOOLITEM* pItem, CRect rc) override;

    CQKVMarkupUIElement* GetElement() const { return m_pElement; }

protected:
    CQKVMarkupContext* m_pMarkupContext;
    CQKVMarkupUIElement* m_pElement;
};

// The text as HTML in the system's web browser, hosted by the tip itself through its two interface parts.
// Whenever the browser, its page or its body cannot be had, the tip has no size and so shows nothing.
class CQKVToolTipContext::CHTMLToolTip : public CQKVToolTipContextToolTip
{
public:
    explicit CHTMLToolTip(CQKVToolTipContext* pContext);
    virtual ~CHTMLToolTip();
    virtual CSize CalcToolSize(TOOLITEM* pItem) override;
    virtual void DrawToolEntry(CDC* pDC, TOOLITEM* pItem, CRect rc) override;

    // How long the first measure waits for the browser's page (milliseconds of the tick seam).
    static DWORD AFX_CDECL GetReadyTimeout();

protected:
    // The browser's client site, and the in-place site its activation asks for. The parts live as long
    // as the tip, which outlives its browser, so they count no references.
    class XOleClientSite : public IOleClientSite, public IOleInPlaceSite
    {
    public:
        explicit XOleClientSite(CHTMLToolTip* pOwner) : m_pOwner(pOwner) {}

        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override { return 1; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }

        STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
        STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
        STDMETHODIMP GetContainer(IOleContainer** ppContainer) override;
        STDMETHODIMP ShowObject() override { return E_NOTIMPL; }
        STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

        STDMETHODIMP GetWindow(HWND* phwnd) override;
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnUIActivate() override { return S_OK; }
        STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                      LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
        STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
        STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
        STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
        STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
        STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
        STDMETHODIMP OnPosRectChange(LPCRECT) override { return E_NOTIMPL; }

    private:
        CHTMLToolTip* m_pOwner;
    };

    // The browser's UI handler: a plain, unscrolled, themed page with no context menu and no accelerators.
    class XDocHostUIHandler : public IDocHostUIHandler
    {
    public:
        explicit XDocHostUIHandler(CHTMLToolTip* pOwner) : m_pOwner(pOwner) {}

        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
        STDMETHODIMP_(ULONG) AddRef() override { return 1; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }

        STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
        STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* pInfo) override;
        STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                            IOleInPlaceUIWindow*) override
        {
            return E_NOTIMPL;
        }
        STDMETHODIMP HideUI() override { return E_NOTIMPL; }
        STDMETHODIMP UpdateUI() override { return E_NOTIMPL; }
        STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_OK; }
        STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
        STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
        STDMETHODIMP GetExternal(IDispatch** ppDispatch) override;
        STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* ppchURLOut) override;
        STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** ppDORet) override;

    private:
        CHTMLToolTip* m_pOwner;
    };

    // The interface parts answer each other's interfaces.
    HRESULT QueryPartInterface(REFIID riid, void** ppv);

    // Creates the browser and opens the empty styled page; FALSE (and no browser) when anything fails.
    BOOL CreateBrowser();
    void DestroyBrowser();
    // The document's body; NULL without a browser, page or body.
    struct IHTMLElement* GetBody();
    CSize MeasureBrowser(const CString& strText);

    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

protected:
    CWnd m_wndBrowser;
    struct IWebBrowser2* m_pBrowser;
    XOleClientSite m_xOleClientSite;
    XDocHostUIHandler m_xDocHostUIHandler;
    BOOL m_bBrowserFailed;   // set once creation failed: no second attempt
};
