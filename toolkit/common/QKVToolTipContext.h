// One tooltip, with one configurable look, for a family of windows.
//
// A host (command bars, docking panes, a markup context, a tab control) passes its mouse and keyboard
// messages to FilterToolTipMessage. The context hit-tests the host (OnToolHitTest), creates the tooltip
// window of the chosen style on demand, registers the tool under the mouse with the standard tooltip
// messages and relays the mouse messages to it, so that the common-controls tooltip and the toolkit's own
// tooltip windows (QKVToolTipContextToolTip.h) are driven the same way.
//
// Tool records: OnToolHitTest fills a TOOLINFO whose text is a heap copy (malloc/calloc) or
// LPSTR_TEXTCALLBACK; the relay frees it. A record of TTTOOLINFO_V2_SIZE carries in lParam a pointer to a
// QKV_TOOLTIP_EXTENSION (title, description, image manager, exclusion rectangle, control) that the relay
// provides.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Controls.h>
#include <framework/Gdi.h>
#include <framework/Wnd.h>

#include <commctrl.h>

class CQKVControl;
class CQKVImageManager;

// A child window that answers this with 1 lets its parent own its tips (window-from-point rule).
#define QKV_WM_TOOLTIP_PARENTOWNS (WM_USER + 9800)
// To a tooltip window: lParam is the CQKVImageManagerIcon* shown in the next tip, or NULL.
#define QKV_TTM_SETIMAGE (WM_USER + 9801)

// Toolkit bits of the tooltip window style (beside the TTS_* bits).
#define QKV_TTS_BTNFACEBORDER 0x1000   // classic look: top and left border in the button face colour
#define QKV_TTS_NOSHADOW 0x2000        // no system drop shadow under the tip
#define QKV_TTS_OFFICE2007 0x4000      // the Office 2007 look: gradient, frame and cut corners

// Record sizes: up to lpszText, and up to lParam (which then points to a QKV_TOOLTIP_EXTENSION).
#ifndef TTTOOLINFO_V2_SIZE
#define TTTOOLINFO_V2_SIZE CCSIZEOF_STRUCT(TOOLINFO, lParam)
#endif

// Tool flag: show the tip even while the host's top-level window is not active.
#ifndef TTF_ALWAYSTIP
#define TTF_ALWAYSTIP 0x40000000
#endif

enum QKVToolTipStyle
{
    qkvToolTipStandard = 0,     // the common-controls tooltip
    qkvToolTipBalloon = 1,      // the common-controls tooltip with TTS_BALLOON (comctl32 5.80 or later)
    qkvToolTipClassic = 2,      // toolkit-drawn, classic
    qkvToolTipRichText = 3,     // toolkit-drawn, text as RTF
    qkvToolTipLuna = 4,         // toolkit-drawn, Luna gradient
    qkvToolTipOffice2007 = 5,   // toolkit-drawn, Office 2007
    qkvToolTipHTML = 6,         // toolkit-drawn, text as HTML in a browser
    qkvToolTipMarkup = 7        // toolkit-drawn, text as markup
};

// What a TTTOOLINFO_V2_SIZE record points to in lParam. The texts are heap copies the relay frees.
struct QKV_TOOLTIP_EXTENSION
{
    LPTSTR lpszDescription;
    LPTSTR lpszTitle;
    CQKVImageManager* pImageManager;
    RECT rcExclude;   // the tip is placed below this rectangle (tool window client coordinates)
    CQKVControl* pControl;   // the command-bar control the tip belongs to, NULL for other hosts' tools
};

class CQKVToolTipContext : public CCmdTarget
{
public:
    // The tooltip windows the styles create (QKVToolTipContextToolTip.h).
    class CStandardToolTip;
    class CRichEditToolTip;
    class CLunaToolTip;
    class CHTMLToolTip;
    class CMarkupToolTip;

    CQKVToolTipContext();
    virtual ~CQKVToolTipContext();

    // A new, not yet created tooltip window object of the current style.
    virtual CWnd* CreateToolTip(CWnd* pOwner);
    // The host's own hit test.
    virtual INT_PTR OnToolHitTest(CWnd* pWnd, CPoint point, TOOLINFO* pTI);

    // Ignored when the style is already set, or for balloons with common controls older than 5.80.
    void SetStyle(int nStyle);
    int GetStyle() const { return m_nToolTipStyle; }
    // Changing the bits drops an existing tooltip window, so the next tip recreates it.
    void ModifyToolTipStyle(DWORD dwRemove, DWORD dwAdd);
    DWORD GetToolTipStyle() const { return m_dwToolTipStyle; }

