// CQKVOffice2007FrameHook: the Office 2007 frame skin. It hooks a top-level window (a frame or any
// top-level CWnd) through the hook manager and draws its border, caption, icon, title and caption
// buttons with the frame paint manager of the current command-bar theme, keeps the window region
// rounded, runs the caption buttons (hover, press, release) and answers hit tests and sizes.
//
// A ribbon that draws the caption row itself implements IQKVFrameCaptionOwner; the skin then draws only
// the border. With desktop composition the system draws the frame and the skin only extends the glass.
#pragma once

#include <framework/Geometry.h>
#include <framework/Wnd.h>

#include "common/QKVHookManager.h"
#include "commandbars/controls/QKVControl.h"

class CQKVCommandBars;
class CQKVControls;
class CQKVPaintManager;
class CQKVFramePaintManager;

// What the skin asks of a bar (the ribbon) that may draw the frame's caption row.
class IQKVFrameCaptionOwner
{
public:
    virtual ~IQKVFrameCaptionOwner() {}
    // TRUE while the bar is visible, docked at the top and draws the caption row.
    virtual BOOL IsFrameCaptionOwner() const = 0;
    // The height of the caption row the bar draws (without the frame border).
    virtual int GetFrameCaptionHeight() const = 0;
    // The caption row changed (activation, title): redraw it.
    virtual void OnFrameCaptionChanged() = 0;
};

class CQKVOffice2007FrameHook : public CQKVHookManagerHookAble
{
public:
    // A caption button: selected while it is the skin's hot button, pressed while that is pressed too.
    class CControlCaptionButton : public CQKVControl
    {
    public:
        explicit CControlCaptionButton(CQKVOffice2007FrameHook* pFrame) : m_pFrame(pFrame) {}
        virtual int GetSelected() const override;
        virtual int GetPressed() const override;

    protected:
        CQKVOffice2007FrameHook* m_pFrame;
    };

    enum
    {
        TID_HOVER = 44209,          // caption-button hover watch, 50 ms
        TID_REFRESHFRAME = 44241    // frame style after a window reorder, 100 ms once
    };

    CQKVOffice2007FrameHook();
    virtual ~CQKVOffice2007FrameHook();

    // Attaches to the command bars' site (or detaches with NULL).
    void EnableOffice2007Frame(CQKVCommandBars* pCommandBars);
    // Attaches to a top-level window without command bars, drawn by pPaintManager (the global one when
    // NULL); NULL window detaches.
    void EnableOffice2007Frame(CWnd* pSite, CQKVPaintManager* pPaintManager);
    BOOL IsFrameHooked() const { return m_bEnabled; }

    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    HWND GetSite() const { return m_hwndSite; }
    CWnd* GetSiteWnd() const { return m_hwndSite ? CWnd::FromHandle(m_hwndSite) : NULL; }
    BOOL IsActive() const { return m_bActive; }
    CQKVControls* GetCaptionButtons() const { return m_pCaptionButtons; }
    CQKVControl* GetCaptionButton(int nId) const;
    CQKVControl* GetHotButton() const { return m_pSelected; }
    BOOL IsButtonPressed() const { return m_bButtonPressed; }
    int GetFrameBorder() const { return m_nFrameBorder; }
    BOOL IsDwmEnabled() const { return m_bDwmEnabled; }
    BOOL IsCaptionVisible() const;
    int GetCaptionHeight() const;
    BOOL HasFrameStatusBar(int* pnStatusHeight = NULL) const;
    CQKVPaintManager* GetPaintManager() const;
    CQKVFramePaintManager* GetFramePaintManager() const;
    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }

    void RecalcFrameLayout();
    void DelayRecalcFrameLayout();
    void RedrawFrame();
    void UpdateCaptionButtons();
    void RefreshFrameStyle();
    void RefreshFrameRegion();

    // "WM_GETFRAMEHOOK": a hooked window answers with its skin.
    static UINT AFX_CDECL GetFrameHookMessage();
    // The skin of a window, or NULL.
    static CQKVOffice2007FrameHook* AFX_CDECL FromWindow(HWND hWnd);
    // References to the process-wide WinEvent hook (for tests: EVENT_OBJECT_REORDER does not arrive
    // under every system, so a test calls the callback itself).
    static int AFX_CDECL GetWinEventHookReferences();
    static void CALLBACK OnWinEvent(HWINEVENTHOOK hWinEventHook, DWORD event, HWND hWnd, LONG idObject,
                                    LONG idChild, DWORD dwEventThread, DWORD dwmsEventTime);
    // For tests: the composition answer (TRUE/FALSE), or -1 to ask the system.
    static void AFX_CDECL SetCompositionOverride(int nOverride);

protected:
    void Attach(HWND hwndSite, CQKVCommandBars* pCommandBars, CQKVPaintManager* pPaintManager);
    void AddCaptionButton(int nId, int nHit);
    void UpdateFrameRegion(CSize szFrame, BOOL bForceUpdate);
    void TrackCaptionButton(CQKVControl* pButton);
    CQKVControl* HitTestCaptionButton(CPoint point) const;
    LRESULT CallDefault(UINT nMessage, WPARAM wParam, LPARAM lParam);
    void OnNcCalcSize(WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    // The message groups OnHookMessage hands on; those returning int answer as it does.
    BOOL SwallowOwnStyleChange(UINT nMessage, LPARAM lParam);
    BOOL AnswerSkinQuery(UINT nMessage, LRESULT& lResult);
    void OnFrameSizeChange(HWND hWnd, UINT nMessage, LPARAM lParam);
    int OnCaptionMouse(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    int OnFrameTimer(HWND hWnd, WPARAM wParam, LRESULT& lResult);
    int OnNcHitTest(HWND hWnd, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    int OnSetText(WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    int OnNcActivate(HWND hWnd, WPARAM wParam, LRESULT& lResult);
    void OnCompositionChanged(HWND hWnd);
    int OnNcSizeQuery(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    int OnNcPaint(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
    IQKVFrameCaptionOwner* GetCaptionOwner() const;
    BOOL IsCompositionEnabled() const;
    CPoint ScreenToFrame(LPARAM lParam) const;
    void UpdateWinEventHook(BOOL bAdd);

protected:
    int m_nChangeStyleNesting;
    HWND m_hwndSite;
    // The command bars' menu bar when it was a ribbon at attaching (the ribbon class lies above this library).
    IQKVFrameCaptionOwner* m_pRibbonBar;
    CQKVCommandBars* m_pCommandBars;
    CQKVPaintManager* m_pPaintManager;
    BOOL m_bActive;
    CSize m_szFrameRegion;
    BOOL m_bDelayReclalcLayout;
    CQKVControls* m_pCaptionButtons;
    CQKVControl* m_pSelected;
    BOOL m_bButtonPressed;
    BOOL m_bEnabled;
    int m_nSkipNCPaint;
    BOOL m_bInUpdateFrame;
    int m_nFrameBorder;
    BOOL m_bDwmEnabled;
    int m_nMsgUpdateSkinState;
    int m_nMsgQuerySkinState;
    BOOL m_bHookedWinEvent;

    friend class CControlCaptionButton;
};
