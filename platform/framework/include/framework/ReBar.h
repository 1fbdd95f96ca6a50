// CReBar: a control bar over the common rebar control, whose bands carry child windows (usually toolbars) with
// their ids; CReBarCtrl is the thin wrapper over the control.
#pragma once

#include <framework/Core.h>
#include <framework/ControlBar.h>

// Two views of one rebar window: CReBar is the control bar that a frame lays out, and CReBarCtrl
// turns calls into RB_ messages sent to m_hWnd. The band state lives in the control, not in fields
// here, so both views see the same bands. Create has to succeed before bands are added or queried.
class CBitmap;

class CReBarCtrl : public CWnd
{
    DECLARE_DYNAMIC(CReBarCtrl)
public:
    CReBarCtrl() {}
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    UINT GetBandCount() const { return (UINT)::SendMessage(m_hWnd, RB_GETBANDCOUNT, 0, 0); }
    // The caller sets cbSize and fMask first; fMask selects which fields the control fills in, and
    // SetBandInfo reads it the same way.
    BOOL GetBandInfo(UINT uBand, REBARBANDINFO* prbbi) const
        { return (BOOL)::SendMessage(m_hWnd, RB_GETBANDINFO, uBand, (LPARAM)prbbi); }
    BOOL SetBandInfo(UINT uBand, REBARBANDINFO* prbbi)
        { return (BOOL)::SendMessage(m_hWnd, RB_SETBANDINFO, uBand, (LPARAM)prbbi); }
    // An index of (UINT)-1 appends the band at the end.
    BOOL InsertBand(UINT uIndex, REBARBANDINFO* prbbi)
        { return (BOOL)::SendMessage(m_hWnd, RB_INSERTBAND, uIndex, (LPARAM)prbbi); }
    BOOL DeleteBand(UINT uBand) { return (BOOL)::SendMessage(m_hWnd, RB_DELETEBAND, uBand, 0); }
    // Indexes shift when bands are inserted, deleted or dragged, so look one up from the id just
    // before use; -1 means no such band.
    int IDToIndex(UINT uBandID) const { return (int)::SendMessage(m_hWnd, RB_IDTOINDEX, uBandID, 0); }
    UINT GetBarHeight() const { return (UINT)::SendMessage(m_hWnd, RB_GETBARHEIGHT, 0, 0); }
    UINT GetRowCount() const { return (UINT)::SendMessage(m_hWnd, RB_GETROWCOUNT, 0, 0); }
    BOOL GetRect(UINT uBand, LPRECT prc) const { return (BOOL)::SendMessage(m_hWnd, RB_GETRECT, uBand, (LPARAM)prc); }
    BOOL ShowBand(UINT uBand, BOOL fShow = TRUE) { return (BOOL)::SendMessage(m_hWnd, RB_SHOWBAND, uBand, fShow); }
    void MinimizeBand(UINT uBand) { ::SendMessage(m_hWnd, RB_MINIMIZEBAND, uBand, 0); }
    void MaximizeBand(UINT uBand) { ::SendMessage(m_hWnd, RB_MAXIMIZEBAND, uBand, 0); }
};

class CReBar : public CControlBar
{
    DECLARE_DYNAMIC(CReBar)
public:
    CReBar();
    virtual ~CReBar();

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                        UINT nID = AFX_IDW_REBAR);
    // A band holding pBar (its window id becomes the band id), with a text and a background bitmap.
    BOOL AddBar(CWnd* pBar, LPCTSTR pszText = NULL, CBitmap* pbmp = NULL,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    // Colours replace the bitmap here, so the default style has no RBBS_FIXEDBMP.
    BOOL AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCTSTR pszText = NULL,
                DWORD dwStyle = RBBS_GRIPPERALWAYS);
    // A cast, not a conversion: CReBarCtrl is no base of CReBar. It relies on m_hWnd lying at the
    // same offset in both, so CReBarCtrl must not gain fields of its own.
    CReBarCtrl& GetReBarCtrl() const { return *reinterpret_cast<CReBarCtrl*>(const_cast<CReBar*>(this)); }

    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

protected:
    BOOL AddBandForBar(CWnd* pBar, REBARBANDINFO* prbbi);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHeightChange(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
