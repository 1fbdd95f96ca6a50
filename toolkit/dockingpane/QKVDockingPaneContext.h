// The drag-and-dock engine of a docking-pane manager. A caption, tab, floating caption or the move menu hands it
// a node; it captures the mouse on the site frame, runs its own loop, shows where the node would go (an
// inverted outline on the desktop, or translucent previews with docking stickers) and on release floats, docks,
// attaches or side-docks the node through the manager. It also keeps moving and sizing floating frames sticky.
// Split over QKVDockingPaneContext.cpp, QKVDockingPaneContextSticker.cpp (stickers).
#pragma once

#include "dockingpane/QKVDockingPaneBase.h"

#include <framework/Gdi.h>
#include <framework/Wnd.h>

#include <vector>

class CQKVDockingPaneContext;
class CQKVDockingPaneManager;
class CQKVDockingPaneMiniWnd;

// The translucent preview in the highlight colour: a window whose region is the dock or float rectangle (and
// the tab, when the drop attaches).
class CQKVDockingPaneContextAlphaWnd : public CWnd
{
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Sticker part flags: the sides, the centre (attach as tab) and the mark of the centre cross.
enum QKVDockingStickerParts
{
    qkvStickerLeft = 0x01,
    qkvStickerRight = 0x02,
    qkvStickerTop = 0x04,
    qkvStickerBottom = 0x08,
    qkvStickerCenter = 0x10,
    qkvStickerCross = 0x20,
};

// The docking stickers of a drag in one top-most window shaped to their pictures' visible pixels: the cross of
// arrows (and the centre) over the target and the outer arrows near the edges of the docking area, each at its
// place. Whatever it shows changes with one window call (its region), where a window per sticker takes one each.
class CQKVDockingPaneContextStickerWnd : public CWnd
{
public:
    explicit CQKVDockingPaneContextStickerWnd(CQKVDockingPaneContext* pContext);

    // What lies under a screen point, judged on the visible pixels: a part of the cross with the cross flag
    // (qkvStickerCross | part), an outer arrow alone; 0 for none. The outer arrows are judged first.
    UINT HitTest(CPoint pt);
    // Draws what the window shows, in its client coordinates (the cross, then the outer arrows over it).
    void DrawSticker(CDC* pDC);
    // Draws one table entry at its offset (when used) from an origin.
    void DrawStickerPart(CDC* pDC, UINT nImage, int nEntry, BOOL bUseOffset, CPoint ptOrigin = CPoint(0, 0));
    int GetStyle() const;
    // Where an outer arrow's picture starts in the window.
    CPoint GetArrowOrigin(UINT nPart) const;
    // The client rectangle of what a hit value's highlight changes: the cross's box (qkvStickerCross with a part,
    // or alone), an outer arrow's box; empty when it is not shown.
    CRect GetPartRect(UINT nHit) const;
    // Marks what a hit value's highlight changes as to be drawn by the next DrawChanges.
    void InvalidatePart(UINT nHit);
    // Draws what changed straight into the window (one device context, no paint message: a paint costs the
    // display several round trips more), once the drag's move has decided everything it shows.
    void DrawChanges();
    BOOL IsShowing() const { return GetSafeHwnd() && !m_bCleared && (m_nParts || m_nOuterParts); }

    // The cross's parts (with the cross flag), 0 without a cross.
    UINT m_nParts;
    // The outer arrows shown.
    UINT m_nOuterParts;
    // The lit part, as HitTest gives it.
    UINT m_nHighlighted;
    // The cross's top-left corner and the outer arrows' (top, left, bottom, right) in the window.
    CPoint m_ptCross;
    CPoint m_ptArrows[4];
    // Its region is empty: it shows nothing (hidden while the drag goes on, keeping its surface and pixels).
    BOOL m_bCleared;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}
    // Copies a picture into the window within the shape it has there.
    void PaintPiece(HDC hDC, HDC hPicture, CRect rc, UINT nShape);
    // Draws what the window shows within a client rectangle (a paint's, or what changed).
    void PaintArea(HDC hDC, const CRect& rcArea);

