// The numbers the command bars share: bar types and positions, control types, button styles, control
// and hide flags, the messages that bars send to their site frame and the records those carry.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>
#include <framework/FrameworkRes.h>

class CMenu;
class CQKVControl;
class CQKVCommandBar;

// Bar types (persisted "Type").
enum QKVBarType
{
    qkvBarTypeMenuBar = 0,
    qkvBarTypeNormal = 1,
    qkvBarTypePopup = 2,
    qkvBarTypeRibbon = 3
};

// Bar positions (persisted "Position").
enum QKVBarPosition
{
    qkvBarTop = 0,
    qkvBarBottom = 1,
    qkvBarLeft = 2,
    qkvBarRight = 3,
    qkvBarFloating = 4,
    qkvBarPopup = 5,
    qkvBarListBox = 6,
    qkvBarNone = 7
};

// Bar flags (persisted "Flags").
enum QKVBarFlags
{
    qkvFlagAlignTop = 0x01,
    qkvFlagAlignBottom = 0x02,
    qkvFlagAlignLeft = 0x04,
    qkvFlagAlignRight = 0x08,
    qkvFlagAlignAny = 0x0F,
    qkvFlagFloating = 0x10,
    qkvFlagHideWrap = 0x20,
    qkvFlagStretched = 0x40,
    qkvFlagHideMinimizeBox = 0x100,
    qkvFlagHideMaximizeBox = 0x200,
    qkvFlagIgnoreSetMenuMessage = 0x400,
    qkvFlagHideClose = 0x1000,
    qkvFlagAddMDISysPopup = 0x2000,
    qkvFlagStretchedShared = 0x100000,
    qkvFlagSmartLayout = 0x200000
};

// The bar style bit that shows the gripper.
#define QKV_CBRS_GRIPPER 0x00400000

// Control types ("Type"; 0 means any in searches).
enum QKVControlType
{
    qkvControlTypeAny = 0,
    qkvControlTypeButton = 1,
    qkvControlTypePopup = 2,
    qkvControlTypeButtonPopup = 3,
    qkvControlTypeSplitPopup = 4,
    qkvControlTypeComboBox = 5,
    qkvControlTypeEdit = 6,
    qkvControlTypeCustom = 7,
    qkvControlTypeLabel = 8,
    qkvControlTypeCheckBox = 9,
    qkvControlTypeGallery = 10,
    qkvControlTypeRadioButton = 11
};

// Button styles ("Style", "CustomStyle").
enum QKVButtonStyle
{
    qkvStyleAutomatic = 0,
    qkvStyleCaptionOnly = 1,
    qkvStyleIconOnly = 2,
    qkvStyleIconCaption = 3,
    qkvStyleIconAboveCaption = 4,
    qkvStyleCaptionDescription = 5
};

// Control flags ("Flags").
enum QKVControlFlags
{
    qkvControlFlagRightAlign = 0x01,
    qkvControlFlagSkipFocus = 0x02,
    qkvControlFlagLeftPopup = 0x04,
    qkvControlFlagManualUpdate = 0x08,
    qkvControlFlagNoMovable = 0x10,
    qkvControlFlagStretched = 0x20,
    qkvControlFlagShowTipOnPopup = 0x40,
    qkvControlFlagNewRow = 0x80
};

// Hide flags ("HideFlags"): a control is hidden while any of them is set.
enum QKVHideFlags
{
    qkvHideGeneric = 0x01,
    qkvHideWrap = 0x02,
    qkvHideDockingPosition = 0x04,
    qkvHideScroll = 0x08,
    qkvHideCustomize = 0x10,
    qkvHideExpand = 0x20,
    qkvHideDocTemplate = 0x40,
    qkvHideRibbon = 0x80
};

// Special keys of CQKVCommandBar::ProcessSpecialKey.
enum QKVSpecialKey
{
    SpecialKeyNext = 0,
    SpecialKeyPrevious = 1,
    SpecialKeyBack = 2,
    SpecialKeyPopup = 3,
    SpecialKeyEscape = 4,
    SpecialKeyReturn = 5,
    SpecialKeyHome = 6,
    SpecialKeyEnd = 7,
    SpecialKeyLeft = 8,
    SpecialKeyRight = 9,
    SpecialKeySystemMenu = 10
};

// Messages to the site frame (WM_USER range, fixed numbers).
#define QKVWM_BARSHOWNORHIDDEN 0x2855
#define QKVWM_HOTCONTROLCHANGED 0x2856
#define QKVWM_CUSTOMIZEPICKCHANGED 0x2857
#define QKVWM_BARENTERSTRACKING 0x2858
#define QKVWM_CONTROLRIGHTCLICK 0x2859
#define QKVWM_TRACKINGKEYDOWN 0x285A
#define QKVWM_POPUPOPENING 0x285B
#define QKVWM_BARLISTMENU 0x285C
#define QKVWM_POPUPCLOSING 0x285D
#define QKVWM_MAKECONTROL 0x285E
#define QKVWM_CONTROLMADE 0x285F
#define QKVWM_GETCHILDICON 0x2860
#define QKVWM_MAKEBAR 0x2861
#define QKVWM_CONTROLEVENT 0x2862
#define QKVWM_BARRESET 0x2864
#define QKVWM_TEAROFF 0x2867

