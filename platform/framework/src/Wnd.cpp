// CWnd core: handle maps, creation hook, subclassing, the window procedure, message-map dispatch, reflection and
// command routing.
#include <framework/Wnd.h>
#include <framework/Exceptions.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>
#include <framework/ModuleState.h>
#include <framework/ThreadState.h>
#include <framework/WinApp.h>

#include <windowsx.h>
#undef SubclassWindow

// Binds C++ window objects to Windows handles and turns window messages into handler calls. Each
// thread keeps a permanent map of objects that own their window's messages and a temporary map of
// throwaway wrappers. A CBT hook or SubclassWindow enters an object in the permanent map and
// installs AfxWndProc, which finds the object again for each message. AfxCallWndProc records the
// message in the thread state, and WindowProc then tries OnWndMsg and falls back to DefWindowProc.
// Default and the reflection methods read that recorded message, so they only work while a message
// is being handled. OnNcDestroy ends the binding and calls PostNcDestroy last.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Lists the messages for which the base class has work of its own: teardown, reflection to
// controls and forwarding of system changes. The handlers further down that merely call Default
// are not listed, so a message that no derived map names goes straight to DefWindowProc without a
// handler call.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_PARENTNOTIFY()
    ON_WM_VKEYTOITEM()
    ON_WM_CHARTOITEM()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_SETTINGCHANGE()
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------------------------
// Handle maps

typedef std::unordered_map<HWND, CWnd*> HwndMap;

// Handles with an attached object, created on the thread's first use. Because the map belongs to
// the thread state, a window attached on one thread is not found from another.
static HwndMap& PermanentMap()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_pmapHWND == NULL)
        pState->m_pmapHWND = new HwndMap;
    return *pState->m_pmapHWND;
}

static void CleanupWndTempMap()
{
    CWnd::DeleteTempMap();
}

// Wrappers made by FromHandle for windows that have no object of their own. The clean-up function
// is registered together with the creation of the map, so it is registered once for each map and
// not at all on a thread that never needs a wrapper.
static HwndMap& TemporaryMap()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_pmapHWNDTemp == NULL)
    {
        pState->m_pmapHWNDTemp = new HwndMap;
        AfxRegisterTempMapCleanup(&CleanupWndTempMap);
    }
    return *pState->m_pmapHWNDTemp;
}

// The four z-order constants are small fixed values (0, 1, -1 and -2), not windows. The destructor
// needs this test so that wndTop and its siblings are destroyed without a map lookup or a
// DestroyWindow call on such a value.
static BOOL IsMarkerHandle(HWND hWnd)
{
    return hWnd == HWND_TOP || hWnd == HWND_BOTTOM || hWnd == HWND_TOPMOST || hWnd == HWND_NOTOPMOST;
}

// A NULL m_pfnSuper means that no earlier window procedure is known. DefWindowProc then ends at
// the system default, and SubclassWindow knows it may fill the field in.
CWnd::CWnd() : m_hWnd(NULL), m_hWndOwner(NULL), m_nFlags(0), m_pfnSuper(NULL), m_nModalResult(0)
{
}

// Stores the handle without entering it in a map, so the object receives no messages for that
// window. Destroying the object leaves the window alone, because the permanent map does not name
// this object as its owner.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd), m_hWndOwner(NULL), m_nFlags(0), m_pfnSuper(NULL), m_nModalResult(0)
{
}

// The derived part of the object is already gone here, so virtual calls made while the window is
// destroyed reach the CWnd versions. A derived PostNcDestroy that deletes its object therefore
// does not run a second time from this path.
CWnd::~CWnd()
{
    if (m_hWnd != NULL && !IsMarkerHandle(m_hWnd))
    {
        // Still attached: the window dies with its object (and must not call into the dead object).
        if (FromHandlePermanent(m_hWnd) == this)
        {
            TRACE(L"CWnd destroyed with its window still attached; destroying the window\n");
            DestroyWindow();
        }
        // Never leave the map pointing at a dead object (e.g. deleted while its window is being destroyed).
        if (m_hWnd != NULL)
            Detach();
    }
}

// Looks in the permanent map first, so a window with a real object always yields that object.
// Otherwise it reuses or creates a temporary wrapper, so the result is NULL only for a NULL
// handle. A wrapper lives until DeleteTempMap runs, so its pointer must not be kept beyond that.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    HwndMap& perm = PermanentMap();
    auto it = perm.find(hWnd);
    if (it != perm.end())
        return it->second;
    HwndMap& temp = TemporaryMap();
    it = temp.find(hWnd);
    if (it != temp.end())
        return it->second;
    CWnd* pWnd = new CWnd;
    // The handle is set directly rather than through Attach, which would put the wrapper in the
    // permanent map and make it the target of the window's messages.
    pWnd->m_hWnd = hWnd;
    temp[hWnd] = pWnd;
    return pWnd;
}

// Never creates a wrapper: NULL means that this thread has no object attached to the window.
// Dispatch and reflection rely on this to tell framework windows from others.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    if (hWnd == NULL)
        return NULL;
    HwndMap& perm = PermanentMap();
    auto it = perm.find(hWnd);
    return it != perm.end() ? it->second : NULL;
}

void PASCAL CWnd::DeleteTempMap()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_pmapHWNDTemp == NULL)
        return;
    // The entries are swapped into a local map first, so the thread's map is already empty while
    // the wrappers are deleted, and a FromHandle call made meanwhile cannot change the map being
    // walked.
    HwndMap temp;
    temp.swap(*pState->m_pmapHWNDTemp);
    for (auto& entry : temp)
    {
        entry.second->m_hWnd = NULL;   // temporary objects never destroy the window they wrap
        delete entry.second;
    }
}

