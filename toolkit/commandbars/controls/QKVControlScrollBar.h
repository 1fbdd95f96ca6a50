// CQKVScrollBase: the scroll-bar logic of every scroll bar the toolkit draws itself. It computes the
// arrows, track and thumb from a rectangle and the scroll range, hit-tests points against them and runs
// the modal mouse loop (auto-repeat of arrows and track, thumb dragging), leaving the drawing to a
// scroll-bar paint manager and the scrolling to the class that mixes it in.
//
// CQKVCommandBarScrollBarCtrl: a real scroll-bar window (SBS_VERT or horizontal) drawn in the command
// bars' look, which tells its parent WM_VSCROLL or WM_HSCROLL like the system's.
#pragma once

#include <framework/Controls.h>
#include <framework/Geometry.h>

class CQKVCommandBars;
class CQKVPaintManager;
class CQKVScrollBarPaintManager;

// Part codes of a scroll bar (hot, pressed and hit-test results).
enum QKVScrollBarPart
{
    qkvScrollBarHitNone = 0,
    qkvScrollBarHitUpArrow = 60,     // first arrow (up or left)
    qkvScrollBarHitDownArrow = 61,   // second arrow (down or right)
    qkvScrollBarHitTrackUp = 62,     // track before the thumb
    qkvScrollBarHitTrackDown = 63,   // track after the thumb
    qkvScrollBarHitThumb = 64,
    qkvScrollBarHitPopup = 65        // a gallery's popup button
};

// The auto-repeat timer of the tracking loop, and the scroll animation timer the loop also drives.
#define QKV_SCROLLBAR_TIMER_REPEAT 23345
#define QKV_SCROLLBAR_TIMER_ANIMATION 23346

// The geometry of a bar along its axis (results of the last calculation).
struct QKV_SCROLLBAR_POSINFO
{
    int posMin;
    int posMax;
    int page;
    int pos;
    int pxTop;          // start and end of the bar along its axis
    int pxBottom;
    int pxLeft;         // start and end across it
    int pxRight;
    int cpxThumb;       // thumb length
    int pxUpArrow;      // end of the first arrow
    int pxDownArrow;    // start of the second arrow
    int pxStart;        // thumb start saved when a drag began
    int pxThumbBottom;
    int pxThumbTop;
    int pxPopup;        // start of a popup button; 0 = none
    int cpx;            // track length available to the thumb start
    int pxMin;          // track start (first thumb position)
    RECT rc;            // the bar
    int ht;             // the part under the mouse (hot, or pressed while tracking)
    BOOL fVert;
};

// The state of the tracking loop; exists only while the mouse is tracked.
struct QKV_SCROLLBAR_TRACKINFO
{
    BOOL fHitOld;       // the mouse is over the part being repeated
    HWND hWnd;
    int cmdSB;          // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, or 4 for a thumb drag
    UINT_PTR hTimerSB;
    int dpxThumb;       // from the mouse to the thumb start
    int pxOld;          // last thumb start
    int posOld;
    int posNew;         // tracked position
    RECT rcTrack;
    QKV_SCROLLBAR_POSINFO* pSBInfo;
    BOOL bTrackThumb;
};

class CQKVScrollBase
{
public:
    CQKVScrollBase();
    virtual ~CQKVScrollBase();

    virtual BOOL IsScrollBarEnabled() const = 0;
    virtual CWnd* GetParentWindow() const = 0;
    virtual void OnAnimationTimer() {}
    virtual void GetScrollBarRect(CRect& rc) = 0;
    virtual void GetScrollInfo(SCROLLINFO* psi) = 0;
    virtual void DoScroll(int cmd, int pos) = 0;
    virtual void RedrawScrollBar() = 0;
    // The geometry of the bar in rc for the scroll information.
    virtual void CalcScrollBarInfo(LPRECT lprc, QKV_SCROLLBAR_POSINFO* pSBInfo, SCROLLINFO* pSI);
    virtual CQKVScrollBarPaintManager* GetScrollBarPaintManager() const = 0;