// Command ids the bars give a meaning of their own.
#define QKV_ID_CUSTOMIZE 35001
#define QKV_ID_WINDOWLIST 35000
#define QKV_ID_WORKSPACE_ACTIONS 35002
#define QKV_ID_FILE_MRU 35003
#define QKV_ID_TOOLBARLIST 0xE800
#define QKV_IDS_EXPAND 9150
#define QKV_ID_MENUBAR_CLOSE 9151
#define QKV_ID_MENUBAR_RESTORE 9152
#define QKV_ID_MENUBAR_MINIMIZE 9153
#define QKV_ID_MENUBAR_SYSMENU 9154
#define QKV_ID_TOOLBAR_EXPAND 9148
#define QKV_ID_TOOLBAR_HIDE 9149
#define QKV_ID_ADDORREMOVE 9122
#define QKV_ID_RESETTOOLBAR 9123
#define QKV_ID_MENUBAR 1

// The framework's help command, dock-bar and rebar window ids (the CBRS_ and FS_ styles come with them).
#define QKV_ID_HELP ID_HELP
#define QKV_IDW_DOCKBAR_TOP AFX_IDW_DOCKBAR_TOP
#define QKV_IDW_DOCKBAR_LEFT AFX_IDW_DOCKBAR_LEFT
#define QKV_IDW_DOCKBAR_RIGHT AFX_IDW_DOCKBAR_RIGHT
#define QKV_IDW_DOCKBAR_BOTTOM AFX_IDW_DOCKBAR_BOTTOM
#define QKV_IDW_REBAR AFX_IDW_REBAR

// Notification codes that controls send through QKVWM_CONTROLEVENT.
#define QKV_CBN_EXECUTE 100

// Timers of the bars.
#define QKV_TID_HOVER 112223
#define QKV_TID_EXPAND 112224
#define QKV_TID_KEYBOARDTIPS 52426
#define QKV_TID_ANIMATION 707907
#define QKV_TID_EXECUTEONPRESS 4269
#define QKV_TID_MOUSELEAVE 113341
#define QKV_TID_SCROLLDOWN 5001
#define QKV_TID_SCROLLUP 5002
#define QKV_TID_TEAROFF 5003
#define QKV_TID_SHOWEXPANDED 5004
#define QKV_TID_REFRESHMDI 12223

// The block of QKVWM_CONTROLEVENT: the notification header, then the control. Derived controls append
// their own fields behind it.
struct NMQKVCONTROL
{
    NMHDR hdr;
    CQKVControl* pControl;
};

// QKVWM_MAKECONTROL / QKVWM_CONTROLMADE. The pointers are pointer-sized (the control, the menu and the bar).
struct QKV_MAKECONTROL_REQUEST
{
    int nID;                    // in/out
    CQKVControl* pControl;      // out: a control the site made
    BOOL bToolBar;              // 1 filled from a button list, 0 from a menu
    int nIndex;                 // position of the button or menu item
    CMenu* pMenu;               // the source menu, NULL for a button list
    CQKVCommandBar* pCommandBar;
    LPCTSTR lpszCaption;        // in/out
    int controlType;            // in/out
    int buttonStyle;            // out
};

// QKVWM_MAKEBAR.
struct QKV_MAKEBAR_REQUEST
{
    CQKVCommandBar* pCommandBar;   // in/out
    BOOL bPopup;
    BOOL bExpandBar;
    BOOL bCustomBar;
    BOOL bTearOffBar;
    LPCTSTR lpcstrCaption;
    UINT nID;
};

// Every SystemParametersInfo read of the command bars goes through this pointer, so tests can set the system's
// answers (keyboard cues, menu animation and fade, non-client metrics).
typedef BOOL(WINAPI* PFNQKVSYSTEMPARAMETERSINFO)(UINT, UINT, PVOID, UINT);
extern PFNQKVSYSTEMPARAMETERSINFO QKVSystemParametersInfo;

// int and LONG mix freely in the layouts.
inline int QKVMax(int a, int b) { return a > b ? a : b; }
inline int QKVMin(int a, int b) { return a < b ? a : b; }

// Positions 2, 3 and 5 are laid out and drawn vertically.
inline BOOL IsVerticalBarPosition(int nPosition)
{
    return nPosition == qkvBarLeft || nPosition == qkvBarRight || nPosition == qkvBarPopup;
}

// The versionable schema every serialisable control class carries.
#define QKV_CONTROL_SCHEMA (VERSIONABLE_SCHEMA | 0x22)
