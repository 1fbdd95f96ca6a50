// FrameworkRes.h: the numbers of the framework's standard commands, windows, strings and resources, and the
// style bits of its bars and frames. Plain #defines, so that resource scripts include it too; a program's
// resource script includes "Framework.rc2" for the framework's own resources (prompts, indicators, preview).
#pragma once

// ---------------------------------------------------------------------------------------------------------------
// Commands
#define ID_FILE_NEW                 0xE100
#define ID_FILE_OPEN                0xE101
#define ID_FILE_CLOSE               0xE102
#define ID_FILE_SAVE                0xE103
#define ID_FILE_SAVE_AS             0xE104
#define ID_FILE_PAGE_SETUP          0xE105
#define ID_FILE_PRINT_SETUP         0xE106
#define ID_FILE_PRINT               0xE107
#define ID_FILE_PRINT_DIRECT        0xE108
#define ID_FILE_PRINT_PREVIEW       0xE109
#define ID_FILE_MRU_FIRST           0xE110
#define ID_FILE_MRU_FILE1           0xE110
#define ID_FILE_MRU_FILE2           0xE111
#define ID_FILE_MRU_FILE3           0xE112
#define ID_FILE_MRU_FILE4           0xE113
#define ID_FILE_MRU_LAST            0xE11F

#define ID_EDIT_CLEAR               0xE120
#define ID_EDIT_CLEAR_ALL           0xE121
#define ID_EDIT_COPY                0xE122
#define ID_EDIT_CUT                 0xE123
#define ID_EDIT_FIND                0xE124
#define ID_EDIT_PASTE               0xE125
#define ID_EDIT_PASTE_LINK          0xE126
#define ID_EDIT_PASTE_SPECIAL       0xE127
#define ID_EDIT_REPEAT              0xE128
#define ID_EDIT_REPLACE             0xE129
#define ID_EDIT_SELECT_ALL          0xE12A
#define ID_EDIT_UNDO                0xE12B
#define ID_EDIT_REDO                0xE12C

#define ID_WINDOW_NEW               0xE130
#define ID_WINDOW_ARRANGE           0xE131
#define ID_WINDOW_CASCADE           0xE132
#define ID_WINDOW_TILE_HORZ         0xE133
#define ID_WINDOW_TILE_VERT         0xE134

#define ID_APP_ABOUT                0xE140
#define ID_APP_EXIT                 0xE141
#define ID_HELP_INDEX               0xE142
#define ID_HELP_FINDER              0xE143
#define ID_HELP_USING               0xE144
#define ID_CONTEXT_HELP             0xE145
#ifndef ID_HELP
#define ID_HELP                     0xE146
#endif
#define ID_DEFAULT_HELP             0xE147

#define ID_NEXT_PANE                0xE150
#define ID_PREV_PANE                0xE151

// Bars shown and hidden by the View menu (the bar's window id is the command id).
#define ID_VIEW_TOOLBAR             0xE800
#define ID_VIEW_STATUS_BAR          0xE801
#define ID_VIEW_REBAR               0xE804

// Status-bar indicators
#define ID_SEPARATOR                0
#define ID_INDICATOR_EXT            0xE700
#define ID_INDICATOR_CAPS           0xE701
#define ID_INDICATOR_NUM            0xE702
#define ID_INDICATOR_SCRL           0xE703
#define ID_INDICATOR_OVR            0xE704
#define ID_INDICATOR_REC            0xE705

// Print preview toolbar
#define AFX_ID_PREVIEW_CLOSE        0xE300
#define AFX_ID_PREVIEW_NUMPAGE      0xE301
#define AFX_ID_PREVIEW_NEXT         0xE302
#define AFX_ID_PREVIEW_PREV         0xE303
#define AFX_ID_PREVIEW_PRINT        0xE304
#define AFX_ID_PREVIEW_ZOOMIN       0xE305
#define AFX_ID_PREVIEW_ZOOMOUT      0xE306

