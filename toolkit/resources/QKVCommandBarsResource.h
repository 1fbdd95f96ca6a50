// Resource ids of the command bars.
#pragma once

// The icons of SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE and SC_CLOSE: four 16 x 16 images on a key colour.
#define QKV_IDB_MENUBAR_ICONS       9102
// The horizontal resize cursor of customisation.
#define QKV_IDC_HRESIZE             9972
// The cursors of a customisation drag: copying, moving, and over no bar (the control would be deleted).
#define QKV_IDC_COMMANDBARS_DRAGCOPY 9105
#define QKV_IDC_COMMANDBARS_DRAGMOVE 9106
#define QKV_IDC_COMMANDBARS_DRAGNONE 9107

#define QKV_IDS_ADDORREMOVE         9122
#define QKV_IDS_RESETTOOLBAR        9123
#define QKV_IDS_CONFIRM_RESETTOOLBAR 9173
#define QKV_IDS_CUSTOMIZE_STATUSBAR 9186
#define QKV_IDS_CONFIRM_TOOLBAR_UPDATE 9177
#define QKV_IDS_CHORD_WAIT          9187

// The MDI tab workspace: its group commands (captions and prompts below) and the cursors of a tab dragged
// over the client and outside it.
#define QKV_IDS_WORKSPACE_MOVEPREVIOUS 9155
#define QKV_IDS_WORKSPACE_MOVENEXT     9156
#define QKV_IDS_WORKSPACE_NEWHORIZONTAL 9157
#define QKV_IDS_WORKSPACE_NEWVERTICAL  9158
#define QKV_IDS_WORKSPACE_CANCEL       9159
#define QKV_IDC_WORKSPACE_DRAG         9162
#define QKV_IDC_WORKSPACE_NODROP       9163