// Makes this object the owner of the window in the permanent map. It does not touch the window
// procedure: messages arrive only once AfxWndProc is installed, which the creation hook and
// SubclassWindow do afterwards.
BOOL CWnd::Attach(HWND hWndNew)
{
    ASSERT(m_hWnd == NULL);
    if (hWndNew == NULL)
        return FALSE;
    HwndMap& perm = PermanentMap();
    auto it = perm.find(hWndNew);
    if (it != perm.end() && it->second != this)
        return FALSE;   // another object owns the window
    perm[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// Undoes Attach and returns the handle, or NULL if there was none. The window itself lives on with
// whatever procedure it has.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd != NULL)
    {
        HwndMap& perm = PermanentMap();
        auto it = perm.find(hWnd);
        // The entry goes only if it names this object. A temporary wrapper, or an object built
        // from a bare handle, must not remove the real owner of the same window.
        if (it != perm.end() && it->second == this)
            perm.erase(it);
        m_hWnd = NULL;
    }
    return hWnd;
}

// ---------------------------------------------------------------------------------------------------------------
// Window procedure

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // Answers the framework's own query whether a window uses this procedure, before any map
    // lookup, so it works even for a window without an object.
    if (nMsg == WM_QUERYAFXWNDPROC)
        return 1;
    // Only permanent objects receive messages. A window with no object, or one whose object now
    // holds another handle, gets the system's default treatment.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == NULL || pWnd->m_hWnd != hWnd)
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

WNDPROC AFXAPI AfxGetAfxWndProc()
{
    return &AfxWndProc;
}

// Turns an exception from a handler into a message result. The thread object decides if there is
// one; otherwise the result is chosen here and the exception is deleted here.
static LRESULT ReportWndProcException(CException* e, const MSG* pMsg)
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL)
        return pThread->ProcessWndProcException(e, pMsg);
    // Without a thread object there is nobody to tell: fail creation, keep painting from looping.
    if (pMsg->message == WM_PAINT)
        ::ValidateRect(pMsg->hwnd, NULL);
    // A result of -1 from WM_CREATE makes Windows destroy the new window, and CreateWindowEx then
    // returns NULL. For other messages 0 is the neutral answer.
    LRESULT lResult = pMsg->message == WM_CREATE ? -1 : 0;
    e->Delete();
    return lResult;
}

// Every message to one of our windows passes here: records it as the last sent, calls the window
// procedure, and reports an exception thrown by a handler rather than letting it unwind into Windows.
// A hidden modal dialog that did not place itself is centred after WM_INITDIALOG.
LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    // Handling one message often sends others, which pass through here again and overwrite the
    // record. Each level saves the previous message and puts it back at the end, so a handler that
    // calls Default after sending something still forwards its own message.
    MSG oldState = pState->m_lastSentMsg;
    pState->m_lastSentMsg.hwnd = hWnd;
    pState->m_lastSentMsg.message = nMsg;
    pState->m_lastSentMsg.wParam = wParam;
    pState->m_lastSentMsg.lParam = lParam;

    // A modal dialog that is still hidden and did not place itself during WM_INITDIALOG is centred.
    RECT rectOld = {};
    BOOL bCheckCenter = FALSE;
    // The position is noted only for a top-level dialog that is still hidden. Child dialogs and
    // those already visible are left where they are.
    if (nMsg == WM_INITDIALOG && !(::GetWindowLong(hWnd, GWL_STYLE) & (WS_VISIBLE | WS_CHILD)))
    {
        ::GetWindowRect(hWnd, &rectOld);
        bCheckCenter = TRUE;
    }

    LRESULT lResult = 0;
    try
    {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    }
    catch (CException* e)
    {
        MSG msg = pState->m_lastSentMsg;
        lResult = ReportWndProcException(e, &msg);
    }

    // The handler may have destroyed the dialog or detached its object, so both are checked before
    // pWnd is used again.
    if (bCheckCenter && ::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == pWnd)
    {
        RECT rectNew;
        ::GetWindowRect(hWnd, &rectNew);
        HWND hWndOwner = ::GetWindow(hWnd, GW_OWNER);
        // Centres only if the handler left the dialog hidden and in place. With an old corner of
        // (100, 100), a new one of (120, 100) counts as the dialog's own choice. An owner that is
        // still enabled suggests a modeless dialog, which is also left alone.
        if (!(::GetWindowLong(hWnd, GWL_STYLE) & (WS_VISIBLE | WS_CHILD)) && rectNew.left == rectOld.left &&
            rectNew.top == rectOld.top && (hWndOwner == NULL || !::IsWindowEnabled(hWndOwner)))
            pWnd->CenterWindow();
    }

    // A WM_NCDESTROY handler that skipped the base class left the handle attached: detach it, so the map
    // never holds a destroyed window (whose handle may be reused).
    if (nMsg == WM_NCDESTROY)
    {
        // PostNcDestroy may have deleted the object by now, so pWnd is only compared as a pointer.
        // It is used again only when the map still holds it, which means that OnNcDestroy did not
        // detach it.
        CWnd* pStill = CWnd::FromHandlePermanent(hWnd);
        if (pStill != NULL && pStill == pWnd)
            pWnd->Detach();
    }

    // Restores the record of the message that was being handled when this one arrived.
    pState->m_lastSentMsg = oldState;
    return lResult;
}

// The message map has the first chance. Only a message that it leaves unhandled goes on to the
// previous or default procedure.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// Gives callers the place where the previous window procedure is kept, so that they can both read
// and set it. They also allow for a NULL address and for an empty slot.
WNDPROC* CWnd::GetSuperWndProcAddr()
{
    return &m_pfnSuper;
}

// Passes a message to the procedure the window had before it was hooked, or to the system default
// if none was saved. CallWindowProc is required because the saved value may be a special handle
// rather than a plain function address.
LRESULT CWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != NULL)
        return ::CallWindowProc(m_pfnSuper, m_hWnd, nMsg, wParam, lParam);
    WNDPROC* lplpfn = GetSuperWndProcAddr();
    if (lplpfn == NULL || *lplpfn == NULL)
        return ::DefWindowProc(m_hWnd, nMsg, wParam, lParam);
    return ::CallWindowProc(*lplpfn, m_hWnd, nMsg, wParam, lParam);
}

