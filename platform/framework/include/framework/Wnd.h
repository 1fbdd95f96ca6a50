// CWnd: a window handle owned by a C++ object. Windows created through Create/CreateEx, or subclassed, send
// every message through the object's message map (WindowProc -> OnWndMsg -> handler, else DefWindowProc, which
// calls the window's original procedure). A permanent map ties handles to their objects; FromHandle hands out
// temporary objects for foreign windows, deleted at idle by AfxDeleteTempMaps. Also: control-notification
// reflection, command routing from WM_COMMAND/WM_NOTIFY, the modal loop, framework tooltips, and the thin
// wrappers over the window API.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/CmdTarget.h>
#include <framework/Geometry.h>
#include <framework/String.h>

// Forward declarations are enough here because these types appear only as pointers.
// framework/WinApp.h includes this header, so including it back for CWinThread would make a cycle.
// An inline function that looks inside one of these objects has to move to a source file that
// includes its definition.
class CDC;
class CFont;
class CMenu;
class CRgn;
class CBrush;
class CScrollBar;
class CListBox;
class CFrameWnd;
class CWinThread;
struct CCreateContext;

// Framework-private messages (same numbers the framework's own windows have always used).
#define WM_QUERYAFXWNDPROC   0x0360
// These numbers lie between WM_AFXFIRST (0x0360) and WM_AFXLAST (0x037F), the range winuser.h sets
// aside for them. That keeps them clear of system messages and of the private messages of window
// classes, which start at WM_USER (0x0400). A new message has to stay in that range.
#define WM_SIZEPARENT        0x0361
#define WM_SETMESSAGESTRING  0x0362
#define WM_IDLEUPDATECMDUI   0x0363
#define WM_INITIALUPDATE     0x0364
#define WM_COMMANDHELP       0x0365
#define WM_HELPHITTEST       0x0366
#define WM_EXITHELPMODE      0x0367
#define WM_RECALCPARENT      0x0368
#define WM_SIZECHILD         0x0369
#define WM_KICKIDLE          0x036A
#define WM_QUERYCENTERWND    0x036B
#define WM_DISABLEMODAL      0x036C
#define WM_FLOATSTATUS       0x036D
#define WM_ACTIVATETOPLEVEL  0x036E
#define WM_POPMESSAGESTRING  0x0375
#define WM_HELPPROMPTADDR    0x0376

// CWnd::m_nFlags
#define WF_TOOLTIPS          0x0001  // framework tooltips enabled (EnableToolTips)
// Each value is a single bit, so several can hold at once: a window with tooltips on that is
// running a modal loop has 0x0001 | 0x0008 | 0x0010 = 0x0019. Code that changes one state must set
// or clear just its own bit and leave the rest of m_nFlags as it is.
#define WF_TEMPHIDE          0x0002
#define WF_STAYDISABLED      0x0004
#define WF_MODALLOOP         0x0008  // inside RunModalLoop
// Kept apart from WF_MODALLOOP because the two change at different moments: EndModalLoop clears
// this bit while RunModalLoop is still on the stack, so for a while a window is inside the loop
// with the wish to go on already withdrawn.
#define WF_CONTINUEMODAL     0x0010  // cleared by EndModalLoop
#define WF_STAYACTIVE        0x0020
#define WF_NOPOPMSG          0x0040
#define WF_MODALDISABLE      0x0080
#define WF_KEEPMINIACTIVE    0x0200
// A bit of its own beside WF_TOOLTIPS, so EnableToolTips and EnableTrackingToolTips can each be
// switched without disturbing the other.
#define WF_TRACKINGTOOLTIPS  0x0400

// RunModalLoop flags
#define MLF_NOIDLEMSG        0x0001  // no WM_ENTERIDLE to the parent
// The MLF_ bits are arguments of RunModalLoop and are not stored with the WF_ bits. The numbers
// overlap (MLF_NOIDLEMSG and WF_TOOLTIPS are both 0x0001), so the two sets must never be mixed in
// one word.
#define MLF_NOKICKIDLE       0x0002  // no WM_KICKIDLE to the window
#define MLF_SHOWONIDLE       0x0004  // show the window the first time the queue is empty

// Child-window ids of the frame layout: control bars, then the pane that gets what they leave.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
// The bar range holds 256 ids (0xE800 to 0xE8FF) and the panes start right after it at 0xE900.
// RepositionBars chooses the windows to lay out by id, so a bar with an id outside the range
// passed to it is not asked to take its place.
#define AFX_IDW_CONTROLBAR_LAST  0xE8FF
#define AFX_IDW_PANE_FIRST       0xE900
#define AFX_IDW_PANE_LAST        0xE9FF

// The record WM_SIZEPARENT carries in lParam while a parent lays out its bars (RepositionBars): each bar takes
// its part of rect (shrinking it) and moves itself through hDWP (AfxRepositionWindow); sizeTotal collects sizes.
struct AFX_SIZEPARENTPARAMS {
    // DeferWindowPos may hand back a different handle, and NULL when it fails, so whoever defers a
    // move has to store the returned handle here again. The next bar then continues with the
    // current handle, and EndDeferWindowPos needs the latest one.
    HDWP hDWP;       // NULL while the parent only measures
    // The record is shared by the bars in turn, so the order in which they are asked decides the
    // layout. Starting from 0,0,800,600, a top bar 28 high leaves 0,28,800,600; a left bar 50 wide
    // asked next gets a height of 572, not 600, and leaves 50,28,800,600.
    RECT rect;       // what is still free
    SIZE sizeTotal;
    BOOL bStretch;   // bars stretch over the whole side
};

// RepositionBars flags
enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };

// CalcWindowRect
enum AdjustType { adjustBorder = 0, adjustOutside = 1 };

// C++ lets a member-function pointer be stored under another member-function type, but it must be
// cast back to its own type before the call. The signature code in a message-map entry names that
// type, so a wrong code makes the handler run with wrong arguments.
typedef LRESULT (CWnd::*AFX_PMSGW)(void);

// winuser.h's macro would swallow the member function of the same name.
#ifdef GetNextWindow
#undef GetNextWindow
#endif
#ifdef SubclassWindow   // windowsx.h
#undef SubclassWindow
#endif

// Tool flags private to the framework's tooltip relay (outside the range the tooltip control uses).
#ifndef TTF_NOTBUTTON
#define TTF_NOTBUTTON 0x80000000   // no status help when a button goes down
#endif
#ifndef TTF_ALWAYSTIP
// Together with TTF_NOTBUTTON this uses bits 30 and 31 of TOOLINFO::uFlags. The flags of the
// tooltip control itself end at 0x8000, so testing for one set cannot hit the other.
#define TTF_ALWAYSTIP 0x40000000   // show the tip even when the window is not active
#endif

