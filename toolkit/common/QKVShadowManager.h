// Drop shadows of popup menus and bars.
//
// Each shadow is a thin popup window beside the right or bottom edge of its owner (and a corner pixel for
// owners with a complex region): a layered window with a soft alpha fade where the screen has more than
// 256 colours and UpdateLayeredWindow exists, a plain grey strip otherwise. Shadows follow their owner
// through the hook manager: they hide and show with it and go when it is destroyed.
#pragma once

#include "common/QKVHookManager.h"

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Wnd.h>

// Option bits of the shadow manager.
#define QKV_SHADOW_ALWAYS 0x0001      // shadows without alpha support or the system setting; lighter alpha
#define QKV_SHADOW_CLIPPED 0x0002     // a popup's shadows are clipped to the rectangle given with it

class CQKVShadowManager : public CCmdTarget
{
public:
    typedef BOOL(WINAPI* PFNUPDATELAYEREDWINDOW)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                                DWORD);

    enum ShadowKind
    {
        shadowRight = 0,
        shadowBottom = 1,
        shadowCorner = 2
    };

    class CShadowList;

    class CShadowWnd : public CWnd, public CQKVHookManagerHookAble
    {
    public:
        explicit CShadowWnd(CQKVShadowManager* pManager);
        virtual ~CShadowWnd();

        // Creates the window on first use and places it beside the owner rectangle; FALSE when the window
        // cannot be made.
        BOOL Create(int nKind, int nLeft, int nTop, int nRight, int nBottom);
        // Cuts a screen rectangle out of the shadow.
        void ExcludeRect(CRect rcExclude);
        // Grows the shadow to join the listed shadows of neighbouring popups.
        void AdjustToNeighbours(const CShadowList& lstShadows);
        // The alpha picture of a shadow of this kind and size (a bottom-up 32-bit DIB section).
        HBITMAP CreateShadowPicture(int cx, int cy) const;

        virtual int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                  LRESULT& lResult) override;

        int m_nKind;
        BOOL m_bRegion;
        CWnd* m_pOwner;
        int m_nKey;
        BOOL m_bForRect;
        CQKVShadowManager* m_pManager;

    protected:
        afx_msg BOOL OnEraseBkgnd(CDC* pDC);
        afx_msg void OnPaint();
        afx_msg void OnSize(UINT nType, int cx, int cy);
        afx_msg LRESULT OnNcHitTest(CPoint point);
        DECLARE_MESSAGE_MAP()
    };

    class CShadowList : public CList<CShadowWnd*, CShadowWnd*>
    {
    public:
        CShadowList() : CList<CShadowWnd*, CShadowWnd*>(10) {}
    };

    CQKVShadowManager();
    virtual ~CQKVShadowManager();

    // A bottom and a right shadow for a popup (and a corner pixel for a complex region); nothing without
    // alpha shadows and the system's drop-shadow setting unless QKV_SHADOW_ALWAYS is set.
    void SetShadow(CWnd* pShadowOwner, const CRect& rcClip, int nKey = 0);
    // Shadows for a rectangle owned by a window; only with both option bits.
    void SetShadowForRect(int nLeft, int nTop, int nRight, int nBottom, CWnd* pShadowOwner);
    void RemoveShadow(CWnd* pShadowOwner);
    // Moves and stretches the shadows of a popup that grew by dx, dy.
    void OffsetShadow(CWnd* pShadowOwner, int dx, int dy);

    BOOL IsAlphaShadow() const { return m_bAlphaShadow; }
    // 4 pixels with alpha shadows, 2 without.
    int GetShadowThickness() const { return m_bAlphaShadow ? 4 : 2; }
    void SetShadowOptions(int nOptions) { m_nShadowOptions = nOptions; }
    int GetShadowOptions() const { return m_nShadowOptions; }
    void SetShadowColor(COLORREF clr) { m_clrShadowFactor = clr; }
    const CShadowList& GetShadows() const { return m_lstShadow; }

protected:
    void CreateShadow(int nKind, CRect rcOwner, CRect rcClip, CWnd* pShadowOwner, BOOL bForRect, int nKey);
    void DestroyShadow(CShadowWnd* pShadow);

public:
    BOOL m_bUseSaveBits;
    PFNUPDATELAYEREDWINDOW m_pfnUpdateLayeredWindow;
    CShadowList m_lstShadow;
    BOOL m_bAlphaShadow;
    int m_nShadowOptions;
    COLORREF m_clrShadowFactor;

    friend class CShadowWnd;
};