// Repeats the recorded message, not the handler's arguments. An override that passes changed
// values to its base handler therefore has no effect on what the original procedure sees, except
// for changes made inside a structure the message points to.
LRESULT CWnd::Default()
{
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// Completes the record on demand, since AfxCallWndProc fills in only the handle, message and
// parameters. The time and position are those of the last message taken from the queue. The
// pointer refers to shared thread state, so its contents change with later messages.
const MSG* PASCAL CWnd::GetCurrentMessage()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    pState->m_lastSentMsg.time = ::GetMessageTime();
    DWORD dwPos = ::GetMessagePos();
    // The coordinate is unpacked as signed because screens left of or above the primary one have
    // negative positions: a low word of 0xFFF6 gives -10, not 65526.
    pState->m_lastSentMsg.pt.x = GET_X_LPARAM(dwPos);
    pState->m_lastSentMsg.pt.y = GET_Y_LPARAM(dwPos);
    return &pState->m_lastSentMsg;
}

// ---------------------------------------------------------------------------------------------------------------
// Creation

static LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (code != HCBT_CREATEWND)
        return ::CallNextHookEx(pState->m_hHookOldCbtFilter, code, wParam, lParam);

    // The hook sees every window the thread creates while it is installed. m_pWndInit names the
    // object still waiting for its window, and NULL means that the new window is none of ours.
    CWnd* pWndInit = pState->m_pWndInit;
    HWND hWnd = (HWND)wParam;
    if (pWndInit != NULL)
    {
        // Input-method helper windows may be created on the way; they are not ours.
        TCHAR szClass[16];
        // An input-method window leaves m_pWndInit set, so the object is still waiting when its
        // own window arrives. A class name too long for the buffer is cut to 15 characters and
        // cannot match by accident.
        if (::GetClassName(hWnd, szClass, _countof(szClass)) && ::lstrcmpi(szClass, _T("IME")) == 0)
            return ::CallNextHookEx(pState->m_hHookOldCbtFilter, code, wParam, lParam);

        // Cleared before anything else runs, so a window created from within PreSubclassWindow is
        // not bound to the same object. It also tells AfxUnhookWindowCreate that the hook did its
        // work.
        pState->m_pWndInit = NULL;
        if (pWndInit->Attach(hWnd))
        {
            // At this point the handle is attached but the window still has its original
            // procedure.
            pWndInit->PreSubclassWindow();
            WNDPROC afxWndProc = AfxGetAfxWndProc();
            WNDPROC oldWndProc = (WNDPROC)::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)afxWndProc);
            // A window class may already be registered with AfxWndProc. Saving that as the
            // previous procedure would make DefWindowProc call back into the framework without
            // end, so the slot is left as it is.
            if (oldWndProc != afxWndProc)
            {
                WNDPROC* pOldWndProc = pWndInit->GetSuperWndProcAddr();
                if (pOldWndProc != NULL)
                    *pOldWndProc = oldWndProc;
            }
        }
    }
    return ::CallNextHookEx(pState->m_hHookOldCbtFilter, code, wParam, lParam);
}

// Announces the object that the next window created on this thread belongs to. It must be paired
// with AfxUnhookWindowCreate directly after the creation call. An installed hook is reused, and a
// repeated call for the same object does nothing.
void AFXAPI AfxHookWindowCreate(CWnd* pWnd)
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_pWndInit == pWnd)
        return;
    if (pState->m_hHookOldCbtFilter == NULL)
        pState->m_hHookOldCbtFilter = ::SetWindowsHookEx(WH_CBT, AfxCbtFilterHook, NULL, ::GetCurrentThreadId());
    pState->m_pWndInit = pWnd;
}

// Returns TRUE if the hook took up the waiting object. When a WM_CREATE handler creates a child,
// the child's CreateEx removes the hook first. The outer call then finds no hook, but m_pWndInit
// was already cleared for its own window, so it still returns TRUE.
BOOL AFXAPI AfxUnhookWindowCreate()
{
    _AFX_THREAD_STATE* pState = AfxGetThreadState();
    if (pState->m_hHookOldCbtFilter != NULL)
    {
        ::UnhookWindowsHookEx(pState->m_hHookOldCbtFilter);
        pState->m_hHookOldCbtFilter = NULL;
    }
    if (pState->m_pWndInit != NULL)
    {
        pState->m_pWndInit = NULL;
        return FALSE;   // the hook never saw the window
    }
    return TRUE;
}

// The last chance to change the creation record. The base version only supplies a window class
// when none was given; an override that returns FALSE stops the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == NULL)
        cs.lpszClass = AfxGetDefaultWndClass();
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // A plain Create makes a child window.
    ASSERT(!(dwStyle & WS_POPUP));
    // The rectangle is converted to position and size: (10, 20, 110, 70) becomes a window of 100
    // by 50 at (10, 20). For a child window, Windows reads the menu argument as the control ID,
    // hence the cast of nID.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    (HMENU)(UINT_PTR)nID, (LPVOID)pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Here the style is passed on unchanged. nID is a control ID only if dwStyle contains
    // WS_CHILD; for other windows Windows takes the same argument as a menu handle.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    (HMENU)(UINT_PTR)nID, lpParam);
}

// Creates the window for this object: PreCreateWindow may change the creation record or refuse, and the
// creation hook binds the window to the object before its first message, so WM_NCCREATE and WM_CREATE
// already reach the message map.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // The object must not already have a window, since Attach inside the hook expects an empty
    // handle.
    ASSERT(m_hWnd == NULL);
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = (LONG)dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;

    if (!PreCreateWindow(cs))
    {
        // An object that deletes itself in PostNcDestroy is freed on refusal too, just as after
        // the destruction of a real window. The caller must not assume that such an object still
        // exists after FALSE.
        PostNcDestroy();
        return FALSE;
    }

    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx,
                                 cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();   // the window never reached the object: let it clean up as after destruction
    // If creation failed after the hook had bound the window, WM_NCDESTROY has already run and may
    // have deleted the object. No member is touched on this path for that reason.
    if (hWnd == NULL)
        return FALSE;
    ASSERT(hWnd == m_hWnd);
    return TRUE;
}

