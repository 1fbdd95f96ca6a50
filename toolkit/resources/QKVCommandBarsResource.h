// Resource ids of the command bars.
#pragma once

// The icons of SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE and SC_CLOSE: four 16 x 16 images on a key colour.
#define QKV_IDB_MENUBAR_ICONS       9102
// The horizontal resize cursor of customisation.
#define QKV_IDC_HRESIZE             9972

#define QKV_IDS_ADDORREMOVE         9122
#define QKV_IDS_RESETTOOLBAR        9123
#define QKV_IDS_CONFIRM_RESETTOOLBAR 9173
#define QKV_IDS_CUSTOMIZE_STATUSBAR 9186
#define QKV_IDS_CONFIRM_TOOLBAR_UPDATE 9177
#define QKV_IDS_CHORD_WAIT          9187
