// CQKVMarkupContext: what every element parsed in it shares. The default font and text colour, a cache
// of GDI fonts, the owner window, the mouse state (the element under the mouse, the captured element),
// a tooltip context, the keyboard-navigation object, named delegates for event attributes and
// context-level handlers of routed events.
//
// A context is reference-counted on its own: its creator holds the first reference and every input
// element created in it holds one more, so a context lives until its last element is released.
//
// Message routing: the owner window relays its messages with the root of the tree under the mouse
// (OnWndMsg). Mouse events run along the element chain of the element concerned (the element and its
// logical ancestors that are input elements, innermost first): each element's handlers of the event,
// then its virtual reaction, until one marks the event handled. Entering and leaving skip the
// ancestors the old and the new element share; a double click is routed as a second press.
#pragma once

#include <framework/Collections.h>
#include <framework/String.h>

#include "common/QKVToolTipContext.h"
#include "markup/QKVMarkupCollection.h"
#include "markup/QKVMarkupInputElement.h"

class CQKVImageManager;
class CQKVMarkupContext;
class CQKVMarkupKeyboardNavigation;
class CQKVMarkupType;
class CQKVMarkupUIElement;

// Sent to the owner window after the context invalidated a part of it (wParam and lParam 0).
#define QKV_WM_MARKUP_INVALIDATED 10844

// A GDI font of a context's cache. The cache holds no reference: a font leaves it when its last holder
// releases it.
class CQKVMarkupFont : public CQKVMarkupObject
{
public:
    CQKVMarkupFont(CQKVMarkupContext* pContext, const LOGFONTW& lf);

    HFONT GetHandle() const { return m_hFont; }
    const LOGFONTW& GetLogFont() const { return m_lf; }

protected:
    virtual ~CQKVMarkupFont();
    // Leaves the owner's cache, then is destroyed.
    virtual void OnFinalRelease() override;

    HFONT m_hFont;
    LOGFONTW m_lf;
    CQKVMarkupFont* m_pNextFont;
    CQKVMarkupContext* m_pContext;

    friend class CQKVMarkupContext;
};

class CQKVMarkupContext
{
protected:
    // Only Release destroys a context.
    virtual ~CQKVMarkupContext();

public:
    // The tooltip of the markup in one context: the tip of the innermost element under the mouse whose
    // "ToolTip" is a string.
    class CTooltipContext : public CQKVToolTipContext
    {
    public:
        explicit CTooltipContext(CQKVMarkupContext* pContext);
        virtual INT_PTR OnToolHitTest(CWnd* pWnd, CPoint point, TOOLINFO* pTI) override;

    protected:
        CQKVMarkupContext* m_pMarkupContext;
    };

    // An element and its input-element ancestors while an event is routed: a working list that keeps a
    // reference to each item and leaves their parents alone.
    class CInputElementCollection : public CQKVMarkupCollection
    {
    public:
        // pElement (NULL for an empty list) and its logical ancestors that are input elements.
        explicit CInputElementCollection(CQKVMarkupInputElement* pElement = NULL);
        CQKVMarkupInputElement* GetElement(int nIndex) const
        {
            return static_cast<CQKVMarkupInputElement*>(GetItem(nIndex));
        }
    };

    explicit CQKVMarkupContext(HWND hwndOwner = NULL);