// MDI children's entries in the Window menu
#define AFX_IDM_WINDOW_FIRST        0xE130
#define AFX_IDM_WINDOW_LAST         0xE13F
#define AFX_IDM_FIRST_MDICHILD      0xFF00

// ---------------------------------------------------------------------------------------------------------------
// Window ids of a frame's children
#define AFX_IDW_CONTROLBAR_FIRST    0xE800
#define AFX_IDW_CONTROLBAR_LAST     0xE8FF
#define AFX_IDW_TOOLBAR             0xE800
#define AFX_IDW_STATUS_BAR          0xE801
#define AFX_IDW_PREVIEW_BAR         0xE802
#define AFX_IDW_RESIZE_BAR          0xE803
#define AFX_IDW_REBAR               0xE804
#define AFX_IDW_DIALOGBAR           0xE805
#define AFX_IDW_DOCKBAR_TOP         0xE81B
#define AFX_IDW_DOCKBAR_LEFT        0xE81C
#define AFX_IDW_DOCKBAR_RIGHT       0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM      0xE81E
#define AFX_IDW_DOCKBAR_FLOAT       0xE81F
#define AFX_IDW_PANE_FIRST          0xE900
#define AFX_IDW_PANE_LAST           0xE9FF
#define AFX_IDW_SIZE_BOX            0xEA20

// ---------------------------------------------------------------------------------------------------------------
// Strings
#define AFX_IDS_APP_TITLE           0xE000
#define AFX_IDS_IDLEMESSAGE         0xE001   // "Ready"
#define AFX_IDS_HELPMODEMESSAGE     0xE002
#define AFX_IDS_APP_TITLE_EMBEDDING 0xE003
#define AFX_IDS_COMPANY_NAME        0xE004
#define AFX_IDS_OBJ_TITLE_INPLACE   0xE005

#define AFX_IDS_UNTITLED            0xF000
#define AFX_IDS_ALLFILTER           0xF001
#define AFX_IDS_OPENFILE            0xF002
#define AFX_IDS_SAVEFILE            0xF003
#define AFX_IDS_PRINTONPORT         0xF004
#define AFX_IDS_ONEPAGE             0xF005   // preview button texts
#define AFX_IDS_TWOPAGE             0xF00B
#define AFX_IDS_PREVIEWPAGEDESC     0xF00C   // "Page %u\nPages %u-%u\n"
#define AFX_IDS_PRINTPAGENUM        0xF00D
#define AFX_IDS_PRINTDEFAULTEXT     0xF00E
#define AFX_IDS_PRINTDEFAULT        0xF00F
#define AFX_IDS_PRINTFILTER         0xF010
#define AFX_IDS_HIDE                0xF011   // "&Hide": the close item of floating frames' system menus
#define AFX_IDS_PRINTCAPTION        0xF013
#define AFX_IDS_PRINTTOFILE         0xF012
#define AFX_IDS_OBJECT_MENUITEM     0xF014   // "&Object"
#define AFX_IDS_OBJECT_VERB_MENUITEM 0xF015  // "%1 %2 &Object": verb, type
#define AFX_IDS_OBJECT_TYPE_MENUITEM 0xF016  // "%1 &Object": type
#define AFX_IDS_CONVERT_MENUITEM    0xF017   // "Con&vert..."

#define AFX_IDP_FAILED_TO_OPEN_DOC   0xF100
#define AFX_IDP_FAILED_TO_SAVE_DOC   0xF101
#define AFX_IDP_ASK_TO_SAVE          0xF102
#define AFX_IDP_FAILED_TO_CREATE_DOC 0xF103
#define AFX_IDP_FILE_TOO_LARGE       0xF104
#define AFX_IDP_FAILED_TO_START_PRINT 0xF105
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF106
#define AFX_IDP_INTERNAL_FAILURE     0xF107
#define AFX_IDP_COMMAND_FAILURE      0xF108
#define AFX_IDP_NO_PRINTER           0xF109
#define AFX_IDP_FAILED_TO_PRINT      0xF10A

