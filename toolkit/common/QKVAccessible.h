// The accessibility mix-in of toolkit controls and windows.
//
// A class that wants to be seen by screen readers derives from CQKVAccessible next to its CCmdTarget
// base, overrides the operations it supports and exposes m_xAccessible in its interface map:
//     BEGIN_INTERFACE_MAP(CMyBar, CWnd)
//         INTERFACE_PART(CMyBar, IID_IAccessible, Accessible)
//     END_INTERFACE_MAP()
// and returns itself from GetAccessibleCmdTarget. The accessibility library (oleacc) is loaded only
// when first needed and is freed with the object.
#pragma once

#include <framework/Core.h>
#include <framework/CmdTarget.h>

#include <oleacc.h>

class CQKVAccessible
{
public:
    CQKVAccessible();
    virtual ~CQKVAccessible();

    // One operation per IAccessible method, in the interface's order. The base supports nothing.
    virtual HRESULT GetAccessibleParent(IDispatch** ppdispParent);
    virtual HRESULT GetAccessibleChildCount(long* pcountChildren);
    virtual HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild);
    virtual HRESULT GetAccessibleName(VARIANT varChild, BSTR* pszName);
    virtual HRESULT GetAccessibleValue(VARIANT varChild, BSTR* pszValue);
    virtual HRESULT GetAccessibleDescription(VARIANT varChild, BSTR* pszDescription);
    virtual HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole);
    virtual HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pvarState);
    virtual HRESULT GetAccessibleHelp(VARIANT varChild, BSTR* pszHelp);
    virtual HRESULT GetAccessibleHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic);
    virtual HRESULT GetAccessibleKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut);
    virtual HRESULT GetAccessibleFocus(VARIANT* pvarChild);
    virtual HRESULT GetAccessibleSelection(VARIANT* pvarChildren);
    virtual HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction);
    virtual HRESULT AccessibleSelect(long flagsSelect, VARIANT varChild);
    virtual HRESULT AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild);
    virtual HRESULT AccessibleNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt);
    virtual HRESULT AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild);
    virtual HRESULT AccessibleDoDefaultAction(VARIANT varChild);
    virtual HRESULT PutAccessibleName(VARIANT varChild, BSTR szName);
    virtual HRESULT PutAccessibleValue(VARIANT varChild, BSTR szValue);
    // The object whose reference count and interface map serve the interface; NULL in the base.
    virtual CCmdTarget* GetAccessibleCmdTarget();

public:
    // Tells accessibility clients about an event; does nothing on systems without NotifyWinEvent.
    void CallNotifyWinEvent(DWORD event, HWND hWnd, LONG idObject, LONG idChild);
    // The accessibility library's functions; E_FAIL when the library or the function is missing.
    HRESULT CallAccessibleObjectFromWindow(HWND hWnd, DWORD dwId, REFIID riid, void** ppvObject);
    LRESULT CallLresultFromObject(REFIID riid, WPARAM wParam, IUnknown* punk);

    // The child index a child-id variant names: 0 for the object itself, -1 when it names none.
    static long AFX_CDECL GetChildIndex(VARIANT* pvarChild);

public:
    class XAccessible : public IAccessible
    {
    public:
        STDMETHOD_(ULONG, AddRef)() override;
        STDMETHOD_(ULONG, Release)() override;
        STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;

        STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
        STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
        STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                          VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

        STDMETHOD(get_accParent)(IDispatch** ppdispParent) override;
        STDMETHOD(get_accChildCount)(long* pcountChildren) override;
        STDMETHOD(get_accChild)(VARIANT varChild, IDispatch** ppdispChild) override;
        STDMETHOD(get_accName)(VARIANT varChild, BSTR* pszName) override;
        STDMETHOD(get_accValue)(VARIANT varChild, BSTR* pszValue) override;
        STDMETHOD(get_accDescription)(VARIANT varChild, BSTR* pszDescription) override;
        STDMETHOD(get_accRole)(VARIANT varChild, VARIANT* pvarRole) override;
        STDMETHOD(get_accState)(VARIANT varChild, VARIANT* pvarState) override;
        STDMETHOD(get_accHelp)(VARIANT varChild, BSTR* pszHelp) override;
        STDMETHOD(get_accHelpTopic)(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
        STDMETHOD(get_accKeyboardShortcut)(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
        STDMETHOD(get_accFocus)(VARIANT* pvarChild) override;
        STDMETHOD(get_accSelection)(VARIANT* pvarChildren) override;
        STDMETHOD(get_accDefaultAction)(VARIANT varChild, BSTR* pszDefaultAction) override;
        STDMETHOD(accSelect)(long flagsSelect, VARIANT varChild) override;
        STDMETHOD(accLocation)(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild) override;
        STDMETHOD(accNavigate)(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
        STDMETHOD(accHitTest)(long xLeft, long yTop, VARIANT* pvarChild) override;
        STDMETHOD(accDoDefaultAction)(VARIANT varChild) override;
        STDMETHOD(put_accName)(VARIANT varChild, BSTR szName) override;
        STDMETHOD(put_accValue)(VARIANT varChild, BSTR szValue) override;
    } m_xAccessible;
    friend class XAccessible;

protected:
    typedef void(WINAPI* PFNNOTIFYWINEVENT)(DWORD, HWND, LONG, LONG);
    typedef LRESULT(WINAPI* PFNLRESULTFROMOBJECT)(REFIID, WPARAM, LPUNKNOWN);
    typedef HRESULT(WINAPI* PFNACCESSIBLEOBJECTFROMWINDOW)(HWND, DWORD, REFIID, void**);

    // Loads the accessibility library on first use; FALSE when it is unavailable.
    BOOL LoadOleAcc();

    PFNNOTIFYWINEVENT m_pNotifyWinEvent;
    PFNLRESULTFROMOBJECT m_pLresultFromObject;
    PFNACCESSIBLEOBJECTFROMWINDOW m_pAccessibleObjectFromWindow;
    HMODULE m_hUser32;   // QKV_MODULE_UNAVAILABLE when NotifyWinEvent is missing for good
    HMODULE m_hOleAcc;   // QKV_MODULE_UNAVAILABLE when the library or its entries are missing

    CQKVAccessible(const CQKVAccessible&) = delete;
    CQKVAccessible& operator=(const CQKVAccessible&) = delete;
};

// A module handle meaning "looked for, and not there".
#define QKV_MODULE_UNAVAILABLE ((HMODULE)(LONG_PTR)-1)
