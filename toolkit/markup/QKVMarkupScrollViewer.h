// The scroll viewer, its scroll bars and their gripper.
//
// The viewer shows its content in a viewport with scroll bars it makes as their visibilities ask. A bar
// works like a Windows scroll bar: system metrics, visual style or classic look, and a modal mouse loop
// while it holds the capture, with arrows and page areas repeating on a timer and a draggable thumb.
#pragma once

#include "markup/QKVMarkupControls.h"

// Where the parts of a scroll bar lie ("along" is down a vertical bar and across a horizontal one).
struct QKV_MARKUP_SCROLLBARPOSINFO
{
    int nMin;
    int nMax;
    int nPage;
    int nPos;
    int nAlongStart;
    int nAlongEnd;
    int nAcrossStart;
    int nAcrossEnd;
    int nThumbSize;
    int nArrow1End;
    int nArrow2Start;
    int nThumbStartAtDrag;
    int nThumbEnd;
    int nThumbStart;
    int nReserved;
    int nFreeTrack;    // track length less the thumb
    int nTrackStart;   // the first arrow's end
    RECT rcBar;
    int nHighlighted;  // a hit code, 0 for none
    BOOL bVertical;
};

// One press on a bar, from the button going down to the end of its modal loop.
struct QKV_MARKUP_SCROLLBARTRACKING
{
    BOOL bInside;
    RECT rcTrack;      // the pressed part, or the thumb-tracking rectangle
    int nCommand;      // SB_LINEUP .. SB_THUMBPOSITION, -1 before it is known
    UINT_PTR nTimer;
    UINT nRepeatDelay;   // milliseconds the repeat timer was last set to
    int nGrabOffset;
    int nLastThumb;
    int nCurrentPos;
    int nNewPos;
    HWND hwnd;
    BOOL bThumbTracking;
    QKV_MARKUP_SCROLLBARPOSINFO* pInfo;
};

// Hit codes of a scroll bar.
enum
{
    qkvMarkupHitNone = 0,
    qkvMarkupHitArrow1 = 60,
    qkvMarkupHitArrow2 = 61,
    qkvMarkupHitPageBefore = 62,
    qkvMarkupHitPageAfter = 63,
    qkvMarkupHitThumb = 64,
};

// The auto-repeat timer of a held arrow or page area, on the owner window.
#define QKV_MARKUP_SCROLLBAR_TIMER 63345

// The rectangle within which a dragged thumb keeps tracking: the bar widened across by eight bar
// widths on both sides and lengthened by twice the system thumb size at both ends.
RECT AFX_CDECL CalcThumbTrackRect(const RECT& rcBar, BOOL bVertical);

class CQKVMarkupScrollBar : public CQKVMarkupControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupScrollBar)
public:
    CQKVMarkupScrollBar();

    BOOL IsVertical() const { return m_nOrientation == 1; }
    void SetOrientation(int nOrientation) { m_nOrientation = nOrientation; }

    // Stores the information when its maximum, page or position changed, and marks the bar for arrange.
    void SetScrollInfo(const SCROLLINFO& si);
    const SCROLLINFO& GetScrollInfo() const { return m_scrollInfo; }
    const QKV_MARKUP_SCROLLBARPOSINFO& GetPosInfo() const { return m_posInfo; }
    // Its range is larger than its page.
    BOOL IsScrollable() const;
    // The part at a point of the bar's coordinates.
    int HitTest(int x, int y) const;
    // The scroll position a thumb starting at pixel nThumb stands for.
    int GetPosFromThumb(int nThumb) const;
    BOOL IsTracking() const { return m_pTracking != NULL; }
    // While a part is held: the delay the next repeat waits for (0 before the first scroll).
    UINT GetRepeatDelay() const { return m_pTracking ? m_pTracking->nRepeatDelay : 0; }
    // Sends the command to the viewer that holds the bar.
    void Scroll(int nCommand, int nPosition);

    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    virtual void OnMouseMove(CQKVMarkupMouseEventArgs* pArgs) override;
    virtual void OnMouseLeave(CQKVMarkupMouseEventArgs* pArgs) override;
    // Tracks the press in a modal loop until the button goes up or the capture is lost.
    virtual void OnMouseLeftButtonDown(CQKVMarkupMouseButtonEventArgs* pArgs) override;
    virtual void OnMouseLeftButtonUp(CQKVMarkupMouseButtonEventArgs* pArgs) override;