#ifndef WM_CTLCOLOR
// Windows sends a separate message for each kind of control, from WM_CTLCOLORMSGBOX (0x0132) to
// WM_CTLCOLORSTATIC (0x0138). The CTLCOLOR_ constants run in the same order from 0, so
// WM_CTLCOLOREDIT (0x0133) corresponds to CTLCOLOR_EDIT, 0x0133 - 0x0132 = 1. The third argument
// of OnCtlColor tells the kinds apart.
#define WM_CTLCOLOR 0x0019   // the old combined message; ON_WM_CTLCOLOR receives every WM_CTLCOLOR*
#endif

// ---------------------------------------------------------------------------------------------------------------
// Window-message map entries (inside BEGIN_MESSAGE_MAP of a CWnd-derived class)

#define AFX_WM_ENTRY(msg, sig, type, fn) { (UINT)(msg), 0, 0, 0, sig, AFX_MSG_PFN(type, &ThisClass::fn) },

// The code and id fields are 0 because a plain message is found by its number alone. The handler
// gets wParam and lParam undecoded and its LRESULT is the answer to the message. The expansion
// ends in a comma, so entries follow each other in the map without separators.
#define ON_MESSAGE(message, memberFxn) \
    AFX_WM_ENTRY(message, AfxSig_l_w_l, LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)