    CQKVDockingPaneContext* m_pContext;
    // What InvalidatePart marked and DrawChanges has yet to draw (client coordinates).
    CRect m_rcChanged;
    // What the window's pixels hold: the cross's parts, highlight and place, the outer arrows and their highlight
    // (parts in the low byte, the lit part in the next; -1 before the first paint). A piece whose pixels differ
    // from what it shows now is painted again.
    UINT m_nPaintedCross;
    CPoint m_ptPaintedCross;
    UINT m_nPaintedOuter;
    friend class CQKVDockingPaneContext;
};

// What a sticker shows for one set of parts and highlight, drawn once per drag and kept in a memory DC of its
// own: a sticker shown again, or lit again, only copies it.
class CQKVDockingStickerPicture
{
public:
    CQKVDockingStickerPicture() : m_hOldBitmap(NULL) {}
    ~CQKVDockingStickerPicture();

    CDC m_dc;
    CBitmap m_bitmap;
    HGDIOBJ m_hOldBitmap;
};

class CQKVDockingPaneContext
{
public:
    typedef BOOL(WINAPI* PFNSETLAYEREDWINDOWATTRIBUTES)(HWND, COLORREF, BYTE, DWORD);

    CQKVDockingPaneContext();
    virtual ~CQKVDockingPaneContext();

    // Starts a drag of a node at a screen point; (-1, -1) starts a keyboard move.
    virtual void Drag(CQKVDockingPaneBase* pNode, int x, int y);
    // Snaps the sizing rectangle of a floating frame (the edge is a WMSZ_ value).
    virtual void AdjustSizingRect(CQKVDockingPaneMiniWnd* pFrame, int nSide, LPRECT lpRect);
    // The modal loop: returns once the drop or cancel has been carried out.
    virtual void Track();
    // One step at a new screen point.
    virtual void Move(int x, int y);
    virtual void InitLoop();
    virtual void CancelLoop();
    virtual void UpdateDragFeedback(BOOL bRemove);
    virtual void FindDockTarget(int x, int y);
    virtual void AdjustMovingRect(CRect& rc);

    // Starts a drag at a point with a given rectangle (the side panel passes its own window rectangle).
    void BeginDrag(CQKVDockingPaneBase* pNode, CPoint pt, CRect rc);
    // The state of a new drag, without its loop; FALSE when it cannot start (no site, the capture elsewhere).
    BOOL InitDrag(CQKVDockingPaneBase* pNode, CPoint pt, CRect rc);
    // What the loop does once it ends: releases everything and, on a commit after a move, carries out the drop.
    void EndDrag(BOOL bCommit);

    BOOL CanDock(CQKVDockingPaneBase* pTarget, int direction);
    BOOL CanAttach(CQKVDockingPaneBase* pTarget);
    BOOL FindEdgeTarget(CRect rc, CPoint pt, CQKVDockingPaneBase* pNode, BOOL bInside);
    BOOL FindSideDockTarget(CQKVDockingPaneBase* pClient, CRect rcDrag);
    BOOL IsPreferredTarget(CQKVDockingPaneBase* pCurrent, CQKVDockingPaneBase* pCandidate) const;
    void SnapRectToWindow(CRect& rc, CWnd* pWnd) const;
    void SnapSizingRectToWindow(int nSide, CRect& rc, CWnd* pWnd) const;
    BOOL CreateAlphaWnd(CQKVDockingPaneContextAlphaWnd& wnd);
    static void CreateFrameRegion(CRgn& rgn, CRect rc);
    // Moves a rectangle so that at least 10 pixels of it stay inside a work area on every side.
    static void KeepRectOnScreen(CRect& rc, const CRect& rcWork);
    static void CreateDragRegion(CRgn& rgn, CRect rc, BOOL bAttach, BOOL bEmpty);

