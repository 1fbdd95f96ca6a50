// The drag-and-dock engine of a docking-pane manager. A caption, tab, floating caption or the move menu hands it
// a node; it captures the mouse on the site frame, runs its own loop, shows where the node would go (an
// inverted outline on the desktop, or translucent previews with docking stickers) and on release floats, docks,
// attaches or side-docks the node through the manager. It also keeps moving and sizing floating frames sticky.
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

// A docking sticker window, shaped to its pictures' visible pixels: the cross of arrows (and the centre) over a
// target, or the outer arrows of the docking area, each at its own place in one window (showing or clearing them
// all is one window call).
class CQKVDockingPaneContextStickerWnd : public CWnd
{
public:
    explicit CQKVDockingPaneContextStickerWnd(CQKVDockingPaneContext* pContext);

    // The part under a screen point, judged on the sticker's visible pixels; 0 for none.
    UINT HitTest(CPoint pt);
    void DrawSticker(CDC* pDC);
    // Draws one table entry at its offset (when used) from an origin in the window.
    void DrawStickerPart(CDC* pDC, UINT nImage, int nEntry, BOOL bUseOffset, CPoint ptOrigin = CPoint(0, 0));
    int GetStyle() const;
    BOOL IsCross() const { return (m_nParts & qkvStickerCross) != 0; }
    // Where an outer arrow's picture starts in the window (client coordinates); the cross's parts sit where its
    // table puts them, from (0, 0).
    CPoint GetArrowOrigin(UINT nPart) const;
    // The client rectangle of one part's picture: an outer arrow's box, the whole window on the cross; empty
    // when the sticker does not show that part.
    CRect GetPartRect(UINT nPart) const;
    // Invalidates what a part's highlight changes.
    void InvalidatePart(UINT nPart);

    UINT m_nParts;
    UINT m_nHighlighted;
    // The parts (low byte) and highlight (next byte) of the picture the window holds, -1 before its first paint.
    UINT m_nPainted;
    // Its region is empty: it shows nothing (hidden while the drag goes on, keeping its picture).
    BOOL m_bCleared;
    // The outer arrows' places in the window (top, left, bottom, right); (0, 0) on the cross and on a sticker
    // that shows one arrow in a window of its size.
    CPoint m_ptArrows[4];

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}

    CQKVDockingPaneContext* m_pContext;
};

typedef CList<CQKVDockingPaneContextStickerWnd*, CQKVDockingPaneContextStickerWnd*> CQKVDockingStickerList;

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
    static void CreateDragRegion(CRgn& rgn, CRect rc, BOOL bAttach, BOOL bEmpty);

    // Stickers of the current target and of the docking area.
    void UpdateStickers();
    // Shows the cross (parts with the cross flag) or the outer arrows (each at its place in the window, from
    // pArrows in the order top, left, bottom, right) at a screen rectangle, in this drag's window for it, made
    // when first wanted.
    CQKVDockingPaneContextStickerWnd* CreateSticker(CRect rc, UINT nParts, const CPoint* pArrows = NULL);
    // Destroys every sticker, shown or kept hidden.
    void DestroyStickers();
    CSize GetStickerSize(UINT nParts) const;
    int GetStickerStyle() const;
    // The window region of a part combination, built once per drag from the sticker's non-black pixels.
    CRgn* GetStickerRegion(UINT nParts);
    // The window region of a sticker window: the cross's parts, or each outer arrow's shape at its place.
    HRGN CreateStickerWindowRegion(CQKVDockingPaneContextStickerWnd* pSticker);
    // A memory DC holding what a sticker of these parts (a cross, or one arrow alone) shows with this highlight,
    // drawn once per drag; NULL when it cannot be made.
    HDC GetStickerPicture(UINT nParts, UINT nHighlighted);

    // State of the drag, for the windows that take part and for inspection.
    CQKVDockingPaneManager* m_pManager;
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
    // The shown stickers: the cross first, then the window of the outer arrows.
    const CQKVDockingStickerList& GetStickers() const { return m_lstStickers; }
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
    // Where the preview window goes to show a screen rectangle that leaves the window's old place.
    CRect GetPreviewWindowRect(CRect rcWanted, CRect rcOld) const;
    void DestroyPreview();
    // Moves, sizes or shows a feedback window (no frame, erased by its own paint) with the given flags.
    static void ShowWindowAt(CWnd& wnd, CRect rc, UINT nFlags);
    // Hides the shown stickers and keeps them for reuse (shown, with an empty region): a shaped top-level window
    // costs far more to make, and to show again once hidden.
    void HideStickers();
    void HideSticker(CQKVDockingPaneContextStickerWnd* pSticker);
    // Shows a sticker of this drag at a screen rectangle with the given parts (and outer arrows' places),
    // nothing highlighted.
    void PlaceSticker(CQKVDockingPaneContextStickerWnd* pSticker, CRect rc, UINT nParts, const CPoint* pArrows);
    // A work area that a screen rectangle covers whole, else an empty rectangle: a top-most popup that covers one
    // counts as a full-screen window (the shell makes way for it; under Wine the window manager takes it, and
    // hiding or destroying it waits for one).
    CRect GetCoveredWorkArea(const CRect& rc) const;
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
    CQKVDockingStickerList m_lstStickers;
    // The drag's two sticker windows, made when first wanted and kept to its end (cleared when not wanted).
    CQKVDockingPaneContextStickerWnd* m_pCrossWnd;
    CQKVDockingPaneContextStickerWnd* m_pOuterWnd;
    CPoint m_ptLast;
    CPoint m_ptStart;
    BOOL m_bMoved;
    CRect m_rcDrag;
    CRect m_rcRaw;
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