    // Routes one message of the owner window; pRoot is the tree the caller relays for. TRUE when the
    // message was handled (*pResult is set for WM_SETCURSOR and WM_MOUSEWHEEL).
    virtual BOOL OnWndMsg(CQKVMarkupUIElement* pRoot, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Invalidates the element's area of the owner window and sends QKV_WM_MARKUP_INVALIDATED.
    virtual void InvalidateElement(CQKVMarkupObject* pElement);
    // Invalidates the whole owner window and sends QKV_WM_MARKUP_INVALIDATED.
    virtual void OnLayoutChanged();

    DWORD AddRef();
    // Destroys the context at 0; a count already at 0 is left alone.
    DWORD Release();
    DWORD GetRefCount() const { return (DWORD)m_dwRef; }

    // The root of the text's tree (one reference for the caller), or NULL. Forgets the mouse state first
    // (a captured element is dropped without any event). The builder's error text is not kept.
    CQKVMarkupUIElement* Parse(LPCSTR lpszText);

    // The default font becomes the font's description; nothing when it cannot be read.
    void SetDefaultFont(HFONT hFont);
    const LOGFONTW& GetDefaultFont() const { return m_lfDefault; }
    COLORREF GetDefaultTextColor() const { return m_clrDefaultText; }
    void SetDefaultTextColor(COLORREF clr) { m_clrDefaultText = clr; }

    // A new object of the type (one reference); an input element is tied to this context.
    CQKVMarkupObject* CreateMarkupObject(CQKVMarkupType* pType);
    // A cached font of the same height, weight, italic flag, quality and face (case-sensitive), with a
    // reference added; otherwise a new font. NULL when no font can be made.
    CQKVMarkupFont* GetFont(const LOGFONTW* pLogFont);
    // Called by an input element's last release: forgets it and gives back its reference.
    void RemoveInputElement(CQKVMarkupInputElement* pElement);

    // Captures the mouse for the owner window on behalf of the element.
    void SetCapture(CQKVMarkupInputElement* pElement);
    // Forgets the captured element and releases the owner window's capture.
    void ReleaseCapture();

    // Delegates that event attributes name (case-sensitive); the context keeps a reference.
    void RegisterDelegate(LPCWSTR lpszName, CQKVMarkupDelegate* pDelegate);
    CQKVMarkupDelegate* FindDelegate(LPCWSTR lpszName) const;
    // Handlers of a routed event that run after the bubbling route when nothing handled it.
    void AddHandler(CQKVMarkupRoutedEvent* pEvent, CQKVMarkupDelegate* pDelegate);
    void RaiseContextHandlers(CQKVMarkupInputElement* pSource, CQKVMarkupRoutedEventArgs* pArgs);

    // The element's rectangle in owner-window coordinates (a text element: its framework element's);
    // empty for anything else.
    RECT GetClientBoundingRect(CQKVMarkupObject* pElement) const;
    // Asks the elements under the mouse for a cursor and sets it; FALSE when none supplied one.
    BOOL UpdateCursor();
    // The tooltip hit test: the tool identifier (the element) of the first string "ToolTip" along the
    // chain of the element under the mouse, or -1.
    INT_PTR ToolHitTest(TOOLINFO* pTI);

    HWND GetOwnerWindow() const { return m_hwndOwner; }
    CQKVMarkupInputElement* GetMouseOverElement() const { return m_pMouseOverElement; }
    CQKVMarkupInputElement* GetCapturedElement() const { return m_pCapturedElement; }
    CQKVMarkupUIElement* GetActiveRoot() const { return m_pActiveRoot; }
    CTooltipContext* GetToolTipContext() const { return m_pToolTipContext; }
    CQKVMarkupKeyboardNavigation* GetKeyboardNavigation() const { return m_pKeyboardNavigation; }

    // The command icons that numeric image sources of this context name: NULL (the default) for the
    // process-wide image manager. The context keeps a reference to the manager it is given.
    void SetImageManager(CQKVImageManager* pImageManager);
    CQKVImageManager* GetImageManager() const { return m_pImageManager; }

protected:
    void OnMouseMove(CQKVMarkupUIElement* pRoot, int x, int y);
    void ChangeMouseOver(CQKVMarkupInputElement* pElement, int x, int y);
    BOOL OnMouseWheel(int nDelta);
    BOOL OnMouseButton(UINT message, LPARAM lParam);
    void OnCaptureChanged();
    // Releases the owner window's capture when it has it.
    void ReleaseWindowCapture();
    // The element's handlers, then pfnVirtual, for each element of the chain until handled.
    template <class ARGS>
    BOOL RouteAlongChain(CInputElementCollection& chain, ARGS* pArgs,
                         void (CQKVMarkupInputElement::*pfnVirtual)(ARGS*));
    void ForgetMouseState();

    CQKVImageManager* m_pImageManager;
    HWND m_hwndOwner;
    COLORREF m_clrDefaultText;
    LOGFONTW m_lfDefault;
    CQKVMarkupInputElement* m_pMouseOverElement;   // not counted
    CQKVMarkupInputElement* m_pCapturedElement;    // not counted
    CQKVMarkupUIElement* m_pActiveRoot;            // not counted
    CQKVMarkupFont* m_pFirstFont;
    CQKVMarkupFont* m_pLastFont;
    CQKVMarkupHandlerTable* m_pContextHandlers;
    CMapStringToPtr* m_pDelegates;
    CQKVMarkupKeyboardNavigation* m_pKeyboardNavigation;
    CTooltipContext* m_pToolTipContext;
    volatile LONG m_dwRef;

private:
    friend class CQKVMarkupFont;
    CQKVMarkupContext(const CQKVMarkupContext&) = delete;
    CQKVMarkupContext& operator=(const CQKVMarkupContext&) = delete;
};