// RegisterWindowMessage gives out numbers from 0xC000 to 0xFFFF at run time, so the entry cannot
// hold the number itself. It carries 0xC000 as a marker and, in the signature field, the address
// of the variable. That variable must be a UINT that lives as long as the map and has its number
// before the message can arrive.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                      \
    { 0xC000, 0, 0, 0, (UINT_PTR)(const UINT*)(&nMessageVariable),             \
      AFX_MSG_PFN(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },

// The macros without arguments fix the handler's name and parameter list. The AfxSig_ name spells
// the return type first and then the parameters, and the two must agree: v_u_i_i goes with void
// (UINT, int, int). Changing a handler's parameters therefore means changing both. For this
// message, -1 from the handler makes Windows destroy the new window, and the create call returns
// NULL.
#define ON_WM_CREATE()          AFX_WM_ENTRY(WM_CREATE, AfxSig_i_CREATE, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE()        AFX_WM_ENTRY(WM_NCCREATE, AfxSig_b_CREATE, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY()         AFX_WM_ENTRY(WM_DESTROY, AfxSig_v_v, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY()       AFX_WM_ENTRY(WM_NCDESTROY, AfxSig_v_v, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE()           AFX_WM_ENTRY(WM_CLOSE, AfxSig_v_v, void (CWnd::*)(), OnClose)
// The width travels in the low word of lParam and the height in the high word. A client area of
// 800 by 600 arrives as lParam 0x02580320 and must reach the handler as cx = 0x0320 = 800 and cy =
// 0x0258 = 600. Both are 0 when the window is minimized.
#define ON_WM_SIZE()            AFX_WM_ENTRY(WM_SIZE, AfxSig_v_u_i_i, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_SIZING()          AFX_WM_ENTRY(WM_SIZING, AfxSig_v_u_RECT, void (CWnd::*)(UINT, LPRECT), OnSizing)
// The handler takes signed values because a window can lie left of or above the origin, for
// instance on a second monitor. The 16-bit words have to be sign-extended: 0xFFF6 means -10, not
// 65526.
#define ON_WM_MOVE()            AFX_WM_ENTRY(WM_MOVE, AfxSig_v_i_i, void (CWnd::*)(int, int), OnMove)
#define ON_WM_MOVING()          AFX_WM_ENTRY(WM_MOVING, AfxSig_v_u_RECT, void (CWnd::*)(UINT, LPRECT), OnMoving)
#define ON_WM_ENTERSIZEMOVE()   AFX_WM_ENTRY(WM_ENTERSIZEMOVE, AfxSig_v_v, void (CWnd::*)(), OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE()    AFX_WM_ENTRY(WM_EXITSIZEMOVE, AfxSig_v_v, void (CWnd::*)(), OnExitSizeMove)
#define ON_WM_WINDOWPOSCHANGING() AFX_WM_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED()  AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
// The handler answers by changing the structure in place. An overlapped window gets this message
// before WM_NCCREATE and WM_CREATE, so a handler must not rely on anything that OnCreate sets up.
#define ON_WM_GETMINMAXINFO()   AFX_WM_ENTRY(WM_GETMINMAXINFO, AfxSig_v_MMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_STYLECHANGING()   AFX_WM_ENTRY(WM_STYLECHANGING, AfxSig_v_i_STYLE, void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanging)
#define ON_WM_STYLECHANGED()    AFX_WM_ENTRY(WM_STYLECHANGED, AfxSig_v_i_STYLE, void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanged)

#define ON_WM_PAINT()           AFX_WM_ENTRY(WM_PAINT, AfxSig_v_v, void (CWnd::*)(), OnPaint)
// TRUE tells Windows that the background is done. After FALSE the area stays marked for erasing,
// and the next BeginPaint reports that in fErase.
#define ON_WM_ERASEBKGND()      AFX_WM_ENTRY(WM_ERASEBKGND, AfxSig_b_D, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// When bCalcValidRects is FALSE, lParam points to a single RECT and not to a whole
// NCCALCSIZE_PARAMS. Only rgrc[0] may then be touched; the other rectangles and lppos exist only
// when it is TRUE.
#define ON_WM_NCCALCSIZE()      AFX_WM_ENTRY(WM_NCCALCSIZE, AfxSig_v_b_NCCALC, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
// The handler has no parameters although the message carries the region to paint in wParam. A
// handler that needs the region reads it from GetCurrentMessage.
#define ON_WM_NCPAINT()         AFX_WM_ENTRY(WM_NCPAINT, AfxSig_v_v, void (CWnd::*)(), OnNcPaint)
#define ON_WM_NCHITTEST()       AFX_WM_ENTRY(WM_NCHITTEST, AfxSig_l_p, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_NCACTIVATE()      AFX_WM_ENTRY(WM_NCACTIVATE, AfxSig_b_b, BOOL (CWnd::*)(BOOL), OnNcActivate)
// In the non-client mouse messages the UINT is a hit-test code (HTCAPTION, HTCLOSE and so on) and
// the point is in screen coordinates. In the client-area messages further down, the UINT holds the
// MK_ key flags and the point is in client coordinates, so code cannot be moved from one kind to
// the other unchanged.
#define ON_WM_NCMOUSEMOVE()     AFX_WM_ENTRY(WM_NCMOUSEMOVE, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN()   AFX_WM_ENTRY(WM_NCLBUTTONDOWN, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP()     AFX_WM_ENTRY(WM_NCLBUTTONUP, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_WM_ENTRY(WM_NCLBUTTONDBLCLK, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN()   AFX_WM_ENTRY(WM_NCRBUTTONDOWN, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP()     AFX_WM_ENTRY(WM_NCRBUTTONUP, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcRButtonUp)
#define ON_WM_NCRBUTTONDBLCLK() AFX_WM_ENTRY(WM_NCRBUTTONDBLCLK, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcRButtonDblClk)
#define ON_WM_NCMBUTTONDOWN()   AFX_WM_ENTRY(WM_NCMBUTTONDOWN, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcMButtonDown)
#define ON_WM_NCMBUTTONUP()     AFX_WM_ENTRY(WM_NCMBUTTONUP, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcMButtonUp)
#define ON_WM_NCMBUTTONDBLCLK() AFX_WM_ENTRY(WM_NCMBUTTONDBLCLK, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcMButtonDblClk)
#define ON_WM_NCMOUSEHOVER()    AFX_WM_ENTRY(WM_NCMOUSEHOVER, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnNcMouseHover)
#define ON_WM_NCMOUSELEAVE()    AFX_WM_ENTRY(WM_NCMOUSELEAVE, AfxSig_v_v, void (CWnd::*)(), OnNcMouseLeave)

// The other window can be missing, since wParam is NULL when no window of this thread held the
// focus before, so the handler must allow for a NULL pointer. A window without a framework object
// is represented by a temporary one, which must not be kept beyond the handler.
#define ON_WM_SETFOCUS()        AFX_WM_ENTRY(WM_SETFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS()       AFX_WM_ENTRY(WM_KILLFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED()  AFX_WM_ENTRY(WM_CAPTURECHANGED, AfxSig_v_W, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_TIMER()           AFX_WM_ENTRY(WM_TIMER, AfxSig_v_up, void (CWnd::*)(UINT_PTR), OnTimer)

#define ON_WM_MOUSEMOVE()       AFX_WM_ENTRY(WM_MOUSEMOVE, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN()     AFX_WM_ENTRY(WM_LBUTTONDOWN, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP()       AFX_WM_ENTRY(WM_LBUTTONUP, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK()   AFX_WM_ENTRY(WM_LBUTTONDBLCLK, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()     AFX_WM_ENTRY(WM_RBUTTONDOWN, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP()       AFX_WM_ENTRY(WM_RBUTTONUP, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()   AFX_WM_ENTRY(WM_RBUTTONDBLCLK, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()     AFX_WM_ENTRY(WM_MBUTTONDOWN, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP()       AFX_WM_ENTRY(WM_MBUTTONUP, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK()   AFX_WM_ENTRY(WM_MBUTTONDBLCLK, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk)
// The extra buttons share one message, so the handler has a second UINT that says which one it
// was: XBUTTON1 or XBUTTON2, from the high word of wParam. The MK_ flags come from the low word.
#define ON_WM_XBUTTONDOWN()     AFX_WM_ENTRY(WM_XBUTTONDOWN, AfxSig_v_u_u_p, void (CWnd::*)(UINT, UINT, CPoint), OnXButtonDown)
#define ON_WM_XBUTTONUP()       AFX_WM_ENTRY(WM_XBUTTONUP, AfxSig_v_u_u_p, void (CWnd::*)(UINT, UINT, CPoint), OnXButtonUp)
#define ON_WM_XBUTTONDBLCLK()   AFX_WM_ENTRY(WM_XBUTTONDBLCLK, AfxSig_v_u_u_p, void (CWnd::*)(UINT, UINT, CPoint), OnXButtonDblClk)
// The delta is a signed short, in multiples or fractions of WHEEL_DELTA (120): a high word of
// 0xFF88 in wParam is -120, one notch towards the user. Unlike in the button and move messages,
// the point is in screen coordinates. Fine-grained wheels send smaller steps, which a handler has
// to add up.
#define ON_WM_MOUSEWHEEL()      AFX_WM_ENTRY(WM_MOUSEWHEEL, AfxSig_b_u_s_p, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_MOUSEHWHEEL()     AFX_WM_ENTRY(WM_MOUSEHWHEEL, AfxSig_v_u_s_p, void (CWnd::*)(UINT, short, CPoint), OnMouseHWheel)
#define ON_WM_MOUSEHOVER()      AFX_WM_ENTRY(WM_MOUSEHOVER, AfxSig_v_u_p, void (CWnd::*)(UINT, CPoint), OnMouseHover)
#define ON_WM_MOUSELEAVE()      AFX_WM_ENTRY(WM_MOUSELEAVE, AfxSig_v_v, void (CWnd::*)(), OnMouseLeave)
#define ON_WM_MOUSEACTIVATE()   AFX_WM_ENTRY(WM_MOUSEACTIVATE, AfxSig_i_W_u_u, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_SETCURSOR()       AFX_WM_ENTRY(WM_SETCURSOR, AfxSig_b_W_u_u, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
// The position is in screen coordinates. When the menu is called up from the keyboard it is (-1,
// -1), and the handler has to choose a place itself, usually at the selection or the caret.
#define ON_WM_CONTEXTMENU()     AFX_WM_ENTRY(WM_CONTEXTMENU, AfxSig_v_W_p, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)

#define ON_WM_KEYDOWN()         AFX_WM_ENTRY(WM_KEYDOWN, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP()           AFX_WM_ENTRY(WM_KEYUP, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR()            AFX_WM_ENTRY(WM_CHAR, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_DEADCHAR()        AFX_WM_ENTRY(WM_DEADCHAR, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnDeadChar)
#define ON_WM_SYSKEYDOWN()      AFX_WM_ENTRY(WM_SYSKEYDOWN, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP()        AFX_WM_ENTRY(WM_SYSKEYUP, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR()         AFX_WM_ENTRY(WM_SYSCHAR, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_SYSDEADCHAR()     AFX_WM_ENTRY(WM_SYSDEADCHAR, AfxSig_v_u_u_u, void (CWnd::*)(UINT, UINT, UINT), OnSysDeadChar)
#define ON_WM_GETDLGCODE()      AFX_WM_ENTRY(WM_GETDLGCODE, AfxSig_u_v, UINT (CWnd::*)(), OnGetDlgCode)

// The position has meaning only for SB_THUMBPOSITION and SB_THUMBTRACK, and it carries just 16
// bits. With a larger range the handler should ask GetScrollInfo for the true track position. The
// scroll bar pointer is NULL when the message comes from the window's own bar and not from a
// control.
#define ON_WM_HSCROLL()         AFX_WM_ENTRY(WM_HSCROLL, AfxSig_v_u_u_SB, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL()         AFX_WM_ENTRY(WM_VSCROLL, AfxSig_v_u_u_SB, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
// The returned brush is used after the handler has ended, and Windows does not delete it. It must
// therefore belong to something that lives longer than the call, such as a member of the parent,
// and not to a local object.
#define ON_WM_CTLCOLOR()        AFX_WM_ENTRY(WM_CTLCOLOR, AfxSig_h_D_W_u, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DRAWITEM()        AFX_WM_ENTRY(WM_DRAWITEM, AfxSig_v_i_DRAW, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM()     AFX_WM_ENTRY(WM_MEASUREITEM, AfxSig_v_i_MEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_COMPAREITEM()     AFX_WM_ENTRY(WM_COMPAREITEM, AfxSig_i_i_COMPARE, int (CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_DELETEITEM()      AFX_WM_ENTRY(WM_DELETEITEM, AfxSig_v_i_DELETE, void (CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)
#define ON_WM_PARENTNOTIFY()    AFX_WM_ENTRY(WM_PARENTNOTIFY, AfxSig_v_u_l, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
// The returned int steers the list box: -2 means the key was dealt with completely, -1 asks for
// the default action, and 0 or more names the item on which to perform the default action.
// ON_WM_CHARTOITEM follows the same rule.
#define ON_WM_VKEYTOITEM()      AFX_WM_ENTRY(WM_VKEYTOITEM, AfxSig_i_u_LB_u, int (CWnd::*)(UINT, CListBox*, UINT), OnVKeyToItem)
#define ON_WM_CHARTOITEM()      AFX_WM_ENTRY(WM_CHARTOITEM, AfxSig_i_u_LB_u, int (CWnd::*)(UINT, CListBox*, UINT), OnCharToItem)
#define ON_WM_ENTERIDLE()       AFX_WM_ENTRY(WM_ENTERIDLE, AfxSig_v_u_W, void (CWnd::*)(UINT, CWnd*), OnEnterIdle)

#define ON_WM_SETTINGCHANGE()   AFX_WM_ENTRY(WM_SETTINGCHANGE, AfxSig_v_u_s, void (CWnd::*)(UINT, LPCTSTR), OnSettingChange)
// WM_SETTINGCHANGE and WM_WININICHANGE are the same number in winuser.h. A class that maps both
// therefore has two entries for one message, so map only the one whose parameters are needed.
#define ON_WM_WININICHANGE()    AFX_WM_ENTRY(WM_WININICHANGE, AfxSig_v_s, void (CWnd::*)(LPCTSTR), OnWinIniChange)
#define ON_WM_SYSCOLORCHANGE()  AFX_WM_ENTRY(WM_SYSCOLORCHANGE, AfxSig_v_v, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_TIMECHANGE()      AFX_WM_ENTRY(WM_TIMECHANGE, AfxSig_v_v, void (CWnd::*)(), OnTimeChange)
#define ON_WM_THEMECHANGED()    AFX_WM_ENTRY(WM_THEMECHANGED, AfxSig_l_v, LRESULT (CWnd::*)(), OnThemeChanged)
#define ON_WM_CANCELMODE()      AFX_WM_ENTRY(WM_CANCELMODE, AfxSig_v_v, void (CWnd::*)(), OnCancelMode)
#define ON_WM_ENABLE()          AFX_WM_ENTRY(WM_ENABLE, AfxSig_v_b, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_ACTIVATE()        AFX_WM_ENTRY(WM_ACTIVATE, AfxSig_v_u_W_b, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP()     AFX_WM_ENTRY(WM_ACTIVATEAPP, AfxSig_v_b_dw, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_SHOWWINDOW()      AFX_WM_ENTRY(WM_SHOWWINDOW, AfxSig_v_b_u, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_SYSCOMMAND()      AFX_WM_ENTRY(WM_SYSCOMMAND, AfxSig_v_u_l, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_INITMENU()        AFX_WM_ENTRY(WM_INITMENU, AfxSig_v_M, void (CWnd::*)(CMenu*), OnInitMenu)
#define ON_WM_INITMENUPOPUP()   AFX_WM_ENTRY(WM_INITMENUPOPUP, AfxSig_v_M_u_b, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// The menu stays a raw HMENU here, unlike in the two entries above. When the menu closes, the
// message arrives with flags 0xFFFF and a NULL handle, so the handler must test for that before
// using the item id.
#define ON_WM_MENUSELECT()      AFX_WM_ENTRY(WM_MENUSELECT, AfxSig_v_u_u_hm, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
#define ON_WM_MENUCHAR()        AFX_WM_ENTRY(WM_MENUCHAR, AfxSig_l_u_u_M, LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar)
#define ON_WM_HELPINFO()        AFX_WM_ENTRY(WM_HELP, AfxSig_b_HELPINFO, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)
#define ON_WM_DROPFILES()       AFX_WM_ENTRY(WM_DROPFILES, AfxSig_v_DROP, void (CWnd::*)(HDROP), OnDropFiles)
// This only asks: FALSE objects to the end of the session. Work that cannot be undone belongs in
// OnEndSession, which is also called with FALSE when the session goes on after all.
#define ON_WM_QUERYENDSESSION() AFX_WM_ENTRY(WM_QUERYENDSESSION, AfxSig_b_v, BOOL (CWnd::*)(), OnQueryEndSession)
#define ON_WM_ENDSESSION()      AFX_WM_ENTRY(WM_ENDSESSION, AfxSig_v_b, void (CWnd::*)(BOOL), OnEndSession)

// Reflected messages, handled by the child control itself
#define ON_WM_CTLCOLOR_REFLECT()    AFX_WM_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, AfxSig_h_D_u, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)
// Adding WM_REFLECT_BASE gives a message handed back by the parent its own number, so a control's
// map can tell it from the same message sent by its own children. The handlers drop the control id
// or pointer, since the control is the object itself: OnDrawItem(int, LPDRAWITEMSTRUCT) becomes
// DrawItem(LPDRAWITEMSTRUCT). CWnd declares none of these names, so the class with the entry has
// to supply the function.
#define ON_WM_DRAWITEM_REFLECT()    AFX_WM_ENTRY(WM_DRAWITEM + WM_REFLECT_BASE, AfxSig_v_DRAW, void (CWnd::*)(LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT() AFX_WM_ENTRY(WM_MEASUREITEM + WM_REFLECT_BASE, AfxSig_v_MEASURE, void (CWnd::*)(LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_COMPAREITEM_REFLECT() AFX_WM_ENTRY(WM_COMPAREITEM + WM_REFLECT_BASE, AfxSig_i_COMPARE, int (CWnd::*)(LPCOMPAREITEMSTRUCT), CompareItem)
#define ON_WM_DELETEITEM_REFLECT()  AFX_WM_ENTRY(WM_DELETEITEM + WM_REFLECT_BASE, AfxSig_v_DELETE, void (CWnd::*)(LPDELETEITEMSTRUCT), DeleteItem)
// Only the scroll code and the position remain, because the CScrollBar pointer of OnHScroll would
// point to the object that is handling the message.
#define ON_WM_HSCROLL_REFLECT()     AFX_WM_ENTRY(WM_HSCROLL + WM_REFLECT_BASE, AfxSig_v_u_u, void (CWnd::*)(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT()     AFX_WM_ENTRY(WM_VSCROLL + WM_REFLECT_BASE, AfxSig_v_u_u, void (CWnd::*)(UINT, UINT), VScroll)
#define ON_WM_VKEYTOITEM_REFLECT()  AFX_WM_ENTRY(WM_VKEYTOITEM + WM_REFLECT_BASE, AfxSig_i_u_u, int (CWnd::*)(UINT, UINT), VKeyToItem)
#define ON_WM_CHARTOITEM_REFLECT()  AFX_WM_ENTRY(WM_CHARTOITEM + WM_REFLECT_BASE, AfxSig_i_u_u, int (CWnd::*)(UINT, UINT), CharToItem)
#define ON_WM_PARENTNOTIFY_REFLECT() AFX_WM_ENTRY(WM_PARENTNOTIFY + WM_REFLECT_BASE, AfxSig_v_u_l, void (CWnd::*)(UINT, LPARAM), ParentNotify)

// Standard control notifications (WM_COMMAND) and their reflected forms
#define ON_BN_CLICKED(id, memberFxn)     ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// A button sends its focus notifications only when it has the BS_NOTIFY style. Without the style
// the entry is valid but its handler is not called.
#define ON_BN_SETFOCUS(id, memberFxn)    ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn)   ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn)      ON_CONTROL(EN_CHANGE, id, memberFxn)
// An edit control sends EN_UPDATE after the text has changed but before it is drawn, and EN_CHANGE
// after drawing. Resizing the control to fit its text therefore belongs here, and reacting to the
// new text belongs in ON_EN_CHANGE.
#define ON_EN_UPDATE(id, memberFxn)      ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn)    ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn)   ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn)     ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn)     ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn)     ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn)    ON_CONTROL(EN_ERRSPACE, id, memberFxn)
// At this moment the edit part of the combo box still shows the old text, so the handler must read
// the chosen item through the current selection and not through the window text. The code alone
// does not identify the kind of control: CBN_SELCHANGE and LBN_SELCHANGE are both 1, and the id in
// the entry makes the difference.
#define ON_CBN_SELCHANGE(id, memberFxn)  ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn)     ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn)   ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn)  ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn)   ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn)    ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn)   ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// List boxes send these notifications only with the LBS_NOTIFY style. LBN_SELCHANGE reports a
// change made by the user, not one made by a program through LB_SETCURSEL.
#define ON_LBN_SELCHANGE(id, memberFxn)  ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn)     ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn)   ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn)  ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn)  ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
// A static control lets mouse clicks through to its parent unless it has the SS_NOTIFY style, so
// these two entries need that style on the control.
#define ON_STN_CLICKED(id, memberFxn)    ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn)     ON_CONTROL(STN_DBLCLK, id, memberFxn)

// The reflected forms take no id, because the entry stands in the map of the very control that
// sent the notification.
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
#define ON_EN_CHANGE_REFLECT(memberFxn)  ON_CONTROL_REFLECT(EN_CHANGE, memberFxn)
#define ON_EN_UPDATE_REFLECT(memberFxn)  ON_CONTROL_REFLECT(EN_UPDATE, memberFxn)
#define ON_EN_SETFOCUS_REFLECT(memberFxn) ON_CONTROL_REFLECT(EN_SETFOCUS, memberFxn)
#define ON_EN_KILLFOCUS_REFLECT(memberFxn) ON_CONTROL_REFLECT(EN_KILLFOCUS, memberFxn)
#define ON_CBN_SELCHANGE_REFLECT(memberFxn) ON_CONTROL_REFLECT(CBN_SELCHANGE, memberFxn)
#define ON_CBN_DROPDOWN_REFLECT(memberFxn) ON_CONTROL_REFLECT(CBN_DROPDOWN, memberFxn)
#define ON_CBN_CLOSEUP_REFLECT(memberFxn) ON_CONTROL_REFLECT(CBN_CLOSEUP, memberFxn)
#define ON_CBN_EDITCHANGE_REFLECT(memberFxn) ON_CONTROL_REFLECT(CBN_EDITCHANGE, memberFxn)
#define ON_CBN_KILLFOCUS_REFLECT(memberFxn) ON_CONTROL_REFLECT(CBN_KILLFOCUS, memberFxn)
#define ON_LBN_SELCHANGE_REFLECT(memberFxn) ON_CONTROL_REFLECT(LBN_SELCHANGE, memberFxn)
#define ON_LBN_DBLCLK_REFLECT(memberFxn) ON_CONTROL_REFLECT(LBN_DBLCLK, memberFxn)

// ---------------------------------------------------------------------------------------------------------------

class CWnd : public CCmdTarget
{
    // Creating an object through its runtime class needs a constructor without arguments, which is
    // one reason for CWnd() to stay public and free of parameters.
    DECLARE_DYNCREATE(CWnd)
public:
    // The inline wrappers below hand this to the window API without testing it. They are meant for
    // an object that has a window: with NULL some calls merely fail, while others, such as
    // InvalidateRect or MapWindowPoints, give NULL a meaning of its own.
    HWND m_hWnd;
    HWND m_hWndOwner;    // owner set through SetOwner (overrides the system owner for GetOwner)
    UINT m_nFlags;       // WF_*
    // Belongs to the individual window, since windows of different classes have different
    // procedures. DefWindowProc needs it to reach the original behaviour, so overwriting it while
    // the window is subclassed cuts the control off from its own code.
    WNDPROC m_pfnSuper;  // the procedure the window had before the framework subclassed it
    // Carries the code from EndModalLoop, called somewhere in a message handler, to RunModalLoop,
    // which returns it to its caller once it has control again.
    int m_nModalResult;  // EndModalLoop's code

    // Insertion-order markers for SetWindowPos(&CWnd::wndTop, ...).
    static const CWnd wndTop;
    // The markers hold the special values HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST,
    // which are not windows. SetWindowPos takes the value out with GetSafeHwnd. They serve only as
    // its first argument and must not be used for other window calls.
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    CWnd();
    explicit CWnd(HWND hWnd);   // wraps a handle without attaching it (used for the markers above)
    // By the time this runs, the derived part of the object is gone, and virtual calls made during
    // the destruction of the window end in CWnd's versions. A class that needs its own clean-up
    // while the window goes has to call DestroyWindow earlier, for instance in its own destructor.
    virtual ~CWnd();            // destroys a window still attached

    operator HWND() const { return this == nullptr ? nullptr : m_hWnd; }
    HWND GetSafeHwnd() const { return this == nullptr ? nullptr : m_hWnd; }
    // Compares handles and not objects. This matters because a permanent object and a temporary
    // one can stand for the same window; comparing their addresses would call them different.
    BOOL operator==(const CWnd& wnd) const { return wnd.m_hWnd == m_hWnd; }
    BOOL operator!=(const CWnd& wnd) const { return wnd.m_hWnd != m_hWnd; }

    // Handle maps
    static CWnd* PASCAL FromHandle(HWND hWnd);            // temporary object for foreign windows
    // The lookup for code that needs to know whether a window has a lasting C++ object. FromHandle
    // cannot answer that, because it makes a temporary object for a handle it does not know.
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);   // NULL unless attached
    // After this call, pointers to temporary objects are invalid. That is why a pointer from
    // FromHandle, GetParent, GetDlgItem, GetFocus and similar functions must not be stored in a
    // member: keep the HWND and look the object up again.
    static void PASCAL DeleteTempMap();
    // Ties the handle to the object but does not by itself route the window's messages through the
    // message map; that takes creation through the framework or SubclassWindow. The object then
    // owns the window, and its destructor destroys it unless Detach is called first.
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    // Subclassing
    virtual void PreSubclassWindow();
    // The object has to outlive the window or be parted from it with UnsubclassWindow, because the
    // destructor destroys a window that is still attached. An object made as a local variable thus
    // takes the control away when its scope ends.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    virtual WNDPROC* GetSuperWndProcAddr();

    // Creation and destruction
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL);
    // For a child window the HMENU argument carries the control id, following the convention of
    // the Win32 call. The overload below takes a rectangle, a parent object and the id instead: a
    // rectangle of 10,20,110,70 means x 10, y 20, width 100, height 50. Overriding one of the two
    // in a derived class hides the other from callers of that class.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                          LPVOID lpParam = NULL);
    virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                          const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = NULL);
    virtual BOOL DestroyWindow();
    // Works on the structure before there is a window, so m_hWnd cannot be used here. Changes to
    // cs decide how the window is created, and a class name left NULL leads to the framework's
    // default class.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Works in place: the caller puts the wanted client rectangle in and finds the rectangle of
    // the whole window afterwards.
    virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = adjustBorder);
    // Comes after OnNcDestroy has detached the handle, as the last call for this window. It is
    // therefore the place where an object allocated with new may delete itself; after that nothing
    // may touch its members.
    virtual void PostNcDestroy();

    // Message processing
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value tells whether a handler was found, and the handler's own answer goes into
    // *pResult. The two must stay apart because 0 is a valid answer: on FALSE, WindowProc passes
    // the message to DefWindowProc, and on TRUE it does not.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // For a control, wParam holds the notification code above and the id below, and lParam is the
    // control's handle: 0x03000065 is code 0x0300 (EN_CHANGE) from control 101. For a menu or
    // accelerator lParam is 0, which tells a command from a notification with code 0.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Works on the message being handled at the moment, so a parent may call it only from within a
    // handler for that message. It takes a handle because the child need not have a permanent
    // object. FALSE means the child did not handle it and the parent goes on itself.
    static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = NULL);
    BOOL SendChildNotifyLastMsg(LRESULT* pResult = NULL);
    // Passes on the message as it arrived, with its original wParam and lParam. Changing a
    // handler's arguments before calling the base handler therefore has no effect on the default
    // processing; call DefWindowProc with the new values instead. Changes inside a structure that
    // lParam points to do get through.
    LRESULT Default();                         // the current message, to DefWindowProc
    static const MSG* PASCAL GetCurrentMessage();
    BOOL PreTranslateInput(LPMSG lpMsg);       // IsDialogMessage for keyboard and mouse input
    // TRUE means the message has been used up and must be neither translated nor dispatched.
    static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
        { return ::SendMessage(m_hWnd, message, wParam, lParam); }
    // Returns before the message is handled, so lParam must not point to a local variable: it
    // would be gone when the handler runs. SendMessage waits for the answer, and a pointer to a
    // local is fine there.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
        { return ::PostMessage(m_hWnd, message, wParam, lParam); }
    // Waits like SendMessage when the window belongs to the calling thread, but returns at once
    // when it belongs to another. It suits notifying other threads without being held up by one
    // that does not respond.
    BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const
        { return ::SendNotifyMessage(m_hWnd, message, wParam, lParam); }
    // bDeep goes on to the children of children and not just the direct ones. bOnlyPerm leaves out
    // windows without a permanent object, so a private message does not reach foreign controls
    // that may give the number another meaning.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);
    static void PASCAL SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                BOOL bDeep, BOOL bOnlyPerm);

    // Frame layout: sends WM_SIZEPARENT to the framework children with ids nIDFirst..nIDLast, then gives what is
    // left to the child nIDLeftOver. reposQuery only measures into lpRectParam; reposExtra keeps the borders
    // lpRectParam gives around the left-over child.
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags = reposDefault,
                        LPRECT lpRectParam = NULL, LPCRECT lpRectClient = NULL, BOOL bStretch = TRUE);

    // Command update of child controls (bars, dialogs)
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // Modal loop
    virtual int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    // Only records the result and the wish to stop, and then returns to its caller. The rest of
    // the current handler still runs, and RunModalLoop comes back only after that handler has
    // returned. The window must not be destroyed on the assumption that the loop is already over.
    virtual void EndModalLoop(int nResult);

    // Framework tooltips
    BOOL EnableToolTips(BOOL bEnable = TRUE);
    BOOL EnableTrackingToolTips(BOOL bEnable = TRUE);
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const;
    static void PASCAL CancelToolTips(BOOL bKeys = FALSE);
    void FilterToolTipMessage(MSG* pMsg);

    // Window text and ids
    void SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
        { return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount); }
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtr(m_hWnd, GWLP_ID, nID); }

    // Styles
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtr(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE); }
    // The three-argument form forwards to the static one, which is chosen because it has four
    // parameters and no default for nFlags. Windows keeps frame styles such as WS_CAPTION cached,
    // so changing one shows only after SetWindowPos with SWP_FRAMECHANGED; that is the use of
    // nFlags.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0)
        { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0)
        { return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags); }
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

    // Relatives
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    // Returns the previous parent. Windows does not adjust WS_CHILD and WS_POPUP here: a popup
    // that becomes a child needs its style changed before the call, and a child that becomes a
    // top-level window needs it changed afterwards.
    CWnd* SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
    CWnd* GetOwner() const;   // SetOwner's window, else the system owner, else the parent
    // Changes only the framework's idea of the owner: GetOwner then returns this window, while the
    // owner known to Windows stays the same. Only the handle is kept, so the owner object may be a
    // temporary one.
    void SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd->GetSafeHwnd(); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    CWnd* GetParentOwner() const;
    CFrameWnd* GetParentFrame() const;           // the nearest ancestor whose IsFrameWnd answers TRUE
    virtual BOOL IsFrameWnd() const;             // FALSE; frame windows answer TRUE
    CFrameWnd* GetTopLevelFrame() const;
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    // Gives the bare handle without a lookup or a temporary object, and the result may be kept as
    // long as the window lives.
    void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
    BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const
        { return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious)); }
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const
        { return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious)); }
    CWnd* ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
    CWnd* ChildWindowFromPoint(POINT point, UINT nFlags) const
        { return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags)); }
    static CWnd* PASCAL WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
    static CWnd* PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
        { return FromHandle(::FindWindow(lpszClassName, lpszWindowName)); }
    // GetDlgItem sees only direct children, whereas this also finds a control nested in a child
    // window. When an id occurs more than once, the depth-first order decides which window is
    // returned.
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;   // depth-first through all children
    // The window a popup (message box, dialog) should be owned by: pParent's top-level window (or the main
    // window's last active popup when pParent is NULL). When pWndTop is given and that top-level window is
    // a different, enabled window, it is disabled and stored there for the caller to enable again.
    static CWnd* PASCAL GetSafeOwner(CWnd* pParent = NULL, HWND* pWndTop = NULL);
    // The same search on bare handles, for callers without a CWnd. A window stored in *pWndTop has
    // been disabled on the caller's behalf, so the caller must enable it again once its box is
    // finished, or the user cannot reach it any more.
    static HWND PASCAL GetSafeOwner_(HWND hParent, HWND* pWndTop);
    BOOL IsTopParentActive() const;
    void ShowOwnedPopups(BOOL bShow = TRUE) { ::ShowOwnedPopups(m_hWnd, bShow); }
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = NULL, UINT nType = MB_OK);

    // State
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // The result describes the state before the call and not success: nonzero means the window was
    // disabled. Code that restores a state later has to read it that way round.
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsWindow() const { return this != nullptr && ::IsWindow(m_hWnd); }
    // Returns whether the window was visible before the call; it does not tell whether showing it
    // worked.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
    // The length member must be set to sizeof(WINDOWPLACEMENT) before this call and before
    // GetWindowPlacement. For most top-level windows the rectangle is in workspace coordinates,
    // which leave out the taskbar, so it must not be mixed with the values of GetWindowRect.
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }

    // Geometry
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
        { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount); }
    // Treats the rectangle as its two corner points, which is why the count is 2; RECT lays out
    // left, top, right and bottom just like two POINTs. With a client origin at 100,50 on the
    // screen, the rectangle 0,0,20,10 mapped to the desktop becomes 100,50,120,60.
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
        { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), (LPPOINT)lpRect, 2); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
        { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
    // Turns the edges into a position and a size: 10,20,110,70 moves the window to 10,20 with a
    // width of 100 and a height of 50. For a child window the rectangle is in client coordinates
    // of the parent.
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
        { MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint); }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
        { return ::SetWindowPos(m_hWnd, pWndInsertAfter->GetSafeHwnd(), x, y, cx, cy, nFlags); }
    void CenterWindow(CWnd* pAlternateOwner = NULL);
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    // When this succeeds the system owns the region, and the caller must neither use nor delete
    // the handle afterwards. GetWindowRgn works differently: it copies into a region that the
    // caller has created and still owns.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
    int GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }

    // Painting
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, NULL, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    void ValidateRgn(CRgn* pRgn);
    // Sends WM_PAINT directly, past the message queue, but only when there is an area to update.
    // It has no effect unless something was invalidated before.
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = NULL, CRgn* prgnUpdate = NULL,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Turning drawing back on does not repaint what changed in the meantime, so the call with TRUE
    // needs an Invalidate after it. For a visible window, FALSE also takes away the WS_VISIBLE
    // style for that time.
    void SetRedraw(BOOL bRedraw = TRUE) { ::SendMessage(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
    int GetUpdateRgn(CRgn* pRgn, BOOL bErase = FALSE);
    BOOL SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
        { return ::SetLayeredWindowAttributes(m_hWnd, crKey, bAlpha, dwFlags); }
    BOOL AnimateWindow(DWORD dwTime, DWORD dwFlags) { return ::AnimateWindow(m_hWnd, dwTime, dwFlags); }
    BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
    // Passes NULL and not this window's handle, because only one window can be locked at a time.
    // It therefore releases whichever window holds the lock.
    void UnlockWindowUpdate() { ::LockWindowUpdate(NULL); }
    CDC* GetDC();
    CDC* GetWindowDC();
    CDC* GetDCEx(CRgn* prgnClip, DWORD flags);
    // Each device context from GetDC, GetWindowDC or GetDCEx must come back through here, on the
    // same window and the same thread. One from BeginPaint goes back through EndPaint instead.
    int ReleaseDC(CDC* pDC);
    CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
    // BeginPaint and EndPaint belong to the handling of WM_PAINT. BeginPaint validates the update
    // area; a handler that leaves both out and does not pass the message on is sent WM_PAINT again
    // and again.
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
    void Print(CDC* pDC, DWORD dwFlags) const;
    void PrintClient(CDC* pDC, DWORD dwFlags) const;

    // Scrolling
    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
        { ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos); }
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
        { ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw); }
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    // With a page size set, the thumb cannot reach the upper end of the range: it stops at nMax -
    // (nPage - 1). For a range of 0 to 99 and a page of 10 that is 99 - 9 = 90.
    int GetScrollLimit(int nBar);
    // Shifts the pixels already drawn and invalidates the strip that becomes free, so only that
    // strip needs painting. With lpRect NULL the child windows move along; with a rectangle they
    // stay where they are.
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = NULL, LPCRECT lpClipRect = NULL)
        { ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect); }
    int ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                       LPRECT lpRectUpdate, UINT flags);
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bShow); }
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH)
        { return ::EnableScrollBar(m_hWnd, nSBFlags, nArrowFlags); }
    void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
    // The inline scroll functions above do not ask for this control: GetScrollPos, SetScrollPos,
    // GetScrollRange, SetScrollRange and ShowScrollBar go to the window's own bars by nBar. A
    // class that returns a control here must keep that in mind when it uses them.
    virtual CScrollBar* GetScrollBarCtrl(int nBar) const;   // NULL: the window's own scroll bars

    // Timers, capture, focus, activation
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD) = NULL)
        { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
    // Does not remove a WM_TIMER that is already in the queue, so OnTimer can still be called once
    // with this id afterwards and has to cope with that.
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* PASCAL GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd* PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

    // Fonts, icons, menus
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    // Returns the icon that was set before and does not destroy it or take over the new one.
    // Whoever created an icon has to keep it while the window uses it and free it afterwards.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon) { return (HICON)::SendMessage(m_hWnd, WM_SETICON, bBigIcon, (LPARAM)hIcon); }
    HICON GetIcon(BOOL bBigIcon) const { return (HICON)::SendMessage(m_hWnd, WM_GETICON, bBigIcon, 0); }
    CMenu* GetMenu() const;
    // Windows destroys the menu attached to a window together with the window, but not the menu
    // this call replaces. The caller has to keep or destroy the old one.
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    // With bRevert FALSE the window gets its own copy of the system menu, which may be changed.
    // TRUE throws that copy away and restores the standard menu, and there is then no menu to
    // return.
    CMenu* GetSystemMenu(BOOL bRevert) const;

    // Caret
    void CreateSolidCaret(int nWidth, int nHeight) { ::CreateCaret(m_hWnd, (HBITMAP)0, nWidth, nHeight); }
    // The bitmap value 1 is not a handle but the sign for a gray caret, just as 0 above asks for a
    // solid one.
    void CreateGrayCaret(int nWidth, int nHeight) { ::CreateCaret(m_hWnd, (HBITMAP)1, nWidth, nHeight); }
    void ShowCaret() { ::ShowCaret(m_hWnd); }
    // Hiding adds up: after two calls the caret needs two calls of ShowCaret to appear again.
    // There is one caret for each message queue, so a window should create it on getting the focus
    // and destroy it on losing the focus.
    void HideCaret() { ::HideCaret(m_hWnd); }
    static void PASCAL SetCaretPos(POINT point) { ::SetCaretPos(point.x, point.y); }
    static CPoint PASCAL GetCaretPos()
    {
        CPoint point;
        ::GetCaretPos(&point);
        return point;
    }

    // Shell and clipboard
    void DragAcceptFiles(BOOL bAccept = TRUE);
    BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }
    DWORD GetWindowContextHelpId() const { return ::GetWindowContextHelpId(m_hWnd); }
    BOOL SetWindowContextHelpId(DWORD dwContextHelpId) { return ::SetWindowContextHelpId(m_hWnd, dwContextHelpId); }

    // Dialog items
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
        { ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton); }
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
        { return (int)::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount); }
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
    // The value 0 is both a valid number and the sign of failure; only *lpTrans tells them apart.
    // With bSigned TRUE a text of -5 comes back as 0xFFFFFFFB, so the caller has to cast the
    // result to int.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = NULL, BOOL bSigned = TRUE) const
        { return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned); }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
        { return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam); }
    BOOL ExecuteDlgInit(LPCTSTR lpszResourceName);
    BOOL ExecuteDlgInit(LPVOID lpResource);

