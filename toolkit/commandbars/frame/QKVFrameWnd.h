// A frame window as a command-bars site. CQKVCommandBarsSiteBase holds the frame's command bars and routes
// keyboard and window messages through them; CQKVFrameWndBase adds the accelerator and print-preview
// hand-over; CQKVFrameWnd is the ready-made frame over CFrameWnd that an application's main frame derives
// from (the templates serve other frame classes, such as the MDI frame, the same way).
//
// The frame calls InitCommandBars from its WM_CREATE handling, then makes its menu bar and tool bars, and
// LoadCommandBars with its profile name; before it closes, SaveCommandBars with the same name. Without command
// bars every operation leaves the frame as the framework's own.
#pragma once

#include <framework/Frame.h>
#include <framework/MDI.h>

#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/state/QKVShortcutManager.h"

// Whether keyboard message pMsg goes untranslated to a window inside a command bar that has the focus (an
// edit box on a tool bar): every key but Tab, Return and Escape.
BOOL AFXAPI QKVIsKeyForBarFocusWindow(const MSG* pMsg);

template <class TBase>
class CQKVCommandBarsSiteBase : public TBase
{
public:
    CQKVCommandBarsSiteBase() : m_pCommandBars(NULL) {}
    virtual ~CQKVCommandBarsSiteBase()
    {
        if (m_pCommandBars)
        {
            CQKVCommandBars* pCommandBars = m_pCommandBars;
            m_pCommandBars = NULL;
            pCommandBars->InternalRelease();
        }
    }

    // Makes the command bars of the class (sited on this frame, with their dock bars). FALSE when the class
    // makes no command bars; the frame then stays without.
    virtual BOOL InitCommandBars(CRuntimeClass* pCommandBarsClass = RUNTIME_CLASS(CQKVCommandBars))
    {
        if (m_pCommandBars || !pCommandBarsClass)
            return m_pCommandBars != NULL;
        CObject* pObject = pCommandBarsClass->CreateObject();
        CQKVCommandBars* pCommandBars = dynamic_cast<CQKVCommandBars*>(pObject);
        if (!pCommandBars)
        {
            delete pObject;
            return FALSE;
        }
        m_pCommandBars = pCommandBars;
        m_pCommandBars->SetSite(this);
        m_pCommandBars->CreateDockBars();
        return TRUE;
    }
    // The options, the bars' layout (only customised bars go into the stream) and the shortcuts under the
    // profile name.
    virtual void SaveCommandBars(LPCTSTR lpszProfileName)
    {
        if (!m_pCommandBars)
            return;
        m_pCommandBars->SaveOptions(lpszProfileName);
        m_pCommandBars->SaveBarState(lpszProfileName, TRUE);
        m_pCommandBars->GetShortcutManager()->SaveShortcuts(lpszProfileName);
    }
    virtual void LoadCommandBars(LPCTSTR lpszProfileName, BOOL bSilent = FALSE)
    {
        if (!m_pCommandBars)
            return;
        m_pCommandBars->LoadOptions(lpszProfileName);
        m_pCommandBars->LoadBarState(lpszProfileName, bSilent);
        m_pCommandBars->GetShortcutManager()->LoadShortcuts(lpszProfileName);
    }
    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }

    virtual BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (QKVIsKeyForBarFocusWindow(pMsg))
            return FALSE;
        if (TBase::PreTranslateMessage(pMsg))
            return TRUE;
        return m_pCommandBars ? m_pCommandBars->PreTranslateFrameMessage(pMsg) : FALSE;
    }

protected:
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        if (m_pCommandBars && m_pCommandBars->OnFrameWndMsg(message, wParam, lParam, pResult))
            return TRUE;
        return TBase::OnWndMsg(message, wParam, lParam, pResult);
    }

    CQKVCommandBars* m_pCommandBars;
};

template <class TBase>
class CQKVFrameWndBase : public CQKVCommandBarsSiteBase<TBase>
{
public:
    // The frame base's LoadFrame; when the shortcut manager keeps accelerators of its own, the frame's table
    // is let go so that only the shortcut manager translates them.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = NULL, CCreateContext* pContext = NULL) override
    {
        if (!TBase::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
            return FALSE;
        CQKVCommandBars* pCommandBars = this->m_pCommandBars;
        if (pCommandBars && pCommandBars->GetShortcutManager() && pCommandBars->GetShortcutManager()->HasAccelTable())
            this->m_hAccelTable = NULL;
        return TRUE;
    }

    // The bars enter or leave the preview before the frame does.
    virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override
    {
        if (this->m_pCommandBars)
            this->m_pCommandBars->SetPreviewMode(bPreview);
        TBase::OnSetPreviewMode(bPreview, pState);
    }
};

class CQKVFrameWnd : public CQKVFrameWndBase<CFrameWnd>
{
    DECLARE_DYNCREATE(CQKVFrameWnd)
public:
    CQKVFrameWnd();
};

class CQKVMDIFrameWnd : public CQKVFrameWndBase<CMDIFrameWnd>
{
    DECLARE_DYNCREATE(CQKVMDIFrameWnd)
public:
    CQKVMDIFrameWnd();
};
