/*
 * Exposes an object to accessibility clients through IAccessible and binds the system's
 * accessibility functions at run time. A client calls the embedded XAccessible part, which finds
 * its owning CQKVAccessible by pointer arithmetic and forwards to the matching operation; the base
 * versions here decline, and a derived class replaces those it supports. Reference counting and
 * interface queries go to the CCmdTarget that GetAccessibleCmdTarget returns. The Call functions
 * look up their entry points on first use and remember failure in the module handles, so a missing
 * library is tried only once per object.
 */
#include "common/QKVAccessible.h"

// ---------------------------------------------------------------------------------------------------------------
// Base operations: nothing is supported until a derived class says otherwise.

HRESULT CQKVAccessible::GetAccessibleParent(IDispatch** ppdispParent)
{
    (void)ppdispParent;
    // The refusals in this section leave the output parameters unwritten, so a caller has to check
    // the result before reading them.
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleChildCount(long* pcountChildren)
{
    (void)pcountChildren;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild)
{
    (void)varChild; (void)ppdispChild;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleName(VARIANT varChild, BSTR* pszName)
{
    (void)varChild; (void)pszName;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleValue(VARIANT varChild, BSTR* pszValue)
{
    (void)varChild; (void)pszValue;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleDescription(VARIANT varChild, BSTR* pszDescription)
{
    (void)varChild; (void)pszDescription;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole)
{
    (void)varChild; (void)pvarRole;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleState(VARIANT varChild, VARIANT* pvarState)
{
    (void)varChild; (void)pvarState;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleHelp(VARIANT varChild, BSTR* pszHelp)
{
    (void)varChild; (void)pszHelp;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic)
{
    (void)pszHelpFile; (void)varChild; (void)pidTopic;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut)
{
    (void)varChild; (void)pszKeyboardShortcut;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::GetAccessibleFocus(VARIANT* pvarChild)
{
    (void)pvarChild;
    // S_FALSE is a success code: SUCCEEDED() holds for this and for GetAccessibleSelection, while
    // the other base operations fail with E_NOTIMPL.
    return S_FALSE;
}

HRESULT CQKVAccessible::GetAccessibleSelection(VARIANT* pvarChildren)
{
    (void)pvarChildren;
    return S_FALSE;
}

HRESULT CQKVAccessible::GetAccessibleDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    (void)varChild; (void)pszDefaultAction;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::AccessibleSelect(long flagsSelect, VARIANT varChild)
{
    (void)flagsSelect; (void)varChild;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::AccessibleLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild)
{
    (void)pxLeft; (void)pyTop; (void)pcxWidth; (void)pcyHeight; (void)varChild;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::AccessibleNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    (void)navDir; (void)varStart; (void)pvarEndUpAt;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::AccessibleHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    (void)xLeft; (void)yTop; (void)pvarChild;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::AccessibleDoDefaultAction(VARIANT varChild)
{
    (void)varChild;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::PutAccessibleName(VARIANT varChild, BSTR szName)
{
    (void)varChild; (void)szName;
    return E_NOTIMPL;
}

HRESULT CQKVAccessible::PutAccessibleValue(VARIANT varChild, BSTR szValue)
{
    (void)varChild; (void)szValue;
    return E_NOTIMPL;
}

// With no target the interface part cannot count references or answer queries: AddRef and Release
// return 0 and QueryInterface returns E_NOINTERFACE. A class that hands out the interface has to
// override this.
CCmdTarget* CQKVAccessible::GetAccessibleCmdTarget()
{
    return NULL;
}

// ---------------------------------------------------------------------------------------------------------------
// The interface part: IUnknown goes to the owner's command target, IAccessible to the owner's operations.

#define QKV_ACCESSIBLE_PROLOGUE()                                                                       \
    CQKVAccessible* pThis = reinterpret_cast<CQKVAccessible*>(                                          \
        reinterpret_cast<BYTE*>(this) - AFX_PART_OFFSET(CQKVAccessible, m_xAccessible));

// The part keeps no count of its own. ExternalAddRef counts on the command target, or on its outer
// object when it is aggregated, so holding IAccessible keeps the whole object alive.
STDMETHODIMP_(ULONG) CQKVAccessible::XAccessible::AddRef()
{
    // Here "this" is the m_xAccessible member inside the owner, and taking off the member's offset
    // gives the owner: with an offset of 8, a part at 0x1008 belongs to an owner at 0x1000. The
    // arithmetic holds only for an XAccessible that really is that member.
    QKV_ACCESSIBLE_PROLOGUE()
    CCmdTarget* pTarget = pThis->GetAccessibleCmdTarget();
    return pTarget ? pTarget->ExternalAddRef() : 0;
}

// The last release can destroy the target and the owner with it, so nothing may use pThis after
// ExternalRelease.
STDMETHODIMP_(ULONG) CQKVAccessible::XAccessible::Release()
{
    QKV_ACCESSIBLE_PROLOGUE()
    CCmdTarget* pTarget = pThis->GetAccessibleCmdTarget();
    return pTarget ? pTarget->ExternalRelease() : 0;
}

// The output is cleared before the target is looked up, so a failed query leaves NULL there and
// not an old pointer.
STDMETHODIMP CQKVAccessible::XAccessible::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    QKV_ACCESSIBLE_PROLOGUE()
    if (ppvObj == NULL)
        return E_POINTER;
    *ppvObj = NULL;
    CCmdTarget* pTarget = pThis->GetAccessibleCmdTarget();
    if (pTarget == NULL)
        return E_NOINTERFACE;
    // The target's interface map decides which interfaces exist, so a query through this part
    // agrees with one through the object's other interfaces, as COM identity requires.
    // ExternalQueryInterface takes the address of the IID and returns a DWORD, hence the cast.
    return (HRESULT)pTarget->ExternalQueryInterface(&iid, ppvObj);
}

// IAccessible derives from IDispatch, so these four methods must exist, but all of them decline:
// clients have to call the IAccessible methods through the vtable and not by name or DISPID.
STDMETHODIMP CQKVAccessible::XAccessible::GetTypeInfoCount(UINT* pctinfo)
{
    (void)pctinfo;
    return E_NOTIMPL;
}

STDMETHODIMP CQKVAccessible::XAccessible::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo)
{
    (void)iTInfo, (void)lcid, (void)ppTInfo;
    return E_NOTIMPL;
}

STDMETHODIMP CQKVAccessible::XAccessible::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                        DISPID* rgDispId)
{
    (void)riid, (void)rgszNames, (void)cNames, (void)lcid, (void)rgDispId;
    return E_NOTIMPL;
}

STDMETHODIMP CQKVAccessible::XAccessible::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                                 DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                                 UINT* puArgErr)
{
    (void)dispIdMember, (void)riid, (void)lcid, (void)wFlags, (void)pDispParams, (void)pVarResult, (void)pExcepInfo,
        (void)puArgErr;
    return E_NOTIMPL;
}

// From here on each method hands its arguments to the owner and returns the owner's result
// unchanged. Nothing is checked on the way, so testing output pointers and child ids is up to the
// operation that receives them.
STDMETHODIMP CQKVAccessible::XAccessible::get_accParent(IDispatch** ppdispParent)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleParent(ppdispParent);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accChildCount(long* pcountChildren)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleChildCount(pcountChildren);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleChild(varChild, ppdispChild);
}

// varChild is passed on as the client sent it; an implementation can turn it into a number with
// GetChildIndex.
STDMETHODIMP CQKVAccessible::XAccessible::get_accName(VARIANT varChild, BSTR* pszName)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleName(varChild, pszName);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleValue(varChild, pszValue);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accDescription(VARIANT varChild, BSTR* pszDescription)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleDescription(varChild, pszDescription);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleRole(varChild, pvarRole);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleState(varChild, pvarState);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accHelp(VARIANT varChild, BSTR* pszHelp)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleHelp(varChild, pszHelp);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleHelpTopic(pszHelpFile, varChild, pidTopic);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleKeyboardShortcut(varChild, pszKeyboardShortcut);
}

// Passes S_FALSE through to the client unless the owner overrides GetAccessibleFocus.
STDMETHODIMP CQKVAccessible::XAccessible::get_accFocus(VARIANT* pvarChild)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleFocus(pvarChild);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accSelection(VARIANT* pvarChildren)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleSelection(pvarChildren);
}

STDMETHODIMP CQKVAccessible::XAccessible::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->GetAccessibleDefaultAction(varChild, pszDefaultAction);
}

STDMETHODIMP CQKVAccessible::XAccessible::accSelect(long flagsSelect, VARIANT varChild)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->AccessibleSelect(flagsSelect, varChild);
}