    // Stickers of the current target and of the docking area.
    void UpdateStickers();
    // Shows the cross (parts with the cross flag, or 0 for none) at a screen rectangle and the outer arrows at
    // theirs (top, left, bottom, right), nothing lit, in the drag's sticker window, made when first wanted.
    void ShowStickers(UINT nCross, CRect rcCross, UINT nOuter, const CRect* arOuter);
    // Makes the drag's one sticker window (every sticker shows in it, each in its own piece of the window's
    // region) at a screen rectangle, hidden and holding no part yet; NULL when it cannot be made.
    CQKVDockingPaneContextStickerWnd* CreateSticker(CRect rc);
    // Destroys the sticker window.
    void DestroyStickers();
    CSize GetStickerSize(UINT nParts) const;
    int GetStickerStyle() const;
    // The window region of a part combination, built once per drag from the sticker's non-black pixels.
    CRgn* GetStickerRegion(UINT nParts);
    // A new region of a part combination's shape with its top-left corner at a point.
    HRGN CreateStickerShape(UINT nParts, CPoint pt);
    // The sticker window's region: the cross's shape and each outer arrow's, at their places.
    HRGN CreateStickerWindowRegion(CQKVDockingPaneContextStickerWnd* pSticker);
    // A memory DC holding what a sticker of these parts (a cross, or one arrow alone) shows with this highlight,
    // drawn once per drag; NULL when it cannot be made.
    HDC GetStickerPicture(UINT nParts, UINT nHighlighted);

    // State of the drag, for the windows that take part and for inspection.
    CQKVDockingPaneBase* GetDraggedNode() const { return m_pNode; }
    CQKVDockingPaneBase* GetTarget() const { return m_pTarget; }
    CQKVDockingPaneBase* GetStickerTarget() const { return m_pStickerTarget; }
    CRect GetStickerRect() const { return m_rcSticker; }
    int GetDirection() const { return m_nDirection; }
    CRect GetDockRect() const { return m_rcDock; }
    CRect GetDragRect() const { return m_rcDrag; }
    CRect GetFeedbackRect() const { return m_rcLastFeedback; }
    BOOL IsAttach() const { return m_bAttach; }
    BOOL IsSideDock() const { return m_bSideDock; }
    BOOL IsFloatAllowed() const { return m_bCanFloat; }
    BOOL IsDockAllowed() const { return m_bCanDock; }
    BOOL IsKeyboardMode() const { return m_bKeyboardMode; }
    BOOL IsTranslucent() const { return m_bUseAlpha; }
    BOOL IsLiveMode() const { return m_bLiveMode; }
    BOOL IsDesktopLocked() const { return m_pDC != NULL; }
    // The drag's sticker window (NULL before the first sticker), and whether it shows anything.
    CQKVDockingPaneContextStickerWnd* GetStickerWnd() const { return m_pStickerWnd; }
    BOOL AreStickersShown() const { return m_pStickerWnd && m_pStickerWnd->IsShowing(); }
    CQKVDockingPaneContextAlphaWnd& GetPreviewWnd() { return m_wndPreview; }
    // What the preview shows (screen rectangles, empty when nothing): the body and the tab of an attaching drop.
    CRect GetPreviewBody() const { return m_rcPreviewBody; }
    CRect GetPreviewTab() const { return m_rcPreviewTab; }
    INT_PTR GetCachedRegionCount() const { return m_mapRegions.GetCount(); }
    INT_PTR GetCachedPictureCount() const { return m_mapPictures.GetCount(); }

protected:
    // Sends the pending paint messages; FALSE when the quit message came (posted again).
    BOOL DispatchPendingPaint();
    void LockDesktop();
    void UnlockDesktop();
    void DrawOutline(CRect rc, BOOL bAttach, BOOL bRemove);
    // Drops the regions and pictures of the stickers: they belong to one drag (the style may change before
    // the next).
    void DeleteStickerCaches();
    // Hides a feedback window, keeping it for the rest of the drag.
    static void HideWindow(CWnd& wnd);
    // Shows the preview's body and tab (screen rectangles; both empty hides it).
    void ShowPreview(CRect rcBody, CRect rcTab);
    void DestroyPreview();
    // Moves, sizes or shows a feedback window (no frame, erased by its own paint) with the given flags.
    static void ShowWindowAt(CWnd& wnd, CRect rc, UINT nFlags);
    // Hides the stickers and keeps the window for reuse (shown, with an empty region): a shaped top-level window
    // costs far more to make, and to show again once hidden.
    void HideStickers();
    // Where a feedback window (NULL before it is made) is to show a screen rectangle: FALSE while it is shown and
    // holds the part of the rectangle that lies on a monitor (rcWindow its place), else TRUE with a new place.
    BOOL GetFeedbackWindowPlace(CWnd* pWnd, CRect rcWanted, CRect& rcWindow) const;
    // Where a feedback window goes to show a screen rectangle that leaves the window's old place.
    CRect GetFeedbackWindowRect(CRect rcWanted, CRect rcOld) const;
    // Whether a screen rectangle covers a whole work area: a top-most popup that covers one counts as a
    // full-screen window (the shell makes way for it; under Wine the window manager takes it, and hiding or
    // destroying it waits for one).
    BOOL CoversWorkArea(const CRect& rc) const;
    // The bounding box of what lies on a monitor of a screen rectangle (the rectangle itself when it lies on none).
    CRect GetSeenPart(const CRect& rc) const;
    CQKVDockingPaneMiniWnd* GetFloatingFrame(CQKVDockingPaneBase* pNode) const;
    // The work area of the monitor a rectangle lies on most (the primary one when on none), from the monitors
    // read when the drag began: asking the system costs it several round trips a question, twice each move.
    void ReadMonitors();
    CRect GetWorkAreaOf(const CRect& rc) const;

