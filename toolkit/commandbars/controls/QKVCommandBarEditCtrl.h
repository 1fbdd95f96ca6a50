// The edit windows that edit fields and combo boxes lay over their text fields, and the companion that
// attaches the shell's auto-completion to one of them.
//
// CQKVCommandBarEditCtrl is a child window of the bar: a rich edit in plain-text mode when a rich-edit
// library loads (else a standard edit), with a Cut/Copy/Paste context menu shown as a command-bar popup,
// an input-method flag the controls read, and key pass-through for bars that take the keyboard through
// hooks. CQKVControlComboBoxAutoCompleteWnd calls SHAutoComplete (shlwapi.dll, looked up at run time) and
// watches the thread's windows for the shell's suggestion drop-down, so that clicks and keys there work
// while the command bars track.
#pragma once

#include <framework/Controls.h>

#include "common/QKVHookManager.h"

#include <richedit.h>

class CQKVControl;
class CQKVControlComboBoxAutoCompleteWnd;

// Posted to the edit window when the shell shows its suggestion list.
#define QKVWM_AUTOCOMPLETE_SHOWN 0x2872
// The tooltip context's query: answered 1 by windows that let their parent bar stand for them.
#define QKVWM_TOOLTIP_USEPARENT 0x2A48

// The rich-edit library of the process (loaded on first use, freed at exit): the module, the window class
// and whether it is the version-2 library (which takes the full CHARFORMAT2 size).
struct QKV_RICHEDIT_LIBRARY
{
    HMODULE hModule;
    LPCTSTR lpszClassName;
    BOOL bVersion2;
};
const QKV_RICHEDIT_LIBRARY* AFXAPI QKVGetRichEditLibrary();

class CQKVCommandBarEditCtrl : public CEdit
{
    DECLARE_DYNCREATE(CQKVCommandBarEditCtrl)

public:
    CQKVCommandBarEditCtrl();

    // A rich edit (event mask ENM_CHANGE, plain single-level-undo text) or, without the library, a standard
    // edit; id 0, an empty rectangle.
    virtual BOOL CreateEdit(DWORD dwStyle, CWnd* pParentWnd);
    // The Cut/Copy/Paste popup at a client point; FALSE (nothing shown) without the Cut string resource.
    virtual BOOL ShowContextMenu(CQKVControl* pControl, CPoint point);

    // Copy and Cut need a selection; Cut and Paste a writable, enabled window; Paste text on the clipboard.
    BOOL IsCommandEnabled(UINT nID) const;
    // Editing keys (Ctrl+C/V/X/Z, Backspace, Page Up .. Delete) go to the window as a dialog key; TRUE when
    // it took the key.
    BOOL ProcessKey(UINT nChar, LPARAM lParam);
    // Replaces the text with the programmatic flag set for the emptying step.
    void SetWindowTextProgrammatic(LPCTSTR lpszText);
    // Applies a format to the whole text (the size the library takes) and its back colour.
    void ApplyCharFormat(CHARFORMAT2W& cf);

    // What edit fields and combo boxes share: the window shown over a visible control of a bar with a
    // window, with bWithBar only while that window is visible (hidden otherwise, never moved); the field's
    // colours (grey for a disabled field or a hint); a new auto-complete companion on this window, NULL when
    // the shell's completion cannot be set up.
    void UpdateVisibility(CQKVControl* pControl, BOOL bWithBar);
    static void AFX_CDECL FillCharFormat(CHARFORMAT2W& cf, CQKVControl* pControl, BOOL bGrey);
    CQKVControlComboBoxAutoCompleteWnd* CreateAutoComplete(DWORD dwFlags);

    BOOL IsImeMode() const { return m_bImeMode; }
    BOOL IsProgrammaticText() const { return m_bProgrammaticText; }
    void SetOpaquePaint(BOOL bOpaque) { m_bOpaquePaint = bOpaque; }
    BOOL IsOpaquePaint() const { return m_bOpaquePaint; }
    // The window's whole text.
    CString GetText() const;

    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // The field this window lies over. Focus, Enter, the right click, text changes and destruction are
    // handled here alike for every field; what differs is answered by these hooks.
    virtual CQKVControl* GetOwnerControl() const { return NULL; }
    virtual void OnOwnerSetFocus(CWnd* /*pOldWnd*/) {}
    virtual void OnOwnerKillFocus() {}
    virtual void OnOwnerTextChanged() {}
    virtual void OnOwnerDestroy(const CString& /*strText*/) {}
    // Enter while the window has the focus: TRUE when the field took it.
    virtual BOOL OnOwnerEnter() { return FALSE; }
    // A right click outside customise mode, before the field takes the focus and its menu opens.
    virtual void OnOwnerRightClick() {}

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The window's own handling (input-method flag, opaque painting) under the field's.
    LRESULT DefEditProc(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL m_bImeMode;
    BOOL m_bOpaquePaint;
    BOOL m_bProgrammaticText;
};

class CQKVControlComboBoxAutoCompleteWnd : public CQKVHookManagerHookAble
{
public:
    CQKVControlComboBoxAutoCompleteWnd();
    virtual ~CQKVControlComboBoxAutoCompleteWnd();

    // SHAutoComplete on the window; E_FAIL without shlwapi.dll or its entry point.
    HRESULT Init(HWND hWndEdit, DWORD dwFlags);
    // TRUE: watches the thread for the suggestion window (when no other companion does); FALSE: stops.
    void SetHook(BOOL bHook);
    void SetDropDownWindow(HWND hWnd);
    HWND GetDropDownWindow() const { return m_hWndDropDown; }
    HWND GetEditWindow() const { return m_hWndEdit; }
    // Page Up/Down and Up/Down go to the suggestion list while it shows; TRUE when taken.
    BOOL PreTranslateKey(UINT nChar, LPARAM lParam);
    void HideDropDown();
    virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

    // The companion that installed the thread's hook (NULL when none).
    static CQKVControlComboBoxAutoCompleteWnd* AFX_CDECL GetHookOwner();

protected:
    static LRESULT CALLBACK CallWndProcHook(int nCode, WPARAM wParam, LPARAM lParam);

    HWND m_hWndDropDown;
    HWND m_hWndEdit;
};