// The final notification in the life of the window object, called when the handle is already
// detached or was never attached. An override may delete the object here, because the callers do
// not use its members afterwards.
void CWnd::PostNcDestroy()
{
}

// Called by both the creation hook and SubclassWindow, after the handle is attached and before the
// window procedure is replaced. The base version has nothing to prepare.
void CWnd::PreSubclassWindow()
{
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == NULL)
        return FALSE;
    // Handle and ownership are noted in locals because the object may delete itself during the
    // call. Afterwards the map is asked first, and members are used only if it still names this
    // object.
    HWND hWndOrig = m_hWnd;
    BOOL bPermanent = FromHandlePermanent(hWndOrig) == this;
    BOOL bResult = ::DestroyWindow(hWndOrig);
    if (bPermanent)
    {
        // OnNcDestroy normally detached us (and PostNcDestroy may have deleted this). If the map still holds
        // us, the handler chain skipped it: detach now.
        HwndMap& perm = PermanentMap();
        auto it = perm.find(hWndOrig);
        if (it != perm.end() && it->second == this && !::IsWindow(hWndOrig))
            Detach();
    }
    else if (m_hWnd == hWndOrig && !::IsWindow(hWndOrig))
    {
        m_hWnd = NULL;   // a temporary or unmapped object forgets the dead handle
    }
    return bResult;
}

// ---------------------------------------------------------------------------------------------------------------
// Subclassing

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attach comes last in the test, so an invalid handle changes nothing. A window that already
    // belongs to another object is refused, and its procedure stays as it was.
    if (hWnd == NULL || !::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    WNDPROC afxWndProc = AfxGetAfxWndProc();
    WNDPROC* lplpfn = GetSuperWndProcAddr();
    WNDPROC oldWndProc = (WNDPROC)::SetWindowLongPtr(hWnd, GWLP_WNDPROC, (LONG_PTR)afxWndProc);
    // Chaining to our own procedure would loop: such a window falls back to the system default.
    if (lplpfn != NULL && *lplpfn == NULL && oldWndProc != afxWndProc)
        *lplpfn = oldWndProc;
    return TRUE;
}

// Binds this object to a control that already exists, such as one created from a dialog template.
// Returns FALSE if the parent has no control with that ID.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nID);
    if (hWndControl == NULL)
        return FALSE;
    return SubclassWindow(hWndControl);
}

// Gives the window back its previous procedure, or the system default if none was saved, and
// returns the still living window. The saved pointer is cleared so that a later SubclassWindow can
// store a new one.
HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd == NULL)
        return NULL;
    WNDPROC* lplpfn = GetSuperWndProcAddr();
    if (lplpfn != NULL && *lplpfn != NULL)
    {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)*lplpfn);
        *lplpfn = NULL;
    }
    else
    {
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)&::DefWindowProc);
    }
    return Detach();
}

// ---------------------------------------------------------------------------------------------------------------
// Message-map dispatch

static BOOL IsWindowSig(UINT_PTR nSig)
{
    // Relies on the order of the signature constants: those that stand for window messages must
    // lie between these two. A new signature placed outside the range would never be matched by
    // FindWindowEntry.
    return nSig >= AfxSig_l_w_l && nSig <= AfxSig_v_u_W;
}

static const AFX_MSGMAP_ENTRY* FindWindowEntry(const AFX_MSGMAP* pMap, UINT message)
{
    // Searches from the most derived class towards its bases, and the first match wins. A derived
    // entry therefore hides a base entry for the same message, and the base handler runs only if
    // the derived one calls it.
    for (; pMap != NULL; pMap = pMap->pfnGetBaseMap != NULL ? pMap->pfnGetBaseMap() : NULL)
    {
        for (const AFX_MSGMAP_ENTRY* lpEntry = pMap->lpEntries; lpEntry->nSig != AfxSig_end; ++lpEntry)
        {
            // Registered messages get their number at run time, from 0xC000 upwards, so the table
            // cannot hold it as a constant. 0xC000 marks such an entry, and the real number is
            // read through the stored address.
            if (lpEntry->nMessage == 0xC000)
            {
                // Registered message: nSig holds the address of the registered id.
                if (message >= 0xC000 && *reinterpret_cast<const UINT*>(lpEntry->nSig) == message)
                    return lpEntry;
            }
            else if (lpEntry->nMessage == message && IsWindowSig(lpEntry->nSig))
            {
                return lpEntry;
            }
        }
    }
    return NULL;
}

// WM_COMMAND and WM_NOTIFY take their own routes rather than the map: OnCommand (menu items,
// accelerators, control notifications) and OnNotify (a notification naming its control). FALSE when
// nothing handled them.
static BOOL RouteCommandOrNotify(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& rResult)
{
    if (message == WM_COMMAND)
    {
        // FALSE sends the command on to the default procedure. A handled command answers 1.
        if (!pWnd->OnCommand(wParam, lParam))
            return FALSE;
        rResult = 1;
        return TRUE;
    }
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    // A notification without a header or a sending window is not routed, because OnNotify takes
    // both the control ID and the reflection target from hwndFrom.
    return pNMHDR != NULL && pNMHDR->hwndFrom != NULL && pWnd->OnNotify(wParam, lParam, &rResult);
}

// The message the map lists a handler under: every WM_CTLCOLOR* variant goes to the one WM_CTLCOLOR
// handler (also when reflected), with the variant as its control type.
static UINT MapMessageOf(UINT message, UINT& rnCtlColor)
{
    rnCtlColor = 0;
    // Uses the fact that the seven colour messages are numbered in sequence, in the same order as
    // the CTLCOLOR_ constants. WM_CTLCOLORSTATIC (0x0138) minus WM_CTLCOLORMSGBOX (0x0132) gives
    // 6, which is CTLCOLOR_STATIC.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    {
        rnCtlColor = message - WM_CTLCOLORMSGBOX;
        return WM_CTLCOLOR;
    }
    if (message >= WM_REFLECT_BASE + WM_CTLCOLORMSGBOX && message <= WM_REFLECT_BASE + WM_CTLCOLORSTATIC)
    {
        rnCtlColor = message - WM_REFLECT_BASE - WM_CTLCOLORMSGBOX;
        return WM_REFLECT_BASE + WM_CTLCOLOR;
    }
    return message;
}

