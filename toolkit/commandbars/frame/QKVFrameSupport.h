// What the command bars need of the frame window that hosts them, in one place: layout now or at idle
// time, the idle flags, context-help mode, the frame's menu update, the MDI client and the active document
// template. A site that is no frame window answers as a plain window (its layout is a WM_SIZE).
#pragma once

#include <framework/Core.h>

class CWnd;

// The frame's idle flags the bars set (menu notification, layout pending).
#define QKV_IDLE_MENU 4
#define QKV_IDLE_LAYOUT 8

BOOL AFXAPI QKVIsFrameSite(CWnd* pSite);
// A frame lays out its bars now (or, with bDelay, at the next idle time); another window gets WM_SIZE with
// its client size.
void AFXAPI QKVRecalcSiteLayout(CWnd* pSite, BOOL bDelay);
// Performs a layout deferred to idle time; FALSE when none was pending.
BOOL AFXAPI QKVFlushSiteLayout(CWnd* pSite);
void AFXAPI QKVSetSiteIdleFlags(CWnd* pSite, UINT nFlags);
BOOL AFXAPI QKVIsSiteInHelpMode(CWnd* pSite);
void AFXAPI QKVUpdateSiteFrameMenu(CWnd* pSite);
BOOL AFXAPI QKVIsMDIFrameSite(CWnd* pSite);
// The MDI client window of an MDI frame site, NULL otherwise.
HWND AFXAPI QKVGetMDIClient(CWnd* pSite);
// For an MDI frame site: nDefaultMenuID with no active child; the child frame's resource id when the child
// shows no document; else the resource id of the document template whose shared menu the child shows (the
// document's own template first, then the application's templates), 0 when none. 0 for any other site.
UINT AFXAPI QKVGetActiveDocTemplateId(CWnd* pSite, UINT nDefaultMenuID);
