// COleDropTarget: the IDropTarget of a window, forwarding to virtual handlers.
#include <framework/OleDropTarget.h>
#include <framework/Wnd.h>

// Passes OLE drag-and-drop calls for one window to virtual handlers whose defaults accept nothing.
// Register binds the object to a window and Revoke unbinds it; in between, calls arrive at the
// nested XDropTarget, which reaches the outer object through METHOD_PROLOGUE. DragEnter stores a
// counted reference to the source's data in m_lpDataObject, DragOver reuses it because OLE hands
// it no data object, and DragLeave, Drop or Revoke releases it.
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

BEGIN_INTERFACE_MAP(COleDropTarget, CCmdTarget)
    INTERFACE_PART(COleDropTarget, IID_IDropTarget, DropTarget)
END_INTERFACE_MAP()

COleDropTarget::COleDropTarget() : m_pWnd(NULL), m_lpDataObject(NULL), m_dwLastEffect(DROPEFFECT_NONE)
{
}

COleDropTarget::~COleDropTarget()
{
    // A non-null m_pWnd marks a live registration, so a target never registered or already revoked
    // has nothing to undo.
    if (m_pWnd != NULL)
        Revoke();
}

// Takes the external lock, registers with OLE, and records the window only when both succeed. It
// refuses a window without a handle and a target that is already bound; call Revoke before binding
// to another window.
BOOL COleDropTarget::Register(CWnd* pWnd)
{
    if (pWnd == NULL || pWnd->m_hWnd == NULL || m_pWnd != NULL)
        return FALSE;
    LPUNKNOWN lpUnknown = GetInterface(&IID_IUnknown);
    // The window keeps the object alive only through the system's reference; the object owns itself here.
    if (FAILED(::CoLockObjectExternal(lpUnknown, TRUE, FALSE)))
        return FALSE;
    // Registration fails, for instance, if the window already has a drop target; the lock taken
    // above is then given back.
    if (FAILED(::RegisterDragDrop(pWnd->m_hWnd, reinterpret_cast<LPDROPTARGET>(GetInterface(&IID_IDropTarget)))))
    {
        ::CoLockObjectExternal(lpUnknown, FALSE, FALSE);
        return FALSE;
    }
    m_pWnd = pWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    // A second call returns here, so the lock is released once per successful Register.
    if (m_pWnd == NULL)
        return;
    if (m_lpDataObject != NULL)
    {
        m_lpDataObject->Release();
        m_lpDataObject = NULL;
    }
    // A window already destroyed has no handle to revoke, but the lock below must still come off.
    if (m_pWnd->m_hWnd != NULL)
        ::RevokeDragDrop(m_pWnd->m_hWnd);
    m_pWnd = NULL;
    ::CoLockObjectExternal(GetInterface(&IID_IUnknown), FALSE, TRUE);
}

// OLE reports screen coordinates. With the client area's corner at screen (100, 200), a point of
// (130, 250) becomes (30, 50); without a window the point stays unconverted.
CPoint COleDropTarget::ClientPoint(POINTL pt) const
{
    CPoint point(pt.x, pt.y);
    if (m_pWnd != NULL && m_pWnd->m_hWnd != NULL)
        m_pWnd->ScreenToClient(&point);
    return point;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    // Minus one is no effect but the signal that makes Drop call OnDrop. An override that handles
    // the drop returns a real effect, or DROPEFFECT_NONE to refuse.
    return (DROPEFFECT)-1;
}

void COleDropTarget::OnDragLeave(CWnd*)
{
}

// ---------------------------------------------------------------------------------------------------------------
// IDropTarget

STDMETHODIMP_(ULONG) COleDropTarget::XDropTarget::AddRef()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    return pThis->ExternalAddRef();
}

STDMETHODIMP_(ULONG) COleDropTarget::XDropTarget::Release()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    return pThis->ExternalRelease();
}

STDMETHODIMP COleDropTarget::XDropTarget::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    return (HRESULT)pThis->ExternalQueryInterface(&iid, ppvObj);
}

