// CCmdTarget: the reference-counted base of everything that receives commands. It owns the message-map
// structures and macros (window messages, commands, update-UI requests, notifications), the interface maps
// through which a few objects expose COM interfaces, and CCmdUI, the object that asks a handler whether a
// menu item, button or pane is enabled, checked or has a new text.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>

#include <cstddef>
#include <unknwn.h>

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;

// ---------------------------------------------------------------------------------------------------------------
// Message maps

typedef void (CCmdTarget::*AFX_PMSG)(void);

// Handler signatures. The entry records which one a handler has, so the dispatcher can crack the message into
// the handler's arguments and call it through the right member-function type.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,

    // Commands and notifications (CCmdTarget::OnCmdMsg)
    AfxSigCmd_v,          // void f()
    AfxSigCmd_b,          // BOOL f()                         ON_CONTROL_REFLECT_EX
    AfxSigCmd_RANGE,      // void f(UINT nID)
    AfxSigCmd_EX,         // BOOL f(UINT nID)
    AfxSigCmdUI,          // void f(CCmdUI*)
    AfxSigCmdUI_RANGE,    // void f(CCmdUI*, UINT nID)
    AfxSigNotify_v,       // void f(NMHDR*, LRESULT*)
    AfxSigNotify_b,       // BOOL f(NMHDR*, LRESULT*)         ON_NOTIFY_REFLECT_EX
    AfxSigNotify_RANGE,   // void f(UINT nID, NMHDR*, LRESULT*)
    AfxSigNotify_EX,      // BOOL f(UINT nID, NMHDR*, LRESULT*)

    // Window messages (CWnd::OnWndMsg); names follow result_arguments
    AfxSig_l_w_l,         // LRESULT f(WPARAM, LPARAM)        ON_MESSAGE, ON_REGISTERED_MESSAGE
    AfxSig_v_w_l,         // void f(WPARAM, LPARAM)           ON_THREAD_MESSAGE
    AfxSig_v_v,           // void f()
    AfxSig_b_v,           // BOOL f()
    AfxSig_l_v,           // LRESULT f()
    AfxSig_u_v,           // UINT f()                         OnGetDlgCode
    AfxSig_i_CREATE,      // int f(LPCREATESTRUCT)            OnCreate
    AfxSig_b_CREATE,      // BOOL f(LPCREATESTRUCT)           OnNcCreate
    AfxSig_v_u_i_i,       // void f(UINT, int, int)           OnSize (cx, cy unsigned words)
    AfxSig_v_i_i,         // void f(int, int)                 OnMove (signed coordinates)
    AfxSig_v_u_RECT,      // void f(UINT, LPRECT)             OnSizing, OnMoving
    AfxSig_v_POS,         // void f(WINDOWPOS*)               OnWindowPosChanging/Changed
    AfxSig_v_MMI,         // void f(MINMAXINFO*)              OnGetMinMaxInfo
    AfxSig_b_D,           // BOOL f(CDC*)                     OnEraseBkgnd
    AfxSig_v_b_NCCALC,    // void f(BOOL, NCCALCSIZE_PARAMS*) OnNcCalcSize
    AfxSig_l_p,           // LRESULT f(CPoint)                OnNcHitTest (screen point)
    AfxSig_b_b,           // BOOL f(BOOL)                     OnNcActivate
    AfxSig_v_u_p,         // void f(UINT, CPoint)             mouse buttons/move, non-client mouse, hover
    AfxSig_v_u_u_p,       // void f(UINT, UINT, CPoint)       OnXButtonDown/Up/DblClk
    AfxSig_b_u_s_p,       // BOOL f(UINT, short, CPoint)      OnMouseWheel (screen point)
    AfxSig_v_u_s_p,       // void f(UINT, short, CPoint)      OnMouseHWheel
    AfxSig_v_W,           // void f(CWnd*)                    OnSetFocus, OnKillFocus, OnCaptureChanged
    AfxSig_v_up,          // void f(UINT_PTR)                 OnTimer
    AfxSig_v_u_u_u,       // void f(UINT, UINT, UINT)         key and character messages
    AfxSig_v_u_u_SB,      // void f(UINT, UINT, CScrollBar*)  OnHScroll, OnVScroll
    AfxSig_v_u_u,         // void f(UINT, UINT)               HScroll/VScroll reflected
    AfxSig_b_W_u_u,       // BOOL f(CWnd*, UINT, UINT)        OnSetCursor
    AfxSig_i_W_u_u,       // int f(CWnd*, UINT, UINT)         OnMouseActivate
    AfxSig_v_W_p,         // void f(CWnd*, CPoint)            OnContextMenu (screen point)
    AfxSig_h_D_W_u,       // HBRUSH f(CDC*, CWnd*, UINT)      OnCtlColor
    AfxSig_h_D_u,         // HBRUSH f(CDC*, UINT)             CtlColor reflected
    AfxSig_v_u_s,         // void f(UINT, LPCTSTR)            OnSettingChange
    AfxSig_v_s,           // void f(LPCTSTR)                  OnWinIniChange
    AfxSig_v_b,           // void f(BOOL)                     OnEnable, OnEndSession
    AfxSig_v_u_W_b,       // void f(UINT, CWnd*, BOOL)        OnActivate
    AfxSig_v_b_dw,        // void f(BOOL, DWORD)              OnActivateApp
    AfxSig_v_b_u,         // void f(BOOL, UINT)               OnShowWindow
    AfxSig_v_i_DRAW,      // void f(int, LPDRAWITEMSTRUCT)    OnDrawItem
    AfxSig_v_i_MEASURE,   // void f(int, LPMEASUREITEMSTRUCT) OnMeasureItem
    AfxSig_i_i_COMPARE,   // int f(int, LPCOMPAREITEMSTRUCT)  OnCompareItem
    AfxSig_v_i_DELETE,    // void f(int, LPDELETEITEMSTRUCT)  OnDeleteItem
    AfxSig_v_DRAW,        // void f(LPDRAWITEMSTRUCT)         DrawItem reflected
    AfxSig_v_MEASURE,     // void f(LPMEASUREITEMSTRUCT)      MeasureItem reflected
    AfxSig_i_COMPARE,     // int f(LPCOMPAREITEMSTRUCT)       CompareItem reflected
    AfxSig_v_DELETE,      // void f(LPDELETEITEMSTRUCT)       DeleteItem reflected
    AfxSig_v_u_l,         // void f(UINT, LPARAM)             OnSysCommand, OnParentNotify
    AfxSig_v_M_u_b,       // void f(CMenu*, UINT, BOOL)       OnInitMenuPopup
    AfxSig_v_M,           // void f(CMenu*)                   OnInitMenu
    AfxSig_v_u_u_hm,      // void f(UINT, UINT, HMENU)        OnMenuSelect
    AfxSig_l_u_u_M,       // LRESULT f(UINT, UINT, CMenu*)    OnMenuChar
    AfxSig_v_i_STYLE,     // void f(int, LPSTYLESTRUCT)       OnStyleChanged/Changing
    AfxSig_b_HELPINFO,    // BOOL f(HELPINFO*)                OnHelpInfo
    AfxSig_v_DROP,        // void f(HDROP)                    OnDropFiles
    AfxSig_i_u_LB_u,      // int f(UINT, CListBox*, UINT)     OnVKeyToItem, OnCharToItem
    AfxSig_i_u_u,         // int f(UINT, UINT)                VKeyToItem/CharToItem reflected
    AfxSig_v_u_W,         // void f(UINT, CWnd*)              OnEnterIdle (keep last: ends the window range)
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // window message, WM_COMMAND or WM_NOTIFY (plus WM_REFLECT_BASE for reflected ones)
    UINT nCode;      // control notification or CN_* code
    UINT nID;        // first command/control id (0 for window messages)
    UINT nLastID;    // last id of a range, else nID
    UINT_PTR nSig;   // AfxSig; for registered messages (nMessage 0xC000) the address of the message id
    AFX_PMSG pfn;    // handler, called through the member-function type nSig names
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Filled by OnCmdMsg on request instead of calling the handler (used to ask "is there a handler").
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// pExtra of OnCmdMsg for notifications.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Command codes for OnCmdMsg. Notifications pass MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY in pExtra.
#define CN_COMMAND              0
#define CN_UPDATE_COMMAND_UI    ((UINT)(-1))
#define CN_EVENT                ((UINT)(-2))