protected:
    // Message handlers: each default passes the message on (Default) unless noted.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // FALSE stops the creation, and the create call returns NULL. An override should pass the
    // message on first, because the default processing sets up the window text among other things.
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    // Reaches a parent before its children are destroyed, so the controls can still be read here.
    // By the time of OnNcDestroy they are gone.
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();   // detaches the handle, then PostNcDestroy
    // The default processing of WM_CLOSE destroys the window. An override that wants to keep it
    // open, for instance after asking the user, simply does not call the base handler.
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnMoving(UINT fwSide, LPRECT pRect);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnStyleChanging(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
    afx_msg void OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnNcPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcRButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcRButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcRButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcMButtonDown(UINT nHitTest, CPoint point);
    afx_msg void OnNcMButtonUp(UINT nHitTest, CPoint point);
    afx_msg void OnNcMButtonDblClk(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseHover(UINT nHitTest, CPoint point);
    afx_msg void OnNcMouseLeave();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnXButtonDown(UINT nFlags, UINT nButton, CPoint point);
    afx_msg void OnXButtonUp(UINT nFlags, UINT nButton, CPoint point);
    afx_msg void OnXButtonDblClk(UINT nFlags, UINT nButton, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseHWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnMouseHover(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDeadChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysDeadChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);   // reflects to a scroll control
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);           // reflects to the control
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);     // reflects
    // For a list or combo box with owner-drawn items of fixed height, Windows sends this while the
    // control is being created, in a dialog even before WM_INITDIALOG. A control subclassed later
    // has no object yet to reflect to, so the parent has to supply the height.
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);                   // reflects
    afx_msg int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);       // reflects
    afx_msg int OnCharToItem(UINT nChar, CListBox* pListBox, UINT nIndex);      // reflects
    afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnWinIniChange(LPCTSTR lpszSection);
    afx_msg void OnSysColorChange();
    afx_msg void OnTimeChange();
    afx_msg LRESULT OnThemeChanged();
    afx_msg void OnCancelMode();
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg BOOL OnHelpInfo(HELPINFO* lpHelpInfo);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);

    // Ends a window's tooltip registrations (on destroy or when tooltips are turned off).
    void RemoveToolTipsFor();

    DECLARE_MESSAGE_MAP()