    CQKVDockingPaneContextAlphaWnd m_wndPreview;
    PFNSETLAYEREDWINDOWATTRIBUTES m_pfnSetLayeredWindowAttributes;
    BOOL m_bUseStickers;
    BOOL m_bUseAlpha;
    CRect m_rcPreviewBody;
    CRect m_rcPreviewTab;
    CRect m_rcSticker;
    CQKVDockingPaneBase* m_pStickerTarget;
    CQKVDockingPaneBase* m_pLastStickerTarget;
    // Made when first wanted and kept to the drag's end (cleared when nothing is wanted).
    CQKVDockingPaneContextStickerWnd* m_pStickerWnd;
    CPoint m_ptLast;
    CPoint m_ptStart;
    BOOL m_bMoved;
    CRect m_rcDrag;
    CRect m_rcRaw;

public:
    // The owner; set by the manager right after construction.
    CQKVDockingPaneManager* m_pManager;

protected:
    CQKVDockingPaneBase* m_pNode;
    BOOL m_bKeyboardMode;
    BOOL m_bLiveMode;
    CQKVDockingPaneBase* m_pTarget;
    CRect m_rcDock;
    BOOL m_bLastAttach;
    BOOL m_bAttach;
    BOOL m_bSideDock;
    BOOL m_bCanFloat;
    BOOL m_bCanDock;
    CRect m_rcLastFeedback;
    CMap<UINT, UINT, CRgn*, CRgn*> m_mapRegions;
    // Keyed by the parts in the low byte and the highlighted part in the next.
    CMap<UINT, UINT, CQKVDockingStickerPicture*, CQKVDockingStickerPicture*> m_mapPictures;
    int m_nDirection;
    CDC* m_pDC;
    BOOL m_bDesktopLocked;
    struct MonitorAreas
    {
        CRect rcMonitor;
        CRect rcWork;
    };
    std::vector<MonitorAreas> m_arMonitors;
    CRect m_rcPrimaryWork;
};
