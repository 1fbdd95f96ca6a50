// A push button that paints itself completely (face, borders, icon, text, focus rectangle) through an
// exchangeable button theme, and can carry an icon in several states.
#pragma once

#include "controls/QKButtonTheme.h"

#include <framework/Controls.h>

class CQKVImageManagerIcon;
class CQKVImageManagerIconHandle;

// Extended button style bits.
enum QKButtonStyle
{
    qkvButtonFlat = 0x01,              // flat look; SetExtendedStyle installs the classic theme
    qkvButtonSemiFlat = 0x02,          // the classic theme draws only the outer border
    qkvButtonImageAboveText = 0x04,    // image above text, centred together
    qkvButtonShowFocus = 0x10,         // draw the focus rectangle
    qkvButtonHalftonePressed = 0x20,   // the classic theme fills a checked or pressed face with a halftone
    qkvButtonOfficeXP = 0x40,          // SetExtendedStyle installs the Office XP theme
    qkvButtonVisualStyle = 0x1000      // the Windows visual style paints face and text when one is active
};

class CQKButton : public CButton, public CQKThemeManagerStyleHost
{
    DECLARE_DYNAMIC(CQKButton)
public:
    // NULL: the button theme factory.
    explicit CQKButton(CRuntimeClass* pFactoryClass = NULL);
    virtual ~CQKButton();

    // The window style; the theme is GetTheme().
    using CButton::GetStyle;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // A size of 0 x 0 takes the normal image's size. The images are copied.
    virtual BOOL SetIconImages(CSize size, const CQKVImageManagerIconHandle& hIcon,
                               const CQKVImageManagerIconHandle& hIconHot, BOOL bRedraw = TRUE);
    // FALSE when the icon (or a given hot icon, id not 0) cannot be loaded; the previous icon stays.
    virtual BOOL SetIcon(CSize size, UINT nID, UINT nHotID = 0, BOOL bRedraw = TRUE);
    virtual BOOL SetIcon(CSize size, LPCTSTR lpszID, LPCTSTR lpszHotID = NULL, BOOL bRedraw = TRUE);
    virtual BOOL SetIcon(CSize size, HICON hIcon, HICON hIconHot = NULL, BOOL bRedraw = TRUE);
    // A PNG or 32-bit alpha bitmap as it is, a plain bitmap with its top-left colour transparent.
    virtual BOOL SetBitmap(CSize size, UINT nID, BOOL bRedraw = TRUE);
    virtual BOOL SetUserPositions(CPoint ptImage, CPoint ptText, BOOL bRedraw = TRUE);
    // Returns the previous style; qkvButtonOfficeXP or qkvButtonFlat install a theme of the button's own.
    virtual DWORD SetExtendedStyle(DWORD dwExStyle, BOOL bRedraw = TRUE);
    virtual DWORD GetExtendedStyle() const { return m_dwxStyle; }
    virtual BOOL HasTheme();
    virtual void SetColors(COLORREF clrFace, COLORREF clrHighlightBorder, COLORREF clrShadowBorder,
                           COLORREF clrText);
    virtual void SetFaceColor(COLORREF clrFace);
    virtual COLORREF GetFaceColor();
    virtual void SetHighlightBorderColor(COLORREF clr);
    virtual void SetShadowBorderColor(COLORREF clr);
    virtual void SetLabelColor(COLORREF clr);
    // Only for an Office XP theme made by the theme factory (theme id 1).
    virtual void SetOfficeXPColors(COLORREF clrBorder, COLORREF clrHotFace, COLORREF clrPushedFace);
    virtual void ToggleShowIcon();
    // Returns the previous font.
    virtual CFont* SetButtonFont(CFont* pFont);
    virtual void Init();
    virtual void CleanUpImages();
    virtual CString GetCaptionText(BOOL bStripMnemonics = TRUE);
    virtual void OnDraw(CDC* pDC);

    // What the themes look at.
    CQKButtonTheme* GetTheme();
    CQKVImageManagerIcon* GetIcon() const { return m_pIcon; }
    // The icon's hot image (its normal image when it has none); NULL without an icon.
    CQKVImageManagerIconHandle* GetHotIcon() const;
    CSize GetImageSize();
    CPoint GetImagePoint();
    CPoint GetTextPoint();
    BOOL IsUserPositions() const { return m_bUserPosition; }
    int GetBorderGap() const { return m_nBorderGap; }
    int GetImageGap() const { return m_nImageGap; }
    BOOL IsHotFlag() const { return m_bHot; }
    BOOL IsPushed() const { return m_bPushed; }
    BOOL IsOwnerDrawn() const { return m_bOwnerDraw; }
    // A default push button: by its style, or, when owner-drawn, by what the dialog last asked for.
    BOOL IsDefaultButton() const;
    void SetChecked(BOOL bChecked);
    BOOL IsChecked() const { return m_bChecked; }

protected:
    virtual void PreSubclassWindow() override;
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    virtual void OnThemeChanged() override;
    // Runs the default procedure with WS_VISIBLE off, so that the system draws nothing.
    LRESULT DefaultHidden();

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg LRESULT OnSetState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDefaultAndRedraw(WPARAM wParam, LPARAM lParam);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnSettingsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

protected:
    int m_nBorderGap;
    int m_nImageGap;
    bool m_bPreSubclassInit;
    BOOL m_bUserPosition;
    BOOL m_bChecked;
    DWORD m_dwxStyle;
    CSize m_sizeImage;
    CPoint m_ptImage;
    CPoint m_ptText;
    CQKVImageManagerIcon* m_pIcon;
    BOOL m_bHot;
    BOOL m_bPushed;
    BOOL m_bOwnerDraw;
    BOOL m_bDefaultRequested;   // an owner-drawn button keeps what BM_SETSTYLE asked for here
};