private:
    // EnableToolTips and EnableTrackingToolTips: sets or clears one tooltip flag; clearing a set
    // flag first takes the window's tooltips down.
    BOOL EnableToolTipFlag(UINT nFlag, BOOL bEnable);

    // Two objects with the same handle would both count as its owner, and the first destructor
    // would destroy the window under the other. Copying is therefore ruled out at compile time.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    friend LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
};

// The window procedure of every framework window, and the function it calls with the object.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
WNDPROC AFXAPI AfxGetAfxWndProc();
LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Creation hook: the next window created on this thread is attached to pWnd from its first message.
void AFXAPI AfxHookWindowCreate(CWnd* pWnd);
// Ends what AfxHookWindowCreate began and has to follow the create call even when that fails. If
// the hook stayed in place, the next window made on the thread, whatever it is, would be attached
// to the waiting object.
BOOL AFXAPI AfxUnhookWindowCreate();

// Window classes. AfxRegisterWndClass gives the same "Afx:..." name for the same arguments.
LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = 0, HBRUSH hbrBackground = 0,
                                   HICON hIcon = 0);
BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass);
// The class a CREATESTRUCT with no class name gets: the framework's default window class.
LPCTSTR AFXAPI AfxGetDefaultWndClass();

// Moves hWnd to lpRect (parent client coordinates) within a layout pass: deferred through lpLayout->hDWP, or at
// once without a layout; nothing while the layout only measures or when the window is already there.
void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect);

// Sets a window's text only when it differs (avoids flicker).
void AFXAPI AfxSetWindowText(HWND hWndCtrl, LPCTSTR lpszNew);
// TRUE when hWndChild is hWndParent or lies below it in the parent chain.
BOOL AFXAPI AfxIsDescendant(HWND hWndParent, HWND hWndChild);
HWND AFXAPI AfxGetParentOwner(HWND hWnd);
// The window a modal box without a given parent belongs to: hWnd's last active popup while the user sees it
// (shown and enabled), else hWnd itself. A popup put away while it still held the activation would hold the
// box where it disables nothing visible.
HWND AFXAPI AfxGetShownLastActivePopup(HWND hWnd);