// Resources
#define AFX_IDD_PREVIEW_TOOLBAR     30721
#define AFX_IDR_PREVIEW_ACCEL       30722
#define AFX_IDD_PRINTDLG            30723   // "Printing..." with Cancel, shown while a job runs

// Controls of the printing dialog
#define AFX_IDC_PRINT_DOCNAME       1001
#define AFX_IDC_PRINT_PRINTERNAME   1002
#define AFX_IDC_PRINT_PORTNAME      1003
#define AFX_IDC_PRINT_PAGENUM       1004

// ---------------------------------------------------------------------------------------------------------------
// Control-bar styles (CControlBar::m_dwStyle; the low 16 bits and CBRS_GRIPPER ride in the creation style)
#define CBRS_ALIGN_LEFT             0x1000L
#define CBRS_ALIGN_TOP              0x2000L
#define CBRS_ALIGN_RIGHT            0x4000L
#define CBRS_ALIGN_BOTTOM           0x8000L
#define CBRS_ALIGN_ANY              0xF000L
#define CBRS_BORDER_LEFT            0x0100L
#define CBRS_BORDER_TOP             0x0200L
#define CBRS_BORDER_RIGHT           0x0400L
#define CBRS_BORDER_BOTTOM          0x0800L
#define CBRS_BORDER_ANY             0x0F00L
#define CBRS_TOOLTIPS               0x0010L
#define CBRS_FLYBY                  0x0020L
#define CBRS_FLOAT_MULTI            0x0040L
#define CBRS_BORDER_3D              0x0080L
#define CBRS_HIDE_INPLACE           0x0008L
#define CBRS_SIZE_DYNAMIC           0x0004L
#define CBRS_SIZE_FIXED             0x0002L
#define CBRS_FLOATING               0x0001L
#define CBRS_GRIPPER                0x00400000L
#define CBRS_ORIENT_HORZ            (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT            (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY             (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL                    0x0040FFFFL
#define CBRS_NOALIGN                0x00000000L
#define CBRS_LEFT                   (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP                    (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT                  (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM                 (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// Layout modes of CalcDynamicLayout
#define LM_STRETCH                  0x01   // stretch to the whole length given
#define LM_HORZ                     0x02   // horizontal (else vertical)
#define LM_MRUWIDTH                 0x04   // the most recent floating width
#define LM_HORZDOCK                 0x08   // docked horizontally
#define LM_VERTDOCK                 0x10   // docked vertically
#define LM_LENGTHY                  0x20   // the length given is a height
#define LM_COMMIT                   0x40   // remember the size (MRU width ...)

// Status-bar pane styles
#define SBPS_NORMAL                 0x0000
#define SBPS_NOBORDERS              0x0100
#define SBPS_POPOUT                 0x0200
#define SBPS_OWNERDRAW              0x1000
#define SBPS_DISABLED               0x04000000
#define SBPS_STRETCH                0x08000000

// Frame styles (in the creation style of a frame)
#define FWS_ADDTOTITLE              0x00008000L   // the document's title goes into the caption
#define FWS_PREFIXTITLE             0x00004000L   // "Document - Application" rather than the other way round
#define FWS_SNAPTOBARS              0x00002000L

// WM_FLOATSTATUS (wParam) to the windows a frame owns
#define FS_SHOW                     0x01
#define FS_HIDE                     0x02
#define FS_ACTIVATE                 0x04
#define FS_DEACTIVATE               0x08
#define FS_ENABLE                   0x10
#define FS_DISABLE                  0x20
#define FS_SYNCACTIVE               0x40

// Mini frame styles
#define MFS_SYNCACTIVE              0x00000100L   // follows the activation of its owner
#define MFS_4THICKFRAME             0x00000200L   // sizing frame without corner sizing
#define MFS_THICKFRAME              0x00000400L
#define MFS_MOVEFRAME               0x00000800L   // moved by its edges
#define MFS_BLOCKSYSMENU            0x00001000L