// Messages a child receives when its parent reflects a notification back to it.
#define WM_REFLECT_BASE 0xBC00

#define DECLARE_MESSAGE_MAP()                                                   \
protected:                                                                      \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                        \
    virtual const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
    const AFX_MSGMAP* theClass::GetMessageMap() const                           \
        { return GetThisMessageMap(); }                                         \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap()                      \
    {                                                                           \
        [[maybe_unused]] typedef theClass ThisClass;                                           \
        [[maybe_unused]] typedef baseClass TheBaseClass;                                       \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)              \
    template <typename type_name>                                               \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const                \
        { return GetThisMessageMap(); }                                         \
    template <typename type_name>                                               \
    const AFX_MSGMAP* PASCAL theClass<type_name>::GetThisMessageMap()           \
    {                                                                           \
        [[maybe_unused]] typedef theClass<type_name> ThisClass;                                \
        [[maybe_unused]] typedef baseClass TheBaseClass;                                       \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                       \
            { 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 }                             \
        };                                                                      \
        static const AFX_MSGMAP messageMap = {                                  \
            &TheBaseClass::GetThisMessageMap, &_messageEntries[0] };           \
        return &messageMap;                                                     \
    }

// Casts a handler to the generic entry type after checking it has the expected signature.
#define AFX_MSG_PFN(type, fn) reinterpret_cast<AFX_PMSG>(static_cast<type>(fn))