STDMETHODIMP CQKVAccessible::XAccessible::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->AccessibleLocation(pxLeft, pyTop, pcxWidth, pcyHeight, varChild);
}

STDMETHODIMP CQKVAccessible::XAccessible::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->AccessibleNavigate(navDir, varStart, pvarEndUpAt);
}

STDMETHODIMP CQKVAccessible::XAccessible::accHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->AccessibleHitTest(xLeft, yTop, pvarChild);
}

STDMETHODIMP CQKVAccessible::XAccessible::accDoDefaultAction(VARIANT varChild)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->AccessibleDoDefaultAction(varChild);
}

// By COM convention an input BSTR stays the caller's, so an implementation that keeps the text
// must copy it; the same goes for put_accValue.
STDMETHODIMP CQKVAccessible::XAccessible::put_accName(VARIANT varChild, BSTR szName)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->PutAccessibleName(varChild, szName);
}

STDMETHODIMP CQKVAccessible::XAccessible::put_accValue(VARIANT varChild, BSTR szValue)
{
    QKV_ACCESSIBLE_PROLOGUE()
    return pThis->PutAccessibleValue(varChild, szValue);
}

// ---------------------------------------------------------------------------------------------------------------
// Run-time bound accessibility functions

CQKVAccessible::CQKVAccessible()
    : m_pNotifyWinEvent(NULL), m_pLresultFromObject(NULL), m_pAccessibleObjectFromWindow(NULL), m_hUser32(NULL),
      m_hOleAcc(NULL)
{
}