STDMETHODIMP COleDropTarget::XDropTarget::DragEnter(LPDATAOBJECT lpDataObject, DWORD dwKeyState, POINTL pt,
                                                    LPDWORD pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (pdwEffect == NULL)
        return E_INVALIDARG;
    if (pThis->m_pWnd == NULL)
    {
        *pdwEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    // The data is kept until the drag leaves or drops.
    if (pThis->m_lpDataObject != NULL)
        pThis->m_lpDataObject->Release();
    pThis->m_lpDataObject = lpDataObject;
    if (lpDataObject != NULL)
        lpDataObject->AddRef();
    COleDataObject dataObject;
    // FALSE means the wrapper does not release the pointer when it goes out of scope; the counted
    // reference belongs to m_lpDataObject.
    dataObject.Attach(lpDataObject, FALSE);
    // On entry *pdwEffect holds what the source allows. If that is copy (1) and the handler
    // answers move (2), the mask gives 0, DROPEFFECT_NONE; the scroll bit passes regardless.
    DROPEFFECT dwEffect = pThis->OnDragEnter(pThis->m_pWnd, &dataObject, dwKeyState, pThis->ClientPoint(pt));
    // Never more than the source allows.
    *pdwEffect = dwEffect & (*pdwEffect | DROPEFFECT_SCROLL);
    pThis->m_dwLastEffect = *pdwEffect;
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragOver(DWORD dwKeyState, POINTL pt, LPDWORD pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (pdwEffect == NULL)
        return E_INVALIDARG;
    if (pThis->m_pWnd == NULL || pThis->m_lpDataObject == NULL)
    {
        *pdwEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    COleDataObject dataObject;
    dataObject.Attach(pThis->m_lpDataObject, FALSE);
    DROPEFFECT dwEffect = pThis->OnDragOver(pThis->m_pWnd, &dataObject, dwKeyState, pThis->ClientPoint(pt));
    *pdwEffect = dwEffect & (*pdwEffect | DROPEFFECT_SCROLL);
    pThis->m_dwLastEffect = *pdwEffect;
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragLeave()
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (pThis->m_pWnd != NULL)
        pThis->OnDragLeave(pThis->m_pWnd);
    if (pThis->m_lpDataObject != NULL)
    {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = NULL;
    }
    return S_OK;
}

// The drop: the target is asked once more what it would do here (as on a drag-over), then OnDropEx, or
// OnDrop when OnDropEx leaves it (-1). The source learns the effect that happened; the data object held
// since the drag entered is let go.
STDMETHODIMP COleDropTarget::XDropTarget::Drop(LPDATAOBJECT lpDataObject, DWORD dwKeyState, POINTL pt,
                                               LPDWORD pdwEffect)
{
    METHOD_PROLOGUE(COleDropTarget, DropTarget)
    if (pdwEffect == NULL)
        return E_INVALIDARG;
    // The allowed effects are saved before the output is reset, so the early return below reports
    // that nothing was dropped.
    DWORD dwAllowed = *pdwEffect;
    *pdwEffect = DROPEFFECT_NONE;
    if (pThis->m_pWnd == NULL)
    {
        if (pThis->m_lpDataObject != NULL)
        {
            pThis->m_lpDataObject->Release();
            pThis->m_lpDataObject = NULL;
        }
        return S_OK;
    }
    CPoint point = pThis->ClientPoint(pt);
    COleDataObject dataObject;
    dataObject.Attach(lpDataObject, FALSE);
    // The effect the last drag-over settled on, among what the source allows.
    DROPEFFECT dropDefault = pThis->OnDragOver(pThis->m_pWnd, &dataObject, dwKeyState, point) & dwAllowed;
    DROPEFFECT dropEffect = pThis->OnDropEx(pThis->m_pWnd, &dataObject, dropDefault, dwAllowed, point);
    // With a default of copy (1), OnDrop returning TRUE reports 1 to the source and FALSE reports
    // 0.
    if (dropEffect == (DROPEFFECT)-1)
        dropEffect = pThis->OnDrop(pThis->m_pWnd, &dataObject, dropDefault, point) ? dropDefault : DROPEFFECT_NONE;
    *pdwEffect = dropEffect;
    if (pThis->m_lpDataObject != NULL)
    {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = NULL;
    }
    return S_OK;
}