// Commands
#define ON_COMMAND(id, memberFxn)                                               \
    { WM_COMMAND, CN_COMMAND, (UINT)(WORD)(id), (UINT)(WORD)(id), AfxSigCmd_v,  \
      AFX_MSG_PFN(void (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_COMMAND_EX(id, memberFxn)                                            \
    { WM_COMMAND, CN_COMMAND, (UINT)(WORD)(id), (UINT)(WORD)(id), AfxSigCmd_EX, \
      AFX_MSG_PFN(BOOL (CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                 \
    { WM_COMMAND, CN_COMMAND, (UINT)(WORD)(id), (UINT)(WORD)(idLast), AfxSigCmd_RANGE, \
      AFX_MSG_PFN(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                              \
    { WM_COMMAND, CN_COMMAND, (UINT)(WORD)(id), (UINT)(WORD)(idLast), AfxSigCmd_EX, \
      AFX_MSG_PFN(BOOL (CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                     \
    { WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(WORD)(id), (UINT)(WORD)(id), AfxSigCmdUI, \
      AFX_MSG_PFN(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn) },
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                       \
    { WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(WORD)(id), (UINT)(WORD)(idLast), AfxSigCmdUI, \
      AFX_MSG_PFN(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn) },
#define ON_UPDATE_COMMAND_UI_RANGE_EX(id, idLast, memberFxn)                    \
    { WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(WORD)(id), (UINT)(WORD)(idLast), AfxSigCmdUI_RANGE, \
      AFX_MSG_PFN(void (CCmdTarget::*)(CCmdUI*, UINT), &ThisClass::memberFxn) },

// Control notifications through WM_COMMAND
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                  \
    { WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(id), AfxSigCmd_v, \
      AFX_MSG_PFN(void (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                    \
    { WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(idLast), AfxSigCmd_RANGE, \
      AFX_MSG_PFN(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                              \
    { WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSigCmd_v, \
      AFX_MSG_PFN(void (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                           \
    { WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSigCmd_b, \
      AFX_MSG_PFN(BOOL (CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_UPDATE_COMMAND_UI_REFLECT(memberFxn)                                 \
    { WM_COMMAND + WM_REFLECT_BASE, (WORD)CN_UPDATE_COMMAND_UI, 0, 0, AfxSigCmdUI, \
      AFX_MSG_PFN(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn) },

// Notifications through WM_NOTIFY
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                   \
    { WM_NOTIFY, (UINT)(WORD)(int)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(id), AfxSigNotify_v, \
      AFX_MSG_PFN(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                     \
    { WM_NOTIFY, (UINT)(WORD)(int)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(idLast), AfxSigNotify_RANGE, \
      AFX_MSG_PFN(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                \
    { WM_NOTIFY, (UINT)(WORD)(int)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(id), AfxSigNotify_EX, \
      AFX_MSG_PFN(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                  \
    { WM_NOTIFY, (UINT)(WORD)(int)(wNotifyCode), (UINT)(WORD)(id), (UINT)(WORD)(idLast), AfxSigNotify_EX, \
      AFX_MSG_PFN(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                               \
    { WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_v,   \
      AFX_MSG_PFN(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                            \
    { WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_b,   \
      AFX_MSG_PFN(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },

// Thread messages (CWinThread maps)
#define ON_THREAD_MESSAGE(message, memberFxn)                                   \
    { (UINT)(message), 0, 0, 0, AfxSig_v_w_l,                                   \
      AFX_MSG_PFN(void (CCmdTarget::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)               \
    { 0xC000, 0, 0, 0, (UINT_PTR)(const UINT*)(&nMessageVariable),             \
      AFX_MSG_PFN(void (CCmdTarget::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },

// ---------------------------------------------------------------------------------------------------------------
// Interface maps: a class exposes COM interfaces through nested "interface part" objects whose AddRef, Release
// and QueryInterface forward to the owning CCmdTarget's external reference count and map.

struct AFX_INTERFACEMAP_ENTRY {
    const IID* piid;   // NULL ends the map
    size_t nOffset;    // offset of the interface part inside the object
};

struct AFX_INTERFACEMAP {
    const AFX_INTERFACEMAP* (PASCAL* pfnGetBaseMap)();
    const AFX_INTERFACEMAP_ENTRY* pEntry;
};

#define DECLARE_INTERFACE_MAP()                                                 \
public:                                                                         \
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();                \
    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass, theBase)                                  \
    const AFX_INTERFACEMAP* theClass::GetInterfaceMap() const                   \
        { return GetThisInterfaceMap(); }                                       \
    const AFX_INTERFACEMAP* PASCAL theClass::GetThisInterfaceMap()              \
    {                                                                           \
        [[maybe_unused]] typedef theClass ThisClass;                                           \
        [[maybe_unused]] typedef theBase TheBaseClass;                                         \
        static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {

#define INTERFACE_PART(theClass, iid, localClass)                               \
            { &(iid), AFX_PART_OFFSET(theClass, m_x##localClass) },

#define END_INTERFACE_MAP()                                                     \
            { NULL, (size_t)-1 }                                                \
        };                                                                      \
        static const AFX_INTERFACEMAP interfaceMap = {                          \
            &TheBaseClass::GetThisInterfaceMap, &_interfaceEntries[0] };       \
        return &interfaceMap;                                                   \
    }

// offsetof on a class with virtual functions: supported by the compiler, only warned about.
#define AFX_PART_OFFSET(theClass, member)                                       \
    (reinterpret_cast<size_t>(&reinterpret_cast<const volatile char&>(          \
        reinterpret_cast<theClass*>(0x1000)->member)) - 0x1000)

#define BEGIN_INTERFACE_PART(localClass, baseInterface)                         \
    class X##localClass : public baseInterface                                  \
    {                                                                           \
    public:                                                                     \
        STDMETHOD_(ULONG, AddRef)() override;                                   \
        STDMETHOD_(ULONG, Release)() override;                                  \
        STDMETHOD(QueryInterface)(REFIID iid, LPVOID* ppvObj) override;

#define END_INTERFACE_PART(localClass)                                          \
    } m_x##localClass;                                                          \
    friend class X##localClass;

// Inside an interface part's method: pThis is the owning object.
#define METHOD_PROLOGUE(theClass, localClass)                                   \
    theClass* pThis = reinterpret_cast<theClass*>(                              \
        reinterpret_cast<BYTE*>(this) - AFX_PART_OFFSET(theClass, m_x##localClass)); \
    (void)pThis;
#define METHOD_PROLOGUE_EX(theClass, localClass) METHOD_PROLOGUE(theClass, localClass)
#define METHOD_PROLOGUE_EX_(theClass, localClass) METHOD_PROLOGUE(theClass, localClass)

// ---------------------------------------------------------------------------------------------------------------

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    virtual ~CCmdTarget();

    // Command routing: finds a handler for (nID, nCode) in this object's message-map chain and calls it, or
    // only reports it through pHandlerInfo. nCode is CN_COMMAND, CN_UPDATE_COMMAND_UI (pExtra a CCmdUI*), a
    // control notification code, or MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY* in pExtra.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Reference counting. The count starts at 1; dropping it to 0 calls OnFinalRelease.
    DWORD InternalAddRef();
    DWORD InternalRelease();
    DWORD ExternalAddRef();
    DWORD ExternalRelease();
    virtual void OnFinalRelease();   // deletes this

    // Interface maps
    DWORD InternalQueryInterface(const void* iid, LPVOID* ppvObj);
    DWORD ExternalQueryInterface(const void* iid, LPVOID* ppvObj);
    LPUNKNOWN GetInterface(const void* iid);   // no AddRef; NULL when not exposed
    LPUNKNOWN GetControllingUnknown();         // the first interface of the map, NULL when there is none
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();
    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const;

    // Wait cursor shown while a long operation runs; nests.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Calls a handler of the given signature; used by OnCmdMsg and by CWnd's dispatcher.
    static BOOL PASCAL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra,
                                      UINT_PTR nSig, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Finds the entry for (nMsg, nCode, nID) in one map level; NULL when absent. Ranges match nID..nLastID.
    static const AFX_MSGMAP_ENTRY* PASCAL FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg,
                                                           UINT nCode, UINT nID);

    volatile LONG m_dwRef;

    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---------------------------------------------------------------------------------------------------------------
// CCmdUI: one user-interface item being updated. Menus, windows (buttons, controls) and derived classes
// (bar buttons, status panes) override the virtual setters.

class CCmdUI
{
public:
    CCmdUI();
    virtual ~CCmdUI() {}

    UINT m_nID;
    UINT m_nIndex;           // menu position, pane index ...
    CMenu* m_pMenu;          // the menu when updating a menu item, else NULL
    CMenu* m_pSubMenu;       // the popup when the item opens one
    CWnd* m_pOther;          // the window when updating a control, else NULL
    BOOL m_bEnableChanged;   // a handler called Enable
    BOOL m_bContinueRouting; // a handler asked to let the next target see the update too
    UINT m_nIndexMax;        // number of items while walking a menu
    CMenu* m_pParentMenu;    // the menu owning m_pSubMenu

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);   // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);

    void ContinueRouting();

    // Routes the update to pTarget; when nobody handles it and bDisableIfNoHndler is TRUE the item is
    // disabled. Answers TRUE when a handler was found.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