// Only oleacc.dll is released: it came from LoadLibrary, whereas user32.dll came from
// GetModuleHandle, which adds no reference. The unavailable marker is not a real module and must
// not reach FreeLibrary.
CQKVAccessible::~CQKVAccessible()
{
    if (m_hOleAcc != NULL && m_hOleAcc != QKV_MODULE_UNAVAILABLE)
        ::FreeLibrary(m_hOleAcc);
}

// m_hUser32 doubles as the state: NULL means not looked up yet, the marker means the lookup
// failed, and any other value means m_pNotifyWinEvent is ready. When the function is missing the
// event is dropped silently.
void CQKVAccessible::CallNotifyWinEvent(DWORD event, HWND hWnd, LONG idObject, LONG idChild)
{
    if (m_hUser32 == QKV_MODULE_UNAVAILABLE)
        return;
    if (m_hUser32 == NULL)
    {
        m_hUser32 = ::GetModuleHandle(_T("user32.dll"));
        FARPROC pfn = m_hUser32 ? ::GetProcAddress(m_hUser32, "NotifyWinEvent") : NULL;
        m_pNotifyWinEvent = reinterpret_cast<PFNNOTIFYWINEVENT>(pfn);
        // A missing module and a missing function both end in a null pointer, so one test covers
        // the two.
        if (m_pNotifyWinEvent == NULL)
        {
            m_hUser32 = QKV_MODULE_UNAVAILABLE;
            return;
        }
    }
    // Reached only with a bound function, because a failed lookup replaces the handle with the
    // marker.
    m_pNotifyWinEvent(event, hWnd, idObject, idChild);
}