    // The own style when set; else 2 (flat) for the default theme, 5 for the Office 2007 and ribbon
    // looks, 3 (system visual style) for the others.
    int GetScrollBarStyle() const;
    void SetScrollBarStyle(int nStyle) { m_scrollBarStyle = nStyle; }
    void RecalcScrollBarInfo();
    // The part code under pt; 0 outside the bar.
    int HitTest(POINT pt) const;
    // While tracking, the part under way is pressed (the mouse inside it, or the thumb dragged) and nothing
    // is hot; otherwise the part under the mouse is hot.
    void GetPartStates(int& nPressed, int& nHot) const;
    // The modal tracking loop, started by a button-down at pt in pWnd's client coordinates.
    void PerformTrackInit(HWND hWnd, CPoint point, BOOL bDirect);
    // The position for a thumb starting at px along the axis.
    int PosFromThumb(int px) const;

    QKV_SCROLLBAR_POSINFO* GetScrollBarPosInfo() { return &m_spi; }
    const QKV_SCROLLBAR_POSINFO* GetScrollBarPosInfo() const { return &m_spi; }
    QKV_SCROLLBAR_TRACKINFO* GetScrollBarTrackInfo() const { return m_pSBTrack; }
    BOOL IsScrollBarTracking() const { return m_pSBTrack != NULL; }
    int GetRepeatInterval() const { return m_nRepeatInterval; }
    BOOL IsAnimating() const { return m_bAnimation; }

    // Slider ticks (values between the range's ends); copied, NULL or 0 clears them.
    void SetTicks(const double* pTicks, int nCount);
    const double* GetTicks() const { return m_pTicks ? m_pTicks->pValues : NULL; }
    int GetTickCount() const { return m_pTicks ? m_pTicks->nCount : 0; }

protected:
    void SetHotScrollBarPart(int ht);
    void EndScroll(BOOL fCancel);
    void MoveThumb(int px);
    void TrackThumb(UINT message, CPoint pt);
    void TrackBox(UINT message, CPoint pt);
    void ContScroll();
    void DoTrackScroll(int cmd, int pos);
    // The rectangle of a repeated part, across the whole bar.
    CRect GetPartRect(int ht) const;

    struct QKV_SCROLLBAR_TICKS
    {
        double* pValues;
        int nCount;
    };

    QKV_SCROLLBAR_POSINFO m_spi;
    QKV_SCROLLBAR_TRACKINFO* m_pSBTrack;
    int m_scrollBarStyle;
    BOOL m_bAnimation;
    int m_nRepeatInterval;
    QKV_SCROLLBAR_TICKS* m_pTicks;
    CPoint m_ptTrackLast;   // the last mouse point the loop saw (the repeat timer tests it)
};

class CQKVCommandBarScrollBarCtrl : public CScrollBar, public CQKVScrollBase
{
    DECLARE_DYNAMIC(CQKVCommandBarScrollBarCtrl)

public:
    CQKVCommandBarScrollBarCtrl();
    virtual ~CQKVCommandBarScrollBarCtrl();

    // The command bars whose paint manager draws the bar; NULL: the global one.
    void SetCommandBars(CQKVCommandBars* pCommandBars) { m_pCommandBars = pCommandBars; }
    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }
    CQKVPaintManager* GetPaintManager() const;

    virtual BOOL IsScrollBarEnabled() const override;
    virtual CWnd* GetParentWindow() const override;
    virtual void GetScrollBarRect(CRect& rc) override;
    virtual void GetScrollInfo(SCROLLINFO* psi) override;
    virtual void DoScroll(int cmd, int pos) override;
    virtual void RedrawScrollBar() override;
    virtual CQKVScrollBarPaintManager* GetScrollBarPaintManager() const override;

    // The system bar first (it keeps its own state), then the geometry and the paint manager's drawing.
    virtual void OnDraw(CDC* pDC);

protected:
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEnable(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetScrollInfo(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetScrollInfo(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CQKVCommandBars* m_pCommandBars;
};