// Calls the entry's handler with the arguments its signature unpacks from the message, and sets the
// result the message answers. This stays one switch: it is the one place that maps each signature to
// its handler's type and arguments, as the message map maps each message to its handler, and a
// signature is best checked against its neighbours. Registered messages take the generic signature.
// FALSE when the handler leaves the message to the default procedure.
static BOOL CallMapHandler(CWnd* pWnd, const AFX_MSGMAP_ENTRY* lpEntry, UINT message, WPARAM wParam, LPARAM lParam,
                           UINT nCtlColor, LRESULT& rResult)
{
    // For a registered message nSig holds an address rather than a signature, so the generic form
    // is substituted.
    UINT_PTR nSig = lpEntry->nMessage == 0xC000 ? (UINT_PTR)AfxSig_l_w_l : lpEntry->nSig;
    AFX_PMSG pfn = lpEntry->pfn;
// Casts the stored pointer back to the handler's real type. The type in each case must agree
// exactly with the declared handler, since the compiler can no longer check the arguments.
#define AFX_CALL(type) (pWnd->*reinterpret_cast<type>(pfn))
    // Unpacked once for all cases that take a point, with signed halves: an lParam of 0xFFFB000A
    // gives x = 10 and y = -5. Cases whose lParam means something else ignore it.
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));

    switch (nSig)
    {
    case AfxSig_l_w_l:
        rResult = AFX_CALL(LRESULT (CWnd::*)(WPARAM, LPARAM))(wParam, lParam);
        break;
    case AfxSig_v_w_l:
        // Handlers without a return value leave rResult at the 0 that OnWndMsg prepared, which is
        // the answer for a processed message. Cases whose message expects TRUE set it after the
        // call.
        AFX_CALL(void (CWnd::*)(WPARAM, LPARAM))(wParam, lParam);
        break;
    case AfxSig_v_v:
        AFX_CALL(void (CWnd::*)())();
        break;
    case AfxSig_b_v:
        rResult = AFX_CALL(BOOL (CWnd::*)())();
        break;
    case AfxSig_l_v:
        rResult = AFX_CALL(LRESULT (CWnd::*)())();
        break;
    case AfxSig_u_v:
        rResult = AFX_CALL(UINT (CWnd::*)())();
        break;
    case AfxSig_i_CREATE:
        rResult = AFX_CALL(int (CWnd::*)(LPCREATESTRUCT))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_b_CREATE:
        rResult = AFX_CALL(BOOL (CWnd::*)(LPCREATESTRUCT))(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_v_u_i_i:
        // Sizes are unpacked without a sign, as in OnSize: an lParam of 0x02580320 gives a width
        // of 800 and a height of 600. The next case uses the signed point instead, because
        // positions can be negative.
        AFX_CALL(void (CWnd::*)(UINT, int, int))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_v_i_i:
        AFX_CALL(void (CWnd::*)(int, int))(point.x, point.y);
        break;
    case AfxSig_v_u_RECT:
        AFX_CALL(void (CWnd::*)(UINT, LPRECT))((UINT)wParam, reinterpret_cast<LPRECT>(lParam));
        rResult = TRUE;
        break;
    case AfxSig_v_POS:
        AFX_CALL(void (CWnd::*)(WINDOWPOS*))(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_v_MMI:
        AFX_CALL(void (CWnd::*)(MINMAXINFO*))(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_b_D:
        rResult = AFX_CALL(BOOL (CWnd::*)(CDC*))(CDC::FromHandle((HDC)wParam));
        break;
    case AfxSig_v_b_NCCALC:
        AFX_CALL(void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*))((BOOL)wParam, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        break;
    case AfxSig_l_p:
        rResult = AFX_CALL(LRESULT (CWnd::*)(CPoint))(point);
        break;
    case AfxSig_b_b:
        rResult = AFX_CALL(BOOL (CWnd::*)(BOOL))((BOOL)wParam);
        break;
    case AfxSig_v_u_p:
        AFX_CALL(void (CWnd::*)(UINT, CPoint))((UINT)wParam, point);
        break;
    case AfxSig_v_u_u_p:
        AFX_CALL(void (CWnd::*)(UINT, UINT, CPoint))(GET_KEYSTATE_WPARAM(wParam), GET_XBUTTON_WPARAM(wParam), point);
        rResult = TRUE;
        break;
    case AfxSig_b_u_s_p:
        // The cast to short keeps the direction of the wheel: a high word of 0xFF88 is -120, one
        // notch back, instead of 65416.
        rResult = AFX_CALL(BOOL (CWnd::*)(UINT, short, CPoint))(LOWORD(wParam), (short)HIWORD(wParam), point);
        break;
    case AfxSig_v_u_s_p:
        AFX_CALL(void (CWnd::*)(UINT, short, CPoint))(LOWORD(wParam), (short)HIWORD(wParam), point);
        break;
    case AfxSig_v_W:
        // WM_CAPTURECHANGED names the new capture window in lParam; the focus messages use wParam.
        AFX_CALL(void (CWnd::*)(CWnd*))(CWnd::FromHandle((HWND)(message == WM_CAPTURECHANGED ? (WPARAM)lParam : wParam)));
        break;
    case AfxSig_v_up:
        AFX_CALL(void (CWnd::*)(UINT_PTR))((UINT_PTR)wParam);
        break;
    case AfxSig_v_u_u_u:
        AFX_CALL(void (CWnd::*)(UINT, UINT, UINT))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_v_u_u_SB:
        // lParam is NULL when the scroll bar belongs to the window itself, and FromHandle then
        // passes NULL to the handler.
        AFX_CALL(void (CWnd::*)(UINT, UINT, CScrollBar*))(LOWORD(wParam), HIWORD(wParam),
                                                        reinterpret_cast<CScrollBar*>(CWnd::FromHandle((HWND)lParam)));
        break;
    case AfxSig_v_u_u:
        AFX_CALL(void (CWnd::*)(UINT, UINT))(LOWORD(wParam), HIWORD(wParam));
        break;
    case AfxSig_b_W_u_u:
        rResult = AFX_CALL(BOOL (CWnd::*)(CWnd*, UINT, UINT))(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_i_W_u_u:
        rResult = AFX_CALL(int (CWnd::*)(CWnd*, UINT, UINT))(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_v_W_p:
        AFX_CALL(void (CWnd::*)(CWnd*, CPoint))(CWnd::FromHandle((HWND)wParam), point);
        break;
    case AfxSig_h_D_W_u:
        rResult = (LRESULT)AFX_CALL(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT))(CDC::FromHandle((HDC)wParam),
                                                                         CWnd::FromHandle((HWND)lParam), nCtlColor);
        break;
    case AfxSig_h_D_u:
        // A reflected colour handler answering NULL leaves the message to the parent.
        rResult = (LRESULT)AFX_CALL(HBRUSH (CWnd::*)(CDC*, UINT))(CDC::FromHandle((HDC)wParam), nCtlColor);
        // Returning FALSE makes the reflection count as unhandled, so the parent goes on to choose
        // the brush.
        if (rResult == 0)
            return FALSE;
        break;
    case AfxSig_v_u_s:
        AFX_CALL(void (CWnd::*)(UINT, LPCTSTR))((UINT)wParam, reinterpret_cast<LPCTSTR>(lParam));
        break;
    case AfxSig_v_s:
        AFX_CALL(void (CWnd::*)(LPCTSTR))(reinterpret_cast<LPCTSTR>(lParam));
        break;
    case AfxSig_v_b:
        AFX_CALL(void (CWnd::*)(BOOL))((BOOL)wParam);
        break;
    case AfxSig_v_u_W_b:
        AFX_CALL(void (CWnd::*)(UINT, CWnd*, BOOL))(LOWORD(wParam), CWnd::FromHandle((HWND)lParam), (BOOL)HIWORD(wParam));
        break;
    case AfxSig_v_b_dw:
        AFX_CALL(void (CWnd::*)(BOOL, DWORD))((BOOL)wParam, (DWORD)lParam);
        break;
    case AfxSig_v_b_u:
        AFX_CALL(void (CWnd::*)(BOOL, UINT))((BOOL)wParam, (UINT)lParam);
        break;
    case AfxSig_v_i_DRAW:
        AFX_CALL(void (CWnd::*)(int, LPDRAWITEMSTRUCT))((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        rResult = TRUE;
        break;
    case AfxSig_v_i_MEASURE:
        AFX_CALL(void (CWnd::*)(int, LPMEASUREITEMSTRUCT))((int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        rResult = TRUE;
        break;
    case AfxSig_i_i_COMPARE:
        rResult = AFX_CALL(int (CWnd::*)(int, LPCOMPAREITEMSTRUCT))((int)wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case AfxSig_v_i_DELETE:
        AFX_CALL(void (CWnd::*)(int, LPDELETEITEMSTRUCT))((int)wParam, reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        rResult = TRUE;
        break;
    case AfxSig_v_DRAW:
        AFX_CALL(void (CWnd::*)(LPDRAWITEMSTRUCT))(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        rResult = TRUE;
        break;
    case AfxSig_v_MEASURE:
        AFX_CALL(void (CWnd::*)(LPMEASUREITEMSTRUCT))(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        rResult = TRUE;
        break;
    case AfxSig_i_COMPARE:
        rResult = AFX_CALL(int (CWnd::*)(LPCOMPAREITEMSTRUCT))(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case AfxSig_v_DELETE:
        AFX_CALL(void (CWnd::*)(LPDELETEITEMSTRUCT))(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        rResult = TRUE;
        break;
    case AfxSig_v_u_l:
        AFX_CALL(void (CWnd::*)(UINT, LPARAM))((UINT)wParam, lParam);
        break;
    case AfxSig_v_M_u_b:
        AFX_CALL(void (CWnd::*)(CMenu*, UINT, BOOL))(CMenu::FromHandle((HMENU)wParam), LOWORD(lParam), (BOOL)HIWORD(lParam));
        break;
    case AfxSig_v_M:
        AFX_CALL(void (CWnd::*)(CMenu*))(CMenu::FromHandle((HMENU)wParam));
        break;
    case AfxSig_v_u_u_hm:
        AFX_CALL(void (CWnd::*)(UINT, UINT, HMENU))(LOWORD(wParam), HIWORD(wParam), (HMENU)lParam);
        break;
    case AfxSig_l_u_u_M:
        rResult = AFX_CALL(LRESULT (CWnd::*)(UINT, UINT, CMenu*))(LOWORD(wParam), HIWORD(wParam), CMenu::FromHandle((HMENU)lParam));
        break;
    case AfxSig_v_i_STYLE:
        AFX_CALL(void (CWnd::*)(int, LPSTYLESTRUCT))((int)wParam, reinterpret_cast<LPSTYLESTRUCT>(lParam));
        break;
    case AfxSig_b_HELPINFO:
        rResult = AFX_CALL(BOOL (CWnd::*)(HELPINFO*))(reinterpret_cast<HELPINFO*>(lParam));
        break;
    case AfxSig_v_DROP:
        AFX_CALL(void (CWnd::*)(HDROP))((HDROP)wParam);
        break;
    case AfxSig_i_u_LB_u:
        // The handler takes the key, the list box and the caret index, so the two halves of wParam
        // end up on either side of the window argument.
        rResult = AFX_CALL(int (CWnd::*)(UINT, CListBox*, UINT))(LOWORD(wParam),
                                                                reinterpret_cast<CListBox*>(CWnd::FromHandle((HWND)lParam)),
                                                                HIWORD(wParam));
        break;
    case AfxSig_i_u_u:
        rResult = AFX_CALL(int (CWnd::*)(UINT, UINT))(LOWORD(wParam), HIWORD(wParam));
        break;
    case AfxSig_v_u_W:
        AFX_CALL(void (CWnd::*)(UINT, CWnd*))((UINT)wParam, CWnd::FromHandle((HWND)lParam));
        break;
    default:
        // Reached when a signature passes IsWindowSig but has no case here. Release builds hand
        // the message to the default procedure.
        ASSERT(FALSE);
        return FALSE;
    }
#undef AFX_CALL
    return TRUE;
}

// The window's message map dispatch: commands and notifications take their own routes, every other
// message is looked up in the map and its handler called. Returns FALSE when no entry handles the
// message, so the caller falls back to the default procedure.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    BOOL bHandled = FALSE;
    if (message == WM_COMMAND || message == WM_NOTIFY)
        bHandled = RouteCommandOrNotify(this, message, wParam, lParam, lResult);
    else
    {
        UINT nCtlColor = 0;
        // MapMessageOf sets nCtlColor as it translates the message for the search. CallMapHandler
        // still gets the original message number, which some cases examine.
        const AFX_MSGMAP_ENTRY* lpEntry = FindWindowEntry(GetMessageMap(), MapMessageOf(message, nCtlColor));
        bHandled = lpEntry != NULL && CallMapHandler(this, lpEntry, message, wParam, lParam, nCtlColor, lResult);
    }
    if (!bHandled)
        return FALSE;
    // The result is written only for a handled message, so a caller's own default survives when
    // FALSE is returned.
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// Commands, notifications, reflection

// Asks the update handlers whether a command is currently enabled (nothing is drawn).
class CTestCmdUI : public CCmdUI
{
public:
    // Starts enabled, so a command for which no update handler answers counts as available.
    CTestCmdUI() : m_bEnabled(TRUE) {}
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    // Update handlers may also set check marks or text. These overrides swallow such calls, since
    // there is no menu item or button behind this object.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    BOOL m_bEnabled;
};

// Separates commands from control notifications by lParam, which is NULL for menus and
// accelerators. Reflection is tried only for controls of the same thread, as the handle map is
// kept per thread. Whatever remains goes through OnCmdMsg.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = (HWND)lParam;
    int nCode = HIWORD(wParam);

    if (hWndCtrl == NULL)
    {
        // Menu item or accelerator: a command disabled since the menu was shown is dropped.
        if (nID == 0)
            return FALSE;
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &state, NULL);
        // A disabled command is reported as handled, so it ends here and does not reach the
        // default procedure.
        if (!state.m_bEnabled)
            return TRUE;
        // Windows sends 0 for a menu item and 1 for an accelerator. Both become CN_COMMAND, so one
        // map entry serves either source.
        nCode = CN_COMMAND;
    }
    else
    {
        // Control notification: the control sees it first through reflection.
        if (::GetWindowThreadProcessId(hWndCtrl, NULL) == ::GetCurrentThreadId() && ReflectLastMsg(hWndCtrl))
            return TRUE;
        // Without an ID the map has nothing to search for, so such a control can be served only by
        // the reflection above.
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, NULL, NULL);
}

// The control itself is asked first, and the parent's map only if it declines. The ID is read from
// the sending window rather than from wParam.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    HWND hWndCtrl = pNMHDR->hwndFrom;
    UINT nID = (UINT)::GetDlgCtrlID(hWndCtrl);
    int nCode = (int)pNMHDR->code;

    LRESULT lDummy = 0;
    if (pResult == NULL)
        pResult = &lDummy;
    if (ReflectLastMsg(hWndCtrl, pResult))
        return TRUE;   // handled by the control itself

    AFX_NOTIFY notify;
    notify.pResult = pResult;
    notify.pNMHDR = pNMHDR;
    // The code and WM_NOTIFY are packed into one number, which keeps notification codes apart from
    // command codes. NM_CLICK (-2) becomes 0x004EFFFE: the low word of the code below, the message
    // above.
    return OnCmdMsg(nID, MAKELONG(nCode, WM_NOTIFY), &notify, NULL);
}

// Only a control with an attached object on this thread can receive its own message back. For
// others the result is FALSE, and the parent continues as usual.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    if (pWnd == NULL)
        return FALSE;
    return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    // The message being reflected is the one the parent is handling now. Calling this outside a
    // message handler, or for a different message than the current one, would reflect the wrong
    // thing.
    const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
    return OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Offers a child's notification back to the child itself (message reflection), so controls can handle
// their own drawing, scrolling and notifications. Returns TRUE when the child took it.
BOOL CWnd::ReflectChildNotify(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lDummy = 0;
    if (pResult == NULL)
        pResult = &lDummy;

    switch (uMsg)
    {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
        // The offset separates a reflected message from one sent to the control in its own right.
        // A WM_HSCROLL from the control's own scroll bar thus finds a different entry from one it
        // caused in its parent.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + uMsg, wParam, lParam, pResult);

    case WM_COMMAND: {
        int nCode = HIWORD(wParam);
        // Reflected commands use ID 0, because the control's map need not know which ID its parent
        // gave it. Only the notification code, packed with the reflected message number, selects
        // the handler.
        if (CCmdTarget::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), NULL, NULL))
        {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }

    case WM_NOTIFY: {
        NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify;
        notify.pResult = pResult;
        notify.pNMHDR = pNMHDR;
        // Same scheme as for commands, but the handler writes its answer through notify.pResult.
        return CCmdTarget::OnCmdMsg(0, MAKELONG((int)pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, NULL);
    }

    default:
        // A reflected colour handler that returns no brush counts as unhandled, so FALSE comes
        // back and OnCtlColor asks the default procedure.
        if (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC)
            return CWnd::OnWndMsg(WM_REFLECT_BASE + uMsg, wParam, lParam, pResult);
        break;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------------------
// Default handlers

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }

// Takes the object out of use in a fixed order: thread pointers, tool tips, original procedure,
// handle map, and finally PostNcDestroy. An override must call this version, or the later steps,
// including PostNcDestroy, do not happen.
void CWnd::OnNcDestroy()
{
    CWinThread* pThread = AfxGetThread();
    if (pThread != NULL)
    {
        if (pThread->m_pMainWnd == this)
        {
            // The main window going away ends the thread's loop.
            AfxPostQuitMessage(0);
            pThread->m_pMainWnd = NULL;
        }
        // Keeps the thread from holding a pointer to an object that may be deleted below.
        if (pThread->m_pActiveWnd == this)
            pThread->m_pActiveWnd = NULL;
    }

    if (m_nFlags & (WF_TOOLTIPS | WF_TRACKINGTOOLTIPS))
        RemoveToolTipsFor();

    // Let the original procedure see the message, then restore it so the window dies as it was born.
    WNDPROC pfnWndProc = (WNDPROC)::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC);
    Default();
    // The previous procedure is put back only if Default left the current one in place. If
    // something changed it meanwhile, that newer setting must not be overwritten.
    if ((WNDPROC)::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == pfnWndProc)
    {
        WNDPROC* lplpfn = GetSuperWndProcAddr();
        if (lplpfn != NULL && *lplpfn != NULL)
            ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, (LONG_PTR)*lplpfn);
    }
    // Detaching comes before PostNcDestroy because the latter may delete the object; nothing may
    // follow it.
    Detach();
    PostNcDestroy();
}

// This handler and the one-line handlers after it leave their arguments unused, because Default
// resends the recorded message. An override calls them when it wants the standard behaviour as
// well as its own.
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnStyleChanging(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
void CWnd::OnNcPaint() { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return (BOOL)Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseLeave() { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnXButtonDown(UINT, UINT, CPoint) { Default(); }
void CWnd::OnXButtonUp(UINT, UINT, CPoint) { Default(); }
void CWnd::OnXButtonDblClk(UINT, UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnMouseHWheel(UINT, short, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnDeadChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysDeadChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }

// Takes the control from the recorded lParam. It is NULL for the window's own scroll bar, which
// has no control to reflect to, and the default procedure then gets the message.
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    HWND hWndCtl = (HWND)AfxGetThreadState()->m_lastSentMsg.lParam;
    if (hWndCtl != NULL && ReflectLastMsg(hWndCtl))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    HWND hWndCtl = (HWND)AfxGetThreadState()->m_lastSentMsg.lParam;
    if (hWndCtl != NULL && ReflectLastMsg(hWndCtl))
        return;
    Default();
}

// The control may pick its own brush. If it has no object or declines, the default procedure
// supplies one. Windows does not delete the returned brush, so it must stay valid while it is used
// for painting.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT lResult = 0;
    if (pWnd != NULL && pWnd->m_hWnd != NULL && ReflectLastMsg(pWnd->m_hWnd, &lResult))
        return (HBRUSH)lResult;
    return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // For menu items hwndItem holds a menu handle rather than a window, so they are excluded
    // before reflection.
    if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

// The measure structure carries no window handle, unlike those for drawing, comparing and
// deleting, so the control is looked up by its ID.
void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct->CtlType != ODT_MENU)
    {
        HWND hWndChild = ::GetDlgItem(m_hWnd, nIDCtl);
        if (hWndChild != NULL && ReflectLastMsg(hWndChild))
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    // The control's answer gives the sort order of the two items, so it is carried back through
    // lResult instead of being reduced to handled or not.
    LRESULT lResult = 0;
    if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult))
        return (int)lResult;
    return (int)Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}

// lParam is a child window only for creation and destruction. For mouse clicks it holds
// coordinates, which must not be taken for a handle. The event is in the low word, as the high
// word can carry the child's ID.
void CWnd::OnParentNotify(UINT message, LPARAM lParam)
{
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) && ReflectLastMsg((HWND)lParam))
        return;
    Default();
}

// The control's answer goes back to the list box, which uses it to decide what to do with the key.
// OnCharToItem works the same way for characters.
int CWnd::OnVKeyToItem(UINT, CListBox*, UINT)
{
    LRESULT lResult = 0;
    HWND hWndList = (HWND)AfxGetThreadState()->m_lastSentMsg.lParam;
    if (hWndList != NULL && ReflectLastMsg(hWndList, &lResult))
        return (int)lResult;
    return (int)Default();
}

int CWnd::OnCharToItem(UINT, CListBox*, UINT)
{
    LRESULT lResult = 0;
    HWND hWndList = (HWND)AfxGetThreadState()->m_lastSentMsg.lParam;
    if (hWndList != NULL && ReflectLastMsg(hWndList, &lResult))
        return (int)lResult;
    return (int)Default();
}

void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }

void CWnd::OnSettingChange(UINT, LPCTSTR)
{
    // The main window passes system-wide changes on to every framework window below it.
    if (AfxGetMainWnd() == this)
    {
        const MSG& msg = AfxGetThreadState()->m_lastSentMsg;
        SendMessageToDescendants(msg.message, msg.wParam, msg.lParam, TRUE, TRUE);
    }
    // The sends above overwrote the shared record, but AfxCallWndProc restored it after each one,
    // so Default still forwards this window's own message.
    Default();
}

void CWnd::OnWinIniChange(LPCTSTR) { Default(); }

// Windows sends this message to top-level windows only, so the main window hands it down to its
// descendants. They are not the main window and do not forward it again, so each send stays a
// single pass.
void CWnd::OnSysColorChange()
{
    if (AfxGetMainWnd() == this)
        SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE, TRUE);
    Default();
}

void CWnd::OnTimeChange() { Default(); }
LRESULT CWnd::OnThemeChanged() { return Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
BOOL CWnd::OnQueryEndSession() { return (BOOL)Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