    // These take effect when the tooltip window is next created.
    void SetMaxTipWidth(int nMaxTipWidth) { m_nMaxTipWidth = nMaxTipWidth; }
    // -1 means the screen width.
    int GetMaxTipWidth() const;
    void SetMargin(LPCRECT lprc) { m_rcMargin = *lprc; }
    CRect GetMargin() const { return m_rcMargin; }
    // TTDT_INITIAL, TTDT_RESHOW or TTDT_AUTOPOP; -1 keeps the window's default.
    void SetDelayTime(DWORD dwDuration, int nTime);
    void SetTipBkColor(COLORREF clr) { m_clrTipBack = clr; }
    void SetTipTextColor(COLORREF clr) { m_clrTipText = clr; }
    COLORREF GetTipBkColor() const;
    COLORREF GetTipTextColor() const;
    void ShowTitleAndDescription(BOOL bShow = TRUE, int nTitleIcon = TTI_INFO);
    void ShowImage(BOOL bShow, int nImageBase = 0, int nImageWidth = 1);
    // Placement: a host that knows a wider area around its tools (the ribbon's groups) puts that area into
    // the exclusion rectangle of extended records, so the tip opens below it, when this is set (off by
    // default: tips follow the cursor).
    void SetPlaceBelowHostArea(BOOL bPlace) { m_bPlaceBelowHostArea = bPlace; }
    BOOL IsPlaceBelowHostArea() const { return m_bPlaceBelowHostArea; }

    BOOL IsBalloonStyleSupported() const { return m_dwComCtlVersion > 0x0005004F; }
    DWORD GetComCtlVersion() const { return m_dwComCtlVersion; }
    // Stands in for the system's common-controls version (tests of the older systems' rules).
    void SetComCtlVersion(DWORD dwVersion) { m_dwComCtlVersion = dwVersion; }

    CFont* GetFont() { return &m_fntToolTip; }
    CFont* GetBoldFont() { return &m_fntToolTipBold; }
    // The tooltip window, NULL before the first relayed mouse message.
    CWnd* GetToolTip() const { return m_pToolTip; }

    // Relays a message of pHost (with the cursor position) to the tooltip.
    void FilterToolTipMessage(CWnd* pHost, UINT message, WPARAM wParam, LPARAM lParam);
    // Hides the tip (TTM_ACTIVATE FALSE).
    void CancelToolTips();

    // Fill a record for a hit test: window, id, rectangle and a heap copy of the text. Nothing for NULL or
    // for a record smaller than TTTOOLINFO_V1_SIZE.
    static void AFX_CDECL InitToolInfo(TOOLINFO* pTI, HWND hWnd, CRect rcTool, UINT_PTR nIDTool,
                                       const CString& strTip);
    // InitToolInfo, then for a record with an extension: copies of title and description (only when both
    // are non-empty) and the image manager.
    static void AFX_CDECL InitToolInfoEx(TOOLINFO* pTI, HWND hWnd, CRect rcTool, UINT_PTR nIDTool,
                                         const CString& strTip, const CString& strTitle,
                                         const CString& strDescription, CQKVImageManager* pImageManager);
    // The extension of a record, NULL for records without one.
    static QKV_TOOLTIP_EXTENSION* AFX_CDECL GetToolInfoExtension(const TOOLINFO* pTI);

    // The window under a screen point; a child that answers QKV_WM_TOOLTIP_PARENTOWNS with 1 gives its
    // parent. Every toolkit tooltip answers TTM_WINDOWFROMPOINT with it.
    static HWND AFX_CDECL WindowFromPoint(POINT point);

protected:
    void RelayToolTipMessage(CWnd* pHost, MSG* pMsg);
    // Creates the tooltip window (and its object) when there is none; FALSE when it cannot be made.
    BOOL EnsureToolTipWindow(CWnd* pHost);
    void DestroyToolTip();
    void RelayEvent(MSG* pMsg);
    static void AFX_CDECL FreeToolInfoTexts(TOOLINFO* pTI);

protected:
    BOOL m_bShowTitleAndDescription;
    BOOL m_bShowImage;
    int m_nImageWidth;
    int m_nImageBase;
    int m_nToolTipStyle;
    DWORD m_dwComCtlVersion;
    int m_nTitleIcon;
    int m_nMaxTipWidth;
    DWORD m_dwToolTipStyle;
    CRect m_rcMargin;
    int m_nInitialDelay;
    int m_nReshowDelay;
    int m_nAutoPopDelay;
    CWnd* m_pToolTip;
    TOOLINFO m_lastInfo;   // cbSize 0 while no tool is registered
    COLORREF m_clrTipBack;
    COLORREF m_clrTipText;
    CFont m_fntToolTip;
    CFont m_fntToolTipBold;
    BOOL m_bPlaceBelowHostArea;
};

// The common-controls tooltip of styles 0 and 1; answers TTM_WINDOWFROMPOINT with the toolkit's rule.
class CQKVToolTipContext::CStandardToolTip : public CToolTipCtrl
{
protected:
    afx_msg LRESULT OnWindowFromPoint(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