// Returns TRUE only when both entry points are bound. The outcome is kept in this object's
// members, so each object that needs the library takes its own reference, which the destructor
// gives back.
BOOL CQKVAccessible::LoadOleAcc()
{
    if (m_hOleAcc == QKV_MODULE_UNAVAILABLE)
        return FALSE;
    if (m_hOleAcc != NULL)
        return TRUE;
    m_hOleAcc = ::LoadLibrary(_T("oleacc.dll"));
    if (m_hOleAcc == NULL)
    {
        // Records the failure so that later calls return at once instead of searching for the
        // library again.
        m_hOleAcc = QKV_MODULE_UNAVAILABLE;
        return FALSE;
    }
    m_pLresultFromObject = reinterpret_cast<PFNLRESULTFROMOBJECT>(
        ::GetProcAddress(m_hOleAcc, "LresultFromObject"));
    m_pAccessibleObjectFromWindow = reinterpret_cast<PFNACCESSIBLEOBJECTFROMWINDOW>(
        ::GetProcAddress(m_hOleAcc, "AccessibleObjectFromWindow"));
    // Either both functions are usable or neither is; with just one found, the library is let go
    // again.
    if (m_pLresultFromObject == NULL || m_pAccessibleObjectFromWindow == NULL)
    {
        ::FreeLibrary(m_hOleAcc);
        // The handle has just been freed; the marker keeps the destructor from freeing it a second
        // time.
        m_hOleAcc = QKV_MODULE_UNAVAILABLE;
        // One of these may still hold an address inside the unloaded library.
        m_pLresultFromObject = NULL;
        m_pAccessibleObjectFromWindow = NULL;
        return FALSE;
    }
    return TRUE;
}

// E_FAIL means that the library could not be bound; any other outcome is the system function's
// own.
HRESULT CQKVAccessible::CallAccessibleObjectFromWindow(HWND hWnd, DWORD dwId, REFIID riid, void** ppvObject)
{
    if (!LoadOleAcc())
        return E_FAIL;
    return m_pAccessibleObjectFromWindow(hWnd, dwId, riid, ppvObject);
}

// On failure E_FAIL is returned as a negative LRESULT, which a caller can tell from the positive
// value that stands for an object.
LRESULT CQKVAccessible::CallLresultFromObject(REFIID riid, WPARAM wParam, IUnknown* punk)
{
    if (!LoadOleAcc())
        return E_FAIL;
    return m_pLresultFromObject(riid, wParam, punk);
}

// Turns a child id into a number: an empty variant gives 0, the id of the object itself, a VT_I4
// of 3 gives 3, and a reference to a variant holding a VT_I2 of 5 gives 5 on the second pass. Null
// pointers and other types give -1, which looks the same as a stored -1.
long AFX_CDECL CQKVAccessible::GetChildIndex(VARIANT* pvarChild)
{
    // Follow references to variants; a bounded walk keeps a self-referencing variant from looping.
    for (int nDepth = 0; pvarChild != NULL && nDepth < 16; nDepth++)
    {
        switch (pvarChild->vt)
        {
        case VT_EMPTY:
            return 0;
        case VT_I2:
            return pvarChild->iVal;
        case VT_I4:
            return pvarChild->lVal;
        case VT_I2 | VT_BYREF:
            return pvarChild->piVal ? *pvarChild->piVal : -1;
        case VT_I4 | VT_BYREF:
            return pvarChild->plVal ? *pvarChild->plVal : -1;
        case VT_VARIANT | VT_BYREF:
            pvarChild = pvarChild->pvarVal;
            // Continues the for loop, not the switch, so the depth is counted and a null inner
            // pointer ends the walk.
            continue;
        default:
            return -1;
        }
    }
    // Reached for a null pointer, or when sixteen variants in a row were only references to
    // another.
    return -1;
}