protected:
    virtual ~CQKVMarkupScrollBar();

    void CalcScrollBarInfo(const RECT& rc);
    void Track(HWND hwnd, POINT pt, BOOL bShift);
    void RunTrackingLoop();
    void OnPartMessage(UINT message, POINT pt);
    void OnThumbMessage(UINT message, POINT pt);
    void OnTrackTimer();
    void MoveThumb(int nThumb);
    void EndTracking();
    // A point of the owner window's client area in the bar's coordinates.
    POINT ClientToBar(POINT pt) const;
    RECT GetPartRect(int nHit) const;

    int m_nOrientation;
    QKV_MARKUP_SCROLLBARPOSINFO m_posInfo;
    POINT m_ptLastMouse;   // owner-window client coordinates of the last mouse message seen
    QKV_MARKUP_SCROLLBARTRACKING* m_pTracking;
    SCROLLINFO m_scrollInfo;
    CQKVWinThemeWrapper m_theme;
};

// The square between the two bars. It sits at its final rectangle like any framework element, so its
// bounds and hit area are the corner it paints, not the viewer's top-left.
class CQKVMarkupScrollBarGripper : public CQKVMarkupUIElement
{
    DECLARE_MARKUPCLASS(CQKVMarkupScrollBarGripper)
public:
    virtual void OnRender(CQKVMarkupDrawingContext* pDC) override;
    virtual SIZE ArrangeCore(const RECT& rcFinal) override;
};

class CQKVMarkupScrollViewer : public CQKVMarkupContentControl
{
    DECLARE_MARKUPCLASS(CQKVMarkupScrollViewer)
public:
    enum Visibility
    {
        scrollDisabled = 0,
        scrollAuto = 1,
        scrollVisible = 2,
    };
    enum { nLineSize = 16, nWheelSize = 48 };

    CQKVMarkupScrollViewer();

    // 1 vertical, 0 horizontal.
    int GetOffset(int nOrientation) const { return nOrientation == 1 ? m_nVerticalOffset : m_nHorizontalOffset; }
    // Limited to the scroll range once the viewer was arranged, never below 0; a change re-arranges.
    void SetOffset(int nOrientation, int nOffset);
    // The largest offset the bar of that orientation allows; 0 without that bar.
    int GetScrollLimit(int nOrientation) const;
    // A scroll command (SB_LINEUP .. SB_ENDSCROLL) for one offset; nothing without that bar.
    void Scroll(int nOrientation, int nCommand, int nPosition);
    CQKVMarkupScrollBar* GetScrollBar(int nOrientation) const
    {
        return nOrientation == 1 ? m_pVerticalBar : m_pHorizontalBar;
    }
    CQKVMarkupScrollBarGripper* GetGripper() const { return m_pGripper; }

    virtual int GetVisualChildrenCount() const override;
    virtual CQKVMarkupVisual* GetVisualChild(int nIndex) const override;
    virtual SIZE MeasureOverride(CQKVMarkupDrawingContext* pDC, int cxAvailable, int cyAvailable) override;
    virtual SIZE ArrangeOverride(int cxFinal, int cyFinal) override;
    virtual void OnMouseWheel(CQKVMarkupMouseWheelEventArgs* pArgs) override;

    static void AFX_CDECL RegisterMarkupClass();
    static CQKVMarkupDependencyProperty* m_pVerticalScrollBarVisibilityProperty;
    static CQKVMarkupDependencyProperty* m_pHorizontalScrollBarVisibilityProperty;

protected:
    virtual ~CQKVMarkupScrollViewer();

    int GetVisibility(CQKVMarkupDependencyProperty* pProperty, int nDefault) const;
    // Makes the bar (or gripper) through the context when wanted and missing; releases it otherwise.
    template <class T>
    void EnsurePart(T*& pPart, BOOL bWanted);

    CQKVMarkupScrollBar* m_pVerticalBar;
    CQKVMarkupScrollBar* m_pHorizontalBar;
    CQKVMarkupScrollBarGripper* m_pGripper;
    int m_nHorizontalOffset;
    int m_nVerticalOffset;
};
